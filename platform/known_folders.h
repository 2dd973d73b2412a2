#pragma once
// Where the program keeps its files, in place of the Windows known folders.
// Everything lives under one root: $SETARA_HOME when it is set (tests, portable
// installs), otherwise the user's home, with the XDG variables honoured there.

#include <string>

namespace platform {

// $SETARA_HOME, else $HOME, else the password database's home folder.
std::string UserRoot();
// The configuration folder: <root>/.config/setara, or $XDG_CONFIG_HOME/setara
// when SETARA_HOME is not set and XDG_CONFIG_HOME is. No trailing '/'.
std::string ConfigurationFolder();

}  // namespace platform
