/*
 * Builds the dialog that asks for the column widths of a text listing and shows the row width they
 * add up to. The request fills the controls, a change in either combo recalculates the total
 * through OnCambioAnchos, and Respuesta reads the controls back into an answer. The chosen widths
 * live only in the combos; the number of columns is fixed when the dialog is made.
 */
#include "app/parametros_exp_txt_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"

namespace {

QComboBox* ComboAnchos(QWidget* padre, int id, int minimo, int maximo, int elegido) {
  auto* combo = new QComboBox(padre);
  PonIdControl(combo, id);
  for (int a = minimo; a <= maximo; ++a) combo->addItem(QString::number(a), a);
  // Items run from minimo upwards in steps of one, so an item's index is its width less minimo.
  // The clamp keeps a width outside the range on a real item: 200 asked in a range of 12 to 127
  // selects 127, at index 115.
  combo->setCurrentIndex(std::clamp(elegido, minimo, maximo) - minimo);
  return combo;
}

int Elegido(const QComboBox* combo) {
  return combo->currentData().toInt();
}

}  // namespace

int AnchoTotalTXT(int ancho_texto, int ancho_tabla, int columnas) {
  // A text width of 40 with 3 columns of 10 gives 40 + 3 x 11 = 73.
  return ancho_texto + columnas * (ancho_tabla + 1);
}

std::string TextoAnchoTotalTXT(int ancho_texto, int ancho_tabla, int columnas) {
  ASERCION_TEXTO(columnas > 0 && columnas < 12, "tot_tablas_exp > 0 && tot_tablas_exp < 12");
  const int total = AnchoTotalTXT(ancho_texto, ancho_tabla, columnas);
  return Formato("%s: %d\n[ %d+(1+%d)x%d=%d ]", Traduce("Ancho Total"), total, ancho_texto, ancho_tabla, columnas,
                 total);
}

CDlgParmetrosExpTXT::CDlgParmetrosExpTXT(QWidget* padre, const platform::TextListingRequest& peticion)
    : QDialog(padre), columnas_(peticion.columns) {
  setWindowIcon(IconoAplicacion());
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Exportación Formato TXT")));
  auto* columna = new QVBoxLayout(this);
  auto* rejilla = new QGridLayout();
  columna->addLayout(rejilla);
  auto* texto = new QLabel(QStringLiteral(TEXTO_ENTORNO("Ancho Texto")), this);
  ancho_texto_ = ComboAnchos(this, ID_ANCHO_TEXTO, kAnchoTextoMin, kAnchoTextoMax, peticion.text_width);
  auto* tabla = new QLabel(QStringLiteral(TEXTO_ENTORNO("Ancho Tabla")), this);
  ancho_tabla_ = ComboAnchos(this, ID_ANCHO_TABLA, kAnchoTablaMin, kAnchoTablaMax, peticion.table_width);
  rejilla->addWidget(texto, 0, 0);
  rejilla->addWidget(ancho_texto_, 0, 1);
  rejilla->addWidget(tabla, 1, 0);
  rejilla->addWidget(ancho_tabla_, 1, 1);

  total_ = new QLabel(this);
  PonIdControl(total_, ID_ANCHO_TOTAL);
  total_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  QPalette paleta = total_->palette();
  paleta.setColor(QPalette::WindowText, QColor(128, 0, 0));
  total_->setPalette(paleta);
  columna->addWidget(total_);

  auto* enumerados = new QCheckBox(QStringLiteral(TEXTO_ENTORNO("Poner variables enumeradas en modo texto")), this);
  PonIdControl(enumerados, ID_ENUMERADOS_TEXTO);
  enumerados->setChecked(peticion.enums_as_text);
  columna->addWidget(enumerados);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(ancho_texto_, &QComboBox::currentIndexChanged, this, [this] { OnCambioAnchos(); });
  connect(ancho_tabla_, &QComboBox::currentIndexChanged, this, [this] { OnCambioAnchos(); });

  TraduceVentana(this);
  // The combos got their first selection before their signals were connected, so the total has no
  // figures until this call.
  OnCambioAnchos();
}

void CDlgParmetrosExpTXT::OnCambioAnchos() {
  total_->setText(QString::fromStdString(TextoAnchoTotalTXT(Elegido(ancho_texto_), Elegido(ancho_tabla_), columnas_)));
}

platform::TextListingAnswer CDlgParmetrosExpTXT::Respuesta() const {
  platform::TextListingAnswer r;
  r.text_width = Elegido(ancho_texto_);
  r.table_width = Elegido(ancho_tabla_);
  // The check box is not kept as a member, so it is found again by its id; were it not found, the
  // answer would be false. The cast is there because this method is const while the lookup is
  // given a non-const dialog.
  const auto* enumerados =
      qobject_cast<const QCheckBox*>(ItemDialogo(const_cast<CDlgParmetrosExpTXT*>(this), ID_ENUMERADOS_TEXTO));
  r.enums_as_text = enumerados != nullptr && enumerados->isChecked();
  return r;
}
