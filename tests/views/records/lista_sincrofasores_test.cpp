// The synchrophasor list and its phasor diagrams: the charts' arithmetic and
// texts as tables, the rows' order, and the list built live against the
// test relay's synchrophasor device (configuration while it is built, one
// data frame per request, the diagrams of the groups present).

#include "views/records/lista_sincrofasores.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/mensajes_ventana.h"
#include "core/recientes.h"
#include "model/logical_device.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/diagrama_fasores.h"
#include "views/records/filas_registros.h"

namespace {

constexpr float kPi = 3.14159265f;

CLAVE_MAGNITUD_SF Clave(int32_t tipo, const char* nombre, uint32_t phunit = 0) {
  CLAVE_MAGNITUD_SF c{};
  std::snprintf(c.nombre, sizeof c.nombre, "%s", nombre);
  c.t_m_SF = tipo;
  c.i_a_m_SF.i_a_f.PHUNIT = phunit;
  return c;
}

TEST(GraficasSincrofasores, SampleWindowScaleOffsetsAndAngles) {
  struct {
    int n, s0;
  } ventanas[] = {{0, 0}, {1, 0}, {300, 0}, {301, 150}, {450, 150}, {451, 300}, {86400, 86100}};
  for (const auto& v : ventanas) EXPECT_EQ(InicioMuestrasGraficaSF(v.n), v.s0) << v.n;

  // A steady 50 Hz spreads nothing: 0.005 Hz a pixel, so 20 pixels up and
  // down read 50.100 and 49.900.
  EXPECT_FLOAT_EQ(EscalaFrecuenciaSF(50.0f, 50.0f), 0.005f);
  EXPECT_FLOAT_EQ(EscalaFrecuenciaSF(0.0f, 0.0f), 0.005f);
  EXPECT_FLOAT_EQ(EscalaFrecuenciaSF(50.4f, 49.0f), 0.05f);
  EXPECT_FLOAT_EQ(EscalaFrecuenciaSF(std::numeric_limits<float>::infinity(), 50.0f), 0.005f);

  int y = 0;
  EXPECT_TRUE(DesplazamientoGraficaSF(50.1f, 50.0f, 0.005f, &y));
  EXPECT_EQ(y, 19);  // cut toward zero, as drawn
  EXPECT_TRUE(DesplazamientoGraficaSF(-12.0f, 0.0f, 6.0f, &y));
  EXPECT_EQ(y, -2);
  for (float raro : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    EXPECT_FALSE(DesplazamientoGraficaSF(raro, 0.0f, 1.0f, &y)) << raro;
  }

  EXPECT_NEAR(AnguloGraficaSF(190.0f * kPi / 180.0f), -170.0f, 0.01f);
  EXPECT_NEAR(AnguloGraficaSF(90.0f * kPi / 180.0f), 90.0f, 0.01f);

  int dx = 7, dy = 7;
  ASSERT_TRUE(PuntaFasorSF(0.0f, 1.0f, 0.1f, 80, &dx, &dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  ASSERT_TRUE(PuntaFasorSF(10.0f, 0.0f, 10.0f, 80, &dx, &dy));
  EXPECT_EQ(dx, 80);
  EXPECT_EQ(dy, 0);
  ASSERT_TRUE(PuntaFasorSF(10.0f, kPi / 2, 20.0f, 80, &dx, &dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, -39);  // up on the screen, each part cut toward zero
  EXPECT_FALSE(PuntaFasorSF(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 80, &dx, &dy));
  EXPECT_FALSE(PuntaFasorSF(1.0f, std::numeric_limits<float>::infinity(), 1.0f, 80, &dx, &dy));
  EXPECT_FALSE(PuntaFasorSF(std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 80, &dx, &dy));
}

TEST(GraficasSincrofasores, ValueTextsByKind) {
  MUESTRA_SF m{};
  m.valor = 50.0f;
  std::string angulo;
  EXPECT_EQ(TextoValorSF(m, M_FREQ, false, &angulo), "50.000 Hz");
  EXPECT_EQ(TextoValorSF(m, M_DFREQ, false, &angulo), "50.000 Hz/s");
  EXPECT_EQ(TextoValorSF(m, M_ANALOGICA, false, &angulo), "50.00");
  m.valor = 63.5f;
  m.angulo = 3.1416f;
  EXPECT_EQ(TextoValorSF(m, M_FASOR, false, &angulo), "63.500 V");
  EXPECT_EQ(angulo, "180.00 º");
  EXPECT_EQ(TextoValorSF(m, M_FASOR, true, &angulo), "63.500 A");
}

TEST(ClavesSincrofasoresOrden, KindGroupThenNameAndStrippedNamesMatch) {
  EXPECT_TRUE(MismaClaveSincrofasor(Clave(M_FASOR, "VA  "), Clave(M_FASOR, "VA")));
  EXPECT_FALSE(MismaClaveSincrofasor(Clave(M_FASOR, "VA"), Clave(M_ANALOGICA, "VA")));
  const std::vector<CLAVE_MAGNITUD_SF> claves = {Clave(M_FREQ, "FREQ"), Clave(M_FASOR, "IA")};
  EXPECT_TRUE(EstaEnClaves(Clave(M_FASOR, "IA "), claves));
  EXPECT_FALSE(EstaEnClaves(Clave(M_FASOR, "IB"), claves));

  struct {
    CLAVE_MAGNITUD_SF x, y;
    bool antes;
  } casos[] = {
      {Clave(M_FREQ, "FREQ"), Clave(M_DFREQ, "DFREQ"), true},
      {Clave(M_FASOR, "ZZ"), Clave(M_ANALOGICA, "A"), true},
      {Clave(M_FASOR, "IA", kPhunitIntensidad), Clave(M_FASOR, "VA"), false},
      {Clave(M_FASOR, "V0"), Clave(M_FASOR, "IA", kPhunitIntensidad), true},
      // A phasor of no group goes after every grouped one.
      {Clave(M_FASOR, "I0", kPhunitIntensidad), Clave(M_FASOR, "AUX"), true},
      {Clave(M_FASOR, "AUX"), Clave(M_FASOR, "BUX"), true},
      // One group: equal, the collection order stays.
      {Clave(M_FASOR, "VC"), Clave(M_FASOR, "VA"), false},
      {Clave(M_FASOR, "VA"), Clave(M_FASOR, "VC"), false},
      {Clave(M_ANALOGICA, "P"), Clave(M_ANALOGICA, "Q"), true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ComparaClavesSincrofasor(c.x, c.y), c.antes) << c.x.nombre << " " << c.y.nombre;
  }
}

// The relay's synchrophasor device (LPDF7300: VA, IA, FREQ, DFREQ, P) opened
// live as the open dialog opens it.
class ListaSincrofasores : public prueba::PanelesEnVivo {
 protected:
  void SetUp() override {
    PanelesEnVivo::SetUp();
    if (HasFatalFailure()) return;
    const std::string datos = SETARA_DIR_DATOS;
    TablaPerfiles().Anade("LPDF7300********",
                          (datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7300.prp").c_str(),
                          "LPDF7300", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_LPDF7300_1.00_37", (datos + "/configs/CFG_LPDF7300.cfp").c_str(),
                                 "CFG_LPDF7300_1.00_37", 0, 0, 0);
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + datos + "/rele/sesion_LPDF7300.txt");
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
    ASSERT_TRUE(ld_->recoge_sincrofasores);
  }
  void TearDown() override {
    if (ld_ != nullptr) LiberaMagnitudesSF(&ld_->sf);
    PanelesEnVivo::TearDown();
  }

  std::vector<std::string> Filas(const CSincroFasoresListCtrl& lista) const {
    std::vector<std::string> nombres;
    for (const CLAVE_MAGNITUD_SF& c : lista.Claves()) nombres.push_back(c.nombre);
    return nombres;
  }
  std::size_t Muestras(const char* nombre) const {
    for (const MAGNITUD_SF* m : *ld_->sf.p_sf) {
      if (MismaClaveSincrofasor(m->c_m, Clave(m->c_m.t_m_SF, nombre))) return m->p_muestras->size();
    }
    return 0;
  }

  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(ListaSincrofasores, BuiltWithTheConfigurationRowsAndDiagramsOfTheGroupsPresent) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  EXPECT_TRUE(lista.sincrofasores_pedidos);
  ASSERT_EQ(lista.columnCount(), 2);
  EXPECT_NE(lista.headerItem()->text(1).toStdString().find("LPDF7300 POS-1"), std::string::npos);
  EXPECT_EQ(Filas(lista), (std::vector<std::string>{"FREQ", "DFREQ", "VA", "IA", "P"}));
  EXPECT_EQ(lista.topLevelItemCount(), 5);

  // VA and IA: the phase-voltage and phase-current diagrams, the second two
  // steps further (the sequence voltages' place is skipped).
  ASSERT_NE(lista.Diagrama(0), nullptr);
  EXPECT_EQ(lista.Diagrama(1), nullptr);
  ASSERT_NE(lista.Diagrama(2), nullptr);
  EXPECT_EQ(lista.Diagrama(3), nullptr);
  EXPECT_EQ(lista.Diagrama(2)->geometry().topLeft() - lista.Diagrama(0)->geometry().topLeft(), QPoint(60, 60));
  EXPECT_EQ(lista.Diagrama(0)->size(), QSize(560, 330));
  std::vector<std::string> claves;
  for (const CLAVE_MAGNITUD_SF& c : lista.Diagrama(0)->Claves()) claves.push_back(c.nombre);
  EXPECT_EQ(claves, (std::vector<std::string>{"FREQ", "DFREQ", "VA"}));

  // No sample yet: the time text is the asterisks.
  char texto[64] = {};
  platform::SendWindowMessage(lista.handle(), WM_TEXTO_CABECERA, reinterpret_cast<platform::WParam>(texto),
                              sizeof texto);
  EXPECT_STREQ(texto, "********");
  // The first request posted by the view finds nothing more to do.
  rele_->Registro();
  lista.OnPrimeraPeticion();
  EXPECT_EQ(Tramas(), 0u);
}

TEST_F(ListaSincrofasores, EachRequestAndEachTickBringOneFramePerDevice) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  lista.PideFasores();
  EXPECT_EQ(Muestras("VA"), 1u);

  lista.IniciaPeticionCiclica(1000);
  EXPECT_EQ(marco_.Cuenta(WM_REGISTRA_SONDEO), 1);
  for (int n = 0; n < 4; ++n) platform::SendWindowMessage(lista.handle(), WM_SONDEO, 1001 + n, 0);
  EXPECT_EQ(Muestras("VA"), 5u);
  EXPECT_EQ(Muestras("FREQ"), 5u);

  // The time text is the newest sample's, in local time.
  const MAGNITUD_SF* primero = ld_->sf.p_sf->front();
  char texto[64] = {};
  platform::SendWindowMessage(lista.handle(), WM_TEXTO_CABECERA, reinterpret_cast<platform::WParam>(texto),
                              sizeof texto);
  EXPECT_EQ(std::string(texto), FechaHoraATexto(primero->p_muestras->back().SOC, "%d/%m/%Y %H:%M:%S"));

  lista.ParaPeticionCiclica();
  platform::SendWindowMessage(lista.handle(), WM_SONDEO, 2000, 0);
  EXPECT_EQ(Muestras("VA"), 5u);
  EXPECT_EQ(marco_.Cuenta(WM_QUITA_SONDEO), 1);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(ListaSincrofasores, DiagramsPaintEveryDeviceAndSkipWhatIsNotANumber) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  for (int n = 0; n < 3; ++n) lista.PideFasores();
  CSincGrafico* tensiones = lista.Diagrama(0);
  ASSERT_NE(tensiones, nullptr);
  QImage imagen(560, 330, QImage::Format_RGB32);
  {
    QPainter dc(&imagen);
    tensiones->Pinta(&dc);
  }
  EXPECT_EQ(tensiones->FlechasPintadas(), 1);
  // The frequency chart's title bar: yellow on blue.
  EXPECT_EQ(imagen.pixelColor(400, 62), QColor(0, 0, 255));

  // A sample that is not a number: no arrow, no point, nothing undefined.
  for (MAGNITUD_SF* m : *ld_->sf.p_sf) {
    MUESTRA_SF raro = m->p_muestras->back();
    raro.valor = std::numeric_limits<float>::quiet_NaN();
    raro.angulo = std::numeric_limits<float>::infinity();
    m->p_muestras->push_back(raro);
  }
  {
    QPainter dc(&imagen);
    tensiones->Pinta(&dc);
  }
  EXPECT_EQ(tensiones->FlechasPintadas(), 0);
  lista.resize(400, 200);
  const QImage celdas = lista.grab().toImage();
  EXPECT_FALSE(celdas.isNull());
}

TEST_F(ListaSincrofasores, AClosedDiagramGoesAfterItsCloseHandler) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  QPointer<CSincGrafico> tensiones = lista.Diagrama(0);
  ASSERT_FALSE(tensiones.isNull());
  tensiones->close();
  EXPECT_EQ(lista.Diagrama(0), nullptr);
  EXPECT_FALSE(tensiones.isNull()) << "still inside its handler";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tensiones.isNull());
  // Requests go on; only the open diagram repaints.
  lista.PideFasores();
  lista.RepintaGrupos();
  EXPECT_NE(lista.Diagrama(2), nullptr);
}

}  // namespace
