/*
 * Keeps typed registry values as text in an INI file. A root and subkey become a section name, a
 * value name becomes a key, and the value's bytes are encoded on writing and decoded on reading.
 * KeyStore holds just a path and loads the file afresh in each call, so nothing is cached between
 * calls. Registry() builds such a store from a path shared by the process under a mutex, or from
 * the default path when none is set.
 */
#include "platform/registry.h"

#include <filesystem>
#include <mutex>

#include "platform/ini_file.h"
#include "platform/known_folders.h"

namespace platform {
namespace {

// Backslashes at both ends are dropped, so "\SOFTWARE\Maker\" and "SOFTWARE\Maker" give the same
// section. A subkey with nothing left names the root alone.
std::string SectionName(RegistryRoot root, std::string_view subkey) {
  while (!subkey.empty() && subkey.front() == '\\') subkey.remove_prefix(1);
  while (!subkey.empty() && subkey.back() == '\\') subkey.remove_suffix(1);
  std::string name = RegistryRootName(root);
  if (!subkey.empty()) {
    name += '\\';
    name += subkey;
  }
  return name;
}

std::string ValueKey(std::string_view name) {
  return name.empty() ? std::string("@") : std::string(name);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool DecodeValue(std::string_view text, RegistryValue* out) {
  if (StartsWithIgnoringCase(text, "dword:")) {
    std::string_view digits = text.substr(6);
    // Eight hex digits fill 32 bits; a ninth would push the first ones out. Fewer are accepted:
    // "1f" gives 1 * 16 + 15 = 31.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      value = value * 16 + static_cast<uint32_t>(d);
    }
    *out = RegistryValue::Dword(value);
    return true;
  }
  if (StartsWithIgnoringCase(text, "hex:")) {
    std::vector<uint8_t> bytes;
    std::string_view rest = text.substr(4);
    std::size_t i = 0;
    // Spaces and commas are skipped before a pair, not required, so "01,02,ff" and "0102ff" both
    // give 1, 2, 255. A lone last digit refuses the whole value, and nothing after the prefix
    // gives empty data.
    while (i < rest.size()) {
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == ',')) ++i;
      if (i >= rest.size()) break;
      if (i + 1 >= rest.size()) return false;
      int high = HexDigit(rest[i]);
      int low = HexDigit(rest[i + 1]);
      if (high < 0 || low < 0) return false;
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
      i += 2;
    }
    *out = RegistryValue::Binary(std::move(bytes));
    return true;
  }
  // The length check keeps a single quote mark from counting as both the opening and the closing
  // one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  *out = RegistryValue::String(text);
  return true;
}

std::string EncodeValue(const RegistryValue& value) {
  static const char kDigits[] = "0123456789abcdef";
  switch (value.type) {
    case RegistryType::kDword: {
      uint32_t n = 0;
      // Puts the number together from its lowest byte up; bytes that are not there count as zero.
      // Data 1f 00 00 00 gives 0x1f, written as "dword:0000001f".
      for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i) n |= static_cast<uint32_t>(value.data[i]) << (8 * i);
      std::string text = "dword:";
      for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(n >> shift) & 0xF];
      return text;
    }
    case RegistryType::kBinary: {
      std::string text = "hex:";
      for (std::size_t i = 0; i < value.data.size(); ++i) {
        if (i > 0) text += ',';
        text += kDigits[value.data[i] >> 4];
        text += kDigits[value.data[i] & 0xF];
      }
      return text;
    }
    case RegistryType::kString:
    default: {
      std::string text(value.data.begin(), value.data.end());
      // The terminating NUL stays out of the file, and text with a NUL inside ends there. The
      // quotes added below keep a string such as "dword:1" from being read back as a number.
      std::size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      return "\"" + text + "\"";
    }
  }
}

struct RegistryState {
  std::mutex mutex;
  std::string path;
};

RegistryState& State() {
  static RegistryState* state = new RegistryState();  // outlives static destructors
  return *state;
}

}  // namespace

RegistryValue RegistryValue::String(std::string_view text) {
  RegistryValue value;
  value.type = RegistryType::kString;
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  return value;
}

RegistryValue RegistryValue::Dword(uint32_t n) {
  RegistryValue value;
  value.type = RegistryType::kDword;
  for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(n >> (8 * i)));
  return value;
}

RegistryValue RegistryValue::Binary(std::vector<uint8_t> bytes) {
  RegistryValue value;
  value.type = RegistryType::kBinary;
  value.data = std::move(bytes);
  return value;
}

const char* RegistryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::kCurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::kUsers: return "HKEY_USERS";
    case RegistryRoot::kLocalMachine:
    default: return "HKEY_LOCAL_MACHINE";
  }
}

bool KeyStore::KeyExists(RegistryRoot root, std::string_view subkey) const {
  IniFile ini;
  if (!ini.Load(path_)) return false;
  return ini.HasSection(SectionName(root, subkey));
}

bool KeyStore::ReadValue(RegistryRoot root, std::string_view subkey, std::string_view name,
                         RegistryValue* out) const {
  IniFile ini;
  if (!ini.Load(path_)) return false;
  auto text = ini.Get(SectionName(root, subkey), ValueKey(name));
  if (!text) return false;
  RegistryValue value;
  if (!DecodeValue(*text, &value)) return false;
  // Reached after a full decode, so a failed read leaves *out as it was. A null `out` just asks
  // whether the value can be read.
  if (out != nullptr) *out = std::move(value);
  return true;
}

bool KeyStore::WriteValue(RegistryRoot root, std::string_view subkey, std::string_view name,
                          const RegistryValue& value) {
  IniFile ini;
  std::error_code ec;
  // Saving writes out what was loaded plus the new value, so a file that exists but does not load
  // stops the write here, before its other values could be lost.
  if (std::filesystem::exists(path_, ec) && !ini.Load(path_)) return false;
  ini.Set(SectionName(root, subkey), ValueKey(name), EncodeValue(value));
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // The error code is not looked at: the result rests on Save.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return ini.Save(path_);
}

KeyStore Registry() {
  RegistryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // ConfigurationFolder runs with the mutex held, so it must not call back into Registry or
  // SetRegistryFile.
  return KeyStore(state.path.empty() ? ConfigurationFolder() + "/registry.ini" : state.path);
}

// Stores handed out earlier keep the path they were built with; the new one counts from the next
// Registry() call.
void SetRegistryFile(const std::string& path) {
  RegistryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.path = path;
}

}  // namespace platform
