// The digital-inputs form offscreen on the XUM sample: its lists and texts,
// connecting and disconnecting with the buttons, by a real mouse drag and by
// the drag-and-drop messages, the negation press, the form without a new
// value, and its context-menu commands.

#include "views/settings/vista_entradas.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

#include "widgets/arrastre.h"
#include "widgets/controles.h"
#include "widgets/etiqueta.h"
#include "core/mensajes_ventana.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/edicion_entradas.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "model/preguntas_gestor.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/records/impresion_registros_prueba.h"
#include "tests/views/settings/impresion_ajuste_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

class VistaEntradas : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    platform::SetMainWindow(marco_.Create());
    ses_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "RQMA4000.prp", ""}});
    ASSERT_TRUE(ses_->Construye());
    ld_ = ses_->ld();
    ASSERT_NE(ld_, nullptr);
    ASSERT_EQ(ld_->tipo_equipo, TIPO_XUM);
    PonValoresPorDefectoLD(ld_);
    IgualaValoresPCyRele(ld_, COPIA_PC_A_RELE);
    ASSERT_EQ(ld_->tot_diffs, 0);
    eds_ = BuscaAjustePorAcronimo("IAJSPOS01EDS", ld_->p_grp_ajs);
    ASSERT_NE(eds_, nullptr);
    a_ = AdicEntradas(eds_);
    ASSERT_NE(a_, nullptr);
    vista_.resize(800, 600);
    vista_.show();
    marco_.mensajes.clear();
  }
  void TearDown() override {
    form_.reset();
    VaciaAjustesCP();
    ses_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaQt::TearDown();
  }

  CEDsFormView& Abre(NODO_AJUSTE* a = nullptr) {
    form_ = std::make_unique<CEDsFormView>(&vista_, a != nullptr ? a : eds_);
    form_->setGeometry(0, 0, 800, 600);
    form_->OnInitialUpdate();
    prueba::ProcesaEventos();
    return *form_;
  }
  QListWidget* L(int id) const { return form_->Lista(id); }
  QStringList Textos(int id) const {
    QStringList t;
    for (int i = 0; i < L(id)->count(); ++i) t << L(id)->item(i)->text();
    return t;
  }
  ELEM_LOG_ED& E(int i) { return a_->p_elem_log[i]; }
  void Boton(int id) { static_cast<QAbstractButton*>(ItemDialogo(form_.get(), id))->click(); }
  bool Visible(int id) const { return !ItemDialogo(form_.get(), id)->isHidden(); }

  // The drag-and-drop messages the manager sends the form: a drag from a
  // list's row, then a drop on a list (0 none).
  platform::LResult EmpiezaArrastre(int origen, int fila, DRAGDROPINFO* info) {
    info->origen = L(origen);
    info->punto = L(origen)->visualItemRect(L(origen)->item(fila)).center();
    return platform::SendWindowMessage(form_->handle(), MensajeDDDragEnter(), static_cast<platform::WParam>(origen),
                                       reinterpret_cast<platform::LParam>(info));
  }
  void Suelta(int destino, DRAGDROPINFO* info) {
    platform::SendWindowMessage(form_->handle(), MensajeDDDragDrop(), static_cast<platform::WParam>(destino),
                                reinterpret_cast<platform::LParam>(info));
    delete info->datos;
    info->datos = nullptr;
  }

  // Mouse events to a list's viewport, as Qt sends them while a button is held.
  static void Raton(QListWidget* lista, QEvent::Type tipo, QPoint global) {
    QWidget* vp = lista->viewport();
    const Qt::MouseButton boton = tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons botones = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent evento(tipo, QPointF(vp->mapFromGlobal(global)), QPointF(global), boton, botones, Qt::NoModifier);
    QApplication::sendEvent(vp, &evento);
  }
  QPoint Fila(int id, int fila) const {
    return L(id)->viewport()->mapToGlobal(L(id)->visualItemRect(L(id)->item(fila)).center());
  }
  QColor Pixel(int id, int fila, int x) const {
    const QRect r = L(id)->visualItemRect(L(id)->item(fila));
    return L(id)->viewport()->grab().toImage().pixelColor(x, r.center().y());
  }

  prueba::VentanaRegistro marco_;
  prueba::VistaPrueba vista_;
  std::unique_ptr<prueba::SesionEmulada> ses_;
  std::unique_ptr<CEDsFormView> form_;
  LOGICAL_DEVICE* ld_ = nullptr;
  NODO_AJUSTE* eds_ = nullptr;
  ADIC_EDS* a_ = nullptr;
};

// Opening: the physical inputs by card and input, the one the record keeps
// shown in the title, its value lists, every logical input; no "Neg."
// headings on XUM.
TEST_F(VistaEntradas, OpeningListsTheInputsAndShowsThePhysicalInputTheRecordKeeps) {
  E(2).ED_fis_Rele = 10;
  E(2).ED_fis_PC = 10;
  E(5).ED_fis_PC = 10;
  E(5).neg_PC = true;
  a_->ind_ED_fis_actual = 9;
  Abre();
  ASSERT_EQ(L(IDC_EDS_FISICAS)->count(), 16);
  EXPECT_EQ(L(IDC_EDS_FISICAS)->item(0)->text().toStdString(), "Tarjeta 1 - Entrada 1");
  EXPECT_EQ(L(IDC_EDS_FISICAS)->item(9)->text().toStdString(), "Tarjeta 2 - Entrada 2");
  EXPECT_EQ(L(IDC_EDS_FISICAS)->currentRow(), 9);
  EXPECT_EQ(form_->Titulo()->text().toStdString(), "Tarjeta 2 - Entrada 2");
  EXPECT_EQ(Textos(IDC_LIST_REMOTO), QStringList{"03 - Entrada 3 posición 1"});
  EXPECT_EQ(Textos(IDC_LIST_LOCAL), (QStringList{"03 - Entrada 3 posición 1", "06 - Entrada 6 posición 1"}));
  EXPECT_EQ(L(IDC_LIST_LOCAL)->currentRow(), 0);
  ASSERT_EQ(L(IDC_EDS_LOGICAS)->count(), 16);
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->item(2)->text().toStdString(), "T2E2 3 - Entrada 3 posición 1");
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->item(0)->text().toStdString(), "******* 1 - Entrada 1 posición 1");
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->currentRow(), 0);
  EXPECT_FALSE(Visible(IDC_NEG_REMOTO));
  EXPECT_FALSE(Visible(IDC_NEG_LOCAL));
  EXPECT_TRUE(Visible(IDC_CONECTAR) && Visible(IDC_DESCONECTAR));
  EXPECT_FALSE(Visible(IDC_FLECHA_CONECTAR) || Visible(IDC_FLECHA_DESCONECTAR));
  EXPECT_TRUE(form_->ArrastreInstalado());
  // The negated one differs from the device: its physical input is red.
  EXPECT_TRUE(form_->FilaFisicaRoja(9));
  EXPECT_FALSE(form_->FilaFisicaRoja(8));

  // Another physical input chosen: the record keeps it for the next opening.
  L(IDC_EDS_FISICAS)->setCurrentRow(3);
  EXPECT_EQ(a_->ind_ED_fis_actual, 3);
  EXPECT_EQ(form_->Titulo()->text().toStdString(), "Tarjeta 1 - Entrada 4");
  EXPECT_TRUE(Textos(IDC_LIST_LOCAL).isEmpty());
}

// A kept index beyond the physical inputs shows the first.
TEST_F(VistaEntradas, AKeptIndexBeyondTheInputsShowsTheFirst) {
  a_->ind_ED_fis_actual = 400;
  Abre();
  EXPECT_EQ(L(IDC_EDS_FISICAS)->currentRow(), 0);
  EXPECT_EQ(a_->ind_ED_fis_actual, 0);
}

// Connecting: the new negation cleared, the input listed and selected in
// "Valor nuevo", drawn as assigned, the texts of all the logical inputs
// rebuilt only on refill; the view is told the group changed. An assigned
// input only beeps.
TEST_F(VistaEntradas, ConnectSelectsTheInputAndRebuildsTextsOnlyOnRefill) {
  E(4).neg_PC = true;
  Abre();
  L(IDC_EDS_FISICAS)->setCurrentRow(2);
  L(IDC_EDS_LOGICAS)->setCurrentRow(4);
  const int h = L(IDC_EDS_LOGICAS)->visualItemRect(L(IDC_EDS_LOGICAS)->item(4)).height();
  const QColor libre = Pixel(IDC_EDS_LOGICAS, 4, 2 * h + 26 + 8);
  Boton(IDC_CONECTAR);
  EXPECT_EQ(E(4).ED_fis_PC, 3);
  EXPECT_FALSE(E(4).neg_PC);
  EXPECT_EQ(Textos(IDC_LIST_LOCAL), QStringList{"05 - Entrada 5 posición 1"});
  EXPECT_EQ(L(IDC_LIST_LOCAL)->currentRow(), 0);
  EXPECT_EQ(vista_.Cuenta(WM_REPINTA_GRUPO_AJUSTES), 1);
  EXPECT_EQ(ld_->tot_diffs, 1);
  EXPECT_TRUE(form_->FilaFisicaRoja(2));
  // The state image of the row: the assigned one's green, not the free one's.
  const QColor asignada = Pixel(IDC_EDS_LOGICAS, 4, 2 * h + 26 + 8);
  EXPECT_NE(asignada, libre);
  EXPECT_EQ(asignada, QColor(0, 128, 0));
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->item(4)->text().toStdString(), "******* 5 - Entrada 5 posición 1");
  form_->RefrescaLogicas();
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->item(4)->text().toStdString(), "T1E3 5 - Entrada 5 posición 1");
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->currentRow(), 4) << "the selection stays";

  const int beeps = host().beeps();
  L(IDC_EDS_FISICAS)->setCurrentRow(7);
  Boton(IDC_CONECTAR);
  EXPECT_EQ(host().beeps(), beeps + 1);
  EXPECT_EQ(E(4).ED_fis_PC, 3);

  // Disconnecting the one selected in "Valor nuevo"; on an empty list a beep.
  L(IDC_EDS_FISICAS)->setCurrentRow(2);
  Boton(IDC_DESCONECTAR);
  EXPECT_EQ(E(4).ED_fis_PC, 0);
  EXPECT_TRUE(Textos(IDC_LIST_LOCAL).isEmpty());
  EXPECT_EQ(ld_->tot_diffs, 0);
  EXPECT_FALSE(form_->FilaFisicaRoja(2));
  Boton(IDC_DESCONECTAR);
  EXPECT_EQ(host().beeps(), beeps + 2);
}

// "Conectar" without a logical input chosen touches nothing.
TEST_F(VistaEntradas, ConnectWithoutASelectionTouchesNothing) {
  Abre();
  L(IDC_EDS_LOGICAS)->setCurrentRow(-1);
  Boton(IDC_CONECTAR);
  for (int i = 0; i < a_->num_EDs_log_real; ++i) EXPECT_EQ(E(i).ED_fis_PC, 0) << i;
  EXPECT_EQ(vista_.Cuenta(WM_REPINTA_GRUPO_AJUSTES), 0);
  EXPECT_EQ(ld_->tot_diffs, 0);
}

// A press in the negation column of "Valor nuevo" inverts the negation off
// XUM devices, and is ignored on XUM.
TEST_F(VistaEntradas, TheNegationPressTogglesOffXumOnly) {
  E(1).ED_fis_PC = 1;
  E(1).ED_fis_Rele = 1;
  for (const int32_t tipo : {TIPO_XUM, TIPO_SEF}) {
    SCOPED_TRACE(tipo);
    ld_->tipo_equipo = tipo;
    Abre();
    EXPECT_EQ(Visible(IDC_NEG_LOCAL), tipo != TIPO_XUM);
    ASSERT_EQ(L(IDC_LIST_LOCAL)->count(), 1);
    const QRect r = L(IDC_LIST_LOCAL)->visualItemRect(L(IDC_LIST_LOCAL)->item(0));
    QTest::mouseClick(L(IDC_LIST_LOCAL)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, r.center().y()));
    EXPECT_EQ(E(1).neg_PC, tipo != TIPO_XUM);
    EXPECT_EQ(form_->FilaFisicaRoja(0), tipo != TIPO_XUM);
    // Outside the column nothing toggles.
    QTest::mouseClick(L(IDC_LIST_LOCAL)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, r.center().y()));
    EXPECT_EQ(E(1).neg_PC, tipo != TIPO_XUM);
    E(1).neg_PC = false;
  }
}

// The GOOSE inputs on XUM: "GOOSE" and the input, a trailing blank.
TEST_F(VistaEntradas, TheGooseSettingNamesItsInputsGoose) {
  NODO_AJUSTE* goose = BuscaAjustePorAcronimo(kAcroEntradasGoose, ld_->p_grp_ajs);
  ASSERT_NE(goose, nullptr);
  Abre(goose);
  ASSERT_EQ(L(IDC_EDS_FISICAS)->count(), 16);
  EXPECT_EQ(L(IDC_EDS_FISICAS)->item(4)->text().toStdString(), "GOOSE 5 ");
  EXPECT_EQ(L(IDC_EDS_LOGICAS)->count(), 8);
}

// Drags through the manager's messages: a free input dropped on "Valor
// nuevo" connects, an assigned one from "Valor nuevo" dropped on the logical
// inputs disconnects; an assigned logical input does not start a drag.
TEST_F(VistaEntradas, DragMessagesConnectAndDisconnect) {
  Abre();
  L(IDC_EDS_FISICAS)->setCurrentRow(5);
  DRAGDROPINFO info;
  ASSERT_EQ(EmpiezaArrastre(IDC_EDS_LOGICAS, 7, &info), 1);
  auto* datos = dynamic_cast<CDragDropEntero*>(info.datos);
  ASSERT_NE(datos, nullptr);
  EXPECT_EQ(datos->Texto().toStdString(), "08-Entrada 8 posición 1");
  EXPECT_EQ(*datos->Valor(), 7);
  Suelta(IDC_LIST_LOCAL, &info);
  EXPECT_EQ(E(7).ED_fis_PC, 6);
  EXPECT_EQ(Textos(IDC_LIST_LOCAL), QStringList{"08 - Entrada 8 posición 1"});

  const int beeps = host().beeps();
  DRAGDROPINFO otra;
  EXPECT_EQ(EmpiezaArrastre(IDC_EDS_LOGICAS, 7, &otra), 0);
  EXPECT_EQ(otra.datos, nullptr);
  EXPECT_EQ(host().beeps(), beeps + 1);

  DRAGDROPINFO vuelta;
  ASSERT_EQ(EmpiezaArrastre(IDC_LIST_LOCAL, 0, &vuelta), 1);
  Suelta(IDC_EDS_LOGICAS, &vuelta);
  EXPECT_EQ(E(7).ED_fis_PC, 0);
  EXPECT_TRUE(Textos(IDC_LIST_LOCAL).isEmpty());
  EXPECT_EQ(ld_->tot_diffs, 0);
}

// One real mouse drag from the logical inputs onto "Valor nuevo" connects;
// Escape during a second one aborts it and nothing changes.
TEST_F(VistaEntradas, ARealMouseDragConnectsAndEscapeAborts) {
  Abre();
  L(IDC_EDS_FISICAS)->setCurrentRow(1);
  const QPoint desde = Fila(IDC_EDS_LOGICAS, 3);
  const QPoint hasta = L(IDC_LIST_LOCAL)->viewport()->mapToGlobal(QPoint(40, 10));
  QListWidget* origen = L(IDC_EDS_LOGICAS);
  Raton(origen, QEvent::MouseButtonPress, desde);
  Raton(origen, QEvent::MouseMove, desde + QPoint(QApplication::startDragDistance() + 4, 0));
  ASSERT_EQ(form_->Arrastre()->EstadoActual(), CDragDropMgr::kArrastrando);
  Raton(origen, QEvent::MouseMove, hasta);
  Raton(origen, QEvent::MouseButtonRelease, hasta);
  EXPECT_EQ(form_->Arrastre()->EstadoActual(), CDragDropMgr::kInactivo);
  EXPECT_EQ(E(3).ED_fis_PC, 2);
  EXPECT_EQ(Textos(IDC_LIST_LOCAL), QStringList{"04 - Entrada 4 posición 1"});

  const QPoint otro = Fila(IDC_EDS_LOGICAS, 6);
  Raton(origen, QEvent::MouseButtonPress, otro);
  Raton(origen, QEvent::MouseMove, otro + QPoint(QApplication::startDragDistance() + 4, 0));
  ASSERT_EQ(form_->Arrastre()->EstadoActual(), CDragDropMgr::kArrastrando);
  Raton(origen, QEvent::MouseMove, hasta);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(origen, &escape);
  EXPECT_EQ(form_->Arrastre()->EstadoActual(), CDragDropMgr::kInactivo);
  Raton(origen, QEvent::MouseButtonRelease, hasta);
  EXPECT_EQ(E(6).ED_fis_PC, 0);
  EXPECT_EQ(Textos(IDC_LIST_LOCAL), QStringList{"04 - Entrada 4 posición 1"});
}

// Without a new value: grey arrows instead of the buttons, the new-value
// side disabled, no drag and drop.
TEST_F(VistaEntradas, WithoutANewValueGreyArrowsAndNoDragAndDrop) {
  eds_->bits_valor_PC &= ~1u;
  Abre();
  EXPECT_FALSE(Visible(IDC_CONECTAR) || Visible(IDC_DESCONECTAR));
  EXPECT_TRUE(Visible(IDC_FLECHA_CONECTAR) && Visible(IDC_FLECHA_DESCONECTAR));
  EXPECT_FALSE(ItemDialogo(form_.get(), IDC_LIST_LOCAL)->isEnabled());
  EXPECT_FALSE(ItemDialogo(form_.get(), IDC_GRUPO_VALOR_NUEVO)->isEnabled());
  EXPECT_TRUE(ItemDialogo(form_.get(), IDC_LIST_REMOTO)->isEnabled());
  EXPECT_FALSE(form_->ArrastreInstalado());
  const QPoint desde = Fila(IDC_EDS_LOGICAS, 3);
  Raton(L(IDC_EDS_LOGICAS), QEvent::MouseButtonPress, desde);
  Raton(L(IDC_EDS_LOGICAS), QEvent::MouseMove, desde + QPoint(40, 0));
  EXPECT_EQ(form_->Arrastre()->EstadoActual(), CDragDropMgr::kInactivo);
  Raton(L(IDC_EDS_LOGICAS), QEvent::MouseButtonRelease, desde + QPoint(40, 0));

  // Defaults give it a new value: the buttons come back, and drag and drop.
  form_->OnComandoMenu(321);
  EXPECT_TRUE(HayValorNuevoEntradas(eds_));
  EXPECT_TRUE(Visible(IDC_CONECTAR));
  EXPECT_TRUE(form_->ArrastreInstalado());
  EXPECT_GE(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);
}

// Copy and paste: 591 greyed without a compatible copy, and refused without
// touching anything; a copy of the setting pasted back changes nothing; a
// copy of another position's inputs brings its assignments.
TEST_F(VistaEntradas, CopyAndPaste) {
  Abre();
  auto pegar = [&] {
    for (QAction* a : form_->ConstruyeMenu()->actions()) {
      if (a->data().toInt() == 591) return a->isEnabled();
    }
    return false;
  };
  VaciaAjustesCP();
  EXPECT_FALSE(pegar());
  form_->OnComandoMenu(591);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 0);
  // A buffered setting of another type cannot go here.
  ASSERT_NE(CopiaAjusteCP(BuscaAjustePorAcronimo("RT_TENSION", ld_->p_grp_ajs)), nullptr);
  EXPECT_FALSE(pegar());
  form_->OnComandoMenu(591);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 0);

  E(0).ED_fis_PC = 4;
  E(0).neg_PC = true;
  form_->OnComandoMenu(590);
  EXPECT_TRUE(pegar());
  form_->OnComandoMenu(591);
  EXPECT_EQ(E(0).ED_fis_PC, 4);
  EXPECT_TRUE(E(0).neg_PC);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);

  NODO_AJUSTE* otra = BuscaAjustePorAcronimo("IAJSPOS02EDS", ld_->p_grp_ajs);
  ASSERT_NE(otra, nullptr);
  AdicEntradas(otra)->p_elem_log[5].ED_fis_PC = 9;
  VaciaAjustesCP();
  ASSERT_NE(CopiaAjusteCP(otra), nullptr);
  form_->OnComandoMenu(591);
  EXPECT_EQ(E(5).ED_fis_PC, 9);
  EXPECT_EQ(E(0).ED_fis_PC, 0);
}

// 320 goes to the view; save and open take the setting alone; open
// repaints and tells the main window.
TEST_F(VistaEntradas, MenuCommandsReachTheViewAndTheSettingsFiles) {
  Abre();
  std::vector<int> ids;
  for (QAction* a : form_->ConstruyeMenu()->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{590, 591, 0, 320, 321, 260, 261, 500}));
  form_->OnComandoMenu(320);
  EXPECT_EQ(vista_.Parametros(platform::kMsgCommand), std::vector<platform::WParam>{320});
  host().QueueExportSettingsCancel();
  form_->OnComandoMenu(260);
  host().QueueImportSettingsCancel();
  form_->OnComandoMenu(261);
  // A single setting: no table to choose.
  ASSERT_EQ(host().export_settings_requests().size(), 1u);
  EXPECT_EQ(host().export_settings_requests()[0].current_table, -1);
  ASSERT_EQ(host().import_settings_requests().size(), 1u);
  EXPECT_EQ(host().import_settings_requests()[0].current_table, -1);
  EXPECT_EQ(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);
}

// "Imprimir" writes the form's setting alone to the settings print file,
// with no dialog, and hands it to the print job with its device. The
// document keeps the assignments as bytes in hexadecimal; the page the print
// makes of it names the setting and, under each physical input that carries
// logical inputs, lists them with their negations.
TEST_F(VistaEntradas, PrintHandsTheSettingAloneToThePrintJobAndThePageSpellsOutItsTerms) {
  prueba::CapaXmlImpresion capa(cfg());
  ASSERT_TRUE(capa.bien());
  for (int i = 0; i < a_->num_EDs_log_real; ++i) E(i).ED_fis_PC = 0;
  E(2).ED_fis_PC = 10;
  E(5).ED_fis_PC = 10;
  E(5).neg_PC = true;
  E(7).ED_fis_PC = 1;
  ld_->hay_ajustes_nuevos = true;
  Abre();
  host().Clear();
  form_->OnComandoMenu(500);
  EXPECT_TRUE(host().default_values_requests().empty());
  ASSERT_EQ(prueba::FicherosImpresos(), std::vector<std::string>{cfg().GetPrintAjustes()})
      << testing::PrintToString(TextosCajas());
  EXPECT_EQ(prueba::EquiposImpresos(), std::vector<const LOGICAL_DEVICE*>{ld_});
  const std::string xml = prueba::LeeFichero(prueba::FicherosImpresos()[0]);
  EXPECT_NE(xml.find("<setting id=\"IAJSPOS01EDS\"><name>Entradas digitales posición 1</name><value type=\"INPUTS\""),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<setting id=", xml.find("<setting id=") + 1), std::string::npos) << xml;
  EXPECT_EQ(xml.find("lblock"), std::string::npos) << xml;
  if (prueba::HayHerramientasImpresion()) {
    const auto lineas = prueba::LineasImpresas(prueba::FicherosImpresos()[0], Home(), prueba::EquiposImpresos()[0]);
    ASSERT_TRUE(lineas);
    std::string todo;
    for (const std::string& l : *lineas) todo += l + "\n";
    EXPECT_EQ(prueba::LineasCon(*lineas, "Entradas digitales posición 1"), 1) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "********"), 0) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "Tarjeta 2 - Entrada 2"), 1) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "OR: 03-Entrada 3 posición 1, NOT 06-Entrada 6 posición 1"), 1) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "Tarjeta 1 - Entrada 1"), 1) << todo;
    EXPECT_EQ(prueba::LineasCon(*lineas, "OR: 08-Entrada 8 posición 1"), 1) << todo;
    // Only the physical inputs that carry logical inputs.
    EXPECT_EQ(prueba::LineasCon(*lineas, "Tarjeta 1 - Entrada 2"), 0) << todo;
  }
}

// A panel made for a setting of another type, or for none, shows nothing
// and edits nothing.
TEST_F(VistaEntradas, ASettingOfAnotherTypeShowsNothing) {
  for (NODO_AJUSTE* a : {BuscaAjustePorAcronimo("RT_TENSION", ld_->p_grp_ajs), static_cast<NODO_AJUSTE*>(nullptr)}) {
    form_ = std::make_unique<CEDsFormView>(&vista_, a);
    form_->OnInitialUpdate();
    EXPECT_EQ(L(IDC_EDS_FISICAS)->count(), 0);
    EXPECT_EQ(L(IDC_EDS_LOGICAS)->count(), 0);
    form_->OnConectar();
    form_->OnDesconectar();
    form_->OnComandoMenu(591);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
