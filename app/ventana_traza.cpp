/*
 * Two parts share this code: a live trace window and a dialog that shows the trace log. Trace
 * output reaches the window through one process-wide bridge, which the installed factory hands out
 * and whose mutex guards the window pointer; text from other threads is queued to the window's own
 * thread. The dialog loads the log once as it is built, can mail it, and turns a double-click on
 * selected hex digits into a raw frame sent on the first listed device's session.
 * InstalaVentanaTraza must run before the factory can supply a window, and QuitaVentanaTraza takes
 * the factory away before it deletes that window.
 */
#include "app/ventana_traza.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/tramas_ft12.h"
#include "core/IMapi.h"
#include "core/TarsyCfg.h"
#include "platform/ini_file.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/ui_host.h"
#include "sessions/lista_sesiones.h"

namespace {

constexpr int kMaxCaracteres = 1000;

// What the trace keeps: it lives as long as the process, so the trace never
// holds a window that has gone; the window itself ends with the program.
class PuenteVentanaTraza : public VentanaTraza {
 public:
  // The lock is held for the whole call, so QuitaVentanaTraza, which must take it to clear the
  // pointer, cannot delete the window in the middle of a write. The mutex is not recursive:
  // nothing the window does here may come back through the bridge on the same thread. Without a
  // window the text is dropped.
  void Escribe(const std::string& texto) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ventana_ != nullptr) ventana_->Escribe(texto);
  }
  void Restaura() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ventana_ != nullptr) ventana_->Restaura();
  }
  VentanaTrazaQt* Ventana() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ventana_;
  }
  void Fija(VentanaTrazaQt* ventana) {
    std::lock_guard<std::mutex> lock(mutex_);
    ventana_ = ventana;
  }

 private:
  std::mutex mutex_;
  VentanaTrazaQt* ventana_ = nullptr;
};

PuenteVentanaTraza& Puente() {
  // Allocated and never freed, so a trace written while static objects are being destroyed still
  // finds a valid mutex.
  static auto* puente = new PuenteVentanaTraza();
  return *puente;
}

}  // namespace

VentanaTrazaQt::VentanaTrazaQt() : QWidget(nullptr, Qt::Window), edit_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Tracer"));
  // Together with closeEvent this keeps the user from closing the window; it goes when
  // QuitaVentanaTraza deletes it.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  edit_->setReadOnly(true);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->addWidget(edit_);
  setGeometry(200, 200, 600, 400);
}

// Callable from any thread. The text is converted to a QString first, so a queued call owns its
// copy and the caller's string may go at once.
void VentanaTrazaQt::Escribe(const std::string& texto) {
  const QString q = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
  if (QThread::currentThread() == thread()) {
    Anade(q);
    return;
  }
  // Widgets may be touched only on their own thread. The caller does not wait, and Qt drops calls
  // still queued when the window is destroyed.
  QMetaObject::invokeMethod(this, [this, q] { Anade(q); }, Qt::QueuedConnection);
}

void VentanaTrazaQt::Anade(const QString& texto) {
  QString contenido = edit_->toPlainText();
  // The limit is tested before the new text is added, so the window can hold more than 1000
  // characters for a while: 990 plus 50 shows 1040, and the next write starts from empty.
  if (contenido.size() > kMaxCaracteres) contenido.clear();
  QString nuevo = texto;
  nuevo.remove(QLatin1Char('\r'));
  contenido += nuevo;
  edit_->setPlainText(contenido);
  // The count is taken after carriage returns are removed and after any clearing, so it is what
  // the window holds now, not a running total.
  setWindowTitle(
      QString::fromStdString(Formato(TraduceFormato("Tracer: %d caracteres"), static_cast<int>(contenido.size()))));
  QScrollBar* barra = edit_->verticalScrollBar();
  // setPlainText puts the view back at the top, so it is scrolled down again to the newest text.
  barra->setValue(barra->maximum());
}

void VentanaTrazaQt::Restaura() {
  auto restaura = [this] {
    showNormal();
    raise();
    activateWindow();
  };
  if (QThread::currentThread() == thread()) restaura();
  else QMetaObject::invokeMethod(this, restaura, Qt::QueuedConnection);
}

void VentanaTrazaQt::closeEvent(QCloseEvent* evento) {
  evento->ignore();
}

void InstalaVentanaTraza() {
  // The factory's bool argument plays no part. Each successful call also brings the window to the
  // front, from whichever thread it comes.
  FijaFabricaVentanaTraza([](bool) -> VentanaTraza* {
    // The window is made by the user-interface thread only.
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no widget can be made, so the caller gets no trace window.
    if (app == nullptr) return nullptr;
    if (Puente().Ventana() == nullptr) {
      // Another thread gets null until the user-interface thread has made the window; from then on
      // it gets the bridge too.
      if (QThread::currentThread() != app->thread()) return nullptr;
      Puente().Fija(new VentanaTrazaQt());
    }
    Puente().Restaura();
    return &Puente();
  });
}

void QuitaVentanaTraza() {
  // The order matters: with the factory gone no later request can make a new window, and with the
  // pointer cleared no writer can reach the old one when it is deleted. Call it on the window's
  // thread.
  FijaFabricaVentanaTraza(nullptr);
  VentanaTrazaQt* ventana = Puente().Ventana();
  Puente().Fija(nullptr);
  delete ventana;
}

VentanaTrazaQt* VentanaTrazaPrograma() {
  return Puente().Ventana();
}

// ---- The status bar's trace buttons and the trace viewer ----

namespace {

constexpr const char* kAsuntoCorreo = "Setara TraceLog";
constexpr long kPausaEnvioPropioMs = 200;
constexpr int kMaxDigitosPropios = 2047;
// Dialog 308's 320 x 214 dialog units in pixels of the usual dialog font.
constexpr int kAnchoPlantillaVerLogs = 480;
constexpr int kAltoPlantillaVerLogs = 348;

}  // namespace

std::string DireccionSoporte() {
  TarsyCfg* cfg = ObtenTarsyCfg();
  std::optional<std::string> valor;
  if (cfg != nullptr) valor = cfg->Ini().Get("APLICACIONES", "soporte");
  std::string direccion = valor.value_or("");
  // One pair of matching quotes is removed. The length test keeps a lone quote character from
  // counting as both ends, and a value of just two quotes becomes empty and so gives the default.
  if (direccion.size() >= 2 && (direccion.front() == '"' || direccion.front() == '\'') &&
      direccion.back() == direccion.front()) {
    direccion = direccion.substr(1, direccion.size() - 2);
  }
  // An empty key would send the trace nowhere.
  return direccion.empty() ? kDireccionSoporteDefecto : direccion;
}

void OnCasillaLogs(int estado) {
  TarsyCfg* cfg = ObtenTarsyCfg();
  const char* path = cfg != nullptr ? cfg->GetPathTraceLog() : "";
  if (estado == Qt::Checked) {
    ActivaTraza(true, path);
  } else if (estado == Qt::Unchecked) {
    ActivaTraza(false, path);
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
}

std::string TextoTamanoTraza(std::size_t bytes) {
  return Formato("%s, %d BYTES", "_TraceLog.txt", static_cast<int>(bytes));
}

ResultadoEnvioPropio EnviaMensajePropio(const std::string& seleccion,
                                        const std::function<void(const std::string&)>& pon_titulo) {
  std::string digitos = seleccion;
  // The filter works in the string's own buffer, so the length is then taken again from the
  // terminator it leaves.
  DejaSoloHex(digitos.data());
  digitos.resize(std::strlen(digitos.c_str()));
  if (digitos.size() > static_cast<std::size_t>(kMaxDigitosPropios)) digitos.resize(kMaxDigitosPropios);
  if (digitos.empty()) {
    platform::CurrentUiHost().Beep();
    return ResultadoEnvioPropio::kSinDigitos;
  }
  if (digitos.size() % 2 != 0) {
    platform::CurrentUiHost().Beep();
    MensajeBox("Enviar %s   ?!", digitos.c_str());
    return ResultadoEnvioPropio::kImpar;
  }
  // Two digits make one byte: "1A2B" has four digits and gives the two bytes 1A and 2B.
  std::vector<uint8_t> bytes(digitos.size() / 2);
  HexABytes(digitos.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  std::vector<LOGICAL_DEVICE*> equipos;
  RecorreLDsSesiones(&equipos, CualquierLD);
  DatosCom* datos = nullptr;
  // The frame goes out on the session of the first device listed. Each pointer is tested before
  // the next is followed, and datos stays null if one is missing.
  if (!equipos.empty() && equipos.front()->p_ses != nullptr && equipos.front()->p_ses->p_ses_int != nullptr) {
    datos = &equipos.front()->p_ses->p_ses_int->datos_com;
  }
  // A password frame typed by hand is no more readable in the trace than one
  // the program sends; neither is anything on an encrypted line.
  const bool oculta = EsTramaClave(bytes.data(), static_cast<int>(bytes.size())) ||
                      (datos != nullptr && datos->tipo_de_Comunicacion == COM_LAN_TLS);
  TrazaPrintf("Mensaje propio:%s", oculta ? "*" : digitos.c_str());
  ASERCION_TEXTO(!equipos.empty(), "ListLDs_sf.size() > 0");
  // The message has already been traced by now, so the trace shows it even when there is no
  // session to send it on.
  if (datos == nullptr) return ResultadoEnvioPropio::kSinSesion;

  const std::string texto = Traduce("Mensage propio");
  TextoEstado(-1, -1, texto.c_str());
  if (pon_titulo) pon_titulo(texto);
  const bool confirmado = procome_30s_send_confirm_reintentos(datos, bytes.data(), static_cast<int>(bytes.size()));
  EsperaTicks(kPausaEnvioPropioMs);
  BorraTextoEstado();
  // An empty text tells the callback to put its own title back, as OnDobleClick does.
  if (pon_titulo) pon_titulo(std::string());
  return confirmado ? ResultadoEnvioPropio::kEnviado : ResultadoEnvioPropio::kNoConfirmado;
}

bool EnviaTrazaPorCorreo(const std::string& path) {
  CIMapi correo;
  correo.Para(DireccionSoporte().c_str());
  correo.Adjunta(path.c_str(), nullptr);
  correo.asunto = kAsuntoCorreo;
  return correo.Envia();
}

CVerLogsDialog::CVerLogsDialog(QWidget* padre, bool color, const std::string& path)
    : CResizableDialog(padre), path_(path) {
  setObjectName(QStringLiteral("dlg_%1").arg(IDD_VER_LOGS));
  setWindowIcon(IconoAplicacion());
  estatico_ = new QLabel(this);
  estatico_->setObjectName(QStringLiteral("id_%1").arg(ID_ESTATICO_LOGS));
  rich_ = new QPlainTextEdit(this);
  rich_->setObjectName(QStringLiteral("id_%1").arg(ID_RICH_LOGS));
  rich_->setReadOnly(true);
  rich_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only, yet the text stays selectable for the raw send.
  rich_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fuente.setFamilies({QStringLiteral("Courier New"), fuente.family()});
  // Qt gives a size of -1 for a font set in pixels; such a font keeps its size.
  if (fuente.pointSizeF() > 0) fuente.setPointSizeF(fuente.pointSizeF() + 2);
  rich_->setFont(fuente);
  // Mouse events of a scrolling text widget arrive at its viewport, so a filter on the edit itself
  // would not see the clicks.
  rich_->viewport()->installEventFilter(this);
  mail_ = new QPushButton(QString::fromUtf8(Traduce("Mail  Vantor")), this);
  mail_->setObjectName(QStringLiteral("id_%1").arg(ID_MAIL_LOGS));
  salir_ = new QPushButton(QString::fromUtf8(Traduce("Salir")), this);
  salir_->setObjectName(QStringLiteral("id_1"));
  connect(mail_, &QPushButton::clicked, this, [this] { OnMail(); });
  connect(salir_, &QPushButton::clicked, this, [this] { accept(); });

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(estatico_);
  capa->addWidget(rich_, 1);
  auto* botones = new QHBoxLayout();
  botones->addStretch(1);
  botones->addWidget(mail_);
  botones->addWidget(salir_);
  capa->addLayout(botones);
  // The template's size is the smallest the viewer may take.
  resize(kAnchoPlantillaVerLogs, kAltoPlantillaVerLogs);
  OnInitDialog();
  AnchorControl(estatico_, ANCLA_SUP_IZQ, ANCLA_SUP_DER);
  AnchorControl(rich_, ANCLA_SUP_IZQ, ANCLA_INF_DER);
  AnchorControl(mail_, ANCLA_INF_DER);
  AnchorControl(salir_, ANCLA_INF_DER);

  TarsyCfg* cfg = ObtenTarsyCfg();
  if (path_.empty() && cfg != nullptr) path_ = cfg->GetPathTraceLog();
  titulo_ = QString::fromUtf8(path_.c_str());
  setWindowTitle(titulo_);
  // The size label and the text come from this single read, so they agree even if the log grows
  // while the dialog is open.
  const std::string texto = LeeFichero(path_.c_str());
  estatico_->setText(QString::fromUtf8(TextoTamanoTraza(texto.size()).c_str()));
  CargaTrazasEnVentana(rich_, QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())), color);

  // Placed in the work area with a tenth of it left free on every side.
  if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
    const QRect area = pantalla->availableGeometry();
    const int mx = area.width() / 10;
    const int my = area.height() / 10;
    // For a work area of 1920 by 1040 the margins are 192 and 104, which leaves a window of 1536
    // by 832.
    setGeometry(area.adjusted(mx, my, -mx, -my));
  }
  // The end of the trace, with some lines above it.
  rich_->moveCursor(QTextCursor::End);
  QTextCursor cursor = rich_->textCursor();
  cursor.movePosition(QTextCursor::Up, QTextCursor::MoveAnchor, 16);
  rich_->setTextCursor(cursor);
  rich_->ensureCursorVisible();
}

void CVerLogsDialog::OnMail() {
  EnviaTrazaPorCorreo(path_);
}

void CVerLogsDialog::OnDobleClick() {
  const std::string seleccion = seleccion_previa_.toStdString();
  EnviaMensajePropio(seleccion, [this](const std::string& texto) {
    setWindowTitle(texto.empty() ? titulo_ : QString::fromUtf8(texto.c_str()));
  });
}

bool CVerLogsDialog::eventFilter(QObject* objeto, QEvent* evento) {
  const bool pulsa = evento->type() == QEvent::MouseButtonPress;
  const bool doble = evento->type() == QEvent::MouseButtonDblClick;
  if (objeto == rich_->viewport() && (pulsa || doble)) {
    // The first click of a double-click clears the selection: keep the one
    // it had, and take the double-click before the edit selects a word.
    // The events' own times tell the clicks of one double-click apart.
    const uint64_t ahora = static_cast<QMouseEvent*>(evento)->timestamp();
    const uint64_t intervalo = static_cast<uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // With an interval of 400 ms, a press at 1000 stores the selection and a double-click at 1200
    // is its continuation, so the stored selection stays. The test for ahora not being earlier
    // comes first because the unsigned subtraction would otherwise wrap to a huge value.
    const bool seguida = hay_pulsacion_ && ahora >= tiempo_pulsacion_ && ahora - tiempo_pulsacion_ <= intervalo;
    if (!seguida) seleccion_previa_ = rich_->textCursor().selectedText();
    if (pulsa) {
      if (!seguida) tiempo_pulsacion_ = ahora;
      hay_pulsacion_ = true;
      return QDialog::eventFilter(objeto, evento);
    }
    // Forgetting the press makes the next click start afresh and store the selection again.
    hay_pulsacion_ = false;
    OnDobleClick();
    return true;
  }
  return QDialog::eventFilter(objeto, evento);
}

void OnResetLogs() {
  BorraFicheroTraza();
}

void OnVerLogs(QWidget* padre) {
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  CVerLogsDialog dialogo(padre, TeclasEspeciales());
  dialogo.exec();
}
