#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "libs/fichero/nucleo.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

namespace fichero {

namespace {

bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool EsBlanco(char c) { return c == ' ' || c == '\t'; }

LectorSeccion::Patron::Patron(std::string_view p) : p_(p), fallo_(p.size(), 0) {
  for (std::size_t i = 1, k = 0; i < p_.size(); ++i) {
    while (k > 0 && p_[i] != p_[k]) k = fallo_[k - 1];
    if (p_[i] == p_[k]) ++k;
    fallo_[i] = k;
  }
}

bool LectorSeccion::Patron::Avanza(char c) {
  while (k_ > 0 && p_[k_] != c) k_ = fallo_[k_ - 1];
  if (p_[k_] == c) ++k_;
  return k_ == p_.size();
}

LectorSeccion::LectorSeccion(std::string_view inicio, std::string_view fin, Destino destino)
    : inicio_(inicio), fin_(fin), destino_(std::move(destino)) {
  if (inicio.empty() || fin.empty()) estado_ = Estado::kSinMarcas;
}

void LectorSeccion::Entrega(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!empezada_) {
      if (EsEspacio(s[i])) {
        ++i;
        continue;
      }
      empezada_ = true;
    }
    // A comment runs from "#" up to the line break, which stays.
    if (en_comentario_) {
      i = s.find_first_of("\r\n", i);
      if (i == std::string_view::npos) return;
      en_comentario_ = false;
    }
    const std::size_t almohadilla = s.find('#', i);
    salida_.append(s.substr(i, almohadilla == std::string_view::npos ? std::string_view::npos : almohadilla - i));
    if (almohadilla == std::string_view::npos) return;
    en_comentario_ = true;
    i = almohadilla + 1;
  }
}

bool LectorSeccion::Vacia() {
  if (!salida_.empty() && !destino_(salida_)) {
    estado_ = Estado::kParado;
    return false;
  }
  salida_.clear();
  return true;
}

namespace {

// Where the first of the characters from `desde` on lies that is one of
// `cuales`, or the end.
std::size_t Siguiente(std::string_view t, std::size_t desde, std::string_view cuales) {
  return std::min(t.find_first_of(cuales, desde), t.size());
}

}  // namespace

bool LectorSeccion::Anade(std::string_view trozo) {
  constexpr std::size_t kBloque = 64 * 1024;
  std::size_t i = 0;
  while (i < trozo.size() && Sigue()) {
    // Runs that cannot begin the marker looked for (nor, in the section,
    // hold a blank) go by whole.
    if (estado_ == Estado::kBuscaInicio && inicio_.Llevados() == 0 && fin_.Llevados() == 0) {
      const char primeros[] = {inicio_.Primero(), fin_.Primero()};
      i = Siguiente(trozo, i, std::string_view(primeros, 2));
      if (i == trozo.size()) break;
    } else if (estado_ == Estado::kFinPrimero && inicio_.Llevados() == 0) {
      const char primero[] = {inicio_.Primero()};
      i = Siguiente(trozo, i, std::string_view(primero, 1));
      if (i == trozo.size()) break;
    } else if (estado_ == Estado::kEnSeccion && fin_.Llevados() == 0) {
      const char cortes[] = {' ', '\t', fin_.Primero()};
      const std::size_t j = Siguiente(trozo, i, std::string_view(cortes, 3));
      Entrega(trozo.substr(i, j - i));
      posicion_ += j - i;
      pendiente_desde_ = posicion_;
      i = j;
      if (salida_.size() >= kBloque && !Vacia()) return false;
      if (i == trozo.size()) break;
    }
    const char c = trozo[i++];
    if (EsBlanco(c)) continue;
    switch (estado_) {
      case Estado::kBuscaInicio: {
        const bool empieza = inicio_.Avanza(c);
        // An end marker that ends no later than the start marker begins
        // before the section: the section is empty.
        if (fin_.Avanza(c)) {
          estado_ = empieza ? Estado::kHecho : Estado::kFinPrimero;
        } else if (empieza) {
          // Places count from the section's first character on.
          estado_ = Estado::kEnSeccion;
          posicion_ = pendiente_desde_ = 0;
        }
        break;
      }
      case Estado::kFinPrimero:
        if (inicio_.Avanza(c)) estado_ = Estado::kHecho;
        break;
      case Estado::kEnSeccion: {
        const uint64_t aqui = posicion_++;
        pendiente_ += c;
        if (fin_.Avanza(c)) {
          // The marker may have begun before the section (when the two
          // overlap): then nothing of the section was handed on.
          const uint64_t principio_fin = aqui + 1 - std::min<uint64_t>(aqui + 1, fin_.Largo());
          if (principio_fin > pendiente_desde_) {
            Entrega(std::string_view(pendiente_).substr(0, static_cast<std::size_t>(principio_fin - pendiente_desde_)));
          }
          pendiente_.clear();
          if (Vacia()) estado_ = Estado::kHecho;
          break;
        }
        // What lies before the marker's partial match can no longer begin it.
        const uint64_t libre = aqui + 1 - std::min<uint64_t>(aqui + 1, fin_.Llevados());
        if (libre > pendiente_desde_) {
          const auto n = static_cast<std::size_t>(libre - pendiente_desde_);
          Entrega(std::string_view(pendiente_).substr(0, n));
          pendiente_.erase(0, n);
          pendiente_desde_ = libre;
        }
        break;
      }
      case Estado::kHecho:
      case Estado::kParado:
      case Estado::kSinMarcas:
        break;
    }
    // Every path hands the section on a block at a time: one whose every
    // character may begin the end marker never takes the run above.
    if (salida_.size() >= kBloque && !Vacia()) return false;
  }
  return Sigue();
}

std::optional<std::string> SeccionDeTexto(std::string_view texto, std::string_view inicio, std::string_view fin) {
  std::string seccion;
  LectorSeccion lector(inicio, fin, [&seccion](std::string_view s) {
    seccion.append(s);
    return true;
  });
  lector.Anade(texto);
  if (!lector.Completa()) return std::nullopt;
  return seccion;
}

Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, const Destino& destino) {
  // Only a regular file: a FIFO or a device at the name is never waited on.
  std::FILE* fp = path != nullptr ? platform::OpenRegularFileForReading(path, "rb") : nullptr;
  if (fp == nullptr) {
    Mensaje(path != nullptr ? path : "", kNoAbreConfiguracion);
    return Seccion::kNoAbre;
  }
  Seccion res = Seccion::kSinMarcas;
  try {
    LectorSeccion lector(inicio != nullptr ? inicio : "", fin != nullptr ? fin : "", destino);
    // No configuration file is larger: such a one is refused unread, and
    // one that grows while it is read stops at the bound.
    struct stat st {};
    bool grande = ::fstat(::fileno(fp), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxConfiguracion;
    uint64_t leidos = 0;
    bool sigue = !grande;
    char bloque[65536];
    std::size_t n = 0;
    while (sigue && (n = std::fread(bloque, 1, sizeof bloque, fp)) > 0) {
      leidos += n;
      grande = leidos > kMaxConfiguracion;
      sigue = !grande && lector.Anade(std::string_view(bloque, n));
    }
    if (grande || std::ferror(fp)) {
      Mensaje(path, kNoAbreConfiguracion);
      res = Seccion::kNoAbre;
    } else if (leidos == 0) {
      res = Seccion::kVacio;
    } else if (lector.Completa()) {
      res = Seccion::kBien;
    } else if (lector.Parado()) {
      res = Seccion::kParada;
    }
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    res = Seccion::kSinMemoria;
  }
  std::fclose(fp);
  return res;
}

Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, std::string& seccion) {
  std::string s;
  const Seccion res = LeeSeccionFichero(path, inicio, fin, [&s](std::string_view t) {
    s.append(t);
    return true;
  });
  if (res == Seccion::kBien) seccion = std::move(s);
  return res;
}

bool SeccionHex(std::string_view bytes, const Destino& destino) {
  static const char kDigitos[] = "0123456789ABCDEF";
  constexpr std::size_t kBloque = 64 * 1024;
  std::string bloque;
  bloque.reserve(kBloque + 128);
  bloque += kInicioHex;
  bloque += "\r\n";
  bloque += std::to_string(bytes.size());
  bloque += "\r\n";
  char linea[2 + 64];
  for (std::size_t i = 0; i < bytes.size(); i += 32) {
    char* p = linea;
    if (i != 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
    for (std::size_t k = i; k < bytes.size() && k < i + 32; ++k) {
      const auto b = static_cast<unsigned char>(bytes[k]);
      *p++ = kDigitos[b >> 4];
      *p++ = kDigitos[b & 0x0F];
    }
    bloque.append(linea, static_cast<std::size_t>(p - linea));
    if (bloque.size() >= kBloque) {
      if (!destino(bloque)) return false;
      bloque.clear();
    }
  }
  bloque += "\r\n";
  bloque += kFinHex;
  bloque += "\r\n";
  return destino(bloque);
}

std::string SeccionHex(std::string_view bytes) {
  std::string t;
  t.reserve(TamanoSeccionHex(bytes.size()));
  SeccionHex(bytes, [&t](std::string_view b) {
    t.append(b);
    return true;
  });
  return t;
}

DecodificadorHex::DecodificadorHex(uint64_t maximo, Destino destino)
    : maximo_(maximo),
      destino_(std::move(destino)),
      // No more than the count may ever bring: a small decode takes little.
      bloque_(static_cast<std::size_t>(std::min<uint64_t>(64 * 1024, std::max<uint64_t>(maximo, 1))), '\0') {}

bool DecodificadorHex::Entrega() {
  if (llenos_ > 0 && !destino_(std::string_view(bloque_).substr(0, llenos_))) {
    fase_ = Fase::kFallo;
    return false;
  }
  llenos_ = 0;
  return true;
}

bool DecodificadorHex::Anade(std::string_view trozo) {
  static constexpr auto kValores = [] {
    std::array<uint8_t, 256> v{};
    for (int c = 0; c < 256; ++c) v[static_cast<std::size_t>(c)] = ValorDigito(static_cast<char>(c));
    return v;
  }();
  for (std::size_t i = 0; i < trozo.size(); ++i) {
    const char c = trozo[i];
    switch (fase_) {
      // The count line, up to the first LF: white space, a sign, digits;
      // whatever follows the digits on the line is not looked at.
      case Fase::kCuentaEspacio:
        if (c != '\n' && EsEspacio(c)) break;
        fase_ = Fase::kCuentaCifras;
        if (c == '+' || c == '-') {
          negativo_ = c == '-';
          break;
        }
        [[fallthrough]];
      case Fase::kCuentaCifras:
        if (c >= '0' && c <= '9') {
          cuenta_ = cuenta_ * 10 + static_cast<uint64_t>(c - '0');
          // A count more than the text can hold digits for is refused
          // before it grows any further.
          if (cuenta_ > maximo_) {
            fase_ = Fase::kFallo;
            return false;
          }
          break;
        }
        fase_ = Fase::kCuentaResto;
        [[fallthrough]];
      case Fase::kCuentaResto:
        if (c != '\n') break;
        if (negativo_ && cuenta_ != 0) {
          fase_ = Fase::kFallo;
          return false;
        }
        fase_ = cuenta_ == 0 ? Fase::kHecho : Fase::kEspacio;
        break;
      case Fase::kEspacio:
        if (EsEspacio(c)) break;
        fase_ = Fase::kCifras;
        [[fallthrough]];
      case Fase::kCifras:
        // The digits run on to the count, CR and LF among them skipped.
        for (; i < trozo.size(); ++i) {
          const char d = trozo[i];
          if (d == '\r' || d == '\n') continue;
          const uint8_t valor = kValores[static_cast<uint8_t>(d)];
          if (alto_ < 0) {
            alto_ = valor;
            continue;
          }
          bloque_[llenos_++] = static_cast<char>((alto_ << 4) | valor);
          alto_ = -1;
          if (++dados_ == cuenta_) {
            fase_ = Fase::kHecho;
            return Entrega();
          }
          if (llenos_ == bloque_.size() && !Entrega()) return false;
        }
        break;
      case Fase::kHecho:
        return true;  // digits beyond the count are not looked at
      case Fase::kFallo:
        return false;
    }
  }
  return fase_ != Fase::kFallo;
}

std::optional<std::vector<uint8_t>> DecodificaSeccionHex(std::string_view texto) {
  std::vector<uint8_t> salida;
  // Two digits a byte: a count above half the text can never be met.
  DecodificadorHex decodificador(texto.size() / 2, [&salida](std::string_view b) {
    salida.insert(salida.end(), b.begin(), b.end());
    return true;
  });
  decodificador.Anade(texto);
  if (!decodificador.Completo()) return std::nullopt;
  return salida;
}

bool SeccionHexAFichero(const char* path, const std::string& salida) {
  // The file is made only once bytes come, so that a configuration file that
  // cannot be read is told before anything is written.
  platform::ReplacingWrite fichero;
  const auto abierto = [&] { return fichero.fd() >= 0 || fichero.Open(salida) >= 0; };
  DecodificadorHex decodificador(kMaxConfiguracion / 2, [&](std::string_view b) {
    return abierto() && fichero.Write(b);
  });
  const Seccion s = LeeSeccionFichero(path, kInicioHex, kFinHex, [&decodificador](std::string_view t) {
    return decodificador.Anade(t);
  });
  if (s != Seccion::kBien || !decodificador.Completo()) return false;
  return abierto() && fichero.Commit();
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
