#pragma once
// The status group list of the right-hand view (panels 34 and 65).

#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "app/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/nodos.h"
#include "views/records/filas_registros.h"
#include "views/settings/panel.h"

// Status group list (panels 34 and 65): one row per child of the group; one
// request now (WM_USER+123) and cyclic polling on the main frame's tick
// (WM_USER+114).
class CEstGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CEstGrpListCtrl(QWidget* vista, GRUPO_ESTADO* p_grp);
  ~CEstGrpListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  GRUPO_ESTADO* Grupo() const { return p_grp_est_lista_; }
  LOGICAL_DEVICE* Equipo() const;
  const std::vector<FILA_ESTADO>& Filas() const { return filas_; }
  void Redibuja();
  std::vector<ITEM_LISTA_ID*>* DameVectorSeleccion() const;

  bool HayPeticionCiclica() const { return pedir_ciclico; }
  // ahora: the current time in seconds, -1 the clock's.
  void IniciaPeticionCiclica(int64_t ahora = -1);
  void ParaPeticionCiclica();
  // WM_USER+123.
  void OnPeticionUnica();
  // WM_USER+114; wParam the low 32 bits of the time in seconds.
  void OnTickPeticion(platform::WParam segundos);
  // Shows a clipped row text over its cell.
  CTitleTip* TituloTip() const { return titulo_tip_->Tip(); }

  bool pedir_ciclico = false;
  int64_t proxima_peticion = 0;

 private:
  GRUPO_ESTADO* p_grp_est_lista_;
  std::vector<FILA_ESTADO> filas_;
  TituloTipLista* titulo_tip_;
};

