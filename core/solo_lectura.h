#pragma once
// Clearing the read-only state of files, so that later writes to copied
// templates and work files do not fail. A file is read-only when its owner
// may not write it; clearing gives the owner write permission and keeps every
// other permission bit. The file is found as a write finds it and changed
// through the file found, never by its name again; only the user's own
// files are changed.

namespace platform {
class JudgedFolders;
}

// 0 not read-only or no regular file (nothing changed), 1 cleared, 2 no
// such file, 3 empty name, 4 the file could not be looked at or is refused
// as a write refuses it (a link another user planted), 5 its permissions
// could not be changed (another user's file). A scan over many files passes
// the folders it judged so far, so that each folder is walked once.
int eliminaRO(const char* fichero, platform::JudgedFolders* carpetas = nullptr);

// Clears every read-only file of the folder and, for each level of depth
// beyond 0, of its subfolders; returns how many were cleared. Each outcome
// but "not read-only" is traced.
int RemoveReadOnly(const char* carpeta, int profundidad);
