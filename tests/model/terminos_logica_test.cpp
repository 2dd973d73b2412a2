#include "model/terminos_logica.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

constexpr uint32_t NEG = 1u << 16;
const std::string kPerfilesMuestra =
    prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// Two cards of inputs; logical inputs 1 to 5 wired to physical inputs 3, 3
// (negated), 0 (none), 1 and 3.
TEST(TerminosLogica, PhysicalInputsCountTheirLogicalInputsInThePcCopyOnly) {
  ED_FIS fisicas[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  ELEM_LOG_ED logicas[5] = {};
  const int32_t asignadas[5] = {3, 3, 0, 1, 3};
  for (int i = 0; i < 5; ++i) {
    logicas[i].num_ED_log = i + 1;
    logicas[i].ED_fis_PC = asignadas[i];
    logicas[i].ED_fis_Rele = 2;  // the device copy never counts
  }
  logicas[1].neg_PC = true;
  ADIC_EDS eds{};
  eds.num_EDs_fis = 4;
  eds.p_ED_FIS = fisicas;
  eds.num_EDs_log_real = 5;
  eds.p_elem_log = logicas;
  struct Caso {
    int32_t fisica;
    int32_t cuenta;
  };
  for (const Caso c : {Caso{1, 1}, Caso{2, 0}, Caso{3, 3}, Caso{4, 0}, Caso{0, 0}, Caso{5, 0}, Caso{-1, 0}}) {
    EXPECT_EQ(CuentaFisicasDeLogica(&eds, c.fisica), c.cuenta) << c.fisica;
  }
  eds.num_EDs_log_real = 2;  // only the logical inputs the setting has
  EXPECT_EQ(CuentaFisicasDeLogica(&eds, 3), 2);
  EXPECT_EQ(CuentaFisicasDeLogica(nullptr, 3), 0);
}

// A slot counts by its option value alone: the negated flag and the bits
// above do not make an empty slot full.
TEST(TerminosLogica, SlotsCountByTheirValueOnEveryRecordKind) {
  DATOS_SDS sds[2] = {};
  sds[0].entradas[0] = 5;
  sds[0].entradas[3] = 7 | NEG;
  sds[0].entradas[7] = 9;
  sds[0].entradas[8] = 2 | NEG;
  sds[0].entradas[15] = 4;
  sds[0].entradas[1] = NEG;         // flag without a value
  sds[0].entradas[9] = 0xFF0000u;   // high bits only
  DATOS_LEDS leds[2] = {};
  leds[1].entradas[0] = 3;
  leds[1].entradas[7] = 1 | NEG;
  leds[1].entradas[8] = 6 | NEG;
  DATOS_ED8KVE_FIS kve[3] = {};
  kve[2].entradas[0] = 1;
  kve[2].entradas[3] = 2 | NEG;
  kve[2].entradas[4] = 3;
  kve[2].entradas[7] = 4;
  DATOS_SDS otra_sds[2] = {};
  otra_sds[1].entradas[0] = 1;  // the device copy never counts

  ADIC_SDSLEDS sl{};
  sl.num_Sds_fis = 2;
  sl.num_Leds_fis = 2;
  sl.p_datos_sds_PC = sds;
  sl.p_datos_sds_Rele = otra_sds;
  sl.p_datos_leds_PC = leds;
  ADIC_EDS8KVE e8{};
  e8.num_Eds8Kve_fis = 3;
  e8.p_datos_eds8kve_PC = kve;

  struct Caso {
    const char* que;
    int ind;
    int32_t num_or;
    int32_t num_and;
  };
  auto cuenta = [&](const char* que, int ind) {
    int32_t o = -1;
    int32_t a = -1;
    if (que[0] == 's') CuentaTerminosSalida(&sl, ind, &o, &a);
    if (que[0] == 'l') CuentaTerminosLed(&sl, ind, &o, &a);
    if (que[0] == 'k') CuentaTerminosEds8Kve(&e8, ind, &o, &a);
    return std::pair(o, a);
  };
  for (const Caso& c : std::vector<Caso>{{"salida", 0, 3, 2},
                                         {"salida", 1, 0, 0},
                                         {"salida", 2, 0, 0},
                                         {"salida", -1, 0, 0},
                                         {"led", 0, 0, 0},
                                         {"led", 1, 2, 1},
                                         {"led", 2, 0, 0},
                                         {"kve", 2, 2, 2},
                                         {"kve", 0, 0, 0},
                                         {"kve", 3, 0, 0}}) {
    EXPECT_EQ(cuenta(c.que, c.ind), std::pair(c.num_or, c.num_and)) << c.que << " " << c.ind;
  }
  // A record without its PC copy has no terms.
  sl.p_datos_leds_PC = nullptr;
  EXPECT_EQ(cuenta("led", 1), std::pair(0, 0));
}


// ---- the terms as a printout shows them --------------------------------------------

// A value in the device form reads into blocks with the setting's texts and
// leaves the setting's own copies as they were: what is printed is the
// value, not whatever the PC copy holds meanwhile. A value of another size
// is refused.
TEST(TerminosLogicaImpresos, AValueInTheDeviceFormReadsIntoBlocksWithTheSettingsTextsAndTouchesNothing) {
  prueba::EquipoMuestra eq;
  eq.Construye(kPerfilesMuestra + "AKVE3000.prp", TIPO_KVE, 2, "AKVE30000C010203");
  NODO_AJUSTE* a = eq.A("IAJSSDSLEDS");
  ASSERT_NE(a, nullptr);
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  ASSERT_GT(r->num_Sds_fis, 1);
  ASSERT_GT(r->num_Leds_fis, 0);
  for (int32_t i = 0; i < r->num_Sds_fis; ++i) r->p_datos_sds_PC[i] = DATOS_SDS{};
  for (int32_t i = 0; i < r->num_Leds_fis; ++i) r->p_datos_leds_PC[i] = DATOS_LEDS{};
  DATOS_SDS& s = r->p_datos_sds_PC[1];
  s.entradas[0] = NEG | 3;
  s.entradas[5] = 12;
  s.entradas[TERMINOS_OR_SALIDA + 2] = 7;
  s.or_and = VAL_AND;
  s.tiempo = 15;
  DATOS_LEDS& l = r->p_datos_leds_PC[0];
  l.entradas[1] = 4;
  l.memorizado = 1;
  const int32_t tam = Dame_tam_dato_COM_Logica(a);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(tam));
  ASSERT_TRUE(ConvierteSdsLedsCom(r, bytes.data(), a, tam, DATOS_A_BUFFER, LOCAL));
  const std::vector<BLOQUE_LOGICA> del_pc = BloquesLogicaPC(eq.ld, a);

  // The PC copy moves on; the bytes still say what they said.
  s = DATOS_SDS{};
  std::vector<BLOQUE_LOGICA> bloques;
  ASSERT_TRUE(BloquesLogicaCom(eq.ld, a, bytes.data(), tam, &bloques));
  ASSERT_EQ(bloques.size(), 2u);
  EXPECT_EQ(s.entradas[0], 0u);
  EXPECT_EQ(BloquesLogicaPC(eq.ld, a).size(), 1u);
  ASSERT_EQ(del_pc.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(bloques[k].etiqueta, del_pc[k].etiqueta);
    EXPECT_EQ(bloques[k].detras, del_pc[k].detras);
  }
  const BLOQUE_LOGICA& salida = bloques[0];
  EXPECT_EQ(salida.clase, BLOQUE_SALIDA);
  EXPECT_EQ(salida.etiqueta, "Salida física " + std::to_string(r->nums_Sds_fis[1]));
  ASSERT_EQ(salida.terminos_or.size(), 2u);
  EXPECT_TRUE(salida.terminos_or[0].negado);
  EXPECT_EQ(salida.terminos_or[0].texto.substr(0, 3), "03-");
  EXPECT_GT(salida.terminos_or[0].texto.size(), 3u);  // the signal's text follows
  EXPECT_FALSE(salida.terminos_or[1].negado);
  EXPECT_EQ(salida.terminos_or[1].texto.substr(0, 3), "12-");
  ASSERT_EQ(salida.terminos_and.size(), 1u);
  EXPECT_EQ(salida.terminos_and[0].texto.substr(0, 3), "07-");
  EXPECT_TRUE(salida.ecuacion);
  EXPECT_TRUE(salida.es_and);
  EXPECT_EQ(salida.detras, "T. habilitación(s): 1.5");
  const BLOQUE_LOGICA& led = bloques[1];
  EXPECT_EQ(led.clase, BLOQUE_LED);
  EXPECT_EQ(led.etiqueta, "Led 1");
  ASSERT_EQ(led.terminos_or.size(), 1u);
  EXPECT_EQ(led.terminos_or[0].texto.substr(0, 3), "04-");
  EXPECT_FALSE(led.es_and);
  EXPECT_EQ(led.detras.rfind("Memorizado: ", 0), 0u) << led.detras;

  bloques.push_back(BLOQUE_LOGICA{});
  EXPECT_FALSE(BloquesLogicaCom(eq.ld, a, bytes.data(), tam - 1, &bloques));
  EXPECT_TRUE(bloques.empty());
  EXPECT_FALSE(BloquesLogicaCom(eq.ld, a, nullptr, tam, &bloques));
  // Another logic setting's bytes are not this one's.
  EXPECT_FALSE(BloquesLogicaCom(eq.ld, eq.A("EDS_LOGICAS"), bytes.data(), tam, &bloques));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
