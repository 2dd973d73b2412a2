#include "core/TarsyCfg.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/CPath.h"
#include "core/InfoVersion.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/solo_lectura.h"
#include "core/traductor.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/own_files.h"
#include "platform/process_info.h"
#include "platform/read_regular.h"
#include "platform/registry.h"
#include "platform/replace_destination.h"
#include "platform/system_locale.h"

namespace {

namespace fs = std::filesystem;

// Read-only attributes are cleared through the whole of each folder tree.
constexpr int kProfundidadRO = 32;

// The file that keeps an empty template folder in the source tree: its
// folder is installed, the file itself is no template.
constexpr const char* kMarcaCarpetaVacia = ".gitkeep";

constexpr const char* kSeccionGeneral = "GENERAL";
constexpr const char* kSeccionDirectorios = "DIRECTORIOS";
constexpr const char* kSeccionAplicaciones = "APLICACIONES";
constexpr const char* kSeccionDebug = "DEBUG";
constexpr const char* kClaveVisor = "visualizador de oscilos";
constexpr const char* kClaveArgumentos = "argumentos visualizador de oscilos";
constexpr const char* kVacante = "VACANTE";
constexpr const char* kArgumentosDefecto = "$(ComtradeCfg)";
// The editor the import's result file is shown in.
constexpr const char* kClaveEditor = "editor de texto";
constexpr const char* kSubclaveBaseDatos = "SOFTWARE\\Vantor P&C\\Base de datos Meltrix";

constexpr const char* kMacros[] = {"$(Comtrade)", "$(ComtradeHdr)", "$(ComtradeCfg)", "$(ComtradeDat)"};

TarsyCfg* g_cfg = nullptr;

bool Existe(const std::string& path) {
  struct stat datos {};
  return !path.empty() && ::stat(path.c_str(), &datos) == 0;
}

bool EsCarpeta(const std::string& path) {
  struct stat datos {};
  // A NUL in it would leave the rest out of the name the system looks up.
  return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &datos) == 0 &&
         S_ISDIR(datos.st_mode);
}

// The files that hold codes or grant access: the program's INI (the initial
// accounts, the tools' codes) and the users file. Every copy of them is its
// owner's alone, whatever the umask and the source's permissions.
bool GuardaCodigos(const std::string& path) {
  const std::string nombre = fs::path(path).filename().string();
  return platform::EqualsIgnoringCase(nombre, "meltrix.ini") || platform::EqualsIgnoringCase(nombre, "users.vq");
}

// Copies a file over another as the system's file copy does: the copy keeps
// the source's last-write time. It is the user's file from then on, made as
// the program makes its others: what the umask leaves of 0666 (of 0777 for
// a source that runs), the owner's alone for a file that holds codes; a
// file replaced keeps its own (a private one losing those of group and
// others). Group and others never get more than the source gives them: a
// private source makes a private copy. They are set before a byte is
// written. It is written beside the target and renamed over it, so a failed
// copy leaves the target as it was. The source is read only through links
// of the user's own or the superuser's: a link another user left among the
// templates (in a home of theirs) is not followed.
bool CopiaFichero(const std::string& origen, const std::string& destino, int* error = nullptr,
                  bool* al_leer = nullptr) {
  int ignorado = 0;
  bool lado = false;
  if (error == nullptr) error = &ignorado;
  if (al_leer == nullptr) al_leer = &lado;
  *error = 0;
  *al_leer = false;
  // Only a regular file: a FIFO among the templates is never waited on.
  int entrada = platform::OpenRegularForReading(origen, error, platform::LinksFollowed::kTrusted);
  if (entrada < 0) {
    *al_leer = true;
    return false;
  }
  struct stat datos {};
  if (::fstat(entrada, &datos) != 0 || !S_ISREG(datos.st_mode)) {
    *error = errno != 0 ? errno : ENOTSUP;
    *al_leer = true;
    ::close(entrada);
    return false;
  }
  // A link is written through; a device or a folder of that name stays,
  // and a file replaced keeps its attributes.
  const platform::FileAccess acceso =
      GuardaCodigos(destino) ? platform::FileAccess::kPrivate : platform::FileAccess::kShared;
  const mode_t pedido = 0666 | (datos.st_mode & 0111);
  platform::ReplacingWrite copia;
  const int salida = copia.Open(destino, error, pedido);
  if (salida < 0) {
    ::close(entrada);
    return false;
  }
  bool bien = platform::ApplyAccess(copia, acceso, pedido, datos.st_mode | S_IRWXU | S_ISUID | S_ISGID | S_ISVTX);
  char buffer[64 * 1024];
  while (bien) {
    ssize_t leidos = ::read(entrada, buffer, sizeof buffer);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos < 0) {
      *error = errno;
      *al_leer = true;
      bien = false;
    }
    if (leidos <= 0) break;
    if (!copia.Write(std::string_view(buffer, static_cast<std::size_t>(leidos)), error)) {
      bien = false;
      break;
    }
  }
  ::close(entrada);
  if (bien) {
    const struct timespec tiempos[2] = {datos.st_atim, datos.st_mtim};
    bien = ::futimens(salida, tiempos) == 0;
  }
  if (!bien && *error == 0) *error = errno != 0 ? errno : EIO;
  return bien && copia.Commit(error);
}

// Names in a folder, sorted so that copies happen in a fixed order.
std::vector<std::string> NombresCarpeta(const std::string& carpeta) {
  std::vector<std::string> nombres;
  DIR* dir = ::opendir(carpeta.c_str());
  if (dir == nullptr) return nombres;
  while (dirent* entrada = ::readdir(dir)) {
    const std::string nombre = entrada->d_name;
    if (nombre != "." && nombre != "..") nombres.push_back(nombre);
  }
  ::closedir(dir);
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// File patterns match as on the system the templates come from: without
// regard to case, and "*.*" matching every name.
bool CoincidePatron(const std::string& patron, const std::string& nombre) {
  const char* efectivo = patron == "*.*" ? "*" : patron.c_str();
  return ::fnmatch(efectivo, nombre.c_str(), FNM_CASEFOLD) == 0;
}

// The stat of an opened regular file; false when it cannot be opened for
// reading.
bool AbreYFecha(const char* path, struct timespec* fecha) {
  if (path == nullptr) return false;
  int fd = platform::OpenRegularForReading(path, nullptr);
  if (fd < 0) return false;
  struct stat datos {};
  bool bien = ::fstat(fd, &datos) == 0;
  ::close(fd);
  if (bien) *fecha = datos.st_mtim;
  return bien;
}

// The value as the private-profile reader gives it: the default for a
// missing key, and a value quoted whole without its quotes.
std::string LeeTexto(const platform::IniFile& ini, const char* seccion, const char* clave, const char* defecto) {
  auto valor = ini.Get(seccion, clave);
  if (!valor) return defecto != nullptr ? defecto : "";
  std::string texto = *valor;
  if (texto.size() >= 2 && (texto.front() == '"' || texto.front() == '\'') && texto.back() == texto.front()) {
    texto = texto.substr(1, texto.size() - 2);
  }
  return texto;
}

// A decimal integer at the start of the text (optional sign); 0 without
// digits, clipped to the range of int.
int EnteroDecimal(const std::string& texto) {
  long valor = std::strtol(texto.c_str(), nullptr, 10);
  if (valor > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (valor < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return static_cast<int>(valor);
}

// A 32-bit mask written in hexadecimal, with or without "0x", blanks before
// it allowed and the text after its digits ignored. False (nothing stored)
// when there is no digit or the value does not fit in 32 bits.
bool MascaraHex(const std::string& texto, uint32_t* valor) {
  std::size_t i = 0;
  while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
  if (i + 1 < texto.size() && texto[i] == '0' && (texto[i + 1] == 'x' || texto[i + 1] == 'X')) i += 2;
  uint64_t acumulado = 0;
  int digitos = 0;
  for (; i < texto.size(); ++i) {
    const char c = texto[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    acumulado = acumulado * 16 + static_cast<uint64_t>(d);
    if (acumulado > 0xFFFFFFFFull) return false;
    ++digitos;
  }
  if (digitos == 0) return false;
  *valor = static_cast<uint32_t>(acumulado);
  return true;
}

std::string TextoMascara(uint32_t valor) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "0x%08lx", static_cast<unsigned long>(valor));
  return texto;
}

bool EsIdiomaConocido(int idioma) {
  for (int conocido : {9, 10, 12, 22, 91, 92, 93, 94, 99}) {
    if (idioma == conocido) return true;
  }
  return false;
}

std::string ConBarra(const std::string& folder) {
  return AnadeSeparadorFinal(folder);
}

// A file is written beside its name and renamed over it, as
// ".<name>.XXXXXX": 8 octets more than the name.
constexpr std::size_t kExtraEscritura = 8;

// Where the system refuses a file named in `largo` octets, written in
// `carpeta` as the program writes its files: the first folder of the path
// the system refuses (a part longer than a name may be, or a path longer
// than a path may be), or the folder itself (without its final '/') when
// only the file's path is too long. With `largo` 0, the folder alone. Empty
// when it fits.
std::string ParteQueNoCabe(const std::string& carpeta, std::size_t largo) {
  for (std::size_t inicio = 0; inicio < carpeta.size();) {
    std::size_t fin = carpeta.find('/', inicio);
    if (fin == std::string::npos) fin = carpeta.size();
    if (fin - inicio > NAME_MAX || fin >= PATH_MAX) return carpeta.substr(0, fin);
    inicio = fin + 1;
  }
  std::string sin_barra = carpeta;
  while (sin_barra.size() > 1 && sin_barra.back() == '/') sin_barra.pop_back();
  const std::size_t path = largo == 0 ? sin_barra.size() : sin_barra.size() + 1 + largo + kExtraEscritura;
  return path < PATH_MAX ? std::string() : sin_barra;
}

std::string TextoVersionDe(const std::string& fichero) {
  CInfoVersion info(fichero.c_str());
  std::string texto;
  info.TextoVersion(&texto);
  return texto;
}

// The database ships a key store of its own ("registry.ini" in its folder)
// with the values its installer would have written; a first run takes its
// version from there into the process's key store, where it is read.
void InstalaVersionBaseDatos(const std::string& base) {
  platform::RegistryValue valor;
  if (platform::Registry().ReadValue(platform::RegistryRoot::kLocalMachine, kSubclaveBaseDatos, "Version", &valor)) {
    return;
  }
  const platform::KeyStore muestra(base + "registry.ini");
  if (!muestra.ReadValue(platform::RegistryRoot::kLocalMachine, kSubclaveBaseDatos, "Version", &valor)) return;
  if (!platform::Registry().WriteValue(platform::RegistryRoot::kLocalMachine, kSubclaveBaseDatos, "Version", valor)) {
    TrazaPrintf("ERROR escribiendo la versión de la base de datos");
  }
}

std::string VersionBaseDatos() {
  char buffer[TarsyCfg::kTamTexto] = {};
  uint32_t tam = sizeof buffer - 1;  // the last byte stays a terminator
  if (!LeeValorRegistro(platform::RegistryRoot::kLocalMachine, kSubclaveBaseDatos, "Version", buffer, &tam)) {
    return "*.**";
  }
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace

TarsyCfg::TarsyCfg() {
  const std::string program_data = platform::ProgramDataFolder();
  pub_ = platform::PublicFolder();
  base_ = program_data + "/Vantor/Setara-DataBase/";
  pd_ = program_data + "/Vantor/Setara/";
  la_ = platform::LocalAppDataFolder() + "/Vantor/Setara/";
  doc_ = platform::DocumentsFolder() + "/Vantor/Setara/";

  const std::string ejecutable = platform::ExecutablePath();
  const std::size_t barra = ejecutable.rfind('/');
  if (barra != std::string::npos) {
    nombre_exe_ = ejecutable.substr(barra + 1);
    path_exe_ = ejecutable.substr(0, barra + 1);
    if (path_exe_.size() >= 3 && path_exe_.compare(path_exe_.size() - 3, 3, "/./") == 0) {
      path_exe_.resize(path_exe_.size() - 2);
    }
  }

  path_prp_ = base_ + "PerfilesProcome/";
  path_idm_ = base_ + "idiomas/";
  path_idmcpt_ = doc_ + "idmcpt/";
  path_brimwell_ = pub_ + "/Vantor/Vq_Brimwell/";
  path_doc_ = pub_ + "/Vantor/Doc/";
  path_ini_ = doc_ + "ini/";
  path_substations_ = doc_ + "substations/";
  path_ini_plantilla_ = pd_ + "usrdocs/ini/";
  path_substations_plantilla_ = pd_ + "usrdocs/substations/";
  path_cfgs_defecto_ = doc_ + "configs/";
  path_crvs_defecto_ = doc_ + "curves/";
  path_settings_ = doc_ + "settings/";
  path_data_defecto_ = doc_ + "data/";
  path_automatic_ = doc_ + "automatic/";
  path_oscilos_ = doc_ + "oscilos/";
  path_work_xml_ = la_ + "xml/";
  path_schema_others_ = la_ + "Schema/Others/";
  path_schema_ed2_ = la_ + "Schema/IEC61850/Ed2/";
  path_work_idm_ = la_ + "idm/";
  path_xml_plantilla_ = pd_ + "locappdat/xml/";
  path_schema_others_plantilla_ = pd_ + "locappdat/Schema/Others/";
  path_schema_ed2_plantilla_ = pd_ + "locappdat/Schema/IEC61850/Ed2/";
  path_idm_plantilla_ = pd_ + "locappdat/idm/";
  path_tmp_ = la_ + "tmp/";
  path_tmp_plantilla_ = pd_ + "usrdocs/tmp/";
  path_crash_ = la_ + "crash/";
  // Until the INI is read the configured folders are their defaults.
  RestauraDirectorios();

  exe_brimwell_ = path_brimwell_ + "vq_brimwell.exe";
  params_brimwell_ = path_brimwell_ + "brimwell_params.txt";
  result_brimwell_ = path_brimwell_ + "brimwell_result.txt";
  path_fichero_ini_ = path_ini_ + "meltrix.ini";
  path_usuarios_ = path_ini_ + "users.vq";
  path_posicion_ = path_ini_ + "posicion.txt";
  cache_perfiles_ = path_tmp_ + "cache_perfiles.txt";
  cache_configuraciones_ = path_tmp_ + "cache_configuraciones.txt";
  path_trace_log_ = path_tmp_ + "_TraceLog.txt";
  cfp_temporal_ = path_tmp_ + "cfp_molk.cfp";
  doc_dtd_ = path_work_xml_ + "docvantor.dtd";
  doc_xsd_ = path_work_xml_ + "docvantor.xsd";
  doc_xml_ = path_work_xml_ + "docvantor.xml";
  doc_set_ = path_work_xml_ + "docSET.xml";
  fileset_xsd_ = path_schema_others_ + "fileset.xsd";
  dpf_xsd_ = path_schema_others_ + "dpf.xsd";
  scl_xsd_ = path_schema_ed2_ + "SCL.xsd";
  imagen_cliente_ = path_work_xml_ + "meltrix.png";
  doc_xslt_ = path_work_xml_ + "docvantor.xslt";
  temporal_dtd_ = path_work_xml_ + "temporal.dtd";
  temporal_xml_ = path_work_xml_ + "temporal.xml";
  print_ajustes_ = path_tmp_ + "toprint_ajs.xml";
  print_historicos_ = path_tmp_ + "toprint_his.xml";
  print_sucesos_ = path_tmp_ + "toprint_suc.xml";
  print_faltas_ = path_tmp_ + "toprint_fal.xml";
  print_datos_tabulados_ = path_tmp_ + "toprint_dt.xls";
  path_idiomas_ = path_work_idm_ + "idiomas.txt";
  info_idm_ = path_work_idm_ + "infoidm.log";
  mi_idioma_ = path_work_idm_ + "miidioma.idb";
  path_lng_mng_ = path_exe_ + "Lingotool.exe";

  version_programa_ = TextoVersionDe(nombre_exe_);
  version_brimwell_ = TextoVersionDe(exe_brimwell_);
  version_base_datos_ = VersionBaseDatos();

  // The work folder of the trace, the caches and the parameter files.
  FijaDirectorioTrabajo(path_tmp_);
}

TarsyCfg::~TarsyCfg() {
  if (ini_leido_) EscribeIni();
  if (g_cfg == this) g_cfg = nullptr;
}

int TarsyCfg::InstalaDatosPrograma(const char* origen) {
  if (origen == nullptr) return -1;
  const std::string raiz = ConBarra(origen);
  int copiados = 0;
  bool fallo = false;
  const std::pair<std::string, std::string> arboles[] = {
      {raiz + "Vantor/Setara", pd_},
      {raiz + "Vantor/Setara-DataBase", base_},
  };
  struct Fichero {
    fs::path origen;
    std::string destino;
    bool marca;
  };
  std::vector<Fichero> ficheros;
  for (const auto& [desde, hacia] : arboles) {
    std::error_code ec;
    if (!fs::is_directory(desde, ec)) continue;
    for (fs::recursive_directory_iterator it(desde, ec), fin; !ec && it != fin; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      Fichero f{it->path(), hacia + it->path().lexically_relative(desde).string(),
                it->path().filename() == kMarcaCarpetaVacia};
      // What is already installed is left as it is: only what is to be
      // copied (or a folder to be made) is checked and copied.
      if (f.marca ? EsCarpeta(fs::path(f.destino).parent_path().string()) : Existe(f.destino)) continue;
      ficheros.push_back(std::move(f));
    }
    if (ec) {
      TrazaPrintf("ERROR leyendo la carpeta \"%s\"", desde.c_str());
      fallo = true;
    }
  }
  // Every file's place is checked before any is copied, in a fixed order: a
  // home too deep for one of them gets none, and keeps the folder that
  // cannot take it.
  std::sort(ficheros.begin(), ficheros.end(), [](const Fichero& a, const Fichero& b) { return a.destino < b.destino; });
  for (const Fichero& f : ficheros) {
    const fs::path destino(f.destino);
    const std::string rechazada =
        ParteQueNoCabe(destino.parent_path().string(), f.marca ? 0 : destino.filename().string().size());
    if (!rechazada.empty()) {
      AnotaCarpetaNoCreada(rechazada, ENAMETOOLONG);
      return -1;
    }
  }
  for (const Fichero& f : ficheros) {
    std::string fallida;
    if (CreaDirectorios(f.destino.c_str(), &fallida) != 0) {
      AnotaCarpetaNoCreada(fallida, errno);
      return -1;
    }
    if (f.marca) continue;
    if (!CopiaFichero(f.origen.string(), f.destino)) {
      TrazaPrintf("ERROR en la copia.  \"%s\" ==> \"%s\"", f.origen.c_str(), f.destino.c_str());
      fallo = true;
      continue;
    }
    ++copiados;
  }
  return fallo ? -1 : copiados;
}

void TarsyCfg::AnotaCarpetaNoCreada(const std::string& carpeta, int error) {
  if (error_carpeta_ != 0) return;
  carpeta_no_creada_ = carpeta;
  error_carpeta_ = error != 0 ? error : EIO;
  TrazaPrintf("No se puede crear la carpeta %s: %s", carpeta.c_str(), std::strerror(error_carpeta_));
  IdiomasDelPrograma();
}

// Each process's own trace until it joins the main one.
const platform::WorkFileName kTrazaProceso("_Tracelog*.txt");

std::string TarsyCfg::TrazaProceso() const {
  return path_tmp_ + Formato("_Tracelog%d.txt", static_cast<int>(::getpid()));
}

// The program's own files and their work copies, by the folder they are in.
std::vector<std::string> TarsyCfg::FicherosPropios() const {
  std::vector<std::string> propios = {
      path_fichero_ini_, path_usuarios_,   path_posicion_,   cache_perfiles_, cache_configuraciones_,
      path_trace_log_,   TrazaProceso(),   cfp_temporal_,    doc_dtd_,        doc_xsd_,
      doc_xml_,          doc_set_,         fileset_xsd_,     dpf_xsd_,        scl_xsd_,
      imagen_cliente_,   doc_xslt_,        temporal_dtd_,    temporal_xml_,   print_ajustes_,
      print_historicos_, print_sucesos_,   print_faltas_,    print_datos_tabulados_, path_idiomas_,
      info_idm_,         mi_idioma_};
  return propios;
}

void TarsyCfg::AnotaPropios() const {
  // They are the program's own, as is what it writes as it ends (the
  // recent list, the window's place), the trace a window's start writes in
  // the program's folder, and every file of its own folders (profiles,
  // language files, schemas, templates, crash reports): no destination the
  // user names may be one of them, and a folder of them another user's link
  // leads to is not the program's.
  for (const std::string& f : FicherosPropios()) platform::KeepOwnFile(f);
  platform::KeepOwnFile(path_substations_ + "sbs.ult");
  platform::KeepOwnFile(platform::Registry().path());
  if (!path_exe_.empty()) platform::KeepOwnFile(path_exe_ + "_TraceLog.txt");
  // The names each maker of a work file declares (platform::WorkFileName).
  platform::KeepWorkFolder(path_tmp_);
  for (const std::string* carpeta : {&pd_, &base_, &path_work_xml_, &path_work_idm_, &path_crash_}) {
    platform::KeepOwnFolder(*carpeta);
  }
  platform::KeepOwnFolder(la_ + "Schema/");
  // The installation's own data, which a first run copies into the home.
  if (!path_exe_.empty()) platform::KeepOwnFolder(path_exe_ + "share/");
}

bool TarsyCfg::PreparaDirectorios() {
  carpeta_no_creada_.clear();
  error_carpeta_ = 0;
  path_idm_ = base_ + "idiomas/";
  path_idiomas_ = path_work_idm_ + "idiomas.txt";
  // Known before any of them is made or copied.
  AnotaPropios();
  // What a first run needs of the program's own data, when it ships beside
  // the executable; a failed copy only leaves templates missing, a home too
  // deep for them stops it.
  if (!path_exe_.empty()) {
    const std::string datos = path_exe_ + "share/";
    if (EsCarpeta(datos) && InstalaDatosPrograma(datos.c_str()) < 0 && error_carpeta_ != 0) return false;
  }

  const std::vector<std::string> propios = FicherosPropios();
  // Made with its missing parents, once the system takes in it the longest
  // name the program gives a file there (its own files', its templates'):
  // the first folder that does not is kept with the system's reason.
  const auto crea = [&](const std::string& carpeta, const std::string* plantilla = nullptr) {
    std::size_t largo = 0;
    for (const std::string& f : propios) {
      if (f.size() > carpeta.size() && f.compare(0, carpeta.size(), carpeta) == 0 &&
          f.find('/', carpeta.size()) == std::string::npos) {
        largo = std::max(largo, f.size() - carpeta.size());
      }
    }
    if (plantilla != nullptr) {
      for (const std::string& nombre : NombresCarpeta(*plantilla)) largo = std::max(largo, nombre.size());
    }
    std::string fallida = ParteQueNoCabe(carpeta, largo);
    if (!fallida.empty()) {
      AnotaCarpetaNoCreada(fallida, ENAMETOOLONG);
      return false;
    }
    fallida = carpeta;
    errno = 0;
    if (CreaDirectorios(carpeta.c_str(), &fallida) == 0) return true;
    AnotaCarpetaNoCreada(fallida, errno);
    return false;
  };

  // The user's folders are made on the first run: only then does the
  // configurations folder get the samples, so one the user deletes stays
  // deleted.
  const bool primera_vez = !EsCarpeta(path_cfgs_defecto_);
  const std::string cfgs_plantilla = pd_ + "usrdocs/configs/";
  if (!crea(path_cfgs_defecto_, &cfgs_plantilla)) return false;
  for (const std::string* carpeta :
       {&path_settings_, &path_oscilos_, &path_data_defecto_, &path_crvs_defecto_, &path_idmcpt_}) {
    if (!crea(*carpeta)) return false;
  }
  if (!crea(path_tmp_, &path_tmp_plantilla_)) return false;
  if (CopiaPlantillas("*.*", path_tmp_plantilla_.c_str(), path_tmp_.c_str(), true, true) != 0) return false;
  if (!crea(path_crash_)) return false;

  TrazaPrintf("Eliminación de RO en %s", path_idm_.c_str());
  RemoveReadOnly(path_idm_.c_str(), kProfundidadRO);
  TrazaPrintf("Eliminación de RO en %s", path_prp_.c_str());
  RemoveReadOnly(path_prp_.c_str(), kProfundidadRO);

  const std::pair<const std::string*, const std::string*> copias[] = {
      {&path_work_idm_, &path_idm_plantilla_},
      {&path_work_xml_, &path_xml_plantilla_},
      {&path_schema_others_, &path_schema_others_plantilla_},
      {&path_schema_ed2_, &path_schema_ed2_plantilla_},
  };
  for (const auto& [trabajo, plantilla] : copias) {
    if (!crea(*trabajo, plantilla)) return false;
    if (CopiaPlantillas("*.*", plantilla->c_str(), trabajo->c_str(), true, true) != 0) return false;
  }

  // The user's own files are only ever created from their templates, never
  // replaced.
  if (!crea(path_ini_, &path_ini_plantilla_)) return false;
  for (const char* nombre : {"meltrix.ini", "users.vq"}) {
    if (CopiaPlantillas(nombre, path_ini_plantilla_.c_str(), path_ini_.c_str(), false, false) != 0) return false;
  }
  if (!crea(path_substations_, &path_substations_plantilla_)) return false;
  for (const char* nombre : {"sbs.ult", "SubExample.sbs"}) {
    if (CopiaPlantillas(nombre, path_substations_plantilla_.c_str(), path_substations_.c_str(), false, false) != 0) {
      return false;
    }
  }
  // The sample configurations, so that a first choice of one finds them.
  if (primera_vez && EsCarpeta(cfgs_plantilla) &&
      CopiaPlantillas("*.cfp", cfgs_plantilla.c_str(), path_cfgs_defecto_.c_str(), false, false) != 0) {
    return false;
  }
  InstalaVersionBaseDatos(base_);
  version_base_datos_ = VersionBaseDatos();
  return true;
}

bool TarsyCfg::CarpetaNoCreada(std::string* carpeta, int* error) const {
  if (error_carpeta_ == 0) return false;
  if (carpeta != nullptr) *carpeta = carpeta_no_creada_;
  if (error != nullptr) *error = error_carpeta_;
  return true;
}

void TarsyCfg::IdiomasDelPrograma() {
  // A home whose folders cannot be made holds no language files: the
  // program's own, beside the executable, are the same texts.
  if (path_exe_.empty() || Existe(path_idiomas_)) return;
  const std::string datos = path_exe_ + "share/Vantor/";
  const std::string indice = datos + "Setara/locappdat/idm/idiomas.txt";
  if (!Existe(indice)) return;
  path_idiomas_ = indice;
  path_idm_ = datos + "Setara-DataBase/idiomas/";
}

TarsyCfg::SelloFichero TarsyCfg::SelloDe(const std::string& path) {
  SelloFichero sello;
  struct stat datos {};
  if (::stat(path.c_str(), &datos) != 0) return sello;
  sello.existe = true;
  sello.dispositivo = static_cast<uint64_t>(datos.st_dev);
  sello.nodo = static_cast<uint64_t>(datos.st_ino);
  sello.tam = static_cast<int64_t>(datos.st_size);
  sello.segundos = static_cast<int64_t>(datos.st_mtim.tv_sec);
  sello.nanosegundos = static_cast<int64_t>(datos.st_mtim.tv_nsec);
  return sello;
}

platform::IniFile& TarsyCfg::IniActual() const {
  // Taken before the reading: a change made meanwhile makes the next call
  // read again.
  const SelloFichero sello = SelloDe(path_fichero_ini_);
  if (ini_ == nullptr || !(sello == sello_ini_)) {
    auto ini = std::make_unique<platform::IniFile>();
    if (ini->Load(path_fichero_ini_)) ++lecturas_ini_;  // a missing file gives the defaults
    ini_ = std::move(ini);
    sello_ini_ = sello;
  }
  return *ini_;
}

const platform::IniFile& TarsyCfg::Ini() const {
  return IniActual();
}

bool TarsyCfg::GuardaIniActual() {
  // The copy just changed, as it is: no new look at the file in between.
  // It holds the initial accounts' and the tools' codes.
  if (ini_ == nullptr || !ini_->Save(path_fichero_ini_, platform::FileAccess::kPrivate)) {
    ini_.reset();  // what the file holds is read again
    TrazaPrintf("No se puede escribir el fichero %s", path_fichero_ini_.c_str());
    return false;
  }
  sello_ini_ = SelloDe(path_fichero_ini_);
  return true;
}

void TarsyCfg::LeeIni(const TarsyFendral* fendral) {
  const platform::IniFile& ini = IniActual();
  LeeDebug(ini);
  LeeGeneral(ini, fendral);
  LeeDirectorios(ini);
  LeeAplicaciones(ini);
  ini_leido_ = true;
}

void TarsyCfg::LeeDebug() {
  LeeDebug(IniActual());
}

void TarsyCfg::LeeDebug(const platform::IniFile& ini) {
  MascaraHex(LeeTexto(ini, kSeccionDebug, "warning_level", "0"), &warning_level_);
  MascaraHex(LeeTexto(ini, kSeccionDebug, "logging_level", "ffffffff"), &logging_level_);
  FijaNivelesAviso(warning_level_, logging_level_, version_programa_);
}

void TarsyCfg::LeeGeneral(const TarsyFendral* fendral) {
  LeeGeneral(IniActual(), fendral);
}

void TarsyCfg::LeeGeneral(const platform::IniFile& ini, const TarsyFendral* fendral) {
  // The companion tool's language, when it handed one over, wins over the
  // INI's.
  int idioma = 0;
  if (fendral == nullptr || !fendral->LeeIdioma(&idioma)) {
    idioma = EnteroDecimal(LeeTexto(ini, kSeccionGeneral, "idioma", "0"));
  }
  if (idioma == 0) idioma = platform::SystemLanguageId() & 0x3FF;
  if (!EsIdiomaConocido(idioma)) idioma = kIdiomaIngles;
  idioma_ = idioma;
  // What is said before the language file is read is said in this one,
  // unless the run's arguments chose another.
  if (IdiomaPrevio() < 0) FijaIdiomaPrevio(idioma_);

  cliente_ = LeeTexto(ini, kSeccionGeneral, "cliente", kVacante);

  const char* imagen = "meltrixvantor.png";
  if (fendral != nullptr && fendral->LanzadoPorFendral()) {
    imagen = "vantorTool.png";
  } else if (cliente_ == "Tovra") {
    imagen = "meltrixtovra.png";
  }
  RemoveReadOnly(path_work_xml_.c_str(), kProfundidadRO);
  imagen_cliente_ = path_work_xml_ + "meltrix.png";
  int error = 0;
  bool al_leer = false;
  const bool res = CopiaFichero(path_work_xml_ + imagen, imagen_cliente_, &error, &al_leer);
  if (!res && (error == ENOTSUP || error == EISDIR)) {
    // A FIFO, a device or a folder in the work folder: the user is told
    // which, and the program goes on without the picture.
    const std::string& fichero = al_leer ? path_work_xml_ + imagen : imagen_cliente_;
    const std::string texto =
        Formato(TraduceFormato(al_leer ? "No se puede leer %s" : "No se puede escribir %s"), fichero.c_str()) + ": " +
        MotivoFalloEscritura(error);
    MensajeFallo("%s", texto.c_str());
    return;
  }
  // A home with no room says which folder, and the start goes on without
  // the picture: a full disk is no fault of the program's.
  if (!res && !al_leer && MensajeSinSitio(imagen_cliente_, error)) return;
  ASERCION_TEXTO(res, "res == TRUE");
}

void TarsyCfg::LeeDirectorios() {
  LeeDirectorios(IniActual());
}

void TarsyCfg::LeeDirectorios(const platform::IniFile& ini) {
  const struct {
    const char* clave;
    const std::string* defecto;
    std::string* destino;
  } claves[] = {
      {"pathcfgs", &path_cfgs_defecto_, &path_cfgs_}, {"pathcrvs", &path_crvs_defecto_, &path_crvs_},
      {"pathdata", &path_data_defecto_, &path_data_}, {"pathosc", &path_oscilos_, &path_osc_},
      {"pathsets", &path_settings_, &path_sets_},     {"pathsbs", &path_substations_, &path_sbs_},
  };
  for (const auto& c : claves) {
    std::string valor = LeeTexto(ini, kSeccionDirectorios, c.clave, c.defecto->c_str());
    if (!EsCarpeta(valor)) valor = *c.defecto;
    *c.destino = ConBarra(valor);
  }
}

void TarsyCfg::LeePathIni(const char* seccion, const char* clave, const char* defecto, std::string* destino) const {
  if (seccion == nullptr || clave == nullptr || destino == nullptr) return;
  std::string valor = LeeTexto(IniActual(), seccion, clave, defecto);
  // Only a folder will do: a file named here would become a broken folder
  // path once its '/' is appended.
  if (!EsCarpeta(valor)) valor = defecto != nullptr ? defecto : "";
  *destino = valor;
}

void TarsyCfg::LeePathCfgs() {
  std::string valor;
  LeePathIni(kSeccionDirectorios, "pathcfgs", path_cfgs_defecto_.c_str(), &valor);
  path_cfgs_ = ConBarra(valor);
}

void TarsyCfg::LeeAplicaciones() {
  LeeAplicaciones(IniActual());
}

void TarsyCfg::LeeAplicaciones(const platform::IniFile& ini) {
  visor_oscilos_ = LeeTexto(ini, kSeccionAplicaciones, kClaveVisor, kVacante);
  argumentos_visor_ = LeeTexto(ini, kSeccionAplicaciones, kClaveArgumentos, kArgumentosDefecto);
  editor_texto_ = LeeTexto(ini, kSeccionAplicaciones, kClaveEditor, kEditorTextoDefecto);
}

void TarsyCfg::RestauraDirectorios() {
  path_cfgs_ = path_cfgs_defecto_;
  path_crvs_ = path_crvs_defecto_;
  path_data_ = path_data_defecto_;
  path_osc_ = path_oscilos_;
  path_sets_ = path_settings_;
  path_sbs_ = path_substations_;
}

bool TarsyCfg::GuardaIni(bool general, bool directorios, bool aplicaciones, bool debug) {
  platform::IniFile& ini = IniActual();  // the file's other lines stay as they are
  if (general) {
    ini.Set(kSeccionGeneral, "idioma", std::to_string(idioma_));
    ini.Set(kSeccionGeneral, "cliente", cliente_);
  }
  if (directorios) {
    ini.Set(kSeccionDirectorios, "pathcfgs", path_cfgs_);
    ini.Set(kSeccionDirectorios, "pathcrvs", path_crvs_);
    ini.Set(kSeccionDirectorios, "pathdata", path_data_);
    ini.Set(kSeccionDirectorios, "pathosc", path_osc_);
    ini.Set(kSeccionDirectorios, "pathsets", path_sets_);
    ini.Set(kSeccionDirectorios, "pathsbs", path_sbs_);
  }
  if (aplicaciones) {
    ini.Set(kSeccionAplicaciones, kClaveVisor, visor_oscilos_);
    ini.Set(kSeccionAplicaciones, kClaveArgumentos, argumentos_visor_);
  }
  if (debug) {
    ini.Set(kSeccionDebug, "warning_level", TextoMascara(warning_level_));
    ini.Set(kSeccionDebug, "logging_level", TextoMascara(logging_level_));
  }
  return GuardaIniActual();
}

bool TarsyCfg::EscribeIni() {
  return GuardaIni(true, true, true, true);
}

bool TarsyCfg::EscribeGeneral() {
  return GuardaIni(true, false, false, false);
}

bool TarsyCfg::EscribeDirectorios() {
  return GuardaIni(false, true, false, false);
}

bool TarsyCfg::EscribeAplicaciones() {
  return GuardaIni(false, false, true, false);
}

bool TarsyCfg::EscribeDebug() {
  return GuardaIni(false, false, false, true);
}

void TarsyCfg::TrazaPaths() const {
  TrazaPrintf("exe: %s", nombre_exe_.c_str());
  TrazaPrintf("lngMng: %s", path_lng_mng_.c_str());
  TrazaPrintf("brimwell: %s", path_brimwell_.c_str());
  TrazaPrintf("tmp: %s", path_tmp_.c_str());
  TrazaPrintf("crash: %s", path_crash_.c_str());
  TrazaPrintf("workxml: %s", path_work_xml_.c_str());
  TrazaPrintf("workidm: %s", path_work_idm_.c_str());
  TrazaPrintf("sbs: %s", path_substations_.c_str());
  TrazaPrintf("ini: %s", path_ini_.c_str());
  TrazaPrintf("workxml_plantilla: %s", path_xml_plantilla_.c_str());
  TrazaPrintf("workidm_plantilla: %s", path_idm_plantilla_.c_str());
  TrazaPrintf("sbs_plantilla: %s", path_substations_plantilla_.c_str());
  TrazaPrintf("ini_plantilla: %s", path_ini_plantilla_.c_str());
  TrazaPrintf("prp: %s", path_prp_.c_str());
  TrazaPrintf("idm: %s", path_idm_.c_str());
}

int TarsyCfg::SetIdioma(int idioma) {
  if (idioma == 0) return -1;
  idioma_ = idioma;
  EscribeGeneral();
  return 0;
}

int TarsyCfg::SetVisorOscilos(const char* programa) {
  if (programa == nullptr || std::strlen(programa) >= kTamTexto) return -1;
  visor_oscilos_ = programa;
  EscribeAplicaciones();
  return 0;
}

bool TarsyCfg::HayVisorOscilos() const {
  return visor_oscilos_.find_first_not_of(" \t") != std::string::npos && visor_oscilos_ != kVacante;
}

int TarsyCfg::SetArgumentosVisor(const char* argumentos) {
  if (argumentos == nullptr || std::strlen(argumentos) >= kTamTexto) return -1;
  argumentos_visor_ = argumentos;
  EscribeAplicaciones();
  return 0;
}

bool TarsyCfg::SetPathCfgs(const char* path) {
  AsignaPath(&path_cfgs_, path);
  IniActual().Set(kSeccionDirectorios, "pathcfgs", path_cfgs_);
  GuardaIniActual();
  return true;
}

bool TarsyCfg::SetPathCrvs(const char* path) {
  AsignaPath(&path_crvs_, path);
  return true;
}

bool TarsyCfg::SetPathData(const char* path) {
  AsignaPath(&path_data_, path);
  return true;
}

bool TarsyCfg::SetPathOsc(const char* path) {
  AsignaPath(&path_osc_, path);
  return true;
}

bool TarsyCfg::SetPathSbs(const char* path) {
  AsignaPath(&path_sbs_, path);
  return true;
}

bool TarsyCfg::SetPathSets(const char* path) {
  AsignaPath(&path_sets_, path);
  return true;
}

int TarsyCfg::SetWarningLevel(uint32_t nivel) {
  warning_level_ = nivel;
  FijaNivelesAviso(warning_level_, logging_level_, version_programa_);
  return 0;
}

int TarsyCfg::SetLoggingLevel(uint32_t nivel) {
  logging_level_ = nivel;
  FijaNivelesAviso(warning_level_, logging_level_, version_programa_);
  return 0;
}

std::string ExpandeMacroVisor(const char* token, const char* base) {
  if (token == nullptr || base == nullptr) return std::string();
  const std::string t = token;
  if (t == "$(Comtrade)") return base;
  if (t == "$(ComtradeHdr)") return std::string(base) + ".hdr";
  if (t == "$(ComtradeCfg)") return std::string(base) + ".cfg";
  if (t == "$(ComtradeDat)") return std::string(base) + ".dat";
  return t;
}

int TarsyCfg::ArgumentosVisor(std::string* programa, std::vector<std::string>* argumentos, const char* base) const {
  if (programa == nullptr || argumentos == nullptr || base == nullptr) return -1;
  *programa = visor_oscilos_;
  argumentos->clear();
  std::size_t i = 0;
  const std::string& plantilla = argumentos_visor_;
  while (i < plantilla.size()) {
    while (i < plantilla.size() && (plantilla[i] == ' ' || plantilla[i] == '\t')) ++i;
    const std::size_t inicio = i;
    while (i < plantilla.size() && plantilla[i] != ' ' && plantilla[i] != '\t') ++i;
    if (i > inicio) argumentos->push_back(ExpandeMacroVisor(plantilla.substr(inicio, i - inicio).c_str(), base));
  }
  return 0;
}

int TarsyCfg::ListaMacrosVisor(int* cuenta, char* buffer, std::size_t tam) {
  if (cuenta == nullptr || buffer == nullptr) return -1;
  std::size_t necesario = 0;
  for (const char* macro : kMacros) necesario += std::strlen(macro) + 1;
  if (tam < necesario) return -1;
  char* p = buffer;
  for (const char* macro : kMacros) {
    const std::size_t n = std::strlen(macro) + 1;
    std::memcpy(p, macro, n);
    p += n;
  }
  *cuenta = 4;
  return 0;
}

int TarsyCfg::CreaDirectorios(const char* path, std::string* fallida, platform::FolderMaking* hechas) {
  if (path == nullptr) return -2;
  const std::string texto = path;
  if (texto.empty() || texto[0] != '/') return 0;
  const std::string carpeta = texto.substr(0, texto.rfind('/') + 1);
  platform::FolderMaking propia;
  platform::FolderMaking& haciendo = hechas != nullptr ? *hechas : propia;
  int error = 0;
  if (!haciendo.Make(carpeta, &error)) {
    // Refused for another user's folder or link on the way: the folder
    // that was to be made is named, and the reason says whose that one is.
    const bool ajena = haciendo.Owner() != static_cast<uid_t>(-1) && error == EACCES;
    if (fallida != nullptr) *fallida = ajena ? carpeta.substr(0, carpeta.size() - 1) : haciendo.Failed();
    errno = error;
    return -1;
  }
  if (hechas == nullptr) propia.Keep();
  return 0;
}

int TarsyCfg::CompruebaEscritura(const char* path_dado) {
  if (path_dado == nullptr || *path_dado == '\0') return -2;
  // What the command will replace: the file a link names; a device, a FIFO
  // or a folder is not writable as a file.
  std::string destino = path_dado;
  int rechazo = 0;
  if (!platform::ResolveReplaceDestination(path_dado, &destino, &rechazo)) {
    if (rechazo == ENOTSUP || rechazo == EISDIR || rechazo == ELOOP || rechazo == EACCES) {
      errno = rechazo;
      return -2;
    }
    destino = path_dado;  // a path that cannot be looked at is answered below
  }
  const char* path = destino.c_str();
  struct stat datos {};
  if (::lstat(path, &datos) != 0) {
    // The folders made for the file stay only when it can be made there.
    platform::FolderMaking carpetas;
    if (CreaDirectorios(path, nullptr, &carpetas) != 0) return -1;
    int fd = platform::OpenRegularForWriting(path, O_EXCL, nullptr);
    if (fd < 0) return -2;
    ::close(fd);
    ::unlink(path);
    carpetas.Keep();
    return 0;
  }
  // An existing file is what the command will replace once it has
  // succeeded: it is opened without being truncated and left alone.
  int fd = platform::OpenRegularForWriting(path, 0, nullptr);
  if (fd < 0) return -2;
  ::close(fd);
  return 0;
}

int TarsyCfg::CopiaPlantillas(const char* patron, const char* origen, const char* destino, bool reemplaza,
                              bool solo_mas_nuevos) {
  if (patron == nullptr || origen == nullptr || destino == nullptr) return -1;
  TrazaPrintf("Eliminación de RO en \"%s\" y \"%s\" antes de la copia.", origen, destino);
  RemoveReadOnly(origen, kProfundidadRO);
  RemoveReadOnly(destino, kProfundidadRO);

  const std::string desde = ConBarra(origen);
  const std::string hacia = ConBarra(destino);
  int resultado = 0;
  for (const std::string& nombre : NombresCarpeta(desde)) {
    if (!CoincidePatron(patron, nombre) || nombre == kMarcaCarpetaVacia) continue;
    const std::string fuente = desde + nombre;
    const std::string objetivo = hacia + nombre;
    struct stat datos {};
    if (::lstat(objetivo.c_str(), &datos) == 0) {
      if (!reemplaza) continue;
      if (solo_mas_nuevos && ComparaFechasFicheros(fuente.c_str(), objetivo.c_str()) != 1) continue;
    }
    if (!CopiaFichero(fuente, objetivo)) {
      TrazaPrintf("ERROR en la copia.  \"%s\" ==> \"%s\"", fuente.c_str(), objetivo.c_str());
      resultado = -1;
    }
  }

  TrazaPrintf("Eliminación de RO en \"%s\" después de la copia.", destino);
  RemoveReadOnly(destino, kProfundidadRO);
  return resultado;
}

bool TarsyCfg::QuitaUltimoDirectorio(std::string* path) {
  if (path == nullptr) return false;
  std::string texto = *path;
  if (!texto.empty() && texto.back() == '/') texto.pop_back();
  const std::size_t barra = texto.rfind('/');
  if (barra == std::string::npos || barra == 0) return false;
  texto.resize(barra);
  *path = texto;
  return true;
}

void TarsyCfg::AsignaPath(std::string* miembro, const char* path) {
  if (miembro == nullptr || path == nullptr) return;
  std::string texto = path;
  if (!Existe(texto)) QuitaUltimoDirectorio(&texto);
  if (Existe(texto) && !EsCarpeta(texto)) QuitaUltimoDirectorio(&texto);
  if (!EsCarpeta(texto)) return;
  *miembro = ConBarra(texto);
}

bool TarsyCfg::NormalizaPath(std::string* path) {
  if (path == nullptr) return true;
  if (!Existe(*path)) {
    std::string cortado = *path;
    if (QuitaUltimoDirectorio(&cortado) && Existe(cortado)) *path = cortado;
  }
  if (Existe(*path) && !EsCarpeta(*path)) QuitaUltimoDirectorio(path);
  return true;
}

int TarsyCfg::ComparaFechasFicheros(const char* primero, const char* segundo) {
  struct timespec fecha1 {};
  struct timespec fecha2 {};
  if (!AbreYFecha(primero, &fecha1)) return -1;
  if (!AbreYFecha(segundo, &fecha2)) return 1;
  if (fecha1.tv_sec != fecha2.tv_sec) return fecha1.tv_sec < fecha2.tv_sec ? -1 : 1;
  if (fecha1.tv_nsec != fecha2.tv_nsec) return fecha1.tv_nsec < fecha2.tv_nsec ? -1 : 1;
  return 0;
}

TarsyCfg* ObtenTarsyCfg() {
  return g_cfg;
}

void FijaTarsyCfg(TarsyCfg* cfg) {
  g_cfg = cfg;
}
