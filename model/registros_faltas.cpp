/*
 * Converts a fault record received from a device into the form the list shows, and orders two such
 * records. The conversion goes through the analog magnitudes, the general magnitudes and the
 * signals in turn, looking up each number in the device's tables and keeping the order of arrival.
 * Signals are paired with the help of a working copy of their numbers, where -1 marks one already
 * taken, so the received record is never changed. The target's counts start again from 0, so array
 * entries beyond them hold nothing meaningful.
 */
#include "model/registros_faltas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kSinTipo = "************";

// Cuts to 31 bytes at most and clears the whole field first, so the text is terminated and no
// bytes of a longer earlier text remain.
void CopiaTexto(char (&destino)[32], std::string texto) {
  platform::TruncateUtf8Bytes(texto, sizeof destino - 1);
  std::memset(destino, 0, sizeof destino);
  std::memcpy(destino, texto.data(), texto.size());
}

// The text of an option of a type magnitude: the device's, translated
// unless it is one character; a value the magnitude lacks says so.
std::string TextoOpcionTipo(const REC_MAG& mag, int32_t valor) {
  // A missing option table skips the loop and gives the same "<<!!op=N >>" text as a value not
  // found in it.
  for (int32_t i = 0; mag.p_ops != nullptr && i < mag.num_ops; ++i) {
    if (mag.p_ops[i].valor != valor) continue;
    const std::string t(mag.p_ops[i].texto, strnlen(mag.p_ops[i].texto, sizeof mag.p_ops[i].texto));
    return t.size() == 1 ? t : std::string(TraduceDato(t.c_str()));
  }
  return Formato("<<!!op=%d >>", valor);
}

// The fault type's value: a float cut to an integer; none when it is not a
// number, infinite or beyond 32 bits.
bool ValorTipoFalta(int32_t bits, int32_t* valor) {
  const float v = std::bit_cast<float>(bits);
  // The bounds are checked before the cast because converting a float outside the int32_t range is
  // undefined. The lower bound is written one below the minimum so that -2147483648 itself is
  // accepted; a value such as 3.9 becomes 3.
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return false;
  *valor = static_cast<int32_t>(v);
  return true;
}

// Byte order over the common length, then the shorter text first: "AB" goes before "ABC".
int ComparaTextos(const char* a, std::size_t ta, const char* b, std::size_t tb) {
  const int c = std::memcmp(a, b, std::min(ta, tb));
  if (c != 0) return c;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

}  // namespace

void ConvierteFaltaCom(const LOGICAL_DEVICE* p_LD, FALTA_REG* f, const FALTA_COM& com) {
  // Both types start as absent, with asterisks as text and -1 as magnitude, and stay so unless the
  // general magnitudes below carry them.
  CopiaTexto(f->texto_tipo_falta, kSinTipo);
  CopiaTexto(f->texto_tipo_disparo, kSinTipo);
  f->mag_tipo_falta = -1;
  f->mag_tipo_disparo = -1;
  f->valor_tipo_falta = 0;
  f->valor_tipo_disparo = 0;

  // Analog magnitudes the device knows, in order.
  const int32_t n_mad = std::clamp<int32_t>(com.num_m_a_d, 0, MAX_MAGS_FALTA_COM);
  // The count is tested as received, while the loop runs on the clamped copy, so an excessive
  // count is noticed without reading past the array.
  ASERCION_TEXTO(com.num_m_a_d <= MAX_MAG_A_D, "num_m_a_d <= MAX_MAG_A_D");
  f->num_m_a_d = 0;
  for (int32_t i = 0; i < n_mad && f->num_m_a_d < MAX_MAG_A_D; ++i) {
    const MAG_FALTA_COM& m = com.m_a_d[i];
    if (BuscaIndiceMagnitud(p_LD, m.num_mag) == -1) continue;
    f->m_a_d[f->num_m_a_d++] = {m.num_mag, m.valor_prefalta, m.valor_falta};
  }

  // General magnitudes: the two types, then the others the device knows.
  const int32_t n_gen = std::clamp<int32_t>(com.num_m_gen, 0, MAX_MAGS_GEN_FALTA_COM);
  ASERCION_TEXTO(com.num_m_gen <= MAX_MAG_GEN, "num_m_gen <= MAX_MAG_GEN");
  f->num_m_gen = 0;
  for (int32_t i = 0; i < n_gen; ++i) {
    const MAG_GEN_FALTA_COM& m = com.m_gen[i];
    // The type magnitudes are taken out before the general lookup, so they never appear among the
    // general magnitudes too. If one comes twice, the later entry overwrites the earlier.
    if (p_LD->p_mag_tipofalta != nullptr && m.num_mag == p_LD->num_mag_tipofalta) {
      f->mag_tipo_falta = m.num_mag;
      int32_t valor = 0;
      // When the float cannot be converted, the magnitude number stays recorded but the text and
      // value keep their defaults. The value field holds only the low byte, while the text is
      // looked up with the full integer.
      if (ValorTipoFalta(m.valor, &valor)) {
        f->valor_tipo_falta = static_cast<uint8_t>(valor);
        CopiaTexto(f->texto_tipo_falta, TextoOpcionTipo(*p_LD->p_mag_tipofalta, valor));
      }
      continue;
    }
    if (p_LD->p_mag_tipodisparo != nullptr && m.num_mag == p_LD->num_mag_tipodisparo) {
      f->mag_tipo_disparo = m.num_mag;
      // Unlike the fault type, the trip type arrives as a plain integer, so its word is used
      // without reinterpreting it as a float.
      f->valor_tipo_disparo = static_cast<uint8_t>(m.valor);
      CopiaTexto(f->texto_tipo_disparo, TextoOpcionTipo(*p_LD->p_mag_tipodisparo, m.valor));
      continue;
    }
    if (BuscaIndiceMagnitud(p_LD, m.num_mag) == -1 || f->num_m_gen >= MAX_MAG_GEN) continue;
    f->m_gen[f->num_m_gen++] = {m.num_mag, m.valor};
  }

  f->fecha_inicio = com.inicio_falta;
  f->fecha_disparo = com.orden_disparo;
  f->fecha_fin = com.fin_falta;

  // Signals in the device's order; a number taken into a pair is not visited
  // again.
  const int32_t n_sen = std::clamp<int32_t>(com.num_seniales, 0, MAX_SENIALES_FALTA_COM);
  std::vector<int32_t> numeros(static_cast<std::size_t>(n_sen));
  for (int32_t i = 0; i < n_sen; ++i) numeros[static_cast<std::size_t>(i)] = com.seniales[i].num_senial_univ;
  // Reads the number from the working copy, so it must be called before that entry is set to -1;
  // otherwise the pair would hold -1 as its signal.
  auto senial = [&](int32_t i) {
    return SENIAL_FALTA{numeros[static_cast<std::size_t>(i)], com.seniales[i].valor_senial};
  };
  const SENIAL_FALTA ninguna{-1, 0};
  f->num_s_a_d = 0;
  f->num_s_gen = 0;
  for (int32_t i = 0; i < n_sen; ++i) {
    const int32_t num = numeros[static_cast<std::size_t>(i)];
    if (num == -1) continue;
    const REC_SEN* rec = BuscaSenialPorNumUniv(p_LD, num);
    if (rec == nullptr) {
      TrazaPrintf("AVISO: senal con id_universal <%d> desconocida pero presente en el informe de falta.", num);
      continue;
    }
    if (rec->clase_sen == 'A') {
      if (f->num_s_a_d >= MAX_S_A_D) continue;
      PAR_S_A_D& par = f->s_a_d[f->num_s_a_d++];
      par.ss_a_d[0] = senial(i);
      par.ss_a_d[1] = ninguna;
      // For a pickup, num_rel_2 names its trip signal. With none named, the pair keeps an empty
      // second half.
      if (rec->num_rel_2 == -1) continue;
      // Searching only forward is enough: a trip that came earlier has already run its own search
      // and claimed this pickup. For example, pickup 10 with num_rel_2 = 20 takes the first later
      // 20, whose entry becomes -1 and is skipped when the outer loop reaches it.
      for (int32_t j = i + 1; j < n_sen; ++j) {
        if (numeros[static_cast<std::size_t>(j)] != rec->num_rel_2) continue;
        par.ss_a_d[1] = senial(j);
        numeros[static_cast<std::size_t>(j)] = -1;
        break;
      }
    } else if (rec->clase_sen == 'D') {
      TrazaPrintf("==Clase de senal: disparo de proteccion => se busca la de arranque.");
      if (f->num_s_a_d >= MAX_S_A_D) continue;
      PAR_S_A_D& par = f->s_a_d[f->num_s_a_d++];
      par.ss_a_d[0] = ninguna;
      par.ss_a_d[1] = senial(i);
      // The reverse search: the trip record does not name its pickup, so each later signal is
      // looked up until one has this trip as its num_rel_2. If none does, the pair keeps an empty
      // pickup.
      for (int32_t j = i + 1; j < n_sen; ++j) {
        const int32_t otro = numeros[static_cast<std::size_t>(j)];
        if (otro == -1) continue;
        const REC_SEN* r = BuscaSenialPorNumUniv(p_LD, otro);
        if (r == nullptr || r->num_rel_2 != num) continue;
        par.ss_a_d[0] = senial(j);
        numeros[static_cast<std::size_t>(j)] = -1;
        break;
      }
    } else if (f->num_s_gen < MAX_S_GEN) {
      f->s_gen[f->num_s_gen++] = senial(i);
    }
  }
  f->marcado = 1;
  f->guardado = 0;
}

int ComparaFaltas(const FALTA_REG& a, const FALTA_REG& b, int32_t campo, bool ascendente) {
  int r = 0;
  switch (campo) {
    case -5:
      r = ComparaBytes(a.guardado, b.guardado, 0);
      // Returning here bypasses the sign change at the end, which keeps the start-time tie-break
      // ascending even in a descending list.
      if (r == 0) return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1);
      break;
    case -4: r = ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1); break;
    case -3: r = ComparaFechasRegistro(a.fecha_disparo, b.fecha_disparo, 1); break;
    case -2: r = ComparaFechasRegistro(a.fecha_fin, b.fecha_fin, 1); break;
    case -1:
      r = ComparaTextos(a.texto_tipo_falta, strnlen(a.texto_tipo_falta, sizeof a.texto_tipo_falta),
                        b.texto_tipo_falta, strnlen(b.texto_tipo_falta, sizeof b.texto_tipo_falta));
      if (r == 0) return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1);
      break;
    // An unknown key is reported and treats the two records as equal.
    default: ASERCION_TEXTO(false, "FALSE"); return 0;
  }
  return ascendente ? r : -r;
}

