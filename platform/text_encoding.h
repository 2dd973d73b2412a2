#pragma once
// Windows-1252 at the file boundary, UTF-8 inside the program.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view text);
std::string Cp1252ToUtf8(std::string_view text);
// Characters Windows-1252 cannot hold become '?'; *lossless tells whether
// that happened.
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);
// Text read from a Windows text file: kept when it is valid UTF-8 (plain
// ASCII included), otherwise taken as Windows-1252.
std::string FileTextToUtf8(std::string_view bytes);
// The bytes of a Windows text file holding a UTF-8 text, which
// FileTextToUtf8 reads back as that text: Windows-1252, unless it cannot
// hold the text or its bytes would pass for UTF-8 (then UTF-8 as it is).
std::string Utf8ToFileText(std::string_view text);

// Characters of a UTF-8 text (bytes that do not continue a sequence), which
// is also the size of its Windows-1252 form.
std::size_t Utf8Length(std::string_view text);
// Cuts a UTF-8 text to at most max_chars characters, never inside one.
void TruncateUtf8(std::string& text, std::size_t max_chars);
// Cuts a UTF-8 text to at most max_bytes bytes, never inside a character
// (what fits a fixed field of max_bytes + 1 with its terminator).
void TruncateUtf8Bytes(std::string& text, std::size_t max_bytes);

}  // namespace platform
