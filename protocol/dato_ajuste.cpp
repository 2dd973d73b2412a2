#include "protocol/dato_ajuste.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/avisos.h"

namespace {

struct PALABRA_TIPO {
  const char* palabra;
  int32_t codigo;
  int32_t tamanio;
};

constexpr PALABRA_TIPO kPalabrasFijas[] = {
    {"BOL", ID_BOL, 1},
    {"UI8", ID_UI8, 1},
    {"UI16", ID_UI16, 2},
    {"R32IEEESTD754", ID_R32IEEESTD754, 4},
    {"CPIINOUT", ID_CPiInOut, -1},
    {"CPISUC", ID_CPiSuc, -1},
    {"CP24HMS", ID_CP24HMS, 3},
    {"CP56TIME2A", ID_CP56TIME2A, 7},
    {"LOGICA", ID_LOGICA, -1},
    {"REGSUCESOSPPR", ID_REGSUCESOSPPR, 114},
    {"REGHISTORICOSPPR", ID_REGHISTORICOSPPR, 264},
    {"REGFALTASPPR", ID_REGFALTASPPR, 4443},
    {"SI16", ID_SI16, 2},
    {"UI32", ID_UI32, 4},
    {"BIT", ID_BIT, 1},
    {"INT", ID_INT, 4},
    {"FLOAT", ID_FLOAT, 4},
    {"UIT", ID_UIT, 4},
    {"HORA", ID_HORA, 16},
    {"HORA24", ID_HORA24, 3},
    {"REGSUCESOS", ID_REGSUCESOS, 416},
    {"REGHISTORICOS", ID_REGHISTORICOS, 276},
    {"REGFALTAS", ID_REGFALTAS, 8252},
    {"EDIG", ID_EDIG, 34816},
    {"SDIG", ID_SDIG, 70656},
    {"LEDS", ID_LEDS, 35328},
    {"DIRIP", ID_DIRIP, 4},
    {"DIRMAC", ID_DIRMAC, 6},
    {"INT16", ID_INT16, 2},
};

// The sized keywords: a prefix, a count, a suffix; the size is the count
// times the multiplier over the divisor.
struct PALABRA_MEDIDA {
  const char* prefijo;
  const char* sufijo;
  int32_t codigo;
  int32_t multiplo;
  int32_t divisor;
};

constexpr PALABRA_MEDIDA kPalabrasMedida[] = {
    {"BS", "ARRAY", ID_BSARRAY, 1, 8},
    {"OS8", "ASCII", ID_OS8ASCII, 1, 1},
    {"UI16", "ARRAY", ID_UI16ARRAY, 2, 1},
    {"BYTE", "ARRAY", ID_BYTEARRAY, 1, 1},
};

// Counts larger than this are no keyword: the sizes must stay well inside
// 32 bits.
constexpr long kMaxCuenta = 1L << 20;

}  // namespace

bool TipoDatoPorPalabra(const char* palabra, int32_t* codigo, int32_t* tamanio) {
  if (palabra == nullptr) return false;
  for (const PALABRA_TIPO& p : kPalabrasFijas) {
    if (std::strcmp(palabra, p.palabra) == 0) {
      if (codigo) *codigo = p.codigo;
      if (tamanio) *tamanio = p.tamanio;
      return true;
    }
  }
  for (const PALABRA_MEDIDA& p : kPalabrasMedida) {
    const std::size_t n_prefijo = std::strlen(p.prefijo);
    if (std::strncmp(palabra, p.prefijo, n_prefijo) != 0) continue;
    const char* cifras = palabra + n_prefijo;
    const char* fin = cifras;
    while (std::isdigit(static_cast<unsigned char>(*fin))) ++fin;
    if (fin == cifras || fin - cifras > 7 || std::strcmp(fin, p.sufijo) != 0) continue;
    const long cuenta = std::strtol(cifras, nullptr, 10);
    if (cuenta > kMaxCuenta) continue;
    if (codigo) *codigo = p.codigo;
    if (tamanio) *tamanio = static_cast<int32_t>(cuenta * p.multiplo / p.divisor);
    return true;
  }
  return false;
}

void CDatoAjuste::Libera() {
  if (propio == 1) {
    ASERCION(this->tamanio != -1);
    ASERCION(datos != NULL);
    delete[] datos;
  }
  propio = 0;
  datos = nullptr;
  tamanio = -1;
}

void CDatoAjuste::Reinicia() {
  valido = 0;
  Libera();
  tipo = -1;
  datos = nullptr;
  tamanio = 0;
}

void CDatoAjuste::Reserva(int32_t n) {
  Libera();
  if (n < 1) {
    tamanio = 0;
    return;
  }
  datos = new (std::nothrow) uint8_t[static_cast<std::size_t>(n)]();
  ASERCION(datos != NULL);
  if (datos == nullptr) {
    tamanio = 0;
    return;
  }
  propio = 1;
  tamanio = n;
}

void CDatoAjuste::Apunta(uint8_t* p, int32_t n, int32_t tipo_dato) {
  Libera();
  datos = p;
  tamanio = p == nullptr ? 0 : n;
  tipo = tipo_dato;
}

bool CIdentificadorAjustes::Inicializa(int32_t n) {
  Vacia();
  if (n < 1 || n > kMaxAjustes) AsercionFallida(__FILE__, __LINE__, "FALSE");
  if (n < 1) return false;
  DatosAjuste = new (std::nothrow) DATO_AJUSTE[static_cast<std::size_t>(n)];
  ASERCION(DatosAjuste != NULL);
  nombreAjuste = new (std::nothrow) char[static_cast<std::size_t>(n) * kTamNombre]();
  ASERCION(nombreAjuste != NULL);
  if (DatosAjuste == nullptr || nombreAjuste == nullptr) {
    Vacia();
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    DatosAjuste[i].Ajuste.tamanio = -1;
    DatosAjuste[i].Ajuste.tipo = -1;
  }
  capacidad = n;
  numeroajustes = 0;
  return true;
}

void CIdentificadorAjustes::Vacia() {
  // Every buffer is released by its destructor; the used ones are reset
  // first so an owned value is freed once.
  for (int32_t i = 0; DatosAjuste != nullptr && i < numeroajustes && i < capacidad; ++i) DatosAjuste[i].Ajuste.Reinicia();
  delete[] DatosAjuste;
  delete[] nombreAjuste;
  DatosAjuste = nullptr;
  nombreAjuste = nullptr;
  numeroajustes = 0;
  capacidad = 0;
}

char* CIdentificadorAjustes::Nombre(int32_t i) {
  if (nombreAjuste == nullptr || i < 0 || i >= capacidad) return nullptr;
  return nombreAjuste + static_cast<std::size_t>(i) * kTamNombre;
}

int DameBit(const uint8_t* octetos, int n) {
  return (octetos[n / 8] >> (n % 8)) & 1;
}

void EscribeBit(uint8_t* octetos, int n, int v) {
  const uint8_t mascara = static_cast<uint8_t>(1u << (n % 8));
  if (v) {
    octetos[n / 8] = static_cast<uint8_t>(octetos[n / 8] | mascara);
  } else {
    octetos[n / 8] = static_cast<uint8_t>(octetos[n / 8] & ~mascara);
  }
}
