// The made-up values and records of a simulated session.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/aleatorios.h"
#include "core/avisos.h"
#include "model/fechas.h"
#include "model/lista_elementos.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/simulador.h"

namespace {

// The twelve angles a state draws from, in degrees.
constexpr float kAngulos[12] = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
// Four decimals are enough here: sines and cosines are multiplied by 1000 and truncated, and
// sin(3.1416) * 1000 is about -0.007, stored as 0.
constexpr double kPi = 3.1416;

double AnguloAleatorioRad() {
  return AleatorioDeLista(12, kAngulos) * kPi / 180.0;
}

// Copies the value's bytes to the start of a slot, through memcpy because the slot need not be
// aligned for T. A slot that is too small is left alone and gives false; a larger one keeps its
// remaining bytes. Callers name T explicitly because it fixes the width: Pon<uint8_t> writes one
// byte although the expression passed is an int.
template <typename T>
bool Pon(uint8_t* destino, int32_t tam, T valor) {
  if (destino == nullptr || tam < static_cast<int32_t>(sizeof(T))) return false;
  std::memcpy(destino, &valor, sizeof(T));
  return true;
}

// Writes the current local time, or nothing when the slot is null or too small. It returns no
// result, so a caller that must know whether the date was written has to test the size itself.
void FechaActual(uint8_t* destino, int32_t tam) {
  if (destino == nullptr || tam < static_cast<int32_t>(TAM_FECHA_HORA)) return;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  FECHA_HORA f{};
  // The C library counts years from 1900 and months from 0: tm_year 103 and tm_mon 4 become 2003
  // and 5.
  f.anio = static_cast<uint16_t>(tm.tm_year + 1900);
  f.mes = static_cast<uint8_t>(tm.tm_mon + 1);
  f.dia = static_cast<uint8_t>(tm.tm_mday);
  f.hora = static_cast<uint8_t>(tm.tm_hour);
  f.minuto = static_cast<uint8_t>(tm.tm_min);
  f.segundo = static_cast<uint8_t>(tm.tm_sec);
  EscribeFechaHora(f, destino);
}

// The acronym of a request name: the part after the table prefix "SG%d\".
const char* AcronimoSinTabla(const char* nombre) {
  if (nombre == nullptr) return "";
  const char* barra = std::strchr(nombre, '\\');
  // "SG2\IN" gives "IN". A name lacking either the prefix or the backslash is returned whole, and
  // the result points into the caller's string.
  return (std::strncmp(nombre, "SG", 2) == 0 && barra != nullptr) ? barra + 1 : nombre;
}

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12. Pon32 does the
// same with four bytes.
void Pon16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFFu);
  p[1] = static_cast<uint8_t>(v >> 8 & 0xFFu);
}
void Pon32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k) & 0xFFu);
}

// Digital inputs: the count, then for each logical input of the setting's
// table a physical input drawn from 1 to the setting's maximum; the others 0.
bool ValorEds(const ADIC_EDS* a, uint8_t* v, int32_t tam) {
  if (a == nullptr || v == nullptr) return false;
  const int32_t n = a->num_EDs_log_comms;
  // The count must fit the 16-bit field in front, and the slot needs two bytes for it plus one per
  // input.
  if (n < 0 || n > 0xFFFF || tam < n + 2) return false;
  std::memset(v, 0, static_cast<std::size_t>(n + 2));
  Pon16(v, static_cast<uint32_t>(n));
  // Without the table no input is a key, so the count is followed by zeros.
  const int32_t claves = a->p_elem_log != nullptr ? a->num_EDs_log_real : 0;
  for (int32_t entrada = 1; entrada <= n; ++entrada) {
    bool es_clave = false;
    for (int32_t k = 0; k < claves && !es_clave; ++k) es_clave = a->p_elem_log[k].num_log == entrada;
    // Logical inputs are numbered from 1, after the two count bytes: input 1 goes to v[2] and
    // input n to v[n + 1], the last byte used. The drawing is skipped when there is no physical
    // input, since 1 to 0 is no range.
    if (es_clave && a->num_EDs_fis >= 1) v[1 + entrada] = static_cast<uint8_t>(AleatorioEntre(1, a->num_EDs_fis));
  }
  return true;
}

// Output or LED records of 69 words: each list's count followed by as many
// empty references; word 67 the output's own count, or the LED's flag.
bool ValorSalidas(int32_t n_fis, int32_t n_or, int32_t n_and, bool es_led, int32_t tercera, uint8_t* v,
                  int32_t tam) {
  constexpr int32_t kPalabras = TAM_REG_SDS_LEDS / 4;
  // The first list has words 1 to 32 and the second words 34 to 65, so the code relies on
  // MAX_REFS_LISTA being at most 32; a longer list would run over the next count. The size product
  // is taken in 64 bits so that a large n_fis cannot overflow and pass the test.
  if (v == nullptr || n_fis < 0 || n_or < 0 || n_or > MAX_REFS_LISTA || n_and < 0 || n_and > MAX_REFS_LISTA ||
      static_cast<int64_t>(n_fis) * TAM_REG_SDS_LEDS > tam) {
    return false;
  }
  for (int32_t i = 0; i < n_fis; ++i) {
    uint8_t* r = v + static_cast<std::size_t>(i) * TAM_REG_SDS_LEDS;
    // With n_or 2 and n_and 1, word 0 is 2, words 1 and 2 are 0xFFFF, word 33 is 1, word 34 is
    // 0xFFFF and word 66 is 0.
    Pon32(r, static_cast<uint32_t>(n_or));
    for (int32_t k = 1; k <= n_or; ++k) Pon32(r + 4 * k, 0xFFFFu);
    Pon32(r + 4 * 33, static_cast<uint32_t>(n_and));
    for (int32_t k = 34; k < 34 + n_and; ++k) Pon32(r + 4 * k, 0xFFFFu);
    Pon32(r + 4 * 66, 0);
    if (es_led) {
      // The LED's flag is one byte, the first of word 67, while an output fills the whole word.
      r[4 * 67] = 1;
    } else {
      Pon32(r + 4 * 67, static_cast<uint32_t>(tercera));
    }
    // The word numbers above are written by hand; a change in the record size stops the build here
    // until they are looked at again.
    static_assert(kPalabras == 69);
  }
  return true;
}

// Output logic: output i's reference i (when among the first eight) drawn
// from 0 to 7, its time i + 10. LED logic: no references, the memorised flag
// i modulo 2, the time i + 20. Flags of references are always clear.
bool ValorSdsLeds(const ADIC_SDSLEDS* a, uint8_t* v, int32_t tam) {
  // An output takes 20 bytes and an LED 12, so 3 outputs and 2 LEDs need 84. The counts are
  // bounded first, and the products are formed only from counts that passed.
  if (a == nullptr || v == nullptr || a->num_Sds_fis < 0 || a->num_Sds_fis > MAX_ELEMS_LOGICA ||
      a->num_Leds_fis < 0 || a->num_Leds_fis > MAX_ELEMS_LOGICA ||
      20 * a->num_Sds_fis + 12 * a->num_Leds_fis > tam) {
    return false;
  }
  // This pointer runs on through both loops, which places the first LED right after the last
  // output.
  uint8_t* p = v;
  for (int32_t i = 0; i < a->num_Sds_fis; ++i, p += 20) {
    std::memset(p, 0, 20);
    // Output 2, for example, gets its draw in byte 2 and the time 12 in bytes 18 and 19. From
    // output 8 on, only the time is set.
    if (i < 8) p[i] = static_cast<uint8_t>(AleatorioEntre(0, 7));
    Pon16(p + 18, static_cast<uint32_t>(i + 10));
  }
  for (int32_t i = 0; i < a->num_Leds_fis; ++i, p += 12) {
    std::memset(p, 0, 12);
    // LED 1 gets 0x80 here and the time 21 in the next two bytes; LED 2 gets 0 and 22.
    p[9] = i % 2 == 1 ? 0x80 : 0;
    Pon16(p + 10, static_cast<uint32_t>(i + 20));
  }
  return true;
}

// Input logic: input i's reference i (when among the first four) drawn from
// 0 to 7, every other word 0.
bool ValorEds8Kve(const ADIC_EDS8KVE* a, uint8_t* v, int32_t tam) {
  if (a == nullptr || v == nullptr || a->num_Eds8Kve_fis < 0 || a->num_Eds8Kve_fis > MAX_ELEMS_LOGICA ||
      18 * a->num_Eds8Kve_fis > tam) {
    return false;
  }
  for (int32_t i = 0; i < a->num_Eds8Kve_fis; ++i) {
    uint8_t* p = v + 18 * i;
    std::memset(p, 0, 18);
    // References are 16-bit words at the start of the 18-byte record, so input 3 has its draw in
    // bytes 6 and 7.
    if (i < 4) Pon16(p + 2 * i, static_cast<uint32_t>(AleatorioEntre(0, 7)));
  }
  return true;
}

// The value of one setting; false when its type has none to make up.
bool ValorAjuste(const NODO_AJUSTE* a, uint8_t* v, int32_t tam) {
  // The setting's type decides which member of inf_adic is read, so a new case must use the member
  // that belongs to its type. A null member gives false, and the caller then leaves the setting
  // unanswered.
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return Pon<uint8_t>(v, tam, AleatorioUnoDe(2) ? 1 : 0);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return i.p_adic_float != nullptr &&
             Pon<float>(v, tam, AleatorioDecimal(i.p_adic_float->lim.val_inf, i.p_adic_float->lim.val_sup,
                                                 i.p_adic_float->lim.incr));
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return i.p_adic_float_selector != nullptr &&
             Pon<float>(v, tam, AleatorioDecimal(i.p_adic_float_selector->lim.val_inf,
                                                 i.p_adic_float_selector->lim.val_sup,
                                                 i.p_adic_float_selector->lim.incr));
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return i.p_adic_float_fac != nullptr &&
             Pon<float>(v, tam, AleatorioDecimal(i.p_adic_float_fac->lim.val_inf, i.p_adic_float_fac->lim.val_sup,
                                                 i.p_adic_float_fac->lim.incr));
    case DFLOAT_CON_UNIDBIT:
      return Pon<float>(v, tam, 1.0F);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      // Byte and word enumerations are written as four bytes too. In a smaller slot Pon writes
      // nothing and the setting counts as having no value.
      return i.p_adic_dword_enum != nullptr &&
             Pon<int32_t>(v, tam, AleatorioDeTabla(i.p_adic_dword_enum->num_ops, i.p_adic_dword_enum->p_ops_enum));
    case DDWORDENUM_MED:
      return i.p_adic_dword_enum_Med != nullptr &&
             Pon<int32_t>(v, tam, AleatorioDeTabla(i.p_adic_dword_enum_Med->num_ops,
                                                   i.p_adic_dword_enum_Med->p_ops_enum));
    case DDWORDENUM_SEN:
      return i.p_adic_dword_enum_Sen != nullptr &&
             Pon<int32_t>(v, tam, AleatorioDeTabla(i.p_adic_dword_enum_Sen->num_ops,
                                                   i.p_adic_dword_enum_Sen->p_ops_enum));
    case DOS8XASCII: {
      if (i.p_adic_OS8XAscii == nullptr || v == nullptr) return false;
      // "A" up to the declared length, the last byte the terminator; never
      // beyond the slot.
      const int32_t n = std::min(i.p_adic_OS8XAscii->long_max, tam);
      // A long_max of 8 in a slot of 5 gives n = 5: four letters and the zero. Without this test
      // an n of 0 would turn n - 1 into a huge size for memset.
      if (n <= 0) return false;
      std::memset(v, 'A', static_cast<std::size_t>(n - 1));
      v[n - 1] = 0;
      return true;
    }
    case DHHMM00:
      if (v == nullptr || tam < 3) return false;
      // One byte each for hour and minute, with the third byte fixed at 0.
      v[0] = static_cast<uint8_t>(AleatorioEntre(0, 23));
      v[1] = static_cast<uint8_t>(AleatorioEntre(0, 59));
      v[2] = 0;
      return true;
    case DINT32:
      return i.p_adic_int32 != nullptr &&
             Pon<int32_t>(v, tam, AleatorioEntrePaso(i.p_adic_int32->val_inf, i.p_adic_int32->val_sup,
                                                     i.p_adic_int32->incr));
    case DEDS:
      return ValorEds(i.p_adic_EDs, v, tam);
    case DSDS:
      return i.p_adic_SDs != nullptr && ValorSalidas(i.p_adic_SDs->num_SDs_fis, i.p_adic_SDs->num_SDs_B_OR,
                                                     i.p_adic_SDs->num_SDs_B_AND, false, i.p_adic_SDs->otros[0],
                                                     v, tam);
    case DLEDS:
      return i.p_adic_LEDs != nullptr && ValorSalidas(i.p_adic_LEDs->num_LEDs_fis, i.p_adic_LEDs->num_LEDs_B_OR,
                                                      i.p_adic_LEDs->num_LEDs_B_AND, true, 0, v, tam);
    case DSDSLEDS:
      return ValorSdsLeds(i.p_adic_SdsLeds, v, tam);
    case DEDS8KVE:
      return ValorEds8Kve(i.p_adic_Eds8Kve, v, tam);
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDIR_MAC: {
      // A MAC address has 6 bytes, the IP types 4. The text-like DDIR_IP_ASCII is also filled with
      // 4 binary bytes.
      const int32_t n = a->tipo_aj == DDIR_MAC ? 6 : 4;
      if (v == nullptr || tam < n) return false;
      for (int32_t k = 0; k < n; ++k) v[k] = static_cast<uint8_t>(AleatorioEntre(0, 255));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

FECHA_HORA_REG FechaRegistroSimulada() {
  FECHA_HORA_REG f{};
  f.anio = 2003;
  f.mes = 5;
  f.dia = 17;
  f.hora = 15;
  f.minuto = 25;
  f.segundo = static_cast<uint8_t>(AleatorioEntre(0, 49));
  f.milisegundos = AleatorioEntre(0, 999);
  // The year 3 stands for a date the device got wrong; the calendar check
  // takes it, so it is marked bad here.
  if (AleatorioEntre(0, 9) == 0) f.anio = 3;
  // The flag is added with |= so that it joins whatever flags the record already carries.
  if (f.anio == 3 || !ValidaFechaRegistro(f)) f.flags |= FHR_FORMATO_MALO;
  return f;
}

bool GetDeviceLeerValorAjustesSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                     uint8_t* recibidos, LOGICAL_DEVICE* p_LD) {
  // Flags are only ever raised to 1 in this loop, so the caller has to clear them beforehand to
  // recognise the settings that got no value.
  if (p_LD == nullptr || nombres == nullptr || valores == nullptr || tams == nullptr || recibidos == nullptr) {
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    int32_t tipo = -1;
    // The search goes by acronym, so the table prefix is taken off first; the same setting asked
    // for in two tables is drawn separately for each.
    void* e = BuscaElementoAjustes(AcronimoSinTabla(nombres[k]), p_LD->p_grp_ajs, &tipo);
    ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
    ASERCION_TEXTO(tipo == D_AJUSTE, "tipo == D_AJUSTE");
    ASERCION_TEXTO(e != nullptr, "p_aux != NULL");
    // An element not found has no type to go by: its flag stays 0.
    if (e == nullptr || tipo != D_AJUSTE) continue;
    // A slot too small for the type ends here as false, and the remaining settings are still
    // answered.
    if (ValorAjuste(static_cast<const NODO_AJUSTE*>(e), valores[k], tams[k])) recibidos[k] = 1;
  }
  return true;
}

bool GetDeviceLeerValorEcosSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                  uint8_t* recibidos, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || nombres == nullptr || valores == nullptr || tams == nullptr || recibidos == nullptr) {
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    int32_t tipo = -1;
    void* e = p_LD->p_grp_acs != nullptr ? BuscaElemAgrAcc(nombres[k], p_LD->p_grp_acs, &tipo, 1) : nullptr;
    // Set before the element is even examined: an echo counts as received whether it is unknown,
    // has a type with nothing to write, or has a slot too small for its value.
    recibidos[k] = 1;
    if (e == nullptr) {
      // An echo that is not found, or a device without action groups, gets a two-byte 0 or 1; the
      // known bit echoes below get four bytes.
      Pon<uint16_t>(valores[k], tams[k], AleatorioUnoDe(2) ? 1 : 0);
      continue;
    }
    ASERCION_TEXTO(tipo == D_ACCION, "tipo == D_ACCION");
    if (tipo != D_ACCION) continue;
    const NODO_ACCION* acc = static_cast<const NODO_ACCION*>(e);
    switch (acc->tipo_acc) {
      case A_BIT_ECO:
      case A_MANDO_LOGICO:
        Pon<int32_t>(valores[k], tams[k], AleatorioUnoDe(2) ? 1 : 0);
        break;
      case A_CONT_CERO_ECO:
        Pon<int32_t>(valores[k], tams[k], AleatorioEntre(0, 10000));
        break;
      case A_TABLA_ACTIVA:
        // Table numbers start at 0: with 4 tables the draw is 0 to 3. The max keeps the range
        // valid, as 0 to 0, when the device has no tables.
        Pon<int32_t>(valores[k], tams[k], AleatorioEntre(0, std::max(p_LD->n_tablas - 1, 0)));
        break;
      case A_SINCRONIZA:
        FechaActual(valores[k], tams[k]);
        break;
      default:
        break;
    }
  }
  return true;
}

bool GetDeviceLeerValorEstadosSimula(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                     uint8_t* recibidos, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || nombres == nullptr || valores == nullptr || tams == nullptr || recibidos == nullptr) {
    return false;
  }
  // Unknown elements take turns: a drawn angle's sine, then its cosine.
  bool toca_coseno = false;
  // Declared outside the loop because the cosine turn reuses the angle drawn on the sine turn. Two
  // unknown elements in a row thus describe one vector: 30 degrees gives 500 and then 866.
  double angulo = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t tipo = -1;
    void* e = p_LD->p_grp_est != nullptr ? BuscaElementoEstado(nombres[k], p_LD->p_grp_est, &tipo) : nullptr;
    uint8_t* v = valores[k];
    const int32_t tam = tams[k];
    if (e == nullptr) {
      if (!toca_coseno) angulo = AnguloAleatorioRad();
      const double x = toca_coseno ? std::cos(angulo) : std::sin(angulo);
      // The turn changes before the write is tried, so a slot that is too small does not shift the
      // pairing of later elements. Known elements in between do not change it either.
      toca_coseno = !toca_coseno;
      // The cast truncates toward zero: the cosine of 60 degrees gives 499, not 500.
      if (Pon<int16_t>(v, tam, static_cast<int16_t>(x * 1000))) recibidos[k] = 1;
      continue;
    }
    ASERCION_TEXTO(tipo == D_ESTADO, "tipo == D_ESTADO");
    if (tipo != D_ESTADO) continue;
    const NODO_ESTADO* est = static_cast<const NODO_ESTADO*>(e);
    bool escrito = false;
    switch (est->tipo_est) {
      case EBIT_BMP:
      case EBIT_TEXTO:
        escrito = Pon<uint8_t>(v, tam, AleatorioUnoDe(2) ? 1 : 0);
        break;
      case EFLOAT:
        escrito = Pon<float>(v, tam, AleatorioDecimal(1.0F, 1000.0F, 0.01F));
        break;
      case EFECHA_HORA:
        FechaActual(v, tam);
        // Repeats the size test of FechaActual, which gives no result of its own.
        escrito = tam >= static_cast<int32_t>(TAM_FECHA_HORA);
        break;
      case EFECHA_HORA_MAXIM:
        escrito = Pon<uint32_t>(v, tam, static_cast<uint32_t>(std::time(nullptr) - 946684800));
        break;
      case EFLOAT_ANG360:
      case EFLOAT_ANG_ANG:
        escrito = Pon<float>(v, tam, AleatorioDeLista(12, kAngulos));
        break;
      case EENTERO:
        escrito = Pon<int32_t>(v, tam, AleatorioEntre(1, 1000));
        break;
      case EENTERO_ENUM_TEXTO: {
        const ADIC_EENTEROENUMTEXTO* t = est->inf_adic.p_adic_EEnteroEnumTexto;
        // The draw stays within the first 16 options even when num_ops says more.
        escrito = t != nullptr && Pon<int32_t>(v, tam, AleatorioDeTabla(std::min(t->num_ops, 16), t->ops));
        break;
      }
      case EFLOAT_ANG_RE_IM: {
        ASERCION_TEXTO(false, "FALSE");
        const double a = AnguloAleatorioRad();
        // Cosine goes in the first two bytes and sine in the next two. The size is tested first
        // because a two-byte slot would otherwise take the cosine alone. Both come from one angle,
        // so 0 degrees gives 1000 and 0.
        escrito = tam >= 4 && Pon<int16_t>(v, tam, static_cast<int16_t>(std::cos(a) * 1000)) &&
                  Pon<int16_t>(v + 2, tam - 2, static_cast<int16_t>(std::sin(a) * 1000));
        break;
      }
      case EFLOAT_FAC_RTS:
      case EFLOAT_FAC_ENUM:
        escrito = Pon<float>(v, tam, 1.0F);
        break;
      default:
        ASERCION_TEXTO(false, "FALSE");
        break;
    }
    // As with the settings, the flag is raised only after a value was written and is otherwise
    // left as the caller had it.
    if (escrito) recibidos[k] = 1;
  }
  return true;
}

bool GetDeviceLeerRelacionesTransformacionSimula(int32_t n, char* const* nombres, float* ratios,
                                                 uint8_t* recibidos, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || nombres == nullptr || ratios == nullptr || recibidos == nullptr) return false;
  for (int32_t k = 0; k < n; ++k) {
    int32_t tipo = -1;
    void* e = p_LD->p_grp_est != nullptr ? BuscaElementoEstado(nombres[k], p_LD->p_grp_est, &tipo) : nullptr;
    ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
    ASERCION_TEXTO(tipo == D_ESTADO, "tipo == D_ESTADO");
    ASERCION_TEXTO(e != nullptr, "p_aux != NULL");
    // An element not found, or found as something other than a state, keeps both its ratio and its
    // flag as the caller passed them.
    if (e == nullptr || tipo != D_ESTADO) continue;
    const int32_t t = static_cast<const NODO_ESTADO*>(e)->tipo_est;
    ASERCION_TEXTO(t == EENTERO || t == EFLOAT || t == EFLOAT_FAC_ENUM || t == EFLOAT_FAC_RTS || t == EFLOAT_ANG360 ||
                       t == EFLOAT_ANG_RE_IM,
                   "p_estado->tipo_est == EENTERO || p_estado->tipo_est == EFLOAT || p_estado->tipo_est == "
                   "EFLOAT_FAC_ENUM || p_estado->tipo_est == EFLOAT_FAC_RTS || p_estado->tipo_est == EFLOAT_ANG360 "
                   "|| p_estado->tipo_est == EFLOAT_ANG_RE_IM");
    // The ratio is 1 for whatever state type gets here; the list of types above feeds the
    // assertion and does not change the answer.
    ratios[k] = 1.0F;
    recibidos[k] = 1;
  }
  return true;
}

bool GetDevicePideFaltasSimula(std::vector<FALTA_COM>* faltas, LOGICAL_DEVICE* p_LD) {
  if (faltas == nullptr || p_LD == nullptr) return false;
  // The record is built on the heap and copied into the list at the end. make_unique
  // value-initialises it, and the code below counts on num_seniales starting at 0.
  auto falta = std::make_unique<FALTA_COM>();
  FALTA_COM& f = *falta;
  f.inicio_falta = FechaRegistroSimulada();
  // The three dates are one single draw, so start, trip and end coincide and no order between them
  // can be broken.
  f.orden_disparo = f.inicio_falta;
  f.fin_falta = f.inicio_falta;
  // Without magnitudes there is nothing to draw: no magnitude entries.
  int32_t tipo_ultimo = MENTERO;
  if (p_LD->n_rec_mags > 0 && p_LD->p_rec_mags != nullptr) {
    const int32_t n = AleatorioEntre(0, 255);
    // The draw of up to 255 is cut at the array's size. Magnitudes are picked independently, so
    // one can appear twice. A draw of 0 leaves no entries, but the general magnitudes below are
    // still filled, with tipo_ultimo at MENTERO.
    for (int32_t k = 0; k < n && k < MAX_MAGS_FALTA_COM; ++k) {
      const REC_MAG& m = p_LD->p_rec_mags[AleatorioEntre(0, p_LD->n_rec_mags - 1)];
      MAG_FALTA_COM& e = f.m_a_d[k];
      e.num_mag = m.num_univ;
      tipo_ultimo = m.tipo_mag;
      if (m.tipo_mag == MENTERO) {
        e.valor_prefalta = AleatorioEntre(100, 10000);
        e.valor_falta = AleatorioEntre(100, 10000);
      } else if (m.tipo_mag == MFLOAT || m.tipo_mag == MFLOAT_DIST) {
        const float a = AleatorioDecimal(1.0F, 2000.0F, 0.01F);
        const float b = AleatorioDecimal(1.0F, 1500.0F, 0.01F);
        // The field holds the float's bits, not a converted number: 1.0 is stored as 0x3F800000. A
        // reader needs the magnitude's type to know how to take these four bytes.
        std::memcpy(&e.valor_prefalta, &a, 4);
        std::memcpy(&e.valor_falta, &b, 4);
      } else {
        ASERCION_TEXTO(false, "FALSE");
      }
      f.num_m_a_d = k + 1;
    }
    f.m_gen[0].num_mag = 98;
    // The first general value has no type of its own here: it is stored as an integer or as float
    // bits according to the last magnitude drawn above.
    if (tipo_ultimo == MENTERO) {
      f.m_gen[0].valor = AleatorioEntre(100, 10000);
    } else {
      const float g = AleatorioDecimal(1.0F, 1000.0F, 0.01F);
      std::memcpy(&f.m_gen[0].valor, &g, 4);
    }
    f.m_gen[1].num_mag = p_LD->num_mag_tipofalta;
    f.m_gen[1].valor = AleatorioEntre(0, 11);
    f.m_gen[2].num_mag = p_LD->num_mag_tipodisparo;
    f.m_gen[2].valor = AleatorioEntre(0, 7);
    f.num_m_gen = 3;
  }
  int32_t n_pares = 0;
  int32_t n_lista = 0;
  // Without an internal session neither list is asked for, both pointers stay null, and the fault
  // is still delivered, with no signals.
  SESION_INT* ses = p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
  const PAR_TIPOS_SENIAL* pares =
      ses != nullptr ? GetDeviceParesTiposSeniales(&n_pares, p_LD->clave_LD, ses) : nullptr;
  const int32_t* lista = ses != nullptr ? GetDeviceListaTiposSeniales(&n_lista, p_LD->clave_LD, ses) : nullptr;
  auto anade = [&f](int32_t num) {
    // Signals beyond the array's room are dropped without a report. Pairs are added before the
    // single list, so the single ones are the first to be lost.
    if (f.num_seniales >= MAX_SENIALES_FALTA_COM) return;
    f.seniales[f.num_seniales].num_senial_univ = num;
    f.seniales[f.num_seniales].valor_senial = AleatorioUnoDe(2) ? 1 : 0;
    ++f.num_seniales;
  };
  // Both signals of a pair are added and draw their values independently; 3 pairs and 2 single
  // signals make 8 entries.
  for (int32_t k = 0; pares != nullptr && k < n_pares; ++k) {
    anade(pares[k].primero);
    anade(pares[k].segundo);
  }
  for (int32_t k = 0; lista != nullptr && k < n_lista; ++k) anade(lista[k]);
  faltas->push_back(f);
  return true;
}

bool GetDevicePideHistoricosSimula(std::vector<HISTORICO_REG>* historicos, LOGICAL_DEVICE* p_LD) {
  if (historicos == nullptr || p_LD == nullptr) return false;
  // The magnitudes an entry may name; a device without them gets entries of
  // no magnitude instead of an endless draw.
  std::vector<int32_t> reales;
  for (int32_t k = 0; p_LD->p_rec_mags != nullptr && k < p_LD->n_rec_mags; ++k) {
    const int32_t t = p_LD->p_rec_mags[k].tipo_mag;
    // Only floating-point magnitudes qualify, because minimum and maximum are stored as floats
    // below.
    if (t == MFLOAT || t == MFLOAT_DIST) reales.push_back(p_LD->p_rec_mags[k].num_univ);
  }
  for (int r = 0; r < kHistoricosSimulados; ++r) {
    HISTORICO_REG h{};
    h.fecha = FechaRegistroSimulada();
    h.n_meds = kMedidasHistoricoSimulado;
    for (int32_t k = 0; k < h.n_meds; ++k) {
      MED_HISTORICO& m = h.meds[k];
      // -1 marks a place without magnitude. It is written to the whole array first, since the draw
      // fills 1 to 4 places and the rest must not look like magnitude numbers.
      std::fill(std::begin(m.num_mags), std::end(m.num_mags), -1);
      const int32_t cuantas = AleatorioEntre(1, 4);
      for (int32_t j = 0; j < cuantas && !reales.empty(); ++j) {
        m.num_mags[j] = reales[static_cast<std::size_t>(AleatorioEntre(0, static_cast<int32_t>(reales.size()) - 1))];
      }
      m.minimo = AleatorioDecimal(1000.0F, 2000.0F, 0.1F);
      // Drawing from the minimum upwards keeps the pair in order: a minimum of 1500 gives a
      // maximum between 1500 and 2000.
      m.maximo = AleatorioDecimal(m.minimo, 2000.0F, 0.1F);
    }
    historicos->push_back(h);
  }
  return true;
}

bool GetDevicePideInfoOscilosSimula(std::vector<INFO_OSC>* oscilos, LOGICAL_DEVICE* p_LD) {
  (void)p_LD;
  if (oscilos == nullptr) return false;
  for (int k = 0; k < kOscilosSimulados; ++k) {
    INFO_OSC o{};
    o.fecha = FechaRegistroSimulada();
    // The trip date copies the record's date, including a bad-date flag if one was drawn.
    o.fecha_disparo = o.fecha;
    o.num_analogicos = 8;
    o.num_digitales = 6;
    o.estado = OSC_EN_EQUIPO;
    std::snprintf(o.path, sizeof o.path, "%s", kPathOsciloEnEquipo);
    oscilos->push_back(o);
  }
  return true;
}

bool GetDevicePideDatosTabuladosSimula(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD) {
  // A null argument gives true and no rows, while the requests above return false for it.
  if (tabla == nullptr || filas == nullptr || p_LD == nullptr) return true;
  const int32_t n = AleatorioEntrePaso(20, 30, 1);
  // The lower bound matters: a negative count converted to size_t would ask resize for an enormous
  // row.
  const int32_t columnas = std::clamp(tabla->num_elems, 0, 255);
  for (int32_t r = 0; r < n; ++r) {
    reg_y_selec fila;
    // Each row points back to the caller's table, which therefore has to outlive the rows.
    fila.p_contenedor = tabla;
    fila.r_DT.resize(static_cast<std::size_t>(columnas));
    for (int32_t c = 0; c < columnas && tabla->p_elems != nullptr; ++c) {
      uint8_t* o = fila.r_DT[static_cast<std::size_t>(c)].octetos;
      // The column's type fixes how the cell's bytes are laid out, and the cell itself does not
      // record it; a reader has to go by the same p_elems entry.
      switch (tabla->p_elems[c].tipo) {
        case 0: {
          // Each date is drawn on its own, from now to 400 seconds ahead, so the rows are not in
          // time order.
          const std::time_t t = std::time(nullptr) + AleatorioEntrePaso(0, 400, 1);
          std::tm tm{};
          localtime_r(&t, &tm);
          FECHA_HORA_REG f{};
          f.anio = tm.tm_year + 1900;
          f.mes = static_cast<uint8_t>(tm.tm_mon + 1);
          f.dia = static_cast<uint8_t>(tm.tm_mday);
          f.hora = static_cast<uint8_t>(tm.tm_hour);
          f.minuto = static_cast<uint8_t>(tm.tm_min);
          f.segundo = static_cast<uint8_t>(tm.tm_sec);
          std::memcpy(o, &f, sizeof f);
          break;
        }
        case 1: {
          const int32_t i = AleatorioEntrePaso(0, 2, 1);
          // The draw picks among the first three magnitudes. With only two, an index of 2 gives
          // the number 0 instead of reading past the table.
          const int32_t num = (p_LD->p_rec_mags != nullptr && i < p_LD->n_rec_mags) ? p_LD->p_rec_mags[i].num_univ : 0;
          std::memcpy(o, &num, 4);
          break;
        }
        case 2: {
          const uint16_t v = static_cast<uint16_t>(AleatorioEntrePaso(5, 10, 1));
          // Only the cell's first two bytes are written here, against four for the numeric types
          // 1, 3 and 4.
          std::memcpy(o, &v, 2);
          break;
        }
        case 3:
        case 4: {
          const int32_t v = AleatorioEntrePaso(25, 30, 1);
          std::memcpy(o, &v, 4);
          break;
        }
        default:
          ASERCION_TEXTO(false, "FALSE");
          break;
      }
    }
    filas->push_back(std::move(fila));
  }
  return true;
}
