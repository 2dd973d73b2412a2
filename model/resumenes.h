#pragma once
// Group summaries, concatenated states and the texts of elements that name
// signals and magnitudes.

#include "model/logical_device.h"

void InicializaInformacionColectiva(GRUPO_AJUSTES* p_grp);
void InicializaEstadosConcatenados(LOGICAL_DEVICE* p_LD);
void ModificaTextos_SA_SD_Estado(LOGICAL_DEVICE* p_LD);
void ModificaTextos_SA_SD_SC_Ajustes(LOGICAL_DEVICE* p_LD);
