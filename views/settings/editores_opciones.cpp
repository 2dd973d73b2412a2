// The choice editors of the settings list: booleans, single bits,
// enumerations and unit-conditioned enumerations, each a drop-down list over
// the cell. What accepting stores lives in the model (AceptaOpcionAjuste).

#include <QComboBox>
#include <QVariant>

#include <optional>

#include "widgets/combos_opciones.h"
#include "core/avisos.h"
#include "model/edicion_opciones.h"
#include "model/nodos.h"
#include "platform/ui_host.h"
#include "views/settings/tiposdlgs_ajs.h"

// Null when the control is no combo box: LlenaLista reports that, and OnOK goes on without a
// value.
QComboBox* CDlgOpcionAjuste::Lista() const { return qobject_cast<QComboBox*>(Control()); }

void CDlgOpcionAjuste::LlenaLista() {
  QComboBox* combo = Lista();
  if (combo == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_combo != NULL");
    return;
  }
  switch (TipoDialogo()) {
    case DLG_DBOOL:
      LlenaComboBool(combo, p_ajuste_);
      ASERCION_TEXTO(combo->count() == 2, "num_items == 2");
      break;
    case DLG_DBITSIMPLE:
      LlenaComboBitSimple(combo, p_ajuste_);
      ASERCION_TEXTO(combo->count() == 2, "num_items == 2");
      break;
    case DLG_DENUM: LlenaComboEnum(this, p_ajuste_, ID_COMBO_AJUSTE); break;
    case DLG_DENUM_CON_UNIDBIT: {
      // The options depend on the unit in force in this table, so the list belongs to ind_tabla_
      // and not to the setting as a whole.
      const OpcionesUnidad opciones = DameOpcionesUnidad(p_ajuste_, ind_tabla_);
      LlenaComboOpcionesEnum(combo, opciones.ops, opciones.num_ops);
      break;
    }
    default: SWITCH_FALLIDO(); return;
  }
  // By item data: the list's order is not the options' order.
  const std::optional<int32_t> actual = LeeOpcionAjuste(p_ajuste_, ind_tabla_);
  // findData gives -1 for a value that is not among the items, and -1 leaves nothing selected.
  // Accepting then passes an empty valor instead of some first option.
  combo->setCurrentIndex(actual ? combo->findData(QVariant(*actual)) : -1);
}

void CDlgOpcionAjuste::OnOK() {
  // Keeps a second acceptance from storing the value again.
  if (Terminado()) return;
  std::optional<int32_t> valor;
  if (QComboBox* combo = Lista(); combo != nullptr && combo->currentIndex() >= 0) {
    bool ok = false;
    const int dato = combo->currentData().toInt(&ok);
    if (ok) valor = dato;
  }
  auto confirma = [this](int n) {
    platform::MessageBoxRequest caja;
    caja.owner = platform::kNoWindow;
    caja.text = TextoConfirmacion(n);
    caja.caption = NombreAplicacion();
    caja.style = MB_OKCANCEL;
    // Lives until the lambda returns, so it is in force for the whole time the box is open.
    SinGancho sin_gancho;
    return platform::CurrentUiHost().ShowMessageBox(caja) == IDOK;
  };
  const FinOpcion fin = AceptaOpcionAjuste(p_ajuste_, ind_tabla_, valor, p_vec_ajs_, confirma);
  if (!fin.aceptada) {
    OnCancel();
    return;
  }
  // The list is asked to repaint before the editor finishes, while parentWidget is still at hand.
  if (fin.repinta && parentWidget() != nullptr) parentWidget()->update();
  TerminaAceptando();
}
