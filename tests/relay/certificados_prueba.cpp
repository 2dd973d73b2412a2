#include "tests/relay/certificados_prueba.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace prueba {
namespace {

struct Par {
  EVP_PKEY* clave = nullptr;
  X509* cert = nullptr;
  ~Par() {
    X509_free(cert);
    EVP_PKEY_free(clave);
  }
};

bool Extension(X509* cert, X509* emisor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emisor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  const bool ok = e != nullptr && X509_add_ext(cert, e, -1) == 1;
  X509_EXTENSION_free(e);
  return ok;
}

// A certificate for `nombre`, signed by `emisor` (itself when none).
bool Crea(Par* p, const char* nombre, const Par* emisor, long serie, const char* san, const char* uso, bool ca) {
  p->clave = EVP_EC_gen("P-256");
  p->cert = X509_new();
  if (p->clave == nullptr || p->cert == nullptr) return false;
  X509* c = p->cert;
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serie);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(nombre), -1, -1, 0);
  X509* firmante = emisor != nullptr ? emisor->cert : c;
  EVP_PKEY* clave_firma = emisor != nullptr ? emisor->clave : p->clave;
  X509_set_issuer_name(c, X509_get_subject_name(firmante));
  X509_gmtime_adj(X509_getm_notBefore(c), -60);
  X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24);
  X509_set_pubkey(c, p->clave);
  if (ca) {
    if (!Extension(c, firmante, NID_basic_constraints, "critical,CA:TRUE") ||
        !Extension(c, firmante, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !Extension(c, firmante, NID_subject_key_identifier, "hash")) {
      return false;
    }
  } else {
    if (!Extension(c, firmante, NID_basic_constraints, "CA:FALSE")) return false;
    if (san != nullptr && !Extension(c, firmante, NID_subject_alt_name, san)) return false;
    if (uso != nullptr && !Extension(c, firmante, NID_ext_key_usage, uso)) return false;
  }
  return X509_sign(c, clave_firma, EVP_sha256()) > 0;
}

bool Escribe(const Par& p, const std::filesystem::path& cert, const std::filesystem::path& clave) {
  FILE* f = std::fopen(cert.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = PEM_write_X509(f, p.cert) == 1;
  std::fclose(f);
  f = std::fopen(clave.c_str(), "wb");
  if (f == nullptr) return false;
  ok = ok && PEM_write_PrivateKey(f, p.clave, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  return ok;
}

}  // namespace

bool CreaCertificadosPrueba(const std::filesystem::path& carpeta, CertificadosPrueba* s) {
  Par ca, rele, ajeno, otra_ip, cliente;
  if (!Crea(&ca, "Autoridad de prueba", nullptr, 1, nullptr, nullptr, true) ||
      !Crea(&rele, "rele de prueba", &ca, 2, "IP:127.0.0.1", "serverAuth", false) ||
      !Crea(&ajeno, "rele impostor", nullptr, 3, "IP:127.0.0.1", "serverAuth", false) ||
      !Crea(&otra_ip, "rele de otra subestacion", &ca, 4, "IP:10.9.8.7", "serverAuth", false) ||
      !Crea(&cliente, "cliente de prueba", &ca, 5, nullptr, "clientAuth", false)) {
    return false;
  }
  auto ruta = [&](const char* nombre) { return (carpeta / nombre).string(); };
  s->ca = ruta("ca.pem");
  s->rele_cert = ruta("rele.pem");
  s->rele_clave = ruta("rele.key");
  s->ajeno_cert = ruta("ajeno.pem");
  s->ajeno_clave = ruta("ajeno.key");
  s->otra_ip_cert = ruta("otra_ip.pem");
  s->otra_ip_clave = ruta("otra_ip.key");
  s->cliente_cert = ruta("cliente.pem");
  s->cliente_clave = ruta("cliente.key");
  FILE* f = std::fopen(s->ca.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = PEM_write_X509(f, ca.cert) == 1;
  std::fclose(f);
  return ok && Escribe(rele, s->rele_cert, s->rele_clave) && Escribe(ajeno, s->ajeno_cert, s->ajeno_clave) &&
         Escribe(otra_ip, s->otra_ip_cert, s->otra_ip_clave) && Escribe(cliente, s->cliente_cert, s->cliente_clave);
}

std::string HuellaCertificado(const std::string& fichero_pem) {
  FILE* f = std::fopen(fichero_pem.c_str(), "rb");
  if (f == nullptr) return "";
  X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (cert == nullptr) return "";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(cert, EVP_sha256(), md, &n);
  X509_free(cert);
  static const char kDigitos[] = "0123456789ABCDEF";
  std::string texto;
  for (unsigned int i = 0; i < n; ++i) {
    if (i > 0) texto += ':';
    texto += kDigitos[md[i] >> 4];
    texto += kDigitos[md[i] & 0x0F];
  }
  return texto;
}

}  // namespace prueba
