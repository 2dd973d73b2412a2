#pragma once
// The answers of a simulated session: values made up within the limits the
// device model gives, records with fixed dates and random contents, sends
// and actions that succeed without doing anything. The values come from the
// program's generator (core/aleatorios.h), so a seeded run repeats them.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/oscilos_cp30.h"
#include "model/datos_tabulados.h"
#include "model/logical_device.h"
#include "model/oscilos.h"
#include "model/registros.h"
#include "profiles/perfil_procome.h"

struct LOGICAL_DEVICE;

// The sample record the oscillography request answers with, in the
// configured oscillography folder.
constexpr const char* kCfgOsciloSimulado = "EJ_KESTA1999.cfg";
constexpr const char* kDatOsciloSimulado = "EJ_KESTA1999.dat";

// Fixed counts of the made-up records.
constexpr int kHistoricosSimulados = 3;
constexpr int kMedidasHistoricoSimulado = 12;
constexpr int kOscilosSimulados = 4;

// The date of every made-up record: 17/05/2003 15:25, random seconds and
// milliseconds; one in ten gets the year 3, marked as a bad date.
FECHA_HORA_REG FechaRegistroSimulada();

// Reads, from the device model: each slot of the request gets a value made
// up by its element's type and the received flag 1; an element without a
// value to make up keeps flag 0. False without a model.
bool GetDeviceLeerValorAjustesSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                     uint8_t* recibidos, LOGICAL_DEVICE* p_LD);
bool GetDeviceLeerValorEcosSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                  uint8_t* recibidos, LOGICAL_DEVICE* p_LD);
bool GetDeviceLeerValorEstadosSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                     uint8_t* recibidos, LOGICAL_DEVICE* p_LD);
bool GetDeviceLeerRelacionesTransformacionSimula(int32_t n, char* const* nombres, float* ratios,
                                                 uint8_t* recibidos, LOGICAL_DEVICE* p_LD);

// Made-up records, appended to the caller's list.
bool GetDevicePideFaltasSimula(std::vector<FALTA_COM>* faltas, LOGICAL_DEVICE* p_LD);
bool GetDevicePideHistoricosSimula(std::vector<HISTORICO_REG>* historicos, LOGICAL_DEVICE* p_LD);
bool GetDevicePideInfoOscilosSimula(std::vector<INFO_OSC>* oscilos, LOGICAL_DEVICE* p_LD);
bool GetDevicePideDatosTabuladosSimula(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD);

// The sample COMTRADE pair of the oscillography folder: 0 when it was read,
// 1 (reported) when a file is missing.
int GetDevicePideOsciloSimula(FICHEROS_OSCILO* oscilo);

// Asks the user for a curve identifier and gives the device that curve: a
// curve the program knows, or a new empty file of that identifier. True in
// every case.
constexpr int kTamCurvaSimulada = 2078;
bool GetDevicePideCurvaSimula(LOGICAL_DEVICE* p_LD);

// Sends and orders: true.
bool GetDeviceEnviaAjustesSimula();
bool GetDeviceEjecutaAccionSimula();
bool GetDeviceEnviaConfiguracionSimula();
bool GetDeviceEnviaIdiomaSimula(LOGICAL_DEVICE* p_LD);
bool GetDeviceEnviaCurvaSimula(LOGICAL_DEVICE* p_LD);
bool GetDeviceEnviaOsciloSimula();
bool GetDeviceEjecutaOrdenOsciloSimula();
// Every signal of the selection marked to write becomes written, now.
bool SimulaEscrituraSeniales(LOGICAL_DEVICE* p_LD);
// The field order of simulated and emulated devices.
bool GetDeviceOrdenCamposSimula(bool flags[kNumFlagsOrdenCampos]);

// A user curve's 26-byte identification (a 16-byte identifier, 8 bytes of
// date, a 16-bit version) into the curve's fields.
void IdentificacionCurva(const uint8_t ident[26], DESC_CURVA* curva);
// The save dialog of a user curve file: ".crv" forced, the chosen folder
// becomes the configured curves folder. False on Cancel.
bool EligeFicheroCurva(std::string* path, bool botones_traducidos);

// Writes the sample COMTRADE pair into the folder (with its final
// separator); false when a file could not be written.
bool EscribeOsciloSimulado(const char* carpeta);
