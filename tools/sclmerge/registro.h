#pragma once
// The merge tool's three kinds of log line. The log file "_sclmerge_Log.txt"
// opens in the current folder at the first write and stays open for the run;
// when it cannot be created the run goes on without it. Like the result
// file, it is written only as a regular file (or through a link to one): a
// device, a FIFO or a folder of that name is left as it was.

#include <cstdio>
#include <string>

// The tool's own output file of that name, created or truncated for writing,
// or, when it is not a regular file (through links) or cannot be opened, none,
// with that said on standard error. A FIFO nobody reads never holds it up.
FILE* AbreSalida(const char* nombre);
// Names on standard error an output that could not be written, and why.
void InformaSalidaFallida(const char* nombre, int error);

// "!ERROR!:" and at most 120 characters of text: standard output and log.
void RegistraError(const char* formato, ...) __attribute__((format(printf, 1, 2)));
// At most 1,023 characters: standard output and log.
void RegistraTraza(const char* formato, ...) __attribute__((format(printf, 1, 2)));
// The text and a line break: log only.
void RegistraInfo(const char* formato, ...) __attribute__((format(printf, 1, 2)));
// Printed on standard output and written as an info line.
void ImprimeEInforma(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void EscribeLog(const std::string& texto);
void CierraLog();

// Trace line of a failed document operation; the caption follows it in the
// log alone, running into the next line.
void TrazaFallo(const char* fuente, int linea, const char* titulo, unsigned codigo, const char* llamada);
#define SCLMERGE_FALLO(titulo, llamada) TrazaFallo(__FILE__, __LINE__, titulo, 0x80004005u, llamada)

// Off: nothing is printed or logged (the fuzz target runs merges by the
// thousand in whatever folder it was started).
void FijaRegistroActivo(bool activo);
