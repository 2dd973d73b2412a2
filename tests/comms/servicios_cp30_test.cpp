// The PROCOME application services against the test relay playing the
// device described in data/rele/LPDF7200.txt: settings sets read and sent,
// the active table, values, orders, the clock, records, files, logic,
// input/output configurations, signal writes, ratios and the synchrophasor
// configuration, compared octet for octet with what the device holds. The
// line is loopback TCP with the prefixed framing; pauses between tries are
// counted on the test clock, not waited.

#include "comms/libCP30.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/TraceMaker.h"
#include "core/comunes_mensajes.h"
#include "platform/cancel_source.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"

using prueba::Bytes;
using prueba::Hex;
using prueba::LineaEstado;
using prueba::ReleProceso;
using prueba::RelojSinPausas;

namespace {

const char kEquipo[] = SETARA_DIR_DATOS "/rele/LPDF7200.txt";

const uint8_t kHora1[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};  // 14/03/24 09:26:53.589
const uint8_t kHora2[TAM_CP56TIME2A] = {0x00, 0x00, 0x00, 0x00, 0x2f, 0x03, 0x18};  // 15/03/24 00:00:00.000

class ServiciosCP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    Mask_TOO_asdu66() = 0;
    envio_cancelado() = 0;
    platform::ResetCancel();
    FijaRelojComms(&reloj_);
    platform::SetMainWindow(estado_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    if (ConEquipo()) Orden(std::string("equipo 1 ") + kEquipo);
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_, 300);
    d.t_mensaje = 200;
    d.t_primer_caracter = 300;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
    rele_->Registro();
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    FijaRelojComms(nullptr);
    platform::ResetCancel();
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  virtual bool ConEquipo() const { return true; }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // What the device holds, in hexadecimal ("-" when it has nothing).
  std::string Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    return r.rfind("ESTADO ", 0) == 0 ? r.substr(7) : "?" + r;
  }

  // The ASDUs of the user data the relay received, without prefix and frame.
  std::vector<std::string> AsdusRecibidos() {
    std::vector<std::string> asdus;
    for (const std::string& m : rele_->Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      std::vector<uint8_t> b = Bytes(m);
      if (b.size() > 10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);  // the prefix
      if (b.size() >= 8 && b[0] == 0x68) asdus.push_back(Hex(b.data() + 6, b.size() - 8));
    }
    return asdus;
  }

  // A set asking the listed groups of unit 1.
  static CNJAJS Pide(uint8_t conjunto, uint8_t tabla, const std::vector<uint8_t>& grupos) {
    CNJAJS c;
    c.conjunto = conjunto;
    c.tabla = tabla;
    for (uint8_t g : grupos) {
      GRUPO_UNIDAD_CNJ e;
      e.grupo = g;
      e.unidad = 0;
      c.grupoUnidad.push_back(e);
    }
    c.ngruposUnidad = static_cast<uint8_t>(grupos.size());
    return c;
  }

  SESION_INT* s() { return &sesion_; }
  PAR_EQ* e() { return &equipo_; }
  DatosCom* d() { return &sesion_.datos_com; }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  RelojSinPausas reloj_;
  LineaEstado estado_;
};

// --- settings sets ---

TEST_F(ServiciosCP30, SettingsSetIsReadGroupByGroupAsTheDeviceHoldsIt) {
  // Group 1 twice: the answer does not fit one message and the second copy
  // goes on in the next one, behind its header again.
  const uint8_t grupos[3] = {1, 2, 1};
  for (uint8_t tabla : {1, 3}) {
    CNJAJS c = Pide(2, tabla, {grupos[0], grupos[1], grupos[2]});
    int time_out = 0;
    ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, &time_out)) << static_cast<int>(tabla);
    EXPECT_EQ(AsdusRecibidos().front(), "43 81 43 01 fe 00 02 0" + std::to_string(tabla) + " 01 00 02 00 01 00");
    size_t total = 0;
    for (int i = 0; i < 3; ++i) {
      const GRUPO_UNIDAD_CNJ& g = c.grupoUnidad[static_cast<size_t>(i)];
      EXPECT_EQ(g.recibido, 1);
      EXPECT_EQ(g.long_g_u, static_cast<int32_t>(g.imagen.size()));
      EXPECT_EQ(Hex(g.imagen), Estado("imagen 2 " + std::to_string(tabla) + " " + std::to_string(grupos[i]) + " 0"));
      total += 4 + g.imagen.size();
    }
    EXPECT_GT(total, 246u);
    EXPECT_EQ(time_out, 0);
  }
  // The set without tables.
  CNJAJS c = Pide(1, 0, {1});
  ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  EXPECT_EQ(Hex(c.grupoUnidad[0].imagen), Estado("imagen 1 0 1 0"));
}

// The device restarts once the first message of a settings set's answer
// went out (it says so): the link resets its link, takes its
// identification and asks the set again, and the answer asked again is
// gathered afresh: each group once, as the device holds it, nothing of the
// first asking's answer left in front of it.
TEST_F(ServiciosCP30, ASettingsSetAskedAgainAfterARestartIsGatheredAfresh) {
  Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
  Orden("trasmensaje 1 65 1 reinicia 1 0 0 identifica");
  CNJAJS c = Pide(2, 1, {1, 2, 1});
  ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  for (int i = 0; i < 3; ++i) {
    const GRUPO_UNIDAD_CNJ& g = c.grupoUnidad[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(g.recibido, 1);
    EXPECT_EQ(Hex(g.imagen), Estado("imagen 2 1 " + std::to_string(g.grupo) + " 0"));
  }
  // The set was asked twice: the restart cut the first answer.
  const std::vector<std::string> asdus = AsdusRecibidos();
  EXPECT_EQ(std::count_if(asdus.begin(), asdus.end(), [](const std::string& a) { return a.rfind("43 ", 0) == 0; }), 2)
      << testing::PrintToString(asdus);
}

TEST_F(ServiciosCP30, SetRequestHolds119PairsAndRefusesMore) {
  std::vector<uint8_t> grupos;
  for (int i = 0; i < 119; ++i) grupos.push_back(static_cast<uint8_t>(100 + i));
  CNJAJS c = Pide(2, 1, grupos);
  EXPECT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  const std::vector<std::string> asdus = AsdusRecibidos();
  ASSERT_FALSE(asdus.empty());
  EXPECT_EQ(Bytes(asdus.front()).size(), 6u + 240u);
  // The device has none of those groups: nothing was received.
  EXPECT_TRUE(std::none_of(c.grupoUnidad.begin(), c.grupoUnidad.end(), [](const auto& g) { return g.recibido; }));

  grupos.push_back(219);
  c = Pide(2, 1, grupos);
  EXPECT_FALSE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  EXPECT_TRUE(AsdusRecibidos().empty());
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 3u);
  EXPECT_EQ(cajas[0], "El cto 2 desborda en petición de GRPs/UNDs");
  EXPECT_EQ(cajas[1], "Sea VD tan amable de partir dicho cto en varios.");
  EXPECT_NE(cajas[2].find("FALSE"), std::string::npos);
}

// A device with no data for a request it confirmed is polled once more
// after a pause, for an answer still on its way, then asked the same request
// again: a busy device drops what it cannot take. One that answers the
// request busy (the link's NACK) did not take it, and is asked again after
// the same pause. 20 requests for a settings set, 10 for values; a pause
// between two, none after the last. An answer the device gives twice is
// emptied before the next question, never taken for it.
TEST_F(ServiciosCP30, ADeviceWithoutDataIsPolledThenAskedAgain) {
  struct Caso {
    const char* lectura;
    const char* fallo;
    bool resultado;
    size_t pausas;
    size_t peticiones;
    size_t dobles;  // answers left queued for the emptying
    uint16_t error = ERRNACK;  // the link's reason when it fails
  };
  const Caso casos[] = {
      // Busy for 19 requests: the 20th is answered.
      {"conjunto", "ocupadoequipo 1 19", true, 19, 20, 0},
      {"conjunto", "ocupadoequipo 1 20", false, 19, 20, 0},
      {"valores", "ocupadoequipo 1 9", true, 9, 10, 0},
      {"valores", "ocupadoequipo 1 10", false, 9, 10, 0},
      // The same, refused busy on the link.
      {"conjunto", "ocupado 19", true, 19, 20, 0},
      {"conjunto", "ocupado 20", false, 19, 20, 0, ERROCUPADOSIEMPRE},
      {"valores", "ocupado 9", true, 9, 10, 0},
      {"valores", "ocupado 10", false, 9, 10, 0, ERROCUPADOSIEMPRE},
      // A slow device: its answer comes to the poll after the pause.
      {"conjunto", "sindatos 1", true, 1, 1, 0},
      // Slower still: asked again, it answers twice.
      {"conjunto", "sindatos 2", true, 1, 2, 1},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.lectura) + " " + caso.fallo);
    const bool conjunto = std::string(caso.lectura) == "conjunto";
    Orden(caso.fallo);
    int time_out = 0;
    CNJAJS c = Pide(2, 1, {2});
    std::vector<uint8_t> valores;
    const bool r = conjunto ? PideConjuntoAjustesCP30_A067(s(), e(), &c, &time_out)
                            : PideValoresAjustesCP30_A127_A227(s(), e(), &valores, 127, 127, 254, 220, &time_out, 0);
    EXPECT_EQ(r, caso.resultado);
    EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>(caso.pausas, PAUSA_OCUPADO_MS));
    EXPECT_EQ(time_out, 0);  // busy is not a time-out
    EXPECT_EQ(AsdusRecibidos().size(), caso.peticiones);
    if (r && conjunto) {
      EXPECT_EQ(Hex(c.grupoUnidad[0].imagen), Estado("imagen 2 1 2 0"));
    }
    if (r && !conjunto) {
      EXPECT_FALSE(valores.empty());
    }
    if (!r) {
      EXPECT_EQ(ErrorEnlace(), caso.error);
      EXPECT_EQ(c.grupoUnidad[0].recibido, 0);
    }
    Orden("sindatos 0");
    Orden("ocupado 0");
    Orden("ocupadoequipo 1 0");
    EXPECT_EQ(rele_->EnCola(1), caso.dobles);
    // The same question again takes the answer to it, never the one left:
    // nothing stays queued behind it.
    CNJAJS otra = Pide(2, 1, {2});
    std::vector<uint8_t> otros;
    EXPECT_TRUE(conjunto ? PideConjuntoAjustesCP30_A067(s(), e(), &otra, nullptr)
                         : PideValoresAjustesCP30_A127_A227(s(), e(), &otros, 127, 127, 254, 220, nullptr, 0));
    EXPECT_EQ(rele_->EnCola(1), 0u);
    AsdusRecibidos();
    reloj_.Pausas();
  }
}

// The device takes a set when the settings-change order follows it.
TEST_F(ServiciosCP30, SettingsSetIsSentInEitherFormAndTakenWithTheChangeOrder) {
  for (uint8_t ampliado : {0, 1}) {
    // Group 1 twice, so that the normal form splits it across messages.
    CNJAJS c = Pide(2, 2, {1, 2, 1});
    ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
    const std::string antes = Estado("imagen 2 2 1 0");
    for (GRUPO_UNIDAD_CNJ& g : c.grupoUnidad) {
      for (uint8_t& b : g.imagen) b = static_cast<uint8_t>(b ^ (0x5A + ampliado));
    }
    int too = 0;
    AsdusRecibidos();
    ASSERT_TRUE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, ampliado)) << static_cast<int>(ampliado);
    EXPECT_EQ(too, 0);
    EXPECT_EQ(AsdusRecibidos().size(), 2u);
    EXPECT_EQ(Estado("pendiente 2 2 1 0"), Hex(c.grupoUnidad[0].imagen));
    EXPECT_EQ(Estado("imagen 2 2 1 0"), antes);
    int codigo = 0;
    EXPECT_EQ(EnviaOrdenCambioAjustes_A120(s(), e(), &codigo), 0);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(Estado("imagen 2 2 1 0"), Hex(c.grupoUnidad[0].imagen));
    EXPECT_EQ(Estado("imagen 2 2 2 0"), Hex(c.grupoUnidad[1].imagen));
    // Read back as sent.
    CNJAJS leido = Pide(2, 2, {1, 2});
    ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &leido, nullptr));
    EXPECT_EQ(leido.grupoUnidad[0].imagen, c.grupoUnidad[0].imagen);
    EXPECT_EQ(leido.grupoUnidad[1].imagen, c.grupoUnidad[1].imagen);
  }
  EXPECT_EQ(Mask_TOO_asdu66(), 0u);
}

TEST_F(ServiciosCP30, EmptySetIsOneMessageWithoutInformation) {
  for (uint8_t ampliado : {0, 1}) {
    CNJAJS c;
    c.conjunto = 2;
    c.tabla = 1;
    int too = 0;
    EXPECT_TRUE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, ampliado));
    // The message numbered 1 with nothing behind it, then the poll.
    EXPECT_EQ(AsdusRecibidos(), std::vector<std::string>{"41 81 41 01 fe 00 01"});
  }
}

TEST_F(ServiciosCP30, RefusedSetLeavesItsCodeAndItsBit) {
  ActivaTraza(true, "traza.txt");
  CNJAJS c = Pide(2, 1, {1, 2});
  ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  Orden("rechaza 1 65 207");
  int too = 0;
  EXPECT_FALSE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, 0));
  EXPECT_EQ(too, 207);
  EXPECT_EQ(Mask_TOO_asdu66(), 0x0008u);
  // A group of another length than the device's: refused by the device itself.
  c.grupoUnidad[1].imagen.push_back(0);
  c.grupoUnidad[1].long_g_u += 1;
  EXPECT_FALSE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, 0));
  EXPECT_EQ(too, 206);
  EXPECT_EQ(Mask_TOO_asdu66(), 0x000Cu);
  EXPECT_EQ(Estado("pendiente 2 1 1 0"), "-");
  ActivaTraza(false, "traza.txt");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("reajs.TOO=206,conjunto=2,tabla=1"), std::string::npos);
  EXPECT_NE(traza.find("reajs.GRS=2,reajs.UNT=0,reajs.ORD=0"), std::string::npos);
}

// --- tables, values, orders and time ---

TEST_F(ServiciosCP30, ActiveTableIsReadAndChanged) {
  uint8_t tabla = 99;
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(tabla, 0);
  EXPECT_EQ(CambiaTablaCP30_A068(s(), e(), 2, nullptr), 0);
  EXPECT_EQ(AsdusRecibidos().back(), "44 81 44 01 ff 00 02");
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(tabla, 2);
  // A table the device does not have, and a scripted refusal.
  EXPECT_EQ(CambiaTablaCP30_A068(s(), e(), 4, nullptr), CIN_NO_SE_DISPONE);
  Orden("rechaza 1 68 53");
  EXPECT_EQ(CambiaTablaCP30_A068(s(), e(), 1, nullptr), 53);
  EXPECT_EQ(Estado("tabla"), "2");

  // 16 is a table; 17 is refused with its code and the table.
  Orden("tablaactiva 1 16");
  ERROR_P30 error;
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, &error));
  EXPECT_EQ(tabla, 16);
  EXPECT_EQ(error.codigo, 0);
  Orden("tablaactiva 1 17");
  EXPECT_FALSE(PideTablaActivaCP30_A069(s(), e(), &tabla, &error));
  EXPECT_EQ(error.codigo, ERR_TABLA_ACTIVA_FUERA_DE_RANGO);
  EXPECT_EQ(error.hay_error, 17);
  EXPECT_EQ(tabla, 16);
}

TEST_F(ServiciosCP30, ValuesAreReadByIdentifier) {
  struct Caso {
    uint8_t type_id, cot, inf, parametro;
    const char* consulta;
    const char* peticion;
  };
  const Caso casos[] = {
      {225, 129, 0, 0, "valores 225 0 0", "e1 81 81 01 fe 00"},
      {225, 129, 1, 0, "valores 225 1 0", "e1 81 81 01 fe 01"},  // 300 octets: two messages
      {127, 127, 220, 0, "valores 127 220 0", "7f 81 7f 01 fe dc"},
      {227, 127, 5, 7, "valores 227 5 7", "e3 81 7f 01 fe 05 07"},
  };
  for (const Caso& c : casos) {
    std::vector<uint8_t> valores;
    ASSERT_TRUE(PideValoresAjustesCP30_A127_A227(s(), e(), &valores, c.type_id, c.cot, 254, c.inf, nullptr,
                                                 c.parametro))
        << c.consulta;
    EXPECT_EQ(Hex(valores), Estado(c.consulta)) << c.consulta;
    EXPECT_EQ(AsdusRecibidos().front(), c.peticion);
  }
}

TEST_F(ServiciosCP30, OrdersGiveTheDevicesAnswerCode) {
  EXPECT_EQ(EjecutaOrdenCP30_A120(s(), e(), 20, 2, nullptr), 0);
  EXPECT_EQ(AsdusRecibidos().front(), "78 81 78 01 ff 14 02 50");
  Orden("rechaza 1 120 40");
  EXPECT_EQ(EjecutaOrdenCP30_A120(s(), e(), 20, 2, nullptr), CIN_LOGICA_NO_PERMITE);
  AsdusRecibidos();

  EXPECT_EQ(EjecutaOrdenCP30_A121(s(), e(), 3, 1, 255, nullptr), 0);
  EXPECT_EQ(AsdusRecibidos().front(), "79 01 79 01 ff 00 03 00 01");
  Orden("rechaza 1 121 37");
  EXPECT_EQ(EjecutaOrdenCP30_A121(s(), e(), 3, 1, 100, nullptr), 37);
  EXPECT_EQ(AsdusRecibidos().front(), "79 01 79 01 64 00 03 00 01");

  // The fixed orders: a refusal also goes to the code.
  int codigo = 0;
  Orden("rechaza 1 120 53");
  EXPECT_EQ(EnviaOrdenConfiguracionCP30_A120(s(), e(), &codigo), 53);
  EXPECT_EQ(codigo, 53);
  codigo = 0;
  const uint32_t primer_caracter = d()->t_primer_caracter;
  EXPECT_EQ(EnviaOrdenIdiomaCP30_A120(s(), e(), &codigo), 0);
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(d()->t_primer_caracter, primer_caracter);
  EXPECT_EQ(AsdusRecibidos(), (std::vector<std::string>{"78 81 78 01 ff a6 02 00", "78 81 78 01 ff a7 02 50"}));
  EXPECT_EQ(Estado("ordenes"), "120/20/2 120/20/2 121/3/1 121/3/1 120/166/2 120/167/2");
}

TEST_F(ServiciosCP30, ClockIsSetAndTheDeviceKeepsTheTimeTag) {
  EXPECT_EQ(SincronizaHoraCP30_A006(s(), e(), kHora1, nullptr), 0);
  EXPECT_EQ(AsdusRecibidos().front(), "06 81 08 01 ff 00 " + Hex(kHora1, 7));
  EXPECT_EQ(Estado("hora"), Hex(kHora1, 7));

  // To every device: a send with no reply, nothing awaited.
  PAR_EQ todos;
  todos.dir = 255;
  EXPECT_EQ(SincronizaHoraCP30_A006(s(), &todos, kHora2, nullptr), 1);
  uint8_t tabla = 0;
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));  // the relay has read the frame before
  EXPECT_EQ(AsdusRecibidos().front(), "06 81 08 ff ff 00 " + Hex(kHora2, 7));
  EXPECT_EQ(Estado("hora"), Hex(kHora2, 7));
}

// --- records ---

TEST_F(ServiciosCP30, RecordsComeWithTheirHeadAndWholeRecords) {
  const uint8_t desde[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x21, 0x03, 0x18};
  const uint8_t hasta[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x3f, 0x03, 0x18};
  struct Caso {
    const char* nombre;
    std::function<bool(uint8_t*, uint16_t*, std::vector<uint8_t>*)> pide;
    const char* consulta;
    const char* peticion;
    uint8_t formato;
    uint16_t tam;
  };
  auto simple = [&](bool (*f)(SESION_INT*, PAR_EQ*, uint8_t, uint8_t, const uint8_t*, const uint8_t*, uint8_t*,
                              uint8_t*, std::vector<uint8_t>*, int*),
                    uint8_t inf) {
    return [this, f, inf, &desde, &hasta](uint8_t* o0, uint16_t* tam, std::vector<uint8_t>* datos) {
      uint8_t o1 = 0;
      const bool r = f(s(), e(), 0x85, inf, desde, hasta, o0, &o1, datos, nullptr);
      *tam = o1;
      return r;
    };
  };
  auto historicos = [](SESION_INT* se, PAR_EQ* eq, uint8_t sel, uint8_t inf, const uint8_t* t1, const uint8_t* t2,
                        uint8_t* o0, uint8_t* o1, std::vector<uint8_t>* datos, int* to) {
    return PideHistoricosCP30_A078(se, eq, sel, inf, t1, t2, o0, o1, datos, to, false);
  };
  auto faltas = [&](uint8_t type_id) {
    return [this, type_id, &desde, &hasta](uint8_t* o0, uint16_t* tam, std::vector<uint8_t>* datos) {
      return PideFaltasCP30_A075_A226(s(), e(), type_id, type_id, 0x85, 22, desde, hasta, o0, tam, datos, nullptr);
    };
  };
  const std::string tiempos = " 85 " + Hex(desde, 7) + " " + Hex(hasta, 7);
  const Caso casos[] = {
      {"events", simple(PideSucesosCP30_A072, 20), "registros 72 20", "48 81 48 01 fe 14", 1, 13},
      {"faults 75", faltas(75), "registros 75 22", "4b 81 4b 01 fe 16", 0, 80},
      {"faults 226", faltas(226), "registros 226 22", "e2 81 e2 01 fe 16", 0, 80},
      {"historicals", simple(+historicos, 21), "registros 78 21", "4e 81 4e 01 fe 15", 1, 31},
      {"tabulated", simple(PideDatosTabuladosCP30_A078, 40), "registros 78 40", "4e 81 4e 01 fe 28", 0, 13},
  };
  for (const Caso& c : casos) {
    uint8_t o0 = 99;
    uint16_t tam = 0;
    std::vector<uint8_t> datos;
    ASSERT_TRUE(c.pide(&o0, &tam, &datos)) << c.nombre;
    EXPECT_EQ(o0, c.formato) << c.nombre;
    EXPECT_EQ(tam, c.tam) << c.nombre;
    EXPECT_EQ(Hex(datos), Estado(c.consulta)) << c.nombre;
    // The request, then the active table asked and its answer left aside.
    EXPECT_EQ(AsdusRecibidos(), (std::vector<std::string>{c.peticion + tiempos, "45 81 45 01 ff 00"})) << c.nombre;
  }
}

// An answer left from another question is dropped, never taken: a settings
// set of table 2 is not the answer to a read of table 1, nor the active table
// (its first octet read as a table), nor the verdict on a send (its first
// octet read as a TOO).
TEST_F(ServiciosCP30, AnswersToOtherQuestionsAreDroppedNotTaken) {
  const std::string de_tabla_2 = "clase1 1 41 81 41 01 fe 00 01 02 02 01 00 04 00 aa bb cc dd";

  Orden(de_tabla_2);
  uint8_t tabla = 99;
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(std::to_string(tabla), Estado("tabla"));

  Orden(de_tabla_2);
  CNJAJS c = Pide(2, 1, {1});
  ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  EXPECT_EQ(c.conjunto, 2);
  EXPECT_EQ(c.tabla, 1);
  EXPECT_EQ(Hex(c.grupoUnidad[0].imagen), Estado("imagen 2 1 1 0"));

  Orden(de_tabla_2);
  int too = 0;
  EXPECT_TRUE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, 0));
  EXPECT_EQ(too, 0);
  EXPECT_EQ(Estado("pendiente 2 1 1 0"), Hex(c.grupoUnidad[0].imagen));
  EXPECT_EQ(Estado("pendiente 2 2 1 0"), "-");
  EXPECT_EQ(rele_->EnCola(1), 0u);
}

// A frame of address 1 behind the prefix of the network line, in
// hexadecimal: a fixed frame as it stands, or a data frame without ACD
// around an ASDU given in hexadecimal.
std::string Prefijada(std::vector<uint8_t> trama) {
  const bool fija = trama[0] == 0x10;
  const uint8_t funcion = fija ? trama[1] & 0x0F : trama[4] & 0x0F;
  std::vector<uint8_t> m = {static_cast<uint8_t>(fija ? 2 : 1), 0, 0, 0, funcion, 0,
                            static_cast<uint8_t>(trama.size()), 0, 0, 0};
  m.insert(m.end(), trama.begin(), trama.end());
  std::string h;
  for (uint8_t b : m) {
    char t[3];
    std::snprintf(t, sizeof t, "%02x", b);
    h += t;
  }
  return h;
}

// A settings set of table 2, the answer to another question.
const char kConjuntoTabla2[] = "41 81 41 01 fe 00 01 02 02 01 00 04 00 aa bb cc dd";

std::string DatosPrefijados(const std::string& asdu_hex) {
  const std::vector<uint8_t> asdu = Bytes(asdu_hex);
  const auto l = static_cast<uint8_t>(asdu.size() + 2);
  std::vector<uint8_t> t = {0x68, l, l, 0x68, 0x08, 0x01};
  t.insert(t.end(), asdu.begin(), asdu.end());
  uint8_t suma = 0;
  for (std::size_t i = 4; i < t.size(); ++i) suma = static_cast<uint8_t>(suma + t[i]);
  t.push_back(suma);
  t.push_back(0x16);
  return Prefijada(t);
}

// An answer that came late for an earlier frame, in the same read in front
// of the device's own, before the confirmation of a records request and
// before the records: dropped, and the device's own taken. The records the
// device handed out are given, once, and asked for once.
TEST_F(ServiciosCP30, ALateAnswerInFrontOfTheDevicesOwnIsDropped) {
  constexpr uint8_t kPendientes = 132;
  const struct {
    const char* nombre;
    std::string delante;
  } casos[] = {
      {"no data", Prefijada({0x10, 0x09, 0x01, 0x0a, 0x16})},
      {"a confirmation", Prefijada({0x10, 0x00, 0x01, 0x01, 0x16})},
      // A settings set of table 2: the answer to another question.
      {"the answer to another question", DatosPrefijados(kConjuntoTabla2)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Orden("genera 1 72 20 3");
    const std::string pendientes = Estado("pendientes 72 20");
    ASSERT_NE(pendientes, "");
    Orden("tras 1 72 1 basura " + c.delante + " 2");
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> datos;
    int time_out = 0;
    EXPECT_TRUE(PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, &time_out));
    EXPECT_EQ(Hex(datos), pendientes);
    EXPECT_EQ(Estado("pendientes 72 20"), "");
    const std::vector<std::string> asdus = AsdusRecibidos();
    EXPECT_EQ(std::count_if(asdus.begin(), asdus.end(), [](const std::string& a) { return a.rfind("48 ", 0) == 0; }),
              1);
    Orden("basura 00 0");
  }
}

// An answer waiting in the device that differs from the question's own
// only by its first group (the same set and table) or by its INF (the same
// TypeID) is another question's: dropped, and the question's own taken.
TEST_F(ServiciosCP30, AnAnswerOfAnotherGroupOrInfIsNeverTaken) {
  struct Caso {
    const char* nombre;
    const char* ajena;
    std::function<std::string()> pide;
    std::string esperado;
  };
  const Caso casos[] = {
      {"group 2 of set 2, table 1, to a read of group 1", "41 81 41 01 fe 00 01 02 01 02 00 04 00 aa bb cc dd",
       [&] {
         CNJAJS c = Pide(2, 1, {1});
         return PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr) ? Hex(c.grupoUnidad[0].imagen) : "failed";
       },
       Estado("imagen 2 1 1 0")},
      {"the profile report (INF 10) to a request of the model code (INF 13)",
       "b3 81 b3 01 ff 0a 01 0a 00 00 00 aa bb cc dd ee ff",
       [&] {
         std::vector<uint8_t> f;
         return PideFicheroCP30_A179_INF13(d(), 1, &f, nullptr) ? Hex(f) : "failed";
       },
       Estado("fichero 13")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Orden(std::string("clase1 1 ") + c.ajena);
    EXPECT_EQ(c.pide(), c.esperado);
    EXPECT_EQ(rele_->EnCola(1), 0u);
  }
}

// A confirmation that came late for an earlier frame, one that went
// unconfirmed (here a link reset whose confirmation was lost), alone in
// front of a poll's answer (which follows it a byte at a time), is no
// answer to the poll: it is read past and the answer taken, with no try
// again. It is like the last confirmation taken, yet no restart: a
// confirmation was still to come.
TEST_F(ServiciosCP30, ALateConfirmationIsNeverAPollsAnswer) {
  Orden("silencio 1");
  ASSERT_FALSE(procome_30s_reset_remote_link(d(), 1));
  (void)reloj_.Pausas();
  d()->t_mensaje_red = 3000;
  d()->t_mensaje = 3000;
  Orden("clase1 1 45 81 45 01 ff 00 03");
  Orden("basura " + Prefijada({0x10, 0x00, 0x01, 0x01, 0x16}) + " 1");
  Orden("partir 1 20");
  rele_->Pregunta("contadores");
  const uint32_t tardias = RespuestasTardias();
  uint8_t area[256] = {};
  int l = 0;
  ASSERT_TRUE(procome_30s_request_data_class_1(d(), 1, area, sizeof area, &l));
  ASSERT_GE(l, 2);  // L counts the control and address octets too
  EXPECT_EQ(Hex(area, static_cast<std::size_t>(l - 2)), "45 81 45 01 ff 00 03");
  EXPECT_EQ(RespuestasTardias(), tardias + 1);
  EXPECT_TRUE(reloj_.Pausas().empty());
  // The poll went once: the device was not asked to say its answer again.
  const std::string contadores = rele_->Pregunta("contadores");
  EXPECT_EQ(contadores.substr(contadores.rfind(' ')), " 0") << contadores;
}

// What a failed exchange left is emptied until the device says it has
// nothing: a data answer without ACD may be a late one, with the device's
// own behind it, so one more poll takes that too. Here the answer to the
// first poll of the emptying is spoiled into a foreign one without ACD;
// the active table the failed read left (a stale 7) is behind it.
TEST_F(ServiciosCP30, TheEmptyingGoesOnPastDataWithoutAcd) {
  Orden("silencio 1");
  uint8_t tabla = 0;
  EXPECT_FALSE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(rele_->EnCola(1), 1u);  // the answer the read did not poll for
  Orden("clase1 1 45 81 45 01 ff 00 07");
  Orden("crudo " + DatosPrefijados(kConjuntoTabla2) + " 1");
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(std::to_string(tabla), Estado("tabla"));
  EXPECT_NE(tabla, 7);
  EXPECT_EQ(rele_->EnCola(1), 0u);
}

// A pending-records read whose first poll the device answers "no data"
// while it has already handed the records out, or whose confirmation is
// lost: the records come by polling, never by a second request that would
// find none; what the device still held for it is emptied before the next
// read, which gets its own records.
TEST_F(ServiciosCP30, PendingRecordsHandedOutAreNeverLost) {
  constexpr uint8_t kPendientes = 132;
  struct Caso {
    const char* fallo;
    bool resultado;
  };
  const Caso casos[] = {
      {"sindatos 1", true},
      {"sindatos 2", true},
      // The request's confirmation lost on a line of one try: the device
      // took it, and its answer is polled for.
      {"silencio 1", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    Orden("genera 1 72 20 3");
    Orden("genera 1 226 22 2");
    const std::string pendientes = Estado("pendientes 72 20");
    ASSERT_NE(pendientes, "");
    Orden(std::string("tras 1 72 1 ") + c.fallo);
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> datos;
    int time_out = 0;
    EXPECT_EQ(PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, &time_out),
              c.resultado);
    if (c.resultado) {
      EXPECT_EQ(Hex(datos), pendientes);
    } else {
      EXPECT_TRUE(datos.empty());
      EXPECT_EQ(time_out, 1);
    }
    EXPECT_EQ(Estado("pendientes 72 20"), "");
    // One request: a second one would find the pending records gone.
    const std::vector<std::string> asdus = AsdusRecibidos();
    EXPECT_EQ(std::count_if(asdus.begin(), asdus.end(), [](const std::string& a) { return a.rfind("48 ", 0) == 0; }),
              1);
    // The faults read right after gets the faults, and only them.
    const std::string faltas = Estado("pendientes 226 22");
    uint16_t tam = 0;
    std::vector<uint8_t> registros;
    ASSERT_TRUE(PideFaltasCP30_A075_A226(s(), e(), 226, 226, kPendientes, 22, nullptr, nullptr, &o0, &tam, &registros,
                                         nullptr));
    EXPECT_EQ(Hex(registros), faltas);
    EXPECT_EQ(Estado("pendientes 226 22"), "");
    EXPECT_EQ(rele_->EnCola(1), 0u);
    AsdusRecibidos();
  }
}

// A pending read whose answer never reached the program, the device having
// handed its records out: whatever is asked next (all the events, the
// pending faults and historicals, tabulated data, a settings set, the active
// table), each question takes its own answer; the events come, once, at the
// next read of pending events, whatever its selection (here the first
// pending one), without asking the device, which gives them once. The read
// after asks the device again.
TEST_F(ServiciosCP30, RecordsAFailedReadLeftAreTakenByTheNextReadOfTheSameRecords) {
  constexpr uint8_t kPrimero = 130;
  constexpr uint8_t kPendientes = 132;
  constexpr uint8_t kTodos = 133;
  Orden("genera 1 72 20 3");
  Orden("genera 1 226 22 2");
  Orden("genera 1 78 21 2");
  const std::string sucesos = Estado("pendientes 72 20");
  const std::string faltas = Estado("pendientes 226 22");
  const std::string historicos = Estado("pendientes 78 21");
  ASSERT_NE(sucesos, "");
  // Every poll the device answers "no data" for a while: the read ends
  // without the events the device handed out.
  Orden("tras 1 72 1 sindatos 20");
  uint8_t o0 = 0;
  uint8_t o1 = 0;
  uint16_t tam = 0;
  std::vector<uint8_t> datos;
  PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
  EXPECT_TRUE(datos.empty());
  EXPECT_EQ(Estado("pendientes 72 20"), "");
  Orden("sindatos 0");

  ASSERT_TRUE(PideSucesosCP30_A072(s(), e(), kTodos, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_EQ(Hex(datos), Estado("registros 72 20"));
  ASSERT_TRUE(PideFaltasCP30_A075_A226(s(), e(), 226, 226, kPendientes, 22, nullptr, nullptr, &o0, &tam, &datos,
                                       nullptr));
  EXPECT_EQ(Hex(datos), faltas);
  ASSERT_TRUE(
      PideHistoricosCP30_A078(s(), e(), kPendientes, 21, nullptr, nullptr, &o0, &o1, &datos, nullptr, false));
  EXPECT_EQ(Hex(datos), historicos);
  ASSERT_TRUE(PideDatosTabuladosCP30_A078(s(), e(), kTodos, 40, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_EQ(Hex(datos), Estado("registros 78 40"));
  CNJAJS c = Pide(2, 1, {1});
  ASSERT_TRUE(PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr));
  EXPECT_EQ(Hex(c.grupoUnidad[0].imagen), Estado("imagen 2 1 1 0"));
  uint8_t tabla = 99;
  ASSERT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
  EXPECT_EQ(std::to_string(tabla), Estado("tabla"));
  AsdusRecibidos();

  ASSERT_TRUE(PideSucesosCP30_A072(s(), e(), kPrimero, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_EQ(Hex(datos), sucesos);
  const std::vector<std::string> asdus = AsdusRecibidos();
  EXPECT_EQ(std::count_if(asdus.begin(), asdus.end(), [](const std::string& a) { return a.rfind("48 ", 0) == 0; }),
            0);
  ASSERT_TRUE(PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_TRUE(datos.empty());
  EXPECT_EQ(rele_->EnCola(1), 0u);
}

// A pending read fails once the first message of its answer came; the next
// read asks for the first pending event only, while the device stays silent
// for a few more polls: that read polls for the rest of the answer it owes,
// taken as that answer's, numbered on, and gives every event once.
TEST_F(ServiciosCP30, TheRestOfAKeptAnswerPolledUnderAnotherSelectionIsTaken) {
  constexpr uint8_t kPrimero = 130;
  constexpr uint8_t kPendientes = 132;
  for (const int silencios : {0, 3, 4}) {
    SCOPED_TRACE(silencios);
    Orden("genera 1 72 20 40");
    const std::string sucesos = Estado("pendientes 72 20");
    ASSERT_GT(sucesos.size(), 3u * 246);  // two messages at least
    Orden("trasmensaje 1 72 2 silencio siempre");
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> primera;
    EXPECT_FALSE(PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &primera, nullptr));
    EXPECT_EQ(Estado("pendientes 72 20"), "");
    Orden("silencio 0");
    if (silencios > 0) Orden("silencio " + std::to_string(silencios));
    std::vector<uint8_t> datos;
    for (int i = 0; i < 4 && datos.empty(); ++i) {
      PideSucesosCP30_A072(s(), e(), kPrimero, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
    }
    EXPECT_EQ(Hex(datos), sucesos);
    EXPECT_FALSE(RegistrosEntregadosPerdidos());
    EXPECT_EQ(RespuestasGuardadas(d()), 0);
    EXPECT_EQ(rele_->EnCola(1), 0u);
  }
}

// The answer kept for a read starts at its first message: messages of the
// same TypeID and INF numbered otherwise, left in front of it from an
// answer the program never asked for, are not taken for it.
TEST_F(ServiciosCP30, AKeptAnswerStartsAtItsFirstMessage) {
  constexpr uint8_t kPendientes = 132;
  Orden("genera 1 72 20 3");
  const std::string sucesos = Estado("pendientes 72 20");
  Orden("clase1 1 48 81 48 01 fe 14 82 01 0d 00 00 00 00 00 00 00 00 00 00 00 00 00");
  Orden("clase1 1 48 81 48 01 fe 14 03 01 0d 00 00 00 00 00 00 00 00 00 00 00 00 00");
  Orden("tras 1 72 1 sindatos 20");
  uint8_t o0 = 0;
  uint8_t o1 = 0;
  std::vector<uint8_t> datos;
  PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
  EXPECT_TRUE(datos.empty());
  Orden("sindatos 0");
  ASSERT_TRUE(PideSucesosCP30_A072(s(), e(), kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_EQ(Hex(datos), sucesos);
  EXPECT_EQ(Estado("pendientes 72 20"), "");
  EXPECT_EQ(rele_->EnCola(1), 0u);
}

TEST_F(ServiciosCP30, LongRecordAnswersAreGatheredWithoutTheirRepeatedHeads) {
  // Events over several messages, and faults over 132 messages whose numbers
  // start again after 127.
  Orden("genera 1 72 20 100");
  uint8_t o0 = 0;
  uint8_t o1 = 0;
  std::vector<uint8_t> datos;
  ASSERT_TRUE(PideSucesosCP30_A072(s(), e(), 0x85, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr));
  EXPECT_EQ(datos.size(), 103u * 13u);
  EXPECT_EQ(Hex(datos), Estado("registros 72 20"));
  AsdusRecibidos();

  Orden("genera 1 226 22 398");
  uint16_t tam = 0;
  ASSERT_TRUE(PideFaltasCP30_A075_A226(s(), e(), 226, 226, 0x85, 22, nullptr, nullptr, &o0, &tam, &datos, nullptr));
  EXPECT_EQ(tam, 80);
  EXPECT_EQ(datos.size(), 400u * 80u);
  EXPECT_EQ(Hex(datos), Estado("registros 226 22"));
  // 3 + 32000 octets: 246 in the first message, 243 in each of the others.
  EXPECT_EQ(AsdusRecibidos().size(), 2u);  // the request and the active table
  EXPECT_EQ(estado_.textos.back(), "32003 bytes recibidos");
}

// A busy device, or one without data for the request, has no records; one
// that refuses the request fails it, and not by a time-out. Neither is
// followed by the active-table request.
TEST_F(ServiciosCP30, BusyOrRefusingDeviceHasNoRecords) {
  const std::pair<const char*, bool> casos[] = {
      {"ocupadoequipo 1 1", true}, {"negativo 1 72", true}, {"rechaza 1 72 21", false}};
  for (const auto& [orden, resultado] : casos) {
    Orden(orden);
    uint8_t o0 = 9;
    uint8_t o1 = 9;
    std::vector<uint8_t> datos = {1, 2, 3};
    int time_out = 0;
    EXPECT_EQ(PideSucesosCP30_A072(s(), e(), 0x85, 20, nullptr, nullptr, &o0, &o1, &datos, &time_out), resultado)
        << orden;
    EXPECT_TRUE(datos.empty()) << orden;
    EXPECT_EQ(time_out, 0) << orden;
    EXPECT_EQ(AsdusRecibidos().size(), 1u) << orden;
  }
}

TEST_F(ServiciosCP30, HistoryBandsAreDumpedToTheTraceOnly) {
  ActivaTraza(true, "traza.txt");
  uint8_t o0 = 0;
  uint8_t les = 0;
  std::vector<uint8_t> datos;
  EXPECT_FALSE(PideHistoricosCP30_A078(s(), e(), 0x85, 21, nullptr, nullptr, &o0, &les, &datos, nullptr, true));
  ActivaTraza(false, "traza.txt");
  EXPECT_EQ(Bytes(AsdusRecibidos().front()).at(5), 247);  // INF 247, whatever the caller's
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"*longitudTotal=63, *LES=63"});
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // Columns padded to 30, 9, 7, 7, 7 and, for each band, 5, 10 and 6.
  auto columna = [](const std::string& texto, size_t ancho) { return texto + std::string(ancho - texto.size(), ' '); };
  const std::string titulos = columna("|Fecha/hora", 30) + columna("|N.B.s", 9) + columna("|idMag", 7) +
                              columna("|nMST", 7) + columna("|nMBT", 7) + columna("|iB1", 5) + columna("|TB1", 10) +
                              columna("|VB1", 6) + columna("|iB2", 5);
  EXPECT_NE(traza.find(titulos), std::string::npos);
  const std::string valores = columna("14/03/0024 10:15:21.500", 30) + columna("2", 9) + columna("1", 7) +
                              columna("3", 7) + columna("2", 7) + columna("1", 5) + columna("1000", 10) +
                              columna("400", 6) + columna("2", 5) + columna("2000", 10) + columna("401", 6);
  EXPECT_NE(traza.find(valores), std::string::npos);
}

// --- files ---

TEST_F(ServiciosCP30, FilesByInformationNumberArriveWhole) {
  struct Caso {
    const char* nombre;
    std::function<bool(std::vector<uint8_t>*)> pide;
    const char* consulta;
    const char* peticion;
  };
  const Caso casos[] = {
      {"profile report",
       [&](std::vector<uint8_t>* f) { return PideFicheroPerfilInformeCP30_A179_INF10(d(), 1, f, nullptr); },
       "fichero 10", "b3 81 b3 01 fe 0a"},
      {"general information",
       [&](std::vector<uint8_t>* f) { return PideFicheroInformacionGeneralCP30_A179_INF11(d(), 1, f, nullptr); },
       "fichero 17", "b3 81 b3 01 fe 11"},
      {"configuration",
       [&](std::vector<uint8_t>* f) { return PideFicheroConfiguracionCP30_A179_INF12(d(), 1, f, nullptr); },
       "fichero 12", "b3 81 b3 01 fe 0c"},
      {"model code", [&](std::vector<uint8_t>* f) { return PideFicheroCP30_A179_INF13(d(), 1, f, nullptr); },
       "fichero 13", "b3 81 b3 01 fe 0d"},
  };
  for (const Caso& c : casos) {
    std::vector<uint8_t> fichero;
    ASSERT_TRUE(c.pide(&fichero)) << c.nombre;
    EXPECT_EQ(Hex(fichero), Estado(c.consulta)) << c.nombre;
    EXPECT_EQ(AsdusRecibidos(), std::vector<std::string>{c.peticion}) << c.nombre;
  }

  // The user curve goes to a file.
  const std::string curva = (dir() / "curva.crv").string();
  ASSERT_TRUE(PideFicheroCurvaUsuarioCP30_A179_INF14(d(), 1, curva.c_str(), nullptr));
  const std::string escrito = prueba::LeeFichero(curva);
  EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(escrito.data()), escrito.size()), Estado("fichero 14"));

  // The language record, and the matriculation without its first octet.
  uint8_t registro[TAM_REGISTRO_IDIOMA] = {};
  uint32_t longitud = 0;
  ASSERT_TRUE(PideFicheroIdiomaCP30_A179_INF16(s(), e(), registro, &longitud, nullptr));
  EXPECT_EQ(longitud, 26u);
  EXPECT_EQ(Hex(registro, 26), Estado("fichero 16"));
  std::vector<uint8_t> matricula;
  ASSERT_TRUE(PideFicheroMatriculaCP30_A179_INF101(d(), 1, &matricula, nullptr));
  EXPECT_EQ(AsdusRecibidos().back(), "b3 81 b3 01 ff 65");
  EXPECT_EQ("02 " + Hex(matricula), Estado("fichero 101"));
}

TEST_F(ServiciosCP30, FileSendIsTakenOrRefusedWithItsCode) {
  std::vector<uint8_t> fichero(600);
  for (size_t i = 0; i < fichero.size(); ++i) fichero[i] = static_cast<uint8_t>(i * 3);
  const uint32_t t_mensaje = d()->t_mensaje;
  int too = -1;
  ASSERT_TRUE(EnviaFicheroGenerico(s(), e(), 7, fichero.data(), 600, &too, 254, false));
  EXPECT_EQ(too, 0);
  EXPECT_EQ(Estado("recibido 7"), Hex(fichero));
  EXPECT_EQ(d()->t_mensaje, t_mensaje);
  // Three messages of 246, 246 and 108 octets; the progress in octets sent.
  const std::vector<std::string> asdus = AsdusRecibidos();
  ASSERT_EQ(asdus.size(), 3u);
  EXPECT_EQ(asdus[0].substr(0, 20), "b4 81 b4 01 fe 07 81");
  EXPECT_EQ(Bytes(asdus[2]).size(), 7u + 108u);
  EXPECT_EQ(estado_.textos, (std::vector<std::string>{".246", ".492", ".600"}));

  Orden("rechaza 1 180 207");
  EXPECT_FALSE(EnviaFicheroGenerico(s(), e(), 8, fichero.data(), 600, &too, 254, false));
  EXPECT_EQ(too, 207);
  EXPECT_EQ(Estado("recibido 8"), "-");
  EXPECT_EQ(envio_cancelado(), 0);
}

TEST_F(ServiciosCP30, CancelledFileSendIsMarkedAndReportedAsTaken) {
  std::vector<uint8_t> fichero(1000, 0x77);
  estado_.cancela_en = 2;
  int too = -1;
  EXPECT_TRUE(EnviaFicheroGenerico(s(), e(), 7, fichero.data(), 1000, &too, 254, true));
  EXPECT_EQ(too, 0);
  EXPECT_EQ(envio_cancelado(), 1);
  EXPECT_FALSE(platform::CancelIsOpen());
  EXPECT_EQ(AsdusRecibidos().size(), 1u);
  EXPECT_EQ(Estado("recibido 7"), "-");
}

// --- logic, configuration, signals, ratios, synchrophasors ---

TEST_F(ServiciosCP30, LogicProgramGoesInItsCheckedBlockAndComesBack) {
  const std::string digitos = "123456789";
  int too = -1;
  ASSERT_TRUE(EnviaFicheroConCrcCP30_A224(s(), e(), 2, reinterpret_cast<const uint8_t*>(digitos.data()), 9, &too));
  EXPECT_EQ(too, 0);
  EXPECT_EQ(AsdusRecibidos().front(),
            "e0 81 e0 01 fe 02 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 30 30 30 30 09 00 "
            "3d bb 31 32 33 34 35 36 37 38 39");
  EXPECT_EQ(Estado("logica 2"), "31 32 33 34 35 36 37 38 39");
  std::vector<uint8_t> programa;
  ASSERT_TRUE(PideLogicaCP30_A223(s(), e(), 2, &programa, nullptr));
  EXPECT_EQ(std::string(programa.begin(), programa.end()), digitos);
  EXPECT_EQ(AsdusRecibidos(), std::vector<std::string>{"df 81 df 01 fe 02"});

  // A longer program over several messages, and the device's own.
  std::vector<uint8_t> largo(700);
  for (size_t i = 0; i < largo.size(); ++i) largo[i] = static_cast<uint8_t>(i ^ 0x3C);
  ASSERT_TRUE(EnviaFicheroConCrcCP30_A224(s(), e(), 3, largo.data(), largo.size(), &too));
  EXPECT_EQ(too, 0);
  ASSERT_TRUE(PideLogicaCP30_A223(s(), e(), 3, &programa, nullptr));
  EXPECT_EQ(programa, largo);
  ASSERT_TRUE(PideLogicaCP30_A223(s(), e(), 0, &programa, nullptr));
  EXPECT_EQ(Hex(programa), Estado("logica 0"));
  // A kind without a program: no data.
  ASSERT_TRUE(PideLogicaCP30_A223(s(), e(), 9, &programa, nullptr));
  EXPECT_TRUE(programa.empty());
  // A refused block keeps the transfer's result and tells the code.
  Orden("rechaza 1 224 207");
  EXPECT_TRUE(EnviaFicheroConCrcCP30_A224(s(), e(), 2, largo.data(), 10, &too));
  EXPECT_EQ(too, 207);
  EXPECT_EQ(Estado("logica 2"), "31 32 33 34 35 36 37 38 39");
}

TEST_F(ServiciosCP30, InputOutputConfigurationsAreReadAndSent) {
  struct Lectura {
    uint8_t type_id;
    int id_esl;
    const char* consulta;
    const char* peticion;
  };
  const Lectura lecturas[] = {
      {155, 17, "configuracion 155 1", "9b 81 9b 01 fe 01"},
      {181, 33, "configuracion 181 1", "b5 81 b5 01 fe 01"},
      {181, 22, "configuracion 181 6", "b5 81 b5 01 ff 06"},
  };
  for (const Lectura& l : lecturas) {
    std::vector<uint8_t> datos;
    const uint8_t fun = l.id_esl == 22 ? 255 : 254;
    ASSERT_TRUE(PideConfiguracionESLCP30_A155_A181(s(), e(), l.type_id, l.id_esl, &datos, fun, nullptr));
    EXPECT_EQ(Hex(datos), Estado(l.consulta));
    EXPECT_EQ(AsdusRecibidos().front(), l.peticion);
  }

  // 300 octets: 2 of length and 243 of data, then the length again and 57.
  std::vector<uint8_t> cfg(300);
  for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i + 1);
  int too = -1;
  ASSERT_TRUE(EnviaConfiguracionESLCP30(s(), e(), 181, 300, cfg.data(), 300, &too));
  EXPECT_EQ(too, 0);
  const std::vector<std::string> asdus = AsdusRecibidos();
  ASSERT_EQ(asdus.size(), 2u);
  EXPECT_EQ(Bytes(asdus[0]).size(), 7u + 245u);
  EXPECT_EQ(asdus[1].substr(0, 26), "b5 81 b5 01 fe 2c 02 2c 01");
  EXPECT_EQ(Bytes(asdus[1]).size(), 7u + 59u);
  std::vector<uint8_t> leida;
  ASSERT_TRUE(PideConfiguracionESLCP30_A155_A181(s(), e(), 181, 300, &leida, 254, nullptr));
  EXPECT_EQ(leida, cfg);
  EXPECT_TRUE(TextosCajas().empty());

  // The device's answers to a send.
  struct Respuesta {
    int codigo;
    bool resultado;
    int too;
    const char* caja;
  };
  const Respuesta respuestas[] = {
      {204, false, 204, "Opción configuración Entradas no seleccionada\nNo se modifican"},
      {205, true, 0, "Error 205??"},
      {207, false, 207, "Opción configuración Salidas y Leds no seleccionada\nNo se modifican"},
      {206, true, 206, nullptr},
  };
  for (const Respuesta& r : respuestas) {
    Orden("rechaza 1 155 " + std::to_string(r.codigo));
    const size_t cajas = TextosCajas().size();
    EXPECT_EQ(EnviaConfiguracionESLCP30(s(), e(), 155, 17, cfg.data(), 10, &too), r.resultado) << r.codigo;
    EXPECT_EQ(too, r.too) << r.codigo;
    if (r.caja != nullptr) {
      ASSERT_EQ(TextosCajas().size(), cajas + 1) << r.codigo;
      EXPECT_EQ(TextosCajas().back(), r.caja);
    } else {
      EXPECT_EQ(TextosCajas().size(), cajas);
    }
  }
  // Nothing to send.
  AsdusRecibidos();
  EXPECT_FALSE(EnviaConfiguracionESLCP30(s(), e(), 155, 17, cfg.data(), 0, &too));
  EXPECT_TRUE(AsdusRecibidos().empty());
}

TEST_F(ServiciosCP30, SignalsAreWrittenDigitalFirst) {
  std::vector<SENIAL_ESCRITA> analogicas = {{9, 0x1234}};
  std::vector<SENIAL_ESCRITA> digitales = {{7, 1}, {8, 0}};
  EXPECT_TRUE(EnviaSeniales(s(), e(), 1, &analogicas, &digitales));
  EXPECT_TRUE(analogicas.empty());
  EXPECT_TRUE(digitales.empty());
  EXPECT_EQ(Estado("seniales"), "d7=2 d8=1 a9=4660");

  // The first refused write ends the service.
  Orden("rechaza 1 232 40");
  analogicas = {{9, 1}};
  digitales = {{7, 1}, {8, 1}};
  EXPECT_FALSE(EnviaSeniales(s(), e(), 1, &analogicas, &digitales));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La logica no permite el mando, sd=7"});
  EXPECT_EQ(Estado("seniales"), "d7=2 d8=1 a9=4660 d7=2");
}

TEST_F(ServiciosCP30, RatiosAndSynchrophasorConfigurationArriveWhole) {
  std::vector<uint8_t> datos;
  ASSERT_TRUE(PideRelacionesTransformacionCP30_A220(s(), e(), &datos, nullptr));
  EXPECT_EQ(Hex(datos), Estado("relaciones"));
  EXPECT_EQ(datos.size(), 32u);
  EXPECT_EQ(AsdusRecibidos().front(), "dc 81 dc 01 fe 00");

  ERROR_P30 error;
  ASSERT_TRUE(PideConfiguracionSincrofasoresCP30_A230(s(), e(), &datos, 5, &error));
  EXPECT_EQ(Hex(datos), Estado("sincrofasores 5"));
  EXPECT_EQ(datos.size(), 114u);  // two phasors and one analog value
  // Urgent requests: the first carries the ASDU.
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_FALSE(registro.empty());
  EXPECT_NE(registro[0].find("68 08 08 68 76 01 e6 81 e6 01 ff 05"), std::string::npos);
}

// The answer lost once and said again to the poll tried again: the caller
// gets the device's refusal, not the lost try's time-out.
TEST_F(ServiciosCP30, RefusalThatCameOnTheSecondPollIsNotATimeOut) {
  Orden("rechaza 1 68 53");
  Orden("trasmensaje 1 68 1 silencio 1");
  int time_out = 0;
  EXPECT_EQ(CambiaTablaCP30_A068(s(), e(), 1, &time_out), 53);
  EXPECT_EQ(time_out, 0);
  EXPECT_EQ(Estado("tabla"), "0");
}

// --- a silent device and answers that cannot be used ---

class ServiciosCP30SinEquipo : public ServiciosCP30 {
 protected:
  bool ConEquipo() const override { return false; }
};

TEST_F(ServiciosCP30SinEquipo, SilentDeviceLeavesTheTimeOut) {
  Orden("silencio 1000");
  struct Caso {
    const char* nombre;
    std::function<bool(int*)> pide;
  };
  const Caso casos[] = {
      {"table", [&](int* t) { return CambiaTablaCP30_A068(s(), e(), 1, t) == 0; }},
      {"order", [&](int* t) { return EjecutaOrdenCP30_A121(s(), e(), 1, 1, 255, t) == 0; }},
      {"set",
       [&](int* t) {
         CNJAJS c = Pide(2, 1, {1});
         return PideConjuntoAjustesCP30_A067(s(), e(), &c, t);
       }},
      {"set send",
       [&](int* t) {
         CNJAJS c;
         return EnviaConjuntoAjustesCP30_A065(s(), e(), c, t, 0);
       }},
      {"events",
       [&](int* t) {
         return PideSucesosCP30_A072(s(), e(), 0, 20, nullptr, nullptr, nullptr, nullptr, nullptr, t);
       }},
      {"file", [&](int* t) { return PideFicheroCP30_A179_INF13(d(), 1, nullptr, t); }},
      {"file send", [&](int* t) { return EnviaFicheroGenerico(s(), e(), 1, nullptr, 0, t, 254, false); }},
  };
  for (const Caso& c : casos) {
    int time_out = 0;
    EXPECT_FALSE(c.pide(&time_out)) << c.nombre;
    EXPECT_EQ(time_out, 1) << c.nombre;
  }
  ERROR_P30 error;
  uint8_t tabla = 0;
  EXPECT_FALSE(PideTablaActivaCP30_A069(s(), e(), &tabla, &error));
  EXPECT_EQ(error.codigo, ERR_NOCONEXION);
  error = ERROR_P30{};
  std::vector<uint8_t> datos = {1};
  EXPECT_FALSE(PideConfiguracionSincrofasoresCP30_A230(s(), e(), &datos, 5, &error));
  EXPECT_EQ(error.codigo, ERR_NOCONEXION);
  EXPECT_TRUE(datos.empty());
  // The language record: a time-out is the one failure that is not covered
  // by the default record.
  error = ERROR_P30{};
  uint8_t registro[TAM_REGISTRO_IDIOMA];
  EXPECT_FALSE(PideFicheroIdiomaCP30_A179_INF16(s(), e(), registro, nullptr, &error));
  EXPECT_EQ(error.codigo, ERR_NOCONEXION);
}

// Each answer announces more than it holds, or cannot be walked: it is
// refused with ERRFMT, and nothing is read past what came (the sanitizers
// watch).
TEST_F(ServiciosCP30SinEquipo, TruncatedAndInconsistentAnswersAreRefused) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> respuesta;  // ASDUs queued as class 1 data
    std::function<bool()> pide;
  };
  auto conjunto = [&](int entradas) {
    return [&, entradas]() {
      std::vector<uint8_t> g;
      for (int i = 0; i < entradas; ++i) g.push_back(static_cast<uint8_t>(i + 1));
      CNJAJS c = Pide(2, 1, g);
      return PideConjuntoAjustesCP30_A067(s(), e(), &c, nullptr);
    };
  };
  auto valores = [&](uint8_t type_id) {
    return [&, type_id]() {
      std::vector<uint8_t> v;
      return PideValoresAjustesCP30_A127_A227(s(), e(), &v, type_id, type_id, 254, 220, nullptr, 0);
    };
  };
  auto sucesos = [&]() {
    std::vector<uint8_t> v;
    return PideSucesosCP30_A072(s(), e(), 0, 20, nullptr, nullptr, nullptr, nullptr, &v, nullptr);
  };
  auto faltas = [&]() {
    std::vector<uint8_t> v;
    return PideFaltasCP30_A075_A226(s(), e(), 226, 226, 0, 22, nullptr, nullptr, nullptr, nullptr, &v, nullptr);
  };
  auto fichero = [&]() {
    std::vector<uint8_t> f;
    return PideFicheroPerfilInformeCP30_A179_INF10(d(), 1, &f, nullptr);
  };
  auto logica = [&]() {
    std::vector<uint8_t> f;
    return PideLogicaCP30_A223(s(), e(), 0, &f, nullptr);
  };
  const std::string ceros21 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const Caso casos[] = {
      {"set: image cut at the last message", {"41 81 41 01 fe 00 01 02 01 01 00 0a 00 aa bb"}, conjunto(1)},
      {"set: more groups than asked", {"41 81 41 01 fe 00 01 02 01 01 00 01 00 aa 02 00 01 00 bb"}, conjunto(1)},
      {"set: group header cut", {"41 81 41 01 fe 00 01 02 01 01 01 0a"}, conjunto(1)},
      {"set: continuation without its head", {"41 81 41 01 fe 00 81 02 01 01 00 0a 00 aa", "41 81 41 01 fe 00 02 02 01"},
       conjunto(1)},
      {"values 127: length past the values", {"7f 81 7f 01 fe dc 01 01 0a 11 22"}, valores(127)},
      {"values 225: no length", {"e1 81 e1 01 fe dc 01 01 05"}, valores(225)},
      {"values 225: length past the values", {"e1 81 e1 01 fe dc 01 01 10 00 aa"}, valores(225)},
      {"events: records of size 0", {"48 81 48 01 fe 14 01 01 00 aa bb"}, sucesos},
      {"events: last record cut", {"48 81 48 01 fe 14 01 01 04 aa bb cc dd ee"}, sucesos},
      {"events: no head", {"48 81 48 01 fe 14 01 01"}, sucesos},
      {"faults 226: later message shorter than its head", {"e2 81 e2 01 fe 16 81 01 02 00 aa bb", "e2 81 e2 01 fe 16 02 01"},
       faltas},
      {"file: length past the file", {"b3 81 b3 01 ff 0a 01 64 00 00 00 41 42 43"}, fichero},
      {"file: no length", {"b3 81 b3 01 ff 0a 01 03 00"}, fichero},
      {"logic: block shorter than its header", {"df 81 df 01 fe 00 01 00 00 00"}, logica},
      {"logic: length past the block", {"df 81 df 01 fe 00 01 " + ceros21 + " 30 30 30 30 05 00 00 00 41 42"}, logica},
      {"configuration: length past the data",
       {"9b 81 9b 01 fe 01 01 09 00 01 02"},
       [&]() {
         std::vector<uint8_t> v;
         return PideConfiguracionESLCP30_A155_A181(s(), e(), 155, 17, &v, 254, nullptr);
       }},
      {"ratios: a ratio cut",
       {"dc 81 dc 01 fe 00 01 90 01 00 00 d0 07"},
       [&]() {
         std::vector<uint8_t> v;
         return PideRelacionesTransformacionCP30_A220(s(), e(), &v, nullptr);
       }},
      {"active table: empty answer",
       {"45 81 45 01 ff 00"},
       [&]() {
         uint8_t t = 0;
         return PideTablaActivaCP30_A069(s(), e(), &t, nullptr);
       }},
      {"matriculation: shorter than 129",
       {"b3 81 b3 01 ff 65 01 02 49 00 00 01"},
       [&]() {
         std::vector<uint8_t> v;
         return PideFicheroMatriculaCP30_A179_INF101(d(), 1, &v, nullptr);
       }},
      {"model code: announces 37 octets",
       {"b3 81 b3 01 ff 0d 01 25 00 00 00 41 41 41 41 41 41 41 41 41 41"},
       [&]() {
         std::vector<uint8_t> v;
         return PideFicheroCP30_A179_INF13(d(), 1, &v, nullptr);
       }},
  };
  for (const Caso& c : casos) {
    for (const std::string& r : c.respuesta) Orden("clase1 1 " + r);
    PonErrorEnlace(ERR_ENLACE_OK);
    EXPECT_FALSE(c.pide()) << c.nombre;
    EXPECT_EQ(ErrorEnlace(), ERRFMT) << c.nombre;
    // Whatever the service left unread goes, so that the next case starts
    // clean; its answer is queued before its question, which the link would
    // otherwise empty as one left by this failure.
    while (rele_->EnCola(1) > 0) {
      int l = 0;
      procome_30s_request_data_class_1(d(), 1, nullptr, 0, &l);
    }
    d()->debido.CierraIntercambio(1);
  }
}

// Regression: the settings-set request reserved no real length, so a device
// whose messages announced more kept it polling for ever. Messages that add
// nothing end it at once; messages that add a little, at the most a set of
// the groups asked can hold.
TEST_F(ServiciosCP30SinEquipo, SettingsSetAnswerThatNeverEndsIsStopped) {
  struct Caso {
    int tam;             // payload octets of each message
    std::size_t tramas;  // at most, with the request
  } casos[] = {
      {2, 3},                                         // a set and table, then nothing more
      {246, 2 + LongitudReservadaConjunto(1) / 240},  // 240 image octets a message
  };
  for (const Caso& c : casos) {
    Orden("multi 1 1000 41814101fe00 " + std::to_string(c.tam));
    // The set, table and first group the made-up first message names.
    CNJAJS conjunto = Pide(7, 10, {0x0d});
    conjunto.grupoUnidad[0].unidad = 0x10;
    EXPECT_FALSE(PideConjuntoAjustesCP30_A067(s(), e(), &conjunto, nullptr)) << c.tam;
    EXPECT_EQ(ErrorEnlace(), ERREXCESO) << c.tam;
    EXPECT_LE(rele_->Registro().size(), c.tramas) << c.tam;
    rele_.reset();
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    // A new device: nothing of the last one is left to empty.
    d()->debido.CierraIntercambio(1);
    CierraCanalDeComunicaciones(d());
    prueba::LineaTcpRele(d(), *rele_, 300);
    ASSERT_TRUE(AbreCanalCOM(d(), false));
  }
}

TEST_F(ServiciosCP30SinEquipo, AnswerCodesThatCannotBeReadAreRefused) {
  // A settings-set answer without its group, unit and order.
  Orden("finenvio 1 42 81 42 01 fe 00 d0");
  CNJAJS c;
  int too = -1;
  EXPECT_FALSE(EnviaConjuntoAjustesCP30_A065(s(), e(), c, &too, 0));
  EXPECT_EQ(ErrorEnlace(), ERRFMT);
  EXPECT_EQ(too, -1);
  EXPECT_EQ(Mask_TOO_asdu66(), 0u);
  // An order answer without its CIN.
  Orden("clase1 1 79 01 79 01 ff 00 03 00 01");
  EXPECT_EQ(EjecutaOrdenCP30_A121(s(), e(), 3, 1, 255, nullptr), 1);
  EXPECT_EQ(ErrorEnlace(), ERRFMT);
}

TEST_F(ServiciosCP30SinEquipo, MatriculationOfAnotherLengthIsReported) {
  std::string r = "b3 81 b3 01 ff 65 01 02";
  for (int i = 0; i < 129; ++i) r += " 11";  // 130 octets
  Orden("clase1 1 " + r);
  std::vector<uint8_t> matricula;
  EXPECT_TRUE(PideFicheroMatriculaCP30_A179_INF101(d(), 1, &matricula, nullptr));
  EXPECT_EQ(matricula, std::vector<uint8_t>(128, 0x11));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("rlng == 1 + 4 * 32"), std::string::npos);
}

TEST_F(ServiciosCP30SinEquipo, LanguageRecordThatCannotBeUsedGivesTheDefault) {
  const char* respuestas[] = {
      "b3 81 b3 01 ff 10 01 1e 00 00 00 01 02",  // announces 30 octets, holds 2
      "b3 81 b3 01 ff 10 01 1c 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a "
      "1b 1c",  // 28 octets: more than the record
  };
  for (const char* r : respuestas) {
    Orden(std::string("clase1 1 ") + r);
    uint8_t registro[TAM_REGISTRO_IDIOMA] = {};
    uint32_t longitud = 0;
    EXPECT_TRUE(PideFicheroIdiomaCP30_A179_INF16(s(), e(), registro, &longitud, nullptr));
    EXPECT_EQ(Hex(registro, 26), "ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff ff");
    EXPECT_EQ(longitud, 26u);
  }
}

// Answers of one kind in turn, each shorter than the one before: a read
// gives only what its own answer brought, never octets an earlier, longer
// answer left behind, and an answer that announces more than it holds is
// refused, not completed from them.
TEST_F(ServiciosCP30SinEquipo, ShorterAnswerAfterALongerOneBringsOnlyItsOwnOctets) {
  using Pide = std::function<bool(std::vector<uint8_t>*)>;
  const Pide ratios = [&](std::vector<uint8_t>* v) {
    return PideRelacionesTransformacionCP30_A220(s(), e(), v, nullptr);
  };
  const Pide configuracion = [&](std::vector<uint8_t>* v) {
    return PideConfiguracionESLCP30_A155_A181(s(), e(), 155, 17, v, 254, nullptr);
  };
  const Pide valores = [&](std::vector<uint8_t>* v) {
    return PideValoresAjustesCP30_A127_A227(s(), e(), v, 127, 127, 254, 220, nullptr, 0);
  };
  struct Caso {
    const char* nombre;
    const Pide* pide;
    std::string respuesta;  // the ASDU queued as class 1 data
    bool aceptada;
    std::string esperado;  // what the read gives, in hexadecimal
  };
  const Caso casos[] = {
      {"ratios: four", &ratios, "dc 81 dc 01 fe 00 01 11 11 11 11 22 22 22 22 33 33 33 33 44 44 44 44", true,
       "11 11 11 11 22 22 22 22 33 33 33 33 44 44 44 44"},
      {"ratios: one", &ratios, "dc 81 dc 01 fe 00 01 55 55 55 55", true, "55 55 55 55"},
      {"ratios: none", &ratios, "dc 81 dc 01 fe 00 01", true, ""},
      {"configuration: six", &configuracion, "9b 81 9b 01 fe 01 01 06 00 a1 a2 a3 a4 a5 a6", true,
       "a1 a2 a3 a4 a5 a6"},
      {"configuration: two", &configuracion, "9b 81 9b 01 fe 01 01 02 00 b1 b2", true, "b1 b2"},
      {"configuration: announces six, holds one", &configuracion, "9b 81 9b 01 fe 01 01 06 00 c1", false, ""},
      {"values: four", &valores, "7f 81 7f 01 fe dc 01 01 04 a1 a2 a3 a4", true, "a1 a2 a3 a4"},
      {"values: announces four, holds one", &valores, "7f 81 7f 01 fe dc 01 01 04 b1", false, ""},
  };
  for (const Caso& c : casos) {
    Orden("clase1 1 " + c.respuesta);
    PonErrorEnlace(ERR_ENLACE_OK);
    std::vector<uint8_t> leido = {0xEE};
    EXPECT_EQ((*c.pide)(&leido), c.aceptada) << c.nombre;
    if (!c.aceptada) {
      EXPECT_EQ(ErrorEnlace(), ERRFMT) << c.nombre;
    }
    EXPECT_EQ(Hex(leido), c.esperado) << c.nombre;
  }
}

// An answer larger than its buffer is stopped by the link's protection.
TEST_F(ServiciosCP30SinEquipo, FileLargerThanItsBufferIsStopped) {
  std::string r = "b3 81 b3 01 ff 0a 01 64 00 00 00";
  for (int i = 0; i < 100; ++i) r += " 41";
  Orden("clase1 1 " + r);
  std::vector<uint8_t> f;
  EXPECT_FALSE(PideFicheroPerfilInformeCP30_A179_INF10(d(), 1, &f, nullptr));
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Buffer overflow protection."});
}

}  // namespace
