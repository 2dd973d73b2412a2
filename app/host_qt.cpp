#include "app/host_qt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/ajustes_ausentes_dlg.h"
#include "app/barra_estado.h"
#include "app/ajustes_ficheros_dlg.h"
#include "app/ajustes_invalidos_dlg.h"
#include "widgets/controles.h"
#include "app/dialogos_texto.h"
#include "app/dlg_copia_tablas.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/impresion_ajustes.h"
#include "app/parametros_exp_txt_dlg.h"
#include "widgets/recursos.h"
#include "app/registros_sin_salvar_dlg.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "platform/ui_loop.h"

namespace {

// How long the event loop runs between looks at a child that is awaited.
constexpr int kMsVueltaEsperaHijo = 20;
// How long a box asked from another thread waits before it looks again
// whether the box the user has open is closed.
constexpr int kMsVueltaEsperaCaja = 50;

// The message boxes open now (the user-interface thread's).
std::atomic<int> g_cajas_abiertas{0};

struct BotonCaja {
  int id;
  QMessageBox::StandardButton boton;
};
constexpr BotonCaja kBotones[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton BotonDe(int id) {
  for (const BotonCaja& b : kBotones) {
    if (b.id == id) return b.boton;
  }
  return QMessageBox::Ok;
}

int IdDe(QMessageBox::StandardButton boton) {
  for (const BotonCaja& b : kBotones) {
    if (b.boton == boton) return b.id;
  }
  return IDCANCEL;
}

QMessageBox::Icon IconoDe(unsigned estilo) {
  switch (estilo & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

bool EnHiloInterfaz() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

QString DeUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Room kept between a box and the screen's edges.
constexpr int kMargenPantalla = 24;
// A break that shows nothing: where a line may wrap inside a word.
constexpr char16_t kCorteInvisible = u'\u200B';

// A box sized to its text: as wide as its widest line, up to the screen,
// and as tall as the text wraps at that width, placed wholly on the screen.
// A word wider than the screen allows wraps: a path after its slashes, any
// other word where it must. A text taller than the screen scrolls. The size is the box's own: the
// framework's message box would size itself again on each layout request,
// up to 1000 pixels, and cut the lines of a wider text.
class CajaMensajeQt : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // The window the box opens over.
  void PonSobre(QWidget* sobre) { sobre_ = sobre; }

 protected:
  void showEvent(QShowEvent* evento) override {
    QMessageBox::showEvent(evento);
    Ajusta();
  }

  // A window manager places the box again once it is shown (and may report
  // it off the screen while it frames it), and a user may drag it: whenever
  // it ends off the screen it comes back over its window, never to the
  // screen's corner where an edge would stop it.
  void moveEvent(QMoveEvent* evento) override {
    QMessageBox::moveEvent(evento);
    const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (!tam_.isValid() || pantalla == nullptr || colocando_) return;
    const QRect marco = frameGeometry();
    if (DentroDeArea(marco, pantalla->availableGeometry()).topLeft() != marco.topLeft()) Coloca();
  }

  bool event(QEvent* evento) override {
    const bool r = QMessageBox::event(evento);
    if (evento->type() == QEvent::LayoutRequest && tam_.isValid() && size() != tam_) setFixedSize(tam_);
    return r;
  }

 private:
  void Ajusta() {
    auto* etiqueta = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    auto* rejilla = qobject_cast<QGridLayout*>(layout());
    if (etiqueta == nullptr || pantalla == nullptr || rejilla == nullptr) return;
    if (area_ == nullptr && !MeteEnArea(etiqueta, rejilla)) return;
    const QRect libre = pantalla->availableGeometry();
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_->verticalScrollBar());
    const int maximo = std::max(100, libre.width() - 2 * kMargenPantalla - resto_.width() - barra);
    const QFontMetrics fm(etiqueta->font());
    const QString texto = TextoConCortes(texto_, fm, maximo);
    int ancho = 0;
    for (const QString& linea : texto_.split(QLatin1Char('\n'))) ancho = std::max(ancho, fm.horizontalAdvance(linea));
    // A pixel or two over the advance: the label's own rounding.
    ancho = std::min(ancho + 4, maximo);
    etiqueta->setWordWrap(true);
    etiqueta->setText(texto);
    const int alto_texto = etiqueta->heightForWidth(ancho);
    const int alto_maximo = std::max(3 * fm.lineSpacing(), libre.height() - 2 * kMargenPantalla - resto_.height());
    const bool desplaza = alto_texto > alto_maximo;
    area_->setVerticalScrollBarPolicy(desplaza ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setFixedSize(ancho + (desplaza ? barra : 0), desplaza ? alto_maximo : alto_texto);
    layout()->invalidate();
    layout()->activate();
    // The title's width as the framework keeps it, within the screen.
    const QFontMetrics fm_titulo(QApplication::font("QMdiSubWindowTitleBar"));
    const int titulo = std::min(fm_titulo.horizontalAdvance(windowTitle()) + 50, libre.width() - 2 * kMargenPantalla);
    const QSize minimo = layout()->totalMinimumSize();
    tam_ = QSize(std::max({minimo.width(), resto_.width() + area_->width(), titulo}), minimo.height());
    setFixedSize(tam_);
    Coloca();
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }

  // The window it is about, as it stands now: the one chosen when the box
  // was made, or, when that one went meanwhile, the dialog the user has
  // open, the active window, the main window; none when none is shown.
  const QWidget* Sobre() const {
    const QWidget* candidatos[] = {sobre_.data(), QApplication::activeModalWidget(), QApplication::activeWindow(),
                                   WidgetDeVentana(platform::MainWindow())};
    for (const QWidget* c : candidatos) {
      const QWidget* ventana = c != nullptr ? c->window() : nullptr;
      if (ventana != nullptr && ventana != this && ventana->isVisible()) return ventana;
    }
    return nullptr;
  }

  // Centred over that window, or over the screen when there is none, and
  // moved in from any edge it would cross.
  void Coloca() {
    const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (pantalla == nullptr) return;
    const QRect libre = pantalla->availableGeometry();
    const QWidget* sobre = Sobre();
    QRect marco = frameGeometry();
    marco.moveCenter(sobre != nullptr ? sobre->frameGeometry().center() : libre.center());
    colocando_ = true;
    move(DentroDeArea(marco, libre).topLeft());
    colocando_ = false;
  }

  // The label goes into a scroll area in its place; what the box holds
  // beside it (the icon, the buttons, the margins) is measured first.
  bool MeteEnArea(QLabel* etiqueta, QGridLayout* rejilla) {
    const int i = rejilla->indexOf(etiqueta);
    if (i < 0) return false;
    texto_ = etiqueta->text();
    layout()->activate();
    resto_ = QSize(std::max(0, width() - etiqueta->width()), std::max(0, height() - etiqueta->height()));
    int fila = 0;
    int columna = 0;
    int filas = 1;
    int columnas = 1;
    rejilla->getItemPosition(i, &fila, &columna, &filas, &columnas);
    const Qt::Alignment alineacion = rejilla->itemAt(i)->alignment();
    rejilla->removeWidget(etiqueta);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("caja_texto"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidgetResizable(true);
    area_->viewport()->setAutoFillBackground(false);
    etiqueta->setAutoFillBackground(false);
    etiqueta->setMinimumSize(0, 0);
    area_->setWidget(etiqueta);
    rejilla->addWidget(area_, fila, columna, filas, columnas, alineacion);
    area_->show();
    return true;
  }

  QString texto_;
  QSize resto_;
  QSize tam_;
  QScrollArea* area_ = nullptr;
  QPointer<QWidget> sobre_;
  bool colocando_ = false;
};

}  // namespace

QRect DentroDeArea(const QRect& rectangulo, const QRect& area) {
  QRect r(rectangulo.topLeft(), rectangulo.size().boundedTo(area.size()));
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

QString TextoConCortes(const QString& texto, const QFontMetrics& fm, int ancho) {
  QString r;
  r.reserve(texto.size() + texto.size() / 4);
  // Words are what lies between blanks and line ends; the blanks stay.
  qsizetype i = 0;
  while (i < texto.size()) {
    if (texto[i].isSpace()) {
      r += texto[i++];
      continue;
    }
    qsizetype fin = i;
    while (fin < texto.size() && !texto[fin].isSpace()) ++fin;
    const QString palabra = texto.mid(i, fin - i);
    i = fin;
    if (fm.horizontalAdvance(palabra) <= ancho) {
      r += palabra;
      continue;
    }
    // After each slash; a piece still too wide, where the line is full.
    // The piece is measured whole: its characters' rounded advances added
    // up would drift from the width the line takes.
    qsizetype inicio = 0;
    for (qsizetype k = 0; k < palabra.size(); ++k) {
      if (k > inicio && fm.horizontalAdvance(palabra.mid(inicio, k - inicio + 1)) > ancho) {
        r += kCorteInvisible;
        inicio = k;
      }
      r += palabra[k];
      if (palabra[k] == QLatin1Char('/') && k + 1 < palabra.size()) {
        r += kCorteInvisible;
        inicio = k + 1;
      }
    }
  }
  return r;
}

EtiquetaRuta::EtiquetaRuta(const QString& ruta, QWidget* padre) : QLabel(padre) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  PonRuta(ruta);
}

void EtiquetaRuta::PonRuta(const QString& ruta) {
  ruta_ = ruta;
  setToolTip(ruta);
  Reparte();
}

QSize EtiquetaRuta::sizeHint() const {
  // As wide as the path, up to a short line: the rest wraps.
  const QSize tam = QLabel::sizeHint();
  return QSize(std::min(tam.width(), minimumSizeHint().width() * 3), tam.height());
}

QSize EtiquetaRuta::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return QSize(fontMetrics().averageCharWidth() * 20 + m.left() + m.right() + 2 * margin(),
               QLabel::minimumSizeHint().height());
}

void EtiquetaRuta::resizeEvent(QResizeEvent* evento) {
  QLabel::resizeEvent(evento);
  Reparte();
}

void EtiquetaRuta::showEvent(QShowEvent* evento) {
  QLabel::showEvent(evento);
  Reparte();
}

void EtiquetaRuta::Reparte() {
  // Until it is shown the label has no width of its own: the path as it is.
  // A pixel is kept for the rounding of the measured pieces.
  const int ancho = contentsRect().width() - 2 * margin() - 1;
  const QString texto = isVisible() && ancho > 0 ? TextoConCortes(ruta_, fontMetrics(), ancho) : ruta_;
  if (texto != text()) setText(texto);
}

QWidget* WidgetDeVentana(platform::WindowHandle handle) {
  return dynamic_cast<QWidget*>(platform::WindowFromHandle(handle));
}

std::unique_ptr<QMessageBox> CreaCajaMensaje(const platform::MessageBoxRequest& peticion) {
  QWidget* padre = WidgetDeVentana(peticion.owner);
  auto caja_qt = std::make_unique<CajaMensajeQt>(padre);
  // A box opens over its window: the owner named, else the window the user
  // is in (a dialog open over the main window), else the main window. Only
  // its place comes from it: a window that goes while the box is open takes
  // no box with it.
  QWidget* sobre = padre != nullptr && padre->isVisible() ? padre : nullptr;
  if (sobre == nullptr) sobre = QApplication::activeModalWidget();
  if (sobre == nullptr) sobre = QApplication::activeWindow();
  if (sobre == nullptr) sobre = WidgetDeVentana(platform::MainWindow());
  caja_qt->PonSobre(sobre);
  std::unique_ptr<QMessageBox> caja = std::move(caja_qt);
  caja->setWindowTitle(DeUtf8(peticion.caption));
  // The program's texts, and those of files and devices within them, are
  // shown as they are, never read as markup.
  caja->setTextFormat(Qt::PlainText);
  caja->setText(DeUtf8(peticion.text));
  caja->setIcon(IconoDe(peticion.style));
  caja->setWindowIcon(IconoAplicacion());
  for (int id : platform::ButtonsOf(peticion.style)) {
    QAbstractButton* boton = caja->addButton(BotonDe(id));
    if (id == IDOK) boton->setText(QString::fromUtf8(Traduce("Aceptar")));
    if (id == IDCANCEL) boton->setText(QString::fromUtf8(Traduce("Cancelar")));
    PonIdControl(boton, id);
  }
  caja->setDefaultButton(BotonDe(platform::DefaultButtonOf(peticion.style)));
  // Closing the box answers as its cancel button would, or its only button.
  const std::vector<int> botones = platform::ButtonsOf(peticion.style);
  const bool con_cancelar = std::find(botones.begin(), botones.end(), IDCANCEL) != botones.end();
  caja->setEscapeButton(BotonDe(con_cancelar ? IDCANCEL : botones.back()));
  if (peticion.style & (MB_SYSTEMMODAL | MB_TASKMODAL)) caja->setWindowModality(Qt::ApplicationModal);
  return caja;
}

int RespuestaCajaMensaje(const QMessageBox& caja) {
  QAbstractButton* pulsado = caja.clickedButton();
  if (pulsado == nullptr) return IDCANCEL;
  return IdDe(caja.standardButton(pulsado));
}

int UiHostQt::ShowMessageBox(const platform::MessageBoxRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return platform::DefaultButtonOf(request.style);
  if (!EnHiloInterfaz()) {
    // One box at a time: one asked by a job while the user has another open
    // (the job's failure while the box of its start is read) waits until the
    // user closes that one, rather than open over it.
    for (;;) {
      bool mostrada = false;
      int respuesta = platform::DefaultButtonOf(request.style);
      QMetaObject::invokeMethod(
          app,
          [&] {
            // Nor inside the status line's pump, which holds back the input
            // the box would need.
            if (g_cajas_abiertas.load() > 0 || BombeoImpresionEnCurso()) return;
            mostrada = true;
            respuesta = ShowMessageBox(request);
          },
          Qt::BlockingQueuedConnection);
      if (mostrada) return respuesta;
      std::this_thread::sleep_for(std::chrono::milliseconds(kMsVueltaEsperaCaja));
    }
  }
  std::unique_ptr<QMessageBox> caja = CreaCajaMensaje(request);
  ++g_cajas_abiertas;
  caja->exec();
  --g_cajas_abiertas;
  return RespuestaCajaMensaje(*caja);
}

void UiHostQt::ShowFailureDialog(const platform::FailureDialogRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(
        app, [&] { ShowFailureDialog(request); }, Qt::BlockingQueuedConnection);
    return;
  }
  QString detalles = DeUtf8(request.details);
  detalles.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  CDialogoFallo dialogo(WidgetDeVentana(request.owner), DeUtf8(request.message), detalles);
  dialogo.exec();
}

int UiHostQt::AskPassword(const platform::PasswordPromptRequest& request, platform::PasswordPromptAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskPassword(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CDlgClaveQt dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  dialogo.TomaRespuesta(answer);
  return IDOK;
}

int UiHostQt::AskText(const platform::TextPromptRequest& request, std::string* text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || text == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskText(request, text); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  if (!request.prompt.empty()) {
    CStringDialog dialogo(WidgetDeVentana(platform::MainWindow()));
    dialogo.ConstruyePlantilla(request.title.c_str(), request.prompt.c_str(), nullptr, 0);
    if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
    *text = dialogo.valor.toStdString();
    return IDOK;
  }
  char tecleado[128] = {};
  if (!PideCadena(request.title.c_str(), tecleado)) return IDCANCEL;
  text->assign(tecleado, strnlen(tecleado, sizeof tecleado));
  return IDOK;
}

int UiHostQt::AskSaveFile(const platform::SaveFileRequest& request, std::string* path) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || path == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskSaveFile(request, path); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  QFileDialog dialogo(WidgetDeVentana(request.owner));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setFileMode(QFileDialog::AnyFile);
  dialogo.setOption(QFileDialog::DontConfirmOverwrite, !request.prompt_overwrite);
  const QStringList filtros = FiltrosQt(request.filter);
  if (!filtros.isEmpty()) dialogo.setNameFilters(filtros);
  dialogo.setDirectory(DeUtf8(request.initial_folder));
  dialogo.selectFile(DeUtf8(request.default_name));
  PreparaDialogoGuardar(&dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return IDCANCEL;
  *path = QDir::toNativeSeparators(dialogo.selectedFiles().first()).toStdString();
  return IDOK;
}

void UiHostQt::ShowMissingSettings(const platform::MissingSettingsRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(
        app, [&] { ShowMissingSettings(request); }, Qt::BlockingQueuedConnection);
    return;
  }
  CDlgAjustesAusentes dialogo(WidgetDeVentana(request.owner), request);
  dialogo.exec();
}

// The settings send's cursor is the busy pointer (the program still answers
// the cancel dialog); every other one the plain wait pointer.
void UiHostQt::PushCursor(int resource) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(
        app, [this, resource] { PushCursor(resource); }, Qt::BlockingQueuedConnection);
    return;
  }
  if (qobject_cast<QApplication*>(app) == nullptr) return;
  QApplication::setOverrideCursor(resource == platform::kCursorEnvioAjustes ? Qt::BusyCursor : Qt::WaitCursor);
}

void UiHostQt::Beep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QApplication::beep();
}

int EsperaHijoQt(int pid) {
  if (QCoreApplication::instance() == nullptr || !EnHiloInterfaz()) return platform::WaitForChildBlocking(pid);
  int estado = 0;
  for (;;) {
    const pid_t r = ::waitpid(static_cast<pid_t>(pid), &estado, WNOHANG);
    if (r == static_cast<pid_t>(pid)) return estado;
    if (r < 0 && errno != EINTR) return -1;
    // A short turn of the event loop between looks: paint events, timers
    // and posted messages run, without a busy wait.
    QEventLoop vuelta;
    QTimer::singleShot(kMsVueltaEsperaHijo, &vuelta, &QEventLoop::quit);
    vuelta.exec();
  }
}

void RepintaVentanaPrincipalQt() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(app, [] { RepintaVentanaPrincipalQt(); }, Qt::QueuedConnection);
    return;
  }
  QWidget* marco = WidgetDeVentana(platform::MainWindow());
  if (marco == nullptr) return;
  marco->update();
  for (QWidget* hijo : marco->findChildren<QWidget*>()) hijo->update();
}

void EjecutaDespuesQt(std::function<void()> trabajo) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    trabajo();
    return;
  }
  // Queued on the application: it runs from the event loop of the
  // interface's thread once the event in hand is done.
  QMetaObject::invokeMethod(app, std::move(trabajo), Qt::QueuedConnection);
}

void InstalaBucleInterfazQt() {
  platform::SetChildWaiter(EsperaHijoQt);
  platform::SetMainWindowRepainter(RepintaVentanaPrincipalQt);
  platform::SetLaterRunner(EjecutaDespuesQt);
}

void UiHostQt::PopCursor() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(
        app, [this] { PopCursor(); }, Qt::BlockingQueuedConnection);
    return;
  }
  if (qobject_cast<QApplication*>(app) == nullptr) return;
  QApplication::restoreOverrideCursor();
}

int UiHostQt::AskDefaultValues(const platform::DefaultValuesRequest& request, platform::DefaultValuesAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskDefaultValues(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  if (!DameModoEleccionTablas(request.mode, nullptr)) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return IDCANCEL;
  }
  CElecTablasDlg dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskCopyTables(const platform::CopyTablesRequest& request, platform::CopyTablesAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskCopyTables(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CDlgCopiaTablas dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskExportSettings(const platform::SettingsExportRequest& request,
                                platform::SettingsExportAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskExportSettings(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CElec_AJS_exp_Dlg dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskImportSettings(const platform::SettingsImportRequest& request,
                                platform::SettingsImportAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskImportSettings(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CElec_AJS_imp_Dlg dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskPrinterSetup(const platform::PrinterSetupRequest& request, platform::PrinterSetupAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskPrinterSetup(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  QPrinter impresora(QPrinter::HighResolution);
  QPrintDialog dialogo(&impresora, WidgetDeVentana(request.owner));
  dialogo.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialogo.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialogo.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = RespuestaDeImpresora(impresora);
  return IDOK;
}

int UiHostQt::AskTextListing(const platform::TextListingRequest& request, platform::TextListingAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskTextListing(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CDlgParmetrosExpTXT dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskExportRecords(const platform::RecordsExportRequest& request,
                               platform::RecordsExportAnswer* answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || answer == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskExportRecords(request, answer); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CElec_regs_exp_Dlg dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  *answer = dialogo.Respuesta();
  return IDOK;
}

int UiHostQt::AskOpenFiles(const platform::OpenFilesRequest& request, std::vector<platform::ChosenFile>* files) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || files == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskOpenFiles(request, files); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CFECFileDialog dialogo(WidgetDeVentana(request.owner), request);
  if (dialogo.exec() != QDialog::Accepted) return IDCANCEL;
  std::vector<platform::ChosenFile> elegidos = dialogo.Ficheros();
  if (elegidos.empty()) return IDCANCEL;
  *files = std::move(elegidos);
  return IDOK;
}

namespace {

// Shows a text file read-only until the user closes it: the program's own
// viewer when no editor is configured, so a result file is always seen.
void MuestraTextoEnVisor(QWidget* padre, const std::string& path, const std::string& titulo) {
  constexpr std::size_t kMaximo = 8 * 1024 * 1024;
  std::string bytes;
  platform::ReadRegularFileStart(path, kMaximo, &bytes, nullptr);
  QDialog visor(padre);
  visor.setObjectName("VisorTexto");
  visor.setWindowTitle(titulo.empty() ? QFileInfo(QString::fromStdString(path)).fileName()
                                      : QString::fromStdString(titulo));
  auto* texto = new QPlainTextEdit(&visor);
  texto->setReadOnly(true);
  texto->setLineWrapMode(QPlainTextEdit::NoWrap);
  texto->setPlainText(QString::fromStdString(platform::FileTextToUtf8(bytes)));
  auto* cerrar = new QPushButton(QString::fromUtf8(Traduce("Aceptar")), &visor);
  QObject::connect(cerrar, &QPushButton::clicked, &visor, &QDialog::accept);
  auto* capa = new QVBoxLayout(&visor);
  capa->addWidget(texto);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cerrar);
  capa->addLayout(botones);
  // Wide enough for its longest line where the screen allows it: a reason
  // is read whole, not scrolled to.
  int ancho = 0;
  const QFontMetrics metricas(texto->font());
  for (const QString& linea : texto->toPlainText().split(QLatin1Char('\n'))) {
    ancho = std::max(ancho, metricas.horizontalAdvance(linea));
  }
  ancho += 2 * texto->frameWidth() + static_cast<int>(2 * texto->document()->documentMargin()) +
           texto->verticalScrollBar()->sizeHint().width() + capa->contentsMargins().left() +
           capa->contentsMargins().right() + metricas.averageCharWidth();
  const QScreen* pantalla = padre != nullptr && padre->screen() != nullptr ? padre->screen() : QGuiApplication::primaryScreen();
  const int maximo = pantalla != nullptr ? pantalla->availableGeometry().width() * 9 / 10 : 1200;
  visor.resize(std::clamp(ancho, 720, std::max(720, maximo)), 480);
  visor.exec();
}

}  // namespace

bool UiHostQt::ShowTextFile(const platform::TextFileRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || request.path.empty()) return false;
  if (!EnHiloInterfaz()) {
    bool mostrado = false;
    QMetaObject::invokeMethod(
        app, [&] { mostrado = ShowTextFile(request); }, Qt::BlockingQueuedConnection);
    return mostrado;
  }
  if (request.editor.find_first_not_of(" \t") == std::string::npos) {
    MuestraTextoEnVisor(WidgetDeVentana(request.owner), request.path, request.title);
    return true;
  }
  const std::vector<std::string> argumentos = ArgumentosEditor(request.editor, request.path);
  if (argumentos.size() < 2) return false;
  QStringList resto;
  for (std::size_t i = 1; i < argumentos.size(); ++i) resto << QString::fromStdString(argumentos[i]);
  QProcess editor;
  editor.setProgram(QString::fromStdString(argumentos.front()));
  editor.setArguments(resto);
  editor.setProcessChannelMode(QProcess::ForwardedChannels);
  editor.start();
  if (!editor.waitForStarted(10000)) return false;
  editor.waitForFinished(-1);
  return true;
}

void UiHostQt::ShowInvalidSettings(const platform::InvalidSettingsRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (!EnHiloInterfaz()) {
    QMetaObject::invokeMethod(
        app, [&] { ShowInvalidSettings(request); }, Qt::BlockingQueuedConnection);
    return;
  }
  CDlgAjustesInvalidos dialogo(WidgetDeVentana(request.owner), request);
  dialogo.exec();
}

int UiHostQt::AskUnsavedRecords(const platform::UnsavedRecordsRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return IDCANCEL;
  if (!EnHiloInterfaz()) {
    int respuesta = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { respuesta = AskUnsavedRecords(request); }, Qt::BlockingQueuedConnection);
    return respuesta;
  }
  CRegsSinSalvarDialog dialogo(WidgetDeVentana(request.owner), request);
  return dialogo.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

CDlgClaveQt::CDlgClaveQt(QWidget* padre, const platform::PasswordPromptRequest& peticion) : QDialog(padre) {
  setWindowTitle(QString::fromUtf8(peticion.title.c_str()));
  setWindowIcon(IconoAplicacion());
  auto* columna = new QVBoxLayout(this);
  auto anade_campo = [&](int id_estatico, const std::string& etiqueta, int id_edit) {
    auto* estatico = new QLabel(QString::fromUtf8(etiqueta.c_str()).trimmed(), this);
    PonIdControl(estatico, id_estatico);
    columna->addWidget(estatico);
    auto* edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(static_cast<int>(platform::SecretText::kCapacity));
    PonIdControl(edit, id_edit);
    columna->addWidget(edit);
    return edit;
  };
  QLineEdit* primero = nullptr;
  if (peticion.ask_user) primero = anade_campo(1090, peticion.user_label, 1029);
  QLineEdit* clave = anade_campo(1180, peticion.password_label, 1028);
  if (primero == nullptr) primero = clave;

  auto* botones = new QHBoxLayout();
  // The window is not translated as a whole: its buttons are, here.
  const QString aceptar = QString::fromUtf8(Traduce("Aceptar"));
  const QString cancelar = QString::fromUtf8(Traduce("Cancelar"));
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones, aceptar, cancelar);
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
  primero->setFocus();
}

void CDlgClaveQt::TomaRespuesta(platform::PasswordPromptAnswer* respuesta) {
  auto toma = [this](int id, platform::SecretText* destino) {
    auto* edit = qobject_cast<QLineEdit*>(ItemDialogo(this, id));
    if (edit == nullptr) return;
    QByteArray bytes = edit->text().toUtf8();
    destino->Assign(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    bytes.fill('\0');
    edit->clear();
  };
  toma(1029, &respuesta->user);
  toma(1028, &respuesta->password);
}

CDialogoFallo::CDialogoFallo(QWidget* padre, const QString& mensaje, const QString& detalles) : QDialog(padre) {
  setWindowTitle(QString::fromUtf8(NombreAplicacion()));
  setWindowIcon(IconoAplicacion());
  auto* rejilla = new QGridLayout(this);

  auto* aviso = new QLabel(this);
  aviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  aviso->setAlignment(Qt::AlignTop);
  PonIdControl(aviso, 110);
  auto* texto = new QLabel(mensaje, this);
  texto->setWordWrap(true);
  texto->setMinimumWidth(360);
  PonIdControl(texto, 1117);
  auto* aceptar = new QPushButton(QStringLiteral("OK"), this);
  aceptar->setDefault(true);
  PonIdControl(aceptar, ID_ACEPTAR);
  boton_detalles_ = new QPushButton(QStringLiteral(">>"), this);
  PonIdControl(boton_detalles_, 1116);
  icono_detalles_ = new QLabel(this);
  icono_detalles_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  icono_detalles_->setAlignment(Qt::AlignTop);
  PonIdControl(icono_detalles_, 111);
  detalles_ = new QPlainTextEdit(this);
  detalles_->setReadOnly(true);
  detalles_->setPlainText(detalles);
  detalles_->setMinimumHeight(120);
  PonIdControl(detalles_, 1028);

  auto* botones = new QVBoxLayout();
  botones->addWidget(aceptar);
  botones->addWidget(boton_detalles_);
  botones->addStretch();
  rejilla->addWidget(aviso, 0, 0);
  rejilla->addWidget(texto, 0, 1);
  rejilla->addLayout(botones, 0, 2);
  rejilla->addWidget(icono_detalles_, 1, 0);
  rejilla->addWidget(detalles_, 1, 1, 1, 2);

  connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(boton_detalles_, &QPushButton::clicked, this, &CDialogoFallo::AlternaDetalles);

  TraduceVentana(this);
  detalles_visibles_ = false;
  MuestraDetalles();
  if (detalles.isEmpty()) boton_detalles_->setEnabled(false);
}

void CDialogoFallo::AlternaDetalles() {
  detalles_visibles_ = !detalles_visibles_;
  MuestraDetalles();
}

void CDialogoFallo::MuestraDetalles() {
  detalles_->setVisible(detalles_visibles_);
  icono_detalles_->setVisible(detalles_visibles_);
  boton_detalles_->setText(detalles_visibles_ ? QStringLiteral("<<") : QStringLiteral(">>"));
  adjustSize();
}

void DrenaBusMensajes() {
  platform::Message mensaje;
  while (platform::PeekQueuedMessage(&mensaje, true)) {
    if (mensaje.id == platform::kMsgQuit) {
      QCoreApplication::exit(static_cast<int>(mensaje.wparam));
      return;
    }
    platform::DispatchQueuedMessage(mensaje);
  }
}

void InstalaBusMensajesQt() {
  platform::SetPostListener([] {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, &DrenaBusMensajes, Qt::QueuedConnection);
    }
  });
  // Whatever was posted before the loop existed.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, &DrenaBusMensajes, Qt::QueuedConnection);
  }
}

void QuitaBusMensajesQt() {
  platform::SetPostListener(nullptr);
}

bool TeclasQt::IsHeld(platform::ModifierKey key) const {
  const Qt::KeyboardModifiers teclas = QGuiApplication::queryKeyboardModifiers();
  switch (key) {
    case platform::ModifierKey::kShift: return teclas.testFlag(Qt::ShiftModifier);
    case platform::ModifierKey::kControl: return teclas.testFlag(Qt::ControlModifier);
    case platform::ModifierKey::kAlt: return teclas.testFlag(Qt::AltModifier);
  }
  return false;
}
