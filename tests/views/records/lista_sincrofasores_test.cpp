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
#include "sessions/lista_sesiones.h"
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

TEST(GraficasSincrofasores, SteadyFiftyHertzLabelsTheFrequencyAxis) {
  GRAFICA_SF frecuencia{"FRECUENCIA", true, 232, 92, 20, 20, 50.0f, EscalaFrecuenciaSF(50.0f, 50.0f), 300, 1, "Hz", 3};
  EXPECT_EQ(TextoEjeGraficaSF(frecuencia, 20), "50.100 Hz");
  EXPECT_EQ(TextoEjeGraficaSF(frecuencia, 0), "50.000 Hz");
  EXPECT_EQ(TextoEjeGraficaSF(frecuencia, -20), "49.900 Hz");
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

// Each device's column shows a phasor's module and angle whole, each in its
// half, and its title lines whole; the identifier's padding is no part of it.
TEST_F(ListaSincrofasores, EachValueAndTitleShowsWhole) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  lista.PideFasores();
  const QFontMetrics medidas = lista.fontMetrics();
  const int mitad = lista.columnWidth(1) / 2 - 4;
  int fasores = 0;
  for (const MAGNITUD_SF* m : *ld_->sf.p_sf) {
    if (m->c_m.t_m_SF != M_FASOR || m->p_muestras->empty()) continue;
    ++fasores;
    // The largest value a sample's field could show in the column.
    for (float valor : {m->p_muestras->back().valor, -999999.0f}) {
      MUESTRA_SF muestra = m->p_muestras->back();
      muestra.valor = valor;
      muestra.angulo = -3.14159f;
      std::string angulo;
      const std::string texto = TextoValorSF(muestra, M_FASOR, false, &angulo);
      SCOPED_TRACE(texto + " " + angulo);
      EXPECT_LE(medidas.horizontalAdvance(QString::fromStdString(texto)), mitad);
      EXPECT_LE(medidas.horizontalAdvance(QString::fromStdString(angulo)), mitad);
    }
  }
  EXPECT_GT(fasores, 0);
  const QString titulo = lista.headerItem()->text(1);
  EXPECT_FALSE(titulo.contains(QLatin1Char('*'))) << titulo.toStdString();
  for (const QString& linea : titulo.split(QLatin1Char('\n'))) {
    EXPECT_LE(medidas.horizontalAdvance(linea), lista.columnWidth(1)) << linea.toStdString();
  }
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

// Two synchrophasor devices in one session: LPDF7300 at address 1 (VA, IA,
// P) and its second position at address 2 (V1, V2, V0, IA, VX of no group,
// P, Q).
class DosEquiposSincrofasores : public prueba::PanelesEnVivo {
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
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1,2");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + datos + "/rele/sesion_LPDF7300.txt");
    Orden("equipo 2 " + datos + "/rele/sesion_LPDF7300_pos2.txt");
  }
  void TearDown() override {
    for (LOGICAL_DEVICE* ld : lds_) LiberaMagnitudesSF(&ld->sf);
    PanelesEnVivo::TearDown();
  }
  // Opens the session with both devices.
  void AbreDos() {
    const std::filesystem::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    INSTALACION_SBS sbs;
    ASSERT_TRUE(LeeFicheroSbs(&sbs, path.string()));
    const uint8_t mascara[32] = {0x06};
    SESION_INT* ses = CreaSesionDesdeDefinicion(sbs, 256, mascara, 0);
    ASSERT_NE(ses, nullptr) << Cajas();
    CreaSesion(ses, path.string().c_str(), 0);
    ASSERT_NE(avisos_.ses, nullptr);
    ASSERT_EQ(avisos_.ses->p_lds->size(), 2u) << Cajas();
    lds_ = *avisos_.ses->p_lds;
    for (LOGICAL_DEVICE* ld : lds_) ASSERT_TRUE(ld->recoge_sincrofasores);
    rele_->Registro();
    host().Clear();
  }
  static std::vector<std::string> Filas(const std::vector<CLAVE_MAGNITUD_SF>& claves) {
    std::vector<std::string> nombres;
    for (const CLAVE_MAGNITUD_SF& c : claves) nombres.push_back(c.nombre);
    return nombres;
  }
  static int Fila(const CSincroFasoresListCtrl& lista, const char* nombre) {
    const auto& claves = lista.Claves();
    for (std::size_t i = 0; i < claves.size(); ++i) {
      if (std::strcmp(claves[i].nombre, nombre) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  // The colour in the middle of a cell of the list as it paints it.
  static QRgb Celda(const CSincroFasoresListCtrl& lista, const char* fila, int columna) {
    QImage imagen(125, 20, QImage::Format_RGB32);
    imagen.fill(Qt::green);
    {
      QPainter dc(&imagen);
      lista.DibujaCelda(&dc, imagen.rect(), Fila(lista, fila), columna, false, false);
    }
    return imagen.pixel(2, 2);
  }
  const MAGNITUD_SF* Magnitud(int equipo, const char* nombre) const {
    for (const MAGNITUD_SF* m : *lds_[static_cast<std::size_t>(equipo)]->sf.p_sf) {
      if (MismaClaveSincrofasor(m->c_m, Clave(m->c_m.t_m_SF, nombre))) return m;
    }
    return nullptr;
  }

  std::vector<LOGICAL_DEVICE*> lds_;
};

TEST_F(DosEquiposSincrofasores, RowsAreTheUnionAndAMissingMagnitudePaintsDark) {
  AbreDos();
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  ASSERT_EQ(lista.columnCount(), 3);
  EXPECT_NE(lista.headerItem()->text(1).toStdString().find("LPDF7300 POS-1"), std::string::npos);
  EXPECT_NE(lista.headerItem()->text(2).toStdString().find("LPDF7300 POS-2"), std::string::npos);
  // Grouped phasors by group, each group in collection order, then the one
  // of no group, then the analog values by name.
  EXPECT_EQ(Filas(lista.Claves()),
            (std::vector<std::string>{"FREQ", "DFREQ", "VA", "V1", "V2", "V0", "IA", "VX", "P", "Q"}));
  for (int g : {0, 1, 2}) EXPECT_NE(lista.Diagrama(g), nullptr) << g;
  EXPECT_EQ(lista.Diagrama(3), nullptr);
  EXPECT_EQ(Filas(lista.Diagrama(1)->Claves()), (std::vector<std::string>{"FREQ", "DFREQ", "V1", "V2", "V0"}));

  // Before any data: the records there are shaded, those missing darker.
  const QRgb sin_muestras = lista.palette().color(QPalette::Dark).rgb();
  const QRgb sin_registro = lista.palette().color(QPalette::Shadow).rgb();
  ASSERT_NE(sin_muestras, sin_registro);
  EXPECT_EQ(Celda(lista, "VA", 1), sin_muestras);
  EXPECT_EQ(Celda(lista, "VA", 2), sin_registro);

  lista.PideFasores();
  const QRgb fondo = lista.palette().color(QPalette::Base).rgb();
  struct {
    const char* fila;
    int columna;
    QRgb color;
  } celdas[] = {
      {"FREQ", 1, fondo},         {"FREQ", 2, fondo},         {"VA", 1, fondo},  {"VA", 2, sin_registro},
      {"V1", 1, sin_registro},    {"V0", 2, fondo},           {"IA", 1, fondo},  {"IA", 2, fondo},
      {"VX", 1, sin_registro},    {"Q", 1, sin_registro},     {"Q", 2, fondo},   {"P", 1, fondo},
  };
  for (const auto& c : celdas) EXPECT_EQ(Celda(lista, c.fila, c.columna), c.color) << c.fila << " " << c.columna;

  // The sequence voltages' diagram: the first device's cells are dark too.
  QImage imagen(560, 330, QImage::Format_RGB32);
  {
    QPainter dc(&imagen);
    lista.Diagrama(1)->Pinta(&dc);
  }
  EXPECT_EQ(imagen.pixel(35 + 45, 12 * 2 + 6), sin_registro);  // V1, first device
  EXPECT_NE(imagen.pixel(35 + 90 + 20, 12 * 2 + 6), sin_registro);
  EXPECT_EQ(lista.Diagrama(1)->FlechasPintadas(), 3);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(DosEquiposSincrofasores, ARefusedConfigurationMarksItsColumnAndShowsNoRow) {
  Orden("rechazacfgsincro 2");
  AbreDos();
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  ASSERT_EQ(lista.columnCount(), 3);
  // (the model code itself carries asterisks)
  EXPECT_FALSE(lista.headerItem()->text(1).endsWith("\n*****\n")) << lista.headerItem()->text(1).toStdString();
  EXPECT_TRUE(lista.headerItem()->text(2).endsWith("\n*****\n")) << lista.headerItem()->text(2).toStdString();
  EXPECT_EQ(Filas(lista.Claves()), (std::vector<std::string>{"FREQ", "DFREQ", "VA", "IA", "P"}));
  lista.PideFasores();
  const QRgb sin_registro = lista.palette().color(QPalette::Shadow).rgb();
  for (const char* fila : {"FREQ", "VA", "IA", "P"}) {
    EXPECT_EQ(Celda(lista, fila, 2), sin_registro) << fila;
    EXPECT_NE(Celda(lista, fila, 1), sin_registro) << fila;
  }
  EXPECT_EQ(lds_[1]->sf.p_sf == nullptr ? 0u : lds_[1]->sf.p_sf->size(), 0u);
}

// The second device sending VA, VB and IA (its description is the first
// one's with another configuration frame): two groups, three arrows in the
// phase voltages' diagram.
TEST_F(DosEquiposSincrofasores, PhaseVoltagesAndACurrentOpenTwoDiagramsSixtyPixelsApart) {
  const std::string descripcion = dir().string() + "/vavbia.txt";
  {
    std::FILE* f = std::fopen(descripcion.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "incluye %s/rele/sesion_LPDF7300.txt\n", SETARA_DIR_DATOS);
    std::fputs("sincrofasores 5 aa 31 00 72 00 09 65 f2 c2 a5 00 00 00 00 00 0f 42 40 00 01 4c 50 44 46 37 33 30 30 20 "
               "50 4f 53 2d 33 20 20 00 09 00 0f 00 03 00 00 00 00 56 41 20 20 20 20 20 20 20 20 20 20 20 20 20 20 56 "
               "42 20 20 20 20 20 20 20 20 20 20 20 20 20 20 49 41 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 "
               "64 00 00 00 64 01 00 00 01 00 01 00 01 00 32 f9 50\n",
               f);
    std::fclose(f);
  }
  Orden("equipo 2 " + descripcion);
  AbreDos();
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  EXPECT_NE(lista.headerItem()->text(2).toStdString().find("LPDF7300 POS-3"), std::string::npos);
  EXPECT_EQ(Filas(lista.Claves()), (std::vector<std::string>{"FREQ", "DFREQ", "VA", "VB", "IA", "P"}));
  ASSERT_NE(lista.Diagrama(0), nullptr);
  EXPECT_EQ(lista.Diagrama(1), nullptr);
  ASSERT_NE(lista.Diagrama(2), nullptr);
  EXPECT_EQ(lista.Diagrama(3), nullptr);
  EXPECT_EQ(lista.Diagrama(2)->geometry().topLeft() - lista.Diagrama(0)->geometry().topLeft(), QPoint(60, 60));
  EXPECT_EQ(Filas(lista.Diagrama(0)->Claves()), (std::vector<std::string>{"FREQ", "DFREQ", "VA", "VB"}));
  EXPECT_EQ(Filas(lista.Diagrama(2)->Claves()), (std::vector<std::string>{"FREQ", "DFREQ", "IA"}));
  lista.PideFasores();
  QImage imagen(560, 330, QImage::Format_RGB32);
  {
    QPainter dc(&imagen);
    lista.Diagrama(0)->Pinta(&dc);
  }
  EXPECT_EQ(lista.Diagrama(0)->FlechasPintadas(), 3);
  EXPECT_EQ(Celda(lista, "VB", 1), lista.palette().color(QPalette::Shadow).rgb());
}

TEST_F(DosEquiposSincrofasores, EveryTickAsksEachDeviceOnce) {
  AbreDos();
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  lista.IniciaPeticionCiclica(1000);
  constexpr int kTicks = 7;
  for (int n = 0; n < kTicks; ++n) platform::SendWindowMessage(lista.handle(), WM_SONDEO, 1001 + n, 0);
  for (int equipo : {0, 1}) {
    for (const MAGNITUD_SF* m : *lds_[static_cast<std::size_t>(equipo)]->sf.p_sf) {
      EXPECT_EQ(m->p_muestras->size(), static_cast<std::size_t>(kTicks)) << equipo << " " << m->c_m.nombre;
    }
  }
  lista.ParaPeticionCiclica();
}

// Values that are not numbers, straight from the relay: kept as samples,
// drawn as no arrow and no point, and they set no scale.
TEST_F(DosEquiposSincrofasores, NotANumberAndInfinitiesDrawNothingAndSetNoScale) {
  AbreDos();
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  lista.PideFasores();  // one ordinary frame from each
  // VA: NaN at an infinite angle; IA: an infinite magnitude; FREQ infinite,
  // DFREQ minus infinity.
  Orden("tramasincro 1 nan inf inf 0 inf -inf");
  Orden("tramasincro 2 nan nan -inf 1 63 1 2 0.5");
  lista.PideFasores();
  ASSERT_EQ(Magnitud(0, "VA")->p_muestras->size(), 2u);
  EXPECT_TRUE(std::isnan(Magnitud(0, "VA")->p_muestras->back().valor));
  EXPECT_TRUE(std::isinf(Magnitud(0, "IA")->p_muestras->back().valor));
  EXPECT_FLOAT_EQ(Magnitud(0, "IA")->c_m.i_a_m_SF.i_a_f.modulo_max, 1.0f);
  EXPECT_TRUE(std::isfinite(Magnitud(0, "FREQ")->c_m.i_a_m_SF.i_a_fr.valor_max));
  EXPECT_TRUE(std::isfinite(Magnitud(0, "DFREQ")->c_m.i_a_m_SF.i_a_fr.valor_min));
  EXPECT_TRUE(std::isfinite(Magnitud(1, "IA")->c_m.i_a_m_SF.i_a_f.modulo_max));

  QImage imagen(560, 330, QImage::Format_RGB32);
  auto pinta = [&](int grupo) {
    QPainter dc(&imagen);
    lista.Diagrama(grupo)->Pinta(&dc);
  };
  // The phase voltages: VA of the first device only, not a number.
  pinta(0);
  EXPECT_EQ(lista.Diagrama(0)->FlechasPintadas(), 0);
  // No point of the newest sample (x = 232 + 1) in the magnitude or the
  // angle chart, in the colour of the first curve.
  const QRgb primera = qRgb(128, 0, 0);
  for (int y = 132; y <= 272; ++y) EXPECT_NE(imagen.pixel(233, y), primera) << y;
  // The phase currents: the first device's IA is infinite, the second's is
  // an ordinary arrow of full length (the infinity set no scale).
  pinta(2);
  EXPECT_EQ(lista.Diagrama(2)->FlechasPintadas(), 1);
  // The sequence voltages: V1 NaN, V2 at minus infinity, V0 ordinary.
  pinta(1);
  EXPECT_EQ(lista.Diagrama(1)->FlechasPintadas(), 1);
  lista.resize(500, 300);
  EXPECT_FALSE(lista.grab().toImage().isNull());
  // A following ordinary frame draws again.
  lista.PideFasores();
  pinta(0);
  EXPECT_EQ(lista.Diagrama(0)->FlechasPintadas(), 1);
}

}  // namespace
