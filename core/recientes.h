#pragma once
// The main window's list of recently used installation files, shown as
// numbered menu commands below an anchor command.

#include <cstdint>
#include <string>
#include <vector>

struct ENTRADA_RECIENTE {
  std::string path;
  std::string nombre;    // as the menu shows it
  int64_t hora_uso = 0;  // time of last use, seconds since 1970
};

struct LISTA_RECIENTES {
  std::vector<ENTRADA_RECIENTE> entradas;
  int id_ancla = 0;  // the entries appear below this command
  int id_base = 0;   // entry i has the command id id_base + i
  int num_ids = 0;   // command ids reserved for the entries
};

// True for the ids reserved for the entries.
bool EsIdReciente(const LISTA_RECIENTES& lista, int id);
// "%d- %s": position from 1 and display name.
std::string TextoMenuReciente(int posicion, const std::string& nombre);
// The status text of an entry's command: "%s, %s" of its time of last use,
// written with formato_fecha_hora, and its path. False, texto untouched, for
// an id outside the reserved range or past the last entry.
bool TextoEstadoReciente(std::string& texto, const LISTA_RECIENTES& lista, int id,
                         const char* formato_fecha_hora);

// The local time of t written with the strftime format, at most 63
// characters; empty when the time does not convert or nothing fits.
std::string FechaHoraATexto(int64_t t, const char* formato);
