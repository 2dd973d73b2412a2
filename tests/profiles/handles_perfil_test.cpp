/*
 * Checks the loading of profiles into lists of blocks and the sharing of those lists as handles.
 * The first request for a file name loads and registers the list, later ones raise its use count,
 * and the last release frees it. Around this the tests cover the loader itself, the questions a
 * handle answers about its profile, the signal listing written during a load, and the masking that
 * lets a device's identifier match a registered one. The handle list and the profile registry are
 * global, so they must be emptied after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "profiles/cabecera_perfil.h"
#include "profiles/handles_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/registros_perfiles.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Path of a sample profile in the test data, read in place.
std::string Muestra(const char* nombre) {
  return prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/" + nombre;
}

// A small profile: its header, its resources and the optional blocks given.
std::string Perfil(const std::string& nombre, const std::string& extra = "", bool recursos = true) {
  // The first block switches fileSET on, and the 61850 block gives the name, 3 tables and the
  // identifier ID0001.
  std::string t = "[{CABECERA]\nD\nO\n1,7\naccept-fileSET: yes\n[}CABECERA]\n"
                  "[{61850.2]\n" + nombre + ",3,ID0001\nSINESTADO,\nSINAJUSTES,\nSINACCIONES,\n" + prueba::kColaCabecera;
  // One signal is enough for a valid block. It carries the acronym ENT1 because the profile takes
  // fileSET files. Passing false leaves the block out to test that it is required.
  if (recursos) t += "[{CFG_RECURSOS]\n1\n257,1,C,N,E,ENT1\n0\n0,0\n0,0\n0\n[}CFG_RECURSOS]\n";
  return t + extra;
}

class HandlesPerfil : public prueba::PruebaConEntorno {
 protected:
  // Some tests end with handles still held. Emptying the list and the registry keeps them from
  // answering a request in the next test.
  void TearDown() override {
    VaciaListaGHP();
    RegistroPerfilesProcome().Vacia();
    PruebaConEntorno::TearDown();
  }
};

TEST_F(HandlesPerfil, TwoUsersShareOneLoadAndTheLastReleaseFreesIt) {
  prueba::EscribeFichero("P.prp", Perfil("P"));
  LISTA_BLOQUES_PRC* uno = ObtenHandlePProc("P.prp");
  ASSERT_NE(uno, nullptr);
  // The file changing on disk does not reload a handle that is held.
  prueba::EscribeFichero("P.prp", "roto");
  LISTA_BLOQUES_PRC* dos = ObtenHandlePProc("P.prp");
  // The second request returns the same pointer without reading the file, which by now would not
  // load.
  EXPECT_EQ(dos, uno);
  ASSERT_EQ(ListaGHP().size(), 1u);
  EXPECT_EQ(ListaGHP()[0]->usos, 2);
  EXPECT_EQ(ListaGHP()[0]->nombre_fichero, "P.prp");

  // Both variables hold one address, so uno must not be used as a handle of its own after this.
  // The list stays loaded for dos.
  LiberaHandlePProc(uno);
  ASSERT_EQ(ListaGHP().size(), 1u);
  EXPECT_EQ(ListaGHP()[0]->usos, 1);
  EXPECT_NE(BuscaBloquePerfil(dos, "61850"), nullptr);  // still loaded
  LiberaHandlePProc(dos);
  EXPECT_TRUE(ListaGHP().empty());
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Freed: the changed file is read again, and now refused.
  EXPECT_EQ(ObtenHandlePProc("P.prp"), nullptr);
  // A failed load must leave no entry behind, or the next request would find a handle without a
  // list.
  EXPECT_TRUE(ListaGHP().empty());
}

TEST_F(HandlesPerfil, FileNamesAreKeysAsAskedFor) {
  prueba::EscribeFichero("P.prp", Perfil("P"));
  LISTA_BLOQUES_PRC* uno = ObtenHandlePProc("P.prp");
  // Names are compared as written, so another spelling of the same path loads a second,
  // independent list.
  LISTA_BLOQUES_PRC* dos = ObtenHandlePProc("./P.prp");
  ASSERT_NE(uno, nullptr);
  ASSERT_NE(dos, nullptr);
  EXPECT_NE(uno, dos);
  EXPECT_EQ(ListaGHP().size(), 2u);
}

TEST_F(HandlesPerfil, ReleaseOfAListThatIsNoHandleIsReported) {
  LISTA_BLOQUES_PRC ajena;
  // The list lives on the stack and was never registered, so it must be reported and not freed.
  LiberaHandlePProc(&ajena);
  LiberaHandlePProc(nullptr);
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: FALSE"), std::string::npos);
  EXPECT_FALSE(HandlePProcValido(nullptr));
  // This check is weaker than the one made on release: it accepts a list that no handle holds.
  EXPECT_TRUE(HandlePProcValido(&ajena));
}

TEST_F(HandlesPerfil, LoadKeepsTheBlocksInOrderWithTheOptionsOfTheProfile) {
  prueba::EscribeFichero("P.prp", Perfil("P",
                                         "[{FILESET]\n1\nF1,A,c,0\n[}FILESET]\n"
                                         "[{ESTADOS_CONCATENADOS]\n0\n[}ESTADOS_CONCATENADOS]\n"
                                         "[{RelatedSettingsValidationFns]\n0\n[}RelatedSettingsValidationFns]\n"));
  // Loads without registering a handle, so the caller owns the list and must free it with
  // LiberaBloquesPerfil.
  LISTA_BLOQUES_PRC* lista = CargaBloquesPerfil("P.prp");
  ASSERT_NE(lista, nullptr);
  std::vector<std::string> nombres;
  for (const BLOQUE_PRC* b : *lista) nombres.push_back(b->nombre);
  // The order is the loader's own, not that of the file, where FILESET stands before
  // ESTADOS_CONCATENADOS. CABECERA is not kept as a block.
  EXPECT_EQ(nombres, (std::vector<std::string>{"61850", "CFG_RECURSOS", "ESTADOS_CONCATENADOS", "FILESET",
                                               "RelatedSettingsValidationFns"}));
  // The block's name decides which record type it points to, so name and cast must be changed
  // together.
  const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(lista, "61850"));
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->accept_fileSET, 1);
  EXPECT_EQ(cab->allow_config_upload, 1);
  // The profile takes fileSet files: its resources carry signal acronyms.
  const auto* rec = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(lista, "CFG_RECURSOS"));
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->p_rec_sens[0].acronimo, "ENT1");
  // The 3 comes from the line P,3,ID0001 of the 61850 block.
  EXPECT_EQ(NumTablasHandlePProc(lista), 3);
  EXPECT_STREQ(IdentHandlePProc(lista), "ID0001");
  EXPECT_STREQ(NombreHandlePProc(lista), "P");
  EXPECT_EQ(BuscaBloquePerfil(lista, "CABECERA"), nullptr);
  EXPECT_EQ(BuscaBloquePerfil(lista, "fileset"), nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  LiberaBloquesPerfil(lista);
}

TEST_F(HandlesPerfil, ProfilesWithoutTheRequiredBlocksOrWithABadBlockGiveNoHandle) {
  struct Caso {
    const char* nombre;
    std::string texto;
  };
  // The first two cases lack a required block. The others have one that is present but unreadable,
  // and even an optional block then refuses the whole profile.
  const Caso casos[] = {
      {"sin recursos", Perfil("P", "", false)},
      {"sin cabecera 61850", "[{CFG_RECURSOS]\n0\n0\n0,0\n0,0\n0\n[}CFG_RECURSOS]\n"},
      {"recursos rotos", Perfil("P", "", false) + "[{CFG_RECURSOS]\nx\n"},
      {"fileset roto", Perfil("P", "[{FILESET]\n1\nF1,A,c,9\n")},
      {"concatenados rotos", Perfil("P", "[{ESTADOS_CONCATENADOS]\n1\nE,9\n")},
      {"relacionados rotos", Perfil("P", "[{RelatedSettingsValidationFns]\n-1\n")},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::EscribeFichero("P.prp", caso.texto);
    EXPECT_EQ(ObtenHandlePProc("P.prp"), nullptr);
    EXPECT_TRUE(ListaGHP().empty());
  }
  EXPECT_EQ(ObtenHandlePProc("no_existe.prp"), nullptr);
}

TEST_F(HandlesPerfil, EverySampleLoadsAndListsItsSignalsUnlessItIsAQXModel) {
  for (const char* nombre : {"PDVF1000.prp", "WUD21000.prp", "AKVE3000.prp", "RQMA4000.prp", "PUQ50000.prp",
                             "LPDF7200.prp"}) {
    SCOPED_TRACE(nombre);
    LISTA_BLOQUES_PRC* lista = ObtenHandlePProc(Muestra(nombre).c_str());
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    // The profile's name is the first eight characters of its file name.
    EXPECT_STREQ(NombreHandlePProc(lista), std::string(nombre).substr(0, 8).c_str());
  }
  // Only the full profile has a texts block.
  const std::string listado = prueba::LeeFichero("seniales.xls");
  // The listing is written as a side effect of loading. It gives each signal's number in hex and
  // in decimal: 0x0401 is 1025.
  EXPECT_NE(listado.find("0401-01025\tDISP50\t"), std::string::npos);
  EXPECT_NE(listado.find("0403-01027\tOTROS\t"), std::string::npos);

  // The listing must be gone before the next load, so that its absence afterwards means none was
  // written.
  std::filesystem::remove("seniales.xls");
  std::string qx = prueba::LeeFichero(Muestra("LPDF7200.prp"));
  // Replaces eight characters with eight. The QX at the second and third places is what marks the
  // model.
  qx.replace(qx.find("LPDF7200,4,"), 8, "LQXF7200");
  prueba::EscribeFichero("qx.prp", qx);
  ASSERT_NE(ObtenHandlePProc("qx.prp"), nullptr);
  EXPECT_FALSE(std::filesystem::exists("seniales.xls"));
}

TEST_F(HandlesPerfil, ListWithoutHeaderAnswersNothingAfterItsReport) {
  LISTA_BLOQUES_PRC vacia;
  // Each of the three questions reports the missing header once and then answers 0 or null.
  EXPECT_EQ(NumTablasHandlePProc(&vacia), 0);
  EXPECT_EQ(IdentHandlePProc(&vacia), nullptr);
  EXPECT_EQ(NombreHandlePProc(&vacia), nullptr);
  ASSERT_EQ(TextosCajas().size(), 3u);
  EXPECT_NE(TextosCajas()[0].find("p_cab_61850 != NULL"), std::string::npos);
}

// The first eight characters are kept. Three printable ones closed by a zero are text and stay;
// otherwise the rest is starred, and a QX model shows its last byte in hex in the final two
// places: 'z' gives 7A.
TEST_F(HandlesPerfil, ReceivedIdentifiersAreNormalised) {
  struct Caso {
    const char* nombre;
    const char* ocho;
    uint8_t resto[4];
    const char* esperado;
  };
  const Caso casos[] = {
      {"once caracteres", "ABCDEFGH", {'x', 'y', 'z', 0}, "ABCDEFGHxyz"},
      {"modelo QX", "AQXCDEFG", {1, 2, 3, 4}, "AQXCDEFG******04"},
      {"otro modelo", "ABCDEFGH", {1, 2, 3, 4}, "ABCDEFGH********"},
      {"qx en minúsculas", "AqxCDEFG", {1, 2, 3, 4}, "AqxCDEFG********"},
      {"no imprimible", "AQXCDEFG", {'x', 0x7F, 'z', 0}, "AQXCDEFG******00"},
      {"todo texto", "AQXCDEFG", {'w', 'x', 'y', 'z'}, "AQXCDEFG******7A"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Larger than the 17 bytes needed and filled with 'Q', so a missing terminator would show up
    // in the comparison.
    char id[kTamIdentificadorNormalizado + 3];
    std::memset(id, 'Q', sizeof id);
    std::memcpy(id, caso.ocho, 8);
    std::memcpy(id + 8, caso.resto, 4);
    NormalizaIdentificador(id, sizeof id);
    EXPECT_STREQ(id, caso.esperado);
  }
  // Twelve bytes cannot hold the 16 characters and their terminator, so the call must report this
  // and leave the text untouched.
  char corto[12] = "ABCDEFGHxyz";
  NormalizaIdentificador(corto, sizeof corto);
  EXPECT_STREQ(corto, "ABCDEFGHxyz");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tam >= 17"));
}

TEST_F(HandlesPerfil, ProfileIdentifiersAreMaskedAsDevicesAreNormalised) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  };
  // Eleven characters pass as text. Otherwise places 9 to 16 are starred, filling up short names,
  // except that a QX model of full length keeps its last two. Characters beyond the sixteenth
  // stay, as the 05 does.
  const Caso casos[] = {
      {"ABCDEFGHxyz", "ABCDEFGHxyz"},
      {"PDVF10000A010203", "PDVF1000********"},
      {"AQXCDEFG01020304", "AQXCDEFG******04"},
      {"AQXCDEFG0102", "AQXCDEFG********"},
      {"ABC", "ABC*************"},
      {"ABCDEFGH0102030405", "ABCDEFGH********05"},
      {"", "****************"},
      // A character beyond ASCII is one character, kept or starred whole.
      {"PROTECCIÓN", "PROTECCI********"},
      {"PROTECCIÓN0A010203", "PROTECCI********03"},
      {"PROTECÇÃO01", "PROTECÇÃO01"},
      {"ÁQXCDEFÍ01020304", "ÁQXCDEFÍ******04"},
  };
  for (const auto& caso : casos) {
    std::string id = caso.entrada;
    EXPECT_EQ(EnmascaraIdentificador(id), caso.esperado) << caso.entrada;
  }
}

TEST_F(HandlesPerfil, ProfileNameIsFoundByItsRegisteredIdentifier) {
  RegistroPerfilesProcome().Anade("PDVF1000********", "/perfiles/PDVF1000.prp", "PDVF1000", 300, 0, 0);
  // What comes back is the registered name, not the path. The identifier must match in case, and
  // an unknown or null one gives null.
  EXPECT_STREQ(ObtenPathPerfilProc("PDVF1000********"), "PDVF1000");
  EXPECT_EQ(ObtenPathPerfilProc("pdvf1000********"), nullptr);
  EXPECT_EQ(ObtenPathPerfilProc(nullptr), nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
