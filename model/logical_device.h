#pragma once
// The in-memory model of one device of an open session. Every view, device
// operation and the protocol layer work on a pointer to it. It embeds the
// device's request list, is built with CreaLD (every field value-initialised)
// and is never copied.

#include <climits>
#include <cstdint>
#include <vector>

#include "model/fechas.h"
#include "model/matricula.h"
#include "model/nodos.h"
#include "model/rec_env.h"
#include "model/recursos.h"
#include "model/tipos.h"

// Records that belong to other parts of the program; the device record only
// holds them.
struct SESION_INT;
struct PAR_EQ;
struct SESION_EXT;
struct SINOPTICO;
struct SUCESO_REG;
struct FALTA_REG;
struct HISTORICO_REG;
struct INFO_OSC;
struct TABLA_DT;
struct FILA_SENIAL;
struct LISTA_UNIDADES;
struct MAGNITUD_SF;
class TablaTraducciones;


// Oscillography channel: a status acronym first (its name), the channel
// number of the disturbance transfer, the unit text, and whether the last
// collection received the channel.
struct CANAL_OSCILO {
  char acro[32];
  int32_t numero;
  char texto[36];
  uint8_t recibido;
};

// The fixed part of the device's synchrophasor configuration frame (one
// PMU), in host order, and the PMU's FNOM and CFGCNT words after its channels.
// STN keeps one byte more than the frame's 16 so it always ends.
struct CFG_SF {
  uint16_t SYNC;
  uint16_t FRAMESIZE;
  uint16_t IDCODE;
  uint32_t SOC;
  uint32_t FRACSEC;
  uint32_t TIME_BASE;
  uint16_t NUM_PMU;
  char STN[17];
  uint16_t IDCODE_PMU;
  uint16_t FORMAT;
  uint16_t PHNMR;
  uint16_t ANNMR;
  uint16_t DGNMR;
  uint16_t FNOM;
  uint16_t CFGCNT;
};

struct ESTADO_SF {
  CFG_SF cfs;
  std::vector<MAGNITUD_SF*>* p_sf;  // received data, null unless the device has synchrophasors
};

// Identity of a configuration file.
struct IDENT_CONFIG {
  char identificador[260];
  char version[16];
  char checksum[16];
};

// Descriptor of a user curve file.
struct DESC_CURVA {
  char nombre[260];
  char identificador[260];
  char version[16];
  char checksum[16];
  char path[PATH_MAX];  // any path the system takes
};

struct LOGICAL_DEVICE {
  // Identity
  char nombre[128];                // "%03d-%s": address and model code
  char nombre_sin_asteriscos[128];
  char nombre_asteriscos_x[128];
  char ident_cabecera[128];
  char ident_equipo[64];
  char clave_LD[32];               // "%03d.%s": the key of the session manager
  char matricula_equipo[256];
  int32_t tipo_equipo;
  SESION_EXT* p_ses;               // not owned
  CRecEnv rec_env;

  // Tables and trees
  int32_t n_tablas;                // 0 to 32
  NODO_ACCION* p_acc_tabla_activa;
  GRUPO_ESTADO* p_grp_est;
  bool estado_leido;
  bool peticion_estado_en_proceso;
  uint8_t peticion_ciclica;  // 1 while the synchrophasor list polls the device
  bool con_RT_pulsado;
  SINOPTICO* p_sinop;
  bool hay_sinoptico;
  bool con_sinoptico_pulsado;
  bool con_rel_transf;
  bool reltrans_HAZ_pendientes;
  POS_INF_MATRICULA pos_inf_matricula[32];
  bool pendiente_sinop;
  bool hay_estados_con_factor;
  bool pendiente_estados_con_factor;
  bool hay_concatenados;
  bool pendiente_concatenados;
  bool vista_avanzada;
  bool ajustes_leidos_al_mostrar;
  GRUPO_AJUSTES* p_grp_ajs;
  ADIC_SDS* p_adic_SDs_ultimo;     // not owned: the last DSDS setting built, whose
                                   // logical elements a DLEDS setting shares
  bool valores_por_unidad;
  GRUPO_ACCIONES* p_grp_acs;
  bool ecos_leidos;

  // Record lists
  bool recoge_sucesos;
  char texto_sucesos[32];
  bool orden_campos_sucs[10];
  std::vector<SUCESO_REG*>* p_sucesos;
  int32_t campo_orden_sucs;
  bool orden_ascendente_sucs;
  bool con_intervalo_sucs;
  FECHA_HORA_REG ref_intervalo_sucs;

  bool recoge_faltas;
  char texto_faltas[32];
  bool orden_campos_faltas[11];
  std::vector<FALTA_REG*>* p_faltas;
  int32_t campo_orden_faltas;
  bool orden_ascendente_faltas;
  bool con_intervalo_faltas;
  FECHA_HORA_REG ref_intervalo_faltas;
  bool detalle_faltas;

  bool recoge_historicos;
  char texto_historicos[32];
  bool orden_campos_historicos[10];
  std::vector<HISTORICO_REG*>* p_historicos;
  int32_t campo_orden_historicos;
  bool orden_ascendente_historicos;
  bool con_intervalo_historicos;
  FECHA_HORA_REG ref_intervalo_historicos;

  bool recoge_oscilos;
  bool imprime_oscilos_remoto;
  bool borra_oscilos_remoto;
  bool con_lista_canales_oscilos;
  int32_t num_canales_oscilos;     // 0 to 64
  CANAL_OSCILO canales_oscilos[64];
  char texto_oscilos[32];
  std::vector<INFO_OSC*>* p_oscilos;
  bool envia_oscilos;
  char texto_envia_oscilos[32];
  int32_t campo_orden_oscilos;
  bool orden_ascendente_oscilos;
  bool con_intervalo_oscilos;
  FECHA_HORA_REG ref_intervalo_oscilos;

  bool recoge_sincrofasores;
  ESTADO_SF sf;

  // Profile options
  int32_t HmiCharSupport;
  int32_t ied_reset_wait_ms;
  int32_t n_tipos_sucesos;
  TIPO_SUCESO* p_tipos_sucesos;
  int32_t n_datos_tabulados;
  TABLA_DT* p_datos_tabulados;
  bool leidos_ajustes_cid;

  // Configuration, user curve and languages
  bool contempla_configuracion;
  bool allow_config_upload;
  int32_t UserSA_UniversalOffset;
  int32_t UserSD_UniversalOffset;
  bool con_fileset;
  bool hay_cfp_actual;
  bool hay_cfp_cpt_nuevo;
  IDENT_CONFIG config_actual;
  char path_cfp_actual[PATH_MAX];
  IDENT_CONFIG config_nueva;
  char path_cfp_cpt_nuevo[PATH_MAX];
  bool config_nueva_enviada;
  char path_cfp_compilado[PATH_MAX];
  bool cfp_validado;               // the new configuration passed the log tool's check and compile
  bool contempla_curvadeusuario;
  bool hay_crv_actual;
  bool hay_crv_nuevo;
  DESC_CURVA curva_actual;
  DESC_CURVA curva_nueva;
  bool contempla_idiomas;
  bool idioma_conocido;
  bool hay_idioma_actual;
  char nombre_idioma_actual[64];  // 21 device characters, held in UTF-8
  uint16_t version_idioma_actual;  // major * 100 + minor
  int32_t id_language_nuevo;       // -1 while none is chosen
  bool idioma_validado;            // the language manager just produced path_language_nuevo_validado
  char path_language_nuevo_validado[PATH_MAX];
  bool idioma_nuevo_enviado;
  char idioma_programa[64];

  // Resource tables
  int32_t n_rec_sens;
  REC_SEN* p_rec_sens;
  int32_t n_grupos_sens;
  GRUPO_SENIALES* p_grupos_sens;
  int32_t n_rec_mags;
  REC_MAG* p_rec_mags;
  bool muestra_seniales;
  int32_t num_s_m;
  FILA_SENIAL* p_s_m;
  alignas(8) uint8_t fila_s_m_actual[856];
  int32_t campo_orden_s_m;
  bool orden_ascendente_s_m;
  int32_t dir_com_sens;
  int32_t dir_com_mags;
  int32_t n_rec_mandos;
  REC_MANDO* p_rec_mandos;
  int32_t num_mag_tipofalta;
  int32_t num_mag_tipodisparo;
  REC_MAG* p_mag_tipofalta;        // not owned: into p_rec_mags
  REC_MAG* p_mag_tipodisparo;      // not owned
  LISTA_UNIDADES* p_unidades;
  TablaTraducciones* p_traductor;

  // Running state
  int32_t tot_diffs;
  bool hay_ajustes_remotos;
  bool hay_ajustes_nuevos;
  bool ajustes_pendientes_cid;
  bool hay_condicionantes_KVE;
  bool hay_vinculos_HAZ;
  int32_t cur_tab;
  int32_t status_comms;
  bool lectura_cancelada;          // the user cancelled a read: the next one identifies the device first
  int32_t n_fileset;
  ENTRADA_FILESET* p_fileset;
  int32_t n_validaciones;
  VALIDACION_RELACIONADA* p_validaciones;
  bool ajustes_enviados;           // a settings send from the right-hand view succeeded
  bool idiomas_pedidos;            // the configuration panel read the device's language
};

// A new device record, every field zero, the request list empty; null when
// out of memory.
LOGICAL_DEVICE* CreaLD();
// Frees the trees with their element lists, the stand-alone active-table
// action, the tables of recursos.h and the record. The record lists, the
// synoptic, the units, the translator, the tabulated data, the selection table
// and the synchrophasor data belong to the parts of the program that build
// them, which free them first; a pointer still set is reported and left.
void LiberaLD(LOGICAL_DEVICE* p_LD);
// Frees the active-table action when it hangs from no tree (a tree frees its
// own) and clears the pointer; for whoever frees the actions tree first.
void LiberaAccionTablaActivaSuelta(LOGICAL_DEVICE* p_LD);

// Tree icon of the device's communication state.
int DameColorEstadoComms(const LOGICAL_DEVICE* p_LD);

// Lookups over the device's tables; null or -1 when nothing matches. Acronyms
// compare exactly; a count of 0 or less finds nothing.
REC_SEN* BuscaSenialPorAcronimo(const LOGICAL_DEVICE* p_LD, const char* acro);
REC_SEN* BuscaSenialPorNumUniv(const LOGICAL_DEVICE* p_LD, int32_t num_univ);
REC_MAG* BuscaMagnitudPorNumUniv(const LOGICAL_DEVICE* p_LD, int32_t num_univ);
int BuscaIndiceMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num_univ);
REC_MAG* BuscaMagnitudEnTabla(REC_MAG* tabla, int32_t n, int32_t num_univ);
REC_MANDO* DameRecMandoPorAcronimo(const LOGICAL_DEVICE* p_LD, const char* acro);
// The text of the command record with that acronym into texto (tam bytes, cut
// to fit); "<< acronym >>" when the device has none (p_LD may be null).
void DameTextoRecMando(char* texto, std::size_t tam, const char* acro, const LOGICAL_DEVICE* p_LD);
TIPO_SUCESO* BuscaTextoSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_suceso);
// The fileSet identifier of the setting with that acronym, "????" when none.
const char* BuscaEntradaFileset(const char* acro, const LOGICAL_DEVICE* p_LD);
int32_t DameNumMagTipoFalta(const LOGICAL_DEVICE* p_LD);
int32_t DameNumMagTipoDisparo(const LOGICAL_DEVICE* p_LD);
// Copies the model code text into buffer (tam bytes, cut to fit).
void DameMatriculaLD(char* buffer, std::size_t tam, const LOGICAL_DEVICE* p_LD);
REC_SEN* BuscaRegistroPorClave(REC_SEN* tabla, int32_t n, int32_t num_univ);

// The command record of a logic element; a missing one is reported.
REC_MANDO* DameREC_MANDOdeAcronimo(const char* acro_elem_logico, const LOGICAL_DEVICE* p_LD);

// True when the C library's local time accepts the record date's fields and
// they are a calendar date (used on records received from a device).
bool ValidaFechaRegistro(const FECHA_HORA_REG& f);
