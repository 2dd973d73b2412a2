#include "comms/SocketSeguro.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comms/ajustes_tls.h"
#include "comms/libComBajoNivel.h"
#include "comms/pem_tls.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/ui_host.h"

// The TLS session of one line: OpenSSL's objects over two memory buffers,
// one for the bytes that came from the server and one for those to send.
class CContextoTls {
 public:
  CContextoTls() = default;
  CContextoTls(const CContextoTls&) = delete;
  CContextoTls& operator=(const CContextoTls&) = delete;
  ~CContextoTls() {
    if (ssl != nullptr) SSL_free(ssl);  // frees both buffers
    if (ctx != nullptr) SSL_CTX_free(ctx);
  }

  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  BIO* entrada = nullptr;
  BIO* salida = nullptr;
  std::vector<uint8_t> registro;  // the last record made

  bool huella_fijada = false;
  char huella_esperada[TAM_HUELLA_SHA256] = {};
  bool huella_distinta = false;
  std::string version_rechazada;  // why the server and the line found no version in common
  std::string cifrado_rechazado;  // why they found no cipher suite in common
  std::string huella_recibida;
  std::string sujeto_servidor;
  // Every fault the check of the server's certificate found, each once, in
  // the order met; and the dates the certificate is valid between.
  std::vector<int> errores_certificado;
  std::string valido_desde;
  std::string valido_hasta;
};

namespace {

// The suites the line offers: ECDHE key exchange with AES-GCM or
// ChaCha20-Poly1305, for either kind of server key.
constexpr const char kCifradosTls[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Where the verification callback finds the session of its handshake.
int IndiceContexto() {
  static const int indice = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return indice;
}

std::string ErroresOpenSsl() {
  std::string texto;
  char linea[256];
  while (const unsigned long e = ERR_get_error()) {
    ERR_error_string_n(e, linea, sizeof linea);
    if (!texto.empty()) texto += "; ";
    texto += linea;
  }
  return texto.empty() ? "-" : texto;
}

std::string HuellaSha256(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (cert == nullptr || X509_digest(cert, EVP_sha256(), md, &n) != 1) return std::string();
  return BytesAHex(md, static_cast<int>(n), false, ' ');
}

// GetCertName: the subject of a certificate on one line.
std::string GetCertName(X509* cert) {
  if (cert == nullptr) return "<unknown>";
  BIO* b = BIO_new(BIO_s_mem());
  if (b == nullptr) return "<unknown>";
  X509_NAME_print_ex(b, X509_get_subject_name(cert), 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  char* datos = nullptr;
  const long n = BIO_get_mem_data(b, &datos);
  std::string texto = n > 0 ? std::string(datos, static_cast<std::size_t>(n)) : std::string();
  BIO_free(b);
  return texto.empty() ? "<unknown>" : texto;
}

std::string GetUserName() {
  passwd pw{};
  passwd* resultado = nullptr;
  char buffer[1024];
  if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &resultado) == 0 && resultado != nullptr &&
      pw.pw_name != nullptr) {
    return pw.pw_name;
  }
  const char* usuario = std::getenv("USER");
  return usuario != nullptr ? usuario : "";
}

std::string GetHostName() {
  char nombre[256] = {};
  if (::gethostname(nombre, sizeof nombre - 1) != 0) return "";
  return nombre;
}

// The subject of the line's own client certificate.
std::string NombreSujeto() {
  const std::string usuario = GetUserName();
  const std::string equipo = GetHostName();
  if (usuario.empty() || equipo.empty()) return "localuser";
  return usuario + " at " + equipo;
}

// CreateCertificate: a self-signed client certificate with a new 2048-bit
// RSA key, valid five years from now, for client authentication. It is made
// once per process and kept in memory only; its key never reaches a file.
struct CertificadoPropio {
  X509* cert = nullptr;
  EVP_PKEY* clave = nullptr;
};

bool CreaCertificado(const std::string& sujeto, CertificadoPropio* salida) {
  TrazaPrintf("CryptGenKey... ");
  EVP_PKEY* clave = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  bool ok = clave != nullptr && cert != nullptr;
  if (ok) {
    unsigned char serie[16];
    ok = RAND_bytes(serie, sizeof serie) == 1;
    serie[0] &= 0x7F;  // a positive serial number
    BIGNUM* bn = ok ? BN_bin2bn(serie, sizeof serie, nullptr) : nullptr;
    ok = bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
  }
  if (ok) {
    X509_NAME* nombre = X509_get_subject_name(cert);
    ok = X509_set_version(cert, 2) == 1 &&
         X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(sujeto.c_str()), -1, -1, 0) == 1 &&
         X509_set_issuer_name(cert, nombre) == 1 && X509_gmtime_adj(X509_getm_notBefore(cert), 0) != nullptr &&
         X509_time_adj_ex(X509_getm_notAfter(cert), 5 * 365 + 1, 0, nullptr) != nullptr &&
         X509_set_pubkey(cert, clave) == 1;
  }
  if (ok) {
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* uso = X509V3_EXT_conf_nid(nullptr, &v3, NID_ext_key_usage, "clientAuth");
    ok = uso != nullptr && X509_add_ext(cert, uso, -1) == 1;
    X509_EXTENSION_free(uso);
    ok = ok && X509_alias_set1(cert, reinterpret_cast<const unsigned char*>("SSLStream"), -1) == 1;
    ok = ok && X509_sign(cert, clave, EVP_sha256()) > 0;
  }
  if (!ok) {
    TrazaPrintf("Error 0x%x", static_cast<unsigned>(ERR_peek_error()));
    TrazaPrintf("%s", ErroresOpenSsl().c_str());
    X509_free(cert);
    EVP_PKEY_free(clave);
    return false;
  }
  salida->cert = cert;
  salida->clave = clave;
  return true;
}

const CertificadoPropio* CertificadoCliente() {
  static std::mutex mutex;
  static CertificadoPropio propio;
  std::lock_guard<std::mutex> lock(mutex);
  if (propio.cert == nullptr) {
    const std::string sujeto = NombreSujeto();
    if (!CreaCertificado(sujeto, &propio)) return nullptr;
    TrazaPrintf("Certificado de cliente creado: CN=%s", sujeto.c_str());
  }
  return &propio;
}

void AnadeErrorCertificado(CContextoTls* c, int error) {
  if (error == X509_V_OK) return;
  if (std::find(c->errores_certificado.begin(), c->errores_certificado.end(), error) == c->errores_certificado.end()) {
    c->errores_certificado.push_back(error);
  }
}

// A certificate time as the user reads it, in UTC.
std::string TextoFecha(const ASN1_TIME* t) {
  tm f{};
  if (t == nullptr || ASN1_TIME_to_tm(t, &f) != 1) return "?";
  return Formato("%04d-%02d-%02d %02d:%02d:%02d UTC", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min,
                 f.tm_sec);
}

// Whether the certificate is within its dates, looked at here: the chain
// walk does not reach the dates of a certificate whose issuer it lacks, and
// a pinned certificate is not walked at all.
void CompruebaFechas(CContextoTls* c, X509* cert) {
  const ASN1_TIME* desde = X509_get0_notBefore(cert);
  const ASN1_TIME* hasta = X509_get0_notAfter(cert);
  c->valido_desde = TextoFecha(desde);
  c->valido_hasta = TextoFecha(hasta);
  const int antes = X509_cmp_current_time(desde);
  const int despues = X509_cmp_current_time(hasta);
  if (antes == 0) AnadeErrorCertificado(c, X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD);
  if (antes > 0) AnadeErrorCertificado(c, X509_V_ERR_CERT_NOT_YET_VALID);
  if (despues == 0) AnadeErrorCertificado(c, X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD);
  if (despues < 0) AnadeErrorCertificado(c, X509_V_ERR_CERT_HAS_EXPIRED);
}

// The faults that only say that no authority of the line vouches for the
// certificate: a self-signed one, or one whose issuer is not in the store.
bool SinAutoridad(int error) {
  switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return true;
    default:
      return false;
  }
}

// Notes each fault as OpenSSL walks the chain and lets the walk go on, so
// that every fault is known (an expired self-signed certificate is refused
// as expired, not only as self-signed); JuzgaCertificado decides.
int VerificaServidor(int preverificado, X509_STORE_CTX* almacen) {
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(almacen, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* c = ssl != nullptr ? static_cast<CContextoTls*>(SSL_get_ex_data(ssl, IndiceContexto())) : nullptr;
  if (c == nullptr) return 0;
  if (preverificado == 0) {
    const int error = X509_STORE_CTX_get_error(almacen);
    TrazaPrintf("Certificado del servidor, profundidad %d: %s", X509_STORE_CTX_get_error_depth(almacen),
                X509_verify_cert_error_string(error));
    AnadeErrorCertificado(c, error);
  }
  return 1;
}

// Whether the certificate's key is as strong as the line's security level
// asks, by the rule the chain walk holds a certificate's key to (bits of
// security: 80, 112, 128, 192 and 256 for levels 1 to 5).
bool ClaveSuficiente(X509_STORE_CTX* almacen, X509* cert) {
  static constexpr int kBitsNivel[] = {80, 112, 128, 192, 256};
  int nivel = X509_VERIFY_PARAM_get_auth_level(X509_STORE_CTX_get0_param(almacen));
  if (nivel <= 0) return true;
  nivel = std::min<int>(nivel, static_cast<int>(std::size(kBitsNivel)));
  const EVP_PKEY* clave = X509_get0_pubkey(cert);
  return clave != nullptr && EVP_PKEY_get_security_bits(clave) >= kBitsNivel[nivel - 1];
}

// The check of the server's certificate: a pinned one by its fingerprint,
// the strength of its key and its dates, any other one by the line's
// authorities, its address and its dates. The handshake goes on only when
// nothing is wrong.
int JuzgaCertificado(X509_STORE_CTX* almacen, void* /*argumento*/) {
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(almacen, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* c = ssl != nullptr ? static_cast<CContextoTls*>(SSL_get_ex_data(ssl, IndiceContexto())) : nullptr;
  X509* servidor = X509_STORE_CTX_get0_cert(almacen);
  if (c == nullptr || servidor == nullptr) return 0;
  c->errores_certificado.clear();
  c->huella_recibida = HuellaSha256(servidor);
  c->sujeto_servidor = GetCertName(servidor);
  if (c->huella_fijada) {
    // A pinned certificate stands for its chain, which is not looked at.
    if (c->huella_recibida != c->huella_esperada) {
      c->huella_distinta = true;
      X509_STORE_CTX_set_error(almacen, X509_V_ERR_CERT_REJECTED);
      return 0;
    }
    // A weak key is as weak pinned: what it signs could be forged.
    if (!ClaveSuficiente(almacen, servidor)) AnadeErrorCertificado(c, X509_V_ERR_EE_KEY_TOO_SMALL);
  } else if (X509_verify_cert(almacen) <= 0 && c->errores_certificado.empty()) {
    // Failed without a fault of the chain to show for it: failed all the same.
    const int error = X509_STORE_CTX_get_error(almacen);
    AnadeErrorCertificado(c, error != X509_V_OK ? error : X509_V_ERR_UNSPECIFIED);
  }
  CompruebaFechas(c, servidor);
  if (c->errores_certificado.empty()) {
    X509_STORE_CTX_set_error(almacen, X509_V_OK);
    return 1;
  }
  X509_STORE_CTX_set_error(almacen, c->errores_certificado.front());
  return 0;
}

std::string Campo(const char* texto, std::size_t tam) {
  return std::string(texto, strnlen(texto, tam));
}

void MuestraRechazo(const std::string& texto);

// A side file the line cannot use: the user is told (a batch run writes it
// as the reason) and the line does not open.
void RechazaFicheroTls(DatosCom* datos, const std::string& texto) {
  if (ERR_peek_error() != 0) TrazaPrintf("%s", ErroresOpenSsl().c_str());
  datos->apertura_avisada = true;
  MuestraRechazo(texto);
}

// The session's settings: TLS 1.2 only, the client certificate, and the
// check of the server.
bool Prepara(DatosCom* datos, CContextoTls* c) {
  c->ctx = SSL_CTX_new(TLS_client_method());
  if (c->ctx == nullptr) {
    TrazaPrintf("**** Error 0x%x returned by AcquireCredentialsHandle. %s", static_cast<unsigned>(ERR_peek_error()),
                ErroresOpenSsl().c_str());
    return false;
  }
  SSL_CTX_set_min_proto_version(c->ctx, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(c->ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(c->ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  // Forward-secret AEAD suites only: a server that offers nothing else, such
  // as static RSA key exchange, is refused.
  if (SSL_CTX_set_cipher_list(c->ctx, kCifradosTls) != 1) {
    TrazaPrintf("**** Error 0x%x returned by AcquireCredentialsHandle. %s", static_cast<unsigned>(ERR_peek_error()),
                ErroresOpenSsl().c_str());
    return false;
  }

  // The side files are read here, whole, and OpenSSL is handed their bytes.
  std::string motivo;
  const std::string certificado = Campo(datos->tls_certificado, sizeof datos->tls_certificado);
  if (!certificado.empty()) {
    const std::string fichero_clave = Campo(datos->tls_clave_privada, sizeof datos->tls_clave_privada);
    std::string pem_certificado;
    if (!LeeFicheroTls(certificado, &pem_certificado, &motivo)) {
      RechazaFicheroTls(datos, Formato(TraduceFormato("No se puede usar el certificado de cliente %s"),
                                       certificado.c_str()) + ": " + motivo);
      return false;
    }
    // Without a key file the key is in the certificate's file.
    std::string pem_clave;
    if (!fichero_clave.empty() && !LeeFicheroTls(fichero_clave, &pem_clave, &motivo)) {
      RechazaFicheroTls(datos, Formato(TraduceFormato("No se puede usar la clave privada %s"), fichero_clave.c_str()) +
                                   ": " + motivo);
      return false;
    }
    bool cifrada = false;
    if (!UsaCadenaCertificados(c->ctx, pem_certificado) ||
        !UsaClavePrivada(c->ctx, fichero_clave.empty() ? pem_certificado : pem_clave, &cifrada) ||
        SSL_CTX_check_private_key(c->ctx) != 1) {
      std::string texto = Formato(TraduceFormato("No se puede usar el certificado de cliente %s"), certificado.c_str());
      // Nobody may be there to type the key's password: the user is told
      // what to change.
      if (cifrada) {
        texto += ": " + Formato(TraduceFormato("la clave privada %s está cifrada y el programa no pide contraseñas"),
                                (fichero_clave.empty() ? certificado : fichero_clave).c_str());
      }
      RechazaFicheroTls(datos, texto);
      return false;
    }
    TrazaPrintf("selected name:%s", certificado.c_str());
  } else {
    const CertificadoPropio* propio = CertificadoCliente();
    if (propio == nullptr || SSL_CTX_use_certificate(c->ctx, propio->cert) != 1 ||
        SSL_CTX_use_PrivateKey(c->ctx, propio->clave) != 1) {
      TrazaPrintf("**** Error 'Unknown Credentials' %s", ErroresOpenSsl().c_str());
      return false;
    }
    TrazaPrintf("selected name:%s", GetCertName(propio->cert).c_str());
  }

  const std::string huella = Campo(datos->tls_huella_sha256, sizeof datos->tls_huella_sha256);
  const std::string ca = Campo(datos->tls_fichero_ca, sizeof datos->tls_fichero_ca);
  c->huella_fijada = !huella.empty();
  if (c->huella_fijada) {
    std::memcpy(c->huella_esperada, datos->tls_huella_sha256, sizeof c->huella_esperada);
    c->huella_esperada[TAM_HUELLA_SHA256 - 1] = 0;
  } else if (!ca.empty()) {
    std::string pem_ca;
    if (!LeeFicheroTls(ca, &pem_ca, &motivo)) {
      RechazaFicheroTls(datos, Formato(TraduceFormato("No se puede leer el fichero de autoridades %s"), ca.c_str()) +
                                   ": " + motivo);
      return false;
    }
    if (!CargaAutoridades(c->ctx, pem_ca)) {
      RechazaFicheroTls(datos, Formato(TraduceFormato("No se puede leer el fichero de autoridades %s"), ca.c_str()));
      return false;
    }
  } else {
    SSL_CTX_set_default_verify_paths(c->ctx);
  }
  SSL_CTX_set_verify(c->ctx, SSL_VERIFY_PEER, VerificaServidor);
  SSL_CTX_set_cert_verify_callback(c->ctx, JuzgaCertificado, nullptr);

  c->ssl = SSL_new(c->ctx);
  c->entrada = BIO_new(BIO_s_mem());
  c->salida = BIO_new(BIO_s_mem());
  if (c->ssl == nullptr || c->entrada == nullptr || c->salida == nullptr) {
    BIO_free(c->entrada);
    BIO_free(c->salida);
    c->entrada = c->salida = nullptr;
    TrazaPrintf("%s", ErroresOpenSsl().c_str());
    return false;
  }
  BIO_set_mem_eof_return(c->entrada, -1);  // an empty input means "more to come"
  SSL_set_bio(c->ssl, c->entrada, c->salida);
  SSL_set_connect_state(c->ssl);
  SSL_set_ex_data(c->ssl, IndiceContexto(), c);
  if (!c->huella_fijada) {
    // The server's certificate must name the address the line connects to.
    in_addr a{};
    a.s_addr = htonl(datos->direccion_ip);
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, ip, sizeof ip);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c->ssl), ip);
  }
  return true;
}

// Takes what OpenSSL wrote for the server.
void VaciaSalida(CContextoTls* c) {
  c->registro.clear();
  const std::size_t pendiente = BIO_ctrl_pending(c->salida);
  if (pendiente == 0) return;
  c->registro.resize(pendiente);
  const int n = BIO_read(c->salida, c->registro.data(), static_cast<int>(pendiente));
  c->registro.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Sends the handshake bytes waiting for the server, in clear.
bool EnviaToken(DatosCom* datos, CContextoTls* c, const char* paso) {
  VaciaSalida(c);
  if (c->registro.empty()) return true;
  const int n = static_cast<int>(c->registro.size());
  TrazaHex(false, c->registro.data(), n, "InitializeSecurityContext() devuelve bytes de amalgama:");
  TextoEstado(-1, -1, Formato("%s: %d bytes", Traduce(paso), n).c_str());
  return EnviaMensajeCom(datos, c->registro.data(), n, 0, true);
}

// The handshake failed because the server and the line have no cipher
// suite in common (the server says so with a handshake failure alert; a
// server of TLS 1.0 or 1.1 alone says the same, every suite of the line
// being one of TLS 1.2).
bool EsRechazoCifrado(unsigned long error) {
  if (ERR_GET_LIB(error) != ERR_LIB_SSL) return false;
  switch (ERR_GET_REASON(error)) {
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
    case SSL_R_TLSV1_ALERT_INSUFFICIENT_SECURITY:
    case SSL_R_NO_SHARED_CIPHER:
    case SSL_R_NO_CIPHERS_AVAILABLE:
    case SSL_R_WRONG_CIPHER_RETURNED:
      return true;
    default:
      return false;
  }
}

// The handshake failed because the server speaks no TLS 1.2 (only older or
// newer versions).
bool EsRechazoVersion(unsigned long error) {
  if (ERR_GET_LIB(error) != ERR_LIB_SSL) return false;
  switch (ERR_GET_REASON(error)) {
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_VERSION_TOO_LOW:
    case SSL_R_VERSION_TOO_HIGH:
    case SSL_R_WRONG_SSL_VERSION:
      return true;
    default:
      return false;
  }
}

// The server that no authority vouches for is offered for trust: its
// fingerprint, once the user confirms it, is pinned in the installation's
// side file. True when it was; the line may then connect again.
bool OfreceConfianza(DatosCom* datos, const CContextoTls* c, const std::string& aviso) {
  const std::string instalacion = Campo(datos->tls_instalacion, sizeof datos->tls_instalacion);
  char huella[TAM_HUELLA_SHA256] = {};
  if (instalacion.empty() || !NormalizaHuellaSha256(c->huella_recibida, huella)) {
    MensajeFallo("%s", aviso.c_str());
    return false;
  }
  platform::MessageBoxRequest caja;
  caja.owner = platform::MainWindow();
  caja.caption = NombreAplicacion();
  // "No" is the default: nothing is trusted without the user's word.
  caja.style = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  caja.text = aviso + "\n\n" +
              Formato(TraduceFormato("¿Confiar en este certificado para la instalación %s?"), instalacion.c_str());
  TrazaPrintf("MESSAGEBOX===> %s", caja.text.c_str());
  if (platform::CurrentUiHost().ShowMessageBox(caja) != IDYES) return false;
  std::memcpy(datos->tls_huella_sha256, huella, sizeof datos->tls_huella_sha256);
  if (!EscribeAjustesTls(instalacion, datos)) {
    MensajeFallo(TraduceFormato("No se puede escribir %s"), RutaAjustesTls(instalacion).c_str());
    // Trusted for this session all the same: the user said so.
  }
  TrazaPrintf("Huella SHA-256 de confianza para %s: %s", instalacion.c_str(), huella);
  return true;
}

// What is wrong with the server's certificate, in the user's words.
std::string MotivosCertificado(const CContextoTls* c) {
  std::string texto;
  bool sin_autoridad = false;
  for (int error : c->errores_certificado) {
    std::string motivo;
    switch (error) {
      case X509_V_ERR_CERT_HAS_EXPIRED:
        motivo = Formato(TraduceFormato("caducó el %s"), c->valido_hasta.c_str());
        break;
      case X509_V_ERR_CERT_NOT_YET_VALID:
        motivo = Formato(TraduceFormato("no es válido hasta el %s"), c->valido_desde.c_str());
        break;
      case X509_V_ERR_IP_ADDRESS_MISMATCH:
      case X509_V_ERR_HOSTNAME_MISMATCH:
        motivo = Traduce("es para otro nombre o dirección");
        break;
      case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        motivo = Traduce("su firma no es válida");
        break;
      default:
        if (SinAutoridad(error)) {
          if (sin_autoridad) continue;
          sin_autoridad = true;
          motivo = Traduce("ninguna autoridad lo avala");
        } else {
          motivo = X509_verify_cert_error_string(error);
        }
        break;
    }
    if (!texto.empty()) texto += "; ";
    texto += motivo;
  }
  return texto;
}

std::mutex& MutexRechazo() {
  static std::mutex mutex;
  return mutex;
}

std::string& TextoRechazo() {
  static std::string texto;
  return texto;
}

void AnotaRechazo(const std::string& texto) {
  std::lock_guard<std::mutex> lock(MutexRechazo());
  TextoRechazo() = texto;
}

// The refusal's box, kept as the reason of the last refused open.
void MuestraRechazo(const std::string& texto) {
  AnotaRechazo(texto);
  MensajeFallo("%s", texto.c_str());
}

// Tells the user why the server was refused; true when the user trusted it
// from the message.
bool AvisaRechazo(DatosCom* datos, CContextoTls* c) {
  const std::string huella = HuellaConDosPuntos(c->huella_recibida);
  datos->apertura_avisada = true;
  if (!c->version_rechazada.empty()) {
    MuestraRechazo(Formato(TraduceFormato("El servidor TLS no admite la versión 1.2 del protocolo: %s"),
                           c->version_rechazada.c_str()));
    return false;
  }
  if (c->huella_distinta) {
    // A changed certificate may be a new one of the device's or another
    // machine in its place: a warning, and where the new one is trusted.
    platform::MessageBoxRequest caja;
    caja.owner = platform::MainWindow();
    caja.caption = NombreAplicacion();
    caja.style = MB_OK | MB_ICONWARNING;
    caja.text = Formato(TraduceFormato("El certificado del equipo ha cambiado desde que se confió en él.\n"
                                       "Huella SHA-256 recibida: %s\n"
                                       "Si el cambio es legítimo, fije la huella nueva en el campo Huella SHA-256 "
                                       "del editor de la instalación."),
                        huella.c_str());
    AnotaRechazo(caja.text);
    TrazaPrintf("MESSAGEBOX===> %s", caja.text.c_str());
    MuestraCajaMensaje(caja);
    return false;
  }
  if (!c->errores_certificado.empty()) {
    const std::string motivos = MotivosCertificado(c);
    if (c->huella_fijada) {
      // The certificate the user trusted has run out (or has not begun): a
      // new one is trusted from the installation editor.
      MuestraRechazo(Formato(TraduceFormato("El certificado fijado para la instalación no es válido: %s\n%s\n"
                                            "Huella SHA-256: %s\nLa huella de un certificado nuevo se fija en el "
                                            "editor de la instalación."),
                             motivos.c_str(), c->sujeto_servidor.c_str(), huella.c_str()));
      return false;
    }
    if (!std::all_of(c->errores_certificado.begin(), c->errores_certificado.end(), SinAutoridad)) {
      // Trusting a fingerprint mends none of these: nothing is offered.
      MuestraRechazo(Formato(TraduceFormato("El certificado del servidor no es válido: %s\n%s\nHuella SHA-256: %s"),
                             motivos.c_str(), c->sujeto_servidor.c_str(), huella.c_str()));
      return false;
    }
    const std::string aviso =
        Formato(TraduceFormato("El certificado del servidor no es de confianza: %s\n%s\nHuella SHA-256: %s"),
                motivos.c_str(), c->sujeto_servidor.c_str(), huella.c_str());
    AnotaRechazo(aviso);
    if (!OfreceConfianza(datos, c, aviso)) return false;
    AnotaRechazo(std::string());  // trusted: no longer refused
    return true;
  }
  if (!c->cifrado_rechazado.empty()) {
    // A server of an older version only says so in the same way.
    MuestraRechazo(Formato(TraduceFormato("El servidor TLS no acepta la versión 1.2 del protocolo con los cifrados "
                                          "de la línea (ECDHE con AES-GCM o ChaCha20-Poly1305): %s"),
                           c->cifrado_rechazado.c_str()));
    return false;
  }
  datos->apertura_avisada = false;
  return false;
}

// Traces why the handshake failed, and keeps a version refusal for the user.
void NotaFalloNegociacion(CContextoTls* c, int error) {
  const unsigned long motivo = ERR_peek_error();
  const char* texto = ERR_reason_error_string(motivo);
  if (EsRechazoVersion(motivo)) {
    c->version_rechazada = texto != nullptr ? texto : "-";
  } else if (EsRechazoCifrado(motivo) && SSL_get_current_cipher(c->ssl) == nullptr) {
    // Refused before the server chose a suite: it takes none of ours.
    c->cifrado_rechazado = texto != nullptr ? texto : "-";
  }
  TrazaPrintf("**** Error %#x returned by InitializeSecurityContext (2)", static_cast<unsigned>(motivo));
  TrazaPrintf("FAILED(scRet):scRet=%X, %s", static_cast<unsigned>(error), ErroresOpenSsl().c_str());
}

// Reads of the server's bytes one handshake takes at most. A TLS 1.2
// handshake needs two flights of the server, each maybe in a few pieces; a
// server that keeps it going (hello requests, which the client ignores while
// it negotiates) is given up.
constexpr int kMaxLecturasNegociacion = 32;

// SSPINegotiateLoop: the handshake, each flight of the server read until it
// falls silent.
bool SSPINegotiateLoop(DatosCom* datos, CContextoTls* c) {
  TextoEstado(-1, -1, Traduce("TLSv1.2 SSPINegotiateLoop"));
  const char* paso = TEXTO_ENTORNO("Saludo del cliente");
  for (int lecturas = 0;; ++lecturas) {
    ERR_clear_error();
    const int r = SSL_do_handshake(c->ssl);
    const int error = r == 1 ? SSL_ERROR_NONE : SSL_get_error(c->ssl, r);
    if (!EnviaToken(datos, c, paso)) {
      TrazaPrintf("**** Error: no se puede enviar el token de negociación");
      return false;
    }
    paso = TEXTO_ENTORNO("Intercambio de claves");
    if (r == 1) return true;
    if (error != SSL_ERROR_WANT_READ) {
      NotaFalloNegociacion(c, error);
      TrazaPrintf("Devolvemos h_nulo");
      return false;
    }
    if (lecturas >= kMaxLecturasNegociacion) {
      TrazaPrintf("**** Error: el servidor no termina la negociación tras %d lecturas", lecturas);
      return false;
    }
    TextoEstado(-1, -1, Traduce("Esperando respuesta del servidor TLS..."));
    datos->n_cars_rec = 0;
    datos->time_out = 0;
    ObtenMensajeRedPolling(datos, true);
    if (datos->n_cars_rec == 0) {
      datos->time_out = 1;
      TrazaPrintf("ObtenMensajeRedPolling() sale con n_cars_rec=0 --> time_out=true");
      return false;
    }
    TextoEstado(-1, -1, Formato("%d bytes", static_cast<int>(datos->n_cars_rec)).c_str());
    BIO_write(c->entrada, datos->buffer_rec, static_cast<int>(datos->n_cars_rec));
    datos->n_cars_rec = 0;
    if (datos->hSock < 0) {
      // The server closed behind its last bytes; they may say why it refused.
      datos->time_out = 1;
      TrazaPrintf("El servidor cierra la conexión durante la negociación");
      ERR_clear_error();
      const int fin = SSL_do_handshake(c->ssl);
      if (fin != 1) NotaFalloNegociacion(c, SSL_get_error(c->ssl, fin));
      return false;
    }
  }
}

}  // namespace

bool AjustesTlsUsables(DatosCom* datos) {
  if (datos->tls_ajustes_fallo.empty()) return true;
  RechazaFicheroTls(datos, datos->tls_ajustes_fallo);
  return false;
}

std::string UltimoRechazoTls() {
  std::lock_guard<std::mutex> lock(MutexRechazo());
  return TextoRechazo();
}

void OlvidaRechazoTls() {
  AnotaRechazo(std::string());
}

bool SocketSeguro(DatosCom* datos, bool* confiado) {
  if (confiado != nullptr) *confiado = false;
  TrazaPrintf("+AbrirConfigurarSocket()");
  ASERCION(datos->tipo_de_Comunicacion == COM_LAN_TLS);
  ASERCION(datos->hSock >= 0);
  if (datos->tipo_de_Comunicacion != COM_LAN_TLS || datos->hSock < 0) return false;
  CierraTls(datos);  // every handshake starts a new session
  TextoEstado(-1, -1, Traduce("TLSv1.2 init..."));

  auto c = std::make_unique<CContextoTls>();
  if (!Prepara(datos, c.get())) {
    TrazaPrintf("Couldn't connect");
    return false;
  }
  bool ok = SSPINegotiateLoop(datos, c.get());
  TrazaPrintf("Sale de SSPINegotiateLoop()");
  if (ok) {
    // Whatever the handshake said, the server must have shown the expected
    // certificate: a pinned one by its fingerprint, any other one checked.
    X509* servidor = SSL_get0_peer_certificate(c->ssl);
    if (servidor == nullptr) {
      TrazaPrintf("El servidor no presenta certificado");
      ok = false;
    } else if (c->huella_fijada && HuellaSha256(servidor) != c->huella_esperada) {
      c->huella_recibida = HuellaSha256(servidor);
      c->huella_distinta = true;
      ok = false;
    } else if (!c->errores_certificado.empty() || SSL_get_verify_result(c->ssl) != X509_V_OK) {
      ok = false;
    }
  }
  if (!c->sujeto_servidor.empty()) {
    TrazaPrintf("Certificado recibido del servidor:%s, SHA-256=%s", c->sujeto_servidor.c_str(),
                c->huella_recibida.c_str());
  }
  if (!ok) {
    const bool confianza = AvisaRechazo(datos, c.get());
    if (confiado != nullptr) *confiado = confianza;
    TrazaPrintf("Couldn't connect");
    return false;
  }
  TrazaComms("NEGOCICIÓN DE CIFRADO CULMINADA CON ÉXITO!");
  TrazaPrintf("Handshake was successful, %s, %s", SSL_get_version(c->ssl), SSL_get_cipher_name(c->ssl));
  TextoEstado(-1, -1, Traduce("HANDSHAKE WAS SUCCESSFUL!"));
  const std::size_t extra = BIO_ctrl_pending(c->entrada);
  if (extra > 0) TrazaPrintf("%d bytes of app data was bundled with handshake data", static_cast<int>(extra));
  datos->contexto_tls = c.release();
  return true;
}

const uint8_t* EncriptaMensaje(DatosCom* datos, const uint8_t* mensaje, int* longitud) {
  CContextoTls* c = datos->contexto_tls;
  if (c == nullptr || mensaje == nullptr || longitud == nullptr || *longitud <= 0) {
    if (longitud != nullptr) *longitud = -1;
    return nullptr;
  }
  ERR_clear_error();
  const int n = *longitud;
  if (SSL_write(c->ssl, mensaje, n) != n) {
    TrazaPrintf("EncryptMessage failed with %#x", static_cast<unsigned>(ERR_peek_error()));
    *longitud = -1;
    return nullptr;
  }
  VaciaSalida(c);
  TrazaPrintf("pre_encrypt  = %d bytes", n);
  TrazaPrintf("post_encrypt = %d bytes", static_cast<int>(c->registro.size()));
  *longitud = static_cast<int>(c->registro.size());
  return c->registro.data();
}

int DesencriptaMensaje(DatosCom* datos, const uint8_t* cifrado, int n, uint8_t* destino, int capacidad) {
  CContextoTls* c = datos->contexto_tls;
  if (c == nullptr) return -1;
  if (cifrado != nullptr && n > 0 && BIO_write(c->entrada, cifrado, n) != n) return -1;
  int total = 0;
  uint8_t sobrante[512];
  for (;;) {
    ERR_clear_error();
    const bool cabe = destino != nullptr && total < capacidad;
    uint8_t* hacia = cabe ? destino + total : sobrante;
    const int sitio = cabe ? capacidad - total : static_cast<int>(sizeof sobrante);
    const int r = SSL_read(c->ssl, hacia, sitio);
    if (r > 0) {
      if (cabe) {
        total += r;
      } else {
        // Never past the caller's buffer: what does not fit is dropped.
        ASERCION_TEXTO(false, "p_datosCom_ses->n_cars_rec + nbytes < TAM_BUFFER_REC");
      }
      continue;
    }
    const int error = SSL_get_error(c->ssl, r);
    if (error == SSL_ERROR_WANT_READ) return total;
    if (error == SSL_ERROR_ZERO_RETURN) {
      TrazaPrintf("DesencriptaMensaje(): el servidor cierra la sesión TLS");
    } else {
      TrazaPrintf("DesencriptaMensaje(), FAILED(scRet):scRet=%X, %s", static_cast<unsigned>(error),
                  ErroresOpenSsl().c_str());
    }
    return -1;
  }
}

const uint8_t* AvisoCierreTls(DatosCom* datos, int* longitud) {
  *longitud = 0;
  CContextoTls* c = datos->contexto_tls;
  if (c == nullptr) return nullptr;
  ERR_clear_error();
  SSL_shutdown(c->ssl);
  VaciaSalida(c);
  *longitud = static_cast<int>(c->registro.size());
  return c->registro.empty() ? nullptr : c->registro.data();
}

void CierraTls(DatosCom* datos) {
  CContextoTls* c = datos->contexto_tls;
  datos->contexto_tls = nullptr;
  delete c;
}

void LiberaContextoTls(CContextoTls* contexto) {
  delete contexto;
}
