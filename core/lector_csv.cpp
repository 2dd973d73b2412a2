/*
 * Reads a line byte by byte into a buffer that grows by doubling, then cuts a second copy into
 * fields in place, so the returned line stays whole. One global reader holds both buffers and the
 * field pointers, and later reads reuse them. A failed growth at either stage frees them all and
 * sets a flag, which is what tells lack of memory from the end of the file, as both return null.
 */
#include "core/lector_csv.h"

#include <cstring>
#include <limits>

#include "core/avisos.h"
#include "core/memoria.h"
#include "core/traductor.h"

namespace {

struct LectorCSV {
  char* linea = nullptr;
  char* partida = nullptr;
  char** campos = nullptr;
  std::size_t tam_buffer = 0;
  std::size_t tam_campos = 0;
  int num_campos = 0;
  bool falta_memoria = false;
};

LectorCSV g_lector;

void Libera(LectorCSV* l) {
  LiberaMemoria(l->linea);
  LiberaMemoria(l->partida);
  LiberaMemoria(l->campos);
  l->linea = l->partida = nullptr;
  l->campos = nullptr;
  l->tam_buffer = l->tam_campos = 0;
  l->num_campos = 0;
}

// Frees the reader and reports: the caller must not take a cut line for the
// end of the file.
char* SinMemoria() {
  Libera(&g_lector);
  g_lector.falta_memoria = true;
  MensajeBox("%s", Traduce("Falta memoria"));
  return nullptr;
}

// Both text buffers share one size; each growth doubles it.
bool CreceBuffers(LectorCSV* l) {
  std::size_t nuevo = l->tam_buffer == 0 ? 1 : l->tam_buffer * 2;
  if (l->tam_buffer > std::numeric_limits<std::size_t>::max() / 2) return false;
  char* linea = static_cast<char*>(ReasignaMemoria(l->linea, nuevo));
  if (linea == nullptr) return false;
  // Stored before the second growth, since realloc may have moved the old block. If that growth
  // fails, tam_buffer keeps the smaller size, which still holds for both.
  l->linea = linea;
  char* partida = static_cast<char*>(ReasignaMemoria(l->partida, nuevo));
  if (partida == nullptr) return false;
  l->partida = partida;
  l->tam_buffer = nuevo;
  return true;
}

bool CreceCampos(LectorCSV* l) {
  std::size_t nuevo = l->tam_campos == 0 ? 1 : l->tam_campos * 2;
  if (l->tam_campos > std::numeric_limits<std::size_t>::max() / (2 * sizeof(char*))) return false;
  auto** campos = static_cast<char**>(ReasignaMemoria(l->campos, nuevo * sizeof(char*)));
  if (campos == nullptr) return false;
  l->campos = campos;
  l->tam_campos = nuevo;
  return true;
}

// Cuts the copy of the line into fields, each ended by its terminator.
bool Separa(LectorCSV* l, std::size_t longitud) {
  l->num_campos = 0;
  std::memcpy(l->partida, l->linea, longitud + 1);
  // An empty line has no fields, whereas a, has two, the second empty.
  if (longitud == 0) return true;
  char* p = l->partida;
  for (;;) {
    if (static_cast<std::size_t>(l->num_campos) == l->tam_campos && !CreceCampos(l)) return false;
    char* campo;
    char* fin;
    if (*p == '"') {
      // Quoted: "" stands for one quote; after the closing quote the text up
      // to the next comma is appended as it stands.
      campo = p + 1;
      // Unquoting can share the buffer because escribe never gets ahead of lee: "a""b"c becomes
      // a"bc.
      char* escribe = campo;
      char* lee = campo;
      for (;;) {
        if (*lee == '\0') break;
        if (*lee == '"') {
          if (lee[1] == '"') {
            *escribe++ = '"';
            lee += 2;
            continue;
          }
          ++lee;
          while (*lee != '\0' && *lee != ',') *escribe++ = *lee++;
          break;
        }
        *escribe++ = *lee++;
      }
      fin = lee;
      const char terminador = *fin;
      *escribe = '\0';
      l->campos[l->num_campos++] = campo;
      if (terminador != ',') break;
      p = fin + 1;
      continue;
    }
    campo = p;
    fin = p;
    while (*fin != '\0' && *fin != ',') ++fin;
    // Kept because the terminator overwrites it; a comma means another field follows, even an
    // empty one.
    const char terminador = *fin;
    *fin = '\0';
    l->campos[l->num_campos++] = campo;
    if (terminador != ',') break;
    p = fin + 1;
  }
  return true;
}

}  // namespace

char* LeeLineaCSV(std::FILE* fichero) {
  LectorCSV* l = &g_lector;
  l->falta_memoria = false;
  if (fichero == nullptr) return nullptr;
  if (l->tam_buffer == 0 && !CreceBuffers(l)) return SinMemoria();
  std::size_t longitud = 0;
  bool leido = false;
  for (;;) {
    int c = std::fgetc(fichero);
    if (c == EOF) break;
    // Tells an empty line, returned as "", from the end of the file; a last line without a line
    // end still counts.
    leido = true;
    if (c == '\n') break;
    if (c == '\r') {
      int siguiente = std::fgetc(fichero);
      // A lone CR ends the line too, so the byte after it goes back for the next call.
      if (siguiente != '\n' && siguiente != EOF) std::ungetc(siguiente, fichero);
      break;
    }
    // Keeps one byte free for the terminator: with 4 bytes, the fourth character makes the buffer
    // grow to 8.
    if (longitud + 1 >= l->tam_buffer && !CreceBuffers(l)) return SinMemoria();
    l->linea[longitud++] = static_cast<char>(c);
  }
  l->linea[longitud] = '\0';
  if (!leido) {
    l->num_campos = 0;
    return nullptr;
  }
  if (!Separa(l, longitud)) return SinMemoria();
  return l->linea;
}

int NumCamposCSV() {
  return g_lector.num_campos;
}

char* CampoCSV(int indice) {
  // Freeing sets num_campos to 0, so no index reaches the released array.
  if (indice < 0 || indice >= g_lector.num_campos) return nullptr;
  return g_lector.campos[indice];
}

void LiberaCSV() {
  Libera(&g_lector);
  g_lector.falta_memoria = false;
}

bool FaltaMemoriaCSV() {
  return g_lector.falta_memoria;
}
