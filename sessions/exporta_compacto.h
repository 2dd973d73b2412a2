#pragma once
// The compact configuration file (".cpt") and the compact language file
// (".ipt") that carry a validated configuration or language to another
// computer. The configuration's two blocks are the transfer files of the
// configuration send. Each writer asks for its target, shows its own
// failure and gives false; a failed write leaves no file and an existing
// one as it was. User-interface thread.

#include <cstdint>
#include <string>
#include <vector>

struct LOGICAL_DEVICE;

// The language file read whole is held in this much memory at most.
constexpr std::size_t kMaxIdiomaCompacto = 0x100000;
// The largest compact configuration file written: the CID merge tool takes
// no larger one (each 64 bytes become an element of the CID), nor does
// FICHERO write one.
constexpr std::size_t kMaxFicheroCompacto = 0x100000;

// Profile name, checksum count and checksums as both compact files start.
std::vector<uint8_t> CabeceraFicheroCompacto(const std::string& nomperfil, const std::vector<uint32_t>& checksums);
// Builds the two transfer files for the device's new ".cfp" configuration
// and its compiled configuration.
bool CrearBloqueCompletoConfiguracion(LOGICAL_DEVICE* p_LD);
// A file that would pass kMaxFicheroCompacto is refused ("No se puede crear
// el fichero compacto de configuraciones") and not written.
bool ExportarBloqueConfiguracion(LOGICAL_DEVICE* p_LD);
// path_idioma: the language file validated for the device's new language.
bool ExportarIdiomaCompacto(LOGICAL_DEVICE* p_LD, const char* path_idioma);
