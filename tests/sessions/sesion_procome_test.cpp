// Live sessions opened against the test relay playing the devices of
// data/rele/sesion_*.txt on one line (loopback TCP, and a pseudo-terminal):
// each address is identified, matched with its profile, checked and
// connected, or skipped with its message while the others open.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/InfoVersion.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/gestor_interno.h"
#include "sessions/preguntas_dispositivo.h"
#include "model/estados_acciones.h"
#include "model/nodos_ajuste.h"
#include "model/logical_device.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "platform/process_info.h"
#include "platform/ui_loop.h"
#include "platform/version_resource.h"
#include "tests/support/linea_estado_cursores.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

// Sessions are opened over a real link to a relay process that plays one or more devices, and each
// test looks at the entries, the message boxes and the requests that result. The usual path is
// Rele, which starts the relay and fills the line settings of sesion_, then optional orders that
// change a device's answers, then Abre with the addresses, and Cierra before another round.
// Profiles and configurations are found through program-wide tables, which tests empty and refill
// to provoke a case. Further down, helpers walk a device's settings, status and action trees and
// build model nodes from them.
const std::string kDatos = SETARA_DIR_DATOS;
const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
const std::string kConfigs = kDatos + "/configs/";

struct Modelo {
  const char* nombre;
  const char* identificador;  // as registered: masked
};
// The masked identifier is the key in the profile table and has 16 characters; an entry's name
// puts the address before it, as in 001.LPDF7200********.
const Modelo kLPDF{"LPDF7200", "LPDF7200********"};
const Modelo kPDVF{"PDVF1000", "PDVF1000********"};
const Modelo kMQX{"MQX81000", "MQX81000******03"};

std::string Hex(const std::vector<uint8_t>& b) {
  return prueba::Hex(b);
}
// Overload for bytes held in a string, such as the zip contents that tests give to the relay.
std::string Hex(const std::string& b) {
  return prueba::Hex(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

std::vector<uint8_t> Informe(const std::string& identificador, uint16_t version, uint16_t numero) {
  return prueba::InformeConfiguracion(identificador, version, numero);
}

// Fixture holding one relay and one session. Rele must run before Abre because it fills the line
// settings that Abre uses, and Cierra must run before a second Abre because Abre overwrites the
// pointer to the device list.
class SesionProcome : public prueba::PruebaGestorEnVivo {
 public:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    Registra(kLPDF);
    Registra(kPDVF);
    Registra(kMQX);
    // The key is name, version and checksum joined by underscores. With it registered, the
    // device's report leads straight to the file and the configuration need not be collected.
    RegistraConfiguracion("CFG_LPDF7200_4.02_51966", kConfigs + "CFG_LPDF7200.cfp");
    RegistraConfiguracion("CFG_PDVF1000_1.05_4660", kConfigs + "CFG_PDVF1000.cfp");
  }

  void TearDown() override {
    // Closed first, while the relay still answers, and so that the profile handles are given back
    // before they are checked below.
    Cierra();
    // Tests hand in the addresses of local objects, and a failed ASSERT can leave a test before it
    // clears them itself.
    FijaLineaComandosPrograma(nullptr);
    FijaTarsyFendralPrograma(nullptr);
    FijaConexionP30({});
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    EXPECT_TRUE(ListaGHP().empty()) << "a profile handle left behind";
    // Emptied after the check, so that one test's leftover handle does not reach the next.
    VaciaListaGHP();
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }

  // The relay with the devices of the addresses (a description file each).
  void Rele(const std::vector<std::pair<int, const char*>>& equipos,
            ReleProceso::Linea linea = ReleProceso::Linea::TcpPrefijo) {
    // Builds the relay's address list, for example "1,2" for two devices.
    std::string direcciones;
    for (const auto& [dir, modelo] : equipos) {
      if (!direcciones.empty()) direcciones.push_back(',');
      direcciones.append(std::to_string(dir));
    }
    // The new relay is started before the old one is destroyed by the assignment; tests that loop
    // close the session before coming here again.
    rele_ = std::make_unique<ReleProceso>(linea, direcciones);
    ASSERT_TRUE(rele_->Listo());
    for (const auto& [dir, modelo] : equipos) {
      Orden("equipo " + std::to_string(dir) + " " + kDatos + "/rele/sesion_" + modelo + ".txt");
    }
    DatosCom& d = sesion_.datos_com;
    if (linea == ReleProceso::Linea::Pty) {
      prueba::LineaSerieRele(&d, *rele_, "COM7", 200);
    } else {
      prueba::LineaTcpRele(&d, *rele_, 300);
    }
    // Set after the line helper has filled the structure, so these values hold for both kinds of
    // line.
    d.t_mensaje = 200;
    d.t_primer_caracter = 300;
    d.n_reintentos = 2;
  }
  // A failed ASSERT here returns from this helper only: the test is marked as failed but keeps
  // running.
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  void Registra(const Modelo& m, const std::string& path = "", int32_t version = 200) {
    // An empty path means the sample profile of the model. The version is the lowest program
    // version the profile accepts, times 100: 200 is 2.00.
    TablaPerfiles().Anade(m.identificador, path.empty() ? (kPerfiles + m.nombre + ".prp").c_str() : path.c_str(),
                          m.nombre, version, 0, 0);
  }
  void RegistraConfiguracion(const std::string& identidad, const std::string& path) {
    // The identity serves both as the key and as the third argument, so a lookup by identity finds
    // the path.
    TablaConfiguraciones().Anade(identidad.c_str(), path.c_str(), identidad.c_str(), 0, 0, 0);
  }
  // A copy of a sample profile with a text replaced; its path.
  std::string PerfilCambiado(const Modelo& m, const std::string& antes, const std::string& despues) {
    std::string texto = prueba::LeeFichero(kPerfiles + m.nombre + ".prp");
    // Only the first occurrence is replaced. If the text is absent the test is marked as failed
    // and the copy is written unchanged.
    const std::size_t pos = texto.find(antes);
    EXPECT_NE(pos, std::string::npos) << antes;
    if (pos != std::string::npos) texto.replace(pos, antes.size(), despues);
    // The copy keeps the model's file name in the test's folder, so a second change to the same
    // model overwrites the first and does not add to it.
    const std::string path = (dir() / (std::string(m.nombre) + ".prp")).string();
    prueba::EscribeFichero(path, texto);
    return path;
  }

  // Opens the session on the addresses; the number of devices opened.
  std::size_t Abre(const std::vector<int>& direcciones) {
    uint8_t mascara[32] = {};
    // One bit per address: address 3 sets 0x08 in byte 0 and address 7 sets 0x80 there. Addresses
    // must lie in 0 to 255 to stay within the 32 bytes.
    for (int d : direcciones) mascara[d / 8] |= static_cast<uint8_t>(1u << (d % 8));
    sesion_.tipo = SES_PROCOME30;
    sesion_.p_equipos = OpenSesProc(256, mascara, &sesion_);
    // No list and an empty list both give 0; a test that must tell them apart looks at p_equipos
    // itself.
    return sesion_.p_equipos == nullptr ? 0 : sesion_.p_equipos->size();
  }
  void Cierra() {
    // The devices are closed before the channel they talk through.
    CloseSesProc(&sesion_);
    CierraCanalDeComunicaciones(&sesion_.datos_com);
  }
  // Needs a session that opened, since the list pointer is followed without a check; a position
  // past the end throws.
  PAR_EQ& Equipo(std::size_t i) { return *sesion_.p_equipos->at(i); }

  // The ASDUs the relay received, without prefix and frame.
  std::vector<std::vector<uint8_t>> AsdusRecibidos() {
    std::vector<std::vector<uint8_t>> asdus;
    for (const std::string& m : rele_->Registro()) {
      // Entries that the relay marks with MALA are left out.
      if (m.rfind("MALA ", 0) == 0) continue;
      std::vector<uint8_t> b = prueba::Bytes(m);
      // With the prefixed TCP framing ten bytes come before the frame. They are recognised by a
      // first byte that starts neither a variable frame (0x68) nor a fixed one (0x10).
      if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
      // In a variable frame the ASDU follows six bytes (start, length twice, start, control,
      // address) and ends before the checksum and the end byte. Fixed frames carry no ASDU, and
      // the minimum of 8 bytes keeps the range from turning negative.
      if (b.size() >= 8 && b[0] == 0x68) asdus.emplace_back(b.begin() + 6, b.end() - 2);
    }
    return asdus;
  }
  // The files (ASDU 179) asked of an address, by information number.
  std::vector<int> FicherosPedidos(int direccion) {
    // Reading the relay's record also empties it, so a test can take this result once for each
    // opening.
    std::vector<int> infs;
    for (const auto& a : AsdusRecibidos()) {
      // Byte 0 is the type, byte 3 the device address and byte 5 the information number. In these
      // tests 17 is the general information, 101 the matriculation, 10 the configuration report
      // and 12 the configuration itself.
      if (a.size() >= 6 && a[0] == 179 && a[3] == direccion) infs.push_back(a[5]);
    }
    return infs;
  }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
};

TEST_F(SesionProcome, TwoModelsOnOneLineOpenWithTheirEntries) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  // Stands in for the main window's status line and notes each text with the cursor shown at that
  // moment.
  prueba::LineaEstadoCursores linea(host());
  platform::SetMainWindow(linea.Create());
  ASSERT_EQ(Abre({1, 2}), 2u);
  // Detached as soon as the opening is over, because the window belongs to a local object.
  platform::SetMainWindow(platform::kNoWindow);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // Each address is identified under the communication cursor.
  EXPECT_EQ(std::count(linea.textos.begin(), linea.textos.end(), "Pet.identificador"), 2);
  EXPECT_EQ(linea.CursorDe("Pet.identificador"), platform::kCursorComunicacion);
  // Each cursor that was set has been taken back.
  EXPECT_EQ(host().cursor_depth(), 0);

  struct Esperado {
    uint8_t dir;
    const char* nombre;
    const char* largo;
    const char* prp;
    const char* cfp;
    const char* ident_config;
  };
  const Esperado esperados[] = {
      {1, "001.LPDF7200********", "001.LPDF7200******** + CFG_LPDF7200", "LPDF7200.prp", "CFG_LPDF7200.cfp",
       "CFG_LPDF7200_4.02_51966"},
      // A report ABC, 105, 4660 is found in the registry as ABC_1.05_4660.
      {2, "002.PDVF1000********", "002.PDVF1000******** + CFG_PDVF1000", "PDVF1000.prp", "CFG_PDVF1000.cfp",
       "CFG_PDVF1000_1.05_4660"},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const PAR_EQ& e = Equipo(i);
    const Esperado& x = esperados[i];
    EXPECT_EQ(e.dir, x.dir);
    EXPECT_STREQ(e.nombre, x.nombre);
    EXPECT_STREQ(e.nombre_largo, x.largo);
    // Dropping the four characters of "001." leaves the identifier.
    EXPECT_EQ(std::string(e.identificador), std::string(x.nombre).substr(4));
    EXPECT_EQ(std::string(e.path_prp), kPerfiles + x.prp);
    // The sample profiles list "2,1193046,43981": a count and then the values, which are 0x123456
    // and 0xABCD.
    EXPECT_EQ(e.num_chks_compatibles, 2);
    EXPECT_EQ(e.chks_compatibles[0], 0x123456);
    EXPECT_EQ(e.chks_compatibles[1], 0xABCD);
    EXPECT_TRUE(e.hay_cfp);
    EXPECT_EQ(std::string(e.path_cfp), kConfigs + x.cfp);
    EXPECT_STREQ(e.ident_config, x.ident_config);
    ASSERT_NE(e.p_protocolo, nullptr);
    EXPECT_TRUE(e.p_protocolo->conexion_abierta());
    // The protocol object points back at the entry that owns it, so the entry must stay at its
    // address while the object lives.
    EXPECT_EQ(e.p_protocolo->equipo(), &e);
    EXPECT_NE(e.p_list_BP, nullptr);
    EXPECT_NE(e.p_ctl_clave, nullptr);
    EXPECT_EQ(e.pos_inf_matricula[0].E_S_L, 0);  // not a QX model
  }
  // Different models have separate profile handles; two devices of one model share theirs.
  EXPECT_EQ(Equipo(0).p_list_BP != Equipo(1).p_list_BP, true);
  // General information, then the report; no matriculation, no configuration upload.
  const std::vector<int> pedidos = FicherosPedidos(1);
  // 101 is missing because this is not a QX model, and 12 because the configuration was found on
  // disk.
  EXPECT_EQ(pedidos, (std::vector<int>{17, 10}));
}

// The requests of the session manager reach the protocol object of an opened
// device: a settings read before the device model was given to the object is
// reported by the object and reaches no line; the ratios and the
// synchrophasor configuration are asked of the device, and the tabulated
// data answered from the profile.
TEST_F(SesionProcome, AnOpenedDeviceHandsTheManagersRequestsToItsObject) {
  Rele({{1, "LPDF7200"}});
  ASSERT_EQ(Abre({1}), 1u);
  // The entry's name is the key by which the manager's functions find the device in the session.
  const char* clave = Equipo(0).nombre;
  ASSERT_NE(Equipo(0).p_protocolo, nullptr);
  // Read to empty the relay's record, so that the later checks see only what these requests send.
  rele_->Registro();  // what opening sent

  // Nothing to read is done at once; a setting to read is not found.
  EXPECT_TRUE(GetDeviceLeerValorAjustes(0, nullptr, nullptr, nullptr, nullptr, clave, &sesion_));
  // A count of zero succeeds even with null arrays, and shows no box.
  EXPECT_TRUE(GetDeviceLeerValorEcos(0, nullptr, nullptr, nullptr, nullptr, clave, &sesion_));
  char nombre[] = "IAJSOSCNUM";
  char* nombres[] = {nombre};
  uint8_t valor[4] = {};
  uint8_t* valores[] = {valor};
  const int32_t tams[] = {4};
  uint8_t recibidos[1] = {};
  // The object has no device model yet, so the read fails before the line is used and the received
  // flag stays 0.
  EXPECT_FALSE(GetDeviceLeerValorAjustes(1, nombres, valores, tams, recibidos, clave, &sesion_));
  EXPECT_FALSE(GetDeviceLeerValorEstados(1, nombres, valores, tams, recibidos, clave, &sesion_));
  EXPECT_EQ(recibidos[0], 0);
  const std::vector<std::string> cajas = TextosCajas();
  // One box from each of the two failed reads; the calls with a count of zero added none.
  ASSERT_EQ(cajas.size(), 2u) << testing::PrintToString(cajas);
  for (const std::string& t : cajas) EXPECT_NE(t.find("m_handle_LD!=NULL"), std::string::npos) << t;
  host().Clear();
  EXPECT_TRUE(ExisteDatoTabuladoProcome("DT_MAXIMETROS", clave, &sesion_));
  EXPECT_TRUE(ExisteElemDatoTabuladoProcome("DT_MAXIMETROS", "DT_CUENTA", clave, &sesion_));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // Nothing has reached the line since the record was emptied, so the tabulated data came from the
  // profile.
  EXPECT_TRUE(rele_->Registro().empty());

  // The synchrophasor configuration is asked of the device.
  static_cast<void>(GetDeviceTieneCfgSincrofasores(5, clave, &sesion_));
  // Checking also empties the record, so the check after the ratios sees that request alone.
  EXPECT_FALSE(rele_->Registro().empty());

  // This device has no ratios to give: false, and the caller's ratio and
  // flag stay.
  float ratio = 3.0F;
  // 9 is neither of the usual flag values, so any write by the call would show.
  recibidos[0] = 9;
  EXPECT_FALSE(GetDeviceLeerRelacionesTransformacion(1, nombres, &ratio, recibidos, clave, &sesion_));
  EXPECT_EQ(ratio, 3.0F);
  EXPECT_EQ(recibidos[0], 9);
  // The call returned false after asking the device, not before.
  EXPECT_FALSE(rele_->Registro().empty());
  // A table the profile lacks gives false and a box with the number of times it was found and its
  // acronym.
  EXPECT_FALSE(ExisteDatoTabuladoProcome("DT1", clave, &sesion_));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"n_veces=0, acro_DT=DT1"});
}

TEST_F(SesionProcome, OpensOverASerialLineToo) {
  Rele({{1, "LPDF7200"}}, ReleProceso::Linea::Pty);
  ASSERT_EQ(Abre({1}), 1u);
  // The same long name as over TCP: the kind of line does not change the entry.
  EXPECT_STREQ(Equipo(0).nombre_largo, "001.LPDF7200******** + CFG_LPDF7200");
  // TearDown does not remove this port name, so the test does.
  platform::UnregisterSerialPort("COM7");
}

TEST_F(SesionProcome, AQxDeviceGetsItsMatriculation) {
  Rele({{4, "MQX81000"}});
  ASSERT_EQ(Abre({4}), 1u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const PAR_EQ& e = Equipo(0);
  EXPECT_STREQ(e.nombre, "004.MQX81000******03");
  // What the sample device's matriculation holds, as kind and number of cards for the first four
  // positions; the loop expects zeros in the rest.
  const std::pair<char, int> esperado[] = {{'X', 2}, {'I', 1}, {'V', 1}, {'X', 1}};
  for (int i = 0; i < NUM_POS_MATRICULA; ++i) {
    const std::pair<char, int> p = i < 4 ? esperado[i] : std::pair<char, int>{0, 0};
    EXPECT_EQ(e.pos_inf_matricula[i].E_S_L, p.first) << i;
    EXPECT_EQ(e.pos_inf_matricula[i].num_tarjetas, p.second) << i;
  }
  // A QX model is asked for its matriculation (101) after the general information and before the
  // configuration report.
  EXPECT_EQ(FicherosPedidos(4), (std::vector<int>{17, 101, 10}));
}

TEST_F(SesionProcome, ARefusedMatriculationLeavesThePositionsClear) {
  Rele({{4, "MQX81000"}});
  // Makes the relay refuse file 101 at address 4.
  Orden("rechazafichero 4 101");
  ASSERT_EQ(Abre({4}), 1u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // A refusal is not treated as a fault: the device opens, no box appears and the first position
  // stays clear.
  EXPECT_EQ(Equipo(0).pos_inf_matricula[0].E_S_L, 0);
}

// Each failure shows its text and skips only its address: address 2 opens.
TEST_F(SesionProcome, EachFailureSkipsOnlyItsAddress) {
  struct Caso {
    const char* nombre;
    std::function<void(SesionProcome*)> prepara;
    std::string texto;  // the box of address 1 (the start of it, when it ends in "...")
  };
  const Caso casos[] = {
      {"profile of another model",
       [](SesionProcome* t) {
         // With only the profile of address 2 registered, the search for address 1 finds none.
         TablaPerfiles().Vacia();
         t->Registra(kPDVF);
       },
       "No se encuentra el perfil asociado al identificador: LPDF7200********"},
      {"checksum not listed",
       [](SesionProcome* t) {
         // The checksum is taken from bytes 42 and 43. Here both are 0x11, which gives 1111 in the
         // box, a value that the profile does not list.
         std::vector<uint8_t> info(44, 0x41);
         info[42] = 0x11;
         info[43] = 0x11;
         t->Orden("fichero 1 17 " + Hex(info));
       },
       "El perfil no se corresponde con el equipo (dir=1)\nchecksum recibido:\n1111\nchecksums válidos:\n"
       "123456 ,abcd\n(Ident=LPDF7200********)"},
      {"version too low",
       [](SesionProcome* t) {
         // The table is emptied so that the profile is registered once, with the new minimum. 300
         // is printed as 3.0, above the program's 2.14.
         TablaPerfiles().Vacia();
         t->Registra(kPDVF);
         t->Registra(kLPDF, "", 300);
       },
       "Identificador:LPDF7200********\nSetara mínimo: 3.0\nSetara versión: 2.14\n\nInstale la última versión "
       "del Setara\n"},
      {"no protocol block",
       [](SesionProcome* t) {
         TablaPerfiles().Vacia();
         t->Registra(kPDVF);
         // With its section title changed the protocol block is not found, so the profile loads
         // but the connection cannot be made.
         t->Registra(kLPDF, t->PerfilCambiado(kLPDF, "[{PROCOME30]", "[{PROCOMEXX]"));
       },
       "Falla AbreConexionP30,gestor_procome, ..."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
    host().Clear();
    TablaPerfiles().Vacia();
    Registra(kLPDF);
    Registra(kPDVF);
    // Runs after the normal registration so that the case can replace it.
    c.prepara(this);
    // Address 1 fails and address 2 still opens, which makes the first entry the device at address
    // 2.
    ASSERT_EQ(Abre({1, 2}), 1u);
    EXPECT_EQ(Equipo(0).dir, 2);
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_FALSE(cajas.empty());
    // A text ending in "..." is compared only up to the dots, because what follows them varies.
    if (c.texto.size() > 3 && c.texto.compare(c.texto.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(cajas.back().rfind(c.texto.substr(0, c.texto.size() - 3), 0), 0u) << cajas.back();
    } else {
      // The last box is compared because a failure may show others first.
      EXPECT_EQ(cajas.back(), c.texto);
    }
    Cierra();
    TablaPerfiles().Vacia();
    // Both the handle of the skipped address and that of the opened device must have been given
    // back.
    EXPECT_TRUE(ListaGHP().empty());
  }
}

// The program's version at its edge: with the program at 2.04, a profile
// asking for 2.05 is refused (the minor numbers print without a leading zero)
// and one asking for 2.04 opens.
TEST_F(SesionProcome, TheMinimumProgramVersionIsCheckedAtItsEdge) {
  struct VersionPropia {
    // Registers a copy of the program's version resource with another version number. The high 16
    // bits are the major number and the low 16 the minor.
    explicit VersionPropia(uint32_t mayor_menor) {
      platform::VersionResource r = platform::ProgramVersionResource();
      r.fixed.file_version_ms = mayor_menor;
      platform::RegisterVersionResource(platform::ExecutablePath(), r);
    }
    // Runs on each way out of the test, a failed ASSERT included, so the changed version does not
    // reach other tests.
    ~VersionPropia() { platform::ClearRegisteredVersionResources(); }
  } version(2u << 16 | 4u);
  // 2 times 100 plus 4.
  ASSERT_EQ(VersionPrograma(), 204);
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  TablaPerfiles().Vacia();
  // 205 is one above the program and is refused; 204 equals it and opens, so the minimum itself is
  // accepted.
  Registra(kLPDF, "", 205);
  Registra(kPDVF, "", 204);
  ASSERT_EQ(Abre({1, 2}), 1u);
  EXPECT_EQ(Equipo(0).dir, 2);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Identificador:LPDF7200********\nSetara mínimo: 2.5\n"
                                                     "Setara versión: 2.4\n\nInstale la última versión del Setara\n"}));
}

TEST_F(SesionProcome, AProfileWithoutItsProtocolBlockShowsTheProtocolError) {
  Rele({{1, "LPDF7200"}});
  TablaPerfiles().Vacia();
  Registra(kLPDF, PerfilCambiado(kLPDF, "[{PROCOME30]", "[{PROCOMEXX]"));
  // There is no second device here, so the closing box about no connection appears as well.
  EXPECT_EQ(Abre({1}), 0u);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 3u) << testing::PrintToString(cajas);
  // The protocol layer's last error (code 3), then where the connection failed.
  EXPECT_EQ(cajas[0].rfind("No se ha encontrado el identificador de inicio de sección procome en el perfil", 0), 0u)
      << cajas[0];
  // Only the start is compared, as the rest of the text varies.
  EXPECT_EQ(cajas[1].rfind("Falla AbreConexionP30,gestor_procome, ", 0), 0u);
  EXPECT_EQ(cajas[2], "No se ha podido abrir ninguna\nconexión (dirección) para la sesión");
  EXPECT_TRUE(ListaGHP().empty());  // the skipped address gave its handle back
}

// A work folder with no room left cannot take the scratch copy the profile
// is read through: after the failed check of the copy, the box names that
// file (in its own folder of the work folder) with the system's reason, not
// a fault of the profile, then where the connection failed.
TEST_F(SesionProcome, AFullWorkFolderIsNamedNotBlamedOnTheProfile) {
  Rele({{1, "LPDF7200"}});
  const std::string tmp = cfg_->cfg().GetPathTmp();
  // Keeps the folder full for as long as this object lives, so it has to outlast the opening.
  prueba::CarpetaLlena llena(tmp);
  // The reason is empty when the folder could be filled; otherwise the test is skipped, since the
  // condition cannot be produced on this system.
  if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
  EXPECT_EQ(Abre({1}), 0u);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 4u) << testing::PrintToString(cajas);
  EXPECT_NE(cajas[0].find("f_temp != NULL"), std::string::npos) << cajas[0];
  // The name of the inner folder varies after "tem_DTs_", so the box is compared by its start and
  // its end.
  const std::string inicio = "No se puede escribir el fichero " + (fs::path(tmp) / "tem_DTs_").string();
  const std::string fin = "/tem_DTs.txt: No queda espacio en el dispositivo";
  EXPECT_EQ(cajas[1].rfind(inicio, 0), 0u) << cajas[1];
  // An "ends with" check. For a box shorter than the ending, the min keeps the subtraction from
  // wrapping: it gives 0, which differs from the npos of the failed search, so the check fails as
  // it should.
  EXPECT_EQ(cajas[1].size() - std::min(cajas[1].size(), fin.size()), cajas[1].rfind(fin)) << cajas[1];
  EXPECT_EQ(cajas[2].rfind("Falla AbreConexionP30,gestor_procome, ", 0), 0u) << cajas[2];
  EXPECT_TRUE(ListaGHP().empty());
}

// The box says why, as the link saw it.
TEST_F(SesionProcome, ASilentAddressDoesNotCommunicate) {
  Rele({{2, "PDVF1000"}});
  // Address 3 has no device on the relay. The order of the numbers does not matter, because each
  // one becomes a bit of the mask.
  ASSERT_EQ(Abre({3, 2}), 1u);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{
                               "No Comunica.\nNo se obtiene el identificador(dir=3): el equipo dejó de responder"}));
}

TEST_F(SesionProcome, AWrongPasswordIsRefusedAlsoAtTheLinksBound) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  // Changes how the relay's device at address 1 answers the password; address 2 is untouched and
  // opens.
  Orden("clave 1 116 ceros bueno");
  host().QueuePasswordCancel();  // the user gives up at the prompt
  ASSERT_EQ(Abre({1, 2}), 1u);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Clave incorrecta.\nNo se obtiene el identificador(dir=1)"}));
  // The same relay serves the second half, so the first session has to let go of the line.
  Cierra();

  // Batch mode: the command line's password is refused until the link gives up.
  host().Clear();
  CLineaComandos linea;
  linea.SetUsuario("operador");
  linea.SetClave("malo");
  // The program keeps the address of this local object; TearDown clears it.
  FijaLineaComandosPrograma(&linea);
  // Nothing is queued at the password prompt this time: the password comes from the command line,
  // and the result is the same box.
  ASSERT_EQ(Abre({1, 2}), 1u);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Clave incorrecta.\nNo se obtiene el identificador(dir=1)"}));
}

TEST_F(SesionProcome, AProfileFileThatIsGoneIsOnlyTraced) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  TablaPerfiles().Vacia();
  // The path is registered but the file is never made, so the table finds the profile and loading
  // it fails.
  Registra(kLPDF, (dir() / "borrado.prp").string());
  Registra(kPDVF);
  // Tracing is on only while the session opens, and is turned off before the file is read.
  ActivaTraza(true, "traza.txt");
  ASSERT_EQ(Abre({1, 2}), 1u);
  ActivaTraza(false, "");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("HandlePProcValido() devuelve false"), std::string::npos);
  // The trace names the full path that could not be used, which the user is not told in a box.
  EXPECT_NE(traza.find("buffer_mens=" + (dir() / "borrado.prp").string() + " no es válido\nPosible solución:Instale"),
            std::string::npos);
}

TEST_F(SesionProcome, ADifferentCompanionProfileSkipsTheDevice) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  TarsyFendral fendral;
  // The companion expects a PDVF1000, so the LPDF7200 at address 1 is skipped with one box, while
  // address 2 agrees in both profile and configuration.
  fendral.SetPerfilCSV("PDVF1000");
  fendral.SetIdentConfig("CFG_PDVF1000_1.05_4660");
  FijaTarsyFendralPrograma(&fendral);
  ASSERT_EQ(Abre({1, 2}), 1u);
  EXPECT_EQ(TextosCajas(),
            (std::vector<std::string>{"Los modelos son diferentes\n\nModelo recibido:\t\tLPDF7200\nModelo esperado:\t\t"
                                      "PDVF1000\n\n"}));
  EXPECT_EQ(Equipo(0).dir, 2);
  EXPECT_EQ(fendral.Estado(), 2);  // complete parameters once a device matched
}

TEST_F(SesionProcome, ChannelThatCannotOpenGivesNoList) {
  Rele({{1, "LPDF7200"}});
  // Replaces the port that Rele set. The relay is running, but the connection goes where nobody
  // listens.
  sesion_.datos_com.puerto_tcp = 1;  // nothing listens there
  EXPECT_EQ(Abre({1}), 0u);
  // A null list means that the channel never opened, which Abre's 0 alone does not show.
  EXPECT_EQ(sesion_.p_equipos, nullptr);
  // The channel tells its own failure first; the session's names the line
  // and the system's reason, as a failure.
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(),
            "Falla apertura de Canal de Comunicaciones: la conexión LAN con 127.0.0.1:1 falló: Conexión rehusada");
  // The mask keeps just the icon bits of the box style, so the buttons do not affect the
  // comparison.
  EXPECT_EQ(host().boxes().back().style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
}

TEST_F(SesionProcome, AnEmptyMaskTriesNoAddressAndClosesTheChannel) {
  Rele({{1, "LPDF7200"}});
  EXPECT_EQ(Abre({}), 0u);
  EXPECT_EQ(TextosCajas(),
            (std::vector<std::string>{"No se ha podido abrir ninguna\nconexión (dirección) para la sesión"}));
  // Closed by the opening itself when no device results, before the test or TearDown closes
  // anything.
  EXPECT_EQ(static_cast<int>(sesion_.datos_com.hSock), CANAL_CERRADO);
  // No address was in the mask, so no data request was sent.
  EXPECT_TRUE(AsdusRecibidos().empty());
}

TEST_F(SesionProcome, BatchCommandsAskAddressZeroOnly) {
  Rele({{0, "PDVF1000"}, {3, "LPDF7200"}});
  CLineaComandos linea;
  // With this command the addresses asked for are replaced by address 0, so 3 does not open
  // although the relay has a device there.
  linea.SetComando("GETMEAS");
  FijaLineaComandosPrograma(&linea);
  ASSERT_EQ(Abre({3, 7}), 1u);
  EXPECT_EQ(Equipo(0).dir, 0);
  for (const std::string& m : rele_->Registro()) {
    const std::vector<uint8_t> b = prueba::Bytes(m);
    // Skips the ten bytes of the TCP prefix when the message does not begin with a frame start.
    const std::size_t i = b.size() > 10 && b[0] != 0x68 && b[0] != 0x10 ? 10 : 0;
    // A fixed frame is start, control, address, so the address is at 2. A variable one has four
    // bytes before the control, so it is at 5.
    const uint8_t direccion = b[i] == 0x10 ? b[i + 2] : b[i + 5];
    EXPECT_EQ(direccion, 0) << m;
  }
}

TEST_F(SesionProcome, SendConfAsksNoConfiguration) {
  Rele({{0, "PDVF1000"}});
  CLineaComandos linea;
  linea.SetComando("SENDCONF");
  FijaLineaComandosPrograma(&linea);
  // Address 5 is asked for and, as with the other batch command, address 0 opens.
  ASSERT_EQ(Abre({5}), 1u);
  EXPECT_FALSE(Equipo(0).hay_cfp);
  // The configuration report (10) is not even asked for.
  EXPECT_EQ(FicherosPedidos(0), (std::vector<int>{17}));
}

// --- the configuration ---

TEST_F(SesionProcome, AModelWithoutConfigurationIsNotAskedForIt) {
  Rele({{2, "PDVF1000"}});
  TablaPerfiles().Vacia();
  // The changed word in the profile says that the model has no configuration.
  Registra(kPDVF, PerfilCambiado(kPDVF, "CONCONFIGURACION", "SINCONFIGURACION"));
  ASSERT_EQ(Abre({2}), 1u);
  EXPECT_FALSE(Equipo(0).hay_cfp);
  // Neither the report nor the configuration is asked for, so hay_cfp stays false without any
  // error.
  EXPECT_EQ(FicherosPedidos(2), (std::vector<int>{17}));
}

// The configuration the companion tool announces (its arguments 3, 8 and 9)
// must agree with the device's; each disagreement skips the device.
TEST_F(SesionProcome, CompanionConfigurationArgumentsAreCheckedAgainstTheDevice) {
  const std::string propia = "CFG_PDVF1000_1.05_4660";  // the device's
  const std::string cfp = kConfigs + "CFG_PDVF1000.cfp";
  // Each case sets the three arguments and, through orden, possibly the device's report. argc_3 is
  // the expected identity, argc_8 a configuration file and argc_9 a new identity.
  struct Caso {
    const char* nombre;
    const char* argc_3;
    std::string argc_8;
    const char* argc_9;
    std::string orden;
    std::string caja;  // "" when the device opens
  };
  // Two cases show the order of the checks. With a file given, its identity is compared with
  // argc_9 if there is one, otherwise with argc_3. Without a file, a device that already has the
  // identity of argc_9 opens even though argc_3 differs.
  const Caso casos[] = {
      {"same identity", "CFG_PDVF1000_1.05_4660", "", nullptr, "", ""},
      {"another identity", "CFG_OTRA_1.00_1", "", nullptr, "",
       "Incongruencia en parámetro enviado desde RivoTool e identificador "
       "recogido:\nident_config_argc_3=CFG_OTRA_1.00_1"
       "\nident_conf_cadena_completa=CFG_PDVF1000_1.05_4660"},
      {"device without configuration", "CFG_PDVF1000_1.05_4660", "", nullptr, "fichero 2 10 ",
       "El equipo no tiene la configuración que le indica RivoTool"},
      {"the tool's file", "CFG_PDVF1000_1.05_4660", cfp, nullptr, "", ""},
      {"the tool's file unreadable", "CFG_PDVF1000_1.05_4660", "/no/existe.cfp", nullptr, "",
       "/no/existe.cfp no es un CFP/CPT del que se obtenga una configuración correcta"},
      {"the tool's file of another identity", "CFG_OTRA_1.00_1", cfp, nullptr, "",
       "Incongruencia en parámetros enviados desde RivoTool:\nident_config_argc_3=CFG_OTRA_1.00_1\n"
       "ident_config_argc_8=CFG_PDVF1000_1.05_4660"},
      {"a new identity that the file lacks", "CFG_OTRA_1.00_1", cfp, "CFG_NUEVA_2.00_2", "",
       "Incongruencia en parámetros enviados desde RivoTool:\nident_config_argc_9=CFG_NUEVA_2.00_2\n"
       "ident_config_argc_8=CFG_PDVF1000_1.05_4660"},
      {"a new identity the device already has", "CFG_OTRA_1.00_1", "", "CFG_PDVF1000_1.05_4660", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rele({{2, "PDVF1000"}});
    host().Clear();
    // The one order used here gives file 10 no content, which makes the device report no
    // configuration.
    if (!c.orden.empty()) Orden(c.orden);
    TarsyFendral fendral;
    fendral.SetPerfilCSV("PDVF1000");
    fendral.SetIdentConfig(c.argc_3);
    if (!c.argc_8.empty()) fendral.SetPathCfg(c.argc_8.c_str());
    // Null when the case has no new identity.
    fendral.SetNuevoChk(c.argc_9);
    FijaTarsyFendralPrograma(&fendral);
    if (c.caja.empty()) {
      ASSERT_EQ(Abre({2}), 1u);
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
      EXPECT_TRUE(Equipo(0).hay_cfp);
      // In each case that opens, the entry has the device's own configuration, whatever the
      // arguments said.
      EXPECT_EQ(std::string(Equipo(0).path_cfp), cfp);
      EXPECT_EQ(std::string(Equipo(0).ident_config), propia);
    } else {
      EXPECT_EQ(Abre({2}), 0u);
      // Its text, then that no device opened (an unreadable file tells its own first).
      const std::vector<std::string> cajas = TextosCajas();
      ASSERT_GE(cajas.size(), 2u) << testing::PrintToString(cajas);
      // The box before the last tells the reason; the last one says that no device opened.
      EXPECT_EQ(cajas[cajas.size() - 2], c.caja);
      EXPECT_EQ(cajas.back(), "No se ha podido abrir ninguna\nconexión (dirección) para la sesión");
    }
    Cierra();
    // fendral ends with this round, so the program's pointer to it is cleared first.
    FijaTarsyFendralPrograma(nullptr);
  }
}

TEST_F(SesionProcome, ConfigurationNotOnDiskIsCollectedIntoTheChosenFile) {
  // The extension is added unless the name already ends in ".cfp" in lower case: config.CFP
  // becomes config.CFP.cfp, and config.cfp stays.
  const std::pair<const char*, const char*> nombres[] = {
      {"config.txt", "config.txt.cfp"}, {"config.CFP", "config.CFP.cfp"}, {"config.cfp", "config.cfp"}};
  for (const auto& [elegido, guardado] : nombres) {
    SCOPED_TRACE(elegido);
    Rele({{1, "LPDF7200"}});
    host().Clear();
    // With no configuration registered, the reported identity finds no file and the user is asked
    // where to save one.
    TablaConfiguraciones().Vacia();
    const fs::path carpeta = dir() / "elegida";
    fs::create_directories(carpeta);
    // Queued before opening, because the dialog is answered in the middle of it.
    host().QueueSaveFileAnswer((carpeta / elegido).string());
    ASSERT_EQ(Abre({1}), 1u);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    const PAR_EQ& e = Equipo(0);
    EXPECT_TRUE(e.hay_cfp);
    EXPECT_EQ(std::string(e.path_cfp), (carpeta / guardado).string());
    // The collected file is the device's configuration byte for byte.
    EXPECT_EQ(prueba::LeeFichero(e.path_cfp), prueba::LeeFichero(kConfigs + "CFG_LPDF7200.cfp"));
    EXPECT_STREQ(e.ident_config, "CFG_LPDF7200_4.02_51966");
    ASSERT_EQ(host().save_file_requests().size(), 1u);
    // The identity from the report is offered as the file name.
    EXPECT_EQ(host().save_file_requests()[0].default_name, "CFG_LPDF7200_4.02_51966");
    EXPECT_EQ(host().save_file_requests()[0].filter, "(*.cfp)|*.cfp||");
    // The chosen folder is the configurations folder now, rescanned.
    EXPECT_EQ(std::string(cfg_->cfg().GetPathCfgs()), carpeta.string() + "/");
    if (std::string(guardado) == "config.cfp") {
      // After the rescan the identity leads to the file just saved, so the next opening would find
      // it on disk.
      EXPECT_STREQ(TablaConfiguraciones().ObtenCadena("CFG_LPDF7200_4.02_51966", 0), e.path_cfp);
    }
    // The configuration itself (12) is requested after the report (10) has shown which one the
    // device has.
    EXPECT_EQ(FicherosPedidos(1), (std::vector<int>{17, 10, 12}));
    Cierra();
    // Removes this round's file so that the next round starts with an empty folder.
    fs::remove_all(carpeta);
  }
}

// A folder made immutable for the life of the object, where the file system
// lets it be: nobody, the superuser included, makes a file in it.
class CarpetaInmutable {
 public:
  // Reads the folder's flags, adds the immutable one and writes them back. If any step fails,
  // because of the file system or a lack of privilege, hecha_ stays false and no error is raised;
  // the caller has to ask Hecha.
  explicit CarpetaInmutable(const fs::path& carpeta) {
    fd_ = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int banderas = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &banderas) != 0) return;
    banderas |= FS_IMMUTABLE_FL;
    hecha_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &banderas) == 0;
  }
  // Reads the flags again and takes off only the immutable one, and only if this object set it. It
  // must run before the folder is cleaned up, because nothing can be removed from an immutable
  // folder.
  ~CarpetaInmutable() {
    int banderas = 0;
    if (hecha_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &banderas) == 0) {
      banderas &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &banderas);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would share the descriptor, and both objects would close it.
  CarpetaInmutable(const CarpetaInmutable&) = delete;
  CarpetaInmutable& operator=(const CarpetaInmutable&) = delete;
  bool Hecha() const { return hecha_; }

 private:
  // Kept open for the life of the object, since the destructor changes the flags through it.
  int fd_ = -1;
  bool hecha_ = false;
};

// A save of the device's configuration refused changes nothing: a chosen
// file its owner may not write is left as it was and said to be read only,
// and the device keeps the configuration it sent in the file kept when the
// configuration is not saved; a folder that takes no file leaves no file
// there. The configurations folder, in the INI too, stays the usual one.
TEST_F(SesionProcome, ARefusedSaveOfTheDevicesConfigurationChangesNothing) {
  const fs::path protegido = dir() / "protegido.cfp";
  prueba::EscribeFichero(protegido, "anterior");
  // Read only for its owner too, so writing the file itself must fail or be refused.
  ASSERT_EQ(::chmod(protegido.c_str(), 0444), 0);
  const fs::path cerrada = dir() / "ro";
  fs::create_directories(cerrada);
  ASSERT_EQ(::chmod(cerrada.c_str(), 0555), 0);
  // The superuser writes in a folder whatever its mode: made immutable, the
  // folder takes no file from anybody.
  CarpetaInmutable inmutable(cerrada);
  // access still says yes to the superuser for a folder of mode 0555. If the folder could not be
  // made immutable either, the refusal cannot be produced and the test is skipped.
  if (::access(cerrada.c_str(), W_OK) == 0 && !inmutable.Hecha()) {
    GTEST_SKIP() << "a read-only folder takes files here, and none can be made immutable";
  }
  // The folder and the INI text are taken before any attempt, to be compared after each one.
  const std::string usual = cfg_->cfg().GetPathCfgs();
  const std::string ini = prueba::LeeFichero(cfg_->cfg().GetPathFicheroIni());
  const std::string caja_solo_lectura =
      "No se puede escribir en el fichero " + protegido.string() + "\n\t¿Es de solo lectura?";
  struct Caso {
    const char* nombre;
    fs::path elegido;
    bool guardada;  // the device keeps its configuration in the work file
  } casos[] = {
      {"a read-only file", protegido, true},
      {"a read-only folder", cerrada / "nueva.cfp", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rele({{1, "LPDF7200"}});
    host().Clear();
    TablaConfiguraciones().Vacia();
    host().QueueSaveFileAnswer(c.elegido.string());
    // A refused save does not stop the opening; the device opens in both cases.
    ASSERT_EQ(Abre({1}), 1u);
    EXPECT_EQ(std::string(cfg_->cfg().GetPathCfgs()), usual);
    EXPECT_EQ(prueba::LeeFichero(cfg_->cfg().GetPathFicheroIni()), ini);
    EXPECT_EQ(prueba::LeeFichero(protegido), "anterior");
    // The program did not change the mode in order to write.
    EXPECT_EQ(prueba::LeeAtributos(protegido).modo, 0444u);
    EXPECT_TRUE(fs::is_empty(cerrada));
    const PAR_EQ& e = Equipo(0);
    EXPECT_EQ(e.hay_cfp, c.guardada);
    if (c.guardada) {
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{caja_solo_lectura});
      // The work file has the device address in its name, here 001, and takes the place of the
      // chosen file.
      EXPECT_EQ(std::string(e.path_cfp), cfg_->cfg().GetPathTmp() + std::string("cfp_molk_001.cfp"));
      EXPECT_EQ(prueba::LeeFichero(e.path_cfp), prueba::LeeFichero(kConfigs + "CFG_LPDF7200.cfp"));
      EXPECT_STREQ(e.ident_config, "CFG_LPDF7200_4.02_51966");
    } else {
      // The exact text is not fixed for the folder, only that the user is told.
      EXPECT_FALSE(TextosCajas().empty());
    }
    Cierra();
  }
  ::chmod(cerrada.c_str(), 0755);
}

TEST_F(SesionProcome, ACancelledSaveDialogOpensWithoutConfiguration) {
  Rele({{1, "LPDF7200"}});
  TablaConfiguraciones().Vacia();
  // No answer is queued for the save dialog, which counts as a cancel.
  ASSERT_EQ(Abre({1}), 1u);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_FALSE(Equipo(0).hay_cfp);
  EXPECT_STREQ(Equipo(0).path_cfp, "");
  EXPECT_STREQ(Equipo(0).nombre_largo, "001.LPDF7200********");
  // 12 is missing: the dialog comes before the collection, so after a cancel the configuration is
  // not transferred.
  EXPECT_EQ(FicherosPedidos(1), (std::vector<int>{17, 10}));
}

TEST_F(SesionProcome, WithoutUploadEachDeviceKeepsItsOwnConfiguration) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  TablaPerfiles().Vacia();
  TablaConfiguraciones().Vacia();
  // With this setting the user is not asked for a file, and the configuration goes to the work
  // folder.
  Registra(kLPDF, PerfilCambiado(kLPDF, "allow-config-upload: yes", "allow-config-upload: no"));
  Registra(kPDVF, PerfilCambiado(kPDVF, "allow-config-upload: yes", "allow-config-upload: no"));
  ASSERT_EQ(Abre({1, 2}), 2u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_TRUE(host().save_file_requests().empty());
  const std::string tmp = cfg_->cfg().GetPathTmp();
  // The address in the name keeps two devices on one line from overwriting each other's file.
  EXPECT_EQ(std::string(Equipo(0).path_cfp), tmp + "cfp_molk_001.cfp");
  EXPECT_EQ(std::string(Equipo(1).path_cfp), tmp + "cfp_molk_002.cfp");
  EXPECT_EQ(prueba::LeeFichero(Equipo(0).path_cfp), prueba::LeeFichero(kConfigs + "CFG_LPDF7200.cfp"));
  EXPECT_EQ(prueba::LeeFichero(Equipo(1).path_cfp), prueba::LeeFichero(kConfigs + "CFG_PDVF1000.cfp"));
  EXPECT_STREQ(Equipo(1).ident_config, "CFG_PDVF1000_1.05_4660");
  // The table was emptied above and the work files were not added to it.
  EXPECT_EQ(TablaConfiguraciones().Numero(), 0);  // not rescanned
}

// The report and the collected file disagree: accepted when the identity,
// the version number or the checksum agrees.
TEST_F(SesionProcome, CollectedConfigurationIsCheckedAgainstTheReport) {
  // The report is replaced while the collected file stays CFG_PDVF1000_1.05_4660, so each case
  // decides which parts still agree.
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> informe;
    bool aceptada;
  };
  const Caso casos[] = {
      {"checksum agrees, version text 1.05", Informe("OTRO", 999, 4660), true},
      {"nothing agrees", Informe("OTRO", 999, 1), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rele({{2, "PDVF1000"}});
    host().Clear();
    TablaPerfiles().Vacia();
    Registra(kPDVF, PerfilCambiado(kPDVF, "allow-config-upload: yes", "allow-config-upload: no"));
    // File 10 is the report; file 12, the configuration, keeps its normal answer.
    Orden("fichero 2 10 " + Hex(c.informe));
    ASSERT_EQ(Abre({2}), 1u);
    EXPECT_EQ(Equipo(0).hay_cfp, c.aceptada);
    if (c.aceptada) {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
      // The identity comes from the collected file, while the long name below takes the name in
      // the report, OTRO.
      EXPECT_STREQ(Equipo(0).ident_config, "CFG_PDVF1000_1.05_4660");
      EXPECT_STREQ(Equipo(0).nombre_largo, "002.PDVF1000******** + OTRO");
    } else {
      // The box puts the name from the report first and the identity from the file second.
      EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No coinciden identificadores de configuración:\nOTRO,"
                                                         "CFG_PDVF1000_1.05_4660"}));
      // The rejected file is not left in the entry, although the device opened.
      EXPECT_STREQ(Equipo(0).path_cfp, "");
    }
    Cierra();
  }
}

// Every failure of the collection opens the device without configuration.
TEST_F(SesionProcome, FailedCollectionsOpenWithoutConfiguration) {
  // 105 stands for version 1.05. The same bytes head the answers to file 12 below, followed by the
  // zip.
  const std::string informe = Hex(Informe("CFG_PDVF1000", 105, 4660));
  struct Caso {
    const char* nombre;
    std::string orden;
    std::string caja;  // "" none; a start when it ends in "..."
  };
  const std::string perfil_zip = cfg_->cfg().GetPathTmp() + std::string("perfil.zip");
  // The cases go step by step through the collection: the request refused, the content no zip, the
  // zip without the expected member, the answer too short for its header, and a member that is not
  // a valid configuration.
  const Caso casos[] = {
      {"refused", "rechazafichero 2 12", "No se obtiene la configuración"},
      {"not a zip", "fichero 2 12 " + informe + " 01 02 03 04", "Formato ZIP de la configuración incorrecto"},
      {"no temp_1.dat", "fichero 2 12 " + informe + " " + Hex(prueba::Zip("otro.dat", "x")),
       "Fichero ZIP " + perfil_zip + " no contiene temp_1.dat"},
      {"under 26 bytes", "fichero 2 12 01 02 03", "..."},
      {"bad file inside", "fichero 2 12 " + informe + " " + Hex(prueba::Zip("temp_1.dat", "sin cabecera")),
       "Formato no válido al descomprimir"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rele({{2, "PDVF1000"}});
    host().Clear();
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    // Upload is turned off so that the collection runs without a save dialog.
    Registra(kPDVF, PerfilCambiado(kPDVF, "allow-config-upload: yes", "allow-config-upload: no"));
    Orden(c.orden);
    // The device opens in each case; only its configuration is missing.
    ASSERT_EQ(Abre({2}), 1u);
    EXPECT_FALSE(Equipo(0).hay_cfp);
    EXPECT_STREQ(Equipo(0).path_cfp, "");
    EXPECT_STREQ(Equipo(0).nombre_largo, "002.PDVF1000********");
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_FALSE(cajas.empty());
    // This case is recognised by the text of a failed internal check, not by a message meant for
    // the user.
    if (c.caja == "...") {
      EXPECT_NE(cajas.back().find("fp != NULL"), std::string::npos) << cajas.back();
    } else {
      EXPECT_EQ(cajas.back(), c.caja);
    }
    Cierra();
  }
}

TEST_F(SesionProcome, ShortOrEmptyReportsOpenWithoutConfiguration) {
  // Three reports in turn: three bytes only, a full-sized one whose name is empty, and no bytes at
  // all.
  for (const std::string& informe : {std::string("41 42 43"), Hex(Informe("", 105, 4660)), std::string("")}) {
    SCOPED_TRACE(informe);
    Rele({{2, "PDVF1000"}});
    host().Clear();
    Orden("fichero 2 10 " + informe);
    ASSERT_EQ(Abre({2}), 1u);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    EXPECT_FALSE(Equipo(0).hay_cfp);
    // Without a usable identity in the report the configuration (12) is not asked for, and no box
    // appears.
    EXPECT_EQ(FicherosPedidos(2), (std::vector<int>{17, 10}));
    Cierra();
  }
}

// Answers longer than a request takes are refused by the link and read as
// not given; a matriculation of the wrong length is reported and its
// positions read within what came.
TEST_F(SesionProcome, OversizedAnswersAreTakenAsNotGiven) {
  // 200 bytes where the check wants 1 + 4 * 32 = 129. The first position starts at byte 1, with
  // its kind there and its number of cards at byte 3.
  std::vector<uint8_t> matricula(200, 0);
  matricula[1] = 'X';
  matricula[3] = 1;
  struct Caso {
    std::string orden;
    std::string caja;
    bool con_configuracion;
  };
  // The first case spoils the report, so there is no configuration. The other two spoil files 17
  // and 101, and the configuration is still found.
  const Caso casos[] = {
      {"fichero 4 10 " + Hex(std::vector<uint8_t>(100, 0x41)), "Buffer overflow protection.", false},
      // Its checksum (0x1111) would not be listed: it is not checked. The
      // rest of the refused answer, still in the device, is emptied before
      // the next question, so the report asked next is its own and the
      // device opens with its configuration.
      {"fichero 4 17 " + Hex(std::vector<uint8_t>(2000, 0x11)), "Buffer overflow protection.", true},
      {"fichero 4 101 " + Hex(matricula), "rlng == 1 + 4 * 32", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden.substr(0, 14));
    Rele({{4, "MQX81000"}});
    host().Clear();
    // Registered so that this device's report leads to a file on disk and no save dialog is
    // needed.
    RegistraConfiguracion("CFG_MQX81000_1.00_12", kConfigs + "CFG_MQX81000.cfp");
    Orden(c.orden);
    ASSERT_EQ(Abre({4}), 1u);
    EXPECT_EQ(Equipo(0).hay_cfp, c.con_configuracion);
    // Each oversized answer is told once.
    ASSERT_EQ(TextosCajas().size(), 1u) << testing::PrintToString(TextosCajas());
    EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos) << TextosCajas()[0];
    if (c.caja.rfind("rlng", 0) == 0) {
      // Positions are read within what came.
      EXPECT_EQ(Equipo(0).pos_inf_matricula[0].E_S_L, 'X');
      EXPECT_EQ(Equipo(0).pos_inf_matricula[0].num_tarjetas, 1);
    }
    Cierra();
  }
}

// A registered configuration whose path is longer than the system takes is
// not cut: it is named with the reason, and the device opens without it.
TEST_F(SesionProcome, AConfigurationPathTooLongForTheEntryIsLeftOut) {
  Rele({{2, "PDVF1000"}});
  TablaConfiguraciones().Vacia();
  // The name is PATH_MAX characters plus the slash and the extension, so the whole path goes over
  // the limit.
  const std::string largo = "/" + std::string(PATH_MAX, 'c') + ".cfp";
  RegistraConfiguracion("CFG_PDVF1000_1.05_4660", largo);
  ASSERT_EQ(Abre({2}), 1u);
  EXPECT_FALSE(Equipo(0).hay_cfp);
  EXPECT_STREQ(Equipo(0).path_cfp, "");
  // The identity is cleared together with the path, so the entry does not name a configuration
  // that it lacks.
  EXPECT_STREQ(Equipo(0).ident_config, "");
  EXPECT_STREQ(Equipo(0).nombre_largo, "002.PDVF1000********");
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"No se puede leer " + largo + ": Nombre de fichero demasiado largo"});
}

TEST_F(SesionProcome, ChecksumsDecideWhetherGeneralInformationIsAsked) {
  // No compatible checksums: no general information is asked.
  Rele({{1, "LPDF7200"}});
  TablaPerfiles().Vacia();
  // Replaces the count and both values with a count of 0.
  Registra(kLPDF, PerfilCambiado(kLPDF, "2,1193046,43981", "0"));
  ASSERT_EQ(Abre({1}), 1u);
  EXPECT_EQ(Equipo(0).num_chks_compatibles, 0);
  // With nothing to compare against, file 17 is not requested.
  EXPECT_EQ(FicherosPedidos(1), (std::vector<int>{10}));
  Cierra();

  // Refused general information: accepted without the check.
  Rele({{1, "LPDF7200"}});
  TablaPerfiles().Vacia();
  Registra(kLPDF);
  // The relay refuses file 17. The profile does list checksums, but without the device's value the
  // check is skipped.
  Orden("rechazafichero 1 17");
  ASSERT_EQ(Abre({1}), 1u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // General information too short to hold the checksum: the same.
  Cierra();
  Rele({{1, "LPDF7200"}});
  // The checksum lies in bytes 42 and 43, so three bytes cannot hold it.
  Orden("fichero 1 17 01 02 03");
  ASSERT_EQ(Abre({1}), 1u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(SesionProcome, ClosingFreesASharedProfileOnlyWithItsLastDevice) {
  // The same model at both addresses, so both entries use one loaded profile.
  Rele({{1, "LPDF7200"}, {2, "LPDF7200"}});
  ASSERT_EQ(Abre({1, 2}), 2u);
  ASSERT_EQ(ListaGHP().size(), 1u);
  // One handle in the list, counted once for each device that uses it.
  EXPECT_EQ(ListaGHP()[0]->usos, 2);
  EXPECT_EQ(Equipo(0).p_list_BP, Equipo(1).p_list_BP);
  EXPECT_STREQ(Equipo(1).nombre, "002.LPDF7200********");

  // The second device moved to a session of its own: closing the first
  // session keeps the profile for it.
  SESION_INT otra;
  otra.p_equipos = new LISTA_PAR_EQ{sesion_.p_equipos->back()};
  // The entry must leave the first list, otherwise both closes would free it.
  sesion_.p_equipos->pop_back();
  CloseSesProc(&sesion_);
  EXPECT_EQ(sesion_.p_equipos, nullptr);
  ASSERT_EQ(ListaGHP().size(), 1u);
  // Closing the first session took one use off, and the profile stays loaded for the device that
  // was moved.
  EXPECT_EQ(ListaGHP()[0]->usos, 1);
  CloseSesProc(&otra);
  EXPECT_TRUE(ListaGHP().empty());
}

// The model's groups a leaf of level n hangs from: n groups up to the root.
template <class G>
struct CadenaGrupos {
  std::vector<G*> grupos;
  // Group 0 is the root, without a parent; each later group hangs from the one before it.
  explicit CadenaGrupos(int n) {
    for (int i = 0; i < n; ++i) {
      G* g = NuevoRegistro<G>();
      g->nivel = i;
      g->p_padre = i > 0 ? grupos.back() : nullptr;
      grupos.push_back(g);
    }
  }
  ~CadenaGrupos() {
    // The groups come from NuevoRegistro and are released with std::free, not delete.
    for (G* g : grupos) std::free(g);
  }
  G* Padre(int32_t nivel) const {
    // A leaf of level 3 hangs from the group of level 2, grupos[2]. Level 0, or a level deeper
    // than the chain, gives null.
    return nivel >= 1 && nivel <= static_cast<int32_t>(grupos.size()) ? grupos[nivel - 1] : nullptr;
  }
};

// Every acronym of a status or actions tree, asked group by group of the
// session manager as a device builder walks it.
void RecorreEstados(const char* grupo, const char* clave, SESION_INT* ses, std::vector<std::string>* hojas) {
  // The children come as n texts laid one after another in a single buffer, each with its
  // terminating zero. The count is asked for separately, because it is what ends the loop.
  const int32_t n = GetDeviceNumHijosGrupoEstado(grupo, clave, ses);
  char* hijos = GetDeviceHijosGrupoEstado(grupo, clave, ses);
  // Returns from this level of the recursion only; the levels above go on with their own groups.
  ASSERT_NE(hijos, nullptr);
  const char* p = hijos;
  // Moves past the text and its terminating zero to the next name.
  for (int32_t i = 0; i < n; ++i, p += std::strlen(p) + 1) {
    if (GetDeviceTipoElementoEstado(p, clave, ses) == D_GRUPO_ESTADO_PRC) {
      RecorreEstados(p, clave, ses, hojas);
    } else {
      EXPECT_EQ(GetDeviceTipoElementoEstado(p, clave, ses), D_ESTADO_PRC) << p;
      // Stored as a copy, so the leaf outlives the buffer.
      hojas->push_back(p);
    }
  }
  // The buffer belongs to the caller. It is freed after the loop, since p points into it during
  // the recursive calls.
  std::free(hijos);
}
void RecorreAjustes(const char* grupo, const char* clave, SESION_INT* ses, std::vector<std::string>* hojas) {
  const int32_t n = GetDeviceNumHijosGrupoAjustes(grupo, clave, ses);
  char* hijos = GetDeviceHijosGrupoAjustes(grupo, clave, ses);
  ASSERT_NE(hijos, nullptr);
  const char* p = hijos;
  for (int32_t i = 0; i < n; ++i, p += std::strlen(p) + 1) {
    // Whatever is not a group is taken as a leaf, without checking its type as the walk of the
    // status tree does.
    if (GetDeviceTipoElementoAjustes(p, clave, ses) == D_GRUPO_AJUSTES_PRC) {
      RecorreAjustes(p, clave, ses, hojas);
    } else {
      hojas->push_back(p);
    }
  }
  std::free(hijos);
}
void RecorreAcciones(const char* grupo, const char* clave, SESION_INT* ses, std::vector<std::string>* hojas) {
  const int32_t n = GetDeviceNumHijosGrupoAcciones(grupo, clave, ses);
  char* hijos = GetDeviceHijosGrupoAcciones(grupo, clave, ses);
  ASSERT_NE(hijos, nullptr);
  const char* p = hijos;
  for (int32_t i = 0; i < n; ++i, p += std::strlen(p) + 1) {
    if (GetDeviceTipoElementoAcciones(p, clave, ses) == D_GRUPO_ACCIONES_PRC) {
      RecorreAcciones(p, clave, ses, hojas);
    } else {
      hojas->push_back(p);
    }
  }
  // Each level of the recursion frees its own buffer.
  std::free(hijos);
}

TEST_F(SesionProcome, DevicesOfAnOpenSessionBuildTheirSettingsFromTheirProfiles) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  ASSERT_EQ(Abre({1, 2}), 2u);
  int ajustes = 0;
  int con_tablas = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const char* clave = Equipo(i).nombre;
    SCOPED_TRACE(clave);
    char raiz[96];
    ASSERT_TRUE(GetDeviceRaizAjustes(raiz, sizeof raiz, clave, &sesion_));
    std::vector<std::string> hojas;
    RecorreAjustes(raiz, clave, &sesion_, &hojas);
    LOGICAL_DEVICE* ld = CreaLD();
    // The precision cuts the key at 31 characters.
    std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%.31s", clave);
    ld->n_tablas = GetDeviceNumTablas(clave, &sesion_);
    // Stands in for the chain of groups that a full build would have made, deep enough for leaves
    // down to level 12.
    CadenaGrupos<GRUPO_AJUSTES> cadena(12);
    for (const std::string& acro : hojas) {
      SCOPED_TRACE(acro);
      const int32_t nivel = GetDeviceNivelAjuste(acro.c_str(), clave, &sesion_);
      // Each setting is built alone, under a parent of the level just above its own.
      NODO_AJUSTE* a = ConstruyeAjuste(acro.c_str(), nivel, 0, ld, &sesion_, cadena.Padre(nivel));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->tipo_aj, GetDeviceAtributoAjuste(acro.c_str(), clave, &sesion_));
      EXPECT_NE(a->inf_adic.p, nullptr);
      if (a->tiene_tablas) ++con_tablas;
      // The additional data is released straight after the checks, before the next setting is
      // built.
      LiberaInfoAdicAjuste(a, 1);
      ++ajustes;
    }
    LiberaLD(ld);
  }
  // These lower bounds keep the test from passing when a walk comes back almost empty.
  EXPECT_GT(ajustes, 50);
  EXPECT_GT(con_tablas, 10);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(SesionProcome, DevicesOfAnOpenSessionBuildTheirStatusAndActionsFromTheirProfiles) {
  Rele({{1, "LPDF7200"}, {2, "PDVF1000"}});
  ASSERT_EQ(Abre({1, 2}), 2u);
  int estados = 0;
  int acciones = 0;
  std::string primera_accion;
  for (std::size_t i = 0; i < 2; ++i) {
    const char* clave = Equipo(i).nombre;
    SCOPED_TRACE(clave);
    char raiz[96];
    ASSERT_TRUE(GetDeviceRaizEstado(raiz, sizeof raiz, clave, &sesion_));
    std::vector<std::string> hojas;
    RecorreEstados(raiz, clave, &sesion_, &hojas);
    std::vector<ELEM_AGR> del_perfil;
    const auto* cab =
        static_cast<const CAB_61850*>(BuscaBloquePerfil(static_cast<LISTA_BLOQUES_PRC*>(Equipo(i).p_list_BP), "61850"));
    ASSERT_NE(cab, nullptr);
    // Walks the tree of the loaded profile directly. The number of status leaves found there must
    // equal the number reached through the manager, which shows that none was lost or repeated.
    prueba::RecorreArbol(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, del_perfil);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(del_perfil.begin(), del_perfil.end(),
                                                     [](const ELEM_AGR& e) { return e.tipo == D_ESTADO_PRC; })),
              hojas.size());
    LOGICAL_DEVICE* ld = CreaLD();
    std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%.31s", clave);
    CadenaGrupos<GRUPO_ESTADO> cadena_est(12);
    for (const std::string& acro : hojas) {
      SCOPED_TRACE(acro);
      const int32_t nivel = GetDeviceNivelEstado(acro.c_str(), clave, &sesion_);
      // Built like the settings above, with the parent taken from a chain of status groups.
      NODO_ESTADO* e = ConstruyeEstado(acro.c_str(), nivel, ld, &sesion_, cadena_est.Padre(nivel));
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->tipo_est, GetDeviceTipoEstado(acro.c_str(), clave, &sesion_));
      EXPECT_NE(e->inf_adic.p, nullptr);
      LiberaInfoAdicEstado(e);
      ++estados;
    }
    hojas.clear();
    // A device may have no actions root; hojas was emptied above, so the loop below then does
    // nothing.
    if (GetDeviceRaizAcciones(raiz, sizeof raiz, clave, &sesion_)) RecorreAcciones(raiz, clave, &sesion_, &hojas);
    CadenaGrupos<GRUPO_ACCIONES> cadena_acc(12);
    for (const std::string& acro : hojas) {
      SCOPED_TRACE(acro);
      const int32_t nivel = GetDeviceNivelAccion(acro.c_str(), clave, &sesion_);
      NODO_ACCION* a = ConstruyeAccion(acro.c_str(), nivel, ld, &sesion_, cadena_acc.Padre(nivel));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->tipo_acc, GetDeviceTipoAccion(acro.c_str(), clave, &sesion_));
      // The type must fall between the first and the last kind of action the model knows.
      EXPECT_TRUE(a->tipo_acc >= A_BIT_ECO && a->tipo_acc <= A_MANDO_LOGICO) << a->tipo_acc;
      // Kept for the checks by session kind below. They use the key of the first device, so that
      // device must be the one that has this action.
      if (acciones == 0) primera_accion = acro;
      // The device may have noted this action as its active table action, and must not keep
      // pointing at it once its data is released.
      if (ld->p_acc_tabla_activa == a) ld->p_acc_tabla_activa = nullptr;
      LiberaInfoAdicAccion(a);
      ++acciones;
    }
    LiberaLD(ld);
  }
  // As with the settings, lower bounds that catch a walk that found next to nothing.
  EXPECT_GT(estados, 30);
  EXPECT_GT(acciones, 5);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Emulated and simulated sessions answer from the same entries alike; an
  // unknown kind gets the empty answer and a report.
  const char* clave = Equipo(0).nombre;
  char texto[128];
  GetDeviceTextoEstado(texto, sizeof texto, "IA", clave, &sesion_);
  // The live session's text is the reference for the other kinds.
  const std::string vivo = texto;
  EXPECT_EQ(vivo, "Intensidad fase A");
  const int32_t tipo_accion = GetDeviceTipoAccion(primera_accion.c_str(), clave, &sesion_);
  EXPECT_NE(tipo_accion, 0) << primera_accion;
  // An acronym that the profile lacks gives 0, which is why 0 cannot stand for a real action
  // above.
  EXPECT_EQ(GetDeviceTipoAccion("NO_ES_ACCION", clave, &sesion_), 0);
  for (TIPO_SESION tipo : {SES_EMULACION, SES_SIMULACION}) {
    // Only the kind changes; the entries and their loaded profiles stay the same.
    sesion_.tipo = tipo;
    GetDeviceTextoEstado(texto, sizeof texto, "IA", clave, &sesion_);
    EXPECT_EQ(texto, vivo);
    EXPECT_EQ(GetDeviceNumTablas(clave, &sesion_), 4);
    EXPECT_EQ(GetDeviceTipoAccion(primera_accion.c_str(), clave, &sesion_), tipo_accion);
  }
  sesion_.tipo = static_cast<TIPO_SESION>(3);
  // A text put there beforehand shows that the call leaves the caller's buffer alone for an
  // unknown kind.
  std::strcpy(texto, "quieto");
  GetDeviceTextoEstado(texto, sizeof texto, "IA", clave, &sesion_);
  EXPECT_STREQ(texto, "quieto");
  EXPECT_EQ(GetDeviceNumTablas(clave, &sesion_), 0);
  EXPECT_EQ(GetDeviceTipoAccion(primera_accion.c_str(), clave, &sesion_), 0);
  const auto cajas = TextosCajas();
  // Looks for at least one report among the boxes; how many calls report is not fixed.
  EXPECT_TRUE(std::any_of(cajas.begin(), cajas.end(), [](const std::string& t) { return t.find("FALSE") != std::string::npos; }));
  // Put back so that TearDown closes the session under the kind it was opened with.
  sesion_.tipo = SES_PROCOME30;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
