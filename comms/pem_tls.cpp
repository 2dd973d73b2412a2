#include "comms/pem_tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct LiberaBio {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, LiberaBio>;

Bio BioDe(const std::string& bytes) {
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// No password is asked for an encrypted key: nobody may be there to type
// it. OpenSSL asks only for an encrypted one: the flag the call hands in,
// when there is one, tells the caller so.
int SinContrasena(char* /*buffer*/, int /*tam*/, int /*cifrar*/, void* pedida) {
  if (pedida != nullptr) *static_cast<bool*>(pedida) = true;
  return -1;
}

}  // namespace

bool UsaCadenaCertificados(SSL_CTX* ctx, const std::string& pem) {
  ERR_clear_error();
  Bio entrada = BioDe(pem);
  if (!entrada) return false;
  X509* cert = PEM_read_bio_X509_AUX(entrada.get(), nullptr, SinContrasena, nullptr);
  if (cert == nullptr) return false;
  const bool usado = SSL_CTX_use_certificate(ctx, cert) == 1 && ERR_peek_error() == 0;
  X509_free(cert);
  if (!usado || SSL_CTX_clear_chain_certs(ctx) != 1) return false;
  while (X509* eslabon = PEM_read_bio_X509(entrada.get(), nullptr, SinContrasena, nullptr)) {
    if (SSL_CTX_add0_chain_cert(ctx, eslabon) != 1) {
      X509_free(eslabon);
      return false;
    }
  }
  // The end of the file ends the chain; anything else is a fault in it.
  const unsigned long fin = ERR_peek_last_error();
  if (ERR_GET_LIB(fin) != ERR_LIB_PEM || ERR_GET_REASON(fin) != PEM_R_NO_START_LINE) return false;
  ERR_clear_error();
  return true;
}

bool UsaClavePrivada(SSL_CTX* ctx, const std::string& pem, bool* cifrada) {
  bool pedida = false;
  if (cifrada != nullptr) *cifrada = false;
  Bio entrada = BioDe(pem);
  if (!entrada) return false;
  EVP_PKEY* clave = PEM_read_bio_PrivateKey(entrada.get(), nullptr, SinContrasena, &pedida);
  if (clave == nullptr) {
    if (cifrada != nullptr) *cifrada = pedida;
    return false;
  }
  const bool usada = SSL_CTX_use_PrivateKey(ctx, clave) == 1;
  EVP_PKEY_free(clave);
  return usada;
}

bool CargaAutoridades(SSL_CTX* ctx, const std::string& pem) {
  Bio entrada = BioDe(pem);
  if (!entrada) return false;
  STACK_OF(X509_INFO)* leidos = PEM_X509_INFO_read_bio(entrada.get(), nullptr, SinContrasena, nullptr);
  if (leidos == nullptr) return false;
  X509_STORE* almacen = SSL_CTX_get_cert_store(ctx);
  int cargados = 0;
  bool ok = true;
  for (int i = 0; ok && i < sk_X509_INFO_num(leidos); ++i) {
    const X509_INFO* info = sk_X509_INFO_value(leidos, i);
    if (info->x509 != nullptr) {
      ok = X509_STORE_add_cert(almacen, info->x509) == 1;
      ++cargados;
    }
    if (ok && info->crl != nullptr) {
      ok = X509_STORE_add_crl(almacen, info->crl) == 1;
      ++cargados;
    }
  }
  sk_X509_INFO_pop_free(leidos, X509_INFO_free);
  return ok && cargados > 0;
}
