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

// Cyclic polling of a list: registered with the main frame for its
// one-second tick, the first request due a second from now.
void IniciaSondeo(QWidget* lista, platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion,
                  int64_t ahora) {
  if (*pedir_ciclico) {
    ASERCION_TEXTO(false, "pedir_ciclico == false");
    return;
  }
  platform::SendWindowMessage(platform::MainWindow(), WM_REGISTRA_SONDEO, handle, 0);
  *pedir_ciclico = true;
  *proxima_peticion = (ahora >= 0 ? ahora : Ahora()) + 1;
  lista->setFocus();
}

void ParaSondeo(platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion) {
  if (!*pedir_ciclico) return;
  platform::SendWindowMessage(platform::MainWindow(), WM_QUITA_SONDEO, handle, 0);
  *pedir_ciclico = false;
  *proxima_peticion = 0;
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

// ---- record lists -----------------------------------------------------------

CHistoricosListCtrl::CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CHistoricosListCtrl::~CHistoricosListCtrl() = default;
std::vector<FILA_REGISTRO> CHistoricosListCtrl::DameFilas() const {
  return FilasHistoricos(Equipo());
}
void CHistoricosListCtrl::OnGuardar(int preselect) {
  if (GuardaHistoricos(Equipo(), Registros<HISTORICO_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CHistoricosListCtrl::OnAbrir() {
  if (AbreHistoricos(Equipo())) Redibuja();
}

COscilosListCtrl::COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
COscilosListCtrl::~COscilosListCtrl() = default;
std::vector<FILA_REGISTRO> COscilosListCtrl::DameFilas() const {
  return FilasOscilos(Equipo());
}
void COscilosListCtrl::OnEnviar() {}
void COscilosListCtrl::OnImprimirRemoto() {}
void COscilosListCtrl::OnBorrarRemoto() {}

CDTsListCtrl::CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla)
    : CListaRegistros(vista, p_LD), p_tabla_(p_tabla) {
  Redibuja();
}
CDTsListCtrl::~CDTsListCtrl() = default;
std::vector<FILA_REGISTRO> CDTsListCtrl::DameFilas() const {
  // The table's rows come with its request.
  return {};
}

// ---- signals list -----------------------------------------------------------

CSenialesListCtrl::CSenialesListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PreparaLista(this, 960, {QString::fromUtf8(Traduce("Texto")), QString::fromUtf8(Traduce("Valor"))});
  // Every cell: 6 pixels in, 20 in column 3, whose text follows a picture.
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    const QTreeWidgetItem* item = topLevelItem(fila);
    *desp = columna == 3 ? 20 : 6;
    if (item == nullptr || *desp >= celda.width()) return false;
    *texto = item->text(columna);
    return true;
  });
  setColumnWidth(0, 260);
  Redibuja();
  show();
}

CSenialesListCtrl::~CSenialesListCtrl() = default;

void CSenialesListCtrl::Redibuja() {
  filas_ = FilasSeniales(p_LD_);
  LlenaFilas(this, filas_);
}

void CSenialesListCtrl::BorraValores() {
  BorraValoresSeniales(p_LD_);
  Redibuja();
}

void CSenialesListCtrl::EscribeSeleccion() {
  if (EscribeSeleccionSeniales(p_LD_)) {
    SimulaEscrituraSeniales(p_LD_);
    Redibuja();
    MensajeBoxCadena(Traduce("Escritura señales OK"));
  } else {
    MensajeBoxCadena(Traduce("Fallo escritura señales"));
  }
}

// ---- synchrophasor list -----------------------------------------------------

CSincroFasoresListCtrl::CSincroFasoresListCtrl(QWidget* vista) : QTreeWidget(vista), CPanel(vista) {
  PreparaLista(this, 8888, {QString()});
  setColumnWidth(0, 160);
  show();
}

CSincroFasoresListCtrl::~CSincroFasoresListCtrl() {
  // The main frame's tick must not reach a list that is gone.
  ParaPeticionCiclica();
}

platform::LResult CSincroFasoresListCtrl::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  switch (id) {
    case WM_PRIMERA_VISTA_LOGICA: OnPrimeraPeticion(); return 0;
    case WM_SONDEO: OnTickPeticion(wparam); return 0;
    case WM_TEXTO_CABECERA: OnAbreDiagrama(reinterpret_cast<char*>(wparam), static_cast<std::size_t>(lparam)); return 0;
    case WM_DIAGRAMA_CERRADO: OnCierraDiagrama(static_cast<int>(wparam)); return 0;
    default: return 0;
  }
}

void CSincroFasoresListCtrl::IniciaPeticionCiclica(int64_t ahora) {
  IniciaSondeo(this, handle(), &pedir_ciclico, &proxima_peticion, ahora);
}

void CSincroFasoresListCtrl::ParaPeticionCiclica() {
  ParaSondeo(handle(), &pedir_ciclico, &proxima_peticion);
}

void CSincroFasoresListCtrl::OnPrimeraPeticion() {
  if (sincrofasores_pedidos) return;
  lds_.clear();
  RecorreLDsSesiones(&lds_, [](LOGICAL_DEVICE* p_LD) { return p_LD->recoge_sincrofasores; });
  QStringList cabeceras{QString()};
  const platform::WindowHandle yo = handle();
  for (LOGICAL_DEVICE* p_LD : lds_) {
    const std::string sesion = p_LD->p_ses != nullptr ? Campo(p_LD->p_ses->nombre_ses) : std::string();
    std::string cabecera = sesion + "\n" + Campo(p_LD->matricula_equipo) + "\n";
    LiberaMagnitudesSF(&p_LD->sf);
    if (PedirCfgSincrofasores(p_LD)) {
      cabecera += Campo(p_LD->sf.cfs.STN);
      CambiaEstadoComunicacion(p_LD, 1, true);
    } else {
      cabecera += "*****\n";
      CambiaEstadoComunicacion(p_LD, 2, false);
    }
    if (!platform::IsWindowAlive(yo)) return;
    cabeceras.push_back(QString::fromStdString(cabecera));
  }
  setColumnCount(static_cast<int>(cabeceras.size()));
  setHeaderLabels(cabeceras);
  for (int c = 1; c < columnCount(); ++c) setColumnWidth(c, 125);
  sincrofasores_pedidos = true;
  Redibuja();
}

void CSincroFasoresListCtrl::Redibuja() {
  claves_ = ClavesSincrofasores(lds_);
  struct Fila {
    std::string texto;
  };
  std::vector<Fila> filas;
  filas.reserve(claves_.size());
  for (const CLAVE_MAGNITUD_SF& c : claves_) filas.push_back({Campo(c.nombre)});
  LlenaFilas(this, filas);
}

void CSincroFasoresListCtrl::PideFasores() {
  ASERCION_TEXTO(sincrofasores_pedidos, "sincrofasores_pedidos == true");
  for (std::size_t k = 0; k < lds_.size(); ++k) PedirDatosSincrofasores(lds_[k], static_cast<int32_t>(k));
}

void CSincroFasoresListCtrl::RepintaGrupos() {}

void CSincroFasoresListCtrl::OnTickPeticion(platform::WParam) {
  if (!pedir_ciclico) return;
  const platform::WindowHandle yo = handle();
  PideFasores();
  if (!platform::IsWindowAlive(yo)) return;
  RepintaGrupos();
  Redibuja();
}

void CSincroFasoresListCtrl::OnAbreDiagrama(char*, std::size_t) {}
void CSincroFasoresListCtrl::OnCierraDiagrama(int) {}
