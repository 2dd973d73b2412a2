#pragma once
// Compact configuration files for the tests, built as the settings exchange
// writes them: the profile name, the checksums, the compiled block (length,
// 16-bit sum, the compiled bytes) and the configuration block (a 30-byte
// identity head followed by a ZIP archive holding "temp_1.dat"). The archive
// is made with minizip.

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace prueba {

// A ZIP archive holding one entry, as bytes.
inline std::string Zip(const std::string& entrada, const std::string& contenido) {
  const std::string path = "zip_prueba.zip";
  zipFile z = zipOpen64(path.c_str(), 0);
  if (z == nullptr) return {};
  zip_fileinfo info{};
  zipOpenNewFileInZip64(z, entrada.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                        0);
  zipWriteInFileInZip(z, contenido.data(), static_cast<unsigned>(contenido.size()));
  zipCloseFileInZip(z);
  zipClose(z, nullptr);
  std::string bytes = LeeFichero(path);
  std::remove(path.c_str());
  return bytes;
}

// A ZIP archive whose one entry expands to megas MiB of zeros, built in a
// moment: one MiB is deflated once, ending on a full flush that leaves the
// stream on a byte boundary with nothing to refer back to, and those bytes
// are repeated. 1024 MiB take about 1 MB.
inline std::string ZipCeros(const std::string& entrada, uint32_t megas) {
  const std::vector<unsigned char> mega(1u << 20, 0);
  z_stream s{};
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> bloque(deflateBound(&s, mega.size()) + 64);
  s.next_in = const_cast<unsigned char*>(mega.data());
  s.avail_in = static_cast<uInt>(mega.size());
  s.next_out = bloque.data();
  s.avail_out = static_cast<uInt>(bloque.size());
  deflate(&s, Z_FULL_FLUSH);
  const std::size_t tam_bloque = bloque.size() - s.avail_out;
  unsigned char final[16];
  s.next_out = final;
  s.avail_out = sizeof final;
  deflate(&s, Z_FINISH);
  const std::size_t tam_final = sizeof final - s.avail_out;
  deflateEnd(&s);

  uLong crc = crc32(0, mega.data(), static_cast<uInt>(mega.size()));
  const uLong crc_mega = crc;
  for (uint32_t i = 1; i < megas; ++i) crc = crc32_combine(crc, crc_mega, static_cast<z_off_t>(mega.size()));

  const std::string path = "zip_ceros.zip";
  zipFile z = zipOpen64(path.c_str(), 0);
  if (z == nullptr) return {};
  zip_fileinfo info{};
  zipOpenNewFileInZip2(z, entrada.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION, 1);
  for (uint32_t i = 0; i < megas; ++i) zipWriteInFileInZip(z, bloque.data(), static_cast<unsigned>(tam_bloque));
  zipWriteInFileInZip(z, final, static_cast<unsigned>(tam_final));
  zipCloseFileInZipRaw(z, static_cast<uLong>(megas) << 20, crc);
  zipClose(z, nullptr);
  std::string bytes = LeeFichero(path);
  std::remove(path.c_str());
  return bytes;
}

inline void AnadeU32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
inline void AnadeU16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

struct Compacto {
  std::string nomperfil = "PDVF1000";
  std::vector<uint32_t> checksums = {0x123456, 0xABCD};
  std::string compilado = "compilado de prueba";
  char tipo_configuracion = 'Z';
  std::string identificador = "CFG_PDVF1000";
  uint16_t version = 105;
  uint16_t checksum = 4660;
  std::string zip;  // the archive of the configuration block

  std::string Bytes() const {
    std::string b;
    AnadeU32(b, static_cast<uint32_t>(nomperfil.size()));
    b += nomperfil;
    AnadeU32(b, static_cast<uint32_t>(checksums.size()));
    for (uint32_t c : checksums) AnadeU32(b, c);
    b += 'C';
    AnadeU32(b, static_cast<uint32_t>(compilado.size() + 6));
    AnadeU32(b, static_cast<uint32_t>(compilado.size()));
    uint16_t suma = 0;
    for (char c : compilado) suma = static_cast<uint16_t>(suma + static_cast<uint8_t>(c));
    AnadeU16(b, suma);
    b += compilado;
    b += tipo_configuracion;
    AnadeU32(b, static_cast<uint32_t>(zip.size() + 30));
    AnadeU32(b, static_cast<uint32_t>(zip.size() + 30));
    std::string ident = identificador.substr(0, 21);
    ident.resize(22, '\0');
    b += ident;
    AnadeU16(b, version);
    AnadeU16(b, checksum);
    b += zip;
    return b;
  }
};

// A configuration text file with its identification line.
inline std::string Configuracion(const std::string& linea_identidad) {
  return "# configuración de prueba\r\n[{CFG_CABECERA]\r\nDescripción\r\nOrigen\r\n" + linea_identidad +
         "\r\n[}CFG_CABECERA]\r\n";
}

}  // namespace prueba
