#pragma once
// What a device is sent other than its settings: a new configuration, a
// user curve, a language, one oscillography record and the pending values of
// the signal selection. Each shows its own failure in one box and gives
// false; nothing of the device record changes but the language send's
// password and state. User-interface thread.

#include <cstdint>
#include <string>
#include <vector>

struct LOGICAL_DEVICE;
struct SESION_EXT;

// The configuration's archive is built in this much memory; past it the
// send fails ("ZipAdd falla").
constexpr std::size_t kMaxZipConfiguracion = 0x100000;
// Names of the two transfer files in the work folder, left there after the
// send whatever its outcome.
constexpr const char* kFicheroCompilado = "path_cfg_compilado";
constexpr const char* kFicheroComprimido = "path_cfp_nuevo.zip";

// ---- the pieces of the configuration send -----------------------------------
// The version text's digits read as one decimal number, the dots skipped
// ("2.10" is 210); any other character is reported and skipped. Only the
// first 64 characters count; the value wraps at 16 bits as the field does.
uint16_t NumeroVersionConfiguracion(const std::string& version);
// The leading decimal digits of the number text (0 without any), wrapped at
// 16 bits.
uint16_t NumeroConfiguracion(const std::string& numero);
// The 30-byte head of the compressed transfer file before an archive of that
// length. An identifier longer than its 21 bytes is cut.
std::vector<uint8_t> CabeceraComprimido(const std::string& identificador, const std::string& version,
                                        const std::string& numero, uint32_t longitud_zip);
// Writes destino as the compiled configuration's length, the sum of its
// bytes modulo 65536 and its bytes. False (after an assertion) when either
// file cannot be used or origen is larger than kMaxConfiguracionExtraida.
bool EscribeFicheroCompilado(const std::string& origen, const std::string& destino);
// A ZIP archive holding origen as its one entry "temp_1.dat", built in
// memory through our own I/O layer. Past maximo bytes it fails with
// lleno set; error then names the failure.
struct ZIP_MEMORIA {
  std::vector<uint8_t> datos;
  std::string error;
  bool lleno = false;
  bool creado = false;  // the archive could be started at all
};
bool ComprimeConfiguracion(const std::string& origen, ZIP_MEMORIA& zip, std::size_t maximo = kMaxZipConfiguracion);
// Writes destino as the compressed transfer file: the head, then the archive.
// False (after an assertion) when it cannot be written whole.
bool EscribeFicheroComprimido(const std::string& destino, const std::string& identificador,
                              const std::string& version, const std::string& numero,
                              const std::vector<uint8_t>& zip);

// Reads a compact configuration (".cpt") to be sent to the device: whole (its
// blocks as long as their heads say, the compiled sum, the archive's entry
// with its CRC) and made for the device (its profile name one the choice of
// configurations accepts for it and, when the device's profile lists
// compatible checksums, one of them among the file's). Gives the
// configuration's identity and writes the compiled configuration to
// path_compilado as the reader does. False, with a translated line of why
// in *motivo, for a file that must not be sent.
bool LeeCompactoParaEquipo(LOGICAL_DEVICE* p_LD, const std::string& path, std::string& identificador,
                           std::string& version, std::string& numero, const char* path_compilado,
                           std::string* motivo);

// ---- the sends ----------------------------------------------------------------
// Packs the device's new ".cfp" or ".cpt" configuration into the two transfer
// files and, in a live session, sends both. A ".cpt" that LeeCompactoParaEquipo
// refuses is sent nowhere; its line is shown in a box. A simulation session stops after
// writing them, with true.
bool EnviarConfiguracion(LOGICAL_DEVICE* p_LD, SESION_EXT* ses);
bool EnviaCurva(LOGICAL_DEVICE* p_LD);
// The language file the caller has validated for the device's new language.
// A failure drops the cached password and leaves the device COMMS_MAL.
bool EnviaIdioma(LOGICAL_DEVICE* p_LD, const char* path_idioma);
// One record by its base path without extension.
bool EnviaOscilo(LOGICAL_DEVICE* p_LD, const char* base);
// The selection rows waiting to be written (state 1), digital and analog;
// the rows' states are left to the caller.
bool EscribeSeleccionSeniales(LOGICAL_DEVICE* p_LD);
