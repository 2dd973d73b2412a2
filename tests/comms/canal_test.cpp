// The channel on its own: frame completeness in the receive buffer, opening
// lines that cannot open, closing, the copy rule of the channel block, and the
// lamp messages. Exchanges with a device are in the relay tests.

#include "comms/libComBajoNivel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/ajustes_serie.h"
#include "comms/lector_canal.h"
#include "comms/reloj_comms.h"
#include "platform/serial_port.h"
#include "tests/support/test_support.h"

using prueba::Bytes;
using prueba::Hex;

namespace {

class Canal : public prueba::PruebaConEntorno {
 protected:
  void Pon(DatosCom& d, const std::vector<uint8_t>& bytes) {
    std::memcpy(d.buffer_rec, bytes.data(), bytes.size());
    d.n_cars_rec = static_cast<uint32_t>(bytes.size());
  }
  // The pseudo-terminal's line as the serial port `puerto`, set as an
  // installation's: 38,400 baud, 8 data bits, even parity, 1 stop bit.
  static void LineaSerie(DatosCom& d, const char* puerto, const platform::PseudoTerminal& pty,
                         uint32_t t_primer_caracter, uint32_t t_mensaje) {
    platform::RegisterSerialPort(puerto, pty.slave_path);
    std::strcpy(d.nombre_puerto, puerto);
    d.velocidad = 38400;
    d.bits_datos = 8;
    d.bits_stop = 0;
    d.paridad = 2;
    d.t_primer_caracter = t_primer_caracter;
    d.t_mensaje = t_mensaje;
  }
};

// A loopback port that nobody listens on.
uint16_t PuertoLibre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

DatosCom BloqueRed(uint32_t tipo, uint16_t puerto) {
  DatosCom d;
  d.tipo_de_Comunicacion = tipo;
  d.direccion_ip = 0x7F000001;
  d.puerto_tcp = puerto;
  d.t_mensaje_red = 200;
  return d;
}

TEST_F(Canal, GarbageBeforeACompleteFrameIsDroppedFromTheBuffer) {
  DatosCom d;
  Pon(d, Bytes("ff 00 10 5b 01 5c 16"));
  EXPECT_TRUE(TramaFT12Completa(&d));
  EXPECT_EQ(d.n_cars_rec, 5u);
  EXPECT_EQ(Hex(d.buffer_rec, 5), "10 5b 01 5c 16");

  // Garbage in front of an incomplete frame stays until the frame completes.
  Pon(d, Bytes("ff 00 10 5b 01"));
  EXPECT_FALSE(TramaFT12Completa(&d));
  EXPECT_EQ(d.n_cars_rec, 5u);
}

TEST_F(Canal, CompletenessFollowsTheFramingOfTheLine) {
  DatosCom d = BloqueRed(COM_LAN, 1);
  d.tipo_red = LAN_USC_VANTOR;
  Pon(d, Bytes("02 00 00 00 00 00 05 00 00 00 10 00 01"));
  EXPECT_FALSE(MensajeCompleto(&d));  // half a frame behind its prefix
  Pon(d, Bytes("02 00 00 00 00 00 05 00 00 00 10 00 01 01 16"));
  EXPECT_TRUE(MensajeCompleto(&d));
  d.tipo_red = LAN_TRANSPARENTE;
  Pon(d, Bytes("ff 10 00 01 01 16"));
  EXPECT_TRUE(MensajeCompleto(&d));
  EXPECT_EQ(d.n_cars_rec, 5u);
}

TEST_F(Canal, ACopyOfTheBlockTakesTheSettingsButNotTheOpenLine) {
  int par[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, par), 0);
  {
    DatosCom abierto;
    abierto.hSock = par[0];
    abierto.velocidad = 38400;
    abierto.debido.Fcb(7) = 0x20;
    std::strcpy(abierto.nombre_puerto, "COM3");

    DatosCom copia(abierto);
    EXPECT_EQ(copia.hSock, CANAL_CERRADO);
    EXPECT_EQ(copia.velocidad, 38400u);
    EXPECT_EQ(copia.debido.Fcb(7), 0x20);
    EXPECT_STREQ(copia.nombre_puerto, "COM3");

    DatosCom destino;
    destino.hSock = par[1];
    destino = abierto;
    EXPECT_EQ(destino.hSock, par[1]);  // keeps its own line
    EXPECT_EQ(destino.velocidad, 38400u);
  }
  // Each block closed its own line when it went away, and only that one.
  EXPECT_EQ(::fcntl(par[0], F_GETFD), -1);
  EXPECT_EQ(::fcntl(par[1], F_GETFD), -1);
}

// Where a line reaches its devices is told by the line's own settings:
// the kind, the host and port (TLS apart), the serial device by its node
// whatever name or link leads to it, the number dialled whatever separates
// its digits. Framing, times and tries are no part of it.
TEST_F(Canal, TheEndPointOfALineIsWhereItReachesItsDevices) {
  platform::PseudoTerminal pty{};
  platform::PseudoTerminal otra{};
  ASSERT_TRUE(platform::OpenPseudoTerminal(&pty));
  ASSERT_TRUE(platform::OpenPseudoTerminal(&otra));
  const std::filesystem::path enlace = dir() / "puerto";
  std::filesystem::create_symlink(pty.slave_path, enlace);
  platform::RegisterSerialPort("COM41", pty.slave_path);
  platform::RegisterSerialPort("COM42", enlace.string());
  platform::RegisterSerialPort("COM43", otra.slave_path);
  auto serie = [](const char* nombre, uint32_t velocidad) {
    DatosCom d;
    d.tipo_de_Comunicacion = COM_RS232;
    std::strcpy(d.nombre_puerto, nombre);
    d.velocidad = velocidad;
    return d;
  };
  auto modem = [](const char* numero) {
    DatosCom d;
    d.tipo_de_Comunicacion = COM_MODEM;
    std::strcpy(d.nombre_puerto, "COM41");
    std::strcpy(d.telefono, numero);
    return d;
  };
  DatosCom prefijada = BloqueRed(COM_LAN, 24000);
  prefijada.tipo_red = LAN_USC_VANTOR;
  DatosCom transparente = BloqueRed(COM_LAN, 24000);
  transparente.tipo_red = LAN_TRANSPARENTE;
  transparente.t_mensaje_red = 5000;
  DatosCom otro_host = BloqueRed(COM_LAN, 24000);
  otro_host.direccion_ip = 0x7F000002;
  const struct {
    const char* caso;
    DatosCom a;
    DatosCom b;
    bool mismo;
  } casos[] = {
      {"framing and times", prefijada, transparente, true},
      {"another port", BloqueRed(COM_LAN, 24000), BloqueRed(COM_LAN, 24001), false},
      {"another host", BloqueRed(COM_LAN, 24000), otro_host, false},
      {"TLS on the same port", BloqueRed(COM_LAN, 24000), BloqueRed(COM_LAN_TLS, 24000), false},
      {"two names of one port", serie("COM41", 9600), serie("COM42", 38400), true},
      {"another port", serie("COM41", 9600), serie("COM43", 9600), false},
      {"the number as written", modem("91 234-56.78"), modem("912345678"), true},
      {"another number", modem("912345678"), modem("912345679"), false},
      {"a modem on the serial port", serie("COM41", 9600), modem("912345678"), false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ExtremoLinea(&c.a) == ExtremoLinea(&c.b), c.mismo)
        << c.caso << ": " << ExtremoLinea(&c.a) << " / " << ExtremoLinea(&c.b);
  }
  platform::UnregisterSerialPort("COM41");
  platform::UnregisterSerialPort("COM42");
  platform::UnregisterSerialPort("COM43");
  platform::ClosePseudoTerminal(&pty);
  platform::ClosePseudoTerminal(&otra);
}

TEST_F(Canal, ClosingAClosedLineSucceeds) {
  DatosCom red = BloqueRed(COM_LAN, 1);
  EXPECT_TRUE(CierraCanalDeComunicaciones(&red));
  EXPECT_TRUE(CierraCanalDeComunicaciones(&red));
  DatosCom serie;
  EXPECT_TRUE(CierraCanalDeComunicaciones(&serie));
}

TEST_F(Canal, RefusedConnectionIsReportedUnlessSilent) {
  DatosCom d = BloqueRed(COM_LAN, PuertoLibre());
  EXPECT_FALSE(AbreCanalCOM(&d, false));
  EXPECT_EQ(d.hSock, CANAL_CERRADO);
  EXPECT_EQ(d.ultimo_error, static_cast<uint32_t>(ECONNREFUSED));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(TextosCajas()[0], "Falla conexión LAN");
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));

  EXPECT_FALSE(AbrirConfigurarSocket(&d, true));
  EXPECT_EQ(TextosCajas().size(), 1u);
  // A frame on the closed socket opens it again once, silently, and nothing
  // goes.
  const std::vector<uint8_t> f = Bytes("10 40 01 41 16");
  EXPECT_FALSE(procome_30s_envia_trama(&d, f.data(), 5, 0));
  EXPECT_EQ(TextosCajas().size(), 1u);
}

// A listening socket on loopback: the far end of a network line, which
// counts the connections it takes.
class Escucha {
 public:
  Escucha() {
    s_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(s_, 4);
    socklen_t n = sizeof a;
    ::getsockname(s_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_ = ntohs(a.sin_port);
  }
  ~Escucha() { ::close(s_); }
  uint16_t puerto() const { return puerto_; }
  // The next connection waiting, -1 when none came within the time.
  int Toma(int ms = 1000) {
    pollfd p{s_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    return ::accept4(s_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int s_ = -1;
  uint16_t puerto_ = 0;
};

// What reaches the far end within the time, in hexadecimal.
std::string LlegaA(int fd, int ms = 100) {
  std::string llegado;
  uint8_t b[64];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, ms) > 0) {
    const ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (n <= 0) break;
    llegado += (llegado.empty() ? "" : " ") + Hex(b, static_cast<int>(n));
  }
  return llegado;
}

// Regression: a send looked at the line again after the frame's own look, so
// a line whose far end went between the two was opened there and took the
// question before anyone reset and identified the device behind it. The
// frame's one look opens it and lets only the reset go; a send writes on the
// line as it stands and opens nothing.
TEST_F(Canal, ALineOpenedAgainTakesNoQuestionAndASendNeverOpensTheLine) {
  Escucha escucha;
  DatosCom d = BloqueRed(COM_LAN, escucha.puerto());
  d.tipo_red = LAN_TRANSPARENTE;
  ASSERT_TRUE(AbreCanalCOM(&d, false));
  const int primera = escucha.Toma();
  ASSERT_GE(primera, 0);
  ::close(primera);  // the far end goes

  const std::vector<uint8_t> pregunta = Bytes("68 08 08 68 73 01 06 81 08 01 ff 00 03 16");
  EXPECT_FALSE(procome_30s_envia_trama(&d, pregunta.data(), static_cast<int>(pregunta.size()), 0));
  const int segunda = escucha.Toma();
  ASSERT_GE(segunda, 0);
  EXPECT_EQ(LlegaA(segunda), "");
  const std::vector<uint8_t> reset = Bytes("10 40 01 41 16");
  EXPECT_TRUE(procome_30s_envia_trama(&d, reset.data(), 5, 0));
  EXPECT_EQ(LlegaA(segunda), "10 40 01 41 16");

  // Closed, the line takes nothing from a send, and no connection is made.
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d));
  EXPECT_FALSE(EnviaMensajeCom(&d, pregunta.data(), static_cast<int>(pregunta.size()), 0, false));
  EXPECT_EQ(escucha.Toma(100), -1);
  EXPECT_EQ(d.hSock, CANAL_CERRADO);
  ::close(segunda);
}

TEST_F(Canal, ModemLineCannotOpenWhileCallsAreNotAvailable) {
  DatosCom modem;
  modem.tipo_de_Comunicacion = COM_MODEM;
  std::strcpy(modem.telefono, "123");
  EXPECT_FALSE(AbreCanalCOM(&modem, false));
  EXPECT_EQ(modem.hndl_port, CANAL_CERRADO);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Windows no tiene ninguna línea configurada.",
                                                     "Falla Apertura/Configuración Puerto"}));
}

TEST_F(Canal, UnknownKindOrPortIsRefused) {
  DatosCom raro;
  raro.tipo_de_Comunicacion = 7;
  EXPECT_FALSE(AbreCanalCOM(&raro, false));
  EXPECT_EQ(TextosCajas().size(), 1u);  // the failed assertion

  DatosCom serie;
  std::strcpy(serie.nombre_puerto, "COM200");
  EXPECT_FALSE(AbrirConfigurarPuerto(&serie, true));
  EXPECT_EQ(serie.ultimo_error, static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(TextosCajas().size(), 1u);  // silent
  EXPECT_FALSE(AbreCanalCOM(&serie, false));
  EXPECT_EQ(TextosCajas().back(), "Falla Apertura/Configuración Puerto");
  EXPECT_GE(TextosCajas().size(), 3u);  // the system error, then the channel's own message
}

// The port settings of an installation: data bits (4 is how seven are
// stored), parity, stop bits and the speed, also one without a termios
// constant; values the line cannot take are refused.
TEST_F(Canal, SerialSettingsOfTheBlock) {
  struct Caso {
    uint32_t velocidad, bits_datos, bits_stop, paridad;
    bool valido;
    tcflag_t tam, con;  // expected character size and flags set
    tcflag_t sin;       // flags expected clear
    bool libre;
  } casos[] = {
      {38400, 8, 0, 2, true, CS8, PARENB | CLOCAL | CREAD, PARODD | CSTOPB | CRTSCTS, false},
      {9600, 4, 2, 1, true, CS7, PARENB | PARODD | CSTOPB, CRTSCTS, false},
      {56000, 8, 0, 0, true, CS8, 0, PARENB | CSTOPB, true},
      {38400, 9, 0, 0, false, 0, 0, 0, false},
      {38400, 8, 1, 0, false, 0, 0, 0, false},
      {38400, 8, 0, 3, false, 0, 0, 0, false},
      {0, 8, 0, 0, false, 0, 0, 0, false},
  };
  for (const Caso& c : casos) {
    DatosCom d;
    d.velocidad = c.velocidad;
    d.bits_datos = c.bits_datos;
    d.bits_stop = c.bits_stop;
    d.paridad = c.paridad;
    termios t{};
    t.c_cflag = CRTSCTS | CS5;
    t.c_iflag = IXON;
    t.c_lflag = ICANON | ECHO;
    bool libre = false;
    errno = 0;
    EXPECT_EQ(AjustesSerie(&d, &t, &libre), c.valido) << c.velocidad << " " << c.bits_datos;
    if (!c.valido) {
      EXPECT_EQ(errno, EINVAL);
      continue;
    }
    EXPECT_EQ(t.c_cflag & CSIZE, c.tam);
    EXPECT_EQ(t.c_cflag & c.con, c.con);
    EXPECT_EQ(t.c_cflag & c.sin, 0u);
    EXPECT_EQ(t.c_iflag & IXON, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(libre, c.libre);
    if (!c.libre) {
      EXPECT_EQ(::cfgetospeed(&t), c.velocidad == 38400 ? static_cast<speed_t>(B38400) : B9600);
    }
  }
}

// On a pseudo-terminal (which keeps stop bits and speed but not data bits or
// parity) the port opens raw with the block's settings, and a refused value
// leaves it closed.
TEST_F(Canal, SerialPortOpensWithTheSettingsOfTheBlock) {
  platform::PseudoTerminal pty;
  ASSERT_TRUE(platform::OpenPseudoTerminal(&pty));
  platform::RegisterSerialPort("COM30", pty.slave_path);
  DatosCom d;
  std::strcpy(d.nombre_puerto, "COM30");
  d.velocidad = 9600;
  d.bits_datos = 8;
  d.bits_stop = 2;
  d.paridad = 2;
  ASSERT_TRUE(AbrirConfigurarPuerto(&d, true));
  termios t{};
  ASSERT_EQ(::tcgetattr(d.hndl_port, &t), 0);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d));

  d.velocidad = 56000;  // through the kernel's free speed
  ASSERT_TRUE(AbrirConfigurarPuerto(&d, true)) << d.ultimo_error;
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d));

  d.bits_stop = 1;
  EXPECT_FALSE(AbrirConfigurarPuerto(&d, true));
  EXPECT_EQ(d.hndl_port, CANAL_CERRADO);
  EXPECT_EQ(d.ultimo_error, static_cast<uint32_t>(EINVAL));
  EXPECT_TRUE(TextosCajas().empty());  // silent
  platform::UnregisterSerialPort("COM30");
  platform::ClosePseudoTerminal(&pty);
}

// A serial receive waits until the port holds what the frame still needs;
// what came short of it when the time runs out is all taken, more than one
// read of the terminal gives (64 bytes), and the port reads at once again.
TEST_F(Canal, SerialAnswerCutShortIsTakenWholeAtTheDeadline) {
  platform::PseudoTerminal pty;
  ASSERT_TRUE(platform::OpenPseudoTerminal(&pty));
  DatosCom d;
  LineaSerie(d, "COM29", pty, 1000, 300);
  ASSERT_TRUE(AbrirConfigurarPuerto(&d, true));
  // A frame of 254 + 6 bytes: its header, then 100 bytes of it, and no more.
  const std::vector<uint8_t> cabecera = Bytes("68 fe fe 68");
  const std::vector<uint8_t> parte(100, 0x5a);
  ASSERT_EQ(::write(pty.master_fd, cabecera.data(), cabecera.size()), 4);
  // The rest goes once the receive has taken the header and set the port to
  // wait for what the frame still needs.
  const int puerto = d.hndl_port;
  std::atomic<bool> recibido{false};
  std::thread dispositivo([&] {
    termios t{};
    while (!recibido.load() && (::tcgetattr(puerto, &t) != 0 || t.c_cc[VMIN] == 0)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(::write(pty.master_fd, parte.data(), parte.size()), 100);
  });
  RecibeMensajeCom(&d, 0);
  recibido.store(true);
  dispositivo.join();
  EXPECT_EQ(d.time_out, 1);
  EXPECT_EQ(d.n_cars_rec, 104u);
  termios t{};
  ASSERT_EQ(::tcgetattr(d.hndl_port, &t), 0);
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d));
  platform::UnregisterSerialPort("COM29");
  platform::ClosePseudoTerminal(&pty);
}

// The lamps of the main window: before and after each send and receive, with
// the try number on the "before" messages.
class VentanaLamparas : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    mensajes.push_back({id, w});
    return 0;
  }
  std::vector<std::pair<unsigned, platform::WParam>> mensajes;
};

TEST_F(Canal, SendAndReceiveLightTheLampsOfTheMainWindow) {
  VentanaLamparas ventana;
  platform::SetMainWindow(ventana.Create());
  int par[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, par), 0);
  DatosCom d = BloqueRed(COM_LAN, 1);
  d.tipo_red = LAN_TRANSPARENTE;
  d.hSock = par[0];
  const std::vector<uint8_t> f = Bytes("10 5a 01 5b 16");
  EXPECT_TRUE(EnviaMensajeCom(&d, f.data(), 5, 2, false));
  const std::vector<uint8_t> r = Bytes("10 09 01 0a 16");
  ASSERT_EQ(::write(par[1], r.data(), r.size()), 5);
  RecibeMensajeCom(&d, 2);
  EXPECT_EQ(d.time_out, 0);
  EXPECT_EQ(Hex(d.buffer_rec, d.n_cars_rec), "10 09 01 0a 16");

  // Sent at once, nothing left queued; the lamps go off with 0.
  EXPECT_EQ(platform::QueuedMessageCount(), 0u);
  const std::vector<std::pair<unsigned, platform::WParam>> esperado = {
      {MSG_CANAL_ANTES_TX, 2}, {MSG_CANAL_DESPUES_TX, 0}, {MSG_CANAL_ANTES_RX, 2}, {MSG_CANAL_DESPUES_RX, 0}};
  EXPECT_EQ(ventana.mensajes, esperado);
  EXPECT_EQ(MSG_CANAL_ANTES_TX, 1143u);
  EXPECT_EQ(MSG_CANAL_DESPUES_RX, 1146u);
  EXPECT_TRUE(CierraCanalDeComunicaciones(&d));
  ::close(par[1]);
}

TEST_F(Canal, StaleBytesWaitingOnTheLineAreDroppedBeforeASend) {
  int par[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, par), 0);
  DatosCom d = BloqueRed(COM_LAN, 1);
  d.tipo_red = LAN_TRANSPARENTE;
  d.hSock = par[0];
  // A late answer to an earlier try, then the answer to this one.
  const std::vector<uint8_t> tarde = Bytes("10 00 01 01 16");
  ASSERT_EQ(::write(par[1], tarde.data(), tarde.size()), 5);
  const std::vector<uint8_t> f = Bytes("10 5a 01 5b 16");
  EXPECT_TRUE(procome_30s_envia_trama(&d, f.data(), 5, 0));
  const std::vector<uint8_t> r = Bytes("10 09 01 0a 16");
  ASSERT_EQ(::write(par[1], r.data(), r.size()), 5);
  RecibeMensajeCom(&d, 0);
  EXPECT_EQ(Hex(d.buffer_rec, d.n_cars_rec), "10 09 01 0a 16");
  CierraCanalDeComunicaciones(&d);
  ::close(par[1]);
}

// Regression: that purge read until the line fell silent, so a device that
// never stopped sending held the question back for ever. Here the line is a
// file of 16 MiB of noise; the question goes out after a bounded part of it.
TEST_F(Canal, LineThatNeverFallsSilentDoesNotHoldTheSendBack) {
  const std::filesystem::path linea = dir() / "ruido.bin";
  {
    std::ofstream ruido(linea, std::ios::binary);
    const std::string mega(1 << 20, '\x55');
    for (int i = 0; i < 16; ++i) ruido << mega;
  }
  DatosCom d;
  d.tipo_de_Comunicacion = COM_RS232;
  d.hndl_port = ::open(linea.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(d.hndl_port, 0);
  const std::vector<uint8_t> f = Bytes("10 40 01 41 16");
  EXPECT_TRUE(procome_30s_envia_trama(&d, f.data(), 5, 0));
  const off_t enviada = ::lseek(d.hndl_port, 0, SEEK_CUR) - 5;  // where the question went
  EXPECT_GT(enviada, 0);
  EXPECT_LT(enviada, 1 << 20);
  CierraCanalDeComunicaciones(&d);
}

TEST_F(Canal, ReceiveEndsAtItsDeadlineWhenTheMessageStaysIncomplete) {
  int par[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, par), 0);
  DatosCom d = BloqueRed(COM_LAN, 1);
  d.tipo_red = LAN_USC_VANTOR;
  d.t_mensaje_red = 60;
  d.hSock = par[0];
  const std::vector<uint8_t> medio = Bytes("02 00 00 00 00 00 05 00 00 00 10 00");
  ASSERT_EQ(::write(par[1], medio.data(), medio.size()), 12);
  const uint64_t antes = ObtenRelojComms().AhoraMs();
  RecibeMensajeCom(&d, 0);
  EXPECT_EQ(d.time_out, 1);
  EXPECT_GE(ObtenRelojComms().AhoraMs() - antes, 55u);
  EXPECT_EQ(d.n_cars_rec, 12u);
  CierraCanalDeComunicaciones(&d);
  ::close(par[1]);
}

// Threads mode: frames trickle in a byte at a time while each receive waits
// a millisecond at most, so that receives give up while the reader thread is
// in the middle of a read. Whatever a receive takes is a whole frame as sent
// (bytes of a frame a receive gave up on are garbage to the next one), and
// the sanitizers see no race on the buffer.
TEST_F(Canal, ReaderThreadHandsOverWholeFramesWhenReceivesGiveUpMidRead) {
  int par[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, par), 0);
  DatosCom d = BloqueRed(COM_LAN, 1);
  d.tipo_red = LAN_TRANSPARENTE;
  d.modo_hilos = 1;
  d.hSock = par[0];
  auto* lector = new CLectorCanal(&d, par[0]);
  ASSERT_TRUE(lector->Arranca());
  d.hndl_hilo = lector;
  const uint32_t espera_antes = EsperaMaximaLectorMs();
  FijaEsperaMaximaLectorMs(1);

  std::atomic<bool> fin{false};
  std::thread dispositivo([&] {
    std::mt19937 azar(57);
    // Addresses below 0x80: no byte of a frame is 0xE5, which alone at the
    // start of a buffer is a message.
    for (uint8_t n = 0; !fin; n = static_cast<uint8_t>((n + 1) & 0x7F)) {
      const uint8_t trama[5] = {0x10, 0x08, n, static_cast<uint8_t>(0x08 + n), 0x16};
      for (uint8_t b : trama) {
        while (!fin && ::write(par[1], &b, 1) != 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (azar() % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(azar() % 400));
      }
    }
  });
  int completas = 0;
  for (int i = 0; i < 1500; ++i) {
    RecibeMensajeCom(&d, 0);
    if (d.time_out != 0) continue;
    ++completas;
    ASSERT_GE(d.n_cars_rec, 5u);
    EXPECT_EQ(d.buffer_rec[0], 0x10);
    EXPECT_EQ(d.buffer_rec[3], static_cast<uint8_t>(d.buffer_rec[1] + d.buffer_rec[2])) << Hex(d.buffer_rec, 5);
    EXPECT_EQ(d.buffer_rec[4], 0x16);
  }
  fin = true;
  dispositivo.join();
  FijaEsperaMaximaLectorMs(espera_antes);
  EXPECT_GT(completas, 0);
  CierraCanalDeComunicaciones(&d);
  ::close(par[1]);
}

// Regression: in threads mode a receive that gave up on a long frame left
// the port waiting for the rest of it (the terminal's minimum at 156 bytes),
// so the next answers were not seen until enough of them piled up. Each
// receive starts clean, in both modes, whatever the one before waited for.
TEST_F(Canal, ReceiveThatGaveUpOnALongFrameLeavesTheNextOneClean) {
  const uint32_t espera_antes = EsperaMaximaLectorMs();
  FijaEsperaMaximaLectorMs(300);
  for (const uint8_t hilos : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(hilos == 1 ? "threads" : "polling");
    platform::PseudoTerminal pty;
    ASSERT_TRUE(platform::OpenPseudoTerminal(&pty));
    DatosCom d;
    LineaSerie(d, "COM28", pty, 300, 300);
    d.modo_hilos = hilos;
    ASSERT_TRUE(AbrirConfigurarPuerto(&d, true));
    // A frame of 254 + 6 bytes of which only 104 come.
    std::vector<uint8_t> cortada = Bytes("68 fe fe 68");
    cortada.resize(104, 0x5a);
    ASSERT_EQ(::write(pty.master_fd, cortada.data(), cortada.size()), 104);
    RecibeMensajeCom(&d, 0);
    EXPECT_EQ(d.time_out, 1);

    const std::vector<uint8_t> r = Bytes("10 09 01 0a 16");
    ASSERT_EQ(::write(pty.master_fd, r.data(), r.size()), 5);
    RecibeMensajeCom(&d, 1);
    EXPECT_EQ(d.time_out, 0);
    EXPECT_EQ(Hex(d.buffer_rec, d.n_cars_rec), "10 09 01 0a 16");
    termios t{};
    ASSERT_EQ(::tcgetattr(d.hndl_port, &t), 0);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_TRUE(CierraCanalDeComunicaciones(&d));
    platform::UnregisterSerialPort("COM28");
    platform::ClosePseudoTerminal(&pty);
  }
  FijaEsperaMaximaLectorMs(espera_antes);
}

}  // namespace
