#pragma once
// The options popup: one value chosen in place from a list of options, over a
// cell of a list (dialog 406, drop-down list 1056). The actions list uses it
// for an action's value and the configuration list for a device's language.
// Tab, Shift+Tab, Up and Down accept at once and tell the caller where to go
// on; Enter accepts; Esc cancels; a press outside the popup accepts.

#include <QDialog>
#include <QRect>

#include <cstdint>

class QComboBox;

// The answer of every in-place editor.
constexpr int CANCELAR = 0;
constexpr int ACEPTAR = 1;
constexpr int ACEPTAR_SIGUIENTE = 2;  // go on with the next cell
constexpr int ACEPTAR_ANTERIOR = 3;   // go on with the previous cell

constexpr int IDD_TIPO_OPS = 406;
constexpr int ID_COMBO_TIPO_OPS = 1056;

// One option: its value and its text, shown as given.
struct ELEM_OPS {
  int32_t valor;
  char texto[32];
};
// The caller's options; the popup only reads them.
struct TABLA_OPS {
  int32_t n_ops;
  const ELEM_OPS* p_ops;
};

// The acceptance code of the last key: Tab next (previous with Shift), Down
// next, Up previous, anything else (Enter, no key) plain acceptance. The
// keys are Qt's.
int CodigoNavegacion(int ult_tecla, bool con_shift);

class CTIPO_OPSDialog : public QDialog {
 public:
  // rect_celda in screen coordinates. *p_valor holds the current value and
  // receives the chosen one; *p_status receives CANCELAR or an acceptance
  // code.
  CTIPO_OPSDialog(QWidget* padre, const QRect& rect_celda, int* p_status, const TABLA_OPS& ops, int* p_valor);

  void OnOK();
  void OnCancel();
  QComboBox* Combo() const { return combo_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  // A popup closed by a press outside it accepts its option.
  void reject() override;

 private:
  // True when the key was one of those that end the popup.
  bool Tecla(QKeyEvent* evento);

  QRect rect_celda_;
  int* p_status_;
  int* p_valor_;
  QComboBox* combo_ = nullptr;
  int ult_tecla_ = 0;
  bool con_shift_ = false;
  bool terminado_ = false;
};
