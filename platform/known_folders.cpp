#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string UserRoot() {
  std::string root = Environment("SETARA_HOME");
  if (root.empty()) root = Environment("HOME");
  if (root.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
      root = entry->pw_dir;
    }
  }
  if (root.empty()) root = ".";
  return WithoutTrailingSlash(root);
}

std::string ConfigurationFolder() {
  if (Environment("SETARA_HOME").empty()) {
    std::string xdg = Environment("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/setara";
  }
  return UserRoot() + "/.config/setara";
}

}  // namespace platform
