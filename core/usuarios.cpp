/*
 * Keeps the accounts that may log in, remembers who is logged in and answers what that person's
 * level allows. Everything lives in one state object reached through Estado(), which the loading,
 * login, permission and list functions share. InicUsuarios comes first: it sets the path and loads
 * the file through CargaUsuarios, where LeeBytesUsuarios turns bytes into records. Typed names and
 * codes are then matched against that loaded list in AceptaDatosUsuario. Changes to the list go
 * through GuardaUsuarios, which rewrites the whole file from the bytes made by
 * BytesFicheroUsuarios.
 */
#include "core/usuarios.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "platform/ini_file.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"

namespace {

// One constant row per level. NivelesIniciales copies the rows into NIVEL_ACCESO objects, whose
// names can then be translated without touching this table.
struct NivelFuente {
  int32_t nivel;
  const char* nombre;
  const char* texto_requerido;
  int bitmap;
};

// The row order matters: PosicionNivelAcceso searches this table and its result indexes the copy
// in Estado().niveles, so both must hold the same levels in the same order.
constexpr NivelFuente kNiveles[] = {
    {NIVEL_CONSULTA, TEXTO_ENTORNO("Consultas"), TEXTO_ENTORNO("Se requiere nivel de acceso de Lectura."), 321},
    {NIVEL_MODIFICACION, TEXTO_ENTORNO("Consultas y Modificaciones"),
     TEXTO_ENTORNO("Se requiere nivel de acceso de Consultas y Modificaciones."), 322},
    {NIVEL_TOTAL, TEXTO_ENTORNO("Acceso Total"), TEXTO_ENTORNO("Se requiere nivel de acceso Total."), 323},
    {NIVEL_SUPERUSUARIO, TEXTO_ENTORNO("Superusuario"), TEXTO_ENTORNO("Se requiere nivel de acceso de Superusuario."),
     324},
};
constexpr int kNumNiveles = static_cast<int>(std::size(kNiveles));
constexpr std::size_t kMaxNombreNivel = 31;

constexpr const char* kSeccionUsuarios = "USUARIOS";

std::vector<NIVEL_ACCESO> NivelesIniciales() {
  std::vector<NIVEL_ACCESO> niveles;
  for (const NivelFuente& n : kNiveles) niveles.push_back({n.nivel, n.nombre, n.texto_requerido, n.bitmap});
  return niveles;
}

// The state behind all the public functions. An empty dialogo makes IdentificaUsuario fail, and
// niveles starts with the untranslated names.
struct EstadoUsuarios {
  CONJUNTO_USUARIOS conjunto;
  USUARIO actual;
  std::vector<NIVEL_ACCESO> niveles = NivelesIniciales();
  DialogoIdentificacion dialogo;
};

// Level -1 lies below NIVEL_CONSULTA (10), so every level test refuses this user, and
// IconoNivelAcceso takes it to mean that nobody has logged in.
USUARIO UsuarioPorDefecto() {
  USUARIO u;
  u.nombre = "NomDef";
  u.nivel_acceso = -1;
  return u;
}

// Built on first use and never deleted, so references into it stay usable even while other static
// objects are being destroyed at exit.
EstadoUsuarios& Estado() {
  static EstadoUsuarios* estado = [] {
    auto* e = new EstadoUsuarios();
    e->actual = UsuarioPorDefecto();
    return e;
  }();
  return *estado;
}

// A scrambled field of the file: the text up to the first zero byte,
// unscrambled.
std::string CampoDescifrado(const uint8_t* campo, std::size_t tam) {
  std::string texto;
  // The bound comes before the zero test: a field filled to its last byte has no terminator, and
  // the loop then stops at tam.
  for (std::size_t i = 0; i < tam && campo[i] != 0; ++i) {
    texto += static_cast<char>(campo[i] ^ kConstanteCifrado);
  }
  return texto;
}

// A name as the file holds it: Windows-1252, at most 23 bytes so that the
// terminator always fits.
std::string NombreEnFichero(const std::string& nombre) {
  std::string cp = platform::Utf8ToCp1252(nombre);
  // Cutting after the conversion is what makes a byte count right: Windows-1252 has one byte per
  // character, so no character is split.
  if (cp.size() > kTamNombreUsuario - 1) cp.resize(kTamNombreUsuario - 1);
  // A byte equal to the constant would scramble to the terminator.
  std::replace(cp.begin(), cp.end(), static_cast<char>(kConstanteCifrado), '?');
  return cp;
}

// False, with the reason in *error, for a file that cannot be read; only a
// regular file is, never waiting on a FIFO or a device at its name.
bool LeeFicheroBinario(const std::string& path, std::vector<uint8_t>* bytes, int* error = nullptr) {
  // *bytes is only assigned once the read has succeeded; on failure it keeps what it had.
  std::string leidos;
  if (!platform::ReadRegularFile(path, &leidos, error)) return false;
  bytes->assign(leidos.begin(), leidos.end());
  return true;
}

bool EscribeFicheroUsuarios(const std::string& path, const std::vector<USUARIO>& usuarios) {
  std::vector<uint8_t> bytes = BytesFicheroUsuarios(usuarios);
  // The file grants access: it is its owner's alone.
  return platform::ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                       platform::FileAccess::kPrivate);
}

}  // namespace

std::vector<CuentaInicial> LeeCuentasIniciales(const std::string& path_ini) {
  platform::IniFile ini;
  // An INI file that fails to load gives no accounts, and without accounts CargaUsuarios creates
  // no users file.
  if (!ini.Load(path_ini)) return {};
  return LeeCuentasIniciales(ini);
}

// The numbering must have no gaps: with accounts 1, 2 and 4 in the INI file, the loop stops at 3
// and returns two. An empty name also ends the list, while an empty code is accepted.
std::vector<CuentaInicial> LeeCuentasIniciales(const platform::IniFile& ini) {
  std::vector<CuentaInicial> cuentas;
  for (int n = 1; n <= kMaxUsuarios; ++n) {
    auto nombre = ini.Get(kSeccionUsuarios, Formato("usuario_inicial_%d", n));
    auto codigo = ini.Get(kSeccionUsuarios, Formato("codigo_inicial_%d", n));
    if (!nombre || !codigo || nombre->empty()) break;
    cuentas.push_back({*nombre, *codigo});
  }
  return cuentas;
}

// Needs a writable, zero-terminated text. The length stays the same as long as no character equals
// the constant: 'A' (0x41) becomes 0x5E, and 0x5E becomes 'A' again.
void CifraUsuario(char* texto) {
  if (texto == nullptr) return;
  for (; *texto != '\0'; ++texto) *texto = static_cast<char>(static_cast<uint8_t>(*texto) ^ kConstanteCifrado);
}

// Same scrambling into a new string. It ends at the first zero byte, even when the view goes on
// after it.
std::string TextoCifradoUsuario(std::string_view texto) {
  std::string resultado;
  for (char c : texto) {
    if (c == '\0') break;
    resultado += static_cast<char>(static_cast<uint8_t>(c) ^ kConstanteCifrado);
  }
  return resultado;
}

// The salt must have at least kTamSalCodigo bytes. It fills the first 8 bytes of the result and
// the derived key the other 16 (24 - 8). Changing the hash, the iterations or this split would
// make the codes in existing files stop matching.
CodigoCifrado CifraCodigoConSal(std::string_view codigo, const uint8_t* sal) {
  CodigoCifrado cifrado{};
  std::memcpy(cifrado.data(), sal, kTamSalCodigo);
  const int ok = PKCS5_PBKDF2_HMAC(codigo.data(), static_cast<int>(codigo.size()), sal,
                                   static_cast<int>(kTamSalCodigo), kIteracionesCodigo, EVP_sha256(),
                                   static_cast<int>(kTamCodigoUsuario - kTamSalCodigo),
                                   cifrado.data() + kTamSalCodigo);
  ASERCION_TEXTO(ok == 1, "PKCS5_PBKDF2_HMAC == 1");
  return cifrado;
}

// Each call draws a new salt, so the same code gives a different field each time. Two fields can't
// be compared to learn whether their codes are equal; CodigoCoincide has to be given the typed
// code.
CodigoCifrado CifraCodigo(std::string_view codigo) {
  uint8_t sal[kTamSalCodigo] = {};
  const int ok = RAND_bytes(sal, static_cast<int>(sizeof sal));
  ASERCION_TEXTO(ok == 1, "RAND_bytes == 1");
  return CifraCodigoConSal(codigo, sal);
}

// Derives the key again with the salt in the field's first 8 bytes. That salt is copied into the
// new field too, so comparing all 24 bytes comes down to comparing the keys.
bool CodigoCoincide(const CodigoCifrado& cifrado, std::string_view codigo) {
  CodigoCifrado calculado = CifraCodigoConSal(codigo, cifrado.data());
  return CRYPTO_memcmp(calculado.data(), cifrado.data(), cifrado.size()) == 0;
}

std::vector<uint8_t> BytesFicheroUsuarios(const std::vector<USUARIO>& usuarios) {
  std::vector<uint8_t> bytes;
  // The count is written as one byte that LeeBytesUsuarios reads as signed, so users past the
  // 127th are left out here. GuardaUsuarios refuses such a list before it gets this far.
  const std::size_t n = std::min<std::size_t>(usuarios.size(), kMaxUsuarios);
  // The exact final size: three users take 2 + 3 * 52 = 158 bytes.
  bytes.reserve(kTamCabeceraUsuarios + n * kTamRegistroUsuario);
  bytes.push_back(static_cast<uint8_t>(kVersionUsuarios));
  bytes.push_back(static_cast<uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const USUARIO& u = usuarios[i];
    std::string nombre = TextoCifradoUsuario(NombreEnFichero(u.nombre));
    // Zeroed first, so the bytes after the name are its terminator and padding. The copy below
    // fits because NombreEnFichero gives at most 23 bytes.
    uint8_t campo[kTamNombreUsuario] = {};
    std::memcpy(campo, nombre.data(), nombre.size());
    bytes.insert(bytes.end(), campo, campo + kTamNombreUsuario);
    // The code field goes out as it is, since it already holds salt and key; only the name is
    // scrambled. With the level, a record adds up to 24 + 24 + 4 = 52 bytes.
    bytes.insert(bytes.end(), u.codigo.begin(), u.codigo.end());
    Anade32(&bytes, static_cast<uint32_t>(u.nivel_acceso));
  }
  return bytes;
}

// False means that the header is short, has a negative count or names an unknown version, and then
// no user is read. A wrong file size is only reported: the result is still true, with *completo
// false.
bool LeeBytesUsuarios(const std::vector<uint8_t>& bytes, CAB_USU* cabecera, std::vector<USUARIO>* usuarios,
                      bool* completo) {
  usuarios->clear();
  *completo = false;
  if (bytes.size() < kTamCabeceraUsuarios) {
    AsercionFallida(__FILE__, __LINE__, "fread (&cab_usu, sizeof (CAB_USU), 1, f_usu) == 1");
    return false;
  }
  cabecera->version = static_cast<char>(bytes[0]);
  // Read as signed, so a count byte of 0x80 or more turns negative and is refused below; 0xFF
  // gives -1.
  cabecera->num_usuarios = static_cast<int8_t>(bytes[1]);
  if (cabecera->num_usuarios < 0) {
    AsercionFallida(__FILE__, __LINE__, "cab_usu.num_usuarios >= 0 && cab_usu.num_usuarios < 255");
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(cabecera->num_usuarios);
  const std::size_t tam_fich = kTamCabeceraUsuarios + n * kTamRegistroUsuario;
  bool tam_correcto = bytes.size() == tam_fich;
  if (!tam_correcto) AsercionFallida(__FILE__, __LINE__, "_filelength (_fileno (f_usu) ) == tam_fich");
  if (cabecera->version != kVersionUsuarios && cabecera->version != kVersionUsuariosCifrada) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return false;
  }
  // Only whole records are read: a file shorter than its count keeps the
  // users it holds; bytes beyond the count are ignored.
  const std::size_t disponibles = (bytes.size() - kTamCabeceraUsuarios) / kTamRegistroUsuario;
  // With a count of 3 and a file of 120 bytes, (120 - 2) / 52 gives 2 whole records, so two users
  // are read and the 14 bytes left over are not.
  const std::size_t leer = std::min(n, disponibles);
  for (std::size_t i = 0; i < leer; ++i) {
    const uint8_t* r = bytes.data() + kTamCabeceraUsuarios + i * kTamRegistroUsuario;
    USUARIO u;
    u.nombre = platform::Cp1252ToUtf8(CampoDescifrado(r, kTamNombreUsuario));
    if (cabecera->version == kVersionUsuarios) {
      std::memcpy(u.codigo.data(), r + kTamNombreUsuario, kTamCodigoUsuario);
    } else {
      // Converted to UTF-8 before hashing because the codes typed later are hashed as UTF-8. An
      // accented letter hashed as Windows-1252 would never match again.
      std::string codigo = platform::Cp1252ToUtf8(CampoDescifrado(r + kTamNombreUsuario, kTamCodigoUsuario));
      u.codigo = CifraCodigo(codigo);
      std::fill(codigo.begin(), codigo.end(), '\0');
    }
    u.nivel_acceso = LeeEntero32(r + kTamNombreUsuario + kTamCodigoUsuario);
    usuarios->push_back(std::move(u));
  }
  *completo = tam_correcto;
  return true;
}

// Reads the file, or creates it from iniciales and reads it back, then parses it and upgrades an
// old version. The result is true on every path, so a caller learns of a failed load from an empty
// usuarios list.
bool CargaUsuarios(CONJUNTO_USUARIOS* conjunto, const std::vector<CuentaInicial>& iniciales) {
  conjunto->usuarios.clear();
  std::vector<uint8_t> bytes;
  int error = 0;
  if (!LeeFicheroBinario(conjunto->path, &bytes, &error)) {
    if (error == ENOTSUP || error == EISDIR) {
      // What stands at its name and is no file (a FIFO, a device, a
      // folder) is never read, nor made again from the initial accounts.
      MensajeFallo(TraduceFormato("No se puede leer %s"), conjunto->path.c_str());
      return true;
    }
    std::vector<USUARIO> nuevos;
    for (const CuentaInicial& c : iniciales) {
      USUARIO u;
      u.nombre = c.nombre;
      u.codigo = CifraCodigo(c.codigo);
      // Initial accounts get the highest level, so whoever logs in first can manage the other
      // users.
      u.nivel_acceso = NIVEL_SUPERUSUARIO;
      nuevos.push_back(std::move(u));
    }
    // A file with nobody in it would lock everyone out for good; without
    // initial accounts the file is left for the next start to create.
    const bool escrito = !nuevos.empty() && EscribeFicheroUsuarios(conjunto->path, nuevos);
    ASERCION_TEXTO(escrito, "f_usu != NULL");
    // Reading the new file back sends a first start through the same parsing as any other start,
    // so the list and the header come from what is on disk.
    if (!escrito || !LeeFicheroBinario(conjunto->path, &bytes)) return true;
  }
  bool completo = false;
  const bool leido = LeeBytesUsuarios(bytes, &conjunto->cabecera, &conjunto->usuarios, &completo);
  // Tested whatever leido says: a header that was refused leaves the list empty too, and the user
  // needs the message in both cases.
  if (conjunto->usuarios.empty()) {
    // A file from which nobody can log in (empty, a count of none or below
    // zero, another version): the user is told which file keeps them out.
    MensajeFallo(TraduceFormato("No se puede leer %s"), conjunto->path.c_str());
    return true;
  }
  if (!leido) return true;
  // Only a file read whole is converted. Rewriting a cut or oversized one would drop the bytes
  // that could not be read, so it stays in its old version on disk.
  if (completo && conjunto->cabecera.version == kVersionUsuariosCifrada) {
    TrazaPrintf("Fichero de usuarios %s pasado a la versión %c", conjunto->path.c_str(), kVersionUsuarios);
    // The header in memory changes only after the write has succeeded, so it keeps telling the
    // version that is on disk.
    if (EscribeFicheroUsuarios(conjunto->path, conjunto->usuarios)) conjunto->cabecera.version = kVersionUsuarios;
    else ASERCION_TEXTO(false, "f_usu != NULL");
  }
  return true;
}

bool CargaUsuarios(CONJUNTO_USUARIOS* conjunto) {
  std::vector<CuentaInicial> iniciales;
  if (const TarsyCfg* cfg = ObtenTarsyCfg(); cfg != nullptr) iniciales = LeeCuentasIniciales(cfg->Ini());
  return CargaUsuarios(conjunto, iniciales);
}

// The size is checked before anything changes, so a list that is too long leaves the set as it
// was. After that the set takes the new list before the write: if writing fails, memory holds the
// new list and the file the old one.
bool GuardaUsuarios(CONJUNTO_USUARIOS* conjunto, const std::vector<USUARIO>& lista) {
  if (lista.size() > static_cast<std::size_t>(kMaxUsuarios)) {
    // The count would not fit the header's signed byte.
    AsercionFallida(__FILE__, __LINE__, "num_usuarios <= 127");
    return false;
  }
  if (&conjunto->usuarios != &lista) conjunto->usuarios = lista;
  conjunto->cabecera.version = kVersionUsuarios;
  conjunto->cabecera.num_usuarios = static_cast<int8_t>(lista.size());
  if (!EscribeFicheroUsuarios(conjunto->path, conjunto->usuarios)) {
    AsercionFallida(__FILE__, __LINE__, "f_usu != NULL");
    return false;
  }
  return true;
}

bool GuardaListaUsuarios(const std::vector<USUARIO>& lista) {
  return GuardaUsuarios(&Estado().conjunto, lista);
}

// Changes made through this reference stay in memory until the set is saved with GuardaUsuarios.
CONJUNTO_USUARIOS& ObtenUsuarios() {
  return Estado().conjunto;
}

const USUARIO& UsuarioActual() {
  return Estado().actual;
}

void FijaUsuarioActual(const USUARIO& usuario) {
  Estado().actual = usuario;
}

// The path is emptied as well, so InicUsuarios has to run again before the file can be read or
// saved.
void ReiniciaUsuarios() {
  EstadoUsuarios& e = Estado();
  e.conjunto = CONJUNTO_USUARIOS{};
  e.actual = UsuarioPorDefecto();
  e.niveles = NivelesIniciales();
  e.dialogo = nullptr;
}

bool InicUsuarios() {
  EstadoUsuarios& e = Estado();
  // The translation replaces the source text, so this loop is meant to run once on fresh names;
  // ReiniciaUsuarios brings the originals back. The texts of the required levels stay in Spanish
  // and are translated when CompruebaPermiso shows them.
  for (NIVEL_ACCESO& n : e.niveles) {
    n.nombre = Traduce(n.nombre.c_str());
    platform::TruncateUtf8(n.nombre, kMaxNombreNivel);
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  ASERCION_TEXTO(cfg != nullptr, "p_cfg != NULL");
  if (cfg == nullptr) return true;
  // The path has to be set before the load, because CargaUsuarios takes it from the set.
  e.conjunto.path = cfg->GetPathUsuarios();
  CargaUsuarios(&e.conjunto);
  return true;
}

// The pointer belongs to the stored path and is good until InicUsuarios or ReiniciaUsuarios
// changes it.
const char* GetPathFicheroUsuarios() {
  return Estado().conjunto.path.c_str();
}

namespace {

// The count of users with that name and code, and the last of them.
int CuentaConUltimo(std::string_view nombre, std::string_view codigo, const USUARIO** ultimo) {
  int cuenta = 0;
  // Goes on after a match, because the callers need the full count and the last match. *ultimo
  // points into the list, so it lasts only until the list changes, and it is left alone when
  // nobody matches.
  for (const USUARIO& u : Estado().conjunto.usuarios) {
    // Names first: only a user of that name costs a key derivation.
    if (u.nombre == nombre && CodigoCoincide(u.codigo, codigo)) {
      ++cuenta;
      *ultimo = &u;
    }
  }
  return cuenta;
}

}  // namespace

// With several matches *nivel gets the level of the last one. Without a match it is not written,
// so the caller must look at the count first; nivel may be null.
int CuentaUsuariosIguales(std::string_view nombre, std::string_view codigo, int32_t* nivel) {
  const USUARIO* ultimo = nullptr;
  const int cuenta = CuentaConUltimo(nombre, codigo, &ultimo);
  if (ultimo != nullptr && nivel != nullptr) *nivel = ultimo->nivel_acceso;
  return cuenta;
}

void FijaDialogoIdentificacion(DialogoIdentificacion dialogo) {
  Estado().dialogo = std::move(dialogo);
}

bool IdentificaUsuario() {
  // Every start logs in, the companion tool's too: its arguments are typed
  // by anyone and prove nothing, so they grant no level.
  EstadoUsuarios& e = Estado();
  e.actual.nombre.clear();
  e.actual.codigo = CodigoCifrado{};
  if (!e.dialogo) return false;
  // Called through a copy, so the dialog can set or clear the stored one while it runs without
  // destroying the function being executed.
  DialogoIdentificacion dialogo = e.dialogo;
  return dialogo();
}

// Levels are cumulative in this test and the three below: a user of level 30 passes for 10, 20 and
// 30 but not for 40.
bool TieneNivelConsulta() {
  return UsuarioActual().nivel_acceso >= NIVEL_CONSULTA;
}

bool TieneNivelModificacion() {
  return UsuarioActual().nivel_acceso >= NIVEL_MODIFICACION;
}

bool TieneNivelTotal() {
  return UsuarioActual().nivel_acceso >= NIVEL_TOTAL;
}

bool EsSuperusuario() {
  return UsuarioActual().nivel_acceso >= NIVEL_SUPERUSUARIO;
}

// Only shows the refusal and tests nothing: the caller must already have checked the current
// user's level. For a level outside the table the second line of the message is empty.
void CompruebaPermiso(int32_t nivel) {
  const int posicion = PosicionNivelAcceso(nivel);
  std::string requerido;
  if (posicion < 0) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
  } else {
    requerido = Traduce(Estado().niveles[static_cast<std::size_t>(posicion)].texto_requerido);
  }
  std::string permiso = Traduce("No tiene permiso para realizar esta operación.");
  MensajeBox("%s\n%s", permiso.c_str(), requerido.c_str());
}

// Gives a copy, which stays the same when another user logs in, unlike the reference from
// UsuarioActual.
std::string CopiaNombreUsuario() {
  return UsuarioActual().nombre;
}

int IconoNivelAcceso() {
  const int32_t nivel = UsuarioActual().nivel_acceso;
  if (nivel == -1) return -1;
  const int posicion = PosicionNivelAcceso(nivel);
  if (posicion < 0) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return -1;
  }
  return Estado().niveles[static_cast<std::size_t>(posicion)].bitmap;
}

int NumNivelesAcceso() {
  return kNumNiveles;
}

// A position out of range is reported and answered with the first level, so the caller gets a
// valid reference in every case.
const NIVEL_ACCESO& NivelAccesoEn(int posicion) {
  const auto& niveles = Estado().niveles;
  if (posicion < 0 || posicion >= kNumNiveles) {
    AsercionFallida(__FILE__, __LINE__, "0 <= posic && posic < NumNivelesAcceso ()");
    return niveles.front();
  }
  return niveles[static_cast<std::size_t>(posicion)];
}

// Looks for the exact number: 30 gives 2, while 25 gives -1 even though the level tests above
// would place it between two levels.
int PosicionNivelAcceso(int32_t nivel) {
  for (int i = 0; i < kNumNiveles; ++i) {
    if (kNiveles[i].nivel == nivel) return i;
  }
  return -1;
}

// The text lives in one buffer per thread, so the next call on that thread replaces it. Copy it
// before asking for a second name, for instance for two names in the same message.
const char* NombreNivelAcceso(int32_t nivel) {
  thread_local std::string buffer;
  const int posicion = PosicionNivelAcceso(nivel);
  if (posicion >= 0) buffer = Estado().niveles[static_cast<std::size_t>(posicion)].nombre;
  else buffer = Formato("?? nivel_acceso=%d ??", nivel);
  return buffer.c_str();
}

namespace {

// Counts the users with that name and code and reports a list that holds
// the pair more than once.
int CuentaIguales(std::string_view nombre, std::string_view codigo, const USUARIO** ultimo) {
  const int num = CuentaConUltimo(nombre, codigo, ultimo);
  ASERCION_TEXTO(num == 0 || num == 1, "num == 0 || num == 1");
  return num;
}

// Creation, change and login all cut what was typed in the same way, so an overlong name or code
// still matches at login.
std::string CortaEntrada(const std::string& texto) {
  std::string cortado = texto;
  platform::TruncateUtf8(cortado, kMaxCaracteresUsuario);
  return cortado;
}

}  // namespace

// Checks the typed data and fills *usuario; it saves nothing. The caller may use *usuario only
// when cerrar is true, since a new user is filled in before the check for duplicates. The nivel
// argument is ignored in a login.
ResultadoDatosUsuario AceptaDatosUsuario(int modo, USUARIO* usuario, const std::string& nombre_tecleado,
                                         const std::string& codigo_tecleado, int32_t nivel) {
  ResultadoDatosUsuario r;
  const std::string nombre = CortaEntrada(nombre_tecleado);
  const std::string codigo = CortaEntrada(codigo_tecleado);
  switch (modo) {
    case DU_NUEVO: {
      usuario->nombre = nombre;
      usuario->codigo = CifraCodigo(codigo);
      usuario->nivel_acceso = nivel;
      const USUARIO* igual = nullptr;
      if (CuentaIguales(nombre, codigo, &igual) > 0) {
        MensajeBox("%s", Traduce("Existe otro usuario con ese código y nombre"));
        r.foco_nombre = true;
        return r;
      }
      break;
    }
    case DU_MODIFICAR: {
      // The code is never shown: an empty code field keeps the code.
      const bool mismo_codigo = codigo.empty() || CodigoCoincide(usuario->codigo, codigo);
      // With name and code unchanged only the level can differ. This case skips the search for
      // duplicates, which would find the user's own record in the list and refuse the change.
      if (nombre == usuario->nombre && mismo_codigo) {
        usuario->nivel_acceso = nivel;
        break;
      }
      // A kept code is only known by its hash, so a new name with a kept
      // code cannot be compared with the other users' codes.
      if (!codigo.empty()) {
        const USUARIO* igual = nullptr;
        if (CuentaIguales(nombre, codigo, &igual) > 0) {
          MensajeBox("%s", Traduce("Existe otro usuario con ese código y nombre"));
          r.foco_nombre = true;
          return r;
        }
        usuario->codigo = CifraCodigo(codigo);
      }
      usuario->nombre = nombre;
      usuario->nivel_acceso = nivel;
      break;
    }
    case DU_IDENTIFICAR: {
      const USUARIO* igual = nullptr;
      // A count above zero means that igual was set, so it can be read below without a null test.
      if (CuentaIguales(nombre, codigo, &igual) == 0) {
        MensajeBox("%s", Traduce("No existe un usuario con ese nombre y código"));
        r.foco_nombre = true;
        return r;
      }
      // The current user keeps the matching record's code field, never the
      // code itself; with several matches, the last one's level.
      usuario->nombre = nombre;
      usuario->codigo = igual->codigo;
      usuario->nivel_acceso = igual->nivel_acceso;
      break;
    }
    default:
      SWITCH_FALLIDO();
      return r;
  }
  r.cerrar = true;
  return r;
}

bool CabeOtroUsuario(const std::vector<USUARIO>& lista) {
  if (lista.size() < static_cast<std::size_t>(kMaxUsuarios)) return true;
  MensajeBox(TraduceFormato("No caben más de %d usuarios"), kMaxUsuarios);
  return false;
}

// Appends to the caller's list, then saving makes the program's own list equal to it. Adding to a
// list of three returns row 3.
int AnadeUsuarioLista(std::vector<USUARIO>* lista, const USUARIO& usuario) {
  if (!CabeOtroUsuario(*lista)) return -1;
  lista->push_back(usuario);
  GuardaListaUsuarios(*lista);
  return static_cast<int>(lista->size()) - 1;
}

// On a refusal neither the list nor *fila_seleccion changes. Removing row 2 of three leaves two
// rows and selects min(2, 1) = 1; removing the only row selects -1.
bool BorraUsuarioLista(std::vector<USUARIO>* lista, int fila, int* fila_seleccion) {
  if (fila < 0 || fila >= static_cast<int>(lista->size())) {
    MensajeBox("%s", Traduce("Ningún usuario seleccionado"));
    return false;
  }
  if ((*lista)[static_cast<std::size_t>(fila)].nivel_acceso == NIVEL_SUPERUSUARIO) {
    MensajeBox("%s", Traduce("No se puede borrar al Superusuario"));
    return false;
  }
  lista->erase(lista->begin() + fila);
  GuardaListaUsuarios(*lista);
  *fila_seleccion = std::min(fila, static_cast<int>(lista->size()) - 1);
  return true;
}
