// The settings group list as a tree: rows that exist only while their parent
// is expanded, the row rules and icons, what each cell paints (from grabs),
// the pointer, the tips, the header, the context menu and the messages it
// sends; offscreen on emulated samples and on LPDF7200 read from the relay.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QResizeEvent>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "widgets/recursos.h"
#include "widgets/titulo_tip.h"
#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "comms/tapi_funs.h"
#include "core/avisos.h"
#include "platform/serial_port.h"
#include "core/mensajes_ventana.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/key_state.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "sessions/gestor_interno.h"
#include "sessions/peticiones_equipo.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/settings/paneles_ajustes.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using platform::ModifierKey;

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
// LPDF7200 with a group of settings with and without tables, and an empty one.
const std::string kPerfilLista = std::string(SETARA_DIR_DATOS) + "/pruebas/LPDF7200_lista.prp";

void RecorreGrupos(GRUPO_AJUSTES* g, const std::function<void(GRUPO_AJUSTES*)>& f) {
  if (g == nullptr) return;
  f(g);
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo == D_GRUPO_AJUSTES) RecorreGrupos(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p), f);
  }
}

NODO_AJUSTE* Ajuste(GRUPO_AJUSTES* raiz, const std::function<bool(NODO_AJUSTE*)>& cumple) {
  NODO_AJUSTE* hallado = nullptr;
  RecorreGrupos(raiz, [&](GRUPO_AJUSTES* g) {
    for (int32_t i = 0; hallado == nullptr && g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      if (g->hijos[i].tipo == D_AJUSTE && cumple(a)) hallado = a;
    }
  });
  return hallado;
}

NODO_AJUSTE* AjusteAcro(GRUPO_AJUSTES* raiz, const std::string& acro) {
  return Ajuste(raiz, [&](NODO_AJUSTE* a) { return acro == a->acro_aju; });
}

GRUPO_AJUSTES* GrupoAcro(GRUPO_AJUSTES* raiz, const std::string& acro) {
  GRUPO_AJUSTES* hallado = nullptr;
  RecorreGrupos(raiz, [&](GRUPO_AJUSTES* g) {
    if (hallado == nullptr && acro == g->acro_agr_ajs) hallado = g;
  });
  return hallado;
}

int FilaDe(const CAjsGrpListCtrl& l, const void* nodo) {
  for (int i = 0; i < l.NumFilas(); ++i) {
    const ITEM_AJS* f = l.Item(i);
    if (f->tipo_item == T_SELEC_AJUSTES && f->p_elems_agr_aju->p == nodo) return i;
  }
  return -1;
}

// The whole subtree below a group as the list shows it fully expanded:
// (node, depth) depth-first, settings never opened.
void Subarbol(const GRUPO_AJUSTES* g, int d, std::vector<std::pair<void*, int>>* v) {
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
    v->push_back({g->hijos[i].p, d});
    if (g->hijos[i].tipo == D_GRUPO_AJUSTES) Subarbol(static_cast<const GRUPO_AJUSTES*>(g->hijos[i].p), d + 1, v);
  }
}

struct Teclas {
  explicit Teclas(std::initializer_list<ModifierKey> t) {
    for (ModifierKey k : t) platform::DefaultKeyState().SetHeld(k, true);
  }
  ~Teclas() { platform::DefaultKeyState().ReleaseAll(); }
};

// The pixels of a rectangle that pass a test.
int Cuenta(const QImage& img, const QRect& r, const std::function<bool(QColor)>& cumple) {
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y) {
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
      n += cumple(img.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return n;
}
bool Rojo(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool Verde(QColor c) { return c.green() > 200 && c.red() < 80 && c.blue() < 80; }
bool Azul(QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }
bool Amarillo(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }
bool Igual(QColor c, QColor e) { return c.rgb() == e.rgb(); }

class ListaAjustes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    platform::SetMainWindow(marco_.Create());
    s_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kPerfilLista, ""}});
    ASSERT_TRUE(s_->Construye());
    ld_ = s_->ld();
    // Values in both copies, no marks: each test sets its own.
    PonValoresPorDefectoLD(ld_);
    RecorreGrupos(ld_->p_grp_ajs, [](GRUPO_AJUSTES* g) {
      for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
        if (g->hijos[i].tipo != D_AJUSTE) continue;
        auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
        a->bits_valor_rele = a->bits_valor_PC;
        a->bits_diff = a->bits_inv = 0;
      }
    });
    for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) anchos_[i] = CAjsGrpListCtrl::Anchos()[i];
    columnas_usuario_ = CAjsGrpListCtrl::ColumnasUsuario();
  }
  void TearDown() override {
    lista_.reset();
    s_.reset();
    for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) CAjsGrpListCtrl::Anchos()[i] = anchos_[i];
    CAjsGrpListCtrl::ColumnasUsuario() = columnas_usuario_;
    CAjsGrpListCtrl::FijaVistaColectiva(false);
    FijaValoresFormateados(1);
    platform::DefaultKeyState().ReleaseAll();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    PruebaConEntorno::TearDown();
  }
  CAjsGrpListCtrl& Lista(GRUPO_AJUSTES* g) {
    lista_ = std::make_unique<CAjsGrpListCtrl>(&vista_, g);
    lista_->setGeometry(0, 0, 1000, 600);
    vista_.resize(1000, 600);
    // The size reaches the list's rows at once, as in the shown view.
    QResizeEvent tam(lista_->contentsRect().size(), QSize());
    QApplication::sendEvent(lista_->viewport(), &tam);
    return *lista_;
  }
  // A left press in the expand box of a row.
  void PulsaCaja(CAjsGrpListCtrl& l, int fila) {
    const QRect r = l.RectCelda(fila, 0);
    const int h = r.height();
    const QPoint p(r.left() + ProfundidadItem(l.Item(fila)) * h + h / 2, r.center().y());
    QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, p);
  }
  QImage Imagen(CAjsGrpListCtrl& l) { return l.viewport()->grab().toImage(); }

  prueba::VentanaRegistro marco_;
  prueba::VistaPrueba vista_;
  std::unique_ptr<prueba::SesionEmulada> s_;
  LOGICAL_DEVICE* ld_ = nullptr;
  std::unique_ptr<CAjsGrpListCtrl> lista_;
  int anchos_[CAjsGrpListCtrl::kNumColumnas] = {};
  uint32_t columnas_usuario_ = 0;
};

// ---- rows ---------------------------------------------------------------------

// A press on a group's box with Shift held opens its whole subtree, depth
// first, sub-groups expanded and settings not; a plain press on it again
// takes every level away; a plain press opens one level only.
TEST_F(ListaAjustes, ShiftPressOnABoxExpandsTheSubtreeAndCollapseRemovesEveryLevel) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  GRUPO_AJUSTES* proteccion = GrupoAcro(ld_->p_grp_ajs, "AJS\\PROT");
  ASSERT_NE(proteccion, nullptr);
  const int fila = FilaDe(l, proteccion);
  ASSERT_GE(fila, 0);
  const int antes = l.NumFilas();
  std::vector<std::pair<void*, int>> esperado;
  Subarbol(proteccion, 1, &esperado);
  {
    Teclas shift({ModifierKey::kShift});
    PulsaCaja(l, fila);
  }
  ASSERT_EQ(l.NumFilas(), antes + static_cast<int>(esperado.size()));
  ASSERT_EQ(l.topLevelItemCount(), l.NumFilas());
  EXPECT_TRUE(l.Item(fila)->desplegado);
  for (std::size_t k = 0; k < esperado.size(); ++k) {
    const ITEM_AJS* f = l.Item(fila + 1 + static_cast<int>(k));
    ASSERT_EQ(f->p_elems_agr_aju->p, esperado[k].first) << k;
    EXPECT_EQ(ProfundidadItem(f), esperado[k].second) << k;
    EXPECT_EQ(f->desplegado, GrupoItem(f) != nullptr) << k;
    const GRUPO_AJUSTES* padre = f->p_item_padre != nullptr ? GrupoItem(f->p_item_padre) : nullptr;
    ASSERT_NE(padre, nullptr);
    EXPECT_EQ(f->es_ultimo, &padre->hijos[padre->num_elems_agr_aju - 1] == f->p_elems_agr_aju) << k;
  }
  // The next top-level row follows the subtree.
  EXPECT_EQ(l.Item(fila + 1 + static_cast<int>(esperado.size()))->p_item_padre, nullptr);

  PulsaCaja(l, fila);
  EXPECT_EQ(l.NumFilas(), antes);
  EXPECT_EQ(l.topLevelItemCount(), antes);
  EXPECT_FALSE(l.Item(fila)->desplegado);

  PulsaCaja(l, fila);
  EXPECT_EQ(l.NumFilas(), antes + proteccion->num_elems_agr_aju);
  for (int i = 1; i <= proteccion->num_elems_agr_aju; ++i) EXPECT_FALSE(l.Item(fila + i)->desplegado);
  // A press beside the box only selects.
  const QRect r = l.RectCelda(fila, 0);
  QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 3 * r.height(), r.center().y()));
  EXPECT_TRUE(l.Item(fila)->desplegado);
}

// What opening a setting row gives, by kind.
TEST_F(ListaAjustes, SettingRowsOpenByKind) {
  struct Caso {
    int32_t tipo;
    bool desplegable;
    bool registros;
  };
  for (const Caso& c : {Caso{DMASCS, true, true}, Caso{DBITS, true, false}, Caso{DFLOAT, false, false},
                        Caso{DBOOL, false, false}}) {
    SCOPED_TRACE(c.tipo);
    NODO_AJUSTE* a = Ajuste(ld_->p_grp_ajs, [&](NODO_AJUSTE* x) { return x->tipo_aj == c.tipo; });
    ASSERT_NE(a, nullptr);
    CAjsGrpListCtrl& l = Lista(a->p_grp_aju);
    const int fila = FilaDe(l, a);
    ASSERT_GE(fila, 0);
    EXPECT_EQ(EsItemDesplegable(l.Item(fila)), c.desplegable);
    const int antes = l.NumFilas();
    PulsaCaja(l, fila);
    EXPECT_EQ(l.Item(fila)->desplegado, c.desplegable);
    const int registros = c.registros ? a->inf_adic.p_adic_masc->num_regs : 0;
    ASSERT_EQ(l.NumFilas(), antes + registros);
    for (int r = 0; r < registros; ++r) {
      const ITEM_AJS* f = l.Item(fila + 1 + r);
      EXPECT_EQ(f->tipo_item, T_REG_MASC);
      EXPECT_EQ(f->ind_reg, r);
      EXPECT_EQ(DameAjusteItem(f), a);
      EXPECT_FALSE(EsItemDesplegable(f));
      EXPECT_FALSE(PuedeTenerValorItem(f));
      EXPECT_EQ(TextoElementoAjuste(f), a->inf_adic.p_adic_masc->p_mascs[r].nombre);
      EXPECT_EQ(IdBitmapItem(f), kBitmapRegistroMascara);
    }
    PulsaCaja(l, fila);
    EXPECT_EQ(l.NumFilas(), antes);
    EXPECT_FALSE(l.Item(fila)->desplegado);
  }
}

// The empty sample group gives an empty list; nothing is selected, the menu
// greys paste, and the commands that walk the rows do nothing.
TEST_F(ListaAjustes, AnEmptyGroupGivesAnEmptyList) {
  GRUPO_AJUSTES* vacio = GrupoAcro(ld_->p_grp_ajs, "AJS\\VACIO");
  ASSERT_NE(vacio, nullptr);
  ASSERT_EQ(vacio->num_elems_agr_aju, 0);
  CAjsGrpListCtrl& l = Lista(vacio);
  EXPECT_EQ(l.NumFilas(), 0);
  EXPECT_EQ(l.topLevelItemCount(), 0);
  std::vector<ITEM_LISTA_ID*>* v = l.DameVectorSeleccion();
  EXPECT_TRUE(v->empty());
  LiberaListaIds(v);
  for (int id : {600, 601, 602}) l.OnComandoMenu(id);
  EXPECT_EQ(l.NumFilas(), 0);
  l.ConstruyeMenu();
  for (QAction* a : l.Menu()->actions()) {
    if (a->data().toInt() == 591 || a->data().toInt() == 603) {
      EXPECT_FALSE(a->isEnabled()) << a->data().toInt();
    }
  }
  Imagen(l);  // paints nothing, without a fault
}

// ---- row rules ------------------------------------------------------------------

TEST(ReglasFilas, ValueExpansionAndIconByType) {
  struct Caso {
    int32_t tipo;
    bool valor;
    bool desplegable;
    int icono;
  };
  const Caso casos[] = {
      {DBOOL, true, false, 168},       {DBITS, false, true, 171},
      {DFLOAT, true, false, 170},      {DFLOAT_CON_FAC, true, false, 270},
      {DBITSIMPLE, true, false, 227},  {DFACTOR_DE_FLOAT, true, false, 304},
      {DFLOAT_CON_UNIDBIT, true, false, 342}, {DFLOAT_CON_UNID3FASES, true, false, 355},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, true, false, 304}, {DBYTEENUM, true, false, 169},
      {DWORDENUM, true, false, 169},   {DDWORDENUM, true, false, 169},
      {DDWORDENUM_MED, true, false, 169}, {DDWORDENUM_SEN, true, false, 169},
      {DDWORDENUM_RESET, true, false, 169}, {DOS8XASCII, true, false, 327},
      {DHHMM00, true, false, 248},     {DMASCS, false, true, 173},
      {DFLOAT_CON_FAC_RG_FIX, true, false, 270}, {DEDS, false, false, 176},
      {DSDS, false, true, 201},        {DLEDS, false, true, 215},
      {DSDSLEDS, false, false, 348},   {DEDS8KVE, false, false, 176},
      {DINT32, true, false, 313},      {DDIR_IP, true, false, 343},
      {DDIR_MAC, true, false, 344},    {DDIR_IP_ASCII, true, false, 343},
      {DDIR_IP_MASK, true, false, 343}, {DDWORDENUM_CON_UNIDBIT, true, false, 354},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    EXPECT_EQ(PuedeTenerValor(c.tipo), c.valor);
    EXPECT_EQ(EsAjusteDesplegable(c.tipo), c.desplegable);
    EXPECT_EQ(IdBitmapTipoAjuste(c.tipo), c.icono);
    // Every icon is one of the list's bitmaps.
    EXPECT_EQ(kBitmapsAjustes[IndiceBitmapAjuste(c.icono)], c.icono);
  }
  for (int id : {226, kBitmapGrupoUsuario, kBitmapMarca61850, kBitmapRegistroMascara}) {
    EXPECT_EQ(kBitmapsAjustes[IndiceBitmapAjuste(id)], id);
  }
}

// Whether the new value can be edited in the list, by type, the 'K'
// attribute and the session: a factor is never edited in a simulation
// reached through a modem, but is in a live session over one.
TEST(ReglasFilas, EditableByTypeAttributeAndSession) {
  ADIC_FLOAT flotante{};
  ADIC_FLOAT_FAC fac{};
  SESION_INT ses_int;
  SESION_EXT ses{};
  ses.p_ses_int = &ses_int;
  LOGICAL_DEVICE ld{};
  ld.p_ses = &ses;
  NODO_AJUSTE a{};
  a.p_LD = &ld;
  struct Caso {
    int32_t tipo;
    bool k;
    TIPO_SESION sesion;
    int32_t enlace;
    bool editable;
  };
  const Caso casos[] = {
      {DBOOL, false, SES_SIMULACION, COM_MODEM, true},
      {DHHMM00, false, SES_PROCOME30, COM_LAN, true},
      {DFLOAT, false, SES_PROCOME30, COM_LAN, true},
      {DFLOAT, true, SES_PROCOME30, COM_LAN, false},
      {DFLOAT, false, SES_SIMULACION, COM_MODEM, true},
      {DFACTOR_DE_FLOAT, false, SES_PROCOME30, COM_MODEM, true},
      {DFACTOR_DE_FLOAT, false, SES_EMULACION, COM_MODEM, true},
      {DFACTOR_DE_FLOAT, false, SES_SIMULACION, COM_LAN, true},
      {DFACTOR_DE_FLOAT, false, SES_SIMULACION, COM_MODEM, false},
      {DFACTOR_DE_FLOAT, true, SES_PROCOME30, COM_LAN, false},
      {DFLOAT_CON_FAC_RG_FIX, false, SES_PROCOME30, COM_LAN, true},
      {DFLOAT_CON_FAC_RG_FIX, true, SES_PROCOME30, COM_LAN, false},
      {DBITS, false, SES_PROCOME30, COM_LAN, false},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, false, SES_PROCOME30, COM_LAN, false},
      {DMASCS, false, SES_PROCOME30, COM_LAN, false},
      {DEDS, false, SES_PROCOME30, COM_LAN, false},
      {DSDSLEDS, false, SES_PROCOME30, COM_LAN, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tipo << " k=" << c.k << " ses=" << c.sesion << " com=" << c.enlace);
    a.tipo_aj = c.tipo;
    flotante.atributos = c.k ? TextoAAtributos("K") : 0;
    fac.atributos = flotante.atributos;
    ASSERT_EQ(TieneAtributo(flotante.atributos, 'K'), c.k);
    a.inf_adic.p = c.tipo == DFLOAT_CON_FAC_RG_FIX ? static_cast<void*>(&fac) : static_cast<void*>(&flotante);
    ses_int.tipo = c.sesion;
    ses_int.datos_com.tipo_de_Comunicacion = static_cast<uint32_t>(c.enlace);
    EXPECT_EQ(EsAjusteEditable(&a), c.editable);
  }
  // A device without a session counts as not over a modem.
  a.tipo_aj = DFACTOR_DE_FLOAT;
  a.inf_adic.p = &flotante;
  flotante.atributos = 0;
  ld.p_ses = nullptr;
  EXPECT_TRUE(EsAjusteEditable(&a));
}

TEST(ReglasFilas, TextColoursByMarks) {
  struct Caso {
    MARCAS_ITEM m;
    bool sel;
    uint32_t color;
  };
  const Caso casos[] = {
      {{false, false, false}, false, kRgbNegro},  {{false, false, false}, true, kRgbAmarillo},
      {{true, false, false}, false, kRgbRojo},    {{true, true, false}, true, kRgbRojo},
      {{true, true, true}, false, kRgbVerde},     {{false, false, true}, true, kRgbVerde},
  };
  for (const Caso& c : casos) EXPECT_EQ(ColorTextoItem(c.m, c.sel), c.color);
  GRUPO_AJUSTES g{};
  const std::tuple<int, int, uint32_t> almohadillas[] = {
      {3, 2, kRgbCian}, {3, 0, kRgbAzul}, {0, 2, kRgbVentana}, {0, 0, kRgbBlanco}};
  for (const auto& [uni, multi, color] : almohadillas) {
    g.num_ajs_unitabla = uni;
    g.num_ajs_multitabla = multi;
    EXPECT_EQ(ColorAlmohadillaGrupo(&g), color) << uni << "/" << multi;
  }
}

// Every bitmap of the list's set exists, and so do its two pointers.
TEST(ReglasFilas, TheBitmapSetAndPointersAreThere) {
  for (int id : kBitmapsAjustes) EXPECT_FALSE(BitmapRecurso(id).isNull()) << id;
  for (int id : {221, 297}) EXPECT_FALSE(CursorRecurso(id).pixmap().isNull()) << id;
}

// ---- painting -------------------------------------------------------------------

// The mixed sample group: "#" only for settings without tables, the red new
// value of a setting that differs in the current table, green for an invalid
// one, a grey cell where the PC copy has nothing, the selected name on the
// caption colour in yellow; with the current table changed the red value
// goes while the red name stays.
TEST_F(ListaAjustes, CellsPaintTheirMarksAndColours) {
  GRUPO_AJUSTES* mixto = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
  ASSERT_NE(mixto, nullptr);
  ASSERT_EQ(mixto->num_ajs_unitabla, 2);
  ASSERT_EQ(mixto->num_ajs_multitabla, 2);
  NODO_AJUSTE* hab = AjusteAcro(mixto, "MIX_T1");
  NODO_AJUSTE* arr = AjusteAcro(mixto, "MIX_T2");
  NODO_AJUSTE* modo = AjusteAcro(mixto, "MIX_T3");
  NODO_AJUSTE* t = AjusteAcro(mixto, "MIX_T4");
  ASSERT_TRUE(hab && arr && t && modo);
  ASSERT_FALSE(hab->tiene_tablas);
  ASSERT_TRUE(arr->tiene_tablas);
  ld_->cur_tab = 1;
  arr->bits_diff = 1u << 1;
  modo->bits_inv = 1u << 3;
  t->bits_valor_PC = 0;
  CAjsGrpListCtrl& l = Lista(mixto);
  l.clearSelection();
  l.setCurrentItem(l.topLevelItem(FilaDe(l, hab)), 0, QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(l.topLevelItem(FilaDe(l, hab))->isSelected());
  QImage img = Imagen(l);
    auto celda = [&](NODO_AJUSTE* a, int c) { return l.RectCelda(FilaDe(l, a), c).adjusted(0, 0, -1, -1); };
  auto blanca = [](QColor c) { return c.rgb() == qRgb(255, 255, 255); };

  EXPECT_GT(Cuenta(img, celda(hab, 1), Azul), 0);
  EXPECT_EQ(Cuenta(img, celda(arr, 1), blanca), celda(arr, 1).width() * celda(arr, 1).height());
  EXPECT_GT(Cuenta(img, celda(arr, 3), Rojo), 0);
  EXPECT_GT(Cuenta(img, celda(arr, 0), Rojo), 0);
  EXPECT_EQ(Cuenta(img, celda(arr, 2), Rojo), 0);
  EXPECT_GT(Cuenta(img, celda(modo, 0), Verde), 0);
  EXPECT_GT(Cuenta(img, celda(modo, 2), Verde), 0);
  EXPECT_EQ(Cuenta(img, celda(modo, 3), Verde), 0);
  const QRect gris = celda(t, 3);
  EXPECT_EQ(Cuenta(img, gris, [](QColor c) { return Igual(c, QColor(160, 160, 160)); }), gris.width() * gris.height());
  EXPECT_GT(Cuenta(img, celda(hab, 0), [](QColor c) { return Igual(c, QColor(0, 0, 128)); }), 0);
  EXPECT_GT(Cuenta(img, celda(hab, 0), Amarillo), 0);
  EXPECT_EQ(Cuenta(img, celda(hab, 2), [](QColor c) { return Igual(c, QColor(0, 0, 128)); }), 0)
      << "selection shows in column 0 only";
  EXPECT_EQ(Cuenta(img, celda(arr, 0), [](QColor c) { return Igual(c, QColor(0, 0, 128)); }), 0);

  ld_->cur_tab = 0;
  img = Imagen(l);
  EXPECT_EQ(Cuenta(img, celda(arr, 3), Rojo), 0);
  EXPECT_GT(Cuenta(img, celda(arr, 0), Rojo), 0);
}

// A click on a value header toggles the collective view: the group row then
// shows the value its settings share, and a dark cell when they differ.
TEST_F(ListaAjustes, CollectiveViewShowsSharedValuesOfAGroup) {
  GRUPO_AJUSTES* mixto = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
  ASSERT_NE(mixto, nullptr);
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  const int fila = FilaDe(l, mixto);
  ASSERT_GE(fila, 0);
  const QRect c3 = l.RectCelda(fila, 3).adjusted(0, 0, -1, -1);
  auto oscuro = [](QColor c) { return Igual(c, QColor(105, 105, 105)); };
  auto negro = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
  EXPECT_EQ(Cuenta(Imagen(l), c3, oscuro), 0);
  l.OnColumnClick(0);
  EXPECT_FALSE(CAjsGrpListCtrl::VistaColectiva());
  l.OnColumnClick(3);
  ASSERT_TRUE(CAjsGrpListCtrl::VistaColectiva());
  std::string texto;
  EXPECT_FALSE(TextoComunItemAjuste(texto, l.Item(fila), LOCAL));
  EXPECT_EQ(Cuenta(Imagen(l), c3, oscuro), c3.width() * c3.height());
  // The same value everywhere: shown in the group's row, in bold black.
  RecorreGrupos(mixto, [](GRUPO_AJUSTES* g) {
    for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      for (int k = 0; k < (a->tiene_tablas ? 4 : 1); ++k) {
        EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, k, LOCAL)), 3.25f);
      }
    }
  });
  ASSERT_TRUE(TextoComunItemAjuste(texto, l.Item(fila), LOCAL));
  EXPECT_NE(texto.find("3.25"), std::string::npos) << texto;
  const QImage img = Imagen(l);
  EXPECT_EQ(Cuenta(img, c3, oscuro), 0);
  EXPECT_GT(Cuenta(img, c3, negro), 0);
  l.OnColumnClick(2);
  EXPECT_FALSE(CAjsGrpListCtrl::VistaColectiva());
  EXPECT_EQ(Cuenta(Imagen(l), c3, negro), 0);
}

// With the main window's caption naming the hidden views, or Ctrl, Shift and
// Alt held, any header click toggles the internal view, where column 1 shows
// the group's counts and may be resized.
TEST_F(ListaAjustes, HiddenHeaderClicksToggleTheInternalView) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  ASSERT_EQ(l.header()->sectionResizeMode(1), QHeaderView::Fixed);
  {
    Teclas todas({ModifierKey::kControl, ModifierKey::kShift, ModifierKey::kAlt});
    l.OnColumnClick(0);
  }
  EXPECT_EQ(ValoresFormateados(), 0);
  EXPECT_EQ(l.header()->sectionResizeMode(1), QHeaderView::Interactive);
  EXPECT_FALSE(CAjsGrpListCtrl::VistaColectiva());
  const ITEM_AJS* grupo = l.Item(0);
  ASSERT_NE(GrupoItem(grupo), nullptr);
  EXPECT_EQ(TextoColumnaUnitabla(grupo, false).rfind("ut=", 0), 0u);
  EXPECT_EQ(TextoColumnaUnidades(grupo, false, false).rfind("acro_agr_ajs=", 0), 0u);
  l.OnColumnClick(2);  // no keys, no caption: the collective view
  EXPECT_EQ(ValoresFormateados(), 0);
  EXPECT_TRUE(CAjsGrpListCtrl::VistaColectiva());
  // A main window titled with the key word: back to the normal view.
  class Marco : public QWidget, public platform::Window {
   public:
    platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override { return 0; }
  } marco;
  marco.setWindowTitle(QStringLiteral("Setara - tremola"));
  platform::SetMainWindow(marco.Create());
  l.OnColumnClick(4);
  EXPECT_EQ(ValoresFormateados(), 1);
  EXPECT_EQ(l.header()->sectionResizeMode(1), QHeaderView::Fixed);
  platform::SetMainWindow(marco_.handle());
  marco.Destroy();
}

// ---- widths, pointer, tips ---------------------------------------------------------

// The columns fit their titles and texts within the list when it fills; the
// widths the user gives are the next list's.
TEST_F(ListaAjustes, ColumnsFitTheirTextsWhenTheListFillsAndKeepTheWidthsTheUserGives) {
  for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) CAjsGrpListCtrl::Anchos()[i] = (int[]){270, 26, 102, 102, 40, 260}[i];
  // Shown: the list is laid out as the view lays it out.
  vista_.show();
  {
    CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
    const char* titulos[] = {"Texto", "1T", "Valor actual", "Valor nuevo", "Unds.", "Información adicional"};
    ASSERT_EQ(l.columnCount(), 6);
    int total = 0;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(l.headerItem()->text(i).toStdString(), titulos[i]);
      if (i != 1) {
        EXPECT_GE(l.columnWidth(i), l.header()->sectionSizeHint(i)) << i;
      }
      total += l.columnWidth(i);
    }
    EXPECT_EQ(l.columnWidth(1), 26) << "the single-table mark keeps its width";
    EXPECT_LE(total, l.viewport()->width());
    // Every name whole.
    const QFontMetrics fm(l.font());
    for (int fila = 0; fila < l.NumFilas(); ++fila) {
      const QRect celda = l.RectCelda(fila, 0);
      const std::string t = TextoElementoAjuste(l.Item(fila));
      EXPECT_LT(fm.horizontalAdvance(QString::fromStdString(t)),
                celda.width() - (ProfundidadItem(l.Item(fila)) + 2) * celda.height() - 1)
          << t;
    }
    // No automatic width from a double click on a divider.
    const int nombres = l.columnWidth(0);
    emit l.header()->sectionHandleDoubleClicked(0);
    EXPECT_EQ(l.columnWidth(0), nombres);
    prueba::ArrastraDivisor(&l, 5, 333);
    prueba::ArrastraDivisor(&l, 0, 180);
    ASSERT_EQ(l.columnWidth(5), 333);
    ASSERT_EQ(l.columnWidth(0), 180);
  }
  lista_.reset();
  CAjsGrpListCtrl& otra = Lista(GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN"));
  EXPECT_EQ(otra.columnWidth(5), 333);
  EXPECT_EQ(otra.columnWidth(0), 180);
  EXPECT_EQ(otra.columnWidth(1), 26);
}

// The columns are sized once, when the list fills, for every row it holds,
// folded ones too: unfolding every group leaves them as they are, within the
// list.
TEST_F(ListaAjustes, UnfoldingGroupsLeavesTheColumnsSizedWhenTheListFilled) {
  for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) CAjsGrpListCtrl::Anchos()[i] = (int[]){270, 26, 102, 102, 40, 260}[i];
  vista_.show();
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  std::vector<int> llena;
  for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) llena.push_back(l.columnWidth(i));
  const int filas = l.NumFilas();
  for (int i = 0; i < l.NumFilas(); ++i) {
    if (EsItemDesplegable(l.Item(i)) && !l.Item(i)->desplegado) l.DespliegaItem(i, true);
  }
  ASSERT_GT(l.NumFilas(), filas);
  std::vector<int> desplegada;
  for (int i = 0; i < CAjsGrpListCtrl::kNumColumnas; ++i) desplegada.push_back(l.columnWidth(i));
  EXPECT_EQ(desplegada, llena);
  int total = 0;
  for (int w : desplegada) total += w;
  EXPECT_LE(total, l.viewport()->width()) << "the columns fit the unfolded list";
}

// Over the new value: the edit pointer on a value that can be edited, the
// joint-edit pointer on a group, none elsewhere.
TEST_F(ListaAjustes, PointerOverTheNewValueColumn) {
  GRUPO_AJUSTES* mixto = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
  NODO_AJUSTE* arr = AjusteAcro(mixto, "MIX_T2");
  NODO_AJUSTE* t = AjusteAcro(mixto, "MIX_T4");
  t->bits_valor_PC = 0;
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  PulsaCaja(l, FilaDe(l, mixto));
  auto punto = [&](const void* nodo, int c) { return l.RectCelda(FilaDe(l, nodo), c).center(); };
  EXPECT_EQ(l.CursorEnPunto(punto(arr, 3)), 221);
  EXPECT_EQ(l.CursorEnPunto(punto(arr, 2)), 0);
  EXPECT_EQ(l.CursorEnPunto(punto(t, 3)), 0);
  EXPECT_EQ(l.CursorEnPunto(punto(mixto, 3)), 297);
  EXPECT_EQ(l.CursorEnPunto(punto(GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN"), 3)), 0) << "settings of several kinds";
  EXPECT_EQ(l.CursorEnPunto(punto(GrupoAcro(ld_->p_grp_ajs, "AJS\\VACIO"), 3)), 0);
  l.OnMouseMove(punto(arr, 3), false);
  EXPECT_TRUE(l.viewport()->testAttribute(Qt::WA_SetCursor));
  l.OnMouseMove(punto(arr, 0), false);
  EXPECT_FALSE(l.viewport()->testAttribute(Qt::WA_SetCursor));
}

// The tables tooltip: one line per table of the copy under the pointer, a
// setting without tables offers none, and coming back to a cell shows it
// again.
TEST_F(ListaAjustes, TablesTooltipFollowsTheValueCellUnderThePointer) {
  GRUPO_AJUSTES* mixto = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
  NODO_AJUSTE* arr = AjusteAcro(mixto, "MIX_T2");
  NODO_AJUSTE* hab = AjusteAcro(mixto, "MIX_T1");
  arr->bits_valor_rele &= ~(1u << 2);
  CAjsGrpListCtrl& l = Lista(mixto);
  EXPECT_EQ(l.TextoTooltipTablas(), nullptr);
  auto punto = [&](const void* nodo, int c) { return l.RectCelda(FilaDe(l, nodo), c).center(); };
  auto muestra = [&](const QPoint& p) {
    QHelpEvent ayuda(QEvent::ToolTip, p, l.viewport()->mapToGlobal(p));
    QApplication::sendEvent(l.viewport(), &ayuda);
  };
  l.OnMouseMove(punto(arr, 2), false);
  ASSERT_TRUE(l.TooltipActivo());
  EXPECT_EQ(l.AjusteTooltip(), arr);
  EXPECT_EQ(l.CopiaTooltip(), REMOTO);
  const std::string remoto = l.TextoTooltipTablas();
  EXPECT_EQ(static_cast<int>(std::count(remoto.begin(), remoto.end(), '\n')), ld_->n_tablas - 1);
  EXPECT_NE(remoto.find("T3: ******"), std::string::npos) << remoto;
  EXPECT_EQ(remoto.rfind("T1: ", 0), 0u);
  muestra(punto(arr, 3));
  EXPECT_EQ(l.CopiaTooltip(), LOCAL);
  EXPECT_EQ(QToolTip::text().toStdString(), TextoTablasAjuste(arr, LOCAL));
  EXPECT_EQ(TextoTablasAjuste(arr, LOCAL).find("******"), std::string::npos);
  l.OnMouseMove(punto(hab, 3), false);
  EXPECT_FALSE(l.TooltipActivo());
  muestra(punto(hab, 3));
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
  l.OnMouseMove(punto(arr, 3), false);
  EXPECT_TRUE(l.TooltipActivo());
}

// The title tip shows a name cut off by its column, whole.
TEST_F(ListaAjustes, TitleTipShowsAClippedName) {
  GRUPO_AJUSTES* gen = GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN");
  NODO_AJUSTE* largo = AjusteAcro(gen, "RT_INTENSIDAD");
  ASSERT_NE(largo, nullptr);
  CAjsGrpListCtrl& l = Lista(gen);
  vista_.show();
  vista_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vista_));
  // The user narrows the names' column.
  prueba::ArrastraDivisor(&l, 0, 140);
  ASSERT_EQ(l.columnWidth(0), 140);
  l.setFocus();
  const QRect c = l.RectCelda(FilaDe(l, largo), 0);
  l.OnMouseMove(QPoint(c.right() - 5, c.center().y()), false);
  EXPECT_EQ(l.TituloTip()->Texto().toStdString(), largo->texto);
}

// The units and the additional information a narrowed column cuts show whole
// in the title tip.
TEST_F(ListaAjustes, TitleTipShowsAClippedUnitAndAdditionalInformation) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  vista_.show();
  vista_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vista_));
  for (int i = 0; i < l.NumFilas(); ++i) {
    if (EsItemDesplegable(l.Item(i)) && !l.Item(i)->desplegado) l.DespliegaItem(i, true);
  }
  for (const int columna : {4, 5}) {
    SCOPED_TRACE(columna);
    // The row whose text is the longest in the column.
    const auto texto = [&](int fila) {
      return columna == 4 ? TextoColumnaUnidades(l.Item(fila), true, false)
                          : TextoColumnaInformacion(l.Item(fila), false);
    };
    int fila = -1;
    for (int f = 0; f < l.NumFilas(); ++f) {
      if (fila < 0 || texto(f).size() > texto(fila).size()) fila = f;
    }
    ASSERT_GE(fila, 0);
    ASSERT_GT(texto(fila).size(), 1u);
    prueba::ArrastraDivisor(&l, columna, 20);
    ASSERT_LT(l.columnWidth(columna), l.fontMetrics().horizontalAdvance(QString::fromStdString(texto(fila))));
    l.setFocus();
    l.scrollToItem(l.topLevelItem(fila));
    const QRect celda = l.RectCelda(fila, columna);
    l.OnMouseMove(QPoint(celda.left() + 4, celda.center().y()), false);
    EXPECT_TRUE(l.TituloTip()->isVisible());
    EXPECT_EQ(l.TituloTip()->Texto().toStdString(), texto(fila));
    // The pointer gone, the tip goes.
    l.TituloTip()->hide();
  }
}

// The window maximised, a clipped cell of the last column ends at the
// screen's right edge: its title tip is moved left to stay on the screen,
// whole, and the pointer still over the cell keeps it.
TEST_F(ListaAjustes, TitleTipOfACellAtTheScreensRightEdgeStaysOnTheScreen) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  vista_.setGeometry(pantalla);
  l.setGeometry(0, 0, pantalla.width(), pantalla.height());
  vista_.show();
  vista_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vista_));
  for (int i = 0; i < l.NumFilas(); ++i) {
    if (EsItemDesplegable(l.Item(i)) && !l.Item(i)->desplegado) l.DespliegaItem(i, true);
  }
  // The row whose text is the widest that the screen can hold.
  const auto ancho = [&](int f) {
    return l.fontMetrics().horizontalAdvance(QString::fromStdString(TextoColumnaInformacion(l.Item(f), false)));
  };
  int fila = -1;
  for (int f = 0; f < l.NumFilas(); ++f) {
    if (ancho(f) < pantalla.width() - 20 && (fila < 0 || ancho(f) > ancho(fila))) fila = f;
  }
  ASSERT_GE(fila, 0);
  const QString texto = QString::fromStdString(TextoColumnaInformacion(l.Item(fila), false));
  // The last column 60 pixels wide at the list's right edge.
  int otras = 0;
  for (int c = 1; c < 5; ++c) otras += l.columnWidth(c);
  l.header()->resizeSection(5, 60);
  l.header()->resizeSection(0, std::max(20, l.viewport()->width() - 60 - otras));
  ASSERT_GT(l.fontMetrics().horizontalAdvance(texto), 120);
  l.setFocus();
  l.scrollToItem(l.topLevelItem(fila));
  const QRect celda = l.RectCelda(fila, 5);
  ASSERT_GE(l.viewport()->mapToGlobal(celda.topRight()).x(), pantalla.right() - 30);
  l.OnMouseMove(QPoint(celda.left() + 4, celda.center().y()), false);
  CTitleTip* tip = l.TituloTip();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->Texto(), texto);
  EXPECT_TRUE(pantalla.contains(tip->geometry())) << tip->geometry().x() << "," << tip->geometry().width();
  EXPECT_GE(tip->width(), l.fontMetrics().horizontalAdvance(texto));
  // A move inside the cell leaves it up.
  const QPoint dentro = tip->mapFromGlobal(l.viewport()->mapToGlobal(QPoint(celda.left() + 10, celda.center().y())));
  QMouseEvent mueve(QEvent::MouseMove, dentro, tip->mapToGlobal(dentro), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tip, &mueve);
  EXPECT_TRUE(tip->isVisible());
  tip->hide();
}

// ---- menu and messages ---------------------------------------------------------------

TEST_F(ListaAjustes, MenuGreysPasteAndJointEditByTheSelection) {
  VaciaAjustesCP();
  GRUPO_AJUSTES* mixto = GrupoAcro(ld_->p_grp_ajs, "AJS\\MIXTO");
  GRUPO_AJUSTES* gen = GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN");
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  l.DespliegaItem(FilaDe(l, mixto), false);
  l.DespliegaItem(FilaDe(l, gen), false);
  auto habilitado = [&](int id) {
    for (QAction* a : l.ConstruyeMenu()->actions()) {
      if (a->data().toInt() == id) return a->isEnabled();
    }
    ADD_FAILURE() << id;
    return false;
  };
  std::vector<int> ids;
  for (QAction* a : l.ConstruyeMenu()->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{590, 591, 0, 600, 601, 602, 0, 603, 0, 320, 321, 260, 261, 500}));
  auto selecciona = [&](std::initializer_list<const char*> acros) {
    l.clearSelection();
    for (const char* a : acros) l.topLevelItem(FilaDe(l, AjusteAcro(ld_->p_grp_ajs, a)))->setSelected(true);
  };
  selecciona({"MIX_T2"});
  EXPECT_FALSE(habilitado(591)) << "nothing copied";
  EXPECT_TRUE(habilitado(603));
  l.OnComandoMenu(590);
  EXPECT_TRUE(habilitado(591));
  selecciona({"GEN_EN_SERVICIO"});
  EXPECT_FALSE(habilitado(591)) << "a float does not paste on a yes/no";
  selecciona({"GEN_EN_SERVICIO", "MIX_T1"});
  EXPECT_FALSE(habilitado(603)) << "a yes/no and a float do not take one value";
  selecciona({"MIX_T2", "MIX_T1"});
  EXPECT_TRUE(habilitado(603));
  selecciona({"GEN_FREC", "MIX_T1"});
  EXPECT_FALSE(habilitado(603)) << "floats of other limits";
  // A group selected stands for its settings.
  l.clearSelection();
  l.topLevelItem(FilaDe(l, mixto))->setSelected(true);
  EXPECT_TRUE(habilitado(603));
  l.topLevelItem(FilaDe(l, gen))->setSelected(true);
  EXPECT_FALSE(habilitado(603));
  VaciaAjustesCP();
}

TEST_F(ListaAjustes, SelectionCommandsExpandCollapseAndReachTheView) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  GRUPO_AJUSTES* proteccion = GrupoAcro(ld_->p_grp_ajs, "AJS\\PROT");
  GRUPO_AJUSTES* gen = GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN");
  const int antes = l.NumFilas();
  l.clearSelection();
  l.topLevelItem(FilaDe(l, proteccion))->setSelected(true);
  l.topLevelItem(FilaDe(l, gen))->setSelected(true);
  l.OnComandoMenu(601);
  std::vector<std::pair<void*, int>> bajo_prot, bajo_gen;
  Subarbol(proteccion, 1, &bajo_prot);
  Subarbol(gen, 1, &bajo_gen);
  EXPECT_EQ(l.NumFilas(), antes + static_cast<int>(bajo_prot.size() + bajo_gen.size()));
  EXPECT_TRUE(l.updatesEnabled());
  l.OnComandoMenu(602);
  EXPECT_EQ(l.NumFilas(), antes);
  l.OnComandoMenu(600);
  EXPECT_EQ(l.selectedItems().size(), antes);

  l.OnComandoMenu(320);
  EXPECT_EQ(vista_.Parametros(platform::kMsgCommand), std::vector<platform::WParam>{320});
  l.clearSelection();
  NODO_AJUSTE* frec = AjusteAcro(gen, "GEN_FREC");
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(frec, 0, LOCAL)), 60.0f);
  l.topLevelItem(FilaDe(l, gen))->setSelected(true);
  l.OnComandoMenu(321);
  EXPECT_GE(marco_.Cuenta(WM_REPINTA_AJUSTES), 1);
  EXPECT_EQ(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(frec, 0, LOCAL))), 50.0f);
}

// After an edit the tree repaints the nearest group of the row; a top-level
// setting names its own group. A double click on a logic setting asks the
// view to select it in the tree.
TEST_F(ListaAjustes, BusMessagesForRepaintsAndLogicSettings) {
  CAjsGrpListCtrl& l = Lista(ld_->p_grp_ajs);
  GRUPO_AJUSTES* gen = GrupoAcro(ld_->p_grp_ajs, "AJS\\GEN");
  const int fila_gen = FilaDe(l, gen);
  l.DespliegaItem(fila_gen, false);
  l.RefrescaRamaItem(fila_gen + 1);
  l.RefrescaRamaItem(fila_gen);
  EXPECT_EQ(vista_.Parametros(WM_REPINTA_GRUPO_AJUSTES),
            (std::vector<platform::WParam>{reinterpret_cast<platform::WParam>(gen), reinterpret_cast<platform::WParam>(gen)}));
  CAjsGrpListCtrl& arriba = Lista(gen);
  vista_.mensajes.clear();
  arriba.RefrescaRamaItem(0);
  EXPECT_EQ(vista_.Parametros(WM_REPINTA_GRUPO_AJUSTES), std::vector<platform::WParam>{reinterpret_cast<platform::WParam>(gen)});

  // Ctrl, Shift and Alt with a right double click tell the differences.
  {
    Teclas todas({ModifierKey::kControl, ModifierKey::kShift, ModifierKey::kAlt});
    QTest::mouseDClick(arriba.viewport(), Qt::RightButton, Qt::NoModifier, arriba.RectCelda(0, 0).center());
  }
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "difs=" + std::to_string(ld_->tot_diffs));

  // A logic setting of a sample device, by a double click on its name.
  for (const char* perfil : {"RQMA4000", "PUQ50000", "AKVE3000"}) {
    prueba::SesionEmulada s({{1, kPerfiles + perfil + ".prp", ""}});
    ASSERT_TRUE(s.Construye());
    NODO_AJUSTE* logica = Ajuste(s.ld()->p_grp_ajs, [](NODO_AJUSTE* a) { return a->tipo_aj >= DEDS && a->tipo_aj <= DEDS8KVE; });
    if (logica == nullptr) continue;
    CAjsGrpListCtrl& ll = Lista(logica->p_grp_aju);
    vista_.mensajes.clear();
    const QRect c = ll.RectCelda(FilaDe(ll, logica), 0);
    QTest::mouseDClick(ll.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(c.left() + 3 * c.height(), c.center().y()));
    ASSERT_EQ(vista_.Cuenta(WM_VE_A_ITEM_ARBOL), 1) << perfil;
    EXPECT_EQ(vista_.mensajes.back().wparam, reinterpret_cast<platform::WParam>(s.ld()));
    EXPECT_EQ(vista_.mensajes.back().lparam, reinterpret_cast<platform::LParam>(logica));
    lista_.reset();
    return;
  }
  FAIL() << "no sample has a logic setting";
}

// A report raised while the list paints (a model code whose oscillography
// character names no model, read by the information column) waits until the
// paint is over: its box opens from the loop, once per place, and the loop
// the box runs, which paints the list beneath as a real box does, never
// raises it again inside a paint of its own.
TEST_F(ListaAjustes, AReportRaisedWhileTheListPaintsOpensAfterItOncePerPlace) {
  prueba::SesionEmulada s({{1, kPerfiles + "RQMA4000.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  PonValoresPorDefectoLD(ld);
  PAR_EQ* eq = DameEquipoSesionLD(ld);
  ASSERT_NE(eq, nullptr);
  std::snprintf(eq->identificador, sizeof eq->identificador, "%s", "RQA40000D01Z0203");
  NODO_AJUSTE* ciclos = AjusteAcro(ld->p_grp_ajs, "IAJSOSCCICPF");
  ASSERT_NE(ciclos, nullptr);

  struct HostQuePinta : platform::RecordingUiHost {
    int ShowMessageBox(const platform::MessageBoxRequest& r) override {
      dentro += EnTrabajoLista() ? 1 : 0;
      hondo = std::max(hondo, ++abiertas);
      // Bounded: without the wait the paint would raise the box again and
      // again, each inside the last.
      if (lista != nullptr && abiertas < 4) lista->viewport()->grab();
      QApplication::processEvents();
      --abiertas;
      return RecordingUiHost::ShowMessageBox(r);
    }
    QTreeWidget* lista = nullptr;
    int abiertas = 0;
    int hondo = 0;
    int dentro = 0;
  } pinta;
  platform::UiHost* anterior = platform::SetUiHost(&pinta);
  platform::SetLaterRunner([](std::function<void()> trabajo) {
    QMetaObject::invokeMethod(qApp, std::move(trabajo), Qt::QueuedConnection);
  });
  CAjsGrpListCtrl& l = Lista(ciclos->p_grp_aju);
  pinta.lista = &l;
  ASSERT_GE(FilaDe(l, ciclos), 0);
  for (int vez = 0; vez < 3; ++vez) {
    l.viewport()->grab();
    QApplication::processEvents();
  }
  const std::vector<platform::MessageBoxRequest> cajas = pinta.boxes();
  pinta.lista = nullptr;
  lista_.reset();
  platform::SetLaterRunner(nullptr);
  platform::SetUiHost(anterior);

  EXPECT_EQ(pinta.dentro, 0);
  EXPECT_EQ(pinta.hondo, 1);
  // The model character is reported, each place once.
  std::vector<std::string> textos;
  for (const auto& c : cajas) textos.push_back(c.text);
  ASSERT_FALSE(textos.empty());
  EXPECT_NE(textos.front().find("core/info_ms.cpp"), std::string::npos) << testing::PrintToString(textos);
  std::vector<std::string> unicos = textos;
  std::sort(unicos.begin(), unicos.end());
  unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
  EXPECT_EQ(unicos.size(), textos.size()) << testing::PrintToString(textos);
}

// ---- live ------------------------------------------------------------------------------

class ListaEnVivo : public prueba::PanelesEnVivo {};

// LPDF7200 read from the relay: every setting arrives, the list opens whole
// with Shift, and a PC value changed afterwards paints red in its row only.
TEST_F(ListaEnVivo, ReadFromTheRelayExpandedWithADifference) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_TRUE(PedirAjustes(ld, avisos_.ses, false, -1)) << Cajas();
  prueba::VistaPrueba vista;
  CAjsGrpListCtrl l(&vista, ld->p_grp_ajs);
  l.setGeometry(0, 0, 1000, 3000);
  std::vector<std::pair<void*, int>> todo;
  Subarbol(ld->p_grp_ajs, 0, &todo);
  {
    Teclas shift({ModifierKey::kShift});
    for (int i = l.NumFilas() - 1; i >= 0; --i) {
      if (GrupoItem(l.Item(i)) != nullptr) l.DespliegaItem(i, platform::IsKeyHeld(ModifierKey::kShift));
    }
  }
  ASSERT_EQ(l.NumFilas(), static_cast<int>(todo.size()));
  // A setting the relay gave a valid value.
  NODO_AJUSTE* frec = AjusteAcro(ld->p_grp_ajs, "GEN_LONGITUD");
  ASSERT_NE(frec, nullptr);
  ASSERT_EQ(frec->bits_diff, 0u);
  ASSERT_EQ(frec->bits_inv, 0u);
  // The read gave the device copy; the PC takes another value.
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(frec, 0, LOCAL)), 77.5f);
  frec->bits_valor_PC |= 1u;
  ActualizaDiferenciaAjuste(frec, 0);
  ASSERT_NE(frec->bits_diff, 0u);
  l.scrollToItem(l.topLevelItem(FilaDe(l, frec)));
  const QImage img = l.viewport()->grab().toImage();
    const int fila = FilaDe(l, frec);
  EXPECT_GT(Cuenta(img, l.RectCelda(fila, 3).adjusted(0, 0, -1, -1), Rojo), 0);
  EXPECT_GT(Cuenta(img, l.RectCelda(fila, 0).adjusted(0, 0, -1, -1), Rojo), 0);
  EXPECT_EQ(Cuenta(img, l.RectCelda(fila + 1, 3).adjusted(0, 0, -1, -1), Rojo), 0);
  // The group above it is marked too (green where the relay sent an
  // invalid value in it, which goes first).
  const int fila_gen = FilaDe(l, frec->p_grp_aju);
  EXPECT_GT(Cuenta(img, l.RectCelda(fila_gen, 0).adjusted(0, 0, -1, -1), [](QColor c) { return Rojo(c) || Verde(c); }),
            0);
}

// Over the fake modem a live session's factor is edited in the list, though
// its information column says it is not sent; a simulation whose channel is
// a modem never edits it.
TEST_F(ListaEnVivo, AFactorIsEditableLiveOverTheFakeModemNotInASimulationOverOne) {
  rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::Modem, "1");
  ASSERT_TRUE(rele_->Listo());
  Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt");
  platform::RegisterSerialPort("COM27", rele_->pty());
  prueba::DeclaraPuertosModem(cfg_->cfg(), "COM27");
  InicializaTapi();
  struct Fin {
    ~Fin() {
      FinalizaTapi();
      platform::UnregisterSerialPort("COM27");
    }
  } fin;
  const fs::path path = prueba::CopiaInstalacionRele("modem_rele.sbs", rele_->puerto(), dir());
  SESION_INT* ses = prueba::SesionDeInstalacion(path);
  ASSERT_NE(ses, nullptr) << Cajas();
  ASSERT_EQ(ses->datos_com.tipo_de_Comunicacion, static_cast<uint32_t>(COM_MODEM));
  CreaSesion(ses, path.string().c_str(), 0);
  ASSERT_NE(avisos_.ses, nullptr) << Cajas();
  ASSERT_EQ(avisos_.ses->p_lds->size(), 1u) << Cajas();
  LOGICAL_DEVICE* ld = avisos_.ses->p_lds->front();
  ASSERT_EQ(ld->p_ses->p_ses_int->tipo, SES_PROCOME30);
  EXPECT_GT(Tramas(), 0u) << "the opening talked to the relay through the modem";
  NODO_AJUSTE* factor = Ajuste(ld->p_grp_ajs, [](NODO_AJUSTE* a) {
    return a->tipo_aj == DFACTOR_DE_FLOAT && !TieneAtributo(a->inf_adic.p_adic_float->atributos, 'K');
  });
  ASSERT_NE(factor, nullptr);
  PonValoresPorDefectoLD(ld);
  prueba::VistaPrueba vista;
  {
    CAjsGrpListCtrl l(&vista, factor->p_grp_aju);
    l.setGeometry(0, 0, 1000, 600);
    const int fila = FilaDe(l, factor);
    EXPECT_TRUE(EsItemEditable(l.Item(fila)));
    EXPECT_EQ(l.CursorEnPunto(l.RectCelda(fila, 3).center()), 221);
    EXPECT_NE(TextoColumnaInformacion(l.Item(fila), false).find(Traduce("(No editable/no enviable)")), std::string::npos);
  }

  prueba::SesionEmulada simulada({{1, kPerfiles + "LPDF7200.prp", ""}}, SES_SIMULACION);
  ASSERT_TRUE(simulada.Construye());
  simulada.ext().p_ses_int->datos_com.tipo_de_Comunicacion = COM_MODEM;
  NODO_AJUSTE* otro = AjusteAcro(simulada.ld()->p_grp_ajs, factor->acro_aju);
  ASSERT_NE(otro, nullptr);
  PonValoresPorDefectoLD(simulada.ld());
  CAjsGrpListCtrl l(&vista, otro->p_grp_aju);
  l.setGeometry(0, 0, 1000, 600);
  const int fila = FilaDe(l, otro);
  EXPECT_FALSE(EsItemEditable(l.Item(fila)));
  EXPECT_EQ(l.CursorEnPunto(l.RectCelda(fila, 3).center()), 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
