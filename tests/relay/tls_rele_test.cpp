// TLS lines against the test relay's TLS listener, with certificates made
// for each test: a relay whose certificate the installation's authority
// signed for its address connects; a relay that no authority vouches for is
// refused with a message that offers to pin its fingerprint for the
// installation; any other fault of a certificate (its dates, its address,
// its signature) is refused with its reason and nothing is offered.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/SocketSeguro.h"
#include "comms/ajustes_tls.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "core/servicios_sesion.h"
#include "platform/serial_port.h"
#include "platform/ui_host.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"

using prueba::ReleProceso;

namespace {

class CanalTls : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
  }
  void TearDown() override {
    CierraCanalDeComunicaciones(&d_);
    FijaEsperaMaximaLectorMs(0);
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  // A relay with TLS on loopback, bare frames, certified by these files;
  // `mas`: further arguments of its TLS listener.
  void Rele(const std::string& cert, const std::string& clave, bool pide_cliente = false,
            const std::vector<std::string>& mas = {}) {
    std::vector<std::string> extra = {"--tls", "--cert", cert, "--key", clave};
    if (pide_cliente) extra.push_back("--pide-cliente");
    extra.insert(extra.end(), mas.begin(), mas.end());
    rele_ = std::make_unique<ReleProceso>(linea_, "1", extra);
    ASSERT_TRUE(rele_->Listo());
    prueba::LineaTcpRele(&d_, *rele_, 2000, COM_LAN_TLS);
    d_.t_negociacion = 40;
    // The client certificate made for the test; the line's own one takes a
    // new RSA key, which one test is enough to pay for.
    Pon(d_.tls_certificado, cert_.cliente_cert);
    Pon(d_.tls_clave_privada, cert_.cliente_clave);
  }

  void Pon(char* campo, const std::string& texto) {
    ASSERT_LT(texto.size(), static_cast<std::size_t>(TAM_RUTA_TLS));
    std::strcpy(campo, texto.c_str());
  }

  // A reset of the link and a class 1 poll through the line (the reset
  // empties the device's queue: the ASDU is queued after it).
  void Intercambia() {
    EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
    ASSERT_TRUE(rele_->Orden("clase1 1 05 81 05 01 ff 00 02 41 42 43"));
    uint8_t asdu[256];
    int l = 0;
    ASSERT_TRUE(procome_30s_request_data_class_1(&d_, 1, asdu, sizeof asdu, &l));
    EXPECT_EQ(prueba::Hex(asdu, static_cast<std::size_t>(l - 2)), "05 81 05 01 ff 00 02 41 42 43");
  }

  // The line set for a TLS server listening at that loopback address, with
  // the test's authority and client certificate.
  void LineaTlsA(const sockaddr_in& a) {
    d_.tipo_de_Comunicacion = COM_LAN_TLS;
    d_.tipo_red = LAN_TRANSPARENTE;
    d_.direccion_ip = 0x7F000001;
    d_.puerto_tcp = ntohs(a.sin_port);
    d_.t_mensaje_red = 2000;
    d_.t_negociacion = 40;
    Pon(d_.tls_certificado, cert_.cliente_cert);
    Pon(d_.tls_clave_privada, cert_.cliente_clave);
    Pon(d_.tls_fichero_ca, cert_.ca);
  }

  // A listening socket on a free loopback port, its address in `a`; -1 if
  // none could be made.
  static int EscuchaLocal(int cola, sockaddr_in* a) {
    const int escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escucha < 0) return -1;
    *a = {};
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof *a;
    if (::bind(escucha, reinterpret_cast<sockaddr*>(a), sizeof *a) != 0 || ::listen(escucha, cola) != 0 ||
        ::getsockname(escucha, reinterpret_cast<sockaddr*>(a), &n) != 0) {
      ::close(escucha);
      return -1;
    }
    return escucha;
  }

  bool CajaContiene(const std::string& texto) {
    for (const std::string& c : TextosCajas()) {
      if (c.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  // Handshakes the relay completed since the last look.
  int Sesiones() {
    int n = 0;
    for (const std::string& l : rele_->Registro()) n += l.rfind("TLS TLSv1.2", 0) == 0 ? 1 : 0;
    return n;
  }

  prueba::CertificadosPrueba cert_;
  ReleProceso::Linea linea_ = ReleProceso::Linea::TcpTransparente;  // the relay's framing
  std::unique_ptr<ReleProceso> rele_;
  DatosCom d_;
};

TEST_F(CanalTls, RelayCertifiedByTheInstallationsAuthorityConnectsAndCarriesFrames) {
  Rele(cert_.rele_cert, cert_.rele_clave, true);
  Pon(d_.tls_fichero_ca, cert_.ca);
  d_.tls_certificado[0] = 0;  // the line makes its own
  d_.tls_clave_privada[0] = 0;
  ActivaTraza(true, "traza.txt");
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_NE(d_.contexto_tls, nullptr);
  Intercambia();
  EXPECT_TRUE(TextosCajas().empty());
  // The relay saw TLS 1.2 and the line's own client certificate.
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_FALSE(registro.empty());
  EXPECT_EQ(registro[0].rfind("TLS TLSv1.2 cliente=", 0), 0u);
  EXPECT_NE(registro[0], "TLS TLSv1.2 cliente=-");
  // Frames are traced as "*" on a TLS line.
  ActivaTraza(false, "traza.txt");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("TX=*"), std::string::npos);
  EXPECT_EQ(traza.find("TX=10 40 01 41 16"), std::string::npos);
  EXPECT_NE(traza.find("Handshake was successful"), std::string::npos);
}

TEST_F(CanalTls, ClientCertificateFromTheInstallationsFilesIsShown) {
  Rele(cert_.rele_cert, cert_.rele_clave, true);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  Intercambia();
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_FALSE(registro.empty());
  // The authority that signed it goes with it, found among the installation's.
  EXPECT_EQ(registro[0], "TLS TLSv1.2 cliente=cliente de prueba cadena=1");
}

// The installation's files as they may be written: a certificate with its
// chain behind it, the key in the certificate's own file, a file of several
// authorities. The relay logs the chain the line sent; with the server's
// fingerprint pinned no authority is loaded, so the chain is the file's.
TEST_F(CanalTls, SideFilesWithAChainTheKeyBesideOrSeveralAuthoritiesConnect) {
  const std::string cliente = prueba::LeeFichero(cert_.cliente_cert);
  const std::string clave = prueba::LeeFichero(cert_.cliente_clave);
  const std::string ca = prueba::LeeFichero(cert_.ca);
  const struct {
    const char* nombre;
    std::string certificado;  // the contents of each file; none when empty
    std::string clave;
    std::string autoridades;  // none: the relay's fingerprint pinned
    const char* registro;
  } casos[] = {
      {"chain", cliente + ca, clave, "", "TLS TLSv1.2 cliente=cliente de prueba cadena=1"},
      {"no chain", cliente, clave, "", "TLS TLSv1.2 cliente=cliente de prueba"},
      {"key beside", cliente + clave, "", "", "TLS TLSv1.2 cliente=cliente de prueba"},
      {"chain and key beside", cliente + ca + clave, "", "", "TLS TLSv1.2 cliente=cliente de prueba cadena=1"},
      {"several authorities", cliente, clave, prueba::LeeFichero(cert_.ajeno_cert) + ca,
       "TLS TLSv1.2 cliente=cliente de prueba cadena=1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    CierraCanalDeComunicaciones(&d_);
    Rele(cert_.rele_cert, cert_.rele_clave, true);
    const std::filesystem::path carpeta = dir() / c.nombre;
    std::filesystem::create_directories(carpeta);
    prueba::EscribeFichero(carpeta / "cliente.pem", c.certificado);
    Pon(d_.tls_certificado, (carpeta / "cliente.pem").string());
    d_.tls_clave_privada[0] = 0;
    if (!c.clave.empty()) {
      prueba::EscribeFichero(carpeta / "cliente.key", c.clave);
      Pon(d_.tls_clave_privada, (carpeta / "cliente.key").string());
    }
    d_.tls_fichero_ca[0] = 0;
    d_.tls_huella_sha256[0] = 0;
    if (c.autoridades.empty()) {
      ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert_.rele_cert), d_.tls_huella_sha256));
    } else {
      prueba::EscribeFichero(carpeta / "autoridades.pem", c.autoridades);
      Pon(d_.tls_fichero_ca, (carpeta / "autoridades.pem").string());
    }
    ASSERT_TRUE(AbreCanalCOM(&d_, false)) << Cajas();
    Intercambia();
    const std::vector<std::string> registro = rele_->Registro();
    ASSERT_FALSE(registro.empty());
    EXPECT_EQ(registro[0], c.registro);
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

// A side file the line cannot take is refused before anything goes to the
// server, with a box that names it and says why: a FIFO nobody writes (which
// the line once waited on for ever), a folder, a device, a missing file, one
// too large, one with no certificate in it, a key that is not the
// certificate's, an encrypted key (whose password nobody is there to type).
// The line is opened in a child with a time limit, so that a wait shows as
// a failure.
TEST_F(CanalTls, ASideFileTheLineCannotTakeIsRefusedNamedAndNothingIsSent) {
  sockaddr_in a{};
  const int escucha = EscuchaLocal(8, &a);
  ASSERT_GE(escucha, 0);

  enum Campo { kCa, kCertificado, kClave };
  enum Que { kFifo, kCarpeta, kDispositivo, kFalta, kGrande, kSinCertificado, kOtraClave, kCifrada };
  const std::string no_regular = "no es un fichero regular";
  const struct {
    Campo campo;
    Que que;
    std::string caja;  // "%s" stands for the file
  } casos[] = {
      {kCa, kFifo, "No se puede leer el fichero de autoridades %s: " + no_regular},
      {kCertificado, kFifo, "No se puede usar el certificado de cliente %s: " + no_regular},
      {kClave, kFifo, "No se puede usar la clave privada %s: " + no_regular},
      {kCa, kCarpeta, "No se puede leer el fichero de autoridades %s: " + MotivoSistema(EISDIR)},
      {kCertificado, kDispositivo, "No se puede usar el certificado de cliente %s: " + no_regular},
      {kClave, kFalta, "No se puede usar la clave privada %s: " + MotivoSistema(ENOENT)},
      {kCa, kGrande, "No se puede leer el fichero de autoridades %s: " + MotivoSistema(EFBIG)},
      {kCa, kSinCertificado, "No se puede leer el fichero de autoridades %s"},
      {kClave, kOtraClave, "No se puede usar el certificado de cliente %s"},
      {kClave, kCifrada, "No se puede usar el certificado de cliente %s"},
  };
  // The child has a terminal nobody types on: a password asked there would
  // be waited for.
  platform::PseudoTerminal terminal;
  ASSERT_TRUE(platform::OpenPseudoTerminal(&terminal)) << std::strerror(errno);
  int caso = 0;
  std::string sin_dispositivo;
  for (const auto& c : casos) {
    const std::filesystem::path fichero = dir() / ("lado" + std::to_string(++caso));
    SCOPED_TRACE(fichero.string());
    LineaTlsA(a);
    Pon(c.campo == kCa ? d_.tls_fichero_ca : c.campo == kCertificado ? d_.tls_certificado : d_.tls_clave_privada,
        fichero.string());
    switch (c.que) {
      case kFifo:
        ASSERT_EQ(::mkfifo(fichero.c_str(), 0600), 0);
        break;
      case kCarpeta:
        std::filesystem::create_directory(fichero);
        break;
      case kDispositivo:
        sin_dispositivo = prueba::CreaDispositivo(fichero, prueba::Dispositivo::kNulo);
        if (!sin_dispositivo.empty()) continue;
        break;
      case kFalta:
        break;
      case kGrande:
        prueba::EscribeFichero(fichero, prueba::LeeFichero(cert_.ca) + std::string(std::size_t{4} << 20, '\n'));
        break;
      case kSinCertificado:
        prueba::EscribeFichero(fichero, "ni un certificado\n");
        break;
      case kOtraClave:
        prueba::EscribeFichero(fichero, prueba::LeeFichero(cert_.ajeno_clave));
        break;
      case kCifrada: {
        const std::string cifrada = prueba::ClaveCifrada(cert_.cliente_clave, "secreto");
        ASSERT_FALSE(cifrada.empty());
        prueba::EscribeFichero(fichero, cifrada);
        break;
      }
    }
    std::string errores;
    const std::optional<int> respuesta = prueba::EnHijoConLimite(
        [&] {
          if (::setsid() < 0 || ::ioctl(terminal.slave_fd, TIOCSCTTY, 0) != 0) return 2;
          const bool abierto = AbreCanalCOM(&d_, false);
          for (const std::string& t : TextosCajas()) std::fprintf(stderr, "CAJA %s\n", t.c_str());
          return abierto || d_.hSock != CANAL_CERRADO || !d_.apertura_avisada ? 1 : 0;
        },
        std::chrono::seconds(20), &errores);
    ASSERT_TRUE(respuesta.has_value()) << "the line waited on its side file";
    EXPECT_EQ(*respuesta, 0) << errores;
    std::string caja = c.caja;
    const std::string nombrado = c.que == kOtraClave || c.que == kCifrada ? cert_.cliente_cert : fichero.string();
    caja.replace(caja.find("%s"), 2, nombrado);
    // The encrypted key is named with the reason too.
    if (c.que == kCifrada) {
      caja += ": la clave privada " + fichero.string() + " está cifrada y el programa no pide contraseñas";
    }
    EXPECT_NE(errores.find("CAJA " + caja + "\n"), std::string::npos) << errores;
    if (c.que == kFifo) {
      EXPECT_NE(errores.find(fichero.string() + " is not a regular file"), std::string::npos) << errores;
      EXPECT_TRUE(std::filesystem::is_fifo(fichero));
    }
    // Whatever connection the line made ended with nothing sent.
    const int conexion = ::accept4(escucha, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (conexion >= 0) {
      pollfd p{conexion, POLLIN, 0};
      EXPECT_EQ(::poll(&p, 1, 10000), 1);
      char b[64];
      EXPECT_EQ(::read(conexion, b, sizeof b), 0);
      ::close(conexion);
    }
  }
  ::close(escucha);
  platform::ClosePseudoTerminal(&terminal);
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

TEST_F(CanalTls, RelayThatNoAuthorityVouchesForIsRefusedWithAMessage) {
  Rele(cert_.ajeno_cert, cert_.ajeno_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_EQ(d_.hSock, CANAL_CERRADO);
  EXPECT_EQ(d_.contexto_tls, nullptr);
  EXPECT_TRUE(CajaContiene("El certificado del servidor no es de confianza"));
  // Its fingerprint is shown as openssl prints it, so that it can be
  // compared and pinned when it is the right one.
  EXPECT_TRUE(CajaContiene(prueba::HuellaCertificado(cert_.ajeno_cert))) << Cajas();
  EXPECT_TRUE(d_.apertura_avisada);

  // The system's authorities do not vouch for it either.
  d_.tls_fichero_ca[0] = 0;
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
}

// The refusal of a relay that no authority vouches for offers to trust its
// fingerprint for the installation. "No" is the default (a batch run's
// answer): nothing is written. Once the user says yes, the fingerprint is
// pinned in the side file and the line connects again, now to stay.
TEST_F(CanalTls, RelayThatNoAuthorityVouchesForIsTrustedFromItsRefusal) {
  Rele(cert_.ajeno_cert, cert_.ajeno_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  const std::string sbs = (dir() / "rele.sbs").string();
  Pon(d_.tls_instalacion, sbs);
  char huella[TAM_HUELLA_SHA256];
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert_.ajeno_cert), huella));

  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_TRUE(CajaContiene("¿Confiar en este certificado para la instalación " + sbs + "?"));
  EXPECT_TRUE(CajaContiene("El certificado del servidor no es de confianza"));
  EXPECT_EQ(host().answers(), std::vector<int>{IDNO});
  EXPECT_FALSE(std::filesystem::exists(RutaAjustesTls(sbs)));
  EXPECT_STREQ(d_.tls_huella_sha256, "");

  host().Clear();
  host().QueueAnswer(IDYES);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  Intercambia();
  EXPECT_STREQ(d_.tls_huella_sha256, huella);
  DatosCom leido;
  ASSERT_TRUE(LeeAjustesTls(sbs, &leido));
  EXPECT_STREQ(leido.tls_huella_sha256, huella);
  EXPECT_STREQ(leido.tls_fichero_ca, cert_.ca.c_str());  // the rest of the settings kept
  EXPECT_STREQ(leido.tls_certificado, cert_.cliente_cert.c_str());
  int sesiones = 0;
  for (const std::string& l : rele_->Registro()) sesiones += l.rfind("TLS TLSv1.2", 0) == 0 ? 1 : 0;
  EXPECT_EQ(sesiones, 1);  // the refused handshakes never became sessions

  // Pinned now: the next connection asks nothing.
  CierraCanalDeComunicaciones(&d_);
  host().Clear();
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_TRUE(TextosCajas().empty());

  // A line of no installation is only refused.
  CierraCanalDeComunicaciones(&d_);
  d_.tls_huella_sha256[0] = 0;
  d_.tls_instalacion[0] = 0;
  host().Clear();
  host().QueueAnswer(IDYES);
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_FALSE(CajaContiene("¿Confiar"));
  EXPECT_TRUE(CajaContiene("El certificado del servidor no es de confianza"));
}

// The side file of an installation, where the line's trust is pinned, and
// the relay of a self-signed certificate that no authority vouches for.
class LadoTlsInservible : public CanalTls {
 protected:
  enum class Que { kCarpeta, kFifo, kFichero, kSinPermiso };
  struct Caso {
    const char* nombre;
    Que que;
    std::string contenido;
    std::string motivo;
  };

  void SetUp() override {
    CanalTls::SetUp();
    sbs_ = (dir() / "rele.sbs").string();
    lado_ = RutaAjustesTls(sbs_);
    ASSERT_NO_FATAL_FAILURE(Rele(cert_.ajeno_cert, cert_.ajeno_clave));
    ASSERT_TRUE(rele_->Orden("notas"));
  }

  std::string NoSeLee() const { return "No se puede leer " + lado_ + ": "; }
  long Conexiones() {
    const std::vector<std::string> registro = rele_->Registro();
    return std::count(registro.begin(), registro.end(), std::string("CONEXION"));
  }

  // The side file is put as the case says and the installation read: the
  // reading tells nothing and keeps nothing of it; the line, opened with
  // "Yes" waiting, is refused with the case's reason in one warning box,
  // kept for a batch run, before it connects; the side file is left as it
  // was.
  void Comprueba(const Caso& c) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove_all(lado_);
    switch (c.que) {
      case Que::kCarpeta:
        ASSERT_TRUE(std::filesystem::create_directory(lado_));
        break;
      case Que::kFifo:
        ASSERT_EQ(::mkfifo(lado_.c_str(), 0600), 0);
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        prueba::EscribeFichero(lado_, c.contenido);
        if (c.que == Que::kSinPermiso) {
          ASSERT_EQ(::chmod(lado_.c_str(), 0), 0);
        }
        break;
    }
    host().Clear();
    OlvidaRechazoTls();
    EXPECT_FALSE(LeeAjustesTls(sbs_, &d_));
    EXPECT_TRUE(TextosCajas().empty()) << Cajas();
    EXPECT_STREQ(d_.tls_huella_sha256, "");
    host().QueueAnswer(IDYES);
    EXPECT_FALSE(AbreCanalCOM(&d_, false));
    EXPECT_EQ(d_.hSock, CANAL_CERRADO);
    EXPECT_TRUE(d_.apertura_avisada);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0], c.motivo);
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
    EXPECT_EQ(UltimoRechazoTls(), c.motivo);
    EXPECT_EQ(Conexiones(), 0);
    switch (c.que) {
      case Que::kCarpeta:
        EXPECT_TRUE(std::filesystem::is_directory(lado_));
        break;
      case Que::kFifo:
        EXPECT_TRUE(std::filesystem::is_fifo(lado_));
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        ::chmod(lado_.c_str(), 0600);
        EXPECT_EQ(prueba::LeeFichero(lado_), c.contenido);
        break;
    }
  }

  std::string sbs_;   // the installation, never written: only its side file
  std::string lado_;  // its side file
};

// A side file that is there but cannot be read, or is no TLS settings file,
// refuses the line with the file and the reason, once, where the line opens
// (nothing is told as the installation is read) and before it connects: no
// trust is offered, even with "Yes" waiting, and the relay sees no
// connection. Only a side file that is missing leads to the offer of a
// first connection.
TEST_F(LadoTlsInservible, RefusesTheLineWithItsReasonBeforeItConnects) {
  // Missing: the first connection's offer, declined (the box's default).
  ASSERT_TRUE(LeeAjustesTls(sbs_, &d_));
  Pon(d_.tls_certificado, cert_.cliente_cert);
  Pon(d_.tls_clave_privada, cert_.cliente_clave);
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_TRUE(CajaContiene("¿Confiar en este certificado para la instalación " + sbs_ + "?")) << Cajas();
  EXPECT_EQ(Conexiones(), 1);
  EXPECT_FALSE(std::filesystem::exists(lado_));

  const std::string huella = prueba::HuellaCertificado(cert_.ajeno_cert);
  const Caso casos[] = {
      {"a folder", Que::kCarpeta, "", NoSeLee() + MotivoSistema(EISDIR)},
      {"a FIFO", Que::kFifo, "", NoSeLee() + "no es un fichero regular"},
      {"garbage", Que::kFichero, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "ni ajustes ni huella\n",
       NoSeLee() + "no es un fichero de ajustes TLS (no tiene la sección [TLS])"},
      {"empty", Que::kFichero, "", NoSeLee() + "está vacío"},
      // The pinned fingerprint mistyped is not taken as nothing pinned.
      {"a fingerprint without its '='", Que::kFichero, "[TLS]\r\nHuellaSHA256 " + huella + "\r\n",
       NoSeLee() + "la línea 2 no es un ajuste"},
      {"a fingerprint that is not one", Que::kFichero, "[TLS]\r\nHuellaSHA256=12:34\r\n",
       "Huella SHA-256 no válida en " + lado_ + ": 12:34"},
  };
  for (const Caso& c : casos) Comprueba(c);
}

// One the user may not read (mode 000) the same, with the system's reason.
TEST_F(LadoTlsInservible, AnUnreadableOneRefusesTheLineWithTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as the superuser, who reads a file of mode 000 all the same";
  Comprueba({"unreadable", Que::kSinPermiso, "[TLS]\r\nHuellaSHA256=" + prueba::HuellaCertificado(cert_.ajeno_cert) + "\r\n",
             NoSeLee() + MotivoSistema(EACCES)});
}

// The day before today in UTC, as a refusal writes an end date that ran
// out a day ago ("2025-03-01").
std::string Ayer() {
  const std::time_t t = std::time(nullptr) - 24 * 3600;
  std::tm f{};
  ::gmtime_r(&t, &f);
  char texto[16];
  std::strftime(texto, sizeof texto, "%Y-%m-%d", &f);
  return texto;
}
std::string Manana() {
  const std::time_t t = std::time(nullptr) + 24 * 3600;
  std::tm f{};
  ::gmtime_r(&t, &f);
  char texto[16];
  std::strftime(texto, sizeof texto, "%Y-%m-%d", &f);
  return texto;
}

// Regression: every failed check was offered for trust, and "Yes" pinned an
// expired certificate or one issued for another address. The offer is made
// only when the one fault is that no authority vouches for the certificate;
// every other fault is refused with its reason and nothing is pinned, even
// with "Yes" waiting. Every fault is told: an expired self-signed
// certificate is refused as expired.
TEST_F(CanalTls, OnlyACertificateThatNoAuthorityVouchesForIsOfferedForTrust) {
  struct Caso {
    const char* nombre;
    std::string cert;
    std::string clave;
    bool oferta;
    std::vector<std::string> motivos;
  };
  const std::string caducado = "caducó el " + Ayer();
  const std::string futuro = "no es válido hasta el " + Manana();
  const Caso casos[] = {
      {"self-signed", cert_.ajeno_cert, cert_.ajeno_clave, true, {"ninguna autoridad lo avala"}},
      {"of an unknown authority", cert_.desconocida_cert, cert_.desconocida_clave, true,
       {"ninguna autoridad lo avala"}},
      {"expired", cert_.caducado_cert, cert_.caducado_clave, false, {caducado}},
      {"not yet valid", cert_.futuro_cert, cert_.futuro_clave, false, {futuro}},
      {"for another address", cert_.otra_ip_cert, cert_.otra_ip_clave, false, {"es para otro nombre o dirección"}},
      {"with a forged signature", cert_.firma_mala_cert, cert_.firma_mala_clave, false, {"su firma no es válida"}},
      {"expired self-signed", cert_.ajeno_caducado_cert, cert_.ajeno_caducado_clave, false,
       {caducado, "ninguna autoridad lo avala"}},
      {"expired, of an unknown authority", cert_.desconocida_caducado_cert, cert_.desconocida_caducado_clave, false,
       {caducado, "ninguna autoridad lo avala"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CierraCanalDeComunicaciones(&d_);
    Rele(c.cert, c.clave);
    Pon(d_.tls_fichero_ca, cert_.ca);
    const std::string sbs = (dir() / (std::string(c.nombre) + ".sbs")).string();
    Pon(d_.tls_instalacion, sbs);
    d_.tls_huella_sha256[0] = 0;
    host().Clear();
    host().QueueAnswer(IDYES);
    EXPECT_EQ(AbreCanalCOM(&d_, false), c.oferta) << Cajas();
    EXPECT_EQ(CajaContiene("¿Confiar en este certificado"), c.oferta) << Cajas();
    EXPECT_EQ(CajaContiene(c.oferta ? "El certificado del servidor no es de confianza: "
                                    : "El certificado del servidor no es válido: "),
              true)
        << Cajas();
    for (const std::string& m : c.motivos) EXPECT_TRUE(CajaContiene(m)) << m << "\n" << Cajas();
    EXPECT_EQ(std::filesystem::exists(RutaAjustesTls(sbs)), c.oferta);
    EXPECT_EQ(d_.tls_huella_sha256[0] != 0, c.oferta);
    EXPECT_EQ(Sesiones(), c.oferta ? 1 : 0);  // a refused certificate never carries a session
  }
}

// A pinned certificate is held to its dates, though its chain is not looked
// at: out of them it is refused with the date and nothing is offered; a new
// certificate is pinned from the installation editor.
TEST_F(CanalTls, PinnedCertificateOutOfItsDatesIsRefusedWithTheDate) {
  const struct {
    std::string cert;
    std::string clave;
    std::string motivo;
  } casos[] = {
      {cert_.caducado_cert, cert_.caducado_clave, "caducó el " + Ayer()},
      {cert_.futuro_cert, cert_.futuro_clave, "no es válido hasta el " + Manana()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.motivo);
    CierraCanalDeComunicaciones(&d_);
    Rele(c.cert, c.clave);
    ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(c.cert), d_.tls_huella_sha256));
    Pon(d_.tls_instalacion, (dir() / "rele.sbs").string());
    host().Clear();
    host().QueueAnswer(IDYES);
    EXPECT_FALSE(AbreCanalCOM(&d_, false));
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    const std::string caja = TextosCajas().front();
    EXPECT_EQ(caja.rfind("El certificado fijado para la instalación no es válido: " + c.motivo, 0), 0u) << caja;
    EXPECT_NE(caja.find("editor de la instalación"), std::string::npos) << caja;
    EXPECT_EQ(Sesiones(), 0);
  }
}

// The line offers forward-secret AEAD suites only: a server that takes
// nothing but static RSA key exchange is refused with a message; the relay,
// on its defaults, agrees on ECDHE with AES-GCM.
TEST_F(CanalTls, OnlyForwardSecretAeadSuitesAreOffered) {
  const std::string cert = (dir() / "rsa.pem").string();
  const std::string clave = (dir() / "rsa.key").string();
  ASSERT_TRUE(prueba::CreaCertificadoRsa(cert, clave));
  // Its input stays open while it serves: at the end of its input it quits.
  struct Servidor {
    pid_t pid = -1;
    int entrada = -1;
    int salida = -1;
    ~Servidor() {
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
      if (entrada >= 0) ::close(entrada);
      if (salida >= 0) ::close(salida);
    }
  };
  {
    int entrada[2];
    int salida[2];
    ASSERT_EQ(::pipe2(entrada, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(salida, O_CLOEXEC), 0);
    Servidor servidor;
    servidor.pid = ::fork();
    ASSERT_GE(servidor.pid, 0);
    if (servidor.pid == 0) {
      ::dup2(entrada[0], STDIN_FILENO);
      ::dup2(salida[1], STDOUT_FILENO);
      ::dup2(salida[1], STDERR_FILENO);
      const char* argumentos[] = {"openssl", "s_server", "-tls1_2", "-cipher", "AES128-SHA", "-cert", cert.c_str(),
                                  "-key", clave.c_str(), "-accept", "127.0.0.1:0", "-naccept", "1", nullptr};
      ::execvp("openssl", const_cast<char* const*>(argumentos));
      ::_exit(127);
    }
    ::close(entrada[0]);
    ::close(salida[1]);
    servidor.entrada = entrada[1];
    servidor.salida = salida[0];
    // "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string leido;
    uint16_t puerto = 0;
    for (int vueltas = 0; vueltas < 100 && puerto == 0; ++vueltas) {
      pollfd p{servidor.salida, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char b[256];
      const ssize_t n = ::read(servidor.salida, b, sizeof b);
      if (n <= 0) break;
      leido.append(b, static_cast<std::size_t>(n));
      const std::size_t a = leido.find("ACCEPT 127.0.0.1:");
      const std::size_t fin = a == std::string::npos ? a : leido.find('\n', a);
      if (fin != std::string::npos) puerto = static_cast<uint16_t>(std::stoi(leido.substr(a + 17, fin - a - 17)));
    }
    ASSERT_NE(puerto, 0) << "openssl s_server (package openssl) did not start: " << leido;
    d_.tipo_de_Comunicacion = COM_LAN_TLS;
    d_.tipo_red = LAN_TRANSPARENTE;
    d_.direccion_ip = 0x7F000001;
    d_.puerto_tcp = puerto;
    d_.t_mensaje_red = 2000;
    d_.t_negociacion = 40;
    Pon(d_.tls_certificado, cert_.cliente_cert);
    Pon(d_.tls_clave_privada, cert_.cliente_clave);
    ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert), d_.tls_huella_sha256));  // trusted, but
    EXPECT_FALSE(AbreCanalCOM(&d_, false));
    EXPECT_EQ(d_.hSock, CANAL_CERRADO);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas().front().rfind("El servidor TLS no acepta la versión 1.2 del protocolo con los cifrados de "
                                          "la línea (ECDHE con AES-GCM o ChaCha20-Poly1305): ",
                                          0),
              0u)
        << Cajas();
  }

  host().Clear();
  d_.tls_huella_sha256[0] = 0;
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ActivaTraza(true, "traza.txt");
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  ActivaTraza(false, "traza.txt");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  const std::size_t hecho = traza.find("Handshake was successful, TLSv1.2, ECDHE-");
  ASSERT_NE(hecho, std::string::npos);
  const std::string suite = traza.substr(hecho, traza.find('\n', hecho) - hecho);
  EXPECT_TRUE(suite.find("-GCM-") != std::string::npos || suite.find("CHACHA20-POLY1305") != std::string::npos)
      << suite;
}

TEST_F(CanalTls, PinnedFingerprintDecidesAlone) {
  Rele(cert_.ajeno_cert, cert_.ajeno_clave);
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert_.ajeno_cert), d_.tls_huella_sha256));
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  Intercambia();
  CierraCanalDeComunicaciones(&d_);

  // Another fingerprint: refused, even by a relay the authority vouches for.
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert_.ajeno_cert), d_.tls_huella_sha256));
  host().Clear();
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  // A warning that says what happened and where the new one is pinned, with
  // the new fingerprint as openssl prints it; the failed opening is told.
  const std::vector<platform::MessageBoxRequest> cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].style & MB_ICONWARNING, MB_ICONWARNING);
  EXPECT_EQ(cajas[0].text, "El certificado del equipo ha cambiado desde que se confió en él.\nHuella SHA-256 recibida: " +
                               prueba::HuellaCertificado(cert_.rele_cert) +
                               "\nSi el cambio es legítimo, fije la huella nueva en el campo Huella SHA-256 del "
                               "editor de la instalación.");
  EXPECT_TRUE(d_.apertura_avisada);
}

// A fingerprint vouches for the certificate, not for what its key can sign:
// a key too weak for the line is refused pinned as it is unpinned, and
// nothing is offered; a pinned RSA key of a strength the line takes
// connects.
TEST_F(CanalTls, AWeakKeyIsRefusedPinnedOrNot) {
  const struct {
    unsigned bits;
    bool fijada;
    bool conecta;
    const char* caja;  // how the refusal begins
  } casos[] = {
      {1024, false, false, "El certificado del servidor no es válido: "},
      {1024, true, false, "El certificado fijado para la instalación no es válido: "},
      {2048, true, true, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "RSA-" << c.bits << (c.fijada ? " pinned" : ""));
    const std::string cert = (dir() / ("rsa" + std::to_string(c.bits) + ".pem")).string();
    const std::string clave = (dir() / ("rsa" + std::to_string(c.bits) + ".key")).string();
    ASSERT_TRUE(prueba::CreaCertificadoRsa(cert, clave, c.bits));
    CierraCanalDeComunicaciones(&d_);
    // The relay at OpenSSL's lowest level: the check is the line's alone.
    Rele(cert, clave, false, {"--nivel-seguridad", "0"});
    const std::string sbs = (dir() / "rele.sbs").string();
    Pon(d_.tls_instalacion, sbs);
    d_.tls_huella_sha256[0] = 0;
    if (c.fijada) {
      ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert), d_.tls_huella_sha256));
    }
    host().Clear();
    host().QueueAnswer(IDYES);
    EXPECT_EQ(AbreCanalCOM(&d_, false), c.conecta) << Cajas();
    if (c.conecta) {
      EXPECT_TRUE(TextosCajas().empty()) << Cajas();
      EXPECT_EQ(Sesiones(), 1);
      Intercambia();
      continue;
    }
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    const std::string caja = TextosCajas().front();
    EXPECT_EQ(caja.rfind(c.caja, 0), 0u) << caja;
    EXPECT_NE(caja.find("key too weak"), std::string::npos) << caja;
    EXPECT_FALSE(CajaContiene("¿Confiar en este certificado")) << Cajas();
    EXPECT_FALSE(std::filesystem::exists(RutaAjustesTls(sbs)));
    EXPECT_EQ(Sesiones(), 0);
  }
}

// A line set to the prefixed framing reaching a relay of bare frames: the
// relay's answer is told for one in the other framing at once (a format
// fault, not a time-out), and the line in the relay's framing talks.
TEST_F(CanalTls, AnswerInTheOtherFramingIsToldApartAtOnce) {
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  d_.tipo_red = LAN_USC_VANTOR;
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_FALSE(procome_30s_reset_remote_link(&d_, 1));
  EXPECT_EQ(ErrorEnlace(), ERRFMT);
  EXPECT_TRUE(RespuestaEnOtroEntramado());
  d_.tipo_red = LAN_TRANSPARENTE;
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  EXPECT_FALSE(RespuestaEnOtroEntramado());
}

TEST_F(CanalTls, ReaderThreadOpensTheRecordsToo) {
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  d_.modo_hilos = 1;
  FijaEsperaMaximaLectorMs(2000);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  Intercambia();
  // An answer cut into one-byte records is gathered whole.
  ASSERT_TRUE(rele_->Orden("partir 2 1"));
  Intercambia();
}

// On a prefixed line, a late confirmation that has started to come, a byte
// a record every 5 ms, when the next question goes is dropped whole: its
// rest would be read as the start of the answer.
TEST_F(CanalTls, LateAnswerStillComingIsDroppedWholeBeforeTheNextQuestion) {
  linea_ = ReleProceso::Linea::TcpPrefijo;
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  ASSERT_EQ(d_.tipo_red, LAN_USC_VANTOR);
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  ASSERT_TRUE(rele_->Orden("retardo 300 1"));
  ASSERT_TRUE(rele_->Orden("partir 1 5"));
  d_.t_mensaje_red = 200;
  EXPECT_FALSE(procome_30s_reset_remote_link(&d_, 1));
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  ASSERT_TRUE(prueba::EsperaBytesEnLinea(d_.hSock));
  d_.t_mensaje_red = 2000;  // the rest is waited for however slow the relay
  Intercambia();
}

TEST_F(CanalTls, LineClosedByTheRelayHandshakesAgainOnTheNextSend) {
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  ASSERT_TRUE(rele_->Orden("cierra"));
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  int sesiones = 0;
  for (const std::string& l : rele_->Registro()) sesiones += l.rfind("TLS TLSv1.2", 0) == 0 ? 1 : 0;
  EXPECT_EQ(sesiones, 2);
}

// Bytes that come off the line are opened only as whole, authentic records:
// a cut record waits, a forged or oversized one breaks the session, and
// nothing is written past the destination.
TEST_F(CanalTls, CutForgedOrOversizedRecordsNeverOverrun) {
  Rele(cert_.rele_cert, cert_.rele_clave);
  Pon(d_.tls_fichero_ca, cert_.ca);
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  uint8_t destino[8];
  const std::vector<uint8_t> cabecera = prueba::Bytes("17 03 03 00 20");
  EXPECT_EQ(DesencriptaMensaje(&d_, cabecera.data(), 3, destino, sizeof destino), 0);  // cut: more to come
  EXPECT_EQ(DesencriptaMensaje(&d_, cabecera.data() + 3, 2, destino, sizeof destino), 0);
  const std::vector<uint8_t> falso(32, 0x5a);
  EXPECT_EQ(DesencriptaMensaje(&d_, falso.data(), static_cast<int>(falso.size()), destino, sizeof destino), -1);
  CierraCanalDeComunicaciones(&d_);

  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  const std::vector<uint8_t> enorme = prueba::Bytes("17 03 03 ff ff 00 00 00");
  EXPECT_EQ(DesencriptaMensaje(&d_, enorme.data(), static_cast<int>(enorme.size()), destino, sizeof destino), -1);
  CierraCanalDeComunicaciones(&d_);

  // A new session after a broken one works.
  ASSERT_TRUE(AbreCanalCOM(&d_, false));
  EXPECT_TRUE(procome_30s_reset_remote_link(&d_, 1));
  EXPECT_TRUE(TextosCajas().empty());
}

// Regression: a server that speaks only another version of TLS was refused
// with a trace line and no word to the user.
TEST_F(CanalTls, ServerOfAnotherTlsVersionIsRefusedWithAMessage) {
  for (const char* version : {"1.0", "1.1", "1.3"}) {
    rele_ = std::make_unique<ReleProceso>(
        ReleProceso::Linea::TcpTransparente, "1",
        std::vector<std::string>{"--tls", "--cert", cert_.rele_cert, "--key", cert_.rele_clave, "--version-tls", version});
    ASSERT_TRUE(rele_->Listo());
    prueba::LineaTcpRele(&d_, *rele_, 2000, COM_LAN_TLS);
    d_.t_negociacion = 40;
    Pon(d_.tls_certificado, cert_.cliente_cert);
    Pon(d_.tls_clave_privada, cert_.cliente_clave);
    Pon(d_.tls_fichero_ca, cert_.ca);
    EXPECT_FALSE(AbreCanalCOM(&d_, false)) << version;
    EXPECT_EQ(d_.hSock, CANAL_CERRADO) << version;
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_EQ(cajas.size(), 1u) << version;
    // Told as a version refused, or (when the server would take an older
    // version) as version 1.2 refused with the line's suites.
    EXPECT_TRUE(cajas[0].rfind("El servidor TLS no admite la versión 1.2 del protocolo: ", 0) == 0 ||
                cajas[0].rfind("El servidor TLS no acepta la versión 1.2 del protocolo con los cifrados", 0) == 0)
        << cajas[0];
    host().Clear();
  }
}

// A server that keeps the handshake going with hello requests, which a
// client ignores while it negotiates: the line gives it up after a bounded
// number of reads instead of waiting for ever.
TEST_F(CanalTls, ServerThatNeverEndsTheHandshakeIsGivenUp) {
  sockaddr_in a{};
  const int escucha = EscuchaLocal(1, &a);
  ASSERT_GE(escucha, 0);
  std::atomic<int> peticiones{0};
  std::thread servidor([escucha, &peticiones] {
    const int c = ::accept(escucha, nullptr, nullptr);
    if (c < 0) return;
    uint8_t b[4096];
    if (::read(c, b, sizeof b) > 0) {  // the client hello
      const uint8_t hola[] = {0x16, 0x03, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
      for (int i = 0; i < 300; ++i) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 60) != 0) break;  // the client has given up
        if (::send(c, hola, sizeof hola, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof hola)) break;
        ++peticiones;
      }
    }
    ::close(c);
  });
  LineaTlsA(a);
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_EQ(d_.hSock, CANAL_CERRADO);
  servidor.join();
  ::close(escucha);
  EXPECT_GT(peticiones.load(), 0);
  EXPECT_LT(peticiones.load(), 100);
}

TEST_F(CanalTls, ServerSilentAfterTheClientHelloFailsAtTheNetworkDeadline) {
  // A relay without TLS: it takes the hello for garbage and says nothing.
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente);
  ASSERT_TRUE(rele_->Listo());
  prueba::LineaTcpRele(&d_, *rele_, 150, COM_LAN_TLS);
  d_.t_negociacion = 40;
  Pon(d_.tls_certificado, cert_.cliente_cert);
  Pon(d_.tls_clave_privada, cert_.cliente_clave);
  const uint64_t antes = ObtenRelojComms().AhoraMs();
  EXPECT_FALSE(AbreCanalCOM(&d_, false));
  EXPECT_GE(ObtenRelojComms().AhoraMs() - antes, 140u);
  EXPECT_EQ(d_.time_out, 1);
  EXPECT_EQ(d_.hSock, CANAL_CERRADO);
  EXPECT_TRUE(TextosCajas().empty());  // not a refused certificate: nothing to tell
}

}  // namespace
