#pragma once
// The files the program itself keeps: every regular file it reads or writes
// through the doors by a name of its own, and the files and folders its
// start names as its own (what it reads or writes later, such as the list of
// recent installations written as it ends). A destination the user names
// (a batch result) is judged against them, so that none of them is ever
// replaced by what the user asked for elsewhere.
#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform {

// Notes the regular file the doors opened: `st` is what the open gave,
// `path` the name it was opened by. A file that took the place of another
// (`replaced`, a replacing write's copy) stands for it from then on: the
// file it replaced, gone, is forgotten.
void RecordOwnFile(const struct stat& st, const std::string& path, const struct stat* replaced = nullptr);
// Notes the name `name` in the folder held by `folder_fd` as one the doors
// write by (the file at that name may be made or replaced later).
void RecordOwnPlace(int folder_fd, const std::string& name, const std::string& path);
// A file the program reads or writes by this name later in its run (the
// files it writes as it ends, its schemas, its traces): judged by what is at
// the name when a destination is judged. A relative path is the path it
// stands for in the current folder.
void KeepOwnFile(const std::string& path);
// A folder whose files, at any depth, are all the program's own (its
// profiles, language files, schemas, templates, crash reports).
void KeepOwnFolder(const std::string& path);
// Whether the name `name` of the folder held by `folder_fd` (where a write
// lands, as the doors find it: through the user's links, in the folders the
// path names once they are made) is one of the program's own files: the
// file standing there is one recorded or kept (by device and inode, so
// whatever name, link or bind mount led to it) or another hard link to a
// file of a kept folder; the name is one the doors wrote by, or a kept
// file's, in the same folder (by the folder's identity); or the folder is a
// kept folder or one inside it (through a bind mount too), whatever the
// name and whether a file stands there yet. *own gets the path the program
// knows it by (`path`, the destination's, for a name in a kept folder).
// What is no regular file (a standard stream's device, a FIFO) is never one.
// With `kept_only`, only what the program names as its own counts (kept
// files and folders, work files' names), not what this run opened.
bool IsOwnPlace(int folder_fd, const std::string& name, const std::string& path, std::string* own,
                bool kept_only = false);
// The files kept by KeepOwnFile, and the work files of a fixed name in the
// work folder, by the names the program gives them: for the doors to find
// where the program's own writes to them land.
std::vector<std::string> KeptOwnFiles();

// A name the program gives files it makes in its work folder, as a pattern
// ('*' for the part that changes: "trabajo*.xml"). Each maker declares its
// own as a static object beside the code that makes the file, so that the
// name is written once and known from the start of every run, made yet or
// not, as one no destination the user names may be.
class WorkFileName {
 public:
  explicit WorkFileName(const char* pattern);
  const char* pattern() const { return pattern_; }

 private:
  const char* pattern_;
};
// The work folder the WorkFileName names stand in.
void KeepWorkFolder(const std::string& path);
// Whether the path is a name the program keeps by its own naming: a file
// kept by KeepOwnFile or a work file's name in the work folder. Such a name
// is opened through a symbolic link only when the link and the file it
// leads to are the user's (door_walk.h: Links::kOwnName).
bool IsKeptName(const std::string& path);
// Whether the path names a name in one of the program's own folders (a
// folder kept by KeepOwnFolder, at any depth, or the work folder), or the
// folder itself: such a path is walked through no link of another user's
// (door_walk.h: Links::kTrusted), so that a program folder another user's
// link leads to is never used.
bool IsInOwnFolder(const std::string& path);
// Says once (door_notices.h: on standard error, in the run's language) that
// the file at the kept name `path` is left as it is, and why: `part` (a
// link, or the file it leads to) belongs to `owner`, another user.
void SayLeftAsAnotherUsers(const std::string& path, const std::string& part, uid_t owner);
// Whether that was said for the path: the caller goes on without the file,
// with nothing more to tell.
bool LeftAsAnotherUsers(const std::string& path);
// Forgets what was recorded and kept (tests).
void ForgetOwnFilesForTests();

}  // namespace platform
