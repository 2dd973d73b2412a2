/*
 * Reads a device's state image and turns the state items a caller names into local values.
 * PideEstados drives it: PideValoresAjustes lays the profile's request blocks out as one image,
 * asks only those that hold octets the items need and marks what came, then ConvierteEstado cuts
 * each item out and converts it. The same bit arithmetic serves both halves, so the octets used to
 * choose the blocks cover those checked before reading. The active-table item takes no part in the
 * image and is asked on its own inside the item loop. The layout is written into the profile's own
 * block table, shared by every read of the object.
 */
#include "protocol/estados_p30.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "comms/segmentos_cp30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "profiles/servicios_protocolo.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"

namespace {

// The longest answer a block may expect: a 16-bit length.
constexpr int32_t kMaxLongitudBloque = 65535;
// The one request of a profile without blocks.
constexpr uint8_t kAsduEstadoCompleto = 225;
constexpr uint8_t kCausaEstadoCompleto = 129;
constexpr uint8_t kFunEstadoCompleto = 254;

// The fields of an item's parameter text, split at its commas.
std::vector<std::string> CamposParametros(const DEF_AJUSTE& info) {
  // The view ends at the terminator or at the end of the field's room, so a text that fills
  // Parametros entirely is not read past.
  const std::string_view texto(info.Parametros, strnlen(info.Parametros, sizeof info.Parametros));
  std::vector<std::string> campos;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t coma = texto.find(',', inicio);
    // Empty fields are kept: "3,,7" gives "3", "" and "7", and an empty text gives one empty
    // field, so the list is never empty.
    campos.emplace_back(texto.substr(inicio, coma == std::string_view::npos ? std::string_view::npos : coma - inicio));
    if (coma == std::string_view::npos) break;
    inicio = coma + 1;
  }
  return campos;
}

// A decimal bit number of an ORLOGICO list.
int64_t NumeroDecimal(const std::string& campo) {
  // strtoll may set errno on overflow; the old value is put back so the parse leaves no trace for
  // callers that look at errno.
  const int errno_antes = errno;
  const long long v = std::strtoll(campo.c_str(), nullptr, 10);
  errno = errno_antes;
  // Held to 32 bits, so that adding the number to an item's first bit cannot overflow 64 bits. A
  // field without digits gives 0, which names the item's first bit.
  return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
}

// The image bits of ORLOGICO, in list order, relative to the item's first
// bit. An empty text lists none.
std::vector<int64_t> BitsOrLogico(const DEF_AJUSTE& info) {
  std::vector<int64_t> bits;
  // Without this the single empty field of an empty text would be read as 0 and the item would
  // test its first bit.
  if (info.Parametros[0] == '\0') return bits;
  for (const std::string& c : CamposParametros(info)) bits.push_back(NumeroDecimal(c));
  return bits;
}

// The (target, source) pairs of BITMOVE: the fields after the first, two by
// two; an odd last field is no pair.
std::vector<std::pair<int64_t, int64_t>> ParesBitMove(const DEF_AJUSTE& info) {
  const std::vector<std::string> campos = CamposParametros(info);
  std::vector<std::pair<int64_t, int64_t>> pares;
  // With the fields X,0,5,1,9 the pairs are (0,5) and (1,9); with X,0,5,1 only (0,5), as the last
  // 1 has no partner.
  for (std::size_t i = 1; i + 1 < campos.size(); i += 2) {
    pares.emplace_back(miatoi(__FILE__, __LINE__, campos[i].c_str()), miatoi(__FILE__, __LINE__, campos[i + 1].c_str()));
  }
  return pares;
}

int64_t PrimerBit(const DEF_AJUSTE& info, int32_t posicion) {
  // For a bit array the offset counts bits, not octets: octet 10 with offset 3 gives bit 83. The
  // product is made in 64 bits so that a large position cannot overflow.
  return int64_t{8} * posicion + info.offset;
}

// The image bits a bit-array item reads (absolute), in the order it reads
// them; pares are the item's BITMOVE pairs.
std::vector<int64_t> BitsLeidos(const DEF_AJUSTE& info, int32_t posicion,
                                const std::vector<std::pair<int64_t, int64_t>>& pares) {
  const int64_t b = PrimerBit(info, posicion);
  std::vector<int64_t> bits;
  // CONV_NULL gives exactly one bit, which ExtraeValorEstado relies on when it takes the first of
  // the list. A conversion outside these three lists none, so no octet is checked for it and its
  // value stays zero.
  switch (info.TipoConversion) {
    case CONV_NULL:
      bits.push_back(b);
      break;
    case ORLOGICO:
      for (int64_t n : BitsOrLogico(info)) bits.push_back(b + n);
      break;
    case BITMOVE:
      for (const auto& par : pares) bits.push_back(b + par.second);
      break;
    default:
      break;
  }
  return bits;
}

// Floor division by 8 that also holds for bits before the image.
int64_t OctetoDeBit(int64_t bit) {
  // Bit 83 gives octet 10, bits -1 and -8 give -1, and bit -9 gives -2. Plain division would turn
  // -1 into octet 0, and a bit before the image would pass as one inside it.
  return bit >= 0 ? bit / 8 : -((-bit + 7) / 8);
}

// Whether the octet may be read: inside the image and sent by the device.
int CompruebaOcteto(int64_t octeto, const IMAGEN_ESTADO& imagen) {
  // The range test comes first because the casts below hold only for an octet that is not
  // negative.
  if (octeto < 0 || octeto >= static_cast<int64_t>(imagen.octetos.size())) return VALOR_ESTADO_FUERA_DE_IMAGEN;
  // A received list shorter than the image counts as not received for the octets it lacks.
  if (static_cast<std::size_t>(octeto) >= imagen.recibido.size() || imagen.recibido[static_cast<std::size_t>(octeto)] == 0) {
    return VALOR_ESTADO_NO_RECIBIDO;
  }
  return VALOR_ESTADO_LEIDO;
}

}  // namespace

int64_t PrimerOctetoEstado(const DEF_AJUSTE& info, int32_t posicion) {
  if (info.IDTipoDatoRemoto == ID_BSARRAY) return OctetoDeBit(PrimerBit(info, posicion));
  return int64_t{posicion} + info.offset;
}

// PideValoresAjustes uses these ranges to choose the blocks to ask. The first octet is listed even
// when the conversion reads no bit, so its block is still asked. Octets may repeat, which does no
// harm because marking a block twice changes nothing.
std::vector<std::pair<int64_t, int64_t>> OctetosEstado(const DEF_AJUSTE& info, int32_t posicion) {
  const int64_t primero = PrimerOctetoEstado(info, posicion);
  std::vector<std::pair<int64_t, int64_t>> rangos;
  if (info.IDTipoDatoRemoto == ID_BSARRAY) {
    rangos.emplace_back(primero, primero);
    const std::vector<std::pair<int64_t, int64_t>> pares =
        info.TipoConversion == BITMOVE ? ParesBitMove(info) : std::vector<std::pair<int64_t, int64_t>>{};
    for (int64_t bit : BitsLeidos(info, posicion, pares)) {
      const int64_t o = OctetoDeBit(bit);
      if (o != primero) rangos.emplace_back(o, o);
    }
  } else {
    // Size 4 from octet 20 gives [20, 23]; a size of 0 or less still gives the one octet [20, 20].
    rangos.emplace_back(primero, primero + std::max<int64_t>(info.tamanioajusteRemoto, 1) - 1);
  }
  return rangos;
}

// Both branches check everything they will touch before they copy anything, so a refusal never
// leaves a half-built value. On success *octeto is not written.
int ExtraeValorEstado(const DEF_AJUSTE& info, int32_t posicion, const IMAGEN_ESTADO& imagen,
                      std::vector<uint8_t>* valor, int32_t* conversion, int64_t* octeto) {
  valor->clear();
  *conversion = info.TipoConversion;
  // Shared way out of every refusal: it empties the value and names the octet at fault, if the
  // caller wants it.
  auto rechaza = [&](int resultado, int64_t o) {
    valor->clear();
    if (octeto != nullptr) *octeto = o;
    return resultado;
  };

  if (info.IDTipoDatoRemoto != ID_BSARRAY) {
    const int64_t primero = PrimerOctetoEstado(info, posicion);
    // A size of 0 or less makes the range empty: nothing is checked and the item counts as read,
    // with an empty value.
    const int64_t n = std::max<int64_t>(info.tamanioajusteRemoto, 0);
    // Every octet is checked before any is read: the item's whole extent
    // must have come from the device.
    for (int64_t o = primero; o < primero + n; ++o) {
      const int r = CompruebaOcteto(o, imagen);
      if (r != VALOR_ESTADO_LEIDO) return rechaza(r, o);
    }
    if (n > 0) {
      // The iterators are formed only after the loop has shown that the whole extent lies inside
      // the image.
      const auto desde = imagen.octetos.begin() + primero;
      valor->assign(desde, desde + n);
    }
    return VALOR_ESTADO_LEIDO;
  }

  const std::vector<std::pair<int64_t, int64_t>> pares =
      info.TipoConversion == BITMOVE ? ParesBitMove(info) : std::vector<std::pair<int64_t, int64_t>>{};
  // Targets must be bits 0 to 31 of the 4-octet value, since EscribeBit writes into that buffer.
  // No image octet is to blame here, so the item's first octet is reported.
  for (const auto& par : pares) {
    if (par.first < 0 || par.first >= 8 * kTamValorBits) {
      return rechaza(VALOR_ESTADO_BIT_DESTINO, PrimerOctetoEstado(info, posicion));
    }
  }
  const std::vector<int64_t> bits = BitsLeidos(info, posicion, pares);
  // Past this loop each listed bit lies in an octet the device sent, which the DameBit calls below
  // depend on.
  for (int64_t bit : bits) {
    const int r = CompruebaOcteto(OctetoDeBit(bit), imagen);
    if (r != VALOR_ESTADO_LEIDO) return rechaza(r, OctetoDeBit(bit));
  }
  // Starting from zeros matters: BITMOVE writes only its targets, ORLOGICO writes only when it
  // finds a set bit, and other conversions write nothing.
  valor->assign(kTamValorBits, 0);
  const uint8_t* p = imagen.octetos.data();
  switch (info.TipoConversion) {
    case CONV_NULL:
      (*valor)[0] = static_cast<uint8_t>(DameBit(p, static_cast<int>(bits[0])));
      break;
    case ORLOGICO:
      for (int64_t bit : bits) {
        if (DameBit(p, static_cast<int>(bit)) != 0) {
          (*valor)[0] = 1;
          break;
        }
      }
      *conversion = CONV_NULL;
      break;
    case BITMOVE: {
      // The source counts from the item's first bit, the target from bit 0 of the value. With
      // first bit 83, the pair (0,5) reads image bit 88, in octet 11, and writes value bit 0.
      const int64_t b = PrimerBit(info, posicion);
      for (const auto& [t, s] : pares) {
        EscribeBit(valor->data(), static_cast<int>(t), DameBit(p, static_cast<int>(b + s)));
      }
      *conversion = CONV_NULL;
      break;
    }
    default:
      break;
  }
  return VALOR_ESTADO_LEIDO;
}

namespace {

// Name i of the list, ended within its room even if the caller left it full.
std::string NombreEstado(CIdentificadorAjustes& estados, int32_t i) {
  const char* nombre = estados.Nombre(i);
  if (nombre == nullptr) return {};
  return std::string(nombre, strnlen(nombre, CIdentificadorAjustes::kTamNombre));
}

// A position or length as a detail of the last-error record.
int Detalle(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// A null name or one that is not in the profile's index is answered here, before GetAjusteInfo is
// called.
bool CProtocoloP30::InfoEstado(const char* nombre, DEF_AJUSTE* info) const {
  if (nombre == nullptr || indice_nombres_.find(nombre) == indice_nombres_.end()) return false;
  return GetAjusteInfo(nombre, info, __FILE__, __LINE__);
}

bool CProtocoloP30::PideValoresAjustes(uint8_t /*dir*/, CIdentificadorAjustes& estados, IMAGEN_ESTADO* imagen,
                                       int* error) {
  int error_propio = 0;
  int* time_out = error != nullptr ? error : &error_propio;
  *time_out = 0;
  IMAGEN_ESTADO imagen_propia;
  IMAGEN_ESTADO& im = imagen != nullptr ? *imagen : imagen_propia;
  // Emptied before anything can fail, so an early false leaves no octets of a former read in the
  // caller's image.
  im.octetos.clear();
  im.recibido.clear();

  std::vector<BLOQUE_ESTADO_P30>& bloques = tablas_.bloques_estado;
  if (bloques.empty()) {
    // Without blocks the device gives its whole state in one answer.
    std::vector<uint8_t> respuesta;
    const bool ok = PideValoresAjustesCP30_A127_A227(p_sesion_, p_par_eq_, &respuesta, kAsduEstadoCompleto,
                                                     kCausaEstadoCompleto, kFunEstadoCompleto, 0, time_out, 0);
    if (ok) {
      im.octetos = std::move(respuesta);
      // The answer is the image, so each of its octets counts as received.
      im.recibido.assign(im.octetos.size(), 1);
    } else {
      AnotaFalloEnlaceLectura();
    }
    return ok;
  }

  int64_t total = 0;
  for (BLOQUE_ESTADO_P30& b : bloques) {
    // A block must fit the 16-bit length of an answer; anything else cannot
    // be laid out in the image.
    if (b.les < 0 || b.les > kMaxLongitudBloque) {
      ASERCION_TEXTO(false, "les >= 0 && les <= 65535");
      return false;
    }
    // Blocks of 10, 0 and 20 octets start at 0, 10 and 10 and make an image of 30. The starts
    // never go down, which the search below needs. The marks of the last read are cleared here
    // too.
    b.inicio = static_cast<int32_t>(total);
    b.pedido = 0;
    total += b.les;
  }

  // Bounded by the list's capacity, so a count larger than its room cannot lead past it.
  const int32_t n = std::min(estados.Getnumeroajustes(), estados.capacidad);
  TrazaPrintf("identificador.Getnumeroajustes()=%d", n);
  for (int32_t i = 0; i < n; ++i) {
    const std::string nombre = NombreEstado(estados, i);
    DEF_AJUSTE info;
    if (!GetAjusteInfo(nombre.c_str(), &info, __FILE__, __LINE__)) {
      ASERCION_TEXTO(false, "FALSE");
      continue;
    }
    // The active table has its own request in PideEstados and no octets in the image.
    if (info.TipoAjuste == claves_p30::TPESTABLA) continue;
    // Every block that holds an octet the item reads is asked.
    for (const std::pair<int64_t, int64_t>& rango : OctetosEstado(info, PosicionElementoEstado(info.n_Orden))) {
      // The starts are in order and the blocks touch, so a binary search finds the first block
      // ending after the range begins. With blocks at 0 (10 octets) and 10 (20 octets), the range
      // [8, 12] starts at the first and marks both. A range wholly before or past the image marks
      // none.
      auto j = std::partition_point(bloques.begin(), bloques.end(), [&](const BLOQUE_ESTADO_P30& b) {
        return int64_t{b.inicio} + b.les <= rango.first;
      });
      for (; j != bloques.end() && j->inicio <= rango.second; ++j) {
        // An empty block can lie between two that match; it has nothing to ask.
        if (j->les > 0) j->pedido = 1;
      }
    }
  }

  // The 0xAA fill survives only in the tail of a short answer, since blocks not asked or failed
  // are zeroed. The zeros in recibido are what keep either fill from being taken as a value.
  im.octetos.assign(static_cast<std::size_t>(total), 0xAA);
  im.recibido.assign(static_cast<std::size_t>(total), 0);
  bool resultado = true;
  for (const BLOQUE_ESTADO_P30& b : bloques) {
    const auto inicio = im.octetos.begin() + b.inicio;
    if (b.pedido == 0) {
      std::fill(inicio, inicio + b.les, 0);
      continue;
    }
    std::vector<uint8_t> respuesta;
    const bool ok = PideValoresAjustesCP30_A127_A227(
        p_sesion_, p_par_eq_, &respuesta, static_cast<uint8_t>(b.tipo_id), static_cast<uint8_t>(b.causa),
        static_cast<uint8_t>(b.fun), static_cast<uint8_t>(b.inf), time_out, static_cast<uint8_t>(b.parametro));
    resultado = resultado && ok;
    if (!ok) AnotaFalloEnlaceLectura();
    if (ok) ASERCION_TEXTO(respuesta.size() == static_cast<std::size_t>(b.les), "longitudes[i] == (UINT)les");
    // An empty answer does not make the read fail, but its octets stay unreceived, so the items
    // that need them are refused later.
    if (!ok || respuesta.empty()) {
      std::fill(inicio, inicio + b.les, 0);
      continue;
    }
    // A short answer leaves the rest of its block as fill.
    const std::size_t copiados = std::min(respuesta.size(), static_cast<std::size_t>(b.les));
    // For a block of 20, an answer of 12 marks octets 0 to 11 as received and leaves 12 to 19 as
    // fill. An answer of 25 is cut to 20, because the next block starts right there.
    std::copy_n(respuesta.begin(), copiados, inicio);
    std::fill_n(im.recibido.begin() + b.inicio, copiados, 1);
  }
  return resultado;
}

// CONV_NULL needs only the change of type; any other conversion goes through
// fcnConversionRemoto2Local with the device's numbering. A failure marks the value invalid and
// records which of the two ways was taken, 0 or 1, and both types.
bool CProtocoloP30::ConvierteValorEstado(const DEF_AJUSTE& info, int32_t conversion, CDatoAjuste* remoto,
                                         CDatoAjuste* dato) const {
  const bool ok = conversion == CONV_NULL ? ConvertirRemoto2Local(dato, remoto, info)
                                          : fcnConversionRemoto2Local(info, dato, remoto, NumeracionP30(*this));
  if (!ok) {
    dato->valido = 0;
    AnotaErrorP30Texto(ERR_ERROR_REMOTO2LOCAL, info.NombreAjuste, __LINE__, conversion == CONV_NULL ? 0 : 1,
                       info.IDTipoDatoLocal, info.IDTipoDatoRemoto);
  }
  return ok;
}

bool CProtocoloP30::ConvierteEstado(const DEF_AJUSTE& info, const IMAGEN_ESTADO& imagen, CDatoAjuste* dato) {
  // The position must come from n_Orden exactly as in PideValoresAjustes, or the octets read would
  // not be those whose blocks were asked.
  const int32_t posicion = PosicionElementoEstado(info.n_Orden);
  ASERCION_TEXTO(PrimerOctetoEstado(info, posicion) < kMaxPosicionEstado, "offset < 4 * 1024");
  std::vector<uint8_t> valor;
  int32_t conversion = info.TipoConversion;
  int64_t octeto = 0;
  const int r = ExtraeValorEstado(info, posicion, imagen, &valor, &conversion, &octeto);
  if (r == VALOR_ESTADO_BIT_DESTINO) {
    // The profile's bit move cannot be made: a failed conversion.
    dato->valido = 0;
    AnotaErrorP30Texto(ERR_ERROR_REMOTO2LOCAL, info.NombreAjuste, __LINE__, 1, info.IDTipoDatoLocal,
                       info.IDTipoDatoRemoto);
    return false;
  }
  if (r != VALOR_ESTADO_LEIDO) {
    // The device's state image does not hold the item: what it gave is not
    // its value.
    dato->valido = 0;
    AnotaErrorP30Texto(ERR_PETICION_ESTADO, info.NombreAjuste, __LINE__, r, 0, Detalle(octeto),
                       Detalle(static_cast<int64_t>(imagen.octetos.size())));
    return false;
  }
  CDatoAjuste remoto;
  remoto.Reserva(static_cast<int32_t>(valor.size()));
  if (!valor.empty() && remoto.datos != nullptr) std::memcpy(remoto.datos, valor.data(), valor.size());
  // The converter sees the validity the caller's value had on entry.
  remoto.valido = dato->valido;
  // The conversion passed on is the one ExtraeValorEstado left, not the item's own: ORLOGICO and
  // BITMOVE are already done and must not be applied twice.
  return ConvierteValorEstado(info, conversion, &remoto, dato);
}

// Needs an open connection and a loaded profile, and gives false without asking when leer is 0. A
// failed image ends the read, while an item that fails by itself only makes the result false and
// the others are still delivered.
bool CProtocoloP30::PideEstados(uint8_t dir, CIdentificadorAjustes& estados, int leer) {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  if (leer == 0) return false;
  // A list without data gives 0 items, so nothing is asked and the result is true.
  const int32_t n = estados.DatosAjuste == nullptr ? 0 : std::min(estados.Getnumeroajustes(), estados.capacidad);
  // What was not read is not delivered.
  auto invalida_desde = [&](int32_t desde) {
    for (int32_t i = desde; i < n; ++i) estados.DatosAjuste[i].Ajuste.valido = 0;
  };

  IMAGEN_ESTADO imagen;
  bool con_imagen = false;
  // Several items ask for the image whatever their kinds; a single one does so only when it is
  // TPESNORMAL, so a lone active-table item costs just its own request.
  if (n > 1) {
    TrazaPrintf("PideEstadoCP30_n");
    con_imagen = true;
  } else if (n == 1) {
    DEF_AJUSTE info;
    if (GetAjusteInfo(NombreEstado(estados, 0).c_str(), &info, __FILE__, __LINE__) &&
        info.TipoAjuste == claves_p30::TPESNORMAL) {
      TrazaPrintf("PideEstadoCP30_1");
      con_imagen = true;
    }
  }
  if (con_imagen) {
    int error = 0;
    if (!PideValoresAjustes(dir, estados, &imagen, &error)) {
      if (error == 1) {
        AnotaErrorP30(ERR_NOCONEXION, __LINE__);
      } else {
        AnotaErrorP30(ERR_PETICION_ESTADO, __LINE__, 0, error);
      }
      // One failed block invalidates every item, even those whose own blocks did arrive.
      invalida_desde(0);
      return false;
    }
  }

  bool correcto = true;
  for (int32_t i = 0; i < n; ++i) {
    CDatoAjuste& dato = estados.DatosAjuste[i].Ajuste;
    DEF_AJUSTE info;
    if (!InfoEstado(NombreEstado(estados, i).c_str(), &info)) {
      dato.valido = 0;
      AnotaErrorP30(ERR_ESTADOPEDIDO_NO_ENCONTRADO, __LINE__);
      correcto = false;
      continue;
    }
    if (info.TipoAjuste == claves_p30::TPESNORMAL) {
      if (!ConvierteEstado(info, imagen, &dato)) correcto = false;
      continue;
    }
    // Items of other kinds are passed over: their value, their flag and the result stay as they
    // were.
    if (info.TipoAjuste != claves_p30::TPESTABLA) continue;
    CDatoAjuste remoto;
    remoto.Reserva(info.tamanioajusteRemoto);
    remoto.valido = dato.valido;
    ERROR_P30 error_tabla;
    uint8_t tabla = 0;
    if (PideTablaActivaCP30_A069(p_sesion_, p_par_eq_, &tabla, &error_tabla)) {
      // The active table is one octet; an item of device size 0 has no room for it.
      if (remoto.tamanio >= 1) remoto.datos[0] = tabla;
    } else {
      AnotaFalloEnlaceLectura();
      if (error_tabla.codigo == ERR_NOCONEXION) {
        // A device that stopped answering ends the whole read.
        AnotaErrorP30(ERR_NOCONEXION, __LINE__);
        // Items already delivered keep their values. If the link drops at item 2 of 5, items 2, 3
        // and 4 become invalid.
        invalida_desde(i);
        return false;
      }
      dato.valido = 0;
      AnotaErrorP30(ERR_PETICION_ESTADO_TABLA, __LINE__, 0, error_tabla.codigo);
      correcto = false;
    }
    if (!ConvierteValorEstado(info, info.TipoConversion, &remoto, &dato)) correcto = false;
  }
  return correcto;
}
