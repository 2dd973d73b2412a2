// The document object's lookups into the device's settings tree.
#include <gtest/gtest.h>

#include <string>

#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace {

// AJS (order 0)
//   RAIZF (float), RAIZI (DINT32)
//   PROT: IAJS1 (float with factor), IAJS2 (enum), TXT (type 20)
//     SUB: IAJSX (float)
class BusquedasAjustes : public prueba::PruebaConEntorno {
 protected:
  // Creation order matters here: the group data test expects PROT at 2, after RAIZF and RAIZI, and
  // SUB at 3, after IAJS1, IAJS2 and TXT. Settings and subgroups thus share one count from 0
  // within their parent, and a node added ahead of either group shifts those numbers.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    prueba::AjusteFloat(ld, ld->p_grp_ajs, "RAIZF", false);
    prueba::Ajuste(ld, ld->p_grp_ajs, "RAIZI", DINT32, false);
    prot = prueba::GrupoAju(ld, ld->p_grp_ajs, "PROT");
    prueba::Ajuste(ld, prot, "IAJS1", DFLOAT_CON_FAC_RG_FIX, false);  // only its type is read
    NODO_AJUSTE* enumerado = prueba::AjusteEnum(ld, prot, "IAJS2", DDWORDENUM_RESET, 2);
    prueba::Copia(enumerado->texto, "Reposición");
    prueba::Ajuste(ld, prot, "TXT", 20, false);
    GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, prot, "SUB");
    prueba::AjusteFloat(ld, sub, "IAJSX", false);
    // The lookups start from this device, so the tree has to hang from it before a test calls doc.
    doc.p_LD = ld;
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* prot = nullptr;
  CMeltrixXML doc;
};

TEST_F(BusquedasAjustes, TypeCodesOfSettingsAndNoneForGroups) {
  // Several declared types fold into one reported code: IAJS1, a float with factor, gives 3 like
  // the plain floats, and the enum IAJS2 gives 44 like the DINT32 RAIZI, while TXT keeps its 20.
  struct Caso {
    const char* acro;
    bool hay;
    int32_t tipo;
  } casos[] = {
      {"RAIZF", true, 3}, {"RAIZI", true, 44}, {"IAJS1", true, 3}, {"IAJS2", true, 44},
      {"TXT", true, 20},  {"IAJSX", true, 3},  {"PROT", false, -1}, {"AJS", false, -1},
      {"NADA", false, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acro);
    int32_t tipo = -1;
    EXPECT_EQ(doc.DameTipoAjusteLD(c.acro, &tipo), c.hay);
    EXPECT_EQ(tipo, c.tipo);
  }
  // The boxes are not cleared between rows, so this one check covers the whole loop: the three
  // failed lookups must be silent too.
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(BusquedasAjustes, TextsOfSettingsAndGroups) {
  std::string texto = "antes";
  EXPECT_TRUE(doc.DameTextoAjusteLD("IAJS2", texto));
  EXPECT_EQ(texto, "Reposición");
  EXPECT_TRUE(doc.DameTextoAjusteLD("AJS", texto));
  EXPECT_EQ(texto, "Ajustes");
  // Put back so that the failed lookup below proves it leaves the caller's text alone.
  texto = "antes";
  EXPECT_FALSE(doc.DameTextoAjusteLD("NADA", texto));
  EXPECT_EQ(texto, "antes");
}

TEST_F(BusquedasAjustes, GroupDataOfTheHoldingGroup) {
  struct Caso {
    const char* acro;
    bool hay;
    const char* grupo;
    int32_t orden;
  } casos[] = {
      {"RAIZF", true, "AJS", 0},  // directly under the root: the root's own
      {"IAJS1", true, "PROT", 2},
      {"IAJSX", true, "SUB", 3},
      {"AJS", true, "", -7},      // a group without a parent: order untouched
      {"NADA", false, "x", -7},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acro);
    // The starting values tell "not written" from "written empty": AJS is found and turns "x" into
    // "" but keeps -7, while NADA keeps both.
    std::string acro = "x";
    int32_t orden = -7;
    EXPECT_EQ(doc.DameDatosAjusteLD(c.acro, acro, &orden), c.hay);
    EXPECT_EQ(acro, c.grupo);
    EXPECT_EQ(orden, c.orden);
  }
}

TEST(TextoOperacion, PlaceholderByFlag) {
  std::string texto;
  EXPECT_TRUE(TextoOperacionXML(1, 0, texto));
  EXPECT_EQ(texto, "soy la memoria_CAMBIADO");
  // The same string is reused, so the second text must replace the first, not follow it; the 5
  // passed does not show in it.
  EXPECT_TRUE(TextoOperacionXML(0, 5, texto));
  EXPECT_EQ(texto, "soy la operacion_CAMBIADO");
}

}  // namespace
