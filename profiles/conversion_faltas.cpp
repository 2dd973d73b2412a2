/*
 * Copies fault and historical records between the protocol layer's form and the list's form, and
 * unpacks a request for records. Renumbering is a separate step done in place: for faults it works
 * on the protocol form, so it has to come before the copy into the list, and for historical
 * records it works on the list record, after the octets are unpacked. Counts are bounded before
 * they drive a loop, which keeps the indexes inside the arrays. Nothing is kept between calls.
 */
#include "profiles/conversion_faltas.h"

#include <algorithm>
#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/valores_estado.h"

namespace {

// A count of the source within the room of both records; one beyond it is
// reported.
int32_t Cuenta(int64_t n, int32_t room, const char* expresion) {
  // The 64-bit parameter holds signed and unsigned 32-bit counts alike, so a huge unsigned count
  // is not taken for a negative one. With a room of 16, a count of 20 gives 16 and a count of -1
  // gives 0.
  ASERCION_TEXTO(n >= 0 && n <= room, expresion);
  return static_cast<int32_t>(std::clamp<int64_t>(n, 0, room));
}

int32_t Palabra(const uint8_t v[4]) {
  int32_t r;
  // Copied octet by octet because the array need not be aligned for a 32-bit read. The order is
  // the machine's own, and Octetos undoes it exactly.
  std::memcpy(&r, v, sizeof r);
  return r;
}

void Octetos(int32_t palabra, uint8_t v[4]) {
  std::memcpy(v, &palabra, sizeof palabra);
}

// The historical record's layout.
constexpr std::size_t kPosCuentaHistorico = TAM_FECHA_HORA;
// With a date of 16 octets the count stands at 16 and the entries start at 20, so 16 entries of 16
// octets end at 276, which is TAM_REGHISTORICOS.
constexpr std::size_t kPosEntradasHistorico = kPosCuentaHistorico + 4;
constexpr std::size_t kTamEntradaHistorico = 16;
constexpr uint16_t kSinMagnitud = 0xFFFF;

}  // namespace

void ConvierteRegistroFaltaProc(FALTA_COM* falta, const REGFALTA_LOCAL& local) {
  FechaAFechaRegistro(&falta->inicio_falta, local.inicio_falta);
  FechaAFechaRegistro(&falta->orden_disparo, local.orden_disparo);
  FechaAFechaRegistro(&falta->fin_falta, local.fin_falta);
  // The bounded count is stored, not the source's, so later readers of the list record stay within
  // what was copied.
  falta->num_seniales = Cuenta(local.num_seniales, MAX_SENIALES_FALTA_COM, "num_seniales <= 512");
  for (int32_t i = 0; i < falta->num_seniales; ++i) {
    falta->seniales[i].num_senial_univ = local.seniales[i].num_senial;
    falta->seniales[i].valor_senial = local.seniales[i].estado;
  }
  falta->num_m_a_d = Cuenta(local.num_mags, MAX_MAGS_FALTA_COM, "num_mags <= 256");
  for (int32_t i = 0; i < falta->num_m_a_d; ++i) {
    falta->m_a_d[i].num_mag = local.mags[i].num_mag;
    falta->m_a_d[i].valor_prefalta = Palabra(local.mags[i].prefalta);
    falta->m_a_d[i].valor_falta = Palabra(local.mags[i].falta);
  }
  falta->num_m_gen = Cuenta(local.num_mags_gen, MAX_MAGS_GEN_FALTA_COM, "num_mags_gen <= 128");
  for (int32_t i = 0; i < falta->num_m_gen; ++i) {
    falta->m_gen[i].num_mag = local.mags_gen[i].num_mag;
    falta->m_gen[i].valor = Palabra(local.mags_gen[i].valor);
  }
}

// Overwrites the numbers, so run it once per record: a second pass would look up local numbers as
// if they were the device's. A count beyond the room is bounded for the loop without a report, and
// the stored count stays as it came.
void ConvierteNumerosFaltaProc(REGFALTA_LOCAL* falta, const LOGICAL_DEVICE* p_LD) {
  const uint32_t n_sen = std::min<uint32_t>(falta->num_seniales, MAX_SENIALES_FALTA);
  for (uint32_t i = 0; i < n_sen; ++i) {
    falta->seniales[i].num_senial = NumSenialRemotoALocal(falta->seniales[i].num_senial, p_LD);
  }
  const uint32_t n_mags = std::min<uint32_t>(falta->num_mags, MAX_MAGS_FALTA);
  for (uint32_t i = 0; i < n_mags; ++i) falta->mags[i].num_mag = NumMagnitudRemotoALocal(falta->mags[i].num_mag, p_LD);
  const uint32_t n_gen = std::min<uint32_t>(falta->num_mags_gen, MAX_MAGS_GEN_FALTA);
  for (uint32_t i = 0; i < n_gen; ++i) {
    falta->mags_gen[i].num_mag = NumMagnitudRemotoALocal(falta->mags_gen[i].num_mag, p_LD);
  }
}

void ConvierteRegistroFaltaAProtocoloProc(REGFALTA_LOCAL* local, const FALTA_COM& falta) {
  FechaRegistroAFecha(&local->inicio_falta, falta.inicio_falta);
  FechaRegistroAFecha(&local->orden_disparo, falta.orden_disparo);
  FechaRegistroAFecha(&local->fin_falta, falta.fin_falta);
  const int32_t n_sen = Cuenta(falta.num_seniales, MAX_SENIALES_FALTA, "num_seniales <= 512");
  local->num_seniales = static_cast<uint32_t>(n_sen);
  for (int32_t i = 0; i < n_sen; ++i) {
    local->seniales[i].num_senial = falta.seniales[i].num_senial_univ;
    // Any nonzero value becomes 1, so a value of 2 in the list does not come back as 2.
    local->seniales[i].estado = falta.seniales[i].valor_senial != 0 ? 1 : 0;
  }
  const int32_t n_mags = Cuenta(falta.num_m_a_d, MAX_MAGS_FALTA, "num_m_a_d <= 256");
  local->num_mags = static_cast<uint32_t>(n_mags);
  for (int32_t i = 0; i < n_mags; ++i) {
    local->mags[i].num_mag = falta.m_a_d[i].num_mag;
    Octetos(falta.m_a_d[i].valor_prefalta, local->mags[i].prefalta);
    Octetos(falta.m_a_d[i].valor_falta, local->mags[i].falta);
  }
  const int32_t n_gen = Cuenta(falta.num_m_gen, MAX_MAGS_GEN_FALTA, "num_m_gen <= 128");
  local->num_mags_gen = static_cast<uint32_t>(n_gen);
  for (int32_t i = 0; i < n_gen; ++i) {
    local->mags_gen[i].num_mag = falta.m_gen[i].num_mag;
    Octetos(falta.m_gen[i].valor, local->mags_gen[i].valor);
  }
}

bool ConvierteRegistroHistoricoProc(HISTORICO_REG* hist, const uint8_t* registro, std::size_t tam) {
  // Checked before anything is written to hist. Octets beyond the record's size are ignored.
  if (registro == nullptr || tam < TAM_REGHISTORICOS) return false;
  FECHA_HORA fecha{};
  LeeFechaHora(registro, TAM_FECHA_HORA, &fecha);
  FechaAFechaRegistro(&hist->fecha, fecha);
  hist->n_meds = Cuenta(Lee32(registro + kPosCuentaHistorico), MAX_MEDS_HISTORICO, "n_meds <= 16");
  for (int32_t k = 0; k < hist->n_meds; ++k) {
    const uint8_t* e = registro + kPosEntradasHistorico + kTamEntradaHistorico * static_cast<std::size_t>(k);
    MED_HISTORICO& m = hist->meds[k];
    for (int j = 0; j < 4; ++j) {
      const uint16_t num = Lee16(e + 2 * j);
      // The number is read unsigned, so 0xFFFF would otherwise become 65535; -1 is the mark that
      // ConvierteNumerosHistoricoProc skips.
      m.num_mags[j] = num == kSinMagnitud ? -1 : num;
    }
    // The four numbers take octets 0 to 7 of the entry, the maximum 8 to 11 and the minimum 12 to
    // 15.
    std::memcpy(&m.maximo, e + 8, sizeof m.maximo);
    std::memcpy(&m.minimo, e + 12, sizeof m.minimo);
  }
  return true;
}

void ConvierteNumerosHistoricoProc(HISTORICO_REG* hist, const LOGICAL_DEVICE* p_LD) {
  const int32_t n = std::clamp(hist->n_meds, 0, MAX_MEDS_HISTORICO);
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t& num : hist->meds[k].num_mags) {
      if (num != -1) num = NumMagnitudRemotoALocal(num, p_LD);
    }
  }
}

void ConviertePeticionRegistrosProc(const PETICION_REGISTROS& peticion, int32_t* modo, FECHA_HORA* desde,
                                    FECHA_HORA* hasta) {
  *modo = peticion.tipo_peticion & 0x0F;
  FechaRegistroAFecha(desde, peticion.fecha_inicial);
  FechaRegistroAFecha(hasta, peticion.fecha_final);
}
