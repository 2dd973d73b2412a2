/*
 * Turns the text of a table number into a 32-bit integer: it trims, unquotes, cuts at the comma,
 * picks the base, checks the characters and converts, and the check only reports, without changing
 * the result.
 */
#include "profiles/servicios_protocolo.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/avisos.h"
#include "core/traductor.h"

namespace {

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EsDigitoBase(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

}  // namespace

int32_t miatoi(const char* fichero, int linea, const char* texto) {
  std::string t = texto != nullptr ? texto : "";
  std::size_t inicio = 0;
  std::size_t fin = t.size();
  while (inicio < fin && EsBlanco(t[inicio])) ++inicio;
  while (fin > inicio && EsBlanco(t[fin - 1])) --fin;
  if (fin - inicio >= 2 && t[inicio] == '"' && t[fin - 1] == '"') {
    ++inicio;
    --fin;
  }
  t = t.substr(inicio, fin - inicio);
  // The quotes are already gone here, so "12,5" in quotes becomes 12,5 and then 12.
  const std::size_t coma = t.find(',');
  if (coma != std::string::npos) t.resize(coma);

  int base = 10;
  std::size_t cifras = 0;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    cifras = 2;
  }
  // The scan starts past the prefix, because 'x' is no digit, and stops at the first bad
  // character, so one text gives at most one message.
  for (std::size_t i = cifras; i < t.size(); ++i) {
    const char c = t[i];
    if (!EsDigitoBase(c, base) && c != '"' && c != '+' && c != '-') {
      MensajeBox(TraduceFormato("En %s,línea %d\nse llama a miatoi() con la cadena %s"), fichero != nullptr ? fichero : "",
                 linea, t.c_str());
      ASERCION_TEXTO(false, "FALSE");
      break;
    }
  }
  // strtoll sets errno on overflow, so the caller's value is put back; 3000000000 then clamps to
  // 2147483647.
  const int errno_antes = errno;
  const long long valor = std::strtoll(t.c_str(), nullptr, base);
  errno = errno_antes;
  return valor > INT32_MAX ? INT32_MAX : valor < INT32_MIN ? INT32_MIN : static_cast<int32_t>(valor);
}
