#pragma once
// INI files as Windows' private-profile functions see them: sections and keys
// found without regard to ASCII case, a section written twice read as one,
// the first of repeated keys wins, values trimmed of blanks. A
// write changes the first occurrence of its key in place and keeps every
// other line byte for byte: comments, blank lines, keys before any section,
// repeated keys and lines that are no key at all. Keys are indexed, so that
// reading a file and each look-up take time in proportion to the file.
//
// Files are read as UTF-8 or Windows-1252. They are written back in the
// encoding they came in: UTF-8 when they held UTF-8, otherwise Windows-1252
// (UTF-8 when a text cannot be held in Windows-1252), through a temporary
// file renamed over the old one. New lines end as the line before them, or in
// CR LF.

#include <sys/types.h>

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Who may read a file written anew: whoever the umask lets (kShared), or its
// owner alone (kPrivate: files that hold secrets or access rights). A file
// being replaced keeps its permissions; a private one loses any right of its
// group and of others.
enum class FileAccess { kShared, kPrivate };

// The process's file creation mask, read without changing it.
mode_t CurrentUmask();

// True when the two texts are equal, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

class IniFile {
 public:
  IniFile() = default;
  IniFile(const IniFile& other);
  IniFile& operator=(const IniFile& other);
  IniFile(IniFile&&) = default;
  IniFile& operator=(IniFile&&) = default;

  // Replaces the contents with the file's; false (and empty) when it cannot
  // be read.
  bool Load(const std::string& path);
  bool Save(const std::string& path, FileAccess access = FileAccess::kShared) const;

  // The value as written after '=', blanks trimmed (quotes are kept).
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the value of the key's first occurrence, or adds the key after the
  // last line of the section's first block (and the section at the end).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's first occurrence (a repeated key then shows its next).
  bool Remove(std::string_view section, std::string_view key);
  bool HasSection(std::string_view section) const;
  // Each name once, in the order of first appearance.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The file text in UTF-8, each line with the end it came with.
  std::string ToText() const;
  // Replaces the contents with a text in UTF-8.
  void Parse(std::string_view text);

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;  // without its end
    std::string end;   // "\r\n", "\n", "\r", or "" for a last line without one
    Kind kind = Kind::kOther;
    std::string name;   // the section's or the key's, trimmed
    std::string value;  // a key's, trimmed
    int section = -1;   // the section the line belongs to; -1 before any
  };
  using Lines = std::list<Line>;
  struct Section {
    std::string name;  // as first written
    // Where a new key goes: the last line that is not blank in the
    // section's first block.
    Lines::iterator last;
    // Each key (in lower case) to its first occurrence.
    std::unordered_map<std::string, Lines::iterator> keys;
  };

  static void Classify(Line& line);
  // Builds the index of sections and keys from the classified lines.
  void Index();
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  // A new line after the given one, ending as it does.
  Lines::iterator InsertAfter(Lines::iterator position, std::string text);

  Lines lines_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> section_index_;  // lower-case name
  bool utf8_ = false;  // the file held UTF-8 beyond ASCII
};

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so that a crash never leaves half a file.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         FileAccess access = FileAccess::kShared);

}  // namespace platform
