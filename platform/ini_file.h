#pragma once
// INI files as Windows' private-profile functions see them: sections and keys
// found without regard to ASCII case, the first of duplicate keys wins, values
// trimmed of blanks. Files are read as UTF-8 or Windows-1252 and written as
// Windows-1252 with CR LF (UTF-8 when a text cannot be held in Windows-1252),
// through a temporary file renamed over the old one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the two texts are equal, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

class IniFile {
 public:
  // Replaces the contents with the file's; false (and empty) when it cannot
  // be read.
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;

  // The value as written after '=', blanks trimmed (quotes are kept).
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the value of an existing key, or appends the key (and the section).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Remove(std::string_view section, std::string_view key);
  bool HasSection(std::string_view section) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The file text, lines ended by CR LF, in UTF-8.
  std::string ToText() const;
  void Parse(std::string_view text);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);

  std::vector<Section> sections_;
};

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so that a crash never leaves half a file.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace platform
