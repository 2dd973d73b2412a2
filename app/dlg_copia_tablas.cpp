/*
 * Lets the user copy one settings table onto several others, and does the copying while the dialog
 * is still open. The constructor turns the request into a choice of scope and two lists whose row
 * numbers are the table numbers. OnOK reads these back, calls the request's copy_table for each
 * selected destination and gathers the successes in a bit mask. The dialog closes with an answer
 * only if at least one copy succeeded; otherwise it tells the user why and stays open for another
 * try.
 */
#include "app/dlg_copia_tablas.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/controles.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"

namespace {

// The tables the copy can name: the value-presence masks hold 32.
constexpr int kMaxTablas = 32;

QString Traducido(const char* clave) { return QString::fromUtf8(Traduce(clave)); }

}  // namespace

// Tables count from 0 in the code and from 1 on screen, so table 0 reads "Tabla 1" before
// translation.
std::string TextoTabla(int tabla) { return Formato(TraduceFormato("Tabla %d"), tabla + 1); }

// Builds the row text for a finished copy: origin 0 and destination 2 give "Tabla 1 --> Tabla 3".
std::string TextoTablaCopiada(int origen, int destino) {
  const std::string de = TextoTabla(origen);
  const std::string a = TextoTabla(destino);
  std::string texto = de;
  texto += " --> ";
  texto += a;
  return texto;
}

CDlgCopiaTablas::CDlgCopiaTablas(QWidget* padre, const platform::CopyTablesRequest& peticion)
    : QDialog(padre), peticion_(peticion) {
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  setWindowTitle(Traducido(TEXTO_ENTORNO("Copiar tablas")));
  auto* columna = new QVBoxLayout(this);
  auto* fila = new QHBoxLayout();
  columna->addLayout(fila);

  auto* grupo = new QGroupBox(Traducido(TEXTO_ENTORNO("Copiar tablas de ajustes")), this);
  PonIdControl(grupo, ID_GRUPO_TABLAS);
  auto* radios = new QVBoxLayout(grupo);
  // The radio buttons share the group box as parent, which makes them mutually exclusive in Qt.
  // They are not kept in members; OnOK finds them again by id.
  auto anade_radio = [&](int id, const char* texto) {
    auto* radio = new QRadioButton(Traducido(texto), grupo);
    PonIdControl(radio, id);
    radios->addWidget(radio);
    return radio;
  };
  // A form view hands no selection: only every setting can be chosen.
  anade_radio(ID_RADIO_SELECCION, TEXTO_ENTORNO("Selección panel derecho"))->setEnabled(peticion.has_selection);
  anade_radio(ID_RADIO_PANEL, TEXTO_ENTORNO("Todos panel derecho"))->setEnabled(peticion.has_selection);
  anade_radio(ID_RADIO_TODOS, TEXTO_ENTORNO("Todos"))->setChecked(true);
  radios->addStretch();
  fila->addWidget(grupo);

  // Both lists are built alike and differ in selection mode: one row for the source, several for
  // the destinations.
  auto anade_lista = [&](const char* titulo, int id, QAbstractItemView::SelectionMode modo) {
    auto* caja = new QVBoxLayout();
    caja->addWidget(new QLabel(Traducido(titulo), this));
    auto* lista = new QListWidget(this);
    PonIdControl(lista, id);
    lista->setSelectionMode(modo);
    lista->setMinimumWidth(170);
    caja->addWidget(lista, 1);
    fila->addLayout(caja, 1);
    return lista;
  };
  origen_ = anade_lista(TEXTO_ENTORNO("Tabla origen"), ID_TABLAS_ORIGEN, QAbstractItemView::SingleSelection);
  destino_ = anade_lista(TEXTO_ENTORNO("Tabla(s) destino"), ID_TABLAS_DESTINO, QAbstractItemView::ExtendedSelection);

  ASERCION_TEXTO(peticion.table_count > 0, "n_tablas>0");
  // The count is held between 0 and 32, so a request for 40 tables lists the first 32 and a
  // negative one lists none. Each row number thus fits as a bit of copied_tables.
  const int n = std::clamp(peticion.table_count, 0, kMaxTablas);
  for (int t = 0; t < n; ++t) {
    const QString texto = QString::fromStdString(TextoTabla(t));
    origen_->addItem(texto);
    destino_->addItem(texto);
  }
  // The table in view is preselected in both lists. An index outside the listed rows preselects
  // nothing, and the user has to choose.
  if (peticion.current_table >= 0 && peticion.current_table < n) {
    origen_->setCurrentRow(peticion.current_table);
    destino_->setCurrentRow(peticion.current_table);
  }

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b =
      AnadeAceptarCancelar(this, botones, Traducido(TEXTO_ENTORNO("Aceptar")), Traducido(TEXTO_ENTORNO("Cancelar")));
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgCopiaTablas::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgCopiaTablas::OnOK() {
  // A control that is absent or is not a button counts as not marked.
  auto marcado = [this](int id) {
    auto* boton = qobject_cast<QAbstractButton*>(ItemDialogo(this, id));
    return boton != nullptr && boton->isChecked();
  };
  // Stays 0 when no radio button is marked. The loop below then copies nothing.
  const int elegido = marcado(ID_RADIO_TODOS)       ? platform::kSettingsAll
                      : marcado(ID_RADIO_PANEL)     ? platform::kSettingsOfPanel
                      : marcado(ID_RADIO_SELECCION) ? platform::kSettingsSelected
                                                    : 0;
  ASERCION_TEXTO(elegido != 0, "htabscop.cuales!=TC_NINGUNO");
  const int fuente = origen_->currentRow();
  // The current row need not be selected, so both are checked. The test for a negative row comes
  // first because item() gives null for it.
  const bool fuente_ok = fuente >= 0 && origen_->item(fuente)->isSelected();
  ASERCION_TEXTO(fuente_ok, "n_tabla_origen!= LB_ERR");

  bool alguno_elegido = false;
  platform::CopyTablesAnswer respuesta;
  respuesta.scope = elegido;
  respuesta.source_table = fuente;
  // -1 stands for no destination until the loop meets the first selected row.
  respuesta.destination_table = -1;
  for (int t = 0; t < destino_->count(); ++t) {
    QListWidgetItem* item = destino_->item(t);
    if (!item->isSelected()) continue;
    // Keeps the first selected destination, whether or not its copy succeeds. With rows 1 and 3
    // selected and the copy to row 1 refused, destination_table is 1 and copied_tables is 8, the
    // bit of row 3 alone.
    if (!alguno_elegido) respuesta.destination_table = t;
    alguno_elegido = true;
    // The row has already been counted as selected, so an invalid scope or source, or a missing
    // callback, ends in the second message below and not in the one asking for a destination.
    if (elegido == 0 || !fuente_ok || !peticion_.copy_table) continue;
    // A false result means nothing was copied to this table; the loop goes on with the rest.
    if (!peticion_.copy_table(elegido, fuente, t)) continue;
    respuesta.copied_tables |= uint64_t{1} << t;
    item->setText(QString::fromStdString(TextoTablaCopiada(fuente, t)));
  }
  if (!alguno_elegido) {
    MensajeBox("%s", Traduce("Debe seleccionar tabla(s) destino"));
    return;
  }
  // Only a complete lack of copies keeps the dialog open. After a partial success it closes, and
  // the refused tables are those whose bits are missing from the mask.
  if (respuesta.copied_tables == 0) {
    MensajeBox("%s", Traduce("Ningún ajuste cumple los requisitos"));
    return;
  }
  // The member is set only at this point, so attempts that ended in a message leave no half-filled
  // answer behind.
  respuesta_ = respuesta;
  QDialog::accept();
}
