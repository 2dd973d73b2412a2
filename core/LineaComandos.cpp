#include "core/LineaComandos.h"

#include <atomic>
#include <cstring>
#include <string>

#include "core/texto_bits.h"

namespace {

enum class Valor { kMayusculas, kTalCual };

struct Switch {
  const char* nombre;
  const char* CLineaComandos::*campo;
  Valor valor;
};

std::atomic<CLineaComandos*> g_linea{nullptr};

}  // namespace

void CLineaComandos::AnalizaArgumentos(int argc, char** argv) {
  // In the order they are compared. Paths keep their case: Linux file names
  // are case-sensitive.
  static const Switch kSwitches[] = {
      {"-U", &CLineaComandos::usuario_, Valor::kTalCual},
      {"-PWS", &CLineaComandos::clave_, Valor::kTalCual},
      {"-IP", &CLineaComandos::ip_, Valor::kMayusculas},
      {"-IED", &CLineaComandos::ied_, Valor::kMayusculas},
      {"-MODEL", &CLineaComandos::modelo_, Valor::kMayusculas},
      {"-CMD", &CLineaComandos::comando_, Valor::kMayusculas},
      {"-FILEPATH", &CLineaComandos::file_path_, Valor::kTalCual},
      {"-SETTINGSFILE", &CLineaComandos::fichero_ajustes_, Valor::kTalCual},
      {"-R", &CLineaComandos::fichero_resultado_, Valor::kTalCual},
      {"-CONFIG", &CLineaComandos::config_, Valor::kTalCual},
      {"-L", &CLineaComandos::idioma_, Valor::kMayusculas},
      {"-COMMSFILE", &CLineaComandos::fichero_comms_, Valor::kTalCual},
      {"-MEASURES", &CLineaComandos::medidas_, Valor::kTalCual},
      {"-CONFFILE", &CLineaComandos::fichero_conf_, Valor::kTalCual},
  };
  if (argv == nullptr) return;
  const Switch* actual = nullptr;
  for (int i = 0; i < argc; ++i) {
    char* arg = argv[i];
    if (arg == nullptr) continue;
    // The argument right after -U or -PWS is never converted, so a switch
    // there must be written in upper case to count as one.
    const bool convertible =
        i > 0 && std::strcmp(argv[i - 1], "-U") != 0 && std::strcmp(argv[i - 1], "-PWS") != 0;
    if (i == 0) continue;  // the program path: neither switch nor value
    // Whatever the traces hide as a password goes from the arguments too,
    // taken as one or not: a value joined to its switch ("-pws=x",
    // "-PWS:x"), and the argument after a lone switch (any case) that is no
    // switch itself ("-PWS -x").
    const std::size_t largo = std::strlen(arg);
    std::size_t oculto = largo;  // from where the argument is blotted
    if (!ArgumentoPws(arg, &oculto)) oculto = largo;
    std::size_t fin_anterior = 0;
    const bool tras_pws = argv[i - 1] != nullptr && ArgumentoPws(argv[i - 1], &fin_anterior) &&
                          fin_anterior == std::strlen(argv[i - 1]);
    if (arg[0] == '-') {
      if (convertible) AMayusculas(arg);
      actual = nullptr;
      for (const Switch& s : kSwitches) {
        if (std::strcmp(arg, s.nombre) == 0) {
          actual = &s;
          break;
        }
      }
      if (actual == nullptr && tras_pws) oculto = 0;
    } else if (actual != nullptr) {
      if (convertible && actual->valor == Valor::kMayusculas) AMayusculas(arg);
      if (actual->campo == &CLineaComandos::clave_) {
        clave_leida_.Assign(arg);
        clave_ = clave_leida_.c_str();
        oculto = 0;
      } else {
        this->*(actual->campo) = arg;
      }
    } else if (tras_pws) {
      oculto = 0;
    }
    std::memset(arg + oculto, 'x', largo - oculto);
  }
}

CLineaComandos* LineaComandosPrograma() {
  return g_linea.load();
}

void FijaLineaComandosPrograma(CLineaComandos* linea) {
  g_linea.store(linea);
}

const char* ModoAppPrograma() {
  CLineaComandos* linea = g_linea.load();
  return linea != nullptr ? linea->GetModoApp() : nullptr;
}

bool PideModoLineaComandos(int argc, const char* const* argv) {
  std::string linea;
  for (int i = 0; argv != nullptr && i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    if (!linea.empty()) linea += ' ';
    linea += argv[i];
  }
  return linea.find("-app cli") != std::string::npos || linea.find("-app \"cli\"") != std::string::npos;
}
