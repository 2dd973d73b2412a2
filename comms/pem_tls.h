#pragma once
// The bytes of the TLS side files of an installation (PEM: the client
// certificate and its chain, its private key, the authorities) handed to an
// OpenSSL context. The files are read by the caller, through the read door;
// what is in them comes from outside and may be anything. No password is
// ever asked for: an encrypted key is refused, and the caller told why.

#include <openssl/ssl.h>

#include <string>

// The line's certificate from the bytes of a PEM file: the first
// certificate is the line's, those after it its chain. False for a file
// without a certificate or with a fault in its chain.
bool UsaCadenaCertificados(SSL_CTX* ctx, const std::string& pem);
// The line's private key from the bytes of a PEM file (the first key in it).
// *cifrada (when given) tells whether a refused key was refused for being
// encrypted.
bool UsaClavePrivada(SSL_CTX* ctx, const std::string& pem, bool* cifrada);
// The authorities the server is checked against, from the bytes of a PEM
// file: every certificate and revocation list in it; a file with none is
// refused.
bool CargaAutoridades(SSL_CTX* ctx, const std::string& pem);
