#pragma once
// The program's own users: a name, an access code and one of four access
// levels each, kept in the users file "users.vq". The user logs in at
// start-up; operations that read from or write to devices, change settings
// or manage users test the current user's level and refuse with a message.
//
// Users file: a 2-byte header (version letter, signed 8-bit user count) and
// one 52-byte record per user: name (24 bytes, Windows-1252, scrambled),
// code (24 bytes), level (32-bit signed, little-endian). In version 'A' the
// code field held the code scrambled like the name. In version 'B' it holds
// an 8-byte salt and the first 16 bytes of PBKDF2-HMAC-SHA256 of the code
// (UTF-8) with kIteracionesCodigo iterations; a code is never stored, shown
// or traced. Files of version 'A' are rewritten as 'B' once read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

// The access levels, in the order of their table.
constexpr int32_t NIVEL_CONSULTA = 10;
constexpr int32_t NIVEL_MODIFICACION = 20;
constexpr int32_t NIVEL_TOTAL = 30;
constexpr int32_t NIVEL_SUPERUSUARIO = 40;

constexpr char kVersionUsuariosCifrada = 'A';  // codes scrambled like the names
constexpr char kVersionUsuarios = 'B';         // codes as salted PBKDF2 hashes
constexpr std::size_t kTamCabeceraUsuarios = 2;
constexpr std::size_t kTamNombreUsuario = 24;
constexpr std::size_t kTamCodigoUsuario = 24;
constexpr std::size_t kTamSalCodigo = 8;
constexpr std::size_t kTamRegistroUsuario = 52;
// The most characters the dialogs take for a name or a code.
constexpr std::size_t kMaxCaracteresUsuario = 15;
// The most users the header's signed count can hold.
constexpr int kMaxUsuarios = 127;
// A fuzz build (which makes no program) derives codes with few rounds, so
// that the users file reader is fuzzed at speed.
#ifdef SETARA_FUZZ_BUILD
constexpr int kIteracionesCodigo = 2;
#else
constexpr int kIteracionesCodigo = 100000;
#endif
// The byte that scrambles names (and the codes of version 'A' files): a
// control character nobody can type into a name.
constexpr uint8_t kConstanteCifrado = 0x1F;

// What the code field of a record holds: salt then derived key. All zero
// until a code is set.
using CodigoCifrado = std::array<uint8_t, kTamCodigoUsuario>;

struct USUARIO {
  std::string nombre;  // UTF-8
  CodigoCifrado codigo{};
  int32_t nivel_acceso = -1;
};

struct CAB_USU {
  char version = kVersionUsuarios;
  int8_t num_usuarios = 0;
};

struct CONJUNTO_USUARIOS {
  std::string path;
  CAB_USU cabecera;
  std::vector<USUARIO> usuarios;
};

struct NIVEL_ACCESO {
  int32_t nivel;
  std::string nombre;             // translated in place by InicUsuarios
  const char* texto_requerido;    // Spanish source text
  int bitmap;                     // image of the level
};

// An account the users file is created with when it is missing; the program
// has none of its own: they come from the INI file, [USUARIOS]
// "usuario_inicial_N" and "codigo_inicial_N" (N = 1, 2, ...), level 40.
struct CuentaInicial {
  std::string nombre;
  std::string codigo;
};
std::vector<CuentaInicial> LeeCuentasIniciales(const std::string& path_ini);
std::vector<CuentaInicial> LeeCuentasIniciales(const platform::IniFile& ini);

// Scrambling of a text up to its terminator, in place. Applying it twice
// gives the text back.
void CifraUsuario(char* texto);
std::string TextoCifradoUsuario(std::string_view texto);

// The code field for a code, with a new random salt; with a given salt.
CodigoCifrado CifraCodigo(std::string_view codigo);
CodigoCifrado CifraCodigoConSal(std::string_view codigo, const uint8_t* sal);
// True when the code is the one the field was made from (constant time).
bool CodigoCoincide(const CodigoCifrado& cifrado, std::string_view codigo);

// The file's bytes for a list of users (always the current version).
std::vector<uint8_t> BytesFicheroUsuarios(const std::vector<USUARIO>& usuarios);
// Reads a users file's bytes. Every fault is reported (assertion texts);
// the list keeps the users that could be read whole. *completo is true when
// the bytes were exactly a valid file, so that rewriting it loses nothing.
bool LeeBytesUsuarios(const std::vector<uint8_t>& bytes, CAB_USU* cabecera, std::vector<USUARIO>* usuarios,
                      bool* completo);

// Loads the set's file into its list, creating the file with the initial
// accounts of the configuration's INI file when it cannot be read. A
// version 'A' file read whole is rewritten as version 'B'.
bool CargaUsuarios(CONJUNTO_USUARIOS* conjunto);
// Same, with the initial accounts given.
bool CargaUsuarios(CONJUNTO_USUARIOS* conjunto, const std::vector<CuentaInicial>& iniciales);
// Makes the set's list equal to the given one and writes the whole file
// (a temporary file renamed over it). False when the file could not be
// written or the list has more users than the header can count (the file
// is then left as it was).
bool GuardaUsuarios(CONJUNTO_USUARIOS* conjunto, const std::vector<USUARIO>& lista);
bool GuardaListaUsuarios(const std::vector<USUARIO>& lista);

// The users set of the program and the current user ("NomDef", level -1
// until the login).
CONJUNTO_USUARIOS& ObtenUsuarios();
const USUARIO& UsuarioActual();
void FijaUsuarioActual(const USUARIO& usuario);
// Empties the set, puts the default current user back and the level names
// untranslated (tests).
void ReiniciaUsuarios();

// Start-up: translates the level names, takes the path from the
// configuration and loads the file. True.
bool InicUsuarios();
const char* GetPathFicheroUsuarios();

// Counts the users of the program's list with that name and code (exact,
// case-sensitive); *nivel takes the level of each match.
int CuentaUsuariosIguales(std::string_view nombre, std::string_view codigo, int32_t* nivel);

// The login dialog of the window layer: shows the identification and gives
// false when the user cancelled. Without one, the login fails.
using DialogoIdentificacion = std::function<bool()>;
void FijaDialogoIdentificacion(DialogoIdentificacion dialogo);
// The login dialog; false when the user cancelled. A start by the companion
// tool logs in too: the level is always that of the account that logs in.
bool IdentificaUsuario();

bool TieneNivelConsulta();
bool TieneNivelModificacion();
bool TieneNivelTotal();
bool EsSuperusuario();
// Tells the user that the operation needs that level.
void CompruebaPermiso(int32_t nivel);
std::string CopiaNombreUsuario();
// The image of the current level, -1 before the login.
int IconoNivelAcceso();
int NumNivelesAcceso();
const NIVEL_ACCESO& NivelAccesoEn(int posicion);
// The level's name, or "?? nivel_acceso=%d ??".
const char* NombreNivelAcceso(int32_t nivel);
// Position of the level in the table, -1 when it is none of them.
int PosicionNivelAcceso(int32_t nivel);

// The checks of the user data dialog when the user accepts it.
enum ModoDatosUsuario { DU_NUEVO = 0, DU_MODIFICAR = 1, DU_IDENTIFICAR = 2 };
struct ResultadoDatosUsuario {
  bool cerrar = false;       // the dialog closes with OK
  bool foco_nombre = false;  // the name takes the focus again
};
// Mode 0: a new user with the name, code and level typed. Mode 1: the user
// given; an empty code keeps its code. Mode 2: the login; the current user
// takes the matching user's name and level. The refusals are shown.
ResultadoDatosUsuario AceptaDatosUsuario(int modo, USUARIO* usuario, const std::string& nombre,
                                         const std::string& codigo, int32_t nivel);

// The management dialog's operations on its list; each one that changes
// the list writes the file. Adding gives the new row, or -1 when the list
// is full (said to the user). Removing refuses a Superusuario and a row
// that does not exist (said to the user) and gives the row to select
// afterwards: the same position, or the last row (-1 when none is left).
int AnadeUsuarioLista(std::vector<USUARIO>* lista, const USUARIO& usuario);
bool BorraUsuarioLista(std::vector<USUARIO>* lista, int fila, int* fila_seleccion);
// True when one more user fits; otherwise says so.
bool CabeOtroUsuario(const std::vector<USUARIO>& lista);
