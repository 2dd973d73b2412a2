/*
 * Prepares the arguments for an external language manager, hides its code in the trace, and
 * supplies the texts of the wait. ArgumentosEditaIdiomas and LineaArgumentosTraza are tied by
 * position: the item right after "-c" is taken as the code. Avanza reads no clock and adds up the
 * intervals it is given.
 */
#include "core/gestor_idiomas.h"

#include "core/formato.h"
#include "core/traductor.h"
#include "platform/ini_file.h"

std::string LeeCodigoGestorIdiomas(const std::string& path_ini) {
  platform::IniFile ini;
  if (!ini.Load(path_ini)) return "";
  return ini.Get("LINGOTOOL", "codigo").value_or("");
}

std::vector<std::string> ArgumentosEditaIdiomas(const std::string& codigo, const std::string& path_indice,
                                                const std::string& nombre_actual, int id_elegido) {
  std::vector<std::string> argumentos = {"-c", codigo, "-e", path_indice, "-i", nombre_actual, "-gv", "0xff0000"};
  if (id_elegido != -1) {
    IDIOMA idioma;
    ObtenDatosIdioma(id_elegido, &idioma);
    argumentos.push_back(idioma.nombre);
  }
  return argumentos;
}

std::string LineaArgumentosTraza(const std::vector<std::string>& argumentos) {
  std::string linea;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const bool codigo = i > 0 && argumentos[i - 1] == "-c";
    linea += ' ';
    linea += codigo ? std::string("****") : argumentos[i];
  }
  return linea;
}

std::string ProgresoEsperaIdiomas::Avanza(int intervalo_ms) {
  static const char* const kPaciencia[] = {
      TEXTO_ENTORNO("Por favor sea paciente."),
      TEXTO_ENTORNO("Reconstruyendo fichero de idiomas."),
      TEXTO_ENTORNO("Por favor sea paciente."),
      TEXTO_ENTORNO("Preparando relay.m.idm por primera vez."),
  };
  transcurrido_ += intervalo_ms;
  temporizador_ += intervalo_ms;
  const std::string titulo = validando_ ? Traduce("Validando idioma") : "Language Manager";
  std::string texto = Formato("%s: %.02f s", titulo.c_str(), transcurrido_ / 1000.0);
  if (temporizador_ > 5999) texto = Traduce(kPaciencia[contador_]);
  // With 1000 ms steps, calls 1 to 5 show the seconds and calls 6 to 8 one patience message; the
  // eighth then resets the timer and picks the next message. The text is chosen before the counter
  // moves, so a message does not change within its turn.
  if (temporizador_ > 7999) {
    temporizador_ = 0;
    contador_ = (contador_ + 1) % 4;
  }
  return texto;
}
