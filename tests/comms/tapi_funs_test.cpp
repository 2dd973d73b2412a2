// The number a modem dials: dial characters only, so that an installation's
// telephone can never carry other modem commands. The modem lines are the
// ports the system marks as data modems, read from a fixture tree.

#include "comms/tapi_funs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/arbol_dispositivos.h"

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

}  // namespace
