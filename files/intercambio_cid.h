#pragma once
// The settings going back to the companion CID tool (its comma-separated
// file), the value conversions of the fileSet documents named by the
// device's FILESET entries, and the SCL address of a CID path.

#include <cstdint>
#include <string>
#include <vector>

struct LOGICAL_DEVICE;

// Writes the tool's CSV (Windows-1252, CR LF): the header, one line per table
// of each setting that has a CID record, and the active-table line. With
// diagnostico each setting is preceded by its SCL address and group path.
// A file that cannot be written is reported and answers false: the tool
// did not get the settings.
bool EscribeCSVparaCID(LOGICAL_DEVICE* p_LD, const char* path, bool diagnostico);

// fileSet text to value text by the conversion of FILESET entry indice; true
// when that conversion applies (the out text then written, or left as it
// was when no magnitude or signal has the acronym).
bool ConvierteTextoAValorCID(const LOGICAL_DEVICE* p_LD, std::string& salida, const char* texto, int32_t indice);
// Value text to fileSet text, the other way.
bool ConvierteValorATextoCID(const LOGICAL_DEVICE* p_LD, std::string& salida, const char* valor, int32_t indice);

// "IED/AccessPoint/Server/LDevice/LN[...]/DOI[...]/SDI[...]/DAI[...]" for a
// path "LD/prefixLNCLinst$FC$DO$SDI...$DA"; partes gets "LDevice", the prefix,
// lnClass, inst, the DOI, SDI and DAI names. False (reported) for a path
// with fewer than five parts or a node name that does not end in its
// instance number.
bool CreaXPathSCL(std::string& xpath, const char* path, std::vector<std::string>* partes);

// Appends the tokens of texto split at any of the delimiters, empty ones
// skipped.
void TrocearCadena(std::vector<std::string>& tokens, const char* texto, const char* delimitadores);
