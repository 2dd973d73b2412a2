#pragma once
// What every in-place editor shares: a borderless popup over a list cell that
// closes on Enter, Tab, Shift+Tab, Up, Down, Esc or a press outside it and
// tells its caller by a status code whether to stay or move on. One editor is
// open at a time; its kind, its press watcher and its window are kept
// process-wide so that a press anywhere in the program reaches it.
//
// The press watcher stands in for a thread mouse hook: an application event
// filter that sees a left or right press outside the popup (its position on
// the screen and the window it was meant for) and ends the editor by its
// kind. It is taken away while the editor shows a message box, so that a
// press on the box never closes anything.

#include <QDialog>
#include <QPoint>
#include <QRect>

// The answer of every in-place editor.
constexpr int CANCELAR = 0;
constexpr int ACEPTAR = 1;
constexpr int ACEPTAR_SIGUIENTE = 2;  // go on with the next cell
constexpr int ACEPTAR_ANTERIOR = 3;   // go on with the previous cell

// Editor kinds; 13 to 21 are not used.
constexpr int DLG_DBOOL = 0;
constexpr int DLG_DBITSIMPLE = 1;
constexpr int DLG_DENUM = 2;
constexpr int DLG_DHHMM00 = 3;
constexpr int DLG_DINT32 = 4;
constexpr int DLG_DFLOAT = 5;
constexpr int DLG_DVACANTE = 6;  // no editor open
constexpr int DLG_DOS8XASCII = 7;
constexpr int DLG_DDIR_IP = 8;
constexpr int DLG_DDIR_MAC = 9;
constexpr int DLG_DFLOAT_CON_UNIDBIT = 10;
constexpr int DLG_DENUM_CON_UNIDBIT = 11;
constexpr int DLG_DFLOAT_CON_UNID3FASES = 12;
constexpr int DLG_TIPO_OPS = 22;

// The acceptance code of the last key: Tab next (previous with Shift), Down
// next, Up previous, anything else (Enter, no key) plain acceptance. The
// keys are Qt's.
int CodigoNavegacion(int ult_tecla, bool con_shift);

class CDialogoTipo;

// The shared editor state: the kind of the open editor (DLG_DVACANTE when
// none), whether its press watcher is in place, and its window once it has
// shown.
int TipoDialogoAbierto();
bool GanchoRatonPuesto();
CDialogoTipo* VentanaDialogoAbierto();

class CDialogoTipo : public QDialog {
 public:
  // p_rect_celda: the caller's cell on the screen, which the popup covers
  // (and may widen); p_punto: receives the screen position of a left press
  // outside on the owner's window, null when the kind reports none;
  // p_status: receives the status code. The kind takes the shared state at
  // once, or when the popup first shows (registro_al_mostrar).
  CDialogoTipo(QWidget* padre, int tipo_dialogo, QRect* p_rect_celda, QPoint* p_punto, int* p_status,
               bool registro_al_mostrar = false);
  ~CDialogoTipo() override;

  int TipoDialogo() const { return tipo_dialogo_; }
  int UltimaTecla() const { return ult_tecla_; }
  bool ConShift() const { return con_shift_; }

  // Runs the popup modally; the status it ended with.
  int Ejecuta();

  // Accepting and cancelling, by key, by press outside or by the caller.
  virtual void OnOK() = 0;
  virtual void OnCancel();

  // What a press outside the popup does for this kind: accept, check
  // silently then accept or cancel, or store the edited value alone.
  void AccionFuera();

 protected:
  // A silent check of the value shown, for a press outside.
  virtual bool ValidaSinMensajes() { return true; }
  // Stores the value shown into the edited element alone, with no question
  // and no messages (the time and address editors on a press outside).
  virtual void AceptaSinLista() { OnOK(); }

  // The keys of this control end the popup as they do on the popup itself.
  void VigilaTeclas(QWidget* control);
  // The status of the last key, then the popup ends accepted.
  void TerminaAceptando();
  // CANCELAR, then the popup ends.
  void TerminaCancelando();
  bool Terminado() const { return terminado_; }

  // While one lives the press watcher is away (a message box is open).
  class SinGancho {
   public:
    SinGancho();
    ~SinGancho();
    SinGancho(const SinGancho&) = delete;
    SinGancho& operator=(const SinGancho&) = delete;
  };

  QRect* p_rect_celda_;
  QPoint* p_punto_;
  int* p_status_;

  bool event(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  // A close that no key or press explains counts as a press outside.
  void reject() override;

 private:
  friend class GanchoRaton;
  void Registra();
  void Muestra();
  bool Tecla(QKeyEvent* evento);
  void PulsacionFuera(const QPoint& global, QWidget* ventana, bool izquierda);

  int tipo_dialogo_;
  int ult_tecla_ = 0;
  bool con_shift_ = false;
  bool terminado_ = false;
  bool registrado_ = false;
  bool registro_al_mostrar_;
  bool mostrado_ = false;
  bool colocando_ = false;
  bool reabrir_ = false;
};
