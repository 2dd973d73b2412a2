#pragma once
// printf-style formatting into a std::string. Only the program's own formats
// are passed here; texts from files, devices or users go in as "%s" arguments.

#include <cstdarg>
#include <string>

std::string FormatoV(const char* formato, va_list args);
std::string Formato(const char* formato, ...) __attribute__((format(printf, 1, 2)));

// True when two formats take the same conversions in the same order
// ("%-5.2f" and "%f" match; "%%" is not a conversion).
bool MismosEspecificadores(const char* a, const char* b);
