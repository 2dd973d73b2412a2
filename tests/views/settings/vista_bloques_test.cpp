// The logic-blocks form offscreen on the sample devices: what it shows for
// each kind of block and device family, each way of editing the new value
// (drops, double clicks, negation presses, the controls), the red marks, the
// context menu's commands and a real mouse drag.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "widgets/arrastre.h"
#include "widgets/controles.h"
#include "widgets/etiqueta.h"
#include "core/mensajes_ventana.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/edicion_bloques.h"
#include "model/logical_device.h"
#include "model/terminos_logica.h"
#include "model/tipos.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/records/impresion_registros_prueba.h"
#include "tests/views/settings/impresion_ajuste_prueba.h"
#include "views/settings/vista_bloques.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Ends in a slash because the profile file names are appended to it as they stand.
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
// A term word holds the signal number in its low bits and the negation in bit 16, so NEG | 3 is
// 0x10003: signal 3, negated. Edits to one part have to leave the other as it was.
constexpr uint32_t NEG = 1u << 16;

// Each test builds a sample device with Xum or Kve, fetches a setting with A, may write straight
// into its record, and then opens the form with Abre. The order matters: building a device drops
// the open form and the earlier device, so settings are fetched again afterwards. What the form
// sends is read from the message lists of marco_ and vista_.
class VistaBloques : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    // The recording window stands in as the main window, so the tests can count the repaint
    // messages sent there.
    platform::SetMainWindow(marco_.Create());
    vista_ = std::make_unique<prueba::VistaPrueba>();
    vista_->resize(720, 560);
    // Qt reports a child as visible only while its ancestors are shown, so the isVisible checks on
    // the controls need this.
    vista_->show();
    // The copy buffer outlives a test; it is emptied here and in TearDown so that no test finds an
    // element it did not copy itself.
    VaciaAjustesCP();
  }
  void TearDown() override {
    // The form goes first: it was built on the view and on a setting of the device, both of which
    // are released below.
    form_.reset();
    vista_.reset();
    VaciaAjustesCP();
    eq_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    PruebaQt::TearDown();
  }

  // The open form is dropped before the device whose setting it shows. The explicit reset of eq_
  // matters too: assigning the new pointer alone would construct the second device while the first
  // still existed.
  void Xum() {
    form_.reset();
    eq_.reset();
    eq_ = std::make_unique<prueba::EquipoMuestra>();
    eq_->Construye(kPerfiles + "RQMA4000.prp", TIPO_XUM, 1, "RQMA40000D010203");
  }
  // Same order as Xum, with the KVE profile. A test may call either more than once; whatever A
  // returned before belongs to the device dropped here.
  void Kve() {
    form_.reset();
    eq_.reset();
    eq_ = std::make_unique<prueba::EquipoMuestra>();
    eq_->Construye(kPerfiles + "AKVE3000.prp", TIPO_KVE, 2, "AKVE30000C010203");
  }
  // The logic settings with both copies (the KVE sample gives its device
  // copy no value), equal: no differences yet.
  NODO_AJUSTE* A(const char* acro) {
    NODO_AJUSTE* a = eq_->A(acro);
    // A missing setting, one that is not made of blocks, or one whose device copy already has bit
    // 0 set is returned untouched.
    if (a != nullptr && EsAjusteBloques(a) && (a->bits_valor_rele & 1u) == 0) {
      a->bits_valor_rele |= 1u;
      // The differences are worked out again after the bit is set, so that a test starts from
      // marks that match the two copies.
      ActualizaDiferenciaAjuste(a, 0);
    }
    return a;
  }

  CBloquesAndOrFormView& Abre(NODO_AJUSTE* a) {
    // The old form is destroyed before the new one is built, so anything the new one remembers can
    // come only from the setting's record.
    form_.reset();
    form_ = std::make_unique<CBloquesAndOrFormView>(vista_.get(), a);
    form_->setGeometry(0, 0, 700, 550);
    // Called by hand, since no framework opens the form here; the pending events are then run so
    // that the lists are laid out before a test asks for row positions.
    form_->OnInitialUpdate();
    prueba::ProcesaEventos();
    return *form_;
  }
  template <class T = QWidget>
  T* C(int id) {
    // Gives null both when the id is not in the form and when the control is of another class, so
    // a wrong T shows up as a null pointer and not as a bad cast.
    return dynamic_cast<T*>(ItemDialogo(form_.get(), id));
  }
  QListWidget* L(int id) { return C<QListWidget>(id); }
  static QStringList Textos(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
  }
  static QStringList Textos(const QComboBox* c) {
    QStringList t;
    for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
    return t;
  }
  // A click on a row of a block list, as the user chooses a block.
  static void Elige(QListWidget* l, int fila) {
    // A failed ASSERT returns from this helper alone; the calling test carries on with the block
    // that was shown before.
    ASSERT_NE(l->item(fila), nullptr) << fila;
    // The event goes to the viewport because visualItemRect gives the row in viewport coordinates
    // and that is where a list takes its mouse input.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(fila)).center());
  }
  // The point of a row of a list's viewport, at x.
  static QPoint Punto(QListWidget* l, int fila, int x) {
    // The tests pick x by the negation column, which runs from 10 to 30: 20 falls in it, while 40,
    // 60 and 80 fall on the term itself.
    return QPoint(x, l->visualItemRect(l->item(fila)).center().y());
  }
  // A drop of the value on the term list id at the point, as the manager
  // sends it.
  void Suelta(int id, QPoint punto, int32_t valor) {
    // Both the value and the info live on this stack frame. That is enough because the send
    // returns after the form has handled the message; a posted message would find them gone.
    CDragDropEntero datos(QStringLiteral("x"), valor);
    DRAGDROPINFO info;
    info.origen = L(IDC_LIST_SENIALES);
    info.destino = L(id);
    info.datos = &datos;
    info.punto = punto;
    platform::SendWindowMessage(form_->handle(), MensajeDDDragDrop(), static_cast<platform::WParam>(id),
                                reinterpret_cast<platform::LParam>(&info));
  }
  // Whether some pixel of the row is pure enough red.
  static bool FilaRoja(QListWidget* l, int fila) {
    // Renders just the row's rectangle, so red in a neighbouring row cannot count for this one.
    const QImage img = l->viewport()->grab(l->visualItemRect(l->item(fila))).toImage();
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // One pixel is enough, because smoothed text blends most of its edge into the background.
        // Pure red (255, 0, 0) passes; white (255, 255, 255) fails on its green and blue.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
      }
    }
    return false;
  }

  // Members are destroyed in reverse order, so form_ would go before eq_, vista_ and marco_ even
  // without the resets in TearDown. Keep form_ last.
  prueba::VentanaRegistro marco_;
  std::unique_ptr<prueba::VistaPrueba> vista_;
  std::unique_ptr<prueba::EquipoMuestra> eq_;
  std::unique_ptr<CBloquesAndOrFormView> form_;
};

// An input block of this family has 4 OR and 4 AND terms, against the 8 OR terms of an output
// block, and it has no time or memorised flag, so those controls are hidden on both sides.
TEST_F(VistaBloques, LogicInputsShowFourTermsAListAndNoLedTimeOrMemorisedControls) {
  Kve();
  NODO_AJUSTE* a = A("EDS_LOGICAS");
  ASSERT_EQ(a->tipo_aj, DEDS8KVE);
  CBloquesAndOrFormView& f = Abre(a);
  for (int id : {IDC_LIST_OR_VALACT, IDC_LIST_AND_VALACT, IDC_LIST_OR_VALNUE, IDC_LIST_AND_VALNUE}) {
    EXPECT_EQ(L(id)->count(), 4) << id;
  }
  EXPECT_FALSE(L(IDC_LIST_LEDS)->isVisible());
  for (int id : {IDC_TIEMPO_VALACT, IDC_TIEMPO_VALNUE, IDC_MEMORIZADO_VALACT, IDC_MEMORIZADO_VALNUE,
                 IDC_ETIQ_TIEMPO_VALACT, IDC_ETIQ_TIEMPO_VALNUE}) {
    EXPECT_FALSE(C(id)->isVisible()) << id;
  }
  EXPECT_EQ(TextoControl(C(IDC_ETIQ_SENIALES)).toStdString(), "Señales lógicas disponibles");
  EXPECT_EQ(Textos(L(IDC_LIST_SENIALES)).front().toStdString(), "00-Bloqueo 87");
  EXPECT_EQ(L(IDC_LIST_SENIALES)->currentRow(), 0);
  EXPECT_EQ(Textos(L(IDC_LIST_SALIDAS)).front().toStdString(), "Entrada lógica 4");
  // The title repeats the label of the block shown, which on a first opening is the first row.
  EXPECT_EQ(C<CLabel>(IDC_TITULO_BLOQUES)->text().toStdString(), "Entrada lógica 4");
  // The gates carry their images: item 0 OR, item 1 AND, no text.
  auto* puerta = C<QComboBox>(IDC_PUERTA_VALNUE);
  ASSERT_EQ(puerta->count(), 2);
  EXPECT_EQ(f.ImagenesPuerta().Numero(), 2);
  EXPECT_FALSE(puerta->itemIcon(0).isNull());
  EXPECT_TRUE(puerta->itemText(1).isEmpty());
  EXPECT_TRUE(f.DragDropInstalado());
}

TEST_F(VistaBloques, TimeLabelsAndChoicesFollowTheKindShownAndTheFamily) {
  // One family per case: salidas is the time label expected while outputs show, led the LED row to
  // click, and tiempo_led whether a LED of that family has a time to edit.
  struct Caso {
    bool xum;
    const char* acro;
    const char* salidas;
    bool tiempo_led;
    int led;
  };
  for (const Caso& c : {Caso{true, "IAJSPOS01SDSLEDS", "Pulso(s)", false, 0},
                        Caso{false, "IAJSSDSLEDS", "T. habilitación(s)", true, 1}}) {
    SCOPED_TRACE(c.acro);
    c.xum ? Xum() : Kve();
    CBloquesAndOrFormView& f = Abre(A(c.acro));
    EXPECT_EQ(TextoControl(C(IDC_ETIQ_SENIALES)).toStdString(), "Salidas lógicas disponibles");
    EXPECT_EQ(TextoControl(C(IDC_ETIQ_TIEMPO_VALNUE)).toStdString(), c.salidas);
    EXPECT_TRUE(C(IDC_TIEMPO_VALNUE)->isVisible());
    EXPECT_FALSE(C(IDC_MEMORIZADO_VALNUE)->isVisible());
    const QStringList tiempos = Textos(C<QComboBox>(IDC_TIEMPO_VALNUE));
    // The row number is the time in tenths: 201 rows run from 0.0 at row 0 to 20.0 at row 200, so
    // row 37 would read 3.7.
    ASSERT_EQ(tiempos.size(), 201);
    EXPECT_EQ(tiempos.front().toStdString(), "0.0");
    EXPECT_EQ(tiempos.back().toStdString(), "20.0");
    // Kept to show that the list changes for a LED and comes back the same for an output.
    const QStringList salidas = Textos(L(IDC_LIST_SENIALES));

    // A LED chosen while outputs show: the LED options and times.
    Elige(L(IDC_LIST_LEDS), c.led);
    // Choosing a block writes its kind and index into the setting's record, which is how the block
    // survives the form.
    EXPECT_EQ(f.Ajuste()->inf_adic.p_adic_SdsLeds->cur_tipo, en_leds);
    EXPECT_EQ(f.Ajuste()->inf_adic.p_adic_SdsLeds->ind_led_actual, c.led);
    EXPECT_TRUE(Textos(L(IDC_LIST_SENIALES)) != salidas);
    EXPECT_EQ(C<CLabel>(IDC_TITULO_BLOQUES)->text(), L(IDC_LIST_LEDS)->item(c.led)->text());
    EXPECT_TRUE(C(IDC_MEMORIZADO_VALNUE)->isVisible());
    EXPECT_EQ(C(IDC_ETIQ_TIEMPO_VALNUE)->isVisible(), c.tiempo_led);
    EXPECT_EQ(C(IDC_TIEMPO_VALNUE)->isVisible(), c.tiempo_led);
    // A LED block has a single AND term, so the term lists are rebuilt with the kind and not just
    // refilled.
    EXPECT_EQ(L(IDC_LIST_AND_VALNUE)->count(), 1);
    if (c.tiempo_led) {
      EXPECT_EQ(TextoControl(C(IDC_ETIQ_TIEMPO_VALNUE)).toStdString(), "T. intermitencia(s)");
      const QStringList t = Textos(C<QComboBox>(IDC_TIEMPO_VALNUE));
      // Row 0 is no blinking and the rest are tenths, so 50 times plus "NO" make 51 rows and row
      // 50 reads 5.0.
      ASSERT_EQ(t.size(), 51);
      EXPECT_EQ(t[0].toStdString(), "NO");
      EXPECT_EQ(t[1].toStdString(), "0.1");
      EXPECT_EQ(t[50].toStdString(), "5.0");
    }
    // Back on an output.
    Elige(L(IDC_LIST_SALIDAS), 1);
    EXPECT_EQ(f.Ajuste()->inf_adic.p_adic_SdsLeds->cur_tipo, en_sds);
    EXPECT_TRUE(Textos(L(IDC_LIST_SENIALES)) == salidas);
    form_.reset();
  }
}

// The block shown is kept in the record: a new form shows it again.
TEST_F(VistaBloques, ReopeningShowsTheBlockLastShown) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  Abre(a);
  Elige(L(IDC_LIST_LEDS), 1);
  // Opening again destroys the first form, so the LED row can only have come from the index stored
  // in the record.
  Abre(a);
  EXPECT_EQ(L(IDC_LIST_LEDS)->currentRow(), 1);
  EXPECT_EQ(C<CLabel>(IDC_TITULO_BLOQUES)->text(), L(IDC_LIST_LEDS)->item(1)->text());
  EXPECT_EQ(L(IDC_LIST_AND_VALNUE)->count(), 1);
  // An index a record should not hold shows the first block.
  a->inf_adic.p_adic_SdsLeds->ind_led_actual = 99;
  Abre(a);
  EXPECT_EQ(L(IDC_LIST_LEDS)->currentRow(), 0);
}

TEST_F(VistaBloques, WithoutANewValueTheRightSideIsEmptyAndDeadUntilDefaultsAreWritten) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  // Clearing the bits marks the new value as absent while its buffer stays allocated, which lets
  // the comparison below look for stray writes.
  a->bits_valor_PC = 0;
  CBloquesAndOrFormView& f = Abre(a);
  EXPECT_FALSE(C(IDC_GRUPO_VALNUE)->isEnabled());
  EXPECT_TRUE(C(IDC_GRUPO_VALACT)->isEnabled());
  EXPECT_EQ(L(IDC_LIST_OR_VALNUE)->count(), 0);
  // The device's side does not depend on the new value and still lists the 8 OR terms of the
  // output.
  EXPECT_EQ(L(IDC_LIST_OR_VALACT)->count(), 8);
  EXPECT_FALSE(f.DragDropInstalado());
  const DATOS_SDS antes = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC[0];
  // Both handlers are called directly, past the disabled controls, so they have to refuse by
  // themselves when there is no new value.
  f.OnDblClkTerminos();
  Suelta(IDC_LIST_OR_VALNUE, QPoint(40, 5), 5);
  EXPECT_EQ(std::memcmp(&antes, &a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC[0], sizeof antes), 0);
  // A redraw must not install the drag and drop either while the new value is missing.
  f.Refresca(2);
  EXPECT_FALSE(f.DragDropInstalado());

  // Emptied so that the single repaint counted below belongs to the command.
  marco_.mensajes.clear();
  f.OnComandoMenu(321);
  EXPECT_EQ(a->bits_valor_PC & 1u, 1u);
  EXPECT_TRUE(C(IDC_GRUPO_VALNUE)->isEnabled());
  EXPECT_EQ(L(IDC_LIST_OR_VALNUE)->count(), 8);
  EXPECT_TRUE(f.DragDropInstalado());
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);
}

TEST_F(VistaBloques, ADropSetsTheSelectedTermsOrTheTermUnderItAndOutsideAnyTermBeeps) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  // The form edits the record in place, so this pointer shows each change without fetching it
  // again.
  DATOS_SDS* pc = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC;
  pc[0].entradas[1] = NEG | 3;
  Abre(a);
  QListWidget* l = L(IDC_LIST_OR_VALNUE);
  l->item(1)->setSelected(true);
  l->item(2)->setSelected(true);
  vista_->mensajes.clear();
  // Row 1 is in the selection, so both selected rows take signal 12 and each keeps its own
  // negation: row 1 goes from NEG | 3 to NEG | 12, row 2 from 0 to 12, and row 0 stays at 0.
  Suelta(IDC_LIST_OR_VALNUE, Punto(l, 1, 60), 12);
  EXPECT_EQ(pc[0].entradas[1], NEG | 12);
  EXPECT_EQ(pc[0].entradas[2], 12u);
  EXPECT_EQ(pc[0].entradas[0], 0u);
  // The view is told which group to repaint through the group's address in the message's first
  // parameter.
  EXPECT_EQ(vista_->Parametros(WM_REPINTA_GRUPO_AJUSTES),
            std::vector<platform::WParam>{reinterpret_cast<platform::WParam>(a->p_grp_aju)});
  EXPECT_NE(a->bits_diff & 1u, 0u);

  // Row 5 is outside the selection, so it alone changes and row 1 keeps its 12.
  Suelta(IDC_LIST_OR_VALNUE, Punto(l, 5, 60), 20);
  EXPECT_EQ(pc[0].entradas[5], 20u);
  EXPECT_EQ(pc[0].entradas[1], NEG | 12);
  // Not sorted off XUM and SEF.
  EXPECT_EQ(pc[0].entradas[3], 0u);

  host().Clear();
  const DATOS_SDS antes = pc[0];
  // A point 50 pixels below the viewport lies over no row: the user hears a beep and the block
  // stays byte for byte the same.
  Suelta(IDC_LIST_AND_VALNUE, QPoint(60, L(IDC_LIST_AND_VALNUE)->viewport()->height() + 50), 7);
  EXPECT_EQ(host().beeps(), 1);
  EXPECT_EQ(std::memcmp(&antes, &pc[0], sizeof antes), 0);
}

TEST_F(VistaBloques, ANegationPressOnASelectedNegatedTermClearsTheSelectionsNegations) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  DATOS_SDS* pc = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC;
  // An output keeps its 8 OR terms in words 0 to 7 and its AND terms from word 8, so row i of the
  // AND list is word 8 + i.
  pc[0].entradas[8] = NEG | 1;
  pc[0].entradas[9] = NEG | 2;
  pc[0].entradas[10] = NEG | 3;
  CBloquesAndOrFormView& f = Abre(a);
  QListWidget* l = L(IDC_LIST_AND_VALNUE);
  l->item(0)->setSelected(true);
  l->item(1)->setSelected(true);
  // The pressed row is selected and negated, so the negation is removed from rows 0 and 1
  // together; row 2 is negated as well but not selected, and keeps its bit.
  QTest::mousePress(l->viewport(), Qt::LeftButton, {}, Punto(l, 1, 20));
  QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, Punto(l, 1, 20));
  EXPECT_EQ(pc[0].entradas[8], 1u);
  EXPECT_EQ(pc[0].entradas[9], 2u);
  EXPECT_EQ(pc[0].entradas[10], NEG | 3);
  // The press changed no selection and started no drag.
  EXPECT_TRUE(l->item(0)->isSelected());
  EXPECT_EQ(f.DragDropInstalado() ? f.DragDrop()->EstadoActual() : 0, CDragDropMgr::kInactivo);
  // Outside the selection only the pressed term.
  QTest::mousePress(l->viewport(), Qt::LeftButton, {}, Punto(l, 2, 20));
  EXPECT_EQ(pc[0].entradas[10], 3u);
  EXPECT_EQ(pc[0].entradas[8], 1u);
}

// The negation column runs from x = 10 to x = 30, both edges in; a press
// just outside it inverts nothing.
TEST_F(VistaBloques, TheNegationColumnRunsFromTenToThirtyPixels) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  DATOS_SDS* pc = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC;
  const struct {
    int x;
    bool invierte;
  } casos[] = {{9, false}, {10, true}, {30, true}, {31, false}};
  // Each x gets a row and a signal of its own, so one press cannot hide the result of another.
  for (uint32_t i = 0; i < 4; ++i) pc[0].entradas[8 + i] = i + 1;
  Abre(a);
  QListWidget* l = L(IDC_LIST_AND_VALNUE);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(casos[i].x);
    // A press on a selected term acts on the whole selection; with none left, each press can reach
    // just its own row.
    l->clearSelection();
    const QPoint p = Punto(l, static_cast<int>(i), casos[i].x);
    QTest::mousePress(l->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, p);
    // At x = 10, row 1 holds signal 2 and must become NEG | 2; at x = 31, row 3 must stay a plain
    // 4.
    EXPECT_EQ(pc[0].entradas[8 + i], (casos[i].invierte ? NEG : 0u) | (i + 1));
  }
}

TEST_F(VistaBloques, OnXumADroppedTermTakesItsPlaceInOrder) {
  Xum();
  NODO_AJUSTE* a = A("IAJSPOS01SDSLEDS");
  DATOS_SDS* pc = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC;
  pc[0].entradas[0] = 5;
  pc[0].entradas[1] = 20;
  Abre(a);
  QListWidget* l = L(IDC_LIST_OR_VALNUE);
  // Dropped on the empty row 2, the signal gives 5, 20, 12, which is then sorted into 5, 12, 20
  // with the empty terms kept at the end.
  Suelta(IDC_LIST_OR_VALNUE, Punto(l, 2, 60), 12);
  const uint32_t esperado[8] = {5, 12, 20, 0, 0, 0, 0, 0};
  // The size is that of the expected array, 8 words, so just the OR terms are compared.
  EXPECT_EQ(std::memcmp(pc[0].entradas, esperado, sizeof esperado), 0);
  // A double click empties the term chosen; the rest close up.
  l->setFocus();
  l->setCurrentRow(0);
  form_->OnDblClkTerminos();
  const uint32_t tras_doble[8] = {12, 20, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(pc[0].entradas, tras_doble, sizeof tras_doble), 0);
}

TEST_F(VistaBloques, DoubleClicksFillOrEmptyTheFocusedListsTermAndRefuseWithoutASignal) {
  Kve();
  NODO_AJUSTE* a = A("EDS_LOGICAS");
  DATOS_ED8KVE_FIS* pc = a->inf_adic.p_adic_Eds8Kve->p_datos_eds8kve_PC;
  CBloquesAndOrFormView& f = Abre(a);
  QListWidget* l = L(IDC_LIST_AND_VALNUE);
  L(IDC_LIST_SENIALES)->setCurrentRow(2);
  // The item's user data carries the signal number that goes into the term; it need not match the
  // row number.
  const int32_t senial = L(IDC_LIST_SENIALES)->item(2)->data(Qt::UserRole).toInt();
  l->setFocus();
  l->setCurrentRow(1);
  // Row 1 of the AND list is word 4 + 1 = 5, after the 4 OR terms of an input. NEG alone is an
  // empty term that is negated.
  pc[0].entradas[5] = NEG;
  // x = 60 is past the negation column, so the clicks select and fill the term without inverting
  // it.
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, Punto(l, 1, 60));
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, Punto(l, 1, 60));
  EXPECT_EQ(pc[0].entradas[5], NEG | static_cast<uint32_t>(senial));
  // A double click on a term with a signal empties it, whatever signal is chosen, and the negation
  // stays; the word is back to NEG.
  f.OnDblClkTerminos();
  EXPECT_EQ(pc[0].entradas[5], NEG);

  // No signal chosen, or no term chosen: reported, nothing written.
  host().Clear();
  // The term is empty at this point, so a double click would have to fill it, and there is no
  // signal to fill it with.
  L(IDC_LIST_SENIALES)->setCurrentRow(-1);
  f.OnDblClkTerminos();
  EXPECT_EQ(pc[0].entradas[5], NEG);
  l->setCurrentRow(-1);
  l->clearSelection();
  f.OnDblClkTerminos();
  // Word 5 holds NEG and the other 7 words are zero, which shows that neither refused call wrote
  // to any term.
  EXPECT_EQ(std::count(pc[0].entradas, pc[0].entradas + 8, 0u), 7);
  EXPECT_EQ(TextosCajas().size(), 2u);
}

TEST_F(VistaBloques, GateTimeAndMemorisedControlsEditTheBlockShown) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  CBloquesAndOrFormView& f = Abre(a);
  Elige(L(IDC_LIST_SALIDAS), 2);
  auto* puerta = C<QComboBox>(IDC_PUERTA_VALNUE);
  puerta->setCurrentIndex(1);
  // The handler is called explicitly, so the check does not depend on which signal Qt sends when
  // the index is set from code.
  f.OnSelChangePuerta();
  EXPECT_EQ(r->p_datos_sds_PC[2].or_and, VAL_AND);
  auto* tiempo = C<QComboBox>(IDC_TIEMPO_VALNUE);
  tiempo->setCurrentIndex(37);
  f.OnSelChangeTiempo();
  // The row number is stored as it is, in tenths: 37 means 3.7 seconds.
  EXPECT_EQ(r->p_datos_sds_PC[2].tiempo, 37);
  // From here the same controls edit LED 0 and no longer output 2.
  Elige(L(IDC_LIST_LEDS), 0);
  C<QCheckBox>(IDC_MEMORIZADO_VALNUE)->click();
  EXPECT_EQ(r->p_datos_leds_PC[0].memorizado, 1);
  // Editing writes to the new value alone; the device's copy of the same output keeps its OR gate.
  EXPECT_EQ(r->p_datos_sds_Rele[2].or_and, VAL_OR);
  // The device's side takes no input.
  auto* memo_act = C<QCheckBox>(IDC_MEMORIZADO_VALACT);
  const bool antes = memo_act->isChecked();
  // Mouse and keyboard are both tried, since a check box can be switched with either one.
  QTest::mouseClick(memo_act, Qt::LeftButton);
  QTest::keyClick(memo_act, Qt::Key_Space);
  EXPECT_EQ(memo_act->isChecked(), antes);
  EXPECT_EQ(r->p_datos_leds_Rele[0].memorizado, 0);
}

TEST_F(VistaBloques, ADifferingBlockIsRedUntilTheCurrentValuesAreAccepted) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  // One difference in an output and one in a LED, neither of them in the terms: any differing
  // field of a block has to turn its row red.
  r->p_datos_sds_PC[1].tiempo = 4;
  r->p_datos_leds_PC[0].memorizado = 1;
  // The record was written behind the form's back, so the difference marks have to be brought up
  // to date before it opens.
  ActualizaDiferenciaAjuste(a, 0);
  Abre(a);
  EXPECT_FALSE(FilaRoja(L(IDC_LIST_SALIDAS), 0));
  EXPECT_TRUE(FilaRoja(L(IDC_LIST_SALIDAS), 1));
  EXPECT_TRUE(FilaRoja(L(IDC_LIST_LEDS), 0));
  EXPECT_FALSE(FilaRoja(L(IDC_LIST_LEDS), 1));
  // "Aceptar ajustes actuales" goes to the view, which copies the device's
  // values and has the form redraw.
  vista_->mensajes.clear();
  // The form just passes this command on, so the values are still different after it; the two
  // calls further down do the view's part by hand.
  form_->OnComandoMenu(320);
  EXPECT_EQ(vista_->Parametros(platform::kMsgCommand), std::vector<platform::WParam>{320});
  IgualaValoresPCyRele(eq_->ld, 0);
  form_->Refresca(2);
  prueba::ProcesaEventos();
  EXPECT_FALSE(FilaRoja(L(IDC_LIST_SALIDAS), 1));
  EXPECT_FALSE(FilaRoja(L(IDC_LIST_LEDS), 0));
}

TEST_F(VistaBloques, CopyAndPasteReplaceEveryOutputAndLedAndAreRefusedWhenNotPasteable) {
  Xum();
  NODO_AJUSTE* uno = A("IAJSPOS01SDSLEDS");
  NODO_AJUSTE* dos = A("IAJSPOS02SDSLEDS");
  ADIC_SDSLEDS* r1 = uno->inf_adic.p_adic_SdsLeds;
  ADIC_SDSLEDS* r2 = dos->inf_adic.p_adic_SdsLeds;
  // Output 1 and LED 0 are not the block a newly opened form shows, so a paste limited to the
  // visible block would miss both.
  r1->p_datos_sds_PC[1].entradas[3] = NEG | 9;
  r1->p_datos_leds_PC[0].memorizado = 1;
  // Nothing buffered: "Pegar" is greyed and the command touches nothing.
  CBloquesAndOrFormView& f2 = Abre(dos);
  // The menu is built on each call, so the answer follows the buffer as it is at that moment. If
  // the entry were missing the result would be true, and the checks for a greyed entry would fail
  // instead of passing unnoticed.
  auto pegar = [&] {
    for (QAction* act : form_->ConstruyeMenu()->actions()) {
      if (act->data().toInt() == 591) return act->isEnabled();
    }
    return true;
  };
  EXPECT_FALSE(pegar());
  host().Clear();
  // The command is sent even though its entry is greyed: it has to refuse by itself, with one
  // message and no change to the record.
  f2.OnComandoMenu(591);
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(r2->p_datos_sds_PC[1].entradas[3], 0u);

  // Copied on one setting and pasted on itself: nothing changes.
  CBloquesAndOrFormView& f1 = Abre(uno);
  f1.OnComandoMenu(590);
  const DATOS_SDS antes = r1->p_datos_sds_PC[1];
  f1.OnComandoMenu(591);
  EXPECT_EQ(std::memcmp(&antes, &r1->p_datos_sds_PC[1], sizeof antes), 0);

  // On the other setting every output and LED, not only the block shown.
  marco_.mensajes.clear();
  CBloquesAndOrFormView& f = Abre(dos);
  EXPECT_TRUE(pegar());
  f.OnComandoMenu(591);
  EXPECT_EQ(r2->p_datos_sds_PC[1].entradas[3], NEG | 9);
  EXPECT_EQ(r2->p_datos_leds_PC[0].memorizado, 1);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);

  // An incompatible element buffered: greyed, refused.
  Kve();
  NODO_AJUSTE* kve = A("EDS_LOGICAS");
  // The element copied from the XUM setting is removed, so what the buffer holds next comes from
  // the KVE setting alone.
  VaciaAjustesCP();
  ASSERT_NE(CopiaAjusteCP(kve), nullptr);
  // The KVE device is dropped here, so the paste is judged by what the buffer itself holds and not
  // by the setting it was copied from.
  Xum();
  CBloquesAndOrFormView& g = Abre(A("IAJSPOS03SDSLEDS"));
  EXPECT_FALSE(pegar());
  host().Clear();
  g.OnComandoMenu(591);
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(VistaBloques, ASettingWithoutBlocksOfTheKindShownTouchesNoRecord) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  const int32_t leds = r->num_Leds_fis;
  // A record that says it shows LEDs but has none leaves no block to show; each handler called
  // below must then leave the data alone.
  r->num_Leds_fis = 0;
  r->cur_tipo = en_leds;
  CBloquesAndOrFormView& f = Abre(a);
  EXPECT_EQ(L(IDC_LIST_LEDS)->count(), 0);
  EXPECT_EQ(L(IDC_LIST_OR_VALNUE)->count(), 0);
  f.OnClickedMemorizado();
  f.OnSelChangePuerta();
  f.OnSelChangeTiempo();
  Suelta(IDC_LIST_OR_VALNUE, QPoint(40, 4), 3);
  f.OnDblClkTerminos();
  // The real count goes back before the checks, and the record is again as it was built when the
  // device is released.
  r->num_Leds_fis = leds;
  // The LED data stayed allocated while the count was zero, so a handler that wrote to block 0
  // regardless would be caught here.
  EXPECT_EQ(r->p_datos_leds_PC[0].memorizado, 0);
  EXPECT_EQ(r->p_datos_leds_PC[0].or_and, VAL_OR);
  EXPECT_EQ(r->p_datos_leds_PC[0].entradas[0], 0u);
}

TEST_F(VistaBloques, MenuCommandsReachTheViewAndRedraw) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  CBloquesAndOrFormView& f = Abre(a);
  std::vector<int> ids;
  // Separators have no command, so they are listed as 0 and their place in the order is checked
  // too.
  for (QAction* act : f.ConstruyeMenu()->actions()) ids.push_back(act->isSeparator() ? 0 : act->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{590, 591, 0, 320, 321, 260, 261, 500}));
  // Save and open are the form's own, for its setting alone: the dialogs
  // start on the selection of the settings without tables.
  eq_->ld->hay_ajustes_nuevos = true;
  host().Clear();
  f.OnComandoMenu(260);
  ASSERT_EQ(host().export_settings_requests().size(), 1u);
  EXPECT_EQ(host().export_settings_requests()[0].preselect, 1);
  EXPECT_EQ(host().export_settings_requests()[0].current_table, -1);
  // An import cancelled still redraws and tells the main window.
  marco_.mensajes.clear();
  f.OnComandoMenu(261);
  ASSERT_EQ(host().import_settings_requests().size(), 1u);
  EXPECT_EQ(host().import_settings_requests()[0].preselect, 1);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);
  // "Aceptar ajustes actuales" is the view's.
  vista_->mensajes.clear();
  f.OnComandoMenu(320);
  EXPECT_EQ(vista_->Parametros(platform::kMsgCommand), std::vector<platform::WParam>{320});
}

// Each side draws the gate figure beside its term lists and the clock
// beside its time label, both from the program's bitmaps.
TEST_F(VistaBloques, EachSideShowsTheGatesAndTheClock) {
  Kve();
  Abre(A("IAJSSDSLEDS"));
  for (int id : {IDC_GRUPO_VALACT, IDC_GRUPO_VALNUE}) {
    SCOPED_TRACE(id);
    QGroupBox* g = C<QGroupBox>(id);
    ASSERT_NE(g, nullptr);
    int puertas = 0;
    int relojes = 0;
    for (const QLabel* l : g->findChildren<QLabel*>()) {
      const QPixmap p = l->pixmap();
      // Text labels of the group have no picture and are passed over.
      if (p.isNull()) continue;
      // The two pictures are told apart by size alone: 56 by 96 for the gates, 16 by 16 for the
      // clock. Counting them catches a missing picture as well as one added twice.
      puertas += p.size() == QSize(56, 96) ? 1 : 0;
      relojes += p.size() == QSize(16, 16) ? 1 : 0;
    }
    EXPECT_EQ(puertas, 1);
    EXPECT_EQ(relojes, 1);
  }
}

// "Imprimir" writes the form's setting alone to the settings print file,
// with no dialog, and hands it to the print job with its device. The
// document keeps the block as its bytes in hexadecimal; the page the print
// makes of it names the setting and spells out the terms of each block with
// the texts the form lists: the labels, the negations, both gates and the
// time.
TEST_F(VistaBloques, PrintHandsTheSettingAloneToThePrintJobAndThePageSpellsOutItsTerms) {
  prueba::CapaXmlImpresion capa(cfg());
  ASSERT_TRUE(capa.bien());
  // nombre is the name expected in the print, or null to use the setting's own text; tipo is the
  // value type written in the document; salida tells an output block from an input one.
  struct Caso {
    const char* acro;
    const char* nombre;
    const char* tipo;
    bool salida;
  };
  for (const Caso c : {Caso{"IAJSSDSLEDS", "Salidas y leds", "OUTPUTSLEDS", true},
                       Caso{"EDS_LOGICAS", nullptr, "INTUTS8KVE", false}}) {
    SCOPED_TRACE(c.acro);
    Kve();
    NODO_AJUSTE* a = A(c.acro);
    ASSERT_NE(a, nullptr);
    // Three of the signals the form offers.
    Abre(a);
    ASSERT_GE(L(IDC_LIST_SENIALES)->count(), 6);
    uint32_t s[3];
    // Takes rows 1, 3 and 5, which is why at least 6 signals are required above.
    for (int k = 0; k < 3; ++k) s[k] = L(IDC_LIST_SENIALES)->item(2 * k + 1)->data(Qt::UserRole).toUInt();
    uint32_t* terminos = nullptr;
    if (c.salida) {
      DATOS_SDS& d = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC[0];
      // Cleared first so that the terms below are the block's only ones. Word 1 is left empty
      // between two OR terms: the page has to skip it and list the other two side by side.
      d = DATOS_SDS{};
      d.entradas[0] = NEG | s[0];
      d.entradas[2] = s[1];
      d.entradas[TERMINOS_OR_SALIDA] = s[2];
      d.or_and = VAL_AND;
      // Printed as tenths of a second: 15 has to read 1.5 on the page.
      d.tiempo = 15;
      terminos = d.entradas;
    } else {
      DATOS_ED8KVE_FIS& d = a->inf_adic.p_adic_Eds8Kve->p_datos_eds8kve_PC[0];
      d = DATOS_ED8KVE_FIS{};
      d.entradas[0] = NEG | s[0];
      d.entradas[2] = s[1];
      d.entradas[TERMINOS_OR_EDS8KVE] = s[2];
      d.or_and = VAL_AND;
      terminos = d.entradas;
    }
    eq_->ld->hay_ajustes_nuevos = true;
    // Opened again because the block was written straight into the record after the first opening.
    CBloquesAndOrFormView& f = Abre(a);
    // The texts the user sees in the form: the block's label and the signals.
    const std::string etiqueta = Textos(L(IDC_LIST_SALIDAS)).front().toStdString();
    auto senial = [&](uint32_t termino) {
      const QListWidget* l = L(IDC_LIST_SENIALES);
      for (int i = 0; i < l->count(); ++i) {
        // The terms carry the negation bit while the list holds plain signal numbers, so the value
        // is taken out of the term before comparing. An unknown signal gives "?", which makes the
        // search in the page fail.
        if (l->item(i)->data(Qt::UserRole).toInt() == ValorTermino(termino)) return l->item(i)->text().toStdString();
      }
      return std::string("?");
    };
    const std::string nombre = c.nombre != nullptr ? c.nombre : a->texto;
    host().Clear();
    prueba::FicherosImpresos().clear();
    prueba::EquiposImpresos().clear();
    f.OnComandoMenu(500);
    // The command must not ask for anything on its way to the print job.
    EXPECT_TRUE(host().default_values_requests().empty());
    ASSERT_EQ(prueba::FicherosImpresos(), std::vector<std::string>{cfg().GetPrintAjustes()})
        << testing::PrintToString(TextosCajas());
    EXPECT_EQ(prueba::EquiposImpresos(), std::vector<const LOGICAL_DEVICE*>{eq_->ld});
    const std::string xml = prueba::LeeFichero(prueba::FicherosImpresos()[0]);
    EXPECT_NE(xml.find("<setting id=\"" + std::string(c.acro) + "\"><name>" + nombre + "</name><value type=\"" +
                       c.tipo + "\" tvalue=\"********\">"),
              std::string::npos)
        << xml;
    // Searching again from one character past the first match finds nothing, so the document holds
    // exactly one setting.
    EXPECT_EQ(xml.find("<setting id=", xml.find("<setting id=") + 1), std::string::npos) << xml;
    EXPECT_EQ(xml.find("lblock"), std::string::npos) << xml;
    // Where the print tools are not installed the document has still been checked; just the page
    // is left out.
    if (!prueba::HayHerramientasImpresion()) continue;
    const auto lineas = prueba::LineasImpresas(prueba::FicherosImpresos()[0], Home(), prueba::EquiposImpresos()[0]);
    ASSERT_TRUE(lineas);
    std::string todo;
    for (const std::string& l : *lineas) todo += l + "\n";
    EXPECT_EQ(prueba::LineasCon(*lineas, nombre), 1) << todo;
    // The asterisks stand for the value in the document; on the page the spelled-out terms have to
    // take their place.
    EXPECT_EQ(prueba::LineasCon(*lineas, "********"), 0) << todo;
    EXPECT_GE(prueba::LineasCon(*lineas, etiqueta), 1) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "OR: NOT " + senial(terminos[0]) + ", " + senial(terminos[2])), 1) << todo;
    EXPECT_GE(prueba::LineasCon(*lineas, "AND: " + senial(terminos[c.salida ? TERMINOS_OR_SALIDA : TERMINOS_OR_EDS8KVE])),
              1)
        << todo;
    if (c.salida) {
      EXPECT_EQ(prueba::LineasCon(*lineas, "AND \u2014 T. habilitación(s): 1.5"), 1) << todo;
    }
  }
}

// A real drag with the mouse: a signal onto a term; Escape abandons another.
TEST_F(VistaBloques, AMouseDragDropsASignalAndEscapeAbandonsIt) {
  Kve();
  NODO_AJUSTE* a = A("IAJSSDSLEDS");
  DATOS_SDS* pc = a->inf_adic.p_adic_SdsLeds->p_datos_sds_PC;
  CBloquesAndOrFormView& f = Abre(a);
  ASSERT_TRUE(f.DragDropInstalado());
  QListWidget* seniales = L(IDC_LIST_SENIALES);
  QListWidget* destino = L(IDC_LIST_AND_VALNUE);
  const int32_t senial = seniales->item(3)->data(Qt::UserRole).toInt();
  // All the events go to the list where the drag began, even those over another list, as Qt does
  // while a button is held. A move names no button of its own and reports the held one in botones.
  auto raton = [](QListWidget* l, QEvent::Type tipo, QPoint global, Qt::MouseButtons botones) {
    QWidget* vp = l->viewport();
    const Qt::MouseButton boton = tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(tipo, QPointF(vp->mapFromGlobal(global)), QPointF(global), boton, botones, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  };
  const QPoint desde = seniales->viewport()->mapToGlobal(Punto(seniales, 3, 30));
  const QPoint hasta = destino->viewport()->mapToGlobal(Punto(destino, 4, 80));
  raton(seniales, QEvent::MouseButtonPress, desde, Qt::LeftButton);
  // A first step of 20 pixels each way takes the pointer clear of the press point, so the gesture
  // counts as a drag before it reaches the target.
  raton(seniales, QEvent::MouseMove, desde + QPoint(20, 20), Qt::LeftButton);
  raton(seniales, QEvent::MouseMove, hasta, Qt::LeftButton);
  EXPECT_EQ(f.DragDrop()->EstadoActual(), CDragDropMgr::kArrastrando);
  raton(seniales, QEvent::MouseButtonRelease, hasta, Qt::NoButton);
  // Row 4 of the AND list is word 8 + 4 = 12, after the 8 OR terms.
  EXPECT_EQ(pc[0].entradas[8 + 4], static_cast<uint32_t>(senial));

  const DATOS_SDS antes = pc[0];
  raton(seniales, QEvent::MouseButtonPress, desde, Qt::LeftButton);
  raton(seniales, QEvent::MouseMove, hasta, Qt::LeftButton);
  EXPECT_EQ(f.DragDrop()->EstadoActual(), CDragDropMgr::kArrastrando);
  QTest::keyClick(seniales, Qt::Key_Escape);
  EXPECT_EQ(f.DragDrop()->EstadoActual(), CDragDropMgr::kInactivo);
  // The button comes up after Escape has ended the drag, so this release has to be ignored and the
  // block stays as the first drag left it.
  raton(seniales, QEvent::MouseButtonRelease, QPoint(hasta.x(), hasta.y() - 40), Qt::NoButton);
  EXPECT_EQ(std::memcmp(&antes, &pc[0], sizeof antes), 0);

  // A drag from a term starts past the negation column only, with the
  // term's signal.
  DRAGDROPINFO info;
  info.origen = destino;
  // x = 20 is in the negation column, where a press inverts the term, so the form answers 0 and
  // offers no data to drag.
  info.punto = Punto(destino, 4, 20);
  EXPECT_EQ(platform::SendWindowMessage(f.handle(), MensajeDDDragEnter(), IDC_LIST_AND_VALNUE,
                                        reinterpret_cast<platform::LParam>(&info)),
            0);
  EXPECT_EQ(info.datos, nullptr);
  info.punto = Punto(destino, 4, 40);
  EXPECT_NE(platform::SendWindowMessage(f.handle(), MensajeDDDragEnter(), IDC_LIST_AND_VALNUE,
                                        reinterpret_cast<platform::LParam>(&info)),
            0);
  auto* datos = dynamic_cast<CDragDropEntero*>(info.datos);
  ASSERT_NE(datos, nullptr);
  // The term dragged is the one filled by the first drag, so it has to offer that same signal.
  EXPECT_EQ(*datos->Valor(), senial);
  // The form allocates the data for whoever asked for it; with no drag manager behind this
  // message, the test has to free it.
  delete info.datos;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
