#pragma once
// The main frame's left column: the tree of the open sessions with their
// devices and the nodes of each device. It is built when a session opens
// and taken down when it closes, and only repainted in between. Selecting a
// node tells the right-hand view (WM_USER+103 with the node's ITEM_TREE);
// Delete closes the selected session, asking first when records would be
// lost; Insert on a settings group sends the device's flagged settings.

#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/barra_color.h"
#include "widgets/dibujo.h"
#include "widgets/nodos_arbol.h"
#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

class QPushButton;
class TarsyFendral;

// Messages of the tree (W: wParam, L: lParam) besides WM_SESION_CREADA,
// WM_SESION_ELIMINADA and WM_CAMBIO_ESTADO_COMMS, which it receives too.
constexpr unsigned WM_ARBOL_SELECCION = WM_ITEM_ARBOL_ELEGIDO;         // to the right-hand view, W: ITEM_TREE or 0
constexpr unsigned WM_ARBOL_SELECCIONA_HIJO = WM_ELIGE_HIJO_ARBOL;       // W: child index
constexpr unsigned WM_ARBOL_REPINTA_GRUPO = WM_REPINTA_GRUPO_AJUSTES;    // W: GRUPO_AJUSTES
constexpr unsigned WM_ARBOL_SELECCIONA_TIPO = WM_ELIGE_HIJO_ELEMENTO;    // W: device, L: node kind
constexpr unsigned WM_ARBOL_SELECCIONA_AJUSTE = WM_VE_A_ITEM_ARBOL;      // W: device, L: NODO_AJUSTE
// Command ids: the toolbar's delete button and the view's own button.
constexpr int ID_BORRA_SESION = 501;
constexpr int ID_BOTON_SESIONES = 666;
constexpr int ID_ARBOL_SESIONES = 777;
constexpr int ID_BARRA_ARBOL = 200;

// Paints the closed (green) and open (orange) padlocks with their top-left
// corner at (x + 2, y); the installation editor marks network lines with
// them too.
void PintaMascaraVerde(int x, int y, QPainter* dc);
void PintaMascaraNaranja(int x, int y, QPainter* dc);

class CSessView;

// The tree control: its items carry an ITEM_TREE each, freed with the item.
class CTreeCtrlEnum : public QTreeWidget {
 public:
  explicit CTreeCtrlEnum(CSessView* vista);

  // Every item in post order (each item after its children), from the first
  // root item's subtree on; the count.
  int EnumeraItems();
  QTreeWidgetItem* DameItem(int indice) const;
  void LimpiaItems() { m_ptr_list.clear(); }

  static ITEM_TREE* DatoItem(QTreeWidgetItem* item);
  // The index, in the tree's image list, of the image the item shows.
  static int ImagenItem(const QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

 private:
  void EnumeraDesde(QTreeWidgetItem* item);

  CSessView* vista_;
  std::vector<QTreeWidgetItem*> m_ptr_list;
};

class CSessView : public QWidget, public platform::Window {
 public:
  // What the tree asks of the main frame about its right-hand column. Left
  // empty, the tree hides and shows the second widget of the splitter it
  // sits in.
  struct ColumnaDerecha {
    std::function<bool()> oculta;
    std::function<void()> muestra;
    std::function<void()> esconde;
  };
  // Sends the flagged settings of a device (Insert on a settings group);
  // EnviaAjuste unless another is given.
  using EnvioAjustes = std::function<void(LOGICAL_DEVICE*)>;

  explicit CSessView(QWidget* padre = nullptr);
  ~CSessView() override;

  // The right-hand view, told of every selection.
  void FijaVentanaDerecha(platform::WindowHandle ventana) { hWnd_notify = ventana; }
  platform::WindowHandle VentanaDerecha() const { return hWnd_notify; }
  void FijaColumnaDerecha(ColumnaDerecha columna) { columna_ = std::move(columna); }
  // The companion tool's parameters, when it started the program.
  void FijaFendral(const TarsyFendral* fendral) { fendral_ = fendral; }
  void FijaEnvioAjustes(EnvioAjustes envio) { envio_ajustes_ = std::move(envio); }
  // What a double-click on the view outside the tree runs: the frame's relay
  // search.
  void FijaBusquedaRele(std::function<void()> busqueda) { busqueda_rele_ = std::move(busqueda); }

  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  // Delete key and command 501: closes the selected session.
  void BorraSesionSeleccionada();
  // Redraws every node (settings changed: WM_USER+141 at the frame).
  void RepintaArbol();

  CTreeCtrlEnum* Arbol() const { return m_Arbol; }
  CToolBarCtrlColor* BarraHerramientas() const { return m_pTB; }
  QPushButton* BotonSesiones() const { return boton_; }
  const ListaImagenes& Imagenes() const { return m_imgArbol; }
  bool SesionPresente() const { return lb_presente; }
  const QImage& ImagenFondo() const { return imagen_fondo_; }
  void FijaImagenFondo(const QImage& imagen);

  // The item of the node with this data, or null.
  QTreeWidgetItem* BuscaItem(const ITEM_TREE& dato);

  // Keys of the tree.
  void OnTeclaArbol(int tecla);

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;

 private:
  void OnAnadeSesion(SESION_EXT* p_ses);
  void OnQuitaSesion(SESION_EXT* p_ses);
  void OnCambioActual(QTreeWidgetItem* actual);
  void OnSeleccionCambiada(bool habia_anterior, bool anterior_sesion, const ITEM_TREE* nuevo);
  void Notifica(const ITEM_TREE* item);
  void PonImagen(QTreeWidgetItem* item, int imagen);
  QTreeWidgetItem* InsertaNodo(const NODO_ARBOL& nodo, QTreeWidgetItem* padre);
  void CreaBarra();
  void Coloca();
  void RepintaItem(QTreeWidgetItem* item);
  void SeleccionaItem(QTreeWidgetItem* item);
  QTreeWidgetItem* BuscaItemSi(const std::function<bool(const ITEM_TREE&)>& condicion);
  void RepintaEquipo(LOGICAL_DEVICE* p_LD);
  void RepintaGrupo(GRUPO_AJUSTES* p_grp);
  bool ColumnaDerechaOculta() const;
  void MuestraColumnaDerecha();
  void OcultaColumnaDerecha();

  QImage imagen_fondo_;
  CToolBarCtrlColor* m_pTB = nullptr;
  QPushButton* boton_ = nullptr;
  CTreeCtrlEnum* m_Arbol = nullptr;
  ListaImagenes m_imgArbol;
  bool lb_presente = false;
  platform::WindowHandle hWnd_notify = platform::kNoWindow;

  // Whether a node was selected, and a session node, before the change
  // being handled: the item itself may be on its way out.
  bool hay_actual_ = false;
  bool actual_sesion_ = false;
  ColumnaDerecha columna_;
  const TarsyFendral* fendral_ = nullptr;
  EnvioAjustes envio_ajustes_;
  std::function<void()> busqueda_rele_;
};
