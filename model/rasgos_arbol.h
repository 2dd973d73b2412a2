#pragma once
// What the code shared by the three device trees needs to know of each: the
// kinds of its groups and nodes, its node record, and the fields that hold a
// group's children and the acronyms; and the comparison and reading of
// the model's fixed-size text fields. Used inside the model only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/nodos.h"
#include "platform/text_encoding.h"

template <class G>
struct RasgosArbol;

template <>
struct RasgosArbol<GRUPO_AJUSTES> {
  using Nodo = NODO_AJUSTE;
  static constexpr int32_t kGrupo = D_GRUPO_AJUSTES;
  static constexpr int32_t kNodo = D_AJUSTE;
  static constexpr int32_t GRUPO_AJUSTES::*kNumHijos = &GRUPO_AJUSTES::num_elems_agr_aju;
  static const auto& AcroGrupo(const GRUPO_AJUSTES* g) { return g->acro_agr_ajs; }
  static const auto& AcroNodo(const NODO_AJUSTE* n) { return n->acro_aju; }
};

template <>
struct RasgosArbol<GRUPO_ESTADO> {
  using Nodo = NODO_ESTADO;
  static constexpr int32_t kGrupo = D_GRUPO_ESTADO;
  static constexpr int32_t kNodo = D_ESTADO;
  static constexpr int32_t GRUPO_ESTADO::*kNumHijos = &GRUPO_ESTADO::num_elems_agr_est;
  static const auto& AcroGrupo(const GRUPO_ESTADO* g) { return g->acro_agr_est; }
  static const auto& AcroNodo(const NODO_ESTADO* n) { return n->acro_est; }
};

template <>
struct RasgosArbol<GRUPO_ACCIONES> {
  using Nodo = NODO_ACCION;
  static constexpr int32_t kGrupo = D_GRUPO_ACCIONES;
  static constexpr int32_t kNodo = D_ACCION;
  static constexpr int32_t GRUPO_ACCIONES::*kNumHijos = &GRUPO_ACCIONES::num_elems_agr_acs;
  static const auto& AcroGrupo(const GRUPO_ACCIONES* g) { return g->acro_agr_acs; }
  static const auto& AcroNodo(const NODO_ACCION* n) { return n->acro_acc; }
};

// Exact comparison of a fixed-size text field with a text, never reading past
// the field.
template <std::size_t N>
bool IgualCampo(const char (&campo)[N], const char* texto) {
  if (texto == nullptr) return false;
  const std::size_t n = std::strlen(texto);
  return n < N && std::memcmp(campo, texto, n) == 0 && campo[n] == '\0';
}

// A fixed-size text field as a text, never read past the field.
template <std::size_t N>
std::string Campo(const char (&campo)[N]) {
  return std::string(campo, strnlen(campo, N));
}

// Writes a text into a fixed-size field, cut to fit without splitting a
// character, and always terminated.
template <std::size_t N>
void EscribeCampo(char (&campo)[N], std::string texto) {
  platform::TruncateUtf8Bytes(texto, N - 1);
  std::memcpy(campo, texto.data(), texto.size());
  campo[texto.size()] = '\0';
}
