#pragma once
// Synchrophasor list (panel 17): one column per device of the open sessions
// whose profile declares synchrophasors, one row per magnitude (frequency,
// its rate of change, the phasors, the analog channels), each cell the
// newest sample. Built whole when it is made: every device's configuration
// frame is asked for, the rows collected and sorted, and a phasor diagram
// opened for each phasor group among them. "Pedir" asks each device for one
// data frame; the main frame's tick (WM_USER+114) does so every second while
// the list is registered.

#include <QPen>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/sincrofasores.h"
#include "views/settings/panel.h"

struct LOGICAL_DEVICE;
class CSincGrafico;
class QPainter;

// One sample's value in a cell, right-aligned 4 pixels in, shortened from
// its start; a phasor's cell is split in two by a grid line, the magnitude
// on the left and the angle on the right.
void DibujaValorFasor(const MUESTRA_SF& muestra, int32_t tipo, bool es_intensidad, QPainter* dc, const QRect& celda,
                      const QPen* rejilla);
// The time text of the list: the newest sample of the first device's first
// record in local time with the program's date format; "********" when it
// has none.
std::string TextoHoraSincrofasores(const std::vector<LOGICAL_DEVICE*>& lds);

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
  // WM_USER+144: the list is built when it is made, so nothing is left to do.
  void OnPrimeraPeticion();
  // WM_USER+114.
  void OnTickPeticion(platform::WParam segundos);
  // WM_USER+145: the time text into the caller's buffer.
  void OnTextoCabecera(platform::WParam buffer, platform::LParam tam);
  // WM_USER+146: a diagram the user closed goes.
  void OnCierraDiagrama(int grupo);

  const std::vector<LOGICAL_DEVICE*>& Equipos() const { return lds_; }
  const std::vector<CLAVE_MAGNITUD_SF>& Claves() const { return claves_; }
  // The diagram of a group, null when the group has none open.
  CSincGrafico* Diagrama(int grupo) const;
  const QPen* PlumaRejilla() const { return &rejilla_; }
  // Draws one cell of the list.
  void DibujaCelda(QPainter* dc, const QRect& celda, int fila, int columna, bool seleccionada, bool foco) const;

  bool pedir_ciclico = false;
  int64_t proxima_peticion = 0;
  bool sincrofasores_pedidos = false;

 private:
  void InicializaLista();
  void AbreDiagramas();
  const MAGNITUD_SF* Registro(const LOGICAL_DEVICE* p_LD, const CLAVE_MAGNITUD_SF& clave) const;

  std::vector<LOGICAL_DEVICE*> lds_;
  std::vector<CLAVE_MAGNITUD_SF> claves_;
  QPen rejilla_{QColor(236, 233, 216), 1};
  struct Grupo {
    bool presente = false;
    CSincGrafico* grafico = nullptr;
  };
  std::array<Grupo, 4> grupos_{};
  bool en_tick_ = false;
};
