/*
 * Answers questions about a device's profile and forwards device requests to the protocol side. A
 * query goes from the session key to the device, from there to its list of profile blocks, and
 * then to a named block or to an element found by acronym in the settings, status or actions tree.
 * Acronyms are looked up in an index that is built at the first query and cached by list address,
 * so OlvidaIndicePerfil has to be called before a list or its trees go away. Results are texts in
 * caller buffers, C allocations the caller owns, or pointers into the profile itself. Requests go
 * through the function table set by FijaFachadaPerfilP30, and a null entry gives a default answer.
 */
#include "profiles/perfil_procome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/tabla_acronimos.h"
#include "core/traductor.h"
#include "profiles/datos_sincrofasores.h"
#include "profiles/info_adic_empaquetada.h"
#include "model/valores_estado.h"

namespace {

// Shared by all the forwarding functions below. Each of them tests the entry it needs before
// calling it, so a table with only some entries filled can be used.
FACHADA_PERFIL_P30 g_fachada;

// Cuts the text to fit and always terminates it: "ABCDE" into 4 bytes gives "ABC". A null text is
// copied as an empty one. The "%s" format keeps percent signs in profile texts from being taken as
// conversions.
void Copia(char* destino, std::size_t tam, const char* texto) {
  if (destino == nullptr || tam == 0) return;
  std::snprintf(destino, tam, "%s", texto != nullptr ? texto : "");
}
void Vacia(char* destino, std::size_t tam) {
  if (destino != nullptr && tam > 0) destino[0] = '\0';
}

// ---- element search
const char* Acro(const GRUPO_AJUSTES_PRC* g) { return g->acro; }
// The overloads give the three group types one way to reach their acronym, which is what lets
// BuscaEnGrupo, IndexaGrupo and Hijos be written once as templates.
const char* Acro(const GRUPO_ESTADO_PRC* g) { return g->acro; }
const char* Acro(const GRUPO_ACCIONES_PRC* g) { return g->acro; }

// The type code alone decides the cast, so it must match the record behind p. Codes that are not
// one of the three leaf types, group codes included, give null, and the callers then skip the
// entry.
const char* AcroHoja(int32_t tipo, const void* p) {
  switch (tipo) {
    case D_AJUSTE_PRC:
      return static_cast<const AJUSTE_PRC*>(p)->acro_aju;
    case D_ESTADO_PRC:
      return static_cast<const ESTADO_PRC*>(p)->acro;
    case D_ACCION_PRC:
      return static_cast<const ACCION_PRC*>(p)->acro;
    default:
      return nullptr;
  }
}

constexpr int32_t kTipoGrupo[3] = {D_GRUPO_AJUSTES_PRC, D_GRUPO_ESTADO_PRC, D_GRUPO_ACCIONES_PRC};
// The answer for "no element". Some callers test the type for being negative and others test the
// pointer for null, so both members have to keep these values.
constexpr ELEM_AGR kNinguno{-1, nullptr};

// Depth-first walk: the group itself, then its children in order, entering each subgroup before
// going on to the next child. The first exact, case-sensitive match wins. Null entries and groups
// of another tree's type are passed over. The acronym must not be null.
template <class G>
ELEM_AGR BuscaEnGrupo(G* g, int32_t tipo_grupo, const char* acro) {
  if (std::strcmp(Acro(g), acro) == 0) return ELEM_AGR{tipo_grupo, g};
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.p == nullptr) continue;
    if (e.tipo == tipo_grupo) {
      const ELEM_AGR r = BuscaEnGrupo(static_cast<G*>(e.p), tipo_grupo, acro);
      if (r.p != nullptr) return r;
    } else if (const char* a = AcroHoja(e.tipo, e.p); a != nullptr && std::strcmp(a, acro) == 0) {
      return e;
    }
  }
  return kNinguno;
}

using MapaAcronimos = TablaAcronimos<ELEM_AGR>;
// One map per tree: 0 for settings, 1 for status, 2 for actions. BuscaElementoPerfil uses the
// ARBOL_PERFIL value directly as the position, so the enumeration and the filling order in Indice
// must stay in step. The entries point into the trees and own nothing.
struct IndicePerfil {
  MapaAcronimos arboles[3];
};

// Pre-order, keeping the first of a repeated acronym: the walk's answer.
template <class G>
void IndexaGrupo(G* g, int32_t tipo_grupo, MapaAcronimos& mapa) {
  // The group goes in before its children, so when a group and one of its descendants share an
  // acronym the group is found, just as in BuscaEnGrupo.
  mapa.Agrega(Acro(g), ELEM_AGR{tipo_grupo, g});
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.p == nullptr) continue;
    if (e.tipo == tipo_grupo) {
      IndexaGrupo(static_cast<G*>(e.p), tipo_grupo, mapa);
    } else if (const char* a = AcroHoja(e.tipo, e.p)) {
      mapa.Agrega(a, e);
    }
  }
}

// Keyed by the address of the block list, not by its contents. If a list is freed and a new one is
// placed at the same address, the old index would answer for it unless OlvidaIndicePerfil removed
// the entry in between.
std::unordered_map<const LISTA_BLOQUES_PRC*, std::unique_ptr<IndicePerfil>>& Indices() {
  static std::unordered_map<const LISTA_BLOQUES_PRC*, std::unique_ptr<IndicePerfil>> indices;
  return indices;
}

// Builds the index at the first query for a list and returns the stored one afterwards. A list
// without a "61850" block gives null and stores nothing, so a later call looks again. A missing
// root just leaves its map empty.
const IndicePerfil* Indice(const LISTA_BLOQUES_PRC* p_list_BP) {
  auto& indices = Indices();
  auto it = indices.find(p_list_BP);
  if (it != indices.end()) return it->second.get();
  const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(p_list_BP, "61850"));
  if (cab == nullptr) return nullptr;
  auto indice = std::make_unique<IndicePerfil>();
  if (cab->p_raiz_ajustes != nullptr) IndexaGrupo(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, indice->arboles[0]);
  if (cab->p_raiz_estado != nullptr) IndexaGrupo(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, indice->arboles[1]);
  if (cab->p_raiz_acciones != nullptr) IndexaGrupo(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, indice->arboles[2]);
  return indices.emplace(p_list_BP, std::move(indice)).first->second.get();
}

// ---- what every member looks for first
PAR_EQ* Equipo(const char* clave, const LISTA_PAR_EQ* lista) {
  // An unknown key is reported here, once. Handle, Cabecera and the functions built on them only
  // have to stop on null and need no report of their own for it.
  PAR_EQ* equipo = BuscaEquipoSesion(clave, lista);
  ASERCION_TEXTO(equipo != nullptr, "p_LD != NULL");
  return equipo;
}

// Tells two failures apart: a device that is not in the list, already reported by Equipo, and a
// device that has no profile blocks attached, reported here.
const LISTA_BLOQUES_PRC* Handle(const char* clave, const LISTA_PAR_EQ* lista) {
  const PAR_EQ* equipo = Equipo(clave, lista);
  if (equipo == nullptr) return nullptr;
  const auto* handle = static_cast<const LISTA_BLOQUES_PRC*>(equipo->p_list_BP);
  ASERCION_TEXTO(handle != nullptr, "p_aux != NULL");
  return handle;
}

// Each step stops at the first failure, so a query on an unknown device produces one report and
// not a chain of them. The record returned belongs to the profile.
const CAB_61850* Cabecera(const char* clave, const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr) return nullptr;
  const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
  ASERCION_TEXTO(cab != nullptr, "p_cab_61850 != NULL");
  return cab;
}

// Looks in the index, not in the tree. An acronym that is not found is reported, while a null one
// returns kNinguno without a report of its own.
ELEM_AGR Elemento(ARBOL_PERFIL arbol, const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr || acro == nullptr) return kNinguno;
  const ELEM_AGR e = BuscaElementoPerfil(handle, arbol, acro);
  ASERCION_TEXTO(e.tipo >= 0, "tipo >= 0");
  return e;
}

// The element when it is of the kind expected; reported otherwise.
template <class T>
T* DeTipo(ARBOL_PERFIL arbol, int32_t tipo, const char* asercion, const char* acro, const char* clave,
          const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(arbol, acro, clave, lista);
  // A negative type was already dealt with in Elemento. What remains to report is an element that
  // exists but is of another kind, such as a group's acronym given to Ajuste.
  if (e.tipo < 0) return nullptr;
  if (e.tipo != tipo) {
    ASERCION_TEXTO(false, asercion);
    return nullptr;
  }
  return static_cast<T*>(e.p);
}

AJUSTE_PRC* Ajuste(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<AJUSTE_PRC>(ARBOL_AJUSTES, D_AJUSTE_PRC, "tipo == D_AJUSTE_PRC", acro, clave, lista);
}
ESTADO_PRC* Estado(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<ESTADO_PRC>(ARBOL_ESTADO, D_ESTADO_PRC, "tipo == D_ESTADO_PRC", acro, clave, lista);
}
ACCION_PRC* Accion(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<ACCION_PRC>(ARBOL_ACCIONES, D_ACCION_PRC, "tipo == D_ACCION_PRC", acro, clave, lista);
}
GRUPO_AJUSTES_PRC* GrupoAjustes(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<GRUPO_AJUSTES_PRC>(ARBOL_AJUSTES, D_GRUPO_AJUSTES_PRC, "tipo == D_GRUPO_AJUSTES_PRC", acro, clave,
                                   lista);
}
GRUPO_ESTADO_PRC* GrupoEstado(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<GRUPO_ESTADO_PRC>(ARBOL_ESTADO, D_GRUPO_ESTADO_PRC, "tipo == D_GRUPO_ESTADO_PRC", acro, clave,
                                  lista);
}
GRUPO_ACCIONES_PRC* GrupoAcciones(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return DeTipo<GRUPO_ACCIONES_PRC>(ARBOL_ACCIONES, D_GRUPO_ACCIONES_PRC, "tipo == D_GRUPO_ACCIONES_PRC", acro,
                                    clave, lista);
}

// The children's acronyms one after the other.
template <class G>
char* Hijos(const G* g, int32_t tipo_grupo, int32_t tipo_hoja, const char* asercion_nivel) {
  if (g == nullptr) return nullptr;
  // The list is each acronym with its zero byte, closed by one more zero: children "AB" and "C"
  // give A B 0 C 0 0, six bytes. A group with no usable children gives a single zero byte, whereas
  // null means no group or no memory. The caller releases the list with free.
  std::string buffer;
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.p == nullptr) continue;
    const char* a = nullptr;
    if (e.tipo == tipo_grupo) {
      a = Acro(static_cast<const G*>(e.p));
    } else if (e.tipo == tipo_hoja) {
      a = AcroHoja(e.tipo, e.p);
      // Only settings and status elements are checked, because the cast below knows just those two
      // records. The actions caller passes a null text, which keeps an ACCION_PRC from being read
      // as an ESTADO_PRC.
      if (asercion_nivel != nullptr) {
        const int32_t nivel = tipo_hoja == D_AJUSTE_PRC ? static_cast<const AJUSTE_PRC*>(e.p)->nivel
                                                        : static_cast<const ESTADO_PRC*>(e.p)->nivel;
        ASERCION_TEXTO(nivel >= 2, asercion_nivel);
      }
    }
    if (a == nullptr) continue;
    buffer.append(a);
    buffer.push_back('\0');
  }
  auto* salida = static_cast<char*>(std::malloc(buffer.size() + 1));
  if (salida == nullptr) return nullptr;
  // Copied by length because the buffer has zero bytes between the names; a string copy would stop
  // after the first one.
  std::memcpy(salida, buffer.data(), buffer.size());
  salida[buffer.size()] = '\0';
  return salida;
}

// Turns the packed vector into a C allocation that the caller frees. The size is cleared first, so
// on every path a null result comes with size 0. An empty block gives null and not an allocation
// of zero bytes.
uint8_t* Bloque(const std::vector<uint8_t>& b, int32_t* tam) {
  if (tam != nullptr) *tam = 0;
  if (b.empty()) return nullptr;
  auto* p = static_cast<uint8_t*>(std::malloc(b.size()));
  if (p == nullptr) return nullptr;
  std::memcpy(p, b.data(), b.size());
  if (tam != nullptr) *tam = static_cast<int32_t>(b.size());
  return p;
}

// The text is copied even when the flag is 0, so the caller can't take a non-empty text as a sign
// that the records exist.
void ConRegistros(bool* con, char* texto, std::size_t tam, uint8_t flag, const char* texto_cab) {
  if (con != nullptr) *con = flag != 0;
  Copia(texto, tam, texto_cab);
}

template <class G>
int32_t NumHijos(const G* g) {
  return g != nullptr ? g->num_elems : 0;
}

}  // namespace

// Needs only the header, with no block list or index, and walks the tree on every call.
// BuscaElementoPerfil answers the same question from the index and is the one the device queries
// use.
ELEM_AGR BuscaElementoArbol(const CAB_61850* p_cab, ARBOL_PERFIL arbol, const char* acro) {
  if (p_cab == nullptr || acro == nullptr) return kNinguno;
  switch (arbol) {
    case ARBOL_AJUSTES:
      return p_cab->p_raiz_ajustes ? BuscaEnGrupo(p_cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, acro) : kNinguno;
    case ARBOL_ESTADO:
      return p_cab->p_raiz_estado ? BuscaEnGrupo(p_cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, acro) : kNinguno;
    case ARBOL_ACCIONES:
      return p_cab->p_raiz_acciones ? BuscaEnGrupo(p_cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, acro) : kNinguno;
  }
  return kNinguno;
}

ELEM_AGR BuscaElementoPerfil(const LISTA_BLOQUES_PRC* p_list_BP, ARBOL_PERFIL arbol, const char* acro) {
  // The range test matters because the tree value is used below as an array position; anything
  // outside 0 to 2 would read past the three maps.
  if (p_list_BP == nullptr || acro == nullptr || arbol < ARBOL_AJUSTES || arbol > ARBOL_ACCIONES) return kNinguno;
  const IndicePerfil* indice = Indice(p_list_BP);
  if (indice == nullptr) return kNinguno;
  const MapaAcronimos& mapa = indice->arboles[arbol];
  const ELEM_AGR* e = mapa.Busca(acro);
  return e != nullptr ? *e : kNinguno;
}

// Has to be called when a block list or its trees are about to be freed or rebuilt, since the
// index holds raw pointers to their records and acronym lookups would go on returning them. A list
// that was never indexed is ignored. The next query builds a new index.
void OlvidaIndicePerfil(const LISTA_BLOQUES_PRC* p_list_BP) {
  Indices().erase(p_list_BP);
}

// ---- device list

int32_t GetDeviceNumLDsProcome(const LISTA_PAR_EQ* lista) {
  // Counts every entry of the list, null ones included, while GetDeviceListaLDsProcome leaves null
  // entries out of its names.
  return lista != nullptr ? static_cast<int32_t>(lista->size()) : 0;
}

// Same layout as the lists made by Hijos: every name with its zero byte and one more zero at the
// end, in an allocation the caller frees. A null or empty device list gives that single closing
// zero, so null means only that memory ran out.
char* GetDeviceListaLDsProcome(const LISTA_PAR_EQ* lista) {
  std::string buffer;
  if (lista != nullptr) {
    for (const PAR_EQ* e : *lista) {
      if (e == nullptr) continue;
      buffer.append(e->nombre);
      buffer.push_back('\0');
    }
  }
  auto* salida = static_cast<char*>(std::malloc(buffer.size() + 1));
  if (salida == nullptr) return nullptr;
  std::memcpy(salida, buffer.data(), buffer.size());
  salida[buffer.size()] = '\0';
  return salida;
}

void GetDeviceFicheroConfiguracionProcome(bool* hay, char* path, std::size_t tam, const char* clave,
                                          const LISTA_PAR_EQ* lista) {
  const PAR_EQ* e = Equipo(clave, lista);
  if (hay != nullptr) *hay = e != nullptr && e->hay_cfp;
  // The path is written only when the device has a configuration file. Otherwise the caller's
  // buffer keeps its old contents, so the flag has to be looked at first.
  if (e != nullptr && e->hay_cfp) Copia(path, tam, e->path_cfp);
}

// ---- header

namespace {
// The tree is 0 for settings, 1 for status and 2 for actions. When the header or the root is
// missing, the substitute name is copied, so the buffer holds a usable text either way and only
// the return value tells whether the root is real.
bool Raiz(char* acro, std::size_t tam, const char* vacante, const char* clave, const LISTA_PAR_EQ* lista,
          int arbol) {
  const CAB_61850* cab = Cabecera(clave, lista);
  const char* raiz = nullptr;
  if (cab != nullptr) {
    if (arbol == 0 && cab->p_raiz_ajustes) raiz = cab->p_raiz_ajustes->acro;
    if (arbol == 1 && cab->p_raiz_estado) raiz = cab->p_raiz_estado->acro;
    if (arbol == 2 && cab->p_raiz_acciones) raiz = cab->p_raiz_acciones->acro;
  }
  Copia(acro, tam, raiz != nullptr ? raiz : vacante);
  return raiz != nullptr;
}
}  // namespace

bool GetDeviceRaizAjustesProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista) {
  return Raiz(acro, tam, "AJUSTESVACANTE", clave, lista, 0);
}
bool GetDeviceRaizEstadoProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista) {
  return Raiz(acro, tam, "ESTADOVACANTE", clave, lista, 1);
}
bool GetDeviceRaizAccionesProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista) {
  return Raiz(acro, tam, "ACCIONESVACANTE", clave, lista, 2);
}

int32_t GetDeviceNumTablasProcome(const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  return cab != nullptr ? cab->n_tablas : 0;
}

void GetDeviceIdentCabeceraProcome(char* texto, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  Copia(texto, tam, cab != nullptr ? cab->identificador : "");
}

// The name is the device address padded with zeros to three digits, a hyphen and the profile's
// name: address 7 and name "X" give "007-X". Larger addresses keep all their digits. Without a
// header both texts are emptied.
void GetDeviceNombreLDProcome(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc,
                              const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  if (cab == nullptr) {
    Vacia(nombre, tam);
    Vacia(descripcion, tam_desc);
    return;
  }
  // This result needs no test for null: Cabecera could only return a header after finding the
  // device with the same key in the same list.
  const PAR_EQ* e = BuscaEquipoSesion(clave, lista);
  if (nombre != nullptr && tam > 0) std::snprintf(nombre, tam, "%03d-%s", e->dir, cab->nombre);
  Copia(descripcion, tam_desc, e->nombre_largo);
}

// This function and the next three differ only in the header fields they read. Without a header
// they give false and an empty text, with the failure already reported by Cabecera.
void GetDeviceConSucesosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  ConRegistros(con, texto, tam, cab ? cab->con_sucesos : 0, cab ? cab->texto_sucesos : "");
}
void GetDeviceConFaltasProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                               const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  ConRegistros(con, texto, tam, cab ? cab->con_faltas : 0, cab ? cab->texto_faltas : "");
}
void GetDeviceConHistoricosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                   const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  ConRegistros(con, texto, tam, cab ? cab->con_historicos : 0, cab ? cab->texto_historicos : "");
}
void GetDeviceConEnvioOscilosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                     const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  ConRegistros(con, texto, tam, cab ? cab->envia_oscilos : 0, cab ? cab->texto_envia_oscilos : "");
}

void GetDeviceConOscilosProcome(bool* con, bool* imprime, bool* borra, bool* con_lista, char* texto,
                                std::size_t tam, int32_t* num_canales, CANAL_OSCILO* canales, int32_t max_canales,
                                const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  if (con != nullptr) *con = cab != nullptr && cab->con_oscilos != 0;
  if (imprime != nullptr) *imprime = cab != nullptr && cab->imprime_oscilos != 0;
  if (borra != nullptr) *borra = cab != nullptr && cab->borra_oscilos != 0;
  if (con_lista != nullptr) *con_lista = cab != nullptr && cab->con_lista_canales != 0;
  Copia(texto, tam, cab != nullptr ? cab->texto_oscilos : "");
  // From here on only profiles with a channel list are served. In the other cases the channel
  // count and the array are left as the caller had them, so the count needs a starting value
  // before the call.
  if (cab == nullptr || cab->con_lista_canales == 0) return;
  ASERCION_TEXTO(cab->num_canales_oscilos > 0, "p_cab_61850->num_canales_oscilos > 0");
  // The count is brought down to the smallest of what the profile states, what the header's array
  // holds and what the caller has room for, and never below 0: a max_canales of -1 gives 0. It is
  // written even when no array is passed.
  int32_t n = cab->num_canales_oscilos;
  if (n < 0) n = 0;
  if (n > kMaxCanalesOscilos) n = kMaxCanalesOscilos;
  if (n > max_canales) n = max_canales < 0 ? 0 : max_canales;
  if (num_canales != nullptr) *num_canales = n;
  if (canales == nullptr) return;
  for (int32_t i = 0; i < n; ++i) canales[i] = cab->canales_oscilos[i];
}

// Defines a public function that tells whether one header field is not 0. A missing header answers
// false, the same as a field that is 0, though Cabecera reports the missing one.
#define FLAG_CABECERA(miembro, campo)                                \
  bool miembro(const char* clave, const LISTA_PAR_EQ* lista) {       \
    const CAB_61850* cab = Cabecera(clave, lista);                   \
    return cab != nullptr && cab->campo != 0;                        \
  }
// The numeric counterpart: returns the field as it is, and 0 without a header. A new header field
// needs just one more line in the list below.
#define VALOR_CABECERA(miembro, campo)                               \
  int32_t miembro(const char* clave, const LISTA_PAR_EQ* lista) {    \
    const CAB_61850* cab = Cabecera(clave, lista);                   \
    return cab != nullptr ? cab->campo : 0;                          \
  }
FLAG_CABECERA(GetDeviceConSincrofasoresProcome, con_sincrofasores)
FLAG_CABECERA(GetDeviceConConfiguracionProcome, con_configuracion)
FLAG_CABECERA(GetDeviceConCurvaDeUsuarioProcome, con_curvadeusuario)
FLAG_CABECERA(GetDeviceConRelTransfProcome, con_reltransf)
FLAG_CABECERA(GetDeviceConIdiomasProcome, con_idiomas)
FLAG_CABECERA(GetDeviceAllowConfigUploadProcome, allow_config_upload)
FLAG_CABECERA(GetDeviceConFileSetProcome, accept_fileSET)
VALOR_CABECERA(GetDeviceUserSAUniversalOffsetProcome, UserSA_UniversalOffset)
VALOR_CABECERA(GetDeviceUserSDUniversalOffsetProcome, UserSD_UniversalOffset)
VALOR_CABECERA(GetDeviceHmiCharSupportProcome, HmiCharSupport)
VALOR_CABECERA(GetDeviceIedResetWaitMsProcome, ied_reset_wait_ms)
#undef FLAG_CABECERA
#undef VALOR_CABECERA

const TIPO_SUCESO* GetDeviceTiposSucesosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  // In this function and the next two the result points at the profile's own table. The caller
  // must not free it or keep it longer than the profile. Without a header the count is 0 and the
  // pointer null.
  const CAB_61850* cab = Cabecera(clave, lista);
  if (num != nullptr) *num = cab != nullptr ? cab->n_tipos_sucesos : 0;
  return cab != nullptr ? cab->p_tipos_sucesos : nullptr;
}
const PAR_TIPOS_SENIAL* GetDeviceParesTiposSenialesProcome(int32_t* num, const char* clave,
                                                          const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  if (num != nullptr) *num = cab != nullptr ? cab->n_pares_tipos_seniales : 0;
  return cab != nullptr ? cab->p_pares_tipos_seniales : nullptr;
}
const int32_t* GetDeviceListaTiposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  if (num != nullptr) *num = cab != nullptr ? cab->n_lista_tipos_seniales : 0;
  return cab != nullptr ? cab->p_lista_tipos_seniales : nullptr;
}

// ---- copies of tables

namespace {

// Copies the entries byte by byte, so a pointer inside an entry still leads to the profile's data;
// callers with nested tables replace those pointers afterwards. A null table, a count of 0 or
// less, or lack of memory gives null. The copy is released with free.
template <class T>
T* CopiaTabla(const T* origen, int32_t n) {
  if (origen == nullptr || n <= 0) return nullptr;
  T* copia = NuevoRegistro<T>(static_cast<std::size_t>(n));
  if (copia != nullptr) std::memcpy(copia, origen, sizeof(T) * static_cast<std::size_t>(n));
  return copia;
}

// Goes through Handle and not Cabecera, so the resources can be reached even in a profile without
// a "61850" block. A missing resources block is reported.
const CAB_BLOQUE_PRC_RECURSOS* Recursos(const char* clave, const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr) return nullptr;
  const auto* rec = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(handle, "CFG_RECURSOS"));
  ASERCION_TEXTO(rec != nullptr, "p_aux != NULL");
  return rec;
}

}  // namespace

void GetDeviceContadoresRecursosProcome(LOGICAL_DEVICE* p_LD, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_BLOQUE_PRC_RECURSOS* rec = Recursos(clave, lista);
  if (rec == nullptr || p_LD == nullptr) return;
  // Positions 0 and 2 of the counters are the ones taken. If the block is missing, p_LD keeps its
  // earlier values.
  p_LD->dir_com_sens = rec->contadores[0];
  p_LD->dir_com_mags = rec->contadores[2];
}

TABLA_DT* GetDeviceDatosTabuladosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  if (num != nullptr) *num = 0;
  const CAB_61850* cab = Cabecera(clave, lista);
  if (cab == nullptr || cab->p_tablas_d_t == nullptr || cab->num_datos_tabulados <= 0) return nullptr;
  const int32_t n = cab->num_datos_tabulados;
  TABLA_DT* copia = CopiaTabla(cab->p_tablas_d_t, n);
  if (copia == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    // After the byte copy this pointer would still be the profile's. It is cleared because
    // LiberaCopiaDatosTabulados deletes p_filas, which would otherwise destroy rows that the copy
    // does not own.
    copia[i].p_filas = nullptr;
    copia[i].p_elems = CopiaTabla(cab->p_tablas_d_t[i].p_elems, cab->p_tablas_d_t[i].num_elems);
    // Keeps count and pointer in agreement: a table whose elements were absent or could not be
    // copied says it has none, so loops over it end at once.
    if (copia[i].p_elems == nullptr) copia[i].num_elems = 0;
  }
  if (num != nullptr) *num = n;
  return copia;
}

// Releases a table from GetDeviceDatosTabuladosProcome, with num being the count that function
// gave. The two members need different releases: p_elems is a C allocation, whereas p_filas, null
// in a fresh copy, must come from new if it was filled later. The entries are read first, so the
// table itself goes last.
void LiberaCopiaDatosTabulados(TABLA_DT* p, int32_t num) {
  if (p == nullptr) return;
  for (int32_t i = 0; i < num; ++i) {
    std::free(p[i].p_elems);
    delete p[i].p_filas;
  }
  std::free(p);
}

void GetDeviceEntradasFileSetProcome(ENTRADA_FILESET** copia, int32_t* num, const char* clave,
                                     const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr) return;
  const auto* b = static_cast<const CAB_BLOQUE_PRC_FILESET*>(BuscaBloquePerfil(handle, "FILESET"));
  // This block is optional, so its absence is not reported. Neither output is touched in that
  // case, and the caller has to set both before the call.
  if (b == nullptr) return;
  if (copia != nullptr) *copia = CopiaTabla(b->p_entradas, b->num);
  if (num != nullptr) *num = copia != nullptr && *copia != nullptr ? b->num : 0;
}

void GetDeviceValidacionesRelacionadasProcome(VALIDACION_RELACIONADA** copia, int32_t* num, const char* clave,
                                              const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr) return;
  const auto* b =
      static_cast<const CAB_BLOQUE_PRC_RELATEDSETTINGS*>(BuscaBloquePerfil(handle, "RelatedSettingsValidationFns"));
  // Follows the same contract as the FILESET copy: no report and untouched outputs when the block
  // is absent. When it is present, the count is 0 unless a copy was really made, even if the block
  // has entries.
  if (b == nullptr) return;
  if (copia != nullptr) *copia = CopiaTabla(b->p_entradas, b->num);
  if (num != nullptr) *num = copia != nullptr && *copia != nullptr ? b->num : 0;
}

// Gives the profile's own block and not a copy, so it must not be freed. Null is an ordinary
// answer for a profile without this block and is not reported, unlike an unknown device.
const CAB_ESTADOS_CONCATENADOS* GetDeviceEstadosConcatenadosProcome(const char* clave, const LISTA_PAR_EQ* lista) {
  const LISTA_BLOQUES_PRC* handle = Handle(clave, lista);
  if (handle == nullptr) return nullptr;
  return static_cast<const CAB_ESTADOS_CONCATENADOS*>(BuscaBloquePerfil(handle, "ESTADOS_CONCATENADOS"));
}

GRUPO_SENIALES* GetDeviceGruposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_BLOQUE_PRC_RECURSOS* rec = Recursos(clave, lista);
  GRUPO_SENIALES* copia = rec != nullptr ? CopiaTabla(rec->p_grupos_sens, rec->n_grupos_sens) : nullptr;
  // The copy can be non-null only if the block was found, which is why rec is read here without
  // another test.
  if (num != nullptr) *num = copia != nullptr ? rec->n_grupos_sens : 0;
  return copia;
}

REC_MAG* GetDeviceMagnitudesProcome(int32_t* mag_tipofalta, int32_t* mag_tipodisparo, int32_t* num,
                                    const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_61850* cab = Cabecera(clave, lista);
  // Without a header the resources are not looked up, so the two magnitude numbers and the count
  // are 0 and the result is null. With a header but no resources, the two numbers are still given.
  const CAB_BLOQUE_PRC_RECURSOS* rec = cab != nullptr ? Recursos(clave, lista) : nullptr;
  if (mag_tipofalta != nullptr) *mag_tipofalta = cab != nullptr ? cab->num_mag_tipofalta : 0;
  if (mag_tipodisparo != nullptr) *mag_tipodisparo = cab != nullptr ? cab->num_mag_tipodisparo : 0;
  REC_MAG* copia = rec != nullptr ? CopiaTabla(rec->p_rec_mags, rec->n_rec_mags) : nullptr;
  if (num != nullptr) *num = copia != nullptr ? rec->n_rec_mags : 0;
  if (copia == nullptr) return nullptr;
  for (int32_t i = 0; i < rec->n_rec_mags; ++i) {
    // Gives every magnitude its own options in place of the profile's. The caller therefore has to
    // free each p_ops before freeing the table.
    copia[i].p_ops = CopiaTabla(rec->p_rec_mags[i].p_ops, rec->p_rec_mags[i].num_ops);
    if (copia[i].p_ops == nullptr) copia[i].num_ops = 0;
  }
  return copia;
}

REC_MANDO* GetDeviceRecMandosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_BLOQUE_PRC_RECURSOS* rec = Recursos(clave, lista);
  REC_MANDO* copia = rec != nullptr ? CopiaTabla(rec->p_rec_mandos, rec->n_rec_mandos) : nullptr;
  if (num != nullptr) *num = copia != nullptr ? rec->n_rec_mandos : 0;
  if (copia == nullptr) return nullptr;
  for (int32_t i = 0; i < rec->n_rec_mandos; ++i) {
    int32_t n = rec->p_rec_mandos[i].num_estados;
    // No more than 16 states are taken: a command with 20 is reported and gets its first 16. The
    // copy's count is set from this limited number, not from the profile's. As with the
    // magnitudes, the caller frees the inner tables first.
    ASERCION_TEXTO(n <= 16, "n_estados_mando <= 16");
    if (n > 16) n = 16;
    copia[i].estados_mando = CopiaTabla(rec->p_rec_mandos[i].estados_mando, n);
    copia[i].num_estados = copia[i].estados_mando != nullptr ? n : 0;
  }
  return copia;
}

REC_SEN* GetDeviceTiposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_BLOQUE_PRC_RECURSOS* rec = Recursos(clave, lista);
  REC_SEN* copia = rec != nullptr ? CopiaTabla(rec->p_rec_sens, rec->n_rec_sens) : nullptr;
  if (num != nullptr) *num = copia != nullptr ? rec->n_rec_sens : 0;
  return copia;
}

LISTA_UNIDADES* GetDeviceListaRecursosProcome(const char* clave, const LISTA_PAR_EQ* lista) {
  const CAB_BLOQUE_PRC_RECURSOS* rec = Recursos(clave, lista);
  if (rec == nullptr) return nullptr;
  // The holder is made with new but the units inside it are a C allocation, so they are released
  // differently: free for p_unidades, then delete for the holder.
  auto* copia = new LISTA_UNIDADES{};
  copia->p_unidades = CopiaTabla(rec->unidades.p_unidades, rec->unidades.num_unidades);
  copia->num_unidades = copia->p_unidades != nullptr ? rec->unidades.num_unidades : 0;
  return copia;
}

// ---- elements

int32_t GetDeviceTipoElementoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  // Returns -1 when nothing is found, for groups and single settings alike. The status and actions
  // versions below do the same in their own trees.
  return Elemento(ARBOL_AJUSTES, acro, clave, lista).tipo;
}
int32_t GetDeviceTipoElementoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return Elemento(ARBOL_ESTADO, acro, clave, lista).tipo;
}
int32_t GetDeviceTipoElementoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return Elemento(ARBOL_ACCIONES, acro, clave, lista).tipo;
}

// Accepts a group or a single setting and returns the level stored in it. A single setting is
// expected at level 2 or deeper, and a smaller value is reported. The result is 0 when the acronym
// is unknown.
int32_t GetDeviceNivelAjusteProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_AJUSTES, acro, clave, lista);
  if (e.tipo == D_GRUPO_AJUSTES_PRC) return static_cast<GRUPO_AJUSTES_PRC*>(e.p)->nivel;
  if (e.tipo == D_AJUSTE_PRC) {
    const int32_t nivel = static_cast<AJUSTE_PRC*>(e.p)->nivel;
    ASERCION_TEXTO(nivel >= 2, "p_ajuste_prc->nivel >= 2");
    return nivel;
  }
  // Only an element that was found but is of another kind is reported here; Elemento has already
  // reported one that was not found.
  if (e.tipo >= 0) ASERCION_TEXTO(false, "tipo == D_AJUSTE_PRC || tipo == D_GRUPO_AJUSTES_PRC");
  return 0;
}
int32_t GetDeviceNivelEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_ESTADO, acro, clave, lista);
  if (e.tipo == D_GRUPO_ESTADO_PRC) return static_cast<GRUPO_ESTADO_PRC*>(e.p)->nivel;
  if (e.tipo == D_ESTADO_PRC) {
    const int32_t nivel = static_cast<ESTADO_PRC*>(e.p)->nivel;
    ASERCION_TEXTO(nivel >= 2, "p_estado_prc->nivel >= 2");
    return nivel;
  }
  if (e.tipo >= 0) ASERCION_TEXTO(false, "tipo == D_ESTADO_PRC || tipo == D_GRUPO_ESTADO_PRC");
  return 0;
}
int32_t GetDeviceNivelAccionProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_ACCIONES, acro, clave, lista);
  if (e.tipo == D_GRUPO_ACCIONES_PRC) return static_cast<GRUPO_ACCIONES_PRC*>(e.p)->nivel;
  // Unlike the settings and status versions, an action's level is returned without being checked
  // against 2.
  if (e.tipo == D_ACCION_PRC) return static_cast<ACCION_PRC*>(e.p)->nivel;
  if (e.tipo >= 0) ASERCION_TEXTO(false, "tipo == D_ACCION_PRC || tipo == D_GRUPO_ACCIONES_PRC");
  return 0;
}

// This is the size of the child array. The list from Hijos leaves out null entries and entries of
// other types, so it can hold fewer names than this number; read that list up to its closing zero
// and not by this count.
int32_t GetDeviceNumHijosGrupoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return NumHijos(GrupoAjustes(acro, clave, lista));
}
int32_t GetDeviceNumHijosGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return NumHijos(GrupoEstado(acro, clave, lista));
}
int32_t GetDeviceNumHijosGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return NumHijos(GrupoAcciones(acro, clave, lista));
}
char* GetDeviceHijosGrupoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return Hijos(GrupoAjustes(acro, clave, lista), D_GRUPO_AJUSTES_PRC, D_AJUSTE_PRC, "p_ajuste_prc->nivel >= 2");
}
char* GetDeviceHijosGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return Hijos(GrupoEstado(acro, clave, lista), D_GRUPO_ESTADO_PRC, D_ESTADO_PRC, "p_estado_prc->nivel >= 2");
}
char* GetDeviceHijosGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  return Hijos(GrupoAcciones(acro, clave, lista), D_GRUPO_ACCIONES_PRC, D_ACCION_PRC, nullptr);
}

int32_t GetDeviceCodigoAccionProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ACCION_PRC* a = Accion(acro, clave, lista);
  return a != nullptr ? a->tipo_acc : 0;
}
int32_t GetDeviceTipoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  return e != nullptr ? e->tipo_est : 0;
}
int32_t GetDeviceAtributoAjusteProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const AJUSTE_PRC* a = Ajuste(acro, clave, lista);
  return a != nullptr ? a->tipo_aj : 0;
}
bool GetDeviceAjusteTieneTablasProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const AJUSTE_PRC* a = Ajuste(acro, clave, lista);
  return a != nullptr && a->tiene_tablas != 0;
}
int32_t GetDeviceAtributoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  return e != nullptr ? e->atributo : 0;
}
int32_t GetDeviceAtributoGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const GRUPO_ESTADO_PRC* g = GrupoEstado(acro, clave, lista);
  // The attribute comes from the first child, not from the group that was asked for, and later
  // children are not looked at. An empty group or a null first entry gives 0.
  if (g == nullptr || g->num_elems <= 0 || g->p_elems[0].p == nullptr) return 0;
  const ELEM_AGR& primero = g->p_elems[0];
  if (primero.tipo == D_GRUPO_ESTADO_PRC) return static_cast<const GRUPO_ESTADO_PRC*>(primero.p)->atributo;
  if (primero.tipo == D_ESTADO_PRC) return static_cast<const ESTADO_PRC*>(primero.p)->atributo;
  return 0;
}
int32_t GetDeviceAtributoGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const GRUPO_ACCIONES_PRC* g = GrupoAcciones(acro, clave, lista);
  // For actions the attribute is the group's own, in contrast to the status version above.
  return g != nullptr ? g->atributo : 0;
}

// In this function and the other text functions down to GetDeviceTextoAdicEstadoProcome, a missing
// element empties the buffer, so no text from an earlier call is left in it. Longer texts are cut
// to the buffer.
void GetDeviceTextoAjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                 const LISTA_PAR_EQ* lista) {
  const AJUSTE_PRC* a = Ajuste(acro, clave, lista);
  Copia(texto, tam, a != nullptr ? a->texto : "");
}
void GetDeviceTexto2AjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                  const LISTA_PAR_EQ* lista) {
  const AJUSTE_PRC* a = Ajuste(acro, clave, lista);
  Copia(texto, tam, a != nullptr ? a->texto_unids : "");
}
void GetDeviceTextoEstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                 const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  Copia(texto, tam, e != nullptr ? e->texto : "");
}
void GetDeviceTexto2EstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                  const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  Copia(texto, tam, e != nullptr ? e->texto_unids : "");
}
void GetDeviceTextosGrupoAjustesProcome(char* texto, std::size_t tam, char* texto2, std::size_t tam2,
                                        const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const GRUPO_AJUSTES_PRC* g = GrupoAjustes(acro, clave, lista);
  Copia(texto, tam, g != nullptr ? g->texto : "");
  Copia(texto2, tam2, g != nullptr ? g->texto_leido : "");
}
void GetDeviceTextosGrupoEstadoProcome(char* texto, std::size_t tam, char* texto2, std::size_t tam2,
                                       const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const GRUPO_ESTADO_PRC* g = GrupoEstado(acro, clave, lista);
  Copia(texto, tam, g != nullptr ? g->texto : "");
  Copia(texto2, tam2, g != nullptr ? g->texto_leido : "");
}
void GetDeviceTextoGrupoAccionesProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                        const LISTA_PAR_EQ* lista) {
  const GRUPO_ACCIONES_PRC* g = GrupoAcciones(acro, clave, lista);
  Copia(texto, tam, g != nullptr ? g->texto : "");
}

void GetDeviceTextoCortoAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                      const LISTA_PAR_EQ* lista) {
  ACCION_PRC* a = Accion(acro, clave, lista);
  Copia(texto, tam, a != nullptr ? DameTextoAccionPrc(a) : "");
}
void GetDeviceTextoLargoAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                      const LISTA_PAR_EQ* lista) {
  ACCION_PRC* a = Accion(acro, clave, lista);
  Copia(texto, tam, a != nullptr ? DameUnidadesAccionPrc(a) : "");
}
void GetDeviceTextoAdicAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista) {
  ACCION_PRC* a = Accion(acro, clave, lista);
  // Logical commands are left out because their record starts with its own acronym and has no
  // CABECERA_ACCION. The other records of INF_ADIC_ACCION_PRC begin with that header or consist of
  // it alone, so they can be read through a header pointer.
  const CABECERA_ACCION* cab = a != nullptr && a->tipo_acc != A_MANDO_LOGICO ? DameInfoAdicAccionPrc(a) : nullptr;
  Copia(texto, tam, cab != nullptr ? cab->acro : "");
}

void GetDeviceTextoBitEstadoProcome(int valor, char* texto, std::size_t tam, const char* acro, const char* clave,
                                    const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  if (e == nullptr) {
    Vacia(texto, tam);
    return;
  }
  // The value is used as a position in the pair of bit texts, so anything other than 0 or 1 has to
  // be turned away before the copy.
  if (valor != 0 && valor != 1) {
    ASERCION_TEXTO(false, "FALSE");
    Vacia(texto, tam);
    return;
  }
  Copia(texto, tam, e->textos_bit[valor]);
}
void GetDeviceTextoAdicEstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  Copia(texto, tam, e != nullptr ? e->acro_unid_bit : "");
}

namespace {
// Limits n to the range 0 to room: 12 with room 8 gives 8, and -3 gives 0. The room itself is
// expected not to be negative.
int32_t Acotada(int32_t n, int32_t room) {
  return n < 0 ? 0 : (n > room ? room : n);
}
// Returns how many rows were written, which can be fewer than n, and 0 without a destination. The
// 96 is the row size of both arrays, so changing the acronym length means changing it here and in
// the parameter types.
int32_t CopiaAcronimos(char (*destino)[96], int32_t max, const char (*origen)[96], int32_t n) {
  if (destino == nullptr) return 0;
  const int32_t k = Acotada(n, max);
  for (int32_t i = 0; i < k; ++i) Copia(destino[i], 96, origen[i]);
  return k;
}
}  // namespace

int32_t GetDeviceNumTextosEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  // The stored count is limited to the size of the record's array, so the caller gets the same
  // upper bound that GetDeviceTextosEstadoProcome applies when copying.
  return e != nullptr ? Acotada(e->num_acros_unid_grupo, kMaxAcrosUnidGrupo) : 0;
}
int32_t GetDeviceNumAcrosUnidGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  return e != nullptr ? Acotada(e->num_acros_unid_grupo_refs, kMaxAcrosUnidGrupoRefs) : 0;
}
int32_t GetDeviceTextosEstadoProcome(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  if (e == nullptr) return 0;
  // Two limits apply: the inner one keeps the read within the record's array, the outer one, max,
  // keeps the write within the caller's.
  return CopiaAcronimos(acros, max, e->acros_unid_grupo, Acotada(e->num_acros_unid_grupo, kMaxAcrosUnidGrupo));
}
int32_t GetDeviceAcrosUnidGrupoEstadoProcome(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                             const LISTA_PAR_EQ* lista) {
  const ESTADO_PRC* e = Estado(acro, clave, lista);
  if (e == nullptr) return 0;
  return CopiaAcronimos(acros, max, e->acros_unid_grupo_refs,
                        Acotada(e->num_acros_unid_grupo_refs, kMaxAcrosUnidGrupoRefs));
}
void GetDeviceElementosGrupoEstadoProcome(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro,
                                          const char* clave, const LISTA_PAR_EQ* lista) {
  const GRUPO_ESTADO_PRC* g = GrupoEstado(acro, clave, lista);
  // There is no size parameter, so the caller has to provide 4 rows and 4 flags. The count is
  // always written, 0 for a missing group, while the arrays are filled only up to that count.
  const int32_t n = g != nullptr ? Acotada(g->num_concatenados, 4) : 0;
  if (num != nullptr) *num = n;
  if (g == nullptr) return;
  CopiaAcronimos(acros, 4, g->acros_concatenados, n);
  if (flags != nullptr) {
    for (int32_t i = 0; i < n; ++i) flags[i] = g->flags_concatenados[i];
  }
}

// Asks Elemento and tests the type itself, so the acronym of a group gives a null block without
// the wrong-type report that Ajuste would make. The status and action versions work alike. The
// packed block is a C allocation the caller frees.
uint8_t* GetDeviceAdicAjusteProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_AJUSTES, acro, clave, lista);
  std::vector<uint8_t> b;
  if (e.tipo == D_AJUSTE_PRC) ConvierteInfoAdicAjustePrc(b, static_cast<const AJUSTE_PRC*>(e.p));
  return Bloque(b, tam);
}
uint8_t* GetDeviceAdicEstadoProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_ESTADO, acro, clave, lista);
  std::vector<uint8_t> b;
  if (e.tipo == D_ESTADO_PRC) ConvierteInfoAdicEstadoPrc(b, static_cast<const ESTADO_PRC*>(e.p));
  return Bloque(b, tam);
}
uint8_t* GetDeviceAdicAccionProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista) {
  const ELEM_AGR e = Elemento(ARBOL_ACCIONES, acro, clave, lista);
  std::vector<uint8_t> b;
  if (e.tipo == D_ACCION_PRC) ConvierteInfoAdicAccionPrc(b, static_cast<const ACCION_PRC*>(e.p));
  return Bloque(b, tam);
}

// ---- field order

void OrdenCamposDeTexto(const char* texto, bool flags[kNumFlagsOrdenCampos]) {
  // The position in this table is what gives each flag its meaning for the callers, so entries
  // must not be reordered.
  static constexpr const char* kCampos[kNumFlagsOrdenCampos] = {"TT", "TP", "TU", "TF", "PT", "PP", "PU", "PF"};
  if (flags == nullptr) return;
  if (texto == nullptr) texto = "";
  // True for a text that is empty or has only spaces. The default is then positions 3 to 6: TF,
  // PT, PP and PU. Other blank characters, such as a tab, count as content and go to the search
  // below.
  if (texto[std::strspn(texto, " ")] == '\0') {
    for (int i = 0; i < kNumFlagsOrdenCampos; ++i) flags[i] = false;
    flags[3] = flags[4] = flags[5] = flags[6] = true;
    return;
  }
  // Each pair is searched anywhere in the text: "TT,PU" sets flags 0 and 6. Pairs need something
  // between them, since "TTPU" would also match TP across the join and set flag 1.
  for (int i = 0; i < kNumFlagsOrdenCampos; ++i) flags[i] = std::strstr(texto, kCampos[i]) != nullptr;
}

bool GetDeviceOrdenCamposProcome(bool flags[kNumFlagsOrdenCampos], const char* tipo_registro, const char* clave,
                                 const LISTA_PAR_EQ* lista) {
  PAR_EQ* e = Equipo(clave, lista);
  if (e == nullptr || g_fachada.ObtenOrdenCampos == nullptr) return false;
  std::string texto;
  // A false return leaves the flags untouched, so the caller must not read them. An empty text
  // obtained successfully is different: it gives the default order of OrdenCamposDeTexto.
  if (!g_fachada.ObtenOrdenCampos(e, tipo_registro, &texto)) return false;
  OrdenCamposDeTexto(texto.c_str(), flags);
  return true;
}

// ---- synchrophasor data

bool GetDevicePideDatosSincrofasoresProcome(LOGICAL_DEVICE* p_LD, SESION_INT* sesion) {
  if (p_LD == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  // Tested before any request is made: with an incomplete format nothing is asked of the device,
  // and false is returned without a message to the user.
  if (!FormatoSFCompleto(p_LD->sf.cfs.FORMAT)) return false;
  PAR_EQ* e = Equipo(p_LD->clave_LD, sesion != nullptr ? sesion->p_equipos : nullptr);
  // The buffer has the same size that the received length is checked against further down; the two
  // uses of the constant have to change together.
  std::vector<uint8_t> trama(kMaxTramaSincrofasores);
  int32_t longitud = 0;
  // The order of the tests matters: the device and the entry are checked before the entry is
  // called. All three failures end in the same message and return false.
  if (e == nullptr || g_fachada.PideConfiguracionSincrofasores == nullptr ||
      !g_fachada.PideConfiguracionSincrofasores(sesion, e, kPideDatosSincrofasores, &longitud, trama.data())) {
    MensajeBox("%s", Traduce("Petición mal"));
    return false;
  }
  // A length beyond the buffer cannot be a frame the buffer holds.
  if (longitud < 0 || longitud > kMaxTramaSincrofasores) longitud = 0;
  return LeeTramaDatosSincrofasores(trama.data(), static_cast<std::size_t>(longitud), p_LD);
}

// ---- requests passed on to the protocol object

namespace {

// A null session is searched as a null list. Most of the forwarding functions below do not stop
// when the device is missing but pass the null on, so the table's entries have to cope with a null
// device.
PAR_EQ* EquipoDeSesion(const char* clave, SESION_INT* ses) {
  return Equipo(clave, ses != nullptr ? ses->p_equipos : nullptr);
}

}  // namespace

bool GetDeviceLeerValorAjustesProcome(int32_t n, char* const* nombres, uint8_t* const* valores,
                                      const int32_t* tams, uint8_t* recibidos, const char* clave,
                                      SESION_INT* ses) {
  // Lives until the function returns, so the traced scope includes the call through the table.
  AmbitoTraza ambito("GetDeviceLeerValorAjustesProcome");
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  if (g_fachada.LeeAjustes == nullptr) return false;
  return g_fachada.LeeAjustes(ses, e, n, nombres, valores, tams, recibidos);
}

bool GetDeviceLeerValorEcosProcome(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                   uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  // Echoes and status values share this optional read, whereas GetDeviceLeerValorAjustesProcome
  // uses the LeeAjustes entry. Without the entry, values and received marks stay as they were.
  if (g_fachada.LeeAjustesOpcional == nullptr) return false;
  return g_fachada.LeeAjustesOpcional(ses, e, n, nombres, valores, tams, recibidos);
}

bool GetDeviceLeerValorEstadosProcome(int32_t n, char* const* nombres, uint8_t* const* valores,
                                      const int32_t* tams, uint8_t* recibidos, const char* clave,
                                      SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  if (g_fachada.LeeAjustesOpcional == nullptr) return false;
  return g_fachada.LeeAjustesOpcional(ses, e, n, nombres, valores, tams, recibidos);
}

bool GetDeviceLeerRelacionesTransformacionProcome(int32_t n, char* const* nombres, float* ratios,
                                                  uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  if (g_fachada.PideRelacionesTransformacion == nullptr) {
    // Gives the ratios a defined value when nobody can supply them. The received marks are not
    // touched here, so the false return is what says that nothing was read.
    for (int32_t i = 0; ratios != nullptr && i < n; ++i) ratios[i] = 0.0F;
    return false;
  }
  return g_fachada.PideRelacionesTransformacion(ses, e, n, nombres, ratios, recibidos);
}

bool GetDeviceTieneCfgSincrofasoresProcome(int32_t inf, const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  if (g_fachada.PideConfiguracionSincrofasores == nullptr) return false;
  // The same entry that fetches the data frame, called with null length and buffer so that only
  // its yes or no comes back. Whoever supplies it must accept both as null.
  return g_fachada.PideConfiguracionSincrofasores(ses, e, inf, nullptr, nullptr);
}

void GetDeviceFijaAjusteInfoProcome(const char* acro, int32_t tam, const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  if (g_fachada.FijaAjusteInfo != nullptr) g_fachada.FijaAjusteInfo(ses, e, acro, tam, tam);
}

bool ExisteDatoTabuladoProcome(const char* acro_DT, const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  return g_fachada.ExisteDatoTabulado != nullptr && g_fachada.ExisteDatoTabulado(ses, e, acro_DT);
}

bool ExisteElemDatoTabuladoProcome(const char* acro_DT, const char* acro_elem, const char* clave,
                                   SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  return g_fachada.ExisteElemDatoTabulado != nullptr && g_fachada.ExisteElemDatoTabulado(ses, e, acro_DT, acro_elem);
}

bool GetDeviceTipoDatoAjusteProcome(DESC_AJUSTE_P30* desc, const char* acro, const char* clave,
                                    SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  // The entry answers with a number; anything other than 0 counts as success. Without the entry,
  // desc is not filled and the answer is false.
  return g_fachada.ObtenTipoDatoAjuste != nullptr && g_fachada.ObtenTipoDatoAjuste(ses, e, desc, acro) != 0;
}

int32_t GetDeviceOffsetAjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  // Without the entry the text buffer is not written, not even emptied, and the result is 0.
  if (g_fachada.ObtenOffsetAjuste == nullptr) return 0;
  return g_fachada.ObtenOffsetAjuste(ses, e, texto, tam, acro);
}

void ObtenTamanioAjusteProcome(DESC_AJUSTE_P30* desc, int32_t* posicion, int32_t* offset, const char* acro,
                               const char* clave, SESION_INT* ses) {
  PAR_EQ* e = EquipoDeSesion(clave, ses);
  // There is no return value to show that the entry was absent, and the outputs are then left
  // alone, so the caller should set them beforehand.
  if (g_fachada.ObtenTamanioAjuste != nullptr) g_fachada.ObtenTamanioAjuste(ses, e, desc, posicion, offset, acro);
}

// ---- companions

PAR_EQ* DameEquipoProcome(const char* clave, const LISTA_PAR_EQ* lista) {
  PAR_EQ* e = BuscaEquipoSesion(clave, lista);
  ASERCION_TEXTO(e != nullptr, "FALSE");
  return e;
}

bool ContinuarSiempre(const char* /*ident*/, int32_t /*longitud*/) {
  return true;
}

// Replaces the magnitude numbers in place. It should run once per set of groups, because a second
// pass would take the local numbers for remote ones.
void ConvierteMagnitudesGruposProc(GRUPO_MAGNITUDES* grupos, int32_t n, const LOGICAL_DEVICE* p_LD) {
  for (int32_t i = 0; grupos != nullptr && i < n; ++i) {
    for (uint16_t& num : grupos[i].num) {
      const int32_t local = NumMagnitudRemotoALocal(num, p_LD);
      // A result that does not fit in 16 bits is not stored, since the cast would wrap it: 65536
      // would become 0. The number then stays as it was, as it also does for a negative result.
      if (local >= 0 && local <= 0xFFFF) num = static_cast<uint16_t>(local);
    }
  }
}

// Copies the whole table over the old one without merging, so an entry left null in the new table
// goes back to its default answer even if it was filled before. Call it before the forwarding
// functions are needed.
void FijaFachadaPerfilP30(const FACHADA_PERFIL_P30& fachada) {
  g_fachada = fachada;
}
