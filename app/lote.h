#pragma once
// The batch run of "-app cli": one command of the command line, run against
// a settings file or a device, its outcome written as lines of the result
// file; then the run ends. Nothing here waits for a person: boxes go to the
// recording host and the trace. No window code: the application object calls
// it once the start-up services are up.

#include <string>

struct ServiciosPrograma;

// The process exit code of a batch run. The result file and the trace say
// what went wrong; the code only tells a calling script whether to look.
constexpr int kSalidaLoteBien = 0;   // the command ran and succeeded
constexpr int kSalidaLoteFallo = 1;  // the command was refused or failed

// Language, result file, the command on its road (settings file or device),
// then the end of the run: the per-process trace merged into the main trace,
// the session closed. The exit code.
int EjecutaLote(ServiciosPrograma& s);

// The language id of "-L", read as hexadecimal; 9 (English) when absent or
// unreadable.
int IdiomaLote(const char* opcion_l);
// The result file: the "-R" text (made absolute against the current folder)
// or, without one or with an empty one, "Resultado.txt" in the work folder.
std::string FicheroResultadoLote(const char* opcion_r, const char* path_tmp);
// SENDSETTINGS, GETMEAS and SENDCONF talk to a device; every other command
// is a settings-file command. Compared with case.
bool EsComandoSesionLote(const char* comando);
// True when the extension after the last '.' of the file name is "cpt",
// without regard to case.
bool EsFicheroCpt(const char* path);
// Appends the per-process trace file to the main one and deletes it. False,
// with the path that failed in *fallido (the main one when both did) and the
// system's reason in *error, when either cannot be opened (the per-process
// file then stays) or the copy fails (a full disk, the file size limit: the
// main one is cut back to what it held, and the per-process file, read, is
// deleted all the same).
bool FusionaTrazas(const char* proceso, const char* principal, std::string* fallido, int* error = nullptr);
