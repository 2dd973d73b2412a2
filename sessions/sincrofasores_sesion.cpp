/*
 * Gets a device's synchrophasor configuration and its sample frames, choosing the source by
 * ses->tipo. The configuration must come first: it fills p_LD->sf.cfs and the channel list in
 * sf.p_sf, and the simulated frames then walk that list by position, guided by the counts. Each
 * later simulated frame is a small random step from the last sample held by the channel, so the
 * sample vectors are both the output and the generator's memory. Live sessions go through the
 * Procome functions instead.
 */
#include "sessions/sincrofasores_sesion.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/aleatorios.h"
#include "core/avisos.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sincrofasores.h"
#include "model/tipos.h"
#include "profiles/datos_sincrofasores.h"
#include "profiles/perfil_procome.h"
#include "protocol/Procome30.h"

namespace {

// The information number that asks the configuration frame.
constexpr int32_t kPideCfgSincrofasores = 5;

// A degree in radians as the simulator counts it (6.28 / 360).
constexpr double kRadianesGrado = 0.017444444444444446;
// Magnitude and angle of the first simulated frame's phasors, in turn.
constexpr float kFasoresIniciales[6][2] = {{65.0f, 0.0f},      {66.0f, 2.0933335f}, {64.0f, 4.186667f},
                                           {3.0f, 1.0466667f}, {3.1f, 3.14f},       {2.9f, 5.2333336f}};

bool CfgSincrofasoresEnVivo(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  PAR_EQ* e = BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos);
  std::vector<uint8_t> trama(kMaxTramaSincrofasores);
  int32_t longitud = 0;
  if (!PideConfiguracionSincrofasoresP30(ses, e, kPideCfgSincrofasores, &longitud, trama.data())) return false;
  // A reported length outside 0..kMaxTramaSincrofasores becomes 0, so the parser is not told to
  // read past the buffer that trama owns.
  if (longitud < 0 || longitud > kMaxTramaSincrofasores) longitud = 0;
  return LeeTramaCfgSincrofasores(trama.data(), static_cast<std::size_t>(longitud), p_LD);
}

void PonEstacion(LOGICAL_DEVICE* p_LD, const char* texto) {
  std::snprintf(p_LD->sf.cfs.STN, sizeof p_LD->sf.cfs.STN, "%s", texto);
}

}  // namespace

bool CfgSincrofasoresSimulada(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  const NODO_AJUSTE* hab = BuscaAjusteSF(p_LD, "IAJSHABSINCROFASOR", DBOOL, "p_ajuste->tipo_aj == DBOOL");
  // Both counts are cleared before any of the early exits, so a disabled or incomplete
  // configuration leaves no phasor or analogue channels for the data frames to walk.
  p_LD->sf.cfs.PHNMR = 0;
  p_LD->sf.cfs.ANNMR = 0;
  if (hab == nullptr) return false;
  // Bit 0 of bits_valor_rele must be set for the setting's value to be used. With it clear, the
  // station name becomes a marker text and the call still succeeds, with zero channels; the same
  // pattern serves the two marker exits below.
  if ((hab->bits_valor_rele & 1u) == 0) {
    PonEstacion(p_LD, "<H S V>");
    return true;
  }
  const ADIC_BOOL* b = hab->inf_adic.p_adic_bool;
  if (b == nullptr || b->p_datos_Rele == nullptr || b->p_datos_Rele[0] == 0) {
    PonEstacion(p_LD, "<H CERO>");
    return true;
  }
  const NODO_AJUSTE* sub = BuscaAjusteSF(p_LD, "IAJSNOMSUBSINCROFASOR", DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
  if (sub == nullptr) return false;
  const ADIC_OS8XASCII* t = sub->inf_adic.p_adic_OS8XAscii;
  if ((sub->bits_valor_rele & 1u) == 0 || t == nullptr || t->p_datos_Rele == nullptr) {
    PonEstacion(p_LD, "<T A>");
    return true;
  }
  char estacion[sizeof p_LD->sf.cfs.STN];
  // Copies a fixed sizeof STN - 1 bytes without looking for a terminator, so p_datos_Rele must
  // hold at least that many. The last byte is then set to zero because PonEstacion reads the text
  // with %s.
  std::memcpy(estacion, t->p_datos_Rele, sizeof estacion - 1);
  estacion[sizeof estacion - 1] = '\0';
  PonEstacion(p_LD, estacion);

  // The order of these four calls fixes the order of the channels. DatosSincrofasoresSimulados
  // expects PHNMR phasors, then M_FREQ, M_DFREQ and ANNMR analogues, so moving a call would make
  // its kind checks report.
  LeeFasoresEnviados(p_LD);
  AnadeMagnitudSF(&p_LD->sf, M_FREQ, "FREQ");
  AnadeMagnitudSF(&p_LD->sf, M_DFREQ, "DFREQ");
  LeeMagnitudesFasor(p_LD);
  return true;
}

bool GetDevicePideCfgSincrofasores(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  if (p_LD == nullptr || ses == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
      return CfgSincrofasoresSimulada(p_LD);
    case SES_PROCOME30:
      return CfgSincrofasoresEnVivo(p_LD, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool GetDevicePideDatosSincrofasores(LOGICAL_DEVICE* p_LD, int32_t n_trama, SESION_INT* ses) {
  if (p_LD == nullptr || ses == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
      return DatosSincrofasoresSimulados(p_LD, n_trama);
    case SES_PROCOME30:
      return GetDevicePideDatosSincrofasoresProcome(p_LD, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool GetDeviceTieneCfgSincrofasores(int32_t inf, const char* clave, SESION_INT* ses) {
  if (ses == nullptr) {
    ASERCION_TEXTO(false, "ses != NULL");
    return false;
  }
  switch (ses->tipo) {
    // Emulated sessions answer true here, yet the two request functions above send that kind to
    // their default branch and return false.
    case SES_SIMULACION:
    case SES_EMULACION:
      return true;
    case SES_PROCOME30:
      return GetDeviceTieneCfgSincrofasoresProcome(inf, clave, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool DatosSincrofasoresSimulados(LOGICAL_DEVICE* p_LD, int32_t n_trama) {
  if (p_LD == nullptr || p_LD->sf.p_sf == nullptr) {
    ASERCION_TEXTO(false, "p_LD->sf.p_sf != NULL");
    return false;
  }
  std::vector<MAGNITUD_SF*>& lista = *p_LD->sf.p_sf;
  // The first channel alone decides whether the whole frame is an initial one. The flag is taken
  // before any sample is added, since the first anade would change the answer.
  const bool primera = lista.empty() || lista.front()->p_muestras == nullptr || lista.front()->p_muestras->empty();
  const auto ahora = static_cast<uint32_t>(std::time(nullptr));
  auto it = lista.begin();
  // The channels by the configuration's counts, each kind checked on the way;
  // a list shorter than the counts ends the frame there.
  auto siguiente = [&](int32_t tipo, const char* texto) -> MAGNITUD_SF* {
    if (it == lista.end()) return nullptr;
    MAGNITUD_SF* m = *it++;
    ASERCION_TEXTO(m->c_m.t_m_SF == tipo, texto);
    if (m->p_muestras == nullptr) m->p_muestras = new std::vector<MUESTRA_SF>();
    return m;
  };
  auto ultima = [primera](const MAGNITUD_SF* m) {
    // Returns a copy, so the previous sample stays valid when push_back reallocates the vector. A
    // channel with no samples of its own starts from a value-initialised one, even when the frame
    // is not the first.
    return primera || m->p_muestras->empty() ? MUESTRA_SF{} : m->p_muestras->back();
  };
  auto anade = [ahora](MAGNITUD_SF* m, float valor, float angulo) {
    m->p_muestras->push_back(MUESTRA_SF{m, ahora, 0, valor, angulo});
  };

  for (uint16_t i = 0; i < p_LD->sf.cfs.PHNMR; ++i) {
    MAGNITUD_SF* m = siguiente(M_FASOR, "p_m_sf->c_m.t_m_SF == M_FASOR");
    if (m == nullptr) break;
    const MUESTRA_SF u = ultima(m);
    float modulo, angulo;
    if (primera) {
      modulo = kFasoresIniciales[i % 6][0];
      // The table repeats after six phasors, so i = 6 uses row 0 again. The starting angle
      // advances 15 degrees per n_trama: with n_trama = 2 it adds 2 * 15 * 0.0174444, about 0.523
      // radians.
      angulo = kFasoresIniciales[i % 6][1] + static_cast<float>(static_cast<double>(n_trama) * 15 * kRadianesGrado);
    } else {
      // The first three phasors draw their step from a range ten times wider than the others, in
      // line with their larger starting magnitudes (about 65 against 3).
      const float paso = i < 3 ? AleatorioDecimal(-1.0f, 0.1f, 1.0f) : AleatorioDecimal(-0.1f, 0.01f, 0.1f);
      modulo = u.valor + paso * static_cast<float>(AleatorioEntre(-1, 1));
      angulo = u.angulo + static_cast<float>(AleatorioEntre(-1, 1) * kRadianesGrado);
      // A reference into the channel itself, so a new peak outlives this frame. Initial frames do
      // not touch it.
      float& maximo = m->c_m.i_a_m_SF.i_a_f.modulo_max;
      if (modulo > maximo) maximo = modulo;
    }
    anade(m, modulo, angulo);
  }
  if (MAGNITUD_SF* m = siguiente(M_FREQ, "p_m_sf->c_m.t_m_SF == M_FREQ")) {
    const float f = primera ? 60.0f
                            : ultima(m).valor + AleatorioDecimal(-0.01f, 0.01f, 0.01f) *
                                                    static_cast<float>(AleatorioEntre(-1, 1));
    anade(m, f, 0.0f);
  }
  // The rate channel repeats its last value with no random step, so it stays at the value of its
  // first sample.
  if (MAGNITUD_SF* m = siguiente(M_DFREQ, "p_m_sf->c_m.t_m_SF == M_DFREQ")) anade(m, ultima(m).valor, 0.0f);
  for (uint16_t i = 0; i < p_LD->sf.cfs.ANNMR; ++i) {
    MAGNITUD_SF* m = siguiente(M_ANALOGICA, "p_m_sf->c_m.t_m_SF == M_ANALOGICA");
    if (m == nullptr) break;
    const float v = primera ? AleatorioDecimal(100.0f, 150.0f, 0.1f)
                            : ultima(m).valor + AleatorioDecimal(-5.0f, 5.0f, 1.0f) *
                                                    static_cast<float>(AleatorioEntre(-1, 1));
    anade(m, v, 0.0f);
  }
  // Reports a list longer than the counts call for. A shorter list passes this check, because
  // siguiente has already reached the end, and both cases return true.
  ASERCION_TEXTO(it == lista.end(), "it == p_LD->sf.p_sf->end()");
  return true;
}
