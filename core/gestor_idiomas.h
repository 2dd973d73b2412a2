#pragma once
// What the program does around the external language manager without
// starting it: the arguments it is started with to edit the languages, the
// access code it is given (a setting, not part of the program), and the
// status texts shown while the program waits for it.

#include <string>
#include <vector>

// The language manager's access code: [LINGOTOOL] "codigo" of the INI file;
// empty when the file or the key is missing.
std::string LeeCodigoGestorIdiomas(const std::string& path_ini);

// "-c" code, "-e" the language index, "-i" the chosen language's name,
// "-gv" "0xff0000", and the name of the language of that id when it is not
// -1 (from the translator's index).
std::vector<std::string> ArgumentosEditaIdiomas(const std::string& codigo, const std::string& path_indice,
                                                const std::string& nombre_actual, int id_elegido);
// The arguments as one line for the trace, the access code masked.
std::string LineaArgumentosTraza(const std::vector<std::string>& argumentos);

// The status texts of a wait: each Avanza adds one poll interval and gives
// the text to show: the elapsed seconds ("%s: %.02f s" with the translated
// "Validando idioma", or "Language Manager"), except in the last 2 s of
// every 8 s, which show a translated patience message in turn.
class ProgresoEsperaIdiomas {
 public:
  explicit ProgresoEsperaIdiomas(bool validando) : validando_(validando) {}
  std::string Avanza(int intervalo_ms);
  int Transcurrido() const { return transcurrido_; }

 private:
  bool validando_;
  int transcurrido_ = 0;
  int temporizador_ = 0;
  int contador_ = 0;
};
