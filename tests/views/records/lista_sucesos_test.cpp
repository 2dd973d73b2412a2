// The record lists' request and scope dialogs, and the events list: its
// magnitude columns, merging, sorting and marks, diagnostic texts, interval
// mode, synthetic events, deleting, what a rebuilt list keeps, the empty
// list's message, and the view's commands against the test relay.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globales.h"
#include "core/mensajes_ventana.h"
#include "files/comandos_ajustes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "sessions/documentos_xml.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "model/registros.h"
#include "model/textos_registros.h"
#include "platform/key_state.h"
#include "model/preguntas_gestor.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/records/impresion_registros_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/lista_sucesos.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Ends in a slash because the fixture appends the profile's file name straight to it.
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// The items come in display order, so comparing the result with a list checks the order of the
// choices as well as their texts.
std::vector<std::string> TextosCombo(const QComboBox* c) {
  std::vector<std::string> v;
  for (int i = 0; i < c->count(); ++i) v.push_back(c->itemText(i).toStdString());
  return v;
}

// All three modifiers change together in the shared key state, and they stay as set until the next
// call. A test that passes true must pass false before it makes a plain click; the ListaSucesos
// fixture also releases them before and after each test.
void SostieneTeclasEspeciales(bool si) {
  for (platform::ModifierKey k : {platform::ModifierKey::kShift, platform::ModifierKey::kControl,
                                  platform::ModifierKey::kAlt}) {
    platform::DefaultKeyState().SetHeld(k, si);
  }
}

// ---- dialogs ------------------------------------------------------------------

class DialogosRegistros : public prueba::PruebaConEntorno {
 protected:
  // The windows are closed and their pending events handled while the test environment still
  // stands; only then does the base class take it down.
  void TearDown() override {
    QApplication::closeAllWindows();
    prueba::ProcesaEventos();
    PruebaConEntorno::TearDown();
  }
  // Runs the dialog with the action on it, then the result.
  template <class D>
  int Ejecuta(D* dialogo, std::function<void(D*)> accion) {
    // The action has to be registered before DoModal, which returns only once the dialog has
    // ended. The action must therefore end in accept() or reject(), or the test would wait here.
    prueba::AlAbrirModal([dialogo, accion](QWidget*) { accion(dialogo); });
    return dialogo->DoModal();
  }
  // Parent of the dialogs under test. They are local to the test bodies, so they are gone before
  // this member is destroyed and it never deletes them as children.
  QWidget padre_;
};

// The choices offered follow the option flags in their fixed order; the
// word of the choice and, between dates only, the pickers' dates are the
// request.
TEST_F(DialogosRegistros, RequestDialogOffersTheKindsChoicesAndFillsTheRequest) {
  struct Caso {
    const char* nombre;
    std::vector<int> flags;
    std::vector<std::string> textos;
  } casos[] = {
      {"TT and PF", {0, 7}, {"Todos", "Entre fechas - pendientes"}},
      {"a blank text's flags", {3, 4, 5, 6},
       {"Todos - pendientes", "Entre fechas", "Primero - pendiente", "Último - pendiente"}},
      {"every flag", {0, 1, 2, 3, 4, 5, 6, 7},
       {"Todos - pendientes", "Todos", "Entre fechas - pendientes", "Entre fechas", "Primero - pendiente",
        "Último - pendiente", "Primero", "Último"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Built anew for each case, so no flag carries over from the case before.
    bool opciones[kNumOpcionesPeticion] = {};
    for (int f : c.flags) opciones[f] = true;
    PETICION_REGISTROS p{};
    CPedirRegsDialog d(&padre_, "Pedir SUCESOS", opciones, &p);
    EXPECT_EQ(TextosCombo(d.Combo()), c.textos);
    EXPECT_EQ(d.Combo()->currentIndex(), 0);
    EXPECT_EQ(d.windowTitle().toStdString(), "Pedir SUCESOS");
  }

  bool opciones[kNumOpcionesPeticion] = {false, false, false, true, true, true, true, false};
  {
    // "Todos - pendientes": word 8, no dates; the pickers are off.
    PETICION_REGISTROS p{};
    CPedirRegsDialog d(&padre_, "Pedir SUCESOS", opciones, &p);
    d.Combo()->setCurrentIndex(d.Combo()->findText(QStringLiteral("Todos - pendientes")));
    EXPECT_FALSE(d.FechaInicial()->isEnabled());
    EXPECT_EQ(Ejecuta<CPedirRegsDialog>(&d, [](CPedirRegsDialog* x) { x->accept(); }), IDOK);
    EXPECT_EQ(p.tipo_peticion, 8);
    // Year 0 is what the zeroed request started with; a picker's date would have left the current
    // year here.
    EXPECT_EQ(p.fecha_inicial.anio, 0);
    EXPECT_EQ(p.fecha_final.anio, 0);
  }
  {
    // "Entre fechas" with the pickers as they start: today 00:00 to 23:59.
    PETICION_REGISTROS p{};
    CPedirRegsDialog d(&padre_, "Pedir SUCESOS", opciones, &p);
    // The dialog starts on the first choice, "Todos - pendientes".
    EXPECT_EQ(d.Combo()->currentText().toStdString(), "Todos - pendientes");
    // The pickers follow the choice: off for a kind without dates, on as soon as "Entre fechas" is
    // chosen.
    EXPECT_FALSE(d.FechaInicial()->isEnabled());
    d.Combo()->setCurrentIndex(d.Combo()->findText(QStringLiteral("Entre fechas")));
    EXPECT_TRUE(d.FechaInicial()->isEnabled());
    EXPECT_EQ(d.FechaInicial()->displayFormat().toStdString(), "dd-MM-yyyy HH:mm");
    EXPECT_EQ(Ejecuta<CPedirRegsDialog>(&d, [](CPedirRegsDialog* x) { x->accept(); }), IDOK);
    const QDate hoy = QDate::currentDate();
    EXPECT_EQ(p.tipo_peticion, PET_ENTRE_FECHAS);
    EXPECT_EQ(p.fecha_inicial.anio, hoy.year());
    EXPECT_EQ(p.fecha_inicial.mes, hoy.month());
    EXPECT_EQ(p.fecha_inicial.dia, hoy.day());
    EXPECT_EQ(p.fecha_inicial.hora + p.fecha_inicial.minuto + p.fecha_inicial.segundo, 0);
    EXPECT_EQ(p.fecha_final.hora, 23);
    EXPECT_EQ(p.fecha_final.minuto, 59);
    // The pickers stop at the minute, so the default range ends at 23:59:00.000 and not at the
    // last second of the day.
    EXPECT_EQ(p.fecha_final.segundo, 0);
    EXPECT_EQ(p.fecha_final.milisegundos, 0);
  }
  {
    // A start after the end keeps the dialog open; cancel leaves the request.
    PETICION_REGISTROS p{};
    // A marker no choice is expected to write: finding 77 again at the end shows that neither the
    // refused OK nor the cancel touched the request.
    p.tipo_peticion = 77;
    CPedirRegsDialog d(&padre_, "Pedir SUCESOS", opciones, &p);
    bool seguia_abierto = false;
    EXPECT_EQ(Ejecuta<CPedirRegsDialog>(&d,
                                        [&](CPedirRegsDialog* x) {
                                          x->Combo()->setCurrentIndex(x->Combo()->findText(QStringLiteral("Entre fechas")));
                                          // One hour after the end: with the default end of today
                                          // 23:59 the start becomes 00:59 tomorrow, which puts the
                                          // two dates in the wrong order.
                                          x->FechaInicial()->setDateTime(
                                              x->FechaFinal()->dateTime().addSecs(3600));
                                          x->accept();
                                          // Read between accept() and reject(): a refused OK
                                          // leaves the dialog visible, and the reject() that
                                          // follows is what lets DoModal return.
                                          seguia_abierto = x->isVisible();
                                          x->reject();
                                        }),
              IDCANCEL);
    EXPECT_TRUE(seguia_abierto);
    // Must stop the test when there is no message, because back() on an empty vector is undefined.
    ASSERT_FALSE(TextosCajas().empty());
    EXPECT_EQ(TextosCajas().back(), "Fecha final es anterior a fecha inicial");
    EXPECT_EQ(p.tipo_peticion, 77);
  }
  {
    // Nothing offered: OK has no word to read and stands for Cancel.
    bool ninguna[kNumOpcionesPeticion] = {};
    PETICION_REGISTROS p{};
    // Another marker: with no choice to read, OK must give IDCANCEL and leave this 5 as it is.
    p.tipo_peticion = 5;
    CPedirRegsDialog d(&padre_, "Pedir SUCESOS", ninguna, &p);
    EXPECT_EQ(d.Combo()->count(), 0);
    EXPECT_EQ(Ejecuta<CPedirRegsDialog>(&d, [](CPedirRegsDialog* x) { x->accept(); }), IDCANCEL);
    EXPECT_EQ(p.tipo_peticion, 5);
  }
}

TEST_F(DialogosRegistros, ScopeDialogStartsOnTheSelection) {
  struct Caso {
    const char* nombre;
    std::function<void(CSelecRegsDialog*)> accion;
    int resultado;
    int32_t estado;
  } casos[] = {
      {"OK as it opens", [](CSelecRegsDialog* d) { d->accept(); }, IDOK, REG_SELECCION},
      {"Todos", [](CSelecRegsDialog* d) { d->Todos()->setChecked(true); d->accept(); }, IDOK, REG_TODOS},
      {"cancel", [](CSelecRegsDialog* d) { d->Todos()->setChecked(true); d->reject(); }, IDCANCEL, -7},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    int32_t estado = -7;
    CSelecRegsDialog d(&padre_, "Imprimir Sucesos", &estado);
    EXPECT_TRUE(d.Seleccion()->isChecked());
    EXPECT_EQ(Ejecuta<CSelecRegsDialog>(&d, c.accion), c.resultado);
    EXPECT_EQ(estado, c.estado);
  }
}

// The conversion fills the date and time fields and clears the milliseconds, 600 in the source and
// 77 in the target both giving way to 0. It leaves the flags alone. An invalid date-time gives
// year -1 and 255 in the month and the second, again with the flags kept.
TEST(VariantAFechaHora, ValidAndInvalidDates) {
  FECHA_HORA_REG f{};
  f.flags = 0x9;
  f.milisegundos = 77;
  VariantAFechaHora(&f, QDateTime(QDate(2025, 2, 28), QTime(13, 14, 15, 600)));
  EXPECT_EQ(f.anio, 2025);
  EXPECT_EQ(f.mes, 2);
  EXPECT_EQ(f.dia, 28);
  EXPECT_EQ(f.hora, 13);
  EXPECT_EQ(f.minuto, 14);
  EXPECT_EQ(f.segundo, 15);
  EXPECT_EQ(f.milisegundos, 0);
  EXPECT_EQ(f.flags, 0x9u);
  VariantAFechaHora(&f, QDateTime());
  EXPECT_EQ(f.anio, -1);
  EXPECT_EQ(f.mes, 255);
  EXPECT_EQ(f.segundo, 255);
  EXPECT_EQ(f.flags, 0x9u);
}

// ---- the events list on an emulated device ----------------------------------------

SUCESO_REG Suceso(int num, int dia, const std::vector<int32_t>& mags, int ms = 250) {
  // Events made here differ in time by day and millisecond only: Suceso(1, 10, {}) is stamped
  // 10/03/2024 09:20:00.250. With the default milliseconds, the day alone decides the order in
  // time.
  SUCESO_REG s{};
  s.fecha.anio = 2024;
  s.fecha.mes = 3;
  s.fecha.dia = static_cast<uint8_t>(dia);
  s.fecha.hora = 9;
  s.fecha.minuto = 20;
  s.fecha.milisegundos = ms;
  s.convertido = 1;
  s.posic_ac_des = -1;
  s.num_suc = num;
  s.n_mags = static_cast<int32_t>(mags.size());
  // Each magnitude gets its own value by position, 0x100, 0x101 and so on, so two magnitudes of
  // one event never hold the same value.
  for (std::size_t i = 0; i < mags.size(); ++i) s.mags[i] = {mags[i], static_cast<uint32_t>(0x100 + i)};
  return s;
}

// A clock that stands still: two saves made with it fall in the same second, which the synthetic
// events test needs to get duplicates.
std::time_t RelojFijo() {
  return 1718000000;
}

class ListaSucesos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    platform::DefaultKeyState().ReleaseAll();
    sesion_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    // A fatal failure here keeps the test body from running, so the tests can use ld_ and its
    // event list without checking them again.
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    ASSERT_NE(ld_->p_sucesos, nullptr);
  }
  void TearDown() override {
    // The list goes first because it was built on the device, which belongs to the session, and on
    // the view. The synthetic clock and the hooks below outlive a test, so they are cleared for
    // the next one.
    lista_.reset();
    platform::DefaultKeyState().ReleaseAll();
    CSucesosListCtrl::FijaRelojSinteticos(nullptr);
    sesion_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    QApplication::closeAllWindows();
    prueba::ProcesaEventos();
    PruebaConEntorno::TearDown();
  }
  // The device's list owns its events as raw pointers, so the old ones are deleted before the
  // pointers are dropped, and the new ones are heap copies. Only the device changes: a list that
  // is already built needs Rellena() to show the new events.
  void Pon(const std::vector<SUCESO_REG>& v) {
    for (SUCESO_REG* s : *ld_->p_sucesos) delete s;
    ld_->p_sucesos->clear();
    for (const SUCESO_REG& s : v) ld_->p_sucesos->push_back(new SUCESO_REG(s));
  }
  // The old list is destroyed before the new one is built; a plain assignment would build the new
  // one while the old one still stood. A pointer from an earlier call is dead after this one.
  CSucesosListCtrl* Lista() {
    lista_.reset();
    lista_ = std::make_unique<CSucesosListCtrl>(&vista_, ld_);
    return lista_.get();
  }
  std::string Celda(int fila, int columna) const {
    return lista_->topLevelItem(fila)->text(columna).toStdString();
  }
  // The events' numbers from the top row down, which lets a test state a sort order as a short
  // list.
  std::vector<int> Numeros() const {
    std::vector<int> v;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
      v.push_back(static_cast<const SUCESO_REG*>(lista_->RegistroFila(i))->num_suc);
    }
    return v;
  }
  // These are row positions, not event numbers; after a sort the same event may be at another
  // position.
  std::vector<int> Seleccion() const {
    std::vector<int> v;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
      if (lista_->topLevelItem(i)->isSelected()) v.push_back(i);
    }
    return v;
  }
  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  prueba::VistaPrueba vista_;
  // Declared last, so it is destroyed before the view and the session it depends on.
  std::unique_ptr<CSucesosListCtrl> lista_;
};

TEST_F(ListaSucesos, MagnitudeColumnsFollowTheEventsAndGoWithTheirLastEvent) {
  // 21 is in the device's table, the others are not.
  Pon({Suceso(1, 10, {40, 12, 25}), Suceso(2, 11, {12, 7}), Suceso(3, 12, {21})});
  CSucesosListCtrl* l = Lista();
  EXPECT_EQ(l->MagnitudesColumnas(), (std::vector<int32_t>{7, 12, 21, 25, 40}));
  // Three fixed columns plus one for each distinct magnitude, in ascending order. The 12 that two
  // events share counts once, so column 3 is 7, column 4 is 12, column 5 is 21, column 6 is 25 and
  // column 7 is 40.
  ASSERT_EQ(l->columnCount(), 8);
  EXPECT_EQ(l->headerItem()->text(0).toStdString(), "RegsSals");
  EXPECT_EQ(l->headerItem()->text(1).toStdString(), "Hora");
  EXPECT_EQ(l->headerItem()->text(2).toStdString(), "Suceso");
  EXPECT_EQ(l->headerItem()->text(3).toStdString(), TextoMagnitudConUnidad(ld_, 7));
  EXPECT_EQ(l->columnWidth(3), 60);
  // Time ascending: a cell per magnitude, "***" where the event has none.
  EXPECT_EQ(Numeros(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Celda(0, 5), "***");
  EXPECT_EQ(Celda(2, 5), FormateaMagnitudSuceso(ld_, 21, *static_cast<const SUCESO_REG*>(l->RegistroFila(2)),
                                                true, false));
  EXPECT_EQ(Celda(0, 3), "***");
  EXPECT_EQ(Celda(0, 1), "10/03/2024 09:20:00.250");

  // Deleting the only event with 40 and 25 takes their columns.
  l->topLevelItem(0)->setSelected(true);
  l->OnBorrar(1);
  // 12 was in the deleted event too, but event 2 still has it, so its column stays: three fixed
  // columns and three magnitudes make the 6 below.
  EXPECT_EQ(l->MagnitudesColumnas(), (std::vector<int32_t>{7, 12, 21}));
  EXPECT_EQ(l->columnCount(), 6);
  EXPECT_EQ(Numeros(), (std::vector<int>{2, 3}));
  // The last row comes selected and the title counts what is left.
  EXPECT_EQ(Seleccion(), (std::vector<int>{1}));
  ASSERT_EQ(ld_->p_sucesos->size(), 2u);
}

TEST_F(ListaSucesos, MergingLeavesOutDuplicatesButNeverBadStamps) {
  CSucesosListCtrl* l = Lista();
  // Same day and time as event 1; only the number and the bad format flag set it apart.
  SUCESO_REG malo = Suceso(5, 10, {});
  malo.fecha.flags |= FHR_FORMATO_MALO;
  // The return value is the number of events added, not the number offered: 3 the first time and 1
  // the second.
  EXPECT_EQ(l->AnadeSucesos({Suceso(1, 10, {}), Suceso(2, 11, {}), malo}), 3);
  // The same range again adds nothing; the badly formatted one comes again.
  EXPECT_EQ(l->AnadeSucesos({Suceso(1, 10, {}), Suceso(2, 11, {}), malo}), 1);
  // Merging changes the device's events only; the rows follow at this refill, 3 + 1 = 4.
  l->Rellena();
  EXPECT_EQ(l->topLevelItemCount(), 4);
  // Badly formatted stamps sort first, and show as such.
  EXPECT_EQ(Numeros(), (std::vector<int>{5, 5, 1, 2}));
  EXPECT_EQ(Celda(0, 1), "******");
}

TEST_F(ListaSucesos, ColumnClicksSortReverseAndMoveTheMark) {
  // The oldest of the three and the only saved one, so it comes first both by ascending time and
  // by the saved mark.
  SUCESO_REG guardado = Suceso(3, 10, {});
  guardado.guardado = 1;
  Pon({Suceso(1, 12, {}), Suceso(2, 11, {}), guardado});
  CSucesosListCtrl* l = Lista();
  // The header image tells the order: 1 for ascending, 0 for descending and -1 on a column that is
  // not the sort column.
  EXPECT_EQ(ImagenCabecera(l, 1), 1);
  EXPECT_EQ(Numeros(), (std::vector<int>{3, 2, 1}));
  // The list already sorts by this column, so the click reverses the order instead of choosing a
  // new field.
  l->OnColumnClick(1);
  EXPECT_EQ(Numeros(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ImagenCabecera(l, 1), 0);
  EXPECT_FALSE(ld_->orden_ascendente_sucs);
  l->OnColumnClick(1);
  EXPECT_EQ(ImagenCabecera(l, 1), 1);
  // Another column sorts ascending: by "RegsSals" the saved ones first.
  l->OnColumnClick(0);
  // The sort field kept on the device is not the column's index: column 0 is stored as -3.
  EXPECT_EQ(ld_->campo_orden_sucs, -3);
  EXPECT_TRUE(ld_->orden_ascendente_sucs);
  EXPECT_EQ(ImagenCabecera(l, 0), 1);
  EXPECT_EQ(ImagenCabecera(l, 1), -1);
  // Only the first row is checked, because the other two are both unsaved and tie in this column.
  EXPECT_EQ(Numeros().front(), 3);
  EXPECT_EQ(Celda(0, 0), "#");
  EXPECT_EQ(Celda(1, 0), "");
  // By text.
  l->OnColumnClick(2);
  std::vector<std::string> textos;
  for (int i = 0; i < l->topLevelItemCount(); ++i) textos.push_back(Celda(i, 2));
  // Equal neighbours pass too, so events with the same text do not break the check.
  EXPECT_TRUE(std::is_sorted(textos.begin(), textos.end())) << testing::PrintToString(textos);
}

TEST_F(ListaSucesos, SpecialKeysOnAHeaderToggleTheDiagnosticTextsAndDoNotSort) {
  Pon({Suceso(1, 12, {12}), Suceso(2, 11, {12})});
  CSucesosListCtrl* l = Lista();
  const std::vector<int> orden = Numeros();
  const std::string normal = Celda(0, 2);
  // A magnitude column does not sort.
  l->OnColumnClick(3);
  EXPECT_EQ(Numeros(), orden);
  // The keys are held around the click alone, so the other steps of the test behave as plain ones.
  SostieneTeclasEspeciales(true);
  l->OnColumnClick(3);
  SostieneTeclasEspeciales(false);
  // The text mode belongs to the class and not to one list. The second click with the keys held
  // puts it back, and later tests start with the normal texts.
  EXPECT_FALSE(CSucesosListCtrl::TextosNormales());
  EXPECT_EQ(Celda(0, 2), VuelcaSucesoRegistro(*static_cast<const SUCESO_REG*>(l->RegistroFila(0))));
  // The fourth argument follows the text mode: true for the normal texts, as in the columns test
  // above, and false for the diagnostic ones.
  EXPECT_EQ(Celda(0, 3), FormateaMagnitudSuceso(ld_, 12, *static_cast<const SUCESO_REG*>(l->RegistroFila(0)),
                                                false, false));
  EXPECT_EQ(Numeros(), orden);
  SostieneTeclasEspeciales(true);
  // A plain click on the time column would sort; with the keys held it switches the texts, as on
  // the magnitude column.
  l->OnColumnClick(1);
  SostieneTeclasEspeciales(false);
  EXPECT_TRUE(CSucesosListCtrl::TextosNormales());
  EXPECT_EQ(Celda(0, 2), normal);
}

TEST_F(ListaSucesos, IntervalModeFromARowAndRefusedOnABadStamp) {
  SUCESO_REG malo = Suceso(9, 10, {});
  malo.fecha.flags |= FHR_FORMATO_MALO;
  Pon({malo, Suceso(1, 10, {}, 250), Suceso(2, 10, {}, 750)});
  CSucesosListCtrl* l = Lista();
  ASSERT_EQ(Numeros(), (std::vector<int>{9, 1, 2}));
  // Row 0 is the badly stamped event, which cannot be a reference time, so the list stays in
  // absolute times.
  l->CambiaModoHora(0);
  EXPECT_FALSE(ld_->con_intervalo_sucs);
  // An unusual width, to show that changing the header's text does not reset the column.
  l->setColumnWidth(1, 123);
  l->CambiaModoHora(1);
  EXPECT_TRUE(ld_->con_intervalo_sucs);
  EXPECT_EQ(l->headerItem()->text(1).toStdString(), "Intervalo");
  EXPECT_EQ(l->columnWidth(1), 123);
  // The reference row measured against itself.
  EXPECT_EQ(Celda(1, 1), FormateaFechaRegistro(ld_->ref_intervalo_sucs, ld_->ref_intervalo_sucs, false));
  // 750 ms minus the reference's 250 ms, on the same day and second, leaves 500 ms.
  EXPECT_NE(Celda(2, 1).find("000.500"), std::string::npos) << Celda(2, 1);
  // Back to absolute times.
  l->CambiaModoHora(2);
  EXPECT_FALSE(ld_->con_intervalo_sucs);
  EXPECT_EQ(l->headerItem()->text(1).toStdString(), "Hora");
}

TEST_F(ListaSucesos, SaveWithSpecialKeysAddsOneSelectedEventPerEventType) {
  std::vector<TIPO_SUCESO> tipos(50);
  for (int i = 0; i < 50; ++i) {
    tipos[static_cast<std::size_t>(i)].num_suceso = 100 + i;
    std::snprintf(tipos[static_cast<std::size_t>(i)].texto, sizeof tipos[0].texto, "Tipo %d", i);
  }
  TIPO_SUCESO* antes = ld_->p_tipos_sucesos;
  const int32_t n_antes = ld_->n_tipos_sucesos;
  // The device now points into the local vector. It must get its own table back before this test
  // returns, and the list must be gone by then.
  ld_->p_tipos_sucesos = tipos.data();
  ld_->n_tipos_sucesos = 50;
  CSucesosListCtrl::FijaRelojSinteticos(RelojFijo);
  CSucesosListCtrl* l = Lista();
  SostieneTeclasEspeciales(true);
  // With the special keys held, saving creates events instead of exporting them; the check on the
  // export requests further down confirms that none was made.
  l->OnGuardar(0);
  EXPECT_EQ(l->topLevelItemCount(), 50);
  EXPECT_EQ(Seleccion().size(), 50u);
  // The same second again: nothing new.
  l->OnGuardar(0);
  SostieneTeclasEspeciales(false);
  EXPECT_EQ(l->topLevelItemCount(), 50);
  std::tm tm{};
  const std::time_t t = RelojFijo();
  // The stamp is expected in local time, so the fixed clock's value is broken down the same way
  // for the comparison.
  localtime_r(&t, &tm);
  const SUCESO_REG* r = static_cast<const SUCESO_REG*>(l->RegistroFila(0));
  EXPECT_EQ(r->fecha.segundo, tm.tm_sec);
  EXPECT_EQ(r->fecha.milisegundos, 0);
  EXPECT_EQ(r->convertido, 1);
  EXPECT_EQ(r->guardado, 0);
  EXPECT_TRUE(host().export_records_requests().empty());
  // The list goes while the borrowed table is still valid, and then the device gets its own back.
  // The checks above are all EXPECT, which do not leave the test early, so this point is reached
  // even when one fails.
  lista_.reset();
  ld_->p_tipos_sucesos = antes;
  ld_->n_tipos_sucesos = n_antes;
}

TEST_F(ListaSucesos, ARebuiltListKeepsOrderTimeModeWidthsAndSelection) {
  Pon({Suceso(1, 12, {}), Suceso(2, 11, {}), Suceso(3, 10, {}), Suceso(4, 9, {})});
  CSucesosListCtrl* l = Lista();
  l->OnColumnClick(1);  // descending
  // Interval mode with row 0 as reference, which after the descending sort is event 1.
  l->CambiaModoHora(0);
  l->setColumnWidth(2, 222);
  l->topLevelItem(1)->setSelected(true);
  l->topLevelItem(2)->setSelected(true);
  const std::vector<int> orden = Numeros();
  // A refill selects the marked rows again.
  l->GuardaSeleccion();
  l->Rellena();
  EXPECT_EQ(Seleccion(), (std::vector<int>{1, 2}));
  // From here it is a different list object; what it shows again comes from what the first one
  // left behind, not from its own state.
  l = Lista();
  EXPECT_EQ(Numeros(), orden);
  EXPECT_EQ(Seleccion(), (std::vector<int>{1, 2}));
  EXPECT_EQ(l->headerItem()->text(1).toStdString(), "Intervalo");
  EXPECT_EQ(l->columnWidth(2), 222);
  EXPECT_EQ(ImagenCabecera(l, 1), 0);
}

// The context menu's commands in order, the interval command in bold; the
// Delete key deletes the selected rows; a double-click off the rows beeps.
TEST_F(ListaSucesos, MenuDeleteKeyAndDoubleClick) {
  Pon({Suceso(1, 10, {}), Suceso(2, 11, {}), Suceso(3, 12, {})});
  CSucesosListCtrl* l = Lista();
  CSideBarMenu* menu = l->ConstruyeMenu();
  std::vector<int> ids;
  // Separators are noted as 0, so the expected list also fixes where the groups are divided.
  for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{600, 0, 604, 0, 260, 261, 500, 501}));
  EXPECT_EQ(menu->BoldItem(), 604);
  // An emulated session may open files.
  EXPECT_TRUE(menu->actions()[5]->isEnabled());

  // The mouse event below is aimed by position, so the list needs a known size and has to be on
  // screen.
  l->resize(600, 300);
  l->show();
  l->topLevelItem(1)->setSelected(true);
  QTest::keyClick(l, Qt::Key_Delete);
  EXPECT_EQ(Numeros(), (std::vector<int>{1, 3}));
  const int pitidos = host().beeps();
  // Two rows are left, and a point at height 280 in a list 300 high lies below them.
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 280));
  EXPECT_EQ(host().beeps(), pitidos + 1);
  EXPECT_FALSE(ld_->con_intervalo_sucs);
  // Command 604 takes the current row as its reference, so one is set before the command runs.
  l->setCurrentItem(l->topLevelItem(0));
  l->OnComandoMenu(604);
  EXPECT_TRUE(ld_->con_intervalo_sucs);
  l->OnComandoMenu(600);
  EXPECT_EQ(Seleccion(), (std::vector<int>{0, 1}));
}

TEST_F(ListaSucesos, TitleCountsTheEventsAndAnEmptyListPaintsItsMessage) {
  Pon({});
  CSucesosListCtrl* l = Lista();
  QImage imagen(200, 100, QImage::Format_ARGB32);
  QPainter dc(&imagen);
  // The result tells whether the message was painted: true for a list without rows, false once one
  // event is in it.
  EXPECT_TRUE(PintaFondoListaVacia(l, &dc, "No hay sucesos que mostrar."));
  Pon({Suceso(1, 10, {})});
  l->Rellena();
  EXPECT_FALSE(PintaFondoListaVacia(l, &dc, "No hay sucesos que mostrar."));
  dc.end();
  // The commands on an empty list only tell so.
  Pon({});
  l->Rellena();
  // Forgets earlier boxes, so the four texts expected below come from the four commands, one each.
  host().Clear();
  l->OnSeleccionarTodo();
  l->OnImprimir(0);
  l->OnBorrar(0);
  l->OnCambiaModoHora();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>(4, "No hay sucesos"));
  EXPECT_GE(vista_.Cuenta(WM_TITULO_VISTA), 2);
}

// ---- against the test relay --------------------------------------------------

// The request words of the ASDU 72 frames the relay got: the selection code
// after the ASDU's head.
std::vector<int> CodigosSucesos(const std::vector<std::string>& registro) {
  std::vector<int> codigos;
  for (const std::string& m : registro) {
    if (m.rfind("MALA ", 0) == 0) continue;
    std::vector<uint8_t> b = prueba::Bytes(m);
    // An entry that starts with neither 0x68 nor 0x10 has ten more bytes ahead of the frame; they
    // are dropped, and the next line checks that a frame starting with 0x68 follows.
    if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
    if (b.size() < 8 || b[0] != 0x68) continue;
    // Leaves out six bytes before the ASDU and two after it. The size check above keeps the range
    // valid: at the minimum of 8 bytes the ASDU is just empty.
    const std::vector<uint8_t> asdu(b.begin() + 6, b.end() - 2);
    // The selection code is the seventh byte, so a shorter ASDU is passed over instead of being
    // read past its end.
    if (asdu.size() > 6 && asdu[0] == 72) codigos.push_back(asdu[6]);
  }
  return codigos;
}

// Eight events more on the device's "SUCESOS" kind: register 1 with bits 0
// to 6 on 2024-03-13 and bit 0 on 2024-03-14; with the sample's four (one of
// them unknown) the device holds twelve.
const char* const kMasSucesos =
    "registro 72 20 b2 0c 14 09 0d 03 18 01 00 7f 00 00 00\n"
    "registro 72 20 9a 10 14 09 0e 03 18 01 00 01 00 00 00\n";

// Fixture for the same list over a live connection to the test relay. SetUp writes a device
// description made from the sample data and the extra events, gives it to the relay as device 1
// and opens the session. The tests then build the list themselves, on a view of their choice.
class SucesosEnVivo : public prueba::PanelesEnVivo {
 protected:
  void SetUp() override {
    PanelesEnVivo::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be looked
    // for here.
    if (HasFatalFailure()) return;
    const std::string datos = SETARA_DIR_DATOS;
    std::string sesion = prueba::LeeFichero(datos + "/rele/sesion_LPDF7200.txt");
    const std::string linea_perfil = "perfil ../programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
    // The line is searched for by its exact text; if the data file changes, the setup stops here
    // instead of going on with a description nobody meant.
    ASSERT_NE(sesion.find(linea_perfil), std::string::npos);
    sesion.erase(sesion.find(linea_perfil), linea_perfil.size());
    // The live device's own records stand aside: LPDF7200.txt brings the
    // sample records of every form, those the profile does not know too.
    const std::string vivos = "incluye ../rele/registros_vivo_LPDF7200.txt";
    ASSERT_NE(sesion.find(vivos), std::string::npos);
    sesion.erase(sesion.find(vivos), vivos.size());
    // The description is written to the test's own directory, where relative paths would no longer
    // lead to the data. This comes after the two removals, because the lines they look for contain
    // "../" themselves.
    for (std::size_t p = sesion.find("../"); p != std::string::npos; p = sesion.find("../", p)) {
      sesion.replace(p, 3, datos + "/");
    }
    const std::string path = (dir() / "sesion_sucesos.txt").string();
    std::string descripcion = "incluye ";
    descripcion += datos;
    descripcion += "/rele/LPDF7200.txt\n";
    // The sample records come first, then the session, then the extra events, each part ended by a
    // line break so that the next starts on a line of its own.
    descripcion += sesion;
    descripcion += "\n";
    descripcion += kMasSucesos;
    prueba::EscribeFichero(path, descripcion);
    ASSERT_NO_FATAL_FAILURE(Rele());
    Orden("equipo 1 " + path);
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
  }
  void TearDown() override {
    // The list uses the device, so it goes before the base class takes the session down.
    lista_.reset();
    PanelesEnVivo::TearDown();
  }
  // "Pedir" with the dialog's choice of that text.
  void Pide(const std::string& eleccion) {
    // The choice is set from inside the dialog, because OnPedir() does not return until the dialog
    // has ended. A window of another type is left alone.
    prueba::AlAbrirModal([eleccion](QWidget* w) {
      auto* d = dynamic_cast<CPedirRegsDialog*>(w);
      if (d == nullptr) return;
      d->Combo()->setCurrentIndex(d->Combo()->findText(QString::fromStdString(eleccion)));
      d->accept();
    });
    lista_->OnPedir();
  }
  LOGICAL_DEVICE* ld_ = nullptr;
  prueba::VistaPrueba vista_;
  std::unique_ptr<CSucesosListCtrl> lista_;
};

// A view stand-in that keeps the titles' texts.
class VistaTitulos : public prueba::VistaPrueba {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    // The title arrives as a pointer to text in the first parameter. It is copied at once, and a
    // null one is passed over because a string cannot be built from it.
    if (id == WM_TITULO_VISTA && w != 0) titulos.emplace_back(reinterpret_cast<const char*>(w));
    // Passed on in any case, so the base view goes on handling its messages as usual.
    return VistaPrueba::HandleMessage(id, w, l);
  }
  std::vector<std::string> titulos;
};

TEST_F(SucesosEnVivo, RequestFillsTheListOnceAndPendingOnlyWhatNoPendingRequestTook) {
  ASSERT_STREQ(ld_->texto_sucesos, "SUCESOS");
  VistaTitulos vista;
  lista_ = std::make_unique<CSucesosListCtrl>(&vista, ld_);
  // The profile's options "PT,TT,TF,PP,PU".
  host().Clear();
  // Reading the log takes out what is in it, so each later reading holds only the frames of the
  // request just made.
  rele_->Registro();
  Pide("Todos - pendientes");
  EXPECT_EQ(lista_->topLevelItemCount(), 12) << Cajas();
  // 132 asks for the pending events; the request for every event further down sends 133.
  EXPECT_EQ(CodigosSucesos(rele_->Registro()), std::vector<int>{132});
  ASSERT_FALSE(vista.titulos.empty());
  EXPECT_NE(vista.titulos.back().find("\\Registros\\Sucesos: 12 elementos"), std::string::npos)
      << vista.titulos.back();
  EXPECT_EQ(vista.titulos.back().rfind("\\", 0), 0u);
  // One unknown event: told, the failure dialog shown, the event listed.
  EXPECT_NE(Cajas().find("Se han recibido 1 sucesos no interpretados. Error en perfil."), std::string::npos)
      << Cajas();
  EXPECT_EQ(host().failure_dialogs().size(), 1u);

  // Pending again: the device has none left.
  host().Clear();
  Pide("Todos - pendientes");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay sucesos"});
  EXPECT_EQ(lista_->topLevelItemCount(), 12);
  // The request did go out; it was the device that had nothing pending to give.
  EXPECT_EQ(CodigosSucesos(rele_->Registro()), std::vector<int>{132});

  // Every record again: all duplicates, nothing added.
  host().Clear();
  Pide("Todos");
  EXPECT_EQ(lista_->topLevelItemCount(), 12);
  EXPECT_EQ(CodigosSucesos(rele_->Registro()), std::vector<int>{133});

  // Between dates: the relay gives the records of that range only.
  for (SUCESO_REG* s : *ld_->p_sucesos) delete s;
  ld_->p_sucesos->clear();
  lista_->Rellena();
  // Pide() sets only the kind of request; here the two dates have to be set as well, so the dialog
  // is driven directly.
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = dynamic_cast<CPedirRegsDialog*>(w);
    if (d == nullptr) return;
    d->Combo()->setCurrentIndex(d->Combo()->findText(QStringLiteral("Entre fechas")));
    d->FechaInicial()->setDateTime(QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
    d->FechaFinal()->setDateTime(QDateTime(QDate(2024, 3, 13), QTime(23, 59)));
    d->accept();
  });
  lista_->OnPedir();
  // The seven events of register 1 on 13 March, bits 0 to 6; the one on 14 March falls outside the
  // range.
  EXPECT_EQ(lista_->topLevelItemCount(), 7) << Cajas();
  // The list goes before its view.
  lista_.reset();
}

TEST_F(SucesosEnVivo, SilenceOrTooLowALevelLeavesTheListUnchanged) {
  lista_ = std::make_unique<CSucesosListCtrl>(&vista_, ld_);
  // Level 0 is too low to request: the user gets a message and no frame reaches the relay.
  FijaUsuarioActual(USUARIO{"Nadie", {}, 0});
  host().Clear();
  lista_->OnPedir();
  EXPECT_EQ(lista_->topLevelItemCount(), 0);
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_FALSE(TextosCajas().empty());
  // With a sufficient level the second request does get sent, and as the relay is told to keep
  // silent it has to end without an answer: again a message, and still no events.
  FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});

  avisos_.ses->p_ses_int->datos_com.t_mensaje_red = 50;
  Orden("silencio 100000");
  host().Clear();
  Pide("Todos");
  EXPECT_EQ(lista_->topLevelItemCount(), 0);
  EXPECT_FALSE(TextosCajas().empty());
}

// "Imprimir" writes the chosen events to the print file and hands it to the
// print job.
std::vector<std::string> g_impresos;
// The signature has no place for a test's own data, so the paths go to a global list, which the
// test empties before use.
void ImprimeEnPrueba(const char* path, const LOGICAL_DEVICE*) {
  g_impresos.emplace_back(path);
}

TEST_F(SucesosEnVivo, PrintHandsThePrintFileToThePrintJob) {
  const std::filesystem::path carpeta_xml = cfg_->cfg().GetPathWorkXml();
  std::filesystem::create_directories(carpeta_xml);
  std::filesystem::copy(std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", carpeta_xml,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // Copies of the current paths, because the two calls below replace them; the test puts them back
  // at its end.
  const std::string dtd = PathDtdXml();
  const std::string xsl = PathXslXml();
  ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
  ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
  FijaDocumentosXML(DocumentosXMLFachada());
  // Starts from the outputs in use and replaces only the print function, so the others go on
  // working as before.
  SALIDAS_AJUSTES salidas = SalidasAjustes();
  salidas.ImprimeFicheroHtml = ImprimeEnPrueba;
  FijaSalidasAjustes(salidas);
  g_impresos.clear();
  lista_ = std::make_unique<CSucesosListCtrl>(&vista_, ld_);
  Pide("Todos");
  ASSERT_EQ(lista_->topLevelItemCount(), 12) << Cajas();
  // The menu's print takes the selection; with none, nothing is printed.
  host().Clear();
  lista_->OnImprimir(1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay sucesos seleccionados"});
  // Registered only now: the print of the selection ended in a message, while OnImprimir(0) opens
  // the scope dialog, which would otherwise wait for an answer.
  prueba::AlAbrirModal([](QWidget* w) {
    if (auto* d = dynamic_cast<CSelecRegsDialog*>(w)) {
      d->Todos()->setChecked(true);
      d->accept();
    }
  });
  lista_->OnImprimir(0);
  ASSERT_EQ(g_impresos.size(), 1u) << Cajas();
  EXPECT_EQ(std::filesystem::path(g_impresos[0]).filename(), "toprint_suc.xml");
  const std::string xml = prueba::LeeFichero(g_impresos[0]);
  std::size_t eventos = 0;
  for (std::size_t p = xml.find("<event"); p != std::string::npos; p = xml.find("<event", p + 1)) {
    // "<event" is six characters long, and the one after it must end the element's name. A longer
    // name that merely begins like this, such as "<events", is not counted.
    const char siguiente = p + 6 < xml.size() ? xml[p + 6] : '\0';
    if (siguiente == ' ' || siguiente == '>' || siguiente == '/') ++eventos;
  }
  EXPECT_EQ(eventos, 11u);  // the unknown one has no text to print
  // Rendered with the program's stylesheet and printed: one line a event.
  if (prueba::HayHerramientasImpresion()) {
    EXPECT_TRUE(prueba::UnaLineaPorRegistro(g_impresos[0], "event", 11));
  }
  FijaSalidasAjustes({});
  FijaDocumentosXML({});
  // The function returns a reference to the stored path, so assigning to it restores the value
  // saved at the start.
  PathDtdXml() = dtd;
  PathXslXml() = xsl;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
