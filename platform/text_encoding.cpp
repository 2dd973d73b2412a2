/*
 * Converts text between Windows-1252 and UTF-8, and measures and cuts UTF-8 text. Both converters
 * copy ASCII directly and pass other characters to iconv one at a time, so a failure touches a
 * single character. Utf8SequenceLength decides what counts as UTF-8 for validation and for
 * Utf8ToCp1252. The file functions rest on both: reading tests validity first, and writing picks
 * the bytes which that test will read back correctly.
 */
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// Owns one iconv descriptor, closed once, hence no copies. When iconv_open fails the object still
// exists, so callers test ok() before get().
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Writes at most three bytes, so code_point must not exceed 0xFFFF. 0x81 becomes C2 81.
void AppendUtf8(std::string& out, unsigned code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n;
  unsigned min;
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; }
  else return 0;
  if (i + n > text.size()) return 0;
  // Keeps the lead byte's payload: five bits for n = 2, four for 3, three for 4.
  unsigned cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800) and surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
  // One per thread: a descriptor carries conversion state and cannot be used by two threads at
  // once.
  thread_local Converter converter("UTF-8", "WINDOWS-1252");
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    char result[8];
    char* in_ptr = const_cast<char*>(text.data() + i);
    std::size_t in_left = 1;
    char* out_ptr = result;
    std::size_t out_left = sizeof result;
    if (converter.ok() &&
        iconv(converter.get(), &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1)) {
      out.append(result, static_cast<std::size_t>(out_ptr - result));
    } else {
      // The five bytes Windows-1252 leaves undefined map to the C1 controls,
      // as Windows itself maps them.
      if (converter.ok()) iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
      AppendUtf8(out, c);
    }
    ++i;
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
  thread_local Converter converter("WINDOWS-1252", "UTF-8");
  // Cleared only when a '?' is written; invalid bytes copied through do not count as a loss.
  bool all = true;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      // Not UTF-8 at all: the byte is kept as it is.
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The C1 controls come back as the bytes they were read from.
    if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // After C2 the second byte equals the code point: C2 81 is U+0081. Only the five undefined
      // bytes are restored here; the other C1 controls go on to iconv.
      unsigned char b = static_cast<unsigned char>(text[i + 1]);
      if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
        out.push_back(static_cast<char>(b));
        i += n;
        continue;
      }
    }
    char result[4];
    char* in_ptr = const_cast<char*>(text.data() + i);
    std::size_t in_left = n;
    char* out_ptr = result;
    std::size_t out_left = sizeof result;
    if (converter.ok() &&
        iconv(converter.get(), &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
        out_ptr != result) {
      out.append(result, static_cast<std::size_t>(out_ptr - result));
    } else {
      // Puts the descriptor back in its initial state, so the failure does not affect the next
      // character.
      if (converter.ok()) iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
      all = false;
    }
    i += n;
  }
  if (lossless != nullptr) *lossless = all;
  return out;
}

std::string FileTextToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

// "é" is written as E9, which is not valid UTF-8. "Ã©" would be C3 A9, which reads back as "é", so
// it stays in UTF-8. ASCII is the same either way.
std::string Utf8ToFileText(std::string_view text) {
  bool lossless = true;
  std::string cp1252 = Utf8ToCp1252(text, &lossless);
  // "Ø‡" is d8 87 in Windows-1252, which is also one UTF-8 character.
  if (lossless && (cp1252 == text || !IsValidUtf8(cp1252))) return cp1252;
  return std::string(text);
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Cuts where character max_chars + 1 starts: "añb" cut to 2 keeps three bytes, "añ".
void TruncateUtf8(std::string& text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == max_chars) {
      text.resize(i);
      return;
    }
    ++chars;
  }
}

// text[n] is the first byte dropped; while it continues a character, the cut moves back to that
// character's lead. "añb" cut to 2 bytes leaves "a".
void TruncateUtf8Bytes(std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return;
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
}

}  // namespace platform
