#pragma once
// The base of the tests that open live sessions against the test relay: a
// configuration with its folders, the link's state reset, a clock whose
// pauses cost nothing and the internal session manager started; at the end
// the clock and the configuration are put back.

#include <gtest/gtest.h>

#include <memory>

#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "core/TarsyCfg.h"
#include "sessions/gestor_interno.h"
#include "tests/relay/linea_rele.h"
#include "tests/support/test_support.h"

namespace prueba {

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

}  // namespace prueba
