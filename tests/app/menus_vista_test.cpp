// What the right-hand view gives the panels besides their place: the image
// and text of each context-menu command, the buttons a configuration row
// enables, and the tables tooltip of the settings list.
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/arbol_sesiones.h"
#include "widgets/menu_lateral.h"
#include "app/plan_vista_derecha.h"
#include "app/vista_derecha.h"
#include "comms/sesiones.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/buffer_copia.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "sessions/abre_sesion.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/paneles_ajustes.h"

namespace fs = std::filesystem;

namespace {

// ---- the configuration row's buttons ----------------------------------------------

TEST(PlanVistaDerecha, ConfigurationRowEnablesSaveAndSendByTheNewFile) {
  // The fields up to bloque are the input; guardar and enviar are the buttons expected on, and
  // pasos is the exact trail of decision steps, so a case also fails when the right buttons are
  // reached by another path.
  struct Caso {
    const char* nombre;
    bool hay_nuevo;
    const char* extension;
    bool fendral, emulada, subida, bloque;
    bool guardar, enviar;
    std::vector<int> pasos;
    // Whether the file had to be read at all.
    bool lee_fichero;
  };
  // In this table step 4 appears just where saving is enabled, step 2 just where the companion
  // tool started the program, and step 3 just where there is no new file. The trail with 13 and 15
  // enables sending; with 14 between them, for a file without the block, it does not.
  const Caso casos[] = {
      {"no new file", false, "CFP", false, false, true, true, false, false, {1, 3}, false},
      {"no new file, companion tool", false, "CFP", true, false, true, true, false, false, {1, 2, 3}, false},
      {"CFP with the block", true, "CFP", false, false, true, true, true, true, {1, 4, 5, 7, 9, 11, 13, 15}, true},
      {"cfp without the block", true, "cfp", false, false, true, false, false, false, {1, 5, 7, 9, 11, 13, 14, 15}, true},
      {"emulation sends nothing", true, "CFP", false, true, true, true, true, false, {1, 4, 5, 6}, true},
      {"companion tool keeps both", true, "CFP", true, false, true, true, false, false, {1, 2, 5, 7, 9, 11, 12}, false},
      {"a cpt file is sent as it is", true, "CPT", false, false, true, false, false, true, {1, 5, 7, 9, 10}, false},
      {"upload not allowed", true, "CFP", false, false, false, true, true, false, {1, 4, 5, 7, 8}, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The block is asked for through a callback, so counting its calls shows whether the decision
    // needed the contents. It must not need them without a new file, for a CPT file or under the
    // companion tool.
    int lecturas = 0;
    ENTRADA_SELEC_CONFIG e;
    e.hay_cfp_cpt_nuevo = c.hay_nuevo;
    e.extension = c.extension;
    e.lanzado_por_fendral = c.fendral;
    e.emulada = c.emulada;
    e.allow_config_upload = c.subida;
    const bool bloque = c.bloque;
    e.tiene_bloque_cfg = [&lecturas, bloque] {
      ++lecturas;
      return bloque;
    };
    const BOTONES_SELEC_CONFIG b = DecideSelecConfig(e);
    EXPECT_FALSE(b.pedir);
    EXPECT_EQ(b.guardar, c.guardar);
    EXPECT_EQ(b.enviar, c.enviar);
    EXPECT_EQ(b.pasos, c.pasos);
    EXPECT_EQ(lecturas > 0, c.lee_fichero);
  }
}

// ---- the command table of a menu ----------------------------------------------------

// A view that answers every record with one long text.
class VistaTextoLargo : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam l) override {
    // The record's address travels in the last message parameter. The 80 characters are more than
    // the record holds, so the test below sees where the text is cut.
    if (id == WM_ITEM_MENU_CONTEXTO) PonTextoItemMenu(reinterpret_cast<ITEM_MENU_LATERAL*>(l), std::string(80, 'x'));
    return 0;
  }
};

TEST(TablaComandosMenu, DotsBehindADialogCommandStayWithinTheRecord) {
  VistaTextoLargo vista;
  vista.Create();
  const std::vector<ENTRADA_COMANDO> tabla = TablaComandosMenu(vista.handle(), {590, 260}, {260});
  ASSERT_EQ(tabla.size(), 2u);
  EXPECT_EQ(tabla[0].id, 590);
  EXPECT_EQ(std::string(tabla[0].item.texto), std::string(63, 'x'));
  EXPECT_EQ(tabla[1].id, 260);
  // The dots take the place of the last three characters: 60 + 3 gives 63, the same length as the
  // plain command's text above. Only 260 gets them, being the identifier passed in the second
  // list.
  EXPECT_EQ(std::string(tabla[1].item.texto), std::string(60, 'x') + "...");
  vista.Destroy();
}

// ---- the view beside a session tree ------------------------------------------------------

class MarcoMenus : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    if (id == WM_PANELES_VISIBLES) return 1;
    if (id == WM_REPINTA_AJUSTES) ++repintados;
    return 0;
  }
  int repintados = 0;
};

// Depth first, a parent before its children, appended to whatever the vector already holds. A
// search through the result for a kind of node therefore finds the uppermost one in the tree.
void Nodos(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>* nodos) {
  nodos->push_back(item);
  for (int i = 0; i < item->childCount(); ++i) Nodos(item->child(i), nodos);
}

// Puts a session tree and the right-hand view side by side, linked as in the program, over one
// emulated session with one device. The splitter owns both widgets, so arbol_ and vista_ are plain
// pointers valid only while splitter_ lives.
class MenusVistaQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    InicCopyPaste();
    // The main window is set before the tree and the view are made and is withdrawn in TearDown
    // only after they are gone, so they have one for their whole life.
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
    // The tree must be registered before AbreSesion at the end, because the tests reach the
    // session through the top-level item that its opening adds to the tree.
    RegistraVentanaNotificaciones(arbol_->handle());
    FijaUsuarioActual(USUARIO{"Ajustador", {}, NIVEL_MODIFICACION});
    int32_t indices[kNumDireccionesSimuladas];
    // With the other addresses left at SIN_MODELO the session holds the device at address 3 alone,
    // which is what lets Equipo take the front of the device list.
    std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
    indices[3] = prueba::IndiceModelo("LPDF7200");
    // A sample model that is not found would otherwise show up later as a session that fails to
    // open, far from its cause.
    ASSERT_GE(indices[3], 0);
    ASSERT_TRUE(AbreSesion(indices, SES_EMULACION, false));
  }
  void TearDown() override {
    FijaUsuarioActual(USUARIO());
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the tree may not exist yet.
    // The loop ends because EliminaSesion takes the session's item out of the tree, and for that
    // the tree must still be alive.
    while (arbol_ != nullptr && arbol_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    FinCopyPaste();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    prueba::LimpiaGestorSesiones();
    PruebaQt::TearDown();
  }
  // Gives the first node of that kind in tree order, or null when the model has none, which some
  // tests use to skip a case. A session must be open, as the search starts at top-level item 0.
  QTreeWidgetItem* Nodo(int32_t tipo) const {
    std::vector<QTreeWidgetItem*> nodos;
    Nodos(arbol_->Arbol()->topLevelItem(0), &nodos);
    for (QTreeWidgetItem* n : nodos) {
      if (CTreeCtrlEnum::DatoItem(n)->tipo == tipo) return n;
    }
    return nullptr;
  }
  LOGICAL_DEVICE* Equipo() const { return CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses->p_lds->front(); }
  // Making the item current is what brings its panel to the view. The second check catches a
  // selection that did not stay on the node. A failed assertion leaves only this function, hence
  // ASSERT_NO_FATAL_FAILURE at the calls.
  void Selecciona(int32_t tipo) {
    QTreeWidgetItem* n = Nodo(tipo);
    ASSERT_NE(n, nullptr) << tipo;
    arbol_->Arbol()->setCurrentItem(n);
    ASSERT_EQ(CTreeCtrlEnum::DatoItem(arbol_->Arbol()->currentItem())->tipo, tipo);
  }
  // The record the view fills for a command on the panel shown.
  ITEM_MENU_LATERAL Registro(int id) {
    ITEM_MENU_LATERAL r;
    // Sending is synchronous: the view has filled the record when the call returns, so the address
    // of a local variable is enough.
    platform::SendWindowMessage(vista_->handle(), WM_ITEM_MENU_CONTEXTO, static_cast<platform::WParam>(id),
                                reinterpret_cast<platform::LParam>(&r));
    return r;
  }
  // The command's image on the menu's face grey: the view's image where it
  // is not the mask colour.
  void EsperaImagen(const QImage& bitmap, int id) {
    ASSERT_EQ(bitmap.size(), QSize(16, 16)) << id;
    const int i = ImagenComando(id);
    ASSERT_GE(i, 0) << id;
    const QImage& original = vista_->ImagenesComandos().Original(i);
    int pintados = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Alpha is forced to opaque on both sides, so only colours are compared, whatever alpha
        // the two images carry. A mask pixel of 128,128,128 must come out as 192,192,192 and
        // another colour unchanged.
        const QRgb o = original.pixel(x, y) | 0xFF000000u;
        const bool mascara = o == qRgb(128, 128, 128);
        const QRgb esperado = mascara ? qRgb(192, 192, 192) : o;
        if (!mascara) ++pintados;
        ASSERT_EQ(bitmap.pixel(x, y) | 0xFF000000u, esperado) << id << " at " << x << "," << y;
      }
    }
    // An image made of the mask colour alone would pass the comparison above while showing nothing
    // but grey.
    EXPECT_GT(pintados, 0) << id;
  }

  MarcoMenus marco_;
  std::unique_ptr<QSplitter> splitter_;
  CSessView* arbol_ = nullptr;
  CRightView* vista_ = nullptr;
};

// What a test compares of a menu item. A separator is written as identifier 0, an empty text and
// enabled.
struct ItemMenu {
  int id;
  std::string texto;
  bool habilitado;
  bool operator==(const ItemMenu&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints the item's fields instead of its
// raw bytes when a comparison fails.
void PrintTo(const ItemMenu& i, std::ostream* os) { *os << "{" << i.id << ", \"" << i.texto << "\", " << i.habilitado << "}"; }

std::vector<ItemMenu> Items(const CSideBarMenu* menu) {
  std::vector<ItemMenu> items;
  for (QAction* a : menu->actions()) {
    // An action without a record is taken for a separator. Its own enabled state is not read, so a
    // separator compares equal to {0, "", true} in any case.
    const ITEM_MENU_LATERAL* r = CSideBarMenu::Registro(a);
    if (r == nullptr) items.push_back({0, "", true});
    else items.push_back({a->data().toInt(), r->texto, a->isEnabled()});
  }
  return items;
}

TEST_F(MenusVistaQt, SettingsListMenuShowsTheViewsImagesAndTextsAndPasteFollowsTheCopy) {
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  auto* lista = dynamic_cast<CAjsGrpListCtrl*>(vista_->Panel());
  ASSERT_NE(lista, nullptr);
  ASSERT_GT(lista->topLevelItemCount(), 0);
  const std::vector<ItemMenu> esperados{
      {590, "Copiar", true},
      {591, "Pegar", false},  // nothing copied yet
      {0, "", true},
      {600, "Seleccionar todo", true},
      {601, "Expandir selección", true},
      {602, "Contraer selección", true},
      {0, "", true},
      {603, "Editar selección...", true},
      {0, "", true},
      {320, "Aceptar ajustes actuales", true},
      {321, "Ajustes nuevos por defecto", true},
      {260, "Guardar...", true},
      {261, "Abrir...", true},
      {500, "Imprimir", true},
  };
  std::vector<ItemMenu> items = Items(lista->ConstruyeMenu());
  ASSERT_EQ(items.size(), esperados.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, esperados[i].id) << i;
    EXPECT_EQ(items[i].texto, esperados[i].texto) << i;
  }
  // The loop compares identifiers and texts only; the state of "Pegar" is checked apart because it
  // is what changes once rows are copied.
  EXPECT_FALSE(items[1].habilitado);
  for (const ENTRADA_COMANDO& e : lista->Comandos()) ASSERT_NO_FATAL_FAILURE(EsperaImagen(e.item.bitmap, e.id));

  // Every row copied: the same rows take the paste, and the menu says so.
  lista->OnComandoMenu(600);
  // Command 600 must have selected all the rows before 590 copies them, or the paste enabled below
  // would rest on a partial copy.
  EXPECT_EQ(lista->selectedItems().size(), lista->topLevelItemCount());
  lista->OnComandoMenu(590);
  items = Items(lista->ConstruyeMenu());
  EXPECT_EQ(items[1], (ItemMenu{591, "Pegar", true}));
  // Rebuilt, not grown.
  EXPECT_EQ(items.size(), esperados.size());

  // The menu's "Aceptar ajustes actuales" is the view's command.
  Equipo()->hay_ajustes_nuevos = false;
  // The flag was cleared just before, so finding it set afterwards can only come from this
  // command.
  lista->OnComandoMenu(320);
  EXPECT_TRUE(Equipo()->hay_ajustes_nuevos);
}

TEST_F(MenusVistaQt, LogicFormMenusPasteOnlyACompatibleSetting) {
  for (int32_t tipo : {ITEM_DEDS, ITEM_DSDSLEDS, ITEM_DEDS8KVE}) {
    SCOPED_TRACE(tipo);
    // A kind of logic node the model lacks is skipped rather than failed.
    if (Nodo(tipo) == nullptr) continue;
    ASSERT_NO_FATAL_FAILURE(Selecciona(tipo));
    CSideBarMenu* menu = nullptr;
    // The panel is one of two unrelated form classes, each with its own ConstruyeMenu. The cast to
    // the wrong class gives null, and if neither fits, menu stays null and the assertion below
    // fails.
    if (auto* f = dynamic_cast<CEDsFormView*>(vista_->Panel())) menu = f->ConstruyeMenu();
    if (auto* b = dynamic_cast<CBloquesAndOrFormView*>(vista_->Panel())) menu = b->ConstruyeMenu();
    ASSERT_NE(menu, nullptr);
    // No setting has been copied since SetUp prepared the copy buffer, so "Pegar" must be off on
    // each of these forms.
    const std::vector<ItemMenu> esperados{
        {590, "Copiar", true},  {591, "Pegar", false}, {0, "", true},
        {320, "Aceptar ajustes actuales", true}, {321, "Ajustes nuevos por defecto", true},
        {260, "Guardar...", true}, {261, "Abrir...", true}, {500, "Imprimir", true},
    };
    EXPECT_EQ(Items(menu), esperados);
  }
}

TEST_F(MenusVistaQt, RecordTextsFollowThePanelShownAndABadRecordIsRefused) {
  struct Caso {
    int32_t nodo;
    int id;
    std::string texto;
  };
  // Identifier 604 appears with three texts and 250 with two: the answer depends on the panel
  // shown, so the node must be selected before the record is asked for.
  const Caso casos[] = {
      {ITEM_GRP_AJUSTES, 250, "Pedir"},
      {ITEM_GRP_AJUSTES, 604, "Hora-Intervalo"},
      {ITEM_GRP_AJUSTES, 403, "Ver tabla4"},
      {ITEM_OSCILOS, 250, "Pedir lista oscilos"},
      {ITEM_OSCILOS, 252, "Enviar oscilo"},
      {ITEM_OSCILOS, 604, "Inicio-Intervalo"},
      {ITEM_FALTAS, 604, "Inicio Falta-Intervalo"},
      {ITEM_CONFIGURACION, 260, "GuardarCPT"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    if (Nodo(c.nodo) == nullptr) continue;
    ASSERT_NO_FATAL_FAILURE(Selecciona(c.nodo));
    const ITEM_MENU_LATERAL r = Registro(c.id);
    EXPECT_EQ(std::string(r.texto), c.texto);
    ASSERT_NO_FATAL_FAILURE(EsperaImagen(r.bitmap, c.id));
  }
  // The session's description is the one text of any length: cut to 63 characters.
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  SESION_INT* ses = CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses->p_ses_int;
  const std::string larga = "Subestación " + std::string(70, 'n');
  // At most size - 1 bytes are copied, so the array's last byte keeps the value it had and must
  // already be the terminator.
  std::strncpy(ses->descripcion, larga.c_str(), sizeof ses->descripcion - 1);
  // The limit counts characters, not UTF-8 bytes: "Subestación " is 12 characters in 13 bytes, so
  // 51 of the 70 letters fit, and the result is 63 characters long but 64 bytes.
  EXPECT_EQ(std::string(Registro(1).texto), "Subestación " + std::string(63 - 12, 'n'));
  // No record: reported, nothing written, the view goes on.
  const std::size_t cajas = TextosCajas().size();
  // The last parameter, where the record's address should be, is 0. The view answers 0 and adds
  // exactly one message box.
  EXPECT_EQ(platform::SendWindowMessage(vista_->handle(), WM_ITEM_MENU_CONTEXTO, 590, 0), 0);
  EXPECT_EQ(TextosCajas().size(), cajas + 1);
}

TEST_F(MenusVistaQt, TablesTooltipOfAValueCellHasOneLinePerTable) {
  // The first settings group with a valued setting of several tables.
  std::vector<QTreeWidgetItem*> nodos;
  Nodos(arbol_->Arbol()->topLevelItem(0), &nodos);
  CAjsGrpListCtrl* lista = nullptr;
  int fila = -1;
  for (QTreeWidgetItem* n : nodos) {
    if (CTreeCtrlEnum::DatoItem(n)->tipo != ITEM_GRP_AJUSTES) continue;
    arbol_->Arbol()->setCurrentItem(n);
    lista = dynamic_cast<CAjsGrpListCtrl*>(vista_->Panel());
    ASSERT_NE(lista, nullptr);
    // The search wants a row that can hold a value and has tables. The condition on fila ends this
    // loop at the first one, and the check after it ends the walk through the nodes, leaving lista
    // on the panel that owns the row.
    for (int i = 0; i < lista->NumFilas() && fila < 0; ++i) {
      const NODO_AJUSTE* a = NodoAjusteItem(lista->Item(i));
      if (a != nullptr && PuedeTenerValor(a->tipo_aj) && a->tiene_tablas) fila = i;
    }
    if (fila >= 0) break;
  }
  ASSERT_GE(fila, 0) << "a setting with tables";
  // Before the pointer rests on a value: no text, for the list and the view.
  EXPECT_EQ(lista->TextoTooltipTablas(), nullptr);
  EXPECT_EQ(vista_->TextoComando(9999), "");
  auto* ajuste = NodoAjusteItem(lista->Item(fila));
  ASSERT_EQ(Equipo()->n_tablas, 4);
  // Table 3 of the device copy holds nothing.
  ajuste->bits_valor_rele &= ~(1u << 2);

  // Builds the expected text for one copy of the values from the same value and unit functions the
  // program offers: one line for each of the four tables, with line breaks between them and none
  // at the end. A table whose value cannot be given shows asterisks and no unit.
  auto lineas = [ajuste](int32_t copia) {
    std::string t;
    for (int32_t k = 0; k < 4; ++k) {
      if (k > 0) t += "\n";
      std::string valor;
      std::string unidades;
      if (DameTextoValorAjuste(valor, ajuste, true, copia, k)) {
        DameTextoUnidadesAjuste(unidades, ajuste, k, copia);
        t += "T" + std::to_string(k + 1) + ": " + valor + " " + unidades;
      } else {
        t += "T" + std::to_string(k + 1) + ": ******";
      }
    }
    return t;
  };
  const std::string remoto = lineas(REMOTO);
  // Checks the expected text itself: the table emptied above must really read as empty and have a
  // line on either side, or the comparisons below would not cover that case.
  EXPECT_NE(remoto.find("\nT3: ******\n"), std::string::npos) << remoto;

  QTreeWidgetItem* item = lista->topLevelItem(fila);
  lista->scrollToItem(item);
  const QRect celda = lista->visualItemRect(item);
  for (int columna : {2, 3}) {
    SCOPED_TRACE(columna);
    // Column positions are in viewport coordinates, so they are taken after scrolling the row into
    // view; 5 pixels lands inside the cell. Column 2 shows the device's copy and column 3 the
    // local one.
    const QPoint punto(lista->columnViewportPosition(columna) + 5, celda.center().y());
    QHelpEvent ayuda(QEvent::ToolTip, punto, lista->viewport()->mapToGlobal(punto));
    QApplication::sendEvent(lista->viewport(), &ayuda);
    const std::string esperado = columna == 2 ? remoto : lineas(LOCAL);
    ASSERT_NE(lista->TextoTooltipTablas(), nullptr);
    EXPECT_EQ(std::string(lista->TextoTooltipTablas()), esperado);
    // What the view answers for a tool without a text of its own.
    EXPECT_EQ(vista_->TextoComando(9999), esperado);
    EXPECT_EQ(QToolTip::text().toStdString(), esperado);
  }
  // Over the name no tooltip shows.
  const QPoint nombre(lista->columnViewportPosition(0) + 5, celda.center().y());
  QHelpEvent ayuda(QEvent::ToolTip, nombre, lista->viewport()->mapToGlobal(nombre));
  QApplication::sendEvent(lista->viewport(), &ayuda);
  // The tooltip may be taken down by a timer instead of at once, so the event loop runs until it
  // is gone, for 2 seconds at the most.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(MenusVistaQt, ConfigurationRowSetsTheBarByItsFile) {
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_CONFIGURACION));
  ASSERT_EQ(vista_->TipoVistaPanel(), LISTA_CONFIGURACION);
  LOGICAL_DEVICE* ld = Equipo();
  // A command that has no action on the bar counts as disabled.
  auto estado = [this](int id) {
    QAction* a = vista_->AccionBarra(id);
    return a != nullptr && a->isEnabled();
  };
  struct Caso {
    bool hay;
    const char* fichero;
    bool bloque;
    bool guardar;
  };
  // Only the first case enables saving. Each of the others changes one thing: the block is
  // missing, the extension is cpt, or the file is not marked as new.
  const Caso casos[] = {{true, "nueva.cfp", true, true}, {true, "nueva.cfp", false, false},
                        {true, "nueva.cpt", true, false}, {false, "nueva.cfp", true, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + (c.bloque ? " with the block" : "") + (c.hay ? "" : " not new"));
    const fs::path path = fs::current_path() / c.fichero;
    std::string texto = prueba::Configuracion("CFG_A,1.00,7");
    if (c.bloque) texto += "[{CFG_BRIMWELL]\r\n[}CFG_BRIMWELL]\r\n";
    prueba::EscribeFichero(path, texto);
    ld->hay_cfp_cpt_nuevo = c.hay;
    std::snprintf(ld->path_cfp_cpt_nuevo, sizeof ld->path_cfp_cpt_nuevo, "%s", path.string().c_str());
    // Switched on beforehand, so that finding it off afterwards proves the message did it and not
    // an earlier state.
    if (QAction* a = vista_->AccionBarra(ID_CMD_PEDIR)) a->setEnabled(true);
    platform::SendWindowMessage(vista_->handle(), WM_CONFIGURACION_ELEGIDA, 0, 0);
    EXPECT_FALSE(estado(ID_CMD_PEDIR));
    EXPECT_EQ(estado(ID_CMD_GUARDAR), c.guardar);
    // An emulation sends nothing.
    EXPECT_FALSE(estado(ID_CMD_ENVIAR));
  }
}

}  // namespace
