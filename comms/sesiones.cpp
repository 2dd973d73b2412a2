#include "comms/sesiones.h"

#include <cstring>

namespace {

// The last hit, checked against the list as it is now.
struct UltimoEquipo {
  const LISTA_PAR_EQ* lista = nullptr;
  std::size_t pos = 0;
};
UltimoEquipo g_ultimo;

}  // namespace

PAR_EQ* BuscaEquipoSesion(const char* nombre, const LISTA_PAR_EQ* lista) {
  if (nombre == nullptr || lista == nullptr) return nullptr;
  // Keys carry the address, so no two entries of a list share one: the
  // entry remembered is the only match when its key still is the one asked.
  if (g_ultimo.lista == lista && g_ultimo.pos < lista->size()) {
    PAR_EQ* e = (*lista)[g_ultimo.pos];
    if (e != nullptr && std::strcmp(e->nombre, nombre) == 0) return e;
  }
  for (std::size_t i = 0; i < lista->size(); ++i) {
    PAR_EQ* e = (*lista)[i];
    if (e != nullptr && std::strcmp(e->nombre, nombre) == 0) {
      g_ultimo = UltimoEquipo{lista, i};
      return e;
    }
  }
  return nullptr;
}

