// Archivo › Instalaciones as a user meets it, against the test relay: a
// click on an installation in the chooser's list selects it, shows its path
// and its text, and leaves the file as it was; "Comunicar" then opens the
// session on it, also on a desktop that opens files with one click.

#include <QAbstractItemView>
#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cfg_sesion_dlg.h"
#include "app/sbs_dlg.h"
#include "comms/instalacion_sbs.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/modal_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// The desktop's choice that one click opens an item of a list, as some
// desktops set it.
class AbreConUnClic : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* opcion, const QWidget* w, QStyleHintReturn* r) const override {
    if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick) return 1;
    return QProxyStyle::styleHint(hint, opcion, w, r);
  }
};

class InstalacionesVentana : public prueba::MarcoConRele {
 protected:
  void TearDown() override {
    if (!estilo_.isEmpty()) QApplication::setStyle(estilo_);
    MarcoConRele::TearDown();
  }
  // One click opens an item, for the rest of the test.
  void UnClicAbre() {
    estilo_ = QApplication::style()->name();
    QApplication::setStyle(new AbreConUnClic());
  }

  // The chooser's list of files, once it shows that file; nullptr when it
  // does not within a generous time.
  static QAbstractItemView* ListaCon(CElec_SbsDlg* elec, const fs::path& fichero, QModelIndex* indice) {
    auto* lista = elec->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (lista == nullptr) return nullptr;
    auto* modelo = qobject_cast<QFileSystemModel*>(lista->model());
    if (modelo == nullptr) return nullptr;
    for (int i = 0; i < 1500; ++i) {
      *indice = modelo->index(QString::fromStdString(fichero.string()));
      if (indice->isValid() && lista->visualRect(*indice).isValid()) return lista;
      QTest::qWait(20);
    }
    return nullptr;
  }

  // Archivo › Instalaciones; in the chooser one click on the installation,
  // as a user gives it, then "Comunicar"; the session dialog takes address
  // 1. What the chooser showed after the click, and whether the editor
  // opened (it is cancelled).
  struct Visto {
    bool elegida = false;     // the chooser was met and the click given
    bool sigue = false;       // the chooser still stood after the click
    bool editor = false;      // the editor opened
    std::string ruta;         // the path the chooser showed
    std::string vista;        // its preview
    bool sesion = false;      // the session dialog was met
  };
  Visto UnClicYComunica(const fs::path& fichero) {
    Visto v;
    int choosers = 0;
    prueba::ConModales(
        [&](QWidget* w) {
          if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) {
            if (choosers++ > 0) {
              elec->reject();
              return;
            }
            QModelIndex i;
            QAbstractItemView* lista = ListaCon(elec, fichero, &i);
            if (lista == nullptr) {
              elec->reject();
              return;
            }
            v.elegida = true;
            QPointer<CElec_SbsDlg> vivo(elec);
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, lista->visualRect(i).center());
            QTest::qWait(200);
            if (vivo.isNull() || !vivo->isVisible() || QApplication::activeModalWidget() != vivo) return;
            v.sigue = true;
            // A path longer than the label holds gets invisible breaks
            // after its separators: the path is what is left.
            QString ruta = vivo->ValorPath()->text();
            ruta.remove(QChar(0x200B));
            v.ruta = ruta.toStdString();
            v.vista = vivo->VistaPrevia()->toPlainText().toStdString();
            vivo->Comunicar()->click();
          } else if (auto* edit = dynamic_cast<CEdit_SbsDlg*>(w)) {
            v.editor = true;
            edit->reject();
          } else if (auto* ses = dynamic_cast<CDlgCfgSes*>(w)) {
            v.sesion = true;
            ses->Direcciones()->clearSelection();
            ses->Direcciones()->item(1)->setSelected(true);
            ses->OnOK();
          } else {
            w->close();
          }
        },
        [&] { marco_->Accion(ID_INSTALACIONES)->trigger(); });
    return v;
  }

  QString estilo_;
};

// One click on the installation in the chooser, on a desktop where one
// click opens an item: the installation is selected, its path and text
// shown, no editor opens and the file keeps its bytes; "Comunicar" opens
// the session on it.
TEST_F(InstalacionesVentana, OneClickSelectsTheInstallationShowsItAndCommunicatesLeavingTheFileAlone) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  const std::string antes = prueba::LeeFichero(sbs_);
  ASSERT_FALSE(antes.empty());
  UnClicAbre();
  const Visto v = UnClicYComunica(sbs_);
  ASSERT_TRUE(v.elegida);
  EXPECT_FALSE(v.editor) << "one click opened the editor";
  ASSERT_TRUE(v.sigue) << "the chooser did not stay after one click";
  EXPECT_EQ(v.ruta, sbs_.string());
  EXPECT_NE(v.vista.find("# File Version"), std::string::npos) << v.vista;
  EXPECT_TRUE(v.sesion);
  EXPECT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
  EXPECT_EQ(prueba::LeeFichero(sbs_), antes);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
