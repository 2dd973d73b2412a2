#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// An argument vector the parser may change in place, as the process's is.
class Argumentos {
 public:
  Argumentos(std::initializer_list<const char*> lista) {
    for (const char* a : lista) textos_.emplace_back(a);
    for (auto& t : textos_) punteros_.push_back(t.data());
    punteros_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(textos_.size()); }
  char** argv() { return punteros_.data(); }

 private:
  std::vector<std::string> textos_;
  std::vector<char*> punteros_;
};

std::string Texto(const char* p) {
  return p == nullptr ? "(null)" : p;
}

TEST(LineaComandos, LowerCaseSwitchesAndMixedCaseUserAndPassword) {
  Argumentos a{"/opt/setara/Setara", "-app", "cli", "-cmd", "getmeas", "-u", "Ab", "-pws", "Cd"};
  CLineaComandos linea;
  linea.AnalizaArgumentos(a.argc(), a.argv());
  EXPECT_EQ(Texto(linea.GetComando()), "GETMEAS");
  EXPECT_EQ(Texto(linea.GetUsuario()), "Ab");
  EXPECT_EQ(Texto(linea.GetClave()), "Cd");
  // Values point into the argument vector; the password alone is a copy.
  EXPECT_EQ(linea.GetUsuario(), a.argv()[6]);
  EXPECT_NE(linea.GetClave(), a.argv()[8]);
  EXPECT_STREQ(a.argv()[0], "/opt/setara/Setara");  // the program path is left as it is
}

// What the process shows of its arguments (ps, /proc/<pid>/cmdline) is the
// vector itself: every -PWS value in it is overwritten once read, with as
// many 'x', and nothing else is touched.
TEST(LineaComandos, EveryPasswordIsBlottedOutOfTheArguments) {
  Argumentos a{"Setara", "-app", "cli", "-PWS", "primera", "-u", "Ab", "-pws", "Gu1 S3creta", "-cmd", "getmeas"};
  CLineaComandos linea;
  linea.AnalizaArgumentos(a.argc(), a.argv());
  EXPECT_EQ(Texto(linea.GetClave()), "Gu1 S3creta");  // the later value, as for every switch
  std::vector<std::string> quedan(a.argv(), a.argv() + a.argc());
  EXPECT_EQ(quedan, (std::vector<std::string>{"Setara", "-APP", "cli", "-PWS", "xxxxxxx", "-U", "Ab", "-PWS",
                                               "xxxxxxxxxxx", "-CMD", "GETMEAS"}));
  // A switch with no value before the next blots nothing.
  Argumentos b{"Setara", "-PWS", "-CMD", "check"};
  CLineaComandos sin_valor;
  sin_valor.AnalizaArgumentos(b.argc(), b.argv());
  EXPECT_EQ(sin_valor.GetClave(), nullptr);
  EXPECT_EQ(std::vector<std::string>(b.argv(), b.argv() + b.argc()),
            (std::vector<std::string>{"Setara", "-PWS", "-CMD", "CHECK"}));

  // The other forms the traces hide as a password go too, whether or not
  // the parser takes them as one; the switches around them still count.
  struct Caso {
    std::vector<const char*> argumentos;  // after "Setara"
    std::vector<std::string> quedan;
    const char* clave;  // the password taken, or null
  };
  const std::vector<Caso> casos = {
      {{"-PWS=Gu1s", "-cmd", "getmeas"}, {"-PWS=xxxx", "-CMD", "GETMEAS"}, nullptr},
      {{"-pws:Gu1s", "-cmd", "getmeas"}, {"-PWS:xxxx", "-CMD", "GETMEAS"}, nullptr},
      {{"-Pws=", "Gu1s", "-cmd", "getmeas"}, {"-PWS=", "xxxx", "-CMD", "GETMEAS"}, nullptr},
      {{"-PWS= a b", "-cmd", "getmeas"}, {"-PWS= xxx", "-CMD", "GETMEAS"}, nullptr},
      {{"\"-pws=Gu1s\"", "-cmd", "getmeas"}, {"\"-pws=xxxxx", "-CMD", "GETMEAS"}, nullptr},
      {{"-PWS", "-Gu1s", "-cmd", "getmeas"}, {"-PWS", "xxxxx", "-CMD", "GETMEAS"}, nullptr},
      {{"-pws", "-gu1s", "-pws", "Ab"}, {"-PWS", "xxxxx", "-PWS", "xx"}, "Ab"},
      // After -U the switch is not converted and so no switch; the traces
      // still hide what follows it.
      {{"-U", "-pws", "Gu1s", "-cmd", "getmeas"}, {"-U", "-pws", "xxxx", "-CMD", "GETMEAS"}, nullptr},
      // Not a password switch: the longer word and the tail of one.
      {{"-PWSX=Ab", "x-pws=Ab"}, {"-PWSX=AB", "x-pws=Ab"}, nullptr},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> textos = {"Setara"};
    textos.insert(textos.end(), c.argumentos.begin(), c.argumentos.end());
    SCOPED_TRACE(testing::PrintToString(textos));
    std::vector<char*> punteros;
    for (std::string& t : textos) punteros.push_back(t.data());
    punteros.push_back(nullptr);
    const std::vector<std::string> originales = textos;
    CLineaComandos linea;
    linea.AnalizaArgumentos(static_cast<int>(textos.size()), punteros.data());
    EXPECT_EQ(std::vector<std::string>(textos.begin() + 1, textos.end()), c.quedan);
    // The blot the program makes before it starts takes out the same
    // characters and changes nothing else: no switch is put in upper case.
    std::vector<std::string> solo = originales;
    std::vector<char*> p_solo;
    for (std::string& s : solo) p_solo.push_back(s.data());
    p_solo.push_back(nullptr);
    CLineaComandos::OcultaClaves(static_cast<int>(solo.size()), p_solo.data());
    for (std::size_t i = 1; i < solo.size(); ++i) {
      ASSERT_EQ(solo[i].size(), originales[i].size());
      for (std::size_t k = 0; k < solo[i].size(); ++k) {
        const bool borrado = textos[i][k] == 'x' && originales[i][k] != 'x';
        EXPECT_EQ(solo[i][k], borrado ? 'x' : originales[i][k]) << "argument " << i << ": " << solo[i];
      }
    }
    EXPECT_EQ(Texto(linea.GetClave()), Texto(c.clave));
    if (c.quedan.back() == "GETMEAS") {
      EXPECT_EQ(Texto(linea.GetComando()), "GETMEAS");
    }
  }
}

// "-PWS -" asks for the password on standard input: the "-" is no password
// and stays in the arguments; a later -PWS, with a value or "-", wins. The
// password read is then given to the options, which keep their own copy.
TEST(LineaComandos, ALoneDashAfterThePasswordSwitchAsksForItOnStandardInput) {
  struct Caso {
    std::vector<std::string> argumentos;  // after "Setara"
    std::vector<std::string> quedan;
    bool de_entrada;
    const char* clave;
  };
  const Caso casos[] = {
      {{"-PWS", "-", "-cmd", "getmeas"}, {"-PWS", "-", "-CMD", "GETMEAS"}, true, nullptr},
      {{"-pws", "Ab", "-Pws", "-"}, {"-PWS", "xx", "-PWS", "-"}, true, nullptr},
      {{"-PWS", "-", "-pws", "Ab"}, {"-PWS", "-", "-PWS", "xx"}, false, "Ab"},
      // Joined to the switch, or with more after it, it is a hidden text.
      {{"-PWS=-", "-PWS", "--"}, {"-PWS=x", "-PWS", "xx"}, false, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.argumentos));
    std::vector<std::string> textos = {"Setara"};
    textos.insert(textos.end(), c.argumentos.begin(), c.argumentos.end());
    std::vector<std::string> solo = textos;
    std::vector<char*> punteros;
    for (std::string& t : textos) punteros.push_back(t.data());
    CLineaComandos linea;
    linea.AnalizaArgumentos(static_cast<int>(punteros.size()), punteros.data());
    EXPECT_EQ(std::vector<std::string>(textos.begin() + 1, textos.end()), c.quedan);
    EXPECT_EQ(linea.ClaveDeEntrada(), c.de_entrada);
    EXPECT_EQ(Texto(linea.GetClave()), Texto(c.clave));
    // The blot before the program starts leaves the "-" too.
    std::vector<char*> p_solo;
    for (std::string& t : solo) p_solo.push_back(t.data());
    CLineaComandos::OcultaClaves(static_cast<int>(p_solo.size()), p_solo.data());
    for (std::size_t i = 1; i < solo.size(); ++i) {
      if (c.argumentos[i - 1] == "-") {
        EXPECT_EQ(solo[i], "-");
      }
    }
  }
  CLineaComandos linea;
  Argumentos a{"Setara", "-app", "cli", "-PWS", "-"};
  linea.AnalizaArgumentos(a.argc(), a.argv());
  std::string leida = "Gu1 S3creta";
  linea.FijaClaveLeida(leida);
  leida.assign(leida.size(), '\0');
  EXPECT_EQ(Texto(linea.GetClave()), "Gu1 S3creta");
}

// The program's arguments for its own use are a copy taken before the
// process's own lose their passwords: the parse of the copy finds every
// value, while the process's arguments hold none of the passwords.
TEST(LineaComandos, TheProgramReadsACopyTakenBeforeThePasswordsLeaveTheArguments) {
  Argumentos proceso{"Setara", "-app", "cli", "-pws", "Gu1 S3creta", "-cmd", "getmeas", "-U", "Ab", "-Pws:D0s"};
  ArgumentosPrograma copia(proceso.argc(), proceso.argv());
  EXPECT_EQ(std::vector<std::string>(proceso.argv(), proceso.argv() + proceso.argc()),
            (std::vector<std::string>{"Setara", "-app", "cli", "-pws", "xxxxxxxxxxx", "-cmd", "getmeas", "-U", "Ab",
                                      "-Pws:xxx"}));
  ASSERT_EQ(copia.argc(), proceso.argc());
  EXPECT_EQ(copia.argv()[copia.argc()], nullptr);
  EXPECT_TRUE(PideModoLineaComandos(copia.argc(), copia.argv()));
  CLineaComandos linea;
  linea.AnalizaArgumentos(copia.argc(), copia.argv());
  EXPECT_EQ(Texto(linea.GetClave()), "Gu1 S3creta");
  EXPECT_EQ(Texto(linea.GetComando()), "GETMEAS");
  EXPECT_EQ(Texto(linea.GetUsuario()), "Ab");
}

TEST(LineaComandos, SwitchTable) {
  struct Caso {
    std::vector<const char*> args;
    const char* (CLineaComandos::*getter)() const;
    const char* esperado;
  } casos[] = {
      // a second switch of the same kind wins, upper-cased
      {{"p", "-MODEL", "abc", "-MODEL", "def"}, &CLineaComandos::GetModelo, "DEF"},
      // a second value of the same switch replaces the first
      {{"p", "-IP", "10.0.0.1", "-IP", "10.0.0.2"}, &CLineaComandos::GetIP, "10.0.0.2"},
      {{"p", "-ip", "10.0.0.1", "10.0.0.3"}, &CLineaComandos::GetIP, "10.0.0.3"},
      // an unknown switch drops its value and leaves no current switch
      {{"p", "-IP", "1.1.1.1", "-app", "cli"}, &CLineaComandos::GetIP, "1.1.1.1"},
      {{"p", "-ied", "rele1"}, &CLineaComandos::GetIED, "RELE1"},
      {{"p", "-l", "0c0a"}, &CLineaComandos::GetIdioma, "0C0A"},
      // file paths keep their case: Linux names are case-sensitive
      {{"p", "-r", "/home/Ana/Res.txt"}, &CLineaComandos::GetFicheroResultado, "/home/Ana/Res.txt"},
      {{"p", "-settingsfile", "Aj/a.xml"}, &CLineaComandos::GetFicheroAjustes, "Aj/a.xml"},
      {{"p", "-filepath", "Fs.xml"}, &CLineaComandos::GetFilePath, "Fs.xml"},
      {{"p", "-config", "Cfg/x.cfp"}, &CLineaComandos::GetConfig, "Cfg/x.cfp"},
      {{"p", "-commsfile", "Sub.sbs"}, &CLineaComandos::GetFicheroComms, "Sub.sbs"},
      {{"p", "-measures", "Med.txt"}, &CLineaComandos::GetMedidas, "Med.txt"},
      {{"p", "-conffile", "Conf.cpt"}, &CLineaComandos::GetFicheroConf, "Conf.cpt"},
      // right after -U an argument is not converted, so -cmd is a value there...
      {{"p", "-U", "-cmd", "x"}, &CLineaComandos::GetComando, nullptr},
      // ...and an upper-case switch still counts
      {{"p", "-U", "-CMD", "check"}, &CLineaComandos::GetComando, "CHECK"},
      {{"p", "-PWS", "-CMD", "check"}, &CLineaComandos::GetClave, nullptr},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> textos(c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& t : textos) argv.push_back(t.data());
    SCOPED_TRACE(textos[1] + " " + textos[2]);
    CLineaComandos linea;
    linea.AnalizaArgumentos(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(Texto((linea.*c.getter)()), Texto(c.esperado));
  }
}

TEST(LineaComandos, WithoutParsingEveryGetterIsNull) {
  CLineaComandos linea;
  for (auto getter : {&CLineaComandos::GetUsuario, &CLineaComandos::GetClave, &CLineaComandos::GetIP,
                      &CLineaComandos::GetIED, &CLineaComandos::GetModelo, &CLineaComandos::GetComando,
                      &CLineaComandos::GetFicheroAjustes, &CLineaComandos::GetFicheroResultado,
                      &CLineaComandos::GetFilePath, &CLineaComandos::GetConfig, &CLineaComandos::GetModoApp,
                      &CLineaComandos::GetIdioma, &CLineaComandos::GetFicheroComms, &CLineaComandos::GetMedidas,
                      &CLineaComandos::GetFicheroConf}) {
    EXPECT_EQ((linea.*getter)(), nullptr);
  }
  EXPECT_EQ(linea.SetComando("CHECKFILESET"), 0);
  EXPECT_STREQ(linea.GetComando(), "CHECKFILESET");
}

TEST(LineaComandos, BatchModeIsAskedWithDashAppCli) {
  const char* con[] = {"Setara", "-app", "cli", "-cmd", "check"};
  const char* comillas[] = {"Setara", "-app", "\"cli\""};
  const char* sin[] = {"Setara", "-APP", "cli"};
  EXPECT_TRUE(PideModoLineaComandos(5, con));
  EXPECT_TRUE(PideModoLineaComandos(3, comillas));
  EXPECT_FALSE(PideModoLineaComandos(3, sin));
  EXPECT_FALSE(PideModoLineaComandos(1, con));
}

class LineaComandosTraza : public prueba::PruebaConEntorno {};

TEST_F(LineaComandosTraza, TracingTheCommandLineNeverShowsThePassword) {
  ActivaTraza(true, "traza.txt");
  Argumentos a{"Setara", "-app", "cli", "-cmd", "getmeas", "-u", "Ab", "-pws", "S3creto!"};
  std::string linea;
  for (int i = 0; i < a.argc(); ++i) linea += std::string(i ? " " : "") + a.argv()[i];
  TrazaPrintf("Linea de comandos: %s", linea.c_str());
  CLineaComandos opciones;
  opciones.AnalizaArgumentos(a.argc(), a.argv());
  TrazaPrintf("-PWS %s", opciones.GetClave());
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_EQ(traza.find("S3creto"), std::string::npos) << traza;
  EXPECT_NE(traza.find("-cmd getmeas -u Ab -pws ****"), std::string::npos) << traza;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
