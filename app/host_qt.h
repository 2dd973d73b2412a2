#pragma once
// The GUI's answers to what the program's lower layers ask of the user
// interface: message boxes and the communications-failure dialog, the
// message bus drained from Qt's event loop and the modifier keys.

#include <QDialog>
#include <QLabel>
#include <QString>

class QFontMetrics;

#include <functional>
#include <memory>

#include "platform/key_state.h"
#include "platform/message_bus.h"
#include "platform/ui_host.h"

class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

// The box of a request, ready to be shown: the style's buttons and icon,
// the OK button reading the translation of "Aceptar", the application icon,
// the owner's window as parent, the text as plain text. Shown, it is as wide
// as its widest line, within the screen, and as tall as its text: a path
// that fits stays on one line, a longer one wraps after its slashes.
std::unique_ptr<QMessageBox> CreaCajaMensaje(const platform::MessageBoxRequest& peticion);
// The text with invisible breaks in each word wider than ancho: after the
// slashes of a path, and wherever a piece still does not fit.
QString TextoConCortes(const QString& texto, const QFontMetrics& fm, int ancho);
// The rectangle within the area: no larger than it, and moved in from any
// edge it crosses (the top and left ones last, so that a title bar and a
// window's top-left corner stay reachable).
QRect DentroDeArea(const QRect& rectangulo, const QRect& area);

// A label that shows a path whole however deep its folder: once shown, it
// wraps the path to its own width (TextoConCortes), and it never asks its
// dialog for more width than a short line, so a long path never pushes the
// dialog past the screen. The path as given is Ruta(), and its tip.
class EtiquetaRuta : public QLabel {
 public:
  explicit EtiquetaRuta(const QString& ruta = QString(), QWidget* padre = nullptr);
  void PonRuta(const QString& ruta);
  const QString& Ruta() const { return ruta_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  void Reparte();
  QString ruta_;
};
// The answer (IDOK, IDYES...) of the button the user pressed.
int RespuestaCajaMensaje(const QMessageBox& caja);

class UiHostQt : public platform::UiHost {
 public:
  // Boxes asked from another thread are shown by the user-interface thread,
  // which the asking thread waits for, one box at a time: while the user has
  // a box open, the other thread's waits until it is closed.
  int ShowMessageBox(const platform::MessageBoxRequest& request) override;
  void ShowFailureDialog(const platform::FailureDialogRequest& request) override;
  int AskPassword(const platform::PasswordPromptRequest& request, platform::PasswordPromptAnswer* answer) override;
  int AskSaveFile(const platform::SaveFileRequest& request, std::string* path) override;
  int AskText(const platform::TextPromptRequest& request, std::string* text) override;
  void ShowMissingSettings(const platform::MissingSettingsRequest& request) override;
  // A mode the dialog does not offer is reported and answers IDCANCEL.
  int AskDefaultValues(const platform::DefaultValuesRequest& request, platform::DefaultValuesAnswer* answer) override;
  // The copy-tables dialog, which copies itself through the request.
  int AskCopyTables(const platform::CopyTablesRequest& request, platform::CopyTablesAnswer* answer) override;
  void ShowInvalidSettings(const platform::InvalidSettingsRequest& request) override;
  int AskUnsavedRecords(const platform::UnsavedRecordsRequest& request) override;
  int AskExportSettings(const platform::SettingsExportRequest& request, platform::SettingsExportAnswer* answer) override;
  int AskImportSettings(const platform::SettingsImportRequest& request, platform::SettingsImportAnswer* answer) override;
  int AskTextListing(const platform::TextListingRequest& request, platform::TextListingAnswer* answer) override;
  int AskExportRecords(const platform::RecordsExportRequest& request, platform::RecordsExportAnswer* answer) override;
  int AskOpenFiles(const platform::OpenFilesRequest& request, std::vector<platform::ChosenFile>* files) override;
  // Starts the editor with its argument vector and waits, the program's
  // windows still, until it ends.
  bool ShowTextFile(const platform::TextFileRequest& request) override;
  // The system's print dialog on a printer of the program's own.
  int AskPrinterSetup(const platform::PrinterSetupRequest& request, platform::PrinterSetupAnswer* answer) override;
  void PushCursor(int resource) override;
  void PopCursor() override;
  void Beep() override;
};

// The user-interface loop's side of platform/ui_loop.h, installed by
// InstalaBucleInterfazQt. On the user-interface thread the event loop keeps
// running while a child runs, so the windows repaint (the caller disables
// them); from another thread the wait blocks.
int EsperaHijoQt(int pid);
// The main frame and every widget inside it; from another thread, queued.
void RepintaVentanaPrincipalQt();
// Work handed to the loop (platform::RunLater): queued on the application.
void EjecutaDespuesQt(std::function<void()> trabajo);
void InstalaBucleInterfazQt();

// The device password prompt: dialog 303 (password, edit 1028 under static
// 1180) or, when a user is asked too, dialog 408 (user edit 1029 under static
// 1090). Both edits hide what is typed.
class CDlgClaveQt : public QDialog {
 public:
  CDlgClaveQt(QWidget* padre, const platform::PasswordPromptRequest& peticion);
  // Moves the typed texts into the answer and empties the edits.
  void TomaRespuesta(platform::PasswordPromptAnswer* respuesta);
};

// The communications-failure dialog: the message, and details the user can
// unfold with ">>" (disabled when there are none).
class CDialogoFallo : public QDialog {
 public:
  CDialogoFallo(QWidget* padre, const QString& mensaje, const QString& detalles);
  void AlternaDetalles();
  bool DetallesVisibles() const { return detalles_visibles_; }

 private:
  void MuestraDetalles();

  bool detalles_visibles_ = false;
  QPushButton* boton_detalles_ = nullptr;
  QPlainTextEdit* detalles_ = nullptr;
  QLabel* icono_detalles_ = nullptr;
};

// Messages posted on the bus are dispatched from Qt's event loop; a posted
// quit ends the loop with its code. Removing it (at exit) stops the wake-ups.
void InstalaBusMensajesQt();
void QuitaBusMensajesQt();
void DrenaBusMensajes();

// The modifier keys as Qt sees them.
class TeclasQt : public platform::KeyStateSource {
 public:
  bool IsHeld(platform::ModifierKey key) const override;
};

// The widget of a window handle of the bus (the main window), or null when
// the window is gone or is not a widget.
QWidget* WidgetDeVentana(platform::WindowHandle handle);
