// The value texts that need a setting's protocol description get it through
// the session manager's questions, as installed at start-up: the profile
// side asks the protocol layer (here a stand-in giving a description) for
// the device of the setting's key and session.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "comms/sesiones.h"
#include "model/logical_device.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "model/textos_valor.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace {

PAR_EQ* g_equipo = nullptr;
// The description's text, or null to leave the one it was given.
const char* g_texto = nullptr;

int32_t DescripcionDelProtocolo(SESION_INT*, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, const char* nombre) {
  if (equipo != g_equipo || std::strcmp(nombre, "IAJS1") != 0) return 0;
  desc->IDTipoDatoRemoto = 3;
  if (g_texto != nullptr) std::snprintf(desc->texto, sizeof desc->texto, "%s", g_texto);
  return 1;
}

class TextosValorSesion : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    prueba::Copia(equipo_.nombre, "001.X");
    g_equipo = &equipo_;
    sesion_.tipo = SES_PROCOME30;
    sesion_.p_equipos = &lista_;
    ses_.p_ses_int = &sesion_;
    ld_ = CreaLD();
    prueba::Copia(ld_->clave_LD, "001.X");
    ld_->tipo_equipo = TIPO_SEF;
    ld_->p_ses = &ses_;
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
    ajuste_ = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJS1", DBOOL, false);
    ajuste_->inf_adic.p_adic_bool = NuevoRegistro<ADIC_BOOL>();
    prueba::Copia(ajuste_->texto, "Texto");
    FACHADA_PERFIL_P30 f;
    f.ObtenTipoDatoAjuste = DescripcionDelProtocolo;
    FijaFachadaPerfilP30(f);
  }
  void TearDown() override {
    LiberaLD(ld_);
    FijaFachadaPerfilP30({});
    FijaPreguntasGestor(PREGUNTAS_GESTOR{});
    PruebaConEntorno::TearDown();
  }

  PAR_EQ equipo_;
  LISTA_PAR_EQ lista_{&equipo_};
  SESION_INT sesion_;
  SESION_EXT ses_{};
  LOGICAL_DEVICE* ld_ = nullptr;
  NODO_AJUSTE* ajuste_ = nullptr;
};

TEST_F(TextosValorSesion, DataKindOfASettingComesFromItsProtocolDescription) {
  g_texto = "UI16";
  DESC_DATO_REMOTO desc;
  ASSERT_TRUE(DameDescripcionRemotaAjuste(&desc, ajuste_));
  EXPECT_EQ(desc.IDTipoDatoRemoto, 3);
  EXPECT_STREQ(desc.texto, "UI16");
  std::string texto;
  int32_t tam = 0;
  int32_t codigo = 0;
  EXPECT_TRUE(DameTipoDatoRemoto(texto, &tam, &codigo, ajuste_, desc));
  EXPECT_EQ(texto, "TIPOINT16");
  EXPECT_EQ(tam, 2);
  EXPECT_EQ(codigo, 3);

  // A setting the protocol does not describe.
  prueba::Copia(ajuste_->acro_aju, "IAJS2");
  EXPECT_FALSE(DameDescripcionRemotaAjuste(&desc, ajuste_));
}

TEST_F(TextosValorSesion, BoolSettingTakesTheDescriptionsTextOnlyWhenItHasOne) {
  g_texto = nullptr;
  EXPECT_FALSE(PonTextosOpcionesBool(ajuste_));
  EXPECT_STREQ(ajuste_->texto, "Texto");
  g_texto = "Bloqueo/Desbloqueo";
  EXPECT_TRUE(PonTextosOpcionesBool(ajuste_));
  EXPECT_STREQ(ajuste_->texto, "Bloqueo/Desbloqueo");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace
