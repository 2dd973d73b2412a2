/*
 * Gives widgets numeric control ids and builds the dialog helpers on them: texts, states,
 * positions, combos, radio buttons, list rows and columns, and file dialogs. PonIdControl stores
 * the id in the widget, ItemDialogo searches the children for it, and Item adds a report when
 * nothing is found. Column sizing is a chain: VigilaColumnasUsuario notes what the user drags,
 * NecesidadesColumnas measures the rest and AjustaColumnasLista shares out the width.
 * TraduceDialogoFichero runs that chain on a file dialog from deferred calls, as its contents
 * arrive later.
 */
#include "widgets/controles.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/TraceMaker.h"
#include "core/traductor.h"

namespace {

constexpr const char* kPropiedadId = "idControl";
constexpr std::size_t kTamMensaje = 1024;
constexpr std::size_t kTamTextoCombo = 256;

// Cuts a UTF-8 text to fit max bytes, never inside a character.
std::string CortaBytes(std::string texto, std::size_t max) {
  // When the first byte to be dropped continues a character, the cut moves back to that
  // character's first byte. "añ" is the bytes 61 C3 B1: with max 2 the cut would fall on B1, so it
  // moves to 1 and "a" is left.
  if (texto.size() <= max) return texto;
  while (max > 0 && (static_cast<unsigned char>(texto[max]) & 0xC0) == 0x80) --max;
  texto.resize(max);
  return texto;
}

QWidget* Busca(QObject* padre, int id) {
  // The direct children are all tried before going deeper, so with a repeated id the nearer
  // control wins. A child that is a window can itself match here; the second loop only keeps out
  // of its contents.
  for (QObject* hijo : padre->children()) {
    auto* w = qobject_cast<QWidget*>(hijo);
    if (w == nullptr) continue;
    // IdControl gives 0 for a widget without an id, so without the first test a search for 0 would
    // stop at the first unmarked widget.
    if (TieneIdControl(w) && IdControl(w) == id) return w;
  }
  for (QObject* hijo : padre->children()) {
    auto* w = qobject_cast<QWidget*>(hijo);
    if (w == nullptr) continue;
    // A window of its own is not a control of this one.
    if (w->isWindow()) continue;
    if (QWidget* encontrado = Busca(w, id)) return encontrado;
  }
  return nullptr;
}

// The control, or null after reporting it with the text the caller names.
QWidget* Item(QWidget* dialogo, int id, const char* asercion = "pWnd != NULL") {
  // A null dialog is reported in the same way as a missing control, so callers need only test the
  // result.
  QWidget* w = dialogo != nullptr ? ItemDialogo(dialogo, id) : nullptr;
  if (w == nullptr) AsercionFallida(__FILE__, __LINE__, asercion);
  return w;
}

QTreeWidgetItem* ItemLista(QTreeWidget* lista, int item) {
  // The rows of a list are the top-level items of the tree widget; an index out of range gives
  // null, which the row helpers take as nothing to do.
  if (lista == nullptr || item < 0 || item >= lista->topLevelItemCount()) return nullptr;
  return lista->topLevelItem(item);
}

}  // namespace

void PonIdControl(QWidget* control, int id) {
  if (control != nullptr) control->setProperty(kPropiedadId, id);
}

BotonesAceptarCancelar AnadeAceptarCancelar(QWidget* dialogo, QBoxLayout* fila, const QString& texto_aceptar,
                                            const QString& texto_cancelar) {
  // The dialog owns both buttons as their parent. Nothing is connected to them here: the caller
  // does that with the pointers returned.
  auto* aceptar = new QPushButton(texto_aceptar, dialogo);
  aceptar->setDefault(true);
  PonIdControl(aceptar, ID_ACEPTAR);
  auto* cancelar = new QPushButton(texto_cancelar, dialogo);
  PonIdControl(cancelar, ID_CANCELAR);
  fila->addStretch();
  fila->addWidget(aceptar);
  fila->addWidget(cancelar);
  return {aceptar, cancelar};
}

bool TieneIdControl(const QWidget* control) {
  // The property's presence is what counts, so an id of 0 differs from having no id.
  return control != nullptr && control->property(kPropiedadId).isValid();
}

int IdControl(const QWidget* control) {
  if (!TieneIdControl(control)) return 0;
  return control->property(kPropiedadId).toInt();
}

QWidget* ItemDialogo(QWidget* dialogo, int id) {
  if (dialogo == nullptr) return nullptr;
  return Busca(dialogo, id);
}

QWidget* PrimerHijoVentana(QWidget* ventana) {
  // Finds a control that was given the id 0; children that were given no id are passed over.
  return ItemDialogo(ventana, 0);
}

QString TextoControl(const QWidget* control) {
  if (control == nullptr) return {};
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(control)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(control)) return t->toPlainText();
  // Any other widget, a dialog for instance, answers with its window title.
  return control->windowTitle();
}

void PonTextoControl(QWidget* control, const QString& texto) {
  if (control == nullptr) return;
  // Setting mirrors TextoControl type by type, except that a combo box takes the text only if it
  // is editable: setEditText does nothing to a fixed list, whose selection stays.
  if (auto* l = qobject_cast<QLabel*>(control)) l->setText(texto);
  else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(texto);
  else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(texto);
  else if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(texto);
  else if (auto* c = qobject_cast<QComboBox*>(control)) c->setEditText(texto);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) p->setPlainText(texto);
  else if (auto* t = qobject_cast<QTextEdit*>(control)) t->setPlainText(texto);
  else control->setWindowTitle(texto);
}

std::string ItemsDialogoQt::ItemText(int control_id) const {
  // A missing item reads as an empty text and is not reported, unlike in the helpers that go
  // through Item.
  QWidget* w = ItemDialogo(dialogo_, control_id);
  return w != nullptr ? TextoControl(w).toStdString() : std::string();
}

void ItemsDialogoQt::SetItemText(int control_id, std::string_view text) {
  if (QWidget* w = ItemDialogo(dialogo_, control_id)) {
    // The view need not end in a NUL, so its length goes along.
    PonTextoControl(w, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void PonTextoItem(QWidget* dialogo, int id, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  // The text is composed and cut to 1023 bytes before the control is looked up, so the arguments
  // are consumed even when the item is missing.
  std::string texto = CortaBytes(FormatoV(formato, args), kTamMensaje - 1);
  va_end(args);
  if (QWidget* w = Item(dialogo, id)) PonTextoControl(w, QString::fromStdString(texto));
}

void PonTextoVentana(QWidget* ventana, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string texto = CortaBytes(FormatoV(formato, args), kTamMensaje - 1);
  va_end(args);
  if (ventana == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "pWnd != NULL");
    return;
  }
  PonTextoControl(ventana, QString::fromStdString(texto));
}

void TransfiereTextoItem(bool lee, QWidget* dialogo, int id, char* texto, std::size_t tam) {
  QWidget* w = Item(dialogo, id);
  // A size of 0 must stop here, since tam - 1 below would wrap round to a huge limit.
  if (w == nullptr || texto == nullptr || tam == 0) return;
  if (lee) {
    // The cut leaves room for the NUL copied with the text: a buffer of 10 takes at most 9 bytes.
    std::string leido = CortaBytes(TextoControl(w).toStdString(), tam - 1);
    std::memcpy(texto, leido.c_str(), leido.size() + 1);
  } else {
    // The length is bounded by tam, so a full buffer without a NUL can be written to the control
    // too.
    PonTextoControl(w, QString::fromUtf8(texto, static_cast<qsizetype>(::strnlen(texto, tam))));
  }
}

bool ItemConTexto(QWidget* dialogo, int id, std::size_t tam) {
  if (tam >= kTamMensaje) {
    AsercionFallida(__FILE__, __LINE__, "tam < sizeof (BufferGordo)");
    tam = kTamMensaje - 1;
  }
  QWidget* w = Item(dialogo, id);
  if (w == nullptr) return false;
  // Only the first tam characters count: ten blanks followed by "x" are no text when tam is 10. A
  // tam of 1024 or more has been reported and lowered to 1023.
  const QString texto = TextoControl(w).left(static_cast<qsizetype>(tam));
  for (QChar c : texto) {
    if (!c.isSpace()) return true;
  }
  return false;
}

bool HabilitaItem(QWidget* dialogo, int id, bool habilita) {
  QWidget* w = Item(dialogo, id);
  if (w == nullptr) return false;
  if (w->isEnabled() != habilita) w->setEnabled(habilita);
  // The state is read back and may differ from the one asked for: a control inside a disabled
  // parent stays disabled, and the answer is false.
  return w->isEnabled();
}

void MuestraItem(QWidget* dialogo, int id, bool muestra) {
  QWidget* w = Item(dialogo, id);
  // isHidden tells the control's own state, even while its dialog is not shown yet; isVisible
  // would then be false for every control and a call to hide one would be skipped.
  if (w != nullptr && w->isHidden() == muestra) w->setVisible(muestra);
}

void InvalidaItem(QWidget* dialogo, int id) {
  if (QWidget* w = Item(dialogo, id)) w->update();
}

void ForzarTamano(QWidget* ventana, bool diferido) {
  if (ventana == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_wnd->m_hWnd)");
    return;
  }
  const QSize tam = ventana->size();
  // The event carries the present size as both old and new, so the widget's resize code runs
  // though nothing changed. A posted event must be on the heap because Qt's queue deletes it; the
  // one sent directly is handled before the call returns and can live on the stack.
  if (diferido) QCoreApplication::postEvent(ventana, new QResizeEvent(tam, tam));
  else {
    QResizeEvent evento(tam, tam);
    QCoreApplication::sendEvent(ventana, &evento);
  }
}

void CentraCursorEnItem(QWidget* dialogo, int id) {
  if (dialogo == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (hwnd_parent)");
    return;
  }
  QWidget* w = ItemDialogo(dialogo, id);
  if (w == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (hwnd_control)");
    return;
  }
  // The centre is in the control's own coordinates and the cursor takes screen ones.
  QCursor::setPos(w->mapToGlobal(w->rect().center()));
}

void ColocaSobreVentana(QWidget* origen, QWidget* destino) {
  if (origen == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_wnd_source->m_hWnd)");
    return;
  }
  if (destino == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_wnd_dest->m_hWnd)");
    return;
  }
  QRect r = origen->geometry();
  // A child's geometry is relative to its parent, so with different parents the corner goes
  // through screen coordinates: a child at (10, 10) of a parent at (100, 50) is at (110, 60) on
  // the screen, which is (10, -40) in a parent at (100, 100).
  if (!origen->isWindow() && origen->parentWidget() != destino->parentWidget()) {
    const QPoint global = origen->parentWidget()->mapToGlobal(r.topLeft());
    r.moveTopLeft(destino->isWindow() || destino->parentWidget() == nullptr
                      ? global
                      : destino->parentWidget()->mapFromGlobal(global));
  }
  destino->setGeometry(r);
  destino->show();
}

void ColocaComoVentana(QWidget* destino, QWidget* origen) {
  if (origen == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_src->m_hWnd)");
    return;
  }
  if (destino == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_dest->m_hWnd)");
    return;
  }
  // Always measured on the screen and then brought into the parent of destino if it has one.
  // Unlike ColocaSobreVentana, this does not show the widget.
  QRect r(origen->mapToGlobal(QPoint(0, 0)), origen->size());
  if (!destino->isWindow() && destino->parentWidget() != nullptr) {
    r.moveTopLeft(destino->parentWidget()->mapFromGlobal(r.topLeft()));
  }
  destino->setGeometry(r);
}

void LlenaComboOpciones(QWidget* dialogo, const TABLA_OPCIONES& tabla, int32_t valor_actual) {
  auto* combo = qobject_cast<QComboBox*>(Item(dialogo, tabla.id_combo, "p_combo != NULL"));
  if (combo == nullptr) return;
  combo->clear();
  int seleccion = -1;
  for (int32_t i = 0; i < tabla.num; ++i) {
    const OPCION_COMBO& o = tabla.opciones[i];
    combo->addItem(QString::fromUtf8(TraduceCadena(o.texto, TRD_ENTORNO, nullptr)), o.valor);
    // With repeated values the first row wins.
    if (o.valor == valor_actual && seleccion < 0) seleccion = static_cast<int>(i);
  }
  // Set after the filling because Qt selects the first row on its own when an empty combo gets
  // one; with no match the -1 takes that selection away.
  combo->setCurrentIndex(seleccion);
  AjustaCombo(combo, static_cast<int>(tabla.num));
}

void AjustaCombo(QComboBox* combo, int n) {
  if (combo == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "IsWindow (*p_box)");
    return;
  }
  // This limits the rows shown at once and not the rows held; a longer list scrolls. An empty list
  // still counts as one row.
  combo->setMaxVisibleItems(n > 0 ? n : 1);
}

void SeleccionaComboPorDato(int32_t valor, QComboBox* combo) {
  if (combo == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_combo != NULL");
    return;
  }
  const int indice = combo->findData(valor);
  if (indice >= 0) {
    combo->setCurrentIndex(indice);
    return;
  }
  // A value the list lacks shows a mark instead of a wrong entry.
  combo->setCurrentIndex(-1);
  // The placeholder shows while no row is selected, which is why the index is cleared first. It
  // stays set on the combo, so a later index of -1 shows the mark again.
  combo->setPlaceholderText(QStringLiteral("@@@@"));
  if (combo->isEditable()) combo->setEditText(QStringLiteral("@@@@"));
}

const char* TextoSeleccionCombo(QWidget* dialogo, int id) {
  // The result points into this buffer, so it is good only until the next call on the same thread:
  // copy the text before asking for a second combo. It is never null; a missing combo or selection
  // gives "".
  thread_local std::string buffer;
  auto* combo = qobject_cast<QComboBox*>(Item(dialogo, id, "p_combo != NULL"));
  buffer = combo != nullptr && combo->currentIndex() >= 0
               ? CortaBytes(combo->itemText(combo->currentIndex()).toStdString(), kTamTextoCombo - 1)
               : std::string();
  return buffer.c_str();
}

int32_t DatoSeleccionComboVentana(QComboBox* combo) {
  // The -1 for no selection looks the same as a row whose data is -1.
  if (combo == nullptr || combo->currentIndex() < 0) return -1;
  return combo->currentData().toInt();
}

int32_t DatoSeleccionCombo(QWidget* dialogo, int id) {
  return DatoSeleccionComboVentana(qobject_cast<QComboBox*>(Item(dialogo, id, "p_combo != NULL")));
}

void CompruebaItemsRadio(QWidget* dialogo, const OPCION_RADIO* tabla, int num) {
  // The whole table is checked before it is used, so a missing button is reported even when the
  // search would end at an earlier one.
  for (int i = 0; i < num; ++i) {
    if (ItemDialogo(dialogo, tabla[i].id_control) == nullptr) AsercionFallida(__FILE__, __LINE__, "p_wnd != NULL");
  }
}

void LeeRadio(QWidget* dialogo, int32_t* valor, const OPCION_RADIO* tabla, int num) {
  CompruebaItemsRadio(dialogo, tabla, num);
  for (int i = 0; i < num; ++i) {
    auto* boton = qobject_cast<QAbstractButton*>(ItemDialogo(dialogo, tabla[i].id_control));
    // The first checked button in table order decides. If none is checked, *valor keeps what the
    // caller put in it and the failure is reported.
    if (boton != nullptr && boton->isChecked()) {
      *valor = tabla[i].valor;
      return;
    }
  }
  AsercionFallida(__FILE__, __LINE__, "FALSE");
}

void PonRadio(QWidget* dialogo, int32_t valor, const OPCION_RADIO* tabla, int num) {
  CompruebaItemsRadio(dialogo, tabla, num);
  for (int i = 0; i < num; ++i) {
    if (tabla[i].valor != valor) continue;
    // If the entry's control is missing or is no button, the search goes on to a later entry with
    // the same value. Checking a radio button makes Qt uncheck the others of its group.
    if (auto* boton = qobject_cast<QAbstractButton*>(ItemDialogo(dialogo, tabla[i].id_control))) {
      boton->setChecked(true);
      return;
    }
  }
  AsercionFallida(__FILE__, __LINE__, "FALSE");
}

int BuscaEntradaLista(QListWidget* lista, const char* texto) {
  // The rows are copied in their present order, and a null list is searched as an empty one.
  std::vector<std::string> entradas;
  if (lista != nullptr) {
    for (int i = 0; i < lista->count(); ++i) entradas.push_back(lista->item(i)->text().toStdString());
  }
  return BuscaEntradaOrdenada(entradas, texto);
}

void RedibujaLista(QAbstractItemView* lista) {
  if (lista == nullptr) return;
  // The rows are painted on the viewport, a child widget, so updating the list alone would redraw
  // only its frame.
  lista->viewport()->update();
  lista->update();
}

namespace {

// Marks the columns whose divider the user drags: a section resized while a
// mouse button is down on the header is the user's.
class VigiaColumnasUsuario : public QObject {
 public:
  // The header is the parent and deletes the watcher. The mask behind tocadas, when given, is
  // written at later drags and must outlive the header.
  VigiaColumnasUsuario(QHeaderView* cabecera, uint32_t* tocadas) : QObject(cabecera), tocadas_(tocadas) {
    setObjectName(QStringLiteral("vigiaColumnasUsuario"));
    cabecera->viewport()->installEventFilter(this);
    connect(cabecera, &QHeaderView::sectionResized, this, [this](int columna, int, int) {
      // The signal also comes when the program sizes a column, and only the pressed button tells
      // the two apart. Columns from 32 on have no bit in the mask.
      if (!pulsado_ || columna < 0 || columna >= 32) return;
      // Column 3 sets bit 3, the value 8. Bits are only added, so a column once dragged stays the
      // user's.
      propias_ |= 1u << columna;
      if (tocadas_ != nullptr) *tocadas_ |= 1u << columna;
    });
  }

  uint32_t Propias() const { return propias_; }

  bool eventFilter(QObject* objeto, QEvent* evento) override {
    switch (evento->type()) {
      case QEvent::MouseButtonPress:
      // The second press of a double click arrives as this event, so a resize that follows from it
      // also counts as the user's.
      case QEvent::MouseButtonDblClick: pulsado_ = true; break;
      case QEvent::MouseButtonRelease: pulsado_ = false; break;
      default: break;
    }
    // The event is only watched and goes on to the header, which does the dragging.
    return QObject::eventFilter(objeto, evento);
  }

 private:
  uint32_t* tocadas_;
  uint32_t propias_ = 0;  // this list's
  bool pulsado_ = false;
};

}  // namespace

void VigilaColumnasUsuario(QTreeView* lista, uint32_t* tocadas) {
  if (lista == nullptr) return;
  // Call it once for a list: each call adds another watcher, and ColumnasUsuarioDe reads just one.
  new VigiaColumnasUsuario(lista->header(), tocadas);
}

uint32_t ColumnasUsuarioDe(const QTreeView* lista) {
  // The class has no Q_OBJECT, so findChild can check only that the child is a QObject. The name
  // is what picks out the watcher, and no other direct child of the header may use it.
  const auto* vigia = lista != nullptr ? lista->header()->findChild<VigiaColumnasUsuario*>(
                                             QStringLiteral("vigiaColumnasUsuario"), Qt::FindDirectChildrenOnly)
                                       : nullptr;
  return vigia != nullptr ? vigia->Propias() : 0;
}

namespace {

struct NecesidadColumna {
  int indice;
  int titulo;    // what its title needs
  int necesita;  // what its title and every row's cell need
};

// The columns the program sizes and what they need; *ocupado gets the width
// of the shown columns it leaves as they are.
std::vector<NecesidadColumna> NecesidadesColumnas(QTreeView* lista, uint32_t tocadas, int* ocupado,
                                                  const std::vector<int>* contenido = nullptr) {
  std::vector<NecesidadColumna> columnas;
  *ocupado = 0;
  if (lista == nullptr || lista->model() == nullptr) return columnas;
  QHeaderView* cabecera = lista->header();
  QAbstractItemModel* modelo = lista->model();
  QStyleOptionViewItem opcion;
  // The delegates measure with this option, so it must carry the list's font for their widths to
  // match what is drawn.
  opcion.initFrom(lista);
  opcion.font = lista->font();
  opcion.fontMetrics = lista->fontMetrics();
  const QModelIndex raiz = lista->rootIndex();
  const int filas = modelo->rowCount(raiz);
  for (int c = 0; c < cabecera->count(); ++c) {
    if (cabecera->isSectionHidden(c)) continue;
    const int actual = cabecera->sectionSize(c);
    // The shift binds before the &, so a mask of 5 marks columns 0 and 2. The test of c comes
    // first because a shift by 32 or more is undefined.
    const bool propia = c < 32 && (tocadas >> c & 1u) != 0;
    // These columns keep their width, and only their share of the room is passed back to the
    // caller.
    if (actual <= 0 || propia || cabecera->sectionResizeMode(c) == QHeaderView::Fixed) {
      *ocupado += actual;
      continue;
    }
    const int titulo = cabecera->sectionSizeHint(c);
    // Widths measured by the caller replace the walk over the rows; a column beyond the end of the
    // vector is taken to need its title alone.
    if (contenido != nullptr) {
      const int celdas = static_cast<std::size_t>(c) < contenido->size() ? (*contenido)[static_cast<std::size_t>(c)] : 0;
      columnas.push_back({c, titulo, std::max(titulo, celdas)});
      continue;
    }
    // The view's own reckoning adds the tree's steps to the first column,
    // over the rows it has laid out.
    int necesita = std::max(titulo, static_cast<QAbstractItemView*>(lista)->sizeHintForColumn(c));
    // Each row is measured through its delegate, so the cost grows with rows times columns;
    // passing contenido avoids it in a long list.
    for (int f = 0; f < filas; ++f) {
      const QModelIndex indice = modelo->index(f, c, raiz);
      if (QAbstractItemDelegate* d = lista->itemDelegateForIndex(indice)) {
        necesita = std::max(necesita, d->sizeHint(opcion, indice).width());
      }
    }
    columnas.push_back({c, titulo, necesita});
  }
  return columnas;
}

}  // namespace

int AnchoColumnasLista(QTreeView* lista, uint32_t tocadas) {
  int total = 0;
  // The call runs before the first pass of the loop and leaves in total the width of the columns
  // kept as they are, to which the needs are then added.
  for (const NecesidadColumna& c : NecesidadesColumnas(lista, tocadas, &total)) total += c.necesita;
  return total;
}

void AjustaColumnasLista(QTreeView* lista, uint32_t tocadas, int ancho_total, const std::vector<int>* contenido) {
  if (lista == nullptr || lista->model() == nullptr) return;
  TrabajoLista trabajo;
  QHeaderView* cabecera = lista->header();
  int ocupado = 0;  // by the columns the program leaves as they are
  const std::vector<NecesidadColumna> columnas = NecesidadesColumnas(lista, tocadas, &ocupado, contenido);
  if (columnas.empty()) return;
  std::vector<int> anchos(columnas.size());
  // Without a width to fit, columns only grow: one wider than its need keeps its size.
  if (ancho_total <= 0) {
    for (std::size_t i = 0; i < columnas.size(); ++i) {
      anchos[i] = std::max(cabecera->sectionSize(columnas[i].indice), columnas[i].necesita);
    }
  } else {
    // The room is shared out: a column that needs less than an even share
    // gets what it needs, and its rest goes to the others.
    int resto = std::max(0, ancho_total - ocupado);
    std::vector<bool> hecha(columnas.size(), false);
    std::size_t pendientes = columnas.size();
    // Each pass settles the columns that fit in an even share, which can only raise the share of
    // the others. With 300 free and needs of 50, 120 and 200, the first pass has a share of 100
    // and settles 50; the second shares 250 between two and settles 120; the third has 130 for the
    // last column, settles nothing and ends the loop.
    for (bool cambio = true; cambio && pendientes > 0;) {
      cambio = false;
      const int parte = resto / static_cast<int>(pendientes);
      for (std::size_t i = 0; i < columnas.size(); ++i) {
        if (hecha[i] || columnas[i].necesita > parte) continue;
        anchos[i] = columnas[i].necesita;
        resto -= anchos[i];
        hecha[i] = true;
        --pendientes;
        cambio = true;
      }
    }
    // What is left, evenly among the columns that need more.
    for (std::size_t i = 0, n = pendientes; i < columnas.size(); ++i) {
      if (hecha[i]) continue;
      // Dividing again by the columns still to come leaves no pixel over: 100 among three gives
      // 33, 33 and 34.
      const int parte = resto / static_cast<int>(n);
      // A column is never narrower than its title, so in a very small list the widths can add up
      // to more than ancho_total.
      anchos[i] = std::max(parte, columnas[i].titulo);
      resto -= parte;
      --n;
    }
  }
  for (std::size_t i = 0; i < columnas.size(); ++i) {
    // Unchanged columns are skipped, which spares the signals and the layout a resize brings.
    if (anchos[i] != cabecera->sectionSize(columnas[i].indice)) cabecera->resizeSection(columnas[i].indice, anchos[i]);
  }
}

void AnadeEstiloExtendidoLista(QTreeWidget* lista, uint32_t estilos) {
  if (lista == nullptr) return;
  // The styles add up over the calls, and no call here takes one away.
  const uint32_t actuales = lista->property("estiloExtendido").toUInt() | estilos;
  lista->setProperty("estiloExtendido", actuales);
  if (actuales & LVS_EX_FULLROWSELECT) lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  if (actuales & LVS_EX_HEADERDRAGDROP) lista->header()->setSectionsMovable(true);
  // Grid lines are rendered as alternating row colours.
  if (actuales & LVS_EX_GRIDLINES) lista->setAlternatingRowColors(true);
}

void SeleccionaItemLista(QTreeWidget* lista, int item, bool selecciona) {
  if (QTreeWidgetItem* i = ItemLista(lista, item)) i->setSelected(selecciona);
}

bool ItemListaSeleccionado(QTreeWidget* lista, int item) {
  QTreeWidgetItem* i = ItemLista(lista, item);
  return i != nullptr && i->isSelected();
}

void PonDatoItem(QTreeWidget* lista, int item, intptr_t dato) {
  // Kept in column 0 under UserRole as a 64-bit integer; DatoItem must read the same place and
  // type.
  if (QTreeWidgetItem* i = ItemLista(lista, item)) i->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(dato));
}

intptr_t DatoItem(QTreeWidget* lista, int item) {
  QTreeWidgetItem* i = ItemLista(lista, item);
  // A missing row gives 0, the same as a stored 0 or a row that was given no value.
  return i != nullptr ? static_cast<intptr_t>(i->data(0, Qt::UserRole).toLongLong()) : 0;
}

int IndiceDeItemData(QTreeWidget* lista, intptr_t dato) {
  const int n = lista != nullptr ? lista->topLevelItemCount() : 0;
  for (int i = 0; i < n; ++i) {
    // The first row with the value wins, and a search for 0 also stops at a row that was given
    // none.
    if (DatoItem(lista, i) == dato) return i;
  }
  AsercionFallida(__FILE__, __LINE__, "FALSE");
  return -1;
}

int ItemEnPunto(QTreeWidget* lista, const QPoint& punto, QRect* celda, int* columna) {
  if (lista == nullptr) return -1;
  QTreeWidgetItem* item = lista->itemAt(punto);
  if (item == nullptr) return -1;
  const int ancho_cliente = lista->viewport()->width();
  if (punto.x() > ancho_cliente) return -1;
  // The point is in viewport coordinates, as are the item's rectangle and the section positions it
  // is compared with.
  const QRect fila = lista->visualItemRect(item);
  QHeaderView* cabecera = lista->header();
  for (int visual = 0; visual < cabecera->count(); ++visual) {
    // The sections are walked as they appear on the screen, but the column returned is the logical
    // one, which stays the same when the user moves columns.
    const int logica = cabecera->logicalIndex(visual);
    if (cabecera->isSectionHidden(logica)) continue;
    const int izquierda = cabecera->sectionViewportPosition(logica);
    const int derecha = izquierda + cabecera->sectionSize(logica);
    if (punto.x() >= izquierda && punto.x() < derecha) {
      if (columna != nullptr) *columna = logica;
      // Cut at the viewport's edge: a column from 150 to 300 in a viewport 200 wide ends at 199.
      // The outputs are written only when a column is hit.
      if (celda != nullptr) *celda = QRect(QPoint(izquierda, fila.top()), QPoint(std::min(derecha, ancho_cliente) - 1, fila.bottom()));
      // An item below the top level is no row of the list and gives -1 here.
      return lista->indexOfTopLevelItem(item);
    }
  }
  return -1;
}

void RectSubItem(QTreeWidget* lista, int item, int columna, QRect* rect) {
  if (lista == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_list->m_hWnd)");
    return;
  }
  if (columna < 0) {
    AsercionFallida(__FILE__, __LINE__, "n_subitem >= 0");
    return;
  }
  QTreeWidgetItem* i = ItemLista(lista, item);
  // On every early return *rect keeps its former value, so the caller should give it one first.
  if (i == nullptr) return;
  const QRect fila = lista->visualItemRect(i);
  QHeaderView* cabecera = lista->header();
  // The rectangle moves with the horizontal scroll and is not cut at the viewport, unlike the one
  // from ItemEnPunto.
  const int izquierda = cabecera->sectionViewportPosition(columna);
  int derecha = izquierda + cabecera->sectionSize(columna);
  // Column 0 ends where column 1 starts.
  if (columna == 0 && cabecera->count() > 1) derecha = cabecera->sectionViewportPosition(1);
  *rect = QRect(QPoint(izquierda, fila.top()), QPoint(derecha - 1, fila.bottom()));
}

void AseguraColumnaVisible(QTreeWidget* lista, int columna) {
  if (lista == nullptr) return;
  QHeaderView* cabecera = lista->header();
  if (columna >= cabecera->count()) {
    AsercionFallida(__FILE__, __LINE__, "nCol < nColCount");
    return;
  }
  int posicion = 0;
  // Adds the widths of the shown columns drawn before this one, giving its offset in the whole
  // content; taking off the scroll value turns that into its place in the viewport.
  for (int visual = 0; visual < cabecera->visualIndex(columna); ++visual) {
    const int logica = cabecera->logicalIndex(visual);
    if (!cabecera->isSectionHidden(logica)) posicion += cabecera->sectionSize(logica);
  }
  QScrollBar* barra = lista->horizontalScrollBar();
  posicion -= barra->value();
  if (posicion >= 0 && posicion + cabecera->sectionSize(columna) <= lista->viewport()->width()) return;
  // The new scroll value equals the column's offset, which puts its left edge at the left of the
  // viewport: offset 500 at scroll 200 gives a position of 300, and 200 + 300 is 500.
  barra->setValue(barra->value() + posicion);
  lista->viewport()->update();
}

QStringList FiltrosQt(std::string_view filtro) {
  std::string con_ceros(filtro);
  // The filter is written with bars, while ParesDeFiltro gets its fields separated by NULs.
  std::replace(con_ceros.begin(), con_ceros.end(), '|', '\0');
  QStringList filtros;
  for (const auto& [descripcion, patron] : ParesDeFiltro(con_ceros)) {
    const QString original = QString::fromUtf8(patron.c_str());
    QString patrones = original;
    patrones.replace(';', ' ');  // Qt splits the patterns at blanks
    QString texto = QString::fromUtf8(descripcion.c_str());
    const QString mostrado = '(' + original + ')';
    // A description that already shows its patterns has them replaced in place, otherwise they are
    // added: "Datos" with "*.a;*.b" becomes "Datos (*.a *.b)".
    if (texto.contains(mostrado)) {
      texto.replace(mostrado, '(' + patrones + ')');
    } else {
      texto += " (" + patrones + ")";
    }
    filtros << texto;
  }
  return filtros;
}

int ObtenRutaYFiltro(std::string* destino, QFileDialog* dialogo, std::string_view filtro) {
  if (dialogo == nullptr || destino == nullptr) return 0;
  const QStringList elegidos = dialogo->selectedFiles();
  const std::string ruta = elegidos.isEmpty() ? std::string() : elegidos.front().toStdString();
  // The index counts from 1, and a filter that is not found gives 0. It is applied to filtro, so
  // the dialog must hold the filters in the same order.
  const int indice = static_cast<int>(dialogo->nameFilters().indexOf(dialogo->selectedNameFilter())) + 1;
  *destino = RutaConFiltro(ruta, filtro, indice);
  return indice;
}

void ObtenRutaConFiltro(std::string* destino, QFileDialog* dialogo, std::string_view filtro) {
  ObtenRutaYFiltro(destino, dialogo, filtro);
}

namespace {

// Calls its function at each resize of the widget it watches.
class AlRedimensionar : public QObject {
 public:
  // The watched widget owns the object, so whatever the function captures must stay valid as long
  // as that widget does.
  AlRedimensionar(QWidget* w, std::function<void()> hecho) : QObject(w), hecho_(std::move(hecho)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // The filter runs before the widget handles its resize, so a function that measures the new
    // layout has to defer its work, as the one below does with a timer.
    if (evento->type() == QEvent::Resize) hecho_();
    return QObject::eventFilter(objeto, evento);
  }

 private:
  std::function<void()> hecho_;
};

}  // namespace

void TraduceDialogoFichero(QFileDialog* dialogo, bool abrir) {
  if (dialogo == nullptr) return;
  // The labels exist only in the program's own file dialog.
  dialogo->setOption(QFileDialog::DontUseNativeDialog, true);
  dialogo->setLabelText(QFileDialog::LookIn, QString::fromUtf8(Traduce(abrir ? "Buscar en:" : "Guardar en:")));
  dialogo->setLabelText(QFileDialog::FileName, QString::fromUtf8(Traduce("Nombre:")));
  dialogo->setLabelText(QFileDialog::FileType, QString::fromUtf8(Traduce("Tipo:")));
  dialogo->setLabelText(QFileDialog::Reject, QString::fromUtf8(Traduce("Cancelar")));
  if (!abrir) {
    const QString guardar = QString::fromUtf8(Traduce("Guardar"));
    dialogo->setWindowTitle(guardar);
    dialogo->setLabelText(QFileDialog::Accept, guardar);
  }
  // The file list's columns and the places on its left fit their titles and
  // what they show (the titles and the dates differ from one language to
  // another); the folder's entries arrive after the dialog is built. The
  // columns share the list's width: the sizes, kinds and dates whole, the
  // names what is left; a dialog too narrow for them grows, once, as far as
  // its screen allows. A column the user sizes is the user's.
  if (dialogo->property("columnasAjustadas").toBool()) return;
  // Set before anything is connected, so a second call renews the texts but does not attach a
  // second set of watchers.
  dialogo->setProperty("columnasAjustadas", true);
  // These are the object names inside Qt's own file dialog. If one is not found, the step that
  // uses it is left out.
  auto* detalle = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* lugares = dialogo->findChild<QListView*>(QStringLiteral("sidebar"));
  auto* divisor = dialogo->findChild<QSplitter*>(QStringLiteral("splitter"));
  if (detalle != nullptr) {
    VigilaColumnasUsuario(detalle, nullptr);
    // A stretched last column would take up the free room by itself and upset the widths shared
    // out below.
    detalle->header()->setStretchLastSection(false);
  }
  QPointer<QFileDialog> vivo(dialogo);
  // Each connection holds its own copy of the lambda; the shared flag makes them all agree that
  // the dialog has already grown.
  auto ensanchado = std::make_shared<bool>(false);
  const auto ajusta = [vivo, detalle, lugares, divisor, ensanchado] {
    if (vivo.isNull()) return;
    // The sizes are changed only when the places are the first of exactly two panes, since the
    // code below widens pane 0 at the cost of pane 1.
    if (lugares != nullptr && divisor != nullptr && divisor->count() == 2 && divisor->indexOf(lugares) == 0) {
      const int ancho = lugares->sizeHintForColumn(0) + 2 * lugares->frameWidth() +
                        lugares->verticalScrollBar()->sizeHint().width();
      QList<int> tamanos = divisor->sizes();
      if (tamanos.size() == 2 && tamanos[0] < ancho) {
        // What the places gain the list loses: sizes of 100 and 400 with a need of 140 become 140
        // and 360.
        tamanos[1] = std::max(0, tamanos[1] - (ancho - tamanos[0]));
        tamanos[0] = ancho;
        divisor->setSizes(tamanos);
      }
    }
    if (detalle == nullptr || detalle->model() == nullptr) return;
    const uint32_t propias = ColumnasUsuarioDe(detalle);
    const int sitio = detalle->viewport()->width();
    // The growth waits until the dialog is visible and the folder has rows, because before that
    // the need would be measured on the titles alone. The flag is then set whether or not the
    // dialog has to grow, so a later folder does not widen it.
    if (!*ensanchado && vivo->isVisible() && sitio > 0 &&
        detalle->model()->rowCount(detalle->rootIndex()) > 0) {
      *ensanchado = true;
      const int falta = AnchoColumnasLista(detalle, propias) - sitio;
      const QScreen* pantalla = vivo->screen();
      const int libre = pantalla != nullptr ? pantalla->availableGeometry().width() - vivo->frameGeometry().width() : 0;
      if (falta > 0 && libre > 0) {
        // The list's new width comes with its resize.
        vivo->resize(vivo->width() + std::min(falta, libre), vivo->height());
        // The columns are left for the call that follows the viewport's resize, as sitio still
        // holds the old width.
        return;
      }
    }
    AjustaColumnasLista(detalle, propias, sitio);
  };
  if (auto* modelo = dialogo->findChild<QFileSystemModel*>()) {
    // The zero timer runs the adjustment from the event loop, after the view has taken in the new
    // rows. With the dialog as its context, a pending call is dropped if the dialog is destroyed
    // first.
    QObject::connect(modelo, &QFileSystemModel::directoryLoaded, dialogo, [dialogo, ajusta] {
      QTimer::singleShot(0, dialogo, ajusta);
    });
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, dialogo, [dialogo, ajusta] {
      QTimer::singleShot(0, dialogo, ajusta);
    });
  }
  if (detalle != nullptr) new AlRedimensionar(detalle->viewport(), [dialogo, ajusta] { QTimer::singleShot(0, dialogo, ajusta); });
  // The first adjustment, which does not depend on a folder being loaded or a resize arriving.
  QTimer::singleShot(0, dialogo, ajusta);
}

QAbstractItemView* ListaFicherosDeDialogo(QFileDialog* dialogo) {
  // This is a name inside Qt's own dialog, so a native dialog has no such child and gives a report
  // and null.
  QAbstractItemView* lista = dialogo != nullptr ? dialogo->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
  if (lista == nullptr) AsercionFallida(__FILE__, __LINE__, "pWnd != NULL");
  return lista;
}

void TrazaListaFicheros(QAbstractItemView* lista) {
  // The braces frame the list in the trace and are printed for a null list too, so they stay
  // paired.
  TrazaPrintf("%s", std::string(35, '{').c_str());
  if (lista != nullptr && lista->model() != nullptr) {
    QAbstractItemModel* modelo = lista->model();
    const QModelIndex raiz = lista->rootIndex();
    for (int fila = 0; fila < modelo->rowCount(raiz); ++fila) {
      // Column 0 holds the file name, cut to 127 bytes for the trace.
      std::string nombre = CortaBytes(modelo->index(fila, 0, raiz).data().toString().toStdString(), 127);
      TrazaPrintf("TrazaListaFicheros. name=%s", nombre.c_str());
    }
  }
  TrazaPrintf("%s", std::string(35, '}').c_str());
}
