#pragma once
// The fileSet XML form of the companion CID tool's settings file, read while
// a device model is built: every setting of every table asked from the file
// into the PC copies, the values refused listed in the work folder's
// "Resultado.txt", which is shown in the text editor and then removed.

struct LOGICAL_DEVICE;

// Shows the file in the text editor and returns when the editor ends; false
// when the editor could not be started. The program's text editor is given
// at start-up; without one the file is taken as not shown.
using EditorResultadoCID = bool (*)(const char* path);
void FijaEditorResultadoCID(EditorResultadoCID editor);

// The reader of the model's hook (FijaLectorFileSetCID).
void LeeFileSetCID(LOGICAL_DEVICE* p_LD, const char* path);
// Installs LeeFileSetCID as the model's reader.
void InstalaLectorFileSetCID();
