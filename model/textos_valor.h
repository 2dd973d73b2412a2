#pragma once
// Setting values as text: what every view, listing, export and exchange file
// shows for one copy (REMOTO, the relay's; LOCAL, the PC's) of one table of a
// setting, the option texts, the names of setting types and of the device's
// data kinds, the values the CID exchange file receives, and a few small
// texts of the status and action trees.
//
// Texts go into the caller's std::string; a text that is not written leaves
// it as it was. Every unexpected type, copy or selector value is reported
// through the assertion reporter and the function carries on with the result
// its comment gives. A value copy holds device bytes: every text is read
// within the room of its value (a 128-byte text slot may end without a zero).

#include <cstdint>
#include <string>

#include "model/logical_device.h"
#include "model/nodos.h"

// The settings list's switch: 1 (at start) shows values formatted by type, 0
// as the hexadecimal of their device-form bytes.
int ValoresFormateados();
void FijaValoresFormateados(int valor);

// The text of table ind_tabla (-1: the device's current table; a setting
// without tables always uses table 0) of one copy. con_textos shows option
// texts instead of numbers. True when a text was written or a fault of the
// value was reported in its type's branch; false when the copy holds no value
// for the table, the type has no text form, or the table or copy is outside
// the setting.
bool DameTextoValorAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, bool con_textos, int32_t loc_rem,
                          int32_t ind_tabla);

// The option text of the PC value of a DBOOL, DBITSIMPLE or enumerated
// setting (not DDWORDENUM_CON_UNIDBIT), for the XML writers; no presence bit
// is tested. Another type writes an empty text and gives false.
bool DameTextoValorEnumAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// The option text of a DDWORDENUM_CON_UNIDBIT value in one table of one copy:
// from the list of the unit its selector holds (or falls back on), from the
// other list when that one lacks the value. A unit other than 0 and 1 is
// reported and leaves the text; a value in neither list is reported and
// gives "<<!!op=%d >>".
void DameTextoOpcionUnidBit(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem,
                            int32_t valor);

// The whole text of the option with that value and true; "<<!!op=%d >>" and
// false when none of the num_ops has it.
bool DameTextoOpcion(std::string& texto, const OPCION_ENUM* ops, int32_t num_ops, int32_t valor);

// The constant name of a setting type ("DFLOAT"); "?????" (reported) for a
// type without one (DBITS, DMASCS, DSDS, DLEDS and unknown codes).
const char* DameNombreTipoAjuste(int32_t tipo_aj);
// The type name and the value's size in a communication buffer; always true.
bool DameTipoYTamanioAjuste(std::string& texto, int32_t* tam, const NODO_AJUSTE* p_ajuste);

// What the value texts need of a setting's protocol description.
struct DESC_DATO_REMOTO {
  int32_t IDTipoDatoRemoto = 0;
  char texto[256] = {};
};
// Asks the session manager for the setting's protocol description; false
// when there is none.
bool DameDescripcionRemotaAjuste(DESC_DATO_REMOTO* desc, const NODO_AJUSTE* p_ajuste);
// The text, size and listing code of the description's data kind; always
// true. A kind outside the table shows "%s????" with the description's text,
// writes "!!IDTipoDatoRemoto=%d", gives size 0 and leaves the code.
bool DameTipoDatoRemoto(std::string& texto, int32_t* tam, int32_t* codigo, const NODO_AJUSTE* p_ajuste,
                        const DESC_DATO_REMOTO& desc);
// The same look-up with the size as the result (0 outside the table); a type
// outside the table is told in a box unless avisa is false.
int32_t DameTamTipoDatoRemoto(std::string& texto, int32_t* codigo, const DESC_DATO_REMOTO& desc, bool avisa = true);
// 1 for kind 0, 4 for kinds 1 and 2; 0 (reported) otherwise.
int32_t DameTamTipoDato(int32_t tipo);

// The text the CID exchange file receives for the PC value of table
// ind_tabla (-1: the current table) by the setting's conversion code. It does
// not follow the settings list's switch: the file always gets the value.
// False (reported) when the value is missing or invalid, the conversion is
// unknown, or it needs a parameter or an option the setting lacks.
bool ConvierteValorAjusteACID(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// The translated "Tabla %d activa" with ind_tabla + 1.
void DameTextoTablaActiva(std::string& texto, int32_t ind_tabla);

// A logic command's option text: with elegida, the option the action holds
// chosen (false when none is); otherwise the command state its echo shows
// (false when the command record has no states).
bool DameTextoOpcionMando(std::string& texto, const NODO_ACCION* p_accion, bool elegida);

// The upper limit of the oscillography length setting (a DINT32 without
// tables): the limit the device's model gives for the number of records
// "IAJSOSCNUM" holds in its PC copy, else the setting's own maximum.
int32_t DameMaximoOsciloInt32(NODO_AJUSTE* p_ajuste);
std::string TextoMaximoOsciloInt32(NODO_AJUSTE* p_ajuste);

// The type of the magnitude with that universal number; MFLOAT when the
// device has none.
int32_t DameTipoMagnitud(int32_t num_mag_univ, const LOGICAL_DEVICE* p_LD);
// True for the bit and enumerated status types; another known type gives
// false, an unknown one is reported.
bool EsEstadoDiscreto(const NODO_ESTADO* p_est);
// "TIPOFLOAT" or "TIPOINT" for the numeric status types (true); false for the
// others.
bool DameTipoDatoEstado(std::string& texto, const NODO_ESTADO* p_est);

// On SEF and XUM devices, a DBOOL setting whose protocol description has a
// text shows that text; true when it did.
bool PonTextosOpcionesBool(NODO_AJUSTE* p_ajuste);

// What the caller puts in the text before DameTextoComunGrupo: not yet set.
inline constexpr char kTextoComunSinFijar[] = "vuskemarlowin";
// True when every setting below the group (at any depth) whose value text
// can be made, with option texts, in that copy and table, has the same text;
// the first one found replaces the sentinel. False at the first difference,
// or (reported) at a child of an unknown kind.
bool DameTextoComunGrupo(std::string& texto, GRUPO_AJUSTES* p_grp, int32_t loc_rem, int32_t ind_tabla);
