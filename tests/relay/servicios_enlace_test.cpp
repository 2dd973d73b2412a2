// The PROCOME link services against the test relay: identification and the
// device's login, multi-message answers and sends with their numbering,
// progress and cancel, urgent requests, orders, signal writes and the list
// of disturbance records. The line is loopback TCP with the prefixed framing
// unless a test says otherwise.

#include "comms/servicios_enlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/sesiones.h"
#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/comunes_mensajes.h"
#include "platform/cancel_source.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/relay/rele_dispositivo.h"
#include "tests/relay/rele_tramas.h"
#include "tests/support/test_support.h"

using prueba::Hex;
using prueba::LineaEstado;
using prueba::ReleProceso;

namespace {

// The identification of the device behind the relay: ASDU 5, compatibility
// level 2, then its text.
const char kIdentidad[] = "05 81 04 01 ff 00 02 53 45 54 41 52 41 2d 50 52 55 45 42 41 2d 31";  // "SETARA-PRUEBA-1"

class Observador : public platform::CancelObserver {
 public:
  void CancelOpened(bool receiving) override { eventos.push_back(receiving ? "abre recibiendo" : "abre enviando"); }
  void CancelClosed() override { eventos.push_back("cierra"); }
  std::vector<std::string> eventos;
};

class ServiciosEnlace : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    platform::ResetCancel();
    platform::SetCancelObserver(&observador_);
    platform::SetMainWindow(estado_.Create());
    Arranca(ReleProceso::Linea::TcpPrefijo);
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    FijaLineaComandosPrograma(nullptr);
    platform::ResetCancel();
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  void Arranca(ReleProceso::Linea linea) {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_ = std::make_unique<ReleProceso>(linea);
    ASSERT_TRUE(rele_->Listo());
    DatosCom& d = sesion_.datos_com;
    // A new device: nothing a failure left in the last one is to be emptied.
    for (int dir = 0; dir < NUM_DIRECCIONES_DEBIDAS; ++dir) d.debido.CierraIntercambio(static_cast<uint8_t>(dir));
    prueba::LineaTcpRele(&d, *rele_, 300);
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    equipo_.p_ctl_clave = &cache_;
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  DatosCom* datos() { return &sesion_.datos_com; }

  // The ASDUs of the user data the relay received, without prefix and frame.
  std::vector<std::string> AsdusRecibidos() {
    std::vector<std::string> asdus;
    for (const std::string& m : rele_->Registro()) {
      rele::Bytes b;
      if (!rele::DeHex(m, &b)) continue;
      if (b.size() > 10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);  // the prefix
      if (b.size() >= 8 && b[0] == 0x68) asdus.push_back(rele::AHex(b.data() + 6, b.size() - 8));
    }
    return asdus;
  }

  int Identifica(char* ident = nullptr, int tam = 0) {
    char propio[64];
    if (ident == nullptr) {
      ident = propio;
      tam = sizeof propio;
    }
    return procome_30s_identifica(datos(), &equipo_, ident, tam);
  }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CCtlClave cache_;
  LineaEstado estado_;
  Observador observador_;
};

// --- identification and login ---

TEST_F(ServiciosEnlace, IdentifiesTheDeviceAndKeepsItsTextWithinTheField) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  char ident[64];
  EXPECT_EQ(Identifica(ident, sizeof ident), IDENTIFICA_HECHO);
  EXPECT_STREQ(ident, "SETARA-PRUEBA-1");
  EXPECT_TRUE(host().password_prompts().empty());

  // A field of 8 bytes takes 7 characters and the end.
  char corto[8];
  std::memset(corto, 'x', sizeof corto);
  EXPECT_EQ(Identifica(corto, sizeof corto), IDENTIFICA_HECHO);
  EXPECT_EQ(std::string(corto), "SETARA-");
}

TEST_F(ServiciosEnlace, AnswersLeftFromBeforeTheResetDoNotHideTheIdentification) {
  // A device that went silent keeps the answers of the requests it read:
  // the reset of a new session drops them.
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clase1 1 45 81 45 01 ff 00 02");
  Orden("clase1 1 43 81 14 01 fe 00 01 00");
  char ident[64];
  EXPECT_EQ(Identifica(ident, sizeof ident), IDENTIFICA_HECHO);
  EXPECT_STREQ(ident, "SETARA-PRUEBA-1");
  EXPECT_EQ(rele_->EnCola(1), 0);
}

TEST_F(ServiciosEnlace, IdentificationFailsWhenTheDeviceDoesNotAnswerTheReset) {
  Orden("silencio 10");
  EXPECT_EQ(Identifica(), IDENTIFICA_FALLO);
  Orden("silencio 0");
  // A device with nothing to say after the reset: the first poll fails.
  EXPECT_EQ(Identifica(), IDENTIFICA_FALLO);
  EXPECT_EQ(ErrorEnlace(), ERRNACK);
}

TEST_F(ServiciosEnlace, PasswordRequestIsAnsweredWithThePromptedPasswordZeroPadded) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros s3cr3t");
  host().QueuePasswordAnswer("", "s3cr3t");
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);

  const auto prompts = host().password_prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, "Dirección: 1");
  EXPECT_FALSE(prompts[0].ask_user);
  EXPECT_EQ(prompts[0].password_label, "\nIntroduzca la clave\n");
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS ok");
  const std::vector<std::string> asdus = AsdusRecibidos();
  EXPECT_NE(std::find(asdus.begin(), asdus.end(), "74 81 74 01 ff 00 73 33 63 72 33 74 00 00"), asdus.end());
  // Accepted: the password is valid and its validity time runs.
  EXPECT_EQ(cache_.valida, 1);
  EXPECT_EQ(cache_.temporizada, 1);

  // The next login of the device takes the cached password, without asking.
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);
  EXPECT_EQ(host().password_prompts().size(), 1u);
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS ok ok");
}

TEST_F(ServiciosEnlace, BlankPaddingDeviceGetsTheUserAndPasswordAfterRefusingTheZeroPayload) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 216 espacios pw admin");
  host().QueuePasswordAnswer("admin", "pw");
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);
  ASSERT_EQ(host().password_prompts().size(), 1u);
  EXPECT_TRUE(host().password_prompts()[0].ask_user);
  EXPECT_EQ(host().password_prompts()[0].user_label, "\n\nUsuario:\n");
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS relleno ok");

  // 64 octets each: the user's 32 and the password's 32.
  auto payload = [](uint8_t relleno) {
    std::vector<uint8_t> p(64, relleno);
    std::memcpy(p.data(), "admin", 5);
    std::memcpy(p.data() + 32, "pw", 2);
    return "d8 81 d8 01 ff 00 " + Hex(p);
  };
  const std::vector<std::string> asdus = AsdusRecibidos();
  const auto ceros = std::find(asdus.begin(), asdus.end(), payload(0x00));
  const auto espacios = std::find(asdus.begin(), asdus.end(), payload(0x20));
  ASSERT_NE(ceros, asdus.end());
  ASSERT_NE(espacios, asdus.end());
  EXPECT_LT(ceros, espacios);
}

TEST_F(ServiciosEnlace, RefusedPasswordIsAskedAgainWithTheWrongPasswordWording) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros bueno");
  host().QueuePasswordAnswer("", "malo");
  host().QueuePasswordAnswer("", "bueno");
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);
  const auto prompts = host().password_prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].password_label, "Clave errónea\nIntroduzca la clave\n");
  // The cached one is offered again before the user is asked.
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS mal mal ok");
  EXPECT_EQ(cache_.valida, 1);
}

TEST_F(ServiciosEnlace, CancelledPasswordPromptEndsTheIdentification) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros s3cr3t");
  host().QueuePasswordCancel();
  EXPECT_EQ(Identifica(), IDENTIFICA_CANCELADO);
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS");
}

// Regression: a password given on the command line that the device refuses
// was offered again and again without end in batch mode.
TEST_F(ServiciosEnlace, RefusedCommandLinePasswordEndsTheIdentificationInBatchMode) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros bueno");
  CLineaComandos linea;
  linea.SetUsuario("operador");
  linea.SetClave("malo");
  FijaLineaComandosPrograma(&linea);
  EXPECT_EQ(Identifica(), IDENTIFICA_CANCELADO);  // a refused password, not a silent device
  EXPECT_TRUE(host().password_prompts().empty());
  const std::string logins = rele_->Pregunta("logins 1");
  EXPECT_EQ(logins.rfind("LOGINS mal", 0), 0u);
  EXPECT_LE(std::count(logins.begin(), logins.end(), ' '), MAX_PETICIONES_CLAVE + 1);
  EXPECT_EQ(cache_.valida, 0);
}

// Regression: a device that confirmed neither payload made the password
// exchange send the two for ever.
TEST_F(ServiciosEnlace, DeviceThatConfirmsNoPasswordPayloadEndsTheExchange) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros s3cr3t");
  host().QueuePasswordAnswer("", "s3cr3t");
  Orden("ocupado 100");  // every user-data frame from now on is refused
  EXPECT_EQ(Identifica(), IDENTIFICA_FALLO);
  const std::vector<std::string> asdus = AsdusRecibidos();
  EXPECT_EQ(std::count_if(asdus.begin(), asdus.end(), [](const std::string& a) { return a.rfind("74", 0) == 0; }),
            2 * MAX_RONDAS_ENVIO_CLAVE);
}

TEST_F(ServiciosEnlace, PasswordNeverReachesTheTraceInClear) {
  ActivaTraza(true, "traza.txt");
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 216 ceros s3cr3t operador");
  host().QueuePasswordAnswer("operador", "s3cr3t");
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);
  ActivaTraza(false, "traza.txt");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("Send password(ceros)"), std::string::npos);
  EXPECT_NE(traza.find("clave=*"), std::string::npos);
  EXPECT_EQ(traza.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(traza.find("73 33 63 72 33 74"), std::string::npos);
  EXPECT_EQ(traza.find("operador"), std::string::npos);
}

// --- multi-message answers ---

class MultiMensaje : public ServiciosEnlace {
 protected:
  // Requests events (ASDU 72) into a buffer of `reservado` bytes.
  bool Pide(std::vector<uint8_t>* destino, uint32_t reservado, uint32_t* recibidos, SegmentoRecibido recoge = nullptr,
            bool cancelable = false) {
    destino->assign(reservado, 0);
    const uint8_t parametros[15] = {};
    return procome_30s_peticion_datos_mono_multi_mensaje(datos(), 72, 0x81, 72, 1, 254, 0, parametros, 15,
                                                         destino->data(), reservado, recibidos, recoge, 72,
                                                         cancelable, 0);
  }
  // The payloads the relay made, as gathered without a gatherer.
  static std::vector<uint8_t> Patron(int mensajes, int tam, int quita = 0) {
    std::vector<uint8_t> p;
    for (int i = 1; i <= mensajes; ++i) {
      for (int j = quita; j < tam; ++j) p.push_back(rele::OctetoPatron(i, j));
    }
    return p;
  }
};

TEST_F(MultiMensaje, AnswerOf130MessagesStartsTheNumbersAgainAfter127) {
  Orden("multi 1 130 48814801fe00 10");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  ASSERT_TRUE(Pide(&destino, 65536, &recibidos));
  EXPECT_EQ(recibidos, 1300u);
  destino.resize(recibidos);
  EXPECT_EQ(destino, Patron(130, 10));
  EXPECT_EQ(rele_->EnCola(1), 0);
  // The progress reaches the status line, message after message.
  ASSERT_EQ(estado_.textos.size(), 130u);
  EXPECT_EQ(estado_.textos.front(), "10 bytes recibidos");
  EXPECT_EQ(estado_.textos.back(), "1300 bytes recibidos");
}

TEST_F(MultiMensaje, GathererDecidesWhatIsStored) {
  Orden("multi 1 3 48814801fe00 10");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  ASSERT_TRUE(Pide(&destino, 4096, &recibidos, RecogeSinPrimerOcteto));
  EXPECT_EQ(recibidos, 27u);
  destino.resize(recibidos);
  EXPECT_EQ(destino, Patron(3, 10, 1));
}

// The status line by the kind of file asked (ASDU 179 and its INF): octets
// stored and the announced total, or messages and total.
TEST_F(MultiMensaje, ProgressFollowsTheKindOfFileAsked) {
  struct Caso {
    uint8_t inf;
    SegmentoRecibido recoge;
    std::string primero;  // the first message's information after its header
    std::vector<std::string> textos;
  };
  std::string primero_largo = "81";
  for (int i = 0; i < 29; ++i) primero_largo += " 00";
  primero_largo += " 05 00";  // information octets 30-31: 5 (times the size factor 4)
  const Caso casos[] = {
      {12, nullptr, "81 10 00 00 00 aa bb", {".6:16", ".8:16"}},
      {102, nullptr, "81 10 00 00 00 aa bb", {".6", ".8"}},
      {100, nullptr, "81 10 80 00 00 aa bb", {".1:16", ".2:16"}},
      {100, RecogeSinPrimerOcteto, primero_largo, {".30:20", ".31:20"}},
  };
  for (const Caso& c : casos) {
    estado_.textos.clear();
    char cabecera[32];
    std::snprintf(cabecera, sizeof cabecera, "b3 81 b3 01 ff %02x ", c.inf);
    Orden("clase1 1 " + std::string(cabecera) + c.primero);
    Orden("clase1 1 " + std::string(cabecera) + "02 cc dd");
    std::vector<uint8_t> destino(4096);
    uint32_t recibidos = 0;
    ASSERT_TRUE(procome_30s_peticion_datos_mono_multi_mensaje(datos(), 179, 0x81, 179, 1, 255, c.inf, nullptr, 0,
                                                              destino.data(), 4096, &recibidos, c.recoge, 179, false,
                                                              4));
    EXPECT_EQ(estado_.textos, c.textos) << static_cast<int>(c.inf);
  }
}

TEST_F(MultiMensaje, SingleMessageNumberedOneEndsTheTransfer) {
  Orden("clase1 1 48 81 48 01 fe 00 01 aa bb");
  Orden("clase1 1 48 81 48 01 fe 00 01 cc dd");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  ASSERT_TRUE(Pide(&destino, 4096, &recibidos));
  EXPECT_EQ(Hex(destino.data(), recibidos), "aa bb");
  EXPECT_EQ(rele_->EnCola(1), 1);
}

// A copy of a message already taken, or an earlier one, is what a device
// says again for a poll tried again: dropped, and the polls go on. A message
// past the next one means one went missing: the read fails.
TEST_F(MultiMensaje, ACopyOfATakenMessageIsDroppedAndAMissingOneFailsTheRead) {
  Orden("clase1 1 48 81 48 01 fe 00 81 01");
  Orden("clase1 1 48 81 48 01 fe 00 82 02");
  Orden("clase1 1 48 81 48 01 fe 00 82 02");  // message 2 again
  Orden("clase1 1 48 81 48 01 fe 00 81 01");  // and message 1
  Orden("clase1 1 48 81 48 01 fe 00 03 03");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  ASSERT_TRUE(Pide(&destino, 4096, &recibidos));
  EXPECT_EQ(Hex(destino.data(), recibidos), "01 02 03");
  EXPECT_EQ(rele_->EnCola(1), 0);

  Orden("clase1 1 48 81 48 01 fe 00 81 01");
  Orden("clase1 1 48 81 48 01 fe 00 83 03");  // message 2 missing
  Orden("clase1 1 48 81 48 01 fe 00 04 04");
  recibidos = 99;
  EXPECT_FALSE(Pide(&destino, 4096, &recibidos));
  EXPECT_EQ(ErrorEnlace(), ERRSECUENCIA);
  EXPECT_EQ(recibidos, 0u);
}

// A copy of a taken message that came alone, its poll's own answer still
// on its way behind it, after a copy with nothing behind it: the read
// listens again instead of polling past the message on the line, and takes
// every one once.
TEST_F(MultiMensaje, NextMessageBehindASecondCopyIsListenedForNotPolledPast) {
  std::string copia = rele::AHex(rele::ConPrefijo(
      rele::TramaVariable(0x08, 1, {0x48, 0x81, 0x48, 0x01, 0xfe, 0x00, 0x81, 0x01}), 0));
  copia.erase(std::remove(copia.begin(), copia.end(), ' '), copia.end());
  Orden(std::string("equipo 1 ") + SETARA_DIR_DATOS "/rele/LPDF7200.txt");  // counts the messages handed out
  Orden("clase1 1 48 81 48 01 fe 00 81 01");
  Orden("clase1 1 48 81 48 01 fe 00 81 01");  // message 1 again, alone
  Orden("clase1 1 48 81 48 01 fe 00 82 02");
  Orden("clase1 1 48 81 48 01 fe 00 03 03");
  // Once more in front of message 2, which comes a byte at a time behind it.
  Orden("trasmensaje 1 72 3 basura " + copia + " 1");
  Orden("trasmensaje 1 72 3 partir 1 4");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  ASSERT_TRUE(Pide(&destino, 4096, &recibidos));
  EXPECT_EQ(Hex(destino.data(), recibidos), "01 02 03");
}

TEST_F(MultiMensaje, AnswerOfAnotherTypeOrFailingTheCheckIsRefused) {
  Orden("clase1 1 49 81 49 01 fe 00 01 aa");  // ASDU 73: no such row
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  EXPECT_FALSE(Pide(&destino, 4096, &recibidos));
  Orden("clase1 1 4e 81 4e 01 fe 00 01 aa");  // ASDU 78 passes the check but is not the one asked
  EXPECT_FALSE(Pide(&destino, 4096, &recibidos));
}

TEST_F(MultiMensaje, AnswerLargerThanTheReservedBufferIsStoppedWithAWarning) {
  Orden("multi 1 5 48814801fe00 100");
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  EXPECT_FALSE(Pide(&destino, 300, &recibidos));
  EXPECT_EQ(recibidos, 0u);
  EXPECT_EQ(ErrorEnlace(), ERREXCESO);
  const auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].text, "Buffer overflow protection.");
  EXPECT_EQ(cajas[0].caption, "Warning");
}

TEST_F(MultiMensaje, UserCancelStopsTheTransferCleanly) {
  Orden("multi 1 40 48814801fe00 20");
  estado_.cancela_en = 3;
  std::vector<uint8_t> destino;
  uint32_t recibidos = 0;
  EXPECT_TRUE(Pide(&destino, 4096, &recibidos, nullptr, true));
  EXPECT_EQ(recibidos, 1u);  // a cancel, not a transfer of one byte
  EXPECT_TRUE(platform::CancelRequested());
  EXPECT_FALSE(platform::CancelIsOpen());
  EXPECT_EQ(observador_.eventos, (std::vector<std::string>{"abre recibiendo", "cierra"}));
  EXPECT_EQ(rele_->EnCola(1), 37);
  // The link goes on working.
  EXPECT_TRUE(procome_30s_reset_remote_link(datos(), 1));
}

TEST_F(MultiMensaje, AnswerToUrgentRequestsFollowsTheSameNumbering) {
  Orden("urgente 1 130 b381b301ff0c 4");
  std::vector<uint8_t> destino(1024);
  uint32_t recibidos = 0;
  ASSERT_TRUE(procome_30s_peticion_urgente_datos_mono_multi_mensaje(datos(), 179, 0x81, 179, 1, 255, 12, nullptr, 0,
                                                                    destino.data(), 1024, &recibidos, 179));
  EXPECT_EQ(recibidos, 520u);
  destino.resize(recibidos);
  EXPECT_EQ(destino, Patron(130, 4));
  // The first request carries the ASDU, the next ones only ask (L = 2).
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_EQ(registro.size(), 130u);
  EXPECT_NE(registro[0].find("68 08 08 68 76 01 b3 81 b3 01 ff 0c"), std::string::npos);
  EXPECT_NE(registro[1].find("68 02 02 68 56 01 57 16"), std::string::npos);
  // A smaller buffer is never written past.
  Orden("urgente 1 3 b381b301ff0c 4");
  std::vector<uint8_t> corto(8);
  EXPECT_FALSE(procome_30s_peticion_urgente_datos_mono_multi_mensaje(datos(), 179, 0x81, 179, 1, 255, 12, nullptr, 0,
                                                                     corto.data(), 8, &recibidos, 179));
}

// The synchrophasor configuration (ASDU 230, INF 5) asked by urgent
// requests takes only an answer of its TypeID: one of another TypeID, come
// alone in front of it, is dropped and the device's own, which follows it a
// byte at a time, taken, whatever INF the device gives it. A request that
// fails leaves the link to be emptied before the next question.
TEST_F(MultiMensaje, AnswerToUrgentRequestsIsTakenByItsTypeIdWhateverItsInf) {
  datos()->t_mensaje_red = 3000;
  datos()->t_mensaje = 3000;
  Orden("urgente 1 2 e681e601ff06 4");
  std::string ajena = rele::AHex(rele::ConPrefijo(rele::TramaVariable(0x08, 1, {0xb3, 0x81, 0xb3, 0x01, 0xff, 0x05,
                                                                                  0x01, 0xaa, 0xbb, 0xcc, 0xdd}),
                                                   0));
  ajena.erase(std::remove(ajena.begin(), ajena.end(), ' '), ajena.end());
  Orden("basura " + ajena + " 1");
  Orden("partir 1 20");
  std::vector<uint8_t> destino(1024);
  uint32_t recibidos = 0;
  ASSERT_TRUE(procome_30s_peticion_urgente_datos_mono_multi_mensaje(datos(), 230, 0x81, 230, 1, 255, 5, nullptr, 0,
                                                                    destino.data(), 1024, &recibidos, 230));
  destino.resize(recibidos);
  EXPECT_EQ(destino, Patron(2, 4));
  EXPECT_FALSE(datos()->debido.QuedaPorVaciar(1));

  // A device gone silent: the failure leaves the link to be emptied.
  datos()->t_mensaje_red = 300;
  Orden("silencio siempre");
  EXPECT_FALSE(procome_30s_peticion_urgente_datos_mono_multi_mensaje(datos(), 230, 0x81, 230, 1, 255, 5, nullptr, 0,
                                                                     destino.data(), 1024, &recibidos, 230));
  EXPECT_TRUE(datos()->debido.QuedaPorVaciar(1));
  Orden("silencio 0");
}

// --- multi-message sends ---

struct Productor {
  int total = 0;
  int dados = 0;
  int cancela_en = 0;
  uint8_t segmento[20] = {};
};

const uint8_t* Produce(void* contexto, int* longitud, uint16_t* banderas) {
  auto* p = static_cast<Productor*>(contexto);
  ++p->dados;
  if (p->dados == p->cancela_en) platform::RequestCancel();
  for (int j = 0; j < 20; ++j) p->segmento[j] = static_cast<uint8_t>(p->dados + j);
  *longitud = 20;
  *banderas = p->dados < p->total ? 0 : 1;
  return p->segmento;
}

class EnvioMultiMensaje : public ServiciosEnlace {
 protected:
  // The numbering octets of the sends the relay received.
  std::vector<int> Numeros() {
    std::vector<int> n;
    for (const std::string& a : AsdusRecibidos()) {
      rele::Bytes b;
      rele::DeHex(a, &b);
      if (b.size() > 6 && b[0] == 180) n.push_back(b[6]);
    }
    return n;
  }
  bool Envia(Productor* p, std::vector<uint8_t>* respuesta, int* lng, bool cancelable = false) {
    respuesta->assign(256, 0);
    return procome_30s_envio_no_urgente_mono_multi_con_confirmacion(datos(), 180, 0x81, 180, 1, 254, 0, p, Produce,
                                                                    respuesta->data(), 256, lng, cancelable);
  }
};

TEST_F(EnvioMultiMensaje, SendOf130SegmentsNumbersThemOneTo127AndAgain) {
  Orden("finenvio 1 b4 81 b4 01 ff 00 d0");
  Productor p;
  p.total = 130;
  std::vector<uint8_t> respuesta;
  int lng = 0;
  ASSERT_TRUE(Envia(&p, &respuesta, &lng));
  EXPECT_EQ(lng, 9);  // L of the final answer
  EXPECT_EQ(respuesta[0], 0xd0);
  const std::vector<int> n = Numeros();
  ASSERT_EQ(n.size(), 130u);
  EXPECT_EQ(n[0], 0x81);
  EXPECT_EQ(n[126], 0xff);
  EXPECT_EQ(n[127], 0x81);
  EXPECT_EQ(n[129], 0x03);
}

// Regression: the last message of a send of 128 segments was numbered 0.
TEST_F(EnvioMultiMensaje, LastOf128MessagesIsNumberedOneNotZero) {
  Orden("finenvio 1 b4 81 b4 01 ff 00 d0");
  Productor p;
  p.total = 128;
  std::vector<uint8_t> respuesta;
  int lng = 0;
  ASSERT_TRUE(Envia(&p, &respuesta, &lng));  // the device took the numbering
  const std::vector<int> n = Numeros();
  ASSERT_EQ(n.size(), 128u);
  EXPECT_EQ(n[127], 0x01);
}

TEST_F(EnvioMultiMensaje, SingleSegmentIsOneMessageNumberedOne) {
  Orden("finenvio 1 b4 81 b4 01 ff 00 d0");
  Productor p;
  p.total = 1;
  std::vector<uint8_t> respuesta;
  int lng = 0;
  ASSERT_TRUE(Envia(&p, &respuesta, &lng));
  EXPECT_EQ(Numeros(), std::vector<int>{0x01});
}

TEST_F(EnvioMultiMensaje, UserCancelStopsTheSendBeforeTheNextMessage) {
  Orden("finenvio 1 b4 81 b4 01 ff 00 d0");
  Productor p;
  p.total = 50;
  p.cancela_en = 5;
  std::vector<uint8_t> respuesta;
  int lng = 0;
  EXPECT_TRUE(Envia(&p, &respuesta, &lng, true));
  EXPECT_EQ(lng, 1);
  EXPECT_EQ(Numeros().size(), 4u);
  EXPECT_EQ(observador_.eventos, (std::vector<std::string>{"abre enviando", "cierra"}));
}

TEST_F(EnvioMultiMensaje, SendWithoutTheDevicesFinalAnswerFails) {
  Productor p;
  p.total = 3;
  std::vector<uint8_t> respuesta;
  int lng = 7;
  EXPECT_FALSE(Envia(&p, &respuesta, &lng));
  EXPECT_EQ(lng, 0);
}

// --- single exchanges, orders and signals ---

TEST_F(ServiciosEnlace, OrderGivesTheDevicesAnswerCode) {
  Orden("clase1 1 78 81 78 01 ff 05 01 00 28");
  EXPECT_EQ(procome_30s_orden_A120(&sesion_, 1, 1, 0, 5), CIN_LOGICA_NO_PERMITE);
  Orden("clase1 1 78 81 78 01 ff 05 01 00 00");
  EXPECT_EQ(procome_30s_orden_A120(&sesion_, 1, 1, 0, 5), CIN_HECHO);
  EXPECT_EQ(AsdusRecibidos().front(), "78 81 78 01 ff 05 01 00");
  // No answer: a link failure.
  EXPECT_EQ(procome_30s_orden_A120(&sesion_, 1, 1, 0, 5), 1);
}

TEST_F(ServiciosEnlace, RefusedDigitalWriteTellsTheReasonWithTheSignal) {
  Orden("clase1 1 e8 01 6e 01 64 00 00 07 00 02 28");
  EXPECT_EQ(procome_30_escritura_digital(&sesion_, 1, 7, true), 1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La logica no permite el mando, sd=7"});
  EXPECT_EQ(AsdusRecibidos().front(), "e8 01 6e 01 64 00 00 07 00 02 00");

  Orden("clase1 1 e7 01 6f 01 64 00 00 07 00 34 12 63");
  EXPECT_EQ(procome_30_escritura_analogica(&sesion_, 1, 7, 0x1234), 1);
  EXPECT_EQ(TextosCajas().back(), "Error 'default', CIN=99, sa=7");
  Orden("clase1 1 e7 01 6f 01 64 00 00 07 00 34 12 00");
  EXPECT_EQ(procome_30_escritura_analogica(&sesion_, 1, 7, 0x1234), 0);
  EXPECT_EQ(TextosCajas().size(), 2u);
}

TEST_F(ServiciosEnlace, DisturbanceRecordListIsPolledWhileTheDeviceHasData) {
  Orden("clase1 1 17 02 1f 01 ff 00 01 00 00 11 22 33 44 55 66 77 02 00 00 11 22 33 44 55 66 77");
  Orden("clase1 1 17 01 1f 01 ff 00 03 00 00 aa bb cc dd ee ff 11");
  std::vector<uint8_t> lista(5 * TAM_ENTRADA_OSCILO, 0xee);
  int cuenta = 0;
  EXPECT_TRUE(procome_30s_estado_oscilos(&sesion_, 1, lista.data(), &cuenta, 5));
  EXPECT_EQ(cuenta, 3);
  EXPECT_EQ(Hex(lista.data() + 2 * TAM_ENTRADA_OSCILO, 10), "03 00 00 aa bb cc dd ee ff 11");
  EXPECT_EQ(lista[10], 0xee);  // the rest of each entry is the caller's
  EXPECT_EQ(estado_.textos.back(), "69 bytes recibidos");
  // No more than the list holds.
  Orden("clase1 1 17 02 1f 01 ff 00 01 00 00 11 22 33 44 55 66 77 02 00 00 11 22 33 44 55 66 77");
  EXPECT_TRUE(procome_30s_estado_oscilos(&sesion_, 1, lista.data(), &cuenta, 1));
  EXPECT_EQ(cuenta, 1);
}

TEST_F(ServiciosEnlace, ConfirmedSendPollsUntilTheAnswerOfItsType) {
  Orden("clase1 1 05 81 04 01 ff 00 02 41");   // something else first
  Orden("clase1 1 45 81 45 01 fe 00 03");      // the answer to ASDU 69
  uint8_t destino[16];
  int n = 0;
  EXPECT_EQ(procome_30s_envio_urgente_mono_con_confirm_datos(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                             sizeof destino, &n),
            0);
  EXPECT_EQ(Hex(destino, static_cast<std::size_t>(n)), "03");
  // Nothing of that type: the polls end with the device's data.
  Orden("clase1 1 05 81 04 01 ff 00 02 41");
  EXPECT_EQ(procome_30s_envio_urgente_mono_con_confirm_datos(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                             sizeof destino, &n),
            1);
}

// A device that restarted after confirming a question says that
// confirmation again to the poll for its answer: it answered, so the poll
// fails as a restart, not as silence, at the try that heard it (no other
// confirmation could be on its way: the question's first try took it); the
// answer it lost is not waited for, and the next question is answered.
TEST_F(ServiciosEnlace, PollMetByARestartedDevicesLastConfirmationIsNoSilence) {
  ASSERT_TRUE(procome_30s_envio_con_acuse(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0));
  Orden("reinicia 1 0 0");
  (void)rele_->Registro();
  EXPECT_FALSE(procome_30s_request_data_class_1(datos(), 1, nullptr, 0, nullptr));
  EXPECT_EQ(ErrorEnlace(), ERRREINICIO);
  EXPECT_EQ(rele_->Registro().size(), 1u);
  EXPECT_FALSE(RespuestaPendiente(datos(), 1));
  Orden("clase1 1 45 81 45 01 fe 00 03");
  uint8_t destino[4];
  int n = 0;
  EXPECT_TRUE(procome_30s_peticion_datos_mono_mensaje(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                      sizeof destino, &n));
  EXPECT_EQ(Hex(destino, static_cast<std::size_t>(n)), "03");
}

TEST_F(ServiciosEnlace, SingleAnswerLargerThanTheDestinationIsRefused) {
  Orden("clase1 1 45 81 45 01 fe 00 01 02 03 04");
  uint8_t destino[2];
  EXPECT_FALSE(procome_30s_peticion_datos_mono_mensaje(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                       sizeof destino));
  Orden("clase1 1 45 81 45 01 fe 00 01 02");
  int n = 0;
  EXPECT_TRUE(procome_30s_peticion_datos_mono_mensaje(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                      sizeof destino, &n));
  EXPECT_EQ(Hex(destino, 2), "01 02");
}

TEST_F(ServiciosEnlace, SendWithoutReplyUsesFunctionFourAndWaitsForNothing) {
  EXPECT_TRUE(procome_30s_envio_sin_respuesta(datos(), 6, 0x81, 8, 1, 255, 0, nullptr, 0));
  EXPECT_TRUE(procome_30s_reset_remote_link(datos(), 1));  // the relay has read the frame before
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_EQ(registro.size(), 2u);
  EXPECT_NE(registro[0].find("68 08 08 68 64 01 06 81 08 01 ff 00"), std::string::npos);
}

// --- devices that never stop sending ---

// Every answer of the relay from here on says that more data waits (`acd`),
// or a multi-message answer goes on far longer than the service can use.
// Each service gives the device up with ERREXCESO within a bounded number of
// frames, where it used to poll on until the device stopped.

TEST_F(ServiciosEnlace, DisturbanceRecordListEndsWhenTheDeviceNeverRunsOut) {
  struct Caso {
    const char* respuesta;
    int cuenta;          // records listed
    std::size_t tramas;  // frames the relay received: the request and the polls
  } casos[] = {
      {"17 01 1f 01 ff 00 01 00 00 11 22 33 44 55 66 77", 5, 1 + 6},  // more than the list holds
      {"05 81 04 01 ff 00 02 41", 0, 1 + MAX_RESPUESTAS_SIN_USO},     // never the list
      {"17 00 1f 01 ff 00", 0, 1 + MAX_RESPUESTAS_SIN_USO},           // lists of no records
  };
  for (const Caso& c : casos) {
    // Each case a device of its own: nothing of the last one to empty.
    datos()->debido.CierraIntercambio(1);
    Orden(std::string("respuesta 1 ") + c.respuesta);
    Orden("acd 1000");
    std::vector<uint8_t> lista(5 * TAM_ENTRADA_OSCILO);
    int cuenta = -1;
    EXPECT_FALSE(procome_30s_estado_oscilos(&sesion_, 1, lista.data(), &cuenta, 5)) << c.respuesta;
    EXPECT_EQ(ErrorEnlace(), ERREXCESO) << c.respuesta;
    EXPECT_EQ(cuenta, c.cuenta) << c.respuesta;
    EXPECT_EQ(rele_->Registro().size(), c.tramas) << c.respuesta;
  }
}

TEST_F(ServiciosEnlace, ConfirmedSendEndsWhenItsAnswerNeverComes) {
  Orden("respuesta 1 05 81 04 01 ff 00 02 41");
  Orden("acd 1000");
  uint8_t destino[16];
  EXPECT_EQ(procome_30s_envio_urgente_mono_con_confirm_datos(datos(), 69, 0x81, 69, 1, 254, 0, nullptr, 0, destino,
                                                             sizeof destino),
            1);
  EXPECT_EQ(ErrorEnlace(), ERREXCESO);
  EXPECT_EQ(rele_->Registro().size(), 1u + MAX_RESPUESTAS_SIN_USO);
}

TEST_F(ServiciosEnlace, IdentificationEndsWhenTheDeviceNeverRunsOutOfData) {
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden(std::string("respuesta 1 ") + kIdentidad);
  Orden("acd 1000");
  EXPECT_EQ(Identifica(), IDENTIFICA_FALLO);
  EXPECT_EQ(ErrorEnlace(), ERREXCESO);
  // The reset, then at most three polls a round.
  EXPECT_LE(rele_->Registro().size(), 1u + 3 * MAX_RESPUESTAS_SIN_USO);
}

TEST_F(MultiMensaje, MessagesThatAddNothingEndTheTransfer) {
  struct Caso {
    const char* nombre;
    int tam;  // payload octets of each message
    SegmentoRecibido recoge;
  } casos[] = {
      {"empty messages", 0, nullptr},
      {"the gatherer keeps nothing of them", 1, RecogeSinPrimerOcteto},
  };
  for (const Caso& c : casos) {
    Arranca(ReleProceso::Linea::TcpPrefijo);
    Orden("multi 1 1000 48814801fe00 " + std::to_string(c.tam));
    std::vector<uint8_t> destino;
    uint32_t recibidos = 99;
    EXPECT_FALSE(Pide(&destino, 4096, &recibidos, c.recoge)) << c.nombre;
    EXPECT_EQ(ErrorEnlace(), ERREXCESO) << c.nombre;
    EXPECT_EQ(recibidos, 0u) << c.nombre;
    EXPECT_EQ(rele_->Registro().size(), 2u) << c.nombre;  // the request and one poll
  }
}

// Without a destination the reserved length still bounds the answer, and
// every message that came before the end stays in the trace.
TEST_F(MultiMensaje, AnswerKeptNowhereIsBoundedByTheReservedLength) {
  ActivaTraza(true, "traza.txt");
  Orden("multi 1 1000 48814801fe00 10");
  const uint8_t parametros[15] = {};
  uint32_t recibidos = 0;
  EXPECT_FALSE(procome_30s_peticion_datos_mono_multi_mensaje(datos(), 72, 0x81, 72, 1, 254, 0, parametros, 15, nullptr,
                                                             300, &recibidos, nullptr, 72, false, 0));
  EXPECT_EQ(ErrorEnlace(), ERREXCESO);
  ActivaTraza(false, "traza.txt");
  EXPECT_EQ(rele_->Registro().size(), 1u + 31);  // 30 messages of 10 octets fit, the 31st does not
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  for (int i = 1; i <= 31; ++i) {
    char mensaje[64];
    std::snprintf(mensaje, sizeof mensaje, "RX=68 13 13 68 28 01 48 81 48 01 fe 00 %02x", 0x80 | i);
    EXPECT_NE(traza.find(mensaje), std::string::npos) << i;
  }
  EXPECT_NE(traza.find("Falla Respuesta mayor que la longitud reservada"), std::string::npos);
}

TEST_F(MultiMensaje, AnswerToUrgentRequestsEndsWhenItAddsNothingOrOutgrowsItsRoom) {
  struct Caso {
    int tam;
    bool con_destino;
    std::size_t tramas;
  } casos[] = {
      {0, true, 1},    // an empty message that announces more
      {4, false, 17},  // kept nowhere: 16 messages fill the room of 64
  };
  for (const Caso& c : casos) {
    Arranca(ReleProceso::Linea::TcpPrefijo);
    Orden("urgente 1 1000 b381b301ff0c " + std::to_string(c.tam));
    std::vector<uint8_t> destino(64);
    uint32_t recibidos = 0;
    EXPECT_FALSE(procome_30s_peticion_urgente_datos_mono_multi_mensaje(
        datos(), 179, 0x81, 179, 1, 255, 12, nullptr, 0, c.con_destino ? destino.data() : nullptr, 64, &recibidos, 179))
        << c.tam;
    EXPECT_EQ(ErrorEnlace(), ERREXCESO) << c.tam;
    EXPECT_EQ(rele_->Registro().size(), c.tramas) << c.tam;
  }
}

// The login over a serial line in threads mode: the same exchange.
TEST_F(ServiciosEnlace, LoginOverASerialLine) {
  CierraCanalDeComunicaciones(datos());
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::Pty);
  ASSERT_TRUE(rele_->Listo());
  DatosCom& d = sesion_.datos_com;
  d = DatosCom();
  prueba::LineaSerieRele(&d, *rele_, "COM28", 300);
  d.t_entre_reintentos = 10;
  d.t_mensaje = 200;
  d.modo_hilos = 1;
  ASSERT_TRUE(AbreCanalCOM(&d, false));
  Orden(std::string("identidad 1 ") + kIdentidad);
  Orden("clave 1 116 ceros 1234");
  host().QueuePasswordAnswer("", "1234");
  EXPECT_EQ(Identifica(), IDENTIFICA_HECHO);
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS ok");
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM28");
}

}  // namespace
