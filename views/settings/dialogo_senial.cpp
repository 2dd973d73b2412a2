/*
 * Lets the user pick the signal number stored in the PC copy of a setting and walk to the
 * neighbouring rows without closing. EditaSenialFila checks the row, builds the dialog, calls
 * OnInitDialog and runs it. RellenaGrupos fills the group box and then has RellenaSenales fill the
 * signal list; accepting writes the number back through Acepta, and Navega closes or moves on. The
 * row, its setting and its table index describe one target and must change together. RellenaGrupos
 * also sets sin_senial_actual_, which RellenaSenales reads, so it has to run first for each new
 * setting.
 */
#include "views/settings/dialogo_senial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <strings.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "widgets/controles.h"
#include "widgets/tipo_ops_dlg.h"
#include "widgets/traduce.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"

namespace {

constexpr int kAnchoPlantilla = 236;
constexpr int kAltoPlantilla = 185;

const ADIC_ENUM_SEN* Adic(const NODO_AJUSTE* p_ajuste) {
  return p_ajuste != nullptr ? p_ajuste->inf_adic.p_adic_dword_enum_Sen : nullptr;
}

// The letters sit in a fixed field that may fill it without a terminator, hence the bounded
// length. With "AB" in the field, 'B' is found, while bytes after the terminator are not searched;
// an empty field accepts no letter.
bool LetraEn(const char* letras, std::size_t tam, char letra) {
  return letra != '\0' && ::memchr(letras, letra, ::strnlen(letras, tam)) != nullptr;
}

// The PC value of the table; false when the copy has no such table.
bool LeeValorPC(NODO_AJUSTE* p_ajuste, int32_t tabla, int32_t* valor) {
  const void* p = DamePunteroValorAjuste(p_ajuste, tabla, LOCAL);
  if (p == nullptr) return false;
  // Copied byte by byte, so the storage needs no particular type or alignment. On false the output
  // keeps its earlier value.
  std::memcpy(valor, p, sizeof *valor);
  return true;
}

// Sorted boxes keep their entries in the order the search compares them:
// without regard to case (BuscaEntradaLista).
int PosicionOrdenada(int n, const std::function<QString(int)>& texto, const std::string& nuevo) {
  // The search passes over equal texts, so a new entry lands after its equals: "beta" added to
  // "alfa", "Beta", "gamma" goes to position 2.
  int i = 0;
  while (i < n && ::strcasecmp(texto(i).toUtf8().constData(), nuevo.c_str()) <= 0) ++i;
  return i;
}

// The returned position holds only until the next insertion, which may shift it. What identifies
// an entry for good is the number stored with it.
int AnadeOrdenado(QComboBox* combo, const std::string& texto, int dato) {
  const int i = PosicionOrdenada(combo->count(), [combo](int k) { return combo->itemText(k); }, texto);
  combo->insertItem(i, QString::fromStdString(texto), dato);
  return i;
}

int AnadeOrdenado(QListWidget* lista, const std::string& texto, int32_t dato) {
  const int i = PosicionOrdenada(lista->count(), [lista](int k) { return lista->item(k)->text(); }, texto);
  auto* item = new QListWidgetItem(QString::fromStdString(texto));
  item->setData(Qt::UserRole, dato);
  lista->insertItem(i, item);
  return i;
}

int BuscaExacta(QListWidget* lista, const QString& texto) {
  for (int i = 0; i < lista->count(); ++i) {
    if (lista->item(i)->text() == texto) return i;
  }
  return -1;
}

}  // namespace

// Prefers a place right of the pointer and a third of the height above it. For a 400x300 dialog on
// a 1920x1080 desktop at the origin, a pointer at (1000, 500) gives (1200, 400). With the pointer
// at x 1500, 1700 + 400 passes the edge, so x becomes 1500 - 800 = 700.
QPoint PosicionJuntoPuntero(QSize tam, QPoint puntero, QRect escritorio) {
  const int w = tam.width();
  const int h = tam.height();
  // Computed relative to the desktop's corner, which is added back at the end, so a screen that
  // does not start at (0, 0) works too.
  const QPoint p = puntero - escritorio.topLeft();
  int x = p.x() + w / 2;
  if (x + w > escritorio.width()) x = p.x() - 2 * w;
  int y = p.y() - h / 3;
  if (y < h / 3) y = h / 3;
  if (y > escritorio.height() - h - h / 3) y = escritorio.height() - h - h / 3;
  return escritorio.topLeft() + QPoint(x, y);
}

int32_t TablaSenial(const NODO_AJUSTE* p_ajuste) { return DameTablaActualAjuste(p_ajuste); }

bool SenialEditable(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DDWORDENUM_SEN || Adic(p_ajuste) == nullptr) return false;
  const int32_t tabla = TablaSenial(p_ajuste);
  // The range test precedes the shift because shifting a 32-bit value by 32 or more, or by a
  // negative count, is undefined. Table 3 tests mask 8.
  return tabla >= 0 && tabla < 32 && (p_ajuste->bits_valor_PC & (1u << tabla)) != 0;
}

// Builds the controls and their connections only. The setting is looked up and the boxes are
// filled in OnInitDialog.
CDDWORDENUM_SENDialog::CDDWORDENUM_SENDialog(QWidget* lista, FilasSenial* filas, int ind_tabla, int ind_item)
    : CResizableDialog(lista), filas_(filas), ind_tabla_(ind_tabla), ind_item_(ind_item) {
  ASERCION_TEXTO(lista != nullptr, "IsWindow (pParent->m_hWnd)");
  PonIdControl(this, IDD_EDITA_SENIAL);
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Edita señal")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The template in dialog units of the dialog's font.
  const QFontMetrics medida(font());
  // A horizontal unit is a quarter of the average character width and a vertical one an eighth of
  // the font height. With a font of 8 by 16 pixels both are 2, so the 225x105 list measures
  // 450x210.
  const double ux = medida.averageCharWidth() / 4.0;
  const double uy = medida.height() / 8.0;
  auto coloca = [&](QWidget* w, int id, int x, int y, int ancho, int alto) {
    PonIdControl(w, id);
    w->setGeometry(static_cast<int>(x * ux), static_cast<int>(y * uy), static_cast<int>(ancho * ux),
                   static_cast<int>(alto * uy));
  };
  etiqueta_seniales_ = new QLabel(QStringLiteral(TEXTO_ENTORNO("Señales")), this);
  coloca(etiqueta_seniales_, IDC_ETIQUETA_SENIALES, 5, 10, 30, 8);
  busqueda_ = new QLineEdit(this);
  coloca(busqueda_, IDC_BUSQUEDA_SENIAL, 45, 5, 186, 12);
  lista_ = new QListWidget(this);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  coloca(lista_, IDC_LISTA_SENIALES, 5, 20, 225, 105);
  etiqueta_grupos_ = new QLabel(QStringLiteral(TEXTO_ENTORNO("Grupos de señales")), this);
  coloca(etiqueta_grupos_, IDC_ETIQUETA_GRUPOS, 5, 135, 80, 8);
  todas_ = new QCheckBox(QStringLiteral(TEXTO_ENTORNO("Todas las señales")), this);
  coloca(todas_, IDC_TODAS_SENIALES, 135, 133, 70, 10);
  grupos_ = new QComboBox(this);
  coloca(grupos_, IDC_GRUPOS_SENIALES, 5, 145, 225, 12);
  anterior_ = new QPushButton(QStringLiteral("<-"), this);
  coloca(anterior_, IDC_SENIAL_ANTERIOR, 65, 165, 20, 15);
  aceptar_ = new QPushButton(QStringLiteral(TEXTO_ENTORNO("Aceptar")), this);
  coloca(aceptar_, ID_ACEPTAR, 90, 165, 44, 15);
  aceptar_->setDefault(true);
  siguiente_ = new QPushButton(QStringLiteral("->"), this);
  coloca(siguiente_, IDC_SENIAL_SIGUIENTE, 140, 165, 20, 15);
  cancelar_ = new QPushButton(QStringLiteral(TEXTO_ENTORNO("Cancelar")), this);
  coloca(cancelar_, ID_CANCELAR, 185, 165, 44, 15);
  // Buttons in a Qt dialog are auto-default, so a focused one would take over the Enter key;
  // switched off here, Enter keeps meaning accept.
  for (QPushButton* b : {anterior_, siguiente_, cancelar_}) b->setAutoDefault(false);
  resize(static_cast<int>(kAnchoPlantilla * ux), static_cast<int>(kAltoPlantilla * uy));

  QObject::connect(grupos_, &QComboBox::currentIndexChanged, this, [this](int) { OnCambioGrupo(); });
  // textEdited reports typing but not setText, so the text RellenaSenales puts in the box starts
  // no search.
  QObject::connect(busqueda_, &QLineEdit::textEdited, this, [this](const QString&) { OnCambioBusqueda(); });
  QObject::connect(siguiente_, &QPushButton::clicked, this, [this] { OnSiguiente(); });
  QObject::connect(anterior_, &QPushButton::clicked, this, [this] { OnAnterior(); });
  QObject::connect(aceptar_, &QPushButton::clicked, this, [this] { OnOK(); });
  QObject::connect(cancelar_, &QPushButton::clicked, this, [this] { OnCancel(); });
  // clicked is not emitted by setChecked, so clearing the box in OnInitDialog does not refill the
  // list.
  QObject::connect(todas_, &QCheckBox::clicked, this, [this](bool) { OnTodasSenales(); });
}

void CDDWORDENUM_SENDialog::OnInitDialog() {
  CResizableDialog::OnInitDialog();
  // Has to come before the widening below, which measures the texts as they will be shown.
  TraduceVentana(this);
  // The template was measured for a narrower font: a text keeps its whole
  // width from where it starts.
  for (QWidget* w : std::initializer_list<QWidget*>{etiqueta_seniales_, etiqueta_grupos_, todas_}) {
    if (w->sizeHint().width() > w->width()) w->resize(w->sizeHint().width(), w->height());
  }
  const QPoint puntero = con_puntero_ ? puntero_ : QCursor::pos();
  // screenAt gives null for a point outside every screen; the primary screen then stands in.
  QScreen* pantalla = QGuiApplication::screenAt(puntero);
  if (pantalla == nullptr) pantalla = QGuiApplication::primaryScreen();
  if (pantalla != nullptr) move(PosicionJuntoPuntero(size(), puntero, pantalla->geometry()));
  anterior_->setToolTip(QString::fromUtf8(Traduce("Aceptar e ir a anterior señal")));
  siguiente_->setToolTip(QString::fromUtf8(Traduce("Aceptar e ir a siguiente señal")));
  aceptar_->setToolTip(QString::fromUtf8(Traduce("Aceptar y salir")));

  AnchorControl(etiqueta_seniales_, ANCLA_SUP_IZQ, NOANCHOR);
  AnchorControl(busqueda_, ANCLA_SUP_IZQ, ANCLA_SUP_DER);
  AnchorControl(lista_, ANCLA_SUP_IZQ, ANCLA_INF_DER);
  AnchorControl(etiqueta_grupos_, ANCLA_INF_IZQ, NOANCHOR);
  AnchorControl(todas_, ANCLA_INF_DER, NOANCHOR);
  AnchorControl(grupos_, ANCLA_INF_IZQ, ANCLA_INF_DER);
  for (QPushButton* b : {anterior_, aceptar_, siguiente_, cancelar_}) AnchorControl(b, ANCLA_INF_DER, NOANCHOR);

  p_ajuste_ = filas_ != nullptr ? filas_->AjusteFila(ind_item_) : nullptr;
  ASERCION_TEXTO(p_ajuste_ != nullptr, "p_ajuste != NULL");
  ASERCION_TEXTO(p_ajuste_ == nullptr || p_ajuste_->tipo_aj == DDWORDENUM_SEN,
                 "p_ajuste->tipo_aj == DDWORDENUM_SEN");
  AjustaCombo(grupos_, 12);
  todas_->setChecked(false);
  // Clears the earlier selection so that the row RellenaGrupos selects is the one being edited.
  if (filas_ != nullptr) filas_->DeseleccionaFilas();
  // Leaves the dialog open with empty boxes; with no entry to choose, accepting just beeps.
  if (p_ajuste_ == nullptr || p_ajuste_->tipo_aj != DDWORDENUM_SEN || Adic(p_ajuste_) == nullptr) return;
  RellenaGrupos();
}

void CDDWORDENUM_SENDialog::RellenaGrupos() {
  setWindowTitle(QString::fromStdString(Campo(p_ajuste_->texto)));
  filas_->SeleccionaFila(ind_item_, true);
  // Adding the first entry to an empty combo box and setCurrentIndex both emit
  // currentIndexChanged, which would run OnCambioGrupo halfway through. The block lasts to the end
  // of the method, where the signal list is filled by an explicit call.
  const QSignalBlocker bloqueo(grupos_);
  grupos_->clear();
  LOGICAL_DEVICE* p_LD = p_ajuste_->p_LD;
  const ADIC_ENUM_SEN* adic = Adic(p_ajuste_);
  int32_t valor = 0;
  const REC_SEN* actual = nullptr;
  if (p_LD != nullptr && LeeValorPC(p_ajuste_, ind_tabla_, &valor)) {
    actual = BuscaRegistroPorClave(p_LD->p_rec_sens, p_LD->n_rec_sens, valor);
  }
  const char* texto_actual = nullptr;
  for (int32_t i = 0; p_LD != nullptr && p_LD->p_grupos_sens != nullptr && i < p_LD->n_grupos_sens; ++i) {
    const GRUPO_SENIALES& g = p_LD->p_grupos_sens[i];
    TrazaPrintf("p_grps_sens[%d].texto_clase_sen=%s", i, g.texto_clase_sen);
    if (!LetraEn(adic->clases_2, sizeof adic->clases_2, g.clase_sen)) continue;
    // The group's index in the device's array goes in as the entry's data, since sorting makes the
    // row differ from it.
    const int indice = AnadeOrdenado(grupos_, Campo(g.texto_clase_sen), i);
    TrazaPrintf("index=%d", indice);
    if (actual != nullptr && g.clase_sen == actual->clase_sen) {
      // Two groups of one class: the first stays the current one.
      ASERCION_TEXTO(texto_actual == nullptr, "p_texto_clase_sen==NULL");
      if (texto_actual == nullptr) texto_actual = g.texto_clase_sen;
    }
  }
  // A value that names no signal, or a signal of a group the setting does
  // not offer, preselects nothing: the groups are there to pick from.
  sin_senial_actual_ = texto_actual == nullptr;
  TrazaPrintf("p_texto_clase_sen=%s", texto_actual != nullptr ? texto_actual : "(ninguno)");
  if (texto_actual != nullptr) {
    // Looked up again by text because groups inserted later may have moved the entry.
    const int ind_sel = grupos_->findText(QString::fromUtf8(texto_actual), Qt::MatchExactly);
    ASERCION_TEXTO(ind_sel >= 0, "ind_sel!=CB_ERR");
    grupos_->setCurrentIndex(ind_sel);
  } else {
    grupos_->setCurrentIndex(grupos_->count() > 0 ? 0 : -1);
  }
  grupos_->setFocus();
  // The "all" box keeps its state when moving between settings, so the new one may open with every
  // offered group listed.
  RellenaSenales(todas_->isChecked() ? -1 : (grupos_->currentIndex() >= 0 ? grupos_->currentData().toInt() : -2));
}

// Takes a group index, -1 for all the groups the setting offers, or -2 for none. The list and the
// search text are emptied first, so an early return leaves both blank.
void CDDWORDENUM_SENDialog::RellenaSenales(int ind_grupo) {
  lista_->clear();
  busqueda_->clear();
  if (p_ajuste_ == nullptr) return;
  LOGICAL_DEVICE* p_LD = p_ajuste_->p_LD;
  const ADIC_ENUM_SEN* adic = Adic(p_ajuste_);
  // -2: no group to show.
  if (p_LD == nullptr || adic == nullptr || ind_grupo < -1 || ind_grupo >= p_LD->n_grupos_sens ||
      (ind_grupo >= 0 && p_LD->p_grupos_sens == nullptr)) {
    return;
  }
  int32_t valor = 0;
  const std::string texto_actual =
      LeeValorPC(p_ajuste_, ind_tabla_, &valor) ? DameTextoSenialUniv(p_LD, valor, true) : std::string();
  bool hay_recordado = false;
  int n_elems = 0;
  for (int32_t i = 0; p_LD->p_rec_sens != nullptr && i < p_LD->n_rec_sens; ++i) {
    const REC_SEN& s = p_LD->p_rec_sens[i];
    // A signal must pass two filters: its conect_sen letter in clases_1, and its class, which is
    // either the chosen group's or, for all groups, one in clases_2.
    if (!LetraEn(adic->clases_1, sizeof adic->clases_1, s.conect_sen)) continue;
    // All the groups are the ones the setting offers: a signal of another
    // class is none the setting accepts.
    if (ind_grupo == -1 ? !LetraEn(adic->clases_2, sizeof adic->clases_2, s.clase_sen)
                        : s.clase_sen != p_LD->p_grupos_sens[ind_grupo].clase_sen) {
      continue;
    }
    const std::string texto = DameTextoSenialUniv(p_LD, s.num_sen_univ, true);
    AnadeOrdenado(lista_, texto, s.num_sen_univ);
    ++n_elems;
    if (!sin_senial_actual_ && texto == texto_actual) hay_recordado = true;
  }
  if (ind_grupo == -1) ASERCION_TEXTO(n_elems == adic->num_ops, "n_elems==p_adic_dword_enum_Sen->num_ops");
  if (lista_->count() == 0) return;
  // Three outcomes: the current signal is listed and gets selected; it belongs to another group
  // and the first row is selected; or the setting has no usable signal and no row is, so accepting
  // is refused until the user picks one.
  int ind_sel = -1;
  if (hay_recordado) {
    ind_sel = BuscaExacta(lista_, QString::fromStdString(texto_actual));
    ASERCION_TEXTO(ind_sel >= 0, "ind_sel!=LB_ERR");
  } else if (!sin_senial_actual_) {
    ind_sel = 0;
  }
  if (ind_sel < 0) return;
  lista_->setCurrentRow(ind_sel);
  lista_->scrollToItem(lista_->item(ind_sel), QAbstractItemView::PositionAtTop);
  if (hay_recordado) busqueda_->setText(QString::fromStdString(texto_actual));
}

void CDDWORDENUM_SENDialog::OnCambioGrupo() {
  // The combo box does not decide the content while all signals are shown.
  if (todas_->isChecked()) return;
  RellenaSenales(grupos_->currentIndex() >= 0 ? grupos_->currentData().toInt() : -2);
}

void CDDWORDENUM_SENDialog::OnTodasSenales() {
  if (todas_->isChecked()) {
    grupos_->setEnabled(false);
    RellenaSenales(-1);
  } else {
    grupos_->setEnabled(true);
    RellenaSenales(grupos_->currentIndex() >= 0 ? grupos_->currentData().toInt() : -2);
  }
}

void CDDWORDENUM_SENDialog::OnCambioBusqueda() {
  // Typing moves an existing selection but does not create one: with no row selected the search
  // does nothing.
  if (lista_->currentRow() < 0 || lista_->selectedItems().isEmpty()) return;
  const int i = BuscaEntradaLista(lista_, busqueda_->text().toUtf8().constData());
  if (i >= 0) lista_->setCurrentRow(i);
}

// Writes the chosen signal to the PC copy. False means nothing was written, and the callers then
// neither close nor move.
bool CDDWORDENUM_SENDialog::Acepta() {
  QListWidgetItem* elegido = lista_->currentItem();
  // In Qt the current item need not be selected, so both are required; a merely focused row is not
  // taken as a choice.
  if (elegido == nullptr || !elegido->isSelected() || p_ajuste_ == nullptr) {
    platform::CurrentUiHost().Beep();
    return false;
  }
  void* valor = DamePunteroValorAjuste(p_ajuste_, ind_tabla_, LOCAL);
  if (valor == nullptr) {
    platform::CurrentUiHost().Beep();
    return false;
  }
  // Taken from the entry's data and not its text, so two signals with the same text still store
  // their own numbers.
  const int32_t nuevo = elegido->data(Qt::UserRole).toInt();
  std::memcpy(valor, &nuevo, sizeof nuevo);
  // The difference is updated after the value is written, and the row is refreshed last, once both
  // are in place.
  ActualizaDiferenciaAjuste(p_ajuste_, ind_tabla_);
  filas_->RefrescaFila(ind_item_);
  return true;
}

void CDDWORDENUM_SENDialog::OnOK() {
  if (Acepta()) Navega(0);
}

void CDDWORDENUM_SENDialog::OnSiguiente() {
  if (Acepta()) Navega(+1);
}

void CDDWORDENUM_SENDialog::OnAnterior() {
  if (Acepta()) Navega(-1);
}

// Runs after Acepta has stored the value. If the neighbour cannot be edited, the dialog beeps and
// stays on the same row, with that value already saved.
void CDDWORDENUM_SENDialog::Navega(int direccion) {
  if (direccion == 0) {
    done(ACEPTAR);
    return;
  }
  // May ask for row -1 or one past the last, so AjusteFila must answer null there; SenialEditable
  // turns null into a refusal.
  NODO_AJUSTE* vecino = filas_->AjusteFila(ind_item_ + direccion);
  // Only a signal setting whose PC copy holds a value, as the list edits.
  if (!SenialEditable(vecino)) {
    platform::CurrentUiHost().Beep();
    return;
  }
  // Uses the old index, so it must precede the change. Going forward from row 4 deselects 4, and
  // RellenaGrupos then selects 5.
  filas_->SeleccionaFila(ind_item_, false);
  ind_item_ += direccion;
  p_ajuste_ = vecino;
  ind_tabla_ = TablaSenial(vecino);
  RellenaGrupos();
}

// Undoes nothing: values stored with the arrow buttons before cancelling remain.
void CDDWORDENUM_SENDialog::OnCancel() { done(CANCELAR); }

// Escape reaches a Qt dialog as reject, and this makes it end with the same result code as the
// cancel button.
void CDDWORDENUM_SENDialog::reject() { OnCancel(); }

// A row that cannot be edited returns CANCELAR without opening anything. CANCELAR does not prove
// the settings are unchanged, since the arrows may have stored values first.
int EditaSenialFila(QWidget* lista, FilasSenial* filas, int ind_item, QPoint puntero) {
  NODO_AJUSTE* p_ajuste = filas != nullptr ? filas->AjusteFila(ind_item) : nullptr;
  if (!SenialEditable(p_ajuste)) return CANCELAR;
  CDDWORDENUM_SENDialog dialogo(lista, filas, TablaSenial(p_ajuste), ind_item);
  dialogo.PonPuntero(puntero);
  // Must come before exec and after the pointer is set: it loads the setting, fills the boxes and
  // places the window.
  dialogo.OnInitDialog();
  return dialogo.exec() == ACEPTAR ? ACEPTAR : CANCELAR;
}
