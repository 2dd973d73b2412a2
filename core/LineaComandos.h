#pragma once
// The switches of the batch command line ("-app cli"). The object stores
// pointers: each value points into the process's argument vector (or to the
// text a setter was given), which outlives it. The password alone is copied
// and blotted out of the argument vector, where any user of the machine
// could read it for as long as the program runs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_host.h"

class CLineaComandos {
 public:
  CLineaComandos() = default;

  // Fills the fields from the program's arguments, argument 0 being the
  // program. Switch names are recognised without regard to case; the values
  // of -IP, -IED, -MODEL, -CMD and -L are turned to upper case in place, the
  // user, the password and the file paths keep theirs. An unknown switch
  // drops the value that follows it; a later value replaces an earlier one.
  // Each value of -PWS is kept in the object and overwritten in place with
  // 'x', as database clients do with theirs; so is whatever else the traces
  // hide as a password (EnmascaraArgumento): a value joined to the switch
  // ("-pws=x", "-PWS:x", kept by nobody) and an argument after a lone
  // switch that starts with '-' and is no switch ("-PWS -x"). A lone "-"
  // after the switch ("-PWS -") asks for the password on standard input
  // (ClaveDeEntrada): it is no password, and stays.
  void AnalizaArgumentos(int argc, char** argv);
  // Blots out of the arguments, in place, what AnalizaArgumentos blots, and
  // changes nothing else: the first thing the program does, so that no
  // password stays in its arguments while it starts.
  static void OcultaClaves(int argc, char** argv);
  // The -L value the parse would take (in upper case; empty when none),
  // read from a copy: the arguments are left as they are.
  static std::string IdiomaDe(int argc, const char* const* argv);

  // The last -PWS was "-": the password is read from standard input, and
  // given with FijaClaveLeida.
  bool ClaveDeEntrada() const { return clave_de_entrada_; }
  // The password read for "-PWS -", kept as one from the arguments is.
  void FijaClaveLeida(std::string_view clave);

  const char* GetUsuario() const { return usuario_; }
  const char* GetClave() const { return clave_; }
  const char* GetIP() const { return ip_; }
  const char* GetIED() const { return ied_; }
  const char* GetModelo() const { return modelo_; }
  const char* GetComando() const { return comando_; }
  const char* GetFicheroAjustes() const { return fichero_ajustes_; }
  const char* GetFicheroResultado() const { return fichero_resultado_; }
  const char* GetFilePath() const { return file_path_; }
  const char* GetConfig() const { return config_; }
  // "CLI" in command-line mode, otherwise null.
  const char* GetModoApp() const { return modo_app_; }
  const char* GetIdioma() const { return idioma_; }
  const char* GetFicheroComms() const { return fichero_comms_; }
  const char* GetMedidas() const { return medidas_; }
  const char* GetFicheroConf() const { return fichero_conf_; }

  int SetUsuario(const char* v) { usuario_ = v; return 0; }
  int SetClave(const char* v) { clave_ = v; return 0; }
  int SetIP(const char* v) { ip_ = v; return 0; }
  int SetIED(const char* v) { ied_ = v; return 0; }
  int SetModelo(const char* v) { modelo_ = v; return 0; }
  int SetComando(const char* v) { comando_ = v; return 0; }
  int SetFicheroAjustes(const char* v) { fichero_ajustes_ = v; return 0; }
  int SetFicheroResultado(const char* v) { fichero_resultado_ = v; return 0; }
  int SetFilePath(const char* v) { file_path_ = v; return 0; }
  int SetConfig(const char* v) { config_ = v; return 0; }
  int SetModoApp(const char* v) { modo_app_ = v; return 0; }
  int SetIdioma(const char* v) { idioma_ = v; return 0; }
  int SetFicheroComms(const char* v) { fichero_comms_ = v; return 0; }
  int SetMedidas(const char* v) { medidas_ = v; return 0; }
  int SetFicheroConf(const char* v) { fichero_conf_ = v; return 0; }

 private:
  const char* usuario_ = nullptr;
  const char* clave_ = nullptr;
  const char* ip_ = nullptr;
  const char* ied_ = nullptr;
  const char* modelo_ = nullptr;
  const char* comando_ = nullptr;
  const char* fichero_ajustes_ = nullptr;
  const char* fichero_resultado_ = nullptr;
  const char* file_path_ = nullptr;
  const char* config_ = nullptr;
  const char* modo_app_ = nullptr;
  const char* idioma_ = nullptr;
  const char* fichero_comms_ = nullptr;
  const char* medidas_ = nullptr;
  const char* fichero_conf_ = nullptr;
  platform::SecretText clave_leida_;  // the -PWS value, once gone from the arguments
  bool clave_de_entrada_ = false;

  // The walk of both: with `destino`, the parse, which stores the values in
  // it; without, the blot alone.
  static void Recorre(int argc, char** argv, CLineaComandos* destino);
};

// The program's arguments for its own use: a copy taken before the
// passwords are blotted out of the process's own (OcultaClaves), which any
// user of the machine reads in /proc/<pid>/cmdline for as long as the
// program runs. Made by the program's first instruction (app/main.cpp);
// the parse then reads the copy, which lives as long as the program, and
// is wiped with it.
class ArgumentosPrograma {
 public:
  ArgumentosPrograma(int argc, char** argv);
  ~ArgumentosPrograma();
  ArgumentosPrograma(const ArgumentosPrograma&) = delete;
  ArgumentosPrograma& operator=(const ArgumentosPrograma&) = delete;

  // As Qt's application object takes them: it may take its own options out.
  int& argc() { return argc_; }
  char** argv() { return punteros_.data(); }

 private:
  int argc_ = 0;
  std::vector<std::vector<char>> copias_;
  std::vector<char*> punteros_;
};

// The options of this run, set by the application's start-up (null before
// and in tests that do not set them). Command-line mode is the test
// EnModoLineaComandos: the status functions and several dialogs stay silent.
CLineaComandos* LineaComandosPrograma();
void FijaLineaComandosPrograma(CLineaComandos* linea);
// The application-mode text of the options of this run, or null.
const char* ModoAppPrograma();

// True when the argument opens with a "-PWS" switch as the traces take one
// (any case: "-pws", "-PWS=...", "-Pws:...", "-PWS ...", maybe behind a
// quote); *valor is then where its joined value starts (the argument's size
// when it has none).
bool ArgumentoPws(std::string_view argumento, std::size_t* valor);

// True when the command line holds "-app cli" (also with cli in double
// quotes), searched exactly in the arguments joined by blanks.
bool PideModoLineaComandos(int argc, const char* const* argv);
