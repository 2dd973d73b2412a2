// A seeded random walk of the program's batch device commands (SENDSETTINGS,
// GETMEAS, SENDCONF), each a whole run of the program against the test
// relay, under faults of every kind placed at a random question or answer
// of the run, one on top of another: answers lost for a while (silent, or
// said lost by the line's prefix), late or spoiled, a device restarting
// (with and without its identification), the far end closing the line,
// a busy link or device, a refusal, another device at the address. Each
// run is judged against the same command's clean run on a fresh device:
// its exit code and result lines claim success only where the device holds
// what the clean run gave it (or the measures were read whole); a run whose
// faults the link absorbs (a few answers to a poll lost, late or spoiled,
// the line closed and opened again at once) is the clean run, lines, exit
// code and device alike, whatever it met; a failure names no reason its faults
// cannot give (a restart, a refusal, a busy device, another device); a
// configuration send the link failed once the device took a file says the
// device may hold the new configuration. And after every run: no question
// goes to another device; a settings send changes the device only with
// every table's values kept; no question goes before a reset after the
// line opened again or the device said it restarted; the run's frames stay
// within its bound; and, the faults taken away, the same command works.
//
// A seed names a whole walk: a failing one is printed and stays in the list
// of fixed walks below. SETARA_SEMILLAS_AZAR=<n> runs n further seeds after
// the fixed ones, from SETARA_PRIMERA_SEMILLA (1000 by default).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/lote.h"
#include "comms/enlace_debido.h"
#include "comms/libCP30.h"
#include "tests/relay/instalacion_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"
#include "tests/support/semillas_azar.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

// The walks CI runs, in two suites whose waits overlap; a seed that once
// failed is kept here. 1003 reopens the line under a settings send and
// leads it to another device under another. 1021: a refusal placed for a
// change order the run never reached was left for the run after it.
// 1044: a table the device answered without its values is named, and the
// send goes on without it. 1047: a configuration send left unfinished by
// a run that failed; the next run's new send, after its reset of the link,
// was taken by the relay as that send's continuation and refused. 1064,
// 1255: the far end closes the line as a settings set's answer goes out
// (the second set, the first): the send stopped, the device without its
// tables, though the device still held the answer for the line opened
// again. 1151: a restart set off by the run's last answer left the device
// silent as the run after the faults opened its session.
const uint32_t kSemillasFijas[] = {1003, 1044, 1064, 1151};
const uint32_t kSemillasFijas1[] = {1021, 1047, 1255};
constexpr int kPasos = 4;

// The device's identification at address 0 (that of its description file)
// and another model's.
const char kIdentidadPropia[] = "05 81 04 00 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const char kIdentidadOtra[] = "05 81 04 00 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 04";

// The line's tries of a frame in a batch run (the installation's default).
constexpr std::size_t kIntentos = 4;
// The tries of a poll on a network line.
constexpr int kIntentosSondeo = 3;

enum class Comando { EnviaAjustes, Medidas, EnviaConfiguracion };
const char* const kNombres[] = {"SENDSETTINGS", "GETMEAS", "SENDCONF"};

struct Ejecucion {
  int codigo = -1;
  std::string salida;
};

// The TypeID of a question the relay logged (after the prefix), or -1 for
// a fixed frame (a reset, a poll) or a note.
int TipoPregunta(const std::string& t) {
  std::vector<uint8_t> b;
  try {
    b = prueba::Bytes(t);
  } catch (const std::invalid_argument&) {
    return -1;
  }
  if (b.size() > 10 && b[0] != 0x10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);
  return b.size() > 6 && b[0] == 0x68 ? b[6] : -1;
}

bool EsNota(const std::string& t) {
  return t == "CONEXION" || t == "REINICIO DICHO" || t.rfind("IDENTIDAD ", 0) == 0;
}

// The lines of a result file without their CR LF.
std::vector<std::string> Lineas(const fs::path& path) {
  std::vector<std::string> lineas;
  if (!fs::exists(path)) return lineas;
  const std::string t = prueba::LeeFichero(path);
  for (std::size_t inicio = 0; inicio < t.size();) {
    std::size_t fin = t.find("\r\n", inicio);
    if (fin == std::string::npos) fin = t.size();
    lineas.push_back(t.substr(inicio, fin - inicio));
    inicio = fin + 2;
  }
  return lineas;
}

using prueba::ValoresDelFichero;

// What a run left: its code and lines, the kept file's values, and what the
// device holds that the command changes (the zones' images of the four
// tables, the configuration files received).
struct Resultado {
  int codigo = -1;
  std::vector<std::string> lineas;
  std::vector<std::string> guardado;
  std::vector<std::string> estado;
  std::vector<std::string> tramas;  // the relay's registro of the run, notes included
};

// A clean run of a command on a fresh device: what it leaves, what the
// device held before it, and the TypeIDs of its questions in order.
struct Referencia {
  Resultado limpio;
  std::vector<std::string> inicial;
  std::vector<int> preguntas;
  std::size_t tramas = 0;
};

class LoteAzar : public prueba::PruebaConEntorno, public testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    trabajo_ = dir() / "trabajo";
    fs::create_directories(trabajo_);
    fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  }
  void TearDown() override {
    rele_.reset();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  // Runs the program with "-app cli" and the arguments in `trabajo_`, with a
  // private home, no display, the sanitizers' settings passed through.
  Ejecucion Ejecuta(const std::vector<std::string>& argumentos) {
    std::vector<std::string> args = {SETARA_PROGRAMA, "-app", "cli"};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    std::vector<std::string> entorno = prueba::EntornoLote(cfg_->Home());
    const fs::path salida = dir() / "salida.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> a, e;
      for (auto& s : args) a.push_back(s.data());
      for (auto& s : entorno) e.push_back(s.data());
      a.push_back(nullptr);
      e.push_back(nullptr);
      const int fd = ::open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || ::chdir(trabajo_.c_str()) != 0) ::_exit(126);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execve(a[0], a.data(), e.data());
      ::_exit(127);
    }
    Ejecucion r;
    // A batch run never waits for anybody: its waits are bounded by the
    // line's tries; one still running after this long is a fault.
    const std::optional<int> estado = prueba::EsperaProceso(pid, std::chrono::seconds(150));
    if (!estado) ADD_FAILURE() << "the batch run did not end";
    r.codigo = estado && WIFEXITED(*estado) ? WEXITSTATUS(*estado) : -1;
    r.salida = prueba::LeeFichero(salida);
    return r;
  }

  // A fresh relay playing the sample line protection at address 0, saying
  // in its registro where a line was opened, a restart said and an
  // identification changed; the installation pointing at it, its wait for
  // an answer 1,000 ms.
  void NuevoRele() {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "0");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("notas"));
    ASSERT_TRUE(rele_->Orden("equipo 0 " + kDatos + "/rele/sesion_LPDF7200.txt"));
    sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), trabajo_);
    std::string instalacion = prueba::LeeFichero(sbs_);
    const std::size_t espera = instalacion.find(", 2000 #");
    ASSERT_NE(espera, std::string::npos);
    instalacion.replace(espera, 8, ", 1000 #");
    prueba::EscribeFichero(sbs_, instalacion);
  }

  std::string Pregunta(const std::string& orden) {
    const std::string r = rele_->Pregunta(orden);
    return r.rfind("ESTADO ", 0) == 0 ? r.substr(7) : r;
  }

  // What the device holds that the command changes.
  std::vector<std::string> Estado(Comando c) {
    std::vector<std::string> v;
    if (c == Comando::EnviaAjustes) {
      for (int t = 1; t <= 4; ++t) v.push_back(Pregunta("estado 0 imagen 2 " + std::to_string(t) + " 1 0"));
    } else if (c == Comando::EnviaConfiguracion) {
      for (int inf : {11, 12}) v.push_back(Pregunta("estado 0 recibido " + std::to_string(inf)));
    }
    return v;
  }

  Resultado Corre(Comando c) {
    fs::remove(trabajo_ / "res.txt");
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"-CMD", kNombres[static_cast<int>(c)], "-COMMSFILE", sbs_.string()};
    if (c == Comando::EnviaAjustes) {
      args.insert(args.end(), {"-SETTINGSFILE", (trabajo_ / "dos_tablas.xml").string()});
    } else if (c == Comando::Medidas) {
      args.insert(args.end(), {"-MEASURES", kDatos + "/medidas/medidas_LPDF7200.txt"});
    } else {
      args.insert(args.end(), {"-CONFFILE", "NUEVA.CPT"});
    }
    args.insert(args.end(), {"-R", "res.txt"});
    rele_->Registro();
    const Ejecucion e = Ejecuta(args);
    Resultado r;
    r.codigo = e.codigo;
    r.lineas = Lineas(trabajo_ / "res.txt");
    const fs::path anterior = trabajo_ / "dos_tablas_anterior.xml";
    if (fs::exists(anterior)) r.guardado = ValoresDelFichero(prueba::LeeFichero(anterior));
    // Every answer the relay made has gone out (or been dropped) before
    // its state is read.
    EXPECT_TRUE(rele_->EsperaSalida(30000));
    r.estado = Estado(c);
    r.tramas = rele_->Registro();
    salida_ = e.salida;
    return r;
  }

  const Referencia& ReferenciaDe(Comando c) {
    auto i = referencias_.find(c);
    if (i != referencias_.end()) return i->second;
    Referencia& ref = referencias_[c];
    NuevoRele();
    ref.inicial = Estado(c);
    ref.limpio = Corre(c);
    EXPECT_EQ(ref.limpio.codigo, kSalidaLoteBien) << salida_;
    for (const std::string& t : ref.limpio.tramas) {
      if (!EsNota(t)) ++ref.tramas;
      if (TipoPregunta(t) >= 0) ref.preguntas.push_back(TipoPregunta(t));
    }
    EXPECT_FALSE(ref.preguntas.empty());
    return ref;
  }

  void Camina(uint32_t semilla);

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  fs::path trabajo_;
  fs::path sbs_;
  std::unique_ptr<ReleProceso> rele_;
  std::map<Comando, Referencia> referencias_;
  std::string salida_;  // the last run's standard output and error
};

// The answers a fault costs the link where the tries of a poll (three on a
// network line) absorb it: the far end closing the line, taken again at
// once (the frame in flight lost with it: what the device took is polled
// for on the line opened again); a few answers to polls lost, said lost,
// late or spoiled (placed at a message the device hands out, or spoiling
// only answers that carry data). -1 for a fault that may make a run fail by
// itself: anything at the confirmation of a question (a network line tries
// a send once; at once, that is the opening's reset), a long silence, a
// restart, a line down for a while, a busy link or device (a settings set
// answered busy was not taken), a refusal, another device.
int CosteAbsorbible(const std::string& fallo) {
  if (fallo == "cierra") return 1;
  std::istringstream in(fallo);
  std::string donde;
  in >> donde;
  if (donde != "tras" && donde != "trasmensaje") return -1;
  std::string dir, tipo, k, verbo;
  in >> dir >> tipo >> k >> verbo >> std::ws;
  std::string resto;
  std::getline(in, resto);
  if (verbo == "cierra") return resto.empty() ? 1 : -1;
  const bool mensaje = donde == "trasmensaje";
  if (mensaje && verbo == "retardo") return resto == "1500 1" ? 1 : -1;
  const bool perdidas =
      verbo == "silencio" || verbo == "checksum" || verbo == "checksumdatos" || verbo == "sinrespuesta";
  if ((mensaje && perdidas) || verbo == "checksumdatos") {
    const int n = std::atoi(resto.c_str());
    return n > 0 && n <= 2 ? n : -1;
  }
  return -1;
}

// What a fault does: its relay command without the place that sets it off
// ("tras ...", "trasmensaje ...").
std::string QueHace(const std::string& fallo) {
  std::istringstream in(fallo);
  std::string palabra;
  in >> palabra;
  if (palabra != "tras" && palabra != "trasmensaje") return fallo;
  std::string dir, tipo, k;
  in >> dir >> tipo >> k >> std::ws;
  std::string resto;
  std::getline(in, resto);
  return resto;
}

// A fault, as the relay's command that makes it: at once, when the device
// takes the k-th question of a TypeID of the run, or before it hands out
// the k-th message of an answer of a TypeID. Empty: none.
std::string Fallo(std::mt19937& azar, const std::vector<int>& preguntas) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  // Where: a question of the clean run.
  const std::size_t i = static_cast<std::size_t>(entre(0, static_cast<int>(preguntas.size()) - 1));
  const int tipo = preguntas[i];
  const int k = static_cast<int>(std::count(preguntas.begin(), preguntas.begin() + static_cast<std::ptrdiff_t>(i) + 1, tipo));
  std::string que;
  switch (entre(0, 12)) {
    case 0: que = "silencio " + std::to_string(entre(1, 3)); break;
    case 1: que = "silencio " + std::to_string(entre(4, 12)); break;
    case 2: que = "sinrespuesta " + std::to_string(entre(1, 40)); break;
    case 3: que = "retardo 1500 1"; break;
    case 4: que = "checksum " + std::to_string(entre(1, 3)); break;
    case 5: que = "checksumdatos " + std::to_string(entre(1, 20)); break;
    case 6: que = "reinicia 0 0 0"; break;
    case 7: que = "reinicia 0 0 0 identifica"; break;
    case 8: que = entre(0, 1) ? "reinicia 0 300 1" : "reinicia 0 700 0 identifica"; break;
    case 9: que = entre(0, 1) ? "cierra" : "cierra 300"; break;
    case 10: que = entre(0, 1) ? "ocupado " + std::to_string(entre(1, 3)) : "ocupadoequipo 0 " + std::to_string(entre(1, 3)); break;
    case 11: {
      // A refusal of the question's TypeID, with a code the device gives it.
      const std::map<int, std::vector<int>> codigos = {{65, {204, 209}}, {67, {40}}, {120, {40}}, {180, {203, 204}}};
      const auto c = codigos.find(tipo);
      if (c == codigos.end()) return "";
      return "rechaza 0 " + std::to_string(tipo) + " " +
             std::to_string(c->second[static_cast<std::size_t>(entre(0, static_cast<int>(c->second.size()) - 1))]) + " 1";
    }
    default: return "";
  }
  // The answers of a settings read are ASDU 65, those of the others of
  // their question's TypeID.
  switch (entre(0, 2)) {
    case 0: return que;
    case 1: return "tras 0 " + std::to_string(tipo) + " " + std::to_string(k) + " " + que;
    default: return "trasmensaje 0 " + std::to_string(tipo == 67 ? 65 : tipo) + " " + std::to_string(k) + " " + que;
  }
}

void LoteAzar::Camina(uint32_t semilla) {
  std::mt19937 azar(semilla);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  for (int paso = 0; paso < kPasos && !HasFailure(); ++paso) {
    const Comando c = static_cast<Comando>(entre(0, 2));
    const Referencia& ref = ReferenciaDe(c);
    if (HasFailure()) return;
    std::vector<std::string> fallos;
    for (int n = entre(1, 2); n > 0; --n) {
      const std::string f = Fallo(azar, ref.preguntas);
      if (!f.empty()) fallos.push_back(f);
    }
    // Another device at the address: at a question of the run the line
    // closes and, opened again, leads to another model.
    const bool otro = entre(0, 4) == 0;
    if (otro) {
      const std::size_t i = static_cast<std::size_t>(entre(0, static_cast<int>(ref.preguntas.size()) - 1));
      const int tipo = ref.preguntas[i];
      const auto k = std::count(ref.preguntas.begin(), ref.preguntas.begin() + static_cast<std::ptrdiff_t>(i) + 1, tipo);
      const std::string donde = "tras 0 " + std::to_string(tipo) + " " + std::to_string(k) + " ";
      fallos.push_back(donde + "identidad 0 " + kIdentidadOtra);
      fallos.push_back(donde + "cierra");
    }
    std::ostringstream paso_txt;
    paso_txt << "seed " << semilla << ", step " << paso << ": " << kNombres[static_cast<int>(c)];
    for (const std::string& f : fallos) paso_txt << ", " << f;
    SCOPED_TRACE(paso_txt.str());
    NuevoRele();
    if (HasFatalFailure()) return;
    for (const std::string& f : fallos) ASSERT_TRUE(rele_->Orden(f)) << f;
    const auto inicio = std::chrono::steady_clock::now();
    const Resultado r = Corre(c);
    if (std::getenv("SETARA_AZAR_DETALLE")) {
      std::fprintf(stderr, "%s: exit %d in %.1f s, %zu frames (clean %zu), lines:", paso_txt.str().c_str(), r.codigo,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
                   std::count_if(r.tramas.begin(), r.tramas.end(), [](const std::string& t) { return !EsNota(t); }),
                   ref.tramas);
      for (const std::string& l : r.lineas) std::fprintf(stderr, " [%s]", l.c_str());
      std::fprintf(stderr, "\n");
    }
    EXPECT_TRUE(r.codigo == kSalidaLoteBien || r.codigo == kSalidaLoteFallo) << r.codigo << "\n" << salida_;
    // Success is claimed only where it is so: the lines of a clean run and
    // the device holding what a clean run gives it; a failure says so in
    // its lines.
    // A table whose values the device itself did not give (it answered
    // their read without them) is named so, and the send goes on without
    // it: those lines come before a success's.
    const std::string no_dado = ": the device did not give its value";
    std::vector<std::string> sin_avisos = r.lineas;
    std::erase_if(sin_avisos, [&](const std::string& l) {
      return (l.rfind("Not kept: ", 0) == 0 && l.size() > no_dado.size() &&
              l.compare(l.size() - no_dado.size(), no_dado.size(), no_dado) == 0) ||
             l.rfind("Not every value the send replaces is kept; missing: ", 0) == 0;
    });
    if (r.codigo == kSalidaLoteBien) {
      EXPECT_EQ(sin_avisos, ref.limpio.lineas) << "a run that claims success";
      EXPECT_EQ(r.estado, ref.limpio.estado) << "a run that claims success left the device without what it sent";
    } else {
      EXPECT_NE(r.lineas, ref.limpio.lineas) << "a failed run whose lines are those of a success";
      EXPECT_EQ(std::count(r.lineas.begin(), r.lineas.end(), "[0] OK"), 0) << testing::PrintToString(r.lineas);
    }
    // Judged against the clean run: faults the link's tries absorb leave
    // the run as it is without them, its lines, its exit code and what the
    // device holds (a change order whose answer came on the line opened
    // again is no table unknown, nor a send stopped).
    int coste = 0;
    for (const std::string& f : fallos) {
      const int c = CosteAbsorbible(f);
      coste = c < 0 || coste < 0 ? -1 : coste + c;
    }
    if (!otro && coste >= 0 && coste < kIntentosSondeo) {
      EXPECT_EQ(r.codigo, kSalidaLoteBien) << "faults the tries absorb failed the run\n"
                                            << testing::PrintToString(r.lineas) << "\n"
                                            << salida_;
      EXPECT_EQ(sin_avisos, ref.limpio.lineas) << "faults the tries absorb changed the run's lines";
      EXPECT_EQ(r.estado, ref.limpio.estado) << "faults the tries absorb left the device otherwise than the clean run";
    }
    // A failure's reason is one its faults can give.
    auto hay = [&](std::initializer_list<const char*> verbos) {
      return std::any_of(fallos.begin(), fallos.end(), [&](const std::string& f) {
        const std::string que = QueHace(f);
        return std::any_of(verbos.begin(), verbos.end(),
                           [&](const char* v) { return que.rfind(std::string(v) + " ", 0) == 0; });
      });
    };
    auto dice = [&](const char* texto) {
      return std::any_of(r.lineas.begin(), r.lineas.end(),
                         [&](const std::string& l) { return l.find(texto) != std::string::npos; });
    };
    EXPECT_TRUE(!dice("restarted") || hay({"reinicia"}))
        << "a restart no fault made\n" << testing::PrintToString(r.lineas);
    // A connection refused is a line down for a while; the device's own
    // refusal is a fault of its own.
    const bool conexion_rehusada = dice("Connection refused");
    EXPECT_TRUE(!conexion_rehusada || hay({"cierra"})) << "a connection refused no fault made\n"
                                                       << testing::PrintToString(r.lineas);
    const bool rehusada = std::any_of(r.lineas.begin(), r.lineas.end(), [](const std::string& l) {
      const std::string conexion = "Connection ";
      for (std::size_t en = l.find("refused"); en != std::string::npos; en = l.find("refused", en + 1)) {
        if (en < conexion.size() || l.compare(en - conexion.size(), conexion.size(), conexion) != 0) return true;
      }
      return false;
    });
    EXPECT_TRUE(!rehusada || hay({"rechaza"})) << "a refusal no fault made\n" << testing::PrintToString(r.lineas);
    EXPECT_TRUE(!dice("busy") || hay({"ocupado", "ocupadoequipo"}))
        << "a busy device no fault made\n" << testing::PrintToString(r.lineas);
    EXPECT_TRUE(!dice("another device") || otro) << "another device no fault put there\n"
                                                 << testing::PrintToString(r.lineas);
    // A configuration send the link failed once the device took one of its
    // files says the device may hold the new configuration.
    if (c == Comando::EnviaConfiguracion && r.codigo != kSalidaLoteBien && r.estado != ref.inicial &&
        dice("Configuration send failed: ")) {
      EXPECT_TRUE(dice("; the device may hold the new configuration"))
          << "a configuration send failed with a file taken, not said\n" << testing::PrintToString(r.lineas);
    }
    // A settings send changes the device only with every table's values
    // kept first, as a clean run keeps them; and whole tables only.
    if (c == Comando::EnviaAjustes) {
      for (std::size_t t = 0; t < r.estado.size(); ++t) {
        EXPECT_TRUE(r.estado[t] == ref.inicial[t] || r.estado[t] == ref.limpio.estado[t]) << "table " << t + 1;
      }
      if (r.estado != ref.inicial) {
        for (const std::string& v : ref.limpio.guardado) {
          if (std::find(r.guardado.begin(), r.guardado.end(), v) != r.guardado.end()) continue;
          // "15/2=0.42": setting 15, table 2.
          const std::string tabla = v.substr(v.find('/') + 1, v.find('=') - v.find('/') - 1);
          const std::string dicho = ", table " + tabla + no_dado;
          EXPECT_TRUE(std::any_of(r.lineas.begin(), r.lineas.end(),
                                  [&](const std::string& l) { return l.find(dicho) != std::string::npos; }))
              << "a send with a table not kept: " << v << "\n" << testing::PrintToString(r.lineas);
        }
      }
    }
    // No question before the reset owed after the line opened again or a
    // restart said; none at all to another device.
    prueba::VigiaReset vigia;
    for (const std::string& f : vigia.Mira(r.tramas)) ADD_FAILURE() << f << "\n" << testing::PrintToString(r.tramas);
    bool ajeno = false;
    for (const std::string& t : r.tramas) {
      if (t.rfind("IDENTIDAD ", 0) == 0) ajeno = true;
      if (ajeno && TipoPregunta(t) >= 0) ADD_FAILURE() << "another device was asked: " << t;
    }
    // The run's frames within its bound: each frame of a clean run tried
    // the line's tries, a question's busy tries, the polls of an answer
    // owed up to where it is given up, the restarts a question may meet.
    const std::size_t tramas =
        static_cast<std::size_t>(std::count_if(r.tramas.begin(), r.tramas.end(), [](const std::string& t) { return !EsNota(t); }));
    const std::size_t cota = static_cast<std::size_t>(MAX_REINICIOS_PREGUNTA + 1) *
                             (2 * kIntentos * ref.tramas + ref.preguntas.size() * MAX_INTENTOS_CONJUNTO_AJUSTES +
                              MAX_SONDEOS_MISMO_FCB + MAX_SONDEOS_SILENCIO_DEBIDA);
    EXPECT_LE(tramas, cota) << "a run sent more frames than its bound";
    // The faults taken away and the device back, the same command works.
    // A refusal the run never reached goes too, and a restart the run left
    // the device silent in ends (the run's opening tries its reset once).
    for (const char* f : {"sintras", "reinicia 0 0 0", "silencio 0", "sinrespuesta 0", "checksum 0", "checksumdatos 0",
                          "ocupado 0", "retardo 0 0", "ocupadoequipo 0 0", "rechaza 0 65 0 0", "rechaza 0 67 0 0",
                          "rechaza 0 120 0 0", "rechaza 0 180 0 0"}) {
      ASSERT_TRUE(rele_->Orden(f)) << f;
    }
    ASSERT_TRUE(rele_->Orden(std::string("identidad 0 ") + kIdentidadPropia));
    ASSERT_TRUE(rele_->EsperaSalida(30000));
    const Resultado despues = Corre(c);
    EXPECT_EQ(despues.codigo, kSalidaLoteBien) << "the run after the faults failed\n" << salida_;
    EXPECT_EQ(despues.lineas, ref.limpio.lineas) << "the run after the faults";
    EXPECT_EQ(despues.estado, ref.limpio.estado) << "the run after the faults";
  }
}

TEST_P(LoteAzar, RandomCommandsUnderRandomFaultsClaimOnlyWhatTheyDidAndTheNextRunWorks) {
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed: " << GetParam();
}

using prueba::NombreSemilla;
using prueba::SemillasPedidas;

INSTANTIATE_TEST_SUITE_P(Fijas, LoteAzar, testing::ValuesIn(kSemillasFijas), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Fijas1, LoteAzar, testing::ValuesIn(kSemillasFijas1), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, LoteAzar, testing::ValuesIn(SemillasPedidas()), NombreSemilla);

}  // namespace
}  // namespace SETARA_ID_UNICO
