#include "core/validadores.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/avisos.h"
#include "core/traductor.h"

namespace {

bool EsBlancoTexto(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EsDigito(char c) {
  return c >= '0' && c <= '9';
}

bool EsDigitoHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int32_t Satura32(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The texts this program reads carry a point whatever the user's locale.
locale_t LocaleC() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

bool CogeEntero(const char* texto, int32_t& resultado, int32_t minimo, int32_t maximo, int32_t /*paso*/,
                bool aviso) {
  if (texto == nullptr) texto = "";
  int base = 10;
  const char* p = texto;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // 0 leading blanks, 1 after a sign, 2 in digits, 3 trailing blanks.
  int estado = 0;
  bool bien = true;
  for (; *p != '\0' && bien; ++p) {
    const char c = *p;
    const bool digito = base == 16 ? EsDigitoHex(c) : EsDigito(c);
    switch (estado) {
      case 0:
        if (EsBlancoTexto(c)) break;
        if (base == 10 && (c == '+' || c == '-')) estado = 1;
        else if (digito) estado = 2;
        else bien = false;
        break;
      case 1:
        if (EsDigito(c)) estado = 2;
        else bien = false;
        break;
      case 2:
        if (EsBlancoTexto(c)) estado = 3;
        else if (!digito) bien = false;
        break;
      default:
        if (!EsBlancoTexto(c)) bien = false;
        break;
    }
  }
  if (!bien || (estado != 2 && estado != 3)) {
    if (aviso) {
      MensajeBoxId(IDS_ENTERO_NO_VALIDO);
      MensajeBox("%s", texto);
    }
    return false;
  }

  int32_t valor;
  if (base == 16) {
    unsigned long long v = std::strtoull(texto, nullptr, 16);
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    valor = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    valor = Satura32(std::strtoll(texto, nullptr, 10));
  }
  if (valor < minimo) {
    if (aviso) MensajeBox(TraduceFormato("tkMsgVAL%dLOWERTHANLIMIT%d_INT"), valor, minimo);
    return false;
  }
  if (valor > maximo) {
    if (aviso) MensajeBox(TraduceFormato("tkMsgVAL%dHIGHERTHANLIMIT%d_INT"), valor, maximo);
    return false;
  }
  resultado = valor;
  return true;
}

double TextoADecimal(const char* texto, const char** fin) {
  if (fin != nullptr) *fin = texto;
  if (texto == nullptr) return 0.0;
  const char* p = texto;
  while (EsBlancoTexto(*p)) ++p;
  const char* inicio = p;
  if (*p == '+' || *p == '-') ++p;
  const char* cifras = p;
  while (EsDigito(*p)) ++p;
  bool hay_cifras = p != cifras;
  if (*p == '.') {
    ++p;
    const char* decimales = p;
    while (EsDigito(*p)) ++p;
    hay_cifras = hay_cifras || p != decimales;
  }
  if (!hay_cifras) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (EsDigito(*q)) {
      while (EsDigito(*q)) ++q;
      p = q;
    }
  }
  const std::string numero(inicio, p);
  const int errno_antes = errno;
  double valor = strtod_l(numero.c_str(), nullptr, LocaleC());
  errno = errno_antes;  // out of range gives +-HUGE_VAL or 0, as callers expect
  if (fin != nullptr) *fin = p;
  return valor;
}
