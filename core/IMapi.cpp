#include "core/IMapi.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "core/avisos.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"

extern char** environ;

namespace {

std::atomic<BloqueoVentanasCorreo> g_bloqueo{nullptr};

// Disables the windows for the life of the object, also when an exception
// leaves Envia.
class VentanasBloqueadas {
 public:
  VentanasBloqueadas() : bloqueo_(g_bloqueo.load()) {
    if (bloqueo_ != nullptr) bloqueo_(true);
  }
  ~VentanasBloqueadas() {
    if (bloqueo_ != nullptr) bloqueo_(false);
  }
  VentanasBloqueadas(const VentanasBloqueadas&) = delete;
  VentanasBloqueadas& operator=(const VentanasBloqueadas&) = delete;

 private:
  BloqueoVentanasCorreo bloqueo_;
};

constexpr int kNoArranca = -2;

// Runs the program with these arguments and gives its exit status; -1 when
// it did not exit normally, kNoArranca when it could not start.
int Ejecuta(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return kNoArranca;
  // The call is modal, but the windows must still repaint while the mail
  // program runs: the host waits with its event loop running.
  const int estado = platform::WaitForChild(static_cast<int>(pid));
  if (estado < 0) return -1;
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

}  // namespace

std::string BuscaEnPath(const char* nombre) {
  const char* path = std::getenv("PATH");
  if (nombre == nullptr || *nombre == '\0' || path == nullptr) return std::string();
  std::string_view resto(path);
  while (true) {
    std::size_t fin = resto.find(':');
    std::string_view carpeta = resto.substr(0, fin);
    // An empty entry is the current folder, which we never search.
    if (!carpeta.empty()) {
      std::string candidato = std::string(carpeta) + "/" + nombre;
      struct stat info {};
      if (::stat(candidato.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          ::access(candidato.c_str(), X_OK) == 0) {
        return candidato;
      }
    }
    if (fin == std::string_view::npos) break;
    resto.remove_prefix(fin + 1);
  }
  return std::string();
}

void FijaBloqueoVentanasCorreo(BloqueoVentanasCorreo bloqueo) {
  g_bloqueo.store(bloqueo);
}

bool HayCorreoMAPI() {
  static const bool hay = !BuscaEnPath("xdg-email").empty();
  return hay;
}

CIMapi::CIMapi() : programa_(BuscaEnPath("xdg-email")) {
  if (programa_.empty()) {
    MensajeBoxId(IDS_CORREO_NO_DISPONIBLE);
    error_ = kErrorCarga;
  }
}

bool CIMapi::Para(const char* direccion) {
  destinatarios_.push_back({1, direccion != nullptr ? direccion : ""});
  return true;
}

bool CIMapi::Copia(const char* direccion) {
  destinatarios_.push_back({2, direccion != nullptr ? direccion : ""});
  return true;
}

bool CIMapi::Adjunta(const char* path, const char* titulo) {
  adjuntos_.push_back({path != nullptr ? path : "", titulo != nullptr ? titulo : ""});
  return true;
}

int CIMapi::Error() {
  int error = error_;
  error_ = kSinError;
  return error;
}

bool CIMapi::Envia(unsigned long /*reservado*/) {
  // The wait cursor from the first step to the last, failures included.
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  if (programa_.empty()) {
    destinatarios_.clear();
    adjuntos_.clear();
    return false;
  }
  posiciones_.clear();
  const std::size_t largo = cuerpo.size();
  for (std::size_t i = 0; i < adjuntos_.size(); ++i) {
    cuerpo += ' ';
    posiciones_.push_back(largo + i);
  }

  std::vector<std::string> argumentos = {programa_, "--utf8", "--subject", asunto, "--body", cuerpo};
  for (const Adjunto& a : adjuntos_) {
    argumentos.push_back("--attach");
    argumentos.push_back(a.path);
  }
  for (const Destinatario& d : destinatarios_) {
    if (d.clase == 2) {
      argumentos.push_back("--cc");
      argumentos.push_back(d.nombre);
    }
  }
  for (const Destinatario& d : destinatarios_) {
    if (d.clase == 1) argumentos.push_back(d.nombre);
  }

  int estado = -1;
  {
    VentanasBloqueadas bloqueadas;
    estado = Ejecuta(argumentos);
  }
  destinatarios_.clear();
  adjuntos_.clear();
  if (estado == kNoArranca) {
    // Found but not runnable: the mail program is not usable.
    MensajeBoxId(IDS_CORREO_NO_VALIDO);
    error_ = kErrorFuncion;
    return false;
  }
  if (estado != 0) {
    MensajeBoxId(IDS_CORREO_FALLO_ENVIO);
    return false;
  }
  return true;
}
