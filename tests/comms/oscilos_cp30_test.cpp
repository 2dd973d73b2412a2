// The oscillography services against the test relay playing a device that
// keeps its own records: the lists by ASDU 123 and 228, the list orders
// (ASDU 150 and 152, then the order of ASDU 120), the COMTRADE parts by file
// descriptor and by ASDU 229, with the answers that lie about their size.

#include "comms/oscilos_cp30.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "platform/cancel_source.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"

using prueba::Hex;
using prueba::LineaEstado;
using prueba::ReleProceso;
using prueba::RelojSinPausas;

namespace {

using Octetos = std::vector<uint8_t>;

const uint8_t kHora[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};  // 14/03/24 09:26:53.589

// n octets that differ from their neighbours, from `semilla`.
Octetos Relleno(std::size_t n, int semilla) {
  Octetos b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<std::size_t>(semilla)) & 0xFF);
  return b;
}

class OscilosCP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    envio_cancelado() = 0;
    platform::ResetCancel();
    PonTextoRespuestaOrdenOscilos(nullptr);
    FijaRelojComms(&reloj_);
    platform::SetMainWindow(estado_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_, 300);
    d.t_mensaje = 200;
    d.t_primer_caracter = 300;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    FijaRelojComms(nullptr);
    platform::ResetCancel();
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // The device behind address 1, described by these lines.
  void Equipo(const std::string& lineas) {
    const std::filesystem::path p = dir() / "equipo.txt";
    std::ofstream(p) << lineas;
    Orden("equipo 1 " + p.string());
  }

  std::string Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    return r.rfind("ESTADO ", 0) == 0 ? r.substr(7) : "?" + r;
  }

  SESION_INT* s() { return &sesion_; }
  PAR_EQ* e() { return &equipo_; }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  RelojSinPausas reloj_;
  LineaEstado estado_;
};

// --- lists ---

TEST_F(OscilosCP30, ListsOfBothKindsArriveWithoutTheirFirstOctet) {
  struct Caso {
    int tipo;
    std::size_t entrada;
    std::size_t entradas;
  };
  // 30 entries pass one message: the later messages repeat the first octet.
  for (const Caso c : {Caso{LISTA_OSCILOS_A123, 23, 30}, Caso{LISTA_OSCILOS_A228, 22, 30}, Caso{123, 23, 1},
                       Caso{228, 22, 0}}) {
    SCOPED_TRACE(c.tipo);
    const Octetos entradas = Relleno(c.entrada * c.entradas, c.tipo);
    Equipo("lista_oscilos " + std::to_string(c.tipo) + " " + Hex(Octetos{static_cast<uint8_t>(c.entradas)}) +
           Hex(entradas) + "\n");
    Octetos lista = {1};
    int time_out = 0;
    ASSERT_TRUE(PideListaOscilosCP30(s(), e(), c.tipo, &lista, &time_out));
    EXPECT_EQ(Hex(lista), Hex(entradas));
    EXPECT_EQ(time_out, 0);
  }
}

TEST_F(OscilosCP30, BusySilentOrUnknownListKinds) {
  Equipo("lista_oscilos 123 0102\n");
  Orden("ocupadoequipo 1 1");
  Octetos lista = {1};
  int time_out = 0;
  EXPECT_TRUE(PideListaOscilosCP30(s(), e(), 123, &lista, &time_out));
  EXPECT_TRUE(lista.empty());
  EXPECT_EQ(time_out, 0);

  EXPECT_FALSE(PideListaOscilosCP30(s(), e(), 124, &lista, &time_out));

  Orden("silencio 1000");
  EXPECT_FALSE(PideListaOscilosCP30(s(), e(), 228, &lista, &time_out));
  EXPECT_EQ(time_out, 1);
}

// --- list orders ---

TEST_F(OscilosCP30, ListOrdersGoTwentyFourEntriesAMessageThenTheOrder) {
  struct Caso {
    const char* nombre;
    int accion;
    int entradas;
    std::string rechazo;  // relay command before the order
    bool resultado;
    int too;
    std::string ordenes;  // what the device saw
    bool caja;
  };
  const Caso casos[] = {
      {"25 borra", ORDEN_OSCILOS_BORRA, 25, "", true, 0, "150/24+1 120/190/2", false},
      {"24 imprime", ORDEN_OSCILOS_IMPRIME, 24, "", true, 0, "152/24 120/191/2", false},
      {"49", ORDEN_OSCILOS_BORRA, 49, "", true, 0, "150/24+24+1 120/190/2", false},
      {"CIN 30", ORDEN_OSCILOS_BORRA, 3, "rechaza 1 120 30", false, 0, "150/3 120/190/2", false},
      {"204 imprime", ORDEN_OSCILOS_IMPRIME, 2, "rechaza 1 152 204", false, 204, "152/2", true},
      {"207 borra", ORDEN_OSCILOS_BORRA, 1, "rechaza 1 150 207", false, 207, "150/1", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Equipo("");
    if (!c.rechazo.empty()) Orden(c.rechazo);
    const Octetos lista = Relleno(10u * static_cast<std::size_t>(c.entradas), c.entradas);
    const std::size_t cajas = TextosCajas().size();
    int too = -1;
    EXPECT_EQ(OrdenOscilosCP30_A150_A152(s(), e(), c.accion, lista.data(), static_cast<uint32_t>(lista.size()), &too),
              c.resultado);
    EXPECT_EQ(too, c.too);
    EXPECT_EQ(Estado("ordenes"), c.ordenes);
    EXPECT_EQ(TextosCajas().size(), cajas + (c.caja ? 1 : 0));
  }
}

TEST_F(OscilosCP30, RefusedOrderShowsTheTextOfTheAnswerWithItsTimeTag) {
  Equipo("");
  Orden("rechaza 1 152 204");
  // The text comes from the layer that knows the codes: it gets the whole
  // answer, the time tag from octet 4.
  PonTextoRespuestaOrdenOscilos([](const uint8_t* r, std::size_t n) {
    return "codigo " + std::to_string(r[0]) + " hora " + Hex(Octetos(r + 4, r + n));
  });
  const Octetos lista = Relleno(10, 1);
  int too = 0;
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), ORDEN_OSCILOS_IMPRIME, lista.data(), 10, &too));
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "codigo 204 hora 10 27 1e 0c 0f 03 18");
}

TEST_F(OscilosCP30, OrderWithABadActionOrNoAnswerFails) {
  Equipo("");
  const Octetos lista = Relleno(10, 1);
  int too = 0;
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), 2, lista.data(), 10, &too));
  EXPECT_EQ(Estado("ordenes"), "");
  Orden("silencio 1000");
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), ORDEN_OSCILOS_BORRA, lista.data(), 10, &too));
  EXPECT_EQ(too, 1);
}

// --- parts by descriptor ---

TEST_F(OscilosCP30, PartsByDescriptorArriveWholeAfterTheirDescriptor) {
  const Octetos cfg = Relleno(700, 1);
  const Octetos dat = Relleno(5000, 2);
  const Octetos hdr = Relleno(3, 3);
  Equipo("oscilo_parte 7 cfg " + Hex(cfg) + "\noscilo_parte 7 dat " + Hex(dat) + "\noscilo_parte 7 hdr " + Hex(hdr) +
         "\noscilo_parte 8 dat \n");
  using Pide = bool (*)(SESION_INT*, PAR_EQ*, const uint8_t*, uint16_t, std::vector<uint8_t>*, int*);
  struct Caso {
    Pide pide;
    uint16_t numero;
    const char* tipo;
    Octetos esperado;
  };
  const Caso casos[] = {{PideCfgOsciloCP30_A179_INF100, 7, "cfg", cfg},
                        {PideDatOsciloCP30_A179_INF100, 7, "dat", dat},
                        {PideHdrOsciloCP30_A179_INF100, 7, "hdr", hdr},
                        {PideDatOsciloCP30_A179_INF100, 8, "dat", {}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    Octetos datos = {9};
    int too = -1;
    ASSERT_TRUE(c.pide(s(), e(), kHora, c.numero, &datos, &too));
    EXPECT_EQ(Hex(datos), Hex(c.esperado));
    EXPECT_EQ(too, 0);
    // Number (LSB first), time tag, kind, nine zeros.
    Octetos descriptor = {static_cast<uint8_t>(c.numero), 0};
    descriptor.insert(descriptor.end(), kHora, kHora + TAM_CP56TIME2A);
    descriptor.insert(descriptor.end(), c.tipo, c.tipo + 3);
    descriptor.resize(21, 0);
    EXPECT_EQ(Estado("recibido 100"), Hex(descriptor));
  }
}

TEST_F(OscilosCP30, CancelledDatIsEmptyAndTrue) {
  Equipo("oscilo_parte 7 dat " + Hex(Relleno(5000, 2)) + "\n");
  estado_.cancela_en = 3;
  Octetos datos = {9};
  int too = -1;
  EXPECT_TRUE(PideDatOsciloCP30_A179_INF100(s(), e(), kHora, 7, &datos, &too));
  EXPECT_TRUE(datos.empty());
}

TEST_F(OscilosCP30, RefusedDescriptorOrMissingPartFails) {
  Equipo("oscilo_parte 7 cfg 0102\n");
  Orden("rechaza 1 180 206");
  Octetos datos;
  int too = 0;
  EXPECT_FALSE(PideCfgOsciloCP30_A179_INF100(s(), e(), kHora, 7, &datos, &too));
  EXPECT_EQ(too, 206);
  EXPECT_FALSE(PideCfgOsciloCP30_A179_INF100(s(), e(), kHora, 9, &datos, &too));  // none of number 9
  EXPECT_TRUE(datos.empty());
}

// --- parts by ASDU 229 ---

TEST_F(OscilosCP30, PartsByA229AreCheckedAgainstTheirBufferAndWhatArrived) {
  struct Caso {
    const char* nombre;
    int inf;
    std::string anunciada;
    std::size_t enviados;
    bool resultado;
  };
  const Caso casos[] = {
      {"cfg", 0, "-", 900, true},
      {"dat", 1, "-", 3000, true},
      {"dat vacío", 1, "-", 0, true},
      {"cfg de 4194301", 0, "4194301", 200, false},
      {"cfg sobre su reserva", 0, "524229", 200, false},
      {"más que lo llegado", 0, "1000", 999, false},
      {"dat más que lo llegado", 1, "40", 10, false},
      {"menos que lo llegado", 1, "10", 40, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Octetos parte = Relleno(c.enviados, c.inf);
    Equipo("oscilo_a229 " + std::to_string(c.inf) + " " + c.anunciada + " " + Hex(parte) + "\n");
    Octetos datos = {9};
    int time_out = 0;
    const bool r = c.inf == 0 ? PideCfgOsciloCP30_A229(s(), e(), kHora, &datos, &time_out)
                              : PideDatOsciloCP30_A229(s(), e(), kHora, &datos, &time_out);
    EXPECT_EQ(r, c.resultado);
    const std::size_t n = c.anunciada == "-" ? c.enviados : std::stoul(c.anunciada);
    EXPECT_EQ(Hex(datos), c.resultado ? Hex(Octetos(parte.begin(), parte.begin() + static_cast<long>(n))) : "");
    EXPECT_EQ(time_out, 0);
  }
}

TEST_F(OscilosCP30, CancelledA229DataPartIsEmptyAndTrue) {
  Equipo("oscilo_a229 1 - " + Hex(Relleno(3000, 1)) + "\n");
  estado_.cancela_en = 2;
  Octetos datos = {9};
  EXPECT_TRUE(PideDatOsciloCP30_A229(s(), e(), kHora, &datos, nullptr));
  EXPECT_TRUE(datos.empty());
}

}  // namespace
