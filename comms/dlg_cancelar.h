#pragma once
// The cancel dialog of long transfers as the link uses it: opened before a
// multi-message transfer, polled between its messages, closed on every way
// out. The GUI shows the dialog through platform/cancel_source.h.

// Opens the dialog and clears its flag: mode 1 receiving, 0 sending.
void AbreDlgCancelar(int modo);
void CierraDlgCancelar();
// Pumps the pending window messages, then tells whether the user cancelled.
bool UsuarioHaCancelado();

// The link's waits while the dialog is open go in steps of this many
// milliseconds: between them the window's events run through
// UsuarioHaCancelado (its clock, its repaints, the dialog's own
// "Cancelar"), and a cancel ends the wait as its deadline would.
constexpr int kMsPasoEsperaDlgCancelar = 50;
// The dialog is open: a wait goes in steps.
bool EsperaConDlgCancelar();
// The dialog is open and the user cancelled: a wait ends at once.
bool EsperaCancelada();

// The dialog over an exchange of several questions (a settings read or
// send), whose waits a silent device makes long: opened unless a transfer
// has one open, closed by whoever opened it. Every wait of the exchange
// goes in steps with the window's events between, and a cancel ends the
// exchange.
class DlgCancelarIntercambio {
 public:
  // Mode as AbreDlgCancelar's.
  explicit DlgCancelarIntercambio(int modo);
  ~DlgCancelarIntercambio();
  DlgCancelarIntercambio(const DlgCancelarIntercambio&) = delete;
  DlgCancelarIntercambio& operator=(const DlgCancelarIntercambio&) = delete;
  // The user cancelled (asked while the dialog stands).
  bool Cancelado() const;

 private:
  bool abierto_ = false;
};
