#include "app/aplicacion.h"

#include <QApplication>
#include <QStatusBar>

#include "app/eleccion_cfg_dlg.h"
#include "app/lote.h"
#include "app/recursos.h"
#include "app/usuarios_dlg.h"
#include "app/ventana_traza.h"
#include "app/dibujo.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "platform/key_state.h"
#include "platform/ui_host.h"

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
  }
  InstalaBusMensajesQt();
  InstalaVentanaTraza();
  CreaPlumasColores();

  if (!ArrancaServicios(servicios_, argc, argv)) return false;

  marco_ = std::make_unique<QMainWindow>();
  marco_->setWindowTitle(NombreAplicacion());
  marco_->setWindowIcon(IconoAplicacion());
  marco_->resize(1024, 700);
  estado_ = std::make_unique<MarcoEstado>(marco_.get());
  if (!servicios_.modo_cli) {
    InstalaDialogoIdentificacion();
    InstalaEleccionConfiguracion();
  }

  lm_ = std::make_unique<lmCallCtrl>(servicios_.cfg->GetPathLngMng());
  FijaLmCallCtrl(lm_.get());
  ArrancaTraductor(servicios_);
  estado_->HandleMessage(WM_TEXTO_ESTADO, reinterpret_cast<platform::WParam>(""), 0);

  if (!ArrancaUsuarios(servicios_)) return false;
  if (servicios_.modo_cli) {
    // The frame stays hidden; the command runs to its end here, and no
    // event loop follows.
    codigo_salida_ = EjecutaLote(servicios_);
    return false;
  }
  marco_->show();
  ActivaTraza(false, "");
  return true;
}

int CApp::ExitInstance(int resultado) {
  QuitaBusMensajesQt();
  FijaDialogoIdentificacion(nullptr);
  QuitaEleccionConfiguracion();
  estado_.reset();
  marco_.reset();
  ParaServicios(servicios_);
  lm_.reset();
  QuitaVentanaTraza();
  platform::SetKeyStateSource(nullptr);
  platform::SetUiHost(nullptr);
  return resultado;
}
