#include "profiles/carpetas_perfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/solo_lectura.h"
#include "core/traductor.h"
#include "platform/own_files.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"
#include "platform/ui_loop.h"
#include "profiles/curvas_usuario.h"
#include "profiles/fichero_compacto.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"

namespace {

namespace fs = std::filesystem;

constexpr int IDS_SIN_DIRECTORIO_PERFILES = 445;  // "No se encuentra el directorio de perfiles Procome"
// The status line names one profile, or one configuration, in every so many:
// each text pumps events and repaints, which a scan of hundreds of files
// would otherwise wait on.
constexpr int kFicherosPorTextoEstado = 20;
constexpr std::size_t kMaxCaracteresVersionIdentidad = 64;
// What the configuration cache keeps of an identity: one built from a file is
// cut the same, so that its key does not change when it next comes from the
// cache.
constexpr std::size_t kMaxCaracteresIdentidad = 127;

struct ENTRADA_LISTADO {
  std::string nombre;
  bool carpeta;
};

// Seconds of the file's last write; false when it cannot be read (the file
// has gone since it was listed).
bool TiempoEscritura(const std::string& path, int64_t& tiempo) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  tiempo = static_cast<int64_t>(st.st_mtime);
  return true;
}

uint32_t TiempoBajo(int64_t tiempo) {
  return static_cast<uint32_t>(static_cast<uint64_t>(tiempo) & 0xFFFFFFFFu);
}
uint32_t TiempoAlto(int64_t tiempo) {
  return static_cast<uint32_t>(static_cast<uint64_t>(tiempo) >> 32);
}
int64_t TiempoEntrada(const CClaveCadena::Entrada& e) {
  return static_cast<int64_t>(static_cast<uint64_t>(e.tiempo_alto) << 32 | e.tiempo_bajo);
}

std::string ConBarra(const char* carpeta) {
  std::string texto = carpeta != nullptr ? carpeta : "";
  if (!texto.empty() && texto.back() != '/') texto += '/';
  return texto;
}

// The files and subfolders of a folder, in name order; entries that are
// neither (or that cannot be told) are left out.
std::vector<ENTRADA_LISTADO> ListaCarpeta(const std::string& carpeta) {
  std::vector<ENTRADA_LISTADO> entradas;
  std::error_code ec;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec_tipo;
    const bool es_carpeta = it->is_directory(ec_tipo);
    if (!es_carpeta && !it->is_regular_file(ec_tipo)) continue;
    entradas.push_back({it->path().filename().string(), es_carpeta});
  }
  std::sort(entradas.begin(), entradas.end(),
            [](const ENTRADA_LISTADO& a, const ENTRADA_LISTADO& b) { return a.nombre < b.nombre; });
  return entradas;
}

std::string_view Extension(std::string_view nombre) {
  const std::size_t punto = nombre.rfind('.');
  return punto == std::string_view::npos ? std::string_view() : nombre.substr(punto + 1);
}

bool ExtensionEs(std::string_view nombre, std::string_view minusculas, std::string_view mayusculas) {
  const std::string_view extension = Extension(nombre);
  return extension == minusculas || extension == mayusculas;
}

// "*.prp" as the system's listing matched it: without regard to case.
bool EsPerfil(std::string_view nombre) {
  const std::string_view extension = Extension(nombre);
  if (extension.size() != 3 || nombre.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = extension[i];
    if ((c | 0x20) != "prp"[i]) return false;
  }
  return true;
}

// Walks a folder and its subfolders in name order, calling fichero with the
// full path and the name of each file. A folder reached again through a link
// is not walked twice.
class RecorridoCarpetas {
 public:
  using Fichero = std::function<void(const std::string& path, const std::string& nombre)>;
  explicit RecorridoCarpetas(Fichero fichero) : fichero_(std::move(fichero)) {}

  void Recorre(const std::string& carpeta) {
    struct stat st {};
    if (::stat(carpeta.c_str(), &st) != 0 || !visitadas_.insert({st.st_dev, st.st_ino}).second) return;
    for (const ENTRADA_LISTADO& e : ListaCarpeta(carpeta)) {
      if (e.carpeta) {
        Recorre(carpeta + e.nombre + "/");
      } else {
        fichero_(carpeta + e.nombre, e.nombre);
      }
    }
  }

 private:
  Fichero fichero_;
  std::set<std::pair<dev_t, ino_t>> visitadas_;
};

const TarsyCfg* Configuracion() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  ASERCION_TEXTO(cfg != nullptr, "pTarsyCfg != NULL");
  return cfg;
}

// The folder, created when missing; false after the message when it cannot
// be.
bool CreaCarpetaSiFalta(const std::string& carpeta, const char* mensaje) {
  std::error_code ec;
  if (fs::is_directory(carpeta, ec)) return true;
  if (carpeta.empty() || TarsyCfg::CreaDirectorios(carpeta.c_str()) != 0 || !fs::is_directory(carpeta, ec)) {
    MensajeFallo(TraduceFormato(mensaje), carpeta.c_str());
    return false;
  }
  return true;
}

std::string CortaTexto(std::string texto, std::size_t maximo) {
  platform::TruncateUtf8(texto, maximo);
  return texto;
}

// A cache that could not be written because something else than a regular
// file stands at its name (a FIFO, a device, a folder) is named to the user
// with the reason; true when so told.
bool NoRegularDicho(bool escrita, const std::string& path, int error) {
  // Left as another user's: the doors said so, and the run goes on without it.
  if (!escrita && platform::LeftAsAnotherUsers(path)) return true;
  if (escrita || (error != ENOTSUP && error != EISDIR)) return false;
  const std::string texto =
      Formato(TraduceFormato("No se puede escribir %s"), path.c_str()) + ": " + MotivoFalloEscritura(error);
  MensajeFallo("%s", texto.c_str());
  return true;
}

// Rewrites the profile cache from the table, in table order, and shows each
// entry whose identifier or name an earlier entry already has.
void EscribeCacheRegistroPerfiles(const std::string& path) {
  const CClaveCadena& tabla = TablaPerfiles();
  std::vector<ENTRADA_CACHE_PERFIL> entradas;
  std::unordered_map<std::string, int32_t> primera_por_ident;
  std::unordered_map<std::string, int32_t> primera_por_nombre;
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    entradas.push_back({e.cadena, e.nombre, e.clave, e.version, TiempoEntrada(e)});
    const auto ident = primera_por_ident.try_emplace(e.clave, i);
    if (!ident.second) {
      MensajeBox(TraduceFormato("Identificador repetido:%s\n\t%s\n\t%s"), e.clave, e.cadena,
                 tabla.ObtenEntrada(ident.first->second).cadena);
    }
    const auto nombre = primera_por_nombre.try_emplace(e.nombre, i);
    if (!nombre.second) {
      MensajeBox(TraduceFormato("Modelo repetido:%s\n\t%s\n\t%s"), e.nombre, e.cadena,
                 tabla.ObtenEntrada(nombre.first->second).cadena);
    }
  }
  int error = 0;
  const bool escrita = EscribeCachePerfiles(path, entradas, &error);
  if (NoRegularDicho(escrita, path, error)) return;
  // A home with no room says which folder; the run goes on without the cache.
  if (!escrita && MensajeSinSitio(path, error)) return;
  ASERCION_TEXTO(escrita, "f_cache != NULL");
}

void EscribeCacheRegistroConfiguraciones(const std::string& path) {
  const CClaveCadena& tabla = TablaConfiguraciones();
  std::vector<ENTRADA_CACHE_CONFIGURACION> entradas;
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    entradas.push_back({e.cadena, e.clave, TiempoEntrada(e)});
  }
  int error = 0;
  const bool escrita = EscribeCacheConfiguraciones(path, entradas, &error);
  if (NoRegularDicho(escrita, path, error)) return;
  if (!escrita && MensajeSinSitio(path, error)) return;
  ASERCION_TEXTO(escrita, "f_cache_configuraciones != NULL");
}

// cuenta: the configuration files met so far in this scan.
// carpetas: the folders this scan judged so far.
void RegistraConfiguracion(const std::string& path, const std::string& nombre, int& cuenta,
                           platform::JudgedFolders& carpetas) {
  if (!ExtensionEs(nombre, "cfp", "CFP")) return;
  if (cuenta++ % kFicherosPorTextoEstado == 0) TextoEstado(-1, -1, Formato("CFG : %s", nombre.c_str()).c_str());
  int64_t tiempo = 0;
  if (!TiempoEscritura(path, tiempo)) return;
  // A cached identity comes whole in identificador and leaves version and
  // checksum empty; one read from the file gives the three texts.
  std::string identificador;
  std::string version;
  std::string checksum;
  int64_t tiempo_cache = tiempo;
  if (!ObtenIdentConfiguracion(path, identificador, &version, &checksum, &tiempo_cache)) return;
  std::string identidad = identificador;
  // A piece at a time: GCC 12 at -O2 warns falsely (-Wrestrict) on a literal
  // prepended to a temporary string.
  for (const std::string* parte : {&version, &checksum}) {
    if (parte->empty()) continue;
    identidad += '_';
    identidad += CortaTexto(*parte, kMaxCaracteresVersionIdentidad);
  }
  platform::TruncateUtf8(identidad, kMaxCaracteresIdentidad);
  eliminaRO(path.c_str(), &carpetas);
  TablaConfiguraciones().Anade(identidad.c_str(), path.c_str(), identidad.c_str(), 0, TiempoBajo(tiempo),
                               TiempoAlto(tiempo));
}

void RegistraCPT(const std::string& path, const std::string& nombre, platform::JudgedFolders& carpetas) {
  if (!ExtensionEs(nombre, "cpt", "CPT")) return;
  TextoEstado(-1, -1, Formato("CPT : %s", nombre.c_str()).c_str());
  TrazaPrintf("path cpt=%s", path.c_str());
  std::string identificador;
  std::string version;
  std::string checksum;
  int64_t tiempo = 0;
  const bool leido =
      ObtenIdentCPT(path, identificador, version, checksum, nullptr) && TiempoEscritura(path, tiempo);
  if (leido) {
    const std::string identidad = identificador + "_" + version + "_" + checksum;
    eliminaRO(path.c_str(), &carpetas);
    TablaCpts().Anade(identidad.c_str(), path.c_str(), identidad.c_str(), 0, TiempoBajo(tiempo),
                      TiempoAlto(tiempo));
    TrazaPrintf("ident=%s", identidad.c_str());
  } else {
    TrazaPrintf("ident=%s", "?????????");
  }
  BorraTextoEstado();
}

void BuscaCPTsEnDirectorio(const std::string& carpeta) {
  TrazaPrintf("+BuscaCPTsEnDirectorio()");
  platform::JudgedFolders carpetas;
  RecorridoCarpetas([&carpetas](const std::string& path, const std::string& nombre) {
    RegistraCPT(path, nombre, carpetas);
  }).Recorre(carpeta);
  TrazaPrintf("-BuscaCPTsEnDirectorio()");
}

void RegistraCurva(const std::string& path, const std::string& nombre_fichero) {
  if (!ExtensionEs(nombre_fichero, "crv", "CRV")) return;
  std::string nombre;
  if (!LeeNombreCurvaUsuario(path, nombre)) return;
  TablaCurvasUsuario().Anade(nombre.c_str(), path.c_str(), nombre.c_str(), 0, 0, 0);
}

}  // namespace

void InicRegistrosPerfiles() {
  InicPerfilesProcome();
  InicConfiguracionesProcome();
  InicCPTsProcome();
  InicCurvasUsuarioProcome();
}

void InicPerfilesProcome() {
  TrazaPrintf("+InicPerfilesProcome()");
  TrazaPrintfHora("+InicPerfilesProcome()");
  InicCachePerfiles();
  const TarsyCfg* cfg = Configuracion();
  if (cfg == nullptr) return;
  const std::string carpeta = ConBarra(cfg->GetPathPrp());
  std::error_code ec;
  if (carpeta.empty() || !fs::is_directory(carpeta, ec)) {
    MensajeBoxId(IDS_SIN_DIRECTORIO_PERFILES);
    return;
  }

  struct PERFIL_HALLADO {
    std::string path;
    std::string nombre;
    std::string identificador;
    int32_t version = 0;
    int64_t tiempo = 0;
  };
  std::vector<PERFIL_HALLADO> hallados;
  int cuenta = 0;
  for (const ENTRADA_LISTADO& e : ListaCarpeta(carpeta)) {
    if (e.carpeta || !EsPerfil(e.nombre)) continue;
    if (cuenta++ % kFicherosPorTextoEstado == 0) TextoEstado(-1, -1, Formato("PRP : %s", e.nombre.c_str()).c_str());
    PERFIL_HALLADO p;
    p.path = carpeta + e.nombre;
    if (!TiempoEscritura(p.path, p.tiempo)) continue;
    if (ObtenIdentPerfil(p.path, p.nombre, p.identificador, p.version, p.tiempo) != 1) continue;
    EnmascaraIdentificador(p.identificador);
    hallados.push_back(std::move(p));
  }
  std::stable_sort(hallados.begin(), hallados.end(),
                   [](const PERFIL_HALLADO& a, const PERFIL_HALLADO& b) { return a.nombre < b.nombre; });
  CClaveCadena& tabla = TablaPerfiles();
  for (const PERFIL_HALLADO& p : hallados) {
    tabla.Anade(p.identificador.c_str(), p.path.c_str(), p.nombre.c_str(), p.version, TiempoBajo(p.tiempo),
                TiempoAlto(p.tiempo));
  }

  EscribeCacheRegistroPerfiles(cfg->GetCachePerfiles());
  BorraTextoEstado();
  TrazaPrintf("-InicPerfilesProcome()");
  TrazaPrintfHora("-InicPerfilesProcome()");
}

void InicConfiguracionesProcome() {
  InicCacheConfiguraciones();
  TrazaPrintfHora("+InicConfiguracionesProcome()");
  const TarsyCfg* cfg = Configuracion();
  if (cfg == nullptr) return;
  const std::string carpeta = ConBarra(cfg->GetPathCfgs());
  if (!CreaCarpetaSiFalta(carpeta, TEXTO_ENTORNO("No se crea directorio de configuraciones!!:%s"))) return;
  int cuenta = 0;
  platform::JudgedFolders carpetas;
  RecorridoCarpetas([&cuenta, &carpetas](const std::string& path, const std::string& nombre) {
    RegistraConfiguracion(path, nombre, cuenta, carpetas);
  }).Recorre(carpeta);
  EscribeCacheRegistroConfiguraciones(cfg->GetCacheConfiguraciones());
  BorraTextoEstado();
  // The session tree and the configuration lists show what was found.
  platform::RepaintMainWindow();
  TrazaPrintfHora("-InicConfiguracionesProcome()");
}

void InicCPTsProcome() {
  TrazaPrintfHora("+InicCPTsProcome");
  const TarsyCfg* cfg = Configuracion();
  if (cfg == nullptr) return;
  const std::string carpeta = ConBarra(cfg->GetPathCfgs());
  if (!CreaCarpetaSiFalta(carpeta, TEXTO_ENTORNO("No se crea directorio de configuraciones!!:%s"))) return;
  BuscaCPTsEnDirectorio(carpeta);
  TrazaPrintfHora("-InicCPTsProcome");
  BorraTextoEstado();
  platform::RepaintMainWindow();
}

void InicCurvasUsuarioProcome() {
  const TarsyCfg* cfg = Configuracion();
  if (cfg == nullptr) return;
  const std::string carpeta = ConBarra(cfg->GetPathCrvs());
  if (!CreaCarpetaSiFalta(carpeta, TEXTO_ENTORNO("No se crea directorio de curvas de usuario!!:%s"))) return;
  RecorridoCarpetas(RegistraCurva).Recorre(carpeta);
}

void RefrescaConfiguracionesProcome() {
  TablaConfiguraciones().Vacia();
  InicConfiguracionesProcome();
}

void RefrescaCurvasUsuarioProcome() {
  VaciaCurvasUsuarioProcome();
  InicCurvasUsuarioProcome();
}

void VaciaCurvasUsuarioProcome() {
  TablaCurvasUsuario().Vacia();
}
