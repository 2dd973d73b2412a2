#pragma once
// The files the program itself keeps: every regular file it reads or writes
// through the doors by a name of its own, and the files and folders its
// start names as its own (what it reads or writes later, such as the list of
// recent installations written as it ends). A destination the user names
// (a batch result) is judged against them, so that none of them is ever
// replaced by what the user asked for elsewhere.
#include <sys/stat.h>

#include <string>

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
// files it writes as it ends, its schemas): judged by what is at the name
// when a destination is judged.
void KeepOwnFile(const std::string& path);
// A folder whose files, at any depth, are all the program's own (its
// profiles, language files, schemas, templates, crash reports).
void KeepOwnFolder(const std::string& path);
// Whether the destination `path` is one of the program's own files: the
// same file (by device and inode: through links, another hard link, a bind
// mount) as one recorded or kept, or, for a name where no file stands yet,
// the same name in the same folder. *own gets the path the program knows it
// by. What is no regular file (a standard stream's device, a FIFO) is never
// one.
bool IsOwnFile(const std::string& path, std::string* own);
// Forgets what was recorded and kept (tests).
void ForgetOwnFilesForTests();

}  // namespace platform
