/*
 * Keeps the last protocol failure in one static record, which callers read through the pointer
 * from ObtenErrorP30. AnotaErrorP30 looks up the code's name and hands over to AnotaErrorP30Texto,
 * which writes the whole record; AnotaSinConexion changes just the code and the restart flag. Both
 * ways take the restart from ErrorEnlace(), so they must run before another exchange changes the
 * link error. No lock guards the record.
 */
#include "comms/ErrorP30.h"

#include <cstdio>

#include "comms/Proco30s.h"

namespace {

ERROR_P30 g_error;

// Indexed by the code, so the order must match CODIGO_ERROR_P30: entry 1 is ERR_NOCONEXION and
// entry 57 ERR_ENVIOOSCILO. A new code needs its name at the same position and a larger
// NUM_CODIGOS_ERROR_P30; with the size raised and the name left out, the last entry would be a
// null pointer.
const char* const kNombres[NUM_CODIGOS_ERROR_P30] = {
    "ERR_TAREA_NO_COMPLETADA",
    "ERR_NOCONEXION",
    "ERR_NOINICIADO",
    "ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA",
    "ERR_PERFIL_FORMATO_ERRONEO",
    "ERR_AJUSTE_SIN_AJUSTE_PROCOME",
    "ERR_AJUSTE_PEDIDO_NO_ENCONTRADO",
    "ERR_EXTRACCION_AJUSTE",
    "ERR_TAMANIO_TIPO_SUPERA_GRUPO",
    "ERR_PETICION_CONJUNTO_AJUSTES",
    "ERR_NO_SE_PUEDEN_RECIBIR_TODOS_LOS_AJUSTES",
    "ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE",
    "ERR_TIPODATODESCONOCIDO",
    "ERR_ERROR_LOCAL2REMOTO",
    "ERR_FUNCION_CONVERSION_NO_ENCONTRADA",
    "ERR_ERROR_REMOTO2LOCAL",
    "ERR_INTERNO",
    "ERR_LOGICA_DEMASIADO_GRANDE",
    "ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO",
    "ERRINT_CONSTANTE_NO_DEFINIDA",
    "ERR_PETICION_ESTADO",
    "ERR_PETICION_ESTADO_TABLA",
    "ERR_ESTADOPEDIDO_NO_ENCONTRADO",
    "ERR_ORDEN_NO_EJECUTADA",
    "ERR_PETICION_SINCRONIZACION",
    "ERR_CAMBIO_TABLA_ACTIVA",
    "ERR_ORDENPEDIDA_NO_ENCONTRADA",
    "ERR_FICHEROCP_NO_ENCONTRADO",
    "ERR_PETICIONSUCESOSINCOMPATIBLE",
    "ERR_PETICIONSUCESOS",
    "ERR_CONVERSIONDESUCESONOENCONTRADA",
    "ERR_SUCESOS_PPR0_LOCAL",
    "ERR_SUCESOS_PPRi_PPR0",
    "ERR_PETICIONHISTORICOSINCOMPATIBLE",
    "ERR_PETICIONHISTORICOS",
    "ERR_HISTORICOS_PPR0_LOCAL",
    "ERR_HISTORICOS_PPRi_PPR0",
    "ERR_PETICIONFALTASINCOMPATIBLE",
    "ERR_PETICIONFALTAS",
    "ERR_FALTAS_PPR0_LOCAL",
    "ERR_FALTAS_PPRi_PPR0",
    "ERR_MAGNITUD_NO_ESTANDAR",
    "ERR_OSCILOCP_NO_ENCONTRADO",
    "ERR_PETICIONOSCILOS",
    "ERR_PETICIONDESCRIPTORESOSCILOS",
    "ERR_MAGNITUDES_HISTORICOS",
    "ERR_MAGNITUDES_SUCESOS",
    "ERR_MAGNITUDES_FALTAS",
    "ERR_SENIALES_FALTAS",
    "ERR_CURVAUSUARIO",
    "ERR_ENVIOFICHCOMPILADO",
    "ERR_ENVIOFICHPERFIL",
    "ERR_CONFIGURACION_NO_ACTUALIZADA",
    "ERR_PETICION_RELACIONES_TRANSFORMACION",
    "ERR_ENVIO_IDIOMA",
    "ERR_ORDENIMPRIMIROSCILOS",
    "ERR_ORDENBORRAROSCILOS",
    "ERR_ENVIOOSCILO",
};

}  // namespace

ERROR_P30* ObtenErrorP30() {
  return &g_error;
}

void LimpiaErrorP30() {
  g_error = ERROR_P30{};
}

const char* NombreErrorP30(int codigo) {
  // The backslashes keep the end of the marker from being read as a trigraph, which would turn it
  // into a closing brace.
  if (codigo < 0 || codigo >= NUM_CODIGOS_ERROR_P30) return "<<?\?\?>>";
  return kNombres[codigo];
}

void AnotaSinConexion() {
  g_error.codigo = ERR_NOCONEXION;
  g_error.reinicio = ErrorEnlace() == ERRREINICIO;
}

void AnotaErrorP30(int codigo, int linea, int valor, int detalle1, int detalle2, int detalle3) {
  AnotaErrorP30Texto(codigo, NombreErrorP30(codigo), linea, valor, detalle1, detalle2, detalle3);
}

void AnotaErrorP30Texto(int codigo, const char* texto, int linea, int valor, int detalle1, int detalle2,
                        int detalle3) {
  g_error.codigo = codigo;
  g_error.hay_error = 1;
  g_error.valor = valor;
  g_error.detalle[0] = detalle1;
  g_error.detalle[1] = detalle2;
  g_error.detalle[2] = detalle3;
  // Worked out afresh for each failure, so a restart noted earlier does not cling to a later,
  // unrelated code.
  g_error.reinicio = codigo == ERR_NOCONEXION && ErrorEnlace() == ERRREINICIO;
  // snprintf cuts the text to the record and always ends it.
  std::snprintf(g_error.texto, sizeof g_error.texto, "%s, (Lin=%d)", texto != nullptr ? texto : "", linea);
}
