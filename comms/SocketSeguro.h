#pragma once
// TLS 1.2 on a channel's connected socket, with OpenSSL. The handshake
// tokens go out and come in through the channel's own send and receive in
// negotiating mode, and records are made and opened in memory, so that the
// channel stays the only code that touches the socket. The server's
// certificate is checked as the block's TLS settings say (DatosCom.h); a
// server that fails the check is refused with a message.

#include <cstdint>
#include <string>

#include "comms/DatosCom.h"

// Runs the handshake on the block's connected socket and keeps the session
// in `contexto_tls`; true when it is ready. A server that no authority
// vouches for is refused with a message that offers to trust its
// fingerprint for the installation; when the user does, the fingerprint is
// pinned in the block and the side file and *confiado is set: the socket,
// whose handshake failed all the same, must be connected again.
bool SocketSeguro(DatosCom* datos, bool* confiado = nullptr);

// Whether the line may open as its TLS settings were read: when the side
// file of its installation is there but could not be used, the user is told
// why (as a refused server is, UltimoRechazoTls) and the line must not
// connect, nothing being known of the server it was to be checked against.
bool AjustesTlsUsables(DatosCom* datos);

// The text of the box that told why the last refused server was refused
// (its version, its cipher suites, its certificate, a side file of its
// settings), for a batch run to write where no box is seen; empty when none
// was since OlvidaRechazoTls, or when the user trusted it.
std::string UltimoRechazoTls();
void OlvidaRechazoTls();

// One message as a TLS record: the record's bytes (valid until the next call
// on the same line) with their count in *longitud; none and -1 on failure.
const uint8_t* EncriptaMensaje(DatosCom* datos, const uint8_t* mensaje, int* longitud);

// Takes received bytes of the line (none to collect what is already there)
// and appends the plaintext of every whole record to `destino`, which has
// room for `capacidad` bytes; a record cut at the end waits for its remaining
// bytes. Gives the plaintext count, or -1 when the session failed or the
// server closed it.
int DesencriptaMensaje(DatosCom* datos, const uint8_t* cifrado, int n, uint8_t* destino, int capacidad);

// The closing alert of the line's session, for the channel to send before it
// closes the socket; none when there is no session.
const uint8_t* AvisoCierreTls(DatosCom* datos, int* longitud);
// Ends the line's TLS session and frees it.
void CierraTls(DatosCom* datos);
// Frees a session that belongs to nobody any more (a block going away).
void LiberaContextoTls(CContextoTls* contexto);
