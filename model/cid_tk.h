#pragma once
// The CID exchange record of a setting: where the setting sits in the CID
// tool's comma-separated file and how its value converts on the way. The
// settings exchange creates it (with new) the first time the tool's file
// names the setting and frees it through the release it registers
// (FijaLiberadorCid); the model only reads it.

#include <cstdint>
#include <string>
#include <vector>

struct CID_TK {
  char PathEnCsvCID[256] = {};
  int32_t func_conv = 0;       // -1 to 8
  int32_t num_parametros = 0;  // as the file gave it
  // The parameters the file held (at most 63 characters each); a conversion
  // that needs one past the end fails.
  std::vector<std::string> parametros;
};
