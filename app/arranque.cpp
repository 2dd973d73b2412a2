#include "app/arranque.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/idiomas.h"
#include "app/impresion_html.h"
#include "core/ExceptionAttacher.h"
#include "core/avisos.h"
#include "core/comunes.h"
#include "core/comunes_ficheros.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/listados_ajustes.h"
#include "files/listados_sucesos.h"
#include "model/buffer_copia.h"
#include "model/sesiones_ui.h"
#include "platform/door_notices.h"
#include "sessions/fileset_cid.h"
#include "sessions/gestor_interno.h"
#include "views/records/lista_historicos.h"
#include "views/records/preguntas_registros.h"

bool ArrancaServicios(ServiciosPrograma& s, int argc, char** argv) {
  InicCopyPaste();
  s.linea = std::make_unique<CLineaComandos>();
  s.modo_cli = PideModoLineaComandos(argc, argv);
  if (s.modo_cli) {
    s.linea->SetModoApp("CLI");
    s.linea->AnalizaArgumentos(argc, argv);
  }
  FijaLineaComandosPrograma(s.linea.get());

  // What the doors tell of the files they leave alone waits for the run's
  // language (the configuration's, or a batch run's -L).
  platform::HoldDoorNotices();
  s.cfg = std::make_unique<TarsyCfg>();
  FijaTarsyCfg(s.cfg.get());
  // The program's own files are known before its first line is traced.
  s.cfg->AnotaPropios();
  if (s.modo_cli) {
    s.traza_proceso = s.cfg->TrazaProceso();
    // A run stopped from here on joins its trace to the main one too.
    FijaTrazasParadaLote(s.traza_proceso, s.cfg->GetPathTraceLog());
    ActivaTraza(true, s.traza_proceso.c_str());
    TrazaPrintf("Fichero de trazas: %s", s.traza_proceso.c_str());
  } else {
    ActivaTraza(true, s.cfg->GetPathTraceLog());
  }
  // From here on a crash leaves its report: every later step may fail.
  PreparaCapturaFalloPrograma();
  s.cfg->PreparaDirectorios();

  const bool simulados = LeeParamsTools(&s.parametros_simulados);
  s.simulados_leidos = simulados;
  if (s.modo_cli) {
    s.fendral = std::make_unique<TarsyFendral>(s.parametros_simulados);
    s.fendral->PonSinParametros();
  } else if (argc <= 1 && simulados) {
    TrazaPrintf("SE USAN LOS PARAMETROS SIMULADOS");
    s.fendral = std::make_unique<TarsyFendral>(s.parametros_simulados);
  } else {
    s.fendral = std::make_unique<TarsyFendral>(argc, argv);
    EscribeParamsTools(argc, argv);
  }

  FijaTarsyFendralPrograma(s.fendral.get());
  s.cfg->LeeIni(s.fendral.get());
  // A window's language is known now, the configuration's: before its
  // language file is read, in the words the program keeps for it. A batch
  // run's once its -L is read (nothing waits there for a person).
  if (!s.modo_cli) DiceAvisosFicherosEnIdioma();
  s.cfg->EscribeIni();
  s.cfg->TrazaPaths();
  FijaRutaDTDXML(s.cfg->GetPathDocDtd());
  FijaRutaHojaEstiloXML(s.cfg->GetDocXslt());
  FijaDocumentosXML(DocumentosXMLFachada());
  // A simulated session's -CONFIG may name a CID or TCF file.
  FijaExtraccionCIDTCF(ExtraccionCIDTCFFachada());
  // The CID tool's refused values are shown where the import's are.
  FijaEditorResultadoCID(MuestraFicheroEnEditor);
  // The listings fill their members of the settings outputs; the settings
  // print hands its XML file to the print job.
  RegistraListadosAjustes();
  RegistraListadoHistoricos();
  // The record lists' request and scope questions.
  RegistraDialogosRegistros();
  // The events list's spreadsheet text and SQL script.
  RegistraListadosSucesos();
  SALIDAS_AJUSTES salidas = SalidasAjustes();
  salidas.ImprimeFicheroHtml = ImprimeFicheroHtml;
  FijaSalidasAjustes(salidas);

  return true;
}

bool ArrancaTraductor(ServiciosPrograma& s) {
  InicTraductor(s.cfg->GetPathIdiomas(), false);
  CargaFicheroDatosIdioma();
  CargaTraduccionesQt(IdiomaActual());
  return true;
}

void ArrancaExploraciones(const char* traza) {
  ActivaTraza(false, traza);
  InicGestorInterno();
  InicializaGestorExterno();
  ActivaTraza(true, traza);
}

bool ArrancaUsuarios(ServiciosPrograma& s) {
  // The default trace name is a file of the current folder: a batch run,
  // started from any folder, leaves nothing there.
  ArrancaExploraciones(s.modo_cli ? s.cfg->GetPathTraceLog() : "");
  // The report copies the trace now written: the login's, or the command's.
  PreparaCapturaFalloPrograma();
  InicUsuarios();
  return s.modo_cli || IdentificaUsuario();
}

namespace {

// A file the companion tool could hand over: it opens for reading and is not
// a folder.
bool FicheroLegible(const char* path) {
  struct stat datos {};
  return ::access(path, R_OK) == 0 && ::stat(path, &datos) == 0 && !S_ISDIR(datos.st_mode);
}

}  // namespace

FalloIntercambioCsv CompruebaFicherosIntercambio(TarsyFendral& fendral, int argc, bool simulados_leidos) {
  if (!(argc >= 7 || (argc == 1 && simulados_leidos))) return FalloIntercambioCsv::kSinComprobar;
  const char* cid2tarsy = fendral.GetCSVCID2Tarsy();
  const char* tarsy2cid = fendral.GetCSVTarsy2CID();
  FalloIntercambioCsv fallo = FalloIntercambioCsv::kNinguno;
  if (cid2tarsy == nullptr) {
    TrazaPrintf("p_CSVCID2Tarsy es null!");
    fallo = FalloIntercambioCsv::kCid2TarsyNulo;
  } else if (tarsy2cid == nullptr) {
    TrazaPrintf("p_CSVTarsy2CID es null");
    fallo = FalloIntercambioCsv::kTarsy2CidNulo;
  } else if (EsCadenaVacia(cid2tarsy)) {
    TrazaPrintf("p_CSVCID2Tarsy es cadena blanca");
    fallo = FalloIntercambioCsv::kCid2TarsyBlanco;
  } else if (EsCadenaVacia(tarsy2cid)) {
    TrazaPrintf("p_CSVTarsy2CID es cadena blanca");
    fallo = FalloIntercambioCsv::kTarsy2CidBlanco;
  } else if (!FicheroLegible(cid2tarsy)) {
    TrazaPrintf("p_CSVCID2Tarsy=%s no se puede leer", cid2tarsy);
    MensajeFallo("No se puede leer el fichero %s", cid2tarsy);
    fallo = FalloIntercambioCsv::kCid2TarsyIlegible;
  }
  if (fallo != FalloIntercambioCsv::kNinguno) {
    fendral.SetCSVCID2Tarsy(nullptr);
    fendral.SetCSVTarsy2CID(nullptr);
  }
  return fallo;
}

void ParaServicios(ServiciosPrograma& s) {
  LiberaSesionesInternas();
  FijaExtraccionCIDTCF(nullptr);
  FijaTarsyFendralPrograma(nullptr);
  s.fendral.reset();
  FijaTarsyCfg(nullptr);
  s.cfg.reset();
  FijaLineaComandosPrograma(nullptr);
  s.linea.reset();
  FinCopyPaste();
}
