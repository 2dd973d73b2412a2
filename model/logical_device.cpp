/*
 * Creates and releases the device record and answers look-ups in its tables. Release starts with
 * the active-table action, goes on to the three trees and then the tables, and expects several
 * other members to have been emptied beforehand. The searches are linear scans in which the first
 * match wins, and they return pointers into the tables, so a result must not outlive its table.
 * The last function checks a record's date and time and does not use the device.
 */
#include "model/logical_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/lista_elementos.h"
#include "model/rasgos_arbol.h"

namespace {

// True when the action is one of the nodes of the tree below the group.
bool AccionEnArbol(const GRUPO_ACCIONES* p_grp, const NODO_ACCION* p_acc) {
  // Nodes are compared by address, not by content, going down into subgroups. An empty or null
  // group contains nothing.
  if (p_grp == nullptr) return false;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ACCION && h.p == p_acc) return true;
    if (h.tipo == D_GRUPO_ACCIONES && AccionEnArbol(static_cast<const GRUPO_ACCIONES*>(h.p), p_acc)) return true;
  }
  return false;
}

}  // namespace

// Gives null when memory runs out. The result has to be released through LiberaLD, which uses
// delete to match this new.
LOGICAL_DEVICE* CreaLD() {
  return new (std::nothrow) LOGICAL_DEVICE();
}

// The active-table action may be a node of the actions tree or stand alone. Just the standalone
// one is released here, since a tree node goes with its tree. The pointer is cleared in both
// cases, so a second call does nothing.
void LiberaAccionTablaActivaSuelta(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  if (p_LD->p_acc_tabla_activa != nullptr && !AccionEnArbol(p_LD->p_grp_acs, p_LD->p_acc_tabla_activa)) {
    LiberaInfoAdicAccion(p_LD->p_acc_tabla_activa);
  }
  p_LD->p_acc_tabla_activa = nullptr;
}

void LiberaLD(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  // Must come before the trees are released: it walks the actions tree to decide who owns the
  // action, and would otherwise read freed nodes.
  LiberaAccionTablaActivaSuelta(p_LD);
  if (p_LD->p_grp_ajs != nullptr) LiberaArbolAjustes(p_LD->p_grp_ajs);
  if (p_LD->p_grp_est != nullptr) LiberaArbolEstado(p_LD->p_grp_est);
  if (p_LD->p_grp_acs != nullptr) LiberaArbolAcciones(p_LD->p_grp_acs);
  p_LD->p_grp_ajs = nullptr;
  p_LD->p_grp_est = nullptr;
  p_LD->p_grp_acs = nullptr;

  // These arrays go to free, so they must come from the malloc family; a null one is harmless.
  std::free(p_LD->p_rec_sens);
  std::free(p_LD->p_grupos_sens);
  LiberaRecMags(p_LD->n_rec_mags, p_LD->p_rec_mags);
  LiberaRecMandos(p_LD->n_rec_mandos, p_LD->p_rec_mandos);
  std::free(p_LD->p_tipos_sucesos);
  std::free(p_LD->p_fileset);
  std::free(p_LD->p_validaciones);

  // Whoever filled these members must release and null them before this call. The checks report a
  // leftover but do not free it.
  ASERCION(p_LD->p_sucesos == nullptr);
  ASERCION(p_LD->p_faltas == nullptr);
  ASERCION(p_LD->p_historicos == nullptr);
  ASERCION(p_LD->p_oscilos == nullptr);
  ASERCION(p_LD->p_sinop == nullptr);
  ASERCION(p_LD->p_unidades == nullptr);
  ASERCION(p_LD->p_traductor == nullptr);
  ASERCION(p_LD->p_datos_tabulados == nullptr);
  ASERCION(p_LD->p_s_m == nullptr);
  ASERCION(p_LD->sf.p_sf == nullptr);
  delete p_LD;
}

// Each record owns its p_ops array, which has to go before the table that points to it. num_ops
// above 0 must go with a non-null p_ops, and any other count with a null one.
void LiberaRecMags(int32_t n, REC_MAG* p) {
  if (p == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    REC_MAG* p_rec_mags_aux = &p[i];
    if (p_rec_mags_aux->num_ops > 0) {
      ASERCION(p_rec_mags_aux->p_ops != NULL);
    } else {
      ASERCION(p_rec_mags_aux->p_ops == NULL);
    }
    std::free(p_rec_mags_aux->p_ops);
  }
  std::free(p);
}

void LiberaRecMandos(int32_t n, REC_MANDO* p) {
  TrazaPrintf("LiberaRecMandos");
  if (p == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    REC_MANDO* p_rec_mandos_aux = &p[i];
    // Checked in one direction only: an array present with a count of 0 is accepted and freed as
    // well.
    if (p_rec_mandos_aux->num_estados > 0) ASERCION(p_rec_mandos_aux->estados_mando != NULL);
    std::free(p_rec_mandos_aux->estados_mando);
  }
  std::free(p);
}

// A null device and an unknown status both give 0, but just the unknown status is reported.
int DameColorEstadoComms(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return 0;
  switch (p_LD->status_comms) {
    case COMMS_BIEN:
      return 1;
    case COMMS_MAL:
    case COMMS_CONGELADA:
      return 16;
    case COMMS_EMULA:
      return 15;
    default:
      SWITCH_FALLIDO();
      return 0;
  }
}

REC_SEN* BuscaSenialPorAcronimo(const LOGICAL_DEVICE* p_LD, const char* acro) {
  if (p_LD == nullptr || p_LD->p_rec_sens == nullptr) return nullptr;
  for (int32_t i = 0; i < p_LD->n_rec_sens; ++i) {
    if (IgualCampo(p_LD->p_rec_sens[i].acronimo, acro)) {
      return &p_LD->p_rec_sens[i];
    }
  }
  return nullptr;
}

REC_SEN* BuscaSenialPorNumUniv(const LOGICAL_DEVICE* p_LD, int32_t num_univ) {
  if (p_LD == nullptr) return nullptr;
  return BuscaRegistroPorClave(p_LD->p_rec_sens, p_LD->n_rec_sens, num_univ);
}

// Takes the table and its length separately, so it also works on a table not attached to a device.
REC_MAG* BuscaMagnitudEnTabla(REC_MAG* tabla, int32_t n, int32_t num_univ) {
  if (tabla == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (tabla[i].num_univ == num_univ) return &tabla[i];
  }
  return nullptr;
}

REC_MAG* BuscaMagnitudPorNumUniv(const LOGICAL_DEVICE* p_LD, int32_t num_univ) {
  if (p_LD == nullptr) return nullptr;
  return BuscaMagnitudEnTabla(p_LD->p_rec_mags, p_LD->n_rec_mags, num_univ);
}

// The position comes from subtracting the table's start from the record found. A match implies
// that p_LD is not null, so the subtraction can use it.
int BuscaIndiceMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num_univ) {
  REC_MAG* p = BuscaMagnitudPorNumUniv(p_LD, num_univ);
  return p != nullptr ? static_cast<int>(p - p_LD->p_rec_mags) : -1;
}

REC_MANDO* DameRecMandoPorAcronimo(const LOGICAL_DEVICE* p_LD, const char* acro) {
  if (p_LD == nullptr || p_LD->p_rec_mandos == nullptr) return nullptr;
  for (int32_t i = 0; i < p_LD->n_rec_mandos; ++i) {
    if (IgualCampo(p_LD->p_rec_mandos[i].acro, acro)) {
      return &p_LD->p_rec_mandos[i];
    }
  }
  return nullptr;
}

void DameTextoRecMando(char* texto, std::size_t tam, const char* acro, const LOGICAL_DEVICE* p_LD) {
  if (texto == nullptr || tam == 0) return;
  const REC_MANDO* rec = DameRecMandoPorAcronimo(p_LD, acro);
  if (rec != nullptr) {
    // The precision stops at the field's size, so a text that fills the field without a terminator
    // is not read past its end.
    std::snprintf(texto, tam, "%.*s", static_cast<int>(strnlen(rec->texto, sizeof rec->texto)), rec->texto);
  } else {
    // An unknown acronym stays visible: "X1" gives "<< X1 >>".
    std::snprintf(texto, tam, "<< %s >>", acro != nullptr ? acro : "");
  }
}

TIPO_SUCESO* BuscaTextoSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_suceso) {
  if (p_LD == nullptr || p_LD->p_tipos_sucesos == nullptr) return nullptr;
  for (int32_t i = 0; i < p_LD->n_tipos_sucesos; ++i) {
    if (p_LD->p_tipos_sucesos[i].num_suceso == num_suceso) return &p_LD->p_tipos_sucesos[i];
  }
  return nullptr;
}

// The result is not null and must not be freed. An entry whose codigo lacks a terminator is passed
// over, because the caller gets it as a C string, and the search goes on.
const char* BuscaEntradaFileset(const char* acro, const LOGICAL_DEVICE* p_LD) {
  if (p_LD != nullptr && p_LD->p_fileset != nullptr) {
    for (int32_t i = 0; i < p_LD->n_fileset; ++i) {
      const ENTRADA_FILESET& e = p_LD->p_fileset[i];
      if (IgualCampo(e.acro_ajuste, acro) && std::memchr(e.codigo, '\0', sizeof e.codigo)) {
        return e.codigo;
      }
    }
  }
  return "????";
}

int32_t DameNumMagTipoFalta(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? p_LD->num_mag_tipofalta : -1;
}

int32_t DameNumMagTipoDisparo(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? p_LD->num_mag_tipodisparo : -1;
}

void DameMatriculaLD(char* buffer, std::size_t tam, const LOGICAL_DEVICE* p_LD) {
  if (buffer == nullptr || tam == 0) return;
  buffer[0] = '\0';
  if (p_LD == nullptr) return;
  const std::size_t n = strnlen(p_LD->matricula_equipo, sizeof p_LD->matricula_equipo);
  // Leaves one byte for the terminator: with tam = 8, at most 7 characters are copied.
  const std::size_t m = n < tam - 1 ? n : tam - 1;
  std::memcpy(buffer, p_LD->matricula_equipo, m);
  buffer[m] = '\0';
}

REC_SEN* BuscaRegistroPorClave(REC_SEN* tabla, int32_t n, int32_t num_univ) {
  if (tabla == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (tabla[i].num_sen_univ == num_univ) return &tabla[i];
  }
  return nullptr;
}

// Same search as DameRecMandoPorAcronimo, but it traces each record compared and reports a missing
// acronym, so use the other one where absence is normal.
REC_MANDO* DameREC_MANDOdeAcronimo(const char* acro_elem_logico, const LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("DameREC_MANDOdeAcronimo, acro_elem_logico=%s", acro_elem_logico != nullptr ? acro_elem_logico : "");
  if (p_LD != nullptr && p_LD->p_rec_mandos != nullptr) {
    for (int32_t i = 0; i < p_LD->n_rec_mandos; ++i) {
      REC_MANDO& r = p_LD->p_rec_mandos[i];
      TrazaPrintf("DameREC_MANDOdeAcronimo, p_LD->p_rec_mandos[%d].acro=%.*s", i, static_cast<int>(sizeof r.acro),
                  r.acro);
      if (IgualCampo(r.acro, acro_elem_logico)) return &r;
    }
  }
  ASERCION_TEXTO(false, "FALSE");
  return nullptr;
}

// Two stages: EsFechaRegistroValida judges the fields first, then mktime must be able to represent
// the month and time.
bool ValidaFechaRegistro(const FECHA_HORA_REG& f) {
  if (!EsFechaRegistroValida(f)) return false;  // also keeps the year in range for the C library
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  t.tm_year = f.anio - 1900;
  t.tm_mon = f.mes - 1;
  t.tm_mday = 1;  // the day is not given to the C library
  t.tm_hour = f.hora;
  t.tm_min = f.minuto;
  t.tm_sec = f.segundo;
  // A negative value lets the library work out whether daylight saving time applies.
  t.tm_isdst = -1;
  return std::mktime(&t) != static_cast<std::time_t>(-1);
}
