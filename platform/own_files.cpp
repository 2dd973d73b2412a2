#include "platform/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <errno.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/door_notices.h"
#include "platform/folder_making.h"
#include "platform/read_regular.h"

namespace platform {

namespace {

using Identity = std::pair<dev_t, ino_t>;
using PlaceKey = std::tuple<dev_t, ino_t, std::string>;

// Set once the record is gone with the process's end (or the unloading of
// the library that holds it): a door used later records nothing.
constinit std::atomic<bool> record_gone{false};

struct Record {
  ~Record() { record_gone.store(true); }
  std::mutex mutex;
  std::map<Identity, std::string> files;
  std::map<PlaceKey, std::string> places;
  std::vector<std::string> kept_files;
  std::vector<std::string> kept_folders;
  std::vector<std::string> kept_normal;   // the kept files' paths without "." and ".."
  std::vector<std::string> work_folders;  // each ending in '/'
  std::set<std::string> left;             // kept names left as another user's
};

// The work files' names, registered as the program starts (static objects
// of their makers): never forgotten.
struct WorkNames {
  std::mutex mutex;
  std::vector<const char*> patterns;
};

WorkNames& TheWorkNames() {
  static WorkNames* names = new WorkNames;  // alive for every static object's destructor
  return *names;
}

std::vector<const char*> WorkPatterns() {
  WorkNames& w = TheWorkNames();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.patterns;
}

bool WorkName(const std::vector<const char*>& patterns, const std::string& name) {
  for (const char* pattern : patterns) {
    if (::fnmatch(pattern, name.c_str(), FNM_PERIOD) == 0) return true;
  }
  return false;
}

// A kept name as it is compared: the path it stands for, without "." and "..".
std::string Normal(const std::string& path) {
  return std::filesystem::path(AbsolutePath(path)).lexically_normal().string();
}

Record* TheRecord() {
  static Record record;
  return record_gone.load() ? nullptr : &record;
}

// The folder a file is in and its name there, by the path of the file.
bool PlaceOf(const std::string& path, PlaceKey* key) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  struct stat st {};
  if (::stat(folder.empty() ? "/" : folder.c_str(), &st) != 0) return false;
  *key = PlaceKey{st.st_dev, st.st_ino, name};
  return true;
}

// The bound of a look through a kept folder for another link to a file.
constexpr int kMaxDepth = 16;
constexpr long kMaxEntries = 200000;

// Whether the folder holds, at any depth, the regular file (or, with
// `folder`, the folder) `id`; *found its path.
bool Holds(const std::string& folder, const Identity& id, bool want_folder, int depth, long* entries,
           std::string* found) {
  if (depth > kMaxDepth) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool held = false;
  while (!held && ++*entries < kMaxEntries) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string path = folder + "/" + name;
    if ((want_folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_dev == id.first &&
        st.st_ino == id.second) {
      *found = path;
      held = true;
    } else if (S_ISDIR(st.st_mode)) {
      held = Holds(path, id, want_folder, depth + 1, entries, found);
    }
  }
  ::closedir(dir);
  return held;
}

// The folder held and those above it, by identity, up to the root of its
// mount's tree: `mounts` gets those that are the root of a mount (a bind
// mount's is the folder bound, wherever it stands).
std::vector<Identity> FoldersUp(int folder_fd, std::vector<Identity>* mounts) {
  std::vector<Identity> chain;
  int fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  for (int depth = 0; fd >= 0 && depth < PATH_MAX / 2; ++depth) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) break;
    const Identity id{st.st_dev, st.st_ino};
    chain.push_back(id);
    struct statx sx {};
    if (mounts != nullptr && ::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
      mounts->push_back(id);
    }
    const int up = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = up;
    struct stat above {};
    if (fd < 0 || ::fstat(fd, &above) != 0 || Identity{above.st_dev, above.st_ino} == id) break;  // the root
  }
  if (fd >= 0) ::close(fd);
  return chain;
}

// Whether the folder held is one of the kept folders or inside one: one
// of the folders above it is one, or one of them is the root of a bind
// mount of a folder inside one.
bool InKeptFolder(int folder_fd, const std::vector<std::pair<Identity, std::string>>& kept) {
  std::vector<Identity> mounts;
  const std::vector<Identity> chain = FoldersUp(folder_fd, &mounts);
  for (const Identity& id : chain) {
    for (const auto& [fid, folder] : kept) {
      if (fid == id) return true;
    }
  }
  // A mount met on the way whose folder could stand inside a kept one: on
  // the same file system, and none of the folders a kept one stands in.
  std::vector<Identity> above_kept;
  bool looked = false;
  long entries = 0;
  for (const Identity& mount : mounts) {
    bool same_system = false;
    for (const auto& [fid, folder] : kept) same_system = same_system || fid.first == mount.first;
    if (!same_system) continue;
    if (!looked) {
      looked = true;
      for (const auto& [fid, folder] : kept) {
        const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        const std::vector<Identity> up = FoldersUp(fd, nullptr);
        above_kept.insert(above_kept.end(), up.begin(), up.end());
        ::close(fd);
      }
    }
    if (std::find(above_kept.begin(), above_kept.end(), mount) != above_kept.end()) continue;
    std::string found;
    for (const auto& [fid, folder] : kept) {
      if (fid.first == mount.first && Holds(folder, mount, true, 0, &entries, &found)) return true;
    }
  }
  return false;
}
}  // namespace

void RecordOwnFile(const struct stat& st, const std::string& path, const struct stat* replaced) {
  if (!S_ISREG(st.st_mode)) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  if (replaced != nullptr) r.files.erase(Identity{replaced->st_dev, replaced->st_ino});
  r.files.insert_or_assign(Identity{st.st_dev, st.st_ino}, path);
}

void RecordOwnPlace(int folder_fd, const std::string& name, const std::string& path) {
  struct stat st {};
  if (folder_fd < 0 || ::fstat(folder_fd, &st) != 0) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  r.places.try_emplace(PlaceKey{st.st_dev, st.st_ino, name}, path);
}

void KeepOwnFile(const std::string& path) {
  if (path.empty()) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string absolute = AbsolutePath(path);
  if (std::find(r.kept_files.begin(), r.kept_files.end(), absolute) == r.kept_files.end()) {
    r.kept_files.push_back(absolute);
    r.kept_normal.push_back(Normal(absolute));
  }
}

void KeepOwnFolder(const std::string& path) {
  if (path.empty()) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string absolute = AbsolutePath(path);
  if (std::find(r.kept_folders.begin(), r.kept_folders.end(), absolute) == r.kept_folders.end()) {
    r.kept_folders.push_back(absolute);
  }
}

WorkFileName::WorkFileName(const char* pattern) : pattern_(pattern) {
  WorkNames& w = TheWorkNames();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (std::find_if(w.patterns.begin(), w.patterns.end(),
                   [&](const char* p) { return std::string_view(p) == pattern; }) == w.patterns.end()) {
    w.patterns.push_back(pattern);
  }
}

void KeepWorkFolder(const std::string& path) {
  if (path.empty()) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  std::string folder = Normal(path + "/");
  if (folder.back() != '/') folder.push_back('/');
  std::lock_guard<std::mutex> lock(record->mutex);
  if (std::find(record->work_folders.begin(), record->work_folders.end(), folder) == record->work_folders.end()) {
    record->work_folders.push_back(folder);
  }
}

bool IsKeptName(const std::string& path) {
  Record* record = TheRecord();
  if (record == nullptr || path.empty()) return false;
  const std::string normal = Normal(path);
  const std::size_t slash = normal.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
  bool in_work_folder = false;
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    for (const std::string& kept : record->kept_normal) {
      if (kept == normal) return true;
    }
    for (const std::string& work : record->work_folders) in_work_folder = in_work_folder || work == folder;
  }
  return in_work_folder && WorkName(WorkPatterns(), normal.substr(slash + 1));
}

bool IsInOwnFolder(const std::string& path) {
  Record* record = TheRecord();
  if (record == nullptr || path.empty()) return false;
  std::string normal = Normal(path);
  if (normal.back() != '/') normal.push_back('/');
  std::lock_guard<std::mutex> lock(record->mutex);
  for (const std::string& work : record->work_folders) {
    if (normal.compare(0, work.size(), work) == 0) return true;
  }
  for (const std::string& kept : record->kept_folders) {
    std::string folder = Normal(kept);
    if (folder.back() != '/') folder.push_back('/');
    if (normal.compare(0, folder.size(), folder) == 0) return true;
  }
  return false;
}

void SayLeftAsAnotherUsers(const std::string& path, const std::string& part, uid_t owner) {
  Record* record = TheRecord();
  if (record == nullptr) return;
  // By the path it stands for: a bare name (the trace of the program's
  // folder) is told in full.
  const std::string normal = Normal(path);
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    if (!record->left.insert(normal).second) return;
  }
  DoorNotice notice;
  notice.kind = DoorNotice::Kind::kLeftAsAnotherUsers;
  notice.path = normal;
  notice.part = part;
  notice.owner = UserName(owner);
  TellDoorNotice(notice);
}

bool LeftAsAnotherUsers(const std::string& path) {
  Record* record = TheRecord();
  if (record == nullptr) return false;
  const std::string normal = Normal(path);
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->left.count(normal) != 0;
}

std::vector<std::string> KeptOwnFiles() {
  Record* record = TheRecord();
  if (record == nullptr) return {};
  std::vector<std::string> kept;
  std::vector<std::string> work_folders;
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    kept = record->kept_files;
    work_folders = record->work_folders;
  }
  // The work files whose name never changes, in each work folder.
  for (const char* pattern : WorkPatterns()) {
    if (std::string_view(pattern).find_first_of("*?[") != std::string_view::npos) continue;
    for (const std::string& folder : work_folders) kept.push_back(folder + pattern);
  }
  return kept;
}

void ForgetOwnFilesForTests() {
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  r.files.clear();
  r.places.clear();
  r.kept_files.clear();
  r.kept_normal.clear();
  r.kept_folders.clear();
  r.work_folders.clear();
  r.left.clear();
}

bool IsOwnPlace(int folder_fd, const std::string& name, const std::string& path, std::string* own, bool kept_only) {
  std::string ignored;
  if (own == nullptr) own = &ignored;
  struct stat folder {};
  if (folder_fd < 0 || name.empty() || name == "." || name == ".." || ::fstat(folder_fd, &folder) != 0) return false;
  // The file that stands at the name, when one does.
  struct stat st {};
  const bool exists = ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  const Identity id{st.st_dev, st.st_ino};
  const PlaceKey place{folder.st_dev, folder.st_ino, name};

  Record* record = TheRecord();
  if (record == nullptr) return false;
  Record& r = *record;
  std::vector<std::string> kept_files;
  std::vector<std::string> kept_folders;
  std::vector<std::string> work_folders;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (exists && !kept_only) {
      const auto f = r.files.find(id);
      if (f != r.files.end()) {
        *own = f->second;
        return true;
      }
    }
    const auto p = kept_only ? r.places.end() : r.places.find(place);
    if (p != r.places.end()) {
      *own = p->second;
      return true;
    }
    kept_files = r.kept_files;
    kept_folders = r.kept_folders;
    work_folders = r.work_folders;
  }
  // A work file's name in the work folder, made yet or not.
  for (const std::string& work : work_folders) {
    struct stat ws {};
    if (::stat(work.c_str(), &ws) == 0 && ws.st_dev == folder.st_dev && ws.st_ino == folder.st_ino &&
        WorkName(WorkPatterns(), name)) {
      *own = work + name;
      return true;
    }
  }
  for (const std::string& kept : kept_files) {
    struct stat ks {};
    if (exists && ::stat(kept.c_str(), &ks) == 0 && ks.st_dev == id.first && ks.st_ino == id.second) {
      *own = kept;
      return true;
    }
    PlaceKey kept_place;
    if (PlaceOf(kept, &kept_place) && kept_place == place) {
      *own = kept;
      return true;
    }
  }
  if (kept_folders.empty()) return false;
  std::vector<std::pair<Identity, std::string>> folders;
  for (const std::string& kept : kept_folders) {
    struct stat fs {};
    if (::stat(kept.c_str(), &fs) == 0 && S_ISDIR(fs.st_mode)) folders.push_back({{fs.st_dev, fs.st_ino}, kept});
  }
  // Any name in one of those folders, at any depth.
  if (InKeptFolder(folder_fd, folders)) {
    *own = path;
    return true;
  }
  // Another hard link to one of their files.
  if (exists && st.st_nlink > 1) {
    long entries = 0;
    for (const auto& [fid, kept] : folders) {
      if (Holds(kept, id, false, 0, &entries, own)) return true;
    }
  }
  return false;
}

}  // namespace platform
