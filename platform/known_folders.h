#pragma once
// Where the program keeps its files, in place of the Windows known folders.
// Everything lives under one root: $SETARA_HOME when it is set (tests, portable
// installs, a first run that must not touch the real home), otherwise the
// user's home, with the XDG variables honoured there.
//
// With SETARA_HOME=R the folders are R/.config/setara (configuration),
// R/.local/share (local application data), R/.local/share/ProgramData,
// R/.local/share/Public and R/Documents. Without it the same layout is taken
// from the XDG data home and the XDG documents folder. A user program cannot
// write /var or /usr, so the shared program-data and public folders of
// Windows live in the user's data home.
//
// Folder paths are returned without a trailing '/', as Windows returns its
// known folders.

#include <string>

namespace platform {

// $SETARA_HOME, else $HOME, else the password database's home folder.
std::string UserRoot();
// The configuration folder: <root>/.config/setara, or $XDG_CONFIG_HOME/setara
// when SETARA_HOME is not set and XDG_CONFIG_HOME is.
std::string ConfigurationFolder();

// The user's data home: <root>/.local/share, or $XDG_DATA_HOME when
// SETARA_HOME is not set and XDG_DATA_HOME is an absolute path.
std::string DataHomeFolder();
// FOLDERID_LocalAppData: the data home.
std::string LocalAppDataFolder();
// FOLDERID_ProgramData: "ProgramData" in the data home.
std::string ProgramDataFolder();
// FOLDERID_Public: "Public" in the data home.
std::string PublicFolder();
// FOLDERID_Documents: <root>/Documents with SETARA_HOME; otherwise
// $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of the user-dirs file
// ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"), else ~/Documents.
std::string DocumentsFolder();

}  // namespace platform
