#pragma once
// The tracer window and the trace viewer. The tracer window: a window of its
// own that mirrors every trace line, kept short (emptied past 1,000
// characters) and titled with its length. It cannot be closed by the user. Lines written from other threads are shown
// by the user-interface thread.

#include <QDialog>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "widgets/dialogo_redimensionable.h"
#include "core/TraceMaker.h"

class QPlainTextEdit;

class VentanaTrazaQt : public QWidget, public VentanaTraza {
 public:
  VentanaTrazaQt();
  void Escribe(const std::string& texto) override;
  void Restaura() override;
  QPlainTextEdit* Edit() const { return edit_; }

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  void Anade(const QString& texto);

  QPlainTextEdit* edit_;
};

// Makes the trace's window factory give the one tracer window of the
// program, created on first use.
void InstalaVentanaTraza();
// Destroys it (at exit); the trace then writes to the file only.
void QuitaVentanaTraza();
// The tracer window, null until the trace asked for it.
VentanaTrazaQt* VentanaTrazaPrograma();

// ---- The status bar's trace buttons and the trace viewer ----

class QCheckBox;
class QLabel;
class QPushButton;

// The three controls of the status bar's trace pane, and the viewer.
constexpr int ID_LOGS = 1996;
constexpr int ID_RESET_LOGS = 1997;
constexpr int ID_VER_LOGS = 1998;
constexpr int IDB_RESET_LOGS = 306;
constexpr int IDB_VER_LOGS = 307;
constexpr int IDD_VER_LOGS = 308;
constexpr int ID_ESTATICO_LOGS = 1099;
constexpr int ID_RICH_LOGS = 1028;
constexpr int ID_MAIL_LOGS = 777;

// The "logs" box: checked switches tracing on to the configured trace file,
// unchecked switches it off; a third state is reported and changes nothing.
void OnCasillaLogs(int estado);

// The viewer's size line: "_TraceLog.txt, <n> BYTES".
std::string TextoTamanoTraza(std::size_t bytes);

// What a raw send did with the selected text.
enum class ResultadoEnvioPropio { kSinDigitos, kImpar, kSinSesion, kEnviado, kNoConfirmado };
// Keeps the hexadecimal digits of the text and sends them as one frame with
// confirmation on the first device's session channel. pon_titulo shows the
// text of the send while it runs and takes an empty text at its end.
ResultadoEnvioPropio EnviaMensajePropio(const std::string& seleccion,
                                        const std::function<void(const std::string&)>& pon_titulo = {});

// The maker's support address the trace is mailed to: the INI's
// [APLICACIONES] "soporte", or this one when none is set.
constexpr const char* kDireccionSoporteDefecto = "soporte@vantor.example";
std::string DireccionSoporte();
// Mails the trace file to the support address; true when the mail program
// took it.
bool EnviaTrazaPorCorreo(const std::string& path);

// The trace viewer: the trace file, plain or coloured by line kind, with its
// size; it mails the file, and a double-click sends the bytes selected
// before it to the device. It opens over most of the work area and may be
// resized down to its template size: the text follows the dialog, the size
// line its width and the buttons its bottom-right corner.
class CVerLogsDialog : public CResizableDialog {
 public:
  // color: each line in the look of its kind (the program asks for it with
  // Ctrl, Shift and Alt held). path: the trace file; empty, the configured
  // one.
  CVerLogsDialog(QWidget* padre, bool color, const std::string& path = {});

  void OnMail();
  void OnDobleClick();

  QLabel* Estatico() const { return estatico_; }
  QPlainTextEdit* Rich() const { return rich_; }
  QPushButton* Mail() const { return mail_; }
  QPushButton* Salir() const { return salir_; }
  const std::string& Path() const { return path_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  std::string path_;
  QString titulo_;
  QString seleccion_previa_;
  bool hay_pulsacion_ = false;
  uint64_t tiempo_pulsacion_ = 0;
  QLabel* estatico_ = nullptr;
  QPlainTextEdit* rich_ = nullptr;
  QPushButton* mail_ = nullptr;
  QPushButton* salir_ = nullptr;
};

// Commands 1997 and 1998 (the "logs" box reaches OnCasillaLogs).
void OnResetLogs();
void OnVerLogs(QWidget* padre);
