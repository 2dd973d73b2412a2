#pragma once
// A device's own configuration file (".cfp", a "CFG file") read in the syntax
// of the device profiles: user groups of status elements, settings and
// actions ("ESTADO_61850", "AJUSTES_61850", "MANIOBRAS_61850"), extra
// signals, magnitudes and commands ("CFG_RECURSOS"), FILESET entries and a
// table of texts ("CFG_TEXTOS"); and their merging into the device model
// built from the profile. Devices send these files, so every count, length
// and position taken from one is checked before use.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/Parser.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "profiles/arboles_perfil.h"
#include "profiles/recursos_perfil.h"

// ---- block index

// A block of a CFG file: its name (cut to 31 characters) and the stream
// position of the last character of its header line. Positions are offsets
// in the stream's decoded text, so a file with CR LF and the same file with
// LF give the same blocks.
struct BLOQUE_CFG {
  char nombre[32];
  int64_t posicion;
};

// Names in byte order, case counting.
struct OrdenBloquesCfg {
  using is_transparent = void;
  bool operator()(const BLOQUE_CFG& a, const BLOQUE_CFG& b) const;
  bool operator()(const BLOQUE_CFG& a, std::string_view b) const;
  bool operator()(std::string_view a, const BLOQUE_CFG& b) const;
};
using INDICE_BLOQUES_CFG = std::set<BLOQUE_CFG, OrdenBloquesCfg>;

// Fills the index with the blocks of the file (the first of two same-named
// blocks wins). False, after its message, when the file cannot be opened
// ("No se puede abrir el fichero de lectura:%s") or holds no block ("No ha
// ningun bloque").
bool IndexaBloquesCfg(const std::string& path, INDICE_BLOQUES_CFG& indice);
// The same over an open stream, read from its start.
bool IndexaBloquesCfg(CFlujoTexto& f, INDICE_BLOQUES_CFG& indice);
// The entry with that name, null when there is none.
const BLOQUE_CFG* BuscaBloqueCfg(const INDICE_BLOQUES_CFG& indice, const char* nombre);

// True when the configuration file holds the log tool's block
// ("CFG_BRIMWELL"); a file that cannot be indexed is reported.
bool TieneBloqueCfgBrimwell(const std::string& path);

// ---- reading

// What one CFG file brings; a member is null when the file lacks its block or
// the block could not be read. The settings groups are kept in the order in
// which they are hung: 1, 3, 4, 5, 2.
struct LD_CFP {
  GRUPO_ESTADO_PRC* p_grp_est_1 = nullptr;    // under "EST\MEDS"
  GRUPO_ESTADO_PRC* p_grp_est_2 = nullptr;    // under "EST\UNIDS"
  GRUPO_AJUSTES_PRC* p_grp_ajs_1 = nullptr;   // under "AJS\AJSREGS\ASUCS\MSUC"
  GRUPO_AJUSTES_PRC* p_grp_ajs_3 = nullptr;   // under "AJS\COMS\PROTOCOL\SYSLOG\MSOE"
  GRUPO_AJUSTES_PRC* p_grp_ajs_4 = nullptr;   // under "AJS\COMS\PROTOCOL\SYSLOG\MFCLT"
  GRUPO_AJUSTES_PRC* p_grp_ajs_5 = nullptr;   // under "AJS\COMS\PROTOCOL\SYSLOG\MSVRT"
  GRUPO_AJUSTES_PRC* p_grp_ajs_2 = nullptr;   // under "AJS"
  GRUPO_ACCIONES_PRC* p_grp_acs_1 = nullptr;  // under "ACS"
  GRUPO_ACCIONES_PRC* p_grp_acs_2 = nullptr;  // under "ACS"
  CAB_BLOQUE_PRC_RECURSOS* p_recursos = nullptr;
  TablaTraducciones* p_textos = nullptr;
  CAB_BLOQUE_PRC_FILESET* p_fileset = nullptr;
};

// Frees every member and the record (null allowed).
void LiberaFicheroCfg(LD_CFP* p);
struct LiberadorFicheroCfg {
  void operator()(LD_CFP* p) const { LiberaFicheroCfg(p); }
};
using FicheroCfg = std::unique_ptr<LD_CFP, LiberadorFicheroCfg>;

// Reads every block of the file; with a null path every member is null. The
// fileset flag (the device's con_fileset) goes to the resources reader. Null
// only when out of memory.
LD_CFP* LeeFicheroCfg(const char* path, bool fileset);
// The same from a stream already open (its name is the one of messages).
LD_CFP* LeeFicheroCfg(CFlujoTexto& f, bool fileset);

// One block each into the record, looked up in the index of the same file.
void LeeEstado61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice);
void LeeAjustes61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice);
void LeeManiobras61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice);
void LeeTextosCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice);
void LeeRecursosCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice, bool fileset);
void LeeFileSetCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice);

// ---- merging into the device

// The device's CFG file (path_cfp_actual when hay_cfp_actual, else none) read
// and merged into the device whose profile trees and tables exist: resources
// first, then the user groups hung in their places, the FILESET entries
// appended and all of them sorted, and the file's text table as the device's
// translator. False, with nothing merged, only when the file could not be
// read for lack of memory.
bool IncorporaFicheroCfg(LOGICAL_DEVICE* p_LD);

// Signals of class 'C' are appended with their particular number moved by
// dir_com_sens - UserSD_UniversalOffset; any other signal only gives its
// connection letter to the device's signal of the same universal number, or
// is discarded with a message.
void EmpalmaSeniales(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec);
// The overwrite step for resource signal k; false when the device has no
// signal of its universal number (shown to the user).
bool SobreescribeSenial(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec, int32_t k);
// Magnitudes appended with their particular number moved by dir_com_mags -
// UserSA_UniversalOffset, each with its own copy of its options.
void EmpalmaMagnitudes(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec);
// Commands appended, each with its own copy of its states.
void EmpalmaMandos(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec);
void EmpalmaFileSet(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_FILESET* p_fileset);
// The device's signal table to the trace.
void VuelcaSeniales(const LOGICAL_DEVICE* p_LD);

// Hang a user group as the last child of the group with the acronym path in
// the root's element list (settings and status fall back to the root "AJS"
// or "EST"; actions have no fall-back), then rebuild the root's list. Nothing
// happens for a null group; a missing or wrong parent is shown.
void InsertaGrupoUsuarioEstado(GRUPO_ESTADO* p_raiz, const GRUPO_ESTADO_PRC* p_usr, const char* path);
void InsertaGrupoUsuarioAjustes(GRUPO_AJUSTES* p_raiz, const GRUPO_AJUSTES_PRC* p_usr, const char* path);
void InsertaGrupoUsuarioAcciones(GRUPO_ACCIONES* p_raiz, const GRUPO_ACCIONES_PRC* p_usr, const char* path);

// A device group node built from a profile group, with every node below it.
// Elements the device model cannot take from a user group (settings of other
// types than the plain ones, enumerated-text status elements) are reported
// and left out.
GRUPO_ESTADO* CreaNodoAgrEst(const GRUPO_ESTADO_PRC* p_prc, int32_t nivel, int32_t orden, GRUPO_ESTADO* p_padre,
                             LOGICAL_DEVICE* p_LD);
GRUPO_AJUSTES* CreaNodoAgrAju(const GRUPO_AJUSTES_PRC* p_prc, int32_t nivel, int32_t orden, GRUPO_AJUSTES* p_padre,
                              LOGICAL_DEVICE* p_LD);
GRUPO_ACCIONES* CreaNodoAgrAcc(const GRUPO_ACCIONES_PRC* p_prc, int32_t nivel, GRUPO_ACCIONES* p_padre,
                               LOGICAL_DEVICE* p_LD);
// The children of the profile group into the device group.
void CopiaArbolEstado(GRUPO_ESTADO* p_grp, const GRUPO_ESTADO_PRC* p_prc);
void CopiaArbolAjustes(GRUPO_AJUSTES* p_grp, const GRUPO_AJUSTES_PRC* p_prc);
void CopiaArbolAcciones(GRUPO_ACCIONES* p_grp, const GRUPO_ACCIONES_PRC* p_prc);
