/*
 * Lets the user choose a configuration file for a device, from a sorted list or by browsing, and
 * hands its path back through the caller's string. The list dialog loads its rows once, while it
 * is built, and shows the valid ones through their indices, so that sorting refills the list
 * without loading again. Its browse button opens a file dialog that identifies the named file
 * again at every change of name, folder or filter and lets it through when it suits. The entry
 * function shows all this in the interface's thread, whichever thread asks, and the installer
 * registers it as the way to choose.
 */
#include "app/eleccion_cfg_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/texto_bits.h"
#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "app/host_qt.h"
#include "widgets/recursos.h"
#include "widgets/titulo_tip.h"
#include "widgets/traduce.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/traductor.h"
#include "platform/message_bus.h"

namespace {

QString Tr(const char* texto) {
  return QString::fromUtf8(Traduce(texto));
}

QString DeUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Background colour given to the image lists. The drawn arrows must be filled with this same
// colour.
const QColor kMagenta(255, 0, 255);

// Stand-in for the header arrows when the program has no bitmap for them:
// an up or down triangle, black for the sort column and grey for the others.
QImage FlechaDibujada(bool ascendente, bool actual) {
  QImage imagen(10, 10, QImage::Format_RGB32);
  imagen.fill(kMagenta);
  QPainter p(&imagen);
  // Smoothed edges would mix the arrow's colour with the background, leaving pixels that match
  // neither black or grey nor kMagenta.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor color = actual ? QColor(0, 0, 0) : QColor(160, 160, 160);
  p.setPen(color);
  p.setBrush(color);
  const QPolygon punta = ascendente ? QPolygon({QPoint(1, 7), QPoint(8, 7), QPoint(4, 2)})
                                    : QPolygon({QPoint(1, 2), QPoint(8, 2), QPoint(4, 7)});
  p.drawPolygon(punta);
  return imagen;
}

// Gives four icons on both ways out, because PonImagenesCabeceraCfpCpt indexes them from 0 to 3
// without a check. A bitmap that cannot be added, or that holds fewer than two pictures, falls
// through to the drawn arrows.
std::vector<QIcon> ImagenesCabecera() {
  std::vector<QIcon> r;
  if (ExisteBitmapRecurso(IDB_FLECHAS_CABECERA)) {
    const QImage bitmap = BitmapRecurso(IDB_FLECHAS_CABECERA);
    ListaImagenes lista(QSize(10, bitmap.height()), kMagenta);
    if (lista.AnadeBitmap(IDB_FLECHAS_CABECERA) && lista.Numero() >= 2) {
      // A bitmap with fewer than four pictures repeats the plain pair: with two the indices are 0,
      // 1, 0, 1, so the sort column looks like the others.
      for (int i = 0; i < 4; ++i) r.push_back(lista.Icono(i < lista.Numero() ? i : i % 2));
      return r;
    }
  }
  ListaImagenes lista(QSize(10, 10), kMagenta);
  // This nesting sets the order the header relies on: 0 ascending grey, 1 descending grey, 2
  // ascending black, 3 descending black.
  for (bool actual : {false, true}) {
    for (bool ascendente : {true, false}) lista.Anade(FlechaDibujada(ascendente, actual));
  }
  for (int i = 0; i < 4; ++i) r.push_back(lista.Icono(i));
  return r;
}

// Item data that holds the row's index in filas_. The position in the list cannot serve, since the
// list is sorted and leaves invalid rows out.
constexpr int kRolFila = Qt::UserRole;

}  // namespace

// The string behind salida must outlive the dialog and cannot be null: the handlers write through
// it unchecked. The order inside matters too: aceptar_ has to be set before the list is filled,
// because filling it ends in OnItemChangedLista, which uses that button.
CElecCfpCptDlg::CElecCfpCptDlg(QWidget* padre, const ELECCION_CONFIGURACION& eleccion, std::string* salida)
    : CResizableDialog(padre), eleccion_(eleccion), salida_(salida) {
  PonIdControl(this, IDD_ELEC_CFP_CPT);
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  auto* principal = new QVBoxLayout(this);
  lista_ = new QTreeWidget(this);
  PonIdControl(lista_, IDC_LISTA_CFP_CPT);
  lista_->setRootIsDecorated(false);
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setAllColumnsShowFocus(true);
  // The rows arrive already ordered by OrdenaFilasCfpCpt. The tree's own sorting would rearrange
  // them by their text.
  lista_->setSortingEnabled(false);
  lista_->setHeaderLabels({Tr("Identificador"), Tr("Path configuración"), Tr("Modelos compatibles"), Tr("Formato")});
  lista_->header()->setSectionsMovable(true);
  lista_->header()->setSectionsClickable(true);
  lista_->header()->setStretchLastSection(false);
  const int anchos[] = {220, 500, 120, 120};
  for (int i = 0; i < 4; ++i) lista_->setColumnWidth(i, anchos[i]);
  // The selected row on blue with white text, the others black on white.
  QPalette paleta = lista_->palette();
  // The inactive group is set as well, so that the selected row keeps its colours while another
  // window is active.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    paleta.setColor(g, QPalette::Highlight, QColor(0, 0, 255));
    paleta.setColor(g, QPalette::HighlightedText, Qt::white);
    paleta.setColor(g, QPalette::Base, Qt::white);
    paleta.setColor(g, QPalette::Text, Qt::black);
  }
  lista_->setPalette(paleta);
  principal->addWidget(lista_, 1);
  // A cell whose text its column cuts (a path deep in its folders) shows it
  // whole over the cell while the mouse is on it; the text starts past the
  // margin the list's items keep.
  new TituloTipLista(lista_, [this](int fila, int columna, const QRect&, QString* texto, int* desp) {
    const QTreeWidgetItem* item = lista_->topLevelItem(fila);
    if (item == nullptr) return false;
    *texto = item->text(columna);
    *desp = lista_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista_) + 1;
    return true;
  });

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  // "..." beside OK and Cancel, after the row's stretch.
  auto* examinar = new QPushButton(QStringLiteral("..."), this);
  PonIdControl(examinar, IDC_EXAMINAR_CFP_CPT);
  examinar->setIcon(IconoRecurso(IDI_APLICACION));
  botones->insertWidget(1, examinar);
  aceptar_ = b.aceptar;
  principal->addLayout(botones);

  connect(b.aceptar, &QPushButton::clicked, this, &CElecCfpCptDlg::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &CElecCfpCptDlg::OnCancel);
  connect(examinar, &QPushButton::clicked, this, &CElecCfpCptDlg::OnExaminar);
  connect(lista_->header(), &QHeaderView::sectionClicked, this, &CElecCfpCptDlg::OnColumnClickLista);
  connect(lista_, &QTreeWidget::currentItemChanged, this, &CElecCfpCptDlg::OnItemChangedLista);
  connect(lista_, &QTreeWidget::itemSelectionChanged, this, &CElecCfpCptDlg::OnItemChangedLista);

  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Elección de configuración")));
  TraduceVentana(this);
  // Added after the translation, so that the title is translated without the device's name in it.
  const std::string nombre = SinRellenoAsteriscos(eleccion_.nombre);
  if (!nombre.empty()) setWindowTitle(windowTitle() + QStringLiteral(" (%1)").arg(DeUtf8(nombre)));
  resize(1000, 400);
  // The list follows the dialog; the buttons keep to its bottom-right corner.
  OnInitDialog();
  AnchorControl(lista_, ANCLA_SUP_IZQ, ANCLA_INF_DER);
  for (QPushButton* boton : {examinar, b.aceptar, b.cancelar}) AnchorControl(boton, ANCLA_INF_DER);

  // Arrows and rows come first: the next two calls read flechas_ and filas_.
  flechas_ = ImagenesCabecera();
  filas_ = CargaConfiguraciones(eleccion_);
  PonImagenesCabeceraCfpCpt();
  LlenaListaCfpCpt();
}

void CElecCfpCptDlg::PonImagenesCabeceraCfpCpt() {
  const ORDEN_CFP_CPT& orden = OrdenCfpCpt();
  // Three columns take an arrow; the fourth, the format, has none.
  for (int c = 0; c < 3; ++c) {
    // Bit 0 is the direction and 2 is added for the sort column. A descending sort column gives 1
    // + 2 = 3, while an ascending column that is not the sort one gives 0.
    const int imagen = (orden.ascendente[c] ? 0 : 1) + (c == orden.columna ? 2 : 0);
    lista_->headerItem()->setIcon(c, flechas_[static_cast<std::size_t>(imagen)]);
  }
  // A title with its arrow is never cut, in any language.
  for (int c = 0; c < lista_->columnCount(); ++c) {
    // Widths grow here but do not shrink, so a column the user has widened keeps its width when a
    // click on a title brings the dialog back to this code.
    lista_->setColumnWidth(c, std::max(lista_->columnWidth(c), lista_->header()->sectionSizeHint(c)));
  }
}

// Rebuilds the list from filas_ in the current order. The selection is not kept: after each refill
// the first row shown is selected.
void CElecCfpCptDlg::LlenaListaCfpCpt() {
  lista_->clear();
  for (int i : OrdenaFilasCfpCpt(filas_, OrdenCfpCpt())) {
    const FILA_CFP_CPT& f = filas_[static_cast<std::size_t>(i)];
    if (f.valido != 1) continue;
    auto* item = new QTreeWidgetItem(lista_, {DeUtf8(f.identificador), DeUtf8(f.path), DeUtf8(f.modelos),
                                              QString::fromLatin1(NombreFormatoCfpCpt(f.formato))});
    item->setData(0, kRolFila, i);
  }
  if (lista_->topLevelItemCount() > 0) {
    lista_->setCurrentItem(lista_->topLevelItem(0));
    lista_->topLevelItem(0)->setSelected(true);
  }
  lista_->setFocus();
  // Called directly for the list that stays empty, where no selection signal need arrive, so that
  // OK ends up disabled.
  OnItemChangedLista();
}

void CElecCfpCptDlg::OnColumnClickLista(int columna) {
  // The dialog keeps no copy of the sort order. The click changes what OrdenCfpCpt returns, and
  // the two calls below read it from there, so they must come after.
  PulsaColumnaCfpCpt(OrdenCfpCpt(), columna);
  PonImagenesCabeceraCfpCpt();
  LlenaListaCfpCpt();
}

// Enables OK from the selected row, not from the current item. It serves two signals and the end
// of a refill, so it works out the state afresh and may run more than once for one change.
void CElecCfpCptDlg::OnItemChangedLista() {
  const QList<QTreeWidgetItem*> seleccion = lista_->selectedItems();
  bool valido = false;
  if (!seleccion.isEmpty()) {
    const int fila = seleccion.first()->data(0, kRolFila).toInt();
    valido = fila >= 0 && fila < static_cast<int>(filas_.size()) && filas_[static_cast<std::size_t>(fila)].valido == 1;
  }
  aceptar_->setEnabled(valido);
}

// The string is emptied first, so a path the caller left in it cannot pass for a choice. With no
// row selected the dialog still ends accepted, but with an empty path, which
// DialogoEleccionCfpCptQt reports as false.
void CElecCfpCptDlg::OnOK() {
  salida_->clear();
  const QList<QTreeWidgetItem*> seleccion = lista_->selectedItems();
  if (!seleccion.isEmpty()) {
    const int fila = seleccion.first()->data(0, kRolFila).toInt();
    if (fila >= 0 && fila < static_cast<int>(filas_.size())) *salida_ = filas_[static_cast<std::size_t>(fila)].path;
  }
  accept();
}

void CElecCfpCptDlg::OnCancel() {
  salida_->clear();
  reject();
}

// A file accepted in the file dialog closes the list dialog too, whatever row is selected. Without
// a TarsyCfg no starting folder is set and the choice is not noted there, but browsing still
// works.
void CElecCfpCptDlg::OnExaminar() {
  TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string carpeta = cfg != nullptr ? cfg->GetPathCfgs() : std::string();
  CFileCfpCptDialog dialogo(this, eleccion_, FiltroExaminarCfpCpt(eleccion_.tipo), carpeta);
  // Cancelling the file dialog leaves the list open and the caller's string untouched.
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
  const std::string elegido = QDir::toNativeSeparators(dialogo.selectedFiles().first()).toStdString();
  if (cfg != nullptr) cfg->SetPathCfgs(elegido.c_str());
  *salida_ = elegido;
  accept();
}

CFileCfpCptDialog::CFileCfpCptDialog(QWidget* padre, const ELECCION_CONFIGURACION& eleccion,
                                     const std::string& filtro, const std::string& carpeta)
    : QFileDialog(padre), eleccion_(eleccion) {
  // Must come first: the widgets looked up by name below, and the layout the pane is added to,
  // exist in Qt's own dialog and not in the system's.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  const QStringList filtros = FiltrosQt(filtro);
  if (!filtros.isEmpty()) setNameFilters(filtros);
  if (!carpeta.empty()) setDirectory(DeUtf8(carpeta));
  PreparaDialogoAbrir(this);

  // The identification pane below the standard controls.
  auto* panel = new QWidget(this);
  auto* rejilla = new QGridLayout(panel);
  rejilla->setContentsMargins(0, 6, 0, 0);
  // The message's label is not translated.
  const char* const etiquetas[4] = {TEXTO_ENTORNO("Path"), TEXTO_ENTORNO("Identificador"),
                                    TEXTO_ENTORNO("Modelos compatibles"), TEXTO_ENTORNO("Formato")};
  const int ancho = fontMetrics().averageCharWidth() * 40;
  for (int i = 0; i < 5; ++i) {
    auto* etiqueta = new QLabel(i < 4 ? Tr(etiquetas[i]) : QStringLiteral("..."), panel);
    PonIdControl(etiqueta, ID_ESTATICO);
    // The path, and a message that may name it, wrap to the dialog's width.
    auto* valor = new EtiquetaRuta(QString(), panel);
    // The ids run on from the path's: 702 for i = 0 up to 706 for the message at i = 4.
    PonIdControl(valor, IDC_VALOR_PATH_CFP_CPT + i);
    valor->setMinimumWidth(ancho);
    valor->setAutoFillBackground(true);
    valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette paleta = valor->palette();
    paleta.setColor(QPalette::Window, QColor(224, 224, 224));
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 255));
    valor->setPalette(paleta);
    valores_[i] = valor;
    rejilla->addWidget(etiqueta, i, 0);
    rejilla->addWidget(valor, i, 1);
  }
  rejilla->setColumnStretch(1, 1);
  if (auto* l = qobject_cast<QGridLayout*>(layout())) {
    // A new row under the existing ones, across all their columns.
    l->addWidget(panel, l->rowCount(), 0, 1, l->columnCount());
  }

  if (auto* nombre = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    connect(nombre, &QLineEdit::textChanged, this, &CFileCfpCptDialog::OnFileNameChange);
  }
  // A relative name is resolved against the current folder, so the same text may stand for another
  // file once the folder changes.
  connect(this, &QFileDialog::directoryEntered, this, [this] {
    TrazaPrintf("CFileCfpCptDialog::OnFolderChange ()");
    OnFileNameChange();
  });
  connect(this, &QFileDialog::filterSelected, this, [this] {
    TrazaPrintf("CFileCfpCptDialog::OnTypeChange ()");
    OnFileNameChange();
  });
  // Both calls go through valores_, so they have to follow the loop that fills it. The dialog
  // starts blank and refusing until a name is tested.
  LimpiaIdentificacion();
  PonAceptable(false);
}

// Full path of the name in the field, or empty when there is none. A relative name is joined to
// the current folder and its dots are resolved: "../b.cfp" seen from /datos/a gives /datos/b.cfp.
std::string CFileCfpCptDialog::PathEscrito() const {
  const auto* nombre = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString texto = nombre != nullptr ? nombre->text().trimmed() : QString();
  if (texto.isEmpty()) return {};
  const QString path = QDir::isAbsolutePath(texto) ? texto : directory().filePath(texto);
  return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdString();
}

void CFileCfpCptDialog::OnFileNameChange() {
  InvalidaValida(PathEscrito());
}

// Identifies the file and puts the result in the pane and the OK button together, so that both
// speak of the same path. An empty path is passed on like any other.
void CFileCfpCptDialog::InvalidaValida(const std::string& path) {
  const IDENTIFICACION_FICHERO_CFP_CPT r = IdentificaFicheroCfpCpt(path, eleccion_);
  for (int i = 0; i < 5; ++i) valores_[i]->PonRuta(DeUtf8(r.valores[i]));
  PonAceptable(r.aceptable);
}

void CFileCfpCptDialog::LimpiaIdentificacion() {
  for (EtiquetaRuta* v : valores_) v->PonRuta(QString());
}

// Keeps three things in step: the flag accept() relies on, the OK button and the colour of the
// message.
void CFileCfpCptDialog::PonAceptable(bool aceptable) {
  aceptable_ = aceptable;
  if (QPushButton* ok = Aceptar()) ok->setEnabled(aceptable);
  // The message in red while the file is refused.
  QLabel* mensaje = valores_[4];
  QPalette paleta = mensaje->palette();
  paleta.setColor(QPalette::WindowText, aceptable ? QColor(0, 0, 255) : QColor(255, 0, 0));
  mensaje->setPalette(paleta);
}

void CFileCfpCptDialog::accept() {
  // Tested again at the last moment, so that the decision does not rest on the result of an
  // earlier change.
  OnFileNameChange();
  if (!aceptable_) {
    QApplication::beep();
    return;
  }
  QFileDialog::accept();
}

// Turns a control id back into an index: 702 gives 0 and 706 gives 4, while an id outside that
// range gives null.
QLabel* CFileCfpCptDialog::Valor(int id) const {
  const int i = id - IDC_VALOR_PATH_CFP_CPT;
  return i >= 0 && i < 5 ? valores_[i] : nullptr;
}

// Null when the dialog has no button box or neither button, so callers must check the result.
QPushButton* CFileCfpCptDialog::Aceptar() const {
  const auto* caja = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (caja == nullptr) return nullptr;
  QPushButton* ok = caja->button(QDialogButtonBox::Open);
  return ok != nullptr ? ok : caja->button(QDialogButtonBox::Save);
}

bool DialogoEleccionCfpCptQt(const ELECCION_CONFIGURACION& eleccion, std::string* path) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || path == nullptr) return false;
  // Devices may be built away from the user-interface thread, which shows
  // the dialog while the builder waits.
  if (QThread::currentThread() != app->thread()) {
    bool elegido = false;
    QMetaObject::invokeMethod(
        app, [&] { elegido = DialogoEleccionCfpCptQt(eleccion, path); }, Qt::BlockingQueuedConnection);
    return elegido;
  }
  CElecCfpCptDlg dialogo(WidgetDeVentana(platform::MainWindow()), eleccion, path);
  // Being accepted is not enough, since OK with no row selected leaves the path empty.
  return dialogo.exec() == QDialog::Accepted && !path->empty();
}

void InstalaEleccionConfiguracion() {
  // The dialog is handed to EligeFicheroCfpCpt as a function, so that code needs no knowledge of
  // Qt.
  FijaEleccionConfiguracion([](const ELECCION_CONFIGURACION& eleccion, std::string* path) {
    return EligeFicheroCfpCpt(eleccion, path, DialogoEleccionCfpCptQt);
  });
}

void QuitaEleccionConfiguracion() {
  FijaEleccionConfiguracion(nullptr);
}
