/*
 * Turns numbers and raw 32-bit values from a device's records into display text. A magnitude
 * number is first looked up in the device's magnitude records; the record found there decides how
 * the value bits are read, scaled and matched with option texts, and which unit ranges apply.
 * Names take a second path, through the device's translation table and then, for some texts, the
 * program-wide translator. The history list functions join both paths, while tree paths are built
 * by climbing parent pointers. Nothing is kept between calls, and an unexpected type is reported
 * through ASERCION_TEXTO before the function goes on with a fallback.
 */
#include "model/textos_registros.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/sesion_ext.h"
#include "model/unidades.h"
#include "platform/text_encoding.h"

namespace {

// A record's text field, never read past its end.
template <std::size_t N>
std::string_view Campo(const char (&campo)[N]) {
  // A field that fills all N bytes has no terminator, so strnlen gives N. The view points into the
  // record and is not null-terminated there: copy it into a std::string before passing it as a C
  // string.
  return std::string_view(campo, strnlen(campo, N));
}

// The four bytes of a value in memory order, lowercase hex.
std::string BytesHex(uint32_t valor) {
  uint8_t b[4];
  // Copying the bytes keeps memory order, so on a little-endian machine 0x12345678 becomes
  // "78563412", not the usual number notation.
  std::memcpy(b, &valor, sizeof b);
  return Formato("%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
}

// Only for values already known not to be finite: anything that is not NaN is shown as infinite.
std::string TextoInfinitoNaN(double v) {
  return std::isnan(v) ? "*****" : "****";
}

// The first option with the value wins. The result points into the magnitude's own table and is
// null when there is no table or no match.
const OPCION_MAG* BuscaOpcion(const REC_MAG& mag, int32_t valor) {
  if (mag.p_ops == nullptr) return nullptr;
  for (int32_t i = 0; i < mag.num_ops; ++i) {
    if (mag.p_ops[i].valor == valor) return &mag.p_ops[i];
  }
  return nullptr;
}

TablaTraducciones* Traductor(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? p_LD->p_traductor : nullptr;
}

// The number prefix that the lists and exports put before a name.
std::string ConPrefijo(std::string texto, int32_t numero, bool sin_prefijo) {
  if (sin_prefijo) return texto;
  // Number 26 gives "0X001A, ". The cast gives %X the unsigned argument it expects.
  return Formato("0X%04X, ", static_cast<unsigned>(numero)) + texto;
}

// "\text" of every group from level 1 down to p_grp. A parent chain is ours,
// yet the walk stops after as many steps as levels can be.
template <class G>
std::string PathGrupos(const G* p_grp) {
  // The climb goes from the innermost group outwards, so the groups are collected first and
  // written in reverse: B inside A is collected as B, A and written "\A\B". The walk ends at the
  // first group below level 1, which keeps the root out, and a null group gives an empty path.
  std::vector<const G*> grupos;
  for (const G* g = p_grp; g != nullptr && g->nivel >= 1 && grupos.size() < 4096; g = g->p_padre) grupos.push_back(g);
  std::string path;
  for (auto it = grupos.rbegin(); it != grupos.rend(); ++it) {
    path += '\\';
    path += Campo((*it)->texto_agr);
  }
  return path;
}

// Decimals of the float magnitudes among four numbers (0 when none is).
int32_t DecimalesMagnitudes(const LOGICAL_DEVICE* p_LD, const int32_t nums[4]) {
  // Integer magnitudes are accepted but their decimals do not count: a float with 1, an integer
  // with 3 and a float with 2 give 2. Numbers without a record are skipped.
  int32_t decs = 0;
  for (int k = 0; k < 4; ++k) {
    const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, nums[k]);
    if (mag == nullptr) continue;
    if (mag->tipo_mag != MENTERO && mag->tipo_mag != MFLOAT && mag->tipo_mag != MFLOAT_DIST) {
      ASERCION_TEXTO(false, "p_mag->tipo_mag == MENTERO || p_mag->tipo_mag == MFLOAT || p_mag->tipo_mag == MFLOAT_DIST");
      continue;
    }
    if (mag->tipo_mag != MENTERO) decs = std::max(decs, mag->num_decs);
  }
  return decs;
}

// All four numbers must match in the same order, so {1, 2, -1, -1} does not find {2, 1, -1, -1}.
// The count comes from the record and is clamped before it bounds the loop.
const MED_HISTORICO* BuscaMedicion(const HISTORICO_REG& reg, const int32_t nums[4]) {
  const int32_t n = std::clamp<int32_t>(reg.n_meds, 0, MAX_MEDS_HISTORICO);
  for (int32_t i = 0; i < n; ++i) {
    if (std::equal(nums, nums + 4, reg.meds[i].num_mags)) return &reg.meds[i];
  }
  return nullptr;
}

// The first four numbers of a list that ends with -1.
std::vector<int32_t> NumerosLista(const int32_t* nums) {
  // {12, 15, -1, 7} gives 12 and 15. A list using all four places needs no -1, and a null list
  // gives an empty one.
  std::vector<int32_t> lista;
  for (int k = 0; nums != nullptr && k < 4 && nums[k] != -1; ++k) lista.push_back(nums[k]);
  return lista;
}

}  // namespace

bool DameTextoMagnitudUniv(const LOGICAL_DEVICE* p_LD, std::string* texto, int32_t num_mag_univ, bool sin_prefijo) {
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag_univ);
  // Class 'Z' skips translation altogether. The false result makes the history list functions
  // leave the name out, although the text is still set for callers that ignore the result.
  if (mag != nullptr && mag->mod_arg == 'Z') {
    *texto = ConPrefijo(std::string(Campo(mag->texto)), num_mag_univ, sin_prefijo);
    return false;
  }
  std::string nombre = TextoDeSalida(TraducePorIndice(num_mag_univ, TRD_MAGNITUD, Traductor(p_LD)));
  // A device text containing "<<<<" is dropped for the program-wide translator's text; if that is
  // empty too, a message with the number takes its place.
  if (nombre.find("<<<<") != std::string::npos) {
    nombre = TextoDeSalida(ObtenTraductor().TextoPorIndice(num_mag_univ, TRD_MAGNITUD));
    if (nombre.empty()) nombre = Formato("num_mag_univ=%d existe pero está vacía", num_mag_univ);
  }
  // The mark goes on before the number prefix, so both together read "0X001A, =(sa_001a)name".
  if (TablaTraducciones::MarcaTraduccion()) {
    nombre = Formato("=(sa_%04x)", static_cast<unsigned>(num_mag_univ)) + nombre;
  }
  *texto = ConPrefijo(std::move(nombre), num_mag_univ, sin_prefijo);
  return true;
}

std::string DameTextoSenialUniv(const LOGICAL_DEVICE* p_LD, int32_t num_senial_univ, bool sin_prefijo) {
  std::string nombre = TraducePorIndice(num_senial_univ, TRD_UNIDAD, Traductor(p_LD));
  platform::TruncateUtf8(nombre, 127);
  // LimpiaCadena works in place on the string's buffer, with the terminator counted in the size it
  // receives. The resize then sets the length to the first null; without it, a shortened name
  // would carry nulls into the later concatenations.
  LimpiaCadena(static_cast<int>(nombre.size() + 1), nombre.data());
  nombre.resize(std::strlen(nombre.c_str()));
  // The message for an empty name contains no "<<<<", so the next test leaves it as it is.
  if (nombre.empty()) nombre = Formato("num_senial_univ=%d existe pero está vacía", num_senial_univ);
  if (nombre.find("<<<<") != std::string::npos) nombre = ObtenTraductor().TextoPorIndice(num_senial_univ, TRD_UNIDAD);
  if (TablaTraducciones::MarcaTraduccion()) {
    nombre = Formato("=(sd_%04x)", static_cast<unsigned>(num_senial_univ)) + nombre;
  }
  return ConPrefijo(std::move(nombre), num_senial_univ, sin_prefijo);
}

std::string DameTextoSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_suc) {
  // An entry in the event table ends the search even when its text is empty. The two diagnostic
  // texts differ, which tells an empty table entry from an empty translation.
  if (const TIPO_SUCESO* tipo = BuscaTextoSuceso(p_LD, num_suc)) {
    if (Campo(tipo->texto).empty()) return Formato("(vacio)->num_suc=%d", num_suc);
    return std::string(Campo(tipo->texto));
  }
  std::string texto = TraducePorIndice(num_suc, TRD_SUCESO, Traductor(p_LD));
  if (texto.empty()) return Formato("(vacío, NO ausente)->num_suc=%d,0x%04x", num_suc, static_cast<unsigned>(num_suc));
  return texto;
}

std::string DameTextoSucesoLD(const LOGICAL_DEVICE* p_LD, int32_t num_suc) {
  return DameTextoSuceso(p_LD, num_suc);
}

std::string DameTextoSucesoRegistro(const LOGICAL_DEVICE* p_LD, const SUCESO_REG& reg) {
  // Only a converted event has its number looked up; otherwise the number is shown as it stands.
  if (reg.convertido) return DameTextoSuceso(p_LD, reg.num_suc);
  return Formato("<<< NC, num_suc=%06d, posic_ac_des=%02d >>>", reg.num_suc, reg.posic_ac_des);
}

std::string VuelcaSucesoRegistro(const SUCESO_REG& reg) {
  const unsigned num = static_cast<unsigned>(reg.num_suc);
  std::string texto = reg.convertido
                          ? Formato("num_suc=%06d,0x%04x", reg.num_suc, num)
                          : Formato("!!NC, num_suc=%06d,0x%04x, posic_ac_des=%02d", reg.num_suc, num, reg.posic_ac_des);
  // The count is printed as received, but the loop uses the clamped one: a count of -1 shows
  // "n_mags=-1" and lists no values.
  texto += Formato(", n_mags=%d", reg.n_mags);
  const int32_t n = std::clamp<int32_t>(reg.n_mags, 0, MAX_MAGS_SUCESO);
  for (int32_t i = 0; i < n; ++i) {
    texto += Formato("|%d:nº=%d,fb=%s", i, reg.mags[i].num_mag, BytesHex(reg.mags[i].valor).c_str());
  }
  return texto;
}

std::string TextoMarcaRegistro(int marca) {
  return marca == 1 ? "#" : " ";
}

std::string FormateaMagnitudSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_mag, const SUCESO_REG& reg, bool formateado,
                                   bool con_unidad) {
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag);
  if (mag == nullptr) return Formato("<<num_mag=%d>>", num_mag);
  const int32_t n = std::clamp<int32_t>(reg.n_mags, 0, MAX_MAGS_SUCESO);
  // If a number appears twice in the event, its first value is used. Reaching the end of the
  // clamped range means that the event does not carry the magnitude.
  const MAG_SUCESO* m = std::find_if(reg.mags, reg.mags + n, [&](const MAG_SUCESO& x) { return x.num_mag == num_mag; });
  if (m == reg.mags + n) return "***";
  if (!formateado) return BytesHex(m->valor);

  std::string texto;
  switch (mag->tipo_mag) {
    case MENTERO: {
      const int32_t v = static_cast<int32_t>(m->valor);
      // Options are compared with the raw integer, before scaling, and an option text returns at
      // once, without a unit. Otherwise raw 1234 with factor 0.1 and one decimal gives "123.4".
      if (const OPCION_MAG* op = BuscaOpcion(*mag, v)) return std::string(Campo(op->texto));
      texto = Formato("%01.*f", mag->num_decs, static_cast<double>(v) * mag->factor);
      break;
    }
    case MFLOAT: {
      const float v = std::bit_cast<float>(m->valor);
      if (!std::isfinite(v)) {
        // These markers do not return early, so they still get the unit when con_unidad is set.
        texto = TextoInfinitoNaN(v);
      } else {
        for (int32_t i = 0; mag->p_ops != nullptr && i < mag->num_ops; ++i) {
          // The float must equal the option exactly: 2.0 matches option 2, 2.5 matches none.
          // FormateaValorMagnitudFalta cuts the fraction instead.
          if (static_cast<float>(mag->p_ops[i].valor) == v) return std::string(Campo(mag->p_ops[i].texto));
        }
        texto = Formato("%01.*f", mag->num_decs, static_cast<double>(v) * mag->factor);
      }
      break;
    }
    // MFLOAT_DIST lands here too: only MENTERO and MFLOAT are formatted for events.
    default:
      ASERCION_TEXTO(false, "FALSE");
      return std::string();
  }
  if (con_unidad) {
    texto += ' ';
    // The number above is not divided by any range scale, so the unit is requested for a fixed 1.0
    // rather than for the value shown.
    texto += DameTextoUnidadMagnitud(p_LD, num_mag, 0, 1.0f);
  }
  return texto;
}

std::string FormateaValorMagnitudFalta(const LOGICAL_DEVICE* p_LD, int32_t num_mag, uint32_t valor, bool con_unidad,
                                       double* escala) {
  // Set before anything else, so that each early return leaves a scale of 1 with the caller.
  if (escala != nullptr) *escala = 1.0;
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag);
  // Without a record the word is printed as a number, highest digit first, unlike the memory order
  // of BytesHex.
  if (mag == nullptr) return Formato("%08x", valor);

  if (mag->tipo_mag == MENTERO) {
    const int32_t v = static_cast<int32_t>(valor);
    // An integer with options is never shown as a scaled number: with options 0 and 1, a value of
    // 5 gives "!!0X=5¡¡". Scaling applies only when there are no options.
    if (mag->num_ops <= 0 || mag->p_ops == nullptr) {
      return Formato("%01.*lf", mag->num_decs, static_cast<double>(mag->factor) * v);
    }
    if (const OPCION_MAG* op = BuscaOpcion(*mag, v)) return std::string(Campo(op->texto));
    return Formato("!!0X=%x¡¡", valor);
  }
  if (mag->tipo_mag != MFLOAT && mag->tipo_mag != MFLOAT_DIST) {
    ASERCION_TEXTO(false, "FALSE");
    return std::string();
  }
  const double v = std::bit_cast<float>(valor);
  // The limits apply to the raw value, before the factor. This also catches the infinities, as "<
  // 0" or "> 100"; NaN fails both comparisons and goes on to the finite test.
  if (mag->tipo_mag == MFLOAT_DIST) {
    if (v < 0) return "< 0";
    if (v > 1) return "> 100";
  }
  // Options match the value cut to an integer, which only a finite value within
  // 32 bits has: anything else is shown as infinite or not a number.
  if (!std::isfinite(v)) return TextoInfinitoNaN(v);
  // Converting a double outside the 32-bit range to an integer is undefined, hence the limits.
  // They are strict because the cast drops the fraction: -2147483648.5 still fits, and 2.7 is
  // looked up as option 2.
  if (v > -2147483649.0 && v < 2147483648.0) {
    if (const OPCION_MAG* op = BuscaOpcion(*mag, static_cast<int32_t>(v))) return std::string(Campo(op->texto));
  }
  double x = v * mag->factor;
  // The test uses the scaled value, and must come before the unit range below can divide it.
  if ((p_LD->tipo_equipo == TIPO_SEF || p_LD->tipo_equipo == TIPO_XUM) && mag->mod_arg == 'A' && x > 359.9 &&
      x < 360.1) {
    return "****";
  }
  // The range is chosen from the scaled value: if 12500 falls in a range with scale 1000, the text
  // shows 12.5 and *escala receives 1000. The unit text is not added here.
  if (con_unidad && p_LD->p_unidades != nullptr) {
    const std::vector<tramo_unidad> tramos = BuscaTramosUnidad(mag->unidades, p_LD->p_unidades);
    if (!tramos.empty()) {
      double e = 1.0;
      EligeTramoUnidad(tramos, x, nullptr, &e);
      if (escala != nullptr) *escala = e;
      x /= e;
    }
  }
  // The shorter text wins and a tie keeps the fixed form. With two decimals, 1.5 stays "1.50",
  // while 123456789012 takes 15 characters fixed and becomes "1.234568e+11".
  std::string fijo = Formato("%01.*lf", mag->num_decs, x);
  std::string exponente = Formato("%e", x);
  return exponente.size() < fijo.size() ? exponente : fijo;
}

std::string FormateaValorMagnitudUniv(const LOGICAL_DEVICE* p_LD, int32_t num_mag, uint32_t valor) {
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag);
  // No factor, options or unit are applied here. Without a record the bits are read as a signed
  // integer.
  if (mag == nullptr || mag->tipo_mag == MENTERO) return Formato("%d", static_cast<int32_t>(valor));
  if (mag->tipo_mag == MFLOAT || mag->tipo_mag == MFLOAT_DIST) {
    return Formato("%f", static_cast<double>(std::bit_cast<float>(valor)));
  }
  ASERCION_TEXTO(false, "FALSE");
  return std::string();
}

std::string FormateaValorHistorico(const HISTORICO_REG& reg, const int32_t nums[4]) {
  const MED_HISTORICO* med = BuscaMedicion(reg, nums);
  // The width pads on the left: 12.5 gives three blanks and "12.50".
  return med != nullptr ? Formato("%8.2f", static_cast<double>(med->maximo)) : "****";
}

void FormateaMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, std::string* texto_max, std::string* texto_min,
                                 const HISTORICO_REG& reg, const int32_t nums[4], bool formateado) {
  const MED_HISTORICO* med = BuscaMedicion(reg, nums);
  if (med == nullptr) {
    *texto_max = "****";
    *texto_min = "****";
    return;
  }
  // The four numbers go only into the maximum's text; the minimum's holds just its bytes.
  if (!formateado) {
    *texto_max = Formato("(%x),(%x),(%x),(%x),", static_cast<unsigned>(nums[0]), static_cast<unsigned>(nums[1]),
                         static_cast<unsigned>(nums[2]), static_cast<unsigned>(nums[3])) +
                 BytesHex(std::bit_cast<uint32_t>(med->maximo));
    *texto_min = BytesHex(std::bit_cast<uint32_t>(med->minimo));
    return;
  }
  // Both values share one count of decimals, taken from the float magnitudes among the four
  // numbers.
  const int32_t decs = DecimalesMagnitudes(p_LD, nums);
  auto texto = [decs](float v) {
    return std::isfinite(v) ? Formato("%8.*f", decs, static_cast<double>(v)) : TextoInfinitoNaN(v);
  };
  *texto_max = texto(med->maximo);
  *texto_min = texto(med->minimo);
}

std::string DameTextoUnidadMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num_mag, int /*ignorado*/, float valor) {
  const REC_MAG* mag = BuscaMagnitudPorNumUniv(p_LD, num_mag);
  if (mag == nullptr) return "*";
  ASERCION_TEXTO(p_LD->p_unidades != nullptr, "p_unidades != NULL");
  std::string nombre(Campo(mag->unidades));
  const std::vector<tramo_unidad> tramos = BuscaTramosUnidad(nombre.c_str(), p_LD->p_unidades);
  // The chosen range's text replaces the unit name. Without ranges the name itself goes on, and
  // either one is translated last.
  if (!tramos.empty()) {
    tramo_unidad elegido{};
    EligeTramoUnidad(tramos, valor, &elegido, nullptr);
    nombre = Campo(elegido.texto);
  }
  return TextoDeSalida(TraduceCadena(nombre.c_str(), TRD_DATOS, p_LD->p_traductor));
}

std::string DameTextoUnidadMagnitudes(const LOGICAL_DEVICE* p_LD, const int32_t* nums) {
  const std::vector<int32_t> lista = NumerosLista(nums);
  // An empty list asks for the unit of number -1, which is "*" when no record has that number.
  const std::string comun = DameTextoUnidadMagnitud(p_LD, lista.empty() ? -1 : lista[0], 0, 1.0f);
  for (std::size_t k = 1; k < lista.size(); ++k) {
    // The comparison is between the final translated texts, each for a value of 1, so different
    // magnitudes with the same unit text count as equal.
    if (DameTextoUnidadMagnitud(p_LD, lista[k], 0, 1.0f) != comun) return "***";
  }
  return comun;
}

std::string TextoListaMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, const int32_t* nums) {
  std::string texto = "(";
  bool primero = true;
  for (int32_t n : NumerosLista(nums)) {
    std::string nombre;
    // A skipped class 'Z' name must not leave a comma behind, so a flag rather than the position
    // decides the separator: Ia, a 'Z' magnitude and Ib give "(Ia,Ib)". The unit still covers the
    // whole list, the 'Z' magnitude included.
    if (!DameTextoMagnitudUniv(p_LD, &nombre, n, true)) continue;
    if (!primero) texto += ',';
    texto += nombre;
    primero = false;
  }
  return texto + ") " + DameTextoUnidadMagnitudes(p_LD, nums);
}

std::string TextoMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, const int32_t* nums) {
  std::string texto;
  for (int32_t n : NumerosLista(nums)) {
    std::string nombre;
    // Each name ends its own line, so the unit stands alone on the last one, even when every name
    // is skipped.
    if (DameTextoMagnitudUniv(p_LD, &nombre, n, true)) texto += nombre + "\n";
  }
  return texto + DameTextoUnidadMagnitudes(p_LD, nums);
}

std::string TextoMagnitudConUnidad(const LOGICAL_DEVICE* p_LD, int32_t num_mag) {
  std::string nombre;
  // The result is ignored on purpose of the format: a class 'Z' magnitude appears here under its
  // own record text.
  DameTextoMagnitudUniv(p_LD, &nombre, num_mag, true);
  return Formato("%s (%s)", nombre.c_str(), DameTextoUnidadMagnitud(p_LD, num_mag, 0, 1.0f).c_str());
}

std::string DamePathAjuste(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return std::string();
  const GRUPO_AJUSTES* p_grp_aju = p_ajuste->p_grp_aju;
  ASERCION_TEXTO(p_grp_aju != nullptr, "p_grp_aju != NULL");
  if (p_grp_aju != nullptr) ASERCION_TEXTO(p_grp_aju->nivel >= 1, "p_grp_aju->nivel >= 1");
  // A missing group is only reported; its path is then empty and the result is "\" plus the
  // element's text.
  return PathGrupos(p_grp_aju) + "\\" + std::string(Campo(p_ajuste->texto));
}

std::string DamePathEstado(const NODO_ESTADO* p_estado) {
  if (p_estado == nullptr) return std::string();
  const GRUPO_ESTADO* p_grp_est = p_estado->p_padre;
  ASERCION_TEXTO(p_grp_est != nullptr, "p_grp_est != NULL");
  if (p_grp_est != nullptr) ASERCION_TEXTO(p_grp_est->nivel >= 1, "p_grp_est->nivel >= 1");
  // Works as DamePathAjuste does, but climbs from the status element's p_padre.
  return PathGrupos(p_grp_est) + "\\" + std::string(Campo(p_estado->texto));
}

void PonTextoFilaSeleccionEstado(FILA_SENIAL* fila, const LOGICAL_DEVICE* p_LD) {
  if (fila == nullptr) return;
  std::string texto;
  if (fila->ind_estado == -1) {
    texto = "********************";
  } else {
    // The index may lead to something other than a status element, so the type is checked before
    // the untyped pointer is cast. The early returns below leave the row's earlier text in place.
    const ELEM_AGR e = ObtenElemAgrEst(p_LD != nullptr ? p_LD->p_grp_est : nullptr, fila->ind_estado);
    ASERCION_TEXTO(e.tipo == D_ESTADO, "p_sel_grp_est->grp_o_est == D_ESTADO");
    const NODO_ESTADO* p_est_aux = e.tipo == D_ESTADO ? static_cast<const NODO_ESTADO*>(e.p) : nullptr;
    ASERCION_TEXTO(p_est_aux != nullptr, "p_est_aux != NULL");
    if (p_est_aux == nullptr) return;
    const GRUPO_ESTADO* p_grp_est = p_est_aux->p_padre;
    ASERCION_TEXTO(p_grp_est != nullptr, "p_grp_est != NULL");
    if (p_grp_est == nullptr) return;
    ASERCION_TEXTO(p_grp_est->nivel >= 1, "p_grp_est->nivel >= 1");
    texto = PathGrupos(p_grp_est);
  }
  // One byte is held back for the terminator, which the copy includes through size() + 1.
  platform::TruncateUtf8Bytes(texto, sizeof fila->texto_estado - 1);
  std::memcpy(fila->texto_estado, texto.c_str(), texto.size() + 1);
}

void DamePathElemento(const LOGICAL_DEVICE* p_LD, std::string* texto) {
  if (p_LD == nullptr || texto == nullptr) return;
  // The text is both input and output, so the earlier path is copied before *texto is overwritten.
  std::string anterior = *texto;
  platform::TruncateUtf8Bytes(anterior, 255);
  const std::string sesion(p_LD->p_ses != nullptr ? Campo(p_LD->p_ses->nombre_ses) : std::string_view());
  const std::string nombre(Campo(p_LD->nombre));
  if (TeclasEspeciales()) {
    const std::string matricula(Campo(p_LD->matricula_equipo));
    *texto = Formato("\\%s\\%s[[%s]]\\%s", sesion.c_str(), nombre.c_str(), matricula.c_str(), anterior.c_str());
  } else {
    *texto = Formato("\\%s\\%s\\%s", sesion.c_str(), nombre.c_str(), anterior.c_str());
  }
}

void BorraFicherosOscilo(const std::string& base) {
  // Each path is built whole: a path cut to a fixed size could name, and
  // delete, another file.
  namespace fs = std::filesystem;
  auto borra = [](const std::string& path, bool avisa_ausente) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and is removed. A path whose status cannot be read counts as absent.
    if (!fs::exists(fs::symlink_status(path, ec))) {
      if (avisa_ausente) MensajeBox(TraduceFormato("%s no existe ??"), path.c_str());
      return;
    }
    // With an error code, remove reports failure by its result instead of throwing, so one file
    // that cannot be deleted does not stop the others.
    if (!fs::remove(path, ec)) MensajeBox(TraduceFormato("%s no se borra"), path.c_str());
  };
  borra(base + ".hdr", false);
  borra(base + ".cfg", true);
  borra(base + ".dat", true);
}
