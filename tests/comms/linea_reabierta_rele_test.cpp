// A line whose far end went away in the middle of a run, opened again by
// the next question, against the test relay over loopback TCP: what the
// device still owed is polled for first, then its link is reset and it
// identifies before anything new is asked; and the records polled on the
// line opened again go only to the device that identifies there. A
// forwarder in front of the relays stands for a terminal server whose line
// may lead to another device once the connection was cut.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

using prueba::ReleProceso;

namespace {

const char kEquipo[] = SETARA_DIR_DATOS "/rele/LPDF7200.txt";
const std::string kIdentidad = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const std::string kOtra = "05 81 04 01 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 03";
constexpr uint8_t kPendientes = 132;

// A TCP forwarder on loopback: one connection at a time, each led to the
// port it is told when the connection comes; a cut closes both sides.
class Reenviador {
 public:
  explicit Reenviador(uint16_t destino) : destino_(destino) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    listo_ = escucha_ >= 0 && ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
             ::listen(escucha_, 4) == 0 && ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    puerto_ = ntohs(a.sin_port);
    if (listo_) hilo_ = std::thread([this] { Corre(); });
  }
  ~Reenviador() {
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (escucha_ >= 0) ::close(escucha_);
  }
  Reenviador(const Reenviador&) = delete;
  Reenviador& operator=(const Reenviador&) = delete;

  bool Listo() const { return listo_; }
  uint16_t puerto() const { return puerto_; }
  // The next connection goes to this port.
  void Dirige(uint16_t destino) { destino_ = destino; }
  // Closes the connection under way, and waits until it is closed.
  bool Corta() {
    corta_ = true;
    for (int i = 0; i < 2000 && corta_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !corta_;
  }

 private:
  static int Conecta(uint16_t puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(puerto);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    if (s >= 0) ::close(s);
    return -1;
  }
  // Whatever one side can give goes to the other; false when one closed.
  static bool Pasa(int de, int a) {
    char bytes[4096];
    const ssize_t n = ::read(de, bytes, sizeof bytes);
    if (n <= 0) return false;
    for (ssize_t hecho = 0; hecho < n;) {
      const ssize_t w = ::write(a, bytes + hecho, static_cast<std::size_t>(n - hecho));
      if (w <= 0) return false;
      hecho += w;
    }
    return true;
  }
  void Corre() {
    int cliente = -1;
    int rele = -1;
    auto cierra = [&] {
      if (cliente >= 0) ::close(cliente);
      if (rele >= 0) ::close(rele);
      cliente = rele = -1;
    };
    while (!fin_) {
      if (corta_) {
        cierra();
        corta_ = false;
      }
      pollfd fds[3] = {{escucha_, POLLIN, 0}, {cliente, POLLIN, 0}, {rele, POLLIN, 0}};
      if (::poll(fds, 3, 5) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        const int c = ::accept(escucha_, nullptr, nullptr);
        cierra();
        cliente = c;
        rele = Conecta(destino_);
        if (rele < 0) cierra();
        continue;
      }
      if (cliente >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Pasa(cliente, rele)) cierra();
      if (rele >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Pasa(rele, cliente)) cierra();
    }
    cierra();
  }

  int escucha_ = -1;
  uint16_t puerto_ = 0;
  bool listo_ = false;
  std::atomic<uint16_t> destino_;
  std::atomic<bool> corta_{false};
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

// The records of an answer, each as its octets in hexadecimal, sorted.
std::vector<std::string> Registros(const std::vector<uint8_t>& datos, std::size_t tam = 13) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i + tam <= datos.size(); i += tam) r.push_back(prueba::Hex(datos.data() + i, tam));
  std::sort(r.begin(), r.end());
  return r;
}

// What a frame the relay received is: a reset of the link, a class 1 poll,
// or the user data of a question (its TypeID).
std::string QueEs(const std::string& hex) {
  std::vector<uint8_t> b;
  try {
    b = prueba::Bytes(hex);
  } catch (const std::invalid_argument&) {
    return "?";  // a spoiled message, or another note of the relay
  }
  if (b.size() > 10 && b[0] != 0x10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);  // the prefix
  if (b.size() == 5 && b[0] == 0x10) {
    if ((b[1] & 0x0F) == 0) return "reset";
    if ((b[1] & 0x0F) == 10) return "sondeo";
    return "fija";
  }
  if (b.size() > 6 && b[0] == 0x68) return "asdu " + std::to_string(b[6]);
  return "?";
}

class LineaReabiertaRele : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    FijaRelojComms(&reloj_);
    for (auto* r : {&rele_a_, &rele_b_}) {
      *r = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
      ASSERT_TRUE((*r)->Listo());
      ASSERT_TRUE((*r)->Orden(std::string("equipo 1 ") + kEquipo));
    }
    ASSERT_TRUE(rele_a_->Orden("identidad 1 " + kIdentidad));
    ASSERT_TRUE(rele_b_->Orden("identidad 1 " + kOtra));
    equipo_.dir = 1;
  }
  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_a_.reset();
    rele_b_.reset();
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  // The line to `puerto`, opened, and the device identified.
  void Abre(uint16_t puerto) {
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_a_, 500);
    d.puerto_tcp = puerto;
    d.t_primer_caracter = 500;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    char identificacion[64];
    ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  }

  std::vector<uint8_t> LeeSucesos(bool* resultado) {
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> datos;
    *resultado =
        PideSucesosCP30_A072(&sesion_, &equipo_, kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
    return datos;
  }

  static std::vector<uint8_t> Pendientes(ReleProceso& rele) {
    const std::string r = rele.Pregunta("estado 1 pendientes 72 20");
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // An events read of device A gives up once the device handed out the
  // first message of its answer: that message is kept, the rest owed.
  void LecturaRendida() {
    ASSERT_TRUE(rele_a_->Orden("trasmensaje 1 72 2 silencio siempre"));
    bool bien = true;
    LeeSucesos(&bien);
    EXPECT_FALSE(bien);
    ASSERT_EQ(RespuestasGuardadas(&sesion_.datos_com), 1);
    ASSERT_TRUE(rele_a_->Orden("silencio 0"));
  }

  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_a_;
  std::unique_ptr<ReleProceso> rele_b_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
};

// The connection is cut while the device owes the rest of an events
// answer. The next question (the active table's) opens the line again: the
// polls for what is owed go first, with the FCB they kept, then the link's
// reset and the identification, and only then the question. The device
// identifies as the one that handed the records out: the next events read
// gives every one of them once.
TEST_F(LineaReabiertaRele, WhatIsOwedIsPolledThenTheLinkIsResetAndTheDeviceIdentifiedBeforeTheQuestion) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());
  ASSERT_TRUE(rele_a_->Orden("cierra"));
  rele_a_->Registro();

  uint8_t tabla = 0;
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  std::vector<std::string> orden;
  for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
  const auto reset = std::find(orden.begin(), orden.end(), "reset");
  const auto pregunta = std::find(orden.begin(), orden.end(), "asdu 69");
  ASSERT_NE(pregunta, orden.end()) << testing::PrintToString(orden);
  ASSERT_LT(reset, pregunta) << testing::PrintToString(orden);
  EXPECT_EQ(orden.front(), "sondeo") << testing::PrintToString(orden);
  // The identification is polled for between the reset and the question.
  EXPECT_NE(std::find(reset, pregunta, "sondeo"), pregunta) << testing::PrintToString(orden);
  EXPECT_EQ(std::count(orden.begin(), orden.end(), "reset"), 1) << testing::PrintToString(orden);

  bool bien = false;
  EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_a));
  EXPECT_TRUE(bien);
  EXPECT_TRUE(Pendientes(*rele_a_).empty());
  // Nothing more is reset: the line opened again once.
  rele_a_->Registro();
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  for (const std::string& t : rele_a_->Registro()) EXPECT_NE(QueEs(t), "reset");
}

// Device A behind the forwarder hands out the first message of its events
// answer and falls silent; the forwarder then leads to device B (another
// identification, events of its own) and the connection is cut. The next
// events read opens the line again: what its polls get is held until the
// device identifies, and B's identification gives A's records up with the
// warning; the read shows B's events alone.
TEST_F(LineaReabiertaRele, RecordsPolledOnALineOpenedAgainGoOnlyToTheDeviceThatIdentifiesThere) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  ASSERT_TRUE(rele_b_->Orden("genera 1 72 20 3"));
  const std::vector<uint8_t> de_b = Pendientes(*rele_b_);
  ASSERT_FALSE(de_b.empty());
  Reenviador reenviador(rele_a_->puerto());
  ASSERT_TRUE(reenviador.Listo());
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());

  reenviador.Dirige(rele_b_->puerto());
  ASSERT_TRUE(reenviador.Corta());
  bool bien = false;
  const std::vector<uint8_t> leidos = LeeSucesos(&bien);
  EXPECT_TRUE(bien);
  EXPECT_EQ(Registros(leidos), Registros(de_b));
  EXPECT_TRUE(RegistrosEntregadosPerdidos());
  EXPECT_TRUE(Pendientes(*rele_b_).empty());
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
