#pragma once
// The registry, kept as an INI file in the configuration folder. A section is
// a root key and its subkey ("HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Product"); a
// line is one value. Key and value names are found without regard to case, as
// Windows does. Value forms:
//   Name="text"            string (also text without quotes)
//   Name=dword:0000001f    32-bit number
//   Name=hex:01,02,ff      binary
// The default value of a key is named "@".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine, kUsers };

// Type codes as Windows numbers them.
enum class RegistryType : uint32_t { kString = 1, kBinary = 3, kDword = 4 };

struct RegistryValue {
  RegistryType type = RegistryType::kString;
  // String data is the UTF-8 text with its terminating NUL; a dword is four
  // bytes, little-endian.
  std::vector<uint8_t> data;

  static RegistryValue String(std::string_view text);
  static RegistryValue Dword(uint32_t value);
  static RegistryValue Binary(std::vector<uint8_t> bytes);
};

const char* RegistryRootName(RegistryRoot root);

class KeyStore {
 public:
  explicit KeyStore(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  bool KeyExists(RegistryRoot root, std::string_view subkey) const;
  // False when the key or the value is missing or the value cannot be read.
  bool ReadValue(RegistryRoot root, std::string_view subkey, std::string_view name, RegistryValue* out) const;
  // Creates the key when needed; false when the file cannot be written.
  bool WriteValue(RegistryRoot root, std::string_view subkey, std::string_view name, const RegistryValue& value);

 private:
  std::string path_;
};

// The process's registry: the file "registry.ini" in the configuration
// folder unless another file was set.
KeyStore Registry();
// Points the registry at another file; an empty path puts the default back.
void SetRegistryFile(const std::string& path);

}  // namespace platform
