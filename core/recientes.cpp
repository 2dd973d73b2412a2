#include "core/recientes.h"

#include <ctime>


bool EsIdReciente(const LISTA_RECIENTES& lista, int id) {
  return id >= lista.id_base && static_cast<int64_t>(id) < static_cast<int64_t>(lista.id_base) + lista.num_ids;
}

std::string TextoMenuReciente(int posicion, const std::string& nombre) {
  return std::to_string(posicion) + "- " + nombre;
}

bool TextoEstadoReciente(std::string& texto, const LISTA_RECIENTES& lista, int id,
                         const char* formato_fecha_hora) {
  if (!EsIdReciente(lista, id)) return false;
  // A reserved id with no entry behind it names nothing to show.
  const std::size_t i = static_cast<std::size_t>(id - lista.id_base);
  if (i >= lista.entradas.size()) return false;
  const ENTRADA_RECIENTE& e = lista.entradas[i];
  texto = FechaHoraATexto(e.hora_uso, formato_fecha_hora) + ", " + e.path;
  return true;
}

std::string FechaHoraATexto(int64_t t, const char* formato) {
  if (formato == nullptr) return "";
  const std::time_t tiempo = static_cast<std::time_t>(t);
  std::tm local{};
  if (localtime_r(&tiempo, &local) == nullptr) return "";
  char texto[64];
  const std::size_t n = std::strftime(texto, sizeof texto, formato, &local);
  return std::string(texto, n);
}
