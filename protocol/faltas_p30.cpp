// The fault records of a device: the request, the three device forms brought
// to their normalised records and to local records, the non-standard
// magnitudes, and the made-up record of a simulated device.

#include "protocol/faltas_p30.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/falta_p30.h"
#include "model/logical_device.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/peticion_regs.h"

namespace {

struct CodigoFase {
  char codigo[4];
  float valor;
};
// All three characters must match, the padding blank included: "AN" followed by a zero octet is
// none of these codes.
constexpr CodigoFase kCodigosFase[] = {
    {"AN ", 1.0F}, {"BN ", 2.0F}, {"CN ", 3.0F}, {"AB ", 4.0F}, {"BC ", 5.0F},
    {"CA ", 6.0F}, {"ABN", 7.0F}, {"BCN", 8.0F}, {"CAN", 9.0F}, {"TRF", 10.0F},
};

constexpr uint8_t kAsduFaltasCorta = 75;
constexpr uint8_t kAsduFaltasLarga = 226;
// The invented values of a simulated device's record.
constexpr float kValorSimulado = 3.5F;
constexpr uint16_t kAnioSimulado = 5;
constexpr uint8_t kCampoSimulado = 5;
constexpr int kMaxBloquesUnidades = 3;

// The result is an index into the three time tags of a record; -1 tells the field walks that the
// field is not a time.
int HoraDeCampo(int32_t campo) {
  switch (campo) {
    case FALHORAI: return HORA_INICIO;
    case FALHORAD: return HORA_DISPARO;
    case FALHORAF: return HORA_FIN;
    default: return -1;
  }
}

// Copies the field into a value of `room` octets; false when it does not fit.
bool CopiaCampo(uint8_t* destino, std::size_t room, const uint8_t* origen, int32_t tamanio) {
  // A negative size is refused before the cast, which would turn it into a huge one. A shorter
  // field fills only the first octets, so callers pass a zeroed destination.
  if (tamanio < 0 || static_cast<std::size_t>(tamanio) > room) return false;
  if (tamanio > 0) std::memcpy(destino, origen, static_cast<std::size_t>(tamanio));
  return true;
}

// A 7-octet time tag in local form; the date stays zero when the tag does
// not convert.
void EtiquetaAFecha(const uint8_t etiqueta[TAM_ETIQUETA_FALTA], FECHA_HORA* fecha) {
  // A made-up item lets the general converter do the work, so fault times are converted by the
  // same rules as any other ID_CP56TIME2A value.
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(TAM_FECHA_HORA);
  info.tamanioajusteRemoto = TAM_ETIQUETA_FALTA;
  // Declared before remoto, which is handed its address, so it is still there when remoto is
  // destroyed.
  uint8_t copia[TAM_ETIQUETA_FALTA];
  std::memcpy(copia, etiqueta, sizeof copia);
  CDatoAjuste remoto;
  remoto.Apunta(copia, TAM_ETIQUETA_FALTA, ID_CP56TIME2A);
  remoto.valido = 1;
  CDatoAjuste local;
  local.valido = 1;
  // The size is tested for being negative because the cast below would make it enormous.
  if (ConvertirRemoto2Local(&local, &remoto, info) && local.datos != nullptr && local.tamanio >= 0) {
    LeeFechaHora(local.datos, static_cast<std::size_t>(local.tamanio), fecha);
  }
}

void HorasALocal(const uint8_t horas[3][TAM_ETIQUETA_FALTA], REGFALTA_LOCAL* falta) {
  EtiquetaAFecha(horas[HORA_INICIO], &falta->inicio_falta);
  EtiquetaAFecha(horas[HORA_DISPARO], &falta->orden_disparo);
  EtiquetaAFecha(horas[HORA_FIN], &falta->fin_falta);
}

void MagnitudesALocal(const MAG_PPR0* mags, uint16_t n, const MAG_GEN_PPR0* gen, uint16_t n_gen,
                      REGFALTA_LOCAL* falta) {
  // The counts must already fit both the source and the local arrays; the callers clamp them. mags
  // may be null when n is 0, as the CP127 form passes it. Values are copied as raw octets and the
  // non-standard ones are converted later by ConvierteMagnitudesFaltas.
  falta->num_mags = n;
  for (uint16_t i = 0; i < n; ++i) {
    falta->mags[i].num_mag = mags[i].num_mag;
    std::memcpy(falta->mags[i].prefalta, mags[i].prefalta, TAM_VALOR_FALTA);
    std::memcpy(falta->mags[i].falta, mags[i].falta, TAM_VALOR_FALTA);
  }
  falta->num_mags_gen = n_gen;
  for (uint16_t i = 0; i < n_gen; ++i) {
    falta->mags_gen[i].num_mag = gen[i].num_mag;
    std::memcpy(falta->mags_gen[i].valor, gen[i].valor, TAM_VALOR_FALTA);
  }
}

// The bit of a pickup or trip signal in its class's unit block: the first
// further number of its resource line.
int32_t PosBitSenial(const REC_SEN& s) {
  return s.num_rel_1;
}

// The signal's entry checks of the unit-block forms; true when it has a
// place in a block.
bool SenialConBloque(const REC_SEN& s) {
  // Each condition is reported by its own text, then all are joined. Position 31 is the last one
  // allowed: shifting a 32-bit block by 32 or more is undefined in C++.
  const bool clase = s.clase_sen == 'A' || s.clase_sen == 'D';
  const int32_t pos = PosBitSenial(s);
  ASERCION_TEXTO(clase, "p_rec_sens[i].clase_sen == 'A' || p_rec_sens[i].clase_sen == 'D'");
  ASERCION_TEXTO(0 <= pos, "0 <= p_rec_sens[i].pos_bit");
  ASERCION_TEXTO(pos < 32, "p_rec_sens[i].pos_bit < 32");
  return clase && pos >= 0 && pos < 32;
}

// A new array holding the records (the caller frees it with delete[]), or
// null for none.
REGFALTA_LOCAL* CopiaC(const std::vector<REGFALTA_LOCAL>& v) {
  // Null stands both for an empty list and for a failed allocation, so PideFaltas calls this only
  // with records and can take null as lack of memory.
  if (v.empty()) return nullptr;
  auto* p = new (std::nothrow) REGFALTA_LOCAL[v.size()];
  // A plain octet copy, which holds only while REGFALTA_LOCAL stays trivially copyable.
  if (p != nullptr) std::memcpy(p, v.data(), v.size() * sizeof(REGFALTA_LOCAL));
  return p;
}

}  // namespace

// Turns a phase text into the number that stands for it, "ABN" into 7 for example. Only the first
// three characters of a longer field count; a null or shorter field and an unknown code all give
// 0.
float ValorCodigoFase(const uint8_t* campo, int32_t tamanio) {
  char texto[3] = {};
  const int32_t n = std::clamp<int32_t>(tamanio, 0, 3);
  if (campo != nullptr && n > 0) std::memcpy(texto, campo, static_cast<std::size_t>(n));
  if (n < 3) return 0.0F;
  for (const CodigoFase& c : kCodigosFase) {
    if (std::memcmp(texto, c.codigo, 3) == 0) return c.valor;
  }
  return 0.0F;
}

// Walks a record that describes its own length: three time tags, the signal numbers with their
// packed states, the magnitudes with pre-fault and fault values, and the general magnitudes. Each
// count is checked against the room of ppr0 and against the octets left before it is used. pos
// never passes tam, so tam - pos cannot wrap. On false, ppr0 may be partly filled and must not be
// used; octets after the last part are ignored.
bool CProtocoloP30::PPRi_2_PPR0FaltaCP30(const uint8_t* registro, std::size_t tam, REGFALTA_PPR0* ppr0) const {
  *ppr0 = REGFALTA_PPR0{};
  constexpr std::size_t kCabecera = 3 * TAM_ETIQUETA_FALTA + 2;
  if (registro == nullptr || tam < kCabecera) return false;
  std::memcpy(ppr0->horas, registro, 3 * TAM_ETIQUETA_FALTA);
  const uint16_t n = Lee16(registro + 3 * TAM_ETIQUETA_FALTA);
  if (n > MAX_SENIALES_PPR0) return false;
  std::size_t pos = kCabecera;
  // One bit per signal, rounded up to whole octets: 10 signals take 20 octets of numbers and 2 of
  // states, so 22 must remain.
  const std::size_t octetos_estado = (static_cast<std::size_t>(n) + 7) / 8;
  if (tam - pos < 2 * static_cast<std::size_t>(n) + octetos_estado) return false;
  ppr0->num_seniales = n;
  for (uint16_t i = 0; i < n; ++i, pos += 2) ppr0->seniales[i] = Lee16(registro + pos);
  std::memcpy(ppr0->estados, registro + pos, octetos_estado);
  pos += octetos_estado;

  if (tam - pos < 2) return false;
  const uint16_t m = Lee16(registro + pos);
  pos += 2;
  // An entry is 10 octets: the number in 2, the pre-fault value in 4 and the fault value in 4,
  // hence the offsets 2 and 6 below.
  if (m > MAX_MAGS_PPR0 || tam - pos < 10 * static_cast<std::size_t>(m)) return false;
  ppr0->num_mags = m;
  for (uint16_t i = 0; i < m; ++i, pos += 10) {
    ppr0->mags[i].num_mag = Lee16(registro + pos);
    std::memcpy(ppr0->mags[i].prefalta, registro + pos + 2, TAM_VALOR_FALTA);
    std::memcpy(ppr0->mags[i].falta, registro + pos + 6, TAM_VALOR_FALTA);
  }

  if (tam - pos < 2) return false;
  const uint16_t k = Lee16(registro + pos);
  pos += 2;
  // An entry is 6 octets here: the number in 2 and a single value in 4.
  if (k > MAX_MAGS_GEN_PPR0 || tam - pos < 6 * static_cast<std::size_t>(k)) return false;
  ppr0->num_mags_gen = k;
  for (uint16_t i = 0; i < k; ++i, pos += 6) {
    ppr0->mags_gen[i].num_mag = Lee16(registro + pos);
    std::memcpy(ppr0->mags_gen[i].valor, registro + pos + 2, TAM_VALOR_FALTA);
  }
  return true;
}

// Shared by the CP127 and PRO walks. The magnitudes the device uses for fault type and trip type
// arrive as a phase text, which becomes a float in the same 4 octets; any other field is copied
// raw and refused when it is wider than that.
bool CProtocoloP30::EntradaGeneralFalta(const CAMPO_REGISTRO& campo, const uint8_t* octetos,
                                        MAG_GEN_PPR0* entrada) const {
  entrada->num_mag = static_cast<uint16_t>(campo.numero);
  const int32_t num = campo.numero;
  if (num == DameNumMagTipoFalta(m_handle_LD) || num == DameNumMagTipoDisparo(m_handle_LD)) {
    const float v = ValorCodigoFase(octetos, campo.tamanio);
    std::memcpy(entrada->valor, &v, sizeof v);
    return true;
  }
  return CopiaCampo(entrada->valor, TAM_VALOR_FALTA, octetos, campo.tamanio);
}

// The record carries no counts: its layout is the profile's list of fields of the CP127 format,
// taken in list order. Fields of 7, 7 and 4 octets start at 0, 7 and 14 and need a record of 18. A
// profile without fields of that format gives false.
bool CProtocoloP30::PPRi_2_PPR0FaltaCP127(const uint8_t* registro, std::size_t tam, REGFALTA_PPR0_CP127* ppr0) const {
  *ppr0 = REGFALTA_PPR0_CP127{};
  bool hallado = false;
  std::size_t pos = 0;
  int n_gen = 0;
  for (const CAMPO_REGISTRO& c : tablas_.campos_faltas.v) {
    if (c.n_formato != FORMATO_FALTA_CP127) continue;
    hallado = true;
    // A field of no fixed size cannot be walked; one past the record cannot
    // be read.
    if (c.tamanio < 0 || registro == nullptr || static_cast<std::size_t>(c.tamanio) > tam - pos) return false;
    // The test above keeps pos within tam, so the subtraction in it cannot wrap on the next round.
    const uint8_t* octetos = registro + pos;
    const int hora = HoraDeCampo(c.campo);
    if (hora >= 0) {
      if (!CopiaCampo(ppr0->horas[hora], TAM_ETIQUETA_FALTA, octetos, c.tamanio)) return false;
    } else if (c.campo == FALMAGNITUD) {
      // One general magnitude too many refuses the whole record instead of dropping the extra one.
      if (n_gen >= MAX_MAGS_GEN_PPR0_CP127 || !EntradaGeneralFalta(c, octetos, &ppr0->mags_gen[n_gen])) return false;
      ++n_gen;
    }
    // Fields that are not kept advance the position too; otherwise everything after them would be
    // read from the wrong place.
    pos += static_cast<std::size_t>(c.tamanio);
  }
  return hallado;
}

// Walks the record like the CP127 form, but with the fields of the format the answer names. The
// signals are not listed in the record: their numbers come from the device's signal table, and
// their states are picked out of the two unit blocks once the walk has found them.
bool CProtocoloP30::PPRi_2_PPR0FaltaPRO(const uint8_t* registro, std::size_t tam, int32_t formato,
                                        REGFALTA_PPR0_PRO* ppr0) const {
  *ppr0 = REGFALTA_PPR0_PRO{};
  uint32_t bloque_d = 0;
  uint32_t bloque_a = 0;
  int bloques = 0;
  int n_pre = 0;
  bool hallado = false;
  std::size_t pos = 0;
  for (const CAMPO_REGISTRO& c : tablas_.campos_faltas.v) {
    if (c.n_formato != formato) continue;
    hallado = true;
    if (c.tamanio < 0 || registro == nullptr || static_cast<std::size_t>(c.tamanio) > tam - pos) return false;
    const uint8_t* octetos = registro + pos;
    const int hora = HoraDeCampo(c.campo);
    if (hora >= 0) {
      if (!CopiaCampo(ppr0->horas[hora], TAM_ETIQUETA_FALTA, octetos, c.tamanio)) return false;
    } else {
      switch (c.campo) {
        case FALUNIDADES: {
          // The first block is not the device's; then the trip units, then
          // the pickup units.
          uint8_t b[4] = {};
          // A block narrower than 4 octets leaves the rest of b at zero.
          if (!CopiaCampo(b, sizeof b, octetos, c.tamanio)) return false;
          const uint32_t bloque = Lee32(b);
          if (bloques == 1) bloque_d = bloque;
          if (bloques == 2) bloque_a = bloque;
          ASERCION_TEXTO(bloques < kMaxBloquesUnidades, "FALSE");
          ++bloques;
          break;
        }
        case FALMAGPOSFALTA: {
          if (ppr0->num_mags >= MAX_MAGS_PPR0_PRO) return false;
          // The entry is not cleared first: an earlier pre-fault field may already have put its
          // value there.
          MAG_PPR0& m = ppr0->mags[ppr0->num_mags];
          m.num_mag = static_cast<uint16_t>(c.numero);
          if (!CopiaCampo(m.falta, TAM_VALOR_FALTA, octetos, c.tamanio)) return false;
          ++ppr0->num_mags;
          break;
        }
        case FALMAGPREFALTA:
          // The k-th pre-fault field goes with the k-th magnitude entry,
          // whatever the order of the fault fields.
          if (n_pre >= MAX_MAGS_PPR0_PRO ||
              !CopiaCampo(ppr0->mags[n_pre].prefalta, TAM_VALOR_FALTA, octetos, c.tamanio)) {
            return false;
          }
          // Counted apart from num_mags, so the profile may list its pre-fault fields before,
          // after or among the fault fields.
          ++n_pre;
          break;
        case FALMAGNITUD:
          if (ppr0->num_mags_gen >= MAX_MAGS_GEN_PPR0_PRO ||
              !EntradaGeneralFalta(c, octetos, &ppr0->mags_gen[ppr0->num_mags_gen])) {
            return false;
          }
          ++ppr0->num_mags_gen;
          break;
        default:
          break;
      }
    }
    pos += static_cast<std::size_t>(c.tamanio);
  }
  // Tells a format the profile does not define from a record whose values are all zero.
  if (!hallado) return false;
  ASERCION_TEXTO(bloques == kMaxBloquesUnidades, "cont_bloques_bits == 3");

  const LOGICAL_DEVICE* ld = m_handle_LD;
  // Without a device or a signal table the record simply has no signals and still converts.
  const int32_t n = ld != nullptr && ld->p_rec_sens != nullptr ? ld->n_rec_sens : 0;
  // The arrays of ppr0 hold this many signals; a larger table is refused before any is written.
  if (n > MAX_ESTADOS_PPR0_PRO) return false;
  ppr0->num_seniales = static_cast<uint16_t>(std::max<int32_t>(n, 0));
  for (int32_t i = 0; i < n; ++i) {
    const REC_SEN& s = ld->p_rec_sens[i];
    ppr0->seniales[i] = static_cast<uint16_t>(s.num_sen_part);
    // A signal without a place in a block keeps its number and the state 0 left by the reset.
    if (!SenialConBloque(s)) continue;
    const uint32_t bloque = s.clase_sen == 'A' ? bloque_a : bloque_d;
    // A class 'A' signal at position 5 with a pickup block of 0x20 gives (0x20 >> 5) & 1 = 1. The
    // check above has already held the shift below 32.
    ppr0->estados[i] = static_cast<uint8_t>((bloque >> PosBitSenial(s)) & 1U);
  }
  return true;
}

void CProtocoloP30::PPR0_2_FaltaLocalCP30(const REGFALTA_PPR0& ppr0, REGFALTA_LOCAL* falta) {
  *falta = REGFALTA_LOCAL{};
  HorasALocal(ppr0.horas, falta);
  // The counts are clamped again here, so a record not filled by the walk above cannot overrun the
  // arrays.
  const uint16_t n = std::min<uint16_t>(ppr0.num_seniales, MAX_SENIALES_PPR0);
  falta->num_seniales = n;
  for (uint16_t i = 0; i < n; ++i) {
    falta->seniales[i].num_senial = ppr0.seniales[i];
    // This form packs eight states into an octet, while the PRO form has one octet per signal and
    // is copied directly.
    falta->seniales[i].estado = static_cast<uint8_t>(DameBit(ppr0.estados, i));
  }
  MagnitudesALocal(ppr0.mags, std::min<uint16_t>(ppr0.num_mags, MAX_MAGS_PPR0), ppr0.mags_gen,
                   std::min<uint16_t>(ppr0.num_mags_gen, MAX_MAGS_GEN_PPR0), falta);
}

void CProtocoloP30::PPR0_2_FaltaLocalCP127(const REGFALTA_PPR0_CP127& ppr0, REGFALTA_LOCAL* falta) {
  *falta = REGFALTA_LOCAL{};
  HorasALocal(ppr0.horas, falta);
  // This form carries no count, so all of its general entries go over, including those the profile
  // did not fill, which are as the reset left them.
  MagnitudesALocal(nullptr, 0, ppr0.mags_gen, MAX_MAGS_GEN_PPR0_CP127, falta);
}

void CProtocoloP30::PPR0_2_FaltaLocalPRO(const REGFALTA_PPR0_PRO& ppr0, REGFALTA_LOCAL* falta) {
  *falta = REGFALTA_LOCAL{};
  HorasALocal(ppr0.horas, falta);
  const uint16_t n = std::min<uint16_t>(ppr0.num_seniales, MAX_ESTADOS_PPR0_PRO);
  falta->num_seniales = n;
  for (uint16_t i = 0; i < n; ++i) {
    falta->seniales[i].num_senial = ppr0.seniales[i];
    falta->seniales[i].estado = ppr0.estados[i];
  }
  MagnitudesALocal(ppr0.mags, std::min<uint16_t>(ppr0.num_mags, MAX_MAGS_PPR0_PRO), ppr0.mags_gen,
                   std::min<uint16_t>(ppr0.num_mags_gen, MAX_MAGS_GEN_PPR0_PRO), falta);
}

// Cuts the answer into records of equal length and converts each through the form the item's kind
// calls for. A record that does not convert is noted and skipped, and the result becomes false,
// but the rest are still appended to faltas, which is not emptied first.
bool CProtocoloP30::ConvierteRegistrosFaltas(const uint8_t* datos, std::size_t total, std::size_t tam_registro,
                                             int32_t tipo, int32_t formato, std::vector<REGFALTA_LOCAL>& faltas) const {
  // No octets means no faults, which is a success.
  if (datos == nullptr || total == 0) return true;
  // A record length of 0 would keep the loop below from ever advancing.
  if (tam_registro == 0) {
    AnotaErrorP30(ERR_FALTAS_PPRi_PPR0, __LINE__, 0, formato);
    return false;
  }
  // Serves only as a detail of the error record: which device form failed.
  const int32_t ppr = tipo == claves_p30::TPFICHEROCP30    ? 0
                      : tipo == claves_p30::TPFICHEROCP127 ? FORMATO_FALTA_CP127
                                                           : formato;
  bool resultado = true;
  // A cut record at the end is one that does not convert.
  for (std::size_t pos = 0; pos < total; pos += std::min(tam_registro, total - pos)) {
    const uint8_t* registro = datos + pos;
    // With 250 octets and records of 100, the last round gets 50 and then advances by 50, ending
    // exactly at the total.
    const std::size_t tam = std::min(tam_registro, total - pos);
    REGFALTA_LOCAL falta;
    // An item kind that is none of the three leaves this false, so each of its records is noted as
    // failed.
    bool convertido = false;
    if (tipo == claves_p30::TPFICHEROCP30) {
      REGFALTA_PPR0 ppr0;
      convertido = PPRi_2_PPR0FaltaCP30(registro, tam, &ppr0);
      if (convertido) PPR0_2_FaltaLocalCP30(ppr0, &falta);
    } else if (tipo == claves_p30::TPFICHEROCP127) {
      REGFALTA_PPR0_CP127 ppr0;
      convertido = PPRi_2_PPR0FaltaCP127(registro, tam, &ppr0);
      if (convertido) PPR0_2_FaltaLocalCP127(ppr0, &falta);
    } else if (tipo == claves_p30::TPFICHEROPRO) {
      REGFALTA_PPR0_PRO ppr0;
      convertido = PPRi_2_PPR0FaltaPRO(registro, tam, formato, &ppr0);
      if (convertido) PPR0_2_FaltaLocalPRO(ppr0, &falta);
    }
    if (!convertido) {
      AnotaErrorP30(ERR_FALTAS_PPRi_PPR0, __LINE__, 0, ppr);
      resultado = false;
      continue;
    }
    faltas.push_back(falta);
  }
  return resultado;
}

namespace {

// A value of 4 octets of a non-standard magnitude into its local form: its
// first device-size octets are converted and the value receives the
// local-size octets of the result, or zeros when that fails.
bool ConvierteValorNoEstandar(const MAGNITUD_NO_ESTANDAR& m, const NUMERACION_P30& numeracion, uint8_t* valor) {
  // valor is both input and output, so its octets are saved here before it is zeroed.
  uint8_t remoto_octetos[TAM_VALOR_FALTA] = {};
  const bool cabe = m.tamanioRemoto >= 0 && m.tamanioRemoto <= TAM_VALOR_FALTA && m.tamanioLocal >= 0 &&
                    m.tamanioLocal <= TAM_VALOR_FALTA;
  if (cabe) std::memcpy(remoto_octetos, valor, static_cast<std::size_t>(m.tamanioRemoto));
  // Zeroed before the conversion, so a result shorter than 4 octets leaves zeros behind it and not
  // remains of the device value.
  std::memset(valor, 0, TAM_VALOR_FALTA);
  bool ok = false;
  // A magnitude wider than its 4-octet field has no value to convert.
  if (cabe) {
    DEF_AJUSTE info;
    info.IDTipoDatoLocal = m.IDTipoDatoLocal;
    info.IDTipoDatoRemoto = m.IDTipoDatoRemoto;
    info.tamanioajusteLocal = m.tamanioLocal;
    info.tamanioajusteRemoto = m.tamanioRemoto;
    info.TipoConversion = m.TipoConversion;
    // Stops the build if the magnitude's text could outgrow the item's field; the copy below takes
    // the whole array without looking for its end.
    static_assert(sizeof info.Parametros >= sizeof m.texto);
    std::memcpy(info.Parametros, m.texto, sizeof m.texto);
    info.Parametros[sizeof info.Parametros - 1] = '\0';
    CDatoAjuste remoto;
    remoto.Apunta(remoto_octetos, m.tamanioRemoto, m.IDTipoDatoRemoto);
    remoto.valido = 1;
    CDatoAjuste local;
    local.valido = 1;
    ok = m.TipoConversion == CONV_NULL ? ConvertirRemoto2Local(&local, &remoto, info)
                                       : fcnConversionRemoto2Local(info, &local, &remoto, numeracion);
    if (ok && local.datos != nullptr && local.tamanio > 0) {
      // Limited to the local size, which was checked above to fit the 4-octet field.
      std::memcpy(valor, local.datos, static_cast<std::size_t>(std::min(local.tamanio, m.tamanioLocal)));
    }
  }
  if (!ok) {
    std::memset(valor, 0, TAM_VALOR_FALTA);
    AnotaErrorP30(ERR_MAGNITUD_NO_ESTANDAR, __LINE__, m.n_magnitud, m.IDTipoDatoLocal, m.IDTipoDatoRemoto);
  }
  return ok;
}

}  // namespace

// Replaces in place the value of each magnitude that has an entry in the profile's non-standard
// table; the others are left as they came. It must run once per record, since a second run would
// take local values for device values.
bool CProtocoloP30::ConvierteMagnitudesFaltas(std::vector<REGFALTA_LOCAL>& faltas) const {
  // The first entry of a number is the one that counts.
  std::unordered_map<int32_t, const MAGNITUD_NO_ESTANDAR*> tabla;
  // emplace leaves an existing key alone, so a repeated number keeps its first entry. The map
  // points into the profile's vector, which must not change while it is in use.
  for (const MAGNITUD_NO_ESTANDAR& m : tablas_.magnitudes.v) tabla.emplace(m.n_magnitud, &m);
  if (tabla.empty()) return true;
  const NUMERACION_P30 numeracion = NumeracionP30(*this);
  auto busca = [&](int32_t num) -> const MAGNITUD_NO_ESTANDAR* {
    const auto it = tabla.find(num);
    return it == tabla.end() ? nullptr : it->second;
  };
  bool resultado = true;
  for (REGFALTA_LOCAL& f : faltas) {
    const uint32_t n = std::min<uint32_t>(f.num_mags_gen, MAX_MAGS_GEN_FALTA);
    for (uint32_t i = 0; i < n; ++i) {
      if (const MAGNITUD_NO_ESTANDAR* m = busca(f.mags_gen[i].num_mag)) {
        // The call stands on the left of && so that a failure does not stop the conversion of the
        // values after it.
        resultado = ConvierteValorNoEstandar(*m, numeracion, f.mags_gen[i].valor) && resultado;
      }
    }
  }
  // The first pass converts the pre-fault values of all records, the second their fault values;
  // both use the entry of the same magnitude number.
  for (int pase = 0; pase < 2; ++pase) {
    for (REGFALTA_LOCAL& f : faltas) {
      const uint32_t n = std::min<uint32_t>(f.num_mags, MAX_MAGS_FALTA);
      for (uint32_t i = 0; i < n; ++i) {
        const MAGNITUD_NO_ESTANDAR* m = busca(f.mags[i].num_mag);
        if (m == nullptr) continue;
        uint8_t* valor = pase == 0 ? f.mags[i].prefalta : f.mags[i].falta;
        resultado = ConvierteValorNoEstandar(*m, numeracion, valor) && resultado;
      }
    }
  }
  return resultado;
}

// Asks for the records of one fault item and turns them into an array that the caller frees with
// delete[]. *faltas and *num_faltas are written only when there is at least one record, so the
// caller must set them beforehand. False can still come with records, when a part of the answer
// arrived or some records did not convert.
bool CProtocoloP30::PideFaltas(const char* nombre, uint8_t /*dir*/, const PETICION_REGS& peticion,
                               REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  TrazaPrintf("PideFaltas()");
  DEF_AJUSTE info;
  uint8_t codigo = 0;
  uint8_t desde[TAM_CP56TIME2A];
  uint8_t hasta[TAM_CP56TIME2A];
  // Fills the item, the request code and the two time limits; when it refuses the request, nothing
  // is sent to the device.
  if (!PreparaPeticionRegs(*this, nombre, peticion, ERR_PETICIONFALTASINCOMPATIBLE, __LINE__, &info, &codigo, desde,
                           hasta)) {
    return false;
  }
  // Only an item whose numero1 is 75 uses that request; any other number uses 226.
  const uint8_t asdu = info.numero1 == kAsduFaltasCorta ? kAsduFaltasCorta : kAsduFaltasLarga;
  uint8_t formato = 0;
  uint16_t tam_registro = 0;
  std::vector<uint8_t> datos;
  int time_out = 0;
  // A failed read may give the part of an answer that came: it is converted,
  // and the read still fails.
  const bool pedidos = PideFaltasCP30_A075_A226(p_sesion_, p_par_eq_, asdu, asdu, codigo, info.inf_peticion, desde,
                                                hasta, &formato, &tam_registro, &datos, &time_out);
  if (!pedidos) {
    if (time_out != 0) {
      AnotaErrorP30(ERR_NOCONEXION, __LINE__);
    } else {
      AnotaErrorP30(ERR_PETICIONFALTAS, __LINE__, 0, time_out);
    }
    if (datos.empty()) return false;
  }
  TrazaPrintf("faltas: formato=%d, LES=%d, longitud=%d", formato, tam_registro, static_cast<int>(datos.size()));

  std::vector<REGFALTA_LOCAL> recogidas;
  // The kind of the item chooses the device form, while formato chooses the profile's fields for
  // the PRO form.
  bool resultado = ConvierteRegistrosFaltas(datos.data(), datos.size(), tam_registro, info.TipoAjuste, formato,
                                            recogidas);
  datos.clear();
  // The conversion comes before &&, so the records already gathered are converted even if others
  // failed.
  resultado = ConvierteMagnitudesFaltas(recogidas) && resultado;
  if (!recogidas.empty()) {
    REGFALTA_LOCAL* copia = CopiaC(recogidas);
    if (copia == nullptr) {
      ASERCION_TEXTO(false, "p_faltas != NULL");
      return false;
    }
    *faltas = copia;
    *num_faltas = static_cast<int32_t>(recogidas.size());
  }
  // True needs both a complete answer and every record and magnitude converted.
  return resultado && pedidos;
}

// Makes up one fault record for a simulated device without asking for anything: the profile's
// fields decide which times and magnitudes are filled, and the device's table gives the signals.
// The caller owns the array and frees it with delete[].
bool CProtocoloP30::ObtenBitsSeniales(const char* nombre, uint8_t /*dir*/, const PETICION_REGS& /*peticion*/,
                                      REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  DEF_AJUSTE info;
  if (!GetAjusteInfo(nombre, &info, __FILE__, __LINE__)) ASERCION_TEXTO(false, "FALSE");
  // The empty parentheses zero the record, so its counts start at 0 and fields the profile lacks
  // stay zero.
  auto* f = new (std::nothrow) REGFALTA_LOCAL[1]();
  if (f == nullptr) {
    ASERCION_TEXTO(false, "p_faltas != NULL");
    return true;
  }
  FECHA_HORA simulada{};
  simulada.anio = kAnioSimulado;
  simulada.mes = kCampoSimulado;
  simulada.dia = kCampoSimulado;
  simulada.hora = kCampoSimulado;
  simulada.minuto = kCampoSimulado;
  simulada.segundo = kCampoSimulado;
  simulada.milisegundos = kCampoSimulado;
  uint8_t valor[TAM_VALOR_FALTA];
  std::memcpy(valor, &kValorSimulado, sizeof valor);
  // The float's first octets, as many as the field takes and its value holds.
  auto pon = [&](uint8_t* destino, int32_t tamanio) {
    // A field of 2 octets takes the float's first two, one of 8 takes all four, and a negative
    // size takes none.
    std::memcpy(destino, valor, static_cast<std::size_t>(std::clamp<int32_t>(tamanio, 0, TAM_VALOR_FALTA)));
  };
  int bloques = 0;
  uint32_t n_pre = 0;
  // Unlike the walks of real records, this one does not look at the format, so the fields of every
  // format add to the one record.
  for (const CAMPO_REGISTRO& c : tablas_.campos_faltas.v) {
    switch (c.campo) {
      case FALUNIDADES:
        ASERCION_TEXTO(bloques < kMaxBloquesUnidades, "FALSE");
        ++bloques;
        break;
      case FALHORAI: f->inicio_falta = simulada; break;
      case FALHORAD: f->orden_disparo = simulada; break;
      case FALHORAF: f->fin_falta = simulada; break;
      case FALMAGPOSFALTA:
        // A profile of more fields than the record holds fills what it holds.
        if (f->num_mags < MAX_MAGS_FALTA) {
          f->mags[f->num_mags].num_mag = c.numero;
          pon(f->mags[f->num_mags].falta, c.tamanio);
          ++f->num_mags;
        }
        break;
      case FALMAGPREFALTA:
        // The pre-fault values have their own index, so the k-th goes with the k-th magnitude
        // entry, as in the PRO walk.
        if (n_pre < MAX_MAGS_FALTA) pon(f->mags[n_pre++].prefalta, c.tamanio);
        break;
      case FALMAGNITUD:
        if (f->num_mags_gen < MAX_MAGS_GEN_FALTA) {
          f->mags_gen[f->num_mags_gen].num_mag = c.numero;
          pon(f->mags_gen[f->num_mags_gen].valor, c.tamanio);
          ++f->num_mags_gen;
        }
        break;
      default:
        break;
    }
  }
  ASERCION_TEXTO(bloques == kMaxBloquesUnidades, "cont_bloques_bits == 3");
  const LOGICAL_DEVICE* ld = m_handle_LD;
  // A signal table larger than the record is cut to its room here, where the PRO walk refuses it.
  const int32_t n = ld != nullptr && ld->p_rec_sens != nullptr ? std::min(ld->n_rec_sens, MAX_SENIALES_FALTA) : 0;
  for (int32_t i = 0; i < n; ++i) {
    const REC_SEN& s = ld->p_rec_sens[i];
    // Called only for the checks it reports; the signal is recorded as active whatever the
    // outcome.
    SenialConBloque(s);
    f->seniales[i].num_senial = s.num_sen_part;
    f->seniales[i].estado = 1;
  }
  // A negative table count must become 0 before the cast, which would otherwise make it a huge
  // number of signals.
  f->num_seniales = static_cast<uint32_t>(std::max<int32_t>(n, 0));
  *faltas = f;
  *num_faltas = 1;
  return true;
}
