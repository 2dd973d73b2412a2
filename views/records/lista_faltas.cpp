#include "views/records/lista_faltas.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "app/controles.h"
#include "app/nodos_arbol.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/dialogos_registros.h"

namespace {

constexpr const char* kSinTipo = "************";
constexpr const char* kFormatoInicio = "%d/%m/%Y %H:%M:%S.%s";
constexpr const char* kFormatoHora = "%H:%M:%S.%s";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

void Mensaje(const char* texto) {
  MensajeBox("%s", Traduce(texto));
}

void CopiaTexto(char (&destino)[32], std::string texto) {
  platform::TruncateUtf8Bytes(texto, sizeof destino - 1);
  std::memset(destino, 0, sizeof destino);
  std::memcpy(destino, texto.data(), texto.size());
}

// The text of an option of a type magnitude: the device's, translated
// unless it is one character; a value the magnitude lacks says so.
std::string TextoOpcionTipo(const REC_MAG& mag, int32_t valor) {
  for (int32_t i = 0; mag.p_ops != nullptr && i < mag.num_ops; ++i) {
    if (mag.p_ops[i].valor != valor) continue;
    const std::string t(mag.p_ops[i].texto, strnlen(mag.p_ops[i].texto, sizeof mag.p_ops[i].texto));
    return t.size() == 1 ? t : std::string(TraduceDato(t.c_str()));
  }
  return Formato("<<!!op=%d >>", valor);
}

// The fault type's value: a float cut to an integer; none when it is not a
// number, infinite or beyond 32 bits.
bool ValorTipoFalta(int32_t bits, int32_t* valor) {
  const float v = std::bit_cast<float>(bits);
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return false;
  *valor = static_cast<int32_t>(v);
  return true;
}

int ComparaTextos(const char* a, std::size_t ta, const char* b, std::size_t tb) {
  const int c = std::memcmp(a, b, std::min(ta, tb));
  if (c != 0) return c;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

}  // namespace

// ---- conversion, merge and order ---------------------------------------------

void ConvierteFaltaCom(const LOGICAL_DEVICE* p_LD, FALTA_REG* f, const FALTA_COM& com) {
  CopiaTexto(f->texto_tipo_falta, kSinTipo);
  CopiaTexto(f->texto_tipo_disparo, kSinTipo);
  f->mag_tipo_falta = -1;
  f->mag_tipo_disparo = -1;
  f->valor_tipo_falta = 0;
  f->valor_tipo_disparo = 0;

  // Analog magnitudes the device knows, in order.
  const int32_t n_mad = std::clamp<int32_t>(com.num_m_a_d, 0, MAX_MAGS_FALTA_COM);
  ASERCION_TEXTO(com.num_m_a_d <= MAX_MAG_A_D, "num_m_a_d <= MAX_MAG_A_D");
  f->num_m_a_d = 0;
  for (int32_t i = 0; i < n_mad && f->num_m_a_d < MAX_MAG_A_D; ++i) {
    const MAG_FALTA_COM& m = com.m_a_d[i];
    if (BuscaIndiceMagnitud(p_LD, m.num_mag) == -1) continue;
    f->m_a_d[f->num_m_a_d++] = {m.num_mag, m.valor_prefalta, m.valor_falta};
  }

  // General magnitudes: the two types, then the others the device knows.
  const int32_t n_gen = std::clamp<int32_t>(com.num_m_gen, 0, MAX_MAGS_GEN_FALTA_COM);
  ASERCION_TEXTO(com.num_m_gen <= MAX_MAG_GEN, "num_m_gen <= MAX_MAG_GEN");
  f->num_m_gen = 0;
  for (int32_t i = 0; i < n_gen; ++i) {
    const MAG_GEN_FALTA_COM& m = com.m_gen[i];
    if (p_LD->p_mag_tipofalta != nullptr && m.num_mag == p_LD->num_mag_tipofalta) {
      f->mag_tipo_falta = m.num_mag;
      int32_t valor = 0;
      if (ValorTipoFalta(m.valor, &valor)) {
        f->valor_tipo_falta = static_cast<uint8_t>(valor);
        CopiaTexto(f->texto_tipo_falta, TextoOpcionTipo(*p_LD->p_mag_tipofalta, valor));
      }
      continue;
    }
    if (p_LD->p_mag_tipodisparo != nullptr && m.num_mag == p_LD->num_mag_tipodisparo) {
      f->mag_tipo_disparo = m.num_mag;
      f->valor_tipo_disparo = static_cast<uint8_t>(m.valor);
      CopiaTexto(f->texto_tipo_disparo, TextoOpcionTipo(*p_LD->p_mag_tipodisparo, m.valor));
      continue;
    }
    if (BuscaIndiceMagnitud(p_LD, m.num_mag) == -1 || f->num_m_gen >= MAX_MAG_GEN) continue;
    f->m_gen[f->num_m_gen++] = {m.num_mag, m.valor};
  }

  f->fecha_inicio = com.inicio_falta;
  f->fecha_disparo = com.orden_disparo;
  f->fecha_fin = com.fin_falta;

  // Signals in the device's order; a number taken into a pair is not visited
  // again.
  const int32_t n_sen = std::clamp<int32_t>(com.num_seniales, 0, MAX_SENIALES_FALTA_COM);
  std::vector<int32_t> numeros(static_cast<std::size_t>(n_sen));
  for (int32_t i = 0; i < n_sen; ++i) numeros[static_cast<std::size_t>(i)] = com.seniales[i].num_senial_univ;
  auto senial = [&](int32_t i) {
    return SENIAL_FALTA{numeros[static_cast<std::size_t>(i)], com.seniales[i].valor_senial};
  };
  const SENIAL_FALTA ninguna{-1, 0};
  f->num_s_a_d = 0;
  f->num_s_gen = 0;
  for (int32_t i = 0; i < n_sen; ++i) {
    const int32_t num = numeros[static_cast<std::size_t>(i)];
    if (num == -1) continue;
    const REC_SEN* rec = BuscaSenialPorNumUniv(p_LD, num);
    if (rec == nullptr) {
      TrazaPrintf("AVISO: senal con id_universal <%d> desconocida pero presente en el informe de falta.", num);
      continue;
    }
    if (rec->clase_sen == 'A') {
      if (f->num_s_a_d >= MAX_S_A_D) continue;
      PAR_S_A_D& par = f->s_a_d[f->num_s_a_d++];
      par.ss_a_d[0] = senial(i);
      par.ss_a_d[1] = ninguna;
      if (rec->num_rel_2 == -1) continue;
      for (int32_t j = i + 1; j < n_sen; ++j) {
        if (numeros[static_cast<std::size_t>(j)] != rec->num_rel_2) continue;
        par.ss_a_d[1] = senial(j);
        numeros[static_cast<std::size_t>(j)] = -1;
        break;
      }
    } else if (rec->clase_sen == 'D') {
      TrazaPrintf("==Clase de senal: disparo de proteccion => se busca la de arranque.");
      if (f->num_s_a_d >= MAX_S_A_D) continue;
      PAR_S_A_D& par = f->s_a_d[f->num_s_a_d++];
      par.ss_a_d[0] = ninguna;
      par.ss_a_d[1] = senial(i);
      for (int32_t j = i + 1; j < n_sen; ++j) {
        const int32_t otro = numeros[static_cast<std::size_t>(j)];
        if (otro == -1) continue;
        const REC_SEN* r = BuscaSenialPorNumUniv(p_LD, otro);
        if (r == nullptr || r->num_rel_2 != num) continue;
        par.ss_a_d[0] = senial(j);
        numeros[static_cast<std::size_t>(j)] = -1;
        break;
      }
    } else if (f->num_s_gen < MAX_S_GEN) {
      f->s_gen[f->num_s_gen++] = senial(i);
    }
  }
  f->marcado = 1;
  f->guardado = 0;
}

int ComparaFaltas(const FALTA_REG& a, const FALTA_REG& b, int32_t campo, bool ascendente) {
  int r = 0;
  switch (campo) {
    case -5:
      r = ComparaBytes(a.guardado, b.guardado, 0);
      if (r == 0) return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1);
      break;
    case -4: r = ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1); break;
    case -3: r = ComparaFechasRegistro(a.fecha_disparo, b.fecha_disparo, 1); break;
    case -2: r = ComparaFechasRegistro(a.fecha_fin, b.fecha_fin, 1); break;
    case -1:
      r = ComparaTextos(a.texto_tipo_falta, strnlen(a.texto_tipo_falta, sizeof a.texto_tipo_falta),
                        b.texto_tipo_falta, strnlen(b.texto_tipo_falta, sizeof b.texto_tipo_falta));
      if (r == 0) return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1);
      break;
    default: ASERCION_TEXTO(false, "FALSE"); return 0;
  }
  return ascendente ? r : -r;
}

// ---- the list ------------------------------------------------------------------

bool CFaltasListCtrl::diagnostico = false;
int CFaltasListCtrl::g_anchos[CFaltasListCtrl::kNumColumnas] = {42, 150, 80, 80, 100};

CFaltasListCtrl::CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  PonIdControl(this, 3333);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  con_tipo_ = p_LD == nullptr || p_LD->tipo_equipo != TIPO_PUQ;
  const int n = con_tipo_ ? kNumColumnas : kNumColumnas - 1;
  setColumnCount(n);
  QStringList cabeceras;
  const char* titulos[kNumColumnas] = {"RegsSals", "Inicio Falta", "Orden Disparo", "Fin Falta", "Tipo de falta"};
  for (int c = 0; c < n; ++c) cabeceras.push_back(QString::fromUtf8(Traduce(titulos[c])));
  setHeaderLabels(cabeceras);
  for (int c = 0; c < n; ++c) setColumnWidth(c, g_anchos[c]);
  PonCabeceraHora();
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* actual, QTreeWidgetItem*) { OnFocoCambiado(actual); });
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    // Column 1 from 3 pixels, 2 and 4 from 5, 3 from 6; column 0 none.
    static constexpr int kMinimos[kNumColumnas] = {-1, 3, 5, 6, 5};
    if (columna <= 0 || columna >= columnCount() || celda.width() <= kMinimos[columna]) return false;
    const auto* f = static_cast<const FALTA_REG*>(RegistroFila(fila));
    if (f == nullptr) return false;
    // The tip of column 1 is the whole start, also in interval mode.
    *texto = columna == 1 ? Q(FormateaFechaHora(f->fecha_inicio, kFormatoInicio)) : TextoCelda(f, columna);
    *desp = 6;
    return true;
  });
  Rellena();
  comandos_ = TablaComandosMenu(VentanaVista(), {600, 604, 510, 260, 261, 500, 501}, {260, 261});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(QString::fromUtf8(Traduce("Faltas")));
}

CFaltasListCtrl::~CFaltasListCtrl() {
  GuardaMarcas();
  ASERCION_TEXTO(header()->count() == (con_tipo_ ? kNumColumnas : kNumColumnas - 1), "num_cols == tam_array (anchos)");
  for (int c = 0; c < header()->count() && c < kNumColumnas; ++c) g_anchos[c] = columnWidth(c);
}

std::vector<FILA_REGISTRO> CFaltasListCtrl::DameFilas() const {
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return {};
  const int32_t campo = p_LD->campo_orden_faltas;
  const bool asc = p_LD->orden_ascendente_faltas;
  OrdenaConMarcas(
      p_LD->p_faltas, [&](const FALTA_REG* a, const FALTA_REG* b) { return ComparaFaltas(*a, *b, campo, asc) < 0; },
      [](const FALTA_REG& f) { return f.marcado != 0; }, &registros, &marcas);
  std::vector<FILA_REGISTRO> filas;
  filas.reserve(registros.size());
  for (const void* r : registros) filas.push_back({r, {}});
  return filas;
}

QString CFaltasListCtrl::TextoCelda(const void* registro, int columna) const {
  const auto* f = static_cast<const FALTA_REG*>(registro);
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (f == nullptr || p_LD == nullptr) return {};
  switch (columna) {
    case 0: return Q(TextoMarcaRegistro(f->guardado));
    case 1: return Q(TextoHoraInicio(f->fecha_inicio, p_LD->con_intervalo_faltas, p_LD->ref_intervalo_faltas));
    case 2: return Q(FormateaFechaHora(f->fecha_disparo, kFormatoHora));
    case 3: return Q(FormateaFechaHora(f->fecha_fin, kFormatoHora));
    case 4: return QString::fromUtf8(f->texto_tipo_falta, static_cast<int>(strnlen(f->texto_tipo_falta, 32)));
    default: return {};
  }
}

QString CFaltasListCtrl::TextoCabecera(int columna) const {
  return headerItem()->text(columna);
}

void CFaltasListCtrl::PonCabeceraHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  ::PonCabeceraHora(this, 1, p_LD != nullptr && p_LD->con_intervalo_faltas, "Inicio Falta");
}

void CFaltasListCtrl::Rellena() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  const int32_t campo = p_LD->campo_orden_faltas;
  const bool asc = p_LD->orden_ascendente_faltas;
  OrdenaConMarcas(
      p_LD->p_faltas, [&](const FALTA_REG* a, const FALTA_REG* b) { return ComparaFaltas(*a, *b, campo, asc) < 0; },
      [](const FALTA_REG& f) { return f.marcado != 0; }, &registros, &marcas);
  {
    // The report follows the focus once the rows are in.
    const QSignalBlocker bloqueo(this);
    LlenaRegistros(registros, marcas, asc);
  }
  for (int c = 0; c < columnCount(); ++c) QuitaImagenCabecera(this, c);
  const int columna = static_cast<int>(std::find(std::begin(kCampos), std::end(kCampos), campo) - std::begin(kCampos));
  if (columna < columnCount()) PonMarcaOrden(this, columna, asc);
  // The focus on the row made visible: the first marked one ascending, the
  // last descending.
  QTreeWidgetItem* foco = nullptr;
  for (int i = 0; i < static_cast<int>(marcas.size()); ++i) {
    if (marcas[static_cast<std::size_t>(i)] && (foco == nullptr || !asc)) foco = topLevelItem(i);
  }
  if (foco != nullptr) setCurrentItem(foco, 0, QItemSelectionModel::NoUpdate);
  OnFocoCambiado(currentItem());
  EnviaTitulo("Faltas", static_cast<int>(registros.size()));
}

void CFaltasListCtrl::GuardaMarcas() {
  const std::vector<bool> sel = Seleccionadas();
  for (std::size_t i = 0; i < Filas().size() && i < sel.size(); ++i) {
    const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(Filas()[i].registro))->marcado = sel[i] ? 1 : 0;
  }
}

int CFaltasListCtrl::AnadeFaltas(const std::vector<FALTA_REG>& faltas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_faltas == nullptr) return 0;
  clearSelection();
  const int n = ::AnadeFaltas(p_LD, faltas);
  return n;
}

std::vector<FALTA_REG*> CFaltasListCtrl::Elegidas(bool todas) const {
  std::vector<FALTA_REG*> v;
  const std::vector<bool> sel = Seleccionadas();
  const std::vector<FALTA_REG*> filas = Registros<FALTA_REG>();
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (todas || (i < sel.size() && sel[i])) v.push_back(filas[i]);
  }
  return v;
}

FALTA_REG* CFaltasListCtrl::DameFaltaSeleccionada() const {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return nullptr;
  return const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(RegistroFila(indexOfTopLevelItem(item))));
}

void CFaltasListCtrl::MuestraSeleccion() {
  if (QTreeWidgetItem* item = currentItem()) scrollToItem(item);
}

void CFaltasListCtrl::OnFocoCambiado(QTreeWidgetItem* actual) {
  const platform::WindowHandle vista = VentanaVista();
  if (vista == platform::kNoWindow) return;
  FALTA_REG* f = actual != nullptr ? DameFaltaSeleccionada() : nullptr;
  platform::SendWindowMessage(vista, WM_FALTA_ELEGIDA, reinterpret_cast<platform::WParam>(f), 0);
}

// ---- commands ---------------------------------------------------------------------

void CFaltasListCtrl::OnPedir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  PETICION_REGISTROS peticion{};
  CPedirRegsDialog dialogo(this, Traduce("Pedir FALTAS"), p_LD->orden_campos_faltas, &peticion);
  if (dialogo.DoModal() != IDOK) return;
  PideFaltas(peticion);
}

bool CFaltasListCtrl::PideFaltas(const PETICION_REGISTROS& peticion) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return false;
  const platform::WindowHandle yo = handle();
  std::vector<FALTA_COM> com;
  const bool ok = PedirFaltas(&com, p_LD->texto_faltas, peticion, p_LD, p_LD->p_ses);
  if (!ok || !platform::IsWindowAlive(yo)) return false;
  if (com.empty()) {
    Mensaje("No hay faltas");
    return false;
  }
  std::vector<FALTA_REG> faltas(com.size());
  for (std::size_t i = 0; i < com.size(); ++i) ConvierteFaltaCom(p_LD, &faltas[i], com[i]);
  com.clear();
  AnadeFaltas(faltas);
  Rellena();
  return true;
}

void CFaltasListCtrl::OnGuardar(int preselect) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  GuardaMarcas();
  if (GuardaFaltas(p_LD, Registros<FALTA_REG>(), Seleccionadas(), preselect)) Rellena();
}

void CFaltasListCtrl::OnAbrir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (AbreFaltas(p_LD)) Rellena();
}

bool CFaltasListCtrl::PreguntaAmbito(const char* titulo, bool* todas) {
  int32_t estado = REG_SELECCION;
  CSelecRegsDialog dialogo(this, titulo, &estado);
  if (dialogo.DoModal() != IDOK) return false;
  ASERCION_TEXTO(estado == REG_SELECCION || estado == REG_TODOS, "status == REG_SELECCION || status == REG_TODOS");
  *todas = estado == REG_TODOS;
  return true;
}

void CFaltasListCtrl::OnImprimir(int pregunta) {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  bool todas = false;
  if (pregunta == 0 && !PreguntaAmbito(Traduce("Imprimir Faltas"), &todas)) return;
  ImprimeFaltas(todas);
}

void CFaltasListCtrl::ImprimeFaltas(bool todas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  const std::vector<FALTA_REG*> elegidas = Elegidas(todas);
  if (elegidas.empty()) {
    Mensaje("No hay faltas seleccionadas");
    return;
  }
  std::vector<FALTA_REG> copias;
  copias.reserve(elegidas.size());
  for (const FALTA_REG* f : elegidas) copias.push_back(*f);
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string path = cfg != nullptr ? cfg->GetPrintFaltas() : "";
  TextoEstado(0, 1000, Traduce("Imprimiendo faltas"));
  if (ExportaRegistroFalta(copias, p_LD, path.c_str(), true)) {
    if (SalidasAjustes().ImprimeFicheroHtml != nullptr) SalidasAjustes().ImprimeFicheroHtml(path.c_str());
  }
  BorraTextoEstado();
}

void CFaltasListCtrl::OnBorrar(int pregunta) {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  bool todas = false;
  if (pregunta == 0 && !PreguntaAmbito(Traduce("Borrar FALTAS"), &todas)) return;
  BorraFaltas(todas);
}

void CFaltasListCtrl::BorraFaltas(bool todas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_faltas == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  GuardaMarcas();
  const std::vector<FALTA_REG*> elegidas = Elegidas(todas);
  std::vector<FALTA_REG*>& lista = *p_LD->p_faltas;
  for (FALTA_REG* f : elegidas) {
    const auto it = std::find(lista.begin(), lista.end(), f);
    if (it == lista.end()) continue;
    lista.erase(it);
    delete f;
  }
  // The rows go before the records they point at are looked at again.
  Rellena();
  const int n = topLevelItemCount();
  if (n > 0) {
    QTreeWidgetItem* ultima = topLevelItem(n - 1);
    ultima->setSelected(true);
    setCurrentItem(ultima, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(ultima);
  } else {
    OnFocoCambiado(nullptr);
  }
}

void CFaltasListCtrl::OnSeleccionarTodo() {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  selectAll();
}

void CFaltasListCtrl::OnCmdColumnaHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  const FALTA_REG* foco = DameFaltaSeleccionada();
  if (foco == nullptr) return;
  if (!CambiaModoHora(&p_LD->con_intervalo_faltas, &p_LD->ref_intervalo_faltas, &foco->fecha_inicio)) return;
  PonCabeceraHora();
}

void CFaltasListCtrl::OnColumnClick(int columna) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || columna < 0 || columna >= columnCount()) return;
  if (TeclasEspeciales()) {
    diagnostico = !diagnostico;
    viewport()->update();
    Rellena();
    return;
  }
  const int32_t campo = kCampos[columna];
  if (p_LD->campo_orden_faltas == campo) {
    p_LD->orden_ascendente_faltas = !p_LD->orden_ascendente_faltas;
  } else {
    p_LD->campo_orden_faltas = campo;
    p_LD->orden_ascendente_faltas = true;
  }
  GuardaMarcas();
  Rellena();
}

CSideBarMenu* CFaltasListCtrl::ConstruyeMenu() {
  menu_->clear();
  menu_->AnadeComando(comandos_, 600);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 604);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 510);
  menu_->SetBoldItem(510);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 260);
  if (QAction* abrir = menu_->AnadeComando(comandos_, 261)) {
    const LOGICAL_DEVICE* p_LD = Equipo();
    abrir->setEnabled(p_LD != nullptr && EsSesionEmulada(p_LD->p_ses));
  }
  menu_->AnadeComando(comandos_, 500);
  menu_->AnadeComando(comandos_, 501);
  return menu_;
}

void CFaltasListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnSeleccionarTodo(); return;
    case 604: OnCmdColumnaHora(); return;
    case 510:
      platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 510, 0);
      return;
    case 260: OnGuardar(1); return;
    case 261: OnAbrir(); return;
    case 500: OnImprimir(1); return;
    case 501: OnBorrar(1); return;
    default: return;
  }
}

void CFaltasListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

void CFaltasListCtrl::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Delete) {
    OnBorrar(1);
    return;
  }
  CListaRegistros::keyPressEvent(evento);
}

void CFaltasListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  CListaRegistros::mouseDoubleClickEvent(evento);
  platform::SendWindowMessage(VentanaVista(), WM_COMANDO_FALTAS, 0, 0);
}
