#pragma once
// The outside programs of the configuration panel as the program starts
// them: the log tool through the plain start, the language manager through
// the program's language manager control.

#include "sessions/lista_configuracion.h"

class HerramientasPrograma : public HerramientasConfig {
 public:
  int32_t ValidaIdioma(const std::vector<std::string>& argumentos) override;
  int32_t EditaIdioma(const std::vector<std::string>& argumentos) override;
  void AvisoDesarrollador() override;
};
