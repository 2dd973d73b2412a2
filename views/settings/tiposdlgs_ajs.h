#pragma once
// The in-place editors of the settings list: one class per setting type, all
// on one frame that lies over the list cell, edits the PC copy of the value
// in one table, records each change, and gives one value to several selected
// settings of a type at once (multi-edit, with a mark left of the control).
// The value handling of each type lives in its own class; the frame only
// reads and writes element bytes.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "widgets/dialogo_tipo.h"

class QComboBox;
class QLabel;
class QShowEvent;
struct NODO_AJUSTE;

// Templates, controls and the multi-edit mark.
constexpr int IDD_DLG_LISTA_AJUSTE = 161;  // a drop-down list
constexpr int IDD_DLG_EDICION_AJUSTE = 165;  // an edit box
constexpr int IDD_DLG_IP_AJUSTE = 345;  // an address control
constexpr int ID_COMBO_AJUSTE = 1043;
constexpr int ID_EDIT_AJUSTE = 1047;
constexpr int ID_IP_AJUSTE = 1129;
constexpr int ID_MARCA_MULTIEDICION = 1154;
constexpr int IDB_MULTIEDICION = 129;

class CDlgTipoAjuste : public CDialogoTipo {
 public:
  // p_rect_celda: the cell on the screen; the edit-box and address
  // templates widen it by 2 pixels right and down, a multi-edit moves its
  // left edge left by the mark's width (the caller's rectangle changes).
  // p_vec_ajs: the selection edited together, its first element the edited
  // setting; null for a single edit and for the types that take none.
  CDlgTipoAjuste(QWidget* padre, int tipo_dialogo, int plantilla, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda,
                 QPoint* p_punto, int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

  // Checks the value (its messages shown, the press watcher away), asks
  // before a multi-edit of two settings or more, then stores the value in
  // every setting, records each change, and ends with the status of the
  // last key. A refused confirmation leaves every setting as it was.
  void OnOK() override;

  int Plantilla() const { return plantilla_; }
  QWidget* Control() const { return control_; }
  QLabel* Marca() const { return marca_; }
  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  int32_t Tabla() const { return ind_tabla_; }

 protected:
  // The value shown as the bytes of one table's element; false when it
  // fails its check (with its messages when con_mensajes). The frame alone
  // gives the setting's current PC value.
  virtual bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes);
  // Stores the value into table ind_tabla of the setting's PC copy and marks
  // it present there.
  virtual void GuardaValor(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor);
  // What a stored value changes in other settings; nothing in the frame.
  virtual void Consecuencias(NODO_AJUSTE* /*p_ajuste*/) {}
  // Whether a multi-edit asks first.
  virtual bool PreguntaMultiedicion() const { return true; }
  // The question of a multi-edit of n settings.
  virtual std::string TextoConfirmacion(int n) const;
  // After a failed check: the focus back on the control, its text selected.
  virtual void VuelveAlControl();

  bool ValidaSinMensajes() override;
  void AceptaSinLista() override;

  NODO_AJUSTE* p_ajuste_;
  int32_t ind_tabla_;
  std::vector<NODO_AJUSTE*>* p_vec_ajs_;

 private:
  void Coloca();
  // Stores, records and follows up one setting.
  void Guarda(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor, bool con_consecuencias);

  int plantilla_;
  QWidget* control_ = nullptr;
  QLabel* marca_ = nullptr;
};

// One class per setting type; the types marked in the type table take a
// selection, the others edit one setting only.

// The editors of a choice from a drop-down list (booleans, single bits,
// enumerations): the list holds the setting's options with their values as
// item data, the PC value of the table selected; accepting stores the
// selected option's value (editores_opciones.cpp).
class CDlgOpcionAjuste : public CDlgTipoAjuste {
 public:
  using CDlgTipoAjuste::CDlgTipoAjuste;
  void OnOK() override;
  QComboBox* Lista() const;

 protected:
  // Fills the list by the editor's kind and selects the stored value.
  void LlenaLista();
};
class CDBOOLDialog : public CDlgOpcionAjuste {
 public:
  CDBOOLDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
               int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);
};

class CDFLOATDialog : public CDlgTipoAjuste {
 public:
  CDFLOATDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

  // After storing: the threshold pairs of the edited setting kept ordered.
  void OnOK() override;

 protected:
  // The value as the type shows it, once the editor opens.
  void showEvent(QShowEvent* evento) override;
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
  // Keeps each setting's old value for its follow-up.
  void GuardaValor(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor) override;
  void Consecuencias(NODO_AJUSTE* p_ajuste) override;

 private:
  std::vector<std::pair<NODO_AJUSTE*, float>> viejos_;
};

class CDBITSIMPLEDialog : public CDlgOpcionAjuste {
 public:
  CDBITSIMPLEDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                    int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);
};

class CDFLOAT_CON_UNIDBITDialog : public CDlgTipoAjuste {
 public:
  CDFLOAT_CON_UNIDBITDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                            int* p_status);

 protected:
  // The value as the type shows it, once the editor opens.
  void showEvent(QShowEvent* evento) override;
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

class CDFLOAT_CON_UNID3FASESDialog : public CDlgTipoAjuste {
 public:
  CDFLOAT_CON_UNID3FASESDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                               int* p_status);

 protected:
  // The value as the type shows it, once the editor opens.
  void showEvent(QShowEvent* evento) override;
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

class CDENUMDialog : public CDlgOpcionAjuste {
 public:
  CDENUMDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
               int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);
};

class CDOS8XASCIIDialog : public CDlgTipoAjuste {
 public:
  CDOS8XASCIIDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                    int* p_status);

 protected:
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

class CDHHMM00Dialog : public CDlgTipoAjuste {
 public:
  CDHHMM00Dialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                 int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

 protected:
  // The value as the type shows it, once the editor opens.
  void showEvent(QShowEvent* evento) override;
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

// The address, MAC and text editors; their values in editores_direcciones.
class CDDIR_IPDialog : public CDlgTipoAjuste {
 public:
  CDDIR_IPDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                 int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

 protected:
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

class CDDIR_MACDialog : public CDlgTipoAjuste {
 public:
  CDDIR_MACDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                  int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

 protected:
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
};

class CDDWORDENUM_CON_UNIDBITDialog : public CDlgOpcionAjuste {
 public:
  CDDWORDENUM_CON_UNIDBITDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                                int* p_status);
};

// The integer editor gives its value to every setting of the selection
// without asking.
class CDINT32Dialog : public CDlgTipoAjuste {
 public:
  CDINT32Dialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs);

 protected:
  // The value as the type shows it, once the editor opens.
  void showEvent(QShowEvent* evento) override;
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override;
  bool PreguntaMultiedicion() const override { return false; }
};

// The editor of the setting's type (tipo_aj), built over the cell; null for
// a type that is not edited in the list. The selection goes only to the
// types that take one.
std::unique_ptr<CDlgTipoAjuste> CreaDialogoTipoAjuste(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda,
                                                      QPoint* p_punto, int32_t ind_tabla, int* p_status,
                                                      std::vector<NODO_AJUSTE*>* p_vec_ajs);

// Opens the setting's editor over the cell (rect_celda on the screen), runs
// it and gives its status; *p_punto receives the screen position of a left
// press outside it on the list's window, and stays as it was otherwise.
// CANCELAR for a type that is not edited in the list.
int EjecutaEditorAjuste(QWidget* lista, NODO_AJUSTE* p_ajuste, const QRect& rect_celda, QPoint* p_punto,
                        int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs);
