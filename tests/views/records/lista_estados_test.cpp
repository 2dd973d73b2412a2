// The status group list: its value cells painted off screen, its rows, header
// and pending-records states on the emulated LPDF7200, and its one request
// now and cyclic polling against the test relay.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/comunes_mensajes.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/preguntas_gestor.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "model/textos_estado.h"
#include "model/tipos.h"
#include "platform/key_state.h"
#include "profiles/textos_error_p30.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/filas_estado.h"
#include "views/records/lista_estados.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// Every status list of the process opens with these.
void ReiniciaCompartidos() {
  const int anchos[] = {190, 115, 0, 260};
  std::memcpy(CEstGrpListCtrl::Anchos(), anchos, sizeof anchos);
  CEstGrpListCtrl::FijaResumenBmpGrupos(true);
  CEstGrpListCtrl::FijaVistaNormal(true);
}

template <class T>
T* Busca(LOGICAL_DEVICE* ld, const char* acro, int32_t tipo_esperado) {
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* p = BuscaElemAgrEst(acro, ld->p_grp_est, &tipo);
  EXPECT_EQ(tipo, tipo_esperado) << acro;
  return tipo == tipo_esperado ? static_cast<T*>(p) : nullptr;
}

NODO_ESTADO* Estado(LOGICAL_DEVICE* ld, const char* acro) {
  return Busca<NODO_ESTADO>(ld, acro, D_ESTADO);
}

GRUPO_ESTADO* Grupo(LOGICAL_DEVICE* ld, const char* acro) {
  return Busca<GRUPO_ESTADO>(ld, acro, D_GRUPO_ESTADO);
}

int FilaDe(const CEstGrpListCtrl& lista, const void* nodo) {
  for (int i = 0; i < lista.NumFilas(); ++i) {
    if (lista.Item(i)->p_elems_agr_est->p == nodo) return i;
  }
  return -1;
}

class ListaEstados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    ReiniciaCompartidos();
    platform::DefaultKeyState().ReleaseAll();
    sesion_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, Perfil(), ""}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    host().Clear();  // what building the emulated model reported
  }
  void TearDown() override {
    lista_.reset();
    sesion_.reset();
    platform::DefaultKeyState().ReleaseAll();
    ReiniciaCompartidos();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
  virtual std::string Perfil() const { return kPerfiles + "LPDF7200.prp"; }
  CEstGrpListCtrl& Lista() {
    if (lista_ == nullptr) {
      lista_ = std::make_unique<CEstGrpListCtrl>(&vista_, ld_->p_grp_est);
      lista_->setGeometry(0, 0, 700, 600);
    }
    return *lista_;
  }
  // The cell as the list paints it on a white image.
  QImage Celda(NODO_ESTADO* e, bool resumen = false, const std::vector<COLORES_OPCION_ESTADO>* colores = nullptr) {
    QImage imagen(120, 20, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter dc(&imagen);
    Lista().DibujaValorEstado(&dc, imagen.rect(), e, resumen, colores);
    return imagen;
  }
  int Oscuros(const QImage& imagen) {
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y) {
      for (int x = 0; x < imagen.width(); ++x) n += qGray(imagen.pixel(x, y)) < 64 ? 1 : 0;
    }
    return n;
  }
  void Lee(NODO_ESTADO* e) { e->recibido = true; }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  prueba::VistaPrueba vista_;
  std::unique_ptr<CEstGrpListCtrl> lista_;
};

// ---- value cells --------------------------------------------------------------

// Cells without a value to show: no state, a discarded one, one never read;
// the colour of the cell says which, whatever the value.
TEST_F(ListaEstados, CellsWithoutAValueShowWhyByTheirColour) {
  NODO_ESTADO* e = Estado(ld_, "N_DISPAROS");
  ASSERT_NE(e, nullptr);
  const QRgb sombra = qRgb(160, 160, 160);
  EXPECT_EQ(Celda(nullptr).pixel(60, 10), sombra);
  EXPECT_EQ(Celda(e).pixel(60, 10), sombra) << "never read";
  e->descartado = true;
  EXPECT_EQ(Celda(e).pixel(60, 10), qRgb(212, 208, 200)) << "discarded, never read";
  Lee(e);
  EXPECT_EQ(Celda(e).pixel(60, 10), qRgb(212, 208, 200)) << "discarded";
  e->descartado = false;
  const QImage leido = Celda(e);
  EXPECT_EQ(leido.pixel(119, 19), qRgb(255, 255, 255));
  EXPECT_GT(Oscuros(leido), 0) << "the number is written";
  EXPECT_EQ(Celda(e, true).pixel(119, 19), qRgb(255, 255, 225)) << "a summary cell on the info colour";
}

// A bit text: its own text, bold and centred, black on red at 1 and on green
// at 0, the whole cell in that colour.
TEST_F(ListaEstados, BitTextIsBoldOnRedAtOneAndGreenAtZero) {
  NODO_ESTADO* e = Estado(ld_, "EQ_LISTO");
  ASSERT_NE(e, nullptr);
  Lee(e);
  e->inf_adic.p_adic_EBitTexto->valor = 1;
  const QImage uno = Celda(e);
  EXPECT_EQ(uno.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(uno.pixel(119, 19), qRgb(255, 0, 0));
  e->inf_adic.p_adic_EBitTexto->valor = 0;
  const QImage cero = Celda(e);
  EXPECT_EQ(cero.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_GT(Oscuros(cero), 0);
  // Centred: as much ink left of the middle as right, give or take a glyph.
  int izq = 0, der = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) izq += qGray(cero.pixel(x, y)) < 64 ? 1 : 0;
    for (int x = 60; x < 120; ++x) der += qGray(cero.pixel(x, y)) < 64 ? 1 : 0;
  }
  EXPECT_GT(izq, 0);
  EXPECT_GT(der, 0);
  // Bold: more ink than the same text in the list's plain font.
  QImage normal(120, 20, QImage::Format_RGB32);
  normal.fill(qRgb(0, 255, 0));
  {
    QPainter dc(&normal);
    dc.setFont(Lista().font());
    dc.drawText(normal.rect(), Qt::AlignCenter, QString::fromUtf8(e->texto));
  }
  EXPECT_GT(Oscuros(cero), Oscuros(normal));
}

// An enumerated state in the synoptic grid takes its option's colours; a
// value without an option, or a table too short, keeps black on white.
TEST_F(ListaEstados, EnumeratedCellTakesItsOptionsColours) {
  NODO_ESTADO* e = Estado(ld_, "EST_79");
  ASSERT_NE(e, nullptr);
  Lee(e);
  const std::vector<COLORES_OPCION_ESTADO> colores = {
      {0x00FF00, 0x000000}, {0xFFFF00, 0x000000}, {0xFF0000, 0xFFFFFF}, {0x808080, 0xFFFFFF}};
  struct Caso {
    int32_t valor;
    QRgb fondo;
  };
  const Caso casos[] = {{0, qRgb(0, 255, 0)}, {2, qRgb(255, 0, 0)}, {9, qRgb(255, 255, 255)}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    e->inf_adic.p_adic_EEnteroEnumTexto->valor = c.valor;
    EXPECT_EQ(Celda(e, false, &colores).pixel(119, 19), c.fondo);
    EXPECT_EQ(Celda(e).pixel(119, 19), qRgb(255, 255, 255)) << "without a table";
  }
  e->inf_adic.p_adic_EEnteroEnumTexto->valor = 3;
  const std::vector<COLORES_OPCION_ESTADO> corta = {{0x00FF00, 0x000000}};
  EXPECT_EQ(Celda(e, false, &corta).pixel(119, 19), qRgb(255, 255, 255));
}

// The group summary: one picture pair with a bit at 1 shows that pair's
// picture for 1; all at 0, two pairs, a state without value or no bit
// picture state at all show nothing.
TEST_F(ListaEstados, GroupSummaryOfBitPictures) {
  const char* todos[] = {"RES_ACT_1", "RES_ACT_2", "RES_REP_1", "RES_REP_2", "RES_MIX_1", "RES_MIX_2"};
  const uint8_t valores[] = {0, 1, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i) {
    NODO_ESTADO* e = Estado(ld_, todos[i]);
    ASSERT_NE(e, nullptr);
    Lee(e);
    e->inf_adic.p_adic_EBitBmp->valor = valores[i];
  }
  EXPECT_EQ(ModeloResumenGrupo(Grupo(ld_, "EST\\RES\\ACT")), Estado(ld_, "RES_ACT_1"));
  EXPECT_EQ(ModeloResumenGrupo(Grupo(ld_, "EST\\RES\\REP")), nullptr) << "all at 0";
  EXPECT_EQ(ModeloResumenGrupo(Grupo(ld_, "EST\\RES\\MIX")), nullptr) << "two pairs";
  EXPECT_EQ(ModeloResumenGrupo(Grupo(ld_, "EST\\RES")), nullptr) << "its sub-groups mix pairs";
  Estado(ld_, "RES_ACT_1")->recibido = false;
  EXPECT_EQ(ModeloResumenGrupo(Grupo(ld_, "EST\\RES\\ACT")), nullptr) << "one without value";
  Lee(Estado(ld_, "RES_ACT_1"));
  GRUPO_ESTADO vacio{};
  ELEM_AGR hijo{D_GRUPO_ESTADO, &vacio};
  GRUPO_ESTADO solo_grupos{};
  solo_grupos.hijos = &hijo;
  solo_grupos.num_elems_agr_est = 1;
  EXPECT_EQ(ModeloResumenGrupo(&solo_grupos), nullptr) << "only sub-groups below";

  // In the list: the group row's value cell on the info colour, while the
  // summary is on; a click on the value column's header turns it off.
  CEstGrpListCtrl& lista = Lista();
  vista_.resize(700, 600);
  const int res = FilaDe(lista, Grupo(ld_, "EST\\RES"));
  ASSERT_GE(res, 0);
  lista.ExpandeGrupo(res, false);
  const int act = FilaDe(lista, Grupo(ld_, "EST\\RES\\ACT"));
  const int rep = FilaDe(lista, Grupo(ld_, "EST\\RES\\REP"));
  ASSERT_GT(act, res);
  auto color = [&](int fila) {
    const QImage g = lista.viewport()->grab().toImage();
    const QRect r = lista.RectCelda(fila, 1);
    return g.pixel(r.right() - 2, r.center().y());
  };
  EXPECT_EQ(color(act), qRgb(255, 255, 225));
  EXPECT_EQ(color(rep), qRgb(255, 255, 255));
  lista.OnColumnClick(1);
  EXPECT_FALSE(CEstGrpListCtrl::ResumenBmpGrupos());
  EXPECT_EQ(color(act), qRgb(255, 255, 255));
  EXPECT_EQ(lista.columnWidth(1), 115) << "the column comes back at its width";
  lista.OnColumnClick(1);
  EXPECT_TRUE(CEstGrpListCtrl::ResumenBmpGrupos());
}

// ---- rows ---------------------------------------------------------------------

TEST_F(ListaEstados, ColumnsOpenWithTheSharedWidthsAndTheUnitsHidden) {
  CEstGrpListCtrl& lista = Lista();
  ASSERT_TRUE(lista.Utilizable());
  ASSERT_EQ(lista.columnCount(), 4);
  const char* titulos[] = {"Texto", "Valor", "Unds.", "Información adicional"};
  const int anchos[] = {190, 115, 0, 260};
  // At the shared widths, or wider where a title or a row's text needs it;
  // the hidden units stay hidden.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lista.headerItem()->text(i).toStdString(), titulos[i]);
    EXPECT_GE(lista.columnWidth(i), anchos[i]);
    if (anchos[i] > 0) {
      EXPECT_GE(lista.columnWidth(i), lista.header()->sectionSizeHint(i));
    }
  }
  EXPECT_EQ(lista.columnWidth(2), 0);
  EXPECT_EQ(lista.header()->sectionResizeMode(2), QHeaderView::Fixed) << "the units divider is locked";
  EXPECT_EQ(lista.topLevelItemCount(), ld_->p_grp_est->num_elems_agr_est);
  EXPECT_TRUE(lista.topLevelItem(0)->isSelected());

  // A widened value column is where the next list opens it.
  lista.setColumnWidth(1, 180);
  lista_.reset();
  EXPECT_EQ(Lista().columnWidth(1), 180);
}

// The hidden view: a header click with Ctrl, Shift and Alt, or under a main
// window whose caption holds "tremola"; it frees the units column.
TEST_F(ListaEstados, InternalViewByKeysOrCaption) {
  CEstGrpListCtrl& lista = Lista();
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kControl, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kAlt, true);
  lista.OnColumnClick(1);
  EXPECT_FALSE(CEstGrpListCtrl::VistaNormal());
  EXPECT_TRUE(CEstGrpListCtrl::ResumenBmpGrupos()) << "not the summary";
  EXPECT_EQ(lista.header()->sectionResizeMode(2), QHeaderView::Interactive);
  platform::DefaultKeyState().ReleaseAll();
  lista.OnColumnClick(0);
  EXPECT_FALSE(CEstGrpListCtrl::VistaNormal()) << "a plain click on another column";

  prueba::VistaPrueba marco;
  marco.setWindowTitle("Setara - tremola");
  platform::SetMainWindow(marco.handle());
  lista.OnColumnClick(3);
  platform::SetMainWindow(platform::kNoWindow);
  EXPECT_TRUE(CEstGrpListCtrl::VistaNormal());
  EXPECT_EQ(lista.header()->sectionResizeMode(2), QHeaderView::Fixed);
}

// The sample whose last phasor state has a text its profile left unresolved.
class ListaEstadosSinResolver : public ListaEstados {
 protected:
  std::string Perfil() const override { return std::string(SETARA_DIR_DATOS) + "/pruebas/LPDF7200_sin_resolver.prp"; }
};

// Texts of column 0: an unresolved text by its acronym, a referenced setting
// without a value as "****"; the internal view's reference text and line.
TEST_F(ListaEstadosSinResolver, RowTextsAndTheInternalLine) {
  CEstGrpListCtrl& lista = Lista();
  const int fas = FilaDe(lista, Grupo(ld_, "EST\\FAS"));
  ASSERT_GE(fas, 0);
  lista.ExpandeGrupo(fas, false);
  const ITEM_EST* sin_texto = lista.Item(FilaDe(lista, Estado(ld_, "TXT_SIN_RESOLVER")));
  ASSERT_NE(sin_texto, nullptr);
  EXPECT_EQ(TextoElementoEstado(sin_texto, true, nullptr), "TXT_SIN_RESOLVER");
  EXPECT_NE(LineaInternaEstado(sin_texto).find("tp=52, acro_est=TXT_SIN_RESOLVER"), std::string::npos);

  GRUPO_ESTADO* sen = Grupo(ld_, "EST\\SEN");
  NODO_AJUSTE* modo = BuscaAjustePorAcronimo("R79_MODO", ld_->p_grp_ajs);
  ASSERT_NE(modo, nullptr);
  modo->bits_valor_PC = 0;
  modo->bits_valor_rele = 0;
  const ITEM_EST* fila_sen = lista.Item(FilaDe(lista, sen));
  bool gris = true;
  const std::string t = TextoElementoEstado(fila_sen, true, &gris);
  EXPECT_FALSE(gris);
  EXPECT_EQ(t.rfind(std::string(sen->texto_agr) + ", " + modo->texto + ":****", 0), 0u) << t;
  sen->descartado = true;
  TextoElementoEstado(fila_sen, true, &gris);
  EXPECT_TRUE(gris);
  sen->descartado = false;
}

// Shift held on a '+' expands the whole subtree; no key, one level; the row
// records stay in tree order and the selection vector has one per row.
TEST_F(ListaEstados, ShiftClickExpandsTheSubtreeAndTheSelectionFollowsTheRows) {
  CEstGrpListCtrl& lista = Lista();
  vista_.resize(700, 600);
  vista_.show();
  const int res = FilaDe(lista, Grupo(ld_, "EST\\RES"));
  ASSERT_GE(res, 0);
  auto clic_mas = [&](int fila) {
    const QRect r = lista.RectCelda(fila, 0);
    const int h = r.height();
    QTest::mouseClick(lista.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + h / 2, r.center().y()));
  };
  const int antes = lista.NumFilas();
  clic_mas(res);
  EXPECT_EQ(lista.NumFilas(), antes + 3) << "one level";
  clic_mas(res);
  EXPECT_EQ(lista.NumFilas(), antes) << "collapsed";
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, true);
  clic_mas(res);
  platform::DefaultKeyState().ReleaseAll();
  EXPECT_EQ(lista.NumFilas(), antes + 3 + 6) << "the whole subtree";
  EXPECT_EQ(lista.topLevelItemCount(), lista.NumFilas());
  for (int i = res + 1; i <= res + 9; ++i) EXPECT_EQ(ProfundidadItem(lista.Item(i)), i == res + 1 || i == res + 4 || i == res + 7 ? 1 : 2) << i;

  lista.clearSelection();
  lista.topLevelItem(res + 2)->setSelected(true);
  std::unique_ptr<std::vector<ITEM_LISTA_ID*>> v(lista.DameVectorSeleccion());
  ASSERT_EQ(static_cast<int>(v->size()), lista.NumFilas());
  for (int i = 0; i < lista.NumFilas(); ++i) {
    EXPECT_EQ((*v)[static_cast<std::size_t>(i)]->p_nodo, lista.Item(i)->p_elems_agr_est->p);
    EXPECT_EQ((*v)[static_cast<std::size_t>(i)]->tipo, lista.Item(i)->p_elems_agr_est->tipo);
    EXPECT_EQ((*v)[static_cast<std::size_t>(i)]->seleccionado, i == res + 2);
    delete (*v)[static_cast<std::size_t>(i)];
  }

  // The menu's collapse and expand of the selection.
  lista.clearSelection();
  lista.topLevelItem(res)->setSelected(true);
  lista.OnComandoMenu(602);
  EXPECT_EQ(lista.NumFilas(), antes);
  lista.OnComandoMenu(601);
  EXPECT_EQ(lista.NumFilas(), antes + 9);
  EXPECT_TRUE(TextosCajas().empty()) << "no assertion: " << ::testing::PrintToString(TextosCajas());
}

// "REGSPEND\Faltas": the box when the device does not collect faults, then
// the view opens the faults list; while polling nothing happens.
TEST_F(ListaEstados, PendingFaultsOpenTheFaultsList) {
  CEstGrpListCtrl& lista = Lista();
  vista_.resize(700, 600);
  vista_.show();
  const int regs = FilaDe(lista, Grupo(ld_, "EST\\REGS"));
  ASSERT_GE(regs, 0);
  lista.ExpandeGrupo(regs, false);
  const int faltas = FilaDe(lista, Estado(ld_, "REGSPEND\\Faltas"));
  ASSERT_GT(faltas, regs);
  auto doble = [&] {
    const QRect r = lista.RectCelda(faltas, 0);
    QTest::mouseDClick(lista.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() - 4, r.center().y()));
  };
  for (const bool recoge : {false, true}) {
    SCOPED_TRACE(recoge);
    ld_->recoge_faltas = recoge;
    host().Clear();
    vista_.mensajes.clear();
    doble();
    EXPECT_EQ(TextosCajas(), recoge ? std::vector<std::string>{} : std::vector<std::string>{"El equipo no recoge faltas"});
    EXPECT_EQ(vista_.Parametros(WM_DOBLE_CLIC_FALTAS), std::vector<platform::WParam>{reinterpret_cast<platform::WParam>(ld_)});
  }
  EXPECT_EQ(TipoRegistrosPendientes(Estado(ld_, "REGSPEND\\Oscilos")), 3);
  EXPECT_EQ(TipoRegistrosPendientes(Estado(ld_, "COSFI")), -1);
}

// The local edit of the diagnostic double click: bits inverted; typed
// numbers divided by the factor, an integer truncated; a text that is no
// number, a factor of 0 or an integer beyond 32 bits keep the value, with a
// beep.
TEST_F(ListaEstados, LocalValueEdits) {
  NODO_ESTADO* entero = Estado(ld_, "COSFI");  // factor 0.01
  NODO_ESTADO* real = Estado(ld_, "P");        // factor 1
  NODO_ESTADO* bit = Estado(ld_, "EQ_LISTO");
  ASSERT_TRUE(entero != nullptr && real != nullptr && bit != nullptr);
  CEstGrpListCtrl& lista = Lista();
  EXPECT_FALSE(lista.EditaValor(entero)) << "never read";
  for (NODO_ESTADO* e : {entero, real, bit}) Lee(e);
  EXPECT_TRUE(lista.EditaValor(bit));
  EXPECT_EQ(bit->inf_adic.p_adic_EBitTexto->valor, 1);

  struct Caso {
    NODO_ESTADO* e;
    float factor;
    const char* tecleado;
    bool cambia;
    double esperado;
  };
  const Caso casos[] = {
      {entero, 0.01f, "87", true, 8700},
      {entero, 3.0f, " 10 ", true, 3},         // truncated
      {entero, 3.0f, "-10", true, -3},
      {entero, 0.0f, "5", false, -3},          // no quotient
      {entero, 1e-9f, "1000", false, -3},      // beyond 32 bits
      {entero, 1.0f, "1.5", false, -3},        // no integer
      {real, 2.0f, "7.5", true, 3.75},
      {real, 2.0f, "siete", false, 3.75},
      {real, 0.0f, "1", false, 3.75},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tecleado);
    const int pitidos = host().beeps();
    if (c.e == entero) c.e->inf_adic.p_adic_EEntero->factor = c.factor;
    else c.e->inf_adic.p_adic_EFloat->factor = c.factor;
    host().QueueTextAnswer(c.tecleado);
    EXPECT_EQ(lista.EditaValor(c.e), c.cambia);
    const double v = c.e == entero ? c.e->inf_adic.p_adic_EEntero->valor : c.e->inf_adic.p_adic_EFloat->valor;
    EXPECT_DOUBLE_EQ(v, c.esperado);
    EXPECT_EQ(host().beeps(), pitidos + (c.cambia ? 0 : 1));
  }
  const auto pedidos = host().text_requests();
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(pedidos.back().title, real->texto);
  EXPECT_EQ(pedidos.back().prompt, "Mete valor:");
  const int pitidos = host().beeps();
  EXPECT_FALSE(lista.EditaValor(entero)) << "a cancelled dialog";
  EXPECT_EQ(host().beeps(), pitidos + 1);
}

TEST(BitmapsEstado, PositionsByResourceIdAndTheDefault) {
  EXPECT_EQ(IndiceBitmapEstado(226), 0);
  EXPECT_EQ(IndiceBitmapEstado(183), 4);
  EXPECT_EQ(IndiceBitmapEstado(256), 24);
  EXPECT_EQ(IndiceBitmapEstado(999), 0);
}

// ---- live: polling against the relay ----------------------------------------------

// The main frame as the polls see it; its status line stands for the pump
// that sets the user-input flag when a space is typed during a request.
class MarcoSondeo : public prueba::VentanaRegistro {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    if (id == WM_TEXTO_ESTADO && espacio_durante_peticion) EntradaPendiente() = 1;
    return VentanaRegistro::HandleMessage(id, w, l);
  }
  bool espacio_durante_peticion = false;
};

class SondeoLista : public prueba::PanelesEnVivo {
 protected:
  void AbreLista() {
    ReiniciaCompartidos();
    ASSERT_NO_FATAL_FAILURE(Rele());
    platform::SetMainWindow(marco_sondeo_.Create());
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
    lista_ = std::make_unique<CEstGrpListCtrl>(&vista_, ld_->p_grp_est);
  }
  void TearDown() override {
    lista_.reset();
    platform::SetMainWindow(marco_.handle());
    marco_sondeo_.Destroy();
    EntradaPendiente() = 0;
    ReiniciaCompartidos();
    prueba::PanelesEnVivo::TearDown();
  }
  platform::WParam Tick(int64_t t) { return static_cast<platform::WParam>(static_cast<uint32_t>(t)); }
  std::string Texto(const char* acro) {
    int32_t tipo = 0;
    auto* e = static_cast<NODO_ESTADO*>(BuscaElemAgrEst(acro, ld_->p_grp_est, &tipo));
    std::string t;
    if (e != nullptr && e->recibido) TextoCeldaValorEstado(t, e);
    return t;
  }
  // A tick once due: the time the list waits for.
  void TickDebido() { platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(lista_->proxima_peticion), 0); }

  MarcoSondeo marco_sondeo_;
  LOGICAL_DEVICE* ld_ = nullptr;
  prueba::VistaPrueba vista_;
  std::unique_ptr<CEstGrpListCtrl> lista_;
};

// One read a tick once due, the next a second after it ended; a value the
// relay changes shows at the next tick; the new states arrive with their
// values (phasor halves, powers, pending counts).
TEST_F(SondeoLista, EachDueTickReadsAndShowsTheRelaysChanges) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  // COSFI 97 with both powers, the phasors VA (100, 0) and IA (-50, -50),
  // 30 degrees from VA, an angle of 359.95 and one pending fault.
  for (const char* orden : {"COSFI 61 00", "POTA 00 00 48 42", "POTR 00 00 a0 41", "FASOR_VA_RE 64 00",
                            "FASOR_VA_IM 00 00", "FASOR_IA_RE ce ff", "FASOR_IA_IM ce ff", "ANG_IA_VA 00 00 f0 41",
                            "ANG_VB 9a f9 b3 43", "REGSPEND\\Faltas 01 00"}) {
    Orden(std::string("valorestado 1 ") + orden);
  }
  lista_->IniciaPeticionCiclica(100);
  EXPECT_EQ(marco_sondeo_.Cuenta(WM_REGISTRA_SONDEO), 1);
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(100), 0);
  EXPECT_EQ(Tramas(), 0u) << "not due";
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(101), 0);
  EXPECT_GT(Tramas(), 0u);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(Texto("COSFI"), "0.97");
  EXPECT_EQ(Texto("FASOR_IA"), "224 A");
  EXPECT_EQ(Texto("ANG_IA_VA"), "30.0 º");
  EXPECT_EQ(Texto("ANG_VB"), "**** º");
  EXPECT_EQ(Texto("REGSPEND\\Faltas"), "1");
  const int64_t siguiente = lista_->proxima_peticion;
  EXPECT_GE(siguiente, static_cast<int64_t>(std::time(nullptr)) + 1 - 1);
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(siguiente - 1), 0);
  EXPECT_EQ(Tramas(), 0u) << "a second after the last ended";

  Orden("valorestado 1 POTA 00 00 00 00");
  Orden("valorestado 1 POTR 00 00 00 00");
  TickDebido();
  EXPECT_GT(Tramas(), 0u);
  EXPECT_EQ(Texto("COSFI"), "**.**");
  EXPECT_TRUE(lista_->HayPeticionCiclica());
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

// A typed character stops polling and releases the view's button; so does
// a space typed during a request, once the request is over.
TEST_F(SondeoLista, TypedKeysStopPolling) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  lista_->IniciaPeticionCiclica(10);
  QTest::keyClick(lista_.get(), Qt::Key_Down);
  EXPECT_TRUE(lista_->HayPeticionCiclica()) << "a key that types nothing";
  QTest::keyClick(lista_.get(), 'a');
  EXPECT_FALSE(lista_->HayPeticionCiclica());
  EXPECT_EQ(vista_.Cuenta(WM_FIN_PETICION_CICLICA), 1);
  EXPECT_EQ(marco_sondeo_.Cuenta(WM_QUITA_SONDEO), 1);

  lista_->IniciaPeticionCiclica(20);
  marco_sondeo_.espacio_durante_peticion = true;
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(21), 0);
  EXPECT_GT(Tramas(), 0u);
  EXPECT_TRUE(ld_->estado_leido) << "the request ends first";
  EXPECT_FALSE(lista_->HayPeticionCiclica());
  EXPECT_EQ(vista_.Cuenta(WM_FIN_PETICION_CICLICA), 2);
  EXPECT_EQ(marco_sondeo_.Cuenta(WM_QUITA_SONDEO), 2);
}

// A silent relay: polling stops with the device's "El equipo no responde"
// once and no protocol text; the one request works afterwards.
TEST_F(SondeoLista, RelaySilenceStopsPollingWithOneNotice) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  lista_->IniciaPeticionCiclica(50);
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(51), 0);
  ASSERT_TRUE(ld_->estado_leido) << Cajas();
  Orden("silencio siempre");
  host().Clear();
  TickDebido();
  EXPECT_FALSE(lista_->HayPeticionCiclica());
  const std::vector<std::string> cajas = TextosCajas();
  EXPECT_EQ(std::count(cajas.begin(), cajas.end(), "El equipo no responde"), 1) << Cajas();
  std::string protocolo, detalle;
  TextoErrorProtocolo(ld_, protocolo, detalle);
  EXPECT_EQ(std::count(cajas.begin(), cajas.end(), protocolo + detalle), 0) << "no protocol text: " << protocolo << detalle << "\n" << Cajas();
  EXPECT_EQ(vista_.Cuenta(WM_FIN_PETICION_CICLICA), 1);
  Orden("silencio 0");
  host().Clear();
  lista_->OnPeticionUnica();
  EXPECT_TRUE(ld_->estado_leido) << Cajas();
  EXPECT_FALSE(ld_->peticion_estado_en_proceso);
}

// A LAN link already down: "Falla conexión LAN" and the system's text of
// the channel's last error; polling does not start and the button goes up.
TEST_F(SondeoLista, LanDownRefusesToStartWithTheSocketError) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  ld_->status_comms = COMMS_MAL;
  ld_->p_ses->p_ses_int->datos_com.ultimo_error = ECONNREFUSED;
  host().Clear();
  lista_->IniciaPeticionCiclica(70);
  EXPECT_FALSE(lista_->HayPeticionCiclica());
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u) << Cajas();
  EXPECT_EQ(cajas[0], "Falla conexión LAN");
  EXPECT_EQ(cajas[1], "Conexión rehusada");
  EXPECT_EQ(marco_sondeo_.Cuenta(WM_REGISTRA_SONDEO), 0);
  EXPECT_EQ(vista_.Cuenta(WM_FIN_PETICION_CICLICA), 1);
  EXPECT_EQ(Tramas(), 0u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
