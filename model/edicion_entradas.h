#pragma once
// Editing the digital inputs of a DEDS setting: which logical inputs go to
// each physical input, and whether negated, in the PC copy (table 0), and
// the texts the digital-inputs form shows for them. Nothing here draws;
// every edit recounts the setting's difference and leaves the repaint to the
// caller.

#include <cstdint>
#include <string>
#include <vector>

#include "model/info_adic.h"
#include "model/nodos.h"

// The record of a DEDS setting, null for any other setting.
ADIC_EDS* AdicEntradas(const NODO_AJUSTE* p_ajuste);

// Whether the device copy and the PC copy hold a value (bit 0 of each).
bool HayValorActualEntradas(const NODO_AJUSTE* p_ajuste);
bool HayValorNuevoEntradas(const NODO_AJUSTE* p_ajuste);

// The physical input a stored assignment names (its index + 1), null for 0
// and for any number beyond the setting's physical inputs: a value from a
// file or a device may name one the setting does not have.
const ED_FIS* EntradaFisicaDe(const ADIC_EDS* p_adic, int32_t num_ED_fis);
// The logical input holds a new assignment to a physical input it has.
bool TieneAsignacionNueva(const ADIC_EDS* p_adic, int32_t ind_log);

// The logical inputs assigned to physical input ind_fis in the copy
// (REMOTO, LOCAL), in logical-input order.
std::vector<int32_t> LogicasDeFisica(const ADIC_EDS* p_adic, int32_t ind_fis, int32_t copia);

// Whether some logical input that either copy assigns to physical input
// ind_fis has a different assignment or negation in the other copy; false
// unless both copies hold a value.
bool FisicaDifiere(const NODO_AJUSTE* p_ajuste, int32_t ind_fis);

enum class ResultadoEdicionEntradas {
  Hecho,
  SinValorNuevo,   // the PC copy holds no value
  YaAsignada,      // connect: the logical input must be disconnected first
  NoEncontrada,    // no such logical or physical input
};

// Connects logical input ind_log to physical input ind_fis in the PC copy,
// not negated. A logical input already connected (to a physical input the
// setting has) is refused and nothing changes.
ResultadoEdicionEntradas ConectaEntradaLogica(NODO_AJUSTE* p_ajuste, int32_t ind_log, int32_t ind_fis);
// Disconnects the logical input numbered num_ED_log in the PC copy; a number
// no logical input has changes nothing.
ResultadoEdicionEntradas DesconectaEntradaLogica(NODO_AJUSTE* p_ajuste, int32_t num_ED_log);
// Inverts the PC negation of logical input ind_log (1 becomes 0, anything
// else 1).
ResultadoEdicionEntradas InvierteNegacionEntrada(NODO_AJUSTE* p_ajuste, int32_t ind_log);

// Texts of the form: the physical input ("Tarjeta %d - Entrada %d" on XUM
// devices, "GOOSE %d " for the GOOSE setting there, "Entrada %d" elsewhere),
// a logical input in the list of all ("T%dE%d %d - %s" or "******* %d -
// %s"), in a value list ("%02d - %s") and as drawn or dragged ("%02d-%s").
std::string TextoEntradaFisica(const NODO_AJUSTE* p_ajuste, int32_t ind_fis);
std::string TextoEntradaLogica(const ADIC_EDS* p_adic, int32_t ind_log);
std::string TextoValorLogica(const ELEM_LOG_ED& e);
std::string EtiquetaLogica(const ELEM_LOG_ED& e);

// The acronym of the setting whose physical inputs are GOOSE inputs.
inline constexpr const char* kAcroEntradasGoose = "IAJSUCGOOSE";
