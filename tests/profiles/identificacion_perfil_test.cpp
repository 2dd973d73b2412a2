/*
 * Checks how profiles and configurations are identified, either from the text of their own files
 * or from two in-memory caches that are kept on disk between starts. Most tests write a small file
 * in the work folder, read it through the function under test and compare the cache or the output
 * arguments, then look at the message boxes the host collected. Both caches are reached through
 * functions that hand out one shared object, so a test can fill, edit or empty them directly and
 * the next look-up sees the change. Reading a cache file replaces what the cache held, and a
 * look-up answers only for a matching path and time. Tests that loop over cases clear the host
 * between rounds where messages are expected, so that a box belongs to one case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "profiles/identificacion_perfil.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

// The caches outlive a test, so they are emptied here; otherwise entries of one test would answer
// the look-ups of the next. The base class tears down last, after the caches are clean.
class IdentificacionPerfil : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    CachePerfiles().clear();
    CacheConfiguraciones().clear();
    PruebaConEntorno::TearDown();
  }
};

// Times beyond 2038 and paths that hold the separators of the file.
const std::vector<ENTRADA_CACHE_PERFIL> kPerfiles = {
    {"/datos/perfiles/PDVF1000.prp", "PDVF1000", "PDVF1000********", 300, 1700000000},
    {"/datos/per,files/#1@/LPDF7200.prp", "LPDF#7200, línea", "LPDF7200********", 305, 4102444800},
    {" /con blancos/ A.prp ", "A", "ABCDEFGHxyz", 0, 0},
};

TEST_F(IdentificacionPerfil, ProfileCacheSurvivesItsRoundTrip) {
  ASSERT_TRUE(EscribeCachePerfiles("cache_perfiles.txt", kPerfiles));
  LeeCachePerfiles("cache_perfiles.txt");
  // Stops the test on a mismatch, since the loop below indexes the cache with the positions of
  // kPerfiles.
  ASSERT_EQ(CachePerfiles().size(), kPerfiles.size());
  for (std::size_t i = 0; i < kPerfiles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CachePerfiles()[i].path, kPerfiles[i].path);
    EXPECT_EQ(CachePerfiles()[i].nombre, kPerfiles[i].nombre);
    EXPECT_EQ(CachePerfiles()[i].identificador, kPerfiles[i].identificador);
    EXPECT_EQ(CachePerfiles()[i].version, kPerfiles[i].version);
    EXPECT_EQ(CachePerfiles()[i].tiempo, kPerfiles[i].tiempo);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const std::string texto = prueba::LeeFichero("cache_perfiles.txt");
  // The file starts with its entry count and ends with two lines holding just "f". Line ends are
  // CR LF, so the tail compared is 2 + 1 + 2 + 1 + 2 = 8 bytes.
  EXPECT_EQ(texto.substr(0, 3), "3\r\n");
  EXPECT_EQ(texto.substr(texto.size() - 8), "\r\nf\r\nf\r\n");
}

// Names beyond ASCII never change from one start to the next: the caches are
// Windows-1252 on disk, written and read as such, whatever the names hold (a
// UTF-8 name, a file name in Windows-1252, a byte Windows-1252 leaves
// undefined, a name that already looks garbled).
TEST_F(IdentificacionPerfil, CachesOfNamesBeyondAsciiAreWrittenAgainByteForByte) {
  // The byte 0xD3 is Ó in Windows-1252, but followed by N it is not valid UTF-8. A hex escape runs
  // on while hex digits follow; N is not one, so the escape ends where intended.
  const std::string cp1252_file = "/perfiles/PROTECCI\xd3N.prp";  // as a Windows disk gave it
  // Five entries go in and three come back. The omega name has no Windows-1252 form, and the last
  // path is 10 + 250 + 4 = 264 characters long. Both are left out when writing, not just when
  // reading: the loop below writes the three entries it read and must get the same bytes.
  const std::vector<ENTRADA_CACHE_PERFIL> perfiles = {
      {"/perfiles/PROTECCIÓN.prp", "PROTECCIÓN", "PROTECCI********", 300, 1700000000},
      {cp1252_file, "Relé de línea", "RELELINE********", 1, 2},
      {"/perfiles/\x81raro.prp", "Ã“ ya estropeado", "ABCDEFGHxyz", 2, 3},
      {"/perfiles/omega.prp", "Ωmega", "OMEGA***********", 4, 5},           // no Windows-1252 form
      {"/perfiles/" + std::string(250, 'x') + ".prp", "LARGO", "LARGO***********", 5, 6},  // cut when read
  };
  ASSERT_TRUE(EscribeCachePerfiles("cache_perfiles.txt", perfiles));
  const std::string escrito = prueba::LeeFichero("cache_perfiles.txt");
  // The UTF-8 name must be on disk as single Windows-1252 bytes, while the path that already was
  // Windows-1252 goes through unchanged.
  EXPECT_NE(escrito.find("\"/perfiles/PROTECCI\xd3N.prp\", \"PROTECCI\xd3N\""), std::string::npos) << escrito;
  EXPECT_NE(escrito.find("\"" + cp1252_file + "\", \"Rel\xe9 de l\xednea\""), std::string::npos) << escrito;
  // Each round stands for one start of the program: read, compare, write again. A conversion
  // applied twice would pass the first read and show up as different bytes or names in a later
  // one.
  for (int arranque = 0; arranque < 3; ++arranque) {
    SCOPED_TRACE(arranque);
    LeeCachePerfiles("cache_perfiles.txt");
    ASSERT_EQ(CachePerfiles().size(), 3u);
    EXPECT_EQ(CachePerfiles()[0].nombre, "PROTECCIÓN");
    EXPECT_EQ(CachePerfiles()[0].identificador, "PROTECCI********");
    // The first two entries now have the same path, having gone in as different bytes. They are
    // still two entries: reading does not merge duplicates.
    EXPECT_EQ(CachePerfiles()[1].path, "/perfiles/PROTECCIÓN.prp");  // the name the Windows-1252 bytes spell
    EXPECT_EQ(CachePerfiles()[1].nombre, "Relé de línea");
    EXPECT_EQ(CachePerfiles()[2].nombre, "Ã“ ya estropeado");
    const std::vector<ENTRADA_CACHE_PERFIL> leidas = CachePerfiles();
    ASSERT_TRUE(EscribeCachePerfiles("cache_perfiles.txt", leidas));
    EXPECT_EQ(prueba::LeeFichero("cache_perfiles.txt"), escrito);
  }

  // The same rules for the other cache: the omega entry is dropped and the two spellings of
  // PROTECCIÓN stay apart as entries, so two of three remain.
  const std::vector<ENTRADA_CACHE_CONFIGURACION> configuraciones = {
      {"/configs/PROTECCIÓN.cfp", "CFG_PROTECCIÓN_1.00_5", 7},
      {"/configs/PROTECCI\xd3N.cfp", "CFG_RELÉ_2.00_6", 8},
      {"/configs/omega.cfp", "CFG_Ω_1.00_1", 9},
  };
  ASSERT_TRUE(EscribeCacheConfiguraciones("cache_configuraciones.txt", configuraciones));
  const std::string escrita = prueba::LeeFichero("cache_configuraciones.txt");
  for (int arranque = 0; arranque < 3; ++arranque) {
    SCOPED_TRACE(arranque);
    LeeCacheConfiguraciones("cache_configuraciones.txt");
    ASSERT_EQ(CacheConfiguraciones().size(), 2u);
    EXPECT_EQ(CacheConfiguraciones()[0].identidad, "CFG_PROTECCIÓN_1.00_5");
    EXPECT_EQ(CacheConfiguraciones()[1].identidad, "CFG_RELÉ_2.00_6");
    const std::vector<ENTRADA_CACHE_CONFIGURACION> leidas = CacheConfiguraciones();
    ASSERT_TRUE(EscribeCacheConfiguraciones("cache_configuraciones.txt", leidas));
    EXPECT_EQ(prueba::LeeFichero("cache_configuraciones.txt"), escrita);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A double quote or a line break inside a field would break the quoted, one-line format, so such
// an entry is skipped while the write still succeeds. Five entries go in and three come back;
// finding kPerfiles[1] at index 1 shows that the one inserted there is gone and that the order is
// kept.
TEST_F(IdentificacionPerfil, EntriesThatCannotBeWrittenAreLeftOut) {
  std::vector<ENTRADA_CACHE_PERFIL> entradas = kPerfiles;
  entradas.insert(entradas.begin() + 1, {"/datos/\"comillas\".prp", "B", "B", 1, 1});
  entradas.push_back({"/datos/linea\nnueva.prp", "C", "C", 1, 1});
  ASSERT_TRUE(EscribeCachePerfiles("cache_perfiles.txt", entradas));
  LeeCachePerfiles("cache_perfiles.txt");
  ASSERT_EQ(CachePerfiles().size(), 3u);
  EXPECT_EQ(CachePerfiles()[1].path, kPerfiles[1].path);
}

// Entries without quotes follow other rules than quoted ones: "@" becomes "#" in path and name,
// and the identifier is brought to its first eight characters filled up to 16 with asterisks.
// PDVF10000A010203 gives PDVF1000 and eight asterisks; ABC gives ABC and thirteen. A quoted
// identifier such as ABCDEFGHxyz in kPerfiles is read back as it was.
TEST_F(IdentificacionPerfil, OlderUnquotedEntriesReadAtSignsAsHashes) {
  prueba::EscribeFichero("cache_perfiles.txt",
                         "2\r\n/a/b@c.prp, MOD@1, PDVF10000A010203, 305, 1000\r\n"
                         "/a/d.prp, D, ABC, 1, 99999999999\r\n\r\nf\r\nf\r\n");
  LeeCachePerfiles("cache_perfiles.txt");
  ASSERT_EQ(CachePerfiles().size(), 2u);
  EXPECT_EQ(CachePerfiles()[0].path, "/a/b#c.prp");
  EXPECT_EQ(CachePerfiles()[0].nombre, "MOD#1");
  EXPECT_EQ(CachePerfiles()[0].identificador, "PDVF1000********");  // masked when read
  EXPECT_EQ(CachePerfiles()[1].identificador, "ABC*************");
  // This time does not fit in 32 bits, so it also checks that the field is read as a 64-bit
  // number.
  EXPECT_EQ(CachePerfiles()[1].tiempo, 99999999999);
}

TEST_F(IdentificacionPerfil, CacheHitNeedsBothPathAndTime) {
  CachePerfiles() = kPerfiles;
  std::string nombre = "x";
  std::string ident = "x";
  int32_t version = -1;
  // Right path with a time one second off, then right time with another path: both miss, and a
  // miss must leave the caller's strings as they were.
  EXPECT_FALSE(BuscaCachePerfiles(kPerfiles[1].path, nombre, ident, version, kPerfiles[1].tiempo + 1));
  EXPECT_FALSE(BuscaCachePerfiles("/otro.prp", nombre, ident, version, kPerfiles[1].tiempo));
  EXPECT_EQ(nombre, "x");
  ASSERT_TRUE(BuscaCachePerfiles(kPerfiles[1].path, nombre, ident, version, kPerfiles[1].tiempo));
  EXPECT_EQ(nombre, kPerfiles[1].nombre);
  EXPECT_EQ(ident, "LPDF7200********");
  EXPECT_EQ(version, 305);

  // A stale entry does not answer: the file itself is read.
  prueba::EscribeFichero("P.prp", "[{61850.7]\nNUEVO,0\n[{PROCOME30]\nIDNUEVO,x\n");
  CachePerfiles().push_back({"P.prp", "VIEJO", "IDVIEJO", 3, 100});
  // The cached entry has time 100 and the call asks for 101, so it misses and P.prp is read; its
  // version 7 comes from the header "[{61850.7]". The later call with 100 hits and returns VIEJO
  // although the file says NUEVO.
  EXPECT_EQ(ObtenIdentPerfil("P.prp", nombre, ident, version, 101), 1);
  EXPECT_EQ(nombre, "NUEVO");
  EXPECT_EQ(ident, "IDNUEVO");
  EXPECT_EQ(version, 7);
  EXPECT_EQ(ObtenIdentPerfil("P.prp", nombre, ident, version, 100), 1);
  EXPECT_EQ(nombre, "VIEJO");
}

// Look-ups by path answer as a scan of the whole cache in its order would:
// the first entry of that path and time, after every way the cache changes
// (read from a file, emptied, added to, assigned, an entry edited in place).
TEST_F(IdentificacionPerfil, LookUpsGiveTheFirstEntryOfPathAndTimeAfterEveryChange) {
  // Turns a miss into "-", so that hits and misses can be compared as one string.
  const auto busca = [](const std::string& path, int64_t tiempo) {
    std::string nombre = "-";
    std::string ident;
    int32_t version = 0;
    return BuscaCachePerfiles(path, nombre, ident, version, tiempo) ? nombre : std::string("-");
  };
  // The result flag is ignored here: a miss shows as "-" because the look-up leaves the output
  // untouched.
  const auto busca_cfg = [](const std::string& path, int64_t tiempo) {
    std::string identidad = "-";
    BuscaCacheConfiguraciones(path, identidad, tiempo);
    return identidad;
  };
  // Copies of a path with other times, and one path twice with one time.
  std::vector<ENTRADA_CACHE_PERFIL> perfiles;
  std::vector<ENTRADA_CACHE_CONFIGURACION> configuraciones;
  // Builds 1000 paths, each with times 100 and 101. Path P7 comes from i = 7 as N7 with time 100
  // and from i = 1007 as N1007 with time 101.
  for (int i = 0; i < 2000; ++i) {
    const std::string path = "/p/P" + std::to_string(i % 1000) + ".prp";
    perfiles.push_back({path, "N" + std::to_string(i), "ID", 1, 100 + i / 1000});
    configuraciones.push_back({path, "C" + std::to_string(i), 100 + i / 1000});
  }
  // Entry 2000 repeats the path and time of entry 7, so it must stay hidden for as long as entry 7
  // matches.
  perfiles.push_back({"/p/P7.prp", "SEGUNDA", "ID", 1, 100});
  ASSERT_TRUE(EscribeCachePerfiles("cache_perfiles.txt", perfiles));
  ASSERT_TRUE(EscribeCacheConfiguraciones("cache_configuraciones.txt", configuraciones));
  LeeCachePerfiles("cache_perfiles.txt");
  LeeCacheConfiguraciones("cache_configuraciones.txt");
  ASSERT_EQ(CachePerfiles().size(), perfiles.size());
  struct Caso {
    const char* path;
    int64_t tiempo;
    const char* nombre;
  };
  // The last cases pin down that paths are compared exactly: a trailing blank or a capital P in
  // the folder is a miss.
  const Caso casos[] = {{"/p/P0.prp", 100, "N0"},     {"/p/P0.prp", 101, "N1000"}, {"/p/P999.prp", 101, "N1999"},
                        {"/p/P7.prp", 100, "N7"},     {"/p/P7.prp", 102, "-"},     {"/p/P1000.prp", 100, "-"},
                        {"/p/P0.prp ", 100, "-"},     {"/P/P0.prp", 100, "-"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.tiempo));
    EXPECT_EQ(busca(c.path, c.tiempo), c.nombre);
    // Both caches were filled from the same index, so the expected configuration is the profile
    // name with its first letter changed: N1999 becomes C1999, and "-" stays "-".
    const std::string cfg = c.nombre[0] == 'N' ? std::string("C") + (c.nombre + 1) : std::string("-");
    EXPECT_EQ(busca_cfg(c.path, c.tiempo), cfg);
  }

  // The cache is changed through the reference without any call that announces it, so a look-up
  // may not rely on positions remembered from before. Renaming entry 7 uncovers entry 2000 for the
  // old path, and the new path must be found at once.
  CachePerfiles()[7].path = "/p/otro.prp";  // edited in place: the second one answers now
  EXPECT_EQ(busca("/p/P7.prp", 100), "SEGUNDA");
  EXPECT_EQ(busca("/p/otro.prp", 100), "N7");
  CachePerfiles().clear();
  EXPECT_EQ(busca("/p/P0.prp", 100), "-");
  CachePerfiles().push_back({"/p/P0.prp", "NUEVA", "ID", 1, 100});
  EXPECT_EQ(busca("/p/P0.prp", 100), "NUEVA");
  CachePerfiles() = kPerfiles;
  EXPECT_EQ(busca("/p/P0.prp", 100), "-");
  EXPECT_EQ(busca(kPerfiles[2].path, kPerfiles[2].tiempo), kPerfiles[2].nombre);
  LeeCachePerfiles("cache_perfiles.txt");  // the same size as before, read again
  EXPECT_EQ(busca("/p/P999.prp", 100), "N999");
  CacheConfiguraciones().clear();
  EXPECT_EQ(busca_cfg("/p/P0.prp", 100), "-");
}

// The cache is filled before each read, so finding it empty proves that a refused count also
// discards the old entries. The counts tried are not a number, above the accepted range and
// negative.
TEST_F(IdentificacionPerfil, BadCountLeavesTheCacheEmptyAfterItsMessage) {
  CachePerfiles() = kPerfiles;
  for (const char* cuenta : {"x", "32768", "-1"}) {
    SCOPED_TRACE(cuenta);
    host().Clear();
    prueba::EscribeFichero("cache_perfiles.txt", std::string("# cache\n") + cuenta + "\n\nf\nf\n");
    LeeCachePerfiles("cache_perfiles.txt");
    EXPECT_TRUE(CachePerfiles().empty());
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tkMsgFILEcache_perfiles.txtLINE2"))
        << testing::PrintToString(TextosCajas());
  }
  host().Clear();
  CachePerfiles() = kPerfiles;
  // A missing cache file is no error: the cache ends up empty and no box is shown.
  LeeCachePerfiles("no_existe.txt");
  EXPECT_TRUE(CachePerfiles().empty());
  EXPECT_TRUE(TextosCajas().empty());
}

// Reading stops at the broken second entry. The first is kept, and the third is not taken even
// though it is well formed.
TEST_F(IdentificacionPerfil, BrokenEntryKeepsTheEntriesBeforeIt) {
  struct Caso {
    const char* linea;
    const char* aviso;
  };
  // In order: a version one above its limit of 100000, a time of twenty digits that overflows 64
  // bits, a number with a letter behind it, and an entry that ends after its name.
  const Caso casos[] = {
      {"\"/b.prp\", \"B\", \"B\", 100001, 1", "HIGHERTHANLIMIT100000_INT"},
      {"\"/b.prp\", \"B\", \"B\", 1, 99999999999999999999", "Entero no válido"},
      {"\"/b.prp\", \"B\", \"B\", 1, 12x", "Entero no válido"},
      {"\"/b.prp\", \"B\"", "tkMsgLINE"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linea);
    host().Clear();
    prueba::EscribeFichero("cache.txt", std::string("3\n\"/a.prp\", \"A\", \"A\", 1, 5\n") + caso.linea +
                                            "\n\"/c.prp\", \"C\", \"C\", 1, 5\n\nf\nf\n");
    LeeCachePerfiles("cache.txt");
    ASSERT_EQ(CachePerfiles().size(), 1u);
    EXPECT_EQ(CachePerfiles()[0].path, "/a.prp");
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(IdentificacionPerfil, CacheFilesCutAnywhereKeepWhatWasWhole) {
  ASSERT_TRUE(EscribeCachePerfiles("entera.txt", kPerfiles));
  const std::string texto = prueba::LeeFichero("entera.txt");
  std::size_t anteriores = 0;
  // Tries each length from empty to the whole file. A longer piece may never give fewer entries
  // than a shorter one, and what is read must be the leading entries of kPerfiles in order. The
  // last round is the uncut file, so all entries must be there at the end.
  for (std::size_t corte = 0; corte <= texto.size(); ++corte) {
    prueba::EscribeFichero("cortada.txt", texto.substr(0, corte));
    LeeCachePerfiles("cortada.txt");
    EXPECT_LE(CachePerfiles().size(), kPerfiles.size());
    EXPECT_GE(CachePerfiles().size(), anteriores) << corte;
    for (std::size_t i = 0; i < CachePerfiles().size(); ++i) EXPECT_EQ(CachePerfiles()[i].path, kPerfiles[i].path);
    anteriores = CachePerfiles().size();
    host().Clear();
  }
  EXPECT_EQ(anteriores, kPerfiles.size());
  // An oversized field is refused and ends the reading.
  prueba::EscribeFichero("grande.txt", "1\n\"/" + std::string(10000, 'a') + "\", \"A\", \"A\", 1, 5\n");
  LeeCachePerfiles("grande.txt");
  EXPECT_TRUE(CachePerfiles().empty());
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Campo de más de"));
}

TEST_F(IdentificacionPerfil, ConfigurationCacheSurvivesItsRoundTrip) {
  const std::vector<ENTRADA_CACHE_CONFIGURACION> entradas = {
      {"/cfg/a,b@c#d.cfp", "CFG_A_1.05_4660", 2200000000},
      {"/cfg/b.cfp", "CFG#B_2.00", 0},
  };
  ASSERT_TRUE(EscribeCacheConfiguraciones("cache_configuraciones.txt", entradas));
  // The time follows the comma after two blanks. The value is above 2147483647, the largest signed
  // 32-bit number.
  EXPECT_NE(prueba::LeeFichero("cache_configuraciones.txt").find("\",  2200000000\r\n"), std::string::npos);
  // This entry must be gone after the call below, which shows that loading replaces the cache
  // instead of adding to it.
  CacheConfiguraciones().push_back({"vieja", "vieja", 1});
  InicCacheConfiguraciones();  // from the work folder without a configuration
  ASSERT_EQ(CacheConfiguraciones().size(), 2u);
  EXPECT_EQ(CacheConfiguraciones()[0].path, entradas[0].path);
  EXPECT_EQ(CacheConfiguraciones()[0].identidad, entradas[0].identidad);
  EXPECT_EQ(CacheConfiguraciones()[0].tiempo, entradas[0].tiempo);
  EXPECT_EQ(CacheConfiguraciones()[1].identidad, "CFG#B_2.00");

  std::string identidad;
  EXPECT_FALSE(BuscaCacheConfiguraciones(entradas[0].path, identidad, entradas[0].tiempo - 1));
  EXPECT_TRUE(BuscaCacheConfiguraciones(entradas[0].path, identidad, entradas[0].tiempo));
  EXPECT_EQ(identidad, "CFG_A_1.05_4660");
}

TEST_F(IdentificacionPerfil, ProfileScanTakesNameIdentifierAndVersion) {
  struct Caso {
    const char* nombre;
    const char* texto;
    const char* nombre_esperado;
    const char* ident_esperado;
    int32_t version;
  };
  // The version is the number behind the dot in the 61850 header, or 0 without one, and the two
  // blocks may come in either order. A 16-character identifier with QX as its second and third
  // characters has characters 9 to 14 masked: AQXCDEFG01020304 becomes AQXCDEFG******04. Length
  // and positions count characters, not bytes, so 15 characters stored in 16 bytes stay unmasked.
  // An output whose block is absent keeps the caller's value.
  const Caso casos[] = {
      {"con número", "[{61850.305]\nMOD@1,2,X\n[{PROCOME30]\nID@1,MOD\n", "MOD#1", "ID#1", 305},
      {"sin número", "[{PROCOME30]\n\"IDENT, 1\"\n[{61850]\nMOD,2\n", "MOD", "IDENT, 1", 0},
      {"QX de 16", "[{61850]\nM,0\n[{PROCOME30]\nAQXCDEFG01020304\n", "M", "AQXCDEFG******04", 0},
      {"otro de 16", "[{61850]\nM,0\n[{PROCOME30]\nABCDEFGH01020304\n", "M", "ABCDEFGH01020304", 0},
      {"QX de 16 con letras más allá de ASCII", "[{61850]\nM,0\n[{PROCOME30]\nÁQXCDEFGÓ1ÑÑ2030\n", "M",
       "ÁQXCDEFG******30", 0},
      {"QX de 15 caracteres en 16 bytes", "[{61850]\nM,0\n[{PROCOME30]\nAQXCDEFÓ0102030\n", "M", "AQXCDEFÓ0102030",
       0},
      {"sin PROCOME30", "[{61850.1]\nM,0\n", "M", "previo", 1},
      {"sin 61850", "[{PROCOME30]\nI\n", "previo", "I", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::EscribeFichero("P.prp", caso.texto);
    std::string nombre = "previo";
    std::string ident = "previo";
    int32_t version = -1;
    EXPECT_EQ(ObtenIdentPerfil("P.prp", nombre, ident, version, 0), 1);
    EXPECT_EQ(nombre, caso.nombre_esperado);
    EXPECT_EQ(ident, caso.ident_esperado);
    EXPECT_EQ(version, caso.version);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  std::string nombre;
  std::string ident;
  int32_t version = 0;
  // The result is 0 when nothing could be identified: here for a missing file, and below for a
  // block that holds just a blank line and a comment.
  EXPECT_EQ(ObtenIdentPerfil("no_existe.prp", nombre, ident, version, 0), 0);
  prueba::EscribeFichero("P.prp", "[{61850]\n\n# nada\n");
  EXPECT_EQ(ObtenIdentPerfil("P.prp", nombre, ident, version, 0), 0);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Relativo a comienzo de bloque"));
}

TEST_F(IdentificacionPerfil, ConfigurationIdentityIsItsHeaderLine) {
  struct Caso {
    const char* nombre;
    std::string texto;
    bool bien;
    const char* ident;
    const char* version;
    const char* checksum;
  };
  // Blank lines and comments do not count, and the identity is the third line that remains in the
  // block. Quotes protect a comma, and blanks around a field are dropped: the second case gives
  // "CFG,B", "2.00" and "17". Absent or empty fields come out as "****".
  const Caso casos[] = {
      {"completa", prueba::Configuracion("CFG_A,1.05,4660"), true, "CFG_A", "1.05", "4660"},
      {"con comentarios", "[{CFG_CABECERA]\r\n# c\r\nD\r\n\r\nO,x\r\n  \"CFG,B\" , 2.00 ,  17 # fin\r\n", true,
       "CFG,B", "2.00", "17"},
      {"sin versión", prueba::Configuracion("CFG_A"), true, "CFG_A", "****", "****"},
      {"sin checksum", prueba::Configuracion("CFG_A,1.05"), true, "CFG_A", "1.05", "****"},
      {"checksum vacío", prueba::Configuracion("CFG_A,1.05,"), true, "CFG_A", "1.05", "****"},
      {"sin bloque", "[{CFG_RECURSOS]\r\n0\r\n", false, "", "****", "****"},
      {"bloque corto", "[{CFG_CABECERA]\r\nD\r\n", false, "", "****", "****"},
      {"identificador largo", prueba::Configuracion(std::string(3000, 'I')), false, "", "****", "****"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::EscribeFichero("c.cfp", caso.texto);
    std::string ident;
    std::string version = "x";
    std::string checksum = "x";
    EXPECT_EQ(LeeIdentConfiguracion("c.cfp", ident, &version, &checksum), caso.bien);
    // On failure the identifier is not compared, but version and checksum must still have been set
    // to "****" in place of the "x" they went in with.
    if (caso.bien) {
      EXPECT_EQ(ident, caso.ident);
    }
    EXPECT_EQ(version, caso.version);
    EXPECT_EQ(checksum, caso.checksum);
    host().Clear();
  }
  // Without version out the line is read to its end.
  prueba::EscribeFichero("c.cfp", prueba::Configuracion("CFG_A,1.05,4660"));
  std::string ident;
  // Both extra outputs are optional and may be null.
  EXPECT_TRUE(LeeIdentConfiguracion("c.cfp", ident, nullptr, nullptr));
  EXPECT_EQ(ident, "CFG_A");
}

TEST_F(IdentificacionPerfil, ConfigurationIdentityComesFromTheCacheWhenItsTimeMatches) {
  prueba::EscribeFichero("c.cfp", prueba::Configuracion("CFG_A,1.05,4660"));
  CacheConfiguraciones().push_back({"c.cfp", "DE_LA_CACHE_1.00_1", 50});
  std::string ident;
  std::string version;
  std::string checksum;
  // The time is input and output. It goes in as the time to look for and stays 50 when the cache
  // answers; with 51 the cached entry does not match, the file is read and the time comes back as
  // 0.
  int64_t tiempo = 50;
  ASSERT_TRUE(ObtenIdentConfiguracion("c.cfp", ident, &version, &checksum, &tiempo));
  EXPECT_EQ(ident, "DE_LA_CACHE_1.00_1");
  EXPECT_EQ(tiempo, 50);
  tiempo = 51;
  ASSERT_TRUE(ObtenIdentConfiguracion("c.cfp", ident, &version, &checksum, &tiempo));
  EXPECT_EQ(ident, "CFG_A");
  EXPECT_EQ(version, "1.05");
  EXPECT_EQ(tiempo, 0);  // read from the file
}

TEST_F(IdentificacionPerfil, ConfigurationFilesCutAnywhereAreReadOrRefusedWithoutOverrun) {
  const std::string texto =
      prueba::LeeFichero(prueba::DirDatos() + "/configs/CFG_LPDF7200.cfp").substr(0, 400);
  // Cuts the start of a real configuration at each length. Either outcome is accepted, but a
  // success must come with a non-empty identifier.
  for (std::size_t corte = 0; corte <= texto.size(); ++corte) {
    prueba::EscribeFichero("c.cfp", texto.substr(0, corte));
    std::string ident;
    std::string version;
    std::string checksum;
    if (LeeIdentConfiguracion("c.cfp", ident, &version, &checksum)) {
      EXPECT_FALSE(ident.empty());
    }
    host().Clear();
  }
}

}  // namespace
