// One spoiled answer of the test relay at each step of a settings send
// (SENDSETTINGS: the read of the values it replaces, each settings set and
// each change order), of the settings read of the window and of a read of
// the pending events, over loopback TCP and over the serial line: whatever
// the fault, the exchanges after it take only their own answers. The relay
// holds what it held, or exactly what was sent when the send went through;
// no set is left pending for a later change order to activate; no record the
// device handed out is lost; the kept file holds the device's values before
// the send; the lines and boxes give the link's reason, never a refusal the
// device did not make.

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comms/sesiones.h"
#include "core/LineaComandos.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/condicionados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/valores_ajuste.h"
#include "platform/serial_port.h"
#include "platform/text_encoding.h"
#include "profiles/textos_error_p30.h"
#include "sessions/abre_sesion.h"
#include "sessions/comandos_lote.h"
#include "sessions/documentos_xml.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

// What the fault spoils: a settings send of a file (its read of the values
// it replaces is a settings read), the window's read of every setting, a
// read of the pending events.
enum class Operacion { kEnvio, kLectura, kSucesos };

struct CasoFallo {
  bool serie;
  Operacion operacion;
  int tipo;  // the TypeID of the request after whose k-th the fault comes
  int k;
  std::string fallo;  // the relay's command
};

void PrintTo(const CasoFallo& c, std::ostream* os) {
  *os << (c.serie ? "serial" : "TCP") << ", \"tras 1 " << c.tipo << " " << c.k << " " << c.fallo << "\"";
}

std::string NombreCaso(const testing::TestParamInfo<CasoFallo>& info) {
  const CasoFallo& c = info.param;
  const char* op = c.operacion == Operacion::kEnvio     ? "Envio"
                   : c.operacion == Operacion::kLectura ? "Lectura"
                                                        : "Sucesos";
  std::string fallo = c.fallo.substr(0, c.fallo.find(' '));
  return std::string(op) + "_" + std::to_string(c.tipo) + "_" + std::to_string(c.k) + "_" + fallo;
}

// How late the late answer comes: twice the deadline of an answer.
constexpr int kMsRetardo = 600;

// Every fault the relay offers, once.
const std::vector<std::string> kFallos = {
    "sindatos 1", "silencio 1", "checksum 1", "retardo " + std::to_string(kMsRetardo) + " 1",
    "e5 1",       "ocupado 1",  "dfc 1",      "basura e5 1",
    "partir 1",   "cierra"};

// The faults a command may have left armed, undone.
const std::vector<std::string> kSinFallos = {"sindatos 0", "silencio 0", "checksum 0",  "retardo 0 0", "e5 0",
                                             "ocupado 0",  "dfc 0",      "basura 00 0", "partir 0"};

// The steps spoiled, over one line. A send of tables 1 and 2 reads the four
// tables of the setting (ASDU 67: the first, one between, the last), then,
// table by table, reads its set again (67, the fifth and sixth), sends it
// (65) and gives its change order (120); the window's read asks the active
// table (69), then the sets (67: the first and the last); the events read
// asks once (72).
std::vector<CasoFallo> Casos(bool serie) {
  struct Paso {
    Operacion operacion;
    int tipo;
    int k;
  };
  const Paso pasos[] = {
      {Operacion::kEnvio, 67, 1},   {Operacion::kEnvio, 67, 2},   {Operacion::kEnvio, 67, 4},
      {Operacion::kEnvio, 67, 5},   {Operacion::kEnvio, 67, 6},   {Operacion::kEnvio, 65, 1},
      {Operacion::kEnvio, 65, 2},   {Operacion::kEnvio, 120, 1},  {Operacion::kEnvio, 120, 2},
      {Operacion::kLectura, 69, 1}, {Operacion::kLectura, 67, 1}, {Operacion::kLectura, 67, 5},
      {Operacion::kSucesos, 72, 1},
  };
  std::vector<CasoFallo> casos;
  for (const Paso& p : pasos) {
    for (const std::string& f : kFallos) casos.push_back({serie, p.operacion, p.tipo, p.k, f});
  }
  return casos;
}

std::vector<std::string> LineasUtf8(const std::string& path) {
  std::vector<std::string> v;
  if (!fs::exists(path)) return v;
  const std::string t = prueba::LeeFichero(path);
  for (std::size_t p = 0; p < t.size();) {
    std::size_t f = t.find("\r\n", p);
    if (f == std::string::npos) f = t.size();
    v.push_back(platform::Cp1252ToUtf8(t.substr(p, f - p)));
    p = f + 2;
  }
  return v;
}

std::string HexReal(float f) {
  unsigned char b[4];
  std::memcpy(b, &f, sizeof b);
  char t[16];
  std::snprintf(t, sizeof t, "%02x %02x %02x %02x", b[0], b[1], b[2], b[3]);
  return t;
}

// A fileSet file of the sample line protection giving Z2_T_FASES (intId 15)
// these texts by table (1 to 4).
std::string FicheroZ2(const std::map<int, std::string>& valores) {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>LPDF7200</model>\n"
      "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\">";
  for (const auto& [tabla, texto] : valores) t += "<value sGrp=\"" + std::to_string(tabla) + "\">" + texto + "</value>";
  return t + "</setting>\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
}

// The texts of intId 15 in a fileSet file, by table; empty when the file
// does not read.
std::map<int, std::string> ValoresZ2(const std::string& path) {
  std::map<int, std::string> v;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return v;
  for (xmlNodePtr s = xmlDocGetRootElement(doc)->children; s != nullptr; s = s->next) {
    for (xmlNodePtr a = s->children; a != nullptr; a = a->next) {
      if (a->type != XML_ELEMENT_NODE) continue;
      xmlChar* id = xmlGetProp(a, BAD_CAST "intId");
      const bool es = id != nullptr && std::strcmp(reinterpret_cast<char*>(id), "15") == 0;
      xmlFree(id);
      if (!es) continue;
      for (xmlNodePtr x = a->children; x != nullptr; x = x->next) {
        if (x->type != XML_ELEMENT_NODE) continue;
        xmlChar* grupo = xmlGetProp(x, BAD_CAST "sGrp");
        xmlChar* texto = xmlNodeGetContent(x);
        if (grupo != nullptr && texto != nullptr) {
          v[std::atoi(reinterpret_cast<char*>(grupo))] = reinterpret_cast<char*>(texto);
        }
        xmlFree(grupo);
        xmlFree(texto);
      }
    }
  }
  xmlFreeDoc(doc);
  return v;
}

class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// The relay playing the sample line protection at address 1, on loopback
// TCP or on its pseudo-terminal as COM31, and a session of the matching
// sample installation open on it, with the real XML layer.
class EnRele : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
  }
  void Abre(bool serie) {
    const fs::path xml = cfg_->cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(kDatos) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
    CreaListaSesiones();
    RegistraVentanaNotificaciones(ventana_.Create());
    linea_.SetModoApp("cli");
    linea_.SetModelo("LPDF7200");
    FijaLineaComandosPrograma(&linea_);
    prueba::RegistraLPDF7200();

    serie_ = serie;
    rele_ = std::make_unique<ReleProceso>(serie ? ReleProceso::Linea::Pty : ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt"));
    if (serie) {
      platform::RegisterSerialPort("COM31", rele_->pty());
      puerto_ = true;
    }
    AbreSesion();
  }
  // A new session on the relay in place of the one open, as a new batch run
  // opens one.
  void AbreSesion() {
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.sesiones.clear();
    ld_ = nullptr;
    const fs::path path =
        prueba::CopiaInstalacionRele(serie_ ? "serie_rele.sbs" : "lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    ASSERT_NE(ses, nullptr);
    CreaSesion(ses, path.string().c_str(), 0);
    ASSERT_EQ(ventana_.sesiones.size(), 1u);
    ASSERT_EQ(ventana_.sesiones[0]->p_lds->size(), 1u);
    ld_ = ventana_.sesiones[0]->p_lds->front();
    // Short deadlines: a spoiled answer costs little real time.
    DatosCom& d = ses->datos_com;
    d.t_mensaje_red = 300;
    d.t_primer_caracter = 100;
    d.t_entre_reintentos = 700;
    host().Clear();
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    if (puerto_) platform::UnregisterSerialPort("COM31");
    rele_.reset();
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    PruebaGestorEnVivo::TearDown();
  }

  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  // The relay's image of the zones (set 2, group 1) of table t (1 to 4).
  std::string Imagen(int t) { return rele_->Pregunta("estado 1 imagen 2 " + std::to_string(t) + " 1 0"); }
  std::vector<std::string> Imagenes() {
    std::vector<std::string> v;
    for (int t = 1; t <= 4; ++t) v.push_back(Imagen(t));
    v.push_back(rele_->Pregunta("estado 1 imagen 1 0 1 0"));
    return v;
  }
  // No settings set waits in the relay for a change order, but the one a
  // send was giving when its link failed, as it sent it (permitidos: the
  // image it would give each table, 1 to 4).
  void SinConjuntosPendientes(const std::map<int, std::string>& permitidos = {}) {
    for (int t = 1; t <= 4; ++t) {
      const std::string pendiente = rele_->Pregunta("estado 1 pendiente 2 " + std::to_string(t) + " 1 0");
      if (pendiente == "ESTADO -") continue;
      const auto p = permitidos.find(t);
      EXPECT_TRUE(p != permitidos.end() && p->second == pendiente) << "table " << t << ": " << pendiente;
    }
    EXPECT_EQ(rele_->Pregunta("estado 1 pendiente 1 0 1 0"), "ESTADO -");
  }
  // The events (13 octets each) the relay has not handed out yet.
  int SucesosPendientes() {
    const std::string r = rele_->Pregunta("estado 1 pendientes 72 20");
    const std::size_t octetos = r.size() <= 7 ? 0 : (r.size() - 7 + 1) / 3;
    return static_cast<int>(octetos / 13);
  }
  void QuitaFallos() {
    for (const std::string& f : kSinFallos) ASSERT_TRUE(rele_->Orden(f)) << f;
  }
  // No line or box blames the device for a refusal it never made.
  static void SinRechazoInventado(const std::string& texto) {
    EXPECT_EQ(texto.find("TOO="), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Acceso denegado"), std::string::npos) << texto;
  }

  CLineaComandos linea_;
  VentanaSesiones ventana_;
  std::unique_ptr<ReleProceso> rele_;
  LOGICAL_DEVICE* ld_ = nullptr;
  bool serie_ = false;
  bool puerto_ = false;
  std::string dtd_, xsl_;
  const std::string resultado_ = (dir() / "Resultado.txt").string();
};

class FalloEnlaceRele : public EnRele, public testing::WithParamInterface<CasoFallo> {
 protected:
  void SetUp() override {
    EnRele::SetUp();
    if (HasFatalFailure()) return;
    Abre(GetParam().serie);
  }
  // The spoiled step came: the relay took at least k requests of its TypeID.
  void PasoAlcanzado() {
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_GE(std::count(tipos.begin(), tipos.end(), GetParam().tipo), GetParam().k) << testing::PrintToString(tipos);
  }
  // The faults undone. A late answer has come in by the end: it waits in
  // the line for the next question, well after its own gave up on it.
  void FinFallo() {
    QuitaFallos();
    if (GetParam().fallo.rfind("retardo", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kMsRetardo + 400));
    }
  }
  void Fallo() {
    ASSERT_TRUE(rele_->Orden("tras 1 " + std::to_string(GetParam().tipo) + " " + std::to_string(GetParam().k) + " " +
                             GetParam().fallo));
    rele_->Registro();
  }

  void Envio();
  void Lectura();
  void Sucesos();
};

// SENDSETTINGS of tables 1 and 2 (1.11 and 2.22 over 0.41 and 0.42).
void FalloEnlaceRele::Envio() {
  const float antes_z2[] = {0.41f, 0.42f, 0.43f, 0.44f};
  const std::vector<std::string> antes = Imagenes();
  for (int t = 0; t < 4; ++t) {
    ASSERT_NE(antes[static_cast<std::size_t>(t)].find(HexReal(antes_z2[t])), std::string::npos)
        << antes[static_cast<std::size_t>(t)];
  }
  // Table t's image once the send put its value there.
  auto Con = [&](int t, float v) {
    std::string i = antes[static_cast<std::size_t>(t)];
    return i.replace(i.find(HexReal(antes_z2[t])), 11, HexReal(v));
  };
  const std::string nuevo[] = {Con(0, 1.11f), Con(1, 2.22f)};
  const std::size_t ordenes = rele_->OrdenesCambioAjustes(1).size();
  const std::string fichero = (dir() / "envio.xml").string();
  prueba::EscribeFichero(fichero, FicheroZ2({{1, "1.11"}, {2, "2.22"}}));
  const std::string anterior = (dir() / "envio_anterior.xml").string();

  Fallo();
  const bool enviado = ImportaYEnviaAjustes(ld_, fichero.c_str(), resultado_.c_str());
  PasoAlcanzado();
  FinFallo();
  const std::vector<std::string> lineas = LineasUtf8(resultado_);
  const std::string texto = testing::PrintToString(lineas);
  for (const std::string& l : lineas) SinRechazoInventado(l);
  if (!enviado) {
    EXPECT_FALSE(lineas.empty());
  }

  // Each table holds its old values, or those sent when the lines say so.
  const std::vector<std::string> despues = Imagenes();
  std::string valores[4] = {"0.41", "0.42", "0.43", "0.44"};
  for (int t = 0; t < 2; ++t) {
    const std::string& d = despues[static_cast<std::size_t>(t)];
    const bool viejo = d == antes[static_cast<std::size_t>(t)];
    const bool enviado_aqui = d == nuevo[t];
    EXPECT_TRUE(viejo || enviado_aqui) << "table " << t + 1 << ": " << d << "\n" << texto;
    const std::string nombre = "Tabla " + std::to_string(t + 1) + ": ";
    if (enviado) {
      EXPECT_TRUE(enviado_aqui) << "table " << t + 1;
    }
    if (std::find(lineas.begin(), lineas.end(), nombre + "conserva sus valores anteriores") != lineas.end()) {
      EXPECT_TRUE(viejo) << nombre;
    }
    if (std::find(lineas.begin(), lineas.end(), nombre + "tiene los valores enviados") != lineas.end()) {
      EXPECT_TRUE(enviado_aqui) << nombre;
    }
    if (enviado_aqui) valores[t] = t == 0 ? "1.11" : "2.22";
  }
  for (std::size_t t = 2; t < despues.size(); ++t) EXPECT_EQ(despues[t], antes[t]) << "image " << t + 1;
  SinConjuntosPendientes({{1, nuevo[0]}, {2, nuevo[1]}});
  EXPECT_LE(rele_->OrdenesCambioAjustes(1).size(), ordenes + 2);

  // The kept file holds the device's values before the send, in each table
  // it gives. A table it lacks (every table, without it) has its line, but
  // when nothing was sent.
  const std::map<int, std::string> originales = {{1, "0.41"}, {2, "0.42"}, {3, "0.43"}, {4, "0.44"}};
  const bool guardado = fs::exists(anterior);
  const std::map<int, std::string> guardados = guardado ? ValoresZ2(anterior) : std::map<int, std::string>{};
  for (const auto& [t, v] : guardados) EXPECT_EQ(v, originales.at(t)) << "table " << t << "\n" << texto;
  if (guardado || enviado || despues != antes) {
    EXPECT_FALSE(guardado && guardados.empty()) << texto;
    for (int t = 1; t <= 4; ++t) {
      if (guardados.count(t) != 0) continue;
      const std::string linea = "No se guarda Z2_T_FASES, tabla " + std::to_string(t) + ":";
      EXPECT_TRUE(std::any_of(lineas.begin(), lineas.end(),
                              [&](const std::string& l) { return l.rfind(linea, 0) == 0; }))
          << linea << "\n" << texto;
    }
  }

  // A later send on the same session goes whole, keeps what the device held
  // then, and its change orders activate what it sent, nothing else.
  fs::remove(resultado_);
  const std::string vuelta = (dir() / "vuelta.xml").string();
  prueba::EscribeFichero(vuelta, FicheroZ2({{1, "0.41"}, {2, "0.42"}, {3, "0.43"}, {4, "0.44"}}));
  EXPECT_TRUE(ImportaYEnviaAjustes(ld_, vuelta.c_str(), resultado_.c_str()))
      << prueba::LeeFichero(resultado_) << Cajas();
  EXPECT_EQ(ValoresZ2((dir() / "vuelta_anterior.xml").string()),
            (std::map<int, std::string>{{1, valores[0]}, {2, valores[1]}, {3, valores[2]}, {4, valores[3]}}))
      << prueba::LeeFichero(resultado_) << "the first send's lines: " << texto;
  EXPECT_EQ(Imagenes(), antes);
  SinConjuntosPendientes();
}

// The window's read of every setting: a table it shows holds the device's
// values of that table; a read it could not complete says so; the next read
// shows every table and the active one as the device has them.
void FalloEnlaceRele::Lectura() {
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld_->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  const std::string tabla_rele = rele_->Pregunta("estado 1 tabla");
  const std::vector<std::string> antes = Imagenes();
  const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
  auto Comprueba = [&](bool completa) {
    int leidas = 0;
    for (int32_t t = 0; t < 4; ++t) {
      if ((z2->bits_valor_rele & (1u << t)) == 0) continue;
      ++leidas;
      const float v = LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, t, REMOTO)));
      EXPECT_FLOAT_EQ(v, 0.41f + 0.01f * static_cast<float>(t)) << "table " << t + 1;
    }
    if (completa) {
      EXPECT_EQ(leidas, 4);
    }
    return leidas;
  };
  z2->bits_valor_rele = 0;
  Fallo();
  const bool leido = PedirAjustes(ld_, ventana_.sesiones[0], false, -1);
  PasoAlcanzado();
  FinFallo();
  const std::string cajas = Cajas();
  SinRechazoInventado(cajas);
  const int leidas = Comprueba(false);
  // A read that showed less than every table says so.
  if (!leido || leidas < 4) {
    EXPECT_FALSE(cajas.empty());
  }
  if (leido && leidas == 4) {
    EXPECT_EQ("ESTADO " + std::to_string(DameTablaActivaEquipo(ld_)), tabla_rele);
  }

  host().Clear();
  z2->bits_valor_rele = 0;
  EXPECT_TRUE(PedirAjustes(ld_, ventana_.sesiones[0], false, -1)) << Cajas();
  Comprueba(true);
  EXPECT_EQ("ESTADO " + std::to_string(DameTablaActivaEquipo(ld_)), tabla_rele);
  EXPECT_EQ(Cajas(), "");
  // A read changes nothing in the device.
  EXPECT_EQ(Imagenes(), antes);
  EXPECT_EQ(rele_->Pregunta("estado 1 tabla"), tabla_rele);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1), ordenes);
  SinConjuntosPendientes();
}

// The pending events: every record the device hands out is given, in this
// read or, when it failed, in the next; none twice.
void FalloEnlaceRele::Sucesos() {
  ASSERT_EQ(SucesosPendientes(), 3);
  // The list's entries of every record (all three are pending): a read of
  // them all hands out none.
  std::vector<SUCESO_REG> todos;
  ASSERT_TRUE(GetDevicePideSucesos(&todos, "SUCESOS", PETICION_REGISTROS{PET_TODOS, {}, {}}, ld_)) << Cajas();
  ASSERT_EQ(SucesosPendientes(), 3);
  const std::vector<std::string> antes = Imagenes();
  const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
  Fallo();
  const PETICION_REGISTROS pendientes{PET_PENDIENTES, {}, {}};
  std::vector<SUCESO_REG> primeros;
  const bool leidos = GetDevicePideSucesos(&primeros, "SUCESOS", pendientes, ld_);
  PasoAlcanzado();
  FinFallo();
  SinRechazoInventado(Cajas());
  // A read that says it went gave what the device handed out: "no events"
  // only when the device still holds them all.
  if (leidos && SucesosPendientes() == 0) {
    EXPECT_EQ(primeros.size(), todos.size());
  }
  if (leidos && primeros.empty()) {
    EXPECT_EQ(SucesosPendientes(), 3);
  }
  host().Clear();
  std::vector<SUCESO_REG> segundos;
  EXPECT_TRUE(GetDevicePideSucesos(&segundos, "SUCESOS", pendientes, ld_)) << Cajas();
  EXPECT_EQ(primeros.size() + segundos.size(), todos.size()) << primeros.size() << " + " << segundos.size();
  EXPECT_EQ(SucesosPendientes(), 0);
  EXPECT_EQ(Imagenes(), antes);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1), ordenes);
  SinConjuntosPendientes();
}

TEST_P(FalloEnlaceRele, TheExchangesAfterTheFaultTakeOnlyTheirOwnAnswers) {
  switch (GetParam().operacion) {
    case Operacion::kEnvio:
      Envio();
      break;
    case Operacion::kLectura:
      Lectura();
      break;
    case Operacion::kSucesos:
      Sucesos();
      break;
  }
}

// Each line a suite of its own: the two run side by side.
INSTANTIATE_TEST_SUITE_P(Tcp, FalloEnlaceRele, testing::ValuesIn(Casos(false)), NombreCaso);
INSTANTIATE_TEST_SUITE_P(Serie, FalloEnlaceRele, testing::ValuesIn(Casos(true)), NombreCaso);

// A send spoiled by one class 1 poll the relay answers "no data" in the
// read of the values it replaces leaves no settings set in the device; the
// next batch run sends the kept file, and its change orders activate its own
// sets only: the device holds what it held.
class ConjuntoPendiente : public EnRele {};

TEST_F(ConjuntoPendiente, ALaterSendsChangeOrderActivatesNoStaleSet) {
  Abre(false);
  if (HasFatalFailure()) return;
  const std::vector<std::string> antes = Imagenes();
  const std::string fichero = (dir() / "envio.xml").string();
  prueba::EscribeFichero(fichero, FicheroZ2({{1, "1.11"}, {2, "2.22"}}));
  const std::string anterior = (dir() / "envio_anterior.xml").string();
  ASSERT_TRUE(rele_->Orden("tras 1 67 2 sindatos 1"));
  const bool enviado = ImportaYEnviaAjustes(ld_, fichero.c_str(), resultado_.c_str());
  const std::vector<std::string> lineas = LineasUtf8(resultado_);
  for (const std::string& l : lineas) SinRechazoInventado(l);
  SinConjuntosPendientes();
  ASSERT_TRUE(fs::is_regular_file(anterior)) << testing::PrintToString(lineas);
  EXPECT_EQ(ValoresZ2(anterior), (std::map<int, std::string>{{1, "0.41"}, {2, "0.42"}, {3, "0.43"}, {4, "0.44"}}));

  AbreSesion();
  fs::remove(resultado_);
  EXPECT_TRUE(ImportaYEnviaAjustes(ld_, anterior.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(Imagenes(), antes) << "the first send " << (enviado ? "went" : "failed") << "\n"
                               << testing::PrintToString(lineas);
  SinConjuntosPendientes();
}

}  // namespace

}  // namespace SETARA_ID_UNICO
