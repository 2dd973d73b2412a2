// Every sample profile builds its device model in an emulation session, alone
// and with its sample configuration, with the program's session manager and
// protocol facade as start-up installs them: no failed assertion, and no box
// but those the sample data cause.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/identificacion_perfil.h"
#include "sessions/equipos_simulados.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const fs::path kDatos = SETARA_DIR_DATOS;
const fs::path kConfigs = kDatos / "configs";
const fs::path kPerfilBanco = kDatos / "bench/LPDF9900.prp";

class ModelosEmulados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    fs::copy_file(kPerfilBanco, fs::path(cfg_->cfg().GetPathPrp()) / kPerfilBanco.filename());
    InicGestorInterno();
    InicializaGestorExterno();
  }

  void TearDown() override {
    prueba::LimpiaGestorSesiones();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

TEST_F(ModelosEmulados, EverySampleProfileBuildsItsModelAloneAndWithItsConfigurationWithoutAnAssertion) {
  ASSERT_EQ(TablaPerfiles().Numero(), 10);
  int construidos = 0;
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    const CClaveCadena::Entrada perfil = TablaPerfiles().ObtenEntrada(i);
    const std::string nombre = perfil.nombre;
    const fs::path cfp = kConfigs / ("CFG_" + nombre + ".cfp");
    for (const bool con_configuracion : {false, true}) {
      if (con_configuracion && !fs::exists(cfp)) continue;
      SCOPED_TRACE(nombre + (con_configuracion ? " with its configuration" : " alone"));
      FijaEleccionConfiguracion([&](const ELECCION_CONFIGURACION&, std::string* path) {
        *path = cfp.string();
        return con_configuracion;
      });
      int32_t indices[kNumDireccionesSimuladas];
      std::fill(std::begin(indices), std::end(indices), -1);
      indices[1] = i;
      SESION_INT* ses = CreaSesionSimulada(indices, SES_EMULACION);
      ASSERT_NE(ses, nullptr);
      ASSERT_EQ(ses->p_equipos->size(), 1u);
      EXPECT_EQ(ses->p_equipos->front()->hay_cfp, con_configuracion);
      CreaSesion(ses, "***", 0);
      std::vector<LOGICAL_DEVICE*> lds;
      RecorreLDsSesiones(&lds, CualquierLD);
      ASSERT_EQ(lds.size(), 1u);
      const LOGICAL_DEVICE* ld = lds.front();
      SESION_EXT* p_ses = ld->p_ses;
      ASSERT_NE(p_ses, nullptr);
      EXPECT_STREQ(ld->clave_LD, ses->p_equipos->front()->nombre);
      EXPECT_NE(ld->p_grp_ajs, nullptr);
      // The shipped data is whole: only the test's user, who may not read
      // (see construye_ld_test.cpp), is reported.
      std::vector<std::string> esperadas;
      // A device with synchrophasors asks for their configuration as it is
      // built, which the test's user may not.
      if (nombre == "LPDF7300") {
        esperadas.emplace_back("No tiene permiso para realizar esta operación.\nSe requiere nivel de acceso de Lectura.");
      }
      EXPECT_EQ(TextosCajas(), esperadas);
      host().Clear();
      EliminaSesion(p_ses);
      EXPECT_EQ(NumeroSesiones(), 0);
      ++construidos;
    }
  }
  EXPECT_EQ(construidos, 19);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
