/*
 * Runs the in-place edits of a settings list. A press enters through EditaCeldaAjuste, which opens
 * the signal dialog for a lone signal setting and otherwise loops in BucleEdicion: open an editor
 * over the cell, repaint what the accepted value touches, then move to the row chosen by the
 * editor's status or by the press that closed it. EditaSeleccionAjustes runs one editor for the
 * whole selection and stops there. Both take the shared g_editando mark before anything else, so
 * they exclude each other. The adapter at the end maps rows onto CAjsGrpListCtrl, whose two
 * handlers build one per call.
 */
#include "views/settings/edicion_ajustes.h"

#include <QCursor>
#include <QHeaderView>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstring>

#include "widgets/controles.h"
#include "widgets/dialogo_tipo.h"
#include "core/avisos.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/tipos.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/paneles_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"

namespace {

EjecutoresEdicion Reales() {
  EjecutoresEdicion e;
  e.editor = EjecutaEditorAjuste;
  e.senial = EditaSenialFila;
  return e;
}

int32_t TablaActualEquipo(const FilasEdicion& filas) {
  const LOGICAL_DEVICE* ld = filas.Equipo();
  return ld != nullptr ? ld->cur_tab : 0;
}

// The settings the row edits together; empty when it edits none that way.
std::vector<NODO_AJUSTE*> ListaConjunta(const FilasEdicion& filas, int fila) {
  std::vector<NODO_AJUSTE*> lista;
  // Callers take an empty list as the sign of no joint edit, so whatever a refused collection left
  // behind must go.
  if (!filas.RecogeSeleccionItem(fila, &lista)) lista.clear();
  return lista;
}

bool ValorEditable(const FilasEdicion& filas, int fila) {
  return filas.TieneValorPropio(fila) && filas.EsEditable(fila) && filas.TieneValorPC(fila);
}

// The row a search may stop at: a valued setting row by its own value, any
// other element row by its joint-edit list.
bool ParadaBusqueda(const FilasEdicion& filas, int fila) {
  if (filas.EsFilaRegistro(fila)) return false;
  if (filas.TieneValorPropio(fila)) return ValorEditable(filas, fila);
  return !ListaConjunta(filas, fila).empty();
}

// An edit runs modally; a press that reaches the list while its editor is
// open (the window system may hand the press that closed a popup on to the
// window under it) must not start a second one inside the first.
bool g_editando = false;

class Editando {
 public:
  // libre_ is initialised before the body sets the mark: the outer object finds it clear and gets
  // true, a nested one finds it set and gets false.
  Editando() : libre_(!g_editando) { g_editando = true; }
  ~Editando() {
    // Only the object that found the mark clear removes it, so a nested one going out of scope
    // leaves the outer edit protected.
    if (libre_) g_editando = false;
  }
  Editando(const Editando&) = delete;
  Editando& operator=(const Editando&) = delete;
  bool Libre() const { return libre_; }

 private:
  bool libre_;
};

bool Acepta(int status) {
  return status == ACEPTAR || status == ACEPTAR_SIGUIENTE || status == ACEPTAR_ANTERIOR;
}

// The loop from row fila: s the edited setting, lista its joint edit
// (empty for a single one). Ends when an editor ends without going on.
void BucleEdicion(FilasEdicion& filas, int fila, NODO_AJUSTE* s, std::vector<NODO_AJUSTE*> lista) {
  for (;;) {
    QPoint punto(0, 0);
    // A null list means a single edit. A non-null one must have s at its front, which holds
    // because s is taken from lista.front(). The table is read again for each editor.
    const int status = AbreDialogoTipoAjuste(filas.Ventana(), s, filas.CeldaValorNuevo(fila), &punto,
                                             TablaActualEquipo(filas), lista.empty() ? nullptr : &lista);
    filas.DaFoco();
    // Repainting hangs on acceptance alone. The choice of the next row does not: a cancelled
    // editor closed by a press on an editable cell still leads there.
    if (Acepta(status)) {
      filas.RefrescaFila(fila);
      if (!lista.empty()) {
        // The settings of a joint edit may show on rows other than fila, so the whole list is
        // repainted.
        filas.RepintaLista();
      } else {
        PulsaAjusteFactor(filas, fila);
      }
    }
    if (status == ACEPTAR_SIGUIENTE || status == ACEPTAR_ANTERIOR) {
      // The search starts beside fila and writes the row it finds back into it.
      if (!BuscaItemEditable(filas, &fila, status)) return;
    } else {
      // Closed by a press outside it: go on when it fell on another
      // editable new-value cell.
      if (punto == QPoint(0, 0)) return;
      int columna = -1;
      const int pulsada = filas.FilaEnPunto(punto, &columna);
      if (pulsada < 0 || columna != kColumnaValorNuevo || !EsFilaEditableEnSitio(filas, pulsada)) return;
      fila = pulsada;
    }
    filas.EnfocaFila(fila);
    // Worked out anew for the row reached, since a group row and a setting row can follow each
    // other.
    lista = ListaConjunta(filas, fila);
    s = lista.empty() ? filas.DameAjusteItem(fila) : lista.front();
    if (s == nullptr) return;
  }
}

}  // namespace

EjecutoresEdicion& EjecutoresEdicionAjustes() {
  // Built on the first call and kept for the life of the process; the reference lets a caller
  // replace either runner in place.
  static EjecutoresEdicion ejecutores = Reales();
  return ejecutores;
}

void RestauraEjecutoresEdicion() { EjecutoresEdicionAjustes() = Reales(); }

int AbreDialogoTipoAjuste(QWidget* lista, NODO_AJUSTE* p_ajuste, const QRect& celda, QPoint* p_punto,
                          int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs) {
  if (p_ajuste == nullptr) return CANCELAR;
  if (p_vec_ajs != nullptr) {
    ASERCION_TEXTO(EsAjusteMultieditable(p_ajuste), "EsAjusteMultieditable (p_ajuste)");
    ASERCION_TEXTO(!p_vec_ajs->empty() && p_vec_ajs->front() == p_ajuste, "p_ajuste == p_ajuste_aux");
  }
  const int32_t tabla = p_ajuste->tiene_tablas ? ind_tabla : 0;
  const auto& editor = EjecutoresEdicionAjustes().editor;
  // Calling an empty std::function throws, so a cleared runner counts as a cancel.
  if (!editor) return CANCELAR;
  const int status = editor(lista, p_ajuste, celda, p_punto, tabla, p_vec_ajs);
  // Any status outside the three accepting ones is folded into CANCELAR, which lets
  // EditaSeleccionAjustes test for that value alone.
  return Acepta(status) ? status : CANCELAR;
}

bool EsFilaEditableEnSitio(const FilasEdicion& filas, int fila) {
  if (fila < 0 || fila >= filas.NumFilas()) return false;
  // Either condition is enough here, whereas ParadaBusqueda judges a valued row by ValorEditable
  // alone.
  return !ListaConjunta(filas, fila).empty() || ValorEditable(filas, fila);
}

bool BuscaItemEditable(const FilasEdicion& filas, int* fila, int status) {
  const int n = filas.NumFilas();
  if (n <= 0 || fila == nullptr) return false;
  const int paso = status == ACEPTAR_ANTERIOR ? -1 : 1;
  // A start outside the list is pulled to its nearest end before the first step.
  int r = std::clamp(*fila, 0, n - 1);
  // Once round the list at most: the starting row comes last.
  for (int k = 0; k < n; ++k) {
    // In C++ % keeps the sign, hence the added n: going back from row 0 of 5, -1 % 5 is -1, and
    // adding 5 gives 4, the last row.
    r = ((r + paso) % n + n) % n;
    if (ParadaBusqueda(filas, r)) {
      *fila = r;
      return true;
    }
  }
  return false;
}

bool NombraFactor(const NODO_AJUSTE* p_escalado, const char* acro) {
  if (p_escalado == nullptr || acro == nullptr || acro[0] == '\0') return false;
  if (p_escalado->tipo_aj != DFLOAT_CON_FAC && p_escalado->tipo_aj != DFLOAT_CON_FAC_RG_FIX) return false;
  const ADIC_FLOAT_FAC* r = p_escalado->inf_adic.p_adic_float_fac;
  if (r == nullptr) return false;
  const auto nombra = [acro](const char (*acros)[96], int32_t n) {
    // At most four names are looked at whatever the stored count says: 7 gives four, -1 gives
    // none.
    for (int32_t k = 0; k < std::clamp<int32_t>(n, 0, 4); ++k) {
      // Bounded by the 96 bytes of the entry, so a name that fills it without a terminator is not
      // read beyond its end.
      if (std::strncmp(acros[k], acro, sizeof acros[k]) == 0) return true;
    }
    return false;
  };
  return nombra(r->acros_facs, r->num_facs) || nombra(r->acros_divs, r->num_divs);
}

void PulsaAjusteFactor(FilasEdicion& filas, int fila) {
  const NODO_AJUSTE* p_factor = filas.DameAjusteItem(fila);
  if (p_factor == nullptr) return;
  if (p_factor->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  if (p_factor->tipo_aj != DFACTOR_DE_FLOAT && p_factor->tipo_aj != DDWORDENUM_RESET) return;
  const int n = filas.NumFilas();
  const int primera = std::max(filas.PrimeraVisible(), 0);
  // With 12 rows, row 10 at the top and 6 rows to a page, fin is 12 and not 16; a page of 0 rows
  // repaints nothing.
  const int fin = std::min(n, primera + std::max(filas.FilasPorPagina(), 0));
  for (int i = primera; i < fin; ++i) {
    // DameAjusteItem gives a register row its mask setting, so these rows are passed over before
    // asking.
    if (filas.EsFilaRegistro(i)) continue;
    if (NombraFactor(filas.DameAjusteItem(i), p_factor->acro_aju)) filas.RepintaFila(i);
  }
}

void EditaCeldaAjuste(FilasEdicion& filas, int fila) {
  Editando edicion;
  if (!edicion.Libre()) return;
  if (fila < 0 || fila >= filas.NumFilas()) return;
  std::vector<NODO_AJUSTE*> lista;
  if (filas.TieneValorPropio(fila)) {
    // A valued row is edited alone.
    if (!ValorEditable(filas, fila)) return;
  } else {
    lista = ListaConjunta(filas, fila);
    if (lista.empty()) return;
  }
  // Scrolling moves the cell on the screen, so it must come before BucleEdicion takes the cell's
  // rectangle.
  filas.AseguraColumnaValorNuevo();
  NODO_AJUSTE* s = lista.empty() ? filas.DameAjusteItem(fila) : lista.front();
  if (s == nullptr) return;
  // The dialog gets the rows themselves and walks them on its own, so its status is not used here.
  // A group row holding signal settings has a joint list and goes to the loop instead.
  if (lista.empty() && s->tipo_aj == DDWORDENUM_SEN) {
    const auto& senial = EjecutoresEdicionAjustes().senial;
    if (senial) senial(filas.Ventana(), &filas, fila, QCursor::pos());
    filas.DaFoco();
    return;
  }
  BucleEdicion(filas, fila, s, std::move(lista));
}

bool EditaSeleccionAjustes(FilasEdicion& filas) {
  Editando edicion;
  if (!edicion.Libre()) return false;
  std::vector<NODO_AJUSTE*> lista;
  if (!filas.RecogeSeleccionLista(&lista) || lista.empty()) return false;
  // This row only places the editor; the settings edited are those in lista.
  const int fila = filas.PrimeraFilaSeleccionada();
  if (fila < 0) return false;
  QPoint punto(0, 0);
  const int status = AbreDialogoTipoAjuste(filas.Ventana(), lista.front(), filas.CeldaValorNuevo(fila), &punto,
                                           TablaActualEquipo(filas), &lista);
  filas.DaFoco();
  if (status == CANCELAR) return false;
  filas.RepintaLista();
  return true;
}

namespace {

// The settings group list's rows as the loop and the signal dialog see them.
class FilasListaAjustes : public FilasEdicion {
 public:
  // The list is borrowed: the adapter lives on the stack of one handler call and must not outlast
  // the control.
  explicit FilasListaAjustes(CAjsGrpListCtrl* lista) : l_(lista) {}

  NODO_AJUSTE* AjusteFila(int fila) override { return NodoAjusteItem(l_->Item(fila)); }
  void SeleccionaFila(int fila, bool seleccionada) override {
    if (QTreeWidgetItem* w = l_->topLevelItem(fila)) {
      l_->scrollToItem(w);
      w->setSelected(seleccionada);
    }
  }
  void DeseleccionaFilas() override { l_->clearSelection(); }
  void RefrescaFila(int fila) override { l_->RefrescaRamaItem(fila); }

  QWidget* Ventana() override { return l_; }
  LOGICAL_DEVICE* Equipo() const override { return l_->Equipo(); }
  int NumFilas() const override { return l_->NumFilas(); }
  bool EsFilaRegistro(int fila) const override {
    const ITEM_AJS* item = l_->Item(fila);
    return item != nullptr && item->tipo_item == T_REG_MASC;
  }
  bool TieneValorPropio(int fila) const override { return PuedeTenerValorItem(l_->Item(fila)); }
  bool EsEditable(int fila) const override { return EsItemEditable(l_->Item(fila)); }
  bool TieneValorPC(int fila) const override {
    // The text is thrown away; only whether one could be made from the PC copy matters.
    std::string texto;
    return TextoValorItemAjuste(texto, l_->Item(fila), LOCAL);
  }
  // The global qualifier is needed because the member of the same name hides the free function
  // inside this class.
  NODO_AJUSTE* DameAjusteItem(int fila) const override { return ::DameAjusteItem(l_->Item(fila)); }
  bool RecogeSeleccionItem(int fila, std::vector<NODO_AJUSTE*>* lista) const override {
    const ITEM_AJS* item = l_->Item(fila);
    return item != nullptr && ::RecogeSeleccionItem(item, lista);
  }
  bool RecogeSeleccionLista(std::vector<NODO_AJUSTE*>* lista) const override { return l_->RecogeSeleccionLista(lista); }
  int PrimeraFilaSeleccionada() const override {
    for (int i = 0; i < l_->topLevelItemCount(); ++i) {
      if (l_->topLevelItem(i)->isSelected()) return i;
    }
    return -1;
  }
  QRect CeldaValorNuevo(int fila) const override {
    // The corner is mapped from the viewport, not from the whole widget, whose origin lies
    // elsewhere when a header is shown; FilaEnPunto does the reverse.
    const QRect celda = l_->RectCelda(fila, kColumnaValorNuevo);
    return {l_->viewport()->mapToGlobal(celda.topLeft()), celda.size()};
  }
  int FilaEnPunto(QPoint pantalla, int* columna) const override {
    return ItemEnPunto(l_, l_->viewport()->mapFromGlobal(pantalla), nullptr, columna);
  }
  void AseguraColumnaValorNuevo() override { AseguraColumnaVisible(l_, kColumnaValorNuevo); }
  void EnfocaFila(int fila) override {
    if (QTreeWidgetItem* w = l_->topLevelItem(fila)) {
      // The focus alone: the selection stays as the user left it.
      l_->setCurrentItem(w, 0, QItemSelectionModel::NoUpdate);
      l_->scrollToItem(w);
    }
  }
  void DaFoco() override { l_->setFocus(); }
  void RepintaFila(int fila) override {
    if (QTreeWidgetItem* w = l_->topLevelItem(fila)) l_->viewport()->update(l_->visualItemRect(w));
  }
  void RepintaLista() override { l_->Redibuja(); }
  int PrimeraVisible() const override {
    // Probes just inside the top left corner. In an empty list the index is invalid and 0 is
    // returned, for which FilasPorPagina then finds no item and gives 0.
    const QModelIndex arriba = l_->indexAt(QPoint(1, 1));
    return arriba.isValid() ? arriba.row() : 0;
  }
  // A row cut by the bottom edge counts: it shows too.
  int FilasPorPagina() const override {
    QTreeWidgetItem* w = l_->topLevelItem(PrimeraVisible());
    const int alto = w != nullptr ? l_->visualItemRect(w).height() : 0;
    if (alto <= 0) return 0;
    // Rounds up, taking the first visible row's height for all: a viewport 105 high with rows of
    // 20 gives 124 / 20 = 6, and one of 100 gives 5.
    return (l_->viewport()->height() + alto - 1) / alto;
  }

 private:
  CAjsGrpListCtrl* l_;
};

}  // namespace

void CAjsGrpListCtrl::OnPulsaValorNuevo(int fila) {
  FilasListaAjustes filas(this);
  EditaCeldaAjuste(filas, fila);
}

void CAjsGrpListCtrl::OnCmdEditarSeleccion() {
  FilasListaAjustes filas(this);
  EditaSeleccionAjustes(filas);
}
