#pragma once
// A device behind the test relay, reached as a live session reaches it: the
// relay plays the device of a description file at address 1, the line is
// open, the entry holds a protocol object connected on the device's profile
// (and configuration), and the object has the device model built from the
// same profile (see equipo_rele.h). The communication clock skips its pauses
// and records them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/gestor_interno.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/relay/rele_tramas.h"
#include "tests/protocol/equipo_rele.h"
#include "tests/support/test_support.h"

namespace prueba {

class EquipoRele : public PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
  }

  void TearDown() override {
    equipo_en_rele_.Cierra();
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  // The relay plays the description at address 1 on the line; the protocol
  // object opens on the profile (and configuration) and gets the model built
  // from them.
  void Arranca(const std::string& descripcion, const std::string& perfil, const std::string& configuracion = "",
               ReleProceso::Linea linea = ReleProceso::Linea::TcpPrefijo) {
    const std::string fallo = equipo_en_rele_.Abre(descripcion, perfil, configuracion, linea);
    ASSERT_EQ(fallo, "");
  }

  // A description file in the test's folder: the profile, then the lines.
  std::string Descripcion(const std::string& perfil, const std::string& lineas = "") {
    const std::string path = (dir() / "equipo.txt").string();
    EscribeFichero(path, "perfil " + perfil + "\n" + lineas);
    return path;
  }

  CProtocoloP30& p30() { return equipo_en_rele_.p30(); }
  LOGICAL_DEVICE* ld() { return equipo_en_rele_.ld(); }
  ReleProceso& rele() { return equipo_en_rele_.rele(); }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele().Orden(orden)) << orden; }
  // A query of the device's state ("imagen 1 0 1 0", "logica 0", ...): its
  // octets; empty when the device has none.
  std::vector<uint8_t> Estado(const std::string& consulta) {
    const std::string r = rele().Pregunta("estado 1 " + consulta);
    EXPECT_EQ(r.rfind("ESTADO", 0), 0u) << consulta << ": " << r;
    if (r.size() <= 7 || r == "ESTADO -") return {};
    return Bytes(r.substr(7));
  }

  // The ASDUs the relay received since the last call, without prefix and
  // frame.
  std::vector<std::vector<uint8_t>> AsdusRecibidos() {
    std::vector<std::vector<uint8_t>> asdus;
    for (const std::string& m : rele().Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      std::vector<uint8_t> b = Bytes(m);
      if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
      if (b.size() >= 8 && b[0] == 0x68) asdus.emplace_back(b.begin() + 6, b.end() - 2);
    }
    return asdus;
  }
  // Their type identifications, in order.
  std::vector<int> TiposRecibidos() {
    std::vector<int> tipos;
    for (const auto& a : AsdusRecibidos()) tipos.push_back(a.empty() ? -1 : a[0]);
    return tipos;
  }

  // The settings-set requests (ASDU 67) among them: "c=<set> t=<table>
  // (g,u)..." each.
  static std::vector<std::string> PeticionesConjunto(const std::vector<std::vector<uint8_t>>& asdus) {
    std::vector<std::string> r;
    for (const auto& a : asdus) {
      if (a.size() < 8 || a[0] != 67) continue;
      std::string t = "c=" + std::to_string(a[6]) + " t=" + std::to_string(a[7]) + " ";
      for (std::size_t i = 8; i + 1 < a.size(); i += 2) {
        t += "(" + std::to_string(a[i]) + "," + std::to_string(a[i + 1]) + ")";
      }
      r.push_back(t);
    }
    return r;
  }

  RelojSinPausas reloj_;
  EquipoEnRele equipo_en_rele_;
  SESION_INT& sesion_ = equipo_en_rele_.sesion();
  PAR_EQ& equipo_ = equipo_en_rele_.equipo();
};

}  // namespace prueba
