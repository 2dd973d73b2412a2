#pragma once
// Answering the modal windows met while a window is driven, as a user
// would: shared by the window tests and by the pictures of the roads.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace prueba {

// Runs the action on the next modal window that opens (from the event loop
// of its exec), with the window as argument; one that is not `salvo` (the
// dialog whose work opens it, which may pump events before).
inline void AlAbrirModal(std::function<void(QWidget*)> accion, const QWidget* salvo = nullptr) {
  auto* reloj = new QTimer();
  reloj->setInterval(5);
  QObject::connect(reloj, &QTimer::timeout, [reloj, accion, salvo] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == salvo) return;
    reloj->stop();
    reloj->deleteLater();
    accion(modal);
  });
  reloj->start();
}

// Runs accion; each modal window that opens meanwhile is handed to
// responde, once.
inline void ConModales(const std::function<void(QWidget*)>& responde, const std::function<void()>& accion) {
  QTimer vigia;
  vigia.setInterval(5);
  QWidget* ultimo = nullptr;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || w == ultimo) return;
    ultimo = w;
    responde(w);
  });
  vigia.start();
  accion();
  vigia.stop();
}

}  // namespace prueba
