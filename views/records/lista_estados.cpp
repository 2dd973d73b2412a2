#include "views/records/lista_estados.h"

#include <QStringList>

#include "app/controles.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/comun_paneles.h"
#include "views/records/paneles_registros.h"

CEstGrpListCtrl::CEstGrpListCtrl(QWidget* vista, GRUPO_ESTADO* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_est_lista_(p_grp) {
  PreparaLista(this, 944, {QString::fromUtf8(Traduce("Texto")), QString::fromUtf8(Traduce("Valor")), QString::fromUtf8(Traduce("Unds.")), QString::fromUtf8(Traduce("Información adicional"))});
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    return ReglaTipColumnaNombre(this, fila, columna, celda, texto, desp);
  });
  const int anchos[] = {190, 115, 0, 260};
  for (int i = 0; i < 4; ++i) setColumnWidth(i, anchos[i]);
  Redibuja();
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  show();
}

CEstGrpListCtrl::~CEstGrpListCtrl() {
  ParaPeticionCiclica();
  TrazaPrintf("CEstGrpListCtrl::~CEstGrpListCtrl()");
}

LOGICAL_DEVICE* CEstGrpListCtrl::Equipo() const {
  return p_grp_est_lista_ != nullptr ? p_grp_est_lista_->p_LD : nullptr;
}

void CEstGrpListCtrl::Redibuja() {
  filas_ = FilasGrupoEstado(p_grp_est_lista_);
  LlenaFilas(this, filas_);
}

std::vector<ITEM_LISTA_ID*>* CEstGrpListCtrl::DameVectorSeleccion() const {
  auto* vector = new std::vector<ITEM_LISTA_ID*>();
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(filas_.size()); ++i) {
    auto* e = new ITEM_LISTA_ID();
    e->seleccionado = topLevelItem(i)->isSelected();
    e->tipo = filas_[static_cast<std::size_t>(i)].tipo;
    e->p_nodo = filas_[static_cast<std::size_t>(i)].nodo;
    vector->push_back(e);
  }
  return vector;
}

platform::LResult CEstGrpListCtrl::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam) {
  if (id == WM_PIDE_ESTADOS) OnPeticionUnica();
  if (id == WM_SONDEO) OnTickPeticion(wparam);
  return 0;
}

void CEstGrpListCtrl::IniciaPeticionCiclica(int64_t ahora) {
  IniciaSondeo(this, handle(), &pedir_ciclico, &proxima_peticion, ahora);
}

void CEstGrpListCtrl::ParaPeticionCiclica() {
  ParaSondeo(handle(), &pedir_ciclico, &proxima_peticion);
}

void CEstGrpListCtrl::OnPeticionUnica() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeBoxCadena(mensaje);
    return;
  }
  if (p_LD->peticion_estado_en_proceso) {
    TrazaPrintf("reentrada, peticion_estado_en_proceso=true(2)");
    return;
  }
  const platform::WindowHandle yo = handle();
  p_LD->peticion_estado_en_proceso = true;
  TrazaPrintf("peticion_estado_en_proceso a true,line=%d", __LINE__);
  const bool ok = PedirEstado(p_LD, p_LD->p_ses, nullptr);
  if (!EquipoAbierto(p_LD)) return;
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
  if (!platform::IsWindowAlive(yo)) return;
  if (ok) {
    p_LD->estado_leido = true;
    CambiaEstadoComunicacion(p_LD, 1, true);
    Redibuja();
    return;
  }
  if (pedir_ciclico) {
    ParaPeticionCiclica();
    platform::SendWindowMessage(VentanaVista(), WM_FIN_PETICION_CICLICA, 0, 0);
  }
  MuestraErrorPeticion(p_LD);
}

void CEstGrpListCtrl::OnTickPeticion(platform::WParam segundos) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || !EquipoAbierto(p_LD) || !pedir_ciclico || !TieneNivelConsulta()) return;
  if (!TickVence(segundos, proxima_peticion)) return;
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    ParaPeticionCiclica();
    platform::SendWindowMessage(VentanaVista(), WM_FIN_PETICION_CICLICA, 0, 0);
    MensajeBoxCadena(mensaje);
    return;
  }
  if (p_LD->peticion_estado_en_proceso) {
    TrazaPrintf("reentrada, peticion_estado_en_proceso=true");
    return;
  }
  const platform::WindowHandle yo = handle();
  const platform::WindowHandle vista = VentanaVista();
  p_LD->peticion_estado_en_proceso = true;
  TrazaPrintf("peticion_estado_en_proceso a true,line=%d", __LINE__);
  const bool ok = PedirEstado(p_LD, p_LD->p_ses, nullptr);
  // The session may have closed meanwhile, with the group and the device.
  if (!EquipoAbierto(p_LD)) return;
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
  if (!platform::IsWindowAlive(yo)) {
    // The list went during the request; its registration went with it.
    if (!ok) CambiaEstadoComunicacion(p_LD, 2, true);
    return;
  }
  if (ok) {
    p_LD->estado_leido = true;
    CambiaEstadoComunicacion(p_LD, 1, true);
    Redibuja();
    const platform::LResult sinoptico = platform::SendWindowMessage(vista, WM_TICK_LISTA_ESTADOS, 0, 0);
    if (sinoptico != 0) reinterpret_cast<CEstSinopListCtrl*>(sinoptico)->Redibuja();
    proxima_peticion = Ahora() + 1;
    return;
  }
  if (pedir_ciclico) {
    ParaPeticionCiclica();
    platform::SendWindowMessage(vista, WM_FIN_PETICION_CICLICA, 0, 0);
    CambiaEstadoComunicacion(p_LD, 2, true);
    proxima_peticion = 0;
    return;
  }
  MuestraErrorPeticion(p_LD);
}
