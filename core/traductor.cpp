#include "core/traductor.h"

#include <string>

#include "core/formato.h"

// Until a language is loaded every lookup gives its text unchanged.
const char* Traduce(const char* clave) {
  thread_local std::string resultado;
  resultado = clave != nullptr ? clave : "";
  return resultado.c_str();
}

const char* TraduceDato(const char* clave) {
  thread_local std::string resultado;
  resultado = clave != nullptr ? clave : "";
  return resultado.c_str();
}

const char* TraduceFormato(const char* clave) {
  thread_local std::string resultado;
  if (clave == nullptr) {
    resultado.clear();
    return resultado.c_str();
  }
  const char* traducido = Traduce(clave);
  resultado = MismosEspecificadores(traducido, clave) ? traducido : clave;
  return resultado.c_str();
}
