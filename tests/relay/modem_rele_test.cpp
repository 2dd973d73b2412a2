// Modem calls against the relay's fake Hayes modem on a pseudo-terminal: the
// call is dialled, connects, carries frames and is hung up; a busy line, a
// modem that never answers and a call that never connects fail within their
// bounds. The communication clock runs fast where a bound is waited out, the
// call's bound is shortened, and the guard times of the escape are skipped.

#include "comms/tapi_funs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "platform/serial_port.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"

using prueba::ReleProceso;

namespace {

// Real time sped up `factor` times; pauses are skipped and recorded.
class RelojRapido : public RelojComms {
 public:
  explicit RelojRapido(uint64_t factor) : factor_(factor) {}
  // Scales real time and then adds the skipped pauses, which are not scaled: at factor 20, half a
  // second of real time reads as 10,000 ms, while a pause of 1,000 ms adds just 1,000.
  uint64_t AhoraMs() override {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(real.count()) * factor_ + saltado_.load();
  }
  // Returns at once, so a wait costs the test no real time yet still counts towards any bound
  // measured with AhoraMs.
  void Espera(uint32_t ms) override { saltado_ += ms; }

 private:
  uint64_t factor_;
  std::atomic<uint64_t> saltado_{0};
};

const char kPuerto[] = "COM27";

// Gives each test its own relay process with a modem line, registered as a serial port and
// declared a modem before the line table is set up. The tests change the modem's behaviour with
// orders to the relay and then open the channel through `d_`.
class LlamadaModem : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::Modem);
    ASSERT_TRUE(rele_->Listo());
    platform::RegisterSerialPort(kPuerto, rele_->pty());
    // No udev mark on a pseudo-terminal: the INI names it a modem.
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    prueba::DeclaraPuertosModem(cfg_->cfg(), kPuerto);
    InicializaTapi();
    d_.tipo_de_Comunicacion = COM_MODEM;
    d_.id_linea_tapi = IdLineaModem(kPuerto);
    // The space and the dash are there on purpose: the dialled command is expected to carry the
    // digits alone.
    std::strcpy(d_.telefono, "912 345-678");
    d_.velocidad = 1200;
    d_.bits_datos = 8;
    d_.paridad = 2;
    d_.n_reintentos = 3;
    d_.t_entre_reintentos = 1000;
    d_.t_primer_caracter = 2000;
    d_.t_mensaje = 2000;
  }
  void TearDown() override {
    // The channel is closed while the relay, the port's registration and the fixture's clock still
    // exist, since hanging up talks to the modem. The clock is unset before `reloj_` is destroyed
    // with the fixture, or the program would keep a dangling pointer.
    CierraCanalDeComunicaciones(&d_);
    FinalizaTapi();
    platform::UnregisterSerialPort(kPuerto);
    cfg_.reset();
    FijaRelojComms(nullptr);
    FijaEsperaLlamadaModemMs(0);
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  // The commands the modem received, in order: log lines that start with "MODEM " lose those six
  // characters, so "MODEM ATZ" gives "ATZ", and other lines are passed over.
  std::vector<std::string> Comandos() {
    std::vector<std::string> c;
    for (const std::string& l : rele_->Registro()) {
      if (l.rfind("MODEM ", 0) == 0) c.push_back(l.substr(6));
    }
    return c;
  }

  RelojRapido reloj_{2};
  std::unique_ptr<ReleProceso> rele_;
  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  DatosCom d_;
};

TEST_F(LlamadaModem, CallDialsConnectsCarriesFramesAndHangsUp) {
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_GE(d_.hndl_port, 0);
  EXPECT_EQ(d_.h_llamada, 1u);
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  ASSERT_TRUE(rele_->Orden("clase1 1 05 81 05 01 ff 00 02 41"));
  uint8_t asdu[64];
  int l = 0;
  ASSERT_TRUE(procome_30s_request_data_class_1(&d_, 1, asdu, sizeof asdu, &l));
  // The length returned counts two octets beyond the ASDU: the eight queued here come back with
  // `l` at 10.
  EXPECT_EQ(prueba::Hex(asdu, static_cast<std::size_t>(l - 2)), "05 81 05 01 ff 00 02 41");
  // Closed here and not left to TearDown, so that the escape and the hang-up are already in the
  // log when it is compared.
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d_));
  EXPECT_EQ(d_.h_llamada, 0u);
  EXPECT_EQ(d_.hndl_port, CANAL_CERRADO);
  // The number goes as the modem dials it.
  EXPECT_EQ(Comandos(), (std::vector<std::string>{"ATZ", "ATE0", "ATDT912345678", "+++", "ATH"}));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(LlamadaModem, BusyLineFailsTheOpenWithoutAMessageOfItsOwn) {
  ASSERT_TRUE(rele_->Orden("modem ocupado"));
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_EQ(d_.hndl_port, CANAL_CERRADO);
  EXPECT_EQ(d_.h_linea, 0u);
  // One box only, from the failed open; the busy answer adds none.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falla Apertura/Configuración Puerto"});
}

TEST_F(LlamadaModem, ModemThatNeverAnswersFailsAfterTenSeconds) {
  ASSERT_TRUE(rele_->Orden("modem mudo"));
  RelojRapido rapido(20);  // ten seconds in half a second
  FijaRelojComms(&rapido);
  const auto real = std::chrono::steady_clock::now();
  const uint64_t antes = rapido.AhoraMs();
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  const uint64_t pasado = rapido.AhoraMs() - antes;
  // `rapido` is local to the test, so the fixture's clock goes back before it leaves scope;
  // TearDown still closes the channel after that.
  FijaRelojComms(&reloj_);
  EXPECT_GE(pasado, T_RESPUESTA_MODEM_MS);
  EXPECT_LT(pasado, T_RESPUESTA_MODEM_MS + 5000);
  // Measured on the real clock, to show that the wait was sped up and not sat through.
  EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(3));
  EXPECT_EQ(TextosCajas(),
            (std::vector<std::string>{"No hay respuesta de línea", "Falla Apertura/Configuración Puerto"}));
  // The first command got no answer, so neither the echo setting nor the number was sent.
  EXPECT_EQ(Comandos(), std::vector<std::string>{"ATZ"});
}

TEST_F(LlamadaModem, CallThatNeverConnectsEndsAtItsBoundAndIsHungUp) {
  ASSERT_TRUE(rele_->Orden("modem sinportadora"));
  // Checks the default bound before it is shortened; the setting outlives the fixture's members,
  // which is why TearDown passes 0.
  EXPECT_EQ(EsperaLlamadaModemMs(), T_LLAMADA_MODEM_MS);
  FijaEsperaLlamadaModemMs(800);
  const uint64_t antes = reloj_.AhoraMs();
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_GE(reloj_.AhoraMs() - antes, 800u);
  // Without a connection there is no data mode to leave: ATH follows the dial with no "+++" before
  // it, unlike in the call that connected.
  EXPECT_EQ(Comandos(), (std::vector<std::string>{"ATZ", "ATE0", "ATDT912345678", "ATH"}));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falla Apertura/Configuración Puerto"});
}

TEST_F(LlamadaModem, NumberThatCouldCarryOtherCommandsIsNotDialled) {
  for (const char* telefono : {"123;ATS0=1", "123\rATH", "", "12#4x"}) {
    // Clears what the previous, perhaps longer, number left in the field.
    std::memset(d_.telefono, 0, sizeof d_.telefono);
    std::strcpy(d_.telefono, telefono);
    EXPECT_FALSE(MarcaModem(&d_, false)) << telefono;
  }
  // The number is checked before the modem is touched: not even ATZ went out.
  EXPECT_TRUE(Comandos().empty());
  EXPECT_EQ(TextosCajas().front(), "Número de teléfono no válido: 123;ATS0=1");
}

TEST_F(LlamadaModem, LineThatIsNotThereOrCallsNotAvailableFailWithTheirMessages) {
  d_.id_linea_tapi = IdLineaModem("COM99");
  EXPECT_FALSE(MarcaModem(&d_, false));
  // The result is the 32-bit code 0x80000002 printed as a signed number.
  EXPECT_EQ(TextosCajas().back(), "Apertura de línea fallida,res=-2147483646,texto=LINEERR_BADDEVICEID");
  FinalizaTapi();
  EXPECT_FALSE(MarcaModem(&d_, false));
  EXPECT_EQ(TextosCajas().back(), "Windows no tiene ninguna línea configurada.");
  EXPECT_EQ(NumeroLineasTapi(), 0);
  // Set up again for the silent case, which needs the lines available to reach the bad identifier,
  // and for the FinalizaTapi in TearDown.
  InicializaTapi();
  // In silent mode the reasons only reach the trace.
  const std::size_t cajas = TextosCajas().size();
  d_.id_linea_tapi = IdLineaModem("COM99");
  EXPECT_FALSE(MarcaModem(&d_, true));
  EXPECT_EQ(TextosCajas().size(), cajas);
}

TEST_F(LlamadaModem, ModemLinesAreTheSerialPortsByAPermanentIdentifier) {
  const std::vector<LineaModem> lineas = LineasModem();
  // Stops the test here if the list is empty, as front() below would be undefined.
  ASSERT_FALSE(lineas.empty());
  EXPECT_EQ(lineas.front().nombre, kPuerto);
  EXPECT_EQ(BuscaLineaModem(IdLineaModem("com27")), 0);  // the name in any case
  EXPECT_EQ(BuscaLineaModem(IdLineaModem("COM99")), -1);
  uint32_t id = 0;
  char nombre[64];
  EXPECT_TRUE(PrimeraLineaModem(&id, nombre, sizeof nombre));
  EXPECT_EQ(id, IdLineaModem(kPuerto));
  EXPECT_STREQ(nombre, kPuerto);
  EXPECT_GE(NumeroLineasTapi(), 1);
  EXPECT_GT(IdLineaModem(kPuerto), 0u);
  // With the check above, the identifier stays within 1 to 0x7FFFFFFF: never zero, and positive
  // also when held in a signed 32-bit integer.
  EXPECT_LE(IdLineaModem(kPuerto), 0x7FFFFFFFu);
  EXPECT_EQ(TextoErrorTapi(0x1234), "Unknown TAPI line error code: 0x1234");
}

}  // namespace
