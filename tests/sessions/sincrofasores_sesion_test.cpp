// Synchrophasor configuration and data frames through the session manager,
// by session kind: a live device of the test relay, and the kinds that have
// no device to ask.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/sesiones.h"
#include "core/usuarios.h"
#include "model/info_adic.h"
#include "model/nodos.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sincrofasores.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "sessions/sincrofasores_sesion.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// The build supplies this directory through a macro. kPerfiles further down is built from this
// string at start-up, so it has to stay defined after it in the same source.
const std::string kDatos = SETARA_DIR_DATOS;

// A live session of one device, data/rele/sesion_LPDF7300.txt at address 1.
class SincrofasoresEnVivo : public prueba::PruebaSesionEnRele {
 protected:
  // A fatal failure inside the base SetUp only leaves that function, so it is checked here before
  // going on. The profile and the configuration are entered in their tables before the session
  // opens, so both are there when the relay's device is set up.
  void SetUp() override {
    PruebaSesionEnRele::SetUp();
    if (HasFatalFailure()) return;
    TablaPerfiles().Anade("LPDF7300********",
                          (kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7300.prp").c_str(),
                          "LPDF7300", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_LPDF7300_1.00_37", (kDatos + "/configs/CFG_LPDF7300.cfp").c_str(),
                                 "CFG_LPDF7300_1.00_37", 0, 0, 0);
    AbreSesionEnRele(kDatos + "/rele/sesion_LPDF7300.txt");
  }

  void TearDown() override {
    // The channels are released while ld_ still points at its device, before the session closes.
    // The null check covers a test with no device to release.
    if (ld_ != nullptr) LiberaMagnitudesSF(&ld_->sf);
    CierraSesionEnRele();
    PruebaSesionEnRele::TearDown();
  }

  // p_sf points to a container of pointers, hence the two dereferences. The index is not checked
  // here: the test asserts the number of channels before it calls this.
  const MAGNITUD_SF& M(std::size_t i) const { return *(*ld_->sf.p_sf)[i]; }

};

TEST_F(SincrofasoresEnVivo, TheRelaysConfigurationAndDataFramesFillTheChannels) {
  EXPECT_TRUE(GetDeviceTieneCfgSincrofasores(5, ld_->clave_LD, ses_));
  // The configuration comes first because it creates the channels that the data frames below add
  // their samples to. ASSERT stops the test here, as everything after it reads those channels.
  ASSERT_TRUE(GetDevicePideCfgSincrofasores(ld_, ses_)) << testing::PrintToString(TextosCajas());
  EXPECT_EQ(ld_->sf.cfs.FRAMESIZE, 114);
  // The name keeps its two trailing blanks, sixteen characters in all, so trimming the field would
  // break this.
  EXPECT_STREQ(ld_->sf.cfs.STN, "LPDF7300 POS-1  ");
  ASSERT_EQ(ld_->sf.p_sf->size(), 5u);
  // The order matters: the checks below reach the channels by position, 0 for VA, 1 for IA, 2 for
  // FREQ and 4 for P.
  const std::vector<std::pair<std::string, int32_t>> canales = {
      {"VA", M_FASOR}, {"IA", M_FASOR}, {"FREQ", M_FREQ}, {"DFREQ", M_DFREQ}, {"P", M_ANALOGICA}};
  for (std::size_t i = 0; i < canales.size(); ++i) {
    EXPECT_EQ(M(i).c_m.nombre, canales[i].first);
    EXPECT_EQ(M(i).c_m.t_m_SF, canales[i].second);
  }
  // Only the bits of the mask are compared, clear for a voltage and set for a current; what the
  // relay puts in the rest of PHUNIT is left free.
  EXPECT_EQ(M(0).c_m.i_a_m_SF.i_a_f.PHUNIT & kPhunitIntensidad, 0u);
  EXPECT_EQ(M(1).c_m.i_a_m_SF.i_a_f.PHUNIT & kPhunitIntensidad, kPhunitIntensidad);

  // Each request adds one sample to each channel, so frames 0, 1 and 2 leave three samples in all
  // five.
  for (int32_t n = 0; n < 3; ++n) {
    ASSERT_TRUE(GetDevicePideDatosSincrofasores(ld_, n, ses_)) << testing::PrintToString(TextosCajas());
  }
  for (std::size_t i = 0; i < canales.size(); ++i) EXPECT_EQ(M(i).p_muestras->size(), 3u) << canales[i].first;
  const auto& va = *M(0).p_muestras;
  EXPECT_NEAR(va[0].valor, 63.5f, 1e-4);
  EXPECT_NEAR(va[1].valor, 63.6f, 1e-4);
  // The angle and the magnitudes have to change from one frame to the next, so storing the first
  // frame again would not pass.
  EXPECT_GT(va[1].angulo, va[0].angulo);
  EXPECT_NEAR(M(2).p_muestras->back().valor, 50.02f, 1e-4);
  EXPECT_NE((*M(4).p_muestras)[0].valor, (*M(4).p_muestras)[1].valor);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(SincrofasoresEnVivo, ASilentDeviceGivesNoConfiguration) {
  // Fatal on failure: if the order did not reach the relay it would still answer, and the refusals
  // expected below would mean nothing.
  ASSERT_TRUE(rele_->Orden("silencio 100"));
  EXPECT_FALSE(GetDeviceTieneCfgSincrofasores(5, ld_->clave_LD, ses_));
  EXPECT_FALSE(GetDevicePideCfgSincrofasores(ld_, ses_));
  // A null container and an empty one are both accepted, since either means that no channel was
  // created.
  EXPECT_TRUE(ld_->sf.p_sf == nullptr || ld_->sf.p_sf->empty());
}

// Emulated devices and unknown kinds have nothing to ask: each refusal is
// reported once.
class SincrofasoresSinEquipo : public prueba::PruebaConEntorno {};

// Both kinds refuse the configuration and the data and leave p_sf null. They differ in the
// question whether there is a configuration: emulation answers yes without a message, while the
// unknown kind answers no and reports it.
TEST_F(SincrofasoresSinEquipo, OnlyLiveAndSimulatedDevicesAreAsked) {
  struct Caso {
    TIPO_SESION tipo;
    bool tiene_cfg;
  };
  for (const Caso& c : {Caso{SES_EMULACION, true}, Caso{static_cast<TIPO_SESION>(3), false}}) {
    SCOPED_TRACE(static_cast<int>(c.tipo));
    // The boxes of the previous kind are dropped, so the count at the end belongs to this one
    // alone.
    host().Clear();
    SESION_INT ses;
    ses.tipo = c.tipo;
    LOGICAL_DEVICE* ld = CreaLD();
    EXPECT_FALSE(GetDevicePideCfgSincrofasores(ld, &ses));
    EXPECT_FALSE(GetDevicePideDatosSincrofasores(ld, 0, &ses));
    EXPECT_EQ(ld->sf.p_sf, nullptr);
    EXPECT_EQ(GetDeviceTieneCfgSincrofasores(5, "001.X", &ses), c.tiene_cfg);
    // Two boxes come from the two refused requests; the unknown kind adds a third for the question
    // just above.
    EXPECT_EQ(TextosCajas().size(), c.tiene_cfg ? 2u : 3u) << testing::PrintToString(TextosCajas());
    LiberaLD(ld);
  }
  // A simulated session answers yes with no device attached to it, so the answer here rests on the
  // session kind and not on the device's settings.
  SESION_INT sim;
  sim.tipo = SES_SIMULACION;
  EXPECT_TRUE(GetDeviceTieneCfgSincrofasores(5, "001.X", &sim));
}

// ---- simulated devices: the configuration comes from the device's settings

const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// The tests of this fixture write setting values straight into the buffers of the setting nodes,
// in place of reading them from a relay, and then ask for the configuration.
class SincrofasoresSimulados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    USUARIO u;
    u.nivel_acceso = NIVEL_CONSULTA;
    FijaUsuarioActual(u);
  }
  void TearDown() override {
    // The current user is kept outside the fixture, so a default one is put back before the next
    // test runs.
    FijaUsuarioActual(USUARIO());
    PruebaConEntorno::TearDown();
  }

  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. The failure is recorded and the null goes back, so each caller has to test it before
  // use.
  static NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, const char* acro) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  // The device's (rele) or the PC's copy of a setting without tables.
  static void Bool(LOGICAL_DEVICE* ld, const char* acro, bool rele, uint8_t v) {
    // The value goes in position 0, and bit 0 of the matching word marks it as present. The "never
    // read" cases simply skip this call and leave the bit as the session built it.
    NODO_AJUSTE* a = Ajuste(ld, acro);
    if (a == nullptr) return;
    (rele ? a->bits_valor_rele : a->bits_valor_PC) |= 1u;
    (rele ? a->inf_adic.p_adic_bool->p_datos_Rele : a->inf_adic.p_adic_bool->p_datos_PC)[0] = v;
  }
  static void Texto(LOGICAL_DEVICE* ld, const char* acro, bool rele, const char* v) {
    NODO_AJUSTE* a = Ajuste(ld, acro);
    if (a == nullptr) return;
    (rele ? a->bits_valor_rele : a->bits_valor_PC) |= 1u;
    uint8_t* d = rele ? a->inf_adic.p_adic_OS8XAscii->p_datos_Rele : a->inf_adic.p_adic_OS8XAscii->p_datos_PC;
    // Room for sixteen characters and the terminator; a longer text would be cut.
    std::snprintf(reinterpret_cast<char*>(d), 17, "%s", v);
  }
  static void Medida(LOGICAL_DEVICE* ld, const char* acro, uint32_t v) {
    NODO_AJUSTE* a = Ajuste(ld, acro);
    if (a == nullptr) return;
    a->bits_valor_PC |= 1u;
    // Copies the four octets as they are, so the buffer's element type and alignment do not
    // matter. Only the PC copy is written, since the choice of magnitudes is taken from there.
    std::memcpy(a->inf_adic.p_adic_dword_enum_Med->p_datos_PC, &v, sizeof v);
  }
  // Gives the names in channel order, so comparing with a list checks the order too. It needs p_sf
  // to be non-null, which the successful request before it ensures.
  static std::vector<std::string> Canales(const LOGICAL_DEVICE* ld) {
    std::vector<std::string> n;
    for (const MAGNITUD_SF* m : *ld->sf.p_sf) n.push_back(m->c_m.nombre);
    return n;
  }
};

TEST_F(SincrofasoresSimulados, TheStationAndChannelsFollowTheDevicesSettings) {
  struct Caso {
    const char* caso;
    int habilitacion;     // -1: never read
    const char* estacion;  // null: never read
    const char* stn;
    std::vector<std::string> canales;
  };
  // All four requests succeed. When something needed was not read or the function is disabled, the
  // device gets no channels and the station name carries a short mark that tells which case it
  // was.
  const std::vector<Caso> casos = {
      {"enable never read", -1, "SUB SUR", "<H S V>", {}},
      {"disabled", 0, "SUB SUR", "<H CERO>", {}},
      {"station never read", 1, nullptr, "<T A>", {}},
      {"enabled", 1, "SUB SUR", "SUB SUR", {"VA", "VB", "VC", "IA", "IB", "IC", "FREQ", "DFREQ", "P"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    // A new session for each case, so a setting marked as present in one case cannot show up as
    // read in the next.
    prueba::SesionEmulada s({{1, kPerfiles + "LPDF7300.prp", ""}}, SES_SIMULACION);
    ASSERT_TRUE(s.Construye());
    LOGICAL_DEVICE* ld = s.ld();
    host().Clear();
    // The enable and the station name go in the device's copy, while the choice of what is sent
    // goes in the PC's; a request that mixed up the two copies would fail here.
    if (c.habilitacion >= 0) Bool(ld, "IAJSHABSINCROFASOR", true, static_cast<uint8_t>(c.habilitacion));
    if (c.estacion != nullptr) Texto(ld, "IAJSNOMSUBSINCROFASOR", true, c.estacion);
    // The PC copy says what is sent: the phase phasors; V1 explicitly not,
    // I0 never set; magnitude 0 (named P) yes, 1 set to none (511), 2 with
    // no name.
    for (const char* n : {"VA", "VB", "VC", "IA", "IB", "IC"}) {
      Bool(ld, ("IAJSENVIOFASOR_" + std::string(n)).c_str(), false, 1);
    }
    Bool(ld, "IAJSENVIOFASOR_V1", false, 0);
    Medida(ld, "IAJSMAGNITUDFASOR_000", 1);
    // The text stored is "otro" and yet the channel expected is P, so the channel's name must not
    // be taken from this text.
    Texto(ld, "IAJSNOMBREMAGFASOR_000", false, "otro");
    Medida(ld, "IAJSMAGNITUDFASOR_001", 511);
    Texto(ld, "IAJSNOMBREMAGFASOR_001", false, "otro");
    Medida(ld, "IAJSMAGNITUDFASOR_002", 3);

    ASSERT_TRUE(GetDevicePideCfgSincrofasores(ld, &s.sesion()));
    EXPECT_STREQ(ld->sf.cfs.STN, c.stn);
    EXPECT_EQ(Canales(ld), c.canales);
    const bool con_canales = !c.canales.empty();
    // FREQ and DFREQ are in the channel list but in neither count: 6 phasors, 1 analogue and those
    // 2 make the 9 names expected.
    EXPECT_EQ(ld->sf.cfs.PHNMR, con_canales ? 6 : 0);
    EXPECT_EQ(ld->sf.cfs.ANNMR, con_canales ? 1 : 0);
    for (const MAGNITUD_SF* m : *ld->sf.p_sf) {
      if (m->c_m.t_m_SF != M_FASOR) continue;
      const bool intensidad = m->c_m.nombre[0] == 'I';
      // The whole word is compared here, not just the masked bits as with the live relay: a
      // simulated phasor has the current flag or nothing.
      EXPECT_EQ(m->c_m.i_a_m_SF.i_a_f.PHUNIT, intensidad ? kPhunitIntensidad : 0u) << m->c_m.nombre;
    }
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// The LPDF7200 profile has no such settings. The request fails and the box shows the text of the
// condition that did not hold.
TEST_F(SincrofasoresSimulados, ADeviceWithoutTheSettingsIsReported) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}}, SES_SIMULACION);
  ASSERT_TRUE(s.Construye());
  host().Clear();
  EXPECT_FALSE(GetDevicePideCfgSincrofasores(s.ld(), &s.sesion()));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_aux != NULL"));
}

// A simulated device of six phasors (VA to IC), FREQ, DFREQ and P.
class DatosSimulados : public SincrofasoresSimulados {
 protected:
  // Everything the configuration needs is written before it is requested, and the request creates
  // the nine channels the tests index: 0 to 5 phasors, 6 FREQ, 7 DFREQ, 8 P. Boxes are cleared
  // last, so the tests see just those raised by data requests.
  void SetUp() override {
    SincrofasoresSimulados::SetUp();
    s_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7300.prp", ""}},
                                                 SES_SIMULACION);
    ASSERT_TRUE(s_->Construye());
    ld_ = s_->ld();
    Bool(ld_, "IAJSHABSINCROFASOR", true, 1);
    Texto(ld_, "IAJSNOMSUBSINCROFASOR", true, "SUB SUR");
    for (const char* n : {"VA", "VB", "VC", "IA", "IB", "IC"}) {
      Bool(ld_, ("IAJSENVIOFASOR_" + std::string(n)).c_str(), false, 1);
    }
    Medida(ld_, "IAJSMAGNITUDFASOR_000", 1);
    Texto(ld_, "IAJSNOMBREMAGFASOR_000", false, "P");
    ASSERT_TRUE(GetDevicePideCfgSincrofasores(ld_, &s_->sesion()));
    ASSERT_EQ(ld_->sf.p_sf->size(), 9u);
    host().Clear();
  }
  void TearDown() override {
    // The session goes while the environment it was built in still stands; ld_ is not used after
    // this.
    s_.reset();
    SincrofasoresSimulados::TearDown();
  }
  const MAGNITUD_SF& M(std::size_t i) const { return *(*ld_->sf.p_sf)[i]; }

  std::unique_ptr<prueba::SesionEmulada> s_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(DatosSimulados, TheFirstFrameTakesTheFixedPhasorsTurnedByItsNumber) {
  const float modulos[6] = {65.0f, 66.0f, 64.0f, 3.0f, 3.1f, 2.9f};
  // Radians with pi taken as 3.14: 120 degrees gives 120 * 3.14 / 180 = 2.09333. The voltages
  // stand at 0, 120 and 240 degrees and the currents at 60, 180 and 300.
  const float angulos[6] = {0.0f, 2.0933335f, 4.186667f, 1.0466667f, 3.14f, 5.2333336f};
  // A fixed seed makes the random part of the simulated values the same in each run on one
  // platform.
  std::srand(7);
  ASSERT_TRUE(GetDevicePideDatosSincrofasores(ld_, 2, &s_->sesion()));
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(M(i).p_muestras->size(), 1u);
    const MUESTRA_SF& m = M(i).p_muestras->back();
    EXPECT_FLOAT_EQ(m.valor, modulos[i]);
    // Frame 2 is 30 degrees ahead.
    EXPECT_NEAR(m.angulo - angulos[i], 30 * 0.017444444444444446, 1e-5);
    // Each sample points back to the channel that holds it.
    EXPECT_EQ(m.p_m_sf, &M(i));
    EXPECT_GT(m.SOC, 0u);
  }
  EXPECT_FLOAT_EQ(M(6).p_muestras->back().valor, 60.0f);
  EXPECT_FLOAT_EQ(M(7).p_muestras->back().valor, 0.0f);
  // P has no fixed first value, so only its range is checked.
  const float p = M(8).p_muestras->back().valor;
  EXPECT_GE(p, 100.0f);
  EXPECT_LE(p, 150.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// After the first frame each value is a random walk from the previous sample, so the test compares
// the last two samples and not absolute values. Zero is accepted as a step throughout.
TEST_F(DatosSimulados, LaterFramesMoveEachMagnitudeByWholeStepsOrNotAtAll) {
  std::srand(11);
  ASSERT_TRUE(GetDevicePideDatosSincrofasores(ld_, 0, &s_->sesion()));
  int movimientos = 0;
  for (int32_t n = 1; n < 40; ++n) {
    ASSERT_TRUE(GetDevicePideDatosSincrofasores(ld_, n, &s_->sesion()));
    for (std::size_t i = 0; i < 6; ++i) {
      const auto& v = *M(i).p_muestras;
      const float paso = std::fabs(v.back().valor - v[v.size() - 2].valor);
      // Voltages, channels 0 to 2, move by 1 and currents by 0.1, in keeping with starting values
      // near 65 and 3.
      const float unidad = i < 3 ? 1.0f : 0.1f;
      EXPECT_TRUE(paso == 0.0f || std::fabs(paso - unidad) < 1e-5f) << i << ": " << paso;
      if (paso != 0.0f) ++movimientos;
      const float angulo = std::fabs(v.back().angulo - v[v.size() - 2].angulo);
      // One degree at most, with pi as 3.14 again: 3.14 / 180 = 0.0174444.
      EXPECT_TRUE(angulo == 0.0f || std::fabs(angulo - 0.017444444f) < 1e-5f) << angulo;
      // The channel's maximum has to follow the walk upwards; a drop in the value leaves it above
      // the last sample.
      EXPECT_GE(M(i).c_m.i_a_m_SF.i_a_f.modulo_max, v.back().valor);
    }
    const auto& f = *M(6).p_muestras;
    const float df = std::fabs(f.back().valor - f[f.size() - 2].valor);
    EXPECT_TRUE(df == 0.0f || std::fabs(df - 0.01f) < 1e-4f) << df;
    EXPECT_FLOAT_EQ(M(7).p_muestras->back().valor, 0.0f);
    const auto& a = *M(8).p_muestras;
    const float da = std::fabs(a.back().valor - a[a.size() - 2].valor);
    // A whole number of units, at most five.
    EXPECT_NEAR(da, std::round(da), 1e-3) << da;
    EXPECT_LE(da, 5.0f);
  }
  // Without this a simulation that never moved would pass, since a zero step is accepted in all
  // the checks above.
  EXPECT_GT(movimientos, 0);
  // One sample from frame 0 and 39 from the loop.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(M(i).p_muestras->size(), 40u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
