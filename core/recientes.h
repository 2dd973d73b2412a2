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
  std::string path;  // the file the list is kept in
  std::size_t maximo = 10;
};

// The installations the main window opened last: commands 40500 and up
// below "Instalaciones", kept in "sbs.ult" of the installations folder.
constexpr int kAnclaUltimasSbs = 40019;
constexpr int kPrimeraUltimaSbs = 40500;
constexpr int kIdsUltimasSbs = 50;
constexpr std::size_t kMaxUltimasSbs = 10;
// Room of an entry's fields, terminator included.
constexpr std::size_t kTamPathUltimo = 260;
constexpr std::size_t kTamNombreUltimo = 132;

constexpr int IDS_NUM_ULTIMOS_FUERA_RANGO = 441;  // "Número de últimos fuera de rango"
constexpr int IDS_FICHERO_DEFECTUOSO = 443;       // "Formato de fichero defectuoso: %s"
constexpr int IDS_TIEMPO_NO_VALIDO = 444;         // "Valor de tiempo no válido"

// The installations folder followed by "sbs.ult".
std::string RutaUltimos();
// An empty list of the installations with its ids, for the file at path.
LISTA_RECIENTES ListaUltimasSbs(std::string path);

// Reads the list's file, newest first. A missing file leaves the list empty
// and is not created; a damaged one is reported, emptied and rewritten as an
// empty list. False when the file was damaged.
bool CargaUltimos(LISTA_RECIENTES& lista);
// The list's bytes as they are written: Windows-1252 when every text has a
// character there, else UTF-8; lines end in CR LF.
std::string TextoUltimos(const LISTA_RECIENTES& lista);
// Replaces the file with the list; a failure is reported, the old file stays.
bool GuardaUltimos(const LISTA_RECIENTES& lista);
// The entry of path gets the name and the time (a new one when there is
// none, over the oldest when the list is full); then newest first.
void AnadeUltimo(LISTA_RECIENTES& lista, const ENTRADA_RECIENTE& entrada);
// Removes the entry of path; false when there was none.
bool BorraUltimo(LISTA_RECIENTES& lista, const std::string& path);
// The entry of the same path takes the name; its time and place stay.
void RenombraUltimo(LISTA_RECIENTES& lista, const ENTRADA_RECIENTE& entrada);
// Newest first, on the whole time.
void OrdenaUltimos(LISTA_RECIENTES& lista);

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
