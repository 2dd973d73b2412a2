// The right-hand view: its plan for every kind of tree node, then the view
// itself beside a session tree on sessions opened as the program opens them,
// emulated and against the test relay.
#include "app/vista_derecha.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/arbol_sesiones.h"
#include "widgets/arrastre.h"
#include "widgets/controles.h"
#include "widgets/barra_color.h"
#include "widgets/dialogo_tipo.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/impresion_ajustes.h"
#include "core/Parser.h"
#include "core/traductor.h"
#include "comms/reloj_comms.h"
#include "comms/sesiones.h"
#include "core/globales.h"
#include "core/texto_bits.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/copias_ajuste.h"
#include "model/edicion_bloques.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "views/settings/paneles_ajustes.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/perfil_procome.h"
#include "sessions/abre_sesion.h"
#include "sessions/gestor_interno.h"
#include "sessions/comparaciones_logica.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "model/textos_registros.h"
#include "sessions/textos_ajuste_remoto.h"
#include "tests/app/host_copia_tablas_prueba.h"
#include "tests/app/prueba_qt.h"
#include "views/records/filas_registros.h"
#include "views/records/paneles_registros.h"
#include "views/settings/edicion_ajustes.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

// ---- the plan, on a hand-made device ---------------------------------------------

TEST(PlanVistaDerecha, EachNodeKindGetsItsPanelAndAnUnknownOneNone) {
  LOGICAL_DEVICE ld{};
  struct Caso {
    int32_t tipo;
    bool sinoptico, detalles;
    TIPO_VISTA_PANEL panel;
  };
  const Caso casos[] = {
      {ITEM_SESION, false, false, LISTA_NORMAL},         {ITEM_LD, false, false, LISTA_NORMAL},
      {ITEM_REGISTROS, false, false, LISTA_NORMAL},      {ITEM_DATOS_TABULADOS, false, false, LISTA_NORMAL},
      {ITEM_CONFIGURACION, false, false, LISTA_CONFIGURACION},
      {ITEM_GRP_AJUSTES, false, false, LISTA_GRP_AJUSTES}, {ITEM_GRP_ESTADO, false, false, LISTA_GRP_ESTADO},
      {ITEM_GRP_ESTADO, true, false, LISTA_GRP_ESTADO_SINOP}, {ITEM_GRP_ACCIONES, false, false, LISTA_GRP_ACCIONES},
      {ITEM_DEDS, false, false, DIALOGO_EDS},            {ITEM_DSDSLEDS, false, false, DIALOGO_SDSLEDS},
      {ITEM_DEDS8KVE, false, false, DIALOGO_EDS8KVE},    {ITEM_SUCESOS, false, false, LISTA_SUCESOS},
      {ITEM_FALTAS, false, false, LISTA_FALTAS},         {ITEM_FALTAS, false, true, LISTA_FALTAS_DESPLEGADA},
      {ITEM_OSCILOS, false, false, LISTA_OSCILOS},       {ITEM_HISTORICOS, false, false, LISTA_HISTORICOS},
      {ITEM_TABLA_DT, false, false, LISTA_DATOS_TABULADOS}, {ITEM_SINCROFASORES, false, false, LISTA_SINCROFASORES},
      {ITEM_SENIALES, false, false, LISTA_SENIALES},
      // Kinds without a panel: the panel shown before is gone.
      {2, false, false, VISTA_VACIA},                    {99, false, false, VISTA_VACIA},
  };
  for (const Caso& c : casos) {
    ld.con_sinoptico_pulsado = c.sinoptico;
    ld.detalle_faltas = c.detalles;
    ITEM_TREE item;
    item.tipo = c.tipo;
    item.p_LD = &ld;
    EXPECT_EQ(PanelDeItem(&item), c.panel) << c.tipo;
  }
  EXPECT_EQ(PanelDeItem(nullptr), VISTA_VACIA);
}

TEST(PlanVistaDerecha, LayoutGivesTheFaultReportFourFifthsAndTheSynopticThreeFifthsAboveTheStateList) {
  struct Caso {
    TIPO_VISTA_PANEL panel;
    DISPOSICION_PANEL d;
  };
  // A view 400 x 303 with a toolbar 29 high.
  const Caso casos[] = {
      {VISTA_VACIA, {}},
      {LISTA_NORMAL, {{0, 0, 400, 303}, {}, {}, {}}},
      {LISTA_GRP_AJUSTES, {{}, {0, 0, 400, 29}, {0, 29, 400, 274}, {}}},
      {LISTA_SUCESOS, {{}, {0, 0, 400, 29}, {0, 29, 400, 274}, {}}},
      // R = 4 * 303 / 5 = 242 in integers.
      {LISTA_FALTAS_DESPLEGADA, {{}, {0, 0, 400, 29}, {0, 29, 400, 303 - 242 - 29}, {0, 61, 400, 242}}},
      // The grid over 3 * 274 / 5 = 164, the status list beneath it.
      {LISTA_GRP_ESTADO_SINOP, {{}, {0, 0, 400, 29}, {0, 193, 400, 110}, {0, 29, 400, 164}}},
  };
  for (const Caso& c : casos) {
    DISPOSICION_PANEL d;
    ASSERT_TRUE(DisponePanel(c.panel, 400, 303, 29, &d)) << c.panel;
    EXPECT_EQ(d.lista_normal, c.d.lista_normal) << c.panel;
    EXPECT_EQ(d.barra, c.d.barra) << c.panel;
    EXPECT_EQ(d.panel, c.d.panel) << c.panel;
    EXPECT_EQ(d.companero, c.d.companero) << c.panel;
  }
  DISPOSICION_PANEL d;
  EXPECT_FALSE(DisponePanel(static_cast<TIPO_VISTA_PANEL>(3), 400, 303, 29, &d));
}

TEST(PlanVistaDerecha, TableCommandsNameTheFirstSevenTablesOfTheDevice) {
  struct Caso {
    int id, n_tablas, tabla;
  };
  const Caso casos[] = {{400, 4, 0}, {402, 4, 2}, {403, 4, 3}, {404, 4, -1}, {406, 32, 6}, {407, 32, -1},
                        {420, 4, 0}, {426, 32, 6}, {427, 32, -1}, {400, 0, -1}, {250, 4, -1}};
  for (const Caso& c : casos) EXPECT_EQ(TablaDeComando(c.id, c.n_tablas), c.tabla) << c.id << " " << c.n_tablas;
}

TEST(PlanVistaDerecha, CommandImagesFollowTheBitmapOrder) {
  EXPECT_EQ(ImagenComando(400), 0);
  EXPECT_EQ(ImagenComando(250), 12);
  EXPECT_EQ(ImagenComando(255), 31);
  EXPECT_EQ(ImagenComando(322), 51);
  EXPECT_EQ(ImagenComando(406), -1);
}

// ---- the view beside a session tree --------------------------------------------------

// The main frame as the view sees it: the title pane's texts it was sent and
// whether both columns show.
class MarcoPrueba : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_TEXTO_PANEL_CERO) titulos.emplace_back(reinterpret_cast<const char*>(w));
    if (id == WM_PANELES_VISIBLES) return ambos ? 1 : 0;
    if (id == WM_ALTERNA_PANEL_IZQUIERDO) ++alternados;
    if (id == WM_REGISTRA_SONDEO || id == WM_QUITA_SONDEO) sondeos.emplace_back(id, w);
    return 0;
  }
  std::vector<std::string> titulos;
  // Polling registrations in the order they came, with the list's handle.
  std::vector<std::pair<unsigned, platform::WParam>> sondeos;
  bool ambos = true;
  int alternados = 0;
};

// Every node below a tree item, in tree order.
void Nodos(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>* nodos) {
  nodos->push_back(item);
  for (int i = 0; i < item->childCount(); ++i) Nodos(item->child(i), nodos);
}

class VistaDerechaQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    platform::SetMainWindow(marco_.Create());
    splitter_ = std::make_unique<QSplitter>();
    arbol_ = new CSessView(splitter_.get());
    vista_ = new CRightView(splitter_.get());
    splitter_->addWidget(arbol_);
    splitter_->addWidget(vista_);
    splitter_->resize(900, 500);
    splitter_->show();
    arbol_->FijaVentanaDerecha(vista_->handle());
    vista_->PonArbol(arbol_->handle());
    RegistraVentanaNotificaciones(arbol_->handle());
    FijaUsuarioActual(USUARIO{"Ajustador", {}, NIVEL_MODIFICACION});
  }
  void TearDown() override {
    FijaUsuarioActual(USUARIO());
    while (arbol_ != nullptr && arbol_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    FijaRelojComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaQt::TearDown();
  }

  void AbreEmulada(const char* modelo) {
    int32_t indices[kNumDireccionesSimuladas];
    std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
    indices[3] = prueba::IndiceModelo(modelo);
    ASSERT_GE(indices[3], 0) << modelo;
    ASSERT_TRUE(AbreSesion(indices, SES_EMULACION, false)) << Cajas();
  }
  // The relay playing the session description at address 1 and the sample
  // installation aimed at it, opened.
  void AbreEnRele(const std::string& descripcion) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/" + descripcion));
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    const CFG_SESION cfg_ses = LeeCfgSesion(sbs.string());
    ASSERT_TRUE(cfg_ses.listo);
    uint8_t mascara[32];
    ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg_ses, {1}, mascara));
    ASSERT_TRUE(AbreSesionComunicacion(cfg_ses.sbs, sbs.string().c_str(), 256, mascara, 0, 0, false, nullptr))
        << Cajas();
  }
  QTreeWidgetItem* Sesion() const { return arbol_->Arbol()->topLevelItem(0); }
  LOGICAL_DEVICE* Equipo() const { return CTreeCtrlEnum::DatoItem(Sesion())->p_ses->p_lds->front(); }
  QTreeWidgetItem* Nodo(int32_t tipo) const {
    std::vector<QTreeWidgetItem*> nodos;
    Nodos(Sesion(), &nodos);
    for (QTreeWidgetItem* n : nodos) {
      if (CTreeCtrlEnum::DatoItem(n)->tipo == tipo) return n;
    }
    return nullptr;
  }
  void Selecciona(QTreeWidgetItem* item) {
    arbol_->Arbol()->setCurrentItem(item);
    ASSERT_EQ(arbol_->Arbol()->currentItem(), item);
  }
  // The buttons of the toolbar shown, read back from its actions.
  std::vector<BOTON_BARRA_PANEL> BotonesLeidos() const {
    std::vector<BOTON_BARRA_PANEL> b;
    if (vista_->Barra() == nullptr) return b;
    for (QAction* a : vista_->Barra()->actions()) {
      BOTON_BARRA_PANEL boton;
      boton.id = a->isSeparator() ? 0 : a->data().toInt();
      boton.check = a->isCheckable();
      boton.marcado = a->isChecked();
      boton.habilitado = a->isEnabled();
      b.push_back(boton);
    }
    return b;
  }
  // The first-read requests waiting for a panel, taken off the queue.
  int LecturasPendientes(unsigned mensaje) {
    int n = 0;
    std::vector<platform::Message> resto;
    platform::Message m;
    while (platform::PeekQueuedMessage(&m, true)) {
      if (m.id == mensaje) ++n;
      else resto.push_back(m);
    }
    for (const platform::Message& r : resto) platform::PostWindowMessage(r.window, r.id, r.wparam, r.lparam);
    return n;
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  // The relay's committed image of a settings group, empty when it has none.
  std::vector<uint8_t> ImagenRele(int c, int t, int g, int u) {
    std::istringstream r(rele_->Pregunta("estado 1 imagen " + std::to_string(c) + " " + std::to_string(t) + " " +
                                         std::to_string(g) + " " + std::to_string(u)));
    std::string palabra;
    std::vector<uint8_t> b;
    if (!(r >> palabra) || palabra != "ESTADO") return b;
    while (r >> palabra && palabra != "-") b.push_back(static_cast<uint8_t>(std::stoul(palabra, nullptr, 16)));
    return b;
  }

  MarcoPrueba marco_;
  std::unique_ptr<QSplitter> splitter_;
  CSessView* arbol_ = nullptr;
  CRightView* vista_ = nullptr;
  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
};

// Counts the paints of a widget and of every widget inside it.
class ContadorPintados : public QObject {
 public:
  explicit ContadorPintados(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* h : w->findChildren<QWidget*>()) h->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++pintados;
    return false;
  }
  int pintados = 0;
};

// Which buttons the toolbar carries, widgets and separators alike, compared
// by id, check style, checked and enabled state.
std::vector<BOTON_BARRA_PANEL> SinAnchos(std::vector<BOTON_BARRA_PANEL> b) {
  for (BOTON_BARRA_PANEL& x : b) {
    x.ancho = 0;
    if (x.id == 0) x = BOTON_BARRA_PANEL{};
  }
  return b;
}

TEST_F(VistaDerechaQt, EveryNodeOfAnEmulationGetsItsPanelBarTitleAndLayoutAndNeverAFirstRead) {
  for (const char* modelo : {"LPDF7200", "AKVE3000", "RQMA4000"}) {
    SCOPED_TRACE(modelo);
    if (prueba::IndiceModelo(modelo) < 0) continue;
    ASSERT_NO_FATAL_FAILURE(AbreEmulada(modelo));
    std::vector<QTreeWidgetItem*> nodos;
    Nodos(arbol_->Arbol()->topLevelItem(arbol_->Arbol()->topLevelItemCount() - 1), &nodos);
    for (QTreeWidgetItem* n : nodos) {
      const ITEM_TREE item = *CTreeCtrlEnum::DatoItem(n);
      SCOPED_TRACE(item.tipo);
      marco_.titulos.clear();
      platform::SendWindowMessage(vista_->handle(), WM_ITEM_ARBOL_ELEGIDO, reinterpret_cast<platform::WParam>(&item), 0);
      const TIPO_VISTA_PANEL panel = PanelDeItem(&item);
      ASSERT_EQ(vista_->TipoVistaPanel(), panel);
      // The title pane: the session's creation name, the device's caption, else empty.
      ASSERT_FALSE(marco_.titulos.empty());
      EXPECT_EQ(marco_.titulos.back(), TextoPanelTitulo(&item));
      if (panel == LISTA_NORMAL) {
        EXPECT_EQ(vista_->Barra(), nullptr);
        const std::vector<FILA_LISTA_NORMAL> filas = FilasListaNormal(item);
        ASSERT_EQ(vista_->ListaNormal()->count(), static_cast<int>(filas.size()));
        for (int i = 0; i < vista_->ListaNormal()->count(); ++i) {
          EXPECT_EQ(vista_->ListaNormal()->item(i)->text().toStdString(), filas[i].texto);
          EXPECT_EQ(vista_->ListaNormal()->item(i)->data(Qt::UserRole).toInt(), filas[i].imagen);
        }
        EXPECT_EQ(vista_->ListaNormal()->geometry(), vista_->rect());
        continue;
      }
      ASSERT_NE(vista_->Barra(), nullptr);
      ASSERT_NE(vista_->Panel(), nullptr);
      std::vector<BOTON_BARRA_PANEL> esperados = BotonesBarra(BarraDePanel(panel), item.p_LD, item.p_ses);
      if (panel == LISTA_CONFIGURACION) {
        // The configuration list focuses its first row as it is made, and the
        // view sets the buttons for it: an emulated device's configuration
        // without the log tool's block has nothing to request, send or save.
        for (BOTON_BARRA_PANEL& b : esperados) {
          if (b.id == ID_CMD_PEDIR || b.id == ID_CMD_ENVIAR || b.id == ID_CMD_GUARDAR) b.habilitado = false;
        }
      }
      EXPECT_EQ(SinAnchos(BotonesLeidos()), SinAnchos(esperados));
      EXPECT_EQ(vista_->ListaNormal()->geometry().size(), QSize(0, 0));
      const int h = vista_->Barra()->sizeHint().height() + 7;
      EXPECT_EQ(vista_->Barra()->geometry(), QRect(0, 0, vista_->width(), h));
      DISPOSICION_PANEL d;
      ASSERT_TRUE(DisponePanel(panel, vista_->width(), vista_->height(), h, &d));
      EXPECT_EQ(vista_->Panel()->Ventana()->geometry(), QRect(d.panel.x, d.panel.y, d.panel.ancho, d.panel.alto));
      // The bar's title: the node's path for configuration, groups and
      // settings; the record lists set their own.
      std::string ruta;
      switch (item.tipo) {
        case ITEM_CONFIGURACION:
          ruta = "Configuración";
          DamePathElemento(item.p_LD, &ruta);
          break;
        case ITEM_GRP_AJUSTES: ruta = DameRutaAgrupacionAjustes(item.p_grp_ajs, true); break;
        case ITEM_GRP_ESTADO: ruta = DameRutaAgrupacionEstados(item.p_grp_est, true); break;
        case ITEM_GRP_ACCIONES: ruta = DameRutaAgrupacionAcciones(item.p_grp_acs); break;
        case ITEM_DEDS:
        case ITEM_DSDSLEDS:
        case ITEM_DEDS8KVE: ruta = DameRutaAjuste(item.p_ajuste, true); break;
        default: break;
      }
      if (!ruta.empty()) {
        EXPECT_EQ(vista_->TituloBarra(), ruta);
        EXPECT_EQ(static_cast<CToolBarCtrlColor*>(vista_->Barra())->TextoBarra().toStdString(), ruta);
      }
      // An emulated device never reads.
      EXPECT_EQ(LecturasPendientes(WM_LEE_AJUSTES_PANEL), 0);
    }
    EXPECT_EQ(Cajas(), "");
  }
}

TEST_F(VistaDerechaQt, FaultDetailsAndTheDeviceFlagSurviveReselection) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  QTreeWidgetItem* faltas = Nodo(ITEM_FALTAS);
  if (faltas == nullptr) GTEST_SKIP() << "the model keeps no faults";
  Selecciona(faltas);
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS);
  vista_->EjecutaComando(ID_CMD_DETALLES);
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS_DESPLEGADA);
  ASSERT_NE(vista_->Companero(), nullptr);
  const int alto = vista_->height();
  EXPECT_EQ(vista_->Companero()->Ventana()->geometry().height(), (4 * alto) / 5);
  Selecciona(Sesion());
  Selecciona(faltas);
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS_DESPLEGADA);
  EXPECT_NE(vista_->Companero(), nullptr);
  vista_->EjecutaComando(ID_CMD_DETALLES);
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS);
  EXPECT_EQ(vista_->Companero(), nullptr);
  EXPECT_FALSE(Equipo()->detalle_faltas);
}

// The report opens empty with no focused fault and follows the list's focus;
// the list's own "Informe" (510) and a double click close and open it.
TEST_F(VistaDerechaQt, FaultReportFollowsTheListsFocus) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  LOGICAL_DEVICE* ld = Equipo();
  for (int i = 0; i < 2; ++i) {
    auto* f = new FALTA_REG{};
    f->fecha_inicio.anio = 2026;
    f->fecha_inicio.mes = 12;
    f->fecha_inicio.dia = static_cast<uint8_t>(13 + i);
    f->mag_tipo_falta = f->mag_tipo_disparo = -1;
    ld->p_faltas->push_back(f);
  }
  Selecciona(Nodo(ITEM_FALTAS));
  auto* lista = dynamic_cast<CFaltasListCtrl*>(vista_->Panel());
  ASSERT_NE(lista, nullptr);
  lista->setCurrentItem(nullptr);
  vista_->EjecutaComando(ID_CMD_DETALLES);
  auto* informe = dynamic_cast<CFaltaScrollView*>(vista_->Companero());
  ASSERT_NE(informe, nullptr);
  EXPECT_EQ(informe->Falta(), nullptr);
  lista->setCurrentItem(lista->topLevelItem(1));
  ASSERT_NE(informe->Falta(), nullptr);
  EXPECT_EQ(informe->Falta()->fecha_inicio.dia, 14);
  EXPECT_NE(informe->Falta(), (*ld->p_faltas)[1]) << "the report keeps a copy";
  lista->OnComandoMenu(ID_CMD_DETALLES);
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS);
  QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                     lista->visualItemRect(lista->topLevelItem(0)).center());
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_FALTAS_DESPLEGADA);
  informe = dynamic_cast<CFaltaScrollView*>(vista_->Companero());
  ASSERT_NE(informe, nullptr);
  ASSERT_NE(informe->Falta(), nullptr);
  EXPECT_EQ(informe->Falta()->fecha_inicio.dia, 13);
  vista_->EjecutaComando(ID_CMD_DETALLES);
}

// The synoptic (274) and the transformation ratios (273) stay pressed when
// the state group is chosen again: the panel comes back with its synoptic
// list and both buttons checked.
TEST_F(VistaDerechaQt, SynopticAndRatiosSurviveReselection) {
  // A live device: its profile's synoptic, beside the profile, is loaded.
  const fs::path perfiles = fs::path(std::string(SETARA_DIR_DATOS)) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  fs::copy_file(perfiles / "LPDF7200.S00", fs::path(cfg().GetPathPrp()) / "LPDF7200.S00",
                fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_TRUE(ld->hay_sinoptico);
  ld->con_rel_transf = true;  // the ratios' button shown, released
  ld->con_RT_pulsado = false;
  QTreeWidgetItem* estado = Nodo(ITEM_GRP_ESTADO);
  Selecciona(estado);
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_ESTADO);
  ASSERT_NE(vista_->AccionBarra(ID_CMD_SINOPTICO), nullptr);
  ASSERT_NE(vista_->AccionBarra(ID_CMD_RELACIONES_TRANSFORMACION), nullptr);
  vista_->AccionBarra(ID_CMD_SINOPTICO)->trigger();
  vista_->AccionBarra(ID_CMD_RELACIONES_TRANSFORMACION)->trigger();
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_ESTADO_SINOP);
  ASSERT_NE(vista_->Companero(), nullptr);
  EXPECT_TRUE(ld->con_RT_pulsado);

  Selecciona(Sesion());
  EXPECT_EQ(vista_->Companero(), nullptr);
  Selecciona(estado);
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_ESTADO_SINOP);
  EXPECT_NE(vista_->Companero(), nullptr);
  ASSERT_NE(vista_->AccionBarra(ID_CMD_SINOPTICO), nullptr);
  EXPECT_TRUE(vista_->AccionBarra(ID_CMD_SINOPTICO)->isChecked());
  EXPECT_TRUE(vista_->AccionBarra(ID_CMD_RELACIONES_TRANSFORMACION)->isChecked());
  EXPECT_TRUE(ld->con_RT_pulsado);

  // Released, they stay released.
  vista_->AccionBarra(ID_CMD_SINOPTICO)->trigger();
  vista_->AccionBarra(ID_CMD_RELACIONES_TRANSFORMACION)->trigger();
  Selecciona(Sesion());
  Selecciona(estado);
  EXPECT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_ESTADO);
  EXPECT_EQ(vista_->Companero(), nullptr);
  EXPECT_FALSE(vista_->AccionBarra(ID_CMD_SINOPTICO)->isChecked());
  EXPECT_FALSE(vista_->AccionBarra(ID_CMD_RELACIONES_TRANSFORMACION)->isChecked());
}

// Counts the paintings of a widget.
class CuentaPinturas : public QObject {
 public:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Paint) ++n;
    return QObject::eventFilter(objeto, evento);
  }
  int n = 0;
};

// The synoptic grid keeps nothing: each refresh of the status list has it
// painted again, showing the values just read.
TEST_F(VistaDerechaQt, SynopticRedrawsAfterEachStatusRefresh) {
  const fs::path perfiles = fs::path(std::string(SETARA_DIR_DATOS)) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  fs::copy_file(perfiles / "LPDF7200.S00", fs::path(cfg().GetPathPrp()) / "LPDF7200.S00",
                fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_TRUE(ld->hay_sinoptico);
  Selecciona(Nodo(ITEM_GRP_ESTADO));
  ASSERT_NE(vista_->AccionBarra(ID_CMD_SINOPTICO), nullptr);
  vista_->AccionBarra(ID_CMD_SINOPTICO)->trigger();
  auto* grid = dynamic_cast<CEstSinopListCtrl*>(vista_->Companero());
  auto* estados = dynamic_cast<CEstGrpListCtrl*>(vista_->Panel());
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(estados, nullptr);
  platform::Message m;
  for (int n = 0; n < 1000 && platform::PeekQueuedMessage(&m, true); ++n) platform::DispatchQueuedMessage(m);
  QApplication::processEvents();
  // IA, row 0 column 1, has not been read yet: a shaded cell.
  NODO_ESTADO* ia = BuscaEstadoPorAcronimo("IA", ld->p_grp_est);
  ASSERT_NE(ia, nullptr);
  ia->recibido = false;
  const QRect celda = grid->RectCelda(0, 1);
  const QPoint centro = celda.center();
  EXPECT_EQ(grid->viewport()->grab().toImage().pixel(centro), qRgb(160, 160, 160));

  CuentaPinturas pinturas;
  grid->viewport()->installEventFilter(&pinturas);
  QApplication::processEvents();
  pinturas.n = 0;
  QApplication::processEvents();
  ASSERT_EQ(pinturas.n, 0) << "nothing paints it unasked";
  // The one request of a panel never read, then the polling's ticks.
  estados->OnPeticionUnica();
  QApplication::processEvents();
  EXPECT_GT(pinturas.n, 0) << "one request";
  const int64_t ahora = static_cast<int64_t>(std::time(nullptr));
  estados->IniciaPeticionCiclica(ahora);
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    pinturas.n = 0;
    estados->OnTickPeticion(static_cast<platform::WParam>(ahora + 10 * vez));
    QApplication::processEvents();
    EXPECT_GT(pinturas.n, 0) << "tick";
  }
  estados->ParaPeticionCiclica();
  EXPECT_TRUE(ia->recibido);
  EXPECT_NE(grid->viewport()->grab().toImage().pixel(centro), qRgb(160, 160, 160));
  grid->viewport()->removeEventFilter(&pinturas);
}

TEST_F(VistaDerechaQt, MisplacedCommandsSaySoAndTheLeftPaneTooltipFollowsTheFrame) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  vista_->EjecutaComando(ID_CMD_IMPRIMIR_REMOTO);
  vista_->EjecutaComando(ID_CMD_BORRAR_REMOTO);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"¿No implementado?", "¿No implementado?"}));
  host().Clear();
  QTreeWidgetItem* sucesos = Nodo(ITEM_SUCESOS);
  ASSERT_NE(sucesos, nullptr);
  Selecciona(sucesos);
  vista_->EjecutaComando(ID_CMD_AJUSTES_DEFECTO);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Contexto erróneo?!"});
  marco_.ambos = true;
  EXPECT_EQ(vista_->TextoComando(ID_CMD_PANEL_IZQUIERDO), "Ocultar panel izquierdo");
  marco_.ambos = false;
  EXPECT_EQ(vista_->TextoComando(ID_CMD_PANEL_IZQUIERDO), "Mostrar panel izquierdo");
  vista_->EjecutaComando(ID_CMD_PANEL_IZQUIERDO);
  EXPECT_EQ(marco_.alternados, 1);
}

TEST_F(VistaDerechaQt, EmulatedSendCopiesThePcValuesWithoutAFrame) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  LOGICAL_DEVICE* ld = Equipo();
  FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});  // the emulation asks no level
  vista_->EjecutaComando(ID_CMD_ENVIAR);
  EXPECT_TRUE(ld->hay_ajustes_remotos);
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_FALSE(ld->ajustes_enviados);
  EXPECT_EQ(Cajas(), "");
}

TEST_F(VistaDerechaQt, TheTableComboSetsAnyTableOfTheDeviceAndTheSameAgainOnlyRepaints) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_GE(ld->n_tablas, 4);
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  ASSERT_NE(vista_->ComboTablas(), nullptr);
  EXPECT_EQ(vista_->ComboTablas()->count(), ld->n_tablas);
  EXPECT_EQ(vista_->ComboTablas()->itemText(2).toStdString(), "Tabla 3");
  // Paints of the settings list and of the tree, counted.
  ContadorPintados lista(vista_->Panel()->Ventana());
  ContadorPintados arbol(arbol_);
  emit vista_->ComboTablas()->activated(2);
  QApplication::processEvents();
  EXPECT_EQ(ld->cur_tab, 2);
  EXPECT_GT(lista.pintados, 0);
  EXPECT_GT(arbol.pintados, 0);
  lista.pintados = 0;
  arbol.pintados = 0;
  emit vista_->ComboTablas()->activated(2);
  QApplication::processEvents();
  EXPECT_EQ(ld->cur_tab, 2);
  EXPECT_EQ(lista.pintados, 0) << "the list keeps its rows";
  EXPECT_GT(arbol.pintados, 0);
  // A device of 32 tables: tables 8 and 21 too, past the seven commands.
  const int32_t antes = ld->n_tablas;
  ld->n_tablas = 32;
  vista_->OnCambioTabla(7);
  EXPECT_EQ(ld->cur_tab, 7);
  vista_->OnCambioTabla(20);
  EXPECT_EQ(ld->cur_tab, 20);
  ld->n_tablas = antes;
  ld->cur_tab = 0;
  // The table commands keep their meaning.
  vista_->EjecutaComando(ID_CMD_VER_TABLA_1 + 1);
  EXPECT_EQ(ld->cur_tab, 1);
}

TEST_F(VistaDerechaQt, ValidateWithPassingChecksShowsNothing) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  PonValoresPorDefectoLD(Equipo());
  vista_->EjecutaComando(ID_CMD_VALIDAR);
  EXPECT_EQ(Cajas(), "");
}

TEST_F(VistaDerechaQt, SettingsRequestDialogTicksTheSingleTableEntryAndTheActiveTable) {
  ModoEleccionTablas modo{};
  ASSERT_TRUE(DameModoEleccionTablas(kModoPeticionAjustes, &modo));
  EXPECT_STREQ(modo.titulo, "Petición de ajustes");
  EXPECT_STREQ(modo.grupo, "Ajustes a pedir");
  EXPECT_FALSE(modo.solo_diferencias);
  EXPECT_EQ(MarcasIniciales(modo, 4, 2), (std::vector<bool>{true, false, false, true, false}));
  EXPECT_EQ(MarcasIniciales(modo, 4, -1), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(MarcasIniciales(modo, 1, 0), std::vector<bool>{true});
  platform::DefaultValuesRequest peticion;
  peticion.table_count = 4;
  peticion.current_table = 0;
  peticion.active_table = 1;
  peticion.mode = kModoPeticionAjustes;
  CElecTablasDlg dialogo(nullptr, peticion);
  EXPECT_EQ(dialogo.windowTitle().toStdString(), "Petición de ajustes");
  ASSERT_EQ(dialogo.lista()->count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dialogo.lista()->item(i)->checkState() == Qt::Checked, i == 0 || i == 2) << i;
  }
}

// ---- against the relay ----------------------------------------------------------------

TEST_F(VistaDerechaQt, LiveSettingsPanelReadsAtEachLayoutUntilARequestReadsEveryTable) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  QTreeWidgetItem* ajustes = Nodo(ITEM_GRP_AJUSTES);
  ASSERT_NE(ajustes, nullptr);
  Selecciona(ajustes);
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_AJUSTES);
  EXPECT_EQ(LecturasPendientes(WM_LEE_AJUSTES_PANEL), 1);
  vista_->resize(vista_->width() + 10, vista_->height());
  EXPECT_EQ(LecturasPendientes(WM_LEE_AJUSTES_PANEL), 1) << "not read yet: asked again at the next layout";

  // "Enviar" while the device's copy is not known: both copies are needed.
  ld->hay_ajustes_remotos = false;
  vista_->EjecutaComando(ID_CMD_ENVIAR);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Debe haber ajustes locales y remotos"});
  host().Clear();
  // Without the modification level it asks for it first.
  FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});
  rele_->Registro();
  vista_->EjecutaComando(ID_CMD_ENVIAR);
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas().front(), "Debe haber ajustes locales y remotos");
  host().Clear();

  // "Pedir": every table of the device read, its active table shown.
  vista_->EjecutaComando(ID_CMD_PEDIR);
  EXPECT_EQ(Cajas(), "");
  EXPECT_TRUE(ld->hay_ajustes_remotos);
  int con_tablas = 0;
  std::function<void(GRUPO_AJUSTES*)> recorre = [&](GRUPO_AJUSTES* g) {
    for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
      if (g->hijos[i].tipo == D_GRUPO_AJUSTES) recorre(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p));
      if (g->hijos[i].tipo != D_AJUSTE) continue;
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      if (!a->tiene_tablas) continue;
      ++con_tablas;
      EXPECT_EQ(a->bits_valor_rele & ((1u << ld->n_tablas) - 1), (1u << ld->n_tablas) - 1) << a->acro_aju;
    }
  };
  recorre(ld->p_grp_ajs);
  EXPECT_GT(con_tablas, 0);
  ASSERT_NE(vista_->TablaActiva(), nullptr);
  const int32_t activa = TablaActivaEquipo(ld);
  ASSERT_GE(activa, 0);
  EXPECT_EQ(vista_->TablaActiva()->text().toStdString(), "Tabla " + std::to_string(activa + 1) + " activa");

  // The device copy of every table equals the relay's images (the relay
  // keeps the settings without tables as its table 0, so table t is its
  // t + 1): each setting's device form against its octets in its group's
  // image. A float also by the relay's numbering (1 + place + 10 group +
  // unit + set + 101 table, plus 0.25), which ties it to its own place and
  // table.
  SESION_INT* ses = CTreeCtrlEnum::DatoItem(Sesion())->p_ses->p_ses_int;
  int comparados = 0;
  int reales = 0;
  std::function<void(GRUPO_AJUSTES*)> compara = [&](GRUPO_AJUSTES* g) {
    for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
      if (g->hijos[i].tipo == D_GRUPO_AJUSTES) compara(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p));
      if (g->hijos[i].tipo != D_AJUSTE) continue;
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      const int32_t tam = Dame_tam_dato_COM(a);
      if (!a->tiene_tablas || DameTamElementoAjuste(a) <= 0 || tam <= 0) continue;
      DESC_AJUSTE_P30 desc{};
      ASSERT_TRUE(GetDeviceTipoDatoAjusteProcome(&desc, a->acro_aju, ld->clave_LD, ses)) << a->acro_aju;
      for (int32_t t = 0; t < ld->n_tablas; ++t) {
        if (desc.orden == 0) {  // first in its group: the image's first octets
          const std::vector<uint8_t> imagen = ImagenRele(desc.conjunto, t + 1, desc.grupo, desc.unidad);
          ASSERT_GE(imagen.size(), static_cast<std::size_t>(tam)) << a->acro_aju << " tabla " << t;
          std::vector<uint8_t> modelo(static_cast<std::size_t>(tam));
          ASSERT_TRUE(ValorAjusteABufferCom(modelo.data(), DamePunteroValorAjuste(a, t, REMOTO), a, tam))
              << a->acro_aju;
          EXPECT_EQ(modelo, std::vector<uint8_t>(imagen.begin(), imagen.begin() + tam)) << a->acro_aju << " tabla " << t;
          ++comparados;
        }
        if (a->tipo_aj == DFLOAT && tam == 4) {
          // The sample device holds every real within its limits.
          EXPECT_EQ(a->bits_inv >> t & 1u, 0u) << a->acro_aju << " tabla " << t;
          ++reales;
        }
      }
    }
  };
  compara(ld->p_grp_ajs);
  EXPECT_GT(comparados, 0);
  EXPECT_GT(reales, 0);
}

TEST_F(VistaDerechaQt, LiveStateRequestDuringAnotherIsRefusedWithATraceOnly) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  QTreeWidgetItem* estado = Nodo(ITEM_GRP_ESTADO);
  ASSERT_NE(estado, nullptr);
  Selecciona(estado);
  ASSERT_TRUE(vista_->TipoVistaPanel() == LISTA_GRP_ESTADO || vista_->TipoVistaPanel() == LISTA_GRP_ESTADO_SINOP);
  ld->peticion_estado_en_proceso = true;
  rele_->Registro();
  vista_->EjecutaComando(ID_CMD_PEDIR);
  EXPECT_TRUE(rele_->Registro().empty()) << "nothing asked of the device";
  EXPECT_EQ(Cajas(), "");
  // Once the first is over the next one talks to the device, and whatever
  // it gets the flag is cleared at the end.
  ld->peticion_estado_en_proceso = false;
  vista_->EjecutaComando(ID_CMD_PEDIR);
  EXPECT_FALSE(rele_->Registro().empty());
  EXPECT_FALSE(ld->peticion_estado_en_proceso);
}

// "Pedir" on the whole state tree of the device with its sample
// configuration: every element read, the configuration's own too, nothing
// shown.
TEST_F(VistaDerechaQt, LiveStateRequestReadsTheWholeTree) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  Selecciona(Nodo(ITEM_GRP_ESTADO));
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_ESTADO);
  LecturasPendientes(WM_PIDE_ESTADOS);  // the first read the layout asked for: this one does it
  ASSERT_FALSE(ld->estado_leido);
  vista_->EjecutaComando(ID_CMD_PEDIR);
  EXPECT_EQ(Cajas(), "");
  EXPECT_TRUE(ld->estado_leido);
  EXPECT_FALSE(ld->peticion_estado_en_proceso);
  int estados = 0;
  std::function<void(GRUPO_ESTADO*)> recorre = [&](GRUPO_ESTADO* g) {
    for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_est; ++i) {
      if (g->hijos[i].tipo == D_GRUPO_ESTADO) recorre(static_cast<GRUPO_ESTADO*>(g->hijos[i].p));
      if (g->hijos[i].tipo != D_ESTADO) continue;
      auto* e = static_cast<NODO_ESTADO*>(g->hijos[i].p);
      if (e->descartado || Dame_tam_dato_COM_Estado(e, PORCION_COMPLETA) <= 0) continue;
      ++estados;
      EXPECT_TRUE(e->recibido) << e->acro_est;
    }
  };
  recorre(ld->p_grp_est);
  EXPECT_GT(estados, 5);
}

// 251 starts polling (the list registers with the frame) and stops it
// (unregisters); a tick whose read fails releases the button.
TEST_F(VistaDerechaQt, CyclicRequestRegistersUnregistersAndAFailedTickReleasesTheButton) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  Selecciona(Nodo(ITEM_GRP_ESTADO));
  LecturasPendientes(WM_PIDE_ESTADOS);
  QAction* ciclica = vista_->AccionBarra(ID_CMD_PETICION_CICLICA);
  ASSERT_NE(ciclica, nullptr);
  ASSERT_TRUE(ciclica->isEnabled());
  ASSERT_NE(vista_->Panel(), nullptr);
  const platform::WindowHandle lista = vista_->Panel()->handle();
  using Sondeos = std::vector<std::pair<unsigned, platform::WParam>>;
  ciclica->trigger();
  EXPECT_TRUE(ciclica->isChecked());
  EXPECT_EQ(marco_.sondeos, (Sondeos{{WM_REGISTRA_SONDEO, lista}}));
  ciclica->trigger();
  EXPECT_FALSE(ciclica->isChecked());
  EXPECT_EQ(marco_.sondeos, (Sondeos{{WM_REGISTRA_SONDEO, lista}, {WM_QUITA_SONDEO, lista}}));

  marco_.sondeos.clear();
  ciclica->trigger();
  ASSERT_TRUE(ciclica->isChecked());
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  const auto ahora = static_cast<uint32_t>(std::time(nullptr));
  platform::SendWindowMessage(lista, WM_SONDEO, static_cast<platform::WParam>(ahora + 5), 0);
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  EXPECT_FALSE(ciclica->isChecked()) << "released by the failed tick";
  EXPECT_EQ(marco_.sondeos, (Sondeos{{WM_REGISTRA_SONDEO, lista}, {WM_QUITA_SONDEO, lista}}));
  EXPECT_FALSE(Equipo()->estado_leido);
}

// The device's "Pedir" on the XUM family asks with the settings-request
// dialog: "Tabla única" and the device's active table ticked; the choice
// made reads the device.
TEST_F(VistaDerechaQt, LiveXumRequestAsksWithTheSettingsRequestDialog) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_RQMA4100.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->tipo_equipo, TIPO_XUM);
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_AJUSTES);
  LecturasPendientes(WM_LEE_AJUSTES_PANEL);
  const int32_t activa = TablaActivaEquipo(ld);
  uint64_t todas = 0;
  for (int32_t k = 0; k <= ld->n_tablas; ++k) todas |= uint64_t{1} << k;
  host().QueueDefaultValuesAnswer({todas, platform::kSettingsAll, false});
  vista_->EjecutaComando(ID_CMD_PEDIR);
  EXPECT_EQ(Cajas(), "");
  const std::vector<platform::DefaultValuesRequest> peticiones = host().default_values_requests();
  ASSERT_EQ(peticiones.size(), 1u);
  const platform::DefaultValuesRequest& p = peticiones[0];
  EXPECT_EQ(p.mode, kModoPeticionAjustes);
  EXPECT_EQ(p.table_count, ld->n_tablas);
  EXPECT_EQ(p.active_table, activa);
  CElecTablasDlg dialogo(nullptr, p);
  EXPECT_EQ(dialogo.windowTitle().toStdString(), "Petición de ajustes");
  // A device of one table has its settings, the active table's, in the
  // single entry.
  ASSERT_EQ(dialogo.lista()->count(), static_cast<int>(EntradasTablas(ld->n_tablas).size()));
  EXPECT_EQ(dialogo.lista()->item(0)->text().toStdString(), "Tabla única");
  for (int i = 0; i < dialogo.lista()->count(); ++i) {
    EXPECT_EQ(dialogo.lista()->item(i)->checkState() == Qt::Checked, i == 0 || i == activa + 1) << i;
  }
  EXPECT_TRUE(ld->hay_ajustes_remotos);
}

}  // namespace

namespace {

// Save, open and print of the settings list reach the export and import
// with the list's group and selection; the logic forms save and open their
// setting alone and leave printing to the settings printout.
TEST_F(VistaDerechaQt, SettingsPanelsSaveOpenAndPrintThroughTheSettingsFiles) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  LOGICAL_DEVICE* ld = Equipo();
  PonValoresPorDefectoLD(ld);
  ld->hay_ajustes_nuevos = true;
  ld->cur_tab = 1;
  Selecciona(Nodo(ITEM_GRP_AJUSTES));
  auto* lista = dynamic_cast<CAjsGrpListCtrl*>(vista_->Panel());
  ASSERT_NE(lista, nullptr);
  // The first row chosen (a group: every setting below it), exported as PR3.
  ASSERT_GE(lista->NumFilas(), 2);
  ASSERT_NE(GrupoItem(lista->Item(0)), nullptr);
  lista->topLevelItem(0)->setSelected(true);
  std::vector<NODO_AJUSTE*> dentro, fuera;
  RecogeAjustesGrupo(GrupoItem(lista->Item(0)), dentro);
  RecogeAjustesGrupo(GrupoItem(lista->Item(1)), fuera);
  ASSERT_FALSE(dentro.empty());
  ASSERT_FALSE(fuera.empty());
  platform::SettingsExportAnswer r;
  r.path = (dir() / "sel.pr3").string();
  r.filter_index = 2;
  r.table_mask = 0b11;
  r.choice = E_SELECCION;
  host().QueueExportSettingsAnswer(r);
  vista_->EjecutaComando(ID_CMD_GUARDAR);
  ASSERT_EQ(host().export_settings_requests().size(), 1u);
  EXPECT_EQ(host().export_settings_requests()[0].preselect, 0);
  EXPECT_EQ(host().export_settings_requests()[0].current_table, 1);
  EXPECT_TRUE(dentro.front()->seleccionado);
  EXPECT_FALSE(fuera.front()->seleccionado);
  EXPECT_TRUE(fs::exists(dir() / "sel.pr3")) << Cajas();

  host().QueueDefaultValuesCancel();
  vista_->EjecutaComando(ID_CMD_IMPRIMIR);
  ASSERT_EQ(host().default_values_requests().size(), 1u);
  EXPECT_EQ(host().default_values_requests()[0].mode, 1);

  host().QueueImportSettingsCancel();
  vista_->EjecutaComando(ID_CMD_ABRIR);
  ASSERT_EQ(host().import_settings_requests().size(), 1u);
  EXPECT_EQ(host().import_settings_requests()[0].current_table, 1);
  EXPECT_EQ(Cajas(), "");
}

TEST_F(VistaDerechaQt, LogicFormsSaveAndOpenTheirSetting) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("RQMA4000"));
  QTreeWidgetItem* forma = nullptr;
  for (int32_t tipo : {ITEM_DEDS, ITEM_DSDSLEDS, ITEM_DEDS8KVE}) {
    if (forma == nullptr) forma = Nodo(tipo);
  }
  ASSERT_NE(forma, nullptr);
  Equipo()->hay_ajustes_nuevos = true;
  Selecciona(forma);
  host().QueueExportSettingsCancel();
  vista_->EjecutaComando(ID_CMD_GUARDAR);
  host().QueueImportSettingsCancel();
  vista_->EjecutaComando(ID_CMD_ABRIR);
  ASSERT_EQ(host().export_settings_requests().size(), 1u);
  EXPECT_EQ(host().export_settings_requests()[0].current_table, Equipo()->cur_tab);
  ASSERT_EQ(host().import_settings_requests().size(), 1u);
  EXPECT_EQ(host().import_settings_requests()[0].current_table, -1);
  EXPECT_TRUE(host().default_values_requests().empty());
  EXPECT_EQ(Cajas(), "");
}

// "Guardar" on a record panel asks the export dialog on every record and
// writes the rows chosen in it (here the selected ones, to the spreadsheet
// output); "Abrir" asks an XML file.
std::vector<int> g_elegidos;

TEST_F(VistaDerechaQt, RecordPanelsSaveTheChosenRowsAndOpenXmlFiles) {
  ASSERT_NO_FATAL_FAILURE(AbreEmulada("LPDF7200"));
  LOGICAL_DEVICE* ld = Equipo();
  for (int i = 0; i < 3; ++i) {
    FECHA_HORA_REG f{};
    f.anio = 2026;
    f.mes = 12;
    f.dia = 13;
    f.hora = static_cast<uint8_t>(9 + i);
    auto* s = new SUCESO_REG{};
    s->fecha = f;
    s->num_suc = 1201 + i;
    ld->p_sucesos->push_back(s);
    auto* h = new HISTORICO_REG{};
    h->fecha = f;
    ld->p_historicos->push_back(h);
    auto* fa = new FALTA_REG{};
    fa->fecha_inicio = f;
    ld->p_faltas->push_back(fa);
  }
  SALIDAS_REGISTROS salidas;
  salidas.ExportaSucesosXLS = [](LOGICAL_DEVICE*, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS&) {
    for (const SUCESO_REG& x : r) g_elegidos.push_back(x.fecha.hora);
    return true;
  };
  salidas.ExportaFaltasXLS = [](LOGICAL_DEVICE*, const std::vector<FALTA_REG>& r, const HEXPORT_REGS&) {
    for (const FALTA_REG& x : r) g_elegidos.push_back(x.fecha_inicio.hora);
    return true;
  };
  salidas.ExportaHistoricosXLS = [](LOGICAL_DEVICE*, const std::vector<HISTORICO_REG>& r, const HEXPORT_REGS&) {
    for (const HISTORICO_REG& x : r) g_elegidos.push_back(x.fecha.hora);
    return true;
  };
  FijaSalidasRegistros(salidas);
  for (int32_t tipo : {ITEM_SUCESOS, ITEM_FALTAS, ITEM_HISTORICOS}) {
    SCOPED_TRACE(tipo);
    host().Clear();
    g_elegidos.clear();
    Selecciona(Nodo(tipo));
    auto* lista = dynamic_cast<CListaRegistros*>(vista_->Panel());
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->topLevelItemCount(), 3);
    lista->topLevelItem(0)->setSelected(true);
    lista->topLevelItem(2)->setSelected(true);
    platform::RecordsExportAnswer r;
    r.path = (dir() / "registros.xls").string();
    r.filter_index = 2;
    r.choice = R_SELECCION;
    host().QueueExportRecordsAnswer(r);
    vista_->EjecutaComando(ID_CMD_GUARDAR);
    ASSERT_EQ(host().export_records_requests().size(), 1u);
    EXPECT_EQ(host().export_records_requests().front().preselect, 0);
    EXPECT_EQ(g_elegidos, (std::vector<int>{9, 11}));

    vista_->EjecutaComando(ID_CMD_ABRIR);  // cancelled
    ASSERT_EQ(host().open_files_requests().size(), 1u);
    EXPECT_EQ(host().open_files_requests().front().filter, "(*.xml)|*.xml||");
    EXPECT_EQ(lista->topLevelItemCount(), 3);
  }
  FijaSalidasRegistros({});
}

}  // namespace

// ---- the settings printout ---------------------------------------------------------

namespace {

// The output of a program run with its arguments; nothing when it failed.
std::optional<std::string> Ejecuta(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  p.start(programa, argumentos);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) return std::nullopt;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return p.readAllStandardOutput().toStdString();
}

bool HayPoppler() {
  for (const char* p : {"pdftotext", "pdfinfo", "pdftoppm"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) return false;
  }
  return true;
}

// A word of a page as the PDF places it, in points from the top left.
struct Palabra {
  std::string texto;
  double x0, y0, x1, y1;
};

// The lines of a page: its words grouped by their top, top to bottom.
using Linea = std::vector<Palabra>;

class PaginasPdf {
 public:
  explicit PaginasPdf(const fs::path& pdf) : pdf_(QString::fromStdString(pdf.string())) {
    const auto info = Ejecuta("pdfinfo", {pdf_});
    if (!info) return;
    const QString texto = QString::fromStdString(*info);
    const auto paginas = QRegularExpression("Pages:\\s+(\\d+)").match(texto);
    if (paginas.hasMatch()) paginas_ = paginas.captured(1).toInt();
    const auto titulo = QRegularExpression("Title:\\s+(\\S.*)\\n").match(texto);
    if (titulo.hasMatch()) titulo_ = titulo.captured(1).trimmed().toStdString();
  }
  int paginas() const { return paginas_; }
  const std::string& titulo() const { return titulo_; }

  std::string Texto(int pagina) const {
    return Ejecuta("pdftotext", {"-f", QString::number(pagina), "-l", QString::number(pagina), pdf_, "-"})
        .value_or("");
  }
  std::vector<Linea> Lineas(int pagina) const {
    const auto html =
        Ejecuta("pdftotext", {"-bbox", "-f", QString::number(pagina), "-l", QString::number(pagina), pdf_, "-"});
    std::vector<Palabra> palabras;
    if (html) {
      const QRegularExpression re(
          "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
      auto it = re.globalMatch(QString::fromStdString(*html));
      while (it.hasNext()) {
        const auto m = it.next();
        palabras.push_back({m.captured(5).replace("&amp;", "&").toStdString(), m.captured(1).toDouble(),
                            m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
      }
    }
    std::stable_sort(palabras.begin(), palabras.end(), [](const Palabra& a, const Palabra& b) { return a.y0 < b.y0; });
    std::vector<Linea> lineas;
    for (const Palabra& w : palabras) {
      if (lineas.empty() || w.y0 - lineas.back().front().y0 > 2.0) lineas.emplace_back();
      lineas.back().push_back(w);
    }
    for (Linea& l : lineas) std::sort(l.begin(), l.end(), [](const Palabra& a, const Palabra& b) { return a.x0 < b.x0; });
    return lineas;
  }
  // A box of the page (in points) rendered in grey at ppp dots per inch.
  QImage Imagen(int pagina, int ppp, double x0, double y0, double x1, double y1, const fs::path& carpeta) const {
    const double k = ppp / 72.0;
    const fs::path base = carpeta / ("pagina" + std::to_string(pagina));
    if (!Ejecuta("pdftoppm", {"-r", QString::number(ppp), "-gray", "-png", "-singlefile", "-f", QString::number(pagina),
                              "-l", QString::number(pagina), "-x", QString::number(static_cast<int>(x0 * k)), "-y",
                              QString::number(static_cast<int>(y0 * k)), "-W",
                              QString::number(static_cast<int>((x1 - x0) * k)), "-H",
                              QString::number(static_cast<int>((y1 - y0) * k)), pdf_,
                              QString::fromStdString(base.string())})) {
      return {};
    }
    return QImage(QString::fromStdString(base.string() + ".png")).convertToFormat(QImage::Format_Grayscale8);
  }

 private:
  QString pdf_;
  int paginas_ = 0;
  std::string titulo_;
};

std::string TextoLinea(const Linea& l) {
  std::string t;
  for (const Palabra& w : l) t += (t.empty() ? "" : " ") + w.texto;
  return t;
}

// The text of every line of every page, in page order.
std::vector<std::string> LineasDe(const PaginasPdf& pdf) {
  std::vector<std::string> t;
  for (int p = 1; p <= pdf.paginas(); ++p) {
    for (const Linea& l : pdf.Lineas(p)) t.push_back(TextoLinea(l));
  }
  return t;
}

bool HayLinea(const std::vector<std::string>& lineas, const std::string& que) {
  return std::find(lineas.begin(), lineas.end(), que) != lineas.end();
}

// Whether a line holds the text.
bool HayTexto(const std::vector<std::string>& lineas, const std::string& que) {
  return std::any_of(lineas.begin(), lineas.end(), [&](const std::string& l) { return l.find(que) != std::string::npos; });
}

int Apariciones(const std::string& texto, const std::string& que) {
  int n = 0;
  for (std::size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + que.size())) ++n;
  return n;
}

// Inked dots inside a box given in points of a picture whose top left is at
// (ox, oy) points. A line of one printer dot comes out light grey, not
// black: anything short of white counts.
int Oscuros(const QImage& img, double ppp, double ox, double oy, double x0, double y0, double x1, double y1) {
  const double k = ppp / 72.0;
  int n = 0;
  for (int y = static_cast<int>((y0 - oy) * k); y <= static_cast<int>((y1 - oy) * k); ++y) {
    for (int x = static_cast<int>((x0 - ox) * k); x <= static_cast<int>((x1 - ox) * k); ++x) {
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 235) ++n;
    }
  }
  return n;
}

class ImpresionQt : public VistaDerechaQt {
 protected:
  // One of the printout's sample devices in an emulation, its logic read
  // from the sample settings file.
  void AbreMuestraLogica(const std::string& modelo) {
    const fs::path pruebas = fs::path(SETARA_DIR_DATOS) / "pruebas";
    // Both samples join the profiles at once: the table's order stays that
    // of the sessions already open.
    if (!fs::exists(fs::path(cfg().GetPathPrp()) / "RQMA4200.prp")) {
      for (const char* m : {"RQMA4200.prp", "AKVE3100.prp"}) fs::copy_file(pruebas / m, fs::path(cfg().GetPathPrp()) / m);
      TablaPerfiles().Vacia();
      InicPerfilesProcome();
    }
    ASSERT_NO_FATAL_FAILURE(AbreEmulada(modelo.c_str()));
    equipo_ = CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(arbol_->Arbol()->topLevelItemCount() - 1))
                  ->p_ses->p_lds->front();
    platform::SettingsImportAnswer r;
    r.path = (pruebas / ("logica_" + modelo + ".pr3")).string();
    r.filter_index = 2;
    r.table_mask = 1;
    r.choice = E_TODOS_TODOS;
    host().QueueImportSettingsAnswer(r);
    ASSERT_TRUE(ImportaAjustes(equipo_->p_grp_ajs, new std::vector<ITEM_LISTA_ID*>(), nullptr, 0)) << Cajas();
    host().Clear();
  }
  // The tree's session of the device of that model.
  QTreeWidgetItem* SesionDe(const std::string& modelo) const {
    for (int i = 0; i < arbol_->Arbol()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* s = arbol_->Arbol()->topLevelItem(i);
      if (std::string(CTreeCtrlEnum::DatoItem(s)->p_ses->p_lds->front()->nombre).find(modelo) != std::string::npos) {
        return s;
      }
    }
    return nullptr;
  }
  NODO_AJUSTE* Ajuste(int32_t tipo) const {
    std::vector<NODO_AJUSTE*> todos;
    RecogeAjustesGrupo(equipo_->p_grp_ajs, todos);
    for (NODO_AJUSTE* a : todos) {
      if (a->tipo_aj == tipo) return a;
    }
    return nullptr;
  }
  LOGICAL_DEVICE* equipo_ = nullptr;
  // Prints the device into a PDF of the test's folder.
  fs::path Imprime(const std::string& nombre) {
    const fs::path pdf = dir() / nombre;
    platform::PrinterSetupAnswer r;
    r.output_file = pdf.string();
    host().QueuePrinterSetupAnswer(r);
    EXPECT_TRUE(ImprimeAjustes(equipo_)) << Cajas();
    EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
    return pdf;
  }
  std::string TodoElTexto(const PaginasPdf& pdf) const {
    std::string t;
    for (int p = 1; p <= pdf.paginas(); ++p) t += pdf.Texto(p);
    return t;
  }
};

// Every page carries the banner's line of the device path, the user and the
// page number; a setting's heading comes once; a block never starts on one
// page and ends on the next; the labels of a card device number cards and
// inputs from 1.
TEST_F(ImpresionQt, XumPrintoutPagesBlocksAndLabels) {
  if (!HayPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  ASSERT_EQ(equipo_->tipo_equipo, TIPO_XUM);
  const PaginasPdf pdf(Imprime("xum.pdf"));
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(pdf.titulo(), kNombreDocumentoAjustes);
  ASSERT_GE(pdf.paginas(), 2);

  std::string ruta;
  DamePathElemento(equipo_, &ruta);
  const std::vector<std::string> etiquetas = {"Tarjeta", "Salida", "Led"};
  for (int p = 1; p <= pdf.paginas(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const std::string texto = pdf.Texto(p);
    EXPECT_NE(texto.find(ruta), std::string::npos);
    EXPECT_NE(texto.find("Página " + std::to_string(p)), std::string::npos);
    EXPECT_NE(texto.find("Usuario: Ajustador"), std::string::npos);
    // The banner fills the top left corner with its colour.
    const QImage banda = pdf.Imagen(p, 72, 0, 0, 120, 30, dir());
    EXPECT_GT(Oscuros(banda, 72, 0, 0, 0, 0, 120, 30), 120 * 30 / 3);
    // The drawing between the rules under the path and the footer: it
    // starts with a heading or a block's label and ends with a gate or a
    // term, never with a label.
    std::vector<Linea> lineas = pdf.Lineas(p);
    ASSERT_GE(lineas.size(), 4u);
    lineas.erase(lineas.begin());  // the path
    lineas.pop_back();             // the footer
    const std::string primera = TextoLinea(lineas.front());
    const bool es_cabecera = primera.find("Entradas digitales") != std::string::npos ||
                             primera.find("Salidas y leds") != std::string::npos;
    const std::string primera_palabra = lineas[es_cabecera ? 1 : 0].front().texto;
    EXPECT_NE(std::find(etiquetas.begin(), etiquetas.end(), primera_palabra), etiquetas.end()) << primera;
    const std::string ultima = lineas.back().front().texto;
    EXPECT_TRUE(ultima == "OR" || ultima == "AND" || QRegularExpression("^\\d\\d-").match(QString::fromStdString(ultima)).hasMatch())
        << TextoLinea(lineas.back());
  }

  const std::string todo = TodoElTexto(pdf);
  EXPECT_EQ(Apariciones(todo, DameRutaAjuste(Ajuste(DEDS), false)), 1);
  EXPECT_EQ(Apariciones(todo, DameRutaAjuste(Ajuste(DSDSLEDS), false)), 1);
  const std::vector<std::string> lineas = LineasDe(pdf);
  // Card 1 input 4 (physical input 13) carries logical inputs 13 and 14;
  // physical input 16 has none and no block.
  const auto tarjeta = std::find(lineas.begin(), lineas.end(), "Tarjeta 2 - Entrada 5");
  ASSERT_NE(tarjeta, lineas.end());
  ASSERT_LT(tarjeta + 2, lineas.end());
  EXPECT_EQ(*(tarjeta + 1), "13-Señal 13");
  EXPECT_EQ(*(tarjeta + 2), "14-Señal 14");
  EXPECT_TRUE(HayLinea(lineas, "Tarjeta 1 - Entrada 1"));
  EXPECT_FALSE(HayLinea(lineas, "Tarjeta 2 - Entrada 8"));
  // Pulse times of the outputs; the LEDs' latch without a blink time.
  EXPECT_TRUE(HayTexto(lineas, "Pulso(s): 1.5"));
  EXPECT_TRUE(HayTexto(lineas, "Pulso(s): 12.3"));
  EXPECT_TRUE(HayTexto(lineas, "Memorizado: Sí"));
  EXPECT_TRUE(HayTexto(lineas, "Memorizado: No"));
  EXPECT_FALSE(HayTexto(lineas, "intermitencia"));
  EXPECT_FALSE(HayTexto(lineas, "habilitación"));
  // Blocks only where there are terms.
  EXPECT_TRUE(HayLinea(lineas, "Salida física 3"));
  EXPECT_FALSE(HayLinea(lineas, "Salida física 4"));
  EXPECT_TRUE(HayLinea(lineas, "Led 4"));
  EXPECT_FALSE(HayLinea(lineas, "Led 3"));
}

// Output 1 of the sample: OR terms 1 and 3 (negated), AND terms 2, 5
// (negated) and 7, drawn as the page shows them.
TEST_F(ImpresionQt, NegatedTermsHaveTheirCircleAndTheLastAndTermNoLineBelow) {
  if (!HayPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  const PaginasPdf pdf(Imprime("terminos.pdf"));
  std::map<std::string, Palabra> terminos;
  int pagina = 0;
  for (int p = 1; p <= pdf.paginas() && pagina == 0; ++p) {
    for (const Linea& l : pdf.Lineas(p)) {
      for (const char* t : {"01-Salida", "03-Salida", "02-Salida", "05-Salida", "07-Salida"}) {
        if (l.front().texto == t && terminos.count(t) == 0) terminos[t] = l.front();
      }
    }
    if (terminos.count("03-Salida") != 0) pagina = p;
  }
  ASSERT_EQ(terminos.size(), 5u);
  ASSERT_TRUE(terminos.count("07-Salida") != 0);
  // One line apart: the line height.
  const double h = terminos["07-Salida"].y0 - terminos["05-Salida"].y0;
  ASSERT_GT(h, 4.0);
  // The terms' column, rendered at 600 dots per inch: a line of one
  // printer dot stays a dark dot.
  constexpr int kPpp = 600;
  const double ox = terminos["01-Salida"].x0 - 3 * h;
  const double oy = terminos["01-Salida"].y0 - h;
  const QImage img = pdf.Imagen(pagina, kPpp, ox, oy, terminos["01-Salida"].x0, terminos["07-Salida"].y0 + 2 * h, dir());
  ASSERT_FALSE(img.isNull());

  // Above the middle of the line, between the bus and the text, only a
  // circle leaves ink.
  auto circulo = [&](const Palabra& w) {
    return Oscuros(img, kPpp, ox, oy, w.x0 - 1.8 * h, w.y0 + 0.05 * h, w.x0 - 0.2 * h, w.y0 + 0.38 * h);
  };
  EXPECT_GT(circulo(terminos["03-Salida"]), 0);
  EXPECT_GT(circulo(terminos["05-Salida"]), 0);
  EXPECT_EQ(circulo(terminos["01-Salida"]), 0);
  EXPECT_EQ(circulo(terminos["07-Salida"]), 0);
  // Below the middle of the line, on the bus.
  auto abajo = [&](const Palabra& w) {
    return Oscuros(img, kPpp, ox, oy, w.x0 - 2.1 * h, w.y0 + 0.65 * h, w.x0 - 1.9 * h, w.y0 + 0.95 * h);
  };
  EXPECT_GT(abajo(terminos["01-Salida"]), 0);
  EXPECT_GT(abajo(terminos["02-Salida"]), 0);
  EXPECT_GT(abajo(terminos["05-Salida"]), 0);
  EXPECT_EQ(abajo(terminos["07-Salida"]), 0);
}

// A KVE device: its logic inputs, its outputs' enabling times and its LEDs'
// blink times.
TEST_F(ImpresionQt, KvePrintoutShowsEnablingAndBlinkTimes) {
  if (!HayPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("AKVE3100"));
  ASSERT_EQ(equipo_->tipo_equipo, TIPO_KVE);
  const PaginasPdf pdf(Imprime("kve.pdf"));
  EXPECT_EQ(Cajas(), "");
  const std::vector<std::string> lineas = LineasDe(pdf);
  for (const char* esperado : {"Entrada lógica 1", "Entrada lógica 2", "Entrada lógica 4", "01-Señal 1"}) {
    EXPECT_TRUE(HayLinea(lineas, esperado)) << esperado;
  }
  for (const char* esperado :
       {"T. habilitación(s): 1.5", "T. habilitación(s): 3.0", "Memorizado: Sí , T. intermitencia(s): 2.5",
        "Memorizado: Sí , T. intermitencia(s): No", "Memorizado: No , T. intermitencia(s): 0.7"}) {
    EXPECT_TRUE(HayTexto(lineas, esperado)) << esperado;
  }
  EXPECT_FALSE(HayLinea(lineas, "Entrada lógica 3"));
  EXPECT_FALSE(HayTexto(lineas, "Pulso"));
  EXPECT_EQ(Apariciones(TodoElTexto(pdf), DameRutaAjuste(Ajuste(DEDS8KVE), false)), 1);
}

// Nothing to print is told and starts no document: logic without terms,
// or PC copies without values.
TEST_F(ImpresionQt, NothingToPrintIsToldAndWritesNoDocument) {
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  struct Caso {
    const char* que;
    std::function<void()> prepara;
  };
  for (const Caso& c : std::vector<Caso>{
           {"no PC values", [&] {
              std::vector<NODO_AJUSTE*> todos;
              RecogeAjustesGrupo(equipo_->p_grp_ajs, todos);
              for (NODO_AJUSTE* a : todos) a->bits_valor_PC = 0;
            }},
           {"no terms", [&] {
              PonValoresPorDefectoLD(equipo_);
            }}}) {
    SCOPED_TRACE(c.que);
    c.prepara();
    host().Clear();
    const fs::path pdf = dir() / (std::string(c.que) + ".pdf");
    platform::PrinterSetupAnswer r;
    r.output_file = pdf.string();
    host().QueuePrinterSetupAnswer(r);
    EXPECT_TRUE(ImprimeAjustes(equipo_));
    EXPECT_EQ(Cajas(), "No hay ajustes que imprimir\n");
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
  }
}

// A PDF named where a FIFO, a folder, a device node (made in the test's
// folder) or another user's link in a sticky world-writable folder stands is
// refused at once with its reason and left as it was; an earlier PDF of the
// user's, private, is replaced whole and stays private.
TEST_F(ImpresionQt, APdfNamedWhereNoRegularFileStandsIsRefusedAndNamed) {
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  const fs::path comun = dir() / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  prueba::EscribeFichero(dir() / "victima", "precious data");
  fs::create_symlink(dir() / "victima", comun / "ajeno.pdf");
  const bool hay_ajeno = ::lchown((comun / "ajeno.pdf").c_str(), 54321, 54321) == 0;
  ASSERT_EQ(::mkfifo((dir() / "tubo.pdf").c_str(), 0600), 0);
  fs::create_directory(dir() / "carpeta.pdf");
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir() / "nodo.pdf", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(dir() / "nodo.pdf");
  struct Caso {
    fs::path pdf;
    std::string motivo;
  };
  std::vector<Caso> casos = {{dir() / "tubo.pdf", "no es un fichero regular"},
                             {dir() / "carpeta.pdf", "no es un fichero regular"}};
  if (sin_dispositivo.empty()) casos.push_back({dir() / "nodo.pdf", "no es un fichero regular"});
  if (hay_ajeno) casos.push_back({comun / "ajeno.pdf", "Permiso denegado"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pdf.string());
    host().Clear();
    platform::PrinterSetupAnswer r;
    r.output_file = c.pdf.string();
    host().QueuePrinterSetupAnswer(r);
    EXPECT_FALSE(ImprimeAjustes(equipo_));
    EXPECT_EQ(Cajas(), "No se puede escribir " + c.pdf.string() + ": " + c.motivo + "\n");
    EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir() / "tubo.pdf")));
  EXPECT_TRUE(fs::is_empty(dir() / "carpeta.pdf"));
  EXPECT_EQ(prueba::LeeFichero(dir() / "victima"), "precious data");
  if (sin_dispositivo.empty()) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir() / "nodo.pdf")));
    EXPECT_FALSE(vigia.Escrito()) << vigia.Motivo();
  }
  host().Clear();
  prueba::EscribeFichero(dir() / "privado.pdf", "anterior");
  ASSERT_EQ(::chmod((dir() / "privado.pdf").c_str(), 0600), 0);
  Imprime("privado.pdf");
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(prueba::LeeFichero(dir() / "privado.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(fs::status(dir() / "privado.pdf").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& e : fs::directory_iterator(dir())) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  if (!hay_ajeno) GTEST_SKIP() << "no link can be given to another user";
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// A PDF named over a file its owner may not write: refused, left as it was,
// and the only box says it may be read only.
TEST_F(ImpresionQt, APdfOverAFileItsOwnerMayNotWriteIsSaidToBeReadOnly) {
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  const fs::path pdf = dir() / "solo_lectura.pdf";
  prueba::EscribeFichero(pdf, "anterior");
  ASSERT_EQ(::chmod(pdf.c_str(), 0444), 0);
  host().Clear();
  platform::PrinterSetupAnswer r;
  r.output_file = pdf.string();
  host().QueuePrinterSetupAnswer(r);
  EXPECT_FALSE(ImprimeAjustes(equipo_));
  EXPECT_EQ(Cajas(), "No se puede escribir en el fichero " + pdf.string() + "\n\t¿Es de solo lectura?\n");
  EXPECT_EQ(prueba::LeeFichero(pdf), "anterior");
  EXPECT_EQ(prueba::LeeAtributos(pdf).modo, 0444u);
  EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
}

// Print on the three logic forms: a cancelled printer dialog is a failed
// print and leaves no job behind; an accepted one prints the device.
TEST_F(ImpresionQt, PrintCommandOfTheLogicFormsPrintsTheDevice) {
  struct Caso {
    const char* modelo;
    int32_t item;
    int panel;
  };
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("RQMA4200"));
  ASSERT_NO_FATAL_FAILURE(AbreMuestraLogica("AKVE3100"));
  for (const Caso& c : {Caso{"RQMA4200", ITEM_DEDS, DIALOGO_EDS}, Caso{"RQMA4200", ITEM_DSDSLEDS, DIALOGO_SDSLEDS},
                        Caso{"AKVE3100", ITEM_DEDS8KVE, DIALOGO_EDS8KVE}}) {
    SCOPED_TRACE(c.panel);
    host().Clear();
    QTreeWidgetItem* sesion = SesionDe(c.modelo);
    ASSERT_NE(sesion, nullptr);
    std::vector<QTreeWidgetItem*> nodos;
    Nodos(sesion, &nodos);
    QTreeWidgetItem* forma = nullptr;
    for (QTreeWidgetItem* n : nodos) {
      if (forma == nullptr && CTreeCtrlEnum::DatoItem(n)->tipo == c.item) forma = n;
    }
    ASSERT_NE(forma, nullptr);
    Selecciona(forma);
    ASSERT_EQ(vista_->TipoVistaPanel(), c.panel);
    host().QueuePrinterSetupCancel();
    vista_->EjecutaComando(ID_CMD_IMPRIMIR);
    EXPECT_EQ(host().printer_setup_requests().size(), 1u);
    EXPECT_EQ(Cajas(), "Falla impresión\n");
    EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
    // A printer no print program of the system serves (the test's system
    // has none): the box says why nothing was printed, as a warning, and
    // no internal line reaches the user.
    for (const char* impresora : {"Oficina", ""}) {
      host().Clear();
      platform::PrinterSetupAnswer sin_programa;
      sin_programa.printer_name = impresora;
      host().QueuePrinterSetupAnswer(sin_programa);
      vista_->EjecutaComando(ID_CMD_IMPRIMIR);
      EXPECT_EQ(Cajas(), std::string("No se ha impreso nada: ningún programa de impresión del sistema atiende la "
                                     "impresora «") +
                             impresora + "». Elija imprimir a un fichero PDF.\nFalla impresión\n");
      ASSERT_FALSE(host().boxes().empty());
      EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
      EXPECT_EQ(EstadoImpresionAjustes(), DESOCUPADO);
    }
    host().Clear();
    const fs::path pdf = dir() / (std::to_string(c.panel) + ".pdf");
    platform::PrinterSetupAnswer r;
    r.output_file = pdf.string();
    host().QueuePrinterSetupAnswer(r);
    vista_->EjecutaComando(ID_CMD_IMPRIMIR);
    EXPECT_EQ(Cajas(), "");
    EXPECT_TRUE(fs::exists(pdf));
  }
}

// The reasons a print gives for printing nothing are said in English too.
TEST(ImpresionIngles, WhyNothingWasPrintedIsSaidInEnglish) {
  CFlujoTexto ingles;
  ASSERT_TRUE(ingles.Abre(std::string(SETARA_DIR_DATOS) +
                          "/programdata/Vantor/Setara-DataBase/idiomas/entorno_ingles.txt"));
  TablaTraducciones tabla(true);
  int linea = 1;
  ASSERT_TRUE(tabla.LeeFicheroEntorno(ingles, linea)) << "line " << linea;
  EXPECT_STREQ(tabla.Busca("No se ha impreso nada: ningún programa de impresión del sistema atiende la impresora "
                           "«%s». Elija imprimir a un fichero PDF.",
                           TRD_ENTORNO),
               "Nothing was printed: no print program of the system serves the printer \u201c%s\u201d. Choose to "
               "print to a PDF file.");
  EXPECT_STREQ(tabla.Busca("No se ha impreso nada: la impresora no ha aceptado el documento.", TRD_ENTORNO),
               "Nothing was printed: the printer did not take the document.");
}

// ---- edits and copies sent to the relay ------------------------------------------------

// Where a setting lies in the relay's image of its group: after the octets
// of the settings before it in the same set, group and unit, when the model
// has every one of them.
struct TrozoImagen {
  int c = 0, g = 0, u = 0;
  std::size_t inicio = 0, tam = 0;
};

std::vector<NODO_AJUSTE*> TodosLosAjustes(GRUPO_AJUSTES* g) {
  std::vector<NODO_AJUSTE*> v;
  std::function<void(GRUPO_AJUSTES*)> recorre = [&](GRUPO_AJUSTES* x) {
    for (int32_t i = 0; x->hijos != nullptr && i < x->num_elems_agr_aju; ++i) {
      if (x->hijos[i].tipo == D_GRUPO_AJUSTES) recorre(static_cast<GRUPO_AJUSTES*>(x->hijos[i].p));
      if (x->hijos[i].tipo == D_AJUSTE) v.push_back(static_cast<NODO_AJUSTE*>(x->hijos[i].p));
    }
  };
  recorre(g);
  return v;
}

std::map<NODO_AJUSTE*, TrozoImagen> TrozosImagen(LOGICAL_DEVICE* ld, SESION_INT* ses) {
  struct Sitio {
    NODO_AJUSTE* a;
    DESC_AJUSTE_P30 d;
    std::size_t tam;
  };
  std::vector<Sitio> sitios;
  for (NODO_AJUSTE* a : TodosLosAjustes(ld->p_grp_ajs)) {
    DESC_AJUSTE_P30 d{};
    const int32_t tam = Dame_tam_dato_COM(a);
    if (tam <= 0 || DameTamElementoAjuste(a) <= 0 ||
        !GetDeviceTipoDatoAjusteProcome(&d, a->acro_aju, ld->clave_LD, ses)) {
      continue;
    }
    sitios.push_back({a, d, static_cast<std::size_t>(tam)});
  }
  std::map<NODO_AJUSTE*, TrozoImagen> trozos;
  for (const Sitio& s : sitios) {
    TrozoImagen t{s.d.conjunto, s.d.grupo, s.d.unidad, 0, s.tam};
    int antes = 0;
    for (const Sitio& o : sitios) {
      if (o.d.conjunto != s.d.conjunto || o.d.grupo != s.d.grupo || o.d.unidad != s.d.unidad ||
          o.d.orden >= s.d.orden) {
        continue;
      }
      t.inicio += o.tam;
      ++antes;
    }
    if (antes == s.d.orden) trozos[s.a] = t;
  }
  return trozos;
}

// The device form of one copy and table of a setting.
std::vector<uint8_t> FormaEquipo(NODO_AJUSTE* a, int32_t t, int32_t copia) {
  std::vector<uint8_t> b(static_cast<std::size_t>(std::max(Dame_tam_dato_COM(a), 0)));
  if (b.empty() ||
      !ValorAjusteABufferCom(b.data(), DamePunteroValorAjuste(a, t, copia), a, static_cast<int32_t>(b.size()))) {
    b.clear();
  }
  return b;
}

// A setting the send leaves out: a real marked 'K'.
bool NoEnviado(const NODO_AJUSTE* a) {
  if (a->tipo_aj == DFLOAT || a->tipo_aj == DFACTOR_DE_FLOAT) {
    return TieneAtributo(a->inf_adic.p_adic_float->atributos, 'K');
  }
  if (a->tipo_aj == DFLOAT_CON_FAC) return TieneAtributo(a->inf_adic.p_adic_float_fac->atributos, 'K');
  return false;
}

class EnvioEnVivo : public VistaDerechaQt {
 protected:
  // The relay's octets of a setting in one of its tables (0: the settings
  // without tables).
  std::vector<uint8_t> EnRele(const TrozoImagen& t, int tabla_rele) {
    const std::vector<uint8_t> img = ImagenRele(t.c, tabla_rele, t.g, t.u);
    if (img.size() < t.inicio + t.tam) return {};
    return std::vector<uint8_t>(img.begin() + static_cast<long>(t.inicio),
                                img.begin() + static_cast<long>(t.inicio + t.tam));
  }
  SESION_INT* Ses() const { return CTreeCtrlEnum::DatoItem(Sesion())->p_ses->p_ses_int; }
  // The whole device's list with these groups opened, in order.
  CAjsGrpListCtrl* ListaAbierta(std::initializer_list<const char*> grupos) {
    // Room for every column and the rows of the groups opened.
    splitter_->resize(1500, 1000);
    splitter_->setSizes({250, 1250});
    QApplication::processEvents();
    auto* l = dynamic_cast<CAjsGrpListCtrl*>(vista_->Panel());
    if (l == nullptr) return nullptr;
    for (const char* acro : grupos) {
      for (int i = 0; i < l->NumFilas(); ++i) {
        const ITEM_AJS* f = l->Item(i);
        if (f->tipo_item != T_SELEC_AJUSTES || f->p_elems_agr_aju->tipo != D_GRUPO_AJUSTES) continue;
        if (std::string(static_cast<GRUPO_AJUSTES*>(f->p_elems_agr_aju->p)->acro_agr_ajs) != acro) continue;
        l->DespliegaItem(i, false);
        break;
      }
    }
    return l;
  }
  static int FilaDeAjuste(const CAjsGrpListCtrl& l, const NODO_AJUSTE* a) {
    for (int i = 0; i < l.NumFilas(); ++i) {
      const ITEM_AJS* f = l.Item(i);
      if (f->tipo_item == T_SELEC_AJUSTES && f->p_elems_agr_aju->p == a) return i;
    }
    return -1;
  }
  // Every table read from the relay and taken as the new values, as the
  // user does before editing them.
  void LeeTodo() {
    Selecciona(Nodo(ITEM_GRP_AJUSTES));
    ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_GRP_AJUSTES);
    LecturasPendientes(WM_LEE_AJUSTES_PANEL);
    vista_->EjecutaComando(ID_CMD_PEDIR);
    ASSERT_EQ(Cajas(), "");
    ASSERT_TRUE(Equipo()->hay_ajustes_remotos);
    vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
    ASSERT_EQ(Cajas(), "");
    ASSERT_TRUE(Equipo()->hay_ajustes_nuevos);
  }

  // The relay made to hold a valid value of these settings in every table,
  // another in each (a real its lowest plus the table's steps, a choice the
  // option of the table's number), reloading its
  // description with their images changed: the relay's own numbering of
  // values lies outside their limits, and a plain send leaves a setting
  // with an invalid device value alone.
  void ValoresValidosEnRele(const std::vector<std::string>& acros) {
    LOGICAL_DEVICE* ld = Equipo();
    const std::map<NODO_AJUSTE*, TrozoImagen> trozos = TrozosImagen(ld, Ses());
    std::map<std::array<int, 4>, std::vector<uint8_t>> imagenes;
    for (const std::string& acro : acros) {
      NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), ld->p_grp_ajs);
      ASSERT_NE(a, nullptr) << acro;
      const auto t = trozos.find(a);
      ASSERT_NE(t, trozos.end()) << acro;
      const int desde = a->tiene_tablas ? 1 : 0;
      const int hasta = a->tiene_tablas ? ld->n_tablas : 0;
      for (int tabla = desde; tabla <= hasta; ++tabla) {
        std::vector<uint8_t> valor(t->second.tam, 0);
        if (a->tipo_aj == DFLOAT) {
          const LIMITES_FLOAT& lim = a->inf_adic.p_adic_float->lim;
          const float f = lim.val_inf + static_cast<float>(tabla) * lim.incr;
          ASSERT_EQ(valor.size(), sizeof f) << acro;
          std::memcpy(valor.data(), &f, sizeof f);
        } else {
          ASSERT_TRUE(a->tipo_aj == DBYTEENUM || a->tipo_aj == DWORDENUM || a->tipo_aj == DDWORDENUM) << acro;
          const ADIC_ENUM* r = a->tipo_aj == DBYTEENUM   ? a->inf_adic.p_adic_byte_enum
                               : a->tipo_aj == DWORDENUM ? a->inf_adic.p_adic_word_enum
                                                         : a->inf_adic.p_adic_dword_enum;
          const int32_t v = r->p_ops_enum[tabla % r->num_ops].valor;
          for (std::size_t k = 0; k < valor.size() && k < 4; ++k) valor[k] = static_cast<uint8_t>(v >> (8 * k));
        }
        const std::array<int, 4> clave{t->second.c, tabla, t->second.g, t->second.u};
        if (imagenes.count(clave) == 0) imagenes[clave] = ImagenRele(clave[0], clave[1], clave[2], clave[3]);
        std::vector<uint8_t>& img = imagenes[clave];
        ASSERT_GE(img.size(), t->second.inicio + t->second.tam) << acro;
        std::copy(valor.begin(), valor.end(), img.begin() + static_cast<long>(t->second.inicio));
      }
    }
    const fs::path descripcion = dir() / "rele_valores_validos.txt";
    std::ofstream f(descripcion);
    f << "incluye " << SETARA_DIR_DATOS << "/rele/sesion_LPDF7200.txt\n";
    for (const auto& [clave, img] : imagenes) {
      f << "imagen " << clave[0] << " " << clave[1] << " " << clave[2] << " " << clave[3] << " " << prueba::Hex(img)
        << "\n";
    }
    f.close();
    ASSERT_TRUE(rele_->Orden("equipo 1 " + descripcion.string()));
  }

  // Each editor the loop opens: its value, then Tab; an editor of a setting
  // not in the script, or already edited, ends the loop with Escape.
  void EditaConTab(QWidget* w) {
    auto* d = dynamic_cast<CDlgTipoAjuste*>(w);
    if (d == nullptr || d->Ajuste() == nullptr || editados_.size() > 20) {
      QTest::keyClick(w, Qt::Key_Escape);
      return;
    }
    const std::string acro = d->Ajuste()->acro_aju;
    // Each once: the search goes round the list.
    const bool guion =
        textos_.count(acro) > 0 && std::find(editados_.begin(), editados_.end(), acro) == editados_.end();
    if (!guion) {
      QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : w, Qt::Key_Escape);
      return;
    }
    editados_.push_back(acro);
    if (auto* combo = w->findChild<QComboBox*>()) {
      combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
      QTest::keyClick(combo, Qt::Key_Tab);
    } else if (auto* edit = w->findChild<QLineEdit*>()) {
      edit->selectAll();
      edit->setText(QString::fromStdString(textos_[acro]));
      QTest::keyClick(edit, Qt::Key_Tab);
    }
    if (w->isVisible()) {
      sin_cerrar_.push_back(acro);
      QTest::keyClick(w, Qt::Key_Escape);
      return;
    }
    prueba::AlAbrirModal([this](QWidget* siguiente) { EditaConTab(siguiente); });
  }

  // The values typed in the editors, by acronym (a choice takes the next
  // option).
  std::map<std::string, std::string> textos_;
  std::vector<std::string> editados_;
  std::vector<std::string> sin_cerrar_;
};

// Settings of several kinds edited in the list, one after another with Tab,
// then "Enviar": the relay holds each new value in its device form, and a
// new read finds both copies equal.
TEST_F(EnvioEnVivo, TabEditedSettingsAreSentAndReadBackEqual) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(ValoresValidosEnRele({"R79_MODO", "R79_CICLOS", "R79_T_MONO", "R79_T_TRI"}));
  ASSERT_NO_FATAL_FAILURE(LeeTodo());
  LOGICAL_DEVICE* ld = Equipo();
  CAjsGrpListCtrl* l = ListaAbierta({"AJS\\PROT", "AJS\\PROT\\79", "AJS\\COM"});
  ASSERT_NE(l, nullptr);
  textos_ = {{"R79_MODO", ""},
             {"R79_CICLOS", ""},
             {"R79_T_MONO", "2.5"},
             {"R79_T_TRI", "3.75"},
             {"R79_T_REPOSICION", "45.5"},
             {"R79_T_BLOQUEO", "20"},
             {"R79_SINCRO", ""},
             {"COM_MAC", "00-1A-2B-10-20-3F"},
             {"COM_DIRECCION", "7"},
             {"COM_HORA_SINCRO", "12:34"}};
  std::map<std::string, std::vector<uint8_t>> antes;
  for (const auto& [acro, texto] : textos_) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), ld->p_grp_ajs);
    ASSERT_NE(a, nullptr) << acro;
    antes[acro] = FormaEquipo(a, a->tiene_tablas ? ld->cur_tab : 0, REMOTO);
  }
  // A press on the first of each run; Tab goes on down the rows.
  for (const char* primero : {"R79_MODO", "COM_MAC"}) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(primero, ld->p_grp_ajs);
    const int fila = FilaDeAjuste(*l, a);
    ASSERT_GE(fila, 0) << primero;
    l->scrollToItem(l->topLevelItem(fila));
    prueba::AlAbrirModal([this](QWidget* w) { EditaConTab(w); });
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->RectCelda(fila, kColumnaValorNuevo).center());
  }
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
  EXPECT_TRUE(sin_cerrar_.empty()) << testing::PrintToString(sin_cerrar_) << Cajas();
  std::vector<std::string> guion;
  for (const auto& par : textos_) guion.push_back(par.first);
  std::vector<std::string> editados = editados_;
  std::sort(editados.begin(), editados.end());
  ASSERT_EQ(editados, guion) << Cajas();
  // Each edit changed the PC copy.
  std::map<std::string, std::vector<uint8_t>> nuevos;
  for (const auto& [acro, texto] : textos_) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), ld->p_grp_ajs);
    nuevos[acro] = FormaEquipo(a, a->tiene_tablas ? ld->cur_tab : 0, LOCAL);
    EXPECT_NE(nuevos[acro], antes[acro]) << acro;
  }
  host().Clear();
  vista_->EjecutaComando(ID_CMD_ENVIAR);
  const std::map<NODO_AJUSTE*, TrozoImagen> trozos = TrozosImagen(ld, Ses());
  for (const auto& [acro, texto] : textos_) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), ld->p_grp_ajs);
    const auto t = trozos.find(a);
    ASSERT_NE(t, trozos.end()) << acro;
    std::vector<uint8_t> esperado = nuevos[acro];
    // The protocol carries a MAC address last octet first.
    if (a->tipo_aj == DDIR_MAC) std::reverse(esperado.begin(), esperado.end());
    EXPECT_EQ(EnRele(t->second, a->tiene_tablas ? ld->cur_tab + 1 : 0), esperado) << acro << "\n" << Cajas();
  }
  // A new read: both copies equal, the new values in both.
  vista_->EjecutaComando(ID_CMD_PEDIR);
  for (const auto& [acro, texto] : textos_) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro.c_str(), ld->p_grp_ajs);
    const int32_t t = a->tiene_tablas ? ld->cur_tab : 0;
    EXPECT_EQ(FormaEquipo(a, t, REMOTO), nuevos[acro]) << acro;
    EXPECT_EQ(FormaEquipo(a, t, LOCAL), nuevos[acro]) << acro;
    EXPECT_EQ(a->bits_diff & (1u << t), 0u) << acro;
  }
}

// Table 1 copied into tables 2 to 4 for every setting, then "Enviar": in
// the relay every setting with tables that is sent holds in tables 2 to 4
// what it holds in table 1.
TEST_F(EnvioEnVivo, TableOneCopiedToTheOthersIsSentToEveryTable) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_LPDF7200.txt"));
  {
    // Valid values, another in each table, in the reals and choices with
    // tables.
    std::vector<std::string> acros;
    for (const auto& [a, t] : TrozosImagen(Equipo(), Ses())) {
      const bool tipo = (a->tipo_aj == DFLOAT && !NoEnviado(a)) || a->tipo_aj == DBYTEENUM ||
                        a->tipo_aj == DWORDENUM || a->tipo_aj == DDWORDENUM;
      if (a->tiene_tablas && tipo) acros.push_back(a->acro_aju);
    }
    ASSERT_NO_FATAL_FAILURE(ValoresValidosEnRele(acros));
  }
  ASSERT_NO_FATAL_FAILURE(LeeTodo());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->n_tablas, 4);
  const std::map<NODO_AJUSTE*, TrozoImagen> trozos = TrozosImagen(ld, Ses());
  // What the send takes: the settings with tables whose device values are
  // valid (an invalid one goes only when chosen by hand) and that are not
  // kept out of it.
  std::vector<NODO_AJUSTE*> enviados;
  int distintos = 0;
  for (const auto& [a, t] : trozos) {
    if (!a->tiene_tablas || NoEnviado(a) || (a->bits_inv & 0xFu) != 0) continue;
    enviados.push_back(a);
    if (EnRele(t, 1) != EnRele(t, 3)) ++distintos;
  }
  ASSERT_GT(distintos, 20) << "the relay's tables differ before the copy";

  prueba::HostCopiaTablas dialogo;
  dialogo.usuario = [](CDlgCopiaTablas& d) {
    d.origen()->setCurrentRow(0);
    d.destino()->clearSelection();
    for (int i = 1; i < 4; ++i) d.destino()->item(i)->setSelected(true);
    d.OnOK();
  };
  platform::UiHost* anterior = platform::SetUiHost(&dialogo);
  vista_->EjecutaComando(ID_CMD_COPIAR_TABLAS);
  platform::SetUiHost(anterior);
  EXPECT_EQ(dialogo.abiertos, 1);
  EXPECT_TRUE(dialogo.boxes().empty());
  EXPECT_TRUE(ld->ajustes_pendientes_cid);

  vista_->EjecutaComando(ID_CMD_ENVIAR);
  int comparados = 0;
  for (NODO_AJUSTE* a : enviados) {
    const TrozoImagen& t = trozos.at(a);
    const std::vector<uint8_t> uno = EnRele(t, 1);
    ASSERT_FALSE(uno.empty()) << a->acro_aju;
    EXPECT_EQ(uno, FormaEquipo(a, 0, LOCAL)) << a->acro_aju;
    for (int tabla = 2; tabla <= 4; ++tabla) {
      EXPECT_EQ(EnRele(t, tabla), uno) << a->acro_aju << " tabla " << tabla << "\n" << Cajas();
    }
    ++comparados;
  }
  EXPECT_GT(comparados, 20);
}

}  // namespace

namespace {

// The outputs and LEDs of an XUM sample's card position, live: "Pedir"
// fills the device's side from the relay's block, edits of every kind go to
// the new side, "Enviar" leaves in the relay the block written here by hand
// from the device form (20 octets an output, 12 a LED), and a second "Pedir"
// finds both sides equal.
TEST_F(VistaDerechaQt, LiveLogicBlocksTravelToTheRelayAndBack) {
  // The XUM model whose cards the session reads: position 1 has none, so
  // the first outputs and LEDs are those of position 2.
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_RQMA4100.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->tipo_equipo, TIPO_XUM);
  QTreeWidgetItem* nodo = Nodo(ITEM_DSDSLEDS);
  ASSERT_NE(nodo, nullptr);
  Selecciona(nodo);
  auto* form = dynamic_cast<CBloquesAndOrFormView*>(vista_->Panel());
  ASSERT_NE(form, nullptr);
  LecturasPendientes(WM_LEE_AJUSTES_PANEL);
  NODO_AJUSTE* a = form->Ajuste();
  ASSERT_STREQ(a->acro_aju, "IAJSPOS02SDSLEDS");
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  ASSERT_EQ(r->num_Sds_fis, 2);
  ASSERT_EQ(r->num_Leds_fis, 1);
  auto pide = [&] {
    host().QueueDefaultValuesAnswer({1, platform::kSettingsSelected, false});
    vista_->EjecutaComando(ID_CMD_PEDIR);
  };
  pide();
  ASSERT_EQ(Cajas(), "");
  ASSERT_EQ(a->bits_valor_rele & 1u, 1u);
  // The relay's block: output 1 ORs 1 and 2 for a second; output 2 ORs not 3
  // and ANDs 5 with the AND gate; the LED ORs 1 and is memorised.
  EXPECT_EQ(r->p_datos_sds_Rele[0].entradas[0], 1u);
  EXPECT_EQ(r->p_datos_sds_Rele[0].entradas[1], 2u);
  EXPECT_EQ(r->p_datos_sds_Rele[0].tiempo, 10);
  EXPECT_EQ(r->p_datos_sds_Rele[1].entradas[0], (1u << 16) | 3u);
  EXPECT_EQ(r->p_datos_sds_Rele[1].entradas[8], 5u);
  EXPECT_EQ(r->p_datos_sds_Rele[1].or_and, VAL_AND);
  EXPECT_EQ(r->p_datos_leds_Rele[0].entradas[0], 1u);
  EXPECT_EQ(r->p_datos_leds_Rele[0].memorizado, 1);
  auto* or_act = dynamic_cast<QListWidget*>(ItemDialogo(form, IDC_LIST_OR_VALACT));
  ASSERT_NE(or_act, nullptr);
  EXPECT_EQ(or_act->count(), 8);

  // The device's values as the new ones, then the edits.
  vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
  ASSERT_EQ(a->bits_valor_PC & 1u, 1u);
  ASSERT_TRUE(form->DragDropInstalado());
  auto lista = [&](int id) { return dynamic_cast<QListWidget*>(ItemDialogo(form, id)); };
  auto suelta = [&](int id, int fila, int32_t valor) {
    CDragDropEntero datos(QStringLiteral("x"), valor);
    DRAGDROPINFO info;
    info.origen = lista(IDC_LIST_SENIALES);
    info.destino = lista(id);
    info.datos = &datos;
    info.punto = QPoint(60, lista(id)->visualItemRect(lista(id)->item(fila)).center().y());
    platform::SendWindowMessage(form->handle(), MensajeDDDragDrop(), static_cast<platform::WParam>(id),
                                reinterpret_cast<platform::LParam>(&info));
  };
  // Output 1: 12 dropped after 1 and 2 (kept in order), AND term 7 negated
  // by a press on its column, the AND gate, 2.5 s.
  suelta(IDC_LIST_OR_VALNUE, 2, 12);
  suelta(IDC_LIST_AND_VALNUE, 0, 7);
  QListWidget* and_nue = lista(IDC_LIST_AND_VALNUE);
  QTest::mousePress(and_nue->viewport(), Qt::LeftButton, {},
                    QPoint(20, and_nue->visualItemRect(and_nue->item(0)).center().y()));
  auto* puerta = dynamic_cast<QComboBox*>(ItemDialogo(form, IDC_PUERTA_VALNUE));
  puerta->setCurrentIndex(1);
  form->OnSelChangePuerta();
  auto* tiempo = dynamic_cast<QComboBox*>(ItemDialogo(form, IDC_TIEMPO_VALNUE));
  tiempo->setCurrentIndex(25);
  form->OnSelChangeTiempo();
  // Output 2: its OR term emptied by a double click (the negation stays),
  // back to the OR gate.
  auto elige = [&](int id, int fila) {
    QListWidget* l = lista(id);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(fila)).center());
  };
  elige(IDC_LIST_SALIDAS, 1);
  QListWidget* or_nue = lista(IDC_LIST_OR_VALNUE);
  or_nue->setFocus();
  or_nue->setCurrentRow(0);
  form->OnDblClkTerminos();
  puerta->setCurrentIndex(0);
  form->OnSelChangePuerta();
  // The LED: not memorised, 6 on its AND term, the AND gate.
  elige(IDC_LIST_LEDS, 0);
  dynamic_cast<QCheckBox*>(ItemDialogo(form, IDC_MEMORIZADO_VALNUE))->click();
  suelta(IDC_LIST_AND_VALNUE, 0, 6);
  puerta->setCurrentIndex(1);
  form->OnSelChangePuerta();
  EXPECT_EQ(Cajas(), "");
  EXPECT_GT(ld->tot_diffs, 0);

  vista_->EjecutaComando(ID_CMD_ENVIAR);
  EXPECT_EQ(Cajas(), "");
  // The block by hand: an output is eight OR and eight AND octets (bit 7
  // negated), the gate and the time in 16 bits; a LED eight OR octets, the
  // AND octet, its flags (bit 6 AND, bit 7 memorised) and the time.
  std::vector<uint8_t> esperado = {1, 2, 12, 0, 0, 0, 0, 0, 0x87, 0, 0, 0, 0, 0, 0, 0, 1, 0, 25, 0,
                                   0x80, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   1, 0, 0, 0, 0, 0, 0, 0, 6, 0x40, 0, 0};
  std::istringstream respuesta(rele_->Pregunta("estado 1 configuracion 181 65"));
  std::string palabra;
  std::vector<uint8_t> en_rele;
  ASSERT_TRUE(respuesta >> palabra);
  ASSERT_EQ(palabra, "ESTADO");
  while (respuesta >> palabra && palabra != "-") en_rele.push_back(static_cast<uint8_t>(std::stoul(palabra, nullptr, 16)));
  EXPECT_EQ(en_rele, esperado);

  pide();
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(a->bits_diff & 1u, 0u);
  EXPECT_EQ(ld->tot_diffs, 0);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(BloqueDifiere(a, ClaseBloque::Salida, i)) << i;
  EXPECT_FALSE(BloqueDifiere(a, ClaseBloque::Led, 0));
}

// The same on the KVE device, whose outputs and LEDs keep their times and
// are not sorted: its whole block of four outputs and two LEDs by hand.
TEST_F(VistaDerechaQt, LiveLogicBlocksOfAKveDeviceKeepTheirTimesAndOrder) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_AKVE3000.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->tipo_equipo, TIPO_KVE);
  QTreeWidgetItem* nodo = Nodo(ITEM_DSDSLEDS);
  ASSERT_NE(nodo, nullptr);
  Selecciona(nodo);
  auto* form = dynamic_cast<CBloquesAndOrFormView*>(vista_->Panel());
  ASSERT_NE(form, nullptr);
  LecturasPendientes(WM_LEE_AJUSTES_PANEL);
  NODO_AJUSTE* a = form->Ajuste();
  ASSERT_STREQ(a->acro_aju, "IAJSSDSLEDS");
  host().Clear();  // what the opening said of the sample's user actions
  // The setting alone, as "Pedir" of a family that asks which.
  auto pide = [&] {
    ASSERT_TRUE(PedirAjuste(a)) << Cajas();
    ld->hay_ajustes_remotos = true;
    form->Refresca(3);
  };
  ASSERT_NO_FATAL_FAILURE(pide());
  ASSERT_EQ(Cajas(), "");
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  EXPECT_EQ(r->p_datos_sds_Rele[0].entradas[1], (1u << 16) | 5u);
  EXPECT_EQ(r->p_datos_sds_Rele[1].tiempo, 200);
  EXPECT_EQ(r->p_datos_leds_Rele[0].memorizado, 1);
  EXPECT_EQ(r->p_datos_leds_Rele[0].tiempo, 10);
  vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
  ASSERT_TRUE(form->DragDropInstalado());
  auto lista = [&](int id) { return dynamic_cast<QListWidget*>(ItemDialogo(form, id)); };
  auto elige = [&](int id, int fila) {
    QListWidget* l = lista(id);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(fila)).center());
  };
  auto centro = [&](int id, int fila, int x) {
    return QPoint(x, lista(id)->visualItemRect(lista(id)->item(fila)).center().y());
  };
  // Output 1: the negation of its second OR term pressed away.
  QTest::mousePress(lista(IDC_LIST_OR_VALNUE)->viewport(), Qt::LeftButton, {}, centro(IDC_LIST_OR_VALNUE, 1, 20));
  // Output 3: 20 then 5 dropped (left as dropped), the AND gate, 3.7 s.
  elige(IDC_LIST_SALIDAS, 2);
  for (auto [fila, senial] : {std::pair{0, 20}, std::pair{1, 5}}) {
    CDragDropEntero datos(QStringLiteral("x"), senial);
    DRAGDROPINFO info;
    info.origen = lista(IDC_LIST_SENIALES);
    info.destino = lista(IDC_LIST_OR_VALNUE);
    info.datos = &datos;
    info.punto = centro(IDC_LIST_OR_VALNUE, fila, 60);
    platform::SendWindowMessage(form->handle(), MensajeDDDragDrop(), IDC_LIST_OR_VALNUE,
                                reinterpret_cast<platform::LParam>(&info));
  }
  auto* puerta = dynamic_cast<QComboBox*>(ItemDialogo(form, IDC_PUERTA_VALNUE));
  puerta->setCurrentIndex(1);
  form->OnSelChangePuerta();
  auto* tiempo = dynamic_cast<QComboBox*>(ItemDialogo(form, IDC_TIEMPO_VALNUE));
  tiempo->setCurrentIndex(37);
  form->OnSelChangeTiempo();
  // LED 2: memorised, blinking every half second.
  elige(IDC_LIST_LEDS, 1);
  dynamic_cast<QCheckBox*>(ItemDialogo(form, IDC_MEMORIZADO_VALNUE))->click();
  tiempo->setCurrentIndex(5);
  form->OnSelChangeTiempo();
  EXPECT_EQ(Cajas(), "");

  vista_->EjecutaComando(ID_CMD_ENVIAR);
  EXPECT_EQ(Cajas(), "");
  const std::vector<uint8_t> esperado = {
      1, 5, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0,     // output 1
      2, 0, 0, 0, 0, 0, 0, 0, 3, 0x94, 0, 0, 0, 0, 0, 0, 1, 0, 200, 0,  // output 2
      20, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 37, 0,     // output 3
      20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0,      // output 4
      1, 2, 0, 0, 0, 0, 0, 0, 7, 0xC0, 10, 0,                           // LED 1
      0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 5, 0};                        // LED 2
  std::istringstream respuesta(rele_->Pregunta("estado 1 configuracion 181 64"));
  std::string palabra;
  std::vector<uint8_t> en_rele;
  ASSERT_TRUE(respuesta >> palabra);
  ASSERT_EQ(palabra, "ESTADO");
  while (respuesta >> palabra && palabra != "-") en_rele.push_back(static_cast<uint8_t>(std::stoul(palabra, nullptr, 16)));
  EXPECT_EQ(en_rele, esperado);

  ASSERT_NO_FATAL_FAILURE(pide());
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(a->bits_diff & 1u, 0u);
  EXPECT_EQ(ld->tot_diffs, 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
