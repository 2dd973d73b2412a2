/*
 * Decodes a packed block front to back with one cursor and one sticky failure flag. A read checks
 * the bytes left before it moves the cursor, and a miss goes through Falta, which reports only the
 * first one. ConsumidoExacto belongs after the last field, since it compares the final cursor with
 * the block size.
 */
#include "model/bloque_adic.h"

#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"

bool LectorBloqueAdic::Falta() {
  if (!cortado_) ASERCION_TEXTO(false, "bloque de información adicional cortado");
  cortado_ = true;
  return false;
}

bool LectorBloqueAdic::Entero(int32_t* v) {
  *v = 0;
  if (cortado_ || Restantes() < 4) return Falta();
  *v = static_cast<int32_t>(Lee32(p_ + pos_));
  pos_ += 4;
  return true;
}

bool LectorBloqueAdic::Real(float* v) {
  int32_t u = 0;
  *v = 0.0f;
  if (!Entero(&u)) return false;
  std::memcpy(v, &u, sizeof *v);
  return true;
}

bool LectorBloqueAdic::Byte(uint8_t* v) {
  *v = 0;
  return Bytes(v, 1);
}

bool LectorBloqueAdic::Bytes(void* destino, std::size_t n) {
  if (cortado_ || Restantes() < n) return Falta();
  if (destino != nullptr && n > 0) std::memcpy(destino, p_ + pos_, n);
  pos_ += n;
  return true;
}

bool LectorBloqueAdic::Texto(char* campo, std::size_t tam) {
  if (campo != nullptr && tam > 0) campo[0] = '\0';
  if (cortado_) return false;
  if (Restantes() == 0) return Falta();
  const void* fin = std::memchr(p_ + pos_, 0, Restantes());
  if (fin == nullptr) return Falta();
  // A text of 5 characters gives n 5 and moves the cursor by 6, even into a shorter field, so the
  // next field starts after the whole text.
  const std::size_t n = static_cast<const uint8_t*>(fin) - (p_ + pos_);
  if (campo != nullptr && tam > 0) {
    ASERCION_TEXTO(n < tam, "strlen (texto) < sizeof (campo)");
    const std::size_t copia = n < tam ? n : tam - 1;
    std::memcpy(campo, p_ + pos_, copia);
    campo[copia] = '\0';
  }
  pos_ += n + 1;
  return true;
}

int32_t LimitaCuenta(int32_t n, int32_t max, const char* asercion) {
  if (n < 0) {
    ASERCION_TEXTO(false, asercion);
    return 0;
  }
  if (n > max) {
    ASERCION_TEXTO(false, asercion);
    return max;
  }
  return n;
}

void LeeAcronimos(LectorBloqueAdic& b, int32_t* num, char (*acros)[96], int32_t max, const char* asercion) {
  int32_t n = 0;
  b.Entero(&n);
  *num = LimitaCuenta(n, max, asercion);
  // Runs to the raw n, not the limited *num: texts beyond max must be consumed too, or the fields
  // after the list would be misread.
  for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
    if (i < max) {
      b.Texto(acros[i], 96);
    } else {
      b.SaltaTexto();
    }
  }
}

bool ConsumidoExacto(const LectorBloqueAdic& b, int32_t tam, const char* asercion) {
  if (b.Cortado()) return false;
  const bool exacto = b.Consumidos() == (tam > 0 ? tam : 0);
  ASERCION_TEXTO(exacto, asercion);
  return exacto;
}
