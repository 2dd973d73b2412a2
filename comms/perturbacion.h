#pragma once
// The disturbance-data transfer of the IEC 60870-5-103 devices (ASDUs 23 to
// 31, cause of transmission 31), one step a service, and the ".osc" file it
// fills: the header, the tags, then each channel's header and samples, all
// numbers big-endian and every real widened to 64 bits.
//
// The caller runs the steps: select the fault, create the file, ask for the
// data, the tags (which write the header, or the caller writes it with no
// tags), acknowledge the tags, then ask for every channel in turn.

#include <cstdint>
#include <cstdio>

#include "comms/fichero_osc.h"
#include "comms/sesiones.h"

// Orders (ASDU 24) and acknowledgements (ASDU 25): the type of order.
constexpr uint8_t TOO_SELECCION_FALTA = 1;
constexpr uint8_t TOO_PETICION_DATOS = 2;
constexpr uint8_t TOO_ABORTA_DATOS = 3;
constexpr uint8_t TOO_PETICION_CANAL = 8;
constexpr uint8_t TOO_PETICION_MARCAS = 16;
constexpr uint8_t TOO_ABORTA_MARCAS = 17;
constexpr uint8_t TOO_FIN_CANAL = 35;  // end of a channel without abort
constexpr uint8_t TOO_CANAL_RECIBIDO = 66;
constexpr uint8_t TOO_MARCAS_RECIBIDAS = 68;

// The octets 2 to 14 of the ready-for-data answer (ASDU 26): FAN, NOF, NOC,
// NOE, INT and the time tag, as they came.
constexpr int TAM_DATOS_FALTA = 13;
// Samples a channel buffer holds before it goes to the file.
constexpr int CAPACIDAD_CANAL_OSC = 27000;
// Tags one ASDU 29 can carry: three octets each from octet 5.
constexpr int MAX_MARCAS_ASDU = (247 - 5) / 3;

struct CANAL_PERTURBACION;
// Writes the buffered samples of a channel (its header too on the first
// flush, then `*primera` turns false); false when the file refused them.
using EscribeCanal = bool (*)(FILE* f, bool* primera, const CANAL_PERTURBACION* canal, const char* nombre,
                              const char* unidad);

struct CANAL_PERTURBACION {
  uint16_t num_muestras = 0;  // NOE, the samples announced
  uint16_t capacidad = 0;     // samples `muestras` holds
  int16_t* muestras = nullptr;
  uint16_t n_muestras = 0;    // samples buffered
  EscribeCanal escribe = nullptr;
  float rpv = 0;
  float rsv = 0;
  float rfa = 0;
};

// The header's tag count until the first tag ASDU, or none, says.
constexpr uint16_t MARCAS_DESCONOCIDAS = 0xFFFF;

// The tags of one ASDU 29.
struct LISTA_MARCAS {
  MARCA_OSC marcas[MAX_MARCAS_ASDU];
  int n = 0;
};

// Told the step ("Petición Datos Perturbación", "Petición Datos Digitales")
// and mode 1 before the order goes; an answer of 3 turns it into its abort.
using ProgresoPerturbacion = int (*)(const char* texto, int modo);

// The frequency of the header: 60 Hz for an interval of 1389 µs, else 50.
uint16_t FrecuenciaOsc(int intervalo);

// Selection of the fault (TOO 1) and one class 1 poll; the octets 2-14 of an
// ASDU 26 that passes the check go to `datos_falta`.
bool SeleccionaFaltaPerturbacion(SESION_INT* sesion, uint8_t dir, uint16_t fan, uint8_t datos_falta[TAM_DATOS_FALTA]);
// Request for the disturbance data (TOO 2); false when an exchange failed
// or a checked answer is not ASDU 28.
bool PideDatosPerturbacion(SESION_INT* sesion, uint8_t dir, uint16_t fan, ProgresoPerturbacion progreso);
// Request for the tags (TOO 16), then the polls that bring them: the header
// is written with the first ASDU 29 (TAP 0), the tags as they come. An ASDU
// whose NOT passes its end fails, and so does a file that refuses a write.
bool PideDatosDigitalesPerturbacion(FILE* f, SESION_INT* sesion, uint8_t dir, uint16_t fan, CABECERA_OSC* cabecera,
                                    ProgresoPerturbacion progreso, LISTA_MARCAS* marcas);
// Acknowledges the tags (TOO 68) and polls once: an ASDU 27 gives the first
// channel's ACC, RPV, RSV and RFA.
bool ReconoceCanalAnalogico(SESION_INT* sesion, uint8_t dir, uint16_t fan, uint8_t* acc, CANAL_PERTURBACION* canal,
                            ProgresoPerturbacion progreso);
// Requests channel ACC (TOO 8) and writes it; true when it ended with TOO
// 35 and its acknowledgement went. An ASDU 30 whose NDV passes its end, or
// samples past NOE, fail.
bool PideCanalPerturbacion(FILE* f, SESION_INT* sesion, uint8_t dir, uint16_t fan, uint8_t acc,
                           CANAL_PERTURBACION* canal, const char* nombre, const char* unidad);

// The segment writer of a channel: its header on the first flush (with the
// RPV, RSV and RFA the record holds then), then the buffered samples.
bool EscribeCanalOsc(FILE* f, bool* primera, const CANAL_PERTURBACION* canal, const char* nombre,
                     const char* unidad);
