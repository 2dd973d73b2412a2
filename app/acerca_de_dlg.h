#pragma once
// The about box (dialog 111): the versions of the program, of the settings
// database and of the log tool, the folders the program uses, and a button
// that starts the system information tool.

#include <QDialog>

#include <string>

// The system information tool: an optional package, found on the PATH.
constexpr const char* kProgramaInfoSistema = "hardinfo";

// The tool's path from the registry, in HKEY_LOCAL_MACHINE: the value "Path"
// of "Software\Microsoft\Shared Tools\MSInfo"; when that is missing or not
// a text, the folder in the value "MSInfo" of "Software\Microsoft\Shared
// Tools Location" with the tool's name after it. True only when the file
// exists.
bool BuscaRutaMSInfo(std::string* path);

// "SysInfo...": the tool from the PATH, else from the registry's path; a box
// tells when neither starts.
void LanzaInfoSistema();

class CDlgAcercaDe : public QDialog {
 public:
  explicit CDlgAcercaDe(QWidget* padre);
  void OnSysInfo() { LanzaInfoSistema(); }
};
