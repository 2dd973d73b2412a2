/*
 * Gives the tests byte and file helpers and the surroundings their cases need: child processes
 * with limits, folders that refuse writes, files with particular owners or attributes, and a clean
 * program state. What must not harm the test process runs in a forked child: EnHijoConLimite
 * forks, EsperaProceso waits or kills, and the other child runners wrap them with reserved exit
 * codes. Folder classes that need a mount share EspacioMontajePropio, which must be entered before
 * mounting, told of each mount made, and destroyed on the same thread. Where the system may forbid
 * a setup, the helper reports a reason, empty on success, which the caller has to look at before
 * relying on it.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "platform/cancel_source.h"
#include "platform/ini_file.h"
#include "platform/message_bus.h"
#include "platform/text_encoding.h"

namespace prueba {

// Sorts a frame by length, first byte and the low half of its second byte. "10 4a 01 4b 16" has
// five bytes, starts with 0x10 and 0x4a & 0x0F is 10, so it gives "sondeo". Text that Bytes
// rejects gives "?" instead of an exception.
std::string QueEs(const std::string& hex) {
  std::vector<uint8_t> b;
  try {
    b = Bytes(hex);
  } catch (const std::invalid_argument&) {
    return "?";
  }
  // Ten bytes are dropped only when at least one remains after them and the text does not already
  // start like a frame.
  if (b.size() > 10 && b[0] != 0x10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);  // the prefix
  if (b.size() == 5 && b[0] == 0x10) {
    if ((b[1] & 0x0F) == 0) return "reset";
    if ((b[1] & 0x0F) == 10) return "sondeo";
    return "fija";
  }
  // The length check makes b[6] readable; its value is printed in decimal, so 0x67 gives "asdu
  // 103".
  if (b.size() > 6 && b[0] == 0x68) return "asdu " + std::to_string(b[6]);
  return "?";
}

// Pairs digits through alto, which holds the pending high digit or -1 when none is pending: "1F"
// gives 1 * 16 + 15 = 31. Spaces are skipped wherever they stand, even inside a pair, so "1 F"
// reads the same. Empty text gives no bytes.
std::vector<uint8_t> Bytes(std::string_view hex) {
  std::vector<uint8_t> resultado;
  int alto = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ') continue;
    else throw std::invalid_argument("not a hexadecimal byte string");
    if (alto < 0) {
      alto = v;
    } else {
      resultado.push_back(static_cast<uint8_t>(alto * 16 + v));
      alto = -1;
    }
  }
  if (alto >= 0) throw std::invalid_argument("odd number of hexadecimal digits");
  return resultado;
}

// Writes lower-case pairs with one space between and none at the ends, a form Bytes reads back:
// 0x0A, 0xFF gives "0a ff".
std::string Hex(const uint8_t* bytes, std::size_t n) {
  static const char kDigitos[] = "0123456789abcdef";
  std::string texto;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) texto += ' ';
    texto += kDigitos[bytes[i] >> 4];
    texto += kDigitos[bytes[i] & 0x0F];
  }
  return texto;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  return Hex(bytes.data(), bytes.size());
}

// A file that cannot be opened gives an empty string, the same as an empty file; a caller that
// must tell them apart has to check existence itself.
std::string LeeFichero(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream contenido;
  contenido << f.rdbuf();
  return contenido.str();
}

// Flattens the settings to "id/group=value" in file order, so that two files can be compared as
// lists. Setting 12 with value 5 in group 1 gives "12/1=5"; without a group it gives "12/=5". The
// lazy match ends each setting at its first closing tag and also runs across line ends.
std::vector<std::string> ValoresDelFichero(const std::string& texto) {
  std::vector<std::string> v;
  const std::regex ajuste("<setting intId=\"([0-9]+)\">([^]*?)</setting>");
  const std::regex valor("<value(?: sGrp=\"([0-9]+)\")?>([^<]*)</value>");
  for (std::sregex_iterator a(texto.begin(), texto.end(), ajuste), fin; a != fin; ++a) {
    // A named copy is needed: the inner iterator keeps pointing into this string for the whole
    // loop, so a temporary would be gone too soon.
    const std::string cuerpo = (*a)[2];
    for (std::sregex_iterator m(cuerpo.begin(), cuerpo.end(), valor); m != fin; ++m) {
      v.push_back((*a)[1].str() + "/" + (*m)[1].str() + "=" + (*m)[2].str());
    }
  }
  return v;
}

// Builds the environment from a fixed list under home instead of copying the caller's, so a run
// does not depend on who starts it. Only the sanitizers' options are passed on, when set.
std::vector<std::string> EntornoLote(const std::filesystem::path& home) {
  const std::filesystem::path run = home / "run";
  std::filesystem::create_directories(run);
  // Set explicitly because the umask shapes the mode of a new folder, and a runtime folder must be
  // open to its owner alone.
  std::filesystem::permissions(run, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  std::vector<std::string> entorno = {"PATH=/usr/bin:/bin",
                                      "HOME=" + home.string(),
                                      "SETARA_HOME=" + home.string(),
                                      "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                      "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                      "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                      "XDG_RUNTIME_DIR=" + run.string(),
                                      "LANG=es_ES.UTF-8"};
  for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* valor = std::getenv(v)) entorno.push_back(std::string(v) + "=" + valor);
  }
  return entorno;
}

// Truncates and rewrites the file in place, so its other hard links see the new bytes and its
// owner and mode stay. A failure is not reported.
void EscribeFichero(const std::filesystem::path& path, std::string_view contenido) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
}

// Gives the raw wait status, to be read with WIFEXITED and the like, not an exit code. None means
// that the time ran out or that waitpid failed. On a timeout the child is killed and then waited
// for, so it leaves no zombie.
std::optional<int> EsperaProceso(pid_t pid, std::chrono::seconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  int estado = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &estado, WNOHANG);
    if (r == pid) return estado;
    if (r < 0 && errno != EINTR) return std::nullopt;
    // Checked after waitpid, so a child that has already ended is seen even with a limit of zero.
    if (std::chrono::steady_clock::now() > fin) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &estado, 0);
  return std::nullopt;
}

// Runs the call in a fork and gives its exit code, 128 when the child could not be started, 128
// plus the signal when one killed it, or none on timeout. Only the low eight bits of the answer
// and, if asked for, the standard error come back: gtest failures and changes to variables made
// inside the call stay in the child.
std::optional<int> EnHijoConLimite(const std::function<int()>& llamada, std::chrono::seconds limite,
                                   std::string* errores) {
  // Flushed before the fork, or output still buffered would be copied into the child and could be
  // printed twice.
  std::fflush(nullptr);
  std::string path_errores;
  int fd_errores = -1;
  if (errores != nullptr) {
    errores->clear();
    path_errores = (std::filesystem::temp_directory_path() / "setara_errores_hijo_XXXXXX").string();
    // A file rather than a pipe: the parent reads only once the child has ended, and a child that
    // filled a pipe would block until the time limit.
    fd_errores = ::mkstemp(path_errores.data());
    if (fd_errores < 0) return 128;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (fd_errores >= 0) {
      ::close(fd_errores);
      ::unlink(path_errores.c_str());
    }
    return 128;
  }
  if (pid == 0) {
    // The child leaves through _exit, so the exit handlers and static destructors inherited from
    // the test program do not run a second time.
    if (fd_errores >= 0) ::dup2(fd_errores, STDERR_FILENO);
    ::_exit(llamada() & 0xFF);
  }
  const std::optional<int> estado = EsperaProceso(pid, limite);
  if (fd_errores >= 0) {
    ::close(fd_errores);
    *errores = LeeFichero(path_errores);
    ::unlink(path_errores.c_str());
  }
  if (!estado) return std::nullopt;
  // A child that returns 3 gives 3; one killed by SIGSEGV (11) gives 139.
  return WIFEXITED(*estado) ? WEXITSTATUS(*estado) : 128 + (WIFSIGNALED(*estado) ? WTERMSIG(*estado) : 0);
}

// Root has to change to another id, since it passes permission checks whatever its groups; otro
// tells the caller so. Anyone else keeps their own ids and only loses the groups.
UsuarioSinGrupos UsuarioFueraDeLosGrupos() {
  if (::geteuid() == 0) return {54321, 54321, true};
  return {::geteuid(), ::getegid(), false};
}

// Changes the calling process for good, so call it in a child. The groups and the group id go
// before the user id, because once the user is no longer root the process may not change them. A
// forked child also has the single thread that unshare demands for a new user namespace.
bool HazteUsuarioFueraDeLosGrupos() {
  const UsuarioSinGrupos usuario = UsuarioFueraDeLosGrupos();
  if (usuario.otro) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(usuario.gid, usuario.gid, usuario.gid) == 0 &&
           ::setresuid(usuario.uid, usuario.uid, usuario.uid) == 0;
  }
  // The user's own id mapped, no group: every group is the overflow one.
  if (::unshare(CLONE_NEWUSER) != 0) return false;
  // The id was read before unshare, as until the map is written the process sees the overflow id
  // instead. User 1000 writes "1000 1000 1", a range of one id mapped to itself.
  const std::string mapa = std::to_string(usuario.uid) + " " + std::to_string(usuario.uid) + " 1";
  const int fd = ::open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
  const bool escrito = fd >= 0 && ::write(fd, mapa.data(), mapa.size()) == static_cast<ssize_t>(mapa.size());
  if (fd >= 0) ::close(fd);
  return escrito;
}

// Exit code 126 means that the user could not be changed and the call never ran, so the call
// should not return it itself.
std::optional<int> ComoUsuarioFueraDeLosGrupos(const std::function<int()>& llamada, std::string* errores) {
  return EnHijoConLimite([&] { return HazteUsuarioFueraDeLosGrupos() ? llamada() : 126; }, std::chrono::seconds(30),
                         errores);
}

// Lays out comun/ajena/B with one link to victima per name, all owned by another user, below a
// folder that is writable by everyone and sticky. Giving files away needs privilege, so a caller
// without it gets the reason back. *carpeta is set even on failure.
std::string CreaCarpetaAjenaEnComun(const std::filesystem::path& comun, const std::vector<std::string>& nombres,
                                    const std::filesystem::path& victima, std::filesystem::path* carpeta) {
  constexpr uid_t kOtro = 54321;
  *carpeta = comun / "ajena" / "B";
  std::filesystem::create_directories(*carpeta);
  if (::chmod(comun.c_str(), 01777) != 0) return std::string("chmod: ") + std::strerror(errno);
  std::vector<std::filesystem::path> suyos = {comun / "ajena", *carpeta};
  for (const std::string& n : nombres) {
    std::filesystem::create_symlink(victima, *carpeta / n);
    suyos.push_back(*carpeta / n);
  }
  for (const std::filesystem::path& p : suyos) {
    // lchown changes the link itself; chown would follow it and give victima away.
    if (::lchown(p.c_str(), kOtro, kOtro) != 0) {
      return std::string("no file can be given to another user: ") + std::strerror(errno);
    }
  }
  return {};
}

// Lets the call allocate about margen bytes beyond what the process already maps. With VmData at
// 2048 kB and a margin of 1048576, the limit is 2048 * 1024 + 1048576 = 3145728 bytes. It is set
// in the child, so the test process keeps its own. Code 125 means that the limit could not be set.
std::optional<int> EnHijoConPocaMemoria(const std::function<int()>& llamada, std::size_t margen,
                                        std::string* errores) {
  return EnHijoConLimite(
      [&] {
        // The data the process maps now (the sanitizers' reservations too).
        unsigned long long kb = 0;
        std::ifstream estado("/proc/self/status");
        for (std::string linea; std::getline(estado, linea);) {
          // The value follows the seven characters of "VmData:"; strtoull skips the blanks and
          // stops before the unit.
          if (linea.rfind("VmData:", 0) == 0) kb = std::strtoull(linea.c_str() + 7, nullptr, 10);
        }
        rlimit limite{};
        if (kb == 0 || ::getrlimit(RLIMIT_DATA, &limite) != 0) return 125;
        limite.rlim_cur = static_cast<rlim_t>(kb * 1024 + margen);
        // A soft limit above the hard one would be refused, so the margin may come out smaller
        // than asked.
        if (limite.rlim_max != RLIM_INFINITY && limite.rlim_cur > limite.rlim_max) limite.rlim_cur = limite.rlim_max;
        if (::setrlimit(RLIMIT_DATA, &limite) != 0) return 125;
        return llamada();
      },
      std::chrono::seconds(120), errores);
}

// Checks that the call answers true, names the FIFO on standard error and leaves it in place. It
// runs in a child because opening a FIFO with no peer can block forever; the timeout turns that
// into a failure. The ASSERT leaves only this function, not the calling test.
void CompruebaFifoRechazada(const std::filesystem::path& fifo, const std::function<bool()>& llamada) {
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
  std::string errores;
  const std::optional<int> estado =
      EnHijoConLimite([&] { return llamada() ? 0 : 1; }, std::chrono::seconds(20), &errores);
  EXPECT_TRUE(estado.has_value()) << "the call waited on the FIFO " << fifo;
  if (estado) {
    EXPECT_EQ(*estado, 0) << "the call's answer";
  }
  EXPECT_NE(errores.find(fifo.string() + " is not a regular file"), std::string::npos) << errores;
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
  std::filesystem::remove(fifo);
}

// Gives a bound socket that does not listen yet, which the caller closes, or -1 on failure.
// Closing it leaves the socket's file in the folder.
int SocketEnlazadoEn(const std::filesystem::path& path) {
  // Bound through a handle on its folder, so that a folder deeper than a
  // socket's address takes one too (a long TMPDIR).
  const std::filesystem::path carpeta = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int fd_carpeta = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_carpeta < 0) return -1;
  const std::string corto = "/proc/self/fd/" + std::to_string(fd_carpeta) + "/" + path.filename().string();
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  int s = -1;
  // Strictly less, so that the closing zero fits too. Only the file name can make this short path
  // too long, whatever the folder's depth.
  if (corto.size() < sizeof a.sun_path) {
    std::memcpy(a.sun_path, corto.c_str(), corto.size() + 1);
    s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  }
  if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    s = -1;
  }
  ::close(fd_carpeta);
  return s;
}

// Makes the node and proves it with a one-byte write: the null device must take it, the other must
// fail with ENOSPC. Gives an empty string when it works; otherwise the reason, with the node
// removed.
std::string CreaDispositivo(const std::filesystem::path& path, Dispositivo tipo) {
  // The kernel's memory devices keep their numbers on every Linux system.
  const dev_t numero = tipo == Dispositivo::kNulo ? makedev(1, 3) : makedev(1, 7);
  if (::mknod(path.c_str(), S_IFCHR | 0666, numero) != 0) {
    return "no device node can be made here (" + std::string(std::strerror(errno)) + ")";
  }
  // Making the node is no proof that it opens: a file system mounted with nodev refuses the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const std::string motivo = "a device node made here does not open (" + std::string(std::strerror(errno)) + ")";
    ::unlink(path.c_str());
    return motivo;
  }
  const ssize_t escrito = ::write(fd, "x", 1);
  // Kept now, as close may change errno before the check below.
  const int error = errno;
  ::close(fd);
  if (tipo == Dispositivo::kNulo ? escrito == 1 : escrito < 0 && error == ENOSPC) return {};
  ::unlink(path.c_str());
  return "the device node made here does not act as the device it stands for";
}

// The watch follows the file the path names now, so writes to a later replacement are not seen. On
// failure motivo_ is set and Escrito answers false, which then says nothing about the file.
VigiaEscritura::VigiaEscritura(const std::filesystem::path& path) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    motivo_ = "no watch on " + path.string() + " (" + std::strerror(errno) + ")";
  }
}

VigiaEscritura::~VigiaEscritura() {
  if (fd_ >= 0) ::close(fd_);
}

// Empties the event queue, so each call tells only of writes since the one before. The descriptor
// does not block: with nothing left, read fails and the loop ends. Closing a file opened for
// writing counts even if no byte was written.
bool VigiaEscritura::Escrito() {
  if (!motivo_.empty()) return false;
  bool escrito = false;
  alignas(struct inotify_event) char bloque[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, bloque, sizeof bloque);
    if (n <= 0) break;
    for (ssize_t p = 0; p < n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(bloque + p);
      if ((e->mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0) escrito = true;
      // Records vary in length: the fixed part is followed by e->len bytes of name, which the step
      // must include.
      p += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
    }
  }
  return escrito;
}

// Takes text with plain LF and puts CR before each: "a\nb" becomes "a\r\nb". Text that already has
// CR LF would get a second CR.
void EscribeWindows(const std::filesystem::path& path, const std::string& utf8) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::filesystem::create_directories(path.parent_path());
  EscribeFichero(path, platform::Utf8ToCp1252(crlf));
}

// A null value removes the variable for the object's lifetime. The old value is copied first,
// since setenv may invalidate the pointer getenv gave. Nested objects for one variable must end in
// reverse order to restore it.
VariableEntorno::VariableEntorno(const char* nombre, const char* valor) : nombre_(nombre) {
  if (const char* antes = std::getenv(nombre)) anterior_ = antes;
  if (valor != nullptr) ::setenv(nombre, valor, 1);
  else ::unsetenv(nombre);
}

VariableEntorno::~VariableEntorno() {
  if (anterior_) ::setenv(nombre_.c_str(), anterior_->c_str(), 1);
  else ::unsetenv(nombre_.c_str());
}

// Moves only the calling thread to a new mount namespace, hence thread-self. The handles on the
// old namespace and working folder are opened first, as the destructor needs them to return. It
// takes privilege; without it *motivo says why.
bool EspacioMontajePropio::Entra(std::string* motivo) {
  ns_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  cwd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ns_ < 0 || cwd_ < 0) {
    *motivo = std::string("no mount namespace to come back to: ") + std::strerror(errno);
    return false;
  }
  if (::unshare(CLONE_NEWNS) != 0) {
    *motivo = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    return false;
  }
  // Set before the next step, so that the destructor goes back even if that step fails.
  propio_ = true;
  // Without this, mounts made here could spread to the original namespace through shared
  // propagation.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *motivo = std::string("private mounts: ") + std::strerror(errno);
    return false;
  }
  return true;
}

EspacioMontajePropio::~EspacioMontajePropio() {
  if (propio_) {
    // Last made, first undone, since a later mount may lie on an earlier one. MNT_DETACH lets go
    // even while something still uses it.
    for (auto m = montados_.rbegin(); m != montados_.rend(); ++m) {
      EXPECT_EQ(::umount2(m->c_str(), MNT_DETACH), 0) << *m << ": " << std::strerror(errno);
    }
    // Setting the namespace moves the thread to its root: the working
    // folder comes back too. A thread this one started that still shares
    // its working folder refuses the move (EINVAL): then the thread stays.
    const int r = ::setns(ns_, CLONE_NEWNS);
    if (r != 0) {
      EXPECT_EQ(errno, EINVAL) << std::strerror(errno);
    }
    EXPECT_EQ(::fchdir(cwd_), 0) << std::strerror(errno);
  }
  if (ns_ >= 0) ::close(ns_);
  if (cwd_ >= 0) ::close(cwd_);
}

// Without root, taking away the write permission is enough. Root ignores mode bits, so its folder
// is bound onto itself and made read-only, which changes the error a write gets: EACCES in the
// first case, EROFS in the second, as error() tells.
CarpetaSoloLectura::CarpetaSoloLectura(const std::filesystem::path& carpeta) : carpeta_(carpeta) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) {
    fs::permissions(carpeta_, fs::perms::owner_read | fs::perms::owner_exec);
    modo_ = true;
    return;
  }
  if (!espacio_.Entra(&motivo_)) return;
  const std::string c = carpeta_.string();
  if (::mount(c.c_str(), c.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    motivo_ = std::string("bind mount: ") + std::strerror(errno);
    return;
  }
  espacio_.Montado(c);
  // A bind mount ignores the read-only flag when it is made, so a second call has to set it. The
  // mount is already recorded, so it is undone even if this fails.
  if (::mount(nullptr, c.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    motivo_ = std::string("read-only bind mount: ") + std::strerror(errno);
  }
}

CarpetaSoloLectura::~CarpetaSoloLectura() {
  // Write permission comes back so that the folder can be emptied later; the mode becomes 0700,
  // whatever it was before. The mounted case is left to espacio_.
  if (modo_) std::filesystem::permissions(carpeta_, std::filesystem::perms::owner_all);
}

std::string CarpetaSoloLectura::razon() const {
  return std::strerror(error());
}

int CarpetaSoloLectura::error() const {
  return modo_ ? EACCES : EROFS;
}

// Covers the folder with a small tmpfs, copies its files in and fills it until about libres bytes
// remain. What is written there afterwards goes away with the mount, and the real folder stays as
// it was.
CarpetaLlena::CarpetaLlena(const std::filesystem::path& carpeta, std::size_t libres) {
  namespace fs = std::filesystem;
  // What the folder holds, reached through a handle the mount does not hide.
  const int antes = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (antes < 0) {
    motivo_ = std::string("the folder cannot be opened: ") + std::strerror(errno);
    return;
  }
  const std::string c = carpeta.string();
  if (!espacio_.Entra(&motivo_) ||
      ::mount("tmpfs", c.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0700") != 0) {
    // Entra has already given its reason if it was the one that failed; an empty one means that
    // the mount did.
    if (motivo_.empty()) motivo_ = std::string("tmpfs mount: ") + std::strerror(errno);
    ::close(antes);
    return;
  }
  espacio_.Montado(c);
  std::error_code ec;
  // The path now shows the empty tmpfs, so the old files are reached through the handle opened
  // before the mount.
  fs::copy("/proc/self/fd/" + std::to_string(antes), carpeta, fs::copy_options::recursive, ec);
  ::close(antes);
  if (ec) {
    motivo_ = "the folder's files could not be copied: " + ec.message();
    return;
  }
  // The room to leave is taken first and given back once the rest is full.
  const fs::path hueco = carpeta / ".hueco";
  if (libres > 0) {
    const int h = ::open(hueco.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // posix_fallocate takes real blocks; merely setting the file's length would leave a hole that
    // holds no room.
    const bool tomado = h >= 0 && ::posix_fallocate(h, 0, static_cast<off_t>(libres)) == 0;
    if (h >= 0) ::close(h);
    if (!tomado) {
      motivo_ = "the room to leave free could not be taken";
      return;
    }
  }
  // Filled to the last block: a large write, then single bytes.
  const int fd = ::open((carpeta / ".relleno").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    motivo_ = std::string("the filling cannot be made: ") + std::strerror(errno);
    return;
  }
  const std::string bloque(65536, 'r');
  // Repeats each size until the space runs out, then halves it: 65536, 32768 and so on down to 1,
  // and 1 / 2 = 0 ends the loop. A partial write counts as progress and keeps the size.
  for (std::size_t tam = bloque.size(); tam > 0;) {
    const ssize_t n = ::write(fd, bloque.data(), tam);
    if (n > 0) continue;
    if (n < 0 && errno != ENOSPC) {
      motivo_ = std::string("the filling stopped early: ") + std::strerror(errno);
      break;
    }
    tam /= 2;
  }
  ::close(fd);
  if (libres > 0) fs::remove(hueco, ec);
}

ConfiguracionPrueba::ConfiguracionPrueba() : directorio_trabajo_(DirectorioTrabajo()) {
  ReiniciaTraductor();
  cfg_ = std::make_unique<TarsyCfg>();
  FijaTarsyCfg(cfg_.get());
}

// The global pointer is cleared before the configuration is freed, so that nothing reaches a dead
// object through it.
ConfiguracionPrueba::~ConfiguracionPrueba() {
  ReiniciaTraductor();
  FijaTarsyCfg(nullptr);
  cfg_.reset();
  // The configuration's folders go with its test: later tests of the same
  // process must not write into them.
  FijaDirectorioTrabajo(directorio_trabajo_);
}

// Loads the file before setting the one key, so what it already declared is there when it is
// saved.
void DeclaraPuertosModem(const TarsyCfg& cfg, const std::string& puertos) {
  const std::filesystem::path ini_path = cfg.GetPathFicheroIni();
  std::filesystem::create_directories(ini_path.parent_path());
  platform::IniFile ini;
  ini.Load(ini_path.string());  // a missing file starts empty
  ini.Set("MODEM", "puertos", puertos);
  if (!ini.Save(ini_path.string())) throw std::runtime_error("the INI file cannot be written");
}

DirectorioTemporal::DirectorioTemporal() {
  std::string plantilla = (std::filesystem::temp_directory_path() / "setara-prueba-XXXXXX").string();
  if (::mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = plantilla;
}

// Takes an error code, since an exception leaving a destructor would end the test program.
DirectorioTemporal::~DirectorioTemporal() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The message carries a pointer to the text, which is copied here. cancela_en counts from 1: with
// 3, the third text kept asks for the cancel; 0 never does.
platform::LResult LineaEstado::HandleMessage(unsigned id, platform::WParam w, platform::LParam) {
  if (id != WM_TEXTO_ESTADO) return 0;
  textos.emplace_back(reinterpret_cast<const char*>(w));
  if (cancela_en > 0 && static_cast<int>(textos.size()) == cancela_en) platform::RequestCancel();
  return 0;
}

// Starts each test from an empty folder, a recording host and no leftover notices, trace or
// messages, so that tests in one process do not affect each other.
void PruebaConEntorno::SetUp() {
  anterior_ = std::filesystem::current_path();
  std::filesystem::current_path(temporal_.path());
  host_anterior_ = platform::SetUiHost(&host_);
  OlvidaAvisosDiferidos();
  DestruyeTraceMaker();
  platform::ResetMessageBus();
}

// The trace and the bus go while the test's host and folder are still in place. The working folder
// is restored before temporal_ removes the one being left.
void PruebaConEntorno::TearDown() {
  DestruyeTraceMaker();
  platform::ResetMessageBus();
  platform::SetUiHost(host_anterior_);
  std::filesystem::current_path(anterior_);
}

std::vector<std::string> PruebaConEntorno::TextosCajas() const {
  std::vector<std::string> textos;
  for (const auto& caja : host_.boxes()) textos.push_back(caja.text);
  return textos;
}

// Reads a link itself, not its target. A missing file gives the default values, and an attribute
// that is absent or longer than 1024 bytes stays empty.
AtributosFichero LeeAtributos(const std::filesystem::path& path) {
  AtributosFichero a;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return a;
  a.modo = st.st_mode & 07777;
  a.dueno = st.st_uid;
  a.grupo = st.st_gid;
  auto lee = [&](const char* nombre, std::string* valor) {
    char bytes[1024];
    const ssize_t n = ::lgetxattr(path.c_str(), nombre, bytes, sizeof bytes);
    if (n > 0) valor->assign(bytes, static_cast<std::size_t>(n));
  };
  lee("system.posix_acl_access", &a.acl);
  lee("user.note", &a.nota);
  return a;
}

// Builds the bytes Linux stores for an access ACL: a 32-bit version, then entries of 16-bit tag,
// 16-bit permissions and 32-bit id, least significant octet first. For user 1234 the entry is 02
// 00 06 00 d2 04 00 00. The kernel wants the entries in this order, and a mask once a user is
// named.
std::string AclQueDejaEscribir(uid_t usuario) {
  std::string b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto entrada = [&](uint16_t etiqueta, uint16_t permisos, uint32_t id) {
    u32(etiqueta | (static_cast<uint32_t>(permisos) << 16));
    u32(id);
  };
  constexpr uint32_t kNadie = 0xFFFFFFFF;
  u32(2);
  entrada(0x01, 6, kNadie);  // owner
  entrada(0x02, 6, usuario);
  entrada(0x04, 0, kNadie);  // group
  entrada(0x10, 6, kNadie);  // mask
  entrada(0x20, 0, kNadie);  // others
  return b;
}

const std::vector<CasoAtributos>& CasosAtributos() {
  static const std::vector<CasoAtributos> casos = {
      {"privado", 0600, -1, -1, false, false}, {"de_grupo", 0640, -1, 1234, false, false},
      {"ajeno", 0644, 4321, 1234, false, false}, {"con_acl", 0660, -1, -1, true, false},
      {"con_nota", 0644, -1, -1, false, true},
  };
  return casos;
}

// Stops at the first attribute the system refuses and gives the reason, leaving the file partly
// set up. An owner or group of -1 in the case is left as it is.
std::string CreaConAtributos(const std::filesystem::path& path, std::string_view bytes, const CasoAtributos& caso) {
  EscribeFichero(path, bytes);
  if ((caso.dueno >= 0 || caso.grupo >= 0) &&
      ::lchown(path.c_str(), caso.dueno >= 0 ? static_cast<uid_t>(caso.dueno) : static_cast<uid_t>(-1),
               caso.grupo >= 0 ? static_cast<gid_t>(caso.grupo) : static_cast<gid_t>(-1)) != 0) {
    return std::string("the file cannot be given to another owner or group: ") + std::strerror(errno);
  }
  if (caso.acl) {
    const std::string acl = AclQueDejaEscribir(1234);
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
      return std::string("the file takes no ACL: ") + std::strerror(errno);
    }
  }
  if (caso.nota && ::setxattr(path.c_str(), "user.note", "revisado", 8, 0) != 0) {
    return std::string("the file takes no user attribute: ") + std::strerror(errno);
  }
  // Last, since a change of owner can clear mode bits. With an ACL the group bits set its mask:
  // 0660 keeps the mask at 6, so the named user can still write.
  if (::chmod(path.c_str(), caso.modo) != 0) return std::string("chmod: ") + std::strerror(errno);
  return {};
}

// Tries a real attribute on a probe file and mounts a tmpfs only if that fails, then tries again,
// as not every tmpfs takes user attributes. The mount hides what the folder held, so construct
// this before putting files there.
CarpetaConAtributos::CarpetaConAtributos(const std::filesystem::path& carpeta) {
  const std::filesystem::path prueba = carpeta / ".prueba_atributos";
  auto toma = [&] {
    EscribeFichero(prueba, "");
    const bool toma = ::setxattr(prueba.c_str(), "user.note", "x", 1, 0) == 0;
    std::error_code ec;
    std::filesystem::remove(prueba, ec);
    return toma;
  };
  if (toma()) return;
  const std::string c = carpeta.string();
  if (!espacio_.Entra(&motivo_) || ::mount("tmpfs", c.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0755") != 0) {
    if (motivo_.empty()) motivo_ = std::string("tmpfs mount: ") + std::strerror(errno);
    return;
  }
  espacio_.Montado(c);
  if (!toma()) motivo_ = "neither the folder's file system nor a tmpfs takes user attributes";
}

// Checks that escribe replaces the file by a new one instead of rewriting it. A hard link keeps
// the old file reachable: writing in place would change the link's bytes too. The first run, in a
// child, must fail part way and leave the old text whole; the second must succeed. escribe must
// not let an exception out, or the child ends abnormally and the check stops.
void CompruebaSustitucionEntera(const std::filesystem::path& path, const std::function<void()>& escribe) {
  namespace fs = std::filesystem;
  const std::string viejo = "el fichero de antes, que debe quedar entero\n";
  const fs::path enlace = path.string() + ".enlace";
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(enlace, ec);
  EscribeFichero(path, viejo);
  fs::create_hard_link(path, enlace, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::optional<int> fallida = EnHijoConLimite([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Files stop growing at 8 bytes, so escribe must write more than that to fail. With SIGXFSZ
    // ignored, the write returns an error instead of the signal killing the child.
    const rlimit limite{8, 8};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    escribe();
    return 0;
  });
  ASSERT_EQ(fallida, std::optional<int>(0));
  EXPECT_EQ(LeeFichero(path), viejo) << "a write that failed part way cut the old file";
  escribe();
  EXPECT_NE(LeeFichero(path), viejo) << "nothing new was written";
  EXPECT_EQ(LeeFichero(enlace), viejo) << "another link to the old file got the new bytes";
  fs::remove(enlace, ec);
}

}  // namespace prueba
