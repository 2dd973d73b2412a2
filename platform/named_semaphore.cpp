#include "platform/named_semaphore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/replace_destination.h"

namespace platform {

NamedSemaphore::~NamedSemaphore() {
  if (held_ >= 0) ::close(held_);
}

namespace {

// The user's runtime folder ($XDG_RUNTIME_DIR), else "setara-<uid>" in the
// temporary folder, made private to the user; empty when that folder is
// someone else's or open to others.
std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const std::string folder = "/tmp/setara-" + std::to_string(static_cast<unsigned long>(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    return "";
  }
  return folder;
}

}  // namespace

std::string NamedSemaphore::SystemNameFor(const std::string& name) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return "";
  std::string file;
  for (char c : name) file += (c == '/') ? '_' : c;
  return folder + "/" + file + ".lock";
}

bool NamedSemaphore::Open(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_ >= 0) ::close(held_);
  held_ = -1;
  path_.clear();
  const std::string path = SystemNameFor(name);
  if (path.empty()) return false;
  const int fd = OpenRegularForWriting(path, O_RDWR, nullptr, 0600);
  if (fd < 0) return false;
  ::close(fd);
  path_ = path;
  return true;
}

bool NamedSemaphore::TryTake() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty() || held_ >= 0) return false;
  // A lock belongs to one open file description: a fresh one conflicts with
  // every other holder, this process's included. Close-on-exec keeps the
  // programs we start from holding it after we give it back.
  const int fd = OpenRegularForWriting(path_, O_RDWR, nullptr, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  held_ = fd;
  return true;
}

bool NamedSemaphore::Wait(unsigned milliseconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (TryTake()) return true;
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool NamedSemaphore::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_ < 0) return false;
  ::close(held_);
  held_ = -1;
  return true;
}

bool NamedSemaphore::Unlink() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty()) return false;
  return ::unlink(path_.c_str()) == 0;
}

}  // namespace platform
