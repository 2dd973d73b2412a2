/*
 * Drives the program's save request through a real Qt file dialog. AskSaveFile does not return
 * until the dialog ends, so each test first registers a callback that inspects the open dialog,
 * acts as the user and closes it; results go out through captured variables and are checked after
 * the call. One test covers what the dialog offers and returns, the other the column widths of its
 * detail view.
 */
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <string>

#include "app/host_qt.h"
#include "app/idiomas.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/test_support.h"
#include "tests/views/paneles_prueba.h"

namespace {

class GuardarQt : public prueba::PruebaQt {};

TEST_F(GuardarQt, SaveFileDialogOffersTheNameAndFolderAndGivesTheChosenPath) {
  UiHostQt host;
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.cfp)|*.cfp||";
  peticion.default_name = "ABC_1.05_4660";
  peticion.initial_folder = dir().string();
  QStringList filtros;
  QString carpeta;
  QString titulo;
  QStringList elegidos;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* dialogo = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialogo, nullptr);
    filtros = dialogo->nameFilters();
    carpeta = dialogo->directory().absolutePath();
    titulo = dialogo->windowTitle();
    elegidos = dialogo->selectedFiles();
    // Replaces the offered name, so the returned path can only come from the dialog's selection
    // and not from the request.
    dialogo->selectFile(QString::fromStdString((dir() / "config.txt").string()));
    // QFileDialog declares accept() protected; through the QDialog base it is public and still
    // reaches the override.
    static_cast<QDialog*>(dialogo)->accept();  // the Save button
  });
  std::string path;
  ASSERT_EQ(host.AskSaveFile(peticion, &path), IDOK);
  EXPECT_EQ(path, (dir() / "config.txt").string());
  // The request's filter holds pairs of label and pattern split by bars, so "(*.cfp)|*.cfp||" is
  // one pair and gives a single name filter, its label.
  EXPECT_EQ(filtros, QStringList{"(*.cfp)"});
  // The dialog may report the folder with symbolic links resolved, hence the canonical form on the
  // expected side.
  EXPECT_EQ(carpeta.toStdString(), std::filesystem::canonical(dir()).string());
  EXPECT_EQ(titulo, QString::fromUtf8("Guardar"));
  ASSERT_EQ(elegidos.size(), 1);
  EXPECT_TRUE(elegidos[0].endsWith("ABC_1.05_4660")) << elegidos[0].toStdString();

  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  // A marker value: cancelling must leave the caller's path as it was, not empty it.
  path = "sin tocar";
  EXPECT_EQ(host.AskSaveFile(peticion, &path), IDCANCEL);
  EXPECT_EQ(path, "sin tocar");
}

// The save dialog's details in each language (Qt's titles in English and in
// Spanish): every title, size, kind and date whole, all the columns within
// the list, none beyond its right edge; a column the user narrows stays
// narrow when the dialog is resized and when the folder changes.
TEST_F(GuardarQt, DetailsShowTitlesAndDatesWholeWithinTheListAndLeaveTheUsersWidths) {
  // Names of clearly different lengths make the name column's needed width matter. Their number,
  // three, is what the loading check below waits for.
  for (const char* nombre : {"config.txt", "CFG_LPDF7200_1.05_4660.cfp", "ajustes de la posición 3.xml"}) {
    prueba::EscribeFichero(dir() / nombre, "x");
  }
  UiHostQt host;
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.*)|*.*||";
  peticion.default_name = "CFG_LPDF7200_1.05_4660";
  peticion.initial_folder = dir().string();
  for (const int idioma : {9, 10}) {
    SCOPED_TRACE(idioma);
    if (idioma == 10 && !CargaTraduccionesQt(idioma)) GTEST_SKIP() << "Qt's Spanish texts are not installed";
    // A failed ASSERT inside the callback only leaves the callback, so this flag tells the test
    // body that the dialog was reached and its entries loaded.
    bool visto = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* dialogo = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialogo, nullptr);
      dialogo->setViewMode(QFileDialog::Detail);
      // The detail view is private to Qt's own dialog and can be found only by its object name.
      auto* detalle = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(detalle, nullptr);
      QAbstractItemModel* m = detalle->model();
      // The folder's entries and their details come from a thread.
      const auto cargado = [&] {
        const QModelIndex raiz = detalle->rootIndex();
        if (m->rowCount(raiz) < 3) return false;
        for (int f = 0; f < m->rowCount(raiz); ++f) {
          // Column 3 is the modification date in Qt's file system model. A row can exist before
          // its details do, so an empty date means the entry is still loading.
          if (m->index(f, 3, raiz).data().toString().isEmpty()) return false;
        }
        return true;
      };
      // Polls for up to 500 × 10 ms, five seconds, while the event loop runs and delivers the
      // thread's results.
      for (int vuelta = 0; vuelta < 500 && !cargado(); ++vuelta) QTest::qWait(10);
      ASSERT_TRUE(cargado());
      visto = true;
      QHeaderView* cabecera = detalle->header();
      // Carries the view's font and style, so the delegate's size hints match what the view would
      // paint.
      QStyleOptionViewItem opcion;
      opcion.initFrom(detalle);
      const QModelIndex raiz = detalle->rootIndex();
      // The columns are sized once the entries' details are in; on a loaded
      // machine that may take a while after they arrive.
      const auto enteras = [&] {
        for (int c = 0; c < cabecera->count(); ++c) {
          if (cabecera->isSectionHidden(c)) continue;
          for (int f = 0; f < m->rowCount(raiz); ++f) {
            const QModelIndex i = m->index(f, c, raiz);
            if (detalle->columnWidth(c) < detalle->itemDelegateForIndex(i)->sizeHint(opcion, i).width()) return false;
          }
        }
        return true;
      };
      // Running out of turns is not a failure by itself; the checks below repeat the comparison
      // and name the column or text that is cut.
      for (int vuelta = 0; vuelta < 500 && !enteras(); ++vuelta) QTest::qWait(10);
      int total = 0;
      for (int c = 0; c < cabecera->count(); ++c) {
        if (cabecera->isSectionHidden(c)) continue;
        total += cabecera->sectionSize(c);
        EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c))
            << m->headerData(c, Qt::Horizontal).toString().toStdString();
        for (int f = 0; f < m->rowCount(raiz); ++f) {
          const QModelIndex i = m->index(f, c, raiz);
          EXPECT_GE(detalle->columnWidth(c), detalle->itemDelegateForIndex(i)->sizeHint(opcion, i).width())
              << i.data().toString().toStdString();
        }
      }
      // Visible sections only: a total above the viewport's width would push the last column past
      // the right edge.
      EXPECT_LE(total, detalle->viewport()->width());

      // Plays the user narrowing the date column to 40 pixels, less than its text needs, so any
      // automatic fit afterwards would change the width.
      prueba::ArrastraDivisor(detalle, 3, 40);
      ASSERT_EQ(detalle->columnWidth(3), 40);
      dialogo->resize(dialogo->width() + 40, dialogo->height());
      // A fourth entry changes the folder while the dialog is open, the second occasion, after the
      // resize, on which the columns might be fitted again.
      prueba::EscribeFichero(dir() / "otro.txt", "y");
      for (int vuelta = 0; vuelta < 100 && m->rowCount(raiz) < 4; ++vuelta) QTest::qWait(10);
      // Leaves time for a fit that comes after the new row, which an immediate check would miss.
      QTest::qWait(100);
      EXPECT_EQ(detalle->columnWidth(3), 40);
      dialogo->reject();
    });
    std::string path;
    EXPECT_EQ(host.AskSaveFile(peticion, &path), IDCANCEL);
    EXPECT_TRUE(visto);
    // The next language must start from three files again; with this one left over, the wait for a
    // fourth row would end at once.
    std::filesystem::remove(dir() / "otro.txt");
  }
  CargaTraduccionesQt(-1);
}

}  // namespace
