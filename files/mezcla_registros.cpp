/*
 * Merges old and new record arrays by turning each record into a byte-string key and looking it up
 * in a hash set. The free merges take two arrays; the CMeltrixXML methods first obtain the old
 * array through a reader registered in LectoresRegistrosXML, then pass both arrays to the same
 * free merges. A reader must therefore be registered before its method can succeed.
 */
#include "files/mezcla_registros.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "files/motor_xml.h"

namespace {

// Each record becomes a key holding exactly what equality compares, so that
// two records are equal when their keys are: one hash look-up a record.

void Anade(std::string& clave, const void* p, std::size_t n) {
  clave.append(static_cast<const char*>(p), n);
}

// Appends the raw bytes of v, so its width depends on T: both keys of a comparison must pass the
// same type at the same position.
template <class T>
void AnadeValor(std::string& clave, T v) {
  Anade(clave, &v, sizeof v);
}

// Goes field by field, so padding and the masked flag bits stay out of the key: flags 0x0B and
// 0x03 both give 3.
void AnadeFecha(std::string& clave, const FECHA_HORA_REG& f) {
  AnadeValor(clave, f.anio);
  const uint8_t campos[] = {f.mes, f.dia, f.hora, f.minuto, f.segundo};
  Anade(clave, campos, sizeof campos);
  AnadeValor(clave, f.milisegundos);
  AnadeValor(clave, f.flags & 0x7u);
}

// A count taken from a record, kept within its array.
int32_t Acota(int32_t n, int32_t max) { return std::clamp(n, 0, max); }

// The length goes before the text so that neighbouring texts cannot run together: "1","23" and
// "12","3" would otherwise give the same bytes. With "%G", 0.1234567 and 0.1234568 both become
// 0.123457 and count as equal.
void AnadeTexto(std::string& clave, const char* formato, float v) {
  char texto[64];
  const int n = std::snprintf(texto, sizeof texto, formato, static_cast<double>(v));
  // snprintf returns the length it wanted, which may exceed the buffer, or a negative value on
  // error; the latter adds an empty text.
  const std::size_t tam = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof texto - 1);
  AnadeValor(clave, static_cast<uint8_t>(tam));
  Anade(clave, texto, tam);
}

bool ClaveFalta(const FALTA_REG& r, std::string& clave) {
  AnadeFecha(clave, r.fecha_inicio);
  AnadeFecha(clave, r.fecha_disparo);
  AnadeFecha(clave, r.fecha_fin);
  return true;
}

bool ClaveHistorico(const HISTORICO_REG& r, std::string& clave) {
  AnadeFecha(clave, r.fecha);
  // The count enters the key as stored, while the loop below uses it clamped, so an out-of-range
  // count still tells records apart without reading past the array.
  AnadeValor(clave, r.n_meds);
  for (int32_t i = 0; i < Acota(r.n_meds, MAX_MEDS_HISTORICO); ++i) {
    Anade(clave, r.meds[i].num_mags, sizeof r.meds[i].num_mags);
    AnadeTexto(clave, "%G", r.meds[i].minimo);
    AnadeTexto(clave, "%G", r.meds[i].maximo);
  }
  return true;
}

// False when the record can equal no other (a NaN among its values).
bool ClaveSuceso(const SUCESO_REG& r, std::string& clave) {
  AnadeFecha(clave, r.fecha);
  AnadeValor(clave, r.num_suc);
  AnadeValor(clave, r.n_mags);
  for (int32_t i = 0; i < Acota(r.n_mags, MAX_MAGS_SUCESO); ++i) {
    float v;
    std::memcpy(&v, &r.mags[i].valor, sizeof v);
    // Only a NaN differs from itself. The key is left half built here, which is harmless because
    // Mezcla discards it.
    if (v != v) return false;
    if (v == 0.0f) v = 0.0f;  // -0 equals +0
    AnadeValor(clave, r.mags[i].num_mag);
    AnadeValor(clave, v);
  }
  return true;
}

// Old records are all kept, even repeated ones; new ones are also compared with each other. Old A,
// A, B with new B, C, C gives A, A, B, C. A null array or a count of zero or less is taken as
// empty.
template <class R>
std::vector<R> Mezcla(const R* viejos, int32_t n_viejos, const R* nuevos, int32_t n_nuevos,
                      bool (*ClaveDe)(const R&, std::string&)) {
  const std::size_t nv = viejos != nullptr && n_viejos > 0 ? static_cast<std::size_t>(n_viejos) : 0;
  const std::size_t nn = nuevos != nullptr && n_nuevos > 0 ? static_cast<std::size_t>(n_nuevos) : 0;
  std::vector<R> mezcla(viejos, viejos + nv);
  std::unordered_set<std::string> claves;
  claves.reserve(nv + nn);
  std::string clave;
  for (std::size_t i = 0; i < nv; ++i) {
    clave.clear();
    if (ClaveDe(viejos[i], clave)) claves.insert(clave);
  }
  std::vector<std::size_t> tomados;
  for (std::size_t i = 0; i < nn; ++i) {
    clave.clear();
    // A record without a key matches nothing, so it is taken every time.
    if (!ClaveDe(nuevos[i], clave)) {
      tomados.push_back(i);
    } else if (claves.insert(clave).second) {
      tomados.push_back(i);
    }
  }
  mezcla.reserve(nv + tomados.size());
  for (std::size_t i : tomados) mezcla.push_back(nuevos[i]);
  return mezcla;
}

}  // namespace

// Shares the merges' date key, so both keep one notion of the same moment.
bool MismaFechaRegistro(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b) {
  std::string ca, cb;
  AnadeFecha(ca, a);
  AnadeFecha(cb, b);
  return ca == cb;
}

std::vector<FALTA_REG> MezclaFaltas(const FALTA_REG* viejos, int32_t n_viejos, const FALTA_REG* nuevos,
                                    int32_t n_nuevos) {
  return Mezcla(viejos, n_viejos, nuevos, n_nuevos, ClaveFalta);
}

std::vector<HISTORICO_REG> MezclaHistoricos(const HISTORICO_REG* viejos, int32_t n_viejos,
                                            const HISTORICO_REG* nuevos, int32_t n_nuevos) {
  return Mezcla(viejos, n_viejos, nuevos, n_nuevos, ClaveHistorico);
}

std::vector<SUCESO_REG> MezclaSucesos(const SUCESO_REG* viejos, int32_t n_viejos, const SUCESO_REG* nuevos,
                                      int32_t n_nuevos) {
  return Mezcla(viejos, n_viejos, nuevos, n_nuevos, ClaveSuceso);
}

// Built on the first call, so code that registers readers during static initialisation finds it
// ready.
LECTORES_REGISTROS_XML& LectoresRegistrosXML() {
  static LECTORES_REGISTROS_XML l;
  return l;
}

namespace {

// On a missing or failed reader it returns false and leaves *mezcla as it was.
template <class R>
bool MezclaDocumento(CMeltrixXML* doc, bool (*lee)(CMeltrixXML*, std::vector<R>*), const R* registros,
                     int32_t n, std::vector<R>* mezcla,
                     std::vector<R> (*mezcla_arrays)(const R*, int32_t, const R*, int32_t)) {
  std::vector<R> viejos;
  if (lee == nullptr || !lee(doc, &viejos)) return false;
  *mezcla = mezcla_arrays(viejos.data(), static_cast<int32_t>(viejos.size()), registros, n);
  return true;
}

}  // namespace

bool CMeltrixXML::MezclaFaltas(const FALTA_REG* registros, int32_t n, std::vector<FALTA_REG>* mezcla) {
  // The leading :: is needed: inside the method, the plain name would find the member instead of
  // the free function.
  return MezclaDocumento(this, LectoresRegistrosXML().LeeFaltas, registros, n, mezcla, ::MezclaFaltas);
}

bool CMeltrixXML::MezclaHistoricos(const HISTORICO_REG* registros, int32_t n, std::vector<HISTORICO_REG>* mezcla) {
  return MezclaDocumento(this, LectoresRegistrosXML().LeeHistoricos, registros, n, mezcla, ::MezclaHistoricos);
}

bool CMeltrixXML::MezclaSucesos(const SUCESO_REG* registros, int32_t n, std::vector<SUCESO_REG>* mezcla) {
  return MezclaDocumento(this, LectoresRegistrosXML().LeeSucesos, registros, n, mezcla, ::MezclaSucesos);
}
