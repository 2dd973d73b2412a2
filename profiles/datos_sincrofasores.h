#pragma once
// A synchrophasor data frame (IEEE C37.118, big-endian) read into the
// device's magnitudes: one sample appended to each magnitude of the list.

#include <cstddef>
#include <cstdint>

struct LOGICAL_DEVICE;

// The frame's fixed part: SYNC, FRAMESIZE, IDCODE, SOC, FRACSEC, STAT, FREQ,
// DFREQ; each phasor adds 8 bytes and each analog value 4.
constexpr std::size_t kTamFijoTramaDatosSF = 26;

// Uses the stored configuration (FORMAT, PHNMR, ANNMR) and magnitude list of
// the device. False, with nothing appended, when FORMAT lacks any of bits 0
// to 3, when FRAMESIZE differs from the length received or from 26 + 8 x
// PHNMR + 4 x ANNMR, or when the list holds fewer magnitudes than the frame
// carries; each is reported.
bool LeeTramaDatosSincrofasores(const uint8_t* datos, std::size_t n, LOGICAL_DEVICE* p_LD);

// Whether FORMAT has bits 0 to 3 (polar, float phasors, float analogs,
// float frequency); each missing bit is reported.
bool FormatoSFCompleto(uint16_t format);

// A phasor angle brought into [0, 2 pi) (2 pi taken as 6.2832), in one step
// whatever its size.
float NormalizaAnguloSF(float angulo);
