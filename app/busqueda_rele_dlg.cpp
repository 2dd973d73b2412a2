/*
 * Lets the user choose serial ports, runs BuscaRele over them and lists what it finds. The scan
 * runs synchronously inside OnStartStop, and the window keeps responding because the observer's
 * Sigue pumps the event queue. Clicks, Esc and the close button therefore arrive nested inside the
 * scan; they only set parar_ or cerrar_, which Sigue and the end of OnStartStop read. buscando_
 * marks that span and guards against a second scan or an early close.
 */
#include "app/busqueda_rele_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui_host.h"
#include "profiles/busqueda_rele.h"

namespace {

// Bridge between the scan and the dialog. The pumping in Sigue can run code that destroys the
// dialog, so each callback tests the QPointer before it touches the label, the list or the stop
// flag, which belong to the dialog and die with it.
class ObservadorDialogo : public ObservadorBusqueda {
 public:
  ObservadorDialogo(QDialog* dialogo, QLabel* progreso, QListWidget* lista, const bool* parar)
      : dialogo_(dialogo), progreso_(progreso), lista_(lista), parar_(parar) {}
  void Progreso(const std::string& texto) override {
    if (dialogo_) progreso_->setText(QString::fromStdString(texto));
  }
  void Anade(const std::string& linea) override {
    if (dialogo_) lista_->addItem(QString::fromStdString(linea));
  }
  // Pending events run here, so a STOP click takes effect only when the scan next asks whether to
  // go on. dialogo_ is tested after the pump and before parar_, because parar_ points into the
  // dialog and may no longer be readable.
  bool Sigue() override {
    QApplication::processEvents(QEventLoop::AllEvents);
    return dialogo_ && !*parar_;
  }

 private:
  QPointer<QDialog> dialogo_;
  QLabel* progreso_;
  QListWidget* lista_;
  const bool* parar_;
};

}  // namespace

CDlgSearchRele::CDlgSearchRele(const MAPA_PUERTOS& puertos, QWidget* padre)
    : CResizableDialog(padre), copia_puertos_(puertos) {
  setWindowTitle(QStringLiteral("Search Rele"));
  lista_puertos_ = new QListWidget(this);
  lista_puertos_->setObjectName(QStringLiteral("1012"));
  lista_puertos_->setSelectionMode(QAbstractItemView::MultiSelection);
  lista_conexiones_ = new QListWidget(this);
  lista_conexiones_->setObjectName(QStringLiteral("1013"));
  num_puertos_ = new QLineEdit(QStringLiteral("32"), this);
  num_puertos_->setObjectName(QStringLiteral("1028"));
  boton_puertos_ = new QPushButton(QStringLiteral(">"), this);
  boton_puertos_->setObjectName(QStringLiteral("1162"));
  // With auto-default off on the three buttons, Enter in the port count field presses none of
  // them.
  boton_puertos_->setAutoDefault(false);
  progreso_ = new QLabel(QStringLiteral("********"), this);
  progreso_->setObjectName(QStringLiteral("1163"));
  animacion_ = new QProgressBar(this);
  animacion_->setObjectName(QStringLiteral("1164"));
  animacion_->setRange(0, 1);
  animacion_->setTextVisible(false);
  animacion_->setMaximumWidth(80);
  animacion_->hide();
  boton_inicio_ = new QPushButton(QStringLiteral("START"), this);
  boton_inicio_->setObjectName(QStringLiteral("1161"));
  boton_inicio_->setAutoDefault(false);
  boton_salir_ = new QPushButton(QStringLiteral("EXIT"), this);
  boton_salir_->setObjectName(QStringLiteral("1"));
  boton_salir_->setAutoDefault(false);

  // The port column keeps its width; the result list takes the rest. The
  // port count and ">" sit above the port list, which grows downwards.
  auto* arriba = new QGridLayout;
  auto* fila_num = new QHBoxLayout;
  fila_num->addWidget(new QLabel(QStringLiteral("Nº Ports"), this));
  fila_num->addWidget(num_puertos_);
  fila_num->addWidget(boton_puertos_);
  arriba->addLayout(fila_num, 0, 0);
  arriba->addWidget(new QLabel(QStringLiteral("Avaliable Ports"), this), 1, 0);
  arriba->addWidget(new QLabel(QStringLiteral("Connection"), this), 1, 1);
  arriba->addWidget(lista_puertos_, 2, 0);
  arriba->addWidget(lista_conexiones_, 2, 1);
  arriba->setColumnStretch(1, 1);
  arriba->setRowStretch(2, 1);
  // The animation keeps its place while hidden, so that the anchors know it.
  QSizePolicy politica = animacion_->sizePolicy();
  politica.setRetainSizeWhenHidden(true);
  animacion_->setSizePolicy(politica);
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(progreso_, 1);
  abajo->addWidget(animacion_);
  abajo->addWidget(boton_inicio_);
  abajo->addWidget(boton_salir_);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(arriba, 1);
  todo->addLayout(abajo);
  resize(720, 360);
  OnInitDialog();
  AnchorControl(lista_puertos_, ANCLA_SUP_IZQ, ANCLA_INF_IZQ);
  AnchorControl(lista_conexiones_, ANCLA_SUP_IZQ, ANCLA_INF_DER);
  AnchorControl(progreso_, ANCLA_INF_IZQ, ANCLA_INF_DER);
  for (QWidget* control : {static_cast<QWidget*>(animacion_), static_cast<QWidget*>(boton_inicio_),
                           static_cast<QWidget*>(boton_salir_)}) {
    AnchorControl(control, ANCLA_INF_DER);
  }

  connect(boton_puertos_, &QPushButton::clicked, this, [this] { OnSelPuertos(); });
  connect(boton_inicio_, &QPushButton::clicked, this, [this] { OnStartStop(); });
  connect(boton_salir_, &QPushButton::clicked, this, [this] { accept(); });
  OnSelPuertos();
}

void CDlgSearchRele::OnSelPuertos() {
  lista_puertos_->clear();
  if (copia_puertos_.empty()) {
    platform::CurrentUiHost().Beep();
    return;
  }
  for (const auto& [numero, puerto] : copia_puertos_) {
    auto* item = new QListWidgetItem(QString::fromUtf8(puerto.DameNombre()), lista_puertos_);
    item->setData(Qt::UserRole, numero);
    // The item already belongs to the list, which setSelected needs to have an effect.
    item->setSelected(true);
  }
}

void CDlgSearchRele::OnStartStop() {
  // A click while the scan runs stops it; a scan never starts inside another.
  if (buscando_) {
    parar_ = true;
    return;
  }
  buscando_ = true;
  parar_ = false;
  // EXIT calls accept() without looking at buscando_, so it stays disabled for as long as the scan
  // runs.
  boton_salir_->setEnabled(false);
  boton_inicio_->setText(QStringLiteral("STOP"));
  lista_conexiones_->clear();
  // A range of 0 to 0 makes the bar show a moving busy sign instead of a percentage.
  animacion_->setRange(0, 0);
  animacion_->show();

  std::vector<PuertoBusqueda> puertos;
  for (int i = 0; i < lista_puertos_->count(); ++i) {
    const QListWidgetItem* item = lista_puertos_->item(i);
    // Unselected rows are passed too, with their flag false; the number is the map key stored in
    // the item.
    puertos.push_back({item->data(Qt::UserRole).toInt(), item->text().toStdString(), item->isSelected()});
  }
  QPointer<CDlgSearchRele> vivo(this);
  ObservadorDialogo observador(this, progreso_, lista_conexiones_, &parar_);
  BuscaRele(puertos, &observador, combinaciones_ != nullptr ? *combinaciones_ : CombinacionesBusqueda());
  // The dialog may have been destroyed during the scan; then no member may be touched, not even to
  // reset the flags.
  if (!vivo) return;

  animacion_->setRange(0, 1);
  animacion_->setValue(0);
  animacion_->hide();
  boton_inicio_->setText(QStringLiteral("START"));
  boton_salir_->setEnabled(true);
  buscando_ = false;
  // A close asked for during the scan is carried out now, once buscando_ is false, and the dialog
  // ends as rejected.
  if (cerrar_) {
    cerrar_ = false;
    QDialog::reject();
  }
}

void CDlgSearchRele::reject() {
  // Esc during a scan only stops it; otherwise it closes like EXIT.
  if (buscando_) {
    parar_ = true;
    return;
  }
  QDialog::reject();
}

void CDlgSearchRele::closeEvent(QCloseEvent* evento) {
  if (buscando_) {
    // The window closes once the scan has let go of its port.
    parar_ = true;
    cerrar_ = true;
    evento->ignore();
    return;
  }
  // QDialog's handler goes on to reject(), which closes because no scan is running.
  QDialog::closeEvent(evento);
}
