#pragma once
// Opening and closing of live sessions (PROCOME 3.0 over a real line): the
// channel is opened, and each selected address is identified, matched with
// its device profile, checked against the profile and the companion tool's
// arguments, asked for its general information, matriculation and
// configuration, and connected to its protocol object. Every address that
// passes becomes a device entry of the returned list; one that fails is
// reported and left out, leaving nothing behind.
//
// The protocol objects belong to the layer above (protocol/); it gives its
// connection members here at start-up (InstalaConexionP30).

#include <cstddef>
#include <cstdint>
#include <string>

#include "comms/ErrorP30.h"
#include "comms/sesiones.h"
#include "model/recursos.h"

// What opening a session needs of the protocol layer.
struct CONEXION_P30 {
  bool (*abre)(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial, int32_t segundo,
               int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales, int32_t n_mags,
               const REC_MAG* mags) = nullptr;
  bool (*cierra)(SESION_INT* sesion, PAR_EQ* equipo) = nullptr;
  int (*ultimo_error)(ERROR_P30* error) = nullptr;
};
// Installs the members; an empty record takes them away again (then no
// device connects, and the last-error record is read directly).
void FijaConexionP30(const CONEXION_P30& conexion);

// The session's kind is 1 and its channel block is filled. mascara is a bit
// array of num_dirs bits: bit n (byte n / 8, bit n % 8) selects address n.
// The new device list, or none when no address could be opened (the channel
// is then closed again).
LISTA_PAR_EQ* OpenSesProc(int num_dirs, const uint8_t* mascara, SESION_INT* sesion);
// Why the last OpenSesProc could not open its line, as the system said it
// (a refused or unreachable connection, a port that does not open), in the
// user's language; empty when the line opened or the system gave no reason.
std::string MotivoLineaNoAbierta();
// Closes and frees every device entry of the session and the list; the
// channel is the session manager's.
void CloseSesProc(SESION_INT* sesion);
// There is no per-modem log of the system to copy here: nothing is done.
void AbreModemLog(const char* modem);

// --- what the devices send, read from their bytes ---

// The configuration report (information number 10), little-endian:
// identifier (20 ASCII bytes), 2 unused, version (major * 100 + minor),
// checksum.
constexpr std::size_t kTamInformeConfiguracion = 26;
struct INFORME_CONFIGURACION {
  std::string identificador;  // cut at 20 characters, or at its first zero
  uint16_t version = 0;
  uint16_t checksum = 0;
};
// False for fewer than 26 bytes.
bool LeeInformeConfiguracion(const uint8_t* datos, std::size_t n, INFORME_CONFIGURACION* informe);
// "ABC_1.05_4660": identifier, major version, minor version in two digits,
// checksum; the configurations registry's key.
std::string IdentidadConfiguracion(const INFORME_CONFIGURACION& informe);

// The profile checksum of the general information (information number 11):
// the 16 bits at offset 42. False when the answer does not reach them.
constexpr std::size_t kOffsetChecksumInformacionGeneral = 42;
bool LeeChecksumInformacionGeneral(const uint8_t* datos, std::size_t n, uint16_t* checksum);

// The 32 positions of a matriculation (128 bytes, 4 a position: E_S_L at 0,
// the number of boards at 2). A length other than 128, a letter other than
// 'X', 'I', 'V' or 0 and a count above 2 are reported; only whole positions
// of what was received are stored, the rest are cleared.
void LeeMatricula(const uint8_t* datos, std::size_t n, POS_INF_MATRICULA pos[NUM_POS_MATRICULA]);

// The configuration file (information number 12): the 26 bytes of the
// report, then a ZIP archive holding "temp_1.dat". The archive is written to
// path_zip and its entry extracted to destino.
enum RESULTADO_CONFIG_RECIBIDA : int {
  CFG_RECIBIDA_HECHA = 0,
  CFG_RECIBIDA_SIN_ZIP = 1,      // shorter than the report, or the archive cannot be written
  CFG_RECIBIDA_ZIP_MALO = 2,     // not a ZIP archive
  CFG_RECIBIDA_SIN_ENTRADA = 3,  // no "temp_1.dat"
  CFG_RECIBIDA_NO_EXTRAIDA = 4,  // the entry cannot be extracted (a bad CRC, too big, no room)
};
// The minizip result of the failed step goes to zr when given.
int ExtraeConfiguracionRecibida(const uint8_t* datos, std::size_t n, const std::string& path_zip,
                                const std::string& destino, int* zr = nullptr);

// The configuration file's path from the name chosen in the save dialog:
// no extension gets ".cfp"; an extension not beginning with "cfp" (exact
// case) gets ".cfp" after it; one beginning with "cfp" becomes "cfp".
std::string PathCfpElegido(const std::string& elegido);

// Puts a file's path in a device entry's path field whole. A path longer
// than the system takes is named to the user with the reason and left out:
// false then.
bool GuardaRutaEquipo(char* campo, std::size_t tam, const std::string& path);
