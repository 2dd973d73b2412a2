// The device fixture of the transfer tests: the relay plays the sample
// device and the protocol object holds the model built from its profile.

#include <gtest/gtest.h>

#include "model/logical_device.h"
#include "model/tipos.h"
#include "tests/protocol/equipo_rele_prueba.h"

namespace {

class EquipoReleFixture : public prueba::EquipoRele {};

TEST_F(EquipoReleFixture, TheSampleDeviceOpensWithItsModel) {
  Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", prueba::kDirPerfiles + "LPDF7200.prp");
  ASSERT_NE(ld(), nullptr);
  EXPECT_EQ(p30().LD(), ld());
  EXPECT_EQ(ld()->n_tablas, 4);
  EXPECT_EQ(ld()->tipo_equipo, TIPO_SEF);
  DEF_AJUSTE info;
  EXPECT_TRUE(p30().GetAjusteInfo("Z1_X", &info, __FILE__, __LINE__));
  EXPECT_EQ(rele().Pregunta("estado 1 tabla"), "ESTADO 0");
  // The build's questions reached the entry's protocol object.
  for (const std::string& caja : TextosCajas()) EXPECT_EQ(caja.find("Procome30.cpp"), std::string::npos) << caja;
}

}  // namespace
