#pragma once
// Acronyms to values for the look-ups that a model build and a settings read
// make once per element. The entries stay in one array in the order they were
// added and the hash slots in a second one, so that building the table costs
// no allocation per acronym and looking the elements up in tree order walks
// memory forward. Keys view texts owned elsewhere, which must outlive the
// table; they are compared byte by byte, case included, and the first value
// added under a key is the one kept.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

template <class V>
class TablaAcronimos {
 public:
  // Room for n keys without growing.
  void Reserva(std::size_t n) {
    entradas_.reserve(n);
    if (Capacidad(n) > huecos_.size()) Redistribuye(Capacidad(n));
  }

  // Adds the key unless it is there already; false when it was (the value
  // first added stays).
  bool Agrega(std::string_view clave, const V& valor) {
    if (Capacidad(entradas_.size() + 1) > huecos_.size()) Redistribuye(Capacidad(entradas_.size() + 1) * 2);
    const uint32_t hash = Hash(clave);
    std::size_t i = hash & (huecos_.size() - 1);
    for (;; i = (i + 1) & (huecos_.size() - 1)) {
      const Hueco& h = huecos_[i];
      if (h.pos == 0) break;
      if (h.hash == hash && Clave(entradas_[h.pos - 1]) == clave) return false;
    }
    entradas_.push_back(Entrada{clave.data(), clave.size(), valor});
    huecos_[i] = Hueco{hash, static_cast<uint32_t>(entradas_.size())};
    return true;
  }

  // The value under the key, or null.
  const V* Busca(std::string_view clave) const {
    const std::size_t pos = Posicion(clave);
    return pos < entradas_.size() ? &entradas_[pos].valor : nullptr;
  }

  // The same, trying first the entry the last call found and the one after
  // it: a caller that looks the keys up in the order they were added (a read
  // that follows the tree, a value per table) then needs neither the hash
  // nor the slots. pista is the caller's own (0 to begin with), so that a
  // shared table stays read-only.
  const V* Busca(std::string_view clave, std::size_t& pista) const {
    for (std::size_t p = pista > 0 ? pista - 1 : 0; p <= pista && p < entradas_.size(); ++p) {
      if (Clave(entradas_[p]) == clave) {
        pista = p + 1;
        return &entradas_[p].valor;
      }
    }
    const std::size_t pos = Posicion(clave);
    if (pos == entradas_.size()) return nullptr;
    pista = pos + 1;
    return &entradas_[pos].valor;
  }

  std::size_t size() const { return entradas_.size(); }

 private:
  struct Entrada {
    const char* texto;
    std::size_t largo;
    V valor;
  };
  // pos is the entry's position + 1; 0 marks a free slot.
  struct Hueco {
    uint32_t hash;
    uint32_t pos;
  };

  static std::string_view Clave(const Entrada& e) { return std::string_view(e.texto, e.largo); }

  // The entry's position, or the entry count when the key is not there.
  std::size_t Posicion(std::string_view clave) const {
    if (huecos_.empty()) return entradas_.size();
    const uint32_t hash = Hash(clave);
    for (std::size_t i = hash & (huecos_.size() - 1);; i = (i + 1) & (huecos_.size() - 1)) {
      const Hueco& h = huecos_[i];
      if (h.pos == 0) return entradas_.size();
      if (h.hash == hash && Clave(entradas_[h.pos - 1]) == clave) return h.pos - 1;
    }
  }
  static uint32_t Hash(std::string_view clave) {
    const std::size_t h = std::hash<std::string_view>{}(clave);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  // Slots for n keys with at most two in three taken, a power of two.
  static std::size_t Capacidad(std::size_t n) { return std::bit_ceil(n + n / 2 + 1); }

  void Redistribuye(std::size_t huecos) {
    std::vector<Hueco> nuevos(huecos, Hueco{0, 0});
    for (uint32_t pos = 1; pos <= entradas_.size(); ++pos) {
      const uint32_t hash = Hash(Clave(entradas_[pos - 1]));
      std::size_t i = hash & (huecos - 1);
      while (nuevos[i].pos != 0) i = (i + 1) & (huecos - 1);
      nuevos[i] = Hueco{hash, pos};
    }
    huecos_.swap(nuevos);
  }

  std::vector<Entrada> entradas_;
  std::vector<Hueco> huecos_;  // empty, or a power of two
};
