// In-place editing on the settings group list itself (the mixed group of the
// LPDF7200 list sample): presses on the list start and steer the loop, the
// list's own row rules choose the rows, editors lie over the right cells,
// the session tree hears of each accepted value; "Editar selección" from the
// menu; and the real editors under real presses.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/dialogo_tipo.h"
#include "core/mensajes_ventana.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/copias_ajuste.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/settings/dialogo_senial.h"
#include "views/settings/edicion_ajustes.h"
#include "views/settings/paneles_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfilLista = std::string(SETARA_DIR_DATOS) + "/pruebas/LPDF7200_lista.prp";

GRUPO_AJUSTES* GrupoAcro(GRUPO_AJUSTES* g, const std::string& acro) {
  if (g == nullptr) return nullptr;
  if (acro == g->acro_agr_ajs) return g;
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo != D_GRUPO_AJUSTES) continue;
    if (GRUPO_AJUSTES* h = GrupoAcro(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p), acro)) return h;
  }
  return nullptr;
}

NODO_AJUSTE* Hijo(GRUPO_AJUSTES* g, const std::string& acro) {
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
    if (g->hijos[i].tipo == D_AJUSTE && acro == a->acro_aju) return a;
  }
  return nullptr;
}

int FilaDe(const CAjsGrpListCtrl& l, const void* nodo) {
  for (int i = 0; i < l.NumFilas(); ++i) {
    const ITEM_AJS* f = l.Item(i);
    if (f->tipo_item == T_SELEC_AJUSTES && f->p_elems_agr_aju->p == nodo) return i;
  }
  return -1;
}

struct Llamada {
  NODO_AJUSTE* ajuste;
  std::vector<NODO_AJUSTE*> lista;
  bool con_lista;
  int32_t tabla;
  QRect celda;
};

class EdicionLista : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    platform::SetMainWindow(marco_.Create());
    s_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kPerfilLista, ""}});
    ASSERT_TRUE(s_->Construye());
    ld_ = s_->ld();
    PonValoresPorDefectoLD(ld_);
    mixto_ = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
    ASSERT_NE(mixto_, nullptr);
    for (const char* acro : {"MIX_T1", "MIX_T2", "MIX_T3", "MIX_T4"}) {
      t_.push_back(Hijo(mixto_, acro));
      ASSERT_NE(t_.back(), nullptr) << acro;
    }
    ld_->cur_tab = 1;
    // The last one holds no PC value in the table shown.
    t_[3]->bits_valor_PC = 0;
  }
  void TearDown() override {
    RestauraEjecutoresEdicion();
    lista_.reset();
    s_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    PruebaConEntorno::TearDown();
  }
  // The whole device's list with the mixed group open.
  CAjsGrpListCtrl& Lista() {
    lista_ = std::make_unique<CAjsGrpListCtrl>(&vista_, ld_->p_grp_ajs);
    vista_.resize(1000, 600);
    lista_->setGeometry(0, 0, 1000, 600);
    vista_.show();
    lista_->DespliegaItem(FilaDe(*lista_, mixto_), false);
    return *lista_;
  }
  QPoint Centro(const void* nodo, int columna) { return lista_->RectCelda(FilaDe(*lista_, nodo), columna).center(); }
  QPoint Global(const void* nodo, int columna) { return lista_->viewport()->mapToGlobal(Centro(nodo, columna)); }
  QRect CeldaGlobal(const void* nodo) {
    const QRect r = lista_->RectCelda(FilaDe(*lista_, nodo), kColumnaValorNuevo);
    return {lista_->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }
  // Scripted editors: each answer gives a status and where the press that
  // closed it fell (a node's cell, or none).
  struct Respuesta {
    int status;
    const void* pulsado = nullptr;
    int columna = kColumnaValorNuevo;
  };
  void Guion(std::vector<Respuesta> respuestas) {
    respuestas_ = std::move(respuestas);
    EjecutoresEdicionAjustes().editor = [this](QWidget* lista, NODO_AJUSTE* a, const QRect& celda, QPoint* punto,
                                               int32_t tabla, std::vector<NODO_AJUSTE*>* l) {
      EXPECT_EQ(lista, lista_.get());
      llamadas_.push_back({a, l != nullptr ? *l : std::vector<NODO_AJUSTE*>{}, l != nullptr, tabla, celda});
      if (llamadas_.size() > respuestas_.size()) {
        ADD_FAILURE() << "an editor more than scripted";
        return CANCELAR;
      }
      const Respuesta& r = respuestas_[llamadas_.size() - 1];
      if (r.pulsado != nullptr) *punto = Global(r.pulsado, r.columna);
      return r.status;
    };
    EjecutoresEdicionAjustes().senial = [this](QWidget*, FilasSenial*, int fila, QPoint) {
      seniales_.push_back(fila);
      return CANCELAR;
    };
  }
  void Pulsa(const void* nodo, int columna) {
    QTest::mouseClick(lista_->viewport(), Qt::LeftButton, Qt::NoModifier, Centro(nodo, columna));
  }
  std::vector<platform::WParam> GruposRepintados() const { return vista_.Parametros(WM_REPINTA_GRUPO_AJUSTES); }

  prueba::VentanaRegistro marco_;
  prueba::VistaPrueba vista_;
  std::unique_ptr<prueba::SesionEmulada> s_;
  LOGICAL_DEVICE* ld_ = nullptr;
  GRUPO_AJUSTES* mixto_ = nullptr;
  std::vector<NODO_AJUSTE*> t_;
  std::unique_ptr<CAjsGrpListCtrl> lista_;
  std::vector<Respuesta> respuestas_;
  std::vector<Llamada> llamadas_;
  std::vector<int> seniales_;
};

// A press on a setting's new value edits it alone over its cell; Down goes
// on with the next row, which can be edited jointly (a selection of one);
// a press on the group's new value goes on with the group's valued settings
// together. Each accepted value has the tree repaint the mixed group.
TEST_F(EdicionLista, PressesAndKeysSteerTheLoopOverTheListsRows) {
  CAjsGrpListCtrl& l = Lista();
  Guion({{ACEPTAR_SIGUIENTE}, {CANCELAR, mixto_}, {ACEPTAR}});
  Pulsa(t_[0], kColumnaValorNuevo);
  ASSERT_EQ(llamadas_.size(), 3u);
  EXPECT_EQ(llamadas_[0].ajuste, t_[0]);
  EXPECT_FALSE(llamadas_[0].con_lista);
  EXPECT_EQ(llamadas_[0].celda, CeldaGlobal(t_[0]));
  EXPECT_EQ(llamadas_[0].tabla, t_[0]->tiene_tablas ? 1 : 0);
  EXPECT_EQ(llamadas_[1].ajuste, t_[1]);
  EXPECT_EQ(llamadas_[1].lista, std::vector<NODO_AJUSTE*>{t_[1]});
  EXPECT_EQ(llamadas_[1].celda, CeldaGlobal(t_[1]));
  EXPECT_EQ(llamadas_[1].tabla, t_[1]->tiene_tablas ? 1 : 0);
  // The one without a PC value is left out of the joint edit.
  EXPECT_EQ(llamadas_[2].lista, (std::vector<NODO_AJUSTE*>{t_[0], t_[1], t_[2]}));
  EXPECT_EQ(llamadas_[2].ajuste, t_[0]);
  EXPECT_EQ(llamadas_[2].celda, CeldaGlobal(mixto_));
  const auto g = reinterpret_cast<platform::WParam>(mixto_);
  EXPECT_EQ(GruposRepintados(), (std::vector<platform::WParam>{g, g}));
  // The group row has the focus; the selection is the pressed row's.
  EXPECT_EQ(l.indexOfTopLevelItem(l.currentItem()), FilaDe(l, mixto_));
  EXPECT_TRUE(l.topLevelItem(FilaDe(l, t_[0]))->isSelected());
  EXPECT_FALSE(l.topLevelItem(FilaDe(l, mixto_))->isSelected());
  EXPECT_TRUE(l.hasFocus() || !l.window()->isActiveWindow());
}

TEST_F(EdicionLista, PressesThatOpenNothing) {
  Lista();
  Guion({});
  Pulsa(t_[3], kColumnaValorNuevo);  // no PC value in the table shown
  Pulsa(t_[0], 2);                   // the device's value
  Pulsa(GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN"), kColumnaValorNuevo);  // settings of several kinds
  Pulsa(GrupoAcro(ld_->p_grp_ajs, "AJS\\VACIO"), kColumnaValorNuevo);
  EXPECT_TRUE(llamadas_.empty());
  EXPECT_TRUE(seniales_.empty());
  EXPECT_TRUE(GruposRepintados().empty());
}

// Shift+Tab on the first editable row of the list goes round to the last.
TEST_F(EdicionLista, TheSearchWrapsRoundTheWholeList) {
  CAjsGrpListCtrl& l = Lista();
  int primera = -1;
  int ultima = -1;
  for (int i = 0; i < l.NumFilas(); ++i) {
    const ITEM_AJS* f = l.Item(i);
    std::vector<NODO_AJUSTE*> lista;
    std::string texto;
    const bool editable = PuedeTenerValorItem(f) ? EsItemEditable(f) && TextoValorItemAjuste(texto, f, LOCAL)
                                                 : RecogeSeleccionItem(f, &lista) && !lista.empty();
    if (!editable) continue;
    if (primera < 0) primera = i;
    ultima = i;
  }
  ASSERT_GE(primera, 0);
  ASSERT_NE(primera, ultima);
  const QRect celda = l.RectCelda(primera, kColumnaValorNuevo);
  Guion({{ACEPTAR_ANTERIOR}, {ACEPTAR_SIGUIENTE}, {CANCELAR}});
  QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
  ASSERT_EQ(llamadas_.size(), 3u);
  const QRect ultima_celda = l.RectCelda(ultima, kColumnaValorNuevo);
  EXPECT_EQ(llamadas_[1].celda, QRect(l.viewport()->mapToGlobal(ultima_celda.topLeft()), ultima_celda.size()));
  EXPECT_EQ(llamadas_[2].celda, llamadas_[0].celda);
}

// "Editar selección": one value for the selected settings over the first
// selected row; the list is repainted, nothing is followed, the tree is not
// told.
TEST_F(EdicionLista, EditarSeleccionEditsTheSelectionTogether) {
  CAjsGrpListCtrl& l = Lista();
  l.clearSelection();
  l.topLevelItem(FilaDe(l, t_[2]))->setSelected(true);
  l.topLevelItem(FilaDe(l, t_[1]))->setSelected(true);
  Guion({{ACEPTAR_SIGUIENTE, t_[0]}});
  l.OnComandoMenu(603);
  ASSERT_EQ(llamadas_.size(), 1u);
  EXPECT_EQ(llamadas_[0].lista, (std::vector<NODO_AJUSTE*>{t_[1], t_[2]}));
  EXPECT_EQ(llamadas_[0].celda, CeldaGlobal(t_[1]));
  EXPECT_TRUE(GruposRepintados().empty());
}

// Through the window system with the real editors: a press on another
// row's new value while an editor is open ends it and opens the next one on
// that row, never one inside the other.
TEST_F(EdicionLista, ARealPressOnAnotherRowMovesTheRealEditor) {
  CAjsGrpListCtrl& l = Lista();
  const std::size_t cajas = TextosCajas().size();  // what loading the sample reported
  std::vector<NODO_AJUSTE*> abiertos;
  auto pulsa = [&](const void* nodo) {
    QWindow* w = l.window()->windowHandle();
    const QPoint global = Global(nodo, kColumnaValorNuevo);
    const QPoint local = l.window()->mapFromGlobal(global);
    qt_handleMouseEvent(w, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, 1);
    qt_handleMouseEvent(w, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        2);
    QCoreApplication::processEvents();
  };
  prueba::AlAbrirModal([&](QWidget* primero) {
    abiertos.push_back(static_cast<CDlgTipoAjuste*>(primero)->Ajuste());
    prueba::AlAbrirModal([&](QWidget* segundo) {
      abiertos.push_back(static_cast<CDlgTipoAjuste*>(segundo)->Ajuste());
      QTest::keyClick(segundo, Qt::Key_Escape);
    });
    pulsa(t_[2]);
  });
  Pulsa(t_[0], kColumnaValorNuevo);
  EXPECT_EQ(abiertos, (std::vector<NODO_AJUSTE*>{t_[0], t_[2]}));
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
  EXPECT_EQ(TextosCajas().size(), cajas) << testing::PrintToString(TextosCajas());
}

// ---- signal settings ------------------------------------------------------------

const std::string kWUD = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp";
const std::string kCfgWUD = std::string(SETARA_DIR_DATOS) + "/configs/CFG_WUD21000.cfp";

class EdicionSeniales : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    platform::SetMainWindow(marco_.Create());
    s_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kWUD, kCfgWUD}});
    ASSERT_TRUE(s_->Construye());
    ld_ = s_->ld();
    PonValoresPorDefectoLD(ld_);
    for (const char* acro : {"SEN_BLOQUEO", "SEN_ALARMA_EXT"}) {
      sen_.push_back(BuscaAjustePorAcronimo(acro, ld_->p_grp_ajs));
      ASSERT_NE(sen_.back(), nullptr) << acro;
    }
    ASSERT_EQ(sen_[0]->p_grp_aju, sen_[1]->p_grp_aju);
    lista_ = std::make_unique<CAjsGrpListCtrl>(&vista_, sen_[0]->p_grp_aju);
    vista_.resize(1000, 600);
    lista_->setGeometry(0, 0, 1000, 600);
    vista_.show();
    fila_ = FilaDe(*lista_, sen_[0]);
    ASSERT_GE(fila_, 0);
    ASSERT_EQ(FilaDe(*lista_, sen_[1]), fila_ + 1);
  }
  void TearDown() override {
    RestauraEjecutoresEdicion();
    lista_.reset();
    s_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    PruebaConEntorno::TearDown();
  }
  void Pulsa(int fila) {
    QTest::mouseClick(lista_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lista_->RectCelda(fila, kColumnaValorNuevo).center());
  }

  prueba::VentanaRegistro marco_;
  prueba::VistaPrueba vista_;
  std::unique_ptr<prueba::SesionEmulada> s_;
  LOGICAL_DEVICE* ld_ = nullptr;
  std::vector<NODO_AJUSTE*> sen_;
  std::unique_ptr<CAjsGrpListCtrl> lista_;
  int fila_ = -1;
};

// Pressed, a signal setting opens the signal dialog on the list's rows: its
// "->" stores the choice, refreshes the row's branch and goes on with the
// next signal row of the list.
TEST_F(EdicionSeniales, APressOpensTheSignalDialogOnTheListsRows) {
  std::vector<NODO_AJUSTE*> vistos;
  prueba::AlAbrirModal([&](QWidget* modal) {
    auto* d = dynamic_cast<CDDWORDENUM_SENDialog*>(modal);
    ASSERT_NE(d, nullptr);
    vistos.push_back(d->Ajuste());
    if (d->Lista()->count() > 0) d->Lista()->setCurrentRow(0);
    d->OnSiguiente();
    vistos.push_back(d->Ajuste());
    d->OnCancel();
  });
  Pulsa(fila_);
  EXPECT_EQ(vistos, (std::vector<NODO_AJUSTE*>{sen_[0], sen_[1]}));
  EXPECT_EQ(vista_.Parametros(WM_REPINTA_GRUPO_AJUSTES),
            std::vector<platform::WParam>{reinterpret_cast<platform::WParam>(sen_[0]->p_grp_aju)});
  EXPECT_TRUE(lista_->topLevelItem(fila_ + 1)->isSelected());
  EXPECT_FALSE(lista_->topLevelItem(fila_)->isSelected());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
