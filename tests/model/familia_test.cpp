// The device family read from the model code, and the pruning of modular
// devices by their card positions: on a device built from the XUM sample
// profile (simulated, and live with the card table of its session entry) and
// on small hand-made trees. Every removed node is freed while the pruning
// goes on, so the sanitizers see any later touch of one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "model/estados_acciones.h"
#include "model/familia.h"
#include "model/lista_elementos.h"
#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// ---- family ------------------------------------------------------------------

TEST(FamiliaEquipo, ModelCodesGiveTheKindAndFamilyOfTheFirstMatchingRow) {
  struct Caso {
    const char* nombre;
    int32_t tipo;
    const char* familia;
  };
  const Caso casos[] = {
      // The sample devices.
      {"001-PDVF1000", TIPO_SEF, "SEF"},
      {"001-WUD21000", TIPO_HAZ, "WUD"},
      {"002-AKVE3000", TIPO_KVE, "KVE"},
      {"003-RQMA4000", TIPO_XUM, "QMA"},
      {"004-PUQ50000", TIPO_PUQ, "PUQ"},
      // One code per row.
      {"001-GOP1", TIPO_HAZ, "GOP"},
      {"001-AGOP", TIPO_HAZ, "GOP"},
      {"001-AAGOP", TIPO_HAZ, "GOP"},
      {"001-ABK0", TIPO_HAZ, "YEK"},
      {"001-ABCZ", TIPO_HAZ, "HAZ"},
      {"001-ABCB", TIPO_HAZ, "NUB"},
      {"001-5712", TIPO_HAZ, "57"},
      {"001-ABCF", TIPO_SEF, "SEF"},
      {"001-XBOJ", TIPO_SEF, "BOJ"},
      {"001-XCUV", TIPO_SEF, "CUV"},
      {"001-XMIP", TIPO_SEF, "MIP"},
      {"001-LAX1", TIPO_HAZ, "LAX"},
      {"001-VOR1", TIPO_HAZ, "VOR"},
      // A code matching several rows takes the first.
      {"001-PQMAZ", TIPO_XUM, "QMA"},
      {"001-PUQF", TIPO_PUQ, "PUQ"},
      {"001-GOPF", TIPO_HAZ, "GOP"},
      {"001-57KF", TIPO_HAZ, "YEK"},
      {"001-57AF", TIPO_HAZ, "57"},
      {"001-57AZ", TIPO_HAZ, "HAZ"},
      // Texts at another position do not match.
      {"001-QMA4", -1, "x_x"},
      {"001-AAAGOP", -1, "x_x"},
      {"001-AWUD", -1, "x_x"},
      {"001-ABCD", -1, "x_x"},
      // A code too short for a row's position falls through to later rows.
      {"001-57", TIPO_HAZ, "57"},
      {"001-LAX", TIPO_HAZ, "LAX"},
      {"001-AQM", -1, "x_x"},
      {"001-AB", -1, "x_x"},
      // No model code at all.
      {"001-", -1, "x_x"},
      {"001", -1, "x_x"},
      {"", -1, "x_x"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    char familia[8] = "previo";
    EXPECT_EQ(DameTipoEquipo(c.nombre, familia, sizeof familia), c.tipo);
    EXPECT_STREQ(familia, c.familia);
  }
  char familia[8] = "previo";
  EXPECT_EQ(DameTipoEquipo(nullptr, familia, sizeof familia), -1);
  EXPECT_STREQ(familia, "x_x");
  EXPECT_EQ(DameTipoEquipo("001-RQMA4000", nullptr, 0), TIPO_XUM);
  char corto[3];
  EXPECT_EQ(DameTipoEquipo("001-PUQ50000", corto, sizeof corto), TIPO_PUQ);
  EXPECT_STREQ(corto, "PU");  // cut to the room given
}

// ---- a device built from the XUM sample profile ------------------------------

std::map<std::string, const AJUSTE_PRC*> g_ajustes;
std::map<std::string, const ESTADO_PRC*> g_estados;

// What the session manager was told: "acronym size key".
std::vector<std::string> g_avisos;

const AJUSTE_PRC* A(const char* acro) {
  return g_ajustes.at(acro);
}
const ESTADO_PRC* E(const char* acro) {
  return g_estados.at(acro);
}
void Pon(char* t, std::size_t n, const char* s) {
  std::snprintf(t, n, "%s", s);
}
uint8_t* Copia(const std::vector<uint8_t>& b, int32_t* tam) {
  *tam = static_cast<int32_t>(b.size());
  auto* p = static_cast<uint8_t*>(std::malloc(b.size() + 1));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return p;
}

PREGUNTAS_GESTOR DelPerfil() {
  PREGUNTAS_GESTOR g;
  g.NivelAjuste = [](const char* a, const char*, SESION_INT*) { return A(a)->nivel; };
  g.TextoAjuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) { Pon(t, n, A(a)->texto); };
  g.Texto2Ajuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    Pon(t, n, A(a)->texto_unids);
  };
  g.AjusteTieneTablas = [](const char* a, const char*, SESION_INT*) { return A(a)->tiene_tablas != 0; };
  g.AtributoAjuste = [](const char* a, const char*, SESION_INT*) { return A(a)->tipo_aj; };
  g.AdicAjuste = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    std::vector<uint8_t> b;
    ConvierteInfoAdicAjustePrc(b, A(a));
    return Copia(b, tam);
  };
  g.FijaAjusteInfo = [](const char* a, int32_t tam, const char* clave, SESION_INT*) {
    g_avisos.push_back(std::string(a) + " " + std::to_string(tam) + " " + clave);
  };
  g.NivelEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->nivel; };
  g.TextoEstado = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) { Pon(t, n, E(a)->texto); };
  g.AtributoEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->atributo; };
  g.TipoEstado = [](const char* a, const char*, SESION_INT*) { return E(a)->tipo_est; };
  g.AdicEstado = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    std::vector<uint8_t> b;
    ConvierteInfoAdicEstadoPrc(b, E(a));
    return Copia(b, tam);
  };
  return g;
}

// The model's copy of a profile group, built as the device builder builds
// it: groups by depth from the root at level 0, leaves by their builders.
GRUPO_AJUSTES* CopiaGrupo(const GRUPO_AJUSTES_PRC* prc, GRUPO_AJUSTES* padre, LOGICAL_DEVICE* ld) {
  GRUPO_AJUSTES* g = prueba::GrupoAju(ld, padre, prc->acro);
  for (int32_t i = 0; i < prc->num_elems; ++i) {
    const ELEM_AGR& e = prc->p_elems[i];
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      CopiaGrupo(static_cast<const GRUPO_AJUSTES_PRC*>(e.p), g, ld);
      continue;
    }
    const auto* a = static_cast<const AJUSTE_PRC*>(e.p);
    g_ajustes[a->acro_aju] = a;
    NODO_AJUSTE* n = ConstruyeAjuste(a->acro_aju, g->nivel + 1, g->num_elems_agr_aju, ld, nullptr, g);
    AnadeHijoAgr(&g->hijos, &g->num_elems_agr_aju, D_AJUSTE, n);
  }
  return g;
}

GRUPO_ESTADO* CopiaGrupo(const GRUPO_ESTADO_PRC* prc, GRUPO_ESTADO* padre, LOGICAL_DEVICE* ld) {
  GRUPO_ESTADO* g = prueba::GrupoEst(ld, padre, prc->acro);
  for (int32_t i = 0; i < prc->num_elems; ++i) {
    const ELEM_AGR& e = prc->p_elems[i];
    if (e.tipo == D_GRUPO_ESTADO_PRC) {
      CopiaGrupo(static_cast<const GRUPO_ESTADO_PRC*>(e.p), g, ld);
      continue;
    }
    const auto* est = static_cast<const ESTADO_PRC*>(e.p);
    g_estados[est->acro] = est;
    NODO_ESTADO* n = ConstruyeEstado(est->acro, g->nivel + 1, ld, nullptr, g);
    AnadeHijoAgr(&g->hijos, &g->num_elems_agr_est, D_ESTADO, n);
  }
  return g;
}

// The state of one element after the pruning.
enum class Queda { Nada, Descartado, Entero };

class PodaMuestra : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    g_avisos.clear();
    FijaPreguntasGestor(DelPerfil());
    cab_ = prueba::LeeCabeceraFichero(prueba::DirDatos() +
                                       "/programdata/Vantor/Setara-DataBase/PerfilesProcome/RQMA4000.prp");
    ASSERT_TRUE(cab_);
    ld = CreaLD();
    std::snprintf(ld->nombre, sizeof ld->nombre, "%s", "001-RQMA4000");
    std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%s", "001.RQMA4000");
    ld->tipo_equipo = DameTipoEquipo(ld->nombre, familia_, sizeof familia_);
    ld->n_tablas = 1;
    ld->p_grp_est = CopiaGrupo(cab_->p_raiz_estado, nullptr, ld);
    ld->p_grp_ajs = CopiaGrupo(cab_->p_raiz_ajustes, nullptr, ld);
    IniciaListaAgrEst(ld->p_grp_est);
    IniciaListaAgrAju(ld->p_grp_ajs);

    std::snprintf(equipo_.nombre, sizeof equipo_.nombre, "%s", ld->clave_LD);
    ses_int_.p_equipos = &equipos_;
    ses_ext_.p_ses_int = &ses_int_;
    ld->p_ses = &ses_ext_;
  }
  void TearDown() override {
    LiberaLD(ld);
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    g_ajustes.clear();
    g_estados.clear();
    PruebaConEntorno::TearDown();
  }

  // Where the element is after the pruning, found through the root lists.
  Queda Estado(const std::string& acro) const {
    int32_t tipo = -1;
    void* p = BuscaElemAgrEst(acro.c_str(), ld->p_grp_est, &tipo);
    if (p == nullptr) return Queda::Nada;
    const bool descartado = tipo == D_ESTADO ? static_cast<NODO_ESTADO*>(p)->descartado
                                             : static_cast<GRUPO_ESTADO*>(p)->descartado;
    return descartado ? Queda::Descartado : Queda::Entero;
  }
  Queda Ajuste(const std::string& acro) const {
    int32_t tipo = -1;
    return BuscaElemAgrAju(acro.c_str(), ld->p_grp_ajs, &tipo) != nullptr ? Queda::Entero : Queda::Nada;
  }
  NODO_AJUSTE* Nodo(const std::string& acro) const {
    int32_t tipo = -1;
    void* p = BuscaElemAgrAju(acro.c_str(), ld->p_grp_ajs, &tipo);
    return p != nullptr && tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
  }

  // The status elements of position p: "E" inputs and "S" outputs 1 to 16,
  // each as one letter (n absent, d discarded, k kept), then the group's.
  std::string Posicion(int p) const {
    auto letra = [](Queda q) { return q == Queda::Nada ? 'n' : q == Queda::Descartado ? 'd' : 'k'; };
    char acro[64];
    std::string s = "E ";
    for (int i = 1; i <= 16; ++i) {
      std::snprintf(acro, sizeof acro, "EntradaDigitalFisica%03dPos%02d", i, p);
      s += letra(Estado(acro));
    }
    s += " S ";
    for (int i = 1; i <= 16; ++i) {
      std::snprintf(acro, sizeof acro, "SalidaDigitalFisica%03dPos%02d", i, p);
      s += letra(Estado(acro));
    }
    std::snprintf(acro, sizeof acro, "EST\\POSIC%02d", p);
    return s + " G " + letra(Estado(acro));
  }

  // Each root list holds exactly the nodes of its tree.
  void ListasAlDia() const {
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    int32_t en_lista = 0;
    for (int32_t i = 0; i < ld->p_grp_ajs->lista.num_elems; ++i) {
      if (ld->p_grp_ajs->lista.p_elems[i].tipo == D_AJUSTE) ++en_lista;
    }
    EXPECT_EQ(en_lista, static_cast<int32_t>(ajustes.size()));
    std::vector<NODO_ESTADO*> estados;
    RecogeEstadosGrupo(ld->p_grp_est, estados);
    en_lista = 0;
    for (int32_t i = 0; i < ld->p_grp_est->lista.num_elems; ++i) {
      if (ld->p_grp_est->lista.p_elems[i].tipo == D_ESTADO) ++en_lista;
    }
    EXPECT_EQ(en_lista, static_cast<int32_t>(estados.size()));
  }

  CabeceraPerfil cab_;
  char familia_[8] = {};
  LOGICAL_DEVICE* ld = nullptr;
  PAR_EQ equipo_;
  LISTA_PAR_EQ equipos_{&equipo_};
  SESION_INT ses_int_;
  SESION_EXT ses_ext_{};
};

TEST_F(PodaMuestra, TheSampleIsAnXumDeviceWithThreeCardPositions) {
  EXPECT_EQ(ld->tipo_equipo, TIPO_XUM);
  EXPECT_STREQ(familia_, "QMA");
  EXPECT_EQ(CuentaPosiciones(ld), 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(Posicion(p), "E kkkkkkkkkkkkkkkk S kkkkkkkkkkkkkkkk G k") << p;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Position 1 is absent, 2 keeps one board, 3 both: the pattern repeats every
// three positions in a simulation whatever the card table says.
TEST_F(PodaMuestra, ASimulationShowsThePatternOfEachOfThreePositions) {
  ses_int_.tipo = SES_SIMULACION;
  for (POS_INF_MATRICULA& pos : ld->pos_inf_matricula) pos = {'X', 2};
  ActivaTraza(true, "traza.txt");
  DescartaSegunMatricula(ld);

  // 1: everything discarded, output 7 and the logic settings removed.
  EXPECT_EQ(Posicion(1), "E dddddddddddddddd S ddddddnddddddddd G d");
  // 2: the second board (numbers 8 to 15) discarded and output 7 removed.
  EXPECT_EQ(Posicion(2), "E kkkkkkkddddddddk S kkkkkknddddddddk G k");
  // 3: both boards, output 14 removed.
  EXPECT_EQ(Posicion(3), "E kkkkkkkkkkkkkkkk S kkkkkkkkkkkkknkk G k");

  struct Caso {
    const char* acro;
    Queda queda;
  };
  const Caso ajustes[] = {
      {"AJS\\POSICS\\POSIC01", Queda::Entero},
      {"IAJSPOS01PROTFITIPOREDIS", Queda::Entero},
      {"AJS\\POSICS\\POSIC01\\EDSSDSLEDS", Queda::Nada},
      {"IAJSPOS01EDS", Queda::Nada},
      {"IAJSPOS01SDSLEDS", Queda::Nada},
      {"IAJSPOS02PROTFITIPOREDIS", Queda::Entero},
      {"AJS\\POSICS\\POSIC02\\EDSSDSLEDS", Queda::Entero},
      {"IAJSPOS02EDS", Queda::Entero},
      {"IAJSPOS02SDSLEDS", Queda::Entero},
      {"AJS\\POSICS\\POSIC03", Queda::Entero},
      {"IAJSPOS03PROTFITIPOREDIS", Queda::Nada},
      {"AJS\\POSICS\\POSIC03\\EDSSDSLEDS", Queda::Nada},
      {"IAJSPOS03EDS", Queda::Nada},
      {"IAJSPOS03SDSLEDS", Queda::Nada},
      {"RT_INTENSIDAD", Queda::Entero},
  };
  for (const Caso& c : ajustes) EXPECT_EQ(Ajuste(c.acro), c.queda) << c.acro;

  // The half-fitted position counts one card of 8 inputs; its sample outputs
  // (physical numbers 8 and 8) all stay, and their size goes to the session
  // manager: 2 outputs and 1 LED.
  const NODO_AJUSTE* eds = Nodo("IAJSPOS02EDS");
  ASSERT_NE(eds, nullptr);
  EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_tarjetas, 1);
  EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_EDs_fis, 8);
  const NODO_AJUSTE* sds = Nodo("IAJSPOS02SDSLEDS");
  ASSERT_NE(sds, nullptr);
  EXPECT_EQ(sds->inf_adic.p_adic_SdsLeds->num_Sds_fis, 2);
  EXPECT_EQ(g_avisos, std::vector<std::string>{"IAJSPOS02SDSLEDS 52 001.RQMA4000"});

  EXPECT_EQ(CuentaPosiciones(ld), 3);
  ListasAlDia();
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // The size is told inside the partial pruning of position 2; positions
  // 5, 8, ... 32 have nothing to prune.
  EXPECT_NE(traza.find("Entra en DescartaSegunMatricula()\r\n"
                       "Entra en DescartaRamaParcialmenteSiProcede()\r\n"
                       "Entra en CambiaTamanioAjuste()\r\n"
                       "Sale de CambiaTamanioAjuste()\r\n"
                       "Sale de DescartaRamaParcialmenteSiProcede()\r\n"),
            std::string::npos)
      << traza;
  int parciales = 0;
  for (auto i = traza.find("Entra en DescartaRamaParcialmenteSiProcede()"); i != std::string::npos;
       i = traza.find("Entra en DescartaRamaParcialmenteSiProcede()", i + 1)) {
    ++parciales;
  }
  EXPECT_EQ(parciales, 11);
  EXPECT_NE(traza.find("Sale de DescartaRamaParcialmenteSiProcede()\r\nSale de DescartaSegunMatricula()\r\n"),
            std::string::npos);
}

// A live device takes its card table from its session entry.
TEST_F(PodaMuestra, ALiveDeviceIsPrunedByTheCardTableOfItsEntry) {
  ses_int_.tipo = SES_PROCOME30;
  equipo_.pos_inf_matricula[0] = {'X', 1};
  equipo_.pos_inf_matricula[1] = {'V', 2};
  equipo_.pos_inf_matricula[2] = {0, 0};
  for (int i = 3; i < NUM_POS_MATRICULA; ++i) equipo_.pos_inf_matricula[i] = {'I', 0};
  ActivaTraza(true, "traza.txt");
  CogeMatricula(ld);
  for (int i = 0; i < NUM_POS_MATRICULA; ++i) {
    EXPECT_EQ(ld->pos_inf_matricula[i].E_S_L, equipo_.pos_inf_matricula[i].E_S_L) << i;
    EXPECT_EQ(ld->pos_inf_matricula[i].num_tarjetas, equipo_.pos_inf_matricula[i].num_tarjetas) << i;
  }
  DescartaSegunMatricula(ld);

  // 1: one board, then the 'X' removals: the logic settings whose size was
  // told go too.
  EXPECT_EQ(Posicion(1), "E kkkkkkkddddddddk S kkkkkkkddddddndk G k");
  EXPECT_EQ(Ajuste("AJS\\POSICS\\POSIC01\\EDSSDSLEDS"), Queda::Nada);
  EXPECT_EQ(Ajuste("IAJSPOS01PROTFITIPOREDIS"), Queda::Nada);
  EXPECT_EQ(g_avisos, std::vector<std::string>{"IAJSPOS01SDSLEDS 52 001.RQMA4000"});
  // 2: both boards.
  EXPECT_EQ(Posicion(2), "E kkkkkkkkkkkkkkkk S kkkkkknkkkkkkkkk G k");
  EXPECT_EQ(Ajuste("IAJSPOS02EDS"), Queda::Entero);
  EXPECT_EQ(Nodo("IAJSPOS02EDS")->inf_adic.p_adic_EDs->num_tarjetas, 2);
  // 3: absent.
  EXPECT_EQ(Posicion(3), "E dddddddddddddddd S ddddddnddddddddd G d");
  EXPECT_EQ(Ajuste("AJS\\POSICS\\POSIC03\\EDSSDSLEDS"), Queda::Nada);
  EXPECT_EQ(Ajuste("IAJSPOS03PROTFITIPOREDIS"), Queda::Entero);

  ListasAlDia();
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("Entra en CogeMatricula()\r\nSale de CogeMatricula()\r\n"), std::string::npos) << traza;
}

TEST_F(PodaMuestra, APositionWithoutItsStatusGroupIsNotPrunedInPart) {
  ASSERT_EQ(DescartaElementoEstado("EST\\POSIC02", ld), D_GRUPO_ESTADO);
  DescartaRamaParcialmenteSiProcede(ld, 1);
  const NODO_AJUSTE* eds = Nodo("IAJSPOS02EDS");
  ASSERT_NE(eds, nullptr);
  EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_tarjetas, 2);
  EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_EDs_fis, 16);
  EXPECT_TRUE(g_avisos.empty());
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(PodaMuestra, AnAbsentPositionCanLoseItsSettingsAlone) {
  DescartaPosicion(ld, 0, true);
  EXPECT_EQ(Posicion(1), "E kkkkkkkkkkkkkkkk S kkkkkkkkkkkkkkkk G k");
  EXPECT_EQ(Ajuste("AJS\\POSICS\\POSIC01\\EDSSDSLEDS"), Queda::Nada);
  DescartaPosicion(ld, 1, false);
  EXPECT_EQ(Posicion(2), "E dddddddddddddddd S dddddddddddddddd G d");
  EXPECT_EQ(Ajuste("AJS\\POSICS\\POSIC02\\EDSSDSLEDS"), Queda::Nada);
  // A position pruned twice finds nothing more to remove.
  DescartaPosicion(ld, 1, false);
  ListasAlDia();
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The positions are counted up to the first missing one.
  ASSERT_EQ(DescartaElementoAjustes("AJS\\POSICS\\POSIC02", ld), D_GRUPO_AJUSTES);
  EXPECT_EQ(CuentaPosiciones(ld), 1);
}

// Card counts and letters outside the table are reported; the other positions
// are pruned all the same.
TEST_F(PodaMuestra, UnexpectedCardCountsAndLettersAreReported) {
  ses_int_.tipo = SES_PROCOME30;
  for (POS_INF_MATRICULA& pos : ld->pos_inf_matricula) pos = {'I', 2};
  ld->pos_inf_matricula[0] = {'Q', 2};
  ld->pos_inf_matricula[1] = {'I', 3};
  ld->pos_inf_matricula[2] = {'I', 0};
  DescartaSegunMatricula(ld);
  ASSERT_EQ(TextosCajas().size(), 2u) << testing::PrintToString(TextosCajas());
  for (const std::string& t : TextosCajas()) EXPECT_NE(t.find("Aserción fallida: FALSE"), std::string::npos) << t;
  EXPECT_EQ(Posicion(1), "E kkkkkkkkkkkkkkkk S kkkkkkkkkkkkkkkk G k");
  EXPECT_EQ(Posicion(2), "E kkkkkkkkkkkkkkkk S kkkkkknkkkkkkkkk G k");
  EXPECT_EQ(Posicion(3), "E dddddddddddddddd S ddddddnddddddddd G d");
}

TEST_F(PodaMuestra, ADeviceWithoutItsEntryKeepsItsCardTable) {
  std::snprintf(equipo_.nombre, sizeof equipo_.nombre, "%s", "002.OTRO");
  equipo_.pos_inf_matricula[0] = {'X', 1};
  ld->pos_inf_matricula[0] = {'V', 2};
  CogeMatricula(ld);
  EXPECT_EQ(ld->pos_inf_matricula[0].E_S_L, 'V');
  EXPECT_EQ(ld->pos_inf_matricula[0].num_tarjetas, 2);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_par_eq != NULL"), std::string::npos);
}

// ---- the second board of a hand-made position --------------------------------

// AJS\POSICS\POSIC01\EDSSDSLEDS with IAJSPOS01EDS (cards of 8 and 6 inputs)
// and IAJSPOS01SDSLEDS; EST\POSIC01 with one input and one output.
class SegundaPlaca : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    g_avisos.clear();
    PREGUNTAS_GESTOR g;
    g.FijaAjusteInfo = [](const char* a, int32_t tam, const char* clave, SESION_INT*) {
      g_avisos.push_back(std::string(a) + " " + std::to_string(tam) + " " + clave);
    };
    FijaPreguntasGestor(g);
    Construye();
  }
  void TearDown() override {
    LiberaLD(ld);
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    PruebaConEntorno::TearDown();
  }

  void Construye() {
    ld = CreaLD();
    std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%s", "005.RQMA4000");
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    GRUPO_AJUSTES* posics = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\POSICS");
    GRUPO_AJUSTES* posic = prueba::GrupoAju(ld, posics, "AJS\\POSICS\\POSIC01");
    GRUPO_AJUSTES* logica = prueba::GrupoAju(ld, posic, "AJS\\POSICS\\POSIC01\\EDSSDSLEDS");
    eds = prueba::Ajuste(ld, logica, "IAJSPOS01EDS", DEDS, false);
    eds->inf_adic.p_adic_EDs = NuevoRegistro<ADIC_EDS>();
    eds->inf_adic.p_adic_EDs->num_tarjetas = 2;
    eds->inf_adic.p_adic_EDs->num_EDs_tarjeta[0] = 8;
    eds->inf_adic.p_adic_EDs->num_EDs_tarjeta[1] = 6;
    eds->inf_adic.p_adic_EDs->num_EDs_fis = 14;
    sds = prueba::Ajuste(ld, logica, "IAJSPOS01SDSLEDS", DSDSLEDS, false);
    sds->inf_adic.p_adic_SdsLeds = NuevoRegistro<ADIC_SDSLEDS>();
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    GRUPO_ESTADO* g_pos = prueba::GrupoEst(ld, ld->p_grp_est, "EST\\POSIC01");
    prueba::EstadoFloat(ld, g_pos, "EntradaDigitalFisica009Pos01");
    prueba::EstadoFloat(ld, g_pos, "SalidaDigitalFisica001Pos01");
    IniciaListaAgrAju(ld->p_grp_ajs);
    IniciaListaAgrEst(ld->p_grp_est);
  }

 public:
  LOGICAL_DEVICE* ld = nullptr;
  NODO_AJUSTE* eds = nullptr;  // the tree keeps these: nothing here removes them
  NODO_AJUSTE* sds = nullptr;
};

// The outputs with a physical number above 8 are dropped; the size told is
// 20 bytes an output and 12 a LED.
TEST_F(SegundaPlaca, OnePrunedBoardDropsOutputsAbove8AndTellsTheNewSize) {
  struct Caso {
    std::vector<int32_t> numeros;
    int32_t leds;
    std::vector<int32_t> quedan;
    const char* aviso;
  };
  const Caso casos[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 8,
       {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}, "IAJSPOS01SDSLEDS 256 005.RQMA4000"},
      // Numbers are cleared where they stand; only the count shrinks.
      {{9, 3, 12, 8}, 2, {0, 3, 0, 8}, "IAJSPOS01SDSLEDS 64 005.RQMA4000"},
      {{8, 8}, 1, {8, 8}, "IAJSPOS01SDSLEDS 52 005.RQMA4000"},
      {{9}, 0, {0}, "IAJSPOS01SDSLEDS 0 005.RQMA4000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.aviso);
    g_avisos.clear();
    ADIC_SDSLEDS* a = sds->inf_adic.p_adic_SdsLeds;
    std::memset(a->nums_Sds_fis, 0, sizeof a->nums_Sds_fis);
    a->num_Sds_fis = static_cast<int32_t>(c.numeros.size());
    for (std::size_t i = 0; i < c.numeros.size(); ++i) a->nums_Sds_fis[i] = c.numeros[i];
    a->num_Leds_fis = c.leds;
    eds->inf_adic.p_adic_EDs->num_tarjetas = 2;
    eds->inf_adic.p_adic_EDs->num_EDs_fis = 14;
    for (int32_t i = 1; i < ld->p_grp_est->lista.num_elems; ++i) {
      const ELEM_AGR& e = ld->p_grp_est->lista.p_elems[i];
      if (e.tipo == D_ESTADO) static_cast<NODO_ESTADO*>(e.p)->descartado = false;
    }

    DescartaRamaParcialmenteSiProcede(ld, 0);
    int32_t quitadas = 0;
    for (int32_t n : c.numeros) quitadas += n > 8 ? 1 : 0;
    EXPECT_EQ(a->num_Sds_fis, static_cast<int32_t>(c.numeros.size()) - quitadas);
    EXPECT_EQ(std::vector<int32_t>(a->nums_Sds_fis, a->nums_Sds_fis + c.numeros.size()), c.quedan);
    EXPECT_EQ(g_avisos, std::vector<std::string>{c.aviso});
    EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_tarjetas, 1);
    EXPECT_EQ(eds->inf_adic.p_adic_EDs->num_EDs_fis, 8);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// What does not fit a half-fitted position is reported, and the rest of it
// is still pruned.
TEST_F(SegundaPlaca, UnexpectedSettingsAndElementsAreReported) {
  struct Caso {
    const char* nombre;
    void (*prepara)(SegundaPlaca&);
    const char* informe;
    bool salidas_podadas;
  };
  const Caso casos[] = {
      {"one card already", [](SegundaPlaca& f) { f.eds->inf_adic.p_adic_EDs->num_tarjetas = 1; },
       "p_adic_EDs->num_tarjetas == 2", true},
      {"inputs of another type", [](SegundaPlaca& f) { f.eds->tipo_aj = DEDS8KVE; }, "p_aju->tipo_aj == DEDS", true},
      {"outputs of another type", [](SegundaPlaca& f) { f.sds->tipo_aj = DSDS; }, "p_aju->tipo_aj == DSDSLEDS",
       false},
      {"an element discarded already",
       [](SegundaPlaca& f) {
         static_cast<NODO_ESTADO*>(BuscaElemAgrEst("SalidaDigitalFisica001Pos01", f.ld->p_grp_est, nullptr))
             ->descartado = true;
       },
       "p_est->descartado == false", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LiberaLD(ld);
    Construye();
    host().Clear();
    sds->inf_adic.p_adic_SdsLeds->num_Sds_fis = 2;
    sds->inf_adic.p_adic_SdsLeds->nums_Sds_fis[1] = 12;
    c.prepara(*this);
    DescartaRamaParcialmenteSiProcede(ld, 0);
    // Each record is freed by its own type.
    eds->tipo_aj = DEDS;
    sds->tipo_aj = DSDSLEDS;
    ASSERT_EQ(TextosCajas().size(), 1u) << testing::PrintToString(TextosCajas());
    EXPECT_NE(TextosCajas()[0].find(c.informe), std::string::npos) << TextosCajas()[0];
    EXPECT_EQ(sds->inf_adic.p_adic_SdsLeds->num_Sds_fis, c.salidas_podadas ? 1 : 2);
    EXPECT_TRUE(static_cast<NODO_ESTADO*>(BuscaElemAgrEst("EntradaDigitalFisica009Pos01", ld->p_grp_est, nullptr))
                    ->descartado);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
