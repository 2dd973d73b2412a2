#include "platform/read_only.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/door_walk.h"
#include "platform/read_regular.h"

namespace platform {

using door::Accept;
using door::Place;

namespace {

std::atomic<void (*)(const char*)> before_mode_change{nullptr};

// Gives the owner write permission on the read-only regular file `st` found
// at `name` in the folder, through a handle on the very file found, never by
// its name again. 0 or the reason: EPERM for another user's file, EAGAIN
// when something else took the name since.
int ClearAt(int folder, const std::string& name, const std::string& path, const struct stat& found) {
  if (found.st_uid != ::geteuid()) return EPERM;
  int error = 0;
  const int entry = OpenEntryHandle(folder, name.c_str(), &error);
  if (entry < 0) return error;
  struct stat st {};
  if (::fstat(entry, &st) != 0) {
    error = errno;
  } else if (!door::SameFile(st, found) || !S_ISREG(st.st_mode)) {
    error = EAGAIN;  // something else took the name since
  } else {
    if (auto hook = before_mode_change.load(std::memory_order_acquire)) hook(path.c_str());
    // The file the handle holds: its /proc entry leads to the inode held,
    // whatever stands at the name now.
    const std::string file = "/proc/self/fd/" + std::to_string(entry);
    error = ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 ? 0 : errno;
  }
  ::close(entry);
  return error;
}

// Clears the read-only files of the folder held (readable) and, `depth`
// levels down, of its subfolders.
void ClearTree(int folder, const std::string& path, int depth,
               const std::function<void(const std::string&, int)>& report) {
  const int listing = OpenFolderListing(folder, nullptr);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  struct stat holder {};
  const bool held = ::fstat(folder, &holder) == 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string file = path + name;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      if (depth <= 0 || !held || door::ForeignFolder(st, holder)) continue;
      const int sub = OpenEntryHandle(folder, name.c_str(), nullptr);
      if (sub < 0) continue;
      // The folder looked at, never what was put in its place since.
      struct stat opened {};
      if (::fstat(sub, &opened) == 0 && S_ISDIR(opened.st_mode) && door::SameFile(opened, st)) {
        ClearTree(sub, file + "/", depth - 1, report);
      }
      ::close(sub);
      continue;
    }
    if (!door::ReadOnly(st)) continue;  // a link, no regular file, or one its owner may write
    report(file, ClearAt(folder, name, file, st));
  }
  ::closedir(dir);
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  Place place;
  int error = 0;
  return !door::WalkToFile(path, Accept::kRegular, &place, &error) && place.read_only;
}

bool ClearReadOnly(const std::string& path, bool* cleared, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *cleared = false;
  Place place;
  if (door::WalkToFile(path, Accept::kRegular, &place, error)) {
    if (place.exists) return true;
    *error = ENOENT;
    return false;
  }
  if (!place.read_only) return false;
  *error = ClearAt(place.folder, place.name, path, place.st);
  *cleared = *error == 0;
  return *cleared;
}

JudgedFolders::~JudgedFolders() {
  for (const auto& [path, held] : folders_) {
    if (held.first >= 0) ::close(held.first);
  }
}

int JudgedFolders::Folder(const std::string& folder, int* error) {
  const auto found = folders_.find(folder);
  if (found != folders_.end()) {
    *error = found->second.second;
    return found->second.first;
  }
  // The nearest folder above it judged already is walked from: each folder
  // on the way is judged once for the whole scan.
  int from = -1;
  std::string from_path;
  if (!folder.empty() && folder[0] == '/') {
    for (std::size_t slash = folder.rfind('/', folder.size() - 2); slash != std::string::npos && from < 0;
         slash = slash == 0 ? std::string::npos : folder.rfind('/', slash - 1)) {
      const auto above = folders_.find(folder.substr(0, slash + 1));
      if (above != folders_.end() && above->second.first >= 0) {
        from = above->second.first;
        from_path = above->first;
      }
    }
  }
  door::WalkOptions options;
  options.from = from;
  options.from_path = from_path;
  options.judged = &folders_;
  const int fd = door::WalkToFolder(folder, error, options);
  const auto [at, added] = folders_.emplace(folder, std::make_pair(fd, *error));
  if (!added) {
    // Met on the way already (through a link that led back to it).
    if (fd >= 0) ::close(fd);
    *error = at->second.second;
    return at->second.first;
  }
  return fd;
}

bool JudgedFolders::ClearReadOnly(const std::string& path, bool* cleared, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *cleared = false;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return platform::ClearReadOnly(path, cleared, error);
  const std::string folder_path = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int folder = Folder(folder_path, error);
  if (folder < 0) {
    if (*error == ENOTDIR) *error = ENOENT;
    return false;
  }
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    *error = errno;
    return false;
  }
  // A link is followed by the whole walk, as a write follows it.
  if (S_ISLNK(st.st_mode)) return platform::ClearReadOnly(path, cleared, error);
  if (!door::Accepted(st, Accept::kRegular, error)) return false;
  if (!door::ReadOnly(st)) {
    *error = 0;
    return true;
  }
  *error = ClearAt(folder, name, path, st);
  *cleared = *error == 0;
  return *cleared;
}

bool ClearReadOnlyInTree(const std::string& folder, int depth,
                         const std::function<void(const std::string& path, int error)>& report, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (depth < 0) {
    *error = EINVAL;
    return false;
  }
  const int fd = door::WalkToFolder(folder, error);
  if (fd < 0) return false;
  std::string base = folder;
  if (base.back() != '/') base += '/';
  ClearTree(fd, base, depth, report);
  ::close(fd);
  *error = 0;
  return true;
}

void SetBeforeModeChangeForTests(void (*hook)(const char* path)) {
  before_mode_change.store(hook, std::memory_order_release);
}

}  // namespace platform
