#pragma once
// The files of an oscillography record: the three COMTRADE files (".cfg",
// ".dat", ".hdr") sharing one base path. Writing a record collected from the
// device under its name, reading the head of a ".cfg" into a list record
// (1991 and 1999 layouts, as far as the list needs them), reading one date
// line, and copying a record's files. Failures are told to the user here.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/oscilos.h"

// The COMTRADE texts of one collected record, as the collection hands them
// over; the sizes are the texts' byte counts.
struct DATOS_OSC {
  std::vector<uint8_t> registroDAT;
  std::vector<uint8_t> registroCFG;
  std::vector<uint8_t> registroHDR;
  // Set for TIPO_KVE devices: the name comes from the ".cfg" text.
  bool nombrar_por_cfg = false;
};

// Names and writes the three files of a collected record in the
// oscillography folder and makes the record complete (state 1, base path
// set, the line frequency from its ".cfg" when it was not known). When the folder or a file cannot be made the user is told, nothing
// of the record is left on disk and the record keeps its state.
void EscribeComtrade(INFO_OSC* osc, const DATOS_OSC& datos);

// The base name (without folder) a TIPO_KVE record takes from its ".cfg"
// text: five characters of the device, the trigger time (year, month, day,
// hour, minute, second, milliseconds), "_" and the record number. Blanks,
// path separators and control characters become "_". When the text has no
// file-type word after a full trigger line the trigger time of the record is
// used.
std::string NombreComtradePorCfg(const std::string& cfg, const INFO_OSC& osc);

// Fills the record's start and trigger times, channel counts, frequency
// code, binary flag and base path from a ".cfg" file. True when read. With
// `avisa` false what cannot be read is not told to the user.
bool LeeCfgComtrade(INFO_OSC* osc, const char* path, bool avisa = true);

// Reads one date line of a ".cfg" ("dd/mm/yyyy,hh:mm:ss.ffffff"; with
// `antiguo`, a two-digit year reads month first). True when read.
bool LeeFechaCfgComtrade(std::FILE* f, FECHA_HORA_REG* fecha, bool antiguo);

// Copies the files of a record (".hdr" when the source has one). True when
// both ".cfg" and ".dat" were copied; a destination file its owner may not
// write stops the copy, said to be read only.
bool CopiaComtrade(const char* destino, const char* origen);
