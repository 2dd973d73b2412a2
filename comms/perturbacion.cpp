/*
 * Reads a disturbance record from a device step by step and writes its tags and channel samples to
 * a file. A step sends an order or acknowledgement with EnviaOrden, takes the answers with Sondea,
 * and closes the exchange through TerminaPaso; an early return after the order leaves the exchange
 * open on the session. The channel structure links the last steps: the acknowledgement of the tags
 * fills its three reals from ASDU 27, PideCanalPerturbacion writes them in the channel's header,
 * and its own closing acknowledgement then loads those of the next announcement.
 */
#include "comms/perturbacion.h"

#include <cstring>

#include "comms/Proco30s.h"
#include "comms/servicios_enlace.h"
#include "core/TraceMaker.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"

namespace {

constexpr uint8_t kCotPerturbacion = 31;
constexpr uint8_t kTov = 1;  // instantaneous values

// One answer of the device: the ASDU and its information octets.
struct Respuesta {
  uint8_t area[256] = {};
  // Whole length received, 0 until a poll succeeds. Information starts at octet 6 and the last 2
  // octets are not part of it, so 25 octets received leave 17 of information. Under 8 octets the
  // type reads as 0, which matches none of the types the steps look for.
  int l = 0;
  bool comprobada = false;
  uint8_t tipo() const { return l >= 8 ? area[0] : 0; }
  const uint8_t* info() const { return area + 6; }
  int n_info() const { return l >= 8 ? l - 8 : 0; }
};

// A class 1 poll; false when the exchange failed.
bool Sondea(SESION_INT* sesion, uint8_t dir, Respuesta* r) {
  *r = Respuesta{};
  int l = 0;
  if (!procome_30s_request_data_class_1(&sesion->datos_com, dir, r->area, sizeof r->area, &l)) return false;
  r->l = l;
  // The length is tested first, so the check never runs over a negative count. A failed check
  // still returns true: the callers look at comprobada themselves.
  r->comprobada = l >= 8 && procome_30s_ts_easdu(r->area, l - 2) == 0;
  return true;
}

// An order (ASDU 24) or an acknowledgement (ASDU 25) with confirmation. Its
// answers follow: until the step has taken them, a failure leaves them in
// the device, emptied before the next question.
bool EnviaOrden(SESION_INT* sesion, uint8_t dir, uint8_t type_id, uint8_t too, uint16_t fan, uint8_t acc) {
  uint8_t info[5] = {too, kTov, 0, 0, acc};
  Escribe16(info + 2, fan);
  if (!procome_30s_envio_con_acuse(&sesion->datos_com, type_id, 0x81, kCotPerturbacion, dir, 255, 0, info,
                                   sizeof info)) {
    return false;
  }
  // Opened only once the order was confirmed; an order that failed has no answers to wait for.
  sesion->datos_com.debido.AbreIntercambio(dir);
  return true;
}

// A step ends: one that took its answers leaves nothing to empty.
bool TerminaPaso(SESION_INT* sesion, uint8_t dir, bool bien) {
  if (bien) sesion->datos_com.debido.CierraIntercambio(dir);
  return bien;
}

// A progress callback that returns 3 swaps the order for its abort. The abort travels the same
// path as the request, so the device is told and its answer is taken. Without a callback the
// request always goes out.
uint8_t OrdenConProgreso(ProgresoPerturbacion progreso, const char* texto, uint8_t too, uint8_t aborto) {
  if (progreso != nullptr && progreso(texto, 1) == 3) return aborto;
  return too;
}

float LeeReal(const uint8_t* p) {
  const uint32_t bits = Lee32(p);
  float v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// ASDU 27: the channel's ACC and its three reals; false when they did not come.
bool LeeCanalListo(const Respuesta& r, uint8_t* acc, CANAL_PERTURBACION* canal) {
  // The last real ends at octet 16, hence the 17 octets. On false neither the ACC nor the channel
  // has been touched.
  if (!r.comprobada || r.tipo() != 27 || r.n_info() < 17) return false;
  const uint8_t* i = r.info();
  if (acc != nullptr) *acc = i[4];
  canal->rpv = LeeReal(i + 5);
  canal->rsv = LeeReal(i + 9);
  canal->rfa = LeeReal(i + 13);
  return true;
}

bool Vuelca(FILE* f, bool* primera, CANAL_PERTURBACION* canal, const char* nombre, const char* unidad) {
  const bool ok = canal->escribe != nullptr && canal->escribe(f, primera, canal, nombre, unidad);
  // Emptied even when the write failed; the samples are not kept for a second try.
  canal->n_muestras = 0;
  return ok;
}

}  // namespace

// Only exactly 1389 gives 60; any other interval, 0 included, gives 50.
uint16_t FrecuenciaOsc(int intervalo) {
  return intervalo == 1389 ? 60 : 50;
}

bool EscribeCanalOsc(FILE* f, bool* primera, const CANAL_PERTURBACION* canal, const char* nombre,
                     const char* unidad) {
  // The header goes out once per channel, before its first samples, and the flag drops only after
  // it was written. It takes the reals from the channel as they stand at that moment.
  if (*primera) {
    if (!EscribeCabeceraCanalOsc(f, nombre != nullptr ? nombre : "", unidad != nullptr ? unidad : "", canal->rpv,
                                 canal->rsv, canal->rfa, canal->num_muestras)) {
      return false;
    }
    *primera = false;
  }
  return EscribeMuestrasOsc(f, canal->muestras, canal->n_muestras);
}

bool SeleccionaFaltaPerturbacion(SESION_INT* sesion, uint8_t dir, uint16_t fan,
                                 uint8_t datos_falta[TAM_DATOS_FALTA]) {
  TrazaPrintf("SeleccionaFaltaPerturbacion(FAN=%d)", fan);
  if (!EnviaOrden(sesion, dir, 24, TOO_SELECCION_FALTA, fan, 0)) return false;
  Respuesta r;
  if (!Sondea(sesion, dir, &r)) return false;
  // A short ASDU 26 leaves the caller's octets as they were.
  if (r.comprobada && r.tipo() == 26 && r.n_info() >= 2 + TAM_DATOS_FALTA) {
    std::memcpy(datos_falta, r.info() + 2, TAM_DATOS_FALTA);
  }
  return TerminaPaso(sesion, dir, true);
}

bool PideDatosPerturbacion(SESION_INT* sesion, uint8_t dir, uint16_t fan, ProgresoPerturbacion progreso) {
  const uint8_t too =
      OrdenConProgreso(progreso, "Petición Datos Perturbación", TOO_PETICION_DATOS, TOO_ABORTA_DATOS);
  TrazaPrintf("PideDatosPerturbacion(FAN=%d, TOO=%d)", fan, too);
  if (!EnviaOrden(sesion, dir, 24, too, fan, 0)) return false;
  Respuesta r;
  if (!Sondea(sesion, dir, &r)) return false;
  return TerminaPaso(sesion, dir, !(r.comprobada && r.tipo() != 28));
}

bool PideDatosDigitalesPerturbacion(FILE* f, SESION_INT* sesion, uint8_t dir, uint16_t fan, CABECERA_OSC* cabecera,
                                    ProgresoPerturbacion progreso, LISTA_MARCAS* marcas) {
  const uint8_t too =
      OrdenConProgreso(progreso, "Petición Datos Digitales", TOO_PETICION_MARCAS, TOO_ABORTA_MARCAS);
  TrazaPrintf("PideDatosDigitalesPerturbacion(FAN=%d, TOO=%d)", fan, too);
  if (!EnviaOrden(sesion, dir, 24, too, fan, 0)) return false;
  // The tags are counted in 16 bits; ASDUs that bring none are not polled
  // for ever either.
  long total = 0;
  int sin_marcas = 0;
  Respuesta r;
  do {
    // Each poll starts with an empty list, so it holds the tags of the latest ASDU 29 only, and
    // none after the answer that ends the loop.
    marcas->n = 0;
    if (!Sondea(sesion, dir, &r)) return false;
    if (r.comprobada && r.tipo() == 29) {
      const uint8_t* i = r.info();
      const int n_info = r.n_info();
      if (n_info < 5) {
        PonErrorEnlace(ERRFMT);
        TrazaFallo("ASDU 29 sin NOT ni TAP", __FILE__, __LINE__);
        return false;
      }
      const int n_marcas = i[2];
      const uint16_t tap = Lee16(i + 3);
      // Each tag takes 3 octets after the first 5: 4 tags need 17. The second test keeps them
      // inside the fixed array.
      if (5 + 3 * n_marcas > n_info || n_marcas > MAX_MARCAS_ASDU) {
        PonErrorEnlace(ERRFMT);
        TrazaFallo("NOT mayor que el ASDU 29", __FILE__, __LINE__);
        return false;
      }
      // Only the first ASDU 29 writes the header: a second TAP 0 would put
      // one in the middle of the tags.
      if (tap == 0 && cabecera->n_marcas == MARCAS_DESCONOCIDAS) {
        cabecera->n_marcas = static_cast<uint16_t>(n_marcas);
        if (!EscribeCabeceraOsc(f, *cabecera)) return false;
      }
      total += n_marcas;
      if (total > 0xFFFF || (n_marcas == 0 && !OtraRespuestaSinUso(&sin_marcas))) {
        PonErrorEnlace(ERREXCESO);
        TrazaFallo("El equipo no deja de enviar marcas", __FILE__, __LINE__);
        return false;
      }
      for (int k = 0; k < n_marcas; ++k) {
        // The first octet of each three is skipped: tag 1 comes from octets 9 and 10. All tags of
        // one ASDU share its TAP.
        marcas->marcas[k] = {tap, i[5 + 3 * k + 1], i[5 + 3 * k + 2]};
      }
      marcas->n = n_marcas;
      if (!EscribeMarcasOsc(f, marcas->marcas, static_cast<std::size_t>(n_marcas))) return false;
    } else if (r.tipo() == 31 && cabecera->n_marcas != MARCAS_DESCONOCIDAS && cabecera->n_marcas > 0) {
      // A zeroed tag closes the list in the file, only when the header was written with a tag
      // count above 0.
      const MARCA_OSC fin{};
      if (!EscribeMarcasOsc(f, &fin, 1)) return false;
    }
  } while (r.comprobada && r.tipo() == 29);
  return TerminaPaso(sesion, dir, true);
}

bool ReconoceCanalAnalogico(SESION_INT* sesion, uint8_t dir, uint16_t fan, uint8_t* acc, CANAL_PERTURBACION* canal,
                            ProgresoPerturbacion /*progreso*/) {
  TrazaPrintf("ReconoceCanalAnalogico(FAN=%d)", fan);
  if (!EnviaOrden(sesion, dir, 25, TOO_MARCAS_RECIBIDAS, fan, 0)) return false;
  Respuesta r;
  if (!Sondea(sesion, dir, &r)) return false;
  // The result is not passed on: true means the exchange worked, and without a valid ASDU 27 acc
  // and the channel keep their earlier values.
  LeeCanalListo(r, acc, canal);
  return TerminaPaso(sesion, dir, true);
}

bool PideCanalPerturbacion(FILE* f, SESION_INT* sesion, uint8_t dir, uint16_t fan, uint8_t acc,
                           CANAL_PERTURBACION* canal, const char* nombre, const char* unidad) {
  TrazaPrintf("PideCanalPerturbacion(FAN=%d, ACC=%d)", fan, acc);
  // Tested before the order is sent, so a caller without a buffer leaves nothing pending in the
  // device.
  if (canal->muestras == nullptr || canal->capacidad == 0) return false;
  canal->n_muestras = 0;
  if (!EnviaOrden(sesion, dir, 24, TOO_PETICION_CANAL, fan, acc)) return false;
  bool primera = true;
  long recibidas = 0;
  int sin_valores = 0;
  Respuesta r;
  for (;;) {
    if (!Sondea(sesion, dir, &r)) return false;
    if (r.tipo() == 30) {
      const uint8_t* i = r.info();
      const int n_info = r.n_info();
      const int ndv = n_info > 5 ? i[5] : 0;
      // The values start at octet 8, two octets each: 10 values need 28.
      if (n_info < 8 || 8 + 2 * ndv > n_info) {
        PonErrorEnlace(ERRFMT);
        TrazaFallo("NDV mayor que el ASDU 30", __FILE__, __LINE__);
        return false;
      }
      // The file announces NOE samples: more would shift everything after them.
      recibidas += ndv;
      if (recibidas > canal->num_muestras || (ndv == 0 && !OtraRespuestaSinUso(&sin_valores))) {
        PonErrorEnlace(ERREXCESO);
        TrazaFallo("Más valores que los anunciados", __FILE__, __LINE__);
        return false;
      }
      // Flushes when the new values would reach the capacity: with room for 100 and 90 held, 10
      // more write out the 90 first. After a flush the buffer is empty, so the next test alone
      // keeps the copy within bounds.
      if (canal->n_muestras + ndv >= canal->capacidad && !Vuelca(f, &primera, canal, nombre, unidad)) return false;
      if (ndv > canal->capacidad) return false;
      for (int k = 0; k < ndv; ++k) canal->muestras[canal->n_muestras++] = static_cast<int16_t>(Lee16(i + 8 + 2 * k));
      TextoEstado(canal->n_muestras, -1, "");
      continue;
    }
    if (r.tipo() != 31) return false;
    // The remainder must be written before the acknowledgement below, whose answer replaces the
    // reals the header needs. With EscribeCanalOsc, a channel without samples still gets its
    // header here.
    if (!Vuelca(f, &primera, canal, nombre, unidad)) return false;
    if (r.n_info() < 1 || r.info()[0] != TOO_FIN_CANAL) {
      TrazaPrintf("NO reconoce??");
      return false;
    }
    TrazaPrintf("reconoce");
    if (!EnviaOrden(sesion, dir, 25, TOO_CANAL_RECIBIDO, fan, acc)) return false;
    Respuesta siguiente;
    if (!Sondea(sesion, dir, &siguiente)) return false;
    LeeCanalListo(siguiente, nullptr, canal);
    return TerminaPaso(sesion, dir, true);
  }
}
