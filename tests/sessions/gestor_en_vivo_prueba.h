#pragma once
// The base of the tests that open live sessions against the test relay: a
// configuration with its folders, the link's state reset, a clock whose
// pauses cost nothing and the internal session manager started; at the end
// the clock and the configuration are put back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "comms/Proco30s.h"
#include "comms/instalacion_sbs.h"
#include "comms/reloj_comms.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "sessions/lista_sesiones.h"
#include "sessions/gestor_interno.h"
#include "tests/relay/instalacion_rele.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"

namespace prueba {

// The session of the installation file with its device at address 1, listed;
// none when the file does not read or no device opened.
inline SESION_INT* SesionDeInstalacion(const std::filesystem::path& path) {
  INSTALACION_SBS sbs;
  if (!LeeFicheroSbs(&sbs, path.string())) return nullptr;
  const uint8_t mascara[32] = {0x02};
  return CreaSesionDesdeDefinicion(sbs, 256, mascara, 0);
}

class PruebaGestorEnVivo : public PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
  }
  void TearDown() override {
    FijaRelojComms(nullptr);
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  std::unique_ptr<ConfiguracionPrueba> cfg_;
  RelojSinPausas reloj_;
};

// A live session "Norte" opened by hand on the relay playing one device at
// address 1 over loopback TCP, listed, with a device model named after its
// entry; the profile and configuration of the device registered by the test.
class PruebaSesionEnRele : public PruebaGestorEnVivo {
 protected:
  void AbreSesionEnRele(const std::string& descripcion) {
    CreaListaSesiones();
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + descripcion));
    ses_ = new SESION_INT();
    ses_->tipo = SES_PROCOME30;
    PonNombreSesion(ses_, "Norte");
    LineaTcpRele(&ses_->datos_com, *rele_, 300);
    ses_->datos_com.t_mensaje = 200;
    ses_->datos_com.t_primer_caracter = 300;
    ses_->datos_com.n_reintentos = 2;
    uint8_t mascara[32] = {0x02};
    ses_->p_equipos = OpenSesProc(256, mascara, ses_);
    if (ses_->p_equipos == nullptr) {
      delete ses_;
      ses_ = nullptr;
      FAIL() << testing::PrintToString(TextosCajas());
    }
    ListaSesiones()->push_back(ses_);
    ext_.p_ses_int = ses_;
    ld_ = CreaLD();
    std::snprintf(ld_->clave_LD, sizeof ld_->clave_LD, "%.31s", ses_->p_equipos->front()->nombre);
    ld_->p_ses = &ext_;
  }
  // Frees the device model, closes every listed session and empties the
  // catalogues; the relay stops.
  void CierraSesionEnRele() {
    if (ld_ != nullptr) LiberaLD(ld_);
    ld_ = nullptr;
    if (LISTA_SESIONES* lista = ListaSesiones()) {
      while (!lista->empty()) CloseSes(lista->front(), COMMS_BIEN);
    }
    LiberaListaSesiones();
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    EXPECT_TRUE(ListaGHP().empty()) << "a profile handle left behind";
    VaciaListaGHP();
    FijaConexionP30({});
    rele_.reset();
  }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT* ses_ = nullptr;
  SESION_EXT ext_{};
  LOGICAL_DEVICE* ld_ = nullptr;
};

}  // namespace prueba
