/*
 * Builds a request list as parallel arrays plus two byte areas, one for names and one for data,
 * filled from front to back. Appending tests the limits first, then grows the storage, and only
 * then writes, so a dropped element leaves the list as it was. Offsets are the lasting record of
 * where each name and slot lies; the pointers handed out are derived from them and rebuilt
 * whenever an area grows. Emptying the list also restores the standard limits, so raised limits
 * must be set again after each emptying.
 */
#include "model/rec_env.h"

#include <algorithm>
#include <cstring>

#include "core/avisos.h"

namespace {

constexpr uint8_t kRelleno = '*';
constexpr std::size_t kElemsIniciales = 256;
constexpr std::size_t kAcrosIniciales = 4096;
constexpr std::size_t kDatosIniciales = 65536;

// The next capacity: doubled until it holds n, never beyond the limit.
std::size_t Crece(std::size_t actual, std::size_t n, std::size_t limite) {
  // Starting from at least 1 keeps the doubling from looping forever on an empty array. From 4096
  // with n = 10000 it gives 16384. The caller must have checked n against the limit, since the
  // final cut could otherwise return less than n.
  std::size_t nueva = std::max<std::size_t>(actual, 1);
  while (nueva < n) nueva *= 2;
  return std::min(nueva, limite);
}

// Four '*' bytes read as one integer, 0x2A2A2A2A, so unused lengths carry the same filling as the
// byte areas.
int32_t RellenoEntero() {
  int32_t v;
  std::memset(&v, kRelleno, sizeof v);
  return v;
}

template <class T>
void Recorta(std::vector<T>& v, int32_t limite) {
  if (v.size() <= static_cast<std::size_t>(limite)) return;
  v.resize(static_cast<std::size_t>(limite));
  v.shrink_to_fit();
}

}  // namespace

// The first allocation happens while the count is still 0, so there are no pointers to rebuild;
// Inicializa then sets the filling.
CRecEnv::CRecEnv() {
  AseguraElems(kElemsIniciales);
  AseguraAcros(kAcrosIniciales);
  AseguraDatos(kDatosIniciales);
  Inicializa();
}

void CRecEnv::Inicializa() {
  ind_gen_ = 0;
  offset_acros_ = 0;
  offset_datos_ = 0;
  descartados_ = 0;
  max_elems_ = MAX_REC_ENV_ELEMS;
  max_acros_ = MAX_REC_ENV_ACROS;
  max_datos_ = MAX_REC_ENV_DATOS;
  avisado_elems_ = false;
  avisado_acros_ = false;
  avisado_datos_ = false;
  // What a raised list took beyond the record's own areas goes back.
  Recorta(recibidos_, MAX_REC_ENV_ELEMS);
  Recorta(tam_datos_, MAX_REC_ENV_ELEMS);
  Recorta(p_acros_, MAX_REC_ENV_ELEMS);
  Recorta(p_datos_, MAX_REC_ENV_ELEMS);
  Recorta(off_acro_, MAX_REC_ENV_ELEMS);
  Recorta(off_dato_, MAX_REC_ENV_ELEMS);
  Recorta(acros_, MAX_REC_ENV_ACROS);
  Recorta(datos_, MAX_REC_ENV_DATOS);
  // The fill covers the whole allocated size, not just the part used, so a slot reserved later
  // without bytes still reads '*'. The offset arrays can keep old values because they are read
  // only below ind_gen_.
  std::fill(recibidos_.begin(), recibidos_.end(), kRelleno);
  std::fill(tam_datos_.begin(), tam_datos_.end(), RellenoEntero());
  std::fill(p_acros_.begin(), p_acros_.end(), nullptr);
  std::fill(p_datos_.begin(), p_datos_.end(), nullptr);
  std::fill(acros_.begin(), acros_.end(), static_cast<char>(kRelleno));
  std::fill(datos_.begin(), datos_.end(), kRelleno);
}

void CRecEnv::AmpliaLimites() {
  max_elems_ = MAX_AMPLIADA_ELEMS;
  max_acros_ = MAX_AMPLIADA_ACROS;
  max_datos_ = MAX_AMPLIADA_DATOS;
}

void CRecEnv::AseguraElems(std::size_t n) {
  if (n <= recibidos_.size()) return;
  const std::size_t nueva = Crece(recibidos_.size(), n, static_cast<std::size_t>(max_elems_));
  recibidos_.resize(nueva, kRelleno);
  tam_datos_.resize(nueva, RellenoEntero());
  p_acros_.resize(nueva, nullptr);
  p_datos_.resize(nueva, nullptr);
  off_acro_.resize(nueva, 0);
  off_dato_.resize(nueva, 0);
}

void CRecEnv::AseguraAcros(std::size_t n) {
  if (n <= acros_.size()) return;
  acros_.resize(Crece(acros_.size(), n, static_cast<std::size_t>(max_acros_)), static_cast<char>(kRelleno));
  // Resizing may move the area, which would leave the stored pointers dangling. Only finished
  // elements are rebuilt; the one being added gets its pointer after the growth.
  for (int32_t i = 0; i < ind_gen_; ++i) p_acros_[i] = acros_.data() + off_acro_[i];
}

void CRecEnv::AseguraDatos(std::size_t n) {
  if (n <= datos_.size()) return;
  datos_.resize(Crece(datos_.size(), n, static_cast<std::size_t>(max_datos_)), kRelleno);
  for (int32_t i = 0; i < ind_gen_; ++i) p_datos_[i] = datos_.data() + off_dato_[i];
}

void CRecEnv::AnadeElemento(const char* p_acro, int32_t tam_dato, const void* p_dato) {
  if (p_acro == nullptr) return;
  // 64-bit length, so that the sums below cannot overflow before they are compared with the
  // limits.
  const int64_t largo = static_cast<int64_t>(std::strlen(p_acro));
  bool cabe = true;

  // Each limit is tested one unit short of its area, as the record always
  // did; the element is still kept while it fits. A limit is reported once
  // in a filling: a list that overflows by thousands of elements says so
  // once, not once for each of them.
  if (!(ind_gen_ + 1 < max_elems_)) {
    if (!avisado_elems_) AsercionFallida(__FILE__, __LINE__, "ind_gen + 1 < MAX_REC_ENV_ELEMS");
    avisado_elems_ = true;
    // With the standard limit, the element at index 32767 is reported but kept, and the one at
    // index 32768 is dropped.
    if (ind_gen_ >= max_elems_) cabe = false;
  }
  if (!(offset_acros_ + largo + 1 < max_acros_)) {
    if (!avisado_acros_) AsercionFallida(__FILE__, __LINE__, "offset_acros + strlen (p_acro) + 1 < MAX_REC_ENV_ACROS");
    avisado_acros_ = true;
    if (offset_acros_ + largo + 1 > max_acros_) cabe = false;
  }
  if (tam_dato < 0) {
    AsercionFallida(__FILE__, __LINE__, "tam_dato >= 0");
    cabe = false;
  } else if (!(static_cast<int64_t>(offset_datos_) + tam_dato + 1 < max_datos_)) {
    if (!avisado_datos_) AsercionFallida(__FILE__, __LINE__, "offset_datos + tam_dato + 1 < MAX_REC_ENV_DATOS");
    avisado_datos_ = true;
    // Data has no terminator, so a slot ending exactly at the limit still fits, though it is
    // reported.
    if (static_cast<int64_t>(offset_datos_) + tam_dato > max_datos_) cabe = false;
  }
  if (!cabe) {
    ++descartados_;
    return;
  }

  AseguraElems(static_cast<std::size_t>(ind_gen_) + 1);
  AseguraAcros(static_cast<std::size_t>(offset_acros_ + largo + 1));
  AseguraDatos(static_cast<std::size_t>(offset_datos_) + static_cast<std::size_t>(tam_dato));

  const int32_t i = ind_gen_;
  recibidos_[i] = 0;
  tam_datos_[i] = tam_dato;
  off_acro_[i] = offset_acros_;
  p_acros_[i] = acros_.data() + offset_acros_;
  // The extra byte copies the name's terminator, which keeps the names separate C strings within
  // the area.
  std::memcpy(p_acros_[i], p_acro, static_cast<std::size_t>(largo) + 1);
  offset_acros_ += static_cast<int32_t>(largo) + 1;
  off_dato_[i] = offset_datos_;
  p_datos_[i] = datos_.data() + offset_datos_;
  if (p_dato != nullptr && tam_dato > 0) std::memcpy(p_datos_[i], p_dato, static_cast<std::size_t>(tam_dato));
  ++ind_gen_;
  offset_datos_ += tam_dato;
}
