// The main window's answer to a change of device nodes, over a fixture tree
// whose USB adapter is a pseudo-terminal: the session on the adapter's port is
// suspended when it is unplugged and restored, to be reconnected, when it
// comes back; one report line per session, in one box.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/cambio_puertos.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/arbol_dispositivos.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Fixture that owns the configuration, the fixture tree and the pseudo-terminal for one test. The
// sessions are built by hand, so a test can start its devices in whatever state it needs without
// any protocol exchange.
class CambioPuertosPrueba : public prueba::PruebaConEntorno {
 protected:
  // The base class goes first because the registry file and the tree are both placed under dir().
  // Keeping the registry there stops the COM numbers given in one test from reaching the next.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    InicGestorInterno();
    InicializaGestorExterno();
    platform::SetRegistryFile((dir() / "registry.ini").string());
    ASSERT_TRUE(platform::OpenPseudoTerminal(&pty_));
    arbol_ = std::make_unique<prueba::ArbolDispositivos>(dir() / "raiz");
  }
  void TearDown() override {
    arbol_.reset();
    platform::ClosePseudoTerminal(&pty_);
    // Registered port names outlive the fixture's own objects, so COM1 to COM99 are all dropped
    // here; a name left behind would still resolve in the next test.
    for (int n = 1; n <= 99; ++n) platform::UnregisterSerialPort("COM" + std::to_string(n));
    platform::SetRegistryFile("");
    prueba::LimpiaGestorSesiones();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  // A live serial session on the port with one device model per entry.
  SESION_EXT* SesionSerie(const char* nombre, const char* puerto, int num_equipos, int32_t estado) {
    // Allocated raw and entered in the session list below; the test ends each session with
    // EliminaSesion.
    auto* ses = new SESION_INT();
    ses->tipo = SES_PROCOME30;
    ses->datos_com.tipo_de_Comunicacion = COM_RS232;
    std::snprintf(ses->datos_com.nombre_puerto, sizeof ses->datos_com.nombre_puerto, "%s", puerto);
    ses->p_equipos = new LISTA_PAR_EQ();
    for (int i = 0; i < num_equipos; ++i) {
      auto* e = new PAR_EQ{};
      // Numbered from 1, so two devices become 001.X and 002.X. The same name is the logical
      // device's key below and must differ within the session.
      std::snprintf(e->nombre, sizeof e->nombre, "%03d.X", i + 1);
      e->p_protocolo = new CProtocoloP30();
      ses->p_equipos->push_back(e);
    }
    ListaSesiones()->push_back(ses);
    SESION_EXT* ext = NuevaSesionExt(ses);
    std::snprintf(ext->nombre_ses, sizeof ext->nombre_ses, "%s", nombre);
    // Pairs each device model with one logical device, in the same order. The link back to ext and
    // the entry in p_lds are both set, so the device can be reached from its session and the
    // session from its device.
    for (PAR_EQ* e : *ses->p_equipos) {
      LOGICAL_DEVICE* ld = CreaLD();
      std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%.31s", e->nombre);
      ld->status_comms = estado;
      ld->p_ses = ext;
      ext->p_lds->push_back(ld);
      GetDeviceAsignaLD(ld, e->nombre, ses);
    }
    return ext;
  }
  // Statuses in device order, so one comparison checks the number of devices and the state of
  // each.
  static std::vector<int32_t> Estados(const SESION_EXT* ext) {
    std::vector<int32_t> r;
    for (const LOGICAL_DEVICE* ld : *ext->p_lds) r.push_back(ld->status_comms);
    return r;
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  std::unique_ptr<prueba::ArbolDispositivos> arbol_;
  platform::PseudoTerminal pty_;
};

TEST_F(CambioPuertosPrueba, UnpluggingSuspendsTheSessionOnThePortAndPluggingBackRestoresIt) {
  arbol_->Estandar(0, 4);
  arbol_->Adaptador("ttyUSB0", "FT232R USB UART", "usb-FTDI_A1-if00-port0", pty_.slave_path);
  MAPA_PUERTOS puertos;
  // The map starts empty, so every port found counts as added: 1 and 2. Later calls compare
  // against what the previous call left in it, so the same map must be passed throughout.
  CambioPuertos c = AtiendeCambioDispositivos(&puertos, DBT_DEVNODES_CHANGED);
  ASSERT_TRUE(c.tratado);
  EXPECT_EQ(c.diferencia.anadidos, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(c.informe.empty());
  EXPECT_TRUE(TextosCajas().empty());

  // COM2 reaches the pseudo-terminal through its registered name.
  const std::string ruta = platform::SerialPortDevicePath("COM2");
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  const int fd = ::open(ruta.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << ruta;
  ASSERT_EQ(::write(fd, "\x10", 1), 1);
  char leido = 0;
  // Retries up to 100 times, 1 ms apart, while read gives nothing. If the byte never comes, leido
  // stays 0 and the check below fails.
  for (int i = 0; i < 100 && ::read(pty_.master_fd, &leido, 1) <= 0; ++i) ::usleep(1000);
  EXPECT_EQ(leido, '\x10');
  ::close(fd);

  SESION_EXT* usb = SesionSerie("Subestacion Norte", "COM2", 2, COMMS_BIEN);
  // The control case: its port stays in the tree, so its device must remain COMMS_BIEN through
  // both changes.
  SESION_EXT* fija = SesionSerie("Subestacion Sur", "COM1", 1, COMMS_BIEN);

  arbol_->Quita("ttyUSB0");
  c = AtiendeCambioDispositivos(&puertos, DBT_DEVNODES_CHANGED);
  EXPECT_EQ(c.diferencia.quitados, std::vector<int32_t>{2});
  EXPECT_TRUE(c.diferencia.anadidos.empty());
  EXPECT_EQ(puertos.count(2), 0u);
  EXPECT_EQ(Estados(usb), (std::vector<int32_t>{COMMS_CONGELADA, COMMS_CONGELADA}));
  EXPECT_EQ(Estados(fija), std::vector<int32_t>{COMMS_BIEN});
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"Sesión Subestacion Norte suspendida. Pérdida de comunicaciones con COM2\n"});
  // The absent adapter's name opens nothing.
  EXPECT_LT(::open(platform::SerialPortDevicePath("COM2").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC), 0);
  char mensaje[256] = {};
  EXPECT_FALSE(PosibleComunicar(usb->p_lds->front(), mensaje, sizeof mensaje, true));

  // A notice that is not a nodes change moves nothing.
  host().Clear();
  arbol_->Adaptador("ttyUSB3", "FT232R USB UART", "usb-FTDI_A1-if00-port0", pty_.slave_path);
  // The adapter is already back in the tree, so the unchanged map and states show that the event
  // code alone decides whether ports are scanned.
  c = AtiendeCambioDispositivos(&puertos, 0x0018);
  EXPECT_FALSE(c.tratado);
  EXPECT_EQ(Estados(usb), (std::vector<int32_t>{COMMS_CONGELADA, COMMS_CONGELADA}));
  EXPECT_EQ(puertos.count(2), 0u);

  // Back under another kernel name: same COM, the session waits to reconnect.
  c = AtiendeCambioDispositivos(&puertos, DBT_DEVNODES_CHANGED);
  EXPECT_EQ(c.diferencia.anadidos, std::vector<int32_t>{2});
  // COMMS_MAL rather than COMMS_BIEN: the port is back, but nothing has yet been exchanged with
  // the devices.
  EXPECT_EQ(Estados(usb), (std::vector<int32_t>{COMMS_MAL, COMMS_MAL}));
  EXPECT_EQ(Estados(fija), std::vector<int32_t>{COMMS_BIEN});
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"Sesión Subestacion Norte restaurada. Recuperación de comunicaciones con COM2\n"});
  // The name resolves to the by-id link, which is the same for ttyUSB0 and ttyUSB3.
  EXPECT_EQ(platform::SerialPortDevicePath("COM2"), (dir() / "raiz/dev/serial/by-id/usb-FTDI_A1-if00-port0").string());

  EliminaSesion(usb);
  EliminaSesion(fija);
}

TEST_F(CambioPuertosPrueba, APortWithoutASessionChangesTheListOnly) {
  arbol_->Adaptador("ttyACM0", "", "");
  MAPA_PUERTOS puertos;
  // Only fills the map; the removal below needs a known port to compare against. With no standard
  // ports in the tree, the adapter takes number 1.
  AtiendeCambioDispositivos(&puertos, DBT_DEVNODES_CHANGED);
  ASSERT_EQ(puertos.size(), 1u);
  arbol_->Quita("ttyACM0");
  const CambioPuertos c = AtiendeCambioDispositivos(&puertos, DBT_DEVNODES_CHANGED);
  EXPECT_EQ(c.diferencia.quitados, std::vector<int32_t>{1});
  EXPECT_TRUE(c.informe.empty());
  EXPECT_TRUE(puertos.empty());
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace
