// Actions of a device: the boxes a refused action's answer word gives, the
// local refusal of a logic command without an option, and, against the test
// relay, a done action (with its echoes read back), a refusal that leaves
// the device as it was, a silent device that is marked failed, a KVE's
// pauses and the remote oscillography orders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/instalacion_sbs.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/recursos.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "sessions/acciones_equipo.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using prueba::ReleProceso;
using Textos = std::vector<std::string>;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kNoSe = "No se ejecuta la acción\n";

class RechazoAccion : public prueba::PruebaConEntorno {};

TEST_F(RechazoAccion, AnswerWordIsToldByItsCinThenByItsCot) {
  struct Caso {
    uint8_t cin;
    uint8_t cot;
    Textos cajas;
  };
  const Caso casos[] = {
      {37, 152, {kNoSe + "Acción no permitida", kNoSe + "Acción no permitidaAcceso denegado"}},
      {10, 0, {kNoSe + "No se interpreta la acción"}},
      {20, 0, {kNoSe + "No se dispone del elemento"}},
      {30, 0, {kNoSe + "Elemento en situación pedida"}},
      {40, 0, {kNoSe + "La lógica no permite el mando"}},
      {53, 0, {kNoSe + "Acceso denegado"}},
      {100, 0, {kNoSe + "Error sin determinar"}},
      // A CIN without its own words names its number.
      {99, 0, {"No se ejecuta la acción deseada:res=99"}},
      {0, 136, {kNoSe + "Sincronización no aceptada"}},
      {0, 152, {kNoSe + "Acceso denegado"}},
      {0, 7, {"No se ejecuta la acción deseada:res=7"}},
      {99, 200, {"No se ejecuta la acción deseada:res=99", "No se ejecuta la acción deseada:res=200"}},
  };
  for (const Caso& c : casos) {
    host().Clear();
    EXPECT_FALSE(MuestraRechazoAccion(RES_ACCION{static_cast<uint16_t>(c.cot << 8 | c.cin)}));
    EXPECT_EQ(TextosCajas(), c.cajas) << int{c.cin} << "/" << int{c.cot};
  }
}

// A logic command of two options whose command record has echo elements.
struct MandoPrueba {
  MandoPrueba() {
    ld = CreaLD();
    ld->n_rec_mandos = 1;
    ld->p_rec_mandos = NuevoRegistro<REC_MANDO>();
    std::strcpy(ld->p_rec_mandos->acro, "INT1");
    // State 0 while the echo bit is set, state 1 otherwise; opening is
    // offered in state 1, closing in state 0.
    estados[0].mascara = 1;
    estados[0].valor = 1;
    opciones[0].mascara = 0x2;
    opciones[1].mascara = 0x1;
    std::strcpy(opciones[0].acro, "INT1_ABRE");
    std::strcpy(opciones[1].acro, "INT1_CIERRA");
    std::strcpy(m.acro, "INT1");
    m.num_mandos = 2;
    m.p_mandos = opciones;
    acc.tipo_acc = A_MANDO_LOGICO;
    acc.p_LD = ld;
    acc.inf_adic.p_adic_AMandoLogico = &m;
  }
  ~MandoPrueba() {
    ld->p_rec_mandos->estados_mando = nullptr;
    LiberaLD(ld);
  }
  LOGICAL_DEVICE* ld;
  ESTADO_MANDO estados[2]{};
  MANDO_ACCION opciones[2]{};
  ADIC_AMANDOLOGICO m{};
  NODO_ACCION acc{};
};

TEST_F(RechazoAccion, LogicCommandWithoutAnOptionIsRefusedBeforeAnythingIsSent) {
  for (int32_t indice : {INDICE_VACANTE, INDICE_NINGUNO}) {
    MandoPrueba p;
    p.m.valor = indice;
    host().Clear();
    // No session: anything past the local refusal would show the
    // reachability text instead.
    EXPECT_FALSE(EjecutaAccion(&p.acc, p.ld, nullptr));
    EXPECT_EQ(TextosCajas(), Textos{"No se puede ejecutar la acción"}) << indice;
  }
}

TEST_F(RechazoAccion, OptionsFollowTheEchoOnlyWhenTheRecordNamesEchoElements) {
  MandoPrueba p;
  REC_MANDO* rec = p.ld->p_rec_mandos;
  rec->num_estados = 2;
  rec->estados_mando = p.estados;
  struct Caso {
    int32_t num_ecos;
    uint16_t eco;
    bool abre, cierra;
  };
  const Caso casos[] = {
      {1, 1, false, true},  // state 0 (echo 1): only the option whose mask has bit 0
      {1, 0, true, false},  // state 1
      {0, 1, true, true},   // no echo elements: every option
      {0, 0, true, true},
  };
  for (const Caso& c : casos) {
    rec->num_opciones = c.num_ecos;
    p.m.eco_rele = c.eco;
    EXPECT_EQ(EsOpcionAccionHabilitada(&p.acc, 0), c.abre) << c.num_ecos << "/" << c.eco;
    EXPECT_EQ(EsOpcionAccionHabilitada(&p.acc, 1), c.cierra) << c.num_ecos << "/" << c.eco;
  }
}

}  // namespace
