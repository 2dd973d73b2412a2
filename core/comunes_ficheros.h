#pragma once
// Whole-file readers, rewriting of text files, line counts of comma-separated
// files, the companion tool's parameter files, registry values and the format
// codes of export extensions.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {
class ReplacingWrite;
}

// The work folder (trace, caches, parameter files): the configuration sets
// it at start-up. Until then files go to the current folder. A folder given
// without its final '/' gets one.
void FijaDirectorioTrabajo(const std::string& carpeta);
std::string DirectorioTrabajo();

// The whole file in a buffer from the C heap (LiberaMemoria frees it).
// A missing or empty file is reported as an assertion and gives false with
// a null buffer and a length of 0.
bool LeeFicheroBinario(const char* path, uint8_t** buffer, std::size_t* longitud);
// The whole file as text (UTF-8 or Windows-1252 read as such); empty when it
// cannot be opened.
std::string LeeFichero(const char* path);
std::string RutaEnDirectorioActual(const char* nombre);

// Writes a listing's bytes: `nuevo`, a new copy replaces the file whole (a
// failure leaves the old one as it was); else they go at its end, taken back
// whole when they do not all go. False with the system's error in *error
// when it failed.
bool EscribeListado(const std::string& path, bool nuevo, const std::string& bytes, int* error);
// A stdio stream for writing over a replacing write's new copy, on a
// descriptor of its own: closing it leaves the copy to its Commit. Null,
// with errno set, when it cannot be had.
std::FILE* FlujoCopia(const platform::ReplacingWrite& copia);

// Puts the line, then every line of the file, each ended by CR LF. 0 on
// success; -1 leaves the file as it was.
int AnadeLineaAlPrincipio(const char* path, const char* linea);
// The text of a file-set settings file with single line feeds (a line ends
// at LF, CR or CR LF): "\t\t\t<value/>" becomes "\t\t\t<value />" and the
// closing "</fileSetVANTOR>" line gets no line end.
std::string NormalizaTextoFileSet(const std::string& texto);
// The file rewritten so. False leaves the file as it was.
bool NormalizaFicheroFileSet(const char* path);

// Lines of the file; *lineas_datos counts those whose first field exists and
// does not start with '#'. 0 and 0 when it cannot be opened; -1 when memory
// ran out while reading.
int CuentaLineasCSV(const char* path, int* lineas_datos);

// "ParamsTools.txt" in the work folder.
std::string PathParamsTools();
// The first field of each line, cleaned; false when the file is missing or
// could not be read whole.
bool LeeParamsTools(std::vector<std::string>* parametros);
// One argument per line into "ParamsTools_<argc>.txt" in the work folder. The
// value of a "-PWS" switch, as the next argument or joined to it ("-pws=x"),
// is written as "****". Failures are traced only.
void EscribeParamsTools(int argc, const char* const* argv);

// Reads a value of any type into datos; *tam gives the room and receives the
// size of the value (the needed size when the room was short: then false).
// String values come with their terminator.
bool LeeValorRegistro(platform::RegistryRoot raiz, const char* subclave, const char* nombre, void* datos,
                      uint32_t* tam);

// Export format codes: "xml" 0, "pr3" 1, "xls" 2, "txt" 3, "sql" 5; -1 for any
// other extension (given without its dot, any case).
int CodigoExtensionExport(const char* extension);
// The code of a path's extension; 255 (and an assertion) for any other.
int TipoFicheroPorExtension(const char* path);
