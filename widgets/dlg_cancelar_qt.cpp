/*
 * Shows a small modeless window while a transfer runs in the GUI thread, with the main window
 * disabled beneath it. The cancel source drives it through CancelOpened, CancelPolled and
 * CancelClosed; the polls run Qt's pending events, so buttons and animation work while the
 * transfer holds the thread. The buttons and the title bar request a stop or minimise the main
 * window, and the window itself goes away in CancelClosed. Calls from other threads return without
 * touching any widget. InstalaDlgCancelar must run before the first transfer that is to show the
 * window, and QuitaDlgCancelar undoes it.
 */
#include "widgets/dlg_cancelar_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "widgets/controles.h"
#include "widgets/traduce.h"
#include "core/avisos.h"

namespace {

constexpr int IDD_CANCELAR = 357;
constexpr int IDC_ANIMACION = 1150;
constexpr int ID_MINIMIZAR = 3;

// Frames going between the computer and the device: towards the computer
// while receiving, towards the device while sending.
class CAnimacionComms : public QWidget {
 public:
  CAnimacionComms(QWidget* padre, bool recibiendo) : QWidget(padre), recibiendo_(recibiendo) {
    auto* reloj = new QTimer(this);
    reloj->setInterval(90);
    QObject::connect(reloj, &QTimer::timeout, this, [this] {
      // The step runs from 0 to 11, so a full pass takes 12 ticks of 90 ms, about 1.1 seconds. The
      // ticks arrive only when events are processed, so a transfer that polls rarely makes the
      // animation jump.
      paso_ = (paso_ + 1) % 12;
      update();
    });
    reloj->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter dc(this);
    dc.setRenderHint(QPainter::Antialiasing, false);
    const int alto = height();
    const int lado = std::max(8, alto - 6);
    // The computer on the left, the device on the right.
    const QRect pc(2, (alto - lado) / 2, lado + 6, lado - 4);
    dc.setPen(QColor(64, 64, 64));
    dc.setBrush(QColor(150, 190, 230));
    dc.drawRect(pc);
    dc.drawLine(pc.left() + 2, pc.bottom() + 3, pc.right() - 2, pc.bottom() + 3);
    const QRect rele(width() - lado - 4, (alto - lado) / 2, lado, lado);
    dc.setBrush(QColor(200, 200, 200));
    dc.drawRect(rele);
    dc.setBrush(QColor(0, 128, 0));
    dc.drawEllipse(QRect(rele.left() + 3, rele.top() + 3, 4, 4));
    const int x0 = pc.right() + 8;
    const int x1 = rele.left() - 8;
    const int y = alto / 2;
    dc.setPen(QColor(128, 128, 128));
    dc.drawLine(x0, y, x1, y);
    // In a narrow widget the two drawings meet and leave no path for the blocks.
    if (x1 <= x0) return;
    dc.setPen(Qt::NoPen);
    const int hueco = (x1 - x0) / 12;
    for (int k = 0; k < 3; ++k) {
      // The three blocks stay four slots apart and wrap round: at step 5 they stand in slots 5, 9
      // and 1. Receiving mirrors them to 6, 2 and 10, which reverses the movement.
      int pos = (paso_ + 4 * k) % 12;
      if (recibiendo_) pos = 11 - pos;
      dc.setBrush(k == 0 ? QColor(0, 0, 128) : QColor(0, 90, 170));
      dc.drawRect(QRect(x0 + pos * hueco, y - 3, std::max(4, hueco - 2), 7));
    }
  }

 private:
  bool recibiendo_;
  int paso_ = 0;
};

}  // namespace

// The window: Escape and the title bar's close only ask the transfer to stop.
class CCancelDlg::Ventana : public QDialog {
 public:
  Ventana(QWidget* padre, CCancelDlg* dueno) : QDialog(padre), dueno_(dueno) {}
  // QDialog turns Escape into reject(); as the base version is not called, the window stays open
  // until the transfer ends.
  void reject() override { dueno_->Cancela(); }

 protected:
  void closeEvent(QCloseEvent* evento) override {
    // An ignored close event keeps the window on screen.
    evento->ignore();
    dueno_->Cancela();
  }

 private:
  CCancelDlg* dueno_;
};

// Restored or maximised while a transfer runs, the main window goes back
// under the dialog: a click in it would run inside the transfer's polling.
class CCancelDlg::Vigia : public QObject {
 public:
  explicit Vigia(CCancelDlg* dueno) : dueno_(dueno) {}
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::WindowStateChange && dueno_->HayDlgCancelar()) {
      auto* ventana = qobject_cast<QWidget*>(objeto);
      // Minimising is let through, as Minimiza does it on purpose. Any other state change during a
      // transfer disables the window again and brings the dialog to the front.
      if (ventana != nullptr && !ventana->isMinimized()) {
        ventana->setEnabled(false);
        dueno_->ReactivaDlgCancelar();
      }
    }
    // The event is only watched, so it still reaches the window.
    return false;
  }

 private:
  CCancelDlg* dueno_;
};

CCancelDlg::~CCancelDlg() {
  // At exit the application may be gone: the window is left to it.
  if (QCoreApplication::instance() == nullptr) (void)dialogo_.release();
}

void CCancelDlg::PonVentanaPrincipal(QWidget* principal) {
  // The filter leaves the former window before the new one gets it. principal_ is a QPointer, so a
  // window already destroyed reads as null here.
  if (principal_ != nullptr && vigia_ != nullptr) principal_->removeEventFilter(vigia_.get());
  principal_ = principal;
  if (vigia_ == nullptr) vigia_ = std::make_unique<Vigia>(this);
  if (principal_ != nullptr) principal_->installEventFilter(vigia_.get());
}

void CCancelDlg::CancelOpened(bool receiving) {
  ASERCION_TEXTO(dialogo_ == nullptr, "hay_dlg_cancel == false");
  // A transfer of another thread (a job's) has no window to show.
  if (QCoreApplication::instance() == nullptr || QThread::currentThread() != qApp->thread()) return;
  if (principal_ != nullptr) principal_->setEnabled(false);
  modo_ = receiving ? 1 : 0;
  if (dialogo_ != nullptr) return;
  // A hidden main window is not used as parent, and the dialog then stands as a window of its own.
  QWidget* padre = principal_ != nullptr && principal_->isVisible() ? principal_.data() : nullptr;
  auto dialogo = std::make_unique<Ventana>(padre, this);
  PonIdControl(dialogo.get(), IDD_CANCELAR);
  dialogo->setWindowTitle(QStringLiteral("Comunicaciones"));
  dialogo->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  dialogo->setModal(false);
  // The dialog's layout in its own units (196 x 76).
  const QFontMetrics medida(dialogo->font());
  // A horizontal unit is a quarter of the average character width and a vertical one an eighth of
  // the font height. With 6 and 16 pixels they are 1.5 and 2, and 196 x 76 becomes 294 x 152
  // pixels.
  const double ux = std::max(1, medida.averageCharWidth()) / 4.0;
  const double uy = medida.height() / 8.0;
  auto rect = [&](int x, int y, int w, int h) {
    return QRect(static_cast<int>(x * ux), static_cast<int>(y * uy), static_cast<int>(w * ux),
                 static_cast<int>(h * uy));
  };
  dialogo->setFixedSize(static_cast<int>(196 * ux), static_cast<int>(76 * uy));
  auto* animacion = new CAnimacionComms(dialogo.get(), modo_ == 1);
  PonIdControl(animacion, IDC_ANIMACION);
  animacion->setGeometry(rect(8, 12, 184, 28));
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), dialogo.get());
  PonIdControl(cancelar, ID_CANCELAR);
  cancelar->setGeometry(rect(8, 52, 82, 14));
  cancelar->setDefault(true);
  auto* minimizar = new QPushButton(QStringLiteral("Minimizar"), dialogo.get());
  PonIdControl(minimizar, ID_MINIMIZAR);
  minimizar->setGeometry(rect(106, 52, 82, 14));
  QObject::connect(cancelar, &QPushButton::clicked, [this] { Cancela(); });
  QObject::connect(minimizar, &QPushButton::clicked, [this] { Minimiza(); });
  TraduceVentana(dialogo.get());
  // Stored before it is shown, so that code run by the window's events already finds
  // HayDlgCancelar true.
  dialogo_ = std::move(dialogo);
  dialogo_->show();
  dialogo_->raise();
  dialogo_->activateWindow();
}

void CCancelDlg::CancelClosed() {
  if (QCoreApplication::instance() != nullptr && QThread::currentThread() != qApp->thread()) return;
  ASERCION_TEXTO(dialogo_ != nullptr, "hay_dlg_cancel == true");
  if (dialogo_ != nullptr) {
    // Hidden at once, since the deletion waits for the event loop.
    dialogo_->hide();
    // Deleted from the event loop: the transfer may close it from inside a
    // handler of the dialog's own buttons.
    dialogo_.release()->deleteLater();
  }
  if (principal_ != nullptr) {
    principal_->setEnabled(true);
    principal_->raise();
    principal_->activateWindow();
  }
}

void CCancelDlg::CancelPolled() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  // Slots can run inside this call, Cancela and Minimiza among them, so the transfer must expect
  // its cancel request to change during a poll.
  QCoreApplication::processEvents();
}

void CCancelDlg::ReactivaDlgCancelar() {
  if (dialogo_ == nullptr) return;
  dialogo_->setEnabled(true);
  dialogo_->show();
  dialogo_->raise();
  dialogo_->activateWindow();
}

void CCancelDlg::Cancela() {
  platform::RequestCancel();
}

void CCancelDlg::Minimiza() {
  if (principal_ == nullptr) return;
  // Enabled before it is minimised so that the user can restore it; that restoring is what makes
  // Vigia disable it again.
  principal_->setEnabled(true);
  principal_->showMinimized();
}

CCancelDlg& DlgCancelar() {
  // Never destroyed: it outlives the windows at exit.
  static CCancelDlg* dialogo = new CCancelDlg();
  return *dialogo;
}

void InstalaDlgCancelar(QWidget* principal) {
  // The window is set before the observer, so that the first transfer announced already has a
  // window to disable.
  DlgCancelar().PonVentanaPrincipal(principal);
  platform::SetCancelObserver(&DlgCancelar());
}

void QuitaDlgCancelar() {
  // The observer goes first, so no transfer can open the dialog meanwhile. The main window is
  // forgotten last, because CancelClosed still needs it to enable it again.
  platform::SetCancelObserver(nullptr);
  if (DlgCancelar().HayDlgCancelar()) DlgCancelar().CancelClosed();
  DlgCancelar().PonVentanaPrincipal(nullptr);
}

bool HayDlgCancelar() {
  return DlgCancelar().HayDlgCancelar();
}

void ReactivaDlgCancelar() {
  DlgCancelar().ReactivaDlgCancelar();
}
