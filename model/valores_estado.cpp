/*
 * Sizes, locates and stores the values a device sends for status elements and action echoes, and
 * translates signal and magnitude numbers in both directions. A status answer comes with an
 * acronym, is walked down the group tree to the element or half that carries it, and is copied
 * only when its byte count equals the size its type asks for. Echoes take a similar path over one
 * level of actions, except that for a logic command the acronym selects one bit of a word. The
 * size and address functions switch on the same type codes and must agree, because the copy writes
 * the size given by one at the address given by the other.
 */
#include "model/valores_estado.h"

#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/hightime.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/logical_device.h"

// Dates are copied with memcpy straight over FECHA_HORA fields, TAM_FECHA_HORA bytes at a time, so
// a struct of another size would be overrun or left partly filled.
static_assert(sizeof(FECHA_HORA) == TAM_FECHA_HORA, "a date value is stored as its 16 bytes");

namespace {

// The strnlen test comes first so that strcmp never runs past a field without a terminator. A
// 4-byte field holding ABCD and no zero gives a length of 4, which is not below 4, so it matches
// nothing.
bool IgualAcronimo(const char* campo, std::size_t tam, const char* acro) {
  return acro != nullptr && strnlen(campo, tam) < tam && std::strcmp(campo, acro) == 0;
}
template <std::size_t N>
bool IgualAcronimo(const char (&campo)[N], const char* acro) {
  // N is taken from the array itself, so the bound follows the field if its declared size changes.
  return IgualAcronimo(campo, N, acro);
}

// For types whose value cannot be split: asking for a half is reported, and the callers turn the
// false into size 0 or a null address.
bool EsPorcionCompleta(int32_t porcion) {
  ASERCION_TEXTO(porcion == PORCION_COMPLETA, "porcion == PORCION_COMPLETA");
  return porcion == PORCION_COMPLETA;
}

}  // namespace

int32_t Dame_tam_dato_COM_Estado(const NODO_ESTADO* p_estado, int32_t porcion) {
  if (p_estado == nullptr) return 0;
  switch (p_estado->tipo_est) {
    case EBIT_BMP:
    case EBIT_TEXTO:
      return EsPorcionCompleta(porcion) ? 1 : 0;
    case EFLOAT:
    case EFLOAT_ANG360:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
    case EFECHA_HORA_MAXIM:
      return EsPorcionCompleta(porcion) ? 4 : 0;
    case EFECHA_HORA:
      return EsPorcionCompleta(porcion) ? static_cast<int32_t>(TAM_FECHA_HORA) : 0;
    // The only type that can be read in parts: 4 bytes whole, or 2 for either half. The other
    // types refuse a half through EsPorcionCompleta.
    case EFLOAT_ANG_RE_IM:
      if (porcion == PORCION_COMPLETA) return 4;
      if (porcion == PORCION_PARTE_1 || porcion == PORCION_PARTE_2) return 2;
      ASERCION_TEXTO(false, "FALSE");
      return 0;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return 0;
  }
}

// tipo_est decides which typed pointer of inf_adic is read, so it must match the block that was
// attached to the element. A type added here needs its size in Dame_tam_dato_COM_Estado as well.
uint8_t* DameDatosEstado(NODO_ESTADO* p_estado, int32_t porcion) {
  if (p_estado == nullptr || p_estado->inf_adic.p == nullptr) return nullptr;
  const INF_ADIC_ESTADO& ia = p_estado->inf_adic;
  uint8_t* p = nullptr;
  switch (p_estado->tipo_est) {
    case EBIT_BMP:
      p = &ia.p_adic_EBitBmp->valor;
      break;
    case EBIT_TEXTO:
      p = &ia.p_adic_EBitTexto->valor;
      break;
    case EFLOAT:
    case EFLOAT_ANG360:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFloat->valor);
      break;
    case EFLOAT_ANG_ANG:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFloatAngAng->valor);
      break;
    case EFLOAT_FAC_RTS:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFloatFac->valor);
      break;
    case EFLOAT_FAC_ENUM:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFloatFacEnum->valor);
      break;
    case EENTERO:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EEntero->valor);
      break;
    case EENTERO_ENUM_TEXTO:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EEnteroEnumTexto->valor);
      break;
    case EFECHA_HORA_MAXIM:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFechaHoraMaxim->valor);
      break;
    case EFECHA_HORA:
      p = reinterpret_cast<uint8_t*>(&ia.p_adic_EFechaHora->valor);
      break;
    case EFLOAT_ANG_RE_IM:
      if (porcion == PORCION_COMPLETA) return ia.p_adic_EFloatAngReIm->valor;
      // The whole value and the first half start at the same address and differ only in size; the
      // second half begins 2 bytes further on.
      if (porcion == PORCION_PARTE_1) return ia.p_adic_EFloatAngReIm->valor;
      if (porcion == PORCION_PARTE_2) return ia.p_adic_EFloatAngReIm->valor + 2;
      ASERCION_TEXTO(false, "FALSE");
      return nullptr;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return nullptr;
  }
  return EsPorcionCompleta(porcion) ? p : nullptr;
}

bool AlmacenaValorEstado(NODO_ESTADO* p_estado, bool recibido, int32_t tamanio, const uint8_t* datos,
                         int32_t porcion) {
  const int32_t esperado = Dame_tam_dato_COM_Estado(p_estado, porcion);
  // A null element or a type without a value has an expected size of 0, so the second test also
  // refuses a call that passes a tamanio of 0.
  if (tamanio != esperado || esperado == 0) {
    ASERCION_TEXTO(false, "tamanio == Dame_tam_dato_COM (p_estado, porcion)");
    return false;
  }
  // The size is checked even when nothing was received; a right size then counts as success and
  // leaves both the value and the flag as they were.
  if (!recibido) return true;
  uint8_t* destino = DameDatosEstado(p_estado, porcion);
  if (destino == nullptr || datos == nullptr) return false;
  // The flag is raised only after both pointers have been checked, so a refused store does not
  // mark the element as received.
  p_estado->recibido = true;
  std::memcpy(destino, datos, static_cast<std::size_t>(tamanio));
  return true;
}

namespace {

// 0 not found (walk on), 1 stored, -1 the walk ends without storing.
int AlmacenaEnGrupo(GRUPO_ESTADO* p_grp, bool recibido, int32_t tamanio, const char* acro, const uint8_t* datos) {
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_GRUPO_ESTADO) {
      const int r = AlmacenaEnGrupo(static_cast<GRUPO_ESTADO*>(h.p), recibido, tamanio, acro, datos);
      // Both 1 and -1 climb through all the levels at once; only 0 lets the walk go on with the
      // next sibling.
      if (r != 0) return r;
      continue;
    }
    if (h.tipo != D_ESTADO) continue;
    auto* e = static_cast<NODO_ESTADO*>(h.p);
    // For this type acro_est is not compared, so an answer reaches it only as one of its 2-byte
    // halves, never as the whole 4 bytes.
    if (e->tipo_est == EFLOAT_ANG_RE_IM) {
      // Its two halves answer to acronyms of their own.
      const ADIC_EFLOATANGREIM* r = e->inf_adic.p_adic_EFloatAngReIm;
      if (r == nullptr) continue;
      if (IgualAcronimo(r->acro_re, acro)) {
        // Once the acronym matches, a failed store ends the walk with -1, so a later element with
        // the same acronym is not tried instead.
        return AlmacenaValorEstado(e, recibido, tamanio, datos, PORCION_PARTE_1) ? 1 : -1;
      }
      if (IgualAcronimo(r->acro_im, acro)) {
        return AlmacenaValorEstado(e, recibido, tamanio, datos, PORCION_PARTE_2) ? 1 : -1;
      }
      continue;
    }
    // The type is checked before the acronym, so such an element stops the search even when its
    // name is not the one sought.
    if (!EsTipoEstado(e->tipo_est)) {
      ASERCION_TEXTO(false, "FALSE");
      return -1;
    }
    if (IgualAcronimo(e->acro_est, acro)) {
      return AlmacenaValorEstado(e, recibido, tamanio, datos, PORCION_COMPLETA) ? 1 : -1;
    }
  }
  return 0;
}

// Unlike AlmacenaEnGrupo, this compares acro_est for every element type and does not stop at any
// of them. The acronyms of the two halves are not looked at, so an EFLOAT_ANG_RE_IM element is
// found only by its own name.
NODO_ESTADO* BuscaEstadoEnGrupo(GRUPO_ESTADO* p_grp, const char* acro) {
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_GRUPO_ESTADO) {
      if (NODO_ESTADO* e = BuscaEstadoEnGrupo(static_cast<GRUPO_ESTADO*>(h.p), acro)) return e;
    } else if (h.tipo == D_ESTADO && IgualAcronimo(static_cast<NODO_ESTADO*>(h.p)->acro_est, acro)) {
      return static_cast<NODO_ESTADO*>(h.p);
    }
  }
  return nullptr;
}

}  // namespace

bool AlmacenaValorRecibidoEstado(GRUPO_ESTADO* p_grp, bool recibido, int32_t tamanio, const char* acro,
                                 const uint8_t* datos) {
  if (p_grp == nullptr || acro == nullptr) return false;
  // Not found (0) and stopped without storing (-1) both come back as false.
  return AlmacenaEnGrupo(p_grp, recibido, tamanio, acro, datos) == 1;
}

void AlmacenaFloatEstado(NODO_ESTADO* p_estado, int /*ignorado*/, int32_t tamanio, const uint8_t* valor) {
  if (p_estado == nullptr) return;
  if (tamanio != static_cast<int32_t>(sizeof(float)) || valor == nullptr) {
    ASERCION_TEXTO(false, "tamanio == sizeof (float)");
    return;
  }
  const int32_t t = p_estado->tipo_est;
  ASERCION_TEXTO(t == EENTERO || t == EFLOAT || t == EFLOAT_FAC_RTS || t == EFLOAT_ANG360 || t == EFLOAT_ANG_ANG ||
                     t == EFLOAT_ANG_RE_IM,
                 "p_estado->tipo_est == EENTERO || p_estado->tipo_est == EFLOAT || p_estado->tipo_est == "
                 "EFLOAT_FAC_RTS || p_estado->tipo_est == EFLOAT_ANG360 || p_estado->tipo_est == EFLOAT_ANG_ANG || "
                 "p_estado->tipo_est == EFLOAT_ANG_RE_IM");
  // The factor lies in the node itself, so this works without inf_adic, and the received flag is
  // left alone.
  std::memcpy(&p_estado->factor, valor, sizeof p_estado->factor);
}

bool AlmacenaValorFloatEstado(GRUPO_ESTADO* p_grp, bool /*recibido*/, int32_t tamanio, const char* acro,
                              const uint8_t* valor) {
  if (p_grp == nullptr || acro == nullptr) return false;
  NODO_ESTADO* e = BuscaEstadoEnGrupo(p_grp, acro);
  if (e == nullptr) return false;
  // AlmacenaFloatEstado returns nothing, so a wrong size is reported there and the result here
  // still says that the element was found.
  AlmacenaFloatEstado(e, 0, tamanio, valor);
  return true;
}

// PasaAMemoriaEcos copies this many bytes to the address from DamePunteroEcoAccion, so each size
// has to fit the echo fields of that action type.
int32_t Dame_tam_dato_COM_ECO(const NODO_ACCION* p_accion) {
  if (p_accion == nullptr) return 0;
  switch (p_accion->tipo_acc) {
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_TABLA_ACTIVA:
      return 4;
    case A_SINCRONIZA:
      return static_cast<int32_t>(TAM_FECHA_HORA);
    case A_MANDO_LOGICO:
      return 2;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return 0;
  }
}

uint8_t* DamePunteroEcoAccion(NODO_ACCION* p_accion, int32_t loc_rem) {
  if (loc_rem != REMOTO && loc_rem != LOCAL) {
    ASERCION_TEXTO(false, "loc_rem == REMOTO || loc_rem == LOCAL");
    return nullptr;
  }
  if (p_accion == nullptr || p_accion->inf_adic.p == nullptr) return nullptr;
  const INF_ADIC_ACCION& ia = p_accion->inf_adic;
  // REMOTO selects the relay's echo and LOCAL the PC's; the check above has ruled out other
  // values, so one flag is enough.
  const bool rele = loc_rem == REMOTO;
  switch (p_accion->tipo_acc) {
    case A_BIT_ECO:
      return reinterpret_cast<uint8_t*>(rele ? &ia.p_adic_ABitEco->eco_rele : &ia.p_adic_ABitEco->eco_PC);
    case A_CONT_CERO_ECO:
      return rele ? reinterpret_cast<uint8_t*>(&ia.p_adic_AContCeroEco->eco_rele) : nullptr;
    case A_TABLA_ACTIVA:
      return reinterpret_cast<uint8_t*>(rele ? &ia.p_adic_ATablaActiva->eco_rele : &ia.p_adic_ATablaActiva->eco_PC);
    case A_SINCRONIZA:
      return reinterpret_cast<uint8_t*>(rele ? &ia.p_adic_AdicASincroniza->eco_rele
                                             : &ia.p_adic_AdicASincroniza->eco_PC);
    case A_MANDO_LOGICO:
      return reinterpret_cast<uint8_t*>(rele ? &ia.p_adic_AMandoLogico->eco_rele : &ia.p_adic_AMandoLogico->eco_PC);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return nullptr;
  }
}

void PasaAMemoriaEcos(NODO_ACCION* p_accion, bool recibido, int32_t tamanio, const uint8_t* datos) {
  // The trace entry needs its matching TrazaSale, so the branches below fall through to the end
  // instead of returning early.
  TRAZA_AMBITO ambito;
  TrazaEntra(&ambito, "PasaAMemoriaEcos");
  const int32_t esperado = Dame_tam_dato_COM_ECO(p_accion);
  // A null action has size 0 and stops here, which lets the later branches use p_accion without a
  // test of their own. The size also comes before recibido, so a missing echo is shown only when
  // its tamanio is right.
  if (tamanio != esperado || esperado == 0) {
    ASERCION_TEXTO(false, "tamanio == Dame_tam_dato_COM_ECO (p_accion)");
  } else if (!recibido) {
    MensajeBox(TraduceFormato("Eco de acción no existente:acro ac=%s"), p_accion->acro_acc);
  } else if (uint8_t* rele = DamePunteroEcoAccion(p_accion, REMOTO); rele != nullptr && datos != nullptr) {
    std::memcpy(rele, datos, static_cast<std::size_t>(tamanio));
    // The first echo also fills the PC side; later ones change only the relay side, so the two can
    // then differ.
    if (!p_accion->valor_recibido || p_accion->tipo_acc == A_SINCRONIZA) {
      // This type has no PC echo: its LOCAL address is null and must not reach memcpy.
      if (p_accion->tipo_acc != A_CONT_CERO_ECO) {
        std::memcpy(DamePunteroEcoAccion(p_accion, LOCAL), datos, static_cast<std::size_t>(tamanio));
      }
    }
    if (p_accion->tipo_acc == A_SINCRONIZA) {
      // The two echoes then compare the device clock with the PC's.
      FechaHoraAFecha(CHighTime::Ahora(), &p_accion->inf_adic.p_adic_AdicASincroniza->eco_PC);
    }
    // Set last, because the test for the first echo above needs the old value.
    p_accion->valor_recibido = true;
  }
  TrazaSale(&ambito);
}

bool AlmacenaEcoAccion(GRUPO_ACCIONES* p_grp, bool recibido, int32_t tamanio, const char* acro,
                       const uint8_t* datos) {
  if (p_grp == nullptr || acro == nullptr) return true;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    // Nested groups are skipped, not entered, unlike in the walk over status elements.
    if (h.tipo != D_ACCION) continue;
    auto* a = static_cast<NODO_ACCION*>(h.p);
    switch (a->tipo_acc) {
      case A_BIT_ECO:
      case A_CONT_CERO_ECO:
      case A_TABLA_ACTIVA:
      case A_SINCRONIZA: {
        const CABECERA_ACCION* cab = DameInfoAdicAccion(a);
        if (cab != nullptr && IgualAcronimo(cab->acro, acro)) {
          PasaAMemoriaEcos(a, recibido, tamanio, datos);
          // A matching echo action ends the walk, so logic commands that come later in the group
          // do not see this acronym.
          return true;
        }
        break;
      }
      case A_MANDO_LOGICO: {
        ADIC_AMANDOLOGICO* m = a->inf_adic.p_adic_AMandoLogico;
        if (m == nullptr) break;
        const REC_MANDO* rec = DameREC_MANDOdeAcronimo(m->acro, a->p_LD);
        if (rec == nullptr) break;
        // A record without elements has no echo to wait for, so the command counts as received
        // whatever the acronym is.
        if (rec->num_opciones == 0) {
          a->valor_recibido = true;
          break;
        }
        // The echo word has one bit per element of the record.
        const int32_t n = rec->num_opciones < MAX_OPCIONES_MANDO ? rec->num_opciones : MAX_OPCIONES_MANDO;
        // The loop does not stop at a match: an acronym listed twice in the record changes both
        // bits.
        for (int32_t b = 0; b < n; ++b) {
          if (!IgualAcronimo(rec->opciones[b], acro)) continue;
          // Element b owns bit b: for b = 3 the mask is 8, so an echo word of 1 becomes 9 when the
          // bit is set and goes back to 1 when it is cleared.
          const auto bit = static_cast<uint16_t>(1u << b);
          // Only a first byte equal to 1 sets the bit; another value, an empty answer or null data
          // clears it.
          if (tamanio > 0 && datos != nullptr && datos[0] == 1) {
            m->eco_rele = static_cast<uint16_t>(m->eco_rele | bit);
          } else {
            m->eco_rele = static_cast<uint16_t>(m->eco_rele & ~bit);
          }
          a->valor_recibido = true;
        }
        break;
      }
      default:
        ASERCION_TEXTO(false, "FALSE");
    }
  }
  return true;
}

// num_part is the device's number and num_univ the local one. With an entry of num_part 5 and
// num_univ 120, 5 becomes 120, while 7 without an entry stays 7. The caller cannot tell a missing
// entry from one that maps a number to itself.
int32_t NumMagnitudRemotoALocal(int32_t num, const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_rec_mags == nullptr) return num;
  for (int32_t i = 0; i < p_LD->n_rec_mags; ++i) {
    if (p_LD->p_rec_mags[i].num_part == num) return p_LD->p_rec_mags[i].num_univ;
  }
  return num;
}

// The reverse search over the same table. When several entries share a num_univ the first one
// wins, so a round trip may not give back the number it began with.
int32_t NumMagnitudLocalARemoto(int32_t num, const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_rec_mags == nullptr) return num;
  for (int32_t i = 0; i < p_LD->n_rec_mags; ++i) {
    if (p_LD->p_rec_mags[i].num_univ == num) return p_LD->p_rec_mags[i].num_part;
  }
  return num;
}

// The same search over the signal table, which has its own count and may be absent while the
// magnitude table is there.
int32_t NumSenialRemotoALocal(int32_t num, const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_rec_sens == nullptr) return num;
  for (int32_t i = 0; i < p_LD->n_rec_sens; ++i) {
    if (p_LD->p_rec_sens[i].num_sen_part == num) return p_LD->p_rec_sens[i].num_sen_univ;
  }
  return num;
}

int32_t NumSenialLocalARemoto(int32_t num, const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_rec_sens == nullptr) return num;
  for (int32_t i = 0; i < p_LD->n_rec_sens; ++i) {
    if (p_LD->p_rec_sens[i].num_sen_univ == num) return p_LD->p_rec_sens[i].num_sen_part;
  }
  return num;
}

// The remote number is read through its pointer on each call, so a change to it takes effect
// without rebuilding the table. Pairs with a null pointer are skipped, and a null table or an n of
// 0 returns num unchanged.
int32_t NumSenialRemotoALocalEnTabla(int32_t num, int32_t n, const PAR_SENIAL_REMOTA* pares) {
  for (int32_t i = 0; pares != nullptr && i < n; ++i) {
    if (pares[i].p_num_remoto != nullptr && *pares[i].p_num_remoto == num) return pares[i].num_local;
  }
  return num;
}

int32_t NumSenialLocalARemotoEnTabla(int32_t num, int32_t n, const PAR_SENIAL* pares) {
  for (int32_t i = 0; pares != nullptr && i < n; ++i) {
    if (pares[i].num_local == num) return pares[i].num_remoto;
  }
  return num;
}
