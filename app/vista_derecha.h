#pragma once
// The main frame's right-hand column: it learns the session tree's selection
// (WM_USER+103), tears down what it showed and builds the panel of that kind
// of node with its toolbar, lays both out, asks a fresh settings panel to read
// once, and carries out or passes on the toolbar's commands.

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "widgets/dibujo.h"
#include "app/plan_vista_derecha.h"
#include "platform/message_bus.h"

class QComboBox;
class QLabel;
class QListWidget;
class QToolBar;
struct LOGICAL_DEVICE;
struct SESION_EXT;
struct ITEM_LISTA_ID;
struct ITEM_MENU_LATERAL;

class CRightView : public QWidget, public platform::Window {
 public:
  explicit CRightView(QWidget* padre);
  ~CRightView() override;
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  void PonArbol(platform::WindowHandle arbol) { hWnd_notify = arbol; }
  platform::WindowHandle Arbol() const { return hWnd_notify; }

  // A toolbar button or a context-menu entry.
  void EjecutaComando(int id);
  // The combo's entry chosen (CBN_SELCHANGE of 666).
  void OnCambioTabla(int indice);
  // The settings changed (WM_USER+141 at the frame): the settings list shows them.
  void RepintaAjustes();
  // The tooltip and menu text of a command.
  std::string TextoComando(int id);

  TIPO_VISTA_PANEL TipoVistaPanel() const { return tipo_vista_panel; }
  LOGICAL_DEVICE* Equipo() const { return pLD_cur; }
  SESION_EXT* Sesion() const { return p_ses_cur; }
  QToolBar* Barra() const { return m_pTB; }
  QListWidget* ListaNormal() const { return m_pListCtrlNormal; }
  CPanel* Panel() const { return panel_; }
  CPanel* Companero() const { return companero_; }
  QComboBox* ComboTablas() const { return m_wndSnap; }
  QLabel* TablaActiva() const { return m_wndTablaActiva; }
  const std::string& TituloBarra() const { return titulo_barra_; }
  const ListaImagenes& ImagenesComandos() const { return m_imgComandos; }
  // The buttons of the toolbar shown, as built.
  const std::vector<BOTON_BARRA_PANEL>& BotonesMostrados() const { return botones_; }
  // The toolbar's action of a command, null when it has none.
  QAction* AccionBarra(int id) const;

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;

 private:
  platform::LResult OnSelecItem(const ITEM_TREE* item);
  void Desmonta();
  void CreaBarra(BarraPanel barra, const ITEM_TREE& item);
  void PonTituloBarra(const std::string& titulo);
  void PonTextoTablaActiva(int32_t tabla);
  void MuestraTablaActivaEquipo();
  void LlenaListaNormal(const ITEM_TREE& item);
  void ForzarTamano();
  void RepintaArbol();
  void RepintaPanel();
  CPanel* CreaCompanero();
  std::vector<ITEM_LISTA_ID*>* SeleccionConTeclas() const;

  void OnPedir();
  void OnPedirAjustes();
  void OnPedirEstado();
  void OnEnviar();
  void EmulaEnvioAjustes();
  void OnAceptarAjustesActuales();
  void OnAjustesNuevosDefecto();
  void OnCopiarTablas();
  void OnValidar();
  void OnTabla(int id);
  void OnSinoptico();
  void OnDetalles();
  void OnPeticionCiclica();
  void OnRelacionesTransformacion();
  // WM_USER+142: a context-menu record gets the command's image and text.
  void OnItemMenuContexto(int id, ITEM_MENU_LATERAL* item);
  // WM_USER+117: the configuration row in focus decides the buttons.
  void OnSelecConfig();
  void OnComandoRegistros(int id);
  // Save, open and print on the settings list and the logic forms.
  void OnComandoFicherosAjustes(int id);

  LOGICAL_DEVICE* pLD_cur = nullptr;
  SESION_EXT* p_ses_cur = nullptr;
  ITEM_TREE item_cur_;
  QToolBar* m_pTB = nullptr;
  ListaImagenes m_imgArbol;
  ListaImagenes m_imgComandos;
  QListWidget* m_pListCtrlNormal = nullptr;
  // The panel object of the kind shown and, for panels 12 and 65, the fault
  // report or the synoptic list beside it.
  CPanel* panel_ = nullptr;
  CPanel* companero_ = nullptr;
  QComboBox* m_wndSnap = nullptr;
  QLabel* m_wndTablaActiva = nullptr;
  platform::WindowHandle hWnd_notify = platform::kNoWindow;
  TIPO_VISTA_PANEL tipo_vista_panel = VISTA_VACIA;
  std::vector<BOTON_BARRA_PANEL> botones_;
  std::string titulo_barra_;
};
