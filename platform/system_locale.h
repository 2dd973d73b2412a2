#pragma once
// The system's language as Windows numbers languages, in place of
// GetSystemDefaultLangID. It comes from the locale of the messages
// (LC_ALL, else LC_MESSAGES, else LANG).

#include <string>
#include <string_view>

namespace platform {

// The primary language id (the low 10 bits of a Windows LANGID) of a locale
// name such as "es_ES.UTF-8": es 10, en 9, fr 12, pt 22...; "C" and "POSIX"
// are English; 0 (neutral) for an empty or unknown name.
int LanguageIdOfLocale(std::string_view locale);
// The same for the process's locale variables.
int SystemLanguageId();
// The other way: the ISO 639-1 code of a primary language id ("es" for 10,
// "en" for 9); empty for an id of no known language.
std::string LocaleOfLanguageId(int id);

}  // namespace platform
