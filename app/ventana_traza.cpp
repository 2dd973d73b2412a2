#include "app/ventana_traza.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <mutex>

#include "core/formato.h"
#include "core/traductor.h"

namespace {

constexpr int kMaxCaracteres = 1000;

// What the trace keeps: it lives as long as the process, so the trace never
// holds a window that has gone; the window itself ends with the program.
class PuenteVentanaTraza : public VentanaTraza {
 public:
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
  static auto* puente = new PuenteVentanaTraza();
  return *puente;
}

}  // namespace

VentanaTrazaQt::VentanaTrazaQt() : QWidget(nullptr, Qt::Window), edit_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Tracer"));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  edit_->setReadOnly(true);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->addWidget(edit_);
  setGeometry(200, 200, 600, 400);
}

void VentanaTrazaQt::Escribe(const std::string& texto) {
  const QString q = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
  if (QThread::currentThread() == thread()) {
    Anade(q);
    return;
  }
  QMetaObject::invokeMethod(this, [this, q] { Anade(q); }, Qt::QueuedConnection);
}

void VentanaTrazaQt::Anade(const QString& texto) {
  QString contenido = edit_->toPlainText();
  if (contenido.size() > kMaxCaracteres) contenido.clear();
  QString nuevo = texto;
  nuevo.remove(QLatin1Char('\r'));
  contenido += nuevo;
  edit_->setPlainText(contenido);
  setWindowTitle(
      QString::fromStdString(Formato(TraduceFormato("Tracer: %d caracteres"), static_cast<int>(contenido.size()))));
  QScrollBar* barra = edit_->verticalScrollBar();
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
  FijaFabricaVentanaTraza([](bool) -> VentanaTraza* {
    // The window is made by the user-interface thread only.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return nullptr;
    if (Puente().Ventana() == nullptr) {
      if (QThread::currentThread() != app->thread()) return nullptr;
      Puente().Fija(new VentanaTrazaQt());
    }
    Puente().Restaura();
    return &Puente();
  });
}

void QuitaVentanaTraza() {
  FijaFabricaVentanaTraza(nullptr);
  VentanaTrazaQt* ventana = Puente().Ventana();
  Puente().Fija(nullptr);
  delete ventana;
}

VentanaTrazaQt* VentanaTrazaPrograma() {
  return Puente().Ventana();
}
