#pragma once
// The channel: opens, configures, writes, reads and closes one communication
// line of a live session (serial port, modem call, TCP, TCP with TLS). It is
// the only code that touches the line's file descriptor. All the state is in
// the channel block; the FT1.2 link layer is its only user for frames.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/DatosCom.h"
#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

// Opens the line of the block's kind; true when it is open. The flag has no
// effect. A serial or modem line that fails shows "Falla Apertura/Configuración
// Puerto".
bool AbreCanalCOM(DatosCom* datos, bool flag);
// Opens and configures the serial port (or dials the modem). In silent mode
// the system error is not shown.
bool AbrirConfigurarPuerto(DatosCom* datos, bool silencioso);
// Opens the block's serial port by its name, for this program alone: a port
// another program holds (its lock, whoever we are) is refused with
// `ultimo_error` EBUSY. Nothing is configured and nothing is shown.
bool AbrePuertoExclusivo(DatosCom* datos);
// Connects the TCP socket to `direccion_ip`:`puerto_tcp`.
bool AbrirConfigurarSocket(DatosCom* datos, bool silencioso);
// Closes the line and its reader thread; true when it is closed (or was),
// false when the socket could not be shut down or closed cleanly.
bool CierraCanalDeComunicaciones(DatosCom* datos);

// Where the line reaches its devices, from the block's own settings: its
// kind and end point (host and port of a network line, TLS or not; the
// serial device, by the node the port name stands for; the number a modem
// dials). Two blocks that reach the same devices give the same text,
// whatever installation they came from; blocks that reach others never do.
std::string ExtremoLinea(const DatosCom* datos);

// What the line showed as it was looked at before a frame, in the order it
// came: it opened again (`reapertura`), or what was dropped from it held a
// device's identification with a restart's cause (the device at `dir`
// restarted and said so between two frames). The link notes each in its
// table; the line notes nothing of the devices itself.
struct VistoEnLinea {
  bool reapertura = false;
  uint8_t dir = 0;
};
// The line, opened again when its far end closed it (a network line's
// closing is found by what is left to read, which is dropped); false when
// it cannot be. `para_trama`: a frame goes next, and the input of a serial
// line is emptied too (a network line's always is), so that nothing sent
// before it is taken for its answer. What it showed goes to `visto`.
bool AbreLineaSiCaida(DatosCom* datos, bool para_trama, std::vector<VistoEnLinea>* visto);
// Whether the line is closed now: its far end went away (a network line
// whose closing a read found, a serial port that failed) and nothing opened
// it again yet, or it was never opened.
bool LineaCerrada(const DatosCom* datos);
// Writes one message on the line as it stands: a closed line takes nothing.
// A frame's line was opened and its input emptied by AbreLineaSiCaida just
// before. True when every byte went out. The try number only travels with
// the lamp message.
bool EnviaMensajeCom(DatosCom* datos, const uint8_t* mensaje, int longitud, int intento, bool negociando);
// Receives one message into `buffer_rec`/`n_cars_rec`; `time_out` tells
// whether it failed.
void RecibeMensajeCom(DatosCom* datos, int intento);
// The same, without a question between: the message that came behind the
// last one received (what its read took of it first). Used to read past an
// answer that cannot be the one to the frame sent.
void SigueRecibiendoCom(DatosCom* datos, int intento);
// Whether a whole message came behind the one received, before any question
// after it: then the one received was not the answer to the last question.
bool MensajeDetras(const DatosCom* datos);
// The receives of polling mode.
void ObtenMensajeRedPolling(DatosCom* datos, bool negociando);
void ObtenMensajePuertoPolling(DatosCom* datos);

// True when the buffer starts with a complete FT1.2 message; garbage in front
// of a complete frame is dropped.
bool TramaFT12Completa(DatosCom* datos);
// True when the buffer holds a complete message of the line's framing: the
// prefixed message on a prefixed network line (or a bare frame there, which
// the link then refuses as an answer in the other framing), else an FT1.2
// message.
bool MensajeCompleto(DatosCom* datos);

// The deadline of one read of the TLS handshake: started (ms > 0) or
// stopped (0).
void InitTimer_negociando_encriptacion(uint32_t ms);
bool VencidoTimer_negociando_encriptacion();

// Apply the port settings and time-outs to an open port.
bool serie32_config_conexion(DatosCom* datos);
bool serie32_config_timers(DatosCom* datos);
