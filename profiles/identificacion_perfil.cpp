/*
 * Answers who a profile or configuration file is, first from an in-memory cache keyed by path and
 * time and, on a miss, by parsing the file itself. The caches are filled from their text files
 * through one shared template, which takes a per-entry reader; until that has run, look-ups miss
 * and files are opened. A result parsed from a file is handed to the caller and not added to the
 * cache here. The writers work on the vector they are given, not on the in-memory cache, and must
 * keep the field order and limits of the readers. The two caches and the counters of opened files
 * are process-wide statics without a lock.
 */
#include "profiles/identificacion_perfil.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/traductor.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"
#include "profiles/campos_perfil.h"
#include "profiles/formato_perfil.h"
#include "profiles/handles_perfil.h"

namespace {

// These limits are shared by both directions: LimpiaCampoCache cuts a field to them, and
// CampoCache refuses a longer one, since a cut text would not read back the same.
constexpr std::size_t kMaxCaracteresPathCache = 254;
constexpr std::size_t kMaxCaracteresIdentCache = 31;
constexpr std::size_t kMaxCaracteresIdentidadCache = 127;
// Used by the reader to reject a version and by the writer to leave its entry out, so both must go
// by the same bound.
constexpr int32_t kMaxVersionCache = 100000;
// Room of a text field of a cache: a path the system allows fits.
constexpr std::size_t kTamCampoCache = 8192;
constexpr std::size_t kMaxCaracteresLineaCfg = 511;

// A fixed ASCII set, independent of the locale. It takes a plain char, whereas std::isspace would
// need bytes above 127 converted to unsigned first.
bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A text field of a cache: blanks at both ends removed, then one pair of
// quotes, which keep the text as it stands; without them '@' reads as '#'.
std::string LimpiaCampoCache(const std::string& campo, std::size_t maximo) {
  std::size_t inicio = 0;
  std::size_t fin = campo.size();
  while (inicio < fin && EsBlanco(campo[inicio])) ++inicio;
  while (fin > inicio && EsBlanco(campo[fin - 1])) --fin;
  // The length test keeps a lone quote from counting as both ends of a pair. For example, "A@1" in
  // quotes gives A@1, while the same text without them gives A#1.
  const bool comillas = fin - inicio >= 2 && campo[inicio] == '"' && campo[fin - 1] == '"';
  if (comillas) {
    ++inicio;
    --fin;
  }
  std::string texto = campo.substr(inicio, fin - inicio);
  // Cut after the quotes are gone, so they take no room from the maximum.
  platform::TruncateUtf8(texto, maximo);
  if (!comillas) {
    for (char& c : texto) {
      if (c == '@') c = '#';
    }
  }
  return texto;
}

// Reads with the wide room of kTamCampoCache and only then applies maximo, so that blanks and
// quotes do not count against the limit. When the read fails, texto is left as it was.
bool LeeTextoCache(CFlujoTexto& f, std::string& texto, std::size_t maximo, int& linea, int& campo) {
  std::string crudo;
  if (!LeeCampoTexto(f, crudo, kTamCampoCache, linea, campo, MODO_SEPARADOR)) return false;
  texto = LimpiaCampoCache(crudo, maximo);
  return true;
}

// A 64-bit count of seconds that ends the entry's line.
bool LeeTiempoCache(CFlujoTexto& f, int64_t& tiempo, int& linea, int& campo) {
  std::string texto;
  if (!LeeCampo(f, texto, kTamCampoEntero)) {
    AvisoLineaCampo(linea, campo);
    return false;
  }
  // Also removes a pair of quotes, so a quoted number is accepted.
  texto = LimpiaCampoCache(texto, kTamCampoEntero);
  char* fin = nullptr;
  // strtoll tells an overflow only through errno and does not clear it on success: it is zeroed
  // before the call, and the caller's value is put back afterwards.
  const int errno_antes = errno;
  errno = 0;
  const long long valor = std::strtoll(texto.c_str(), &fin, 10);
  const bool desborde = errno == ERANGE;
  errno = errno_antes;
  // An empty text needs its own test, because strtoll gives 0 for it and leaves fin on the
  // terminator. The last test refuses trailing characters: for "12x", fin stops at the x.
  if (texto.empty() || desborde || fin == nullptr || *fin != '\0') {
    MensajeBoxId(IDS_ENTERO_NO_VALIDO);
    MensajeBox("%s", texto.c_str());
    AvisoLineaCampo(linea, campo);
    return false;
  }
  tiempo = valor;
  // LeeCampo is not given the field counter, so it is advanced by hand here.
  ++campo;
  SaltaHastaDato(f, linea, SALTO_EN_LINEA);
  return true;
}

// The count line; a failure is shown with the cache file's position.
bool LeeCuentaCache(CFlujoTexto& f, const std::string& path, int32_t& n, int& linea) {
  int campo = 1;
  // The upper bound is the same one at which the writers stop, so a count they write is within
  // range.
  if (!LeeEntero(f, n, 0, kMaxEntradasCache)) {
    MensajeFicheroLinea(path.c_str(), linea, CargaFormato(IDS_LINEA_CAMPO).c_str(), linea, campo - 1);
    return false;
  }
  SaltaHastaDato(f, linea, SALTO_EN_LINEA);
  return true;
}

// The order of the reads is the order in which EscribeCachePerfiles writes the fields. The chain
// stops at the first failure, leaving e half filled, and LeeCache then drops it.
bool LeeEntradaPerfil(CFlujoTexto& f, ENTRADA_CACHE_PERFIL& e, int& linea) {
  int campo = 1;
  if (!LeeTextoCache(f, e.path, kMaxCaracteresPathCache, linea, campo) ||
      !LeeTextoCache(f, e.nombre, kMaxCaracteresPathCache, linea, campo) ||
      !LeeTextoCache(f, e.identificador, kMaxCaracteresIdentCache, linea, campo) ||
      !LeeCampoEntero(f, e.version, 0, kMaxVersionCache, linea, campo, MODO_SEPARADOR) ||
      !LeeTiempoCache(f, e.tiempo, linea, campo)) {
    return false;
  }
  // A file may hold an identifier that was written unmasked; masking it here makes the entries in
  // memory uniform.
  EnmascaraIdentificador(e.identificador);
  return true;
}

// Same scheme with the three fields of EscribeCacheConfiguraciones: path, identity and time.
bool LeeEntradaConfiguracion(CFlujoTexto& f, ENTRADA_CACHE_CONFIGURACION& e, int& linea) {
  int campo = 1;
  return LeeTextoCache(f, e.path, kMaxCaracteresPathCache, linea, campo) &&
         LeeTextoCache(f, e.identidad, kMaxCaracteresIdentidadCache, linea, campo) &&
         LeeTiempoCache(f, e.tiempo, linea, campo);
}

// The whole file as bytes; false when it cannot be read.
bool LeeBytes(const std::string& path, std::string& bytes) {
  // Only a regular file: a FIFO at the cache's name is never waited on.
  return platform::ReadRegularFile(path, &bytes, nullptr);
}

// The common loader of both caches: only the entry type, its reader and the trace text for an
// unreadable file differ.
template <class Entrada, class Lector>
void LeeCache(const std::string& path, CacheIdentificacion<Entrada>& cache, Lector lector, const char* sin_fichero) {
  // Emptied before the file is tried, so that no entry of an earlier load outlives a failed one.
  cache.clear();
  std::string bytes;
  if (!LeeBytes(path, bytes)) {
    TrazaPrintf("%s", sin_fichero);
    return;
  }
  // Always Windows-1252, as it is written: taking a file as UTF-8 whenever
  // its bytes happen to read as such would change the names it holds.
  CFlujoTexto f;
  f.AbreBytes(platform::Cp1252ToUtf8(bytes), path);
  int linea = 1;
  SaltaHastaDato(f, linea, SALTO_INICIO_LINEA);
  int32_t n = 0;
  if (!LeeCuentaCache(f, path, n, linea)) return;
  // The count alone ends the loop; the trailer after the last entry is never reached.
  for (int32_t i = 0; i < n; ++i) {
    Entrada e{};
    if (!lector(f, e, linea)) return;
    // Marks the path index as out of date at each entry, but it is rebuilt only once, at the first
    // look-up after the load.
    cache.push_back(std::move(e));
  }
}

// A text field in quotes and in Windows-1252, or false when it cannot be
// written so that it reads back the same: it holds a quote or a line break,
// a character Windows-1252 lacks, or more characters than the reader takes.
// Bytes that are not UTF-8 (a file name in Windows-1252) are written as they
// stand.
bool CampoCache(const std::string& texto, std::size_t maximo, std::string& linea) {
  if (texto.find_first_of("\"\r\n") != std::string::npos) return false;
  bool sin_perdida = true;
  const std::string cp1252 = platform::Utf8ToCp1252(texto, &sin_perdida);
  // Windows-1252 has one byte per character, so the size in bytes can be compared with a limit in
  // characters.
  if (!sin_perdida || cp1252.size() > maximo) return false;
  // Appended only after all the tests, so a refused text adds nothing to linea.
  linea += '"';
  linea += cp1252;
  linea += '"';
  return true;
}

// The text is already in Windows-1252; lines end in CR LF.
bool EscribeFicheroCache(const std::string& path, const std::string& texto, int* error) {
  int ignorado = 0;
  // A caller that does not want the reason gets a local in its place, so the code below can write
  // through the pointer without testing it.
  if (error == nullptr) error = &ignorado;
  *error = 0;
  std::string bytes;
  bytes.reserve(texto.size() + texto.size() / 32);
  for (char c : texto) {
    // Texts with a CR or LF have been refused by CampoCache, so each LF met here is one the
    // writers added, and no CR is doubled.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // A link is written through; a device or a folder of that name stays, and
  // the file replaced keeps its attributes.
  return platform::ReplaceWholeFile(path, bytes, error);
}

// The accessor is a pointer to member, which lets both caches share this choice. Without a
// configuration the name is joined to the working directory as it stands, with no separator added.
std::string PathCache(const char* (TarsyCfg::*accesor)() const, const char* nombre) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg != nullptr) return (cfg->*accesor)();
  return DirectorioTrabajo() + nombre;
}

// A line of at most 511 characters (a longer one arrives in pieces; completa
// tells whether the piece ended its line); false at the end of the file.
bool LeeLineaCfg(CFlujoTexto& f, std::string& linea, bool& completa) {
  linea.clear();
  completa = false;
  for (;;) {
    const int c = f.Lee();
    // A last line without a line break is still handed over, with completa false; the next call
    // then returns false.
    if (c == CFlujoTexto::kFin) return !linea.empty();
    if (c == '\n') {
      completa = true;
      return true;
    }
    linea.push_back(static_cast<char>(c));
    // A line of exactly 511 characters comes back with completa false, and its line break arrives
    // in the next call as an empty, complete piece.
    if (linea.size() == kMaxCaracteresLineaCfg) return true;
  }
}

}  // namespace

// Built at the first call, as the two caches below are, so the order in which static objects are
// initialised does not matter.
APERTURAS_IDENTIFICACION& AperturasIdentificacion() {
  static APERTURAS_IDENTIFICACION aperturas;
  return aperturas;
}

CacheIdentificacion<ENTRADA_CACHE_PERFIL>& CachePerfiles() {
  static CacheIdentificacion<ENTRADA_CACHE_PERFIL> cache;
  return cache;
}

CacheIdentificacion<ENTRADA_CACHE_CONFIGURACION>& CacheConfiguraciones() {
  static CacheIdentificacion<ENTRADA_CACHE_CONFIGURACION> cache;
  return cache;
}

void LeeCachePerfiles(const std::string& path) {
  LeeCache(path, CachePerfiles(), LeeEntradaPerfil, "\tf_cache_perfiles es NULL?!");
}

void LeeCacheConfiguraciones(const std::string& path) {
  LeeCache(path, CacheConfiguraciones(), LeeEntradaConfiguracion, "\tf_cache_configuraciones es NULL?!");
}

void InicCachePerfiles() {
  TrazaPrintf("+InicCachePerfiles()");
  // The literal name serves only when there is no configuration.
  const std::string path = PathCache(&TarsyCfg::GetCachePerfiles, "cache_perfiles.txt");
  TrazaPrintf("\tFileCachePerfiles=%s", path.c_str());
  LeeCachePerfiles(path);
  TrazaPrintf("\t%d elementos", static_cast<int>(CachePerfiles().size()));
  TrazaPrintf("-InicCachePerfiles()");
}

void InicCacheConfiguraciones() {
  LeeCacheConfiguraciones(PathCache(&TarsyCfg::GetCacheConfiguraciones, "cache_configuraciones.txt"));
}

// The entries are gathered in lineas first because the count line precedes them and must tell how
// many were really written, not how many were given.
bool EscribeCachePerfiles(const std::string& path, const std::vector<ENTRADA_CACHE_PERFIL>& entradas, int* error) {
  std::string lineas;
  lineas.reserve(entradas.size() * 128);
  std::string linea;
  int32_t n = 0;
  char numeros[64];
  for (const auto& e : entradas) {
    // n counts written entries, so those left out take no place under the maximum.
    if (n == kMaxEntradasCache) break;
    if (e.version < 0 || e.version > kMaxVersionCache) continue;  // the reader would stop there
    // Each entry is built apart: one refused at its third field leaves nothing in lineas.
    linea.clear();
    if (!CampoCache(e.path, kMaxCaracteresPathCache, linea)) continue;
    linea += ", ";
    if (!CampoCache(e.nombre, kMaxCaracteresPathCache, linea)) continue;
    linea += ", ";
    if (!CampoCache(e.identificador, kMaxCaracteresIdentCache, linea)) continue;
    // 64 bytes are enough: the longest version has 6 digits and the longest time 20 characters,
    // which with separators, line break and terminator make 32.
    std::snprintf(numeros, sizeof numeros, ", %d, %" PRId64 "\n", e.version, e.tiempo);
    lineas += linea;
    lineas += numeros;
    ++n;
  }
  return EscribeFicheroCache(path, std::to_string(n) + "\n" + lineas + "\nf\nf\n", error);
}

bool EscribeCacheConfiguraciones(const std::string& path, const std::vector<ENTRADA_CACHE_CONFIGURACION>& entradas,
                                 int* error) {
  std::string lineas;
  lineas.reserve(entradas.size() * 128);
  std::string linea;
  int32_t n = 0;
  char numeros[64];
  for (const auto& e : entradas) {
    if (n == kMaxEntradasCache) break;
    linea.clear();
    if (!CampoCache(e.path, kMaxCaracteresPathCache, linea)) continue;
    linea += ", ";
    if (!CampoCache(e.identidad, kMaxCaracteresIdentidadCache, linea)) continue;
    // There are two blanks before the time, against one in the profile cache. LeeTiempoCache trims
    // them, so they matter only for keeping the file the same byte for byte.
    std::snprintf(numeros, sizeof numeros, ",  %" PRId64 "\n", e.tiempo);
    lineas += linea;
    lineas += numeros;
    ++n;
  }
  return EscribeFicheroCache(path, std::to_string(n) + "\n" + lineas + "\nf\nf\n", error);
}

// The outputs are written only on a match. They are copies, since the pointer Busca returns is
// good only while the cache does not change.
bool BuscaCachePerfiles(const std::string& path, std::string& nombre, std::string& identificador, int32_t& version,
                        int64_t tiempo) {
  if (const ENTRADA_CACHE_PERFIL* e = CachePerfiles().Busca(path, tiempo)) {
    nombre = e->nombre;
    identificador = e->identificador;
    // CachePerfiles() can be filled without going through LeeEntradaPerfil, so the mask is applied
    // again; on an already masked text it changes nothing.
    EnmascaraIdentificador(identificador);
    version = e->version;
    return true;
  }
  TrazaPrintf("Los datos de %s no están en la cache de perfiles", path.c_str());
  return false;
}

bool BuscaCacheConfiguraciones(const std::string& path, std::string& identidad, int64_t tiempo) {
  if (const ENTRADA_CACHE_CONFIGURACION* e = CacheConfiguraciones().Busca(path, tiempo)) {
    identidad = e->identidad;
    return true;
  }
  return false;
}

int ObtenIdentPerfil(const std::string& path, std::string& nombre, std::string& identificador, int32_t& version,
                     int64_t tiempo) {
  // A match returns before the file is opened and before the counter moves.
  if (BuscaCachePerfiles(path, nombre, identificador, version, tiempo)) return 1;
  TrazaPrintf("+OI");
  CFlujoTexto f;
  if (!f.Abre(path)) return 0;
  ++AperturasIdentificacion().perfiles;
  // From here on, a profile without a "61850" block reports version 0, while nombre and
  // identificador keep what the caller had in them.
  version = 0;
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);

  // Reads '@' as '#', as an unquoted cache field is read. A failure adds a message telling that
  // positions are counted from the start of the block.
  auto primer_campo = [&](int32_t i, std::string& texto) {
    if (LeePrimerCampoBloque(f, UbicacionBloque(indice, i), texto, Arroba::Almohadilla)) return true;
    MensajeBox("%s", Traduce("Relativo a comienzo de bloque"));
    return false;
  };
  const int32_t i_procome = BuscaBloqueIndice(indice, "PROCOME30");
  if (i_procome >= 0) {
    std::string texto;
    if (!primer_campo(i_procome, texto)) return 0;
    // Counted in characters: a UTF-8 character is never cut by the stars.
    std::size_t segundo = 1;
    while (segundo < texto.size() && (static_cast<unsigned char>(texto[segundo]) & 0xC0) == 0x80) ++segundo;
    // Only a text of 16 characters with "QX" as its second and third is masked; others are taken
    // as read. The length goes first because compare throws when segundo is past the end, as it
    // would be for an empty text.
    if (platform::Utf8Length(texto) == 16 && texto.compare(segundo, 2, "QX") == 0) EnmascaraIdentificador(texto);
    identificador = texto;
  }
  const int32_t i_61850 = BuscaBloqueIndice(indice, "61850");
  if (i_61850 >= 0) {
    // The version is the number the index kept for the block; only the name comes from the block's
    // first field. If that read fails, 0 is returned with identificador and version possibly
    // already changed.
    version = indice.numeros[i_61850];
    std::string texto;
    if (!primer_campo(i_61850, texto)) return 0;
    nombre = texto;
  }
  return 1;
}

bool LeeIdentConfiguracion(const std::string& path, std::string& identificador, std::string* version,
                           std::string* checksum) {
  // Set before the file is opened, so they hold a defined text after a failure too. Checksum is
  // looked at only when version is asked for.
  if (version != nullptr) {
    *version = "****";
    if (checksum != nullptr) *checksum = "****";
  }
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  ++AperturasIdentificacion().configuraciones;
  std::string texto;
  bool hallada = false;
  bool completa = false;
  while (!hallada && LeeLineaCfg(f, texto, completa)) hallada = texto.find("[{CFG_CABECERA") != std::string::npos;
  if (!hallada) return false;

  int linea = f.LineaActual();
  int campo = 1;
  // When the piece ended its line, reading goes on at the start of the next one; otherwise the
  // rest of the heading's line is still ahead and has to be passed first.
  SaltaHastaDato(f, linea, completa ? SALTO_INICIO_LINEA : SALTO_EN_LINEA);
  // Two fields are read only to move past them: the next read overwrites texto.
  for (int i = 0; i < 2; ++i) {
    campo = 1;
    if (!LeeCampoTexto(f, texto, kTamCampoPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  }
  campo = 1;
  // When the version is wanted, the flow has to stay right after the identifier so that
  // HaySeparador can see whether more follows; otherwise it may move to the next line.
  if (!LeeTextoPrc(f, texto, linea, campo, version != nullptr ? MODO_NADA : MODO_SIGUIENTE_LINEA)) return false;
  identificador = texto;
  if (version == nullptr || !HaySeparador(f)) return true;
  // The identifier is already good, so an unreadable version still counts as success and leaves
  // "****". Reading into texto keeps the output untouched until then.
  if (!LeeCampo(f, texto, kTamCampoPerfil)) return true;
  LimpiaTextoPerfil(texto);
  *version = texto;
  if (checksum != nullptr && HaySeparador(f) && LeeCampo(f, texto, kTamCampoPerfil)) {
    LimpiaTextoPerfil(texto);
    *checksum = texto;
  }
  return true;
}

bool ObtenIdentConfiguracion(const std::string& path, std::string& identificador, std::string* version,
                             std::string* checksum, int64_t* tiempo) {
  if (tiempo != nullptr) {
    // On a match, version and checksum are not written: identificador holds the joined identity
    // instead. *tiempo tells the cases apart, being kept on a match and 0 after a miss.
    if (BuscaCacheConfiguraciones(path, identificador, *tiempo)) return true;
    *tiempo = 0;
  }
  TrazaPrintf("+ObtenIdentConfiguracion");
  if (!LeeIdentConfiguracion(path, identificador, version, checksum)) return false;
  TrazaPrintf("-ObtenIdentConfiguracion");
  return true;
}
