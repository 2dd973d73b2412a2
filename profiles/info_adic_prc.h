#pragma once
// Additional information of the elements of a profile's trees, as the profile
// describes it: one record per setting type (the setting-type descriptors),
// status type and action type. The device model never shares them: it takes
// a packed copy (info_adic_empaquetada.h). Records and their arrays are zeroed
// C allocations (NuevoRegistro) freed by the release functions of the
// readers; every text field is terminated.

#include <cstdint>

#include "model/info_adic.h"

// ---- settings ---------------------------------------------------------------

struct ADIC_BOOL_PRC {  // DBOOL, DBITSIMPLE
  char texto_0[16];
  char texto_1[16];
  uint8_t val_def;
};

struct BIT_PRC {
  int32_t num_bit;
  char texto[32];
  char texto_0[16];
  char texto_1[16];
  uint8_t val_def;
};

struct ADIC_BITS_PRC {  // DBITS
  int32_t num_bytes;
  int32_t num_bits;
  BIT_PRC* p_ops_0_1;
};

struct ADIC_FLOAT_PRC {  // DFLOAT, DFACTOR_DE_FLOAT
  LIMITES_FLOAT lim;
  uint32_t atributos;
};

struct ADIC_FLOAT_FAC_PRC {  // DFLOAT_CON_FAC, DFLOAT_CON_FAC_RG_FIX
  LIMITES_FLOAT lim;
  float factor;
  int32_t num_facs;
  char acros_facs[4][96];
  int32_t num_rangos;
  char acros_rangos[4][96];
  uint32_t atributos;
};

struct ADIC_FLOAT_UNIDBIT_PRC {  // DFLOAT_CON_UNIDBIT
  LIMITES_FLOAT lim[2];
  char acro_unid_bit[96];
  char unids[2][96];
};

struct ADIC_FLOAT_UNID3FASES_PRC {  // DFLOAT_CON_UNID3FASES
  LIMITES_FLOAT lim[2];
  char acro_selector[96];  // base of the phase selectors
  char acro_numerado[96];  // base of the numbered selectors
  char unids[2][96];
};

constexpr int32_t kMaxParesSelector = 16;

struct ADIC_FLOAT_SELECTOR_PRC {  // DFACTOR_DE_FLOAT_CON_SELECTOR
  LIMITES_FLOAT lim;
  char acro_selector[96];
  int32_t num_pares;
  int32_t valores[kMaxParesSelector];
  char textos[kMaxParesSelector][96];
};

struct ADIC_ENUM_PRC {  // DBYTEENUM, DWORDENUM, DDWORDENUM, DDWORDENUM_RESET
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
};

struct ADIC_ENUM_MED_PRC {  // DDWORDENUM_MED: options come from the magnitudes
  char clases[8];
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
};

struct ADIC_ENUM_SEN_PRC {  // DDWORDENUM_SEN: options come from the signals
  char clases_1[8];
  char clases_2[64];
  int32_t num_ops;
  int32_t val_def;
  OPCION_ENUM* p_ops_enum;
};

struct ADIC_ENUM_UNIDBIT_PRC {  // DDWORDENUM_CON_UNIDBIT
  int32_t num_ops[2];
  int32_t val_def[2];
  OPCION_ENUM* p_ops_enum[2];
  char acro_unid_bit[96];
  char unids[2][96];
};

struct ADIC_OS8XASCII_PRC {  // DOS8XASCII
  char val_def[128];  // blank-filled to long_max - 1 bytes
  int32_t long_max;   // terminator included
};

struct ADIC_HHMM_PRC {  // DHHMM00
  uint8_t hora;
  uint8_t minuto;
  uint8_t cero;
};

struct BIT_MASCARA_PRC {
  int32_t bit;
  char texto[64];
};

struct MASCARA_PRC {
  int32_t numero;
  char texto[64];
  int32_t num_bits;
  BIT_MASCARA_PRC* p_bits_prc;
};

struct ADIC_MASC_PRC {  // DMASCS
  int32_t num_mascs;
  MASCARA_PRC* p_masc;
};

struct ELEM_LOG_ED_PRC {
  int32_t numero;
  char texto[128];
  int32_t valor;
};

constexpr int32_t kMaxGruposEDs = 8;

struct ADIC_EDS_PRC {  // DEDS
  int32_t num_grupos;
  int32_t tams_grupos[kMaxGruposEDs];
  int32_t suma_tams;
  int32_t val_max;
  int32_t num_elems;
  ELEM_LOG_ED_PRC* p_elem_log;
};

struct TEXTO_LED_PRC {
  char texto[128];
};

struct ADIC_LEDS_PRC {  // DLEDS
  int32_t num_leds;
  int32_t num_2;
  int32_t num_3;
  TEXTO_LED_PRC* p_textos;
};

constexpr int32_t kMaxGruposLogica = 64;

struct ADIC_SDSLEDS_PRC {  // DSDSLEDS
  int32_t num_grupos_sds;
  int32_t tams_sds[kMaxGruposLogica];
  int32_t num_sds;
  int32_t num_grupos_leds;
  int32_t tams_leds[kMaxGruposLogica];
  int32_t num_leds;
  OPCION_ENUM* sds_elems_log;
  OPCION_ENUM* leds_elems_log;
  DATOS_SDS* p_datos_sds_val_def;    // one per output group, cleared
  DATOS_LEDS* p_datos_leds_val_def;  // one per LED group, cleared
};

struct ADIC_EDS8KVE_PRC {  // DEDS8KVE
  int32_t num_grupos;
  int32_t tams_grupos[kMaxGruposLogica];
  int32_t num_elems;
  OPCION_ENUM* eds8kve_elems_log;
};

struct ADIC_INT32_PRC {  // DINT32
  int32_t val_inf;
  int32_t val_sup;
  int32_t incr;
  int32_t val_def;
};

struct ADIC_DIR_IP_PRC {  // DDIR_IP, DDIR_IP_ASCII, DDIR_IP_MASK
  uint8_t val_def[4];
};

struct ADIC_DIR_MAC_PRC {  // DDIR_MAC
  uint8_t val_inf[6];
  uint8_t val_sup[6];
  uint8_t val_def[6];
};

union INF_ADIC_AJUSTE_PRC {
  void* p;
  ADIC_BOOL_PRC* p_adic_bool;
  ADIC_BOOL_PRC* p_adic_bitsimple;
  ADIC_BITS_PRC* p_adic_bits;
  ADIC_FLOAT_PRC* p_adic_float;
  ADIC_FLOAT_FAC_PRC* p_adic_float_fac;
  ADIC_FLOAT_UNIDBIT_PRC* p_adic_float_UNIDBIT;
  ADIC_FLOAT_UNID3FASES_PRC* p_adic_float_UNID3FASES;
  ADIC_FLOAT_SELECTOR_PRC* p_adic_float_selector;
  ADIC_ENUM_PRC* p_adic_enum;
  ADIC_ENUM_MED_PRC* p_adic_enum_Med;
  ADIC_ENUM_SEN_PRC* p_adic_enum_Sen;
  ADIC_ENUM_UNIDBIT_PRC* p_adic_enum_UNIDBIT;
  ADIC_OS8XASCII_PRC* p_adic_OS8XAscii;
  ADIC_HHMM_PRC* p_adic_hhmm;
  ADIC_MASC_PRC* p_adic_masc;
  ADIC_EDS_PRC* p_adic_EDs;
  ADIC_LEDS_PRC* p_adic_LEDs;
  ADIC_SDSLEDS_PRC* p_adic_SdsLeds;
  ADIC_EDS8KVE_PRC* p_adic_Eds8Kve;
  ADIC_INT32_PRC* p_adic_int32;
  ADIC_DIR_IP_PRC* p_adic_dir_ip;
  ADIC_DIR_MAC_PRC* p_adic_dir_mac;
};

// ---- status elements --------------------------------------------------------

struct ADIC_EBITBMP_PRC {  // EBIT_BMP
  int32_t bmp_0;
  int32_t bmp_1;
};

struct ADIC_EFLOAT_PRC {  // EFLOAT, EFLOAT_ANG360, EENTERO
  float factor;
  int32_t num_decs;
};

constexpr int32_t kMaxTextosEnumEstado = 16;

struct ADIC_EENTEROENUMTEXTO_PRC {  // EENTERO_ENUM_TEXTO
  int32_t num_textos;
  OPCION_ENUM pares[kMaxTextosEnumEstado];
};

struct ADIC_EFLOATANGREIM_PRC {  // EFLOAT_ANG_RE_IM
  int32_t num_decs;
  char acros[3][128];
};

struct ADIC_EFLOATANGANG_PRC {  // EFLOAT_ANG_ANG
  int32_t num_decs;
  char acro[128];
};

struct ADIC_EFLOATFAC_PRC {  // EFLOAT_FAC_RTS
  float factor;
  int32_t num_decs;
  int32_t num_facs;
  char acros_facs[4][96];
  int32_t num_divs;
  char acros_divs[4][96];
};

constexpr int32_t kMaxFilasFacEnum = 8;

struct ADIC_EFLOATFACENUM_PRC {  // EFLOAT_FAC_ENUM
  float factor;
  char acro_selector[96];
  int32_t num_filas;     // selector options
  int32_t num_columnas;  // factors of each option
  char acros[kMaxFilasFacEnum][kMaxFilasFacEnum][96];
  int32_t num_decs;
};

union INF_ADIC_ESTADO_PRC {
  void* p;
  ADIC_EBITBMP_PRC* p_adic_EBitBmpPrc;
  ADIC_EFLOAT_PRC* p_adic_EFloatPrc;
  ADIC_EFLOAT_PRC* p_adic_EEnteroPrc;
  ADIC_EENTEROENUMTEXTO_PRC* p_adic_EEnteroEnumTextoPrc;
  ADIC_EFLOATANGREIM_PRC* p_adic_EFloatAngReImPrc;
  ADIC_EFLOATANGANG_PRC* p_adic_EFloatAngAngPrc;
  ADIC_EFLOATFAC_PRC* p_adic_EFloatFacPrc;
  ADIC_EFLOATFACENUM_PRC* p_adic_EFloatFacEnumPrc;
};

// ---- actions -----------------------------------------------------------------

struct ADIC_ABITECO_PRC {  // A_BIT_ECO
  CABECERA_ACCION cab;
  char texto_1[16];  // set state
  char texto_0[16];  // reset state
};

struct ADIC_ACONTCEROECO_PRC {  // A_CONT_CERO_ECO
  CABECERA_ACCION cab;
  char texto[16];
};

struct MANDO_PRC {
  char acro[96];
  char texto[128];
  int32_t valor;
};

constexpr int32_t kMaxMandosAccion = 256;

struct ADIC_AMANDOLOGICO_PRC {  // A_MANDO_LOGICO
  char acro[96];
  int32_t num_mandos;
  MANDO_PRC* p_mandos;
};

union INF_ADIC_ACCION_PRC {
  void* p;
  ADIC_ABITECO_PRC* p_adic_ABitEcoPrc;
  ADIC_ACONTCEROECO_PRC* p_adic_AContCeroEcoPrc;
  CABECERA_ACCION* p_adic_ATabActPrc;     // A_TABLA_ACTIVA
  CABECERA_ACCION* p_adic_ASincronizaPrc;  // A_SINCRONIZA
  ADIC_AMANDOLOGICO_PRC* p_adic_AMandoLogicoPrc;
};
