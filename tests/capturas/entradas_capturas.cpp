/*
 * Opens an emulated session of the RQMA4000 in a real main window, writes assignments straight
 * into the GOOSE setting's device and PC copies, selects its node in the tree and hands the window
 * to toma. One flag, ok, carries any failed step past the remaining ones, so control still reaches
 * the shared end that prints the failure, closes the sessions and removes the cancel dialog.
 */
#include "tests/capturas/entradas_capturas.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/arbol_sesiones.h"
#include "widgets/dlg_cancelar_qt.h"
#include "app/ventana_principal.h"
#include "comms/sesiones.h"
#include "core/globales.h"
#include "model/diferencias_ajuste.h"
#include "model/edicion_entradas.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/carpetas_perfiles.h"
#include "sessions/abre_sesion.h"

bool CapturaPanelEntradas(const std::string& fichero, const std::function<bool(QWidget*, const std::string&)>& toma) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  int32_t indices[kNumDireccionesSimuladas];
  // The index into this array is the simulated address; slots left at SIN_MODELO have no device,
  // so only address 1 gets one.
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    if (std::string(TablaPerfiles().ObtenEntrada(i).nombre) == "RQMA4000") indices[1] = i;
  }
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  bool ok = indices[1] != SIN_MODELO && AbreSesion(indices, SES_EMULACION, false) && arbol->topLevelItemCount() > 0;
  NODO_AJUSTE* goose = nullptr;
  if (ok) {
    LOGICAL_DEVICE* ld = CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses->p_lds->front();
    goose = BuscaAjustePorAcronimo(kAcroEntradasGoose, ld->p_grp_ajs);
    ok = AdicEntradas(goose) != nullptr;
  }
  if (ok) {
    // Logical inputs 1 and 3 on GOOSE input 2 (3 negated on the device
    // only), 2 on GOOSE input 5.
    ADIC_EDS* a = AdicEntradas(goose);
    // Bit 0 is set in both masks to match table 0, the one compared below.
    goose->bits_valor_rele |= 1u;
    goose->bits_valor_PC |= 1u;
    // logica counts from zero: {4, 0, 2, false} is logical input 5, with 0 in the device copy and
    // 2 in the PC copy, so the two differ.
    const struct {
      int logica, rele, pc;
      bool neg_rele;
    } asignaciones[] = {{0, 2, 2, false}, {2, 2, 2, true}, {1, 5, 5, false}, {4, 0, 2, false}};
    for (const auto& s : asignaciones) {
      if (s.logica >= a->num_EDs_log_real) continue;
      a->p_elem_log[s.logica].ED_fis_Rele = s.rele;
      a->p_elem_log[s.logica].ED_fis_PC = s.pc;
      a->p_elem_log[s.logica].neg_Rele = s.neg_rele;
    }
    a->ind_ED_fis_actual = 1;
    // The copies were written directly, so the difference for table 0 is brought up to date before
    // the node is selected.
    ActualizaDiferenciaAjuste(goose, 0);
    arbol->expandAll();
    QTreeWidgetItem* elegido = nullptr;
    for (QTreeWidgetItemIterator it(arbol); *it != nullptr && elegido == nullptr; ++it) {
      if (CTreeCtrlEnum::DatoItem(*it)->p_ajuste == goose) elegido = *it;
    }
    ok = elegido != nullptr;
    if (ok) {
      arbol->setCurrentItem(elegido);
      ok = toma(&marco, fichero);
    }
  }
  if (!ok) std::printf("FALLA %s\n", fichero.c_str());
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  // Paired with InstalaDlgCancelar on success and failure alike, while the frame it was given
  // still exists.
  QuitaDlgCancelar();
  return ok;
}
