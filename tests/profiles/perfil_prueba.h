#pragma once
// Helpers of the profile tests: profiles read from text in memory or from the
// sample data, element look-ups in the profile trees, and expected packed
// blocks written field by field.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/cabecera_perfil.h"
#include "profiles/formato_perfil.h"

namespace prueba {

inline std::string DirDatos() {
  return SETARA_DIR_DATOS;
}

// The lines a "61850" block needs after its trees when it keeps no records
// and no types, up to its end line.
inline const std::string kColaCabecera =
    "SINSUCESOS\nSINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\nSINOSCILOS\n"
    "SINCONFIGURACION\nSINCURVADEUSUARIO\n[}61850]\n";

// The "61850" block of a profile held in text; none when it is missing or
// fails.
inline CabeceraPerfil LeeCabeceraTexto(std::string_view texto) {
  CFlujoTexto f;
  f.AbreBytes(texto, "prueba.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  const int32_t i = BuscaBloqueIndice(indice, "61850");
  if (i < 0) return CabeceraPerfil();
  return CabeceraPerfil(LeeCabeceraPerfil(f, UbicacionBloque(indice, i)));
}

inline CabeceraPerfil LeeCabeceraFichero(const std::string& path) {
  INDICE_BLOQUES_PERFIL indice;
  if (!IndexaBloquesPerfil(path, indice)) return CabeceraPerfil();
  const int32_t i = BuscaBloqueIndice(indice, "61850");
  if (i < 0) return CabeceraPerfil();
  return CabeceraPerfil(LeeCabeceraPerfil(path, UbicacionBloque(indice, i)));
}

inline bool AlgunaContiene(const std::vector<std::string>& textos, std::string_view trozo) {
  for (const auto& t : textos) {
    if (t.find(trozo) != std::string::npos) return true;
  }
  return false;
}

// Every element of a tree in pre-order: {kind, node}.
template <class G>
void RecorreArbol(G* g, int32_t tipo_grupo, std::vector<ELEM_AGR>& salida) {
  if (g == nullptr) return;
  salida.push_back({tipo_grupo, g});
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.tipo == tipo_grupo) {
      RecorreArbol(static_cast<G*>(e.p), tipo_grupo, salida);
    } else {
      salida.push_back(e);
    }
  }
}

inline AJUSTE_PRC* BuscaAjustePrc(const CAB_61850* cab, const char* acro) {
  std::vector<ELEM_AGR> elems;
  RecorreArbol(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, elems);
  for (const auto& e : elems) {
    if (e.tipo == D_AJUSTE_PRC && std::strcmp(static_cast<AJUSTE_PRC*>(e.p)->acro_aju, acro) == 0) {
      return static_cast<AJUSTE_PRC*>(e.p);
    }
  }
  return nullptr;
}

inline ESTADO_PRC* BuscaEstadoPrc(const CAB_61850* cab, const char* acro) {
  std::vector<ELEM_AGR> elems;
  RecorreArbol(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, elems);
  for (const auto& e : elems) {
    if (e.tipo == D_ESTADO_PRC && std::strcmp(static_cast<ESTADO_PRC*>(e.p)->acro, acro) == 0) {
      return static_cast<ESTADO_PRC*>(e.p);
    }
  }
  return nullptr;
}

inline ACCION_PRC* BuscaAccionPrc(const CAB_61850* cab, const char* acro) {
  std::vector<ELEM_AGR> elems;
  RecorreArbol(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, elems);
  for (const auto& e : elems) {
    if (e.tipo == D_ACCION_PRC && std::strcmp(static_cast<ACCION_PRC*>(e.p)->acro, acro) == 0) {
      return static_cast<ACCION_PRC*>(e.p);
    }
  }
  return nullptr;
}

// An expected packed block, written as the model reads it.
class Bloque {
 public:
  Bloque& I(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bloque& F(float v) {
    int32_t u;
    std::memcpy(&u, &v, sizeof u);
    return I(u);
  }
  Bloque& T(std::string_view texto) {
    b_.insert(b_.end(), texto.begin(), texto.end());
    b_.push_back(0);
    return *this;
  }
  Bloque& B(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Bloque& Bs(std::initializer_list<uint8_t> bytes) {
    b_.insert(b_.end(), bytes);
    return *this;
  }
  // n bytes of c.
  Bloque& Relleno(std::size_t n, uint8_t c) {
    b_.insert(b_.end(), n, c);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace prueba
