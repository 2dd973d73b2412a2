// A seeded random walk over the link against the test relay: questions of
// every kind the link serves (records of three kinds under every selection:
// the first, the last or all pending, "All" and between two dates; a
// settings set, setting values, the active table) under faults of every
// kind, in any order and one on top of another: answers lost for a while,
// late or spoiled (the request's confirmation too), a device restarting
// (with and without its identification, also while it still owes an
// answer), dropping what it had queued or busy, the far end closing the
// line, at once or for a while at any message of an answer, and silent far
// past the bound of the polls with one FCB, up to the bound of that silence
// and past it (the answer owed given up), the same read asked again
// meanwhile. After every step, with the faults taken away, the next
// question works; every record the device hands out arrives once, or a read
// at or after the one it was handed out under said that records may be lost
// (a records read of its kind, or any read under which the link gave an
// owed answer up); nothing arrives twice; a read says so only where a record
// handed out at or before it never came; a successful "all pending" read
// leaves nothing pending, and "All" gives every record as the device holds
// it; and in the end the device holds nothing pending.
// After every question: no question went to the device before a reset of
// its link once the line opened again or the device said it restarted (the
// relay's registro says where), and the frames it sent stayed within the
// question's bound.
//
// A seed names a whole walk: a failing one is printed and stays in the list
// of fixed walks below. SETARA_SEMILLAS_AZAR=<n> runs n further seeds after
// the fixed ones, from SETARA_PRIMERA_SEMILLA (1000 by default), over
// prefixed TCP, over a serial line (the relay's pseudo-terminal) and over
// TLS.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/enlace_debido.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/TraceMaker.h"
#include "platform/serial_port.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"
#include "tests/support/semillas_azar.h"

namespace SETARA_ID_UNICO {

using prueba::Hex;
using prueba::ReleProceso;

namespace {

// A device of a live session: it identifies after each reset of its link.
const char kEquipo[] = SETARA_DIR_DATOS "/rele/sesion_LPDF7200.txt";

constexpr uint8_t kPrimeroPendiente = 130;
constexpr uint8_t kUltimoPendiente = 131;
constexpr uint8_t kPendientes = 132;
constexpr uint8_t kTodos = 133;
constexpr uint8_t kEntreFechas = 0;  // 133 with two time tags that hold every record

// The walks CI runs; a seed that once failed is kept here. They run as four
// test suites, one ctest test each, so that their waits overlap.
// 1003: two restarts at an events request, the second flipping the frame
// count bit back (a relay's fault).
// 30, 44: answers lost from a message of a records answer that the step's
// read never reached (the walk left that fault in place for the question
// after the step).
// 2011: a faults question the device took and lost with its restart, its
// confirmation lost and its answer silent past the bound: the message the
// FCB moved past was dropped, and the question closed by the next one's
// answer with nothing of it said nothing of the records it had carried.
const uint32_t kSemillasFijas[] = {1, 2, 3, 4, 5, 6, 7, 8, 1003, 30, 44, 2011};
// The walks CI runs over the serial line. 3, 14: a device that restarts at
// a records question whose confirmation is lost or late, saying its
// identification, gave its new answer with no warning that the records of
// the first may be lost. 2007: a device that restarts once it takes a
// records question, every confirmation since lost and no identification
// said, answered a later try with none of the records it had handed out,
// and the read said nothing of them. 3036, 3056: the same, with a later try
// of the question confirmed: nothing heard tells such a restart from a
// confirmation the line spoiled, and the restart now says its
// identification (DiceReinicioTrasRepeticion).
const uint32_t kSemillasSerie[] = {1, 3, 14, 2007, 3036, 3056};
constexpr char kPuertoSerie[] = "COM37";
// The walks CI runs with, at times, another device at the address. In 1 and
// 13 the reset and identification behind the line opened again failed under
// the step's fault, and the settings set asked again then went to the other
// device, which answered it.
const uint32_t kSemillasOtro[] = {6, 12};
const uint32_t kSemillasOtro1[] = {1, 13};
// The walks CI runs over TLS, which waits for every answer it loses.
const uint32_t kSemillasTls[] = {1, 2, 3};

// The device's identification (that of its description file) and another
// model's, which the relay gives at the address while another device is
// there.
const char kIdentidadPropia[] = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const char kIdentidadOtra[] = "05 81 04 01 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 03";

using prueba::QueEs;
constexpr int kPasos = 14;

struct Clase {
  const char* nombre;
  uint8_t tipo;
  uint8_t inf;
  std::size_t tam;
};

const Clase kClases[] = {
    {"sucesos", 72, 20, 13},
    {"faltas", 75, 22, 80},
    {"historicos", 78, 21, 31},
};

enum class Pregunta { Registros, Conjunto, Valores, TablaActiva };

std::vector<std::string> Registros(const std::vector<uint8_t>& datos, std::size_t tam) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i + tam <= datos.size(); i += tam) r.push_back(Hex(datos.data() + i, tam));
  std::sort(r.begin(), r.end());
  return r;
}

class AzarEnlaceRele : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    FijaRelojComms(&reloj_);
  }
  void TearDown() override {
    Cierra();
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  void Abre() {
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    // SETARA_AZAR_TRAZA=<file>: the link's trace of the walk, to follow a failing seed.
    if (const char* traza = std::getenv("SETARA_AZAR_TRAZA")) ObtenTraceMaker()->ActivaTraza(true, traza);
    if (tls_) {
      ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
      rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1",
                                            std::vector<std::string>{"--tls", "--cert", cert_.rele_cert, "--key",
                                                                     cert_.rele_clave});
    } else {
      rele_ = std::make_unique<ReleProceso>(serie_ ? ReleProceso::Linea::Pty : ReleProceso::Linea::TcpPrefijo);
    }
    ASSERT_TRUE(rele_->Listo());
    // The registro says where the line was opened again and where the
    // device said it restarted: no question may go before a reset there.
    Orden("notas");
    vigia_ = prueba::VigiaReset{};
    Orden(std::string("equipo 1 ") + kEquipo);
    sesion_ = SESION_INT{};
    equipo_ = PAR_EQ{};
    DatosCom& d = sesion_.datos_com;
    if (serie_) {
      // Every answer lost costs the wait for its first octet.
      prueba::LineaSerieRele(&d, *rele_, kPuertoSerie, 300);
      puerto_ = true;
    } else if (tls_) {
      // No gateway says that an answer was lost: each costs its wait.
      prueba::LineaTcpRele(&d, *rele_, 300, COM_LAN_TLS);
      d.t_primer_caracter = 300;
      d.t_negociacion = 40;
      std::strcpy(d.tls_fichero_ca, cert_.ca.c_str());
      std::strcpy(d.tls_certificado, cert_.cliente_cert.c_str());
      std::strcpy(d.tls_clave_privada, cert_.cliente_clave.c_str());
    } else {
      // The relay's gateway says at once when the device gave no answer; a
      // wait is spent only on an answer the device gives late or drops
      // while another it says is on its way.
      prueba::LineaTcpRele(&d, *rele_, 1500);
      d.t_primer_caracter = 1500;
    }
    d.n_reintentos = 3;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
    // Where another device may come to the address, the link knows the
    // device first, as a session's opening makes it known.
    if (otro_) {
      char identificacion[64] = {};
      ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
    }
    // The records the device holds pending from the start are owed too.
    for (const Clase& k : kClases) {
      dados_[&k - kClases].clear();
      generados_[&k - kClases] = Registros(Pendientes(k), k.tam);
      salidas_[&k - kClases].clear();
      ultimo_aviso_[&k - kClases] = 0;
      avisos_[&k - kClases].clear();
      reinicio_[&k - kClases] = false;
    }
    lecturas_ = 0;
  }

  void Cierra() {
    if (rele_) CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_.reset();
    if (puerto_) platform::UnregisterSerialPort(kPuertoSerie);
    puerto_ = false;
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  std::vector<uint8_t> Estado(const std::string& que) {
    const std::string r = rele_->Pregunta("estado 1 " + que);
    EXPECT_EQ(r.rfind("ESTADO ", 0), 0u) << r;
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }
  std::vector<uint8_t> Pendientes(const Clase& k) {
    return Estado("pendientes " + std::to_string(k.tipo) + " " + std::to_string(k.inf));
  }

  // Asks the question; true when it was answered. Records that came are
  // noted: none may come twice, and each must have been pending. What left
  // the device pending under it, and what it said, are noted for the check
  // that no record is lost unsaid (Salidas, Avisos).
  bool Pide(Pregunta p, const Clase& k, uint8_t seleccion = kPendientes) {
    std::vector<std::string> antes[3];
    for (const Clase& c : kClases) antes[&c - kClases] = Registros(Pendientes(c), c.tam);
    const uint32_t rendidas = RespuestasRendidas(&sesion_.datos_com, 1);
    dados_lectura_.clear();
    TrazaPrintf("=== read %d", lecturas_ + 1);
    const bool r = PideSin(p, k, seleccion);
    ++lecturas_;
    // An owed answer given up under any read says that records of every
    // kind may be lost; a records read says it of its own kind.
    const bool rendida = RespuestasRendidas(&sesion_.datos_com, 1) != rendidas;
    if (rendida) {
      for (int& a : ultimo_aviso_) a = lecturas_;
    }
    // (The give-up cannot know what the message it gave up carried, nor a
    // restart whether the device had handed out anything for a question it
    // confirmed, or one answered by its last answer said again, which reads
    // as a confirmation: those warnings are not judged by what never came.)
    const std::size_t clase = static_cast<std::size_t>(&k - kClases);
    if (p == Pregunta::Registros && RegistrosEntregadosPerdidos()) {
      ultimo_aviso_[clase] = lecturas_;
      if (!rendida && !reinicio_[clase]) avisos_[clase].push_back(lecturas_);
    } else if (p == Pregunta::Registros && r && seleccion != kTodos && seleccion != kEntreFechas) {
      reinicio_[clase] = false;
    }
    for (const Clase& c : kClases) {
      const std::size_t i = static_cast<std::size_t>(&c - kClases);
      std::vector<std::string> despues = Registros(Pendientes(c), c.tam);
      std::vector<std::string> salidos;
      std::set_difference(antes[i].begin(), antes[i].end(), despues.begin(), despues.end(),
                          std::back_inserter(salidos));
      for (const std::string& reg : salidos) salidas_[i].push_back({reg, lecturas_});
      if (std::getenv("SETARA_AZAR_SALIDAS") && !salidos.empty()) {
        std::fprintf(stderr, "read %d: %zu %s left the device, %zu pending\n", lecturas_, salidos.size(), c.nombre,
                     despues.size());
      }
    }
    if (p == Pregunta::Registros) {
      for (const std::string& reg : dados_lectura_) Dado(static_cast<std::size_t>(&k - kClases), reg);
    }
    // A read of pending records that answered leaves none of its selection:
    // "all pending" leaves nothing pending.
    if (p == Pregunta::Registros && r && seleccion == kPendientes) {
      EXPECT_TRUE(Pendientes(k).empty()) << "an \"all pending\" read left " << k.nombre << " pending";
    }
    return r;
  }

  // A record the read gave is no longer out of the device unsaid. The
  // device's records repeat in turn: of those alike, one no warning covers
  // yet is the one given, if any is.
  void Dado(std::size_t i, const std::string& reg) {
    auto it = std::find_if(salidas_[i].begin(), salidas_[i].end(), [&](const Salida& s) {
      return s.registro == reg && s.lectura > ultimo_aviso_[i];
    });
    if (it == salidas_[i].end()) {
      it = std::find_if(salidas_[i].begin(), salidas_[i].end(), [&](const Salida& s) { return s.registro == reg; });
    }
    if (it != salidas_[i].end()) salidas_[i].erase(it);
  }

  bool PideSin(Pregunta p, const Clase& k, uint8_t seleccion) {
    switch (p) {
      case Pregunta::Registros: {
        static const uint8_t kDesde[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x21, 0x03, 0x18};
        static const uint8_t kHasta[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x3f, 0x03, 0x18};
        const bool fechas = seleccion == kEntreFechas;
        const uint8_t codigo = fechas ? kTodos : seleccion;
        const uint8_t* desde = fechas ? kDesde : nullptr;
        const uint8_t* hasta = fechas ? kHasta : nullptr;
        std::vector<uint8_t> datos;
        uint8_t o0 = 0;
        uint8_t o1 = 0;
        uint16_t tam = 0;
        bool r = false;
        if (k.tipo == 72) {
          r = PideSucesosCP30_A072(&sesion_, &equipo_, codigo, k.inf, desde, hasta, &o0, &o1, &datos, nullptr);
        } else if (k.tipo == 78) {
          r = PideHistoricosCP30_A078(&sesion_, &equipo_, codigo, k.inf, desde, hasta, &o0, &o1, &datos, nullptr,
                                      false);
        } else {
          r = PideFaltasCP30_A075_A226(&sesion_, &equipo_, k.tipo, k.tipo, codigo, k.inf, desde, hasta, &o0, &tam,
                                       &datos, nullptr);
        }
        EXPECT_EQ(datos.size() % k.tam, 0u) << "a part of a record was given";
        // "All", and every record between two dates that hold them all, as
        // the device holds them: no record handed out, none kept taken.
        if (codigo == kTodos) {
          if (r) {
            EXPECT_EQ(Registros(datos, k.tam), Registros(Estado("registros " + std::to_string(k.tipo) + " " +
                                                                std::to_string(k.inf)),
                                                         k.tam))
                << k.nombre << ": \"All\" is every record the device holds";
          }
          return r;
        }
        const std::size_t i = static_cast<std::size_t>(&k - kClases);
        // The device's records repeat in turn: a record may be given as
        // many times as the device made it pending, never more.
        for (const std::string& reg : Registros(datos, k.tam)) {
          dados_[i].push_back(reg);
          dados_lectura_.push_back(reg);
          EXPECT_LE(std::count(dados_[i].begin(), dados_[i].end(), reg),
                    std::count(generados_[i].begin(), generados_[i].end(), reg))
              << k.nombre << " record given more often than the device handed it out: " << reg;
        }
        return r;
      }
      case Pregunta::Conjunto: {
        CNJAJS conjunto;
        conjunto.conjunto = 2;
        conjunto.tabla = 1;
        GRUPO_UNIDAD_CNJ g;
        g.grupo = 2;
        conjunto.grupoUnidad.push_back(g);
        conjunto.ngruposUnidad = 1;
        const bool r = PideConjuntoAjustesCP30_A067(&sesion_, &equipo_, &conjunto, nullptr);
        if (r) {
          EXPECT_EQ("ESTADO " + Hex(conjunto.grupoUnidad[0].imagen), rele_->Pregunta("estado 1 imagen 2 1 2 0"))
              << "a settings set not the device's";
        }
        return r;
      }
      case Pregunta::Valores: {
        // A restarted device of the relay answers with no values: an
        // answer all the same.
        std::vector<uint8_t> valores;
        return PideValoresAjustesCP30_A127_A227(&sesion_, &equipo_, &valores, 127, 127, 254, 220, nullptr, 0);
      }
      case Pregunta::TablaActiva: {
        uint8_t tabla = 0;
        return PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr);
      }
    }
    return false;
  }

  // More pending records of a kind, noted as the device holds them.
  void Genera(const Clase& k, int n) {
    const std::vector<uint8_t> antes = Pendientes(k);
    Orden("genera 1 " + std::to_string(k.tipo) + " " + std::to_string(k.inf) + " " + std::to_string(n));
    const std::vector<std::string> a = Registros(antes, k.tam);
    const std::vector<std::string> despues = Registros(Pendientes(k), k.tam);
    std::vector<std::string> nuevos;
    std::set_difference(despues.begin(), despues.end(), a.begin(), a.end(), std::back_inserter(nuevos));
    auto& g = generados_[static_cast<std::size_t>(&k - kClases)];
    g.insert(g.end(), nuevos.begin(), nuevos.end());
  }

  // Every fault the relay still holds taken away, those placed at a
  // question or a message that the step never reached too.
  void QuitaFallos() {
    for (const char* f : {"sintras", "silencio 0", "sinrespuesta 0", "checksum 0", "ocupado 0", "retardo 0 0"}) Orden(f);
    EXPECT_TRUE(rele_->EsperaSalida(30000));
  }

  void Camina(uint32_t semilla);

  // The frames the relay heard since the last call; a question among them
  // that went before the reset owed after a line opened again or a restart
  // said is a failure.
  std::vector<std::string> Tramas() {
    std::vector<std::string> r = rele_->Registro();
    for (const std::string& f : vigia_.Mira(r)) ADD_FAILURE() << f;
    std::erase_if(r, [](const std::string& t) {
      return t == "CONEXION" || t == "REINICIO DICHO" || t.rfind("IDENTIDAD ", 0) == 0;
    });
    return r;
  }

  // Pide, the frames it sent kept within the request's bound: the tries of
  // each message of its answer, the polls of an answer still owed up to
  // where it is given up, the restarts it may meet (each a reset, the
  // identification and the question again).
  bool PideAcotada(Pregunta p, const Clase& k, uint8_t seleccion = kPendientes) {
    Tramas();
    // The messages an answer may take: a records answer at most one a
    // record and its last (all the records for "All"); the others a few.
    const bool todos = seleccion == kTodos || seleccion == kEntreFechas;
    const std::size_t pendientes =
        p == Pregunta::Registros
            ? (todos ? Estado("registros " + std::to_string(k.tipo) + " " + std::to_string(k.inf)).size()
                     : Pendientes(k).size()) /
                  k.tam
            : 0;
    const bool r = Pide(p, k, seleccion);
    tramas_ = Tramas();
    const std::size_t tramas = tramas_.size();
    // Each try of each message a question or a poll and its repeat, a
    // busy device's tries of the question, the reset and identification.
    const std::size_t intentos = static_cast<std::size_t>(sesion_.datos_com.n_reintentos + 1);
    const std::size_t mensajes = pendientes + 4;
    const std::size_t cota =
        static_cast<std::size_t>(MAX_REINICIOS_PREGUNTA + 1) *
        (intentos * (2 * mensajes + 4 + MAX_INTENTOS_CONJUNTO_AJUSTES) + MAX_SONDEOS_MISMO_FCB + MAX_SONDEOS_SILENCIO_DEBIDA);
    EXPECT_LE(tramas, cota) << "a request sent more frames than its bound";
    if (tramas > max_tramas_) max_tramas_ = tramas;
    return r;
  }

  // A record that left the device pending under the read numbered `lectura`
  // and was not given since.
  struct Salida {
    std::string registro;
    int lectura = 0;
  };
  std::vector<Salida> salidas_[3];
  std::vector<std::string> dados_lectura_;  // the records the read under way gave
  int ultimo_aviso_[3] = {0, 0, 0};  // the last read that said records of the kind may be lost
  std::vector<int> avisos_[3];       // every read that said so, no restart before it to explain it
  // A restart came since the last pending read of the kind that answered
  // with no warning.
  bool reinicio_[3] = {false, false, false};
  int lecturas_ = 0;

  prueba::VigiaReset vigia_;
  std::vector<std::string> tramas_;  // the frames the last request sent
  std::size_t max_tramas_ = 0;  // the most frames a request sent in the walk

  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  std::vector<std::string> dados_[3];
  std::vector<std::string> generados_[3];
  bool serie_ = false;  // the walk goes over the serial line
  bool tls_ = false;    // the walk goes over TLS
  prueba::CertificadosPrueba cert_;
  bool otro_ = false;   // at times the line leads to another device
  bool puerto_ = false;
};

// A fault, as the relay's command that makes it, placed now, at the k-th
// question of the step's TypeID, or before the k-th message of its answer.
// A serial line has no gateway to say that no answer came: there the lost
// answers are silences, fewer, each costing the wait for a first octet.
// Over TCP the relay's gateway says at once that an answer was lost, and a
// silence far past the bound costs nothing: one of as many answers as the
// polls of a read and its askings again take to reach the bound of the
// silence, a few more or fewer (the device answers again just before, or
// just after, the answer owed is given up), or one for good.
constexpr int kSilencioHastaRendirse = MAX_SONDEOS_MISMO_FCB + 2 * MAX_SONDEOS_SILENCIO_DEBIDA;
bool SilencioLargo(const std::string& fallo) {
  const std::size_t i = fallo.find("sinrespuesta ");
  if (i == std::string::npos) return false;
  const std::string n = fallo.substr(i + 13);
  return n == "siempre" || std::stoi(n) > 45;
}

// `serie`: a line with no gateway, the serial line or TLS.
std::string Fallo(std::mt19937& azar, int tipo, bool registros, bool serie) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  const std::string perdida = serie ? "silencio " : "sinrespuesta ";
  std::string que;
  switch (entre(0, serie ? 9 : 11)) {
    case 10: que = perdida + std::to_string(entre(kSilencioHastaRendirse / 2, kSilencioHastaRendirse * 3 / 2)); break;
    case 11: que = perdida + "siempre"; break;
    case 0: que = perdida + std::to_string(entre(1, 3)); break;
    case 1: que = perdida + std::to_string(entre(4, serie ? 20 : 45)); break;
    case 2: que = "retardo 1500 1"; break;
    case 3: que = "checksum " + std::to_string(entre(1, 3)); break;
    case 4: que = "reinicia 1 0 0"; break;
    case 5: que = "reinicia 1 0 0 identifica"; break;
    case 6: que = "reinicia 1 300 1"; break;
    case 7: que = "cierra"; break;
    case 8: que = "ocupado " + std::to_string(entre(1, 2)); break;
    default: return "";
  }
  switch (entre(0, registros ? 2 : 1)) {
    case 0: return que;
    case 1: return "tras 1 " + std::to_string(tipo) + " 1 " + que;
    default: return "trasmensaje 1 " + std::to_string(tipo) + " " + std::to_string(entre(1, 4)) + " " + que;
  }
}

// On a serial line an answer lost, spoiled or late is tried again with the
// same frame count bit; a device that restarted at that question (or
// message), having lost that bit, takes the try as a new question and
// answers it afresh. Its
// records handed out with the lost answer are then gone with nothing a
// link can hear, so such a restart says its identification: one at the
// question, or its message, beside a fault there or one from now (which
// spoils the question's confirmation first).
void DiceReinicioTrasRepeticion(std::vector<std::string>* fallos) {
  auto lugar = [](const std::string& f) {
    for (const char* orden : {"reinicia", "silencio", "checksum", "retardo"}) {
      const std::size_t i = f.find(orden);
      if (i != std::string::npos) return std::make_pair(f.substr(0, i), std::string(orden));
    }
    return std::make_pair(f, std::string());
  };
  for (std::string& r : *fallos) {
    const auto [donde, orden] = lugar(r);
    if (donde.empty() || orden != "reinicia" || r.find("identifica") != std::string::npos) continue;
    for (const std::string& otro : *fallos) {
      const auto [alli, cual] = lugar(otro);
      if (&otro != &r && (alli == donde || alli.empty()) && !cual.empty() && cual != "reinicia") {
        r += " identifica";
        break;
      }
    }
  }
}

void AzarEnlaceRele::Camina(uint32_t semilla) {
  std::mt19937 azar(semilla);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  // Whether a step finds another device at the address: drawn apart, so
  // that a seed's questions and faults are the same with it and without.
  std::mt19937 azar_otro(semilla ^ 0x9E3779B9u);
  // The selection of each records read, and a fault beside the step's
  // others (the line down for a while at a message of the answer, the
  // request's confirmation spoiled, the device restarting without saying so
  // while it owes an answer): drawn apart too, so that the seeds kept for
  // the faults they found still make them.
  std::mt19937 azar_seleccion(semilla ^ 0x5BD1E995u);
  std::mt19937 azar_extra(semilla ^ 0x27D4EB2Fu);
  auto extra = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar_extra); };
  Abre();
  if (HasFatalFailure()) return;
  for (const Clase& k : kClases) Genera(k, entre(5, 40));
  for (int paso = 0; paso < kPasos && !HasFailure(); ++paso) {
    const Pregunta p = static_cast<Pregunta>(entre(0, 3));
    const Clase& k = kClases[entre(0, 2)];
    const int tipo = p == Pregunta::Registros ? k.tipo : p == Pregunta::Conjunto ? 67 : p == Pregunta::Valores ? 127 : 69;
    // One fault or two, one on top of the other.
    std::vector<std::string> fallos;
    for (int n = entre(1, 2); n > 0; --n) {
      const std::string f = Fallo(azar, tipo, p == Pregunta::Registros, serie_ || tls_);
      if (!f.empty()) fallos.push_back(f);
    }
    // The line's far end down for a while (a real 0.2 to 2 s, on a clock
    // whose pauses cost nothing: far past the line's tries, as an outage of
    // 2 to 20 s is to them) as a message of the answer goes out, or the
    // request; the request's confirmation spoiled; a restart unsaid while
    // the device owes an answer.
    int ms_caida = 0;
    switch (extra(0, 7)) {
      case 0:
        if (serie_) break;
        ms_caida = extra(200, 2000);
        fallos.push_back((p == Pregunta::Registros ? "trasmensaje 1 " + std::to_string(tipo) + " " +
                                                         std::to_string(extra(1, 4))
                                                   : "tras 1 " + std::to_string(tipo) + " 1") +
                         " cierra " + std::to_string(ms_caida));
        break;
      case 1:
        fallos.push_back("tras 1 " + std::to_string(tipo) + " 1 checksum " + std::to_string(extra(1, 2)));
        break;
      case 2:
        if (RespuestaPendiente(&sesion_.datos_com, 1) || RespuestasGuardadas(&sesion_.datos_com) > 0) {
          fallos.push_back("reinicia 1 0 0");
        }
        break;
      default:
        break;
    }
    const uint8_t selecciones[] = {kPendientes, kPendientes, kPrimeroPendiente, kUltimoPendiente, kTodos, kEntreFechas};
    const uint8_t seleccion = selecciones[std::uniform_int_distribution<int>(0, 5)(azar_seleccion)];
    if (serie_) DiceReinicioTrasRepeticion(&fallos);
    if (entre(0, 3) == 0) Genera(k, entre(1, 30));
    const bool otro = otro_ && std::uniform_int_distribution<int>(0, 3)(azar_otro) == 0;
    std::ostringstream paso_txt;
    paso_txt << "seed " << semilla << ", step " << paso << ": question " << tipo;
    if (p == Pregunta::Registros) paso_txt << " (selection " << static_cast<int>(seleccion) << ")";
    for (const std::string& f : fallos) paso_txt << ", " << f;
    if (otro) paso_txt << ", another device at the address";
    SCOPED_TRACE(paso_txt.str());
    for (const std::string& f : fallos) Orden(f);
    if (std::any_of(fallos.begin(), fallos.end(),
                    [](const std::string& f) { return f.find("reinicia") != std::string::npos; })) {
      for (bool& r : reinicio_) r = true;
    }
    const uint32_t rendidas_paso = RespuestasRendidas(&sesion_.datos_com, 1);
    if (otro) {
      // The line closes and, opened again, leads to another device.
      Orden(std::string("identidad 1 ") + kIdentidadOtra);
      Orden("cierra");
    }
    bool r = PideAcotada(p, k, seleccion);
    // Under a long silence the read is asked again, as a user would, while
    // it fails: until the device answers again or its owed answer is given
    // up.
    // Only an answer owed (records) is polled for across reads and given
    // up; anything else is asked again by each read, which ends within the
    // line's tries.
    const bool largo = std::any_of(fallos.begin(), fallos.end(), SilencioLargo);
    for (int otra = 0; largo && !r && otra < 150 && RespuestaPendiente(&sesion_.datos_com, 1) &&
                       RespuestasRendidas(&sesion_.datos_com, 1) == rendidas_paso;
         ++otra) {
      r = PideAcotada(p, k, seleccion);
    }
    if (otro) {
      // It is sent nothing but the link's resets and polls, and the
      // question fails.
      EXPECT_FALSE(r) << "a question answered by another device";
      for (const std::string& t : tramas_) {
        const std::string que = QueEs(t);
        EXPECT_TRUE(que == "reset" || que == "sondeo" || que == "?") << "another device was sent " << que;
      }
      // The line leads back to the device.
      Orden(std::string("identidad 1 ") + kIdentidadPropia);
      Orden("cierra");
    }
    if (std::getenv("SETARA_AZAR_DETALLE")) {
      std::fprintf(stderr, "%s: %s, given %zu/%zu/%zu of %zu/%zu/%zu, warned at read %d/%d/%d of %d, given up %u\n",
                   paso_txt.str().c_str(), r ? "answered" : "failed", dados_[0].size(), dados_[1].size(),
                   dados_[2].size(), generados_[0].size(), generados_[1].size(), generados_[2].size(),
                   ultimo_aviso_[0], ultimo_aviso_[1], ultimo_aviso_[2], lecturas_,
                   RespuestasRendidas(&sesion_.datos_com, 1));
    }
    QuitaFallos();
    // The line's far end takes connections again.
    if (ms_caida > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms_caida));
    // The next question works: with the faults gone, a table read (the
    // link may first need the tries of one failed question to find the
    // device again after a restart or a closed line).
    bool bien = false;
    for (int intento = 0; intento < 3 && !bien; ++intento) bien = PideAcotada(Pregunta::TablaActiva, k);
    EXPECT_TRUE(bien) << "the question after the faults failed";
  }
  // What is left is read until the device holds nothing pending.
  QuitaFallos();
  for (const Clase& k : kClases) {
    SCOPED_TRACE(std::string("seed ") + std::to_string(semilla) + ", the rest of the " + k.nombre);
    bool vacio = false;
    for (int i = 0; i < 6 && !vacio; ++i) {
      const bool r = PideAcotada(Pregunta::Registros, k);
      vacio = Pendientes(k).empty();
      if (std::getenv("SETARA_AZAR_DETALLE")) {
        std::fprintf(stderr, "seed %u, rest of the %s: %s, given %zu of %zu, warned at read %d of %d\n", semilla,
                     k.nombre, r ? "answered" : "failed", dados_[&k - kClases].size(),
                     generados_[&k - kClases].size(), ultimo_aviso_[&k - kClases], lecturas_);
      }
    }
    EXPECT_TRUE(vacio) << "the device still holds pending " << k.nombre;
  }
  // Every record that left the device and never came was said lost by a
  // read at or after the one it left under: of its kind, or one that gave
  // an owed answer up. Each read is judged, not the walk. And a records read
  // said so only where a record of its kind handed out at or before it
  // never came.
  for (const Clase& k : kClases) {
    const std::size_t i = static_cast<std::size_t>(&k - kClases);
    for (const Salida& sal : salidas_[i]) {
      EXPECT_GE(ultimo_aviso_[i], sal.lectura)
          << k.nombre << " record lost with no warning, handed out at read " << sal.lectura << ": " << sal.registro;
    }
    for (const int aviso : avisos_[i]) {
      EXPECT_TRUE(std::any_of(salidas_[i].begin(), salidas_[i].end(),
                              [&](const Salida& sal) { return sal.lectura <= aviso; }))
          << k.nombre << ": read " << aviso << " said records may be lost, and none handed out before it was";
    }
  }
  if (std::getenv("SETARA_AZAR_DETALLE")) std::fprintf(stderr, "seed %u: at most %zu frames a request\n", semilla, max_tramas_);
  Cierra();
}

class AzarEnlaceReleSemilla : public AzarEnlaceRele, public testing::WithParamInterface<uint32_t> {};

TEST_P(AzarEnlaceReleSemilla, RandomQuestionsUnderRandomFaultsLoseNothingUnsaidAndTheNextQuestionWorks) {
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed: " << GetParam();
}

// The same walks over a serial line.
class AzarEnlaceReleSerieSemilla : public AzarEnlaceReleSemilla {};

TEST_P(AzarEnlaceReleSerieSemilla, RandomQuestionsUnderRandomFaultsLoseNothingUnsaidAndTheNextQuestionWorks) {
  serie_ = true;
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed over the serial line: " << GetParam();
}

using prueba::NombreSemilla;
using prueba::SemillasPedidas;

// The same walks over TLS.
class AzarEnlaceReleTlsSemilla : public AzarEnlaceReleSemilla {};

TEST_P(AzarEnlaceReleTlsSemilla, RandomQuestionsUnderRandomFaultsLoseNothingUnsaidAndTheNextQuestionWorks) {
  tls_ = true;
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed over TLS: " << GetParam();
}

// The same walks over prefixed TCP, where at times the line, closed by the
// far end, opens again to another device at the address, and back.
class AzarEnlaceReleOtroSemilla : public AzarEnlaceReleSemilla {};

TEST_P(AzarEnlaceReleOtroSemilla, AnotherDeviceAtTheAddressIsAskedNothingAndTheDeviceBackIsAskedAgain) {
  otro_ = true;
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed with another device: " << GetParam();
}

// The fixed seeds of one of the four groups.
std::vector<uint32_t> Grupo(std::size_t g) {
  std::vector<uint32_t> semillas;
  for (std::size_t i = g; i < std::size(kSemillasFijas); i += 4) semillas.push_back(kSemillasFijas[i]);
  return semillas;
}

INSTANTIATE_TEST_SUITE_P(Fijas, AzarEnlaceReleSemilla, testing::ValuesIn(Grupo(0)), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas1, AzarEnlaceReleSemilla, testing::ValuesIn(Grupo(1)), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas2, AzarEnlaceReleSemilla, testing::ValuesIn(Grupo(2)), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas3, AzarEnlaceReleSemilla, testing::ValuesIn(Grupo(3)), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, AzarEnlaceReleSemilla, testing::ValuesIn(SemillasPedidas()), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas, AzarEnlaceReleSerieSemilla, testing::ValuesIn(kSemillasSerie), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, AzarEnlaceReleSerieSemilla, testing::ValuesIn(SemillasPedidas()), NombreSemilla);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AzarEnlaceReleSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas, AzarEnlaceReleTlsSemilla, testing::ValuesIn(kSemillasTls), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, AzarEnlaceReleTlsSemilla, testing::ValuesIn(SemillasPedidas()), NombreSemilla);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AzarEnlaceReleTlsSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas, AzarEnlaceReleOtroSemilla, testing::ValuesIn(kSemillasOtro), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas1, AzarEnlaceReleOtroSemilla, testing::ValuesIn(kSemillasOtro1), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, AzarEnlaceReleOtroSemilla, testing::ValuesIn(SemillasPedidas()), NombreSemilla);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AzarEnlaceReleSerieSemilla);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AzarEnlaceReleOtroSemilla);

}  // namespace
}  // namespace SETARA_ID_UNICO
