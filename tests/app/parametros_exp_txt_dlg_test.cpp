/*
 * Checks the total width of a text listing and the dialog that lets the user choose its column
 * widths. The first test calls the width functions directly, with column counts inside and outside
 * the accepted range. The second runs the dialog through the host, with a timer playing the user:
 * it reads the controls, changes them and presses a button, and the test then compares the answer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "app/parametros_exp_txt_dlg.h"
#include "tests/app/prueba_qt.h"

namespace {

class ParametrosExpTXTQt : public prueba::PruebaQt {};

// Each value column takes its width and a separator.
TEST_F(ParametrosExpTXTQt, TheTotalWidthAddsTheTextAndEachColumnWithItsSeparator) {
  EXPECT_EQ(TextoAnchoTotalTXT(32, 8, 3), "Ancho Total: 59\n[ 32+(1+8)x3=59 ]");
  EXPECT_EQ(TextoAnchoTotalTXT(127, 31, 11), "Ancho Total: 479\n[ 127+(1+31)x11=479 ]");
  EXPECT_TRUE(TextosCajas().empty());
  // No column, or more than the dialog's layout foresees, is reported.
  for (int columnas : {0, 12}) {
    host().Clear();
    // The sum itself is made without complaint: 0 columns give 12 and 12 columns give 12 + 12 x 7
    // = 96. Only the call that builds the text reports, so exactly one box is expected after both.
    EXPECT_EQ(AnchoTotalTXT(12, 6, columnas), 12 + columnas * 7);
    TextoAnchoTotalTXT(12, 6, columnas);
    ASSERT_EQ(TextosCajas().size(), 1u) << columnas;
    EXPECT_NE(TextosCajas()[0].find("tot_tablas_exp > 0 && tot_tablas_exp < 12"), std::string::npos);
  }
}

// The dialog opens on the request's widths and flag; changing a width shows
// the new total; OK answers what is chosen, Cancel nothing.
TEST_F(ParametrosExpTXTQt, TheDialogShowsTheTotalAndAnswersTheChoices) {
  UiHostQt host;
  platform::TextListingRequest peticion;
  peticion.text_width = 32;
  peticion.table_width = 8;
  peticion.enums_as_text = true;
  peticion.columns = 3;
  QString titulo, total_inicial, total_final;
  int textos = 0, tablas = 0;
  bool marcado = false;
  QColor color;
  // Must be set up before AskTextListing, which does not return until the dialog closes. The
  // lambda fills the test's locals by reference, and they are compared once the dialog has gone.
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    auto* texto = qobject_cast<QComboBox*>(ItemDialogo(w, ID_ANCHO_TEXTO));
    auto* tabla = qobject_cast<QComboBox*>(ItemDialogo(w, ID_ANCHO_TABLA));
    auto* total = qobject_cast<QLabel*>(ItemDialogo(w, ID_ANCHO_TOTAL));
    textos = texto->count();
    tablas = tabla->count();
    total_inicial = total->text();
    color = total->palette().color(QPalette::WindowText);
    marcado = qobject_cast<QCheckBox*>(ItemDialogo(w, ID_ENUMERADOS_TEXTO))->isChecked();
    texto->setCurrentIndex(texto->findText("12"));
    tabla->setCurrentIndex(tabla->findText("31"));
    total_final = total->text();
    qobject_cast<QCheckBox*>(ItemDialogo(w, ID_ENUMERADOS_TEXTO))->click();
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  platform::TextListingAnswer r;
  ASSERT_EQ(host.AskTextListing(peticion, &r), IDOK);
  EXPECT_EQ(titulo, QString::fromUtf8("Exportación Formato TXT"));
  // The lists hold the widths 12 to 127 and 6 to 31, both ends included: 116 and 26 entries.
  EXPECT_EQ(textos, 127 - 12 + 1);
  EXPECT_EQ(tablas, 31 - 6 + 1);
  EXPECT_EQ(total_inicial, "Ancho Total: 59\n[ 32+(1+8)x3=59 ]");
  EXPECT_EQ(total_final, "Ancho Total: 108\n[ 12+(1+31)x3=108 ]");
  EXPECT_EQ(color, QColor(128, 0, 0));
  EXPECT_TRUE(marcado);
  EXPECT_EQ(r.text_width, 12);
  EXPECT_EQ(r.table_width, 31);
  EXPECT_FALSE(r.enums_as_text);

  prueba::AlAbrirModal([&](QWidget* w) { qobject_cast<QPushButton*>(ItemDialogo(w, ID_CANCELAR))->click(); });
  // Neither 1 nor 2 is a width the dialog offers, so finding 1 again shows that Cancel left the
  // answer alone.
  platform::TextListingAnswer sin_tocar{1, 2, true};
  EXPECT_EQ(host.AskTextListing(peticion, &sin_tocar), IDCANCEL);
  EXPECT_EQ(sin_tocar.text_width, 1);
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace
