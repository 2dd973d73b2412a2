/*
 * Fills the configuration panel's rows and cells from a LOGICAL_DEVICE and runs the outside tools
 * that check or edit its new configuration and language. The state lives in the device:
 * PonConfiguracionNueva stores a path and its identity, and the checks set cfp_validado or
 * idioma_validado. A log tool run goes through files: parameters are written, the old result is
 * deleted, the tool runs to its end and the new result is parsed. The language check instead
 * passes arguments and looks for the file the manager leaves. Both tools are reached through
 * Herramientas(), which FijaHerramientas can redirect.
 */
#include "sessions/lista_configuracion.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/CPath.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/gestor_idiomas.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/fichero_cfg.h"
#include "profiles/fichero_compacto.h"
#include "profiles/identificacion_perfil.h"
#include "platform/replace_destination.h"

// Handed to posix_spawn so that the tool inherits this program's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The log tool's message is at most this long.
constexpr std::size_t kMaxMensajeBrimwell = 128;
// A result file is a line; more than this is not read.
constexpr std::size_t kMaxResultadoBrimwell = 4096;

// Borrowed, not owned: nothing here deletes it, so whoever sets it keeps it alive until it is
// replaced. Null selects the plain object inside Herramientas().
HerramientasConfig* g_herramientas = nullptr;

// N is deduced from the array, so the limit cannot disagree with the field. Longer text is cut to
// N-1 bytes and the terminator is still written.
template <std::size_t N>
void Copia(char (&campo)[N], const std::string& texto) {
  std::snprintf(campo, N, "%s", texto.c_str());
}

// The device's fields have a fixed size; strnlen stops at the field's end, so one filled to its
// last byte without a terminator is not read beyond it.
std::string Campo(const char* texto, std::size_t tam) {
  return std::string(texto, strnlen(texto, tam));
}

// A folder does not count as a file, and with the error_code form an unreadable path gives false
// instead of an exception.
bool Existe(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The program's current language and the folder of its files.
IDIOMA IdiomaPrograma() {
  IDIOMA idioma;
  ObtenDatosIdioma(IdiomaActual(), &idioma);
  return idioma;
}

// Callers append the file name directly, so the configured folder has to end in its separator.
// Without settings the result is empty and the bare name is tried.
std::string CarpetaIdiomas() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPathIdm() : "";
}

// Data and environment file lines: the file in the language-files folder,
// or "NULL" when the language names none, is the first one (id 0), or the
// file does not open.
std::string LineaDatosIdioma() {
  const IDIOMA idioma = IdiomaPrograma();
  const std::string path = CarpetaIdiomas() + idioma.fichero_datos;
  return !idioma.fichero_datos.empty() && platform::CanReadRegularFile(path) ? path : "NULL";
}

std::string LineaEntornoIdioma() {
  const IDIOMA idioma = IdiomaPrograma();
  const std::string path = CarpetaIdiomas() + idioma.fichero_entorno;
  // The exclusion of id 0 is applied here only; LineaDatosIdioma goes by the file name and whether
  // the file opens.
  return IdiomaActual() != 0 && !idioma.fichero_entorno.empty() && platform::CanReadRegularFile(path) ? path : "NULL";
}

std::string ModeloLD(const LOGICAL_DEVICE* p_LD) {
  char modelo[256] = {};
  DameMatriculaLD(modelo, sizeof modelo, p_LD);
  return modelo;
}

// The tool's file is in Windows-1252 while the program works in UTF-8, so each line is converted
// as it is joined. False means that the caller must not start the tool.
bool EscribeLineas(const std::string& path, const std::vector<std::string>& lineas) {
  std::string texto;
  for (const std::string& l : lineas) texto += platform::Utf8ToCp1252(l) + "\n";
  return platform::ReplaceWholeFile(path, texto);
}

// Deletes an earlier result file; false when one is left.
bool BorraResultado(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  return fs::remove(path, ec) && !ec;
}

// The result file's code and message; false when there is no file.
bool LeeFicheroResultado(const std::string& path, int* codigo, std::string* mensaje) {
  // False means no readable file. One that opens but holds no number still gives true, with code
  // -1, so callers have to look at both.
  std::string contenido;
  if (!platform::ReadRegularFileStart(path, kMaxResultadoBrimwell, &contenido, nullptr)) return false;
  LeeResultadoBrimwell(contenido, codigo, mensaje);
  return true;
}

// The last argument picks the kind of run: "c" for ValidaConfiguracion, "e" for
// EditaConfiguracion.
const std::vector<std::string> kArgumentosValidar = {"VANTORSOFT", "brimwell3", "c"};
const std::vector<std::string> kArgumentosEditar = {"VANTORSOFT", "brimwell3", "e"};

}  // namespace

// ---- rows and cells -----------------------------------------------------------

std::vector<FILA_CONFIG> FilasConfiguracion(const LOGICAL_DEVICE* p_LD) {
  std::vector<FILA_CONFIG> filas;
  if (p_LD == nullptr) return filas;
  ASERCION_TEXTO(p_LD->contempla_configuracion || p_LD->contempla_curvadeusuario || p_LD->contempla_idiomas,
                 "p_LD->contempla_configuracion || p_LD->contempla_curvadeusuario || p_LD->contempla_idiomas");
  if (p_LD->contempla_configuracion) filas.push_back({0, T_CONFIGURACION});
  if (p_LD->contempla_curvadeusuario) filas.push_back({0, T_CURVA_USUARIO});
  if (p_LD->contempla_idiomas) filas.push_back({0, T_IDIOMA});
  // Marked after the optional rows are in, because which one ends the list depends on the model.
  // With configuration and language but no curve, the rows are {0, T_CONFIGURACION} and {1,
  // T_IDIOMA}.
  if (!filas.empty()) filas.back().ultima = 1;
  return filas;
}

std::string NombreFilaConfig(int32_t tipo) {
  switch (tipo) {
    case T_CONFIGURACION: return Traduce("Configuración");
    case T_CURVA_USUARIO: return Traduce("Curva de usuario");
    case T_IDIOMA: return Traduce("Idiomas");
    default: return {};
  }
}

bool CeldaConValor(const LOGICAL_DEVICE* p_LD, int32_t tipo, int lado) {
  if (p_LD == nullptr) return false;
  const bool remoto = lado == REMOTO;
  switch (tipo) {
    case T_CONFIGURACION: return remoto ? p_LD->hay_cfp_actual : p_LD->hay_cfp_cpt_nuevo;
    case T_CURVA_USUARIO: return remoto ? p_LD->hay_crv_actual : p_LD->hay_crv_nuevo;
    // The new language has no flag of its own: id -1 stands for none chosen, and 0 is a valid
    // language.
    case T_IDIOMA: return remoto ? p_LD->hay_idioma_actual : p_LD->id_language_nuevo != -1;
    default: return false;
  }
}

// Returns a reference so that callers can change the switch as well as read it. It starts on,
// showing identities.
bool& TextosDescriptivosConfig() {
  static bool descriptivo = true;
  return descriptivo;
}

// The empty cell is settled first, so the cases below can read their fields as filled in. The
// descriptive switch has no effect on the device's current language, which has no path to show.
std::string TextoCeldaConfig(const LOGICAL_DEVICE* p_LD, int32_t tipo, int lado, bool descriptivo) {
  ASERCION_TEXTO(lado == REMOTO || lado == LOCAL, "loc_rem == REMOTO || loc_rem == LOCAL");
  if (!CeldaConValor(p_LD, tipo, lado)) return {};
  const bool remoto = lado == REMOTO;
  switch (tipo) {
    case T_CONFIGURACION: {
      const IDENT_CONFIG& c = remoto ? p_LD->config_actual : p_LD->config_nueva;
      if (!descriptivo) return remoto ? Campo(p_LD->path_cfp_actual, sizeof p_LD->path_cfp_actual)
                        : Campo(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo);
      return Formato("%s, %s, %s", c.identificador, c.version, c.checksum);
    }
    case T_CURVA_USUARIO: {
      const DESC_CURVA& c = remoto ? p_LD->curva_actual : p_LD->curva_nueva;
      if (!descriptivo) return Campo(c.path, sizeof c.path);
      const int32_t t = p_LD->tipo_equipo;
      if (t == TIPO_HAZ || t == TIPO_PUQ) return Formato("%s, %s, %s", c.nombre, c.version, c.checksum);
      // A record-form curve names itself only.
      if (!remoto && (t == TIPO_SEF || t == TIPO_XUM)) return Campo(c.nombre, sizeof c.nombre);
      // Reached by the other device types, and by SEF and XUM for the device's side: no
      // descriptive text is defined for them, so this counts as a programming error and the cell
      // stays empty.
      AsercionFallida(__FILE__, __LINE__, "FALSE");
      return {};
    }
    case T_IDIOMA: {
      if (remoto) {
        const std::string nombre = Campo(p_LD->nombre_idioma_actual, sizeof p_LD->nombre_idioma_actual);
        if (nombre.empty()) return "******";
        // The version is kept as hundredths: 205 is shown as 2.05, and the two-digit padding keeps
        // it apart from 2.5.
        return Formato("%s, %d.%02d", nombre.c_str(), p_LD->version_idioma_actual / 100,
                       p_LD->version_idioma_actual % 100);
      }
      if (!descriptivo) return Formato("id_language_nuevo=%d", p_LD->id_language_nuevo);
      IDIOMA idioma;
      ObtenDatosIdioma(p_LD->id_language_nuevo, &idioma);
      return idioma.nombre;
    }
    default: AsercionFallida(__FILE__, __LINE__, "FALSE"); return {};
  }
}

void LeeRegistroIdioma(const uint8_t registro[26], LOGICAL_DEVICE* p_LD) {
  const auto* nombre = reinterpret_cast<const char*>(registro + 3);
  // The name ends at octet 23, just before the version. The limit of 21 keeps a name without a
  // terminator from running into it.
  const std::string texto = platform::FileTextToUtf8(std::string_view(nombre, strnlen(nombre, 21)));
  Copia(p_LD->nombre_idioma_actual, texto);
  // Low octet first: 0x2C and 0x01 give 0x012C, that is 300, shown as 3.00.
  p_LD->version_idioma_actual = static_cast<uint16_t>(registro[24] | (registro[25] << 8));
  p_LD->hay_idioma_actual = true;
}

// ---- the new configuration ----------------------------------------------------

bool ConfiguracionNuevaEsCompacta(const LOGICAL_DEVICE* p_LD) {
  const std::string ext = CPath(Campo(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo)).Extension();
  // The length is tested because the comparison covers three characters only; without it an
  // extension such as "cpt2" would pass for a compact file.
  return ext.size() == 3 && CompararNSinMayusculas(ext.c_str(), "cpt", 3) == 0;
}

// The order matters: with no file chosen the buttons are active for editing, and only then is the
// path examined. A compact file is ruled out before the search for the tool's block, which decides
// for the others.
bool BotonesConfiguracionActivos(const LOGICAL_DEVICE* p_LD, bool lanzado_por_fendral) {
  if (lanzado_por_fendral) return false;
  if (!p_LD->hay_cfp_cpt_nuevo) return true;  // Editar only: Validar stays hidden
  if (ConfiguracionNuevaEsCompacta(p_LD)) return false;
  return TieneBloqueCfgBrimwell(Campo(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo));
}

namespace {

// The new configuration's identifier, version and checksum, read from its
// file, and the compiled file that goes beside it.
void LeeIdentConfiguracionNueva(LOGICAL_DEVICE* p_LD, const std::string& path) {
  std::string ident, version, checksum;
  // The kind is decided from the path stored in the device, not from the path argument, so
  // path_cfp_cpt_nuevo must already hold the same file when this is called.
  if (ConfiguracionNuevaEsCompacta(p_LD)) {
    const bool res = ObtenIdentCPT(path, ident, version, checksum, nullptr);
    ASERCION_TEXTO(res, "res == true");
    ident += "_" + version + "_" + checksum;
  } else {
    const bool res = ObtenIdentConfiguracion(path, ident, &version, &checksum, nullptr);
    ASERCION_TEXTO(res, "res == true");
  }
  Copia(p_LD->config_nueva.identificador, ident);
  Copia(p_LD->config_nueva.version, version);
  Copia(p_LD->config_nueva.checksum, checksum);
  const CPath p(path);
  // Only the expected path is set here; the file need not exist yet. It goes to the tool as the
  // last parameter line, and ValidaConfiguracion looks for it after the run.
  Copia(p_LD->path_cfp_compilado, p.Carpeta() + p.Nombre() + ".cmp");
}

}  // namespace

void PonConfiguracionNueva(LOGICAL_DEVICE* p_LD, const std::string& path) {
  p_LD->hay_cfp_cpt_nuevo = true;
  p_LD->cfp_validado = false;  // the check was of another file
  // Stored before the identity is read, since LeeIdentConfiguracionNueva takes the file's kind
  // from this field.
  Copia(p_LD->path_cfp_cpt_nuevo, path);
  LeeIdentConfiguracionNueva(p_LD, path);
}

// ---- the outside programs -----------------------------------------------------

int HerramientasConfig::EjecutaBrimwell(const std::string& exe, const std::vector<std::string>& argumentos,
                                        bool /*minimizada*/) {
  // An argument vector, never a shell line; the tool has no time limit.
  std::vector<char*> argv;
  // By convention the first entry is the program itself. The casts only suit the char* signature:
  // the strings are not modified, and they outlive the call.
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  // The vector must end in a null pointer, which is how the system finds its end.
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and takes the path as given,
  // without searching PATH.
  const int error = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return error;
  int estado = 0;
  // A signal may interrupt the wait while the tool is still running; EINTR therefore waits again,
  // and any other error is returned.
  while (::waitpid(pid, &estado, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  // A program that could not be run at all ends with 127 from the child.
  if (WIFEXITED(estado) && WEXITSTATUS(estado) == 127) return ENOEXEC;
  // Other exit codes, and an end by a signal, also count as having run. Success is judged from the
  // result file.
  return 0;
}

// The plain object has no language manager, so it answers as for a missing program and
// ValidaIdiomaLM reports that the tool did not run.
int32_t HerramientasConfig::ValidaIdioma(const std::vector<std::string>&) {
  return ENOENT;
}

int32_t HerramientasConfig::EditaIdioma(const std::vector<std::string>&) {
  return ENOENT;
}

// Asked for at each use instead of being kept, so a replacement made by FijaHerramientas takes
// effect on the next run.
HerramientasConfig& Herramientas() {
  static HerramientasConfig sencillas;
  return g_herramientas != nullptr ? *g_herramientas : sencillas;
}

void FijaHerramientas(HerramientasConfig* h) {
  g_herramientas = h;
}

// ---- the log tool -------------------------------------------------------------

void LeeResultadoBrimwell(const std::string& contenido, int* codigo, std::string* mensaje) {
  *codigo = -1;
  // Code and message are reset first, so the early return below leaves -1 and an empty text.
  mensaje->clear();
  std::size_t i = 0;
  while (i < contenido.size() && (contenido[i] == ' ' || contenido[i] == '\t' || contenido[i] == '\r' ||
                                  contenido[i] == '\n')) {
    ++i;
  }
  std::size_t inicio = i;
  // from_chars accepts a minus sign but neither leading blanks nor a plus, so both are skipped by
  // hand.
  if (i < contenido.size() && contenido[i] == '+') inicio = ++i;
  const char* fin = contenido.data() + contenido.size();
  int valor = 0;
  const auto [p, ec] = std::from_chars(contenido.data() + inicio, fin, valor);
  // A number too large for an int ends here too and is reported as -1.
  if (ec != std::errc()) {
    // Not a result the tool writes: a failure, whatever follows.
    return;
  }
  *codigo = valor;
  // Position just after the digits. "3;Falta un dato\r\n" gives code 3 and, past the separator,
  // "Falta un dato". In "0\r\n" the carriage return is taken as the separator and the message is
  // empty.
  std::size_t resto = static_cast<std::size_t>(p - contenido.data());
  if (resto < contenido.size()) ++resto;  // the separator
  // The limit counts the file's own bytes, before conversion, so the UTF-8 text may be longer.
  // resto is at most the size, which substr accepts by returning an empty string.
  std::string texto = contenido.substr(resto, kMaxMensajeBrimwell);
  if (const std::size_t lf = texto.find('\n'); lf != std::string::npos) texto.resize(lf);
  if (!texto.empty() && texto.back() == '\r') texto.pop_back();
  *mensaje = platform::FileTextToUtf8(texto);
}

// The order is what the tool reads by. The compiled path has to stay last, because
// EditaConfiguracion removes the last line.
std::vector<std::string> LineasParametrosBrimwell(const LOGICAL_DEVICE* p_LD) {
  return {ModeloLD(p_LD), Campo(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo), LineaDatosIdioma(),
          LineaEntornoIdioma(), Campo(p_LD->path_cfp_compilado, sizeof p_LD->path_cfp_compilado)};
}

// Success needs three things in turn: the tool ran, its result code is 0, and the compiled file
// exists. The exits after the status text is shown clear it before any message.
bool ValidaConfiguracion(LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("Ejecuta manejador de hwndBoton_validar_configuracion(2)");
  if (p_LD == nullptr) return false;
  if (!p_LD->hay_cfp_cpt_nuevo) {
    MensajeBox("%s", Traduce("Debe seleccionar una configuración en Nuevo valor"));
    return false;
  }
  p_LD->cfp_validado = false;  // set again only by this check's success
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return false;
  if (!EscribeLineas(cfg->GetParamsBrimwell(), LineasParametrosBrimwell(p_LD))) {
    // The tool would read an old or a partial parameters file.
    AsercionFallida(__FILE__, __LINE__, "fp != NULL");
    return false;
  }
  const std::string resultado = cfg->GetResultBrimwell();
  if (!BorraResultado(resultado)) MensajeFallo("%s", Traduce("No se borra brimwell_result.txt"));
  TextoEstado(-1, -1, Traduce("Validando config"));
  const int error = Herramientas().EjecutaBrimwell(cfg->GetExeBrimwell(), kArgumentosValidar, true);
  if (error != 0) {
    BorraTextoEstado();
    ErrorVerbose(error, __FILE__, __LINE__, false);
    MensajeFallo("%s", Traduce("No se ejecuta el Brimwell"));
    return false;
  }
  int codigo = -1;
  std::string mensaje;
  if (!LeeFicheroResultado(resultado, &codigo, &mensaje)) {
    BorraTextoEstado();
    MensajeFallo("%s", Traduce("El fichero brimwell_result.txt no se generó."));
    return false;
  }
  // Done before the code is examined, so the paths are read again after a refused configuration
  // too.
  ObtenTarsyCfg()->LeePathCfgs();
  // A result that does not start with a number arrives as -1 and is refused like any other nonzero
  // code.
  if (codigo != 0) {
    BorraTextoEstado();
    MensajeFallo("%s", mensaje.c_str());
    return false;
  }
  const std::string compilado = Campo(p_LD->path_cfp_compilado, sizeof p_LD->path_cfp_compilado);
  TrazaPrintf("path_cfp_compilado=%s", compilado.c_str());
  BorraTextoEstado();
  // Code 0 alone is not enough: the compiled file must be where the parameters placed it.
  if (!Existe(compilado)) {
    MensajeFallo(TraduceFormato("No se encuentra el fichero compilado %s ??"), compilado.c_str());
    return false;
  }
  p_LD->cfp_validado = true;
  return true;
}

// Unlike the check, this may run with nothing chosen. True means that the edit ended well,
// including when no file is left chosen afterwards.
bool EditaConfiguracion(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  // The tool expects a text on the configuration's line, so "NULL" stands for no file.
  // hay_cfp_cpt_nuevo stays false, and the cell still counts as empty.
  if (!p_LD->hay_cfp_cpt_nuevo) Copia(p_LD->path_cfp_cpt_nuevo, "NULL");
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return false;
  std::vector<std::string> lineas = LineasParametrosBrimwell(p_LD);
  lineas.pop_back();  // the compiled file is the check's
  if (!EscribeLineas(cfg->GetParamsBrimwell(), lineas)) return false;
  const std::string resultado = cfg->GetResultBrimwell();
  if (!BorraResultado(resultado)) MensajeFallo("%s", Traduce("No se borra brimwell_result.txt"));
  const int error = Herramientas().EjecutaBrimwell(cfg->GetExeBrimwell(), kArgumentosEditar, false);
  if (error != 0) {
    ErrorVerbose(error, __FILE__, __LINE__, false);
    MensajeFallo("%s", Traduce("No se ejecuta el Brimwell"));
    return false;
  }
  int codigo = -1;
  std::string mensaje;
  if (!LeeFicheroResultado(resultado, &codigo, &mensaje)) {
    MensajeFallo("%s", Traduce("brimwell_result.txt no se generó. Brimwell mal?"));
    return false;
  }
  ObtenTarsyCfg()->LeePathCfgs();
  if (codigo != 0) {
    MensajeFallo("%s", mensaje.c_str());
    return false;
  }
  // Reached only after code 0, as the edit may have changed the configuration files the program
  // has listed.
  RefrescaConfiguracionesProcome();
  const std::string path = Campo(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo);
  // With nothing chosen beforehand the path is still "NULL", no such file is found, and the
  // placeholder is cleared here.
  if (!Existe(path)) {
    // No file is chosen any more: nothing may be sent or saved as one.
    p_LD->path_cfp_cpt_nuevo[0] = '\0';
    p_LD->config_nueva = IDENT_CONFIG{};
    p_LD->hay_cfp_cpt_nuevo = false;
    return true;
  }
  // The path is the same but the contents may have been edited, so identifier, version and
  // checksum are read again.
  LeeIdentConfiguracionNueva(p_LD, path);
  return true;
}

// ---- the language manager -----------------------------------------------------

std::vector<std::string> ArgumentosGestorIdiomasLista(const LOGICAL_DEVICE* p_LD, bool validacion) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string codigo = cfg != nullptr ? LeeCodigoGestorIdiomas(cfg->GetPathFicheroIni()) : std::string();
  std::string modelo = ModeloLD(p_LD);
  // Only the part from the last backslash on is passed, with the backslash included: "AB\\CD"
  // written in C, that is AB, one backslash and CD, leaves the backslash and CD.
  if (const std::size_t barra = modelo.rfind('\\'); barra != std::string::npos) modelo = modelo.substr(barra);
  IDIOMA nuevo;
  ObtenDatosIdioma(p_LD->id_language_nuevo, &nuevo);
  std::vector<std::string> a = {"-c", codigo, "-e", cfg != nullptr ? cfg->GetPathIdiomas() : "", "-p", modelo};
  if (validacion) a.insert(a.end(), {"-f", "miidioma.idb"});
  a.insert(a.end(), {"-i", IdiomaPrograma().nombre});
  if (validacion) {
    // Only validation passes the character support, so an edit does not require it to be set.
    ASERCION_TEXTO(p_LD->HmiCharSupport >= 0, "p_LD->HmiCharSupport >= 0");
    a.insert(a.end(), {"-ct", std::to_string(p_LD->HmiCharSupport)});
  } else {
    a.insert(a.end(), {"-gv", "0x5196"});
  }
  // The language to work on goes last and without an option before it; the one after "-i" is the
  // program's own language.
  a.push_back(nuevo.nombre);
  return a;
}

bool ValidaIdiomaLM(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  if (p_LD->id_language_nuevo == -1) {
    MensajeBox("%s", Traduce("Debe seleccionar un idioma en Nuevo valor"));
    return false;
  }
  p_LD->idioma_validado = false;
  const std::string validado = Campo(p_LD->path_language_nuevo_validado, sizeof p_LD->path_language_nuevo_validado);
  std::error_code ec;
  // An earlier validated file is removed first, because the file's presence after the run is what
  // counts as success. Having no such file is not an error.
  fs::remove(validado, ec);
  const std::vector<std::string> argumentos = ArgumentosGestorIdiomasLista(p_LD, true);
  TrazaPrintf("ValidaIdiomaLM, command_line=%s", LineaArgumentosTraza(argumentos).c_str());
  const int32_t error = Herramientas().ValidaIdioma(argumentos);
  BorraTextoEstado();
  if (error != 0) {
    ErrorVerbose(error, __FILE__, __LINE__, false);
    MensajeFallo("%s", Traduce("No se ejecuta Lingotool"));
    return false;
  }
  // A start without error does not say that the language passed; the file the manager should have
  // left decides it.
  if (!Existe(validado)) {
    TrazaPrintf("No existe %s", validado.c_str());
    MensajeFallo("%s", Traduce("No se ha validado el idioma"));
    return false;
  }
  p_LD->idioma_validado = true;
  return true;
}

// The run is not waited for, so no outcome is known here: the device is left unchanged, and
// idioma_validado keeps its value.
void EditaIdiomaLM(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  if (p_LD->id_language_nuevo == -1) {
    MensajeBox("%s", Traduce("Debe seleccionar un idioma en Nuevo valor"));
    return;
  }
  const std::vector<std::string> argumentos = ArgumentosGestorIdiomasLista(p_LD, false);
  TrazaPrintf("EditaIdiomaLM (d.idm), command_line=%s", LineaArgumentosTraza(argumentos).c_str());
  const int32_t error = Herramientas().EditaIdioma(argumentos);
  BorraTextoEstado();
  if (error != 0) {
    ErrorVerbose(error, __FILE__, __LINE__, false);
    MensajeFallo("%s", Traduce("No se ejecuta Lingotool"));
    return;
  }
  // Called only once the manager has started. The base class does nothing here; a replacement may
  // override it.
  Herramientas().AvisoDesarrollador();
}
