// The link against the test relay, end to end: over loopback TCP with the
// prefixed and the bare framing, and over a pseudo-terminal set like an
// installation's serial line (38,400 baud, 8 data bits, even parity, 1 stop
// bit, 3 tries 1,000 ms apart), each in polling and in threads mode. The
// deadlines are short so that silence costs little; the pauses between tries
// go through a clock that records them without waiting.

#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/relay/rele_tramas.h"
#include "tests/support/test_support.h"

using prueba::Bytes;
using prueba::Hex;
using prueba::ReleProceso;
using prueba::RelojSinPausas;

namespace {

struct Linea {
  ReleProceso::Linea tipo;
  bool hilos;
  const char* nombre;
};

void PrintTo(const Linea& linea, std::ostream* os) {
  *os << linea.nombre;
}

const Linea kLineas[] = {
    {ReleProceso::Linea::TcpPrefijo, false, "TcpPrefijadaPolling"},
    {ReleProceso::Linea::TcpPrefijo, true, "TcpPrefijadaHilos"},
    {ReleProceso::Linea::TcpTransparente, false, "TcpTransparentePolling"},
    {ReleProceso::Linea::TcpTransparente, true, "TcpTransparenteHilos"},
    {ReleProceso::Linea::Pty, false, "SeriePolling"},
    {ReleProceso::Linea::Pty, true, "SerieHilos"},
};

const char kAsduA[] = "05 81 05 01 ff 00 02 41 42 43";
const char kAsduB[] = "05 81 05 01 ff 00 02 44 45 46";

class EnlaceRele : public prueba::PruebaConEntorno, public ::testing::WithParamInterface<Linea> {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    FijaEsperaMaximaLectorMs(200);
    rele_ = std::make_unique<ReleProceso>(GetParam().tipo, "1,2");
    ASSERT_TRUE(rele_->Listo());
    datos_ = std::make_unique<DatosCom>();
    DatosCom& d = *datos_;
    if (Serie()) {
      prueba::LineaSerieRele(&d, *rele_, "COM31", 120);
    } else {
      prueba::LineaTcpRele(&d, *rele_, 200);
    }
    d.modo_hilos = GetParam().hilos ? 1 : 0;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
  }

  void TearDown() override {
    if (datos_) CierraCanalDeComunicaciones(datos_.get());
    platform::UnregisterSerialPort("COM31");
    FijaRelojComms(nullptr);
    FijaEsperaMaximaLectorMs(0);
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  bool Serie() const { return GetParam().tipo == ReleProceso::Linea::Pty; }
  bool Prefijada() const { return GetParam().tipo == ReleProceso::Linea::TcpPrefijo; }

  // A frame as it goes on this line.
  std::string EnLinea(const std::string& trama) const {
    if (!Prefijada()) return trama;
    rele::Bytes b;
    rele::DeHex(trama, &b);
    return rele::AHex(rele::ConPrefijo(b, 0xFFFF));
  }
  std::vector<std::string> EnLinea(std::initializer_list<std::string> tramas) const {
    std::vector<std::string> r;
    for (const std::string& t : tramas) r.push_back(EnLinea(t));
    return r;
  }

  // Answers whose last octet has left the relay since the last call; -1
  // when the relay does not say.
  int RespuestasSalidas() {
    std::istringstream in(rele_->Pregunta("tiempos"));
    std::string palabra;
    int n = -1;
    in >> palabra >> n;
    return palabra == "TIEMPOS" ? n : -1;
  }

  // Waits (at most 5 s) until `copias` copies of an answer frame have left
  // the relay since the last RespuestasSalidas and have come to this end:
  // on a bare line they are then read into the buffer or waiting on the
  // line (a pseudo-terminal hands them over a moment after they leave), but
  // the `leidas` the link read past; a prefixed line's receive keeps only
  // the frame it takes, and loopback TCP has the bytes here once they have
  // left.
  bool CopiasLlegadas(int copias, int leidas, const rele::Bytes& trama) {
    const int fd = Serie() ? datos_->hndl_port : datos_->hSock;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int salidas = 0;
    for (;;) {
      if (salidas < copias) {
        const int n = RespuestasSalidas();
        if (n < 0) return false;
        salidas += n;
      }
      int esperando = 0;
      if (::ioctl(fd, FIONREAD, &esperando) != 0) return false;
      const std::size_t aqui = datos_->n_cars_rec + static_cast<std::size_t>(esperando);
      const std::size_t faltan = static_cast<std::size_t>(std::max(copias - leidas, 0)) * trama.size();
      if (salidas >= copias && (Prefijada() || aqui >= faltan)) return true;
      if (std::chrono::steady_clock::now() > limite) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Encola(int dir, const char* asdu) { ASSERT_TRUE(rele_->Orden("clase1 " + std::to_string(dir) + " " + asdu)); }

  // Polls class 1 of an address; the ASDU received, or "" on failure.
  std::string Clase1(uint8_t dir) {
    uint8_t destino[256];
    int l = 0;
    if (!procome_30s_request_data_class_1(datos_.get(), dir, destino, sizeof destino, &l)) return "";
    EXPECT_GE(l, 4);
    EXPECT_EQ(destino[l - 1], 0x16);
    return Hex(destino, static_cast<std::size_t>(l - 2));
  }

  bool EnviaConfirmado(uint8_t dir, const char* asdu) {
    datos_->debido.Fcb(dir) ^= 0x20;
    const std::vector<uint8_t> a = Bytes(asdu);
    const uint8_t* t = nullptr;
    const int n = ConstruyeTramaVariable(dir, FUNCION_ENVIO_CONFIRMADO, 1, datos_->debido.Fcb(dir), a.data(),
                                         static_cast<int>(a.size()), &t);
    return procome_30s_send_confirm_reintentos(datos_.get(), t, n);
  }

  // Tries the line makes for a send/confirm, and the pauses between them.
  int IntentosEnvio() const { return Serie() ? 3 : 1; }
  std::vector<uint32_t> PausasEnvio() const { return Serie() ? std::vector<uint32_t>{1000, 1000} : std::vector<uint32_t>{}; }

  RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
  std::unique_ptr<DatosCom> datos_;
};

TEST_P(EnlaceRele, ResetAndClassOnePollsKeepTheFrameCountBitOfEachAddress) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 2));
  Encola(1, kAsduA);
  EXPECT_EQ(Clase1(1), kAsduA);
  // No data: the device's NACK ends the request at once, without retries.
  EXPECT_EQ(Clase1(1), "");
  EXPECT_EQ(ErrorEnlace(), ERRNACK);
  EXPECT_EQ(Clase1(2), "");
  EXPECT_EQ(datos_->debido.Fcb(1), 0x00);
  EXPECT_EQ(datos_->debido.Fcb(2), 0x20);
  const std::vector<std::string> recibidos = rele_->Registro();
  EXPECT_EQ(recibidos, EnLinea({"10 40 01 41 16", "10 40 02 42 16", "10 7a 01 7b 16", "10 5a 01 5b 16",
                                "10 7a 02 7c 16"}));
  EXPECT_TRUE(reloj_.Pausas().empty());

  // The relay's counters: the octets of the five messages in, their answers out.
  std::size_t entrada = 0;
  for (const std::string& m : recibidos) entrada += prueba::Bytes(m).size();
  std::istringstream contadores(rele_->Pregunta("contadores"));
  std::string clave;
  std::size_t octetos_entrada = 0, octetos_salida = 0, mensajes = 0;
  contadores >> clave >> octetos_entrada >> octetos_salida >> mensajes;
  EXPECT_EQ(clave, "CONTADORES");
  EXPECT_EQ(octetos_entrada, entrada);
  EXPECT_GT(octetos_salida, 0u);
  EXPECT_EQ(mensajes, 5u);
  EXPECT_EQ(rele_->Pregunta("contadores"), "CONTADORES 0 0 0 0");
}

TEST_P(EnlaceRele, UserDataIsConfirmedByAnAckOrBySingleCharacter) {
  EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
  EXPECT_EQ(ErrorEnlace(), ERR_ENLACE_OK);
  ASSERT_TRUE(rele_->Orden("e5 1"));
  EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
  EXPECT_EQ(rele_->Registro(), EnLinea({"68 08 08 68 73 01 14 81 14 01 ff 00 1d 16",
                                        "68 08 08 68 53 01 14 81 14 01 ff 00 fd 16"}));
  EXPECT_EQ(datos_->dfc, 0);
  ASSERT_TRUE(rele_->Orden("dfc 1"));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_EQ(datos_->dfc, 1);
}

TEST_P(EnlaceRele, BusyDeviceFailsTheSendAtOnce) {
  ASSERT_TRUE(rele_->Orden("ocupado 1"));
  EXPECT_FALSE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
  EXPECT_EQ(ErrorEnlace(), ERRBUSY);
  EXPECT_EQ(rele_->Registro().size(), 1u);
  EXPECT_TRUE(reloj_.Pausas().empty());
}

TEST_P(EnlaceRele, SilentDeviceCostsEveryTryAndPauseOfTheLine) {
  ASSERT_TRUE(rele_->Orden("silencio 100"));
  EXPECT_FALSE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  const std::vector<std::string> reset(static_cast<std::size_t>(IntentosEnvio()), EnLinea("10 40 01 41 16"));
  EXPECT_EQ(rele_->Registro(), reset);  // every try the same bytes
  EXPECT_EQ(reloj_.Pausas(), PausasEnvio());

  EXPECT_EQ(Clase1(1), "");
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  EXPECT_EQ(rele_->Registro(), std::vector<std::string>(3, EnLinea("10 7a 01 7b 16")));
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{1000, 1000}));
}

TEST_P(EnlaceRele, LostAnswerIsRepeatedForTheRetriedFrame) {
  Encola(1, kAsduA);
  ASSERT_TRUE(rele_->Orden("silencio 1"));
  EXPECT_EQ(Clase1(1), kAsduA);
  EXPECT_EQ(rele_->Registro(), EnLinea({"10 7a 01 7b 16", "10 7a 01 7b 16"}));
  EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>{1000});
  EXPECT_EQ(rele_->EnCola(1), 0);
}

TEST_P(EnlaceRele, WrongChecksumIsRetriedWhereTheLineAllows) {
  Encola(1, kAsduA);
  ASSERT_TRUE(rele_->Orden("checksum 1"));
  EXPECT_EQ(Clase1(1), kAsduA);
  EXPECT_EQ(rele_->Registro().size(), 2u);
  EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>{1000});

  // A send/confirm gets one try on a network line.
  ASSERT_TRUE(rele_->Orden("checksum 1"));
  EXPECT_EQ(EnviaConfirmado(1, "14 81 14 01 ff 00"), Serie());
  if (!Serie()) {
    EXPECT_EQ(ErrorEnlace(), ERRLRC);
  }
  EXPECT_EQ(rele_->Registro().size(), Serie() ? 2u : 1u);
}

TEST_P(EnlaceRele, GarbageBeforeAFrameDoesNotLoseTheAnswer) {
  Encola(1, kAsduA);
  ASSERT_TRUE(rele_->Orden("basura ff0055aa 1"));
  EXPECT_EQ(Clase1(1), kAsduA);
  // Bare frames are found behind the garbage; a prefixed stream recovers with
  // the next try.
  EXPECT_EQ(rele_->Registro().size(), Prefijada() ? 2u : 1u);
}

TEST_P(EnlaceRele, AnswersSplitIntoManySegmentsAreReassembled) {
  ASSERT_TRUE(rele_->Orden("partir 2 1"));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, "05 81 05 01 ff 00 02 30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e");
  EXPECT_EQ(Clase1(1), "05 81 05 01 ff 00 02 30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e");
  EXPECT_EQ(rele_->Registro().size(), 2u);
  EXPECT_TRUE(reloj_.Pausas().empty());
}

TEST_P(EnlaceRele, ThrottledLineAtTheInstallationSpeed) {
  const std::string asdu = "05 81 05 01 ff 00 02 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 "
                           "32 33 34 35 36 37 38 39 30 31 32";
  ASSERT_TRUE(rele_->Orden("velocidad 38400"));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, asdu.c_str());
  EXPECT_EQ(Clase1(1), asdu);
  EXPECT_TRUE(reloj_.Pausas().empty());
}

// A late answer makes the link try again, and the device answers twice: the
// copy still waiting on the line when the next question goes must not be
// taken for the answer to that question.
TEST_P(EnlaceRele, LateAnswerWaitingOnTheLineIsDroppedBeforeTheNextQuestion) {
  Encola(1, kAsduA);
  Encola(1, kAsduB);
  ASSERT_TRUE(rele_->Orden("retardo 300 1"));
  ASSERT_GE(RespuestasSalidas(), 0);
  const uint32_t tardias = RespuestasTardias();
  EXPECT_EQ(Clase1(1), kAsduA);
  // Each try gets its copy, all of them behind the late one; the next
  // question goes once every copy has reached this end (a copy the link
  // read past, in front of the one it took, has).
  const int intentos = static_cast<int>(reloj_.Pausas().size()) + 1;
  EXPECT_GT(intentos, 1);
  ASSERT_TRUE(CopiasLlegadas(intentos, static_cast<int>(RespuestasTardias() - tardias),
                             rele::TramaVariable(0x08, 1, Bytes(kAsduA))));
  EXPECT_EQ(Clase1(1), kAsduB);
}

// A poll whose answer never came whole keeps its FCB: the device says that
// answer again instead of dropping it for the next one. Once it came, the
// next poll toggles the FCB.
TEST_P(EnlaceRele, APollWhoseAnswerNeverCameKeepsItsFrameCountBit) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  Encola(1, kAsduB);
  ASSERT_TRUE(rele_->Orden("silencio 4"));
  EXPECT_EQ(Clase1(1), "");
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  EXPECT_EQ(Clase1(1), kAsduA);
  EXPECT_EQ(Clase1(1), kAsduB);
  std::vector<std::string> esperados = EnLinea({"10 40 01 41 16"});
  for (int i = 0; i < 5; ++i) esperados.push_back(EnLinea("10 7a 01 7b 16"));
  esperados.push_back(EnLinea("10 5a 01 5b 16"));
  EXPECT_EQ(rele_->Registro(), esperados);
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// The relay's device can lose what it queued, and stop answering every
// poll with one ASDU.
TEST_P(EnlaceRele, TheDeviceDropsQueuedAnswersAndItsStandingAnswerOnCommand) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  Encola(1, kAsduB);
  ASSERT_TRUE(rele_->Orden("olvida 1 1"));
  EXPECT_EQ(Clase1(1), kAsduB);
  ASSERT_TRUE(rele_->Orden(std::string("respuesta 1 ") + kAsduA));
  EXPECT_EQ(Clase1(1), kAsduA);
  EXPECT_EQ(Clase1(1), kAsduA);
  ASSERT_TRUE(rele_->Orden("respuesta 1 -"));
  EXPECT_EQ(Clase1(1), "");
  EXPECT_EQ(ErrorEnlace(), ERRNACK);
  EXPECT_FALSE(rele_->Orden("olvida 1"));
  EXPECT_FALSE(rele_->Orden("respuesta 1 - 1"));
}

// A restarted device says its last answer (here a send's confirmation)
// again to the next poll: the poll's failure names the restart. The next
// exchange, a poll or a send met by silence alone, is no restart.
TEST_P(EnlaceRele, ARestartIsNamedOnlyForTheExchangeThatHeardIt) {
  for (const bool envio : {false, true}) {
    SCOPED_TRACE(envio ? "a send follows" : "a poll follows");
    EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
    EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
    ASSERT_TRUE(rele_->Orden("reinicia 1 0 0"));
    EXPECT_EQ(Clase1(1), "");
    EXPECT_EQ(ErrorEnlace(), ERRREINICIO);
    ASSERT_TRUE(rele_->Orden("silencio " + std::to_string(envio ? IntentosEnvio() : 3)));
    if (envio) {
      EXPECT_FALSE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
    } else {
      EXPECT_EQ(Clase1(1), "");
    }
    EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  }
}

// A restart deaf to a count of frames hears none of them, whatever time
// the tries take: deaf to two, the poll's third try gets the device's last
// answer again, the restart; deaf to three, the poll's tries all go
// unheard.
TEST_P(EnlaceRele, ARestartDeafToACountOfFramesHearsTheFrameAfterThem) {
  for (const int sordo : {2, 3}) {
    SCOPED_TRACE(std::to_string(sordo) + " frames");
    EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
    EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
    ASSERT_TRUE(rele_->Orden("reinicia 1 0 0 tramas " + std::to_string(sordo)));
    rele_->Registro();
    EXPECT_EQ(Clase1(1), "");
    EXPECT_EQ(ErrorEnlace(), sordo < 3 ? ERRREINICIO : ERRTOUT);
    EXPECT_EQ(rele_->Registro().size(), 3u);
  }
  EXPECT_FALSE(rele_->Orden("reinicia 1 0 0 tramas"));
  EXPECT_FALSE(rele_->Orden("reinicia 1 0 0 tramas -1"));
  EXPECT_FALSE(rele_->Orden("reinicia 1 0 0 identifica tramas 2 de_mas"));
}

// A device that restarts again before it heard a frame is one restarted
// device: the next poll still gets its last answer again, however many
// restarts came in between.
TEST_P(EnlaceRele, ARestartOnARestartedDeviceLeavesItAsOneRestart) {
  for (const int reinicios : {2, 3}) {
    SCOPED_TRACE(std::to_string(reinicios) + " restarts");
    EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
    EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
    for (int i = 0; i < reinicios; ++i) ASSERT_TRUE(rele_->Orden("reinicia 1 0 0"));
    EXPECT_EQ(Clase1(1), "");
    EXPECT_EQ(ErrorEnlace(), ERRREINICIO);
  }
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceRele, ::testing::ValuesIn(kLineas),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

// The FCB is kept for a missing answer only so long: past the bound a poll
// toggles it, and the device drops that answer for the next one. Every try
// counts: the last poll's tries stop at the bound, never a frame past it.
class EnlaceReleCota : public EnlaceRele {};

TEST_P(EnlaceReleCota, TheFrameCountBitIsKeptForAMissingAnswerUpToABound) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  Encola(1, kAsduB);
  rele_->Registro();
  // The bound as a count of its own, 32 frames: it follows no constant of
  // the link.
  ASSERT_TRUE(rele_->Orden("silencio 32"));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Clase1(1), "");  // polls of three tries, the last one cut to two
  EXPECT_EQ(Clase1(1), kAsduB);
  std::vector<std::string> esperados(32, EnLinea("10 7a 01 7b 16"));
  esperados.push_back(EnLinea("10 5a 01 5b 16"));
  EXPECT_EQ(rele_->Registro(), esperados);
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceReleCota, ::testing::ValuesIn(kLineas + 2, kLineas + 3),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

// Only prefixed lines carry the mark of an answer that did not come.
class EnlaceRelePrefijado : public EnlaceRele {};

TEST_P(EnlaceRelePrefijado, PrefixSayingThatNoAnswerCameIsATimeOut) {
  ASSERT_TRUE(rele_->Orden("sinrespuesta 1"));
  EXPECT_FALSE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
}

// The gateway says at once that the device did not answer: the polls for
// the missing answer still go at the line's pace, one try a second, so that
// the bound of the polls with one FCB spans 31 s and not the instant the
// gateway took; the answer after it is the next one's.
TEST_P(EnlaceRelePrefijado, ImmediateNoAnswerRepeatsArePacedAsTheLinesTries) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  Encola(1, kAsduB);
  ASSERT_TRUE(rele_->Orden("sinrespuesta 32"));
  rele_->Registro();
  const uint64_t desde = reloj_.AhoraMs();
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Clase1(1), "");
  const uint64_t hasta = reloj_.AhoraMs();
  EXPECT_EQ(rele_->Registro().size(), 32u);
  EXPECT_GE(hasta - desde, 31u * 1000u);
  EXPECT_EQ(Clase1(1), kAsduB);
}

// A late confirmation that has started to come, a byte every 5 ms, when the
// next question goes: the bytes dropped before the question end where the
// late message ends, else its rest would be read as the start of the answer.
TEST_P(EnlaceRelePrefijado, LateAnswerStillComingIsDroppedWholeBeforeTheNextQuestion) {
  ASSERT_TRUE(rele_->Orden("retardo 300 1"));
  ASSERT_TRUE(rele_->Orden("partir 1 5"));
  EXPECT_FALSE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  ASSERT_TRUE(prueba::EsperaBytesEnLinea(datos_->hSock));
  datos_->t_mensaje_red = 2000;  // the rest is waited for however slow the relay
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  EXPECT_EQ(Clase1(1), kAsduA);
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceRelePrefijado, ::testing::ValuesIn(kLineas, kLineas + 2),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

// Bare lines find an answer behind garbage by its start bytes.
class EnlaceReleDesnudo : public EnlaceRele {};

// Regression: an 0xE5 in the garbage before a busy answer was taken for the
// single-character acknowledgement, and the refused send succeeded.
TEST_P(EnlaceReleDesnudo, SingleCharacterBehindGarbageIsNotAnAcknowledgement) {
  for (const char* basura : {"ff00", "ffe5"}) {
    ASSERT_TRUE(rele_->Orden(std::string("basura ") + basura + " 1"));
    ASSERT_TRUE(rele_->Orden("ocupado 1"));
    EXPECT_FALSE(EnviaConfirmado(1, "14 81 14 01 ff 00")) << basura;
    EXPECT_EQ(ErrorEnlace(), ERRBUSY) << basura;
  }
  EXPECT_EQ(rele_->Registro().size(), 2u);
  // Opening the answer, it still confirms.
  ASSERT_TRUE(rele_->Orden("e5 1"));
  EXPECT_TRUE(EnviaConfirmado(1, "14 81 14 01 ff 00"));
  EXPECT_EQ(ErrorEnlace(), ERR_ENLACE_OK);
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceReleDesnudo, ::testing::ValuesIn(kLineas + 2, kLineas + 6),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

// A serial port in polling mode waits until it holds the bytes the frame
// still needs; what came short of them when the time runs out is still read.
class EnlaceReleSeriePolling : public EnlaceRele {};

TEST_P(EnlaceReleSeriePolling, AnswerCutShortLeavesEveryByteThatCameInTheTrace) {
  Encola(1, kAsduA);
  ASSERT_TRUE(rele_->Orden("crudo 6808086808010581 1"));  // 8 of the 14 bytes of a frame
  ASSERT_TRUE(rele_->Orden("partir 1 1"));
  ActivaTraza(true, "traza.txt");
  EXPECT_EQ(Clase1(1), kAsduA);  // the retry gets the whole answer
  ActivaTraza(false, "traza.txt");
  EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>{1000});
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // The bytes are traced as they are read, from "RX=" to the failure.
  const std::size_t rx = traza.find("RX=68");
  const std::size_t fallo = traza.find("Fallo recepcion caracter 8");
  ASSERT_NE(rx, std::string::npos);
  ASSERT_NE(fallo, std::string::npos);
  std::string recibido;
  for (std::size_t i = rx + 3; i < fallo; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(traza[i])) != 0) recibido += traza[i];
  }
  EXPECT_EQ(recibido, "6808086808010581");
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceReleSeriePolling, ::testing::ValuesIn(kLineas + 4, kLineas + 5),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

// A serial line, in either mode, gets over an answer cut short: the
// receive that gives up on it leaves the port ready for the retry's answer.
class EnlaceReleSerie : public EnlaceRele {};

// Regression: in threads mode the port kept waiting for the rest of the cut
// frame (255 bytes), every try timed out and the exchange failed.
TEST_P(EnlaceReleSerie, AnswerCutShortIsFollowedByTheRetrysAnswer) {
  Encola(1, kAsduA);
  ASSERT_TRUE(rele_->Orden("crudo 68fefe6873 1"));  // the head of a frame of 260 bytes, and no more
  EXPECT_EQ(Clase1(1), kAsduA);
  EXPECT_EQ(rele_->Registro(), std::vector<std::string>(2, "10 7a 01 7b 16"));
  EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>{1000});
  // And the line goes on as before.
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_TRUE(reloj_.Pausas().empty());
}

// The relay's account of an exchange on a throttled line, which the
// transfer benchmarks split the time by: the question read after the
// exchange began, the answer built after that, its last octet handed to the
// line no earlier than the line's pace allows and before the exchange ended,
// the line time that of the octets both ways. A question the link sends
// again is counted as repeated.
TEST_P(EnlaceReleSerie, TheRelaysAccountOfAnExchangeFollowsTheLine) {
  const auto microsegundos = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  ASSERT_TRUE(rele_->Orden("velocidad 38400"));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  Encola(1, kAsduA);
  rele_->Pregunta("tiempos");
  rele_->Pregunta("contadores");
  const int64_t inicio = microsegundos();
  EXPECT_EQ(Clase1(1), kAsduA);
  const int64_t fin = microsegundos();
  std::istringstream tiempos(rele_->Pregunta("tiempos"));
  std::string clave;
  int64_t respuestas = 0, oida = 0, salida = 0, retraso = 0, despierto = 0, linea = 0, mensajes = 0;
  ASSERT_TRUE(tiempos >> clave >> respuestas >> oida >> salida >> retraso >> despierto >> linea >> mensajes);
  EXPECT_EQ(clave, "TIEMPOS");
  EXPECT_EQ(respuestas, 1);
  EXPECT_EQ(mensajes, 1);
  EXPECT_LE(inicio, despierto);
  EXPECT_LE(despierto, oida);
  EXPECT_GE(retraso, 0);
  EXPECT_NEAR(salida - oida - linea, retraso, 2);
  EXPECT_LE(salida, fin);
  std::istringstream contadores(rele_->Pregunta("contadores"));
  int64_t entrada = 0, enviados = 0, intercambios = 0, repetidas = -1;
  ASSERT_TRUE(contadores >> clave >> entrada >> enviados >> intercambios >> repetidas);
  EXPECT_EQ(intercambios, 1);
  EXPECT_EQ(repetidas, 0);
  // 11 bits an octet; each piece of the answer rounds down to the microsecond.
  EXPECT_NEAR(static_cast<double>(linea), static_cast<double>(entrada + enviados) * 11e6 / 38400, 3);

  // A late answer: each try after the first is the same question again.
  Encola(1, kAsduB);
  ASSERT_TRUE(rele_->Orden("retardo 300 1"));
  EXPECT_EQ(Clase1(1), kAsduB);
  const int intentos = static_cast<int>(reloj_.Pausas().size()) + 1;
  EXPECT_GT(intentos, 1);
  std::istringstream otra(rele_->Pregunta("contadores"));
  ASSERT_TRUE(otra >> clave >> entrada >> enviados >> intercambios >> repetidas);
  EXPECT_EQ(intercambios, intentos);
  EXPECT_EQ(repetidas, intentos - 1);
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceReleSerie, ::testing::ValuesIn(kLineas + 4, kLineas + 6),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

class EnlaceReleTcp : public EnlaceRele {};

TEST_P(EnlaceReleTcp, ConnectionClosedByTheDeviceIsOpenedAgainByTheNextSend) {
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  ASSERT_TRUE(rele_->Orden("cierra"));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos_.get(), 1));
  EXPECT_EQ(rele_->Registro().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Lineas, EnlaceReleTcp, ::testing::ValuesIn(kLineas, kLineas + 4),
                         [](const ::testing::TestParamInfo<Linea>& i) { return std::string(i.param.nombre); });

class TrazaEnlace : public prueba::PruebaConEntorno {};

TEST_F(TrazaEnlace, LoginAnswerNeverReachesTheTraceInClear) {
  ReleProceso rele(ReleProceso::Linea::TcpPrefijo);
  ASSERT_TRUE(rele.Listo());
  DatosCom d;
  prueba::LineaTcpRele(&d, rele, 200);
  ActivaTraza(true, "traza.txt");
  ASSERT_TRUE(AbreCanalCOM(&d, false));
  EXPECT_TRUE(procome_30s_reset_remote_link(&d, 1));
  // The password answer: ASDU 116 with the password "s3cr3t".
  const std::vector<uint8_t> asdu = Bytes("74 81 74 01 ff 00 73 33 63 72 33 74 00 00");
  const uint8_t* t = nullptr;
  d.debido.Fcb(1) ^= 0x20;
  const int n = ConstruyeTramaVariable(1, 3, 1, d.debido.Fcb(1), asdu.data(), static_cast<int>(asdu.size()), &t);
  EXPECT_TRUE(procome_30s_send_confirm_reintentos(&d, t, n));
  CierraCanalDeComunicaciones(&d);
  ActivaTraza(false, "traza.txt");

  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("TX=02 00 00 00 00 00 05 00 ff ff 10 40 01 41 16"), std::string::npos);
  EXPECT_NE(traza.find("TX=*"), std::string::npos);
  EXPECT_EQ(traza.find("73 33 63 72 33 74"), std::string::npos);
  // The relay did get it.
  const std::vector<std::string> registro = rele.Registro();
  ASSERT_EQ(registro.size(), 2u);
  EXPECT_NE(registro[1].find("73 33 63 72 33 74"), std::string::npos);
}

}  // namespace
