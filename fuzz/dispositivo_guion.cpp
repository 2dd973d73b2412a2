/*
 * Plays the device's end of a socket pair in step with the program's own clock readings, with no
 * thread and no real waiting. The constructor cuts the script into answers made of segments, hands
 * one socket to the channel block and installs the object as the clock. From then on AhoraMs
 * drives everything through Atiende, which takes questions, sends segments through Envia or moves
 * time on. BancoServicios clears the shared state before it builds that device, and undoes the
 * set-up when it is destroyed.
 */
#include "fuzz/dispositivo_guion.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "comms/CtlClave.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/segmentos_cp30.h"
#include "comms/servicios_enlace.h"
#include "comms/tramas_ft12.h"
#include "platform/cancel_source.h"
#include "platform/ui_host.h"

namespace {

constexpr uint64_t kSaltoMs = 3600 * 1000;
constexpr uint16_t kBitContinua = 0x8000;
constexpr uint16_t kBitRepara = 0x4000;
constexpr uint16_t kMascaraLongitud = 0x3FFF;
// Password prompts answered in one run: more than one identification asks.
constexpr int kClavesPorRun = 2 * MAX_PETICIONES_CLAVE;

// The host outlives each run, so answers left in its queue stay until the bench's destructor
// clears them.
platform::RecordingUiHost& Host() {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  return host;
}

}  // namespace

DispositivoGuion::DispositivoGuion(const uint8_t* guion, std::size_t n, DatosCom* datos, Linea linea) {
  std::size_t pos = 0;
  // A head of 05 C0 reads as 0xC005: same answer, mended, 5 bytes. A lone last byte is ignored,
  // and a first segment marked as continuing still opens an answer.
  while (n - pos >= 2) {
    const uint16_t cabecera = static_cast<uint16_t>(guion[pos] | (guion[pos + 1] << 8));
    pos += 2;
    const std::size_t longitud = std::min<std::size_t>(cabecera & kMascaraLongitud, n - pos);
    if ((cabecera & kBitContinua) == 0 || respuestas_.empty()) respuestas_.emplace_back();
    // Segments point into the input instead of copying it, so the script must outlive the device.
    respuestas_.back().push_back({guion + pos, longitud, (cabecera & kBitRepara) != 0});
    pos += longitud;
  }

  int par[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, par) != 0) return;
  dispositivo_ = par[1];
  prefijada_ = linea == Linea::TcpPrefijo;
  switch (linea) {
    case Linea::TcpTransparente:
    case Linea::TcpPrefijo:
      datos->tipo_de_Comunicacion = COM_LAN;
      datos->tipo_red = linea == Linea::TcpPrefijo ? LAN_USC_VANTOR : LAN_TRANSPARENTE;
      datos->t_mensaje_red = 1000;
      datos->hSock = par[0];
      break;
    case Linea::Serie:
      datos->tipo_de_Comunicacion = COM_RS232;
      datos->n_reintentos = 3;
      datos->t_entre_reintentos = 1000;
      datos->t_primer_caracter = 1000;
      datos->t_mensaje = 100;
      datos->hndl_port = par[0];
      break;
  }
  FijaRelojComms(this);
}

DispositivoGuion::~DispositivoGuion() {
  FijaRelojComms(nullptr);
  if (dispositivo_ >= 0) ::close(dispositivo_);
}

uint64_t DispositivoGuion::AhoraMs() {
  Atiende();
  return ahora_;
}

void DispositivoGuion::Espera(uint32_t ms) {
  ahora_ += ms;
}

void DispositivoGuion::Atiende() {
  if (dispositivo_ < 0) {
    ahora_ += kSaltoMs;
    return;
  }
  uint8_t pregunta[512];
  bool nueva = false;
  while (::recv(dispositivo_, pregunta, sizeof pregunta, MSG_DONTWAIT) > 0) nueva = true;
  // Everything waiting counts as one question, and segments left from the previous answer are
  // dropped. Past the end of the script the device stays silent.
  if (nueva) {
    actual_ = siguiente_ < respuestas_.size() ? &respuestas_[siguiente_++] : nullptr;
    segmento_ = 0;
  }
  int en_linea = 0;
  if (::ioctl(dispositivo_, SIOCOUTQ, &en_linea) == 0 && en_linea > 0) return;  // the program has yet to read it
  while (actual_ != nullptr && segmento_ < actual_->size()) {
    const Segmento& s = (*actual_)[segmento_++];
    // An empty segment or a failed send puts nothing on the line, so the next one is tried before
    // time jumps.
    if (Envia(s)) return;
  }
  ahora_ += kSaltoMs;
}

bool DispositivoGuion::Envia(const Segmento& s) {
  if (s.n == 0) return false;
  std::vector<uint8_t> b(s.bytes, s.bytes + s.n);
  if (s.repara) {
    const std::size_t inicio = prefijada_ ? TAM_PREFIJO_RED : 0;
    uint8_t* t = b.data() + inicio;
    const std::size_t resta = b.size() > inicio ? b.size() - inicio : 0;
    std::size_t longitud = 0;
    // With t[1] = 3 the sum covers t[4] to t[6] and goes in t[7], the end byte in t[8]. A frame
    // cut short of its stated length gets neither.
    if (resta >= 6 && t[0] == INICIO_TRAMA_VARIABLE) {
      t[2] = t[1];
      t[3] = INICIO_TRAMA_VARIABLE;
      longitud = std::min<std::size_t>(t[1] + 6u, resta);
      if (longitud == t[1] + 6u) {
        t[t[1] + 4] = SumaComprobacion(t + 4, t[1]);
        t[t[1] + 5] = FIN_TRAMA;
      }
    } else if (resta >= TAM_TRAMA_FIJA && t[0] == INICIO_TRAMA_FIJA) {
      t[3] = static_cast<uint8_t>(t[1] + t[2]);
      t[4] = FIN_TRAMA;
      longitud = TAM_TRAMA_FIJA;
    } else if (resta >= 1 && t[0] == CARACTER_SIMPLE) {
      longitud = 1;
    }
    // The length is at most 255 + 6 = 261, so two octets hold it; it is 0 when no known frame
    // start was found.
    if (prefijada_ && b.size() >= TAM_PREFIJO_RED) {
      b[6] = static_cast<uint8_t>(longitud & 0xFF);
      b[7] = static_cast<uint8_t>(longitud >> 8);
      b[8] = 0;
      b[9] = 0;
    }
  }
  return ::send(dispositivo_, b.data(), b.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
}

BancoServicios::BancoServicios(const uint8_t* datos, std::size_t n) {
  if (n < 2) return;
  servicio_ = datos[0];
  variante_ = datos[1] / 3;
  const auto linea = static_cast<DispositivoGuion::Linea>(datos[1] % 3);
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  IniciaRecepcionCP30();
  Mask_TOO_asdu66() = 0;
  envio_cancelado() = 0;
  platform::ResetCancel();
  platform::RecordingUiHost& host = Host();
  for (int i = 0; i < kClavesPorRun; ++i) host.QueuePasswordAnswer("usuario", "clave");
  equipo_.dir = 1;
  equipo_.p_ctl_clave = new CCtlClave();
  dispositivo_ = new DispositivoGuion(datos + 2, n - 2, &sesion_.datos_com, linea);
  valido_ = true;
}

// The channel closes while the scripted clock is still installed; deleting the device then removes
// that clock.
BancoServicios::~BancoServicios() {
  CierraCanalDeComunicaciones(&sesion_.datos_com);
  delete dispositivo_;
  delete equipo_.p_ctl_clave;
  Host().Clear();
}
