#pragma once
// Sending settings to a device. A send is not one write: some settings make
// the device restart, some condition others, some change the device's own
// address. So the send waits until a serial device is ready, lets the user
// choose tables, refuses what the device cannot hold, lists invalid values
// and sends the settings in nine batches in a fixed order, each picked by a
// predicate; it waits for a restarting device to come back and closes the
// session after a KVE device's new address. The changed settings are read
// back at the end and what the device did not take is reported with its
// reasons. User-interface thread; every wait goes through RelojComms.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/segmentos_cp30.h"
#include "model/nodos.h"
#include "sessions/mascara_tablas.h"

struct LOGICAL_DEVICE;
struct SESION_EXT;
class CRecEnv;

// How a batch chooses its settings.
constexpr int32_t MODO_ENVIO_DIFERENCIAS = 0;  // changed and valid values
constexpr int32_t MODO_ENVIO_SELECCION = 1;    // marked settings in the tables of the mask

// A batch's predicate over one setting.
using PredicadoTanda = bool (*)(NODO_AJUSTE* p_aju);
struct TANDA_AJUSTES {
  PredicadoTanda predicado;
  const char* nombre;
};
constexpr int NUM_TANDAS_AJUSTES = 9;
// The nine batches in sending order.
const TANDA_AJUSTES* TandasAjustes();

// The predicates. Those that read the setting's protocol description (c, g,
// o) report "FALSE" and answer false when it cannot be had.
bool provoca_reset_en_HAZ(NODO_AJUSTE* p_aju);
bool es_condicionante8KVE(NODO_AJUSTE* p_aju);
bool es_c152_g9(NODO_AJUSTE* p_aju);
bool es_c153_ghasta56(NODO_AJUSTE* p_aju);
bool es_c153_gdesde57(NODO_AJUSTE* p_aju);
bool es_resto_de_casos(NODO_AJUSTE* p_aju);
// The device's address on a serial or modem line, or on a network line.
bool es_direccion_serie(NODO_AJUSTE* p_aju);
bool es_direccion_red(NODO_AJUSTE* p_aju);
bool es_reinicio_IEC850(NODO_AJUSTE* p_aju);

// The whole send. The selection (the right-hand view's entries) is taken
// over and freed on every path; without one the changed settings are sent.
// True when the send and its read-back went through (or there was nothing
// to send); false when it stopped, and after a KVE address change, whose
// session is then closed (the device model is gone).
bool EnviaAjustes(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion);
// The XUM devices that take their settings group by group, in a fixed
// order of groups.
bool EnviaAjustesXUM(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion);
// True when the device's model code asks for the group-by-group send.
bool EsEnvioAjustesXUM(const LOGICAL_DEVICE* p_LD);
// Every setting and table with a PC value, one at a time, but a 'K' one;
// stops at the first refusal (told). False then.
bool EnviaAjuste(LOGICAL_DEVICE* p_LD);

// Appends one batch to the list: "SG<t>\<acro>" (or the acronym) with the PC
// value of table t in device form; never a 'K' setting.
void PreparaTandaAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, int32_t modo, MascaraTablas mascara,
                         PredicadoTanda predicado);
// The marked settings in the tables of the mask, only those that differ
// when solo_cambiados; for the settings export.
void PreparaEnviarAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, MascaraTablas mascara, bool solo_cambiados);

// The reason of a refusal bit of Mask_TOO_asdu66, translated.
const char* MotivoRechazo(uint32_t bit);
// The report of the last settings send that stopped (EnvioTablasAjustes):
// why it stopped, then what each table it was to change now holds, one
// translated line each; empty when it did not stop.
std::vector<std::string> InformeEnvioTablas(LOGICAL_DEVICE* p_LD);
// A send that goes again with the same values after an earlier pass: what
// each table holds counts both. A table that took the values in an earlier
// pass still holds them, whatever the later pass did with it; the reason is
// the last pass's.
void SumaPasadaAnterior(const ENVIO_TABLAS_AJUSTES& anterior);
// A send in batches that stopped in a later batch: the tables the earlier
// batches changed (each of them whole) count with what the last one left;
// a table an earlier batch changed and the last did not holds part of the
// values sent.
void SumaTandasAnteriores(const ENVIO_TABLAS_AJUSTES& anteriores);
// "No se han modificado %d ajustes" and one line per refusal bit of the mask.
// With the settings tree, then the settings that still differ, by text and
// acronym, those never sent saying so.
std::string ConstruyeMensajeError(int32_t n_ajs_no_modif, uint32_t mascara, GRUPO_AJUSTES* ajustes = nullptr);

// One line ("\n- text (acronym)") per setting of the tree that differs from
// the device in some table; only the settings never sent when asked, else
// every one, those never sent followed by the reason.
std::string AjustesDistintos(GRUPO_AJUSTES* p_grp, bool solo_no_enviables);

// A setting whose PC value in one table is not valid.
struct AJUSTE_INVALIDO {
  char path[512];
  int32_t tabla;
  char acro[128];
};
static_assert(sizeof(AJUSTE_INVALIDO) == 644);
void RecogeAjustesInvalidos(GRUPO_AJUSTES* p_grp, std::vector<AJUSTE_INVALIDO>* invalidos);
// Fills the entry's acronym and its group's path (the table is the caller's).
void DescribeAjusteInvalido(AJUSTE_INVALIDO* entrada, NODO_AJUSTE* p_aju);
