/*
 * Checks how the profile, configuration, compact and curve files in the program folders are
 * registered in process-wide tables, and how cache files spare reading unchanged ones again. A
 * test writes files under its private home, calls Arranca to empty the process state and scan as a
 * new start would, and compares the tables through Filas, Claves or Nombres. The counters in
 * AperturasIdentificacion tell whether an identity came from the file or from a cache. Caches on
 * disk outlive Arranca, which is what lets a second call act as the next start. Message boxes are
 * compared as well, since faults are reported through them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/globales.h"
#include "platform/message_bus.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/registros_perfiles.h"
#include "platform/ui_loop.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// A table entry copied into strings of its own, so that rows taken before a restart can be
// compared with those taken after it.
struct Fila {
  std::string clave;
  std::string cadena;
  std::string nombre;
  int32_t version;
  int64_t tiempo;
  bool operator==(const Fila&) const = default;
};

// Rows keep the order of the table, and many tests depend on it.
std::vector<Fila> Filas(const CClaveCadena& tabla) {
  std::vector<Fila> filas;
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Halves 1 and 5 give 4294967301.
    filas.push_back({e.clave, e.cadena, e.nombre, e.version,
                     static_cast<int64_t>(static_cast<uint64_t>(e.tiempo_alto) << 32 | e.tiempo_bajo)});
  }
  return filas;
}

std::vector<std::string> Claves(const CClaveCadena& tabla) {
  std::vector<std::string> claves;
  for (const Fila& f : Filas(tabla)) claves.push_back(f.clave);
  return claves;
}

std::vector<std::string> Nombres(const CClaveCadena& tabla) {
  std::vector<std::string> nombres;
  for (const Fila& f : Filas(tabla)) nombres.push_back(f.nombre);
  return nombres;
}

// Whole seconds, the unit the tables keep; -1 if the file cannot be examined, which no registered
// row should match.
int64_t Segundos(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

// Moves a file's last write some seconds on, as an edit would.
void Toca(const fs::path& path, int segundos) {
  // Times are kept in whole seconds, so a file rewritten within the same second could pass for
  // unchanged without this shift.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(segundos));
}

// The smallest profile these scans need: the first block gives the version, from its mark, and the
// name; the second gives the identifier. "MODNUM01A0B0C0D0" is registered as "MODNUM01********",
// its first eight characters and eight stars.
std::string Perfil(const std::string& nombre, const std::string& identificador, int version = 300) {
  return "[{61850." + std::to_string(version) + "]\r\n" + nombre + ",1,x\r\n[}61850]\r\n[{PROCOME30]\r\n" +
         identificador + "," + nombre + "\r\n[}PROCOME30]\r\n";
}

// A compact file carrying the configuration text as its "temp_1.dat".
std::string Compacto(const std::string& configuracion) {
  prueba::Compacto c;
  c.zip = prueba::Zip("temp_1.dat", configuracion);
  return c.Bytes();
}

// Each test has its own program folders under a private SETARA_HOME, a
// configuration with the default folders and empty tables, as a new process
// has them.
class CarpetasPerfiles : public prueba::PruebaConEntorno {
 protected:
  // SETARA_HOME is set before the configuration is built and its folders restored, because the
  // default folders hang from it. The profile folder is created here since a scan reports it when
  // missing, while the configuration and curve folders are made by the scans.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    fs::create_directories(dir() / "home");
    home_.emplace("SETARA_HOME", (dir() / "home").c_str());
    cfg_.emplace();
    FijaTarsyCfg(&*cfg_);
    cfg_->RestauraDirectorios();
    fs::create_directories(cfg_->GetPathTmp());
    fs::create_directories(Prp());
    VaciaProceso();
  }
  void TearDown() override {
    VaciaProceso();
    // The global pointer is cleared before the configuration it points to is destroyed.
    FijaTarsyCfg(nullptr);
    cfg_.reset();
    FijaDirectorioTrabajo("");
    home_.reset();
    PruebaConEntorno::TearDown();
  }

  // What a new process starts with; the files on disk stay.
  static void VaciaProceso() {
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    TablaCpts().Vacia();
    TablaCurvasUsuario().Vacia();
    // With the caches in memory gone, the next scan has to go back to the cache files on disk.
    CachePerfiles().clear();
    CacheConfiguraciones().clear();
    // The counters start from zero, so a test reads the openings of its last start alone.
    AperturasIdentificacion() = {};
  }
  // A start of the program as far as these tables go.
  void Arranca() {
    VaciaProceso();
    // Boxes from before this start are dropped; what TextosCajas gives afterwards belongs to it.
    host().Clear();
    InicRegistrosPerfiles();
  }

  // The folders without their final '/'.
  fs::path Prp() const { return fs::path(cfg_->GetPathPrp()).parent_path(); }
  // parent_path of a path that ends in '/' drops just the slash: "/a/b/" gives "/a/b".
  fs::path Cfgs() const { return fs::path(cfg_->GetPathCfgs()).parent_path(); }
  fs::path Crvs() const { return fs::path(cfg_->GetPathCrvs()).parent_path(); }
  fs::path CachePrp() const { return cfg_->GetCachePerfiles(); }
  fs::path CacheCfg() const { return cfg_->GetCacheConfiguraciones(); }

  static void Escribe(const fs::path& path, const std::string& contenido) {
    fs::create_directories(path.parent_path());
    prueba::EscribeFichero(path, contenido);
  }
  static void Copia(const fs::path& origen, const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    fs::copy_file(origen, destino, fs::copy_options::overwrite_existing);
  }
  static fs::path Muestra(const std::string& relativo) { return fs::path(prueba::DirDatos()) / relativo; }

  // The sample data where a user has it: profiles in the database, the
  // configurations in configs/ (two of them in a subfolder), compact files
  // made from two of them, the two curves in curves/ (one in a subfolder).
  void InstalaMuestras() {
    for (const auto& e : fs::directory_iterator(Muestra("programdata/Vantor/Setara-DataBase/PerfilesProcome"))) {
      Copia(e.path(), Prp() / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(Muestra("configs"))) {
      const std::string nombre = e.path().filename().string();
      // These two go to a subfolder, which places them last in the table of configurations.
      const bool sub = nombre == "CFG_PUQ50000.cfp" || nombre == "CFG_WUD21000.cfp";
      Copia(e.path(), (sub ? Cfgs() / "subestacion/bahia 1" : Cfgs()) / nombre);
    }
    Escribe(Cfgs() / "compactos/LPDF7200.cpt", Compacto(prueba::LeeFichero(Muestra("configs/CFG_LPDF7200.cfp"))));
    Escribe(Cfgs() / "PDVF1000.CPT", Compacto(prueba::LeeFichero(Muestra("configs/CFG_PDVF1000.cfp"))));
    Copia(Muestra("curves/CURVA_SEF_USUARIO.crv"), Crvs() / "CURVA_SEF_USUARIO.crv");
    Copia(Muestra("curves/CURVA_HAZ_USUARIO.crv"), Crvs() / "haz/CURVA_HAZ_USUARIO.CRV");
  }

  // Optional, so that SetUp and TearDown decide when the variable and the configuration begin and
  // end, and in which order.
  std::optional<prueba::VariableEntorno> home_;
  std::optional<TarsyCfg> cfg_;
};

TEST_F(CarpetasPerfiles, SampleDataIsRegisteredInEveryTable) {
  InstalaMuestras();
  Arranca();
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  const std::string prp = Prp().string() + "/";
  const int64_t t = Segundos(Prp() / "LPDF7200.prp");
  const std::vector<Fila> perfiles = Filas(TablaPerfiles());
  ASSERT_EQ(perfiles.size(), 9u);
  // The key is the masked identifier, the version is the number in the mark of the block, and the
  // time is the file's last write.
  EXPECT_EQ(perfiles[1], (Fila{"LPDF7200********", prp + "LPDF7200.prp", "LPDF7200", 200, t}));
  EXPECT_EQ(Nombres(TablaPerfiles()), (std::vector<std::string>{"AKVE3000", "LPDF7200", "LPDF7300", "MQX81000",
                                                                "PDVF1000", "PUQ50000", "RQMA4000", "RQMA4100",
                                                                "WUD21000"}));
  EXPECT_STREQ(ObtenPathPerfilProc("WUD21000********"), "WUD21000");
  EXPECT_STREQ(ObtenPathPerfilProc("MQX81000******03"), "MQX81000");  // a QX model keeps its last two digits
  EXPECT_EQ(RegistroPerfilesProcome().Numero(), 9);  // one table, whichever way it is reached

  // Configurations in name order, subfolders where they stand among the files.
  EXPECT_EQ(Claves(TablaConfiguraciones()),
            (std::vector<std::string>{"CFG_AKVE3000_1.00_301", "CFG_LPDF7200_4.02_51966", "CFG_LPDF7300_1.00_37",
                                      "CFG_MQX81000_1.00_12", "CFG_PDVF1000_1.05_4660", "CFG_RQMA4000_3.12_65000",
                                      "CFG_RQMA4100_1.00_21", "CFG_PUQ50000_1.10_7", "CFG_WUD21000_2.01_17185"}));
  // Index 8 is the last row, the second file in the subfolder.
  const Fila sub = Filas(TablaConfiguraciones())[8];
  EXPECT_EQ(sub.cadena, Cfgs().string() + "/subestacion/bahia 1/CFG_WUD21000.cfp");
  EXPECT_EQ(sub.nombre, sub.clave);
  // Configurations carry no version of their own in the table; it is part of the key.
  EXPECT_EQ(sub.version, 0);
  EXPECT_EQ(sub.tiempo, Segundos(sub.cadena));

  const std::vector<Fila> cpts = Filas(TablaCpts());
  ASSERT_EQ(cpts.size(), 2u);
  // The upper-case 'P' of the file sorts before the lower-case 'c' of the folder "compactos", so
  // names are ordered by their bytes and not as a dictionary would.
  EXPECT_EQ(cpts[0].clave, "CFG_PDVF1000_1.05_4660");
  EXPECT_EQ(cpts[0].cadena, Cfgs().string() + "/PDVF1000.CPT");
  EXPECT_EQ(cpts[1].clave, "CFG_LPDF7200_4.02_51966");
  EXPECT_EQ(cpts[1].cadena, Cfgs().string() + "/compactos/LPDF7200.cpt");
  EXPECT_EQ(cpts[1].tiempo, Segundos(cpts[1].cadena));

  // A curve is registered under the name written in it, with version and time 0. These rows carry
  // nothing that could tell a changed file.
  EXPECT_EQ(Filas(TablaCurvasUsuario()),
            (std::vector<Fila>{
                {"Curva inversa de usuario", Crvs().string() + "/CURVA_SEF_USUARIO.crv", "Curva inversa de usuario",
                 0, 0},
                {"Curva HAZ de usuario", Crvs().string() + "/haz/CURVA_HAZ_USUARIO.CRV", "Curva HAZ de usuario", 0, 0}}));

  // Both caches list what the tables hold; no temporary file is left over.
  EXPECT_EQ(prueba::LeeFichero(CachePrp()).substr(0, 3), "9\r\n");
  // The first line of a cache is its number of entries, so three characters are enough to check 9
  // and the line end.
  EXPECT_EQ(prueba::LeeFichero(CacheCfg()).substr(0, 3), "9\r\n");
  for (const auto& e : fs::directory_iterator(cfg_->GetPathTmp())) EXPECT_NE(e.path().extension(), ".tmp");
}

TEST_F(CarpetasPerfiles, AStartWithUnchangedFilesReadsTheCachesAndATouchedFileIsReadAgain) {
  InstalaMuestras();
  // Separators of the cache file in a path and a name survive the round trip
  // (a profile writes '#' as '@').
  Escribe(Prp() / "P@1#, b.prp", Perfil("MOD@1", "MODNUM01A0B0C0D0"));
  Arranca();
  // Nine samples and the extra profile are opened, since there is no cache yet.
  EXPECT_EQ(AperturasIdentificacion().perfiles, 10);
  EXPECT_EQ(AperturasIdentificacion().configuraciones, 9 + 2);  // the compact files carry one each
  const std::vector<Fila> perfiles = Filas(TablaPerfiles());
  const std::vector<Fila> configuraciones = Filas(TablaConfiguraciones());

  Arranca();
  // Every profile is answered from the cache, as its path and time are unchanged.
  EXPECT_EQ(AperturasIdentificacion().perfiles, 0);
  EXPECT_EQ(AperturasIdentificacion().configuraciones, 2);  // compact files have no cache
  EXPECT_EQ(Filas(TablaPerfiles()), perfiles);
  EXPECT_EQ(Filas(TablaConfiguraciones()), configuraciones);
  EXPECT_EQ(TablaCpts().Numero(), 2);
  EXPECT_EQ(TablaCurvasUsuario().Numero(), 2);
  EXPECT_STREQ(TablaPerfiles().ObtenCadena("MODNUM01********", 0), (Prp().string() + "/P@1#, b.prp").c_str());
  // The name keeps its '#' when it comes back from the cache, instead of turning into '@' again.
  EXPECT_STREQ(TablaPerfiles().ObtenNombre("MODNUM01********"), "MOD#1");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // An edited profile and configuration are read again, and only they.
  Escribe(Prp() / "PDVF1000.prp", Perfil("PDVF1000", "PDVF10000A010203", 402));
  Toca(Prp() / "PDVF1000.prp", 5);
  std::string cfg = prueba::LeeFichero(Cfgs() / "subestacion/bahia 1/CFG_PUQ50000.cfp");
  // "1.10,7" and its replacement both have six characters, so the file keeps its size and it is
  // the shifted time that shows the change.
  cfg.replace(cfg.find("1.10,7"), 6, "1.11,8");
  Escribe(Cfgs() / "subestacion/bahia 1/CFG_PUQ50000.cfp", cfg);
  Toca(Cfgs() / "subestacion/bahia 1/CFG_PUQ50000.cfp", 5);
  Arranca();
  EXPECT_EQ(AperturasIdentificacion().perfiles, 1);
  // One edited configuration and the two compact files, which are opened at each start.
  EXPECT_EQ(AperturasIdentificacion().configuraciones, 1 + 2);
  EXPECT_EQ(TablaPerfiles().ObtenVersion("PDVF1000********"), 402);
  // Row 7 is the first file of the subfolder; the edit changes its key but not its place, because
  // the order follows the file names.
  EXPECT_EQ(Claves(TablaConfiguraciones())[7], "CFG_PUQ50000_1.11_8");

  // The cache now holds the new times: the next start opens nothing again.
  Arranca();
  EXPECT_EQ(AperturasIdentificacion().perfiles, 0);
  EXPECT_EQ(AperturasIdentificacion().configuraciones, 2);
  EXPECT_EQ(Claves(TablaConfiguraciones())[7], "CFG_PUQ50000_1.11_8");
}

TEST_F(CarpetasPerfiles, ProfilesAreSortedByNameAndRepeatsAreShownAtEveryStart) {
  // File names sort the other way round from the profiles' names.
  Escribe(Prp() / "a.prp", Perfil("ZETA", "IDREPE01A0B0C0D0"));
  Escribe(Prp() / "b.prp", Perfil("BETA", "IDREPE01FFFFFFFF"));  // the same identifier once masked
  Escribe(Prp() / "c.prp", Perfil("BETA", "OTROID0100000000"));
  // An identifier of five characters is filled up with stars to sixteen, while the one of eleven
  // in the next line is kept as it is.
  Escribe(Prp() / "d.prp", Perfil("ALFA", "CORTO"));
  Escribe(Prp() / "e.prp", Perfil("ONCE", "ONCECHARSXY"));
  const std::string prp = Prp().string() + "/";
  // The first round reads the files and the second takes them from the cache; the order and the
  // messages must be the same in both.
  for (int arranque = 0; arranque < 2; ++arranque) {
    SCOPED_TRACE(arranque);
    Arranca();
    EXPECT_EQ(Nombres(TablaPerfiles()), (std::vector<std::string>{"ALFA", "BETA", "BETA", "ONCE", "ZETA"}));
    EXPECT_EQ(Claves(TablaPerfiles()), (std::vector<std::string>{"CORTO***********", "IDREPE01********",
                                                                  "OTROID01********", "ONCECHARSXY",
                                                                  "IDREPE01********"}));
    // Each message names the later entry first and then the one it repeats. The order is that of
    // the sorted table: BETA from c.prp is met before ZETA from a.prp, which shares its masked
    // identifier with b.prp.
    EXPECT_EQ(TextosCajas(),
              (std::vector<std::string>{
                  "Modelo repetido:BETA\n\t" + prp + "c.prp\n\t" + prp + "b.prp",
                  "Identificador repetido:IDREPE01********\n\t" + prp + "a.prp\n\t" + prp + "b.prp"}));
    // The entry whose name sorts first is the one found.
    EXPECT_STREQ(TablaPerfiles().ObtenCadena("IDREPE01********", 0), (prp + "b.prp").c_str());
    EXPECT_EQ(AperturasIdentificacion().perfiles, arranque == 0 ? 5 : 0);
  }
}

TEST_F(CarpetasPerfiles, OnlyTheNamedExtensionsAreTaken) {
  // The contents are valid for each kind, so what decides whether a file is taken is its name and
  // place.
  const std::string cfg = prueba::Configuracion("CFG_X,1.00,1");
  const std::string cpt = Compacto(prueba::Configuracion("CPT_X,1.00,1"));
  const std::string crv = prueba::LeeFichero(Muestra("curves/CURVA_HAZ_USUARIO.crv"));
  struct Caso {
    fs::path path;
    std::string contenido;
    bool tomado;
  };
  // Profiles are taken with the extension in any mix of cases, the other kinds just in all lower
  // or all upper case. A name that is the bare extension with no dot does not count, nor does an
  // extension followed by more text.
  const Caso casos[] = {
      {Prp() / "minus.prp", Perfil("P1", "P1"), true},
      {Prp() / "mayus.PRP", Perfil("P2", "P2"), true},
      {Prp() / "mixta.Prp", Perfil("P3", "P3"), true},
      {Prp() / "larga.prpx", Perfil("P4", "P4"), false},
      {Prp() / "prp", Perfil("P5", "P5"), false},
      {Prp() / "sub/dentro.prp", Perfil("P6", "P6"), false},  // the profile folder alone
      {Cfgs() / "a.cfp", cfg, true},
      {Cfgs() / "b.CFP", cfg, true},
      {Cfgs() / "X.Cfp", cfg, false},
      {Cfgs() / "d.cfp.bak", cfg, false},
      {Cfgs() / "cfp", cfg, false},
      {Cfgs() / "k.cpt", cpt, true},
      {Cfgs() / "l.CPT", cpt, true},
      {Cfgs() / "m.Cpt", cpt, false},
      {Crvs() / "c.crv", crv, true},
      {Crvs() / "d.CRV", crv, true},
      {Crvs() / "e.Crv", crv, false},
      {Crvs() / "f.crv.txt", crv, false},
  };
  for (const Caso& c : casos) Escribe(c.path, c.contenido);
  // Folders with a matching name must not be taken for files.
  fs::create_directories(Prp() / "carpeta.prp");
  fs::create_directories(Cfgs() / "carpeta.cfp");
  Arranca();
  // a.cfp and b.CFP carry the same identity, and the taken compact files and curves repeat theirs
  // too. Unlike repeated profiles, these bring no message and both stay registered.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  std::vector<std::string> tomados;
  for (const auto* tabla : {&TablaPerfiles(), &TablaConfiguraciones(), &TablaCpts(), &TablaCurvasUsuario()}) {
    for (const Fila& f : Filas(*tabla)) tomados.push_back(f.cadena);
  }
  std::vector<std::string> esperados;
  for (const Caso& c : casos) {
    if (c.tomado) esperados.push_back(c.path.string());
  }
  // Sorted on both sides because this test is about which files are taken, not about their order.
  std::sort(tomados.begin(), tomados.end());
  std::sort(esperados.begin(), esperados.end());
  EXPECT_EQ(tomados, esperados);
}

TEST_F(CarpetasPerfiles, IdentitiesJoinTheHeaderTextsAndUnreadableFilesAreSkipped) {
  struct Caso {
    const char* linea;
    const char* configuracion;  // null: not registered
    const char* compacto;
  };
  // An empty field is left out of a configuration's key but keeps its separator in a compact
  // file's: "ID_D,,7" gives "ID_D_7" and "ID_D__7". Fields that are missing altogether become
  // "****" in both.
  const Caso casos[] = {
      {"ID_A,1.05,4660", "ID_A_1.05_4660", "ID_A_1.05_4660"},
      {"ID_B,1.05,\"\"", "ID_B_1.05", "ID_B_1.05_"},
      {"ID_C", "ID_C_****_****", "ID_C_****_****"},
      {"ID_D,,7", "ID_D_7", "ID_D__7"},
  };
  for (const Caso& c : casos) {
    // The first four characters of the line, such as "ID_A", name the file, so the tables come out
    // in the order of the cases.
    Escribe(Cfgs() / (std::string(c.linea).substr(0, 4) + ".cfp"), prueba::Configuracion(c.linea));
    Escribe(Cfgs() / (std::string(c.linea).substr(0, 4) + ".cpt"), Compacto(prueba::Configuracion(c.linea)));
  }
  Escribe(Cfgs() / "ID_E.cfp", "[{OTRO_BLOQUE]\r\nID_E,1,2\r\n");          // no header block
  Escribe(Cfgs() / "ID_F.cpt", "cortado");                                  // not a compact file
  Escribe(Prp() / "roto.prp", "[{61850]\r\n" + std::string(3000, 'x') + "\r\n");  // no first field
  Escribe(Prp() / "bueno.prp", Perfil("BUENO", "BUENO0010000000"));
  Arranca();
  std::vector<std::string> configuraciones;
  std::vector<std::string> compactos;
  for (const Caso& c : casos) {
    configuraciones.push_back(c.configuracion);
    compactos.push_back(c.compacto);
  }
  EXPECT_EQ(Claves(TablaConfiguraciones()), configuraciones);
  EXPECT_EQ(Claves(TablaCpts()), compactos);
  // The broken profile is left out and does not stop the scan from taking the good one.
  EXPECT_EQ(Nombres(TablaPerfiles()), std::vector<std::string>{"BUENO"});

  // A cached identity is the one read before, even when its parts are empty.
  Arranca();
  EXPECT_EQ(Claves(TablaConfiguraciones()), configuraciones);
}

TEST_F(CarpetasPerfiles, AnIdentityLongerThanTheCacheKeepsIsCutTheSameFromTheFile) {
  const std::string ident(99, 'I');
  const std::string version(64, 'V');
  Escribe(Cfgs() / "larga.cfp", prueba::Configuracion(ident + "," + version + "," + std::string(64, 'C')));
  Arranca();
  // 99 + 1 + 64 + 1 + 64 = 229 characters are cut to 127: the 99 of the first field, a '_' and 27
  // of the version. The key must be cut already when read from the file, or it would change at the
  // next start.
  const std::string esperada = (ident + "_" + version + "_" + std::string(64, 'C')).substr(0, 127);
  EXPECT_EQ(Claves(TablaConfiguraciones()), std::vector<std::string>{esperada});
  Arranca();
  // No file is opened, so this second key comes from the cache.
  EXPECT_EQ(AperturasIdentificacion().configuraciones, 0);
  EXPECT_EQ(Claves(TablaConfiguraciones()), std::vector<std::string>{esperada});
}

TEST_F(CarpetasPerfiles, MissingFoldersAreShownOrCreated) {
  fs::remove_all(Prp());
  // A cache with one old entry, to see that it neither fills the table nor gets overwritten when
  // the folder is missing.
  Escribe(CachePrp(), "1\r\n\"/viejo.prp\", \"V\", \"V\", 1, 1\r\n\r\nf\r\nf\r\n");
  Arranca();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se encuentra el directorio de perfiles Procome"});
  EXPECT_EQ(TablaPerfiles().Numero(), 0);
  EXPECT_EQ(prueba::LeeFichero(CachePrp()).substr(0, 1), "1");  // not rewritten
  // The configurations and curves folders are made for the user.
  EXPECT_TRUE(fs::is_directory(Cfgs()));
  EXPECT_TRUE(fs::is_directory(Crvs()));
  // The cache of an empty scan: a count of 0 with no entry lines.
  EXPECT_EQ(prueba::LeeFichero(CacheCfg()), "0\r\n\r\nf\r\nf\r\n");

  // A file standing where a folder should be.
  fs::create_directories(Prp());
  fs::remove_all(Cfgs());
  fs::remove_all(Crvs());
  // With a plain file at that path the folder can neither be found nor created.
  Escribe(Cfgs(), "no soy una carpeta");
  Escribe(Crvs(), "ni yo");
  Arranca();
  const std::string cfgs = Cfgs().string() + "/";
  const std::string crvs = Crvs().string() + "/";
  // The message for configurations comes twice because the scans for configurations and for
  // compact files each go to the same folder. The paths in the messages keep their final '/'.
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No se crea directorio de configuraciones!!:" + cfgs,
                                                      "No se crea directorio de configuraciones!!:" + cfgs,
                                                      "No se crea directorio de curvas de usuario!!:" + crvs}));
  EXPECT_EQ(TablaConfiguraciones().Numero() + TablaCpts().Numero() + TablaCurvasUsuario().Numero(), 0);
}

TEST_F(CarpetasPerfiles, ABrokenCacheIsReportedAndEveryFileIsRead) {
  InstalaMuestras();
  Arranca();
  const std::vector<Fila> perfiles = Filas(TablaPerfiles());
  // The line that should hold the count is a word, so no entry can be trusted and all nine
  // profiles are opened again.
  Escribe(CachePrp(), "muchos\r\n\r\nf\r\nf\r\n");
  Arranca();
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "LINE1")) << testing::PrintToString(TextosCajas());
  EXPECT_EQ(AperturasIdentificacion().perfiles, 9);
  EXPECT_EQ(Filas(TablaPerfiles()), perfiles);
  EXPECT_EQ(prueba::LeeFichero(CachePrp()).substr(0, 3), "9\r\n");  // whole again
}

// Something else than a regular file at a cache's name (a FIFO, a folder, a
// device) is never written nor waited on: the user is told which file and
// why, with no assertion box, and every file is read all the same.
TEST_F(CarpetasPerfiles, ACacheThatIsNoRegularFileIsNamedInAMessage) {
  InstalaMuestras();
  // One cache is spoilt at a time, so the exact comparison below also shows that the other one is
  // written without complaint.
  for (const fs::path& cache : {CachePrp(), CacheCfg()}) {
    for (const char* tipo : {"fifo", "carpeta", "dispositivo"}) {
      SCOPED_TRACE(cache.string() + " " + tipo);
      fs::remove_all(cache);
      if (std::string(tipo) == "fifo") {
        // Opening a FIFO in the ordinary way waits for its other end, so a scan that did so would
        // hang here.
        ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
      } else if (std::string(tipo) == "carpeta") {
        fs::create_directory(cache);
      } else if (const std::string sin = prueba::CreaDispositivo(cache, prueba::Dispositivo::kLleno); !sin.empty()) {
        // A non-empty answer means that the device could not be set up, so this kind is passed
        // over.
        continue;
      }
      Arranca();
      const std::vector<std::string> cajas = TextosCajas();
      EXPECT_EQ(cajas, std::vector<std::string>{"No se puede escribir " + cache.string() + ": no es un fichero regular"});
      EXPECT_EQ(TablaPerfiles().Numero(), 9);
      // The object at the cache's name must still be there in its own kind, not replaced by a new
      // cache.
      EXPECT_FALSE(fs::is_regular_file(cache));
    }
    // Clears the way for the other cache, whose round expects a single box.
    fs::remove_all(cache);
  }
}

TEST_F(CarpetasPerfiles, RefreshesScanTheirFolderAgainFromEmpty) {
  InstalaMuestras();
  Arranca();
  Copia(Muestra("configs/CFG_AKVE3000.cfp"), Cfgs() / "nueva/CFG_AKVE3000.cfp");
  // One file is added and one removed, so the count stays at nine; it is the keys and their order
  // that show the new scan.
  fs::remove(Cfgs() / "CFG_LPDF7200.cfp");
  RefrescaConfiguracionesProcome();
  // CFG_AKVE3000 appears twice, from the main folder and from "nueva", which sorts before
  // "subestacion". A table that was not emptied first would hold the old rows as well.
  EXPECT_EQ(Claves(TablaConfiguraciones()),
            (std::vector<std::string>{"CFG_AKVE3000_1.00_301", "CFG_LPDF7300_1.00_37", "CFG_MQX81000_1.00_12",
                                      "CFG_PDVF1000_1.05_4660", "CFG_RQMA4000_3.12_65000", "CFG_RQMA4100_1.00_21",
                                      "CFG_AKVE3000_1.00_301", "CFG_PUQ50000_1.10_7", "CFG_WUD21000_2.01_17185"}));
  EXPECT_EQ(prueba::LeeFichero(CacheCfg()).substr(0, 3), "9\r\n");
  EXPECT_EQ(TablaCpts().Numero(), 2);  // never refreshed

  // A refresh with the folder gone leaves an empty table and makes the folder again.
  fs::remove_all(Crvs());
  RefrescaCurvasUsuarioProcome();
  EXPECT_EQ(TablaCurvasUsuario().Numero(), 0);
  EXPECT_TRUE(fs::is_directory(Crvs()));
  Copia(Muestra("curves/CURVA_SEF_USUARIO.crv"), Crvs() / "nueva.crv");
  RefrescaCurvasUsuarioProcome();
  EXPECT_EQ(Claves(TablaCurvasUsuario()), std::vector<std::string>{"Curva inversa de usuario"});
  VaciaCurvasUsuarioProcome();
  EXPECT_EQ(TablaCurvasUsuario().Numero(), 0);
  // Emptying the curves leaves the configurations alone.
  EXPECT_EQ(TablaConfiguraciones().Numero(), 9);
}

TEST_F(CarpetasPerfiles, TakenConfigurationsLoseTheirReadOnlyStateAndLinkedFoldersAreWalkedOnce) {
  Copia(Muestra("configs/CFG_AKVE3000.cfp"), Cfgs() / "sub/CFG_AKVE3000.cfp");
  Escribe(Cfgs() / "sub/k.cpt", Compacto(prueba::Configuracion("CPT_X,1.00,1")));
  Copia(Muestra("curves/CURVA_SEF_USUARIO.crv"), Crvs() / "sub/c.crv");
  fs::permissions(Cfgs() / "sub/CFG_AKVE3000.cfp", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(Cfgs() / "sub/k.cpt", fs::perms::owner_read);
  // The link leads back to the folder that contains it, so a walk that followed it each time would
  // go round and find the same files again.
  fs::create_directory_symlink(Cfgs(), Cfgs() / "sub/bucle");
  fs::create_directory_symlink(Crvs(), Crvs() / "sub/bucle");
  Arranca();
  // One row in each table: the files are not registered a second time through the link.
  EXPECT_EQ(TablaConfiguraciones().Numero(), 1);
  EXPECT_EQ(TablaCpts().Numero(), 1);
  EXPECT_EQ(TablaCurvasUsuario().Numero(), 1);
  const auto escribible = [](const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  EXPECT_TRUE(escribible(Cfgs() / "sub/CFG_AKVE3000.cfp"));
  // Write permission for the owner is added to what was there; the group can still read.
  EXPECT_EQ(fs::status(Cfgs() / "sub/CFG_AKVE3000.cfp").permissions() & fs::perms::group_read, fs::perms::group_read);
  EXPECT_TRUE(escribible(Cfgs() / "sub/k.cpt"));
}

// Global because the repainter is installed as a plain function, which has no object to keep a
// count in. The test resets it before use.
int g_repintados = 0;
void CuentaRepintado() {
  ++g_repintados;
}

TEST_F(CarpetasPerfiles, TheStatusLineNamesEveryTwentiethProfileAndConfigurationFile) {
  g_repintados = 0;
  platform::SetMainWindowRepainter(CuentaRepintado);
  prueba::LineaEstado ventana;
  platform::SetMainWindow(ventana.Create());
  // 41 files give the numbers 0 to 40, so the files named are 0, 20 and 40, and the last one falls
  // exactly on a multiple of twenty.
  for (int i = 0; i < 41; ++i) {
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "P%02d", i);
    Escribe(Prp() / (std::string(nombre) + ".prp"), Perfil(nombre, std::string(nombre) + "ID"));
  }
  // A configuration scan counts on through the subfolders; other files do
  // not count.
  for (int i = 0; i < 41; ++i) {
    char nombre[32];
    // The first 30 go to the main folder and the other 11 to "sub". C40 is named only if the count
    // goes on from 30 there; starting again from 0 would name C30 instead.
    std::snprintf(nombre, sizeof nombre, "%sC%02d.cfp", i < 30 ? "" : "sub/", i);
    if (i == 30) fs::create_directory(Cfgs() / "sub");
    Escribe(Cfgs() / nombre, prueba::Configuracion("C" + std::to_string(i) + ",1,1"));
  }
  Escribe(Cfgs() / "b.cpt", Compacto(prueba::Configuracion("B,1,1")));
  InicPerfilesProcome();
  // The empty text at the end clears the status line once the scan is over.
  EXPECT_EQ(ventana.textos, (std::vector<std::string>{"PRP : P00.prp", "PRP : P20.prp", "PRP : P40.prp", ""}));
  ventana.textos.clear();
  // The profile scan does not repaint the main window.
  EXPECT_EQ(g_repintados, 0);
  // Each configuration and compact-file scan, and a refresh, ends by
  // repainting the main window, so that no list shows what was there before.
  InicConfiguracionesProcome();
  EXPECT_EQ(g_repintados, 1);
  InicCPTsProcome();
  EXPECT_EQ(g_repintados, 2);
  // The configuration packed in b.cpt goes to the table of compact files and is not counted here.
  EXPECT_EQ(TablaConfiguraciones().Numero(), 41);
  EXPECT_EQ(ventana.textos,
            (std::vector<std::string>{"CFG : C00.cfp", "CFG : C20.cfp", "CFG : C40.cfp", "", "CPT : b.cpt", "", ""}));
  RefrescaConfiguracionesProcome();
  EXPECT_EQ(g_repintados, 3);
  // Removed so that later tests do not call the counter.
  platform::SetMainWindowRepainter(nullptr);
}

TEST_F(CarpetasPerfiles, WithoutAConfigurationNothingIsScanned) {
  // SetUp has already emptied the tables, so the sum of 0 below means that this start added
  // nothing.
  FijaTarsyCfg(nullptr);
  InicRegistrosPerfiles();
  EXPECT_EQ(TablaPerfiles().Numero() + TablaConfiguraciones().Numero() + TablaCpts().Numero() +
                TablaCurvasUsuario().Numero(),
            0);
  EXPECT_FALSE(TextosCajas().empty());  // reported
  // Leaves the fixture as SetUp made it; TearDown clears the pointer again before the
  // configuration goes.
  FijaTarsyCfg(&*cfg_);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
