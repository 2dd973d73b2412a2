#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

namespace platform {
namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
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

mode_t CurrentUmask() {
  // Read from the process's status: umask() itself would change the mask
  // for a moment under the feet of every other thread.
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "Umask:") == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
      break;
    }
  }
  return mask;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, FileAccess access) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." +
                        target.filename().string() + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  // The permissions are set before a byte is written: the file being
  // replaced keeps its own (a private one loses any right of group or
  // others), a new one gets what the umask allows, or the owner's alone.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
    if (access == FileAccess::kPrivate) mode &= ~static_cast<mode_t>(077);
  } else {
    mode = access == FileAccess::kPrivate ? 0600 : (0666 & ~CurrentUmask());
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

IniFile::IniFile(const IniFile& other) : lines_(other.lines_), utf8_(other.utf8_) {
  Index();
}

IniFile& IniFile::operator=(const IniFile& other) {
  if (this != &other) {
    lines_ = other.lines_;
    utf8_ = other.utf8_;
    Index();
  }
  return *this;
}

void IniFile::Classify(Line& line) {
  line.kind = Kind::kOther;
  line.name.clear();
  line.value.clear();
  const std::string_view text = Trim(line.text);
  if (text.empty() || text[0] == ';') return;
  if (text[0] == '[') {
    const std::size_t close = text.find(']');
    line.kind = Kind::kSection;
    line.name = std::string(Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    return;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return;
  line.kind = Kind::kKey;
  line.name = std::string(Trim(text.substr(0, equals)));
  line.value = std::string(Trim(text.substr(equals + 1)));
}

void IniFile::Index() {
  sections_.clear();
  section_index_.clear();
  int current = -1;
  bool first_block = false;
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    Line& line = *it;
    if (line.kind == Kind::kSection) {
      auto [found, added] = section_index_.try_emplace(LowerCase(line.name), sections_.size());
      if (added) sections_.push_back(Section{line.name, it, {}});
      current = static_cast<int>(found->second);
      first_block = added;
      line.section = current;
      continue;
    }
    // A key before any section belongs to none: it is kept, never read.
    if (line.kind == Kind::kKey && current < 0) line.kind = Kind::kOther;
    line.section = current;
    if (current < 0) continue;
    Section& section = sections_[static_cast<std::size_t>(current)];
    if (first_block && !Trim(line.text).empty()) section.last = it;
    if (line.kind == Kind::kKey) section.keys.try_emplace(LowerCase(line.name), it);
  }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  auto it = section_index_.find(LowerCase(name));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  auto it = section_index_.find(LowerCase(name));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Lines::iterator IniFile::InsertAfter(Lines::iterator position, std::string text) {
  Line line;
  line.text = std::move(text);
  line.end = "\r\n";
  if (position != lines_.end()) {
    if (position->end.empty()) position->end = "\r\n";
    line.end = position->end;
    ++position;
  }
  auto inserted = lines_.insert(position, std::move(line));
  Classify(*inserted);
  return inserted;
}

void IniFile::Parse(std::string_view text) {
  lines_.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    Line line;
    if (end == std::string_view::npos) {
      line.text = std::string(text.substr(pos));
      pos = text.size();
    } else {
      line.text = std::string(text.substr(pos, end - pos));
      std::size_t next = end + 1;
      if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
      // Built whole rather than assigned: gcc 12 warns of overlapping copies
      // on a string assigned from a view.
      line.end = std::string(text.substr(end, next - end));
      pos = next;
    }
    Classify(line);
    lines_.push_back(std::move(line));
  }
  Index();
}

bool IniFile::Load(const std::string& path) {
  lines_.clear();
  sections_.clear();
  section_index_.clear();
  utf8_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream stream;
  stream << in.rdbuf();
  if (in.bad()) return false;
  const std::string bytes = stream.str();
  bool ascii = true;
  for (unsigned char c : bytes) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  utf8_ = !ascii && IsValidUtf8(bytes);
  Parse(utf8_ ? bytes : FileTextToUtf8(bytes));
  return true;
}

std::string IniFile::ToText() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line.text;
    text += line.end;
  }
  return text;
}

bool IniFile::Save(const std::string& path, FileAccess access) const {
  std::string text = ToText();
  if (utf8_) return ReplaceFileContents(path, text, access);
  bool lossless = true;
  std::string cp1252 = Utf8ToCp1252(text, &lossless);
  return ReplaceFileContents(path, lossless ? cp1252 : text, access);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  auto it = s->keys.find(LowerCase(key));
  if (it == s->keys.end()) return std::nullopt;
  return it->second->value;
}

void IniFile::Set(std::string_view section_name, std::string_view key_name, std::string_view value_text) {
  const std::string section = OneLine(section_name);
  const std::string key = OneLine(key_name);
  const std::string value = OneLine(value_text);
  Section* s = FindSection(section);
  if (s == nullptr) {
    auto header = InsertAfter(lines_.empty() ? lines_.end() : std::prev(lines_.end()), "[" + section + "]");
    // The name as the file will read it back.
    section_index_.emplace(LowerCase(header->name), sections_.size());
    header->section = static_cast<int>(sections_.size());
    sections_.push_back(Section{header->name, header, {}});
    s = &sections_.back();
  }
  const int index = static_cast<int>(s - sections_.data());
  auto found = s->keys.find(LowerCase(key));
  if (found != s->keys.end()) {
    Line& line = *found->second;
    // The line is written again as Windows writes it: key, '=', value.
    line.text = line.name + "=" + value;
    line.value = std::string(Trim(value));
    return;
  }
  auto added = InsertAfter(s->last, key + "=" + value);
  added->section = index;
  s->last = added;
  if (added->kind == Kind::kKey) s->keys.emplace(LowerCase(added->name), added);
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (s == nullptr) return false;
  const std::string lower = LowerCase(key);
  auto found = s->keys.find(lower);
  if (found == s->keys.end()) return false;
  const Lines::iterator line = found->second;
  const int index = line->section;
  if (s->last == line) s->last = std::prev(line);  // the header at least precedes it
  auto next = std::next(line);
  lines_.erase(line);
  s->keys.erase(found);
  for (; next != lines_.end(); ++next) {
    if (next->kind == Kind::kKey && next->section == index && LowerCase(next->name) == lower) {
      s->keys.emplace(lower, next);
      break;
    }
  }
  return true;
}

bool IniFile::HasSection(std::string_view section) const {
  return FindSection(section) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* s = FindSection(section);
  if (s == nullptr) return keys;
  const int index = static_cast<int>(s - sections_.data());
  for (const auto& line : lines_) {
    if (line.kind != Kind::kKey || line.section != index) continue;
    auto first = s->keys.find(LowerCase(line.name));
    if (first != s->keys.end() && &*first->second == &line) keys.push_back(line.name);
  }
  return keys;
}

}  // namespace platform
