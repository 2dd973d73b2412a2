// The synoptic grid of the emulated LPDF7200: its cell texts and tips, the
// colour tables its status cells hand to the status list, and the grid
// itself painted off screen, its locked columns and the widths it keeps.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/textos_estado.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "profiles/sinoptico_perfil.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/lista_estados.h"
#include "views/records/lista_sinoptico.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

CELDA_SINOPTICO Celda(int32_t tipo, const char* nombre, std::vector<uint32_t> colores = {0x000000, 0xFFFFFF}) {
  CELDA_SINOPTICO c{};
  c.tipo = tipo;
  std::strncpy(c.nombre, nombre, sizeof c.nombre - 1);
  c.num_valores = static_cast<int32_t>(colores.size());
  for (std::size_t i = 0; i < colores.size(); ++i) c.valores[i] = static_cast<int32_t>(colores[i]);
  return c;
}

// The right-hand view as the grid sees it: it answers the request for its
// status list.
class VistaConEstados : public QWidget, public platform::Window {
 public:
  VistaConEstados() { Create(); }
  ~VistaConEstados() override { Destroy(); }
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    if (id == WM_LISTA_ESTADOS_PANEL) return reinterpret_cast<platform::LResult>(estados);
    return 0;
  }
  CEstGrpListCtrl* estados = nullptr;
};

class ListaSinoptico : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    if (ld_->p_sinop == nullptr) {
      ASSERT_TRUE(ObtenSinopticoEstado(ld_, kPerfiles + "LPDF7200.prp"));
    }
    ASSERT_NE(ld_->p_sinop, nullptr);
    // A view the synoptic's columns just fill, as the file gives them.
    vista_.resize(392, 300);
    host().Clear();
  }
  void TearDown() override {
    grid_.reset();
    estados_.reset();
    if (ld_ != nullptr) {
      LiberaSinoptico(ld_->p_sinop);
      ld_->p_sinop = nullptr;
    }
    sesion_.reset();
    PruebaConEntorno::TearDown();
  }
  NODO_ESTADO* Estado(const char* acro) {
    NODO_ESTADO* e = BuscaEstadoPorAcronimo(acro, ld_->p_grp_est);
    EXPECT_NE(e, nullptr) << acro;
    return e;
  }
  NODO_AJUSTE* Ajuste(const char* acro) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld_->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  CEstSinopListCtrl& Grid() {
    if (grid_ == nullptr) {
      estados_ = std::make_unique<CEstGrpListCtrl>(&vista_, ld_->p_grp_est);
      vista_.estados = estados_.get();
      grid_ = std::make_unique<CEstSinopListCtrl>(&vista_, ld_);
      grid_->setGeometry(0, 0, 500, 200);
    }
    return *grid_;
  }
  // The grid's cell as the grid paints it.
  QImage Pinta(int fila, int columna) {
    CEstSinopListCtrl& g = Grid();
    const QRect r = g.RectCelda(fila, columna);
    QImage imagen(r.size(), QImage::Format_RGB32);
    imagen.fill(Qt::magenta);
    QPainter dc(&imagen);
    dc.setFont(g.font());
    g.DibujaCelda(&dc, QRect(QPoint(0, 0), r.size()), *g.Celda(fila, columna));
    return imagen;
  }
  bool HayCaja(const std::string& texto) const {
    for (const std::string& c : TextosCajas()) {
      if (c.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  // Pixels of the image in that colour.
  static int Cuenta(const QImage& imagen, QRgb color) {
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y) {
      for (int x = 0; x < imagen.width(); ++x) n += imagen.pixel(x, y) == color ? 1 : 0;
    }
    return n;
  }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  VistaConEstados vista_;
  std::unique_ptr<CEstGrpListCtrl> estados_;
  std::unique_ptr<CEstSinopListCtrl> grid_;
};

// ---- cell texts and tips ---------------------------------------------------------

TEST(TablaColoresCelda, PairsOfTextAndBackgroundFromColorRefs) {
  EXPECT_EQ(RgbDeColorRef(0x0000FF), 0xFF0000u) << "COLORREF red";
  EXPECT_EQ(RgbDeColorRef(0x123456), 0x563412u);
  const auto tabla = TablaColoresCelda(Celda(CELDA_ELEM_EST, "X", {0x000000, 0xFFFFFF, 0xFF0000, 0x00C000, 0x0000FF}));
  ASSERT_EQ(tabla.size(), 2u) << "an odd last colour has no pair";
  EXPECT_EQ(tabla[0].texto, 0x000000u);
  EXPECT_EQ(tabla[0].fondo, 0xFFFFFFu);
  EXPECT_EQ(tabla[1].texto, 0x0000FFu);
  EXPECT_EQ(tabla[1].fondo, 0x00C000u);
  CELDA_SINOPTICO rota = Celda(CELDA_ELEM_EST, "X");
  rota.num_valores = 99;  // never read past the sixteen colours
  EXPECT_EQ(TablaColoresCelda(rota).size(), 8u);
  rota.num_valores = -3;
  EXPECT_TRUE(TablaColoresCelda(rota).empty());
}

TEST_F(ListaSinoptico, TextCellsByKind) {
  std::string magnitud;
  DameTextoMagnitudUniv(ld_, &magnitud, 31, true);
  ASSERT_FALSE(magnitud.empty());
  const std::string senial = DameTextoSenialUniv(ld_, 3, true);
  const std::string traducido = TraduceDato("Estado general");
  std::string tabla;
  DameTextoTablaActiva(tabla, 0);
  struct Caso {
    int32_t tipo;
    const char* nombre;
    std::string texto;
  };
  const Caso casos[] = {
      {CELDA_TXT_FIJO, "Intensidades", "Intensidades"},
      {CELDA_TXT_D, "SA_0x001F", magnitud},
      {CELDA_TXT_D, "sa_0X001f", magnitud},
      {CELDA_TXT_D, "SD_0x0003", senial},
      {CELDA_TXT_D, "Estado general", traducido},
      {CELDA_TXT_D, "SA_0x00G1", TraduceDato("SA_0x00G1")},
      {CELDA_TXT_AJU, "Z1_HAB", Campo(Ajuste("Z1_HAB")->texto)},
      {CELDA_TXT_AJU, "NO_EXISTE", " "},
      {CELDA_TXT_EST, "EQ_LISTO", Campo(Estado("EQ_LISTO")->texto)},
      {CELDA_TABLA_ACTIVA, "TABLA_ACTIVA", tabla},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    bool gris = true;
    EXPECT_EQ(TextoCeldaSinoptico(ld_, Celda(c.tipo, c.nombre), &gris), c.texto);
    EXPECT_FALSE(gris);
  }
  EXPECT_TRUE(TextosCajas().empty());
  // A status node the device lacks is reported and shows nothing.
  EXPECT_EQ(TextoCeldaSinoptico(ld_, Celda(CELDA_TXT_EST, "NO_EXISTE")), "");
  EXPECT_TRUE(HayCaja("p_result != NULL"));
}

TEST_F(ListaSinoptico, DiscardedStatusTextIsGrey) {
  Estado("EQ_LISTO")->descartado = true;
  bool gris = false;
  TextoCeldaSinoptico(ld_, Celda(CELDA_TXT_EST, "EQ_LISTO"), &gris);
  EXPECT_TRUE(gris);
  const int fila = 1, columna = 2;  // the sample's TXT_EST cell
  ASSERT_EQ(Grid().Celda(fila, columna)->tipo, CELDA_TXT_EST);
  EXPECT_GT(Cuenta(Pinta(fila, columna), qRgb(192, 192, 192)), 10) << "light grey letters";
  Estado("EQ_LISTO")->descartado = false;
  EXPECT_EQ(Cuenta(Pinta(fila, columna), qRgb(192, 192, 192)), 0);
}

// A setting value cell: shaded and without tip until the device copy holds a
// value; then the value with its unit.
TEST_F(ListaSinoptico, SettingValueCellNeedsTheDeviceCopy) {
  NODO_AJUSTE* a = Ajuste("Z1_X");
  a->bits_valor_rele = 0;
  const CELDA_SINOPTICO c = Celda(CELDA_ELEM_AJU, "Z1_X");
  std::string t;
  EXPECT_FALSE(TextoValorAjusteSinoptico(ld_, "Z1_X", &t));
  EXPECT_EQ(TextoTooltipCelda(ld_, c), "");
  const int fila = 1, columna = 1;
  ASSERT_EQ(Grid().Celda(fila, columna)->tipo, CELDA_ELEM_AJU);
  const QImage sombra = Pinta(fila, columna);
  EXPECT_EQ(Cuenta(sombra, qRgb(160, 160, 160)), sombra.width() * sombra.height()) << "a plain shaded cell";

  a->bits_valor_rele = 0xFu;  // the four tables
  ASSERT_TRUE(TextoValorAjusteSinoptico(ld_, "Z1_X", &t));
  EXPECT_FALSE(t.empty());
  EXPECT_EQ(TextoTooltipCelda(ld_, c), t);
  EXPECT_EQ(TextoCeldaSinoptico(ld_, c), t);
  const QImage valor = Pinta(fila, columna);
  EXPECT_EQ(Cuenta(valor, qRgb(160, 160, 160)), 0);
  EXPECT_GT(Cuenta(valor, qRgb(255, 255, 255)), 0) << "the sample's background, colour 1";

  EXPECT_EQ(TextoTooltipCelda(ld_, Celda(CELDA_ELEM_AJU, "NO_EXISTE")), "");
  EXPECT_TRUE(HayCaja("p_aju != NULL"));
}

TEST_F(ListaSinoptico, StatusValueTips) {
  NODO_ESTADO* ia = Estado("IA");
  const CELDA_SINOPTICO c = Celda(CELDA_ELEM_EST, "IA");
  ia->recibido = false;
  EXPECT_EQ(TextoTooltipCelda(ld_, c), "") << "no value received";
  ia->recibido = true;
  std::string esperado;
  TextoCeldaValorEstado(esperado, ia);
  EXPECT_FALSE(esperado.empty());
  EXPECT_EQ(TextoTooltipCelda(ld_, c), esperado);
  ia->descartado = true;
  EXPECT_EQ(TextoTooltipCelda(ld_, c), "");
  ia->descartado = false;
  Estado("DISP_21")->recibido = true;
  EXPECT_EQ(TextoTooltipCelda(ld_, Celda(CELDA_ELEM_EST, "DISP_21")), "") << "a bit picture has no tip";
  NODO_ESTADO* listo = Estado("EQ_LISTO");
  listo->recibido = true;
  std::string bit;
  TextoValorBitTextoEstado(bit, listo);
  EXPECT_EQ(TextoTooltipCelda(ld_, Celda(CELDA_ELEM_EST, "EQ_LISTO")).rfind(bit, 0), 0u);
  EXPECT_EQ(TextoTooltipCelda(ld_, Celda(CELDA_TXT_AJU, "NO_EXISTE")), "") << "a missing setting gives no tip";
  EXPECT_EQ(TextoTooltipCelda(ld_, Celda(CELDA_TXT_FIJO, "Intensidades")), "Intensidades");
}

// ---- the grid ----------------------------------------------------------------------

TEST_F(ListaSinoptico, GridOfTheSynopticWithItsWidthsAndRowHeight) {
  CEstSinopListCtrl& g = Grid();
  EXPECT_EQ(g.columnCount(), 4);
  EXPECT_EQ(g.topLevelItemCount(), 3);
  EXPECT_EQ(g.columnWidth(0), 120);
  EXPECT_EQ(g.columnWidth(3), 90);
  const QFontMetrics m(g.font());
  EXPECT_EQ(g.RectCelda(0, 0).height(), m.height() + m.leading() + 2);
  EXPECT_EQ(g.Celda(3, 0), nullptr);
  EXPECT_EQ(g.Celda(0, 4), nullptr);
  EXPECT_EQ(g.Celda(2, 2)->tipo, CELDA_TXT_D);
  // Text cells: colour 1 the background, colour 0 the letters.
  auto* fija = const_cast<CELDA_SINOPTICO*>(g.Celda(0, 0));
  *fija = Celda(CELDA_TXT_FIJO, "Intensidades", {0xFFFFFF, 0x0000FF});
  const QImage fijo = Pinta(0, 0);
  EXPECT_EQ(fijo.pixel(fijo.width() - 2, fijo.height() / 2), qRgb(255, 0, 0));
  int claros = 0;
  for (int y = 0; y < fijo.height(); ++y) {
    for (int x = 0; x < fijo.width(); ++x) claros += qGray(fijo.pixel(x, y)) > 160 ? 1 : 0;
  }
  EXPECT_GT(claros, 10) << "white letters";
  // Text too wide for its cell ends in "...".
  *fija = Celda(CELDA_TXT_FIJO, "Intensidades de las tres fases y del neutro del transformador");
  const QImage largo = Pinta(0, 0);
  EXPECT_EQ(largo.pixel(largo.width() - 2, largo.height() / 2), qRgb(255, 255, 255)) << "nothing past the dots";
}

// The status cells are painted by the view's status list with the cell's
// colours: an enumerated state takes its option's pair.
TEST_F(ListaSinoptico, StatusCellsPaintedByTheStatusListWithTheCellsColours) {
  NODO_ESTADO* e = Estado("EST_79");
  e->recibido = true;
  e->inf_adic.p_adic_EEnteroEnumTexto->valor = 1;
  CEstSinopListCtrl& g = Grid();
  auto* celda = const_cast<CELDA_SINOPTICO*>(g.Celda(0, 1));
  // Option 0 black on white, option 1 white on COLORREF blue.
  *celda = Celda(CELDA_ELEM_EST, "EST_79", {0x000000, 0xFFFFFF, 0xFFFFFF, 0xFF0000});
  const QImage imagen = Pinta(0, 1);
  EXPECT_EQ(imagen.pixel(imagen.width() - 2, imagen.height() / 2), qRgb(0, 0, 255));
  EXPECT_TRUE(TextosCajas().empty());

  // Without a status list in the view, it is reported and nothing painted.
  vista_.estados = nullptr;
  const QImage sin = Pinta(0, 1);
  EXPECT_EQ(Cuenta(sin, qRgb(255, 0, 255)), sin.width() * sin.height());
  EXPECT_TRUE(HayCaja("m_pListCtrlEstGrp != NULL"));
}

// Dragging the divider of a column of status cells does nothing, double
// clicking any divider does nothing; the widths the user leaves are kept
// in the device's synoptic.
TEST_F(ListaSinoptico, LockedColumnsAndKeptWidths) {
  CEstSinopListCtrl& g = Grid();
  vista_.resize(600, 300);
  vista_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&vista_));
  const SINOPTICO* s = ld_->p_sinop;
  QHeaderView* h = g.header();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(h->sectionResizeMode(i) == QHeaderView::Fixed, s->bloqueos_sinop[i] == 1) << i;
  }
  // Column 3 (IC, DISP_21, an absent status cell made empty) is locked.
  ASSERT_EQ(s->bloqueos_sinop[3], 1);
  ASSERT_EQ(s->bloqueos_sinop[0], 0);
  const int borde3 = h->sectionViewportPosition(3) + h->sectionSize(3) - 1;
  const int y = h->height() / 2;
  QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(borde3, y));
  QTest::mouseMove(h->viewport(), QPoint(borde3 + 40, y));
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(borde3 + 40, y));
  EXPECT_EQ(g.columnWidth(3), 90);
  // A double click on the divider of a free column sizes nothing.
  const int borde0 = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(borde0, y));
  EXPECT_EQ(g.columnWidth(0), 120);

  g.setColumnWidth(0, 150);
  grid_.reset();
  EXPECT_EQ(ld_->p_sinop->anchos_sinop[0], 150);
  EXPECT_EQ(ld_->p_sinop->anchos_sinop[3], 90);
  EXPECT_TRUE(TextosCajas().empty());
}

// The first grid of a device widens each column the user may size to its
// titles, left to right, as far as the view has room; a locked column keeps
// its width. Later grids keep the widths the user left, narrower or not.
TEST_F(ListaSinoptico, TitlesWidenTheirColumnsOnceWhileTheViewHasRoom) {
  SINOPTICO* s = ld_->p_sinop;
  // Column 0 names a long title; column 2 one that needs some more room.
  s->tags_sinop[2 * 4 + 0] = Celda(CELDA_TXT_FIJO, "Intensidades de las tres fases y del neutro");
  s->tags_sinop[2 * 4 + 2] = Celda(CELDA_TXT_D, "Estado general del equipo");
  const QFontMetrics m(QTreeWidget().font());  // the grid's
  const int largo = m.horizontalAdvance(QStringLiteral("Intensidades de las tres fases y del neutro"));
  const int medio = m.horizontalAdvance(QStringLiteral("Estado general del equipo"));
  ASSERT_GT(largo + 6, 120);
  ASSERT_GT(medio + 6, 90);
  const struct {
    const char* caso;
    int libre;       // room in the view beyond the file's widths
    int anchos[4];   // the grid's widths
  } casos[] = {
      {"no room", 0, {120, 90, 90, 90}},
      {"room for part of the first", 20, {140, 90, 90, 90}},
      {"room for the first, part of the second", largo + 6 - 120 + 10, {largo + 6, 90, 100, 90}},
      {"room for both", 2000, {largo + 6, 90, medio + 6, 90}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    grid_.reset();
    estados_.reset();
    const int file[] = {120, 90, 90, 90};
    std::copy(file, file + 4, s->anchos_sinop);
    s->anchos_medidos = 0;
    vista_.resize(392 + c.libre, 300);
    CEstSinopListCtrl& g = Grid();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.columnWidth(i), c.anchos[i]) << i;
  }
  // The user narrows the first column: the next grid keeps it narrow.
  Grid().setColumnWidth(0, 60);
  grid_.reset();
  EXPECT_EQ(Grid().columnWidth(0), 60);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(ListaSinoptico, DeviceWithoutSynopticGivesAnEmptyGrid) {
  SINOPTICO* s = ld_->p_sinop;
  ld_->p_sinop = nullptr;
  {
    CEstSinopListCtrl g(&vista_, ld_);
    EXPECT_EQ(g.topLevelItemCount(), 0);
    EXPECT_EQ(g.Celda(0, 0), nullptr);
  }
  ld_->p_sinop = s;
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
