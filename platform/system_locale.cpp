#include "platform/system_locale.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

struct Language {
  const char* code;  // ISO 639-1
  int id;            // Windows primary language
};

constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c}, {"he", 0x0d}, {"hu", 0x0e},
    {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14},
    {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1a}, {"sr", 0x1a},
    {"bs", 0x1a}, {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27},
    {"fa", 0x29}, {"vi", 0x2a}, {"eu", 0x2d}, {"mk", 0x2f}, {"hi", 0x39}, {"ms", 0x3e}, {"gl", 0x56},
};

}  // namespace

int LanguageIdOfLocale(std::string_view locale) {
  if (locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") return 0x09;
  // The language is what comes before the territory, the code set and the
  // modifier: "pt_BR.UTF-8@euro" -> "pt".
  std::size_t end = locale.find_first_of("_.@");
  std::string code(locale.substr(0, end));
  for (char& c : code) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const Language& language : kLanguages) {
    if (code == language.code) return language.id;
  }
  return 0;
}

std::string LocaleOfLanguageId(int id) {
  // The first code of the id is its main one ("nb" for Norwegian).
  for (const Language& language : kLanguages) {
    if (language.id == id) return language.code;
  }
  return {};
}

int SystemLanguageId() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return LanguageIdOfLocale(value);
  }
  return LanguageIdOfLocale("C");
}

}  // namespace platform
