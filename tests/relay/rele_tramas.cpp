/*
 * Builds link frames, wraps them in a ten-octet prefix, converts octets to and from hexadecimal
 * text, and cuts a received stream back into frames. Troceador collects octets through Anade, and
 * Siguiente is called until it returns false, taking one message at a time from the front. With
 * the prefix, its length field marks the end; without it, LongitudTrama finds the boundaries. Both
 * ways end in Interpreta, which checks the checksum and fills a Trama.
 */
#include "tests/relay/rele_tramas.h"

#include <cctype>

namespace rele {

// The sum is kept modulo 256 by the cast at each step.
uint8_t Suma(const uint8_t* p, std::size_t n) {
  uint8_t s = 0;
  for (std::size_t i = 0; i < n; ++i) s = static_cast<uint8_t>(s + p[i]);
  return s;
}

Bytes TramaFija(uint8_t control, uint8_t direccion) {
  return {0x10, control, direccion, static_cast<uint8_t>(control + direccion), 0x16};
}

Bytes TramaVariable(uint8_t control, uint8_t direccion, const Bytes& asdu) {
  // Counts control, address and ASDU, and must fit one octet, so the ASDU may have at most 253.
  // Ten octets give l = 12 and a frame of 18.
  const uint8_t l = static_cast<uint8_t>(asdu.size() + 2);
  Bytes t;
  t.reserve(asdu.size() + 8);
  for (uint8_t b : {uint8_t{0x68}, l, l, uint8_t{0x68}, control, direccion}) t.push_back(b);
  t.insert(t.end(), asdu.begin(), asdu.end());
  // The sum starts after the four header octets and covers exactly the l octets counted.
  t.push_back(Suma(t.data() + 4, l));
  t.push_back(0x16);
  return t;
}

Bytes ConPrefijo(const Bytes& trama, uint16_t marca) {
  uint8_t tipo = 0;
  uint8_t funcion = 0;
  if (!trama.empty() && trama[0] == 0x68 && trama.size() > 4) {
    tipo = 1;
    funcion = trama[4] & 0x0F;
  } else if (!trama.empty() && trama[0] == 0x10 && trama.size() > 1) {
    tipo = 2;
    funcion = trama[1] & 0x0F;
  } else if (!trama.empty() && trama[0] == 0xE5) {
    tipo = 3;
  }
  // The length and marca go low octet first, at positions 6 and 8; SiguientePrefijado reads the
  // length back from there.
  const uint16_t n = static_cast<uint16_t>(trama.size());
  Bytes m;
  m.reserve(trama.size() + 10);
  for (uint8_t b : {tipo, uint8_t{0}, uint8_t{0}, uint8_t{0}, funcion, uint8_t{0}, static_cast<uint8_t>(n & 0xFF),
                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(marca & 0xFF), static_cast<uint8_t>(marca >> 8)}) {
    m.push_back(b);
  }
  m.insert(m.end(), trama.begin(), trama.end());
  return m;
}

std::string AHex(const uint8_t* p, std::size_t n) {
  static const char kDigitos[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) s += ' ';
    s += kDigitos[p[i] >> 4];
    s += kDigitos[p[i] & 0x0F];
  }
  return s;
}

std::string AHex(const Bytes& b) {
  return AHex(b.data(), b.size());
}

bool DeHex(const std::string& texto, Bytes* salida) {
  salida->clear();
  int alto = -1;
  for (char c : texto) {
    // Spaces are skipped even between the two digits of an octet.
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (alto < 0) {
      alto = v;
    } else {
      salida->push_back(static_cast<uint8_t>(alto * 16 + v));
      alto = -1;
    }
  }
  // An odd number of digits fails, with the complete octets left in salida.
  return alto < 0;
}

// Returns the frame's length, 0 when more octets are needed, or -1 when no frame starts here. The
// checksum is left to Interpreta.
int LongitudTrama(const uint8_t* p, std::size_t n) {
  if (n == 0) return 0;
  switch (p[0]) {
    case 0xE5:
      return 1;
    case 0x10:
      if (n < 5) return 0;
      return p[4] == 0x16 ? 5 : -1;
    case 0x68: {
      if (n < 4) return 0;
      if (p[3] != 0x68 || p[1] != p[2]) return -1;
      const std::size_t total = static_cast<std::size_t>(p[1]) + 6;
      if (n < total) return 0;
      return p[total - 1] == 0x16 ? static_cast<int>(total) : -1;
    }
    default:
      return -1;
  }
}

Trama Interpreta(const Bytes& mensaje, const uint8_t* p, std::size_t n) {
  // When no form matches, the result carries just the message and Trama's defaults.
  Trama t;
  t.mensaje = mensaje;
  if (n == 1 && p[0] == 0xE5) {
    t.tipo = Trama::CARACTER_SIMPLE;
  } else if (n == 5 && p[0] == 0x10 && p[4] == 0x16 && static_cast<uint8_t>(p[1] + p[2]) == p[3]) {
    t.tipo = Trama::FIJA;
    t.control = p[1];
    t.direccion = p[2];
  } else if (n >= 8 && p[0] == 0x68 && p[1] == p[2] && p[3] == 0x68 && n == static_cast<std::size_t>(p[1]) + 6 &&
             p[n - 1] == 0x16 && Suma(p + 4, p[1]) == p[n - 2]) {
    t.tipo = Trama::VARIABLE;
    t.control = p[4];
    t.direccion = p[5];
    t.asdu.assign(p + 6, p + n - 2);
  }
  return t;
}

void Troceador::Anade(const uint8_t* p, std::size_t n) {
  pendiente_.insert(pendiente_.end(), p, p + n);
}

bool Troceador::Siguiente(Trama* t) {
  return prefijado_ ? SiguientePrefijado(t) : SiguienteDesnudo(t);
}

bool Troceador::SiguientePrefijado(Trama* t) {
  if (pendiente_.size() < 10) return false;
  const std::size_t longitud = pendiente_[6] | (pendiente_[7] << 8);
  if (longitud > 300) {
    // No frame is that long: the stream cannot be followed, start again.
    *t = Trama{};
    t->mensaje = pendiente_;
    pendiente_.clear();
    return true;
  }
  if (pendiente_.size() < 10 + longitud) return false;
  // Copied before the erase, since Interpreta reads from the copy.
  const Bytes mensaje(pendiente_.begin(), pendiente_.begin() + static_cast<long>(10 + longitud));
  pendiente_.erase(pendiente_.begin(), pendiente_.begin() + static_cast<long>(10 + longitud));
  *t = Interpreta(mensaje, mensaje.data() + 10, longitud);
  return true;
}

bool Troceador::SiguienteDesnudo(Trama* t) {
  std::size_t inicio = 0;
  while (inicio < pendiente_.size()) {
    const int n = LongitudTrama(pendiente_.data() + inicio, pendiente_.size() - inicio);
    if (n == 0) break;
    if (n < 0) {
      // Skips one octet and tries again: 00 E5 gives the frame E5, and the erase below removes
      // both.
      ++inicio;
      continue;
    }
    const Bytes mensaje(pendiente_.begin() + static_cast<long>(inicio),
                        pendiente_.begin() + static_cast<long>(inicio) + n);
    pendiente_.erase(pendiente_.begin(), pendiente_.begin() + static_cast<long>(inicio) + n);
    *t = Interpreta(mensaje, mensaje.data(), mensaje.size());
    return true;
  }
  // Drops the octets already ruled out and keeps the start of an incomplete frame for the next
  // Anade.
  pendiente_.erase(pendiente_.begin(), pendiente_.begin() + static_cast<long>(inicio));
  return false;
}

}  // namespace rele
