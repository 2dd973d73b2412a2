/*
 * Asks which tables and which scope of settings an operation acts on. The constructor looks up the
 * mode's texts and options, fills the check list from the plain functions and sets the starting
 * ticks; Respuesta reads the controls back into a mask and a scope. List, ticks and mask share one
 * numbering: position 0 is the settings without tables, and table t, counted from 0, is at
 * position t + 1.
 */
#include "widgets/eleccion_tablas_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"

namespace {

// The entries a mask can hold: the settings without tables and 32 tables.
constexpr int kMaxTablas = 32;

// One row per mode. Its texts are translation keys, translated when the dialog is built and not
// here.
struct ModoTabla {
  int modo;
  ModoEleccionTablas textos;
};
constexpr ModoTabla kModos[] = {
    {kModoValoresPorDefecto,
     {TEXTO_ENTORNO("Ajustes por defecto"), TEXTO_ENTORNO("Poner ajustes por defecto"), false, true}},
    {kModoImprimirAjustes, {TEXTO_ENTORNO("Imprimir ajustes"), TEXTO_ENTORNO("Ajustes a imprimir"), true, true}},
    {kModoPeticionAjustes,
     {TEXTO_ENTORNO("Petición de ajustes"), TEXTO_ENTORNO("Ajustes a pedir"), false, false}},
    {kModoEnvioSelectivo,
     {TEXTO_ENTORNO("Envío selectivo de ajustes"), TEXTO_ENTORNO("Ajustes a enviar"), false, true}},
};

QString Traducido(const char* clave) { return QString::fromUtf8(Traduce(clave)); }

}  // namespace

bool DameModoEleccionTablas(int modo, ModoEleccionTablas* resultado) {
  for (const ModoTabla& m : kModos) {
    if (m.modo != modo) continue;
    // A null resultado just asks whether the mode exists; for an unknown mode it is left
    // untouched.
    if (resultado != nullptr) *resultado = m.textos;
    return true;
  }
  return false;
}

std::vector<std::string> EntradasTablas(int n_tablas) {
  std::vector<std::string> entradas{Traduce("Tabla única")};
  // Zero, negative and single counts all give the first entry alone. Three tables give 4 entries,
  // and 40 are cut to 32, which makes 33.
  if (n_tablas < 2) return entradas;
  const int n = std::min(n_tablas, kMaxTablas);
  for (int t = 1; t <= n; ++t) entradas.push_back(Formato(TraduceFormato("Tabla %d"), t));
  return entradas;
}

int EntradaTablaActual(int n_tablas, int tabla_actual) {
  // The bound is the same cut as in EntradasTablas, so the row returned exists in the list. With 4
  // tables, table 2 gives row 3; with 40, table 35 has no entry and gives row 0.
  if (n_tablas < 2 || tabla_actual < 0 || tabla_actual >= std::min(n_tablas, kMaxTablas)) return 0;
  return tabla_actual + 1;
}

std::vector<bool> MarcasIniciales(const ModoEleccionTablas& modo, int n_tablas, int tabla_activa) {
  // Sized from the list itself, so that the constructor can index ticks and entries together.
  const std::size_t n = EntradasTablas(n_tablas).size();
  std::vector<bool> marcas(n, modo.todas_marcadas);
  if (modo.todas_marcadas) return marcas;
  // The list has at least one entry, so this index exists. With 4 tables and table 1 active,
  // entries 0 and 2 end up ticked.
  marcas[0] = true;
  // A device of one table keeps its settings in the first entry.
  if (tabla_activa >= 0 && static_cast<std::size_t>(tabla_activa) + 1 < n) marcas[tabla_activa + 1] = true;
  return marcas;
}

uint64_t MascaraDeMarcas(const std::vector<bool>& marcas) {
  uint64_t mascara = 0;
  const std::size_t n = std::min<std::size_t>(marcas.size(), kMaxTablas + 1);
  for (std::size_t i = 0; i < n; ++i) {
    // The shifted one is 64 bits wide because entry 32 needs bit 32. Entries 0 and 2 ticked give 1
    // + 4 = 5.
    if (marcas[i]) mascara |= uint64_t{1} << i;
  }
  return mascara;
}

int AlcanceDeRadios(bool seleccion, bool panel, bool todos) {
  if (seleccion) return platform::kSettingsSelected;
  if (panel) return platform::kSettingsOfPanel;
  if (todos) return platform::kSettingsAll;
  return 0;
}

CElecTablasDlg::CElecTablasDlg(QWidget* padre, const platform::DefaultValuesRequest& peticion) : QDialog(padre) {
  ModoEleccionTablas modo{};
  if (!DameModoEleccionTablas(peticion.mode, &modo)) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    // An unknown mode is reported and then shown as default values, so that the texts translated
    // below are not null pointers.
    DameModoEleccionTablas(kModoValoresPorDefecto, &modo);
  }
  setWindowIcon(IconoAplicacion());
  setWindowTitle(Traducido(modo.titulo));
  auto* columna = new QVBoxLayout(this);
  auto* fila = new QHBoxLayout();
  columna->addLayout(fila);

  auto* grupo = new QGroupBox(Traducido(modo.grupo), this);
  PonIdControl(grupo, ID_GRUPO_TABLAS);
  auto* radios = new QVBoxLayout(grupo);
  auto anade_radio = [&](int id, const char* texto) {
    // The radio buttons share the group box as parent, which makes Qt keep them mutually
    // exclusive.
    auto* radio = new QRadioButton(Traducido(texto), grupo);
    PonIdControl(radio, id);
    radios->addWidget(radio);
    return radio;
  };
  anade_radio(ID_RADIO_SELECCION, TEXTO_ENTORNO("Selección panel derecho"));
  anade_radio(ID_RADIO_PANEL, TEXTO_ENTORNO("Todos panel derecho"));
  // One button starts ticked and a click cannot untick it without ticking another, so the answer
  // has a scope.
  anade_radio(ID_RADIO_TODOS, TEXTO_ENTORNO("Todos"))->setChecked(true);
  radios->addStretch();
  fila->addWidget(grupo);

  lista_ = new QListWidget(this);
  PonIdControl(lista_, ID_LISTA_TABLAS);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  const std::vector<std::string> entradas = EntradasTablas(peticion.table_count);
  const std::vector<bool> marcas = MarcasIniciales(modo, peticion.table_count, peticion.active_table);
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(entradas[i]), lista_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(marcas[i] ? Qt::Checked : Qt::Unchecked);
  }
  // The current row only marks the table being viewed; it ticks nothing.
  lista_->setCurrentRow(EntradaTablaActual(peticion.table_count, peticion.current_table));
  lista_->setMinimumWidth(160);
  fila->addWidget(lista_, 1);

  auto* solo_diferencias = new QCheckBox(Traducido(TEXTO_ENTORNO("Solo diferencias")), this);
  PonIdControl(solo_diferencias, ID_SOLO_DIFERENCIAS);
  // Created even when the mode does not offer it: hidden, it stays unticked and Respuesta reads
  // false.
  solo_diferencias->setVisible(modo.solo_diferencias);
  columna->addWidget(solo_diferencias);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b =
      AnadeAceptarCancelar(this, botones, Traducido(TEXTO_ENTORNO("Aceptar")), Traducido(TEXTO_ENTORNO("Cancelar")));
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

platform::DefaultValuesAnswer CElecTablasDlg::Respuesta() const {
  platform::DefaultValuesAnswer respuesta;
  std::vector<bool> marcas;
  for (int i = 0; i < lista_->count(); ++i) marcas.push_back(lista_->item(i)->checkState() == Qt::Checked);
  respuesta.table_mask = MascaraDeMarcas(marcas);
  auto marcado = [this](int id) {
    // The lookup takes a non-const dialog, hence the cast; nothing is modified. A control that is
    // not found counts as unticked.
    auto* boton = qobject_cast<QAbstractButton*>(ItemDialogo(const_cast<CElecTablasDlg*>(this), id));
    return boton != nullptr && boton->isChecked();
  };
  respuesta.choice = AlcanceDeRadios(marcado(ID_RADIO_SELECCION), marcado(ID_RADIO_PANEL), marcado(ID_RADIO_TODOS));
  ASERCION_TEXTO(respuesta.choice != 0, "cuales != VD_NINGUNO");
  respuesta.only_differences = marcado(ID_SOLO_DIFERENCIAS);
  return respuesta;
}
