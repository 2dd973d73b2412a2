#pragma once
// Additional information of the leaves of the device trees: one record per
// setting, status and action type, reached through the leaf's inf_adic. The
// value copies of a setting hold one element per settings table (N = n_tablas
// for a setting with tables, else 1) in the byte form that travels in the
// communication buffers. Records, copies and lists are allocated with the C
// allocator (zeroed) and freed only by the freeing functions of nodos.h.

#include <cstdint>

#include "model/fechas.h"

// Limit set of real-valued settings, indexed by the T_* selectors.
struct LIMITES_FLOAT {
  float val_inf;
  float val_sup;
  float incr;
  float val_def;
  int32_t num_decs;
};
constexpr int T_VAL_INF = 0;
constexpr int T_VAL_SUP = 1;
constexpr int T_INCR = 2;
constexpr int T_VAL_DEF = 3;
constexpr int T_NUM_DECS = 4;

// Option entry of enumerated settings and logic element lists (opsenum).
struct OPCION_ENUM {
  int32_t valor;
  char texto[128];
};

// ---- settings --------------------------------------------------------------

struct ADIC_BOOL {  // DBOOL, DBITSIMPLE
  char texto_0[16];
  char texto_1[16];
  uint8_t val_def;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct OPCION_BIT {
  int32_t num_bit;
  char nombre[36];
  char texto_0[16];
  char texto_1[16];
  uint8_t val_def;
};

struct ADIC_BITS {  // DBITS
  int32_t num_bytes;
  int32_t num_bits;
  OPCION_BIT* p_ops_0_1;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_FLOAT {  // DFLOAT, DFACTOR_DE_FLOAT
  LIMITES_FLOAT lim;
  uint32_t atributos;  // letters "KHR" as bits
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_FLOAT_FAC {  // DFLOAT_CON_FAC, DFLOAT_CON_FAC_RG_FIX
  LIMITES_FLOAT lim;
  char texto[32];
  float factor;  // the setting's own factor
  int32_t num_facs;
  char acros_facs[4][96];
  int32_t num_divs;
  char acros_divs[4][96];
  uint32_t atributos;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_FLOAT_UNIDBIT {  // DFLOAT_CON_UNIDBIT
  LIMITES_FLOAT lim[2];
  char acro_unid_bit[96];
  char unids[2][96];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_FLOAT_UNID3FASES {  // DFLOAT_CON_UNID3FASES
  LIMITES_FLOAT lim[2];
  int32_t num_selectores;
  char acro_base_fases[96];
  char acro_base_num[96];
  char unids[2][96];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_FLOAT_SELECTOR {  // DFACTOR_DE_FLOAT_CON_SELECTOR
  LIMITES_FLOAT lim;
  char acro_selector[96];
  int32_t num_ops;
  int32_t valores[16];
  char acros_facs[16][96];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_ENUM {  // DBYTEENUM, DWORDENUM, DDWORDENUM, DDWORDENUM_RESET
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_ENUM_MED {  // DDWORDENUM_MED
  char clases[8];
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_ENUM_SEN {  // DDWORDENUM_SEN
  char clases_1[8];
  char clases_2[64];
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_ENUM_UNIDBIT {  // DDWORDENUM_CON_UNIDBIT: one option list per selector value
  int32_t num_ops[2];
  int32_t val_def[2];
  OPCION_ENUM* p_ops_enum[2];
  char acro_unid_bit[96];
  char unids[2][96];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_OS8XASCII {  // DOS8XASCII
  int32_t long_max;
  char val_def[128];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_HHMM {  // DHHMM00
  uint8_t hora;
  uint8_t minuto;
  uint8_t cero;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct MASCARA {
  int32_t numero;
  char nombre[128];
  int32_t num_bits;
  OPCION_ENUM* p_bits;
};

struct ADIC_MASC {  // DMASCS
  int32_t num_regs;
  MASCARA* p_mascs;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

// Logic records. An input slot is a 32-bit word: the signal number in the low
// 16 bits and the negation bit in bit 16.
struct DATOS_ED8KVE_FIS {
  uint32_t entradas[8];
  int32_t or_and;  // VAL_OR or VAL_AND
};
struct DATOS_LEDS {
  uint32_t entradas[9];
  int32_t or_and;
  int32_t memorizado;
  int32_t tiempo;
};
struct DATOS_SDS {
  uint32_t entradas[16];
  int32_t or_and;
  int32_t tiempo;
};
constexpr int32_t VAL_OR = 0;
constexpr int32_t VAL_AND = 1;

struct ED_FIS {
  int32_t tarjeta;
  int32_t entrada;
};

// Logical input of a DEDS setting; it holds both the device and the PC
// assignment.
struct ELEM_LOG_ED {
  char texto[128];
  int32_t num_ED_log;
  int32_t num_log;       // slot in the communication buffer
  int32_t ED_fis_Rele;   // physical input + 1, 0 none
  bool neg_Rele;
  int32_t ED_fis_PC;
  bool neg_PC;
};

struct ADIC_EDS {  // DEDS: no separate value copies
  int32_t num_tarjetas;
  int32_t num_EDs_tarjeta[8];
  int32_t num_EDs_fis;
  ED_FIS* p_ED_FIS;
  int32_t ind_ED_fis_actual;
  int32_t num_EDs_log_comms;
  int32_t num_EDs_log_real;
  ELEM_LOG_ED* p_elem_log;
};

// Output or LED of a DSDS or DLEDS copy; its OR and AND lists have the
// lengths given by the setting's record.
struct SALIDA_LOGICA {
  uint32_t* p_B_OR;
  uint32_t* p_B_AND;
  int32_t or_and;
  int32_t cuarto;  // time of an output, memorised flag of a LED
};

struct ADIC_SDS {  // DSDS
  int32_t num_SDs_fis;
  int32_t num_SDs_B_OR;
  int32_t num_SDs_B_AND;
  int32_t otros[5];
  int32_t num_elems_log;
  OPCION_ENUM* p_elem_log;
  SALIDA_LOGICA* p_datos_Rele;  // N x num_SDs_fis
  SALIDA_LOGICA* p_datos_PC;
};

struct ADIC_LEDS {  // DLEDS
  int32_t num_LEDs_fis;
  int32_t num_LEDs_B_OR;
  int32_t num_LEDs_B_AND;
  int32_t cuarto;
  int32_t num_elems_log;
  OPCION_ENUM* p_elem_log;  // shared with the last DSDS setting: not owned
  SALIDA_LOGICA* p_datos_Rele;  // N x num_LEDs_fis
  SALIDA_LOGICA* p_datos_PC;
};

struct ADIC_SDSLEDS {  // DSDSLEDS
  int32_t num_Sds_fis;
  int32_t nums_Sds_fis[64];
  int32_t num_sds_elems_log;
  OPCION_ENUM* sds_elems_log;
  int32_t num_Leds_fis;
  int32_t nums_Leds_fis[64];
  int32_t num_leds_elems_log;
  OPCION_ENUM* leds_elems_log;
  DATOS_SDS* p_datos_sds_val_def;
  DATOS_SDS* p_datos_sds_Rele;
  DATOS_SDS* p_datos_sds_PC;
  DATOS_LEDS* p_datos_leds_val_def;
  DATOS_LEDS* p_datos_leds_Rele;
  DATOS_LEDS* p_datos_leds_PC;
  int32_t cur_tipo;  // en_sds 0, en_leds 1
  int32_t ind_sd_actual;
  int32_t ind_led_actual;
};

struct ADIC_EDS8KVE {  // DEDS8KVE
  int32_t num_Eds8Kve_fis;
  int32_t nums_Eds8Kve_fis[64];
  int32_t num_elems_log;
  OPCION_ENUM* eds8kve_elems_log;
  DATOS_ED8KVE_FIS* p_datos_eds8kve_Rele;
  DATOS_ED8KVE_FIS* p_datos_eds8kve_PC;
  int32_t ind_entrada_actual;
};

struct ADIC_INT32 {  // DINT32
  int32_t val_inf;
  int32_t val_sup;
  int32_t incr;
  int32_t val_def;
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_DIR_IP {  // DDIR_IP, DDIR_IP_ASCII, DDIR_IP_MASK
  uint8_t val_def[4];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

struct ADIC_DIR_MAC {  // DDIR_MAC
  uint8_t mac_min[6];
  uint8_t mac_max[6];
  uint8_t mac_def[6];
  uint8_t* p_datos_Rele;
  uint8_t* p_datos_PC;
};

union INF_ADIC_AJUSTE {
  void* p;
  ADIC_BOOL* p_adic_bool;
  ADIC_BOOL* p_adic_bitsimple;
  ADIC_BITS* p_adic_bits;
  ADIC_FLOAT* p_adic_float;
  ADIC_FLOAT_FAC* p_adic_float_fac;
  ADIC_FLOAT_UNIDBIT* p_adic_float_UNIDBIT;
  ADIC_FLOAT_UNID3FASES* p_adic_float_UNID3FASES;
  ADIC_FLOAT_SELECTOR* p_adic_float_selector;
  ADIC_ENUM* p_adic_byte_enum;
  ADIC_ENUM* p_adic_word_enum;
  ADIC_ENUM* p_adic_dword_enum;
  ADIC_ENUM_MED* p_adic_dword_enum_Med;
  ADIC_ENUM_SEN* p_adic_dword_enum_Sen;
  ADIC_ENUM_UNIDBIT* p_adic_dword_enum_UNIDBIT;
  ADIC_OS8XASCII* p_adic_OS8XAscii;
  ADIC_HHMM* p_adic_hhmm;
  ADIC_MASC* p_adic_masc;
  ADIC_EDS* p_adic_EDs;
  ADIC_SDS* p_adic_SDs;
  ADIC_LEDS* p_adic_LEDs;
  ADIC_SDSLEDS* p_adic_SdsLeds;
  ADIC_EDS8KVE* p_adic_Eds8Kve;
  ADIC_INT32* p_adic_int32;
  ADIC_DIR_IP* p_adic_dir_ip;
  ADIC_DIR_MAC* p_adic_dir_mac;
};

// ---- status elements (each record is one block) ----------------------------

struct ADIC_EBITBMP {
  int32_t id_bmp_0;
  int32_t id_bmp_1;
  uint8_t valor;
};
// The scale factor is a real (0.001 to 1000000 in the profile).
struct ADIC_EFLOAT {  // EFLOAT, EFLOAT_ANG360
  float factor;
  int32_t num_decs;
  float valor;
};
struct ADIC_EBITTEXTO {
  uint8_t valor;
};
struct ADIC_EFECHAHORA {
  FECHA_HORA valor;
};
struct ADIC_EFECHAHORAMAXIM {
  uint32_t valor;  // seconds since 1 January 2000
};
struct ADIC_EENTERO {
  float factor;
  int32_t num_decs;
  int32_t valor;
};
struct ADIC_EENTEROENUMTEXTO {
  int32_t num_ops;
  OPCION_ENUM ops[16];
  int32_t valor;
};
struct ADIC_EFLOATANGREIM {
  int32_t num_decs;
  char acro_ref[128];
  char acro_re[128];
  char acro_im[128];
  uint8_t valor[4];  // real part in bytes 0-1, imaginary part in bytes 2-3
};
struct ADIC_EFLOATANGANG {
  int32_t num_decs;
  char acro_ref[128];
  float valor;
};
struct ADIC_EFLOATFAC {  // EFLOAT_FAC_RTS
  float factor;  // base factor, before the factor and divisor settings
  int32_t num_decs;
  int32_t num_ajs_fac;
  char acros_fac[4][96];
  int32_t num_ajs_fac_div;
  char acros_fac_div[4][96];
  float valor;
};
struct ADIC_EFLOATFACENUM {  // EFLOAT_FAC_ENUM
  float factor;
  int32_t num_decs;
  char acro_selector[96];
  int32_t num_opciones_selector;
  int32_t num_facs_por_opcion;
  char acros_facs[8][8][96];
  float valor;
};

union INF_ADIC_ESTADO {
  void* p;
  ADIC_EBITBMP* p_adic_EBitBmp;
  ADIC_EFLOAT* p_adic_EFloat;
  ADIC_EBITTEXTO* p_adic_EBitTexto;
  ADIC_EFECHAHORA* p_adic_EFechaHora;
  ADIC_EFECHAHORAMAXIM* p_adic_EFechaHoraMaxim;
  ADIC_EENTERO* p_adic_EEntero;
  ADIC_EENTEROENUMTEXTO* p_adic_EEnteroEnumTexto;
  ADIC_EFLOATANGREIM* p_adic_EFloatAngReIm;
  ADIC_EFLOATANGANG* p_adic_EFloatAngAng;
  ADIC_EFLOATFAC* p_adic_EFloatFac;
  ADIC_EFLOATFACENUM* p_adic_EFloatFacEnum;
};

// ---- actions ---------------------------------------------------------------

// Head of the records of every action type but A_MANDO_LOGICO.
struct CABECERA_ACCION {
  char acro[96];
  char texto[128];
  char unidades[32];
  int32_t valor;
};

struct ADIC_ABITECO {
  CABECERA_ACCION cab;
  char texto_0[16];
  char texto_1[16];
  int32_t eco_rele;
  int32_t eco_PC;
};
struct ADIC_ACONTCEROECO {
  CABECERA_ACCION cab;
  char texto_valor[16];
  int32_t eco_rele;
};
struct CID_TK;  // CID exchange entry, kept by the settings exchange
struct ADIC_ATABLAACTIVA {
  CABECERA_ACCION cab;
  int32_t eco_rele;
  int32_t datos_CID;
  CID_TK* p_cid_tk;
  int32_t eco_PC;
  bool tabla_normalizada;  // the companion tool's table was reconciled with the device's
};
struct ADIC_ASINCRONIZA {
  CABECERA_ACCION cab;
  FECHA_HORA eco_rele;
  FECHA_HORA eco_PC;
};

// Option of a logic command: acronym, text and the 16-bit mask of the
// command states in which it may be used.
struct MANDO_ACCION {
  char acro[96];
  char texto[128];
  int32_t mascara;
};

struct ADIC_AMANDOLOGICO {
  char acro[96];   // the logic element
  char texto[128];
  int32_t valor;   // current option index; INDICE_VACANTE and INDICE_NINGUNO mean none
  int32_t num_mandos;
  MANDO_ACCION* p_mandos;
  uint32_t mascara;
  uint16_t eco_rele;  // one bit per element of the command record
  uint16_t eco_PC;
};

union INF_ADIC_ACCION {
  void* p;
  ADIC_ABITECO* p_adic_ABitEco;
  ADIC_ACONTCEROECO* p_adic_AContCeroEco;
  ADIC_ATABLAACTIVA* p_adic_ATablaActiva;
  ADIC_ASINCRONIZA* p_adic_AdicASincroniza;
  ADIC_AMANDOLOGICO* p_adic_AMandoLogico;
};
