/*
 * Puts badly formed lines into an otherwise correct profile and checks what loading makes of them.
 * LeeTabla reads the cases from a text table, PerfilDelCaso builds the profile around one of them,
 * and the loaded header is then inspected through ElementosDelGrupo. The outcome named in the
 * table decides whether the profile must be refused, loaded whole or loaded without the bad
 * element, and whether messages must appear.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

// One case of the table of bad profile lines (data/pruebas).
struct Caso {
  std::string nombre;
  // Picks the place to replace: nombre, estado, ajustes or acciones. Another word matches no place
  // and leaves the profile as it is.
  std::string arbol;
  std::vector<std::string> lineas;
  std::string resultado;
  // Each text must appear in at least one message box; other boxes may be there as well.
  std::vector<std::string> avisos;
};

// Each useful line is "key: value", and "caso" opens a new case that the following keys fill in.
// Lines without ": ", unknown keys and keys before the first "caso" are skipped.
std::vector<Caso> LeeTabla() {
  const std::string texto = prueba::LeeFichero(prueba::DirDatos() + "/pruebas/lineas_perfil_erroneas.txt");
  std::vector<Caso> casos;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fin = texto.find('\n', inicio);
    // The last line may lack its line feed; the start then moves past the end of the text and the
    // loop finishes.
    if (fin == std::string::npos) fin = texto.size();
    const std::string linea = texto.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (linea.empty() || linea[0] == '#') continue;
    // Splits at the first ": ", so a value may itself contain that pair. The value is kept as it
    // stands, with its blanks.
    const std::size_t dos_puntos = linea.find(": ");
    if (dos_puntos == std::string::npos) continue;
    const std::string clave = linea.substr(0, dos_puntos);
    const std::string valor = linea.substr(dos_puntos + 2);
    if (clave == "caso") {
      casos.push_back({valor, "", {}, "", {}});
    } else if (casos.empty()) {
      continue;
    } else if (clave == "arbol") {
      casos.back().arbol = valor;
    } else if (clave == "linea") {
      // The key may be repeated, which puts several lines in the place of one.
      casos.back().lineas.push_back(valor);
    } else if (clave == "resultado") {
      casos.back().resultado = valor;
    } else if (clave == "aviso") {
      casos.back().avisos.push_back(valor);
    }
  }
  return casos;
}

// The profile around a case: each tree holds a group of three elements whose
// middle one the case may replace.
std::string PerfilDelCaso(const Caso& caso) {
  // Gives the normal line unless this is the place the case names; then the lines of the case go
  // in instead. The group above still declares three elements, however many lines are put in.
  auto sustituye = [&](const char* arbol, std::string normal) {
    if (caso.arbol != arbol) return normal + "\n";
    std::string lineas;
    for (const auto& l : caso.lineas) lineas += "    " + l + "\n";
    return lineas;
  };
  return "# perfil de prueba\n"
         "[{61850.1]\n" +
         sustituye("nombre", "PRUEBA,2,PRUEBA0001020304") +
         "GRUPOESTADO,EST,Estado,0,1\n"
         "  GRUPOESTADO,EST\\G,Grupo,0,3\n"
         "    ESTADO,E_ANTES,Antes,,0,52\n" +
         sustituye("estado", "    ESTADO,E_MEDIO,Medio,,0,52") +
         "    ESTADO,E_DESPUES,Después,,0,52\n"
         "GRUPOAJUSTES,AJS,Ajustes,1\n"
         "  GRUPOAJUSTES,AJS\\G,Grupo,3\n"
         "    AJUSTE,A_ANTES,Antes,,0,0,No,Sí,0\n" +
         sustituye("ajustes", "    AJUSTE,A_MEDIO,Medio,,0,0,No,Sí,0") +
         "    AJUSTE,A_DESPUES,Después,,0,0,No,Sí,0\n"
         "GRUPOACCIONES,ACC,Acciones,0,1\n"
         "  GRUPOACCIONES,ACC\\G,Grupo,0,3\n"
         "    ACCION,C_ANTES,73,ECO,Antes,,0\n" +
         sustituye("acciones", "    ACCION,C_MEDIO,73,ECO,Medio,,0") +
         "    ACCION,C_DESPUES,73,ECO,Después,,0\n"
         "CONSUCESOS,Sucesos\n"
         "SINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\nSINOSCILOS\nSINCONFIGURACION\n"
         "SINCURVADEUSUARIO\n"
         "[}61850]\n";
}

// Elements of the case's group, by acronym; empty when the tree is not one of
// the three.
std::vector<std::string> ElementosDelGrupo(const CAB_61850* cab, const std::string& arbol) {
  std::vector<std::string> acros;
  auto anota = [&](const ELEM_AGR& e) {
    // The element holds an untyped pointer, so the cast must agree with its type tag. An
    // unexpected type is noted as "?" to keep the count of elements right.
    switch (e.tipo) {
      case D_AJUSTE_PRC: acros.push_back(static_cast<AJUSTE_PRC*>(e.p)->acro_aju); break;
      case D_GRUPO_AJUSTES_PRC: acros.push_back(static_cast<GRUPO_AJUSTES_PRC*>(e.p)->acro); break;
      case D_ESTADO_PRC: acros.push_back(static_cast<ESTADO_PRC*>(e.p)->acro); break;
      case D_GRUPO_ESTADO_PRC: acros.push_back(static_cast<GRUPO_ESTADO_PRC*>(e.p)->acro); break;
      case D_ACCION_PRC: acros.push_back(static_cast<ACCION_PRC*>(e.p)->acro); break;
      case D_GRUPO_ACCIONES_PRC: acros.push_back(static_cast<GRUPO_ACCIONES_PRC*>(e.p)->acro); break;
      default: acros.push_back("?"); break;
    }
  };
  // The group under test is the first element of the root and has the same type as the root, hence
  // the cast to the type of the argument. The root must have that element, which the profile text
  // provides.
  auto recorre = [&](auto* raiz) {
    auto* g = static_cast<decltype(raiz)>(raiz->p_elems[0].p);
    for (int32_t i = 0; i < g->num_elems; ++i) anota(g->p_elems[i]);
  };
  if (arbol == "ajustes") recorre(cab->p_raiz_ajustes);
  if (arbol == "estado") recorre(cab->p_raiz_estado);
  if (arbol == "acciones") recorre(cab->p_raiz_acciones);
  return acros;
}

class LineasErroneas : public prueba::PruebaConEntorno {};

TEST_F(LineasErroneas, TemplateProfileLoadsWithoutReports) {
  // "ninguno" matches no place, so this loads the plain template. If it gave messages of its own,
  // the outcomes of the bad lines would mean nothing.
  Caso normal{"ninguno", "ninguno", {}, "", {}};
  auto cab = prueba::LeeCabeceraTexto(PerfilDelCaso(normal));
  ASSERT_TRUE(cab);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(ElementosDelGrupo(cab.get(), "ajustes"), (std::vector<std::string>{"A_ANTES", "A_MEDIO", "A_DESPUES"}));
}

TEST_F(LineasErroneas, EveryBadLineGetsItsOutcome) {
  const auto casos = LeeTabla();
  // A missing or shortened table would otherwise pass, as the loop would have little or nothing to
  // check.
  ASSERT_GE(casos.size(), 40u);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    ASSERT_FALSE(caso.lineas.empty());
    host().Clear();
    auto cab = prueba::LeeCabeceraTexto(PerfilDelCaso(caso));
    const auto cajas = TextosCajas();
    for (const auto& aviso : caso.avisos) {
      EXPECT_TRUE(prueba::AlgunaContiene(cajas, aviso)) << aviso << " | " << testing::PrintToString(cajas);
    }
    if (caso.resultado == "rechazada") {
      EXPECT_FALSE(cab);
      EXPECT_FALSE(cajas.empty());
    } else if (caso.resultado == "rechazada_sin_aviso") {
      EXPECT_FALSE(cab);
      EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
    } else if (caso.resultado == "aceptada" || caso.resultado == "aceptada_con_aviso") {
      ASSERT_TRUE(cab);
      // Covers both accepted outcomes: no box for "aceptada", at least one for
      // "aceptada_con_aviso".
      EXPECT_EQ(cajas.empty(), caso.resultado == "aceptada") << testing::PrintToString(cajas);
      // The name line belongs to no tree, so there is no group to count for it.
      if (caso.arbol != "nombre") {
        EXPECT_EQ(ElementosDelGrupo(cab.get(), caso.arbol).size(), 3u);
      }
    } else if (caso.resultado == "descartada") {
      ASSERT_TRUE(cab);
      EXPECT_FALSE(cajas.empty());
      const auto elems = ElementosDelGrupo(cab.get(), caso.arbol);
      ASSERT_EQ(elems.size(), 2u);
      // Drops the first letter, which differs by tree: A_ANTES, E_ANTES and C_ANTES all become
      // _ANTES. The neighbours of the dropped element must remain, in order.
      EXPECT_EQ(elems[0].substr(1), "_ANTES");
      EXPECT_EQ(elems[1].substr(1), "_DESPUES");
    } else {
      // A misspelt outcome in the table fails here instead of passing unchecked.
      ADD_FAILURE() << "resultado desconocido: " << caso.resultado;
    }
  }
}

}  // namespace
