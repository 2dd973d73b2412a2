#pragma once
// A TCP forwarder on loopback in front of test relays: it stands for a
// terminal server whose line may lead to another device once the
// connection was cut.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace prueba {

// A TCP forwarder on loopback: one connection at a time, each led to the
// port it is told when the connection comes; a cut closes both sides.
class Reenviador {
 public:
  explicit Reenviador(uint16_t destino) : destino_(destino) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    listo_ = escucha_ >= 0 && ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
             ::listen(escucha_, 4) == 0 && ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    puerto_ = ntohs(a.sin_port);
    if (listo_) hilo_ = std::thread([this] { Corre(); });
  }
  ~Reenviador() {
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (escucha_ >= 0) ::close(escucha_);
  }
  Reenviador(const Reenviador&) = delete;
  Reenviador& operator=(const Reenviador&) = delete;

  bool Listo() const { return listo_; }
  uint16_t puerto() const { return puerto_; }
  // The next connection goes to this port.
  void Dirige(uint16_t destino) { destino_ = destino; }
  // Closes the connection under way, and waits until it is closed.
  bool Corta() {
    corta_ = true;
    for (int i = 0; i < 2000 && corta_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !corta_;
  }

 private:
  static int Conecta(uint16_t puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(puerto);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    if (s >= 0) ::close(s);
    return -1;
  }
  // Whatever one side can give goes to the other; false when one closed.
  static bool Pasa(int de, int a) {
    char bytes[4096];
    const ssize_t n = ::read(de, bytes, sizeof bytes);
    if (n <= 0) return false;
    for (ssize_t hecho = 0; hecho < n;) {
      const ssize_t w = ::write(a, bytes + hecho, static_cast<std::size_t>(n - hecho));
      if (w <= 0) return false;
      hecho += w;
    }
    return true;
  }
  void Corre() {
    int cliente = -1;
    int rele = -1;
    auto cierra = [&] {
      if (cliente >= 0) ::close(cliente);
      if (rele >= 0) ::close(rele);
      cliente = rele = -1;
    };
    while (!fin_) {
      if (corta_) {
        cierra();
        corta_ = false;
      }
      pollfd fds[3] = {{escucha_, POLLIN, 0}, {cliente, POLLIN, 0}, {rele, POLLIN, 0}};
      if (::poll(fds, 3, 5) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        const int c = ::accept(escucha_, nullptr, nullptr);
        cierra();
        cliente = c;
        rele = Conecta(destino_);
        if (rele < 0) cierra();
        continue;
      }
      if (cliente >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Pasa(cliente, rele)) cierra();
      if (rele >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Pasa(rele, cliente)) cierra();
    }
    cierra();
  }

  int escucha_ = -1;
  uint16_t puerto_ = 0;
  bool listo_ = false;
  std::atomic<uint16_t> destino_;
  std::atomic<bool> corta_{false};
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

}  // namespace prueba
