#pragma once
// The converters of the two device families that keep their disturbance
// records in binary forms of their own. Once a record has been fetched and
// kept in a record file (".osc"), these turn it into COMTRADE files in the
// same folder with the same base name:
// - XUM-kind records become COMTRADE 1991 ASCII (".cfg", ".dat");
// - PUQ-kind records (self-powered relays) become COMTRADE 1999 with a
//   BINARY ".dat", and a ".hdr" with the header text.
//
// The converters proper work on the record's bytes and give the files'
// bytes; the functions that take a path read the record, write the files and
// hand them on. Text files are Windows-1252 with CR LF.
//
// Every length, count and position read from a record is checked against the
// record's size before use: a record that claims more than it holds is
// refused as a whole and no file is left behind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/info_ms.h"

// ---- XUM-kind records ----

// The two files of a COMTRADE ASCII pair, as their octets.
struct PAR_COMTRADE {
  std::string cfg;
  std::string dat;
};

// Converts a record of a model whose oscillography kind is 3 (neutro false)
// or of any other kind (neutro true: per-channel ratios and a neutral
// channel). codigo_nominal is the rated-current character of the device's
// model code. False, with the reason reported, for a record that cannot be
// converted: too short for its own header, samples beyond its end, a line
// frequency of 0.
bool ConvierteRegistroXUM(const uint8_t* registro, std::size_t n, const INFO_MS& ms, char codigo_nominal,
                          bool neutro, PAR_COMTRADE* salida);

// The record file at path becomes path's ".cfg" and ".dat". 1 when both were
// written; 0 when the record could not be read or converted or a file could
// not be written (then neither file stays).
int ConvierteOsciloXUMAComtrade(const char* path, INFO_MS* ms, char codigo_nominal);
int ConvierteOsciloXUMAComtradeNeutro(const char* path, INFO_MS* ms, char codigo_nominal);

// ---- PUQ-kind records ----

// What the preparation reads of the device. The session layer gives the
// device's own; a null one stands for no device.
class AjustesOsciloPUQ {
 public:
  virtual ~AjustesOsciloPUQ() = default;
  // The device's model code.
  virtual std::string Matricula() const = 0;
  // The real value of the device's setting of that acronym; false when the
  // device has no such setting.
  virtual bool ValorAjuste(const char* acronimo, float* valor) = 0;
  // Reads the device's settings; false when the read failed.
  virtual bool PideAjustes() = 0;
};

// The analog multiplier and the header text of a PUQ-kind record of the
// device, by its rated current (setting "IAJSNOMINAL_IABC", read from the
// device first when it holds 0). 0; -10 no device, -20 no such setting, -25
// the settings read failed. On failure the multiplier is 0 and the text holds
// what was written so far: the caller must not use them.
int PreparaOsciloPUQ(AjustesOsciloPUQ* equipo, double* multiplicador, std::string* texto);

// The generators: each writes its file beside the record (the record's path
// with its extension replaced) and, once it is written whole, hands its
// octets out and removes it. 0, or a negative code:
//   .hdr  -10 an argument missing; -20 the file not created or written
//   .cfg  -5 an argument missing or a channel count outside 0..4 analog,
//         0..16 digital; -10 the record not readable; -20 the file not
//         created or written; -30 the header cut; -35 more than 1600
//         samples; -36 a line frequency outside 1 to 1000 Hz; -40
//         an invalid trigger date
//   .dat  -5 and -10 as the .cfg; -20 the file not created, or the header
//         or the first sample's digital word cut; -30 an analog reading cut;
//         -31 a digital reading cut; -40 the file not written whole
// A .dat sample: number (32 bits), no time stamp (0xFFFFFFFF), the analog
// values (16 bits each) and, with digital channels, the digital word.
int GeneraHDRComtradePUQ(const char* registro, std::vector<uint8_t>* hdr, const char* texto);
int GeneraCFGComtradePUQ(const char* registro, int analogicos, int digitales, std::vector<uint8_t>* cfg,
                         double multiplicador, char modelo);
int GeneraDATComtradePUQ(const char* registro, int analogicos, int digitales, std::vector<uint8_t>* dat);

// The same on the record's bytes; nombre names the record in the traces.
int CfgComtradePUQ(const uint8_t* registro, std::size_t n, int analogicos, int digitales, double multiplicador,
                   char modelo, const char* nombre, std::string* cfg);
int DatComtradePUQ(const uint8_t* registro, std::size_t n, int analogicos, int digitales, const char* nombre,
                   std::vector<uint8_t>* dat);
