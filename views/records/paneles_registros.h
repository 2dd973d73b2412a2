#pragma once
// The record and status panels of the right-hand view: the status group list
// with its polling, the synoptic list, the record lists (events, faults,
// oscillography), the fault report, the signals list and the synchrophasor
// list (the configuration, histories and tabulated-data lists have files of
// their own). Each is made by its constructor as a child of the view and goes with
// its delete. The record commands the view forwards come with their lists;
// until then they do nothing.

#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "app/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/datos_tabulados.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "views/records/filas_registros.h"
#include "views/records/lista_registros.h"
#include "views/records/informe_falta.h"
#include "views/records/lista_faltas.h"
#include "views/records/lista_oscilos.h"
#include "views/records/lista_sucesos.h"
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

// Synoptic list beside the status list (panel 65).
class CEstSinopListCtrl : public QTreeWidget, public CPanel {
 public:
  CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CEstSinopListCtrl() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  void Redibuja();

 private:
  LOGICAL_DEVICE* p_LD_;
};

#include "views/records/lista_seniales.h"
#include "views/records/lista_sincrofasores.h"
