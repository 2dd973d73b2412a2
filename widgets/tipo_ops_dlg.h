#pragma once
// The options popup: one value chosen in place from a list of options, over a
// cell of a list (dialog 406, drop-down list 1056). The actions list uses it
// for an action's value and the configuration list for a device's language.
// Tab, Shift+Tab, Up and Down accept at once and tell the caller where to go
// on; Enter accepts; Esc cancels; a press outside the popup accepts.

#include <QRect>

#include <cstdint>
#include <string>

#include "widgets/dialogo_tipo.h"

class QComboBox;

constexpr int IDD_TIPO_OPS = 406;
constexpr int ID_COMBO_TIPO_OPS = 1056;

// One option: its value and its text, shown as given.
struct ELEM_OPS {
  int32_t valor;
  char texto[32];
};
// The option's text: cut to 31 bytes at a character boundary, terminated.
void PonTextoOpcion(ELEM_OPS* op, const std::string& texto);

// The caller's options; the popup only reads them.
struct TABLA_OPS {
  int32_t n_ops;
  const ELEM_OPS* p_ops;
};

// The editor takes the shared editor state when it shows, and a press
// outside it accepts its option without reporting where it was.
class CTIPO_OPSDialog : public CDialogoTipo {
 public:
  // rect_celda in screen coordinates. *p_valor holds the current value and
  // receives the chosen one; *p_status receives CANCELAR or an acceptance
  // code.
  CTIPO_OPSDialog(QWidget* padre, const QRect& rect_celda, int* p_status, const TABLA_OPS& ops, int* p_valor);

  void OnOK() override;
  QComboBox* Combo() const { return combo_; }

 private:
  QRect rect_celda_;
  int* p_valor_;
  QComboBox* combo_ = nullptr;
};
