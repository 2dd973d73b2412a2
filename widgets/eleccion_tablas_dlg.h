#pragma once
// The table-choice dialog (268) of the default-values, printing, settings
// request and selective-send operations: which settings (radio buttons 1078, 1032, 1058) of which
// tables (check list 1012: the settings without tables first, then one entry
// per table) the operation acts on. What it shows and answers is decided by
// the plain functions below, so that they can be checked without a window.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_host.h"

class QListWidget;

// The modes of the dialog the program uses.
constexpr int kModoValoresPorDefecto = 0;
constexpr int kModoImprimirAjustes = 1;
constexpr int kModoPeticionAjustes = 2;
constexpr int kModoEnvioSelectivo = 3;

// Controls of the dialog.
constexpr int ID_GRUPO_TABLAS = 1096;
constexpr int ID_LISTA_TABLAS = 1012;
constexpr int ID_SOLO_DIFERENCIAS = 1114;
constexpr int ID_RADIO_SELECCION = 1078;
constexpr int ID_RADIO_PANEL = 1032;
constexpr int ID_RADIO_TODOS = 1058;

// What a mode shows: the caption, the group box's text (both untranslated),
// whether "Solo diferencias" is offered, and whether every table starts
// ticked (else only "Tabla única" and the device's active table).
struct ModoEleccionTablas {
  const char* titulo;
  const char* grupo;
  bool solo_diferencias;
  bool todas_marcadas;
};
// False for a mode the program does not offer.
bool DameModoEleccionTablas(int modo, ModoEleccionTablas* resultado);

// The entries of the check list, translated: "Tabla única", then, for a
// device of two tables or more, "Tabla 1" to "Tabla n" (at most 32, the
// tables a mask can hold). A device of one table keeps its settings
// without tables, so it lists the first entry alone.
std::vector<std::string> EntradasTablas(int n_tablas);
// The entry of the table the views show (0-based), or the first entry when
// it has none in the list.
int EntradaTablaActual(int n_tablas, int tabla_actual);
// The entries ticked when the dialog opens.
std::vector<bool> MarcasIniciales(const ModoEleccionTablas& modo, int n_tablas, int tabla_activa);
// Entry i ticked sets bit i.
uint64_t MascaraDeMarcas(const std::vector<bool>& marcas);
// The scope of the first ticked radio button, in the order seleccion,
// panel, todos; 0 when none is ticked.
int AlcanceDeRadios(bool seleccion, bool panel, bool todos);

class CElecTablasDlg : public QDialog {
 public:
  // The mode must be one DameModoEleccionTablas accepts.
  CElecTablasDlg(QWidget* padre, const platform::DefaultValuesRequest& peticion);
  // The choices as they stand; reports a scope left without a radio button.
  platform::DefaultValuesAnswer Respuesta() const;
  QListWidget* lista() const { return lista_; }

 private:
  QListWidget* lista_ = nullptr;
};
