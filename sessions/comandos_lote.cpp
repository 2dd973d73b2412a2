#include "sessions/comandos_lote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/segmentos_cp30.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "core/ExceptionAttacher.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/copias_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/lista_elementos.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/reglas_ajuste.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "profiles/fichero_compacto.h"
#include "profiles/perfil_procome.h"
#include "profiles/textos_error_p30.h"
#include "protocol/dato_ajuste.h"
#include "protocol/ficheros_p30.h"
#include "protocol/ordenes_p30.h"
#include "sessions/abre_sesion.h"
#include "sessions/ajustes_relacionados.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/documentos_xml.h"
#include "sessions/envio_ajustes.h"
#include "sessions/envios_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace fs = std::filesystem;

std::string TextoFalloEscritura() {
  const FalloEscrituraLinea& fallo = PrimerFalloEscrituraFichero();
  if (fallo.error == 0) return {};
  return Formato(TraduceFormato("[1008] No se puede escribir el fichero %s: %s"), fallo.fichero.c_str(),
                 MotivoFalloEscritura(fallo.error).c_str());
}

namespace {

// The settings without tables and the first 31 tables.
constexpr MascaraTablas kMascaraFileSet = 0xFFFFFFFFu;
// The refusals of a device whose IEC 61850 side is starting or reloading:
// the same send goes again a few seconds later.
constexpr uint32_t kTooArrancandoIec = 0x20 | 0x40;
constexpr int kSegundosEntreReenvios = 5;
// Both the wait for the IEC side and the wait for a restarting device.
constexpr int kSegundosEsperaEquipo = 120;
constexpr const char* kTextoNoSacar = "no_sacar_cartel";

bool AceptaTodos(LOGICAL_DEVICE*) {
  return true;
}

const char* ModeloLinea() {
  const CLineaComandos* linea = LineaComandosPrograma();
  return linea != nullptr && linea->GetModelo() != nullptr ? linea->GetModelo() : "";
}

bool Vacio(const char* texto) {
  return texto == nullptr || *texto == '\0';
}

bool Existe(const char* path) {
  std::error_code ec;
  return !Vacio(path) && fs::exists(path, ec);
}

// A result file the commands may read back (count its lines, put one in
// front): a file of its own, not a device or a folder, which reads for ever
// or not at all.
bool EsFicheroRegular(const char* path) {
  std::error_code ec;
  return !Vacio(path) && fs::is_regular_file(path, ec);
}

std::string Mayusculas(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

SESION_INT* SesionIntLD(LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// A request list's name as its acronym, with the table its prefix names (0
// for none) in *tabla.
std::string AcronimoDe(const char* nombre, int* tabla) {
  std::string acro(nombre);
  *tabla = 0;
  SeparaPrefijoGrupo(acro.data(), tabla, acro.c_str());
  acro.resize(std::strlen(acro.c_str()));
  return acro;
}

// Each element of the request list as its table and acronym; a name the
// settings tree does not hold is reported.
template <class F>
void ParaCadaElemento(CRecEnv& rec, bool solo_recibidos, F&& hacer) {
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const bool recibido = rec.recibidos()[i] == 1;
    if (solo_recibidos && !recibido) continue;
    int tabla = 0;
    const std::string acro = AcronimoDe(rec.p_acros()[i], &tabla);
    if (!hacer(acro.c_str(), tabla, recibido, rec.tam_datos()[i], rec.p_datos()[i])) {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

bool AlmacenaEnPC(LOGICAL_DEVICE* p_LD) {
  ParaCadaElemento(p_LD->rec_env, false,
                   [&](const char* acro, int tabla, bool recibido, int32_t tam, const uint8_t* valor) {
                     return AlmacenaValorRecibidoAjuste(p_LD->p_grp_ajs, recibido, tam, acro, tabla, valor, LOCAL);
                   });
  return true;
}

// The one check of a settings file against the device, made by every
// command that takes one (CHECKFILESET, GETFILESET's source, SENDSETTINGS),
// so that a file one passes is a file the others take whole: every setting
// marked and listed for the tables of the mask, and the file read into the
// list. Each fault the reading finds is a line of the result file; a file
// that cannot be read at all says why in one. The count of faults (0: the
// file passes), -1 when nothing could be read; the list stays filled.
// Every value is checked or none: a check whose list goes to no device
// (ampliada) raises the list's limits so that the whole model fits; one
// whose list is sent keeps them, and a model it cannot hold whole is
// refused with a line that says so.
int32_t CompruebaFicheroAjustesLote(LOGICAL_DEVICE* p_LD, const char* fichero, MascaraTablas mascara,
                                    const char* fichero_resultado, bool ampliada) {
  CRecEnv& rec = p_LD->rec_env;
  // Clears every mark of the tree (showing when it is not built).
  MarcaSeleccionAjustes(p_LD, nullptr, true);
  MarcaAjustesGrupo(p_LD->p_grp_ajs, 0);
  rec.Inicializa();
  if (ampliada) rec.AmpliaLimites();
  PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, mascara);
  if (rec.descartados() > 0) {
    const std::string formato =
        TraduceFormato("El fichero tiene más valores de los que se pueden comprobar (%d; como mucho %d)");
    EscribeLineaEnFichero(fichero_resultado, formato.c_str(), static_cast<int>(rec.ind_gen() + rec.descartados()),
                          static_cast<int>(rec.ind_gen()));
    return -1;
  }
  if (rec.ind_gen() == 0) {
    MensajeBoxId(474);
    EscribeLineaEnFichero(fichero_resultado, "%s", Traduce("Ningún ajuste cumple las condiciones de importación"));
    return -1;
  }
  std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
  int32_t rechazados = 0;
  if (!GetDeviceImportaAjustesXML(fichero, p_LD, fichero_resultado, &rechazados)) {
    const DOCUMENTOS_XML& d = DocumentosXML();
    std::string motivo = d.TextoEstadoXML != nullptr ? d.TextoEstadoXML() : Traduce("Error, no se ha completado la tarea");
    motivo = EnUnaLinea(std::move(motivo));
    EscribeLineaEnFichero(fichero_resultado, "%s", motivo.c_str());
    return -1;
  }
  if (rechazados > 0) TrazaPrintf("Fichero de ajustes %s: %d rechazos", fichero, rechazados);
  return rechazados;
}

// The model's profile in the profiles folder ("<model>.prp", in any case)
// when it is there but is no regular file (a folder, a device, a FIFO),
// which the profile scan leaves out unread; empty when there is none.
std::string PerfilNoRegular(const char* modelo) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return {};
  std::error_code ec;
  for (fs::directory_iterator it(cfg->GetPathPrp(), ec), fin; !ec && it != fin; it.increment(ec)) {
    const fs::path& p = it->path();
    if (Mayusculas(p.extension().string()) != ".PRP" || Mayusculas(p.stem().string()) != Mayusculas(modelo)) continue;
    std::error_code ec_tipo;
    const fs::file_status estado = fs::status(p, ec_tipo);
    if (!ec_tipo && estado.type() != fs::file_type::regular) return p.string();
  }
  return {};
}

// Writes that line; false when no file failed.
bool LineaFalloEscritura(const char* fichero_resultado) {
  const std::string texto = TextoFalloEscritura();
  if (texto.empty()) return false;
  EscribeLineaEnFichero(fichero_resultado, "%s", texto.c_str());
  return true;
}

}  // namespace

bool EsGetFileSet(const char* comando) {
  return comando != nullptr &&
         (std::strcmp(comando, "GETFILESET") == 0 || std::strcmp(comando, "GETFILESETWITHDESC") == 0);
}

bool Inic_ses_cli(const char* fichero_resultado) {
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  const char* modelo = ModeloLinea();
  if (*modelo == '\0') {
    EscribeLineaEnFichero(fichero_resultado, "%s", Traduce("[31] Línea de comandos sin Modelo"));
    return false;
  }
  const CClaveCadena& tabla = TablaPerfiles();
  int32_t indice = -1;
  std::string perfil;
  for (int32_t i = 0; i < tabla.Numero() && indice < 0; ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    if (e.cadena == nullptr) continue;
    if (Mayusculas(fs::path(e.cadena).stem().string()) == Mayusculas(modelo)) {
      indice = i;
      perfil = e.cadena;
    }
  }
  if (indice < 0) {
    const std::string no_regular = PerfilNoRegular(modelo);
    const std::string linea = Formato(TraduceFormato("[5] Modelo=%s, no encontrado"), modelo);
    if (no_regular.empty()) {
      EscribeLineaEnFichero(fichero_resultado, "%s", linea.c_str());
    } else {
      EscribeLineaEnFichero(fichero_resultado, "%s: %s: %s", linea.c_str(), no_regular.c_str(),
                            Traduce("no es un fichero regular"));
    }
    return false;
  }
  int32_t indices[kNumDireccionesSimuladas];
  for (int32_t& i : indices) i = SIN_MODELO;
  indices[0] = indice;
  ActivaCapturaTextos();
  MotivoConfiguracionLineaComandos().clear();
  // What the opening tells only in boxes (a profile it refuses says where
  // and why) is kept for the result.
  const CapturaAvisos avisos;
  if (!AbreSesion(indices, SES_EMULACION, true)) {
    // A work folder that could not take the session's scratch files, or a
    // configuration file that could not be read, is no missing file.
    if (!LineaFalloEscritura(fichero_resultado)) {
      const std::string& configuracion = MotivoConfiguracionLineaComandos();
      if (!configuracion.empty()) {
        EscribeLineaEnFichero(fichero_resultado, "[5] %s", configuracion.c_str());
      } else {
        EscribeLineaEnFichero(fichero_resultado, TraduceFormato("[5] Fichero no existe %s"),
                              "Please check files(fileset, config file, ...)");
        // The file is there: the next line says why it was not taken.
        std::string motivo;
        for (const std::string& t : avisos.Textos()) motivo += (motivo.empty() ? "" : "; ") + EnUnaLinea(t);
        if (!motivo.empty()) EscribeLineaEnFichero(fichero_resultado, "%s: %s", perfil.c_str(), motivo.c_str());
      }
    }
    return false;
  }
  TrazaPrintfHora("Fin AbreSesion");
  return true;
}

namespace {

// Why the XML layer wrote no file, a line for each thing it names (each
// value a settings file could not carry). A file that could not be written
// is the status line's reason, and is said there alone.
void EscribeMotivoXML(const char* fichero_resultado) {
  const DOCUMENTOS_XML& d = DocumentosXML();
  if (d.DameEstadoXML == nullptr || d.DameEstadoXML() == 0 || d.TextoEstadoXML == nullptr) return;
  if (!TextoFalloEscritura().empty()) return;
  std::istringstream lineas(d.TextoEstadoXML());
  for (std::string l; std::getline(lineas, l);) EscribeLineaEnFichero(fichero_resultado, "%s", l.c_str());
}

}  // namespace

bool ProcesaComandoFileSet(const char* comando, const char* file_path, const char* fichero_ajustes,
                           const char* fichero_resultado) {
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, AceptaTodos);
  if (lds.empty()) {
    ASERCION_TEXTO(false, "ListLDs_sf.size() > 0");
    return false;
  }
  // The device of the session Inic_ses_cli opened last: a check started
  // from the program's window must not read into a session the user has.
  LOGICAL_DEVICE* p_LD = lds.back();
  CRecEnv& rec = p_LD->rec_env;

  if (EsGetFileSet(comando)) {
    if (!p_LD->con_fileset) {
      EscribeLineaEnFichero(fichero_resultado, TraduceFormato("[5] Perfil %s sin FILESET"), ModeloLinea());
      return false;
    }
    PonValoresPorDefectoLD(p_LD);
    if (!Vacio(fichero_ajustes)) {
      if (!Existe(fichero_ajustes)) {
        EscribeLineaEnFichero(fichero_resultado, TraduceFormato("[5] Fichero %s no existe"), fichero_ajustes);
        return false;
      }
      // Nothing is copied from a file the device would not take whole.
      const bool valido =
          CompruebaFicheroAjustesLote(p_LD, fichero_ajustes, kMascaraFileSet, fichero_resultado, true) == 0;
      rec.Inicializa();
      if (!valido) return false;
      SESION_INT* ses = SesionIntLD(p_LD);
      PAR_EQ* equipo = ses != nullptr ? BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos) : nullptr;
      const DOCUMENTOS_XML& d = DocumentosXML();
      if (d.CreaDocumentoXML == nullptr || d.CreaDocumentoXML(p_LD, equipo, file_path, XML_PLANTILLA, true) != 1) {
        EscribeLineaEnFichero(fichero_resultado, TraduceFormato("[1008] Unreachable write destination file %s"),
                              file_path != nullptr ? file_path : "");
        return false;
      }
      const bool r = d.ExportaFileSetXML != nullptr &&
                     d.ExportaFileSetXML(p_LD, equipo, fichero_ajustes, file_path, fichero_resultado);
      if (!r) EscribeMotivoXML(fichero_resultado);
      if (d.DestruyeDocumentoXML != nullptr) d.DestruyeDocumentoXML(equipo);
      return r;
    }
    // The list goes to no device: it takes every setting of the largest
    // model without a limit report.
    rec.Inicializa();
    rec.AmpliaLimites();
    PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, kMascaraFileSet);
    const bool r = GetDeviceExportaAjustesXML(file_path, XML_PLANTILLA, true, 0, p_LD, 0);
    if (!r) EscribeMotivoXML(fichero_resultado);
    rec.Inicializa();
    return r;
  }

  if (!Existe(file_path)) {
    EscribeLineaEnFichero(fichero_resultado, TraduceFormato("[5] Fichero no existe %s"),
                          file_path != nullptr ? file_path : "");
    return false;
  }
  const int32_t rechazados = CompruebaFicheroAjustesLote(p_LD, file_path, kMascaraFileSet, fichero_resultado, true);
  if (rechazados < 0) {
    rec.Inicializa();
    return false;
  }
  // A refused value fails the command whatever becomes of its line; the
  // related checks still look at the values that passed.
  bool fallo = rechazados > 0;
  if (p_LD->n_validaciones > 0 && p_LD->p_validaciones != nullptr) {
    AlmacenaEnPC(p_LD);
    char mensaje[TAM_MENSAJE_RELACIONADOS] = {};
    for (int32_t k = 0; k < p_LD->n_validaciones; ++k) {
      if (CompruebaAjustesRelacionados(&p_LD->p_validaciones[k], p_LD->p_grp_ajs, mensaje) == 0) {
        EscribeLineaEnFichero(fichero_resultado, "%s", mensaje);
        fallo = true;
      }
    }
  }
  rec.Inicializa();
  BorraTextoEstado();
  return !fallo;
}

bool EjecutaComandoFileSet(const char* /*modelo*/, const char* comando, const char* file_path,
                           const char* fichero_ajustes, const char* /*opcion_r*/, const char* fichero_resultado) {
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  // On a stream the status cannot be put before the lines: they wait for it.
  RetieneResultadoLote(fichero_resultado);
  const bool ok = ProcesaComandoFileSet(comando, file_path, fichero_ajustes, fichero_resultado);
  int lineas = 0;
  if (EsFicheroRegular(fichero_resultado)) CuentaLineasCSV(fichero_resultado, &lineas);
  const char* texto = nullptr;
  // The command succeeded only when its status is "[0] OK": a refused value
  // fails it, and so does any other line it wrote.
  bool bien = false;
  if (EsGetFileSet(comando)) {
    bien = ok;
    texto = ok ? Traduce("[0] OK") : Traduce("[5] Invalid input parameters");
  } else if (comando != nullptr && std::strcmp(comando, "CHECKFILESET") == 0) {
    bien = ok && lineas == 0;
    texto = bien ? Traduce("[0] OK") : Traduce("[10] Invalid P&C Settings file");
  }
  // A file the command could not write (its destination, a work copy) is
  // the reason it failed, not its input.
  const std::string no_escrito = TextoFalloEscritura();
  if (!bien && !no_escrito.empty()) texto = no_escrito.c_str();
  if (texto != nullptr && !PonDelanteEnResultadoLote(fichero_resultado, texto)) {
    if (lineas == 0 || AnadeLineaAlPrincipio(fichero_resultado, texto) != 0) {
      EscribeLineaEnFichero(fichero_resultado, "%s", texto);
    }
  }
  return bien;
}

bool FicheroEntradaLegible(const char* path) {
  if (Vacio(path)) return false;
  // A FIFO is refused at once instead of waited on for a writer, with every
  // other file that is not regular.
  return platform::CanReadRegularFile(path);
}

bool CompruebaFicherosCLI(const char* primero, const char* segundo, std::string* mensaje) {
  std::string texto;
  bool ok = true;
  if (Vacio(primero)) {
    texto = Formato(TraduceFormato("[1008] Unreachable write destination file %s"), "");
    ok = false;
  } else if (!FicheroEntradaLegible(primero)) {
    texto = Formato(TraduceFormato("[1006] Unreachable file %s"), primero);
    ok = false;
  } else if (!Vacio(segundo) && !FicheroEntradaLegible(segundo)) {
    texto = Formato(TraduceFormato("[1006] Unreachable file %s"), segundo);
    ok = false;
  }
  if (!ok && mensaje != nullptr) *mensaje = texto;
  return ok;
}

namespace {

// The line that says where the kept values are.
std::string LineaAnteriorGuardado(const std::string& guardado) {
  return Formato(TraduceFormato("Los valores que el envío sustituye están guardados en %s"), guardado.c_str());
}

// A send that failed: the box, and the line that says why in the result
// file (the reason comes translated).
void FinEnvioFallido(LOGICAL_DEVICE* p_LD, const char* fichero_resultado, const std::string& motivo,
                     bool linea_hecha = false) {
  MensajeBox("%s", "Falla envío ajustes");
  if (!linea_hecha) EscribeLineaEnFichero(fichero_resultado, TraduceFormato("Falla envío ajustes: %s"), motivo.c_str());
  p_LD->rec_env.Inicializa();
  BorraTextoEstado();
}

// A send stopped by its first failure: why, what each table now holds, and
// where the values it replaced were kept.
void FinEnvioDetenido(LOGICAL_DEVICE* p_LD, const char* fichero_resultado, const std::string& guardado) {
  for (const std::string& linea : InformeEnvioTablas(p_LD)) EscribeLineaEnFichero(fichero_resultado, "%s", linea.c_str());
  if (!guardado.empty()) EscribeLineaEnFichero(fichero_resultado, "%s", LineaAnteriorGuardado(guardado).c_str());
  FinEnvioFallido(p_LD, fichero_resultado, "", true);
}

enum class ResultadoEnvioLista { kEnviado, kArrancandoIec, kFallido };

// The request list sent. A refusal while the device's IEC 61850 side starts
// is told apart: the same list goes again later. A failure is reported
// (box, lines, the list emptied).
// A list sent again after an earlier pass (anterior) reports what each
// table holds after both.
ResultadoEnvioLista EnviaLista(LOGICAL_DEVICE* p_LD, const char* fichero_resultado, const std::string& guardado,
                               const ENVIO_TABLAS_AJUSTES* anterior) {
  CRecEnv& rec = p_LD->rec_env;
  EnvioTablasAjustes() = {};
  const bool enviado = GetDeviceEnviaAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(),
                                             rec.recibidos(), nullptr, p_LD->clave_LD, SesionIntLD(p_LD));
  if (anterior != nullptr) SumaPasadaAnterior(*anterior);
  ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  if (envio.fallo == FALLO_ENVIO_TOO && (BitTOOAsdu66(envio.codigo) & kTooArrancandoIec) != 0) {
    return ResultadoEnvioLista::kArrancandoIec;
  }
  if (envio.fallo != FALLO_ENVIO_NINGUNO) {
    FinEnvioDetenido(p_LD, fichero_resultado, guardado);
    return ResultadoEnvioLista::kFallido;
  }
  if (enviado) return ResultadoEnvioLista::kEnviado;
  std::string texto;
  std::string detalle;
  TextoErrorProtocolo(p_LD, texto, detalle);
  if (texto == TEXTO_NO_SACAR) return ResultadoEnvioLista::kEnviado;
  // A later pass that failed before its first table: the tables an earlier
  // pass changed are told all the same.
  const bool cambiadas = std::any_of(envio.tablas.begin(), envio.tablas.end(),
                                     [](const ENVIO_TABLAS_AJUSTES::Tabla& t) { return t.estado != TABLA_SIN_CAMBIO; });
  if (cambiadas) {
    envio.fallo = FALLO_ENVIO_OTRO;
    FinEnvioDetenido(p_LD, fichero_resultado, guardado);
    return ResultadoEnvioLista::kFallido;
  }
  if (!detalle.empty()) texto += (texto.empty() ? "" : ": ") + detalle;
  texto = EnUnaLinea(std::move(texto));
  FinEnvioFallido(p_LD, fichero_resultado, texto.empty() ? Traduce("Error, no se ha completado la tarea") : texto);
  return ResultadoEnvioLista::kFallido;
}

// After a setting that restarts the device, or a send it restarted in: its
// link is reset and, a second at a time, it is waited for until it answers
// without asking for time (DFC clear), at most two minutes; the device is
// taken as communicating whatever came of the wait.
void EsperaReinicioEquipo(LOGICAL_DEVICE* p_LD) {
  p_LD->status_comms = COMMS_MAL;
  SESION_INT* ses = SesionIntLD(p_LD);
  std::string puntos;
  for (int l = 0; l < kSegundosEsperaEquipo; ++l) {
    puntos += '.';
    TextoEstado(-1, -1, Formato(TraduceFormato("%02d Reinicio Rele (espere)%s"), l, puntos.c_str()).c_str());
    ObtenRelojComms().Espera(1000);
    if (ses != nullptr) ses->datos_com.dfc = 0;
    char mensaje[256];
    std::snprintf(mensaje, sizeof mensaje, "%s", kTextoNoSacar);
    if (PosibleComunicar(p_LD, mensaje, sizeof mensaje, true) && (ses == nullptr || ses->datos_com.dfc == 0)) {
      TrazaPrintf("res=true y bit_dfc=false");
      break;
    }
  }
  p_LD->rec_env.Inicializa();
  ASERCION_TEXTO(p_LD->status_comms != COMMS_EMULA, "p_LD->status_comms != COMMS_EMULA");
  if (p_LD->status_comms == COMMS_MAL || p_LD->status_comms == COMMS_CONGELADA) {
    CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, false);
  }
  p_LD->rec_env.Inicializa();
  BorraTextoEstado();
}

}  // namespace

namespace {

// One element of a request list, kept apart from the list.
struct ElementoLista {
  std::string nombre;
  std::vector<uint8_t> valor;
};

ElementoLista CopiaElemento(const CRecEnv& rec, int32_t i) {
  const int32_t tam = std::max(rec.tam_datos()[i], 0);
  return {rec.p_acros()[i], std::vector<uint8_t>(rec.p_datos()[i], rec.p_datos()[i] + tam)};
}

// The request list made anew of the elements kept, each one given.
void RehaceLista(CRecEnv& rec, const std::vector<ElementoLista>& elementos) {
  rec.Inicializa();
  for (const ElementoLista& e : elementos) {
    rec.AnadeElemento(e.nombre.c_str(), static_cast<int32_t>(e.valor.size()), e.valor.data());
  }
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 1, static_cast<std::size_t>(rec.ind_gen()));
}

// Leaves in the request list only what the file gave and the device may
// take: an element the import did not fill holds the list's filling, and a
// 'K' setting is never sent.
void DejaSoloEnviables(LOGICAL_DEVICE* p_LD) {
  CRecEnv& rec = p_LD->rec_env;
  std::vector<ElementoLista> enviables;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const char* nombre = rec.p_acros()[i];
    if (rec.recibidos()[i] != 1) continue;
    int tabla = 0;
    if (EsAjusteNoEnviable(BuscaAjustePorAcronimo(AcronimoDe(nombre, &tabla).c_str(), p_LD->p_grp_ajs))) {
      TrazaPrintf("Ajuste no enviable (K): %s", nombre);
      continue;
    }
    enviables.push_back(CopiaElemento(rec, i));
  }
  RehaceLista(rec, enviables);
}

}  // namespace

namespace {

// The values of one setting's PC copy, every table, with their presence.
struct CopiaPCAjuste {
  NODO_AJUSTE* ajuste = nullptr;
  std::vector<uint8_t> valores;
  uint32_t bits_valor_PC = 0;
};

// The tables whose value a setting's PC copy holds.
int32_t TablasCopiaPC(const NODO_AJUSTE* a) {
  return a->tiene_tablas ? std::min<int32_t>(a->p_LD != nullptr ? a->p_LD->n_tablas : 1, 32) : 1;
}

CopiaPCAjuste GuardaCopiaPC(NODO_AJUSTE* a) {
  CopiaPCAjuste c{a, {}, a->bits_valor_PC};
  const int32_t tam = DameTamElementoAjuste(a);
  const int32_t n = TablasCopiaPC(a);
  for (int32_t t = 0; t < n && tam > 0; ++t) {
    const auto* v = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
    if (v != nullptr) c.valores.insert(c.valores.end(), v, v + tam);
  }
  return c;
}

void RestauraCopiaPC(const CopiaPCAjuste& c) {
  NODO_AJUSTE* a = c.ajuste;
  const int32_t tam = DameTamElementoAjuste(a);
  std::size_t pos = 0;
  const int32_t n = TablasCopiaPC(a);
  for (int32_t t = 0; t < n && tam > 0 && pos + static_cast<std::size_t>(tam) <= c.valores.size(); ++t) {
    auto* v = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
    if (v == nullptr) continue;
    std::memcpy(v, c.valores.data() + pos, static_cast<std::size_t>(tam));
    pos += static_cast<std::size_t>(tam);
  }
  a->bits_valor_PC = c.bits_valor_PC;
  // The device's copy is what the read left (its values and their validity);
  // each table's difference is weighed again against it, which keeps the
  // device's count of differences right.
  for (int32_t t = 0; t < n; ++t) ActualizaDiferenciaAjuste(a, t);
}

// The names the kept values take in a folder: "<name>_anterior.xml", then
// with a number after it up to 1000, then with the date and time (and a
// number when a send of the same second took that one): a folder full of
// earlier files never stops a send.
constexpr int kAnterioresNumerados = 1000;

std::string FechaHoraNombre() {
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  localtime_r(&ahora, &t);
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y%m%d-%H%M%S", &t);
  return texto;
}

// A new empty file for the kept values in one folder, so that no file of
// anybody's is ever written over. A name something already holds (a file, a
// FIFO, a folder, a device, a link) is taken, and the next one is tried;
// nothing is written into it. Empty when the folder takes none: errno set,
// *intentado the last name tried, *del_programa set when that name is one of
// the program's own (a name of its work files, or one in its own folders),
// where nothing of the user's is written.
std::string ReservaFicheroAnterior(const fs::path& carpeta, const std::string& nombre_base, std::string* intentado,
                                   bool* del_programa) {
  const std::string raiz = (carpeta / nombre_base).string();
  *del_programa = false;
  // True with the new file made; false with errno EEXIST when the name is
  // taken, or the folder's reason.
  auto crea = [&](const std::string& nombre) {
    *intentado = nombre;
    std::string propio;
    const int fd = platform::OpenRegularForWriting(nombre, O_EXCL, nullptr, 0666, &propio);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    const int motivo = errno;
    if (!propio.empty()) {
      *del_programa = true;
      errno = motivo;
      return false;
    }
    struct stat st {};
    errno = motivo == EEXIST || ::lstat(nombre.c_str(), &st) == 0 ? EEXIST : motivo;
    return false;
  };
  for (int i = 1; i <= kAnterioresNumerados; ++i) {
    const std::string nombre = i == 1 ? raiz + "_anterior.xml" : raiz + "_anterior_" + std::to_string(i) + ".xml";
    if (crea(nombre)) return nombre;
    if (errno != EEXIST) return {};
  }
  const std::string fechada = raiz + "_anterior_" + FechaHoraNombre();
  constexpr int kMismoSegundo = 1000;
  for (int i = 1; i <= kMismoSegundo; ++i) {
    const std::string nombre = i == 1 ? fechada + ".xml" : fechada + "_" + std::to_string(i) + ".xml";
    if (crea(nombre)) return nombre;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// The longest name of a settings file the work folder's kept file can take
// whole: its longest suffix ("_anterior_<date>-<time>_1000.xml") still fits.
std::string RaizCorta(std::string raiz) {
  constexpr std::size_t kSufijo = 40;
  constexpr std::size_t kMaximo = NAME_MAX - kSufijo;
  if (raiz.size() <= kMaximo) return raiz;
  std::size_t corte = kMaximo;
  // Never inside a character of several octets.
  while (corte > 0 && (static_cast<unsigned char>(raiz[corte]) & 0xC0) == 0x80) --corte;
  raiz.resize(corte);
  return raiz;
}

// The line that names the folder the kept values went to, when the settings
// file's folder did not take them.
std::string LineaAnteriorEnTrabajo(const std::string& motivo_junto, const std::string& destino) {
  return Formato(TraduceFormato("No se pueden guardar junto al fichero de ajustes los valores que el envío "
                                "sustituye (%s): se guardan en %s"),
                 motivo_junto.c_str(), destino.c_str());
}

// The kept values written in one folder: the file's name, empty when the
// folder could not take it (*motivo says why).
std::string EscribeAnteriorEn(LOGICAL_DEVICE* p_LD, const fs::path& carpeta, const std::string& nombre_base,
                              std::string* motivo) {
  std::string intentado;
  bool del_programa = false;
  const std::string destino = ReservaFicheroAnterior(carpeta, nombre_base, &intentado, &del_programa);
  const int error_reserva = errno;
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  if (!destino.empty() && GetDeviceExportaAjustesXML(destino.c_str(), XML_PLANTILLA, true, 0, p_LD, 0, true)) {
    return destino;
  }
  *motivo = TextoFalloEscritura();
  if (motivo->empty()) {
    const std::string nombre = destino.empty() ? intentado : destino;
    const std::string razon = del_programa ? std::string(Traduce("es un nombre de los ficheros del propio programa"))
                                           : MotivoFalloEscritura(destino.empty() ? error_reserva : EIO);
    *motivo = Formato(TraduceFormato("[1008] No se puede escribir el fichero %s: %s"), nombre.c_str(), razon.c_str());
  }
  if (!destino.empty()) ::unlink(destino.c_str());
  return {};
}

// The program's own work folder.
fs::path CarpetaTrabajoPrograma() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return fs::path(cfg != nullptr && !Vacio(cfg->GetPathTmp()) ? std::string(cfg->GetPathTmp()) : DirectorioTrabajo());
}

// A value the device gave as octets, and as a number for a real setting.
std::string TextoValorEquipo(const NODO_AJUSTE* a, const uint8_t* valor, int32_t tam) {
  std::string texto;
  for (int32_t i = 0; valor != nullptr && i < tam && i < 64; ++i) {
    texto += Formato(i == 0 ? "%02x" : " %02x", valor[i]);
  }
  const bool real = a->tipo_aj == DFLOAT || a->tipo_aj == DFLOAT_CON_FAC || a->tipo_aj == DFACTOR_DE_FLOAT ||
                    a->tipo_aj == DFLOAT_CON_UNIDBIT || a->tipo_aj == DFLOAT_CON_UNID3FASES;
  if (real && valor != nullptr && tam == 4) texto += Formato(" = %g", static_cast<double>(LeeRealAjuste(valor)));
  return texto;
}

// A text whose slot holds more after its first NUL: "AB\0CD".
bool TextoSigueTrasNulo(const uint8_t* valor, int32_t tam) {
  if (valor == nullptr || tam <= 0) return false;
  const auto* fin = valor + tam;
  const auto* nulo = std::find(valor, fin, uint8_t{0});
  return nulo != fin && std::any_of(nulo, fin, [](uint8_t c) { return c != 0; });
}

// The settings the fileSet file writes in the same element as this one:
// the setting itself, or every member of its multi-signal list.
std::vector<NODO_AJUSTE*> AjustesDelMismoIntId(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, std::string* codigo) {
  std::vector<NODO_AJUSTE*> ajustes{a};
  codigo->clear();
  if (p_LD->p_fileset == nullptr) return ajustes;
  auto campo = [](const char* c, std::size_t tam) { return std::string(c, strnlen(c, tam)); };
  for (int32_t i = 0; i < p_LD->n_fileset && codigo->empty(); ++i) {
    const ENTRADA_FILESET& e = p_LD->p_fileset[i];
    if (campo(e.acro_ajuste, sizeof e.acro_ajuste) == a->acro_aju) *codigo = campo(e.codigo, sizeof e.codigo);
  }
  for (int32_t i = 0; i < p_LD->n_fileset && !codigo->empty(); ++i) {
    const ENTRADA_FILESET& e = p_LD->p_fileset[i];
    if (campo(e.codigo, sizeof e.codigo) != *codigo) continue;
    NODO_AJUSTE* otro = BuscaAjustePorAcronimo(campo(e.acro_ajuste, sizeof e.acro_ajuste).c_str(), p_LD->p_grp_ajs);
    if (otro != nullptr && std::find(ajustes.begin(), ajustes.end(), otro) == ajustes.end()) ajustes.push_back(otro);
  }
  return ajustes;
}

// The longest name a kept file takes after the root of its name:
// "_anterior_<date>-<time>_1000.xml".
constexpr std::size_t kSufijoAnterior = 40;

// The bytes of the lines a send can still write once the kept values are
// in a new file, up to the check before the send: the line that names the
// program's work folder, or the one that names the file beside the settings
// file, whichever is longer.
std::size_t LineasTrasGuardarAnteriores(const char* junto_a) {
  const fs::path fichero(junto_a);
  const std::string relleno(kSufijoAnterior, 'x');
  const std::string junto = (fichero.parent_path() / fichero.stem()).string() + relleno;
  const std::string motivo = Formato(TraduceFormato("[1008] No se puede escribir el fichero %s: %s"), junto.c_str(),
                                     std::string(kTamLineaMotivo, 'x').c_str());
  // The longer of the names the work folder may give it.
  const std::string trabajo =
      (CarpetaTrabajoPrograma() / RaizCorta("ajustes_" + fichero.stem().string())).string() + relleno;
  return std::max(TamLineaResultado(LineaAnteriorEnTrabajo(motivo, trabajo)),
                  TamLineaResultado(LineaAnteriorGuardado(junto)));
}

// The bytes of the lines a send can still write once it has begun: why it
// stopped and a line a table (each under 200 bytes), where the values it
// replaces are kept, those it does not keep, and its status.
std::size_t LineasTrasEnvio(const LOGICAL_DEVICE* p_LD, const std::string& guardado, const std::string& no_guardados) {
  constexpr std::size_t kLineaTabla = 200;
  const std::size_t tablas = static_cast<std::size_t>(std::clamp<int32_t>(p_LD->n_tablas, 1, 32)) + 1;
  return kTamLineaMotivo + tablas * kLineaTabla + TamLineaResultado(LineaAnteriorGuardado(guardado)) +
         (no_guardados.empty() ? 0 : TamLineaResultado(no_guardados)) + kTamLineaMotivo;
}

// Before anything is sent: the device's values of every setting the list
// will change, in every table, read from it and kept as a fileSet file,
// which one SENDSETTINGS puts back; beside the settings file, or in the
// program's work folder when that folder cannot take it (a line says so).
// A value the profile does not accept (nor the program would send back)
// leaves its setting out of the file, with a line that says which and why.
// The PC copies and the list are as they were afterwards. False (with its
// line) only when the device's values could not be read at all, or a table
// of them was lost to the line (silence, spoiled answers, the device's
// restarts: what its last asking met is the reason), or no folder could
// take the file: then nothing may be sent. *sin_guardar names each value
// left out, as its line does; *lugar_dicho tells that a line named the file,
// kept in the work folder.
bool GuardaValoresAnteriores(LOGICAL_DEVICE* p_LD, const char* junto_a, MascaraTablas mascara,
                             const char* fichero_resultado, std::string* guardado,
                             std::vector<std::string>* sin_guardar, bool* lugar_dicho) {
  *lugar_dicho = false;
  CRecEnv& rec = p_LD->rec_env;
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  std::vector<ElementoLista> envio;
  std::vector<CopiaPCAjuste> copias;
  std::vector<NODO_AJUSTE*> marcados;
  MarcaSeleccionAjustes(p_LD, nullptr, true);
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    envio.push_back(CopiaElemento(rec, i));
    int tabla = 0;
    const std::string acro = AcronimoDe(rec.p_acros()[i], &tabla);
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), raiz);
    if (a == nullptr || a->seleccionado) continue;
    bool reinicio = false;
    MarcaAjustePorAcronimo(raiz, acro.c_str(), 0, 1, &reinicio);
    copias.push_back(GuardaCopiaPC(a));
    marcados.push_back(a);
  }
  auto restaura = [&]() {
    for (const CopiaPCAjuste& c : copias) RestauraCopiaPC(c);
    for (NODO_AJUSTE* a : marcados) a->seleccionado = true;
    RehaceLista(rec, envio);
  };

  rec.Inicializa();
  PreparaPedirAjustes(raiz, &rec, mascara);
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
  LecturaAjustes() = {};
  // A table lost to the line sends nothing: the read ends there.
  LecturaAjustes().hasta_tabla_perdida = true;
  const bool leido = rec.ind_gen() > 0 && GetDeviceLeerValorAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(),
                                                                    rec.tam_datos(), rec.recibidos(), p_LD->clave_LD,
                                                                    SesionIntLD(p_LD));
  bool alguno = false;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) alguno = alguno || rec.recibidos()[i] == 1;
  // A table the line lost (every asking of it): the device holds values
  // there that nothing would put back, and nothing is sent. Only the lost
  // tables are named (the read ended at the first), whose reason is the
  // run's.
  uint16_t perdida_en_linea = ERR_ENLACE_OK;
  auto fallo_de = [&](int32_t i, NODO_AJUSTE* a, int tabla) -> uint16_t {
    const int lista = a->tiene_tablas ? tabla + 1 : 0;
    return rec.recibidos()[i] == 1 || lista < 0 || lista > 255 ? ERR_ENLACE_OK : LecturaAjustes().fallo_enlace[lista];
  };
  for (int32_t i = 0; i < rec.ind_gen() && perdida_en_linea == ERR_ENLACE_OK; ++i) {
    int tabla = 0;
    const std::string acro = AcronimoDe(rec.p_acros()[i], &tabla);
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), raiz);
    if (a != nullptr && TablaPerdidaEnLinea(fallo_de(i, a, tabla))) perdida_en_linea = fallo_de(i, a, tabla);
  }
  // Nothing came, and no table's asking says why: the link is down, and
  // the send would fail as well. A device that refused every table
  // answered: each is named as any refused table is, and the send goes.
  const auto& rechazadas = LecturaAjustes().rechazada;
  const bool rechazo = std::any_of(std::begin(rechazadas), std::end(rechazadas), [](uint8_t r) { return r != 0; });
  if (!leido && !alguno && perdida_en_linea == ERR_ENLACE_OK && !rechazo) {
    std::string texto;
    std::string detalle;
    TextoErrorProtocolo(p_LD, texto, detalle);
    if (texto == TEXTO_NO_SACAR) texto.clear();
    if (!detalle.empty()) texto += (texto.empty() ? "" : ": ") + detalle;
    texto = EnUnaLinea(std::move(texto));
    std::string motivo = Traduce("no se pudieron leer del equipo");
    if (!texto.empty()) motivo += " (" + texto + ")";
    EscribeLineaEnFichero(fichero_resultado, TraduceFormato("No se pueden guardar los valores que el envío sustituye: %s"),
                          motivo.c_str());
    restaura();
    return false;
  }
  // The file holds what the device gave and nothing else: a table the read
  // did not fill is no table of the file (the PC copies held the values to
  // send; they are put back afterwards).
  for (NODO_AJUSTE* a : marcados) a->bits_valor_PC = 0;
  // A value the PC copy would not hold as the device has it (one it refuses
  // becomes the default there), or the file would not give back as it is
  // (one the file check refuses, or reads as another), would not put the
  // device back: that table of a setting stays out of the file, and its
  // other tables go in. A list of several settings in one element (a
  // multi-signal list) goes whole or not at all: a list with a member left
  // out would give the next member's signal to it. Each value left out is
  // named once, on the lines and in *sin_guardar.
  const auto de_vuelta = DocumentosXML().ValorDeVueltaFileSet;
  std::vector<NODO_AJUSTE*> fuera;
  auto nombre_de = [&](const NODO_AJUSTE* m, int32_t t) {
    const std::string acro(m->acro_aju, strnlen(m->acro_aju, sizeof m->acro_aju));
    return m->tiene_tablas ? Formato(TraduceFormato("%s, tabla %d"), acro.c_str(), t + 1) : acro;
  };
  auto anota = [&](const std::string& nombre) {
    if (std::find(sin_guardar->begin(), sin_guardar->end(), nombre) == sin_guardar->end()) {
      sin_guardar->push_back(nombre);
    }
  };
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    int tabla = 0;
    const std::string acro = AcronimoDe(rec.p_acros()[i], &tabla);
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), raiz);
    if (a == nullptr) continue;
    const bool recibido = rec.recibidos()[i] == 1;
    if (perdida_en_linea != ERR_ENLACE_OK && !TablaPerdidaEnLinea(fallo_de(i, a, tabla))) continue;
    const std::string nombre = nombre_de(a, tabla);
    // What the device holds: the octets the read noted where their local
    // form holds them otherwise (a BOL octet 02 read as 1, which the file
    // would give back as 01).
    const auto otro_equipo = LecturaAjustes().no_conservados.find(rec.p_acros()[i]);
    const bool conservado = otro_equipo == LecturaAjustes().no_conservados.end();
    const std::string valor =
        conservado ? TextoValorEquipo(a, rec.p_datos()[i], rec.tam_datos()[i])
                   : TextoValorEquipo(a, otro_equipo->second.data(), static_cast<int32_t>(otro_equipo->second.size()));
    if (recibido && conservado &&
        AlmacenaValorAjuste(a, true, rec.tam_datos()[i], tabla, rec.p_datos()[i], LOCAL) ==
            ResultadoAlmacena::Valido &&
        de_vuelta != nullptr && de_vuelta(p_LD, a, tabla, rec.p_datos()[i], rec.tam_datos()[i])) {
      // A text ends at its first NUL: what the device holds after it goes
      // back as zeros.
      const bool texto = a->tipo_aj == DOS8XASCII || a->tipo_aj == DDIR_IP_ASCII;
      if (texto && TextoSigueTrasNulo(rec.p_datos()[i], rec.tam_datos()[i])) {
        EscribeLineaEnFichero(
            fichero_resultado,
            TraduceFormato("No se guarda entero %s: el texto del equipo sigue tras un carácter nulo (%s); se guarda "
                           "hasta él"),
            nombre.c_str(), valor.c_str());
        anota(nombre);
      }
      continue;
    }
    std::string codigo;
    const std::vector<NODO_AJUSTE*> mismos = AjustesDelMismoIntId(p_LD, a, &codigo);
    // A table the link lost says the link's reason; one the device did not
    // give, the device's.
    const int lista = a->tiene_tablas ? tabla + 1 : 0;
    const std::string enlace = recibido || lista < 0 || lista > 255
                                   ? std::string()
                                   : MotivoFalloEnlace(LecturaAjustes().fallo_enlace[lista]);
    std::string linea =
        recibido ? Formato(TraduceFormato("No se guarda %s: el equipo tiene un valor que el perfil no admite (%s)"),
                           nombre.c_str(), valor.c_str())
        : !enlace.empty() ? Formato(TraduceFormato("No se guarda %s: %s"), nombre.c_str(), enlace.c_str())
                          : Formato(TraduceFormato("No se guarda %s: el equipo no dio su valor"), nombre.c_str());
    anota(nombre);
    if (mismos.size() > 1) {
      // Unmarked, the writer leaves the whole list out (they are marked
      // again after); every other value of it is named too.
      std::string otros;
      for (NODO_AJUSTE* m : mismos) {
        const int32_t n = m->tiene_tablas ? TablasCopiaPC(m) : 1;
        for (int32_t t = 0; t < n; ++t) {
          const std::string otro = nombre_de(m, t);
          if (otro == nombre) continue;
          otros += (otros.empty() ? "" : "; ") + otro;
          anota(otro);
        }
        m->seleccionado = false;
        fuera.push_back(m);
      }
      linea += Formato(TraduceFormato("; el intId %s queda fuera del fichero con el resto de su lista (%s)"),
                       codigo.c_str(), otros.c_str());
    } else if (a->tiene_tablas) {
      // Its other tables go in: without a value in the PC copy, this one
      // does not.
      if (tabla >= 0 && tabla < 32) a->bits_valor_PC &= ~(1u << tabla);
    } else {
      if (!codigo.empty()) linea += Formato(TraduceFormato("; el intId %s queda fuera del fichero"), codigo.c_str());
      a->seleccionado = false;
      fuera.push_back(a);
    }
    EscribeLineaEnFichero(fichero_resultado, "%s", linea.c_str());
  }
  if (perdida_en_linea != ERR_ENLACE_OK) {
    EscribeLineaEnFichero(fichero_resultado, TraduceFormato("No se pueden guardar los valores que el envío sustituye: %s"),
                          MotivoFalloEnlace(perdida_en_linea).c_str());
    restaura();
    return false;
  }
  // A setting none of whose tables could be kept is left out whole.
  for (NODO_AJUSTE* a : marcados) {
    const uint32_t tablas = TablasCopiaPC(a) >= 32 ? ~0u : (1u << TablasCopiaPC(a)) - 1;
    if (a->tiene_tablas && (a->bits_valor_PC & tablas) == 0 && a->seleccionado) {
      a->seleccionado = false;
      fuera.push_back(a);
    }
  }
  const bool queda = std::any_of(marcados.begin(), marcados.end(), [&](NODO_AJUSTE* a) {
    return std::find(fuera.begin(), fuera.end(), a) == fuera.end();
  });
  if (!queda) {
    restaura();
    return true;
  }

  // Beside the settings file; where that folder takes no new file (read
  // only, full, a name too long), in the program's work folder.
  const fs::path fichero(junto_a);
  std::string motivo_junto;
  std::string destino = EscribeAnteriorEn(p_LD, fichero.parent_path(), fichero.stem().string(), &motivo_junto);
  std::string motivo_trabajo;
  // A result that lost a line lets no folder take the file: the reason is
  // said once.
  if (destino.empty() && ResultadoLoteAdmiteCambios(LineasTrasGuardarAnteriores(junto_a))) {
    const fs::path trabajo = CarpetaTrabajoPrograma();
    std::error_code ec;
    const bool misma = fs::equivalent(trabajo, fichero.parent_path().empty() ? fs::path(".") : fichero.parent_path(), ec);
    // A settings file named as the program's work files are ("trabajo*.xml")
    // gives its kept values another name there.
    std::string raiz = RaizCorta(fichero.stem().string());
    if (platform::IsKeptName((trabajo / (raiz + "_anterior.xml")).string())) raiz = RaizCorta("ajustes_" + raiz);
    if (!trabajo.empty() && (!misma || raiz != fichero.stem().string())) {
      platform::MakeFolders(trabajo.string());
      destino = EscribeAnteriorEn(p_LD, trabajo, raiz, &motivo_trabajo);
    }
    if (!destino.empty()) {
      EscribeLineaEnFichero(fichero_resultado, "%s", LineaAnteriorEnTrabajo(motivo_junto, destino).c_str());
      *lugar_dicho = true;
    }
  }
  restaura();
  if (destino.empty()) {
    std::string texto = motivo_junto;
    if (!motivo_trabajo.empty()) texto += "; " + motivo_trabajo;
    EscribeLineaEnFichero(fichero_resultado, TraduceFormato("No se pueden guardar los valores que el envío sustituye: %s"),
                          texto.c_str());
    return false;
  }
  TrazaPrintf("Valores anteriores guardados en %s", destino.c_str());
  *guardado = destino;
  return true;
}

}  // namespace

bool ImportaYEnviaAjustes(LOGICAL_DEVICE* p_LD, const char* fichero, const char* fichero_resultado,
                          const char* junto_a) {
  if (p_LD == nullptr) return false;
  const MascaraTablas mascara =
      (p_LD->tipo_equipo == TIPO_XUM ? MascaraTablas{0x3} : kMascaraFileSet) | (MascaraTablas{1} << 32);
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  CRecEnv& rec = p_LD->rec_env;

  // The lines name the file the user gave, never a private copy of it; its
  // name decides what kind of file it is.
  const char* nombre = Vacio(junto_a) ? fichero : junto_a;
  if (!Existe(fichero)) {
    const std::string falta = Formato(TraduceFormato("Falta fichero ajustes %s"), nombre != nullptr ? nombre : "");
    MensajeBox("%s", falta.c_str());
    EscribeLineaEnFichero(fichero_resultado, "%s", falta.c_str());
    return false;
  }
  // Only an XML settings file can be imported; sending a list that nothing
  // filled would send the list's filling as values.
  if (TipoFicheroPorExtension(nombre) != CodigoExtensionExport("xml")) {
    ASERCION_TEXTO(false, "tipo_imp == TIPO_XML");
    EscribeLineaEnFichero(fichero_resultado, "%s", Traduce("[19] Invalid file format"));
    rec.Inicializa();
    return false;
  }

  // The file goes whole or not at all: any fault it has (a value refused,
  // a table the device lacks, a table given twice, an unknown identifier)
  // is told, one line each, and nothing is sent.
  TextoEstado(-1, -1, Traduce("Importando ajustes"));
  const int32_t rechazados = CompruebaFicheroAjustesLote(p_LD, fichero, mascara, fichero_resultado, false);
  BorraTextoEstado();
  if (rechazados != 0) {
    // A file that could not be read at all is the send's failure too.
    if (rechazados < 0) MensajeBox("%s", "Falla envío ajustes");
    rec.Inicializa();
    return false;
  }

  MarcaSeleccionAjustes(p_LD, nullptr, true);
  bool reinicia = false;
  ParaCadaElemento(rec, true, [&](const char* acro, int tabla, bool recibido, int32_t tam, const uint8_t* valor) {
    // A 'K' setting is not sent, so it restarts nothing.
    bool reinicia_este = false;
    if (!MarcaAjustePorAcronimo(raiz, acro, 0, 1, &reinicia_este)) return false;
    if (reinicia_este && !EsAjusteNoEnviable(BuscaAjustePorAcronimo(acro, raiz))) reinicia = true;
    return AlmacenaValorRecibidoAjuste(raiz, recibido, tam, acro, tabla, valor, LOCAL);
  });

  rec.Inicializa();
  PreparaPedirAjustes(raiz, &rec, mascara);
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
  if (rec.ind_gen() == 0 || !GetDeviceImportaAjustesXML(fichero, p_LD)) {
    FinEnvioFallido(p_LD, fichero_resultado, Traduce("Ningún ajuste cumple las condiciones de importación"));
    return false;
  }
  // The marked settings were listed in every table: the tables the file did
  // not fill would go out as the list's filling.
  DejaSoloEnviables(p_LD);
  if (rec.ind_gen() == 0) {
    FinEnvioFallido(p_LD, fichero_resultado, Traduce("Ningún ajuste cumple las condiciones de importación"));
    return false;
  }
  // Nothing is kept nor sent that the result file could not tell.
  if (!ResultadoLoteAdmiteCambios(LineasTrasGuardarAnteriores(nombre))) {
    FinEnvioFallido(p_LD, fichero_resultado, "", true);
    return false;
  }
  // The device's values this send replaces are kept first: a send that
  // stops half-way can be undone.
  std::string guardado;
  std::vector<std::string> sin_guardar;
  bool lugar_dicho = false;
  if (!GuardaValoresAnteriores(p_LD, nombre, mascara, fichero_resultado, &guardado, &sin_guardar, &lugar_dicho)) {
    FinEnvioFallido(p_LD, fichero_resultado, "", true);
    return false;
  }
  // Whatever becomes of the send, its last lines say which of the values it
  // replaces no file keeps: a caller reading only the end learns it too. A
  // send that went says where the kept values are when their name is not
  // the one the caller looks for beside the settings file, nor told before.
  std::string no_guardados;
  if (!sin_guardar.empty()) {
    std::string nombres;
    for (const std::string& n : sin_guardar) nombres += (nombres.empty() ? "" : "; ") + n;
    no_guardados =
        Formato(TraduceFormato("No se guardan todos los valores que el envío sustituye; faltan: %s"), nombres.c_str());
  }
  const fs::path junto(nombre);
  const bool nombre_esperado = guardado.empty() || lugar_dicho ||
                               guardado == (junto.parent_path() / junto.stem()).string() + "_anterior.xml";
  auto termina = [&](bool enviado) {
    if (!no_guardados.empty()) EscribeLineaEnFichero(fichero_resultado, "%s", no_guardados.c_str());
    if (enviado && !nombre_esperado) {
      EscribeLineaEnFichero(fichero_resultado, "%s", LineaAnteriorGuardado(guardado).c_str());
    }
    return enviado;
  };
  const std::size_t tras_envio = LineasTrasEnvio(p_LD, guardado, no_guardados);
  // A result that lost a line meanwhile (a value not kept) stops the send
  // before it starts.
  if (!ResultadoLoteAdmiteCambios(tras_envio)) {
    FinEnvioFallido(p_LD, fichero_resultado, "", true);
    return termina(false);
  }
  p_LD->hay_ajustes_nuevos = true;
  for (int32_t t = 0; t < std::min<int32_t>(p_LD->n_tablas, 32); ++t) AplicaCondicionesPorTabla(p_LD, t);

  // The send stops at its first failure, but for a device whose IEC 61850
  // side is starting: the same list goes again a few seconds later, for at
  // most the wait of a restart.
  Mask_TOO_asdu66() = 0;
  CIN_cambio_ajustes() = 0;
  // A run stopped from here on says the device may hold part of the send.
  NotaEquipoLote(EquipoLote::kCambiando, guardado);
  ResultadoEnvioLista r = EnviaLista(p_LD, fichero_resultado, guardado, nullptr);
  int segundos = 0;
  std::string puntos;
  while (r == ResultadoEnvioLista::kArrancandoIec) {
    // What the passes so far left in each table.
    const ENVIO_TABLAS_AJUSTES hasta_ahora = EnvioTablasAjustes();
    if (segundos >= kSegundosEsperaEquipo) {
      FinEnvioDetenido(p_LD, fichero_resultado, guardado);
      return termina(false);
    }
    for (int s = 0; s < kSegundosEntreReenvios; ++s) {
      puntos += '.';
      TextoEstado(-1, -1, Formato(TraduceFormato("%02d Arrancando IEC (espere)%s"), segundos, puntos.c_str()).c_str());
      ObtenRelojComms().Espera(1000);
      ++segundos;
    }
    // Each pass goes only while the result can still tell what it did.
    if (!ResultadoLoteAdmiteCambios(tras_envio)) {
      FinEnvioDetenido(p_LD, fichero_resultado, guardado);
      return termina(false);
    }
    Mask_TOO_asdu66() = 0;
    CIN_cambio_ajustes() = 0;
    r = EnviaLista(p_LD, fichero_resultado, guardado, &hasta_ahora);
  }
  if (r != ResultadoEnvioLista::kEnviado) return termina(false);

  rec.Inicializa();
  BorraTextoEstado();
  if (reinicia) EsperaReinicioEquipo(p_LD);
  return termina(true);
}

// SENDCONF's compiled configuration, "<the file's name>.cmp" in the work folder.
const platform::WorkFileName kCompilado("*.cmp");

std::string CompiladoEnvioCLI(const char* fichero) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string tmp = cfg != nullptr ? cfg->GetPathTmp() : DirectorioTrabajo();
  return Formato("%s%s.cmp", tmp.c_str(), fs::path(fichero != nullptr ? fichero : "").filename().string().c_str());
}

bool EnviaConfiguracionCLI(LOGICAL_DEVICE* p_LD, const char* fichero, const char* fichero_resultado) {
  if (p_LD == nullptr || Vacio(fichero)) return false;
  const std::string compilado = CompiladoEnvioCLI(fichero);
  std::string identificador;
  std::string version;
  std::string numero;
  // A damaged file, or one made for another device, never reaches the
  // device: its line says why and nothing is sent.
  std::string motivo;
  if (!LeeCompactoParaEquipo(p_LD, fichero, identificador, version, numero, compilado.c_str(), &motivo)) {
    TrazaPrintf("%s", motivo.c_str());
    EscribeLineaEnFichero(fichero_resultado, "%s", motivo.c_str());
    return false;
  }
  std::snprintf(p_LD->path_cfp_cpt_nuevo, sizeof p_LD->path_cfp_cpt_nuevo, "%s", fichero);
  std::snprintf(p_LD->path_cfp_compilado, sizeof p_LD->path_cfp_compilado, "%s", compilado.c_str());
  std::snprintf(p_LD->config_nueva.version, sizeof p_LD->config_nueva.version, "%s", version.c_str());
  std::snprintf(p_LD->config_nueva.checksum, sizeof p_LD->config_nueva.checksum, "%s", numero.c_str());
  // Nothing is sent that the result file could not tell: the link's line
  // and the status.
  if (!ResultadoLoteAdmiteCambios(2 * kTamLineaMotivo)) return false;
  FalloEnvioConfiguracion() = {};
  NotaEquipoLote(EquipoLote::kCambiando);
  if (EnviarConfiguracion(p_LD, p_LD->p_ses)) return true;
  // What the link did, before the command's own line.
  const FALLO_ENVIO_CONFIGURACION fallo = FalloEnvioConfiguracion();
  const std::string motivo_enlace = MotivoFalloEnlace(fallo.error);
  if (!motivo_enlace.empty()) {
    EscribeLineaEnFichero(fichero_resultado,
                          fallo.puede_tenerla
                              ? TraduceFormato("Falla envío configuración: %s; el equipo puede tener la configuración nueva")
                              : TraduceFormato("Falla envío configuración: %s"),
                          motivo_enlace.c_str());
  } else if (fallo.too != 0) {
    // A file refused: the text the window gives its code.
    const uint8_t codigo = static_cast<uint8_t>(fallo.too);
    const std::string motivo = fallo.too == 203 || fallo.too == 207 ? std::string(Traduce("Acceso denegado"))
                                                                    : TextoErrorRespuestaCP30(&codigo, 1);
    EscribeLineaEnFichero(fichero_resultado, TraduceFormato("El equipo rechazó la configuración: %s (TOO=%d)"),
                          motivo.c_str(), fallo.too);
  } else if (fallo.cin != 0) {
    EscribeLineaEnFichero(fichero_resultado,
                          TraduceFormato("El equipo rechazó la orden de cambio de configuración: CIN=%02XH"),
                          fallo.cin & 0xFF);
  }
  // A device that restarted in the middle of the send lost its frame count:
  // waited for once the result says why the send failed.
  if (fallo.error == ERRREINICIO) EsperaReinicioEquipo(p_LD);
  return false;
}

namespace {

// How GETMEAS reads one entry of its list: the elements the device is asked
// for (a phasor state is given as its two parts, each a signed 16-bit number,
// as the device names them) and the kind that reads their value right.
struct LecturaMedida {
  std::vector<std::string> elementos;
  int32_t tam = 0;               // the size asked for each element
  int32_t tipo_correcto = -1;    // -1: no kind of the file reads it
  bool fecha = false;            // a date (16 bytes as a state): none does
  bool partes_fasor = false;     // signed 16-bit parts, printed with their sign
  bool desconocida = false;      // the device's profile has no such element
  bool orden = false;            // an order of the device, which is given, never read
  int32_t tam_equipo = -1;       // outside the status tree: the size a read gives
};

int32_t TamTipoMedida(int32_t tipo) {
  switch (tipo) {
    case MEDIDA_BYTE:
      return 1;
    case MEDIDA_FLOAT:
    case MEDIDA_ENTERO:
      return 4;
    default:
      ASERCION_TEXTO(false, "false");
      return 0;
  }
}

// The kind whose size and form are those of what the device gives for a
// state of that status type: a bit, a float, or a 32-bit integer (the
// seconds of a date of a maximum among them). A phasor is read as its two
// parts, signed 16-bit integers; a date takes 16 bytes, which no kind holds.
int32_t TipoMedidaEstado(int32_t tipo_est) {
  switch (tipo_est) {
    case EBIT_BMP:
    case EBIT_TEXTO:
      return MEDIDA_BYTE;
    case EFLOAT:
    case EFLOAT_ANG360:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      return MEDIDA_FLOAT;
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
    case EFECHA_HORA_MAXIM:
    case EFLOAT_ANG_RE_IM:
      return MEDIDA_ENTERO;
    default:
      return -1;
  }
}

// The kind that reads an element outside the status tree, from the local
// form of its value in the device's protocol profile; -1 for none.
int32_t TipoMedidaLocal(int32_t id_tipo_local) {
  switch (id_tipo_local) {
    case ID_BIT:
    case ID_BOL:
    case ID_UI8:
      return MEDIDA_BYTE;
    case ID_FLOAT:
    case ID_R32IEEESTD754:
      return MEDIDA_FLOAT;
    case ID_INT:
    case ID_UIT:
    case ID_UI32:
    case ID_UI16:
    case ID_SI16:
    case ID_INT16:
      return MEDIDA_ENTERO;
    default:
      return -1;
  }
}

bool EsFechaLocal(int32_t id_tipo_local) {
  return id_tipo_local == ID_HORA || id_tipo_local == ID_HORA24 || id_tipo_local == ID_CP24HMS ||
         id_tipo_local == ID_CP56TIME2A;
}

LecturaMedida PlanMedida(LOGICAL_DEVICE* p_LD, const char* nombre, int32_t tipo,
                         const std::vector<NODO_ESTADO*>& estados) {
  LecturaMedida l;
  l.tipo_correcto = tipo;
  l.tam = TamTipoMedida(tipo);
  const NODO_ESTADO* e = BuscaEstadoPorAcronimo(nombre, p_LD->p_grp_est);
  if (e != nullptr) {
    l.tipo_correcto = TipoMedidaEstado(e->tipo_est);
    l.fecha = e->tipo_est == EFECHA_HORA;
    const ADIC_EFLOATANGREIM* f = e->tipo_est == EFLOAT_ANG_RE_IM ? e->inf_adic.p_adic_EFloatAngReIm : nullptr;
    if (f != nullptr) {
      l.elementos = {std::string(f->acro_re, strnlen(f->acro_re, sizeof f->acro_re)),
                     std::string(f->acro_im, strnlen(f->acro_im, sizeof f->acro_im))};
      l.tam = 2;
      l.partes_fasor = true;
      return l;
    }
    l.elementos = {nombre};
    return l;
  }
  l.elementos = {nombre};
  // A part of a phasor named alone is one of its signed 16-bit numbers.
  for (const NODO_ESTADO* s : estados) {
    const ADIC_EFLOATANGREIM* f = s->tipo_est == EFLOAT_ANG_RE_IM ? s->inf_adic.p_adic_EFloatAngReIm : nullptr;
    if (f == nullptr) continue;
    if (std::strncmp(f->acro_re, nombre, sizeof f->acro_re) == 0 ||
        std::strncmp(f->acro_im, nombre, sizeof f->acro_im) == 0) {
      l.tipo_correcto = MEDIDA_ENTERO;
      l.tam = 2;
      l.partes_fasor = true;
      return l;
    }
  }
  // An order is sent to the device; nothing of it can be read.
  int32_t tipo_accion = 0;
  if (p_LD->p_grp_acs != nullptr && BuscaElemAgrAcc(nombre, p_LD->p_grp_acs, &tipo_accion, 0) != nullptr &&
      tipo_accion == D_ACCION) {
    l.orden = true;
    return l;
  }
  // On a live device any other element is what its protocol profile says:
  // the read hands over its value in the local form, of that size. (A
  // simulated device answers from the status tree alone.)
  SESION_INT* ses = SesionIntLD(p_LD);
  if (ses == nullptr || ses->tipo != SES_PROCOME30) return l;
  DESC_AJUSTE_P30 desc{};
  if (!GetDeviceTipoDatoAjuste(&desc, nombre, p_LD->clave_LD, ses)) {
    l.desconocida = true;
    return l;
  }
  l.fecha = EsFechaLocal(desc.IDTipoDatoLocal);
  l.tipo_correcto = TipoMedidaLocal(desc.IDTipoDatoLocal);
  l.tam_equipo = desc.tamanio_local;
  return l;
}

}  // namespace

bool PedirMedidasCLI(LOGICAL_DEVICE* p_LD, const MEDIDA_CLI* medidas, int32_t n_medidas,
                     const char* fichero_resultado) {
  // An empty list would read nothing and still succeed.
  if (p_LD == nullptr || medidas == nullptr || n_medidas <= 0) return false;
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  std::vector<NODO_ESTADO*> estados;
  if (p_LD->p_grp_est != nullptr) RecogeEstadosGrupo(p_LD->p_grp_est, estados);
  // A kind without a size, or one that does not read what the device gives
  // for the measure, would print whatever the list holds: the whole list is
  // refused before the device is asked anything.
  std::vector<LecturaMedida> planes;
  bool tipos_bien = true;
  for (int32_t i = 0; i < n_medidas; ++i) {
    if (TamTipoMedida(medidas[i].tipo) == 0) return false;
    char nombre[sizeof medidas[i].nombre + 1] = {};
    std::memcpy(nombre, medidas[i].nombre, sizeof medidas[i].nombre);
    planes.push_back(PlanMedida(p_LD, nombre, medidas[i].tipo, estados));
    const LecturaMedida& l = planes.back();
    if (l.desconocida) {
      EscribeLineaEnFichero(fichero_resultado, TraduceFormato("El equipo no tiene la medida %s"), nombre);
      tipos_bien = false;
    } else if (l.orden) {
      EscribeLineaEnFichero(fichero_resultado, TraduceFormato("%s es una orden del equipo: no se lee"), nombre);
      tipos_bien = false;
    } else if (l.fecha) {
      EscribeLineaEnFichero(fichero_resultado,
                            TraduceFormato("La medida %s es una fecha: ningún tipo del fichero de medidas la lee"),
                            nombre);
      tipos_bien = false;
    } else if (l.tam_equipo >= 0 && l.tam_equipo != l.tam) {
      // Read with the kind's length, the value would be cut or padded.
      MensajeBox("No coincide tamanio:%s", nombre);
      EscribeLineaEnFichero(fichero_resultado, "No coincide tamanio:%s", nombre);
      tipos_bien = false;
    } else if (l.tipo_correcto != medidas[i].tipo) {
      EscribeLineaEnFichero(fichero_resultado, TraduceFormato("La medida %s es de otro tipo en el perfil"), nombre);
      tipos_bien = false;
    }
  }
  if (!tipos_bien) return false;
  // The device answers each element once: a measure named twice, or a
  // phasor beside one of its parts, is asked once and every line takes its
  // value from that one element.
  std::vector<std::string> pedidos;
  std::vector<int32_t> tams_pedidos;
  std::vector<std::vector<int32_t>> posiciones(planes.size());
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const LecturaMedida& l = planes[i];
    for (const std::string& elemento : l.elementos) {
      const auto it = std::find(pedidos.begin(), pedidos.end(), elemento);
      if (it == pedidos.end()) {
        pedidos.push_back(elemento);
        tams_pedidos.push_back(l.tam);
        rec.AnadeElemento(elemento.c_str(), l.tam, nullptr);
        posiciones[i].push_back(static_cast<int32_t>(pedidos.size() - 1));
        continue;
      }
      const auto k = static_cast<std::size_t>(it - pedidos.begin());
      if (tams_pedidos[k] != l.tam) {
        EscribeLineaEnFichero(fichero_resultado, TraduceFormato("La medida %s es de otro tipo en el perfil"),
                              elemento.c_str());
        rec.Inicializa();
        return false;
      }
      posiciones[i].push_back(static_cast<int32_t>(k));
    }
  }
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
  FalloEnlaceLectura() = ERR_ENLACE_OK;
  if (!GetDeviceLeerValorEstados(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(), rec.recibidos(),
                                 p_LD->clave_LD, SesionIntLD(p_LD))) {
    rec.Inicializa();
    // What the link did, before the command's own line.
    const std::string motivo = MotivoFalloEnlace(FalloEnlaceLectura(), &NoPedidaLectura());
    if (!motivo.empty()) {
      EscribeLineaEnFichero(fichero_resultado, TraduceFormato("Falla petición medidas: %s"), motivo.c_str());
    }
    return false;
  }
  // An element that did not arrive still gets its line, which says so
  // instead of a value: what the list holds for it the device never sent.
  // The command then fails.
  bool completo = true;
  for (int32_t i = 0; i < n_medidas; ++i) {
    const MEDIDA_CLI& m = medidas[i];
    const LecturaMedida& l = planes[static_cast<std::size_t>(i)];
    char nombre[sizeof m.nombre + 1] = {};
    std::memcpy(nombre, m.nombre, sizeof m.nombre);
    std::vector<int32_t> valores;
    bool recibida = true;
    for (std::size_t k = 0; k < l.elementos.size(); ++k) {
      const std::string& esperado = l.elementos[k];
      const int32_t j = posiciones[static_cast<std::size_t>(i)][k];
      if (j >= rec.ind_gen()) {
        rec.Inicializa();
        return false;
      }
      const char* elemento = rec.p_acros()[j];
      if (esperado != elemento) {
        MensajeBox("acronimos distintos??:%s, %s", elemento, esperado.c_str());
        rec.Inicializa();
        return false;
      }
      if (rec.recibidos()[j] != 1) {
        MensajeBox("Elemento no recibido:%s", elemento);
        EscribeLineaEnFichero(fichero_resultado, "Elemento no recibido:%s", elemento);
        recibida = false;
        continue;
      }
      if (rec.tam_datos()[j] != l.tam) {
        MensajeBox("No coincide tamanio:%s", elemento);
        rec.Inicializa();
        return false;
      }
      const uint8_t* v = rec.p_datos()[j];
      if (l.partes_fasor) {
        int16_t parte = 0;
        std::memcpy(&parte, v, sizeof parte);
        valores.push_back(parte);
      } else if (m.tipo == MEDIDA_FLOAT) {
        float f = 0;
        std::memcpy(&f, v, sizeof f);
        EscribeLineaEnFichero(fichero_resultado, "%s = %f", elemento, static_cast<double>(f));
      } else if (m.tipo == MEDIDA_BYTE) {
        EscribeLineaEnFichero(fichero_resultado, "%s = %d", elemento, static_cast<int>(v[0]));
      } else {
        int32_t e = 0;
        std::memcpy(&e, v, sizeof e);
        EscribeLineaEnFichero(fichero_resultado, "%s = %d", elemento, static_cast<int>(e));
      }
    }
    if (!recibida) {
      completo = false;
      continue;
    }
    // A phasor's line holds its real and imaginary parts; a part alone, its
    // number.
    if (valores.size() == 2) {
      EscribeLineaEnFichero(fichero_resultado, "%s = %d, %d", nombre, static_cast<int>(valores[0]),
                            static_cast<int>(valores[1]));
    } else if (valores.size() == 1) {
      EscribeLineaEnFichero(fichero_resultado, "%s = %d", nombre, static_cast<int>(valores[0]));
    }
  }
  rec.Inicializa();
  return completo;
}
