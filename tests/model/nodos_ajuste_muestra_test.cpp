// Every setting of the sample profiles and of the benchmark profile, packed
// by the profile side and built by the model: each block is used up exactly
// and the record keeps what the profile says.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/nodos_ajuste.h"
#include "tests/model/ajustes_muestra_prueba.h"
#include "tests/support/test_support.h"

namespace {

class AjustesMuestra : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    prueba::AjustesPerfil().clear();
    PruebaConEntorno::TearDown();
  }
};

// Builds every setting of one profile under a chain of groups deep enough for
// its levels; the number of settings built.
int ConstruyeTodos(const std::filesystem::path& path) {
  SCOPED_TRACE(path.filename().string());
  auto cab = prueba::LeeCabeceraFichero(path.string());
  EXPECT_TRUE(cab);
  if (!cab) return 0;
  const std::vector<const AJUSTE_PRC*> orden = prueba::RegistraAjustesPerfil(cab.get());
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 4;
  std::vector<GRUPO_AJUSTES*> cadena;
  for (int i = 0; i < 16; ++i) {
    GRUPO_AJUSTES* g = NuevoRegistro<GRUPO_AJUSTES>();
    g->nivel = i;
    g->p_padre = i > 0 ? cadena.back() : nullptr;
    g->p_LD = ld;
    cadena.push_back(g);
  }
  int n = 0;
  for (const AJUSTE_PRC* prc : orden) {
    SCOPED_TRACE(prc->acro_aju);
    GRUPO_AJUSTES* padre = cadena[static_cast<std::size_t>(prc->nivel - 1)];
    NODO_AJUSTE* a = ConstruyeAjuste(prc->acro_aju, prc->nivel, padre->num_elems_agr_aju, ld, nullptr, padre);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) continue;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
    ++n;
    EXPECT_EQ(a->tipo_aj, prc->tipo_aj);
    EXPECT_EQ(a->tiene_tablas, prc->tiene_tablas != 0);
    EXPECT_NE(a->inf_adic.p, nullptr);
    const INF_ADIC_AJUSTE_PRC& p = prc->inf_adic;
    switch (prc->tipo_aj) {
      case DFLOAT:
      case DFACTOR_DE_FLOAT:
        EXPECT_EQ(a->inf_adic.p_adic_float->lim.val_sup, p.p_adic_float->lim.val_sup);
        EXPECT_EQ(a->inf_adic.p_adic_float->atributos, p.p_adic_float->atributos);
        break;
      case DBYTEENUM:
      case DWORDENUM:
      case DDWORDENUM:
      case DDWORDENUM_RESET:
        EXPECT_EQ(a->inf_adic.p_adic_dword_enum->num_ops, p.p_adic_enum->num_ops);
        EXPECT_EQ(a->inf_adic.p_adic_dword_enum->val_def, p.p_adic_enum->val_def);
        break;
      case DINT32:
        EXPECT_EQ(a->inf_adic.p_adic_int32->val_sup, p.p_adic_int32->val_sup);
        break;
      default:
        break;
    }
  }
  // The tree goes with the device: every node with its copies.
  ld->p_grp_ajs = cadena[0];
  for (std::size_t i = 1; i < cadena.size(); ++i) {
    AnadeHijoAgr(&cadena[i - 1]->hijos, &cadena[i - 1]->num_elems_agr_aju, D_GRUPO_AJUSTES, cadena[i]);
  }
  LiberaLD(ld);
  return n;
}

TEST_F(AjustesMuestra, EverySettingOfTheSamplesBuildsExactly) {
  FijaPreguntasGestor(prueba::PreguntasAjustesPerfil());
  const std::filesystem::path carpeta =
      std::filesystem::path(prueba::DirDatos()) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  int perfiles = 0;
  int ajustes = 0;
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta)) {
    if (entrada.path().extension() != ".prp") continue;
    ++perfiles;
    ajustes += ConstruyeTodos(entrada.path());
  }
  const int bench = ConstruyeTodos(std::filesystem::path(prueba::DirDatos()) / "bench/LPDF9900.prp");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_GE(perfiles, 7);
  EXPECT_GT(ajustes, 100);
  EXPECT_GT(bench, 1000);
}

}  // namespace
