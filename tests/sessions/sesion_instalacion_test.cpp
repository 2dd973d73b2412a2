// Sessions opened from the sample installation files against the test relay,
// one per line kind (TCP with each framing, TLS, a pseudo-terminal): the
// file is read, the session is made, described and listed, its device opens,
// and closing it takes it off the list.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "comms/ajustes_tls.h"
#include "comms/Proco30s.h"
#include "comms/instalacion_sbs.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "profiles/gestor_procome.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/handles_perfil.h"
#include "protocol/Procome30.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

// Sessions are opened from sample installation files against a relay process and then closed
// again. Each test starts the relay with Rele, which must come first because Copia writes the
// relay's port into the copied file; Abre then opens address 1 from that copy, and
// CompruebaAbierta checks the session and closes it. The last test calls CreaSesionDesdeDefinicion
// directly to see what a failed opening leaves behind. The session list, the profile table and the
// configuration table are shared program state, so TearDown empties them between tests.
const std::string kDatos = SETARA_DIR_DATOS;
const fs::path kInstalaciones = fs::path(kDatos) / "instalaciones";

class SesionInstalacion : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is looked for here
    // before going on.
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
  }
  void TearDown() override {
    while (ListaSesiones() != nullptr && !ListaSesiones()->empty()) CloseSes(ListaSesiones()->front(), 0);
    platform::UnregisterSerialPort("COM31");
    FijaConexionP30({});
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    // The handles are checked before VaciaListaGHP, which would otherwise hide one that a session
    // failed to give back.
    EXPECT_TRUE(ListaGHP().empty()) << "a profile handle left behind";
    VaciaListaGHP();
    // The relay ends after the sessions that talk to it have been closed.
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }

  // The relay playing LPDF7200 at address 1.
  void Rele(ReleProceso::Linea linea, const std::vector<std::string>& extra = {}) {
    rele_ = std::make_unique<ReleProceso>(linea, "1", extra);
    ASSERT_TRUE(rele_->Listo());
    // Gives address 1 its device; without this order the relay has only the address.
    ASSERT_TRUE(rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt"));
  }

  // A copy of the sample file in the test's folder, its placeholder port
  // replaced by the relay's.
  fs::path Copia(const std::string& nombre) { return prueba::CopiaInstalacionRele(nombre, rele_->puerto(), dir()); }

  // Opens address 1 of the installation; the session or none.
  SESION_INT* Abre(const fs::path& path) {
    INSTALACION_SBS sbs;
    // The file is read on its own first so that a reading failure shows up apart from a failure to
    // open; the result is not passed on.
    EXPECT_TRUE(LeeFicheroSbs(&sbs, path.string())) << path;
    return prueba::SesionDeInstalacion(path);
  }

  // Closes the session at the end, so the caller must not use ses afterwards.
  void CompruebaAbierta(SESION_INT* ses, const char* nombre, const std::vector<std::string>& lineas) {
    ASSERT_NE(ses, nullptr) << Cajas();
    EXPECT_EQ(NumeroSesiones(), 1);
    EXPECT_STREQ(ses->nombre, nombre);
    EXPECT_EQ(ses->tipo, SES_PROCOME30);
    ASSERT_NE(ses->p_equipos, nullptr);
    ASSERT_EQ(ses->p_equipos->size(), 1u);
    EXPECT_EQ(ses->p_equipos->front()->dir, 1);
    // A copy of the text, searched for each expected fragment.
    const std::string d = ses->descripcion;
    for (const std::string& l : lineas) EXPECT_NE(d.find(l), std::string::npos) << l << " in\n" << d;
    CloseSes(ses, 0);
    EXPECT_EQ(NumeroSesiones(), 0);
  }

  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::unique_ptr<ReleProceso> rele_;
};

TEST_F(SesionInstalacion, LanWithEachFraming) {
  struct Caso {
    ReleProceso::Linea linea;
    const char* fichero;
    const char* nombre;
    const char* red;
  };
  const Caso casos[] = {
      {ReleProceso::Linea::TcpPrefijo, "lan_rele.sbs", "Relé de prueba, red", "UCS Vantor"},
      {ReleProceso::Linea::TcpTransparente, "lan_transparente_rele.sbs", "Relé de prueba, red transparente",
       "Transparente"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    Rele(c.linea);
    SESION_INT* ses = Abre(Copia(c.fichero));
    // The description must hold the name followed by the protocol, the framing on a line of its
    // own, the address written with colons and the relay's port.
    CompruebaAbierta(ses, c.nombre,
                     {std::string(c.nombre) + "\nPROCOME30\n", std::string("\n") + c.red + "\n", "127:0:0:1",
                      std::to_string(rele_->puerto())});
    // Ends this relay before the next round starts one with the other framing.
    rele_.reset();
  }
}

TEST_F(SesionInstalacion, LanWithTlsCheckedByTheSideFile) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  Rele(ReleProceso::Linea::TcpTransparente, {"--tls", "--cert", cert.rele_cert, "--key", cert.rele_clave});
  const fs::path sbs = Copia("lan_tls_rele.sbs");
  // The side file's path is derived from the installation's path, so it is written for the copy,
  // and before the copy is opened.
  prueba::EscribeFichero(RutaAjustesTls(sbs.string()), "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" +
                                                            cert.cliente_cert + "\r\nClavePrivada=" +
                                                            cert.cliente_clave + "\r\n");
  CompruebaAbierta(Abre(sbs), "Relé de prueba, red TLS", {"LAN-TLS", "127:0:0:1"});
}

TEST_F(SesionInstalacion, SerialLineOnThePseudoTerminal) {
  Rele(ReleProceso::Linea::Pty);
  // Ties the port name in the sample file to the relay's pseudo-terminal; TearDown removes the
  // name.
  platform::RegisterSerialPort("COM31", rele_->pty());
  CompruebaAbierta(Abre(Copia("serie_rele.sbs")), "Relé de prueba, serie", {"COM31", "38400"});
}

TEST_F(SesionInstalacion, NoDeviceLeavesTheListAsItWas) {
  Rele(ReleProceso::Linea::TcpPrefijo);
  ASSERT_TRUE(rele_->Orden("silencio 1000"));
  INSTALACION_SBS sbs;
  ASSERT_TRUE(LeeFicheroSbs(&sbs, Copia("lan_rele.sbs").string()));
  // Changed in the structure already read, so it holds for this attempt and the file keeps its own
  // value.
  sbs.datos_com.t_mensaje_red = 50;
  // One bit per address, 32 bytes for 256 addresses: 0x02 in byte 0 is bit 1, address 1.
  const uint8_t mascara[32] = {0x02};
  EXPECT_EQ(CreaSesionDesdeDefinicion(sbs, 256, mascara, 0), nullptr);
  EXPECT_EQ(NumeroSesiones(), 0);
  // A kind that is neither a line nor a simulation is reported.
  sbs.protocolo = 7;
  // The silent attempt above may have shown boxes, so only growth from this count shows that the
  // unknown kind was reported.
  const size_t antes = TextosCajas().size();
  EXPECT_EQ(CreaSesionDesdeDefinicion(sbs, 256, mascara, 0), nullptr);
  ASSERT_GT(TextosCajas().size(), antes);
  EXPECT_NE(TextosCajas().back().find("FALSE"), std::string::npos);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
