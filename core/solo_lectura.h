#pragma once
// Clearing the read-only state of files, so that later writes to copied
// templates and work files do not fail. A file is read-only when its owner
// may not write it; clearing gives the owner write permission and keeps every
// other permission bit.

// 0 not read-only (nothing changed), 1 cleared, 2 no such file, 3 empty
// name, 4 the permissions could not be read, 5 they could not be changed.
int eliminaRO(const char* fichero);

// Clears every read-only file of the folder and, for each level of depth
// beyond 0, of its subfolders; returns how many were cleared. Each outcome
// but "not read-only" is traced.
int RemoveReadOnly(const char* carpeta, int profundidad);
