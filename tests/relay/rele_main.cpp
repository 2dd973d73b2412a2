// The test relay: answers like PROCOME 3.0 devices at link level, on loopback
// TCP (prefixed or bare frames) or on a pseudo-terminal, and spoils its
// answers on request.
//
//   setara_rele --tcp --prefijo|--transparente [--direcciones 1,2]
//   setara_rele --pty [--direcciones 1]
//
// It prints "LISTO tcp <port>" or "LISTO pty <path>", then reads one command
// a line on its standard input and answers each with "OK" (or "ERROR ...");
// it ends with "fin" or when its input closes. Commands:
//   clase1 <dir> <hex>       queue an ASDU as class 1 data of the address
//   respuesta <dir> <hex>    answer every class 1 poll with this ASDU when the queue is empty
//   silencio|checksum|ocupado|e5|dfc|sindatos|sinrespuesta <n>
//                            spoil the next n answers that way
//   basura <hex> <n>         garbage in front of the next n answers
//   retardo <ms> <n>         the next n answers wait that long
//   partir <n> [ms]          the next n answers go out a byte at a time, ms apart
//   velocidad <baud>         bytes in and out take the time of a line of that speed
//                            (11 bits a byte); 0 ends the throttle
//   cierra                   close the current connection
//   registro                 "TRAMA <hex>" or "MALA <hex>" for every message received since
//                            the last registro, prefix included
//   cola <dir>               the number of ASDUs still queued

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "tests/relay/rele_dispositivo.h"
#include "tests/relay/rele_tramas.h"

using namespace rele;

namespace {

using Reloj = std::chrono::steady_clock;

struct Segmento {
  Reloj::time_point cuando;
  Bytes bytes;
};

struct Rele {
  bool tcp = true;
  bool prefijado = true;
  int escucha = -1;
  int conexion = -1;  // the connection, or the pseudo-terminal's master end
  platform::PseudoTerminal pty;
  Troceador troceador{true};
  Dispositivos dispositivos{{1}};
  Fallos fallos;
  std::deque<Segmento> salida;
  std::vector<std::string> registro;
  uint32_t baudios = 0;
  std::string linea_orden;
};

Reloj::duration TiempoBytes(uint32_t baudios, std::size_t n) {
  return std::chrono::microseconds(static_cast<long long>(n) * 11 * 1000000 / baudios);
}

void Responde(const std::string& texto) {
  std::string linea = texto + "\n";
  std::fwrite(linea.data(), 1, linea.size(), stdout);
  std::fflush(stdout);
}

void CierraConexion(Rele& r) {
  if (r.tcp && r.conexion >= 0) {
    ::close(r.conexion);
    r.conexion = -1;
  }
  r.troceador.Vacia();
  r.salida.clear();
}

// Puts an answer on its way, with the faults of transit.
void Envia(Rele& r, Bytes respuesta, std::size_t bytes_pregunta) {
  Fallos& f = r.fallos;
  if (f.silencio > 0) {
    --f.silencio;
    return;
  }
  if (f.checksum > 0 && respuesta.size() >= 5) {
    --f.checksum;
    respuesta[respuesta.size() - 2] ^= 0xFF;
  }
  if (r.prefijado) {
    if (f.sin_respuesta > 0) {
      --f.sin_respuesta;
      respuesta = ConPrefijo({}, 0xFFFE);
    } else {
      respuesta = ConPrefijo(respuesta, 0x0000);
    }
  }
  if (f.basura > 0) {
    --f.basura;
    respuesta.insert(respuesta.begin(), f.bytes_basura.begin(), f.bytes_basura.end());
  }
  Reloj::time_point cuando = Reloj::now();
  if (f.retardo > 0) {
    --f.retardo;
    cuando += std::chrono::milliseconds(f.ms_retardo);
  }
  if (r.baudios > 0) {
    // The question took its time to come in; each byte of the answer takes
    // its time to go out.
    cuando += TiempoBytes(r.baudios, bytes_pregunta);
    if (!r.salida.empty() && r.salida.back().cuando > cuando) cuando = r.salida.back().cuando;
    for (uint8_t b : respuesta) {
      cuando += TiempoBytes(r.baudios, 1);
      r.salida.push_back({cuando, {b}});
    }
    return;
  }
  if (f.partir > 0) {
    --f.partir;
    for (uint8_t b : respuesta) {
      r.salida.push_back({cuando, {b}});
      cuando += std::chrono::milliseconds(f.ms_partir);
    }
    return;
  }
  r.salida.push_back({cuando, std::move(respuesta)});
}

void Recibe(Rele& r, const uint8_t* p, std::size_t n) {
  r.troceador.Anade(p, n);
  Trama t;
  while (r.troceador.Siguiente(&t)) {
    r.registro.push_back((t.tipo == Trama::MALA ? "MALA " : "TRAMA ") + AHex(t.mensaje));
    std::optional<Bytes> respuesta = r.dispositivos.Atiende(t, &r.fallos);
    if (respuesta) Envia(r, std::move(*respuesta), t.mensaje.size());
  }
}

bool LeeEntero(std::istringstream& in, int* v) {
  return static_cast<bool>(in >> *v);
}

void Orden(Rele& r, const std::string& linea) {
  std::istringstream in(linea);
  std::string orden;
  in >> orden;
  int n = 0;
  int dir = 0;
  std::string hex;
  Bytes bytes;
  Fallos& f = r.fallos;
  if (orden == "clase1" || orden == "respuesta") {
    if (!LeeEntero(in, &dir) || !std::getline(in, hex) || !DeHex(hex, &bytes)) return Responde("ERROR " + linea);
    if (orden == "clase1") {
      r.dispositivos.EncolaClase1(dir, bytes);
    } else {
      r.dispositivos.RespuestaFija(dir, bytes);
    }
  } else if (orden == "silencio" || orden == "checksum" || orden == "ocupado" || orden == "e5" || orden == "dfc" ||
             orden == "sindatos" || orden == "sinrespuesta") {
    if (!LeeEntero(in, &n)) return Responde("ERROR " + linea);
    int* contador = orden == "silencio"   ? &f.silencio
                    : orden == "checksum" ? &f.checksum
                    : orden == "ocupado"  ? &f.ocupado
                    : orden == "e5"       ? &f.e5
                    : orden == "dfc"      ? &f.dfc
                    : orden == "sindatos" ? &f.sin_datos
                                          : &f.sin_respuesta;
    *contador = n;
  } else if (orden == "basura") {
    if (!(in >> hex) || !DeHex(hex, &bytes) || !LeeEntero(in, &n)) return Responde("ERROR " + linea);
    f.bytes_basura = bytes;
    f.basura = n;
  } else if (orden == "retardo") {
    if (!LeeEntero(in, &f.ms_retardo) || !LeeEntero(in, &n)) return Responde("ERROR " + linea);
    f.retardo = n;
  } else if (orden == "partir") {
    if (!LeeEntero(in, &n)) return Responde("ERROR " + linea);
    f.partir = n;
    int ms = 1;
    if (LeeEntero(in, &ms)) f.ms_partir = ms;
  } else if (orden == "velocidad") {
    if (!LeeEntero(in, &n) || n < 0) return Responde("ERROR " + linea);
    r.baudios = static_cast<uint32_t>(n);
  } else if (orden == "cierra") {
    CierraConexion(r);
  } else if (orden == "registro") {
    for (const std::string& l : r.registro) Responde(l);
    r.registro.clear();
  } else if (orden == "cola") {
    if (!LeeEntero(in, &dir)) return Responde("ERROR " + linea);
    return Responde("COLA " + std::to_string(r.dispositivos.EnCola(dir)));
  } else if (orden == "fin") {
    std::exit(0);
  } else {
    return Responde("ERROR " + linea);
  }
  Responde("OK");
}

bool Escucha(Rele& r) {
  r.escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (r.escucha < 0) return false;
  int uno = 1;
  ::setsockopt(r.escucha, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;  // a free port
  if (::bind(r.escucha, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  if (::listen(r.escucha, 4) != 0) return false;
  socklen_t n = sizeof a;
  if (::getsockname(r.escucha, reinterpret_cast<sockaddr*>(&a), &n) != 0) return false;
  Responde("LISTO tcp " + std::to_string(ntohs(a.sin_port)));
  return true;
}

void Acepta(Rele& r) {
  const int c = ::accept4(r.escucha, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (c < 0) return;
  CierraConexion(r);  // a new connection replaces the old one
  int uno = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  r.conexion = c;
}

void EnviaPendiente(Rele& r) {
  const Reloj::time_point ahora = Reloj::now();
  while (!r.salida.empty() && r.salida.front().cuando <= ahora) {
    Segmento& s = r.salida.front();
    if (r.conexion < 0) {
      r.salida.clear();
      return;
    }
    const ssize_t n = r.tcp ? ::send(r.conexion, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL)
                            : ::write(r.conexion, s.bytes.data(), s.bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n < 0) {
      CierraConexion(r);
      return;
    }
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + n);
    if (!s.bytes.empty()) return;
    r.salida.pop_front();
  }
}

int Bucle(Rele& r) {
  uint8_t bytes[4096];
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    if (r.escucha >= 0) fds.push_back({r.escucha, POLLIN, 0});
    if (r.conexion >= 0) fds.push_back({r.conexion, POLLIN, 0});
    int espera = -1;
    if (!r.salida.empty()) {
      const auto falta = r.salida.front().cuando - Reloj::now();
      espera = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(falta).count());
      if (espera < 0) espera = 0;
    }
    if (::poll(fds.data(), fds.size(), espera) < 0 && errno != EINTR) return 1;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == STDIN_FILENO) {
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) return 0;  // the test is gone
        r.linea_orden.append(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
        std::size_t fin;
        while ((fin = r.linea_orden.find('\n')) != std::string::npos) {
          const std::string linea = r.linea_orden.substr(0, fin);
          r.linea_orden.erase(0, fin + 1);
          Orden(r, linea);
        }
      } else if (p.fd == r.escucha) {
        Acepta(r);
      } else if (p.fd == r.conexion) {
        const ssize_t n = ::read(r.conexion, bytes, sizeof bytes);
        if (n > 0) {
          Recibe(r, bytes, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (r.tcp) CierraConexion(r);
        }
      }
    }
    EnviaPendiente(r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  Rele r;
  std::set<int> direcciones = {1};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tcp") {
      r.tcp = true;
    } else if (a == "--pty") {
      r.tcp = false;
      r.prefijado = false;
    } else if (a == "--prefijo") {
      r.prefijado = true;
    } else if (a == "--transparente") {
      r.prefijado = false;
    } else if (a == "--direcciones" && i + 1 < argc) {
      direcciones.clear();
      std::istringstream in(argv[++i]);
      std::string d;
      while (std::getline(in, d, ',')) direcciones.insert(std::atoi(d.c_str()));
    } else {
      std::fprintf(stderr, "argumento desconocido: %s\n", a.c_str());
      return 2;
    }
  }
  r.troceador = Troceador(r.prefijado);
  r.dispositivos = Dispositivos(direcciones);
  if (r.tcp) {
    if (!Escucha(r)) {
      std::perror("escucha");
      return 1;
    }
  } else {
    if (!platform::OpenPseudoTerminal(&r.pty)) {
      std::perror("pty");
      return 1;
    }
    r.conexion = r.pty.master_fd;
    Responde("LISTO pty " + r.pty.slave_path);
  }
  return Bucle(r);
}
