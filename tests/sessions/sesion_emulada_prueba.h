#pragma once
// A session of the session manager made by hand, as the emulation entries
// are made: per device a loaded profile, the key "%03d.%s" with the
// profile's registered (masked) identifier, the profile file and, when
// given, a configuration file; no protocol object. Its user-interface record
// (SESION_EXT) gets the devices built by the model. Everything is freed with
// the object: the device records, the entries and their profiles.

#include <cstdio>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/construye_ld.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/handles_perfil.h"

namespace prueba {

struct EquipoEmulado {
  int dir;
  std::string perfil;
  std::string configuracion;  // empty: none
};

class SesionEmulada {
 public:
  explicit SesionEmulada(const std::vector<EquipoEmulado>& equipos, TIPO_SESION tipo = SES_EMULACION) {
    sesion_.tipo = tipo;
    std::snprintf(sesion_.nombre, sizeof sesion_.nombre, "%s", "Emulada");
    std::snprintf(sesion_.descripcion, sizeof sesion_.descripcion, "%s", "Sin línea");
    sesion_.p_equipos = &lista_;
    for (const EquipoEmulado& q : equipos) {
      auto* e = new PAR_EQ();
      e->dir = static_cast<uint8_t>(q.dir);
      std::snprintf(e->path_prp, sizeof e->path_prp, "%s", q.perfil.c_str());
      auto* handle = ObtenHandlePProc(q.perfil.c_str());
      e->p_list_BP = handle;
      std::string ident = handle != nullptr && IdentHandlePProc(handle) != nullptr ? IdentHandlePProc(handle) : "";
      EnmascaraIdentificador(ident);
      std::snprintf(e->identificador, sizeof e->identificador, "%s", ident.c_str());
      std::snprintf(e->nombre, sizeof e->nombre, "%03d.%s", q.dir, ident.c_str());
      std::snprintf(e->nombre_largo, sizeof e->nombre_largo, "%s", e->nombre);
      e->hay_cfp = !q.configuracion.empty();
      std::snprintf(e->path_cfp, sizeof e->path_cfp, "%s", q.configuracion.c_str());
      lista_.push_back(e);
    }
    ext_.p_ses_int = &sesion_;
    ext_.p_lds = &lds_;
    std::snprintf(ext_.nombre_creacion, sizeof ext_.nombre_creacion, "%s", "***");
  }
  ~SesionEmulada() {
    Libera();
    for (PAR_EQ* e : lista_) {
      if (e->p_list_BP != nullptr) LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(e->p_list_BP));
      delete e;
    }
  }
  SesionEmulada(const SesionEmulada&) = delete;
  SesionEmulada& operator=(const SesionEmulada&) = delete;

  bool Construye(int32_t modo = 0) { return AnadeLDsSesion(&ext_, modo); }
  // Frees the devices built so far.
  void Libera() {
    for (LOGICAL_DEVICE* p_LD : lds_) LiberaEquipoLD(p_LD);
    lds_.clear();
  }

  SESION_EXT& ext() { return ext_; }
  SESION_INT& sesion() { return sesion_; }
  LISTA_PAR_EQ& equipos() { return lista_; }
  std::vector<LOGICAL_DEVICE*>& lds() { return lds_; }
  LOGICAL_DEVICE* ld(std::size_t i = 0) { return i < lds_.size() ? lds_[i] : nullptr; }

 private:
  SESION_INT sesion_;
  LISTA_PAR_EQ lista_;
  std::vector<LOGICAL_DEVICE*> lds_;
  SESION_EXT ext_{};
};

}  // namespace prueba
