// The settings send against the test relay, on sessions opened from the
// sample installations, with a clock on which the waits cost nothing: the
// serial ready wait (busy and silent devices), the nine batches in their
// order, the SEF oscillography limit, invalid values, a KVE address change
// that ends the session, a HAZ device's restart wait and the read-back that
// reports refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/segmentos_cp30.h"
#include "core/Parser.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/valores_importados.h"
#include "model/copias_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/textos_valor.h"
#include "model/valores_ajuste.h"
#include "platform/serial_port.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envio_ajustes.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "platform/ui_loop.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;
using Textos = std::vector<std::string>;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

TEST(MensajeErrorEnvio, EachRefusalBitAddsItsReasonInOrder) {
  const std::string cabeza = "No se han modificado 3 ajustes";
  const struct {
    uint32_t mascara;
    std::string texto;
  } casos[] = {
      {0x00, cabeza},
      {0x01, cabeza + "\n-Ajustes fuera de rango"},
      {0x02, cabeza + "\n-Formato no reconocido"},
      {0x04, cabeza + "\n-Ajustes no existen"},
      {0x08, cabeza + "\n-Acceso denegado"},
      {0x20, cabeza + "\n-Arrancando IEC61850"},
      {0x40, cabeza + "\n-Recargando IEC61850"},
      {0x80, cabeza + "\n-Acceso denegado"},
      // 0x10 and the bits above 0x80 (0x8000 for an unknown code) say nothing.
      {0x10, cabeza},
      {0x8000, cabeza},
      {0x8081, cabeza + "\n-Ajustes fuera de rango\n-Acceso denegado"},
      {0xFF, cabeza + "\n-Ajustes fuera de rango\n-Formato no reconocido\n-Ajustes no existen\n-Acceso denegado"
                      "\n-Arrancando IEC61850\n-Recargando IEC61850\n-Acceso denegado"},
  };
  for (const auto& c : casos) EXPECT_EQ(ConstruyeMensajeError(3, c.mascara), c.texto) << std::hex << c.mascara;
}

// One setting left unchanged is said in the singular, in Spanish and in
// the English of the language file; more in the plural.
TEST(MensajeErrorEnvio, OneSettingLeftUnchangedIsSaidInTheSingular) {
  EXPECT_EQ(ConstruyeMensajeError(1, 0), "No se ha modificado 1 ajuste");
  EXPECT_EQ(ConstruyeMensajeError(2, 0), "No se han modificado 2 ajustes");
  CFlujoTexto ingles;
  ASSERT_TRUE(ingles.Abre(kDatos + "/programdata/Vantor/Setara-DataBase/idiomas/entorno_ingles.txt"));
  TablaTraducciones tabla(true);
  int linea = 1;
  ASSERT_TRUE(tabla.LeeFicheroEntorno(ingles, linea)) << "line " << linea;
  EXPECT_STREQ(tabla.Busca("No se ha modificado 1 ajuste", TRD_ENTORNO), "1 setting was not changed");
  EXPECT_STREQ(tabla.Busca("No se han modificado %d ajustes", TRD_ENTORNO), "%d settings were not changed");
}

TEST(TandasEnvio, NineBatchesInTheirOrderWithTheirNames) {
  const Textos esperados = {"provoca_reset_en_HAZ", "es_condicionante8KVE", "es_c152_g9",
                            "es_c153_ghasta56",     "es_c153_gdesde57",     "es_resto_de_casos",
                            "es_direccion_serie",   "es_direccion_red",     "es_reinicio_IEC850"};
  Textos nombres;
  for (int b = 0; b < NUM_TANDAS_AJUSTES; ++b) nombres.push_back(TandasAjustes()[b].nombre);
  EXPECT_EQ(nombres, esperados);
}

class VentanaPrincipal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    if (id == WM_SESION_ELIMINADA) eliminadas.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  SESION_EXT* ses = nullptr;
  std::vector<SESION_EXT*> eliminadas;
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

// "c/g" of every settings set sent (ASDU 65: set, table, then group, unit and
// length of each group), in order.
Textos GruposEnviados(const std::vector<std::string>& registro) {
  Textos g;
  for (const auto& a : Asdus(registro)) {
    if (a.size() < 11 || a[0] != 65) continue;
    const std::string grupo = std::to_string(a[7]) + "/" + std::to_string(a[9]);
    if (g.empty() || g.back() != grupo) g.push_back(grupo);
  }
  return g;
}

// The ASDUs of one TypeID, in hexadecimal, in order.
Textos AsdusHex(const std::vector<std::string>& registro, int tipo) {
  Textos t;
  for (const auto& a : Asdus(registro)) {
    if (a[0] == tipo) t.push_back(prueba::Hex(a));
  }
  return t;
}

int CuentaTipo(const std::vector<std::string>& registro, int tipo) {
  const auto asdus = Asdus(registro);
  return static_cast<int>(std::count_if(asdus.begin(), asdus.end(), [&](const auto& a) { return a[0] == tipo; }));
}

// Notes, at each pause, the seconds of pauses of 1,000 ms made before it
// whenever the link exchanged a message since the last pause, with the
// clock's time of that exchange.
class RelojConIntercambios : public prueba::RelojSinPausas {
 public:
  void Espera(uint32_t ms) override {
    if (datos != nullptr && static_cast<uint32_t>(datos->debido.t_ultimo_mensaje) != ultimo_) {
      ultimo_ = static_cast<uint32_t>(datos->debido.t_ultimo_mensaje);
      intercambios.push_back({segundos, ultimo_});
    }
    if (ms == 1000) ++segundos;
    RelojSinPausas::Espera(ms);
  }
  struct Intercambio {
    int segundo;
    uint32_t ms;
  };
  const DatosCom* datos = nullptr;
  int segundos = 0;
  std::vector<Intercambio> intercambios;

 private:
  uint32_t ultimo_ = 0;
};

class EnvioAjustesEnVivo : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    // The profile table's key: the model with its code masked as a live
    // session masks it.
    const struct {
      const char* modelo;
      const char* configuracion;
      const char* clave;
    } modelos[] = {{"PDVF1000", "CFG_PDVF1000_1.05_4660", "PDVF1000********"},
                   {"AKVE3000", "CFG_AKVE3000_1.00_301", "AKVE3000********"},
                   {"WUD21000", "CFG_WUD21000_2.01_17185", "WUD21000********"},
                   {"RQMA4100", "CFG_RQMA4100_1.00_21", "RQX41000******03"},
                   {"LPDF7300", "CFG_LPDF7300_1.00_37", "LPDF7300********"},
                   {"MQX81000", "CFG_MQX81000_1.00_12", "MQX81000******03"},
                   {"PUQ50000", "CFG_PUQ50000_1.10_7", "PUQ50000********"},
                   {"RQMA4000", "CFG_RQMA4000_3.12_65000", "RQMA4000********"}};
    for (const auto& m : modelos) {
      const std::string modelo = m.modelo;
      TablaPerfiles().Anade(m.clave, (kPerfiles + modelo + ".prp").c_str(), m.modelo, 200, 0, 0);
      TablaConfiguraciones().Anade(m.configuracion, (kDatos + "/configs/CFG_" + modelo + ".cfp").c_str(),
                                   m.configuracion, 0, 0, 0);
    }
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
    // The read-back needs read level.
    USUARIO consulta;
    consulta.nivel_acceso = NIVEL_CONSULTA;
    FijaUsuarioActual(consulta);
  }
  void TearDown() override {
    FijaUsuarioActual(USUARIO());
    if (ventana_.ses != nullptr && ventana_.eliminadas.empty()) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    if (serie_) platform::UnregisterSerialPort("COM31");
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // The relay playing the model's session description at address 1, on
  // loopback TCP or on its pseudo-terminal as COM31; the session opened from
  // the matching sample installation, every setting equal in both copies.
  // Without its restart the device takes any address.
  LOGICAL_DEVICE* Abre(const std::string& modelo, bool serie = false, bool con_reinicio = true) {
    serie_ = serie;
    std::string descripcion = kDatos + "/rele/sesion_" + modelo + ".txt";
    if (!con_reinicio) {
      std::string texto = prueba::LeeFichero(descripcion);
      const std::size_t p = texto.find("\nreinicio ");
      if (p != std::string::npos) texto.erase(p + 1, texto.find('\n', p + 1) - p);
      for (std::size_t q = texto.find("../"); q != std::string::npos; q = texto.find("../", q)) {
        texto.replace(q, 3, kDatos + "/");
      }
      const std::string incluye = "incluye ";
      for (std::size_t q = texto.find(incluye); q != std::string::npos; q = texto.find(incluye, q + 1)) {
        if (texto[q + incluye.size()] != '/') texto.insert(q + incluye.size(), kDatos + "/rele/");
      }
      descripcion = (dir() / ("sesion_" + modelo + ".txt")).string();
      prueba::EscribeFichero(descripcion, texto);
    }
    rele_ = std::make_unique<ReleProceso>(serie ? ReleProceso::Linea::Pty : ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + descripcion)) return nullptr;
    if (serie) platform::RegisterSerialPort("COM31", rele_->pty());
    const fs::path path =
        prueba::CopiaInstalacionRele(serie ? "serie_rele.sbs" : "lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    DatosCom& d = ventana_.ses->p_ses_int->datos_com;
    // Short deadlines: a silent device costs little real time. A retry's
    // pause differs from the waits' seconds.
    d.t_mensaje_red = 300;
    d.t_primer_caracter = 100;
    d.t_entre_reintentos = 700;
    LOGICAL_DEVICE* ld = ventana_.ses->p_lds->front();
    PonValoresPorDefectoLD(ld);
    IgualaValoresPCyRele(ld, COPIA_PC_A_RELE);
    rele_->Registro();
    host().Clear();
    reloj_.Pausas();
    return ld;
  }
  NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, const char* acro) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  // A new PC value of table t, its difference recounted.
  void PonPC(NODO_AJUSTE* a, int32_t t, int32_t v) {
    auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
    ASSERT_NE(p, nullptr) << a->acro_aju;
    const int32_t tam = DameTamElementoAjuste(a);
    ASSERT_TRUE(tam == 1 || tam == 2 || tam == 4) << a->acro_aju << " " << tam;
    for (int32_t i = 0; i < tam; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    a->bits_valor_PC |= 1u << t;
    ActualizaDiferenciaAjuste(a, t);
  }
  void PonRealPC(NODO_AJUSTE* a, int32_t t, float v) {
    auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
    ASSERT_NE(p, nullptr) << a->acro_aju;
    EscribeRealAjuste(p, v);
    a->bits_valor_PC |= 1u << t;
    ActualizaDiferenciaAjuste(a, t);
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  int Segundos() {
    const std::vector<uint32_t> p = reloj_.Pausas();
    return static_cast<int>(std::count(p.begin(), p.end(), 1000u));
  }
  // The configuration block the relay holds, its octets without spaces.
  std::string Configuracion(int tipo, int inf) {
    std::string r = rele_->Pregunta("estado 1 configuracion " + std::to_string(tipo) + " " + std::to_string(inf));
    r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
    return r.rfind("ESTADO", 0) == 0 ? r.substr(6) : r;
  }
  // The committed image of a group, its octets without spaces.
  std::string Imagen(int c, int t, int g) {
    std::string r = rele_->Pregunta("estado 1 imagen " + std::to_string(c) + " " + std::to_string(t) + " " +
                                    std::to_string(g) + " 0");
    r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
    return r.rfind("ESTADO", 0) == 0 ? r.substr(6) : r;
  }
  // An unsaved event, a new network address and a new redundancy mode.
  void CambiaDireccionKve(LOGICAL_DEVICE* ld) {
    ASSERT_EQ(ld->tipo_equipo, TIPO_KVE);
    ld->recoge_sucesos = true;
    if (ld->p_sucesos == nullptr) ld->p_sucesos = new std::vector<SUCESO_REG*>;
    ld->p_sucesos->push_back(new SUCESO_REG{});
    PonPC(Ajuste(ld, "IAJSDIRRED"), 0, 7);
    PonPC(Ajuste(ld, "IAJSMODOREDUNDANCIA"), 0, 1);
  }
  static std::vector<ITEM_LISTA_ID*>* Seleccion(std::vector<NODO_AJUSTE*> ajustes) {
    auto* s = new std::vector<ITEM_LISTA_ID*>;
    for (NODO_AJUSTE* a : ajustes) s->push_back(new ITEM_LISTA_ID{true, D_AJUSTE, a});
    return s;
  }

  std::unique_ptr<ReleProceso> rele_;
  VentanaPrincipal ventana_;
  bool serie_ = false;
};

TEST_F(EnvioAjustesEnVivo, SerialDeviceBusyAtEveryPollIsAbandonedAfterTheHundredAndTwentiethSecond) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000", true);
  ASSERT_NE(ld, nullptr) << Cajas();
  PonPC(Ajuste(ld, "RT_TENSION"), 0, 1200);
  Orden("dfc siempre");
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, nullptr));
  EXPECT_EQ(TextosCajas(), Textos{"No Reset"});
  EXPECT_EQ(Segundos(), 120);
  const auto registro = rele_->Registro();
  // Asked at 0, 5 ... 115 seconds, and nothing sent.
  EXPECT_EQ(CuentaTipo(registro, 69), 24);
  EXPECT_EQ(CuentaTipo(registro, 65), 0);
  Orden("dfc 0");
}

TEST_F(EnvioAjustesEnVivo, SilentSerialDeviceFailsAtTheAskOfTheTwentyFifthSecond) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000", true);
  ASSERT_NE(ld, nullptr) << Cajas();
  PonPC(Ajuste(ld, "RT_TENSION"), 0, 1200);
  Orden("silencio siempre");
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, nullptr));
  EXPECT_EQ(TextosCajas(), Textos{"Fallo de comunicaciones"});
  EXPECT_EQ(Segundos(), 25);
  EXPECT_EQ(ld->status_comms, COMMS_MAL);
  EXPECT_EQ(CuentaTipo(rele_->Registro(), 65), 0);
  Orden("silencio 0");
}

TEST_F(EnvioAjustesEnVivo, ReadySerialDeviceIsAskedOnceThenSent) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000", true);
  ASSERT_NE(ld, nullptr) << Cajas();
  PonPC(Ajuste(ld, "RT_TENSION"), 0, 1200);
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(Segundos(), 0);
  const auto registro = rele_->Registro();
  const auto asdus = Asdus(registro);
  ASSERT_FALSE(asdus.empty());
  EXPECT_EQ(asdus.front()[0], 69);  // the active table's echo first
  EXPECT_EQ(CuentaTipo(registro, 65), 1);
  EXPECT_EQ(ld->tot_diffs, 0);
  // The send's pointer showed while it ran, the read of the active table
  // inside it under the communication pointer, and both are gone.
  EXPECT_EQ(host().cursors_pushed(), (std::vector<int>{platform::kCursorEnvioAjustes, platform::kCursorComunicacion}));
  EXPECT_EQ(host().cursor_depth(), 0);
}

TEST_F(EnvioAjustesEnVivo, NetworkSessionMakesNoReadyWait) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  PonPC(Ajuste(ld, "RT_TENSION"), 0, 1200);
  Orden("dfc siempre");
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  Orden("dfc 0");
  EXPECT_EQ(Segundos(), 0);
  const auto asdus = Asdus(rele_->Registro());
  ASSERT_FALSE(asdus.empty());
  EXPECT_NE(asdus.front()[0], 69);
}

TEST_F(EnvioAjustesEnVivo, NothingToSendSaysSoAndReadsNothingBack) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->tot_diffs, 0);
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr));
  EXPECT_EQ(TextosCajas(), Textos{"No hay diferencias entre valores actuales y nuevos"});
  const auto registro = rele_->Registro();
  EXPECT_EQ(CuentaTipo(registro, 65), 0);
  EXPECT_EQ(CuentaTipo(registro, 67), 0);
}

TEST_F(EnvioAjustesEnVivo, SefSendsSeventyTwoDigitalChannelsAndRefusesSeventyThree) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  for (int i = 1; i <= 72; ++i) {
    char acro[32];
    std::snprintf(acro, sizeof acro, "IAJSCANALDIG%02d", i);
    PonPC(Ajuste(ld, acro), 0, 1);
  }
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  std::string unos;
  for (int i = 0; i < 72; ++i) unos += "01";
  EXPECT_EQ(Imagen(1, 0, 2).substr(0, unos.size()), unos);

  host().Clear();
  rele_->Registro();
  PonPC(Ajuste(ld, "IAJSCANALDIG73"), 0, 1);
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, nullptr));
  EXPECT_EQ(TextosCajas(), Textos{"No se pueden configurar más de 72 señales digitales para la recogida del oscilo\n"
                                  "No se enviarán los ajustes.\n"
                                  "Modifique Ajustes\\Canales digitales del oscilo...\n"});
  EXPECT_TRUE(rele_->Registro().empty());
}

TEST_F(EnvioAjustesEnVivo, InvalidSettingsAreListedAndSentOnlyWhenSelected) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  NODO_AJUSTE* invalido = Ajuste(ld, "Z2_T");
  NODO_AJUSTE* valido = Ajuste(ld, "RT_NEUTRO");
  PonRealPC(invalido, 1, 7.5f);
  invalido->bits_inv |= 1u << 1;
  PonPC(valido, 0, 150);

  // Differences: the invalid value is listed and left out.
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  ASSERT_EQ(host().invalid_settings().size(), 1u);
  const platform::InvalidSettingsRequest r = host().invalid_settings()[0];
  EXPECT_EQ(r.text, "AjustesInvalidos1\r\nAjustesInvalidos2");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].acronym, "Z2_T");
  EXPECT_EQ(r.rows[0].table, 1);
  EXPECT_NE(r.rows[0].group_path.find("Zona 2"), std::string::npos) << r.rows[0].group_path;
  EXPECT_EQ(GruposEnviados(rele_->Registro()), Textos{"1/1"});

  // Selected, table 1 chosen: it goes, after the list is shown again. (The
  // sample device's own value is valid: the read-back of the first send
  // cleared the mark.)
  invalido->bits_inv |= 1u << 1;
  host().Clear();
  host().QueueDefaultValuesAnswer({0b100, platform::kSettingsSelected, false});
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, Seleccion({invalido})));
  ASSERT_EQ(host().default_values_requests().size(), 1u);
  EXPECT_EQ(host().default_values_requests()[0].mode, 3);
  EXPECT_EQ(host().invalid_settings().size(), 1u);
  const auto grupos = GruposEnviados(rele_->Registro());
  ASSERT_EQ(grupos.size(), 1u);
  EXPECT_NE(grupos[0], "1/1");
}

// A text filling its whole field and an address held as text go out as the
// device's characters, with no room for a terminator, and the read-back
// finds the device holding them.
TEST_F(EnvioAjustesEnVivo, TextSettingsReachTheDeviceWhole) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  NODO_AJUSTE* nombre = Ajuste(ld, "GEN_NOMBRE");
  NODO_AJUSTE* pasarela = Ajuste(ld, "COM_PASARELA");
  ASSERT_EQ(nombre->tipo_aj, DOS8XASCII);
  ASSERT_EQ(pasarela->tipo_aj, DDIR_IP_ASCII);
  const std::string texto(static_cast<std::size_t>(Dame_tam_dato_COM(nombre)), 'P');
  auto* pc = static_cast<uint8_t*>(DamePunteroValorAjuste(nombre, 0, LOCAL));
  std::memset(pc, 0, static_cast<std::size_t>(DameTamElementoAjuste(nombre)));
  std::memcpy(pc, texto.data(), texto.size());
  const uint8_t ip[4] = {10, 20, 30, 40};
  std::memcpy(DamePunteroValorAjuste(pasarela, 0, LOCAL), ip, sizeof ip);
  for (NODO_AJUSTE* a : {nombre, pasarela}) ActualizaDiferenciaAjuste(a, 0);
  ASSERT_EQ(ld->tot_diffs, 2);

  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->tot_diffs, 0) << "the read-back found the device holding what was sent";
  // Both sit in group 1 of set 1: the image holds the characters as sent.
  auto octetos = [](const std::string& t) {
    std::string h;
    char x[3];
    for (unsigned char c : t) {
      std::snprintf(x, sizeof x, "%02x", c);
      h += x;
    }
    return h;
  };
  const std::string imagen = Imagen(1, 0, 1);
  EXPECT_NE(imagen.find(octetos(texto)), std::string::npos) << imagen;
  EXPECT_NE(imagen.find(octetos(std::string("010.020.030.040", 16))), std::string::npos) << imagen;
}

TEST_F(EnvioAjustesEnVivo, ChoiceCancelledOrWithoutTablesSendsNothing) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  NODO_AJUSTE* a = Ajuste(ld, "RT_NEUTRO");
  host().QueueDefaultValuesCancel();
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, Seleccion({a})));
  EXPECT_TRUE(TextosCajas().empty());
  // Bit 3 is table 2, which the device does not have.
  host().QueueDefaultValuesAnswer({0b1000, platform::kSettingsAll, false});
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, Seleccion({a})));
  EXPECT_EQ(TextosCajas(), Textos{"No hay tablas seleccionadas"});
  EXPECT_EQ(CuentaTipo(rele_->Registro(), 65), 0);
}

TEST_F(EnvioAjustesEnVivo, BatchesFollowTheirPredicatesOnANetworkLine) {
  LOGICAL_DEVICE* ld = Abre("AKVE3000");
  ASSERT_NE(ld, nullptr) << Cajas();
  const struct {
    const char* acro;
    std::vector<int> tandas;
  } casos[] = {
      {"IAJSPERIODOINACTIVIDAD", {0}},
      {"SEL_UNID_I", {1, 2}},  // conditions other settings, and lives in set 152 group 9
      {"SELCANAL1", {1, 2}},
      {"D87_ARR", {3}},
      {"IAJSDIRSERIE", {5}},  // the serial address on a network line is any setting
      {"IAJSDIRRED", {7}},
      {"IAJSMODOREDUNDANCIA", {8}},
  };
  for (const auto& c : casos) {
    NODO_AJUSTE* a = Ajuste(ld, c.acro);
    if (a == nullptr) continue;
    std::vector<int> tandas;
    for (int b = 0; b < NUM_TANDAS_AJUSTES; ++b) {
      if (TandasAjustes()[b].predicado(a)) tandas.push_back(b);
    }
    EXPECT_EQ(tandas, c.tandas) << c.acro;
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(EnvioAjustesEnVivo, ScopeAllSendsEverySettingAndTheRedundancyModeLast) {
  LOGICAL_DEVICE* ld = Abre("AKVE3000", false, false);
  ASSERT_NE(ld, nullptr) << Cajas();
  // A family whose session a new address does not end.
  ld->tipo_equipo = TIPO_SEF;
  ASSERT_EQ(ld->tot_diffs, 0);
  // The logic inputs, their second input changed: ORed inputs 5 and not 3.
  NODO_AJUSTE* logica = Ajuste(ld, "EDS_LOGICAS");
  ASSERT_NE(logica, nullptr);
  ASSERT_EQ(logica->inf_adic.p_adic_Eds8Kve->num_Eds8Kve_fis, 2);
  DATOS_ED8KVE_FIS* entradas = logica->inf_adic.p_adic_Eds8Kve->p_datos_eds8kve_PC;
  ASSERT_NE(entradas, nullptr);
  entradas[1].entradas[0] = 5;
  entradas[1].entradas[1] = 3 | (1u << 16);
  entradas[1].or_and = 1;
  ActualizaDiferenciaAjuste(logica, 0);
  ASSERT_EQ(ld->tot_diffs, 1);
  host().QueueDefaultValuesAnswer({0b111, platform::kSettingsAll, false});
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, new std::vector<ITEM_LISTA_ID*>)) << Cajas();
  const auto reg = rele_->Registro();
  const Textos grupos = GruposEnviados(reg);
  ASSERT_FALSE(grupos.empty());
  // Equal values went all the same: every set of the device.
  for (const char* g : {"1/0", "1/1", "152/9", "152/10", "153/0"}) {
    EXPECT_NE(std::find(grupos.begin(), grupos.end(), g), grupos.end()) << g << " " << testing::PrintToString(grupos);
  }
  EXPECT_EQ(grupos.back(), "1/1") << testing::PrintToString(grupos);
  const auto red = std::find(grupos.begin(), grupos.end(), "152/10");
  EXPECT_LT(red - grupos.begin(), static_cast<long>(grupos.size()) - 1);
  // The logic inputs went whole as the device's configuration block (ASDU
  // 156, read back by 155): nine 16-bit words an input, the negation in bit
  // 15, the combination last.
  EXPECT_EQ(CuentaTipo(reg, 156), 1);
  EXPECT_EQ(Configuracion(155, 1), std::string(36, '0') + "0500038000000000000000000000000001" "00");
  EXPECT_EQ(ld->tot_diffs, 0) << "the read-back found the device holding what was sent";
  // The configuration's own settings are described by its protocol blocks
  // (their sets 200, without tables, and 201, with them): they go with the
  // device's own, and nothing is reported.
  for (const char* g : {"200/0", "201/0"}) {
    EXPECT_NE(std::find(grupos.begin(), grupos.end(), g), grupos.end()) << g << " " << testing::PrintToString(grupos);
  }
  EXPECT_EQ(Cajas(), "");
}

TEST_F(EnvioAjustesEnVivo, KveAddressChangeAcceptedClosesTheSessionAfterTheAddressBatch) {
  LOGICAL_DEVICE* ld = Abre("AKVE3000");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_NO_FATAL_FAILURE(CambiaDireccionKve(ld));
  host().QueueUnsavedRecordsAnswer(IDOK);
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, nullptr));
  ASSERT_EQ(host().unsaved_records_requests().size(), 1u);
  EXPECT_EQ(host().unsaved_records_requests()[0].message,
            "La modificación del número de equipo implica el cierre de la sesión.¿Desea continuar?");
  // Asked before anything of the batch went; the redundancy mode never goes.
  EXPECT_EQ(GruposEnviados(rele_->Registro()), Textos{"152/10"});
  EXPECT_EQ(ventana_.eliminadas.size(), 1u);
}

TEST_F(EnvioAjustesEnVivo, KveAddressChangeCancelledSkipsOnlyTheAddressBatch) {
  LOGICAL_DEVICE* ld = Abre("AKVE3000");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_NO_FATAL_FAILURE(CambiaDireccionKve(ld));
  host().QueueUnsavedRecordsAnswer(IDCANCEL);
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  EXPECT_EQ(host().unsaved_records_requests().size(), 1u);
  EXPECT_EQ(GruposEnviados(rele_->Registro()), Textos{"1/1"});
  EXPECT_TRUE(ventana_.eliminadas.empty());
}

TEST_F(EnvioAjustesEnVivo, HazIsAskedThirtyThreeSecondsAfterItsRestartingBatchThenEveryFive) {
  LOGICAL_DEVICE* ld = Abre("WUD21000");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->tipo_equipo, TIPO_HAZ);
  ASSERT_EQ(ld->ied_reset_wait_ms, 18);
  PonRealPC(Ajuste(ld, "FAC_INOM"), 0, 1.0f);
  PonRealPC(Ajuste(ld, "R79_T_MUERTO"), 2, 1.5f);
  RelojConIntercambios reloj;
  reloj.datos = &ventana_.ses->p_ses_int->datos_com;
  FijaRelojComms(&reloj);
  const bool enviado = EnviaAjustes(ld, ventana_.ses, nullptr);
  FijaRelojComms(&reloj_);
  EXPECT_TRUE(enviado) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  // The asks of the wait: the seconds of waiting before each, and the clock's
  // time between them.
  std::vector<int> segundos;
  std::vector<uint32_t> ms;
  for (const auto& i : reloj.intercambios) {
    if (i.segundo == 0) continue;  // the batch itself
    segundos.push_back(i.segundo);
    ms.push_back(i.ms);
  }
  ASSERT_GE(segundos.size(), 2u) << testing::PrintToString(segundos);
  EXPECT_EQ(segundos[0], 33);
  for (std::size_t k = 1; k < segundos.size(); ++k) {
    EXPECT_EQ(segundos[k], 33 + 5 * static_cast<int>(k));
    EXPECT_NEAR(static_cast<double>(ms[k] - ms[k - 1]), 5000.0, 1000.0);
  }
  // The restarting batch first, the rest after the device came back.
  const Textos grupos = GruposEnviados(rele_->Registro());
  ASSERT_GE(grupos.size(), 2u);
  EXPECT_EQ(grupos.front(), "1/1");
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
}

// A refused send stops there: the box says why and what each table holds,
// no change order follows the refused settings, and the device's copy is
// read again.
TEST_F(EnvioAjustesEnVivo, ReadBackReportsWhatTheDeviceRefusedAndWhy) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  PonPC(Ajuste(ld, "RT_NEUTRO"), 0, 150);
  Orden("rechaza 1 65 204 1");
  EXPECT_FALSE(EnviaAjustes(ld, ventana_.ses, nullptr));
  EXPECT_EQ(Mask_TOO_asdu66() & 0x01u, 0x01u);
  EXPECT_EQ(TextosCajas(), Textos{"El equipo rechazó ajustes: Ajustes fuera de rango (TOO=204)\n"
                                  "Ajustes sin tabla: conserva sus valores anteriores"})
      << Cajas();
  const Textos registro = rele_->Registro();
  EXPECT_EQ(CuentaTipo(registro, 120), 0);
  EXPECT_GE(CuentaTipo(registro, 67), 2);  // the send's read, then the read-back
}


// The XUM family sends its groups in a fixed order ("AJS\\CFH", "AJS\\COMS",
// "AJS\\UC", "AJS\\AJSREGS", then the card positions 1 to 34), skipping those
// the device lacks, a group at a time; a changed setting outside them goes
// nowhere and the read-back says so.
TEST_F(EnvioAjustesEnVivo, XumSendsItsGroupsInTheirFixedOrderAndNothingElse) {
  // The "QX" model keeps the last two characters of its code, "03", when a
  // live session masks the rest.
  LOGICAL_DEVICE* ld = Abre("RQMA4100");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_STREQ(DameEquipoSesionLD(ld)->identificador, "RQX41000******03");
  ASSERT_TRUE(EsEnvioAjustesXUM(ld));
  // Tree order puts the general settings first and position 3 before
  // position 1 nowhere: the order is the family's.
  PonRealPC(Ajuste(ld, "IAJSPOS03PROTFITIPOREDIS"), 0, 3.0f);
  PonRealPC(Ajuste(ld, "IAJSPOS01PROTFITIPOREDIS"), 0, 1.0f);
  PonPC(Ajuste(ld, "RT_TENSION"), 0, 250);
  ASSERT_EQ(ld->tot_diffs, 3);
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  const auto registro = rele_->Registro();
  // No ready wait, and one settings set a group: position 1's value
  // (1.0 = 00 00 80 3f) alone first, position 3's (3.0 = 00 00 40 40) after.
  EXPECT_EQ(Segundos(), 0);
  EXPECT_EQ(CuentaTipo(registro, 69), 0);
  const Textos envios = AsdusHex(registro, 65);
  ASSERT_EQ(envios.size(), 2u) << testing::PrintToString(envios);
  EXPECT_NE(envios[0].find("00 00 80 3f"), std::string::npos) << envios[0];
  EXPECT_EQ(envios[0].find("00 00 40 40"), std::string::npos) << envios[0];
  EXPECT_NE(envios[1].find("00 00 40 40"), std::string::npos) << envios[1];
  for (const std::string& e : envios) EXPECT_EQ(e.find("fa 00 00 00"), std::string::npos) << e;  // 250
  // The general setting stayed different: the read-back tells it.
  EXPECT_EQ(TextosCajas(), Textos{"No se ha modificado 1 ajuste\nAjustes que siguen distintos:\n- Relación de "
                                  "transformación de tensión (RT_TENSION)"});
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

// A model of the family whose logic sends need the device's display in its
// idle screen: after a position's inputs went (confirmed at the front-panel
// question) the display question follows, and "Cancelar" ends the send at
// once, with true, before the next position.
TEST_F(EnvioAjustesEnVivo, XumDisplayQuestionCancelledEndsTheSendAtOnce) {
  LOGICAL_DEVICE* ld = Abre("RQMA4100");
  ASSERT_NE(ld, nullptr) << Cajas();
  // A device whose identity ends in 0x0A.
  PAR_EQ* equipo = DameEquipoSesionLD(ld);
  ASSERT_NE(equipo, nullptr);
  equipo->identificador[15] = 'A';
  ASSERT_TRUE(EsEnvioAjustesXUM(ld));
  // Position 2's inputs (position 1 has no card), then position 3.
  NODO_AJUSTE* entradas = Ajuste(ld, "IAJSPOS02EDS");
  ASSERT_NE(entradas, nullptr);
  ADIC_EDS* eds = entradas->inf_adic.p_adic_EDs;
  ASSERT_GT(eds->num_EDs_log_real, 0);
  eds->p_elem_log[0].ED_fis_PC = 3;
  eds->p_elem_log[0].neg_PC = true;
  ActualizaDiferenciaAjuste(entradas, 0);
  PonRealPC(Ajuste(ld, "IAJSPOS03PROTFITIPOREDIS"), 0, 3.0f);
  ASSERT_EQ(ld->tot_diffs, 2);
  const std::string antes = Configuracion(181, 33);
  host().QueueAnswer(IDOK);      // the front-panel option
  host().QueueAnswer(IDCANCEL);  // the display
  EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, nullptr)) << Cajas();
  const Textos cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u) << Cajas();
  EXPECT_EQ(cajas[0], "Conexión frontal\nOpción Configuración Entradas");
  EXPECT_EQ(cajas[1], "Ponga display en pantalla de reposo");
  const auto registro = rele_->Registro();
  // The inputs went (ASDU 182, then the settings-change order); position 3
  // never did, and nothing was read back.
  std::vector<uint8_t> forma(static_cast<std::size_t>(Dame_tam_dato_COM(entradas)));
  ASSERT_EQ(forma.size(), 18u);
  ASSERT_TRUE(ValorAjusteABufferCom(forma.data(), DamePunteroValorAjuste(entradas, 0, LOCAL), entradas, 18));
  std::string hex = prueba::Hex(forma);
  hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
  EXPECT_EQ(Configuracion(181, 33), hex);
  EXPECT_NE(Configuracion(181, 33), antes);
  EXPECT_EQ(CuentaTipo(registro, 182), 1);
  EXPECT_EQ(CuentaTipo(registro, 65), 0);
  EXPECT_EQ(CuentaTipo(registro, 67), 0);
}

// The ordered send (the window's "Enviar"), by differences and by a
// selection of everything: a 'K' setting whose PC value differs from the
// device's is never sent, the setting beside it is.
TEST_F(EnvioAjustesEnVivo, OrderedSendNeverSendsAKSetting) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  NODO_AJUSTE* k = Ajuste(ld, "Z1_X");
  NODO_AJUSTE* z2 = Ajuste(ld, "Z2_T_FASES");
  ASSERT_TRUE(EsAjusteNoEnviable(k));
  ASSERT_FALSE(EsAjusteNoEnviable(z2));
  // The PC copies hold what the device holds: a send of everything changes
  // nothing but what the test changes.
  ASSERT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1)) << Cajas();
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  const std::string antes = Imagen(2, 1, 1);
  struct Caso {
    const char* nombre;
    bool seleccion;
    float valor;
  };
  for (const Caso& c : {Caso{"differences", false, 1.25f}, Caso{"everything selected", true, 2.5f}}) {
    SCOPED_TRACE(c.nombre);
    PonRealPC(k, 0, 123.45f);
    PonRealPC(z2, 0, c.valor);
    host().Clear();
    std::vector<ITEM_LISTA_ID*>* todo = nullptr;
    if (c.seleccion) {
      todo = new std::vector<ITEM_LISTA_ID*>;
      host().QueueDefaultValuesAnswer({~uint64_t{0}, platform::kSettingsAll, false});
    }
    EXPECT_TRUE(EnviaAjustes(ld, ventana_.ses, todo)) << Cajas();
    // Z2_T_FASES's four octets changed in the device's table 1, and nothing else.
    const std::string despues = Imagen(2, 1, 1);
    ASSERT_EQ(despues.size(), antes.size());
    int cambiados = 0;
    for (std::size_t i = 0; i + 1 < antes.size(); i += 2) cambiados += antes.compare(i, 2, despues, i, 2) != 0;
    EXPECT_LE(cambiados, 4) << antes << "\n" << despues;
    EXPECT_EQ(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO))), c.valor);
  }
}

// One setting at a time (the session tree's Insert key): every setting with
// a PC value goes in tree order, each in a send of its own; the first one
// the device refuses stops the rest and is named.
TEST_F(EnvioAjustesEnVivo, OneByOneSendGoesSettingBySettingAndStopsAtTheFirstRefusal) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  // The configuration's own settings have no protocol description: they
  // would be refused as such (see the scope "Todos" send).
  for (const char* acro : {"USR_SUC_HAB", "USR_LIMITE"}) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    if (a == nullptr) continue;
    DescartaElementoAjustes(a->p_grp_aju->acro_agr_ajs, ld);
  }
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  // A setting marked 'K' is neither edited nor sent.
  NODO_AJUSTE* primero = nullptr;
  int elementos = 0;
  int no_enviables = 0;
  for (NODO_AJUSTE* a : ajustes) {
    const int32_t tablas = a->tiene_tablas ? ld->n_tablas : 1;
    for (int32_t t = 0; t < tablas; ++t) {
      if ((a->bits_valor_PC >> t & 1u) == 0) continue;
      if (EsAjusteNoEnviable(a)) {
        ++no_enviables;
        continue;
      }
      ++elementos;
      if (primero == nullptr) primero = a;
    }
  }
  ASSERT_NE(primero, nullptr);
  ASSERT_GT(no_enviables, 0);
  PonPC(Ajuste(ld, "RT_NEUTRO"), 0, 150);
  PonRealPC(Ajuste(ld, "Z2_T"), 1, 7.5f);
  const std::string neutro_antes = Imagen(1, 0, 1);

  EXPECT_TRUE(EnviaAjuste(ld)) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  const auto registro = rele_->Registro();
  // Each value in a settings set of its own, none skipped.
  EXPECT_EQ(CuentaTipo(registro, 65), elementos);
  EXPECT_NE(Imagen(1, 0, 1), neutro_antes);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);

  // A device that stops answering fails the first send: it is named and
  // nothing further is tried. A refusal inside the device's answer is not a
  // failed send (it is the read-back's to report).
  host().Clear();
  Orden("silencio siempre");
  EXPECT_FALSE(EnviaAjuste(ld));
  Orden("silencio 0");
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), std::string("Falla envío ajuste: ") + primero->acro_aju) << Cajas();
  const Textos cajas = TextosCajas();
  EXPECT_EQ(std::count_if(cajas.begin(), cajas.end(),
                          [](const std::string& c) { return c.rfind("Falla envío ajuste: ", 0) == 0; }),
            1)
      << "nothing after the failed one";
  EXPECT_EQ(CuentaTipo(rele_->Registro(), 65), 0);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

}  // namespace

// Every live sample device holds values its profile accepts: every setting
// of every table arrives, none out of its limits or options, and nothing is
// reported. The user settings that the AKVE3000's and PUQ50000's
// configurations add are described by them and held by their devices too.
// Each value read is also put, as its text, to the check a settings import
// makes (limits, step, options, lengths), and a time of day holds no
// seconds, which its type cannot express: reading the device and sending its
// values back changes nothing on it.
TEST_F(EnvioAjustesEnVivo, EveryLiveSampleDeviceHoldsValuesWithinItsProfile) {
  const std::string resultado = (dir() / "rechazos.txt").string();
  for (const char* modelo :
       {"LPDF7200", "LPDF7300", "PDVF1000", "AKVE3000", "WUD21000", "RQMA4000", "RQMA4100", "MQX81000", "PUQ50000"}) {
    SCOPED_TRACE(modelo);
    LOGICAL_DEVICE* ld = Abre(modelo);
    ASSERT_NE(ld, nullptr) << Cajas();
    EXPECT_TRUE(PedirAjustes(ld, ventana_.ses, false, -1));
    EXPECT_TRUE(TextosCajas().empty()) << Cajas();
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    ASSERT_FALSE(ajustes.empty());
    int invalidos = 0;
    int comprobados = 0;
    fs::remove(resultado);
    for (NODO_AJUSTE* a : ajustes) {
      for (int32_t t = 0; t < (a->tiene_tablas ? ld->n_tablas : 1); ++t) {
        EXPECT_NE(a->bits_valor_rele >> t & 1u, 0u) << a->acro_aju << " table " << t;
        if ((a->bits_inv >> t & 1u) != 0) {
          ++invalidos;
          ADD_FAILURE() << a->acro_aju << " table " << t << " out of its limits or options";
        }
        std::string texto;
        if (DameTextoValorAjuste(texto, a, false, REMOTO, t)) {
          ValidaValorImportado(a, 1, t, texto.c_str(), resultado.c_str());
          ++comprobados;
        }
        if (a->tipo_aj == DHHMM00) {
          const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, REMOTO));
          ASSERT_NE(p, nullptr) << a->acro_aju;
          EXPECT_EQ(p[2], 0) << a->acro_aju << " table " << t << " holds " << texto << ":" << int{p[2]};
        }
      }
    }
    EXPECT_EQ(invalidos, 0);
    EXPECT_GT(comprobados, 0);
    EXPECT_FALSE(fs::exists(resultado)) << prueba::LeeFichero(resultado);
    EliminaSesion(ventana_.ses);
    ventana_.ses = nullptr;
    rele_.reset();
    host().Clear();
  }
}

}  // namespace SETARA_ID_UNICO
