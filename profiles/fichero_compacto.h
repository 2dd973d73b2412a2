#pragma once
// Compact configuration files (".cpt"): the profile name, the profile
// checksums the configuration suits, a compiled configuration and the
// configuration text file zipped as the entry "temp_1.dat". The reader takes
// the configuration out into the work folder ("temp_1.cfp") and reads its
// identity from it.
//
// Layout, little-endian, nothing between fields: profile name size (32-bit,
// 1 to 48), profile name, checksum count (32-bit), checksums (32-bit each),
// compiled part {kind (1 byte), size (32-bit, at least its 6-byte head),
// data: the compiled length, its 16-bit sum, its bytes}, configuration part
// {kind 'Z' or 'I', size (32-bit), a 30-byte head starting with that size and
// a ZIP archive};
// the file ends right after it. Every size is checked against what remains
// of the file before it is used.

#include <cstdint>
#include <string>
#include <vector>

struct PARTE_COMPACTO {
  char tipofichero;
  int32_t tamaniofich;
  std::vector<uint8_t> datos;
};

struct FICHERO_COMPACTO {
  int32_t size_nomperfil;
  std::string nomperfil;
  int32_t numchks;
  std::vector<uint32_t> lista_checksums;
  PARTE_COMPACTO fich_compilado;
  PARTE_COMPACTO fich_configuracion;
};

constexpr int32_t kMaxNombrePerfilCompacto = 48;
// The compiled part starts with a head (length and sum) that is not written
// out with the compiled configuration.
constexpr int32_t kCabeceraCompilado = 6;
// The configuration block starts with a 30-byte identity head whose first
// field is the block's length.
constexpr int32_t kCabeceraConfiguracion = 30;
// The names the configuration takes in the work folder.
constexpr const char* kZipConfiguracion = "configuracion.zip";
constexpr const char* kCfpExtraido = "temp_1.cfp";
constexpr const char* kEntradaConfiguracion = "temp_1.dat";

// Reads a compact file. Each block must agree with its own head (the
// compiled file's length and 16-bit sum, the configuration block's length)
// and the archive's entry must extract with its CRC; only then is the
// compiled configuration (without its head) written to path_compilado, when
// given. On success the three texts hold the identity of the extracted
// configuration and, when asked, path_extraido its path. Every failure is
// traced (and the few the user must see are shown); motivo, when given,
// receives a translated line of why.
bool ObtenerDatosConfiguracionHAZdeCPT(const std::string& path_cpt, FICHERO_COMPACTO& fichero,
                                       std::string& identificador, std::string& version, std::string& checksum,
                                       const char* path_compilado, std::string* path_extraido,
                                       std::string* motivo = nullptr);
// The identity of a compact file alone.
bool ObtenIdentCPT(const std::string& path_cpt, std::string& identificador, std::string& version,
                   std::string& checksum, const char* path_compilado);
// The configuration file the companion tool gives, compact (extension exactly
// "CPT" or "cpt") or plain: the configuration text file's path and the
// identity identifier_version_checksum. Both outputs must come empty.
bool ObtenIdentFicheroConfiguracion(const std::string& path, std::string& path_cfg, std::string& ident_config);
// Extracts "temp_1.dat" of a ZIP archive on disk to destino: 0 when done, 1
// otherwise (after a message). Both readers refuse an entry larger than
// kMaxConfiguracionExtraida (archivo_zip.h) and leave no partial file.
int DescomprimeConfiguracion(const std::string& archivo, const std::string& destino);
