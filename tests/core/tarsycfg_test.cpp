/*
 * Runs the configuration object on real files in a private home: it builds the folder tree, copies
 * templates, reads and writes the INI, and answers with paths and viewer arguments. A typical test
 * seeds templates or an INI, calls PreparaDirectorios, LeeIni and EscribeIni as needed, and then
 * reads the results back from disk. Once the INI has been read, destroying a TarsyCfg writes it
 * too, so the inner scopes in the tests decide when that happens. The trace, the current
 * configuration, the working folder and the warning masks are shared by the process, which is why
 * the fixture resets several of them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/usuarios.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::VariableEntorno;

// Every test runs on its own empty SETARA_HOME, on a Spanish system.
class Configuracion : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetRegistryFile("");
  }
  // Undoes what a test or a TarsyCfg leaves in the process: the current configuration pointer, the
  // working folder set when a TarsyCfg is built, and the masks taken from the INI. Without this, a
  // test's result could depend on the one run before it. The base class is torn down last, the
  // reverse of SetUp.
  void TearDown() override {
    FijaTarsyCfg(nullptr);
    FijaDirectorioTrabajo("");
    FijaNivelesAviso(0, 0, "");
    platform::SetRegistryFile("");
    PruebaConEntorno::TearDown();
  }

  fs::path Home() const { return home_.path(); }
  // Root of the templates. Those under usrdocs go to Doc() and those under locappdat to La(), with
  // one exception: usrdocs/tmp goes to La()/tmp.
  fs::path Pd() const { return Home() / ".local/share/ProgramData/Vantor/Setara"; }
  fs::path Base() const { return Home() / ".local/share/ProgramData/Vantor/Setara-DataBase"; }
  fs::path La() const { return Home() / ".local/share/Vantor/Setara"; }
  fs::path Doc() const { return Home() / "Documents/Vantor/Setara"; }
  fs::path Pub() const { return Home() / ".local/share/Public"; }
  // The configuration's folder getters end in a slash, which a path joined with fs::path does not
  // have.
  std::string Carpeta(const fs::path& p) const { return p.string() + "/"; }

  // The parent folders are made first because most tests write into a tree that does not exist
  // yet.
  static void Escribe(const fs::path& path, const std::string& texto) {
    fs::create_directories(path.parent_path());
    prueba::EscribeFichero(path, texto);
  }
  void EscribeIni(const std::string& texto) { Escribe(Doc() / "ini/meltrix.ini", texto); }
  std::string LeeIni() const { return prueba::LeeFichero(Doc() / "ini/meltrix.ini"); }
  // Loads the file afresh at each call, so a test sees what is on disk and not what a TarsyCfg
  // still holds in memory. A file that cannot be loaded gives nullopt.
  std::optional<std::string> ClaveIni(const char* seccion, const char* clave) const {
    platform::IniFile ini;
    if (!ini.Load((Doc() / "ini/meltrix.ini").string())) return std::nullopt;
    return ini.Get(seccion, clave);
  }
  // The branding image the INI reading copies, so that no assertion is shown.
  void ImagenesMarca() {
    // Each picture has a text of its own, so the content of meltrix.png tells which one was
    // copied.
    Escribe(La() / "xml/meltrixvantor.png", "vantor");
    Escribe(La() / "xml/meltrixtovra.png", "tovra");
    Escribe(La() / "xml/vantorTool.png", "herramienta");
  }

 private:
  // Built with the fixture object and destroyed with it, so the home is there during the whole of
  // SetUp and TearDown.
  prueba::HogarPrivado home_;
};

// Uses the file clock itself, so the result can go straight to last_write_time without converting
// between clocks.
fs::file_time_type Hace(std::chrono::seconds segundos) {
  return fs::file_time_type::clock::now() - segundos;
}

TEST_F(Configuracion, FirstRunBuildsTheTreeCopiesTemplatesAndWritesAFullIni) {
  Escribe(Pd() / "usrdocs/ini/meltrix.ini", "[GENERAL]\r\nidioma=0\r\n");
  Escribe(Pd() / "usrdocs/ini/users.vq", "usuarios");
  Escribe(Pd() / "usrdocs/substations/sbs.ult", "recientes");
  Escribe(Pd() / "usrdocs/substations/SubExample.sbs", "instalacion");
  // A second .sbs file beside the sample shows that the first run picks substations by name and
  // does not copy the whole folder.
  Escribe(Pd() / "usrdocs/substations/Otra.sbs", "no es plantilla de primera vez");
  Escribe(Pd() / "usrdocs/tmp/ParamsTools.txt", "0x000a");
  Escribe(Pd() / "locappdat/xml/meltrixvantor.png", "vantor");
  Escribe(Pd() / "locappdat/idm/idiomas.txt", "indice");
  Escribe(Pd() / "locappdat/Schema/Others/fileset.xsd", "<xs/>");
  Escribe(Pd() / "locappdat/Schema/IEC61850/Ed2/SCL.xsd", "<scl/>");
  // The template is made readable by everybody, so the owner-only mode expected of the copy
  // further down cannot simply come from the template.
  fs::permissions(Pd() / "usrdocs/ini/users.vq",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  TarsyCfg cfg;
  ASSERT_TRUE(cfg.PreparaDirectorios());

  for (const char* carpeta : {"configs", "settings", "oscilos", "data", "curves", "idmcpt", "ini", "substations"}) {
    EXPECT_TRUE(fs::is_directory(Doc() / carpeta)) << carpeta;
  }
  for (const char* carpeta : {"tmp", "crash", "idm", "xml", "Schema/Others", "Schema/IEC61850/Ed2"}) {
    EXPECT_TRUE(fs::is_directory(La() / carpeta)) << carpeta;
  }
  // Preparing the tree leaves these three alone: the automatic folder, the database folder and the
  // public folder are not made at the start.
  EXPECT_FALSE(fs::exists(Doc() / "automatic"));
  EXPECT_FALSE(fs::exists(Base()));
  EXPECT_FALSE(fs::exists(Pub()));

  const std::pair<fs::path, std::string> copiados[] = {
      {Doc() / "ini/meltrix.ini", "[GENERAL]\r\nidioma=0\r\n"},
      {Doc() / "ini/users.vq", "usuarios"},
      {Doc() / "substations/sbs.ult", "recientes"},
      {Doc() / "substations/SubExample.sbs", "instalacion"},
      {La() / "tmp/ParamsTools.txt", "0x000a"},
      {La() / "xml/meltrixvantor.png", "vantor"},
      {La() / "idm/idiomas.txt", "indice"},
      {La() / "Schema/Others/fileset.xsd", "<xs/>"},
      {La() / "Schema/IEC61850/Ed2/SCL.xsd", "<scl/>"},
  };
  for (const auto& [path, texto] : copiados) EXPECT_EQ(prueba::LeeFichero(path), texto) << path;
  EXPECT_FALSE(fs::exists(Doc() / "substations/Otra.sbs"));
  // The user's users file grants access: theirs alone, whatever the template's.
  EXPECT_EQ(fs::status(Doc() / "ini/users.vq").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // Without a companion tool, idioma=0 from the template gives way to the system language, which
  // is Spanish here, so 10 is written below.
  cfg.LeeIni(nullptr);
  ASSERT_TRUE(cfg.EscribeIni());
  EXPECT_TRUE(host().boxes().empty());
  const std::string doc = Carpeta(Doc());
  // The INI had one key and now has all of them with their defaults. An absent warning_level
  // becomes 0 but an absent logging_level becomes all ones. The comparison is byte by byte, so the
  // order of sections and keys and the CRLF line ends are checked as well.
  EXPECT_EQ(LeeIni(),
            "[GENERAL]\r\nidioma=10\r\ncliente=VACANTE\r\n"
            "[DIRECTORIOS]\r\npathcfgs=" + doc + "configs/\r\npathcrvs=" + doc + "curves/\r\npathdata=" + doc +
                "data/\r\npathosc=" + doc + "oscilos/\r\npathsets=" + doc + "settings/\r\npathsbs=" + doc +
                "substations/\r\n"
                "[APLICACIONES]\r\nvisualizador de oscilos=VACANTE\r\n"
                "argumentos visualizador de oscilos=$(ComtradeCfg)\r\n"
                "[DEBUG]\r\nwarning_level=0x00000000\r\nlogging_level=0xffffffff\r\n");
  // The default client selects the default picture, copied while the INI was being read.
  EXPECT_EQ(prueba::LeeFichero(La() / "xml/meltrix.png"), "vantor");
}

TEST_F(Configuracion, ExistingUserFilesAreNeverReplacedByTheirTemplates) {
  EscribeIni("[GENERAL]\r\ncliente=Tovra\r\n");
  Escribe(Doc() / "substations/sbs.ult", "mis recientes");
  // Makes the user's INI two hours older than the template written next. A rule that copied
  // whatever is newer would replace it, which is just what must not happen.
  fs::last_write_time(Doc() / "ini/meltrix.ini", Hace(std::chrono::hours(2)));
  Escribe(Pd() / "usrdocs/ini/meltrix.ini", "[GENERAL]\r\ncliente=VACANTE\r\n");
  Escribe(Pd() / "usrdocs/ini/users.vq", "usuarios");
  Escribe(Pd() / "usrdocs/substations/sbs.ult", "recientes");

  TarsyCfg cfg;
  ASSERT_TRUE(cfg.PreparaDirectorios());
  EXPECT_EQ(LeeIni(), "[GENERAL]\r\ncliente=Tovra\r\n");
  EXPECT_EQ(prueba::LeeFichero(Doc() / "substations/sbs.ult"), "mis recientes");
  // The file the user did not have is still supplied, so existing files do not stop the copying of
  // the others.
  EXPECT_EQ(prueba::LeeFichero(Doc() / "ini/users.vq"), "usuarios");
}

// Two flags rule a copy over an existing file: the first allows replacing at all, the second
// limits it to newer templates. A missing file is copied whatever they say.
TEST_F(Configuracion, TemplatesReplaceWorkCopiesOnlyWhenWrittenStrictlyLater) {
  struct Caso {
    const char* nombre;
    bool hay_copia;
    // Offset from the work copy's time: +10 puts the template ten seconds later, -10 ten seconds
    // earlier. It means nothing for the rows without a copy.
    int plantilla_respecto_copia;  // seconds
    bool reemplaza;
    bool solo_mas_nuevos;
    bool copiada;
  };
  // With the copy at time T, a template at T+10 replaces it, while one at T or T-10 does not. The
  // last row has T-10 and still replaces, because it does not ask for a newer template. The row
  // without permission to replace keeps its copy even at T+10.
  const Caso casos[] = {
      {"falta.txt", false, 0, true, true, true},
      {"falta_sin_reemplazo.txt", false, 0, false, false, true},
      {"mas_nueva.txt", true, +10, true, true, true},
      {"mas_vieja.txt", true, -10, true, true, false},
      {"igual.txt", true, 0, true, true, false},
      {"sin_reemplazo.txt", true, +10, false, true, false},
      {"siempre.txt", true, -10, true, false, true},
  };
  const fs::path origen = dir() / "plantillas";
  const fs::path destino = dir() / "trabajo";
  fs::create_directories(origen);
  fs::create_directories(destino);
  const auto base = Hace(std::chrono::hours(1));
  for (const Caso& c : casos) {
    Escribe(origen / c.nombre, "plantilla");
    // The time is set after the text is written, since writing would bring it back to the present.
    fs::last_write_time(origen / c.nombre, base + std::chrono::seconds(c.plantilla_respecto_copia));
    if (c.hay_copia) {
      Escribe(destino / c.nombre, "copia");
      fs::last_write_time(destino / c.nombre, base);
    }
  }
  for (const Caso& c : casos) {
    // The file name serves as the pattern, so each row touches its own file only. The result is 0
    // also when nothing had to be copied, so it tells of failures and not of copies made.
    EXPECT_EQ(TarsyCfg::CopiaPlantillas(c.nombre, origen.c_str(), destino.c_str(), c.reemplaza, c.solo_mas_nuevos),
              0);
    EXPECT_EQ(prueba::LeeFichero(destino / c.nombre), c.copiada ? "plantilla" : "copia") << c.nombre;
  }

  // A copy keeps the template's time, so the next start copies nothing.
  EXPECT_EQ(fs::last_write_time(destino / "mas_nueva.txt"), fs::last_write_time(origen / "mas_nueva.txt"));
  // An edit whose time equals the template's is the tie: the template is not strictly later, so a
  // second pass over the whole folder must leave the edited text.
  Escribe(destino / "mas_nueva.txt", "editada");
  fs::last_write_time(destino / "mas_nueva.txt", fs::last_write_time(origen / "mas_nueva.txt"));
  EXPECT_EQ(TarsyCfg::CopiaPlantillas("*.*", origen.c_str(), destino.c_str(), true, true), 0);
  EXPECT_EQ(prueba::LeeFichero(destino / "mas_nueva.txt"), "editada");

  // A null pattern is an error, unlike the missing folder below, which gives 0.
  EXPECT_EQ(TarsyCfg::CopiaPlantillas(nullptr, origen.c_str(), destino.c_str(), true, true), -1);
  // A missing template folder has nothing to copy.
  EXPECT_EQ(TarsyCfg::CopiaPlantillas("*.*", (dir() / "no_existe").c_str(), destino.c_str(), true, true), 0);
}

// A copy has the template's permissions as far as the umask allows, the
// execute bits included, and never more for group and others than the
// template gives them; one that holds codes (by its name, in any case) is
// its owner's alone whatever the umask and the template's.
TEST_F(Configuracion, CopiesFollowTheUmaskAndThoseHoldingCodesAreTheOwnersAlone) {
  struct Caso {
    const char* nombre;
    mode_t plantilla;
    mode_t umask;
    mode_t copia;
  };
  // An ordinary copy is the template's mode less the umask bits: 0644 under 077 gives 0600, and
  // 0775 under 077 gives 0700. The owner also gains the write bit, so 0444 under 022 ends as 0644.
  // The INI and the users file end as 0600 even with a umask of 000, and the upper-case name shows
  // that case does not matter.
  const Caso casos[] = {
      {"datos.txt", 0644, 022, 0644},   {"datos.txt", 0644, 077, 0600},  {"datos.txt", 0666, 002, 0664},
      {"visor.sh", 0755, 022, 0755},    {"visor.sh", 0775, 077, 0700},
      {"meltrix.ini", 0644, 022, 0600}, {"meltrix.ini", 0666, 000, 0600}, {"users.vq", 0644, 002, 0600},
      {"MELTRIX.INI", 0664, 022, 0600},
      // Never wider than the template for group and others.
      {"privado.txt", 0600, 022, 0600}, {"grupo.txt", 0640, 002, 0640}, {"solo_lectura.txt", 0444, 022, 0644},
      {"visor_privado.sh", 0700, 022, 0700},
  };
  const fs::path origen = dir() / "plantillas";
  const fs::path destino = dir() / "trabajo";
  // The umask belongs to the whole process. Templates are prepared under 022 and the row's mask is
  // in force only around the copy. The template's own mode is set with chmod, which the umask does
  // not affect.
  const mode_t anterior = ::umask(022);
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.nombre << std::oct << " plantilla " << c.plantilla << " umask " << c.umask);
    // Names repeat between rows and the copy is asked not to replace, so a file left by an earlier
    // row would be kept and its old mode would be the one checked.
    fs::remove_all(origen);
    fs::remove_all(destino);
    fs::create_directories(destino);
    Escribe(origen / c.nombre, "plantilla");
    ::chmod((origen / c.nombre).c_str(), c.plantilla);
    ::umask(c.umask);
    EXPECT_EQ(TarsyCfg::CopiaPlantillas(c.nombre, origen.c_str(), destino.c_str(), false, false), 0);
    ::umask(022);
    struct stat datos {};
    ASSERT_EQ(::stat((destino / c.nombre).c_str(), &datos), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits,
    // so an unexpected special bit would fail too.
    EXPECT_EQ(datos.st_mode & 07777, c.copia);
    EXPECT_EQ(prueba::LeeFichero(destino / c.nombre), "plantilla");
  }
  ::umask(anterior);
}

// Templates in a home of another user's (here a folder of that user's in a
// shared folder): a link that user left there, to a file only this user
// may read, is not followed, at the template's name or as the template
// folder itself, and nothing of the file is copied; the failure is traced
// and the other templates are copied, a link of the user's own followed.
// A copy that replaces a work file is never wider than its template.
TEST_F(Configuracion, TemplateCopiesFollowNoLinkAnotherUserLeftAndAreNeverWiderThanTheTemplate) {
  const fs::path privada = dir() / "privada";
  // The file the planted links lead to. Its text must not turn up in any destination, and it is
  // read again at the end to show that it was not changed either.
  Escribe(privada / "secreto.txt", "secret");
  ASSERT_EQ(::chmod((privada / "secreto.txt").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(privada.c_str(), 0700), 0);
  fs::path ajena;
  const std::string motivo =
      prueba::CreaCarpetaAjenaEnComun(dir() / "comun", {"planted.txt"}, privada / "secreto.txt", &ajena);
  // Giving files to another user needs privileges that an ordinary run lacks, so the test is
  // skipped with the reason instead of failing.
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  constexpr uid_t kOtro = 54321;
  Escribe(ajena / "suyo.txt", "plantilla suya");
  // A regular file of the other user's is still a valid template: what is refused is following
  // that user's links, not reading that user's files.
  ASSERT_EQ(::chown((ajena / "suyo.txt").c_str(), kOtro, kOtro), 0);
  // This link keeps the running user as its owner, unlike the planted ones, so it must be followed
  // and the text of its target copied.
  fs::create_symlink(dir() / "mia.txt", ajena / "propio.txt");
  Escribe(dir() / "mia.txt", "plantilla mia");
  fs::create_symlink(privada, ajena / "plantillas");
  // lchown changes the owner of the link itself; chown would follow it and give away the private
  // folder.
  ASSERT_EQ(::lchown((ajena / "plantillas").c_str(), kOtro, kOtro), 0);
  Escribe(ajena / "abierto.txt", "plantilla privada");
  ASSERT_EQ(::chmod((ajena / "abierto.txt").c_str(), 0600), 0);
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  const fs::path destino = dir() / "trabajo";
  // The work copy starts with 0644 and its template has 0600. The replacement must end with the
  // template's narrower mode, not with the mode of the file it replaces.
  Escribe(destino / "abierto.txt", "copia de antes");
  ASSERT_EQ(::chmod((destino / "abierto.txt").c_str(), 0644), 0);
  // One refused template is enough for -1, yet the checks below find the other files copied: the
  // result is that of the whole pass, not a sign that it stopped.
  EXPECT_EQ(TarsyCfg::CopiaPlantillas("*.*", ajena.c_str(), destino.c_str(), true, false), -1);
  // symlink_status looks at the name itself. Plain exists follows links and would miss a dangling
  // one left in the destination.
  EXPECT_FALSE(fs::exists(fs::symlink_status(destino / "planted.txt")));
  EXPECT_FALSE(fs::exists(destino / "plantillas"));
  EXPECT_EQ(prueba::LeeFichero(destino / "suyo.txt"), "plantilla suya");
  EXPECT_EQ(prueba::LeeFichero(destino / "propio.txt"), "plantilla mia");
  EXPECT_EQ(prueba::LeeFichero(destino / "abierto.txt"), "plantilla privada");
  EXPECT_EQ(fs::status(destino / "abierto.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("ERROR en la copia.  \"" + (ajena / "planted.txt").string() + "\""), std::string::npos)
      << traza;
  // The template folder named through that user's link.
  const fs::path otro_destino = dir() / "trabajo2";
  fs::create_directories(otro_destino);
  // Here the source folder itself is reached through the other user's link. That is a failure, -1,
  // while a folder that does not exist gives 0.
  EXPECT_EQ(TarsyCfg::CopiaPlantillas("*.*", (ajena / "plantillas").c_str(), otro_destino.c_str(), true, false), -1);
  EXPECT_TRUE(fs::is_empty(otro_destino));
  EXPECT_EQ(prueba::LeeFichero(privada / "secreto.txt"), "secret");
}

TEST_F(Configuracion, FailedTemplateCopyIsTracedAndTheOthersStillHappen) {
  const fs::path origen = dir() / "plantillas";
  const fs::path destino = dir() / "trabajo";
  Escribe(origen / "a.txt", "a");
  Escribe(origen / "b.txt", "b");
  Escribe(origen / "c.txt", "c");
  fs::create_directories(destino / "b.txt");  // a folder where the copy must go
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  // Failing on b.txt gives -1 for the pass, and the presence of a.txt and c.txt shows that the
  // remaining files were still handled.
  EXPECT_EQ(TarsyCfg::CopiaPlantillas("*.*", origen.c_str(), destino.c_str(), true, false), -1);
  EXPECT_EQ(prueba::LeeFichero(destino / "a.txt"), "a");
  EXPECT_EQ(prueba::LeeFichero(destino / "c.txt"), "c");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // The traced line holds both full paths, source first, so that the failed copy can be identified
  // from the trace alone.
  EXPECT_NE(traza.find("ERROR en la copia.  \"" + (origen / "b.txt").string() + "\" ==> \"" +
                       (destino / "b.txt").string() + "\""),
            std::string::npos)
      << traza;
}

TEST_F(Configuracion, LanguageIdRules) {
  struct Caso {
    const char* idioma_ini;  // null: no key
    const char* argumento_fendral;
    const char* lang;
    int esperado;
  };
  // A 0 or an absent key means the system language: Spanish gives 10, French 12, and one without
  // texts falls back to 9. An id in the INI that is not accepted, such as 7, also gives 9 and not
  // the system language. From the companion tool, 0x000c is 12 and beats the INI's 10; 0x0c0a is
  // not cut down to its low byte, 10, but gives 9; and 0x0000 goes to the system language even
  // though the INI says 12.
  const Caso casos[] = {
      {"0", nullptr, "es_ES.UTF-8", 10},
      {nullptr, nullptr, "es_ES.UTF-8", 10},
      {"0", nullptr, "fr_FR.UTF-8", 12},
      {"0", nullptr, "de_DE.UTF-8", 9},  // a language without texts
      {"0", nullptr, "C", 9},
      {"7", nullptr, "es_ES.UTF-8", 9},
      {"22", nullptr, "es_ES.UTF-8", 22},
      {"94", nullptr, "es_ES.UTF-8", 94},
      {"10", "0x000c", "es_ES.UTF-8", 12},  // the companion tool wins over the INI
      {"10", "0x0c0a", "es_ES.UTF-8", 9},
      {"12", "0x0000", "es_ES.UTF-8", 10},
      {"12", "12", "es_ES.UTF-8", 12},  // a malformed id is no id
  };
  for (const Caso& c : casos) {
    // Must be in force before LeeIni runs, since that call is where the system language is
    // consulted. It lasts for one row.
    VariableEntorno lang("LANG", c.lang);
    EscribeIni(c.idioma_ini != nullptr ? std::string("[GENERAL]\r\nidioma=") + c.idioma_ini + "\r\n" : "");
    const char* argv[] = {"Setara", c.argumento_fendral};
    // With a count of 1 the null second entry of argv is outside the list, so the row behaves as a
    // start without the companion tool.
    TarsyFendral fendral(c.argumento_fendral != nullptr ? 2 : 1, argv);
    TarsyCfg cfg;
    cfg.LeeIni(&fendral);
    EXPECT_EQ(cfg.GetIdioma(), c.esperado) << (c.idioma_ini ? c.idioma_ini : "-") << " "
                                           << (c.argumento_fendral ? c.argumento_fendral : "-") << " " << c.lang;
  }
}

TEST_F(Configuracion, SetIdiomaRefusesZeroAndOtherwiseWritesAtOnce) {
  TarsyCfg cfg;
  // Zero is refused before anything is stored or written, as the missing file shows.
  EXPECT_EQ(cfg.SetIdioma(0), -1);
  EXPECT_FALSE(fs::exists(Doc() / "ini/meltrix.ini"));
  // PreparaDirectorios has not run in this test, so the folder of the INI has to be made by hand
  // before the setter writes.
  fs::create_directories(Doc() / "ini");
  EXPECT_EQ(cfg.SetIdioma(12), 0);
  EXPECT_EQ(cfg.GetIdioma(), 12);
  EXPECT_EQ(ClaveIni("GENERAL", "idioma"), "12");
}

TEST_F(Configuracion, DebugMasksReadAsHexadecimalAndWriteAsEightDigits) {
  struct Caso {
    const char* valor;  // null: no key
    uint32_t leido;
    const char* escrito;
  };
  // The prefix and the case of the digits are optional: "1f" and "0x1F" are both 1*16 + 15 = 31.
  // Text that is not hexadecimal, or has more than eight digits, reads as 0 and not as a truncated
  // value.
  const Caso casos[] = {
      {"1f", 31, "0x0000001f"},        {"0x1F", 31, "0x0000001f"}, {"zz", 0, "0x00000000"},
      {"ffffffff", 0xFFFFFFFF, "0xffffffff"}, {"123456789", 0, "0x00000000"}, {nullptr, 0, "0x00000000"},
  };
  ImagenesMarca();
  for (const Caso& c : casos) {
    EscribeIni(c.valor != nullptr ? std::string("[DEBUG]\r\nwarning_level=") + c.valor + "\r\n" : "");
    TarsyCfg cfg;
    cfg.LeeIni(nullptr);
    ASSERT_TRUE(cfg.EscribeIni());
    EXPECT_EQ(cfg.GetWarningLevel(), c.leido) << (c.valor ? c.valor : "-");
    // No row has a logging_level key, so each one gets its default of all bits set.
    EXPECT_EQ(cfg.GetLoggingLevel(), 0xFFFFFFFFu);
    EXPECT_EQ(ClaveIni("DEBUG", "warning_level"), c.escrito);
  }

  // The masks read are the ones the warnings obey.
  EscribeIni("[DEBUG]\r\nwarning_level=10\r\nlogging_level=0\r\n");
  TarsyCfg cfg;
  cfg.LeeIni(nullptr);
  // The INI's "10" is hexadecimal, the mask 0x10. Level 0x01 shares no bit with it and stays
  // silent, while level 0x10 is shown. Were it read as decimal, the mask would be 0x0A and the
  // second message would be lost.
  MensajeAviso(true, 0x01, __FILE__, __LINE__, "no se muestra");
  EXPECT_TRUE(host().boxes().empty());
  MensajeAviso(true, 0x10, __FILE__, __LINE__, "aviso %d", 1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"aviso 1"});
}

TEST_F(Configuracion, FolderKeysFallBackToTheirDefaults) {
  ImagenesMarca();
  const fs::path propia = dir() / "mis configs";
  const fs::path borrada = dir() / "borrada";
  fs::create_directories(propia);
  fs::create_directories(dir() / "citada");
  Escribe(dir() / "fichero.txt", "no es carpeta");
  // One key for each way a folder can be wrong or odd: an existing folder, one that was not made,
  // a regular file, a quoted folder, an empty value and a value with a NUL inside.
  EscribeIni("[DIRECTORIOS]\r\npathcfgs=" + propia.string() + "\r\npathdata=" + borrada.string() +
             "\r\npathosc=" + (dir() / "fichero.txt").string() + "\r\npathsets=\"" + (dir() / "citada").string() +
             "\"\r\npathsbs=\r\npathcrvs=" + (dir() / "citada").string() + std::string(1, '\0') + "x\r\n");

  TarsyCfg cfg;
  cfg.LeeIni(nullptr);
  // An accepted folder is kept with a final slash added, and the quotes around pathsets are
  // removed. The others go back to their own default under Doc(), each key judged apart from the
  // rest.
  EXPECT_EQ(cfg.GetPathCfgs(), propia.string() + "/");
  EXPECT_EQ(cfg.GetPathData(), Carpeta(Doc() / "data"));
  EXPECT_EQ(cfg.GetPathOsc(), Carpeta(Doc() / "oscilos"));
  EXPECT_EQ(cfg.GetPathSets(), Carpeta(dir() / "citada"));
  EXPECT_EQ(cfg.GetPathSbs(), Carpeta(Doc() / "substations"));
  EXPECT_EQ(cfg.GetPathCrvs(), Carpeta(Doc() / "curves"));  // a NUL in it: no path

  // The log tool may change pathcfgs behind the program's back.
  fs::remove_all(propia);
  // Reads this one key again and judges the folder afresh. It was valid a moment ago, but it has
  // been deleted, so the default takes its place.
  cfg.LeePathCfgs();
  EXPECT_EQ(cfg.GetPathCfgs(), Carpeta(Doc() / "configs"));

  EXPECT_TRUE(cfg.SetPathSbs(dir().c_str()));
  // Discards the folder just set and puts back the default.
  cfg.RestauraDirectorios();
  EXPECT_EQ(cfg.GetPathSbs(), Carpeta(Doc() / "substations"));
}

TEST_F(Configuracion, ChosenPathsBecomeTheirFolders) {
  const fs::path datos = dir() / "datos";
  Escribe(datos / "f.txt", "x");
  struct Caso {
    std::string elegido;
    std::string guardado;
  };
  const std::string previo = Carpeta(Doc() / "data");
  // A file, existing or not, stands for the folder that holds it, so f.txt and nuevo.txt both give
  // datos/. A folder stands for itself with or without the final slash. When the containing folder
  // does not exist, or the text is empty, the previous value stays.
  const Caso casos[] = {
      {(datos / "f.txt").string(), Carpeta(datos)},
      {(datos / "nuevo.txt").string(), Carpeta(datos)},
      {datos.string(), Carpeta(datos)},
      {Carpeta(datos), Carpeta(datos)},
      {(dir() / "falta/x.txt").string(), previo},
      {"", previo},
  };
  for (const Caso& c : casos) {
    TarsyCfg cfg;
    // The setter answers true for the refused paths as well, so only the getter shows whether the
    // value changed.
    EXPECT_TRUE(cfg.SetPathData(c.elegido.c_str()));
    EXPECT_EQ(cfg.GetPathData(), c.guardado) << c.elegido;
  }

  // The static helper works on the string in place and leaves no final slash, unlike the stored
  // folders. A path whose folder is missing comes back unchanged.
  std::string path = (datos / "f.txt").string();
  EXPECT_TRUE(TarsyCfg::NormalizaPath(&path));
  EXPECT_EQ(path, datos.string());
  path = (datos / "nuevo.txt").string();
  TarsyCfg::NormalizaPath(&path);
  EXPECT_EQ(path, datos.string());
  path = (dir() / "falta/x.txt").string();
  TarsyCfg::NormalizaPath(&path);
  EXPECT_EQ(path, (dir() / "falta/x.txt").string());
}

TEST_F(Configuracion, SetPathCfgsWritesAtOnceTheOthersAtExit) {
  ImagenesMarca();
  fs::create_directories(Doc() / "ini");
  const fs::path a = dir() / "a";
  const fs::path b = dir() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  {
    // The inner scope ends the configuration's life, because the last check depends on what its
    // destructor writes.
    TarsyCfg cfg;
    cfg.LeeIni(nullptr);
    ASSERT_TRUE(cfg.EscribeIni());
    EXPECT_TRUE(cfg.SetPathCfgs(a.c_str()));
    EXPECT_EQ(ClaveIni("DIRECTORIOS", "pathcfgs"), Carpeta(a));
    EXPECT_TRUE(cfg.SetPathData(b.c_str()));
    // The file still has the default here: this setter changed the value in memory only, while
    // SetPathCfgs above was on disk at once.
    EXPECT_EQ(ClaveIni("DIRECTORIOS", "pathdata"), Carpeta(Doc() / "data"));
  }
  // Written by the destructor at the end of the scope.
  EXPECT_EQ(ClaveIni("DIRECTORIOS", "pathdata"), Carpeta(b));
}

// A start reads the user's INI once and writes back only its own keys: the
// user's comments, keys before any section and repeated keys stay. A file
// changed by someone else afterwards is read again before it is written.
TEST_F(Configuracion, AStartReadsTheIniOnceAndKeepsTheLinesItDoesNotWrite) {
  ImagenesMarca();
  const std::string general =
      "; ajustes de Ana\r\n"
      "version=3\r\n"
      "[GENERAL]\r\n"
      "; 10 es espa\xf1ol\r\n"
      "idioma=10\r\n"
      "idioma=9\r\n"
      "cliente=Tovra\r\n";
  // This section belongs to the reader of initial accounts. The configuration must carry it
  // through its own writing untouched.
  const std::string usuarios = "[USUARIOS]\r\nusuario_inicial_1=ana\r\ncodigo_inicial_1=a1\r\n";
  // The text before it includes a comment with the single byte F1, which is not valid UTF-8. It
  // has to come back as the same byte, so the file cannot be re-encoded on the way.
  EscribeIni(general + usuarios);
  {
    TarsyCfg cfg;
    FijaTarsyCfg(&cfg);
    cfg.LeeIni(nullptr);
    ASSERT_TRUE(cfg.EscribeIni());
    // Takes the accounts from the INI already held by the configuration instead of opening the
    // file, which is why the number of readings below is still 1.
    const std::vector<CuentaInicial> cuentas = LeeCuentasIniciales(cfg.Ini());
    ASSERT_EQ(cuentas.size(), 1u);
    EXPECT_EQ(cuentas[0].nombre, "ana");
    // One reading covers LeeIni, EscribeIni and the accounts. The program's own writing does not
    // count as a change that calls for another reading.
    EXPECT_EQ(cfg.LecturasIni(), 1);
    // The key appears twice, with 10 and then 9: the first one counts, and the second stays in the
    // file as it was.
    EXPECT_EQ(cfg.GetIdioma(), 10);
    const std::string escrito = LeeIni();
    // Everything up to the client line is unchanged byte for byte. Keys that were missing have
    // been added after it.
    EXPECT_EQ(escrito.substr(0, general.size()), general);
    EXPECT_NE(escrito.find(usuarios), std::string::npos);

    // Another program changes the file: the next reading takes the change,
    // and the next writing keeps it.
    std::string cambiado = LeeIni();
    cambiado += "[LINGOTOOL]\r\ncodigo=6384\r\n";
    EscribeIni(cambiado);
    // The file no longer matches what was read, so this call loads it again and the count goes to
    // 2. The section added from outside is then visible through Ini().
    cfg.LeeGeneral(nullptr);
    EXPECT_EQ(cfg.LecturasIni(), 2);
    EXPECT_EQ(cfg.Ini().Get("LINGOTOOL", "codigo").value_or("?"), "6384");
    ASSERT_TRUE(cfg.EscribeGeneral());
    // The general values are the ones already in the file, so writing them must leave each byte
    // alone, the foreign section included.
    EXPECT_EQ(LeeIni(), cambiado);
    FijaTarsyCfg(nullptr);
  }
  // Checked again outside the scope, since the destructor has written once more.
  EXPECT_EQ(LeeIni().substr(0, general.size()), general);
}

TEST_F(Configuracion, ARunEndingBeforeTheIniIsReadLeavesTheIniAlone) {
  // A second instance quits before reading the INI; its exit must not write
  // empty settings over the user's.
  EscribeIni("[GENERAL]\r\nidioma=12\r\ncliente=Tovra\r\n");
  { TarsyCfg cfg; }
  EXPECT_EQ(LeeIni(), "[GENERAL]\r\nidioma=12\r\ncliente=Tovra\r\n");
}

TEST_F(Configuracion, BrandingImageFollowsTheClientAndTheCompanionTool) {
  ImagenesMarca();
  struct Caso {
    const char* cliente;
    bool fendral;
    const char* imagen;
  };
  // The client name is compared with its case: "tovra" is not recognised and gets the default
  // picture. The companion tool's picture wins over the client's, as the last row shows.
  const Caso casos[] = {
      {"Tovra", false, "tovra"},
      {"tovra", false, "vantor"},
      {"VACANTE", false, "vantor"},
      {"Tovra", true, "herramienta"},
  };
  for (const Caso& c : casos) {
    EscribeIni(std::string("[GENERAL]\r\ncliente=") + c.cliente + "\r\n");
    // The companion object is built for each row but handed to LeeIni only where the row asks for
    // it, so nothing else differs between the rows.
    const char* argv[] = {"Setara", "0x000a"};
    TarsyFendral fendral(2, argv);
    TarsyCfg cfg;
    cfg.LeeIni(c.fendral ? &fendral : nullptr);
    EXPECT_EQ(cfg.GetImagenCliente(), (La() / "xml/meltrix.png").string());
    EXPECT_EQ(prueba::LeeFichero(La() / "xml/meltrix.png"), c.imagen) << c.cliente;
  }
  EXPECT_TRUE(host().boxes().empty());

  // Without its source the copy fails and one assertion box appears. The assertion on the number
  // of boxes also protects the access to the first text, and the getter still gives the path.
  fs::remove(La() / "xml/meltrixvantor.png");
  EscribeIni("");
  TarsyCfg cfg;
  cfg.LeeIni(nullptr);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: res == TRUE"), std::string::npos);
  EXPECT_EQ(cfg.GetImagenCliente(), (La() / "xml/meltrix.png").string());
}

// A picture, or its copy, that is no regular file (a FIFO, a device, a
// folder) is never waited on nor replaced: a message names it and says why,
// no assertion box shows a bare key, and the start goes on.
TEST_F(Configuracion, ABrandingImageThatIsNoRegularFileIsNamedInAMessage) {
  // Puts each kind of odd file first in the place of the source and then in that of the copy, six
  // rounds in all.
  ImagenesMarca();
  EscribeIni("");
  const fs::path origen = La() / "xml/meltrixvantor.png";
  const fs::path copia = La() / "xml/meltrix.png";
  for (const bool en_origen : {true, false}) {
    for (const char* tipo : {"fifo", "carpeta", "dispositivo"}) {
      const fs::path& path = en_origen ? origen : copia;
      SCOPED_TRACE(path.string() + " " + tipo);
      // The pictures are written again in each round because the previous one ended by deleting
      // the path it had replaced, which may have been the source.
      ImagenesMarca();
      fs::remove_all(path);
      if (std::string(tipo) == "fifo") {
        // Opening a FIFO in the ordinary way waits for the other end, so if the check on the file
        // type were lost, this round would hang instead of failing.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else if (std::string(tipo) == "carpeta") {
        fs::create_directory(path);
      } else if (const std::string sin = prueba::CreaDispositivo(path, prueba::Dispositivo::kLleno); !sin.empty()) {
        // When the device cannot be created the helper gives a reason, and only this round is left
        // out.
        continue;
      }
      // Boxes pile up between rounds. They are cleared so that the comparison below finds exactly
      // one message, the one of this round.
      host().Clear();
      TarsyCfg cfg;
      cfg.LeeIni(nullptr);
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{std::string(en_origen ? "No se puede leer " : "No se puede escribir ") +
                                                        path.string() + ": no es un fichero regular"});
      // The odd file is still in place: it was neither replaced by a picture nor removed.
      EXPECT_FALSE(fs::is_regular_file(path));
      fs::remove_all(path);
    }
  }
}

TEST_F(Configuracion, PathsLiveUnderTheKnownFolders) {
  // The paths are known as soon as the object is built: neither PreparaDirectorios nor LeeIni has
  // run.
  TarsyCfg cfg;
  const std::string base = Carpeta(Base());
  const std::string doc = Carpeta(Doc());
  const std::string la = Carpeta(La());
  const std::string pub = Pub().string();
  // Each pair holds what the getter answers and the path expected. Several folders have two
  // getters, such as GetPathSubstations and GetPathSbs, which agree here because no INI has been
  // read and no setter called.
  const std::pair<std::string, std::string> casos[] = {
      {cfg.GetPathPrp(), base + "PerfilesProcome/"},
      {cfg.GetPathIdm(), base + "idiomas/"},
      {cfg.GetPathIdmCpt(), doc + "idmcpt/"},
      {cfg.GetPathBrimwell(), pub + "/Vantor/Vq_Brimwell/"},
      {cfg.GetPathDoc(), pub + "/Vantor/Doc/"},
      {cfg.GetPathIni(), doc + "ini/"},
      {cfg.GetPathSubstations(), doc + "substations/"},
      {cfg.GetPathSbs(), doc + "substations/"},
      {cfg.GetPathCfgs(), doc + "configs/"},
      {cfg.GetPathCrvs(), doc + "curves/"},
      {cfg.GetPathSettings(), doc + "settings/"},
      {cfg.GetPathSets(), doc + "settings/"},
      {cfg.GetPathData(), doc + "data/"},
      {cfg.GetPathAutomatic(), doc + "automatic/"},
      {cfg.GetPathOscilos(), doc + "oscilos/"},
      {cfg.GetPathOsc(), doc + "oscilos/"},
      {cfg.GetPathWorkXml(), la + "xml/"},
      {cfg.GetPathTmp(), la + "tmp/"},
      {cfg.GetPathCrash(), la + "crash/"},
      {cfg.GetExeBrimwell(), pub + "/Vantor/Vq_Brimwell/vq_brimwell.exe"},
      {cfg.GetParamsBrimwell(), pub + "/Vantor/Vq_Brimwell/brimwell_params.txt"},
      {cfg.GetResultBrimwell(), pub + "/Vantor/Vq_Brimwell/brimwell_result.txt"},
      {cfg.GetPathFicheroIni(), doc + "ini/meltrix.ini"},
      {cfg.GetPathUsuarios(), doc + "ini/users.vq"},
      {cfg.GetPathPosicion(), doc + "ini/posicion.txt"},
      {cfg.GetCachePerfiles(), la + "tmp/cache_perfiles.txt"},
      {cfg.GetCacheConfiguraciones(), la + "tmp/cache_configuraciones.txt"},
      {cfg.GetPathTraceLog(), la + "tmp/_TraceLog.txt"},
      {cfg.GetCfpTemporal(), la + "tmp/cfp_molk.cfp"},
      {cfg.GetPathDocDtd(), la + "xml/docvantor.dtd"},
      {cfg.GetDocXsd(), la + "xml/docvantor.xsd"},
      {cfg.GetDocXml(), la + "xml/docvantor.xml"},
      {cfg.GetDocSet(), la + "xml/docSET.xml"},
      {cfg.GetFilesetXsd(), la + "Schema/Others/fileset.xsd"},
      {cfg.GetDpfXsd(), la + "Schema/Others/dpf.xsd"},
      {cfg.GetSclXsd(), la + "Schema/IEC61850/Ed2/SCL.xsd"},
      {cfg.GetImagenCliente(), la + "xml/meltrix.png"},
      {cfg.GetDocXslt(), la + "xml/docvantor.xslt"},
      {cfg.GetTemporalDtd(), la + "xml/temporal.dtd"},
      {cfg.GetTemporalXml(), la + "xml/temporal.xml"},
      {cfg.GetPrintAjustes(), la + "tmp/toprint_ajs.xml"},
      {cfg.GetPrintHistoricos(), la + "tmp/toprint_his.xml"},
      {cfg.GetPrintSucesos(), la + "tmp/toprint_suc.xml"},
      {cfg.GetPrintFaltas(), la + "tmp/toprint_fal.xml"},
      {cfg.GetPrintDatosTabulados(), la + "tmp/toprint_dt.xls"},
      {cfg.GetPathIdiomas(), la + "idm/idiomas.txt"},
      {cfg.GetInfoIdm(), la + "idm/infoidm.log"},
      {cfg.GetMiIdioma(), la + "idm/miidioma.idb"},
      {cfg.GetPathLngMng(), std::string(cfg.GetPathExe()) + "Lingotool.exe"},
  };
  for (const auto& [real, esperado] : casos) EXPECT_EQ(real, esperado);

  // On Linux this link names the running program. Folder and name joined without a separator must
  // give it exactly, so the folder has to end in a slash.
  EXPECT_EQ(std::string(cfg.GetPathExe()) + cfg.GetNombreExe(), fs::canonical("/proc/self/exe").string());
  EXPECT_EQ(cfg.GetPathExe()[std::strlen(cfg.GetPathExe()) - 1], '/');
  // Until the INI is read: no language, no client, no viewer, no masks.
  EXPECT_EQ(cfg.GetIdioma(), 0);
  EXPECT_STREQ(cfg.GetCliente(), "");
  EXPECT_STREQ(cfg.GetVisorOscilos(), "");
  EXPECT_STREQ(cfg.GetArgumentosVisor(), "");
  // Before the INI is read both masks are 0. Reading an INI without the keys gives a different
  // result, with all bits set for logging.
  EXPECT_EQ(cfg.GetWarningLevel(), 0u);
  EXPECT_EQ(cfg.GetLoggingLevel(), 0u);
  // The file helpers work in the temporary folder.
  EXPECT_EQ(DirectorioTrabajo(), la + "tmp/");
}

TEST_F(Configuracion, VersionTexts) {
  {
    TarsyCfg cfg;
    EXPECT_STREQ(cfg.GetVersionPrograma(), "2.14.0.3");
    EXPECT_STREQ(cfg.GetVersionBrimwell(), "0.0.0.0");
    // The text given when the registry holds no version of the database.
    EXPECT_STREQ(cfg.GetVersionBaseDatos(), "*.**");
  }
  ASSERT_TRUE(platform::Registry().WriteValue(platform::RegistryRoot::kLocalMachine,
                                              "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Version",
                                              platform::RegistryValue::String("3.07")));
  // A new object, built after the value was written, takes it from the registry.
  TarsyCfg cfg;
  EXPECT_STREQ(cfg.GetVersionBaseDatos(), "3.07");
}

// The first run, which makes the user's folders, copies the sample
// configurations; a later start copies none, so one the user deleted stays
// deleted and the user's own is never replaced.
TEST_F(Configuracion, AFirstRunPutsTheSampleConfigurationsAndTheDatabaseVersionWhereTheyAreRead) {
  Escribe(Pd() / "usrdocs/configs/CFG_A.cfp", "muestra A");
  Escribe(Pd() / "usrdocs/configs/CFG_B.cfp", "muestra B");
  Escribe(Pd() / "usrdocs/configs/leeme.txt", "no es una configuración");
  // The database brings its version in a file beside its data. PreparaDirectorios passes it to the
  // user's key store, where GetVersionBaseDatos looks for it.
  Escribe(Base() / "registry.ini",
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor P&C\\Base de datos Meltrix]\r\nVersion=\"1.00\"\r\n");
  // A home without this folder is what makes the start below a first run, so the test is
  // meaningless if it already exists.
  ASSERT_FALSE(fs::exists(Doc() / "configs"));
  {
    TarsyCfg cfg;
    EXPECT_STREQ(cfg.GetVersionBaseDatos(), "*.**");
    ASSERT_TRUE(cfg.PreparaDirectorios());
    // The same object answered with the placeholder two lines above, so the version is not fixed
    // when the object is built.
    EXPECT_STREQ(cfg.GetVersionBaseDatos(), "1.00");
  }
  EXPECT_EQ(prueba::LeeFichero(Doc() / "configs/CFG_A.cfp"), "muestra A");
  EXPECT_EQ(prueba::LeeFichero(Doc() / "configs/CFG_B.cfp"), "muestra B");
  // Files are chosen by their extension: the text file beside the samples is left behind.
  EXPECT_FALSE(fs::exists(Doc() / "configs/leeme.txt"));

  // Deletes one sample and edits the other, so that the second start has one to bring back and one
  // to overwrite if it copied again.
  fs::remove(Doc() / "configs/CFG_A.cfp");
  Escribe(Doc() / "configs/CFG_B.cfp", "la mía");
  // A version the user's key store already holds stays.
  ASSERT_TRUE(platform::Registry().WriteValue(platform::RegistryRoot::kLocalMachine,
                                              "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Version",
                                              platform::RegistryValue::String("3.07")));
  {
    TarsyCfg cfg;
    ASSERT_TRUE(cfg.PreparaDirectorios());
    // The value already stored, 3.07, wins over the 1.00 that comes with the database.
    EXPECT_STREQ(cfg.GetVersionBaseDatos(), "3.07");
  }
  EXPECT_FALSE(fs::exists(Doc() / "configs/CFG_A.cfp"));
  EXPECT_EQ(prueba::LeeFichero(Doc() / "configs/CFG_B.cfp"), "la mía");
}

TEST_F(Configuracion, TracedFolderSet) {
  TarsyCfg cfg;
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  cfg.TrazaPaths();
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // Each text is looked for on its own, so other lines or a different order do not matter. The
  // pairs tell apart folders that are easily confused: the working languages under La() and those
  // of the database.
  for (const std::string& linea :
       {std::string("tmp: ") + cfg.GetPathTmp(), std::string("workidm: ") + Carpeta(La() / "idm"),
        std::string("sbs_plantilla: ") + Carpeta(Pd() / "usrdocs/substations"),
        std::string("idm: ") + cfg.GetPathIdm()}) {
    EXPECT_NE(traza.find(linea), std::string::npos) << linea;
  }
}

TEST_F(Configuracion, ViewerArgumentsAreSeparateArguments) {
  ImagenesMarca();
  // The two macros are separated by a tab and the option by a blank: both split arguments.
  EscribeIni("[APLICACIONES]\r\nvisualizador de oscilos=/usr/bin/visor\r\n"
             "argumentos visualizador de oscilos=-f $(ComtradeCfg)\t$(Comtrade)\r\n");
  TarsyCfg cfg;
  cfg.LeeIni(nullptr);
  std::string programa;
  std::vector<std::string> argumentos;
  // The last parameter is the record's path without an extension, and each macro adds its own:
  // /x/rec becomes /x/rec.cfg for the configuration.
  ASSERT_EQ(cfg.ArgumentosVisor(&programa, &argumentos, "/x/rec"), 0);
  EXPECT_EQ(programa, "/usr/bin/visor");
  EXPECT_EQ(argumentos, (std::vector<std::string>{"-f", "/x/rec.cfg", "/x/rec"}));

  struct Caso {
    const char* plantilla;
    std::vector<std::string> esperado;
  };
  // The template is split first and expanded afterwards, so a record with a blank in its name
  // stays in one argument; the other order would turn the first row's four arguments into eight. A
  // macro is recognised only as a whole word in its exact case, so "$(comtrade)" and
  // "x$(Comtrade)" pass as they are. Repeated blanks produce no empty arguments.
  const Caso casos[] = {
      {"$(Comtrade) $(ComtradeHdr) $(ComtradeCfg) $(ComtradeDat)",
       {"/d/mi registro", "/d/mi registro.hdr", "/d/mi registro.cfg", "/d/mi registro.dat"}},
      {"  $(comtrade)   x$(Comtrade) ", {"$(comtrade)", "x$(Comtrade)"}},
      {"", {}},
  };
  for (const Caso& c : casos) {
    ASSERT_EQ(cfg.SetArgumentosVisor(c.plantilla), 0);
    ASSERT_EQ(cfg.ArgumentosVisor(&programa, &argumentos, "/d/mi registro"), 0);
    EXPECT_EQ(argumentos, c.esperado) << c.plantilla;
  }
  // The last row stored an empty template, and the setter put it on disk at once.
  EXPECT_EQ(ClaveIni("APLICACIONES", "argumentos visualizador de oscilos"), "");
  EXPECT_EQ(cfg.ArgumentosVisor(nullptr, &argumentos, "/x"), -1);
  EXPECT_EQ(cfg.ArgumentosVisor(&programa, nullptr, "/x"), -1);
  EXPECT_EQ(cfg.ArgumentosVisor(&programa, &argumentos, nullptr), -1);

  EXPECT_EQ(ExpandeMacroVisor("$(ComtradeDat)", "r"), "r.dat");
  // A null word expands to an empty string.
  EXPECT_EQ(ExpandeMacroVisor(nullptr, "r"), "");
}

TEST_F(Configuracion, ViewerSettersCheckTheirTextAndWriteAtOnce) {
  fs::create_directories(Doc() / "ini");
  TarsyCfg cfg;
  EXPECT_EQ(cfg.SetVisorOscilos(nullptr), -1);
  // The longest program path accepted has 259 characters, and 260 is refused whole instead of
  // being cut.
  EXPECT_EQ(cfg.SetVisorOscilos(std::string(260, 'a').c_str()), -1);
  EXPECT_EQ(cfg.SetArgumentosVisor(nullptr), -1);
  // The three refused calls have left no file behind, so the checks come before the writing.
  EXPECT_FALSE(fs::exists(Doc() / "ini/meltrix.ini"));
  EXPECT_EQ(cfg.SetVisorOscilos(std::string(259, 'a').c_str()), 0);
  EXPECT_EQ(cfg.SetArgumentosVisor("-c $(ComtradeCfg)"), 0);
  EXPECT_EQ(ClaveIni("APLICACIONES", "visualizador de oscilos"), std::string(259, 'a'));
  EXPECT_EQ(ClaveIni("APLICACIONES", "argumentos visualizador de oscilos"), "-c $(ComtradeCfg)");

  char buffer[64];
  int cuenta = 0;
  EXPECT_EQ(TarsyCfg::ListaMacrosVisor(&cuenta, buffer, sizeof buffer), 0);
  EXPECT_EQ(cuenta, 4);
  // The names lie one after another, each with its own NUL: 12 bytes for the first and 15 for each
  // of the other three, 57 in all. The length is given explicitly because a string built from the
  // plain literal would stop at the first NUL.
  EXPECT_EQ(std::string(buffer, 57), std::string("$(Comtrade)\0$(ComtradeHdr)\0$(ComtradeCfg)\0$(ComtradeDat)\0", 57));
  cuenta = 7;
  // One byte short of the 57 needed. The call fails and, as the check on the 7 shows, the count is
  // not touched.
  EXPECT_EQ(TarsyCfg::ListaMacrosVisor(&cuenta, buffer, 56), -1);
  EXPECT_EQ(TarsyCfg::ListaMacrosVisor(&cuenta, nullptr, 64), -1);
  EXPECT_EQ(cuenta, 7);
}

TEST_F(Configuracion, CuttingTheLastFolder) {
  struct Caso {
    const char* entrada;
    bool resultado;
    const char* salida;
  };
  // A final slash does not count as a folder of its own, so "/a/b/" and "/a/b" both give "/a".
  // When there is nothing left to cut but the root, the answer is false and the text stays as it
  // was, slash included.
  const Caso casos[] = {
      {"/a/b/", true, "/a"}, {"/a/b", true, "/a"}, {"/a/b/c.txt", true, "/a/b"}, {"a/b", true, "a"},
      {"/a", false, "/a"},   {"/a/", false, "/a/"}, {"/", false, "/"},           {"", false, ""},
  };
  for (const Caso& c : casos) {
    std::string path = c.entrada;
    EXPECT_EQ(TarsyCfg::QuitaUltimoDirectorio(&path), c.resultado) << c.entrada;
    EXPECT_EQ(path, c.salida) << c.entrada;
  }
  EXPECT_FALSE(TarsyCfg::QuitaUltimoDirectorio(nullptr));
}

TEST_F(Configuracion, CreatingFolders) {
  EXPECT_EQ(TarsyCfg::CreaDirectorios(nullptr), -2);
  // A relative path is answered with 0, the same as success, though nothing is made in the test's
  // folder.
  EXPECT_EQ(TarsyCfg::CreaDirectorios("relativa/a/"), 0);
  EXPECT_FALSE(fs::exists(dir() / "relativa"));

  // What follows the last slash is taken for a file name and is not made. The doubled slash is
  // accepted.
  EXPECT_EQ(TarsyCfg::CreaDirectorios((dir() / "a/b//c/fichero.txt").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir() / "a/b/c"));
  EXPECT_FALSE(fs::exists(dir() / "a/b/c/fichero.txt"));
  // Folders that already exist are no error.
  EXPECT_EQ(TarsyCfg::CreaDirectorios((dir() / "a/b/c/").c_str()), 0);

  Escribe(dir() / "a/estorbo", "x");
  // A regular file blocks the way in the middle of the path and, in the next check, as its last
  // folder.
  EXPECT_EQ(TarsyCfg::CreaDirectorios((dir() / "a/estorbo/d/").c_str()), -1);
  EXPECT_EQ(TarsyCfg::CreaDirectorios((dir() / "a/estorbo/").c_str()), -1);

  // What failed is named with the system's reason: the part of the path
  // that could not be a folder.
  const std::string larga = (dir() / "a" / std::string(300, 'n')).string();
  const struct {
    std::string path;
    std::string fallida;
    int error;
  } casos[] = {{(dir() / "a/estorbo/d/").string(), (dir() / "a/estorbo").string(), ENOTDIR},
               {larga + "/b/", larga, ENAMETOOLONG}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.path);
    std::string fallida;
    // Cleared so that a code left by an earlier call cannot pass for the one expected here.
    errno = 0;
    EXPECT_EQ(TarsyCfg::CreaDirectorios(c.path.c_str(), &fallida), -1);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(fallida, c.fallida);
  }
}

// A home the system cannot make leaves its folders unmade: the first one
// tried is kept with the part of its path the system refused and why. A
// home that is made has none.
TEST_F(Configuracion, AFolderThatCannotBeMadeIsKeptWithItsReason) {
  {
    TarsyCfg cfg;
    ASSERT_TRUE(cfg.PreparaDirectorios());
    std::string carpeta = "sin tocar";
    // With nothing to report, the text is left untouched, and a null pointer is accepted for the
    // error.
    EXPECT_FALSE(cfg.CarpetaNoCreada(&carpeta, nullptr));
    EXPECT_EQ(carpeta, "sin tocar");
  }
  // The length is worked out so that the whole path has 4000 characters. That is under the 4096
  // Linux allows for a path, so the refusal comes from the single very long name in it.
  const std::string hogar = (dir() / std::string(4000 - dir().string().size() - 1, 'h')).string();
  // Set before the configuration is built, and being declared first it is also destroyed after it,
  // so the object spends its whole life under this home.
  VariableEntorno home("SETARA_HOME", hogar.c_str());
  TarsyCfg cfg;
  EXPECT_FALSE(cfg.PreparaDirectorios());
  std::string carpeta;
  int error = 0;
  ASSERT_TRUE(cfg.CarpetaNoCreada(&carpeta, &error));
  // The path kept stops at the component the system refused: it is the home itself and not the
  // longer folder that was being made under it.
  EXPECT_EQ(carpeta, hogar);
  EXPECT_EQ(error, ENAMETOOLONG);
}

TEST_F(Configuracion, CheckingThatADestinationCanBeWritten) {
  const fs::path nuevo = dir() / "res/sub/Resultado.txt";
  // The check makes the missing folders and leaves them, but the destination file does not remain.
  EXPECT_EQ(TarsyCfg::CompruebaEscritura(nuevo.c_str()), 0);
  EXPECT_TRUE(fs::is_directory(nuevo.parent_path()));
  EXPECT_FALSE(fs::exists(nuevo));

  // The file a command will replace must survive the check: the command may
  // still fail.
  Escribe(dir() / "previo.txt", "resultado anterior");
  EXPECT_EQ(TarsyCfg::CompruebaEscritura((dir() / "previo.txt").c_str()), 0);
  EXPECT_EQ(prueba::LeeFichero(dir() / "previo.txt"), "resultado anterior");

  // A destination that is itself a folder gives -2, like null. A parent that cannot be made, as in
  // the next case, gives -1.
  EXPECT_EQ(TarsyCfg::CompruebaEscritura(dir().c_str()), -2);
  Escribe(dir() / "estorbo", "x");
  EXPECT_EQ(TarsyCfg::CompruebaEscritura((dir() / "estorbo/sub/r.txt").c_str()), -1);
  EXPECT_EQ(TarsyCfg::CompruebaEscritura(nullptr), -2);
}

TEST_F(Configuracion, ComparingFileTimes) {
  const auto antes = Hace(std::chrono::hours(2));
  const auto despues = Hace(std::chrono::hours(1));
  Escribe(dir() / "viejo", "v");
  Escribe(dir() / "nuevo", "n");
  Escribe(dir() / "igual", "i");
  fs::last_write_time(dir() / "viejo", antes);
  fs::last_write_time(dir() / "nuevo", despues);
  // Gets the same time as "viejo" and not its own writing time, to produce the tie that must give
  // 0.
  fs::last_write_time(dir() / "igual", antes);
  const std::string viejo = (dir() / "viejo").string();
  const std::string nuevo = (dir() / "nuevo").string();
  const std::string igual = (dir() / "igual").string();
  const std::string falta = (dir() / "falta").string();
  struct Caso {
    // References to the four strings above, which outlive the table.
    const std::string& primero;
    const std::string& segundo;
    int esperado;
  };
  // A missing file counts as older than an existing one: -1 when it is the first, 1 when it is the
  // second. With both missing the answer is -1 and not 0, so swapping the arguments does not
  // always swap the sign.
  const Caso casos[] = {
      {nuevo, viejo, 1}, {viejo, nuevo, -1}, {viejo, igual, 0},
      {falta, viejo, -1}, {viejo, falta, 1},  {falta, falta, -1},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(TarsyCfg::ComparaFechasFicheros(c.primero.c_str(), c.segundo.c_str()), c.esperado)
        << c.primero << " " << c.segundo;
  }
  EXPECT_EQ(TarsyCfg::ComparaFechasFicheros(dir().c_str(), viejo.c_str()), -1);  // a folder is no file
}

TEST_F(Configuracion, ProgramDataShippedBesideTheExecutableFillsWhatIsMissing) {
  const fs::path share = dir() / "share";
  Escribe(share / "Vantor/Setara/usrdocs/ini/meltrix.ini", "[GENERAL]\r\nidioma=0\r\n");
  Escribe(share / "Vantor/Setara/locappdat/xml/meltrixvantor.png", "vantor");
  Escribe(share / "Vantor/Setara-DataBase/PerfilesProcome/modelo.prp", "perfil");
  // A day-old time cannot be mistaken for the moment of copying, so finding it on the installed
  // file proves that the time was carried over.
  const auto antiguo = Hace(std::chrono::hours(24));
  fs::last_write_time(share / "Vantor/Setara/locappdat/xml/meltrixvantor.png", antiguo);
  Escribe(Pd() / "usrdocs/ini/meltrix.ini", "plantilla local");

  TarsyCfg cfg;
  // Three files are shipped and one is already in place, so two are installed. The local INI
  // template keeps its text.
  EXPECT_EQ(cfg.InstalaDatosPrograma(share.c_str()), 2);
  EXPECT_EQ(prueba::LeeFichero(Pd() / "usrdocs/ini/meltrix.ini"), "plantilla local");
  EXPECT_EQ(prueba::LeeFichero(Pd() / "locappdat/xml/meltrixvantor.png"), "vantor");
  EXPECT_EQ(fs::last_write_time(Pd() / "locappdat/xml/meltrixvantor.png"), antiguo);
  EXPECT_EQ(prueba::LeeFichero(Base() / "PerfilesProcome/modelo.prp"), "perfil");
  // With nothing missing the count is 0, so repeating the installation changes nothing.
  EXPECT_EQ(cfg.InstalaDatosPrograma(share.c_str()), 0);
  EXPECT_EQ(cfg.InstalaDatosPrograma((dir() / "nada").c_str()), 0);
  EXPECT_EQ(cfg.InstalaDatosPrograma(nullptr), -1);
}

TEST_F(Configuracion, StartUpOnTheShippedDataFindsEveryTemplateFolder) {
  // The shipped data keeps its empty template folders with a placeholder
  // file; the folders are installed, the placeholder is not.
  const fs::path traza = dir() / "traza.txt";
  // Turned on before the configuration exists, so that the trace covers the installation and the
  // whole start.
  ActivaTraza(true, traza.c_str());
  TarsyCfg cfg;
  // The macro is a string literal that the compiler joins to the one after it. A count of 0 would
  // mean the shipped data was not found, and the test could not go on.
  ASSERT_GT(cfg.InstalaDatosPrograma(SETARA_DIR_DATOS "/programdata"), 0);
  ASSERT_TRUE(cfg.PreparaDirectorios());
  cfg.LeeIni(nullptr);

  const std::string texto = prueba::LeeFichero(traza);
  // Proves that the trace was being written. Without this line, the two absences checked next
  // would also hold for an empty trace.
  EXPECT_NE(texto.find("Eliminación de RO"), std::string::npos);
  EXPECT_EQ(texto.find("Problemas con el path"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("ERROR"), std::string::npos) << texto;
  for (const char* carpeta : {"usrdocs/tmp", "usrdocs/substations", "locappdat/Schema/Others",
                              "locappdat/Schema/IEC61850/Ed2"}) {
    EXPECT_TRUE(fs::is_directory(Pd() / carpeta)) << carpeta;
  }
  for (const auto& e : fs::recursive_directory_iterator(Home())) {
    EXPECT_NE(e.path().filename(), ".gitkeep") << e.path();
  }
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(Configuracion, TemplateCopiesLeaveTheEmptyFolderPlaceholderBehind) {
  const fs::path share = dir() / "share";
  Escribe(share / "Vantor/Setara/usrdocs/tmp/.gitkeep", "");
  Escribe(share / "Vantor/Setara/locappdat/xml/.gitkeep", "");
  Escribe(share / "Vantor/Setara/locappdat/xml/meltrixvantor.png", "vantor");
  TarsyCfg cfg;
  // Three files are in the source but only the picture counts as installed: the placeholders are
  // left out of the number as well.
  EXPECT_EQ(cfg.InstalaDatosPrograma(share.c_str()), 1);
  // The folder exists although its only file was not copied, so folders are made in their own
  // right and not as a by-product of copying.
  EXPECT_TRUE(fs::is_directory(Pd() / "usrdocs/tmp"));
  EXPECT_FALSE(fs::exists(Pd() / "usrdocs/tmp/.gitkeep"));
  EXPECT_FALSE(fs::exists(Pd() / "locappdat/xml/.gitkeep"));

  // A template folder installed some other way may still hold one.
  Escribe(Pd() / "locappdat/xml/.gitkeep", "");
  ASSERT_TRUE(cfg.PreparaDirectorios());
  EXPECT_EQ(prueba::LeeFichero(La() / "xml/meltrixvantor.png"), "vantor");
  EXPECT_FALSE(fs::exists(La() / "xml/.gitkeep"));
}

TEST_F(Configuracion, OneConfigurationPerRun) {
  EXPECT_EQ(ObtenTarsyCfg(), nullptr);
  {
    TarsyCfg cfg;
    FijaTarsyCfg(&cfg);
    EXPECT_EQ(ObtenTarsyCfg(), &cfg);
  }
  // Nobody has reset the pointer: destroying the registered configuration clears it, so later
  // callers get null and not a dead object.
  EXPECT_EQ(ObtenTarsyCfg(), nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
