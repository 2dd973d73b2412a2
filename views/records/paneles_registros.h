#pragma once
// The record and status panels of the right-hand view (the status group list
// has a file of its own): the synoptic list, the record lists (events, faults,
// historicals, oscillography, tabulated data), the fault report, the signals
// list and the synchrophasor list (the configuration list has a file of its
// own). Each is made by its constructor as a child of the view and goes with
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
#include "views/records/lista_estados.h"
#include "views/settings/panel.h"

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

// What the record lists share: the device, one row per record, the forwarded
// record commands.
class CListaRegistros : public QTreeWidget, public CPanel {
 public:
  CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CListaRegistros() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  const std::vector<FILA_REGISTRO>& Filas() const { return filas_; }
  // The rows again from the device's records.
  void Redibuja();

  void OnPedir();
  // preselect 1 starts the export dialog on the selection (the list's own
  // menu), 0 on every record (the right-hand view).
  virtual void OnGuardar(int preselect = 0);
  virtual void OnAbrir();
  void OnImprimir();
  void OnBorrar();

 protected:
  virtual std::vector<FILA_REGISTRO> DameFilas() const = 0;
  // Which rows are selected, in row order.
  std::vector<bool> Seleccionadas() const;
  // The rows' records, in row order.
  template <class R>
  std::vector<R*> Registros() const {
    std::vector<R*> v;
    for (const FILA_REGISTRO& f : filas_) v.push_back(const_cast<R*>(static_cast<const R*>(f.registro)));
    return v;
  }

 private:
  LOGICAL_DEVICE* p_LD_;
  std::vector<FILA_REGISTRO> filas_;
};

// Events (panel 10).
class CSucesosListCtrl : public CListaRegistros {
 public:
  CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CSucesosListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  void OnCmdAbrir() { OnAbrir(); }

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};

// Faults (panels 11 and 12).
class CFaltasListCtrl : public CListaRegistros {
 public:
  CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CFaltasListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  // The first selected fault, or null.
  FALTA_REG* DameFaltaSeleccionada() const;
  void MuestraSeleccion();
  // Diagnostic display of every fault list of the process.
  static bool diagnostico;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};

// Historicals (panel 15).
class CHistoricosListCtrl : public CListaRegistros {
 public:
  CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CHistoricosListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};

// Oscillography (panel 14).
class COscilosListCtrl : public CListaRegistros {
 public:
  COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~COscilosListCtrl() override;
  void OnEnviar();
  void OnImprimirRemoto();
  void OnBorrarRemoto();

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};

// One tabulated-data table (panel 16).
class CDTsListCtrl : public CListaRegistros {
 public:
  CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla);
  ~CDTsListCtrl() override;
  TABLA_DT* Tabla() const { return p_tabla_; }

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;

 private:
  TABLA_DT* p_tabla_;
};

// The fault report under the fault list (panel 12).
class CFaltaScrollView : public QScrollArea, public CPanel {
 public:
  CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico);
  ~CFaltaScrollView() override;
  QWidget* Ventana() override { return this; }
  void PonFalta(const FALTA_REG* p_falta);
  const FALTA_REG* Falta() const { return p_falta_; }

 private:
  LOGICAL_DEVICE* p_LD_;
  bool diagnostico_;
  const FALTA_REG* p_falta_ = nullptr;
  QLabel* texto_;
};

// Signals list (panel 18): one row per row of the device's signal table.
class CSenialesListCtrl : public QTreeWidget, public CPanel {
 public:
  CSenialesListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CSenialesListCtrl() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  const std::vector<FILA_REGISTRO>& Filas() const { return filas_; }
  void Redibuja();
  // Clears the signals' values and change times.
  void BorraValores();
  // Writes the rows marked to write to the device.
  void EscribeSeleccion();
  // Shows a clipped cell text over its cell.
  CTitleTip* TituloTip() const { return titulo_tip_->Tip(); }

 private:
  LOGICAL_DEVICE* p_LD_;
  std::vector<FILA_REGISTRO> filas_;
  TituloTipLista* titulo_tip_;
};

// Synchrophasor list (panel 17): one column per device of the open sessions
// with synchrophasors, one row per magnitude. Its first request comes posted
// (WM_USER+144); the main frame's tick (WM_USER+114) requests again while
// pedir_ciclico is set.
class CSincroFasoresListCtrl : public QTreeWidget, public CPanel {
 public:
  explicit CSincroFasoresListCtrl(QWidget* vista);
  ~CSincroFasoresListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  bool HayPeticionCiclica() const { return pedir_ciclico; }
  void IniciaPeticionCiclica(int64_t ahora = -1);
  void ParaPeticionCiclica();
  // One data request of every listed device.
  void PideFasores();
  void RepintaGrupos();
  void Redibuja();
  // WM_USER+144: the configuration of every device, then the rows.
  void OnPrimeraPeticion();
  // WM_USER+114.
  void OnTickPeticion(platform::WParam segundos);
  // WM_USER+145 / WM_USER+146.
  void OnAbreDiagrama(char* buffer, std::size_t tam);
  void OnCierraDiagrama(int grupo);

  const std::vector<LOGICAL_DEVICE*>& Equipos() const { return lds_; }
  const std::vector<CLAVE_MAGNITUD_SF>& Claves() const { return claves_; }

  bool pedir_ciclico = false;
  int64_t proxima_peticion = 0;
  bool sincrofasores_pedidos = false;

 private:
  std::vector<LOGICAL_DEVICE*> lds_;
  std::vector<CLAVE_MAGNITUD_SF> claves_;
  int32_t n_trama_ = 0;
};

