#pragma once
// INI files as Windows' private-profile functions see them: sections and keys
// found without regard to ASCII case, a section written twice read as one,
// the first of repeated keys wins, values trimmed of blanks. A
// write changes the first occurrence of its key in place and keeps every
// other line byte for byte: comments, blank lines, keys before any section,
// repeated keys and lines that are no key at all. Keys are indexed, so that
// reading a file takes time in proportion to the file, and a look-up about
// the same time whatever the file's size.
//
// Files are read as UTF-8 or Windows-1252. They are written back in the
// encoding they came in: UTF-8 when they held UTF-8, otherwise Windows-1252
// (UTF-8 when a text cannot be held in Windows-1252), through a temporary
// file renamed over the old one. New lines end as the line before them, or in
// CR LF.

#include "platform/replace_destination.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who may read a file written anew: whoever the umask lets (kShared), or its
// owner alone (kPrivate: files that hold secrets or access rights). A file
// being replaced keeps its permissions; a private one loses any right of its
// group and of others.
enum class FileAccess { kShared, kPrivate };

// The permissions of a file made anew from `requested` (0666 for a file
// written, the source's for a copy): what the umask leaves of them, or the
// owner's rights alone for a private file.
mode_t NewFileMode(FileAccess access, mode_t requested = 0666);

// Gives an open replacing write's copy what a file of that access may have:
// a private one loses any right of its group and of others (an ACL's named
// entries go with the group's bits, its mask), and a new private one is its
// owner's whatever the umask (NewFileMode of `requested`). A shared one
// keeps what the copy has. Either way the copy keeps no permission that
// `allowed` lacks (a copy of a file gives no one more than its source
// does). False with errno set.
bool ApplyAccess(const ReplacingWrite& copy, FileAccess access, mode_t requested = 0666, mode_t allowed = 07777);

// True when the two texts are equal, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

class IniFile {
 public:
  IniFile() = default;
  IniFile(const IniFile& other);
  IniFile& operator=(const IniFile& other);
  IniFile(IniFile&& other) noexcept;
  IniFile& operator=(IniFile&& other) noexcept;

  // Replaces the contents with the file's; false (and empty) when it cannot
  // be read.
  bool Load(const std::string& path);
  // Replaces the contents with a file's bytes already read, taken as Load
  // takes them (UTF-8 or Windows-1252).
  void ParseFileBytes(std::string bytes);
  bool Save(const std::string& path, FileAccess access = FileAccess::kShared) const;

  // The value as written after '=', blanks trimmed (quotes are kept).
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the value of the key's first occurrence, or adds the key after the
  // last line of the section's first block (and the section at the end).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's first occurrence (a repeated key then shows its next).
  bool Remove(std::string_view section, std::string_view key);
  bool HasSection(std::string_view section) const;
  // The number, from 1, of the first line that is none of a blank line, a
  // section, a key and a comment (';' or '#'), in the file's order; 0 when
  // every line is one of them.
  std::size_t FirstStrayLine() const;
  // Each name once, in the order of first appearance.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The file text in UTF-8, each line with the end it came with.
  std::string ToText() const;
  // Replaces the contents with a text in UTF-8.
  void Parse(std::string_view text);

 private:
  enum class Kind : unsigned char { kOther, kBlank, kSection, kKey };
  enum class End : unsigned char { kNone, kCrLf, kLf, kCr };
  static constexpr std::uint32_t kNone = UINT32_MAX;  // no line, section or entry
  static constexpr std::size_t kNoSlot = SIZE_MAX;

  // An entry of a hash table: a line or section number and the hash of its
  // name, ASCII case left out.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t index;  // kNone: empty
  };
  // A line of the file. Lines are linked in the file's order, so that a line
  // added in the middle keeps every other line where it is. A line as read
  // points into text_; one the program wrote has a text of its own in
  // edits_. A name and a value are found again in the line's text when asked
  // for.
  struct Line {
    std::size_t begin;  // in text_, or the index in edits_ when edited
    std::size_t size;   // without its end
    std::uint32_t next;
    int section;  // the section the line belongs to; -1 before any
    Kind kind;
    End end;
    bool edited;
    bool indexed;  // the first occurrence of its key in its section
  };
  // The keys are found through an open-addressed table of line numbers by a
  // hash of their section and name. The table and the lines share one
  // vector, the table's cells first, so that reading a file takes two blocks
  // of memory, its text and this, and a look-up neither allocates nor copies.
  union Cell {
    Line line;
    Slot keys[4];
  };
  static Line NewLine();
  static constexpr Slot kEmptySlot{0, kNone};
  struct Section {
    std::string name;  // as first written
    std::uint32_t header = kNone;  // its first
    // Where a new key goes: the last line that is not blank in the
    // section's first block.
    std::uint32_t last = kNone;
  };
  // Sections by name: an open-addressed table of their numbers.
  struct Table {
    std::vector<Slot> entries;  // a power of two, at most half full
    std::size_t count = 0;
  };

  std::string_view TextOf(const Line& line) const;
  // The section's or the key's name, trimmed; a key's value, trimmed.
  std::string_view NameOf(const Line& line) const;
  std::string_view ValueOf(const Line& line) const;
  static Kind Classify(std::string_view text);
  // Takes the text (UTF-8) as the file's and splits it into lines.
  void Read(std::string text);
  // Builds the index of sections and keys from the classified lines.
  void Index();
  std::uint32_t FindSection(std::string_view name) const;
  void AddSection(std::uint32_t section);
  Line& At(std::uint32_t line) { return cells_[table_cells_ + line].line; }
  const Line& At(std::uint32_t line) const { return cells_[table_cells_ + line].line; }
  std::size_t LineCount() const { return cells_.size() - table_cells_; }
  std::uint32_t AppendLine(const Line& line);
  Slot& KeySlot(std::size_t slot) { return cells_[slot / 4].keys[slot % 4]; }
  const Slot& KeySlot(std::size_t slot) const { return cells_[slot / 4].keys[slot % 4]; }
  // Empties the key table, with room for the keys expected.
  void ResetKeys(std::size_t expected);
  // The slot of the section's key, or kNoSlot.
  std::size_t FindKeySlot(std::uint32_t section, std::string_view key, std::uint32_t hash) const;
  std::uint32_t FindKey(std::uint32_t section, std::string_view key) const;
  // Indexes the key line unless its key is already there.
  void AddKey(std::uint32_t line);
  // Doubles the key table.
  void Rehash();
  void EraseKeySlot(std::size_t slot);
  // Gives the line a text of its own and classifies it.
  void SetText(std::uint32_t index, std::string text);
  // A new line after the given one (kNone: in a file with no line), ending
  // as it does.
  std::uint32_t InsertAfter(std::uint32_t position, std::string text);
  void Clear();

  std::string text_;                // the text as read, in UTF-8
  std::vector<std::string> edits_;  // the texts of lines written since
  std::vector<Cell> cells_;          // the key table's, then the lines'
  std::size_t table_cells_ = 0;
  std::vector<std::uint32_t> free_;  // lines removed, for the next added
  std::uint32_t first_ = kNone;
  std::uint32_t last_ = kNone;
  std::size_t keys_ = 0;  // indexed: at most half the table
  std::vector<Section> sections_;
  Table section_index_;
  bool utf8_ = false;  // the file held UTF-8 beyond ASCII
};

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so that a crash never leaves half a file. The destination is the one
// ResolveReplaceDestination gives (a link's file; a device, FIFO or folder
// refused and left as it was). False with errno set when it was not replaced.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         FileAccess access = FileAccess::kShared);

}  // namespace platform
