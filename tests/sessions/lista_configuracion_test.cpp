// The configuration panel without its widgets: rows and their last-row
// flags, the cell texts both ways, the log tool's result file, and the runs
// of the log tool against a stand-in that keeps its contract (parameters
// file, argument vector, result file, compiled file) and fails on request.

#include "sessions/lista_configuracion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "profiles/fichero_compacto.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kCfp = kDatos + "/configs/CFG_LPDF7200.cfp";
const std::string kFalsos = kDatos + "/../tests/support/herramientas/";

struct BorraLD {
  void operator()(LOGICAL_DEVICE* p) const { LiberaLD(p); }
};
using LD = std::unique_ptr<LOGICAL_DEVICE, BorraLD>;

LD NuevoLD() {
  LD ld(CreaLD());
  ld->id_language_nuevo = -1;
  return ld;
}

template <std::size_t N>
void Pon(char (&campo)[N], const std::string& texto) {
  std::snprintf(campo, N, "%s", texto.c_str());
}

// Rows by the model's three flags: configuration, curve, language.
TEST(FilasConfiguracion, OneRowPerPartTheLastOneEndsTheTree) {
  struct Caso {
    bool cfg, crv, idm;
    std::vector<FILA_CONFIG> filas;
  };
  const Caso casos[] = {
      {true, true, true, {{0, T_CONFIGURACION}, {0, T_CURVA_USUARIO}, {1, T_IDIOMA}}},
      {true, false, false, {{1, T_CONFIGURACION}}},
      {true, true, false, {{0, T_CONFIGURACION}, {1, T_CURVA_USUARIO}}},
      {true, false, true, {{0, T_CONFIGURACION}, {1, T_IDIOMA}}},
      {false, false, true, {{1, T_IDIOMA}}},
      {false, true, false, {{1, T_CURVA_USUARIO}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.cfg << c.crv << c.idm);
    LD ld = NuevoLD();
    ld->contempla_configuracion = c.cfg;
    ld->contempla_curvadeusuario = c.crv;
    ld->contempla_idiomas = c.idm;
    EXPECT_EQ(FilasConfiguracion(ld.get()), c.filas);
  }
}

class CeldasConfig : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    configuracion_ = std::make_unique<prueba::ConfiguracionPrueba>();
    TarsyCfg& cfg = configuracion_->cfg();
    ASSERT_TRUE(cfg.PreparaDirectorios());
    const fs::path idm = cfg.GetPathIdm();
    prueba::EscribeWindows(cfg.GetPathIdiomas(),
                           "00.00\n2\n"
                           "0, 0, \"Neutro\", \"entorno_0.txt\", \"datos_0.txt\"\n"
                           "9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
    for (const char* f : {"entorno_0.txt", "entorno_en.txt"}) prueba::EscribeWindows(idm / f, "0\n");
    for (const char* f : {"datos_0.txt", "datos_en.txt"}) prueba::EscribeWindows(idm / f, "0\n0\n0\n0\n");
    cfg.SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), false));
  }
  void TearDown() override {
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }
  TarsyCfg& cfg() { return configuracion_->cfg(); }

  std::unique_ptr<prueba::ConfiguracionPrueba> configuracion_;
};

// Each cell with the descriptive switch on and off; a compact file's
// identity is joined identifier_version_checksum.
TEST_F(CeldasConfig, TextsBothWays) {
  LD ld = NuevoLD();
  ld->tipo_equipo = TIPO_PUQ;
  ld->hay_cfp_actual = true;
  Pon(ld->config_actual.identificador, "CFG_PUQ50000");
  Pon(ld->config_actual.version, "1.10");
  Pon(ld->config_actual.checksum, "7");
  Pon(ld->path_cfp_actual, "/cfg/CFG_PUQ50000.cfp");
  const std::string cpt = (dir() / "NUEVA.CPT").string();
  fs::copy_file(kDatos + "/../fuzz/corpus/compacto/PDVF1000_deflate.cpt", cpt);
  PonConfiguracionNueva(ld.get(), cpt);
  std::string i, v, c;
  ASSERT_TRUE(ObtenIdentCPT(cpt, i, v, c, nullptr));
  ASSERT_FALSE(i.empty());
  EXPECT_EQ(std::string(ld->path_cfp_compilado), (dir() / "NUEVA.cmp").string());
  ld->hay_crv_actual = true;
  Pon(ld->curva_actual.nombre, "CURVA_PUQ");
  Pon(ld->curva_actual.version, "3");
  Pon(ld->curva_actual.checksum, "00A1");
  Pon(ld->curva_actual.path, "/crv/CURVA_PUQ.crv");
  ld->hay_idioma_actual = true;
  Pon(ld->nombre_idioma_actual, "English");
  ld->version_idioma_actual = 105;
  ld->id_language_nuevo = 9;

  struct Caso {
    int32_t tipo;
    int lado;
    std::string descriptivo, ruta;
  };
  const Caso casos[] = {
      {T_CONFIGURACION, REMOTO, "CFG_PUQ50000, 1.10, 7", "/cfg/CFG_PUQ50000.cfp"},
      {T_CONFIGURACION, LOCAL, i + "_" + v + "_" + c + ", " + v + ", " + c, cpt},
      {T_CURVA_USUARIO, REMOTO, "CURVA_PUQ, 3, 00A1", "/crv/CURVA_PUQ.crv"},
      {T_CURVA_USUARIO, LOCAL, "", ""},
      {T_IDIOMA, REMOTO, "English, 1.05", "English, 1.05"},
      {T_IDIOMA, LOCAL, "English", "id_language_nuevo=9"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(testing::Message() << k.tipo << "/" << k.lado);
    EXPECT_EQ(TextoCeldaConfig(ld.get(), k.tipo, k.lado, true), k.descriptivo);
    EXPECT_EQ(TextoCeldaConfig(ld.get(), k.tipo, k.lado, false), k.ruta);
  }
  // A device that reported no language name.
  ld->nombre_idioma_actual[0] = '\0';
  EXPECT_EQ(TextoCeldaConfig(ld.get(), T_IDIOMA, REMOTO, true), "******");
  EXPECT_EQ(TextoCeldaConfig(ld.get(), T_IDIOMA, REMOTO, false), "******");
}

// The device's 26-octet language record: name from octet 3, version last.
TEST(RegistroIdioma, NameAndVersion) {
  LD ld = NuevoLD();
  const std::vector<uint8_t> r = prueba::Bytes(
      "09 00 00 45 73 70 61 f1 6f 6c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 69 00");
  LeeRegistroIdioma(r.data(), ld.get());
  EXPECT_TRUE(ld->hay_idioma_actual);
  EXPECT_STREQ(ld->nombre_idioma_actual, "Español");
  EXPECT_EQ(ld->version_idioma_actual, 105);
  // 21 characters fill the name: nothing of the version is taken into it.
  std::vector<uint8_t> lleno(26, 'x');
  lleno[24] = 0xFF;
  lleno[25] = 0xFF;
  LeeRegistroIdioma(lleno.data(), ld.get());
  EXPECT_EQ(std::string(ld->nombre_idioma_actual), std::string(21, 'x'));
  EXPECT_EQ(ld->version_idioma_actual, 0xFFFF);
}

// The log tool's result file: code, one separator, up to 128 characters of
// message up to the first line feed. What is not a number is a failure.
TEST(ResultadoBrimwell, CodeAndMessage) {
  struct Caso {
    std::string contenido;
    int codigo;
    std::string mensaje;
  };
  const Caso casos[] = {
      {"0 OK\n", 0, "OK"},
      {"0\n", 0, ""},
      {"3 Error en la línea 7\r\nsegunda\n", 3, "Error en la línea 7"},
      {"-2,fallo", -2, "fallo"},
      {"12\tcon tabulador", 12, "con tabulador"},
      {"7 " + std::string(200, 'm'), 7, std::string(128, 'm')},
      {"", -1, ""},
      {"OK 0", -1, ""},
      {"99999999999999 desbordado", -1, ""},
      {std::string("1 \xE9rror", 7), 1, "érror"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contenido);
    int codigo = 99;
    std::string mensaje = "antes";
    LeeResultadoBrimwell(c.contenido, &codigo, &mensaje);
    EXPECT_EQ(codigo, c.codigo);
    EXPECT_EQ(mensaje, c.mensaje);
  }
}

// ---- the log tool ---------------------------------------------------------------

class Brimwell : public CeldasConfig {
 protected:
  void SetUp() override {
    CeldasConfig::SetUp();
    if (HasFatalFailure()) return;
    carpeta_ = fs::path(cfg().GetExeBrimwell()).parent_path();
    fs::create_directories(carpeta_);
    PonFalso();
    ld_ = NuevoLD();
    ld_->contempla_configuracion = true;
    ld_->allow_config_upload = true;
    Pon(ld_->matricula_equipo, "VANTOR\\LPDF7200");
    cfp_ = (dir() / "CFG_LPDF7200.cfp").string();
    fs::copy_file(kCfp, cfp_);
    PonConfiguracionNueva(ld_.get(), cfp_);
  }
  void PonFalso() {
    fs::copy_file(kFalsos + "brimwell_falso.sh", cfg().GetExeBrimwell(), fs::copy_options::overwrite_existing);
    fs::permissions(cfg().GetExeBrimwell(), fs::perms::owner_all);
  }
  void Modo(const std::string& modo) { prueba::EscribeFichero(carpeta_ / "modo.txt", modo); }
  std::string Recibido(const char* nombre) { return prueba::LeeFichero(carpeta_ / nombre); }
  std::string Compilado() const { return (dir() / "CFG_LPDF7200.cmp").string(); }

  fs::path carpeta_;
  LD ld_;
  std::string cfp_;
};

// The parameters file's five lines, the argument vector, and each outcome.
TEST_F(Brimwell, CheckRunsByItsContract) {
  const std::string idm = cfg().GetPathIdm();
  struct Caso {
    const char* modo;
    bool validado;
    std::vector<std::string> cajas;
  };
  const Caso casos[] = {
      {"ok", true, {}},
      {"sin_compilado", false, {"No se encuentra el fichero compilado " + Compilado() + " ??"}},
      {"codigo", false, {"Error en la línea 7 del perfil"}},
      {"sin_resultado", false, {"El fichero brimwell_result.txt no se generó."}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    host().Clear();
    fs::remove(Compilado());
    ld_->cfp_validado = true;  // a check starts from nothing
    Modo(c.modo);
    EXPECT_EQ(ValidaConfiguracion(ld_.get()), c.validado);
    EXPECT_EQ(ld_->cfp_validado, c.validado);
    EXPECT_EQ(TextosCajas(), c.cajas);
    EXPECT_EQ(Recibido("argumentos.txt"), "VANTORSOFT\nbrimwell3\nc\n");
    EXPECT_EQ(Recibido("parametros_recibidos.txt"), "VANTOR\\LPDF7200\n" + cfp_ + "\n" + idm + "datos_en.txt\n" + idm +
                                                        "entorno_en.txt\n" + Compilado() + "\n");
  }
}

// A FIFO the tool leaves at its result file's name is refused at once and
// named: the check fails as with no result file, and never waits. The check
// runs in a child process, so that one that waits is ended instead of the
// test.
TEST_F(Brimwell, AFifoAtTheResultFileIsRefusedAtOnceAndNamed) {
  Modo("fifo");
  std::string errores;
  const std::optional<int> estado = prueba::EnHijoConLimite(
      [&] {
        const bool validado = ValidaConfiguracion(ld_.get());
        return !validado && TextosCajas() == std::vector<std::string>{"El fichero brimwell_result.txt no se generó."}
                   ? 0
                   : 1;
      },
      std::chrono::seconds(60), &errores);
  const fs::path resultado = carpeta_ / "brimwell_result.txt";
  ASSERT_TRUE(estado.has_value()) << "the check waited on the FIFO";
  EXPECT_EQ(*estado, 0);
  EXPECT_TRUE(fs::is_fifo(resultado));
  EXPECT_NE(errores.find(resultado.string() + " is not a regular file"), std::string::npos) << errores;
  fs::remove(resultado);
}

// Language files: "NULL" for a missing file, and the environment file is
// never given for the language of id 0.
TEST_F(Brimwell, LanguageLinesOfTheParametersFile) {
  const std::string idm = cfg().GetPathIdm();
  EXPECT_EQ(LineasParametrosBrimwell(ld_.get())[2], idm + "datos_en.txt");
  fs::remove(fs::path(idm) / "datos_en.txt");
  EXPECT_EQ(LineasParametrosBrimwell(ld_.get())[2], "NULL");
  // A language the index lacks: its first one, of id 0, is taken.
  cfg().SetIdioma(7);
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
  ASSERT_EQ(IdiomaActual(), 0);
  const std::vector<std::string> l = LineasParametrosBrimwell(ld_.get());
  EXPECT_EQ(l[2], idm + "datos_0.txt");
  EXPECT_EQ(l[3], "NULL");
}

// What stops a check before the tool runs.
TEST_F(Brimwell, CheckRefusals) {
  LD sin = NuevoLD();
  EXPECT_FALSE(ValidaConfiguracion(sin.get()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Debe seleccionar una configuración en Nuevo valor"});
  EXPECT_FALSE(fs::exists(carpeta_ / "argumentos.txt"));

  // A tool that is not there: the system's error, then the program's.
  host().Clear();
  fs::remove(cfg().GetExeBrimwell());
  EXPECT_FALSE(ValidaConfiguracion(ld_.get()));
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "No se ejecuta el Brimwell");

  // A parameters file that cannot be written stops the check.
  host().Clear();
  PonFalso();
  fs::remove(cfg().GetParamsBrimwell());
  fs::create_directory(cfg().GetParamsBrimwell());
  EXPECT_FALSE(ValidaConfiguracion(ld_.get()));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("fp != NULL"), std::string::npos) << TextosCajas()[0];
  EXPECT_FALSE(fs::exists(carpeta_ / "argumentos.txt"));
}

// An edit with no configuration chosen names "NULL"; when the tool leaves no
// such file the choice is gone, flag and all.
TEST_F(Brimwell, EditWithoutConfiguration) {
  LD ld = NuevoLD();
  ld->contempla_configuracion = true;
  Pon(ld->matricula_equipo, "VANTOR\\LPDF7200");
  Modo("ok");
  EXPECT_TRUE(EditaConfiguracion(ld.get()));
  EXPECT_EQ(Recibido("argumentos.txt"), "VANTORSOFT\nbrimwell3\ne\n");
  const std::string idm = cfg().GetPathIdm();
  EXPECT_EQ(Recibido("parametros_recibidos.txt"),
            "VANTOR\\LPDF7200\nNULL\n" + idm + "datos_en.txt\n" + idm + "entorno_en.txt\n");
  EXPECT_FALSE(ld->hay_cfp_cpt_nuevo);
  EXPECT_STREQ(ld->path_cfp_cpt_nuevo, "");
  EXPECT_TRUE(TextosCajas().empty());
}

// An edit that deleted the chosen file clears the choice; one that kept it
// reads its identity again.
TEST_F(Brimwell, EditOutcomes) {
  Modo("ok");
  Pon(ld_->config_nueva.identificador, "otro");
  EXPECT_TRUE(EditaConfiguracion(ld_.get()));
  EXPECT_STREQ(ld_->config_nueva.identificador, "CFG_LPDF7200");
  EXPECT_TRUE(ld_->hay_cfp_cpt_nuevo);

  Modo("codigo");
  EXPECT_FALSE(EditaConfiguracion(ld_.get()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Error en la línea 7 del perfil"});
  host().Clear();
  Modo("sin_resultado");
  EXPECT_FALSE(EditaConfiguracion(ld_.get()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"brimwell_result.txt no se generó. Brimwell mal?"});

  host().Clear();
  Modo("borra");
  EXPECT_TRUE(EditaConfiguracion(ld_.get()));
  EXPECT_FALSE(fs::exists(cfp_));
  EXPECT_FALSE(ld_->hay_cfp_cpt_nuevo);
  EXPECT_STREQ(ld_->path_cfp_cpt_nuevo, "");
  EXPECT_STREQ(ld_->config_nueva.identificador, "");
}

// Choosing another file undoes an earlier check.
TEST_F(Brimwell, ANewChoiceMustBeCheckedAgain) {
  Modo("ok");
  ASSERT_TRUE(ValidaConfiguracion(ld_.get()));
  PonConfiguracionNueva(ld_.get(), cfp_);
  EXPECT_FALSE(ld_->cfp_validado);
}

// The language manager's pieces, in order, for both runs.
TEST_F(CeldasConfig, LanguageManagerArguments) {
  LD ld = NuevoLD();
  Pon(ld->matricula_equipo, "VANTOR\\PUQ50000");
  ld->HmiCharSupport = 2;
  ld->id_language_nuevo = 9;
  prueba::EscribeFichero(cfg().GetPathFicheroIni(), "[LINGOTOOL]\r\ncodigo=4242\r\n");
  const std::string indice = cfg().GetPathIdiomas();
  EXPECT_EQ(ArgumentosGestorIdiomasLista(ld.get(), true),
            (std::vector<std::string>{"-c", "4242", "-e", indice, "-p", "\\PUQ50000", "-f", "miidioma.idb", "-i",
                                      "English", "-ct", "2", "English"}));
  EXPECT_EQ(ArgumentosGestorIdiomasLista(ld.get(), false),
            (std::vector<std::string>{"-c", "4242", "-e", indice, "-p", "\\PUQ50000", "-i", "English", "-gv",
                                      "0x5196", "English"}));
  // A model code without a backslash goes whole.
  Pon(ld->matricula_equipo, "PUQ50000");
  EXPECT_EQ(ArgumentosGestorIdiomasLista(ld.get(), false)[5], "PUQ50000");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
