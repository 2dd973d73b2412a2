#pragma once
// The faults list's text export: a tab-separated text file (".xls") that a
// spreadsheet opens, in Windows-1252 with CR LF line ends. Each export
// writes one block: the time of the export, the title, the list's column
// headers and every chosen record with its pairs of signals, its other
// signals and its magnitudes.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "files/comandos_registros.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;

// The value character of a signal: " " off, "V" on, "?" for any other
// value (the report's unknown 255 and -1 among them).
const char* CaracterValorSenial(int32_t valor);

// The block's text (UTF-8, CR LF) for the records; ahora is the export's
// local time.
std::string TextoExportaFaltas(const LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& faltas, std::time_t ahora);

// Writes the block into the file (emptied first with h.sobreescribir,
// appended to otherwise). A file that cannot be opened, written or closed
// shows the system error, then "No se puede exportar a Excel", and gives
// false; success tells how many records went out.
bool VuelcaTextoFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& faltas, const HEXPORT_REGS& h);
