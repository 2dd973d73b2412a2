/*
 * Runs the test relay as a child process joined by two pipes: commands go to its standard input as
 * lines, and answers come back as lines on its standard output. The constructor forks, waits for
 * the line that announces the TCP port or the terminal, and sets listo_; the destructor closes the
 * input so that the child ends. Queries write one line and then read the answer through LeeLinea,
 * which keeps unread bytes in pendiente_, so an answer has to be read before the next command goes
 * out. VigiaReset works apart from this, on messages that Registro has returned.
 */
#include "tests/relay/rele_cliente.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#ifndef SETARA_RELE_PATH
#error "SETARA_RELE_PATH must name the relay program"
#endif

namespace prueba {

ReleProceso::ReleProceso(Linea linea, const std::string& direcciones, const std::vector<std::string>& extra)
    : linea_(linea) {
  int entrada[2];
  int salida[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the relay after exec, while dup2 gives it copies
  // without the flag. If the relay inherited the write end of its own input, closing a_rele_ would
  // not end it.
  if (::pipe2(entrada, O_CLOEXEC) != 0) return;
  if (::pipe2(salida, O_CLOEXEC) != 0) {
    ::close(entrada[0]);
    ::close(entrada[1]);
    return;
  }
  std::vector<std::string> args = {SETARA_RELE_PATH};
  if (linea == Linea::Pty || linea == Linea::Modem) {
    args.push_back("--pty");
    if (linea == Linea::Modem) args.push_back("--modem");
  } else {
    args.push_back("--tcp");
    args.push_back(linea == Linea::TcpPrefijo ? "--prefijo" : "--transparente");
  }
  args.push_back("--direcciones");
  args.push_back(direcciones);
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until execv has
  // run.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    // On a pseudo-terminal the relay keeps a serial line's pace. A session
    // of its own puts it in a scheduling group of its own, as a UART runs on
    // hardware of its own: a test that keeps the cores busy then loads the
    // program under test, not the line. Over TCP it only answers, and shares
    // the machine with the program as before.
    if (linea == Linea::Pty || linea == Linea::Modem) ::setsid();
    ::dup2(entrada[0], STDIN_FILENO);
    ::dup2(salida[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(entrada[0]);
  ::close(salida[1]);
  a_rele_ = entrada[1];
  de_rele_ = salida[0];
  if (pid_ < 0) return;
  // The relay's first line decides whether it is ready: "LISTO tcp 40123" gives port 40123, read
  // from index 10. Silence for five seconds, port 0 or another text leaves listo_ false.
  const std::string primera = LeeLinea(5000);
  if (primera.rfind("LISTO tcp ", 0) == 0) {
    puerto_ = static_cast<uint16_t>(std::atoi(primera.c_str() + 10));
    listo_ = puerto_ != 0;
  } else if (primera.rfind("LISTO pty ", 0) == 0) {
    pty_ = primera.substr(10);
    listo_ = !pty_.empty();
  }
}

ReleProceso::~ReleProceso() {
  if (a_rele_ >= 0) ::close(a_rele_);  // the relay ends when its input closes
  if (pid_ > 0) {
    int estado = 0;
    // 200 waits of 5 ms give the relay about a second to end by itself; after that it is killed
    // and reaped, so that no zombie stays.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      ::usleep(5000);
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &estado, 0);
    }
  }
  if (de_rele_ >= 0) ::close(de_rele_);
}

// Returns the next line without its newline. The empty string stands for a time-out, a closed pipe
// and an empty line alike, so callers cannot tell them apart.
std::string ReleProceso::LeeLinea(int ms) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::size_t fin = pendiente_.find('\n');
    if (fin != std::string::npos) {
      std::string linea = pendiente_.substr(0, fin);
      // What a read brought beyond the newline stays in pendiente_ for the next call, since one
      // read can hold several answers.
      pendiente_.erase(0, fin + 1);
      return linea;
    }
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (falta.count() <= 0 || de_rele_ < 0) return std::string();
    pollfd p{de_rele_, POLLIN, 0};
    // A time-out or an interrupted poll goes round again, where the time left is worked out afresh
    // against the fixed limit.
    if (::poll(&p, 1, static_cast<int>(falta.count())) <= 0) continue;
    char bytes[4096];
    const ssize_t n = ::read(de_rele_, bytes, sizeof bytes);
    if (n <= 0) return std::string();
    pendiente_.append(bytes, static_cast<std::size_t>(n));
  }
}

bool ReleProceso::Orden(const std::string& orden) {
  const std::string linea = orden + "\n";
  if (a_rele_ < 0 || ::write(a_rele_, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size())) return false;
  return LeeLinea(5000) == "OK";
}

std::vector<std::string> ReleProceso::Registro() {
  std::vector<std::string> mensajes;
  const std::string linea = "registro\n";
  if (a_rele_ < 0 || ::write(a_rele_, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size())) {
    return mensajes;
  }
  for (;;) {
    std::string l = LeeLinea(5000);
    if (l == "OK" || l.empty()) break;
    if (l.rfind("TRAMA ", 0) == 0) l = l.substr(6);
    mensajes.push_back(l);
  }
  return mensajes;
}

std::vector<int> ReleProceso::TiposAsduRecibidos() {
  std::vector<int> tipos;
  for (const std::string& m : Registro()) {
    if (m.rfind("MALA ", 0) == 0) continue;
    // Only a message's octets ("68 0b 0b ..."): the relay's other notes are
    // no ASDU.
    std::vector<int> octetos;
    bool hex = true;
    // Octets are two digits and a separator, so "68 0b" is read at positions 0 and 3; the first
    // pair that is not hexadecimal discards the message.
    for (std::size_t i = 0; hex && i + 1 < m.size(); i += 3) {
      hex = std::isxdigit(static_cast<unsigned char>(m[i])) && std::isxdigit(static_cast<unsigned char>(m[i + 1]));
      if (hex) octetos.push_back(std::stoi(m.substr(i, 2), nullptr, 16));
    }
    if (!hex) continue;
    // The 10-byte prefix of the TCP framing, when there is one.
    if (octetos.size() > 10 && octetos[0] != 0x68 && octetos[0] != 0x10) octetos.erase(octetos.begin(), octetos.begin() + 10);
    // A variable frame: 68 L L 68 C A, then the ASDU.
    if (octetos.size() >= 8 && octetos[0] == 0x68) tipos.push_back(octetos[6]);
  }
  return tipos;
}

std::string ReleProceso::Pregunta(const std::string& orden) {
  const std::string linea = orden + "\n";
  if (a_rele_ < 0 || ::write(a_rele_, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size())) return "";
  return LeeLinea(5000);
}

// Gives -1 when the command could not be written or the answer was no "COLA <n>", which keeps a
// failure apart from an empty queue, 0.
int ReleProceso::EnCola(int direccion) {
  const std::string linea = "cola " + std::to_string(direccion) + "\n";
  if (a_rele_ < 0 || ::write(a_rele_, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size())) return -1;
  const std::string r = LeeLinea(5000);
  return r.rfind("COLA ", 0) == 0 ? std::atoi(r.c_str() + 5) : -1;
}

bool ReleProceso::EsperaSalida(int ms) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string r = Pregunta("salida");
    if (r == "SALIDA 0") return true;
    if (r.rfind("SALIDA ", 0) != 0 || std::chrono::steady_clock::now() >= fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::string> ReleProceso::OrdenesCambioAjustes(int direccion) {
  std::vector<std::string> v;
  std::istringstream in(Pregunta("estado " + std::to_string(direccion) + " ordenes"));
  std::string palabra;
  while (in >> palabra) {
    if (palabra.rfind("120/165/", 0) == 0) v.push_back(palabra);
  }
  return v;
}

std::vector<std::string> VigiaReset::Mira(const std::vector<std::string>& registro) {
  std::vector<std::string> faltas;
  for (const std::string& m : registro) {
    if (m == "CONEXION" || m == "REINICIO DICHO") {
      debido_ = m;
      continue;
    }
    std::vector<int> b;
    bool hex = true;
    for (std::size_t i = 0; hex && i + 1 < m.size(); i += 3) {
      hex = std::isxdigit(static_cast<unsigned char>(m[i])) && std::isxdigit(static_cast<unsigned char>(m[i + 1]));
      if (hex) b.push_back(std::stoi(m.substr(i, 2), nullptr, 16));
    }
    if (!hex) continue;  // a bad frame, a note of another kind
    // The 10-byte prefix of the TCP framing, when there is one.
    if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
    // A fixed frame of five octets with function 0, such as 10 40 01 41 16, is the reset that
    // settles the debt.
    if (b.size() == 5 && b[0] == 0x10 && (b[1] & 0x0F) == 0) {
      debido_.clear();
    } else if (b.size() > 6 && b[0] == 0x68 && !debido_.empty()) {
      // debido_ stays set here, so further questions are reported too until a reset is seen.
      faltas.push_back("a question (ASDU " + std::to_string(b[6]) + ") before the reset owed after " +
                       (debido_ == "CONEXION" ? std::string("the line opened again") : std::string("a restart said")) +
                       ": " + m);
    }
  }
  return faltas;
}

}  // namespace prueba
