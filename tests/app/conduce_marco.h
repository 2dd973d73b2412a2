#pragma once
// Driving the main frame as a user does: its menus, its tree and the
// right-hand view's toolbar and lists, against the test relay. Shared by
// the road tests and by the pictures of the roads.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/arbol_sesiones.h"
#include "app/cfg_sesion_dlg.h"
#include "app/eleccion_cfg_dlg.h"
#include "app/plan_vista_derecha.h"
#include "app/sbs_dlg.h"
#include "app/ventana_principal.h"
#include "app/vista_derecha.h"
#include "model/sesiones_ui.h"
#include "tests/app/modal_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/settings/filas_acciones.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/lista_acciones.h"
#include "views/settings/paneles_ajustes.h"

namespace prueba {

// The first node of that kind in the tree, depth first.
inline QTreeWidgetItem* NodoArbol(QTreeWidget* arbol, int32_t tipo) {
  std::vector<QTreeWidgetItem*> pila;
  for (int i = arbol->topLevelItemCount() - 1; i >= 0; --i) pila.push_back(arbol->topLevelItem(i));
  while (!pila.empty()) {
    QTreeWidgetItem* n = pila.back();
    pila.pop_back();
    if (CTreeCtrlEnum::DatoItem(n)->tipo == tipo) return n;
    for (int i = n->childCount() - 1; i >= 0; --i) pila.push_back(n->child(i));
  }
  return nullptr;
}

// The node clicked in the tree; true when it became the current one (the
// right-hand view follows).
inline bool PulsaNodo(QTreeWidget* arbol, int32_t tipo) {
  QTreeWidgetItem* n = NodoArbol(arbol, tipo);
  if (n == nullptr) return false;
  arbol->scrollToItem(n);
  QTest::mouseClick(arbol->viewport(), Qt::LeftButton, Qt::NoModifier, arbol->visualItemRect(n).center());
  QApplication::processEvents();
  return arbol->currentItem() == n;
}

// The tree's node of the settings group with that acronym, clicked; true
// when it became the current one.
inline bool PulsaGrupoAjustes(QTreeWidget* arbol, const char* acronimo) {
  std::vector<QTreeWidgetItem*> pila;
  for (int i = arbol->topLevelItemCount() - 1; i >= 0; --i) pila.push_back(arbol->topLevelItem(i));
  while (!pila.empty()) {
    QTreeWidgetItem* n = pila.back();
    pila.pop_back();
    const ITEM_TREE* d = CTreeCtrlEnum::DatoItem(n);
    if (d->tipo == ITEM_GRP_AJUSTES && d->p_grp_ajs != nullptr && std::strcmp(d->p_grp_ajs->acro_agr_ajs, acronimo) == 0) {
      arbol->scrollToItem(n);
      QTest::mouseClick(arbol->viewport(), Qt::LeftButton, Qt::NoModifier, arbol->visualItemRect(n).center());
      QApplication::processEvents();
      return arbol->currentItem() == n;
    }
    for (int i = n->childCount() - 1; i >= 0; --i) pila.push_back(n->child(i));
  }
  return false;
}

// A button of the right-hand view's toolbar pressed; false when it is not
// there or not enabled.
inline bool PulsaBoton(CRightView* vista, int id) {
  QAction* a = vista->AccionBarra(id);
  if (a == nullptr || !a->isEnabled()) return false;
  a->trigger();
  return true;
}

// The record request of "Pedir" on a record node answered with every
// record of the device ("Todos"); another window is left alone.
inline void PideTodosLosRegistros(QWidget* w) {
  if (auto* d = dynamic_cast<CPedirRegsDialog*>(w)) {
    const int i = d->Combo()->findText(QStringLiteral("Todos"));
    if (i >= 0) d->Combo()->setCurrentIndex(i);
    d->accept();
  }
}

// Archivo › Instalaciones, the installation chosen and "Comunicar"; the
// session dialog with the address of that row chosen and accepted. `mira`
// sees each of the two dialogs ready, before it goes on. True when both
// dialogs were met.
inline bool ComunicaInstalacion(CVentanaPrincipal* marco, const std::filesystem::path& sbs, int fila,
                                const std::function<void(QWidget*)>& mira = {}) {
  bool elegida = false;
  bool direcciones = false;
  AlAbrirModal([&](QWidget* w) {
    auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
    if (elec == nullptr) {
      w->close();
      return;
    }
    elegida = true;
    elec->selectFile(QString::fromStdString(sbs.string()));
    if (mira) mira(elec);
    AlAbrirModal([&](QWidget* w2) {
      auto* ses = dynamic_cast<CDlgCfgSes*>(w2);
      if (ses == nullptr) {
        w2->close();
        return;
      }
      direcciones = true;
      ses->Direcciones()->clearSelection();
      if (QListWidgetItem* d = ses->Direcciones()->item(fila)) d->setSelected(true);
      if (mira) mira(ses);
      ses->OnOK();
    });
    elec->Comunicar()->click();
  });
  QAction* instalaciones = marco->Accion(ID_INSTALACIONES);
  if (instalaciones == nullptr) return false;
  instalaciones->trigger();
  return elegida && direcciones;
}

// Archivo › Emular: the model at that address, then the configuration whose
// identity begins with "CFG_<model>_" among those the choice offers (the
// choice the program's start installs). `mira` sees the choice ready,
// before the configuration is picked. True when the choice was met and the
// session joined the tree.
inline bool EmulaModelo(CVentanaPrincipal* marco, const char* modelo, int direccion = 1,
                        const std::function<void(CElecCfpCptDlg*)>& mira = {}) {
  InstalaEleccionConfiguracion();
  bool emulado = false;
  AlAbrirModal([&](QWidget* w) {
    auto* emu = dynamic_cast<CDlgCfgEmu*>(w);
    if (emu == nullptr) {
      w->close();
      return;
    }
    const auto hallados = emu->Modelos()->findItems(QString::fromLatin1(modelo), Qt::MatchStartsWith);
    if (hallados.empty()) {
      emu->reject();
      return;
    }
    emu->Direcciones()->setCurrentRow(direccion);
    emu->Modelos()->setCurrentItem(hallados.front());
    emu->OnAsigna();
    AlAbrirModal([&](QWidget* w2) {
      auto* elec = dynamic_cast<CElecCfpCptDlg*>(w2);
      if (elec == nullptr) {
        w2->close();
        return;
      }
      if (mira) mira(elec);
      const auto propia =
          elec->Lista()->findItems(QString::fromLatin1("CFG_%1_").arg(QLatin1String(modelo)), Qt::MatchStartsWith);
      if (propia.size() != 1) {
        elec->OnCancel();
        return;
      }
      elec->Lista()->setCurrentItem(propia.front());
      elec->OnOK();
      emulado = true;
    });
    emu->OnOK();
  });
  QAction* emular = marco->Accion(ID_EMULAR);
  if (emular == nullptr) return false;
  const int antes = marco->Arbol()->Arbol()->topLevelItemCount();
  emular->trigger();
  return emulado && marco->Arbol()->Arbol()->topLevelItemCount() == antes + 1;
}

// Row of a setting in the settings list, the groups above it unfolded; -1
// when it is not reached.
inline int FilaAjuste(CAjsGrpListCtrl* l, const NODO_AJUSTE* a) {
  for (int vuelta = 0; vuelta < 30; ++vuelta) {
    for (int i = 0; i < l->NumFilas(); ++i) {
      const ITEM_AJS* f = l->Item(i);
      if (f->tipo_item == T_SELEC_AJUSTES && f->p_elems_agr_aju->p == a) return i;
    }
    // The group rows on the way to it.
    bool desplegado = false;
    for (int i = 0; i < l->NumFilas() && !desplegado; ++i) {
      const ITEM_AJS* f = l->Item(i);
      GRUPO_AJUSTES* g = GrupoItem(f);
      if (g == nullptr || f->desplegado) continue;
      for (GRUPO_AJUSTES* p = a->p_grp_aju; p != nullptr && !desplegado; p = p->p_padre) {
        if (p == g) {
          l->DespliegaItem(i, false);
          desplegado = true;
        }
      }
    }
    if (!desplegado) break;
  }
  return -1;
}

// A setting's row clicked in the settings list, as the user chooses it: its
// row, or -1 when the row is not reached or the click did not select it.
inline int PulsaFilaAjuste(CAjsGrpListCtrl* l, const NODO_AJUSTE* a) {
  const int fila = FilaAjuste(l, a);
  if (fila < 0) return -1;
  l->scrollToItem(l->topLevelItem(fila));
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->RectCelda(fila, 0).center());
  return l->topLevelItem(fila)->isSelected() ? fila : -1;
}

// The action of that acronym in the actions list, its group unfolded.
inline NODO_ACCION* AccionDe(CAcsGrpListCtrl* l, const char* acro) {
  for (int vuelta = 0; vuelta < 30; ++vuelta) {
    for (int i = 0; i < l->NumFilas(); ++i) {
      NODO_ACCION* a = AccionItem(l->Item(i));
      if (a != nullptr && std::strcmp(a->acro_acc, acro) == 0) return a;
    }
    bool desplegado = false;
    for (int i = 0; i < l->NumFilas() && !desplegado; ++i) {
      const ITEM_ACS* f = l->Item(i);
      if (GrupoAccionesItem(f) == nullptr || f->desplegado) continue;
      l->DespliegaGrupo(i);
      desplegado = true;
    }
    if (!desplegado) break;
  }
  return nullptr;
}
inline int FilaAccion(CAcsGrpListCtrl* l, const NODO_ACCION* a) {
  for (int i = 0; i < l->NumFilas(); ++i) {
    if (AccionItem(l->Item(i)) == a) return i;
  }
  return -1;
}

}  // namespace prueba
