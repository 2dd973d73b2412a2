// Feeds arbitrary bytes, as a device's configuration file, to the CFG reader
// and merges what it reads into a device with the three roots and a few
// paths of the user groups: the block index, the user groups, resources,
// texts and FILESET entries, and the building of device nodes from them. The
// first byte chooses the fileset flag. Whatever the bytes, the reader and
// the merge must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "model/lista_elementos.h"
#include "profiles/fichero_cfg.h"

namespace {

template <class G>
G* Grupo(LOGICAL_DEVICE* ld, G* padre, const char* acro, char (G::*campo)[96], int32_t G::*num, int32_t tipo) {
  G* g = NuevoRegistro<G>();
  std::snprintf(g->*campo, sizeof(g->*campo), "%s", acro);
  g->p_LD = ld;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    g->p_padre = padre;
    AnadeHijoAgr(&padre->hijos, &(padre->*num), tipo, g);
  }
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.cfp", datos, n);

  INDICE_BLOQUES_CFG indice;
  IndexaBloquesCfg(path, indice);
  TieneBloqueCfgBrimwell(path);

  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->con_fileset = n > 0 && (datos[0] & 1) != 0;
  ld->hay_cfp_actual = true;
  std::snprintf(ld->path_cfp_actual, sizeof ld->path_cfp_actual, "%s", path.c_str());
  ld->p_grp_est = Grupo<GRUPO_ESTADO>(ld, nullptr, "EST", &GRUPO_ESTADO::acro_agr_est, &GRUPO_ESTADO::num_elems_agr_est,
                                      D_GRUPO_ESTADO);
  Grupo(ld, ld->p_grp_est, "EST\\MEDS", &GRUPO_ESTADO::acro_agr_est, &GRUPO_ESTADO::num_elems_agr_est, D_GRUPO_ESTADO);
  ld->p_grp_ajs = Grupo<GRUPO_AJUSTES>(ld, nullptr, "AJS", &GRUPO_AJUSTES::acro_agr_ajs,
                                       &GRUPO_AJUSTES::num_elems_agr_aju, D_GRUPO_AJUSTES);
  Grupo(ld, ld->p_grp_ajs, "AJS\\AJSREGS\\ASUCS\\MSUC", &GRUPO_AJUSTES::acro_agr_ajs, &GRUPO_AJUSTES::num_elems_agr_aju,
        D_GRUPO_AJUSTES);
  ld->p_grp_acs = Grupo<GRUPO_ACCIONES>(ld, nullptr, "ACS", &GRUPO_ACCIONES::acro_agr_acs,
                                        &GRUPO_ACCIONES::num_elems_agr_acs, D_GRUPO_ACCIONES);
  IniciaListaAgrEst(ld->p_grp_est);
  IniciaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrAcc(ld->p_grp_acs);

  IncorporaFicheroCfg(ld);
  VuelcaSeniales(ld);
  delete ld->p_traductor;
  ld->p_traductor = nullptr;
  LiberaLD(ld);
  entorno.Olvida();
  return 0;
}
