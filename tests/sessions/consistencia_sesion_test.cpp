// The final consistency check of a device model asks the protocol profile
// through the session manager's questions as installed at start-up: the
// settings' sets in a simulated session only, the complex values' parts and
// the tabulated data in any.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "comms/sesiones.h"
#include "model/consistencia.h"
#include "model/datos_tabulados.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;

// Log of the questions put to the profile, in the order they arrive. It sits at namespace scope
// because the facade's lambdas capture nothing, and it must be cleared before each run whose order
// is compared.
std::vector<std::string> g_pedidos;

class ConsistenciaSesion : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    InstalaPreguntasGestor();
    // The entry's name has to equal the device's clave_LD, "001.X". The device's nombre, "001-X",
    // differs by one character and is the one the box prints.
    std::snprintf(equipo_.nombre, sizeof equipo_.nombre, "%s", "001.X");
    sesion_.p_equipos = &lista_;
    ses_.p_ses_int = &sesion_;
    g_pedidos.clear();
    FACHADA_PERFIL_P30 f;
    // Every setting is in set 1.
    f.ObtenTipoDatoAjuste = [](SESION_INT*, PAR_EQ* e, DESC_AJUSTE_P30* d, const char* nombre) {
      // A null entry adds " sin equipo" to the text, so the plain "tipo A" expected below also
      // proves that the device's entry was found.
      g_pedidos.push_back(std::string("tipo ") + nombre + (e != nullptr ? "" : " sin equipo"));
      d->conjunto = 1;
      return int32_t{1};
    };
    f.ObtenOffsetAjuste = [](SESION_INT*, PAR_EQ*, char* t, std::size_t tam, const char* nombre) {
      g_pedidos.push_back(std::string("offset ") + nombre);
      std::snprintf(t, tam, "%s", "Offset=1");
      return int32_t{1};
    };
    f.ExisteDatoTabulado = [](SESION_INT*, PAR_EQ*, const char* dt) {
      g_pedidos.push_back(std::string("dt ") + dt);
      return true;
    };
    f.ExisteElemDatoTabulado = [](SESION_INT*, PAR_EQ*, const char* dt, const char* elem) {
      g_pedidos.push_back(std::string("elem ") + dt + " " + elem);
      // The table exists but its element does not, which produces the FALSE box in every kind of
      // session.
      return false;
    };
    FijaFachadaPerfilP30(f);

    ld = CreaLD();
    Copia(ld->nombre, "001-X");
    Copia(ld->clave_LD, "001.X");
    ld->tipo_equipo = TIPO_KVE;
    ld->p_ses = &ses_;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    // A has tables and B has none, yet both are answered as set 1: the disagreement that
    // simulation must report.
    for (const auto& [acro, tablas] : {std::pair{"A", true}, std::pair{"B", false}}) {
      NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, acro, DBOOL, tablas);
      a->inf_adic.p = NuevoRegistro<ADIC_BOOL>();
    }
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    NODO_ESTADO* z = prueba::EstadoFloat(ld, ld->p_grp_est, "Z");
    // The helper's own additional record is released before the pointer is overwritten, or it
    // would leak. The type and the record must change together, since the type tells which record
    // the pointer holds.
    std::free(z->inf_adic.p);
    z->tipo_est = EFLOAT_ANG_RE_IM;
    auto* ri = NuevoRegistro<ADIC_EFLOATANGREIM>();
    Copia(ri->acro_re, "ZRE");
    Copia(ri->acro_im, "ZIM");
    z->inf_adic.p_adic_EFloatAngReIm = ri;
    // The lists are built once both trees are complete, so that they take in A, B and Z.
    IniciaListaAgrAju(ld->p_grp_ajs);
    IniciaListaAgrEst(ld->p_grp_est);
    Copia(elem_.acro_elem_DT, "E1");
    Copia(dt_.acro_DT, "DT1");
    dt_.num_elems = 1;
    dt_.p_elems = &elem_;
    ld->n_datos_tabulados = 1;
    ld->p_datos_tabulados = &dt_;
  }
  void TearDown() override {
    ld->p_ses = nullptr;
    // The table is a member of the fixture, not a heap record, so it is detached before the device
    // is freed.
    ld->p_datos_tabulados = nullptr;
    LiberaLD(ld);
    // The questions and the facade outlive the fixture, so empty ones are put back for the tests
    // that follow.
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    PruebaConEntorno::TearDown();
  }

  PAR_EQ equipo_;
  LISTA_PAR_EQ lista_{&equipo_};
  SESION_INT sesion_;
  SESION_EXT ses_{};
  ELEM_DT elem_{};
  TABLA_DT dt_{};
  LOGICAL_DEVICE* ld = nullptr;
};

TEST_F(ConsistenciaSesion, SetsAreAskedOfTheProtocolProfileInSimulationOnly) {
  struct Caso {
    TIPO_SESION tipo;
    bool conjuntos;
  };
  for (const Caso& c : {Caso{SES_SIMULACION, true}, Caso{SES_PROCOME30, false}, Caso{SES_EMULACION, false}}) {
    SCOPED_TRACE(c.tipo);
    sesion_.tipo = c.tipo;
    g_pedidos.clear();
    host().Clear();
    TesteaFinal(ld);
    // Z is one status element with two parts, hence two offset questions. Simulation logs six
    // entries in all, the other kinds four.
    std::vector<std::string> esperados = {"offset ZRE", "offset ZIM"};
    if (c.conjuntos) esperados.insert(esperados.end(), {"tipo A", "tipo B"});
    esperados.insert(esperados.end(), {"dt DT1", "elem DT1 E1"});
    EXPECT_EQ(g_pedidos, esperados);
    // The element the protocol profile lacks, and in simulation the set that
    // disagrees on tables.
    std::vector<std::string> cajas = TextosCajas();
    // This must stop the test on a mismatch, because front() and back() below need a non-empty
    // list.
    ASSERT_EQ(cajas.size(), c.conjuntos ? 2u : 1u) << testing::PrintToString(cajas);
    // Tabulated data is asked about last, so its box is the last one.
    EXPECT_NE(cajas.back().find("FALSE"), std::string::npos);
    if (c.conjuntos) {
      EXPECT_EQ(cajas.front(),
                "Modelo: 001-X\ncontablas/sintablas!!??\nConjunto=1\nacro1=A, tiene_tablas=1\nacro2=B, tiene_tablas=0");
    }
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
