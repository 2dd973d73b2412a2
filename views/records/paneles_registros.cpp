#include "views/records/paneles_registros.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/controles.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_registros.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envios_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/simulador.h"
#include "views/records/sondeo.h"

namespace {

void PreparaLista(QTreeWidget* lista, int id, const QStringList& columnas) {
  PonIdControl(lista, id);
  lista->setRootIsDecorated(false);
  lista->setUniformRowHeights(true);
  lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lista->setColumnCount(static_cast<int>(columnas.size()));
  lista->setHeaderLabels(columnas);
  lista->setGeometry(0, 0, 0, 0);
}

int64_t Ahora() {
  return static_cast<int64_t>(std::time(nullptr));
}

// The device is still one of an open session: a session closed while a
// request ran takes its devices, and their trees, with it.
bool EquipoAbierto(const LOGICAL_DEVICE* p_LD) {
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
  return std::find(lds.begin(), lds.end(), p_LD) != lds.end();
}

void MuestraErrorPeticion(LOGICAL_DEVICE* p_LD) {
  std::string texto, detalle;
  TextoErrorProtocolo(p_LD, texto, detalle);
  MensajeBoxCadena(texto + detalle);
}

template <class F>
void LlenaFilas(QTreeWidget* lista, const std::vector<F>& filas) {
  lista->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(filas.size()));
  for (const F& f : filas) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(f.texto));
    items.push_back(item);
  }
  lista->addTopLevelItems(items);
}

}  // namespace

// ---- status group list ------------------------------------------------------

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

// ---- synoptic list ----------------------------------------------------------

CEstSinopListCtrl::CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PreparaLista(this, 945, {QString()});
  show();
}

CEstSinopListCtrl::~CEstSinopListCtrl() = default;

void CEstSinopListCtrl::Redibuja() {
  viewport()->update();
}
