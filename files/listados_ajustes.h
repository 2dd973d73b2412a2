#pragma once
// The settings listings besides the XML document: an SQL script that creates
// a "settings" table and inserts one row per setting, a tab-separated
// listing opened by spreadsheets (".xls"), and a fixed-width text listing
// whose widths the user chooses. All three are Windows-1252 text with CR LF;
// the settings exported are those the export command marked, with the PC
// values of the tables of its request.

#include <cstdint>
#include <string>

#include "files/comandos_ajustes.h"

struct GRUPO_AJUSTES;
struct NODO_AJUSTE;

// Writes the SQL script to the request's path (a new file when sobreescribir
// is 1, else appended). Failures are told to the user.
void ExportaAjustesSQL(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int tipo);

// Writes the spreadsheet (TIPO_XLS) or text (TIPO_TXT) listing to the
// request's path. Rewrites the request's table mask as the columns written,
// and its widths and enumeration flag as used; the text listing asks them.
void ExportaAjustesXLS(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int tipo);

// Hands both listings to the export command, keeping its print job.
void RegistraListadosAjustes();

// The text listing's choices, remembered for the program run: text width 32,
// table width 8, enumerations as text at start.
struct PARAMETROS_EXP_TXT {
  int32_t ancho_texto = 32;
  int32_t ancho_tabla = 8;
  uint8_t enumerados_texto = 1;
};
PARAMETROS_EXP_TXT& ParametrosExpTXT();

// Appends to salida (Windows-1252) the description of a logic setting's
// program in the spreadsheet; true when the setting's row needs nothing more
// (always, with nothing written, for the text listing).
bool DescribeLogicaAjuste(NODO_AJUSTE* p_ajuste, int tipo, std::string* salida);

// True when the group was visited, or a setting directly in it is marked, or
// the same holds for a group below it.
bool HayAjusteMarcado(const GRUPO_AJUSTES* p_grp);
