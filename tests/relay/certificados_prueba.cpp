/*
 * Builds a set of X.509 certificates and private keys with OpenSSL and stores them as PEM files,
 * some good and some deliberately wrong: expired, not yet valid, self-signed, for another address,
 * from another authority or with a forged signature. Crea makes each key and certificate in
 * memory, Escribe saves the pair, and the caller gets the paths back through a CertificadosPrueba.
 * The authorities must be made first, because the certificates they issue borrow their name and
 * key. The last two functions work on files already written: one re-encrypts a key under a
 * password, the other computes a certificate's fingerprint.
 */
#include "tests/relay/certificados_prueba.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace prueba {
namespace {

// Owns both OpenSSL objects. The free functions accept null, so a Par that Crea left half filled
// is still released properly. Pass it by pointer or reference: a copy would free the same objects
// twice.
struct Par {
  EVP_PKEY* clave = nullptr;
  X509* cert = nullptr;
  ~Par() {
    X509_free(cert);
    EVP_PKEY_free(clave);
  }
};

// Builds the extension from OpenSSL's text syntax, with the context supplying issuer and subject
// for values derived from them. X509_add_ext stores its own copy, so the local one is freed on
// success and failure alike; -1 appends it at the end.
bool Extension(X509* cert, X509* emisor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emisor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  const bool ok = e != nullptr && X509_add_ext(cert, e, -1) == 1;
  X509_EXTENSION_free(e);
  return ok;
}

// How a certificate is made: its validity from now, in seconds, and the key
// that signs it when it is not its issuer's (a forged signature).
struct Opciones {
  // Starting a minute in the past makes a default certificate valid as soon as it is created.
  long desde = -60;
  long hasta = 3600L * 24;
  // Borrowed, not freed here: its owner must outlive the call to Crea.
  EVP_PKEY* firma = nullptr;
};

// A certificate for `nombre`, signed by `emisor` (itself when none).
bool Crea(Par* p, const char* nombre, const Par* emisor, long serie, const char* san, const char* uso, bool ca,
          const Opciones& o = {}, unsigned bits_rsa = 0) {
  p->clave = bits_rsa != 0 ? EVP_RSA_gen(bits_rsa) : EVP_EC_gen("P-256");
  p->cert = X509_new();
  if (p->clave == nullptr || p->cert == nullptr) return false;
  X509* c = p->cert;
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serie);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(nombre), -1, -1, 0);
  X509* firmante = emisor != nullptr ? emisor->cert : c;
  // An explicit signing key wins, then the issuer's, then the certificate's own. The issuer name
  // below still comes from `firmante`, so a foreign key yields a certificate that names one
  // authority but does not verify against it.
  EVP_PKEY* clave_firma = o.firma != nullptr ? o.firma : emisor != nullptr ? emisor->clave : p->clave;
  X509_set_issuer_name(c, X509_get_subject_name(firmante));
  X509_gmtime_adj(X509_getm_notBefore(c), o.desde);
  X509_gmtime_adj(X509_getm_notAfter(c), o.hasta);
  // Must come before the extensions: the "hash" subject key identifier is computed from this
  // public key.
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
  // Signing comes last because the signature covers all the fields set above. X509_sign returns
  // the signature length, hence the test against zero.
  return X509_sign(c, clave_firma, EVP_sha256()) > 0;
}

// The key is written without encryption, as no cipher is given. If writing the certificate fails,
// the key file is still created but stays empty, and the result is false.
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
  constexpr long kDia = 3600L * 24;
  Par ca, rele, ajeno, otra_ip, cliente, caducado, futuro, firma_mala, ajeno_caducado, otra_ca, desconocida,
      desconocida_caducado;
  Opciones ayer;
  // Valid from 172800 to 86400 seconds ago, so it expired a day ago.
  ayer.desde = -2 * kDia;
  ayer.hasta = -kDia;
  Opciones manana;
  // Becomes valid in one day and expires in two.
  manana.desde = kDia;
  manana.hasta = 2 * kDia;
  if (!Crea(&ca, "Autoridad de prueba", nullptr, 1, nullptr, nullptr, true) ||
      !Crea(&otra_ca, "Autoridad ajena", nullptr, 11, nullptr, nullptr, true) ||
      !Crea(&rele, "rele de prueba", &ca, 2, "IP:127.0.0.1", "serverAuth", false) ||
      !Crea(&ajeno, "rele impostor", nullptr, 3, "IP:127.0.0.1", "serverAuth", false) ||
      !Crea(&otra_ip, "rele de otra subestacion", &ca, 4, "IP:10.9.8.7", "serverAuth", false) ||
      !Crea(&cliente, "cliente de prueba", &ca, 5, nullptr, "clientAuth", false) ||
      !Crea(&caducado, "rele caducado", &ca, 6, "IP:127.0.0.1", "serverAuth", false, ayer) ||
      !Crea(&futuro, "rele futuro", &ca, 7, "IP:127.0.0.1", "serverAuth", false, manana)) {
    return false;
  }
  // Filled only now because the other authority's key does not exist until the first group has
  // been created. The certificate using it names `ca` as issuer but carries a signature from
  // `otra_ca`.
  Opciones falsa;
  falsa.firma = otra_ca.clave;
  if (!Crea(&firma_mala, "rele de firma falsa", &ca, 8, "IP:127.0.0.1", "serverAuth", false, falsa) ||
      !Crea(&ajeno_caducado, "rele impostor caducado", nullptr, 9, "IP:127.0.0.1", "serverAuth", false, ayer) ||
      !Crea(&desconocida, "rele de otra autoridad", &otra_ca, 12, "IP:127.0.0.1", "serverAuth", false) ||
      !Crea(&desconocida_caducado, "rele caducado de otra autoridad", &otra_ca, 13, "IP:127.0.0.1", "serverAuth",
            false, ayer)) {
    return false;
  }
  auto ruta = [&](const char* nombre) { return (carpeta / nombre).string(); };
  // Only this authority's certificate is saved; `otra_ca` stays in memory, so certificates issued
  // by it have no matching authority file in the folder.
  s->ca = ruta("ca.pem");
  FILE* f = std::fopen(s->ca.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = PEM_write_X509(f, ca.cert) == 1;
  std::fclose(f);
  // Ties each pair to its base file name and to the two fields of `s` that receive its paths, so a
  // new certificate needs one row here besides its Crea call.
  const struct {
    const Par* par;
    const char* nombre;
    std::string* cert;
    std::string* clave;
  } ficheros[] = {
      {&rele, "rele", &s->rele_cert, &s->rele_clave},
      {&ajeno, "ajeno", &s->ajeno_cert, &s->ajeno_clave},
      {&otra_ip, "otra_ip", &s->otra_ip_cert, &s->otra_ip_clave},
      {&cliente, "cliente", &s->cliente_cert, &s->cliente_clave},
      {&caducado, "caducado", &s->caducado_cert, &s->caducado_clave},
      {&futuro, "futuro", &s->futuro_cert, &s->futuro_clave},
      {&firma_mala, "firma_mala", &s->firma_mala_cert, &s->firma_mala_clave},
      {&ajeno_caducado, "ajeno_caducado", &s->ajeno_caducado_cert, &s->ajeno_caducado_clave},
      {&desconocida, "desconocida", &s->desconocida_cert, &s->desconocida_clave},
      {&desconocida_caducado, "desconocida_caducado", &s->desconocida_caducado_cert,
       &s->desconocida_caducado_clave},
  };
  // "rele" gives rele.pem and rele.key inside `carpeta`. A failure stops the loop, leaving earlier
  // files on disk and later paths unset.
  for (const auto& fichero : ficheros) {
    *fichero.cert = ruta(fichero.nombre) + ".pem";
    *fichero.clave = ruta(fichero.nombre) + ".key";
    if (!Escribe(*fichero.par, *fichero.cert, *fichero.clave)) return false;
  }
  return ok;
}

// Self-signed, for 127.0.0.1. `bits` must not be zero, since Crea would then generate a P-256 key
// instead of an RSA one.
bool CreaCertificadoRsa(const std::string& cert, const std::string& clave, unsigned bits) {
  Par rsa;
  return Crea(&rsa, "servidor RSA", nullptr, 21, "IP:127.0.0.1", "serverAuth", false, {}, bits) &&
         Escribe(rsa, cert, clave);
}

// Returns the key as PEM text encrypted with AES-256-CBC under `contrasena`, leaving the file
// untouched. Any failure gives an empty string.
std::string ClaveCifrada(const std::string& fichero_clave, const std::string& contrasena) {
  FILE* f = std::fopen(fichero_clave.c_str(), "rb");
  if (f == nullptr) return "";
  EVP_PKEY* clave = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  BIO* b = BIO_new(BIO_s_mem());
  const bool ok = clave != nullptr && b != nullptr &&
                  PEM_write_bio_PrivateKey(b, clave, EVP_aes_256_cbc(),
                                           reinterpret_cast<const unsigned char*>(contrasena.data()),
                                           static_cast<int>(contrasena.size()), nullptr, nullptr) == 1;
  char* datos = nullptr;
  const long n = ok ? BIO_get_mem_data(b, &datos) : 0;
  // The memory belongs to the BIO, so the text is copied out before the BIO is freed.
  std::string pem = n > 0 ? std::string(datos, static_cast<std::size_t>(n)) : std::string();
  BIO_free(b);
  EVP_PKEY_free(clave);
  return pem;
}

// Takes the SHA-256 digest of the certificate's DER encoding, not of the PEM text, and returns it
// as uppercase hex pairs joined by colons: 32 bytes give 64 digits and 31 colons, 95 characters.
// An unreadable file or certificate gives an empty string.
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
    // High half first: byte 0xA7 gives 'A' from the shift and '7' from the mask.
    texto += kDigitos[md[i] >> 4];
    texto += kDigitos[md[i] & 0x0F];
  }
  return texto;
}

}  // namespace prueba
