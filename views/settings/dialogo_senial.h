#pragma once
// The signal choice of a DDWORDENUM_SEN setting (dialog 407, "Edita señal"):
// the device's signals the setting accepts, grouped by signal class, with a
// search box. "Aceptar" stores the chosen signal as the setting's PC value;
// "->" and "<-" store it and go on with the signal setting of the next or
// previous row, so that a run of them is filled in one dialog.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

#include "widgets/dialogo_redimensionable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct NODO_AJUSTE;

constexpr int IDD_EDITA_SENIAL = 407;
constexpr int IDC_BUSQUEDA_SENIAL = 1165;
constexpr int IDC_LISTA_SENIALES = 1171;
constexpr int IDC_ETIQUETA_SENIALES = 1172;
constexpr int IDC_SENIAL_SIGUIENTE = 1173;
constexpr int IDC_SENIAL_ANTERIOR = 1174;
constexpr int IDC_ETIQUETA_GRUPOS = 1175;
constexpr int IDC_GRUPOS_SENIALES = 1176;
constexpr int IDC_TODAS_SENIALES = 1177;

// The rows of the settings list as the dialog walks them. The list keeps
// them still while the dialog runs.
class FilasSenial {
 public:
  virtual ~FilasSenial() = default;
  // The setting the row shows; null for a group or register row and for a
  // row outside the list.
  virtual NODO_AJUSTE* AjusteFila(int fila) = 0;
  // Scrolls the row into view and marks it selected, or takes the mark away.
  virtual void SeleccionaFila(int fila, bool seleccionada) = 0;
  // Every row loses the selected mark.
  virtual void DeseleccionaFilas() = 0;
  // After a new value: repaints the row, its groups' rows and the session
  // tree's group item.
  virtual void RefrescaFila(int fila) = 0;
};

// Where the dialog of size tam opens beside the pointer on a desktop: right
// of it by half its width, or twice its width left of it when it would pass
// the right edge; a third of its height above it, kept a third of its height
// inside the top and bottom edges.
QPoint PosicionJuntoPuntero(QSize tam, QPoint puntero, QRect escritorio);

// The table of a setting's PC value the dialog stores into: the device's
// current table, 0 for a setting without tables.
int32_t TablaSenial(const NODO_AJUSTE* p_ajuste);
// Whether the dialog may show the setting: a DDWORDENUM_SEN whose PC copy
// holds a value in that table. A choice stored in a copy without its value
// would be neither shown nor counted as a difference.
bool SenialEditable(const NODO_AJUSTE* p_ajuste);

class CDDWORDENUM_SENDialog : public CResizableDialog {
 public:
  // The dialog for row ind_item of the list's rows, PC table ind_tabla.
  CDDWORDENUM_SENDialog(QWidget* lista, FilasSenial* filas, int ind_tabla, int ind_item);

  // Lays the dialog out beside the pointer and shows the row's setting.
  void OnInitDialog() override;
  void OnOK();
  void OnCancel();
  void OnSiguiente();
  void OnAnterior();
  void OnCambioGrupo();
  void OnCambioBusqueda();
  void OnTodasSenales();

  // Where the dialog opens; the pointer when none was given.
  void PonPuntero(QPoint puntero) { puntero_ = puntero; con_puntero_ = true; }

  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  int Fila() const { return ind_item_; }
  int Tabla() const { return ind_tabla_; }
  QListWidget* Lista() const { return lista_; }
  QComboBox* Grupos() const { return grupos_; }
  QLineEdit* Busqueda() const { return busqueda_; }
  QCheckBox* Todas() const { return todas_; }

 protected:
  void reject() override;

 private:
  void RellenaGrupos();
  void RellenaSenales(int ind_grupo);
  bool Acepta();
  void Navega(int direccion);

  FilasSenial* filas_;
  int ind_tabla_;
  int ind_item_;
  NODO_AJUSTE* p_ajuste_ = nullptr;
  // The setting's value names no signal of an offered group: nothing is
  // preselected, so nothing is stored until the user picks a signal.
  bool sin_senial_actual_ = false;
  QPoint puntero_;
  bool con_puntero_ = false;

  QLabel* etiqueta_seniales_;
  QLineEdit* busqueda_;
  QListWidget* lista_;
  QLabel* etiqueta_grupos_;
  QCheckBox* todas_;
  QComboBox* grupos_;
  QPushButton* anterior_;
  QPushButton* aceptar_;
  QPushButton* siguiente_;
  QPushButton* cancelar_;
};

// Runs the dialog modally on row ind_item beside the pointer (screen
// coordinates): ACEPTAR when it ended by "Aceptar", CANCELAR otherwise;
// values stored by "->" and "<-" before a cancel stay stored. A row that is
// not a signal setting holding a PC value in its table opens nothing.
int EditaSenialFila(QWidget* lista, FilasSenial* filas, int ind_item, QPoint puntero);
