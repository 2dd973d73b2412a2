#pragma once
// A ZIP archive on disk that carries a device configuration as its entry
// "temp_1.dat": the compact configuration files and the configuration a
// device sends when a live session opens both hold one.

#include <unzip.h>

#include <cstdint>
#include <string>

#include "platform/zip_reading.h"

// Extraction stops, and fails, beyond this size: a configuration text file
// is far smaller, and a hostile archive must not fill the disk.
constexpr uint64_t kMaxConfiguracionExtraida = 16ull << 20;
// What Extrae gives for an entry beyond its cap (no minizip result has it).
constexpr int kZipDemasiado = -1000;

class ArchivoZip {
 public:
  // Opened through the read door: a FIFO or a device at the name is refused.
  explicit ArchivoZip(const std::string& path) : zip_(platform::OpenZipForReading(path)) {}
  ~ArchivoZip() {
    if (zip_ != nullptr) unzClose(zip_);
  }
  ArchivoZip(const ArchivoZip&) = delete;
  ArchivoZip& operator=(const ArchivoZip&) = delete;

  bool Abierto() const { return zip_ != nullptr; }
  // Makes the configuration entry (name compared without regard to case) the
  // current one; the minizip result.
  int LocalizaConfiguracion();
  // Extracts the current entry to destino, whatever name the archive gives
  // it, through a temporary file beside it; a failed extraction (a bad CRC,
  // more than the cap) leaves destino as it was. The minizip result (UNZ_OK
  // when done), or kZipDemasiado for an entry that says or turns out to be
  // larger than maximo (one that says so is not decompressed at all).
  int Extrae(const std::string& destino, uint64_t maximo = kMaxConfiguracionExtraida);

 private:
  unzFile zip_;
};
