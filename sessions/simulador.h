#pragma once
// The answers of a simulated session that need no device: sends and actions
// that succeed without doing anything, the sample oscillography record and
// the field order.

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
