#pragma once
// The TLS settings of an installation: how its server is checked (a CA file
// or a pinned SHA-256 fingerprint) and the client certificate it shows. They
// live in a side file beside the installation file, "<name>.tls", so that the
// installation file keeps its format:
//
//   [TLS]
//   CA=autoridad.pem
//   HuellaSHA256=3a:5f:...
//   Certificado=cliente.pem
//   ClavePrivada=cliente.key
//
// Relative paths are taken from the side file's folder.

#include <string>
#include <string_view>

#include "comms/DatosCom.h"

// The side file of an installation file: its extension replaced by ".tls".
std::string RutaAjustesTls(const std::string& ruta_sbs);

// Fills the block's TLS fields from the side file of the installation, and
// notes the installation's path in the block. A missing side file leaves
// them empty and is not a failure: the line checks its server by the
// system's authorities and may offer to trust it. A side file that is there
// but cannot be read (a folder, a FIFO, a file the user may not read) or is
// no TLS settings file (empty, garbage, a fingerprint that is not one, a
// path too long) leaves the fields empty, gives false and keeps the reason
// in the block: nothing is told then, however often the installation is
// read, and the line refuses to open with that reason.
bool LeeAjustesTls(const std::string& ruta_sbs, DatosCom* datos);

// The side file's bytes, as read from `fichero`, into the block's TLS
// fields; false, with the fields empty and the reason in the block, when
// they are no TLS settings file.
bool InterpretaAjustesTls(std::string_view bytes, const std::string& fichero, DatosCom* datos);

// A file of the TLS settings (the side file itself, a certificate, a key,
// the authorities), read whole through the read door: what is not a regular
// file (a FIFO, a device, a folder), is missing, cannot be read or is too
// large is refused with the reason in the user's words, the system's error
// in *error when asked, and nothing waits on it.
bool LeeFicheroTls(const std::string& ruta, std::string* bytes, std::string* motivo, int* error = nullptr);

// Writes the block's TLS fields to the side file, or removes the side file
// when they are all empty: only a regular file at its name (anything else
// there stays, and the result is false).
bool EscribeAjustesTls(const std::string& ruta_sbs, const DatosCom* datos);

// A SHA-256 fingerprint written as 64 hexadecimal digits, with or without
// ':' between the pairs, in either case, to 64 lower-case digits; false when
// the text is not one.
bool NormalizaHuellaSha256(std::string_view texto, char salida[TAM_HUELLA_SHA256]);

// A fingerprint as `openssl x509 -fingerprint -sha256` prints it: pairs of
// upper-case digits joined by ':'. A text that is no fingerprint comes back
// as it is.
std::string HuellaConDosPuntos(std::string_view huella);
