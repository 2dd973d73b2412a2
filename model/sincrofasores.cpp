/*
 * Builds and frees the list of synchrophasor channels held by a device's ESTADO_SF, and derives
 * phasor and analog channels from the device's settings. Both readers work alike: they compose an
 * acronym, let BuscaAjusteSF find and check the setting, and append a channel through
 * AnadeMagnitudSF. They append to the list but overwrite their own count, so list and counts agree
 * only if each reader runs once per fresh list. The order of the calls becomes the order of the
 * channels.
 */
#include "model/sincrofasores.h"

#include <cstdio>
#include <cstring>

#include "core/avisos.h"
#include "core/texto_bits.h"
#include "model/info_adic.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"

// The list owns the returned record. It holds pointers, so the address stays valid while the list
// grows, until LiberaMagnitudesSF. A name longer than 31 characters is cut to fit, and a null one
// becomes empty.
MAGNITUD_SF* AnadeMagnitudSF(ESTADO_SF* sf, int32_t tipo, const char* nombre) {
  if (sf == nullptr) return nullptr;
  if (sf->p_sf == nullptr) sf->p_sf = new std::vector<MAGNITUD_SF*>();
  auto* m = new MAGNITUD_SF{};
  std::snprintf(m->c_m.nombre, sizeof m->c_m.nombre, "%s", nombre != nullptr ? nombre : "");
  m->c_m.t_m_SF = tipo;
  m->p_muestras = new std::vector<MUESTRA_SF>();
  m->p_sf_LD = sf;
  sf->p_sf->push_back(m);
  return m;
}

// Leaves p_sf null, so a second call does nothing and the next AnadeMagnitudSF starts a new list.
// The counts in cfs are not touched.
void LiberaMagnitudesSF(ESTADO_SF* sf) {
  if (sf == nullptr || sf->p_sf == nullptr) return;
  for (MAGNITUD_SF* m : *sf->p_sf) {
    delete m->p_muestras;
    delete m;
  }
  delete sf->p_sf;
  sf->p_sf = nullptr;
}

void LeeNombreFasor(const char* nombre, int32_t* grupo, int32_t* posicion, int32_t* grupo_otra_vez) {
  char limpio[101];
  std::snprintf(limpio, sizeof limpio, "%s", nombre != nullptr ? nombre : "");
  LimpiaCadena(100, limpio);
  int32_t g = -1, p = -1;
  for (const GRUPO_FASORES_SF& gr : kGruposFasoresSF) {
    // The test on g ends the search at the first match, for the remaining groups too. "V0" gives
    // group 1, position 2; the comparison is case-sensitive.
    for (int32_t i = 0; i < 3 && g < 0; ++i) {
      if (std::strcmp(limpio, gr.nombres[i]) == 0) {
        g = gr.indice;
        p = i;
      }
    }
  }
  if (grupo != nullptr) *grupo = g;
  if (posicion != nullptr) *posicion = p;
  if (grupo_otra_vez != nullptr) *grupo_otra_vez = g;
}

NODO_AJUSTE* BuscaAjusteSF(LOGICAL_DEVICE* p_LD, const char* acro, int32_t tipo_aj, const char* texto_tipo) {
  int32_t tipo = -1;
  // A null device or one without a settings tree takes the same path as an acronym that is not
  // found.
  void* p_aux = p_LD != nullptr && p_LD->p_grp_ajs != nullptr ? BuscaElemAgrAju(acro, p_LD->p_grp_ajs, &tipo) : nullptr;
  ASERCION_TEXTO(p_aux != nullptr, "p_aux != NULL");
  if (p_aux == nullptr) return nullptr;
  ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
  ASERCION_TEXTO(tipo == D_AJUSTE, "tipo == D_AJUSTE");
  // The search returns an untyped pointer, so the node kind must be settled before the cast below.
  if (tipo != D_AJUSTE) return nullptr;
  auto* p_ajuste = static_cast<NODO_AJUSTE*>(p_aux);
  ASERCION_TEXTO(p_ajuste != nullptr, "p_ajuste != NULL");
  ASERCION_TEXTO(!p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == false");
  ASERCION_TEXTO(p_ajuste->tipo_aj == tipo_aj, texto_tipo);
  // The reports above do not replace this test: callers pick the inf_adic member by the type they
  // asked for, so no other type may get through.
  if (p_ajuste->tiene_tablas || p_ajuste->tipo_aj != tipo_aj) return nullptr;
  return p_ajuste;
}

namespace {

// Bit 0 of bits_valor_PC tells that the setting has a PC value; a null setting counts as having
// none.
bool ValorPC(const NODO_AJUSTE* a) { return a != nullptr && (a->bits_valor_PC & 1u) != 0; }

// The profile's text of a text setting (its default value), without the
// blanks that pad it, as the live channel names come.
struct TextoPerfil {
  // The setting must not be null and must be of type DOS8XASCII; both callers make sure of it
  // first.
  explicit TextoPerfil(const NODO_AJUSTE* a) {
    const ADIC_OS8XASCII* adic = a->inf_adic.p_adic_OS8XAscii;
    std::snprintf(texto, sizeof texto, "%s", adic != nullptr ? adic->val_def : "");
    LimpiaCadena(static_cast<int>(sizeof texto), texto);
  }
  char texto[sizeof ADIC_OS8XASCII::val_def];
};

}  // namespace

void LeeFasoresEnviados(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  uint16_t n = 0;
  char acro[96];
  for (const GRUPO_FASORES_SF& g : kGruposFasoresSF) {
    for (const char* nombre : g.nombres) {
      std::snprintf(acro, sizeof acro, "%s_%s", "IAJSENVIOFASOR", nombre);
      const NODO_AJUSTE* envio = BuscaAjusteSF(p_LD, acro, DBOOL, "p_ajuste->tipo_aj == DBOOL");
      if (!ValorPC(envio)) continue;
      const ADIC_BOOL* b = envio->inf_adic.p_adic_bool;
      // A PC value of false leaves the phasor out, just as a missing one does.
      if (b == nullptr || b->p_datos_PC == nullptr || b->p_datos_PC[0] == 0) continue;
      std::snprintf(acro, sizeof acro, "%s_%s", "IAJSNOMBREFASOR", nombre);
      const NODO_AJUSTE* texto = BuscaAjusteSF(p_LD, acro, DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
      if (texto == nullptr) continue;
      const TextoPerfil nombre_fasor(texto);
      int32_t grupo = -1, posicion = -1, otra = -1;
      LeeNombreFasor(nombre_fasor.texto, &grupo, &posicion, &otra);
      ASERCION_TEXTO(0 <= grupo && grupo < 4, "0 <= pos_grupo && pos_grupo < 4");
      MAGNITUD_SF* m = AnadeMagnitudSF(&p_LD->sf, M_FASOR, nombre_fasor.texto);
      // A name of group 0 or 1 is a voltage and gives 0; "IB", in group 2, gets bit 24.
      m->c_m.i_a_m_SF.i_a_f.PHUNIT = grupo != 0 && grupo != 1 ? kPhunitIntensidad : 0;
      m->c_m.i_a_m_SF.i_a_f.modulo_max = 0;
      ++n;
    }
  }
  p_LD->sf.cfs.PHNMR = n;
}

void LeeMagnitudesFasor(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  uint16_t n = 0;
  char acro[96];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(acro, sizeof acro, "%s_%03d", "IAJSMAGNITUDFASOR", i);
    const NODO_AJUSTE* magnitud = BuscaAjusteSF(p_LD, acro, DDWORDENUM_MED, "p_ajuste->tipo_aj == DDWORDENUM_MED");
    if (!ValorPC(magnitud)) continue;
    const ADIC_ENUM_MED* e = magnitud->inf_adic.p_adic_dword_enum_Med;
    if (e == nullptr || e->p_datos_PC == nullptr) continue;
    uint32_t valor = 0;
    std::memcpy(&valor, e->p_datos_PC, sizeof valor);
    // The value 511 leaves the channel out before its name is looked up. Skipped numbers leave no
    // gap: if only 000 and 003 pass, the list gets two channels and ANNMR is 2.
    if (valor == 511) continue;
    std::snprintf(acro, sizeof acro, "%s_%03d", "IAJSNOMBREMAGFASOR", i);
    const NODO_AJUSTE* texto = BuscaAjusteSF(p_LD, acro, DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
    if (!ValorPC(texto)) continue;
    // The temporary text lives until the end of this statement, which is enough because
    // AnadeMagnitudSF copies the name.
    AnadeMagnitudSF(&p_LD->sf, M_ANALOGICA, TextoPerfil(texto).texto);
    ++n;
  }
  p_LD->sf.cfs.ANNMR = n;
}
