// What the program's start-up gives the layers below the protocol object:
// a refused oscillography order is told with the text of the device's
// answer and its time tag.

#include <gtest/gtest.h>

#include <vector>

#include "comms/oscilos_cp30.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "tests/protocol/equipo_rele_prueba.h"

namespace {

class InstalacionP30 : public prueba::EquipoRele {
 protected:
  void TearDown() override {
    PonTextoRespuestaOrdenOscilos(nullptr);
    FijaConexionP30({});
    FijaFachadaPerfilP30({});
    EquipoRele::TearDown();
  }
};

TEST_F(InstalacionP30, ARefusedOscillographyOrderShowsTheAnswersText) {
  Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", prueba::kDirPerfiles + "LPDF7200.prp");
  InstalaConexionP30();
  host().Clear();
  Orden("rechaza 1 152 204");
  const std::vector<uint8_t> lista(10, 1);
  int too = 0;
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(&sesion_, &equipo_, ORDEN_OSCILOS_IMPRIME, lista.data(), 10, &too));
  EXPECT_EQ(too, 204);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "Error en Lista 15/03/2024 12:30:10.000");
}

}  // namespace
