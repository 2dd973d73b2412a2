#pragma once
// One value in either of its two forms (the local form the model and editors
// hold, the device form that travels in the ASDUs), the list of named values
// the session facade hands to the protocol object, the data-type codes and
// the conversion kinds of the protocol part of a profile.

#include <cstdint>

#include "model/recursos.h"

// Data-type codes: below 100 device forms, above 100 local forms.
enum TIPO_DATO_P30 : int32_t {
  ID_BOL = 1,
  ID_UI8 = 2,
  ID_UI16 = 3,
  ID_R32IEEESTD754 = 4,
  ID_BSARRAY = 5,
  ID_OS8ASCII = 6,
  ID_CPiInOut = 7,
  ID_CPiSuc = 8,
  ID_CP24HMS = 9,
  ID_CP56TIME2A = 10,
  ID_LOGICA = 11,
  ID_REGSUCESOSPPR = 12,
  ID_REGHISTORICOSPPR = 13,
  ID_REGFALTASPPR = 14,
  ID_UI16ARRAY = 15,
  ID_BYTEARRAY = 16,
  ID_SI16 = 17,
  ID_UI32 = 18,
  ID_BIT = 101,
  ID_INT = 102,
  ID_FLOAT = 103,
  ID_UIT = 104,
  ID_HORA = 105,
  ID_HORA24 = 106,
  ID_REGSUCESOS = 107,
  ID_REGHISTORICOS = 108,
  ID_REGFALTAS = 109,
  ID_EDIG = 110,
  ID_SDIG = 111,
  ID_LEDS = 112,
  ID_ASCII = 113,
  ID_BYTES = 114,
  ID_DIRIP = 115,
  ID_DIRMAC = 116,
  ID_INT16 = 117,
};

// Conversion kinds of an item.
enum TIPO_CONVERSION_P30 : int32_t {
  CONV_NULL = 0,
  CONVERSIONENUMERADA = 1,
  OFFSETESCALADO = 2,
  ORLOGICO = 3,
  BITMOVE = 4,
  CONVERSIONMAGNITUD = 5,
  CONVERSIONSENIAL = 6,
  CONSTANTE = 7,
};


// One value. The octets belong to the buffer only while propio is 1; a
// caller may point datos at a variable of its own (propio 0).
class CDatoAjuste {
 public:
  CDatoAjuste() = default;
  ~CDatoAjuste() { Reinicia(); }
  CDatoAjuste(const CDatoAjuste&) = delete;
  CDatoAjuste& operator=(const CDatoAjuste&) = delete;

  // Frees owned octets; then datos null, tamanio -1, propio 0.
  void Libera();
  // valido 0, octets freed, tipo -1, tamanio 0.
  void Reinicia();
  // n octets of its own (none for n below 1), zero unless the caller
  // writes every one of them straight away (a_cero false).
  void Reserva(int32_t n, bool a_cero = true);
  // Points at the caller's octets (not owned).
  void Apunta(uint8_t* p, int32_t n, int32_t tipo_dato);

  uint8_t* datos = nullptr;
  int32_t tamanio = 0;
  uint8_t propio = 0;
  int32_t tipo = -1;
  uint8_t valido = 0;
};

struct DATO_AJUSTE {
  CDatoAjuste Ajuste;
};

// Named values: name i (500 octets, NUL-terminated) goes with value i.
class CIdentificadorAjustes {
 public:
  static constexpr int32_t kTamNombre = 500;
  static constexpr int32_t kMaxAjustes = 35000;

  CIdentificadorAjustes() = default;
  ~CIdentificadorAjustes() { Vacia(); }
  CIdentificadorAjustes(const CIdentificadorAjustes&) = delete;
  CIdentificadorAjustes& operator=(const CIdentificadorAjustes&) = delete;

  // Room for n names and values, none in use. A count outside 1..35000 is
  // reported; 0 or less leaves empty lists.
  bool Inicializa(int32_t n);
  // Frees both lists.
  void Vacia();
  int32_t Getnumeroajustes() const { return numeroajustes; }
  // Name i; null outside the capacity.
  char* Nombre(int32_t i);

  char* nombreAjuste = nullptr;
  DATO_AJUSTE* DatosAjuste = nullptr;
  int32_t numeroajustes = 0;
  int32_t capacidad = 0;
};

struct LOGICAL_DEVICE;

// The device's own numbering of signals and magnitudes and the local
// (universal) one: what the conversions and the device items of a
// configuration need to translate one into the other.
struct NUMERACION_P30 {
  int32_t primera_senial_part = 0;
  int32_t primera_mag_part = 0;
  int32_t senial_nula_univ = 32767;
  int32_t senial_nula_part = 2047;
  int32_t mag_nula_univ = 511;
  int32_t mag_nula_part = 255;
  int32_t offset_universal_sens = 0;
  int32_t offset_universal_mags = 0;
  const LOGICAL_DEVICE* LD = nullptr;
  // The resource signals, for the device items of a configuration.
  int32_t n_seniales = 0;
  const REC_SEN* seniales = nullptr;
};

// Bit n mod 8 of octet n div 8.
int DameBit(const uint8_t* octetos, int n);
void EscribeBit(uint8_t* octetos, int n, int v);
