#pragma once
// A table of entries (key, string, name, version, last-write time) kept in
// insertion order on three string bags and searched linearly; duplicates are
// allowed and the first match wins. Returned pointers point into the bags and
// stay valid until the next append or until the table is emptied.

#include <cstdint>

#include "core/bolsa.h"

class CClaveCadena {
 public:
  static constexpr int32_t kPaso = 10;  // entries the arrays grow by

  struct Entrada {
    const char* clave;
    const char* cadena;
    const char* nombre;
    int32_t version;
    uint32_t tiempo_bajo;
    uint32_t tiempo_alto;
  };

  CClaveCadena() = default;
  ~CClaveCadena();
  CClaveCadena(const CClaveCadena&) = delete;
  CClaveCadena& operator=(const CClaveCadena&) = delete;

  // False, and the table as it was, when memory runs out (an assertion names
  // the array that could not grow).
  bool Anade(const char* clave, const char* cadena, const char* nombre, int32_t version, uint32_t tiempo_bajo,
             uint32_t tiempo_alto);
  // sin_mayusculas 1: keys compared without regard to case.
  const char* ObtenCadena(const char* clave, int sin_mayusculas) const;
  const char* ObtenClave(const char* cadena, int sin_mayusculas) const;
  const char* ObtenNombre(const char* clave) const;
  // 0 when no entry has the key.
  int32_t ObtenVersion(const char* clave) const;
  void Vacia();

  int32_t Numero() const { return num_; }
  int32_t Capacidad() const { return capacidad_; }
  // Entry i in insertion order; all fields null and 0 outside the table.
  Entrada ObtenEntrada(int32_t indice) const;

 private:
  bool Crece();
  int32_t BuscaClave(const char* clave, bool sin_mayusculas) const;

  int32_t capacidad_ = 0;
  int32_t* p_cads_claves_ = nullptr;
  int32_t* p_cads_cadenas_ = nullptr;
  int32_t* p_cads_nombres_ = nullptr;
  int32_t* p_versiones_ = nullptr;
  uint32_t* p_time_write_ = nullptr;  // two halves per entry, low half first
  int32_t num_ = 0;
  CBolsa claves_;
  CBolsa cadenas_;
  CBolsa nombres_;
};
