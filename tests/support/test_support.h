#pragma once
// Helpers shared by the tests: byte strings written as on the wire, private
// temporary folders, and a fixture that gives each test a clean program state.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_bus.h"
#include "platform/ui_host.h"

class TarsyCfg;

namespace prueba {

// "68 01 16" -> {0x68, 0x01, 0x16}. Blanks are optional between pairs.
std::vector<uint8_t> Bytes(std::string_view hex);
// {0x68, 0x01, 0x16} -> "68 01 16".
std::string Hex(const std::vector<uint8_t>& bytes);
std::string Hex(const uint8_t* bytes, std::size_t n);
// What a frame the test relay heard is, from its hex note: "reset" (a reset
// of the link), "sondeo" (a class 1 poll), "fija" (another fixed frame),
// "asdu <TypeID>" (the user data of a question), "?" (a spoiled message or
// another note of the relay). A TCP prefix is passed over.
std::string QueEs(const std::string& hex);

std::string LeeFichero(const std::filesystem::path& path);
// Each value of a kept settings file: "<setting>/<table>=<text>".
std::vector<std::string> ValoresDelFichero(const std::string& texto);
// The environment of a batch run of the program in a test: the private home
// `home` and its XDG folders, its "run" folder (made, private) as the
// runtime folder, no display, Spanish; the sanitizers' settings pass
// through.
std::vector<std::string> EntornoLote(const std::filesystem::path& home);
void EscribeFichero(const std::filesystem::path& path, std::string_view contenido);
// A file as a Windows tool writes it: the UTF-8 text in Windows-1252, each LF
// as CR LF; its folder is created.
void EscribeWindows(const std::filesystem::path& path, const std::string& utf8);

// Waits for a child process, at most `limite`: a program or call that
// should never wait for anybody and has not ended by then is killed, and the
// answer is none. Else the wait status, as waitpid gives it.
std::optional<int> EsperaProceso(pid_t pid, std::chrono::seconds limite);

// Runs `llamada` in a child process, at most `limite`: its answer (0-255)
// when it returned, 128 and the signal when one ended it, none when it was
// still waiting at the limit and had to be killed. With `errores`, what the
// child wrote to its standard error.
std::optional<int> EnHijoConLimite(const std::function<int()>& llamada,
                                   std::chrono::seconds limite = std::chrono::seconds(30),
                                   std::string* errores = nullptr);
// Runs the call in a child process that may map at most `margen` bytes more
// than it already has: a call that would take a large file into memory
// whole runs out of memory there, and its answer is not the one expected,
// instead of taking seconds and gigabytes. Its answer as EnHijoConLimite
// gives it.
std::optional<int> EnHijoConPocaMemoria(const std::function<int()>& llamada, std::size_t margen = std::size_t{256} << 20,
                                        std::string* errores = nullptr);

// A user outside the groups of the files a test makes, for a call to run
// as: as root, uid and gid 54321 with no other group (`otro`: another user
// than the test's); else this user in a user namespace of its own that maps
// no group, where every file's group is one the user may not give. Its ids
// as the files it makes show them here.
struct UsuarioSinGrupos {
  uid_t uid;
  gid_t gid;
  bool otro;
};
UsuarioSinGrupos UsuarioFueraDeLosGrupos();
// Makes this process that user, for a child about to run a call or a
// program; false when it could not.
bool HazteUsuarioFueraDeLosGrupos();
// Runs `llamada` in a child process as that user, as EnHijoConLimite runs
// it: 126 when the child could not become that user.
std::optional<int> ComoUsuarioFueraDeLosGrupos(const std::function<int()>& llamada, std::string* errores = nullptr);

// A folder another user made in a sticky world-writable folder (`comun`,
// made so), holding links of that user's named `nombres` to the test's file
// `victima`: where they stand they are no planted links, yet no write may
// go through that folder. *carpeta gets it (comun/ajena/B). Empty when done,
// else why not (giving files away needs root), for the test to skip.
std::string CreaCarpetaAjenaEnComun(const std::filesystem::path& comun, const std::vector<std::string>& nombres,
                                    const std::filesystem::path& victima, std::filesystem::path* carpeta);

// A FIFO nobody writes, made at `fifo` for `llamada`, which runs in a child
// process: the call must end at once answering true, and the read door must
// name the FIFO on standard error; the FIFO is left as it was, then removed.
// A call that waits on it is ended, and the case fails.
void CompruebaFifoRechazada(const std::filesystem::path& fifo, const std::function<bool()>& llamada);

// A character device made at `path`, in the test's own folder, so that no
// test writes toward a node under /dev: kNulo takes every write (as the null
// device does), kLleno fails every write for lack of room (as the full device
// does). Empty when the node was made and behaves so; else why not (making
// device nodes needs the privilege to; a file system mounted without devices
// opens none), for the test to say with GTEST_SKIP.
enum class Dispositivo { kNulo, kLleno };
std::string CreaDispositivo(const std::filesystem::path& path, Dispositivo tipo);

// A local socket bound at `path` (in a folder of any depth) and listened on
// by nobody: its descriptor, or -1.
int SocketEnlazadoEn(const std::filesystem::path& path);

// Watches a path (a device node made in the test's own folder, say) from
// its making on: Escrito() tells whether anybody opened it to write or wrote
// into it since the last call. Motivo() is empty when the watch is in place,
// else why not, for GTEST_SKIP.
class VigiaEscritura {
 public:
  explicit VigiaEscritura(const std::filesystem::path& path);
  ~VigiaEscritura();
  VigiaEscritura(const VigiaEscritura&) = delete;
  VigiaEscritura& operator=(const VigiaEscritura&) = delete;
  const std::string& Motivo() const { return motivo_; }
  bool Escrito();

 private:
  int fd_ = -1;
  std::string motivo_;
};

// A folder of its own under the system's temporary folder, removed with the
// object.
class DirectorioTemporal {
 public:
  DirectorioTemporal();
  ~DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view nombre) const { return path_ / nombre; }

 private:
  std::filesystem::path path_;
};

// Sets (or, for null, removes) an environment variable for the life of the
// object; the previous value comes back with its end.
class VariableEntorno {
 public:
  VariableEntorno(const char* nombre, const char* valor);
  ~VariableEntorno();
  VariableEntorno(const VariableEntorno&) = delete;
  VariableEntorno& operator=(const VariableEntorno&) = delete;

 private:
  std::string nombre_;
  std::optional<std::string> anterior_;
};

// This thread's own mount namespace, its mounts private, for the life of
// the object: what the thread starts inherits it. At the end what was
// mounted in it is unmounted, and the process's namespace and the thread's
// working folder come back; a thread started meanwhile that still shares
// the working folder keeps the thread in its own namespace, where nothing
// stands mounted any more.
class EspacioMontajePropio {
 public:
  EspacioMontajePropio() = default;
  ~EspacioMontajePropio();
  EspacioMontajePropio(const EspacioMontajePropio&) = delete;
  EspacioMontajePropio& operator=(const EspacioMontajePropio&) = delete;
  // Enters it; false with the reason in *motivo when it cannot be.
  bool Entra(std::string* motivo);
  // A mount made at the path, undone at the end.
  void Montado(const std::string& path) { montados_.push_back(path); }

 private:
  bool propio_ = false;
  int ns_ = -1;
  int cwd_ = -1;
  std::vector<std::string> montados_;
};

// A folder the superuser cannot write in either: mounted read only over
// itself in this thread's own mount namespace (what this thread starts
// inherits it; the process's namespace comes back at the end), or, for
// anybody else, closed by its mode. motivo() is empty when it is in place,
// else says why it could not be (the test skips the case).
class CarpetaSoloLectura {
 public:
  explicit CarpetaSoloLectura(const std::filesystem::path& carpeta);
  ~CarpetaSoloLectura();
  CarpetaSoloLectura(const CarpetaSoloLectura&) = delete;
  CarpetaSoloLectura& operator=(const CarpetaSoloLectura&) = delete;
  const std::string& motivo() const { return motivo_; }
  // The system's reason a file cannot be made there, in its own (English)
  // words, and its error number.
  std::string razon() const;
  int error() const;

 private:
  std::filesystem::path carpeta_;
  bool modo_ = false;
  EspacioMontajePropio espacio_;
  std::string motivo_;
};

// A folder on a file system with no room left: a small tmpfs mounted over
// it in this thread's own mount namespace (what this thread starts inherits
// it; the process's namespace comes back at the end), holding a copy of what
// the folder held, then filled to its last block, or but for `libres` bytes
// (whole blocks of its system's page size) left free. A file can still be
// made there, empty; nothing more than what was left free can be written
// into one. motivo() is empty when it is in place, else says why it could not
// be (the test skips the case): it needs the right to mount.
class CarpetaLlena {
 public:
  explicit CarpetaLlena(const std::filesystem::path& carpeta, std::size_t libres = 0);
  CarpetaLlena(const CarpetaLlena&) = delete;
  CarpetaLlena& operator=(const CarpetaLlena&) = delete;
  const std::string& motivo() const { return motivo_; }

 private:
  EspacioMontajePropio espacio_;
  std::string motivo_;
};

// For a writer whose every run puts a whole new file at `path`: where its
// write fails part way (a file size limit of a few bytes stands in for a
// full disk, in a child process) the old file is left whole; with room the
// file takes the new bytes and another hard link to the old file keeps the
// old ones. `escribe` runs the writer once; `path` is made anew.
void CompruebaSustitucionEntera(const std::filesystem::path& path, const std::function<void()>& escribe);

// What a file carries besides its bytes: its permission bits, owner and
// group, its access ACL (the bytes of "system.posix_acl_access") and its
// "user.note" attribute, each empty when it has none.
struct AtributosFichero {
  mode_t modo = 0;
  uid_t dueno = 0;
  gid_t grupo = 0;
  std::string acl;
  std::string nota;
  bool operator==(const AtributosFichero&) const = default;
};
// A file's, read without following a link.
AtributosFichero LeeAtributos(const std::filesystem::path& path);
// The bytes of an access ACL ("system.posix_acl_access") that lets the
// owner and `usuario` read and write, and nobody else.
std::string AclQueDejaEscribir(uid_t usuario);

// Files as a user may leave them for the program to replace: a private one,
// one of another group, one of another owner and group, one with an ACL that
// lets one more user read and write it, one with an attribute of the user's.
struct CasoAtributos {
  const char* nombre;
  mode_t modo;
  int dueno;  // -1: the user's
  int grupo;  // -1: the user's
  bool acl;
  bool nota;
};
const std::vector<CasoAtributos>& CasosAtributos();
// Makes the file at the path (its folder exists) with the bytes and gives it
// the case's attributes. Empty when done, else why not (another owner needs
// the privilege to give files away), for the test to skip the case.
std::string CreaConAtributos(const std::filesystem::path& path, std::string_view bytes, const CasoAtributos& caso);

// A folder whose files take ACLs and user attributes: the folder as it is
// when its file system does, else an empty tmpfs mounted over it in this
// thread's own mount namespace (recent kernels give tmpfs both). motivo() is
// empty when it is in place, else says why not (the test skips).
class CarpetaConAtributos {
 public:
  explicit CarpetaConAtributos(const std::filesystem::path& carpeta);
  CarpetaConAtributos(const CarpetaConAtributos&) = delete;
  CarpetaConAtributos& operator=(const CarpetaConAtributos&) = delete;
  const std::string& motivo() const { return motivo_; }

 private:
  EspacioMontajePropio espacio_;
  std::string motivo_;
};

// An empty SETARA_HOME of its own on a Spanish system (LANG es_ES.UTF-8, no
// LC_ALL nor LC_MESSAGES) for the life of the object.
class HogarPrivado {
 public:
  const std::filesystem::path& path() const { return home_.path(); }

 private:
  DirectorioTemporal home_;
  VariableEntorno setara_home_{"SETARA_HOME", home_.path().c_str()};
  VariableEntorno lc_all_{"LC_ALL", nullptr};
  VariableEntorno lc_messages_{"LC_MESSAGES", nullptr};
  VariableEntorno lang_{"LANG", "es_ES.UTF-8"};
};

// A private home with a configuration of its own installed as the program's,
// the translator reset at both ends of its life. Made in a fixture's SetUp,
// after PruebaConEntorno's, and ended in its TearDown.
class ConfiguracionPrueba {
 public:
  ConfiguracionPrueba();
  ~ConfiguracionPrueba();
  ConfiguracionPrueba(const ConfiguracionPrueba&) = delete;
  ConfiguracionPrueba& operator=(const ConfiguracionPrueba&) = delete;

  TarsyCfg& cfg() { return *cfg_; }
  const TarsyCfg& cfg() const { return *cfg_; }
  const std::filesystem::path& Home() const { return home_.path(); }

 private:
  HogarPrivado home_;
  std::unique_ptr<TarsyCfg> cfg_;
  std::string directorio_trabajo_;
};

// Names ports in "[MODEM] puertos" of the configuration's INI file: modems
// the system does not mark, such as the test relay's pseudo-terminal.
void DeclaraPuertosModem(const TarsyCfg& cfg, const std::string& puertos);

// The main window's status line: the texts it receives, in order; the user
// cancels at the n-th text when cancela_en is n > 0.
class LineaEstado : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override;
  std::vector<std::string> textos;
  int cancela_en = 0;
};

// Each test starts in an empty current folder, with a recording UI host,
// a fresh trace object (tracing off) and an empty message queue.
class PruebaConEntorno : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::RecordingUiHost& host() { return host_; }
  const std::filesystem::path& dir() const { return temporal_.path(); }
  // Texts of every box shown so far.
  std::vector<std::string> TextosCajas() const;

 private:
  DirectorioTemporal temporal_;
  std::filesystem::path anterior_;
  platform::RecordingUiHost host_;
  platform::UiHost* host_anterior_ = nullptr;
};

}  // namespace prueba
