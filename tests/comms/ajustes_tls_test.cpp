// The TLS settings of an installation in the side file beside it: the
// fingerprint forms, relative paths, a missing file, a wrong file, and
// writing them back.

#include "comms/ajustes_tls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string kHuella = "3a5f00112233445566778899aabbccddeeff00112233445566778899aabbccdd";

class AjustesTls : public prueba::PruebaConEntorno {
 protected:
  std::string Sbs() { return (dir() / "Subestacion Norte.sbs").string(); }
};

TEST(HuellaSha256, FormsOfAFingerprint) {
  struct Caso {
    std::string texto;
    bool valida;
  };
  std::string con_puntos;
  for (std::size_t i = 0; i < kHuella.size(); i += 2) {
    if (i > 0) con_puntos += ':';
    con_puntos += kHuella.substr(i, 2);
  }
  std::string mayusculas = con_puntos;
  for (char& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Caso casos[] = {
      {kHuella, true},
      {con_puntos, true},
      {mayusculas, true},
      {kHuella.substr(2), false},          // 31 octets
      {kHuella + "00", false},             // 33 octets
      {kHuella.substr(1) + "g", false},   // not hexadecimal
      {"", false},
  };
  for (const Caso& c : casos) {
    char salida[TAM_HUELLA_SHA256] = "x";
    EXPECT_EQ(NormalizaHuellaSha256(c.texto, salida), c.valida) << c.texto;
    EXPECT_EQ(std::string(salida), c.valida ? kHuella : "") << c.texto;
  }
}

TEST_F(AjustesTls, SideFileIsNamedAfterTheInstallation) {
  EXPECT_EQ(RutaAjustesTls("/x/Subestacion Norte.sbs"), "/x/Subestacion Norte.tls");
}

TEST_F(AjustesTls, MissingSideFileLeavesTheLineWithoutSettings) {
  DatosCom d;
  std::strcpy(d.tls_fichero_ca, "/viejo.pem");
  EXPECT_TRUE(LeeAjustesTls(Sbs(), &d));
  EXPECT_STREQ(d.tls_fichero_ca, "");
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(AjustesTls, PathsAreTakenFromTheSideFilesFolder) {
  prueba::EscribeFichero(dir() / "Subestacion Norte.tls",
                         "[TLS]\r\nCA=certs/ca.pem\r\nHuellaSHA256=" + kHuella.substr(0, 2) + ":" + kHuella.substr(2) +
                             "\r\nCertificado=/etc/setara/cliente.pem\r\nClavePrivada=cliente.key\r\n");
  DatosCom d;
  ASSERT_TRUE(LeeAjustesTls(Sbs(), &d));
  EXPECT_EQ(std::string(d.tls_fichero_ca), (dir() / "certs/ca.pem").string());
  EXPECT_EQ(std::string(d.tls_huella_sha256), kHuella);
  EXPECT_STREQ(d.tls_certificado, "/etc/setara/cliente.pem");
  EXPECT_EQ(std::string(d.tls_clave_privada), (dir() / "cliente.key").string());

  // Written back and read again, the same settings.
  DatosCom otra;
  ASSERT_TRUE(EscribeAjustesTls((dir() / "Otra.sbs").string(), &d));
  ASSERT_TRUE(LeeAjustesTls((dir() / "Otra.sbs").string(), &otra));
  EXPECT_STREQ(otra.tls_fichero_ca, d.tls_fichero_ca);
  EXPECT_STREQ(otra.tls_huella_sha256, d.tls_huella_sha256);
  EXPECT_STREQ(otra.tls_clave_privada, d.tls_clave_privada);
  // It names the key and the server trusted: its owner's alone, whatever
  // the umask lets other files have.
  EXPECT_EQ(std::filesystem::status(dir() / "Otra.tls").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // No settings: no side file.
  const DatosCom vacia;
  ASSERT_TRUE(EscribeAjustesTls((dir() / "Otra.sbs").string(), &vacia));
  EXPECT_FALSE(std::filesystem::exists(dir() / "Otra.tls"));
}

TEST_F(AjustesTls, WrongSideFileIsReportedAndLeavesNothingHalfSet) {
  struct Caso {
    std::string contenido;
    std::string caja;
  };
  const Caso casos[] = {
      {"[TLS]\nCA=ca.pem\nHuellaSHA256=12:34\n", "Huella SHA-256 no válida"},
      {"[TLS]\nHuellaSHA256=" + kHuella + "\nCA=" + std::string(300, 'a') + "\n", "Ruta demasiado larga"},
  };
  for (const Caso& c : casos) {
    host().Clear();
    prueba::EscribeFichero(dir() / "Subestacion Norte.tls", c.contenido);
    DatosCom d;
    EXPECT_FALSE(LeeAjustesTls(Sbs(), &d));
    EXPECT_STREQ(d.tls_fichero_ca, "");
    EXPECT_STREQ(d.tls_huella_sha256, "");
    ASSERT_EQ(TextosCajas().size(), 1u);
    EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos);
    // A failure, in a warning's box.
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  }
}

}  // namespace
