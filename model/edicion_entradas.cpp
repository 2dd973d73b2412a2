/*
 * Keeps the assignment of logical digital inputs to physical ones and builds the texts that show
 * it. Each logical input stores the physical input's number, its index plus one, once for the
 * device copy and once for the PC copy. The three edits take one route: AdicEditable checks the
 * setting and its PC value, the index is checked, the PC fields change, and
 * ActualizaDiferenciaAjuste runs for table 0. The queries guard against a missing record
 * themselves and answer null, false or empty. Callers pass physical inputs as indices from 0, so
 * most functions add 1 before comparing or calling EntradaFisicaDe.
 */
#include "model/edicion_entradas.h"

#include <cstdio>
#include <cstring>

#include "core/avisos.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/predicados.h"
#include "model/tipos.h"

namespace {

// The result is cut at 511 characters. The arguments reach snprintf unchecked, so a std::string
// must be passed through c_str() and stay alive during the call.
std::string Formato(const char* formato, auto... args) {
  char texto[512];
  std::snprintf(texto, sizeof texto, formato, args...);
  return texto;
}

// The name of a logical input, cut at its field's end however it was filled.
std::string Nombre(const ELEM_LOG_ED& e) { return std::string(e.texto, strnlen(e.texto, sizeof e.texto)); }

// A key for which Traduce gives null is shown as it stands.
std::string Traducido(const char* clave) {
  const char* t = Traduce(clave);
  return t != nullptr ? std::string(t) : std::string(clave);
}

bool EsXum(const NODO_AJUSTE* p_ajuste) { return p_ajuste->p_LD != nullptr && p_ajuste->p_LD->tipo_equipo == TIPO_XUM; }

// The comparison is bounded by the field's size, so an acronym that fills the field without a
// terminator is not read past its end.
bool EsGoose(const NODO_AJUSTE* p_ajuste) {
  return strncmp(p_ajuste->acro_aju, kAcroEntradasGoose, sizeof p_ajuste->acro_aju) == 0;
}

// Must hold before p_elem_log is indexed; it also covers a null record or a null array.
bool LogicaValida(const ADIC_EDS* a, int32_t ind_log) {
  return a != nullptr && a->p_elem_log != nullptr && ind_log >= 0 && ind_log < a->num_EDs_log_real;
}

// The record of an edit: it must be a DEDS setting whose PC copy holds a value.
ADIC_EDS* AdicEditable(NODO_AJUSTE* p_ajuste, ResultadoEdicionEntradas* r) {
  ADIC_EDS* a = AdicEntradas(p_ajuste);
  if (a == nullptr) {
    *r = ResultadoEdicionEntradas::NoEncontrada;
    return nullptr;
  }
  // A setting of another type is refused without a report, while a DEDS setting lacking its PC
  // value is reported as well.
  if (!HayValorNuevoEntradas(p_ajuste)) {
    ASERCION_TEXTO(false, "esta_a_uno ( (void *) & (p_ajuste_EDs->pres_loc), 0)");
    *r = ResultadoEdicionEntradas::SinValorNuevo;
    return nullptr;
  }
  *r = ResultadoEdicionEntradas::Hecho;
  return a;
}

}  // namespace

ADIC_EDS* AdicEntradas(const NODO_AJUSTE* p_ajuste) {
  // The type is checked before inf_adic is read, because p_adic_EDs applies to DEDS settings.
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DEDS) return nullptr;
  return p_ajuste->inf_adic.p_adic_EDs;
}

bool HayValorActualEntradas(const NODO_AJUSTE* p_ajuste) {
  return p_ajuste != nullptr && (p_ajuste->bits_valor_rele & 1u) != 0;
}

bool HayValorNuevoEntradas(const NODO_AJUSTE* p_ajuste) {
  return p_ajuste != nullptr && (p_ajuste->bits_valor_PC & 1u) != 0;
}

const ED_FIS* EntradaFisicaDe(const ADIC_EDS* p_adic, int32_t num_ED_fis) {
  // With 8 physical inputs, number 1 gives element 0 and number 8 gives element 7, while 0 and 9
  // give null.
  if (p_adic == nullptr || p_adic->p_ED_FIS == nullptr || num_ED_fis < 1 || num_ED_fis > p_adic->num_EDs_fis) {
    return nullptr;
  }
  return &p_adic->p_ED_FIS[num_ED_fis - 1];
}

bool TieneAsignacionNueva(const ADIC_EDS* p_adic, int32_t ind_log) {
  // A stored number beyond the physical inputs counts as unassigned, which lets
  // ConectaEntradaLogica replace it without a disconnection first.
  return LogicaValida(p_adic, ind_log) && EntradaFisicaDe(p_adic, p_adic->p_elem_log[ind_log].ED_fis_PC) != nullptr;
}

std::vector<int32_t> LogicasDeFisica(const ADIC_EDS* p_adic, int32_t ind_fis, int32_t copia) {
  std::vector<int32_t> v;
  if (p_adic == nullptr || p_adic->p_elem_log == nullptr || ind_fis < 0 || ind_fis >= p_adic->num_EDs_fis) return v;
  for (int32_t i = 0; i < p_adic->num_EDs_log_real; ++i) {
    const ELEM_LOG_ED& e = p_adic->p_elem_log[i];
    // Any copy other than REMOTO reads the PC assignment. Index 2 matches the logical inputs that
    // store 3.
    if ((copia == REMOTO ? e.ED_fis_Rele : e.ED_fis_PC) == ind_fis + 1) v.push_back(i);
  }
  return v;
}

bool FisicaDifiere(const NODO_AJUSTE* p_ajuste, int32_t ind_fis) {
  const ADIC_EDS* a = AdicEntradas(p_ajuste);
  if (a == nullptr || a->p_elem_log == nullptr || !HayValorActualEntradas(p_ajuste) ||
      !HayValorNuevoEntradas(p_ajuste)) {
    return false;
  }
  for (int32_t i = 0; i < a->num_EDs_log_real; ++i) {
    const ELEM_LOG_ED& e = a->p_elem_log[i];
    // An input moved from physical number 1 in the device to number 2 in the PC makes both differ:
    // indices 0 and 1 each match one of its copies, and the two numbers are unequal.
    if (e.ED_fis_Rele != ind_fis + 1 && e.ED_fis_PC != ind_fis + 1) continue;
    if (e.ED_fis_Rele != e.ED_fis_PC || e.neg_Rele != e.neg_PC) return true;
  }
  return false;
}

ResultadoEdicionEntradas ConectaEntradaLogica(NODO_AJUSTE* p_ajuste, int32_t ind_log, int32_t ind_fis) {
  ResultadoEdicionEntradas r;
  ADIC_EDS* a = AdicEditable(p_ajuste, &r);
  if (a == nullptr) return r;
  // Both indices are checked before anything is written. Each assertion repeats its own test, so
  // the report names the index that failed.
  if (!LogicaValida(a, ind_log) || EntradaFisicaDe(a, ind_fis + 1) == nullptr) {
    ASERCION_TEXTO(LogicaValida(a, ind_log), "ind_ed_log < p_adic_EDs->num_EDs_log_real");
    ASERCION_TEXTO(EntradaFisicaDe(a, ind_fis + 1) != nullptr, "ind_ed_fis < p_adic_EDs->num_EDs_fis");
    return ResultadoEdicionEntradas::NoEncontrada;
  }
  if (TieneAsignacionNueva(a, ind_log)) return ResultadoEdicionEntradas::YaAsignada;
  ELEM_LOG_ED& e = a->p_elem_log[ind_log];
  e.ED_fis_PC = ind_fis + 1;
  // The negation can be inverted while the input is unconnected, so it is cleared here to start
  // the connection not negated.
  e.neg_PC = false;
  ActualizaDiferenciaAjuste(p_ajuste, 0);
  return ResultadoEdicionEntradas::Hecho;
}

ResultadoEdicionEntradas DesconectaEntradaLogica(NODO_AJUSTE* p_ajuste, int32_t num_ED_log) {
  ResultadoEdicionEntradas r;
  ADIC_EDS* a = AdicEditable(p_ajuste, &r);
  if (a == nullptr) return r;
  // This edit takes the input's own number, unlike the other two, which take its index; the search
  // turns one into the other.
  const int i = BuscaIndicePorClave(num_ED_log, a->num_EDs_log_real, a->p_elem_log);
  if (!LogicaValida(a, i)) {
    // Without its logical input the disconnection has nothing to clear.
    ASERCION_TEXTO(false, "i >= 0 && i < p_adic_EDs->num_EDs_log_real");
    return ResultadoEdicionEntradas::NoEncontrada;
  }
  ELEM_LOG_ED& e = a->p_elem_log[i];
  e.ED_fis_PC = 0;
  e.neg_PC = false;
  ActualizaDiferenciaAjuste(p_ajuste, 0);
  return ResultadoEdicionEntradas::Hecho;
}

ResultadoEdicionEntradas InvierteNegacionEntrada(NODO_AJUSTE* p_ajuste, int32_t ind_log) {
  ResultadoEdicionEntradas r;
  ADIC_EDS* a = AdicEditable(p_ajuste, &r);
  if (a == nullptr) return r;
  if (!LogicaValida(a, ind_log)) {
    ASERCION_TEXTO(false, "ind_ed_log < p_adic_EDs->num_EDs_log_real");
    return ResultadoEdicionEntradas::NoEncontrada;
  }
  ELEM_LOG_ED& e = a->p_elem_log[ind_log];
  // No connection is required: an unassigned logical input can be inverted too, and the difference
  // is recounted either way.
  e.neg_PC = !e.neg_PC;
  ActualizaDiferenciaAjuste(p_ajuste, 0);
  return ResultadoEdicionEntradas::Hecho;
}

std::string TextoEntradaFisica(const NODO_AJUSTE* p_ajuste, int32_t ind_fis) {
  const ADIC_EDS* a = AdicEntradas(p_ajuste);
  const ED_FIS* f = EntradaFisicaDe(a, ind_fis + 1);
  if (f == nullptr) return std::string();
  // Card and input are stored from 0 and shown from 1.
  const int c = f->tarjeta + 1;
  const int e = f->entrada + 1;
  if (EsXum(p_ajuste)) {
    if (EsGoose(p_ajuste)) return Formato("%s %d ", Traducido("GOOSE").c_str(), e);
    const std::string tarjeta = Traducido("Tarjeta");
    const std::string entrada = Traducido("Entrada");
    return Formato("%s %d - %s %d", tarjeta.c_str(), c, entrada.c_str(), e);
  }
  // A GOOSE setting on other devices drops the word but keeps the separating space, so entrada 2
  // gives " 3".
  const std::string entrada = EsGoose(p_ajuste) ? std::string() : Traducido("Entrada");
  return Formato("%s %d", entrada.c_str(), e);
}

std::string TextoEntradaLogica(const ADIC_EDS* p_adic, int32_t ind_log) {
  if (!LogicaValida(p_adic, ind_log)) return std::string();
  const ELEM_LOG_ED& e = p_adic->p_elem_log[ind_log];
  const std::string nombre = Nombre(e);
  // Shows the PC assignment: tarjeta 0, entrada 4 and logical number 12 give "T1E5 12 - " and the
  // name. A number naming no existing physical input falls through to the asterisks.
  if (const ED_FIS* f = EntradaFisicaDe(p_adic, e.ED_fis_PC)) {
    return Formato("T%dE%d %d - %s", f->tarjeta + 1, f->entrada + 1, e.num_ED_log, nombre.c_str());
  }
  return Formato("******* %d - %s", e.num_ED_log, nombre.c_str());
}

std::string TextoValorLogica(const ELEM_LOG_ED& e) {
  const std::string nombre = Nombre(e);
  return Formato("%02d - %s", e.num_ED_log, nombre.c_str());
}

std::string EtiquetaLogica(const ELEM_LOG_ED& e) {
  const std::string nombre = Nombre(e);
  return Formato("%02d-%s", e.num_ED_log, nombre.c_str());
}
