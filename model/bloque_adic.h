#pragma once
// Reading of a packed additional-information block (the profile side packs
// it): integers and reals of 4 bytes little-endian, texts up to their zero
// byte, single bytes. The reader never goes past the block: the first field
// that does not fit is reported once, and every later read gives nothing.

#include <cstddef>
#include <cstdint>

class LectorBloqueAdic {
 public:
  LectorBloqueAdic(const uint8_t* datos, int32_t tam)
      : p_(datos), tam_(datos != nullptr && tam > 0 ? static_cast<std::size_t>(tam) : 0) {}

  // False, value set to 0, when the block has run out.
  bool Entero(int32_t* v);
  bool Real(float* v);
  // One byte; n bytes into destino (null skips them).
  bool Byte(uint8_t* v);
  bool Bytes(void* destino, std::size_t n);
  // A text into a field of tam bytes; one longer than the field is reported
  // and cut. Null campo skips the text. False, field empty, when the block
  // ends before the text's zero byte.
  bool Texto(char* campo, std::size_t tam);
  template <std::size_t N>
  bool Texto(char (&campo)[N]) {
    return Texto(campo, N);
  }
  bool SaltaTexto() { return Texto(nullptr, 0); }

  // Bytes read so far; the block was cut short when a read failed.
  int32_t Consumidos() const { return static_cast<int32_t>(pos_); }
  std::size_t Restantes() const { return tam_ - pos_; }
  bool Cortado() const { return cortado_; }

 private:
  bool Falta();
  const uint8_t* p_;
  std::size_t tam_;
  std::size_t pos_ = 0;
  bool cortado_ = false;
};

// A count read from a block, limited to the room of its record: a negative
// count is reported and taken as 0, one above max is reported (with the
// assertion text given) and taken as max.
int32_t LimitaCuenta(int32_t n, int32_t max, const char* asercion);

// A counted list of acronyms into a room of max entries of 96 bytes; those
// beyond it are read and dropped, a count above max is reported.
void LeeAcronimos(LectorBloqueAdic& b, int32_t* num, char (*acros)[96], int32_t max, const char* asercion);

// The block must be used up exactly (reported with the assertion text given
// when not); a cut block was reported already. True when it was.
bool ConsumidoExacto(const LectorBloqueAdic& b, int32_t tam, const char* asercion);
