#pragma once
// Version information of executables, in place of the Windows version
// resource. ELF files carry none, so the information is known by file: the
// running program's own comes compiled in (the project version); other files
// have one only when it was registered here.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The fixed part, with the field order and meaning of the Windows record
// (13 x 32 bits).
struct FixedVersionInfo {
  uint32_t signature = 0xFEEF04BD;
  uint32_t struct_version = 0x00010000;
  uint32_t file_version_ms = 0;  // major << 16 | minor
  uint32_t file_version_ls = 0;  // build << 16 | private
  uint32_t product_version_ms = 0;
  uint32_t product_version_ls = 0;
  uint32_t file_flags_mask = 0x3F;
  uint32_t file_flags = 0;
  uint32_t file_os = 0;
  uint32_t file_type = 0;
  uint32_t file_subtype = 0;
  uint32_t file_date_ms = 0;
  uint32_t file_date_ls = 0;
};

struct VersionResource {
  FixedVersionInfo fixed;
  // Language and code-page pairs, in the order the resource lists them.
  std::vector<std::pair<uint16_t, uint16_t>> translations;
  // String tables by "%04x%04x" of language and code page (lower case), each
  // a map from string name to value.
  std::map<std::string, std::map<std::string, std::string>> strings;
};

// The resource of a file: the running executable's own, or one registered for
// that path. A bare file name (no '/') matches by file name.
std::optional<VersionResource> FindVersionResource(const std::string& file);
// The compiled-in resource of this program.
VersionResource ProgramVersionResource();
void RegisterVersionResource(const std::string& path, VersionResource resource);
void ClearRegisteredVersionResources();

}  // namespace platform
