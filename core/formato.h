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

// A text from a profile, configuration or language file shown the way the
// printf formatter shows a format with no arguments, without ever being used
// as one: a single character stays as it is; in a longer text "%%" becomes
// "%" and everything else is kept ("%d" stays "%d").
std::string TextoDeSalida(std::string_view texto);

// A reason of several lines as one line of a result file: each line break
// becomes ": ".
std::string EnUnaLinea(std::string texto);
