#include "platform/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/replace_destination.h"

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
};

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

// Whether the folder holds, at any depth, the file `id`; *found its path.
bool HoldsFile(const std::string& folder, const Identity& id, int depth, long* entries, std::string* found) {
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
    if (S_ISREG(st.st_mode) && st.st_dev == id.first && st.st_ino == id.second) {
      *found = path;
      held = true;
    } else if (S_ISDIR(st.st_mode)) {
      held = HoldsFile(path, id, depth + 1, entries, found);
    }
  }
  ::closedir(dir);
  return held;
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
  if (std::find(r.kept_files.begin(), r.kept_files.end(), path) == r.kept_files.end()) r.kept_files.push_back(path);
}

void KeepOwnFolder(const std::string& path) {
  if (path.empty()) return;
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  if (std::find(r.kept_folders.begin(), r.kept_folders.end(), path) == r.kept_folders.end()) {
    r.kept_folders.push_back(path);
  }
}

void ForgetOwnFilesForTests() {
  Record* record = TheRecord();
  if (record == nullptr) return;
  Record& r = *record;
  std::lock_guard<std::mutex> lock(r.mutex);
  r.files.clear();
  r.places.clear();
  r.kept_files.clear();
  r.kept_folders.clear();
}

bool IsOwnFile(const std::string& path, std::string* own) {
  std::string ignored;
  if (own == nullptr) own = &ignored;
  // The file the name leads to now, when there is one.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  const Identity id{st.st_dev, st.st_ino};
  // The name a write would make or replace: through the user's links, the
  // file they name.
  std::string target;
  int error = 0;
  PlaceKey place;
  const bool placed = ResolveReplaceDestination(path, &target, &error) && PlaceOf(target, &place);

  Record* record = TheRecord();
  if (record == nullptr) return false;
  Record& r = *record;
  std::vector<std::string> kept_files;
  std::vector<std::string> kept_folders;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (exists) {
      const auto f = r.files.find(id);
      if (f != r.files.end()) {
        *own = f->second;
        return true;
      }
    }
    if (placed) {
      const auto p = r.places.find(place);
      if (p != r.places.end()) {
        *own = p->second;
        return true;
      }
    }
    kept_files = r.kept_files;
    kept_folders = r.kept_folders;
  }
  for (const std::string& kept : kept_files) {
    struct stat ks {};
    if (exists && ::stat(kept.c_str(), &ks) == 0 && ks.st_dev == id.first && ks.st_ino == id.second) {
      *own = kept;
      return true;
    }
    PlaceKey kept_place;
    if (placed && PlaceOf(kept, &kept_place) && kept_place == place) {
      *own = kept;
      return true;
    }
  }
  if (!exists || kept_folders.empty()) return false;
  std::vector<std::pair<Identity, std::string>> folders;
  for (const std::string& folder : kept_folders) {
    struct stat fs {};
    if (::stat(folder.c_str(), &fs) == 0 && S_ISDIR(fs.st_mode)) folders.push_back({{fs.st_dev, fs.st_ino}, folder});
  }
  // A file in one of those folders, at any depth, by the folders its name
  // truly goes through.
  if (placed) {
    char* real = ::realpath(std::filesystem::path(target).parent_path().c_str(), nullptr);
    if (real != nullptr) {
      std::filesystem::path up(real);
      std::free(real);
      for (;;) {
        struct stat us {};
        if (::stat(up.c_str(), &us) == 0) {
          for (const auto& [fid, folder] : folders) {
            if (fid == Identity{us.st_dev, us.st_ino}) {
              *own = target;
              return true;
            }
          }
        }
        if (!up.has_relative_path()) break;
        up = up.parent_path();
      }
    }
  }
  // Another hard link to one of their files.
  if (st.st_nlink > 1) {
    long entries = 0;
    for (const auto& [fid, folder] : folders) {
      if (HoldsFile(folder, id, 0, &entries, own)) return true;
    }
  }
  return false;
}

}  // namespace platform
