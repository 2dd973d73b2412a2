// The link layer reading answers off a line, case by case as the bytes come:
// a socket pair stands for the line, the test writes what the device says.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

using prueba::Bytes;
using prueba::Hex;

namespace {

// Pauses between tries cost nothing.
class RelojSinPausas : public RelojComms {
 public:
  uint64_t AhoraMs() override { return sistema_.AhoraMs() + desfase_; }
  void Espera(uint32_t ms) override { desfase_ += ms; }

 private:
  RelojComms& sistema_ = ObtenRelojComms();
  uint64_t desfase_ = 0;
};

class EnlaceDesdeBytes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, par_), 0);
    datos_.tipo_de_Comunicacion = COM_LAN;
    datos_.t_mensaje_red = 40;
    datos_.hSock = par_[0];
    FijaRelojComms(&reloj_);
  }
  void TearDown() override {
    if (dispositivo_.joinable()) dispositivo_.join();
    FijaRelojComms(nullptr);
    CierraCanalDeComunicaciones(&datos_);
    ::close(par_[1]);
    PruebaConEntorno::TearDown();
  }
  void Dispositivo(const std::string& hex) {
    const std::vector<uint8_t> b = Bytes(hex);
    ASSERT_EQ(::write(par_[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
  }
  // The device answers each question, once it has come, with the next of
  // these answers. Its thread may be slow to run on a loaded machine: the
  // line waits for an answer long enough that a late one is never taken for
  // none (which would send the question again).
  void Responde(std::vector<std::string> respuestas) {
    datos_.t_mensaje_red = 2000;
    dispositivo_ = std::thread([this, respuestas] {
      for (const std::string& r : respuestas) {
        pollfd p{par_[1], POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        uint8_t b[1024];
        const ssize_t n = ::read(par_[1], b, sizeof b);
        if (n <= 0) return;
        preguntas_.push_back(Hex(b, static_cast<std::size_t>(n)));
        const std::vector<uint8_t> a = Bytes(r);
        if (!a.empty() && ::write(par_[1], a.data(), a.size()) != static_cast<ssize_t>(a.size())) return;
      }
    });
  }
  // The questions the device got.
  std::vector<std::string> Preguntas() {
    if (dispositivo_.joinable()) dispositivo_.join();
    return preguntas_;
  }
  // What the program put on the line, with no device answering.
  std::string Enviado() {
    uint8_t b[1024];
    const ssize_t n = ::read(par_[1], b, sizeof b);
    return n > 0 ? Hex(b, static_cast<std::size_t>(n)) : "";
  }

  int par_[2] = {-1, -1};
  DatosCom datos_;
  RelojSinPausas reloj_;
  std::thread dispositivo_;
  std::vector<std::string> preguntas_;
};

TEST_F(EnlaceDesdeBytes, ReceivedAnswersAreCheckedAsTheyCome) {
  struct Caso {
    uint32_t tipo_red;
    const char* respuesta;
    int resultado;
    uint16_t error;
  } casos[] = {
      {LAN_USC_VANTOR, "02 00 00 00 00 00 05 00 00 00 10 00 01 01 16", RX_FIJA, 0},
      {LAN_USC_VANTOR, "03 00 00 00 00 00 01 00 00 00 e5", RX_CARACTER_SIMPLE, 0},
      {LAN_USC_VANTOR, "02 00 00 00 00 00 05 00 fe ff", RX_FALLO, ERRTOUT},  // no answer came
      {LAN_USC_VANTOR, "02 00 00 00 00 00 05 00 ff ff 10 00 01 01 16", RX_FALLO, ERRTOUT},
      {LAN_USC_VANTOR, "02 00 00 00 00 00 05 00 00 00 10 00", RX_FALLO, ERRTOUT},  // cut short
      {LAN_USC_VANTOR, "01 00 00 00 08 00 ff ff 00 00 68 07 07 68", RX_FALLO, ERRFMT},  // length past the buffer
      {LAN_USC_VANTOR, "01 00 00 00 08 00 0d 00 00 00 68 07 07 68 08 01 05 81 05 01 ff 93 16", RX_FALLO, ERRFMT},
      {LAN_TRANSPARENTE, "10 09 01 0a 16", RX_FIJA, 0},
      {LAN_TRANSPARENTE, "e5", RX_CARACTER_SIMPLE, 0},
      {LAN_TRANSPARENTE, "ff 00 10 00 01 01 16", RX_FIJA, 0},
      {LAN_TRANSPARENTE, "68 08 08 68 08 01 05 81 05 01 ff 00 94 16", RX_VARIABLE, 0},
      {LAN_TRANSPARENTE, "68 08 08 68 08 01 05 81 05 01 ff 00 95 16", RX_FALLO, ERRLRC},
      {LAN_TRANSPARENTE, "68 07 07 68 08 01 05 81 05 01 ff 93 16", RX_FALLO, ERRFMT},  // 13 bytes
      {LAN_TRANSPARENTE, "10 00 01 02 16", RX_FALLO, ERRLRC},
      {LAN_TRANSPARENTE, "", RX_FALLO, ERRTOUT},
  };
  for (const Caso& c : casos) {
    datos_.tipo_red = c.tipo_red;
    PonErrorEnlace(0);
    Dispositivo(c.respuesta);
    EXPECT_EQ(procome_basico_rx_frame_2(&datos_, 0), c.resultado) << c.respuesta;
    EXPECT_EQ(ErrorEnlace(), c.error) << c.respuesta;
  }
  int l = 0;
  UltimaTramaVariable(&l);
  EXPECT_EQ(l, 14);
  EXPECT_EQ(Hex(UltimaTramaFija(), 5), "10 00 01 01 16");
}

TEST_F(EnlaceDesdeBytes, NoDataAnswerEndsTheRequestWithoutRetry) {
  datos_.tipo_red = LAN_TRANSPARENTE;
  Responde({"10 09 01 0a 16", "10 09 01 0a 16"});
  int l = -1;
  EXPECT_FALSE(procome_30s_request_data_class_1(&datos_, 1, nullptr, 0, &l));
  EXPECT_EQ(ErrorEnlace(), ERRNACK);
  EXPECT_EQ(l, 0);
  ::shutdown(par_[0], SHUT_WR);  // the device stops waiting for a second try
  EXPECT_EQ(Preguntas(), std::vector<std::string>{"10 7a 01 7b 16"});
}

TEST_F(EnlaceDesdeBytes, ClassOneAnswerIsCopiedOnlyWhereItFits) {
  datos_.tipo_red = LAN_TRANSPARENTE;
  Responde({"68 08 08 68 08 01 05 81 05 01 ff 00 94 16", "68 08 08 68 08 01 05 81 05 01 ff 00 94 16"});
  uint8_t destino[8];
  int l = -1;
  EXPECT_FALSE(procome_30s_request_data_class_1(&datos_, 1, destino, sizeof destino - 1, &l));
  EXPECT_EQ(l, 0);
  EXPECT_EQ(TextosCajas().size(), 1u);  // reported, nothing written past the destination

  uint8_t amplio[8];
  EXPECT_TRUE(procome_30s_request_data_class_1(&datos_, 1, amplio, sizeof amplio, &l));
  EXPECT_EQ(l, 8);
  EXPECT_EQ(Hex(amplio, 8), "05 81 05 01 ff 00 94 16");
  EXPECT_EQ(Preguntas(), (std::vector<std::string>{"10 7a 01 7b 16", "10 5a 01 5b 16"}));
}

TEST_F(EnlaceDesdeBytes, SingleCharacterConfirmsAndBusyRefusesAtOnce) {
  datos_.tipo_red = LAN_TRANSPARENTE;
  Responde({"e5", "10 01 01 02 16", "10 10 01 11 16"});
  EXPECT_TRUE(procome_30s_reset_remote_link(&datos_, 1));
  EXPECT_FALSE(procome_30s_reset_remote_link(&datos_, 1));
  EXPECT_EQ(ErrorEnlace(), ERRBUSY);
  EXPECT_EQ(datos_.dfc, 0);
  EXPECT_TRUE(procome_30s_reset_remote_link(&datos_, 1));  // an ACK with DFC
  EXPECT_EQ(datos_.dfc, 1);
  EXPECT_EQ(Preguntas(), std::vector<std::string>(3, "10 40 01 41 16"));
}

TEST_F(EnlaceDesdeBytes, PrefixedFramesCarryThePrefixOnceOnEveryTry) {
  datos_.tipo_red = LAN_USC_VANTOR;
  // Request/respond makes three tries on a network line; nothing answers.
  const uint8_t* t = nullptr;
  const int n = ConstruyeTramaFija(1, FUNCION_PETICION_CLASE_1, 1, 0x20, &t);
  EXPECT_FALSE(procome_30s_request_respond_reintentos(&datos_, t, n));
  const std::string uno = "02 00 00 00 0a 00 05 00 ff ff 10 7a 01 7b 16";
  EXPECT_EQ(Enviado(), uno + " " + uno + " " + uno);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
