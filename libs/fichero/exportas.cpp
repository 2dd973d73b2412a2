// The library's exports. Every text answered is a new copy the caller frees
// with free(), except the constant empty text and "Error.ttp", and the output
// path PasarFicheroAHexadecimal gives back as it was given. No exception
// leaves a C caller: a failed allocation answers as a lack of memory.
#include <cstdio>
#include <new>
#include <string>

#include "libs/fichero/fichero.h"
#include "libs/fichero/nucleo.h"
#include "platform/read_regular.h"

using namespace fichero;

#define FICHERO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kTablaFichero = "tablafich.ttp";
constexpr const char* kZipBrimwell = "bdBrimwell.zip";

// The constant answers: callers compare them and never free them. Read-only
// storage, so that a caller writing into one faults instead of changing it
// for every other caller.
constexpr char kTextoVacio[] = "";
constexpr char kTextoError[] = "Error.ttp";
char* Constante(const char* texto) { return const_cast<char*>(texto); }

bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The ".lst" path beside a BMP; empty when the path has no ".bmp" or ".BMP",
// since the name would then be the picture's own.
std::string PathLst(const std::string& bmp) {
  auto sustituye = [](std::string t, std::string_view de, std::string_view a) {
    for (std::size_t p = 0; (p = t.find(de, p)) != std::string::npos; p += a.size()) t.replace(p, de.size(), a);
    return t;
  };
  if (bmp.find(".bmp") != std::string::npos) return sustituye(bmp, ".bmp", ".lst");
  if (bmp.find(".BMP") != std::string::npos) return sustituye(bmp, ".BMP", ".LST");
  return {};
}

}  // namespace

FICHERO_EXPORTA char* LeerSeccion(const char* path, const char* inicio, const char* fin, int modo) {
  try {
    std::string seccion;
    const bool bien = LeeSeccionFichero(path, inicio, fin, seccion) == Seccion::kBien;
    if (modo != 1) return bien ? CopiaTexto(seccion) : nullptr;
    if (!bien || !EscribeFichero(kTablaFichero, seccion)) return Constante(kTextoVacio);
    return CopiaTexto(kTablaFichero);
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    return modo == 1 ? Constante(kTextoVacio) : nullptr;
  }
}

FICHERO_EXPORTA char* EliminarChar(const char* path, const char* marca, const char* path_salida) {
  try {
    std::string texto;
    // A configuration file, with the hexadecimal section the library may
    // have added to it.
    const Lectura l = LeeFichero(path, texto, kMaxConfiguracion);
    if (l == Lectura::kNoAbre || l == Lectura::kGrande) {
      Mensaje(path != nullptr ? path : "", kNoAbreFichero);
      return nullptr;
    }
    if (l == Lectura::kSinMemoria) {
      Mensaje("", kSinMemoria);
      return nullptr;
    }
    std::size_t i = 0;
    while (i < texto.size() && EsEspacio(texto[i])) ++i;
    const std::string_view resto = std::string_view(texto).substr(i);
    // From each marker up to the line break; an empty marker deletes nothing.
    const std::string_view m = marca != nullptr ? marca : "";
    std::string salida;
    salida.reserve(resto.size());
    std::size_t p = 0;
    while (p < resto.size()) {
      const std::size_t hallado = m.empty() ? std::string_view::npos : resto.find(m, p);
      if (hallado == std::string_view::npos) {
        salida.append(resto.substr(p));
        break;
      }
      salida.append(resto.substr(p, hallado - p));
      std::size_t salto = hallado;
      while (salto < resto.size() && resto[salto] != '\r' && resto[salto] != '\n') ++salto;
      p = salto;
    }
    if (path_salida == nullptr || !EscribeFichero(path_salida, salida)) return Constante(kTextoError);
    return CopiaTexto(path_salida);
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    return nullptr;
  }
}

FICHERO_EXPORTA char* PasarFicheroAHexadecimal(const char* path_entrada, const char* path_salida) {
  try {
    std::string bytes;
    const Lectura l = LeeFichero(path_entrada, bytes);
    if (l == Lectura::kNoAbre || l == Lectura::kGrande) {
      Mensaje(path_entrada != nullptr ? path_entrada : "", kNoAbreFichero);
    } else if (l == Lectura::kSinMemoria) {
      Mensaje("", kSinMemoria);
    } else if (path_salida != nullptr) {
      // Only a regular file takes the section: a device, a FIFO or a folder
      // there is left as it was, and a FIFO nobody reads never holds the
      // call up. It goes a block at a time, never held whole; a section that
      // did not all go is taken back, and the answer is none.
      bool abierto = false;
      if (!AnadeAFichero(path_salida, [&bytes](const Destino& escribe) { return SeccionHex(bytes, escribe); },
                         &abierto) &&
          abierto) {
        return nullptr;
      }
    }
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
  }
  // The caller's own pointer: it tells the answer by comparing it.
  return const_cast<char*>(path_salida);
}

FICHERO_EXPORTA int LeerSecBrimwell(const char* path) {
  if (path == nullptr) return 0;
  try {
    // A block at a time: the section of the largest file the library writes
    // as one is never held whole.
    return SeccionHexAFichero(path, kZipBrimwell) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

FICHERO_EXPORTA int BitIntTest(int valor, int bit) {
  return static_cast<int>((static_cast<uint32_t>(valor) >> (static_cast<unsigned>(bit) & 31)) & 1);
}

FICHERO_EXPORTA int BitInt(int valor, int bit, int activo) {
  const uint32_t mascara = uint32_t{1} << (static_cast<unsigned>(bit) & 31);
  const uint32_t v = static_cast<uint32_t>(valor);
  return static_cast<int>(activo == 1 ? v | mascara : v & ~mascara);
}

FICHERO_EXPORTA char* DecC8Hex(int valor) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "0x%08X", static_cast<unsigned>(valor));
  return CopiaTexto(texto);
}

FICHERO_EXPORTA char* DecC4Hex(int valor) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "0x%04X", static_cast<unsigned>(valor));
  return CopiaTexto(texto);
}

FICHERO_EXPORTA int CalculaCRCFichero(const char* path) {
  // Over a stream: a file of any size is read a block at a time.
  uint16_t crc = 0;
  return Crc16ArcFichero(path, &crc) ? crc : 0;
}

FICHERO_EXPORTA int BMP_Monocromo(const char* path, int* ancho, int* alto) {
  std::string bytes;
  switch (LeeFichero(path, bytes)) {
    case Lectura::kNoAbre:
    case Lectura::kVacio:
      return 1;
    case Lectura::kSinMemoria:
      Mensaje("", kSinMemoria);
      return 3;
    case Lectura::kGrande:  // no one-bit picture the library takes
      return 2;
    case Lectura::kBien:
      break;
  }
  int32_t w = 0;
  int32_t h = 0;
  int bits = 0;
  // A file shorter than its headers has no depth to read: not one bit.
  if (CabeceraBmp(bytes, w, h, bits) != Bmp::kBien) return 2;
  if (ancho != nullptr) *ancho = w;
  if (alto != nullptr) *alto = h;
  return 0;
}

FICHERO_EXPORTA int PasarBmpALst(const char* path, unsigned short disposicion, int x, int y, int* salida1,
                                 int* salida2, int* salida3, int* salida4, int base) {
  try {
    if (path == nullptr) return 0;
    const std::string lst = PathLst(path);
    if (lst.empty()) return 0;
    std::string bytes;
    switch (LeeFichero(path, bytes)) {
      case Lectura::kNoAbre:
      case Lectura::kGrande:
        return 0;
      case Lectura::kVacio:
        return 1;
      case Lectura::kSinMemoria:
        Mensaje("", kSinMemoria);
        return 3;
      case Lectura::kBien:
        break;
    }
    // Only a whole one-bit picture, bottom row first, placed on the display.
    BmpMonocromo bmp;
    if (LeeBmpMonocromo(bytes, bmp) != Bmp::kBien) return 0;
    if (x < 0 || y < 0 || x >= kAnchoPantalla || y >= kAltoPantalla) return 0;

    constexpr std::size_t kTamBase = static_cast<std::size_t>(kLadoLienzo) * kLadoLienzo;
    std::string base_leida;
    if (disposicion == 1 && base == 0) {
      if (std::FILE* fp = platform::OpenRegularFileForReading("mibase.bas", "rb")) {
        base_leida.resize(kTamBase);
        base_leida.resize(std::fread(base_leida.data(), 1, kTamBase, fp));
        std::fclose(fp);
      }
    }
    std::string lienzo;
    const Colocacion c =
        ColocaBmp(bmp, disposicion, x, y, base_leida, disposicion == 1 && base == 1 ? &lienzo : nullptr);
    if (disposicion == 1 && base == 1) EscribeFichero("mibase.bas", lienzo);
    int* salidas[4] = {salida1, salida2, salida3, salida4};
    for (int i = 0; i < 4; ++i) {
      if (salidas[i] != nullptr) *salidas[i] = c.salida[i];
    }
    return EscribeFichero(lst, c.bytes) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    return 3;
  }
}

FICHERO_EXPORTA int GenerarFicheroCompacto(const char* path_cfp, const char* path_perfil, const char* identificador,
                                           const char* version, const char* checksum) {
  return GeneraCompacto(path_cfp, path_perfil, identificador, version, checksum);
}

FICHERO_EXPORTA int ExtraerCFPdeZIP(const char* path_zip, const char* path_salida) {
  return ExtraeCfp(path_zip, path_salida);
}

FICHERO_EXPORTA int PasarBuffHexABin(const char* hex, char* salida, int longitud) {
  if (longitud <= 0 || hex == nullptr || salida == nullptr) return 0;
  // Whole pairs only: an odd last character is left alone.
  for (int i = 0; 2 * i + 1 < longitud; ++i) {
    salida[i] = static_cast<char>((ValorDigito(hex[2 * i]) << 4) | ValorDigito(hex[2 * i + 1]));
  }
  return 1;
}
