#pragma once
// What the tests of the session manager undo at their end: every listed
// session closed, the internal sessions freed, the profile handles checked
// and dropped, the catalogues and caches emptied and the installed members
// taken back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/perfil_procome.h"
#include "sessions/equipos_simulados.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"

namespace prueba {

// The sample LPDF7200 profile and its configuration in the catalogues, as
// the relay's device of data/rele/sesion_LPDF7200.txt needs them.
inline void RegistraLPDF7200() {
  const std::string datos = SETARA_DIR_DATOS;
  TablaPerfiles().Anade("LPDF7200********",
                        (datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp").c_str(),
                        "LPDF7200", 200, 0, 0);
  TablaConfiguraciones().Anade("CFG_LPDF7200_4.02_51966", (datos + "/configs/CFG_LPDF7200.cfp").c_str(),
                               "CFG_LPDF7200_4.02_51966", 0, 0, 0);
}

// The model index of a registered profile.
inline int32_t IndiceModelo(const char* nombre) {
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    if (std::strcmp(TablaPerfiles().ObtenEntrada(i).nombre, nombre) == 0) return i;
  }
  ADD_FAILURE() << nombre << " not registered";
  return -1;
}

// The sample profiles and configurations copied into the user's folders of
// the configuration.
inline void CopiaMuestrasAUsuario(const TarsyCfg& cfg) {
  const std::filesystem::path datos = SETARA_DIR_DATOS;
  for (const auto& [origen, destino] :
       {std::pair{datos / "programdata/Vantor/Setara-DataBase/PerfilesProcome", std::filesystem::path(cfg.GetPathPrp())},
        std::pair{datos / "configs", std::filesystem::path(cfg.GetPathCfgs())}}) {
    std::filesystem::create_directories(destino);
    for (const auto& e : std::filesystem::directory_iterator(origen)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".prp" || ext == ".cfp") std::filesystem::copy_file(e.path(), destino / e.path().filename());
    }
  }
}

// A device's configuration report (information number 10): identifier in 22
// octets, then version and number, least significant octet first.
inline std::vector<uint8_t> InformeConfiguracion(const std::string& identificador, uint16_t version,
                                                 uint16_t numero) {
  std::vector<uint8_t> b(identificador.begin(), identificador.end());
  b.resize(22, 0);
  for (uint16_t v : {version, numero}) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

inline void LimpiaGestorSesiones() {
  FijaEleccionConfiguracion(nullptr);
  if (LISTA_SESIONES* lista = ListaSesiones()) {
    while (!lista->empty()) CloseSes(lista->front(), COMMS_EMULA);
  }
  LiberaSesionesInternas();
  EXPECT_TRUE(ListaGHP().empty()) << "a profile handle left behind";
  VaciaListaGHP();
  TablaPerfiles().Vacia();
  TablaConfiguraciones().Vacia();
  TablaCpts().Vacia();
  TablaCurvasUsuario().Vacia();
  CachePerfiles().clear();
  CacheConfiguraciones().clear();
  FijaGestorSesiones({});
  FijaFachadaPerfilP30({});
  FijaConexionP30({});
}

}  // namespace prueba
