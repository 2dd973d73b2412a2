#pragma once
// The last-error record of the protocol stack: the code, numbers and text of
// the last failure of an application service or a protocol operation. It
// lives here, below the protocol layer, because the application services of
// the link write it and the protocol layer above reads it.

#include <cstdint>

enum CODIGO_ERROR_P30 : int {
  ERR_TAREA_NO_COMPLETADA = 0,
  ERR_NOCONEXION = 1,
  ERR_NOINICIADO = 2,
  ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA = 3,
  ERR_PERFIL_FORMATO_ERRONEO = 4,
  ERR_AJUSTE_SIN_AJUSTE_PROCOME = 5,
  ERR_AJUSTE_PEDIDO_NO_ENCONTRADO = 6,
  ERR_EXTRACCION_AJUSTE = 7,
  ERR_TAMANIO_TIPO_SUPERA_GRUPO = 8,
  ERR_PETICION_CONJUNTO_AJUSTES = 9,
  ERR_NO_SE_PUEDEN_RECIBIR_TODOS_LOS_AJUSTES = 10,
  ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE = 11,
  ERR_TIPODATODESCONOCIDO = 12,
  ERR_ERROR_LOCAL2REMOTO = 13,
  ERR_FUNCION_CONVERSION_NO_ENCONTRADA = 14,
  ERR_ERROR_REMOTO2LOCAL = 15,
  ERR_INTERNO = 16,
  ERR_LOGICA_DEMASIADO_GRANDE = 17,
  ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO = 18,
  ERRINT_CONSTANTE_NO_DEFINIDA = 19,
  ERR_PETICION_ESTADO = 20,
  ERR_PETICION_ESTADO_TABLA = 21,
  ERR_ESTADOPEDIDO_NO_ENCONTRADO = 22,
  ERR_ORDEN_NO_EJECUTADA = 23,
  ERR_PETICION_SINCRONIZACION = 24,
  ERR_CAMBIO_TABLA_ACTIVA = 25,
  ERR_ORDENPEDIDA_NO_ENCONTRADA = 26,
  ERR_FICHEROCP_NO_ENCONTRADO = 27,
  ERR_PETICIONSUCESOSINCOMPATIBLE = 28,
  ERR_PETICIONSUCESOS = 29,
  ERR_CONVERSIONDESUCESONOENCONTRADA = 30,
  ERR_SUCESOS_PPR0_LOCAL = 31,
  ERR_SUCESOS_PPRi_PPR0 = 32,
  ERR_PETICIONHISTORICOSINCOMPATIBLE = 33,
  ERR_PETICIONHISTORICOS = 34,
  ERR_HISTORICOS_PPR0_LOCAL = 35,
  ERR_HISTORICOS_PPRi_PPR0 = 36,
  ERR_PETICIONFALTASINCOMPATIBLE = 37,
  ERR_PETICIONFALTAS = 38,
  ERR_FALTAS_PPR0_LOCAL = 39,
  ERR_FALTAS_PPRi_PPR0 = 40,
  ERR_MAGNITUD_NO_ESTANDAR = 41,
  ERR_OSCILOCP_NO_ENCONTRADO = 42,
  ERR_PETICIONOSCILOS = 43,
  ERR_PETICIONDESCRIPTORESOSCILOS = 44,
  ERR_MAGNITUDES_HISTORICOS = 45,
  ERR_MAGNITUDES_SUCESOS = 46,
  ERR_MAGNITUDES_FALTAS = 47,
  ERR_SENIALES_FALTAS = 48,
  ERR_CURVAUSUARIO = 49,
  ERR_ENVIOFICHCOMPILADO = 50,
  ERR_ENVIOFICHPERFIL = 51,
  ERR_CONFIGURACION_NO_ACTUALIZADA = 52,
  ERR_PETICION_RELACIONES_TRANSFORMACION = 53,
  ERR_ENVIO_IDIOMA = 54,
  ERR_ORDENIMPRIMIROSCILOS = 55,
  ERR_ORDENBORRAROSCILOS = 56,
  ERR_ENVIOOSCILO = 57,
};
constexpr int NUM_CODIGOS_ERROR_P30 = 58;
constexpr int TAM_TEXTO_ERROR_P30 = 256;

struct ERROR_P30 {
  int codigo = ERR_TAREA_NO_COMPLETADA;
  int hay_error = 0;
  int valor = 0;
  char texto[TAM_TEXTO_ERROR_P30] = {};
  int detalle[3] = {};
  // With ERR_NOCONEXION: the device was lost to a restart (it answered with
  // what it had said before), not to silence.
  bool reinicio = false;
};

// The one record of the process. Only the user-interface thread touches it.
ERROR_P30* ObtenErrorP30();
// Back to the cleared record (when a protocol object is built, and in tests).
void LimpiaErrorP30();

// The enumerator's name of a code; "<<???>>" for a code outside the table.
const char* NombreErrorP30(int codigo);

// Records a failure: the code, the error flag, the qualifying number and the
// three details, and the text "<name>, (Lin=<linea>)". A later failure
// overwrites an earlier one.
void AnotaErrorP30(int codigo, int linea, int valor = 0, int detalle1 = 0, int detalle2 = 0, int detalle3 = 0);
// The same with a text of the caller in place of the name (cut to fit).
void AnotaErrorP30Texto(int codigo, const char* texto, int linea, int valor = 0, int detalle1 = 0,
                        int detalle2 = 0, int detalle3 = 0);
// The record's code becomes ERR_NOCONEXION, the rest of it kept. Both
// record ERR_NOCONEXION right after the exchange that lost the device, whose
// link error tells a restart.
void AnotaSinConexion();
