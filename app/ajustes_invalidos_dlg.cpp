/*
 * Builds the modal notice in one constructor: a read-only explanation on top, a tree of the
 * invalid settings below and a single "Aceptar" button that closes it. The request is read only
 * during construction, because its text and rows are copied into the widgets, so the caller's data
 * need not outlive that. Nothing is edited or sent back.
 */
#include "app/ajustes_invalidos_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "core/traductor.h"

namespace {

// The QString holds its own copy, so one call cannot spoil another although Traduce answers in one
// shared buffer; the header below makes three in one list.
QString Traducido(const char* clave) { return QString::fromUtf8(Traduce(clave)); }

}  // namespace

CDlgAjustesInvalidos::CDlgAjustesInvalidos(QWidget* padre, const platform::InvalidSettingsRequest& peticion)
    : QDialog(padre) {
  setWindowTitle(Traducido(TEXTO_ENTORNO("Warning")));
  setWindowIcon(IconoAplicacion());
  setSizeGripEnabled(true);
  auto* rejilla = new QGridLayout(this);

  auto* icono = new QLabel(this);
  icono->setPixmap(IconoAplicacion().pixmap(32, 32));
  icono->setAlignment(Qt::AlignTop);
  rejilla->addWidget(icono, 0, 0);

  auto* texto = new QPlainTextEdit(this);
  PonIdControl(texto, 1168);
  texto->setReadOnly(true);
  // Taken by length, so a zero byte inside does not cut the explanation short.
  QString explicacion = QString::fromUtf8(peticion.text.data(), static_cast<qsizetype>(peticion.text.size()));
  explicacion.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texto->setPlainText(explicacion);
  // Four lines and some room for the frame: with 15 pixel lines, 4 * 15 + 12 = 72. Longer text
  // scrolls.
  texto->setFixedHeight(texto->fontMetrics().lineSpacing() * 4 + 12);
  rejilla->addWidget(texto, 0, 1);

  lista_ = new QTreeWidget(this);
  PonIdControl(lista_, 1166);
  lista_->setRootIsDecorated(false);
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setAllColumnsShowFocus(true);
  lista_->setHeaderLabels(
      {Traducido(TEXTO_ENTORNO("Path-Ajuste")), Traducido(TEXTO_ENTORNO("T")), Traducido(TEXTO_ENTORNO("Acrónimo"))});
  // The table column is as narrow as its one digit; the last one takes what is left.
  lista_->header()->setMinimumSectionSize(16);
  const int anchos[] = {250, 20, 180};
  for (int i = 0; i < 3; ++i) lista_->setColumnWidth(i, anchos[i]);
  for (const platform::InvalidSettingRow& r : peticion.rows) {
    auto* fila = new QTreeWidgetItem(lista_);
    fila->setText(0, QString::fromUtf8(r.group_path.c_str()));
    fila->setText(1, QString::number(r.table));
    fila->setText(2, QString::fromUtf8(r.acronym.c_str()));
  }
  // With no rows there is no item 0, and the list is left without a selection.
  if (QTreeWidgetItem* primera = lista_->topLevelItem(0)) {
    lista_->setCurrentItem(primera);
    primera->setSelected(true);
  }
  rejilla->addWidget(lista_, 1, 0, 1, 2);
  rejilla->setRowStretch(1, 1);
  rejilla->setColumnStretch(1, 1);

  auto* botones = new QDialogButtonBox(this);
  QPushButton* aceptar = botones->addButton(Traducido(TEXTO_ENTORNO("Aceptar")), QDialogButtonBox::AcceptRole);
  aceptar->setDefault(true);
  PonIdControl(aceptar, 1);
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  rejilla->addWidget(botones, 2, 0, 1, 2);
  resize(520, 340);
  lista_->setFocus();
}
