/*
 * Answers version queries from a list registered by path and from values compiled into the
 * program. One mutex guards the list, and lookups return copies, so a result outlives later
 * changes to it. Registered entries are tried first, in list order, so one registered for the
 * program's own path wins over the compiled-in values.
 */
#include "platform/version_resource.h"

#include <mutex>

#include "platform/process_info.h"

#ifndef SETARA_VERSION_MAJOR
#define SETARA_VERSION_MAJOR 0
#define SETARA_VERSION_MINOR 0
#define SETARA_VERSION_PATCH 0
#define SETARA_VERSION_TWEAK 0
#endif

namespace platform {
namespace {

struct Registered {
  std::mutex mutex;
  std::vector<std::pair<std::string, VersionResource>> entries;
};

Registered& TheRegistered() {
  static Registered* registered = new Registered();  // outlives static destructors
  return *registered;
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "app" matches "/opt/x/app", but "x/app" does not: a name with a slash must equal the whole path.
bool Matches(const std::string& wanted, const std::string& path) {
  if (wanted.empty() || path.empty()) return false;
  if (wanted.find('/') == std::string::npos) return wanted == FileName(path);
  return wanted == path;
}

}  // namespace

VersionResource ProgramVersionResource() {
  VersionResource resource;
  // Version 2.5 gives (2 << 16) | 5 = 0x00020005. The low part must stay below 65536, or it would
  // spill into the high half.
  const uint32_t ms = (static_cast<uint32_t>(SETARA_VERSION_MAJOR) << 16) | SETARA_VERSION_MINOR;
  const uint32_t ls = (static_cast<uint32_t>(SETARA_VERSION_PATCH) << 16) | SETARA_VERSION_TWEAK;
  resource.fixed.file_version_ms = ms;
  resource.fixed.file_version_ls = ls;
  resource.fixed.product_version_ms = ms;
  resource.fixed.product_version_ls = ls;
  resource.fixed.file_type = 1;  // an application
  resource.translations = {{0x0c0a, 1252}};
  // The key is the translation pair above in hexadecimal: 0x0c0a, then 1252 = 0x04e4. Change both
  // together.
  resource.strings["0c0a04e4"] = {
      {"CompanyName", "Vantor"},
      {"FileDescription", "Setara"},
      {"ProductName", "Setara"},
  };
  return resource;
}

std::optional<VersionResource> FindVersionResource(const std::string& file) {
  {
    Registered& registered = TheRegistered();
    std::lock_guard<std::mutex> lock(registered.mutex);
    for (const auto& [path, resource] : registered.entries) {
      if (Matches(file, path)) return resource;
    }
  }
  if (Matches(file, ExecutablePath())) return ProgramVersionResource();
  return std::nullopt;
}

void RegisterVersionResource(const std::string& path, VersionResource resource) {
  Registered& registered = TheRegistered();
  std::lock_guard<std::mutex> lock(registered.mutex);
  for (auto& entry : registered.entries) {
    if (entry.first == path) {
      // Replacing in place keeps the entry's position, which decides the winner when a bare name
      // matches several paths.
      entry.second = std::move(resource);
      return;
    }
  }
  registered.entries.emplace_back(path, std::move(resource));
}

void ClearRegisteredVersionResources() {
  Registered& registered = TheRegistered();
  std::lock_guard<std::mutex> lock(registered.mutex);
  registered.entries.clear();
}

}  // namespace platform
