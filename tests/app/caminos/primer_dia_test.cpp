// What a new user meets on a first day with the main frame: its menus and
// their Alt keys in each language, the standard buttons of a question in
// Spanish, the left pane's tick, the status line after an emulation opens,
// the oscillography list of a live device (a settings file validated, the
// record lists' time columns and the fault report's texts are checked on
// the roads). Each is reached through the frame's own menus, tree and
// toolbar, against the test relay where a device is involved.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QStyle>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/arbol_sesiones.h"
#include "app/barra_estado.h"
#include "app/cfg_sesion_dlg.h"
#include "app/comando_oscilo_dlg.h"
#include "app/host_qt.h"
#include "app/idiomas.h"
#include "app/sbs_dlg.h"
#include "app/ventana_principal.h"
#include "app/vista_derecha.h"
#include "comms/ajustes_tls.h"
#include "core/comunes_dibujo.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"
#include "model/sesiones_ui.h"
#include "model/textos_estado.h"
#include "model/texto_info_ajuste.h"
#include "model/unidades.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/instalacion_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/settings/impresion_ajuste_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/filas_estado.h"
#include "views/records/informe_falta.h"
#include "views/records/lista_estados.h"
#include "views/records/lista_faltas.h"
#include "views/records/lista_oscilos.h"
#include "views/records/lista_sinoptico.h"
#include "views/records/lista_sucesos.h"
#include "views/settings/filas_acciones.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/lista_acciones.h"
#include "views/settings/paneles_ajustes.h"
#include "widgets/controles.h"
#include "widgets/dibujo.h"

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

class PrimerDia : public prueba::MarcoConRele {
 protected:
  void SetUp() override {
    MarcoConRele::SetUp();
    // The shipped language index and files, where a first run puts them.
    const fs::path idiomas = fs::path(kDatos) / "programdata/Vantor";
    fs::create_directories(fs::path(cfg().GetPathIdiomas()).parent_path());
    fs::copy_file(idiomas / "Setara/locappdat/idm/idiomas.txt", cfg().GetPathIdiomas(),
                  fs::copy_options::overwrite_existing);
    fs::create_directories(cfg().GetPathIdm());
    fs::copy(idiomas / "Setara-DataBase/idiomas", cfg().GetPathIdm(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    // The program starts in Spanish, Qt's texts with it, as its start sets.
    cfg().SetIdioma(10);
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
    CargaTraduccionesQt(IdiomaActual());
    GuardaAnchos(true);
  }
  void TearDown() override {
    CargaTraduccionesQt(-1);
    MarcoConRele::TearDown();
    GuardaAnchos(false);
  }
  // The lists' widths and the columns the user sized are the run's: each
  // test leaves them as it found them.
  void GuardaAnchos(bool guarda) {
    const auto una = [guarda](int* anchos, int n, uint32_t& usuario, std::vector<int>* copia, uint32_t* copia_usuario) {
      if (guarda) {
        copia->assign(anchos, anchos + n);
        *copia_usuario = usuario;
      } else {
        std::copy(copia->begin(), copia->end(), anchos);
        usuario = *copia_usuario;
      }
    };
    una(CAjsGrpListCtrl::Anchos(), CAjsGrpListCtrl::kNumColumnas, CAjsGrpListCtrl::ColumnasUsuario(), &anchos_[0],
        &usuario_[0]);
    una(CEstGrpListCtrl::Anchos(), CEstGrpListCtrl::kNumColumnas, CEstGrpListCtrl::ColumnasUsuario(), &anchos_[1],
        &usuario_[1]);
    una(CAcsGrpListCtrl::Anchos(), CAcsGrpListCtrl::kNumColumnas, CAcsGrpListCtrl::ColumnasUsuario(), &anchos_[2],
        &usuario_[2]);
  }
  std::vector<int> anchos_[3];
  uint32_t usuario_[3] = {};

  // The status list read from the relay through the window's "Pedir", with
  // every group unfolded.
  void LeeEstadosDesplegados(CEstGrpListCtrl** estados) {
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_EQ(Cajas(), "");
    *estados = dynamic_cast<CEstGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(*estados, nullptr);
    for (int i = 0; i < (*estados)->NumFilas(); ++i) {
      const ITEM_EST* f = (*estados)->Item(i);
      if (GrupoItem(f) != nullptr && !f->desplegado) (*estados)->ExpandeGrupo(i, true);
    }
  }

  // Herramientas › Idioma: the language of that name made the current one
  // ("Actual", then "Aceptar").
  void EligeIdioma(const char* nombre) {
    bool elegido = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = dynamic_cast<CDlgIdiomas*>(w);
      if (d == nullptr) {
        w->close();
        return;
      }
      const auto filas = d->Lista()->findItems(QString::fromUtf8(nombre), Qt::MatchExactly);
      if (filas.size() != 1) {
        d->OnCancel();
        return;
      }
      d->Lista()->setCurrentItem(filas.front());
      d->OnActual();
      d->OnOK();
      elegido = true;
    });
    QAction* idioma = marco_->Accion(ID_IDIOMA);
    ASSERT_NE(idioma, nullptr);
    idioma->trigger();
    ASSERT_TRUE(elegido) << nombre;
  }

  void Selecciona(int32_t tipo) {
    ASSERT_TRUE(prueba::PulsaNodo(Arbol(), tipo)) << tipo;
  }
  void Boton(int id) { ASSERT_TRUE(prueba::PulsaBoton(Vista(), id)) << id; }
};

// The letter after the '&' of a menu text, in lower case; 0 without one.
char TeclaAlt(const QString& texto) {
  const int i = texto.indexOf(QLatin1Char('&'));
  if (i < 0 || i + 1 >= texto.size()) return 0;
  return static_cast<char>(std::tolower(texto.at(i + 1).toLatin1()));
}

// ---- menus ------------------------------------------------------------------------

// In each language every menu and every entry has an Alt key of its own,
// from the language files; Alt and the title's key opens that menu. The
// installations chooser names its filter in the language.
TEST_F(PrimerDia, MenusHaveTheirAltKeysAndTheInstallationFilterItsNameInEachLanguage) {
  const struct {
    const char* idioma;
    QStringList menus;
    QString filtro;
  } casos[] = {
      {"English", {"&File", "&View", "&Tools", "&Help"}, "Installations(*.sbs)"},
      {"Español", {"&Archivo", "&Ver", "&Herramientas", "Ay&uda"}, "Instalaciones(*.sbs)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    marco_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(marco_.get()));
    QStringList menus;
    std::set<char> teclas_barra;
    for (QAction* m : marco_->menuBar()->actions()) {
      menus << m->text();
      EXPECT_TRUE(teclas_barra.insert(TeclaAlt(m->text())).second) << m->text().toStdString();
      std::set<char> teclas;
      for (QAction* a : m->menu()->actions()) {
        if (a->isSeparator()) continue;
        const char t = TeclaAlt(a->text());
        EXPECT_NE(t, 0) << a->text().toStdString();
        EXPECT_TRUE(teclas.insert(t).second) << a->text().toStdString();
      }
    }
    EXPECT_EQ(menus, c.menus);
    EXPECT_EQ(teclas_barra.count(0), 0u);

    // Alt and the key of the last menu open it.
    QMenu* ultimo = marco_->menuBar()->actions().back()->menu();
    QTest::keyClick(marco_.get(), TeclaAlt(c.menus.back()), Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), ultimo);
    if (QWidget* abierto = QApplication::activePopupWidget()) QTest::keyClick(abierto, Qt::Key_Escape);

    bool visto = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) {
        visto = true;
        EXPECT_EQ(elec->nameFilters(), QStringList{c.filtro});
      }
      w->close();
    });
    marco_->Accion(ID_INSTALACIONES)->trigger();
    EXPECT_TRUE(visto);
  }
}

// The first session the README walks, in the words the program shows in
// English: "File" › "Installations", the relay's installation and
// "Connect", address 1 and OK; the session and its device LPDF7200 in the
// tree. "Exit" with the session open says how to close it; "Close session"
// on the tree's bar closes it.
TEST_F(PrimerDia, TheReadmesFirstSessionInEnglish) {
  ASSERT_NO_FATAL_FAILURE(EligeIdioma("English"));
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  QAction* archivo = marco_->menuBar()->actions().front();
  EXPECT_EQ(archivo->text(), "&File");
  QStringList entradas;
  for (QAction* a : archivo->menu()->actions()) {
    if (!a->isSeparator()) entradas << a->text();
  }
  for (const char* entrada : {"&Installations", "&Emulate", "E&xit"}) {
    EXPECT_TRUE(entradas.contains(QString::fromLatin1(entrada))) << entrada << " " << entradas.join("|").toStdString();
  }
  QStringList vistos;
  ASSERT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1, [&](QWidget* w) {
    if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) vistos << elec->Comunicar()->text();
    if (dynamic_cast<CDlgCfgSes*>(w) == nullptr) return;
    vistos << w->windowTitle();
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      if (b->text() == "OK") vistos << b->text();
    }
  })) << Cajas();
  EXPECT_EQ(vistos, QStringList({"Connect", "Connect", "OK"}));
  ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
  Arbol()->expandAll();
  bool equipo = false;
  for (QTreeWidgetItemIterator it(Arbol()); *it != nullptr; ++it) {
    equipo = equipo || (*it)->text(0).contains("LPDF7200");
  }
  EXPECT_TRUE(equipo);

  const std::size_t antes = TextosCajas().size();
  marco_->Accion(ID_SALIR)->trigger();
  ASSERT_EQ(TextosCajas().size(), antes + 1);
  EXPECT_EQ(TextosCajas().back(),
            "The open sessions must be closed first\nTo close a session, choose it in the tree on the left and press "
            "\u201cClose session\u201d on the tree's bar, or the Delete key.");
  Arbol()->setCurrentItem(Arbol()->topLevelItem(0));
  QAction* cierra = nullptr;
  for (QAction* a : marco_->Arbol()->findChildren<QAction*>()) {
    if (a->text() == "Close session") cierra = a;
  }
  ASSERT_NE(cierra, nullptr);
  cierra->trigger();
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
}

// ---- Qt's own texts ---------------------------------------------------------------

// A relay whose certificate no authority vouches for, reached through
// Archivo › Instalaciones in Spanish: the question whether to trust it has
// its standard buttons in Spanish; "Sí" trusts it and the session opens.
TEST_F(PrimerDia, TheTrustQuestionInSpanishHasSpanishButtons) {
  ASSERT_NO_FATAL_FAILURE(EligeIdioma("Español"));
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  ASSERT_NO_FATAL_FAILURE(ReleTls(cert.ajeno_cert, cert.ajeno_clave));
  prueba::EscribeFichero(RutaAjustesTls(sbs_.string()), "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" +
                                                             cert.cliente_cert + "\r\nClavePrivada=" +
                                                             cert.cliente_clave + "\r\n");
  UiHostQt qt;
  struct Restaura {
    platform::UiHost* anterior;
    ~Restaura() { platform::SetUiHost(anterior); }
  } restaura{platform::SetUiHost(&qt)};

  QStringList botones;
  QStringList otras;
  QTimer atento;
  atento.setInterval(5);
  QObject::connect(&atento, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caja == nullptr) return;
    if (!caja->text().contains(QStringLiteral("¿Confiar en este certificado"))) {
      otras << caja->text();
      caja->close();
      return;
    }
    for (QAbstractButton* b : caja->buttons()) botones << b->text();
    QTest::mouseClick(caja->button(QMessageBox::Yes), Qt::LeftButton);
  });
  atento.start();
  ASSERT_NO_FATAL_FAILURE(Comunica());
  atento.stop();
  EXPECT_TRUE(otras.isEmpty()) << otras.join("\n").toStdString();
  botones.sort();
  EXPECT_EQ(botones, QStringList({"&No", "&Sí"}));
}

// Without Qt's translation files for the language nothing fails: the
// buttons keep Qt's English; English itself needs none.
TEST_F(PrimerDia, WithoutQtTranslationsTheStandardButtonsStayInEnglish) {
  const struct {
    int idioma;
    QString carpeta;
    bool cargadas;
    QString si;
  } casos[] = {
      {10, CarpetaTraduccionesQt(), true, "&Sí"},
      {10, QString::fromStdString((dir() / "sin_traducciones").string()), false, "&Yes"},
      {9, CarpetaTraduccionesQt(), false, "&Yes"},
      {10, CarpetaTraduccionesQt(), true, "&Sí"},
      {0x3ff, CarpetaTraduccionesQt(), false, "&Yes"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    EXPECT_EQ(CargaTraduccionesQt(c.idioma, c.carpeta), c.cargadas);
    QMessageBox caja(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(caja.button(QMessageBox::Yes)->text(), c.si);
  }
}

// ---- the left pane's tick ---------------------------------------------------------

// Ver › Panel izquierdo is ticked exactly while the session tree shows,
// whether it was toggled from the menu or from the right-hand view's
// toolbar.
TEST_F(PrimerDia, TheLeftPaneTickFollowsTheTree) {
  QMenu* ver = marco_->menuBar()->actions()[1]->menu();
  QAction* panel = marco_->Accion(ID_PANEL_IZQUIERDO);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isCheckable());
  auto tick = [&] {
    Q_EMIT ver->aboutToShow();
    return panel->isChecked();
  };
  EXPECT_TRUE(tick()) << "the tree alone at start";
  panel->trigger();  // nothing to toggle without a session
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_TRUE(tick());

  ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), "LPDF7200")) << Cajas();
  Arbol()->expandAll();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  ASSERT_TRUE(Vista()->isVisible());
  EXPECT_TRUE(tick());
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    panel->trigger();
    EXPECT_FALSE(marco_->Arbol()->isVisible());
    EXPECT_FALSE(panel->isChecked());
    EXPECT_FALSE(tick());
    panel->trigger();
    EXPECT_TRUE(marco_->Arbol()->isVisible());
    EXPECT_TRUE(tick());
  }
  // The toolbar's button hides the tree too.
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PANEL_IZQUIERDO));
  EXPECT_FALSE(marco_->Arbol()->isVisible());
  EXPECT_FALSE(tick());
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PANEL_IZQUIERDO));
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_TRUE(tick());
}


// ---- the record request dialog ---------------------------------------------------

// Registros › Faltas and Sucesos, "Pedir": the request dialog starts on the
// first of its choices in their fixed order, "Todos - pendientes", in either
// language; accepted as it opens, in Spanish, it reads every record the
// relay holds. In English it starts on the same choice, not on the first
// text in alphabetical order.
TEST_F(PrimerDia, TheRecordRequestStartsOnTheSameChoiceInEachLanguageAndReadsTheRelaysRecords) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  // English first, the dialog cancelled (the records stay pending), then
  // Spanish, where it is accepted as it opens. The language is chosen with
  // no session open.
  const struct {
    const char* idioma;
    QString primera;
    bool acepta;
  } idiomas[] = {{"English", "All - pending", false}, {"Español", "Todos - pendientes", true}};
  const struct {
    int32_t nodo;
    int registros;
  } nodos[] = {{ITEM_FALTAS, 2}, {ITEM_SUCESOS, 4}};
  for (const auto& i : idiomas) {
    SCOPED_TRACE(i.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(i.idioma));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    for (const auto& n : nodos) {
      SCOPED_TRACE(n.nodo);
      ASSERT_NO_FATAL_FAILURE(Selecciona(n.nodo));
      QString inicial;
      int palabra = -1;
      prueba::AlAbrirModal([&](QWidget* w) {
        auto* d = dynamic_cast<CPedirRegsDialog*>(w);
        if (d == nullptr) {
          w->close();
          return;
        }
        inicial = d->Combo()->currentText();
        palabra = d->Combo()->currentData().toInt();
        if (i.acepta) {
          d->accept();
        } else {
          d->reject();
        }
      });
      host().Clear();
      ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
      EXPECT_EQ(inicial, i.primera);
      EXPECT_EQ(palabra, 8);
      if (!i.acepta) continue;
      EXPECT_EQ(Cajas(), "");
      auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
      ASSERT_NE(lista, nullptr);
      EXPECT_EQ(lista->topLevelItemCount(), n.registros);
    }
    if (i.acepta) continue;
    // The session closed, so that the language may change.
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
    QTest::keyClick(Arbol(), Qt::Key_Delete);
    ASSERT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  }
}

// ---- what the user is told ------------------------------------------------------

// Archivo › Instalaciones, "Comunicar" with no installation chosen: the user
// is told to choose one and the chooser stays open; no session opens.
TEST_F(PrimerDia, CommunicateWithNoInstallationChosenSaysSo) {
  bool visto = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
    if (elec == nullptr) {
      w->close();
      return;
    }
    visto = true;
    auto* comunicar = dynamic_cast<QPushButton*>(ItemDialogo(elec, IDC_COMUNICAR_SBS));
    ASSERT_NE(comunicar, nullptr);
    host().Clear();
    comunicar->click();
    EXPECT_TRUE(elec->isVisible());
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Elija en la lista la instalación con la que comunicar."});
    elec->reject();
  });
  marco_->Accion(ID_INSTALACIONES)->trigger();
  EXPECT_TRUE(visto);
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
}

// Registros › Oscilos as shipped: a record collected by a double click shows
// the line frequency its ".cfg" holds; with no viewer set, a second double
// click says so and where one is set, and the viewer's dialog shows an empty
// command, not the file's "VACANTE".
TEST_F(PrimerDia, ACollectedRecordShowsItsFrequencyAndWithoutAViewerTheUserIsToldWhereToSetOne) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_FALSE(cfg().HayVisorOscilos()) << cfg().GetVisorOscilos();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_OSCILOS));
  auto* lista = dynamic_cast<COscilosListCtrl*>(Vista()->Panel());
  ASSERT_NE(lista, nullptr);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_GT(lista->topLevelItemCount(), 0) << Cajas();
  EXPECT_EQ(lista->topLevelItem(0)->text(3).toStdString(), "******") << "the device's list says no frequency";
  auto doble_clic = [&](int fila) {
    const QPoint centro = lista->visualItemRect(lista->topLevelItem(fila)).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  };
  doble_clic(0);
  ASSERT_EQ(Cajas(), "");
  const int fila = lista->indexOfTopLevelItem(lista->currentItem());
  ASSERT_GE(fila, 0);
  const auto* o = static_cast<const INFO_OSC*>(lista->RegistroFila(fila));
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->estado, OSC_COMPLETO);
  ASSERT_NE(prueba::LeeFichero(std::string(o->path) + ".cfg").find("\n50\r\n"), std::string::npos);
  EXPECT_EQ(lista->topLevelItem(fila)->text(3).toStdString(), "50 Hz");

  doble_clic(fila);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay visualizador de oscilos.\nSe elige en Herramientas > "
                                                    "Visualizador Oscilos."});
  bool visto = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CDlgComandoOscilo*>(w);
    if (d == nullptr) {
      w->close();
      return;
    }
    visto = true;
    auto* comando = qobject_cast<QLineEdit*>(ItemDialogo(d, IDC_COMANDO_VISOR));
    ASSERT_NE(comando, nullptr);
    EXPECT_EQ(comando->text(), QString());
    d->reject();
  });
  marco_->Accion(ID_VISOR_OSCILOS)->trigger();
  EXPECT_TRUE(visto);
}

// ---- the status line after an emulation opens ---------------------------------------

// The status line's first pane names the node the right-hand view shows:
// its device the device's caption, any other node nothing; an emulated
// session, opened without a name, shows none either (not the "***" it is
// created with). It never keeps the text of a node left, nor of a session
// closed.
TEST_F(PrimerDia, TheStatusPaneNamesTheNodeShownAfterAnEmulationOpens) {
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "Preparado");
  ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), "LPDF7200")) << Cajas();
  Arbol()->expandAll();
  const struct {
    int32_t nodo;
    QString texto;
  } pasos[] = {{ITEM_LD, "LPDF72000F010203"}, {ITEM_GRP_AJUSTES, ""}, {ITEM_SESION, ""}, {ITEM_LD, "LPDF72000F010203"}};
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nodo);
    ASSERT_NO_FATAL_FAILURE(Selecciona(p.nodo));
    EXPECT_EQ(marco_->Barra()->TextoPanel0(), p.texto);
  }
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
  QTest::keyClick(Arbol(), Qt::Key_Delete);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "");
  // A live session shows its name, until the Delete key on its node
  // closes it.
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
  EXPECT_NE(marco_->Barra()->TextoPanel0(), "");
  QTest::keyClick(Arbol(), Qt::Key_Delete);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "");
}

// ---- the oscillography list's "Enviar" ----------------------------------------------

// "Enviar" follows the profile and the session: a live LPDF7200, whose
// profile says it accepts records, takes a collected record (the relay holds
// its configuration file after the length); an emulated one has the button
// off.
TEST_F(PrimerDia, OscillographySendFollowsTheProfileAndTheSessionKind) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_OSCILOS));
  ASSERT_TRUE(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_lds->front()->envia_oscilos);
  QAction* enviar = Vista()->AccionBarra(ID_CMD_ENVIAR);
  ASSERT_NE(enviar, nullptr);
  EXPECT_TRUE(enviar->isEnabled());
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
  ASSERT_NE(lista, nullptr);
  ASSERT_GT(lista->topLevelItemCount(), 0);
  // The first record collected by a double click, then sent.
  const QPoint centro = lista->visualItemRect(lista->topLevelItem(0)).center();
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  ASSERT_EQ(Cajas(), "");
  const std::string base = lista->currentItem()->text(4).toStdString();
  const std::string cfg_oscilo = prueba::LeeFichero(base + ".cfg");
  ASSERT_FALSE(cfg_oscilo.empty()) << base;
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Oscilo enviado corréctamente"});
  std::string recibido = rele_->Pregunta("estado 1 recibido 18");
  ASSERT_EQ(recibido.rfind("ESTADO ", 0), 0u) << recibido;
  std::string octetos;
  std::istringstream hex(recibido.substr(7));
  for (std::string o; hex >> o;) octetos += static_cast<char>(std::stoi(o, nullptr, 16));
  ASSERT_EQ(octetos.size(), cfg_oscilo.size() + 4);
  EXPECT_EQ(octetos.substr(4), cfg_oscilo);

  ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), "LPDF7200")) << Cajas();
  Arbol()->expandAll();
  QTreeWidgetItem* oscilos = nullptr;
  for (QTreeWidgetItemIterator it(Arbol()->topLevelItem(1)); *it != nullptr && oscilos == nullptr; ++it) {
    if (CTreeCtrlEnum::DatoItem(*it)->tipo == ITEM_OSCILOS) oscilos = *it;
  }
  ASSERT_NE(oscilos, nullptr);
  Arbol()->scrollToItem(oscilos);
  QTest::mouseClick(Arbol()->viewport(), Qt::LeftButton, Qt::NoModifier, Arbol()->visualItemRect(oscilos).center());
  ASSERT_EQ(Arbol()->currentItem(), oscilos);
  QAction* enviar_emulado = Vista()->AccionBarra(ID_CMD_ENVIAR);
  ASSERT_NE(enviar_emulado, nullptr);
  EXPECT_FALSE(enviar_emulado->isEnabled());
}

// ---- texts shown whole --------------------------------------------------------------

// Every shown column of the list at least as wide as its title needs.
void EsperaTitulosEnteros(QTreeView* lista) {
  QHeaderView* cabecera = lista->header();
  for (int c = 0; c < cabecera->count(); ++c) {
    if (cabecera->isSectionHidden(c) || cabecera->sectionSize(c) == 0) continue;
    EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c))
        << c << " " << lista->model()->headerData(c, Qt::Horizontal).toString().toStdString();
  }
}

// In each language, what the first day showed cut is whole: the columns of
// the installations chooser (Archivo › Instalaciones) with their titles and
// every file's name, size, kind and date; the titles of the status and
// actions lists of a device read from the relay, the status list's text
// value "Reenganchador en ciclo" (painted bold), and the actions list's
// element and value cells.
TEST_F(PrimerDia, ListsAndTheInstallationsChooserShowTheirTextsWholeInEachLanguage) {
  const struct {
    const char* idioma;
    const char* en_ciclo;
    const char* bloquear;
    const char* puesta_a_cero;
  } casos[] = {
      {"Español", "Reenganchador en ciclo", "Bloquear reenganchador", "Puesta a cero del contador de disparos"},
      {"English", "Recloser in cycle", "Block recloser", "Reset trip counter"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));

    bool visto = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
      auto* detalle = elec != nullptr ? elec->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
      if (detalle != nullptr) {
        visto = true;
        elec->setViewMode(QFileDialog::Detail);
        QAbstractItemModel* m = detalle->model();
        // The folder's entries and their details come from a thread.
        const auto cargado = [&] {
          const QModelIndex raiz = detalle->rootIndex();
          if (m->rowCount(raiz) == 0) return false;
          for (int f = 0; f < m->rowCount(raiz); ++f) {
            if (m->index(f, 3, raiz).data().toString().isEmpty()) return false;
          }
          return true;
        };
        for (int vuelta = 0; vuelta < 200 && !cargado(); ++vuelta) QTest::qWait(10);
        QTest::qWait(50);
        EXPECT_TRUE(cargado());
        EsperaTitulosEnteros(detalle);
        // Every column within the list, none beyond its right edge.
        int total = 0;
        for (int col = 0; col < detalle->header()->count(); ++col) {
          if (!detalle->header()->isSectionHidden(col)) total += detalle->columnWidth(col);
        }
        EXPECT_LE(total, detalle->viewport()->width());
        QStyleOptionViewItem opcion;
        opcion.initFrom(detalle);
        const QModelIndex raiz = detalle->rootIndex();
        for (int f = 0; f < m->rowCount(raiz); ++f) {
          for (int col = 0; col < m->columnCount(raiz); ++col) {
            if (detalle->header()->isSectionHidden(col)) continue;
            const QModelIndex i = m->index(f, col, raiz);
            EXPECT_GE(detalle->columnWidth(col), detalle->itemDelegateForIndex(i)->sizeHint(opcion, i).width())
                << i.data().toString().toStdString();
          }
        }
      }
      w->close();
    });
    marco_->Accion(ID_INSTALACIONES)->trigger();
    EXPECT_TRUE(visto);

    ASSERT_NO_FATAL_FAILURE(Comunica());
    CEstGrpListCtrl* estados = nullptr;
    ASSERT_NO_FATAL_FAILURE(LeeEstadosDesplegados(&estados));
    QApplication::processEvents();
    EsperaTitulosEnteros(estados);
    NODO_ESTADO* en_ciclo = nullptr;
    for (int i = 0; i < estados->NumFilas() && en_ciclo == nullptr; ++i) {
      NODO_ESTADO* e = EstadoItem(estados->Item(i));
      if (e != nullptr && std::strcmp(e->acro_est, "R79_EN_CICLO") == 0) en_ciclo = e;
    }
    ASSERT_NE(en_ciclo, nullptr);
    ASSERT_TRUE(en_ciclo->recibido);
    std::string t;
    TextoValorBitTextoEstado(t, en_ciclo);
    EXPECT_EQ(t, c.en_ciclo);
    QFont negrita = estados->font();
    negrita.setWeight(QFont::Bold);
    EXPECT_GE(estados->columnWidth(1), QFontMetrics(negrita).horizontalAdvance(QString::fromStdString(t)));

    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ACCIONES));
    auto* acciones = dynamic_cast<CAcsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(acciones, nullptr);
    NODO_ACCION* bloqueo = prueba::AccionDe(acciones, "MANDO_79");
    NODO_ACCION* cero = prueba::AccionDe(acciones, "REP_DISPAROS");
    ASSERT_NE(bloqueo, nullptr);
    ASSERT_NE(cero, nullptr);
    ASSERT_TRUE(bloqueo->valor_recibido) << Cajas();
    QApplication::processEvents();
    EsperaTitulosEnteros(acciones);
    const QFontMetrics fm(acciones->font());
    // A value is painted 2 pixels in and stops 2 short of the cell's end.
    t.clear();
    ASSERT_TRUE(TextoValorAccion(t, bloqueo, VALOR_ACCION_A_FIJAR));
    EXPECT_EQ(t, c.bloquear);
    EXPECT_GE(acciones->columnWidth(2), fm.horizontalAdvance(QString::fromStdString(t)) + 4);
    t.clear();
    ASSERT_TRUE(TextoValorAccion(t, bloqueo, VALOR_ACCION_ACTUAL));
    EXPECT_GE(acciones->columnWidth(1), fm.horizontalAdvance(QString::fromStdString(t)) + 4);
    // An element's name follows its tree's steps and icon, a row's height each.
    const int fila = prueba::FilaAccion(acciones, cero);
    ASSERT_GE(fila, 0);
    const ITEM_ACS* item = acciones->Item(fila);
    EXPECT_EQ(TextoItemAcc(item), c.puesta_a_cero);
    const int alto = acciones->visualItemRect(acciones->topLevelItem(fila)).height();
    EXPECT_GE(acciones->columnWidth(0),
              (ProfundidadItemAcc(item) + 2) * alto + fm.horizontalAdvance(QString::fromStdString(TextoItemAcc(item))) + 1);

    // The breaker order's confirmation shows the action's whole path, read
    // from its start; cancelled.
    NODO_ACCION* interruptor = prueba::AccionDe(acciones, "MANDO_52");
    ASSERT_NE(interruptor, nullptr);
    const QString ruta = QString::fromStdString(DameRutaAccion(interruptor));
    bool confirmado = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* edit = dynamic_cast<QLineEdit*>(ItemDialogo(w, 1059));
      if (dynamic_cast<CDlgConfirmaAccion*>(w) != nullptr && edit != nullptr) {
        confirmado = true;
        EXPECT_EQ(edit->text(), ruta);
        EXPECT_EQ(edit->cursorPosition(), 0);
        // The edit keeps its frame and 2 pixels each side of the text.
        EXPECT_GE(edit->contentsRect().width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4,
                  edit->fontMetrics().horizontalAdvance(ruta))
            << ruta.toStdString();
      }
      static_cast<QDialog*>(w)->reject();
    });
    const int fila_interruptor = prueba::FilaAccion(acciones, interruptor);
    ASSERT_GE(fila_interruptor, 0);
    acciones->Boton(fila_interruptor)->click();
    EXPECT_TRUE(confirmado);

    // The next language's session from a fresh profile read.
    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
  }
}

// ---- columns sized when a list fills, then left to the user ------------------------

// The texts of a settings list cut by its painting, the names and values
// apart from the units and additional information: a text is whole when it
// is narrower than its room (the cell less where the text starts).
struct Cortados {
  std::vector<std::string> nombres_valores;
  std::vector<std::string> otros;
};
Cortados TextosCortados(CAjsGrpListCtrl* l) {
  Cortados cortados;
  const QFontMetrics fm(l->font());
  for (int fila = 0; fila < l->NumFilas(); ++fila) {
    const ITEM_AJS* item = l->Item(fila);
    const int h = l->RectCelda(fila, 0).height();
    const auto mira = [&](int columna, int desde, const std::string& t) {
      if (t.empty()) return;
      const int sitio = l->RectCelda(fila, columna).width() - desde;
      if (fm.horizontalAdvance(QString::fromStdString(t)) >= sitio) {
        (columna <= 3 ? cortados.nombres_valores : cortados.otros).push_back(std::to_string(columna) + ": " + t);
      }
    };
    mira(0, (ProfundidadItem(item) + 2) * h + 1, TextoElementoAjuste(item));
    for (const int32_t copia : {REMOTO, LOCAL}) {
      std::string t;
      if (PuedeTenerValorItem(item) && TextoValorItemAjuste(t, item, copia)) mira(copia == REMOTO ? 2 : 3, 2, t);
    }
    mira(4, 2, TextoColumnaUnidades(item, true, false));
    mira(5, 2, TextoColumnaInformacion(item, false));
  }
  return cortados;
}

// In each language, the settings list read from the relay with every group
// open shows its names and values whole (the samples' longest among them
// named), and its units and additional information whole where the list has
// room, the columns sized when the list filled, within its width. A column the user narrows stays narrow: through
// repaints, a second read of the same values, another group's list and back.
TEST_F(PrimerDia, SettingsListShowsItsTextsWholeAndLeavesTheWidthsTheUserGives) {
  const struct {
    const char* idioma;
    std::vector<std::string> enteros;  // texts the list shows, whole
  } casos[] = {
      {"Español", {"Subalcance permisivo"}},
      {"English", {"Positive-sequence impedance angle", "Zero-sequence compensation factor", "Permissive underreach"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_EQ(Cajas(), "");
    auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < l->NumFilas(); ++i) {
      if (EsItemDesplegable(l->Item(i)) && !l->Item(i)->desplegado) l->DespliegaItem(i, true);
    }
    QApplication::processEvents();
    EsperaTitulosEnteros(l);
    std::set<std::string> vistos;
    for (int fila = 0; fila < l->NumFilas(); ++fila) {
      vistos.insert(TextoElementoAjuste(l->Item(fila)));
      std::string t;
      if (PuedeTenerValorItem(l->Item(fila)) && TextoValorItemAjuste(t, l->Item(fila), REMOTO)) vistos.insert(t);
    }
    for (const std::string& t : c.enteros) EXPECT_EQ(vistos.count(t), 1u) << t;
    int total = 0;
    for (int col = 0; col < l->columnCount(); ++col) total += l->columnWidth(col);
    EXPECT_LE(total, l->viewport()->width()) << "the columns fit the list";
    // Names and values whole; a unit or an additional information cut only
    // when the columns take the list's whole width.
    const Cortados cortados = TextosCortados(l);
    EXPECT_EQ(cortados.nombres_valores, std::vector<std::string>{});
    if (!cortados.otros.empty()) {
      EXPECT_GE(total, l->viewport()->width() - 1) << cortados.otros.front();
    }

    // The names' column narrowed by the user keeps its width.
    prueba::ArrastraDivisor(l, 0, 150);
    ASSERT_EQ(l->columnWidth(0), 150);
    l->repaint();
    Vista()->RepintaAjustes();
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_EQ(Cajas(), "");
    QApplication::processEvents();
    EXPECT_EQ(l->columnWidth(0), 150);
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(l->columnWidth(0), 150);

    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
    // The next language as a new run finds the lists.
    GuardaAnchos(false);
  }
}

// A column of the status or actions list narrowed by the user stays narrow
// through repaints, reads of the same states, cyclic reads, and the next list
// of its kind; the columns the user left alone still fit what they show.
TEST_F(PrimerDia, StatusAndActionsColumnsTheUserNarrowsStayNarrow) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  CEstGrpListCtrl* estados = nullptr;
  ASSERT_NO_FATAL_FAILURE(LeeEstadosDesplegados(&estados));
  QApplication::processEvents();
  prueba::ArrastraDivisor(estados, 0, 90);
  prueba::ArrastraDivisor(estados, 1, 40);
  ASSERT_EQ(estados->columnWidth(0), 90);
  ASSERT_EQ(estados->columnWidth(1), 40);
  const auto estrechas = [&] {
    EXPECT_EQ(estados->columnWidth(0), 90);
    EXPECT_EQ(estados->columnWidth(1), 40);
  };
  estados->Redibuja();
  estados->repaint();
  estrechas();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  estrechas();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PETICION_CICLICA));
  for (int tick = 0; tick < 4; ++tick) {
    ahora_ += 2;
    marco_->OnTimer();
    QApplication::processEvents();
  }
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PETICION_CICLICA));
  EXPECT_EQ(Cajas(), "");
  estrechas();
  EsperaTitulosEnteros(estados);  // the columns the user left

  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ACCIONES));
  auto* acciones = dynamic_cast<CAcsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(acciones, nullptr);
  prueba::ArrastraDivisor(acciones, 2, 30);
  ASSERT_EQ(acciones->columnWidth(2), 30);
  acciones->Redibuja();
  acciones->repaint();
  EXPECT_EQ(acciones->columnWidth(2), 30);

  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
  estados = dynamic_cast<CEstGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(estados, nullptr);
  QApplication::processEvents();
  estrechas();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ACCIONES));
  acciones = dynamic_cast<CAcsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(acciones, nullptr);
  EXPECT_EQ(acciones->columnWidth(2), 30);
}

// The sample device in each language as the window shows it: its own texts
// and its configuration's user groups in that language, and no raw key,
// unresolved text or placeholder value among its states. A unit that is
// only a mark for the reader (a count of seconds shown as a date) shows no
// text; a switch's options and a command's state are the language's.
TEST_F(PrimerDia, TheSampleDeviceShowsItsTextsInEachLanguageWithNoRawKey) {
  const struct {
    const char* idioma;
    const char* medidas_usuario;  // the configuration's user groups
    const char* entradas_usuario;
    const char* otras_medidas;  // the same group in the other language
    const char* desbloqueado;   // the recloser command's state
    const char* cerrado;        // the breaker command's state
    const char* fasores;        // the sample's last phasor state
    const char* en_servicio;    // a switch's options
  } casos[] = {
      {"Español", "Medidas de usuario", "Entradas de usuario", "User measurements", "Desbloqueado", "Cerrado",
       "Fasores sin referencia horaria", "0=No, 1=Sí, def=Sí"},
      {"English", "User measurements", "User inputs", "Medidas de usuario", "Unblocked", "Closed",
       "Phasors without time reference", "0=No, 1=Yes, def=Yes"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());

    std::set<std::string> nodos;
    for (QTreeWidgetItemIterator it(Arbol()); *it != nullptr; ++it) nodos.insert((*it)->text(0).toStdString());
    EXPECT_EQ(nodos.count(c.medidas_usuario), 1u);
    EXPECT_EQ(nodos.count(c.entradas_usuario), 1u);
    EXPECT_EQ(nodos.count(c.otras_medidas), 0u);

    CEstGrpListCtrl* estados = nullptr;
    ASSERT_NO_FATAL_FAILURE(LeeEstadosDesplegados(&estados));
    LOGICAL_DEVICE* ld = nullptr;
    std::set<std::string> nombres;
    int leidos = 0;
    for (int i = 0; i < estados->NumFilas(); ++i) {
      NODO_ESTADO* e = EstadoItem(estados->Item(i));
      if (e == nullptr) continue;
      ld = e->p_LD;
      const std::string nombre = TextoElementoEstado(estados->Item(i), true, nullptr);
      nombres.insert(nombre);
      std::string valor;
      if (e->recibido) {
        ++leidos;
        TextoCeldaValorEstado(valor, e);
      }
      std::string unidad;
      DameTextoUnidadesEstado(unidad, e);
      for (const std::string& t : {nombre, valor, unidad}) {
        for (const char* marca : {"UNID_", "TXT_", "<<<<", "****"}) {
          EXPECT_EQ(t.find(marca), std::string::npos) << e->acro_est << ": " << t;
        }
      }
      if (std::strcmp(e->acro_est, "T_ULT_REENG") == 0) {
        EXPECT_TRUE(e->recibido);
        EXPECT_EQ(unidad, "");
        EXPECT_EQ(valor.size(), std::string("01/01/2000 00:00:25").size()) << valor;
      }
    }
    EXPECT_GT(leidos, 20);
    EXPECT_EQ(nombres.count(c.fasores), 1u);
    ASSERT_NE(ld, nullptr);
    NODO_AJUSTE* en_servicio = BuscaAjustePorAcronimo("GEN_EN_SERVICIO", ld->p_grp_ajs);
    ASSERT_NE(en_servicio, nullptr);
    EXPECT_EQ(TextoInfoAjuste(en_servicio, 0), c.en_servicio);

    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ACCIONES));
    auto* acciones = dynamic_cast<CAcsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(acciones, nullptr);
    const struct {
      const char* acro;
      const char* actual;
    } mandos[] = {{"MANDO_79", c.desbloqueado}, {"MANDO_52", c.cerrado}};
    for (const auto& m : mandos) {
      NODO_ACCION* a = prueba::AccionDe(acciones, m.acro);
      ASSERT_NE(a, nullptr) << m.acro;
      ASSERT_TRUE(a->valor_recibido) << m.acro << Cajas();
      std::string t;
      ASSERT_TRUE(TextoValorAccion(t, a, VALOR_ACCION_ACTUAL)) << m.acro;
      EXPECT_EQ(t, m.actual);
    }

    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
  }
}

// ---- a settings document read in the other language --------------------------------

// A settings document saved in one language keeps its user signals when it
// is opened in the other: the third start signal set to the user block
// (16417) over the device's user start (16416), and the user start signal
// the other way round, saved as XML in one language, read back over the
// device's values in the other language's session.
TEST_F(PrimerDia, ASettingsDocumentSavedInOneLanguageKeepsItsUserSignalsInTheOther) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  const struct {
    const char* guarda;
    const char* abre;
    const char* bloqueo;  // 16417's name in the document
  } casos[] = {{"Español", "English", "Bloqueo de usuario"}, {"English", "Español", "User block"}};
  const struct {
    const char* acro;
    int32_t rele;  // what the relay holds
    int32_t fichero;
  } ajustes[] = {{"ARR_SEN_3", 16416, 16417}, {"ARR_SEN_USR", 16417, 16416}};
  auto lee = [&](LOGICAL_DEVICE** ld) {
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
    ASSERT_EQ(Cajas(), "");
    *ld = CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_lds->front();
  };
  auto cierra = [&] {
    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
  };
  auto valor = [](LOGICAL_DEVICE* ld, const char* acro, int32_t t) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    int32_t v = -1;
    if (a != nullptr) std::memcpy(&v, DamePunteroValorAjuste(a, t, LOCAL), sizeof v);
    return v;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.guarda);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.guarda));
    LOGICAL_DEVICE* ld = nullptr;
    ASSERT_NO_FATAL_FAILURE(lee(&ld));
    for (const auto& a : ajustes) {
      ASSERT_EQ(valor(ld, a.acro, 0), a.rele) << a.acro;
      std::memcpy(DamePunteroValorAjuste(BuscaAjustePorAcronimo(a.acro, ld->p_grp_ajs), 0, LOCAL), &a.fichero,
                  sizeof a.fichero);
    }
    // Archivo › Guardar as a settings document (the fileSet form unticked).
    const fs::path fichero = dir() / (std::string("ajustes_") + c.guarda + ".xml");
    host().Clear();
    platform::SettingsExportAnswer g;
    g.path = fichero.string();
    g.filter_index = 1;
    g.table_mask = ~uint64_t{0};
    g.choice = platform::kSettingsAll;
    g.overwrite = true;
    host().QueueExportSettingsAnswer(g);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
    ASSERT_TRUE(fs::exists(fichero)) << Cajas();
    EXPECT_NE(prueba::LeeFichero(fichero).find(std::string("tvalue=\"") + c.bloqueo + "\""), std::string::npos);
    cierra();

    // Opened in the other language over the device's values.
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.abre));
    ASSERT_NO_FATAL_FAILURE(lee(&ld));
    host().Clear();
    platform::SettingsImportAnswer r;
    r.path = fichero.string();
    r.filter_index = 1;
    r.table_mask = ~uint64_t{0};
    r.choice = platform::kSettingsAll;
    host().QueueImportSettingsAnswer(r);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ABRIR));
    for (const auto& a : ajustes) EXPECT_EQ(valor(ld, a.acro, 0), a.fichero) << a.acro << "\n" << Cajas();
    cierra();
  }
}

// ---- the device's own texts in the window's language --------------------------------

// Every text of a record list's cells.
std::set<std::string> TextosCeldas(const QTreeWidget* l) {
  std::set<std::string> t;
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    for (int c = 0; c < l->columnCount(); ++c) t.insert(l->topLevelItem(i)->text(c).toStdString());
  }
  return t;
}

// The records the sample device holds, read from the relay: the events list
// and the fault report of one session name the device's events, signals and
// magnitudes in the window's language, none in the other one. Both take
// them from the device's configuration through the language's data file.
TEST_F(PrimerDia, EventsAndTheFaultReportNameTheDevicesTextsInTheWindowsLanguage) {
  // Events 30 and 31; the fault's pickup and trip, its inputs, its
  // magnitudes and its frequency.
  const std::vector<std::string> espaniol = {"Entrada 1",  "Orden de sincronización",
                                            "Arranque 50", "Disparo 50",
                                            "Entrada 2",  "Entrada 3",
                                            "Intensidad fase A", "Intensidad de secuencia inversa",
                                            "Frecuencia"};
  const std::vector<std::string> ingles = {"Input 1",   "Synchronisation order",
                                          "50 pickup", "50 trip",
                                          "Input 2",   "Input 3",
                                          "Phase A current", "Negative-sequence current",
                                          "Frequency"};
  const struct {
    const char* idioma;
    const std::vector<std::string>& propios;
    const std::vector<std::string>& otros;
  } casos[] = {{"English", ingles, espaniol}, {"Español", espaniol, ingles}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());

    std::set<std::string> vistos[2];  // the events list's, the report's
    const int32_t nodos[] = {ITEM_SUCESOS, ITEM_FALTAS};
    for (int k = 0; k < 2; ++k) {
      ASSERT_NO_FATAL_FAILURE(Selecciona(nodos[k]));
      host().Clear();
      prueba::ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
      ASSERT_EQ(Cajas(), "");
      auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
      ASSERT_NE(lista, nullptr);
      ASSERT_GT(lista->topLevelItemCount(), 0);
      vistos[0].merge(TextosCeldas(lista));
    }
    // The report of each fault, its row focused in turn.
    auto* faltas = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    faltas->setCurrentItem(faltas->topLevelItem(0));
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_DETALLES));
    auto* informe = dynamic_cast<CFaltaScrollView*>(Vista()->Companero());
    ASSERT_NE(informe, nullptr);
    for (int i = 0; i < faltas->topLevelItemCount(); ++i) {
      faltas->setCurrentItem(faltas->topLevelItem(i));
      QApplication::processEvents();
      ASSERT_NE(informe->Falta(), nullptr);
      QPixmap lienzo(informe->TamInforme() + QSize(16, 0));
      QPainter dc(&lienzo);
      std::vector<TEXTO_INFORME> textos;
      informe->OnDraw(&dc, &textos);
      for (const TEXTO_INFORME& t : textos) vistos[1].insert(t.texto.toStdString());
    }
    for (std::size_t i = 0; i < c.propios.size(); ++i) {
      EXPECT_EQ(vistos[i < 2 ? 0 : 1].count(c.propios[i]), 1u) << c.propios[i];
    }
    for (const std::set<std::string>& v : vistos) {
      for (const std::string& otro : c.otros) EXPECT_EQ(v.count(otro), 0u) << otro;
    }
    EXPECT_EQ(Cajas(), "");

    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
  }
}

// The status of the sample device in each language, its settings read: the
// group that shows the recloser's settings names each once, with its own
// name and value; the synoptic above the list shows its titles in the
// language and whole, the window having room for them.
TEST_F(PrimerDia, AStatusGroupNamesEachSettingOnceAndTheSynopticItsTitlesWholeInEachLanguage) {
  const struct {
    const char* idioma;
    const char* senales;  // the signals group's row
    const char* intensidades;
    const char* estado_general;
  } casos[] = {
      {"English", "Signals, Recloser mode:Three phase, Number of cycles:2", "Currents", "General status"},
      {"Español", "Señales, Modo del reenganchador:Trifásico, Número de ciclos:2", "Intensidades",
       "Estado general"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_EQ(Cajas(), "");

    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_EQ(Cajas(), "");
    auto* estados = dynamic_cast<CEstGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(estados, nullptr);
    std::string senales;
    for (int i = 0; i < estados->NumFilas(); ++i) {
      const GRUPO_ESTADO* g = GrupoItem(estados->Item(i));
      if (g != nullptr && std::strcmp(g->acro_agr_est, "EST\\SEN") == 0) {
        senales = TextoElementoEstado(estados->Item(i), true, nullptr);
      }
    }
    EXPECT_EQ(senales, c.senales);

    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_SINOPTICO));
    QApplication::processEvents();
    auto* rejilla = dynamic_cast<CEstSinopListCtrl*>(Vista()->Companero());
    ASSERT_NE(rejilla, nullptr);
    EXPECT_EQ(TextoCeldaSinoptico(rejilla->Equipo(), *rejilla->Celda(0, 0)), c.intensidades);
    EXPECT_EQ(TextoCeldaSinoptico(rejilla->Equipo(), *rejilla->Celda(2, 2)), c.estado_general);
    // Each title is painted whole in its cell, as the grid shortens it.
    const QFontMetrics fm(rejilla->font());
    for (int f = 0; f < rejilla->topLevelItemCount(); ++f) {
      for (int col = 0; col < rejilla->columnCount(); ++col) {
        const CELDA_SINOPTICO* celda = rejilla->Celda(f, col);
        if (celda->tipo == CELDA_ELEM_EST || celda->tipo == CELDA_ELEM_AJU) continue;
        const QString t = QString::fromStdString(TextoCeldaSinoptico(rejilla->Equipo(), *celda));
        EXPECT_EQ(CompactaTexto(fm, t, rejilla->columnWidth(col), 2, PUNTOS_DER), t);
      }
    }
    EXPECT_LE(rejilla->header()->length(), rejilla->viewport()->width());
    EXPECT_EQ(Cajas(), "");

    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    rele_.reset();
  }
}

}  // namespace

// ---- installations ------------------------------------------------------------------

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The preview's line holding that text lies inside what the preview shows,
// with nothing scrolled.
::testing::AssertionResult LineaALaVista(QPlainTextEdit* vista, const QString& texto) {
  QApplication::processEvents();
  const QTextBlock bloque = vista->document()->find(texto).block();
  if (!bloque.isValid()) return ::testing::AssertionFailure() << "no line holds it";
  vista->verticalScrollBar()->setValue(0);
  const int abajo = vista->cursorRect(QTextCursor(bloque)).bottom();
  if (abajo > 0 && abajo <= vista->viewport()->height()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "line's bottom " << abajo << ", preview's height "
                                       << vista->viewport()->height();
}

// The file of that path clicked in the chooser's list, as a user clicks it,
// once the folder has been read.
void PulsaFichero(QFileDialog* elec, const fs::path& path) {
  auto* vista = elec->findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(vista, nullptr);
  QModelIndex indice;
  for (int vuelta = 0; vuelta < 300 && !indice.isValid(); ++vuelta) {
    QTest::qWait(10);
    const QModelIndex raiz = vista->rootIndex();
    for (int f = 0; f < vista->model()->rowCount(raiz); ++f) {
      const QModelIndex i = vista->model()->index(f, 0, raiz);
      if (i.data().toString() == QString::fromStdString(path.filename().string())) indice = i;
    }
  }
  ASSERT_TRUE(indice.isValid()) << path;
  vista->scrollTo(indice);
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::NoModifier, vista->visualRect(indice).center());
}

}  // namespace

// An installation is only looked at by "Comunicar", its session dialog,
// closing its session and the chooser's preview: none of them writes it (a
// fresh copy neither); each preview shows its accented text, the chooser's
// its port line too. Cancel in the editor writes nothing; its OK writes the
// file in Windows text, as the installation files are.
TEST_F(PrimerDia, AnInstallationIsWrittenOnlyByTheEditorsOk) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  const std::string original = Bytes(sbs_);
  ASSERT_NE(original.find("Rel\xE9 de prueba"), std::string::npos);
  const fs::path copia = sbs_.parent_path() / "copia.sbs";
  fs::copy_file(sbs_, copia);

  bool conectar = false;
  ASSERT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1, [&](QWidget* w) {
    if (auto* ses = dynamic_cast<CDlgCfgSes*>(w)) {
      conectar = true;
      EXPECT_TRUE(ses->VistaPrevia()->toPlainText().contains(QStringLiteral("Relé de prueba")));
    }
  })) << Cajas();
  EXPECT_TRUE(conectar);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
  EXPECT_EQ(Bytes(sbs_), original);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
  QTest::keyClick(Arbol(), Qt::Key_Delete);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  EXPECT_EQ(Bytes(sbs_), original);

  // The chooser's preview of each, then Cancel.
  for (const fs::path& p : {sbs_, copia}) {
    SCOPED_TRACE(p.string());
    QString vista;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
      if (elec == nullptr) {
        w->close();
        return;
      }
      PulsaFichero(elec, p);
      for (int vuelta = 0; vuelta < 200 && elec->VistaPrevia()->toPlainText().isEmpty(); ++vuelta) QTest::qWait(10);
      vista = elec->VistaPrevia()->toPlainText();
      EXPECT_TRUE(LineaALaVista(elec->VistaPrevia(), QStringLiteral("Puerto TCPIP")));
      elec->reject();
    });
    marco_->Accion(ID_INSTALACIONES)->trigger();
    EXPECT_TRUE(vista.contains(QStringLiteral("# Relé de prueba en 127.0.0.1"))) << vista.toStdString();
    EXPECT_EQ(Bytes(p), original);
  }

  // "Editar", the editor cancelled, then "Editar" and OK.
  for (const bool acepta : {false, true}) {
    bool editado = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
      if (elec == nullptr) {
        w->close();
        return;
      }
      elec->selectFile(QString::fromStdString(sbs_.string()));
      prueba::AlAbrirModal([&](QWidget* w2) {
        auto* edit = dynamic_cast<CEdit_SbsDlg*>(w2);
        if (edit == nullptr) {
          w2->close();
          return;
        }
        editado = true;
        // The chooser comes back after the editor.
        prueba::AlAbrirModal([](QWidget* w3) { w3->close(); });
        if (acepta) {
          edit->OnOK();
        } else {
          edit->reject();
        }
      });
      elec->accept();
    });
    marco_->Accion(ID_INSTALACIONES)->trigger();
    ASSERT_TRUE(editado) << Cajas();
    if (!acepta) {
      EXPECT_EQ(Bytes(sbs_), original);
    }
  }
  const std::string escrito = Bytes(sbs_);
  EXPECT_NE(escrito, original);
  EXPECT_EQ(escrito.rfind("C\t", 0), 0u) << escrito;
  EXPECT_NE(escrito.find("Rel\xE9 de prueba@ red\t"), std::string::npos) << escrito;
  EXPECT_NE(escrito.find(std::to_string(rele_->puerto()) + "\t, 2000"), std::string::npos) << escrito;
  EXPECT_EQ(escrito.find('\n'), escrito.find("\r\n") + 1);
  EXPECT_EQ(Bytes(copia), original);
}

// ---- emulation and exit ----------------------------------------------------------------

// In each language, an emulated device's settings open with both value
// columns empty (it reads nothing); "Imprimir" then says how an emulation
// gets new values, and "Ajustes nuevos por defecto" gives them, the device's
// column staying empty.
TEST_F(PrimerDia, AnEmulatedDeviceStartsEmptyAndItsPrintSaysHowToGiveItValues) {
  const struct {
    const char* idioma;
    const char* mensaje;
  } casos[] = {
      {"Español",
       "Ningún ajuste elegido tiene valor nuevo que imprimir. Un equipo emulado no tiene valores leídos: pulse antes "
       "«Ajustes nuevos por defecto», que da a cada ajuste el valor por defecto de su perfil, o abra un fichero de "
       "ajustes, y vuelva a imprimir."},
      {"English",
       "None of the chosen settings has a new value to print. An emulated device has no values read: first press "
       "\u201cDefault new settings\u201d, which gives each setting its profile's default value, or open a settings "
       "file, then print again."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), "LPDF7200")) << Cajas();
    Arbol()->expandAll();
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < l->NumFilas(); ++i) {
      if (EsItemDesplegable(l->Item(i)) && !l->Item(i)->desplegado) l->DespliegaItem(i, true);
    }
    const auto valores = [&](int32_t copia) {
      int n = 0;
      for (int fila = 0; fila < l->NumFilas(); ++fila) {
        std::string t;
        if (PuedeTenerValorItem(l->Item(fila)) && TextoValorItemAjuste(t, l->Item(fila), copia)) ++n;
      }
      return n;
    };
    EXPECT_EQ(valores(REMOTO), 0);
    EXPECT_EQ(valores(LOCAL), 0);

    host().Clear();
    platform::DefaultValuesAnswer todos;
    todos.table_mask = ~uint64_t{0};
    todos.choice = platform::kSettingsAll;
    host().QueueDefaultValuesAnswer(todos);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_IMPRIMIR));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.mensaje});

    host().Clear();
    host().QueueDefaultValuesAnswer(todos);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_AJUSTES_DEFECTO));
    EXPECT_EQ(Cajas(), "");
    EXPECT_GT(valores(LOCAL), 100);
    EXPECT_EQ(valores(REMOTO), 0);

    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
    QTest::keyClick(Arbol(), Qt::Key_Delete);
    ASSERT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  }
}

// In each language, Archivo › Salir with a session open says the sessions
// are closed first and how; doing as it says closes the session.
TEST_F(PrimerDia, ExitWithASessionOpenSaysHowToCloseIt) {
  const struct {
    const char* idioma;
    const char* mensaje;
  } casos[] = {
      {"Español",
       "Debe cerrar previamente las sesiones abiertas\nPara cerrar una sesión, elíjala en el árbol de la izquierda y "
       "pulse «Eliminar sesión» en la barra del árbol, o la tecla Supr."},
      {"English",
       "The open sessions must be closed first\nTo close a session, choose it in the tree on the left and press "
       "\u201cClose session\u201d on the tree's bar, or the Delete key."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_NO_FATAL_FAILURE(EligeIdioma(c.idioma));
    ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), "LPDF7200")) << Cajas();
    host().Clear();
    QAction* salir = marco_->Accion(ID_SALIR);
    ASSERT_NE(salir, nullptr);
    salir->trigger();
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.mensaje});
    EXPECT_TRUE(marco_->isVisible());

    // The session chosen in the tree, the tree's bar's button named as the box says.
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SESION));
    QAction* cerrar = nullptr;
    for (QAction* a : marco_->Arbol()->findChildren<QAction*>()) {
      if (a->data().toInt() == ID_BORRA_SESION) cerrar = a;
    }
    ASSERT_NE(cerrar, nullptr);
    EXPECT_EQ(cerrar->text().toStdString(), c.idioma == std::string("English") ? "Close session" : "Eliminar sesión");
    cerrar->trigger();
    EXPECT_EQ(Arbol()->topLevelItemCount(), 0) << Cajas();
  }
}

// ---- records lists ---------------------------------------------------------------------

// A time column of the events, faults or oscillography list the user
// narrows keeps that width when the user goes to the status and comes back:
// the lists keep their widths across panels for the run.
TEST_F(PrimerDia, RecordsListsKeepAColumnTheUserNarrowsAcrossPanels) {
  const std::vector<int> sucesos(CSucesosListCtrl::Anchos(), CSucesosListCtrl::Anchos() + CSucesosListCtrl::kNumAnchos);
  const std::vector<int> oscilos(std::begin(COscilosListCtrl::g_anchos), std::end(COscilosListCtrl::g_anchos));
  const std::vector<int> faltas(std::begin(CFaltasListCtrl::g_anchos), std::end(CFaltasListCtrl::g_anchos));
  const uint32_t usuario[] = {CSucesosListCtrl::ColumnasUsuario(), COscilosListCtrl::g_columnas_usuario,
                              CFaltasListCtrl::g_columnas_usuario};
  // The next test finds the lists as a new run does.
  struct Restaura {
    std::function<void()> f;
    ~Restaura() { f(); }
  } restaura{[&] {
    std::copy(sucesos.begin(), sucesos.end(), CSucesosListCtrl::Anchos());
    std::copy(oscilos.begin(), oscilos.end(), COscilosListCtrl::g_anchos);
    std::copy(faltas.begin(), faltas.end(), CFaltasListCtrl::g_anchos);
    CSucesosListCtrl::ColumnasUsuario() = usuario[0];
    COscilosListCtrl::g_columnas_usuario = usuario[1];
    CFaltasListCtrl::g_columnas_usuario = usuario[2];
  }};
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  for (const int32_t nodo : {ITEM_SUCESOS, ITEM_FALTAS, ITEM_OSCILOS}) {
    SCOPED_TRACE(nodo);
    ASSERT_NO_FATAL_FAILURE(Selecciona(nodo));
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    QApplication::processEvents();
    const int completo = lista->columnWidth(1);
    prueba::ArrastraDivisor(lista, 1, 60);
    ASSERT_EQ(lista->columnWidth(1), 60);
    ASSERT_LT(60, completo);
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
    ASSERT_NO_FATAL_FAILURE(Selecciona(nodo));
    lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(lista->columnWidth(1), 60);
  }
}

// "Editar" on an installation whose modem line this computer lacks: the user
// is told the line becomes a local one, and the file is written with it
// before the editor opens, even when the editor is then cancelled.
TEST_F(PrimerDia, AModemLineThisComputerLacksIsWrittenBackAsLocalWhenEdited) {
  const fs::path sbs = fs::path(cfg().GetPathSbs()) / "modem_rele.sbs";
  fs::copy_file(kDatos + "/instalaciones/modem_rele.sbs", sbs, fs::copy_options::overwrite_existing);
  const std::string original = Bytes(sbs);
  ASSERT_NE(original.find("0X0ea201e9"), std::string::npos);
  std::string en_el_editor;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
    if (elec == nullptr) {
      w->close();
      return;
    }
    elec->selectFile(QString::fromStdString(sbs.string()));
    prueba::AlAbrirModal([&](QWidget* w2) {
      prueba::AlAbrirModal([](QWidget* w3) { w3->close(); });
      if (dynamic_cast<CEdit_SbsDlg*>(w2) != nullptr) en_el_editor = Bytes(sbs);
      w2->close();
    });
    host().Clear();
    elec->accept();
  });
  marco_->Accion(ID_INSTALACIONES)->trigger();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La línea\n\"COM27\"\nno está presente.\nComunicación local."});
  EXPECT_EQ(en_el_editor.find("0X0ea201e9"), std::string::npos) << en_el_editor;
  EXPECT_NE(en_el_editor.find("\r\n0\t# "), std::string::npos) << en_el_editor;
  EXPECT_EQ(Bytes(sbs), en_el_editor);
}
