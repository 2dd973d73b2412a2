#pragma once
// The small integer codes of the device model. They are stored in
// profile-derived records and passed between subsystems, so the numbers are
// part of the interface and never change. A switch over one of them reports a
// value outside its list through the assertion reporter and carries on with a
// neutral result.

#include <cstdint>

// Setting type (tipo_aj).
enum TIPO_AJUSTE : int32_t {
  DBOOL = 0,
  DBITS = 1,
  DFLOAT = 3,
  DFLOAT_CON_FAC = 4,
  DBITSIMPLE = 5,
  DFACTOR_DE_FLOAT = 6,
  DFLOAT_CON_UNIDBIT = 7,
  DFLOAT_CON_UNID3FASES = 8,
  DFACTOR_DE_FLOAT_CON_SELECTOR = 9,
  DBYTEENUM = 10,
  DWORDENUM = 11,
  DDWORDENUM = 12,
  DDWORDENUM_MED = 13,
  DDWORDENUM_SEN = 14,
  DDWORDENUM_RESET = 15,
  DOS8XASCII = 16,
  DHHMM00 = 17,
  DMASCS = 20,
  DFLOAT_CON_FAC_RG_FIX = 24,
  DEDS = 30,
  DSDS = 31,
  DLEDS = 32,
  DSDSLEDS = 33,
  DEDS8KVE = 34,
  DINT32 = 43,
  DDIR_IP = 45,
  DDIR_MAC = 46,
  DDIR_IP_ASCII = 47,
  DDIR_IP_MASK = 48,
  DDWORDENUM_CON_UNIDBIT = 62,
};
// The profile side's names for two of them.
constexpr int32_t DFLOAT_PRC = DFLOAT;
constexpr int32_t DFACTOR_DE_FLOAT_PRC = DFACTOR_DE_FLOAT;

// Status type (tipo_est).
enum TIPO_ESTADO : int32_t {
  EBIT_BMP = 50,
  EFLOAT = 51,
  EBIT_TEXTO = 52,
  EFECHA_HORA = 53,
  EFECHA_HORA_MAXIM = 54,
  EFLOAT_ANG360 = 58,
  EENTERO = 60,
  EENTERO_ENUM_TEXTO = 61,
  EFLOAT_ANG_RE_IM = 62,
  EFLOAT_ANG_ANG = 63,
  EFLOAT_FAC_RTS = 70,
  EFLOAT_FAC_ENUM = 91,
};

// Action type. 70 and 71 equal the node kinds D_ACCION and D_GRUPO_ACCIONES;
// the two live in different fields and are never compared.
enum TIPO_ACCION : int32_t {
  A_BIT_ECO = 70,
  A_CONT_CERO_ECO = 71,
  A_TABLA_ACTIVA = 72,
  A_SINCRONIZA = 73,
  A_MANDO_LOGICO = 80,
};

// Magnitude type (tipo_mag). An unknown magnitude is treated as MFLOAT.
enum TIPO_MAG : int32_t {
  MENTERO = 90,
  MFLOAT = 91,
  MFLOAT_DIST = 92,
};

// Node kind stored beside every child pointer and returned by the lookups.
constexpr int32_t D_AJUSTE = 20;
constexpr int32_t D_GRUPO_AJUSTES = 21;
constexpr int32_t D_NO_SE_ENCUENTRA = 27;
constexpr int32_t D_ESTADO = 30;
constexpr int32_t D_GRUPO_ESTADO = 31;
constexpr int32_t D_ACCION = 70;
constexpr int32_t D_GRUPO_ACCIONES = 71;
// The profile trees use the same numbers.
constexpr int32_t D_AJUSTE_PRC = D_AJUSTE;
constexpr int32_t D_GRUPO_AJUSTES_PRC = D_GRUPO_AJUSTES;
constexpr int32_t D_ESTADO_PRC = D_ESTADO;
constexpr int32_t D_GRUPO_ESTADO_PRC = D_GRUPO_ESTADO;
constexpr int32_t D_ACCION_PRC = D_ACCION;
constexpr int32_t D_GRUPO_ACCIONES_PRC = D_GRUPO_ACCIONES;

// Device kind (tipo_equipo), from the model code; -1 when no family matches.
constexpr int32_t TIPO_SEF = 0;
constexpr int32_t TIPO_HAZ = 1;
constexpr int32_t TIPO_KVE = 2;
constexpr int32_t TIPO_XUM = 3;
constexpr int32_t TIPO_PUQ = 4;

// Communication state (status_comms).
constexpr int32_t COMMS_BIEN = 1;       // communicating
constexpr int32_t COMMS_MAL = 2;        // communication failed
constexpr int32_t COMMS_EMULA = 3;      // emulated device, never communicates
constexpr int32_t COMMS_CONGELADA = 4;  // communication suspended

// Value copy selector (loc_rem).
constexpr int32_t REMOTO = 0;  // the device (relay) copy
constexpr int32_t LOCAL = 1;   // the PC copy

// Per-table bit kinds of a setting.
constexpr int32_t BIT_DIFF = 0;  // PC value differs from the device value
constexpr int32_t BIT_INV = 1;   // the device value arrived invalid

// Status value portions.
constexpr int32_t PORCION_COMPLETA = 0;

// Option indexes of a logic command that mean "no option".
constexpr int32_t INDICE_VACANTE = 64;
constexpr int32_t INDICE_NINGUNO = 65;
