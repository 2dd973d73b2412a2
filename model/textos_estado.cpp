/*
 * Writes the value of a device's state elements as text. TextoCeldaValorEstado picks the function
 * for the kind of element and adds the units; each of those functions clears its output, checks
 * the record, scales the value where the kind calls for it and writes either the value or a marker
 * with asterisks. Angles taken against a reference use a phasor found in the same device's state
 * tree. The last two functions list the settings that act as factors, reading the PC copy before
 * the relay's.
 */
#include "model/textos_estado.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/hightime.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/condicionados.h"
#include "model/fechas.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/unidades.h"
#include "model/valores_ajuste.h"

namespace {

constexpr char kGrados[] = "º";
constexpr char kSinValorFactor[] = "****";
constexpr int32_t kMaxOpcionesEnum = 16;     // room of the element's option array
constexpr int32_t kMaxAcrosFactor = 4;       // room of the multiplier acronyms
constexpr int32_t kMaxFacEnum = 8;           // options and factors of a selector element

// Callers must leave when this gives false: only a true result means that the typed pointer of
// inf_adic matches the kind of element. The caller's condition is reported and, as the output was
// cleared before, its text stays empty.
bool Registro(const NODO_ESTADO* p_est, int32_t tipo, const char* asercion) {
  const bool ok = p_est != nullptr && p_est->inf_adic.p != nullptr && p_est->tipo_est == tipo;
  ASERCION_TEXTO(ok, asercion);
  return ok;
}

// The element's own factor counts only with a signal number other than -1 and con_RT_pulsado set
// in its device; without a device it is not applied.
bool ConRelacionTransformacion(const NODO_ESTADO* p_est) {
  return p_est->num_senial_SA != -1 && p_est->p_LD != nullptr && p_est->p_LD->con_RT_pulsado;
}

int32_t TipoEquipo(const NODO_ESTADO* p_est) {
  return p_est->p_LD != nullptr ? p_est->p_LD->tipo_equipo : -1;
}

// A value in the range its unit calls for ("%01.*f" of v / divisor); the
// degree rule of the device kinds applies after a range was chosen.
std::string TextoEnTramo(NODO_ESTADO* p_est, double v, int32_t decimales, bool regla_grados) {
  std::string nombre;
  const LISTA_UNIDADES* lista = p_est->p_LD != nullptr ? p_est->p_LD->p_unidades : nullptr;
  std::vector<tramo_unidad> tramos;
  if (DameNombreUnidadEstado(nombre, p_est) && lista != nullptr) tramos = BuscaTramosUnidad(nombre.c_str(), lista);
  // Without a unit name, a unit list or any range the value is written undivided, and the degree
  // rule below is not reached.
  if (tramos.empty()) return Formato("%01.*f", decimales, v);
  tramo_unidad elegido{};
  double divisor = 1.0;
  // The value is divided by what the chosen range gives: 12500 with a divisor of 1000 and two
  // decimals reads 12.50.
  EligeTramoUnidad(tramos, v, &elegido, &divisor);
  const double x = v / divisor;
  // A value within 0.1 of a full turn is special: two device kinds show the marker, two show 0,
  // and the others write the number. The test uses the divided value.
  if (regla_grados && nombre == kGrados && x > 359.9 && x < 360.1) {
    switch (TipoEquipo(p_est)) {
      case TIPO_SEF:
      case TIPO_XUM:
        return "****";
      case TIPO_HAZ:
      case TIPO_PUQ:
        return Formato("%01.*f", decimales, 0.0);
      default:
        break;
    }
  }
  return Formato("%01.*f", decimales, x);
}

bool TextoSiNoFinito(float v, std::string& texto) {
  return TextoSiInfinito(v, texto) || TextoSiNaN(v, texto);
}

// Re and Im of a phasor element, as the device sends them.
void ParteReIm(const NODO_ESTADO* p_est, int64_t* re, int64_t* im) {
  // The two parts are signed 16-bit numbers, real in octets 0 and 1, imaginary in 2 and 3. The
  // cast to int16_t restores the sign, so 0xFFFF is -1, before they widen to 64 bits.
  const uint8_t* v = p_est->inf_adic.p_adic_EFloatAngReIm->valor;
  *re = static_cast<int16_t>(Lee16(v));
  *im = static_cast<int16_t>(Lee16(v + 2));
}

// The reference phasor named by acro: null with the marker in texto when it
// is absent ("-**") or is not a phasor ("--*", reported and not read).
NODO_ESTADO* ReferenciaFasor(const NODO_ESTADO* p_est, const char (&acro)[128], std::string& texto) {
  GRUPO_ESTADO* raiz = p_est->p_LD != nullptr ? p_est->p_LD->p_grp_est : nullptr;
  int32_t tipo = D_NO_SE_ENCUENTRA;
  const std::string ref = Campo(acro);
  void* p = raiz != nullptr ? BuscaElemAgrEst(ref.c_str(), raiz, &tipo) : nullptr;
  if (p == nullptr) {
    texto = "-**";
    return nullptr;
  }
  auto* r = tipo == D_ESTADO ? static_cast<NODO_ESTADO*>(p) : nullptr;
  const bool es_fasor = r != nullptr && r->tipo_est == EFLOAT_ANG_RE_IM && r->inf_adic.p != nullptr;
  ASERCION_TEXTO(es_fasor, "p_est_ref->tipo_est == EFLOAT_ANG_RE_IM");
  if (!es_fasor) {
    texto = "--*";
    return nullptr;
  }
  return r;
}

// Angle in degrees of (x, y), on the axes exactly; elsewhere the arctangent in
// single precision with the device's 6.2832 for a turn.
float AnguloCuadrante(int64_t x, int64_t y) {
  // The axes are settled first, which also keeps the division below from a zero x; (0, 0) falls in
  // the 270 case. Elsewhere the angle of the absolute values is placed by quadrant: (-100, 100)
  // gives about 135, (-100, -100) about 225 and (100, -100) about 315.
  if (x == 0) return y > 0 ? 90.0f : 270.0f;
  if (y == 0) return x > 0 ? 0.0f : 180.0f;
  const float a = RadianesAGrados(std::atan(static_cast<float>(std::llabs(y)) / static_cast<float>(std::llabs(x))));
  if (x > 0 && y > 0) return a;
  if (x < 0 && y > 0) return 180.0f - a;
  if (x < 0) return 180.0f + a;
  return 360.0f - a;
}

// A multiplier or factor setting's value text in one table: PC copy, else the
// relay's; false when neither holds one.
bool LeeValorFactor(NODO_AJUSTE* a, int32_t tabla, int32_t* crudo) {
  // A setting without tables is read from slot 0, whatever table is asked for. The range test
  // matters because shifting a 32-bit mask by 32 or more is undefined.
  const int32_t slot = a->tiene_tablas ? tabla : 0;
  if (slot < 0 || slot >= 32) return false;
  for (const int32_t copia : {LOCAL, REMOTO}) {
    const uint32_t bits = copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele;
    if ((bits & (1u << slot)) == 0) continue;
    const auto* e = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, slot, copia));
    // Only 4-octet values fit crudo; otherwise the other copy is tried. When the result is false
    // crudo keeps what the caller put in it.
    if (e == nullptr || DameTamElementoAjuste(a) != 4) continue;
    *crudo = LeeEntero32(e);
    return true;
  }
  return false;
}

NODO_AJUSTE* BuscaAjusteFactor(const LOGICAL_DEVICE* p_LD, const std::string& acro) {
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* p = p_LD != nullptr && p_LD->p_grp_ajs != nullptr ? BuscaElemAgrAju(acro.c_str(), p_LD->p_grp_ajs, &tipo)
                                                           : nullptr;
  auto* a = p != nullptr && tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
  ASERCION_TEXTO(a != nullptr, "p_ajuste != NULL");
  // A setting found without its record also gives null, though only a missing one is reported, so
  // callers may read inf_adic once the result is not null.
  return a != nullptr && a->inf_adic.p != nullptr ? a : nullptr;
}

std::string TextoAjuste(const NODO_AJUSTE* a, const std::string& acro) {
  return a != nullptr ? Campo(a->texto) : acro;
}

std::string UneEntradas(const std::vector<std::string>& entradas) {
  std::string s;
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    if (i > 0) s += ", ";
    s += entradas[i];
  }
  return s;
}

// POTA and POTR of the power-factor rule: true when the element is there, is
// an EFLOAT_FAC_RTS with a value, and that value is not 0. An element of
// another kind is reported and counts as without value.
bool PotenciaConValor(const NODO_ESTADO* p_est, const char* acro) {
  GRUPO_ESTADO* raiz = p_est->p_LD != nullptr ? p_est->p_LD->p_grp_est : nullptr;
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* p = raiz != nullptr ? BuscaElemAgrEst(acro, raiz, &tipo) : nullptr;
  if (p == nullptr) return false;
  auto* e = tipo == D_ESTADO ? static_cast<const NODO_ESTADO*>(p) : nullptr;
  const bool ok = e != nullptr && e->tipo_est == EFLOAT_FAC_RTS && e->inf_adic.p != nullptr;
  ASERCION_TEXTO(ok, "p_est->tipo_est == EFLOAT_FAC_RTS");
  // An element not yet received counts as without value; the raw number is tested, before any
  // factor.
  return ok && e->recibido && e->inf_adic.p_adic_EFloatFac->valor != 0.0f;
}

}  // namespace

void TextoValorFloatEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  const bool ok = p_est != nullptr && p_est->inf_adic.p != nullptr &&
                  (p_est->tipo_est == EFLOAT || p_est->tipo_est == EFLOAT_ANG360);
  ASERCION_TEXTO(ok, "p_est->tipo_est == EFLOAT || p_est->tipo_est == EFLOAT_ANG360");
  if (!ok) return;
  const ADIC_EFLOAT* r = p_est->inf_adic.p_adic_EFloat;
  if (TextoSiNoFinito(r->valor, texto)) return;
  // The products are made in single precision and widened afterwards; doing them in double could
  // change the last digits shown.
  double v = static_cast<double>(r->valor * r->factor);
  if (ConRelacionTransformacion(p_est)) v = static_cast<double>(static_cast<float>(v) * p_est->factor);
  texto = TextoEnTramo(p_est, v, r->num_decs, true);
}

void TextoValorFacRTSEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_FAC_RTS, "p_est->tipo_est == EFLOAT_FAC_RTS")) return;
  const ADIC_EFLOATFAC* r = p_est->inf_adic.p_adic_EFloatFac;
  if (TextoSiNoFinito(r->valor, texto)) return;
  const float v = DameFactorEstadoFacRTS(p_est) * r->valor;
  texto = TextoEnTramo(p_est, v, r->num_decs, true);
}

void TextoValorFacEnumEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_FAC_ENUM, "p_est->tipo_est == EFLOAT_FAC_ENUM")) return;
  const ADIC_EFLOATFACENUM* r = p_est->inf_adic.p_adic_EFloatFacEnum;
  if (TextoSiNoFinito(r->valor, texto)) return;
  const float v = DameFactorEstadoFacEnum(p_est) * r->valor;
  // This kind goes without the degree rule, so a value near 360 is written as a number.
  texto = TextoEnTramo(p_est, v, r->num_decs, false);
}

void TextoValorEnteroEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EENTERO, "p_est->tipo_est == EENTERO")) return;
  const ADIC_EENTERO* r = p_est->inf_adic.p_adic_EEntero;
  // A power factor means nothing while the device measures no power.
  if (TipoEquipo(p_est) == TIPO_SEF && IgualCampo(p_est->acro_est, "COSFI") && !PotenciaConValor(p_est, "POTA") &&
      !PotenciaConValor(p_est, "POTR")) {
    texto = "**.**";
    return;
  }
  float v = static_cast<float>(r->valor) * r->factor;
  if (ConRelacionTransformacion(p_est)) v *= p_est->factor;
  texto = Formato("%01.*f", r->num_decs, static_cast<double>(v));
}

void TextoValorEnumTextoEstado(std::string& texto, NODO_ESTADO* p_est, int32_t* indice) {
  texto.clear();
  // Set before any return, so the index is -1 whenever no option matched.
  if (indice != nullptr) *indice = -1;
  if (!Registro(p_est, EENTERO_ENUM_TEXTO, "p_est->tipo_est == EENTERO_ENUM_TEXTO")) return;
  const ADIC_EENTEROENUMTEXTO* r = p_est->inf_adic.p_adic_EEnteroEnumTexto;
  ASERCION_TEXTO(r->num_ops >= 0 && r->num_ops <= kMaxOpcionesEnum, "num_ops <= 16");
  // The count is held to the array's 16 places; a larger one is reported and the rest is not read.
  // If two options share a value the first one wins.
  const int32_t n = r->num_ops < 0 ? 0 : r->num_ops > kMaxOpcionesEnum ? kMaxOpcionesEnum : r->num_ops;
  for (int32_t i = 0; i < n; ++i) {
    if (r->ops[i].valor != r->valor) continue;
    texto = Campo(r->ops[i].texto);
    if (indice != nullptr) *indice = i;
    return;
  }
  // The bytes as the device sent them, whatever the host's order.
  const auto u = static_cast<uint32_t>(r->valor);
  // A value with no option is written low octet first: 0x12345678 reads 78563412.
  texto = Formato("%02x%02x%02x%02x", u & 0xFFu, (u >> 8) & 0xFFu, (u >> 16) & 0xFFu, u >> 24);
}

void TextoValorFechaMaximEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFECHA_HORA_MAXIM, "p_est->tipo_est == EFECHA_HORA_MAXIM")) return;
  // The count starts at local midnight of 1 January 2000: tm_year counts from 1900 and the month
  // stays 0. With tm_isdst at -1, mktime works out daylight saving itself.
  std::tm inicio{};
  inicio.tm_year = 100;
  inicio.tm_mday = 1;
  inicio.tm_isdst = -1;
  const int64_t base = static_cast<int64_t>(std::mktime(&inicio));
  const auto segundos = static_cast<int32_t>(p_est->inf_adic.p_adic_EFechaHoraMaxim->valor);
  CHighTime t;
  t.AsignaTime64(base + segundos);
  FECHA_HORA f{};
  FECHA_HORA_REG reg{};
  if (t.Estado() == HT_VALIDO) FechaHoraAFecha(t, &f);
  FechaAFechaRegistro(&reg, f);
  texto = FormateaFechaHora(reg, TraduceCadena("%d/%m/%Y %H:%M:%S", TRD_ENTORNO, nullptr));
}

void TextoValorFasorEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_ANG_RE_IM, "p_est->tipo_est == EFLOAT_ANG_RE_IM")) return;
  int64_t re = 0;
  int64_t im = 0;
  ParteReIm(p_est, &re, &im);
  if (!ExcedeLimite14(static_cast<float>(re), static_cast<float>(im))) {
    texto = "***";
    return;
  }
  const NODO_ESTADO* ref = ReferenciaFasor(p_est, p_est->inf_adic.p_adic_EFloatAngReIm->acro_ref, texto);
  if (ref == nullptr) return;
  int64_t re_r = 0;
  int64_t im_r = 0;
  ParteReIm(ref, &re_r, &im_r);
  // The reference must pass this test before the division below: its modulus m is the divisor, and
  // is 0 when both parts are.
  if (!ExcedeLimite14(static_cast<float>(re_r), static_cast<float>(im_r))) {
    texto = "****";
    return;
  }
  // 16-bit parts: the products and their sums need 64 bits.
  const auto m = static_cast<int64_t>(std::sqrt(static_cast<double>(re_r * re_r + im_r * im_r)));
  // The element is turned back by the angle of the reference and divided by its modulus. With (0,
  // 100) against (100, 0), m is 100, x is 0 and y is 100, which gives 90 degrees. The divisions
  // are whole, so small parts can fall to 0.
  const int64_t x = (re * re_r + im * im_r) / m;
  const int64_t y = (im * re_r - re * im_r) / m;
  const float a = AnguloCuadrante(x, y);
  // On an axis the angle is exact and written as it is; elsewhere the decimals are cut, not
  // rounded, so 44.9 reads 44.
  if (x == 0 || y == 0) {
    texto = Formato("%01.0f", static_cast<double>(a));
    return;
  }
  texto = Formato("%d", static_cast<int>(a) % 360);
}

void TextoValorAnguloRefEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_ANG_ANG, "p_est->tipo_est == EFLOAT_ANG_ANG")) return;
  const ADIC_EFLOATANGANG* r = p_est->inf_adic.p_adic_EFloatAngAng;
  if (TextoSiNoFinito(r->valor, texto)) return;
  // A full turn is shown as the marker, for the value here before the reference is looked up, and
  // further down for the reference's angle.
  if (r->valor > 359.9f && r->valor < 360.1f) {
    texto = "****";
    return;
  }
  const NODO_ESTADO* ref = ReferenciaFasor(p_est, r->acro_ref, texto);
  if (ref == nullptr) return;
  int64_t re = 0;
  int64_t im = 0;
  ParteReIm(ref, &re, &im);
  const float angulo_ref = AnguloCuadrante(re, im);
  if (angulo_ref > 359.9f && angulo_ref < 360.1f) {
    texto = "****";
    return;
  }
  // A negative difference is brought up by one turn: 10 against 350 is -340, written as 20.
  double d = static_cast<double>(r->valor) - static_cast<double>(angulo_ref);
  if (d < 0) d += 360.0;
  texto = Formato("%01.*lf", r->num_decs, d);
}

void TextoValorBitTextoEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (p_est == nullptr) return;
  texto = Campo(p_est->texto);
}

// False means the cell has no value text: no element, a date without its record, a bit kind or an
// unknown one. True is also given when the text is only a marker, or holds no value because the
// record did not fit.
bool TextoCeldaValorEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (p_est == nullptr) return false;
  switch (p_est->tipo_est) {
    case EFLOAT:
    case EFLOAT_ANG360:
      TextoValorFloatEstado(texto, p_est);
      break;
    case EFECHA_HORA: {
      if (p_est->inf_adic.p == nullptr) return false;
      FECHA_HORA_REG reg{};
      FechaAFechaRegistro(&reg, p_est->inf_adic.p_adic_EFechaHora->valor);
      texto = FormateaFechaHora(reg, TraduceCadena("%d/%m/%Y %H:%M:%S", TRD_ENTORNO, nullptr));
      return true;
    }
    case EFECHA_HORA_MAXIM:
      TextoValorFechaMaximEstado(texto, p_est);
      break;
    case EENTERO:
      TextoValorEnteroEstado(texto, p_est);
      break;
    case EENTERO_ENUM_TEXTO:
      TextoValorEnumTextoEstado(texto, p_est);
      break;
    case EFLOAT_ANG_RE_IM:
      TextoValorFasorEstado(texto, p_est);
      break;
    case EFLOAT_ANG_ANG:
      TextoValorAnguloRefEstado(texto, p_est);
      break;
    case EFLOAT_FAC_RTS:
      TextoValorFacRTSEstado(texto, p_est);
      break;
    case EFLOAT_FAC_ENUM:
      TextoValorFacEnumEstado(texto, p_est);
      break;
    case EBIT_BMP:
    case EBIT_TEXTO:
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  std::string unidades;
  // The units go after whatever was written, a marker included.
  if (DameTextoUnidadesEstado(unidades, p_est) && !unidades.empty()) texto += " " + unidades;
  return true;
}

void TextoValorFactorEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_FAC_RTS, "p_est->tipo_est == EFLOAT_FAC_RTS")) return;
  const ADIC_EFLOATFAC* r = p_est->inf_adic.p_adic_EFloatFac;
  ASERCION_TEXTO(r->num_ajs_fac > 0 || r->num_ajs_fac_div > 0, "num_ajs_fac > 0 || num_ajs_fac_div > 0");
  // Only multipliers are listed; an element with divisors alone leaves the text empty. Setting A
  // with 5 and B without a value read "A=5, B=****.".
  const int32_t n = r->num_ajs_fac < 0 ? 0 : r->num_ajs_fac > kMaxAcrosFactor ? kMaxAcrosFactor : r->num_ajs_fac;
  std::vector<std::string> entradas;
  for (int32_t k = 0; k < n; ++k) {
    const std::string acro = Campo(r->acros_fac[k]);
    NODO_AJUSTE* a = BuscaAjusteFactor(p_est->p_LD, acro);
    if (a != nullptr) ASERCION_TEXTO(!a->tiene_tablas, "p_ajuste->tiene_tablas == false");
    int32_t v = 0;
    const bool entero = a != nullptr && a->tipo_aj == DINT32;
    if (a != nullptr) ASERCION_TEXTO(entero, "p_ajuste->tipo_aj == DINT32");
    if (entero && LeeValorFactor(a, 0, &v)) {
      entradas.push_back(Formato("%s=%d", TextoAjuste(a, acro).c_str(), v));
    } else {
      entradas.push_back(TextoAjuste(a, acro) + "=" + kSinValorFactor);
    }
  }
  if (!entradas.empty()) texto = UneEntradas(entradas) + ".";
}

void TextoValorFactorEnumEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (!Registro(p_est, EFLOAT_FAC_ENUM, "p_est->tipo_est == EFLOAT_FAC_ENUM")) return;
  const ADIC_EFLOATFACENUM* r = p_est->inf_adic.p_adic_EFloatFacEnum;
  ASERCION_TEXTO(r->num_opciones_selector > 0 || r->num_facs_por_opcion > 0,
                 "num_opciones_selector > 0 || num_facs_por_opcion > 0");
  const LOGICAL_DEVICE* p_LD = p_est->p_LD;
  NODO_AJUSTE* sel = BuscaAjusteFactor(p_LD, Campo(r->acro_selector));
  const bool sel_ok = sel != nullptr && sel->tipo_aj == DDWORDENUM;
  ASERCION_TEXTO(sel_ok, "p_selector->tipo_aj == DDWORDENUM");
  if (!sel_ok) return;
  const int32_t tabla = DameTablaActivaEquipo(p_LD);
  int32_t valor = 0;
  // When neither copy has the selector's value its default decides the option, so a list can still
  // be given.
  if (!LeeValorFactor(sel, tabla, &valor)) valor = sel->inf_adic.p_adic_dword_enum->val_def;
  const ADIC_ENUM* ops = sel->inf_adic.p_adic_dword_enum;
  // The position of the option, not its value, picks the row of acros_facs: a value 5 held by the
  // third option reads row 2. The options of the selector and the rows of the element must
  // therefore keep the same order.
  int32_t ind_op = -1;
  for (int32_t k = 0; ops->p_ops_enum != nullptr && k < ops->num_ops; ++k) {
    if (ops->p_ops_enum[k].valor == valor) {
      ind_op = k;
      break;
    }
  }
  // A value without an option, or past the element's 8 rows, has no factors
  // to list.
  const bool op_ok = ind_op >= 0 && ind_op < kMaxFacEnum && ind_op < r->num_opciones_selector;
  ASERCION_TEXTO(op_ok, "ind_op >= 0 && ind_op < num_opciones_selector");
  if (!op_ok) return;
  const int32_t n =
      r->num_facs_por_opcion < 0 ? 0 : r->num_facs_por_opcion > kMaxFacEnum ? kMaxFacEnum : r->num_facs_por_opcion;
  std::vector<std::string> entradas;
  for (int32_t k = 0; k < n; ++k) {
    const std::string acro = Campo(r->acros_facs[ind_op][k]);
    NODO_AJUSTE* f = BuscaAjusteFactor(p_LD, acro);
    const std::string nombre = TextoAjuste(f, acro);
    int32_t v = 0;
    const bool tipo_ok = f != nullptr && (f->tipo_aj == DFLOAT || f->tipo_aj == DINT32);
    if (f != nullptr) ASERCION_TEXTO(tipo_ok, "p_ajuste->tipo_aj == DFLOAT || p_ajuste->tipo_aj == DINT32");
    if (!tipo_ok || !LeeValorFactor(f, tabla, &v)) {
      entradas.push_back(nombre + "=" + kSinValorFactor);
    } else if (f->tipo_aj == DFLOAT) {
      float real = 0;
      // The four octets are the float itself, so they are copied and not converted: 0x3F800000 is
      // 1.0, while a numeric cast would give 1065353216.
      std::memcpy(&real, &v, sizeof real);
      entradas.push_back(Formato("%s=%01.*f", nombre.c_str(), r->num_decs, static_cast<double>(real)));
    } else {
      entradas.push_back(Formato("%s=%d", nombre.c_str(), v));
    }
  }
  // Unlike the multiplier list, this one ends without a full stop.
  texto = UneEntradas(entradas);
}
