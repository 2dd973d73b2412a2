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
// them empty and is not a failure. A wrong file (a fingerprint that is not
// one, a path too long) tells the user, leaves the fields empty and gives
// false.
bool LeeAjustesTls(const std::string& ruta_sbs, DatosCom* datos);
// Writes the block's TLS fields to the side file, or removes the side file
// when they are all empty.
bool EscribeAjustesTls(const std::string& ruta_sbs, const DatosCom* datos);

// A SHA-256 fingerprint written as 64 hexadecimal digits, with or without
// ':' between the pairs, in either case, to 64 lower-case digits; false when
// the text is not one.
bool NormalizaHuellaSha256(std::string_view texto, char salida[TAM_HUELLA_SHA256]);

// A fingerprint as `openssl x509 -fingerprint -sha256` prints it: pairs of
// upper-case digits joined by ':'. A text that is no fingerprint comes back
// as it is.
std::string HuellaConDosPuntos(std::string_view huella);
