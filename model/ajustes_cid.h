#pragma once
// The settings the companion CID tool hands over when it starts the program
// with its full parameter set: its comma-separated file (or a fileSet XML
// file) read into the PC copies while the device model is built, the value
// conversions from the tool's form, and the numbering of magnitudes and
// signals on the tool's side.

#include <cstdint>
#include <cstdio>

#include "model/logical_device.h"

// True while the companion tool's full parameter set is in force.
bool HerramientaCIDActiva();

// Sets the device's leidos_ajustes_cid from HerramientaCIDActiva; with the
// tool's parameters, every setting takes its default and then the values of
// the tool's file (CSV, or a fileSet XML file through the reader installed
// with FijaLectorFileSetCID).
void LeeAjustesDesdeCSVdeCID(LOGICAL_DEVICE* p_LD);

// Reads the tool's CSV lines from an open file into the device's settings:
// the CID record of each setting named, its converted value in the PC copy,
// and the active table the tool gives. A line that does not fit the device
// (too few fields, a count past the line, an unknown setting, a table out of
// range, a record that disagrees with one read before) is reported and
// skipped. Returns the number of lines read.
int32_t LeeCSVdeCID(LOGICAL_DEVICE* p_LD, std::FILE* fichero);

// The fileSet XML form of the tool's file is read by the sessions side
// (request list, XML import, result file shown in the text editor).
using LectorFileSetCID = void (*)(LOGICAL_DEVICE* p_LD, const char* path);
void FijaLectorFileSetCID(LectorFileSetCID lector);

// Converts one value of the tool's file by the setting's CID record and
// stores it into the PC copy of table n_tabla (0 for a setting without
// tables). A value the conversion cannot read leaves the setting as it was.
void ConvierteValorDeCSVdeCID(const char* valor, NODO_AJUSTE* p_ajuste, int32_t n_tabla);

// The first user magnitude and user signal: universal and particular
// numbers of the first entry of class 'Z' of the device's table; 511 and 255
// (magnitudes), 32767 and 2047 (signals) when there is none.
void DameRangoMagnitudesUsuario(const LOGICAL_DEVICE* p_LD, int32_t* num_univ, int32_t* num_part);
void DameRangoSenialesUsuario(const LOGICAL_DEVICE* p_LD, int32_t* num_univ, int32_t* num_part);

// A magnitude (DDWORDENUM_MED) or signal (DDWORDENUM_SEN) number between the
// program's universal numbering and the device's, which the tool uses; the
// value of any other type is returned as it is. primero_usuario is the first
// universal number (to the tool) or particular number (from the tool) of the
// user range.
int32_t NumeroACID(const LOGICAL_DEVICE* p_LD, int32_t tipo_aj, int32_t valor, int32_t primero_usuario);
int32_t NumeroDesdeCID(const LOGICAL_DEVICE* p_LD, int32_t tipo_aj, int32_t valor, int32_t primero_usuario);
