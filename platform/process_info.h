#pragma once
// Facts about the running process that Windows gives through its module and
// command-line functions.

#include <string>
#include <vector>

namespace platform {

// Full path of the running executable; empty when it cannot be found.
std::string ExecutablePath();
// The process's arguments as started, the program first.
std::vector<std::string> ProcessArguments();

}  // namespace platform
