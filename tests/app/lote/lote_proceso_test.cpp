// The program run as a batch command ("Setara -app cli ..."), a process of
// its own with a private home and no display, as a script runs it: what it
// writes to the result file, what its trace shows, its exit code; the device
// commands against the test relay.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/resource.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/lote.h"
#include "core/ExceptionAttacher.h"
#include "core/TarsyCfg.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/libs/fichero/fichero_prueba.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/reenviador.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

struct Ejecucion {
  int codigo = -1;
  int senal = 0;  // the signal that ended it, 0 when it exited
  std::string salida;  // its standard output and error
  std::string tubo;    // its standard output, when it went into a pipe
  std::string estandar;  // its standard output, when it went into a file of its own
};

// The TypeID of the question a frame the relay logged carries (after the
// prefix), or -1 for a fixed frame (a reset, a poll).
int TipoPregunta(const std::string& t) {
  std::vector<int> b;
  std::istringstream in(t);
  for (std::string octeto; in >> octeto;) {
    if (octeto.size() != 2 || !std::isxdigit(static_cast<unsigned char>(octeto[0])) ||
        !std::isxdigit(static_cast<unsigned char>(octeto[1]))) {
      return -1;
    }
    b.push_back(std::stoi(octeto, nullptr, 16));
  }
  if (b.size() > 10 && b[0] != 0x10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);  // the prefix
  return b.size() > 6 && b[0] == 0x68 ? b[6] : -1;
}

class LoteProceso : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    trabajo_ = dir() / "trabajo";
    fs::create_directories(trabajo_);
  }
  void TearDown() override {
    rele_.reset();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  const fs::path& Home() const { return cfg_->Home(); }
  // The program's work folder and main trace in the private home.
  fs::path Tmp() const { return cfg_->cfg().GetPathTmp(); }
  std::string Traza() const {
    const fs::path t = cfg_->cfg().GetPathTraceLog();
    return fs::exists(t) ? prueba::LeeFichero(t) : std::string();
  }

  // Runs the program with "-app cli" and the arguments from the folder
  // `trabajo_`, with an environment of its own: the private home, no display
  // and no Qt platform chosen; the sanitizers' settings pass through.
  Ejecucion Ejecuta(const std::vector<std::string>& argumentos) {
    std::vector<std::string> args = {SETARA_PROGRAMA};
    if (!ventana_) args.insert(args.end(), {"-app", "cli"});
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    std::vector<std::string> entorno = prueba::EntornoLote(Home());
    // A setting of the test's replaces the one passed through.
    for (const std::string& extra : entorno_extra_) {
      const std::string nombre = extra.substr(0, extra.find('=') + 1);
      std::erase_if(entorno, [&](const std::string& v) { return v.rfind(nombre, 0) == 0; });
      entorno.push_back(extra);
    }
    const fs::path salida = dir() / "salida.txt";
    int tubo[2] = {-1, -1};
    if (salida_tubo_ && ::pipe2(tubo, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe: " << std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A file size limit stands in for a full disk, as a user's shell sets
      // it (ulimit -f): the program meets SIGXFSZ at its default.
      if (limite_fichero_ > 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limite = {limite_fichero_, limite_fichero_};
        ::setrlimit(RLIMIT_FSIZE, &limite);
      }
      if (umask_ >= 0) ::umask(static_cast<mode_t>(umask_));
      // The program meets a closed pipe as a user's shell starts it.
      ::signal(SIGPIPE, SIG_DFL);
      sigset_t ninguna;
      sigemptyset(&ninguna);
      ::sigprocmask(SIG_SETMASK, &ninguna, nullptr);
      std::vector<char*> a, e;
      for (auto& s : args) a.push_back(s.data());
      for (auto& s : entorno) e.push_back(s.data());
      a.push_back(nullptr);
      e.push_back(nullptr);
      const int fd = ::open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || ::chdir(trabajo_.c_str()) != 0) ::_exit(126);
      if (fuera_de_los_grupos_ && !prueba::HazteUsuarioFueraDeLosGrupos()) ::_exit(126);
      const int estandar =
          salida_estandar_.empty() ? fd : ::open(salida_estandar_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(tubo[1] >= 0 ? tubo[1] : estandar, 1);
      ::dup2(fd, 2);
      if (entrada_ >= 0) ::dup2(entrada_, 0);
      ::execve(a[0], a.data(), e.data());
      ::_exit(127);
    }
    Ejecucion r;
    if (tubo[1] >= 0) {
      ::close(tubo[1]);
      ::fcntl(tubo[0], F_SETFL, O_NONBLOCK);
    }
    // What the run writes into the pipe, taken as it comes: a full pipe
    // would hold the run up.
    auto lee_tubo = [&] {
      char bloque[4096];
      for (ssize_t n = 0; tubo[0] >= 0 && (n = ::read(tubo[0], bloque, sizeof bloque)) > 0;) {
        r.tubo.append(bloque, static_cast<std::size_t>(n));
      }
    };
    // A batch run never waits for anybody; one that has not ended by then is a fault.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int estado = 0;
    bool observado = false;
    while (::waitpid(pid, &estado, WNOHANG) == 0) {
      lee_tubo();
      if (observa_ && !observado) observado = observa_(pid);
      if (std::chrono::steady_clock::now() > limite) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
        ADD_FAILURE() << "the batch run did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    lee_tubo();
    if (tubo[0] >= 0) ::close(tubo[0]);
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.senal = WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    r.salida = prueba::LeeFichero(salida);
    if (!salida_estandar_.empty()) r.estandar = prueba::LeeFichero(salida_estandar_);
    return r;
  }

  // The program started as a user starts its window, on no display, and
  // ended once its first dialog or box is painted (the login, or a box that
  // tells of a file): what it said on its way there.
  Ejecucion ArrancaVentanaHastaSuDialogo() {
    ventana_ = true;
    entorno_extra_ = {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.widgets.painting=true"};
    const fs::path salida = dir() / "salida.txt";
    observa_ = [&](pid_t pid) {
      const std::string texto = fs::exists(salida) ? prueba::LeeFichero(salida) : std::string();
      const std::size_t pintado = texto.find("Flushing QRegion");
      if (pintado == std::string::npos || (texto.find(" of QDialog(", pintado) == std::string::npos &&
                                           texto.find(" of QMessageBox(", pintado) == std::string::npos)) {
        return false;
      }
      ::kill(pid, SIGKILL);
      return true;
    };
    fs::remove(salida);
    Ejecucion e = Ejecuta({});
    observa_ = nullptr;
    entorno_extra_.clear();
    ventana_ = false;
    return e;
  }

  // The questions (their TypeIDs) of a clean run of `ejecuta`, in order,
  // once the device holds what the command gives it (the first run gives
  // it), with that run's result lines in `lineas`.
  template <typename F>
  std::vector<int> PreguntasDeEjecucionLimpia(F ejecuta, std::vector<std::string>* lineas) {
    EXPECT_EQ(ejecuta().codigo, kSalidaLoteBien);
    rele_->Registro();
    EXPECT_EQ(ejecuta().codigo, kSalidaLoteBien);
    *lineas = Lineas(trabajo_ / "res.txt");
    std::vector<int> preguntas;
    for (const std::string& t : rele_->Registro()) {
      if (TipoPregunta(t) >= 0) preguntas.push_back(TipoPregunta(t));
    }
    return preguntas;
  }

  // The lines of a result file without their CR LF.
  static std::vector<std::string> Lineas(const fs::path& path) {
    std::vector<std::string> lineas;
    if (!fs::exists(path)) return lineas;
    const std::string t = prueba::LeeFichero(path);
    std::size_t inicio = 0;
    while (inicio < t.size()) {
      std::size_t fin = t.find("\r\n", inicio);
      if (fin == std::string::npos) fin = t.size();
      lineas.push_back(t.substr(inicio, fin - inicio));
      inicio = fin + 2;
    }
    return lineas;
  }

  // The relay playing the sample line protection at address 0, the address
  // a batch run opens, and the sample installation pointing at it.
  // Lines of its own after the sample device's description, when given.
  fs::path ReleConEquipo(const std::string& lineas = "") {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "0");
    EXPECT_TRUE(rele_->Listo());
    std::string descripcion = kDatos + "/rele/sesion_LPDF7200.txt";
    if (!lineas.empty()) {
      descripcion = (dir() / "sesion_propia.txt").string();
      prueba::EscribeFichero(descripcion, "incluye " + kDatos + "/rele/sesion_LPDF7200.txt\n" + lineas + "\n");
    }
    EXPECT_TRUE(rele_->Orden("equipo 0 " + descripcion));
    return prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), trabajo_);
  }

  // A pseudo-terminal whose far end becomes the runs' standard input;
  // returns the near end, or -1.
  int AbreTerminal() {
    const int maestro = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (maestro < 0 || ::grantpt(maestro) != 0 || ::unlockpt(maestro) != 0) {
      if (maestro >= 0) ::close(maestro);
      return -1;
    }
    entrada_ = ::open(::ptsname(maestro), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (entrada_ < 0) {
      ::close(maestro);
      return -1;
    }
    return maestro;
  }

  void CierraTerminal(int maestro) {
    ::close(entrada_);
    entrada_ = -1;
    ::close(maestro);
  }

  // Watches the run until its password prompt is on the terminal and the
  // echo is off, the program about to read; then does what is given.
  std::function<bool(pid_t)> AlPedirClave(int maestro, std::function<bool(pid_t)> accion) {
    return [this, maestro, accion](pid_t pid) {
      char bloque[512];
      pollfd p{maestro, POLLIN, 0};
      if (::poll(&p, 1, 0) != 1 || ::read(maestro, bloque, sizeof bloque) <= 0) return false;
      termios t{};
      if (::tcgetattr(entrada_, &t) != 0 || (t.c_lflag & ECHO) != 0) return false;
      accion(pid);
      return true;
    };
  }

  // A TLS relay at address 0 certified by that certificate and key (its
  // further arguments after them), and the sample TLS installation pointing
  // at it; the installation's side file in `lado`. Empty when the relay did
  // not start.
  fs::path ReleTls(const std::string& cert, const std::string& clave, const std::vector<std::string>& mas,
                   fs::path* lado) {
    std::vector<std::string> extra = {"--tls", "--cert", cert, "--key", clave};
    extra.insert(extra.end(), mas.begin(), mas.end());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "0", extra);
    if (!rele_->Listo()) return {};
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_tls_rele.sbs", rele_->puerto(), trabajo_);
    *lado = sbs;
    lado->replace_extension(".tls");
    return sbs;
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  fs::path trabajo_;
  std::unique_ptr<ReleProceso> rele_;
  rlim_t limite_fichero_ = 0;  // the runs' file size limit; 0: none
  bool salida_tubo_ = false;   // the runs' standard output is a pipe of the test's
  fs::path salida_estandar_;   // else a file its standard output is added to (>>)
  int umask_ = -1;             // the runs' umask; -1: the test's own
  bool fuera_de_los_grupos_ = false;  // the runs as a user outside the files' groups
  // Looks at the running program until it returns true.
  std::function<bool(pid_t)> observa_;
  // The program started without "-app cli", as a user starts its window.
  bool ventana_ = false;
  // Settings of the runs' environment beside their own ("NAME=value").
  std::vector<std::string> entorno_extra_;
  // The runs' standard input; -1: the test's own.
  int entrada_ = -1;
};

// Whether a thread of the program (not the test's own fork before it
// starts it) waits in a write to its descriptor of the FIFO.
bool EscribeEnFifo(pid_t pid, const fs::path& fifo) {
  std::error_code ec;
  const std::string base = "/proc/" + std::to_string(pid);
  if (fs::read_symlink(base + "/exe", ec) != fs::path(SETARA_PROGRAMA)) return false;
  std::vector<long> descriptores;
  for (const auto& f : fs::directory_iterator(base + "/fd", ec)) {
    std::error_code ec_enlace;
    if (fs::read_symlink(f.path(), ec_enlace) == fifo) descriptores.push_back(std::stol(f.path().filename()));
  }
  bool escribiendo = false;
  for (const auto& t : fs::directory_iterator(base + "/task", ec)) {
    long llamada = -1;
    unsigned long primero = 0;
    const std::string texto = prueba::LeeFichero(t.path() / "syscall");
    if (std::sscanf(texto.c_str(), "%ld %lx", &llamada, &primero) != 2 || llamada != SYS_write) continue;
    escribiendo = escribiendo || std::count(descriptores.begin(), descriptores.end(), static_cast<long>(primero)) > 0;
  }
  return escribiendo;
}

// A FIFO made at a path, with a reader of the test's and its pipe full: the
// first line a run writes to it waits in its write, whatever the machine's
// pace, until the reader leaves.
class FifoLlena {
 public:
  explicit FifoLlena(const fs::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    lector_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    lleno_ = lector_ < 0 ? -1 : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string bloque(4096, 'z');
    while (lleno_ >= 0 && ::write(lleno_, bloque.data(), bloque.size()) > 0) {
    }
    lista_ = lleno_ >= 0 && errno == EAGAIN;
  }
  ~FifoLlena() {
    Deja();
    if (lleno_ >= 0) ::close(lleno_);
  }
  FifoLlena(const FifoLlena&) = delete;
  FifoLlena& operator=(const FifoLlena&) = delete;
  bool Lista() const { return lista_; }
  // What watches a run (LoteProceso::observa_): once the run's first line
  // waits in its write, the reader leaves.
  std::function<bool(pid_t)> DejaAlEscribir() {
    return [this](pid_t pid) {
      if (!EscribeEnFifo(pid, path_)) return false;
      Deja();
      dejada_ = true;
      return true;
    };
  }
  bool Dejada() const { return dejada_; }

 private:
  void Deja() {
    if (lector_ >= 0) ::close(lector_);
    lector_ = -1;
  }

  fs::path path_;
  int lector_ = -1;
  int lleno_ = -1;
  bool lista_ = false;
  bool dejada_ = false;
};

// The arguments of a process as /proc shows them to every user.
std::vector<std::string> ArgumentosVisibles(pid_t pid) {
  const std::string linea = prueba::LeeFichero("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> argumentos;
  for (std::size_t inicio = 0; inicio < linea.size();) {
    const std::size_t fin = std::min(linea.find('\0', inicio), linea.size());
    argumentos.push_back(linea.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  return argumentos;
}

TEST_F(LoteProceso, WithoutROptionTheLinesGoToResultadoInTheWorkFolderReplacingAnOldOne) {
  fs::create_directories(Tmp());
  prueba::EscribeFichero(Tmp() / "Resultado.txt", "[0] OK\r\nde otra vez\r\n");
  const Ejecucion e = Ejecuta({"-CMD", "GETFILESET"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_EQ(Lineas(Tmp() / "Resultado.txt"), std::vector<std::string>{"[31] missing input parameters"});
  // Nothing lands in the caller's folder, the trace neither.
  EXPECT_TRUE(fs::is_empty(trabajo_));
  const std::string traza = Traza();
  EXPECT_NE(traza.find("Fichero de resultados: " + (Tmp() / "Resultado.txt").string()), std::string::npos);
  // The per-process trace is merged into the main one and gone.
  EXPECT_NE(traza.find("Fin del comando: fallo"), std::string::npos);
  for (const auto& f : fs::directory_iterator(Tmp())) {
    EXPECT_EQ(f.path().filename().string().rfind("_Tracelog", 0), std::string::npos) << f.path();
  }

  // An empty -R is no result file either; and one that names a folder never
  // deletes it.
  fs::remove(Tmp() / "Resultado.txt");
  EXPECT_EQ(Ejecuta({"-CMD", "GETFILESET", "-R", ""}).codigo, kSalidaLoteFallo);
  EXPECT_EQ(Lineas(Tmp() / "Resultado.txt"), std::vector<std::string>{"[31] missing input parameters"});
  fs::create_directories(trabajo_ / "carpeta");
  EXPECT_EQ(Ejecuta({"-CMD", "GETFILESET", "-R", "carpeta"}).codigo, kSalidaLoteFallo);
  EXPECT_TRUE(fs::is_directory(trabajo_ / "carpeta"));
}

TEST_F(LoteProceso, SettingsFileCommandsRefusedBeforeTheySeeAModel) {
  prueba::EscribeFichero(trabajo_ / "ajustes.xml", "<?xml version=\"1.0\"?><fileSet/>\r\n");
  const std::string falta = (trabajo_ / "falta.cfg").string();
  struct Caso {
    std::vector<std::string> args;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {{"-CMD", "GETFILESET"}, {"[31] missing input parameters"}},
      {{"-MODEL", "LPDF7200"}, {"[31] missing input parameters"}},
      // An unknown command is named as such only with a model.
      {{"-MODEL", "LPDF7200", "-CMD", "GETSOMETHING"}, {"[5] Invalid input parameters"}},
      {{"-CMD", "GETSOMETHING"}, {"[31] missing input parameters"}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET"}, {"[31] Missing the file to write the settings to"}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESETWITHDESC", "-FILEPATH", "nuevo.xml", "-CONFIG", falta},
       {"[1006] Unreachable file " + falta}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", falta},
       {"[1006] Unreachable file " + falta}},
      // A file that is no settings file of the fileSet schema.
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", "ajustes.xml"},
       {"[19] Invalid file format: line 1: Element 'fileSet': No matching global declaration available for the validation root."}},
      {{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "ajustes.xml"},
       {"[19] Invalid file format: line 1: Element 'fileSet': No matching global declaration available for the validation root."}},
      {{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", falta}, {"[1006] Unreachable file " + falta}},
  };
  const fs::path resultado = trabajo_ / "r" / "s" / "res.txt";
  for (const Caso& c : casos) {
    std::vector<std::string> args = c.args;
    // Relative, in folders that do not exist yet: made from the caller's folder.
    args.insert(args.end(), {"-R", "r/s/res.txt"});
    SCOPED_TRACE(testing::PrintToString(args));
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(resultado), c.lineas);
  }
}

// A settings file over 16 MiB is refused by its size, with its line and
// exit code, before any of it is read and before a session opens; the same
// file with its padding would otherwise pass (it is valid, blanks after the
// root element). Made here, never checked in.
TEST_F(LoteProceso, SettingsFileOverTheSizeLimitIsRefusedUnread) {
  const std::string bueno = prueba::LeeFichero(kDatos + "/pruebas/fileset/LPDF7200.xml");
  const std::size_t limite = std::size_t{16} << 20;
  ASSERT_LT(bueno.size(), limite);
  const fs::path grande = trabajo_ / "grande.xml";
  prueba::EscribeFichero(grande, bueno + std::string(limite + 1 - bueno.size(), ' '));
  ASSERT_EQ(fs::file_size(grande), limite + 1);
  const std::string linea = "[19] Invalid file format: " + grande.string() + " is larger than 16777216 bytes";
  for (const std::vector<std::string>& orden :
       {std::vector<std::string>{"-CMD", "CHECKFILESET", "-FILEPATH", grande.string()},
        std::vector<std::string>{"-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", grande.string()}}) {
    std::vector<std::string> args = {"-MODEL", "LPDF7200", "-R", "res.txt"};
    args.insert(args.end(), orden.begin(), orden.end());
    SCOPED_TRACE(testing::PrintToString(args));
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{linea});
    EXPECT_EQ(Traza().find("Fin AbreSesion"), std::string::npos);
    EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  }
}

// GETFILESET fed its own output, round after round, writes it back byte for
// byte: the copied settings bring their own white space, and nothing is
// added around them.
TEST_F(LoteProceso, GetFileSetFedItsOwnOutputWritesItBackUnchanged) {
  const std::string cfg = kDatos + "/configs/CFG_LPDF7200.cfp";
  Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "r0.xml", "-CONFIG", cfg, "-R", "res.txt"});
  ASSERT_EQ(e.codigo, 0) << e.salida;
  std::string anterior = prueba::LeeFichero(trabajo_ / "r0.xml");
  auto Blancas = [](const std::string& t) {
    int n = 0;
    for (std::size_t p = 0; (p = t.find('\n', p)) != std::string::npos; ++p) {
      std::size_t q = p + 1;
      while (q < t.size() && (t[q] == ' ' || t[q] == '\t' || t[q] == '\r')) ++q;
      if (q < t.size() && t[q] == '\n') ++n;
    }
    return n;
  };
  EXPECT_EQ(Blancas(anterior), 0) << anterior;
  for (int vuelta = 1; vuelta <= 5; ++vuelta) {
    SCOPED_TRACE(vuelta);
    const std::string entrada = "r" + std::to_string(vuelta - 1) + ".xml";
    const std::string salida = "r" + std::to_string(vuelta) + ".xml";
    e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", salida, "-CONFIG", cfg, "-SETTINGSFILE",
                 entrada, "-R", "res.txt"});
    ASSERT_EQ(e.codigo, 0) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
    const std::string texto = prueba::LeeFichero(trabajo_ / salida);
    EXPECT_EQ(Blancas(texto), 0);
    if (vuelta > 1) {
      EXPECT_EQ(texto, anterior);
    }
    anterior = texto;
  }
}

// The settings file named on the command line is checked against the
// fileSet schema and the run's model before any session opens.
TEST_F(LoteProceso, SettingsFileModelCheck) {
  const std::string carpeta = kDatos + "/pruebas/fileset/";
  // The emulated sessions the runs have opened, as the trace tells them.
  auto Sesiones = [this] {
    const std::string t = Traza();
    std::size_t n = 0;
    for (std::size_t p = t.find("Fin AbreSesion"); p != std::string::npos; p = t.find("Fin AbreSesion", p + 1)) ++n;
    return n;
  };
  struct Caso {
    const char* fichero;
    const char* linea;  // the check's line; none: the command went on
  };
  const Caso casos[] = {
      {"LPDF7200.xml", nullptr},
      {"otro_modelo.xml", "[12] P&C Settings File not compatible with the current model"},
      // The schema's first reason, with its line.
      {"elemento_ajeno.xml", "[19] Invalid file format: line 5: Element 'ajeno': This element is not expected. Expected is ( {urn:vantor:setara:settings}vantor_Settings )."},
  };
  for (const Caso& c : casos) {
    const std::string fichero = carpeta + c.fichero;
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"-CMD", "CHECKFILESET", "-FILEPATH", fichero},
          std::vector<std::string>{"-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", fichero}}) {
      std::vector<std::string> args = {"-MODEL", "LPDF7200", "-R", "res.txt"};
      args.insert(args.end(), orden.begin(), orden.end());
      SCOPED_TRACE(testing::PrintToString(args));
      fs::remove(trabajo_ / "res.txt");
      const std::size_t sesiones = Sesiones();
      const Ejecucion e = Ejecuta(args);
      const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
      if (c.linea != nullptr) {
        EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
        EXPECT_EQ(lineas, std::vector<std::string>{c.linea});
        EXPECT_EQ(Sesiones(), sesiones);
        continue;
      }
      // Past the check the run opens the model's emulated session and the
      // command answers for itself.
      EXPECT_EQ(Sesiones(), sesiones + 1);
      for (const std::string& l : lineas) {
        EXPECT_EQ(l.rfind("[19]", 0), std::string::npos) << l;
        EXPECT_EQ(l.rfind("[12]", 0), std::string::npos) << l;
      }
      if (orden[1] == "GETFILESET") {
        // The file's setting is kept as it is; the others come from the model.
        EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
        const std::string nuevo = prueba::LeeFichero(trabajo_ / "nuevo.xml");
        EXPECT_NE(nuevo.find("<setting intId=\"10\">\n\t\t\t<value sGrp=\"1\">0.50</value>\n\t\t\t"
                             "<value sGrp=\"2\">1.00</value>\n\t\t</setting>"),
                  std::string::npos)
            << nuevo;
        EXPECT_NE(nuevo.find("<setting intId=\"11\">"), std::string::npos) << nuevo;
      }
    }
  }
}

// The fileSet file of the sample's defaults, written by the batch run into
// folders that do not exist yet, valid against the shipped schema; the
// described form names each setting and the options of a switch in the
// language of "-L" (English without it), the option of each choice and the
// signals of a list.
TEST_F(LoteProceso, GetFileSetWritesTheDefaultsOfTheModel) {
  const std::string esquema = kDatos + "/programdata/Vantor/Setara/locappdat/Schema/Others/fileset.xsd";
  struct Caso {
    std::vector<std::string> idioma;
    const char* ruta;  // the path of setting 11 in the described form
    const char* si;    // its option of 1, its default and its value
    const char* senales;  // the description of the list of inputs 1 and 2
  };
  const Caso casos[] = {
      {{}, "\\Protection\\Distance\\Zone 1\\Zone 1 enable", "Yes", "Input 1,Input 2,User pickup,"},
      {{"-L", "a"}, "\\Protección\\Distancia\\Zona 1\\Habilitación zona 1", "Sí",
       "Entrada 1,Entrada 2,Arranque de usuario,"},
  };
  for (const Caso& c : casos) {
    for (const char* comando : {"GETFILESET", "GETFILESETWITHDESC"}) {
      SCOPED_TRACE(testing::PrintToString(c.idioma) + " " + comando);
      const fs::path destino = trabajo_ / comando / "sub" / "LPDF7200.xml";
      fs::remove_all(trabajo_ / comando);
      // The configuration brings the signals' names.
      std::vector<std::string> args = {"-MODEL",   "LPDF7200", "-CMD", comando, "-FILEPATH", destino.string(), "-CONFIG",
                                       kDatos + "/configs/CFG_LPDF7200.cfp", "-R", "res.txt"};
      args.insert(args.end(), c.idioma.begin(), c.idioma.end());
      const Ejecucion e = Ejecuta(args);
      EXPECT_EQ(e.codigo, 0) << e.salida;
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
      ASSERT_TRUE(fs::exists(destino));
      std::string salida;
      EXPECT_TRUE(prueba::ValidaXmllint("--schema", esquema, destino.string(), &salida)) << salida;
      const std::string texto = prueba::LeeFichero(destino);
      EXPECT_NE(texto.find("<model>LPDF7200</model>"), std::string::npos) << texto;
      // The multi-signal group of inputs 1 and 2 and the first user signal.
      EXPECT_NE(texto.find(">04000101,04000102,00004020</value>"), std::string::npos) << texto;
      const bool descrito = std::string(comando) == "GETFILESETWITHDESC";
      const std::string si = c.si;
      EXPECT_EQ(texto.find(std::string("<setting intId=\"11\" desc=\"") + c.ruta + "\" info=\"0=No, 1=" + si +
                           ", def=" + si + "\" units=\"\">\n\t\t\t<value sGrp=\"1\" desc=\"" + si + "\">1</value>") !=
                    std::string::npos,
                descrito)
          << texto;
      EXPECT_EQ(texto.find(std::string("<value desc=\"") + c.senales + "\">") != std::string::npos, descrito)
          << texto;
      fs::remove(trabajo_ / "res.txt");
    }
  }
}

TEST_F(LoteProceso, GetFileSetForAModelWithoutFileSetInTheLanguageOfL) {
  struct Caso {
    std::vector<std::string> idioma;
    const char* linea;
  };
  const Caso casos[] = {
      {{}, "[5] Profile PDVF1000 without FILESET"},  // English without -L
      {{"-L", "0a"}, "[5] Perfil PDVF1000 sin FILESET"},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args = {"-MODEL", "pdvf1000", "-CMD", "GETFILESET", "-FILEPATH",
                                     (trabajo_ / "nuevo.xml").string(), "-R", (trabajo_ / "res.txt").string()};
    args.insert(args.end(), c.idioma.begin(), c.idioma.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), (std::vector<std::string>{"[5] Invalid input parameters", c.linea}));
  }
}

TEST_F(LoteProceso, DeviceCommandRefusedBeforeASessionOpens) {
  struct Caso {
    std::vector<std::string> args;
    std::vector<std::string> lineas;
    const char* caja;  // traced, never waited on
  };
  prueba::EscribeFichero(trabajo_ / "conf.cfp", "x");
  const Caso casos[] = {
      // The box is traced and its text is the command's line too, in the
      // run's language (in the result file's Windows-1252).
      {{"-CMD", "SENDCONF", "-COMMSFILE", "x.sbs"},
       {"Missing the configuration file to send"},
       "Missing the configuration file to send"},
      {{"-L", "a", "-CMD", "SENDCONF", "-COMMSFILE", "x.sbs"},
       {platform::Utf8ToCp1252("Falta el fichero de configuración a enviar")},
       "Falta el fichero de configuración a enviar"},
      {{"-CMD", "SENDCONF", "-COMMSFILE", "x.sbs", "-CONFFILE", "conf.cfp"},
       {"Wrong file extension conf.cfp"},
       "Wrong file extension conf.cfp"},
      {{"-CMD", "GETMEAS", "-COMMSFILE", "no_hay.sbs"}, {"Error in the communications file .sbs"}, nullptr},
      {{"-CMD", "SENDSETTINGS"}, {"Error in the communications file .sbs"}, nullptr},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-R", "res.txt"});
    SCOPED_TRACE(testing::PrintToString(args));
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), c.lineas);
    if (c.caja != nullptr) {
      EXPECT_NE(Traza().find(std::string("MESSAGEBOX===> ") + c.caja), std::string::npos) << c.caja;
    }
  }
}

// An input that is no regular file (a FIFO nobody writes to, a folder, a
// device) is refused at once with [1006], before any session opens: reading
// it could wait for ever or never end.
TEST_F(LoteProceso, InputsThatAreNoRegularFileAreRefusedAtOnce) {
  const fs::path sbs = ReleConEquipo();
  const std::string fifo = (trabajo_ / "fifo").string();
  const std::string fifo_cpt = (trabajo_ / "fifo.cpt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fifo_cpt.c_str(), 0600), 0);
  fs::create_directories(trabajo_ / "carpeta.xml");
  const std::string carpeta = (trabajo_ / "carpeta.xml").string();
  const std::string valido = kDatos + "/pruebas/fileset/dos_tablas.xml";
  const std::vector<std::string> modelo = {"-MODEL", "LPDF7200"};
  struct Caso {
    std::vector<std::string> args;
    std::string entrada;
  };
  const Caso casos[] = {
      {{"-CMD", "CHECKFILESET", "-FILEPATH", fifo}, fifo},
      {{"-CMD", "CHECKFILESET", "-FILEPATH", carpeta}, carpeta},
      {{"-CMD", "CHECKFILESET", "-FILEPATH", valido, "-CONFIG", fifo}, fifo},
      {{"-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", fifo}, fifo},
      {{"-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-CONFIG", "/dev/zero"}, "/dev/zero"},
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", fifo}, fifo},
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", fifo, "-SETTINGSFILE", valido}, fifo},
      {{"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", fifo_cpt}, fifo_cpt},
      {{"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", fifo}, fifo},
      {{"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", carpeta}, carpeta},
  };
  rele_->Registro();
  for (const Caso& c : casos) {
    std::vector<std::string> args = modelo;
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-R", "res.txt"});
    SCOPED_TRACE(testing::PrintToString(args));
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[1006] Unreachable file " + c.entrada});
    EXPECT_TRUE(rele_->Registro().empty()) << "no session was opened";
    EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  }
}

}  // namespace

namespace {

using prueba::ValoresDelFichero;

// Also from a device busy for the values' request it confirmed: it is
// asked it again; and from one that answers the request busy 9 times: the
// 10th is answered. Busy for the 10, the read fails saying so. The relay
// counts the requests.
TEST_F(LoteProceso, GetMeasWritesOneLineAMeasureFromTheRelay) {
  const fs::path sbs = ReleConEquipo();
  const std::vector<std::string> medidas = {"IA = 1.250000", "IB = 2.250000", "IC = 3.250000", "FREC = 10.250000",
                                            "EQ_LISTO = 1", "N_DISPAROS = 22"};
  struct Caso {
    const char* orden;  // to the relay before the run
    long peticiones;    // of the values (ASDU 225)
    bool leidas;
  };
  const Caso casos[] = {
      {nullptr, 1, true},
      {"tras 0 179 2 ocupadoequipo 0 1", 2, true},
      {"tras 0 179 2 ocupado 9", 10, true},
      {"tras 0 179 2 ocupado 10", 10, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden != nullptr ? c.orden : "ready");
    fs::remove(trabajo_ / "medidas.txt");
    fs::remove(cfg_->cfg().GetPathTraceLog());
    rele_->Registro();
    if (c.orden != nullptr) {
      ASSERT_TRUE(rele_->Orden(c.orden));
    }
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "medidas.txt"});
    EXPECT_EQ(e.codigo, c.leidas ? kSalidaLoteBien : kSalidaLoteFallo) << e.salida;
    // The sample device's state image: floats with "%f", the byte and the integer with "%d".
    const std::vector<std::string> fallo = {"Measures request failed: the device stayed busy",
                                            "ERROR PETICION MEDIDAS"};
    EXPECT_EQ(Lineas(trabajo_ / "medidas.txt"), c.leidas ? medidas : fallo);
    EXPECT_EQ(Traza().find("MESSAGEBOX"), std::string::npos) << Traza();
    // The session was closed before the end.
    EXPECT_NE(Traza().find("CloseSes-2"), std::string::npos);
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 225), c.peticiones) << testing::PrintToString(tipos);
    ASSERT_TRUE(rele_->Orden("ocupado 0"));
  }
}

// An opening that fails says why on the line before the session's own: a
// device silent from its first question, or from its identification on,
// stopped answering; one that restarts each time it would hand out its
// identification, queueing the identification of its restart, restarted.
TEST_F(LoteProceso, AnOpeningThatFailsSaysWhy) {
  const struct {
    std::vector<std::string> ordenes;
    const char* motivo;
  } casos[] = {
      {{"silencio siempre"}, "The session could not be opened: the device stopped answering"},
      // Silent once its link is reset, as it would hand out its identification.
      {{"trasmensaje 0 5 1 silencio siempre"}, "The session could not be opened: the device stopped answering"},
      // The device restarts each time it would hand out its identification,
      // and says so with another.
      {{"trasmensaje 0 5 1 reinicia 0 0 0 identifica", "trasmensaje 0 5 2 reinicia 0 0 0 identifica",
        "trasmensaje 0 5 3 reinicia 0 0 0 identifica", "trasmensaje 0 5 4 reinicia 0 0 0 identifica",
        "trasmensaje 0 5 5 reinicia 0 0 0 identifica"},
       "The session could not be opened: the device restarted"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.ordenes));
    const fs::path sbs = ReleConEquipo();
    fs::remove(trabajo_ / "res.txt");
    for (const std::string& o : c.ordenes) ASSERT_TRUE(rele_->Orden(o));
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), (std::vector<std::string>{c.motivo, "ERROR Opening session"}));
    ASSERT_TRUE(rele_->Orden("silencio 0"));
  }
}

// A loopback port nobody listens on: the line's connection is refused, and
// the result says so with the system's reason, in the run's language.
TEST_F(LoteProceso, AnOpeningWhoseConnectionIsRefusedSaysWhy) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tam = sizeof a;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam), 0);
  ::close(s);
  const std::string puerto = std::to_string(ntohs(a.sin_port));
  const fs::path sbs = prueba::CopiaInstalacionRele("lan_rele.sbs", ntohs(a.sin_port), trabajo_);
  const struct {
    const char* idioma;
    std::vector<std::string> lineas;
  } casos[] = {
      {"9",
       {"The session could not be opened: the LAN connection to 127.0.0.1:" + puerto + " failed: Connection refused",
        "ERROR Opening session"}},
      {"a",
       {platform::Utf8ToCp1252("No se pudo abrir la sesión: la conexión LAN con 127.0.0.1:" + puerto +
                               " falló: Conexión rehusada"),
        platform::Utf8ToCp1252("ERROR Abrir sesión")}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta({"-L", c.idioma, "-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), c.lineas);
  }
}

// Whether a thread of the program waits in a read of its standard input.
bool LeeEntradaEstandar(pid_t pid) {
  std::error_code ec;
  const std::string base = "/proc/" + std::to_string(pid);
  if (fs::read_symlink(base + "/exe", ec) != fs::path(SETARA_PROGRAMA)) return false;
  for (const auto& t : fs::directory_iterator(base + "/task", ec)) {
    long llamada = -1;
    unsigned long primero = 1;
    const std::string texto = prueba::LeeFichero(t.path() / "syscall");
    if (std::sscanf(texto.c_str(), "%ld %lx", &llamada, &primero) == 2 && llamada == SYS_read && primero == 0) {
      return true;
    }
  }
  return false;
}

// A run stopped by Ctrl-C (SIGINT) or a termination (SIGTERM) in the middle
// of its command ends by that signal, as the caller's shell expects, and
// first says so on its result's last line and on standard error, with what
// its device had got: nothing, questions only, or a change that may have
// gone in part (with the file that keeps the values a settings send
// replaces). Its trace says it too, and its per-process trace joins the main
// one, as a run that ends joins them. Stopped before its result is made
// (waiting for its password), it says so on standard error alone.
TEST_F(LoteProceso, ARunStoppedBySignalSaysSoAndWhatTheDeviceGot) {
  const std::string medidas = kDatos + "/medidas/medidas_LPDF7200.txt";
  // The kept file is named as the settings file was given: from the current folder.
  const struct Caso {
    const char* nombre;
    const char* silencio;  // the relay's order: silent once the question that stops the run came
    int tipo;              // the TypeID whose arrival the signal waits for; -1: the password's read
    std::vector<std::string> args;
    int senal;
    std::string linea;
  } casos[] = {
      {"a values read", "tras 0 225 1 silencio siempre", 225,
       {"-CMD", "GETMEAS", "-MEASURES", medidas},
       SIGINT,
       "Run stopped by SIGINT before its end: the device was only asked questions; no change was sent to it"},
      {"a configuration send", "tras 0 180 1 silencio siempre", 180,
       {"-CMD", "SENDCONF", "-CONFFILE", "NUEVA.CPT"},
       SIGTERM,
       "Run stopped by SIGTERM before its end: a change was being sent to the device, which may hold part of it"},
      {"a settings send", "tras 0 65 1 silencio siempre", 65,
       {"-CMD", "SENDSETTINGS", "-SETTINGSFILE", "dos_tablas.xml"},
       SIGINT,
       "Run stopped by SIGINT before its end: a change was being sent to the device, which may hold part of it; "
       "the values the send replaces are saved in dos_tablas_anterior.xml"},
      {"the password's wait", nullptr, -1,
       {"-CMD", "GETMEAS", "-MEASURES", medidas, "-U", "opx", "-PWS", "-"},
       SIGTERM,
       "Run stopped by SIGTERM before its end"},
  };
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path sbs = ReleConEquipo();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::remove(trabajo_ / "res.txt");
    fs::remove(cfg_->cfg().GetPathTraceLog());
    if (c.silencio != nullptr) {
      ASSERT_TRUE(rele_->Orden(c.silencio));
    }
    // The password's read waits on a pipe nobody writes to.
    int tubo[2] = {-1, -1};
    if (c.tipo < 0) {
      ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
      entrada_ = tubo[0];
    }
    rele_->Registro();
    std::vector<int> tipos;
    observa_ = [&](pid_t pid) {
      if (c.tipo < 0 ? !LeeEntradaEstandar(pid) : [&] {
            const std::vector<int> nuevos = rele_->TiposAsduRecibidos();
            tipos.insert(tipos.end(), nuevos.begin(), nuevos.end());
            return std::count(tipos.begin(), tipos.end(), c.tipo) == 0;
          }()) {
        return false;
      }
      ::kill(pid, c.senal);
      return true;
    };
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-COMMSFILE", sbs.string(), "-R", "res.txt"});
    const Ejecucion e = Ejecuta(args);
    observa_ = nullptr;
    if (tubo[0] >= 0) {
      ::close(tubo[0]);
      ::close(tubo[1]);
      entrada_ = -1;
    }
    EXPECT_EQ(e.senal, c.senal) << e.codigo << "\n" << e.salida;
    EXPECT_NE(e.salida.find(c.linea + "\n"), std::string::npos) << e.salida;
    if (c.tipo < 0) {
      EXPECT_FALSE(fs::exists(trabajo_ / "res.txt"));
    } else {
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{c.linea});
    }
    // The trace says it, and the run's own trace joined it.
    const std::string traza = Traza();
    EXPECT_NE(traza.find("Ejecución detenida por " + std::string(c.senal == SIGINT ? "SIGINT" : "SIGTERM")),
              std::string::npos);
    for (const auto& f : fs::directory_iterator(Tmp())) {
      EXPECT_EQ(f.path().filename().string().rfind("_Tracelog", 0), std::string::npos) << f.path();
    }
    // A run that asked questions only sent the device no change.
    if (c.tipo == 225) {
      tipos = rele_->TiposAsduRecibidos();
      EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65) + std::count(tipos.begin(), tipos.end(), 120), 0);
    }
    if (c.tipo == 65) {
      EXPECT_TRUE(fs::exists(trabajo_ / "dos_tablas_anterior.xml"));
    }
  }
}

// A configuration send or a values read the link fails says why on the
// line before the command's own: the link's reason, and, when the link was
// lost once the device took the first file (the compiled configuration) or
// anything after it, that the device may hold the new configuration: the
// first file's confirmation, the second file's or the configuration change
// order's answer lost, or the device restarted once it took the first file.
// A device that restarted after taking the order says
// its confirmation again to the poll for the order's answer: it answered,
// so it is not said to be silent; the link is reset, as after a setting
// that restarts it. An answer to another question names what came and what
// was asked.
TEST_F(LoteProceso, SendConfAndGetMeasSayWhyTheLinkFailed) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  const std::string medidas = kDatos + "/medidas/medidas_LPDF7200.txt";
  struct Caso {
    const char* nombre;
    std::vector<std::string> ordenes;
    bool sendconf;
    std::vector<std::string> lineas;
    bool reinicio = false;  // the link is reset after the change order
  };
  const Caso casos[] = {
      {"the first file's confirmation lost", {"tras 0 180 1 silencio siempre"}, true,
       {"Configuration send failed: the device stopped answering; the device may hold the new configuration",
        "ERROR ENVIO CONFIGURACION"}},
      {"the second file's confirmation lost", {"tras 0 180 2 silencio siempre"}, true,
       {"Configuration send failed: the device stopped answering; the device may hold the new configuration",
        "ERROR ENVIO CONFIGURACION"}},
      {"a restart after the first file", {"tras 0 180 1 reinicia 0 700 0"}, true,
       {"Configuration send failed: the device restarted; the device may hold the new configuration",
        "ERROR ENVIO CONFIGURACION"}},
      {"the change order's answer lost", {"tras 0 120 1 silencio siempre"}, true,
       {"Configuration send failed: the device stopped answering; the device may hold the new configuration",
        "ERROR ENVIO CONFIGURACION"}},
      {"a restart after the change order", {"tras 0 120 1 reinicia 0 700 0"}, true,
       {"Configuration send failed: the device restarted; the device may hold the new configuration",
        "ERROR ENVIO CONFIGURACION"},
       true},
      {"the values' answer lost", {"tras 0 225 1 silencio siempre"}, false,
       {"Measures request failed: the device stopped answering", "ERROR PETICION MEDIDAS"}},
      // Queued after the last answer before the values' request, so ahead of
      // theirs: of their TypeID, with another INF.
      {"another question's answer of the values' TypeID first",
       {"tras 0 179 2 clase1 0 e1 81 e1 00 00 dd 01 01 04 00 00 a0 3f"}, false,
       {"Measures request failed: the device's answer was not the one asked: ASDU 225 INF 221 came and ASDU 225 "
        "INF 220 was asked",
        "ERROR PETICION MEDIDAS"}},
      // Busy for the values' requests, answering every poll with another
      // question's answer; last: the relay answers so from then on.
      {"only answers to other questions",
       {"tras 0 179 2 ocupadoequipo 0 1000",
        "tras 0 179 2 respuesta 0 41 81 41 00 fe 00 01 02 02 01 00 04 00 aa bb cc dd"},
       false,
       {"Measures request failed: the device's answer was not the one asked: ASDU 65 INF 0 came and ASDU 225 INF "
        "220 was asked",
        "ERROR PETICION MEDIDAS"}},
  };
  // The order (ASDU 120, INF 166) and a reset of the link (function 0) to
  // address 0, as the relay logs them.
  auto es_orden = [](const std::string& t) { return t.find("78 81 78 00 ff a6") != std::string::npos; };
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const std::string& orden : c.ordenes) ASSERT_TRUE(rele_->Orden(orden)) << orden;
    fs::remove(trabajo_ / "res.txt");
    rele_->Registro();
    const Ejecucion e =
        c.sendconf ? Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT", "-R", "res.txt"})
                   : Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", medidas, "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), c.lineas);
    const std::vector<std::string> tramas = rele_->Registro();
    const auto orden = std::find_if(tramas.begin(), tramas.end(), es_orden);
    EXPECT_EQ(orden != tramas.end() && std::any_of(orden, tramas.end(), es_reset), c.reinicio)
        << testing::PrintToString(tramas);
    ASSERT_TRUE(rele_->Orden("silencio 0"));
  }
}

// The device restarts as it takes the opening's question of its profile
// report (its identification queued for the next poll, or not): it lost
// the question, is silent while it starts, and then says its last answer,
// the question's confirmation, again to the poll for its answer. That is
// its restart, known at the try that hears it, the first said again: no
// other try of that poll goes, its link is reset, it identifies, and the
// command goes on, a values read or a settings send alike.
TEST_F(LoteProceso, ARestartAtTheOpeningIsKnownAndTheCommandGoesOn) {
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "z2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                         "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  auto es_179 = [](const std::string& t) { return t.find("b3 81 b3 00 fe") != std::string::npos; };
  // A class 1 poll to address 0, either FCB.
  auto es_sondeo = [](const std::string& t) {
    return t.size() >= 14 && (t.substr(t.size() - 14) == "10 5a 00 5a 16" || t.substr(t.size() - 14) == "10 7a 00 7a 16");
  };
  for (const bool identifica : {false, true}) {
    for (const bool envio : {false, true}) {
      SCOPED_TRACE(std::string(envio ? "SENDSETTINGS" : "GETMEAS") + (identifica ? ", identification queued" : ""));
      ASSERT_TRUE(rele_->Orden(std::string("tras 0 179 1 reinicia 0 1000 0") + (identifica ? " identifica" : "")));
      fs::remove(trabajo_ / "res.txt");
      // The values an earlier send replaced would take the usual name.
      fs::remove(trabajo_ / "z2_anterior.xml");
      rele_->Registro();
      const Ejecucion e =
          envio ? Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                           (trabajo_ / "z2.xml").string(), "-R", "res.txt"})
                : Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                           kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
      if (envio) {
        EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
      } else {
        EXPECT_EQ(lineas.size(), 6u) << testing::PrintToString(lineas);
      }
      // The first profile question, then the poll's try met by silence
      // while the device starts and the one that hears the restart, a poll
      // of what the device may still hold, and the reset of the link before
      // anything else: no other question.
      const std::vector<std::string> tramas = rele_->Registro();
      const auto pregunta = std::find_if(tramas.begin(), tramas.end(), es_179);
      ASSERT_NE(pregunta, tramas.end()) << testing::PrintToString(tramas);
      const auto reset = std::find_if(pregunta, tramas.end(), es_reset);
      ASSERT_NE(reset, tramas.end()) << testing::PrintToString(tramas);
      ASSERT_GE(reset - pregunta, 3) << testing::PrintToString(tramas);
      EXPECT_TRUE(std::all_of(pregunta + 1, reset, es_sondeo)) << testing::PrintToString(tramas);
      EXPECT_EQ(*(pregunta + 2), *(pregunta + 1)) << testing::PrintToString(tramas);
      EXPECT_NE(*(pregunta + 3), *(pregunta + 1)) << testing::PrintToString(tramas);
      EXPECT_LE(reset - pregunta, identifica ? 5 : 4) << testing::PrintToString(tramas);
    }
  }
}


// The device confirms the opening's reset of its link and restarts right
// after it, the connection kept, with its identification queued or not,
// or deaf to the first two frames as it starts: the poll for the
// identification hears the reset's confirmation said again, or the
// identification unasked. That is its restart, met as any other: its link
// is reset again, it identifies, and the values read ends whole, with no
// question before that second reset.
TEST_F(LoteProceso, ARestartRightAfterTheOpeningsResetIsResetAgainAndTheReadGoesOn) {
  const fs::path sbs = ReleConEquipo();
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  for (const char* reinicio : {"reinicia 0 0 0", "reinicia 0 0 0 identifica", "reinicia 0 0 0 identifica tramas 2"}) {
    SCOPED_TRACE(reinicio);
    ASSERT_TRUE(rele_->Orden(std::string("tras 0 reset 1 ") + reinicio));
    fs::remove(trabajo_ / "res.txt");
    rele_->Registro();
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt").size(), 6u) << e.salida;
    // The opening's reset, then nothing but polls before the second one.
    const std::vector<std::string> tramas = rele_->Registro();
    const auto primero = std::find_if(tramas.begin(), tramas.end(), es_reset);
    ASSERT_NE(primero, tramas.end()) << testing::PrintToString(tramas);
    const auto segundo = std::find_if(primero + 1, tramas.end(), es_reset);
    ASSERT_NE(segundo, tramas.end()) << testing::PrintToString(tramas);
    EXPECT_TRUE(std::all_of(primero + 1, segundo, [](const std::string& t) { return TipoPregunta(t) < 0; }))
        << testing::PrintToString(tramas);
  }
}

// The device restarts as it takes the opening's profile question and does
// not hear the polls for its answer as it starts: the first try of the
// first poll, or all of them (in place every try of the first poll, the
// line's four; on the line opened again the three it polls before its
// reset), then says it restarted with its identification unasked (ASDU 5,
// cause 5); in place, or with the connection cut as it restarts. Its
// silence is counted in the frames it does not hear, not in time: what the
// program does is the same on a slow machine. Nothing but polls goes
// between that question and the reset of the device's link, the question
// the restart lost is asked again after it, and the values read goes on.
TEST_F(LoteProceso, ARestartAtTheOpeningPastThePollsIsResetAndTheLostQuestionAskedAgain) {
  const fs::path sbs = ReleConEquipo();
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  struct Caso {
    int sordo;    // the frames the device does not hear as it starts
    bool cierra;  // the connection is cut with the restart
  };
  for (const Caso c : {Caso{1, false}, Caso{4, false}, Caso{1, true}, Caso{3, true}}) {
    SCOPED_TRACE(std::to_string(c.sordo) + (c.cierra ? " frames, line closed" : " frames, in place"));
    ASSERT_TRUE(rele_->Orden("tras 0 179 1 reinicia 0 0 0 identifica tramas " + std::to_string(c.sordo)));
    if (c.cierra) {
      ASSERT_TRUE(rele_->Orden("tras 0 179 1 cierra"));
    }
    fs::remove(trabajo_ / "res.txt");
    rele_->Registro();
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    // What each frame the relay heard is: a reset (0), a poll (-1), or a
    // question's TypeID.
    const std::vector<std::string> tramas = rele_->Registro();
    std::vector<int> tipos;
    for (const std::string& t : tramas) tipos.push_back(es_reset(t) ? 0 : TipoPregunta(t));
    // A question's ASDU: its octets after the prefix and the frame's head,
    // before its checksum.
    auto asdu = [&](std::vector<int>::const_iterator i) {
      const std::string& t = tramas[static_cast<std::size_t>(i - tipos.cbegin())];
      return t.size() > 54 ? t.substr(48, t.size() - 54) : t;
    };
    std::printf("[ apertura ] %d frames%s: %s\n", c.sordo, c.cierra ? ", cerrada" : "",
                testing::PrintToString(tipos).c_str());
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt").size(), 6u);
    const auto pregunta = std::find(tipos.cbegin(), tipos.cend(), 179);
    ASSERT_NE(pregunta, tipos.cend()) << testing::PrintToString(tipos);
    const auto reset = std::find(pregunta, tipos.cend(), 0);
    ASSERT_NE(reset, tipos.cend()) << testing::PrintToString(tipos);
    EXPECT_TRUE(std::all_of(pregunta + 1, reset, [](int t) { return t < 0; })) << testing::PrintToString(tipos);
    // Deaf to the first try alone, the device hears the second try of the
    // poll for the answer and says its last answer again: that is its
    // restart, on the line as it was or on one opened again, and no third
    // poll with that FCB goes before the reset.
    if (c.sordo == 1) {
      ASSERT_GT(reset - pregunta, 2) << testing::PrintToString(tipos);
      const std::size_t primer_sondeo = static_cast<std::size_t>(pregunta - tipos.cbegin()) + 1;
      std::size_t mismo_fcb = primer_sondeo;
      while (mismo_fcb < tramas.size() && tramas[mismo_fcb] == tramas[primer_sondeo]) ++mismo_fcb;
      EXPECT_LE(mismo_fcb - primer_sondeo, 2u) << testing::PrintToString(tramas);
    }
    // The question the restart lost is the first one after the reset.
    const auto otra_vez = std::find(reset, tipos.cend(), 179);
    ASSERT_NE(otra_vez, tipos.cend()) << testing::PrintToString(tipos);
    EXPECT_EQ(asdu(otra_vez), asdu(pregunta)) << testing::PrintToString(tramas);
  }
}

// The device restarts among the opening's profile questions, as it hands
// out an answer, and is silent for a while: the next question reaches it
// as it starts and goes unconfirmed, on a line that tries a question once.
// Once it is back and its identification says it restarted, its link is
// reset before any further question, the question the restart lost is
// asked again with those after it, and the values read ends whole.
class LoteReinicioTrasRespuesta : public LoteProceso {};

TEST_F(LoteReinicioTrasRespuesta, EveryQuestionTheRestartLostIsAskedAgainBehindTheReset) {
  const fs::path sbs = ReleConEquipo();
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  auto ejecuta = [&] {
    fs::remove(trabajo_ / "res.txt");
    return Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                    kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
  };
  // A question's ASDU: its octets after the prefix and the frame's head,
  // before its checksum.
  auto asdu = [](const std::string& t) { return t.size() > 54 ? t.substr(48, t.size() - 54) : t; };
  // The profile questions of a run with no restart, in their order.
  rele_->Registro();
  ASSERT_EQ(ejecuta().codigo, kSalidaLoteBien);
  const std::vector<std::string> limpias = Lineas(trabajo_ / "res.txt");
  ASSERT_EQ(limpias.size(), 6u);
  std::vector<std::string> perfil;
  for (const std::string& t : rele_->Registro()) {
    if (TipoPregunta(t) == 179) perfil.push_back(asdu(t));
  }
  ASSERT_GE(perfil.size(), 2u);
  for (const int silencio : {1000, 2000, 3000}) {
    const std::string orden = "trasmensaje 0 179 1 reinicia 0 " + std::to_string(silencio) + " 0 identifica";
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden(orden));
    const auto inicio = std::chrono::steady_clock::now();
    const Ejecucion e = ejecuta();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    // What each frame the relay heard is: a reset (0), a poll (-1), or a
    // question's TypeID.
    const std::vector<std::string> tramas = rele_->Registro();
    std::vector<int> tipos;
    for (const std::string& t : tramas) tipos.push_back(es_reset(t) ? 0 : TipoPregunta(t));
    std::printf("[ tras respuesta ] %s: %lld ms %s\n", orden.c_str(), static_cast<long long>(ms),
                testing::PrintToString(tipos).c_str());
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), limpias);
    // The reset that follows the opening's first one.
    const auto primera = std::find(tipos.cbegin(), tipos.cend(), 179);
    ASSERT_NE(primera, tipos.cend()) << testing::PrintToString(tipos);
    const auto reset = std::find(primera, tipos.cend(), 0);
    ASSERT_NE(reset, tipos.cend()) << testing::PrintToString(tipos);
    std::vector<std::string> antes;
    std::vector<std::string> despues;
    for (auto i = tipos.cbegin(); i != tipos.cend(); ++i) {
      if (*i == 179) (i < reset ? antes : despues).push_back(asdu(tramas[static_cast<std::size_t>(i - tipos.cbegin())]));
    }
    // Before the reset, the profile questions in their order up to the one
    // the restart lost, and only polls after it; behind the reset, that one
    // again and those that follow it.
    ASSERT_FALSE(antes.empty());
    ASSERT_LE(antes.size(), perfil.size());
    EXPECT_TRUE(std::equal(antes.begin(), antes.end(), perfil.begin())) << testing::PrintToString(tramas);
    const auto ultima = std::find(std::make_reverse_iterator(reset), tipos.crend(), 179);
    EXPECT_TRUE(std::all_of(ultima.base(), reset, [](int t) { return t < 0; })) << testing::PrintToString(tipos);
    EXPECT_EQ(despues, std::vector<std::string>(perfil.begin() + static_cast<std::ptrdiff_t>(antes.size() - 1),
                                                perfil.end()))
        << testing::PrintToString(tramas);
  }
}

// The device restarts once it took each question of a command in turn: the
// first, the second... of a values read and of a settings send. Every time
// its link is reset, it identifies, the question is asked again and the
// command ends as it would have: the restart is never the reason, and
// nothing goes to the device between the restart and the reset but polls.
class LoteReinicios : public LoteProceso, public testing::WithParamInterface<bool> {};

TEST_P(LoteReinicios, ARestartAtAnyQuestionOfACommandIsResetIdentifiedAndTheCommandGoesOn) {
  const bool envio = GetParam();
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "z2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                         "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  {
    auto ejecuta = [&] {
      fs::remove(trabajo_ / "res.txt");
      fs::remove(trabajo_ / "z2_anterior.xml");
      return envio ? Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                              (trabajo_ / "z2.xml").string(), "-R", "res.txt"})
                   : Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                              kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    };
    // The questions of a run with no restart.
    std::vector<std::string> lineas;
    const std::vector<int> preguntas = PreguntasDeEjecucionLimpia(ejecuta, &lineas);
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(preguntas.size(), 3u);
    std::map<int, int> vistas;
    for (const int tipo : preguntas) {
      const int k = ++vistas[tipo];
      // The change order restarts the device by itself when it takes it:
      // the send is then over, and told so by the send's own rules.
      if (tipo == 120 || tipo == 65) continue;
      const std::string orden = "tras 0 " + std::to_string(tipo) + " " + std::to_string(k) + " reinicia 0 700 0";
      SCOPED_TRACE(orden);
      ASSERT_TRUE(rele_->Orden(orden));
      const Ejecucion e = ejecuta();
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), lineas);
      const std::vector<std::string> tramas = rele_->Registro();
      // The k-th question of the type, then polls and tries of it, then the reset.
      int n = 0;
      const auto pregunta =
          std::find_if(tramas.begin(), tramas.end(), [&](const std::string& t) { return TipoPregunta(t) == tipo && ++n == k; });
      ASSERT_NE(pregunta, tramas.end()) << testing::PrintToString(tramas);
      const auto reset = std::find_if(pregunta + 1, tramas.end(), es_reset);
      ASSERT_NE(reset, tramas.end()) << testing::PrintToString(tramas);
      EXPECT_TRUE(std::all_of(pregunta + 1, reset, [&](const std::string& t) {
        return TipoPregunta(t) < 0 || t == *pregunta;
      })) << testing::PrintToString(tramas);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Comandos, LoteReinicios, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "SendSettings" : "GetMeas"; });

// The far end closes the line at a question of a command (the opening's
// or the command's own): as the device takes it, before its confirmation
// goes, the line then down for 300 ms or for 3 s (a connect is refused
// meanwhile); or as the device hands out its answer, the line taken again
// at once. The next frame opens the line again once it is up, paced by the
// line's tries; what the device owes is polled for, its link is reset and
// it identifies before any question; the question is asked again (or its
// answer came to the polls) and the command ends as on a clean line. The
// questions that change the device (a settings set, a file, an order) are
// not among them: the device may hold what they carried, and the send's
// own rules say so.
struct CierreLinea {
  const char* comando;
  const char* punto;  // "tras" or "trasmensaje"
  int caida_ms;       // how long the line stays down
};

class LoteLineaCerrada : public LoteProceso, public testing::WithParamInterface<CierreLinea> {};

TEST_P(LoteLineaCerrada, ALineTheFarEndClosedIsOpenedAgainAtEveryQuestionAndTheCommandEnds) {
  const std::string comando = GetParam().comando;
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "z2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                         "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 00 40 16"; };
  auto ejecuta = [&] {
    fs::remove(trabajo_ / "res.txt");
    fs::remove(trabajo_ / "z2_anterior.xml");
    if (comando == "SENDSETTINGS") {
      return Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                      (trabajo_ / "z2.xml").string(), "-R", "res.txt"});
    }
    if (comando == "SENDCONF") {
      return Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT", "-R", "res.txt"});
    }
    return Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                    kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
  };
  std::vector<std::string> lineas;
  const std::vector<int> preguntas = PreguntasDeEjecucionLimpia(ejecuta, &lineas);
  ASSERT_FALSE(HasFailure());
  ASSERT_GE(preguntas.size(), 3u) << testing::PrintToString(preguntas);
  std::map<int, int> vistas;
  for (std::size_t i = 0; i < preguntas.size(); ++i) {
    const int tipo = preguntas[i];
    const int k = ++vistas[tipo];
    if (tipo == 65 || tipo == 120 || tipo == 180 || tipo == 181) continue;
    // A line down for seconds at the first question of each type.
    if (GetParam().caida_ms >= 1000 && k > 1) continue;
    // The answers of a settings read are ASDU 65, those of the others of
    // their question's TypeID.
    const int respuesta = tipo == 67 ? 65 : tipo;
    const bool al_preguntar = std::string(GetParam().punto) == "tras";
    const std::string orden = std::string(GetParam().punto) + " 0 " + std::to_string(al_preguntar ? tipo : respuesta) +
                              " " + std::to_string(k) + " cierra " + std::to_string(GetParam().caida_ms);
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden(orden));
    const Ejecucion e = ejecuta();
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), lineas);
    const std::vector<std::string> tramas = rele_->Registro();
    if (!al_preguntar) {
      // The opening's reset and the one on the line opened again, before
      // the next question; the last question's answer came to the polls,
      // and nothing more was asked.
      if (i + 1 < preguntas.size()) {
        EXPECT_GE(std::count_if(tramas.begin(), tramas.end(), es_reset), 2) << testing::PrintToString(tramas);
      }
      continue;
    }
    // The k-th question of the type, then polls and resets, and a reset
    // before the next question: the question's own asked again, or the
    // next one when its answer came to the polls on the line opened again.
    int n = 0;
    const auto pregunta = std::find_if(tramas.begin(), tramas.end(),
                                       [&](const std::string& t) { return TipoPregunta(t) == tipo && ++n == k; });
    ASSERT_NE(pregunta, tramas.end()) << testing::PrintToString(tramas);
    const auto siguiente =
        std::find_if(pregunta + 1, tramas.end(), [&](const std::string& t) { return TipoPregunta(t) >= 0; });
    if (siguiente == tramas.end()) {
      ADD_FAILURE() << "nothing asked after the line closed: " << testing::PrintToString(tramas);
      continue;
    }
    EXPECT_NE(std::find_if(pregunta + 1, siguiente, es_reset), siguiente) << testing::PrintToString(tramas);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Comandos, LoteLineaCerrada,
    testing::Values(CierreLinea{"GETMEAS", "tras", 300}, CierreLinea{"GETMEAS", "tras", 3000},
                    CierreLinea{"GETMEAS", "trasmensaje", 0}, CierreLinea{"SENDCONF", "tras", 300},
                    CierreLinea{"SENDCONF", "tras", 3000}, CierreLinea{"SENDCONF", "trasmensaje", 0},
                    CierreLinea{"SENDSETTINGS", "tras", 300}, CierreLinea{"SENDSETTINGS", "tras", 3000},
                    CierreLinea{"SENDSETTINGS", "trasmensaje", 0}),
    [](const testing::TestParamInfo<CierreLinea>& i) {
      return std::string(i.param.comando) + (std::string(i.param.punto) == "tras" ? "_AtTheQuestion_" : "_AtTheAnswer_") +
             std::to_string(i.param.caida_ms) + "ms";
    });

// A forwarder leads the line to device A; A answers the first settings write
// as a device whose IEC 61850 side is starting (TOO 209), and while the run
// waits to send again the forwarder is led to device B (another model and
// serial number, or the same model with other software octets) and the
// connection cut. The line opened again is reset and B identifies: it is
// not the device the run identified, so nothing more goes to it, no answer
// of it is taken, and the run fails naming both.
TEST_F(LoteProceso, ALineOpenedAgainToAnotherDeviceSendsItNothingAndTheRunFails) {
  const struct Caso {
    const char* modelo;  // B's, in hexadecimal octets
    const char* texto;   // as the line names it
  } casos[] = {{"4c 50 44 46 37 33 30 30", "LPDF7300 (0F 01 02 04)"},
               {"4c 50 44 46 37 32 30 30", "LPDF7200 (0F 01 02 04)"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    ReleConEquipo();
    ReleProceso b(ReleProceso::Linea::TcpPrefijo, "0");
    ASSERT_TRUE(b.Listo());
    ASSERT_TRUE(b.Orden("equipo 0 " + kDatos + "/rele/sesion_LPDF7200.txt"));
    ASSERT_TRUE(b.Orden(std::string("identidad 0 05 81 04 00 ff 00 02 ") + c.modelo + " 0f 01 02 04"));
    prueba::Reenviador reenviador(rele_->puerto());
    ASSERT_TRUE(reenviador.Listo());
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_rele.sbs", reenviador.puerto(), trabajo_);
    prueba::EscribeFichero(trabajo_ / "z2.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                           "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                           "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
    ASSERT_TRUE(rele_->Orden("rechaza 0 65 209 1"));
    rele_->Registro();
    b.Registro();
    bool escrito = false;
    observa_ = [&](pid_t) {
      for (const std::string& t : rele_->Registro()) escrito = escrito || TipoPregunta(t) == 65;
      if (!escrito) return false;
      // The refusal went out before the run's wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      reenviador.Dirige(b.puerto());
      return reenviador.Corta();
    };
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "z2.xml").string(), "-R", "res.txt"});
    observa_ = nullptr;
    EXPECT_TRUE(escrito);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas.front().rfind("Settings send failed: the line leads to another device", 0), 0u) << lineas.front();
    EXPECT_NE(lineas.front().find(c.texto), std::string::npos) << lineas.front();
    EXPECT_NE(lineas.front().find("LPDF7200 (0F 01 02 03)"), std::string::npos) << lineas.front();
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(), "[0] OK"), 0) << testing::PrintToString(lineas);
    // B heard the reset of its link and the polls of its identification, no question.
    const std::vector<std::string> de_b = b.Registro();
    EXPECT_FALSE(de_b.empty());
    for (const std::string& t : de_b) EXPECT_LT(TipoPregunta(t), 0) << testing::PrintToString(de_b);
  }
}

// The line is led to device B (another model) and cut while device A has
// a question of the opening, or of the first table of a settings send,
// unanswered: the run's next frame opens the line again, B identifies, and
// the run fails naming both devices (never "No connection"), with nothing
// asked of B.
TEST_F(LoteProceso, ALineOpenedAgainToAnotherDeviceAtTheOpeningOrTheFirstTableNamesBoth) {
  const struct Caso {
    const char* nombre;
    bool envio;     // SENDSETTINGS, else GETMEAS
    int tipo;       // the TypeID of A's question left unanswered
    int k;          // which of them, from the run's start
    const char* primera;  // how the first line starts
  } casos[] = {
      {"the opening's profile", false, 179, 1, "Measures request failed: the line leads to another device"},
      {"the opening's profile, send", true, 179, 2,
       "Cannot save the values the send replaces: the line leads to another device"},
      {"the first table's set", true, 67, 1, "Cannot save the values the send replaces: the line leads to another device"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ReleConEquipo();
    ReleProceso b(ReleProceso::Linea::TcpPrefijo, "0");
    ASSERT_TRUE(b.Listo());
    ASSERT_TRUE(b.Orden("equipo 0 " + kDatos + "/rele/sesion_LPDF7200.txt"));
    ASSERT_TRUE(b.Orden("identidad 0 05 81 04 00 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 04"));
    prueba::Reenviador reenviador(rele_->puerto());
    ASSERT_TRUE(reenviador.Listo());
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_rele.sbs", reenviador.puerto(), trabajo_);
    fs::remove(trabajo_ / "res.txt");
    prueba::EscribeFichero(trabajo_ / "z2.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                           "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                           "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
    ASSERT_TRUE(rele_->Orden("tras 0 " + std::to_string(c.tipo) + " " + std::to_string(c.k) + " silencio siempre"));
    rele_->Registro();
    b.Registro();
    int vistas = 0;
    std::vector<std::string> de_a;
    observa_ = [&](pid_t) {
      for (const std::string& t : rele_->Registro()) {
        de_a.push_back(t);
        if (TipoPregunta(t) == c.tipo) ++vistas;
      }
      if (vistas < c.k) return false;
      reenviador.Dirige(b.puerto());
      return reenviador.Corta();
    };
    const Ejecucion e =
        c.envio ? Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                           (trabajo_ / "z2.xml").string(), "-R", "res.txt"})
                : Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                           kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "res.txt"});
    observa_ = nullptr;
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    const auto linea = std::find_if(lineas.begin(), lineas.end(),
                                    [&](const std::string& l) { return l.rfind(c.primera, 0) == 0; });
    ASSERT_NE(linea, lineas.end()) << testing::PrintToString(lineas);
    EXPECT_NE(linea->find("LPDF7300 (0F 01 02 04)"), std::string::npos) << *linea;
    EXPECT_NE(linea->find("LPDF7200 (0F 01 02 03)"), std::string::npos) << *linea;
    for (const std::string& l : lineas) EXPECT_EQ(l.find("No connection"), std::string::npos) << l;
    // B heard resets of its link and polls, no question.
    const std::vector<std::string> de_b = b.Registro();
    EXPECT_FALSE(de_b.empty()) << testing::PrintToString(de_a);
    for (const std::string& t : de_b) EXPECT_LT(TipoPregunta(t), 0) << testing::PrintToString(de_b);
  }
}

// A device busy for the settings change order (it takes the order, and has
// no answer for it) keeps the link: the table is unknown, and the line says
// the device gave no answer, never that the link was lost. A device that
// answers the read of table 1's set before the send without its groups
// (after the four reads of the kept values) gets no set at all, and no
// refusal it never made is told.
TEST_F(LoteProceso, SendSettingsSaysWhatTheDeviceDidNotAnswer) {
  struct Caso {
    const char* orden;
    const char* motivo;
    const char* tabla1;
  };
  const Caso casos[] = {
      {"tras 0 65 1 ocupadoequipo 0 1", "Settings send failed: the device did not have the answer asked",
       "Table 1: unknown: the device did not give the answer to the change order"},
      {"tras 0 67 4 rechaza 0 67 40 1", "Settings send failed: the device did not have the answer asked",
       "Table 1: keeps its previous values"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    const fs::path sbs = ReleConEquipo();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::remove(trabajo_ / "res.txt");
    ASSERT_TRUE(rele_->Orden(c.orden));
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
              (std::vector<std::string>{c.motivo, c.tabla1, "Table 2: keeps its previous values",
                                        "The values the send replaces are saved in " +
                                            (trabajo_ / "dos_tablas_anterior.xml").string(),
                                        "ERROR ENVIO AJUSTES"}));
  }
}

// A device silent to every settings read (its first one's confirmation
// too): the send reads the values it replaces first, and the read ends at
// the first table the line lost, within its two askings' polls (a poll of
// the line's three tries after each unconfirmed question, and the
// draining's three between them): the lines name the table and why, and
// nothing is sent. The relay's frame log counts the polls after the first
// settings read.
TEST_F(LoteProceso, SendSettingsToADeviceSilentToSettingsReadsEndsWithinTheLinesTries) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  ASSERT_TRUE(rele_->Orden("tras 0 67 1 silencio siempre"));
  rele_->Registro();
  const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                               (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
  EXPECT_EQ(lineas, (std::vector<std::string>{"Not kept: Z2_T_FASES, table 1: the device stopped answering",
                                              "Cannot save the values the send replaces: the device stopped answering",
                                              "ERROR ENVIO AJUSTES"}));
  const std::vector<std::string> tramas = rele_->Registro();
  const auto lectura = std::find_if(tramas.begin(), tramas.end(),
                                    [](const std::string& t) { return t.find("43 81 43 00 fe") != std::string::npos; });
  ASSERT_NE(lectura, tramas.end()) << testing::PrintToString(tramas);
  // Class 1 polls to address 0, either FCB, behind the line's prefix.
  const auto sondeos = std::count_if(lectura, tramas.end(), [](const std::string& t) {
    return t.size() >= 14 && (t.substr(t.size() - 14) == "10 5a 00 5a 16" || t.substr(t.size() - 14) == "10 7a 00 7a 16");
  });
  EXPECT_LE(sondeos, 3 * 3 + 3) << testing::PrintToString(tramas);
  EXPECT_TRUE(rele_->OrdenesCambioAjustes(0).empty());
}

// A configuration the device refuses says why on the line before the
// command's own, as a link's failure does: the file's code with the text
// the window gives it, or the change order's CIN.
TEST_F(LoteProceso, SendConfSaysWhyTheDeviceRefusedIt) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  const std::pair<const char*, const char*> casos[] = {
      {"rechaza 0 180 203 1", "The device refused the configuration: Access denied (TOO=203)"},
      {"rechaza 0 180 204 1", "The device refused the configuration: List error (TOO=204)"},
      {"rechaza 0 180 207 1", "The device refused the configuration: Access denied (TOO=207)"},
      {"rechaza 0 120 40 1", "The device refused the configuration change order: CIN=28H"},
  };
  for (const auto& [orden, linea] : casos) {
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden(orden));
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e =
        Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT", "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), (std::vector<std::string>{linea, "ERROR ENVIO CONFIGURACION"}));
  }
}

// Each failure has its line and exit code 1. A measures file the command
// cannot read exactly as written (a line of three fields, a kind it has no
// size for, a kind that is no number, no entry at all) is refused whole:
// nothing is asked of the device, so no value it did not send can be
// printed.
TEST_F(LoteProceso, GetMeasFailuresAndTheMeasuresFile) {
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "falta_uno.csv", "IA,1\r\nNO_EXISTE,0\r\nEQ_LISTO,0\r\n");
  prueba::EscribeFichero(trabajo_ / "tres.csv", "IA,1\r\nEQ_LISTO,0,9\r\n");
  prueba::EscribeFichero(trabajo_ / "tipo_9.csv", "IB,1\r\nIA,9\r\n");
  prueba::EscribeFichero(trabajo_ / "tipo_1x.csv", "IA,1x\r\n");
  prueba::EscribeFichero(trabajo_ / "vacio.csv", "");
  prueba::EscribeFichero(trabajo_ / "blancas.csv", "\r\n\r\n");
  prueba::EscribeFichero(trabajo_ / "bom.csv", "\xEF\xBB\xBFIA,1\r\nEQ_LISTO,0\r\n");
  prueba::EscribeFichero(trabajo_ / "IA,0.csv", "IB,1\r\nIA,0\r\n");
  prueba::EscribeFichero(trabajo_ / "EQ_LISTO,1.csv", "EQ_LISTO,1\r\n");
  prueba::EscribeFichero(trabajo_ / "ordenes.csv", "IA,1\r\nREP_LEDS,0\r\nMANDO_52,2\r\n");
  struct Caso {
    std::vector<std::string> args;
    std::vector<std::string> lineas;
    std::string caja;  // traced, never waited on
    bool lee;          // the device is asked for the values
  };
  auto incorrecto = [](const std::string& f) {
    return Caso{{"-MEASURES", f}, {"Fichero " + f + " incorrecto"}, "Fichero " + f + " incorrecto", false};
  };
  const Caso casos[] = {
      // First, what the opening of the session alone asks of the device.
      {{}, {"Missing the measures file"}, "", false},
      // An element the device's profile lacks is named, and nothing is asked.
      {{"-MEASURES", "falta_uno.csv"}, {"The device has no measure NO_EXISTE", "ERROR PETICION MEDIDAS"}, "", false},
      {{"-MEASURES", "no_hay.csv"}, {"Cannot open no_hay.csv"}, "", false},
      // A kind that is not the profile's would decode the value with another
      // length: the measure is named and nothing is asked.
      {{"-MEASURES", "IA,0.csv"},
       {"The measure IA is of another kind in the profile", "ERROR PETICION MEDIDAS"}, "", false},
      {{"-MEASURES", "EQ_LISTO,1.csv"},
       {"The measure EQ_LISTO is of another kind in the profile", "ERROR PETICION MEDIDAS"}, "", false},
      // An order is given, never read: whatever the kind, it is named.
      {{"-MEASURES", "ordenes.csv"},
       {"REP_LEDS is an order of the device: it cannot be read", "MANDO_52 is an order of the device: it cannot be read",
        "ERROR PETICION MEDIDAS"},
       "", false},
      // The box's text is the command's line.
      incorrecto("tres.csv"),
      incorrecto("tipo_9.csv"),
      incorrecto("tipo_1x.csv"),
      incorrecto("vacio.csv"),
      incorrecto("blancas.csv"),
      // A byte-order mark would make the first name one the device lacks.
      incorrecto("bom.csv"),
  };
  std::vector<int> apertura;
  rele_->Registro();
  for (const Caso& c : casos) {
    std::vector<std::string> args = {"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-R", "medidas.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "medidas.txt"), c.lineas);
    if (!c.caja.empty()) {
      EXPECT_NE(Traza().find("MESSAGEBOX===> " + c.caja), std::string::npos) << c.caja;
    }
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    if (apertura.empty()) apertura = tipos;
    if (c.lee) {
      EXPECT_GT(tipos.size(), apertura.size()) << testing::PrintToString(tipos);
    } else {
      EXPECT_EQ(tipos, apertura);
    }
  }
  ASSERT_FALSE(apertura.empty()) << "the session was opened";
}

// Every status type of the sample profile, read by the relay with the kind
// that reads what the device gives: a bit as a byte, a float, a 32-bit
// integer (the seconds of a date of a maximum too), and a phasor as its two
// signed 16-bit parts, alone or named by its parts. Any other kind of any of
// them, and a date state (16 bytes, which no kind holds) whatever the kind,
// is named on its own line and nothing is asked of the device.
TEST_F(LoteProceso, GetMeasReadsEachStatusTypeWithTheKindThatFitsIt) {
  const fs::path sbs = ReleConEquipo();
  struct Tipo {
    const char* nombre;  // of the sample profile's states, status type in the comment
    int tipo;            // the kind that reads it, -1 none
    const char* linea;   // what the relay's image gives
  };
  const Tipo tipos[] = {
      {"DISP_21", 0, "DISP_21 = 0"},                  // 50, a bit with a picture
      {"P", 1, "P = 8.250000"},                       // 51, a float
      {"EQ_LISTO", 0, "EQ_LISTO = 1"},                // 52, a bit with texts
      {"ULT_DISP", -1, ""},                           // 53, a date
      {"T_ULT_REENG", 2, "T_ULT_REENG = 25"},         // 54, the seconds of a date of a maximum
      {"ANG_VA", 1, "ANG_VA = 11.250000"},            // 58, an angle
      {"N_DISPAROS", 2, "N_DISPAROS = 22"},           // 60, an integer
      {"EST_79", 2, "EST_79 = 0"},                    // 61, an integer with texts
      {"FASOR_IA", 2, "FASOR_IA = -50, -50"},         // 62, a phasor
      {"FASOR_VA_RE", 2, "FASOR_VA_RE = 100"},        // a phasor's part named alone
      {"FASOR_VA_IM", 2, "FASOR_VA_IM = 0"},
      {"ANG_IA_VA", 1, "ANG_IA_VA = 30.000000"},      // 63, an angle from a reference
      {"IA", 1, "IA = 1.250000"},                     // 70, a float with ratios
      {"VA", 1, "VA = 5.250000"},                     // 91, a float with a factor
  };
  std::string bien;
  std::vector<std::string> valores;
  std::string mal;
  std::vector<std::string> rechazos;
  for (const Tipo& t : tipos) {
    if (t.tipo >= 0) {
      bien += std::string(t.nombre) + "," + std::to_string(t.tipo) + "\r\n";
      valores.push_back(t.linea);
    }
    for (int k = 0; k <= 2; ++k) {
      if (k == t.tipo) continue;
      mal += std::string(t.nombre) + "," + std::to_string(k) + "\r\n";
      rechazos.push_back(t.tipo < 0 ? "The measure " + std::string(t.nombre) +
                                          " is a date, which no kind of the measures file reads"
                                    : "The measure " + std::string(t.nombre) + " is of another kind in the profile");
    }
  }
  rechazos.push_back("ERROR PETICION MEDIDAS");
  prueba::EscribeFichero(trabajo_ / "bien.csv", bien);
  prueba::EscribeFichero(trabajo_ / "mal.csv", mal);

  rele_->Registro();
  Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", "mal.csv", "-R", "mal.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "mal.txt"), rechazos);
  const std::vector<int> apertura = rele_->TiposAsduRecibidos();
  ASSERT_FALSE(apertura.empty()) << "the session was opened";

  e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", "bien.csv", "-R", "bien.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << Traza();
  EXPECT_EQ(Lineas(trabajo_ / "bien.txt"), valores);
  EXPECT_EQ(Traza().find("MESSAGEBOX"), std::string::npos) << Traza();
  EXPECT_GT(rele_->TiposAsduRecibidos().size(), apertura.size()) << "the states were asked";
}

// An element outside the status tree (the actions' echoes) is read with the
// kind its value has in the device's protocol profile: ECO_LEDS, an integer
// the relay holds as 1, reads "ECO_LEDS = 1" with kind 2; kind 1 (the same
// length, another form) names the kind, kind 0 (one byte for four) the
// length, and a date (ECO_HORA) fits no kind. A refused file asks the device
// nothing and prints no value.
TEST_F(LoteProceso, GetMeasReadsAnElementOutsideTheStatusTreeByItsProfile) {
  const fs::path sbs = ReleConEquipo();
  const std::string fecha = " is a date, which no kind of the measures file reads";
  const struct {
    const char* fichero;
    std::vector<std::string> lineas;
    bool bien;
  } casos[] = {
      {"ECO_LEDS,2\r\n", {"ECO_LEDS = 1"}, true},
      {"IA,1\r\nECO_52_ABIERTO,2\r\nECO_52_CERRADO,2\r\n",
       {"IA = 1.250000", "ECO_52_ABIERTO = 0", "ECO_52_CERRADO = 1"}, true},
      {"ECO_LEDS,1\r\n", {"The measure ECO_LEDS is of another kind in the profile", "ERROR PETICION MEDIDAS"}, false},
      {"IA,1\r\nECO_LEDS,0\r\n", {"No coincide tamanio:ECO_LEDS", "ERROR PETICION MEDIDAS"}, false},
      {"ECO_HORA,0\r\nECO_HORA,1\r\nECO_HORA,2\r\n",
       {"The measure ECO_HORA" + fecha, "The measure ECO_HORA" + fecha, "The measure ECO_HORA" + fecha,
        "ERROR PETICION MEDIDAS"},
       false},
  };
  rele_->Registro();
  std::size_t con_lectura = 0;  // what the relay gets in a run that reads
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    prueba::EscribeFichero(trabajo_ / "ecos.csv", c.fichero);
    fs::remove(trabajo_ / "ecos.txt");
    const Ejecucion e =
        Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", "ecos.csv", "-R", "ecos.txt"});
    EXPECT_EQ(e.codigo, c.bien ? kSalidaLoteBien : kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "ecos.txt"), c.lineas);
    const std::size_t tipos = rele_->TiposAsduRecibidos().size();
    if (c.bien && con_lectura == 0) con_lectura = tipos;
    if (!c.bien) {
      EXPECT_LT(tipos, con_lectura) << "nothing asked but the session's opening";
    }
  }
  EXPECT_NE(Traza().find("MESSAGEBOX===> No coincide tamanio:ECO_LEDS"), std::string::npos);
}

// A measure named twice, a phasor beside one of its parts, or both parts
// beside their phasor: the device is asked once for each element and every
// line of the file is answered, in the file's order, with no box.
TEST_F(LoteProceso, GetMeasAnswersEveryLineOfAMeasureNamedTwice) {
  const fs::path sbs = ReleConEquipo();
  const struct {
    const char* fichero;
    std::vector<std::string> lineas;
  } casos[] = {
      {"IA,1\r\nIA,1\r\n", {"IA = 1.250000", "IA = 1.250000"}},
      {"IA,1\r\nEQ_LISTO,0\r\nIA,1\r\n", {"IA = 1.250000", "EQ_LISTO = 1", "IA = 1.250000"}},
      {"FASOR_IA,2\r\nFASOR_IA_RE,2\r\n", {"FASOR_IA = -50, -50", "FASOR_IA_RE = -50"}},
      {"FASOR_VA_IM,2\r\nFASOR_VA,2\r\n", {"FASOR_VA_IM = 0", "FASOR_VA = 100, 0"}},
      {"FASOR_IA_RE,2\r\nFASOR_IA_IM,2\r\nFASOR_IA,2\r\nFASOR_IA,2\r\n",
       {"FASOR_IA_RE = -50", "FASOR_IA_IM = -50", "FASOR_IA = -50, -50", "FASOR_IA = -50, -50"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    prueba::EscribeFichero(trabajo_ / "dobles.csv", c.fichero);
    fs::remove(trabajo_ / "dobles.txt");
    const Ejecucion e =
        Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", "dobles.csv", "-R", "dobles.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "dobles.txt"), c.lineas);
    EXPECT_EQ(Traza().find("MESSAGEBOX"), std::string::npos) << Traza();
  }
}

std::string HexSeguido(const std::string& bytes) {
  static const char kDigitos[] = "0123456789abcdef";
  std::string t;
  for (unsigned char b : bytes) {
    t += kDigitos[b >> 4];
    t += kDigitos[b & 15];
  }
  return t;
}

// ---- settings sends and what a caller learns of them -----------------------

// The relay's image of one group of a settings set in one table, as its
// bytes in hexadecimal ("ESTADO 00 00 ..." without the word).
std::string Imagen(ReleProceso& rele, int conjunto, int tabla, int grupo) {
  const std::string r = rele.Pregunta("estado 0 imagen " + std::to_string(conjunto) + " " + std::to_string(tabla) +
                                      " " + std::to_string(grupo) + " 0");
  return r.rfind("ESTADO ", 0) == 0 ? r.substr(7) : r;
}

// The sample line protection's group 1 of set 2 (the zones) in its four
// tables (the relay numbers them from 1): Z1_X (marked 'K', neither edited
// nor sent) and Z2_T_FASES live there.
std::vector<std::string> ImagenesZonas(ReleProceso& rele) {
  std::vector<std::string> v;
  for (int t = 1; t <= 4; ++t) v.push_back(Imagen(rele, 2, t, 1));
  return v;
}

std::string HexReal(float f) {
  unsigned char b[4];
  std::memcpy(b, &f, sizeof b);
  char t[16];
  std::snprintf(t, sizeof t, "%02x %02x %02x %02x", b[0], b[1], b[2], b[3]);
  return t;
}

// The positions (in octets) where two images of the same group differ.
std::vector<std::size_t> OctetosCambiados(const std::string& antes, const std::string& despues) {
  std::vector<std::size_t> v;
  for (std::size_t i = 0; i + 2 <= std::min(antes.size(), despues.size()); i += 3) {
    if (antes.compare(i, 2, despues, i, 2) != 0) v.push_back(i / 3);
  }
  return v;
}

// The file gives Z2_T_FASES for tables 1 and 2 only, and the 'K' setting
// Z1_X for table 1: exactly the two values of Z2_T_FASES reach the device;
// tables 3 and 4 keep what they held, and nothing carries the request list's
// '*' filling.
TEST_F(LoteProceso, SendSettingsSendsOnlyTheValuesTheFileGives) {
  const fs::path sbs = ReleConEquipo();
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  for (const std::string& i : antes) ASSERT_FALSE(i.empty());
  // A copy: the values the send replaces are kept beside the file.
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                               (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << Traza();
  EXPECT_TRUE(fs::is_regular_file(trabajo_ / "dos_tablas_anterior.xml"));
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  const std::vector<std::string> despues = ImagenesZonas(*rele_);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(despues[t].find("2a 2a 2a 2a"), std::string::npos) << despues[t];
  }
  // Tables 1 and 2: the four octets of Z2_T_FASES changed, Z1_X did not.
  const std::string valores[2] = {HexReal(0.75f), HexReal(1.25f)};
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    const std::vector<std::size_t> cambiados = OctetosCambiados(antes[t], despues[t]);
    EXPECT_LE(cambiados.size(), 4u) << antes[t] << "\n" << despues[t];
    EXPECT_NE(despues[t].find(valores[t]), std::string::npos) << despues[t];
  }
  EXPECT_EQ(despues[0].find(HexReal(3.33f)), std::string::npos) << despues[0];
  EXPECT_EQ(despues[2], antes[2]);
  EXPECT_EQ(despues[3], antes[3]);
  EXPECT_NE(Traza().find("Ajuste no enviable (K): SG0\\Z1_X"), std::string::npos);
}

// The sample settings file the README sends to the relay's line protection
// sends: tables 1 and 2 of Z2_T_FASES take its values, and the file that
// keeps the values it replaced puts them back.
TEST_F(LoteProceso, TheSampleSettingsFileSendsAndItsKeptValuesPutTheDeviceBack) {
  const fs::path sbs = ReleConEquipo();
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  fs::copy_file(kDatos + "/ajustes/ajustes_LPDF7200.xml", trabajo_ / "ajustes.xml");
  const Ejecucion e = Ejecuta(
      {"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "ajustes.xml", "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "res.txt");
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  const std::vector<std::string> despues = ImagenesZonas(*rele_);
  EXPECT_NE(despues[0].find(HexReal(0.30f)), std::string::npos) << despues[0];
  EXPECT_NE(despues[1].find(HexReal(0.50f)), std::string::npos) << despues[1];
  const Ejecucion r = Ejecuta(
      {"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "ajustes_anterior.xml", "-R", "res.txt"});
  EXPECT_EQ(r.codigo, kSalidaLoteBien) << r.salida << prueba::LeeFichero(trabajo_ / "res.txt");
  EXPECT_EQ(ImagenesZonas(*rele_), antes);
}

// A file made for another model, or no fileSet file at all, is refused
// before anything is imported: no settings frame leaves the program and the
// device holds what it held.
TEST_F(LoteProceso, SendSettingsRefusesAFileOfAnotherModelBeforeSendingAnything) {
  const fs::path sbs = ReleConEquipo();
  struct Caso {
    const char* fichero;
    const char* linea;
  };
  const Caso casos[] = {
      {"otro_modelo.xml", "[12] P&C Settings File not compatible with the current model"},
      // The schema's first reason, with its line.
      {"elemento_ajeno.xml", "[19] Invalid file format: line 5: Element 'ajeno': This element is not expected. Expected is ( {urn:vantor:setara:settings}vantor_Settings )."},
  };
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    fs::remove(cfg_->cfg().GetPathTraceLog());
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 kDatos + "/pruebas/fileset/" + c.fichero, "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{c.linea});
    EXPECT_EQ(ImagenesZonas(*rele_), antes);
    EXPECT_EQ(Traza().find("EnviaConjuntoAjustesCP30_A065"), std::string::npos);
    EXPECT_EQ(Traza().find("EnviaOrdenCambioAjustes_A120"), std::string::npos);
  }
}

// What the import refuses and what the device refuses are written, one line
// each, and fail the command. A file with a refused value sends nothing at
// all, its valid values neither, whatever the result file is: the command
// learns of the refusal from the import, not from the file's lines.
TEST_F(LoteProceso, SendSettingsRefusalsAreWrittenAndFailTheCommand) {
  const fs::path sbs = ReleConEquipo();
  const std::string carpeta = kDatos + "/pruebas/fileset/";
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  rele_->Registro();
  // A result that swallows every line: a null device made in the work folder.
  const std::string nulo = (trabajo_ / "nulo").string();
  const std::string sin_nulo = prueba::CreaDispositivo(nulo, prueba::Dispositivo::kNulo);
  std::vector<std::pair<const char*, std::string>> rechazados = {{"valor_malo.xml", "res.txt"},
                                                                 {"fuera_de_rango.xml", "res.txt"}};
  if (sin_nulo.empty()) rechazados.push_back({"fuera_de_rango.xml", nulo});
  for (const auto& [fichero, resultado] : rechazados) {
    SCOPED_TRACE(std::string(fichero) + " " + resultado);
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 carpeta + fichero, "-R", resultado});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(ImagenesZonas(*rele_), antes);
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
    if (resultado != "res.txt") continue;
    // The value's line names its table as the file does (sGrp 1).
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas[0].rfind("15\t", 0), 0u) << lineas[0];
    EXPECT_NE(lineas[0].find("\tTable:1\t"), std::string::npos) << lineas[0];
    EXPECT_NE(lineas[0].find(std::string(fichero) == "valor_malo.xml" ? "\tValue:abc\tTable:1\tInvalid type"
                                                                      : "\tValue:99.50\tTable:1\tOut of range: "),
              std::string::npos)
        << lineas[0];
    EXPECT_EQ(lineas[1], "ERROR ENVIO AJUSTES");
  }
  if (sin_nulo.empty()) {
    EXPECT_TRUE(fs::is_character_file(nulo));
  }
  struct Caso {
    const char* nombre;
    std::vector<std::string> ordenes;
    const char* linea;
  };
  // The refusal is the last exchange's answer, also where an earlier poll
  // of the same exchange found no data yet or a spoiled answer.
  const Caso casos[] = {
      {"the change order refused with cause 5", {"rechaza 0 120 5 1000"},
       "The device refused the settings change order: CIN=05H"},
      {"the settings refused out of range (TOO 204)", {"rechaza 0 65 204 1000"},
       "The device refused settings: Settings out of range (TOO=204)"},
      // A code the device's answers do not describe is no refusal of access.
      {"the settings refused with TOO 99", {"rechaza 0 65 99 1000"}, "The device refused settings: Unknown error (TOO=99)"},
      {"the change order refused after a poll without data", {"rechaza 0 120 40 1", "tras 0 120 1 sindatos 1"},
       "The device refused the settings change order: CIN=28H"},
      {"the settings refused after a poll without data", {"rechaza 0 65 203 1", "tras 0 65 1 sindatos 1"},
       "The device refused settings: Access denied (TOO=203)"},
      {"the change order refused after a spoiled answer", {"rechaza 0 120 40 1", "tras 0 120 1 checksumdatos 1"},
       "The device refused the settings change order: CIN=28H"},
  };
  fs::copy_file(carpeta + "dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const std::string& orden : c.ordenes) ASSERT_TRUE(rele_->Orden(orden)) << orden;
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    // The first table refused: the send stopped there.
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
              (std::vector<std::string>{c.linea, "Table 1: keeps its previous values",
                                        "Table 2: keeps its previous values",
                                        "The values the send replaces are saved in " +
                                            (trabajo_ / "dos_tablas_anterior.xml").string(),
                                        "ERROR ENVIO AJUSTES"}));
    const std::string& orden = c.ordenes.front();
    ASSERT_TRUE(rele_->Orden(orden.substr(0, orden.rfind(' ')) + " 0"));
  }
  if (!sin_nulo.empty()) GTEST_SKIP() << "a null device as the result was not tried: " << sin_nulo;
}

// A fault after the second change order of a five-table send (the settings
// without tables, then tables 1 to 4): the run stops there, exits with 1 and
// says why and what each table holds; the relay took two change orders and
// holds no more than that. One run with the kept file puts it all back. (A
// connection the relay closes as it takes an order loses nothing: the
// order's answer comes on the line opened again, and the send goes on.)
TEST_F(LoteProceso, SendSettingsStopsAtTheFirstFailure) {
  const fs::path sbs = ReleConEquipo();
  std::string ajustes = "<setting intId=\"36\"><value>100</value></setting><setting intId=\"15\">";
  for (int t = 1; t <= 4; ++t) ajustes += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
  prueba::EscribeFichero(trabajo_ / "f.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                             ajustes + "</setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  const std::string general = rele_->Pregunta("estado 0 imagen 1 0 1 0");
  const fs::path anterior = trabajo_ / "f_anterior.xml";
  auto cuenta_ordenes = [&] { return rele_->OrdenesCambioAjustes(0).size(); };
  struct Caso {
    const char* fallo;
    const char* motivo;
    const char* tabla1;
  };
  const Caso casos[] = {
      {"tras 0 120 2 rechaza 0 65 1 1", "The device refused settings: Unknown error (TOO=1)",
       "Table 1: holds the values sent"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    fs::remove(anterior);
    const std::size_t ordenes_antes = cuenta_ordenes();
    ASSERT_TRUE(rele_->Orden(c.fallo));
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "f.xml").string(), "-R", "r.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "r.txt"),
              (std::vector<std::string>{c.motivo, "Settings without table: holds the values sent", c.tabla1,
                                        "Table 2: keeps its previous values", "Table 3: keeps its previous values",
                                        "Table 4: keeps its previous values",
                                        "The values the send replaces are saved in " + anterior.string(),
                                        "ERROR ENVIO AJUSTES"}));
    // The relay took the first two orders, and nothing after them.
    const std::vector<std::string> despues = ImagenesZonas(*rele_);
    EXPECT_NE(despues[0], antes[0]);
    EXPECT_EQ(std::vector<std::string>(despues.begin() + 1, despues.end()),
              std::vector<std::string>(antes.begin() + 1, antes.end()));
    EXPECT_NE(rele_->Pregunta("estado 0 imagen 1 0 1 0"), general);
    EXPECT_EQ(cuenta_ordenes(), ordenes_antes + 2);
    // The kept values put the relay back as it was.
    const Ejecucion r = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 anterior.string(), "-R", "r2.txt"});
    EXPECT_EQ(r.codigo, kSalidaLoteBien) << r.salida << prueba::LeeFichero(trabajo_ / "r2.txt");
    EXPECT_EQ(ImagenesZonas(*rele_), antes);
    EXPECT_EQ(rele_->Pregunta("estado 0 imagen 1 0 1 0"), general);
    fs::remove(trabajo_ / "f_anterior_anterior.xml");
  }
}

// The far end closes the line as the answer to the k-th table's change
// order goes out, and takes no connection for a while (none, or 1 to 4 s:
// past the reopen tries of the order, within those of the look at the line
// that follows them): the device took the order and still holds its answer
// (ASDU 120, INF 165), which the first poll on the line opened again gets,
// held until the device identifies as the one asked. That answer is the
// one the order waits for: the send goes on as a clean run does, ends 0
// with every table sent, the relay holds the three tables' values, and no
// order went twice. Over prefixed TCP and over TLS. A line down past every
// try (5 s) fails the send saying so, the table whose answer it took
// unknown and the tables after it untouched.
class LoteProcesoOrden : public LoteProceso {};

TEST_F(LoteProcesoOrden, SendSettingsTakesTheChangeOrdersAnswerFromTheLineOpenedAgain) {
  const struct {
    int orden;   // the change order whose answer the closing takes
    int ms;      // how long the far end refuses connections
    bool tls;
  } casos[] = {
      {1, 0, false},    {2, 0, false},    {3, 0, false},    {1, 3000, false}, {2, 3000, false},
      {3, 3000, false}, {2, 1000, false}, {3, 4000, false}, {2, 5000, false}, {1, 3000, true},
      {3, 1500, true},
  };
  // Past the tries of the order's reopening and of the look after it.
  constexpr int kMsSinLinea = 4500;
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  const float valores[3] = {0.75f, 1.25f, 0.75f};
  std::string ajustes = "<setting intId=\"15\">";
  for (int t = 1; t <= 3; ++t) {
    ajustes += "<value sGrp=\"" + std::to_string(t) + "\">" + (t == 2 ? "1.25" : "0.75") + "</value>";
  }
  prueba::EscribeFichero(trabajo_ / "tres.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                             ajustes + "</setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "order " << c.orden << ", " << c.ms << " ms" << (c.tls ? ", TLS" : ""));
    fs::path sbs;
    if (c.tls) {
      fs::path lado;
      sbs = ReleTls(cert.rele_cert, cert.rele_clave, {}, &lado);
      ASSERT_FALSE(sbs.empty());
      ASSERT_TRUE(rele_->Orden("equipo 0 " + kDatos + "/rele/sesion_LPDF7200.txt"));
      prueba::EscribeFichero(lado, "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" + cert.cliente_cert +
                                       "\r\nClavePrivada=" + cert.cliente_clave + "\r\n");
    } else {
      sbs = ReleConEquipo();
    }
    ASSERT_TRUE(rele_->Orden("notas"));
    const std::vector<std::string> antes = ImagenesZonas(*rele_);
    for (int t = 0; t < 3; ++t) ASSERT_EQ(antes[t].find(HexReal(valores[t])), std::string::npos) << antes[t];
    const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
    ASSERT_TRUE(rele_->Orden("tras 0 120 " + std::to_string(c.orden) + " cierra " + std::to_string(c.ms)));
    rele_->Registro();
    fs::remove(trabajo_ / "res.txt");
    fs::remove(trabajo_ / "tres_anterior.xml");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "tres.xml").string(), "-R", "res.txt"});
    const std::vector<std::string> tramas = rele_->Registro();
    const std::vector<std::string> despues = ImagenesZonas(*rele_);
    EXPECT_EQ(despues[3], antes[3]);
    if (c.ms > kMsSinLinea) {
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      std::vector<std::string> lineas = {"Settings send failed: the device stopped answering"};
      for (int t = 1; t <= 3; ++t) {
        lineas.push_back("Table " + std::to_string(t) +
                         (t < c.orden    ? ": holds the values sent"
                          : t == c.orden ? ": unknown: the link was lost before the answer to the change order"
                                         : ": keeps its previous values"));
      }
      lineas.push_back("The values the send replaces are saved in " + (trabajo_ / "tres_anterior.xml").string());
      lineas.push_back("ERROR ENVIO AJUSTES");
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), lineas);
      for (int t = c.orden; t < 3; ++t) EXPECT_EQ(despues[t], antes[t]) << "table " << t + 1;
      EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes + static_cast<std::size_t>(c.orden));
      rele_.reset();
      continue;
    }
    // The line was opened again under the send.
    EXPECT_EQ(std::count(tramas.begin(), tramas.end(), "CONEXION"), 2) << testing::PrintToString(tramas);
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE("table " + std::to_string(t + 1));
      EXPECT_NE(despues[t].find(HexReal(valores[t])), std::string::npos) << despues[t];
    }
    EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes + 3) << "each change order once";
    rele_.reset();
  }
}

// A device that answers table 1's set, or its change order, busy did not
// take it: the send stops there and says the device was busy, never that
// the link was lost, and table 1 keeps its previous values (a set sent
// without its order is not taken). The relay holds what it held, and took
// no change order.
TEST_F(LoteProceso, SendSettingsSaysABusyDeviceTookNothing) {
  // After the four reads of the kept values, table 1's set is read (the
  // fifth) and sent.
  for (const char* orden : {"tras 0 67 5 ocupado 1", "tras 0 65 1 ocupado 1"}) {
    SCOPED_TRACE(orden);
    const fs::path sbs = ReleConEquipo();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::remove(trabajo_ / "res.txt");
    const std::vector<std::string> antes = ImagenesZonas(*rele_);
    const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
    ASSERT_TRUE(rele_->Orden(orden));
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
              (std::vector<std::string>{"Settings send failed: the device was busy and did not take what was sent",
                                        "Table 1: keeps its previous values", "Table 2: keeps its previous values",
                                        "The values the send replaces are saved in " +
                                            (trabajo_ / "dos_tablas_anterior.xml").string(),
                                        "ERROR ENVIO AJUSTES"}));
    EXPECT_EQ(ImagenesZonas(*rele_), antes);
    EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes);
  }
}

// A fault at table 1's change order is told by its own reason: a device
// that restarts there (identifying itself or not) restarted, and whether it
// took the order is unknown; a line opened again to another device there
// names both devices. Neither is a lost link nor a device that stopped
// answering.
TEST_F(LoteProceso, SendSettingsSaysTheTrueReasonOfAFaultAtTheChangeOrder) {
  const struct Caso {
    const char* nombre;
    std::vector<std::string> fallos;
    std::vector<std::string> dichos;  // each in some line
  } casos[] = {
      {"a restart",
       {"tras 0 120 1 reinicia 0 0 0"},
       {"Settings send failed: the device restarted",
        "Table 1: unknown: the device restarted before the answer to the change order"}},
      {"a restart identified",
       {"tras 0 120 1 reinicia 0 0 0 identifica"},
       {"Settings send failed: the device restarted",
        "Table 1: unknown: the device restarted before the answer to the change order"}},
      {"another device",
       {"tras 0 120 1 identidad 0 05 81 04 00 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 04", "tras 0 120 1 cierra"},
       {"Settings send failed: the line leads to another device (LPDF7300 (0F 01 02 04)), not to the one identified "
        "(LPDF7200 (0F 01 02 03)): nothing is sent to it",
        "Table 1: unknown: the line led to another device before the answer to the change order"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path sbs = ReleConEquipo();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::remove(trabajo_ / "res.txt");
    for (const std::string& f : c.fallos) ASSERT_TRUE(rele_->Orden(f)) << f;
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    for (const std::string& d : c.dichos) {
      EXPECT_NE(std::find(lineas.begin(), lineas.end(), d), lineas.end()) << d << "\n" << testing::PrintToString(lineas);
    }
    for (const std::string& l : lineas) {
      EXPECT_EQ(l.find("link was lost"), std::string::npos) << l;
      EXPECT_EQ(l.find("stopped answering"), std::string::npos) << l;
      EXPECT_NE(l, "[0] OK");
    }
  }
}

// Keeping the values a send replaces never stops the send: a device
// holding a value out of the profile's limits (Z2_T_FASES table 3 = 99.5)
// takes the file that corrects it, its other tables kept beside the file,
// and a settings file on a read-only share is sent with the replaced values
// in the program's work folder. Either way a line says what was not kept
// where, the run ends "[0] OK" with exit 0, and the relay holds the file's
// values after its change orders.
class LoteProcesoValoresAnteriores : public LoteProceso {
 protected:
  // The settings file that gives Z2_T_FASES 0.75 in its four tables, in its
  // folder "aprobados".
  fs::path Corrige() {
    std::string ajustes = "<setting intId=\"15\">";
    for (int t = 1; t <= 4; ++t) ajustes += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
    ajustes += "</setting>";
    const std::string fichero = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                                "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                                ajustes + "\n</vantor_Settings>\n</fileSetVANTOR>\n";
    const fs::path carpeta = trabajo_ / "aprobados";
    fs::create_directories(carpeta);
    prueba::EscribeFichero(carpeta / "corrige.xml", fichero);
    return carpeta / "corrige.xml";
  }

  void Envia(const std::string& rele, bool solo_lectura) {
    const fs::path sbs = ReleConEquipo(rele);
    const fs::path carpeta = Corrige().parent_path();
    fs::remove(trabajo_ / "r.txt");
    const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
    const std::vector<std::string> antes = ImagenesZonas(*rele_);
    Ejecucion e;
    std::string razon;
    {
      std::unique_ptr<prueba::CarpetaSoloLectura> cerrada;
      if (solo_lectura) {
        cerrada = std::make_unique<prueba::CarpetaSoloLectura>(carpeta);
        if (!cerrada->motivo().empty()) GTEST_SKIP() << "no read-only folder could be made: " << cerrada->motivo();
        razon = cerrada->razon();
      }
      e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                   (carpeta / "corrige.xml").string(), "-R", "r.txt"});
    }
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "r.txt");
    const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
    ASSERT_EQ(lineas.size(), solo_lectura ? 2u : 3u) << prueba::LeeFichero(trabajo_ / "r.txt");
    EXPECT_EQ(lineas.back(), "[0] OK");
    if (solo_lectura) {
      const std::string prefijo = "The values the send replaces cannot be saved beside the settings file ([1008] Cannot "
                                  "write the file " + (carpeta / "corrige_anterior.xml").string() + ": " + razon +
                                  "): they are saved in ";
      ASSERT_EQ(lineas[0].rfind(prefijo, 0), 0u) << lineas[0];
      const fs::path guardado = lineas[0].substr(prefijo.size());
      EXPECT_TRUE(fs::equivalent(guardado.parent_path(), Tmp())) << guardado;
      EXPECT_TRUE(fs::is_regular_file(guardado));
      EXPECT_FALSE(fs::exists(carpeta / "corrige_anterior.xml"));
    } else {
      EXPECT_EQ(lineas[0],
                "Not kept: Z2_T_FASES, table 3: the device holds a value the profile does not accept (00 00 c7 42 = "
                "99.5)");
      EXPECT_EQ(lineas[1], "Not every value the send replaces is kept; missing: Z2_T_FASES, table 3");
    }
    // Four tables, four change orders; every table holds 0.75 in the relay.
    EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes + 4);
    const std::vector<std::string> despues = ImagenesZonas(*rele_);
    for (const std::string& imagen : despues) {
      EXPECT_NE(imagen.find(HexReal(0.75f)), std::string::npos) << imagen;
      EXPECT_EQ(imagen.find("00 00 c7 42"), std::string::npos) << imagen;
    }
    if (solo_lectura) return;
    // The kept file gives tables 1, 2 and 4; sent back, it puts them back
    // and leaves table 3 as the send left it.
    const fs::path guardado = carpeta / "corrige_anterior.xml";
    const std::string texto = prueba::LeeFichero(guardado);
    std::vector<std::string> tablas;
    const std::regex grupo("sGrp=\"([0-9]+)\"");
    for (std::sregex_iterator m(texto.begin(), texto.end(), grupo), fin; m != fin; ++m) tablas.push_back((*m)[1]);
    EXPECT_EQ(tablas, (std::vector<std::string>{"1", "2", "4"})) << texto;
    fs::remove(trabajo_ / "r.txt");
    e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", guardado.string(), "-R",
                 "r.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "r.txt");
    EXPECT_EQ(ImagenesZonas(*rele_), (std::vector<std::string>{antes[0], antes[1], despues[2], antes[3]}));
    fs::remove(carpeta / "corrige_anterior_anterior.xml");
  }
};

TEST_F(LoteProcesoValoresAnteriores, ADeviceValueOutOfRange) { Envia("ajuste 2 3 1 0 14 00 00 c7 42", false); }

// A result that loses a line while the values a send replaces are being kept
// (the reader of its FIFO leaves during the first line, the one that says
// which value is not kept) lets no folder take them: the line says once that
// the result is the file that could not be written, and why, not a reason
// of the folders tried. Nothing is kept, nothing is sent.
TEST_F(LoteProcesoValoresAnteriores, AResultLostWhileTheValuesAreKeptIsTheReasonTheyAreNot) {
  const fs::path sbs = ReleConEquipo("ajuste 2 3 1 0 14 00 00 c7 42");
  const fs::path fichero = Corrige();
  const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
  const fs::path fifo = trabajo_ / "resultado.fifo";
  FifoLlena llena(fifo);
  ASSERT_TRUE(llena.Lista());
  observa_ = llena.DejaAlEscribir();
  const Ejecucion e =
      Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", fichero.string(), "-R", fifo.string()});
  observa_ = nullptr;
  ASSERT_TRUE(llena.Dejada()) << e.salida;
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_NE(e.salida.find("Not kept: Z2_T_FASES, table 3: "), std::string::npos) << e.salida;
  EXPECT_NE(e.salida.find("Cannot save the values the send replaces: [1008] Cannot write the file " + fifo.string() +
                          ": " + std::strerror(EPIPE) + "\n"),
            std::string::npos)
      << e.salida;
  EXPECT_EQ(e.salida.find(std::strerror(EIO)), std::string::npos) << e.salida;
  for (const fs::path& carpeta : {fichero.parent_path(), Tmp()}) {
    for (const auto& f : fs::directory_iterator(carpeta)) {
      EXPECT_EQ(f.path().filename().string().find("_anterior"), std::string::npos) << f.path();
    }
  }
  EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes);
}

// A suite of its own: a system where no read-only folder can be made skips
// this case alone.
class LoteProcesoSoloLectura : public LoteProcesoValoresAnteriores {};

TEST_F(LoteProcesoSoloLectura, AReadOnlyShare) { Envia("", true); }

// A destination in a read-only folder is refused with the system's reason,
// as one that is no regular file is.
TEST_F(LoteProcesoSoloLectura, GetFileSetIntoAReadOnlyFolderSaysWhy) {
  const fs::path carpeta = trabajo_ / "compartida";
  fs::create_directories(carpeta);
  prueba::CarpetaSoloLectura cerrada(carpeta);
  if (!cerrada.motivo().empty()) GTEST_SKIP() << "no read-only folder could be made: " << cerrada.motivo();
  const std::string destino = (carpeta / "nuevo.xml").string();
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", destino, "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
            std::vector<std::string>{"[1008] Unreachable write destination file " + destino + ": " + cerrada.razon()});
  EXPECT_FALSE(fs::exists(destino));
}

// The kept file never puts a wrong value back, and the lines name every
// value it leaves out: a multi-signal list with a member the profile does
// not know (ARR_SEN_3 = 7fffffff) is left out whole, for a list without it
// would give the members after it the wrong signals, and each member is
// named; a text the device holds with more after a NUL ("AB\0CD", an
// address "10.0.0.1\0X") is kept up to the NUL, and named; a BOL octet other
// than 0 or 1, which the file would give back as 01, is left out (a setting
// with tables keeps its other tables), and named. The run still ends
// "[0] OK", and the kept file passes CHECKFILESET.
TEST_F(LoteProceso, SendSettingsNamesEveryValueTheKeptFileLeavesOut) {
  std::string ab_cd = "41 42 00 43 44";
  for (int i = 0; i < 28; ++i) ab_cd += " 00";
  struct Caso {
    const char* nombre;
    std::string rele;     // the device's value, a line of its description
    std::string ajustes;  // the file sent
    std::vector<std::string> lineas;
    std::vector<std::string> guardados;  // the kept file's intIds
    std::string valor;                   // a value the kept file holds
  };
  const Caso casos[] = {
      {"ARR_SEN_3 an unknown signal", "ajuste 1 0 30 0 2 ff ff ff 7f",
       "<setting intId=\"36\"><value>100</value></setting>"
       "<setting intId=\"90\"><value>04000102,04000101,00004020</value></setting>",
       {"Not kept: ARR_SEN_3: the device holds a value the profile does not accept (ff ff ff 7f); intId 90 is left "
        "out of the file with the rest of its list (ARR_SEN_1; ARR_SEN_2)",
        "Not every value the send replaces is kept; missing: ARR_SEN_3; ARR_SEN_1; ARR_SEN_2", "[0] OK"},
       {"36"}, ""},
      {"GEN_NOMBRE AB, NUL, CD", "ajuste 1 0 1 0 1 " + ab_cd, "<setting intId=\"21\"><value>Nueva</value></setting>",
       {"Not kept whole: GEN_NOMBRE: the device's text goes on after a NUL (" + ab_cd + "); it is kept up to it",
        "Not every value the send replaces is kept; missing: GEN_NOMBRE", "[0] OK"},
       {"21"}, "<value>AB</value>"},
      {"BOL octets other than 0 or 1",
       "ajuste 1 0 1 0 0 02\najuste 1 0 30 0 6 02\najuste 2 2 1 0 3 05\najuste 2 1 30 0 0 07",
       "<setting intId=\"36\"><value>100</value></setting><setting intId=\"20\"><value>0</value></setting>"
       "<setting intId=\"30\"><value>0</value></setting><setting intId=\"11\"><value sGrp=\"2\">0</value></setting>"
       "<setting intId=\"12\"><value sGrp=\"1\">0</value></setting>",
       {"Not kept: GEN_EN_SERVICIO: the device holds a value the profile does not accept (02); intId 20 is left out "
        "of the file",
        "Not kept: Z1_HAB, table 2: the device holds a value the profile does not accept (05)",
        "Not kept: ARR_REMOTO: the device holds a value the profile does not accept (02); intId 30 is left out of the "
        "file",
        "Not kept: ARR_T_HAB, table 1: the device holds a value the profile does not accept (07)",
        "Not every value the send replaces is kept; missing: GEN_EN_SERVICIO; Z1_HAB, table 2; ARR_REMOTO; ARR_T_HAB, "
        "table 1",
        "[0] OK"},
       {"11", "12", "36"}, ""},
      {"COM_PASARELA 10.0.0.1, NUL, X", "ajuste 1 0 1 0 20 31 30 2e 30 2e 30 2e 31 00 58 00 00 00 00 00 00",
       "<setting intId=\"27\"><value>10.0.0.2</value></setting>",
       {"Not kept whole: COM_PASARELA: the device's text goes on after a NUL (31 30 2e 30 2e 30 2e 31 00 58 00 00 00 00 "
        "00 00); it is kept up to it",
        "Not every value the send replaces is kept; missing: COM_PASARELA", "[0] OK"},
       {"27"}, "<value>10.0.0.1</value>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path sbs = ReleConEquipo(c.rele);
    prueba::EscribeFichero(trabajo_ / "lista.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                           "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                               c.ajustes + "\n</vantor_Settings>\n</fileSetVANTOR>\n");
    const fs::path guardado = trabajo_ / "lista_anterior.xml";
    fs::remove(guardado);
    fs::remove(trabajo_ / "r.txt");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "lista.xml").string(), "-R", "r.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "r.txt");
    EXPECT_EQ(Lineas(trabajo_ / "r.txt"), c.lineas);
    const std::string texto = prueba::LeeFichero(guardado);
    std::vector<std::string> intids;
    const std::regex intid("intId=\"([0-9]+)\"");
    for (std::sregex_iterator m(texto.begin(), texto.end(), intid), fin; m != fin; ++m) intids.push_back((*m)[1]);
    EXPECT_EQ(intids, c.guardados) << texto;
    EXPECT_NE(texto.find(c.valor), std::string::npos) << texto;
    const Ejecucion comprobacion = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                           guardado.string(), "-R", "c.txt"});
    EXPECT_EQ(comprobacion.codigo, kSalidaLoteBien) << prueba::LeeFichero(trabajo_ / "c.txt");
    fs::remove(trabajo_ / "c.txt");
    fs::remove(guardado);
  }
}

// A send whose kept file lacks a value the send replaces (the device busy,
// or answering the read of table 2 without its groups) still goes and ends
// "[0] OK" with exit 0, but its last lines say which value no file keeps,
// as the line at the start does; a send that kept everything says nothing.
TEST_F(LoteProceso, SendSettingsEndsNamingTheValuesNotKept) {
  std::string ajustes = "<setting intId=\"36\"><value>100</value></setting><setting intId=\"15\">";
  for (int t = 1; t <= 4; ++t) ajustes += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
  ajustes += "</setting>";
  const std::string fichero = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                              "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                              ajustes + "\n</vantor_Settings>\n</fileSetVANTOR>\n";
  struct Caso {
    const char* orden;  // to the relay before the run
    bool falta;         // the kept file certainly lacks table 2 of Z2_T_FASES
  };
  const Caso casos[] = {
      {"tras 0 67 2 ocupado 1", false},
      {"tras 0 67 2 rechaza 0 67 1 1", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    const fs::path sbs = ReleConEquipo();
    prueba::EscribeFichero(trabajo_ / "ocupado.xml", fichero);
    fs::remove(trabajo_ / "ocupado_anterior.xml");
    fs::remove(trabajo_ / "r.txt");
    ASSERT_TRUE(rele_->Orden(c.orden));
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "ocupado.xml").string(), "-R", "r.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "r.txt");
    const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
    ASSERT_GE(lineas.size(), 1u);
    EXPECT_EQ(lineas.back(), "[0] OK");
    // What the kept file holds decides what the end says: the setting's
    // other tables are kept without table 2.
    const std::string guardado = prueba::LeeFichero(trabajo_ / "ocupado_anterior.xml");
    const bool sin_tabla_2 = guardado.find("<value sGrp=\"2\">") == std::string::npos;
    EXPECT_TRUE(sin_tabla_2 || !c.falta) << guardado;
    const std::string fin = "Not every value the send replaces is kept; missing: Z2_T_FASES, table 2";
    if (sin_tabla_2) {
      ASSERT_GE(lineas.size(), 3u) << prueba::LeeFichero(trabajo_ / "r.txt");
      EXPECT_EQ(lineas[lineas.size() - 2], fin);
      EXPECT_EQ(lineas.front(), "Not kept: Z2_T_FASES, table 2: the device did not give its value");
      for (const char* t : {"1", "3", "4"}) {
        EXPECT_NE(guardado.find("<value sGrp=\"" + std::string(t) + "\">"), std::string::npos) << t << guardado;
      }
    } else {
      EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
    }
    for (const std::string& imagen : ImagenesZonas(*rele_)) {
      EXPECT_NE(imagen.find(HexReal(0.75f)), std::string::npos) << imagen;
    }
  }
}

// A lost, late or spoiled answer to the read of the values a send replaces
// is polled for, or asked for again, before the table is given up: the
// kept file holds every table, the two the send changes among them, and
// the run says nothing of them. A fault that outlasts the polls and the
// second asking names the link's reason, never the device, and nothing is
// sent; tables the device refuses to give are named as the device's, and
// the send goes on.
TEST_F(LoteProceso, SendSettingsAsksAgainForAKeptValueTheLinkSpoiled) {
  const std::string fichero =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
      "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value sGrp=\"1\">0.75</value>"
      "<value sGrp=\"2\">1.25</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n";
  struct Caso {
    std::string orden;  // to the relay before the run
    std::vector<std::string> lineas;
    std::vector<std::string> tablas;  // the kept file's sGrp
  };
  std::vector<Caso> casos;
  for (const char* k : {"1", "2"}) {
    for (const char* fallo : {"silencio 1", "checksum 1", "retardo 3000 1"}) {
      casos.push_back({std::string("tras 0 67 ") + k + " " + fallo, {"[0] OK"}, {"1", "2", "3", "4"}});
    }
  }
  // The confirmation lost and the answer lost or spoiled five times more:
  // the read polls for its answer, keeping the FCB, and the device says it
  // again.
  for (const char* fallo : {"silencio 6", "checksum 6"}) {
    casos.push_back({std::string("tras 0 67 2 ") + fallo, {"[0] OK"}, {"1", "2", "3", "4"}});
  }
  // Past the second asking's tries: the table is lost to the line, the
  // read ends there, and nothing is sent.
  const std::pair<const char*, const char*> persistentes[] = {
      {"sinrespuesta 26", "the device stopped answering"},
      {"checksum 26", "an answer of the device failed its checksum"},
  };
  for (const auto& [fallo, motivo] : persistentes) {
    casos.push_back({std::string("tras 0 67 2 ") + fallo,
                     {std::string("Not kept: Z2_T_FASES, table 2: ") + motivo,
                      std::string("Cannot save the values the send replaces: ") + motivo, "ERROR ENVIO AJUSTES"},
                     {}});
  }
  casos.push_back({"rechaza 0 67 40 2",
                   {"Not kept: Z2_T_FASES, table 1: the device did not give its value",
                    "Not kept: Z2_T_FASES, table 2: the device did not give its value",
                    "Not every value the send replaces is kept; missing: Z2_T_FASES, table 1; Z2_T_FASES, table 2",
                    "[0] OK"},
                   {"3", "4"}});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    const fs::path sbs = ReleConEquipo();
    prueba::EscribeFichero(trabajo_ / "z2.xml", fichero);
    fs::remove(trabajo_ / "z2_anterior.xml");
    fs::remove(trabajo_ / "r.txt");
    ASSERT_TRUE(rele_->Orden(c.orden));
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "z2.xml").string(), "-R", "r.txt"});
    EXPECT_EQ(e.codigo, c.lineas.back() == "[0] OK" ? kSalidaLoteBien : kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "r.txt"), c.lineas);
    const std::string texto =
        fs::exists(trabajo_ / "z2_anterior.xml") ? prueba::LeeFichero(trabajo_ / "z2_anterior.xml") : std::string();
    std::vector<std::string> tablas;
    const std::regex grupo("sGrp=\"([0-9]+)\"");
    for (std::sregex_iterator m(texto.begin(), texto.end(), grupo), fin; m != fin; ++m) tablas.push_back((*m)[1]);
    EXPECT_EQ(tablas, c.tablas) << texto;
  }
}

// A table the device refuses to give (it answers the set's read without its
// groups) is named the same way however many there are, one to every one
// of the four, and the send goes: the reason is the device's, in the user's
// words, never the profile's internal one. A device busy for a set's read is
// no refusal: it is asked again, 20 requests in all, and the kept file holds
// the table; busy through the 20, the table is lost and nothing is sent;
// busy once after a table's change order, the next table's read is asked
// again and the send completes. The relay counts the requests of table 2's
// set.
TEST_F(LoteProceso, SendSettingsNamesRefusedTablesAlikeAndAsksABusyDeviceAgain) {
  const std::string fichero =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
      "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value sGrp=\"1\">0.75</value>"
      "<value sGrp=\"2\">1.25</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n";
  struct Caso {
    std::string orden;  // to the relay before the run
    std::vector<std::string> lineas;
    std::vector<std::string> tablas;  // the kept file's sGrp
  };
  std::vector<Caso> casos;
  for (int rechazadas = 1; rechazadas <= 4; ++rechazadas) {
    Caso c{"rechaza 0 67 1 " + std::to_string(rechazadas), {}, {}};
    std::string faltan;
    for (int t = 1; t <= 4; ++t) {
      const std::string nombre = "Z2_T_FASES, table " + std::to_string(t);
      if (t > rechazadas) {
        c.tablas.push_back(std::to_string(t));
        continue;
      }
      c.lineas.push_back("Not kept: " + nombre + ": the device did not give its value");
      faltan += (faltan.empty() ? "" : "; ") + nombre;
    }
    c.lineas.push_back("Not every value the send replaces is kept; missing: " + faltan);
    c.lineas.push_back("[0] OK");
    casos.push_back(c);
  }
  for (int ocupado : {2, 19}) {
    casos.push_back({"tras 0 67 1 ocupado " + std::to_string(ocupado), {"[0] OK"}, {"1", "2", "3", "4"}});
  }
  // Busy once after table 1's change order, which it took: the question it
  // did not take is table 2's set's read, asked again.
  casos.push_back({"tras 0 120 1 ocupado 1", {"[0] OK"}, {"1", "2", "3", "4"}});
  casos.push_back({"tras 0 67 1 ocupado 20",
                   {"Not kept: Z2_T_FASES, table 2: the device stayed busy",
                    "Cannot save the values the send replaces: the device stayed busy", "ERROR ENVIO AJUSTES"},
                   {}});
  // The settings reads the relay heard.
  auto lecturas_conjunto = [](const std::vector<std::string>& tramas) {
    return std::count_if(tramas.begin(), tramas.end(), [](const std::string& t) { return TipoPregunta(t) == 67; });
  };
  std::ptrdiff_t sin_ocupado = -1;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    const fs::path sbs = ReleConEquipo();
    const std::vector<std::string> antes = ImagenesZonas(*rele_);
    prueba::EscribeFichero(trabajo_ / "z2.xml", fichero);
    fs::remove(trabajo_ / "z2_anterior.xml");
    fs::remove(trabajo_ / "r.txt");
    ASSERT_TRUE(rele_->Orden(c.orden));
    const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
    rele_->Registro();
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "z2.xml").string(), "-R", "r.txt"});
    const std::ptrdiff_t lecturas = lecturas_conjunto(rele_->Registro());
    const bool enviado = c.lineas.back() == "[0] OK";
    const std::size_t n = c.orden.find("ocupado ");
    if (n != std::string::npos) {
      // Each busy answer costs one request more; busy through 20 requests,
      // table 1's read and table 2's 20 went, and nothing after them.
      const int ocupado = std::stoi(c.orden.substr(n + 8));
      if (sin_ocupado < 0) sin_ocupado = lecturas - ocupado;
      EXPECT_EQ(lecturas, enviado ? sin_ocupado + ocupado : 1 + 20);
      EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes + (enviado ? 2 : 0));
    }
    EXPECT_EQ(e.codigo, enviado ? kSalidaLoteBien : kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
    EXPECT_EQ(lineas, c.lineas);
    for (const std::string& l : lineas) {
      for (const char* nunca : {"Lin=", "could not be read", "extracted"}) EXPECT_EQ(l.find(nunca), std::string::npos) << l;
    }
    const std::string texto =
        fs::exists(trabajo_ / "z2_anterior.xml") ? prueba::LeeFichero(trabajo_ / "z2_anterior.xml") : std::string();
    std::vector<std::string> tablas;
    const std::regex grupo("sGrp=\"([0-9]+)\"");
    for (std::sregex_iterator m(texto.begin(), texto.end(), grupo), fin; m != fin; ++m) tablas.push_back((*m)[1]);
    EXPECT_EQ(tablas, c.tablas) << texto;
    // What the device holds: the values sent, or what it held.
    const std::vector<std::string> despues = ImagenesZonas(*rele_);
    ASSERT_EQ(despues.size(), 4u);
    if (enviado) {
      EXPECT_NE(despues[0].find(HexReal(0.75f)), std::string::npos) << despues[0];
      EXPECT_NE(despues[1].find(HexReal(1.25f)), std::string::npos) << despues[1];
    } else {
      EXPECT_EQ(despues, antes);
    }
  }
}

// The name of a work copy of a file the program reads (never the folder
// of the tests' own files, "trabajo/").
const std::string kPatronCopia = "trabajo[A-Za-z0-9]{6}\\.xml";
const std::regex kCopiaTrabajo(kPatronCopia);
// A text read as itself in a regular expression.
std::string Literal(const std::string& texto) {
  std::string r;
  for (char ch : texto) {
    if (std::strchr("\\^$.|?*+()[]{}", ch) != nullptr) r += '\\';
    r += ch;
  }
  return r;
}

// SENDSETTINGS reads a private copy of its file, but each line a user reads
// is about the file the user named: a refused file's lines never name the
// copy, and the commands that read the file itself say the same. A file not
// named ".xml" is no settings file for the send, whatever it holds.
TEST_F(LoteProceso, SettingsFileLinesNameTheFileGiven) {
  const fs::path sbs = ReleConEquipo();
  const std::string carpeta = kDatos + "/pruebas/fileset/";
  const fs::path ajenos = trabajo_ / "ajenos";
  fs::create_directories(ajenos);
  struct Caso {
    std::string nombre;
    std::string contenido;
    const char* linea;  // the send's first line; null: one that names the file
  };
  const Caso casos[] = {
      {"roto.xml", "<?xml version=\"1.0\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n", nullptr},
      {"vacio.xml", "", nullptr},
      {"elemento_ajeno.xml", prueba::LeeFichero(carpeta + "elemento_ajeno.xml"),
       "[19] Invalid file format: line 5: Element 'ajeno': This element is not expected. Expected is ( "
       "{urn:vantor:setara:settings}vantor_Settings )."},
      {"otro_modelo.xml", prueba::LeeFichero(carpeta + "otro_modelo.xml"),
       "[12] P&C Settings File not compatible with the current model"},
      {"valor_malo.xml", prueba::LeeFichero(carpeta + "valor_malo.xml"), nullptr},
      {"dos_tablas.txt", prueba::LeeFichero(carpeta + "dos_tablas.xml"), "[19] Invalid file format"},
  };
  for (const Caso& c : casos) {
    const fs::path fichero = ajenos / c.nombre;
    prueba::EscribeFichero(fichero, c.contenido);
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", fichero.string()},
          std::vector<std::string>{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", fichero.string()},
          std::vector<std::string>{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml",
                                   "-SETTINGSFILE", fichero.string()}}) {
      std::vector<std::string> args = orden;
      args.insert(args.end(), {"-R", "res.txt"});
      SCOPED_TRACE(testing::PrintToString(args));
      fs::remove(trabajo_ / "res.txt");
      rele_->Registro();
      const Ejecucion e = Ejecuta(args);
      const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
      for (const std::string& l : lineas) {
        EXPECT_FALSE(std::regex_search(l, kCopiaTrabajo)) << l;
        EXPECT_EQ(l.find(Tmp().string()), std::string::npos) << l;
      }
      if (orden[1] != "SENDSETTINGS") continue;
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      ASSERT_FALSE(lineas.empty()) << e.salida;
      if (c.linea != nullptr) {
        EXPECT_EQ(lineas[0], c.linea);
      }
      const std::vector<int> tipos = rele_->TiposAsduRecibidos();
      EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
      EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
      // Nothing was kept beside it: nothing was to be sent.
      EXPECT_EQ(std::distance(fs::directory_iterator(ajenos), fs::directory_iterator()), 1);
    }
    fs::remove(fichero);
  }
}

// A value whose "sGrp" follows another attribute goes to its table alone.
TEST_F(LoteProceso, SendSettingsTakesTheTableOfAValueWhateverItsAttributesOrder) {
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "t2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\">"
                         "<value desc=\"tabla 2\" sGrp=\"2\">0.75</value></setting>\n</vantor_Settings>\n"
                         "</fileSetVANTOR>\n");
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                               (trabajo_ / "t2.xml").string(), "-R", "r.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << prueba::LeeFichero(trabajo_ / "r.txt");
  const std::vector<std::string> despues = ImagenesZonas(*rele_);
  EXPECT_EQ(despues[0], antes[0]);
  EXPECT_NE(despues[1], antes[1]);
  EXPECT_NE(despues[1].find(HexReal(0.75f)), std::string::npos) << despues[1];
  EXPECT_LE(OctetosCambiados(antes[1], despues[1]).size(), 4u);
  EXPECT_EQ(despues[2], antes[2]);
  EXPECT_EQ(despues[3], antes[3]);
}

// A settings file replaced while the run reads it (an editor saving, a sync
// tool): whenever the swap comes, the run sends one version whole, checked,
// or nothing. The good file gives Z2_T_FASES 0.75 and 1.25 in tables 1 and 2;
// the one put in its place 0.80 and "abc".
TEST_F(LoteProceso, SendSettingsSendsTheFileItChecked) {
  const fs::path sbs = ReleConEquipo();
  auto fichero = [](const char* t1, const char* t2) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                       "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\">"
                       "<value sGrp=\"1\">") +
           t1 + "</value><value sGrp=\"2\">" + t2 + "</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n";
  };
  const fs::path carpeta = trabajo_ / "ajustes";
  fs::create_directories(carpeta);
  const fs::path path = carpeta / "f.xml";
  // After the k-th time the run closes the file, the other file is renamed
  // over it.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    prueba::EscribeFichero(path, fichero("0.75", "1.25"));
    prueba::EscribeFichero(trabajo_ / "malo.xml", fichero("0.80", "abc"));
    for (const auto& f : fs::directory_iterator(carpeta)) {
      if (f.path() != path) fs::remove(f.path());
    }
    const int vigia = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(vigia, 0);
    ASSERT_GE(::inotify_add_watch(vigia, carpeta.c_str(), IN_CLOSE_NOWRITE | IN_CLOSE_WRITE), 0);
    std::atomic<bool> terminado{false};
    std::thread cambio([&] {
      int cierres = 0;
      alignas(inotify_event) char buffer[4096];
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (cierres < k && !terminado && std::chrono::steady_clock::now() < limite) {
        pollfd p{vigia, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(vigia, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n;) {
          const auto* ev = reinterpret_cast<const inotify_event*>(buffer + i);
          if (ev->len > 0 && std::string(ev->name) == "f.xml") ++cierres;
          i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
      }
      if (cierres >= k) fs::rename(trabajo_ / "malo.xml", path);
    });
    rele_->Registro();
    fs::remove(trabajo_ / "r.txt");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", path.string(),
                                 "-R", "r.txt"});
    terminado = true;
    cambio.join();
    ::close(vigia);
    const std::vector<std::string> despues = ImagenesZonas(*rele_);
    EXPECT_EQ(despues[0].find(HexReal(0.80f)), std::string::npos) << despues[0];
    const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    if (e.codigo == kSalidaLoteBien) {
      EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
      EXPECT_NE(despues[0].find(HexReal(0.75f)), std::string::npos) << despues[0];
      EXPECT_NE(despues[1].find(HexReal(1.25f)), std::string::npos) << despues[1];
    } else {
      // The swapped file, checked: its refused value told, nothing sent.
      ASSERT_FALSE(lineas.empty()) << e.salida;
      EXPECT_NE(lineas[0].find("\tValue:abc\tTable:2\tInvalid type"), std::string::npos) << lineas[0];
      EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
      EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
    }
  }
}

// Any status but "[0] OK" is a refusal: exit code 1.
TEST_F(LoteProceso, CheckFileSetExitsWithOneOnAnyResultButOk) {
  const std::string carpeta = kDatos + "/pruebas/fileset/";
  struct Caso {
    const char* fichero;
    int codigo;
    const char* primera;
    std::size_t lineas;
  };
  const Caso casos[] = {
      {"dos_tablas.xml", kSalidaLoteBien, "[0] OK", 1},
      {"id_desconocido.xml", kSalidaLoteFallo, "[10] Invalid P&C Settings file", 2},
      {"valor_malo.xml", kSalidaLoteFallo, "[10] Invalid P&C Settings file", 2},
      {"fuera_de_rango.xml", kSalidaLoteFallo, "[10] Invalid P&C Settings file", 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    const Ejecucion e =
        Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", carpeta + c.fichero, "-R", "res.txt"});
    EXPECT_EQ(e.codigo, c.codigo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas[0], c.primera);
    EXPECT_EQ(lineas.size(), c.lineas) << testing::PrintToString(lineas);
  }
}

// A model of more values than a device's request list holds (the large
// bench profile twice over: 10,560 settings, 60,960 values): GETFILESET
// writes every value, and CHECKFILESET refuses a value out of range wherever
// it stands, in the first setting, one in the middle and the last one, and
// passes the file as it was written.
TEST_F(LoteProceso, CheckFileSetChecksEveryValueOfALargeModel) {
  // A first run fills the home.
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "muestra.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteBien);
  fs::remove(trabajo_ / "res.txt");
  const fs::path perfiles = cfg_->cfg().GetPathPrp();
  fs::copy_file(kDatos + "/bench/LPDF9902.prp", perfiles / "LPDF9902.prp");
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF9902", "-CMD", "GETFILESET", "-FILEPATH", "grande.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteBien);
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  const std::string xml = prueba::LeeFichero(trabajo_ / "grande.xml");
  // Where each value's text starts and ends.
  std::vector<std::pair<std::size_t, std::size_t>> valores;
  for (std::size_t p = xml.find("<value"); p != std::string::npos; p = xml.find("<value", p + 1)) {
    const std::size_t inicio = xml.find('>', p) + 1;
    valores.emplace_back(inicio, xml.find("</value>", inicio));
  }
  ASSERT_EQ(valores.size(), 60960u);

  // One file, three values out of range: each is told, in the file's order.
  std::string malo = xml;
  std::vector<std::string> intids;
  for (const std::size_t k : {valores.size() - 1, valores.size() / 2, std::size_t{0}}) {
    const auto [inicio, fin] = valores[k];
    const std::size_t ajuste = xml.rfind("intId=\"", inicio) + 7;
    intids.insert(intids.begin(), xml.substr(ajuste, xml.find('"', ajuste) - ajuste));
    malo.replace(inicio, fin - inicio, "99999999");
  }
  prueba::EscribeFichero(trabajo_ / "malo.xml", malo);
  fs::remove(trabajo_ / "res.txt");
  EXPECT_EQ(Ejecuta({"-MODEL", "LPDF9902", "-CMD", "CHECKFILESET", "-FILEPATH", "malo.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteFallo);
  const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
  ASSERT_EQ(lineas.size(), 4u) << testing::PrintToString(lineas);
  EXPECT_EQ(lineas[0], "[10] Invalid P&C Settings file");
  for (std::size_t i = 0; i < intids.size(); ++i) {
    EXPECT_EQ(lineas[i + 1].rfind(intids[i] + "\t", 0), 0u) << lineas[i + 1];
    EXPECT_NE(lineas[i + 1].find("\tValue:99999999\t"), std::string::npos) << lineas[i + 1];
  }
  fs::remove(trabajo_ / "res.txt");
  EXPECT_EQ(Ejecuta({"-MODEL", "LPDF9902", "-CMD", "CHECKFILESET", "-FILEPATH", "grande.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteBien);
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  // Nothing was cut short on the way: the list's limit was never crossed.
  EXPECT_EQ(Traza().find("MAX_REC_ENV_ELEMS"), std::string::npos);
}

// A profile whose fileSet lists more settings than a profile may (20,000)
// is refused as a file that is not there, and the next line says which file
// it is and why it was not taken.
TEST_F(LoteProceso, ProfileOverTheLimitSaysWhyItWasRefused) {
  // A first run fills the home.
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "muestra.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteBien);
  fs::remove(trabajo_ / "res.txt");
  const fs::path perfiles = cfg_->cfg().GetPathPrp();
  std::string perfil = prueba::LeeFichero(kDatos + "/bench/LPDF9900.prp");
  const std::string cuenta = "[{FILESET]\r\n5280\r\n";
  const std::size_t p = perfil.find(cuenta);
  ASSERT_NE(p, std::string::npos);
  perfil.replace(p, cuenta.size(), "[{FILESET]\r\n20001\r\n");
  prueba::EscribeFichero(perfiles / "LPDF9900.prp", perfil);
  EXPECT_EQ(Ejecuta({"-MODEL", "LPDF9900", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-R", "res.txt"}).codigo,
            kSalidaLoteFallo);
  const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
  ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
  EXPECT_EQ(lineas[0], "[5] File does not exist Please check files(fileset, config file, ...)");
  EXPECT_EQ(lineas[1].rfind((perfiles / "LPDF9900.prp").string() + ": ", 0), 0u) << lineas[1];
  EXPECT_NE(lineas[1].find("Value 20001 is above the limit 20000"), std::string::npos) << lineas[1];
  EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
}

// The three commands that take a settings file check it the same way: a
// file with a table the device lacks and an empty value is refused by
// CHECKFILESET with the same lines that keep GETFILESET from copying it and
// SENDSETTINGS from sending any of it.
TEST_F(LoteProceso, SettingsFileCommandsShareOneCheck) {
  const fs::path sbs = ReleConEquipo();
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  rele_->Registro();
  const fs::path fichero = trabajo_ / "faltas.xml";
  prueba::EscribeFichero(fichero, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                                  "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\">"
                                  "<value sGrp=\"1\"></value><value sGrp=\"4\">1.25</value>"
                                  "<value sGrp=\"5\">2.5</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  struct Orden {
    std::vector<std::string> args;
    const char* estado;  // the status line before the refusals; none: the command's line after them
  };
  const Orden ordenes[] = {
      {{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", fichero.string()}, "[10] Invalid P&C Settings file"},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "copia.xml", "-SETTINGSFILE", fichero.string()},
       "[5] Invalid input parameters"},
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", fichero.string()}, nullptr},
  };
  for (const Orden& o : ordenes) {
    std::vector<std::string> args = o.args;
    args.insert(args.end(), {"-R", "res.txt"});
    SCOPED_TRACE(testing::PrintToString(args));
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_EQ(lineas.size(), 3u) << testing::PrintToString(lineas);
    EXPECT_EQ(o.estado != nullptr ? lineas.front() : lineas.back(),
              o.estado != nullptr ? o.estado : "ERROR ENVIO AJUSTES");
    lineas.erase(o.estado != nullptr ? lineas.begin() : lineas.end() - 1);
    ASSERT_EQ(lineas.size(), 2u);
    EXPECT_EQ(lineas[0].rfind("15\t", 0), 0u) << lineas[0];
    EXPECT_NE(lineas[0].find("\tValue:2.5\tTable:5\tThe device has no such table"), std::string::npos) << lineas[0];
    EXPECT_EQ(lineas[1].rfind("15\t", 0), 0u) << lineas[1];
    EXPECT_NE(lineas[1].find("\tValue:\tTable:1\tEmpty value"), std::string::npos) << lineas[1];
  }
  EXPECT_FALSE(fs::exists(trabajo_ / "copia.xml"));
  EXPECT_EQ(ImagenesZonas(*rele_), antes);
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
}

// A result file that cannot be written leaves the caller without the
// outcome: exit code 1, and standard error names the file and the reason.
TEST_F(LoteProceso, AResultFileThatCannotBeWrittenFailsTheRun) {
  prueba::EscribeFichero(trabajo_ / "fichero", "x");
  struct Caso {
    std::string resultado;
    std::string razon;
  };
  // A FIFO nobody reads, named straight or through a link, fails at once:
  // it would swallow the lines.
  ASSERT_EQ(::mkfifo((trabajo_ / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("fifo.txt", trabajo_ / "a_fifo.txt");
  std::vector<Caso> casos = {{(trabajo_ / "fichero" / "res.txt").string(), std::strerror(ENOTDIR)},
                             {(trabajo_ / "fifo.txt").string(), "no process reads the FIFO"},
                             {(trabajo_ / "a_fifo.txt").string(), "no process reads the FIFO"}};
  // A full disk: a full device made in the work folder.
  const std::string lleno = (trabajo_ / "lleno").string();
  const std::string sin_lleno = prueba::CreaDispositivo(lleno, prueba::Dispositivo::kLleno);
  if (sin_lleno.empty()) casos.push_back({lleno, std::strerror(ENOSPC)});
  // A folder without write permission stops anybody but the superuser.
  if (::geteuid() != 0) {
    fs::create_directories(trabajo_ / "solo_lectura");
    fs::permissions(trabajo_ / "solo_lectura", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    casos.push_back({(trabajo_ / "solo_lectura" / "res.txt").string(), std::strerror(EACCES)});
  }
  for (const Caso& c : casos) {
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"-CMD", "CHECKFILESET", "-FILEPATH", kDatos + "/pruebas/fileset/dos_tablas.xml"},
          std::vector<std::string>{"-CMD", "GETFILESETWITHDESC", "-FILEPATH", (trabajo_ / "nuevo.xml").string()}}) {
      std::vector<std::string> args = {"-MODEL", "LPDF7200", "-R", c.resultado};
      args.insert(args.end(), orden.begin(), orden.end());
      SCOPED_TRACE(testing::PrintToString(args));
      fs::remove(trabajo_ / "nuevo.xml");
      const Ejecucion e = Ejecuta(args);
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_NE(e.salida.find("Cannot write the result file " + c.resultado + ": " + c.razon), std::string::npos)
          << e.salida;
      // Against a FIFO nobody reads the command is not run at all.
      if (fs::is_fifo(c.resultado)) {
        EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
      }
    }
  }
  if (::geteuid() != 0) fs::permissions(trabajo_ / "solo_lectura", fs::perms::owner_all, fs::perm_options::replace);
  // The FIFO stays, and nothing was done that the result could not tell.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(trabajo_ / "fifo.txt")));
  EXPECT_TRUE(fs::is_symlink(trabajo_ / "a_fifo.txt"));
  if (!sin_lleno.empty()) GTEST_SKIP() << "the full disk was not tried: " << sin_lleno;
  // The device stays a device.
  EXPECT_TRUE(fs::is_character_file(lleno));
}

// A result file named through a symbolic link is written through it, as
// every other output: the link stays, and the file it names (or the missing
// file a dangling link names) holds the run's lines alone, the old ones gone.
// A device the user names as the result, through a link too, gets the lines
// and stays a device.
TEST_F(LoteProceso, AResultNamedThroughALinkIsWrittenThroughIt) {
  fs::create_directories(trabajo_ / "sub");
  prueba::EscribeFichero(trabajo_ / "sub" / "viejo.txt", "linea vieja\r\n");
  fs::create_symlink("sub/viejo.txt", trabajo_ / "enlace.txt");
  fs::create_symlink("sub/nuevo.txt", trabajo_ / "colgante.txt");
  const std::string sin_nulo = prueba::CreaDispositivo(trabajo_ / "nulo", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(trabajo_ / "nulo");
  fs::create_symlink("nulo", trabajo_ / "a_nulo.txt");
  struct Caso {
    const char* resultado;
    const char* fichero;  // the file that holds the lines; null: the device
  };
  std::vector<Caso> casos = {{"enlace.txt", "sub/viejo.txt"}, {"colgante.txt", "sub/nuevo.txt"}};
  if (sin_nulo.empty()) casos.push_back({"a_nulo.txt", nullptr});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resultado);
    const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                 kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", c.resultado});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_TRUE(fs::is_symlink(trabajo_ / c.resultado));
    if (c.fichero != nullptr) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(trabajo_ / c.fichero)));
      EXPECT_EQ(Lineas(trabajo_ / c.fichero), std::vector<std::string>{"[0] OK"});
    } else {
      EXPECT_TRUE(vigia.Escrito());
      EXPECT_TRUE(fs::is_character_file(fs::symlink_status(trabajo_ / "nulo")));
    }
  }
  if (!sin_nulo.empty()) GTEST_SKIP() << "a device as the result was not tried: " << sin_nulo;
}

struct NombreFijo {
  fs::path path;
  fs::path sin;          // a file taken away first, so that the run reads this one
  bool ventana = true;   // read by the window's start before its login
};

// The files the program reads by fixed names, in a home a first run filled:
// its INI, the users file, the window's position, the two key stores (the
// database's is read while the user's lacks its version), the recent
// installations, the companion tool's parameters, the two caches, the languages list, the settings files'
// schema and the session tree's picture. Those two are templates the start
// puts back in the work folder: with something else at their names the
// window's start stops at a box before it would read them.
std::vector<NombreFijo> NombresFijos(const TarsyCfg& c, const fs::path& home) {
  const fs::path almacen = home / ".config/setara/registry.ini";
  return {{c.GetPathFicheroIni(), {}},
          {c.GetPathUsuarios(), {}},
          {c.GetPathPosicion(), {}},
          {almacen, {}},
          {home / ".local/share/ProgramData/Vantor/Setara-DataBase/registry.ini", almacen},
          {fs::path(c.GetPathSubstations()) / "sbs.ult", {}},
          {fs::path(c.GetPathTmp()) / "ParamsTools.txt", {}},
          {c.GetCachePerfiles(), {}},
          {c.GetCacheConfiguraciones(), {}},
          {c.GetPathIdiomas(), {}},
          {c.GetFilesetXsd(), {}, false},
          {c.GetImagenCliente(), {}, false}};
}

// A FIFO at one of those names, as another user or a mistake may leave
// there, holds nothing up: a batch command and the window's start each end
// (the window at its login or a box), and the run says which file it did
// not read. Each `corre` is one run; the file is put back after it.
void CompruebaFifosNombresFijos(const std::vector<NombreFijo>& nombres, bool ventana,
                                const std::function<std::string()>& corre) {
  for (const auto& [path, sin, en_ventana] : nombres) {
    if (ventana && !en_ventana) continue;
    SCOPED_TRACE(path.string());
    const bool habia = fs::is_regular_file(path);
    const std::string antes = habia ? prueba::LeeFichero(path) : std::string();
    if (!sin.empty()) fs::remove(sin);
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string salida = corre();
    // In the run's language: a batch run's English, the window's the
    // system's (Spanish), or English where the language index is the FIFO.
    EXPECT_TRUE(salida.find(path.string() + " is not a regular file") != std::string::npos ||
                (ventana && salida.find(path.string() + " no es un fichero regular") != std::string::npos))
        << salida.substr(0, 4000);
    EXPECT_TRUE(fs::is_fifo(path));
    fs::remove(path);
    if (habia) prueba::EscribeFichero(path, antes);
  }
}

TEST_F(LoteProceso, AFifoAtAFixedNameIsNamedAndNeverWaitedOnByACommand) {
  const std::vector<std::string> comprueba = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                              kDatos + "/pruebas/fileset/dos_tablas.xml"};
  const Ejecucion primera = Ejecuta(comprueba);
  ASSERT_EQ(primera.codigo, kSalidaLoteBien) << primera.salida;
  CompruebaFifosNombresFijos(NombresFijos(cfg_->cfg(), Home()), false, [&] { return Ejecuta(comprueba).salida; });
}

// The settings schema the fileSet schema imports, made a FIFO or a folder:
// CHECKFILESET of a valid file does not wait on it, and its line names the
// schema and why (in the run's language, English here) instead of blaming
// the file.
TEST_F(LoteProceso, AnImportedSchemaThatIsNoFileIsNamedInTheLine) {
  const std::vector<std::string> comprueba = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                              kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"};
  const Ejecucion primera = Ejecuta(comprueba);
  ASSERT_EQ(primera.codigo, kSalidaLoteBien) << primera.salida;
  const fs::path importado = fs::path(cfg_->cfg().GetFilesetXsd()).parent_path() / "fileset_ajustes.xsd";
  ASSERT_TRUE(fs::is_regular_file(importado));
  const std::string antes = prueba::LeeFichero(importado);
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo);
    fs::remove(importado);
    if (fifo) {
      ASSERT_EQ(::mkfifo(importado.c_str(), 0600), 0);
    } else {
      fs::create_directory(importado);
    }
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta(comprueba);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
              std::vector<std::string>{"[19] Invalid file format: " + importado.string() + ": not a regular file"});
    fs::remove(importado);
    prueba::EscribeFichero(importado, antes);
  }
}

// A main trace that cannot take the run's (a folder at its name) is named
// with the reason, in the run's language, after the command's own line.
TEST_F(LoteProceso, ATraceThatCannotBeJoinedIsNamedWithTheReasonInTheRunsLanguage) {
  const std::vector<std::string> comprueba = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                              kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"};
  ASSERT_EQ(Ejecuta(comprueba).codigo, kSalidaLoteBien);
  const fs::path traza = cfg_->cfg().GetPathTraceLog();
  fs::remove(traza);
  fs::create_directory(traza);
  const struct {
    const char* idioma;
    std::string linea;
  } casos[] = {
      {"9", "ERROR writing the trace file " + traza.string() + ": not a regular file"},
      {"a", "ERROR al escribir el fichero de trazas " + traza.string() + ": no es un fichero regular"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    fs::remove(trabajo_ / "res.txt");
    std::vector<std::string> argumentos = comprueba;
    argumentos.insert(argumentos.end(), {"-L", c.idioma});
    const Ejecucion e = Ejecuta(argumentos);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), (std::vector<std::string>{"[0] OK", c.linea}));
  }
  EXPECT_TRUE(fs::is_directory(traza));
}

TEST_F(LoteProceso, AFifoAtAFixedNameIsNamedAndNeverWaitedOnByTheWindow) {
  auto arranca = [&] { return ArrancaVentanaHastaSuDialogo().salida; };
  const std::string primera = arranca();
  ASSERT_NE(primera.find(" of QDialog("), std::string::npos) << primera.substr(0, 4000);
  CompruebaFifosNombresFijos(NombresFijos(cfg_->cfg(), Home()), true, arranca);
}

// A home in a deep folder opens a live session on the relay and an emulated
// one as any other: the paths below it fit wherever the program keeps them.
TEST_F(LoteProceso, AHomeInADeepFolderOpensLiveAndEmulatedSessions) {
  const fs::path sbs = ReleConEquipo();
  for (const std::size_t largo : {std::size_t{203}, std::size_t{1000}}) {
    SCOPED_TRACE(largo);
    std::string hogar = (dir() / ("hogar" + std::to_string(largo))).string();
    while (hogar.size() + 20 < largo) hogar += "/carpeta_profunda";
    hogar += "/" + std::string(largo - hogar.size() - 1, 'h');
    ASSERT_EQ(hogar.size(), largo);
    fs::create_directories(hogar);
    entorno_extra_ = {"SETARA_HOME=" + hogar, "HOME=" + hogar};
    const fs::path medidas = trabajo_ / "medidas.txt";
    fs::remove(medidas);
    const Ejecucion vivo = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                    kDatos + "/medidas/medidas_LPDF7200.txt", "-R", medidas.string()});
    EXPECT_EQ(vivo.codigo, kSalidaLoteBien) << vivo.salida;
    EXPECT_EQ(Lineas(medidas).size(), 6u) << testing::PrintToString(Lineas(medidas));
    const Ejecucion emulado = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                       kDatos + "/pruebas/fileset/dos_tablas.xml"});
    EXPECT_EQ(emulado.codigo, kSalidaLoteBien) << emulado.salida;
    const fs::path traza = fs::path(hogar) / ".local/share/Vantor/Setara/tmp/_TraceLog.txt";
    const std::string texto = fs::exists(traza) ? prueba::LeeFichero(traza) : std::string();
    EXPECT_FALSE(texto.empty()) << traza;
    EXPECT_EQ(texto.find("MESSAGEBOX"), std::string::npos) << texto.substr(texto.find("MESSAGEBOX") == std::string::npos ? 0 : texto.find("MESSAGEBOX"), 2000);
  }
  entorno_extra_.clear();
}

// A home the system cannot make (4,000 characters, a part of them longer
// than a name may be) stops every command before it starts, with the folder
// the system refused and why, in the run's language: the texts come from
// the program's data when the home has none.
TEST_F(LoteProceso, AHomeTooDeepForTheSystemStopsEveryCommandNamingTheFolder) {
  const std::string hogar = (dir() / std::string(4000 - dir().string().size() - 1, 'h')).string();
  ASSERT_EQ(hogar.size(), 4000u);
  entorno_extra_ = {"SETARA_HOME=" + hogar, "HOME=" + hogar};
  const struct {
    const char* idioma;
    std::string linea;
  } idiomas[] = {{"9", "[1008] Cannot create the folder " + hogar + ": File name too long"},
                 {"a", "[1008] No se puede crear la carpeta " + hogar + ": Nombre de fichero demasiado largo"}};
  const std::vector<std::vector<std::string>> comandos = {
      {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", kDatos + "/pruebas/fileset/dos_tablas.xml"},
      {"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", (trabajo_ / "ajustes.xml").string()},
      {"-CMD", "GETMEAS", "-COMMSFILE", kDatos + "/instalaciones/lan_rele.sbs", "-MEASURES",
       kDatos + "/medidas/medidas_LPDF7200.txt"},
  };
  for (const auto& i : idiomas) {
    for (const std::vector<std::string>& comando : comandos) {
      SCOPED_TRACE(std::string(i.idioma) + " " + comando[comando[0] == "-CMD" ? 1 : 3]);
      const fs::path resultado = trabajo_ / "res.txt";
      fs::remove(resultado);
      std::vector<std::string> argumentos = {"-L", i.idioma, "-R", resultado.string()};
      argumentos.insert(argumentos.end(), comando.begin(), comando.end());
      const Ejecucion e = Ejecuta(argumentos);
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida.substr(0, 2000);
      const std::vector<std::string> lineas = Lineas(resultado);
      ASSERT_FALSE(lineas.empty()) << e.salida.substr(0, 2000);
      EXPECT_EQ(lineas[0], i.linea);
      EXPECT_FALSE(fs::exists(trabajo_ / "ajustes.xml"));
    }
  }
  entorno_extra_.clear();
}

// A home whose folders the system makes but cannot take every file the run
// keeps there (the templates' copies, the schemas, the work folder's trace
// and caches), and one longer than the system takes a path, stop every
// command before it starts with the one line that names the folder and the
// reason, in the run's language: in the result file, or on standard error
// where the result in the work folder cannot be made. Nothing else is
// blamed, and the folder named was not made.
TEST_F(LoteProceso, AHomeTooDeepForTheFilesOfItsFoldersStopsEveryCommandWithTheSameLine) {
  const std::string base = (dir() / "hogares").string();
  const std::vector<std::vector<std::string>> comandos = {
      {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", kDatos + "/pruebas/fileset/dos_tablas.xml"},
      {"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", (trabajo_ / "ajustes.xml").string()},
      {"-CMD", "GETMEAS", "-COMMSFILE", kDatos + "/instalaciones/lan_rele.sbs", "-MEASURES",
       kDatos + "/medidas/medidas_LPDF7200.txt"},
  };
  const struct {
    std::size_t largo;
    const char* idioma;
    bool con_r;
    std::size_t comando;
  } casos[] = {
      {4007, "9", true, 0},  {4007, "a", false, 1}, {4030, "a", true, 2},  {4030, "9", false, 0},
      {4046, "9", true, 1},  {4046, "a", false, 2}, {4050, "a", true, 0},  {4050, "9", false, 1},
      {5000, "9", true, 2},  {5000, "a", false, 0},
  };
  for (const auto& c : casos) {
    // Parts of 200 characters, none longer than a name may be.
    std::string hogar = base + std::to_string(c.largo);
    while (hogar.size() + 1 + 200 + 20 < c.largo) hogar += "/" + std::string(200, 'd');
    hogar += "/" + std::string(c.largo - hogar.size() - 1, 'h');
    ASSERT_EQ(hogar.size(), c.largo);
    SCOPED_TRACE(std::to_string(c.largo) + " -L " + c.idioma + (c.con_r ? " -R " : " ") + comandos[c.comando][3]);
    entorno_extra_ = {"SETARA_HOME=" + hogar, "HOME=" + hogar};
    const fs::path resultado = c.con_r ? trabajo_ / "res.txt"
                                       : fs::path(hogar) / ".local/share/Vantor/Setara/tmp/Resultado.txt";
    fs::remove(trabajo_ / "res.txt");
    std::vector<std::string> argumentos = {"-L", c.idioma};
    if (c.con_r) argumentos.insert(argumentos.end(), {"-R", resultado.string()});
    argumentos.insert(argumentos.end(), comandos[c.comando].begin(), comandos[c.comando].end());
    const Ejecucion e = Ejecuta(argumentos);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida.substr(0, 2000);
    const bool ingles = std::string(c.idioma) == "9";
    const std::string inicio = ingles ? "[1008] Cannot create the folder " : "[1008] No se puede crear la carpeta ";
    const std::string fin = ingles ? ": File name too long" : ": Nombre de fichero demasiado largo";
    // Where the caller finds the lines: the result, else standard error. A
    // path the system refuses exists for none.
    std::error_code ec;
    const bool hay_resultado = fs::exists(resultado, ec);
    std::vector<std::string> lineas;
    if (hay_resultado) {
      lineas = Lineas(resultado);
    } else {
      std::istringstream salida(e.salida);
      for (std::string l; std::getline(salida, l);) lineas.push_back(l);
      const std::string resultado_falla = ingles ? "Cannot write the result file " : "No se puede escribir el fichero de resultados ";
      EXPECT_NE(e.salida.find(resultado_falla + resultado.string() + fin + "\n"), std::string::npos) << e.salida;
    }
    if (lineas.empty() || lineas[0].rfind(inicio, 0) != 0 || !lineas[0].ends_with(fin)) {
      ADD_FAILURE() << testing::PrintToString(lineas) << e.salida.substr(0, 2000);
      continue;
    }
    const std::string& l = lineas[0];
    const std::string carpeta = l.substr(inicio.size(), l.size() - inicio.size() - fin.size());
    EXPECT_TRUE(hogar.rfind(carpeta, 0) == 0 || carpeta.rfind(hogar + "/", 0) == 0) << carpeta;
    EXPECT_FALSE(fs::exists(carpeta, ec)) << carpeta;
    for (const std::string& otra : lineas) {
      for (const char* ajena : {"[5]", "[19]", "ERROR", "I/O warning"}) {
        EXPECT_EQ(otra.find(ajena), std::string::npos) << otra;
      }
    }
    if (hay_resultado) {
      EXPECT_EQ(lineas.size(), 1u) << testing::PrintToString(lineas);
    }
    EXPECT_FALSE(fs::exists(trabajo_ / "ajustes.xml"));
  }
  entorno_extra_.clear();
}

// A crash under a home the system cannot make still leaves its report:
// in the user's own folder of the system's temporary folder, private to the
// user.
TEST_F(LoteProceso, ACrashUnderAHomeTooDeepLeavesItsReportInTheSystemsTemporaryFolder) {
  const std::string hogar = (dir() / std::string(4000 - dir().string().size() - 1, 'h')).string();
  const fs::path temporal = dir() / "temporal";
  fs::create_directories(temporal);
  entorno_extra_ = {"SETARA_HOME=" + hogar, "HOME=" + hogar, "TMPDIR=" + temporal.string()};
  // The run waits at its password prompt until it is ended.
  const int maestro = AbreTerminal();
  ASSERT_GE(maestro, 0);
  bool fallado = false;
  observa_ = AlPedirClave(maestro, [&](pid_t pid) { return fallado = ::kill(pid, SIGSEGV) == 0; });
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", kDatos + "/instalaciones/lan_rele.sbs", "-U", "opx",
                               "-PWS", "-", "-MEASURES", kDatos + "/medidas/medidas_LPDF7200.txt", "-R",
                               (trabajo_ / "res.txt").string()});
  observa_ = nullptr;
  CierraTerminal(maestro);
  entorno_extra_.clear();
  ASSERT_TRUE(fallado) << e.salida.substr(0, 2000);
  EXPECT_EQ(e.codigo, -1) << e.salida.substr(0, 2000);
  const fs::path privada = temporal / ("setara-" + std::to_string(::getuid()));
  const fs::path crash = privada / "crash";
  std::vector<std::string> nombres;
  if (fs::is_directory(crash)) {
    for (const auto& f : fs::directory_iterator(crash)) nombres.push_back(f.path().filename().string());
  }
  ASSERT_EQ(nombres.size(), 1u) << testing::PrintToString(nombres);
  EXPECT_EQ(nombres[0].rfind("CRASHMELTRIX_", 0), 0u) << nombres[0];
  EXPECT_TRUE(nombres[0].ends_with(".DMP")) << nombres[0];
  EXPECT_NE(prueba::LeeFichero(crash / nombres[0]).find("Signal: 11 (SIGSEGV)"), std::string::npos);
  for (const fs::path& carpeta : {privada, crash}) {
    EXPECT_EQ(fs::status(carpeta).permissions() & fs::perms::all, fs::perms::owner_all) << carpeta;
  }
}

// The crash folder holds one report: the dump, which names the signal, and
// the copy of the trace, under one base name; that base name.
std::string InformeFallo(const fs::path& crash, const char* senal) {
  std::vector<std::string> nombres;
  if (fs::is_directory(crash)) {
    for (const auto& e : fs::directory_iterator(crash)) nombres.push_back(e.path().filename().string());
  }
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres.size(), 2u) << testing::PrintToString(nombres);
  if (nombres.size() != 2u || !nombres[0].ends_with(".DMP")) return {};
  const std::string base = nombres[0].substr(0, nombres[0].size() - 4);
  EXPECT_EQ(base.rfind("CRASHMELTRIX_", 0), 0u) << base;
  EXPECT_EQ(nombres[1], base + ".TXT");
  EXPECT_NE(prueba::LeeFichero(crash / nombres[0]).find(senal), std::string::npos);
  EXPECT_FALSE(prueba::LeeFichero(crash / nombres[1]).empty());
  return (crash / base).string();
}

// A crash while a batch command runs leaves its report in the crash folder
// and opens no dialog: nobody is there to answer it, and the run ends.
TEST_F(LoteProceso, ACrashDuringACommandLeavesItsReportAndOpensNoDialog) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  const fs::path crash = cfg_->cfg().GetPathCrash();
  fs::remove_all(crash);
  bool fallado = false;
  observa_ = [&](pid_t pid) {
    // Once the command is talking to the device.
    if (rele_->Registro().empty()) return false;
    fallado = ::kill(pid, SIGSEGV) == 0;
    return true;
  };
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                               kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "medidas.txt"});
  observa_ = nullptr;
  ASSERT_TRUE(fallado) << e.salida;
  EXPECT_EQ(e.codigo, -1) << e.salida;  // ended by the signal, after the report
  const std::string base = InformeFallo(crash, "Signal: 11 (SIGSEGV)");
  // The result says so, naming the report, rather than being left empty.
  EXPECT_EQ(Lineas(trabajo_ / "medidas.txt"), std::vector<std::string>{"The program crashed: its report is " + base + ".DMP"});
}

// A crash before the result is made (here at the password prompt) tells
// itself on standard error in the run's language, the one of every other
// line of the run (English unless -L says otherwise), not in the start's.
TEST_F(LoteProceso, ACrashBeforeTheResultIsMadeSpeaksTheRunsLanguage) {
  const fs::path crash = cfg_->cfg().GetPathCrash();
  const int maestro = AbreTerminal();
  ASSERT_GE(maestro, 0);
  bool fallado = false;
  observa_ = AlPedirClave(maestro, [&](pid_t pid) { return fallado = ::kill(pid, SIGSEGV) == 0; });
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", kDatos + "/instalaciones/lan_rele.sbs", "-U", "opx",
                               "-PWS", "-", "-MEASURES", kDatos + "/medidas/medidas_LPDF7200.txt", "-R",
                               (trabajo_ / "res.txt").string()});
  observa_ = nullptr;
  CierraTerminal(maestro);
  ASSERT_TRUE(fallado) << e.salida;
  EXPECT_EQ(e.codigo, -1) << e.salida;
  const std::string base = InformeFallo(crash, "Signal: 11 (SIGSEGV)");
  EXPECT_NE(e.salida.find("The program crashed: its report is " + base + ".DMP\n"), std::string::npos) << e.salida;
  EXPECT_EQ(e.salida.find("El programa fall"), std::string::npos) << e.salida;
  EXPECT_FALSE(fs::exists(trabajo_ / "res.txt"));
}

// A result whose folder cannot be made is refused with the reason the
// folder could not be made, the one GETFILESET gives for its destination
// there (a file in the way), never as a missing name.
TEST_F(LoteProceso, AResultWhoseFolderCannotBeMadeSaysWhy) {
  prueba::EscribeFichero(trabajo_ / "ocupado", "a file where a folder must go");
  Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "ocupado/sub/x.xml", "-R", "r.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
  ASSERT_EQ(lineas.size(), 1u) << testing::PrintToString(lineas);
  const std::string prefijo = "[1008] Unreachable write destination file ocupado/sub/x.xml: ";
  ASSERT_EQ(lineas[0].rfind(prefijo, 0), 0u) << lineas[0];
  const std::string razon = lineas[0].substr(prefijo.size());
  EXPECT_NE(razon, std::strerror(ENOENT));
  e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "y.xml", "-R", "ocupado/sub/r.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_NE(e.salida.find("Cannot write the result file " + (trabajo_ / "ocupado/sub/r.txt").string() + ": " + razon),
            std::string::npos)
      << e.salida;
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "ocupado"), "a file where a folder must go");
  EXPECT_FALSE(fs::exists(trabajo_ / "y.xml"));
}

// The report program's process among the children of `padre`: its
// arguments, after it is ended (a dialog offscreen waits for ever); empty
// when there is none.
std::vector<std::string> TerminaInforme(pid_t padre) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string nombre = e.path().filename().string();
    if (nombre.empty() || !std::isdigit(static_cast<unsigned char>(nombre[0]))) continue;
    const std::string stat = prueba::LeeFichero(e.path() / "stat");
    const std::size_t cierre = stat.rfind(')');
    const std::size_t abre = stat.find('(');
    if (cierre == std::string::npos || abre == std::string::npos) continue;
    int ppid = 0;
    char estado = 0;
    if (std::sscanf(stat.c_str() + cierre + 1, " %c %d", &estado, &ppid) != 2 || ppid != padre) continue;
    if (stat.substr(abre + 1, cierre - abre - 1) != std::string(kProgramaInformeFallo).substr(0, 15)) continue;
    const std::string linea = prueba::LeeFichero(e.path() / "cmdline");
    std::vector<std::string> argumentos;
    for (std::size_t i = 0; i < linea.size();) {
      const std::size_t fin = linea.find('\0', i);
      argumentos.push_back(linea.substr(i, fin - i));
      i = fin == std::string::npos ? linea.size() : fin + 1;
    }
    ::kill(static_cast<pid_t>(std::stoi(nombre)), SIGKILL);
    return argumentos;
  }
  return {};
}

// A crash while the login window waits for the user leaves its report and
// opens the report dialog on it.
TEST_F(LoteProceso, ACrashWhileTheLoginWindowIsOpenLeavesItsReportAndItsDialog) {
  ventana_ = true;
  entorno_extra_ = {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.widgets.painting=true"};
  const fs::path salida = dir() / "salida.txt";
  const fs::path crash = cfg_->cfg().GetPathCrash();
  fs::remove_all(crash);
  std::vector<std::string> informe;
  observa_ = [&](pid_t pid) {
    const std::string texto = fs::exists(salida) ? prueba::LeeFichero(salida) : std::string();
    const std::size_t pintado = texto.find("Flushing QRegion");
    if (pintado == std::string::npos || texto.find(" of QDialog(", pintado) == std::string::npos) return false;
    ::kill(pid, SIGSEGV);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (informe.empty() && std::chrono::steady_clock::now() < limite) {
      informe = TerminaInforme(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  const Ejecucion e = Ejecuta({});
  observa_ = nullptr;
  const std::string base = InformeFallo(crash, "Signal: 11 (SIGSEGV)");
  ASSERT_EQ(informe.size(), 3u) << testing::PrintToString(informe) << e.salida.substr(0, 4000);
  EXPECT_EQ(informe[1], base);
  EXPECT_EQ(e.codigo, -1);
}

// A batch run that crashes at its start, before its result is known (while
// the libraries start, or once Qt's application object is made), starts no
// dialog: its crash line is on standard error, in the run's language (-L,
// English when none) before its language file is read, with the report
// when one could be left, and the run ends by the signal.
TEST_F(LoteProceso, ACrashAtTheStartOfABatchRunOpensNoDialogAndKeepsItsLine) {
  const fs::path temporal = dir() / "temporal";
  fs::create_directories(temporal);
  const fs::path crash = temporal / ("setara-" + std::to_string(::getuid())) / "crash";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const struct Caso {
    const char* punto;
    bool informe;  // a report could be left, in the system's temporary folder
    std::vector<std::string> idioma;  // the run's -L
    const char* con_informe;
    const char* sin_informe;
  } casos[] = {
      {"carga", false, {}, "The program crashed: its report is ", "The program crashed and could not leave its report"},
      {"qt", true, {}, "The program crashed: its report is ", "The program crashed and could not leave its report"},
      {"carga", false, {"-L", "A"}, "El programa falló: su informe es ", "El programa falló y no pudo dejar su informe"},
      {"qt", true, {"-L", "a"}, "El programa falló: su informe es ", "El programa falló y no pudo dejar su informe"},
      {"qt", true, {"-L", "9"}, "The program crashed: its report is ", "The program crashed and could not leave its report"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.punto) + " " + testing::PrintToString(c.idioma));
    fs::remove_all(crash);
    // A dialog offscreen would wait for ever: the run would never end.
    entorno_extra_ = {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + SONDA_FALLO,
                      std::string("SETARA_SONDA_FALLO=") + c.punto, "TMPDIR=" + temporal.string(),
                      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    std::vector<std::string> dialogo;
    observa_ = [&](pid_t pid) {
      dialogo = TerminaInforme(pid);
      return !dialogo.empty();
    };
    std::vector<std::string> orden = {"-CMD", "CHECKFILESET", "-MODEL", "LPDF7200", "-SETTINGSFILE",
                                      (trabajo_ / "ajustes.xml").string(), "-R", "res.txt"};
    orden.insert(orden.end(), c.idioma.begin(), c.idioma.end());
    const Ejecucion e = Ejecuta(orden);
    observa_ = nullptr;
    entorno_extra_.clear();
    EXPECT_TRUE(dialogo.empty()) << testing::PrintToString(dialogo);
    EXPECT_EQ(e.codigo, -1) << e.salida.substr(0, 4000);
    EXPECT_FALSE(fs::exists(trabajo_ / "res.txt"));
    if (!c.informe) {
      EXPECT_NE(e.salida.find(std::string(c.sin_informe) + "\n"), std::string::npos) << e.salida.substr(0, 4000);
      continue;
    }
    std::vector<std::string> nombres;
    if (fs::is_directory(crash)) {
      for (const auto& f : fs::directory_iterator(crash)) nombres.push_back(f.path().filename().string());
    }
    ASSERT_EQ(nombres.size(), 1u) << testing::PrintToString(nombres) << e.salida.substr(0, 4000);
    EXPECT_NE(e.salida.find(c.con_informe + (crash / nombres[0]).string() + "\n"), std::string::npos)
        << e.salida.substr(0, 4000);
  }
}

// A TLS server the line refuses fails the run with its own line, the last,
// and, right before it, the reason the window's box gives: no box is seen
// in a batch run. A server that no authority vouches for is not trusted by a run.
TEST_F(LoteProceso, ARefusedTlsServerIsNamedWithItsReason) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  const std::string debil_cert = (dir() / "rsa1024.pem").string();
  const std::string debil_clave = (dir() / "rsa1024.key").string();
  ASSERT_TRUE(prueba::CreaCertificadoRsa(debil_cert, debil_clave, 1024));
  std::string ayer(16, '\0');
  const std::time_t t = std::time(nullptr) - 24 * 3600;
  std::tm f{};
  ::gmtime_r(&t, &f);
  ayer.resize(std::strftime(ayer.data(), ayer.size(), "%Y-%m-%d", &f));
  const struct Caso {
    std::string nombre;
    std::string cert;
    std::string clave;
    std::vector<std::string> rele;  // the relay's further arguments
    bool fijada;                    // the certificate's fingerprint pinned, no authority named
    std::vector<std::string> motivo;  // how the reason begins (any of them), then a part of it
  } casos[] = {
      {"unknown issuer", cert.ajeno_cert, cert.ajeno_clave, {}, false,
       {"The server certificate is not trusted: no authority vouches for it"}},
      {"name mismatch", cert.otra_ip_cert, cert.otra_ip_clave, {}, false,
       {"The server certificate is not valid: it was issued for another name or address"}},
      {"expired", cert.caducado_cert, cert.caducado_clave, {}, false,
       {"The server certificate is not valid: it expired on " + ayer}},
      {"key too weak", debil_cert, debil_clave, {"--nivel-seguridad", "0"}, true,
       {"The certificate pinned for the installation is not valid: EE certificate key too weak"}},
      {"protocol refused", cert.rele_cert, cert.rele_clave, {"--version-tls", "1.3"}, false,
       {"The TLS server does not accept version 1.2 of the protocol: ",
        "The TLS server does not accept version 1.2 of the protocol with the line's cipher suites"}},
      {"cipher refused", cert.rele_cert, cert.rele_clave, {"--version-tls", "1.0"}, false,
       {"The TLS server does not accept version 1.2 of the protocol with the line's cipher suites",
        "The TLS server does not accept version 1.2 of the protocol: "}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::path lado;
    const fs::path sbs = ReleTls(c.cert, c.clave, c.rele, &lado);
    ASSERT_FALSE(sbs.empty());
    std::string ajustes = "[TLS]\r\nCertificado=" + cert.cliente_cert + "\r\nClavePrivada=" + cert.cliente_clave + "\r\n";
    ajustes += c.fijada ? "HuellaSHA256=" + prueba::HuellaCertificado(c.cert) + "\r\n" : "CA=" + cert.ca + "\r\n";
    prueba::EscribeFichero(lado, ajustes);
    const fs::path resultado = trabajo_ / "resultado.txt";
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", resultado.string()});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(resultado);
    // The status is the last line: a reader that takes the last line
    // takes the failure, and the reason stands right above it.
    ASSERT_GE(lineas.size(), 2u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas.back(), "ERROR Opening session") << testing::PrintToString(lineas);
    const std::string& motivo = lineas[lineas.size() - 2];
    EXPECT_TRUE(std::any_of(c.motivo.begin(), c.motivo.end(),
                            [&](const std::string& m) { return motivo.rfind(m, 0) == 0; }))
        << motivo;
    // Nothing was trusted on the run's behalf.
    EXPECT_EQ(prueba::LeeFichero(lado), ajustes);
    fs::remove(resultado);
    rele_.reset();
  }
}

// The installation's TLS side files are read through the read door: the
// authorities, the client certificate or its key given as a FIFO nobody
// writes (which the line once waited on for ever) ends the run at once with
// the reason naming the file, before any handshake.
TEST_F(LoteProceso, ATlsSideFileThatIsAFifoEndsTheRunNamingIt) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  const fs::path fifo = trabajo_ / "lado.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* clave;  // the side file's key that names the FIFO
    std::string motivo;
  } casos[] = {
      {"CA", "Cannot read the certificate authorities file " + fifo.string() + ": not a regular file"},
      {"Certificado", "Cannot use the client certificate " + fifo.string() + ": not a regular file"},
      {"ClavePrivada", "Cannot use the private key " + fifo.string() + ": not a regular file"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.clave);
    fs::path lado;
    const fs::path sbs = ReleTls(cert.rele_cert, cert.rele_clave, {}, &lado);
    ASSERT_FALSE(sbs.empty());
    const auto valor = [&](const char* clave, const std::string& fichero) {
      return std::string(clave) + "=" + (c.clave == std::string(clave) ? fifo.string() : fichero) + "\r\n";
    };
    prueba::EscribeFichero(lado, "[TLS]\r\n" + valor("CA", cert.ca) + valor("Certificado", cert.cliente_cert) +
                                     valor("ClavePrivada", cert.cliente_clave));
    const fs::path resultado = trabajo_ / "resultado.txt";
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", resultado.string()});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(resultado);
    ASSERT_GE(lineas.size(), 2u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas.back(), "ERROR Opening session");
    EXPECT_EQ(lineas[lineas.size() - 2], c.motivo);
    EXPECT_NE(e.salida.find(fifo.string() + " is not a regular file"), std::string::npos) << e.salida;
    // No session, no frame: the line left before its handshake.
    const std::vector<std::string> registro = rele_->Registro();
    EXPECT_TRUE(std::none_of(registro.begin(), registro.end(), [](const std::string& l) {
      return l.rfind("TLS TLS", 0) == 0 || l.rfind("TRAMA", 0) == 0;
    })) << testing::PrintToString(registro);
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(resultado);
    rele_.reset();
  }
}

// The installation's TLS side file, where the server's certificate is
// pinned, and a relay of a self-signed certificate that no authority
// vouches for.
class LoteProcesoLadoTls : public LoteProceso {
 protected:
  enum class Que { kFalta, kCarpeta, kFichero, kSinPermiso };
  struct Caso {
    const char* nombre;
    Que que;
    std::string contenido;
    std::string motivo;  // how the reason begins; "%s" stands for the side file
  };

  void SetUp() override {
    LoteProceso::SetUp();
    ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
  }

  // A run against the relay with the side file as the case says: it fails
  // with the reason right above its failure line, said once; the relay saw
  // a connection only when the side file was missing; nothing was trusted
  // on the run's behalf, nor changed.
  void Comprueba(const Caso& c) {
    SCOPED_TRACE(c.nombre);
    fs::path lado;
    const fs::path sbs = ReleTls(cert_.ajeno_cert, cert_.ajeno_clave, {}, &lado);
    ASSERT_FALSE(sbs.empty());
    ASSERT_TRUE(rele_->Orden("notas"));
    fs::remove_all(lado);
    switch (c.que) {
      case Que::kFalta:
        break;
      case Que::kCarpeta:
        ASSERT_TRUE(fs::create_directory(lado));
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        prueba::EscribeFichero(lado, c.contenido);
        if (c.que == Que::kSinPermiso) {
          ASSERT_EQ(::chmod(lado.c_str(), 0), 0);
        }
        break;
    }
    std::string motivo = c.motivo;
    if (const std::size_t p = motivo.find("%s"); p != std::string::npos) motivo.replace(p, 2, lado.string());
    const fs::path resultado = trabajo_ / "resultado.txt";
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", resultado.string()});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(resultado);
    ASSERT_GE(lineas.size(), 2u) << testing::PrintToString(lineas) << e.salida;
    EXPECT_EQ(lineas.back(), "ERROR Opening session") << testing::PrintToString(lineas);
    EXPECT_EQ(lineas[lineas.size() - 2].rfind(motivo, 0), 0u) << testing::PrintToString(lineas);
    EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(), [&](const std::string& l) { return l.rfind(motivo, 0) == 0; }),
              1)
        << testing::PrintToString(lineas);
    if (c.que != Que::kFalta) {
      EXPECT_EQ(lineas[lineas.size() - 2], motivo);
    }
    const std::vector<std::string> registro = rele_->Registro();
    const bool conectada = std::find(registro.begin(), registro.end(), "CONEXION") != registro.end();
    EXPECT_EQ(conectada, c.que == Que::kFalta) << testing::PrintToString(registro);
    switch (c.que) {
      case Que::kFalta:
        EXPECT_FALSE(fs::exists(fs::symlink_status(lado)));
        break;
      case Que::kCarpeta:
        EXPECT_TRUE(fs::is_directory(lado));
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        ::chmod(lado.c_str(), 0600);
        EXPECT_EQ(prueba::LeeFichero(lado), c.contenido);
        break;
    }
    fs::remove(resultado);
    rele_.reset();
  }

  prueba::CertificadosPrueba cert_;
};

// A side file there but unreadable or no TLS settings file ends the run
// with the file and the reason, before the line connects. A missing one
// leads the server to the refusal of a first connection, which a run does
// not trust either.
TEST_F(LoteProcesoLadoTls, APinFileThatCannotBeReadEndsTheRunWithItsReason) {
  const Caso casos[] = {
      {"missing", Que::kFalta, "", "The server certificate is not trusted: no authority vouches for it"},
      {"a folder", Que::kCarpeta, "", "Cannot read %s: Is a directory"},
      {"garbage", Que::kFichero, std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "no settings here\n",
       "Cannot read %s: it is not a TLS settings file (it has no [TLS] section)"},
      {"empty", Que::kFichero, "", "Cannot read %s: it is empty"},
  };
  for (const Caso& c : casos) Comprueba(c);
}

// One the user may not read (mode 000) the same, with the system's reason.
TEST_F(LoteProcesoLadoTls, AnUnreadablePinFileEndsTheRunWithTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as the superuser, who reads a file of mode 000 all the same";
  Comprueba({"unreadable", Que::kSinPermiso, "[TLS]\r\nHuellaSHA256=" + prueba::HuellaCertificado(cert_.ajeno_cert) + "\r\n",
             "Cannot read %s: Permission denied"});
}

// A result FIFO whose reader leaves before the first line is through: the
// write meets a pipe with nobody at the other end, which by default ends a
// program with SIGPIPE and no word. The run fails and says why instead.
TEST_F(LoteProceso, AResultFifoWhoseReaderLeavesBeforeTheFirstLineFailsTheRun) {
  const fs::path fifo = trabajo_ / "resultado.fifo";
  FifoLlena llena(fifo);
  ASSERT_TRUE(llena.Lista());
  observa_ = llena.DejaAlEscribir();
  const Ejecucion e = Ejecuta({"-CMD", "GETFILESET", "-R", fifo.string()});
  observa_ = nullptr;
  EXPECT_TRUE(llena.Dejada()) << e.salida;
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << "killed, or ended as if the line had gone\n" << e.salida;
  EXPECT_NE(e.salida.find("Cannot write the result file " + fifo.string()), std::string::npos) << e.salida;
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A result that can never take a line (a folder, a socket) or a link that
// another user planted in a sticky world-writable folder, at its last part
// or at a folder on the way, is refused before anything is done: no session
// opens, nothing reaches the device, and the file such a link names keeps
// its bytes, whatever the kernel's own guard against such links says; a
// settings file to write through such a folder is refused the same way, as
// is any path through a folder another user made there. A link or a folder
// of the user's own there is written through.
TEST_F(LoteProceso, AResultThatCanTakeNoLineOrIsAPlantedLinkIsRefusedBeforeAnythingIsDone) {
  const fs::path sbs = ReleConEquipo();
  fs::create_directories(trabajo_ / "carpeta");
  const fs::path enchufe = trabajo_ / "enchufe";
  const int s = prueba::SocketEnlazadoEn(enchufe);
  ASSERT_GE(s, 0);
  // The shared folder and the link another user left in it.
  const fs::path comun = trabajo_ / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  prueba::EscribeFichero(trabajo_ / "victima.txt", "precious data");
  fs::create_symlink(trabajo_ / "victima.txt", comun / "res.txt");
  if (::lchown((comun / "res.txt").c_str(), 54321, 54321) != 0) GTEST_SKIP() << "no link can be given to another user";
  // A folder of a name the user means, leading to another folder of the user's.
  fs::create_directories(trabajo_ / "otra");
  prueba::EscribeFichero(trabajo_ / "otra" / "res.txt", "precious data");
  fs::create_symlink(trabajo_ / "otra", comun / "sub");
  ASSERT_EQ(::lchown((comun / "sub").c_str(), 54321, 54321), 0);
  // A folder another user made there, and in it links (no planted ones where
  // they stand) to the user's files.
  fs::path ajena;
  ASSERT_EQ(prueba::CreaCarpetaAjenaEnComun(comun, {"res.txt", "ajustes.xml"}, trabajo_ / "victima.txt", &ajena), "");
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  struct Caso {
    std::string resultado;
    std::string razon;
  };
  const Caso casos[] = {{(trabajo_ / "carpeta").string(), std::strerror(EISDIR)},
                        {enchufe.string(), "not a regular file"},
                        {(comun / "res.txt").string(), std::strerror(EACCES)},
                        {(comun / "sub" / "res.txt").string(), std::strerror(EACCES)},
                        {(comun / "sub" / "nuevo.txt").string(), std::strerror(EACCES)},
                        {(ajena / "res.txt").string(), std::strerror(EACCES)},
                        {(ajena / "nuevo.txt").string(), std::strerror(EACCES)}};
  rele_->Registro();
  for (const Caso& c : casos) {
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                   (trabajo_ / "dos_tablas.xml").string()},
          std::vector<std::string>{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                   kDatos + "/pruebas/fileset/dos_tablas.xml"}}) {
      std::vector<std::string> args = orden;
      args.insert(args.end(), {"-R", c.resultado});
      SCOPED_TRACE(testing::PrintToString(args));
      const Ejecucion e = Ejecuta(args);
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_NE(e.salida.find("Cannot write the result file " + c.resultado + ": " + c.razon), std::string::npos)
          << e.salida;
      EXPECT_TRUE(rele_->Registro().empty()) << "no session was opened";
      EXPECT_FALSE(fs::exists(trabajo_ / "dos_tablas_anterior.xml"));
    }
  }
  for (const fs::path& destino : {comun / "sub" / "ajustes.xml", ajena / "ajustes.xml"}) {
    const std::string ajustes = destino.string();
    SCOPED_TRACE(ajustes);
    const Ejecucion a = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", ajustes, "-R", "res.txt"});
    EXPECT_EQ(a.codigo, kSalidaLoteFallo) << a.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[1008] Unreachable write destination file " +
                                                                     ajustes + ": " + std::strerror(EACCES)});
  }
  ::close(s);
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "victima.txt"), "precious data");
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "otra" / "res.txt"), "precious data");
  std::vector<std::string> en_otra;
  for (const auto& f : fs::directory_iterator(trabajo_ / "otra")) en_otra.push_back(f.path().filename().string());
  EXPECT_EQ(en_otra, std::vector<std::string>{"res.txt"});
  EXPECT_TRUE(fs::is_symlink(comun / "res.txt"));
  EXPECT_TRUE(fs::is_symlink(comun / "sub"));
  EXPECT_TRUE(fs::is_directory(trabajo_ / "carpeta"));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(enchufe)));
  // The user's own link in the shared folder is followed as the kernel opens it.
  fs::create_symlink(trabajo_ / "victima.txt", comun / "propio.txt");
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                               kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", (comun / "propio.txt").string()});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "victima.txt"), std::vector<std::string>{"[0] OK"});
  EXPECT_TRUE(fs::is_symlink(comun / "propio.txt"));
  // So is the user's own folder there.
  fs::create_directories(comun / "mia" / "B");
  const fs::path mio = comun / "mia" / "B" / "res.txt";
  const Ejecucion m = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                               kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", mio.string()});
  EXPECT_EQ(m.codigo, kSalidaLoteBien) << m.salida;
  EXPECT_EQ(Lineas(mio), std::vector<std::string>{"[0] OK"});
}

// No folder is made through another user's folder or link in a sticky
// folder: a result under another user's folder there, a home in a shared
// folder where another user planted `.local` (to a folder of the user's),
// and a home inside another user's folder are refused before anything is
// made, with a line that says which part is whose; none of the folders is
// left, and nothing is made where the planted link leads.
TEST_F(LoteProceso, NoFolderIsMadeThroughAnotherUsersFolderOrLinkAndTheRefusalSaysWhose) {
  constexpr uid_t kOtro = 54321;
  const fs::path comun = trabajo_ / "compartida";
  fs::create_directories(comun);
  fs::path ajena;
  const std::string sin_otro = prueba::CreaCarpetaAjenaEnComun(comun, {}, trabajo_ / "victima.txt", &ajena);
  if (!sin_otro.empty()) GTEST_SKIP() << sin_otro;
  const std::string de_quien = " belongs to user " + platform::UserName(kOtro) + ")";
  const std::string denegado = std::strerror(EACCES);
  const std::vector<std::string> comprueba = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                              kDatos + "/pruebas/fileset/dos_tablas.xml"};
  {
    const fs::path resultado = ajena / "nueva/sub/r.txt";
    std::vector<std::string> args = comprueba;
    args.insert(args.end(), {"-R", resultado.string()});
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_NE(e.salida.find("Cannot write the result file " + resultado.string() + ": " + denegado + " (" +
                            (comun / "ajena").string() + de_quien),
              std::string::npos)
        << e.salida;
    EXPECT_FALSE(fs::exists(ajena / "nueva"));
  }
  fs::create_directories(trabajo_ / "mine2");
  fs::create_symlink(trabajo_ / "mine2", comun / ".local");
  ASSERT_EQ(::lchown((comun / ".local").c_str(), kOtro, kOtro), 0);
  const struct {
    fs::path hogar;
    fs::path parte;  // the other user's
  } hogares[] = {{comun, comun / ".local"}, {ajena / "hogar", comun / "ajena"}};
  for (const auto& h : hogares) {
    SCOPED_TRACE(h.hogar.string());
    entorno_extra_ = {"SETARA_HOME=" + h.hogar.string(), "HOME=" + h.hogar.string()};
    const fs::path resultado = trabajo_ / "res.txt";
    fs::remove(resultado);
    std::vector<std::string> args = {"-R", resultado.string()};
    args.insert(args.end(), comprueba.begin(), comprueba.end());
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(resultado);
    ASSERT_FALSE(lineas.empty()) << e.salida;
    EXPECT_EQ(lineas[0].rfind("[1008] Cannot create the folder " + h.hogar.string() + "/", 0), 0u) << lineas[0];
    EXPECT_TRUE(lineas[0].ends_with(": " + denegado + " (" + h.parte.string() + de_quien)) << lineas[0];
  }
  entorno_extra_.clear();
  EXPECT_TRUE(fs::is_empty(trabajo_ / "mine2"));
  EXPECT_FALSE(fs::exists(ajena / "hogar"));
}

// The regular files of a folder and their bytes.
std::map<std::string, std::string> Contenidos(const fs::path& carpeta) {
  std::map<std::string, std::string> contenidos;
  for (const auto& f : fs::directory_iterator(carpeta)) {
    if (f.is_regular_file() && !f.is_symlink()) contenidos[f.path().filename().string()] = prueba::LeeFichero(f.path());
  }
  return contenidos;
}

// The files one look at a folder has and the other has not, or with other bytes.
std::vector<std::string> Distintos(const std::map<std::string, std::string>& antes,
                                   const std::map<std::string, std::string>& despues) {
  std::vector<std::string> distintos;
  for (const auto& [nombre, bytes] : antes) {
    const auto otro = despues.find(nombre);
    if (otro == despues.end() || otro->second != bytes) distintos.push_back(nombre);
  }
  for (const auto& [nombre, bytes] : despues) {
    if (antes.count(nombre) == 0) distintos.push_back(nombre);
  }
  return distintos;
}

// A result that is one of the run's inputs, or GETFILESET's destination
// (there or not yet made), named as the option names it, through a link or
// as another name of the same file, is refused before anything is read,
// made or sent: every file keeps its bytes, nothing reaches the device, the
// run exits with 1, and the refusal goes to standard error, since that file
// must not take it. The settings-file commands and the device commands, a
// suite each, so that each stays within a case's time.
class LoteProcesoResultadoEntrada : public LoteProceso {
 protected:
  struct Caso {
    std::vector<std::string> orden;  // without the output
    std::string opcion;              // the option whose file the output names, or what it is to the run
    std::string fichero;             // as the option gives it
    std::vector<std::string> otros;  // other names the output gives it by, besides its own and a link
    std::string salida = "-R";       // the output's option: -R, or -FILEPATH of GETFILESET
    bool mismos_bytes = true;        // the file keeps its bytes (the traces take the run's)
    // A file the program keeps: the line names it as "the program's file",
    // by the name the program knows it by.
    bool del_programa = false;
  };

  void SetUp() override {
    LoteProceso::SetUp();
    comms_ = ReleConEquipo().filename().string();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
    fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
    fs::copy_file(kDatos + "/medidas/medidas_LPDF7200.txt", trabajo_ / "medidas.txt");
    fs::copy_file(kDatos + "/configs/CFG_LPDF7200.cfp", trabajo_ / "config.cfp");
    prueba::EscribeFichero(trabajo_ / "destino.xml", "the user's file");
    // Another name of the destination: a hard link to it.
    fs::create_hard_link(trabajo_ / "destino.xml", trabajo_ / "copia_destino.xml");
    fs::create_directories(trabajo_ / "sub");
  }

  void Comprueba(const std::vector<Caso>& casos) {
    ASSERT_TRUE(fs::exists(trabajo_ / comms_));
    const auto antes = Contenidos(trabajo_);
    rele_->Registro();
    for (const Caso& c : casos) {
      fs::remove(trabajo_ / "enlace");
      fs::create_symlink(c.fichero, trabajo_ / "enlace");
      const fs::path fichero = fs::path(c.fichero).is_absolute() ? fs::path(c.fichero) : trabajo_ / c.fichero;
      const std::string bytes = fs::exists(fichero) ? prueba::LeeFichero(fichero) : std::string();
      std::vector<std::string> salidas = {c.fichero, "enlace"};
      salidas.insert(salidas.end(), c.otros.begin(), c.otros.end());
      for (const std::string& salida : salidas) {
        std::vector<std::string> args = c.orden;
        args.insert(args.end(), {c.salida, salida});
        SCOPED_TRACE(testing::PrintToString(args));
        const Ejecucion e = Ejecuta(args);
        EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
        // The result is named absolute, the destination as given.
        const std::string nombre =
            c.salida == "-R" ? (fs::path(salida).is_absolute() ? salida : (trabajo_ / salida).string()) : salida;
        const std::string linea = "[5] Invalid input parameters\n[5] The " +
                                  std::string(c.salida == "-R" ? "result" : "destination") + " file " + nombre +
                                  " is the same file as " + c.opcion + " ";
        EXPECT_NE(e.salida.find(c.del_programa ? linea : linea + c.fichero + "\n"), std::string::npos) << e.salida;
        EXPECT_EQ(Distintos(antes, Contenidos(trabajo_)), std::vector<std::string>{});
        if (c.mismos_bytes) {
          EXPECT_EQ(fs::exists(fichero) ? prueba::LeeFichero(fichero) : std::string(), bytes);
        }
        EXPECT_TRUE(fs::is_symlink(trabajo_ / "enlace"));
        EXPECT_TRUE(rele_->Registro().empty()) << "nothing reaches the device";
      }
    }
  }

  std::string comms_;
};

TEST_F(LoteProcesoResultadoEntrada, SettingsFileCommands) {
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml"};
  Comprueba({
      {check, "-FILEPATH", "dos_tablas.xml", {"sub/../dos_tablas.xml"}},
      {{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-CONFIG", "config.cfp"},
       "-CONFIG", "config.cfp", {}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "destino.xml"}, "-FILEPATH", "destino.xml",
       {"copia_destino.xml"}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "falta.xml"}, "-FILEPATH", "falta.xml",
       {(trabajo_ / "sub" / ".." / "falta.xml").string()}},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-SETTINGSFILE", "dos_tablas.xml"},
       "-SETTINGSFILE", "dos_tablas.xml", {}},
  });
  EXPECT_FALSE(fs::exists(trabajo_ / "falta.xml"));
  EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  // A result beside them, not one of them, is written as ever.
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R",
                               "sub/dos_tablas.xml"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "sub" / "dos_tablas.xml"), std::vector<std::string>{"[0] OK"});
}

TEST_F(LoteProcesoResultadoEntrada, DeviceCommands) {
  Comprueba({
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", comms_, "-SETTINGSFILE", "dos_tablas.xml"}, "-SETTINGSFILE",
       "dos_tablas.xml", {}},
      {{"-CMD", "SENDCONF", "-COMMSFILE", comms_, "-CONFFILE", "NUEVA.CPT"}, "-CONFFILE", "NUEVA.CPT", {}},
      {{"-CMD", "GETMEAS", "-COMMSFILE", comms_, "-MEASURES", "medidas.txt"}, "-MEASURES", "medidas.txt", {}},
      {{"-CMD", "GETMEAS", "-COMMSFILE", comms_, "-MEASURES", "medidas.txt"}, "-COMMSFILE", comms_, {}},
  });
  EXPECT_FALSE(fs::exists(trabajo_ / "dos_tablas_anterior.xml"));
}

// GETFILESET's destination is an output too: one that is the configuration
// or the settings file the command reads is refused the same way, the file
// kept as it was.
TEST_F(LoteProcesoResultadoEntrada, TheDestinationIsNoFileTheRunReads) {
  std::vector<Caso> casos;
  for (const char* comando : {"GETFILESET", "GETFILESETWITHDESC"}) {
    const std::vector<std::string> orden = {"-MODEL", "LPDF7200", "-CMD", comando, "-SETTINGSFILE", "dos_tablas.xml",
                                            "-CONFIG", "config.cfp", "-R", "res.txt"};
    casos.push_back({orden, "-CONFIG", "config.cfp", {(trabajo_ / "config.cfp").string()}, "-FILEPATH"});
    casos.push_back({orden, "-SETTINGSFILE", "dos_tablas.xml", {"sub/../dos_tablas.xml"}, "-FILEPATH"});
  }
  Comprueba(casos);
}

// The run reads every profile and configuration of its home, and writes
// its traces there: no output is one of them, named by its path or through
// a link. A result there would spoil every later run of the model.
TEST_F(LoteProcesoResultadoEntrada, NoOutputIsAFileOfTheHomeTheRunUses) {
  // A first run fills the home.
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  fs::remove(trabajo_ / "res.txt");
  auto busca = [](const fs::path& carpeta, const std::string& nombre) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(carpeta, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::string visto = it->path().filename().string();
      for (char& c : visto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (visto == nombre) return it->path().string();
    }
    return std::string();
  };
  const std::string perfil = busca(cfg_->cfg().GetPathPrp(), "LPDF7200.PRP");
  const std::string configuracion = busca(cfg_->cfg().GetPathCfgs(), "CFG_LPDF7200.CFP");
  const std::string traza = cfg_->cfg().GetPathTraceLog();
  ASSERT_FALSE(perfil.empty());
  ASSERT_FALSE(configuracion.empty());
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml"};
  const std::vector<std::string> medidas = {"-CMD", "GETMEAS", "-COMMSFILE", comms_, "-MEASURES", "medidas.txt"};
  Comprueba({
      {check, "the profile", perfil, {}},
      {medidas, "the profile", perfil, {}},
      {check, "the configuration", configuracion, {}},
      {check, "the trace", traza, {}, "-R", false},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-R", "res.txt"}, "the profile", perfil, {}, "-FILEPATH"},
  });
}

// Nor is an output any other file the program keeps: those it reads or
// writes by its own names (its INI and registry files, users, caches,
// language files, schemas, templates, a profile's side file, its crash
// reports) and those it writes as it ends (the recent list, the window's
// place), which would replace the result once written. Each is refused
// before anything is read or sent, named by its path, a link or another
// hard link, and keeps its bytes. A file of the same name in another folder
// is written as asked.
TEST_F(LoteProcesoResultadoEntrada, NoOutputIsAFileTheProgramKeeps) {
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  fs::remove(trabajo_ / "res.txt");
  const TarsyCfg& cfg = cfg_->cfg();
  const fs::path base = fs::path(cfg.GetPathPrp()).parent_path().parent_path();
  const fs::path datos = base.parent_path() / "Setara";
  std::string s00;
  for (const auto& e : fs::recursive_directory_iterator(cfg.GetPathPrp())) {
    if (e.path().filename() == "LPDF7200.S00") s00 = e.path().string();
  }
  const std::string dmp = std::string(cfg.GetPathCrash()) + "CRASHMELTRIX_260101_000000_1.DMP";
  prueba::EscribeFichero(dmp, "an old crash report");
  const std::vector<std::string> propios = {
      cfg.GetPathFicheroIni(),
      cfg.GetPathUsuarios(),
      std::string(cfg.GetPathSubstations()) + "sbs.ult",
      cfg.GetPathPosicion(),
      cfg.GetCachePerfiles(),
      cfg.GetPathIdiomas(),
      (base / "idiomas" / "entorno_ingles.txt").string(),
      cfg.GetFilesetXsd(),
      (base / "registry.ini").string(),
      (Home() / ".config" / "setara" / "registry.ini").string(),
      s00,
      (datos / "usrdocs" / "configs" / "CFG_LPDF7200.cfp").string(),
      dmp,
  };
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml"};
  const std::vector<std::string> medidas = {"-CMD", "GETMEAS", "-COMMSFILE", comms_, "-MEASURES", "medidas.txt"};
  const std::vector<std::string> get = {"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-R", "res.txt"};
  std::vector<Caso> casos;
  for (const std::string& propio : propios) {
    ASSERT_FALSE(propio.empty());
    if (propio != cfg.GetPathPosicion()) {
      EXPECT_TRUE(fs::exists(propio)) << propio;
    }
    casos.push_back({check, "the program's file", propio, {}, "-R", true, true});
    casos.push_back({get, "the program's file", propio, {}, "-FILEPATH", true, true});
  }
  // The end of a device command writes the recent list after the result.
  casos.push_back({medidas, "the program's file", std::string(cfg.GetPathSubstations()) + "sbs.ult", {}, "-R", true,
                   true});
  // The work files the commands write, there or not yet: named as the
  // result of the command that writes them, or as any output. The files of
  // the installation beside the program, which a first run copies, and any
  // name in the folders the start reads and keeps, where no file stands.
  const fs::path instalacion = fs::path(SETARA_PROGRAMA).parent_path() / "share" / "Vantor";
  const std::string seniales = (Tmp() / "seniales.xls").string();
  const std::string extraido = (Tmp() / "temp_1.cfp").string();
  const std::string compilado = (Tmp() / "NUEVA.CPT.cmp").string();
  const std::vector<std::string> sin_fichero = {
      (fs::path(cfg.GetPathPrp()) / "ZZ7200.S00").string(),
      (base / "idiomas" / "entorno_zz.txt").string(),
      (fs::path(cfg.GetFilesetXsd()).parent_path() / "zz.xsd").string(),
      std::string(cfg.GetPathCrash()) + "zz.txt",
      (instalacion / "Setara-DataBase" / "PerfilesProcome" / "ZZ7200.S00").string(),
  };
  const std::vector<std::string> envio = {"-CMD", "SENDSETTINGS", "-COMMSFILE", comms_, "-SETTINGSFILE",
                                          "dos_tablas.xml"};
  const std::vector<std::string> configuracion = {"-CMD", "SENDCONF", "-COMMSFILE", comms_, "-CONFFILE", "NUEVA.CPT"};
  for (const std::string& nuevo : sin_fichero) {
    ASSERT_FALSE(fs::exists(nuevo)) << nuevo;
    casos.push_back({check, "the program's file", nuevo, {}, "-R", true, true});
  }
  casos.push_back({get, "the program's file", sin_fichero[0], {}, "-FILEPATH", true, true});
  for (const std::string& trabajo : {seniales, extraido}) {
    casos.push_back({check, "the program's file", trabajo, {}, "-R", true, true});
    casos.push_back({configuracion, "the program's file", trabajo, {}, "-R", true, true});
    casos.push_back({get, "the program's file", trabajo, {}, "-FILEPATH", true, true});
  }
  casos.push_back({envio, "the program's file", seniales, {}, "-R", true, true});
  casos.push_back({configuracion, "the program's file", compilado, {}, "-R", true, true});
  // The installation is every test's: a run that wrote there is undone
  // when the case ends, whatever it found.
  struct Instalacion {
    std::vector<std::pair<fs::path, std::string>> guardados;
    std::vector<fs::path> nuevos;
    ~Instalacion() {
      for (const auto& [path, bytes] : guardados) {
        if (!fs::exists(path) || prueba::LeeFichero(path) != bytes) prueba::EscribeFichero(path, bytes);
      }
      for (const fs::path& path : nuevos) fs::remove(path);
    }
  } instalacion_guardada;
  instalacion_guardada.nuevos.push_back(sin_fichero[4]);
  for (const fs::path& instalado : {instalacion / "Setara-DataBase" / "PerfilesProcome" / "LPDF7200.prp",
                                    instalacion / "Setara" / "usrdocs" / "ini" / "meltrix.ini"}) {
    ASSERT_TRUE(fs::exists(instalado)) << instalado;
    instalacion_guardada.guardados.emplace_back(instalado, prueba::LeeFichero(instalado));
    casos.push_back({check, "the program's file", instalado.string(), {}, "-R", true, true});
    casos.push_back({get, "the program's file", instalado.string(), {}, "-FILEPATH", true, true});
  }
  Comprueba(casos);
  for (const std::string& nuevo : sin_fichero) EXPECT_FALSE(fs::exists(nuevo)) << nuevo;
  // Another hard link, made just before the run. A file the start writes
  // anew (the INI, the profiles' cache) is another file by the time the
  // outputs are judged: the link keeps the old one, which is no longer the
  // program's. The window's place is written only by the window: it is
  // there by its name alone.
  int judged = 0;
  for (const std::string& propio : propios) {
    if (!fs::exists(propio)) continue;
    SCOPED_TRACE(propio);
    for (const std::string salida : {"-R", "-FILEPATH"}) {
      fs::create_hard_link(propio, trabajo_ / "duro");
      const std::string bytes = prueba::LeeFichero(propio);
      std::vector<std::string> args = salida == "-R" ? check : get;
      args.insert(args.end(), {salida, "duro"});
      const Ejecucion e = Ejecuta(args);
      EXPECT_EQ(prueba::LeeFichero(propio), bytes);
      if (fs::equivalent(propio, trabajo_ / "duro")) {
        ++judged;
        EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
        EXPECT_NE(e.salida.find("[5] Invalid input parameters\n[5] The "), std::string::npos) << e.salida;
        EXPECT_NE(e.salida.find(" is the same file as the program's file "), std::string::npos) << e.salida;
        EXPECT_EQ(prueba::LeeFichero(trabajo_ / "duro"), bytes);
      }
      fs::remove(trabajo_ / "duro");
    }
  }
  EXPECT_GE(judged, 16);
  // A same name elsewhere is the user's file.
  for (const char* nombre : {"meltrix.ini", "sbs.ult", "posicion.txt", "fileset.xsd"}) {
    SCOPED_TRACE(nombre);
    const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R",
                                 (fs::path("sub") / nombre).string()});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "sub" / nombre), std::vector<std::string>{"[0] OK"});
  }
}

// An output is judged where its write lands: through folders that are not
// there yet and "..", one or two of them, and through a bind mount of the
// program's folder, each of the program's files (or a new name in a folder
// of its own) is refused before anything is read or sent, keeps its bytes,
// and no folder made for the look stays.
TEST_F(LoteProcesoResultadoEntrada, AnOutputIsJudgedWhereItsWriteLands) {
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  fs::remove(trabajo_ / "res.txt");
  const TarsyCfg& cfg = cfg_->cfg();
  const fs::path base = fs::path(cfg.GetPathPrp()).parent_path().parent_path();
  const std::vector<fs::path> propios = {
      cfg.GetPathUsuarios(),
      cfg.GetPathFicheroIni(),
      base / "registry.ini",
      Home() / ".config" / "setara" / "registry.ini",
      cfg.GetCachePerfiles(),
      cfg.GetPathIdiomas(),
      cfg.GetFilesetXsd(),
      fs::path(cfg.GetPathPrp()) / "ZZ7200.S00",
  };
  prueba::EspacioMontajePropio espacio;
  std::string motivo;
  const bool montable = espacio.Entra(&motivo);
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml"};
  const std::vector<std::string> get = {"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-R", "res.txt"};
  const std::vector<std::string> envio = {"-CMD", "SENDSETTINGS", "-COMMSFILE", comms_, "-SETTINGSFILE",
                                          "dos_tablas.xml"};
  rele_->Registro();
  int montados = 0;
  for (const fs::path& propio : propios) {
    SCOPED_TRACE(propio);
    const fs::path carpeta = propio.parent_path();
    const std::string nombre = propio.filename().string();
    const bool existe = fs::exists(propio);
    ASSERT_TRUE(existe || nombre == "ZZ7200.S00");
    const std::string bytes = existe ? prueba::LeeFichero(propio) : std::string();
    std::vector<std::string> salidas = {(carpeta / "nueva" / ".." / nombre).string(),
                                        (carpeta / "nueva" / "otra" / ".." / ".." / nombre).string()};
    if (montable) {
      const fs::path montado = trabajo_ / ("montado" + std::to_string(montados++));
      fs::create_directories(montado);
      ASSERT_EQ(::mount(carpeta.c_str(), montado.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
      espacio.Montado(montado.string());
      salidas.push_back((montado / "nueva" / ".." / nombre).string());
    }
    for (const std::string& salida : salidas) {
      for (const std::string opcion : {"-R", "-FILEPATH"}) {
        // GETFILESET's destination through the last way only.
        if (opcion == "-FILEPATH" && salida != salidas.back()) continue;
        std::vector<std::string> args = opcion == "-R" ? check : get;
        if (opcion == "-R" && salida == salidas.front() && nombre == "meltrix.ini") args = envio;
        args.insert(args.end(), {opcion, salida});
        SCOPED_TRACE(testing::PrintToString(args));
        const Ejecucion e = Ejecuta(args);
        EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
        const std::string linea = "[5] Invalid input parameters\n[5] The " +
                                  std::string(opcion == "-R" ? "result" : "destination") + " file " + salida +
                                  " is the same file as the program's file ";
        EXPECT_NE(e.salida.find(linea), std::string::npos) << e.salida;
        EXPECT_EQ(fs::exists(propio) ? prueba::LeeFichero(propio) : std::string(), bytes);
        EXPECT_EQ(fs::exists(propio), existe);
        EXPECT_FALSE(fs::exists(carpeta / "nueva"));
        EXPECT_TRUE(rele_->Registro().empty()) << "nothing reaches the device";
      }
    }
  }
  // The same folders made for a file of the user's are kept.
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R",
                               "sub/nueva/otra/../res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "sub" / "nueva" / "res.txt"), std::vector<std::string>{"[0] OK"});
  EXPECT_TRUE(fs::is_directory(trabajo_ / "sub" / "nueva" / "otra"));
  if (!montable) GTEST_SKIP() << "no bind mount: " << motivo;
}

// The work files the program makes, by the patterns of their names (made
// yet or not), and the lock a window holds in the work folder: none is a
// result, named straight or through "tmp/../tmp/". The run fails naming the
// program's file, and nothing is written there.
TEST_F(LoteProcesoResultadoEntrada, NoResultIsAWorkFileOrTheWindowsLock) {
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  const fs::path tmp = Tmp().parent_path();
  // The lock stands as a window leaves it.
  const std::string cerrojo = fs::path(SETARA_PROGRAMA).filename().string() + ".lock";
  prueba::EscribeFichero(tmp / cerrojo, "");
  const std::vector<std::string> nombres = {cerrojo,
                                            "CFG_LPDF7200.cpt.cmp", "ParamsTools_1.txt", "_Tracelog99999.txt",
                                            "Resultado.txt", "ResultFile.txt", "trabajoAbC123.xml",
                                            "fichTMPAbC123.zip", "seniales.xls", "path_cfg_compilado",
                                            "temp_cfp.cfp", "prueba2.dat", "trama.txt",
                                            "sucesos_perfil_nuevos.txt", "tem_DTs_AbC123"};
  for (const std::string& nombre : nombres) {
    for (const fs::path& salida : {tmp / nombre, tmp / ".." / tmp.filename() / nombre}) {
      SCOPED_TRACE(salida.string());
      const bool existe = fs::exists(tmp / nombre);
      const std::string bytes = existe ? prueba::LeeFichero(tmp / nombre) : std::string();
      const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml",
                                   "-R", salida.string()});
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_NE(e.salida.find("[5] The result file " + salida.string() + " is the same file as the program's file "),
                std::string::npos)
          << e.salida;
      EXPECT_EQ(fs::exists(tmp / nombre), existe);
      if (existe) {
        EXPECT_EQ(prueba::LeeFichero(tmp / nombre), bytes);
      }
    }
  }
  // A name of the same pattern in another folder is the user's.
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R",
                               "sub/trabajoAbC123.xml"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "sub" / "trabajoAbC123.xml"), std::vector<std::string>{"[0] OK"});
}

// The result's folder swapped, again and again, with a link of the user's
// to the program's XML folder while runs write "d/x": each run writes where
// it judged, so that nothing ever lands among the program's files; a run
// that meets its folder changed says so in words.
TEST_F(LoteProcesoResultadoEntrada, AResultLandsInTheFolderItWasJudgedIn) {
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  const fs::path xml = cfg_->cfg().GetPathWorkXml();
  ASSERT_TRUE(fs::is_directory(xml));
  fs::create_directories(trabajo_ / "d");
  fs::create_directory_symlink(xml, trabajo_ / "l");
  const std::string d = (trabajo_ / "d").string();
  const std::string l = (trabajo_ / "l").string();
  std::atomic<bool> fin{false};
  std::atomic<long> cambios{0};
  std::thread cambia([&] {
    while (!fin.load()) {
      if (::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE) == 0) ++cambios;
    }
  });
  int escritos = 0;
  for (int i = 0; i < 30; ++i) {
    const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "dos_tablas.xml", "-R",
                                 "d/x"});
    const bool en_xml = fs::exists(xml / "x");
    EXPECT_FALSE(en_xml) << "run " << i << ", exit " << e.codigo << "\n" << e.salida;
    if (en_xml) fs::remove(xml / "x");
    for (const char* motivo : {"Invalid argument", "Resource temporarily unavailable"}) {
      EXPECT_EQ(e.salida.find(motivo), std::string::npos) << e.salida;
    }
    // Whichever name the folder has now.
    for (const fs::path& carpeta : {trabajo_ / "d", trabajo_ / "l"}) {
      if (fs::is_symlink(carpeta) || !fs::exists(carpeta / "x")) continue;
      if (e.codigo == kSalidaLoteBien) ++escritos;
      fs::remove(carpeta / "x");
    }
  }
  fin = true;
  cambia.join();
  EXPECT_GT(cambios.load(), 0);
  // Not timed: some runs get the folder, whatever the swaps.
  RecordProperty("escritos", escritos);
}

// A home another user laid out, where that user put links at the names the
// program keeps, each to a private file of the superuser's, who runs the
// program: no link is followed. Nothing of the superuser's is replaced,
// appended to or read; each name the run meets is said once, with whose it
// is, and the links stay.
TEST_F(LoteProceso, AnotherUsersLinksAtTheNamesTheProgramKeepsAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a home of another user's needs the superuser to lay it out";
  constexpr uid_t kOtro = 54321;
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                          kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"};
  ASSERT_EQ(Ejecuta(check).codigo, kSalidaLoteBien);
  const TarsyCfg& c = cfg_->cfg();
  const std::vector<fs::path> nombres = {c.GetCachePerfiles(),
                                         c.GetCacheConfiguraciones(),
                                         c.GetPathTraceLog(),
                                         c.GetPathPosicion(),
                                         fs::path(c.GetPathSubstations()) / "sbs.ult",
                                         fs::path(c.GetPathTmp()) / "ParamsTools.txt"};
  const fs::path raiz = dir() / "raiz";
  fs::create_directories(raiz);
  ASSERT_EQ(::chmod(raiz.c_str(), 0755), 0);
  std::vector<fs::path> victimas;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    victimas.push_back(raiz / ("privado" + std::to_string(i) + ".txt"));
    prueba::EscribeFichero(victimas.back(), "-MODEL\r\nde la raiz " + std::to_string(i) + "\r\n");
    ASSERT_EQ(::chmod(victimas.back().c_str(), 0600), 0);
  }
  // The home is the other user's, every file and folder of it, and so are
  // the links.
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    fs::create_directories(nombres[i].parent_path());
    fs::remove(nombres[i]);
    fs::create_symlink(victimas[i], nombres[i]);
  }
  ASSERT_EQ(::lchown(Home().c_str(), kOtro, kOtro), 0) << std::strerror(errno);
  for (const auto& e : fs::recursive_directory_iterator(Home())) {
    ASSERT_EQ(::lchown(e.path().c_str(), kOtro, kOtro), 0) << e.path() << ": " << std::strerror(errno);
  }
  struct Huella {
    ino_t inodo;
    std::string bytes;
  };
  const auto inodo = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  std::vector<Huella> antes;
  for (const fs::path& v : victimas) antes.push_back({inodo(v), prueba::LeeFichero(v)});
  for (const std::vector<std::string>& orden :
       {check, std::vector<std::string>{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-R",
                                        "res.txt"}}) {
    SCOPED_TRACE(orden[3]);
    const Ejecucion e = Ejecuta(orden);
    for (std::size_t i = 0; i < victimas.size(); ++i) {
      SCOPED_TRACE(nombres[i].string());
      EXPECT_EQ(inodo(victimas[i]), antes[i].inodo);
      EXPECT_EQ(prueba::LeeFichero(victimas[i]), antes[i].bytes);
      EXPECT_EQ(prueba::LeeAtributos(victimas[i]).modo, 0600u);
      EXPECT_TRUE(fs::is_symlink(nombres[i]));
    }
    // Said once in a run, for each name it met.
    for (const fs::path& nombre : {nombres[0], nombres[1], nombres[2]}) {
      const std::string linea = nombre.string() + " is left as it is: ";
      const std::size_t primera = e.salida.find(linea);
      EXPECT_NE(primera, std::string::npos) << e.salida.substr(0, 4000);
      EXPECT_EQ(e.salida.find(linea, primera + 1), std::string::npos) << e.salida.substr(0, 4000);
    }
  }
  // In the run's language.
  std::vector<std::string> espanol = check;
  espanol.insert(espanol.end(), {"-L", "a"});
  const Ejecucion e = Ejecuta(espanol);
  EXPECT_EQ(e.salida.find(" is left as it is: "), std::string::npos) << e.salida.substr(0, 4000);
  for (const fs::path& nombre : {nombres[0], nombres[2]}) {
    EXPECT_NE(e.salida.find(nombre.string() + " queda como está: "), std::string::npos) << e.salida.substr(0, 4000);
  }
}

// Another user's link at the main trace, in a home of the user's own: the
// run leaves it as it is, says so once in the run's language, and its
// outcome is its command's alone: no line of the trace in the result, and
// the run succeeds.
TEST_F(LoteProceso, AnotherUsersLinkAtTheTraceLeavesTheRunsOutcomeAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  constexpr uid_t kOtro = 54321;
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                          kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"};
  ASSERT_EQ(Ejecuta(check).codigo, kSalidaLoteBien);
  const fs::path traza = cfg_->cfg().GetPathTraceLog();
  const fs::path privado = dir() / "privado.txt";
  prueba::EscribeFichero(privado, "de la raiz\r\n");
  ASSERT_EQ(::chmod(privado.c_str(), 0600), 0);
  fs::remove(traza);
  fs::create_symlink(privado, traza);
  ASSERT_EQ(::lchown(traza.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
  const struct {
    const char* idioma;
    std::string linea;
  } casos[] = {
      {"9", traza.string() + " is left as it is: " + traza.string() + " belongs to " + std::to_string(kOtro) +
                ", not to the user the program runs as\n"},
      {"a", traza.string() + " queda como está: " + traza.string() + " es de " + std::to_string(kOtro) +
                ", no del usuario con el que se ejecuta el programa\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    fs::remove(trabajo_ / "res.txt");
    std::vector<std::string> argumentos = check;
    argumentos.insert(argumentos.end(), {"-L", c.idioma});
    const Ejecucion e = Ejecuta(argumentos);
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida.substr(0, 4000);
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
    const std::size_t vez = e.salida.find(c.linea);
    EXPECT_NE(vez, std::string::npos) << e.salida.substr(0, 4000);
    EXPECT_EQ(e.salida.find(c.linea, vez + 1), std::string::npos) << e.salida.substr(0, 4000);
    EXPECT_EQ(prueba::LeeFichero(privado), "de la raiz\r\n");
    EXPECT_TRUE(fs::is_symlink(traza));
  }
}

// A program folder (the work folder, the templates' folder) that another
// user's link leads to, here to a folder only the superuser may enter, is
// not the program's: a run that would use it stops before its command,
// naming the folder and whose the link is, in the run's language; a valid
// settings file is not called invalid for it, and nothing is made or left
// where the link leads.
TEST_F(LoteProceso, AProgramFolderAnotherUsersLinkLeadsToIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  constexpr uid_t kOtro = 54321;
  const std::vector<std::string> check = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                          kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"};
  ASSERT_EQ(Ejecuta(check).codigo, kSalidaLoteBien);
  const fs::path privada = dir() / "privada";
  const auto contenido = [&] {
    std::vector<std::string> nombres;
    for (const auto& f : fs::recursive_directory_iterator(privada)) nombres.push_back(f.path().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  };
  for (const fs::path& carpeta :
       {Tmp().parent_path(), fs::path(cfg_->cfg().GetPathWorkXml()).parent_path()}) {
    SCOPED_TRACE(carpeta.string());
    // The folder, whole, where only the superuser may enter; the other
    // user's link in its place.
    fs::rename(carpeta, privada);
    ASSERT_EQ(::chmod(privada.c_str(), 0700), 0);
    fs::create_directory_symlink(privada, carpeta);
    ASSERT_EQ(::lchown(carpeta.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
    const std::vector<std::string> antes = contenido();
    const std::string razon = std::strerror(EACCES);
    const struct {
      const char* idioma;
      std::string linea;
    } casos[] = {
        {"9", "[1008] Cannot create the folder " + carpeta.string() + ": " + razon + " (" + carpeta.string() +
                  " belongs to user " + std::to_string(kOtro) + ")"},
        // The system's reason in the run's language too.
        {"a", "[1008] No se puede crear la carpeta " + carpeta.string() + ": Permiso denegado (" + carpeta.string() +
                  " es del usuario " + std::to_string(kOtro) + ")"},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.idioma);
      fs::remove(trabajo_ / "res.txt");
      std::vector<std::string> argumentos = check;
      argumentos.insert(argumentos.end(), {"-L", c.idioma});
      const Ejecucion e = Ejecuta(argumentos);
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida.substr(0, 4000);
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{c.linea}) << e.salida.substr(0, 4000);
      EXPECT_EQ(contenido(), antes);
      EXPECT_TRUE(fs::is_symlink(carpeta));
    }
    fs::remove(carpeta);
    fs::rename(privada, carpeta);
  }
  EXPECT_EQ(Ejecuta(check).codigo, kSalidaLoteBien);
}

// A file of the program's folder, every test's, put back as it was (or
// removed, when it was not there) at the end of the scope.
class TrazaGuardada {
 public:
  explicit TrazaGuardada(fs::path path)
      : path_(std::move(path)), habia_(fs::exists(path_)), bytes_(habia_ ? prueba::LeeFichero(path_) : std::string()) {}
  TrazaGuardada(const TrazaGuardada&) = delete;
  TrazaGuardada& operator=(const TrazaGuardada&) = delete;
  ~TrazaGuardada() {
    std::error_code ec;
    fs::remove(path_, ec);
    if (habia_) prueba::EscribeFichero(path_, bytes_);
  }

 private:
  fs::path path_;
  bool habia_;
  std::string bytes_;
};

// The trace a window start writes, in the work folder and then in the
// program's folder, is the program's own from its first line: another
// user's link at either name, to a file of the superuser's that only it may
// read, takes no line; the start says once for each why it left it.
TEST_F(LoteProceso, AWindowStartTracesThroughNoLinkOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  constexpr uid_t kOtro = 54321;
  const fs::path traza_programa = fs::path(SETARA_PROGRAMA).parent_path() / "_TraceLog.txt";
  // The program's folder is every test's: its trace is put back as it was.
  const TrazaGuardada guardada(traza_programa);
  const std::string primera = ArrancaVentanaHastaSuDialogo().salida;
  ASSERT_NE(primera.find(" of QDialog("), std::string::npos) << primera.substr(0, 4000);
  const fs::path raiz = dir() / "raiz";
  fs::create_directories(raiz);
  const struct {
    fs::path nombre;
    fs::path fichero;
  } victimas[] = {{cfg_->cfg().GetPathTraceLog(), raiz / "traza.txt"}, {traza_programa, raiz / "programa.txt"}};
  for (const auto& v : victimas) {
    prueba::EscribeFichero(v.fichero, "de la raiz\r\n");
    ASSERT_EQ(::chmod(v.fichero.c_str(), 0600), 0);
    fs::remove(v.nombre);
    fs::create_symlink(v.fichero, v.nombre);
    ASSERT_EQ(::lchown(v.nombre.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
  }
  const std::string dicho = ArrancaVentanaHastaSuDialogo().salida;
  ASSERT_NE(dicho.find(" of QDialog("), std::string::npos) << dicho.substr(0, 4000);
  for (const auto& v : victimas) {
    SCOPED_TRACE(v.nombre.string());
    EXPECT_EQ(prueba::LeeFichero(v.fichero), "de la raiz\r\n");
    EXPECT_TRUE(fs::is_symlink(v.nombre));
    // In the window's language, the system's (Spanish) here.
    const std::string linea = v.nombre.string() + " queda como está: " + v.nombre.string() + " es de " +
                              std::to_string(kOtro) + ", no del usuario con el que se ejecuta el programa\n";
    const std::size_t vez = dicho.find(linea);
    EXPECT_NE(vez, std::string::npos) << dicho.substr(0, 4000);
    EXPECT_EQ(dicho.find(linea, vez + 1), std::string::npos) << dicho.substr(0, 4000);
  }
}

// The trace a window start writes in the program's folder is the program's
// own, there or not yet: no result, named straight or by another way. The
// run fails naming it, and the file stays as it was.
TEST_F(LoteProceso, NoResultIsTheTraceAWindowStartWritesInTheProgramsFolder) {
  const fs::path programa = fs::path(SETARA_PROGRAMA).parent_path();
  const fs::path traza = programa / "_TraceLog.txt";
  const TrazaGuardada guardada(traza);
  for (const bool existe : {false, true}) {
    if (existe) {
      prueba::EscribeFichero(traza, "la traza de la ventana\r\n");
    } else {
      fs::remove(traza);
    }
    for (const fs::path& salida : {traza, programa / ".." / programa.filename() / "_TraceLog.txt"}) {
      SCOPED_TRACE(salida.string() + (existe ? " (there)" : " (not yet)"));
      const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                   kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", salida.string()});
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_NE(e.salida.find("[5] The result file " + salida.string() + " is the same file as the program's file " +
                              traza.string()),
                std::string::npos)
          << e.salida;
      EXPECT_EQ(fs::exists(traza), existe);
      if (existe) {
        EXPECT_EQ(prueba::LeeFichero(traza), "la traza de la ventana\r\n");
      }
    }
  }
}

// A file the run writes only as it ends, where none stands yet, is the
// program's all the same: on a home's first run the recent list is a link
// of the user's to a file not made yet, and that file named as the result
// of a device command (whose end writes the list through the link) is
// refused before anything is sent.
TEST_F(LoteProcesoResultadoEntrada, TheRecentListTheRunWritesAsItEndsIsTheProgramsBeforeItStands) {
  const fs::path lista = fs::path(cfg_->cfg().GetPathSubstations()) / "sbs.ult";
  fs::create_directories(lista.parent_path());
  fs::remove(lista);
  fs::create_symlink(trabajo_ / "reciente.ult", lista);
  rele_->Registro();
  const Ejecucion e =
      Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", comms_, "-MEASURES", "medidas.txt", "-R", "reciente.ult"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_NE(e.salida.find("[5] Invalid input parameters\n[5] The result file " + (trabajo_ / "reciente.ult").string() +
                          " is the same file as the program's file "),
            std::string::npos)
      << e.salida;
  EXPECT_NE(e.salida.find("/sbs.ult\n"), std::string::npos) << e.salida;
  EXPECT_TRUE(rele_->Registro().empty()) << "nothing reaches the device";
  EXPECT_TRUE(fs::is_symlink(lista));
}

// An old result is deleted before the run and the run's lines go to a new
// file at its name: another hard link to the old one keeps its data. Named
// through the user's own link, the file the link names is the one made anew,
// and the link stays.
TEST_F(LoteProceso, AnOldResultIsReplacedByANewFileAndAnotherLinkToItKeepsItsData) {
  fs::create_directories(trabajo_ / "sub");
  prueba::EscribeFichero(trabajo_ / "copia_res.txt", "precious data\r\n");
  fs::create_hard_link(trabajo_ / "copia_res.txt", trabajo_ / "res.txt");
  prueba::EscribeFichero(trabajo_ / "copia_viejo.txt", "other data\r\n");
  fs::create_hard_link(trabajo_ / "copia_viejo.txt", trabajo_ / "sub" / "viejo.txt");
  fs::create_symlink("sub/viejo.txt", trabajo_ / "enlace.txt");
  struct Caso {
    const char* resultado;
    const char* fichero;  // the file the lines go to
    const char* copia;    // the other link to the old result
    const char* datos;
  };
  const Caso casos[] = {{"res.txt", "res.txt", "copia_res.txt", "precious data\r\n"},
                        {"enlace.txt", "sub/viejo.txt", "copia_viejo.txt", "other data\r\n"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resultado);
    const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                 kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", c.resultado});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / c.fichero), std::vector<std::string>{"[0] OK"});
    EXPECT_EQ(prueba::LeeFichero(trabajo_ / c.copia), c.datos);
  }
  EXPECT_TRUE(fs::is_symlink(trabajo_ / "enlace.txt"));
}

// An old result and an old settings file a run replaces keep, through the
// new files put in their place, what a user gave them: permission bits,
// group (and owner: the tests run as the superuser, who may keep it), ACL
// and attributes. One the run makes anew follows the umask.
TEST_F(LoteProceso, AReplacedResultAndSettingsFileKeepTheirPermissionsGroupAclAndAttributes) {
  prueba::CarpetaConAtributos carpeta(trabajo_);
  if (!carpeta.motivo().empty()) GTEST_SKIP() << carpeta.motivo();
  std::vector<std::string> omitidos;
  for (const prueba::CasoAtributos& c : prueba::CasosAtributos()) {
    SCOPED_TRACE(c.nombre);
    const fs::path resultado = trabajo_ / (std::string("res_") + c.nombre + ".txt");
    const fs::path ajustes = trabajo_ / (std::string("ajustes_") + c.nombre + ".xml");
    std::string motivo = prueba::CreaConAtributos(resultado, "viejo\r\n", c);
    if (motivo.empty()) motivo = prueba::CreaConAtributos(ajustes, "viejo", c);
    if (!motivo.empty()) {
      omitidos.push_back(std::string(c.nombre) + ": " + motivo);
      continue;
    }
    const prueba::AtributosFichero antes = prueba::LeeAtributos(resultado);
    const Ejecucion e =
        Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", ajustes.string(), "-R", resultado.string()});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(resultado), std::vector<std::string>{"[0] OK"});
    EXPECT_NE(prueba::LeeFichero(ajustes).find("<fileSetVANTOR>"), std::string::npos);
    EXPECT_EQ(prueba::LeeAtributos(resultado), antes);
    EXPECT_EQ(prueba::LeeAtributos(ajustes), antes);
  }
  umask_ = 027;
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-R", "nuevo.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(prueba::LeeAtributos(trabajo_ / "nuevo.txt").modo, 0640u);
  EXPECT_EQ(prueba::LeeAtributos(trabajo_ / "nuevo.xml").modo, 0640u);
  if (!omitidos.empty()) GTEST_SKIP() << testing::PrintToString(omitidos);
}

// The user's own result and settings file are the user's to replace even
// when the user is not in their group (the runs as a user outside every
// group of theirs): each becomes a file of the user's group without the
// old group's bits, never wider, and the run succeeds.
TEST_F(LoteProceso, TheUsersOwnResultAndSettingsFileAreReplacedOutsideTheirGroup) {
  const prueba::UsuarioSinGrupos usuario = prueba::UsuarioFueraDeLosGrupos();
  if (usuario.otro) {
    // The run's home and folder are that user's.
    fs::create_directories(Home() / "run");
    ASSERT_EQ(::chown(dir().c_str(), usuario.uid, usuario.gid), 0);
    for (const fs::path& carpeta : {Home(), trabajo_}) {
      ASSERT_EQ(::lchown(carpeta.c_str(), usuario.uid, usuario.gid), 0);
      for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
        ASSERT_EQ(::lchown(e.path().c_str(), usuario.uid, usuario.gid), 0) << e.path();
      }
    }
  }
  for (const char* f : {"res.txt", "ajustes.xml"}) {
    prueba::EscribeFichero(trabajo_ / f, "viejo");
    if (usuario.otro) {
      ASSERT_EQ(::chown((trabajo_ / f).c_str(), usuario.uid, 0), 0);
    }
    ASSERT_EQ(::chmod((trabajo_ / f).c_str(), 0664), 0);
  }
  fuera_de_los_grupos_ = true;
  const Ejecucion e =
      Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "ajustes.xml", "-R", "res.txt"});
  fuera_de_los_grupos_ = false;
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  EXPECT_NE(prueba::LeeFichero(trabajo_ / "ajustes.xml").find("<fileSetVANTOR>"), std::string::npos);
  for (const char* f : {"res.txt", "ajustes.xml"}) {
    SCOPED_TRACE(f);
    const prueba::AtributosFichero a = prueba::LeeAtributos(trabajo_ / f);
    EXPECT_EQ(a.dueno, usuario.uid);
    EXPECT_EQ(a.grupo, usuario.gid);
    EXPECT_EQ(a.modo, 0604u);
  }
}

// A result or a settings file its owner may not write is left as it is,
// whoever runs the program (here the superuser, whom the system itself
// would let write it): the run fails naming it and the reason, before it
// does anything.
TEST_F(LoteProceso, AResultOrSettingsFileItsOwnerMayNotWriteIsLeftAsItIs) {
  prueba::EscribeFichero(trabajo_ / "res.txt", "viejo\r\n");
  ASSERT_EQ(::chmod((trabajo_ / "res.txt").c_str(), 0444), 0);
  prueba::EscribeFichero(trabajo_ / "ajustes.xml", "viejo");
  ASSERT_EQ(::chmod((trabajo_ / "ajustes.xml").c_str(), 0444), 0);
  const std::string razon = std::strerror(EACCES);
  Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_NE(e.salida.find("Cannot write the result file " + (trabajo_ / "res.txt").string() + ": " + razon),
            std::string::npos)
      << e.salida;
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "res.txt"), "viejo\r\n");
  EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "ajustes.xml", "-R", "otro.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "otro.txt"),
            std::vector<std::string>{"[1008] Unreachable write destination file ajustes.xml: " + razon});
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "ajustes.xml"), "viejo");
  for (const char* f : {"res.txt", "ajustes.xml"}) EXPECT_EQ(prueba::LeeAtributos(trabajo_ / f).modo, 0444u) << f;
}

// In a sticky world-writable folder, a FIFO another user made at the
// result's name (here by a process of that user's, its reader waiting) gets
// no line: the run is refused before it opens a session. The user's own
// FIFO there gets every value.
TEST_F(LoteProceso, AResultFifoAnotherUserMadeInASharedFolderGetsNoLine) {
  const fs::path sbs = ReleConEquipo();
  const fs::path comun = trabajo_ / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  std::string errores;
  const std::optional<int> hecho = prueba::EnHijoConLimite(
      [&] {
        if (::chdir(comun.c_str()) != 0 || ::setgid(54321) != 0 || ::setuid(54321) != 0) return 2;
        return ::mkfifo("ajena.fifo", 0666) == 0 ? 0 : 1;
      },
      std::chrono::seconds(30), &errores);
  if (hecho != 0) GTEST_SKIP() << "no process of another user could make the FIFO " << errores;
  ASSERT_EQ(::mkfifo((comun / "propia.fifo").c_str(), 0600), 0);
  rele_->Registro();
  for (const bool propia : {false, true}) {
    const fs::path fifo = comun / (propia ? "propia.fifo" : "ajena.fifo");
    SCOPED_TRACE(fifo.string());
    const int lector = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(lector, 0);
    std::string leido;
    std::atomic<bool> fin{false};
    std::thread hilo([&] {
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(70);
      while (std::chrono::steady_clock::now() < limite) {
        struct pollfd p = {lector, POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r > 0 && (p.revents & POLLIN) != 0) {
          char bloque[4096];
          const ssize_t n = ::read(lector, bloque, sizeof bloque);
          if (n > 0) leido.append(bloque, static_cast<std::size_t>(n));
          continue;
        }
        if (r > 0 || fin) break;  // every writer gone, or the run over with none
      }
    });
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", fifo.string()});
    fin = true;
    hilo.join();
    ::close(lector);
    if (propia) {
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      EXPECT_EQ(leido,
                "IA = 1.250000\r\nIB = 2.250000\r\nIC = 3.250000\r\nFREC = 10.250000\r\nEQ_LISTO = 1\r\n"
                "N_DISPAROS = 22\r\n");
    } else {
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_NE(e.salida.find("Cannot write the result file " + fifo.string() + ": " + std::strerror(EACCES)),
                std::string::npos)
          << e.salida;
      EXPECT_EQ(leido, "");
      EXPECT_TRUE(rele_->Registro().empty()) << "no session was opened";
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  }
}

// Another user takes the result's name during a slow GETMEAS, with a link
// to a file of the user's in a sticky world-writable folder (the file the
// run made is taken away first, as anybody may where the folder lets them).
// The link is never followed: the file it names keeps its bytes, the link
// stays, and the run fails saying that another file took the result's name,
// since a caller reading that name would take it for the outcome.
TEST_F(LoteProceso, ALinkPlantedAtTheResultsNameDuringTheRunIsNeitherWrittenNorRemoved) {
  const fs::path sbs = ReleConEquipo();
  const fs::path comun = trabajo_ / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  prueba::EscribeFichero(trabajo_ / "victima.txt", "precious data");
  // The measures' answer comes late: the run waits on it while the link is planted.
  ASSERT_TRUE(rele_->Orden("tras 0 225 1 retardo 3000 1"));
  rele_->Registro();
  std::string plantado;
  observa_ = [&](pid_t) {
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    if (std::count(tipos.begin(), tipos.end(), 225) == 0) return false;
    std::error_code ec;
    fs::remove(comun / "res.txt", ec);
    fs::create_symlink(trabajo_ / "victima.txt", comun / "res.txt", ec);
    if (ec) {
      plantado = "the link could not be made: " + ec.message();
    } else if (::lchown((comun / "res.txt").c_str(), 54321, 54321) != 0) {
      plantado = "no link can be given to another user";
    } else {
      plantado = "ok";
    }
    return true;
  };
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                               kDatos + "/medidas/medidas_LPDF7200.txt", "-R", (comun / "res.txt").string()});
  observa_ = nullptr;
  if (plantado != "ok" && !plantado.empty()) GTEST_SKIP() << plantado;
  ASSERT_EQ(plantado, "ok") << "the run never asked for the measures\n" << e.salida;
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "victima.txt"), "precious data");
  EXPECT_TRUE(fs::is_symlink(comun / "res.txt"));
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_NE(e.salida.find("Cannot write the result file " + (comun / "res.txt").string() +
                          ": another file took its name during the run"),
            std::string::npos)
      << e.salida;
}

// A result whose name no longer leads to the file the run wrote, once the
// send has changed the device (its folder moved away, another file moved
// over it), fails the run: every line the run wrote, its "[0] OK" among
// them, is on standard error before the reason, which says what became of
// the name. The run's file keeps its lines where it went.
TEST_F(LoteProceso, AResultWhoseNameNoLongerLeadsToItGivesItsLinesOnStandardError) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  const fs::path carpeta = trabajo_ / "resultados";
  const fs::path movida = trabajo_ / "movida";
  struct Caso {
    const char* nombre;
    std::function<void()> cambia;  // done while the device takes the send
    const char* razon;
    fs::path con_lineas;  // where the run's file is afterwards; empty: gone
  };
  const Caso casos[] = {
      {"its folder moved", [&] { fs::rename(carpeta, movida); },
       "its name no longer leads to it: it or its folder was moved or removed during the run", movida / "res.txt"},
      {"another file moved over it",
       [&] {
         prueba::EscribeFichero(trabajo_ / "otro.txt", "other data");
         fs::rename(trabajo_ / "otro.txt", carpeta / "res.txt");
       },
       "another file took its name during the run", fs::path()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(carpeta);
    fs::remove_all(movida);
    fs::create_directories(carpeta);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    // The answer to the second change order comes late: the run waits on it
    // while the name changes, done once the relay says it holds that answer
    // back (a longer wait is the link's end).
    ASSERT_TRUE(rele_->Orden("tras 0 120 2 retardo 1000 1"));
    rele_->Registro();
    bool cambiado = false;
    observa_ = [&](pid_t) {
      if (rele_->Pregunta("salida") == "SALIDA 0") return false;
      c.cambia();
      cambiado = true;
      return true;
    };
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 "dos_tablas.xml", "-R", (carpeta / "res.txt").string()});
    observa_ = nullptr;
    ASSERT_TRUE(cambiado) << e.salida;
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_NE(e.salida.find("[0] OK\nCannot write the result file " + (carpeta / "res.txt").string() + ": " + c.razon),
              std::string::npos)
        << e.salida;
    if (!c.con_lineas.empty()) {
      EXPECT_EQ(Lineas(c.con_lineas), std::vector<std::string>{"[0] OK"});
    } else {
      EXPECT_EQ(prueba::LeeFichero(carpeta / "res.txt"), "other data");
    }
  }
}

// Standard output or error named as the result is written as the stream
// it is, a pipe or the file the caller sends it to: every line there, the
// other stream none, and the run ends well. A file the caller adds the
// stream to is never cut, however large it is; on a stream, where no line
// can be put before the others, the status still comes first.
TEST_F(LoteProceso, StandardOutputOrErrorNamedAsTheResultIsWrittenAsSuch) {
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  fs::copy_file(kDatos + "/pruebas/fileset/valor_malo.xml", trabajo_ / "valor_malo.xml");
  enum class Salida { kTubo, kFichero, kRegistroGrande };
  struct Caso {
    const char* resultado;
    Salida salida;  // where standard output goes; standard error goes to a file of its own
    const char* fichero = "dos_tablas.xml";
  };
  const Caso casos[] = {{"/dev/stdout", Salida::kTubo},
                        {"/dev/stdout", Salida::kFichero},
                        {"/dev/fd/1", Salida::kTubo},
                        {"/proc/self/fd/1", Salida::kTubo},
                        {"/dev/stderr", Salida::kFichero},
                        {"/dev/fd/2", Salida::kFichero},
                        {"/dev/stdout", Salida::kRegistroGrande},
                        {"/dev/stdout", Salida::kTubo, "valor_malo.xml"},
                        {"/dev/stderr", Salida::kFichero, "valor_malo.xml"}};
  const std::string registro = [] {
    std::string r;
    while (r.size() < 1200 * 1000) r += "a line of the caller's log\n";
    return r;
  }();
  for (const Caso& c : casos) {
    const bool error = std::string_view(c.resultado).find("err") != std::string_view::npos ||
                       std::string_view(c.resultado) == "/dev/fd/2";
    SCOPED_TRACE(std::string(c.resultado) + " " + c.fichero + " " + std::to_string(static_cast<int>(c.salida)));
    salida_tubo_ = c.salida == Salida::kTubo;
    salida_estandar_ = c.salida == Salida::kTubo ? fs::path() : dir() / "estandar.txt";
    const std::string antes = c.salida == Salida::kRegistroGrande ? registro : std::string();
    if (!salida_estandar_.empty()) prueba::EscribeFichero(salida_estandar_, antes);
    const Ejecucion e =
        Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", c.fichero, "-R", c.resultado});
    salida_tubo_ = false;
    salida_estandar_.clear();
    const std::string& estandar = c.salida == Salida::kTubo ? e.tubo : e.estandar;
    const std::string& lineas = error ? e.salida : estandar;
    EXPECT_EQ(error ? estandar : e.salida, "") << "the other stream took lines";
    ASSERT_EQ(lineas.substr(0, antes.size()), antes) << "the caller's file was cut";
    const std::string propias = lineas.substr(antes.size());
    if (std::string(c.fichero) == "dos_tablas.xml") {
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      EXPECT_EQ(propias, "[0] OK\r\n");
    } else {
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_EQ(propias.rfind("[10] Invalid P&C Settings file\r\n", 0), 0u) << propias;
      EXPECT_GT(propias.size(), std::string("[10] Invalid P&C Settings file\r\n").size()) << "the check's line";
    }
  }
}

// Where the values a send replaces are kept is said when it is not the
// name the caller looks for: an earlier kept file beside the settings file
// makes the new one "_2".
TEST_F(LoteProceso, KeptValuesUnderAnotherNameAreNamedInTheResult) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
  prueba::EscribeFichero(trabajo_ / "dos_tablas_anterior.xml", "an earlier send's");
  const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "dos_tablas.xml",
                               "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  const std::vector<std::string> lineas = {"The values the send replaces are saved in dos_tablas_anterior_2.xml",
                                           "[0] OK"};
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), lineas);
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "dos_tablas_anterior.xml"), "an earlier send's");
  EXPECT_TRUE(fs::exists(trabajo_ / "dos_tablas_anterior_2.xml"));
}

// The values a send replaces are never kept among the program's own files:
// a settings file in the program's templates folder, or at a name of its
// work files in its work folder, has them kept in the work folder instead
// (under a name no work file of the program's has), with the line that
// says why; the send goes, and nothing lands beside the settings file.
TEST_F(LoteProceso, TheValuesASendReplacesAreNeverKeptAmongTheProgramsFiles) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                     kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  const struct {
    fs::path fichero;
    fs::path guardado;
  } casos[] = {
      {fs::path(cfg_->cfg().GetPathWorkXml()) / "mio.xml", Tmp() / "mio_anterior.xml"},
      {Tmp() / "trabajoAbC123.xml", Tmp() / "ajustes_trabajoAbC123_anterior.xml"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero.string());
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", c.fichero, fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 c.fichero.string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    const fs::path junto = c.fichero.parent_path() / (c.fichero.stem().string() + "_anterior.xml");
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"),
              (std::vector<std::string>{"The values the send replaces cannot be saved beside the settings file "
                                        "([1008] Cannot write the file " +
                                            junto.string() + ": it is a name of the program's own files): they are "
                                                             "saved in " +
                                            c.guardado.string(),
                                        "[0] OK"}));
    EXPECT_FALSE(fs::exists(junto));
    EXPECT_NE(prueba::LeeFichero(c.guardado).find("<fileSetVANTOR>"), std::string::npos);
    fs::remove(c.guardado);
    fs::remove(c.fichero);
  }
}

// The signal table the profile reading writes to the work folder goes only
// into a regular file: a FIFO standing at its name is left untouched and
// never holds the check up (the run is killed at its bound otherwise).
TEST_F(LoteProceso, AFifoAtTheWorkFilesNameNeverHoldsACheckUp) {
  fs::create_directories(Tmp());
  ASSERT_EQ(::mkfifo((Tmp() / "seniales.xls").c_str(), 0600), 0);
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                               kDatos + "/pruebas/fileset/dos_tablas.xml", "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Tmp() / "seniales.xls")));
}

// A result FIFO with a reader gets every line of the run, and its reader
// sees the end of them only when the run ends (a reader that stops at the
// first end, as cat does, misses none).
TEST_F(LoteProceso, AResultFifoWithAReaderGetsEveryLine) {
  const fs::path sbs = ReleConEquipo();
  const fs::path fifo = trabajo_ / "medidas.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int lector = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lector, 0);
  std::string leido;
  std::thread hilo([&] {
    // Until the first end of the writers' lines, at most as long as a run.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(70);
    while (std::chrono::steady_clock::now() < limite) {
      struct pollfd p = {lector, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if ((p.revents & POLLIN) == 0) break;  // every writer gone, nothing left
      char bloque[4096];
      const ssize_t n = ::read(lector, bloque, sizeof bloque);
      if (n > 0) leido.append(bloque, static_cast<std::size_t>(n));
    }
  });
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                               kDatos + "/medidas/medidas_LPDF7200.txt", "-R", fifo.string()});
  hilo.join();
  ::close(lector);
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(leido,
            "IA = 1.250000\r\nIB = 2.250000\r\nIC = 3.250000\r\nFREC = 10.250000\r\nEQ_LISTO = 1\r\n"
            "N_DISPAROS = 22\r\n");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// A file the command cannot write (its destination on a full disk, the work
// copy of the file to check past the file size limit) is the status line,
// named with the system's reason, rather than blamed on the input's form: a
// file, never a folder, the one that could not be written (the input, which
// the run only reads, is not named). The runs' file size limit stands in
// for the full disk: above it every write fails, with EFBIG; the program's
// own small files stay below it.
TEST_F(LoteProceso, AFileTheCommandCannotWriteIsNamedWithTheSystemsReason) {
  const std::string cfg = kDatos + "/configs/CFG_LPDF7200.cfp";
  // An unlimited first run makes the home and its caches.
  ASSERT_EQ(Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESETWITHDESC", "-FILEPATH", "grande.xml", "-CONFIG", cfg,
                     "-R", "res.txt"})
                .codigo,
            kSalidaLoteBien);
  ASSERT_GT(fs::file_size(trabajo_ / "grande.xml"), 4096u);
  // Blanks after its root keep it the same settings file.
  prueba::EscribeFichero(trabajo_ / "a_comprobar.xml",
                         prueba::LeeFichero(kDatos + "/pruebas/fileset/dos_tablas.xml") + std::string(8192, ' '));
  const std::string razon = std::strerror(EFBIG);
  const fs::path sbs = ReleConEquipo();
  rele_->Registro();
  limite_fichero_ = 2048;
  struct Caso {
    std::vector<std::string> orden;
    std::string fichero;  // the file's path named, as a regular expression
  };
  const std::string copia = Literal(Tmp().string()) + "/?" + kPatronCopia;
  const Caso casos[] = {
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESETWITHDESC", "-FILEPATH", "nuevo.xml", "-CONFIG", cfg}, "nuevo\\.xml"},
      {{"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "a_comprobar.xml"}, copia},
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "a_comprobar.xml"}, copia},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args = {"-R", "res.txt"};
    args.insert(args.end(), c.orden.begin(), c.orden.end());
    SCOPED_TRACE(testing::PrintToString(args));
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_FALSE(lineas.empty());
    const std::string& l = lineas[0];
    EXPECT_TRUE(std::regex_match(l, std::regex("\\[1008\\] Cannot write the file " + c.fichero + ": " + Literal(razon))))
        << testing::PrintToString(lineas);
    for (const std::string& otra : lineas) {
      EXPECT_EQ(otra.rfind("[5] Invalid input parameters", 0), std::string::npos) << otra;
      EXPECT_EQ(otra.rfind("[10] Invalid P&C Settings file", 0), std::string::npos) << otra;
      EXPECT_EQ(otra.rfind("[19] Invalid file format", 0), std::string::npos) << otra;
      // No later line blames the write's reason on the input.
      EXPECT_EQ(otra.find("a_comprobar.xml: " + razon), std::string::npos) << otra;
    }
    // The copy is gone.
    for (const auto& f : fs::directory_iterator(Tmp())) {
      EXPECT_FALSE(std::regex_match(f.path().filename().string(), kCopiaTrabajo)) << f.path();
    }
  }
  EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
}

// An output is written beside its path and renamed over it: a path that is
// a device, a FIFO or a folder is refused, its line saying it is not a regular
// file in the run's language, and stays what it was; a symbolic link stays a
// link and the file it names is replaced. The device is a null device made in
// the work folder.
TEST_F(LoteProceso, AnOutputNeverReplacesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((trabajo_ / "fifo.xml").c_str(), 0600), 0);
  const std::string sin_nulo = prueba::CreaDispositivo(trabajo_ / "dispositivo.xml", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(trabajo_ / "dispositivo.xml");
  fs::create_symlink("dispositivo.xml", trabajo_ / "nulo.xml");
  fs::create_symlink("fifo.xml", trabajo_ / "a_fifo.xml");
  prueba::EscribeFichero(trabajo_ / "viejo.xml", "viejo");
  fs::create_directories(trabajo_ / "sub");
  fs::create_symlink("../viejo.xml", trabajo_ / "sub" / "enlace.xml");
  fs::create_symlink("nuevo_por_enlace.xml", trabajo_ / "colgante.xml");
  struct Caso {
    std::string destino;
    std::string linea;  // empty: written, "[0] OK"
  };
  const std::string rechazo = "[1008] Unreachable write destination file ";
  std::vector<Caso> casos = {
      {"a_fifo.xml", rechazo + "a_fifo.xml: not a regular file"},
      {"sub/enlace.xml", ""},
      {"colgante.xml", ""},
  };
  if (sin_nulo.empty()) casos.push_back({"nulo.xml", rechazo + "nulo.xml: not a regular file"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destino);
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e =
        Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", c.destino, "-R", "res.txt"});
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    if (c.linea.empty()) {
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
      EXPECT_TRUE(fs::is_symlink(trabajo_ / c.destino));
    } else {
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      ASSERT_FALSE(lineas.empty());
      EXPECT_EQ(lineas[0], c.linea) << testing::PrintToString(lineas);
    }
  }
  EXPECT_TRUE(fs::is_symlink(trabajo_ / "nulo.xml"));
  EXPECT_TRUE(fs::is_fifo(trabajo_ / "fifo.xml"));
  EXPECT_TRUE(fs::is_symlink(trabajo_ / "a_fifo.xml"));
  // Through the links: the file each names holds the settings.
  for (const char* f : {"viejo.xml", "nuevo_por_enlace.xml"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(fs::is_regular_file(trabajo_ / f));
    EXPECT_NE(prueba::LeeFichero(trabajo_ / f).find("<fileSetVANTOR>"), std::string::npos);
  }
  // A folder, a FIFO and a device named straight are refused the same way,
  // in English and in Spanish.
  std::vector<const char*> directos = {"fifo.xml", "sub"};
  if (sin_nulo.empty()) directos.push_back("dispositivo.xml");
  for (const char* f : directos) {
    for (const auto& [idioma, razon] : {std::pair<const char*, const char*>{"9", "not a regular file"},
                                        {"a", "no es un fichero regular"}}) {
      SCOPED_TRACE(std::string(f) + " -L " + idioma);
      const Ejecucion e =
          Ejecuta({"-L", idioma, "-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", f, "-R", "res.txt"});
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{rechazo + f + ": " + razon});
    }
  }
  EXPECT_TRUE(fs::is_fifo(trabajo_ / "fifo.xml"));
  EXPECT_TRUE(fs::is_directory(trabajo_ / "sub"));
  if (!sin_nulo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_nulo;
  EXPECT_FALSE(vigia.Escrito());
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(trabajo_ / "dispositivo.xml")));

  // A refused value fails CHECKFILESET whatever becomes of its lines: a
  // result file that swallows them (a null device) turns no failure into
  // success.
  const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                               kDatos + "/pruebas/fileset/fuera_de_rango.xml", "-R", "dispositivo.xml"});
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_TRUE(vigia.Escrito()) << "the user's device gets the lines";
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(trabajo_ / "dispositivo.xml")));
}

// A fileSet settings file with the given settings elements, in the settings
// namespace as the default one unless the text binds a prefix itself.
std::string FicheroAjustes(const std::string& ajustes, const std::string& espacio = "xmlns=\"urn:vantor:setara:settings\"") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>LPDF7200</model>\n"
         "\t<magoffset>2048</magoffset>\n\t<vantor_Settings " + espacio + ">\n" + ajustes +
         "\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
}

// The magnitude and signal numbers are taken only as the profiles write
// them (the prefix and four hexadecimal digits), and a multi-signal list
// only with one part per setting, none empty; anything else is refused with
// its line, echoed as the file writes it, and never reaches the relay.
TEST_F(LoteProceso, IdentifierValuesAreTakenOnlyExactlyAsWritten) {
  const fs::path sbs = ReleConEquipo();
  struct Caso {
    std::string ajuste;
    std::string eco;  // the refusal line's value; empty: the file passes
  };
  auto uno = [](const char* intid, const std::string& valor) {
    return std::string("\t\t<setting intId=\"") + intid + "\"><value>" + valor + "</value></setting>";
  };
  const Caso casos[] = {
      {uno("32", "08000001"), ""},
      {uno("34", "00004020"), ""},
      {uno("90", "04000101,04000102,00004020"), ""},
      {uno("32", "08000001zz"), "08000001zz"},
      {uno("32", "0800 001"), "0800 001"},
      {uno("32", "XX08000001"), "XX08000001"},
      {uno("32", "08000x820"), "08000x820"},
      {uno("32", "080000001"), "080000001"},
      {uno("32", "08000001\n"), "08000001\\n"},
      {uno("34", "00004020zz"), "00004020zz"},
      {uno("34", "AA0000004020"), "AA0000004020"},
      {uno("34", "00004020 "), "00004020 "},
      // An integer beyond 32 bits is echoed as written, not as the largest.
      {uno("32", "2147483648"), "2147483648"},
      {uno("90", "04000101,,00004020"), "04000101,,00004020"},
      {uno("90", "04000101,00004020"), "04000101,00004020"},
      {uno("90", "04000101,04000102,00004020,"), "04000101,04000102,00004020,"},
      {uno("90", "04000101,04000102,00004020,04000101"), "04000101,04000102,00004020,04000101"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ajuste);
    prueba::EscribeFichero(trabajo_ / "ajustes.xml", FicheroAjustes(c.ajuste));
    fs::remove(trabajo_ / "res.txt");
    Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "ajustes.xml", "-R", "res.txt"});
    std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    if (c.eco.empty()) {
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
      EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
      continue;
    }
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas[0], "[10] Invalid P&C Settings file");
    EXPECT_NE(lineas[1].find("\tValue:" + c.eco), std::string::npos) << lineas[1];
    // GETFILESET copies nothing from it.
    fs::remove(trabajo_ / "copia.xml");
    e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "copia.xml", "-SETTINGSFILE", "ajustes.xml",
                 "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_FALSE(fs::exists(trabajo_ / "copia.xml"));
    // And nothing of it reaches the device.
    rele_->Registro();
    e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "ajustes.xml", "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
  }
}

// A value element is read by its namespace and local name: one whose prefix
// is bound to the settings namespace is the same element.
TEST_F(LoteProceso, AValueWithAPrefixBoundToTheSettingsNamespaceIsTheSameElement) {
  prueba::EscribeFichero(trabajo_ / "prefijo.xml",
                         FicheroAjustes("\t\t<setting intId=\"10\"><s:value sGrp=\"1\">0.50</s:value></setting>",
                                        "xmlns=\"urn:vantor:setara:settings\" xmlns:s=\"urn:vantor:setara:settings\""));
  const Ejecucion e =
      Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "prefijo.xml", "-R", "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
}

// A configuration named by -CONFIG that cannot be read, is too large or is
// no configuration is refused with its line, not left out without a word.
TEST_F(LoteProceso, AConfigurationThatIsNoneIsRefused) {
  prueba::EscribeFichero(trabajo_ / "vacia.cfp", "");
  {
    std::string ceros(std::size_t{16} << 20, '\0');
    ceros += '\0';
    prueba::EscribeFichero(trabajo_ / "ceros.cfp", ceros);
  }
  struct Caso {
    std::string config;
    std::string linea;
  };
  const std::string ceros = (trabajo_ / "ceros.cfp").string();
  const Caso casos[] = {
      {"/proc/self/mem", "[1006] Unreachable file /proc/self/mem"},
      {"vacia.cfp", "[19] Invalid configuration file vacia.cfp"},
      {ceros, "[19] Invalid file format: " + ceros + " is larger than 16777216 bytes"},
  };
  for (const Caso& c : casos) {
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml"},
          std::vector<std::string>{"-CMD", "CHECKFILESET", "-FILEPATH", kDatos + "/pruebas/fileset/LPDF7200.xml"}}) {
      std::vector<std::string> args = {"-MODEL", "LPDF7200", "-CONFIG", c.config, "-R", "res.txt"};
      args.insert(args.end(), orden.begin(), orden.end());
      SCOPED_TRACE(testing::PrintToString(args));
      fs::remove(trabajo_ / "res.txt");
      const Ejecucion e = Ejecuta(args);
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
      EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{c.linea});
      EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
    }
  }
}

// A CID or TCF named by -CONFIG that the reader refuses (larger than any
// CID file, 64 MiB or a gigabyte sparse on disk; a TCF larger than any
// container, a gigabyte sparse; nested past the parser's depth) gives one
// line naming the file and the true reason, never a missing file; nothing
// is written.
TEST_F(LoteProceso, ACidOrTcfConfigurationTheReaderRefusesSaysWhichAndWhy) {
  const std::string inicio = "<?xml version=\"1.0\"?>\n<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\">";
  const fs::path grande = trabajo_ / "grande.cid";
  const fs::path enorme = trabajo_ / "enorme.cid";
  const fs::path hondo = trabajo_ / "hondo.cid";
  prueba::EscribeFichero(grande, inicio);
  fs::resize_file(grande, std::uintmax_t{64} << 20);
  prueba::EscribeFichero(enorme, inicio);
  fs::resize_file(enorme, std::uintmax_t{1} << 30);
  std::string anidado = inicio;
  for (int i = 0; i < 10000; ++i) anidado += "<Private>";
  for (int i = 0; i < 10000; ++i) anidado += "</Private>";
  prueba::EscribeFichero(hondo, anidado + "</SCL>\n");
  const fs::path enorme_tcf = trabajo_ / "enorme.tcf";
  prueba::EscribeFichero(enorme_tcf, "");
  fs::resize_file(enorme_tcf, std::uintmax_t{1} << 30);
  struct Caso {
    fs::path cid;
    std::string razon;  // what follows the file's name
  };
  const Caso casos[] = {
      {grande, "too large for a CID file (more than 33554432 bytes)"},
      {enorme, "too large for a CID file (more than 33554432 bytes)"},
      {hondo, "Excessive depth in document"},
      {enorme_tcf, "too large for a TCF file (more than 268435456 bytes)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cid.string());
    fs::remove(trabajo_ / "res.txt");
    const Ejecucion e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "nuevo.xml", "-CONFIG",
                                 c.cid.string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    const std::vector<std::string> lineas = Lineas(trabajo_ / "res.txt");
    ASSERT_EQ(lineas.size(), 1u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas[0].rfind("[5] The XML document cannot be read: " + c.cid.string() + ": " + c.razon, 0), 0u)
        << lineas[0];
    EXPECT_FALSE(fs::exists(trabajo_ / "nuevo.xml"));
  }
}

TEST_F(LoteProceso, SendConfDeliversBothTransferFiles) {
  const fs::path sbs = ReleConEquipo();
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
  const Ejecucion e = Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << Traza();
  EXPECT_EQ(Lineas(Tmp() / "Resultado.txt"), std::vector<std::string>{"[0] OK"});
  // The two transfer files stay in the work folder as sent.
  const std::string compilado = prueba::LeeFichero(Tmp() / "path_cfg_compilado");
  const std::string comprimido = prueba::LeeFichero(Tmp() / "path_cfp_nuevo.zip");
  ASSERT_FALSE(compilado.empty());
  ASSERT_FALSE(comprimido.empty());
  auto Recibido = [&](int inf) {
    std::string r = rele_->Pregunta("estado 0 recibido " + std::to_string(inf));
    r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return r;
  };
  EXPECT_EQ(Recibido(11), "estado" + HexSeguido(compilado));
  EXPECT_EQ(Recibido(12), "estado" + HexSeguido(comprimido));
}

uint32_t U32(const std::string& b, std::size_t p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[p + static_cast<std::size_t>(i)]);
  return v;
}

// Where the parts of a compact file start: the checksum list, the compiled
// block (behind its kind and size), the configuration block and the first
// byte of the zipped configuration (behind the archive's local header).
struct PartesCompacto {
  std::size_t checksums, compilado, configuracion, datos_zip;
};
PartesCompacto Partes(const std::string& b) {
  PartesCompacto p{};
  const std::size_t n = U32(b, 0);
  p.checksums = 8 + n;
  const std::size_t k = U32(b, 4 + n);
  p.compilado = p.checksums + 4 * k + 5;
  p.configuracion = p.compilado + U32(b, p.compilado - 4) + 5;
  const std::size_t zip = p.configuracion + 30;
  // The local header: 30 bytes, then the entry's name and extra field.
  p.datos_zip = zip + 30 + (U32(b, zip + 26) & 0xFFFF) + (U32(b, zip + 28) & 0xFFFF);
  return p;
}

// A compact file made for another model, for another firmware of the same
// model, or damaged in any block, never reaches the device: one line says
// why, the command fails, and the relay receives no file (ASDU 180) and no
// order (ASDU 120) and holds nothing new: it hears only the opening of the
// session (an ASDU 179). The same file whole is sent.
TEST_F(LoteProceso, SendConfRefusesACompactFileNotForTheDeviceOrDamaged) {
  const fs::path sbs = ReleConEquipo();
  const std::string bueno = prueba::LeeFichero(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt");
  const PartesCompacto p = Partes(bueno);
  ASSERT_EQ(bueno[p.compilado - 5], 'C');
  ASSERT_EQ(bueno[p.configuracion - 5], 'Z');
  auto cambia = [&](std::size_t offset, uint8_t x) {
    std::string b = bueno;
    b[offset] = static_cast<char>(b[offset] ^ x);
    return b;
  };
  std::string otro_firmware = bueno;
  for (std::size_t i = 0; i < 8; ++i) otro_firmware[p.checksums + i] = static_cast<char>(0x11 * (i + 1));
  const std::string dano = "Compact file NUEVA.CPT is damaged: ";
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::string linea;
  };
  const Caso casos[] = {
      {"another model", prueba::LeeFichero(kDatos + "/pruebas/sclmerge/CFG_LPDF7300.cpt"),
       "Compact file NUEVA.CPT is not for this device: Model does not match(LPDF73000F010203; LPDF72000F010203, "
       "LPDF7200)"},
      {"another firmware", otro_firmware,
       "Compact file NUEVA.CPT is not for this device: its checksums (44332211, 88776655) are not among those of the "
       "device's profile (123456, abcd)"},
      {"a zipped byte", cambia(p.datos_zip + 3, 0xFF), dano + "the archive of its configuration is damaged"},
      {"a compiled byte", cambia(p.compilado + 6, 0x01), dano + "the sum of its compiled configuration does not match"},
      {"the compiled length", cambia(p.compilado, 0x01), dano + "its blocks are not as its header says"},
      {"the configuration block's length", cambia(p.configuracion, 0x01),
       dano + "its blocks are not as its header says"},
      {"cut short", bueno.substr(0, bueno.size() - 1), dano + "its blocks are not as its header says"},
      // What the relay would get is rebuilt from the configuration inside,
      // so these never showed on the wire: the file still is not one any
      // writer makes (the identity head is always the identifier's text
      // padded with zeros, then a zero byte).
      {"the compiled block's kind", cambia(p.compilado - 5, 0x01), dano + "its blocks are not as its header says"},
      {"the identifier's padding", cambia(p.configuracion + 24, 0x01),
       dano + "its blocks are not as its header says"},
      {"a zero inside the identifier", cambia(p.configuracion + 5, bueno[p.configuracion + 5]),
       dano + "its blocks are not as its header says"},
      {"the zero before the version", cambia(p.configuracion + 25, 0x20),
       dano + "its blocks are not as its header says"},
  };
  std::vector<int> apertura;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero(trabajo_ / "NUEVA.CPT", c.bytes);
    fs::remove(trabajo_ / "res.txt");
    rele_->Registro();
    const Ejecucion e = Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT", "-R",
                                 "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), (std::vector<std::string>{c.linea, "ERROR ENVIO CONFIGURACION"}));
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    ASSERT_FALSE(tipos.empty()) << "the session was opened";
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 180), 0) << testing::PrintToString(tipos);
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
    // Every refused run asks the same as the first: the session's opening.
    if (apertura.empty()) apertura = tipos;
    EXPECT_EQ(tipos, apertura);
    EXPECT_EQ(rele_->Pregunta("estado 0 recibido 11"), "ESTADO -");
    EXPECT_EQ(rele_->Pregunta("estado 0 recibido 12"), "ESTADO -");
    EXPECT_EQ(rele_->Pregunta("estado 0 ordenes"), "ESTADO ");
  }

  prueba::EscribeFichero(trabajo_ / "NUEVA.CPT", bueno);
  const Ejecucion e = Ejecuta({"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT", "-R",
                               "res.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_GT(std::count(tipos.begin(), tipos.end(), 180), 0) << testing::PrintToString(tipos);
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 1) << testing::PrintToString(tipos);
  // What the refused runs asked is what this one asked before its transfer.
  EXPECT_EQ(std::vector<int>(tipos.begin(), std::find(tipos.begin(), tipos.end(), 180)), apertura);
}

// A compact file the file library writes carries in its identity head the
// texts its caller gave, whatever the configuration inside says: each is
// sent whole, and the relay gets the head made from the configuration
// itself (CFG_LPDF7200, version 4.02, checksum 51966) with its archive.
TEST_F(LoteProceso, SendConfSendsTheCompactFilesTheFileLibraryWrites) {
  const fs::path sbs = ReleConEquipo();
  const fs::path cfg = trabajo_ / "cfg";
  fs::create_directories(cfg);
  fs::copy_file(kDatos + "/configs/CFG_LPDF7200.cfp", cfg / "CFG_LPDF7200.cfp");
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cmp", cfg / "CFG_LPDF7200.cmp");
  const std::string perfil = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  const std::string compilado = prueba::LeeFichero(cfg / "CFG_LPDF7200.cmp");
  struct Caso {
    const char* identificador;
    const char* version;
    const char* checksum;
  };
  const Caso casos[] = {
      {"CFG_LPDF7200", "4.02", "51966"},  // the configuration's own
      {"Linea_norte", "4.2", "7"},
      {"CONFIGURACION_DE_LA_LINEA_NORTE", "2.19.3", "70001"},  // cut to 21 bytes; 2193 and 4465
      {"", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.identificador) + "_" + c.version + "_" + c.checksum);
    {
      prueba::LibFichero lib;
      ASSERT_NE(lib.GenerarFicheroCompacto, nullptr);
      ASSERT_EQ(lib.GenerarFicheroCompacto((cfg / "CFG_LPDF7200.cfp").c_str(), perfil.c_str(), c.identificador,
                                           c.version, c.checksum),
                0);
    }
    const std::string cpt = prueba::LeeFichero(cfg / "CFG_LPDF7200.cpt");
    const PartesCompacto p = Partes(cpt);
    ASSERT_EQ(cpt.substr(p.configuracion + 4, 21), (std::string(c.identificador) + std::string(21, '\0')).substr(0, 21));

    fs::remove(trabajo_ / "res.txt");
    ASSERT_TRUE(rele_->Orden("equipo 0 " + kDatos + "/rele/sesion_LPDF7200.txt"));
    rele_->Registro();
    const Ejecucion e = Ejecuta(
        {"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", (cfg / "CFG_LPDF7200.cpt").string(), "-R", "res.txt"});
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << Traza();
    EXPECT_EQ(Lineas(trabajo_ / "res.txt"), std::vector<std::string>{"[0] OK"});
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_GT(std::count(tipos.begin(), tipos.end(), 180), 0) << testing::PrintToString(tipos);
    const std::string recibido_c = rele_->Pregunta("estado 0 recibido 11");
    const std::string recibido_z = rele_->Pregunta("estado 0 recibido 12");
    const std::string z = prueba::LeeFichero(Tmp() / "path_cfp_nuevo.zip");
    ASSERT_GT(z.size(), 30u);
    auto SinEspacios = [](std::string r) {
      r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
      std::transform(r.begin(), r.end(), r.begin(), [](unsigned char ch) { return std::tolower(ch); });
      return r;
    };
    // The compiled block as the file holds it: its length and sum, then the
    // compiled configuration.
    ASSERT_EQ(U32(cpt, p.compilado - 4), compilado.size() + 6);
    EXPECT_EQ(cpt.substr(p.compilado + 6, compilado.size()), compilado);
    EXPECT_EQ(SinEspacios(recibido_c), "estado" + HexSeguido(cpt.substr(p.compilado, compilado.size() + 6)));
    EXPECT_EQ(SinEspacios(recibido_z), "estado" + HexSeguido(z));
    EXPECT_EQ(z.substr(4, 22), std::string("CFG_LPDF7200") + std::string(10, '\0'));
    EXPECT_EQ(U32(z, 26) & 0xFFFF, 402u);
    EXPECT_EQ(U32(z, 26) >> 16, 51966u);
  }
}

// ---- what another user of the machine could read -----------------------------

// A first run under a umask: every file it makes follows the umask, and the
// files that hold codes (the program's INI with the initial accounts and the
// tools' codes, the users file, and their copies in the program-data
// folder) are the owner's alone whatever the umask.
TEST_F(LoteProceso, AFirstRunsFilesFollowTheUmaskAndThoseHoldingCodesAreTheOwnersAlone) {
  const fs::path doc = Home() / "Documents/Vantor/Setara";
  const fs::path pd = Home() / ".local/share/ProgramData/Vantor/Setara";
  const fs::path con_codigos[] = {doc / "ini/meltrix.ini", doc / "ini/users.vq", pd / "usrdocs/ini/meltrix.ini",
                                  pd / "usrdocs/ini/users.vq"};
  const auto modo = [](const fs::path& p) {
    struct stat datos {};
    return ::lstat(p.c_str(), &datos) == 0 ? datos.st_mode & 07777 : 07777u;
  };
  // The template a file of the home copies: a file of the sample data
  // holding the same bytes (the branding image is copied under another
  // name); none for a file the run wrote itself.
  const auto PlantillaDe = [](const fs::path& copia) {
    const std::string bytes = prueba::LeeFichero(copia);
    for (const auto& t : fs::recursive_directory_iterator(kDatos + "/programdata")) {
      if (t.is_regular_file() && t.file_size() == bytes.size() && prueba::LeeFichero(t.path()) == bytes) {
        return t.path();
      }
    }
    return fs::path();
  };
  for (const int mascara : {077, 022, 002}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mascara);
    for (const auto& e : fs::directory_iterator(Home())) fs::remove_all(e.path());
    umask_ = mascara;
    const Ejecucion e = Ejecuta({"-CMD", "GETFILESET"});
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    for (const fs::path& p : con_codigos) EXPECT_EQ(modo(p), 0600u) << p;
    // Each of them was made afresh and holds what it holds.
    ASSERT_NE(prueba::LeeFichero(doc / "ini/meltrix.ini").find("[USUARIOS]"), std::string::npos);
    // Every other file: what the umask leaves of 0666 (of 0777 for one
    // that runs), never more; and in the user's folders no less either (the
    // runtime folder's locks are the owner's), but for a copy of a template,
    // which is never wider than the template it copies.
    int ficheros = 0;
    for (const auto& f : fs::recursive_directory_iterator(Home())) {
      if (!f.is_regular_file()) continue;
      if (std::find(std::begin(con_codigos), std::end(con_codigos), f.path()) != std::end(con_codigos)) continue;
      ++ficheros;
      EXPECT_EQ(modo(f.path()) & static_cast<unsigned>(mascara), 0u) << f.path() << " " << std::oct << modo(f.path());
      if (f.path().parent_path() == Home() / "run") continue;
      const unsigned pedido = (modo(f.path()) & 0111) != 0 ? 0777 : 0666;
      const unsigned permitido = pedido & ~static_cast<unsigned>(mascara);
      if (modo(f.path()) != permitido) {
        // Narrower than the umask allows: only a template's copy, and then
        // exactly what the umask leaves of its template's permissions.
        const fs::path plantilla = PlantillaDe(f.path());
        ASSERT_FALSE(plantilla.empty()) << f.path() << " " << std::oct << modo(f.path());
        EXPECT_EQ(modo(f.path()), permitido & modo(plantilla)) << f.path() << " " << plantilla;
      }
    }
    EXPECT_GT(ficheros, 10);
    // The code rule makes no other file private: a template copied as a
    // file made anew, within its template's permissions.
    const fs::path sbs = doc / "substations/SubExample.sbs";
    ASSERT_FALSE(PlantillaDe(sbs).empty());
    EXPECT_EQ(modo(sbs), 0666 & ~static_cast<unsigned>(mascara) & modo(PlantillaDe(sbs)));
  }
}

// The device password given on the command line is gone from the process's
// arguments, which any user of the machine reads ("ps", /proc/<pid>/cmdline),
// while the command runs, and so are the forms the parser takes for no
// password but a reader would ("-pws=x", "-PWS:x", "-PWS -x"); the other
// arguments are as given.
TEST_F(LoteProceso, ThePasswordIsGoneFromTheCommandLineWhileTheCommandRuns) {
  const fs::path sbs = ReleConEquipo();
  // The device stays silent: the run waits on it while the test looks.
  ASSERT_TRUE(rele_->Orden("silencio 1000"));
  rele_->Registro();
  std::string linea;
  observa_ = [&](pid_t pid) {
    // A frame at the device: the arguments were read long ago.
    if (rele_->Registro().empty()) return false;
    linea = prueba::LeeFichero("/proc/" + std::to_string(pid) + "/cmdline");
    ::kill(pid, SIGKILL);
    return true;
  };
  const std::string medidas = kDatos + "/medidas/medidas_LPDF7200.txt";
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-pws=Un1da", "-Pws:D0s", "-PWS",
                               "-Tr3s", "-U", "opx", "-pws", "Gu1 S3creta", "-MEASURES", medidas});
  observa_ = nullptr;
  ASSERT_FALSE(linea.empty()) << "the run never reached the device\n" << e.salida << Traza();
  std::vector<std::string> argumentos;
  for (std::size_t inicio = 0; inicio < linea.size();) {
    const std::size_t fin = std::min(linea.find('\0', inicio), linea.size());
    argumentos.push_back(linea.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  for (const char* clave : {"S3creta", "Un1da", "UN1DA", "D0s", "D0S", "Tr3s"}) {
    EXPECT_EQ(linea.find(clave), std::string::npos) << clave;
  }
  // The program reads a copy of its arguments: those of the process keep
  // their case.
  EXPECT_EQ(argumentos, (std::vector<std::string>{SETARA_PROGRAMA, "-app", "cli", "-CMD", "GETMEAS", "-COMMSFILE",
                                                  sbs.string(), "-pws=xxxxx", "-Pws:xxx", "-PWS", "xxxxx", "-U",
                                                  "opx", "-pws", "xxxxxxxxxxx", "-MEASURES", medidas}));
}

// The password is gone before the program does anything: held inside the
// making of its Qt application object (the platform's configuration file is
// a FIFO nobody has written yet), long before the command's arguments are
// read, the process shows none of it.
TEST_F(LoteProceso, ThePasswordIsGoneBeforeTheProgramStarts) {
  const fs::path fifo = dir() / "pantalla.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  entorno_extra_ = {"QT_QPA_PLATFORM=offscreen:configfile=" + fifo.string()};
  std::vector<std::string> vistos;
  int escritor = -1;
  observa_ = [&](pid_t pid) {
    // A writer opens only once the program waits at the FIFO to read it.
    escritor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (escritor < 0) return false;
    vistos = ArgumentosVisibles(pid);
    ::kill(pid, SIGKILL);
    return true;
  };
  Ejecuta({"-CMD", "CHECKFILESET", "-pws", "Gu1 S3creta", "-PWS=Un1da", "-MODEL", "LPDF7200"});
  observa_ = nullptr;
  if (escritor >= 0) ::close(escritor);
  ASSERT_FALSE(vistos.empty()) << "the program never reached its Qt application object";
  EXPECT_EQ(vistos, (std::vector<std::string>{SETARA_PROGRAMA, "-app", "cli", "-CMD", "CHECKFILESET", "-pws",
                                               "xxxxxxxxxxx", "-PWS=xxxxx", "-MODEL", "LPDF7200"}));
}

// Started as a window (no batch command reads it), the program shows no
// password in its arguments while its login window waits for the user:
// neither alone nor behind the companion tool's language argument.
TEST_F(LoteProceso, ThePasswordIsGoneFromTheArgumentsOfTheWindow) {
  ventana_ = true;
  entorno_extra_ = {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.widgets.painting=true"};
  const fs::path salida = dir() / "salida.txt";
  const std::vector<std::vector<std::string>> casos = {
      {"-PWS", "Gu1 S3creta"},
      {"0x0009", "-U", "opx", "-PWS", "Gu1 S3creta", "-pws:D0s"},
  };
  for (const std::vector<std::string>& argumentos : casos) {
    SCOPED_TRACE(testing::PrintToString(argumentos));
    std::vector<std::string> vistos;
    fs::remove(salida);  // the last case's
    observa_ = [&](pid_t pid) {
      // The login window painted: the first dialog of a start.
      const std::string texto = fs::exists(salida) ? prueba::LeeFichero(salida) : std::string();
      const std::size_t pintado = texto.find("Flushing QRegion");
      if (pintado == std::string::npos || texto.find(" of QDialog(", pintado) == std::string::npos) return false;
      vistos = ArgumentosVisibles(pid);
      ::kill(pid, SIGKILL);
      return true;
    };
    const Ejecucion e = Ejecuta(argumentos);
    observa_ = nullptr;
    ASSERT_FALSE(vistos.empty()) << "no login window\n" << e.salida.substr(0, 4000);
    std::vector<std::string> esperados = {SETARA_PROGRAMA};
    for (const std::string& a : argumentos) {
      esperados.push_back(a == "Gu1 S3creta" ? "xxxxxxxxxxx" : a == "-pws:D0s" ? "-pws:xxx" : a);
    }
    EXPECT_EQ(vistos, esperados);
  }
}

// A window started where its display cannot be opened (no X server at the
// display named, or none named; no Qt platform chosen) says so on standard
// error, in the locale's language, and ends with 1 at once: no crash
// report, no dialog of one.
TEST_F(LoteProceso, AWindowWhoseDisplayCannotBeOpenedSaysSoAndLeavesNoReport) {
  ventana_ = true;
  // A display number no X server answers at, by its socket's name or in
  // the abstract namespace.
  const std::string unix_abiertos = prueba::LeeFichero("/proc/net/unix");
  int n = 99;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
         unix_abiertos.find("/tmp/.X11-unix/X" + std::to_string(n) + "\n") != std::string::npos) {
    ++n;
  }
  const std::string pantalla = ":" + std::to_string(n);
  const fs::path tmp = dir() / "tmp";
  fs::create_directories(tmp);
  const fs::path crash_sistema = tmp / ("setara-" + std::to_string(::getuid())) / "crash";
  const std::string consejo_en = ": the program needs an X display (start it in a desktop session, over ssh -X or "
                                 "under xvfb-run -a)";
  const std::string consejo_es = ": el programa necesita una pantalla X (arránquelo en una sesión de escritorio, "
                                 "por ssh -X o con xvfb-run -a)";
  const struct {
    std::vector<std::string> entorno;
    std::string linea;
  } casos[] = {
      {{"DISPLAY=" + pantalla, "LANG=C"}, "Setara: Cannot open the display " + pantalla + consejo_en},
      {{"DISPLAY=" + pantalla, "LANG=es_ES.UTF-8"}, "Setara: No se puede abrir la pantalla " + pantalla + consejo_es},
      {{"LANG=en_GB.UTF-8"}, "Setara: No display to open (DISPLAY is not set)" + consejo_en},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.entorno));
    entorno_extra_ = c.entorno;
    entorno_extra_.push_back("TMPDIR=" + tmp.string());
    const Ejecucion e = Ejecuta({});
    EXPECT_EQ(e.codigo, 1) << e.salida;
    EXPECT_NE(e.salida.find(c.linea + "\n"), std::string::npos) << e.salida;
    EXPECT_EQ(e.salida.find("Reinstalling the application"), std::string::npos) << e.salida;
    for (const fs::path& crash : {fs::path(cfg_->cfg().GetPathCrash()), crash_sistema}) {
      EXPECT_TRUE(!fs::exists(crash) || fs::is_empty(crash)) << crash;
    }
  }
}

// The password is gone before any code of the program's libraries runs:
// a library loaded before them looks at the process's arguments from its
// initialiser, which runs before Qt's, before the program's globals are made
// and before its main routine, in a batch run and as a window.
TEST_F(LoteProceso, ThePasswordIsGoneBeforeAnyLibraryStarts) {
  const fs::path visto = dir() / "argumentos.bin";
  // The address checker wants its library first; the probe comes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  entorno_extra_ = {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + SONDA_ARGUMENTOS,
                    "SETARA_SONDA_ARGUMENTOS=" + visto.string(),
                    "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  const struct Caso {
    bool ventana;
    std::vector<std::string> argumentos;
    std::vector<std::string> vistos;  // after the program's path
  } casos[] = {
      {false,
       {"-CMD", "CHECKFILESET", "-pws", "Gu1 S3creta", "-PWS=Un1da", "-MODEL", "LPDF7200"},
       {"-app", "cli", "-CMD", "CHECKFILESET", "-pws", "xxxxxxxxxxx", "-PWS=xxxxx", "-MODEL", "LPDF7200"}},
      {true, {"0x0009", "-U", "opx", "-PWS", "Gu1 S3creta", "-pws:D0s"},
       {"0x0009", "-U", "opx", "-PWS", "xxxxxxxxxxx", "-pws:xxx"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.argumentos));
    fs::remove(visto);
    ventana_ = c.ventana;
    observa_ = [&](pid_t pid) {
      if (!fs::exists(visto)) return false;
      ::kill(pid, SIGKILL);
      return true;
    };
    const Ejecucion e = Ejecuta(c.argumentos);
    observa_ = nullptr;
    ASSERT_TRUE(fs::exists(visto)) << "the probe saw nothing\n" << e.salida.substr(0, 4000);
    const std::string linea = prueba::LeeFichero(visto);
    for (const char* clave : {"S3creta", "Un1da", "D0s"}) EXPECT_EQ(linea.find(clave), std::string::npos) << clave;
    std::vector<std::string> esperados = {SETARA_PROGRAMA};
    esperados.insert(esperados.end(), c.vistos.begin(), c.vistos.end());
    std::vector<std::string> vistos;
    for (std::size_t inicio = 0; inicio < linea.size();) {
      const std::size_t fin = std::min(linea.find('\0', inicio), linea.size());
      vistos.push_back(linea.substr(inicio, fin - inicio));
      inicio = fin + 1;
    }
    EXPECT_EQ(vistos, esperados);
  }
  ventana_ = false;
  fs::remove(visto);
}

// "-PWS -": the device's password comes on standard input and never on the
// command line; the device that asks for it takes it (a wrong one is
// refused as a wrong one given on the command line is), and the process
// shows "-PWS -".
TEST_F(LoteProceso, APasswordOnStandardInputLogsIn) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_TRUE(rele_->Orden("clave 0 116 ceros s3cr3t"));
  const std::string medidas = kDatos + "/medidas/medidas_LPDF7200.txt";
  const fs::path entrada = dir() / "entrada.txt";
  const fs::path resultado = trabajo_ / "res.txt";
  const struct Caso {
    const char* entrada;
    bool bien;
  } casos[] = {{"s3cr3t\n", true}, {"s3cr3t\r\n", true}, {"s3cr3t", true}, {"malo\n", false}, {"", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.entrada)));
    prueba::EscribeFichero(entrada, c.entrada);
    entrada_ = ::open(entrada.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(entrada_, 0);
    const std::string antes = rele_->Pregunta("logins 0");
    std::vector<std::string> vistos;
    observa_ = [&](pid_t pid) {
      // Once the program runs: before, the process is still the test's.
      vistos = ArgumentosVisibles(pid);
      return !vistos.empty() && vistos.front() == SETARA_PROGRAMA;
    };
    const Ejecucion e =
        Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-U", "opx", "-PWS", "-", "-MEASURES", medidas, "-R",
                 resultado.string()});
    observa_ = nullptr;
    ::close(entrada_);
    entrada_ = -1;
    const std::vector<std::string> lineas = Lineas(resultado);
    if (c.bien) {
      EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << testing::PrintToString(lineas);
    } else {
      EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida << testing::PrintToString(lineas);
    }
    // The logins of this run, after those of the runs before.
    const std::string logins = rele_->Pregunta("logins 0").substr(antes.size());
    EXPECT_EQ(logins.find(" ok") != std::string::npos, c.bien) << logins;
    if (!vistos.empty() && vistos.front() == SETARA_PROGRAMA) {
      EXPECT_EQ(std::vector<std::string>(vistos.begin() + 1, vistos.end()),
                (std::vector<std::string>{"-app", "cli", "-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-U", "opx",
                                          "-PWS", "-", "-MEASURES", medidas, "-R", resultado.string()}));
    }
    // Each case logs in anew.
    ASSERT_TRUE(rele_->Orden("clave 0 116 ceros s3cr3t"));
    fs::remove(resultado);
  }
}

// Typed on a terminal, the password of "-PWS -" is not echoed: the program
// asks for it on the terminal, turns the echo off before it reads, and puts
// the terminal back as it found it.
TEST_F(LoteProceso, APasswordTypedOnATerminalIsNotEchoed) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_TRUE(rele_->Orden("clave 0 116 ceros s3cr3t"));
  const int maestro = AbreTerminal();
  ASSERT_GE(maestro, 0);
  std::string pantalla;
  const auto lee_pantalla = [&] {
    char bloque[512];
    for (;;) {
      pollfd p{maestro, POLLIN, 0};
      if (::poll(&p, 1, 0) != 1 || (p.revents & POLLIN) == 0) return;
      const ssize_t n = ::read(maestro, bloque, sizeof bloque);
      if (n <= 0) return;
      pantalla.append(bloque, static_cast<std::size_t>(n));
    }
  };
  bool escrita = false;
  observa_ = [&](pid_t) {
    lee_pantalla();
    termios t{};
    // The echo is off: the program is about to read.
    if (::tcgetattr(entrada_, &t) != 0 || (t.c_lflag & ECHO) != 0) return false;
    escrita = ::write(maestro, "s3cr3t\n", 7) == 7;
    return true;
  };
  const fs::path resultado = trabajo_ / "res.txt";
  const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-U", "opx", "-PWS", "-", "-MEASURES",
                               kDatos + "/medidas/medidas_LPDF7200.txt", "-R", resultado.string()});
  observa_ = nullptr;
  lee_pantalla();
  termios despues{};
  ASSERT_EQ(::tcgetattr(entrada_, &despues), 0);
  CierraTerminal(maestro);
  ASSERT_TRUE(escrita) << e.salida;
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida << testing::PrintToString(Lineas(resultado));
  EXPECT_EQ(rele_->Pregunta("logins 0").rfind("LOGINS ok", 0), 0u);
  EXPECT_NE(pantalla.find("Password: "), std::string::npos) << pantalla;
  EXPECT_EQ(pantalla.find("s3cr3t"), std::string::npos) << pantalla;
  EXPECT_NE(despues.c_lflag & ECHO, 0u);
}

// Ctrl-C, a termination or any other signal that ends the program at the
// "-PWS -" prompt ends it as the signal does, and the terminal has its echo
// back.
TEST_F(LoteProceso, ASignalAtThePasswordPromptGivesTheEchoBack) {
  const fs::path sbs = ReleConEquipo();
  for (const int senal : {SIGINT, SIGTERM, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(::strsignal(senal));
    const int maestro = AbreTerminal();
    ASSERT_GE(maestro, 0);
    bool enviada = false;
    observa_ = AlPedirClave(maestro, [&](pid_t pid) { return enviada = ::kill(pid, senal) == 0; });
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-U", "opx", "-PWS", "-", "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", (trabajo_ / "res.txt").string()});
    observa_ = nullptr;
    termios despues{};
    ASSERT_EQ(::tcgetattr(entrada_, &despues), 0);
    CierraTerminal(maestro);
    ASSERT_TRUE(enviada) << e.salida;
    EXPECT_NE(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_NE(despues.c_lflag & ECHO, 0u) << e.salida;
  }
}

// A suite of its own: a system where no file system can be mounted skips
// these cases alone.
class LoteProcesoDiscoLleno : public LoteProceso {
 protected:
  // The relay and, in the caller's folder, what the commands that change
  // something take: a settings file, a compact file and a user's file for
  // GETFILESET to replace. The installation.
  fs::path PreparaCambios() {
    const fs::path sbs = ReleConEquipo();
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml");
    fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", trabajo_ / "NUEVA.CPT");
    prueba::EscribeFichero(trabajo_ / "destino.xml", "the user's file");
    return sbs;
  }
};

// A work folder with no room left: a device command cannot read the
// device's profile, and the line before "ERROR Opening session" names the
// file of the work folder that could not be written, with the system's
// reason. Nothing was kept of the run's trace, and nothing else was blamed.
TEST_F(LoteProcesoDiscoLleno, AFullWorkFolderIsNamedBeforeTheSessionLine) {
  const fs::path sbs = ReleConEquipo();
  const std::vector<std::string> orden = {"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                          kDatos + "/medidas/medidas_LPDF7200.txt", "-R", "r.txt"};
  // A first run makes the home and its caches.
  ASSERT_EQ(Ejecuta(orden).codigo, kSalidaLoteBien);
  Ejecucion e;
  {
    prueba::CarpetaLlena llena(Tmp());
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    e = Ejecuta(orden);
  }
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  const std::vector<std::string> lineas = Lineas(trabajo_ / "r.txt");
  ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
  // A file in the work folder, not the folder.
  EXPECT_TRUE(std::regex_match(lineas[0], std::regex("\\[1008\\] Cannot write the file " + Literal(Tmp().string()) +
                                                      "/?[^/]+(/[^/]+)*[^/]: " + Literal(std::strerror(ENOSPC)))))
      << lineas[0];
  EXPECT_EQ(lineas[1], "ERROR Opening session");
}

// GETFILESET into a folder with no room left: one line names the file and
// the system's reason, and nothing says it again.
TEST_F(LoteProcesoDiscoLleno, AGetFileSetIntoAFullFolderSaysTheFileAndTheReasonOnce) {
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  Ejecucion e;
  {
    prueba::CarpetaLlena llena(carpeta);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    e = Ejecuta({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "lleno/nuevo.xml", "-R", "r.txt"});
    EXPECT_FALSE(fs::exists(carpeta / "nuevo.xml"));
  }
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "r.txt"),
            std::vector<std::string>{"[1008] Cannot write the file lleno/nuevo.xml: " + std::string(std::strerror(ENOSPC))});
}

// A result file on a disk with no room left takes no line: the run fails
// with the file and the reason on standard error, and leaves no result a
// caller could read as the outcome, whether the file was new or an old
// result named directly or through a link (the link stays). The old result
// is empty: emptying one that held lines would give the disk room again.
TEST_F(LoteProcesoDiscoLleno, AResultOnAFullDiskFailsTheRunAndLeavesNoResult) {
  const fs::path sbs = ReleConEquipo();
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  prueba::EscribeFichero(carpeta / "viejo.txt", "");
  fs::create_symlink(carpeta / "viejo.txt", trabajo_ / "enlace.txt");
  struct Caso {
    std::string resultado;  // as -R gives it
    fs::path fichero;       // the file it reaches
  };
  const Caso casos[] = {
      {"lleno/nuevo.txt", carpeta / "nuevo.txt"},
      {"lleno/viejo.txt", carpeta / "viejo.txt"},
      {"enlace.txt", carpeta / "viejo.txt"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resultado);
    Ejecucion e;
    {
      prueba::CarpetaLlena llena(carpeta);
      if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
      e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                   kDatos + "/medidas/medidas_LPDF7200.txt", "-R", c.resultado});
      EXPECT_FALSE(fs::exists(c.fichero));
    }
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_NE(e.salida.find("Cannot write the result file " + (trabajo_ / c.resultado).string() + ": " +
                            std::strerror(ENOSPC)),
              std::string::npos)
        << e.salida;
    // Every line the result did not take is on standard error instead.
    EXPECT_NE(e.salida.find("IA = 1.250000\nIB = 2.250000\nIC = 3.250000\nFREC = 10.250000\nEQ_LISTO = 1\n"
                            "N_DISPAROS = 22\n"),
              std::string::npos)
        << e.salida;
  }
  EXPECT_TRUE(fs::is_symlink(trabajo_ / "enlace.txt"));
}

// The room a result holds before a change is what the command can still
// write: with 20 KiB left on its disk, each command that changes something
// goes, and its result is its one status line.
TEST_F(LoteProcesoDiscoLleno, ACommandWhoseLinesFitTheRoomLeftChangesAndSaysSo) {
  const fs::path sbs = PreparaCambios();
  const fs::path carpeta = trabajo_ / "casi_lleno";
  fs::create_directories(carpeta);
  struct Orden {
    std::vector<std::string> args;
    int tipo;  // the ASDU the change sends; 0: none
  };
  const Orden ordenes[] = {
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", "dos_tablas.xml"}, 120},
      {{"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT"}, 180},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", "destino.xml"}, 0},
  };
  prueba::CarpetaLlena llena(carpeta, 20 * 1024);
  if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
  for (const Orden& o : ordenes) {
    std::vector<std::string> args = o.args;
    args.insert(args.end(), {"-R", (carpeta / "res.txt").string()});
    SCOPED_TRACE(testing::PrintToString(args));
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    rele_->Registro();
    const Ejecucion e = Ejecuta(args);
    EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
    EXPECT_EQ(Lineas(carpeta / "res.txt"), std::vector<std::string>{"[0] OK"}) << e.salida;
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    if (o.tipo != 0) {
      EXPECT_GT(std::count(tipos.begin(), tipos.end(), o.tipo), 0) << testing::PrintToString(tipos);
    }
  }
  EXPECT_NE(prueba::LeeFichero(trabajo_ / "destino.xml"), "the user's file");
}

// A crash while the result has no room left, before any line was lost:
// its line goes to standard error, and the empty result the run made is
// not left to be read as the outcome.
TEST_F(LoteProcesoDiscoLleno, ACrashWhoseLineTheResultCannotTakeGoesToStandardError) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  const fs::path crash = cfg_->cfg().GetPathCrash();
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  Ejecucion e;
  bool fallado = false;
  {
    prueba::CarpetaLlena llena(carpeta);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    rele_->Registro();
    observa_ = [&](pid_t pid) {
      // Once the command is talking to the device.
      if (rele_->Registro().empty()) return false;
      fallado = ::kill(pid, SIGSEGV) == 0;
      return true;
    };
    e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", kDatos + "/medidas/medidas_LPDF7200.txt",
                 "-R", (carpeta / "res.txt").string()});
    observa_ = nullptr;
    EXPECT_FALSE(fs::exists(carpeta / "res.txt"));
  }
  ASSERT_TRUE(fallado) << e.salida;
  EXPECT_EQ(e.codigo, -1) << e.salida;
  const std::string base = InformeFallo(crash, "Signal: 11 (SIGSEGV)");
  EXPECT_NE(e.salida.find("The program crashed: its report is " + base + ".DMP\n"), std::string::npos) << e.salida;
}

// A result on a disk with no room left, or a device that takes no line,
// changes nothing: SENDSETTINGS reads, keeps and sends nothing, SENDCONF
// sends no file and no order, GETFILESET leaves the user's file as it was.
// Each run fails, and its lines are on standard error with the result file
// and the reason.
TEST_F(LoteProcesoDiscoLleno, ARunWhoseResultCannotTakeALineChangesNothing) {
  const fs::path sbs = PreparaCambios();
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  std::vector<std::string> resultados = {(carpeta / "res.txt").string()};
  const std::string dispositivo = (trabajo_ / "dispositivo_lleno").string();
  const std::string sin_dispositivo = prueba::CreaDispositivo(dispositivo, prueba::Dispositivo::kLleno);
  if (sin_dispositivo.empty()) resultados.push_back(dispositivo);
  struct Orden {
    std::vector<std::string> args;
    const char* estado;  // the command's last line; none: the result could not be written
  };
  const Orden ordenes[] = {
      {{"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", (trabajo_ / "dos_tablas.xml").string()},
       "ERROR ENVIO AJUSTES"},
      {{"-CMD", "SENDCONF", "-COMMSFILE", sbs.string(), "-CONFFILE", "NUEVA.CPT"}, "ERROR ENVIO CONFIGURACION"},
      {{"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-FILEPATH", (trabajo_ / "destino.xml").string()}, nullptr},
  };
  const std::vector<std::string> antes = ImagenesZonas(*rele_);
  rele_->Registro();
  {
    prueba::CarpetaLlena llena(carpeta);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    for (const std::string& resultado : resultados) {
      for (const Orden& o : ordenes) {
        std::vector<std::string> args = o.args;
        args.insert(args.end(), {"-R", resultado});
        SCOPED_TRACE(testing::PrintToString(args));
        const Ejecucion e = Ejecuta(args);
        EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
        const std::string razon = ": " + std::string(std::strerror(ENOSPC));
        const std::string estado =
            o.estado != nullptr ? o.estado : "[1008] Cannot write the file " + resultado + razon;
        EXPECT_NE(e.salida.find(estado + "\nCannot write the result file " + resultado + razon), std::string::npos)
            << e.salida;
        EXPECT_FALSE(fs::exists(carpeta / "res.txt"));
      }
    }
  }
  EXPECT_EQ(ImagenesZonas(*rele_), antes);
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  for (const int tipo : {67, 65, 120, 180}) {
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), tipo), 0) << tipo << ": " << testing::PrintToString(tipos);
  }
  EXPECT_FALSE(fs::exists(trabajo_ / "dos_tablas_anterior.xml"));
  EXPECT_EQ(prueba::LeeFichero(trabajo_ / "destino.xml"), "the user's file");
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a full device as the result was not tried: " << sin_dispositivo;
}

// A result that lost a line on a full disk is removed only while its name
// still names the file the run made: the user's link turned to another file
// during the run, or another file moved over the one the link named, is
// neither removed nor written; the run's own file goes, and the link stays.
// The other file fills its last block, so that nothing can be added to it.
TEST_F(LoteProcesoDiscoLleno, AResultThatLostALineIsRemovedOnlyWhileItsNameNamesTheRunsFile) {
  const fs::path sbs = ReleConEquipo();
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  const std::string datos(4096, 'b');
  const fs::path enlace = trabajo_ / "enlace.txt";
  struct Caso {
    const char* nombre;
    std::function<void()> cambia;  // done while the run waits on the device
    fs::path con_datos;            // where the other file's bytes stay
    bool sin_a;                    // the run's own file is gone
  };
  const Caso casos[] = {
      {"the link turned to another file",
       [&] {
         fs::remove(enlace);
         fs::create_symlink(carpeta / "b.txt", enlace);
       },
       carpeta / "b.txt", true},
      {"another file moved over the one the link named", [&] { fs::rename(carpeta / "b.txt", carpeta / "a.txt"); },
       carpeta / "a.txt", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero(carpeta / "a.txt", "");
    prueba::EscribeFichero(carpeta / "b.txt", datos);
    fs::remove(enlace);
    fs::create_symlink(carpeta / "a.txt", enlace);
    // The measures' answer comes late: the run waits on it meanwhile.
    ASSERT_TRUE(rele_->Orden("tras 0 225 1 retardo 3000 1"));
    rele_->Registro();
    bool cambiado = false;
    observa_ = [&](pid_t) {
      const std::vector<int> tipos = rele_->TiposAsduRecibidos();
      if (std::count(tipos.begin(), tipos.end(), 225) == 0) return false;
      c.cambia();
      cambiado = true;
      return true;
    };
    prueba::CarpetaLlena llena(carpeta);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    const Ejecucion e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES",
                                 kDatos + "/medidas/medidas_LPDF7200.txt", "-R", enlace.string()});
    observa_ = nullptr;
    ASSERT_TRUE(cambiado) << e.salida;
    EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
    EXPECT_NE(e.salida.find("Cannot write the result file " + enlace.string() + ": " + std::strerror(ENOSPC)),
              std::string::npos)
        << e.salida;
    EXPECT_EQ(prueba::LeeFichero(c.con_datos), datos);
    if (c.sin_a) {
      EXPECT_FALSE(fs::exists(carpeta / "a.txt"));
    }
    EXPECT_TRUE(fs::is_symlink(enlace));
  }
}

// Before a change the result holds room on its disk for the lines that
// come after it. SENDSETTINGS of a settings file whose name leaves no room
// for the kept file's suffix writes, before the send, the line that names
// where the kept values went instead: made to fill the only block the
// result's disk has free, it would leave no room for "[0] OK" after the
// device changed. The run stops before anything is kept or sent; its lines
// are on standard error with the reason, and no result is left.
TEST_F(LoteProcesoDiscoLleno, ARunStopsBeforeAChangeWhoseLinesItsResultHasNoRoomFor) {
  const fs::path sbs = ReleConEquipo();
  const auto bloque = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string nombre = std::string(250, 's') + ".xml";
  auto prepara = [&](const fs::path& carpeta) {
    fs::create_directories(carpeta);
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", carpeta / nombre, fs::copy_options::overwrite_existing);
    return (carpeta / nombre).string();
  };
  auto envia = [&](const std::string& ajustes, const fs::path& resultado) {
    return Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE", ajustes, "-R",
                    resultado.string()});
  };
  // A first run, from a short folder, measures that line.
  const fs::path corta = trabajo_ / "c";
  Ejecucion e = envia(prepara(corta), trabajo_ / "medida.txt");
  ASSERT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  const std::vector<std::string> lineas = Lineas(trabajo_ / "medida.txt");
  ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
  ASSERT_NE(lineas[0].find((corta / "s").string()), std::string::npos) << lineas[0];
  ASSERT_EQ(lineas[1], "[0] OK");
  ASSERT_LT(lineas[0].size() + 2, bloque);
  // The kept file of the next run takes the same name in the work folder.
  for (const auto& f : fs::directory_iterator(Tmp())) {
    if (f.path().filename().string().find("_anterior") != std::string::npos) fs::remove(f.path());
  }
  // The folder named longer by what the block lacks.
  std::size_t falta = bloque - (lineas[0].size() + 2);
  std::vector<std::string> partes;
  while (falta > 250) {
    partes.push_back(std::string(200, 'p'));
    falta -= 201;
  }
  fs::path larga = trabajo_ / ("c" + std::string(falta, 'c'));
  for (const std::string& parte : partes) larga /= parte;
  const std::string ajustes = prepara(larga);
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  rele_->Registro();
  const std::size_t ordenes = rele_->OrdenesCambioAjustes(0).size();
  {
    prueba::CarpetaLlena llena(carpeta, bloque);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    e = envia(ajustes, carpeta / "r.txt");
    EXPECT_FALSE(fs::exists(carpeta / "r.txt"));
  }
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  for (const int tipo : {65, 120}) {
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), tipo), 0) << tipo << ": " << testing::PrintToString(tipos);
  }
  EXPECT_EQ(rele_->OrdenesCambioAjustes(0).size(), ordenes);
  EXPECT_NE(e.salida.find("ERROR ENVIO AJUSTES\nCannot write the result file " + (carpeta / "r.txt").string() + ": " +
                          std::strerror(ENOSPC)),
            std::string::npos)
      << e.salida;
}

// A result that loses a line brings every line it took to standard error,
// in order, before the one lost. CHECKFILESET's refusals of unknown intIds
// fill the only block the result's disk has free, so that the status line,
// put in front of them, finds no room: the refusals and then the status are
// on standard error with the reason, and no result is left.
TEST_F(LoteProcesoDiscoLleno, ALostLineBringsEveryLineBeforeItToStandardError) {
  const auto bloque = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Refusals of 40 bytes with their CR LF, as many as the block takes:
  // fewer bytes are left over than the status line needs.
  const std::size_t n = bloque / 40;
  std::string ajustes;
  std::vector<std::string> rechazos;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string id = std::to_string(900000 + i);
    ajustes += "\t\t<setting intId=\"" + id + "\"><value>1</value></setting>\n";
    rechazos.push_back(id + "\tIdentifier not found in profile");
  }
  prueba::EscribeFichero(trabajo_ / "desconocidos.xml", FicheroAjustes(ajustes));
  auto comprueba = [&](const fs::path& resultado) {
    return Ejecuta({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", "desconocidos.xml", "-R",
                    resultado.string()});
  };
  // With room, the status and then every refusal.
  Ejecucion e = comprueba(trabajo_ / "medida.txt");
  std::vector<std::string> con_estado = {"[10] Invalid P&C Settings file"};
  con_estado.insert(con_estado.end(), rechazos.begin(), rechazos.end());
  ASSERT_EQ(Lineas(trabajo_ / "medida.txt"), con_estado) << e.salida;
  ASSERT_EQ(fs::file_size(trabajo_ / "medida.txt"), 40 * n + con_estado[0].size() + 2);
  const fs::path carpeta = trabajo_ / "lleno";
  fs::create_directories(carpeta);
  {
    prueba::CarpetaLlena llena(carpeta, bloque);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    e = comprueba(carpeta / "r.txt");
    EXPECT_FALSE(fs::exists(carpeta / "r.txt"));
  }
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  std::string esperada;
  for (const std::string& rechazo : rechazos) esperada += rechazo + "\n";
  esperada += con_estado[0] + "\nCannot write the result file " + (carpeta / "r.txt").string() + ": " +
              std::strerror(ENOSPC) + "\n";
  EXPECT_NE(e.salida.find(esperada), std::string::npos) << e.salida;
}

// Standard error named as the result, appended to a log that the file size
// limit lets grow by 3 bytes: the status line and the lines that say it was
// lost go whole or not at all, so that the log never ends in half a line.
TEST_F(LoteProceso, AStatusLineOnALogUnderASizeLimitGoesWholeOrNotAtAll) {
  prueba::EscribeFichero(trabajo_ / "desconocido.xml", FicheroAjustes("\t\t<setting intId=\"900001\"><value>1</value></setting>\n"));
  // Standard error by its name under /proc: the run's own error stream is
  // the log in the test's folder, so a run that took the name for a file
  // could only reach that log, never a node of the machine.
  const std::vector<std::string> orden = {"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                                          "desconocido.xml", "-R", "/proc/self/fd/2"};
  // A first run makes the home, and shows the status line.
  Ejecucion e = Ejecuta(orden);
  ASSERT_NE(e.salida.find("[10] Invalid P&C Settings file\r\n"), std::string::npos) << e.salida;
  limite_fichero_ = 3;
  e = Ejecuta(orden);
  limite_fichero_ = 0;
  EXPECT_EQ(e.codigo, kSalidaLoteFallo) << e.salida;
  EXPECT_TRUE(e.salida.empty() || e.salida.back() == '\n') << e.salida;
  EXPECT_EQ(e.salida.find("[10"), std::string::npos) << e.salida;
}

// A crash folder with no room left keeps nothing of the report: the report
// goes whole to the user's own folder of the system's temporary folder, and
// the result's line names it there.
TEST_F(LoteProcesoDiscoLleno, ACrashWhoseFolderIsFullLeavesItsReportInTheSystemsTemporaryFolder) {
  const fs::path sbs = ReleConEquipo();
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  const fs::path temporal = dir() / "temporal";
  fs::create_directories(temporal);
  entorno_extra_ = {"TMPDIR=" + temporal.string()};
  const fs::path crash = cfg_->cfg().GetPathCrash();
  fs::create_directories(crash);
  Ejecucion e;
  bool fallado = false;
  {
    prueba::CarpetaLlena llena(crash);
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    observa_ = [&](pid_t pid) {
      // Once the command is talking to the device.
      if (rele_->Registro().empty()) return false;
      fallado = ::kill(pid, SIGSEGV) == 0;
      return true;
    };
    e = Ejecuta({"-CMD", "GETMEAS", "-COMMSFILE", sbs.string(), "-MEASURES", kDatos + "/medidas/medidas_LPDF7200.txt",
                 "-R", "medidas.txt"});
    observa_ = nullptr;
    for (const auto& f : fs::directory_iterator(crash)) {
      EXPECT_EQ(f.path().filename().string().rfind("CRASHMELTRIX_", 0), std::string::npos) << f.path();
    }
  }
  entorno_extra_.clear();
  ASSERT_TRUE(fallado) << e.salida;
  EXPECT_EQ(e.codigo, -1) << e.salida;
  const std::string base =
      InformeFallo(temporal / ("setara-" + std::to_string(::getuid())) / "crash", "Signal: 11 (SIGSEGV)");
  EXPECT_EQ(Lineas(trabajo_ / "medidas.txt"), std::vector<std::string>{"The program crashed: its report is " + base + ".DMP"});
}

// The answer to the read of table 1's values the send replaces lost or
// late within the tries of its two askings: the answer that comes whole
// fills the table. The kept file is, value by value, the one a clean line
// keeps; the run says nothing of it and the send goes. A device that
// restarts during the read, at any of its frames, is asked again. A table
// a restart took at each asking, or the line past every try, sends nothing.
TEST_F(LoteProceso, SendSettingsKeepsATableWhoseAnswerCameWholeAfterLosses) {
  const std::string fichero =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
      "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value sGrp=\"1\">0.75</value>"
      "<value sGrp=\"2\">1.25</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n";
  // The settings reads the relay took in the last run.
  std::ptrdiff_t lecturas = 0;
  auto envia = [&](const std::vector<std::string>& ordenes, std::vector<std::string>* lineas, bool va = true) {
    const fs::path sbs = ReleConEquipo();
    prueba::EscribeFichero(trabajo_ / "z2.xml", fichero);
    fs::remove(trabajo_ / "z2_anterior.xml");
    fs::remove(trabajo_ / "r.txt");
    for (const std::string& orden : ordenes) EXPECT_TRUE(rele_->Orden(orden)) << orden;
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "z2.xml").string(), "-R", "r.txt"});
    EXPECT_EQ(e.codigo, va ? kSalidaLoteBien : kSalidaLoteFallo) << e.salida;
    *lineas = Lineas(trabajo_ / "r.txt");
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    lecturas = std::count(tipos.begin(), tipos.end(), 67);
    // The set went out whatever was kept, or none of it.
    const std::vector<std::string> imagenes = ImagenesZonas(*rele_);
    for (const std::string& valor : {HexReal(0.75f), HexReal(1.25f)}) {
      EXPECT_EQ(std::any_of(imagenes.begin(), imagenes.end(),
                            [&](const std::string& i) { return i.find(valor) != std::string::npos; }),
                va)
          << valor;
    }
    const fs::path anterior = trabajo_ / "z2_anterior.xml";
    return fs::exists(anterior) ? ValoresDelFichero(prueba::LeeFichero(anterior)) : std::vector<std::string>{};
  };
  std::vector<std::string> lineas;
  const std::vector<std::string> limpio = envia({}, &lineas);
  ASSERT_EQ(limpio.size(), 4u) << testing::PrintToString(limpio);
  ASSERT_EQ(lineas, std::vector<std::string>{"[0] OK"});
  const std::ptrdiff_t lecturas_limpio = lecturas;
  // Lost (the line stays silent) or late within the tries of the two
  // askings: the second asking's answer fills the table.
  for (const char* fallo : {"silencio 6", "retardo 2500 8"}) {
    SCOPED_TRACE(fallo);
    EXPECT_EQ(envia({std::string("trasmensaje 0 65 1 ") + fallo}, &lineas), limpio);
    EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
    EXPECT_GT(lecturas, lecturas_limpio);
  }
  // The device restarts at a frame of table 1's or table 2's read, its
  // queue lost: as it takes the question (the confirmation goes, and the
  // polls hear it again; or the connection closes before it), or as it hands
  // out the answer (the answer goes, and the next question hears it again;
  // or the connection closes before it, and the poll with the old FCB on the
  // new connection gets the restarted device's identification). It restarts
  // again at the asking that follows. It came back each time: its link is
  // reset, the read asked again, and every table is kept.
  for (const int tabla : {1, 2}) {
    const std::string siguiente = "tras 0 67 " + std::to_string(tabla + 1) + " reinicia 0 700 0";
    for (const std::string punto : {"tras 0 67 ", "trasmensaje 0 65 "}) {
      const std::string trama = punto + std::to_string(tabla);
      for (const bool cerrada : {false, true}) {
        std::vector<std::string> ordenes = {trama + " reinicia 0 700 0" + (cerrada ? " identifica" : ""), siguiente};
        if (cerrada) ordenes.push_back(trama + " cierra");
        SCOPED_TRACE(testing::PrintToString(ordenes));
        EXPECT_EQ(envia(ordenes, &lineas), limpio);
        EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
      }
    }
  }
  // Back from the restart busy for a while.
  EXPECT_EQ(envia({"tras 0 67 1 reinicia 0 3000 10"}, &lineas), limpio);
  EXPECT_EQ(lineas, std::vector<std::string>{"[0] OK"});
  // A restart at every asking of table 1: nothing is sent, and the result
  // says which table and why.
  EXPECT_EQ(envia({"tras 0 67 1 reinicia 0 700 0", "tras 0 67 2 reinicia 0 700 0", "tras 0 67 3 reinicia 0 700 0"},
                  &lineas, false),
            std::vector<std::string>{});
  EXPECT_EQ(lineas, (std::vector<std::string>{"Not kept: Z2_T_FASES, table 1: the device restarted",
                                              "Cannot save the values the send replaces: the device restarted",
                                              "ERROR ENVIO AJUSTES"}));
  // No answer of table 1 came whole while it was asked (the relay's
  // gateway says at once that the device did not answer, or the answers
  // are spoiled), past both askings' tries: nothing is sent, and the result
  // says what the last asking met.
  const std::pair<const char*, const char*> perdidas[] = {
      {"sinrespuesta 12", "the device stopped answering"},
      {"sinrespuesta 25", "the device stopped answering"},
      {"checksum 10", "an answer of the device failed its checksum"},
  };
  for (const auto& [fallo, motivo] : perdidas) {
    SCOPED_TRACE(fallo);
    EXPECT_EQ(envia({std::string("trasmensaje 0 65 1 ") + fallo}, &lineas, false), std::vector<std::string>{});
    EXPECT_EQ(lineas, (std::vector<std::string>{std::string("Not kept: Z2_T_FASES, table 1: ") + motivo,
                                                std::string("Cannot save the values the send replaces: ") + motivo,
                                                "ERROR ENVIO AJUSTES"}));
  }
}

// The line drops answers at the frames of the read of the values a send
// replaces (table 1's or table 3's answer; the session opening's ASDU 179
// question or answer), its gateway saying at once that the device did not
// answer, or silent. A table's values are ones the device gives again: they
// are asked again, never owed nor taken from an earlier read. Either the
// run keeps, value by value, what a clean line keeps and the send goes, or
// a table was lost to the line and nothing is sent, its line and the run's
// naming what its last asking met: never a send with a table missing.
TEST_F(LoteProceso, SendSettingsNeverGoesWithATableLostToTheLine) {
  struct Resultado {
    int codigo = -1;
    std::vector<std::string> lineas;
    std::vector<std::string> guardado;  // the kept file's values
    bool enviado = false;               // the device holds the values sent
    bool tabla_1_pedida = false;        // a read of table 1 reached the device
  };
  auto envia = [&](const std::vector<std::string>& ordenes) {
    // The line waits 1,000 ms for an answer, its shortest: a silent try
    // costs that and the line's pause.
    const fs::path sbs = ReleConEquipo();
    std::string instalacion = prueba::LeeFichero(sbs);
    const std::size_t espera = instalacion.find(", 2000 #");
    EXPECT_NE(espera, std::string::npos);
    if (espera != std::string::npos) instalacion.replace(espera, 8, ", 1000 #");
    prueba::EscribeFichero(sbs, instalacion);
    fs::copy_file(kDatos + "/pruebas/fileset/dos_tablas.xml", trabajo_ / "dos_tablas.xml",
                  fs::copy_options::overwrite_existing);
    fs::remove(trabajo_ / "dos_tablas_anterior.xml");
    fs::remove(trabajo_ / "res.txt");
    for (const std::string& orden : ordenes) EXPECT_TRUE(rele_->Orden(orden)) << orden;
    rele_->Registro();
    const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                                 (trabajo_ / "dos_tablas.xml").string(), "-R", "res.txt"});
    Resultado r;
    r.codigo = e.codigo;
    r.lineas = Lineas(trabajo_ / "res.txt");
    const fs::path anterior = trabajo_ / "dos_tablas_anterior.xml";
    if (fs::exists(anterior)) r.guardado = ValoresDelFichero(prueba::LeeFichero(anterior));
    const std::vector<std::string> imagenes = ImagenesZonas(*rele_);
    r.enviado = std::any_of(imagenes.begin(), imagenes.end(),
                            [](const std::string& i) { return i.find(HexReal(1.25f)) != std::string::npos; });
    // A settings read of table 1 (ASDU 67, its table octet 1) among the
    // frames the relay heard: the octets after the 10-octet prefix.
    for (const std::string& t : rele_->Registro()) {
      std::istringstream in(t);
      std::vector<int> o;
      for (std::string h; in >> h;) o.push_back(std::stoi(h, nullptr, 16));
      r.tabla_1_pedida = r.tabla_1_pedida || (o.size() > 23 && o[10] == 0x68 && o[16] == 67 && o[23] == 1);
    }
    return r;
  };
  const Resultado limpio = envia({});
  ASSERT_EQ(limpio.lineas, std::vector<std::string>{"[0] OK"});
  ASSERT_EQ(limpio.codigo, kSalidaLoteBien);
  ASSERT_FALSE(limpio.guardado.empty());
  ASSERT_TRUE(limpio.enviado);
  ASSERT_TRUE(limpio.tabla_1_pedida);
  const std::string calla = "the device stopped answering";
  const std::string estropea = "an answer of the device failed its checksum";
  struct Caso {
    std::string orden;        // to the relay before the run
    std::string motivo;       // empty: everything kept, the send goes
    std::vector<int> tablas;  // the tables lost
  };
  const Caso casos[] = {
      {"trasmensaje 0 65 1 sinrespuesta 3", "", {}},
      {"trasmensaje 0 65 1 sinrespuesta 18", calla, {1}},
      {"trasmensaje 0 65 1 checksumdatos 20", estropea, {1}},
      {"trasmensaje 0 65 1 silencio 18", calla, {1}},
      {"trasmensaje 0 65 3 sinrespuesta 18", calla, {3}},
      {"trasmensaje 0 65 3 checksumdatos 20", estropea, {3}},
      {"trasmensaje 0 65 3 silencio 18", calla, {3}},
      {"tras 0 179 1 sinrespuesta 10", "", {}},
      {"trasmensaje 0 179 1 sinrespuesta 10", "", {}},
      {"tras 0 179 1 silencio 10", "", {}},
      {"trasmensaje 0 179 1 silencio 10", "", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    const Resultado r = envia({c.orden});
    EXPECT_TRUE(r.tabla_1_pedida);
    if (c.motivo.empty()) {
      EXPECT_EQ(r.codigo, kSalidaLoteBien);
      EXPECT_EQ(r.lineas, std::vector<std::string>{"[0] OK"});
      EXPECT_EQ(r.guardado, limpio.guardado);
      EXPECT_TRUE(r.enviado);
    } else {
      std::vector<std::string> lineas;
      for (const int t : c.tablas) lineas.push_back("Not kept: Z2_T_FASES, table " + std::to_string(t) + ": " + c.motivo);
      lineas.push_back("Cannot save the values the send replaces: " + c.motivo);
      lineas.push_back("ERROR ENVIO AJUSTES");
      EXPECT_EQ(r.codigo, kSalidaLoteFallo);
      EXPECT_EQ(r.lineas, lineas);
      EXPECT_TRUE(r.guardado.empty());
      EXPECT_FALSE(r.enviado);
    }
  }
}

// The relay closes the connection as table 1's answer to the read of the
// values the send replaces goes out. The run opens it again and polls for
// that answer with the same FCB; only once it came is the device's link
// reset (its identification taken) before the next question, as at the
// opening. Nothing is lost and the send goes.
TEST_F(LoteProceso, AReconnectionResetsTheDeviceLinkAfterPollingWhatItOwes) {
  const fs::path sbs = ReleConEquipo();
  prueba::EscribeFichero(trabajo_ / "z2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\"><value "
                         "sGrp=\"1\">0.75</value></setting>\n</vantor_Settings>\n</fileSetVANTOR>\n");
  ASSERT_TRUE(rele_->Orden("trasmensaje 0 65 1 cierra"));
  rele_->Registro();
  const Ejecucion e = Ejecuta({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs.string(), "-SETTINGSFILE",
                               (trabajo_ / "z2.xml").string(), "-R", "r.txt"});
  EXPECT_EQ(e.codigo, kSalidaLoteBien) << e.salida;
  EXPECT_EQ(Lineas(trabajo_ / "r.txt"), std::vector<std::string>{"[0] OK"});
  // Each frame the relay heard: the octets after the 10-octet prefix.
  std::vector<std::vector<int>> tramas;
  for (const std::string& t : rele_->Registro()) {
    std::istringstream in(t);
    std::vector<int> o;
    for (std::string h; in >> h;) o.push_back(std::stoi(h, nullptr, 16));
    if (o.size() > 10) tramas.emplace_back(o.begin() + 10, o.end());
  }
  auto fija = [](const std::vector<int>& t, int funcion) { return t[0] == 0x10 && (t[1] & 0x4F) == funcion; };
  auto pregunta = [](const std::vector<int>& t) { return t[0] == 0x68 && t.size() > 6 && t[6] == 67; };
  std::vector<std::size_t> reinicios;
  for (std::size_t i = 0; i < tramas.size(); ++i) {
    if (fija(tramas[i], 0x40)) reinicios.push_back(i);
  }
  ASSERT_EQ(reinicios.size(), 2u) << "the opening's and the reconnection's";
  const auto primera = std::find_if(tramas.begin(), tramas.end(), pregunta);
  ASSERT_NE(primera, tramas.end());
  const auto reinicio = tramas.begin() + static_cast<std::ptrdiff_t>(reinicios[1]);
  ASSERT_LT(primera, reinicio);
  // Between table 1's question and the reset: its poll, then the same poll
  // again on the new connection, and nothing else.
  const std::vector<std::vector<int>> sondeos(primera + 1, reinicio);
  ASSERT_GE(sondeos.size(), 2u);
  for (const std::vector<int>& t : sondeos) {
    EXPECT_TRUE(fija(t, 0x4A)) << testing::PrintToString(t);
    EXPECT_EQ(t, sondeos.front()) << "the same FCB";
  }
  EXPECT_TRUE(std::any_of(reinicio, tramas.end(), pregunta)) << "the read goes on after the reset";
}

}  // namespace

}  // namespace SETARA_ID_UNICO

