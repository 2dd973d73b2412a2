#pragma once
// The channel block: the settings and run-time state of one communication
// line (serial port, modem, LAN, LAN with TLS). It is embedded by value in the
// session record and in the installation record; the channel functions and
// the link layer take a pointer to it.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/enlace_debido.h"

// Channel kinds (`tipo_de_Comunicacion`).
enum TIPO_COMUNICACION : uint32_t {
  COM_RS232 = 0,
  COM_MODEM = 1,
  COM_LAN = 2,
  COM_LAN_TLS = 3,
};

// Network framing kinds (`tipo_red`): LAN_USC_VANTOR puts the 10-byte prefix in
// front of every frame; LAN_TRANSPARENTE sends the frames bare; LAN_TELNET is
// read from installation files but received as LAN_USC_VANTOR.
enum TIPO_RED : uint32_t {
  LAN_USC_VANTOR = 0,
  LAN_TRANSPARENTE = 1,
  LAN_TELNET = 2,
};

constexpr int TAM_BUFFER_REC = 8192;
constexpr int NUM_DIRECCIONES_ENLACE = NUM_DIRECCIONES_DEBIDAS;
constexpr int CANAL_CERRADO = -1;  // closed port or socket

class CLectorCanal;  // the reader thread of threads mode
class CContextoTls;  // the TLS session of a TLS line
class CCtlClave;     // the password cache of a device entry

constexpr int TAM_RUTA_TLS = 260;
constexpr int TAM_HUELLA_SHA256 = 65;  // 64 hexadecimal digits and the end

// A handle of the open line (port, socket, reader thread). It belongs to the
// block that opened it: a copy of the block starts closed and an assignment
// between blocks leaves the target's own line, so a line is never closed twice
// nor lost when the settings of an installation are copied into a session.
template <typename T>
class AsaLinea {
 public:
  constexpr explicit AsaLinea(T cerrada) : valor_(cerrada), cerrada_(cerrada) {}
  AsaLinea(const AsaLinea& otra) : valor_(otra.cerrada_), cerrada_(otra.cerrada_) {}
  AsaLinea& operator=(const AsaLinea&) { return *this; }
  AsaLinea& operator=(T valor) {
    valor_ = valor;
    return *this;
  }
  operator T() const { return valor_; }

 private:
  T valor_;
  T cerrada_;
};

struct DatosCom {
  uint32_t tipo_de_Comunicacion = COM_RS232;
  // What the link owes each address and is owed by it (FCB, polls for a
  // missing answer, answers dropped, exchanges to empty).
  EnlaceDebido debido;
  uint32_t ultimo_error = 0;                  // last errno of open, send or reader start
  uint8_t modo_hilos = 0;                     // 1 threads mode, else polling
  AsaLinea<CLectorCanal*> hndl_hilo{nullptr};
  uint32_t n_cars_rec = 0;
  uint8_t buffer_rec[TAM_BUFFER_REC] = {};
  uint8_t time_out = 0;  // set by a receive that failed or timed out
  // What came in the same read behind the message received: the start of
  // the next message, kept for a receive that goes on without a new
  // question; a send drops it, as it drops what came before its question.
  uint32_t n_resto_rec = 0;
  uint8_t resto_rec[TAM_BUFFER_REC] = {};

  AsaLinea<int> hndl_port{CANAL_CERRADO};  // serial port file descriptor
  char nombre_puerto[8] = {};
  uint32_t velocidad = 0;
  uint32_t bits_datos = 0;  // 8, or 4 for seven data bits
  uint32_t bits_stop = 0;   // 0 one stop bit, 2 two
  uint32_t paridad = 0;     // 0 none, 1 odd, 2 even
  uint8_t timers_defecto = 0;
  uint32_t t_primer_caracter = 0;  // ms allowed for the first character of an answer
  uint32_t t_mensaje = 0;          // ms allowed for the rest of an answer
  uint32_t t_entre_reintentos = 0;
  int32_t n_reintentos = 0;

  char telefono[32] = {};
  uint32_t id_linea_tapi = 0;
  char texto_linea[64] = {};
  uint32_t h_linea = 0;
  uint32_t h_llamada = 0;

  AsaLinea<int> hSock{CANAL_CERRADO};
  AsaLinea<CContextoTls*> contexto_tls{nullptr};
  uint32_t tipo_red = LAN_USC_VANTOR;
  int32_t t_mensaje_red = 0;  // ms allowed for a network answer
  uint32_t version_ip = 0;    // only IPv4 is used
  uint32_t direccion_ip = 0;  // first octet in the most significant byte
  uint16_t puerto_tcp = 0;
  uint8_t dfc = 0;
  uint32_t t_negociacion = 0;
  // The device whose questions go on the line now (the last one a command
  // or an identification named): its address and its entry's password
  // cache. A line that opens again under it resets its link and has it
  // identify before its next question. A copy of the block names none; the
  // entry's owner drops it before freeing the cache.
  AsaLinea<int> dir_en_linea{-1};
  AsaLinea<CCtlClave*> clave_en_linea{nullptr};

  // How a TLS line checks its server and which client certificate it shows,
  // from the side file of the installation. A pinned fingerprint, when
  // given, decides alone; else the server's chain is checked against the CA
  // file (the system's authorities when none) and must name the address.
  // Without a certificate file the line makes its own.
  char tls_fichero_ca[TAM_RUTA_TLS] = {};
  char tls_huella_sha256[TAM_HUELLA_SHA256] = {};  // lower-case hexadecimal
  char tls_certificado[TAM_RUTA_TLS] = {};
  char tls_clave_privada[TAM_RUTA_TLS] = {};
  // The installation file the settings came from (empty for a line of no
  // installation): a server the user trusts from the refusal message has its
  // fingerprint written into that installation's side file.
  char tls_instalacion[TAM_RUTA_TLS] = {};
  // Why that side file cannot be used (it is there but cannot be read, or
  // is no TLS settings file), in the user's words: the line then refuses to
  // open, saying so, rather than check its server as if nothing were
  // pinned. Empty when the side file was read or is missing.
  std::string tls_ajustes_fallo;
  // Set when a failed opening of the line was already told to the user with
  // its cause (a refused TLS server): no second, vaguer message follows.
  bool apertura_avisada = false;

  DatosCom() = default;
  DatosCom(const DatosCom&) = default;
  DatosCom& operator=(const DatosCom&) = default;
  // A block that goes away with its line open closes it, so that no reader
  // thread is left filling a buffer that no longer exists.
  ~DatosCom();
};

// True when the kind is one of the two network kinds.
inline bool EsCanalRed(const DatosCom* datos) {
  return datos->tipo_de_Comunicacion == COM_LAN || datos->tipo_de_Comunicacion == COM_LAN_TLS;
}

