#pragma once
// The oscillography records list (panel 14): one row per record of the
// device, whether the device still holds it, it was collected and written
// here as COMTRADE files, or it was opened from files or saved under a name
// of the user's. From it records are asked of the device, collected, shown
// in the configured viewer, saved, opened, sent, deleted here, and deleted
// or printed in the device. The arithmetic is in calculos_oscilos.h.

#include <cstdint>
#include <vector>

#include "widgets/menu_lateral.h"
#include "widgets/titulo_tip.h"
#include "core/info_ms.h"
#include "model/oscilos.h"
#include "views/records/filas_registros.h"
#include "views/records/lista_registros.h"

struct LOGICAL_DEVICE;

// One oscillography setting of the device read from it: "IAJSOSCNUM" (a
// DDWORDENUM) and "IAJSOSCCICPF" (a DINT32); -1 when the device's tree lacks
// it or the device did not give it.
int32_t LeeAjusteOscNumero(LOGICAL_DEVICE* p_LD);
int32_t LeeAjusteOscCiclico(LOGICAL_DEVICE* p_LD);

class COscilosListCtrl : public CListaRegistros {
 public:
  static constexpr int kNumColumnas = 5;
  // Column widths kept for the run, and the columns the user sized.
  static int g_anchos[kNumColumnas];
  static uint32_t g_columnas_usuario;
  // The one list alive, or null.
  static COscilosListCtrl* Activa() { return activa_; }

  COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~COscilosListCtrl() override;

  void Redibuja() override { Rellena(); }
  // 250: the device's list of records.
  void OnPedir() override;
  // 252: the selected complete binary record to the device.
  void OnEnviar();
  // 260: the selected complete record under another name.
  void OnGuardar(int preselect = 0) override;
  // 261: ".cfg" files into the list.
  void OnAbrir() override;
  // 501: pregunta 0 (the right-hand view) asks the scope, 1 (the list's own
  // menu, the Delete key) takes the selected rows.
  void OnBorrar(int pregunta = 0) override;
  // 275 and 276.
  void OnImprimirRemoto();
  void OnBorrarRemoto();
  // The chosen rows to the device: operacion 0 deletes, 1 prints.
  void PeticionRemota(bool todos, int operacion);
  // The chosen rows out of the list; after a remote delete the records whose
  // files are here stay.
  void BorraOscilos(bool todos, bool tras_remoto);
  // 253, 606, double click: collects a record the device holds, or shows a
  // complete one in the viewer.
  void PideYVisualiza(int fila);
  // 600, 604, a header click.
  void OnSeleccionarTodo();
  void OnCmdColumnaHora();
  void OnColumnClick(int columna);
  void OnComandoMenu(int id);
  CSideBarMenu* ConstruyeMenu();

  // Copies of the records join the device's list (see AnadeOscilosLista);
  // the selection is cleared first. How many were repeats.
  int AnadeOscilos(const std::vector<INFO_OSC>& nuevos);
  // The rows again from the device's records, in the list's order.
  void Rellena();
  // The rows' selection into the records' marks.
  void GuardaMarcas();

  // The record of the focused row, or null.
  INFO_OSC* DameOsciloFoco() const;
  // XUM-kind devices: samples per record and cycles per record (-1 unknown).
  int32_t Muestras() const { return muestras_; }
  int32_t Ciclos() const { return ciclos_; }
  const MODELO_OSC& Modelo() const { return modelo_; }
  CTitleTip* TituloTip() const { return titulo_tip_->Tip(); }
  QString TextoCelda(const void* registro, int columna) const override;
  // The text of a cell's tip (empty: none).
  QString TextoTip(const INFO_OSC& o, int columna) const;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
  const char* TextoListaVacia() const override { return "No hay registros que mostrar."; }
  void contextMenuEvent(QContextMenuEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;

 private:
  // The XUM-kind device's two settings, asked again while the user says so.
  void LeeAjustesXUM();
  void Visualiza(const INFO_OSC& o);
  void Recoge(INFO_OSC* o);
  // After a record changed state or path.
  void RefrescaFila(const INFO_OSC* o);
  std::vector<INFO_OSC*> Elegidos(bool todos) const;
  int NumSeleccionadas() const;
  INFO_OSC* UnicoCompleto() const;
  void PonCabeceraHora();

  static COscilosListCtrl* activa_;
  MODELO_OSC modelo_;
  int32_t muestras_ = 0;
  int32_t ciclos_ = -1;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  TituloTipLista* titulo_tip_ = nullptr;
};
