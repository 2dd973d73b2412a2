// A session the window does not open says why in its box, as the link last
// saw the device: it stopped answering, it restarted each time it would
// identify, the line leads to another device than the one identified; or
// as the system said it, when the line itself did not open.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/host_qt.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/relay/reenviador.h"
#include "tests/support/id_unico.h"
#include "widgets/controles.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// The TypeID of a question the relay logged; -1 for a fixed frame.
int TipoPregunta(const std::string& m) {
  std::vector<int> o;
  for (std::size_t i = 0; i + 1 < m.size(); i += 3) {
    if (!std::isxdigit(static_cast<unsigned char>(m[i])) || !std::isxdigit(static_cast<unsigned char>(m[i + 1]))) {
      return -1;
    }
    o.push_back(std::stoi(m.substr(i, 2), nullptr, 16));
  }
  if (o.size() > 10 && o[0] != 0x68 && o[0] != 0x10) o.erase(o.begin(), o.begin() + 10);
  return o.size() > 6 && o[0] == 0x68 ? o[6] : -1;
}

class AperturaVentana : public prueba::MarcoConRele {
 protected:
  // Archivo › Instalaciones, the relay's installation, address 1: the
  // boxes the opening showed. No session joins the tree.
  std::vector<std::string> AbreSinSesion() {
    host().Clear();
    EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
    EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
    while (Arbol()->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    return TextosCajas();
  }
};

// The device silent from its first answer, silent once its link is reset
// (as it would hand out its identification), or restarting each time it
// would hand out its identification, and saying so with another: the
// address's box says why, never the bare "No Comunica" alone; in Spanish
// and in English.
TEST_F(AperturaVentana, AnOpeningThatFailsSaysWhy) {
  const std::vector<std::string> reinicios = {
      "trasmensaje 1 5 1 reinicia 1 0 0 identifica", "trasmensaje 1 5 2 reinicia 1 0 0 identifica",
      "trasmensaje 1 5 3 reinicia 1 0 0 identifica", "trasmensaje 1 5 4 reinicia 1 0 0 identifica",
      "trasmensaje 1 5 5 reinicia 1 0 0 identifica"};
  const struct Caso {
    const char* nombre;
    std::vector<std::string> ordenes;
    const char* motivo;
    const char* reason;
  } casos[] = {
      {"silent", {"silencio siempre"}, "el equipo dejó de responder", "the device stopped answering"},
      {"silent at its identification", {"trasmensaje 1 5 1 silencio siempre"}, "el equipo dejó de responder",
       "the device stopped answering"},
      {"restarting at its identification", reinicios, "el equipo se reinició", "the device restarted"},
  };
  for (const bool ingles : {false, true}) {
    SCOPED_TRACE(ingles ? "English" : "Spanish");
    if (ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nombre);
      ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
      for (const std::string& o : c.ordenes) ASSERT_TRUE(rele_->Orden(o));
      const std::vector<std::string> cajas = AbreSinSesion();
      const std::vector<std::string> esperadas =
          ingles ? std::vector<std::string>{std::string("No communication.\nThe identifier is not obtained(addr=1): ") +
                                                c.reason,
                                            "No connection (address) could\nbe opened for the session"}
                 : std::vector<std::string>{std::string("No Comunica.\nNo se obtiene el identificador(dir=1): ") +
                                                c.motivo,
                                            "No se ha podido abrir ninguna\nconexión (dirección) para la sesión"};
      EXPECT_EQ(cajas, esperadas);
    }
  }
}

// A loopback port that nobody listens on.
uint16_t PuertoSinEscucha() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tam = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam);
  ::close(s);
  return ntohs(a.sin_port);
}

// The installation aimed at a port whose connection is refused: the link's
// box, then the session's, which names the address, the port and the
// system's reason; both failures' boxes (the warning icon), whose button is
// in the run's language, in Spanish and in English.
TEST_F(AperturaVentana, ALineWhoseConnectionIsRefusedSaysWhereAndWhy) {
  for (const bool ingles : {false, true}) {
    SCOPED_TRACE(ingles ? "English" : "Spanish");
    if (ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    const uint16_t puerto = PuertoSinEscucha();
    ASSERT_NE(puerto, 0);
    sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", puerto, cfg().GetPathSbs());
    const std::string extremo = "127.0.0.1:" + std::to_string(puerto);
    const std::vector<std::string> esperadas =
        ingles ? std::vector<std::string>{"LAN connection failed",
                                          "The communication channel fails to open: the LAN connection to " + extremo +
                                              " failed: Connection refused"}
               : std::vector<std::string>{"Falla conexión LAN",
                                          "Falla apertura de Canal de Comunicaciones: la conexión LAN con " + extremo +
                                              " falló: Conexión rehusada"};
    EXPECT_EQ(AbreSinSesion(), esperadas);
    for (const platform::MessageBoxRequest& r : host().boxes()) {
      SCOPED_TRACE(r.text);
      const std::unique_ptr<QMessageBox> caja = CreaCajaMensaje(r);
      EXPECT_EQ(caja->icon(), QMessageBox::Warning);
      ASSERT_EQ(caja->buttons().size(), 1);
      EXPECT_EQ(caja->buttons()[0]->text().toStdString(), ingles ? "OK" : "Aceptar");
    }
  }
}

// The line is led to device B (another model) and cut while device A has
// the opening's first profile question unanswered: the opening's next frame
// opens the line again and B identifies. No box of the opening says "No
// connection"; the first read names both devices, and B is asked nothing.
TEST_F(AperturaVentana, ALineOpenedAgainToAnotherDeviceAtTheOpeningNamesBoth) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  prueba::ReleProceso b(prueba::ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(b.Listo());
  const fs::path sesion_b = dir() / "b.txt";
  prueba::EscribeFichero(sesion_b, "incluye " + Datos() +
                                       "/rele/sesion_LPDF7200.txt\nidentidad 02 4c 50 44 46 37 33 30 30 0f 01 02 04\n");
  ASSERT_TRUE(b.Orden("equipo 1 " + sesion_b.string()));
  prueba::Reenviador reenviador(rele_->puerto());
  ASSERT_TRUE(reenviador.Listo());
  sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", reenviador.puerto(), cfg().GetPathSbs());
  ASSERT_TRUE(rele_->Orden("tras 1 179 1 silencio siempre"));
  rele_->Registro();
  b.Registro();
  // The relay's log is read on a thread of its own while the opening holds
  // the window's.
  std::atomic<bool> fin{false};
  std::atomic<bool> dirigido{false};
  std::thread vigia([&] {
    while (!fin && !dirigido) {
      for (const std::string& t : rele_->Registro()) {
        if (dirigido || TipoPregunta(t) != 179) continue;
        reenviador.Dirige(b.puerto());
        reenviador.Corta();
        dirigido = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  host().Clear();
  const bool comunicada = prueba::ComunicaInstalacion(marco_.get(), sbs_, 1);
  fin = true;
  vigia.join();
  ASSERT_TRUE(comunicada);
  ASSERT_TRUE(dirigido);
  std::vector<std::string> cajas = TextosCajas();
  if (Arbol()->topLevelItemCount() > 0) {
    Arbol()->expandAll();
    host().Clear();
    ASSERT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    const std::vector<std::string> lectura = TextosCajas();
    cajas.insert(cajas.end(), lectura.begin(), lectura.end());
  }
  // Whether the opening or the read says it, some box names both devices.
  const auto nombra = std::find_if(cajas.begin(), cajas.end(), [](const std::string& c) {
    return c.find("LPDF7300 (0F 01 02 04)") != std::string::npos &&
           c.find("LPDF7200 (0F 01 02 03)") != std::string::npos;
  });
  EXPECT_NE(nombra, cajas.end()) << testing::PrintToString(cajas);
  for (const std::string& c : cajas) {
    EXPECT_EQ(c.find("No hay conexión"), std::string::npos) << c;
    EXPECT_NE(c, "No Comunica.\nNo se obtiene el identificador(dir=1)");
  }
  // B heard resets of its link and polls, no question.
  const std::vector<std::string> de_b = b.Registro();
  EXPECT_FALSE(de_b.empty());
  for (const std::string& t : de_b) EXPECT_LT(TipoPregunta(t), 0) << testing::PrintToString(de_b);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
