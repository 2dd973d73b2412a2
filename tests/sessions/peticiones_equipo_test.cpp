// Device requests on a live session opened the way the open dialog opens
// one (an installation file, then the user interface's session with its
// device models) against the test relay: every setting of every table
// stored as the device holds it, the active table asked first only when the
// device has more than one, and what a silent device leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/instalacion_sbs.h"
#include "core/globales.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesiones_ui.h"
#include "model/valores_ajuste.h"
#include "profiles/gestor_procome.h"
#include "model/sincrofasores.h"
#include "sessions/preguntas_dispositivo.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/lista_sesiones.h"
#include "sessions/ajustes_oscilo_puq.h"
#include "sessions/peticiones_equipo.h"
#include "profiles/sinoptico_perfil.h"
#include "protocol/ProtocoloP30.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "platform/ui_loop.h"
#include "tests/support/linea_estado_cursores.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

class VentanaPrincipal : public platform::Window {
 public:
  explicit VentanaPrincipal(platform::RecordingUiHost& host) : host_(host) {}
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    if (id == WM_CAMBIO_ESTADO_COMMS) cajas_en_avisos.push_back(host_.boxes().size());
    return 0;
  }
  SESION_EXT* ses = nullptr;
  std::vector<std::size_t> cajas_en_avisos;

 private:
  platform::RecordingUiHost& host_;
};

// The ASDUs of the relay's log, without prefix and frame.
std::vector<std::vector<uint8_t>> Asdus(const std::vector<std::string>& registro) {
  std::vector<std::vector<uint8_t>> asdus;
  for (const std::string& m : registro) {
    if (m.rfind("MALA ", 0) == 0) continue;
    std::vector<uint8_t> b = prueba::Bytes(m);
    if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
    if (b.size() >= 8 && b[0] == 0x68) asdus.emplace_back(b.begin() + 6, b.end() - 2);
  }
  return asdus;
}
std::vector<int> Tipos(const std::vector<std::string>& registro) {
  std::vector<int> t;
  for (const auto& a : Asdus(registro)) t.push_back(a.empty() ? -1 : a[0]);
  return t;
}

class PeticionesEnVivo : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    TablaPerfiles().Anade("RQX41000******03",
                          (kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/RQMA4100.prp").c_str(),
                          "RQMA4100", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_RQMA4100_1.00_21", (kDatos + "/configs/CFG_RQMA4100.cfp").c_str(),
                                 "CFG_RQMA4100_1.00_21", 0, 0, 0);
    RegistraVentanaNotificaciones(ventana_.Create());
  }
  void TearDown() override {
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }

  // The relay playing the session description of the model at address 1.
  void Rele(const std::string& modelo) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + kDatos + "/rele/sesion_" + modelo + ".txt");
  }
  // LPDF7200 holding fewer tables than its profile names: the relay plays a
  // copy of the profile with that table count; the program reads the shipped
  // one.
  void ReleConTablas(int tablas_rele) {
    std::string perfil = prueba::LeeFichero(kPerfiles + "LPDF7200.prp");
    // The device leaves the tables it lacks out of its answers.
    const std::string path_rele = (dir() / "LPDF7200_rele.prp").string();
    const std::string cabecera = "LPDF7200,4,LPDF72000F010203";
    ASSERT_NE(perfil.find(cabecera), std::string::npos);
    perfil.replace(perfil.find(cabecera), cabecera.size(),
                   "LPDF7200," + std::to_string(tablas_rele) + ",LPDF72000F010203");
    prueba::EscribeFichero(path_rele, perfil);

    std::string descripcion = prueba::LeeFichero(kDatos + "/rele/sesion_LPDF7200.txt");
    const std::string linea_perfil = "perfil ../programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
    ASSERT_NE(descripcion.find(linea_perfil), std::string::npos);
    descripcion.replace(descripcion.find(linea_perfil), linea_perfil.size(), "perfil " + path_rele);
    // The sample device's settings values name every table of the shipped
    // profile.
    const std::string incluye = "incluye ../rele/ajustes_LPDF7200.txt";
    ASSERT_NE(descripcion.find(incluye), std::string::npos);
    descripcion.erase(descripcion.find(incluye), incluye.size());
    for (std::size_t p = descripcion.find("../"); p != std::string::npos; p = descripcion.find("../", p)) {
      descripcion.replace(p, 3, kDatos + "/");
    }
    const std::string path = (dir() / "sesion_LPDF7200.txt").string();
    prueba::EscribeFichero(path, descripcion);
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + path);
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  // LPDF7200 as a live session opens it, holding the records, files and
  // synchrophasor configuration of the sample device, and these lines.
  void ReleConRegistros(const std::string& lineas) {
    std::string descripcion = "incluye " + kDatos + "/rele/LPDF7200.txt\n";
    std::string sesion = prueba::LeeFichero(kDatos + "/rele/sesion_LPDF7200.txt");
    // The profile line is the included file's: read again it would start
    // the device afresh.
    const std::string linea_perfil = "perfil ../programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
    ASSERT_NE(sesion.find(linea_perfil), std::string::npos);
    sesion.erase(sesion.find(linea_perfil), linea_perfil.size());
    // The live device's own records stand aside: LPDF7200.txt brings the
    // sample records of every form, those the profile does not know too.
    const std::string vivos = "incluye ../rele/registros_vivo_LPDF7200.txt";
    ASSERT_NE(sesion.find(vivos), std::string::npos);
    sesion.erase(sesion.find(vivos), vivos.size());
    for (std::size_t p = sesion.find("../"); p != std::string::npos; p = sesion.find("../", p)) {
      sesion.replace(p, 3, kDatos + "/");
    }
    descripcion += sesion + "\n" + lineas;
    const std::string path = (dir() / "sesion_registros.txt").string();
    prueba::EscribeFichero(path, descripcion);
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + path);
  }

  // The sample installation, its placeholder port replaced by the relay's,
  // opened as the open dialog opens it; the device model, or none.
  LOGICAL_DEVICE* Abre() {
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    rele_->Registro();  // what the opening sent is not the request's
    host().Clear();
    return ventana_.ses->p_lds->front();
  }

  std::vector<NODO_AJUSTE*> Ajustes(LOGICAL_DEVICE* ld) {
    std::vector<NODO_AJUSTE*> v;
    RecogeAjustesGrupo(ld->p_grp_ajs, v);
    return v;
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  static int32_t Tablas(const NODO_AJUSTE* a) { return a->tiene_tablas ? a->p_LD->n_tablas : 1; }

  std::unique_ptr<ReleProceso> rele_;
  VentanaPrincipal ventana_{host()};
};

TEST_F(PeticionesEnVivo, EverySettingOfEveryTableStoredAsTheDeviceHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(Rele("LPDF7200"));
  Orden("tablaactiva 1 2");
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->n_tablas, 4);

  prueba::LineaEstadoCursores linea(host());
  platform::SetMainWindow(linea.Create());
  ASSERT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1)) << Cajas();
  platform::SetMainWindow(platform::kNoWindow);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_TRUE(host().missing_settings().empty());
  // The communication cursor is up while both reads run, and down after.
  EXPECT_EQ(linea.CursorDe("Pet.tab.activa"), platform::kCursorComunicacion);
  EXPECT_EQ(linea.CursorDe("Pet.ajustes"), platform::kCursorComunicacion);
  EXPECT_EQ(host().cursor_depth(), 0);
  // The active table was read first.
  const std::vector<int> tipos = Tipos(rele_->Registro());
  ASSERT_FALSE(tipos.empty());
  EXPECT_NE(tipos.front(), 67);
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), 67), tipos.end());
  ASSERT_NE(ld->p_acc_tabla_activa, nullptr);
  EXPECT_EQ(ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva->eco_rele, 2);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0) << "the request list is emptied";

  // Each value the model keeps as the device's equals what a plain read of
  // the facade gets from the device now.
  const std::vector<NODO_AJUSTE*> ajustes = Ajustes(ld);
  ASSERT_GT(ajustes.size(), 10u);
  std::vector<std::string> nombres;
  std::vector<std::vector<uint8_t>> leidos;
  std::vector<std::pair<NODO_AJUSTE*, int32_t>> cual;
  for (NODO_AJUSTE* a : ajustes) {
    for (int32_t t = 0; t < Tablas(a); ++t) {
      EXPECT_NE(a->bits_valor_rele >> t & 1u, 0u) << a->acro_aju << " table " << t;
      // Logic blocks are packed from the PC copy, and an address text from
      // its four octets: neither packs back into the bytes read.
      if (a->tipo_aj == DEDS || a->tipo_aj == DSDSLEDS || a->tipo_aj == DEDS8KVE || a->tipo_aj == DDIR_IP_ASCII) {
        continue;
      }
      nombres.push_back(a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + a->acro_aju : a->acro_aju);
      leidos.emplace_back(static_cast<std::size_t>(Dame_tam_dato_COM(a)), 0xEE);
      cual.emplace_back(a, t);
    }
  }
  std::vector<char*> pn;
  std::vector<uint8_t*> pv;
  std::vector<int32_t> tams;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    pn.push_back(nombres[i].data());
    pv.push_back(leidos[i].data());
    tams.push_back(static_cast<int32_t>(leidos[i].size()));
  }
  std::vector<uint8_t> recibidos(nombres.size(), 0);
  SESION_INT* ses = ventana_.ses->p_ses_int;
  ASSERT_TRUE(LeeAjustesP30(ses, ses->p_equipos->front(), static_cast<int32_t>(nombres.size()), pn.data(), pv.data(),
                            tams.data(), recibidos.data()));
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    SCOPED_TRACE(nombres[i]);
    ASSERT_EQ(recibidos[i], 1);
    auto [a, t] = cual[i];
    std::vector<uint8_t> modelo(leidos[i].size(), 0);
    ASSERT_TRUE(ValorAjusteABufferCom(modelo.data(), DamePunteroValorAjuste(a, t, REMOTO), a,
                                      static_cast<int32_t>(modelo.size())));
    EXPECT_EQ(prueba::Hex(modelo), prueba::Hex(leidos[i]));
  }
}

// The synoptic's setting cells name the settings its read asks for: every
// table of each, and nothing else; they arrive from the device.
TEST_F(PeticionesEnVivo, SynopticSettingsAreAskedByTheirCells) {
  Rele("LPDF7200");
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_NE(ld->p_sinop, nullptr) << "the sample profile's synoptic";
  std::vector<std::string> esperados;
  const SINOPTICO& sinop = *ld->p_sinop;
  for (int32_t i = 0; i < sinop.n_filas * sinop.n_columnas; ++i) {
    const CELDA_SINOPTICO& c = sinop.tags_sinop[i];
    if (c.tipo != CELDA_ELEM_AJU) continue;
    const NODO_AJUSTE* a = BuscaAjustePorAcronimo(c.nombre, ld->p_grp_ajs);
    ASSERT_NE(a, nullptr) << c.nombre;
    for (int32_t t = 0; t < Tablas(a); ++t) {
      esperados.push_back(a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + c.nombre : std::string(c.nombre));
    }
  }
  ASSERT_FALSE(esperados.empty()) << "the sample synoptic shows settings";
  CRecEnv rec;
  PreparaPedirAjustesSinoptico(ld->p_grp_ajs, &rec);
  std::vector<std::string> pedidos;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) pedidos.push_back(rec.p_acros()[i]);
  EXPECT_EQ(pedidos, esperados);

  ASSERT_TRUE(PedirAjustes(ld, ventana_.ses, false, -5)) << Cajas();
  for (int32_t i = 0; i < sinop.n_filas * sinop.n_columnas; ++i) {
    const CELDA_SINOPTICO& c = sinop.tags_sinop[i];
    if (c.tipo != CELDA_ELEM_AJU) continue;
    EXPECT_NE(BuscaAjustePorAcronimo(c.nombre, ld->p_grp_ajs)->bits_valor_rele & 1u, 0u) << c.nombre;
  }
  EXPECT_FALSE(TienePeticionCiclica(ld));
  ld->peticion_ciclica = 1;
  EXPECT_TRUE(TienePeticionCiclica(ld));
}

TEST_F(PeticionesEnVivo, OneTableDeviceIsNotAskedItsActiveTable) {
  Rele("RQMA4100");
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->n_tablas, 1);
  // Only changed settings asked, and none changed: nothing goes out.
  EXPECT_TRUE(PedirAjustes(ld, ventana_.ses, true, -1));
  EXPECT_TRUE(rele_->Registro().empty());
  ASSERT_GT(Ajustes(ld).size(), 0u);

  ASSERT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1)) << Cajas();
  const std::vector<int> tipos = Tipos(rele_->Registro());
  ASSERT_FALSE(tipos.empty());
  EXPECT_EQ(tipos.front(), 67);
  // The logic blocks of the card positions the device lacks are not there.
  for (NODO_AJUSTE* a : Ajustes(ld)) {
    if (a->tipo_aj != DEDS && a->tipo_aj != DSDSLEDS) {
      EXPECT_NE(a->bits_valor_rele & 1u, 0u) << a->acro_aju;
    }
  }
}

TEST_F(PeticionesEnVivo, ReadThatFailsPartWayKeepsWhatArrivedAndListsTheRest) {
  // The device holds three of the four tables its profile names.
  ASSERT_NO_FATAL_FAILURE(ReleConTablas(3));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  int faltan = 0;
  for (NODO_AJUSTE* a : Ajustes(ld)) faltan += a->tiene_tablas ? 1 : 0;
  ASSERT_GT(faltan, 0);

  EXPECT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1));
  // The table the device did not give is named in the user's words, with no
  // protocol text, in the one box that says what is missing and what to do
  // about it: a failure's box.
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Tabla 4: el equipo no dio sus valores\n\n"
                                                     "Se han recibido parte de los ajustes. Faltan " +
                                                         std::to_string(faltan) +
                                                         "\nVuelva a leer los ajustes para tenerlos todos."}));
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  EXPECT_EQ(host().failure_dialogs().size(), 0u);
  const auto listas = host().missing_settings();
  ASSERT_EQ(listas.size(), 1u);
  ASSERT_EQ(listas[0].rows.size(), static_cast<std::size_t>(faltan));
  for (const platform::MissingSettingRow& r : listas[0].rows) {
    SCOPED_TRACE(r.acronym);
    EXPECT_EQ(r.table, 3);
    EXPECT_EQ(r.group_path.rfind("Ajustes\\", 0), 0u) << r.group_path;
    // Where the device keeps it, in numbers the user reads: set, group, order.
    EXPECT_TRUE(std::regex_match(r.remote_description, std::regex("[0-9]+, [0-9]+, [0-9]+"))) << r.remote_description;
  }
  for (NODO_AJUSTE* a : Ajustes(ld)) {
    if (!a->tiene_tablas) continue;
    EXPECT_EQ(a->bits_valor_rele & 0xFu, 0x7u) << a->acro_aju;
  }
  // The device answered: it is still reachable.
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
}

TEST_F(PeticionesEnVivo, SilentDeviceFailsTellsTheTreeFirstDropsThePasswordAndIsLoggedInAgainLater) {
  ASSERT_NO_FATAL_FAILURE(Rele("LPDF7200"));
  Orden("clave 1 116 ceros s3cr3t");
  host().QueuePasswordAnswer("", "s3cr3t");
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  SESION_INT* ses = ventana_.ses->p_ses_int;
  ses->datos_com.t_mensaje_red = 50;
  PAR_EQ* equipo = ses->p_equipos->front();
  ASSERT_TRUE(equipo->p_ctl_clave->ExisteClave(TYPEID_CLAVE));
  ASSERT_EQ(rele_->Pregunta("logins 1"), "LOGINS ok");

  // The active table is asked first: its read is the one that finds the
  // device silent.
  Orden("silencio 100000");
  EXPECT_FALSE(PedirAjustes(ld, ventana_.ses, false, -1));
  EXPECT_EQ(ld->status_comms, COMMS_MAL);
  // The tree hears before the box is shown: one box, that says why.
  ASSERT_EQ(ventana_.cajas_en_avisos.size(), 1u);
  ASSERT_EQ(TextosCajas().size(), ventana_.cajas_en_avisos[0] + 1) << Cajas();
  EXPECT_EQ(TextosCajas()[ventana_.cajas_en_avisos[0]],
            "No se ha podido completar la lectura: el equipo dejó de responder\n\nSin leer del equipo: Ajustes sin "
            "tabla, Tabla 1, Tabla 2, Tabla 3, Tabla 4\nVuelva a leer los ajustes para tenerlos todos.")
      << Cajas();
  EXPECT_TRUE(host().missing_settings().empty()) << "nothing arrived: no list";
  EXPECT_FALSE(equipo->p_ctl_clave->ExisteClave(TYPEID_CLAVE)) << "the password is dropped";
  EXPECT_EQ(ses->datos_com.hSock, CANAL_CERRADO) << "the channel is closed";
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);

  // A request with the reconnection not allowed leaves the line alone.
  char mensaje[256] = "x";
  rele_->Registro();
  EXPECT_FALSE(PosibleComunicar(ld, mensaje, sizeof mensaje, false));
  EXPECT_STREQ(mensaje, "x");
  EXPECT_TRUE(rele_->Registro().empty());

  // The device speaks again: the next request reconnects, the device is
  // identified and asks for the password, which the user gives again.
  Orden("silencio 0");
  host().Clear();
  host().QueuePasswordAnswer("", "s3cr3t");
  ASSERT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  EXPECT_EQ(host().password_prompts().size(), 1u);
  // The reconnection shows the communication cursor, then the request does.
  const std::vector<int> cursores = host().cursors_pushed();
  EXPECT_GE(cursores.size(), 2u);
  EXPECT_TRUE(std::all_of(cursores.begin(), cursores.end(), [](int c) { return c == platform::kCursorComunicacion; }))
      << testing::PrintToString(cursores);
  EXPECT_EQ(host().cursor_depth(), 0);
  EXPECT_TRUE(equipo->p_ctl_clave->ExisteClave(TYPEID_CLAVE));
  EXPECT_EQ(rele_->Pregunta("logins 1"), "LOGINS ok ok");
  // On the line: the answer the device still owed polled for first (what
  // it holds goes to the questions it answers), then the reset of the
  // link, the identification polled, then the login, and only then the
  // request itself.
  const std::vector<std::string> registro = rele_->Registro();
  ASSERT_FALSE(registro.empty());
  bool reinicio = false;
  for (const std::string& t : registro) {
    std::vector<uint8_t> trama = prueba::Bytes(t);
    if (trama.size() > 10 && trama[0] != 0x10) trama.erase(trama.begin(), trama.begin() + 10);
    ASSERT_GE(trama.size(), 5u);
    ASSERT_EQ(trama[0], 0x10) << "a question before the reset: " << t;
    if ((trama[1] & 0x4F) == 0x40) {
      reinicio = true;
      break;
    }
    ASSERT_EQ(trama[1] & 0x5F, 0x5A) << "a class 1 poll: " << t;
  }
  EXPECT_TRUE(reinicio) << "reset of the remote link";
  const std::vector<int> tipos = Tipos(registro);
  ASSERT_FALSE(tipos.empty());
  EXPECT_EQ(tipos[0], TYPEID_CLAVE);
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), 69), tipos.end()) << "then the active table";
  EXPECT_EQ(rele_->EnCola(1), 0);
}

TEST_F(PeticionesEnVivo, TableMaskAboveTheDevicesTablesIsRefusedWithoutALink) {
  ASSERT_NO_FATAL_FAILURE(Rele("LPDF7200"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  // Four tables: bits 0 to 4 only.
  EXPECT_FALSE(PedirAjustesDeTablas(ld->p_grp_ajs, nullptr, 3, MascaraTablas{1} << 5 | MascaraTablas{1} << 40));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay tablas seleccionadas"});
  EXPECT_TRUE(rele_->Registro().empty());
  // A table chosen but nothing selected in it: said in words, nothing asked.
  host().Clear();
  EXPECT_FALSE(PedirAjustesDeTablas(ld->p_grp_ajs, nullptr, 0, MascaraTablas{1} << 2));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Ningún ajuste cumple las condiciones de petición"});
  EXPECT_TRUE(rele_->Registro().empty());
  // The whole group in table 1: only table 1 of each setting with tables.
  host().Clear();
  EXPECT_TRUE(PedirAjustesDeTablas(ld->p_grp_ajs, nullptr, 3, MascaraTablas{1} << 2)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  for (NODO_AJUSTE* a : Ajustes(ld)) {
    EXPECT_EQ(a->bits_valor_rele, a->tiene_tablas ? 0x2u : 0u) << a->acro_aju;
  }
}

TEST_F(PeticionesEnVivo, StatusValuesNeedReadLevelAndArriveFromTheDevice) {
  ASSERT_NO_FATAL_FAILURE(Rele("LPDF7200"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  // Without read level: refused before anything goes out.
  FijaUsuarioActual(USUARIO());
  EXPECT_FALSE(PedirEstado(ld, ventana_.ses, nullptr));
  EXPECT_TRUE(rele_->Registro().empty());
  host().Clear();

  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);
  // The whole tree, the configuration's own elements with the device's.
  EXPECT_TRUE(PedirEstado(ld, ventana_.ses, nullptr)) << Cajas();
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
  std::vector<NODO_ESTADO*> todos;
  RecogeEstadosGrupo(ld->p_grp_est, todos);
  int usuario = 0;
  for (const NODO_ESTADO* e : todos) {
    EXPECT_TRUE(e->recibido) << e->acro_est;
    if (std::string(e->acro_est).rfind("USR_", 0) == 0) ++usuario;
  }
  EXPECT_EQ(usuario, 5);
  for (NODO_ESTADO* e : todos) e->recibido = false;
  // The measures group, chosen as the views choose it.
  GRUPO_ESTADO* grupo = nullptr;
  for (int32_t i = 0; i < ld->p_grp_est->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = ld->p_grp_est->hijos[i];
    if (h.tipo == D_GRUPO_ESTADO && std::string(static_cast<GRUPO_ESTADO*>(h.p)->texto_agr) == "Medidas") {
      grupo = static_cast<GRUPO_ESTADO*>(h.p);
    }
  }
  ASSERT_NE(grupo, nullptr);
  auto* seleccion = new std::vector<ITEM_LISTA_ID*>{new ITEM_LISTA_ID{true, D_GRUPO_ESTADO, grupo}};
  EXPECT_TRUE(PedirEstado(ld, ventana_.ses, seleccion)) << Cajas();
  FijaUsuarioActual(USUARIO());
  std::vector<NODO_ESTADO*> medidas;
  RecogeEstadosGrupo(grupo, medidas);
  ASSERT_FALSE(medidas.empty());
  for (const NODO_ESTADO* e : medidas) EXPECT_TRUE(e->recibido) << e->acro_est;
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

// Every record, file and synchrophasor request of the views, on the sample
// device: each reaches the relay and leaves what it answered in the caller's
// lists or the device model.
TEST_F(PeticionesEnVivo, RecordFileAndSynchrophasorRequestsFillTheListsAndTheModel) {
  // Two oscillography records in the device's list of kind 123.
  const std::string entrada1 = "07 01 80 48 77 14 0a 21 03 18 " + prueba::Hex(std::vector<uint8_t>(13, 0));
  const std::string entrada2 = "09 00 00 50 77 14 0a 01 03 18 " + prueba::Hex(std::vector<uint8_t>(13, 0));
  ASSERT_NO_FATAL_FAILURE(ReleConRegistros("lista_oscilos 123 02 " + entrada1 + " " + entrada2 + "\n"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  SESION_EXT* ses = ventana_.ses;
  const PETICION_REGISTROS todos{};
  prueba::LineaEstadoCursores linea(host());
  platform::SetMainWindow(linea.Create());

  std::vector<SUCESO_REG> sucesos;
  ASSERT_TRUE(PedirSucesos(&sucesos, "SUCESOS", todos, ld, ses)) << Cajas();
  ASSERT_EQ(sucesos.size(), 4u);  // register 1 gives two events
  EXPECT_EQ(sucesos[0].fecha.dia, 10);
  EXPECT_EQ(sucesos[0].num_suc, 1);
  EXPECT_EQ(Tipos(rele_->Registro()).front(), 72);

  std::vector<FALTA_COM> faltas;
  ASSERT_TRUE(PedirFaltas(&faltas, "FALTAS", todos, ld, ses)) << Cajas();
  ASSERT_EQ(faltas.size(), 2u);
  EXPECT_EQ(faltas[0].num_seniales, 9);

  std::vector<HISTORICO_REG> historicos;
  ASSERT_TRUE(PedirHistoricos(&historicos, "HISTORICOS_PPR0", todos, ld, ses, false)) << Cajas();
  ASSERT_EQ(historicos.size(), 2u);
  EXPECT_EQ(historicos[0].n_meds, 3);
  EXPECT_FLOAT_EQ(historicos[0].meds[0].maximo, 402.0F);

  ASSERT_NE(ld->p_datos_tabulados, nullptr);
  std::vector<reg_y_selec> filas;
  ASSERT_TRUE(PedirDatosTabulados(&ld->p_datos_tabulados[0], &filas, ld)) << Cajas();
  ASSERT_EQ(filas.size(), 2u);
  ASSERT_EQ(filas[1].r_DT.size(), 3u);

  std::vector<INFO_OSC> oscilos;
  ASSERT_TRUE(PedirInfoOscilos(&oscilos, "OSC_DESCRIPTOR", ld)) << Cajas();
  ASSERT_EQ(oscilos.size(), 2u);
  EXPECT_EQ(oscilos[0].numero, 0x107);
  EXPECT_EQ(oscilos[1].numero, 9);
  for (const INFO_OSC& o : oscilos) {
    SCOPED_TRACE(o.numero);
    // Held by the device, no files yet, marked, binary; a trigger time.
    EXPECT_EQ(o.estado, OSC_EN_EQUIPO);
    EXPECT_STREQ(o.path, kPathOsciloEnEquipo);
    EXPECT_EQ(o.marcado, 1);
    EXPECT_EQ(o.binario, 1);
    EXPECT_EQ(o.disparo_valido, 1);
  }

  uint8_t idioma[TAM_REGISTRO_IDIOMA] = {};
  ASSERT_TRUE(PedirIdioma(idioma, ld)) << Cajas();
  EXPECT_EQ(prueba::Hex(std::vector<uint8_t>(idioma, idioma + 6)), prueba::Hex({1, 0, 0, 'E', 's', 'p'}));
  EXPECT_TRUE(ld->idioma_conocido);

  // A user curve the program knows: taken without asking for its file.
  ld->tipo_equipo = TIPO_HAZ;
  std::vector<uint8_t> ident(26, 0);
  const std::string curva = "CURVA_HAZ_01";
  std::copy(curva.begin(), curva.end(), ident.begin());
  ident[24] = 3;
  Orden("fichero 1 13 " + prueba::Hex(ident));
  TablaCurvasUsuario().Anade(curva.c_str(), "/curvas/CURVA_HAZ_01.crv", curva.c_str(), 0, 0, 0);
  ASSERT_TRUE(PedirCurva(ld)) << Cajas();
  TablaCurvasUsuario().Vacia();
  EXPECT_TRUE(ld->hay_crv_actual);
  EXPECT_STREQ(ld->curva_actual.identificador, "CURVA_HAZ_01");
  EXPECT_STREQ(ld->curva_nueva.path, "/curvas/CURVA_HAZ_01.crv");

  ASSERT_TRUE(PedirCfgSincrofasores(ld)) << Cajas();
  EXPECT_EQ(ld->sf.cfs.FRAMESIZE, 114);
  ASSERT_NE(ld->sf.p_sf, nullptr);
  ASSERT_EQ(ld->sf.p_sf->size(), 5u);
  ASSERT_TRUE(PedirDatosSincrofasores(ld, 0)) << Cajas();
  ASSERT_TRUE(PedirDatosSincrofasores(ld, 1)) << Cajas();
  for (const MAGNITUD_SF* m : *ld->sf.p_sf) EXPECT_EQ(m->p_muestras->size(), 2u) << m->c_m.nombre;
  USUARIO consulta;
  consulta.nivel_acceso = NIVEL_CONSULTA;
  FijaUsuarioActual(consulta);
  ASSERT_TRUE(PedirSincrofasores(ld, 5)) << Cajas();
  FijaUsuarioActual(USUARIO());
  platform::SetMainWindow(platform::kNoWindow);

  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  // Every request showed the communication cursor while it ran.
  for (const char* texto : {"Pet.sucesos", "Pet.faltas", "Pet.historicos", "Pet.TDs", "Pet.infoosc", "Pet.idioma",
                            "Pet.curva", "Pet.syncrophasors.CFG", "Pet.syncrophasors.DATA", "Pet.syncrophasors-5"}) {
    EXPECT_EQ(linea.CursorDe(texto), platform::kCursorComunicacion) << texto;
  }
  EXPECT_EQ(host().cursor_depth(), 0);
}

// A record request the device refuses, or that finds the device silent,
// shows why and leaves the caller's list as it was.
TEST_F(PeticionesEnVivo, FailedRecordRequestsShowWhyAndLeaveTheListAlone) {
  ASSERT_NO_FATAL_FAILURE(ReleConRegistros(""));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ventana_.ses->p_ses_int->datos_com.t_mensaje_red = 50;
  const PETICION_REGISTROS todos{};
  std::vector<SUCESO_REG> sucesos(1);

  Orden("rechaza 1 72 21");
  EXPECT_FALSE(PedirSucesos(&sucesos, "SUCESOS", todos, ld, ventana_.ses));
  EXPECT_EQ(sucesos.size(), 1u);
  EXPECT_EQ(TextosCajas().size(), 1u) << Cajas();
  host().Clear();

  Orden("silencio 100000");
  EXPECT_FALSE(PedirSucesos(&sucesos, "SUCESOS", todos, ld, ventana_.ses));
  EXPECT_EQ(sucesos.size(), 1u);
  EXPECT_EQ(ld->status_comms, COMMS_MAL);
  const std::vector<std::string> cajas = TextosCajas();
  EXPECT_NE(std::find(cajas.begin(), cajas.end(), "El equipo no responde"), cajas.end()) << Cajas();
}

// A whole PUQ-kind record the device keeps: 200 blocks, 1600 samples.
std::vector<uint8_t> RegistroPUQ() {
  std::vector<uint8_t> b(34 + 200 * 66, 0);
  auto pon16 = [&](std::size_t en, uint32_t v) {
    b[en] = static_cast<uint8_t>(v);
    b[en + 1] = static_cast<uint8_t>(v >> 8);
  };
  const uint8_t fecha[] = {24, 3, 1, 0, 0, 0};
  std::copy(std::begin(fecha), std::end(fecha), b.begin());
  std::copy(std::begin(fecha), std::end(fecha), b.begin() + 26);
  pon16(6, 10);
  for (auto [en, v] : {std::pair<std::size_t, float>{8, 50.0f}, {12, 400.0f}, {16, 50.0f}}) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    pon16(en, bits & 0xFFFFu);
    pon16(en + 2, bits >> 16);
  }
  pon16(20, 100);
  pon16(22, 50);
  pon16(24, 1600);
  pon16(32, 200);
  return b;
}

// A PUQ device whose model holds no rated current yet: converting its record
// reads its settings from the device first and scales by the rated current
// read, here the 1 A one.
TEST_F(PeticionesEnVivo, PuqRecordReadsTheRatedCurrentFromTheDeviceFirst) {
  TablaPerfiles().Anade("PUQ50000********", (kPerfiles + "PUQ50000.prp").c_str(), "PUQ50000", 200, 0, 0);
  TablaConfiguraciones().Anade("CFG_PUQ50000_1.10_7", (kDatos + "/configs/CFG_PUQ50000.cfp").c_str(),
                               "CFG_PUQ50000_1.10_7", 0, 0, 0);
  // The relay keeps the record the conversion will ask for.
  std::string descripcion = prueba::LeeFichero(kDatos + "/rele/sesion_PUQ50000.txt");
  for (std::size_t p = descripcion.find("../"); p != std::string::npos; p = descripcion.find("../", p)) {
    descripcion.replace(p, 3, kDatos + "/");
  }
  const std::string path = (dir() / "sesion_PUQ50000.txt").string();
  prueba::EscribeFichero(path, descripcion + "\noscilo_puq - " + prueba::Hex(RegistroPUQ()) + "\n");
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(rele_->Listo());
  Orden("equipo 1 " + path);
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->tipo_equipo, TIPO_PUQ);
  ASSERT_EQ(ld->n_tablas, 1);
  NODO_AJUSTE* nominal = BuscaAjustePorAcronimo("IAJSNOMINAL_IABC", ld->p_grp_ajs);
  ASSERT_NE(nominal, nullptr);
  ASSERT_EQ(nominal->bits_valor_rele & 1u, 0u);

  // The device's rated current becomes 1 A; its record waits to be asked.
  SESION_INT* ses = ventana_.ses->p_ses_int;
  char acro[] = "IAJSNOMINAL_IABC";
  char* nombres[] = {acro};
  uint8_t uno[4] = {0x00, 0x00, 0x80, 0x3F};
  uint8_t* valores[] = {uno};
  const int32_t tams[] = {4};
  uint8_t recibidos[1] = {0};
  ASSERT_TRUE(EnviaAjustesP30(ses, ses->p_equipos->front(), 1, nombres, valores, tams, recibidos, nullptr));
  rele_->Registro();

  InstalaAjustesOsciloPUQ();
  INFO_OSC info{};
  info.fecha.anio = 2024;
  info.fecha.mes = 3;
  info.fecha.dia = 1;
  info.fecha_disparo = info.fecha;
  info.disparo_valido = 1;
  info.num_analogicos = 4;
  info.num_digitales = 16;
  info.numero = 1;
  FICHEROS_OSCILO ficheros;
  const int r = PedirOscilo(info, "OSC_PUQ", &ficheros, nullptr, 0, 50, ld);
  CProtocoloP30::FijaFuenteAjustesOsciloPUQ(nullptr);
  ASSERT_EQ(r, 0) << Cajas();
  const std::string hdr(ficheros.hdr.begin(), ficheros.hdr.end());
  EXPECT_NE(hdr.find("Self Powered Relay / 1A"), std::string::npos) << hdr;
  EXPECT_NE(nominal->bits_valor_rele & 1u, 0u) << "the settings were stored in the model";
  // The settings were asked of the device along with the record.
  const std::vector<int> tipos = Tipos(rele_->Registro());
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), 67), tipos.end());
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), 179), tipos.end());
}

TEST(PreparaPedirEco, LogicCommandWithoutEchoesIsAskedAsVacante) {
  LOGICAL_DEVICE* ld = CreaLD();
  ASSERT_NE(ld, nullptr);
  NODO_ACCION* acc = NuevoRegistro<NODO_ACCION>();
  ADIC_AMANDOLOGICO* m = NuevoRegistro<ADIC_AMANDOLOGICO>();
  std::strcpy(m->acro, "SIN_REGISTRO");
  acc->tipo_acc = A_MANDO_LOGICO;
  acc->p_LD = ld;
  acc->inf_adic.p_adic_AMandoLogico = m;
  PreparaPedirEco(acc, &ld->rec_env);
  ASSERT_EQ(ld->rec_env.ind_gen(), 1);
  EXPECT_STREQ(ld->rec_env.p_acros()[0], "VACANTE");
  EXPECT_EQ(ld->rec_env.tam_datos()[0], 3);
  std::free(m);
  std::free(acc);
  LiberaLD(ld);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
