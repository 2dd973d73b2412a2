// Sends of configurations, curves, languages and signal values: the two
// configuration transfer files as the device reads them, the archive built
// in memory and its cap, and the sends end to end against the test relay on
// a session opened from the sample installation.

#include "sessions/envios_equipo.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/instalacion_sbs.h"
#include "core/comunes_ficheros.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/gestor_procome.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kCfp = kDatos + "/configs/CFG_LPDF7200.cfp";

std::string Texto(const std::vector<uint8_t>& v) {
  return std::string(v.begin(), v.end());
}
std::vector<uint8_t> Octetos(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}
uint32_t Lee32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Lee16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The entries of a ZIP archive held in a file, by minizip's reader: name
// and content of each.
std::vector<std::pair<std::string, std::string>> Entradas(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> v;
  unzFile z = unzOpen64(path.string().c_str());
  if (z == nullptr) return v;
  for (int r = unzGoToFirstFile(z); r == UNZ_OK && v.size() < 10; r = unzGoToNextFile(z)) {
    char nombre[256] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string contenido(static_cast<std::size_t>(info.uncompressed_size), '\0');
    if (unzOpenCurrentFile(z) != UNZ_OK) break;
    const int n = unzReadCurrentFile(z, contenido.data(), static_cast<unsigned>(contenido.size()));
    const int crc = unzCloseCurrentFile(z);
    if (n != static_cast<int>(contenido.size()) || crc != UNZ_OK) contenido = "<roto>";
    v.emplace_back(nombre, contenido);
  }
  unzClose(z);
  return v;
}

class PiezasEnvio : public prueba::PruebaConEntorno {
 protected:
  std::string Fichero(const std::string& nombre, const std::string& contenido) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, contenido);
    return path;
  }
};

TEST_F(PiezasEnvio, VersionAndConfigurationNumbers) {
  struct Caso {
    const char* version;
    uint16_t numero;
    bool avisa;  // an assertion is shown
  };
  for (const Caso& c : {Caso{"2.10", 210, false}, Caso{"1.5", 15, false}, Caso{"4.02", 402, false},
                        Caso{"1.2.3", 123, false}, Caso{"1.a5", 15, true}, Caso{"15", 15, true},
                        Caso{"655.37", static_cast<uint16_t>(65537), false}}) {
    SCOPED_TRACE(c.version);
    host().Clear();
    EXPECT_EQ(NumeroVersionConfiguracion(c.version), c.numero);
    EXPECT_EQ(!TextosCajas().empty(), c.avisa);
  }
  // Only the first 64 characters count.
  EXPECT_EQ(NumeroVersionConfiguracion("0." + std::string(61, '0') + "7"), 7);
  EXPECT_EQ(NumeroVersionConfiguracion("0." + std::string(62, '0') + "7"), 0);

  EXPECT_EQ(NumeroConfiguracion("51966"), 51966);
  EXPECT_EQ(NumeroConfiguracion("****"), 0);
  EXPECT_EQ(NumeroConfiguracion("21x"), 21);
  EXPECT_EQ(NumeroConfiguracion("65537"), 1);
}

TEST_F(PiezasEnvio, CompressedHeadLayout) {
  const std::vector<uint8_t> c = CabeceraComprimido("CFG_LPDF7200", "4.02", "51966", 1000);
  ASSERT_EQ(c.size(), 30u);
  EXPECT_EQ(Lee32(c.data()), 1030u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data() + 4)), "CFG_LPDF7200");
  for (std::size_t i = 4 + 12; i < 26; ++i) EXPECT_EQ(c[i], 0) << i;
  EXPECT_EQ(Lee16(c.data() + 26), 402);
  EXPECT_EQ(Lee16(c.data() + 28), 51966);

  // An identifier longer than its field is cut to 21 bytes; byte 25 stays 0.
  const std::vector<uint8_t> largo = CabeceraComprimido(std::string(40, 'A'), "1.0", "1", 0);
  EXPECT_EQ(std::string(largo.begin() + 4, largo.begin() + 25), std::string(21, 'A'));
  EXPECT_EQ(largo[25], 0);
}

TEST_F(PiezasEnvio, CompiledTransferFile) {
  const std::string destino = (dir() / "compilado.bin").string();
  struct Caso {
    std::string contenido;
    uint16_t suma;
  };
  std::string altos(300, '\xFF');  // 300 * 255 wraps past 65535
  for (const Caso& c : {Caso{"", 0}, Caso{"\x01\x02\x03", 6}, Caso{altos, static_cast<uint16_t>(300 * 255)}}) {
    SCOPED_TRACE(c.contenido.size());
    ASSERT_TRUE(EscribeFicheroCompilado(Fichero("c.cfc", c.contenido), destino));
    const std::vector<uint8_t> f = Octetos(prueba::LeeFichero(destino));
    ASSERT_EQ(f.size(), 6 + c.contenido.size());
    EXPECT_EQ(Lee32(f.data()), c.contenido.size());
    EXPECT_EQ(Lee16(f.data() + 4), c.suma);
    EXPECT_EQ(std::string(f.begin() + 6, f.end()), c.contenido);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

// Neither file usable: the send stops there, after showing why, and writes
// nothing further.
TEST_F(PiezasEnvio, CompiledTransferFileThatCannotBeWritten) {
  const std::string origen = Fichero("c.cfc", "abc");
  struct Caso {
    std::string origen;
    std::string destino;
  };
  for (const Caso& c : {Caso{(dir() / "falta.cfc").string(), (dir() / "d1.bin").string()},
                        Caso{origen, (dir() / "no_hay" / "d2.bin").string()}}) {
    SCOPED_TRACE(c.origen + " -> " + c.destino);
    host().Clear();
    EXPECT_FALSE(EscribeFicheroCompilado(c.origen, c.destino));
    EXPECT_EQ(TextosCajas().size(), 1u);
    EXPECT_FALSE(fs::exists(c.destino));
  }
}

TEST_F(PiezasEnvio, ArchiveInMemoryHoldsTheConfigurationAsItsOneEntry) {
  ZIP_MEMORIA zip;
  ASSERT_TRUE(ComprimeConfiguracion(kCfp, zip)) << zip.error;
  const fs::path path = dir() / "a.zip";
  prueba::EscribeFichero(path, Texto(zip.datos));
  const auto entradas = Entradas(path);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0].first, "temp_1.dat");
  EXPECT_EQ(entradas[0].second, prueba::LeeFichero(kCfp));

  // An empty source is an archive with an empty entry.
  ASSERT_TRUE(ComprimeConfiguracion(Fichero("vacio.cfp", ""), zip));
  prueba::EscribeFichero(path, Texto(zip.datos));
  EXPECT_EQ(Entradas(path), (std::vector<std::pair<std::string, std::string>>{{"temp_1.dat", ""}}));
}

TEST_F(PiezasEnvio, ArchivePastItsCapOrWithoutSourceFails) {
  // Bytes that do not compress: 1.5 MiB cannot fit in 1 MiB.
  std::string ruido(3 << 19, '\0');
  std::mt19937 g(7);
  for (char& ch : ruido) ch = static_cast<char>(g());
  const std::string grande = Fichero("grande.cfp", ruido);
  const std::string pequeno = Fichero("pequeno.cfp", std::string(5000, 'x'));
  ZIP_MEMORIA cabe;
  ASSERT_TRUE(ComprimeConfiguracion(pequeno, cabe)) << cabe.error;
  // One byte short fails in the archive's directory, written last.
  const std::size_t justo = cabe.datos.size();
  struct Caso {
    std::string origen;
    std::size_t maximo;
    bool lleno;
  };
  for (const Caso& c : {Caso{grande, kMaxZipConfiguracion, true}, Caso{pequeno, 40, true},
                        Caso{pequeno, justo - 1, true}, Caso{(dir() / "falta.cfp").string(), kMaxZipConfiguracion, false}}) {
    SCOPED_TRACE(c.origen + " " + std::to_string(c.maximo));
    ZIP_MEMORIA zip;
    EXPECT_FALSE(ComprimeConfiguracion(c.origen, zip, c.maximo));
    EXPECT_EQ(zip.lleno, c.lleno);
    EXPECT_FALSE(zip.error.empty());
    EXPECT_TRUE(zip.datos.empty());
  }
  // Exactly its size fits.
  ZIP_MEMORIA zip;
  EXPECT_TRUE(ComprimeConfiguracion(pequeno, zip, justo)) << zip.error;
  EXPECT_EQ(zip.datos, cabe.datos);
}

}  // namespace
