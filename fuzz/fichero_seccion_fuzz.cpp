// FICHERO's section reader on arbitrary text: the section between markers,
// its comments removed, and the profile fields read from it (identifier and
// checksum list). Whatever the text, it must read or refuse, never overrun;
// and the text given a piece at a time, in pieces its own bytes size, gives
// the section (and the bytes of a hexadecimal one) it gives whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/fichero/nucleo.h"

namespace {

bool Espacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The section as the whole text defines it, step by step: blanks and tabs
// dropped, the first start and end markers, leading white space, comments.
std::optional<std::string> SeccionReferencia(std::string_view texto, std::string_view inicio, std::string_view fin) {
  if (inicio.empty() || fin.empty()) return std::nullopt;
  std::string limpio;
  for (char c : texto) {
    if (c != ' ' && c != '\t') limpio += c;
  }
  const std::size_t i = limpio.find(inicio);
  const std::size_t f = limpio.find(fin);
  if (i == std::string::npos || f == std::string::npos) return std::nullopt;
  const std::size_t desde = i + inicio.size();
  std::string seccion = f > desde ? limpio.substr(desde, f - desde) : std::string();
  std::size_t e = 0;
  while (e < seccion.size() && Espacio(seccion[e])) ++e;
  std::string salida;
  bool comentario = false;
  for (char c : seccion.substr(e)) {
    if (c == '#') comentario = true;
    if (comentario && (c == '\r' || c == '\n')) comentario = false;
    if (!comentario) salida += c;
  }
  return salida;
}

// The bytes of a section's text as the whole text defines them: the count
// on the first line, then the digits after the leading white space, CR and
// LF among them skipped.
std::optional<std::vector<uint8_t>> BytesReferencia(std::string_view texto) {
  const std::size_t lf = texto.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;
  std::string_view cuenta = texto.substr(0, lf);
  while (!cuenta.empty() && Espacio(cuenta[0])) cuenta.remove_prefix(1);
  bool negativo = false;
  if (!cuenta.empty() && (cuenta[0] == '+' || cuenta[0] == '-')) {
    negativo = cuenta[0] == '-';
    cuenta.remove_prefix(1);
  }
  std::size_t n = 0;
  for (char c : cuenta) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > texto.size()) return std::nullopt;
  }
  if (negativo && n != 0) return std::nullopt;
  std::string_view digitos = texto.substr(lf + 1);
  while (!digitos.empty() && Espacio(digitos[0])) digitos.remove_prefix(1);
  std::vector<uint8_t> bytes;
  int alto = -1;
  for (std::size_t i = 0; i < digitos.size() && bytes.size() < n; ++i) {
    if (digitos[i] == '\r' || digitos[i] == '\n') continue;
    if (alto < 0) {
      alto = fichero::ValorDigito(digitos[i]);
    } else {
      bytes.push_back(static_cast<uint8_t>((alto << 4) | fichero::ValorDigito(digitos[i])));
      alto = -1;
    }
  }
  if (bytes.size() < n) return std::nullopt;
  return bytes;
}

// Pieces of 1 to 17 characters, their sizes taken from the text in turn.
template <typename Lector>
void EnTrozos(std::string_view texto, Lector& lector) {
  std::size_t p = 0;
  for (std::size_t k = 0; p < texto.size(); ++k) {
    const std::size_t n = 1 + static_cast<uint8_t>(texto[k % texto.size()]) % 17;
    if (!lector.Anade(texto.substr(p, n))) break;
    p += n;
  }
}

std::optional<std::string> SeccionEnTrozos(std::string_view texto, const char* inicio, const char* fin) {
  std::string seccion;
  fichero::LectorSeccion lector(inicio, fin, [&seccion](std::string_view s) {
    seccion.append(s);
    return true;
  });
  EnTrozos(texto, lector);
  if (!lector.Completa()) return std::nullopt;
  return seccion;
}

std::optional<std::vector<uint8_t>> BytesEnTrozos(std::string_view texto) {
  std::vector<uint8_t> bytes;
  fichero::DecodificadorHex decodificador(texto.size() / 2, [&bytes](std::string_view b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  EnTrozos(texto, decodificador);
  if (!decodificador.Completo()) return std::nullopt;
  return bytes;
}

// The section whole and in pieces, against its definition.
std::optional<std::string> Seccion(std::string_view texto, const char* inicio, const char* fin) {
  const auto seccion = fichero::SeccionDeTexto(texto, inicio, fin);
  if (seccion != SeccionReferencia(texto, inicio, fin) || SeccionEnTrozos(texto, inicio, fin) != seccion) {
    __builtin_trap();
  }
  return seccion;
}

void Bytes(std::string_view texto) {
  const auto bytes = fichero::DecodificaSeccionHex(texto);
  if (bytes != BytesReferencia(texto) || BytesEnTrozos(texto) != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(datos), n);
  if (auto s = Seccion(texto, "[{PROCOME30]", "[}PROCOME30]")) fichero::IdentificadorProcome30(*s);
  if (auto s = Seccion(texto, "[{CABECERA]", "[}CABECERA]")) {
    if (fichero::ValoresCabecera(*s).size() > static_cast<std::size_t>(fichero::kMaxChecksums)) __builtin_trap();
  }
  // Markers that overlap themselves and each other.
  Seccion(texto, "aab", "aba");
  Seccion(texto, "[S]", "]x");
  if (auto s = Seccion(texto, fichero::kInicioHex, fichero::kFinHex)) Bytes(*s);
  Bytes(texto);
  return 0;
}
