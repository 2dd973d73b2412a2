#pragma once
// A device behind the test relay, reached as a live session reaches it: the
// relay plays the device of a description file at address 1, the line is
// open, the entry holds a protocol object connected on the device's profile
// (and configuration), and the object has the device model built from the
// same profile on an entry of its own that also holds an object, as a live
// session builds it. Shared by the end-to-end tests and the benchmarks.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/ErrorP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/sesiones.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace prueba {

inline const std::string kDirDatos = SETARA_DIR_DATOS;
inline const std::string kDirPerfiles = kDirDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
inline const std::string kDirConfigs = kDirDatos + "/configs/";

class EquipoEnRele {
 public:
  EquipoEnRele() = default;
  ~EquipoEnRele() { Cierra(); }
  EquipoEnRele(const EquipoEnRele&) = delete;
  EquipoEnRele& operator=(const EquipoEnRele&) = delete;

  // Starts the relay and opens everything; empty on success, else what
  // failed. On the pseudo-terminal the line is the serial port `puerto` at
  // 38,400 baud.
  std::string Abre(const std::string& descripcion, const std::string& perfil, const std::string& configuracion,
                   ReleProceso::Linea linea, const char* puerto = "COM7") {
    rele_ = std::make_unique<ReleProceso>(linea, "1");
    if (!rele_->Listo()) return "the relay did not start";
    if (!rele_->Orden("equipo 1 " + descripcion)) return "the relay did not take " + descripcion;
    DatosCom& d = sesion_.datos_com;
    // A new relay is a new device: what the block's link knew of the last
    // one (its frame count bits, an answer it still owed) is not this one's.
    d.debido = EnlaceDebido{};
    if (linea == ReleProceso::Linea::Pty) {
      LineaSerieRele(&d, *rele_, puerto, 300);
      puerto_ = puerto;
    } else {
      LineaTcpRele(&d, *rele_, 300);
    }
    d.t_mensaje = 300;
    d.t_primer_caracter = 300;
    d.n_reintentos = 2;
    if (!AbreCanalCOM(&d, false)) return "the line did not open";
    sesion_.tipo = SES_PROCOME30;
    equipo_.dir = 1;
    equipo_.p_ctl_clave = &cache_;
    modelo_ = std::make_unique<SesionEmulada>(std::vector<EquipoEmulado>{{1, perfil, configuracion}}, SES_PROCOME30);
    PAR_EQ* del_modelo = modelo_->equipos()[0];
    if (!AbreConexionP30(&modelo_->sesion(), del_modelo, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0,
                         nullptr)) {
      return std::string("the model's protocol object did not open: ") + ObtenErrorP30()->texto;
    }
    if (!modelo_->Construye() || modelo_->ld() == nullptr) return "the model was not built";
    if (!AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0, nullptr) ||
        equipo_.p_protocolo == nullptr) {
      return std::string("the protocol object did not open: ") + ObtenErrorP30()->texto;
    }
    AsignaLDP30(&sesion_, &equipo_, modelo_->ld());
    rele_->Registro();  // nothing of the set-up counts
    return "";
  }

  void Cierra() {
    if (equipo_.p_protocolo != nullptr) CierraConexionP30(&sesion_, &equipo_);
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    if (modelo_ && !modelo_->equipos().empty()) CierraConexionP30(&modelo_->sesion(), modelo_->equipos()[0]);
    modelo_.reset();
    rele_.reset();
    if (!puerto_.empty()) platform::UnregisterSerialPort(puerto_.c_str());
    puerto_.clear();
  }

  CProtocoloP30& p30() { return *equipo_.p_protocolo; }
  LOGICAL_DEVICE* ld() { return modelo_ ? modelo_->ld() : nullptr; }
  ReleProceso& rele() { return *rele_; }
  SESION_INT& sesion() { return sesion_; }
  PAR_EQ& equipo() { return equipo_; }

 private:
  std::unique_ptr<ReleProceso> rele_;
  std::unique_ptr<SesionEmulada> modelo_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CCtlClave cache_;
  std::string puerto_;
};

// The names a full read of the device asks, as the session asks them: every
// setting of the protocol part, bare when its model setting has no tables,
// else once per table with the prefix "SG%d\"; every logic and configuration
// item; every state.
inline std::vector<std::string> NombresLecturaCompleta(const CProtocoloP30& p30, LOGICAL_DEVICE* ld) {
  std::vector<std::string> nombres;
  const int32_t n_tablas = ld->n_tablas;
  for (const DEF_AJUSTE& a : p30.tablas().Ajustesequipo.v) {
    if (a.TipoAjuste != claves_p30::TPAJNORMAL) {
      nombres.emplace_back(a.NombreAjuste);
      continue;
    }
    const NODO_AJUSTE* nodo = BuscaAjusteEnLista(a.NombreAjuste, ld->p_grp_ajs);
    if (nodo == nullptr || !nodo->tiene_tablas) {
      nombres.emplace_back(a.NombreAjuste);
      continue;
    }
    for (int32_t k = 0; k < n_tablas; ++k) nombres.push_back("SG" + std::to_string(k) + "\\" + a.NombreAjuste);
  }
  for (const DEF_AJUSTE& e : p30.tablas().Estadosequipo.v) nombres.emplace_back(e.NombreAjuste);
  return nombres;
}

// A request of those names, each entry with valido 1 and no value.
inline void LlenaPeticion(CIdentificadorAjustes& peticion, const std::vector<std::string>& nombres) {
  peticion.Inicializa(static_cast<int32_t>(nombres.size()));
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    std::snprintf(peticion.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s",
                  nombres[i].c_str());
    peticion.DatosAjuste[i].Ajuste.valido = 1;
  }
  peticion.numeroajustes = static_cast<int32_t>(nombres.size());
}

}  // namespace prueba
