#pragma once
// The digital-inputs form of the right-hand view (panel 50) for a DEDS
// setting: the physical inputs, the logical inputs the device and the new
// value assign to the one shown, and every logical input, from which the user
// connects one to the physical input shown ("Conectar", or a drag onto the
// new value) or takes one off ("Desconectar", or a drag back). Edits change
// the PC copy of table 0 only; sending is the right-hand view's.

#include <QWidget>

#include <memory>
#include <vector>

#include "widgets/menu_lateral.h"
#include "model/info_adic.h"
#include "model/nodos.h"
#include "views/settings/panel.h"

class CDragDropMgr;
class CLabel;
class QListWidget;
class QPixmap;
struct DRAGDROPINFO;

// Controls of the form.
constexpr int IDC_TITULO_EDS = 1151;
constexpr int IDC_GRUPO_VALOR_ACTUAL = 1121;
constexpr int IDC_LIST_REMOTO = 1013;
constexpr int IDC_NEG_REMOTO = 1159;
constexpr int IDC_GRUPO_VALOR_NUEVO = 1122;
constexpr int IDC_LIST_LOCAL = 1014;
constexpr int IDC_NEG_LOCAL = 1158;
constexpr int IDC_CONECTAR = 1048;
constexpr int IDC_DESCONECTAR = 1049;
constexpr int IDC_FLECHA_CONECTAR = 1123;
constexpr int IDC_FLECHA_DESCONECTAR = 1124;
constexpr int IDC_EDS_FISICAS = 1152;
constexpr int IDC_EDS_LOGICAS = 1012;

class CEDsFormView : public QWidget, public CPanel {
 public:
  CEDsFormView(QWidget* vista, NODO_AJUSTE* p_ajuste);
  ~CEDsFormView() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  void OnInitialUpdate();
  // Controls enabled, the physical inputs repainted, the value lists of the
  // physical input shown refilled, the logical inputs repainted.
  void Refresca();
  // The logical inputs list refilled, its selection kept.
  void RefrescaLogicas();
  // WM_USER+133.
  void OnLeeAjustesEquipo();

  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  const std::vector<ENTRADA_COMANDO>& Comandos() const { return comandos_; }
  void OnComandoMenu(int id);

  // "Conectar" and "Desconectar".
  void OnConectar();
  void OnDesconectar();
  // A physical input chosen in its list.
  void OnSeleccionFisica();

  CDragDropMgr* Arrastre() const { return arrastre_.get(); }
  bool ArrastreInstalado() const { return drag_drop_instalado_; }
  CLabel* Titulo() const { return titulo_; }
  QListWidget* Lista(int id) const;
  // Whether a physical input's row is drawn red.
  bool FilaFisicaRoja(int fila) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  friend class DelegadoEntradas;

  ADIC_EDS* Adic() const;
  bool EsXum() const;
  void CreaControles();
  void HabilitaControles();
  void LlenaFisicas();
  void LlenaValores();
  void LlenaLogicas(int seleccion);
  void RepintaFisicas();
  void Avisa();
  // The physical input shown, checked against the setting's count.
  int32_t FisicaActual() const;
  platform::LResult OnDragEnter(platform::WParam id, DRAGDROPINFO* info);
  platform::LResult OnDragDrop(platform::WParam id, DRAGDROPINFO* info);
  void Conecta(int32_t ind_log);
  void Desconecta(int32_t num_ED_log);

  NODO_AJUSTE* p_ajuste_;
  CLabel* titulo_ = nullptr;
  QListWidget* lista_remoto_ = nullptr;
  QListWidget* lista_local_ = nullptr;
  QListWidget* lista_fisicas_ = nullptr;
  QListWidget* lista_logicas_ = nullptr;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  std::unique_ptr<CDragDropMgr> arrastre_;
  bool drag_drop_instalado_ = false;
};
