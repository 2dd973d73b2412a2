// The test relay: answers like PROCOME 3.0 devices at link level, on loopback
// TCP (prefixed or bare frames, in clear or with TLS), on a pseudo-terminal,
// or behind a fake Hayes modem on a pseudo-terminal, and spoils its answers
// on request. Its arguments and commands are in kUso (setara_rele --help).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/read_regular.h"
#include "platform/serial_port.h"
#include "tests/relay/rele_dispositivo.h"
#include "tests/relay/rele_tramas.h"

using namespace rele;

namespace {

using Reloj = std::chrono::steady_clock;

// Printed on standard output by --help, which ends with 0, and on standard error behind an unknown
// argument, which ends with 2. A command added to Orden, or an argument added to main, needs its
// lines here too: nothing ties the two together.
constexpr const char kUso[] = R"(Usage:
  setara_rele [--tcp] [--prefijo|--transparente] [--direcciones 1,2]
              [--tls --cert <pem> --key <pem> [--pide-cliente] [--version-tls <v>]
                     [--nivel-seguridad <n>]]
  setara_rele --pty [--modem] [--direcciones 1]
  setara_rele --help

A test relay: it answers like PROCOME 3.0 devices on FT1.2 frames.
  --tcp            listen on a free TCP port of 127.0.0.1 (the default)
  --prefijo        frames behind the 10-byte prefix (the default)
  --transparente   bare frames
  --tls            TLS 1.2 or later on the TCP port, with the certificate
                   chain --cert and the key --key (PEM files)
  --pide-cliente   ask for a client certificate (any is taken, its name
                   logged, and how many certificates of its chain came)
  --version-tls    take only this TLS version: 1.0, 1.1, 1.2 or 1.3
  --nivel-seguridad  OpenSSL's security level, 0 to 5 (a device with a weak
                   key needs a low one to serve it)
  --pty            a pseudo-terminal instead of TCP, as a serial line: bare
                   frames at any speed
  --modem          a fake Hayes modem in front of the pseudo-terminal
  --direcciones    the link addresses that answer (1 by default)

It prints "LISTO tcp <port>" or "LISTO pty <path>", then reads one command
a line on its standard input and answers each with "OK" (or "ERROR ...");
it ends with "fin" or when its input closes. Without an "equipo" command an
address answers the link only. Commands:
  equipo <dir> <path>      the address answers as the device the file describes
                           (settings, values, records, files, logic, configurations,
                           ratios, synchrophasors, orders, clock, signal writes and a
                           disturbance record: lines perturbacion, perturbacion_canal,
                           perturbacion_marcas, perturbacion_fin; and the records it keeps
                           itself: lista_oscilos <123|228> <hex> (the list ASDU 123 or 228
                           is answered, with its first octet), oscilo_parte <number>
                           <cfg|dat|hdr> <hex> (the part a descriptor sent with INF 100
                           names, asked by ASDU 179 INF 100), oscilo_a229 <0|1> <length|->
                           <hex> (the part of ASDU 229, its length as announced),
                           oscilo_xum <hex> (the XUM-kind record an 8-octet request
                           with INF 100 gets), oscilo_puq <length|-> <hex> (the PUQ-kind
                           record of ASDU 179 INF 102, its length as announced));
                           for instance: equipo 1 data/rele/LPDF7200.txt; a line
                           reinicio <ms> <n> <setting> ... makes the device restart
                           when a settings change gives one of those settings another
                           value: once the answers queued before are polled, its link
                           is silent for ms milliseconds, then n confirmations carry
                           DFC
  reinicia <dir> <ms> <n> [identifica] [tramas <k>]
                           the device restarts at once, as one whose power failed:
                           what it had queued is lost, its link is silent for ms
                           milliseconds (with tramas, and deaf to the next k frames
                           to it, however long they take: a silence counted in the
                           primary's tries), then n confirmations carry DFC; it lost the
                           frame count bit too: it says its last answer again to the
                           next frame, which carries the other bit (for instance
                           "tras 0 120 1 reinicia 0 700 0": the poll for the order's
                           answer gets the order's confirmation again); with
                           identifica, its identification (ASDU 5, cause 5: a
                           restart) is queued for the first poll after it
  clase1 <dir> <hex>       queue an ASDU as class 1 data of the address (a reset of
                           the link empties the queue)
  respuesta <dir> <hex>    answer every class 1 poll with this ASDU when the queue is empty
                           ("respuesta <dir> -": no more)
  olvida <dir> <n>         the device drops the next n ASDUs of its queue, as one that
                           lost them (with "trasmensaje", the rest of an answer)
  silencio|checksum|ocupado|e5|dfc|sindatos|sinrespuesta|acd <n|siempre>
                           spoil the next n answers (siempre: every answer until
                           another count is given) that way (acd: class 1 data
                           said to wait even when none is queued)
  checksumdatos <n>        the next n answers that carry data (variable frames) get a
                           wrong checksum; confirmations and "no data" go out whole
  basura <hex> <n>         garbage in front of the next n answers
  crudo <hex> <n>          the next n answers go out as these bytes instead
  retardo <ms> <n>         the next n answers wait that long
  partir <n> [ms]          the next n answers go out a byte at a time, ms apart
  lineas <baud,...|todas> <1|2>
                           on the pseudo-terminal, only frames sent at one of these
                           speeds with this many stop bits are heard (the parity
                           is not kept by a pseudo-terminal); todas: any speed.
                           What is not heard is logged "RUIDO <baud> <stop> <hex>"
  velocidad <baud>         bytes in and out take the time of a line of that speed
                           (11 bits a byte), handed over as a UART's FIFO does, up
                           to 16 at a time when the last of them has crossed the
                           line; 0 ends the throttle
  cierra [ms]              close the current connection; with ms, the relay takes no
                           connection for that long (a connect is refused), as a
                           line whose far end is down for a while
  tras <dir> <typeid|reset> <k> <command>
                           once the device has taken k more requests of that TypeID
                           (a send of several messages when its last came), or k more
                           resets of its link, the command runs, before the answer to
                           that message goes out: for instance "tras 1 120 2 silencio
                           siempre" leaves the second change order from now
                           unconfirmed, and every answer after it
  trasmensaje <dir> <typeid> <k> <command>
                           the same, once the device has handed out k more class 1
                           messages of that TypeID, before the k-th goes out: for
                           instance "trasmensaje 1 72 2 retardo 3000 1" makes the
                           second message of the next events answer come late
  sintras                  drop every "tras" and "trasmensaje" command not yet run
  registro                 "TRAMA <hex>" or "MALA <hex>" for every message received since
                           the last registro, prefix included; "MODEM <command>" for
                           the modem's commands; "TLS ..." for the TLS sessions
  notas                    from now on registro also says "CONEXION" where a connection
                           was taken, and "REINICIO DICHO" where an answer carrying a
                           restarted device's identification (ASDU 5, cause 5) went out
                           whole and on time, and "IDENTIDAD <dir> <hex>" where an
                           address took another identification, among the messages
                           received
  contadores               "CONTADORES <octets in> <octets out> <messages in> <repeated>"
                           since the last contadores (whole messages, prefix included;
                           repeated: questions heard again, the link trying once more)
  tiempos                  "TIEMPOS <answers> <heard> <left> <late> <woken> <line> <messages>"
                           since the last tiempos: the answers whose last octet left,
                           and the sums of when their questions were heard (parsed,
                           the answer built), when that octet was handed to the line,
                           how late that was against the line's pace, when the relay
                           woke to read the question's last bytes, and the line time
                           it gave question and answer (microseconds of the monotonic
                           clock); and the messages received
  cola <dir>               the number of ASDUs still queued
  salida                   "SALIDA <n>": the answers (or parts of them) still to go
                           out on the line, a late one and those behind it
  identidad <dir> <hex>    the identification queued after each reset of the link
  clave <dir> <116|216> <ceros|espacios> <password> [<user>]
                           the device asks for this login after each reset
  logins <dir>             "LOGINS ok mal relleno ..." for the login answers received
  multi <dir> <n> <hex header> <size>
                           queue a multi-message answer of n messages
  urgente <dir> <n> <hex header> <size>
                           the multi-message answer to urgent requests
  finenvio <dir> <hex>     the answer queued after a well-numbered multi-message send
  modem conecta|ocupado|mudo|sinportadora
                           how the fake modem takes a call (conecta by default)
  fichero <dir> <inf> <hex>
                           the file of that information number (ASDU 179) becomes these octets
  rechazafichero <dir> <inf> [n]
                           the next n requests of that file get a negative acknowledgement
  tramasincro <dir> <value>...
                           the first floats of the next synchrophasor data frame, in
                           frame order (magnitude and angle of each phasor, FREQ,
                           DFREQ, analog values): numbers, nan, inf or -inf
  rechazacfgsincro <dir> [0|1]
                           the synchrophasor configuration request (ASDU 230 INF 5)
                           is answered empty (1, by default) or served again (0)
  rechaza <dir> <typeid> <code> [n] [cot]
                           the device refuses the next n requests of that TypeID with
                           the code (a TOO for sends, a CIN for orders and writes; for
                           a record request, ASDU 72, 75, 78 or 226, the cause of
                           transmission of an answer without records: 21, a negative
                           acknowledgement, fails the request; a settings read,
                           ASDU 67, is answered without its groups); a refused order or
                           table change (ASDU 120, 68) answers with the cause of
                           transmission cot when it is given and not 0
  negativo <dir> <typeid> [n]
                           the next n requests of that TypeID get no data: the device
                           confirms them and the polls find nothing (the link's negative
                           acknowledgement, which a record request takes as no records);
                           "silencio" leaves every request unanswered
  acorta <dir> <block> <n> the next answer to state block <block> (0 is the
                           profile's first INFOESTADOP30 line) lacks its last n octets
  ocupadoequipo <dir> <n>  the device is busy for its next n requests: it confirms
                           them and has no data for the polls
  tablaactiva <dir> <n>    the active table the device reports
  valorestado <dir> <acro> <hex>
                           the state element of that name takes these octets (its
                           type's size) in the state image the device answers, and
                           keeps them (a varying element varies no more)
  genera <dir> <typeid> <inf> <n>
                           n more records of that kind, pending: its records again in
                           turn, made-up octets of its size when it has none
  estado <dir> <query>     "ESTADO <hex>" or "ESTADO -": imagen <c> <t> <g> <u>,
                           pendiente <c> <t> <g> <u>, tabla, hora, fichero <inf>,
                           recibido <inf>, logica <inf>, configuracion <typeid> <inf>,
                           estados (the state image), relaciones, sincrofasores <inf>,
                           valores <typeid> <inf> <p>,
                           registros <typeid> <inf> (all), pendientes <typeid> <inf> (those no
                           pending selection gave yet); "ESTADO <text>" for seniales, ordenes

A record request is answered with the records its selection code chooses:
133 all, or with two time tags those between them; 132 every pending one, 130
the first and 131 the last pending one, each given once (data/rele/LPDF7200.txt).
A list order (ASDU 150 delete, 152 print) is answered (ASDU 151, 153) 208, or the code of
"rechaza" (204 to 207 with a time tag); 205 when a message's VSQ is not its
count of 10-octet entries. "estado <dir> ordenes" lists it as 150/<VSQs>.
  fin                      end
)";

// One piece of output and the moment from which it may leave. Pieces wait in Rele::salida, and
// EnviaPendiente looks only at the front one, so a late piece also holds back those behind it,
// even when their own time has passed.
struct Segmento {
  Reloj::time_point cuando;
  Bytes bytes;
  // On the last segment of an answer: when the relay woke to read its
  // question's last bytes, when it had heard it (the answer built), and the
  // time the line gave question and answer.
  Reloj::time_point despierto{};
  // Left at the clock's epoch, this marks a piece that ends no answer: the modem's texts and the
  // pieces of an answer before its last one. EnviaPendiente measures only pieces where it is set,
  // so an answer sent in five pieces counts once in "tiempos".
  Reloj::time_point oida{};
  Reloj::duration linea{};
};

// The whole state of the relay. main makes one and passes it by reference, and Bucle works on it
// from a single thread, so nothing here is locked; a called function may close the connection or
// empty the queue under its caller, which then has to look again.
struct Rele {
  bool tcp = true;
  bool prefijado = true;
  // The fake modem: commands until a call connects, then the link; "+++"
  // alone goes back to commands.
  bool modem = false;
  // Two separate facts: modem_datos says that bytes now go to the link and not to the command
  // interpreter, modem_llamada that a call is up. After "+++" the first is false and the second
  // still true, which is what lets ATO go back to the link.
  bool modem_datos = false;
  bool modem_llamada = false;
  bool modem_eco = true;
  // The modem command gathered so far; it becomes a command when its carriage return comes.
  std::string modem_linea;
  std::string modem_modo = "conecta";
  // TLS on the TCP connection.
  SSL_CTX* tls = nullptr;
  // Set only while a TLS connection is open. Reading and writing choose between TLS and plain
  // bytes by whether it is null, and CierraConexion frees it.
  SSL* ssl = nullptr;
  bool pide_cliente = false;
  int version_tls = 0;  // the only version taken; 0: 1.2 and later
  int nivel_seguridad = -1;  // OpenSSL's security level; -1: its default
  // -1 while nothing listens: on a pseudo-terminal, or while a "cierra <ms>" lasts.
  int escucha = -1;
  // 0 until the first bind, which lets the system pick a free port; the number it picked is kept
  // here, so that AbreEscucha takes the same port when the line comes back.
  uint16_t puerto_escucha = 0;
  // "cierra <ms>": until then no connection is taken (nothing listens).
  Reloj::time_point caida_hasta{};
  int conexion = -1;  // the connection, or the pseudo-terminal's master end
  platform::PseudoTerminal pty;
  Troceador troceador{true};
  Dispositivos dispositivos{{1}};
  Fallos fallos;
  // Pieces in the order they must leave. CierraConexion empties it, so that an answer to one
  // connection does not reach the next.
  std::deque<Segmento> salida;
  std::vector<std::string> registro;
  bool notas = false;  // "notas": connections and restarts said in the registro
  // 0 means no throttle. TiempoBytes divides by this value, so Envia tests it before calling.
  uint32_t baudios = 0;
  // "lineas": on the pseudo-terminal only these speeds and stop bits are
  // heard; empty, any.
  std::vector<uint32_t> velocidades_linea;
  int stop_linea = 1;
  // What crossed the line since the last "contadores": octets of whole
  // messages each way, and the messages received (one exchange each).
  uint64_t octetos_recibidos = 0;
  uint64_t octetos_enviados = 0;
  uint64_t intercambios = 0;
  // The relay's repeated questions at the last "contadores".
  int64_t repetidas_contadas = 0;
  // Since the last "tiempos": answers whose last octet left, the sums of
  // when their questions were heard, of when that octet was handed to the
  // line, of how late that was, of when the relay woke to read the
  // questions and of the line time given them (microseconds of the
  // monotonic clock); and the messages received.
  int64_t respuestas_medidas = 0;
  int64_t suma_oidas_us = 0;
  int64_t suma_salidas_us = 0;
  int64_t suma_retrasos_us = 0;
  int64_t suma_despiertos_us = 0;
  int64_t suma_lineas_us = 0;
  int64_t mensajes_medidos = 0;
  // When the relay last woke with bytes to read.
  Reloj::time_point despierto{};
  // Bytes of standard input not yet run as commands; after each round of Bucle it holds at most an
  // unfinished line.
  std::string linea_orden;
  bool fin = false;
  // "tras": a command that runs once an address's device has taken a count
  // of requests of a TypeID.
  struct Disparo {
    int direccion = 0;
    int tipo = 0;
    // An absolute count, not what is left to wait for: the device's count when the command was
    // given, plus k. With 5 requests of the type already taken, "tras 1 120 2 ..." stores 7 and
    // runs when the device has taken its seventh.
    int64_t cuenta = 0;
    bool mensajes = false;  // counts class 1 messages handed out, not requests
    std::string orden;
  };
  std::vector<Disparo> disparos;
};

// The answers of a command that "tras" runs go nowhere: the one who gave it
// had its "OK" then.
bool& Callado() {
  // One flag for the whole process: DisparaOrdenes raises it around Orden, and Responde reads it.
  // It must be lowered again after each such run, or the commands from standard input would lose
  // their answers as well.
  static bool callado = false;
  return callado;
}

// A throttled line hands its bytes over as a UART does, a receive FIFO's
// worth at a time, each piece when its last byte has crossed the line: the
// far end is woken a few times a frame, not once a byte.
constexpr std::size_t kFifoUart = 16;

Reloj::duration TiempoBytes(uint32_t baudios, std::size_t n) {
  // Multiplied before dividing, in long long, so that little is lost to rounding: 16 bytes at 9600
  // baud give 16 * 11 * 1000000 / 9600 = 18333 microseconds. A speed of 0 must not get here.
  return std::chrono::microseconds(static_cast<long long>(n) * 11 * 1000000 / baudios);
}

// Flushed line by line because standard output is fully buffered when it is a pipe: whoever reads
// the "OK" would otherwise wait for it without end. It returns nothing, which is why Orden can
// write "return Responde(...)" to answer and leave at once.
void Responde(const std::string& texto) {
  if (Callado()) return;
  std::string linea = texto + "\n";
  std::fwrite(linea.data(), 1, linea.size(), stdout);
  std::fflush(stdout);
}

// Drops the connection and what belonged to it. On a pseudo-terminal the descriptor stays open,
// since there is no other to accept, and only the buffers are emptied. Callers up the stack
// (Recibe, LeeTls) must check afterwards whether their connection or session is still there.
void CierraConexion(Rele& r) {
  if (r.ssl != nullptr) {
    SSL_free(r.ssl);
    r.ssl = nullptr;
  }
  if (r.tcp && r.conexion >= 0) {
    ::close(r.conexion);
    r.conexion = -1;
  }
  // Half a frame left from the old connection would otherwise be joined to the first bytes of the
  // next one.
  r.troceador.Vacia();
  r.salida.clear();
}

// Puts an answer on its way, with the faults of transit.
// Whether an answer carries a restarted device's identification.
bool DiceReinicio(const Bytes& respuesta) {
  // Looks at the bare frame, before any prefix is put on: a variable frame starts 68 L L 68, then
  // control and address, so octet 6 is the TypeID, 7 the VSQ and 8 the cause of transmission. The
  // size test comes first so that octet 8 exists.
  return respuesta.size() > 8 && respuesta[0] == 0x68 && respuesta[6] == 5 && respuesta[8] == 5;
}

// Takes the answer through the faults in a fixed order: silence, checksum, prefix, raw bytes,
// garbage, delay, then the line's pace. Each step works on what the one before left, and each
// fault takes one from its own count only when it is applied. bytes_pregunta is the length of the
// question, whose time on the line is charged here too.
void Envia(Rele& r, Bytes respuesta, std::size_t bytes_pregunta) {
  Fallos& f = r.fallos;
  // Said only where it goes out untouched, not late and behind nothing late.
  if (r.notas && DiceReinicio(respuesta) && f.silencio == 0 && f.checksum == 0 && f.checksum_datos == 0 &&
      !(r.prefijado && f.sin_respuesta > 0) && f.crudo == 0 && f.basura == 0 && f.retardo == 0 &&
      (r.salida.empty() || r.salida.back().cuando <= Reloj::now())) {
    r.registro.push_back("REINICIO DICHO");
  }
  // A silenced answer uses up no other fault. With "silencio 1" and "checksum 1" both set, the
  // first answer vanishes and the second goes out with the wrong checksum.
  if (f.silencio > 0) {
    --f.silencio;
    return;
  }
  // Done before the prefix goes on, while the checksum is still the second octet from the end,
  // ahead of the closing 16. The shortest frame with a checksum has 5 octets, so a lone E5 passes
  // whole and leaves the count for a later answer. Flipping all eight bits guarantees a different
  // value.
  if (f.checksum > 0 && respuesta.size() >= 5) {
    --f.checksum;
    respuesta[respuesta.size() - 2] ^= 0xFF;
  } else if (f.checksum_datos > 0 && respuesta.size() >= 5 && respuesta[0] == 0x68) {
    // Reached only when the plain "checksum" fault did not touch this answer: were both applied,
    // the two flips would cancel out and the checksum would be right again.
    --f.checksum_datos;
    respuesta[respuesta.size() - 2] ^= 0xFF;
  }
  if (r.prefijado) {
    // The frame is thrown away and a prefix with no frame behind it goes out, with another code.
    // Bare frames have no prefix to say this with, so there the count is not used up here.
    if (f.sin_respuesta > 0) {
      --f.sin_respuesta;
      respuesta = ConPrefijo({}, 0xFFFE);
    } else {
      respuesta = ConPrefijo(respuesta, 0x0000);
    }
  }
  // The given bytes take the place of the frame and of its prefix, so on a prefixed line they have
  // to bring their own if one is wanted.
  if (f.crudo > 0) {
    --f.crudo;
    respuesta = f.bytes_crudo;
  }
  // Comes after the prefix and after "crudo", so the garbage is the first thing on the line
  // whatever follows it.
  if (f.basura > 0) {
    --f.basura;
    respuesta.insert(respuesta.begin(), f.bytes_basura.begin(), f.bytes_basura.end());
  }
  // Counted when the answer is queued, in its final form with prefix and garbage. A silenced
  // answer adds nothing, and one dropped later by a closed connection has already been counted.
  r.octetos_enviados += respuesta.size();
  const Reloj::time_point oida = Reloj::now();
  Reloj::time_point cuando = oida;
  Reloj::duration linea{};
  // Noted now because the bytes may be moved away below. An empty answer can queue no piece at
  // all, and then the back of the queue would be another answer's piece, or the queue would have
  // no back.
  const bool vacia = respuesta.empty();
  // Only this answer gets the delay, but the queue leaves in order, so an answer queued behind it
  // waits as well.
  if (f.retardo > 0) {
    --f.retardo;
    cuando += std::chrono::milliseconds(f.ms_retardo);
  }
  if (r.baudios > 0) {
    // The question took its time to come in; each byte of the answer takes
    // its time to go out.
    cuando += TiempoBytes(r.baudios, bytes_pregunta);
    linea += TiempoBytes(r.baudios, bytes_pregunta);
    // The line carries one thing at a time: when earlier pieces are still to leave, this answer
    // starts after the last of them, so that two answers do not share the same stretch of line
    // time.
    if (!r.salida.empty() && r.salida.back().cuando > cuando) cuando = r.salida.back().cuando;
    // Each piece is due when its last byte has crossed. At 9600 baud, a question of 20 bytes takes
    // 22916 microseconds and an answer of 20 goes as 16 and 4 bytes: the first piece leaves 41249
    // microseconds after the question was heard, the second 4583 later, at 45832.
    for (std::size_t i = 0; i < respuesta.size(); i += kFifoUart) {
      const std::size_t n = std::min(kFifoUart, respuesta.size() - i);
      cuando += TiempoBytes(r.baudios, n);
      linea += TiempoBytes(r.baudios, n);
      r.salida.push_back({cuando, Bytes(respuesta.begin() + static_cast<std::ptrdiff_t>(i),
                                        respuesta.begin() + static_cast<std::ptrdiff_t>(i + n))});
    }
  } else if (f.partir > 0) {
    // Used, and counted down, only when no line speed is set: the throttle has its own way of
    // cutting an answer up. With "partir 1 5" an answer of three bytes leaves at 0, 5 and 10
    // milliseconds.
    --f.partir;
    for (uint8_t b : respuesta) {
      r.salida.push_back({cuando, {b}});
      cuando += std::chrono::milliseconds(f.ms_partir);
    }
  } else {
    r.salida.push_back({cuando, std::move(respuesta)});
  }
  if (!vacia) {
    // Only the last piece carries the times, since an answer counts as gone when its last octet
    // leaves.
    Segmento& ultimo = r.salida.back();
    ultimo.despierto = r.despierto;
    ultimo.oida = oida;
    ultimo.linea = linea;
  }
}

// Counted from the clock's own epoch, so single values mean little; differences between sums do.
// The sum of departures less the sum of hearings, divided by the number of answers, is the mean
// time to answer.
int64_t Microsegundos(Reloj::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The last octet of an answer has left: it was handed to the line at
// `entrega`, taken before the write, since the far end may read it before
// the write returns.
void AnotaSalida(Rele& r, const Segmento& s, Reloj::time_point entrega) {
  // Keeps sums and a count rather than a list, so its cost does not grow with the length of a
  // test. The lateness is not negative, because EnviaPendiente takes only pieces whose time has
  // come.
  ++r.respuestas_medidas;
  r.suma_oidas_us += Microsegundos(s.oida);
  r.suma_salidas_us += Microsegundos(entrega);
  r.suma_retrasos_us += std::chrono::duration_cast<std::chrono::microseconds>(entrega - s.cuando).count();
  r.suma_despiertos_us += Microsegundos(s.despierto);
  r.suma_lineas_us += std::chrono::duration_cast<std::chrono::microseconds>(s.linea).count();
}

// The speed and stop bits the far end set on the pseudo-terminal (the
// master reads the slave's settings); 0 when they cannot be read.
std::pair<uint32_t, int> LineaPty(const Rele& r) {
  termios t{};
  if (::tcgetattr(r.conexion, &t) != 0) return {0, 0};
  static const std::pair<speed_t, uint32_t> kVelocidades[] = {
      {B300, 300},     {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
      {B9600, 9600},   {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
  };
  // Stays 0 for a speed outside the table. As "lineas" takes only speeds above 0, a speed that is
  // not known here matches no list, and Recibe treats its bytes as noise.
  uint32_t baudios = 0;
  for (const auto& [codigo, v] : kVelocidades) {
    if (::cfgetospeed(&t) == codigo) baudios = v;
  }
  return {baudios, (t.c_cflag & CSTOPB) != 0 ? 2 : 1};
}

void Orden(Rele& r, const std::string& linea);

// Runs the "tras" commands whose count the devices have reached; true when
// one ran.
bool DisparaOrdenes(Rele& r) {
  bool alguna = false;
  // The index does not move after a command has run, because erasing it brought the next one to
  // the same place. The size is read again on each turn, since the command itself may add to the
  // list ("tras") or empty it ("sintras").
  for (std::size_t i = 0; i < r.disparos.size();) {
    // A copy, not a reference: the erase below destroys the element before its command is run.
    const Rele::Disparo d = r.disparos[i];
    Equipo* equipo = r.dispositivos.EquipoDe(d.direccion);
    // A command whose address has no device now is kept waiting, not dropped.
    if (equipo == nullptr || (d.mensajes ? equipo->Entregados(d.tipo) : equipo->Atendidas(d.tipo)) < d.cuenta) {
      ++i;
      continue;
    }
    // Taken off the list before it runs, so that it runs once and does not meet itself in the
    // list.
    r.disparos.erase(r.disparos.begin() + static_cast<std::ptrdiff_t>(i));
    Callado() = true;
    Orden(r, d.orden);
    Callado() = false;
    alguna = true;
  }
  return alguna;
}

// The way from raw bytes to answers. One read may bring part of a frame or several frames: the
// splitter keeps what is incomplete until the next call, and each whole message is logged, handed
// to the devices and answered in turn.
void Recibe(Rele& r, const uint8_t* p, std::size_t n) {
  if (!r.tcp && !r.velocidades_linea.empty()) {
    // Bytes sent with other line settings are noise to the device.
    const auto [baudios, stop] = LineaPty(r);
    // When the settings cannot be read LineaPty gives 0 stop bits, which equals neither 1 nor 2,
    // so the bytes count as noise.
    bool vale = stop == r.stop_linea;
    if (vale) {
      vale = std::find(r.velocidades_linea.begin(), r.velocidades_linea.end(), baudios) != r.velocidades_linea.end();
    }
    if (!vale) {
      r.registro.push_back("RUIDO " + std::to_string(baudios) + " " + std::to_string(stop) + " " +
                           AHex(p, n));
      // Noise also breaks a frame that was coming in: the part heard before it must not be
      // completed by bytes that come later at the right speed.
      r.troceador.Vacia();
      return;
    }
  }
  r.troceador.Anade(p, n);
  Trama t;
  while (r.troceador.Siguiente(&t)) {
    // A message that cannot be read as a frame is logged under another word but is still counted
    // and passed to the devices, which decide whether it gets an answer.
    r.registro.push_back((t.tipo == Trama::MALA ? "MALA " : "TRAMA ") + AHex(t.mensaje));
    r.octetos_recibidos += t.mensaje.size();
    ++r.intercambios;
    ++r.mensajes_medidos;
    // The order of these steps matters. Atiende builds the answer and moves the devices' counts;
    // only then can a "tras" command see its count reached, and as the answer has not gone through
    // Envia yet, a fault set by that command already spoils this answer.
    std::optional<Bytes> respuesta = r.dispositivos.Atiende(t, &r.fallos);
    if (DisparaOrdenes(r) && r.tcp && r.conexion < 0) return;  // the command closed the connection
    // No value means that the devices stay silent, and nothing is queued.
    if (respuesta) Envia(r, std::move(*respuesta), t.mensaje.size());
  }
}

// Text of the modem itself. It skips Envia, so it gets no faults, no prefix and no line pace, and
// is not in the octet counts; its hearing time stays unset, which keeps it out of "tiempos".
void EnviaTexto(Rele& r, const std::string& texto) {
  r.salida.push_back({Reloj::now(), Bytes(texto.begin(), texto.end())});
}

void ResultadoModem(Rele& r, const char* texto) {
  EnviaTexto(r, std::string("\r\n") + texto + "\r\n");
}

// Runs one command of the fake modem. It compares the whole line, save for the number behind ATD,
// so joined commands such as ATE0V1 get ERROR. It is called only in command mode: once a call is
// connected, bytes go to the link.
void OrdenModem(Rele& r, std::string linea) {
  // The cast to unsigned char is needed because toupper is not defined for negative values, which
  // a plain char above 127 may give.
  for (char& c : linea) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (linea.empty()) return;
  r.registro.push_back("MODEM " + linea);
  // Logged before this test: a mute modem hears the command, and the registro shows it, but
  // neither a result nor a change of state follows.
  if (r.modem_modo == "mudo") return;
  if (linea == "ATZ") {
    r.modem_eco = true;
    ResultadoModem(r, "OK");
  } else if (linea == "ATE0" || linea == "ATE1") {
    r.modem_eco = linea == "ATE1";
    ResultadoModem(r, "OK");
  } else if (linea.rfind("ATD", 0) == 0) {
    if (r.modem_modo == "conecta") {
      ResultadoModem(r, "CONNECT 9600");
      // From the next read on, bytes go to Recibe. The CONNECT text was queued first, so it
      // reaches the far end before any answer of the link.
      r.modem_datos = true;
      r.modem_llamada = true;
      // The link starts on a frame boundary with each call, without leftovers of an earlier one.
      r.troceador.Vacia();
    } else if (r.modem_modo == "ocupado") {
      ResultadoModem(r, "BUSY");
    }
    // sinportadora: the call never connects and the modem says nothing
  } else if (linea == "ATH" || linea == "ATH0") {
    r.modem_llamada = false;
    ResultadoModem(r, "OK");
  } else if (linea == "ATO") {
    // Goes back to a call left with "+++"; after ATH, or before any ATD that connected, there is
    // none to go back to.
    if (r.modem_llamada) {
      ResultadoModem(r, "CONNECT 9600");
      r.modem_datos = true;
    } else {
      ResultadoModem(r, "NO CARRIER");
    }
  } else {
    ResultadoModem(r, "ERROR");
  }
}

void Recibe(Rele& r, const uint8_t* p, std::size_t n);

void RecibeModem(Rele& r, const uint8_t* p, std::size_t n) {
  if (r.modem_datos) {
    // The escape comes alone, between two silences.
    if (n == 3 && p[0] == '+' && p[1] == '+' && p[2] == '+') {
      // Taken as the escape only when a read brings these three bytes and nothing else; inside a
      // longer read they are data and go to the link.
      r.registro.push_back("MODEM +++");
      r.modem_datos = false;
      if (r.modem_modo != "mudo") ResultadoModem(r, "OK");
      return;
    }
    Recibe(r, p, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = static_cast<char>(p[i]);
    // Looked at for each character, and before the command runs: "ATE0" is still echoed whole, its
    // carriage return included, and the echo stops with the next character.
    if (r.modem_eco && r.modem_modo != "mudo") EnviaTexto(r, std::string(1, c));
    if (c == '\r') {
      // Copied and cleared before the command runs, so that the next character starts a new line
      // whatever the command does.
      const std::string linea = r.modem_linea;
      r.modem_linea.clear();
      OrdenModem(r, linea);
    } else if (c != '\n' && r.modem_linea.size() < 256) {
      // Line feeds are skipped, so a line ended by CR LF is one command. Past 256 characters the
      // rest is dropped until the carriage return.
      r.modem_linea += c;
    }
  }
}

bool LeeEntero(std::istringstream& in, int* v) {
  // At the end of the line *v keeps its value, which is how optional arguments keep their
  // defaults. Text that is no number puts 0 there and leaves the stream failed, so the reads after
  // it fail as well until the stream is cleared.
  return static_cast<bool>(in >> *v);
}

// Runs one command, from standard input or from a "tras". A branch that finds a wrong argument
// answers ERROR and returns, one with an answer of its own returns with that, and the others fall
// through to the "OK" at the end: a reader can wait for that last line.
void Orden(Rele& r, const std::string& linea) {
  std::istringstream in(linea);
  std::string orden;
  in >> orden;
  // Where the arguments begin. The test for "respuesta <dir> -" just below reads them to find out,
  // and the branch that takes the hex form comes back to this place.
  const std::streampos tras_orden = in.tellg();
  int n = 0;
  int dir = 0;
  std::string hex;
  Bytes bytes;
  Fallos& f = r.fallos;
  if (orden == "respuesta" && LeeEntero(in, &dir) && (in >> hex) && hex == "-" && !(in >> hex)) {
    r.dispositivos.SinRespuestaFija(dir);
  } else if (orden == "reinicia") {
    int ms = 0;
    if (!LeeEntero(in, &dir) || !LeeEntero(in, &ms) || !LeeEntero(in, &n) || ms < 0 || n < 0) {
      return Responde("ERROR " + linea);
    }
    bool identifica = false;
    int tramas = 0;
    std::string palabra;
    // The two options are optional but come in this order. For "tramas 3", palabra is "tramas",
    // identifica stays false and tramas becomes 3.
    if (in >> palabra) {
      identifica = palabra == "identifica";
      // A read that meets the end of the line leaves the string as it was, so "identifica" has to
      // be cleared by hand, or the check for leftover words below would refuse it.
      if (identifica && !(in >> palabra)) palabra.clear();
    }
    if (palabra == "tramas") {
      if (!LeeEntero(in, &tramas) || tramas < 0) return Responde("ERROR " + linea);
      palabra.clear();
    }
    if (!palabra.empty() || (in >> palabra)) return Responde("ERROR " + linea);
    r.dispositivos.Reinicia(dir, ms, n, identifica, tramas);
  } else if (orden == "olvida") {
    // A negative count is refused here because the cast to an unsigned size would turn it into a
    // huge one.
    if (!LeeEntero(in, &dir) || !LeeEntero(in, &n) || n < 0) return Responde("ERROR " + linea);
    r.dispositivos.Olvida(dir, static_cast<std::size_t>(n));
  } else if (orden == "clase1" || orden == "respuesta") {
    // Cleared first, since a stream that has failed does not seek; the first test of the chain may
    // have left it so.
    in.clear();
    in.seekg(tras_orden);
    if (!LeeEntero(in, &dir) || !std::getline(in, hex) || !DeHex(hex, &bytes)) return Responde("ERROR " + linea);
    if (orden == "clase1") {
      r.dispositivos.EncolaClase1(dir, bytes);
    } else {
      r.dispositivos.RespuestaFija(dir, bytes);
    }
  } else if (orden == "silencio" || orden == "checksum" || orden == "ocupado" || orden == "e5" || orden == "dfc" ||
             orden == "sindatos" || orden == "sinrespuesta" || orden == "acd" || orden == "checksumdatos") {
    // "siempre": every answer from now on, until a count replaces it.
    std::string cuenta;
    if (!(in >> cuenta)) return Responde("ERROR " + linea);
    if (cuenta == "siempre") {
      // Not a special value for the code that counts faults: it is counted down like any other,
      // from a number no test will exhaust. "silencio 0" ends it.
      n = std::numeric_limits<int>::max();
    } else {
      std::istringstream cifras(cuenta);
      if (!LeeEntero(cifras, &n)) return Responde("ERROR " + linea);
    }
    // The last choice has no test of its own: it is "sinrespuesta" because the condition above
    // lets in no other name. A new fault needs its name in both places, or its count would land
    // there.
    int* contador = orden == "silencio"   ? &f.silencio
                    : orden == "checksum" ? &f.checksum
                    : orden == "ocupado"  ? &f.ocupado
                    : orden == "e5"       ? &f.e5
                    : orden == "dfc"      ? &f.dfc
                    : orden == "sindatos" ? &f.sin_datos
                    : orden == "acd"      ? &f.acd
                    : orden == "checksumdatos" ? &f.checksum_datos
                                          : &f.sin_respuesta;
    *contador = n;
  } else if (orden == "basura" || orden == "crudo") {
    // The hex is a single word here, as a number follows it; "clase1" and the others that end in
    // hex take the rest of the line instead.
    if (!(in >> hex) || !DeHex(hex, &bytes) || !LeeEntero(in, &n)) return Responde("ERROR " + linea);
    (orden == "basura" ? f.bytes_basura : f.bytes_crudo) = bytes;
    (orden == "basura" ? f.basura : f.crudo) = n;
  } else if (orden == "retardo") {
    if (!LeeEntero(in, &f.ms_retardo) || !LeeEntero(in, &n)) return Responde("ERROR " + linea);
    f.retardo = n;
  } else if (orden == "partir") {
    if (!LeeEntero(in, &n)) return Responde("ERROR " + linea);
    f.partir = n;
    int ms = 1;
    // Without ms, the pause of the last "partir" that gave one stays in use.
    if (LeeEntero(in, &ms)) f.ms_partir = ms;
  } else if (orden == "velocidad") {
    if (!LeeEntero(in, &n) || n < 0) return Responde("ERROR " + linea);
    r.baudios = static_cast<uint32_t>(n);
  } else if (orden == "lineas") {
    std::string lista;
    int stop = 0;
    if (!(in >> lista) || !LeeEntero(in, &stop) || (stop != 1 && stop != 2)) return Responde("ERROR " + linea);
    // Filled apart and put in place only when the whole list has been read, so that an ERROR
    // leaves the former filter as it was. With "todas" it stays empty, and Recibe then checks
    // neither speed nor stop bits.
    std::vector<uint32_t> velocidades;
    if (lista != "todas") {
      std::istringstream partes(lista);
      std::string v;
      while (std::getline(partes, v, ',')) {
        std::istringstream cifras(v);
        int baudios = 0;
        if (!LeeEntero(cifras, &baudios) || baudios <= 0) return Responde("ERROR " + linea);
        velocidades.push_back(static_cast<uint32_t>(baudios));
      }
    }
    r.velocidades_linea = velocidades;
    r.stop_linea = stop;
  } else if (orden == "cierra") {
    CierraConexion(r);
    int ms = 0;
    if (in >> ms) {
      if (ms < 0 || !r.tcp) return Responde("ERROR " + linea);
      // Down for a while: nothing listens, a connect is refused.
      if (ms > 0 && r.escucha >= 0) {
        ::close(r.escucha);
        r.escucha = -1;
        // Bucle opens the port again at this time. While the line is already down, another "cierra
        // <ms>" does not come here, so the first time stands.
        r.caida_hasta = Reloj::now() + std::chrono::milliseconds(ms);
      }
    }
  } else if (orden == "sintras") {
    r.disparos.clear();
  } else if (orden == "tras" || orden == "trasmensaje") {
    Rele::Disparo d;
    d.mensajes = orden == "trasmensaje";
    int k = 0;
    std::string tipo;
    // The rest of the line is kept as the command to run, unread until then. The space in front of
    // it does no harm, as Orden skips it when it reads the first word.
    if (!LeeEntero(in, &d.direccion) || !(in >> tipo) || !LeeEntero(in, &k) || k <= 0 ||
        !std::getline(in, d.orden)) {
      return Responde("ERROR " + linea);
    }
    if (tipo == "reset" && !d.mensajes) {
      d.tipo = Equipo::kTipoReset;
    } else {
      std::istringstream numero(tipo);
      if (!LeeEntero(numero, &d.tipo)) return Responde("ERROR " + linea);
    }
    Equipo* equipo = r.dispositivos.EquipoDe(d.direccion);
    if (equipo == nullptr) return Responde("ERROR " + linea);
    // The count is taken from the device at this moment, which is why the address must already
    // have its "equipo" command.
    d.cuenta = (d.mensajes ? equipo->Entregados(d.tipo) : equipo->Atendidas(d.tipo)) + k;
    r.disparos.push_back(d);
  } else if (orden == "notas") {
    r.notas = true;
  } else if (orden == "registro") {
    for (const std::string& l : r.registro) Responde(l);
    r.registro.clear();
  } else if (orden == "contadores") {
    // The devices' own count only grows, so the figure told is the difference from the last time:
    // 7 now and 4 then gives 3.
    const int64_t repetidas = r.dispositivos.Repetidas();
    const std::string texto = "CONTADORES " + std::to_string(r.octetos_recibidos) + " " +
                              std::to_string(r.octetos_enviados) + " " + std::to_string(r.intercambios) + " " +
                              std::to_string(repetidas - r.repetidas_contadas);
    r.octetos_recibidos = r.octetos_enviados = r.intercambios = 0;
    r.repetidas_contadas = repetidas;
    return Responde(texto);
  } else if (orden == "tiempos") {
    const std::string texto = "TIEMPOS " + std::to_string(r.respuestas_medidas) + " " +
                              std::to_string(r.suma_oidas_us) + " " + std::to_string(r.suma_salidas_us) + " " +
                              std::to_string(r.suma_retrasos_us) + " " + std::to_string(r.suma_despiertos_us) + " " +
                              std::to_string(r.suma_lineas_us) + " " + std::to_string(r.mensajes_medidos);
    // The sums and the number of answers go to 0 together, as a mean needs both to cover the same
    // answers.
    r.respuestas_medidas = r.suma_oidas_us = r.suma_salidas_us = r.suma_retrasos_us = 0;
    r.suma_despiertos_us = r.suma_lineas_us = r.mensajes_medidos = 0;
    return Responde(texto);
  } else if (orden == "salida") {
    return Responde("SALIDA " + std::to_string(r.salida.size()));
  } else if (orden == "cola") {
    if (!LeeEntero(in, &dir)) return Responde("ERROR " + linea);
    return Responde("COLA " + std::to_string(r.dispositivos.EnCola(dir)));
  } else if (orden == "identidad" || orden == "finenvio") {
    if (!LeeEntero(in, &dir) || !std::getline(in, hex) || !DeHex(hex, &bytes)) return Responde("ERROR " + linea);
    if (orden == "identidad") {
      r.dispositivos.Identidad(dir, bytes);
      if (r.notas) r.registro.push_back("IDENTIDAD " + std::to_string(dir) + " " + AHex(bytes));
    } else {
      r.dispositivos.FinEnvio(dir, bytes);
    }
  } else if (orden == "clave") {
    int tipo = 0;
    std::string relleno;
    std::string clave;
    std::string usuario;
    if (!LeeEntero(in, &dir) || !LeeEntero(in, &tipo) || !(in >> relleno >> clave) || (tipo != 116 && tipo != 216) ||
        (relleno != "ceros" && relleno != "espacios")) {
      return Responde("ERROR " + linea);
    }
    in >> usuario;
    r.dispositivos.Clave(dir, tipo, relleno == "espacios", clave, usuario);
  } else if (orden == "logins") {
    if (!LeeEntero(in, &dir)) return Responde("ERROR " + linea);
    std::string texto = "LOGINS";
    for (const std::string& l : r.dispositivos.Logins(dir)) texto += " " + l;
    return Responde(texto);
  } else if (orden == "multi" || orden == "urgente") {
    int tam = 0;
    if (!LeeEntero(in, &dir) || !LeeEntero(in, &n) || !(in >> hex) || !DeHex(hex, &bytes) || bytes.size() != 6 ||
        !LeeEntero(in, &tam) || n < 1 || tam < 0 || tam > 246) {
      return Responde("ERROR " + linea);
    }
    std::vector<Bytes> mensajes = MensajesMulti(bytes, n, tam);
    // "multi" puts its messages one by one in the queue that "clase1" also fills; "urgente" hands
    // the whole set over at once, kept for urgent requests.
    if (orden == "multi") {
      for (Bytes& m : mensajes) r.dispositivos.EncolaClase1(dir, m);
    } else {
      r.dispositivos.Urgentes(dir, std::move(mensajes));
    }
  } else if (orden == "modem") {
    std::string modo;
    if (!(in >> modo) || (modo != "conecta" && modo != "ocupado" && modo != "mudo" && modo != "sinportadora")) {
      return Responde("ERROR " + linea);
    }
    r.modem_modo = modo;
  } else if (orden == "equipo") {
    std::string path;
    std::string error;
    if (!LeeEntero(in, &dir) || !(in >> path)) return Responde("ERROR " + linea);
    // The loader's own text is answered in place of the command, since the cause is usually inside
    // the file and not in the line.
    if (!r.dispositivos.CargaEquipo(dir, path, &error)) return Responde("ERROR " + error);
  } else if (orden == "rechaza" || orden == "ocupadoequipo" || orden == "tablaactiva" || orden == "genera" ||
             orden == "estado" || orden == "fichero" || orden == "rechazafichero" || orden == "acorta" ||
             orden == "negativo" || orden == "tramasincro" || orden == "rechazacfgsincro" ||
             orden == "valorestado") {
    if (!LeeEntero(in, &dir)) return Responde("ERROR " + linea);
    Equipo* equipo = r.dispositivos.EquipoDe(dir);
    // These commands act on a described device, so an address that answers the link only is
    // refused, with its own text to tell it from a wrong argument.
    if (equipo == nullptr) return Responde("ERROR sin equipo en " + std::to_string(dir));
    // The query is read by the device from the same stream, which stands just behind the address.
    if (orden == "estado") return Responde(equipo->Consulta(in));
    if (orden == "rechazacfgsincro") {
      int si = 1;
      LeeEntero(in, &si);
      equipo->RechazaCfgSincrofasores(si != 0);
      return Responde("OK");
    }
    if (orden == "tramasincro") {
      std::vector<float> valores;
      std::string v;
      while (in >> v) {
        char* fin = nullptr;
        // strtof instead of reading a float from the stream, which does not take nan or inf. The
        // check below wants the whole word used: "1.5x" stops at the x and is refused.
        const float f = std::strtof(v.c_str(), &fin);  // takes nan, inf, -inf
        if (fin == v.c_str() || *fin != '\0') return Responde("ERROR " + linea);
        valores.push_back(f);
      }
      if (valores.empty()) return Responde("ERROR " + linea);
      equipo->FijaTramaSincrofasores(std::move(valores));
      return Responde("OK");
    }
    int a = 0;
    int b = 0;
    if (orden == "valorestado") {
      std::string acro;
      std::string resto;
      Bytes datos;
      // The comma drops the result of getline on purpose: with nothing behind the name, resto is
      // empty and DeHex decides whether that will do.
      if (!(in >> acro) || (std::getline(in, resto), !DeHex(resto, &datos)) || !equipo->FijaValorEstado(acro, datos)) {
        return Responde("ERROR " + linea);
      }
    } else if (orden == "fichero") {
      Bytes datos;
      std::string resto;
      if (!LeeEntero(in, &a) || (std::getline(in, resto), !DeHex(resto, &datos))) return Responde("ERROR " + linea);
      equipo->PonFichero(a, datos);
    } else if (orden == "rechazafichero") {
      int veces = 1;
      if (!LeeEntero(in, &a)) return Responde("ERROR " + linea);
      LeeEntero(in, &veces);
      equipo->RechazaFichero(a, veces);
    } else if (orden == "rechaza") {
      int veces = 1;
      int cot = 0;
      if (!LeeEntero(in, &a) || !LeeEntero(in, &b)) return Responde("ERROR " + linea);
      // Both optional, read in order: cot can only be given when the number of times is given
      // before it.
      LeeEntero(in, &veces);
      LeeEntero(in, &cot);
      equipo->Rechaza(a, b, veces, cot);
    } else if (orden == "negativo") {
      int veces = 1;
      if (!LeeEntero(in, &a)) return Responde("ERROR " + linea);
      LeeEntero(in, &veces);
      equipo->Niega(a, veces);
    } else if (orden == "acorta") {
      if (!LeeEntero(in, &a) || !LeeEntero(in, &b) || !equipo->Acorta(a, b)) return Responde("ERROR " + linea);
    } else if (orden == "ocupadoequipo" || orden == "tablaactiva") {
      if (!LeeEntero(in, &n)) return Responde("ERROR " + linea);
      if (orden == "ocupadoequipo") {
        equipo->Ocupado(n);
      } else {
        equipo->FijaTablaActiva(n);
      }
    } else if (!LeeEntero(in, &a) || !LeeEntero(in, &b) || !LeeEntero(in, &n) || !equipo->Genera(a, b, n)) {
      // Only "genera" can reach this last branch, because every other name let in above has a
      // branch of its own or has returned. A new name added to that list without a branch would be
      // run as "genera".
      return Responde("ERROR " + linea);
    }
  } else if (orden == "fin") {
    // Still answered with "OK"; Bucle leaves once it has run the complete lines it had already
    // read.
    r.fin = true;
  } else {
    return Responde("ERROR " + linea);
  }
  Responde("OK");
}

// Listens on loopback: on a free port the first time, on the same port
// again once a "cierra <ms>" is over.
bool AbreEscucha(Rele& r) {
  // Kept in r.escucha from the start, so after a failure further down the socket is still open and
  // it is the caller who closes it, as Bucle does before it tries again.
  r.escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (r.escucha < 0) return false;
  // Without SO_REUSEADDR, taking the same port again after "cierra <ms>" could fail while
  // connections of before are still in TIME_WAIT.
  int uno = 1;
  ::setsockopt(r.escucha, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(r.puerto_escucha);
  if (::bind(r.escucha, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  if (::listen(r.escucha, 4) != 0) return false;
  socklen_t n = sizeof a;
  // Asked of the system because the first bind was to port 0, and only now is the number known.
  if (::getsockname(r.escucha, reinterpret_cast<sockaddr*>(&a), &n) != 0) return false;
  r.puerto_escucha = ntohs(a.sin_port);
  return true;
}

bool Escucha(Rele& r) {
  if (!AbreEscucha(r)) return false;
  // Said once the socket listens, so whoever reads this line can connect at once.
  Responde("LISTO tcp " + std::to_string(r.puerto_escucha));
  return true;
}

void Acepta(Rele& r) {
  // Not blocking, because Bucle serves commands, connection and pace in one thread: LeeTls reads
  // until nothing is left and EnviaPendiente writes until the socket is full, and both must get an
  // error back there instead of waiting.
  const int c = ::accept4(r.escucha, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (c < 0) return;
  CierraConexion(r);  // a new connection replaces the old one
  // Small pieces go out as they are written. With Nagle's algorithm the bytes of "partir", or
  // those of a throttled line, could be held back and joined, and their timing lost.
  int uno = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  r.conexion = c;
  if (r.notas) r.registro.push_back("CONEXION");
  if (r.tls != nullptr) {
    // The handshake is not made here, as it would wait for the client; LeeTls carries it on each
    // time bytes arrive.
    r.ssl = SSL_new(r.tls);
    SSL_set_fd(r.ssl, c);
    SSL_set_accept_state(r.ssl);
  }
}

// Takes the errors off OpenSSL's queue as it reads them, so a second call gives only what failed
// since.
std::string TextoErroresTls() {
  std::string texto;
  char linea[256];
  while (const unsigned long e = ERR_get_error()) {
    ERR_error_string_n(e, linea, sizeof linea);
    if (!texto.empty()) texto += "; ";
    texto += linea;
  }
  return texto;
}

// Reads what the TLS session has: the handshake first, then the plaintext.
void LeeTls(Rele& r) {
  // The handshake takes several rounds: each wake-up continues it, and a wish for more bytes is no
  // failure. When it ends, the code goes straight on to read, since the client's first data may
  // have come in the same bytes.
  if (!SSL_is_init_finished(r.ssl)) {
    const int h = SSL_do_handshake(r.ssl);
    if (h != 1) {
      const int e = SSL_get_error(r.ssl, h);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
      r.registro.push_back("TLS fallo " + TextoErroresTls());
      CierraConexion(r);
      return;
    }
    std::string sujeto = "-";
    if (X509* cert = SSL_get1_peer_certificate(r.ssl)) {
      char nombre[256] = {};
      X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nombre, sizeof nombre);
      sujeto = nombre;
      // SSL_get1_peer_certificate hands over a reference that has to be given back; the chain
      // asked for below is only lent.
      X509_free(cert);
    }
    // The certificates the client sent behind its own, when it sent any.
    const STACK_OF(X509)* cadena = SSL_get_peer_cert_chain(r.ssl);
    if (cadena != nullptr && sk_X509_num(cadena) > 0) sujeto += " cadena=" + std::to_string(sk_X509_num(cadena));
    r.registro.push_back(std::string("TLS ") + SSL_get_version(r.ssl) + " cliente=" + sujeto);
  }
  uint8_t bytes[4096];
  // Reads until OpenSSL has nothing more. It may hold decrypted bytes that the socket no longer
  // shows, and ppoll would not wake the relay for those.
  for (;;) {
    const int n = SSL_read(r.ssl, bytes, sizeof bytes);
    if (n > 0) {
      Recibe(r, bytes, static_cast<std::size_t>(n));
      // A "tras" command run inside Recibe may have closed the connection and freed the session.
      if (r.ssl == nullptr) return;
      continue;
    }
    const int e = SSL_get_error(r.ssl, n);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
    // The client ended the session properly, with close_notify. Any other end closes the
    // connection too but leaves no such line in the registro.
    if (e == SSL_ERROR_ZERO_RETURN) r.registro.push_back("TLS cierre");
    CierraConexion(r);
    return;
  }
}

int AceptaCertificadoCliente(int, X509_STORE_CTX*) {
  return 1;  // any client certificate is taken; its name is logged
}

// A PEM file named by --cert or --key, read through the read door: a FIFO,
// a device or a folder there is refused (and named) instead of waited on.
bool LeePem(const std::string& ruta, std::string* bytes) {
  int error = 0;
  // At most 4 MiB (4 << 20 = 4194304 bytes) are taken. This keeps the sizes well inside the int
  // that UsaPem passes to OpenSSL.
  if (platform::ReadRegularFile(ruta, bytes, &error, std::size_t{4} << 20)) return true;
  std::fprintf(stderr, "tls: %s: %s\n", ruta.c_str(), std::strerror(error));
  return false;
}

// The certificate, then its chain, and the first key, from the bytes of the
// PEM files.
bool UsaPem(SSL_CTX* tls, const std::string& cert, const std::string& clave) {
  // The BIO reads the string's own bytes without copying them, so the string has to outlive it.
  BIO* b = BIO_new_mem_buf(cert.data(), static_cast<int>(cert.size()));
  X509* x = b != nullptr ? PEM_read_bio_X509_AUX(b, nullptr, nullptr, nullptr) : nullptr;
  bool ok = x != nullptr && SSL_CTX_use_certificate(tls, x) == 1;
  // The context holds its own reference by now, so this one is given back whether it was taken or
  // not; X509_free accepts null.
  X509_free(x);
  while (ok) {
    X509* eslabon = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    if (eslabon == nullptr) break;
    ok = SSL_CTX_add0_chain_cert(tls, eslabon) == 1;
    // With add0 the context becomes the owner when the call succeeds, so the link of the chain is
    // freed here only when it was not taken.
    if (!ok) X509_free(eslabon);
  }
  BIO_free(b);
  if (!ok) return false;
  // Running out of certificates leaves an error in OpenSSL's queue. Left there, it would show up
  // in the text of a later failure, such as that of the key.
  ERR_clear_error();  // the end of the chain
  b = BIO_new_mem_buf(clave.data(), static_cast<int>(clave.size()));
  EVP_PKEY* k = b != nullptr ? PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr) : nullptr;
  // Comes after the certificate on purpose: with one already set, OpenSSL also checks that the key
  // belongs to it.
  ok = k != nullptr && SSL_CTX_use_PrivateKey(tls, k) == 1;
  EVP_PKEY_free(k);
  BIO_free(b);
  return ok;
}

bool PreparaTls(Rele& r, const std::string& cert, const std::string& clave) {
  std::string pem_cert;
  std::string pem_clave;
  if (!LeePem(cert, &pem_cert) || !LeePem(clave, &pem_clave)) return false;
  r.tls = SSL_CTX_new(TLS_server_method());
  if (r.tls == nullptr) return false;
  if (r.version_tls != 0) {
    // A server of one version; the old ones only exist at the lowest security level.
    SSL_CTX_set_min_proto_version(r.tls, r.version_tls);
    SSL_CTX_set_max_proto_version(r.tls, r.version_tls);
    if (r.version_tls < TLS1_2_VERSION) SSL_CTX_set_security_level(r.tls, 0);
  } else {
    SSL_CTX_set_min_proto_version(r.tls, TLS1_2_VERSION);
  }
  // After the version's own choice of level, so that --nivel-seguridad has the last word, even
  // with an old version.
  if (r.nivel_seguridad >= 0) SSL_CTX_set_security_level(r.tls, r.nivel_seguridad);
  // Partial writes let SSL_write take a part of a piece, which EnviaPendiente then cuts off its
  // front; the other mode lets a write be tried again from a different address.
  SSL_CTX_set_mode(r.tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!UsaPem(r.tls, pem_cert, pem_clave)) {
    std::fprintf(stderr, "tls: %s\n", TextoErroresTls().c_str());
    return false;
  }
  // Asks for a certificate but does not insist: a client without one gets in too and is logged as
  // "-".
  if (r.pide_cliente) SSL_CTX_set_verify(r.tls, SSL_VERIFY_PEER, AceptaCertificadoCliente);
  return true;
}

// Writes the pieces that are due and stops at the first that is not, or at the first the
// connection will not take whole. It never waits: what is left stays at the front for the next
// round of Bucle.
void EnviaPendiente(Rele& r) {
  const Reloj::time_point ahora = Reloj::now();
  while (!r.salida.empty() && r.salida.front().cuando <= ahora) {
    Segmento& s = r.salida.front();
    if (r.conexion < 0) {
      r.salida.clear();
      return;
    }
    // Nothing can be written before the handshake ends, so the pieces stay queued.
    if (r.ssl != nullptr && !SSL_is_init_finished(r.ssl)) return;
    const Reloj::time_point entrega = Reloj::now();
    ssize_t n;
    if (r.ssl != nullptr) {
      const int w = SSL_write(r.ssl, s.bytes.data(), static_cast<int>(s.bytes.size()));
      if (w <= 0) {
        const int e = SSL_get_error(r.ssl, w);
        if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) return;
        CierraConexion(r);
        return;
      }
      n = w;
    } else {
      // The pseudo-terminal is not a socket, so send cannot be used on it.
      n = r.tcp ? ::send(r.conexion, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL)
                : ::write(r.conexion, s.bytes.data(), s.bytes.size());
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n < 0) {
      CierraConexion(r);
      return;
    }
    // After a partial write the rest stays at the front of the queue. The departure time is taken
    // anew at each try, so the one recorded belongs to the write that took the last octet.
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + n);
    if (!s.bytes.empty()) return;
    if (s.oida != Reloj::time_point{}) AnotaSalida(r, s, entrega);
    r.salida.pop_front();
  }
}

// The one loop of the relay: it reopens the port when its time has come, sleeps until there is
// input or a piece is due, serves what woke it and then sends. It returns 0 on "fin" or when
// standard input ends, and 1 when ppoll fails.
int Bucle(Rele& r) {
  uint8_t bytes[4096];
  for (;;) {
    // A line down for a while ("cierra <ms>") is up again.
    if (r.caida_hasta != Reloj::time_point{} && Reloj::now() >= r.caida_hasta) {
      if (AbreEscucha(r)) {
        r.caida_hasta = {};
      } else {
        // AbreEscucha may have failed after making its socket. It is closed, and the port is tried
        // again 10 milliseconds later instead of in a tight loop.
        if (r.escucha >= 0) ::close(r.escucha);
        r.escucha = -1;
        r.caida_hasta = Reloj::now() + std::chrono::milliseconds(10);
      }
    }
    std::vector<pollfd> fds;
    // First in the list, so when a command and a frame are there at the same wake-up, the command
    // is run first and already applies to the answer.
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    if (r.escucha >= 0) fds.push_back({r.escucha, POLLIN, 0});
    if (r.conexion >= 0) fds.push_back({r.conexion, POLLIN, 0});
    // To the microsecond: a line's pace is finer than a millisecond.
    timespec espera{};
    timespec* limite = nullptr;
    // The nearer of two moments, the port's return and the first piece's departure. When there is
    // neither, it stays at the epoch, and ppoll gets no limit and waits for input alone.
    const Reloj::time_point despertar =
        r.salida.empty() ? r.caida_hasta
        : r.caida_hasta == Reloj::time_point{} ? r.salida.front().cuando
                                               : std::min(r.caida_hasta, r.salida.front().cuando);
    if (despertar != Reloj::time_point{}) {
      // Never below zero: a piece already due makes ppoll return at once, while a negative time
      // would make it fail.
      const auto falta = std::max(Reloj::duration::zero(), despertar - Reloj::now());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
      espera.tv_sec = static_cast<time_t>(ns / 1000000000);
      espera.tv_nsec = static_cast<long>(ns % 1000000000);
      limite = &espera;
    }
    if (::ppoll(fds.data(), fds.size(), limite, nullptr) < 0 && errno != EINTR) return 1;
    // Taken before anything is read, so that "tiempos" can tell the relay's own work from the wait
    // for the processor.
    r.despierto = Reloj::now();
    // The list was made before the wake-up. When an earlier entry closes a connection, r.conexion
    // becomes -1 and the old entry no longer matches it, so it is passed over.
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == STDIN_FILENO) {
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) return 0;  // the test is gone
        r.linea_orden.append(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
        std::size_t fin;
        // A read may bring several commands or part of one: each complete line is run, and the
        // tail waits for more bytes. The line is taken out before it runs.
        while ((fin = r.linea_orden.find('\n')) != std::string::npos) {
          const std::string linea = r.linea_orden.substr(0, fin);
          r.linea_orden.erase(0, fin + 1);
          Orden(r, linea);
        }
        if (r.fin) return 0;
      } else if (p.fd == r.escucha) {
        Acepta(r);
      } else if (p.fd == r.conexion) {
        if (r.ssl != nullptr) {
          LeeTls(r);
          continue;
        }
        const ssize_t n = ::read(r.conexion, bytes, sizeof bytes);
        if (n > 0) {
          if (r.modem) {
            RecibeModem(r, bytes, static_cast<std::size_t>(n));
          } else {
            Recibe(r, bytes, static_cast<std::size_t>(n));
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          // On Linux, reading the master end fails while nobody has the slave end open. The
          // pseudo-terminal has to outlast that, since the far end may open it again, so only a
          // TCP connection is closed.
          if (r.tcp) CierraConexion(r);
        }
      }
    }
    // Done after each wake-up, also when only the time ran out, which is how delayed and throttled
    // pieces get to leave.
    EnviaPendiente(r);
  }
}

}  // namespace

// Short turns on the processor: a line does not wait for the scheduler, so
// the relay asks to run soon after each wake-up (Linux 6.12 and later; older
// kernels ignore it) rather than behind a busy machine's long turns.
void PideTurnosCortos() {
  // Laid out as the structure the kernel's sched_setattr takes, 48 bytes in this form, so the
  // order and width of the fields must not change.
  struct {
    uint32_t size, sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime, sched_deadline, sched_period;
  } atributos{};
  // Tells the kernel which form of the structure it was given. The result of the call is not
  // looked at: a refusal only means ordinary turns.
  atributos.size = sizeof atributos;
  atributos.sched_policy = SCHED_OTHER;
  atributos.sched_runtime = 100000;  // ns, the shortest taken
  ::syscall(SYS_sched_setattr, 0, &atributos, 0);
}

// Arguments first, then the splitter and the devices made from them, then the line, and the LISTO
// line once it can be used. It returns 0 at a normal end, 2 for an argument it does not take and 1
// when the line or TLS cannot be set up or the loop fails.
int main(int argc, char** argv) {
  // A write through SSL_write has no flag against SIGPIPE as send has, so without this a client
  // that hangs up could kill the relay.
  std::signal(SIGPIPE, SIG_IGN);
  PideTurnosCortos();
  Rele r;
  bool tls = false;
  std::string cert;
  std::string clave;
  std::set<int> direcciones = {1};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tcp") {
      r.tcp = true;
    } else if (a == "--pty") {
      r.tcp = false;
      // Serial lines carry bare frames. The arguments are taken in order, so a --prefijo behind
      // --pty puts the prefix back.
      r.prefijado = false;
    } else if (a == "--prefijo") {
      r.prefijado = true;
    } else if (a == "--transparente") {
      r.prefijado = false;
    } else if (a == "--modem") {
      r.modem = true;
    } else if (a == "--tls") {
      tls = true;
    } else if (a == "--pide-cliente") {
      r.pide_cliente = true;
    } else if (a == "--version-tls" && i + 1 < argc) {
      const std::string v = argv[++i];
      r.version_tls = v == "1.0" ? TLS1_VERSION : v == "1.1" ? TLS1_1_VERSION : v == "1.2" ? TLS1_2_VERSION
                    : v == "1.3" ? TLS1_3_VERSION : -1;
      // -1 stands for a version that was not recognised; 0 cannot serve, as it already means that
      // none was asked for.
      if (r.version_tls < 0) {
        std::fprintf(stderr, "version TLS desconocida: %s\n", v.c_str());
        return 2;
      }
    } else if (a == "--nivel-seguridad" && i + 1 < argc) {
      r.nivel_seguridad = std::atoi(argv[++i]);
      if (r.nivel_seguridad < 0 || r.nivel_seguridad > 5) {
        std::fprintf(stderr, "nivel de seguridad desconocido: %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--cert" && i + 1 < argc) {
      cert = argv[++i];
    } else if (a == "--key" && i + 1 < argc) {
      clave = argv[++i];
    } else if (a == "--direcciones" && i + 1 < argc) {
      // The list replaces the default address 1 and does not add to it. Being a set, it keeps a
      // repeated address once: "1,2,2" gives 1 and 2.
      direcciones.clear();
      std::istringstream in(argv[++i]);
      std::string d;
      while (std::getline(in, d, ',')) direcciones.insert(std::atoi(d.c_str()));
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUso, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "argumento desconocido: %s\n%s", a.c_str(), kUso);
      return 2;
    }
  }
  // Both were built with r, before the arguments were known, so they are made again here, before
  // the first byte can arrive.
  r.troceador = Troceador(r.prefijado);
  r.dispositivos = Dispositivos(direcciones);
  // TLS goes only with TCP: together with --pty the relay refuses to start, without reading the
  // certificate.
  if (tls && (!r.tcp || !PreparaTls(r, cert, clave))) {
    std::fprintf(stderr, "tls: no se puede preparar\n");
    return 1;
  }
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
    // The master end takes the place of the connection, so Bucle and EnviaPendiente serve it with
    // the same code. r.tcp is what tells the two apart where closing or writing differs.
    r.conexion = r.pty.master_fd;
    Responde("LISTO pty " + r.pty.slave_path);
  }
  const int resultado = Bucle(r);
  // Frees the TLS session, if one is open, ahead of the context it was made from.
  CierraConexion(r);
  if (r.tls != nullptr) SSL_CTX_free(r.tls);
  return resultado;
}
