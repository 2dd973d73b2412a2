#pragma once
// Modem calls with Hayes AT commands over a serial port. The modem lines are
// the computer's serial ports, each known by a permanent identifier made from
// its name. A call resets the modem, dials the installation's number, watches
// the modem's answer within a bound and, once connected, hands the port to
// the channel as the line's data handle; hanging up escapes to command mode,
// orders the hang-up and drops DTR.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/DatosCom.h"

// Error codes of a failed line open, with their names (TextoErrorTapi).
constexpr long LINEERR_ALLOCATED = static_cast<long>(static_cast<int32_t>(0x80000001u));
constexpr long LINEERR_BADDEVICEID = static_cast<long>(static_cast<int32_t>(0x80000002u));
constexpr long LINEERR_INVALADDRESS = static_cast<long>(static_cast<int32_t>(0x80000011u));
constexpr long LINEERR_RESOURCEUNAVAIL = static_cast<long>(static_cast<int32_t>(0x80000047u));
constexpr long LINEERR_OPERATIONFAILED = static_cast<long>(static_cast<int32_t>(0x80000048u));

// How long the modem may take to answer a command, and a call to connect,
// and the silence around the escape sequence.
constexpr uint32_t T_RESPUESTA_MODEM_MS = 10000;
constexpr uint32_t T_LLAMADA_MODEM_MS = 60000;
constexpr uint32_t T_GUARDA_ESCAPE_MS = 1000;

// The bound of a call in use (T_LLAMADA_MODEM_MS); tests shorten it, 0 puts
// the default back.
uint32_t EsperaLlamadaModemMs();
void FijaEsperaLlamadaModemMs(uint32_t ms);

struct LineaModem {
  uint32_t id = 0;  // permanent identifier
  std::string nombre;
};

// Modem calls are available between these two (the main window's life).
// InicializaTapi reports a second call; FinalizaTapi gives 1.
void InicializaTapi();
int FinalizaTapi();
// The number of modem lines; 0 when calls are not available.
int NumeroLineasTapi();
// Where the user names the ports that carry a modem the system does not
// mark (an external modem on a built-in port): "[MODEM] puertos=COM1, COM3"
// of the INI file, names or device paths separated by commas or blanks.
constexpr const char* SECCION_MODEM_INI = "MODEM";
constexpr const char* CLAVE_PUERTOS_MODEM_INI = "puertos";
constexpr std::size_t kMaxPuertosModemDeclarados = 64;
// The ports that key names, as written; none without a configuration.
std::vector<std::string> PuertosModemDeclarados();
// The modem lines for the installation editor's list: the ports the system
// marks as data modems and those the INI names, each once
// (platform::ListModemPortNames).
std::vector<LineaModem> LineasModem();
// Index of the line with that identifier, or -1.
int BuscaLineaModem(uint32_t id);
// The first line's identifier and name; false, 0 and "****" when none.
bool PrimeraLineaModem(uint32_t* id, char* nombre, std::size_t tam_nombre);
// The permanent identifier of a line name (1 to 0x7FFFFFFF).
uint32_t IdLineaModem(const std::string& nombre);

// Dials `telefono` on the line `id_linea_tapi`; true when connected, with the
// port in `hndl_port`. In silent mode the failures are only traced.
bool MarcaModem(DatosCom* datos, bool silencioso);
// Hangs up the channel's call, if any, and closes its line; the port itself
// is closed by the channel.
void ColgarLineaModem(DatosCom* datos);

// The name of a line error code, or "Unknown TAPI line error code: 0x%lx".
std::string TextoErrorTapi(long codigo);

// The number as the modem dials it: digits and dial characters (* # + , A-D
// P T W ! @); blanks, '-', '.', '(' and ')' are left out. False when the
// number holds anything else, which could carry other commands.
bool NumeroMarcable(const char* telefono, std::size_t tam, std::string* numero);
