/*
 * Carries out named orders on the device and reads its table of transformation ratios.
 * EjecutaOrden looks the order up in the profile, converts the caller's value to device form and
 * lets the profile's kind choose between a command, a clock setting and a table change. The short
 * member functions add the session and link pointers held by the object and pass on to the free
 * functions. Order calls write their error code straight into the shared record of ObtenErrorP30.
 * TextoErrorRespuestaCP30 stands apart and needs no protocol object.
 */
#include "protocol/ordenes_p30.h"

#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_estado.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/tablas_p30.h"

namespace {

// The FUN of an ASDU 121 order: the XUM devices take their own.
constexpr uint8_t kFunOrdenXUM = 100;
constexpr uint8_t kFunOrden = 255;

// Where the time tag of a negative answer lies.
constexpr std::size_t kInicioHoraRespuesta = 4;

const char* TextoCodigoRespuesta(uint8_t codigo) {
  switch (codigo) {
    case 204: return TEXTO_ENTORNO("Error en Lista");
    case 205: return TEXTO_ENTORNO("Formato no Reconocido");
    case 206: return TEXTO_ENTORNO("Lista no existe");
    case 207: return TEXTO_ENTORNO("Aceso denegado");
    default: return nullptr;
  }
}

}  // namespace

// A null or empty answer takes the same way as an unknown code, so the first octet is read only
// once it is known to exist.
std::string TextoErrorRespuestaCP30(const uint8_t* respuesta, std::size_t longitud) {
  const char* texto = respuesta != nullptr && longitud > 0 ? TextoCodigoRespuesta(respuesta[0]) : nullptr;
  if (texto == nullptr) return Traduce("Error desconocido");
  std::string r = Traduce(texto);
  // The tag needs 4 + 7 = 11 octets; with 10 the copy below would read past the end of the answer.
  if (longitud < kInicioHoraRespuesta + TAM_CP56TIME2A) return r;
  uint8_t etiqueta[TAM_CP56TIME2A];
  std::memcpy(etiqueta, respuesta + kInicioHoraRespuesta, sizeof etiqueta);
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(TAM_FECHA_HORA);
  info.tamanioajusteRemoto = TAM_CP56TIME2A;
  CDatoAjuste remoto;
  remoto.Apunta(etiqueta, TAM_CP56TIME2A, ID_CP56TIME2A);
  CDatoAjuste local;
  // When the conversion fails f keeps its zeros, and the text still gets a blank and the formatted
  // zero date.
  FECHA_HORA f{};
  if (ConvertirRemoto2Local(&local, &remoto, info) && local.datos != nullptr) {
    LeeFechaHora(local.datos, static_cast<std::size_t>(local.tamanio), &f);
  }
  FECHA_HORA_REG reg{};
  FechaAFechaRegistro(&reg, f);
  r += ' ';
  r += FormateaFechaHora(reg, "%d/%m/%Y %H:%M:%S.%s");
  return r;
}

uint16_t CProtocoloP30::EjecutaOrdenCP30_A120(uint8_t inf, uint8_t dco, int* error) {
  // The leading :: is needed: inside the class the plain name finds the member, which takes other
  // arguments.
  return ::EjecutaOrdenCP30_A120(p_sesion_, p_par_eq_, inf, dco, error);
}

uint16_t CProtocoloP30::EjecutaOrdenCP30_A121(uint8_t isc, uint8_t dco, uint8_t fun, int* error) {
  return ::EjecutaOrdenCP30_A121(p_sesion_, p_par_eq_, isc, dco, fun, error);
}

int CProtocoloP30::SincronizaHoraCP30_A006(const uint8_t* hora, int* error) {
  return ::SincronizaHoraCP30_A006(p_sesion_, p_par_eq_, hora, error);
}

bool CProtocoloP30::PideRelacionesTransformacionCP30(std::vector<uint8_t>* datos, int* error) {
  return ::PideRelacionesTransformacionCP30_A220(p_sesion_, p_par_eq_, datos, error);
}

uint16_t CProtocoloP30::EjecutaOrden(const char* nombre, uint8_t /*dir*/, CDatoAjuste* valor) {
  TrazaPrintf("EjecutaOrden()");
  // The result of an order refused before a sending call is reached. Past that point the called
  // function's own result goes back to the caller.
  constexpr uint16_t kNoEnviada = 1;
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return kNoEnviada;
  DEF_AJUSTE info;
  if (!GetAjusteInfo(nombre, &info, __FILE__, __LINE__)) {
    TrazaPrintf("ERR_ORDENPEDIDA_NO_ENCONTRADA");
    AnotaErrorP30(ERR_ORDENPEDIDA_NO_ENCONTRADA, __LINE__);
    return kNoEnviada;
  }
  if (valor == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return kNoEnviada;
  }
  // The caller's object is changed here: it is marked valid for the conversion and set back to 0
  // if that fails.
  valor->valido = 1;
  CDatoAjuste remoto;
  // CONV_NULL converts directly between the two data types; any other conversion goes through the
  // function the profile names, which also needs this object's numbering. The 0 or 1 in the error
  // note tells which of the two ways failed.
  const bool plana = info.TipoConversion == CONV_NULL;
  const bool convertido = plana ? ConvertirLocal2Remoto(valor, &remoto, info)
                                : fcnConversionLocal2Remoto(info, valor, &remoto, NumeracionP30(*this));
  if (!convertido) {
    TrazaPrintf("%s", plana ? "ConvertirLocal2Remoto() devuelve false!!" : "fcnConversionLocal2Remoto() devuelve false!!");
    TrazaPrintf("%s", plana ? "ERR_ERROR_LOCAL2REMOTO(2)" : "ERR_ERROR_LOCAL2REMOTO");
    valor->valido = 0;
    AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, info.NombreAjuste, __LINE__, plana ? 0 : 1, info.IDTipoDatoLocal,
                       info.IDTipoDatoRemoto);
    return kNoEnviada;
  }
  // The device value must hold what the ASDU takes from it.
  auto tiene = [&](int32_t n) {
    const bool hay = remoto.datos != nullptr && remoto.tamanio >= n;
    ASERCION_TEXTO(hay, "FALSE");
    return hay;
  };
  // Points into the shared error record, so a code written by the order is what ObtenErrorP30
  // shows afterwards.
  int* error = &ObtenErrorP30()->codigo;
  switch (info.TipoAjuste) {
    case claves_p30::TPORNORMAL: {
      TrazaPrintf("ASDUEscritura orden=%d", info.numero2);
      // The order number must fit one octet: the cast keeps the low eight bits, so 300 would
      // become 44.
      const uint8_t orden = static_cast<uint8_t>(info.n_Orden);
      if (info.numero2 == 120) {
        if (!tiene(1)) return kNoEnviada;
        return EjecutaOrdenCP30_A120(orden, remoto.datos[0], error);
      }
      if (info.numero2 == 121) {
        if (!tiene(1)) return kNoEnviada;
        const LOGICAL_DEVICE* ld = LD();
        // Without a logical device the order takes 255, as for any type other than XUM.
        const uint8_t fun = ld != nullptr && ld->tipo_equipo == TIPO_XUM ? kFunOrdenXUM : kFunOrden;
        return EjecutaOrdenCP30_A121(orden, remoto.datos[0], fun, error);
      }
      ASERCION_TEXTO(false, "FALSE");
      return kNoEnviada;
    }
    case claves_p30::TPORHORA:
      if (!tiene(TAM_CP56TIME2A)) return kNoEnviada;
      return static_cast<uint16_t>(SincronizaHoraCP30_A006(remoto.datos, error));
    case claves_p30::TPORTABLA:
      if (!tiene(1)) return kNoEnviada;
      return ::CambiaTablaCP30_A068(p_sesion_, p_par_eq_, remoto.datos[0], error);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return kNoEnviada;
  }
}

bool CProtocoloP30::PideRelacionesTransformacion(uint8_t /*dir*/, int32_t n, const char* const* nombres,
                                                 uint32_t** valores, uint8_t* encontrados) {
  TrazaPrintf("CProtocoloP30::PideRelacionesTransformacion()");
  if (n <= 0) return true;
  std::vector<uint8_t> tabla;
  int error = 0;
  if (!PideRelacionesTransformacionCP30(&tabla, &error)) {
    if (error == ERR_NOCONEXION) {
      AnotaSinConexion();
    } else {
      // The record's text is the empty name with the place it was noted.
      AnotaErrorP30Texto(ERR_PETICION_RELACIONES_TRANSFORMACION, "", __LINE__);
    }
    return false;
  }
  if (tabla.empty()) return false;
  // Belongs to the caller once stored in *valores, who frees it with delete[]. The zeros matter: a
  // name that is not found reads 0, and only encontrados tells that from a real 0.
  uint32_t* r = new uint32_t[static_cast<std::size_t>(n)]();
  if (valores != nullptr) *valores = r;
  const LOGICAL_DEVICE* ld = LD();
  for (int32_t i = 0; i < n; ++i) {
    uint8_t hallado = 0;
    const char* acro = nombres != nullptr ? nombres[i] : nullptr;
    const int32_t senial = acro != nullptr ? DameSenialSAEstado(acro, ld) : -1;
    if (senial != -1) {
      const int64_t entrada = NumMagnitudLocalARemoto(senial, ld);
      // The whole 32-bit entry must lie inside the table: entry 2 takes octets 8 to 11, so at
      // least 12 are needed.
      if (entrada >= 0 && static_cast<uint64_t>(entrada) * 4 + 4 <= tabla.size()) {
        r[i] = Lee32(tabla.data() + entrada * 4);
        hallado = 1;
      }
    }
    if (encontrados != nullptr) encontrados[i] = hallado;
  }
  // A caller that wants only the found flags passes no valores, and the array then has no other
  // owner.
  if (valores == nullptr) delete[] r;
  return true;
}
