#pragma once
// The logic-blocks form of a DSDSLEDS setting (the logic of every output and
// LED of a card position) or of a DEDS8KVE setting (the logic inputs): one
// block at a time, the device's value on the left, read-only, and the PC's
// new value on the right, edited by drag and drop, double clicks, presses on
// the negation column and the controls below the lists. The edits
// themselves are model/edicion_bloques.h's; this form shows and routes them.

#include <QWidget>

#include <memory>
#include <vector>

#include "widgets/dibujo.h"
#include "widgets/menu_lateral.h"
#include "model/edicion_bloques.h"
#include "model/nodos.h"
#include "views/settings/panel.h"

class CDragDropMgr;
class CLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;

// Control ids of the form.
constexpr int IDC_TITULO_BLOQUES = 1151;
constexpr int IDC_GRUPO_VALACT = 1135;
constexpr int IDC_LIST_OR_VALACT = 1013;
constexpr int IDC_LIST_AND_VALACT = 1012;
constexpr int IDC_PUERTA_VALACT = 1142;
constexpr int IDC_ETIQ_TIEMPO_VALACT = 1145;
constexpr int IDC_TIEMPO_VALACT = 1148;
constexpr int IDC_MEMORIZADO_VALACT = 1143;
constexpr int IDC_GRUPO_VALNUE = 1136;
constexpr int IDC_LIST_OR_VALNUE = 1015;
constexpr int IDC_LIST_AND_VALNUE = 1014;
constexpr int IDC_PUERTA_VALNUE = 1139;
constexpr int IDC_ETIQ_TIEMPO_VALNUE = 1146;
constexpr int IDC_TIEMPO_VALNUE = 1147;
constexpr int IDC_MEMORIZADO_VALNUE = 1140;
constexpr int IDC_LIST_SALIDAS = 1134;
constexpr int IDC_LIST_LEDS = 1133;
constexpr int IDC_ETIQ_SENIALES = 1149;
constexpr int IDC_LIST_SENIALES = 1137;

// Logic blocks form (panels 51 and 52) of a DSDSLEDS or DEDS8KVE setting.
class CBloquesAndOrFormView : public QWidget, public CPanel {
 public:
  CBloquesAndOrFormView(QWidget* vista, NODO_AJUSTE* p_ajuste);
  ~CBloquesAndOrFormView() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  void OnInitialUpdate();
  // 1 the device's side, 2 the PC's (nothing without a new value), 3 both;
  // the block lists are repainted in every mode.
  void Refresca(int modo);
  // WM_USER+133.
  void OnLeeAjustesEquipo();

  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  const std::vector<ENTRADA_COMANDO>& Comandos() const { return comandos_; }
  void OnComandoMenu(int id);

  bool DragDropInstalado() const { return drag_drop_instalado_; }
  CDragDropMgr* DragDrop() const { return drag_drop_.get(); }
  const ListaImagenes& ImagenesPuerta() const { return imagenes_puerta_; }

  // What the controls report; the tests drive them too.
  void OnSelChangeSalidas();
  void OnSelChangeLeds();
  void OnSelChangePuerta();
  void OnSelChangeTiempo();
  void OnClickedMemorizado();
  // A double click in 1015 or 1014: the list that has the focus is edited.
  void OnDblClkTerminos();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void contextMenuEvent(QContextMenuEvent* evento) override;

 private:
  class Delegado;
  friend class Delegado;

  bool EsKve() const;
  bool TiemposOcultos() const;  // a LED on XUM or SEF devices
  QListWidget* Lista(int id) const;
  void LlenaSeniales();
  void LlenaBloques();
  void RepintaBloques();
  void DisponeTiempos();
  void DibujaLado(int32_t copia);
  void VaciaLado(int32_t copia);
  void PonTitulo();
  void InstalaDragDrop();
  // After every edit: the difference recounted, the block's row and the
  // sides repainted, the settings tree told.
  void TrasEdicion(bool ordenar);
  // After a paste, the defaults or an import; avisa: WM_USER+141 to the
  // main window.
  void RedibujaNuevo(bool avisa);
  bool PulsacionNegacion(QListWidget* lista, const QPoint& punto);
  platform::LResult OnDragEnter(int id, void* info);
  void OnDragDrop(int id, void* info);
  std::vector<int32_t> FilasSeleccionadas(QListWidget* lista) const;

  NODO_AJUSTE* p_ajuste_;
  ListaImagenes imagenes_puerta_;
  CLabel* titulo_ = nullptr;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  std::unique_ptr<CDragDropMgr> drag_drop_;
  bool drag_drop_instalado_ = false;

  QGroupBox* grupo_act_ = nullptr;
  QGroupBox* grupo_nue_ = nullptr;
  QListWidget* or_act_ = nullptr;
  QListWidget* and_act_ = nullptr;
  QListWidget* or_nue_ = nullptr;
  QListWidget* and_nue_ = nullptr;
  QComboBox* puerta_act_ = nullptr;
  QComboBox* puerta_nue_ = nullptr;
  QLabel* etiq_tiempo_act_ = nullptr;
  QLabel* etiq_tiempo_nue_ = nullptr;
  QComboBox* tiempo_act_ = nullptr;
  QComboBox* tiempo_nue_ = nullptr;
  QCheckBox* memo_act_ = nullptr;
  QCheckBox* memo_nue_ = nullptr;
  QListWidget* salidas_ = nullptr;
  QListWidget* leds_ = nullptr;
  QLabel* etiq_seniales_ = nullptr;
  QListWidget* seniales_ = nullptr;
  Delegado* delegado_ = nullptr;
};
