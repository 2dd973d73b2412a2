/*
 * Lists the rows of a MissingSettingsRequest in a four-column table that closes with Aceptar. The
 * constructor does all the work: it copies the rows into items of the list, selects the first and
 * sets the size, and only then calls OnInitDialog and ties the list and the button row to the
 * dialog's edges.
 */
#include "app/ajustes_ausentes_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/traductor.h"

CDlgAjustesAusentes::CDlgAjustesAusentes(QWidget* padre, const platform::MissingSettingsRequest& peticion)
    : CResizableDialog(padre) {
  setWindowIcon(IconoAplicacion());
  // The list carries no title of its own: the program's name, as the boxes.
  setWindowTitle(QString::fromUtf8(NombreAplicacion()));
  auto* columna = new QVBoxLayout(this);
  lista_ = new QTreeWidget(this);
  PonIdControl(lista_, 1112);
  lista_->setRootIsDecorated(false);
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setHeaderLabels({QString::fromUtf8(Traduce("Acrónimo")), QString::fromUtf8(Traduce("c, g, o")),
                           QString::fromUtf8(Traduce("T")), QString::fromUtf8(Traduce("Path-Ajuste"))});
  // One width for each heading, in the same order; the loop's limit and the setText columns below
  // have to change with them.
  const int anchos[] = {150, 150, 20, 400};
  for (int i = 0; i < 4; ++i) lista_->setColumnWidth(i, anchos[i]);
  for (const platform::MissingSettingRow& r : peticion.rows) {
    // Built with the list as parent, the item is appended to it and freed with it, so rows keep
    // the request's order.
    auto* fila = new QTreeWidgetItem(lista_);
    fila->setText(0, QString::fromUtf8(r.acronym.c_str()));
    fila->setText(1, QString::fromUtf8(r.remote_description.c_str()));
    fila->setText(2, QString::number(r.table));
    fila->setText(3, QString::fromUtf8(r.group_path.c_str()));
  }
  // An empty request has no item 0, and then nothing is selected.
  if (QTreeWidgetItem* primera = lista_->topLevelItem(0)) {
    lista_->setCurrentItem(primera);
    primera->setSelected(true);
  }
  columna->addWidget(lista_);
  auto* botones = new QDialogButtonBox(this);
  QPushButton* aceptar = botones->addButton(QString::fromUtf8(Traduce("Aceptar")), QDialogButtonBox::AcceptRole);
  PonIdControl(aceptar, 1);
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  columna->addWidget(botones);
  resize(760, 320);
  OnInitDialog();
  AnchorControl(lista_, ANCLA_SUP_IZQ, ANCLA_INF_DER);
  // The button row keeps Aceptar at its right end.
  AnchorControl(botones, ANCLA_INF_IZQ, ANCLA_INF_DER);
  lista_->setFocus();
}
