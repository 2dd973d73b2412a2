#pragma once
// The cancel dialog of long transfers as the link uses it: opened before a
// multi-message transfer, polled between its messages, closed on every way
// out. The GUI shows the dialog through platform/cancel_source.h.

// Opens the dialog and clears its flag: mode 1 receiving, 0 sending.
void AbreDlgCancelar(int modo);
void CierraDlgCancelar();
// Pumps the pending window messages, then tells whether the user cancelled.
bool UsuarioHaCancelado();
