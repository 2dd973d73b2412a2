#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

namespace platform {
namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." +
                        target.filename().string() + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    // Keep the permissions of the file being replaced.
    std::error_code ec;
    auto status = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::exists(status)) {
      std::filesystem::permissions(pattern, status.permissions(), ec);
    } else {
      ::chmod(pattern.c_str(), 0644);
    }
    ok = ::rename(pattern.c_str(), path.c_str()) == 0;
  }
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const auto& section : sections_) {
    if (EqualsIgnoringCase(section.name, name)) return &section;
  }
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (auto& section : sections_) {
    if (EqualsIgnoringCase(section.name, name)) return &section;
  }
  return nullptr;
}

void IniFile::Parse(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = end + 1;
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      current = FindSection(name);
      if (current == nullptr) {
        sections_.push_back(Section{std::string(name), {}});
        current = &sections_.back();
      }
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || current == nullptr) continue;
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    bool seen = false;
    for (const auto& entry : current->entries) {
      if (EqualsIgnoringCase(entry.key, key)) seen = true;
    }
    if (!seen) current->entries.push_back(Entry{std::string(key), std::string(value)});
  }
}

bool IniFile::Load(const std::string& path) {
  sections_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return false;
  Parse(FileTextToUtf8(bytes.str()));
  return true;
}

std::string IniFile::ToText() const {
  std::string text;
  for (const auto& section : sections_) {
    text += "[" + section.name + "]\r\n";
    for (const auto& entry : section.entries) text += entry.key + "=" + entry.value + "\r\n";
  }
  return text;
}

bool IniFile::Save(const std::string& path) const {
  std::string text = ToText();
  bool lossless = true;
  std::string cp1252 = Utf8ToCp1252(text, &lossless);
  return ReplaceFileContents(path, lossless ? cp1252 : text);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const auto& entry : s->entries) {
    if (EqualsIgnoringCase(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

void IniFile::Set(std::string_view section_name, std::string_view key_name, std::string_view value_text) {
  const std::string section = OneLine(section_name);
  const std::string key = OneLine(key_name);
  const std::string value = OneLine(value_text);
  Section* s = FindSection(section);
  if (s == nullptr) {
    sections_.push_back(Section{section, {}});
    s = &sections_.back();
  }
  for (auto& entry : s->entries) {
    if (EqualsIgnoringCase(entry.key, key)) {
      entry.value = value;
      return;
    }
  }
  s->entries.push_back(Entry{key, value});
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (s == nullptr) return false;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
    if (EqualsIgnoringCase(it->key, key)) {
      s->entries.erase(it);
      return true;
    }
  }
  return false;
}

bool IniFile::HasSection(std::string_view section) const {
  return FindSection(section) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section)) {
    for (const auto& entry : s->entries) keys.push_back(entry.key);
  }
  return keys;
}

}  // namespace platform
