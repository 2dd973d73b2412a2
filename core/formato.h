#pragma once
// printf-style formatting into a std::string. Only the program's own formats
// are passed here; texts from files, devices or users go in as "%s" arguments.

#include <cstdarg>
#include <string>
#include <string_view>

std::string FormatoV(const char* formato, va_list args);
std::string Formato(const char* formato, ...) __attribute__((format(printf, 1, 2)));

// True when two formats take the same conversions in the same order
// ("%-5.2f" and "%f" match; "%%" is not a conversion).
bool MismosEspecificadores(const char* a, const char* b);

// A text from a profile, a configuration or a language file shown where the
// program would have printed it with no arguments: a text of one character
// stays as it is, a longer one has each "%%" made "%" and keeps every other
// character ("%d" stays "%d"). The text is never used as a format.
std::string TextoSalida(std::string_view texto);
