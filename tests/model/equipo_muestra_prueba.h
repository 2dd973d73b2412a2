#pragma once
// A device of a sample profile as the model builds it, in a session of its
// own whose entry carries the model code: settings linked, every one at its
// default in both copies, so that only an edit makes them differ.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "tests/model/ajustes_muestra_prueba.h"

namespace prueba {

class EquipoMuestra {
 public:
  EquipoMuestra() { FijaPreguntasGestor(PreguntasAjustesPerfil()); }
  ~EquipoMuestra() {
    LiberaLD(ld);
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    AjustesPerfil().clear();
  }
  EquipoMuestra(const EquipoMuestra&) = delete;
  EquipoMuestra& operator=(const EquipoMuestra&) = delete;

  void Construye(const std::string& fichero, int32_t tipo_equipo, int32_t n_tablas, const char* identificador) {
    auto cab = LeeCabeceraFichero(fichero);
    ASSERT_TRUE(cab) << fichero;
    RegistraAjustesPerfil(cab.get());
    ld = CreaLD();
    ld->tipo_equipo = tipo_equipo;
    ld->n_tablas = n_tablas;
    Copia(ld->clave_LD, (std::string("001.") + cab->nombre).c_str());
    Copia(equipo.nombre, ld->clave_LD);
    Copia(equipo.identificador, identificador);
    equipos.push_back(&equipo);
    ses_int.p_equipos = &equipos;
    ses.p_ses_int = &ses_int;
    ld->p_ses = &ses;
    ld->p_grp_ajs = ConstruyeGrupoMuestra(cab->p_raiz_ajustes, ld, nullptr);
    IniciaListaAgrAju(ld->p_grp_ajs);
    EstableceVinculosAjustes(ld);
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    for (NODO_AJUSTE* a : ajustes) {
      const int32_t n = a->tiene_tablas ? n_tablas : 1;
      PonValorPorDefecto(a, 0, n, true, false);
      const int32_t tam = DameTamElementoAjuste(a);
      for (int32_t t = 0; t < n && tam > 0 && tam == Dame_tam_dato_COM(a); ++t) {
        const auto* pc = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
        // A list the session fills (signals, magnitudes) has no options
        // yet: its default is no option, so the device holds nothing there.
        if (AlmacenaValorAjuste(a, true, tam, t, pc, REMOTO) != ResultadoAlmacena::Valido) {
          a->bits_valor_rele &= ~(1u << t);
          ActualizaDiferenciaAjuste(a, t);
        }
      }
    }
    ASSERT_EQ(ld->tot_diffs, 0);
  }

  NODO_AJUSTE* A(const char* acro) const {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  uint8_t* PC(const char* acro, int32_t t) const {
    return static_cast<uint8_t*>(DamePunteroValorAjuste(A(acro), t, LOCAL));
  }

  LOGICAL_DEVICE* ld = nullptr;
  PAR_EQ equipo;
  LISTA_PAR_EQ equipos;
  SESION_INT ses_int;
  SESION_EXT ses{};
};

}  // namespace prueba
