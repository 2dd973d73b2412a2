#pragma once
// The read-only state of the program's own files: told, and cleared
// through the very file judged.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

// Whether the file a write to the path would reach (through the user's
// links) is a regular file its owner may not write, which every door here
// refuses with EACCES: for a caller that tells the user the file is read
// only rather than giving the system's reason.
bool IsReadOnlyFile(const std::string& path);

// Gives the owner write permission on the regular file a write to the path
// would reach, found as ResolveReplaceDestination finds it (a link another
// user planted, a folder of another user's in a shared folder, refused with
// EACCES), and changed through the file found, never by its name again, so
// that nothing put at the name meanwhile is changed: for a file of the
// program's own that a copy left read only. Only a file of the user's own
// is changed (EPERM for another's). True when the file's owner may now
// write it, *cleared telling whether it was read only; false with the
// reason (ENOENT for a missing file, ENOTSUP or EISDIR for what is no
// regular file).
bool ClearReadOnly(const std::string& path, bool* cleared, int* error);

// Folders judged once for a walk over many files (the start's scans): each
// folder of a path is walked and judged as ResolveReplaceDestination judges
// it the first time a file in it is asked for, and its handle kept (and
// those of the folders on its way), so that the files are looked at from it
// and a folder below one judged is walked only from there. The handles are
// closed with the object.
class JudgedFolders {
 public:
  JudgedFolders() = default;
  ~JudgedFolders();
  JudgedFolders(const JudgedFolders&) = delete;
  JudgedFolders& operator=(const JudgedFolders&) = delete;

  // ClearReadOnly for a file of a folder judged once: the file is looked at
  // from the folder's handle, and only a read-only one is opened (as a
  // handle) and changed through it. A link at the file's name is followed
  // as ClearReadOnly follows it.
  bool ClearReadOnly(const std::string& path, bool* cleared, int* error);

 private:
  // The folder's handle, walked and judged the first time; -1 with the
  // reason.
  int Folder(const std::string& folder, int* error);

  std::unordered_map<std::string, std::pair<int, int>> folders_;  // handle, or -1 and the reason
};

// Clears the read-only state, as ClearReadOnly does, of every regular file
// of the user's own in the folder and, for each level of `depth` beyond 0,
// in its subfolders: the folder is walked and judged once, and what it holds
// is looked at from its handle, a link never followed (it is not part of
// the tree) and a folder another user made in a sticky folder never gone
// into. `report` gets the path of each read-only file met and 0 when it was
// cleared, or the reason it was not (EPERM for another user's). False, with
// the reason in *error, when the folder itself cannot be reached.
bool ClearReadOnlyInTree(const std::string& folder, int depth,
                         const std::function<void(const std::string& path, int error)>& report, int* error);

// Runs `hook` with the file's path between the look that found it read only
// and the change of its mode, so that a test can put something else at the
// name just then; null, as the program keeps it, runs nothing (tests).
void SetBeforeModeChangeForTests(void (*hook)(const char* path));

}  // namespace platform
