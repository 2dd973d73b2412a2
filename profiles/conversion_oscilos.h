#pragma once
// The oscillography record of the device's list into the protocol layer's
// descriptor, with which the record is asked for, printed or deleted, and
// the descriptor back into a list record.

#include "model/oscilos.h"

// Dates (bad-format flag dropped), trigger flag and time, channel counts,
// frequency flag, frequency and number. A frequency code of 1 gives 60 Hz and
// 0 gives 50 Hz; another code is reported ("FALSE") and leaves the
// frequency as it was.
void ConvierteDescriptorOsciloProc(DESCRIPTOR_OSCILO* destino, const INFO_OSC& origen);

// The same fields the other way (a date that is not a calendar time gets the
// bad-format flag); the frequency code is 1 from 55 Hz up. State, path, mark
// and binary flag are the list's and stay as they are.
void ConvierteDescriptorOsciloAListaProc(INFO_OSC* destino, const DESCRIPTOR_OSCILO& origen);
