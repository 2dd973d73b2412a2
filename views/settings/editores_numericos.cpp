/*
 * Turns the stored bytes of real, integer and time settings into editor text, and typed text back
 * into the bytes of one table's element. LeeValorNumerico picks a reader by tipo_aj; the reader
 * checks the control's text first and encodes it into a byte vector, and storing is a separate
 * step. AceptaTextoNumerico runs that check on an in-memory dialog and then stores, records and
 * follows up setting by setting, while the Qt editors reach the same readers through their
 * widgets. The old value must be read before the new one is stored, because ConsecuenciasNumericas
 * compares the two.
 */
#include "views/settings/editores_numericos.h"

#include <QLineEdit>
#include <QVariant>

#include <cmath>
#include <cstring>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/validadores.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/reglas_ajuste.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "model/valores_ajuste.h"
#include "views/settings/tiposdlgs_ajs.h"

namespace {

// The element size is tested before the pointer is asked for, so a type without one gives null.
// Callers take null as "no value" and must keep doing so.
const uint8_t* ValorPC(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (DameTamElementoAjuste(p_ajuste) <= 0) return nullptr;
  return static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, ind_tabla, LOCAL));
}

// Reals with one limit set. Those whose limits hang on a unit selector are kept apart in
// EsRealConUnidad, and CompruebaParesEditados accepts just this first group.
bool EsReal(int32_t tipo) {
  return tipo == DFLOAT || tipo == DFLOAT_CON_FAC || tipo == DFACTOR_DE_FLOAT || tipo == DFLOAT_CON_FAC_RG_FIX;
}

bool EsRealConUnidad(int32_t tipo) { return tipo == DFLOAT_CON_UNIDBIT || tipo == DFLOAT_CON_UNID3FASES; }

bool EsDeTipo(const NODO_AJUSTE* p_ajuste, int32_t tipo_equipo) {
  return p_ajuste->p_LD != nullptr && p_ajuste->p_LD->tipo_equipo == tipo_equipo;
}

// The unit option whose limit set the value is shown with: the selector's
// value in the table, or the unit it falls back on when it holds none there.
int32_t UnidadMostrada(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  int32_t u = DameValorCondicionanteEnTabla(p_ajuste, ind_tabla, LOCAL);
  if (u == 2) u = DameValorSelectorUnidad(p_ajuste, ind_tabla);
  // If execution goes on past the assertion, a stray 5 is shown with limit set 0.
  ASERCION_TEXTO(u == 0 || u == 1, "valor_condicionante == 0 || valor_condicionante == 1");
  // Another value would index past the two limit sets.
  return u == 1 ? 1 : 0;
}

// The start of an array with one limit set per unit, to be indexed with 0 or 1. tipo_aj tells
// which pointer of inf_adic applies; null means another type or a setting without its record.
const LIMITES_FLOAT* LimitesUnidad(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT && p_ajuste->inf_adic.p_adic_float_UNIDBIT != nullptr) {
    return p_ajuste->inf_adic.p_adic_float_UNIDBIT->lim;
  }
  if (p_ajuste->tipo_aj == DFLOAT_CON_UNID3FASES && p_ajuste->inf_adic.p_adic_float_UNID3FASES != nullptr) {
    return p_ajuste->inf_adic.p_adic_float_UNID3FASES->lim;
  }
  return nullptr;
}

// Expects one of the two unit types: whatever is not DFLOAT_CON_UNIDBIT is asked as a three-phase
// one. The number of decimals comes back as a float like the limits, hence the cast in
// DameLimitesReal.
float LimiteUnidad(NODO_AJUSTE* p_ajuste, int32_t tabla, int tipo_val) {
  return p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT ? DameLimiteAjusteUnidBit(p_ajuste, tabla, LOCAL, tipo_val)
                                                 : DameLimiteAjusteUnid3Fases(p_ajuste, tabla, LOCAL, tipo_val);
}

// A real's limits and the decimals it is stored with (-1: as typed).
struct LimitesReal {
  float minimo = 0;
  float maximo = 0;
  float paso = 0;
  int decimales = -1;
};

// Returns false with l untouched when the setting is no real or lacks its record, and LeeReal then
// refuses the text. Types that set decimales to -1 skip the rounding in Redondea.
bool DameLimitesReal(NODO_AJUSTE* p_ajuste, LimitesReal* l) {
  switch (p_ajuste->tipo_aj) {
    case DFLOAT:
    case DFACTOR_DE_FLOAT: {
      const ADIC_FLOAT* r = p_ajuste->inf_adic.p_adic_float;
      if (r == nullptr) return false;
      *l = {r->lim.val_inf, r->lim.val_sup, r->lim.incr, p_ajuste->tipo_aj == DFLOAT ? r->lim.num_decs : -1};
      return true;
    }
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: {
      // With limits 0.1 to 20, step 0.01 and factor 5, a DFLOAT_CON_FAC accepts 0.5 to 100, still
      // in steps of 0.01. DFLOAT_CON_FAC_RG_FIX uses factor 1, so its limits hold as recorded.
      const ADIC_FLOAT_FAC* r = p_ajuste->inf_adic.p_adic_float_fac;
      if (r == nullptr) return false;
      // The limits scale with the factors, the step does not.
      const float f = p_ajuste->tipo_aj == DFLOAT_CON_FAC ? DameFactorAjuste(p_ajuste, LOCAL) : 1.0f;
      *l = {f * r->lim.val_inf, f * r->lim.val_sup, r->lim.incr, -1};
      return true;
    }
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES: {
      // The limit set of the unit the selector holds in the current table.
      if (LimitesUnidad(p_ajuste) == nullptr || p_ajuste->p_LD == nullptr) return false;
      const int32_t tabla = p_ajuste->p_LD->cur_tab;
      *l = {LimiteUnidad(p_ajuste, tabla, T_VAL_INF), LimiteUnidad(p_ajuste, tabla, T_VAL_SUP),
            LimiteUnidad(p_ajuste, tabla, T_INCR), static_cast<int>(LimiteUnidad(p_ajuste, tabla, T_NUM_DECS))};
      return true;
    }
    default: return false;
  }
}

// Rounds by scaling: 1.256 with 2 decimals becomes 125.6, then 126, then 1.26. Zero decimals give
// a whole number and a negative count leaves the value alone. Halves go away from zero, as
// std::round does.
double Redondea(double valor, int decimales) {
  if (decimales < 0) return valor;
  const double escala = std::pow(10.0, decimales);
  return std::round(valor * escala) / escala;
}

bool LeeReal(platform::DialogItems& dlg, int id, NODO_AJUSTE* p_ajuste, bool con_mensajes,
             std::vector<uint8_t>* valor) {
  LimitesReal l;
  if (!DameLimitesReal(p_ajuste, &l)) return false;
  if (!ValidaItemDecimal(dlg, id, l.minimo, l.maximo, l.paso, con_mensajes)) return false;
  // The text as the check left it, moved onto the grid.
  const std::string texto = dlg.ItemText(id).substr(0, 63);
  const double leido = TextoADecimal(texto.c_str());
  // GuardaElemento refuses a vector whose length differs from the setting's element size, so the
  // four bytes are part of the contract.
  valor->assign(4, 0);
  // The rounding is done in double and narrowed to float last, so the scaling adds no float error
  // to the stored value.
  EscribeRealAjuste(valor->data(), static_cast<float>(Redondea(leido, l.decimales)));
  return true;
}

bool LeeEntero(platform::DialogItems& dlg, int id, NODO_AJUSTE* p_ajuste, bool con_mensajes,
               std::vector<uint8_t>* valor) {
  const ADIC_INT32* r = p_ajuste->inf_adic.p_adic_int32;
  if (r == nullptr) return false;
  int32_t maximo = r->val_sup;
  // The oscillography length is bounded by the number of records; a silent
  // check keeps the setting's own maximum.
  if (con_mensajes && EsDeTipo(p_ajuste, TIPO_XUM) && std::strcmp(p_ajuste->acro_aju, "IAJSOSCCICPF") == 0) {
    maximo = DameMaximoOsciloInt32(p_ajuste);
  }
  if (!ValidaItemEntero(dlg, id, r->val_inf, maximo, r->incr, con_mensajes)) return false;
  int32_t resultado = 0;
  // Read with the same maximo as the check, so that a maximum lowered for the oscillography length
  // binds both steps.
  if (!LeeItemEnteroPaso(dlg, id, resultado, r->val_inf, maximo, r->incr)) return false;
  valor->assign(4, 0);
  Escribe32(valor->data(), static_cast<uint32_t>(resultado));
  return true;
}

bool LeeHora(platform::DialogItems& dlg, int id, NODO_AJUSTE* p_ajuste, bool con_mensajes,
             std::vector<uint8_t>* valor) {
  // The minimum trip time of this kind of device cannot be zero.
  const bool desde_0001 = EsDeTipo(p_ajuste, TIPO_SEF) && std::strcmp(p_ajuste->acro_aju, "IAJSMINTR") == 0;
  if (!ValidaItemHora(dlg, id, desde_0001, con_mensajes)) return false;
  uint8_t hora[3] = {};
  TextoAHora(dlg.ItemText(id).c_str(), hora);
  // Hours and minutes are all this type edits, so the third byte is stored as 0 whatever the
  // conversion left there: 07:30 is kept as 7, 30, 0.
  hora[2] = 0;
  valor->assign(hora, hora + 3);
  return true;
}

// Stores one element into table ind_tabla of the PC copy and marks it
// present there, as the editors' frame does.
bool GuardaElemento(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, const std::vector<uint8_t>& valor) {
  const int32_t tam = DameTamElementoAjuste(p_ajuste);
  auto* destino = static_cast<uint8_t*>(tam > 0 ? DamePunteroValorAjuste(p_ajuste, ind_tabla, LOCAL) : nullptr);
  // The sizes must match exactly: a shorter value would leave old bytes behind and a longer one
  // would run into the next element.
  if (destino == nullptr || valor.size() != static_cast<std::size_t>(tam)) return false;
  std::memcpy(destino, valor.data(), valor.size());
  // One bit per table: table 2 sets 0x4. The range test is needed because shifting a 32-bit value
  // by a negative count or by 32 or more is undefined.
  if (ind_tabla >= 0 && ind_tabla < 32) p_ajuste->bits_valor_PC |= 1u << ind_tabla;
  return true;
}

}  // namespace

// Each real is printed with the decimals of its own record, so the box opens with the precision
// the setting is defined with. Any other outcome leaves the text empty, and the editor then opens
// with an empty box.
std::string TextoEditorNumerico(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  std::string texto;
  if (p_ajuste == nullptr) return texto;
  const uint8_t* actual = ValorPC(p_ajuste, ind_tabla);
  if (actual == nullptr) return texto;
  const int32_t tipo = p_ajuste->tipo_aj;
  if (tipo == DFLOAT || tipo == DFACTOR_DE_FLOAT) {
    DecimalATexto(texto, p_ajuste->inf_adic.p_adic_float->lim.num_decs, LeeRealAjuste(actual));
  } else if (tipo == DFLOAT_CON_FAC || tipo == DFLOAT_CON_FAC_RG_FIX) {
    DecimalATexto(texto, DameDecimalesAjusteConFactor(p_ajuste), LeeRealAjuste(actual));
  } else if (EsRealConUnidad(tipo)) {
    const LIMITES_FLOAT* lim = LimitesUnidad(p_ajuste);
    // The decimals belong to the unit shown in this table, so the same setting can be printed with
    // different precision in two tables.
    if (lim != nullptr) DecimalATexto(texto, lim[UnidadMostrada(p_ajuste, ind_tabla)].num_decs, LeeRealAjuste(actual));
  } else if (tipo == DINT32) {
    EnteroATexto(texto, LeeEntero32(actual));
  } else if (tipo == DHHMM00) {
    // The third byte is not shown; 7 and 5 give "07:05".
    texto = Formato("%02d:%02d", actual[0], actual[1]);
  }
  return texto;
}

// Stores nothing in the setting. valor is filled only after the text has passed its check, so on
// false it still holds what the caller put there.
bool LeeValorNumerico(platform::DialogItems& dlg, int id_control, NODO_AJUSTE* p_ajuste, int32_t /*ind_tabla*/,
                      bool con_mensajes, std::vector<uint8_t>* valor) {
  if (p_ajuste == nullptr) return false;
  const int32_t tipo = p_ajuste->tipo_aj;
  if (EsReal(tipo) || EsRealConUnidad(tipo)) return LeeReal(dlg, id_control, p_ajuste, con_mensajes, valor);
  if (tipo == DINT32) return LeeEntero(dlg, id_control, p_ajuste, con_mensajes, valor);
  if (tipo == DHHMM00) return LeeHora(dlg, id_control, p_ajuste, con_mensajes, valor);
  ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DFLOAT || p_ajuste->tipo_aj == DINT32 || p_ajuste->tipo_aj == DHHMM00");
  return false;
}

// Call it after the new value is stored: nuevo is read from the PC copy, and viejo must have been
// taken before the write. A call made before storing would see no change and do nothing.
void ConsecuenciasNumericas(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, float viejo) {
  if (p_ajuste == nullptr || (p_ajuste->tipo_aj != DFLOAT && p_ajuste->tipo_aj != DFACTOR_DE_FLOAT)) return;
  if (p_ajuste->num_ajustes_condicionadosHAZ <= 0) return;
  const uint8_t* actual = ValorPC(p_ajuste, ind_tabla);
  if (actual == nullptr) return;
  const float nuevo = LeeRealAjuste(actual);
  // Exact comparison is right here: both values are decoded from stored bytes, so accepting an
  // unchanged value compares equal and the conditioned settings are left alone.
  if (nuevo == viejo) return;
  if (EsFuenteDeFactorConSelector(p_ajuste)) {
    // A selector chooses by whole option numbers: cut toward zero.
    AplicaCondicionanteHAZ(p_ajuste, ind_tabla, LOCAL, static_cast<int32_t>(viejo), static_cast<int32_t>(nuevo));
  } else {
    AplicaFactorCondicionadosHAZ(p_ajuste, ind_tabla, LOCAL, viejo, nuevo);
  }
}

// Applies to plain reals on a TIPO_SEF device and to the four names below; other settings pass
// through without effect. The return after the match keeps it to one pair check per edit.
void CompruebaParesEditados(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr || !EsReal(p_ajuste->tipo_aj) || !EsDeTipo(p_ajuste, TIPO_SEF)) return;
  for (const char* acro : {"IAJSTENMIN", "IAJSTENMAX", "IAJSUMBRALQCONEX", "IAJSUMBRALQDESCON"}) {
    if (std::strcmp(p_ajuste->acro_aju, acro) == 0) {
      CompruebaParesMinMax(p_ajuste, ind_tabla);
      return;
    }
  }
}

bool AceptaTextoNumerico(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs,
                         std::string* texto, const std::function<bool(int)>& confirma) {
  if (p_ajuste == nullptr || texto == nullptr) return false;
  // A dialog without widgets holding a single control, so that the checks written for dialog items
  // run on a plain string.
  platform::MemoryDialogItems dlg;
  constexpr int kControl = 1;
  dlg.SetItemText(kControl, *texto);
  std::vector<uint8_t> valor;
  const bool valido = LeeValorNumerico(dlg, kControl, p_ajuste, ind_tabla, true, &valor);
  *texto = dlg.ItemText(kControl);
  if (!valido) return false;
  // p_ajuste goes first and once: the loop below skips it when the selection contains it too.
  std::vector<NODO_AJUSTE*> todos{p_ajuste};
  if (p_vec_ajs != nullptr && !p_vec_ajs->empty()) {
    ASERCION_TEXTO((*p_vec_ajs)[0] == p_ajuste, "(*p_vec_ajs) [0] == p_ajuste");
    // n counts the selection as passed, p_ajuste included. Except for integers, a missing confirma
    // counts as a refusal: with n = 3 and no function the result is false, before anything has
    // been stored.
    const int n = static_cast<int>(p_vec_ajs->size());
    // Integers go to every selected setting without a question.
    if (n >= 2 && p_ajuste->tipo_aj != DINT32 && !(confirma && confirma(n))) return false;
    for (NODO_AJUSTE* otro : *p_vec_ajs) {
      if (otro == nullptr || otro == p_ajuste) continue;
      ASERCION_TEXTO(otro->tipo_aj == p_ajuste->tipo_aj, "p_ajuste_aux->tipo_aj == p_ajuste->tipo_aj");
      // A setting of another type is left out, because the same bytes would mean something else
      // there.
      if (otro->tipo_aj == p_ajuste->tipo_aj) todos.push_back(otro);
    }
  }
  for (NODO_AJUSTE* a : todos) {
    // antes points into the PC copy that GuardaElemento overwrites, so the old value is decoded
    // into viejo before storing.
    const uint8_t* antes = ValorPC(a, ind_tabla);
    // Only four-byte elements are decoded. A time has three and gets 0, which does no harm because
    // ConsecuenciasNumericas ignores that type.
    const float viejo = antes != nullptr && valor.size() == 4 ? LeeRealAjuste(antes) : 0.0f;
    // A setting without room for the value is passed over; the rest of the selection is still
    // stored.
    if (!GuardaElemento(a, ind_tabla, valor)) continue;
    ActualizaDiferenciaAjuste(a, ind_tabla);
    ConsecuenciasNumericas(a, ind_tabla, viejo);
  }
  CompruebaParesEditados(p_ajuste, ind_tabla);
  return true;
}

// ---- the editors over the list cell ----------------------------------------

namespace {

// The setting's value goes into the box once, when the editor first shows.
void MuestraTextoInicial(CDlgTipoAjuste* d) {
  // Qt can deliver showEvent more than once. Without this mark, a second showing would overwrite
  // what the user had typed with the stored value.
  if (d->property("setara_texto_inicial").toBool()) return;
  d->setProperty("setara_texto_inicial", true);
  if (auto* edit = qobject_cast<QLineEdit*>(d->Control())) {
    edit->setText(QString::fromStdString(TextoEditorNumerico(d->Ajuste(), d->Tabla())));
    // What the user types replaces the value shown.
    edit->selectAll();
  }
}

// Wraps the live dialog as dialog items, so the widgets go through the same check as
// AceptaTextoNumerico; a text that the check rewrites is rewritten in the box.
bool LeeDelControl(CDlgTipoAjuste* d, bool con_mensajes, std::vector<uint8_t>* valor) {
  ItemsDialogoQt items(d);
  return LeeValorNumerico(items, ID_EDIT_AJUSTE, d->Ajuste(), d->Tabla(), con_mensajes, valor);
}

}  // namespace

void CDFLOATDialog::showEvent(QShowEvent* evento) {
  CDlgTipoAjuste::showEvent(evento);
  MuestraTextoInicial(this);
}

bool CDFLOATDialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  return LeeDelControl(this, con_mensajes, valor);
}

// Notes the old real before the base class overwrites it. In a multi-edit viejos_ gathers one pair
// per setting, which Consecuencias later looks up.
void CDFLOATDialog::GuardaValor(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor) {
  const int32_t tam = DameTamElementoAjuste(p_ajuste);
  const auto* antes = static_cast<const uint8_t*>(tam == 4 ? DamePunteroValorAjuste(p_ajuste, ind_tabla_, LOCAL)
                                                            : nullptr);
  if (antes != nullptr) viejos_.emplace_back(p_ajuste, LeeRealAjuste(antes));
  CDlgTipoAjuste::GuardaValor(p_ajuste, valor);
}

// Looks the setting up by pointer. One without a recorded old value gets no follow-ups, since
// there is nothing to compare with.
void CDFLOATDialog::Consecuencias(NODO_AJUSTE* p_ajuste) {
  for (const auto& [ajuste, viejo] : viejos_) {
    if (ajuste == p_ajuste) {
      ConsecuenciasNumericas(p_ajuste, ind_tabla_, viejo);
      return;
    }
  }
}

void CDFLOATDialog::OnOK() {
  // Old values left from an earlier attempt would be found first by Consecuencias, so the list
  // starts empty each time.
  viejos_.clear();
  // Taken before the base call so that the test after it can tell whether this very call ended the
  // edit. An editor still open, already finished or cancelled skips the pair check.
  const bool ya_terminado = Terminado();
  CDlgTipoAjuste::OnOK();
  if (ya_terminado || !Terminado() || p_status_ == nullptr || *p_status_ == CANCELAR) return;
  CompruebaParesEditados(p_ajuste_, ind_tabla_);
  // The partner may have moved: the list shows it again.
  if (parentWidget() != nullptr) parentWidget()->update();
}

// ConsecuenciasNumericas returns at once for unit-conditioned reals, so this editor needs no old
// values, just the text and the check.
void CDFLOAT_CON_UNIDBITDialog::showEvent(QShowEvent* evento) {
  CDlgTipoAjuste::showEvent(evento);
  MuestraTextoInicial(this);
}

bool CDFLOAT_CON_UNIDBITDialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  return LeeDelControl(this, con_mensajes, valor);
}

void CDFLOAT_CON_UNID3FASESDialog::showEvent(QShowEvent* evento) {
  CDlgTipoAjuste::showEvent(evento);
  MuestraTextoInicial(this);
}

bool CDFLOAT_CON_UNID3FASESDialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  return LeeDelControl(this, con_mensajes, valor);
}

void CDINT32Dialog::showEvent(QShowEvent* evento) {
  CDlgTipoAjuste::showEvent(evento);
  MuestraTextoInicial(this);
}

bool CDINT32Dialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  return LeeDelControl(this, con_mensajes, valor);
}

void CDHHMM00Dialog::showEvent(QShowEvent* evento) {
  CDlgTipoAjuste::showEvent(evento);
  MuestraTextoInicial(this);
}

// The value is three bytes here, not the four of the numeric editors.
bool CDHHMM00Dialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  return LeeDelControl(this, con_mensajes, valor);
}
