// Sends of configurations, curves, languages and signal values: the two
// configuration transfer files as the device reads them, the archive built
// in memory and its cap, and the sends end to end against the test relay on
// a session opened from the sample installation.

#include "sessions/envios_equipo.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/instalacion_sbs.h"
#include "core/Parser.h"
#include "core/comunes_ficheros.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/gestor_procome.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comandos_lote.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/exporta_compacto.h"
#include "profiles/fichero_compacto.h"
#include "profiles/identificacion_perfil.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/linea_estado_cursores.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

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
                        Caso{pequeno, justo - 1, true},
                        Caso{(dir() / "falta.cfp").string(), kMaxZipConfiguracion, false}}) {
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

namespace {

class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    return 0;
  }
  SESION_EXT* ses = nullptr;
};

class EnviosEnVivo : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt");
    AntesDeAbrir();
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
  }
  void TearDown() override {
    if (ld_ != nullptr) {
      ld_->p_s_m = nullptr;
      ld_->num_s_m = 0;
    }
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }

  virtual void AntesDeAbrir() {}

  // The sample installation, its placeholder port replaced by the relay's,
  // opened as the open dialog opens it.
  LOGICAL_DEVICE* Abre() {
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    rele_->Registro();
    host().Clear();
    return ventana_.ses->p_lds->front();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  std::vector<uint8_t> Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    EXPECT_EQ(r.rfind("ESTADO", 0), 0u) << consulta << ": " << r;
    if (r.size() <= 7 || r == "ESTADO -") return {};
    return prueba::Bytes(r.substr(7));
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  std::string Fichero(const std::string& nombre, const std::string& contenido) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, contenido);
    return path;
  }
  void NuevaConfiguracion() {
    std::snprintf(ld_->path_cfp_cpt_nuevo, sizeof ld_->path_cfp_cpt_nuevo, "%s", kCfp.c_str());
    const std::string compilado = Fichero("CFG_LPDF7200.cfc", std::string("\x10\x20\x30\xF0", 4) + "compilado");
    std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", compilado.c_str());
  }

  std::unique_ptr<ReleProceso> rele_;
  VentanaSesiones ventana_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

// Both transfer files reach the device as written, and the archive in the
// compressed one holds the ".cfp" itself.
TEST_F(EnviosEnVivo, ConfigurationSendDeliversBothTransferFiles) {
  NuevaConfiguracion();
  ASSERT_TRUE(EnviarConfiguracion(ld_, ventana_.ses)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld_->status_comms, COMMS_BIEN);

  const fs::path compilado = DirectorioTrabajo() + kFicheroCompilado;
  const fs::path comprimido = DirectorioTrabajo() + kFicheroComprimido;
  const std::string c = prueba::LeeFichero(compilado);
  EXPECT_EQ(c, std::string("\x0D\0\0\0", 4) + std::string("\x08\x05", 2) + std::string("\x10\x20\x30\xF0", 4) +
                   "compilado");
  EXPECT_EQ(Texto(Estado("recibido 11")), c);
  const std::string z = prueba::LeeFichero(comprimido);
  EXPECT_EQ(Texto(Estado("recibido 12")), z);

  ASSERT_GT(z.size(), 30u);
  const std::vector<uint8_t> cabeza(z.begin(), z.begin() + 30);
  EXPECT_EQ(Lee32(cabeza.data()), z.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cabeza.data() + 4)), "CFG_LPDF7200");
  EXPECT_EQ(Lee16(cabeza.data() + 26), 402);
  EXPECT_EQ(Lee16(cabeza.data() + 28), 51966);
  const fs::path archivo = dir() / "dentro.zip";
  prueba::EscribeFichero(archivo, z.substr(30));
  EXPECT_EQ(Entradas(archivo),
            (std::vector<std::pair<std::string, std::string>>{{"temp_1.dat", prueba::LeeFichero(kCfp)}}));
}

// A compact file sends the compiled block it holds and, zipped, the
// configuration extracted from it into the work folder.
TEST_F(EnviosEnVivo, CompactConfigurationSendsItsBlocks) {
  const std::string cpt = (dir() / "NUEVA.CPT").string();
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", cpt);
  std::snprintf(ld_->path_cfp_cpt_nuevo, sizeof ld_->path_cfp_cpt_nuevo, "%s", cpt.c_str());
  const std::string compilado = (dir() / "nueva.cfc").string();
  std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", compilado.c_str());
  ASSERT_TRUE(EnviarConfiguracion(ld_, ld_->p_ses)) << Cajas();

  const std::string bloque = prueba::LeeFichero(compilado);
  const std::string c = prueba::LeeFichero(DirectorioTrabajo() + kFicheroCompilado);
  ASSERT_EQ(c.size(), bloque.size() + 6);
  EXPECT_EQ(c.substr(6), bloque);
  EXPECT_EQ(Texto(Estado("recibido 11")), c);
  const std::string z = prueba::LeeFichero(DirectorioTrabajo() + kFicheroComprimido);
  EXPECT_EQ(Texto(Estado("recibido 12")), z);
  ASSERT_GT(z.size(), 30u);
  const fs::path archivo = dir() / "dentro.zip";
  prueba::EscribeFichero(archivo, z.substr(30));
  const auto entradas = Entradas(archivo);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0].first, "temp_1.dat");
  EXPECT_EQ(entradas[0].second, prueba::LeeFichero(DirectorioTrabajo() + "temp_1.cfp"));
  EXPECT_FALSE(entradas[0].second.empty());
}

// The configuration's change order lost to the device: once it took the
// order, the device restarts (the poll for the order's answer hears its
// confirmation again) or stays silent past the polls. The box says which,
// never that the order was refused, and the device is marked as failing;
// the send's box says that the device may hold the new configuration, as
// it does for a link lost once the device took the first file (the
// compiled configuration) or the second. An order the device answers with
// a refusal stays a refusal and leaves the device communicating.
TEST_F(EnviosEnVivo, AConfigurationOrderLostToTheDeviceSaysHowAndMarksItFailing) {
  struct Caso {
    const char* orden;
    const char* caja;
    int estado;
    bool tenerla;  // a box ends saying the device may hold the new configuration
  };
  const Caso casos[] = {
      {"tras 1 120 1 reinicia 1 700 0", "El equipo se reinició", COMMS_MAL, true},
      {"tras 1 120 1 sinrespuesta siempre", "El equipo no responde", COMMS_MAL, true},
      {"tras 1 180 1 sinrespuesta siempre", "El equipo no responde", COMMS_MAL, true},
      {"tras 1 180 2 sinrespuesta siempre", "El equipo no responde", COMMS_MAL, true},
      {"rechaza 1 120 40 1", "Orden no ejecutada", COMMS_BIEN, false},
  };
  const std::string tenerla = "\nEl equipo puede tener la configuración nueva";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    host().Clear();
    NuevaConfiguracion();
    Orden(c.orden);
    EXPECT_FALSE(EnviarConfiguracion(ld_, ventana_.ses));
    const std::vector<std::string> cajas = TextosCajas();
    EXPECT_NE(std::find(cajas.begin(), cajas.end(), c.caja), cajas.end()) << Cajas();
    EXPECT_EQ(std::count_if(cajas.begin(), cajas.end(),
                            [&](const std::string& t) {
                              return t.size() > tenerla.size() &&
                                     t.compare(t.size() - tenerla.size(), tenerla.size(), tenerla) == 0;
                            }),
              c.tenerla ? 1 : 0)
        << Cajas();
    if (c.estado == COMMS_MAL) {
      EXPECT_EQ(Cajas().find("Orden no ejecutada"), std::string::npos) << Cajas();
    }
    if (std::string(c.caja) != "El equipo no responde") {
      EXPECT_EQ(Cajas().find("no responde"), std::string::npos) << Cajas();
    }
    EXPECT_EQ(ld_->status_comms, c.estado);
    // The device answers again, and the next send finds it.
    Orden("sinrespuesta 0");
    host().Clear();
    NuevaConfiguracion();
    EXPECT_TRUE(EnviarConfiguracion(ld_, ventana_.ses)) << Cajas();
    EXPECT_EQ(ld_->status_comms, COMMS_BIEN);
  }
}

// What stops the configuration send before anything reaches the device: one
// box each, and nothing sent.
TEST_F(EnviosEnVivo, ConfigurationSendThatStopsBeforeTheDevice) {
  struct Caso {
    const char* nombre;
    std::string nuevo;     // the new configuration, or the sample's
    std::string compilado; // the compiled file, or a present one
    const char* caja;      // the start of the box's text
  };
  const std::string roto = Fichero("roto.cfp", "sin cabecera\r\n");
  const std::string falta = (dir() / "falta.cfc").string();
  for (const Caso& c : {Caso{"unreadable", roto, "", "No se obtiene identificador."},
                        Caso{"no compiled file", "", falta, "\nAserción fallida: fp_2 != NULL"}}) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    NuevaConfiguracion();
    if (!c.nuevo.empty()) std::snprintf(ld_->path_cfp_cpt_nuevo, sizeof ld_->path_cfp_cpt_nuevo, "%s", c.nuevo.c_str());
    if (!c.compilado.empty()) {
      std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", c.compilado.c_str());
    }
    EXPECT_FALSE(EnviarConfiguracion(ld_, ventana_.ses));
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos) << Cajas();
    EXPECT_TRUE(rele_->Registro().empty());
  }
}

// A simulation session writes both files and sends nothing.
TEST_F(EnviosEnVivo, ConfigurationSendInASimulationSessionOnlyWritesTheFiles) {
  NuevaConfiguracion();
  SESION_INT* ses = ventana_.ses->p_ses_int;
  ses->tipo = SES_SIMULACION;
  const bool r = EnviarConfiguracion(ld_, ventana_.ses);
  ses->tipo = SES_PROCOME30;
  EXPECT_TRUE(r) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_TRUE(fs::exists(DirectorioTrabajo() + kFicheroCompilado));
  EXPECT_TRUE(fs::exists(DirectorioTrabajo() + kFicheroComprimido));
  EXPECT_TRUE(rele_->Registro().empty());
}

using Envio = bool (*)(LOGICAL_DEVICE*, const std::string&);
struct CasoEnvio {
  const char* nombre;
  Envio envia;
  bool idioma;
  bool acceso;  // a refusal for want of access reads "Acceso denegado"
};
const CasoEnvio kEnvios[] = {
    {"configuration", [](LOGICAL_DEVICE* ld, const std::string&) { return EnviarConfiguracion(ld, ld->p_ses); },
     false, true},
    {"curve", [](LOGICAL_DEVICE* ld, const std::string&) { return EnviaCurva(ld); }, false, true},
    {"language", [](LOGICAL_DEVICE* ld, const std::string& d) { return EnviaIdioma(ld, (d + "/idioma.lng").c_str()); },
     true, true},
    {"oscillography",
     [](LOGICAL_DEVICE* ld, const std::string& d) { return EnviaOscilo(ld, (d + "/registro").c_str()); }, false,
     false},
};

class EnviosPreparados : public EnviosEnVivo {
 protected:
  void Prepara() {
    Fichero("idioma.lng", std::string(300, 'i'));
    Fichero("registro.cfg", std::string(400, 'g'));
    Fichero("registro.dat", std::string(900, 'd'));
    const std::string curva = Fichero("curva.crv", std::string(1067, 'c'));
    std::snprintf(ld_->curva_nueva.path, sizeof ld_->curva_nueva.path, "%s", curva.c_str());
    NuevaConfiguracion();
  }
};

// Refused: one box, the device's state as it was but for the language send,
// which leaves the device to be logged in again.
TEST_F(EnviosPreparados, RefusedSends) {
  Prepara();
  for (const CasoEnvio& c : kEnvios) {
    SCOPED_TRACE(c.nombre);
    ld_->status_comms = COMMS_BIEN;
    host().Clear();
    Orden("rechaza 1 180 207");
    EXPECT_FALSE(c.envia(ld_, dir().string()));
    Orden("rechaza 1 180 0");
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0] == "Acceso denegado", c.acceso) << Cajas();
    EXPECT_EQ(ld_->status_comms, c.idioma ? COMMS_MAL : COMMS_BIEN);
  }
}

// Accepted: no box but the curve's notice, the device answering.
TEST_F(EnviosPreparados, AcceptedSends) {
  Prepara();
  for (const CasoEnvio& c : kEnvios) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    prueba::LineaEstadoCursores linea(host());
    platform::SetMainWindow(linea.Create());
    EXPECT_TRUE(c.envia(ld_, dir().string())) << Cajas();
    platform::SetMainWindow(platform::kNoWindow);
    // The send cursor, and only it, is up until the status line is cleared.
    EXPECT_EQ(host().cursors_pushed(), std::vector<int>{platform::kCursorEnvioAjustes});
    EXPECT_EQ(linea.CursorDe(""), platform::kCursorEnvioAjustes);
    EXPECT_EQ(host().cursor_depth(), 0);
    EXPECT_EQ(TextosCajas(), std::string(c.nombre) == "curve"
                                 ? std::vector<std::string>{"Curva de usuario enviada correctamente"}
                                 : std::vector<std::string>{})
        << Cajas();
    EXPECT_EQ(ld_->status_comms, COMMS_BIEN);
  }
  EXPECT_EQ(Texto(Estado("recibido 15")), std::string("\x2C\x01\0\0", 4) + std::string(300, 'i'));
}

// A device that asks a password, logged in as the session opens.
class EnviosConClave : public EnviosEnVivo {
 protected:
  void AntesDeAbrir() override {
    Orden("clave 1 116 ceros s3cr3t");
    host().QueuePasswordAnswer("", "s3cr3t");
  }
};

// The failed language send drops the password the session logged in with.
TEST_F(EnviosConClave, FailedLanguageSendAsksThePasswordAgain) {
  PAR_EQ* equipo = ventana_.ses->p_ses_int->p_equipos->front();
  ASSERT_TRUE(equipo->p_ctl_clave->ExisteClave(TYPEID_CLAVE));
  Orden("rechaza 1 180 5");
  EXPECT_FALSE(EnviaIdioma(ld_, Fichero("idioma.lng", std::string(300, 'i')).c_str()));
  EXPECT_EQ(TextosCajas().size(), 1u) << Cajas();
  EXPECT_NE(TextosCajas().front(), "Acceso denegado");
  EXPECT_EQ(ld_->status_comms, COMMS_MAL);
  EXPECT_FALSE(DameEquipoSesionLD(ld_)->p_ctl_clave->ExisteClave(TYPEID_CLAVE));
}

TEST_F(EnviosEnVivo, PendingSignalValuesAreWritten) {
  std::vector<FILA_SENIAL> filas(4);
  std::memset(filas.data(), 0, filas.size() * sizeof(FILA_SENIAL));
  ld_->p_s_m = filas.data();
  ld_->num_s_m = static_cast<int32_t>(filas.size());

  // Nothing pending: said, and true without a frame.
  EXPECT_TRUE(EscribeSeleccionSeniales(ld_));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay señales pendientes de enviar"});
  EXPECT_TRUE(rele_->Registro().empty());

  filas[0] = {};
  // Each row goes by its particular number, not its universal one.
  filas[0].tipo = 0, filas[0].estado = 1, filas[0].num_univ = 500, filas[0].num_part = 5, filas[0].valor_digital = 1;
  filas[1].tipo = 1, filas[1].estado = 1, filas[1].num_univ = 700, filas[1].num_part = 7, filas[1].valor_analogico = 300;
  filas[2].tipo = 0, filas[2].estado = 2, filas[2].num_univ = 900, filas[2].num_part = 9, filas[2].valor_digital = 1;  // already sent
  filas[3].tipo = 0, filas[3].estado = 1, filas[3].num_univ = 1100, filas[3].num_part = 11, filas[3].valor_digital = 0;
  host().Clear();
  EXPECT_TRUE(EscribeSeleccionSeniales(ld_)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  // On the line a digital value goes as its double-point state.
  EXPECT_EQ(rele_->Pregunta("estado 1 seniales"), "ESTADO d5=2 d11=1 a7=300");
  // A refusal is the result.
  Orden("rechaza 1 231 3");
  EXPECT_FALSE(EscribeSeleccionSeniales(ld_));
  // The caller marks them written.
  EXPECT_EQ(filas[0].estado, 1);
}

}  // namespace

// ---- the compact configuration and language files ---------------------------

namespace {

class FicherosCompactos : public EnviosEnVivo {
 protected:
  void AntesDeAbrir() override {}
  PAR_EQ* Equipo() {
    return BuscaEquipoSesion(ld_->clave_LD, ventana_.ses->p_ses_int->p_equipos);
  }
  void Prepara(const std::string& version, const std::string& checksum) {
    NuevaConfiguracion();
    std::snprintf(ld_->config_nueva.version, sizeof ld_->config_nueva.version, "%s", version.c_str());
    std::snprintf(ld_->config_nueva.checksum, sizeof ld_->config_nueva.checksum, "%s", checksum.c_str());
    fs::create_directories(dir() / "destino");
  }
  // The files of the target folder, by name and content.
  std::map<std::string, std::string> Destino() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir() / "destino")) {
      m[e.path().filename().string()] = prueba::LeeFichero(e.path());
    }
    return m;
  }
  // The bytes of the header both compact files start with.
  std::string CabeceraEsperada() {
    PAR_EQ* eq = Equipo();
    std::string s;
    auto pon = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i))); };
    pon(static_cast<uint32_t>(std::strlen(eq->identificador)));
    s += eq->identificador;
    pon(static_cast<uint32_t>(eq->num_chks_compatibles));
    for (int32_t i = 0; i < eq->num_chks_compatibles; ++i) pon(static_cast<uint32_t>(eq->chks_compatibles[i]));
    return s;
  }
  // The merge tool (a program of its own) run on a compact file, with a CID
  // typed with the device's profile and a small map, in the target folder:
  // its exit status, and the CID it wrote in *cid.
  int Sclmerge(const std::string& cpt, std::string* cid) {
    std::string entrada = prueba::LeeFichero(fs::path(SETARA_DIR_DATOS) / "pruebas" / "sclmerge" / "plano.cid");
    const std::string tipo = "type=\"PDVF10000A010203\"";
    entrada.replace(entrada.find(tipo), tipo.size(), "type=\"" + std::string(Equipo()->identificador) + "\"");
    prueba::EscribeFichero(dir() / "destino" / "e.cid", entrada);
    prueba::EscribeFichero(dir() / "destino" / "Map.bin", "mapa");
    fs::remove(dir() / "destino" / "s.cid");
    const std::vector<std::string> args{SCLMERGE_PROGRAMA, cpt, "e.cid", "s.cid", "Map.bin"};
    const fs::path salida = dir() / "sclmerge_salida.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir((dir() / "destino").c_str()) != 0 || fd < 0 || dup2(fd, 1) < 0) _exit(120);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(121);
    }
    int estado = -1;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado)) return -1;
    std::error_code ec;
    *cid = fs::exists(dir() / "destino" / "s.cid", ec) ? prueba::LeeFichero(dir() / "destino" / "s.cid") : "";
    return WEXITSTATUS(estado);
  }
};

TEST_F(PiezasEnvio, CompactHeaderWithAndWithoutChecksums) {
  EXPECT_EQ(Texto(CabeceraFicheroCompacto("LPDF", {})), std::string("\x04\0\0\0LPDF\0\0\0\0", 12));
  EXPECT_EQ(Texto(CabeceraFicheroCompacto("A", {0x11223344, 7})),
            std::string("\x01\0\0\0A\x02\0\0\0\x44\x33\x22\x11\x07\0\0\0", 17));
}

// The file as every reader takes it: the two transfer blocks after the
// header, the configuration block opening as a ZIP head included.
TEST_F(FicherosCompactos, ConfigurationFileLayout) {
  Prepara("1.05", "65537");
  std::snprintf(Equipo()->path_cfp, sizeof Equipo()->path_cfp, "%s", "/cfg/CFG_LPDF7200.CFP");
  const fs::path destino = dir() / "destino" / "nuevo";
  host().QueueSaveFileAnswer(destino.string());
  ASSERT_TRUE(ExportarBloqueConfiguracion(ld_)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  ASSERT_EQ(host().save_file_requests().size(), 1u);
  EXPECT_EQ(host().save_file_requests()[0].filter, "(*.cpt)|*.cpt||");
  EXPECT_EQ(host().save_file_requests()[0].default_name, "/cfg/CFG_LPDF7200.CPT");
  // The profile's checksums are read afresh into the device entry.
  EXPECT_EQ(Equipo()->num_chks_compatibles, 2);

  const std::string f = prueba::LeeFichero(destino.string() + ".cpt");
  const std::string cab = CabeceraEsperada();
  ASSERT_GT(f.size(), cab.size() + 10);
  EXPECT_EQ(f.substr(0, cab.size()), cab);
  const auto* p = reinterpret_cast<const uint8_t*>(f.data()) + cab.size();
  EXPECT_EQ(p[0], 'C');
  const uint32_t s1 = Lee32(p + 1);
  const std::string compilado = prueba::LeeFichero(ld_->path_cfp_compilado);
  ASSERT_EQ(s1, compilado.size() + 6);
  EXPECT_EQ(Lee32(p + 5), compilado.size());
  uint16_t suma = 0;
  for (unsigned char c : compilado) suma = static_cast<uint16_t>(suma + c);
  EXPECT_EQ(Lee16(p + 9), suma);
  EXPECT_EQ(f.substr(cab.size() + 11, compilado.size()), compilado);
  EXPECT_EQ(f.substr(cab.size() + 5, s1), prueba::LeeFichero(DirectorioTrabajo() + kFicheroCompilado));

  const std::size_t z = cab.size() + 5 + s1;
  ASSERT_LT(z + 5, f.size());
  EXPECT_EQ(f[z], 'Z');
  const auto* q = reinterpret_cast<const uint8_t*>(f.data()) + z;
  const uint32_t s2 = Lee32(q + 1);
  ASSERT_EQ(z + 5 + s2, f.size());
  const std::string bloque = f.substr(z + 5);
  EXPECT_EQ(bloque, prueba::LeeFichero(DirectorioTrabajo() + kFicheroComprimido));
  const auto* b = reinterpret_cast<const uint8_t*>(bloque.data());
  EXPECT_EQ(Lee32(b), s2);
  std::string ident;
  ASSERT_TRUE(ObtenIdentConfiguracion(kCfp, ident, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), ident.substr(0, 21));
  EXPECT_EQ(b[25], 0);
  EXPECT_EQ(Lee16(b + 26), 105);
  EXPECT_EQ(Lee16(b + 28), 1);
  const fs::path zip = dir() / "bloque.zip";
  prueba::EscribeFichero(zip, bloque);
  EXPECT_EQ(Entradas(zip),
            (std::vector<std::pair<std::string, std::string>>{{"temp_1.dat", prueba::LeeFichero(kCfp)}}));

  std::string i2, v2, c2, i1, v1, c1;
  ASSERT_TRUE(ObtenIdentConfiguracion(kCfp, i1, &v1, &c1, nullptr));
  ASSERT_TRUE(ObtenIdentCPT(destino.string() + ".cpt", i2, v2, c2, nullptr));
  EXPECT_EQ(i2 + "_" + v2 + "_" + c2, i1 + "_" + v1 + "_" + c1);
}

// Whatever stops the export, the target keeps what it held and nothing
// else appears beside it.
// The merge tool (a program of its own) takes the compact file as written
// here: a CID typed with the device's profile gets the compiled
// configuration in its chunks.
TEST_F(FicherosCompactos, CompactFileMergesIntoACid) {
  Prepara("1.05", "65537");
  const fs::path destino = dir() / "destino" / "nuevo";
  host().QueueSaveFileAnswer(destino.string());
  ASSERT_TRUE(ExportarBloqueConfiguracion(ld_)) << Cajas();
  const std::string ident = Equipo()->identificador;
  std::string salida;
  ASSERT_EQ(Sclmerge(destino.string() + ".cpt", &salida), 0) << prueba::LeeFichero(dir() / "destino" / "_sclmerge_Log.txt");
  EXPECT_NE(salida.find("vantor:Perfil=\"" + ident + "\""), std::string::npos) << salida;
  const std::string compilado = prueba::LeeFichero(ld_->path_cfp_compilado);
  ASSERT_FALSE(compilado.empty());
  EXPECT_NE(salida.find("vantor:CFGsize=\"" + std::to_string(compilado.size()) + "\""), std::string::npos) << salida;
  std::string hex;
  for (unsigned char c : compilado.substr(0, 64)) {
    char d[3];
    std::snprintf(d, sizeof d, "%02X", c);
    hex += d;
  }
  EXPECT_NE(salida.find("vantor:Modulo=\"CFG\" vantor:size=\"" + std::to_string(std::min<std::size_t>(64, compilado.size())) +
                        "\" vantor:offset=\"0\" vantor:Data=\"" + hex + "\""),
            std::string::npos)
      << salida;
}

// The compact file the export writes is one SENDCONF sends, whether the
// version and checksum the device record held for the new configuration are
// the configuration's own or not (its identity head carries the record's):
// the relay gets the compiled block and a head made from the configuration
// inside.
TEST_F(FicherosCompactos, ExportedCompactFileIsSentBySendConf) {
  for (const auto& [version, checksum] : {std::pair{"4.02", "51966"}, std::pair{"1.05", "65537"}}) {
    SCOPED_TRACE(std::string(version) + " " + checksum);
    Prepara(version, checksum);
    const std::string compilado = prueba::LeeFichero(ld_->path_cfp_compilado);
    const fs::path destino = dir() / "destino" / "exportada.cpt";
    host().Clear();
    host().QueueSaveFileAnswer(destino.string());
    ASSERT_TRUE(ExportarBloqueConfiguracion(ld_)) << Cajas();
    const std::string cpt = prueba::LeeFichero(destino);
    // Its identity head carries the record's texts.
    const std::size_t z = CabeceraEsperada().size() + 5 + compilado.size() + 6;
    ASSERT_LT(z + 5 + 30, cpt.size());
    ASSERT_EQ(cpt[z], 'Z');
    const auto* cabeza = reinterpret_cast<const uint8_t*>(cpt.data()) + z + 5;
    EXPECT_EQ(Lee16(cabeza + 26), std::string(version) == "4.02" ? 402 : 105);
    EXPECT_EQ(Lee16(cabeza + 28), std::string(version) == "4.02" ? 51966 : 1);

    const std::string resultado = (dir() / "res.txt").string();
    fs::remove(resultado);
    ASSERT_TRUE(EnviaConfiguracionCLI(ld_, destino.c_str(), resultado.c_str())) << Cajas();
    EXPECT_FALSE(fs::exists(resultado)) << prueba::LeeFichero(resultado);
    std::string c = std::string(6, '\0') + compilado;
    c[0] = static_cast<char>(compilado.size());
    uint16_t suma = 0;
    for (unsigned char b : compilado) suma = static_cast<uint16_t>(suma + b);
    c[4] = static_cast<char>(suma & 0xFF);
    c[5] = static_cast<char>(suma >> 8);
    EXPECT_EQ(Texto(Estado("recibido 11")), c);
    const std::vector<uint8_t> r = Estado("recibido 12");
    ASSERT_GT(r.size(), 30u);
    EXPECT_EQ(Texto(r), prueba::LeeFichero(DirectorioTrabajo() + kFicheroComprimido));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 4), 22), "CFG_LPDF7200" + std::string(10, '\0'));
    EXPECT_EQ(Lee16(r.data() + 26), 402);
    EXPECT_EQ(Lee16(r.data() + 28), 51966);
  }
}

// The file is never one the merge tool refuses: one of exactly 1 MiB
// (1,048,576 bytes) is written and merges; one a byte larger is refused
// with the message FICHERO gives, and the target keeps what it held.
TEST_F(FicherosCompactos, ConfigurationFileOfMoreThanOneMebibyteIsNotWritten) {
  Prepara("1.05", "65537");
  // The compiled configuration is copied whole into the file: its size sets
  // the file's.
  host().QueueSaveFileAnswer((dir() / "destino" / "medida.cpt").string());
  ASSERT_TRUE(ExportarBloqueConfiguracion(ld_)) << Cajas();
  const std::size_t resto = fs::file_size(dir() / "destino" / "medida.cpt") - fs::file_size(ld_->path_cfp_compilado);
  ASSERT_LT(resto, kMaxFicheroCompacto);
  std::string ruido(kMaxFicheroCompacto - resto, '\0');
  std::mt19937 g(5);
  for (char& ch : ruido) ch = static_cast<char>(g());

  const std::string justo = Fichero("justo.cmp", ruido);
  std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", justo.c_str());
  host().Clear();
  host().QueueSaveFileAnswer((dir() / "destino" / "justo.cpt").string());
  ASSERT_TRUE(ExportarBloqueConfiguracion(ld_)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(fs::file_size(dir() / "destino" / "justo.cpt"), 1048576u);
  std::string cid;
  EXPECT_EQ(Sclmerge((dir() / "destino" / "justo.cpt").string(), &cid), 0)
      << prueba::LeeFichero(dir() / "destino" / "_sclmerge_Log.txt");
  EXPECT_NE(cid.find("vantor:CFGsize=\"" + std::to_string(ruido.size()) + "\""), std::string::npos);

  const std::string grande = Fichero("grande.cmp", ruido + "x");
  std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", grande.c_str());
  for (const auto& e : fs::directory_iterator(dir() / "destino")) fs::remove(e.path());
  prueba::EscribeFichero(dir() / "destino" / "viejo.cpt", "antes");
  host().Clear();
  host().QueueSaveFileAnswer((dir() / "destino" / "viejo.cpt").string());
  EXPECT_FALSE(ExportarBloqueConfiguracion(ld_));
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No se puede crear el fichero compacto de configuraciones"}));
  // (Compared whole but not printed: a file written would be a mebibyte.)
  EXPECT_TRUE(Destino() == (std::map<std::string, std::string>{{"viejo.cpt", "antes"}}))
      << fs::file_size(dir() / "destino" / "viejo.cpt") << " bytes";
  // An English user reads it in English.
  CFlujoTexto ingles;
  ASSERT_TRUE(ingles.Abre(std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/idiomas/entorno_ingles.txt"));
  TablaTraducciones tabla(true);
  int linea = 1;
  ASSERT_TRUE(tabla.LeeFicheroEntorno(ingles, linea)) << "line " << linea;
  EXPECT_STREQ(tabla.Busca("No se puede crear el fichero compacto de configuraciones", TRD_ENTORNO),
               "The compact configuration file cannot be created");
}

TEST_F(FicherosCompactos, FailedConfigurationExportLeavesNoFile) {
  std::string ruido(3 << 19, '\0');
  std::mt19937 g(11);
  for (char& ch : ruido) ch = static_cast<char>(g());
  // A configuration that identifies itself but cannot be packed in 1 MiB.
  const std::string grande = Fichero("grande.cfp", prueba::LeeFichero(kCfp) + "\r\n" + ruido);
  const std::string vacio = Fichero("vacio.cfc", "");
  struct Caso {
    const char* nombre;
    bool responde;
    std::string cfp;
    std::string compilado;
    const char* caja;  // the start of the box shown, or none
  };
  Prepara("1.05", "1");
  const std::string compilado = ld_->path_cfp_compilado;
  for (const Caso& c : {Caso{"cancel", false, kCfp, compilado, nullptr},
                        Caso{"zip", true, grande, compilado, "ZipAdd falla:"},
                        Caso{"vacio", true, kCfp, vacio, "Fichero compilado vacío"},
                        Caso{"sin cfp", true, (dir() / "falta.cfp").string(), compilado, "No se obtiene identificador"}}) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    const fs::path destino = dir() / "destino" / "viejo.cpt";
    prueba::EscribeFichero(destino, "antes");
    std::snprintf(ld_->path_cfp_cpt_nuevo, sizeof ld_->path_cfp_cpt_nuevo, "%s", c.cfp.c_str());
    std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", c.compilado.c_str());
    if (c.responde) host().QueueSaveFileAnswer(destino.string());
    EXPECT_FALSE(ExportarBloqueConfiguracion(ld_));
    EXPECT_EQ(Destino(), (std::map<std::string, std::string>{{"viejo.cpt", "antes"}}));
    if (c.caja == nullptr) {
      EXPECT_TRUE(TextosCajas().empty()) << Cajas();
    } else {
      ASSERT_FALSE(TextosCajas().empty());
      EXPECT_EQ(TextosCajas()[0].rfind(c.caja, 0), 0u) << Cajas();
    }
  }
  // A target that cannot be created.
  host().Clear();
  std::snprintf(ld_->path_cfp_cpt_nuevo, sizeof ld_->path_cfp_cpt_nuevo, "%s", kCfp.c_str());
  std::snprintf(ld_->path_cfp_compilado, sizeof ld_->path_cfp_compilado, "%s", compilado.c_str());
  host().QueueSaveFileAnswer((dir() / "no_hay" / "x.cpt").string());
  EXPECT_FALSE(ExportarBloqueConfiguracion(ld_));
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No se puede crear el fichero compacto de configuraciones"}));
  EXPECT_FALSE(fs::exists(dir() / "no_hay"));
}

// Either compact file over one its owner may not write: left as it was,
// and the only box says it may be read only.
TEST_F(FicherosCompactos, AnExportOverAFileItsOwnerMayNotWriteSaysItIsReadOnly) {
  Prepara("1.05", "1");
  const std::string idioma = Fichero("idioma.txt", "texto\r\n");
  for (const char* nombre : {"viejo.cpt", "viejo.ipt"}) {
    SCOPED_TRACE(nombre);
    host().Clear();
    const fs::path destino = dir() / "destino" / nombre;
    prueba::EscribeFichero(destino, "antes");
    ASSERT_EQ(::chmod(destino.c_str(), 0444), 0);
    host().QueueSaveFileAnswer(destino.string());
    EXPECT_FALSE(destino.extension() == ".cpt" ? ExportarBloqueConfiguracion(ld_)
                                               : ExportarIdiomaCompacto(ld_, idioma.c_str()));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede escribir en el fichero " + destino.string() +
                                                      "\n\t¿Es de solo lectura?"});
    EXPECT_EQ(prueba::LeeFichero(destino), "antes");
    EXPECT_EQ(prueba::LeeAtributos(destino).modo, 0444u);
    fs::remove(destino);
  }
}

TEST_F(FicherosCompactos, LanguageFileLayout) {
  Prepara("1.0", "1");
  const std::string idioma = Fichero("idioma.txt", std::string("\x01\x02texto\r\n\xF1", 10));
  const fs::path destino = dir() / "destino" / "lengua.ipt";
  host().QueueSaveFileAnswer(destino.string());
  ASSERT_TRUE(ExportarIdiomaCompacto(ld_, idioma.c_str())) << Cajas();
  const platform::SaveFileRequest peticion = host().save_file_requests().at(0);
  EXPECT_EQ(peticion.filter, "(*.ipt)|*.ipt||");
  EXPECT_EQ(peticion.default_name.rfind(std::string(Equipo()->identificador) + "_", 0), 0u);
  EXPECT_TRUE(fs::is_directory(peticion.initial_folder)) << peticion.initial_folder;
  std::string esperado = CabeceraEsperada() + "I" + std::string("\x0E\0\0\0\x0A\0\0\0", 8) +
                         prueba::LeeFichero(idioma);
  EXPECT_EQ(prueba::LeeFichero(destino), esperado);
}

TEST_F(FicherosCompactos, RefusedLanguageExportLeavesNoFile) {
  Prepara("1.0", "1");
  struct Caso {
    const char* nombre;
    bool responde;
    std::string idioma;
    bool caja;
  };
  const std::string justo = Fichero("justo.txt", std::string(kMaxIdiomaCompacto, 'a'));
  const std::string grande = Fichero("grande.txt", std::string(kMaxIdiomaCompacto + 1, 'a'));
  for (const Caso& c : {Caso{"cancel", false, justo, false}, Caso{"grande", true, grande, true},
                        Caso{"falta", true, (dir() / "falta.txt").string(), true}}) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    const fs::path destino = dir() / "destino" / "viejo.ipt";
    prueba::EscribeFichero(destino, "antes");
    if (c.responde) host().QueueSaveFileAnswer(destino.string());
    EXPECT_FALSE(ExportarIdiomaCompacto(ld_, c.idioma.c_str()));
    EXPECT_EQ(Destino(), (std::map<std::string, std::string>{{"viejo.ipt", "antes"}}));
    EXPECT_EQ(!TextosCajas().empty(), c.caja) << Cajas();
  }
  // Exactly 1 MiB is taken.
  host().QueueSaveFileAnswer((dir() / "destino" / "viejo.ipt").string());
  EXPECT_TRUE(ExportarIdiomaCompacto(ld_, justo.c_str())) << Cajas();
  EXPECT_EQ(prueba::LeeFichero(dir() / "destino" / "viejo.ipt").size(),
            CabeceraEsperada().size() + 9 + kMaxIdiomaCompacto);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
