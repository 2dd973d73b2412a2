#pragma once
// Field readers of the profile blocks on top of the text file readers: a text
// field cleaned (and translated) into a record field, acronyms with their
// length check, and the optional parts at the end of a line.

#include <cstddef>
#include <string>

#include "core/Parser.h"
#include "profiles/formato_perfil.h"

constexpr std::size_t kMaxCaracteresAcronimo = 94;

enum class Diccionario { Entorno, Datos };

// One text field read in the given mode and cleaned.
bool LeeTextoPrc(CFlujoTexto& f, std::string& texto, int& linea, int& campo, int modo,
                 Arroba arroba = Arroba::Coma);
// The same into a record field of tam bytes (cut to fit).
bool LeeTextoPrc(CFlujoTexto& f, char* destino, std::size_t tam, int& linea, int& campo, int modo,
                 Arroba arroba = Arroba::Coma);
template <std::size_t N>
bool LeeTextoPrc(CFlujoTexto& f, char (&destino)[N], int& linea, int& campo, int modo,
                 Arroba arroba = Arroba::Coma) {
  return LeeTextoPrc(f, destino, N, linea, campo, modo, arroba);
}
// The cleaned text passed through a dictionary of the translator.
bool LeeTextoTraducidoPrc(CFlujoTexto& f, char* destino, std::size_t tam, int& linea, int& campo, int modo,
                          Diccionario diccionario);
template <std::size_t N>
bool LeeTextoTraducidoPrc(CFlujoTexto& f, char (&destino)[N], int& linea, int& campo, int modo,
                          Diccionario diccionario = Diccionario::Datos) {
  return LeeTextoTraducidoPrc(f, destino, N, linea, campo, modo, diccionario);
}
// An element's own acronym: one longer than 94 characters is reported
// ("acronimo muy largo:%s") and kept, cut to the field.
bool LeeAcronimoPrc(CFlujoTexto& f, char (&destino)[96], int& linea, int& campo, int modo);

// Where an optional part of a line may start: 1 when a ',' follows (taken),
// 0 at a comment or the line end (left in the stream), -1 after a message for
// any other character ("Caracter no esperado" under the line and field) or the
// end of the file.
int HayParteOpcional(CFlujoTexto& f, int linea, int campo);
// The first field of a block's first data line, cleaned with the given '@'
// conversion: the model name of "61850" and the device identifier of
// "PROCOME30" ('@' read as '#' in both). False after the reader's message
// when there is no such field.
bool LeePrimerCampoBloque(CFlujoTexto& f, UBICACION_BLOQUE bloque, std::string& texto, Arroba arroba);

// Skips the rest of the line to the next data line.
bool SaltaRestoLinea(CFlujoTexto& f, int& linea, int campo);
