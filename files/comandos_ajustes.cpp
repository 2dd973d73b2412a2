#include "files/comandos_ajustes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/CPath.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "files/ajustes_xml.h"
#include "files/intercambio_cid.h"
#include "model/condicionados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/reglas_ajuste.h"
#include "model/sesion_ext.h"
#include "model/texto_info_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/read_regular.h"
#include "platform/message_bus.h"
#include "platform/ini_file.h"
#include "platform/replace_destination.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "sessions/ajustes_relacionados.h"
#include "sessions/documentos_xml.h"
#include "sessions/envio_ajustes.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "platform/own_files.h"

namespace fs = std::filesystem;

namespace {

// What the import of a settings document says of each value.
const platform::WorkFileName kResultadoImportacion("ResultFile.txt");

SALIDAS_AJUSTES& Salidas() {
  static SALIDAS_AJUSTES salidas;
  return salidas;
}

// The panel's list of entries belongs to the command, whichever way it ends.
class ListaIds {
 public:
  explicit ListaIds(std::vector<ITEM_LISTA_ID*>* lista) : lista_(lista) {}
  ~ListaIds() { Libera(); }
  ListaIds(const ListaIds&) = delete;
  ListaIds& operator=(const ListaIds&) = delete;
  std::vector<ITEM_LISTA_ID*>* get() const { return lista_; }
  void Libera() {
    LiberaListaIds(lista_);
    lista_ = nullptr;
  }

 private:
  std::vector<ITEM_LISTA_ID*>* lista_;
};

// The device the command acts on, through the group on show or the setting.
LOGICAL_DEVICE* EquipoDe(GRUPO_AJUSTES* p_grp, NODO_AJUSTE* p_ajuste) {
  if (p_grp != nullptr && p_grp->p_LD != nullptr) return p_grp->p_LD;
  return p_ajuste != nullptr ? p_ajuste->p_LD : nullptr;
}

void CompruebaArgumentos(std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste) {
  ASERCION_TEXTO((p_L_I_D != nullptr && p_ajuste == nullptr) || (p_L_I_D == nullptr && p_ajuste != nullptr),
                 "(p_L_I_D != NULL && p_ajuste == NULL) || (p_L_I_D == NULL && p_ajuste != NULL)");
  if (p_ajuste != nullptr) {
    ASERCION_TEXTO(EsAjusteDialogable(p_ajuste->tipo_aj), "EsAjusteDialogable (p_ajuste->tipo_aj)");
  }
}

SESION_INT* SesionInt(const LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

uint32_t MascaraDeRespuesta(uint64_t mascara) {
  return static_cast<uint32_t>(mascara & 0xFFFFFFFFu);
}

// Clears every mark of the device's tree and marks the settings of the
// scope: the whole device, every entry of the panel, its selected entries,
// or the single setting. False when the tree is not built (told).
bool MarcaAjustesComando(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste,
                         int32_t cuales) {
  if (!MarcaSeleccionAjustes(p_LD, nullptr, false)) return false;
  if (cuales == E_TODOS_TODOS) {
    MarcaAjustesGrupo(p_LD->p_grp_ajs, 0);
  } else if (p_L_I_D != nullptr) {
    MarcaSeleccionAjustes(p_LD, p_L_I_D, cuales == E_TODOS_PANEL);
  }
  if (p_ajuste != nullptr) p_ajuste->seleccionado = true;
  return true;
}

const TarsyFendral* Fendral() {
  return TarsyFendralPrograma();
}

bool ParametrosCompletos() {
  const TarsyFendral* f = Fendral();
  return f != nullptr && f->EsParametrosCompletos() != 0;
}

// The CID side's settings file the companion tool waits for, or null.
const char* SalidaCID() {
  return ParametrosCompletos() ? Fendral()->GetCSVTarsy2CID() : nullptr;
}

std::string Carpeta(const char* texto) {
  return texto != nullptr ? texto : "";
}

void NoDisponible(const std::string& que) {
  MensajeBox("%s", Formato(TraduceFormato("%s no disponible"), que.c_str()).c_str());
}

// Replaces the destination with a copy of the file: written beside it and
// renamed over it, so that a failure never leaves half a file. False with
// the reason of a destination that could not be written in *error (0 when
// the file could not be read).
bool CopiaSobre(const std::string& origen, const std::string& destino, int* error) {
  *error = 0;
  const int entrada = platform::OpenRegularForReading(origen, nullptr);
  if (entrada < 0) return false;
  // A block at a time, up to the file's end: a file of any size is copied.
  platform::ReplacingWrite copia;
  bool bien = copia.Open(destino, error) >= 0;
  if (bien && !platform::ApplyAccess(copia, platform::FileAccess::kShared)) {
    *error = errno;
    bien = false;
  }
  char bloque[64 * 1024];
  while (bien) {
    const ssize_t leidos = ::read(entrada, bloque, sizeof bloque);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos <= 0) {
      bien = leidos == 0;
      break;
    }
    bien = copia.Write(std::string_view(bloque, static_cast<std::size_t>(leidos)), error);
  }
  ::close(entrada);
  return bien && copia.Commit(error);
}

// The settings written for the CID side after an export.
void EntregaACID(LOGICAL_DEVICE* p_LD, const std::string& exportado, bool diagnostico) {
  const char* destino = SalidaCID();
  if (destino == nullptr) return;
  if (std::strstr(destino, ".xml") != nullptr || std::strstr(destino, ".XML") != nullptr) {
    int error = 0;
    if (!CopiaSobre(exportado, destino, &error)) {
      if (!MensajeSiSoloLectura(destino, error)) {
        MensajeFallo("%s", Formato(TraduceFormato("No se puede escribir %s"), destino).c_str());
      }
      return;
    }
  } else if (!EscribeCSVparaCID(p_LD, destino, diagnostico)) {
    // The tool has not got them: they are still to be given.
    return;
  }
  p_LD->ajustes_pendientes_cid = false;
}

void ExportaListaXMLoPR3(LOGICAL_DEVICE* p_LD, const HEXPORT& h, int tipo, bool imprimir, bool diagnostico) {
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaEnviarAjustes(p_LD->p_grp_ajs, &rec, h.tablas_exportar, h.solo_diferencias != 0);
  // A printout shows what the document can hold: the settings whose type it
  // cannot are left out and named, the others are printed.
  std::string fuera;
  if (imprimir && tipo == TIPO_XML) {
    for (const std::string& a : QuitaAjustesSinEscritorXML(p_LD)) fuera += (fuera.empty() ? "" : ", ") + a;
  }
  if (rec.ind_gen() == 0 && !fuera.empty()) {
    MensajeBox("%s", Formato(TraduceFormato("Ninguno de los ajustes elegidos se puede imprimir: el documento XML no "
                                            "admite su tipo (%s). Elija otros ajustes para imprimir."),
                             fuera.c_str())
                         .c_str());
    return;
  }
  if (rec.ind_gen() == 0) {
    // A print prints the new values; right after a read they are still the
    // device's column only, so the user is told how to get them there. An
    // emulated device reads nothing: its new values come from its profile's
    // defaults or from a settings file.
    if (imprimir && p_LD->status_comms == COMMS_EMULA) {
      MensajeBox("%s", Traduce("Ningún ajuste elegido tiene valor nuevo que imprimir. Un equipo emulado no tiene "
                                "valores leídos: pulse antes «Ajustes nuevos por defecto», que da a cada ajuste el "
                                "valor por defecto de su perfil, o abra un fichero de ajustes, y vuelva a imprimir."));
    } else if (imprimir) {
      MensajeBox("%s", Traduce("Ningún ajuste elegido tiene valor nuevo que imprimir. Para imprimir los valores "
                                "leídos del equipo, pulse antes «Aceptar ajustes actuales», que los pasa a la "
                                "columna de valores nuevos, y vuelva a imprimir."));
    } else {
      MensajeBoxId(472);
    }
    return;
  }
  TextoEstado(-1, -1, Traduce(imprimir ? "Imprimiendo ajustes" : "Exportando ajustes"));
  if (tipo == TIPO_PR3) {
    GetDeviceVuelcaAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(), rec.recibidos(),
                           h.path_export.c_str(), diagnostico, p_LD->clave_LD, SesionInt(p_LD));
    return;
  }
  const bool escrito = GetDeviceExportaAjustesXML(h.path_export.c_str(), h.sobreescribir != 0 ? XML_PLANTILLA : XML_FICHERO,
                                                  h.formato_fileset != 0, 0, p_LD, h.info_extra_xml);
  // A file that was not written is neither printed nor handed to the CID side.
  if (!escrito) return;
  if (imprimir) {
    if (Salidas().ImprimeFicheroHtml != nullptr) {
      Salidas().ImprimeFicheroHtml(h.path_export.c_str(), p_LD);
      if (!fuera.empty()) {
        MensajeBox("%s", Formato(TraduceFormato("No se imprimen estos ajustes, porque el documento XML no admite su "
                                                "tipo: %s"),
                                 fuera.c_str())
                             .c_str());
      }
    } else {
      NoDisponible(Traduce("Impresión"));
    }
  }
  EntregaACID(p_LD, h.path_export, diagnostico);
}

// The related-settings checks of the device on its tree, one line of the
// result file per failing check.
void CompruebaRelacionados(LOGICAL_DEVICE* p_LD, const std::string& resultado) {
  if (p_LD->n_validaciones <= 0 || p_LD->p_validaciones == nullptr) return;
  char mensaje[TAM_MENSAJE_RELACIONADOS] = {};
  for (int32_t k = 0; k < p_LD->n_validaciones; ++k) {
    if (CompruebaAjustesRelacionados(&p_LD->p_validaciones[k], p_LD->p_grp_ajs, mensaje) == 0) {
      EscribeLineaEnFichero(resultado.c_str(), "%s", mensaje);
    }
  }
}

// Every value the file gave becomes the setting's PC value.
void AlmacenaImportados(LOGICAL_DEVICE* p_LD) {
  CRecEnv& rec = p_LD->rec_env;
  const IndiceAjustes indice(p_LD->p_grp_ajs);
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    std::string acro(rec.p_acros()[i]);
    int tabla = 0;
    SeparaPrefijoGrupo(acro.data(), &tabla, acro.c_str());
    acro.resize(std::strlen(acro.c_str()));
    if (!AlmacenaValorRecibidoAjuste(indice, rec.recibidos()[i] == 1, rec.tam_datos()[i], acro.c_str(), tabla,
                                     rec.p_datos()[i], LOCAL)) {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

// The heading as the result file's first line, in the file's encoding: the
// lines after it are left as they were.
void AnadeCabecera(const std::string& resultado, const std::string& cabecera) {
  // Only the regular file the import wrote is rewritten.
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(resultado, ec))) return;
  // The result file is kept small by its writer.
  std::string lineas;
  if (!platform::ReadRegularFile(resultado, &lineas, nullptr)) return;
  const std::string texto = platform::Utf8ToCp1252(cabecera) + "\r\n" + lineas;
  if (!platform::ReplaceFileContents(resultado, texto)) {
    ErrorVerbose(errno, __FILE__, __LINE__, true, resultado.c_str());
  }
}

void InformaErrorPendiente() {
  // What the library left in the last error says nothing sure about the
  // import: it goes to the trace only.
  ErrorVerbose(platform::LastSystemError(), __FILE__, __LINE__, true);
  platform::SetLastSystemError(0);
}

}  // namespace

std::string HoraExportacion() {
  const std::time_t ahora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&ahora, &tm);
  char texto[32] = {};
  std::strftime(texto, sizeof texto, "%Y%m%d_%H%M%S", &tm);
  return texto;
}

void MuestraResultado(const std::string& resultado, const std::string& titulo, const std::string& cabecera) {
  std::error_code ec;
  if (!fs::exists(resultado, ec)) return;
  if (!cabecera.empty()) AnadeCabecera(resultado, cabecera);
  if (!MuestraFicheroEnEditor(resultado.c_str(), titulo)) {
    ErrorVerbose(platform::LastSystemError(), __FILE__, __LINE__, true);
    MensajeBox("%s", Traduce("No se ejecuta el notepad"));
  }
  fs::remove(resultado, ec);
}

bool MuestraFicheroEnEditor(const char* path) { return MuestraFicheroEnEditor(path, std::string()); }

bool MuestraFicheroEnEditor(const char* path, const std::string& titulo) {
  platform::TextFileRequest peticion;
  peticion.title = titulo;
  peticion.owner = platform::MainWindow();
  const TarsyCfg* cfg = ObtenTarsyCfg();
  peticion.editor = cfg != nullptr ? cfg->GetEditorTexto() : "";
  peticion.path = path != nullptr ? path : "";
  return platform::CurrentUiHost().ShowTextFile(peticion);
}

void FijaSalidasAjustes(const SALIDAS_AJUSTES& salidas) {
  Salidas() = salidas;
}

const SALIDAS_AJUSTES& SalidasAjustes() {
  return Salidas();
}

std::string FiltroExportaAjustes(bool con_cid) {
  return std::string(con_cid ? "CID/XML" : "XML") + "|*.xml|PR3|*.pr3|XLS|*.xls|TXT|*.txt|SQL|*.sql||";
}

std::string NombreExportaAjustes(const std::string& texto, const std::string& hora, const char* extension) {
  std::string nombre = texto + "_" + hora;
  NormalizaNombreFichero(nombre.data());
  if (extension != nullptr) nombre += extension;
  return nombre;
}

bool HayTablasEnMascara(uint32_t mascara, int32_t n_tablas) {
  const int32_t n = std::clamp<int32_t>(n_tablas, 0, 31);
  const uint32_t validas = n == 31 ? 0xFFFFFFFFu : (uint32_t{2} << n) - 1;
  return (mascara & validas) != 0;
}

void ExportaAjustes(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste, int imprimir,
                    int origen) {
  ListaIds lista(p_L_I_D);
  CompruebaArgumentos(p_L_I_D, p_ajuste);
  LOGICAL_DEVICE* p_LD = EquipoDe(p_grp, p_ajuste);
  if (p_LD == nullptr) return;
  TarsyCfg* cfg = ObtenTarsyCfg();
  const bool con_cid = ParametrosCompletos() && Fendral()->GetCSVCID2Tarsy() != nullptr;
  if (!p_LD->hay_ajustes_nuevos && !TeclasEspeciales()) {
    MensajeBoxId(469);
    return;
  }

  HEXPORT h;
  if (imprimir == 0) {
    platform::SettingsExportRequest peticion;
    peticion.owner = platform::MainWindow();
    peticion.filter = FiltroExportaAjustes(con_cid);
    peticion.initial_folder = Carpeta(cfg != nullptr ? cfg->GetPathSets() : nullptr);
    peticion.table_count = p_LD->n_tablas;
    peticion.current_table = p_ajuste != nullptr && origen == 1 ? -1 : p_LD->cur_tab;
    peticion.preselect = origen;
    peticion.fileset_allowed = p_LD->con_fileset;
    if (SalidaCID() != nullptr) {
      const char* perfil = Fendral()->GetPerfilCSV();
      ASERCION_TEXTO(perfil != nullptr, "pApp->ptIT->GetPerfilCSV() != NULL");
      peticion.default_name = NombreExportaAjustes(perfil != nullptr ? perfil : "", HoraExportacion(), ".xml");
      peticion.for_companion_tool = true;
      peticion.first_filter_chosen = true;
    } else {
      peticion.default_name = NombreExportaAjustes(Campo(p_LD->ident_cabecera), HoraExportacion(), nullptr);
    }
    platform::SettingsExportAnswer r;
    if (platform::CurrentUiHost().AskExportSettings(peticion, &r) != IDOK) return;
    h.cuales = r.choice;
    h.tablas_exportar = MascaraDeRespuesta(r.table_mask);
    h.sobreescribir = r.overwrite ? 1 : 0;
    h.info_extra_xml = r.extra_info ? 1 : 0;
    h.formato_fileset = r.fileset ? 1 : 0;
    h.path_export = r.path;
    h.indice_filtro = r.filter_index;
  } else {
    if (origen == 0) {
      platform::DefaultValuesRequest peticion;
      peticion.owner = platform::MainWindow();
      peticion.table_count = p_LD->n_tablas;
      peticion.current_table = p_LD->cur_tab;
      peticion.mode = 1;
      platform::DefaultValuesAnswer r;
      if (platform::CurrentUiHost().AskDefaultValues(peticion, &r) != IDOK) return;
      h.cuales = r.choice;
      h.tablas_exportar = MascaraDeRespuesta(r.table_mask);
      h.solo_diferencias = r.only_differences ? 1 : 0;
    } else {
      h.cuales = E_SELECCION;
      h.tablas_exportar = 1;
      if (p_ajuste == nullptr && p_LD->cur_tab >= 0 && p_LD->cur_tab < 31) {
        h.tablas_exportar |= uint32_t{1} << (p_LD->cur_tab + 1);
      }
    }
    h.sobreescribir = 1;
    // The printout documents the device: each setting with its limits.
    h.info_extra_xml = 1;
    // Printing writes the print work file.
    h.path_export = Carpeta(cfg != nullptr ? cfg->GetPrintAjustes() : nullptr);
    h.indice_filtro = 1;
  }

  ProcesaMensajes(1);
  const bool diagnostico = TeclasEspeciales();
  if (!diagnostico && !HayTablasEnMascara(h.tablas_exportar, p_LD->n_tablas)) {
    MensajeBox("%s", Traduce("No hay tablas seleccionadas"));
    return;
  }
  if (!MarcaAjustesComando(p_LD, lista.get(), p_ajuste, h.cuales)) return;
  lista.Libera();

  TrazaPrintf("hexport.path_export=%s", h.path_export.c_str());
  if (cfg != nullptr && imprimir == 0) cfg->SetPathSets(h.path_export.c_str());
  const int tipo = CodigoExtensionExport(CPath(h.path_export).Extension().c_str());
  switch (tipo) {
    case TIPO_XLS:
    case TIPO_TXT:
      if (Salidas().ExportaAjustesXLS != nullptr) {
        Salidas().ExportaAjustesXLS(p_grp, &h, tipo);
      } else {
        NoDisponible(tipo == TIPO_XLS ? "XLS" : "TXT");
      }
      break;
    case TIPO_SQL:
      if (Salidas().ExportaAjustesSQL != nullptr) {
        Salidas().ExportaAjustesSQL(p_grp, &h, tipo);
      } else {
        NoDisponible("SQL");
      }
      break;
    case TIPO_XML:
    case TIPO_PR3: ExportaListaXMLoPR3(p_LD, h, tipo, imprimir != 0, diagnostico); break;
    default: ASERCION_TEXTO(false, "tipo_exp == TIPO_PR3 || tipo_exp == TIPO_XML"); break;
  }
  platform::SetLastSystemError(0);
  BorraTextoEstado();
}

bool ImportaAjustes(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste, int origen) {
  ListaIds lista(p_L_I_D);
  CompruebaArgumentos(p_L_I_D, p_ajuste);
  LOGICAL_DEVICE* p_LD = EquipoDe(p_grp, p_ajuste);
  if (p_LD == nullptr) return false;
  TarsyCfg* cfg = ObtenTarsyCfg();

  platform::SettingsImportRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = kFiltroImportaAjustes;
  peticion.initial_folder = Carpeta(cfg != nullptr ? cfg->GetPathSets() : nullptr);
  peticion.table_count = p_LD->n_tablas;
  peticion.current_table = p_ajuste != nullptr ? -1 : p_LD->cur_tab;
  peticion.preselect = origen;
  platform::SettingsImportAnswer r;
  const int respuesta = platform::CurrentUiHost().AskImportSettings(peticion, &r);
  ProcesaMensajes(1);
  if (respuesta != IDOK) return false;
  HIMPORT h;
  h.cuales = r.choice;
  h.tablas_importar = MascaraDeRespuesta(r.table_mask);
  h.path_import = r.path;

  if (cfg != nullptr) cfg->SetPathSets(h.path_import.c_str());
  if (!HayTablasEnMascara(h.tablas_importar, p_LD->n_tablas)) {
    MensajeBox("%s", Traduce("No hay tablas seleccionadas"));
    return false;
  }
  if (!MarcaAjustesComando(p_LD, lista.get(), p_ajuste, h.cuales)) return false;
  lista.Libera();

  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, h.tablas_importar);
  if (rec.ind_gen() == 0) {
    MensajeBoxId(474);
    return false;
  }
  const int tipo = CodigoExtensionExport(CPath(h.path_import).Extension().c_str());
  if (tipo != TIPO_PR3 && tipo != TIPO_XML) {
    ASERCION_TEXTO(false, "tipo_imp == TIPO_PR3 || tipo_imp == TIPO_XML");
    return false;
  }
  TextoEstado(-1, -1, Traduce("Importando ajustes"));
  // Only what the file answers is stored.
  std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));

  std::string resultado;
  bool leido = false;
  if (tipo == TIPO_PR3) {
    leido = GetDeviceLeeFicheroAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(), rec.recibidos(),
                                       h.path_import.c_str(), p_LD->clave_LD, SesionInt(p_LD));
  } else {
    resultado = Carpeta(cfg != nullptr ? cfg->GetPathTmp() : nullptr) + "ResultFile.txt";
    std::error_code ec;
    fs::remove(resultado, ec);
    leido = GetDeviceImportaAjustesXML(h.path_import.c_str(), p_LD, resultado.c_str());
  }

  // A file that was not read leaves the PC copies as they were, also the
  // values read before the reader gave up.
  if (leido) {
    AlmacenaImportados(p_LD);
    ReaplicaCondicionadosTrasImportar(p_LD);
    p_LD->hay_ajustes_nuevos = true;
    p_LD->ajustes_pendientes_cid = true;
    for (int32_t t = 0; t < std::min<int32_t>(p_LD->n_tablas, 32); ++t) AplicaCondicionesPorTabla(p_LD, t);
    // The checks look at the values just imported.
    if (tipo == TIPO_XML) CompruebaRelacionados(p_LD, resultado);
  }
  if (tipo == TIPO_XML) {
    // Traduce keeps one text at a time: each is copied before the next.
    const std::string titulo = Traduce("Resultado de la importación de ajustes");
    const std::string cabecera = leido ? std::string(Traduce("Se han importado los demás valores del fichero."))
                                       : std::string(Traduce("No se ha importado ningún valor del fichero."));
    MuestraResultado(resultado, titulo, cabecera);
  }

  BorraTextoEstado();
  InformaErrorPendiente();
  return leido;
}
