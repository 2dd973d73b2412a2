/*
 * Packs texts into one byte buffer and records in a parallel array the offset at which each
 * begins. An append makes room in both arrays before it copies anything, so running out of memory
 * costs no stored text. Lookup by index goes through the offsets, while lookup by offset or by
 * content works on the buffer itself.
 */
#include "core/bolsa.h"

#include <cstring>
#include <limits>

#include "core/avisos.h"
#include "core/memoria.h"
#include "core/traductor.h"

namespace {

int32_t FaltaMemoria() {
  MensajeBox("%s", Traduce("Falta memoria"));
  return -1;
}

}  // namespace

CBolsa::~CBolsa() {
  Vacia();
}

void CBolsa::Vacia() {
  LiberaMemoria(buffer_);
  LiberaMemoria(offsets_);
  buffer_ = nullptr;
  offsets_ = nullptr;
  tam_buffer_ = tam_offsets_ = bytes_usados_ = num_cadenas_ = 0;
}

int32_t CBolsa::AnadeCadena(const char* texto) {
  if (texto == nullptr) {
    ASERCION_TEXTO(false, "texto != NULL");
    return -1;
  }
  constexpr int64_t kMaximo = std::numeric_limits<int32_t>::max();
  const int64_t necesarios = static_cast<int64_t>(bytes_usados_) + static_cast<int64_t>(std::strlen(texto)) + 1;
  // The buffer grows in whole steps, as many as the text needs: a long text
  // never overruns it.
  if (necesarios > tam_buffer_) {
    // Rounds the shortage up to whole steps: with 1000 bytes held and 2500 needed, (1500 + 999) /
    // 1000 gives 2 steps and a size of 3000. The 64-bit sums cannot wrap before the limit below is
    // applied.
    int64_t pasos = (necesarios - tam_buffer_ + kPasoBuffer - 1) / kPasoBuffer;
    int64_t nuevo = tam_buffer_ + pasos * kPasoBuffer;
    if (nuevo > kMaximo) nuevo = kMaximo;
    if (necesarios > nuevo) return FaltaMemoria();
    char* p = static_cast<char*>(ReasignaMemoria(buffer_, static_cast<std::size_t>(nuevo)));
    if (p == nullptr) return FaltaMemoria();  // the old buffer and its texts stay
    buffer_ = p;
    tam_buffer_ = static_cast<int32_t>(nuevo);
  }
  if (num_cadenas_ == tam_offsets_) {
    if (tam_offsets_ > kMaximo - kPasoOffsets) return FaltaMemoria();
    int32_t nuevo = tam_offsets_ + kPasoOffsets;
    auto* p = static_cast<int32_t*>(ReasignaMemoria(offsets_, static_cast<std::size_t>(nuevo) * sizeof(int32_t)));
    // A buffer enlarged above stays enlarged, but the count and the bytes in use have not moved.
    if (p == nullptr) return FaltaMemoria();
    offsets_ = p;
    tam_offsets_ = nuevo;
  }
  const int32_t offset = bytes_usados_;
  // The length includes the terminator, which BuscaCadena needs to step from one text to the next.
  std::memcpy(buffer_ + offset, texto, static_cast<std::size_t>(necesarios - offset));
  offsets_[num_cadenas_++] = offset;
  bytes_usados_ = static_cast<int32_t>(necesarios);
  return offset;
}

const char* CBolsa::ObtenCadena(int32_t indice) const {
  if (indice < 0 || indice >= num_cadenas_) {
    ASERCION_TEXTO(false, "indice >= 0 && indice < num_cadenas");
    return nullptr;
  }
  return buffer_ + offsets_[indice];
}

const char* CBolsa::ObtenCadenaOffset(int32_t offset_cadena) const {
  ASERCION_TEXTO(offset_cadena >= 0, "offset_cadena>=0");
  if (offset_cadena < 0) return nullptr;
  // An offset inside a text is accepted too and yields the rest of that text.
  if (offset_cadena >= bytes_usados_) {
    ASERCION_TEXTO(false, "offset_cadena < bytes_usados");
    return nullptr;
  }
  return buffer_ + offset_cadena;
}

int32_t CBolsa::BuscaCadena(const char* texto) const {
  if (texto == nullptr || num_cadenas_ == 0) return -1;
  const char* p = buffer_;
  // Texts lie in append order without gaps, so the walk counts indexes without reading the
  // offsets.
  for (int32_t i = 0; i < num_cadenas_; ++i) {
    if (std::strcmp(p, texto) == 0) return i;
    p += std::strlen(p) + 1;
  }
  return -1;
}
