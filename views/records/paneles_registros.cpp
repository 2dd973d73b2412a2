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
#include "views/records/comun_paneles.h"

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

CListaRegistros::CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PreparaLista(this, 950, {QString::fromUtf8(Traduce("Fecha"))});
  setColumnWidth(0, 190);
  show();
}

CListaRegistros::~CListaRegistros() = default;

void CListaRegistros::Redibuja() {
  filas_ = DameFilas();
  LlenaFilas(this, filas_);
}

void CListaRegistros::OnPedir() {}
void CListaRegistros::OnGuardar(int /*preselect*/) {}
void CListaRegistros::OnAbrir() {}

std::vector<bool> CListaRegistros::Seleccionadas() const {
  std::vector<bool> v;
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(filas_.size()); ++i) {
    v.push_back(topLevelItem(i)->isSelected());
  }
  return v;
}
void CListaRegistros::OnImprimir() {}
void CListaRegistros::OnBorrar() {}

CSucesosListCtrl::CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CSucesosListCtrl::~CSucesosListCtrl() = default;
std::vector<FILA_REGISTRO> CSucesosListCtrl::DameFilas() const {
  return FilasSucesos(Equipo());
}
void CSucesosListCtrl::OnGuardar(int preselect) {
  if (GuardaSucesos(Equipo(), Registros<SUCESO_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CSucesosListCtrl::OnAbrir() {
  if (AbreSucesos(Equipo())) Redibuja();
}

bool CFaltasListCtrl::diagnostico = false;

CFaltasListCtrl::CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CFaltasListCtrl::~CFaltasListCtrl() = default;
std::vector<FILA_REGISTRO> CFaltasListCtrl::DameFilas() const {
  return FilasFaltas(Equipo());
}
void CFaltasListCtrl::OnGuardar(int preselect) {
  if (GuardaFaltas(Equipo(), Registros<FALTA_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CFaltasListCtrl::OnAbrir() {
  if (AbreFaltas(Equipo())) Redibuja();
}

FALTA_REG* CFaltasListCtrl::DameFaltaSeleccionada() const {
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(Filas().size()); ++i) {
    if (topLevelItem(i)->isSelected()) {
      return const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(Filas()[static_cast<std::size_t>(i)].registro));
    }
  }
  return nullptr;
}

void CFaltasListCtrl::MuestraSeleccion() {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->isSelected()) {
      scrollToItem(topLevelItem(i));
      return;
    }
  }
}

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

// ---- fault report -----------------------------------------------------------

CFaltaScrollView::CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico)
    : QScrollArea(vista), CPanel(vista), p_LD_(p_LD), diagnostico_(diagnostico) {
  texto_ = new QLabel(this);
  texto_->setFont(fuente);
  setWidget(texto_);
  setWidgetResizable(true);
  setGeometry(0, 0, 0, 0);
  show();
}

CFaltaScrollView::~CFaltaScrollView() = default;

void CFaltaScrollView::PonFalta(const FALTA_REG* p_falta) {
  p_falta_ = p_falta;
  texto_->setText(p_falta != nullptr ? QString::fromStdString(TextoFechaRegistro(p_falta->fecha_inicio)) : QString());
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
