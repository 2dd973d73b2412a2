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
  std::size_t nueva = std::max<std::size_t>(actual, 1);
  while (nueva < n) nueva *= 2;
  return std::min(nueva, limite);
}

int32_t RellenoEntero() {
  int32_t v;
  std::memset(&v, kRelleno, sizeof v);
  return v;
}

}  // namespace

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
  std::fill(recibidos_.begin(), recibidos_.end(), kRelleno);
  std::fill(tam_datos_.begin(), tam_datos_.end(), RellenoEntero());
  std::fill(p_acros_.begin(), p_acros_.end(), nullptr);
  std::fill(p_datos_.begin(), p_datos_.end(), nullptr);
  std::fill(acros_.begin(), acros_.end(), static_cast<char>(kRelleno));
  std::fill(datos_.begin(), datos_.end(), kRelleno);
}

void CRecEnv::AseguraElems(std::size_t n) {
  if (n <= recibidos_.size()) return;
  const std::size_t nueva = Crece(recibidos_.size(), n, MAX_REC_ENV_ELEMS);
  recibidos_.resize(nueva, kRelleno);
  tam_datos_.resize(nueva, RellenoEntero());
  p_acros_.resize(nueva, nullptr);
  p_datos_.resize(nueva, nullptr);
  off_acro_.resize(nueva, 0);
  off_dato_.resize(nueva, 0);
}

void CRecEnv::AseguraAcros(std::size_t n) {
  if (n <= acros_.size()) return;
  acros_.resize(Crece(acros_.size(), n, MAX_REC_ENV_ACROS), static_cast<char>(kRelleno));
  for (int32_t i = 0; i < ind_gen_; ++i) p_acros_[i] = acros_.data() + off_acro_[i];
}

void CRecEnv::AseguraDatos(std::size_t n) {
  if (n <= datos_.size()) return;
  datos_.resize(Crece(datos_.size(), n, MAX_REC_ENV_DATOS), kRelleno);
  for (int32_t i = 0; i < ind_gen_; ++i) p_datos_[i] = datos_.data() + off_dato_[i];
}

void CRecEnv::AnadeElemento(const char* p_acro, int32_t tam_dato, const void* p_dato) {
  if (p_acro == nullptr) return;
  const int64_t largo = static_cast<int64_t>(std::strlen(p_acro));
  bool cabe = true;

  // Each limit is tested one unit short of its area, as the record always
  // did; the element is still kept while it fits.
  if (!(ind_gen_ + 1 < MAX_REC_ENV_ELEMS)) {
    AsercionFallida(__FILE__, __LINE__, "ind_gen + 1 < MAX_REC_ENV_ELEMS");
    if (ind_gen_ >= MAX_REC_ENV_ELEMS) cabe = false;
  }
  if (!(offset_acros_ + largo + 1 < MAX_REC_ENV_ACROS)) {
    AsercionFallida(__FILE__, __LINE__, "offset_acros + strlen (p_acro) + 1 < MAX_REC_ENV_ACROS");
    if (offset_acros_ + largo + 1 > MAX_REC_ENV_ACROS) cabe = false;
  }
  if (tam_dato < 0) {
    AsercionFallida(__FILE__, __LINE__, "tam_dato >= 0");
    cabe = false;
  } else if (!(static_cast<int64_t>(offset_datos_) + tam_dato + 1 < MAX_REC_ENV_DATOS)) {
    AsercionFallida(__FILE__, __LINE__, "offset_datos + tam_dato + 1 < MAX_REC_ENV_DATOS");
    if (static_cast<int64_t>(offset_datos_) + tam_dato > MAX_REC_ENV_DATOS) cabe = false;
  }
  if (!cabe) return;

  AseguraElems(static_cast<std::size_t>(ind_gen_) + 1);
  AseguraAcros(static_cast<std::size_t>(offset_acros_ + largo + 1));
  AseguraDatos(static_cast<std::size_t>(offset_datos_) + static_cast<std::size_t>(tam_dato));

  const int32_t i = ind_gen_;
  recibidos_[i] = 0;
  tam_datos_[i] = tam_dato;
  off_acro_[i] = offset_acros_;
  p_acros_[i] = acros_.data() + offset_acros_;
  std::memcpy(p_acros_[i], p_acro, static_cast<std::size_t>(largo) + 1);
  offset_acros_ += static_cast<int32_t>(largo) + 1;
  off_dato_[i] = offset_datos_;
  p_datos_[i] = datos_.data() + offset_datos_;
  if (p_dato != nullptr && tam_dato > 0) std::memcpy(p_datos_[i], p_dato, static_cast<std::size_t>(tam_dato));
  ++ind_gen_;
  offset_datos_ += tam_dato;
}
