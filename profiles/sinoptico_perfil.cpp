/*
 * Reads a grid of cells from a text file, matches it against the settings and status elements of a
 * device, and hands it to that device. ObtenSinopticoEstado drives the work: LeeSinoptico builds a
 * separate record from the size, the column widths and the cells, then RevisaColumnas blanks
 * unknown cells and sets the column locks. The device is changed only after both have finished.
 * The line and field counters pass by reference through the readers, so a failure message can tell
 * where reading stopped.
 */
#include "profiles/sinoptico_perfil.h"

#include <cstdlib>
#include <cstring>

#include "core/CPath.h"
#include "core/Parser.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/texto_bits.h"
#include "model/nodos.h"
#include "profiles/campos_perfil.h"

namespace {

constexpr int32_t kMaxValorCelda = 16777215;

bool LeeCelda(CFlujoTexto& f, CELDA_SINOPTICO& c, int& linea, int& campo) {
  std::string clave;
  if (!LeeTextoPrc(f, clave, linea, campo, MODO_SEPARADOR)) return false;
  c.tipo = TipoCeldaSinoptico(clave.c_str());
  if (c.tipo < 0) return false;
  // The count is limited to kMaxValoresCelda before the loop, which keeps the writes inside the
  // fixed array valores.
  if (!LeeTextoPrc(f, c.nombre, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, c.num_valores, 1, kMaxValoresCelda, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  for (int32_t i = 0; i < c.num_valores; ++i) {
    // A separator is expected only between values: with a count of 3, values 0 and 1 use
    // MODO_SEPARADOR and value 2 uses MODO_NADA.
    const int modo = i + 1 < c.num_valores ? MODO_SEPARADOR : MODO_NADA;
    if (!LeeCampoEntero(f, c.valores[i], 0, kMaxValorCelda, linea, campo, modo)) return false;
  }
  // The last cell may end the file.
  SaltaHastaDato(f, linea, SALTO_EN_LINEA);
  return true;
}

// On failure p may be null or partly filled; it still belongs to the caller, who must free it.
bool LeeSinoptico(CFlujoTexto& f, SINOPTICO*& p, int& linea, int& campo) {
  linea = 1;
  campo = 1;
  SaltaHastaDato(f, linea, SALTO_INICIO_LINEA);
  int32_t columnas = 0;
  int32_t filas = 0;
  if (!LeeCampoEntero(f, columnas, 1, kMaxColumnasSinoptico, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, filas, 1, kMaxFilasSinoptico, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  p = NuevoRegistro<SINOPTICO>();
  if (p == nullptr) {
    ASERCION_TEXTO(false, "pLD->p_sinop != NULL");
    return false;
  }
  p->anchos_sinop = NuevoRegistro<int32_t>(static_cast<std::size_t>(columnas));
  p->bloqueos_sinop = NuevoRegistro<uint8_t>(static_cast<std::size_t>(columnas));
  p->tags_sinop = NuevoRegistro<CELDA_SINOPTICO>(static_cast<std::size_t>(columnas * filas));
  ASERCION_TEXTO(p->anchos_sinop != nullptr, "pLD->p_sinop->anchos_sinop != NULL");
  ASERCION_TEXTO(p->bloqueos_sinop != nullptr, "pLD->p_sinop->bloqueos_sinop != NULL");
  ASERCION_TEXTO(p->tags_sinop != nullptr, "pLD->p_sinop->tags_sinop != NULL");
  // All three pointers are assigned before this test, so LiberaSinoptico can release whatever was
  // obtained.
  if (p->anchos_sinop == nullptr || p->bloqueos_sinop == nullptr || p->tags_sinop == nullptr) return false;
  p->n_columnas = columnas;
  p->n_filas = filas;
  for (int32_t i = 0; i < columnas; ++i) {
    campo = 1;
    if (!LeeCampoEntero(f, p->anchos_sinop[i], 1, 1000, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  }
  for (int32_t i = 0; i < columnas * filas; ++i) {
    campo = 1;
    if (!LeeCelda(f, p->tags_sinop[i], linea, campo)) return false;
  }
  return true;
}

// Cells that name nothing of the device become empty; a column is locked
// unless one of its cells is neither a status cell nor an empty fixed text.
void RevisaColumnas(SINOPTICO* p, LOGICAL_DEVICE* pLD) {
  for (int32_t col = 0; col < p->n_columnas; ++col) {
    p->bloqueos_sinop[col] = 1;
    for (int32_t fila = 0; fila < p->n_filas; ++fila) {
      // Cells are stored row by row: with 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5.
      CELDA_SINOPTICO& c = p->tags_sinop[fila * p->n_columnas + col];
      const bool sin_ajuste = c.tipo == CELDA_ELEM_AJU && BuscaAjustePorAcronimo(c.nombre, pLD->p_grp_ajs) == nullptr;
      const bool sin_estado = c.tipo == CELDA_ELEM_EST && BuscaEstadoPorAcronimo(c.nombre, pLD->p_grp_est) == nullptr;
      if (sin_ajuste || sin_estado) {
        c.tipo = CELDA_TXT_FIJO;
        c.nombre[0] = '\0';
        c.num_valores = 2;
        c.valores[0] = kColorCeldaVacia;
        c.valores[1] = kColorCeldaVacia;
      }
      // This test must follow the blanking above: a setting cell just emptied counts as empty
      // fixed text and no longer unlocks its column.
      const bool fijo_vacio = c.tipo == CELDA_TXT_FIJO && c.nombre[0] == '\0';
      if (c.tipo != CELDA_ELEM_EST && !fijo_vacio) p->bloqueos_sinop[col] = 0;
    }
  }
}

}  // namespace

int TipoCeldaSinoptico(const char* clave) {
  // The position in this table is the returned kind, so the order must match the CELDA_ constants:
  // "ELEM_AJU" is at index 4, the value of CELDA_ELEM_AJU.
  static const char* const kClaves[] = {"TXT_FIJO", "TXT_D", "TXT_AJU", "TXT_EST", "ELEM_AJU", "ELEM_EST",
                                        "TABLA_ACTIVA"};
  const char* texto = clave != nullptr ? clave : "";
  for (int i = 0; i < static_cast<int>(sizeof kClaves / sizeof kClaves[0]); ++i) {
    if (CompararSinMayusculas(texto, kClaves[i]) == 0) return i;
  }
  MensajeBox("%s ??", texto);
  return -1;
}

std::string PathSinoptico(const std::string& path_perfil) {
  CPath path(path_perfil);
  return path.Carpeta() + path.Nombre() + ".S00";
}

bool ObtenSinopticoEstado(LOGICAL_DEVICE* pLD, const std::string& path_perfil) {
  TrazaPrintf("ObtenSinopticoEstado()");
  if (pLD == nullptr) return false;
  const std::string path = PathSinoptico(path_perfil);
  TrazaPrintf("path_sinop=%s", path.c_str());
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  SINOPTICO* p = nullptr;
  int linea = 1;
  int campo = 1;
  if (!LeeSinoptico(f, p, linea, campo)) {
    MensajeFicheroLinea(path.c_str(), linea, CargaFormato(IDS_LINEA_CAMPO).c_str(), linea, campo);
    LiberaSinoptico(p);
    return false;
  }
  RevisaColumnas(p, pLD);
  // The old synoptic is released only once the new one is complete; from here the device owns p.
  LiberaSinoptico(pLD->p_sinop);
  pLD->p_sinop = p;
  pLD->hay_sinoptico = true;
  return true;
}

void LiberaSinoptico(SINOPTICO* p) {
  if (p == nullptr) return;
  // The arrays go first, since their pointers are read from the record itself.
  std::free(p->anchos_sinop);
  std::free(p->bloqueos_sinop);
  std::free(p->tags_sinop);
  std::free(p);
}
