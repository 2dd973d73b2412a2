/*
 * Shows a device's configuration, user curve and language as rows, each with the value the device
 * holds beside the one chosen to replace it, and runs the choosing, checking, sending, requesting
 * and exporting of those values. The tree items carry no text: a delegate paints each cell from
 * the shared LOGICAL_DEVICE, so a handler changes the device's fields and then asks for a redraw.
 * A click in the third column stores a new value; the send and export commands act on the selected
 * row and read what that click stored. Checks run through the same button handler the user can
 * reach, and their outcome comes back in flags of the device, not in a return value. Button
 * placement is mostly posted to the window as a message, so that it happens after Qt has finished
 * its own layout. Sending a configuration or a language ends by removing the session, after which
 * the list must not be touched.
 */
#include "views/records/lista_configuracion.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cstdio>
#include <cstring>
#include <set>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "widgets/tipo_ops_dlg.h"
#include "widgets/titulo_tip.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/curvas_usuario.h"
#include "profiles/fichero_cfg.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envios_equipo.h"
#include "sessions/equipos_simulados.h"
#include "sessions/exporta_compacto.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/registros_sin_salvar.h"
#include "sessions/simulador.h"

namespace {

constexpr int kIdLista = 961;
// Width in pixels of one button. The painting, the button placement and the title tips all
// subtract multiples of it, so they have to keep using this one value.
constexpr int kAnchoBoton = 60;
constexpr int kCursorEspera = 277;
// The bitmaps of the rows: curve, configuration, language.
constexpr int kBitmaps[3] = {284, 283, 330};

// Column widths for the life of the process: each list opens with them and
// leaves its own when it goes.
int g_anchos[3] = {125, 185, 305};
// Every fully built list, so that a change of the shared text mode can redraw them all. The
// pointers are not owned: the constructor adds its list and the destructor takes it out.
std::set<CConfigListCtrl*>& Listas() {
  static std::set<CConfigListCtrl*> listas;
  return listas;
}

// One replacement chooser for all lists. While it is empty, OnClickCelda falls back to the popup.
CConfigListCtrl::EligeIdioma& EleccionIdioma() {
  static CConfigListCtrl::EligeIdioma e;
  return e;
}

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

bool LanzadoPorFendral() {
  const TarsyFendral* f = TarsyFendralPrograma();
  return f != nullptr && f->GetIdiomaTexto() != nullptr;
}

// Each link from device to session is tested, so a device without a session counts as not
// emulated.
bool SesionEmulada(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->p_ses != nullptr && p_LD->p_ses->p_ses_int != nullptr &&
         p_LD->p_ses->p_ses_int->tipo == SES_EMULACION;
}

// The languages in the options popup over the cell; -1 when none was chosen.
int ElegirIdiomaConPopup(const std::vector<std::pair<int, std::string>>& idiomas, int actual, const QRect& celda,
                         QWidget* padre) {
  std::vector<ELEM_OPS> ops(idiomas.size());
  for (std::size_t i = 0; i < idiomas.size(); ++i) {
    ops[i].valor = idiomas[i].first;
    PonTextoOpcion(&ops[i], idiomas[i].second);
  }
  // Starts as cancelled, so a dialog that closes without setting it gives -1 and the caller leaves
  // the device unchanged.
  int status = CANCELAR;
  int valor = actual;
  // The dialog receives pointers to status, valor and the storage of ops, so these locals must
  // outlive it and ops must not grow once its address is taken.
  CTIPO_OPSDialog dlg(padre, celda, &status, TABLA_OPS{static_cast<int32_t>(ops.size()), ops.data()}, &valor);
  dlg.Ejecuta();
  return status != CANCELAR ? valor : -1;
}

// Wait pointer while an outside program runs.
class CursorEspera {
 public:
  // Push and pop are tied to the object's scope, so the pointer is restored on whichever path
  // leaves the handler.
  CursorEspera() { platform::CurrentUiHost().PushCursor(kCursorEspera); }
  ~CursorEspera() { platform::CurrentUiHost().PopCursor(); }
};

}  // namespace

// Owner drawing of the rows: the tree connector, the row's bitmap and name,
// and each value cell in its own colours.
class DelegadoConfig : public QStyledItemDelegate {
 public:
  // The list is the delegate's parent, so Qt destroys the delegate with it and the raw pointer
  // kept here does not outlive the list.
  explicit DelegadoConfig(CConfigListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}

  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const int fila = indice.row();
    // The model row is used directly as an index into filas_; the constructor adds the items in
    // that same order.
    if (fila < 0 || fila >= static_cast<int>(lista_->filas_.size())) return;
    const FILA_CONFIG& f = lista_->filas_[static_cast<std::size_t>(fila)];
    const QRect r = opcion.rect;
    dc->save();
    if (indice.column() == 0) {
      // The first cell is laid out in squares of the row height: connector, bitmap, then text.
      // With a height of 20 and a width of 125, the connector takes 0 to 20, the bitmap 20 to 40
      // and the name the remaining 85 pixels.
      const int h = r.height();
      dc->fillRect(r, Qt::white);
      dc->save();
      // The connector is drawn around the origin, so the origin moves to the centre of the first
      // square. The inner save and restore undo that before the bitmap and text, which use
      // viewport coordinates.
      dc->translate(r.left() + h / 2, r.top() + h / 2);
      DibujaNodoArbol(dc, h, f.ultima != 0, false, false, &lista_->pluma1_, &lista_->pluma2_);
      dc->restore();
      // Index into kBitmaps, whose order is curve, configuration, language. A type outside these
      // three raises the assertion and keeps the curve's bitmap.
      int entrada = 0;
      if (f.tipo == T_CONFIGURACION) entrada = 1;
      else if (f.tipo == T_IDIOMA) entrada = 2;
      else if (f.tipo != T_CURVA_USUARIO) AsercionFallida(__FILE__, __LINE__, "FALSE");
      DibujaBitmapCentrado(dc, BitmapRecurso(kBitmaps[entrada]), QRect(r.left() + h, r.top(), h, h));
      const QRect texto(r.left() + 2 * h, r.top(), std::max(0, r.width() - 2 * h), h);
      // The current row counts as focused even when the widget has lost the keyboard focus, so the
      // row the commands refer to stays marked.
      const bool foco = (opcion.state & QStyle::State_HasFocus) != 0 || lista_->currentIndex().row() == fila;
      if (foco) {
        dc->fillRect(texto, QColor(0, 0, 128));
        dc->setPen(lista_->pluma1_);
        dc->drawLine(r.left() + 2 * h - 1, r.top(), r.left() + 2 * h - 1, r.bottom());
      }
      dc->setPen(foco ? QColor(255, 255, 0) : Qt::black);
      const QString nombre =
          CompactaTexto(opcion.fontMetrics, Q(NombreFilaConfig(f.tipo)), texto.width(), 0, 0);
      dc->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, nombre);
    } else {
      const int lado = indice.column() == 1 ? REMOTO : LOCAL;
      QRect celda = r;
      // Leaves the last 60 pixels to the Edit button, which OnRecolocaBotones puts there: a column
      // of 305 pixels is painted for 245. When started from Fendral the value takes the whole
      // cell.
      if (f.tipo == T_CONFIGURACION && lado == LOCAL && !LanzadoPorFendral()) celda.setRight(r.right() - kAnchoBoton);
      const LOGICAL_DEVICE* p_LD = lista_->p_LD_;
      if (!CeldaConValor(p_LD, f.tipo, lado)) {
        dc->fillRect(celda, QApplication::palette().color(QPalette::Mid));
      } else {
        dc->fillRect(celda, Qt::white);
        QColor color = Qt::black;
        // Grey text tells two cases apart from a normal value: a new configuration on a device
        // that does not allow the upload, and a current curve for which no file path is held.
        if (f.tipo == T_CONFIGURACION && lado == LOCAL && !p_LD->allow_config_upload) {
          color = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        } else if (f.tipo == T_CURVA_USUARIO && lado == REMOTO && p_LD->curva_actual.path[0] == '\0') {
          color = QColor(128, 128, 128);
        }
        dc->setPen(color);
        const QString texto = CompactaTexto(opcion.fontMetrics, Q(lista_->TextoCelda(fila, indice.column())),
                                            celda.width() - 2, 0, 0);
        dc->drawText(celda.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, texto);
      }
    }
    dc->restore();
  }

  // The height follows the font, with 6 pixels to spare: a font height of 13 with a leading of 3
  // gives 22. Since the rows are declared uniform, they must not depend on the row's content here.
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    s.setHeight(opcion.fontMetrics.height() + opcion.fontMetrics.leading() + 6);
    return s;
  }

 private:
  CConfigListCtrl* lista_;
};

// Applies to every list, open or future. Passing an empty function brings the popup back.
void CConfigListCtrl::FijaEleccionIdioma(EligeIdioma elige) {
  EleccionIdioma() = std::move(elige);
}

CConfigListCtrl::CConfigListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  pluma1_ = QPen(QColor(192, 192, 192), 1);
  pluma2_ = QPen(Qt::black, 1);
  for (int i = 0; i < 3; ++i) {
    // A missing bitmap ends the construction at this point, leaving the list without rows or
    // buttons and out of the shared set.
    if (!ExisteBitmapRecurso(kBitmaps[i])) {
      MensajeBox("No carga bitmap:%d", i);
      return;
    }
  }
  PonIdControl(this, kIdLista);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  setColumnCount(3);
  setHeaderLabels({QString(), Q(Traduce("Valor actual")), Q(Traduce("Nuevo valor"))});
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  // Set before sectionResized is connected, so restoring the stored widths posts no placement
  // messages.
  for (int i = 0; i < 3; ++i) setColumnWidth(i, g_anchos[i]);
  setItemDelegate(new DelegadoConfig(this));
  // Without tracking, Qt reports moves only while a button is down, and mouseMoveEvent shows the
  // title tips only when none is.
  setMouseTracking(true);
  titulo_tip_ = new CTitleTip();
  titulo_tip_->Create(viewport());
  setGeometry(0, 0, 0, 0);
  filas_ = FilasConfiguracion(p_LD_);
  // Items go in the order of filas_, and the rest of the class relies on it: a top level index is
  // also the index of its FILA_CONFIG. Sorting or inserting items alone would break painting,
  // clicks and commands.
  for (std::size_t i = 0; i < filas_.size(); ++i) {
    auto* item = new QTreeWidgetItem(this);
    item->setData(0, Qt::UserRole, filas_[i].tipo);
  }
  CreaBotones();
  // Connected before the first row is made current below, so the view also receives the notice for
  // that initial row.
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* actual, QTreeWidgetItem*) { OnItemCambiado(actual); });
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // Dragging a header border moves the right edge to which the buttons are aligned, so they must
  // be placed again.
  connect(header(), &QHeaderView::sectionResized, this,
          [this](int, int, int) { platform::PostWindowMessage(handle(), WM_RECOLOCA_BOTONES, 0, 0); });
  Listas().insert(this);
  setFocus();
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  show();
  OnRecolocaBotones();
}

// The body runs while the QTreeWidget part still exists, so the header can still be read. The
// widths go to the process-wide array: a column dragged to 200 opens at 200 in the next list, and
// the last list destroyed decides.
CConfigListCtrl::~CConfigListCtrl() {
  Listas().erase(this);
  ASERCION_TEXTO(header()->count() == 3, "num_cols == tam_array (anchos)");
  for (int i = 0; i < 3 && i < header()->count(); ++i) g_anchos[i] = columnWidth(i);
}

void CConfigListCtrl::CreaBotones() {
  // The buttons are children of the viewport, so the item and section coordinates used in
  // ColocaBoton apply to them unchanged. Each click passes its own button to OnCommand, which
  // recognises it by pointer.
  auto boton = [this](const std::string& texto, bool visible) {
    auto* b = new QPushButton(Q(texto), viewport());
    b->setFont(font());
    b->setVisible(visible);
    connect(b, &QPushButton::clicked, this, [this, b] { OnCommand(b); });
    return b;
  };
  if (p_LD_ == nullptr) return;
  // A pair of buttons exists only if the device supports that value; otherwise the pointers stay
  // null, which OnCommand answers with false.
  if (p_LD_->contempla_configuracion) {
    // The check button is never shown by this class. Sending and exporting run its handler
    // directly, and so does Edit when the special keys are down.
    validar_cfg_ = boton(Traduce("Validar"), false);
    editar_cfg_ = boton(Traduce("Editar"), true);
    const bool activos = BotonesConfiguracionActivos(p_LD_, LanzadoPorFendral());
    editar_cfg_->setEnabled(activos);
    // Checking needs a file, so it also requires that a new configuration has been chosen.
    validar_cfg_->setEnabled(activos && p_LD_->hay_cfp_cpt_nuevo);
  }
  if (p_LD_->contempla_idiomas) {
    validar_idiomas_ = boton(Traduce("Validar"), false);
    editar_idiomas_ = boton(Traduce("Editar"), true);
    // Visible but of no size, and OnRecolocaBotones does not place it. Its handler is reached by a
    // double click with the special keys.
    editar_idiomas_->setGeometry(0, 0, 0, 0);
  }
}

platform::LResult CConfigListCtrl::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  switch (id) {
    case WM_RECOLOCA_BOTONES: OnRecolocaBotones(); return 0;
    case WM_LEE_CONFIGURACION_PANEL: OnLeeConfiguracionEquipo(); return 0;
    default: return 0;
  }
}

// Gives -1 when this device has no row of the type, which callers must test before using the
// result as an index.
int CConfigListCtrl::FilaDeTipo(int32_t tipo) const {
  for (std::size_t i = 0; i < filas_.size(); ++i) {
    if (filas_[i].tipo == tipo) return static_cast<int>(i);
  }
  return -1;
}

// The result points into filas_, which is filled only in the constructor, so it stays valid while
// the list lives. Null means that no row is selected.
const FILA_CONFIG* CConfigListCtrl::FilaSeleccionada() const {
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(filas_.size()); ++i) {
    if (topLevelItem(i)->isSelected()) return &filas_[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

std::string CConfigListCtrl::TextoCelda(int fila, int columna) const {
  if (fila < 0 || fila >= static_cast<int>(filas_.size())) return {};
  const int32_t tipo = filas_[static_cast<std::size_t>(fila)].tipo;
  if (columna == 0) return NombreFilaConfig(tipo);
  // Column 1 is the device's side; any other column apart from 0 is read as the new value.
  return TextoCeldaConfig(p_LD_, tipo, columna == 1 ? REMOTO : LOCAL, TextosDescriptivosConfig());
}

void CConfigListCtrl::Redibuja() {
  viewport()->update();
}

// Measures from the right edge of the third column. With widths of 125, 185 and 305 and no
// scrolling that edge is 615, so a distance of 60 puts the button at 555 and one of 120 at 495.
void CConfigListCtrl::ColocaBoton(QPushButton* boton, int fila, int desde_derecha, bool visible) {
  ASERCION_TEXTO(boton != nullptr, "hwndBoton != NULL");
  if (boton == nullptr || fila < 0 || fila >= topLevelItemCount()) return;
  const QRect r = visualItemRect(topLevelItem(fila));
  const int derecha = header()->sectionViewportPosition(2) + header()->sectionSize(2);
  boton->setGeometry(derecha - desde_derecha, r.top(), kAnchoBoton, r.height());
  boton->setVisible(visible);
}

void CConfigListCtrl::OnRecolocaBotones() {
  const int cfg = FilaDeTipo(T_CONFIGURACION);
  if (cfg >= 0) {
    ColocaBoton(validar_cfg_, cfg, 2 * kAnchoBoton, false);
    ColocaBoton(editar_cfg_, cfg, kAnchoBoton, true);
  }
  const int idioma = FilaDeTipo(T_IDIOMA);
  // Only the hidden check button is placed in the language row, at the right end of the cell.
  if (idioma >= 0) ColocaBoton(validar_idiomas_, idioma, kAnchoBoton, false);
  Redibuja();
}

void CConfigListCtrl::resizeEvent(QResizeEvent* evento) {
  QTreeWidget::resizeEvent(evento);
  // Posted instead of called, so the rows and sections have settled when their rectangles are
  // read.
  platform::PostWindowMessage(handle(), WM_RECOLOCA_BOTONES, 0, 0);
}

void CConfigListCtrl::scrollContentsBy(int dx, int dy) {
  // The base class scrolls first; the buttons are then matched to the new item positions by the
  // posted message.
  QTreeWidget::scrollContentsBy(dx, dy);
  platform::PostWindowMessage(handle(), WM_RECOLOCA_BOTONES, 0, 0);
}

bool CConfigListCtrl::viewportEvent(QEvent* evento) {
  if (evento->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(evento);
  // A value cell of the configuration or curve row shows its file.
  auto* ayuda = static_cast<QHelpEvent*>(evento);
  QTreeWidgetItem* item = itemAt(ayuda->pos());
  const int columna = header()->logicalIndexAt(ayuda->pos().x());
  const int fila = item != nullptr ? indexOfTopLevelItem(item) : -1;
  // Forgets the previous cell before the hit test, so a point outside any value cell cannot show
  // an earlier cell's path. The side 2 stands for neither of the two columns.
  tip_fila_ = -1;
  tip_lado_ = 2;
  if (fila >= 0 && fila < static_cast<int>(filas_.size()) && (columna == 1 || columna == 2)) {
    const int32_t tipo = filas_[static_cast<std::size_t>(fila)].tipo;
    const int lado = columna == 1 ? REMOTO : LOCAL;
    // The language row is left out because it has no file to show, and TextoTooltip raises an
    // assertion for it.
    if (tipo != T_IDIOMA && CeldaConValor(p_LD_, tipo, lado)) {
      tip_fila_ = fila;
      tip_lado_ = lado;
    }
  }
  const char* tip = tip_fila_ >= 0 ? TextoTooltip() : nullptr;
  // A null text and an empty one are handled alike: a tip still on screen is taken down.
  if (tip != nullptr && *tip != '\0') {
    QToolTip::showText(ayuda->globalPos(), Q(tip), viewport());
  } else {
    QToolTip::hideText();
  }
  return true;
}

void CConfigListCtrl::OnItemCambiado(QTreeWidgetItem* actual) {
  // Qt passes null when there is no longer a current item.
  if (actual == nullptr) return;
  const int fila = indexOfTopLevelItem(actual);
  if (fila < 0 || fila >= static_cast<int>(filas_.size())) return;
  // Indexed by the row type itself, so the order must match the numeric values of T_CONFIGURACION,
  // T_CURVA_USUARIO and T_IDIOMA. The range test below protects the access.
  static constexpr unsigned kAvisos[] = {WM_CONFIGURACION_ELEGIDA, WM_CURVA_ELEGIDA, WM_IDIOMA_ELEGIDO};
  const int32_t tipo = filas_[static_cast<std::size_t>(fila)].tipo;
  if (tipo >= 0 && tipo < 3) platform::SendWindowMessage(VentanaVista(), kAvisos[tipo], 0, 0);
  platform::PostWindowMessage(handle(), WM_RECOLOCA_BOTONES, 0, 0);
}

void CConfigListCtrl::OnColumnClick(int) {
  if (!TeclasEspeciales()) return;
  // The mode is one flag for all the lists, changed through the reference returned, so the others
  // are redrawn too and do not keep showing the old form.
  TextosDescriptivosConfig() = !TextosDescriptivosConfig();
  for (CConfigListCtrl* l : Listas()) l->Redibuja();
}

void CConfigListCtrl::mousePressEvent(QMouseEvent* evento) {
  // The base class goes first so that the clicked row is already selected when OnClickCelda opens
  // a chooser.
  QTreeWidget::mousePressEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  QTreeWidgetItem* item = itemAt(evento->position().toPoint());
  if (item == nullptr) return;
  const int columna = header()->logicalIndexAt(evento->position().toPoint().x());
  OnClickCelda(indexOfTopLevelItem(item), columna);
}

void CConfigListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  // With the special keys the double click stands in for the language Edit button and the base
  // class does not see the event.
  if (TeclasEspeciales()) {
    ASERCION_TEXTO(editar_idiomas_ != nullptr, "::IsWindow(hwndBoton_editar_idiomas)");
    if (editar_idiomas_ != nullptr) OnCommand(editar_idiomas_);
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(evento);
}

void CConfigListCtrl::mouseMoveEvent(QMouseEvent* evento) {
  // Tips belong to plain hovering: a drag or a held modifier shows none.
  if (evento->buttons() == Qt::NoButton && evento->modifiers() == Qt::NoModifier) {
    MuestraTituloTip(evento->position().toPoint());
  }
  QTreeWidget::mouseMoveEvent(evento);
}

void CConfigListCtrl::MuestraTituloTip(const QPoint& punto) {
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, punto, &celda, &columna);
  if (fila < 0 || fila >= static_cast<int>(filas_.size()) || celda.isEmpty()) return;
  const int32_t tipo = filas_[static_cast<std::size_t>(fila)].tipo;
  if (columna == 0) {
    // The row name starts after its picture.
    const int desp = 2 * celda.height() - 1;
    if (desp < celda.width()) titulo_tip_->ShowTip(celda, Q(TextoCelda(fila, 0)), desp);
    return;
  }
  if (columna != 1 && columna != 2) return;
  const int lado = columna == 1 ? REMOTO : LOCAL;
  if (!CeldaConValor(p_LD_, tipo, lado)) return;
  // The two button places at the right end of the configuration and
  // language cells are not part of the text.
  if (columna == 2 && (tipo == T_CONFIGURACION || tipo == T_IDIOMA)) {
    // Takes 120 pixels off the cell, so one of 305 keeps 185 for the text; a cell narrower than
    // the buttons gets no tip.
    celda.setRight(celda.right() - 2 * kAnchoBoton);
    if (celda.width() < 0) return;
  }
  const QRect rect = celda.translated(2, -1);
  if (!rect.isEmpty()) titulo_tip_->ShowTip(rect, Q(TextoCelda(fila, columna)), -1);
}

void CConfigListCtrl::OnClickCelda(int fila, int columna) {
  // Only the new value column reacts to clicks. The device pointer is also tested here for
  // EligeCurva, which uses it without a test of its own.
  if (columna != 2 || fila < 0 || fila >= static_cast<int>(filas_.size()) || p_LD_ == nullptr) return;
  switch (filas_[static_cast<std::size_t>(fila)].tipo) {
    case T_CONFIGURACION: {
      if (!p_LD_->allow_config_upload) {
        platform::CurrentUiHost().Beep();
        return;
      }
      RefrescaConfiguracionesProcome();
      ELECCION_CONFIGURACION e;
      e.nombre = p_LD_->clave_LD;
      // Without a session there is no type to read, so the choice is made as for SES_PROCOME30.
      e.tipo = p_LD_->p_ses != nullptr && p_LD_->p_ses->p_ses_int != nullptr ? p_LD_->p_ses->p_ses_int->tipo
                                                                              : SES_PROCOME30;
      e.nombre_sin_asteriscos = p_LD_->nombre_sin_asteriscos;
      e.nombre_asteriscos_x = p_LD_->nombre_asteriscos_x;
      e.ident_cabecera = p_LD_->ident_cabecera;
      e.identificador = p_LD_->ident_equipo;
      std::string path;
      // Cancelling or an empty path leaves the earlier choice in place.
      if (!EligeConfiguracionInstalada(e, &path) || path.empty()) return;
      PonConfiguracionNueva(p_LD_, path);
      const bool activos = BotonesConfiguracionActivos(p_LD_, false);
      if (validar_cfg_ != nullptr) validar_cfg_->setEnabled(activos);
      if (editar_cfg_ != nullptr) editar_cfg_->setEnabled(activos);
      Redibuja();
      // Sent last, when the device already holds the new file, so a view that reads it on this
      // notice finds the new value.
      platform::SendWindowMessage(VentanaVista(), WM_CONFIGURACION_ELEGIDA, 0, 0);
      return;
    }
    case T_CURVA_USUARIO: EligeCurva(); return;
    case T_IDIOMA: {
      std::vector<std::pair<int, std::string>> idiomas;
      for (int i = 0; i < NumIdiomas(); ++i) {
        IDIOMA idioma;
        ObtenDatosIdioma(IdIdioma(i), &idioma);
        idiomas.emplace_back(IdIdioma(i), idioma.nombre);
      }
      if (idiomas.empty()) return;
      // An id of -1 means that no language has been chosen yet; the chooser then starts on the
      // first of the list.
      const int actual = p_LD_->id_language_nuevo != -1 ? p_LD_->id_language_nuevo : idiomas.front().first;
      QRect celda = visualRect(model()->index(fila, 2));
      // The chooser is placed in screen coordinates, so the cell is converted from those of the
      // viewport.
      celda = QRect(viewport()->mapToGlobal(celda.topLeft()), celda.size()).adjusted(0, 0, -1, -1);
      const int elegido = EleccionIdioma() ? EleccionIdioma()(idiomas, actual, celda)
                                           : ElegirIdiomaConPopup(idiomas, actual, celda, this);
      if (elegido == -1) return;
      p_LD_->id_language_nuevo = elegido;
      p_LD_->idioma_validado = false;  // the check was of another language
      Redibuja();
      return;
    }
    default: return;
  }
}

void CConfigListCtrl::EligeCurva() {
  TarsyCfg* cfg = ObtenTarsyCfg();
  platform::OpenFilesRequest r;
  r.owner = platform::MainWindow();
  r.filter = "(*.crv)|*.crv||";
  r.initial_folder = cfg != nullptr ? cfg->GetPathCrvs() : "";
  std::vector<platform::ChosenFile> elegidos;
  if (platform::CurrentUiHost().AskOpenFiles(r, &elegidos) != IDOK || elegidos.empty()) return;
  // Only the first chosen file is used. The folder gets a closing slash if it lacks one, so "/crv"
  // and "a.crv" become "/crv/a.crv".
  std::string carpeta = elegidos.front().folder;
  if (!carpeta.empty() && carpeta.back() != '/') carpeta += '/';
  const std::string path = carpeta + elegidos.front().name;
  // The folder is remembered before the file is examined, so the next dialog starts there even if
  // this file is rejected.
  if (cfg != nullptr) cfg->SetPathCrvs(carpeta.c_str());
  std::vector<uint8_t> leido;
  const int forma = LeeFicheroCurvaUsuario(path, leido, p_LD_->tipo_equipo);
  const int32_t t = p_LD_->tipo_equipo;
  const bool registro = t == TIPO_SEF || t == TIPO_XUM;
  const bool puntos = t == TIPO_HAZ || t == TIPO_PUQ;
  // The form of the file must suit the device: 0 for TIPO_SEF and TIPO_XUM, 1 for TIPO_HAZ and
  // TIPO_PUQ. For another device type both flags are false and every file is rejected.
  if (!((registro && forma == 0) || (puntos && forma == 1))) {
    MensajeBox(TraduceFormato("Formato de fichero de curva %s no válido"), path.c_str());
    return;
  }
  DESC_CURVA c{};
  if (puntos) {
    // Zeroed first because the file may be shorter than the 26 bytes: one of 10 leaves the last 16
    // at zero.
    uint8_t cabeza[26] = {};
    std::memcpy(cabeza, leido.data(), std::min(leido.size(), sizeof cabeza));
    IdentificacionCurva(cabeza, &c);
  } else {
    std::string nombre;
    LeeNombreCurvaUsuario(path, nombre);
    // This form gives a single name, which serves as both name and identifier. snprintf cuts a
    // long one to the field and keeps the terminator.
    std::snprintf(c.nombre, sizeof c.nombre, "%s", nombre.c_str());
    std::snprintf(c.identificador, sizeof c.identificador, "%s", nombre.c_str());
  }
  std::snprintf(c.path, sizeof c.path, "%s", path.c_str());
  // Written only after the format has been accepted, so a rejected file does not disturb the curve
  // chosen before.
  p_LD_->curva_nueva = c;
  p_LD_->hay_crv_nuevo = true;
  Redibuja();
}

bool CConfigListCtrl::OnCommand(QPushButton* boton) {
  // The null test matters for the comparisons below: the buttons of an unsupported value are null
  // too, and a null argument would match one of them.
  if (boton == nullptr || p_LD_ == nullptr) return false;
  if (boton == validar_cfg_) {
    CursorEspera cursor;
    ValidaConfiguracion(p_LD_);
    return true;
  }
  if (boton == editar_cfg_) {
    // With the special keys Edit acts as the check. The call goes one level deep, since it passes
    // a different button.
    if (TeclasEspeciales()) return OnCommand(validar_cfg_);
    if (EditaConfiguracion(p_LD_)) Redibuja();
    return true;
  }
  if (boton == validar_idiomas_) {
    CursorEspera cursor;
    ValidaIdiomaLM(p_LD_);
    return true;
  }
  if (boton == editar_idiomas_) {
    EditaIdiomaLM(p_LD_);
    return true;
  }
  return false;
}

void CConfigListCtrl::MuestraPanelIzquierdo() {
  // The second message toggles the panel, so the state is asked first; sending it to a visible
  // panel would hide it.
  if (platform::SendWindowMessage(platform::MainWindow(), WM_PANELES_VISIBLES, 0, 0) == 0) {
    platform::SendWindowMessage(platform::MainWindow(), WM_ALTERNA_PANEL_IZQUIERDO, 0, 0);
  }
}

// Returns true only when the send itself succeeded, which tells OnEnviar to close the session.
// Every refusal, cancellation or failed check returns false and keeps it open.
bool CConfigListCtrl::EnviaConfiguracion() {
  // Read once at the start, because the questions and the check below take time and the user may
  // release the keys meanwhile.
  const bool especiales = TeclasEspeciales();
  if (!TieneNivelTotal()) {
    CompruebaPermiso(30);
    return false;
  }
  if (!p_LD_->hay_cfp_cpt_nuevo) {
    MensajeBox("%s", Traduce("Seleccione configuración a enviar"));
    return false;
  }
  // A compact file skips both the block test and the check, which apply only to the other kind.
  const bool compacta = ConfiguracionNuevaEsCompacta(p_LD_);
  if (!compacta && !TieneBloqueCfgBrimwell(p_LD_->path_cfp_cpt_nuevo)) {
    platform::CurrentUiHost().Beep();
    return false;
  }
  // Asked before the check starts, because a successful send closes the session and its unsaved
  // records with it. Any answer but IDOK stops here.
  if (HayRegistrosSinSalvar(p_LD_->p_ses) &&
      PreguntaRegistrosSinSalvar(p_LD_->p_ses,
                                 Traduce("El envío de la configuración implica el cierre de la sesión.¿Desea "
                                         "continuar?")) != IDOK) {
    return false;
  }
  if (!compacta) {
    OnCommand(validar_cfg_);
    // OnCommand returns true whether or not the check passed, so the outcome is read from the
    // device.
    if (!p_LD_->cfp_validado) {
      if (especiales) MensajeBox("%s", "Error validación configuración");
      return false;
    }
    // With the special keys the command is a trial: it reports the checked configuration and stops
    // without sending.
    if (especiales) {
      MensajeBox(TraduceFormato("Configuración\n %s\n validada y compilada"), p_LD_->config_nueva.identificador);
      return false;
    }
  }
  return EnviarConfiguracion(p_LD_, p_LD_->p_ses);
}

void CConfigListCtrl::OnEnviar() {
  const FILA_CONFIG* fila = FilaSeleccionada();
  if (fila == nullptr) {
    MensajeBox("%s", Traduce("Seleccione Configuración/Curva/Idioma"));
    return;
  }
  if (p_LD_ == nullptr) return;
  ASERCION_TEXTO(!SesionEmulada(p_LD_), "p_ses->p_ses_int->tipo != SES_EMULACION");
  SESION_EXT* ses = p_LD_->p_ses;
  switch (fila->tipo) {
    case T_CONFIGURACION:
      // False leaves the session and the list as they were; breaking out of the switch leads to
      // the closing steps at the end.
      if (!EnviaConfiguracion()) return;
      break;
    case T_CURVA_USUARIO:
      if (!TieneNivelModificacion()) {
        CompruebaPermiso(20);
        return;
      }
      if (!p_LD_->hay_crv_nuevo) {
        MensajeBox("%s", Traduce("Seleccione curva a enviar"));
        return;
      }
      // Sending a curve does not close the session, so this case returns and the list shows the
      // result.
      if (EnviaCurva(p_LD_)) Redibuja();
      return;
    case T_IDIOMA: {
      if (!TieneNivelTotal()) {
        CompruebaPermiso(30);
        return;
      }
      if (p_LD_->id_language_nuevo == -1) {
        MensajeBox("%s", Traduce("Seleccione idioma a enviar"));
        return;
      }
      if (HayRegistrosSinSalvar(ses) &&
          PreguntaRegistrosSinSalvar(ses, Traduce("El envío de idioma implica el cierre de la sesión.¿Desea "
                                                  "continuar?")) != IDOK) {
        return;
      }
      OnCommand(validar_idiomas_);
      // Only the file this check just wrote is sent.
      if (!p_LD_->idioma_validado) return;
      if (!EnviaIdioma(p_LD_, p_LD_->path_language_nuevo_validado)) return;
      break;
    }
    default: return;
  }
  // The session goes, and this list with its device.
  MuestraPanelIzquierdo();
  // Must stay last: the list may be gone when it returns, so no member can be used afterwards.
  // That is why the session was copied to a local and the panel is shown first.
  EliminaSesion(ses);
}

void CConfigListCtrl::OnPedir() {
  const FILA_CONFIG* fila = FilaSeleccionada();
  if (fila == nullptr) {
    MensajeBox("%s", Traduce("Seleccione Configuración o Curva"));
    return;
  }
  if (p_LD_ == nullptr) return;
  switch (fila->tipo) {
    // A configuration is not requested by this command, so reaching this case is treated as a
    // programming error.
    case T_CONFIGURACION: AsercionFallida(__FILE__, __LINE__, "FALSE"); return;
    case T_CURVA_USUARIO:
      if (p_LD_->tipo_equipo == TIPO_SEF || p_LD_->tipo_equipo == TIPO_XUM) {
        platform::CurrentUiHost().Beep();
        return;
      }
      if (!TieneNivelConsulta()) {
        CompruebaPermiso(10);
        return;
      }
      ASERCION_TEXTO(!SesionEmulada(p_LD_), "p_ses->p_ses_int->tipo != SES_EMULACION");
      if (PedirCurva(p_LD_)) Redibuja();
      return;
    case T_IDIOMA: {
      if (!TieneNivelConsulta()) {
        CompruebaPermiso(10);
        return;
      }
      uint8_t registro[26] = {};
      if (!PedirIdioma(registro, p_LD_)) return;
      LeeRegistroIdioma(registro, p_LD_);
      // A record with an empty name counts as no current language.
      if (p_LD_->nombre_idioma_actual[0] == '\0') p_LD_->hay_idioma_actual = false;
      Redibuja();
      return;
    }
    default: return;
  }
}

void CConfigListCtrl::OnLeeConfiguracionEquipo() {
  if (p_LD_ == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  char texto[256] = {};
  // The reason for a refusal is written into the buffer, which is then shown to the user.
  if (!PosibleComunicar(p_LD_, texto, sizeof texto, true)) {
    MensajeFallo("%s", texto);
    return;
  }
  uint8_t registro[26] = {};
  // A failed read has shown the device's error.
  if (!PedirIdioma(registro, p_LD_)) return;
  LeeRegistroIdioma(registro, p_LD_);
  if (p_LD_->nombre_idioma_actual[0] == '\0') {
    p_LD_->hay_idioma_actual = false;
  } else {
    // Unlike OnPedir, this reading also sets the new language to the device's own, so both columns
    // start from the same language.
    p_LD_->id_language_nuevo = BuscaIdiomaPorNombre(p_LD_->nombre_idioma_actual);
  }
  // Set only after a successful reading; the earlier returns leave the mark as it was.
  p_LD_->idiomas_pedidos = true;
  Redibuja();
}

void CConfigListCtrl::OnExportar() {
  TrazaPrintf("CConfigListCtrl::OnExportar()");
  const FILA_CONFIG* fila = FilaSeleccionada();
  if (fila == nullptr) {
    MensajeBox("%s", Traduce("Seleccione Configuración/Curva/Idioma"));
    return;
  }
  if (p_LD_ == nullptr) return;
  switch (fila->tipo) {
    case T_CONFIGURACION: {
      const bool especiales = TeclasEspeciales();
      if (!p_LD_->hay_cfp_cpt_nuevo) {
        MensajeBox("%s", Traduce("Seleccione configuración a exportar"));
        return;
      }
      // A compact file is already one; a file without the tool's block
      // cannot be checked.
      if (ConfiguracionNuevaEsCompacta(p_LD_) || !TieneBloqueCfgBrimwell(p_LD_->path_cfp_cpt_nuevo)) {
        platform::CurrentUiHost().Beep();
        return;
      }
      // Export depends on the same check as sending, and again its outcome is in the device's
      // flag.
      OnCommand(validar_cfg_);
      if (!p_LD_->cfp_validado) {
        if (especiales) MensajeBox("%s", "Error validación configuración");
        return;
      }
      // With the special keys the export also ends after the check, before a file is written.
      if (especiales) {
        MensajeBox(TraduceFormato("Configuración\n %s\n validada y compilada"), p_LD_->config_nueva.identificador);
        return;
      }
      if (ExportarBloqueConfiguracion(p_LD_)) Redibuja();
      return;
    }
    // Curves have no export, so this case is treated as a programming error.
    case T_CURVA_USUARIO: AsercionFallida(__FILE__, __LINE__, "FALSE"); return;
    case T_IDIOMA:
      if (p_LD_->id_language_nuevo == -1) {
        MensajeBox("%s", Traduce("Seleccione idioma a exportar"));
        return;
      }
      OnCommand(validar_idiomas_);
      // The path exported below comes from the check, so a failed one ends the command.
      if (!p_LD_->idioma_validado) return;
      if (ExportarIdiomaCompacto(p_LD_, p_LD_->path_language_nuevo_validado)) Redibuja();
      return;
    default: return;
  }
}

std::string CConfigListCtrl::TextoComandoEnviar() const {
  const FILA_CONFIG* fila = FilaSeleccionada();
  if (fila == nullptr) return "???";
  switch (fila->tipo) {
    case T_CONFIGURACION: return Traduce("Enviar Configuración");
    case T_CURVA_USUARIO: return Traduce("Enviar Curva");
    case T_IDIOMA: return Traduce("Enviar Idioma");
    default: return Traduce("...");
  }
}

std::string CConfigListCtrl::TextoComandoPedir() const {
  const FILA_CONFIG* fila = FilaSeleccionada();
  // Only the curve row has a request text of its own; the other rows, or no selection, give the
  // dots.
  if (fila != nullptr && fila->tipo == T_CURVA_USUARIO) return Traduce("Pedir Curva");
  return Traduce("...");
}

// The pointer refers to texto_tip_ and holds until the next call rewrites it, so a caller should
// copy the text at once, as viewportEvent does.
const char* CConfigListCtrl::TextoTooltip() {
  if (p_LD_ == nullptr) return nullptr;
  // Applies to both columns and to the curve row as well: when the upload is not allowed, the tip
  // is empty and stays hidden.
  if (!p_LD_->allow_config_upload) {
    TrazaPrintf("allow_config_upload es false");
    return "";
  }
  // Rejects the state viewportEvent leaves when the pointer is over no value cell: row -1 and side
  // 2.
  if (tip_fila_ < 0 || tip_fila_ >= static_cast<int>(filas_.size()) || tip_lado_ > LOCAL) {
    TrazaPrintf("ttip2!");
    return nullptr;
  }
  const int32_t tipo = filas_[static_cast<std::size_t>(tip_fila_)].tipo;
  const bool remoto = tip_lado_ == REMOTO;
  if (tipo == T_CONFIGURACION) {
    texto_tip_ = remoto ? p_LD_->path_cfp_actual : p_LD_->path_cfp_cpt_nuevo;
  } else if (tipo == T_CURVA_USUARIO) {
    texto_tip_ = remoto ? p_LD_->curva_actual.path : p_LD_->curva_nueva.path;
  } else {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return nullptr;
  }
  return texto_tip_.c_str();
}
