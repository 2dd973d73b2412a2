// Feeds arbitrary bytes, as the bytes of an installation's TLS side file, to
// each reader that hands them to OpenSSL: as the client certificate and its
// chain, as its private key, and as the authorities, each into a context of
// its own. Whatever the bytes, the readers must take them or refuse them,
// never overrun nor ask for a password, and leave nothing behind.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "comms/pem_tls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const std::string pem(reinterpret_cast<const char*>(datos), n);
  using Lector = bool (*)(SSL_CTX*, const std::string&);
  const Lector clave = [](SSL_CTX* c, const std::string& p) {
    bool cifrada = false;
    return UsaClavePrivada(c, p, &cifrada);
  };
  for (Lector lector : {Lector{UsaCadenaCertificados}, clave, Lector{CargaAutoridades}}) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) return 0;
    lector(ctx, pem);
    SSL_CTX_free(ctx);
    ERR_clear_error();
  }
  return 0;
}
