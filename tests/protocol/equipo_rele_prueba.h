#pragma once
// A device behind the test relay, reached as a live session reaches it: the
// relay plays the device of a description file at address 1, the line is
// open, the entry holds a protocol object connected on the device's profile
// (and configuration), and the object has the device model built from the
// same profile. The communication clock skips its pauses and records them.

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
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"

namespace prueba {

inline const std::string kDirDatos = SETARA_DIR_DATOS;
inline const std::string kDirPerfiles = kDirDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
inline const std::string kDirConfigs = kDirDatos + "/configs/";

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
    if (equipo_.p_protocolo != nullptr) CierraConexionP30(&sesion_, &equipo_);
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    if (modelo_ && !modelo_->equipos().empty()) CierraConexionP30(&modelo_->sesion(), modelo_->equipos()[0]);
    modelo_.reset();
    rele_.reset();
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  // The relay plays the description at address 1 on the line; the protocol
  // object opens on the profile (and configuration) and gets the model built
  // from them.
  void Arranca(const std::string& descripcion, const std::string& perfil, const std::string& configuracion = "",
               ReleProceso::Linea linea = ReleProceso::Linea::TcpPrefijo) {
    rele_ = std::make_unique<ReleProceso>(linea, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + descripcion)) << descripcion;
    DatosCom& d = sesion_.datos_com;
    if (linea == ReleProceso::Linea::Pty) {
      LineaSerieRele(&d, *rele_, "COM7", 300);
    } else {
      LineaTcpRele(&d, *rele_, 300);
    }
    d.t_mensaje = 300;
    d.t_primer_caracter = 300;
    d.n_reintentos = 2;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    sesion_.tipo = SES_PROCOME30;
    equipo_.dir = 1;
    equipo_.p_ctl_clave = &cache_;
    // The model is built as a live session builds it: its entry holds a
    // protocol object on the same profile, which answers the build's
    // questions.
    modelo_ = std::make_unique<SesionEmulada>(std::vector<EquipoEmulado>{{1, perfil, configuracion}}, SES_PROCOME30);
    PAR_EQ* del_modelo = modelo_->equipos()[0];
    ASSERT_TRUE(AbreConexionP30(&modelo_->sesion(), del_modelo, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0,
                                nullptr));
    ASSERT_TRUE(modelo_->Construye());
    ASSERT_NE(modelo_->ld(), nullptr);
    ASSERT_TRUE(AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0, nullptr))
        << ObtenErrorP30()->texto;
    ASSERT_NE(equipo_.p_protocolo, nullptr);
    AsignaLDP30(&sesion_, &equipo_, modelo_->ld());
    rele_->Registro();  // nothing of the set-up counts
  }

  // A description file in the test's folder: the profile, then the lines.
  std::string Descripcion(const std::string& perfil, const std::string& lineas = "") {
    const std::string path = (dir() / "equipo.txt").string();
    EscribeFichero(path, "perfil " + perfil + "\n" + lineas);
    return path;
  }

  CProtocoloP30& p30() { return *equipo_.p_protocolo; }
  LOGICAL_DEVICE* ld() { return modelo_ ? modelo_->ld() : nullptr; }
  ReleProceso& rele() { return *rele_; }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  // A query of the device's state ("imagen 1 0 1 0", "logica 0", ...): its
  // octets; empty when the device has none.
  std::vector<uint8_t> Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    EXPECT_EQ(r.rfind("ESTADO", 0), 0u) << consulta << ": " << r;
    if (r.size() <= 7 || r == "ESTADO -") return {};
    return Bytes(r.substr(7));
  }

  // The ASDUs the relay received since the last call, without prefix and
  // frame.
  std::vector<std::vector<uint8_t>> AsdusRecibidos() {
    std::vector<std::vector<uint8_t>> asdus;
    for (const std::string& m : rele_->Registro()) {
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

  RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
  std::unique_ptr<SesionEmulada> modelo_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CCtlClave cache_;
};

}  // namespace prueba
