/*
 * Forwards the link's cancel dialog to the platform's cancel source, which keeps the state; only
 * who opened it is remembered here.
 */
#include "comms/dlg_cancelar.h"

#include "core/comunes_mensajes.h"
#include "platform/cancel_source.h"

void AbreDlgCancelar(int modo) {
  platform::OpenCancel(modo == 1);
}

void CierraDlgCancelar() {
  platform::CloseCancel();
}

// The flag is read last, so a cancel raised while messages are pumped counts in this answer.
bool UsuarioHaCancelado() {
  platform::PollCancel();
  ProcesaMensajes(1);
  return platform::CancelRequested();
}

bool EsperaConDlgCancelar() {
  return platform::CancelIsOpen();
}

bool EsperaCancelada() {
  return platform::CancelIsOpen() && platform::CancelRequested();
}

// Checked before opening: inside a transfer's dialog abierto_ stays false, and the destructor
// leaves that dialog open.
DlgCancelarIntercambio::DlgCancelarIntercambio(int modo) : abierto_(!platform::CancelIsOpen()) {
  if (abierto_) AbreDlgCancelar(modo);
}

DlgCancelarIntercambio::~DlgCancelarIntercambio() {
  if (abierto_) CierraDlgCancelar();
}

bool DlgCancelarIntercambio::Cancelado() const {
  return platform::CancelIsOpen() && platform::CancelRequested();
}
