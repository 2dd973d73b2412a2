// The rules by device kind on the settings of the SEF and XUM sample
// profiles, built by the model with their defaults.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/reglas_ajuste.h"
#include "model/sesion_ext.h"
#include "model/nodos.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_valor.h"
#include "model/valores_ajuste.h"
#include "tests/model/ajustes_muestra_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// A device of a sample profile in a session of its own, every setting at its
// default in both copies.
class ReglasMuestra : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    FijaPreguntasGestor(prueba::PreguntasAjustesPerfil());
  }
  void TearDown() override {
    LiberaLD(ld);
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    prueba::AjustesPerfil().clear();
    PruebaConEntorno::TearDown();
  }

  void Construye(const char* fichero, int32_t tipo_equipo, int32_t n_tablas, const char* identificador) {
    auto cab = prueba::LeeCabeceraFichero(kPerfiles + fichero);
    ASSERT_TRUE(cab);
    prueba::RegistraAjustesPerfil(cab.get());
    ld = CreaLD();
    ld->tipo_equipo = tipo_equipo;
    ld->n_tablas = n_tablas;
    prueba::Copia(ld->clave_LD, (std::string("001.") + cab->nombre).c_str());
    prueba::Copia(equipo.nombre, ld->clave_LD);
    prueba::Copia(equipo.identificador, identificador);
    equipos.push_back(&equipo);
    ses_int.p_equipos = &equipos;
    ses.p_ses_int = &ses_int;
    ld->p_ses = &ses;
    ld->p_grp_ajs = prueba::ConstruyeGrupoMuestra(cab->p_raiz_ajustes, ld, nullptr);
    IniciaListaAgrAju(ld->p_grp_ajs);
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    for (NODO_AJUSTE* a : ajustes) {
      const int32_t n = a->tiene_tablas ? n_tablas : 1;
      PonValorPorDefecto(a, 0, n, true, false);
      // The device holds the same values, so that a rule's change shows as
      // a difference.
      const bool cuatro_bytes = DameTamElementoAjuste(a) == 4 && Dame_tam_dato_COM(a) == 4;
      for (int32_t t = 0; t < n && cuatro_bytes; ++t) {
        const auto* pc = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
        ASSERT_EQ(AlmacenaValorAjuste(a, true, 4, t, pc, REMOTO), ResultadoAlmacena::Valido) << a->acro_aju;
      }
    }
  }

  NODO_AJUSTE* Ajuste(const char* acro) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  uint8_t* PC(const char* acro, int32_t t) {
    return static_cast<uint8_t*>(DamePunteroValorAjuste(Ajuste(acro), t, LOCAL));
  }
  float RealPC(const char* acro, int32_t t) { return std::bit_cast<float>(Lee32(PC(acro, t))); }
  void PonPC(const char* acro, int32_t t, uint32_t v) {
    uint8_t b[4];
    Escribe32(b, v);
    ASSERT_EQ(AlmacenaValorAjuste(Ajuste(acro), true, 4, t, b, LOCAL), ResultadoAlmacena::Valido) << acro;
  }

  LOGICAL_DEVICE* ld = nullptr;
  PAR_EQ equipo;
  LISTA_PAR_EQ equipos;
  SESION_INT ses_int;
  SESION_EXT ses{};
};

// The information texts the settings list shortens, on the SEF sample: the
// choice of 20 options lists values only (texts in the fileSet form), the
// long option texts stop past 200 characters, and the SEF minimum interval
// starts at one minute.
TEST_F(ReglasMuestra, SefSampleSettingTexts) {
  Construye("PDVF1000.prp", TIPO_SEF, 2, "PDVF10000A010203");
  std::string valores;
  for (int i = 0; i < 20; ++i) valores += std::to_string(i) + ", ";
  EXPECT_EQ(TextoInfoAjuste(Ajuste("IAJSPERFILCOM"), 0), valores + "def=Perfil 0 ");
  EXPECT_EQ(TextoInfoAjuste(Ajuste("IAJSPERFILCOM"), 0, true).rfind("0=Perfil 0, 1=Perfil 1, ", 0), 0u);

  const std::string largas = TextoInfoAjuste(Ajuste("IAJSMODOREENGANCHE"), 0);
  const std::string opciones = largas.substr(0, largas.find("def="));
  EXPECT_GT(opciones.size(), 200u) << largas;
  EXPECT_EQ(largas.find("5=Fuera de servicio"), std::string::npos) << largas;
  EXPECT_EQ(largas.substr(largas.find("def=")), "def=Reenganche trifásico con comprobación de sincronismo ");

  EXPECT_EQ(TextoInfoAjuste(Ajuste("IAJSMINTR"), 0), "hh:mm (00:01 - 24:00), def=00:05");
}

TEST_F(ReglasMuestra, SefSampleKeepsItsThresholdPairsOrdered) {
  Construye("PDVF1000.prp", TIPO_SEF, 2, "PDVF10000A010203");
  // The defaults are ordered: nothing moves.
  for (int32_t t = 0; t < 2; ++t) AplicaCondicionesPorTabla(ld, t);
  ASSERT_EQ(ld->tot_diffs, 0);
  EXPECT_FLOAT_EQ(RealPC("IAJSTENMIN", 1), 50.0f);
  EXPECT_FLOAT_EQ(RealPC("IAJSTENMAX", 1), 120.0f);

  PonPC("IAJSTENMIN", 1, std::bit_cast<uint32_t>(120.0f));
  PonPC("IAJSUMBRALQCONEX", 0, std::bit_cast<uint32_t>(3.0f));
  ASSERT_EQ(ld->tot_diffs, 2);
  for (int32_t t = 0; t < 2; ++t) AplicaCondicionesPorTabla(ld, t);
  EXPECT_FLOAT_EQ(RealPC("IAJSTENMIN", 1), 119.5f);  // one of its steps below the maximum
  EXPECT_FLOAT_EQ(RealPC("IAJSTENMIN", 0), 50.0f);
  // The disconnection threshold comes first in the tree: it is the one that
  // moves below the connection threshold.
  EXPECT_FLOAT_EQ(RealPC("IAJSUMBRALQDESCON", 0), 2.9f);
  EXPECT_FLOAT_EQ(RealPC("IAJSUMBRALQCONEX", 0), 3.0f);
  EXPECT_EQ(ld->tot_diffs, 3);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ReglasMuestra, XumSampleLimitsItsOscillographyLength) {
  // The entry's code names model 10, sub-model A.
  Construye("RQMA4000.prp", TIPO_XUM, 1, "RQA40000D01A0203");
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(LeeEntero32(PC("IAJSOSCCICPF", 0)), 50);  // 4 records allow 90 cycles
  ASSERT_EQ(ld->tot_diffs, 0);

  PonPC("IAJSOSCNUM", 0, 16);
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(LeeEntero32(PC("IAJSOSCCICPF", 0)), 25);
  EXPECT_EQ(ld->tot_diffs, 2);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The identifier an emulation gives the device (the profile's key, its
  // model characters masked) names no model: no limit is known, the length
  // stays, the information column shows the setting's own maximum, and
  // nothing is reported.
  prueba::Copia(equipo.identificador, "RQMA4000********");
  PonPC("IAJSOSCCICPF", 0, 60);
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(LeeEntero32(PC("IAJSOSCCICPF", 0)), 60);
  NODO_AJUSTE* ciclos = BuscaAjustePorAcronimo("IAJSOSCCICPF", ld->p_grp_ajs);
  ASSERT_NE(ciclos, nullptr);
  EXPECT_EQ(DameMaximoOsciloInt32(ciclos), ciclos->inf_adic.p_adic_int32->val_sup);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A code whose model character is one no model has is still a fault.
  prueba::Copia(equipo.identificador, "RQA40000D01Z0203");
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_FALSE(TextosCajas().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
