#pragma once
// The version information of an executable: the fixed part (file and product
// versions, flags, system, type) and the company, product and description
// strings. A file without version information leaves every number 0 and
// every text empty.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/version_resource.h"

// The fixed part as the system lays it out (13 x 32 bits).
using INFO_FIJA_VERSION = platform::FixedVersionInfo;

class CInfoVersion {
 public:
  static constexpr std::size_t kTamTexto = 520;

  explicit CInfoVersion(const char* fichero = nullptr);
  ~CInfoVersion() = default;
  CInfoVersion(const CInfoVersion&) = delete;
  CInfoVersion& operator=(const CInfoVersion&) = delete;

  // Reads the kept file again; true when it has version information.
  bool Lee();
  // The string of the first translation; false when absent. The buffer
  // (tam bytes) is emptied first and receives at most tam - 1 bytes.
  bool LeeCadena(const char* nombre, char* buffer, std::size_t tam) const;
  // False for no buffer; otherwise the buffer is cleared and receives at
  // most tam - 2 characters and the terminator.
  bool CompanyName(char* buffer, std::size_t tam) const;
  bool ProductName(char* buffer, std::size_t tam) const;
  bool FileDescription(char* buffer, std::size_t tam) const;
  bool VersionFichero(uint16_t* mayor, uint16_t* menor, uint16_t* build, uint16_t* privada) const;
  bool VersionProducto(uint16_t* mayor, uint16_t* menor, uint16_t* build, uint16_t* privada) const;
  bool Flags(uint32_t* flags) const;
  bool SistemaOperativo(uint32_t* so) const;
  bool Tipo(uint32_t* tipo) const;
  bool Subtipo(uint32_t* subtipo) const;
  bool InfoFija(INFO_FIJA_VERSION* info) const;
  // Appends "major.minor.build.private" of the file version.
  bool TextoVersion(std::string* texto) const;

  const char* Fichero() const { return fichero_; }

 private:
  void Limpia();

  std::unique_ptr<platform::VersionResource> bloque_;
  uint16_t version_fichero_[4] = {};
  uint16_t version_producto_[4] = {};
  uint32_t flags_ = 0;
  uint32_t so_ = 0;
  uint32_t tipo_ = 0;
  uint32_t subtipo_ = 0;
  char fichero_[kTamTexto] = {};
  char compania_[kTamTexto] = {};
  char producto_[kTamTexto] = {};
  char descripcion_[kTamTexto] = {};
};

// The program's own file version as major * 100 + minor (2.14.x.x gives 214);
// 0 without version information.
int VersionPrograma();
