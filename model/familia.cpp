/*
 * Works out a device's family from its model code and prunes the status and settings trees to
 * match the cards fitted. DescartaSegunMatricula drives the pruning from pos_inf_matricula, which
 * CogeMatricula fills, so on a real device the copy has to come first. For each position the card
 * count picks full, partial or no removal, and the letter then removes a few more elements. Status
 * nodes of a pruned group are only flagged descartado, while settings go through a removal that
 * rebuilds the root list, so each step looks its nodes up again by acronym.
 */
#include "model/familia.h"

#include <cstdio>
#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/lista_elementos.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"

namespace {

// ---- family rows -------------------------------------------------------------

enum class Prueba {
  TextoEn,         // the text starts exactly at the position
  TextoHasta,      // the text's first occurrence starts at or before the position
  UltimaLetraEn,   // the position holds the last letter of the family code
};

struct FilaFamilia {
  Prueba prueba;
  const char* texto;  // the text looked for, or the family whose last letter
  std::size_t posicion;
  const char* familia;
  int32_t tipo;
};

// Tested in this order: a code matching several rows takes the first.
constexpr FilaFamilia kFamilias[] = {
    {Prueba::TextoEn, "QMA", 1, "QMA", TIPO_XUM},
    {Prueba::TextoEn, "KVE", 1, "KVE", TIPO_KVE},
    {Prueba::TextoEn, "PUQ", 0, "PUQ", TIPO_PUQ},
    {Prueba::TextoEn, "WUD", 0, "WUD", TIPO_HAZ},
    {Prueba::TextoHasta, "GOP", 2, "GOP", TIPO_HAZ},
    {Prueba::UltimaLetraEn, "YEK", 2, "YEK", TIPO_HAZ},
    {Prueba::UltimaLetraEn, "HAZ", 3, "HAZ", TIPO_HAZ},
    {Prueba::UltimaLetraEn, "NUB", 3, "NUB", TIPO_HAZ},
    {Prueba::TextoEn, "57", 0, "57", TIPO_HAZ},
    {Prueba::UltimaLetraEn, "SEF", 3, "SEF", TIPO_SEF},
    {Prueba::TextoEn, "BOJ", 1, "BOJ", TIPO_SEF},
    {Prueba::TextoEn, "CUV", 1, "CUV", TIPO_SEF},
    {Prueba::TextoEn, "MIP", 1, "MIP", TIPO_SEF},
    {Prueba::TextoEn, "LAX", 0, "LAX", TIPO_HAZ},
    {Prueba::TextoEn, "VOR", 0, "VOR", TIPO_HAZ},
};

// Skips the three digits and the dash: "001-1QMA" leaves the code "1QMA", and the positions in
// kFamilias count from there.
constexpr std::size_t kInicioModelo = 4;  // nombre is "%03d-%s"

// Each case checks the position against the code's length or searches from its start, so a short
// code fails to match instead of being read past its end.
bool Coincide(const FilaFamilia& f, const char* codigo, std::size_t largo) {
  switch (f.prueba) {
    case Prueba::TextoEn:
      // Position equal to largo is allowed because it points at the terminator, where strncmp
      // stops at once with a mismatch.
      return f.posicion <= largo && std::strncmp(codigo + f.posicion, f.texto, std::strlen(f.texto)) == 0;
    case Prueba::TextoHasta: {
      const char* p = std::strstr(codigo, f.texto);
      // With "GOP" and position 2, "12GOP" matches and "123GOP" does not, as its first occurrence
      // starts at 3.
      return p != nullptr && static_cast<std::size_t>(p - codigo) <= f.posicion;
    }
    case Prueba::UltimaLetraEn:
      // A single letter decides: for "HAZ" at position 3, a code with 'Z' as its fourth character
      // matches whatever its first three are.
      return f.posicion < largo && codigo[f.posicion] == f.texto[std::strlen(f.texto) - 1];
  }
  return false;
}

// A null or zero-sized buffer is skipped, so callers may ask for the type alone; a longer text is
// cut to fit and still terminated.
void PonFamilia(char* familia, std::size_t tam, const char* texto) {
  if (familia != nullptr && tam > 0) std::snprintf(familia, tam, "%s", texto);
}

// ---- pruning -------------------------------------------------------------------

constexpr int32_t kPrimeraSegundaPlaca = 8;  // inputs and outputs 8 to 15
constexpr int32_t kUltimaSegundaPlaca = 15;
constexpr int32_t kMaxSalidaPrimeraPlaca = 8;
// Upper limit for the physical output count before it is used to index nums_Sds_fis.
constexpr int32_t kMaxNumerosFisicos = 64;

// The entry and exit lines of the pruning steps, on every way out.
class TrazaPaso {
 public:
  explicit TrazaPaso(const char* funcion) : funcion_(funcion) { TrazaPrintf("Entra en %s()", funcion_); }
  ~TrazaPaso() { TrazaPrintf("Sale de %s()", funcion_); }
  // A copy would trace the exit a second time.
  TrazaPaso(const TrazaPaso&) = delete;
  TrazaPaso& operator=(const TrazaPaso&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* funcion_;
};

// The buffer size is deduced from the array, so this takes real arrays, not pointers. The format
// must hold exactly one integer conversion: "EST\\POSIC%02d" with 7 gives EST\POSIC07.
template <std::size_t N>
void Nombre(char (&acro)[N], const char* formato, int32_t p) {
  std::snprintf(acro, N, formato, p);
}

// The status group "EST\POSIC%02d" from the status root's list; null when
// absent or not a group (reported).
GRUPO_ESTADO* BuscaGrupoPosicion(LOGICAL_DEVICE* p_LD, int32_t p) {
  if (p_LD->p_grp_est == nullptr) return nullptr;
  char acro[32];
  Nombre(acro, "EST\\POSIC%02d", p);
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* e = BuscaElemAgrEst(acro, p_LD->p_grp_est, &tipo);
  if (e == nullptr) return nullptr;
  ASERCION_TEXTO(tipo == D_GRUPO_ESTADO, "tipo == D_GRUPO_ESTADO");
  // The look-up returns void*, so the kind it wrote in tipo has to be checked before the cast.
  return tipo == D_GRUPO_ESTADO ? static_cast<GRUPO_ESTADO*>(e) : nullptr;
}

// A setting from the settings root's list, when it is one of type tipo_aj
// with its record; anything else is reported.
NODO_AJUSTE* BuscaAjustePosicion(LOGICAL_DEVICE* p_LD, const char* acro, int32_t tipo_aj, const char* asercion) {
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* e = p_LD->p_grp_ajs != nullptr ? BuscaElemAgrAju(acro, p_LD->p_grp_ajs, &tipo) : nullptr;
  ASERCION_TEXTO(e != nullptr, "p_aju != NULL");
  if (e == nullptr) return nullptr;
  ASERCION_TEXTO(tipo == D_AJUSTE, "tipo == D_AJUSTE");
  if (tipo != D_AJUSTE) return nullptr;
  auto* p_aju = static_cast<NODO_AJUSTE*>(e);
  // Callers go on to read the member of inf_adic that belongs to tipo_aj, so both the type and a
  // non-null record are settled here.
  const bool bien = p_aju->tipo_aj == tipo_aj && p_aju->inf_adic.p != nullptr;
  ASERCION_TEXTO(bien, asercion);
  return bien ? p_aju : nullptr;
}

// True when the acronym names one of the position's second-board elements of
// that format (an input or output number 8 to 15).
bool EsDeSegundaPlaca(const char* acro, const char* formato, int32_t p) {
  // Formats used here take the element number first and the position second: 8 and 3 give
  // "EntradaDigitalFisica008Pos03". The match may lie anywhere in the acronym.
  char buscado[48];
  for (int32_t k = kPrimeraSegundaPlaca; k <= kUltimaSegundaPlaca; ++k) {
    std::snprintf(buscado, sizeof buscado, formato, k, p);
    if (std::strstr(acro, buscado) != nullptr) return true;
  }
  return false;
}

// Not finding the element is an accepted result, since a position need not have it; only an
// unexpected kind is reported.
void QuitaEstado(LOGICAL_DEVICE* p_LD, const char* formato, int32_t p) {
  char acro[48];
  Nombre(acro, formato, p);
  const int32_t r = DescartaElementoEstado(acro, p_LD);
  ASERCION_TEXTO(r == D_ESTADO || r == D_NO_SE_ENCUENTRA, "res == D_ESTADO || res == D_NO_SE_ENCUENTRA");
}

// The caller names the kind it expects to remove, a group or a single setting. Pointers to
// settings nodes found earlier must not be used after this call.
void QuitaAjustes(LOGICAL_DEVICE* p_LD, const char* formato, int32_t p, int32_t tipo_esperado, const char* asercion) {
  char acro[64];
  Nombre(acro, formato, p);
  const int32_t r = DescartaElementoAjustes(acro, p_LD);
  ASERCION_TEXTO(r == tipo_esperado || r == D_NO_SE_ENCUENTRA, asercion);
}

}  // namespace

// The first matching row wins, and order matters for the family text: "57K" meets the "YEK" row (a
// 'K' at position 2) before the "57" row, so familia becomes "YEK" although both give TIPO_HAZ.
int32_t DameTipoEquipo(const char* nombre, char* familia, std::size_t tam) {
  PonFamilia(familia, tam, "x_x");
  if (nombre == nullptr) return -1;
  const std::size_t largo_nombre = std::strlen(nombre);
  const char* codigo = largo_nombre > kInicioModelo ? nombre + kInicioModelo : "";
  const std::size_t largo = std::strlen(codigo);
  for (const FilaFamilia& f : kFamilias) {
    if (Coincide(f, codigo, largo)) {
      PonFamilia(familia, tam, f.familia);
      return f.tipo;
    }
  }
  return -1;
}

void CogeMatricula(LOGICAL_DEVICE* p_LD) {
  TrazaPaso traza("CogeMatricula");
  const PAR_EQ* e = DameEquipoSesionLD(p_LD);
  ASERCION_TEXTO(e != nullptr, "p_par_eq != NULL");
  if (e == nullptr) return;
  // The table is copied as raw bytes, so a change of size on one side must stop the build.
  static_assert(sizeof p_LD->pos_inf_matricula == sizeof e->pos_inf_matricula);
  std::memcpy(p_LD->pos_inf_matricula, e->pos_inf_matricula, sizeof p_LD->pos_inf_matricula);
}

void DescartaPosicion(LOGICAL_DEVICE* p_LD, int32_t n, bool solo_ajustes) {
  if (p_LD == nullptr) return;
  // Indices count from 0 and acronyms from 1: index 0 is POSIC01.
  const int32_t p = n + 1;
  if (!solo_ajustes) {
    GRUPO_ESTADO* g = BuscaGrupoPosicion(p_LD, p);
    if (g != nullptr) {
      g->descartado = true;
      // The group's own list reaches every group and element below it; it
      // lives only for this walk.
      IniciaListaAgrEst(g);
      // Entry 0 is the group itself, already flagged above, so the walk starts at 1. The list may
      // have come out null, hence the test on p_elems.
      for (int32_t i = 1; g->lista.p_elems != nullptr && i < g->lista.num_elems; ++i) {
        const ELEM_AGR& e = g->lista.p_elems[i];
        if (e.tipo == D_GRUPO_ESTADO) {
          static_cast<GRUPO_ESTADO*>(e.p)->descartado = true;
        } else if (e.tipo == D_ESTADO) {
          static_cast<NODO_ESTADO*>(e.p)->descartado = true;
        }
      }
      LiberaListaAgrEst(g);
    }
  }
  // The removal rebuilds the settings root's list.
  QuitaAjustes(p_LD, "AJS\\POSICS\\POSIC%02d\\EDSSDSLEDS", p, D_GRUPO_AJUSTES,
               "res == D_GRUPO_AJUSTES || res == D_NO_SE_ENCUENTRA");
}

// Works in two halves: second-board statuses are flagged through the group's temporary list, then
// the input and output settings are found by acronym and cut down in place. No node is removed
// here.
void DescartaRamaParcialmenteSiProcede(LOGICAL_DEVICE* p_LD, int32_t n) {
  TrazaPaso traza("DescartaRamaParcialmenteSiProcede");
  if (p_LD == nullptr) return;
  const int32_t p = n + 1;
  // Without its status group a position is not touched at all.
  GRUPO_ESTADO* g = BuscaGrupoPosicion(p_LD, p);
  if (g == nullptr) return;
  IniciaListaAgrEst(g);
  ASERCION_TEXTO(g->lista.num_elems >= 1, "num_elems >= 1");
  for (int32_t i = 1; g->lista.p_elems != nullptr && i < g->lista.num_elems; ++i) {
    const ELEM_AGR& e = g->lista.p_elems[i];
    // Subgroups are passed over, but the statuses inside them have entries of their own in the
    // list.
    if (e.tipo != D_ESTADO) continue;
    auto* est = static_cast<NODO_ESTADO*>(e.p);
    ASERCION_TEXTO(!est->descartado, "p_est->descartado == false");
    if (EsDeSegundaPlaca(est->acro_est, "EntradaDigitalFisica%03dPos%02d", p) ||
        EsDeSegundaPlaca(est->acro_est, "SalidaDigitalFisica%03dPos%02d", p)) {
      est->descartado = true;
    }
  }
  // Taken before the list is released. A group holding nothing but itself has no boards to split,
  // so its settings stay as they are.
  const bool solo_grupo = g->lista.num_elems <= 1;
  LiberaListaAgrEst(g);
  if (solo_grupo) return;

  char acro[32];
  Nombre(acro, "IAJSPOS%02dEDS", p);
  if (NODO_AJUSTE* eds = BuscaAjustePosicion(p_LD, acro, DEDS, "p_aju->tipo_aj == DEDS")) {
    ADIC_EDS* a = eds->inf_adic.p_adic_EDs;
    ASERCION_TEXTO(a->num_tarjetas == 2, "p_adic_EDs->num_tarjetas == 2");
    // Going from 2 to 1 also keeps a repeated call from subtracting the second card twice. With 16
    // inputs, 8 of them on card 1, 8 remain.
    if (a->num_tarjetas == 2) {
      a->num_tarjetas = 1;
      a->num_EDs_fis -= a->num_EDs_tarjeta[1];
    }
  }

  Nombre(acro, "IAJSPOS%02dSDSLEDS", p);
  if (NODO_AJUSTE* sds = BuscaAjustePosicion(p_LD, acro, DSDSLEDS, "p_aju->tipo_aj == DSDSLEDS")) {
    ADIC_SDSLEDS* a = sds->inf_adic.p_adic_SdsLeds;
    // The count bounds the loop below, so a value outside 0 to 64 leaves the whole record
    // unchanged.
    const bool cuenta_valida = a->num_Sds_fis >= 0 && a->num_Sds_fis <= kMaxNumerosFisicos;
    ASERCION_TEXTO(cuenta_valida, "num_Sds_fis <= 64");
    if (cuenta_valida) {
      int32_t quitadas = 0;
      for (int32_t i = 0; i < a->num_Sds_fis; ++i) {
        if (a->nums_Sds_fis[i] > kMaxSalidaPrimeraPlaca) {
          a->nums_Sds_fis[i] = 0;
          ++quitadas;
        }
      }
      a->num_Sds_fis -= quitadas;
      // Asked for only after the record has been changed, so that the size is computed from the
      // reduced record.
      CambiaTamanioAjuste(sds, Dame_tam_dato_COM(sds));
    }
  }
}

// Two independent decisions per position: the card count first, then the letter. The letter is
// handled even for an absent position, where the elements may already be gone; the removal helpers
// accept that.
void DescartaSegunMatricula(LOGICAL_DEVICE* p_LD) {
  TrazaPaso traza("DescartaSegunMatricula");
  if (p_LD == nullptr) return;
  const bool simulado = DameTipoSesionLD(p_LD) == SES_SIMULACION;
  for (int32_t n = 0; n < NUM_POS_MATRICULA; ++n) {
    const int32_t p = n + 1;
    int32_t num_tarjetas = p_LD->pos_inf_matricula[n].num_tarjetas;
    char E_S_L = p_LD->pos_inf_matricula[n].E_S_L;
    // Indices 0, 1, 2 give 0 cards with 'I', 1 with 'V' and 2 with 'X'; index 3 starts again, so a
    // simulation passes through each card-count case.
    if (simulado) {
      num_tarjetas = n % 3;
      E_S_L = "IVX"[n % 3];
    }
    switch (num_tarjetas) {
      case 0:
        DescartaPosicion(p_LD, n, false);
        break;
      case 1:
        DescartaRamaParcialmenteSiProcede(p_LD, n);
        break;
      case 2:
        break;
      default:
        ASERCION_TEXTO(false, "FALSE");
        break;
    }
    switch (E_S_L) {
      // This is the value zero, a position with no letter, not the character '0'; it is treated
      // like 'I' and 'V'.
      case 0:
      case 'I':
      case 'V':
        QuitaEstado(p_LD, "SalidaDigitalFisica007Pos%02d", p);
        break;
      case 'X':
        QuitaEstado(p_LD, "SalidaDigitalFisica014Pos%02d", p);
        // DescartaPosicion removes this same group when the count is 0, in which case the second
        // attempt just finds nothing.
        QuitaAjustes(p_LD, "AJS\\POSICS\\POSIC%02d\\EDSSDSLEDS", p, D_GRUPO_AJUSTES,
                     "res == D_GRUPO_AJUSTES || res == D_NO_SE_ENCUENTRA");
        QuitaAjustes(p_LD, "IAJSPOS%02dPROTFITIPOREDIS", p, D_AJUSTE, "res == D_AJUSTE || res == D_NO_SE_ENCUENTRA");
        break;
      default:
        ASERCION_TEXTO(false, "FALSE");
        break;
    }
  }
}

void CambiaTamanioAjuste(NODO_AJUSTE* p_aju, int32_t tam) {
  TrazaPaso traza("CambiaTamanioAjuste");
  ASERCION_TEXTO(p_aju != nullptr && p_aju->p_LD != nullptr, "p_aju != NULL && p_aju->p_LD != NULL");
  if (p_aju == nullptr || p_aju->p_LD == nullptr) return;
  const LOGICAL_DEVICE* p_LD = p_aju->p_LD;
  // A device without a session passes a null session on; the setting is then identified by its
  // acronym and clave_LD.
  SESION_INT* ses = p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
  PreguntasGestor().FijaAjusteInfo(p_aju->acro_aju, tam, p_LD->clave_LD, ses);
}

int32_t CuentaPosiciones(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr) return 0;
  int32_t n = 0;
  char acro[32];
  for (int32_t p = 1; p <= NUM_POS_MATRICULA; ++p) {
    Nombre(acro, "AJS\\POSICS\\POSIC%02d", p);
    int32_t tipo = D_NO_SE_ENCUENTRA;
    // Stops at the first gap: with groups 1, 2 and 4 present the result is 2. An entry that is not
    // a group counts as a gap too.
    if (BuscaElemAgrAju(acro, p_LD->p_grp_ajs, &tipo) == nullptr || tipo != D_GRUPO_AJUSTES) break;
    ++n;
  }
  return n;
}
