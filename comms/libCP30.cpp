#include "comms/libCP30.h"

#include <cstring>
#include <memory>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/dlg_cancelar.h"
#include "comms/enlace_estados.h"
#include "comms/libCP30_interno.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"

namespace cp30 {

bool Destino(SESION_INT* sesion, PAR_EQ* equipo, DatosCom** datos, uint8_t* dir) {
  if (sesion == nullptr || equipo == nullptr) {
    ASERCION_TEXTO(false, "p_sesion != NULL && p_par_eq != NULL");
    return false;
  }
  *datos = &sesion->datos_com;
  *dir = equipo->dir;
  // The entry's questions go on the line now: a line that opens again
  // under them, or a device that restarted, has its link reset and its
  // identification taken before the next one goes (the link does it).
  NotaEquipoEnLinea(*datos, equipo);
  return true;
}

void AnotaTimeOut(int* time_out) {
  if (time_out != nullptr && EquipoPerdido()) *time_out = 1;
}

uint8_t* BufferRespuesta(uint32_t tam) {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  thread_local uint32_t capacidad = 0;
  if (capacidad < tam || buffer == nullptr) {
    buffer.reset(new uint8_t[tam]);  // filled by each answer, read only as far as it came
    capacidad = tam;
  }
  return buffer.get();
}

bool RespuestaMala(const char* texto, const char* fichero, int linea) {
  PonErrorEnlace(ERRFMT);
  TrazaFallo(texto, fichero, linea);
  return false;
}

bool EsOcupado() {
  return ErrorEnlace() == ERRNACK;
}

bool LecturaOtraVez(DatosCom* datos, uint8_t dir, LecturaRepetida* r, int intentos_ocupado, int intentos_linea) {
  const uint16_t error = ErrorEnlace();
  switch (TrasLecturaFallida(error, r, intentos_ocupado, intentos_linea)) {
    case AccionEnlace::RepiteTrasPausa:
      TrazaPrintf("DDD:%d", r->ocupados);
      EsperaAntesDeRepetir(datos, dir, PAUSA_OCUPADO_MS);
      return true;
    case AccionEnlace::PreguntaDeNuevo:
      return true;
    default:
      // The table gave the busy device up once its tries were spent: the
      // failure says it stayed busy.
      if (OcupadoPorFallo(error) && r->ocupados >= intentos_ocupado) PonErrorEnlace(ERROCUPADOSIEMPRE);
      return false;
  }
}

}  // namespace cp30

using namespace cp30;

namespace {

// The fixed orders of ASDU 120.
constexpr uint8_t INF_ORDEN_CAMBIO_AJUSTES = 165;
constexpr uint8_t INF_ORDEN_CONFIGURACION = 166;
constexpr uint8_t INF_ORDEN_IDIOMA = 167;
constexpr uint8_t DCO_ORDEN_FIJA = 2;
constexpr uint8_t RII_ORDEN = 0x50;

// An order of ASDU 120 whose refusal is also written to `codigo`.
uint16_t OrdenFija(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, uint8_t rii, int* codigo) {
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return 1;
  int cin = procome_30s_orden_A120(sesion, dir, DCO_ORDEN_FIJA, rii, inf);
  // The line closed under the order and did not open again within its
  // tries: opened once more, the order's answer that came whole on it from
  // the device identified is the order's; another device there is the
  // order's reason.
  if (cin != 0) cin = MiraEquipoTrasLineaCaida(datos, dir, cin);
  if (cin != 0 && codigo != nullptr) *codigo = cin;
  return static_cast<uint16_t>(cin);
}

}  // namespace

uint16_t CambiaTablaCP30_A068(SESION_INT* sesion, PAR_EQ* equipo, uint8_t tabla, int* time_out) {
  TrazaPrintf("CambiaTablaCP30_A068()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return 1;
  const uint8_t info[1] = {tabla};
  const int cin = procome_30s_envio_urgente_mono_con_confirmacion_ycin(datos, 68, VSQ_81, 68, dir, FUN_GLOBAL, 0,
                                                                       info, 1, nullptr, 0);
  if (cin != 0) AnotaTimeOut(time_out);
  return static_cast<uint16_t>(cin);
}

bool PideTablaActivaCP30_A069(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* tabla, ERROR_P30* error) {
  TrazaPrintf("PideTablaActivaCP30_A069()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int n = 0;
  if (!procome_30s_peticion_datos_mono_mensaje(datos, 69, VSQ_81, 69, dir, FUN_GLOBAL, 0, nullptr, 0, respuesta,
                                               sizeof respuesta, &n)) {
    if (error != nullptr && EquipoPerdido()) error->codigo = ERR_NOCONEXION;
    return false;
  }
  if (n < 1) return RespuestaMala("Respuesta de tabla activa vacía", __FILE__, __LINE__);
  if (respuesta[0] > MAX_TABLA_ACTIVA) {
    if (error != nullptr) {
      error->codigo = ERR_TABLA_ACTIVA_FUERA_DE_RANGO;
      error->hay_error = respuesta[0];
    }
    return false;
  }
  if (tabla != nullptr) *tabla = respuesta[0];
  return true;
}

uint16_t EjecutaOrdenCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, uint8_t dco, int* time_out) {
  TrazaPrintf("EjecutaOrdenCP30_A120(), DCO=%d, RII=%d", dco, RII_ORDEN);
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return 1;
  const uint16_t cin = static_cast<uint16_t>(procome_30s_orden_A120(sesion, dir, dco, RII_ORDEN, inf));
  if (cin != 0) AnotaTimeOut(time_out);
  return cin;
}

uint16_t EjecutaOrdenCP30_A121(SESION_INT* sesion, PAR_EQ* equipo, uint8_t isc, uint8_t dco, uint8_t fun,
                               int* time_out) {
  TrazaPrintf("EjecutaOrdenCP30_A121(), DCO=%d, ISC=%d", dco, isc);
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return 1;
  const uint8_t octetos[3] = {isc, 0, dco};
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  if (procome_30s_orden_A121(sesion, dir, octetos, fun, respuesta, sizeof respuesta) != 0) {
    AnotaTimeOut(time_out);
    return 1;
  }
  int n = 0;
  InformacionRecibida(&n);
  if (n < 4) {
    RespuestaMala("Respuesta de orden sin CIN", __FILE__, __LINE__);
    return 1;
  }
  const uint16_t cin = respuesta[3];
  TrazaPrintf("errorCIN=%d", cin);
  return cin;
}

uint16_t EnviaOrdenConfiguracionCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo) {
  TrazaPrintf("EnviaOrdenConfiguracionCP30_A120()");
  return OrdenFija(sesion, equipo, INF_ORDEN_CONFIGURACION, 0, codigo);
}

uint16_t EnviaOrdenCambioAjustes_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo) {
  TrazaPrintf("EnviaOrdenCambioAjustes_A120()");
  const uint16_t cin = OrdenFija(sesion, equipo, INF_ORDEN_CAMBIO_AJUSTES, RII_ORDEN, codigo);
  if (cin != 0) CIN_cambio_ajustes() = cin;
  return cin;
}

uint16_t EnviaOrdenIdiomaCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo) {
  TrazaPrintf("EnviaOrdenIdiomaCP30_A120()");
  if (sesion == nullptr) return OrdenFija(sesion, equipo, INF_ORDEN_IDIOMA, RII_ORDEN, codigo);
  // The device takes its time to load a language before it answers.
  TiempoAmpliado ampliado(&sesion->datos_com.t_primer_caracter, T_EXTRA_ENVIO_MS);
  return OrdenFija(sesion, equipo, INF_ORDEN_IDIOMA, RII_ORDEN, codigo);
}

int SincronizaHoraCP30_A006(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t hora[TAM_CP56TIME2A], int* time_out) {
  TrazaPrintf("SincronizaHoraCP30_A006()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return 1;
  if (dir == 255) {
    return procome_30s_envio_sin_respuesta(datos, 6, VSQ_81, 8, dir, FUN_GLOBAL, 0, hora, TAM_CP56TIME2A) ? 1 : 0;
  }
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  const int r = procome_30s_envio_urgente_mono_con_confirm_datos(datos, 6, VSQ_81, 8, dir, FUN_GLOBAL, 0, hora,
                                                                 TAM_CP56TIME2A, respuesta, sizeof respuesta);
  if (r != 0) AnotaTimeOut(time_out);
  return r;
}

bool EnviaConjuntoAjustesCP30_A065(SESION_INT* sesion, PAR_EQ* equipo, const CNJAJS& cnj, int* too,
                                   uint8_t ampliado) {
  TrazaPrintf("EnviaConjuntoAjustesCP30_A065()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  CNJAJS_AMPLIADO trabajo;
  if (!PreparaCnjAmpliado(cnj, &trabajo)) return false;
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int lng = 0;
  const bool enviado = procome_30s_envio_no_urgente_mono_multi_con_confirmacion(
      datos, 65, VSQ_81, 65, dir, FUN_EQUIPO, 0, &trabajo,
      ampliado != 0 ? ProduceConjuntoAjustesAmpliado : ProduceConjuntoAjustes, respuesta, sizeof respuesta, &lng,
      false, 66);
  if (!enviado) {
    if (too != nullptr && EquipoPerdido()) *too = 1;
    return false;
  }
  // TOO, then the group, unit and order of the first setting refused.
  if (lng - 8 < 4) return RespuestaMala("Respuesta de conjunto de ajustes incompleta", __FILE__, __LINE__);
  const int too_rx = respuesta[0];
  if (too_rx == TOO_ACEPTADO) {
    TrazaPrintf("TTT");
    return true;
  }
  TrazaPrintf("CCC");
  if (too != nullptr) *too = too_rx;
  TrazaPrintf("reajs.TOO=%d,conjunto=%d,tabla=%d", too_rx, cnj.conjunto, cnj.tabla);
  TrazaPrintf("reajs.GRS=%d,reajs.UNT=%d,reajs.ORD=%d", respuesta[1], respuesta[2], respuesta[3]);
  Mask_TOO_asdu66() |= BitTOOAsdu66(too_rx);
  return false;
}

bool PideConjuntoAjustesCP30_A067(SESION_INT* sesion, PAR_EQ* equipo, CNJAJS* cnj, int* time_out) {
  TrazaPrintf("PideConjuntoAjustesCP30_A067()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (cnj == nullptr || !Destino(sesion, equipo, &datos, &dir)) return false;
  if (cnj->ngruposUnidad > cnj->grupoUnidad.size()) {
    ASERCION_TEXTO(false, "ngruposUnidad <= entradas");
    return false;
  }
  if (cnj->ngruposUnidad > MAX_PARES_PETICION_CONJUNTO) {
    // The request has room for 119 pairs; a larger set is not asked.
    MensajeBox(TraduceFormato("El cto %d desborda en petición de GRPs/UNDs"), cnj->conjunto);
    MensajeBox("%s", Traduce("Sea VD tan amable de partir dicho cto en varios."));
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  uint8_t info[2 + 2 * MAX_PARES_PETICION_CONJUNTO];
  int n = 0;
  info[n++] = cnj->conjunto;
  info[n++] = cnj->tabla;
  for (int i = 0; i < cnj->ngruposUnidad; ++i) {
    info[n++] = cnj->grupoUnidad[static_cast<std::size_t>(i)].grupo;
    info[n++] = cnj->grupoUnidad[static_cast<std::size_t>(i)].unidad;
  }
  bool ok = false;
  LecturaRepetida repetida;
  for (;;) {
    // The entries receive nothing but the answer to this request.
    for (int i = 0; i < cnj->ngruposUnidad; ++i) {
      GRUPO_UNIDAD_CNJ& e = cnj->grupoUnidad[static_cast<std::size_t>(i)];
      e.long_g_u = -1;
      e.imagen.clear();
      e.recibido = 0;
    }
    RECOGIDA_CONJUNTO recogida;
    recogida.cnj = cnj;
    IniciaRecepcionCP30();
    uint32_t recibidos = 0;
    // A device with no data for the request is polled, then asked again: a
    // busy device may have dropped it. An answer given twice is emptied.
    ok = procome_30s_peticion_datos_mono_multi_mensaje(
        datos, 67, VSQ_81, 67, dir, FUN_EQUIPO, 0, info, n, reinterpret_cast<uint8_t*>(&recogida),
        LongitudReservadaConjunto(cnj->ngruposUnidad), &recibidos, RecogeConjuntoAjustes, 65, false, 0,
        MAX_INTENTOS_CONJUNTO_AJUSTES, EsRespuestaConjuntoPedido);
    if (ok && (TransferenciaCP30().respuesta_mala || recogida.incompleta)) {
      ok = RespuestaMala("Respuesta de conjunto de ajustes mal formada", __FILE__, __LINE__);
    }
    // A read changes nothing in the device: a confirmation or an answer
    // that came late, never, or spoiled is asked for again (what is left of
    // it is emptied first) before the set is given up, up to
    // PETICIONES_CONJUNTO_AJUSTES askings; a busy device, which did not take
    // the question, after a pause, up to MAX_INTENTOS_CONJUNTO_AJUSTES
    // requests in all; never once the user cancelled. A device that
    // restarted was asked again by the link, as every question is, until
    // its restarts were spent: the restart is then the reason.
    if (ok || EsperaCancelada()) break;
    if (!LecturaOtraVez(datos, dir, &repetida, MAX_INTENTOS_CONJUNTO_AJUSTES, PETICIONES_CONJUNTO_AJUSTES)) break;
    TrazaPrintf("Se pide de nuevo el conjunto de ajustes %d de la tabla %d (error de enlace %d)", cnj->conjunto,
                cnj->tabla, ErrorEnlace());
  }
  if (!ok) {
    // Nothing of a failed answer is taken.
    for (int i = 0; i < cnj->ngruposUnidad; ++i) cnj->grupoUnidad[static_cast<std::size_t>(i)].recibido = 0;
    AnotaTimeOut(time_out);
  }
  return ok;
}

bool PideValoresAjustesCP30_A127_A227(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos_out,
                                      uint8_t type_id, uint8_t cot, uint8_t fun, uint8_t inf, int* time_out,
                                      uint8_t parametro) {
  TrazaPrintf("PideValoresAjustesCP30_A127_A227(), asdu=%d", type_id);
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (datos_out == nullptr || !Destino(sesion, equipo, &datos, &dir)) return false;
  datos_out->clear();
  if (parametro != 0 && type_id != 227) ASERCION_TEXTO(false, "asdu == 227");
  const uint8_t info[1] = {parametro};
  const int n_info = parametro != 0 ? 1 : 0;
  constexpr uint32_t kTamRespuesta = 65536;
  uint8_t* respuesta = BufferRespuesta(kTamRespuesta);
  uint32_t recibidos = 0;
  bool ok = false;
  // A busy device did not take the request: asked again after a pause, up
  // to MAX_INTENTOS_VALORES_AJUSTES requests in all. A fault of the line
  // ends the read (it asked within its own tries).
  for (LecturaRepetida repetida;;) {
    IniciaRecepcionCP30();
    ok = procome_30s_peticion_datos_mono_multi_mensaje(datos, type_id, VSQ_81, cot, dir, fun, inf, info, n_info,
                                                       respuesta, kTamRespuesta, &recibidos, RecogeValoresAjustes,
                                                       type_id, false, 0, MAX_INTENTOS_VALORES_AJUSTES);
    if (ok || EsperaCancelada()) break;
    if (!LecturaOtraVez(datos, dir, &repetida, MAX_INTENTOS_VALORES_AJUSTES, 1)) break;
    TrazaPrintf("El equipo está ocupado: se piden de nuevo los valores (ASDU %d, INF %d)", type_id, inf);
  }
  if (ok && TransferenciaCP30().respuesta_mala) ok = RespuestaMala("Valores mal recogidos", __FILE__, __LINE__);
  if (!ok) {
    AnotaTimeOut(time_out);
    return false;
  }
  // A count, then the length of the values: one octet for 127 and 227, two
  // for the others.
  const uint32_t cabecera = (type_id == 127 || type_id == 227) ? 2 : 3;
  if (recibidos < cabecera) return RespuestaMala("Respuesta de valores sin longitud", __FILE__, __LINE__);
  const uint32_t longitud = cabecera == 2 ? respuesta[1] : Lee16(respuesta + 1);
  if (longitud > recibidos - cabecera) {
    return RespuestaMala("Longitud de valores mayor que lo recibido", __FILE__, __LINE__);
  }
  datos_out->assign(respuesta + cabecera, respuesta + cabecera + longitud);
  return true;
}
