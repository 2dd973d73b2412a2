#include "libs/fichero/nucleo.h"

#include "platform/append_file.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace fichero {

void Mensaje(std::string_view titulo, std::string_view texto) {
  std::string linea;
  if (!titulo.empty()) {
    linea.append(titulo);
    linea += ": ";
  }
  linea.append(texto);
  linea += '\n';
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
}

Lectura LeeFichero(const char* path, std::string& bytes, std::size_t maximo) {
  bytes.clear();
  if (path == nullptr) return Lectura::kNoAbre;
  // Only a regular file: a FIFO or a device at the name is never waited on.
  std::FILE* fp = platform::OpenRegularFileForReading(path, "rb");
  if (fp == nullptr) return Lectura::kNoAbre;
  Lectura res = Lectura::kBien;
  try {
    struct stat st {};
    if (::fstat(::fileno(fp), &st) == 0 && st.st_size > 0) {
      if (static_cast<uint64_t>(st.st_size) > maximo) {
        std::fclose(fp);
        return Lectura::kGrande;
      }
      bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char bloque[65536];
    std::size_t n;
    while ((n = std::fread(bloque, 1, sizeof bloque, fp)) > 0) {
      if (n > maximo - bytes.size()) {
        res = Lectura::kGrande;
        break;
      }
      bytes.append(bloque, n);
    }
    if (res == Lectura::kBien && std::ferror(fp)) res = Lectura::kNoAbre;
  } catch (const std::bad_alloc&) {
    res = Lectura::kSinMemoria;
  } catch (const std::length_error&) {
    res = Lectura::kSinMemoria;
  }
  std::fclose(fp);
  if (res != Lectura::kBien) {
    bytes.clear();
    bytes.shrink_to_fit();
  } else if (bytes.empty()) {
    res = Lectura::kVacio;
  }
  return res;
}

bool Crc16ArcFichero(const char* path, uint16_t* crc) {
  *crc = 0;
  if (path == nullptr) return false;
  std::FILE* fp = platform::OpenRegularFileForReading(path, "rb");
  if (fp == nullptr) return false;
  char bloque[65536];
  std::size_t n;
  while ((n = std::fread(bloque, 1, sizeof bloque, fp)) > 0) *crc = Crc16Arc(std::string_view(bloque, n), *crc);
  const bool bien = std::ferror(fp) == 0;
  std::fclose(fp);
  if (!bien) *crc = 0;
  return bien;
}

bool EscribeFichero(const std::string& path, std::string_view bytes) {
  // A device, a FIFO or a folder at the path is never renamed over; through a
  // symbolic link the file it names is the one replaced, and it keeps its
  // attributes.
  return platform::ReplaceWholeFile(path, bytes);
}

bool AnadeAFichero(const std::string& path, const std::function<bool(const Destino&)>& contenido, bool* abierto) {
  // What did not all go is taken back: the file keeps its old length.
  platform::AppendingWrite anade;
  const bool abre = anade.Open(path);
  if (abierto != nullptr) *abierto = abre;
  if (!abre) return false;
  // An append left unfinished is taken back too.
  if (!contenido([&anade](std::string_view bytes) { return anade.Write(bytes); })) return false;
  return anade.Finish();
}

char* CopiaTexto(std::string_view texto) {
  char* p = static_cast<char*>(std::malloc(texto.size() + 1));
  if (p == nullptr) return nullptr;
  if (!texto.empty()) std::memcpy(p, texto.data(), texto.size());
  p[texto.size()] = '\0';
  return p;
}

}  // namespace fichero
