#include "app/lote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/arranque.h"
#include "app/medidas_lote.h"
#include "comms/Proco30s.h"
#include "sessions/peticiones_equipo.h"
#include "comms/SocketSeguro.h"
#include "core/ExceptionAttacher.h"
#include "core/InfoVersion.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/Parser.h"
#include "core/avisos.h"
#include "core/clave_cadena.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "platform/append_file.h"
#include "platform/own_files.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "profiles/gestor_procome.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/textos_error_p30.h"
#include "sessions/abre_sesion.h"
#include "sessions/comandos_lote.h"
#include "sessions/documentos_xml.h"
#include "sessions/envio_ajustes.h"
#include "sessions/lista_sesiones.h"

namespace {

// Answers of the XML layer's model check of a settings file.
constexpr int32_t kFileSetFormatoMalo = 0;
constexpr int32_t kFileSetOtroModelo = 2;
constexpr int32_t kFileSetFormatoMalo3 = 3;

// The largest settings file the fileSet commands read. Reading one takes
// many times its size in memory and time: a larger file is refused with
// its result line before any of it is read.
constexpr long long kMaxFicheroAjustesLote = 16LL << 20;

// The address the hidden installation dialog has chosen: its list starts
// with the first address selected, and nobody changes it in a batch run.
constexpr int kDireccionLote = 0;

// What tells whether two names are one file: its device and inode, when
// it is there, and the name its links lead to, absolute and without "." or
// "..", for one not made yet.
struct IdentidadFichero {
  bool existe = false;
  dev_t dispositivo = 0;
  ino_t inodo = 0;
  std::string nombre;
};

IdentidadFichero Identidad(const std::string& path) {
  IdentidadFichero id;
  struct stat datos {};
  if (::stat(path.c_str(), &datos) == 0) {
    id.existe = true;
    id.dispositivo = datos.st_dev;
    id.inodo = datos.st_ino;
  }
  std::string destino;
  int rechazo = 0;
  if (!platform::ResolveReplaceDestination(path, &destino, &rechazo)) destino = path;
  std::error_code ec;
  const std::filesystem::path absoluto = platform::AbsolutePath(destino);
  std::filesystem::path nombre = std::filesystem::weakly_canonical(absoluto, ec);
  if (ec) nombre = absoluto.lexically_normal();
  id.nombre = nombre.string();
  return id;
}

// The same for the name a write lands on.
IdentidadFichero IdentidadLlegada(const platform::Landing& llegada) {
  IdentidadFichero id;
  id.existe = llegada.exists;
  id.dispositivo = llegada.st.st_dev;
  id.inodo = llegada.st.st_ino;
  std::error_code ec;
  const std::filesystem::path absoluto = platform::AbsolutePath(llegada.target);
  std::filesystem::path nombre = std::filesystem::weakly_canonical(absoluto, ec);
  if (ec) nombre = absoluto.lexically_normal();
  id.nombre = nombre.string();
  return id;
}

bool MismoFichero(const IdentidadFichero& a, const IdentidadFichero& b) {
  return (a.existe && b.existe && a.dispositivo == b.dispositivo && a.inodo == b.inodo) || a.nombre == b.nombre;
}

// The standard stream (1 or 2) a result names: /dev/stdout, /dev/stderr,
// /dev/fd/<n> or /proc/self/fd/<n>; -1 for any other name.
int FlujoEstandarNombrado(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* carpeta : {"/dev/fd/", "/proc/self/fd/"}) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (path == carpeta + std::to_string(fd)) return fd;
    }
  }
  return -1;
}

// Every device of the open sessions, in their order.
std::vector<LOGICAL_DEVICE*> EquiposAbiertos() {
  std::vector<LOGICAL_DEVICE*> lista;
  RecorreLDsSesiones(&lista, CualquierLD);
  return lista;
}

class Lote {
 public:
  explicit Lote(ServiciosPrograma& s) : s_(s), linea_(*s.linea), cfg_(*s.cfg) {}

  int Ejecuta();

 private:
  void Idioma();
  void LeeClaveEntrada();
  bool PreparaResultado();
  bool CarpetasPreparadas();
  // A line of the run; a read of the run that gave up an answer the device
  // owed says first, once, that records it handed out may be lost.
  void Linea(const char* texto) {
    LineaRendida();
    EscribeLineaEnFichero(resultado_.c_str(), "%s", texto);
  }
  void LineaRendida() {
    uint32_t rendidas = 0;
    for (LOGICAL_DEVICE* p_LD : EquiposAbiertos()) rendidas += RespuestasRendidasEquipo(p_LD);
    if (rendidas <= rendidas_dichas_) return;
    rendidas_dichas_ = rendidas;
    EscribeLineaEnFichero(resultado_.c_str(), "%s",
                          Traduce(TEXTO_ENTORNO("El equipo puede haber entregado registros pendientes "
                                                "que no han llegado: la petición «Todos» los muestra")));
  }
  bool CaminoFicheros();
  bool TamanoAdmitido(const char* path, const char* nombre = nullptr);
  bool CompruebaModelo(const char* path, const char* modelo = nullptr, const char* nombre = nullptr);
  bool CompruebaConfiguracion(const char* path);
  bool EntradasSesionRegulares();
  bool CaminoSesion();
  bool AbreSesionLote();
  void MotivoAperturaFallida();
  bool PideMedidas(LOGICAL_DEVICE* p_LD);
  bool SalidasApartDeLoQueUsa();
  bool Termina();
  enum class NombreResultado { kSuyo, kOtroFichero, kNinguno };
  NombreResultado QueHayEnElNombre() const;
  std::size_t LineasDelCierre() const;
  void CierraResultado();
  bool InformaFalloResultado();
  void RetiraResultadoIncompleto(const FalloEscrituraLinea& fallo);

  ServiciosPrograma& s_;
  CLineaComandos& linea_;
  TarsyCfg& cfg_;
  std::string resultado_;
  // The answers the devices owed that the run gave up and said so far.
  uint32_t rendidas_dichas_ = 0;
  // Where the result's write lands, as judged before anything was done: it
  // is made there or not at all.
  platform::Landing llegada_resultado_;
  bool resultado_juzgado_ = false;
  // The result is held open for the whole run and every line goes through
  // it: a name another user or a program takes meanwhile never gets a line,
  // and a FIFO's reader sees the end of the lines only when the run ends.
  int fd_resultado_ = -1;
  // The regular file the run made, as it was made: its folder (held too)
  // and its name in it, so that only that file is ever removed.
  bool resultado_propio_ = false;
  dev_t dispositivo_resultado_ = 0;
  ino_t inodo_resultado_ = 0;
  int carpeta_resultado_ = -1;
  std::string nombre_resultado_;
  // The result's name no longer leads to the run's file (another file took
  // it, or nothing is there: the file or its folder was moved): a caller
  // reading that name would take what is there for the outcome, or find
  // none.
  NombreResultado nombre_final_ = NombreResultado::kSuyo;
};

void Lote::Idioma() {
  cfg_.SetIdioma(IdiomaLote(linea_.GetIdioma()));
  LiberaTraductor();
  if (!InicTraductor(cfg_.GetPathIdiomas(), true)) MensajeBox("%s", Traduce("Falla InicTraductor"));
  // A crash's line, on standard error until the result takes it, speaks the
  // run's language from here on, as every other line of the run; so do the
  // lines of the files left alone, those of the start-up included.
  PreparaCapturaFalloPrograma();
  DiceAvisosFicherosEnIdioma();
}

// "-PWS -": the password comes on standard input, where no other user of
// the machine reads it, instead of the command line. Without it the run goes
// on as one given no password.
void Lote::LeeClaveEntrada() {
  if (!linea_.ClaveDeEntrada()) return;
  platform::SecretText clave;
  if (platform::ReadSecretLine(STDIN_FILENO, std::string(Traduce("Clave")) + ": ", &clave)) {
    linea_.FijaClaveLeida(clave.view());
  } else {
    TrazaPrintf("Sin clave en la entrada estándar");
  }
}

// False, with the failure noted for InformaFalloResultado, when the result
// file can take no line (a folder, a socket, a FIFO nobody reads) or is a
// link another user planted: refused before anything is done.
bool Lote::PreparaResultado() {
  resultado_ = FicheroResultadoLote(linea_.GetFicheroResultado(), cfg_.GetPathTmp());
  TrazaPrintf("Fichero de resultados: %s", resultado_.c_str());
  // Standard output or error named as the result is written as the stream
  // it is (a pipe, the file the caller redirected it to), never by a name.
  const int flujo = FlujoEstandarNombrado(resultado_);
  if (flujo >= 0) {
    fd_resultado_ = ::fcntl(flujo, F_DUPFD_CLOEXEC, 0);
    if (fd_resultado_ < 0) {
      PrimerFalloEscrituraLinea() = FalloEscrituraLinea{resultado_, errno};
      FijaResultadoLote(resultado_, -1);
      return false;
    }
    FijaResultadoLote(resultado_, fd_resultado_, LineasDelCierre(), false);
    return true;
  }
  // The folders made for it stay only when the result is made there.
  platform::FolderMaking carpetas;
  int sin_carpeta = 0;
  if (TarsyCfg::CreaDirectorios(resultado_.c_str(), nullptr, &carpetas) < 0) {
    sin_carpeta = errno;
    TrazaPrintf("Error al crear el path %s", resultado_.c_str());
  }
  // An old result is deleted and the run's made anew, through a link the
  // file it names (the link stays); a device the user names as the result
  // (/dev/null) or a FIFO is the user's choice and stays.
  std::string destino;
  int rechazo = 0;
  fd_resultado_ = platform::OpenUserDestinationAnew(resultado_, &destino, &rechazo,
                                                    resultado_juzgado_ ? &llegada_resultado_ : nullptr);
  // The folder that could not be made is the reason (no room, a file in
  // the way), not the name it left missing.
  if (fd_resultado_ < 0 && rechazo == ENOENT && sin_carpeta != 0) rechazo = sin_carpeta;
  if (fd_resultado_ < 0) {
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{resultado_, rechazo != 0 ? rechazo : EIO};
    FijaResultadoLote(resultado_, -1);
    return false;
  }
  carpetas.Keep();
  FijaResultadoLote(resultado_, fd_resultado_, LineasDelCierre());
  struct stat datos {};
  if (::fstat(fd_resultado_, &datos) != 0 || !S_ISREG(datos.st_mode)) return true;
  resultado_propio_ = true;
  dispositivo_resultado_ = datos.st_dev;
  inodo_resultado_ = datos.st_ino;
  const std::filesystem::path hecho(destino);
  const std::string carpeta = hecho.has_parent_path() ? hecho.parent_path().string() : std::string(".");
  nombre_resultado_ = hecho.filename().string();
  // The folder held is the one the file was made in, or none.
  carpeta_resultado_ = platform::OpenFolderHandle(carpeta, nullptr);
  struct stat en_carpeta {};
  if (carpeta_resultado_ >= 0 &&
      (::fstatat(carpeta_resultado_, nombre_resultado_.c_str(), &en_carpeta, AT_SYMLINK_NOFOLLOW) != 0 ||
       en_carpeta.st_dev != datos.st_dev || en_carpeta.st_ino != datos.st_ino)) {
    ::close(carpeta_resultado_);
    carpeta_resultado_ = -1;
  }
  // A crash whose line the file cannot take leaves no result either.
  if (carpeta_resultado_ >= 0) FijaRetiradaFallo(carpeta_resultado_, nombre_resultado_);
  return true;
}

// The room of the lines a run writes at its end whatever its command did:
// the line of traces that could not be joined and the line of a crash, each
// with the longest of the paths it may name.
std::size_t Lote::LineasDelCierre() const {
  const std::string traza = std::max(std::string(cfg_.GetPathTraceLog()), s_.traza_proceso,
                                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  const std::string trazas = Formato(TraduceFormato("ERROR CreateFile: INVALID_HANDLE_VALUE %s"), traza.c_str()) +
                             ": " + std::string(kTamLineaMotivo, 'x');
  std::string crash = cfg_.GetPathCrash();
  if (CarpetaFalloSistema().size() > crash.size()) crash = CarpetaFalloSistema();
  const std::string informe = crash + "/CRASHMELTRIX_000000_000000_" + std::to_string(VersionPrograma()) + "_" +
                              std::to_string(kMaxInformesPorSegundo) + ".DMP";
  const std::string fallo = Formato(TraduceFormato("El programa falló: su informe es %s"), informe.c_str());
  std::size_t ultima = std::max(TamLineaResultado(fallo),
                                TamLineaResultado(Traduce("El programa falló y no pudo dejar su informe")));
  // Or the line of a stop (Ctrl-C, a termination), the signal's name the longest.
  for (const EquipoLote e : {EquipoLote::kSinEquipo, EquipoLote::kNadaEnviado, EquipoLote::kPreguntado,
                             EquipoLote::kCambiando}) {
    ultima = std::max(ultima, TamLineaResultado(TextoParadaLote(SIGTERM, e)));
  }
  return TamLineaResultado(trazas) + ultima;
}

// An output of the run (the result, GETFILESET's destination) that is a
// file the run reads or writes (its inputs, the other output, the profiles
// and configurations of the home, the traces, any other file the program
// keeps) would be emptied or mixed
// before anything read it, or would spoil every later run: such a run is
// refused first, and every file stays as it was. The lines go to standard
// error, since that file must not take them.
bool Lote::SalidasApartDeLoQueUsa() {
  struct Fichero {
    std::string opcion;  // the option that names it, or what it is to the run
    std::string path;
  };
  const char* comando = linea_.GetComando();
  // The compiled configuration SENDCONF writes in the work folder is the
  // program's as its other work files are.
  if (comando != nullptr && std::strcmp(comando, "SENDCONF") == 0 && linea_.GetFicheroConf() != nullptr &&
      *linea_.GetFicheroConf() != '\0') {
    platform::KeepOwnFile(CompiladoEnvioCLI(linea_.GetFicheroConf()));
  }
  const bool destino = EsGetFileSet(comando) && linea_.GetFilePath() != nullptr && *linea_.GetFilePath() != '\0';
  std::vector<Fichero> usados;
  const struct {
    const char* opcion;
    const char* path;
  } entradas[] = {{"-FILEPATH", linea_.GetFilePath()},   {"-SETTINGSFILE", linea_.GetFicheroAjustes()},
                  {"-MEASURES", linea_.GetMedidas()},     {"-COMMSFILE", linea_.GetFicheroComms()},
                  {"-CONFFILE", linea_.GetFicheroConf()}, {"-CONFIG", linea_.GetConfig()}};
  for (const auto& entrada : entradas) {
    if (entrada.path != nullptr && *entrada.path != '\0') usados.push_back({entrada.opcion, entrada.path});
  }
  // Every profile and configuration of the home was read at start, and the
  // model's are read again.
  const struct {
    const CClaveCadena& tabla;
    const char* que;
  } tablas[] = {{TablaPerfiles(), TEXTO_ENTORNO("el perfil")},
                {TablaConfiguraciones(), TEXTO_ENTORNO("la configuración")}};
  for (const auto& t : tablas) {
    for (int32_t i = 0; i < t.tabla.Numero(); ++i) {
      const CClaveCadena::Entrada e = t.tabla.ObtenEntrada(i);
      if (e.cadena != nullptr && *e.cadena != '\0') usados.push_back({Traduce(t.que), e.cadena});
    }
  }
  for (const std::string& traza : {std::string(cfg_.GetPathTraceLog()), s_.traza_proceso}) {
    if (!traza.empty()) usados.push_back({Traduce("la traza"), traza});
  }
  const std::string resultado = FicheroResultadoLote(linea_.GetFicheroResultado(), cfg_.GetPathTmp());
  const struct {
    std::string path;
    const char* formato;
    const char* propia;  // the output's own option among those used
  } salidas[] = {
      {resultado, TEXTO_ENTORNO("[5] El fichero de resultados %s es el mismo que %s %s"), nullptr},
      {destino ? linea_.GetFilePath() : "", TEXTO_ENTORNO("[5] El fichero de destino %s es el mismo que %s %s"),
       "-FILEPATH"}};
  const auto rechaza = [](const char* traducido, const std::string& salida, const std::string& que,
                          const std::string& path) {
    const std::string motivo = Formato(traducido, salida.c_str(), que.c_str(), path.c_str());
    TrazaPrintf("%s", motivo.c_str());
    std::fprintf(stderr, "%s\n%s\n", Traduce("[5] Invalid input parameters"), motivo.c_str());
    std::fflush(stderr);
    return false;
  };
  for (const auto& salida : salidas) {
    if (salida.path.empty()) continue;
    // Judged where its write lands: through the user's links and the
    // folders it names, made for the look (and taken back), so that
    // "nueva/../fichero" is the file it leads to once "nueva" is made.
    platform::Landing llegada;
    const bool llega = FlujoEstandarNombrado(salida.path) < 0 && platform::JudgeDestination(salida.path, &llegada);
    const IdentidadFichero de_salida = Identidad(salida.path);
    const IdentidadFichero donde_llega = llega ? IdentidadLlegada(llegada) : de_salida;
    for (const Fichero& usado : usados) {
      const IdentidadFichero de_usado = Identidad(usado.path);
      if ((salida.propia != nullptr && usado.opcion == salida.propia) ||
          (!MismoFichero(de_salida, de_usado) && !MismoFichero(donde_llega, de_usado))) {
        continue;
      }
      return rechaza(TraduceFormato(salida.formato), salida.path, usado.opcion, usado.path);
    }
    // Every other file the program keeps: what the doors opened so far by
    // the program's own names (its INI and registry files, users, caches,
    // language files), what it names as its own to read or write later
    // (its schemas, the recent list and the window's place it writes as it
    // ends, the work files its commands write), and any name in its own
    // folders (its installation, profiles, language files, templates,
    // crash reports).
    // The result the run takes when none is named is the program's own.
    const bool nombrado = salida.propia != nullptr || (linea_.GetFicheroResultado() != nullptr &&
                                                       *linea_.GetFicheroResultado() != '\0');
    if (llega && llegada.own && nombrado) {
      return rechaza(TraduceFormato(salida.formato), salida.path, Traduce("el fichero del programa"),
                     llegada.own_path);
    }
    // The result is made only where this judgement holds; one the walk
    // could not finish (a part changed meanwhile) is judged where it lands.
    if (salida.propia == nullptr && FlujoEstandarNombrado(salida.path) < 0) {
      llegada_resultado_ = llega ? llegada : platform::Landing();
      llegada_resultado_.own = !nombrado;
      resultado_juzgado_ = true;
    }
  }
  return true;
}

// A run whose folders could not be made (a home deeper than the system
// takes) finds no profile, schema or work folder: it stops before the
// command, naming the folder and the system's reason.
bool Lote::CarpetasPreparadas() {
  std::string carpeta;
  int error = 0;
  if (!cfg_.CarpetaNoCreada(&carpeta, &error)) return true;
  EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1008] No se puede crear la carpeta %s: %s"),
                        carpeta.c_str(), MotivoFalloEscritura(error, carpeta).c_str());
  return false;
}

// False, with its line, for an input file over the size limit: it is refused
// unread. The line names `nombre` when path is a private copy of the file
// the user named.
bool Lote::TamanoAdmitido(const char* path, const char* nombre) {
  std::error_code ec;
  const auto tam = std::filesystem::file_size(path, ec);
  if (!ec && tam > static_cast<unsigned long long>(kMaxFicheroAjustesLote)) {
    EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[19] Invalid file format: %s is larger than %lld bytes"),
                          nombre != nullptr ? nombre : path, kMaxFicheroAjustesLote);
    return false;
  }
  return true;
}

// The XML layer's verdict on the settings file's model (the run's -MODEL
// unless another is given); false, with its line, when the command must not
// run. Without the XML layer no file can be read as a settings document, so
// none passes.
bool Lote::CompruebaModelo(const char* path, const char* modelo, const char* nombre) {
  if (!TamanoAdmitido(path, nombre)) return false;
  int32_t r = kFileSetFormatoMalo;
  if (DocumentosXML().CompruebaModeloFileSet != nullptr) {
    r = DocumentosXML().CompruebaModeloFileSet(path, modelo);
  } else {
    TrazaPrintf("Sin capa XML: no se puede comprobar el modelo de %s", path);
  }
  if (r == kFileSetOtroModelo) {
    Linea(Traduce("[12] P&C Settings File not compatible with the current model"));
    return false;
  }
  if (r == kFileSetFormatoMalo || r == kFileSetFormatoMalo3) {
    // The parser's or the schema's reason, when it gave one.
    const DOCUMENTOS_XML& d = DocumentosXML();
    std::string motivo;
    if (d.DameEstadoXML != nullptr && d.DameEstadoXML() != 0 && d.TextoEstadoXML != nullptr) motivo = d.TextoEstadoXML();
    // Only the detail: the line already says the file is no settings file.
    const std::size_t salto = motivo.find('\n');
    motivo = salto == std::string::npos ? std::string() : motivo.substr(salto + 1);
    motivo = EnUnaLinea(std::move(motivo));
    if (motivo.empty()) {
      Linea(Traduce("[19] Invalid file format"));
    } else {
      EscribeLineaEnFichero(resultado_.c_str(), "%s: %s", Traduce("[19] Invalid file format"), motivo.c_str());
    }
    return false;
  }
  return true;
}

// A configuration named by -CONFIG is read whole before the session opens:
// one that cannot be read, is too large or holds no configuration identity
// is refused with its line instead of being left out without a word. A CID
// or TCF file is the extraction's to judge.
bool Lote::CompruebaConfiguracion(const char* path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == ".CID" || extension == ".TCF") return true;
  if (!TamanoAdmitido(path)) return false;
  CFlujoTexto f;
  if (!f.Abre(path)) {
    EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), path);
    return false;
  }
  std::string identificador;
  std::string version;
  std::string checksum;
  if (!LeeIdentConfiguracion(path, identificador, &version, &checksum) || identificador.empty()) {
    EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[19] Fichero de configuración %s no válido"), path);
    return false;
  }
  return true;
}

bool Lote::CaminoFicheros() {
  const char* modelo = linea_.GetModelo();
  const char* comando = linea_.GetComando();
  if (modelo == nullptr || comando == nullptr) {
    Linea(Traduce("[31] missing input parameters"));
    return false;
  }
  const char* file_path = linea_.GetFilePath();
  const char* config = linea_.GetConfig();
  const char* ajustes = linea_.GetFicheroAjustes();
  if (std::strcmp(comando, "GETFILESET") == 0 || std::strcmp(comando, "GETFILESETWITHDESC") == 0) {
    if (file_path == nullptr) {
      Linea(Traduce("[31] Falta el fichero donde crear los ajustes"));
      return false;
    }
    // A destination that is not a regular file is never renamed over.
    int rechazo = 0;
    if (!platform::ResolveReplaceDestination(file_path, nullptr, &rechazo)) {
      EscribeLineaEnFichero(resultado_.c_str(), "%s: %s",
                            Formato(TraduceFormato("[1008] Unreachable write destination file %s"), file_path).c_str(),
                            MotivoFalloEscritura(rechazo).c_str());
      return false;
    }
    errno = 0;
    if (TarsyCfg::CompruebaEscritura(file_path) < 0) {
      // The system's reason, as for a destination that is no regular file.
      const int motivo = errno;
      const std::string linea = Formato(TraduceFormato("[1008] Unreachable write destination file %s"), file_path);
      if (motivo != 0) {
        EscribeLineaEnFichero(resultado_.c_str(), "%s: %s", linea.c_str(), MotivoFalloEscritura(motivo).c_str());
      } else {
        EscribeLineaEnFichero(resultado_.c_str(), "%s", linea.c_str());
      }
      return false;
    }
    if (config != nullptr && !FicheroEntradaLegible(config)) {
      EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), config);
      return false;
    }
    if (config != nullptr && !CompruebaConfiguracion(config)) return false;
    if (ajustes != nullptr) {
      if (!FicheroEntradaLegible(ajustes)) {
        EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), ajustes);
        return false;
      }
      if (!CompruebaModelo(ajustes)) return false;
    }
  } else if (std::strcmp(comando, "CHECKFILESET") == 0) {
    std::string mensaje;
    if (!CompruebaFicherosCLI(file_path, config, &mensaje)) {
      Linea(mensaje.c_str());
      return false;
    }
    if (!CompruebaModelo(file_path)) return false;
    if (config != nullptr && *config != '\0' && !CompruebaConfiguracion(config)) return false;
  } else {
    Linea(Traduce("[5] Invalid input parameters"));
    return false;
  }

  if (!Inic_ses_cli(resultado_.c_str())) {
    TrazaPrintf("ERROR Inic_ses_cli()");
    return false;
  }
  return EjecutaComandoFileSet(modelo, comando, file_path, ajustes, linea_.GetFicheroResultado(), resultado_.c_str());
}

// Why a session did not open: its line did not (the connection refused,
// the port missing), or its device gave nothing, as the link last saw it (it
// stopped answering, it restarted, another device answered): a line before
// the session's own, when there is a reason.
void Lote::MotivoAperturaFallida() {
  std::string motivo = MotivoLineaNoAbierta();
  if (motivo.empty()) motivo = MotivoFalloEnlace(ErrorEnlace());
  if (motivo.empty()) return;
  Linea(Formato(TraduceFormato("No se pudo abrir la sesión: %s"), motivo.c_str()).c_str());
}

// The installation of -COMMSFILE, read as the installation dialog reads it,
// opened on the dialog's address without the dialog.
bool Lote::AbreSesionLote() {
  const char* comms = linea_.GetFicheroComms();
  const CFG_SESION cfg = LeeCfgSesion(comms != nullptr ? comms : "");
  if (!cfg.listo) {
    Linea(Traduce("Error en el fichero de comunicaciones .sbs"));
    return false;
  }
  uint8_t mascara[32] = {};
  OlvidaRechazoTls();
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  if (!AceptaDireccionesCfgSesion(cfg, {kDireccionLote}, mascara) ||
      !AbreSesionComunicacion(cfg.sbs, comms, 256, mascara, 0, 0, true, linea_.GetComando())) {
    // No box is seen in a batch run: the reason a refused TLS server was
    // refused, or the file of the program's own that could not be written
    // (a full work folder), goes before the line, which stays the last.
    const std::string rechazo = UltimoRechazoTls();
    const std::string no_escrito = TextoFalloEscritura();
    if (!rechazo.empty()) {
      Linea(EnUnaLinea(rechazo).c_str());
    } else if (!no_escrito.empty()) {
      Linea(no_escrito.c_str());
    } else {
      MotivoAperturaFallida();
    }
    Linea(Traduce("ERROR Abrir sesión"));
    return false;
  }
  // A session whose device never answered has nothing to run the command on.
  if (EquiposAbiertos().empty()) {
    ASERCION_TEXTO(false, "ListLDs_sf.size() > 0");
    MotivoAperturaFallida();
    Linea(Traduce("ERROR Abrir sesión"));
    return false;
  }
  return true;
}

bool Lote::PideMedidas(LOGICAL_DEVICE* p_LD) {
  const char* path = linea_.GetMedidas();
  if (path == nullptr) {
    Linea(Traduce("Falta el fichero de medidas"));
    return false;
  }
  std::vector<MEDIDA_CLI> medidas;
  switch (LeeFicheroMedidas(path, &medidas)) {
    case LecturaMedidas::kNoAbre:
      EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("No se puede abrir %s?\?!!"), path);
      return false;
    case LecturaMedidas::kIncorrecto:
      MensajeBox("Fichero %s incorrecto", path);
      EscribeLineaEnFichero(resultado_.c_str(), "Fichero %s incorrecto", path);
      return false;
    case LecturaMedidas::kBien:
      break;
  }
  if (!PedirMedidasCLI(p_LD, medidas.data(), static_cast<int32_t>(medidas.size()), resultado_.c_str())) {
    Linea("ERROR PETICION MEDIDAS");
    return false;
  }
  LineaRendida();
  return true;
}

// The command's input files that exist but are no regular file (a FIFO, a
// folder, a device) are refused before anything else: reading one could wait
// for ever or never end. A missing file is left to the command's own line.
bool Lote::EntradasSesionRegulares() {
  const char* comando = linea_.GetComando();
  std::vector<const char*> entradas = {linea_.GetFicheroComms()};
  if (std::strcmp(comando, "SENDSETTINGS") == 0) entradas.push_back(linea_.GetFicheroAjustes());
  if (std::strcmp(comando, "SENDCONF") == 0) entradas.push_back(linea_.GetFicheroConf());
  if (std::strcmp(comando, "GETMEAS") == 0) entradas.push_back(linea_.GetMedidas());
  for (const char* path : entradas) {
    if (path == nullptr || *path == '\0') continue;
    struct stat st {};
    if (::stat(path, &st) != 0) continue;
    if (!FicheroEntradaLegible(path)) {
      EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), path);
      return false;
    }
  }
  return true;
}

bool Lote::CaminoSesion() {
  const char* comando = linea_.GetComando();
  const bool sendconf = std::strcmp(comando, "SENDCONF") == 0;
  const char* conf = linea_.GetFicheroConf();
  // A stop from here on says what the device got.
  NotaEquipoLote(EquipoLote::kNadaEnviado);
  if (!EntradasSesionRegulares()) return false;
  if (sendconf) {
    if (conf == nullptr) {
      MensajeBox("%s", Traduce("Falta el fichero de configuración a enviar"));
      Linea(Traduce("Falta el fichero de configuración a enviar"));
      return false;
    }
    if (!EsFicheroCpt(conf)) {
      MensajeBox(TraduceFormato("Extension de fichero incorrecta %s"), conf);
      EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("Extension de fichero incorrecta %s"), conf);
      return false;
    }
  }
  if (!AbreSesionLote()) return false;
  LOGICAL_DEVICE* p_LD = EquiposAbiertos().front();

  if (std::strcmp(comando, "SENDSETTINGS") == 0) {
    const char* ajustes = linea_.GetFicheroAjustes();
    if (ajustes == nullptr) {
      Linea(Traduce("Falta el fichero de ajustes a enviar"));
      return false;
    }
    // A file made for another model never reaches the device: it is checked
    // against the connected device's model before anything is imported.
    if (!FicheroEntradaLegible(ajustes)) {
      EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), ajustes);
      return false;
    }
    // The file is read once: the checks and the send all read one private
    // copy, so a file replaced meanwhile (an editor saving, a sync tool) is
    // never sent unchecked. Its size is checked before it is copied, and the
    // copy's after: a file growing meanwhile is copied up to one octet past
    // the limit. Every line names the file the user gave, never the copy.
    if (!TamanoAdmitido(ajustes)) return false;
    PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
    const std::string copia = CopiaTrabajo(ajustes, static_cast<std::size_t>(kMaxFicheroAjustesLote) + 1);
    if (copia.empty()) {
      const std::string no_escrito = TextoFalloEscritura();
      if (!no_escrito.empty()) {
        Linea(no_escrito.c_str());
      } else {
        EscribeLineaEnFichero(resultado_.c_str(), TraduceFormato("[1006] Unreachable file %s"), ajustes);
      }
      return false;
    }
    const bool modelo = CompruebaModelo(copia.c_str(), p_LD->nombre_asteriscos_x, ajustes);
    const bool enviado = modelo && ImportaYEnviaAjustes(p_LD, copia.c_str(), resultado_.c_str(), ajustes);
    std::error_code ec;
    std::filesystem::remove(copia, ec);
    if (!modelo) return false;
    if (!enviado) {
      MensajeBox("%s", "ERROR ENVIO AJUSTES");
      Linea("ERROR ENVIO AJUSTES");
      return false;
    }
    Linea(Traduce("[0] OK"));
    return true;
  }
  if (std::strcmp(comando, "GETMEAS") == 0) return PideMedidas(p_LD);
  if (!EnviaConfiguracionCLI(p_LD, conf, resultado_.c_str())) {
    MensajeBox("%s", "ERROR ENVIO CONFIGURACION");
    Linea("ERROR ENVIO CONFIGURACION");
    return false;
  }
  Linea(Traduce("[0] OK"));
  return true;
}

// The per-process trace joins the main one, so the work folder does not fill
// with one trace file per run; then the first device's session closes. False
// (with its line) when the traces could not be joined.
bool Lote::Termina() {
  std::string fallido;
  int error = 0;
  bool unidas = FusionaTrazas(s_.traza_proceso.c_str(), cfg_.GetPathTraceLog(), &fallido, &error);
  FijaTrazasParadaLote("", "");
  // A trace left as it is, as another user's link or file, was said so
  // once: the run goes on without it, and its own trace stays where it was
  // written.
  if (!unidas && platform::LeftAsAnotherUsers(fallido)) unidas = true;
  // A home whose folders could not be made kept no trace: its line has
  // already said why.
  if (!unidas && !cfg_.CarpetaNoCreada(nullptr, nullptr)) {
    EscribeLineaEnFichero(resultado_.c_str(), "%s: %s",
                          Formato(TraduceFormato("ERROR CreateFile: INVALID_HANDLE_VALUE %s"), fallido.c_str()).c_str(),
                          MotivoFalloEscritura(error).c_str());
  }
  const std::vector<LOGICAL_DEVICE*> equipos = EquiposAbiertos();
  if (!equipos.empty() && equipos.front()->p_ses != nullptr) EliminaSesion(equipos.front()->p_ses);
  return unidas;
}

// What the result's name leads to now, as the caller will follow it: the
// file the run wrote, another file (a link another user planted leads to
// none of the caller's), or nothing.
Lote::NombreResultado Lote::QueHayEnElNombre() const {
  std::string destino;
  int rechazo = 0;
  struct stat datos {};
  if (!platform::ResolveReplaceDestination(resultado_, &destino, &rechazo)) return NombreResultado::kOtroFichero;
  if (::lstat(destino.c_str(), &datos) != 0) return NombreResultado::kNinguno;
  return datos.st_dev == dispositivo_resultado_ && datos.st_ino == inodo_resultado_ ? NombreResultado::kSuyo
                                                                                   : NombreResultado::kOtroFichero;
}

// The run's result let go: it takes no more lines. A file the system could
// not finish writing (an error kept for the close) lost its lines.
void Lote::CierraResultado() {
  FijaRetiradaFallo(-1, "");
  if (fd_resultado_ < 0) {
    FijaResultadoLote("", -1);
    return;
  }
  if (resultado_propio_ && PrimerFalloEscrituraLinea().error == 0) nombre_final_ = QueHayEnElNombre();
  if (nombre_final_ != NombreResultado::kSuyo) {
    TrazaPrintf("El nombre del fichero de resultados %s ya no lleva a él", resultado_.c_str());
    // What the run did, a change among it, reaches the caller all the same.
    DesviaResultadoLote();
  }
  FijaResultadoLote("", -1);
  if (::close(fd_resultado_) != 0 && PrimerFalloEscrituraLinea().error == 0) {
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{resultado_, errno};
  }
  fd_resultado_ = -1;
}

// A line that did not reach the result file leaves the caller without the
// outcome: the run fails, and says where and why on standard error. So does
// a result whose name no longer leads to it.
bool Lote::InformaFalloResultado() {
  const FalloEscrituraLinea fallo = PrimerFalloEscrituraLinea();
  if (fallo.error == 0 && nombre_final_ == NombreResultado::kSuyo) return false;
  struct stat datos {};
  const bool fifo = ::stat(fallo.fichero.c_str(), &datos) == 0 && S_ISFIFO(datos.st_mode);
  std::string motivo;
  if (fallo.error == 0 && nombre_final_ == NombreResultado::kOtroFichero) {
    motivo = Traduce("otro fichero ocupó su nombre durante la ejecución");
  } else if (fallo.error == 0) {
    motivo = Traduce("su nombre ya no lleva a él: él o su carpeta se movió o se borró durante la ejecución");
  } else if (fallo.error == ESTALE || fallo.error == EAGAIN) {
    motivo = Traduce("su carpeta cambió desde que se juzgó: no se escribe en otra");
  } else if (fifo && (fallo.error == ENXIO || fallo.error == EPIPE)) {
    motivo = Traduce("ningún proceso lee la FIFO");
  } else {
    motivo = fallo.error == ENOTSUP || fallo.error == ENAMETOOLONG || fallo.error == EACCES
                 ? MotivoFalloEscritura(fallo.error, fallo.fichero)
                 : std::strerror(fallo.error);
  }
  const std::string texto = Formato(TraduceFormato("No se puede escribir el fichero de resultados %s: %s"),
                                    fallo.error == 0 ? resultado_.c_str() : fallo.fichero.c_str(), motivo.c_str());
  TrazaPrintf("%s", texto.c_str());
  LineaErrorEstandar(texto);
  if (fallo.error != 0) RetiraResultadoIncompleto(fallo);
  return true;
}

// A result that lost a line is no result: a caller reading it would take
// what is there (nothing, or lines without the one lost) for the outcome.
// The regular file this run made is removed, and only while its name in the
// folder it was made in still names it: through a symbolic link the file
// the link named (the link stays), never what another user or a program put
// at the name meanwhile. A FIFO or a device stays, and a file refused before
// the run is left as it was.
void Lote::RetiraResultadoIncompleto(const FalloEscrituraLinea& fallo) {
  if (fallo.fichero != resultado_ || carpeta_resultado_ < 0) return;
  struct stat datos {};
  if (::fstatat(carpeta_resultado_, nombre_resultado_.c_str(), &datos, AT_SYMLINK_NOFOLLOW) != 0 ||
      datos.st_dev != dispositivo_resultado_ || datos.st_ino != inodo_resultado_) {
    TrazaPrintf("El fichero de resultados %s ya no es el de esta ejecución: se deja", resultado_.c_str());
    return;
  }
  if (::unlinkat(carpeta_resultado_, nombre_resultado_.c_str(), 0) != 0) {
    TrazaPrintf("No se puede borrar %s: %s", resultado_.c_str(), std::strerror(errno));
  }
}

int Lote::Ejecuta() {
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  FijaTrazasParadaLote(s_.traza_proceso, cfg_.GetPathTraceLog());
  Idioma();
  // Nothing is read, sent or removed while an output may be a file the run
  // uses.
  const bool aparte = SalidasApartDeLoQueUsa();
  if (aparte) LeeClaveEntrada();
  // Nothing is done that the result file could not tell. A home whose
  // folders could not be made says so also when the result, in its work
  // folder, could not be made: on standard error.
  bool bien = aparte && PreparaResultado();
  if (aparte && !CarpetasPreparadas()) bien = false;
  if (bien) {
    const char* comando = linea_.GetComando();
    bien = comando != nullptr && EsComandoSesionLote(comando) ? CaminoSesion() : CaminoFicheros();
  }
  if (!Termina()) bien = false;
  CierraResultado();
  if (InformaFalloResultado()) bien = false;
  if (carpeta_resultado_ >= 0) ::close(carpeta_resultado_);
  carpeta_resultado_ = -1;
  TrazaPrintf("Fin del comando: %s", bien ? "bien" : "fallo");
  return bien ? kSalidaLoteBien : kSalidaLoteFallo;
}

}  // namespace

int EjecutaLote(ServiciosPrograma& s) {
  return Lote(s).Ejecuta();
}

int IdiomaLote(const char* opcion_l) {
  unsigned int id = 0;
  if (opcion_l == nullptr || std::sscanf(opcion_l, "%x", &id) != 1) return TarsyCfg::kIdiomaIngles;
  return static_cast<int>(id);
}

// The result a run writes when none is named, and the file's import and
// the validation write in the window.
const platform::WorkFileName kResultadoDefecto("Resultado.txt");

std::string FicheroResultadoLote(const char* opcion_r, const char* path_tmp) {
  if (opcion_r == nullptr || *opcion_r == '\0') return std::string(path_tmp) + "Resultado.txt";
  return platform::AbsolutePath(opcion_r);
}

bool EsComandoSesionLote(const char* comando) {
  return std::strcmp(comando, "SENDSETTINGS") == 0 || std::strcmp(comando, "GETMEAS") == 0 ||
         std::strcmp(comando, "SENDCONF") == 0;
}

bool EsFicheroCpt(const char* path) {
  const char* barra = std::strrchr(path, '/');
  const char* nombre = barra != nullptr ? barra + 1 : path;
  const char* punto = std::strrchr(nombre, '.');
  return punto != nullptr && strcasecmp(punto + 1, "cpt") == 0;
}

bool FusionaTrazas(const char* proceso, const char* principal, std::string* fallido, int* error) {
  int ignorado = 0;
  if (error == nullptr) error = &ignorado;
  int error_origen = 0;
  int error_destino = 0;
  const int origen = platform::OpenRegularForWriting(proceso, O_RDWR, &error_origen);
  platform::AppendingWrite destino;
  const bool abierto = destino.Open(principal, &error_destino);
  if (origen < 0 || !abierto) {
    *fallido = !abierto ? principal : proceso;
    *error = !abierto ? error_destino : error_origen;
    if (*error == 0) *error = EIO;
    if (origen >= 0) ::close(origen);
    return false;
  }
  // All of it goes, or the main trace is cut back to what it held.
  bool copiado = true;
  char bloque[4096];
  while (copiado) {
    const ssize_t n = ::read(origen, bloque, sizeof bloque);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copiado = n == 0;
      if (!copiado) *error = errno;
      break;
    }
    copiado = destino.Write(std::string_view(bloque, static_cast<std::size_t>(n)), error);
  }
  if (copiado) copiado = destino.Finish(error);
  // The per-process file goes once it was read, joined or not: the work
  // folder never keeps a trace file per run (a run whose traces could not be
  // joined says so in its result). Only the file read is removed, while its
  // name still names it.
  struct stat leido {};
  struct stat en_nombre {};
  if (::fstat(origen, &leido) == 0 && ::lstat(proceso, &en_nombre) == 0 && leido.st_dev == en_nombre.st_dev &&
      leido.st_ino == en_nombre.st_ino) {
    ::unlink(proceso);
  }
  ::close(origen);
  if (!copiado) *fallido = principal;
  return copiado;
}
