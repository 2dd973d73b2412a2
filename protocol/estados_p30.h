#pragma once
// The state image of a device (the answers of the state request blocks of
// its profile, one after the other) and the device value of one state item
// taken out of it. The image comes from the device: every octet and bit an
// item names is checked against it before it is read.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/def_ajuste.h"

// The state image: its octets and, octet by octet, 1 where the device sent
// it. The share of a block that was not asked, and the tail of a block that
// came back short, are fill and never read as a value.
struct IMAGEN_ESTADO {
  std::vector<uint8_t> octetos;
  std::vector<uint8_t> recibido;
};

// A state item should start below this octet of the image.
constexpr int64_t kMaxPosicionEstado = 4 * 1024;
// The device value of a bit-array state item.
constexpr int32_t kTamValorBits = 4;

// What taking a state item's device value out of the image gave.
enum RESULTADO_VALOR_ESTADO : int {
  VALOR_ESTADO_LEIDO = 0,
  // An octet or bit of the item lies before the image or past its end.
  VALOR_ESTADO_FUERA_DE_IMAGEN = 1,
  // An octet of the item is fill: the device did not send it.
  VALOR_ESTADO_NO_RECIBIDO = 2,
  // A BITMOVE pair names a target bit outside the 4-octet value.
  VALOR_ESTADO_BIT_DESTINO = 3,
};

// The first octet of a state item whose element starts at octet posicion:
// posicion + offset, or for ID_BSARRAY the octet of its first bit
// 8 posicion + offset.
int64_t PrimerOctetoEstado(const DEF_AJUSTE& info, int32_t posicion);

// The image octets a state item reads, as [first, last] ranges: its
// tamanioajusteRemoto octets from its first octet, or for ID_BSARRAY the
// octets of the bits its conversion reads. Always holds the first octet.
std::vector<std::pair<int64_t, int64_t>> OctetosEstado(const DEF_AJUSTE& info, int32_t posicion);

// The device value of a TPESNORMAL item whose element starts at octet
// posicion: its tamanioajusteRemoto octets, or for ID_BSARRAY 4 octets built
// from image bits (NULL: octet 0 = the first bit; ORLOGICO: octet 0 = 1 when
// any listed bit is set; BITMOVE: each (target, source) pair moves one bit;
// any other conversion: 4 zero octets). *conversion receives the conversion
// still to apply (ORLOGICO and BITMOVE are done here and leave NULL). On a
// refusal nothing past the image is read, *valor is empty and *octeto (when
// given) holds the offending octet.
int ExtraeValorEstado(const DEF_AJUSTE& info, int32_t posicion, const IMAGEN_ESTADO& imagen,
                      std::vector<uint8_t>* valor, int32_t* conversion, int64_t* octeto);
