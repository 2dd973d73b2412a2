#include "app/aplicacion.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/barra_estado.h"
#include "app/host_qt.h"
#include "widgets/dlg_cancelar_qt.h"
#include "app/eleccion_cfg_dlg.h"
#include "app/herramientas_config.h"
#include "app/lote.h"
#include "widgets/recursos.h"
#include "app/usuarios_dlg.h"
#include "app/ventana_traza.h"
#include "widgets/dibujo.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/mensajes_ventana.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "platform/key_state.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"

namespace {

std::vector<std::string>& Pasos() {
  static auto* pasos = new std::vector<std::string>();
  return *pasos;
}

void Paso(const char* nombre) {
  Pasos().push_back(nombre);
}

}  // namespace

CApp& ObtenAplicacion() {
  static CApp aplicacion;
  return aplicacion;
}

void ConstruyeGlobalesPrograma() {
  static const bool construidos = [] {
    // The settings copy buffer (copy and paste of settings), the profile
    // handle list and the two cache lists of the profiles, and the cancel
    // dialog of long transfers are added here, at their places, by the
    // parts of the program that own them.
    const MENSAJES_REGISTRADOS& m = MensajesRegistrados();
    (void)m;
    Paso("WM_XHYPERLINK_CLICKED");
    Paso("WM_DD_DRAGENTER");
    Paso("WM_DD_DRAGOVER");
    Paso("WM_DD_DRAGDROP");
    Paso("WM_DD_DRAGABORT");
    TablaPerfiles();
    Paso("tabla de perfiles");
    TablaConfiguraciones();
    Paso("tabla de configuraciones");
    TablaCpts();
    Paso("tabla de CPT");
    TablaCurvasUsuario();
    Paso("tabla de curvas de usuario");
    PathHtmlImpresion();
    Paso("path HTML");
    SemaforoImpresionHtml();
    Paso("PrintHtmlSema");
    ObtenTraceMaker();
    Paso("CTraceMaker");
    ObtenTraductor();
    Paso("TablaTraducciones");
    ObtenUsuarios();
    Paso("usuarios");
    PathDtdXml();
    Paso("path DTD");
    PathXslXml();
    Paso("path XSL");
    ObtenAplicacion();
    Paso("CApp");
    return true;
  }();
  (void)construidos;
}

const std::vector<std::string>& PasosGlobalesConstruidos() {
  return Pasos();
}

bool CApp::InitInstance(int argc, char** argv) {
  QApplication::setApplicationName(NombreAplicacion());
  QApplication::setWindowIcon(IconoAplicacion());
  // Batch mode keeps the recording host: nothing waits for a user.
  if (!PideModoLineaComandos(argc, argv)) {
    platform::SetUiHost(&host_);
    platform::SetKeyStateSource(&teclas_);
    InstalaBucleInterfazQt();
  }
  InstalaBusMensajesQt();
  InstalaVentanaTraza();

  if (!ArrancaServicios(servicios_, argc, argv)) return false;
  TarsyCfg* cfg = servicios_.cfg.get();
  // The executable's folder is the current one; a batch run keeps its
  // caller's, so that relative paths on its command line mean what they say.
  if (!servicios_.modo_cli && *cfg->GetPathExe() != '\0' && ::chdir(cfg->GetPathExe()) != 0) {
    TrazaPrintf("No se puede ir a la carpeta %s", cfg->GetPathExe());
  }

  // One interactive program per work folder; batch runs may be many.
  if (!servicios_.modo_cli) {
    instancia_ = std::make_unique<InstanciaUnica>(cfg->GetPathTmp(), cfg->GetNombreExe());
    if (!instancia_->Reclama()) return false;
  }
  CreaPlumasColores();

  // Until the XML settings documents have their own setters, the document
  // writers read the two paths from here.
  PathDtdXml() = cfg->GetPathDocDtd();
  PathXslXml() = cfg->GetDocXslt();

  marco_ = std::make_unique<CVentanaPrincipal>();
  InstalaDlgCancelar(marco_.get());
  const QScreen* pantalla = QGuiApplication::primaryScreen();
  QRect sitio =
      LeePosicionVentana(cfg->GetPathPosicion(), pantalla != nullptr ? pantalla->geometry().size() : QSize(1024, 768));
  // A place left on a larger screen, or on one no longer there, comes back
  // within the screen the frame starts on.
  if (const QScreen* donde = QGuiApplication::screenAt(sitio.center()); donde != nullptr) pantalla = donde;
  if (pantalla != nullptr) sitio = DentroDeArea(sitio, pantalla->availableGeometry());
  // The saved rectangle is the frame's own, without the window manager's
  // border: placed before it shows, the border goes around it and the
  // frame stays where it was left.
  marco_->setGeometry(sitio);
  if (servicios_.modo_cli) {
    marco_->hide();
  } else {
    marco_->show();
    // The window manager's border, known once it framed the frame, is kept
    // within the screen too: the title bar and the status bar stay on it.
    marco_->ColocaAlMostrar();
  }
  if (instancia_) instancia_->PonVentana(marco_.get());

  if (!servicios_.modo_cli) {
    InstalaDialogoIdentificacion();
    InstalaEleccionConfiguracion();
  }
  lm_ = std::make_unique<lmCallCtrl>(cfg->GetPathLngMng());
  FijaLmCallCtrl(lm_.get());
  static HerramientasPrograma herramientas;
  FijaHerramientas(&herramientas);
  ArrancaTraductor(servicios_);
  marco_->CargaMenuPrincipal();
  // A home whose folders could not be made (refused as another user's, too
  // deep for the system) is named with the reason before anything else
  // fails in it; a batch run says so in its result.
  std::string carpeta;
  int error = 0;
  if (!servicios_.modo_cli && cfg->CarpetaNoCreada(&carpeta, &error)) {
    MensajeFallo(TraduceFormato("No se puede crear la carpeta %s: %s"), carpeta.c_str(),
                 MotivoFalloEscritura(error, carpeta).c_str());
  }

  if (!ArrancaUsuarios(servicios_)) return false;
  if (servicios_.modo_cli) {
    // The frame stays hidden; the command runs to its end here, and no
    // event loop follows.
    codigo_salida_ = EjecutaLote(servicios_);
    return false;
  }
  return InicioInteractivo(argc, argv);
}

bool CApp::InicioInteractivo(int argc, char** argv) {
  // The serial ports present now, then watched as they come and go.
  MAPA_PUERTOS puertos;
  marco_->Barra()->PonPanelPuertos(false);
  Trata_WM_DEVICECHANGE(&puertos, DBT_DEVNODES_CHANGED);
  marco_->ActualizaPanelPuertos(puertos);
  vigilante_ = std::make_unique<VigilantePuertos>();

  const std::vector<std::string> argumentos(argv, argv + argc);
  TrazaPrintf("m_lpCmdLine=%s", LineaArgumentosTrazable(argumentos).c_str());
  TrazaPrintf("__argc=%d", argc);
  const std::vector<std::string> seguros = EnmascaraArgumentos(argumentos);
  for (int i = 0; i < argc; ++i) TrazaPrintf("__argv[%d]=%s", i, seguros[static_cast<std::size_t>(i)].c_str());
  CompruebaFicherosIntercambio(*servicios_.fendral, argc, servicios_.simulados_leidos);
  ActivaTraza(false, "");
  platform::SendWindowMessage(marco_->handle(), WM_PARPADEO_NIVEL, 1, 0);
  return true;
}

int CApp::ExitInstance(int resultado) {
  QuitaBusMensajesQt();
  FijaDialogoIdentificacion(nullptr);
  QuitaEleccionConfiguracion();
  vigilante_.reset();
  instancia_.reset();
  QuitaDlgCancelar();
  marco_.reset();
  ParaServicios(servicios_);
  FijaHerramientas(nullptr);
  lm_.reset();
  FijaLmCallCtrl(nullptr);
  QuitaVentanaTraza();
  platform::SetKeyStateSource(nullptr);
  platform::SetChildWaiter(nullptr);
  platform::SetMainWindowRepainter(nullptr);
  platform::SetLaterRunner(nullptr);
  platform::SetUiHost(nullptr);
  return resultado;
}
