/*
 * Reads INI text into a chain of lines, looks up and changes keys by section, and writes the chain
 * back with untouched lines as they were read. Load decodes the bytes and passes them to Read,
 * which splits them into lines and ends in Index, where the section and key tables are built; Get,
 * Set and Remove search those tables. A line finds its text by offset in text_, or by number in
 * edits_ once rewritten. The key table and the lines share cells_, the table in front, so a
 * reference to a line does not outlive a call that may add a cell.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"

namespace platform {
namespace {

// Where a hash starts its search in a table of table_size slots: the table
// need not be a power of two.
std::size_t HomeSlot(std::uint32_t hash, std::size_t table_size) {
  // Scales the hash as a fraction of 2^32, so the result stays below table_size: hash 0x80000000
  // with 12 slots gives slot 6.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * table_size) >> 32);
}

// Names are hashed and compared without regard to ASCII case eight bytes at
// a time, without copying them: the capital letters of a word are put in
// lower case together.
std::uint64_t LowerWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // With the high bits cleared, the sums below stay under 0x100 in each byte, so no carry reaches
  // the next letter.
  const std::uint64_t low = word & ~kHigh;
  // 'A' is 0x41, and 0x41 + 0x3f = 0x80 sets the high bit; '@' reaches 0x7f and does not.
  const std::uint64_t from_a = low + (0x80 - 'A') * kOnes;     // high bit: at least 'A'
  const std::uint64_t past_z = low + (0x80 - 'Z' - 1) * kOnes;  // high bit: beyond 'Z'
  // ~word drops bytes of 0x80 and above, so the bytes of a UTF-8 sequence are left as they are.
  const std::uint64_t upper = from_a & ~past_z & ~word & kHigh;
  // The mark 0x80 moved down two bits is 0x20, the difference between 'A' and 'a'.
  return word | (upper >> 2);
}

// A text shorter than a word, as a word.
std::uint64_t ShortWord(const char* p, std::size_t n) {
  // The bytes beyond the text stay zero, so a short text alone does not tell its length: the
  // callers compare or mix in the size themselves.
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return word;
}

// Needs eight readable bytes at p. The copy through memcpy allows any alignment, which the
// overlapping last word depends on.
std::uint64_t Word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Names that EqualsIgnoringCase calls equal must get the same hash, so both read a text in the
// same words: a change to one needs the same change in the other. The seed keeps section names and
// the keys of different sections apart.
std::uint32_t HashIgnoringCase(std::string_view text, std::uint64_t seed) {
  constexpr std::uint64_t kMix = 0xff51afd7ed558ccdull;
  std::uint64_t h = seed ^ (text.size() * 0x9e3779b97f4a7c15ull);
  const auto add = [&](std::uint64_t word) {
    h = (h ^ LowerWord(word)) * kMix;
    h ^= h >> 29;
  };
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    add(ShortWord(p, n));
  } else {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) add(Word(p + i));
    // For 11 bytes the words start at 0 and 3: the tail is covered without reading past the end or
    // padding it.
    if (i < n) add(Word(p + n - 8));  // the last word again, overlapping
  }
  h ^= h >> 33;
  h *= kMix;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

constexpr std::uint64_t kSectionSeed = 0x5345434349304e00ull;

// One table holds the keys of every section, so the section number goes into the hash: the same
// key name in two sections starts its search from different seeds.
std::uint64_t KeySeed(std::uint32_t section) {
  return (static_cast<std::uint64_t>(section) + 1) * 0xbf58476d1ce4e5b9ull;
}

bool IsAscii(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 32; p += 32, left -= 32) {
    // Four words are joined by OR and tested once; a single byte with its high bit set is enough
    // to fail the block. The loop after this one takes the last 0 to 31 bytes.
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) return false;
  }
  for (; left > 0; ++p, --left) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

// A line break inside a key or value would start a new line of the file.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

// For a private file only the owner's bits are left and the umask is not consulted: 0666 becomes
// 0600. Otherwise the umask applies, as for an ordinary creation: 0666 under umask 022 becomes
// 0644.
mode_t NewFileMode(FileAccess access, mode_t requested) {
  requested &= 07777;
  return access == FileAccess::kPrivate ? requested & 0700 : requested & ~CurrentUmask();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  // The sizes are equal here, so the zero padding cannot make a shorter text match a longer one.
  if (n < 8) return LowerWord(ShortWord(a.data(), n)) == LowerWord(ShortWord(b.data(), n));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (LowerWord(Word(a.data() + i)) != LowerWord(Word(b.data() + i))) return false;
  }
  // As in the hash, a tail is compared through the last eight bytes, some of them for the second
  // time.
  return i == n || LowerWord(Word(a.data() + n - 8)) == LowerWord(Word(b.data() + n - 8));
}

// Sets the mode of the copy before it takes the file's place. `allowed` can only take bits away,
// and when it takes none from a file that is not private there is nothing to look up.
bool ApplyAccess(const ReplacingWrite& copy, FileAccess access, mode_t requested, mode_t allowed) {
  if (access != FileAccess::kPrivate && (allowed & 07777) == 07777) return true;
  struct stat st {};
  if (::fstat(copy.fd(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (access == FileAccess::kPrivate) {
    // A private file that replaces another keeps that file's owner bits and loses those of group
    // and others (0644 becomes 0600); a new one starts from `requested`.
    mode = copy.Replaces() ? (mode & ~static_cast<mode_t>(077)) : NewFileMode(access, requested);
  }
  mode &= allowed;
  // The mode is already right, so no fchmod is made that could fail for nothing.
  if (access != FileAccess::kPrivate && mode == (st.st_mode & 07777)) return true;
  return ::fchmod(copy.fd(), mode) == 0;
}

// Replaces the file's contents through a copy, false with errno set when a step of the copy fails.
// A file that is not private takes the plain path.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, FileAccess access) {
  if (access != FileAccess::kPrivate) return ReplaceWholeFile(path, bytes);
  ReplacingWrite copy;
  int error = 0;
  const int fd = copy.Open(path, &error);
  if (fd < 0) {
    errno = error;
    return false;
  }
  // Comes before Write: the private bytes must not stand in a copy that others may still open.
  if (!ApplyAccess(copy, access)) return false;
  if (!copy.Write(bytes, &error) || !copy.Commit(&error)) {
    errno = error;
    return false;
  }
  return true;
}

namespace {

// Must equal IniFile::kNone, since FindSection returns kNone for a missing name; the static_assert
// in the move assignment holds the two together.
constexpr std::uint32_t kFree = UINT32_MAX;  // an empty slot, as IniFile::kNone
constexpr std::size_t kNoSlot = SIZE_MAX;

// The section table is probed linearly from the slot the hash names.
template <class Table>
void ResetTable(Table& table, std::size_t expected) {
  // The size stays a power of two, since the probes wrap with a mask, and at least twice
  // `expected`: 5 names get 16 slots.
  std::size_t size = 8;
  while (size < expected * 2) size *= 2;
  table.entries.assign(size, {0, kFree});
  table.count = 0;
}

// Returns the slot whose hash and name both match, or kNoSlot. The search ends at a free slot, and
// InsertSlot leaves at least half of them free, so it cannot circle forever.
template <class Table, class Matches>
std::size_t FindSlot(const Table& table, std::uint32_t hash, Matches matches) {
  if (table.entries.empty()) return kNoSlot;
  const std::size_t mask = table.entries.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const auto& slot = table.entries[i];
    if (slot.index == kFree) return kNoSlot;
    if (slot.hash == hash && matches(slot.index)) return i;
  }
}

// Does not look for an equal entry first: the caller must know that the name is new.
template <class Table>
void InsertSlot(Table& table, std::uint32_t hash, std::uint32_t index) {
  // Grows before the table is more than half full: a fifth entry in 8 slots makes 10 > 8, and the
  // table is rebuilt with 16. The stored hashes serve again, so no name is read.
  if ((table.count + 1) * 2 > table.entries.size()) {
    auto old = std::move(table.entries);
    ResetTable(table, old.empty() ? 4 : old.size());
    for (const auto& slot : old) {
      if (slot.index != kFree) InsertSlot(table, slot.hash, slot.index);
    }
  }
  const std::size_t mask = table.entries.size() - 1;
  std::size_t i = hash & mask;
  while (table.entries[i].index != kFree) i = (i + 1) & mask;
  table.entries[i].hash = hash;
  table.entries[i].index = index;
  ++table.count;
}

}  // namespace

IniFile::IniFile(const IniFile& other) {
  *this = other;
}

// Copies the lines and texts but not the sections, which Index builds again along with the key
// table. Offsets and numbers instead of pointers keep the copied lines valid.
IniFile& IniFile::operator=(const IniFile& other) {
  if (this != &other) {
    text_ = other.text_;
    edits_ = other.edits_;
    cells_ = other.cells_;
    table_cells_ = other.table_cells_;
    free_ = other.free_;
    first_ = other.first_;
    last_ = other.last_;
    keys_ = other.keys_;
    utf8_ = other.utf8_;
    Index();
  }
  return *this;
}

IniFile::IniFile(IniFile&& other) noexcept {
  *this = std::move(other);
}

IniFile& IniFile::operator=(IniFile&& other) noexcept {
  static_assert(kNone == kFree);
  if (this != &other) {
    text_ = std::move(other.text_);
    edits_ = std::move(other.edits_);
    cells_ = std::move(other.cells_);
    table_cells_ = other.table_cells_;
    free_ = std::move(other.free_);
    first_ = other.first_;
    last_ = other.last_;
    keys_ = other.keys_;
    sections_ = std::move(other.sections_);
    section_index_ = std::move(other.section_index_);
    utf8_ = other.utf8_;
    // The counters and line numbers were copied, not moved: without this the source would still
    // claim a table and lines that its cells_ no longer holds.
    other.Clear();
  }
  return *this;
}

void IniFile::Clear() {
  text_.clear();
  edits_.clear();
  cells_.clear();
  table_cells_ = 0;
  free_.clear();
  first_ = kNone;
  last_ = kNone;
  keys_ = 0;
  sections_.clear();
  section_index_ = Table{};
  utf8_ = false;
}

// `begin` means two things: an offset into text_ for a line as read, a number in edits_ for a
// rewritten one. The view lasts until the text it points into is changed or moved, so copy it
// before calling SetText.
std::string_view IniFile::TextOf(const Line& line) const {
  return {line.edited ? edits_[line.begin].data() : text_.data() + line.begin, line.size};
}

std::string_view IniFile::NameOf(const Line& line) const {
  const std::string_view text = Trim(TextOf(line));
  if (line.kind == Kind::kSection) {
    // "[ Main ] x" gives "Main". Without a closing bracket the rest of the line is the name.
    const std::size_t close = text.find(']');
    return Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  if (line.kind == Kind::kKey) return Trim(text.substr(0, text.find('=')));
  return {};
}

// For key lines only. The first '=' divides, so "a = b=c" has the value "b=c".
std::string_view IniFile::ValueOf(const Line& line) const {
  const std::string_view text = Trim(TextOf(line));
  return Trim(text.substr(text.find('=') + 1));
}

// The first character is judged before '=' is looked for, so "[a=b" is a section and ";a=b" a
// comment line.
IniFile::Kind IniFile::Classify(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return Kind::kBlank;
  if (trimmed[0] == ';') return Kind::kOther;
  if (trimmed[0] == '[') return Kind::kSection;
  return trimmed.find('=') == std::string_view::npos ? Kind::kOther : Kind::kKey;
}

IniFile::Line IniFile::NewLine() {
  return Line{0, 0, kNone, -1, Kind::kOther, End::kNone, false, false};
}

// Gives the line its number but does not link it: the caller sets `next`, first_ and last_.
// Numbers count from the end of the key table, not from the start of cells_.
std::uint32_t IniFile::AppendLine(const Line& line) {
  cells_.emplace_back();
  cells_.back().line = line;
  return static_cast<std::uint32_t>(LineCount() - 1);
}

// Takes the whole text, replacing what was held. "a\r\nb" becomes the line "a" ending in kCrLf and
// the line "b" ending in kNone; a break at the very end starts no further line.
void IniFile::Read(std::string text) {
  const bool utf8 = utf8_;  // a text parsed is written back as the file was
  Clear();
  utf8_ = utf8;
  text_ = std::move(text);
  const char* data = text_.data();
  const std::size_t size = text_.size();
  // Room for the key table and every line at once, counted by their line
  // feeds.
  std::size_t feeds = 0;
  for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - data)))) != nullptr;
       ++p) {
    ++feeds;
  }
  // Done while there are no lines yet, so the table can grow in front without moving any. It must
  // also precede the reserve, which counts its cells.
  ResetKeys(feeds + 1);
  cells_.reserve(table_cells_ + feeds + 1);
  std::size_t pos = 0;
  std::uint32_t previous = kNone;
  while (pos < size) {
    Line line = NewLine();
    line.begin = pos;
    std::size_t end = pos;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    line.size = end - pos;
    if (end == size) {
      pos = size;
    } else if (data[end] == '\n') {
      line.end = End::kLf;
      pos = end + 1;
    } else if (end + 1 < size && data[end + 1] == '\n') {
      line.end = End::kCrLf;
      pos = end + 2;
    } else {
      // A carriage return by itself ends a line too. Such lines were not in the count of feeds, so
      // Index checks the table's room again.
      line.end = End::kCr;
      pos = end + 1;
    }
    line.kind = Classify(std::string_view(data + line.begin, line.size));
    const std::uint32_t index = AppendLine(line);
    if (previous == kNone) {
      first_ = index;
    } else {
      At(previous).next = index;
    }
    previous = index;
  }
  last_ = previous;
  Index();
}

// Walks the chain once and gives each line its section, filling both tables. A repeated header
// joins the section of the first: in "[A] x=1 [B] y=2 [a] z=3", one item to a line, z belongs to
// A.
void IniFile::Index() {
  sections_.clear();
  ResetTable(section_index_, 0);
  // A cell has four slots, filled at most by half, so it has room for two keys. The table is
  // emptied if it holds any, or enlarged if every line could not be a key in it; so no AddKey
  // below has to grow it.
  if (keys_ != 0 || table_cells_ * 2 < LineCount() - free_.size()) ResetKeys(LineCount() - free_.size());
  int current = -1;
  bool first_block = false;
  for (std::uint32_t i = first_; i != kNone; i = At(i).next) {
    Line& line = At(i);
    line.indexed = false;
    if (line.kind == Kind::kSection) {
      std::uint32_t found = FindSection(NameOf(line));
      first_block = found == kNone;
      if (first_block) {
        found = static_cast<std::uint32_t>(sections_.size());
        sections_.push_back(Section{std::string(NameOf(line)), i, i});
        AddSection(found);
      }
      current = static_cast<int>(found);
      line.section = current;
      continue;
    }
    // A key before any section belongs to none: it is kept, never read.
    if (line.kind == Kind::kKey && current < 0) line.kind = Kind::kOther;
    line.section = current;
    if (current < 0) continue;
    // `last` is where Set adds a key. It stays in the section's first block and passes over blank
    // lines, so a new key lands above the gap before the next header.
    if (first_block && line.kind != Kind::kBlank) sections_[static_cast<std::size_t>(current)].last = i;
    if (line.kind == Kind::kKey) AddKey(i);
  }
}

std::uint32_t IniFile::FindSection(std::string_view name) const {
  const std::size_t slot = FindSlot(section_index_, HashIgnoringCase(name, kSectionSeed),
                                    [&](std::uint32_t s) { return EqualsIgnoringCase(sections_[s].name, name); });
  return slot == kNoSlot ? kNone : section_index_.entries[slot].index;
}

void IniFile::AddSection(std::uint32_t section) {
  InsertSlot(section_index_, HashIgnoringCase(sections_[section].name, kSectionSeed), section);
}

// Returns the slot, not the line, because Remove has to change the slot itself. The hash must come
// from this key and KeySeed(section).
std::size_t IniFile::FindKeySlot(std::uint32_t section, std::string_view key, std::uint32_t hash) const {
  if (table_cells_ == 0) return kNoSlot;
  const std::size_t table_size = table_cells_ * 4;
  for (std::size_t i = HomeSlot(hash, table_size);; i = i + 1 == table_size ? 0 : i + 1) {
    const Slot& slot = KeySlot(i);
    if (slot.index == kNone) return kNoSlot;
    if (slot.hash != hash) continue;
    const Line& line = At(slot.index);
    // Equal hashes do not prove equal keys, so the section and the name are compared too.
    if (line.section == static_cast<int>(section) && EqualsIgnoringCase(NameOf(line), key)) return i;
  }
}

std::uint32_t IniFile::FindKey(std::uint32_t section, std::string_view key) const {
  const std::size_t slot = FindKeySlot(section, key, HashIgnoringCase(key, KeySeed(section)));
  return slot == kNoSlot ? kNone : KeySlot(slot).index;
}

void IniFile::AddKey(std::uint32_t index) {
  const auto section = static_cast<std::uint32_t>(At(index).section);
  const std::string_view name = NameOf(At(index));
  const std::uint32_t hash = HashIgnoringCase(name, KeySeed(section));
  // The first occurrence of a key is the one that counts; a repeated one stays in the chain with
  // `indexed` false.
  if (FindKeySlot(section, name, hash) != kNoSlot) return;
  // Has to happen before the slot is chosen, as a rebuilt table has other home slots. With 4
  // slots, the third key makes 6 > 4 and the table grows to 8.
  if ((keys_ + 1) * 2 > table_cells_ * 4) Rehash();
  const std::size_t table_size = table_cells_ * 4;
  std::size_t i = HomeSlot(hash, table_size);
  while (KeySlot(i).index != kNone) i = i + 1 == table_size ? 0 : i + 1;
  KeySlot(i) = Slot{hash, index};
  At(index).indexed = true;
  ++keys_;
}

// Empties the table and makes room for `expected` keys: 5 keys need (10 + 3) / 4 = 3 cells, 12
// slots. It does not shrink a table, and growing one moves the lines in memory.
void IniFile::ResetKeys(std::size_t expected) {
  // Twice as many slots as keys, four to a cell.
  const std::size_t cells = std::max<std::size_t>(1, (expected * 2 + 3) / 4);
  // A larger table goes in front of the lines, whose numbers stay.
  if (cells > table_cells_) {
    cells_.insert(cells_.begin(), cells - table_cells_, Cell{});
    table_cells_ = cells;
  }
  for (std::size_t i = 0; i < table_cells_; ++i) {
    for (Slot& slot : cells_[i].keys) slot = kEmptySlot;
  }
  keys_ = 0;
}

void IniFile::Rehash() {
  std::vector<Slot> entries;
  // The entries are set aside first, because ResetKeys wipes the slots.
  entries.reserve(keys_);
  for (std::size_t i = 0; i < table_cells_ * 4; ++i) {
    if (KeySlot(i).index != kNone) entries.push_back(KeySlot(i));
  }
  // Asking for as many keys as there are slots now doubles the table.
  ResetKeys(std::max(keys_ + 1, table_cells_ * 4));
  const std::size_t table_size = table_cells_ * 4;
  for (const Slot& entry : entries) {
    std::size_t i = HomeSlot(entry.hash, table_size);
    while (KeySlot(i).index != kNone) i = i + 1 == table_size ? 0 : i + 1;
    KeySlot(i) = entry;
  }
  keys_ = entries.size();
}

// Empties the slot and moves back the entries after it that would no longer
// be found past the gap.
void IniFile::EraseKeySlot(std::size_t slot) {
  const std::size_t table_size = table_cells_ * 4;
  const auto after = [table_size](std::size_t i) { return i + 1 == table_size ? 0 : i + 1; };
  const auto distance = [table_size](std::size_t from, std::size_t to) {
    return to >= from ? to - from : to + table_size - from;
  };
  std::size_t gap = slot;
  for (std::size_t i = after(gap); KeySlot(i).index != kNone; i = after(i)) {
    // An entry moves only if its home is at or before the gap. With the gap at 3 and an entry at
    // 4, home 3 gives 1 >= 1 and it moves; home 4 gives 0 and it stays, as a search for it never
    // crosses the gap.
    if (distance(HomeSlot(KeySlot(i).hash, table_size), i) >= distance(gap, i)) {
      KeySlot(gap) = KeySlot(i);
      gap = i;
    }
  }
  KeySlot(gap) = kEmptySlot;
  --keys_;
}

// Gives the line a new text of its own; its bytes in text_ stay there unused. The kind is judged
// afresh, but the link, section and key slot are the caller's concern.
void IniFile::SetText(std::uint32_t index, std::string text) {
  Line& line = At(index);
  if (line.edited) {
    edits_[line.begin] = std::move(text);
  } else {
    line.begin = edits_.size();
    edits_.push_back(std::move(text));
    line.edited = true;
  }
  const std::string& stored = edits_[line.begin];
  line.size = stored.size();
  line.kind = Classify(stored);
}

// Links a new line after `position` and returns its number. kNone is for an empty chain only,
// since it makes the new line both first and last. The section and the key table are left to the
// caller.
std::uint32_t IniFile::InsertAfter(std::uint32_t position, std::string text) {
  std::uint32_t index;
  if (free_.empty()) {
    index = AppendLine(NewLine());
  } else {
    // A removed line's place, and its text's.
    index = free_.back();
    free_.pop_back();
  }
  SetText(index, std::move(text));
  // Taken only now: AppendLine may have moved the cells.
  Line& line = At(index);
  line.section = -1;
  line.indexed = false;
  line.end = End::kCrLf;
  if (position == kNone) {
    // At the end of a file with no line yet.
    line.next = kNone;
    first_ = index;
    last_ = index;
    return index;
  }
  Line& before = At(position);
  // A last line without a break gets one, or the new text would run on in the same line. Otherwise
  // the new line copies the break before it, so a file with plain line feeds keeps them.
  if (before.end == End::kNone) before.end = End::kCrLf;
  line.end = before.end;
  line.next = before.next;
  before.next = index;
  if (line.next == kNone) last_ = index;
  return index;
}

void IniFile::Parse(std::string_view text) {
  Read(std::string(text));
}

// Clears first, so a failed load leaves the object empty rather than with the previous file's
// lines.
bool IniFile::Load(const std::string& path) {
  Clear();
  // Only a regular file: a FIFO or a device at its name is never waited on.
  std::string bytes;
  if (!ReadRegularFile(path, &bytes, nullptr)) return false;
  ParseFileBytes(std::move(bytes));
  return true;
}

void IniFile::ParseFileBytes(std::string bytes) {
  const bool ascii = IsAscii(bytes);
  // Set before Read, which carries it over its own Clear. Pure ASCII leaves it false, so a
  // non-ASCII value added later is converted on saving.
  utf8_ = !ascii && IsValidUtf8(bytes);
  Read(ascii || utf8_ ? std::move(bytes) : FileTextToUtf8(bytes));
}

std::string IniFile::ToText() const {
  // Indexed by the value of End, so the order here must follow that enum.
  static constexpr std::string_view kEnds[] = {"", "\r\n", "\n", "\r"};
  std::size_t size = 0;
  for (std::uint32_t i = first_; i != kNone; i = At(i).next) {
    size += At(i).size + kEnds[static_cast<unsigned>(At(i).end)].size();
  }
  std::string text;
  text.reserve(size);
  for (std::uint32_t i = first_; i != kNone; i = At(i).next) {
    // Removed lines are no longer in the chain and so are not written, though their cells remain.
    text += TextOf(At(i));
    text += kEnds[static_cast<unsigned>(At(i).end)];
  }
  return text;
}

bool IniFile::Save(const std::string& path, FileAccess access) const {
  const std::string text = ToText();
  return ReplaceFileContents(path, utf8_ ? text : Utf8ToFileText(text), access);
}

// An empty value ("key=") gives an empty string; nullopt means that the section or the key is
// missing.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const std::uint32_t s = FindSection(section);
  if (s == kNone) return std::nullopt;
  const std::uint32_t line = FindKey(s, key);
  if (line == kNone) return std::nullopt;
  return std::string(ValueOf(At(line)));
}

// Rewrites the key's line, or adds one at the end of the section's first block, or first adds the
// section at the end of the file. Only memory changes until Save.
void IniFile::Set(std::string_view section_name, std::string_view key_name, std::string_view value_text) {
  const std::string section = OneLine(section_name);
  const std::string key = OneLine(key_name);
  const std::string value = OneLine(value_text);
  std::uint32_t s = FindSection(section);
  if (s == kNone) {
    const std::uint32_t header = InsertAfter(last_, "[" + section + "]");
    s = static_cast<std::uint32_t>(sections_.size());
    At(header).section = static_cast<int>(s);
    // The name as the file will read it back.
    std::string name(NameOf(At(header)));
    const bool known = FindSection(name) != kNone;
    sections_.push_back(Section{std::move(name), header, header});
    if (!known) AddSection(s);
  }
  const std::uint32_t found = FindKey(s, key);
  if (found != kNone) {
    // The line is written again as Windows writes it: key, '=', value.
    SetText(found, std::string(NameOf(At(found))) + "=" + value);
    return;
  }
  const std::uint32_t added = InsertAfter(sections_[s].last, key + "=" + value);
  // AddKey reads the section from the line, so it is set first.
  At(added).section = static_cast<int>(s);
  sections_[s].last = added;
  // The text decides what the line is: a key name that begins with ';' makes a comment line, which
  // is not indexed.
  if (At(added).kind == Kind::kKey) AddKey(added);
}

// Unlinks the line that Get reads and leaves its cell for InsertAfter to use again. False when the
// section or key is not there.
bool IniFile::Remove(std::string_view section, std::string_view key) {
  const std::uint32_t s = FindSection(section);
  if (s == kNone) return false;
  const std::size_t slot = FindKeySlot(s, key, HashIgnoringCase(key, KeySeed(s)));
  if (slot == kNoSlot) return false;
  const std::uint32_t index = KeySlot(slot).index;
  // The line before it, found from the section's first header, which
  // precedes every line of the section.
  std::uint32_t before = sections_[s].header;
  while (At(before).next != index) before = At(before).next;
  if (sections_[s].last == index) sections_[s].last = before;
  const std::uint32_t next = At(index).next;
  At(before).next = next;
  if (next == kNone) last_ = before;
  Line& line = At(index);
  // Frees the text but keeps its place in edits_, which SetText fills when the cell is used again.
  if (line.edited) edits_[line.begin] = std::string();
  line.kind = Kind::kOther;
  line.indexed = false;
  free_.push_back(index);
  // A repeated key now reads its next occurrence.
  for (std::uint32_t i = next; i != kNone; i = At(i).next) {
    Line& other = At(i);
    if (other.kind == Kind::kKey && other.section == static_cast<int>(s) && EqualsIgnoringCase(NameOf(other), key)) {
      other.indexed = true;
      // The hash ignores case and the section is the same, so the slot already fits the later
      // line: after removing "x=1", a following "X=2" is read, and keys_ does not change.
      KeySlot(slot).index = i;
      return true;
    }
  }
  EraseKeySlot(slot);
  return true;
}

bool IniFile::HasSection(std::string_view section) const {
  return FindSection(section) != kNone;
}

// Counts from 1 along the chain as it now stands; 0 means none. A key before the first header
// counts as stray too, since Index made it kOther, while lines that begin with ';' or '#' are
// passed over.
std::size_t IniFile::FirstStrayLine() const {
  std::size_t number = 0;
  for (std::uint32_t i = first_; i != kNone; i = At(i).next) {
    ++number;
    if (At(i).kind != Kind::kOther) continue;
    const std::string_view text = Trim(TextOf(At(i)));
    if (text.empty() || (text.front() != ';' && text.front() != '#')) return number;
  }
  return 0;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

// Goes through the whole chain, because a repeated header may put more of the section's keys
// further down. The names come in file order, spelled as in their lines.
std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::uint32_t s = FindSection(section);
  if (s == kNone) return keys;
  // The first occurrence of each, the one indexed.
  for (std::uint32_t i = first_; i != kNone; i = At(i).next) {
    const Line& line = At(i);
    if (line.indexed && line.section == static_cast<int>(s)) keys.emplace_back(NameOf(line));
  }
  return keys;
}

}  // namespace platform
