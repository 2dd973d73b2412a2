// The number a modem dials: dial characters only, so that an installation's
// telephone can never carry other modem commands. The modem lines are the
// ports the system marks as data modems, read from a fixture tree, and the
// ports the INI file names as modems.

#include "comms/tapi_funs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/instalacion_sbs.h"
#include "comms/puertos_com.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "tests/support/arbol_dispositivos.h"
#include "tests/support/test_support.h"

namespace {

TEST(NumeroModem, OnlyDialCharactersGoToTheModem) {
  struct Caso {
    std::string telefono;
    bool valido;
    std::string marcado;
  };
  const Caso casos[] = {
      {"912345678", true, "912345678"},
      {"(91) 234-56.78", true, "912345678"},
      {"0,w912345678", true, "0,W912345678"},
      {"*31#+34p1", true, "*31#+34P1"},
      {"123;ATH", false, ""},
      {"123\rATZ", false, ""},
      {"123\n", false, ""},
      {"12x", false, ""},
      {"", false, ""},
      {"  -  ", false, ""},
  };
  for (const Caso& c : casos) {
    char campo[32] = {};
    c.telefono.copy(campo, sizeof campo - 1);
    std::string numero = "previo";
    EXPECT_EQ(NumeroMarcable(campo, sizeof campo, &numero), c.valido) << c.telefono;
    EXPECT_EQ(numero, c.marcado) << c.telefono;
  }
  // A field filled to its last byte without an end is read within its size.
  char lleno[4] = {'1', '2', '3', '4'};
  std::string numero;
  EXPECT_TRUE(NumeroMarcable(lleno, sizeof lleno, &numero));
  EXPECT_EQ(numero, "1234");
}

// Only the ports udev marks as data modems are offered as lines: a plain
// UART, an adapter that is only a ModemManager candidate, a record that says
// it is no modem and a port without a record are left out.
TEST(LineasModem, OnlyThePortsUdevMarksAsModems) {
  prueba::DirectorioTemporal dir;
  prueba::ArbolDispositivos arbol(dir.path() / "raiz");
  arbol.Estandar(0, 4);
  arbol.Udev("ttyS0", 4, 64, {"ID_PATH=pci-0000:00:16.3"});
  arbol.Estandar(1, 4);
  arbol.Udev("ttyS1", 4, 65, {"ID_MODEM=1"});
  arbol.Estandar(2, 0);  // no UART behind it, whatever udev says
  arbol.Udev("ttyS2", 4, 66, {"ID_MODEM=1"});
  arbol.Adaptador("ttyUSB0", "USB Modem", "usb-Modem_1-if00-port0");
  arbol.Udev("ttyUSB0", 188, 0, {"ID_VENDOR=Acme", "ID_MM_PORT_TYPE_AT_PRIMARY=1"});
  arbol.Adaptador("ttyUSB1", "USB Serial", "usb-Serial_2-if00-port0");
  arbol.Udev("ttyUSB1", 188, 1, {"ID_MM_CANDIDATE=1"});
  arbol.Adaptador("ttyACM0", "Relay", "usb-Relay_3-if00");
  arbol.Udev("ttyACM0", 166, 0, {"ID_MODEM=0"});
  arbol.Adaptador("ttyACM1", "Modem sin registro", "usb-Modem_4-if00");

  std::vector<std::string> nombres;
  for (const LineaModem& l : LineasModem()) nombres.push_back(l.nombre);
  EXPECT_EQ(nombres, (std::vector<std::string>{"COM2", "/dev/ttyUSB0"}));
  uint32_t id = 0;
  char nombre[64];
  ASSERT_TRUE(PrimeraLineaModem(&id, nombre, sizeof nombre));
  EXPECT_STREQ(nombre, "COM2");
  EXPECT_EQ(BuscaLineaModem(IdLineaModem("/dev/ttyUSB0")), 1);
  EXPECT_EQ(BuscaLineaModem(IdLineaModem("COM1")), -1);
}

// The modem lines once the serial-port scan of the start-up has run, as the
// program runs it: the adapters then have COM numbers registered for them.
class LineasModemArrancado : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetRegistryFile((dir() / "registry.ini").string());
    arbol_ = std::make_unique<prueba::ArbolDispositivos>(dir() / "raiz");
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
  }
  void TearDown() override {
    cfg_.reset();
    arbol_.reset();
    for (int n = 1; n <= 99; ++n) platform::UnregisterSerialPort("COM" + std::to_string(n));
    platform::SetRegistryFile("");
    PruebaConEntorno::TearDown();
  }
  static std::vector<std::string> Nombres() {
    std::vector<std::string> nombres;
    for (const LineaModem& l : LineasModem()) nombres.push_back(l.nombre);
    return nombres;
  }

  std::unique_ptr<prueba::ArbolDispositivos> arbol_;
  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

// Regression: every registered port was a modem line, so any adapter was
// offered as one, a marked adapter came twice (by its number and by its
// path), and an external modem on a built-in port could never be chosen.
TEST_F(LineasModemArrancado, EachModemPortIsOfferedOnceAndTheIniNamesTheOnesUdevCannotSee) {
  arbol_->Estandar(0, 4);  // an external modem on the built-in port
  arbol_->Udev("ttyS0", 4, 64, {"ID_PATH=pci-0000:00:16.3"});
  arbol_->Estandar(1, 4);
  arbol_->Adaptador("ttyUSB0", "USB Serial", "usb-Serial_1-if00-port0");
  arbol_->Udev("ttyUSB0", 188, 0, {"ID_MM_CANDIDATE=1"});
  arbol_->Adaptador("ttyUSB1", "USB Modem", "usb-Modem_2-if00-port0");
  arbol_->Udev("ttyUSB1", 188, 1, {"ID_MODEM=1"});
  MAPA_PUERTOS puertos;
  ASSERT_TRUE(Trata_WM_DEVICECHANGE(&puertos, DBT_DEVNODES_CHANGED));
  ASSERT_EQ(puertos.size(), 4u);  // COM1, COM2 and the adapters' COM3 and COM4
  ASSERT_EQ(puertos.at(4).DameNombre(), std::string("USB Modem (COM4)"));

  EXPECT_EQ(Nombres(), std::vector<std::string>{"COM4"});

  // Named in the INI, in any case, with the blanks a hand leaves.
  prueba::DeclaraPuertosModem(cfg_->cfg(), " com1 ,COM4");
  std::vector<std::string> nombres = Nombres();
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"COM1", "COM4"}));

  // So an installation on that modem is kept when it is read.
  INSTALACION_SBS sbs;
  sbs.protocolo = PROTOCOLO_PROCOME30;
  sbs.datos_com.tipo_de_Comunicacion = COM_MODEM;
  sbs.datos_com.id_linea_tapi = IdLineaModem("COM1");
  std::strcpy(sbs.datos_com.texto_linea, "COM1");
  EXPECT_FALSE(CompruebaLineaModem(&sbs));
  EXPECT_EQ(sbs.datos_com.tipo_de_Comunicacion, COM_MODEM);
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace
