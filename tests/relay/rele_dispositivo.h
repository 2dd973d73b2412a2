#pragma once
// The link side of the devices behind the relay: one secondary station per
// address, with its frame-count bit, its last answer and its class 1 queue,
// and the faults the tests ask for.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/relay/rele_equipo.h"
#include "tests/relay/rele_tramas.h"

namespace rele {

// Faults for the next answers, each a count of answers still to spoil.
struct Fallos {
  int silencio = 0;      // the answer is lost (the frame was processed)
  int checksum = 0;      // the answer's checksum is wrong
  int checksum_datos = 0;  // the same, counting only answers that carry data
  int ocupado = 0;       // a user-data frame is refused with NACK busy
  int e5 = 0;            // a confirmation goes as the single character
  int dfc = 0;           // a confirmation carries the DFC bit
  int sin_datos = 0;     // a class 1 poll gets NACK no data even with data queued
  int sin_respuesta = 0;  // prefixed lines: the prefix says that no answer came
  int acd = 0;           // the answer says that class 1 data waits, queued or not
  int basura = 0;
  Bytes bytes_basura;
  int crudo = 0;  // the answer goes out as these bytes instead, prefix included
  Bytes bytes_crudo;
  int retardo = 0;
  int ms_retardo = 0;
  int partir = 0;
  int ms_partir = 1;
};

class Dispositivos {
 public:
  explicit Dispositivos(std::set<int> direcciones) : direcciones_(std::move(direcciones)) {}

  // The answer to a frame, before faults in transit; none when the device
  // stays silent (another address, a frame with no reply, a bad frame).
  std::optional<Bytes> Atiende(const Trama& t, Fallos* fallos);

  void EncolaClase1(int direccion, const Bytes& asdu) { estado_[direccion].cola.push_back(asdu); }
  void RespuestaFija(int direccion, const Bytes& asdu) { estado_[direccion].respuesta_fija = asdu; }
  void SinRespuestaFija(int direccion) { estado_[direccion].respuesta_fija.reset(); }
  // Drops the next n ASDUs queued (fewer when fewer are queued).
  void Olvida(int direccion, std::size_t n) {
    std::deque<Bytes>& cola = estado_[direccion].cola;
    cola.erase(cola.begin(), cola.begin() + static_cast<std::ptrdiff_t>(std::min(n, cola.size())));
  }
  std::size_t EnCola(int direccion) { return estado_[direccion].cola.size(); }
  // The device restarts now, its queue lost: silent for `ms`, and deaf to
  // the next `tramas` frames to it whatever the time, then `dfc`
  // confirmations carry DFC. Its frame count bit comes back wrong: the next
  // frame, with the other bit, gets its last answer again. `identifica`:
  // its identification is queued, as a device that says it restarted.
  void Reinicia(int direccion, int ms, int dfc, bool identifica = false, int tramas = 0);

  // The identification (ASDU 5) the device queues after each reset of its
  // link, and after a login it accepts. A reset empties the queue first.
  void Identidad(int direccion, const Bytes& asdu) { estado_[direccion].identidad = asdu; }
  // The device asks for a login after each reset: ASDU 116 (password) or
  // 216 (user and password). It takes only its own padding (zeros or
  // blanks) and refuses the other as busy; a wrong password is confirmed and
  // asked for again.
  void Clave(int direccion, int tipo, bool espacios, const std::string& clave, const std::string& usuario);
  // Sends of user data to the address are the messages of a multi-message
  // send: their numbering is checked and, after the last one, this answer is
  // queued when it was right.
  void FinEnvio(int direccion, const Bytes& asdu) { estado_[direccion].fin_envio = asdu; }
  // The messages served, one an urgent request (function 6); a request that
  // carries an ASDU starts them again.
  void Urgentes(int direccion, std::vector<Bytes> mensajes) {
    estado_[direccion].urgentes = std::move(mensajes);
    estado_[direccion].siguiente_urgente = 0;
  }
  // Login answers received: "ok", "mal" or "relleno" for each.
  const std::vector<std::string>& Logins(int direccion) { return estado_[direccion].logins; }

  // Gives the address the application state of a device, read from a
  // description file: from then on it answers the ASDUs of its services.
  bool CargaEquipo(int direccion, const std::string& path, std::string* error);
  // The address's device state, or none.
  Equipo* EquipoDe(int direccion);

  // Questions heard again (the same frame count bit as the last answered):
  // the primary did not get the answer and tried once more.
  int64_t Repetidas() const { return repetidas_; }

 private:
  struct Estado {
    int ultimo_fcb = 0;
    Bytes ultima_respuesta;
    std::deque<Bytes> cola;
    std::optional<Bytes> respuesta_fija;
    std::optional<Bytes> identidad;
    int tipo_clave = 0;
    bool clave_espacios = false;
    std::string clave;
    std::string usuario;
    bool autenticado = false;
    std::vector<std::string> logins;
    std::optional<Bytes> fin_envio;
    int esperado_envio = 1;
    bool envio_correcto = true;
    std::vector<Bytes> urgentes;
    std::size_t siguiente_urgente = 0;
    std::unique_ptr<Equipo> equipo;
    // A restart: it begins once the answers queued before it are polled,
    // keeps the link silent until `silencio_hasta`, then lets `dfc_reinicio`
    // confirmations carry DFC.
    bool reinicio_pendiente = false;
    int ms_reinicio = 0;
    int dfc_reinicio = 0;
    std::chrono::steady_clock::time_point silencio_hasta{};
    // Frames to it a restarting device still does not hear, on top of
    // `silencio_hasta`: a silence counted in the primary's tries, not in time.
    int tramas_sordo = 0;
    // Restarted by "reinicia" and no frame heard since.
    bool reiniciado = false;
  };
  void EmpiezaReinicio(Estado& e);
  Bytes Procesa(const Trama& t, Estado& e, Fallos* fallos);
  Bytes Login(const Trama& t, Estado& e);
  void PidePassword(const Trama& t, Estado& e);

  std::set<int> direcciones_;
  int64_t repetidas_ = 0;
  std::map<int, Estado> estado_;
};

// n messages of a multi-message answer: the 6-octet header, the numbering
// octet (1 to 127 and again from 1; bit 7 on all but the last) and `tam`
// octets of a pattern that depends on the message and the position.
std::vector<Bytes> MensajesMulti(const Bytes& cabecera, int n, int tam);
// The octet at position j of the payload of message i (from 1).
uint8_t OctetoPatron(int i, int j);

}  // namespace rele
