// The serial-port list over a fixture tree: which tty entries become which COM
// numbers, the numbers adapters keep in the registry across unplugging and
// newcomers, the name table that sessions open ports through, the notices
// that are not a device-nodes change, the comparison of two lists and the
// watcher's notice to the main window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "comms/puertos_com.h"
#include "platform/message_bus.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "tests/support/arbol_dispositivos.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

class PuertosCom : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetRegistryFile((dir() / "registry.ini").string());
    arbol_ = std::make_unique<prueba::ArbolDispositivos>(dir() / "raiz");
  }
  void TearDown() override {
    arbol_.reset();
    for (int n = 1; n <= 99; ++n) platform::UnregisterSerialPort("COM" + std::to_string(n));
    platform::SetRegistryFile("");
    PruebaConEntorno::TearDown();
  }
  prueba::ArbolDispositivos& arbol() { return *arbol_; }

  // Number -> friendly name of a fresh enumeration.
  static std::map<int32_t, std::string> Lista() {
    MAPA_PUERTOS puertos;
    EXPECT_TRUE(Trata_WM_DEVICECHANGE(&puertos, DBT_DEVNODES_CHANGED));
    std::map<int32_t, std::string> r;
    for (const auto& [n, p] : puertos) {
      EXPECT_EQ(p.DamePuerto(), n);
      r[n] = p.DameNombre();
    }
    return r;
  }
  std::string ById(const std::string& nombre) const { return (dir() / "raiz/dev/serial/by-id" / nombre).string(); }

  std::unique_ptr<prueba::ArbolDispositivos> arbol_;
};

TEST_F(PuertosCom, UartPortsAndPresentAdaptersAreListedAndNamedForSessions) {
  arbol().Estandar(0, 4);
  arbol().Estandar(1, 0);  // no UART: not a port
  arbol().Estandar(3, 0);  // would be COM4; not a port either
  arbol().Otro("tty4");
  arbol().Otro("ptmx");
  arbol().Otro("ttyCOM4");
  arbol().Adaptador("ttyUSB0", "FT232R USB UART", "usb-FTDI_FT232R_A1-if00-port0");
  arbol().Adaptador("ttyACM0", "", "");
  // An entry whose node is gone (unplugged while the kernel still lists it).
  arbol().Adaptador("ttyUSB1", "CP2102", "usb-Silicon_CP2102_9-if00-port0");
  fs::remove(dir() / "raiz/dev/ttyUSB1");

  const std::map<int32_t, std::string> esperado = {
      {1, "Communications Port (COM1)"}, {2, "USB Serial Port (COM2)"}, {3, "FT232R USB UART (COM3)"}};
  EXPECT_EQ(Lista(), esperado);

  // Sessions open an adapter by its stable by-id link, never by the kernel
  // name another adapter may take next.
  EXPECT_EQ(platform::SerialPortDevicePath("COM3"), ById("usb-FTDI_FT232R_A1-if00-port0"));
  EXPECT_EQ(platform::SerialPortDevicePath("COM2"), (dir() / "raiz/dev/ttyACM0").string());
  EXPECT_EQ(platform::SerialPortDevicePath("COM1"), "/dev/ttyS0");

  platform::RegistryValue v;
  ASSERT_TRUE(platform::Registry().ReadValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM,
                                             "usb-FTDI_FT232R_A1-if00-port0", &v));
  EXPECT_EQ(v.data, platform::RegistryValue::Dword(3).data);

  // The same tree enumerates the same way: numbers are not handed out again.
  EXPECT_EQ(Lista(), esperado);
}

TEST_F(PuertosCom, AnAdapterKeepsItsNumberWhileAwayAndWhenItComesBackUnderAnotherName) {
  arbol().Estandar(0, 4);
  arbol().Adaptador("ttyUSB0", "FT232R USB UART", "usb-FTDI_A1-if00-port0");
  EXPECT_EQ(Lista(), (std::map<int32_t, std::string>{{1, "Communications Port (COM1)"}, {2, "FT232R USB UART (COM2)"}}));

  arbol().Quita("ttyUSB0");
  EXPECT_EQ(Lista(), (std::map<int32_t, std::string>{{1, "Communications Port (COM1)"}}));
  // COM2 still names the absent adapter: opening it fails rather than
  // reaching whatever is now ttyS1 or ttyUSB0.
  EXPECT_EQ(platform::SerialPortDevicePath("COM2"), ById("usb-FTDI_A1-if00-port0"));

  // A newcomer takes ttyUSB0 but not COM2.
  arbol().Adaptador("ttyUSB0", "CP2102", "usb-Silicon_B2-if00-port0");
  EXPECT_EQ(Lista()[3], "CP2102 (COM3)");
  EXPECT_EQ(platform::SerialPortDevicePath("COM3"), ById("usb-Silicon_B2-if00-port0"));

  arbol().Adaptador("ttyUSB1", "FT232R USB UART", "usb-FTDI_A1-if00-port0");
  EXPECT_EQ(Lista(), (std::map<int32_t, std::string>{{1, "Communications Port (COM1)"},
                                                     {2, "FT232R USB UART (COM2)"},
                                                     {3, "CP2102 (COM3)"}}));
}

TEST_F(PuertosCom, ANumberAlreadyTakenStaysWithTheFirstPortFound) {
  // Two adapters kept under COM3 by a hand-edited registry, and one kept
  // under the number of a UART fitted since.
  prueba::EscribeFichero(dir() / "registry.ini",
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantor\\Setara\\PuertosCOM]\n"
                         "usb-A-if00-port0=dword:00000003\n"
                         "usb-B-if00-port0=dword:00000003\n"
                         "usb-C-if00-port0=dword:00000001\n");
  arbol().Estandar(0, 4);
  arbol().Adaptador("ttyUSB0", "Adaptador A", "usb-A-if00-port0");
  arbol().Adaptador("ttyUSB1", "Adaptador B", "usb-B-if00-port0");
  arbol().Adaptador("ttyUSB2", "Adaptador C", "usb-C-if00-port0");
  const std::map<int32_t, std::string> lista = Lista();
  EXPECT_EQ(lista.at(1), "Communications Port (COM1)");
  EXPECT_EQ(lista.at(3), "Adaptador A (COM3)");
  EXPECT_EQ(lista.size(), 4u);
  EXPECT_EQ(platform::SerialPortDevicePath("COM1"), "/dev/ttyS0") << "an adapter never hides a fitted port";
  EXPECT_EQ(platform::SerialPortDevicePath("COM3"), ById("usb-A-if00-port0"));
  // B and C were given COM2 and COM4, both named after their products.
  EXPECT_EQ(lista.at(2), "Adaptador B (COM2)");
  EXPECT_EQ(lista.at(4), "Adaptador C (COM4)");

  // A port fitted on B's number moves B; the number B left is free again
  // once the port goes, while C's stays kept for C.
  arbol().Quita("ttyUSB1");
  arbol().Quita("ttyUSB2");
  arbol().Estandar(1, 4);
  arbol().Adaptador("ttyUSB1", "Adaptador B", "usb-B-if00-port0");
  EXPECT_EQ(Lista().at(5), "Adaptador B (COM5)");
  arbol().Quita("ttyUSB1");
  fs::remove_all(dir() / "raiz/sys/class/tty/ttyS1");
  arbol().Adaptador("ttyUSB5", "Adaptador D", "usb-D-if00-port0");
  EXPECT_EQ(Lista(), (std::map<int32_t, std::string>{
                         {1, "Communications Port (COM1)"}, {2, "Adaptador D (COM2)"}, {3, "Adaptador A (COM3)"}}));
}

TEST_F(PuertosCom, ALongProductTextKeepsItsPortNumberReadable) {
  arbol().Adaptador("ttyUSB0", std::string(200, 'x'), "usb-L-if00-port0");
  const std::map<int32_t, std::string> lista = Lista();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista.at(1), std::string(56, 'x') + " (COM1)");
}

TEST(NumeroPuerto, OneOrTwoDigitsAfterCom) {
  struct Caso {
    const char* nombre;
    int32_t puerto;
  };
  for (const Caso& c : {Caso{"USB Serial Port (COM12)", 12}, Caso{"Communications Port (COM1)", 1},
                        Caso{"Modem (COM123)", 12}, Caso{"Modem COM", 0}, Caso{"Printer Port (LPT1)", 0},
                        Caso{"COMX", 0}, Caso{"", 0}}) {
    EXPECT_EQ(NumeroPuertoDeNombre(c.nombre), c.puerto) << c.nombre;
  }
  EXPECT_EQ(NumeroPuertoDeNombre(nullptr), 0);
}

TEST_F(PuertosCom, NoticesOtherThanANodesChangeLeaveTheListAlone) {
  arbol().Estandar(0, 4);
  for (unsigned evento : {0x0000u, 0x0018u, 0x0019u, 0x8000u, 0x8041u, 0x8046u, 0xFFFFu}) {
    MAPA_PUERTOS puertos;
    puertos.emplace(9, PuertoCOM(9, 0, "Old (COM9)"));
    EXPECT_FALSE(Trata_WM_DEVICECHANGE(&puertos, evento)) << evento;
    ASSERT_EQ(puertos.size(), 1u);
    EXPECT_STREQ(puertos.at(9).DameNombre(), "Old (COM9)");
  }
}

TEST(ComparaPuertos, RemovedAndAddedByPortNumber) {
  auto mapa = [](std::vector<std::pair<int32_t, const char*>> v) {
    MAPA_PUERTOS m;
    for (auto [n, nombre] : v) m.emplace(n, PuertoCOM(n, 0, nombre));
    return m;
  };
  struct Caso {
    MAPA_PUERTOS antes, ahora;
    std::vector<int32_t> quitados, anadidos;
  };
  const Caso casos[] = {
      {mapa({}), mapa({}), {}, {}},
      {mapa({{1, "a"}, {3, "b"}, {7, "c"}}), mapa({{1, "a"}, {4, "d"}, {7, "c"}, {12, "e"}}), {3}, {4, 12}},
      {mapa({{1, "a"}, {3, "b"}}), mapa({}), {1, 3}, {}},
      // Another adapter on the same number is no change of port.
      {mapa({{5, "X (COM5)"}}), mapa({{5, "Y (COM5)"}}), {}, {}},
  };
  for (const Caso& c : casos) {
    const DiferenciaPuertos d = ComparaPuertos(c.antes, c.ahora);
    EXPECT_EQ(d.quitados, c.quitados);
    EXPECT_EQ(d.anadidos, c.anadidos);
  }
  PuertoCOM p(5, 2, "X (COM5)");
  p.Limpia();
  EXPECT_EQ(p.DamePuerto(), 0);
  EXPECT_EQ(p.DameIndiceImagen(), 0);
  EXPECT_STREQ(p.DameNombre(), "");
}

class VentanaPrincipal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == platform::kMsgDeviceChange) eventos.push_back(w);
    return 0;
  }
  std::vector<platform::WParam> eventos;
};

TEST_F(PuertosCom, PluggingAnAdapterTellsTheMainWindowOfANodesChange) {
  VentanaPrincipal ventana;
  platform::SetMainWindow(ventana.Create());
  {
    VigilantePuertos vigilante;
    arbol().Adaptador("ttyUSB0", "FT232R USB UART", "usb-FTDI_A1-if00-port0");
    platform::Message m;
    for (int i = 0; i < 500 && ventana.eventos.empty(); ++i) {
      while (platform::PeekQueuedMessage(&m, true)) platform::DispatchQueuedMessage(m);
      if (ventana.eventos.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  platform::SetMainWindow(platform::kNoWindow);
  ASSERT_FALSE(ventana.eventos.empty());
  EXPECT_EQ(ventana.eventos[0], DBT_DEVNODES_CHANGED);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
