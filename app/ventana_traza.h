#pragma once
// The tracer window: a window of its own that mirrors every trace line,
// kept short (emptied past 1,000 characters) and titled with its length. It
// cannot be closed by the user. Lines written from other threads are shown
// by the user-interface thread.

#include <QWidget>

#include <string>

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
