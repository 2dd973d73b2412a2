/*
 * Checks how a program argument list is sorted into states and read back by position. The parser
 * is built from a count and an array, from a vector of strings or from nothing. The first test
 * walks a table of argument counts, and the others cover the hexadecimal language id, the nine
 * arguments and the setters. The arrays must outlive the parser, since a getter can return a
 * pointer into them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Gives null its own text, so that a null result differs from an empty string and never reaches
// the std::string constructor.
std::string Texto(const char* p) {
  return p == nullptr ? "(null)" : p;
}

TEST(TarsyFendral, StatesByArgumentCount) {
  struct Caso {
    std::vector<const char*> args;
    int estado;
    bool lanzado;
    // The count includes the program name: 1 gives state 0, 2 and 6 give state 1, 7 gives state 2.
    // The launched flag needs "0x" and exactly four digits, so "0xC0A" is refused, yet its state
    // is still 1.
    const char* perfil;
  } casos[] = {
      {{"Setara"}, 0, false, nullptr},
      {{"Setara", "0x0C0A"}, 1, true, nullptr},
      {{"Setara", "0xC0A"}, 1, false, nullptr},
      {{"Setara", "0x0C0A0"}, 1, false, nullptr},
      {{"Setara", "0C0A00"}, 1, false, nullptr},
      {{"Setara", "0x000a", "perfil", "ident", "cid2t", "t2cid"}, 1, true, nullptr},
      {{"Setara", "0x000a", "perfil", "ident", "cid2t", "t2cid", "p6"}, 2, true, "perfil"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.args.size());
    TarsyFendral t(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(t.Estado(), c.estado);
    EXPECT_EQ(t.LanzadoPorFendral(), c.lanzado);
    EXPECT_EQ(Texto(t.GetPerfilCSV()), Texto(c.perfil));
    // These predicates answer -1 for yes, so a comparison with 1 or true would fail.
    EXPECT_EQ(t.EsSinParametros(), c.estado == 0 ? -1 : 0);
    EXPECT_EQ(t.EsSoloIdioma(), c.estado == 1 ? -1 : 0);
    EXPECT_EQ(t.EsParametrosCompletos(), c.estado == 2 ? -1 : 0);
    EXPECT_EQ(t.GetIdiomaTexto() != nullptr, c.args.size() > 1);
  }
}

TEST(TarsyFendral, LanguageId) {
  const char* bueno[] = {"Setara", "0x0C0A"};
  TarsyFendral t(2, bueno);
  int idioma = -1;
  EXPECT_TRUE(t.LeeIdioma(&idioma));
  EXPECT_EQ(idioma, 0xC0A);
  const char* corto[] = {"Setara", "0xC0A"};
  TarsyFendral u(2, corto);
  // The -1 put here must survive a failed reading.
  idioma = -1;
  EXPECT_FALSE(u.LeeIdioma(&idioma));
  EXPECT_EQ(idioma, -1);
  TarsyFendral vacio;
  EXPECT_FALSE(vacio.LeeIdioma(&idioma));

  t.ValidaIdioma(false);
  EXPECT_FALSE(t.LanzadoPorFendral());
  t.ValidaIdioma(true);
  EXPECT_TRUE(t.LanzadoPorFendral());
  // Validation cannot grant the flag to a malformed id.
  u.ValidaIdioma(true);
  EXPECT_FALSE(u.LanzadoPorFendral());
}

TEST(TarsyFendral, AllNineArguments) {
  const char* args[] = {"Setara", "0x000c", "Perfil", "ID_1_2", "/x/cid2t.csv", "/x/t2cid.csv",
                        "p6",     "1A2b",   "/cfg/a.cfp", "3C"};
  TarsyFendral t(10, args);
  EXPECT_EQ(Texto(t.GetIdentConfig()), "ID_1_2");
  EXPECT_EQ(Texto(t.GetCSVCID2Tarsy()), "/x/cid2t.csv");
  EXPECT_EQ(Texto(t.GetCSVTarsy2CID()), "/x/t2cid.csv");
  EXPECT_EQ(Texto(t.GetParam6()), "p6");
  EXPECT_EQ(Texto(t.GetChkSum()), "1A2b");
  EXPECT_EQ(Texto(t.GetPathCfg()), "/cfg/a.cfp");
  EXPECT_EQ(Texto(t.GetNuevoChk()), "3C");
  // Read as hexadecimal without a prefix: "1A2b" is 6699.
  int chk = 0;
  EXPECT_TRUE(t.LeeChkSum(&chk));
  EXPECT_EQ(chk, 0x1A2B);
  EXPECT_EQ(t.DuplicaPathCfg().value_or("?"), "/cfg/a.cfp");
  EXPECT_EQ(t.DuplicaNuevoChk().value_or("?"), "3C");

  // Eight arguments: no configuration path nor new checksum.
  TarsyFendral ocho(8, args);
  EXPECT_EQ(Texto(ocho.GetChkSum()), "1A2b");
  EXPECT_EQ(ocho.GetPathCfg(), nullptr);
  EXPECT_FALSE(ocho.DuplicaPathCfg().has_value());
  EXPECT_FALSE(ocho.DuplicaNuevoChk().has_value());
  EXPECT_EQ(ocho.DuplicaPerfilCSV().value_or("?"), "Perfil");

  TarsyFendral siete(7, args);
  EXPECT_FALSE(siete.LeeChkSum(&chk));
  // Here the checksum is present but is not hexadecimal.
  const char* malo[] = {"S", "0x0001", "a", "b", "c", "d", "e", "zz"};
  EXPECT_FALSE(TarsyFendral(8, malo).LeeChkSum(&chk));
}

TEST(TarsyFendral, SimulatedParameterTableAndSetters) {
  const std::vector<std::string> tabla{"C:\\Setara.exe", "0x0016", "Perfil", "ID", "a.csv", "b.csv", "p6"};
  TarsyFendral t(tabla);
  EXPECT_TRUE(t.EsParametrosCompletos());
  // Compares addresses, not texts.
  EXPECT_EQ(t.GetCSVTarsy2CID(), tabla[5].c_str());  // points into the table
  int idioma = 0;
  EXPECT_TRUE(t.LeeIdioma(&idioma));
  EXPECT_EQ(idioma, 0x16);

  EXPECT_EQ(t.SetCSVCID2Tarsy(nullptr), 0);
  EXPECT_EQ(t.SetCSVTarsy2CID(nullptr), 0);
  EXPECT_EQ(t.GetCSVCID2Tarsy(), nullptr);
  t.PonSinParametros();
  EXPECT_EQ(t.EsSinParametros(), -1);
  t.PonEstado3();
  EXPECT_EQ(t.EsEstado3(), -1);
  t.PonEstado4();
  EXPECT_EQ(t.EsEstado4(), -1);
  t.PonParametrosCompletos();
  EXPECT_EQ(t.EsParametrosCompletos(), -1);

  // A table without rows counts as no parameters.
  const std::vector<std::string> sin_filas;
  TarsyFendral vacia(sin_filas);
  EXPECT_EQ(vacia.EsSinParametros(), -1);
  EXPECT_EQ(vacia.GetIdiomaTexto(), nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
