/*
 * Passes the panel's language requests on to the program's language manager control; without one,
 * validating and editing return ENOENT and the developer's notice does nothing.
 */
#include "app/herramientas_config.h"

#include <cerrno>

#include "app/idiomas.h"

int32_t HerramientasPrograma::ValidaIdioma(const std::vector<std::string>& argumentos) {
  lmCallCtrl* lm = ObtenLmCallCtrl();
  return lm != nullptr ? lm->EjecutaValidando(argumentos, true) : ENOENT;
}

int32_t HerramientasPrograma::EditaIdioma(const std::vector<std::string>& argumentos) {
  lmCallCtrl* lm = ObtenLmCallCtrl();
  return lm != nullptr ? lm->Ejecuta(argumentos, false) : ENOENT;
}

void HerramientasPrograma::AvisoDesarrollador() {
  if (lmCallCtrl* lm = ObtenLmCallCtrl()) lm->AvisoDesarrollador();
}
