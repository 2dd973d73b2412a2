#include "model/terminos_logica.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t NEG = 1u << 16;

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

}  // namespace
