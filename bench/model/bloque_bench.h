// A packed block as the profile side writes it, for the model benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// Built in a text, which gcc 12 does not take for an overflowing byte array.
class Bloque {
 public:
  Bloque& I(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<char>(u >> (8 * i)));
    return *this;
  }
  Bloque& F(float v) {
    int32_t u;
    std::memcpy(&u, &v, sizeof u);
    return I(u);
  }
  Bloque& T(const char* t) {
    b_.append(t, std::strlen(t) + 1);
    return *this;
  }
  Bloque& B(uint8_t v) {
    b_.push_back(static_cast<char>(v));
    return *this;
  }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(b_.begin(), b_.end()); }

 private:
  std::string b_;
};

}  // namespace bench
