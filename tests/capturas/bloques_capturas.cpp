/*
 * Takes one picture of the logic-blocks form for each case in a table, writing the values straight
 * into the model instead of reading them from a device. Each case builds its own main window, has
 * the caller open an emulation, and selects the first tree node of the wanted type so that the
 * right-hand view shows the form. The setting behind that form then gets differing device and new
 * values, and the form is refreshed before the caller takes the picture. Sessions are removed at
 * the end of each case, so none reaches the next.
 */
#include "tests/capturas/bloques_capturas.h"

#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

#include "app/arbol_sesiones.h"
#include "widgets/nodos_arbol.h"
#include "widgets/controles.h"
#include "widgets/dlg_cancelar_qt.h"
#include "app/ventana_principal.h"
#include "model/diferencias_ajuste.h"
#include "model/edicion_bloques.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "views/settings/vista_bloques.h"

namespace {

// Flag set beside the term's number: kNegado | 3 is 0x10003, term 3 negated.
constexpr uint32_t kNegado = 1u << 16;

// Both copies of the block shown: the device's and a new value that differs.
void PonValores(NODO_AJUSTE* a, const std::vector<uint32_t>& rele_or, const std::vector<uint32_t>& pc_or,
                const std::vector<uint32_t>& pc_and) {
  a->bits_valor_rele |= 1u;
  a->bits_valor_PC |= 1u;
  BLOQUE_LOGICO rele;
  BLOQUE_LOGICO pc;
  // The blocks are used as views: the writes below go through their pointers into the setting's
  // own data.
  if (!DameBloqueActual(a, REMOTO, &rele) || !DameBloqueActual(a, LOCAL, &pc)) return;
  // Each loop stops at the shorter of the list and the block, so a longer list is cut and the
  // terms past a shorter one keep what they held.
  for (std::size_t i = 0; i < rele_or.size() && static_cast<int32_t>(i) < rele.num_or; ++i) rele.terminos_or[i] = rele_or[i];
  for (std::size_t i = 0; i < pc_or.size() && static_cast<int32_t>(i) < pc.num_or; ++i) pc.terminos_or[i] = pc_or[i];
  for (std::size_t i = 0; i < pc_and.size() && static_cast<int32_t>(i) < pc.num_and; ++i) pc.terminos_and[i] = pc_and[i];
  *pc.or_and = VAL_AND;
  if (rele.tiempo != nullptr) {
    *rele.tiempo = 10;
    *pc.tiempo = 25;
  }
  if (rele.memorizado != nullptr) *rele.memorizado = 1;
  // Comes after every write, since the difference is worked out from the values in place.
  ActualizaDiferenciaAjuste(a, 0);
}

}  // namespace

bool CapturasBloques(const std::string& salida, const std::string& sufijo,
                     const std::function<bool(const char*)>& abre,
                     const std::function<bool(QWidget*, const std::string&)>& toma) {
  struct Caso {
    const char* modelo;
    int32_t item;
    const char* nombre;
    bool led;
  };
  bool todo = true;
  for (const Caso& c : {Caso{"RQMA4000", ITEM_DSDSLEDS, "bloques_salida_xum_", false},
                        Caso{"RQMA4000", ITEM_DSDSLEDS, "bloques_led_xum_", true},
                        Caso{"AKVE3000", ITEM_DEDS8KVE, "bloques_entrada_kve_", false}}) {
    const std::string fichero = salida + "/" + c.nombre + sufijo + ".png";
    CVentanaPrincipal marco;
    InstalaDlgCancelar(&marco);
    marco.resize(1040, 700);
    // The window must exist by now, because the session opened here is looked for in its tree.
    bool ok = abre(c.modelo);
    QTreeWidget* arbol = marco.Arbol()->Arbol();
    arbol->expandAll();
    QTreeWidgetItem* elegido = nullptr;
    for (QTreeWidgetItemIterator it(arbol); ok && *it != nullptr && elegido == nullptr; ++it) {
      if (CTreeCtrlEnum::DatoItem(*it)->tipo == c.item) elegido = *it;
    }
    ok = ok && elegido != nullptr;
    if (ok) {
      arbol->setCurrentItem(elegido);
      auto* form = dynamic_cast<CBloquesAndOrFormView*>(marco.VistaDerecha()->Panel());
      ok = form != nullptr && form->Ajuste() != nullptr;
      if (ok) {
        NODO_AJUSTE* a = form->Ajuste();
        if (c.led) {
          // The LED is chosen before the values are written, as PonValores fills whichever block
          // is current. The handler is called directly so the form takes up row 0.
          if (auto* leds = dynamic_cast<QListWidget*>(ItemDialogo(form, IDC_LIST_LEDS))) {
            leds->setCurrentRow(0);
            form->OnSelChangeLeds();
          }
          // The device has OR term 1 alone; the new value has OR terms 1 and negated 3, plus AND
          // term 6.
          PonValores(a, {1}, {1, kNegado | 3}, {6});
        } else if (a->tipo_aj == DSDSLEDS) {
          PonValores(a, {1, 2}, {1, 2, 12}, {kNegado | 7});
        } else {
          PonValores(a, {1, 2}, {1, kNegado | 2}, {5});
        }
        // The values went into the model behind the form's back, so it has to be told to show
        // them.
        form->Refresca(3);
        ok = toma(&marco, fichero);
      }
    }
    if (!ok) std::printf("FALLA %s\n", fichero.c_str());
    // A failed case is remembered but does not stop the ones after it.
    todo &= ok;
    while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
    QuitaDlgCancelar();
  }
  return todo;
}
