#pragma once
// The link side of the devices behind the relay: one secondary station per
// address, with its frame-count bit, its last answer and its class 1 queue,
// and the faults the tests ask for.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tests/relay/rele_tramas.h"

namespace rele {

// Faults for the next answers, each a count of answers still to spoil.
struct Fallos {
  int silencio = 0;      // the answer is lost (the frame was processed)
  int checksum = 0;      // the answer's checksum is wrong
  int ocupado = 0;       // a user-data frame is refused with NACK busy
  int e5 = 0;            // a confirmation goes as the single character
  int dfc = 0;           // a confirmation carries the DFC bit
  int sin_datos = 0;     // a class 1 poll gets NACK no data even with data queued
  int sin_respuesta = 0;  // prefixed lines: the prefix says that no answer came
  int basura = 0;
  Bytes bytes_basura;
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
  std::size_t EnCola(int direccion) { return estado_[direccion].cola.size(); }

 private:
  struct Estado {
    int ultimo_fcb = 0;
    Bytes ultima_respuesta;
    std::deque<Bytes> cola;
    std::optional<Bytes> respuesta_fija;
  };
  Bytes Procesa(const Trama& t, Estado& e, Fallos* fallos);

  std::set<int> direcciones_;
  std::map<int, Estado> estado_;
};

}  // namespace rele
