#include <cstdio>
#include <new>

#include "libs/fichero/nucleo.h"

namespace fichero {

namespace {

bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SinEspacioInicial(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && EsEspacio(t[i])) ++i;
  return t.substr(i);
}

}  // namespace

bool EsBlanco(char c) { return c == ' ' || c == '\t'; }

std::optional<std::string> SeccionDeTexto(std::string_view texto, std::string_view inicio, std::string_view fin) {
  if (inicio.empty() || fin.empty()) return std::nullopt;
  std::string limpio;
  limpio.reserve(texto.size());
  for (char c : texto) {
    if (!EsBlanco(c)) limpio += c;
  }
  const std::size_t p_inicio = limpio.find(inicio);
  const std::size_t p_fin = limpio.find(fin);
  if (p_inicio == std::string::npos || p_fin == std::string::npos) return std::nullopt;
  const std::size_t desde = p_inicio + inicio.size();
  std::string_view seccion;
  if (p_fin > desde) seccion = std::string_view(limpio).substr(desde, p_fin - desde);
  seccion = SinEspacioInicial(seccion);

  // A comment runs from "#" up to the line break, which stays.
  std::string sin_comentarios;
  sin_comentarios.reserve(seccion.size());
  bool en_comentario = false;
  for (char c : seccion) {
    if (c == '#') en_comentario = true;
    if (en_comentario && (c == '\r' || c == '\n')) en_comentario = false;
    if (!en_comentario) sin_comentarios += c;
  }
  return sin_comentarios;
}

Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, std::string& seccion) {
  std::string bytes;
  switch (LeeFichero(path, bytes)) {
    case Lectura::kNoAbre:
    case Lectura::kGrande:  // no configuration file is that large
      Mensaje(path != nullptr ? path : "", kNoAbreConfiguracion);
      return Seccion::kNoAbre;
    case Lectura::kVacio:
      return Seccion::kVacio;
    case Lectura::kSinMemoria:
      Mensaje("", kSinMemoria);
      return Seccion::kSinMemoria;
    case Lectura::kBien:
      break;
  }
  if (inicio == nullptr || fin == nullptr) return Seccion::kSinMarcas;
  try {
    auto s = SeccionDeTexto(bytes, inicio, fin);
    if (!s) return Seccion::kSinMarcas;
    seccion = std::move(*s);
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    return Seccion::kSinMemoria;
  }
  return Seccion::kBien;
}

std::string SeccionHex(std::string_view bytes) {
  static const char kDigitos[] = "0123456789ABCDEF";
  std::string t;
  t.reserve(bytes.size() * 2 + bytes.size() / 16 + 64);
  t += "[{CFG_BRIMWELL]\r\n";
  t += std::to_string(bytes.size());
  t += "\r\n";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && i % 32 == 0) t += "\r\n";
    const auto b = static_cast<unsigned char>(bytes[i]);
    t += kDigitos[b >> 4];
    t += kDigitos[b & 0x0F];
  }
  t += "\r\n[}CFG_BRIMWELL]\r\n";
  return t;
}

std::optional<std::vector<uint8_t>> DecodificaSeccionHex(std::string_view texto) {
  const std::size_t lf = texto.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;
  std::string_view cuenta = SinEspacioInicial(texto.substr(0, lf));
  bool negativo = false;
  if (!cuenta.empty() && (cuenta[0] == '+' || cuenta[0] == '-')) {
    negativo = cuenta[0] == '-';
    cuenta.remove_prefix(1);
  }
  // The count can never exceed the digits that follow, so a larger one is
  // refused before anything is allocated for it.
  const std::string_view digitos = SinEspacioInicial(texto.substr(lf + 1));
  std::size_t n = 0;
  for (char c : cuenta) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > digitos.size()) return std::nullopt;
  }
  if (negativo && n != 0) return std::nullopt;

  std::vector<uint8_t> salida;
  salida.reserve(n);
  int alto = -1;
  for (std::size_t i = 0; i < digitos.size() && salida.size() < n; ++i) {
    const char c = digitos[i];
    if (c == '\r' || c == '\n') continue;
    if (alto < 0) {
      alto = ValorDigito(c);
    } else {
      salida.push_back(static_cast<uint8_t>((alto << 4) | ValorDigito(c)));
      alto = -1;
    }
  }
  if (salida.size() < n) return std::nullopt;
  return salida;
}

uint16_t Crc16Arc(std::string_view bytes, uint16_t crc) {
  static const auto kTabla = [] {
    struct {
      uint16_t v[256];
    } t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i);
      for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
      t.v[i] = crc;
    }
    return t;
  }();
  for (char c : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ kTabla.v[(crc ^ static_cast<uint8_t>(c)) & 0xFF]);
  return crc;
}

}  // namespace fichero
