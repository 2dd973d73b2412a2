#pragma once
// What every block of a device profile (".prp") shares: the index of its
// blocks, the positioning of a reader on a block, the cleaning of text fields
// and the copy of a text into a fixed record field. The CFG profile files use
// the same syntax with other block names.
//
// A block starts with a header line [{NAME] or [{NAME.N] and ends with
// [}NAME]; the readers stop on a count or on a line whose first field begins
// with '['. Positions are offsets in the stream's decoded text (CFlujoTexto).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Parser.h"
#include "core/bolsa.h"

constexpr int32_t kMaxBloquesPerfil = 256;
constexpr std::size_t kMaxNombreBloque = 31;
// Room of the raw text fields of a profile: a longer field is refused by the
// field reader; a cleaned text keeps at most 99 characters.
constexpr std::size_t kTamCampoPerfil = 2000;
constexpr std::size_t kMaxCaracteresTexto = 99;

// Where a reader finds its block: the position just after the header's ']'
// and the number of the header line, so that a reader reaches its block and
// counts lines without reading the file from its start.
struct UBICACION_BLOQUE {
  int64_t posicion;
  int32_t linea;
};

// The blocks of one file in file order. Blocks beyond kMaxBloquesPerfil are
// left out (and traced).
struct INDICE_BLOQUES_PERFIL {
  int32_t num_bloques = 0;
  CBolsa nombres;  // entry i is the name of block i
  int64_t posiciones[kMaxBloquesPerfil] = {};
  int32_t numeros[kMaxBloquesPerfil] = {};  // N of [{NAME.N], 0 without it
  int32_t lineas[kMaxBloquesPerfil] = {};
};

// False only when the file cannot be opened; an empty index is not an error.
bool IndexaBloquesPerfil(const std::string& path, INDICE_BLOQUES_PERFIL& indice);
// The same over an open stream, read from its start; the stream is left at
// its end.
void IndexaBloquesPerfil(CFlujoTexto& f, INDICE_BLOQUES_PERFIL& indice);
// Index of the first block with that name (exact), -1 when there is none.
int32_t BuscaBloqueIndice(const INDICE_BLOQUES_PERFIL& indice, const char* nombre);
UBICACION_BLOQUE UbicacionBloque(const INDICE_BLOQUES_PERFIL& indice, int32_t i);

// True when the line holds a block header [{NAME]; the name is copied out
// cleaned and cut to 31 characters. A header with ".N" is not recognised.
bool EsCabeceraBloque(const char* linea, std::string& nombre);

// Sets an open stream on its block: skips the rest of the header line and any
// blank or comment lines, leaving the stream on the block's first data
// character; linea ends as the number of that line. False (with the
// reader's message at the end of the file) when the block is not there.
bool SituaEnBloque(CFlujoTexto& f, UBICACION_BLOQUE bloque, int& linea);
// Opens the file anew and sets it on the block; false without a message when
// the file cannot be opened.
bool AbreEnBloque(CFlujoTexto& f, const std::string& path, UBICACION_BLOQUE bloque, int& linea);

// What '@' becomes in a cleaned text.
enum class Arroba { Coma, Almohadilla, Ninguna };

// Blanks at both ends and one pair of surrounding quotes removed, cut to 99
// characters, '@' converted.
void LimpiaTextoPerfil(std::string& texto, Arroba arroba = Arroba::Coma);

// Copies a text into a record field of tam bytes, cut to what fits before the
// terminator and never inside a character. Returns false when it was cut.
bool CopiaTextoCampo(char* destino, std::size_t tam, std::string_view texto);
template <std::size_t N>
bool CopiaTextoCampo(char (&destino)[N], std::string_view texto) {
  return CopiaTextoCampo(destino, N, texto);
}
