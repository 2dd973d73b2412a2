/*
 * Decodes big-endian synchrophasor frames straight from the received bytes. The configuration
 * reader has to run first: it stores the counts and FORMAT and builds the magnitude list, which
 * the data reader then walks in the same order: phasors, frequency, its rate of change, analog
 * values. The data reader makes its size checks before it changes the list, then appends one
 * sample to each magnitude it passes and widens the ranges kept beside the phasors and the two
 * frequency values.
 */
#include "profiles/datos_sincrofasores.h"

#include <cmath>
#include <cstring>

#include "core/avisos.h"
#include "core/texto_bits.h"
#include "model/logical_device.h"
#include "model/sincrofasores.h"

namespace {

constexpr double kDosPi = 6.2832;

uint16_t Lee16BE(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Lee32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
float LeeFloatBE(const uint8_t* p) {
  const uint32_t bits = Lee32BE(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Tells whether the type tag of m matches, which decides whether the fields for that type in
// i_a_m_SF may be updated. A mismatch is reported but the callers still append the sample, so the
// list stays in step with the frame.
bool EsDeTipo(const MAGNITUD_SF* m, int32_t tipo, const char* asercion) {
  const bool ok = m->c_m.t_m_SF == tipo;
  ASERCION_TEXTO(ok, asercion);
  return ok;
}

// The sample vector is created with the first sample, and each sample keeps a pointer back to its
// magnitude.
void Anade(MAGNITUD_SF* m, uint32_t soc, uint32_t fracsec, float valor, float angulo) {
  if (m->p_muestras == nullptr) m->p_muestras = new std::vector<MUESTRA_SF>();
  m->p_muestras->push_back(MUESTRA_SF{m, soc, fracsec, valor, angulo});
}

}  // namespace

bool FormatoSFCompleto(uint16_t format) {
  bool formato = true;
  if ((format & 0x01) == 0) {
    ASERCION_TEXTO(false, "p_LD->sf.cfs.FORMAT & 0x01");
    formato = false;
  }
  if ((format & 0x02) == 0) {
    ASERCION_TEXTO(false, "p_LD->sf.cfs.FORMAT & 0x02");
    formato = false;
  }
  if ((format & 0x04) == 0) {
    ASERCION_TEXTO(false, "p_LD->sf.cfs.FORMAT & 0x04");
    formato = false;
  }
  if ((format & 0x08) == 0) {
    ASERCION_TEXTO(false, "p_LD->sf.cfs.FORMAT & 0x08");
    formato = false;
  }
  return formato;
}

float NormalizaAnguloSF(float angulo) {
  // Written as a negation so that a NaN also leaves here unchanged. A negative angle is reduced by
  // fmod, which keeps the sign, and then shifted up: -7 gives -0.7168 and then 5.5664.
  if (!(angulo < 0)) return angulo;
  double a = std::fmod(static_cast<double>(angulo), kDosPi);
  if (a < 0) a += kDosPi;
  return static_cast<float>(a);
}

bool LeeTramaDatosSincrofasores(const uint8_t* datos, std::size_t n, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  if (datos == nullptr) n = 0;
  const CFG_SF& cfs = p_LD->sf.cfs;
  if (!FormatoSFCompleto(cfs.FORMAT)) return false;

  const std::size_t framesize = n >= 4 ? Lee16BE(datos + 2) : 0;
  if (n < 4 || framesize != n) {
    ASERCION_TEXTO(false, "p_dts->FRAMESIZE == longitud");
    return false;
  }
  // With 2 phasors and 1 analog value this is 26 + 16 + 4 = 46 bytes.
  const std::size_t calculado = kTamFijoTramaDatosSF + 8u * cfs.PHNMR + 4u * cfs.ANNMR;
  if (framesize != calculado) {
    ASERCION_TEXTO(false, "p_dts->FRAMESIZE == tam_total_calculado");
    return false;
  }
  // The 2 stands for FREQ and DFREQ. This test is what lets the loops below advance the iterator
  // without looking for the end.
  const std::size_t magnitudes = std::size_t{cfs.PHNMR} + 2 + cfs.ANNMR;
  if (p_LD->sf.p_sf == nullptr || p_LD->sf.p_sf->size() < magnitudes) {
    ASERCION_TEXTO(false, "it != p_LD->sf.p_sf->end()");
    return false;
  }

  const uint32_t soc = Lee32BE(datos + 6);
  const uint32_t fracsec = Lee32BE(datos + 10);
  const uint32_t hora = soc - 3600;
  // Channel values start at byte 16, after 14 bytes of header and the 2 of STAT.
  const uint8_t* p = datos + 16;
  auto it = p_LD->sf.p_sf->begin();

  for (uint16_t i = 0; i < cfs.PHNMR; ++i, p += 8, ++it) {
    MAGNITUD_SF* m = *it;
    const float modulo = LeeFloatBE(p);
    const float angulo = NormalizaAnguloSF(LeeFloatBE(p + 4));
    // A magnitude that is not a finite number is kept as a sample but sets no
    // scale: one infinity would flatten every later arrow and curve.
    if (EsDeTipo(m, M_FASOR, "p_m_sf->c_m.t_m_SF == M_FASOR") && std::isfinite(modulo) &&
        modulo > m->c_m.i_a_m_SF.i_a_f.modulo_max) {
      m->c_m.i_a_m_SF.i_a_f.modulo_max = modulo;
    }
    Anade(m, hora, fracsec, modulo, angulo);
  }

  {
    MAGNITUD_SF* m = *it++;
    const float freq = LeeFloatBE(p);
    p += 4;
    // Readings of 20 or less, like those that are not finite, are stored as samples but leave the
    // range alone. Since an accepted reading is above 20, a valor_min under 0.5 is taken as not
    // set yet, and the next accepted reading replaces it.
    if (EsDeTipo(m, M_FREQ, "p_m_sf->c_m.t_m_SF == M_FREQ") && std::isfinite(freq) && freq > 20) {
      auto& fr = m->c_m.i_a_m_SF.i_a_fr;
      if (freq > fr.valor_max) fr.valor_max = freq;
      if (fr.valor_min < 0.5f || freq < fr.valor_min) fr.valor_min = freq;
    }
    Anade(m, hora, fracsec, freq, 0.0f);
  }
  {
    MAGNITUD_SF* m = *it++;
    const float dfreq = LeeFloatBE(p) / 1000;
    p += 4;
    if (EsDeTipo(m, M_DFREQ, "p_m_sf->c_m.t_m_SF == M_DFREQ") && std::isfinite(dfreq)) {
      auto& fr = m->c_m.i_a_m_SF.i_a_fr;
      if (dfreq > fr.valor_max) fr.valor_max = dfreq;
      if (dfreq < fr.valor_min) fr.valor_min = dfreq;
    }
    Anade(m, hora, fracsec, dfreq, 0.0f);
  }
  for (uint16_t i = 0; i < cfs.ANNMR; ++i, p += 4, ++it) {
    MAGNITUD_SF* m = *it;
    EsDeTipo(m, M_ANALOGICA, "p_m_sf->c_m.t_m_SF == M_ANALOGICA");
    Anade(m, hora, fracsec, LeeFloatBE(p), 0.0f);
  }
  // A list longer than the frame is reported only after the samples have been stored, and the call
  // still succeeds.
  ASERCION_TEXTO(it == p_LD->sf.p_sf->end(), "it == p_LD->sf.p_sf->end()");
  return true;
}

namespace {

bool BitFormato(uint16_t format, int bit) { return (format & (1u << bit)) != 0; }

}  // namespace

bool LeeTramaCfgSincrofasores(const uint8_t* datos, std::size_t n, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  if (datos == nullptr) n = 0;
  if (n < kTamFijoTramaCfgSF) {
    ASERCION_TEXTO(false, "p_cfs->FRAMESIZE == longitud");
    return false;
  }
  // Filled apart from the device and copied over at the end, so a refused frame leaves the stored
  // configuration in place.
  CFG_SF c{};
  c.SYNC = Lee16BE(datos);
  c.FRAMESIZE = Lee16BE(datos + 2);
  c.IDCODE = Lee16BE(datos + 4);
  c.SOC = Lee32BE(datos + 6);
  c.FRACSEC = Lee32BE(datos + 10);
  c.TIME_BASE = Lee32BE(datos + 14);
  c.NUM_PMU = Lee16BE(datos + 18);
  std::memcpy(c.STN, datos + 20, 16);
  c.STN[16] = '\0';
  c.IDCODE_PMU = Lee16BE(datos + 36);
  c.FORMAT = Lee16BE(datos + 38);
  c.PHNMR = Lee16BE(datos + 40);
  c.ANNMR = Lee16BE(datos + 42);
  c.DGNMR = Lee16BE(datos + 44);

  ASERCION_TEXTO(c.FRAMESIZE == n, "p_cfs->FRAMESIZE == longitud");
  ASERCION_TEXTO(c.NUM_PMU == 1, "p_LD->sf.cfs.NUM_PMU == 1");
  ASERCION_TEXTO(c.DGNMR == 0, "p_LD->sf.cfs.DGNMR == 0");
  ASERCION_TEXTO(BitFormato(c.FORMAT, 0), "esta_a_uno ( (void *) & (p_LD->sf.cfs.FORMAT), 0) == true");
  ASERCION_TEXTO(BitFormato(c.FORMAT, 1), "esta_a_uno ( (void *) & (p_LD->sf.cfs.FORMAT), 1) == true");
  ASERCION_TEXTO(BitFormato(c.FORMAT, 2), "esta_a_uno ( (void *) & (p_LD->sf.cfs.FORMAT), 2) == true");
  ASERCION_TEXTO(BitFormato(c.FORMAT, 3), "esta_a_uno ( (void *) & (p_LD->sf.cfs.FORMAT), 3) == true");
  // For 1 phasor and 1 analog value the full frame is 46 + 40 + 8 = 94 bytes; the later test asks
  // for just 90, up to CFGCNT.
  const std::size_t canales = std::size_t{c.PHNMR} + c.ANNMR;
  const std::size_t calculado = kTamFijoTramaCfgSF + 20 * canales + kTamColasTramaCfgSF;
  ASERCION_TEXTO(c.FRAMESIZE == calculado,
                 "p_cfs->FRAMESIZE == sizeof (cfg_cab_frame_sc) + p_LD->sf.cfs.PHNMR * (16 + 4) + "
                 "p_LD->sf.cfs.ANNMR * (16 + 4) + sizeof (cfg_cola_pmu_sc) + sizeof (cfg_cola_frame_sc)");
  // The names, the conversion words and FNOM, CFGCNT must all have arrived:
  // the counts are the device's word, not the length's.
  const std::size_t necesario = kTamFijoTramaCfgSF + 20 * canales + 4;
  if (n < necesario) {
    ASERCION_TEXTO(false, "longitud >= tam_necesario");
    return false;
  }

  // All the names come first and all the conversion words after them, both indexed by channel with
  // phasors before analogs. With 2 channels the names take bytes 46 to 77, the words 78 to 85, and
  // FNOM is at 86.
  const uint8_t* nombres = datos + kTamFijoTramaCfgSF;
  const uint8_t* factores = nombres + 16 * canales;
  auto nombre = [&](std::size_t i, char* destino) {
    std::memcpy(destino, nombres + 16 * i, 16);
    destino[16] = '\0';
    LimpiaCadena(17, destino);
  };
  char texto[17];
  for (std::size_t i = 0; i < c.PHNMR; ++i) {
    nombre(i, texto);
    MAGNITUD_SF* m = AnadeMagnitudSF(&p_LD->sf, M_FASOR, texto);
    m->c_m.i_a_m_SF.i_a_f.PHUNIT = Lee32BE(factores + 4 * i);
  }
  // These two have no name or conversion word in the frame. They go between phasors and analogs
  // because the data reader expects them there.
  AnadeMagnitudSF(&p_LD->sf, M_FREQ, "FREQ");
  AnadeMagnitudSF(&p_LD->sf, M_DFREQ, "DFREQ");
  for (std::size_t i = c.PHNMR; i < canales; ++i) {
    nombre(i, texto);
    MAGNITUD_SF* m = AnadeMagnitudSF(&p_LD->sf, M_ANALOGICA, texto);
    m->c_m.i_a_m_SF.ANUNIT = Lee32BE(factores + 4 * i);
  }
  const uint8_t* cola = factores + 4 * canales;
  c.FNOM = Lee16BE(cola);
  c.CFGCNT = Lee16BE(cola + 2);
  p_LD->sf.cfs = c;
  return true;
}
