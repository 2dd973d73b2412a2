#pragma once
// Finishing steps of the device build that prepare the trees for display:
// the summary of every settings group (shared unit and information text,
// counts of settings with and without tables), the settings shown with
// status elements and groups, and the texts that are only references to a
// magnitude ("SA_0X...") or a signal ("SD_0X...") turned into their names.
//
// Texts are written cut to their fields, never inside a character; the
// summaries compare whole texts.

#include <cstdint>

#include "model/logical_device.h"
#include "model/recursos.h"

// What a summary buffer holds until a setting fills it.
constexpr char CADENA_VACANTE[] = "vuskemarlowin";

// Summarises the group and every group below it. A group of 4 or more
// children, all settings of one type with one text, numbers their texts
// "|1", "|2", ... so that the rows can be told apart. A group whose settings
// all take their unit from a selector ends with no common unit and an empty
// unit text.
void InicializaInformacionColectiva(GRUPO_AJUSTES* p_grp);

// Appends the settings of the profile's ESTADOS_CONCATENADOS block to the
// lists of their status elements and groups (an entry may name a group at any
// depth), marks them concatenado and sets
// hay_concatenados. A setting the list already holds (from the profile's line
// of the element or group) is not added again. An element or setting the
// trees do not hold is reported and left out, and so is a fifth setting for
// one element. Returns the block;
// null when the device lacks its status or settings tree or the profile has
// no such block.
const CAB_ESTADOS_CONCATENADOS* InicializaEstadosConcatenados(LOGICAL_DEVICE* p_LD);

// Every status element: no magnitude, no signal, factor 1; a reference text
// becomes the name of its magnitude (num_senial_SA) or signal
// (num_senial_SD), with the number prefix as NombresEstadoConNumero says;
// any other text is translated through the data dictionary.
void ModificaTextos_SA_SD_Estado(LOGICAL_DEVICE* p_LD);
// The same for the texts of every setting (names without the number), and of
// the logical elements of DEDS settings and of both lists of DSDSLEDS
// settings (signal references only).
void ModificaTextos_SA_SD_SC_Ajustes(LOGICAL_DEVICE* p_LD);

// Program-wide: whether the names that replace status texts begin with their
// universal number ("0X%04X, "). Off at start.
bool NombresEstadoConNumero();
void FijaNombresEstadoConNumero(bool con_numero);
