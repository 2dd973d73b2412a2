/*
 * Finds the blocks of a profile text and sets readers on them. One pass over the stream fills an
 * index with each header's name, number, offset and line; a reader then looks its block up by
 * name, takes its location and goes there without reading what comes before. A location is an
 * offset in the text that was indexed, so it holds only while that text stays the same. The
 * remaining functions recognise a header in a single line and clean or copy text fields.
 */
#include "profiles/formato_perfil.h"

#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "platform/text_encoding.h"

namespace {

bool EsLetraNombre(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool EsBlancoTexto(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void AnadeBloque(INDICE_BLOQUES_PERFIL& indice, const std::string& nombre, int64_t posicion, int64_t numero,
                 int32_t linea, const std::string& fichero) {
  if (indice.num_bloques >= kMaxBloquesPerfil) {
    TrazaPrintf("Bloque %s de %s fuera del indice (mas de %d bloques)", nombre.c_str(), fichero.c_str(),
                kMaxBloquesPerfil);
    return;
  }
  // The name goes in first: when the bag refuses it, the count and the arrays stay as they were,
  // so entry i keeps meaning the same block in all of them.
  if (indice.nombres.AnadeCadena(nombre.c_str()) < 0) return;
  const int32_t i = indice.num_bloques++;
  indice.posiciones[i] = posicion;
  indice.numeros[i] = static_cast<int32_t>(numero);
  indice.lineas[i] = linea;
}

}  // namespace

// A state machine fed one character at a time. For "[{AB.2]" it passes through CORCHETE, NOMBRE
// and NUMERO, and at ']' stores "AB", 2 and the offset just after the bracket, which has already
// been read.
void IndexaBloquesPerfil(CFlujoTexto& f, INDICE_BLOQUES_PERFIL& indice) {
  enum { INICIO_LINEA, EN_LINEA, COMENTARIO, CORCHETE, NOMBRE, NUMERO } estado = INICIO_LINEA;
  indice.num_bloques = 0;
  indice.nombres.Vacia();
  f.Situa(0);
  std::string nombre;
  int64_t numero = 0;
  int32_t linea = 1;
  for (int c = f.Lee(); c != CFlujoTexto::kFin; c = f.Lee()) {
    // A line feed always starts a new line, so that a broken header never
    // hides the block header on the next line.
    if (c == '\n') {
      ++linea;
      estado = INICIO_LINEA;
      continue;
    }
    switch (estado) {
      case INICIO_LINEA:
        // Only blanks may come before the '['; after other text on the line a bracket opens no
        // header.
        if (c == '#') estado = COMENTARIO;
        else if (c == '[') estado = CORCHETE;
        else if (c != ' ' && c != '\t' && c != '\r') estado = EN_LINEA;
        break;
      case EN_LINEA:
        if (c == '#') estado = COMENTARIO;
        break;
      case COMENTARIO:
        break;
      case CORCHETE:
        if (c == '#') {
          estado = COMENTARIO;
        } else if (c == '{') {
          nombre.clear();
          numero = 0;
          estado = NOMBRE;
        } else {
          estado = EN_LINEA;
        }
        break;
      case NOMBRE:
        if (c == '#') {
          estado = COMENTARIO;
        } else if (EsLetraNombre(c)) {
          nombre.push_back(static_cast<char>(c));
          // A longer name is outside the format: the line is no block.
          if (nombre.size() > kMaxNombreBloque) estado = EN_LINEA;
        } else if (c == ']') {
          AnadeBloque(indice, nombre, f.Posicion(), numero, linea, f.Nombre());
          estado = EN_LINEA;
        } else if (c == '.') {
          estado = NUMERO;
        } else {
          estado = EN_LINEA;
        }
        break;
      case NUMERO:
        if (c == '#') {
          estado = COMENTARIO;
        } else if (c >= '0' && c <= '9') {
          numero = numero * 10 + (c - '0');
          // Clamped at each digit, so a long run of digits neither overflows the 64-bit sum nor
          // the later cast to 32 bits.
          if (numero > INT32_MAX) numero = INT32_MAX;
        } else if (c == ']') {
          AnadeBloque(indice, nombre, f.Posicion(), numero, linea, f.Nombre());
          estado = EN_LINEA;
        } else {
          estado = EN_LINEA;
        }
        break;
    }
  }
}

// The index is emptied before the file is opened, so a failed opening leaves no blocks of an
// earlier file in it.
bool IndexaBloquesPerfil(const std::string& path, INDICE_BLOQUES_PERFIL& indice) {
  indice.num_bloques = 0;
  indice.nombres.Vacia();
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  IndexaBloquesPerfil(f, indice);
  return true;
}

// The number of [{NAME.N] plays no part: with [{AB.1] and [{AB.2] in the file, "AB" gives the
// first.
int32_t BuscaBloqueIndice(const INDICE_BLOQUES_PERFIL& indice, const char* nombre) {
  if (nombre == nullptr) return -1;
  for (int32_t i = 0; i < indice.num_bloques; ++i) {
    const char* n = indice.nombres.ObtenCadena(i);
    if (n != nullptr && std::strcmp(n, nombre) == 0) return i;
  }
  return -1;
}

UBICACION_BLOQUE UbicacionBloque(const INDICE_BLOQUES_PERFIL& indice, int32_t i) {
  if (i < 0 || i >= indice.num_bloques) {
    ASERCION_TEXTO(false, "i >= 0 && i < num_bloques");
    return {-1, 0};
  }
  return {indice.posiciones[i], indice.lineas[i]};
}

// Unlike the index, this accepts a header after other text, as in "x [{AB]". A candidate that
// fails does not end the search: in "[{AB.1][{CD]" the name found is "CD". nombre changes only on
// success.
bool EsCabeceraBloque(const char* linea, std::string& nombre) {
  if (linea == nullptr) return false;
  const char* p = linea;
  for (;;) {
    while (*p != '\0' && *p != '[' && *p != '#' && *p != '\n') ++p;
    if (*p != '[') return false;
    ++p;
    // The character is not consumed, so in "[[{AB]" the second '[' gets its own try.
    if (*p != '{') continue;
    ++p;
    std::string leido;
    while (EsLetraNombre(static_cast<unsigned char>(*p))) leido.push_back(*p++);
    if (*p == ']') {
      LimpiaTextoPerfil(leido, Arroba::Ninguna);
      if (leido.size() > kMaxNombreBloque) leido.resize(kMaxNombreBloque);
      nombre = leido;
      return true;
    }
    if (*p == '\0' || *p == '#' || *p == '\n') return false;
  }
}

bool SituaEnBloque(CFlujoTexto& f, UBICACION_BLOQUE bloque, int& linea) {
  if (!f.Situa(bloque.posicion)) return false;
  // Set before the skip, which goes on counting lines from the header's number.
  linea = bloque.linea;
  return SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, 1);
}

bool AbreEnBloque(CFlujoTexto& f, const std::string& path, UBICACION_BLOQUE bloque, int& linea) {
  if (!f.Abre(path)) return false;
  return SituaEnBloque(f, bloque, linea);
}

void LimpiaTextoPerfil(std::string& texto, Arroba arroba) {
  std::size_t inicio = 0;
  while (inicio < texto.size() && EsBlancoTexto(texto[inicio])) ++inicio;
  std::size_t fin = texto.size();
  while (fin > inicio && EsBlancoTexto(texto[fin - 1])) --fin;
  // At least two characters are needed, or a lone quote would count as both the opening and the
  // closing one. Blanks inside the quotes are kept.
  if (fin - inicio >= 2 && texto[inicio] == '"' && texto[fin - 1] == '"') {
    ++inicio;
    --fin;
  }
  texto = texto.substr(inicio, fin - inicio);
  platform::TruncateUtf8(texto, kMaxCaracteresTexto);
  if (arroba == Arroba::Ninguna) return;
  const char a = arroba == Arroba::Coma ? ',' : '#';
  for (char& c : texto) {
    if (c == '@') c = a;
  }
}

bool CopiaTextoCampo(char* destino, std::size_t tam, std::string_view texto) {
  if (destino == nullptr || tam == 0) return false;
  std::size_t n = texto.size();
  const bool cabe = n < tam;
  if (!cabe) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. With room for 4 and the bytes 'a' 'b'
    // C3 B1, n starts at 3, steps back over B1 to 2 and only "ab" is copied.
    n = tam - 1;
    // Back to the start of a character so that none is cut in two.
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(destino, texto.data(), n);
  destino[n] = '\0';
  return cabe;
}
