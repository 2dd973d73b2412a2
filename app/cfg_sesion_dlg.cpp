/*
 * Builds and runs two dialogs that open sessions: one assigns device models to simulated link
 * addresses, the other picks an address for a session file. Each returns its choice through
 * pointers to the caller's variables, written from OnOK, so those must outlive the dialog.
 * DialogoEmular and DialogoComunicar own them, start them as nothing chosen, run the dialog and
 * open the session with the result. In the model dialog, data goes from the filter to the model
 * list, then to the detail labels and the assign button, and at last into the address items, whose
 * stored values OnOK collects.
 */
#include "app/cfg_sesion_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "widgets/controles.h"
#include "comms/dialogos_sbs.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/InfoVersion.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "platform/ui_host.h"

namespace {

QString DeUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The lists store an int under this role, with different meanings. In the model dialog the model
// list holds a position in modelos_, while the address list holds a catalogue index
// (MODELO_EMULACION::indice) or SIN_MODELO_LISTA; mixing the two would pick the wrong model. In
// the session dialog it is the address itself.
constexpr int kRolValor = Qt::UserRole;

// The address list: navy and white for the selected item, with an olive
// frame while the list has the focus; black on white for the others.
class DelegadoDirecciones : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the whole row without calling the base class, so icons, check marks or style colours
  // given to an item would not show.
  void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const bool seleccionado = (opcion.state & QStyle::State_Selected) != 0;
    p->save();
    p->fillRect(opcion.rect, seleccionado ? QColor(0, 0, 128) : Qt::white);
    if (seleccionado && (opcion.state & QStyle::State_HasFocus) != 0) {
      p->setPen(QColor(128, 128, 0));
      // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
      // so a row of 260 by 16 is drawn as 259 by 15 to keep the frame inside it.
      p->drawRect(opcion.rect.adjusted(0, 0, -1, -1));
    }
    p->setPen(seleccionado ? Qt::white : Qt::black);
    p->setFont(opcion.font);
    p->drawText(opcion.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, indice.data().toString());
    p->restore();
  }
};

QLabel* Etiqueta(QWidget* padre, int id, const QString& texto) {
  auto* l = new QLabel(texto, padre);
  PonIdControl(l, id);
  return l;
}

void Colorea(QLabel* l, const QColor& color) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
}

}  // namespace

// Keeps the indices pointer for OnOK and does not read the array, so every address starts free
// whatever the caller put there. The controls are created first, then filled, and connected last,
// so no handler runs half way through; the first refresh of the details is a direct call.
CDlgCfgEmu::CDlgCfgEmu(QWidget* padre, int32_t indices[kNumDireccionesSimuladas], bool* listo,
                       std::vector<MODELO_EMULACION> modelos, int32_t version_programa)
    : QDialog(padre), indices_(indices), modelos_(std::move(modelos)), version_programa_(version_programa) {
  TrazaPrintf("Entra CDlgCfgEmu::OnInitDialog()");
  *listo = true;
  PonIdControl(this, IDD_CFG_EMU);
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Emular")));

  const QFont fija = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  ASERCION_TEXTO(fija.fixedPitch() || !fija.family().isEmpty(), "result == TRUE");

  auto* principal = new QVBoxLayout(this);
  principal->addWidget(Etiqueta(this, 1017, QStringLiteral(TEXTO_ENTORNO("Emulación"))));
  auto* rejilla = new QGridLayout();
  auto* cab_modelos = new QHBoxLayout();
  cab_modelos->addWidget(Etiqueta(this, 1026, QStringLiteral(TEXTO_ENTORNO("Modelos"))));
  cab_modelos->addWidget(Etiqueta(this, IDC_NUM_MODELOS_EMU, QString()));
  cab_modelos->addStretch(1);
  rejilla->addLayout(cab_modelos, 0, 0);
  rejilla->addWidget(Etiqueta(this, 1024, QStringLiteral(TEXTO_ENTORNO("Direcciones"))), 0, 2);
  filtro_ = new QLineEdit(this);
  PonIdControl(filtro_, IDC_FILTRO_EMU);
  filtro_->setMaxLength(30);
  rejilla->addWidget(filtro_, 1, 0);
  modelos_lista_ = new QListWidget(this);
  PonIdControl(modelos_lista_, IDC_MODELOS_EMU);
  modelos_lista_->setMinimumWidth(260);
  rejilla->addWidget(modelos_lista_, 2, 0);
  auto* flechas = new QVBoxLayout();
  asigna_ = new QPushButton(QStringLiteral(">"), this);
  PonIdControl(asigna_, IDC_ASIGNA_EMU);
  auto* quita = new QPushButton(QStringLiteral("<"), this);
  PonIdControl(quita, IDC_QUITA_EMU);
  flechas->addStretch(1);
  flechas->addWidget(asigna_);
  flechas->addWidget(quita);
  flechas->addStretch(1);
  rejilla->addLayout(flechas, 2, 1);
  direcciones_ = new QListWidget(this);
  PonIdControl(direcciones_, IDC_DIRECCIONES_EMU);
  direcciones_->setItemDelegate(new DelegadoDirecciones(direcciones_));
  direcciones_->setMinimumWidth(260);
  // The address list spans the filter's row and the model list's row, so both columns end at the
  // same height.
  rejilla->addWidget(direcciones_, 1, 2, 2, 1);
  principal->addLayout(rejilla, 1);

  auto* detalles = new QGridLayout();
  const std::pair<int, const char*> etiquetas[] = {
      {1028, TEXTO_ENTORNO("Ident.:")}, {1125, TEXTO_ENTORNO("Ver.:")}, {1029, TEXTO_ENTORNO("Setara mínimo:")},
      {1027, TEXTO_ENTORNO("Path:")},   {1030, TEXTO_ENTORNO("Setara versión:")}};
  // Paired by position with etiquetas: row 3, for instance, joins label 1027 with IDC_PATH_EMU. A
  // new row must go into both arrays and into the loop's count.
  const int valores[] = {IDC_IDENT_EMU, IDC_VER_EMU, IDC_VERSION_MINIMA_EMU, IDC_PATH_EMU, IDC_VERSION_PROGRAMA_EMU};
  for (int i = 0; i < 5; ++i) {
    detalles->addWidget(Etiqueta(this, etiquetas[i].first, QString::fromUtf8(etiquetas[i].second)), i, 0);
    detalles->addWidget(Etiqueta(this, valores[i], QString()), i, 1);
  }
  principal->addLayout(detalles);
  for (int id : {IDC_IDENT_EMU, IDC_VERSION_MINIMA_EMU, IDC_VERSION_PROGRAMA_EMU}) Valor(id)->setFont(fija);
  Colorea(Valor(IDC_PATH_EMU), QColor(0, 0, 255));
  Colorea(Valor(IDC_IDENT_EMU), QColor(128, 0, 0));
  Colorea(Valor(IDC_VER_EMU), QColor(128, 0, 0));
  // Path, identifier and version are for support: hidden until asked for.
  for (int id : {1027, IDC_PATH_EMU, 1028, IDC_IDENT_EMU, 1125, IDC_VER_EMU}) MuestraItem(this, id, false);
  // The version is an integer with two decimals: 305 gives 305 / 100 = 3 and 305 % 100 = 5, shown
  // as "3.05".
  Valor(IDC_VERSION_PROGRAMA_EMU)->setText(QString::asprintf("%d.%02d", version_programa_ / 100, version_programa_ % 100));

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);
  TraduceVentana(this);

  for (int d = 0; d < kNumDireccionesSimuladas; ++d) {
    auto* item = new QListWidgetItem(QString::number(d), direcciones_);
    item->setData(kRolValor, SIN_MODELO_LISTA);
  }
  // A current address from the start gives the assign button a target before the user touches the
  // list.
  direcciones_->setCurrentRow(0);
  std::vector<int> todos;
  for (std::size_t i = 0; i < modelos_.size(); ++i) todos.push_back(static_cast<int>(i));
  LlenaModelos(todos);
  if (QFontDatabase::families().contains(QStringLiteral("Consolas"))) {
    const QFont consolas(QStringLiteral("Consolas"), 9);
    for (QWidget* w : std::initializer_list<QWidget*>{filtro_, modelos_lista_, direcciones_}) w->setFont(consolas);
  }
  // LlenaModelos blocks the list's signals and nothing is connected yet, so the details of the
  // first model have to be asked for here.
  OnSelchangeModelo();
  resize(640, 520);

  // textEdited fires for the user's typing only, so the setText in OnChangeFiltro does not call
  // the handler again.
  connect(filtro_, &QLineEdit::textEdited, this, &CDlgCfgEmu::OnChangeFiltro);
  connect(modelos_lista_, &QListWidget::currentRowChanged, this, &CDlgCfgEmu::OnSelchangeModelo);
  connect(modelos_lista_, &QListWidget::itemDoubleClicked, this, &CDlgCfgEmu::OnDblclkModelo);
  connect(direcciones_, &QListWidget::itemDoubleClicked, this, &CDlgCfgEmu::OnQuita);
  connect(asigna_, &QPushButton::clicked, this, &CDlgCfgEmu::OnAsigna);
  connect(quita, &QPushButton::clicked, this, &CDlgCfgEmu::OnQuita);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgCfgEmu::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
  TrazaPrintf("Sale CDlgCfgEmu::OnInitDialog()");
}

// Looks the label up by its control id. Callers use the result without testing it, so the id must
// belong to a QLabel already created in this dialog.
QLabel* CDlgCfgEmu::Valor(int id) const {
  return qobject_cast<QLabel*>(ItemDialogo(const_cast<CDlgCfgEmu*>(this), id));
}

// Shows the models at the given positions of modelos_, in that order, and selects the first. An
// empty vector leaves the list with no current item, which ModeloSeleccionado reports as null.
void CDlgCfgEmu::LlenaModelos(const std::vector<int>& posiciones) {
  // Without the blocker, clear() and setCurrentRow() would refresh the details in the middle of
  // the refill; the caller runs OnSelchangeModelo once afterwards instead.
  const QSignalBlocker bloqueo(modelos_lista_);
  modelos_lista_->clear();
  for (int i : posiciones) {
    auto* item = new QListWidgetItem(DeUtf8(modelos_[static_cast<std::size_t>(i)].nombre), modelos_lista_);
    item->setData(kRolValor, i);
  }
  if (modelos_lista_->count() > 0) modelos_lista_->setCurrentRow(0);
  Valor(IDC_NUM_MODELOS_EMU)->setText(QStringLiteral("(%1)").arg(modelos_lista_->count()));
}

// The row shown is not the position in modelos_ once a filter is on, so the position is read from
// the item. The pointer refers to an element of modelos_ and holds only while that vector is
// unchanged.
const MODELO_EMULACION* CDlgCfgEmu::ModeloSeleccionado() const {
  const QListWidgetItem* item = modelos_lista_->currentItem();
  if (item == nullptr) return nullptr;
  return &modelos_[static_cast<std::size_t>(item->data(kRolValor).toInt())];
}

// The filter function decides both the text that stays in the field and the models that match it.
// The text is written back each time, and the cursor goes to its end.
void CDlgCfgEmu::OnChangeFiltro(const QString& texto) {
  const RESULTADO_FILTRO r = CambiaFiltroModelos(&estado_filtro_, texto.toStdString(), modelos_);
  filtro_->setText(DeUtf8(r.texto));
  filtro_->setCursorPosition(static_cast<int>(filtro_->text().size()));
  // When the filter reports the text as restored, the list, its selection and the details stay as
  // they were.
  if (r.restaurado) return;
  LlenaModelos(r.modelos);
  OnSelchangeModelo();
}

// Brings the detail labels and the assign button into line with the current model. With none, as
// after a filter that matches nothing, the four model labels are emptied and the button is
// disabled.
void CDlgCfgEmu::OnSelchangeModelo() {
  const MODELO_EMULACION* m = ModeloSeleccionado();
  if (m == nullptr) {
    for (int id : {IDC_PATH_EMU, IDC_IDENT_EMU, IDC_VER_EMU, IDC_VERSION_MINIMA_EMU}) Valor(id)->clear();
    asigna_->setEnabled(false);
    return;
  }
  std::string primero, segundo;
  TextoIdentificadorModelo(m->identificador, &primero, &segundo);
  Valor(IDC_PATH_EMU)->setText(DeUtf8(m->path));
  Valor(IDC_IDENT_EMU)->setText(DeUtf8(primero));
  Valor(IDC_VER_EMU)->setText(DeUtf8(segundo));
  Valor(IDC_VERSION_MINIMA_EMU)->setText(DeUtf8(TextoVersionModelo(m->version_minima)));
  const bool asignable = ModeloAsignable(version_programa_, m->version_minima);
  // Blue when this program's version can take the model, red when it cannot; the same result
  // enables the button.
  Colorea(Valor(IDC_VERSION_MINIMA_EMU), asignable ? QColor(0, 0, 255) : QColor(255, 0, 0));
  asigna_->setEnabled(asignable);
}

// Rebuilds the row's text from its stored value, so it must be called after each change of that
// value. Address 4 holding catalogue index 17 becomes "4 - " and the name of the model whose
// indice is 17; a free address, or an index not found in modelos_, shows only "4".
void CDlgCfgEmu::PonTextoDireccion(int direccion) {
  QListWidgetItem* item = direcciones_->item(direccion);
  const int valor = item->data(kRolValor).toInt();
  QString texto = QString::number(direccion);
  // The address holds the catalogue index; the list may show only part of it.
  for (const MODELO_EMULACION& m : modelos_) {
    if (valor != SIN_MODELO_LISTA && m.indice == valor) {
      texto += QStringLiteral(" - ") + DeUtf8(m.nombre);
      break;
    }
  }
  item->setText(texto);
}

// Replaces whatever the current address held. The version is tested again here because
// OnDblclkModelo also comes this way, not only the button that gets disabled.
void CDlgCfgEmu::OnAsigna() {
  const MODELO_EMULACION* m = ModeloSeleccionado();
  const int d = direcciones_->currentRow();
  if (m == nullptr || d < 0 || !ModeloAsignable(version_programa_, m->version_minima)) return;
  direcciones_->item(d)->setData(kRolValor, m->indice);
  PonTextoDireccion(d);
}

void CDlgCfgEmu::OnQuita() {
  const int d = direcciones_->currentRow();
  if (d < 0) return;
  direcciones_->item(d)->setData(kRolValor, SIN_MODELO_LISTA);
  PonTextoDireccion(d);
}

// Gives the model to the lowest free address and makes that row current, as OnAsigna works on the
// current row. With 0 and 1 taken and 2 free it goes to 2; with none free nothing changes.
void CDlgCfgEmu::OnDblclkModelo() {
  const MODELO_EMULACION* m = ModeloSeleccionado();
  if (m == nullptr || !ModeloAsignable(version_programa_, m->version_minima)) return;
  for (int d = 0; d < direcciones_->count(); ++d) {
    if (direcciones_->item(d)->data(kRolValor).toInt() == SIN_MODELO_LISTA) {
      direcciones_->setCurrentRow(d);
      OnAsigna();
      return;
    }
  }
}

// Items are read in row order, which is address order because the constructor adds them from 0
// upwards, so position d of the vector belongs to address d.
void CDlgCfgEmu::OnOK() {
  std::vector<int32_t> valores;
  for (int d = 0; d < direcciones_->count(); ++d) {
    bool ok = false;
    const int32_t v = direcciones_->item(d)->data(kRolValor).toInt(&ok);
    ASERCION_TEXTO(ok, "valor != LB_ERR");
    valores.push_back(ok ? v : SIN_MODELO);
  }
  AsignacionDeLista(valores, indices_);
  accept();
}

void CDlgCfgEmu::MuestraDetalles() {
  for (int id : {1027, IDC_PATH_EMU, 1028, IDC_IDENT_EMU, 1125, IDC_VER_EMU}) MuestraItem(this, id, true);
}

void CDlgCfgEmu::mouseDoubleClickEvent(QMouseEvent* evento) {
  const Qt::KeyboardModifiers acorde = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
  // All three keys must be down; masking first lets other modifiers, such as the keypad's, be
  // present without spoiling the match.
  if ((evento->modifiers() & acorde) == acorde) MuestraDetalles();
  QDialog::mouseDoubleClickEvent(evento);
}

// Reads the session file before building anything and reports through listo whether that worked.
// The window is built in either case, so the caller must test listo before running it.
CDlgCfgSes::CDlgCfgSes(QWidget* padre, const std::string& path, uint8_t mascara[32], int* direccion, bool* hilos,
                       bool* listo)
    : QDialog(padre), cfg_(LeeCfgSesion(path)), mascara_(mascara), direccion_(direccion), hilos_(hilos) {
  *listo = cfg_.listo;
  PonIdControl(this, IDD_CFG_SES);
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Comunicar")));
  auto* principal = new QVBoxLayout(this);
  char texto[65];
  // strncpy adds no terminator when the source fills all 64 characters, so the 65th byte is set by
  // hand.
  std::strncpy(texto, cfg_.sbs.texto_subestacion, 64);
  texto[64] = '\0';
  auto* titulo = Etiqueta(this, IDC_TEXTO_CFG_SES, QString::fromUtf8(texto));
  principal->addWidget(titulo);
  auto* rejilla = new QGridLayout();
  rejilla->addWidget(Etiqueta(this, 1026, QStringLiteral(TEXTO_ENTORNO("Vista Previa"))), 0, 0);
  rejilla->addWidget(Etiqueta(this, 1024, QStringLiteral(TEXTO_ENTORNO("Direcciones"))), 0, 1);
  vista_previa_ = new QPlainTextEdit(this);
  PonIdControl(vista_previa_, IDC_VISTA_PREVIA_CFG_SES);
  vista_previa_->setReadOnly(true);
  vista_previa_->setLineWrapMode(QPlainTextEdit::NoWrap);
  vista_previa_->setPlainText(QString::fromStdString(VistaPreviaSbs(cfg_.contenido)));
  vista_previa_->setMinimumWidth(380);
  rejilla->addWidget(vista_previa_, 1, 0);
  direcciones_ = new QListWidget(this);
  PonIdControl(direcciones_, IDC_DIRECCIONES_CFG_SES);
  direcciones_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (int d = 0; d < kNumDireccionesSimuladas; ++d) {
    auto* item = new QListWidgetItem(QString::number(d), direcciones_);
    item->setData(kRolValor, d);
  }
  direcciones_->setCurrentRow(0);
  direcciones_->setMaximumWidth(120);
  rejilla->addWidget(direcciones_, 1, 1);
  principal->addLayout(rejilla, 1);
  hilos_check_ = new QCheckBox(QStringLiteral(TEXTO_ENTORNO("H&ilos")), this);
  PonIdControl(hilos_check_, IDC_HILOS_CFG_SES);
  auto* botones = new QHBoxLayout();
  botones->addWidget(hilos_check_);
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);
  TraduceVentana(this);
  resize(560, 420);
  direcciones_->setFocus();

  connect(b.aceptar, &QPushButton::clicked, this, &CDlgCfgSes::OnOK);
  // Cancel ends with -1 rather than the usual 0; the caller only compares the result with
  // Accepted, so both count as not accepted.
  connect(b.cancelar, &QPushButton::clicked, this, [this] { done(-1); });
  connect(direcciones_, &QListWidget::itemDoubleClicked, this, &CDlgCfgSes::OnOK);
}

// Collects the selected addresses, in ascending order, and lets AceptaDireccionesCfgSesion judge
// them against the file and receive the mask. If it refuses, a message is shown, the dialog stays
// open, and the address and threads outputs are not written.
void CDlgCfgSes::OnOK() {
  std::vector<int> elegidas;
  for (int d = 0; d < direcciones_->count(); ++d) {
    if (direcciones_->item(d)->isSelected()) elegidas.push_back(direcciones_->item(d)->data(kRolValor).toInt());
  }
  if (!AceptaDireccionesCfgSesion(cfg_, elegidas, mascara_)) {
    MensajeBox("%s", Traduce(TEXTO_ENTORNO("Seleccione una única dirección")));
    return;
  }
  *direccion_ = elegidas.empty() ? -1 : elegidas.front();
  *hilos_ = hilos_check_->isChecked();
  accept();
}

// Returns false without a session if the file could not be read, the dialog was not accepted, or
// it was accepted with no address, which OnOK reports as -1. The dialog object stays alive until
// the session call has returned, since the call takes its configuration from it.
bool DialogoComunicar(QWidget* padre, const std::string& path) {
  uint8_t mascara[32] = {};
  int direccion = -1;
  bool hilos = false, listo = false;
  CDlgCfgSes dlg(padre, path, mascara, &direccion, &hilos, &listo);
  if (!listo) return false;
  if (dlg.exec() != QDialog::Accepted || direccion < 0) return false;
  return AbreSesionComunicacion(dlg.Cfg().sbs, path.c_str(), 256, mascara, hilos ? 1 : 0, TeclasEspeciales() ? 1 : 0,
                                false, nullptr);
}

// Fills indices, one entry per simulated address, either from the companion profile or from the
// dialog, and opens the session with it. Cancelling the dialog returns false silently; accepting
// it with no address assigned shows a message first.
bool DialogoEmular(QWidget* padre) {
  int32_t indices[kNumDireccionesSimuladas];
  // Every entry must start as SIN_MODELO, since the check before opening counts any other value as
  // a chosen model.
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  const TarsyFendral* fendral = TarsyFendralPrograma();
  const char* perfil = fendral != nullptr ? fendral->GetPerfilCSV() : nullptr;
  bool con_dialogo = true;
  if (perfil != nullptr && perfil[0] != '\0') {
    TrazaPrintf("\tp_perfil_fendral=%s", perfil);
    const int32_t i = IndicePerfilCompanero(perfil);
    if (i != SIN_MODELO) {
      // The companion tool's profile is installed: it is emulated at address
      // 0 without asking.
      TrazaPrintf("Emul fendral, p_perfil_fendral=%s, i=%d", perfil, i);
      indices[0] = i;
      con_dialogo = false;
    } else {
      // A profile that is named but not found is announced, and con_dialogo stays true, so the
      // user goes on to choose by hand.
      platform::CurrentUiHost().Beep();
      MensajeBox("%s ?", perfil);
    }
  }
  if (con_dialogo) {
    bool listo = false;
    // The dialog lives only in this block, so it is destroyed before the session opens. perfil may
    // be null or empty here, or name a profile that was not found.
    CDlgCfgEmu dlg(padre, indices, &listo, ModelosEmulacion(perfil), VersionPrograma());
    if (dlg.exec() != QDialog::Accepted) return false;
  }
  if (std::none_of(std::begin(indices), std::end(indices), [](int32_t i) { return i != SIN_MODELO; })) {
    MensajeBox("%s", Traduce("No hay direciones seleccionadas"));
    return false;
  }
  TrazaPrintf("Inic AbreSesion");
  // Texts the new devices bring that the language files lack are written
  // out for the translators.
  ActivaCapturaTextos();
  const bool abierta = AbreSesion(indices, TeclasEspeciales() ? SES_SIMULACION : SES_EMULACION, false);
  // Runs whether or not the session opened, so the texts captured during a failed attempt are also
  // written out.
  GuardaTextosNuevos();
  if (abierta) TrazaPrintf("Fin AbreSesion");
  return abierta;
}
