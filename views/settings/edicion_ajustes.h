#pragma once
// Editing new values in place in the settings list: a press on a row's
// new-value cell opens the editor of the setting's type over it; Tab,
// Shift+Tab and the arrows accept and go on with the next or previous
// editable row (round the list), a press on another editable new-value cell
// goes on there, and every accepted value repaints its rows and the session
// tree's group. A group row gives one value to all its valued settings, or
// opens nothing when they cannot take one value. A signal setting pressed
// alone gets the signal choice dialog.
//
// The loop sees the list only through FilasEdicion, and runs its editors
// through a replaceable pair of runners, so that it can be driven with
// scripted answers.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

#include "views/settings/dialogo_senial.h"

class QWidget;
struct NODO_AJUSTE;
struct LOGICAL_DEVICE;

// The new-value column, the only one that starts an edit.
constexpr int kColumnaValorNuevo = 3;

// The rows of the settings list as the edit loop needs them. Rows stay put
// while an editor runs (it is modal), so a row index stays valid.
class FilasEdicion : public FilasSenial {
 public:
  // The list's window: the editors' owner.
  virtual QWidget* Ventana() = 0;
  virtual LOGICAL_DEVICE* Equipo() const = 0;
  virtual int NumFilas() const = 0;
  // The row shows one register of a mask setting.
  virtual bool EsFilaRegistro(int fila) const = 0;
  // The row shows a value of its own (a setting of a valued type).
  virtual bool TieneValorPropio(int fila) const = 0;
  // The row's setting may be edited in the list.
  virtual bool EsEditable(int fila) const = 0;
  // Its PC copy holds a value in the table the list shows.
  virtual bool TieneValorPC(int fila) const = 0;
  // The setting of a setting row, the mask setting of a register row; null
  // for a group row.
  virtual NODO_AJUSTE* DameAjusteItem(int fila) const = 0;
  // The settings the row edits together (a setting row its setting, a group
  // row its valued settings at every depth); false when they cannot take one
  // value, and for a register row.
  virtual bool RecogeSeleccionItem(int fila, std::vector<NODO_AJUSTE*>* lista) const = 0;
  // The same over every selected row.
  virtual bool RecogeSeleccionLista(std::vector<NODO_AJUSTE*>* lista) const = 0;
  // -1 when no row is selected.
  virtual int PrimeraFilaSeleccionada() const = 0;
  // The row's new-value cell, in screen coordinates.
  virtual QRect CeldaValorNuevo(int fila) const = 0;
  // The row and column under a point of the screen; -1 when no row.
  virtual int FilaEnPunto(QPoint pantalla, int* columna) const = 0;
  // Scrolls the new-value column fully into view.
  virtual void AseguraColumnaValorNuevo() = 0;
  // The row takes the focused state and is scrolled into view.
  virtual void EnfocaFila(int fila) = 0;
  virtual void DaFoco() = 0;
  virtual void RepintaFila(int fila) = 0;
  virtual void RepintaLista() = 0;
  // The rows shown: the first one and how many fit on a page.
  virtual int PrimeraVisible() const = 0;
  virtual int FilasPorPagina() const = 0;
};

// How the loop runs an editor and the signal dialog. The real ones open them
// modally; tests put scripted ones in their place.
struct EjecutoresEdicion {
  // (list window, setting, cell on the screen, point in and out, table,
  // joint-edit list or null) -> CANCELAR, ACEPTAR, ACEPTAR_SIGUIENTE,
  // ACEPTAR_ANTERIOR.
  std::function<int(QWidget*, NODO_AJUSTE*, const QRect&, QPoint*, int32_t, std::vector<NODO_AJUSTE*>*)> editor;
  // (list window, rows, row, pointer on the screen) -> status.
  std::function<int(QWidget*, FilasSenial*, int, QPoint)> senial;
};
// The runners in use, process-wide; the real ones unless a test changed them.
EjecutoresEdicion& EjecutoresEdicionAjustes();
void RestauraEjecutoresEdicion();

// Opens the editor of the setting's type over the cell and gives its status.
// With a joint-edit list the setting must be multi-editable and the list's
// first element (reported otherwise). The table passed on is ind_tabla for a
// setting with tables and 0 for one without. *p_punto receives the position
// of a left press outside the editor that closed it.
int AbreDialogoTipoAjuste(QWidget* lista, NODO_AJUSTE* p_ajuste, const QRect& celda, QPoint* p_punto,
                          int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs);

// Whether a press on the row's new-value cell edits it: a joint-edit list of
// at least one setting, or a valued, editable setting holding a PC value.
bool EsFilaEditableEnSitio(const FilasEdicion& filas, int fila);

// Moves *fila to the next (ACEPTAR_SIGUIENTE) or previous (ACEPTAR_ANTERIOR)
// row that can be edited, round the list; the row it starts from qualifies
// last. False, *fila unchanged, when no row qualifies.
bool BuscaItemEditable(const FilasEdicion& filas, int* fila, int status);

// Whether the scaled setting (DFLOAT_CON_FAC, DFLOAT_CON_FAC_RG_FIX) names
// the acronym among its factors or divisors.
bool NombraFactor(const NODO_AJUSTE* p_escalado, const char* acro);
// After a new value of a factor (DFACTOR_DE_FLOAT) or reset enumeration
// (DDWORDENUM_RESET) on the row: repaints the visible scaled rows that name
// it. Nothing for other settings.
void PulsaAjusteFactor(FilasEdicion& filas, int fila);

// A press on the row's new-value cell: the edit loop from that row, or the
// signal dialog for a signal setting edited alone; nothing when the row
// cannot be edited, nor while another edit runs.
void EditaCeldaAjuste(FilasEdicion& filas, int fila);

// "Editar selección": one value for every setting of the selection, in an
// editor over the first selected row's new-value cell. A next, previous or
// outside press is not followed. True when a value was accepted (the list
// has been repainted). Nothing while another edit runs.
bool EditaSeleccionAjustes(FilasEdicion& filas);
