// The device's historical records: the request by ASDU 78, each record from
// its device format through PPR0 to the local record, and the magnitude
// numbers made local.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "core/TraceMaker.h"
#include "model/logical_device.h"
#include "model/registros_historicos.h"
#include "model/tipos.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/peticion_regs.h"

namespace {

// The field kinds of the historical forms.
constexpr int32_t HISHORA = 0;
// A maximum field and a minimum field share one entry of the record; PPRi_2_PPR0Historicos pairs
// them.
constexpr int32_t HISMAXMAGNITUD = 1;
constexpr int32_t HISMINMAGNITUD = 2;

// Places in PPR0.
constexpr int32_t kPprHora = 0;
constexpr int32_t kTamHora = 7;
// The count is a single octet, placed right after the seven octets of the time.
constexpr int32_t kPprN = 7;
constexpr int32_t kPprEntradas = 8;
// Four two-octet magnitude numbers, then the maximum and the minimum of four octets each: 8 + 4 +
// 4 = 16.
constexpr int32_t kTamEntrada = 16;
constexpr int32_t kPprMaximo = 8;  // within an entry, after the four numbers
constexpr int32_t kPprMinimo = 12;
constexpr int32_t kTamValor = 4;

// The magnitude number that ends a list shorter than four.
constexpr uint16_t kSinMagnitud = 0xFFFF;

uint16_t Lee16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each octet is widened before its shift, so a top octet of 0x80 or more never reaches the sign
// bit of an int.
uint32_t Lee32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void Pon16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool CProtocoloP30::PideHistoricosCP30(uint8_t selector, uint8_t inf, const uint8_t desde[7], const uint8_t hasta[7],
                                       uint8_t* formato, uint8_t* tam_registro, std::vector<uint8_t>* datos,
                                       int* error, bool bandas) {
  return PideHistoricosCP30_A078(p_sesion_, p_par_eq_, selector, inf, desde, hasta, formato, tam_registro, datos,
                                 error, bandas);
}

// Looks up the setting to get its request number, turns the request into a selector and a time
// range, asks the device and converts the answer in two steps: records first, magnitude numbers
// after. With bandas it also changes the caller's peticion, clearing the low three bits of modo.
// False does not mean that nothing was delivered: records that could be converted are still handed
// over.
bool CProtocoloP30::PideHistoricos(const char* nombre, uint8_t /*dir*/, PETICION_REGS* peticion,
                                   REGHISTORICOS** registros, int32_t* n_registros, bool bandas) {
  TrazaPrintf("CProtocoloP30::PideHistoricos()");
  if (!CompruebaConexion(conexion_abierta(), perfil_cargado())) return false;
  const char* n = nombre != nullptr ? nombre : "";
  DEF_AJUSTE info;
  // The setting must exist and be of one of the two file types; its inf_peticion is what the
  // device is asked for.
  if (!GetAjusteInfo(n, &info, __FILE__, __LINE__) ||
      (info.TipoAjuste != claves_p30::TPFICHEROCP30 && info.TipoAjuste != claves_p30::TPFICHEROPRO)) {
    AnotaErrorP30Texto(ERR_FICHEROCP_NO_ENCONTRADO, n, __LINE__);
    return false;
  }
  // The band records can only be asked all together, or all pending.
  if (bandas && peticion != nullptr) peticion->modo &= ~0x7;
  uint8_t selector = 0;
  uint8_t desde[TAM_CP56TIME2A];
  uint8_t hasta[TAM_CP56TIME2A];
  // A null request is refused here like one that cannot be expressed as a selector and range;
  // desde and hasta are not used unless this call succeeds.
  if (peticion == nullptr || !SeleccionPeticionRegs(*peticion, &selector, desde, hasta)) {
    AnotaErrorP30(ERR_PETICIONHISTORICOSINCOMPATIBLE, __LINE__);
    return false;
  }

  uint8_t formato = 0;
  uint8_t tam_registro = 0;
  std::vector<uint8_t> datos;
  int error = 0;
  if (!PideHistoricosCP30(selector, info.inf_peticion, desde, hasta, &formato, &tam_registro, &datos, &error,
                          bandas)) {
    // Code 1 is recorded as a lost connection. Another code goes into the first detail of the
    // general failure.
    if (error == 1) {
      AnotaErrorP30(ERR_NOCONEXION, __LINE__);
    } else {
      AnotaErrorP30(ERR_PETICIONHISTORICOS, __LINE__, 0, error);
    }
    return false;
  }

  std::vector<REGHISTORICOS> lista;
  // A false result is kept for the return value but does not stop the work, so one bad record does
  // not cost the good ones.
  bool correcto = ConvierteRespuestaHistoricos(formato, tam_registro, datos, &lista);
  datos = {};
  const LOGICAL_DEVICE* ld = LD();
  // For these two device types the magnitude numbers stay as the device sent them.
  const bool numeros_propios = ld != nullptr && (ld->tipo_equipo == TIPO_SEF || ld->tipo_equipo == TIPO_XUM);
  if (!lista.empty() && !numeros_propios && !ConvierteMagnitudesHistoricos(lista)) correcto = false;

  // With no records the caller's pointer and count are left untouched, so the caller must set them
  // beforehand. Otherwise the array comes from new[] and passes to the caller, who must release it
  // with delete[].
  if (!lista.empty() && registros != nullptr && n_registros != nullptr) {
    *registros = new REGHISTORICOS[lista.size()];
    std::copy(lista.begin(), lista.end(), *registros);
    *n_registros = static_cast<int32_t>(lista.size());
  }
  TrazaPrintf("PideHistoricos: %d registros, %s", static_cast<int>(lista.size()), correcto ? "bien" : "con fallos");
  return correcto;
}

// Cuts the answer into pieces of tam_registro octets and takes each through PPR0 to a local
// record. A piece that fails is recorded as an error and skipped, and the result becomes false
// while the rest go on.
bool CProtocoloP30::ConvierteRespuestaHistoricos(uint8_t formato, uint8_t tam_registro,
                                                 const std::vector<uint8_t>& datos,
                                                 std::vector<REGHISTORICOS>* registros) const {
  // An empty answer means no records, which is a success; it is tested first because the record
  // size may then be 0.
  if (datos.empty()) return true;
  if (tam_registro == 0) {
    // Records of no size cannot be told apart.
    AnotaErrorP30(ERR_PETICIONHISTORICOS, __LINE__);
    return false;
  }
  // The extra place is for a shorter last piece: 50 octets in records of 20 give 2 + 1 = 3 places.
  registros->reserve(registros->size() + datos.size() / tam_registro + 1);
  bool correcto = true;
  for (std::size_t inicio = 0; inicio < datos.size(); inicio += tam_registro) {
    // The last piece takes what is left, 10 octets in that example, and the format conversion
    // decides whether that is enough.
    const int32_t tam = static_cast<int32_t>(std::min<std::size_t>(tam_registro, datos.size() - inicio));
    uint8_t ppr0[TAM_REGHISTORICOSPPR];
    int32_t longitud = 0;
    if (!PPRi_2_PPR0Historicos(datos.data() + inicio, tam, formato, &longitud, ppr0)) {
      AnotaErrorP30(ERR_HISTORICOS_PPRi_PPR0, __LINE__, 0, formato);
      correcto = false;
      continue;
    }
    REGHISTORICOS local;
    if (!PPR0_2_HistoricosLocal(ppr0, &local)) {
      AnotaErrorP30(ERR_HISTORICOS_PPR0_LOCAL, __LINE__);
      correcto = false;
      continue;
    }
    registros->push_back(local);
  }
  return correcto;
}

// Brings a record of the device's format to the common PPR0 layout: time, count, entries. Format 0
// is copied after its length is checked; another format is read field by field from the table
// campos_historicos. longitud receives the octets used from the record, and on a failure it may
// hold those used so far.
bool CProtocoloP30::PPRi_2_PPR0Historicos(const uint8_t* registro, int32_t tam_registro, int32_t formato,
                                          int32_t* longitud, uint8_t ppr0[TAM_REGHISTORICOSPPR]) const {
  int32_t usados = 0;
  if (longitud != nullptr) *longitud = 0;
  // Clearing first makes fields shorter than their place, and entries not filled, read as zero.
  std::memset(ppr0, 0, TAM_REGHISTORICOSPPR);
  if (registro == nullptr || tam_registro < 0) return false;

  if (formato == 0) {
    // Already PPR0: as long as its count says, within both records.
    if (tam_registro < kPprEntradas) return false;
    const int32_t n = registro[kPprN];
    if (n > kMaxEntradasHistoricos) return false;
    // Two entries need 8 + 16 * 2 = 40 octets; a record shorter than its own count announces is
    // refused before the copy.
    const int32_t tam = kPprEntradas + kTamEntrada * n;
    if (tam > tam_registro) return false;
    std::memcpy(ppr0, registro, static_cast<std::size_t>(tam));
    if (longitud != nullptr) *longitud = tam;
    return true;
  }

  bool hay_campos = false;
  int32_t n = 0;
  bool maximo = false;
  bool minimo = false;
  // The table gives no offsets: each field starts where the previous one of the same format ended,
  // so the table's order must be the order within the record.
  for (const CAMPO_HISTORICO& c : tablas().campos_historicos.v) {
    if (c.n_formato != formato) continue;
    hay_campos = true;
    const int32_t tam = c.tamanio;
    // Comparing with what remains keeps the sum from passing the record's end, and a negative size
    // is refused too.
    if (tam < 0 || tam > tam_registro - usados) return false;
    const uint8_t* campo = registro + usados;
    usados += tam;
    if (longitud != nullptr) *longitud = usados;
    if (c.campo == HISHORA) {
      if (tam > kTamHora) return false;
      std::memcpy(ppr0 + kPprHora, campo, static_cast<std::size_t>(tam));
      continue;
    }
    // Fields of other kinds have already moved usados on, so the next field is still found; their
    // contents are dropped.
    if (c.campo != HISMAXMAGNITUD && c.campo != HISMINMAGNITUD) continue;
    if (tam > kTamValor || n >= kMaxEntradasHistoricos) return false;
    uint8_t* entrada = ppr0 + kPprEntradas + kTamEntrada * n;
    // The four numbers come from the field table, not from the record, which carries just the
    // values.
    for (int k = 0; k < 4; ++k) Pon16(entrada + 2 * k, static_cast<uint16_t>(c.magnitud[k]));
    const bool es_maximo = c.campo == HISMAXMAGNITUD;
    uint8_t* valor = entrada + (es_maximo ? kPprMaximo : kPprMinimo);
    std::memset(valor, 0, kTamValor);
    std::memcpy(valor, campo, static_cast<std::size_t>(tam));
    (es_maximo ? maximo : minimo) = true;
    // An entry is closed once both its values have come, in either order. Until then later fields
    // write to the same entry and it is not counted.
    if (maximo && minimo) {
      ++n;
      maximo = minimo = false;
    }
  }
  ppr0[kPprN] = static_cast<uint8_t>(n);
  // False when the table has no field for this format, that is, when the format is unknown.
  return hay_campos;
}

// Reads the time through the general setting conversion, from the seven-octet CP56Time2a to the
// local form, and the entries directly. The count is checked before use and stored after the time
// has been read.
bool CProtocoloP30::PPR0_2_HistoricosLocal(const uint8_t ppr0[TAM_REGHISTORICOSPPR], REGHISTORICOS* local) const {
  *local = REGHISTORICOS{};
  const int32_t n = ppr0[kPprN];
  if (n > kMaxEntradasHistoricos) return false;
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(TAM_FECHA_HORA);
  info.tamanioajusteRemoto = kTamHora;
  uint8_t etiqueta[kTamHora];
  std::memcpy(etiqueta, ppr0 + kPprHora, sizeof etiqueta);
  CDatoAjuste remoto;
  remoto.Apunta(etiqueta, kTamHora, ID_CP56TIME2A);
  CDatoAjuste hora;
  if (!ConvertirRemoto2Local(&hora, &remoto, info) || hora.datos == nullptr ||
      !LeeFechaHora(hora.datos, static_cast<std::size_t>(hora.tamanio), &local->hora)) {
    return false;
  }
  local->n = n;
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* entrada = ppr0 + kPprEntradas + kTamEntrada * k;
    MAGNITUD_HISTORICOS& e = local->entradas[k];
    for (int i = 0; i < 4; ++i) e.num_mags[i] = Lee16(entrada + 2 * i);
    // The four octets are the bits of a 32-bit float, low octet first: 00 00 80 3F gives
    // 0x3F800000, which is 1.0.
    e.maximo = std::bit_cast<float>(Lee32(entrada + kPprMaximo));
    e.minimo = std::bit_cast<float>(Lee32(entrada + kPprMinimo));
  }
  return true;
}

// Replaces the magnitude numbers in place, one by one, by the local ones. The first number that
// cannot be converted ends the work with false.
bool CProtocoloP30::ConvierteMagnitudesHistoricos(std::vector<REGHISTORICOS>& registros) const {
  if (LD() == nullptr) {
    // Without the device's model its numbers cannot be made local.
    TrazaPrintf("ConvierteMagnitudesHistoricos: sin dispositivo lógico");
    AnotaErrorP30(ERR_MAGNITUDES_HISTORICOS, __LINE__, 0, ID_UI16, ID_UI16);
    return false;
  }
  const NUMERACION_P30 numeracion = NumeracionP30(*this);
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_UI16;
  info.IDTipoDatoRemoto = ID_UI16;
  info.tamanioajusteLocal = 2;
  info.tamanioajusteRemoto = 2;
  info.TipoConversion = CONVERSIONMAGNITUD;
  for (REGHISTORICOS& r : registros) {
    // The count is held within the entries array even if a record came with a wrong one.
    const int32_t n = std::clamp(r.n, 0, kMaxEntradasHistoricos);
    for (int32_t k = 0; k < n; ++k) {
      for (uint16_t& numero : r.entradas[k].num_mags) {
        // The end marker is no magnitude and must reach the local record unchanged.
        if (numero == kSinMagnitud) continue;
        uint8_t octetos[2];
        Pon16(octetos, numero);
        CDatoAjuste remoto;
        remoto.Apunta(octetos, 2, ID_UI16);
        CDatoAjuste local;
        if (!fcnConversionRemoto2Local(info, &local, &remoto, numeracion) || local.datos == nullptr ||
            local.tamanio < 2) {
          AnotaErrorP30(ERR_MAGNITUDES_HISTORICOS, __LINE__, 0, ID_UI16, ID_UI16);
          return false;
        }
        numero = Lee16(local.datos);
      }
    }
  }
  return true;
}
