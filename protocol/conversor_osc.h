#pragma once
// A disturbance record collected the IEC 60870-5-103 way, kept in the file
// "prueba.osc", to COMTRADE: "prueba2.cfg" and an ASCII "prueba2.dat", all
// three in the program's temporary folder. Every analog channel is rescaled
// to 0..8192, its multiplier and offset written to the last digit of their
// double so that every value reads back within half a step, and the digital
// tags become one state per sample. The device
// model names the channels (its oscillography channels the last collection
// received, in order) and the digital signals (the logical elements of its
// first DSDSLEDS setting, by INF).
//
// The configuration file is COMTRADE 1999 (IEEE C37.111-1999) ASCII: analog
// lines of 13 fields (primary and secondary from the channel's RPV and RSV,
// values in primary), digital lines of 5 with no phase or circuit, the time
// multiplier 1 after the file type.

#include <cstddef>
#include <cstdint>

#include "comms/conversores_oscilos.h"

struct LOGICAL_DEVICE;

// The record file's octets to the pair. The two times are written as given
// (the collection gives "dd/mm/yyyy,hh:mm:ss.uuuuuu"). False for a file
// whose header does not read "OSC" (without a word), and, with the reason
// reported, for a file cut short or claiming more than it holds, a sample
// interval of 0, more than 256 digital channels, a channel whose factors give
// no value, or more channels than the device received.
bool ConvierteDatosOscAComtrade(const uint8_t* osc, std::size_t n, const LOGICAL_DEVICE* p_LD,
                                const char* hora_disparo, const char* hora_inicio, PAR_COMTRADE* salida);

// The files: true when both were written; the user is told when a file
// cannot be opened or written.
bool ConvierteOscAComtrade(const char* hora_disparo, const char* hora_inicio, const LOGICAL_DEVICE* p_LD);
