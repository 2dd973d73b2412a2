// The seeds of the random walks: the fixed ones are each walk's own; a run
// asks for more with SETARA_SEMILLAS_AZAR=<n>, from SETARA_PRIMERA_SEMILLA
// (1000 unless given).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace prueba {

// The seeds a run asks for beyond the fixed ones.
inline std::vector<uint32_t> SemillasPedidas() {
  std::vector<uint32_t> semillas;
  if (const char* n = std::getenv("SETARA_SEMILLAS_AZAR")) {
    const char* p = std::getenv("SETARA_PRIMERA_SEMILLA");
    const uint32_t primera = p ? static_cast<uint32_t>(std::strtoul(p, nullptr, 10)) : 1000u;
    for (long i = 0; i < std::strtol(n, nullptr, 10); ++i) semillas.push_back(primera + static_cast<uint32_t>(i));
  }
  return semillas;
}

// A seed's case is named by it, so that a failing one is found again.
inline std::string NombreSemilla(const testing::TestParamInfo<uint32_t>& info) {
  return "Semilla" + std::to_string(info.param);
}

}  // namespace prueba
