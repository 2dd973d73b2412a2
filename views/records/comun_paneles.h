#pragma once
// What the status and record panels share among themselves: the list set-up,
// the polling registration with the main frame, whether a device is still
// open after a request, and the request's error box.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

#include "platform/message_bus.h"

struct LOGICAL_DEVICE;

void PreparaLista(QTreeWidget* lista, int id, const QStringList& columnas);
// The clock's time in seconds.
int64_t Ahora();
// The device is still one of an open session: a session closed while a
// request ran takes its devices, and their trees, with it.
bool EquipoAbierto(const LOGICAL_DEVICE* p_LD);
// Cyclic polling of a list: registered with the main frame for its
// one-second tick, the first request due a second from now (ahora < 0: the
// clock's time). Starting twice is reported and changes nothing.
void IniciaSondeo(QWidget* lista, platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion,
                  int64_t ahora);
void ParaSondeo(platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion);
// The protocol error of the device's last request in a box.
void MuestraErrorPeticion(LOGICAL_DEVICE* p_LD);

// One row a record, by its text.
template <class F>
void LlenaFilas(QTreeWidget* lista, const std::vector<F>& filas) {
  lista->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(filas.size()));
  for (const F& f : filas) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(f.texto));
    items.push_back(item);
  }
  lista->addTopLevelItems(items);
}
