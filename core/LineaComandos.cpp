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
  Recorre(argc, argv, this);
}

void CLineaComandos::OcultaClaves(int argc, char** argv) {
  Recorre(argc, argv, nullptr);
}

void CLineaComandos::FijaClaveLeida(std::string_view clave) {
  clave_leida_.Assign(clave);
  clave_ = clave_leida_.c_str();
}

void CLineaComandos::Recorre(int argc, char** argv, CLineaComandos* destino) {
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
  // The argument before, as the parse leaves it (in upper case, blotted):
  // the blot alone, which changes nothing else, takes the same decisions.
  std::string anterior;
  for (int i = 0; i < argc; ++i) {
    char* arg = argv[i];
    if (arg == nullptr) {
      anterior.clear();
      continue;
    }
    if (i == 0) {  // the program path: neither switch nor value
      anterior = arg;
      continue;
    }
    // The argument right after -U or -PWS is never converted, so a switch
    // there must be written in upper case to count as one.
    const bool convertible = anterior != "-U" && anterior != "-PWS";
    std::string texto = arg;
    // Whatever the traces hide as a password goes from the arguments too,
    // taken as one or not: a value joined to its switch ("-pws=x",
    // "-PWS:x"), and the argument after a lone switch (any case) that is no
    // switch itself ("-PWS -x").
    const std::size_t largo = texto.size();
    std::size_t oculto = largo;  // from where the argument is blotted
    if (!ArgumentoPws(texto, &oculto)) oculto = largo;
    std::size_t fin_anterior = 0;
    const bool tras_pws = ArgumentoPws(anterior, &fin_anterior) && fin_anterior == anterior.size();
    if (texto[0] == '-') {
      if (convertible) AMayusculas(texto.data());
      actual = nullptr;
      for (const Switch& s : kSwitches) {
        if (texto == s.nombre) {
          actual = &s;
          break;
        }
      }
      if (actual == nullptr && tras_pws) {
        // "-PWS -": the password comes on standard input; the "-" tells
        // nothing and stays.
        if (texto == "-") {
          oculto = largo;
          if (destino != nullptr) {
            destino->clave_de_entrada_ = true;
            destino->clave_ = nullptr;
          }
        } else {
          oculto = 0;
        }
      }
    } else if (actual != nullptr) {
      if (convertible && actual->valor == Valor::kMayusculas) AMayusculas(texto.data());
      if (actual->campo == &CLineaComandos::clave_) oculto = 0;
    } else if (tras_pws) {
      oculto = 0;
    }
    if (destino != nullptr) {
      // The values point into the arguments, as the parse left them.
      std::memcpy(arg, texto.data(), largo);
      if (actual != nullptr && texto[0] != '-') {
        if (actual->campo == &CLineaComandos::clave_) {
          destino->FijaClaveLeida(arg);
          destino->clave_de_entrada_ = false;
        } else {
          destino->*(actual->campo) = arg;
        }
      }
    }
    std::memset(arg + oculto, 'x', largo - oculto);
    std::memset(texto.data() + oculto, 'x', largo - oculto);
    anterior = texto;
    // The copy held the password too.
    volatile char* v = texto.data();
    for (std::size_t k = 0; k < largo; ++k) v[k] = 0;
  }
}

std::string CLineaComandos::IdiomaDe(int argc, const char* const* argv) {
  if (argv == nullptr || argc <= 0) return std::string();
  std::vector<std::vector<char>> copias;
  std::vector<char*> punteros;
  copias.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i] != nullptr ? argv[i] : "";
    copias.emplace_back(arg, arg + std::strlen(arg) + 1);
    punteros.push_back(copias.back().data());
  }
  punteros.push_back(nullptr);
  CLineaComandos linea;
  Recorre(argc, punteros.data(), &linea);
  std::string idioma = linea.GetIdioma() != nullptr ? linea.GetIdioma() : "";
  // The copies held the passwords too.
  for (std::vector<char>& copia : copias) {
    volatile char* v = copia.data();
    for (std::size_t k = 0; k < copia.size(); ++k) v[k] = 0;
  }
  return idioma;
}

ArgumentosPrograma::ArgumentosPrograma(int argc, char** argv) : argc_(argv != nullptr && argc > 0 ? argc : 0) {
  copias_.reserve(static_cast<std::size_t>(argc_));
  for (int i = 0; i < argc_; ++i) {
    const char* arg = argv[i] != nullptr ? argv[i] : "";
    copias_.emplace_back(arg, arg + std::strlen(arg) + 1);
  }
  for (std::vector<char>& copia : copias_) punteros_.push_back(copia.data());
  punteros_.push_back(nullptr);
  CLineaComandos::OcultaClaves(argc_, argv);
}

ArgumentosPrograma::~ArgumentosPrograma() {
  for (std::vector<char>& copia : copias_) {
    volatile char* v = copia.data();
    for (std::size_t k = 0; k < copia.size(); ++k) v[k] = 0;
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
