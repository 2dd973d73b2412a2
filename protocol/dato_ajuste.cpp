#include "protocol/dato_ajuste.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/avisos.h"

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

void CDatoAjuste::Reserva(int32_t n, bool a_cero) {
  Libera();
  if (n < 1) {
    tamanio = 0;
    return;
  }
  datos = a_cero ? new (std::nothrow) uint8_t[static_cast<std::size_t>(n)]()
                 : new (std::nothrow) uint8_t[static_cast<std::size_t>(n)];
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
  // Zeroed as the system hands out large blocks, page by page as the names
  // are written, rather than cleared whole up front: a long list's room is
  // several megabytes of which each name uses a few bytes.
  nombreAjuste = static_cast<char*>(std::calloc(static_cast<std::size_t>(n), kTamNombre));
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
  std::free(nombreAjuste);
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
