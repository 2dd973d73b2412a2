// Orders, the clock, the active table and the transformation ratios of a
// device, end to end against the test relay, and the text of a device's
// negative answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "model/fechas.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "protocol/ordenes_p30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// The orders of this test's profiles: plain orders by ASDU 120 and 121, one
// whose profile conversion is an enumeration, the clock, the active table;
// and the sample's own order on ASDU 20.
const char* const kOrdenes[] = {
    "\"ORD_120\",BIT,BOL,TPORNORMAL,120,20,NULL,\"ORD_120\"",
    "\"ORD_121\",BIT,BOL,TPORNORMAL,121,3,NULL,\"ORD_121\"",
    "\"ORD_ENUM\",INT,BOL,TPORNORMAL,120,21,CONVERSIONENUMERADA,\"x,1,1,2,0\"",
    "\"HORA\",HORA,CP56TIME2A,TPORHORA,6,NULL,\"\"",
    "\"TABLA\",INT,UI8,TPORTABLA,68,NULL,\"\"",
    "\"REP_LEDS\",BIT,BOL,TPORNORMAL,20,0,NULL,\"REP_LEDS\"",
};

// A copy of a sample profile with these orders in place of its own.
std::string PerfilConOrdenes(const std::filesystem::path& dir, const std::string& modelo) {
  std::string t = prueba::LeeFichero(prueba::kDirPerfiles + modelo + ".prp");
  const std::string marca = "rdenes\r\n";  // the part's comment, "# órdenes"
  const std::size_t inicio = t.find(marca);
  const std::size_t fin = t.find("# registros de sucesos", inicio);
  EXPECT_NE(inicio, std::string::npos);
  EXPECT_NE(fin, std::string::npos);
  if (inicio == std::string::npos || fin == std::string::npos) return {};
  std::string lineas = std::to_string(std::size(kOrdenes)) + "\r\n";
  for (const char* o : kOrdenes) lineas += std::string(o) + "\r\n";
  t.replace(inicio + marca.size(), fin - inicio - marca.size(), lineas);
  const std::string path = (dir / (modelo + "_ordenes.prp")).string();
  prueba::EscribeFichero(path, t);
  return path;
}

std::vector<uint8_t> Hora(int anio, int mes, int dia, int hora, int minuto, int segundo, int ms) {
  FECHA_HORA f{};
  f.anio = static_cast<uint16_t>(anio);
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = static_cast<uint16_t>(ms);
  std::vector<uint8_t> b(TAM_FECHA_HORA);
  EscribeFechaHora(f, b.data());
  return b;
}

class OrdenesRele : public prueba::EquipoRele {
 protected:
  void Inicia(const std::string& modelo, const std::string& lineas = "tabla_activa 0\n") {
    const std::string perfil = PerfilConOrdenes(dir(), modelo);
    ASSERT_FALSE(perfil.empty());
    Arranca(Descripcion(perfil, lineas), perfil);
    host().Clear();
    LimpiaErrorP30();
  }
  // The order through the facade, with the caller's octets.
  uint16_t Ejecuta(const char* nombre, std::vector<uint8_t> valor) {
    return EjecutaOrdenP30(&sesion_, &equipo_, nombre, valor.data(), static_cast<int32_t>(valor.size()));
  }
  std::vector<std::string> Pedidos() {
    std::vector<std::string> v;
    for (const auto& a : AsdusRecibidos()) v.push_back(Hex(a));
    return v;
  }
  std::string Ordenes() { return rele().Pregunta("estado 1 ordenes"); }
};

// Plain orders go by the ASDU of their line: 120 with the order as INF, 121
// with it as ISC and FUN 255 on this device (a SEF); the DCO is the device
// value. The relay logs them as "<asdu>/<inf or isc>/<dco>".
TEST_F(OrdenesRele, OrdersGoByTheirAsduWithTheirDeviceValue) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  ASSERT_EQ(ld()->tipo_equipo, TIPO_SEF);
  EXPECT_EQ(Ejecuta("ORD_120", {1}), 0);
  const std::vector<std::vector<uint8_t>> a120 = AsdusRecibidos();
  ASSERT_EQ(a120.size(), 1u);
  EXPECT_EQ(a120[0][0], 120);
  EXPECT_EQ(a120[0][5], 20);  // INF
  EXPECT_EQ(a120[0][6], 1);   // DCO

  EXPECT_EQ(Ejecuta("ORD_121", {7}), 0);  // a local bit: any other value than 0 is 1
  const std::vector<std::vector<uint8_t>> a121 = AsdusRecibidos();
  ASSERT_EQ(a121.size(), 1u);
  EXPECT_EQ(a121[0][0], 121);
  EXPECT_EQ(a121[0][4], 255);  // FUN
  EXPECT_EQ(a121[0][6], 3);    // ISC
  EXPECT_EQ(a121[0][8], 1);    // DCO

  // The enumeration of the profile gives the device value.
  EXPECT_EQ(Ejecuta("ORD_ENUM", {2, 0, 0, 0}), 0);
  EXPECT_EQ(Ordenes(), "ESTADO 120/20/1 121/3/1 120/21/0");
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(OrdenesRele, AnXumDeviceTakesItsOrdersOfAsdu121WithFun100) {
  ASSERT_NO_FATAL_FAILURE(Inicia("RQMA4000"));
  ASSERT_EQ(ld()->tipo_equipo, TIPO_XUM);
  EXPECT_EQ(Ejecuta("ORD_121", {1}), 0);
  const std::vector<std::vector<uint8_t>> a = AsdusRecibidos();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0][0], 121);
  EXPECT_EQ(a[0][4], 100);
  EXPECT_EQ(Ejecuta("ORD_120", {1}), 0);  // ASDU 120 has no FUN of its own
  EXPECT_EQ(Ordenes(), "ESTADO 121/3/1 120/20/1");
}

// The device's refusal comes back as the result, and nothing more is noted;
// silence gives 1 with code 1.
TEST_F(OrdenesRele, RefusalsAndSilence) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  Orden("rechaza 1 120 3");
  EXPECT_EQ(Ejecuta("ORD_120", {1}), 3);
  Orden("rechaza 1 121 37");
  EXPECT_EQ(Ejecuta("ORD_121", {1}), 37);
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
  EXPECT_EQ(Ejecuta("ORD_120", {0}), 0);  // the refusal was for one order only

  Orden("silencio 20");
  EXPECT_EQ(Ejecuta("ORD_120", {1}), 1);
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_NOCONEXION);
}

// Nothing goes out for an order the profile lacks (code 26), an order of
// another ASDU or an item of another kind, or a value that does not convert
// (code 13, valido 0, the path of the conversion as valor).
TEST_F(OrdenesRele, OrdersThatAreNotSent) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> valor;
    int codigo;
    const char* texto;
    int valor_error;
    int detalle0;
    int detalle1;
    const char* caja;  // a part of the one box shown, or null for none
  };
  const float frec = 50.0F;
  std::vector<uint8_t> octetos_frec(4);
  std::memcpy(octetos_frec.data(), &frec, 4);
  const Caso casos[] = {
      {"NO_EXISTE", {1}, ERR_ORDENPEDIDA_NO_ENCONTRADA, "ERR_ORDENPEDIDA_NO_ENCONTRADA, (Lin=", 0, 0, 0,
       "GetAjusteInfo falla: NO_EXISTE"},
      {"REP_LEDS", {1}, ERR_TAREA_NO_COMPLETADA, "", 0, 0, 0, "Aserción fallida: FALSE"},
      {"GEN_FREC", octetos_frec, ERR_TAREA_NO_COMPLETADA, "", 0, 0, 0, "Aserción fallida: FALSE"},
      {"ORD_120", {}, ERR_ERROR_LOCAL2REMOTO, "ORD_120, (Lin=", 0, ID_BIT, ID_BOL, nullptr},
      {"ORD_ENUM", {3, 0, 0, 0}, ERR_ERROR_LOCAL2REMOTO, "ORD_ENUM, (Lin=", 1, ID_INT, ID_BOL, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LimpiaErrorP30();
    std::vector<uint8_t> valor = c.valor;
    CDatoAjuste dato;
    dato.Apunta(valor.data(), static_cast<int32_t>(valor.size()), -1);
    EXPECT_EQ(p30().EjecutaOrden(c.nombre, 1, &dato), 1);
    EXPECT_TRUE(AsdusRecibidos().empty());
    ERROR_P30 e;
    EXPECT_EQ(ObtenUltimoErrorP30(&e), c.codigo);
    EXPECT_EQ(std::string(e.texto).rfind(c.texto, 0), 0u) << e.texto;
    if (c.codigo == ERR_ERROR_LOCAL2REMOTO) {
      EXPECT_EQ(dato.valido, 0);
      EXPECT_EQ(e.valor, c.valor_error);
      EXPECT_EQ(e.detalle[0], c.detalle0);
      EXPECT_EQ(e.detalle[1], c.detalle1);
    } else if (c.codigo == ERR_TAREA_NO_COMPLETADA) {
      EXPECT_EQ(dato.valido, 1);
    }
    if (c.caja == nullptr) {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    } else {
      ASSERT_EQ(TextosCajas().size(), 1u);
      EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos) << TextosCajas()[0];
    }
    host().Clear();
  }
  // A device without object sends nothing either.
  PAR_EQ sin_objeto;
  uint8_t v = 1;
  EXPECT_EQ(EjecutaOrdenP30(&sesion_, &sin_objeto, "ORD_120", &v, 1), 1);
  EXPECT_EQ(EjecutaOrdenP30(&sesion_, nullptr, "ORD_120", &v, 1), 1);
  EXPECT_TRUE(AsdusRecibidos().empty());
}

// The clock goes as ASDU 6 with its CP56Time2a: the day octet holds the day
// of the month and, in bits 5 to 7, the day of the week, 1 Sunday to 7
// Saturday.
TEST_F(OrdenesRele, TheClockReachesTheDeviceWithItsDayOfWeek) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  struct Caso {
    int dia;
    const char* octeto_dia;
  };
  const Caso casos[] = {
      {15, "cf"},  // Friday, 6
      {16, "f0"},  // Saturday, 7
      {17, "31"},  // Sunday, 1
      {18, "52"},  // Monday, 2
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.dia);
    EXPECT_EQ(Ejecuta("HORA", Hora(2024, 3, c.dia, 10, 30, 10, 250)), 0);
    const std::string hora = std::string("0a 28 1e 0a ") + c.octeto_dia + " 03 18";
    EXPECT_EQ(Pedidos(), std::vector<std::string>{"06 81 08 01 ff 00 " + hora});
    EXPECT_EQ(Hex(Estado("hora")), hora);
  }
  // The service on the object's own session, as it is.
  const std::vector<uint8_t> etiqueta = Bytes("00 00 00 00 21 01 19");
  EXPECT_EQ(p30().SincronizaHoraCP30_A006(etiqueta.data(), nullptr), 0);
  EXPECT_EQ(Estado("hora"), etiqueta);
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
}

TEST_F(OrdenesRele, TheActiveTableChanges) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  EXPECT_EQ(Ejecuta("TABLA", {2, 0, 0, 0}), 0);
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"44 81 44 01 ff 00 02"});
  EXPECT_EQ(rele().Pregunta("estado 1 tabla"), "ESTADO 2");
  // A table the device does not have is refused with its CIN, and stays.
  const uint16_t cin = Ejecuta("TABLA", {9, 0, 0, 0});
  EXPECT_NE(cin, 0);
  EXPECT_NE(cin, 1);
  EXPECT_EQ(rele().Pregunta("estado 1 tabla"), "ESTADO 2");
}

// The direct services of the object: as they are, on its session.
TEST_F(OrdenesRele, TheObjectsOwnOrderServices) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  int error = 0;
  EXPECT_EQ(p30().EjecutaOrdenCP30_A120(30, 2, &error), 0);
  EXPECT_EQ(p30().EjecutaOrdenCP30_A121(4, 1, 100, &error), 0);
  EXPECT_EQ(Ordenes(), "ESTADO 120/30/2 121/4/1");
  EXPECT_EQ(error, 0);
}

// ---- ratios

class RelacionesRele : public prueba::EquipoRele {
 protected:
  // The relay's table gives entry r the ratio 10 + r; state elements of the
  // model stand for the magnitudes given (the model's build gives a state
  // element the magnitude its text names).
  void Inicia(const std::string& lineas = "relaciones 10 11 12 13 14 15 16 17\n") {
    const std::string perfil = prueba::kDirPerfiles + "LPDF7200.prp";
    Arranca(Descripcion(perfil, "tabla_activa 0\n" + lineas), perfil);
    host().Clear();
    for (const auto& [acro, sa] : {std::pair{"IA", 1}, std::pair{"VA", 5}, std::pair{"P", 8}, std::pair{"Q", 101}}) {
      int32_t tipo = -1;
      auto* e = static_cast<NODO_ESTADO*>(BuscaElemAgrEst(acro, ld()->p_grp_est, &tipo));
      ASSERT_NE(e, nullptr) << acro;
      ASSERT_EQ(tipo, D_ESTADO);
      e->num_senial_SA = sa;
    }
    // The model's magnitude 101 is the device's magnitude 7.
    ASSERT_EQ(ld()->p_rec_mags[9].num_univ, 101);
    ld()->p_rec_mags[9].num_part = 7;
    LimpiaErrorP30();
  }
};

// Each acronym gets the table's entry of its magnitude: none for a name with
// no state element or no magnitude, none for a magnitude at or past the
// table's end; what is not found is left.
TEST_F(RelacionesRele, RatiosArePickedByStateAcronym) {
  ASSERT_NO_FATAL_FAILURE(Inicia());
  char n0[] = "IA", n1[] = "NO_EXISTE", n2[] = "VA", n3[] = "EST_79", n4[] = "P", n5[] = "Q";
  char* nombres[] = {n0, n1, n2, n3, n4, n5};
  float ratios[6] = {-1, -1, -1, -1, -1, -1};
  uint8_t recibidos[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(PideRelacionesTransformacionP30(&sesion_, &equipo_, 6, nombres, ratios, recibidos));
  EXPECT_EQ(std::vector<uint8_t>(recibidos, recibidos + 6), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(std::vector<float>(ratios, ratios + 6), (std::vector<float>{11, -1, 15, -1, -1, 17}));
  EXPECT_EQ(Hex(AsdusRecibidos().at(0)), "dc 81 dc 01 fe 00");

  // The object's own array, which the caller frees.
  uint32_t* valores = nullptr;
  uint8_t hallados[6] = {};
  ASSERT_TRUE(p30().PideRelacionesTransformacion(1, 6, nombres, &valores, hallados));
  ASSERT_NE(valores, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(valores, valores + 6), (std::vector<uint32_t>{11, 0, 15, 0, 0, 17}));
  delete[] valores;
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// No names: true at once. No answer: code 1; an answer that cannot be taken:
// code 53; an empty table: false alone. The caller's values stay.
TEST_F(RelacionesRele, FailuresOfTheRequest) {
  struct Caso {
    const char* nombre;
    std::string lineas;
    const char* orden;
    int32_t n;
    bool resultado;
    int codigo;
    std::size_t pedidos;
  };
  const Caso casos[] = {
      {"no names", "relaciones 10 11\n", nullptr, 0, true, ERR_TAREA_NO_COMPLETADA, 0},
      {"silence", "relaciones 10 11\n", "silencio 20", 1, false, ERR_NOCONEXION, 1},
      {"bad answers", "relaciones 10 11\n", "checksum 20", 1, false, ERR_PETICION_RELACIONES_TRANSFORMACION, 1},
      {"no table", "", nullptr, 1, false, ERR_TAREA_NO_COMPLETADA, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_NO_FATAL_FAILURE(Inicia(c.lineas));
    if (c.orden != nullptr) Orden(c.orden);
    char n0[] = "IA";
    char* nombres[] = {n0};
    float ratio = -1;
    uint8_t recibido = 9;
    EXPECT_EQ(PideRelacionesTransformacionP30(&sesion_, &equipo_, c.n, nombres, &ratio, &recibido), c.resultado);
    EXPECT_EQ(ratio, -1);
    EXPECT_EQ(recibido, 9);
    ERROR_P30 e;
    EXPECT_EQ(ObtenUltimoErrorP30(&e), c.codigo);
    if (c.codigo == ERR_PETICION_RELACIONES_TRANSFORMACION) {
      EXPECT_EQ(std::string(e.texto).rfind(", (Lin=", 0), 0u) << e.texto;
    }
    EXPECT_GE(AsdusRecibidos().size(), c.pedidos);
    equipo_en_rele_.Cierra();
  }
}

// ---- negative answers

TEST(TextoErrorRespuesta, TheCodesTextAndTheAnswersDate) {
  const std::string hora = " 0a 28 1e 0a cf 03 18";
  struct Caso {
    std::string respuesta;
    const char* texto;
  };
  const Caso casos[] = {
      {"cc 00 00 00" + hora, "Error en Lista 15/03/2024 10:30:10.250"},
      {"cd 01 02 03" + hora + " 99", "Formato no Reconocido 15/03/2024 10:30:10.250"},
      {"ce 00 00 00" + hora, "Lista no existe 15/03/2024 10:30:10.250"},
      {"cf 00 00 00" + hora, "Aceso denegado 15/03/2024 10:30:10.250"},
      {"d0 00 00 00" + hora, "Error desconocido"},
      {"cb 00 00 00" + hora, "Error desconocido"},
      {"", "Error desconocido"},
      {"cc 00 00 00 0a 28 1e 0a cf 03", "Error en Lista"},  // no whole time tag
      {"cc 00 00 00 00 00 00 00 00 00 18", "Error en Lista ******"},  // month 0
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> r = Bytes(c.respuesta);
    EXPECT_EQ(TextoErrorRespuestaCP30(r.data(), r.size()), c.texto) << c.respuesta;
  }
  EXPECT_EQ(TextoErrorRespuestaCP30(nullptr, 11), "Error desconocido");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
