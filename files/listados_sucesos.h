#pragma once
// The events list's text outputs: the tab-separated text a spreadsheet
// opens (".xls") and the SQL script of an "events" table, both written in
// Windows-1252 with CR LF line ends; and the magnitude columns the list and
// both outputs share.

#include <cstdint>
#include <string>
#include <vector>

#include "files/comandos_registros.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;

// The distinct magnitude numbers the device's events carry, ascending; at
// most 128 (a further number is reported and left out).
std::vector<int32_t> NumerosMagnitudesSucesos(const LOGICAL_DEVICE* p_LD);

// True when the file was written ("Se han exportado %d sucesos" told); a
// failure to open, write or close shows the system's error and "No se puede
// exportar a Excel" (or "a SQL").
bool ExportaSucesosXLS(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h);
bool ExportaSucesosSQL(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h);

// The texts of both, as they are written (UTF-8, before the file's
// encoding): the spreadsheet text with the current local time given, the
// SQL statements.
std::string TextoSucesosXLS(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const std::string& hora);
std::string TextoSucesosSQL(const LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r);

// A text as an SQL literal: quoted, its single quotes doubled.
std::string LiteralSQL(const std::string& texto);

// The two outputs into the record lists' outputs.
void RegistraListadosSucesos();
