// The TLS settings of an installation in the side file beside it: the
// fingerprint forms, relative paths, a missing file, a wrong file, and
// writing them back. What the line does with a side file it cannot use is
// tested against the relay (tls_rele_test.cpp).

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
  d.tls_ajustes_fallo = "viejo";
  EXPECT_TRUE(LeeAjustesTls(Sbs(), &d));
  EXPECT_STREQ(d.tls_fichero_ca, "");
  EXPECT_EQ(d.tls_ajustes_fallo, "");  // nothing pinned: the line may offer to trust its server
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
  EXPECT_TRUE(EscribeAjustesTls((dir() / "Otra.sbs").string(), &vacia)) << "none to remove";
  // What is not a regular file at its name is no side file: it stays, an
  // empty folder and a link (not its target) too, and the save says so.
  std::filesystem::create_directory(dir() / "Otra.tls");
  EXPECT_FALSE(EscribeAjustesTls((dir() / "Otra.sbs").string(), &vacia));
  EXPECT_TRUE(std::filesystem::is_directory(dir() / "Otra.tls"));
  std::filesystem::remove(dir() / "Otra.tls");
  prueba::EscribeFichero(dir() / "destino.txt", "x");
  std::filesystem::create_symlink(dir() / "destino.txt", dir() / "Otra.tls");
  EXPECT_FALSE(EscribeAjustesTls((dir() / "Otra.sbs").string(), &vacia));
  EXPECT_TRUE(std::filesystem::is_symlink(dir() / "Otra.tls"));
  EXPECT_TRUE(std::filesystem::exists(dir() / "destino.txt"));
}

// A side file that is there but is no TLS settings file keeps nothing of
// it but the reason, naming the file, for the line's opening to refuse
// with; nothing is told while the installation is read, however often.
TEST_F(AjustesTls, WrongSideFileKeepsNothingButItsReason) {
  const std::string lado = (dir() / "Subestacion Norte.tls").string();
  struct Caso {
    std::string contenido;
    std::string motivo;
  };
  const Caso casos[] = {
      {"[TLS]\nCA=ca.pem\nHuellaSHA256=12:34\n", "Huella SHA-256 no válida en " + lado + ": 12:34"},
      {"[TLS]\nHuellaSHA256=" + kHuella + "\nCA=" + std::string(300, 'a') + "\n",
       "Ruta demasiado larga en " + lado + ": " + std::string(300, 'a')},
      {"", "No se puede leer " + lado + ": está vacío"},
      {"HuellaSHA256=" + kHuella + "\n",
       "No se puede leer " + lado + ": no es un fichero de ajustes TLS (no tiene la sección [TLS])"},
      {"; fijada a mano\n[TLS]\nCA=ca.pem\nHuella SHA-256: " + kHuella + "\n",
       "No se puede leer " + lado + ": la línea 4 no es un ajuste"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    host().Clear();
    prueba::EscribeFichero(lado, c.contenido);
    DatosCom d;
    for (int lectura = 0; lectura < 2; ++lectura) {
      EXPECT_FALSE(LeeAjustesTls(Sbs(), &d));
      EXPECT_STREQ(d.tls_fichero_ca, "");
      EXPECT_STREQ(d.tls_huella_sha256, "");
      EXPECT_EQ(d.tls_ajustes_fallo, c.motivo);
      EXPECT_EQ(std::string(d.tls_instalacion), Sbs());  // trusting a server may still write a new one
    }
    EXPECT_TRUE(TextosCajas().empty());
  }
  // Mended, it is read and the reason goes.
  prueba::EscribeFichero(lado, "[TLS]\nCA=ca.pem\n");
  DatosCom d;
  d.tls_ajustes_fallo = "viejo";
  ASSERT_TRUE(LeeAjustesTls(Sbs(), &d));
  EXPECT_EQ(std::string(d.tls_fichero_ca), (dir() / "ca.pem").string());
  EXPECT_EQ(d.tls_ajustes_fallo, "");
}

}  // namespace
