#include "model/resumenes.h"

// Placeholders until the summaries exist.
void InicializaInformacionColectiva(GRUPO_AJUSTES* /*p_grp*/) {}
void InicializaEstadosConcatenados(LOGICAL_DEVICE* /*p_LD*/) {}
void ModificaTextos_SA_SD_Estado(LOGICAL_DEVICE* /*p_LD*/) {}
void ModificaTextos_SA_SD_SC_Ajustes(LOGICAL_DEVICE* /*p_LD*/) {}
