/*
 * Turns printf formats into strings, compares the arguments that two formats take, and tidies
 * plain texts for display. FormatoV does the formatting and Formato is its variadic front.
 * MismosEspecificadores reduces both formats to lists through Conversiones and compares the lists.
 * The last two functions work on plain text and do no formatting.
 */
#include "core/formato.h"

#include <cstdio>
#include <cstring>
#include <vector>

std::string FormatoV(const char* formato, va_list args) {
  if (formato == nullptr) return std::string();
  char pequenio[512];
  va_list copia;
  va_copy(copia, args);
  // The first pass uses a copy, since a va_list that vsnprintf has read cannot be read again. n is
  // the full length needed without the terminator, so up to 511 characters fit here and longer
  // texts take a second pass over args.
  int n = std::vsnprintf(pequenio, sizeof pequenio, formato, copia);
  va_end(copia);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof pequenio) return std::string(pequenio, static_cast<size_t>(n));
  std::string resultado(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(resultado.data(), resultado.size(), formato, args);
  resultado.resize(static_cast<size_t>(n));
  return resultado;
}

std::string Formato(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string resultado = FormatoV(formato, args);
  va_end(args);
  return resultado;
}

namespace {

// The conversions of a format, each reduced to its length modifier and
// conversion letter; '*' widths and precisions count as int arguments.
std::vector<std::string> Conversiones(const char* f) {
  // "%-5.2f" becomes "f", "%*d" becomes "*" and "d", and "%ld" becomes "ld", so it does not match
  // "%d".
  std::vector<std::string> lista;
  if (f == nullptr) return lista;
  for (const char* p = f; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (*p == '\0') {
      lista.push_back("%");  // a lone '%' at the end never matches a real format
      break;
    }
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    if (*p == '*') { lista.push_back("*"); ++p; }
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      if (*p == '*') { lista.push_back("*"); ++p; }
      while (*p >= '0' && *p <= '9') ++p;
    }
    std::string conv;
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) conv.push_back(*p++);
    // Stopping here keeps the loop's ++p from stepping past the terminator.
    if (*p == '\0') {
      lista.push_back("%");
      break;
    }
    char c = *p;
    // Conversions that read the same argument type are interchangeable.
    if (std::strchr("di", c) != nullptr) c = 'd';
    else if (std::strchr("ouxX", c) != nullptr) c = 'u';
    else if (std::strchr("eEfFgGaA", c) != nullptr) c = 'f';
    conv.push_back(c);
    lista.push_back(conv);
  }
  return lista;
}

}  // namespace

bool MismosEspecificadores(const char* a, const char* b) {
  std::vector<std::string> ca = Conversiones(a);
  std::vector<std::string> cb = Conversiones(b);
  if (ca != cb) return false;
  for (const std::string& c : ca) {
    // An unfinished conversion fails even when both formats have it, and so does %n, which writes
    // through its argument.
    if (c == "%" || c.back() == 'n') return false;
  }
  return true;
}

std::string TextoDeSalida(std::string_view texto) {
  if (texto.size() <= 1) return std::string(texto);
  std::string resultado;
  resultado.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    resultado += texto[i];
    // Skipping the second sign handles them in pairs: "%%%" becomes "%%".
    if (texto[i] == '%' && i + 1 < texto.size() && texto[i + 1] == '%') ++i;
  }
  return resultado;
}

std::string EnUnaLinea(std::string texto) {
  // The search can resume at p, as the inserted text holds no line break.
  for (std::size_t p = texto.find('\n'); p != std::string::npos; p = texto.find('\n', p)) texto.replace(p, 1, ": ");
  return texto;
}
