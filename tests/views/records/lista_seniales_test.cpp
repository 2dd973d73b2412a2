// The signals list: its texts, order and value edits as tables, and the list
// over an emulated device's rows (first row of the run, column clicks that
// keep the user's row, double clicks, the value prompt, title tips).

#include "views/records/lista_seniales.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "widgets/titulo_tip.h"
#include "model/logical_device.h"
#include "model/preguntas_gestor.h"
#include "model/registros.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Checks the signals list at three levels. Plain tests call the cell text, comparison and value
// conversion functions on rows built by hand. A fixture then puts its own array of rows into an
// emulated device and drives the list over it: sorts and edits act on that same array, so results
// are read both from the array and from the list's cells. The last fixture opens a session against
// a relay process, edits a row through the list, sends it and asks the relay what it received.
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// Starts from a zeroed row, so value, state and change date are 0 unless a test sets them. The
// text doubles as acronym, and the particular number is the universal number plus one, so the two
// numbers differ in a row yet sort alike.
FILA_SENIAL Fila(int32_t tipo, const char* texto, int32_t ind_estado = 0, int32_t num_univ = 0) {
  FILA_SENIAL f{};
  f.tipo = tipo;
  std::snprintf(f.texto, sizeof f.texto, "%s", texto);
  std::snprintf(f.acronimo, sizeof f.acronimo, "%s", texto);
  f.ind_estado = ind_estado;
  f.num_univ = num_univ;
  f.num_part = num_univ + 1;
  return f;
}

TEST(Seniales, CellTexts) {
  FILA_SENIAL f = Fila(1, "Tension");
  std::strcpy(f.texto_estado, "Medidas\\Barra");
  // 300 is 0x012c, so column 6 must show the number twice: four hex digits, then five decimal
  // ones, "012c-00300".
  f.num_univ = 300;
  f.num_part = 7;
  f.valor_analogico = 65531;
  std::strcpy(f.unidades, "V");
  EXPECT_EQ(TextoCeldaSenial(f, 0), "");
  EXPECT_EQ(TextoCeldaSenial(f, 1), "Medidas\\Barra\\Tension");
  EXPECT_EQ(TextoCeldaSenial(f, 3), "65531");
  EXPECT_EQ(TextoCeldaSenial(f, 4), "V");
  // A change date of 0 means never changed and is shown as zeros, not as the 1970 epoch.
  EXPECT_EQ(TextoCeldaSenial(f, 5), "00/00/00 00:00:00");
  EXPECT_EQ(TextoCeldaSenial(f, 6), "012c-00300");
  EXPECT_EQ(TextoCeldaSenial(f, 7), "0007-00007");
  FILA_SENIAL d = Fila(0, "Disparo");
  EXPECT_EQ(TextoCeldaSenial(d, 3), "DES");
  EXPECT_EQ(TextoCeldaSenial(d, 3, true), "DESACTIVADO");
  d.valor_digital = 1;
  EXPECT_EQ(TextoCeldaSenial(d, 3, true), "ACTIVADO");
}

// A negative result puts the first argument before the second. The last argument is the ascending
// flag, and most pairs are tried both ways because some rules must not flip with it.
TEST(Seniales, OrderByColumn) {
  FILA_SENIAL digital = Fila(0, "Beta", 4, 10);
  FILA_SENIAL analogica = Fila(1, "Alfa", 2, 5);
  FILA_SENIAL sin_estado = Fila(0, "Alfa", -1, 1);
  // Column 0 sorts by type: digital (0) goes before analog (1) when ascending.
  EXPECT_LT(ComparaSenales(digital, analogica, 0, true), 0);
  EXPECT_GT(ComparaSenales(digital, analogica, 0, false), 0);
  // No status element goes after the others, whatever the order.
  EXPECT_LT(ComparaSenales(digital, sin_estado, 0, true), 0);
  // Both rows are digital, so the type ties and the status index decides. Were -1 compared as a
  // plain number, it would come first in ascending order.
  EXPECT_LT(ComparaSenales(digital, sin_estado, 0, false), 0);
  EXPECT_LT(ComparaSenales(digital, sin_estado, 1, true), 0);
  EXPECT_LT(ComparaSenales(analogica, digital, 1, true), 0);
  EXPECT_GT(ComparaSenales(analogica, digital, 1, false), 0);
  // Acronyms without regard to case.
  FILA_SENIAL a = Fila(0, "x");
  FILA_SENIAL b = Fila(0, "y");
  std::strcpy(a.acronimo, "abc");
  // The capitals matter: in a byte comparison "ABD" would precede "abc", while without case "abc"
  // comes first.
  std::strcpy(b.acronimo, "ABD");
  EXPECT_LT(ComparaSenales(a, b, 2, true), 0);
  EXPECT_GT(ComparaSenales(a, b, 2, false), 0);
  EXPECT_LT(ComparaSenales(analogica, Fila(1, "Z", 2, 6), 6, true), 0);
  EXPECT_GT(ComparaSenales(analogica, Fila(1, "Z", 2, 6), 7, false), 0);

  // Column 5: sent, modified, unchanged; dated before undated; the whole
  // time, past 2038 too.
  FILA_SENIAL enviada = Fila(0, "a");
  enviada.estado = 2;
  // The low 32 bits of this date are just 5. A comparison that cut the time to 32 bits would place
  // it before the row dated 10 and fail the check below.
  enviada.fecha_cambio = (int64_t{1} << 32) + 5;
  FILA_SENIAL antes = Fila(0, "b");
  antes.estado = 2;
  antes.fecha_cambio = 10;
  FILA_SENIAL modificada = Fila(0, "c");
  modificada.estado = 1;
  FILA_SENIAL nunca = Fila(0, "d");
  FILA_SENIAL fechada = Fila(0, "e");
  fechada.fecha_cambio = 100;
  EXPECT_LT(ComparaSenales(enviada, modificada, 5, true), 0);
  EXPECT_LT(ComparaSenales(modificada, nunca, 5, true), 0);
  EXPECT_LT(ComparaSenales(antes, enviada, 5, true), 0);
  EXPECT_LT(ComparaSenales(fechada, nunca, 5, true), 0);
}

// Typed text is read as a leading integer and kept modulo 65536: "-5" gives 65536 - 5 = 65531 and
// "70000" gives 70000 - 65536 = 4464. Leading blanks are skipped, reading stops at the first
// character that is no digit, and text without a number gives 0.
TEST(Seniales, TypedValuesAndToggles) {
  struct {
    const char* texto;
    uint16_t valor;
  } casos[] = {{"-5", 65531}, {"12", 12}, {" 12x", 12}, {"70000", 4464}, {"abc", 0}, {"", 0}, {"65535", 65535}};
  for (const auto& c : casos) EXPECT_EQ(ValorAnalogicoDeTexto(c.texto), c.valor) << c.texto;

  FILA_SENIAL f = Fila(0, "Disparo");
  ConmutaSenialDigital(&f);
  EXPECT_EQ(f.valor_digital, 1);
  EXPECT_EQ(f.estado, 1);
  ConmutaSenialDigital(&f);
  EXPECT_EQ(f.valor_digital, 0);
  EXPECT_EQ(f.estado, 1) << "back to its value, still to be sent";
}

// The fixture owns the rows and the device just points at them, so a test that changes the size of
// the vector must set the device's pointer and count again.
class ListaSeniales : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    // The status indexes 3, 2, -1, 1 are out of order on purpose, so building the list has to sort
    // them to 1, 2, 3, -1.
    filas_ = {Fila(1, "Tension", 3, 40), Fila(0, "Disparo", 2, 30), Fila(0, "Arranque", -1, 20), Fila(1, "Corriente", 1, 10)};
    ld_->p_s_m = filas_.data();
    ld_->num_s_m = static_cast<int32_t>(filas_.size());
    ld_->campo_orden_s_m = 1;
    ld_->orden_ascendente_s_m = true;
  }
  void TearDown() override {
    // The device lets go of the array before the session is destroyed, since the storage belongs
    // to the fixture's vector.
    ld_->p_s_m = nullptr;
    ld_->num_s_m = 0;
    sesion_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaQt::TearDown();
  }
  // Reads the array rather than the widget, which proves that a sort moves the device's own rows.
  std::vector<std::string> Textos() const {
    std::vector<std::string> t;
    for (const FILA_SENIAL& f : filas_) t.push_back(f.texto);
    return t;
  }
  // Goes from the current item to its position and from there to the device row, so it also
  // depends on items and rows being in step.
  std::string Actual(const CSenialesListCtrl& l) const {
    return l.currentItem() != nullptr ? l.Fila(l.indexOfTopLevelItem(l.currentItem()))->texto : "";
  }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  std::vector<FILA_SENIAL> filas_;
};

TEST_F(ListaSeniales, FirstListOfTheRunSelectsItsFirstRowAndClicksKeepTheUsersRow) {
  prueba::VistaPrueba vista;
  CSenialesListCtrl lista(&vista, ld_);
  ASSERT_EQ(lista.columnCount(), 8);
  EXPECT_EQ(lista.columnWidth(1), 570);
  // By status index, no status element last.
  EXPECT_EQ(Textos(), (std::vector<std::string>{"Corriente", "Disparo", "Tension", "Arranque"}));
  EXPECT_EQ(Actual(lista), "Corriente");

  lista.setCurrentItem(lista.topLevelItem(2));  // Tension
  lista.OnColumnClick(6);
  // Column 6 compares type before universal number: the digitals 20 and 30 come first, then the
  // analogs 10 and 40. Descending reverses both keys, giving 40, 10, 30, 20.
  EXPECT_EQ(Textos(), (std::vector<std::string>{"Arranque", "Disparo", "Corriente", "Tension"}));
  EXPECT_EQ(Actual(lista), "Tension");
  // A second click on the same column turns the direction round.
  lista.OnColumnClick(6);
  EXPECT_FALSE(ld_->orden_ascendente_s_m);
  EXPECT_EQ(Textos(), (std::vector<std::string>{"Tension", "Corriente", "Disparo", "Arranque"}));
  // Column 5 only ascends; 3 and 4 do not sort.
  lista.OnColumnClick(5);
  lista.OnColumnClick(5);
  EXPECT_TRUE(ld_->orden_ascendente_s_m);
  EXPECT_EQ(ld_->campo_orden_s_m, 5);
  lista.OnColumnClick(3);
  lista.OnColumnClick(4);
  EXPECT_EQ(ld_->campo_orden_s_m, 5);
  EXPECT_EQ(Actual(lista), "Tension");
}

// A sort reorders the device's rows and the list's rows show them in their
// new places, every cell; rows that tie keep their order.
TEST_F(ListaSeniales, RowsShowTheDeviceRowsInTheirSortedPlaces) {
  filas_.push_back(Fila(1, "Potencia", 5, 10));  // ties with Corriente on type and universal number
  ld_->num_s_m = static_cast<int32_t>(filas_.size());
  // Adding a row may have moved the vector's storage, so the old pointer can no longer be used.
  ld_->p_s_m = filas_.data();
  prueba::VistaPrueba vista;
  CSenialesListCtrl lista(&vista, ld_);
  // Compares each cell from column 1 on with the text computed from the device row at the same
  // index, then returns the column 1 texts so that the caller can check the order.
  auto celdas = [&] {
    std::vector<std::string> t;
    for (int i = 0; i < lista.topLevelItemCount(); ++i) {
      for (int c = 1; c < lista.columnCount(); ++c) {
        EXPECT_EQ(lista.topLevelItem(i)->text(c).toStdString(), TextoCeldaSenial(*lista.Fila(i), c)) << i << "," << c;
      }
      t.push_back(lista.topLevelItem(i)->text(1).toStdString());
    }
    return t;
  };
  ASSERT_EQ(lista.topLevelItemCount(), 5);
  lista.OnColumnClick(6);
  EXPECT_EQ(celdas(), (std::vector<std::string>{"\\Arranque", "\\Disparo", "\\Corriente",
                                                "\\Potencia", "\\Tension"}));
  lista.OnColumnClick(6);
  // Corriente stays ahead of Potencia in descending order too. Simply reversing the ascending
  // result would have swapped the tied pair.
  EXPECT_EQ(celdas(), (std::vector<std::string>{"\\Tension", "\\Corriente", "\\Potencia",
                                                "\\Disparo", "\\Arranque"}));
  lista.OnColumnClick(2);
  // The returned order is not needed here; the cell checks inside the lambda are the test.
  celdas();
  // A value changed in place shows once the list is drawn again.
  lista.Fila(0)->valor_analogico = 77;
  // As an analog row, column 3 prints the number; a digital one would show its on or off text
  // instead.
  lista.Fila(0)->tipo = 1;
  lista.Redibuja();
  EXPECT_EQ(lista.topLevelItem(0)->text(3), "77");
}

TEST_F(ListaSeniales, DoubleClicksToggleOrAskForTheValue) {
  prueba::VistaPrueba vista;
  vista.resize(1200, 300);
  CSenialesListCtrl lista(&vista, ld_);
  lista.setGeometry(0, 0, 1200, 300);
  // Position after the initial sort by status index: Corriente 0, Disparo 1, Tension 2.
  const int disparo = 1;
  ASSERT_STREQ(lista.Fila(disparo)->texto, "Disparo");
  lista.EditaFila(disparo);
  EXPECT_EQ(lista.Fila(disparo)->valor_digital, 1);
  EXPECT_EQ(lista.Fila(disparo)->estado, 1);
  EXPECT_EQ(lista.topLevelItem(disparo)->text(3), "ACT");

  // An analog value: the prompt with the acronym as caption.
  host().QueueTextAnswer("-5");
  // The answer has to be queued before this call, because the prompt is opened and answered inside
  // it.
  lista.EditaFila(0);
  EXPECT_EQ(lista.Fila(0)->valor_analogico, 65531);
  EXPECT_EQ(lista.Fila(0)->estado, 1);
  ASSERT_FALSE(host().text_requests().empty());
  EXPECT_EQ(host().text_requests().back().title, "Corriente");
  EXPECT_EQ(host().text_requests().back().prompt, "Mete valor:");

  // Cancelled: a beep, nothing changes.
  const int pitidos = host().beeps();
  // Row 2 is analog and no answer is left in the queue, so the prompt counts as cancelled.
  lista.EditaFila(2);
  EXPECT_EQ(lista.Fila(2)->estado, 0);
  EXPECT_EQ(host().beeps(), pitidos + 1);
}

TEST_F(ListaSeniales, TitleTipsShowTheWholeTextOfAClippedCell) {
  prueba::VistaPrueba vista;
  vista.resize(900, 300);
  CSenialesListCtrl lista(&vista, ld_);
  lista.setGeometry(0, 0, 880, 280);
  // Without this the header's minimum width would stop the columns from shrinking to the 10 and 24
  // pixels used below.
  lista.header()->setMinimumSectionSize(1);
  vista.show();
  vista.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vista));
  lista.setFocus();
  // desp is the distance in pixels from the cell's left edge to where the tip must start, so that
  // it lies over the clipped text.
  struct {
    int columna;
    int desp;
    QString texto;
  } casos[] = {{1, 6, "\\Corriente"}, {3, 20, "1200"}};
  lista.Fila(0)->valor_analogico = 1200;
  lista.Redibuja();
  for (const auto& c : casos) {
    // Leaves about 4 pixels for the text, too few for either case, so the cell is surely clipped.
    lista.setColumnWidth(c.columna, c.desp + 4);
    // Taken after the width change, as narrowing a column moves the ones to its right.
    const QRect r = lista.visualRect(lista.model()->index(0, c.columna));
    const QPoint punto(r.left() + 2, r.center().y());
    QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), QPointF(lista.viewport()->mapToGlobal(punto)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the tip can be checked on the next line without running the
    // event loop.
    QApplication::sendEvent(lista.viewport(), &mueve);
    ASSERT_TRUE(lista.TituloTip()->isVisible()) << c.columna;
    EXPECT_EQ(lista.TituloTip()->Texto(), c.texto);
    EXPECT_EQ(lista.TituloTip()->x(), lista.viewport()->mapToGlobal(r.topLeft()).x() + c.desp);
    QTest::keyClick(&lista, Qt::Key_Escape);
  }
}

}  // namespace

namespace {

// The HAZ sample (WUD21000) live on the relay: its signal table is built
// when the session opens.
class SenialesEnVivo : public prueba::PanelesEnVivo {
 protected:
  void SetUp() override {
    PanelesEnVivo::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    const std::string datos = SETARA_DIR_DATOS;
    TablaPerfiles().Anade("WUD21000********",
                          (datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp").c_str(),
                          "WUD21000", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_WUD21000_2.01_17185", (datos + "/configs/CFG_WUD21000.cfp").c_str(),
                                 "CFG_WUD21000_2.01_17185", 0, 0, 0);
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    // The relay is given its device before the session opens, since opening it is what reads the
    // signal table.
    Orden("equipo 1 " + datos + "/rele/sesion_WUD21000.txt");
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
    ASSERT_GT(ld_->num_s_m, 1);
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(SenialesEnVivo, SentRowsReachTheRelayByParticularNumberAndARefusalKeepsThemModified) {
  prueba::VistaPrueba vista;
  CSenialesListCtrl lista(&vista, ld_);
  int digital = -1;
  for (int i = 0; i < ld_->num_s_m && digital < 0; ++i) {
    if (lista.Fila(i)->tipo == 0) digital = i;
  }
  ASSERT_GE(digital, 0);
  // Points into the device's array. The pointer and the index are both used to the end, so no
  // column may be clicked in between.
  FILA_SENIAL* f = lista.Fila(digital);
  lista.EditaFila(digital);
  ASSERT_EQ(f->estado, 1);

  // The refusal covers one write: the second send below succeeds with no further order to the
  // relay.
  Orden("rechaza 1 232 3");
  host().Clear();
  lista.EnviaSenialesModificadas();
  // Still modified and undated, so the next send picks the row up again without a new edit.
  EXPECT_EQ(f->estado, 1);
  EXPECT_EQ(f->fecha_cambio, 0);
  EXPECT_NE(Cajas().find("Fallo escritura señales"), std::string::npos) << Cajas();

  host().Clear();
  // Read before sending, so the row's change date cannot be earlier even if the clock moves on a
  // second meanwhile.
  const int64_t antes = static_cast<int64_t>(std::time(nullptr));
  lista.EnviaSenialesModificadas();
  EXPECT_NE(Cajas().find("Escritura señales OK"), std::string::npos) << Cajas();
  EXPECT_EQ(f->estado, 2);
  EXPECT_GE(f->fecha_cambio, antes);
  // The refused write reached the relay too, then the accepted one.
  const std::string escrita = "d" + std::to_string(f->num_part) + "=2";
  // The same text twice shows that the retry sent the same number and value as the refused write.
  EXPECT_EQ(rele_->Pregunta("estado 1 seniales"), "ESTADO " + escrita + " " + escrita);
  EXPECT_NE(lista.topLevelItem(digital)->text(5), "00/00/00 00:00:00");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
