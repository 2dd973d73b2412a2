#pragma once
// The file dialogs of the settings exchange: the export dialog (260) and the
// import dialog (261), the program's own file dialog with a panel below it
// (which settings: radio buttons 1078, 1032, 1058; which tables: check list
// 1012; the current path in blue, 702, and the file's text, 701), and the
// dialog that opens several files, each given as its folder and its name.
// The record lists' export dialog has the same panel with two radio buttons
// (1078, 1032) and "Sobreescribir" (1079) and no table list. What a file type
// changes in the export dialogs is decided by the plain functions below.

#include <QFileDialog>

#include <string>
#include <vector>

#include "platform/ui_host.h"

class EtiquetaRuta;
class QCheckBox;
class QListWidget;
class QPlainTextEdit;

// Controls of the panel below the file dialog.
constexpr int ID_GRUPO_AJUSTES_FICHERO = 1097;
constexpr int ID_PATH_FICHERO = 702;
constexpr int ID_TEXTO_FICHERO = 701;
constexpr int ID_ASTERISCOS_1 = 1076;
constexpr int ID_ASTERISCOS_2 = 1077;
constexpr int ID_SOBREESCRIBIR = 1079;
constexpr int ID_EXTRA_INFO_XML = 1080;
constexpr int ID_FORMATO_FILESET = 40051;

// What choosing a file type does to the export dialog: title and OK button
// (untranslated), every table ticked, "Todos" chosen, the table list
// disabled, "Sobreescribir" ticked (1), cleared (0) or left (-1), "Extra-Info
// XML" enabled (and cleared), "FileSET format" ticked as fileSet allows.
struct TIPO_DLG_EXPORT {
  const char* titulo;
  const char* boton;
  bool marca_todas;
  bool elige_todos;
  bool deshabilita_lista;
  int sobreescribir;
  bool extra_info;
  bool fileset;
};
// False for a format code the dialog does not offer.
bool DameTipoDlgExport(int tipo, bool para_cid, TIPO_DLG_EXPORT* resultado);

// The records export dialog's radio buttons and group.
constexpr int ID_RADIO_REGS_SELECCION = 1078;
constexpr int ID_RADIO_REGS_TODOS = 1032;
constexpr int ID_GRUPO_REGISTROS_FICHERO = 1096;

// What choosing a file type does to the records export dialog: title and OK
// button (untranslated); "Sobreescribir" is always enabled and cleared for
// the types that append to their file by nature.
struct TIPO_DLG_REGS {
  const char* titulo;
  const char* boton;
  bool borra_sobreescribir;
};
// False for a format code the dialog does not offer.
bool DameTipoDlgRegs(int tipo, TIPO_DLG_REGS* resultado);

// The text a file shows in the preview: at most its first 256 KiB, as UTF-8;
// empty when it cannot be read.
std::string TextoPreviaFichero(const std::string& path);

class CElec_AJS_exp_Dlg : public QFileDialog {
 public:
  CElec_AJS_exp_Dlg(QWidget* padre, const platform::SettingsExportRequest& peticion);
  // The choices as they stand (the path with the filter's extension).
  platform::SettingsExportAnswer Respuesta() const;
  void OnTypeChange();
  void OnFileNameChange();
  // The path the dialog points at now, as 702 shows it.
  std::string PathActual() const;
  QListWidget* Lista() const { return lista_; }

 private:
  platform::SettingsExportRequest peticion_;
  std::string filtro_;  // with zero bytes between its fields
  QListWidget* lista_ = nullptr;
  EtiquetaRuta* path_ = nullptr;
  QPlainTextEdit* texto_ = nullptr;
};

class CElec_regs_exp_Dlg : public QFileDialog {
 public:
  CElec_regs_exp_Dlg(QWidget* padre, const platform::RecordsExportRequest& peticion);
  // The choices as they stand (the path with the filter's extension).
  platform::RecordsExportAnswer Respuesta() const;
  void OnTypeChange();
  void OnFileNameChange();
  std::string PathActual() const;

 private:
  platform::RecordsExportRequest peticion_;
  std::string filtro_;
  EtiquetaRuta* path_ = nullptr;
  QPlainTextEdit* texto_ = nullptr;
};

class CElec_AJS_imp_Dlg : public QFileDialog {
 public:
  CElec_AJS_imp_Dlg(QWidget* padre, const platform::SettingsImportRequest& peticion);
  platform::SettingsImportAnswer Respuesta() const;
  void OnFileNameChange();
  std::string PathActual() const;
  QListWidget* Lista() const { return lista_; }

 private:
  void Refresca(const char* que);

  platform::SettingsImportRequest peticion_;
  std::string filtro_;
  QListWidget* lista_ = nullptr;
  EtiquetaRuta* path_ = nullptr;
  QPlainTextEdit* texto_ = nullptr;
};

// Opens one or more existing files; each comes back as its folder and name.
class CFECFileDialog : public QFileDialog {
 public:
  CFECFileDialog(QWidget* padre, const platform::OpenFilesRequest& peticion);
  // The chosen files, in the order of the dialog.
  std::vector<platform::ChosenFile> Ficheros() const;
};
// The folder and name of each path.
std::vector<platform::ChosenFile> FicherosElegidos(const QStringList& paths);

// The editor's argument vector for a file: the editor's words, then the path.
std::vector<std::string> ArgumentosEditor(const std::string& editor, const std::string& path);
