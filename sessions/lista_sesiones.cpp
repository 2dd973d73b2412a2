#include "sessions/lista_sesiones.h"

#include <cstdio>
#include <memory>

#include "comms/libComBajoNivel.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "profiles/sinoptico_perfil.h"
#include "protocol/Procome30.h"

namespace {

std::unique_ptr<LISTA_SESIONES>& Lista() {
  static std::unique_ptr<LISTA_SESIONES> lista;
  return lista;
}

void DescripcionSesion(SESION_INT* ses) {
  std::snprintf(ses->descripcion, sizeof ses->descripcion, "%s%s", ses->nombre,
                ses->tipo == SES_SIMULACION ? "\nSIMULA" : "");
}

}  // namespace

LISTA_SESIONES* ListaSesiones() {
  return Lista().get();
}

void CreaListaSesiones() {
  if (!Lista()) Lista() = std::make_unique<LISTA_SESIONES>();
}

void LiberaListaSesiones() {
  Lista().reset();
}

int32_t NumeroSesiones() {
  return Lista() ? static_cast<int32_t>(Lista()->size()) : 0;
}

SESION_INT* CreaSesionSimulada(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo) {
  if (tipo != SES_SIMULACION && tipo != SES_EMULACION) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }
  auto ses = std::make_unique<SESION_INT>();
  ses->tipo = tipo;
  ses->p_equipos = CreaEquiposSimuladosElegidos(indices, ses.get());
  if (ses->p_equipos == nullptr) return nullptr;
  std::snprintf(ses->nombre, sizeof ses->nombre, "%s", Traduce(tipo == SES_EMULACION ? "Emulación" : "Simulación"));
  DescripcionSesion(ses.get());
  ASERCION_TEXTO(Lista() != nullptr, "lista_sesiones != NULL");
  if (Lista()) Lista()->push_back(ses.get());
  return ses.release();
}

void CloseSes(SESION_INT* ses, int32_t motivo) {
  TrazaPrintf("CloseSes");
  if (ses == nullptr) return;
  switch (ses->tipo) {
    case SES_PROCOME30:
      if (motivo != COMMS_CONGELADA) CierraCanalDeComunicaciones(&ses->datos_com);
      CloseSesProc(ses);
      break;
    case SES_SIMULACION:
    case SES_EMULACION:
      CloseSesProc(ses);
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      break;
  }
  TrazaPrintf("CloseSes-2");
  if (Lista()) Lista()->remove(ses);
  TrazaPrintf("CloseSes-3");
  delete ses;
}

bool CualquierLD(LOGICAL_DEVICE* /*p_LD*/) {
  return true;
}

void InstalaGestorSesiones() {
  GESTOR_SESIONES g;
  g.CreaListaSesiones = CreaListaSesiones;
  g.LiberaListaSesiones = LiberaListaSesiones;
  g.ListaSesiones = ListaSesiones;
  g.NumeroSesiones = NumeroSesiones;
  g.CloseSes = CloseSes;
  g.LDdeEquipo = DameLDP30;
  g.LiberaSinoptico = LiberaSinoptico;
  g.LiberaDatosTabulados = LiberaCopiaDatosTabulados;
  g.InicPerfiles = InicPerfilesProcome;
  g.InicConfiguraciones = InicConfiguracionesProcome;
  g.InicCPTs = InicCPTsProcome;
  g.InicCurvasUsuario = InicCurvasUsuarioProcome;
  FijaGestorSesiones(g);
}
