// Every status element and action of the sample profiles, packed by the
// profile side and built by the model: each block is used up exactly and the
// record keeps what the profile says.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/estados_acciones.h"
#include "model/preguntas_gestor.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// The profile questions answered straight from one profile's trees.
std::map<std::string, const ESTADO_PRC*> g_estados;
// Both maps borrow their pointers from the profile loaded in the current turn of the loop; the
// questions capture nothing and reach the profile only through them.
std::map<std::string, const ACCION_PRC*> g_acciones;

// Gives null for an unknown acronym, but the questions dereference the result at once, so nodes
// must be built from the map's own keys, as the test does.
const ESTADO_PRC* E(const char* acro) {
  auto it = g_estados.find(acro);
  return it != g_estados.end() ? it->second : nullptr;
}
const ACCION_PRC* A(const char* acro) {
  auto it = g_acciones.find(acro);
  return it != g_acciones.end() ? it->second : nullptr;
}
void Pon(char* t, std::size_t n, const char* s) {
  std::snprintf(t, n, "%s", s);
}
uint8_t* Copia(const std::vector<uint8_t>& b, int32_t* tam) {
  *tam = static_cast<int32_t>(b.size());
  // One byte more than needed keeps malloc away from size 0, where it may return null, so an empty
  // block still has an address. That byte is not counted in *tam, and nothing here frees the
  // buffer: it leaves with the answer.
  auto* p = static_cast<uint8_t*>(std::malloc(b.size() + 1));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return p;
}

PREGUNTAS_GESTOR DelPerfil() {
  PREGUNTAS_GESTOR g;
  g.NivelEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->nivel; };
  g.TextoEstado = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) { Pon(t, n, E(a)->texto); };
  g.Texto2Estado = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    Pon(t, n, E(a)->texto_unids);
  };
  g.AtributoEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->atributo; };
  g.TipoEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->tipo_est; };
  g.TextoAdicEstado = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    Pon(t, n, E(a)->acro_unid_bit);
  };
  g.TextoBitEstado = [](int v, char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    Pon(t, n, E(a)->textos_bit[v & 1]);
  };
  // The two counts belong to different lists: this one goes with TextosEstado and
  // acros_unid_grupo, the next with AcrosUnidGrupoEstado and acros_unid_grupo_refs.
  g.NumTextosEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->num_acros_unid_grupo; };
  g.NumAcrosUnidGrupoEstado = [](const char* a, const char*, SESION_INT*) {
    return E(a)->num_acros_unid_grupo_refs;
  };
  g.TextosEstado = [](char (*t)[96], int32_t max, const char* a, const char*, SESION_INT*) {
    int32_t i = 0;
    for (; i < max && i < E(a)->num_acros_unid_grupo; ++i) Pon(t[i], 96, E(a)->acros_unid_grupo[i]);
    return i;
  };
  g.AcrosUnidGrupoEstado = [](char (*t)[96], int32_t max, const char* a, const char*, SESION_INT*) {
    int32_t i = 0;
    for (; i < max && i < E(a)->num_acros_unid_grupo_refs; ++i) Pon(t[i], 96, E(a)->acros_unid_grupo_refs[i]);
    return i;
  };
  g.AdicEstado = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    std::vector<uint8_t> b;
    ConvierteInfoAdicEstadoPrc(b, E(a));
    return Copia(b, tam);
  };
  g.NivelAccion = [](const char* a, const char*, SESION_INT*) { return A(a)->nivel; };
  g.CodigoAccion = [](const char* a, const char*, SESION_INT*) { return A(a)->tipo_acc; };
  g.AdicAccion = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    std::vector<uint8_t> b;
    ConvierteInfoAdicAccionPrc(b, A(a));
    return Copia(b, tam);
  };
  return g;
}

// The model's groups a leaf of level n hangs from: n groups up to the root.
template <class G>
struct Cadena {
  std::vector<G*> grupos;
  // Goes from the root down, so grupos.back() is the parent of the group being made, and the group
  // at index i has level i.
  explicit Cadena(int n) {
    for (int i = 0; i < n; ++i) {
      G* g = NuevoRegistro<G>();
      g->nivel = i;
      g->p_padre = i > 0 ? grupos.back() : nullptr;
      grupos.push_back(g);
    }
  }
  // These groups are not hung from the device, so LiberaLD does not reach them and the chain frees
  // them itself.
  ~Cadena() {
    for (G* g : grupos) std::free(g);
  }
  // A leaf's parent is one level above it: level 3 gives grupos[2], whose level is 2. Level 0, or
  // one deeper than the chain, gives null.
  G* Padre(int32_t nivel) const {
    return nivel >= 1 && nivel <= static_cast<int32_t>(grupos.size()) ? grupos[nivel - 1] : nullptr;
  }
};

class EstadosAccionesMuestra : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    g_estados.clear();
    g_acciones.clear();
    PruebaConEntorno::TearDown();
  }
};

TEST_F(EstadosAccionesMuestra, EveryStatusAndActionOfTheSamplesBuildsExactly) {
  const std::filesystem::path carpeta =
      std::filesystem::path(prueba::DirDatos()) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  FijaPreguntasGestor(DelPerfil());
  int perfiles = 0;
  int estados = 0;
  int acciones = 0;
  int factores = 0;
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta)) {
    if (entrada.path().extension() != ".prp") continue;
    SCOPED_TRACE(entrada.path().filename().string());
    auto cab = prueba::LeeCabeceraFichero(entrada.path().string());
    ASSERT_TRUE(cab);
    ++perfiles;
    // The entries left from the profile before point into trees that went with its cab.
    g_estados.clear();
    g_acciones.clear();
    std::vector<ELEM_AGR> elems;
    prueba::RecorreArbol(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, elems);
    prueba::RecorreArbol(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, elems);
    for (const auto& e : elems) {
      // The pointer p is untyped, so tipo decides the cast. An acronym that appears twice keeps
      // its last element.
      if (e.tipo == D_ESTADO_PRC) g_estados[static_cast<ESTADO_PRC*>(e.p)->acro] = static_cast<ESTADO_PRC*>(e.p);
      if (e.tipo == D_ACCION_PRC) g_acciones[static_cast<ACCION_PRC*>(e.p)->acro] = static_cast<ACCION_PRC*>(e.p);
    }
    LOGICAL_DEVICE* ld = CreaLD();
    // Twelve groups have levels 0 to 11, enough parents for leaves of levels 1 to 12.
    Cadena<GRUPO_ESTADO> cadena_est(12);
    Cadena<GRUPO_ACCIONES> cadena_acc(12);
    for (const auto& [acro, prc] : g_estados) {
      SCOPED_TRACE(acro);
      // The level passed is the one NivelEstado will answer and the parent sits one level above,
      // so the builder's level checks have nothing to report.
      NODO_ESTADO* e = ConstruyeEstado(acro.c_str(), prc->nivel, ld, nullptr, cadena_est.Padre(prc->nivel));
      ASSERT_NE(e, nullptr);
      ++estados;
      EXPECT_EQ(e->tipo_est, prc->tipo_est);
      EXPECT_STREQ(e->texto, prc->texto);
      ASSERT_NE(e->inf_adic.p, nullptr);
      const INF_ADIC_ESTADO_PRC& p = prc->inf_adic;
      // tipo_est says which pointer of inf_adic to read on both sides. Factors are compared
      // exactly, with no tolerance.
      switch (prc->tipo_est) {
        case EFLOAT:
        case EFLOAT_ANG360:
          EXPECT_EQ(e->inf_adic.p_adic_EFloat->factor, p.p_adic_EFloatPrc->factor);
          EXPECT_EQ(e->inf_adic.p_adic_EFloat->num_decs, p.p_adic_EFloatPrc->num_decs);
          ++factores;
          break;
        case EENTERO:
          EXPECT_EQ(e->inf_adic.p_adic_EEntero->factor, p.p_adic_EEnteroPrc->factor);
          EXPECT_EQ(e->inf_adic.p_adic_EEntero->num_decs, p.p_adic_EEnteroPrc->num_decs);
          ++factores;
          break;
        case EFLOAT_FAC_RTS:
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFac->factor, p.p_adic_EFloatFacPrc->factor);
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFac->num_ajs_fac, p.p_adic_EFloatFacPrc->num_facs);
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFac->num_ajs_fac_div, p.p_adic_EFloatFacPrc->num_divs);
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFac->num_decs, p.p_adic_EFloatFacPrc->num_decs);
          break;
        case EFLOAT_FAC_ENUM:
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFacEnum->factor, p.p_adic_EFloatFacEnumPrc->factor);
          EXPECT_EQ(e->inf_adic.p_adic_EFloatFacEnum->num_decs, p.p_adic_EFloatFacEnumPrc->num_decs);
          break;
        case EENTERO_ENUM_TEXTO:
          EXPECT_EQ(e->inf_adic.p_adic_EEnteroEnumTexto->num_ops, p.p_adic_EEnteroEnumTextoPrc->num_textos);
          break;
        default:
          break;
      }
      LiberaInfoAdicEstado(e);
    }
    for (const auto& [acro, prc] : g_acciones) {
      SCOPED_TRACE(acro);
      NODO_ACCION* a = ConstruyeAccion(acro.c_str(), prc->nivel, ld, nullptr, cadena_acc.Padre(prc->nivel));
      ASSERT_NE(a, nullptr);
      ++acciones;
      EXPECT_EQ(a->tipo_acc, prc->tipo_acc);
      ASSERT_NE(a->inf_adic.p, nullptr);
      // With no command table in ld the model makes a logic command's text from its acronym, so
      // the number of commands is compared instead.
      if (a->tipo_acc == A_MANDO_LOGICO) {
        EXPECT_EQ(a->inf_adic.p_adic_AMandoLogico->num_mandos, prc->inf_adic.p_adic_AMandoLogicoPrc->num_mandos);
      } else {
        EXPECT_STREQ(DameTextoAccion(a), DameTextoAccionPrc(prc));
      }
      // Building an active-table action stores it in ld. Left there it would point to a released
      // node, and the next such action would be reported as a second one, failing the check on
      // TextosCajas() below.
      if (ld->p_acc_tabla_activa == a) ld->p_acc_tabla_activa = nullptr;
      LiberaInfoAdicAccion(a);
    }
    LiberaLD(ld);
    // The boxes are not cleared between profiles, so a report also fails the profiles read after
    // it; the first failure names the right one.
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
  // Lower bounds, so that a folder with no profiles or trees read as empty cannot pass by checking
  // nothing.
  EXPECT_GE(perfiles, 7);
  EXPECT_GT(estados, 100);
  EXPECT_GT(acciones, 10);
  EXPECT_GT(factores, 10);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
