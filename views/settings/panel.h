#pragma once
// What the right-hand view needs of every panel it shows: the panel's widget
// inside the view, a handle on the message bus for the requests the view
// posts to it, and a deleting destructor that takes both away.

#include <QWidget>

#include "platform/message_bus.h"

// Kind of the panel the right-hand view shows.
enum TIPO_VISTA_PANEL : int {
  VISTA_VACIA = 0,
  LISTA_NORMAL = 1,
  LISTA_SUCESOS = 10,
  LISTA_FALTAS = 11,
  LISTA_FALTAS_DESPLEGADA = 12,
  LISTA_OSCILOS = 14,
  LISTA_HISTORICOS = 15,
  LISTA_DATOS_TABULADOS = 16,
  LISTA_SINCROFASORES = 17,
  LISTA_SENIALES = 18,
  LISTA_GRP_ESTADO = 34,
  LISTA_GRP_AJUSTES = 35,
  LISTA_GRP_ACCIONES = 36,
  DIALOGO_EDS = 50,
  DIALOGO_SDSLEDS = 51,
  DIALOGO_EDS8KVE = 52,
  LISTA_GRP_ESTADO_SINOP = 65,
  LISTA_CONFIGURACION = 70,
};

class CPanel : public platform::Window {
 public:
  // The panel's widget is made a child of the view.
  explicit CPanel(QWidget* vista);
  ~CPanel() override;

  virtual QWidget* Ventana() = 0;
  QWidget* Vista() const { return vista_; }
  // The view's handle on the bus (kNoWindow when the view is not a bus
  // window), where the panel reports titles and the active table.
  platform::WindowHandle VentanaVista() const;

  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

 private:
  QWidget* vista_;
};
