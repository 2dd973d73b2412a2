// The channel choice of an XUM-kind oscillography record: the cost of a
// choice, and the dialog on the XUM sample's bars and positions.

#include "views/records/dlg_pet_osc_xum.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>

#include <cstring>
#include <string>

#include "widgets/controles.h"
#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "model/lista_elementos.h"
#include "model/preguntas_gestor.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "model/logical_device.h"
#include "model/valores_ajuste.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"

namespace {

// The path ends in a slash because the fixture appends the profile's file name directly to it.
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// 4 bars, 14 positions, 3 words a sample; 3A with 4 words a sample.
constexpr MODELO_OSC kModelo3A{3, 'A', 0};
// Both models feed the same formulas; here a marked position adds 4 analog channels, against 3 in
// the other model, so two positions and one bar give 2 * 4 + 6 = 14 instead of 12.
constexpr MODELO_OSC kModelo10E{10, 'E', 3};

// Sets just the line type and the speed; the other fields keep what DatosCom gives them by
// default.
DatosCom Linea(uint32_t tipo, uint32_t velocidad) {
  DatosCom d;
  d.tipo_de_Comunicacion = tipo;
  d.velocidad = velocidad;
  return d;
}

TEST(EstimacionOscXUM, ChannelsSizeAndLineTimeOfAChoice) {
  const int32_t p4 = InfoMsParam4(&kModelo3A);
  const int32_t p4_e = InfoMsParam4(&kModelo10E);
  const DatosCom serie = Linea(COM_RS232, 9600);
  const DatosCom modem = Linea(COM_MODEM, 9600);
  const DatosCom lan = Linea(COM_LAN, 9600);
  const DatosCom tls = Linea(COM_LAN_TLS, 0);
  const DatosCom sin_velocidad = Linea(COM_RS232, 0);
  // The selection's braces hold the record number, the position mask and the bar mask, in that
  // order. A marked position costs 2 bytes per channel and a sample, a marked bar 6 channels and
  // 24 bytes, and 2 * P4 bytes are there whatever is marked. A null line, a network line and a
  // serial line of speed 0 must all give "***" as time.
  struct Caso {
    const char* nombre;
    SEL_CANALES_OSC sel;
    MODELO_OSC modelo;
    int32_t muestras;
    const DatosCom* com;
    int32_t analogicos;
    int64_t bytes;
    const char* tiempo;
  } casos[] = {
      // 22,000 bytes: 90 blocks, 29 s of line and 3 s between.
      {"nada marcado", {0, 0, 0}, kModelo3A, 1000, &serie, 0, 1000LL * 2 * p4, "00:00:32"},
      {"tres por posicion", {0, 0b101, 0b1}, kModelo3A, 10, nullptr, 2 * 3 + 6, 10LL * (2 * 6 + 24 + 2 * p4), "***"},
      {"cuatro por posicion", {0, 0b101, 0b1}, kModelo10E, 10, nullptr, 2 * 4 + 6, 10LL * (2 * 8 + 24 + 2 * p4_e),
       "***"},
      // Bits past the model's positions and bars do not count.
      {"fuera del modelo", {0, 1u << 20, 1u << 14}, kModelo3A, 10, nullptr, 0, 10LL * 2 * p4, "***"},
      {"red", {0, 1, 1}, kModelo3A, 100, &lan, 3 + 6, 100LL * (6 + 24 + 2 * p4), "***"},
      {"tls", {0, 1, 1}, kModelo3A, 100, &tls, 3 + 6, 100LL * (6 + 24 + 2 * p4), "***"},
      {"linea sin velocidad", {0, 1, 1}, kModelo3A, 100, &sin_velocidad, 3 + 6, 100LL * (6 + 24 + 2 * p4), "***"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The count of positions goes before the count of bars; swapped, the masks would be cut at the
    // wrong bit. For the first case P4 is 11, so 1000 * 2 * 11 = 22,000 bytes.
    const ESTIMACION_OSC e = CalculaEstimacionOsc(c.sel, InfoMsParam2(&c.modelo), InfoMsParam1(&c.modelo), c.modelo,
                                                  c.muestras, c.com);
    EXPECT_EQ(e.analogicos, c.analogicos);
    EXPECT_EQ(e.digitales, InfoMsNumDigsReal(&c.modelo));
    EXPECT_EQ(e.bytes, c.bytes);
    EXPECT_EQ(TextoTiempoEstimadoOsc(e), c.tiempo);
  }

  // 242,000 bytes at 9600 baud: 1000 blocks, 328 s of line and 40 s between.
  ESTIMACION_OSC e;
  e.bytes = 242000;
  const int64_t q = e.bytes / 242;
  // Each term drops its own fraction before the sum: 328.75 becomes 328, plus 40. The order
  // matters for 90 blocks, where 29.58 and 3.6 give 29 + 3 = 32, while adding first would give 33.
  EXPECT_EQ(q * 3156 / 9600 + q * 40 / 1000, 368);
  // The text is made from the seconds and the modem flag, so both are set by hand here without
  // going through the estimate.
  e.segundos = 368;
  EXPECT_EQ(TextoTiempoEstimadoOsc(e), "00:06:08");
  e.modem = true;
  EXPECT_EQ(TextoTiempoEstimadoOsc(e), "00:06:08 + modem");
  (void)modem;
}

TEST(EstimacionOscXUM, TimeOfASerialAndAModemLine) {
  // Sizes chosen through the samples: 2 x P4 bytes a sample with nothing marked.
  const int32_t p4 = InfoMsParam4(&kModelo3A);
  // P4 is a divisor in the next step, so a zero has to stop the test here.
  ASSERT_GT(p4, 0);
  const int32_t muestras = 242000 / (2 * p4);
  // The integer division above would hide a remainder, and the expected time holds for exactly
  // 242,000 bytes: with P4 = 11 that is 11,000 samples.
  ASSERT_EQ(static_cast<int64_t>(muestras) * 2 * p4, 242000) << "P4 must divide 121000";
  const DatosCom serie = Linea(COM_RS232, 9600);
  const DatosCom modem = Linea(COM_MODEM, 9600);
  // The counts 14 and 4 are the model's positions and bars, written out. With nothing marked they
  // add no bytes.
  EXPECT_EQ(TextoTiempoEstimadoOsc(CalculaEstimacionOsc({0, 0, 0}, 14, 4, kModelo3A, muestras, &serie)), "00:06:08");
  EXPECT_EQ(TextoTiempoEstimadoOsc(CalculaEstimacionOsc({0, 0, 0}, 14, 4, kModelo3A, muestras, &modem)),
            "00:06:08 + modem");
}

TEST(EstimacionOscXUM, DurationOfARecord) {
  // The milliseconds are cut, not rounded. The expected values fit 2400 samples a second for code
  // 0 (4514 / 2.4 = 1880.8) and 2880 for code 1 (4514 / 2.88 = 1567.4).
  EXPECT_EQ(DuracionOscMs(4514, 0), 1880);
  EXPECT_EQ(TextoDuracionOsc(DuracionOscMs(4514, 0)), "1.880 s");
  EXPECT_EQ(DuracionOscMs(4514, 1), 1567);
  EXPECT_EQ(TextoDuracionOsc(0), "0.000 s");
  EXPECT_EQ(TextoDuracionOsc(61005), "61.005 s");
}

// Gives each test an emulated session with one device. The internal manager is started before the
// session is built, and ld_ is borrowed from the session, so it is valid only until TearDown
// releases it.
class DlgPetOscXUM : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "RQMA4000.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
  }
  void TearDown() override {
    // The session goes first, while the hooks set below are still in place; these are then
    // replaced by empty ones so that nothing carries over to the next test.
    sesion_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaQt::TearDown();
  }

  // The device copy of the first table of a one-byte setting.
  void ValorEquipo(const char* acro, uint8_t valor) {
    NODO_AJUSTE* a = BuscaAjusteEnLista(acro, ld_->p_grp_ajs);
    ASSERT_NE(a, nullptr) << acro;
    auto* v = static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO));
    ASSERT_NE(v, nullptr);
    v[0] = valor;
    // Bit 0 stands for table 0, the one written above, and marks its device value as present.
    a->bits_valor_rele |= 1u;
  }

  static QString Texto(QWidget* d, int id) { return TextoControl(ItemDialogo(d, id)); }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

// The settings are written before the dialog is built, because its constructor turns them into the
// initial ticks. Any nonzero value ticks: 1, 0 and 7 on the first three positions give the mask
// 0b101.
TEST_F(DlgPetOscXUM, ListsTicksAndTextsFollowTheDeviceAndTheChoice) {
  ValorEquipo("IAJSOSCVIEWPOSIC1", 1);
  ValorEquipo("IAJSOSCVIEWPOSIC2", 0);
  ValorEquipo("IAJSOSCVIEWPOSIC3", 7);
  ValorEquipo("IAJSOSCVIEWBARRA2", 1);
  INFO_OSC osc{};
  osc.fecha = FECHA_HORA_REG{2024, 3, 15, 10, 20, 29, {}, 5, 0};
  osc.fecha_disparo = FECHA_HORA_REG{2024, 3, 15, 10, 20, 30, {}, 123, 0};
  osc.frecuencia = 0;
  SEL_CANALES_OSC sel{7, 0, 0};
  // Drops earlier message boxes, so that the count below holds only those of the constructor: 14 -
  // 3 = 11, which leaves none for the bars.
  host().Clear();
  CDlgPetOscXUM dlg(nullptr, ld_, &sel, osc, kModelo3A, 4514);

  // The sample has 3 of the model's 14 positions: the others are reported
  // once each and stand for their number.
  ASSERT_EQ(dlg.posiciones()->count(), 14);
  ASSERT_EQ(dlg.barras()->count(), 4);
  EXPECT_EQ(TextosCajas().size(), 11u);
  EXPECT_EQ(dlg.posiciones()->item(0)->text(), "Posición 1");
  EXPECT_EQ(dlg.posiciones()->item(3)->text(), "4");
  EXPECT_EQ(dlg.barras()->item(1)->text(), "Barra 2");
  EXPECT_EQ(dlg.posiciones()->currentRow(), 0);
  EXPECT_EQ(dlg.barras()->currentRow(), 0);

  // The constructor has already written the masks through the pointer, with no tick by the user;
  // the record number stays as the caller gave it.
  EXPECT_EQ(sel.posiciones, 0b101u);
  EXPECT_EQ(sel.barras, 0b10u);
  EXPECT_EQ(sel.numero, 7);
  EXPECT_EQ(Texto(&dlg, ID_ANALOGICOS_OSC), QString::number(2 * 3 + 6));
  EXPECT_EQ(Texto(&dlg, ID_DURACION_OSC), "1.880 s");
  EXPECT_EQ(Texto(&dlg, ID_MUESTRAS_OSC), "4514");
  EXPECT_EQ(Texto(&dlg, ID_INICIO_OSC), "15/03/2024 10:20:29.005");
  EXPECT_EQ(Texto(&dlg, ID_ACTIVACION_OSC), "10:20:30.123");
  // An emulated session has no serial line speed: no time.
  EXPECT_EQ(Texto(&dlg, ID_TIEMPO_OSC), "***");

  // A tick changes the choice at once; bit 15 of the bars stays the list's.
  sel.barras |= 0x8000;
  // Item 1 is bit 1 in both masks: the positions go from 0b101 to 0b111 and the bars from 0x8002
  // to 0x8000. Bit 15 lies past the model's 4 bars, so it adds no channels and 3 * 3 = 9 remain.
  dlg.posiciones()->item(1)->setCheckState(Qt::Checked);
  dlg.barras()->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(sel.posiciones, 0b111u);
  EXPECT_EQ(sel.barras, 0x8000u);
  EXPECT_EQ(Texto(&dlg, ID_ANALOGICOS_OSC), QString::number(3 * 3));
  const int64_t p4 = InfoMsParam4(&kModelo3A);
  // With P4 = 11 this is 4514 * (18 + 22) = 180,560 bytes.
  EXPECT_EQ(Texto(&dlg, ID_TAMANO_OSC), QString::number(4514LL * (2 * 9 + 2 * p4)) + " bytes");
}

TEST_F(DlgPetOscXUM, ASerialSessionShowsTheLineTime) {
  // The line is changed before the dialog is built, since the time is worked out from the
  // session's communication data.
  sesion_->ext().p_ses_int->datos_com = Linea(COM_MODEM, 9600);
  INFO_OSC osc{};
  SEL_CANALES_OSC sel{};
  CDlgPetOscXUM dlg(nullptr, ld_, &sel, osc, kModelo3A, 4514);
  EXPECT_TRUE(Texto(&dlg, ID_TIEMPO_OSC).endsWith(" + modem"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
