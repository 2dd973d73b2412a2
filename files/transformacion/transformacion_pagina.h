#pragma once
// The print page's transform, run by a program of its own
// (setara_pagina_impresion, beside the executable): the print job starts it
// fresh for each page, hands it on its standard input what the page needs
// and reads the page, or why there is none, from its standard output. A
// fresh program shares nothing with the window's threads: no lock of theirs
// can be held in it, and a stylesheet that runs too long or takes too much
// is stopped by killing it.
//
// The stylesheet is a file the user can replace, so it is not trusted: it
// may read no file but the document and itself, writes nothing, reaches no
// network, and every block libxml2 and libxslt allocate is counted against
// the page's memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the transform is handed.
struct PeticionPagina {
  std::string path_xml;   // the document's file: its base and the one file besides the stylesheet it may read
  std::string hoja;       // the stylesheet's file
  std::string documento;  // the document as the print prepared it (not the file's bytes)
  // The stylesheet's parameters: name and text (quoted when handed over).
  std::vector<std::pair<std::string, std::string>> parametros;
  std::uint64_t memoria = 0;  // bytes the transform may hold
};

// What a request may hold; a longer one is refused as a whole.
constexpr std::size_t kMaxRutaPagina = 4096;
constexpr std::size_t kMaxParametrosPagina = 256;
constexpr std::size_t kMaxTextoParametroPagina = 64 * 1024;
constexpr std::uint64_t kMaxDocumentoPagina = std::uint64_t{1} << 30;

// The request as bytes, and back. The reader fills exactly n bytes or
// fails; reading takes no more than the request's own lengths, each within
// the bounds above (the document within its memory too), and never sets
// aside more than what has arrived.
std::string CodificaPeticionPagina(const PeticionPagina& peticion);
using LectorPeticion = std::function<bool(char* destino, std::size_t n)>;
bool LeePeticionPagina(const LectorPeticion& lee, PeticionPagina* peticion);

// What the transform answers: a mark, then the page ('B'), why the
// stylesheet did not compile ('V') or why it did not apply ('M'); 'R' when
// it ran out of memory, with the bytes it could hold in decimal digits (none
// when it ran out before it knew them).
constexpr char kRespuestaPagina = 'B';
constexpr char kRespuestaHojaNoValida = 'V';
constexpr char kRespuestaMotivo = 'M';
constexpr char kRespuestaSinMemoria = 'R';

// The transform itself, in the program that runs it: the memory counted
// from the first block on, the stylesheet compiled and applied to the
// document under the rules above, and the answer written to fd. The memory
// is the request's, or less when the process may map less (its own
// RLIMIT_AS). Once per process: the first block past the memory, or one the
// system refuses, ends the process there, having answered 'R'.
void TransformaPeticionPagina(const PeticionPagina& peticion, int fd);

// The program's name, beside the executable.
constexpr const char* kProgramaPaginaImpresion = "setara_pagina_impresion";
