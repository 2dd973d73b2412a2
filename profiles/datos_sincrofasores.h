#pragma once
// Synchrophasor frames (IEEE C37.118, big-endian) read into the device: the
// configuration frame (CFG-2) into its configuration and magnitude list, a
// data frame as one sample appended to each magnitude of the list.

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

// The configuration frame's fixed part (through DGNMR), the PMU's FNOM and
// CFGCNT and the frame's DATA_RATE and CHK; each phasor or analog value adds
// a 16-byte name and a 4-byte conversion word.
constexpr std::size_t kTamFijoTramaCfgSF = 46;
constexpr std::size_t kTamColasTramaCfgSF = 8;

// Reads a CFG-2 frame of one PMU into p_LD->sf.cfs and appends its channels
// to the list: the PHNMR phasors, "FREQ", "DFREQ", the ANNMR analog values.
// A FRAMESIZE unlike the length or the counts, a NUM_PMU other than 1, digital
// words or a FORMAT lacking any of bits 0 to 3 are reported and the frame is
// still read; a frame shorter than its counts need is refused, false with no
// channel appended and the configuration left as it was.
bool LeeTramaCfgSincrofasores(const uint8_t* datos, std::size_t n, LOGICAL_DEVICE* p_LD);
