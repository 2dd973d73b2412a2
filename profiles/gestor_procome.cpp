/*
 * Opens and closes the devices of a session over its communications line. OpenSesProc opens the
 * line and tries the requested addresses one by one; AbreEquipo takes an address through
 * identification, profile lookup, version and checksum checks, loading of the profile and
 * configuration, up to the protocol connection. Until that succeeds the entry belongs to an
 * EquipoEnCurso, which undoes it on an early return; afterwards the list holds it and CloseSesProc
 * releases it. The functions that make and end the connection are kept in one table for the whole
 * module, so FijaConexionP30 must supply them before a session is opened.
 */
#include "profiles/gestor_procome.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/ExceptionAttacher.h"
#include "core/InfoVersion.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/orden_bytes.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "profiles/archivo_zip.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/fichero_compacto.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/textos_error_p30.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

// Shared by all sessions. A member may be null and is tested before its call: without abre no
// address can be opened, without cierra the closing call is left out, and without ultimo_error the
// error comes from ObtenErrorP30.
CONEXION_P30 g_conexion;

constexpr const char* kFuente = "gestor_procome";
// A device's profile archive, in the work folder.
const platform::WorkFileName kPerfilZip("perfil.zip");

// While one of these commands runs, OpenSesProc tries address 0 alone, whatever the mask says. The
// comparison is exact, capitals included.
bool EsComandoDireccionCero(const char* comando) {
  if (comando == nullptr) return false;
  return std::strcmp(comando, "SENDSETTINGS") == 0 || std::strcmp(comando, "GETMEAS") == 0 ||
         std::strcmp(comando, "SENDCONF") == 0;
}

// Null when there is no command line object, so callers test the result before comparing it.
const char* ComandoEnCurso() {
  const CLineaComandos* linea = LineaComandosPrograma();
  return linea != nullptr ? linea->GetComando() : nullptr;
}

// A translation kept: the translator's own buffer serves one text at a time.
std::string Tr(const char* clave) {
  return Traduce(clave);
}

const char* NuloSiFalta(const std::optional<std::string>& texto) {
  return texto ? texto->c_str() : "NULL";
}

// A plain box: the main window as owner, the application's name as caption.
void CajaSimple(const std::string& texto) {
  platform::MessageBoxRequest peticion;
  peticion.text = texto;
  peticion.caption = NombreAplicacion();
  peticion.style = MB_OK;
  TrazaPrintf("MESSAGEBOX===> %s", texto.c_str());
  platform::CurrentUiHost().ShowMessageBox(peticion);
}

// Copies a text into a fixed field when it fits whole; a text that does not
// fit is reported and left out.
template <std::size_t N>
bool GuardaCampo(char (&campo)[N], const std::string& texto, const char* asercion) {
  // The terminator needs a byte too: a field of 64 takes at most 63 characters. A refused text
  // leaves the field with its earlier content.
  if (texto.size() >= N) {
    ASERCION_TEXTO(false, asercion);
    return false;
  }
  std::memcpy(campo, texto.c_str(), texto.size() + 1);
  return true;
}

}  // namespace

// Refuses a path that does not fit instead of cutting it, since a cut path would name another
// file. The user sees the system's own "name too long" reason, and the field is left untouched.
bool GuardaRutaEquipo(char* campo, std::size_t tam, const std::string& path) {
  if (path.size() >= tam) {
    const std::string texto =
        Formato(TraduceFormato("No se puede leer %s"), path.c_str()) + ": " + MotivoSistema(ENAMETOOLONG);
    MensajeFallo("%s", texto.c_str());
    return false;
  }
  std::memcpy(campo, path.c_str(), path.size() + 1);
  return true;
}

namespace {

// The text after the last dot, without the dot. A dot that belongs to a folder does not count:
// "/a.b/c" has no extension, while "c.tar.gz" gives "gz". A name ending in a dot also gives an
// empty text.
std::string Extension(const std::string& path) {
  const std::size_t barra = path.find_last_of('/');
  const std::size_t punto = path.find_last_of('.');
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return {};
  return path.substr(punto + 1);
}

// Reads the digits at the start and stops at the first other character: "12.5" gives 12, and a
// text with no leading digit gives 0. A value above INT32_MAX gives -1, decided inside the loop
// before the 64-bit sum could overflow.
int32_t EnteroInicial(const std::string& texto) {
  int64_t v = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(v);
}

// Everything a device entry holds while its address is being opened; what is
// not handed over to the list is released with it.
class EquipoEnCurso {
 public:
  // The entry and its key control are created together and owned here. The entry is
  // value-initialised because the destructor reads p_protocolo whichever step the opening stopped
  // at.
  EquipoEnCurso(uint8_t dir, DatosCom* datos) : equipo_(new PAR_EQ{}), datos_(datos) {
    equipo_->dir = dir;
    equipo_->p_ctl_clave = new CCtlClave();
  }
  // Does nothing after Entrega. Otherwise the line forgets the entry first, then the protocol is
  // closed if it was set up, and only then are the profile handle, the key control and the entry
  // released: the closing call receives the entry and must find its parts still there. The session
  // passed is null, as the entry never joined its list.
  ~EquipoEnCurso() {
    if (equipo_ == nullptr) return;
    OlvidaEquipoEnLinea(datos_, equipo_);
    if (equipo_->p_protocolo != nullptr && g_conexion.cierra != nullptr) g_conexion.cierra(nullptr, equipo_);
    if (handle_ != nullptr) LiberaHandlePProc(handle_);
    delete equipo_->p_ctl_clave;
    delete equipo_;
  }
  // Not copyable: two holders of the same entry would release it twice.
  EquipoEnCurso(const EquipoEnCurso&) = delete;
  EquipoEnCurso& operator=(const EquipoEnCurso&) = delete;

  PAR_EQ* operator->() const { return equipo_; }
  PAR_EQ* get() const { return equipo_; }
  // The handle is noted twice: in the holder, to release it if the opening fails, and in the
  // entry, where CloseSesProc finds it later.
  void TomaHandle(LISTA_BLOQUES_PRC* handle) {
    handle_ = handle;
    equipo_->p_list_BP = handle;
  }
  // Passes ownership to the caller. Both pointers are cleared so that the destructor no longer
  // touches the entry or its handle.
  PAR_EQ* Entrega() {
    PAR_EQ* e = equipo_;
    equipo_ = nullptr;
    handle_ = nullptr;
    return e;
  }

 private:
  PAR_EQ* equipo_;
  DatosCom* datos_;
  LISTA_BLOQUES_PRC* handle_ = nullptr;
};

// The companion tool's arguments that concern the opening of a device.
struct ArgumentosFendral {
  std::optional<std::string> perfil_argc_2;
  std::optional<std::string> ident_config_argc_3;
  std::optional<std::string> path_cfg_o_cpt_argc_8;
  std::optional<std::string> ident_config_argc_9;
  bool con_param6 = false;
};

// An argument that was not given stays without a value, and so do all of them when there is no
// companion tool object; the checks further on then have nothing to compare against.
ArgumentosFendral LeeArgumentosFendral() {
  ArgumentosFendral a;
  const TarsyFendral* f = TarsyFendralPrograma();
  if (f == nullptr) return a;
  a.perfil_argc_2 = f->DuplicaPerfilCSV();
  a.ident_config_argc_3 = f->DuplicaIdentConfig();
  a.path_cfg_o_cpt_argc_8 = f->DuplicaPathCfg();
  a.ident_config_argc_9 = f->DuplicaNuevoChk();
  a.con_param6 = f->GetParam6() != nullptr;
  return a;
}

// Fills error when it is given and returns the code. The connection table's own function goes
// first, and the module-wide error record stands in when that function is not set.
int UltimoErrorP30(ERROR_P30* error) {
  if (g_conexion.ultimo_error != nullptr) return g_conexion.ultimo_error(error);
  if (error != nullptr) *error = *ObtenErrorP30();
  return ObtenErrorP30()->codigo;
}

// An empty text means that the identity is not registered; Configuracion takes it as "not on disk"
// and goes on to collect the configuration from the device.
std::string ConfiguracionRegistrada(const std::string& identidad) {
  const char* path = TablaConfiguraciones().ObtenCadena(identidad.c_str(), 0);
  return path != nullptr ? path : "";
}

// Checks the configuration identity against the companion tool's
// arguments; false, after its message, when they disagree.
bool ConfiguracionCongruente(const ArgumentosFendral& a, const std::optional<std::string>& ident_config_argc_8,
                             const std::string& completa) {
  const auto& argc_3 = a.ident_config_argc_3;
  const auto& argc_9 = a.ident_config_argc_9;
  // Returns false in every case, so that a check can show its message and leave in one statement.
  auto incongruencia = [](const char* formato, const std::string& uno, const std::string& otro) {
    MensajeBox(TraduceFormato(formato), uno.c_str(), otro.c_str());
    return false;
  };
  // The tool gives a new identity, different from the one in argument 3. With argument 3 = A and
  // argument 9 = B, the file of argument 8, if any, must be B, while the device may report either
  // A or B.
  if (argc_9 && (!argc_3 || *argc_9 != *argc_3)) {
    if (ident_config_argc_8 && *ident_config_argc_8 != *argc_9) {
      return incongruencia(
          TEXTO_ENTORNO("Incongruencia en parámetros enviados desde RivoTool:\nident_config_argc_9=%s\n"
          "ident_config_argc_8=%s"),
          *argc_9, *ident_config_argc_8);
    }
    // Without argument 3 the device's identity is not compared in this branch.
    if (completa != *argc_9 && argc_3 && *argc_3 != completa) {
      return incongruencia(
          TEXTO_ENTORNO("Incongruencia en parámetro enviado desde RivoTool e identificador recogido:\n"
          "ident_config_argc_3=%s\nident_conf_cadena_completa=%s"),
          *argc_3, completa);
    }
    return true;
  }
  // Here argument 9 is absent or equal to argument 3, so the file given by the tool must carry
  // exactly the identity of argument 3.
  if (ident_config_argc_8) {
    ASERCION_TEXTO(argc_3.has_value(), "ident_config_argc_3!=NULL");
    if (!argc_3 || *argc_3 != *ident_config_argc_8) {
      return incongruencia(
          TEXTO_ENTORNO("Incongruencia en parámetros enviados desde RivoTool:\nident_config_argc_3=%s\n"
          "ident_config_argc_8=%s"),
          argc_3.value_or("NULL"), *ident_config_argc_8);
    }
  }
  // The last comparison is with the device itself. When the tool announced no identity, whatever
  // the device reports is accepted.
  if (argc_3 && *argc_3 != completa) {
    return incongruencia(
        TEXTO_ENTORNO("Incongruencia en parámetro enviado desde RivoTool e identificador recogido:\n"
        "ident_config_argc_3=%s\nident_conf_cadena_completa=%s"),
        *argc_3, completa);
  }
  return true;
}

void TrazaArgumentosConfiguracion(const ArgumentosFendral& a) {
  if (!a.ident_config_argc_3) return;
  TrazaPrintf("PERO ident_config_argc_3=%s", a.ident_config_argc_3->c_str());
  if (a.path_cfg_o_cpt_argc_8) TrazaPrintf("YY path_cfg_o_cpt_argc_8=%s", a.path_cfg_o_cpt_argc_8->c_str());
}

// The file a device's configuration is kept in when the user does not save
// it: one per address, so that two devices of the session keep their own.
std::string PathCfpTransparente(const TarsyCfg* cfg, int dir) {
  // The address goes before the extension: "x.cfp" with address 7 becomes "x_007.cfp". A name
  // without ".cfp" in small letters is not shortened and gets the suffix and the extension at its
  // end.
  std::string temporal = cfg != nullptr ? cfg->GetCfpTemporal() : "cfp_molk.cfp";
  const std::string ext = ".cfp";
  if (temporal.size() >= ext.size() && temporal.compare(temporal.size() - ext.size(), ext.size(), ext) == 0) {
    temporal.resize(temporal.size() - ext.size());
  }
  return temporal + Formato("_%03d", dir) + ext;
}

// Step of the configuration collected from the device; true when the entry
// got it.
bool RecogeConfiguracion(PAR_EQ* equipo, DatosCom* datos, const INFORME_CONFIGURACION& informe,
                         const std::string& completa, bool allow_config_upload, const std::string& path_zip) {
  TrazaPrintf("La configuración no está en el disco duro");
  TarsyCfg* cfg = ObtenTarsyCfg();
  // Every failure after this point leaves through here, so the entry never keeps a path to a file
  // that was not obtained. The device is still opened, without configuration.
  auto falla = [&]() {
    equipo->path_cfp[0] = '\0';
    equipo->hay_cfp = false;
    return false;
  };
  std::string path_cfp;
  if (allow_config_upload) {
    // Stored before the dialog, so an identity too long for the field ends the step before the
    // user is asked for a file name. The identity read from the extracted file replaces it at the
    // end.
    if (!GuardaCampo(equipo->ident_config, completa,
                     "sizeof(p_par_eq->ident_config)>strlen(ident_conf_cadena_completa)")) {
      return falla();
    }
    platform::SaveFileRequest peticion;
    peticion.filter = "(*.cfp)|*.cfp||";
    peticion.default_name = completa;
    peticion.initial_folder = cfg != nullptr ? cfg->GetPathCfgs() : "";
    peticion.prompt_overwrite = true;
    std::string elegido;
    // Cancelling gives up the configuration only; the opening of the device goes on.
    if (platform::CurrentUiHost().AskSaveFile(peticion, &elegido) != IDOK) {
      TrazaPrintf("IDCANCEL");
      return falla();
    }
    TrazaPrintf("s_PathCFP=%s", elegido.c_str());
    path_cfp = PathCfpElegido(elegido);
  } else {
    TrazaPrintf("allow_config_upload es false, traemos la configuración de manera transparente(opaca, más bien)....");
    path_cfp = PathCfpTransparente(cfg, equipo->dir);
  }
  // Checked before the device is asked, so a path that does not fit costs no transfer over the
  // line.
  if (!GuardaRutaEquipo(equipo->path_cfp, sizeof equipo->path_cfp, path_cfp)) {
    return falla();
  }
  if (allow_config_upload) {
    TrazaPrintf("p_par_eq->path_cfp=%s", equipo->path_cfp);
  } else {
    TrazaPrintf("...y la dejaremos en p_par_eq->path_cfp=%s", equipo->path_cfp);
  }

  TrazaPrintf("Collect Device (propertly) Configuration");
  TextoEstado(0, 1000, Traduce("Pet.Configuracion"));
  std::vector<uint8_t> fichero;
  int time_out = 0;
  const bool recibida = PideFicheroConfiguracionCP30_A179_INF12(datos, equipo->dir, &fichero, &time_out);
  BorraTextoEstado();
  if (!recibida) {
    MensajeBox("%s", Traduce("No se obtiene la configuración"));
    return falla();
  }
  // Receives the ZIP library's result for the traces below, apart from the outcome code that
  // decides the message.
  int zr = 0;
  int extraida = ExtraeConfiguracionRecibida(fichero.data(), fichero.size(), path_zip, path_cfp, &zr);
  // The chosen folder becomes the configurations folder only with a save
  // that went.
  if (allow_config_upload && extraida == CFG_RECIBIDA_HECHA && cfg != nullptr) cfg->SetPathCfgs(path_cfp.c_str());
  if (allow_config_upload && extraida == CFG_RECIBIDA_NO_EXTRAIDA && platform::IsReadOnlyFile(path_cfp)) {
    // The chosen file is read only and stays as it is; the device keeps what
    // it sent in the file kept when the configuration is not saved.
    MensajeSoloLectura(path_cfp.c_str());
    path_cfp = PathCfpTransparente(cfg, equipo->dir);
    if (!GuardaRutaEquipo(equipo->path_cfp, sizeof equipo->path_cfp, path_cfp)) return falla();
    // The reply is still in memory, so the second try writes it to the other path without asking
    // the device again. The outcome of this try is the one the switch below judges.
    extraida = ExtraeConfiguracionRecibida(fichero.data(), fichero.size(), path_zip, path_cfp, &zr);
  }
  switch (extraida) {
    case CFG_RECIBIDA_HECHA:
      break;
    case CFG_RECIBIDA_SIN_ZIP:
      ASERCION_TEXTO(false, "fp != NULL");
      return falla();
    case CFG_RECIBIDA_ZIP_MALO:
      MensajeBox("%s", Traduce("Formato ZIP de la configuración incorrecto"));
      return falla();
    case CFG_RECIBIDA_SIN_ENTRADA:
      TrazaPrintf("1-zr=0x%08x", static_cast<unsigned>(zr));
      MensajeBox(TraduceFormato("Fichero ZIP %s no contiene temp_1.dat"), path_zip.c_str());
      return falla();
    // The archive and its entry were found but the extraction to the destination failed, on the
    // first try or on the second.
    default:
      TrazaPrintf("2-zr=0x%08x", static_cast<unsigned>(zr));
      MensajeUltimoError(__FILE__, __LINE__, false);
      MensajeBox("%s", Traduce("Error al descomprimir configuración"));
      return falla();
  }

  std::string identificador, version, checksum;
  // The extracted file must yield an identity of its own; a file that extracts well but cannot be
  // read as a configuration is refused.
  if (!ObtenIdentConfiguracion(path_cfp, identificador, &version, &checksum, nullptr)) {
    MensajeBox("%s", Traduce("Formato no válido al descomprimir"));
    return falla();
  }
  const std::string traida = identificador + "_" + version + "_" + checksum;
  TrazaPrintf("ident_config_traida=%s", traida.c_str());
  const bool aceptada = traida == informe.identificador || EnteroInicial(version) == informe.version ||
                        EnteroInicial(checksum) == informe.checksum;
  if (!aceptada) {
    MensajeBox(TraduceFormato("No coinciden identificadores de configuración:\n%s,%s"), informe.identificador.c_str(),
               traida.c_str());
    return falla();
  }
  // From here the entry carries the identity read from the file, both for a file the user saved
  // and for the one kept per address.
  if (!GuardaCampo(equipo->ident_config, traida, "sizeof(p_par_eq->ident_config)>strlen(ident_config_traida)")) {
    return falla();
  }
  // The saved file is found in the registry next time.
  if (allow_config_upload) RefrescaConfiguracionesProcome();
  equipo->hay_cfp = true;
  return true;
}

// Sigue goes on to the connection, with or without a configuration; Salta makes AbreEquipo return
// none, so the address is left out of the session.
enum class Paso { Sigue, Salta };

// The configuration of the device (steps of the report, the registry and the
// collection); Salta only for the companion tool's inconsistencies, a
// configuration it announced that the device lacks, and an unusable
// configuration file of its own.
Paso Configuracion(PAR_EQ* equipo, DatosCom* datos, const CAB_61850* cabecera, const OPCIONES_PERFIL& opciones,
                   const ArgumentosFendral& a, const std::string& path_zip, INFORME_CONFIGURACION* informe) {
  // Without the block, or with its flag at zero, the device is asked nothing about configuration
  // and the tool's arguments are only traced.
  if (cabecera == nullptr || cabecera->con_configuracion == 0) {
    TrazaPrintf("Este equipo no contempla configuración");
    TrazaArgumentosConfiguracion(a);
    return Paso::Sigue;
  }
  TrazaPrintf("Este equipo sí contempla configuración");
  std::optional<std::string> path_cfg_argc_8, ident_config_argc_8;
  // The tool's file is read before any request goes to the device, so an unusable one ends the
  // address early. Path and identity are set together, and the choice of file further down relies
  // on that.
  if (a.path_cfg_o_cpt_argc_8) {
    std::string path_cfg, ident;
    if (!ObtenIdentFicheroConfiguracion(*a.path_cfg_o_cpt_argc_8, path_cfg, ident)) {
      MensajeBox(TraduceFormato("%s no es un CFP/CPT del que se obtenga una configuración correcta"),
                 a.path_cfg_o_cpt_argc_8->c_str());
      return Paso::Salta;
    }
    path_cfg_argc_8 = path_cfg;
    ident_config_argc_8 = ident;
  }
  TrazaPrintf("{Información cocinada");
  TrazaPrintf("\tident_config_argc_3=%s", NuloSiFalta(a.ident_config_argc_3));
  std::optional<std::string> path_cfg_argc_3;
  // This path serves the trace only; the file to use is chosen below from argument 8 or from the
  // identity the device reports.
  if (a.ident_config_argc_3) {
    const std::string p = ConfiguracionRegistrada(*a.ident_config_argc_3);
    if (!p.empty()) path_cfg_argc_3 = p;
  }
  TrazaPrintf("\tpath_cfg_argc_3=%s", NuloSiFalta(path_cfg_argc_3));
  TrazaPrintf("\tident_config_argc_8=%s", NuloSiFalta(ident_config_argc_8));
  TrazaPrintf("\tpath_cfg_argc_8=%s", NuloSiFalta(path_cfg_argc_8));
  TrazaPrintf("}Información cocinada");

  TrazaPrintf("Collect Device Configuration report");
  TextoEstado(-1, -1, Traduce("Pet.informe"));
  std::vector<uint8_t> respuesta;
  int time_out = 0;
  const bool recibido = PideFicheroPerfilInformeCP30_A179_INF10(datos, equipo->dir, &respuesta, &time_out);
  BorraTextoEstado();
  // The report is decoded only when it arrived; a reply shorter than the report's fixed size
  // counts as not read.
  const bool leido = recibido && LeeInformeConfiguracion(respuesta.data(), respuesta.size(), informe);
  // Three cases meet here: no reply, a reply too short, and a report with an empty identity, by
  // which the device says it has no configuration. They differ in the trace but are treated alike.
  if (!leido || informe->identificador.empty()) {
    if (!recibido) {
      TrazaPrintf("PideFicheroPerfilInformeCP30_A179_INF10() devuelve false");
      TrazaPrintf("Este equipo no nos manda identificador de configuración");
    } else if (!leido) {
      TrazaPrintf("Informe de configuración de %d octetos", static_cast<int>(respuesta.size()));
      TrazaPrintf("Este equipo no nos manda identificador de configuración");
    } else {
      TrazaPrintf("Este equipo nos manda identificador de configuración indicando que no tiene configuración");
    }
    // The tool announced a configuration, so a device without one does not match and its address
    // is skipped. With no announcement the device simply opens without configuration.
    if (a.ident_config_argc_3) {
      TrazaArgumentosConfiguracion(a);
      MensajeBox("%s", Traduce("El equipo no tiene la configuración que le indica RivoTool"));
      return Paso::Salta;
    }
    return Paso::Sigue;
  }
  const std::string completa = IdentidadConfiguracion(*informe);
  TrazaPrintf("------>>>>>> config ident=%s", completa.c_str());
  if (!ConfiguracionCongruente(a, ident_config_argc_8, completa)) return Paso::Salta;

  // A file given by the tool wins over the registry. Its path can be dereferenced because it was
  // set together with the identity tested here.
  const std::string path_cfp = ident_config_argc_8 ? *path_cfg_argc_8 : ConfiguracionRegistrada(completa);
  if (!path_cfp.empty()) {
    TrazaPrintf("------>>>>>> config profile=%s", path_cfp.c_str());
    // Both fields must fit, or neither is kept. hay_cfp is set only when path and identity are
    // both stored.
    if (GuardaRutaEquipo(equipo->path_cfp, sizeof equipo->path_cfp, path_cfp) &&
        GuardaCampo(equipo->ident_config, completa,
                    "sizeof(p_par_eq->ident_config)>strlen(ident_conf_cadena_completa)")) {
      equipo->hay_cfp = true;
    } else {
      // Not cut to fit: the device opens without configuration.
      equipo->path_cfp[0] = '\0';
      equipo->ident_config[0] = '\0';
    }
    return Paso::Sigue;
  }
  // The result is not needed: after a failed collection hay_cfp is false and the opening goes on
  // without configuration.
  RecogeConfiguracion(equipo, datos, *informe, completa, opciones.allow_config_upload != 0, path_zip);
  return Paso::Sigue;
}

// One address from identification to connection; the entry, or none when
// the address is skipped (after its message).
PAR_EQ* AbreEquipo(uint8_t dir, SESION_INT* sesion, int version_programa, const std::string& path_zip) {
  DatosCom* datos = &sesion->datos_com;
  // From here on every return without a device lets this holder release what the address has
  // gathered so far.
  EquipoEnCurso equipo(dir, datos);

  char identificador[64] = {};
  int identificado = IDENTIFICA_FALLO;
  {
    // The block limits the busy cursor to the identification; it is restored before any message is
    // shown.
    const platform::ScopedCursor cursor(platform::kCursorComunicacion);
    TextoEstado(-1, -1, Traduce("Pet.identificador"));
    TrazaComms("Collect identifier");
    identificado = procome_30s_identifica(datos, equipo.get(), identificador, sizeof identificador);
    BorraTextoEstado();
  }
  if (identificado == IDENTIFICA_FALLO) {
    if (EsCanalRed(datos) && RespuestaEnOtroEntramado()) {
      // The device answers, in the framing the installation does not use.
      // Each translation is copied before the next one reuses its room.
      const bool prefijada = datos->tipo_red != LAN_TRANSPARENTE;
      // The two names are always opposite: if the installation is not set to the transparent
      // framing, the device is the one said to use it, and the other way round.
      const std::string del_equipo = Traduce(prefijada ? "Transparente" : "UCS Vantor");
      const std::string de_la_linea = Traduce(prefijada ? "UCS Vantor" : "Transparente");
      MensajeFallo(
          TraduceFormato("No Comunica.\nEl equipo responde con el entramado %s y la instalación usa %s (dir=%d)"),
          del_equipo.c_str(), de_la_linea.c_str(), dir);
      return nullptr;
    }
    // Why, as the link last saw it: the device stopped answering, it
    // restarted each time it would identify, the line leads to another
    // device than the one identified there.
    const std::string motivo = MotivoFalloEnlace(ErrorEnlace(), &RespuestaNoPedida());
    // Without a known reason the message gives only the address.
    if (motivo.empty()) {
      MensajeFallo(TraduceFormato("No Comunica.\nNo se obtiene el identificador(dir=%d)"), dir);
    } else {
      MensajeFallo(TraduceFormato("No Comunica.\nNo se obtiene el identificador(dir=%d): %s"), dir, motivo.c_str());
    }
    return nullptr;
  }
  // The remaining outcomes each have a message of their own; a value outside the known ones is
  // reported by the assertion and skips the address too.
  if (identificado == IDENTIFICA_CANCELADO) {
    MensajeFallo(TraduceFormato("Clave incorrecta.\nNo se obtiene el identificador(dir=%d)"), dir);
    return nullptr;
  }
  if (identificado == IDENTIFICA_DEBIDA) {
    MensajeFallo("%s", TextoRespuestaDebida().c_str());
    return nullptr;
  }
  if (identificado != IDENTIFICA_HECHO) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }

  // Normalised before anything else uses it, because the identifier is the key for the profile
  // table: path, name and required version are all looked up with it.
  NormalizaIdentificador(identificador, sizeof identificador);
  // Copies as many bytes as the entry's field has, so that field must not be larger than the local
  // buffer of 64. The line below guarantees the terminator.
  std::memcpy(equipo->identificador, identificador, sizeof equipo->identificador);
  equipo->identificador[sizeof equipo->identificador - 1] = '\0';
  TrazaPrintf("\n<Device data>");
  TrazaPrintf("dir=%03d", dir);
  TrazaPrintf("device procome_ident=%s", equipo->identificador);

  // An identifier without a registered profile ends the address here, since the later steps all
  // need the profile's path.
  const char* p_nom_fich_prp = TablaPerfiles().ObtenCadena(equipo->identificador, 1);
  if (p_nom_fich_prp == nullptr) {
    MensajeBox(TraduceFormato("No se encuentra el perfil asociado al identificador: %s"), equipo->identificador);
    return nullptr;
  }
  const std::string path_prp = p_nom_fich_prp;
  const char* p_nom_device = TablaPerfiles().ObtenNombre(equipo->identificador);
  TrazaPrintf("p_nom_fich_prp=%s", path_prp.c_str());
  TrazaPrintf("p_nom_device=%s", p_nom_device != nullptr ? p_nom_device : "");

  const ArgumentosFendral a = LeeArgumentosFendral();
  if (a.con_param6) {
    ASERCION_TEXTO(a.ident_config_argc_3 && a.perfil_argc_2,
                   "ident_config_argc_3!=NULL && perfil_fendral_argc_2!=NULL");
  }
  // The profile and the configuration identity are expected as a pair, both given or both absent.
  if (a.perfil_argc_2.has_value() != a.ident_config_argc_3.has_value()) {
    ASERCION_TEXTO(false,
                   "((perfil_fendral_argc_2!=NULL) && (ident_config_argc_3!=NULL)) || "
                   "((perfil_fendral_argc_2==NULL) && (ident_config_argc_3==NULL))");
  }
  if (a.perfil_argc_2) {
    TrazaPrintf("fendral filter, perfil_fendral_argc_2=%s", a.perfil_argc_2->c_str());
    // The model is the profile's file name without folder or extension: "/p/AB1.prp" gives "AB1".
    // It is compared with the tool's argument without regard to case, so "ab1" matches.
    std::string nombre =
        path_prp.substr(path_prp.find_last_of('/') == std::string::npos ? 0 : path_prp.find_last_of('/') + 1);
    if (nombre.find('.') != std::string::npos) nombre.resize(nombre.rfind('.'));
    if (strcasecmp(nombre.c_str(), a.perfil_argc_2->c_str()) != 0) {
      const std::string texto = Tr("Los modelos son diferentes") + "\n\n" + Tr("Modelo recibido") + ":\t\t" + nombre +
                                "\n" + Tr("Modelo esperado") + ":\t\t" + *a.perfil_argc_2 + "\n\n";
      TrazaPrintf("%s", texto.c_str());
      CajaSimple(texto);
      return nullptr;
    }
    // Reached only once the model agrees; a device of another model has already returned above.
    if (TarsyFendral* f = TarsyFendralPrograma()) f->PonParametrosCompletos();
  }

  const int32_t version = TablaPerfiles().ObtenVersion(equipo->identificador);
  TrazaPrintf("device version=%d", version);
  TrazaPrintf("</Device data>");
  // Versions are whole numbers, a hundred times the first part plus the second: a program at 409
  // is refused by a profile that needs 412, and the message splits both again with / 100 and %
  // 100.
  if (version_programa < version) {
    const std::string texto =
        Formato("%s:%s\n", Tr("Identificador").c_str(), equipo->identificador) +
        Formato("%s %d.%d\n", Tr("Setara mínimo:").c_str(), version / 100, version % 100) +
        Formato("%s %d.%d\n", Tr("Setara versión:").c_str(), version_programa / 100, version_programa % 100) +
        Formato("\n%s\n", Tr("Instale la última versión del Setara").c_str());
    MensajeBox("%s", texto.c_str());
    return nullptr;
  }

  if (!GuardaRutaEquipo(equipo->path_prp, sizeof equipo->path_prp, path_prp)) return nullptr;
  OPCIONES_PERFIL opciones{};
  uint32_t chks[MAX_CHKS_COMPATIBLES] = {};
  // Fills the count, the checksums the profile suits and the options in one reading; the options
  // later decide whether the user is offered to save the configuration.
  ObtenOpcionesPerfil(&equipo->num_chks_compatibles, chks, MAX_CHKS_COMPATIBLES, path_prp, &opciones);
  for (int32_t i = 0; i < equipo->num_chks_compatibles && i < MAX_CHKS_COMPATIBLES; ++i) {
    equipo->chks_compatibles[i] = static_cast<int32_t>(chks[i]);
  }

  // A profile that lists no checksums is accepted as it is, and the device is not asked for its
  // general information.
  if (equipo->num_chks_compatibles > 0) {
    TextoEstado(-1, -1, Traduce("Pet.infgen"));
    TrazaPrintf("Collect Device General Information");
    std::vector<uint8_t> informacion;
    int time_out = 0;
    uint16_t checksum = 0;
    const bool recibida = PideFicheroInformacionGeneralCP30_A179_INF11(datos, dir, &informacion, &time_out) &&
                          LeeChecksumInformacionGeneral(informacion.data(), informacion.size(), &checksum);
    BorraTextoEstado();
    // A missing or short reply is traced and the opening goes on; only a checksum that was
    // received and is not in the list refuses the device.
    if (!recibida) {
      TrazaPrintf("PideFicheroInformacionGeneralCP30_A179_INF11() devuelve false");
    } else {
      TrazaPrintf("PideFicheroInformacionGeneralCP30_A179_INF11() devuelve true");
      bool compatible = false;
      for (int32_t i = 0; i < equipo->num_chks_compatibles && !compatible; ++i) {
        // The stored value goes back to unsigned before the comparison. The received checksum has
        // 16 bits, so a listed value above 0xFFFF can never match.
        compatible = static_cast<uint32_t>(equipo->chks_compatibles[i]) == checksum;
      }
      if (!compatible) {
        std::string texto =
            Formato(TraduceFormato("El perfil no se corresponde con el equipo (dir=%d)\nchecksum recibido:\n%x"), dir,
                    checksum) +
            "\nchecksums válidos:\n";
        for (int32_t i = 0; i < equipo->num_chks_compatibles; ++i) {
          if (i > 0) texto += " ,";
          texto += Formato("%04x", static_cast<unsigned>(equipo->chks_compatibles[i]));
        }
        texto += Formato("\n(Ident=%s)", equipo->identificador);
        MensajeBox("%s", texto.c_str());
        return nullptr;
      }
    }
  }

  // Only identifiers with Q and X as second and third characters, in either case, are asked for
  // this data.
  if ((equipo->identificador[1] == 'Q' || equipo->identificador[1] == 'q') &&
      (equipo->identificador[2] == 'X' || equipo->identificador[2] == 'x')) {
    ASERCION_TEXTO(!a.perfil_argc_2, "perfil_fendral_argc_2==NULL");
    TextoEstado(-1, -1, Traduce("Pet.matriculation"));
    TrazaPrintf("Collect Matriculation");
    // Cleared beforehand, so that a request that fails leaves blank positions and not old ones.
    // The failure itself does not stop the opening.
    for (POS_INF_MATRICULA& pos : equipo->pos_inf_matricula) pos = POS_INF_MATRICULA{};
    std::vector<uint8_t> matricula;
    int time_out = 0;
    if (!PideFicheroMatriculaCP30_A179_INF101(datos, dir, &matricula, &time_out)) {
      TrazaPrintf("PideFicheroMatriculaCP30_A179_INF101() devuelve false");
    } else {
      LeeMatricula(matricula.data(), matricula.size(), equipo->pos_inf_matricula);
    }
    BorraTextoEstado();
  }

  TextoEstado(-1, -1, Traduce("Lee perfil"));
  LISTA_BLOQUES_PRC* handle = ObtenHandlePProc(path_prp.c_str());
  BorraTextoEstado();
  // An invalid handle is not passed to the holder. The address is skipped with the text in the
  // trace only, without a box.
  if (!HandlePProcValido(handle)) {
    TrazaPrintf("HandlePProcValido() devuelve false");
    const std::string mensaje =
        Formato("%s %s\n", path_prp.c_str(), Tr("no es válido").c_str()) +
        Formato("%s:%s\n", Tr("Posible solución").c_str(), Tr("Instale la última versión del Setara").c_str());
    TrazaPrintf("buffer_mens=%s", mensaje.c_str());
    return nullptr;
  }
  // The holder takes the handle at once, so that the later returns release it with the entry.
  equipo.TomaHandle(handle);

  equipo->hay_cfp = false;
  // Either block can be absent from the profile. Configuracion treats a null header as a device
  // without configuration, and the connection call replaces absent resources with zeros and null
  // lists.
  const auto* cabecera = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
  ASERCION_TEXTO(cabecera != nullptr, "p_cab_61850 != NULL");
  const auto* recursos = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(handle, "CFG_RECURSOS"));
  ASERCION_TEXTO(recursos != nullptr, "p_cab_recursos != NULL");

  INFORME_CONFIGURACION informe;
  const char* comando = ComandoEnCurso();
  // With SENDCONF in progress the device's present configuration is neither asked for nor looked
  // up, and the entry goes on with hay_cfp at false.
  if (comando == nullptr || std::strcmp(comando, "SENDCONF") != 0) {
    if (Configuracion(equipo.get(), datos, cabecera, opciones, a, path_zip, &informe) == Paso::Salta) return nullptr;
  }

  // Address 7 and identifier "ABC" give "007.ABC". An address has at most three digits and the
  // identifier is cut to 59 characters, so the name never needs more than 64 bytes with its
  // terminator.
  std::snprintf(equipo->nombre_largo, sizeof equipo->nombre_largo, "%03d.%.59s", dir, equipo->identificador);
  std::snprintf(equipo->nombre, sizeof equipo->nombre, "%03d.%.59s", dir, equipo->identificador);
  if (equipo->hay_cfp) {
    // Joined in a separate string because the field is both source and destination, and snprintf
    // must not read from the buffer it writes to.
    const std::string largo = std::string(equipo->nombre_largo) + " + " + informe.identificador;
    std::snprintf(equipo->nombre_largo, sizeof equipo->nombre_largo, "%s", largo.c_str());
    TrazaPrintf("\n<Config data>");
    TrazaPrintf("config ident=%s", informe.identificador.c_str());
    TrazaPrintf("config version=%d", informe.version);
    TrazaPrintf("config checksum=%x", informe.checksum);
    TrazaPrintf("config profile=%s", equipo->path_cfp);
    TrazaPrintf("</Config data>");
  }
  TrazaPrintf("\n\n\nLDName=%s", equipo->nombre_largo);
  // Null until the connection is made: the holder's destructor uses this pointer to decide whether
  // there is a protocol to close.
  equipo->p_protocolo = nullptr;
  equipo->p_xml = nullptr;

  TextoEstado(-1, -1, Traduce("Conectando..."));
  // Reset just before connecting, so that a write failure noted afterwards belongs to this device
  // and not to an earlier one.
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  // A table without an opening function counts as a failed connection and takes the same way out
  // as one that was tried.
  const bool conectado = g_conexion.abre != nullptr &&
                         g_conexion.abre(sesion, equipo.get(), path_prp.c_str(), recursos ? recursos->contadores[0] : 0,
                                         recursos ? recursos->contadores[1] : 0, recursos ? recursos->contadores[2] : 0,
                                         recursos ? recursos->contadores[3] : 0, recursos ? recursos->n_rec_sens : 0,
                                         recursos ? recursos->p_rec_sens : nullptr, recursos ? recursos->n_rec_mags : 0,
                                         recursos ? recursos->p_rec_mags : nullptr);
  if (!conectado) {
    ERROR_P30 error;
    // Read straight after the failure, before any other call can replace the last error.
    UltimoErrorP30(&error);
    MuestraErrorAperturaP30(&error);
    MensajeBox("Falla AbreConexionP30,%s, %d", kFuente, __LINE__);
    BorraTextoEstado();
    return nullptr;
  }
  BorraTextoEstado();
  // The only successful way out: the entry leaves the holder, and the caller must put it in the
  // list or release it.
  return equipo.Entrega();
}

}  // namespace

// Keeps a copy of the table. A later call replaces the functions for sessions already open too, as
// CloseSesProc uses whatever is set at that moment.
void FijaConexionP30(const CONEXION_P30& conexion) {
  g_conexion = conexion;
}

// Decodes the fixed head of the report: up to 20 bytes of identity, the version at offset 22 and
// the checksum at 24, each of 16 bits. When the reply is short or a pointer is null, the output is
// not touched.
bool LeeInformeConfiguracion(const uint8_t* datos, std::size_t n, INFORME_CONFIGURACION* informe) {
  if (datos == nullptr || informe == nullptr || n < kTamInformeConfiguracion) return false;
  // The identity may fill its 20 bytes without a terminator, so the search for the zero stops
  // there.
  std::size_t largo = 0;
  while (largo < 20 && datos[largo] != 0) ++largo;
  informe->identificador.assign(reinterpret_cast<const char*>(datos), largo);
  informe->version = Lee16(datos + 22);
  informe->checksum = Lee16(datos + 24);
  return true;
}

// Builds the key used in the configuration registry and against the tool's arguments. Identity
// "ABC", version 305 and checksum 1234 give "ABC_3.05_1234"; the second part of the version always
// has at least two digits.
std::string IdentidadConfiguracion(const INFORME_CONFIGURACION& informe) {
  return Formato("%s_%d.%02d_%d", informe.identificador.c_str(), informe.version / 100, informe.version % 100,
                 informe.checksum);
}

bool LeeChecksumInformacionGeneral(const uint8_t* datos, std::size_t n, uint16_t* checksum) {
  // Both bytes of the checksum must lie within the reply; otherwise the output stays unchanged.
  if (datos == nullptr || checksum == nullptr || n < kOffsetChecksumInformacionGeneral + 2) return false;
  *checksum = Lee16(datos + kOffsetChecksumInformacionGeneral);
  return true;
}

// The reply is a row of four-byte records, one for each position, of which the first and third
// bytes are used. A length other than the expected one is reported, and what did arrive is still
// read.
void LeeMatricula(const uint8_t* datos, std::size_t n, POS_INF_MATRICULA pos[NUM_POS_MATRICULA]) {
  ASERCION_TEXTO(n == 4u * NUM_POS_MATRICULA, "longitud == 32 * 4");
  for (int i = 0; i < NUM_POS_MATRICULA; ++i) {
    pos[i] = POS_INF_MATRICULA{};
    // A record is read only when whole: with 10 bytes, positions 0 and 1 are filled (the second
    // ends at byte 8) and position 2, which would need 12, stays blank.
    if (datos == nullptr || 4u * static_cast<std::size_t>(i) + 4 > n) continue;
    const uint8_t* p = datos + 4 * i;
    pos[i].E_S_L = static_cast<char>(p[0]);
    pos[i].num_tarjetas = p[2];
    ASERCION_TEXTO(pos[i].E_S_L == 'X' || pos[i].E_S_L == 'I' || pos[i].E_S_L == 'V' || pos[i].E_S_L == 0,
                   "p_par_eq->pos_inf_matricula[i].E_S_L == 'X' || p_par_eq->pos_inf_matricula[i].E_S_L == 'I' || "
                   "p_par_eq->pos_inf_matricula[i].E_S_L == 'V' || p_par_eq->pos_inf_matricula[i].E_S_L == 0");
    ASERCION_TEXTO(pos[i].num_tarjetas >= 0 && pos[i].num_tarjetas <= 2,
                   "p_par_eq->pos_inf_matricula[i].num_tarjetas >= 0 && "
                   "p_par_eq->pos_inf_matricula[i].num_tarjetas <= 2");
  }
}

// Skips the report that heads the reply, writes the rest to path_zip as an archive and extracts
// the configuration entry to destino. Each step that fails has its own return value, so the caller
// can tell a file that could not be written from a bad archive, a missing entry or a failed
// extraction.
int ExtraeConfiguracionRecibida(const uint8_t* datos, std::size_t n, const std::string& path_zip,
                                const std::string& destino, int* zr) {
  int propio = 0;
  // A caller that does not want the ZIP result may pass null; the steps below then write to a
  // local.
  if (zr == nullptr) zr = &propio;
  *zr = 0;
  if (datos == nullptr || n < kTamInformeConfiguracion) return CFG_RECIBIDA_SIN_ZIP;
  const std::string_view zip_recibido(reinterpret_cast<const char*>(datos) + kTamInformeConfiguracion,
                                      n - kTamInformeConfiguracion);
  // The archive is opened by its path, so it has to be on disk first. OpenSesProc gives every
  // address the same path, and each reply takes the place of the previous one.
  if (!platform::ReplaceWholeFile(path_zip, zip_recibido)) return CFG_RECIBIDA_SIN_ZIP;
  ArchivoZip zip(path_zip);
  if (!zip.Abierto()) return CFG_RECIBIDA_ZIP_MALO;
  *zr = zip.LocalizaConfiguracion();
  if (*zr != UNZ_OK) return CFG_RECIBIDA_SIN_ENTRADA;
  *zr = zip.Extrae(destino);
  return *zr == UNZ_OK ? CFG_RECIBIDA_HECHA : CFG_RECIBIDA_NO_EXTRAIDA;
}

// Makes sure the chosen name ends in ".cfp". "a" becomes "a.cfp", "a.cfpx" is cut back to "a.cfp",
// and any other extension is kept with ".cfp" after it. That matters for the proposed name: in
// "ABC_3.05_1234" the part after the dot looks like an extension and must not be lost.
std::string PathCfpElegido(const std::string& elegido) {
  const std::string ext = Extension(elegido);
  if (ext.empty() && (elegido.empty() || elegido.back() != '.')) return elegido + ".cfp";
  if (ext.compare(0, 3, "cfp") == 0) return elegido.substr(0, elegido.size() - ext.size()) + "cfp";
  return elegido + ".cfp";
}

namespace {

// Kept in a function's static so that the reason outlives OpenSesProc, which clears it at the
// start of each opening; until then MotivoLineaNoAbierta can hand out copies.
std::string& LineaNoAbierta() {
  static std::string motivo;
  return motivo;
}

// The line that did not open and the system's reason, in the user's
// language: beside the window's box, and in a batch run's result.
std::string TextoLineaNoAbierta(const DatosCom& datos) {
  // Zero means that the opening left no system error, and the empty text makes the message go
  // without a reason.
  if (datos.ultimo_error == 0) return std::string();
  const std::string sistema = MotivoSistema(static_cast<int>(datos.ultimo_error));
  if (EsCanalRed(&datos)) {
    // The highest byte is the first number of the address: 0xC0A80105 is written 192.168.1.5.
    const uint32_t ip = datos.direccion_ip;
    const std::string direccion = Formato("%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF,
                                          static_cast<unsigned>(datos.puerto_tcp));
    return Formato(TraduceFormato("la conexión LAN con %s falló: %s"), direccion.c_str(), sistema.c_str());
  }
  // The port name may fill its field without a terminator, hence the bounded length.
  const std::string puerto(datos.nombre_puerto, strnlen(datos.nombre_puerto, sizeof datos.nombre_puerto));
  return Formato(TraduceFormato("no se pudo abrir el puerto %s: %s"), puerto.c_str(), sistema.c_str());
}

}  // namespace

std::string MotivoLineaNoAbierta() {
  return LineaNoAbierta();
}

// Returns a list that passes to the caller, or null when the line or all the addresses failed. The
// list is not stored in the session here, and CloseSesProc looks for it in p_equipos, so the
// caller has to put it there.
LISTA_PAR_EQ* OpenSesProc(int num_dirs, const uint8_t* mascara, SESION_INT* sesion) {
  LineaNoAbierta().clear();
  if (sesion == nullptr) return nullptr;
  TextoEstado(-1, -1, Traduce("Abre comms"));
  TrazaPrintf("\n\n\n<Connection data>");
  TrazaPrintf("%s", sesion->descripcion);
  TrazaPrintf("</Connection data>\n");
  DatosCom* datos = &sesion->datos_com;
  // The reason kept is this opening's own.
  datos->ultimo_error = 0;
  // When the line does not open, the reason is kept before anything is shown, so that
  // MotivoLineaNoAbierta has it even if the box is left out.
  if (!AbreCanalCOM(datos, false)) {
    LineaNoAbierta() = TextoLineaNoAbierta(*datos);
    BorraTextoEstado();
    // Which line, and why, beside it (a refused TLS server said its own).
    if (!datos->apertura_avisada) {
      std::string texto = Traduce("Falla apertura de Canal de Comunicaciones");
      if (!LineaNoAbierta().empty()) texto += ": " + LineaNoAbierta();
      MensajeFallo("%s", texto.c_str());
    }
    return nullptr;
  }
  // The device is asked from here on (a batch run stopped now says so).
  NotaEquipoLote(EquipoLote::kPreguntado);
  // The clock for exchanges starts now, with the line just opened and nothing sent yet.
  datos->debido.NotaIntercambio(ObtenRelojComms().AhoraMs());

  // Held by a smart pointer until the end, so that the empty list is freed when no device opens.
  auto lista = std::make_unique<LISTA_PAR_EQ>();
  const int version_programa = VersionPrograma();
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string path_zip = std::string(cfg != nullptr ? cfg->GetPathTmp() : "") + kPerfilZip.pattern();

  const bool solo_cero = EsComandoDireccionCero(ComandoEnCurso());
  // For the address-zero commands num_dirs and the mask are both ignored; otherwise the count is
  // limited to the addresses the link has.
  const int n_dirs = solo_cero ? 1 : std::min(num_dirs, NUM_DIRECCIONES_ENLACE);
  for (int n = 0; n < n_dirs; ++n) {
    // One bit for each address, lowest bit first: address 10 is bit 2 of byte 1, tested with
    // mascara[1] & 4. Without a mask no address is tried.
    if (!solo_cero && (mascara == nullptr || (mascara[n / 8] & (1u << (n % 8))) == 0)) continue;
    // A device that does not open has shown or traced its own reason and does not stop the
    // addresses after it.
    if (PAR_EQ* equipo = AbreEquipo(static_cast<uint8_t>(n), sesion, version_programa, path_zip)) {
      lista->push_back(equipo);
    }
  }
  BorraTextoEstado();
  // One device is enough for the session to count as open, and the channel then stays open for it.
  if (!lista->empty()) {
    TrazaPrintf("Sale de %s con éxito", __func__);
    TrazaPrintf("Sale de %s con éxito", __FUNCTION__);
    TrazaPrintf("Sale de %s con éxito", __PRETTY_FUNCTION__);
    return lista.release();
  }
  MensajeBox("%s", Traduce("No se ha podido abrir ninguna\nconexión (dirección) para la sesión"));
  // With no device the session is useless, so the line is closed here and its handle marked as
  // closed, leaving nothing that still looks open.
  CierraCanalDeComunicaciones(datos);
  datos->hndl_port = CANAL_CERRADO;
  return nullptr;
}

// Releases the devices of the session and then the list. It makes no call to
// CierraCanalDeComunicaciones, unlike the failed opening above.
void CloseSesProc(SESION_INT* sesion) {
  if (sesion == nullptr) return;
  TrazaComms("CloseSesProc-0");
  LISTA_PAR_EQ* lista = sesion->p_equipos;
  if (lista != nullptr) {
    TrazaComms("CloseSesProc-1");
    while (!lista->empty()) {
      PAR_EQ* equipo = lista->front();
      TrazaComms("CloseSesProc-2");
      // The connection is closed while the entry still has its profile handle and key control;
      // those are released afterwards and the entry last.
      if (g_conexion.cierra != nullptr) g_conexion.cierra(sesion, equipo);
      TrazaComms("CloseSesProc-3");
      auto* handle = static_cast<LISTA_BLOQUES_PRC*>(equipo->p_list_BP);
      if (handle != nullptr) LiberaHandlePProc(handle);
      TrazaComms("CloseSesProc-4");
      // Taken off the list before it is deleted, so the list never holds a pointer to a released
      // entry.
      lista->erase(lista->begin());
      OlvidaEquipoEnLinea(&sesion->datos_com, equipo);
      delete equipo->p_ctl_clave;
      delete equipo;
    }
    TrazaComms("CloseSesProc-5");
    delete lista;
    // Makes a second call harmless: with no list the function only writes its traces.
    sesion->p_equipos = nullptr;
  }
  TrazaComms("CloseSesProc-6");
}

void AbreModemLog(const char* /*modem*/) {}
