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
