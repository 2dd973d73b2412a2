#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

TEST(TextEncoding, Utf8Validity) {
  struct Caso {
    std::string texto;
    bool valido;
  };
  const Caso casos[] = {
      {"ascii", true},
      {"Aserci\xC3\xB3n", true},
      {"Aserci\xF3n", false},           // Windows-1252 ó
      {"\xE2\x82\xAC", true},           // €
      {"\xE2\x82", false},              // truncated
      {"\xC0\xAF", false},              // overlong
      {"\xED\xA0\x80", false},          // surrogate
      {"\xF4\x90\x80\x80", false},      // beyond U+10FFFF
      {std::string("a\0b", 3), true},
  };
  for (const Caso& c : casos) EXPECT_EQ(platform::IsValidUtf8(c.texto), c.valido) << c.texto;
}

TEST(TextEncoding, Cp1252RoundTrip) {
  const std::string cp1252 = "Aserci\xF3n \x80 \xD1" "and\xFA \x93x\x94";
  const std::string utf8 = "Aserci\xC3\xB3n \xE2\x82\xAC \xC3\x91" "and\xC3\xBA \xE2\x80\x9Cx\xE2\x80\x9D";
  EXPECT_EQ(platform::Cp1252ToUtf8(cp1252), utf8);
  bool sin_perdida = false;
  EXPECT_EQ(platform::Utf8ToCp1252(utf8, &sin_perdida), cp1252);
  EXPECT_TRUE(sin_perdida);
}

TEST(TextEncoding, UndefinedBytesSurviveTheRoundTrip) {
  const std::string raros = "\x81\x8D\x8F\x90\x9D";
  std::string utf8 = platform::Cp1252ToUtf8(raros);
  EXPECT_TRUE(platform::IsValidUtf8(utf8));
  EXPECT_EQ(platform::Utf8ToCp1252(utf8), raros);
}

TEST(TextEncoding, UnmappableCharactersBecomeQuestionMarks) {
  bool sin_perdida = true;
  EXPECT_EQ(platform::Utf8ToCp1252("a\xE4\xB8\xAD" "b", &sin_perdida), "a?b");  // a CJK character
  EXPECT_FALSE(sin_perdida);
}

TEST(TextEncoding, FileTextIsTakenAsUtf8WhenItIsValid) {
  EXPECT_EQ(platform::FileTextToUtf8("Aserci\xC3\xB3n"), "Aserci\xC3\xB3n");
  EXPECT_EQ(platform::FileTextToUtf8("Aserci\xF3n"), "Aserci\xC3\xB3n");
  EXPECT_EQ(platform::FileTextToUtf8(""), "");
}

// What is written as a Windows text file reads back as the same text.
TEST(TextEncoding, FileTextWrittenReadsBackTheSame) {
  struct Caso {
    std::string texto;
    std::string bytes;
  };
  const Caso casos[] = {
      {"", ""},
      {"ascii, 7", "ascii, 7"},
      {"Aserci\xC3\xB3n", "Aserci\xF3n"},  // ó: Windows-1252, which is not UTF-8
      {"\xE2\x82\xAC 5", "\x80 5"},
      // Ø‡ÑŒbs: in Windows-1252 d8 87 d1 8c 62 73, two other letters in UTF-8
      {"\xC3\x98\xE2\x80\xA1\xC3\x91\xC5\x92" "bs", "\xC3\x98\xE2\x80\xA1\xC3\x91\xC5\x92" "bs"},
      {"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},  // Ã© would read as é
      // The file is read whole: beside ó, which is no UTF-8, Ã© is safe.
      {"\xC3\xB3 \xC3\x83\xC2\xA9", "\xF3 \xC3\xA9"},
      {"a\xE4\xB8\xAD" "b", "a\xE4\xB8\xAD" "b"},  // beyond Windows-1252
  };
  for (const Caso& c : casos) {
    const std::string bytes = platform::Utf8ToFileText(c.texto);
    EXPECT_EQ(bytes, c.bytes) << c.texto;
    EXPECT_EQ(platform::FileTextToUtf8(bytes), c.texto) << c.texto;
  }
}

TEST(TextEncoding, ByteCutNeverSplitsACharacter) {
  struct Caso {
    std::string texto;
    std::size_t bytes;
    std::string esperado;
  };
  const Caso casos[] = {
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"a\xC3\xB3", 2, "a"},              // the two bytes of ó do not fit
      {"a\xC3\xB3", 3, "a\xC3\xB3"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"abc", 0, ""},
  };
  for (const Caso& c : casos) {
    std::string t = c.texto;
    platform::TruncateUtf8Bytes(t, c.bytes);
    EXPECT_EQ(t, c.esperado) << c.texto << " / " << c.bytes;
  }
}

}  // namespace
