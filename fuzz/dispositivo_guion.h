#pragma once
// A device played from a script of bytes, for the fuzz targets of the link
// and the application services. A socket pair stands for the line; the
// program's end goes in the channel block as its socket (bare or prefixed
// framing) or as its serial port, so every byte runs through the real
// receive, frame search, link and service code.
//
// The device lives on the communication clock: each time the program reads
// the clock, the device first takes the frames that came (each question
// moves it to the next answer of the script) and, when the line holds
// nothing, puts on it the next segment of the current answer. When the line
// is empty and the answer has no segment left, the clock jumps an hour ahead:
// a receive waiting for more ends at once, as on a silent line. Nothing waits
// on real time and the run repeats exactly.
//
// The script is a list of segments: two octets of head (least significant
// first), then the bytes. The head's low 14 bits are the length (cut to what
// remains); bit 15 set puts the segment on the line after the one before it,
// in the same answer, else it starts the next answer; bit 14 set has the
// device mend the frame at the segment's start (behind its prefix on a
// prefixed line): checksum, end byte and the prefix's length, so that a
// changed field still makes a valid frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "comms/reloj_comms.h"
#include "comms/sesiones.h"

class DispositivoGuion : public RelojComms {
 public:
  enum class Linea { TcpTransparente, TcpPrefijo, Serie };

  // Installs itself as the communication clock and puts the line in `datos`
  // (which then owns the program's end).
  DispositivoGuion(const uint8_t* guion, std::size_t n, DatosCom* datos, Linea linea);
  ~DispositivoGuion() override;
  DispositivoGuion(const DispositivoGuion&) = delete;
  DispositivoGuion& operator=(const DispositivoGuion&) = delete;

  uint64_t AhoraMs() override;
  void Espera(uint32_t ms) override;

 private:
  struct Segmento {
    const uint8_t* bytes;
    std::size_t n;
    bool repara;
  };
  void Atiende();
  bool Envia(const Segmento& s);

  std::vector<std::vector<Segmento>> respuestas_;
  std::size_t siguiente_ = 0;                    // the answer of the next question
  const std::vector<Segmento>* actual_ = nullptr;  // the answer under way
  std::size_t segmento_ = 0;                     // its next segment
  int dispositivo_ = -1;                         // the device's end of the line
  bool prefijada_ = false;
  uint64_t ahora_ = 1000000;
};

// What every service target does with its input: the first octet picks the
// service, the second the line (its value modulo 3) and a variant of the
// call (the value divided by 3); the rest is the device's script. The bench
// holds a live session with device 1 on that line, the link's and the
// services' process-wide state cleared, and a recording user-interface host
// that answers password prompts with a password.
class BancoServicios {
 public:
  BancoServicios(const uint8_t* datos, std::size_t n);
  ~BancoServicios();
  BancoServicios(const BancoServicios&) = delete;
  BancoServicios& operator=(const BancoServicios&) = delete;

  bool valido() const { return valido_; }
  int servicio() const { return servicio_; }
  int variante() const { return variante_; }
  SESION_INT* sesion() { return &sesion_; }
  PAR_EQ* equipo() { return &equipo_; }
  DatosCom* datos() { return &sesion_.datos_com; }

 private:
  bool valido_ = false;
  int servicio_ = 0;
  int variante_ = 0;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  DispositivoGuion* dispositivo_ = nullptr;
};
