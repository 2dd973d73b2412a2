#pragma once
// The clock of the communication code: deadlines of receives, pauses between
// retries and the time of the last exchange. A test installs its own clock so
// that retry pauses cost no time.

#include <cstdint>

class RelojComms {
 public:
  virtual ~RelojComms() = default;
  // Milliseconds of a monotonic clock.
  virtual uint64_t AhoraMs() = 0;
  // The pause between two tries; the calling thread waits that long.
  virtual void Espera(uint32_t ms) = 0;
};

// The clock in use: the system's monotonic clock until another is installed.
RelojComms& ObtenRelojComms();
// Installs a clock (not owned); null puts the system clock back.
void FijaRelojComms(RelojComms* reloj);

// Longest wait of a receive in threads mode, whatever the line's own times
// say (10000 ms). Tests shorten it; 0 puts the default back.
uint32_t EsperaMaximaLectorMs();
void FijaEsperaMaximaLectorMs(uint32_t ms);
