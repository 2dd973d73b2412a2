#pragma once
// A bag of many short texts kept back to back in one growing buffer, each
// with its terminator, found by index or by byte offset. Texts are never
// removed one by one. Pointers handed out stay valid until the next append
// (which may move the buffer) or until the bag is emptied.

#include <cstdint>

class CBolsa {
 public:
  static constexpr int32_t kPasoBuffer = 1000;  // bytes the buffer grows by
  static constexpr int32_t kPasoOffsets = 10;   // entries the offsets grow by

  CBolsa() = default;
  ~CBolsa();
  CBolsa(const CBolsa&) = delete;
  CBolsa& operator=(const CBolsa&) = delete;

  // Appends a copy of the text and returns its byte offset; -1 when there is
  // no memory for it ("Falta memoria" is shown), the bag unchanged.
  int32_t AnadeCadena(const char* texto);
  // Null (after an assertion report) for an index outside the bag.
  const char* ObtenCadena(int32_t indice) const;
  // Null (after an assertion report) for an offset outside the bytes in use.
  const char* ObtenCadenaOffset(int32_t offset_cadena) const;
  // Index of the first text equal to the given one (exact); -1 when absent.
  int32_t BuscaCadena(const char* texto) const;
  // Frees the buffers; the bag is empty and usable again.
  void Vacia();

  int32_t Numero() const { return num_cadenas_; }
  int32_t BytesUsados() const { return bytes_usados_; }
  int32_t CapacidadBuffer() const { return tam_buffer_; }
  int32_t CapacidadOffsets() const { return tam_offsets_; }

 private:
  char* buffer_ = nullptr;
  int32_t* offsets_ = nullptr;
  int32_t tam_buffer_ = 0;
  int32_t tam_offsets_ = 0;
  int32_t bytes_usados_ = 0;
  int32_t num_cadenas_ = 0;
};
