#pragma once
// Checks of typed, read and imported values (integers, decimals on a step
// grid, IPv4 addresses, network masks, MAC addresses, times, versions) and
// the texts of decimals. A check warns the user only when its warn flag is
// set; the checks on dialog controls read the controls through
// platform::DialogItems so that they run without widgets.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dialog_items.h"

// Tolerance of a step grid, as a fraction of the step, and the step below
// which there is no grid.
constexpr double kToleranciaPaso = 0.51;
constexpr double kPasoMinimo = 1e-9;

// Integers: optional blanks, then a decimal number with an optional sign or
// "0x"/"0X" and hexadecimal digits, then optional blanks; minimo <= value <=
// maximo. The step is not used. Values beyond 32 bits are taken as the
// nearest 32-bit value (hexadecimal as 32-bit patterns: "0xFFFFFFFF" is -1).
bool CogeEntero(const char* texto, int32_t& resultado, int32_t minimo, int32_t maximo, int32_t paso, bool aviso);

// The decimal number at the start of texto (after blanks) in plain decimal
// notation, whatever the locale: digits, an optional point and decimals, an
// optional exponent. 0 when there is none; *fin (when given) points just
// after what was taken, or at texto when nothing was.
double TextoADecimal(const char* texto, const char** fin = nullptr);

// Checks of setting types that have no format.
template <typename... Args>
constexpr bool ValidaSiempre(const Args&...) {
  return true;
}

// Checks of dialog controls; the control's text is read with at most 63
// characters unless said otherwise.
bool LeeItemEntero(const platform::DialogItems& dlg, int control, int32_t minimo, int32_t maximo, int32_t ignorado);
bool ValidaItemEntero(const platform::DialogItems& dlg, int control, int32_t minimo, int32_t maximo, int32_t paso,
                      bool aviso);
// Stores the value moved down onto the grid of minimo and paso.
bool LeeItemEnteroPaso(const platform::DialogItems& dlg, int control, int32_t& resultado, int32_t minimo,
                       int32_t maximo, int32_t paso);
// On success with a grid, writes the value snapped to the grid back.
bool ValidaItemDecimal(platform::DialogItems& dlg, int control, float minimo, float maximo, float paso, bool aviso);
bool ValidaItemHora(const platform::DialogItems& dlg, int control, bool desde_0001, bool aviso);
// The whole text, measured in Windows-1252 bytes, must be under tam_maximo.
bool ValidaItemLongitud(const platform::DialogItems& dlg, int control, int tam_maximo, bool aviso);
bool ValidaItemMAC(const platform::DialogItems& dlg, int control, const uint8_t minimo[6], const uint8_t maximo[6],
                   bool aviso);
bool LeeItemMAC(const platform::DialogItems& dlg, int control, uint8_t resultado[6]);
// The text of a 128-byte text setting in its device form (Windows-1252),
// zero-padded and always terminated.
void LeeItemTexto128(const platform::DialogItems& dlg, int control, uint8_t (&resultado)[128]);

// Checks and conversions of texts. MAC texts take '-', '.' or ':' between
// their six fields (the same one throughout).
bool ValidaTextoIP(const char* texto, bool aviso);
uint8_t TextoAIP(const char* texto, uint8_t resultado[4]);
bool ValidaTextoMAC(const char* texto, bool aviso);
void TextoAMAC(const char* texto, uint8_t resultado[6]);
bool ValidaTextoHora(const char* texto, bool desde_0001, bool aviso);
void TextoAHora(const char* texto, uint8_t resultado[3]);
// The mask's 32 bits are taken in written order, the most significant bit of
// each byte first: it must start with a one, end with a zero and never go
// from zero back to one.
bool ValidaMascaraRed(const uint8_t mascara[4], bool aviso);
bool LeeVersionDosCifras(uint8_t resultado[2], const char* texto);
uint32_t TextoHexAEntero(const char* texto);

// A value's text as a report line shows it: a long one cut to its first 64
// characters and "...".
std::string TextoValorInforme(const char* texto);

// Checks of values imported from a settings file: a value that fails adds a
// line to the report file and gives false.
bool ValidaValorTablaIP(const char* informe, const char* valor, const char* nombre, int tabla);
bool ValidaValorTablaMAC(const char* informe, const char* valor, const char* nombre, int tabla);
bool ValidaValorTablaHora(const char* informe, const char* valor, const char* nombre, int tabla);
bool ValidaValorTablaDecimal(const char* informe, const char* nombre, int tabla, float minimo, float maximo,
                             float paso, const char* valor);

// Step grid: the values minimo + k * paso, k >= 0.
// True when a grid value lies strictly within 0.51 * paso of valor (or when
// there is no grid); otherwise the grid values just below and above it.
bool ValoresCercanos(double valor, float minimo, float paso, double& inferior, double& superior);
// The grid value within 0.51 * paso of valor (valor itself when there is
// none), with results near zero made exactly 0.
double AjustaAPaso(float minimo, float paso, double valor);
// The float form without the zero rule; returns the grid index, -1 (valor
// unchanged) when no grid value is near.
int AjustaARejillaFloat(float minimo, float paso, float& valor);
double InicioRejilla(double valor, float minimo, float paso);
bool FloatIgualesConPaso(float a, float b, float paso);
int PasosEntre(float desde, float hasta, float paso);

// Float tests and texts.
bool FloatMenorEpsilon(double x);
bool EsInfinito(float x);
bool TextoSiInfinito(float x, std::string& texto);
bool EsNaN(float x);
bool TextoSiNaN(float x, std::string& texto);
bool ExcedeLimite14(float a, float b);
float RadianesAGrados(float x);
int DecimalATexto(std::string& texto, int decimales, double valor);
void DecimalATexto2(std::string& texto, int decimales, double valor);
void EnteroATexto(std::string& texto, int32_t valor);
// Valid until the next call on the same thread.
const char* TextoDeEntero(int32_t valor);
int QuitaCerosDecimales(std::string& texto);
int NumDecimales(double x);
int DecimalesDeTexto(const char* texto);
