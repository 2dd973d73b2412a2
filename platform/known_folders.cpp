/*
 * Works out per-user folder paths as plain strings, without creating the folders or checking that
 * they exist. A non-empty SETARA_HOME becomes the root of them all and switches off the XDG
 * variables and the user-dirs file. Otherwise an absolute XDG path wins, and what is left hangs
 * from UserRoot. Nothing is cached, so a change to the environment shows at the next call.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/read_regular.h"

namespace platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool PortableRoot() {
  return !Environment("SETARA_HOME").empty();
}

// A lone "/" stays, so the root folder never becomes an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The user-dirs file holds a dozen lines; a larger one is not read.
constexpr std::size_t kMaxUserDirs = 64 * 1024;

// The XDG_DOCUMENTS_DIR line of the user-dirs file: "$HOME/Path" or "/Path",
// quoted; empty when the file or the line is missing or malformed.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  // A relative value counts as unset, as the XDG specification asks.
  if (config.empty() || config[0] != '/') config = home + "/.config";
  // Read at every start: a FIFO or a device at the name must never hold it up.
  std::string bytes;
  if (!ReadRegularFile(WithoutTrailingSlash(config) + "/user-dirs.dirs", &bytes, nullptr, kMaxUserDirs)) {
    return std::string();
  }
  std::istringstream in(bytes);
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  while (std::getline(in, line)) {
    std::string_view text = Trim(line);
    // Only the prefix is compared here: XDG_DOCUMENTS_DIR_OLD gets past this test and is dropped
    // below, where '=' must come next.
    if (text.empty() || text[0] == '#' || text.substr(0, kKey.size()) != kKey) continue;
    text = Trim(text.substr(kKey.size()));
    if (text.empty() || text[0] != '=') continue;
    text = Trim(text.substr(1));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::string value;
    if (text.substr(0, 5) == "$HOME") {
      // With home /home/u, the value "$HOME/Papers/" becomes /home/u/Papers/, and the return below
      // drops the last slash.
      value = home + std::string(text.substr(5));
    } else if (!text.empty() && text[0] == '/') {
      value = std::string(text);
    } else {
      // The first line that assigns the key decides: a value of neither form ends the search, and
      // DocumentsFolder then uses Documents under the root.
      return std::string();
    }
    return WithoutTrailingSlash(value);
  }
  return std::string();
}

}  // namespace

std::string UserRoot() {
  std::string root = Environment("SETARA_HOME");
  if (root.empty()) root = Environment("HOME");
  if (root.empty()) {
    // The entry lives in storage that a later getpwuid call may overwrite, so its path is copied
    // at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
      root = entry->pw_dir;
    }
  }
  if (root.empty()) return ".";
  return WithoutTrailingSlash(root);
}

std::string ConfigurationFolder() {
  if (!PortableRoot()) {
    std::string xdg = Environment("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/setara";
  }
  return UserRoot() + "/.config/setara";
}

std::string DataHomeFolder() {
  if (!PortableRoot()) {
    std::string xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg);
  }
  return UserRoot() + "/.local/share";
}

std::string LocalAppDataFolder() {
  return DataHomeFolder();
}

std::string ProgramDataFolder() {
  return DataHomeFolder() + "/ProgramData";
}

std::string PublicFolder() {
  return DataHomeFolder() + "/Public";
}

std::string DocumentsFolder() {
  const std::string root = UserRoot();
  if (PortableRoot()) return root + "/Documents";
  std::string xdg = Environment("XDG_DOCUMENTS_DIR");
  if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg);
  std::string from_file = DocumentsFromUserDirs(root);
  if (!from_file.empty()) return from_file;
  return root + "/Documents";
}

}  // namespace platform
