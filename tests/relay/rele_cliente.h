#pragma once
// Starts the test relay as a separate process and drives it through its
// command lines. Used by the end-to-end tests and by the benchmarks.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace prueba {

class ReleProceso {
 public:
  // Modem: a pseudo-terminal with the fake modem in front of the link.
  enum class Linea { TcpPrefijo, TcpTransparente, Pty, Modem };

  // `extra`: further arguments of the relay (its TLS listener, for one).
  explicit ReleProceso(Linea linea, const std::string& direcciones = "1", const std::vector<std::string>& extra = {});
  ~ReleProceso();
  ReleProceso(const ReleProceso&) = delete;
  ReleProceso& operator=(const ReleProceso&) = delete;

  bool Listo() const { return listo_; }
  Linea linea() const { return linea_; }
  uint16_t puerto() const { return puerto_; }
  const std::string& pty() const { return pty_; }

  // Sends a command; true when the relay answered "OK".
  bool Orden(const std::string& orden);
  // The messages the relay received since the last call, in hexadecimal,
  // "MALA " in front of the bad ones.
  std::vector<std::string> Registro();
  // The type identification of each ASDU in those messages, in order (the
  // bad ones and the fixed frames left out): what a test asks of a send.
  std::vector<int> TiposAsduRecibidos();
  // ASDUs still queued for an address.
  int EnCola(int direccion);
  // Waits, up to `ms`, until every answer the relay has made, a late one
  // and those behind it, has gone out on the line; false when some had not.
  bool EsperaSalida(int ms);
  // A command whose answer is one line (such as "logins 1").
  std::string Pregunta(const std::string& orden);
  // The settings change orders (ASDU 120 INF 165) the device at an address
  // has taken since the relay started, as "estado <dir> ordenes" lists them.
  std::vector<std::string> OrdenesCambioAjustes(int direccion);

 private:
  std::string LeeLinea(int ms);

  Linea linea_;
  pid_t pid_ = -1;
  int a_rele_ = -1;
  int de_rele_ = -1;
  std::string pendiente_;
  bool listo_ = false;
  uint16_t puerto_ = 0;
  std::string pty_;
};

// Watches the relay's registro once it was told "notas": after a connection
// taken, or a restart the device said (its identification with a restart's
// cause, gone out whole), no question (a frame with user data) goes to the
// device before a reset of its link. Fed the registro a part at a time, as
// Registro gives it; the rule spans the parts.
class VigiaReset {
 public:
  // Each question that went before the reset owed, with why it was owed;
  // empty when none did.
  std::vector<std::string> Mira(const std::vector<std::string>& registro);

 private:
  std::string debido_;  // what made a reset owed; empty: none is
};

}  // namespace prueba
