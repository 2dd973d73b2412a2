// The session manager's requests for a device's protocol object and its
// questions about the protocol profile, for every session kind, with the
// protocol layer installed as at start-up: a device without protocol object
// gets the protocol layer's answer for it, a kind without a device to ask is
// answered or refused without asking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/familia.h"
#include "model/logical_device.h"
#include "model/resumenes.h"
#include "model/sesion_ext.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class PreguntasDispositivo : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    std::snprintf(equipo_.nombre, sizeof equipo_.nombre, "%s", "001.X");
    equipo_.dir = 1;
    sesion_.p_equipos = &lista_;
  }
  void TearDown() override {
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
  // The boxes shown since the last call.
  std::vector<std::string> Cajas() {
    std::vector<std::string> t = TextosCajas();
    host().Clear();
    return t;
  }

  PAR_EQ equipo_;
  LISTA_PAR_EQ lista_{&equipo_};
  SESION_INT sesion_;
};

std::string Hex(const uint8_t* p, std::size_t n) {
  return prueba::Hex(p, n);
}

// Each request, asked of device "001.X" or another key; what it answered and
// what it left in its outputs.
struct Pregunta {
  const char* nombre;
  std::function<std::string(const char* clave, SESION_INT* ses)> pide;
};

std::string LeeCon(bool (*dispatcher)(int32_t, char* const*, uint8_t* const*, const int32_t*, uint8_t*, const char*,
                                      SESION_INT*),
                   const char* clave, SESION_INT* ses) {
  char nombre[] = "IAJS1";
  char* nombres[] = {nombre};
  uint8_t valor[2] = {0xAA, 0xBB};
  uint8_t* valores[] = {valor};
  const int32_t tams[] = {2};
  uint8_t recibidos[1] = {7};
  const bool r = dispatcher(1, nombres, valores, tams, recibidos, clave, ses);
  return std::string(r ? "true " : "false ") + Hex(valor, 2) + " " + std::to_string(recibidos[0]);
}

const std::vector<Pregunta>& Preguntas() {
  static const std::vector<Pregunta> p = {
      {"LeerValorAjustes", [](const char* c, SESION_INT* s) { return LeeCon(GetDeviceLeerValorAjustes, c, s); }},
      {"LeerValorEcos", [](const char* c, SESION_INT* s) { return LeeCon(GetDeviceLeerValorEcos, c, s); }},
      {"LeerValorEstados", [](const char* c, SESION_INT* s) { return LeeCon(GetDeviceLeerValorEstados, c, s); }},
      {"LeerRelacionesTransformacion",
       [](const char* c, SESION_INT* s) {
         char nombre[] = "EST1";
         char* nombres[] = {nombre, nombre};
         float ratios[2] = {5.0F, 6.0F};
         uint8_t recibidos[2] = {7, 7};
         const bool r = GetDeviceLeerRelacionesTransformacion(2, nombres, ratios, recibidos, c, s);
         char t[64];
         std::snprintf(t, sizeof t, "%s %g %g %d", r ? "true" : "false", ratios[0], ratios[1], recibidos[0]);
         return std::string(t);
       }},
      {"TieneCfgSincrofasores",
       [](const char* c, SESION_INT* s) {
         return std::string(GetDeviceTieneCfgSincrofasores(5, c, s) ? "true" : "false");
       }},
      {"FijaAjusteInfo",
       [](const char* c, SESION_INT* s) {
         GetDeviceFijaAjusteInfo("IAJS1", 4, c, s);
         return std::string("-");
       }},
      {"TipoDatoAjuste",
       [](const char* c, SESION_INT* s) {
         DESC_AJUSTE_P30 d{};
         d.conjunto = 9;
         std::snprintf(d.texto, sizeof d.texto, "%s", "nohaytexto");
         const bool r = GetDeviceTipoDatoAjuste(&d, "IAJS1", c, s);
         return std::string(r ? "true " : "false ") + std::to_string(d.conjunto) + " " + d.texto;
       }},
      {"OffsetAjuste",
       [](const char* c, SESION_INT* s) {
         char t[16] = "previo";
         GetDeviceOffsetAjuste(t, sizeof t, "IAJS1", c, s);
         return std::string(t);
       }},
  };
  return p;
}

int Cuenta(const std::vector<std::string>& cajas, const char* texto) {
  return static_cast<int>(std::count_if(cajas.begin(), cajas.end(), [texto](const std::string& t) {
    return t.find(texto) != std::string::npos;
  }));
}

TEST_F(PreguntasDispositivo, EverySessionKindGetsItsAnswerForADeviceWithoutProtocolObject) {
  // answer, and the reports made ("FALSE"), per kind: simulation, live,
  // emulation, and a kind that does not exist.
  struct Fila {
    const char* nombre;
    const char* respuesta[4];
    int informes[4];
  };
  const char* const kLee = "false aa bb 7";
  const Fila filas[] = {
      {"LeerValorAjustes", {kLee, kLee, kLee, kLee}, {0, 0, 1, 1}},
      {"LeerValorEcos", {kLee, kLee, kLee, kLee}, {0, 0, 1, 1}},
      {"LeerValorEstados", {kLee, kLee, kLee, kLee}, {0, 0, 1, 1}},
      // Only the request that reaches the protocol layer clears the ratios.
      {"LeerRelacionesTransformacion", {"false 5 6 7", "false 0 0 7", "false 5 6 7", "false 5 6 7"}, {0, 0, 1, 1}},
      {"TieneCfgSincrofasores", {"true", "false", "true", "false"}, {0, 0, 0, 1}},
      {"FijaAjusteInfo", {"-", "-", "-", "-"}, {1, 1, 1, 1}},
      {"TipoDatoAjuste",
       {"false 9 nohaytexto", "false 9 nohaytexto", "false 9 nohaytexto", "false 9 nohaytexto"},
       {1, 1, 1, 1}},
      {"OffsetAjuste", {"previo", "previo", "*****", "previo"}, {1, 1, 0, 0}},
  };
  ASSERT_EQ(std::size(filas), Preguntas().size());
  const TIPO_SESION kTipos[4] = {SES_SIMULACION, SES_PROCOME30, SES_EMULACION, static_cast<TIPO_SESION>(3)};
  for (std::size_t i = 0; i < std::size(filas); ++i) {
    const Fila& f = filas[i];
    ASSERT_STREQ(f.nombre, Preguntas()[i].nombre);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(f.nombre) + ", kind " + std::to_string(k));
      sesion_.tipo = kTipos[k];
      EXPECT_EQ(Preguntas()[i].pide("001.X", &sesion_), f.respuesta[k]);
      const std::vector<std::string> cajas = Cajas();
      EXPECT_EQ(Cuenta(cajas, "FALSE"), f.informes[k]) << testing::PrintToString(cajas);
      EXPECT_EQ(static_cast<int>(cajas.size()), f.informes[k]) << testing::PrintToString(cajas);
    }
  }
}

// A key that names no device of the live session is reported, then handed on
// as a device without protocol object.
TEST_F(PreguntasDispositivo, AMissingDeviceIsReportedAndAnsweredAsOneWithoutObject) {
  sesion_.tipo = SES_PROCOME30;
  const char* const esperado[] = {"false aa bb 7", "false aa bb 7", "false aa bb 7", "false 0 0 7",
                                  "false",         "-",             "false 9 nohaytexto", "previo"};
  for (std::size_t i = 0; i < Preguntas().size(); ++i) {
    SCOPED_TRACE(Preguntas()[i].nombre);
    EXPECT_EQ(Preguntas()[i].pide("002.X", &sesion_), esperado[i]);
    const std::vector<std::string> cajas = Cajas();
    EXPECT_EQ(Cuenta(cajas, "p_LD != NULL"), 1) << testing::PrintToString(cajas);
  }
  EXPECT_FALSE(GetDeviceLeerValorAjustes(1, nullptr, nullptr, nullptr, nullptr, "001.X", nullptr));
  EXPECT_EQ(Cuenta(Cajas(), "ses != NULL"), 1);
}

// The members that no dispatcher stands for, and the field order and data
// frame requests, asked of the live device without protocol object.
TEST_F(PreguntasDispositivo, ProfileMembersWithoutDispatcherGiveTheSameAnswers) {
  sesion_.tipo = SES_PROCOME30;
  EXPECT_FALSE(ExisteDatoTabuladoProcome("DT1", "001.X", &sesion_));
  EXPECT_FALSE(ExisteElemDatoTabuladoProcome("DT1", "E1", "001.X", &sesion_));
  bool flags[kNumFlagsOrdenCampos] = {true, true, true, true, true, true, true, true};
  EXPECT_FALSE(GetDeviceOrdenCampos(flags, "SUCESOS", "001.X", &sesion_));
  EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](bool b) { return b; }));
  EXPECT_TRUE(Cajas().empty());

  DESC_AJUSTE_P30 d{};
  d.orden = 4;
  int32_t posicion = -1;
  int32_t offset = -1;
  ObtenTamanioAjusteProcome(&d, &posicion, &offset, "IAJS1", "001.X", &sesion_);
  EXPECT_EQ(d.orden, 4);
  EXPECT_EQ(posicion, -1);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(Cuenta(Cajas(), "FALSE"), 1);
}

// A device model tells a setting's new device size through the member the
// session manager installs at start-up: it reaches the protocol layer with
// the device's session and entry.
TEST_F(PreguntasDispositivo, TheModelsSizeNoticeReachesTheProtocolLayer) {
  static std::vector<std::string> g_avisos;
  static PAR_EQ* g_esperado;
  g_avisos.clear();
  g_esperado = &equipo_;
  FACHADA_PERFIL_P30 f;
  f.FijaAjusteInfo = [](SESION_INT*, PAR_EQ* e, const char* nombre, int32_t r, int32_t l) {
    g_avisos.push_back(std::string(nombre) + " " + std::to_string(r) + " " + std::to_string(l) +
                       (e == g_esperado ? "" : " otro"));
  };
  FijaFachadaPerfilP30(f);
  sesion_.tipo = SES_PROCOME30;
  SESION_EXT ext{};
  ext.p_ses_int = &sesion_;
  LOGICAL_DEVICE* ld = CreaLD();
  std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%s", "001.X");
  ld->p_ses = &ext;
  NODO_AJUSTE* a = NuevoRegistro<NODO_AJUSTE>();
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "%s", "IAJSPOS02SDSLEDS");
  a->p_LD = ld;
  CambiaTamanioAjuste(a, 52);
  std::free(a);
  LiberaLD(ld);
  EXPECT_EQ(g_avisos, std::vector<std::string>{"IAJSPOS02SDSLEDS 52 52"});
  EXPECT_TRUE(Cajas().empty()) << testing::PrintToString(Cajas());
}

// The settings the profile shows with a status group reach the device model
// through the member installed at start-up, from the device entry's profile.
TEST_F(PreguntasDispositivo, TheModelFindsTheProfilesConcatenatedStates) {
  const std::string perfil = prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  equipo_.p_list_BP = ObtenHandlePProc(perfil.c_str());
  ASSERT_NE(equipo_.p_list_BP, nullptr);
  sesion_.tipo = SES_EMULACION;
  SESION_EXT ext{};
  ext.p_ses_int = &sesion_;
  LOGICAL_DEVICE* ld = CreaLD();
  prueba::Copia(ld->clave_LD, "001.X");
  ld->p_ses = &ext;
  ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  GRUPO_ESTADO* sen = prueba::GrupoEst(ld, ld->p_grp_est, "EST\\SEN");
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  NODO_AJUSTE* modo = prueba::AjusteEnum(ld, ld->p_grp_ajs, "R79_MODO", DDWORDENUM, 2);
  NODO_AJUSTE* ciclos = prueba::AjusteEnum(ld, ld->p_grp_ajs, "R79_CICLOS", DDWORDENUM, 2);

  EXPECT_NE(InicializaEstadosConcatenados(ld), nullptr);
  ASSERT_EQ(sen->num_acros_AJUSTE_concatenados, 2);
  EXPECT_STREQ(sen->acros_AJUSTE_concatenados[0], "R79_MODO");
  EXPECT_TRUE(sen->flags_AJUSTE_concatenados[0]);
  EXPECT_STREQ(sen->acros_AJUSTE_concatenados[1], "R79_CICLOS");
  EXPECT_TRUE(sen->flags_AJUSTE_concatenados[1]);
  EXPECT_TRUE(modo->concatenado && ciclos->concatenado && ld->hay_concatenados);
  EXPECT_TRUE(Cajas().empty()) << testing::PrintToString(Cajas());

  LiberaLD(ld);
  LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(equipo_.p_list_BP));
  equipo_.p_list_BP = nullptr;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
