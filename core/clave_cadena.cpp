/*
 * Keeps a table whose texts live in three string bags, while parallel arrays hold each entry's
 * offsets into them, its version and its two time halves. Anade makes room first, then stores the
 * texts, and raises num_ last, so the searches see complete entries only. Searches by key share
 * BuscaClave; the search by string runs its own loop over the same arrays.
 */
#include "core/clave_cadena.h"

#include <cstring>
#include <limits>

#include "core/avisos.h"
#include "core/memoria.h"
#include "core/texto_bits.h"

namespace {

// Grows one array to n entries of tam bytes; the array is kept on failure.
template <typename T>
bool CreceArray(T** array, int32_t n, std::size_t por_entrada, const char* asercion) {
  auto* p = static_cast<T*>(ReasignaMemoria(*array, static_cast<std::size_t>(n) * por_entrada));
  if (p == nullptr) {
    ASERCION_TEXTO(false, asercion);
    return false;
  }
  *array = p;
  return true;
}

}  // namespace

CClaveCadena::~CClaveCadena() {
  Vacia();
}

// Capacity and count go back to 0 together with the pointers, so the next Anade allocates all the
// arrays afresh.
void CClaveCadena::Vacia() {
  LiberaMemoria(p_cads_claves_);
  LiberaMemoria(p_cads_cadenas_);
  LiberaMemoria(p_cads_nombres_);
  LiberaMemoria(p_versiones_);
  LiberaMemoria(p_time_write_);
  p_cads_claves_ = p_cads_cadenas_ = p_cads_nombres_ = p_versiones_ = nullptr;
  p_time_write_ = nullptr;
  capacidad_ = 0;
  num_ = 0;
  nombres_.Vacia();
  cadenas_.Vacia();
  claves_.Vacia();
}

bool CClaveCadena::Crece() {
  // Checked before the sum, which would otherwise overflow a signed integer.
  if (capacidad_ > std::numeric_limits<int32_t>::max() - kPaso) return false;
  const int32_t n = capacidad_ + kPaso;
  // Each array that grows keeps its old entries, so a failure part-way leaves
  // every array at least as large as the capacity in use.
  bool bien = CreceArray(&p_cads_claves_, n, sizeof(int32_t), "p_cads_claves!=NULL") &&
              CreceArray(&p_cads_cadenas_, n, sizeof(int32_t), "p_cads_cadenas!=NULL") &&
              CreceArray(&p_cads_nombres_, n, sizeof(int32_t), "p_cads_nombres!=NULL") &&
              CreceArray(&p_versiones_, n, sizeof(int32_t), "p_versiones!=NULL") &&
              CreceArray(&p_time_write_, n, 2 * sizeof(uint32_t), "p_time_write!=NULL");
  // Moves only when all five arrays have grown. After a partial failure the next call asks for the
  // same n again, which suits the arrays that already have that size.
  if (bien) capacidad_ = n;
  return bien;
}

bool CClaveCadena::Anade(const char* clave, const char* cadena, const char* nombre, int32_t version,
                         uint32_t tiempo_bajo, uint32_t tiempo_alto) {
  if (num_ == capacidad_ && !Crece()) return false;
  // A null text is stored as an empty one, because the bag refuses null with -1.
  const int32_t o_clave = claves_.AnadeCadena(clave != nullptr ? clave : "");
  if (o_clave < 0) return false;
  const int32_t o_cadena = cadenas_.AnadeCadena(cadena != nullptr ? cadena : "");
  // A key already appended then stays in its bag with no entry pointing to it. Entries are reached
  // through saved offsets and not through bag indexes, so such a leftover does not shift later
  // ones.
  if (o_cadena < 0) return false;
  const int32_t o_nombre = nombres_.AnadeCadena(nombre != nullptr ? nombre : "");
  if (o_nombre < 0) return false;
  p_cads_claves_[num_] = o_clave;
  p_cads_cadenas_[num_] = o_cadena;
  p_cads_nombres_[num_] = o_nombre;
  p_versiones_[num_] = version;
  // Each entry takes two neighbouring slots: entry 3 uses 6 and 7.
  p_time_write_[2 * num_] = tiempo_bajo;
  p_time_write_[2 * num_ + 1] = tiempo_alto;
  ++num_;
  return true;
}

// Returns the entry's index, or -1 when nothing matches. A null key matches nothing, not even an
// entry that was added with a null key and holds an empty one.
int32_t CClaveCadena::BuscaClave(const char* clave, bool sin_mayusculas) const {
  if (clave == nullptr) return -1;
  for (int32_t i = 0; i < num_; ++i) {
    const char* k = claves_.ObtenCadenaOffset(p_cads_claves_[i]);
    if (k == nullptr) continue;
    const bool igual = sin_mayusculas ? CompararSinMayusculas(k, clave) == 0 : std::strcmp(k, clave) == 0;
    if (igual) return i;
  }
  return -1;
}

const char* CClaveCadena::ObtenCadena(const char* clave, int sin_mayusculas) const {
  // Only the value 1 ignores case; every other value compares exactly.
  int32_t i = BuscaClave(clave, sin_mayusculas == 1);
  return i < 0 ? nullptr : cadenas_.ObtenCadenaOffset(p_cads_cadenas_[i]);
}

// The reverse of ObtenCadena: when several entries share the string, the key of the earliest is
// returned.
const char* CClaveCadena::ObtenClave(const char* cadena, int sin_mayusculas) const {
  if (cadena == nullptr) return nullptr;
  for (int32_t i = 0; i < num_; ++i) {
    const char* c = cadenas_.ObtenCadenaOffset(p_cads_cadenas_[i]);
    if (c == nullptr) continue;
    const bool igual = sin_mayusculas == 1 ? CompararSinMayusculas(c, cadena) == 0 : std::strcmp(c, cadena) == 0;
    if (igual) return claves_.ObtenCadenaOffset(p_cads_claves_[i]);
  }
  return nullptr;
}

const char* CClaveCadena::ObtenNombre(const char* clave) const {
  // Names and versions are looked up with case respected, unlike the two searches that let the
  // caller choose.
  int32_t i = BuscaClave(clave, false);
  return i < 0 ? nullptr : nombres_.ObtenCadenaOffset(p_cads_nombres_[i]);
}

int32_t CClaveCadena::ObtenVersion(const char* clave) const {
  int32_t i = BuscaClave(clave, false);
  // An entry stored with version 0 gives the same answer as a missing key.
  return i < 0 ? 0 : p_versiones_[i];
}

CClaveCadena::Entrada CClaveCadena::ObtenEntrada(int32_t indice) const {
  if (indice < 0 || indice >= num_) return Entrada{nullptr, nullptr, nullptr, 0, 0, 0};
  return Entrada{claves_.ObtenCadenaOffset(p_cads_claves_[indice]),
                 cadenas_.ObtenCadenaOffset(p_cads_cadenas_[indice]),
                 nombres_.ObtenCadenaOffset(p_cads_nombres_[indice]),
                 p_versiones_[indice],
                 p_time_write_[2 * indice],
                 p_time_write_[2 * indice + 1]};
}
