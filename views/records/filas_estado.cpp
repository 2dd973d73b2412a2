/*
 * Turns a tree of state groups into the flat list of rows a view shows, and supplies what the view
 * needs for a row: its texts, a summary state for a group, and the editing of received values.
 * ArbolFilasEstado owns the rows in display order, with children directly after their parent;
 * depth is not stored but counted through the parent pointers. Rows point at elements of the
 * device's groups without owning them, so the groups must outlive the rows. GrupoItem and
 * EstadoItem are the typed way from a row to its element, and the text functions go through them.
 */
#include "views/records/filas_estado.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

// Bounds the parent walk, the recursive expansion and the summary stack, so that a tree that loops
// or nests too deep cannot run without end.
constexpr int kMaxNiveles = 256;
constexpr int kMaxValorAjuste = 100;  // characters of a referenced setting's value

// Appends one unexpanded row per direct child, in the group's order. The row keeps the address of
// the entry in the group's array, so that array must not be reallocated while rows exist.
void HijosGrupo(GRUPO_ESTADO* g, ITEM_EST* padre, std::vector<std::unique_ptr<ITEM_EST>>* destino) {
  if (g == nullptr || g->hijos == nullptr) return;
  for (int32_t i = 0; i < g->num_elems_agr_est; ++i) {
    auto f = std::make_unique<ITEM_EST>();
    f->p_item_padre = padre;
    f->es_ultimo = i == g->num_elems_agr_est - 1;
    f->p_elems_agr_est = &g->hijos[i];
    destino->push_back(std::move(f));
  }
}

// The text cut to n bytes without splitting a character.
std::string CortaTexto(std::string t, std::size_t n) {
  // This return also guarantees that t[n], the first byte to be dropped, exists. While that byte
  // is a UTF-8 continuation byte (10xxxxxx) the cut moves back: "aé", bytes 61 C3 A9, cut to 2
  // leaves "a".
  if (t.size() <= n) return t;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  t.resize(n);
  return t;
}

// ", [text:]value" of each referenced setting, by acronym in the device's
// settings tree: the PC copy in the current table, else the device's.
std::string TextosAjustesConcatenados(LOGICAL_DEVICE* p_LD, int32_t n, const char (*acros)[96], const bool* flags) {
  std::string t;
  // A count outside 0 to 4 is reported and then clamped, so the loop reads at most four acronyms.
  if (n < 0 || n > 4) {
    ASERCION_TEXTO(false, "num_acros_AJUSTE_concatenados <= 4");
    n = n < 0 ? 0 : 4;
  }
  for (int32_t i = 0; i < n; ++i) {
    t += ", ";
    NODO_AJUSTE* a = p_LD != nullptr && p_LD->p_grp_ajs != nullptr ? BuscaAjustePorAcronimo(acros[i], p_LD->p_grp_ajs)
                                                                   : nullptr;
    ASERCION_TEXTO(a != nullptr, "p_ajuste != NULL");
    if (a != nullptr && flags[i]) t += Campo(a->texto) + ":";
    std::string valor;
    const int32_t tabla = a != nullptr ? DameTablaActualAjuste(a) : 0;
    // The local value is tried first and the remote one only if that fails. A setting that is not
    // found gives ", ****"; one that is found but has no value still shows its name before the
    // asterisks if its flag asks for it.
    if (a == nullptr || (!DameTextoValorAjuste(valor, a, true, LOCAL, tabla) &&
                         !DameTextoValorAjuste(valor, a, true, REMOTO, tabla))) {
      t += "****";
      continue;
    }
    // LimpiaCadena works in place on a character buffer, hence the writable, null-terminated copy.
    // The result is cut to 99 bytes, not 99 characters.
    std::vector<char> b(valor.begin(), valor.end());
    b.push_back('\0');
    LimpiaCadena(static_cast<int>(b.size()), b.data());
    t += CortaTexto(b.data(), kMaxValorAjuste - 1);
  }
  return t;
}

}  // namespace

// Counts parents: 0 for a top-level row, and also for null.
int ProfundidadItem(const ITEM_EST* item) {
  int d = 0;
  for (const ITEM_EST* a = item != nullptr ? item->p_item_padre : nullptr; a != nullptr && d < kMaxNiveles;
       a = a->p_item_padre) {
    ++d;
  }
  return d;
}

// Null unless the row holds a group. The type tag decides what the untyped pointer may be cast to,
// so a state never comes out as a group; EstadoItem is the counterpart.
GRUPO_ESTADO* GrupoItem(const ITEM_EST* item) {
  if (item == nullptr || item->p_elems_agr_est == nullptr || item->p_elems_agr_est->tipo != D_GRUPO_ESTADO) {
    return nullptr;
  }
  return static_cast<GRUPO_ESTADO*>(item->p_elems_agr_est->p);
}

NODO_ESTADO* EstadoItem(const ITEM_EST* item) {
  if (item == nullptr || item->p_elems_agr_est == nullptr || item->p_elems_agr_est->tipo != D_ESTADO) return nullptr;
  return static_cast<NODO_ESTADO*>(item->p_elems_agr_est->p);
}

bool EsItemDesplegable(const ITEM_EST* item) {
  return GrupoItem(item) != nullptr;
}

// ---- rows -------------------------------------------------------------------

void ArbolFilasEstado::Inicia(GRUPO_ESTADO* p_grp) {
  // The starting group gets no row of its own: its children become the top level, with no parent.
  // Clearing destroys the old rows, so pointers obtained from Fila before this call are dead.
  filas_.clear();
  HijosGrupo(p_grp, nullptr, &filas_);
}

// Null outside the list, which the callers here rely on instead of checking the index. The pointer
// stays valid while other rows come and go, because the vector moves the owners and not the rows.
ITEM_EST* ArbolFilasEstado::Fila(int i) const {
  return i >= 0 && i < NumFilas() ? filas_[static_cast<std::size_t>(i)].get() : nullptr;
}

void ArbolFilasEstado::Hijos(ITEM_EST* padre, bool todo, std::vector<std::unique_ptr<ITEM_EST>>* destino,
                             int nivel) {
  if (nivel > kMaxNiveles) return;
  std::vector<std::unique_ptr<ITEM_EST>> hijos;
  HijosGrupo(GrupoItem(padre), padre, &hijos);
  for (auto& h : hijos) {
    // Taken before the move empties h; the row itself stays at the same address. Pushing the child
    // before descending gives the display order: a child, its descendants, then its next sibling.
    ITEM_EST* hijo = h.get();
    destino->push_back(std::move(h));
    if (todo && GrupoItem(hijo) != nullptr) {
      hijo->desplegado = true;
      Hijos(hijo, true, destino, nivel + 1);
    }
  }
}

// Returns how many rows were inserted directly below, so three children under row 2 become rows 3
// to 5 and the result is 3. Zero means an empty group, which is still marked as expanded, or a row
// that cannot be expanded or already is.
int ArbolFilasEstado::Despliega(int fila, bool todo) {
  ITEM_EST* item = Fila(fila);
  if (item == nullptr || !EsItemDesplegable(item) || item->desplegado) return 0;
  std::vector<std::unique_ptr<ITEM_EST>> nuevas;
  // The new rows are built in a separate list because inserting into filas_ during the descent
  // would shift it at each step.
  Hijos(item, todo, &nuevas, ProfundidadItem(item));
  item->desplegado = true;
  const int n = static_cast<int>(nuevas.size());
  filas_.insert(filas_.begin() + fila + 1, std::make_move_iterator(nuevas.begin()),
                std::make_move_iterator(nuevas.end()));
  return n;
}

int ArbolFilasEstado::Contrae(int fila) {
  ITEM_EST* item = Fila(fila);
  if (item == nullptr) return 0;
  // The rows below a row follow it, each deeper than it.
  const int d = ProfundidadItem(item);
  // With depths 0, 1, 2, 1, 0, collapsing row 0 stops at row 4, removes rows 1 to 3 and returns 3.
  // The scan must finish before the erase, since depth is read through parents that the erase may
  // destroy.
  int fin = fila + 1;
  while (fin < NumFilas() && ProfundidadItem(Fila(fin)) > d) ++fin;
  filas_.erase(filas_.begin() + fila + 1, filas_.begin() + fin);
  item->desplegado = false;
  return fin - fila - 1;
}

// ---- texts ------------------------------------------------------------------

std::string TextoElementoEstado(const ITEM_EST* item, bool vista_normal, bool* gris) {
  bool g_local = false;
  // Binding to a local when the caller passes null lets the rest write the flag without testing;
  // it is reset first so that an early exit never leaves an old value.
  bool& g_out = gris != nullptr ? *gris : g_local;
  g_out = false;
  if (const GRUPO_ESTADO* g = GrupoItem(item)) {
    g_out = g->descartado;
    std::string t = EsCadenaVacia(g->texto_agr) ? Campo(g->texto2_agr) : Campo(g->texto_agr);
    return t + TextosAjustesConcatenados(g->p_LD, g->num_acros_AJUSTE_concatenados, g->acros_AJUSTE_concatenados,
                                         g->flags_AJUSTE_concatenados);
  }
  const NODO_ESTADO* e = EstadoItem(item);
  if (e == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return std::string();
  }
  g_out = e->descartado;
  std::string t;
  const std::string texto = Campo(e->texto);
  if (vista_normal) {
    // A text the profile left unresolved is listed by its acronym.
    t = EsCadenaVacia(e->texto) || texto.find("<<<<") != std::string::npos ? Campo(e->acro_est) : texto;
  } else {
    t = DameTextoRefEstado(e) + ", " + texto;
    // -1 means the state has no signal number; otherwise it is shown in at least four hex digits,
    // 26 as SA_0x001a.
    if (e->num_senial_SA != -1) t += Formato(", SA_0x%04x", static_cast<unsigned>(e->num_senial_SA));
    if (e->num_senial_SD != -1) t += Formato(", SD_0x%04x", static_cast<unsigned>(e->num_senial_SD));
  }
  return t + TextosAjustesConcatenados(e->p_LD, e->num_acros_AJUSTE_concatenados, e->acros_AJUSTE_concatenados,
                                       e->flags_AJUSTE_concatenados);
}

std::string LineaInternaEstado(const ITEM_EST* item) {
  if (const GRUPO_ESTADO* g = GrupoItem(item)) {
    std::string t = "acro_agr_est=";
    t += Campo(g->acro_agr_est);
    t += ", acro_texto_agr_est=";
    t += Campo(g->texto2_agr);
    t += ", texto_agr_est=";
    t += Campo(g->texto_agr);
    return t;
  }
  const NODO_ESTADO* e = EstadoItem(item);
  if (e == nullptr) return std::string();
  // The factor's raw bytes in memory order: 1.0 is 00 00 80 3F on a little-endian machine.
  uint8_t rt[4];
  std::memcpy(rt, &e->factor, 4);
  std::string t = Formato("tp=%d, acro_est=", e->tipo_est);
  t += Campo(e->acro_est);
  t += ", acro_Texto_data_est=";
  t += Campo(e->texto_prf);
  t += ", Texto_data_est=";
  t += Campo(e->texto);
  t += ", a_un=";
  t += Campo(e->acro_Unids_data_est);
  t += Formato(", rt=%f, rt(0X)=", static_cast<double>(e->factor));
  t += BytesAHex(rt, 4, false, ' ');
  t += Formato(", niv=%d", e->nivel);
  const bool bit = IgualCampo(e->acro_Unids_data_est, "UNIDBIT");
  const bool grupo = IgualCampo(e->acro_Unids_data_est, "UNIDGRUPO");
  if (grupo) {
    // The count is printed as it stands, even when out of range, while the loop is held to 0 to 16
    // entries. The referenced acronyms below follow the same scheme.
    int32_t n = e->num_acros_UNIDGRUPO;
    ASERCION_TEXTO(n >= 1 && n <= 7, "num_acros_UNIDGRUPO >= 1 && num_acros_UNIDGRUPO <= 7");
    n = n < 0 ? 0 : n > 16 ? 16 : n;
    t += Formato(",num_acros_UNIDGRUPO=%d", e->num_acros_UNIDGRUPO);
    for (int32_t i = 0; i < n; ++i) t += Formato(",a_u_g[%d]=", i) + Campo(e->acros_UNIDGRUPO[i]);
    int32_t r = e->num_acros_UNIDGRUPO_referenciados;
    ASERCION_TEXTO(r >= 1 && r <= 15, "num_acros_UNIDGRUPO_referenciados >= 1 && <= 15");
    r = r < 0 ? 0 : r > 16 ? 16 : r;
    t += Formato(",num_acros_UNIDGRUPO_referenciados=%d", e->num_acros_UNIDGRUPO_referenciados);
    for (int32_t i = 0; i < r; ++i) t += Formato(",a_u_g_r[%d]=", i) + Campo(e->acros_UNIDGRUPO_referenciados[i]);
  }
  if (bit || grupo) {
    t += ",acro_unid_bit=";
    t += Campo(e->acro_ajuste_unidbit);
    t += ",acro_texto_cero=";
    t += Campo(e->texto_bit0);
    t += ",acro_texto_uno=";
    t += Campo(e->texto_bit1);
  }
  return t;
}

// Finds one state whose bitmaps can stand for the whole group. All received bitmap states, nested
// groups included, must share the same pair of bitmaps and at least one must be non-zero;
// otherwise the result is null. What comes back is the first such state met, whose own value may
// be 0.
NODO_ESTADO* ModeloResumenGrupo(GRUPO_ESTADO* p_grp) {
  if (p_grp == nullptr) return nullptr;
  // The group's element list walked in place: pre-order, by an explicit
  // stack of {group, next child}, so nothing is built while painting.
  struct Paso {
    GRUPO_ESTADO* g;
    int32_t i;
  };
  Paso pila[kMaxNiveles];
  int n = 0;
  pila[n++] = {p_grp, 0};
  NODO_ESTADO* modelo = nullptr;
  bool alguno_a_uno = false;
  while (n > 0) {
    Paso& p = pila[n - 1];
    if (p.g->hijos == nullptr || p.i >= p.g->num_elems_agr_est) {
      --n;
      continue;
    }
    // The index advances before a nested group is pushed, so the walk resumes at the next sibling
    // when that group is done. The stack is a fixed array, so pushing does not invalidate p.
    const ELEM_AGR& e = p.g->hijos[p.i++];
    if (e.p == nullptr) continue;
    if (e.tipo == D_GRUPO_ESTADO) {
      if (n < kMaxNiveles) pila[n++] = {static_cast<GRUPO_ESTADO*>(e.p), 0};
      continue;
    }
    if (e.tipo != D_ESTADO) continue;
    auto* s = static_cast<NODO_ESTADO*>(e.p);
    if (s->tipo_est != EBIT_BMP || s->inf_adic.p == nullptr) continue;
    const ADIC_EBITBMP* b = s->inf_adic.p_adic_EBitBmp;
    // One bitmap state not yet received is enough to give no summary, whatever the others hold.
    if (!s->recibido) return nullptr;
    if (modelo == nullptr) {
      modelo = s;
    } else {
      const ADIC_EBITBMP* m = modelo->inf_adic.p_adic_EBitBmp;
      if (b->id_bmp_0 != m->id_bmp_0 || b->id_bmp_1 != m->id_bmp_1) return nullptr;
    }
    if (b->valor != 0) alguno_a_uno = true;
  }
  return alguno_a_uno ? modelo : nullptr;
}

// ---- pending records ------------------------------------------------------------

int TipoRegistrosPendientes(const NODO_ESTADO* p_est) {
  if (p_est == nullptr) return -1;
  static const char* const kAcros[] = {"REGSPEND\\Sucesos", "REGSPEND\\Faltas", "REGSPEND\\Historicos",
                                       "REGSPEND\\Oscilos"};
  const std::string acro = Campo(p_est->acro_est);
  for (int i = 0; i < 4; ++i) {
    if (acro.size() != std::strlen(kAcros[i])) continue;
    bool igual = true;
    for (std::size_t k = 0; k < acro.size() && igual; ++k) {
      // The casts are needed because tolower is undefined for negative char values, which accented
      // bytes can be.
      igual = std::tolower(static_cast<unsigned char>(acro[k])) == std::tolower(static_cast<unsigned char>(kAcros[i][k]));
    }
    if (igual) return i;
  }
  return -1;
}

const char* TextoNoRecoge(int tipo) {
  switch (tipo) {
    case 0: return "El equipo no recoge sucesos";
    case 1: return "El equipo no recoge faltas";
    case 2: return "El equipo no recoge historicos";
    case 3: return "El equipo no recoge oscilos";
    default: return "";
  }
}

bool RecogeRegistros(const NODO_ESTADO* p_est, int tipo) {
  const LOGICAL_DEVICE* p_LD = p_est != nullptr ? p_est->p_LD : nullptr;
  if (p_LD == nullptr) return false;
  switch (tipo) {
    case 0: return p_LD->recoge_sucesos;
    case 1: return p_LD->recoge_faltas;
    case 2: return p_LD->recoge_historicos;
    case 3: return p_LD->recoge_oscilos;
    default: return false;
  }
}

// ---- local edit -----------------------------------------------------------------

int ClaseEdicionEstado(const NODO_ESTADO* p_est) {
  if (p_est == nullptr || !p_est->recibido || p_est->inf_adic.p == nullptr) return 0;
  switch (p_est->tipo_est) {
    case EBIT_BMP:
    case EBIT_TEXTO: return 1;
    case EFLOAT:
    case EENTERO: return 2;
    default: return 0;
  }
}

bool InvierteBitEstado(NODO_ESTADO* p_est) {
  if (ClaseEdicionEstado(p_est) != 1) return false;
  uint8_t& v = p_est->tipo_est == EBIT_BMP ? p_est->inf_adic.p_adic_EBitBmp->valor : p_est->inf_adic.p_adic_EBitTexto->valor;
  // Any non-zero value becomes 0, so the result is strictly 0 or 1.
  v = v != 0 ? 0 : 1;
  return true;
}

bool PonValorTecleadoEstado(NODO_ESTADO* p_est, const std::string& tecleado) {
  if (ClaseEdicionEstado(p_est) != 2) return false;
  std::size_t a = tecleado.find_first_not_of(" \t");
  std::size_t b = tecleado.find_last_not_of(" \t");
  if (a == std::string::npos) return false;
  const char* ini = tecleado.data() + a;
  const char* fin = tecleado.data() + b + 1;
  if (p_est->tipo_est == EFLOAT) {
    ADIC_EFLOAT* r = p_est->inf_adic.p_adic_EFloat;
    double x = 0;
    const auto res = std::from_chars(ini, fin, x);
    // The parse must consume the whole text. from_chars ignores the locale, so "1,5" stops at the
    // comma and is refused, and so is a leading plus sign.
    if (res.ec != std::errc() || res.ptr != fin || r->factor == 0.0f) return false;
    const float v = static_cast<float>(x / static_cast<double>(r->factor));
    // from_chars accepts "inf" and "nan", so they are filtered out here.
    if (!std::isfinite(v)) return false;
    r->valor = v;
    return true;
  }
  ADIC_EENTERO* r = p_est->inf_adic.p_adic_EEntero;
  int64_t x = 0;
  const auto res = std::from_chars(ini, fin, x);
  if (res.ec != std::errc() || res.ptr != fin || r->factor == 0.0f) return false;
  // Truncates toward zero: 7 with factor 2 stores 3, and -7 stores -3.
  const double q = std::trunc(static_cast<double>(x) / static_cast<double>(r->factor));
  // Tested in double before the cast, which is undefined outside the 32-bit range. Written as a
  // negated condition so that a NaN fails it too.
  if (!(q >= -2147483648.0 && q <= 2147483647.0)) return false;
  r->valor = static_cast<int32_t>(q);
  return true;
}

// ---- bitmaps ----------------------------------------------------------------------

const int kBitmapsEstado[kNumBitmapsEstado] = {226, 250, 251, 237, 183, 192, 191, 176, 187, 196, 215, 216, 222,
                                               201, 202, 188, 233, 234, 189, 190, 231, 229, 230, 232, 256};

// Position in the table, so 237 gives 3. An unknown id gives 0, the same answer as 226, and
// callers cannot tell the two apart.
int IndiceBitmapEstado(int id) {
  for (int i = 0; i < kNumBitmapsEstado; ++i) {
    if (kBitmapsEstado[i] == id) return i;
  }
  return 0;
}
