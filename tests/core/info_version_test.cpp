/*
 * Checks how version data registered for a file name is read back as numbers, fixed fields, named
 * strings and a dotted text. A test that needs such data registers a platform::VersionResource
 * first, then builds a CInfoVersion for the name and queries it; Lee fetches the data again. The
 * registry outlives the objects, so the fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/InfoVersion.h"
#include "platform/process_info.h"
#include "platform/version_resource.h"

namespace {

class InfoVersion : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearRegisteredVersionResources(); }

  // A version is four 16-bit numbers packed in two words, high half first: 0x00030001 and
  // 0x00020009 are 3.1.2.9.
  static platform::VersionResource Recurso(uint32_t ms, uint32_t ls) {
    platform::VersionResource r;
    r.fixed.file_version_ms = ms;
    r.fixed.file_version_ls = ls;
    r.fixed.product_version_ms = 0x00030001;
    r.fixed.product_version_ls = 0x00020009;
    r.fixed.file_flags = 0x2;
    r.fixed.file_os = 0x40004;
    r.fixed.file_type = 1;
    r.fixed.file_subtype = 7;
    return r;
  }
};

TEST_F(InfoVersion, TheProgramsOwnVersionIsCompiledIn) {
  CInfoVersion info(platform::ExecutablePath().c_str());
  // The version is added after what the string already holds, so the "v" stays in front.
  std::string texto = "v";
  EXPECT_TRUE(info.TextoVersion(&texto));
  EXPECT_EQ(texto, "v2.14.0.3");
  EXPECT_EQ(VersionPrograma(), 214);
  char nombre[CInfoVersion::kTamTexto];
  EXPECT_TRUE(info.ProductName(nombre, sizeof nombre));
  EXPECT_STREQ(nombre, "Setara");
}

TEST_F(InfoVersion, FixedPartAndStringsOfTheFirstTranslation) {
  auto r = Recurso(0x0002000E, 0x00000003);
  r.translations = {{0x0409, 1252}, {0x0c0a, 1252}};
  // The key is language and code page in hex, four digits each: 0x0409, then 1252, which is
  // 0x04e4.
  r.strings["040904e4"] = {{"CompanyName", "Vantor"}, {"FileDescription", "Herramienta de registro"}};
  r.strings["0c0a04e4"] = {{"ProductName", "No es la primera"}};
  platform::RegisterVersionResource("/opt/vq_brimwell/vq_brimwell.exe", r);

  CInfoVersion info("/opt/vq_brimwell/vq_brimwell.exe");
  uint16_t v[4];
  info.VersionFichero(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 14);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 3);
  info.VersionProducto(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 3129);
  uint32_t n = 0;
  info.Flags(&n);
  EXPECT_EQ(n, 2u);
  info.SistemaOperativo(&n);
  EXPECT_EQ(n, 0x40004u);
  info.Tipo(&n);
  EXPECT_EQ(n, 1u);
  info.Subtipo(&n);
  EXPECT_EQ(n, 7u);
  INFO_FIJA_VERSION fija;
  ASSERT_TRUE(info.InfoFija(&fija));
  EXPECT_EQ(fija.signature, 0xFEEF04BDu);
  static_assert(sizeof(INFO_FIJA_VERSION) == 52);

  // The product name lives only under the second translation: left empty.
  char texto[CInfoVersion::kTamTexto];
  EXPECT_TRUE(info.ProductName(texto, sizeof texto));
  EXPECT_STREQ(texto, "");
  EXPECT_TRUE(info.CompanyName(texto, sizeof texto));
  EXPECT_STREQ(texto, "Vantor");
  char corto[10];
  // Filled with X so that the end of the text must come from the call: a size of 10 leaves 8
  // characters.
  std::memset(corto, 'X', sizeof corto);
  EXPECT_TRUE(info.FileDescription(corto, sizeof corto));
  EXPECT_STREQ(corto, "Herramie");  // at most size - 2 characters
  EXPECT_FALSE(info.CompanyName(nullptr, 10));
  // For a missing string LeeCadena answers false, where ProductName answers true with an empty
  // text. It also fills up to size - 1, so 4 gives "Van".
  EXPECT_FALSE(info.LeeCadena("ProductName", texto, sizeof texto));
  EXPECT_TRUE(info.LeeCadena("CompanyName", texto, 4));
  EXPECT_STREQ(texto, "Van");

  // A bare file name is looked for by name.
  CInfoVersion por_nombre("vq_brimwell.exe");
  std::string t;
  por_nombre.TextoVersion(&t);
  EXPECT_EQ(t, "2.14.0.3");
}

TEST_F(InfoVersion, FileWithoutVersionInformationGivesZerosAndEmptyTexts) {
  for (const char* fichero : {"/no/existe.exe", "", static_cast<const char*>(nullptr)}) {
    CInfoVersion info(fichero);
    std::string texto;
    info.TextoVersion(&texto);
    EXPECT_EQ(texto, "0.0.0.0");
    // Filled beforehand, like tipo below, to show that a missing value is written as empty or zero
    // and not just left alone.
    char nombre[20] = "relleno";
    EXPECT_TRUE(info.ProductName(nombre, sizeof nombre));
    EXPECT_STREQ(nombre, "");
    INFO_FIJA_VERSION fija;
    EXPECT_FALSE(info.InfoFija(&fija));
    EXPECT_FALSE(info.Lee());
    uint32_t tipo = 9;
    info.Tipo(&tipo);
    EXPECT_EQ(tipo, 0u);
  }
}

TEST_F(InfoVersion, ReadingAgainSeesAChangedResource) {
  platform::RegisterVersionResource("/x/herramienta", Recurso(0x00010002, 0));
  CInfoVersion info("/x/herramienta");
  // The object was made while 1.2 was registered; after Lee it must show 0x00030004 as 3.4.
  platform::RegisterVersionResource("/x/herramienta", Recurso(0x00030004, 0));
  EXPECT_TRUE(info.Lee());
  std::string texto;
  info.TextoVersion(&texto);
  EXPECT_EQ(texto, "3.4.0.0");
}

}  // namespace
