#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>

#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/reserve_room.h"

namespace platform {

AppendingWrite::~AppendingWrite() {
  if (fd_ < 0) return;
  CutBack();
  RemoveMade();
  ::close(fd_);
}

void AppendingWrite::CutBack() {
  if (end_ != start_ && ::ftruncate(fd_, start_) == 0) end_ = start_;
}

void AppendingWrite::RemoveMade() {
  if (!made_ || fd_ < 0 || end_ != 0) return;
  made_ = false;
  // Only the file made, as it was made: empty, under one name. Another that
  // took the name since, or bytes somebody else wrote into it, stay.
  struct stat held {};
  if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode) || held.st_size != 0 || held.st_nlink != 1) return;
  // Where the file stands now, by the descriptor: a name that led elsewhere
  // when it was opened (a link, a folder renamed since) is not looked up again.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_);
  char where[PATH_MAX];
  const ssize_t n = ::readlink(link, where, sizeof where);
  if (n <= 1 || static_cast<std::size_t>(n) >= sizeof where || where[0] != '/') return;
  const std::string path(where, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  int ignored = 0;
  const int folder = OpenFolderHandle(slash == 0 ? std::string("/") : path.substr(0, slash), &ignored);
  if (folder < 0) return;
  struct stat there {};
  if (!name.empty() && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      there.st_dev == held.st_dev && there.st_ino == held.st_ino && there.st_size == 0) {
    ::unlinkat(folder, name.c_str(), 0);
  }
  ::close(folder);
}

bool AppendingWrite::Open(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ >= 0) {
    *error = EBUSY;
    errno = *error;
    return false;
  }
  start_ = end_ = 0;
  // Made anew when missing, so that a failed append knows the file for its
  // own; else the file that stands there.
  fd_ = OpenRegularForWriting(path, O_APPEND | O_EXCL, error);
  made_ = fd_ >= 0;
  if (fd_ < 0 && *error == EEXIST) fd_ = OpenRegularForWriting(path, O_APPEND, error);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    *error = errno;
    RemoveMade();
    ::close(fd_);
    fd_ = -1;
    errno = *error;
    return false;
  }
  start_ = end_ = st.st_size;
  error_ = 0;
  *error = 0;
  return true;
}

bool AppendingWrite::Write(std::string_view bytes, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  if (error_ == 0 && PassesFileSizeLimit(end_, static_cast<off_t>(bytes.size()))) error_ = EFBIG;
  for (std::size_t done = 0; error_ == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
      end_ += n;
    }
  }
  if (error_ != 0 && fd_ >= 0) {
    CutBack();
    RemoveMade();
  }
  *error = error_;
  errno = error_;
  return error_ == 0;
}

bool AppendingWrite::Finish(int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  if (fd_ >= 0) {
    if (error_ != 0) {
      CutBack();
      RemoveMade();
    }
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  *error = error_;
  errno = error_;
  return error_ == 0;
}

bool AppendToFile(const std::string& path, std::string_view bytes, int* error) {
  AppendingWrite append;
  if (!append.Open(path, error)) return false;
  append.Write(bytes, error);
  return append.Finish(error);
}

}  // namespace platform
