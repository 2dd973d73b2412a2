#pragma once
// Installation files (".sbs"): a substation's text, its protocol and the
// channel settings that reach its devices. The program writes version 'C';
// the older 'A' and 'B' files are rewritten as 'C' files, keeping only their
// text, the first time they are read.

#include <cstdint>
#include <string>

#include "comms/DatosCom.h"

class CFlujoTexto;

constexpr int TAM_TEXTO_SUBESTACION = 256;

constexpr int32_t PROTOCOLO_NINGUNO = 0;
constexpr int32_t PROTOCOLO_PROCOME30 = 1;

struct INSTALACION_SBS {
  char version = 'C';  // 'C' in memory after any read
  char texto_subestacion[TAM_TEXTO_SUBESTACION] = {};
  int32_t protocolo = PROTOCOLO_NINGUNO;
  DatosCom datos_com;  // only the fields the file carries are meaningful
};

// Writes the record as a 'C' file through a temporary file renamed over
// the path. The record's text is cleaned and its ',' become '@' first.
// False, after telling the user, when the file cannot be written.
bool EscribeFicheroSbs(INSTALACION_SBS* sbs, const std::string& path);
// False, silently, when the file cannot be opened; format errors are told.
// A TLS installation also takes the settings of its side file (ajustes_tls.h).
bool LeeFicheroSbs(INSTALACION_SBS* sbs, const std::string& path);
// Any version from an open file; an 'A' or 'B' file is rewritten at path
// and the stream is opened again on the new file.
bool LeeDatosSbs(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path);
bool LeeDatosSbsVersionB(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path);
bool LeeDatosSbsVersionC(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path);

void PonValoresPorDefectoSbs(INSTALACION_SBS* sbs);
// The timing a line gets from its speed and kind: first-character time,
// message time, time between retries (ms) and number of tries.
void CalculaTiemposDefecto(uint32_t velocidad, uint32_t tipo, uint32_t* t_primer_caracter, uint32_t* t_mensaje,
                           uint32_t* t_entre_reintentos, int32_t* n_reintentos);
// A modem installation whose line is not on this computer becomes a local
// one, and the user is told; true when the record was changed.
bool CompruebaLineaModem(INSTALACION_SBS* sbs);

// The address as the file writes it: the octets from the least significant
// byte of `direccion_ip` on ("10.1.168.192" for 192.168.1.10), and back.
std::string TextoDireccionSbs(uint32_t direccion_ip);
bool DireccionDeTextoSbs(const char* texto, uint32_t* direccion_ip);
