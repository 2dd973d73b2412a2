/*
 * Exercises the helpers that find a dialog's controls by numeric id and read, fill or select their
 * contents, and those that turn file filters into Qt's form. Crea() builds a control under a
 * dialog and gives it the id that later calls look up. Missing controls and unknown values are
 * often checked through message box texts, which pile up until host().Clear() is called.
 */
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "widgets/controles.h"
#include "tests/app/prueba_qt.h"

namespace {

using namespace std::string_literals;

class Controles : public prueba::PruebaQt {};

// The parent owns the control, so it needs no delete and the pointer is good while the dialog
// lives.
template <typename W>
W* Crea(QWidget* padre, int id) {
  auto* w = new W(padre);
  PonIdControl(w, id);
  return w;
}

TEST_F(Controles, ComboBoxesAreFilledFromATableAndReadByTheirId) {
  CargaIngles();
  QDialog d;
  auto* combo = Crea<QComboBox>(&d, 1104);
  const OPCION_COMBO opciones[] = {{10, "Usuarios"}, {20, "Salir"}, {30, "Sin traducción"}};
  // The 20 is the value to select, not a row, so row 1 becomes current.
  LlenaComboOpciones(&d, TABLA_OPCIONES{1104, 3, opciones}, 20);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "Users");
  EXPECT_EQ(combo->itemText(2), "Sin traducción");
  EXPECT_EQ(combo->maxVisibleItems(), 3);
  EXPECT_EQ(DatoSeleccionCombo(&d, 1104), 20);
  EXPECT_STREQ(TextoSeleccionCombo(&d, 1104), "Exit");

  SeleccionaComboPorDato(30, combo);
  EXPECT_EQ(DatoSeleccionComboVentana(combo), 30);
  // An unknown value clears the selection, leaves "@@@@" as the placeholder and reads back as -1,
  // without a report. A missing control does report.
  SeleccionaComboPorDato(99, combo);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->placeholderText(), "@@@@");
  EXPECT_EQ(DatoSeleccionCombo(&d, 1104), -1);
  EXPECT_TRUE(TextosCajas().empty());

  DatoSeleccionCombo(&d, 999);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_combo != NULL"), std::string::npos);
}

TEST_F(Controles, RadioGroupsByTable) {
  QDialog d;
  auto* a = Crea<QRadioButton>(&d, 1200);
  auto* b = Crea<QRadioButton>(&d, 1201);
  const OPCION_RADIO tabla[] = {{1, 1200}, {2, 1201}};
  int32_t valor = 0;
  // With no button checked, valor keeps what it held and one report is made.
  LeeRadio(&d, &valor, tabla, 2);
  EXPECT_EQ(valor, 0);
  ASSERT_EQ(TextosCajas().size(), 1u);  // none checked
  EXPECT_NE(TextosCajas()[0].find("FALSE"), std::string::npos);
  host().Clear();

  PonRadio(&d, 2, tabla, 2);
  EXPECT_TRUE(b->isChecked());
  LeeRadio(&d, &valor, tabla, 2);
  EXPECT_EQ(valor, 2);
  // Qt's radio buttons under one parent exclude each other, so this also unchecks b.
  a->setChecked(true);
  LeeRadio(&d, &valor, tabla, 2);
  EXPECT_EQ(valor, 1);
  EXPECT_TRUE(TextosCajas().empty());

  // Value 7 is not in the table and control 1299 is not in the dialog: one report each.
  PonRadio(&d, 7, tabla, 2);
  const OPCION_RADIO mala[] = {{1, 1200}, {3, 1299}};
  CompruebaItemsRadio(&d, mala, 2);
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("FALSE"), std::string::npos);
  EXPECT_NE(TextosCajas()[1].find("p_wnd != NULL"), std::string::npos);
}

TEST_F(Controles, ReportListsByItemDataSelectionAndCells) {
  QDialog d;
  auto* lista = Crea<QTreeWidget>(&d, 1012);
  lista->setColumnCount(3);
  // The columns start at x 0, 100 and 180 in a list 200 pixels wide; the positions checked below
  // follow from these widths.
  lista->header()->resizeSection(0, 100);
  lista->header()->resizeSection(1, 80);
  lista->header()->resizeSection(2, 300);
  for (int i = 0; i < 3; ++i) {
    auto* fila = new QTreeWidgetItem(lista, QStringList{QString("f%1").arg(i), "x", "y"});
    (void)fila;
    PonDatoItem(lista, i, 100 + i);
  }
  d.resize(200, 200);
  d.show();
  lista->setGeometry(0, 0, 200, 200);
  prueba::ProcesaEventos();

  ASSERT_EQ(qobject_cast<QTreeWidget*>(ItemDialogo(&d, 1012)), lista);
  EXPECT_EQ(IndiceDeItemData(lista, 102), 2);
  EXPECT_TRUE(TextosCajas().empty());
  // This report is not cleared, which is why the last check of the test reads back() and not the
  // first text.
  EXPECT_EQ(IndiceDeItemData(lista, 7), -1);
  EXPECT_EQ(TextosCajas().size(), 1u);

  SeleccionaItemLista(lista, 1, true);
  EXPECT_TRUE(ItemListaSeleccionado(lista, 1));
  SeleccionaItemLista(lista, 1, false);
  EXPECT_FALSE(ItemListaSeleccionado(lista, 1));

  const QRect fila1 = lista->visualItemRect(lista->topLevelItem(1));
  QRect celda;
  int columna = -1;
  // x 120 falls in column 1, which runs from 100 to 179; the cell starts at the column's edge, not
  // at the point.
  EXPECT_EQ(ItemEnPunto(lista, QPoint(120, fila1.center().y()), &celda, &columna), 1);
  EXPECT_EQ(columna, 1);
  EXPECT_EQ(celda.left(), 100);
  EXPECT_EQ(ItemEnPunto(lista, QPoint(10, fila1.bottom() + 200), &celda, &columna), -1);

  QRect rect;
  RectSubItem(lista, 0, 0, &rect);
  EXPECT_EQ(rect.left(), 0);
  EXPECT_EQ(rect.right(), 99);  // column 0 ends where column 1 starts
  RectSubItem(lista, 0, 2, &rect);
  EXPECT_EQ(rect.left(), 180);

  // Column 2 does not fit: the list scrolls so that it starts at the left.
  AseguraColumnaVisible(lista, 2);
  EXPECT_EQ(lista->horizontalScrollBar()->value(), 180);
  AseguraColumnaVisible(lista, 5);
  EXPECT_NE(TextosCajas().back().find("nCol < nColCount"), std::string::npos);
}

TEST_F(Controles, SortedListSearchFindsTheFirstEntryNotLess) {
  QListWidget lista;
  lista.addItems({"b", "d"});
  EXPECT_EQ(BuscaEntradaLista(&lista, "a"), 0);
  EXPECT_EQ(BuscaEntradaLista(&lista, "c"), 1);
  // When every entry is less, the result is the last index, 1, and not the count.
  EXPECT_EQ(BuscaEntradaLista(&lista, "z"), 1);
}

TEST_F(Controles, TextsAndStatesByIdTheFirstControlOfAnIdWinning) {
  QDialog d;
  auto* icono = Crea<QLabel>(&d, 1);
  auto* edit = Crea<QLineEdit>(&d, 2);
  // Shares id 1 with icono; the lookup has to give the control created first.
  auto* boton = Crea<QLabel>(&d, 1);
  EXPECT_EQ(ItemDialogo(&d, 1), icono);
  EXPECT_EQ(ItemDialogo(&d, 2), edit);
  (void)boton;

  PonTextoItem(&d, 2, "%d usuarios", 3);
  EXPECT_EQ(edit->text(), "3 usuarios");
  // Room for five bytes and the terminator, so "3 usuarios" is cut to "3 usu".
  char texto[6];
  TransfiereTextoItem(true, &d, 2, texto, sizeof texto);
  EXPECT_STREQ(texto, "3 usu");
  edit->setText("añ");
  // Room for two bytes and the terminator. "añ" takes three bytes, and a cut after the second
  // would split the ñ.
  char corto[3];
  TransfiereTextoItem(true, &d, 2, corto, sizeof corto);
  EXPECT_STREQ(corto, "a");  // never half a character
  TransfiereTextoItem(false, &d, 2, texto, sizeof texto);
  EXPECT_EQ(edit->text(), "3 usu");

  edit->setText("   x");
  // The last argument limits how far the text is looked at: the first three characters are blanks,
  // the fourth is the x.
  EXPECT_FALSE(ItemConTexto(&d, 2, 3));
  EXPECT_TRUE(ItemConTexto(&d, 2, 4));
  EXPECT_FALSE(HabilitaItem(&d, 2, false));
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_TRUE(HabilitaItem(&d, 2, true));
  MuestraItem(&d, 2, false);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_TRUE(TextosCajas().empty());

  ItemsDialogoQt items(&d);
  items.SetItemText(2, "12,5");
  EXPECT_EQ(items.ItemText(2), "12,5");
  // An unknown id gives an empty text and no report here, so the two reports counted below come
  // from the next two calls.
  EXPECT_EQ(items.ItemText(77), "");

  PonTextoItem(&d, 77, "x");
  ItemConTexto(&d, 2, 1024);
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("pWnd != NULL"), std::string::npos);
  EXPECT_NE(TextosCajas()[1].find("tam < sizeof (BufferGordo)"), std::string::npos);
}

TEST(FiltrosDialogo, EachPatternShowsOnceWhateverTheSeparator) {
  struct Caso {
    std::string filtro;
    QStringList esperado;
  };
  // A pattern list already in the description is not added again, but a different one is:
  // "Ficheros (*.cfg)" gains both patterns. The s suffix keeps the text beyond its embedded NULs,
  // where a plain literal would end at the first.
  const Caso casos[] = {
      {"Instalaciones(*.sbs)|*.sbs||", {"Instalaciones(*.sbs)"}},
      {"(*.cfp;*.CID;*.tcf)|*.cfp;*.CID;*.tcf||", {"(*.cfp *.CID *.tcf)"}},
      {"XML|*.xml|PR3|*.pr3||", {"XML (*.xml)", "PR3 (*.pr3)"}},
      {"XML\0*.xml\0Text\0*.txt\0\0"s, {"XML (*.xml)", "Text (*.txt)"}},
      {"Ficheros (*.cfg)|*.cfg;*.CFG||", {"Ficheros (*.cfg) (*.cfg *.CFG)"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(FiltrosQt(c.filtro), c.esperado) << c.filtro;
}

TEST_F(Controles, TheChosenFileTakesTheExtensionOfTheChosenFilter) {
  const std::string filtro = "XML\0*.xml\0Text\0*.txt\0\0"s;
  QFileDialog dialogo;
  dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
  dialogo.setNameFilters(FiltrosQt(filtro));
  EXPECT_EQ(dialogo.nameFilters(), (QStringList{"XML (*.xml)", "Text (*.txt)"}));
  dialogo.setDirectory(QString::fromStdString(dir().string()));
  dialogo.selectNameFilter("Text (*.txt)");
  dialogo.selectFile("ajustes.xml");
  std::string ruta;
  // Filters count from 1, so Text is 2, and its extension replaces the one in the file name.
  EXPECT_EQ(ObtenRutaYFiltro(&ruta, &dialogo, filtro), 2);
  EXPECT_EQ(ruta, (dir() / "ajustes.txt").string());
}

}  // namespace
