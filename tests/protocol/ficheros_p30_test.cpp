// Whole files sent to a device (configuration, language, user curve), the
// INF 13 file, the language information, the synchrophasor frame and signal
// writes, end to end against the test relay.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/ficheros_p30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// n octets that tell their positions apart.
std::vector<uint8_t> Patron(std::size_t n, uint8_t semilla) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(semilla + i * 7 + (i >> 8));
  return v;
}

std::vector<uint8_t> Longitud32(std::size_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

std::vector<uint8_t> Une(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FicherosRele : public prueba::EquipoRele {
 protected:
  void Inicia(const std::string& modelo, const std::string& lineas = "") {
    const std::string perfil = prueba::kDirPerfiles + modelo + ".prp";
    Arranca(Descripcion(perfil, lineas), perfil);
    AsdusRecibidos();
    host().Clear();
    LimpiaErrorP30();
  }
  std::string Fichero(const std::string& nombre, const std::vector<uint8_t>& octetos) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, std::string(octetos.begin(), octetos.end()));
    return path;
  }
  std::string Ordenes() { return rele().Pregunta("estado 1 ordenes"); }
  // The ASDU 180 sends the relay saw since the last call: their INFs.
  std::vector<int> EnviosRecibidos() {
    std::vector<int> infs;
    for (const auto& a : AsdusRecibidos()) {
      if (a.size() > 6 && a[0] == 180 && (a[6] & 0x80) == 0) infs.push_back(a[5]);
    }
    return infs;
  }
  const ERROR_P30& Error() { return *ObtenErrorP30(); }
};

// The two configuration files arrive as they are (the compiled one over
// several messages), then the order to take them (INF 166).
TEST_F(FicherosRele, TheConfigurationArrivesWholeWithItsOrder) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  const std::vector<uint8_t> compilado = Patron(700, 1);
  const std::vector<uint8_t> comprimido = Patron(90, 50);
  EXPECT_TRUE(EnviaConfiguracionP30(&sesion_, &equipo_, Fichero("c.cfc", compilado).c_str(),
                                    Fichero("p.zip", comprimido).c_str()));
  EXPECT_EQ(Estado("recibido 11"), compilado);
  EXPECT_EQ(Estado("recibido 12"), comprimido);
  EXPECT_EQ(EnviosRecibidos(), (std::vector<int>{11, 12}));
  EXPECT_NE(Ordenes().find("120/166/"), std::string::npos) << Ordenes();
  EXPECT_EQ(Error().codigo, ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // Each send shows its text with the file's length as total, the link its
  // progress, and the text is cleared after it.
  EXPECT_EQ(estado.textos, (std::vector<std::string>{":700Env. compilado", ".246", ".492", ".700", "",
                                                     ":90Env. comprimido", ".90", ""}));
}

// Refusals: the compiled file's TOO stays as the first detail of code 50;
// the order's CIN gives code 23 with the CIN; silence leaves code 1.
TEST_F(FicherosRele, ConfigurationRefusalsAndSilence) {
  struct Caso {
    const char* orden;
    int codigo;
    int detalle;
    std::vector<int> envios;
  };
  for (const Caso& c : {Caso{"rechaza 1 180 3", ERR_ENVIOFICHCOMPILADO, 3, {11}},
                        Caso{"rechaza 1 120 40", ERR_ORDEN_NO_EJECUTADA, 40, {11, 12}},
                        Caso{"silencio 1000", ERR_NOCONEXION, 0, {}}}) {
    // A time-out leaves the service's code 1 alone: nothing more is recorded.
    SCOPED_TRACE(c.orden);
    ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
    Orden(c.orden);
    EXPECT_FALSE(EnviaConfiguracionP30(&sesion_, &equipo_, Fichero("c.cfc", Patron(40, 1)).c_str(),
                                       Fichero("p.zip", Patron(30, 2)).c_str()));
    Orden("silencio 0");
    EXPECT_EQ(Error().codigo, c.codigo);
    EXPECT_EQ(Error().hay_error, c.codigo == ERR_NOCONEXION ? 0 : 1);
    EXPECT_EQ(Error().detalle[0], c.detalle);
    if (c.codigo != ERR_NOCONEXION) {
      EXPECT_EQ(EnviosRecibidos(), c.envios);
    }
    if (c.codigo == ERR_ENVIOFICHCOMPILADO) {
      EXPECT_TRUE(Estado("recibido 11").empty());
      EXPECT_EQ(Ordenes(), "ESTADO ");
    }
    equipo_en_rele_.Cierra();
  }
}

// A configuration file missing, empty or unreadable is shown and nothing is
// sent.
TEST_F(FicherosRele, ConfigurationFilesThatCannotBeSent) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  const std::string bueno = Fichero("bueno.bin", Patron(20, 3));
  const std::string vacio = Fichero("vacio.bin", {});
  const std::string falta = (dir() / "no_existe.bin").string();
  const std::string carpeta = dir().string();
  struct Caso {
    std::string compilado;
    std::string comprimido;
    const char* texto;
  };
  for (const Caso& c : {Caso{falta, bueno, "No se puede abrir el fichero compilado"},
                        Caso{carpeta, bueno, "No se puede abrir el fichero compilado"},
                        Caso{vacio, bueno, "Fichero compilado vacío"},
                        Caso{bueno, falta, "No se puede abrir el fichero perfil configuración"},
                        Caso{bueno, carpeta, "No se puede abrir el fichero perfil configuración"},
                        Caso{bueno, vacio, "Fichero comprimido vacío"}}) {
    SCOPED_TRACE(c.texto);
    host().Clear();
    EXPECT_FALSE(EnviaConfiguracionP30(&sesion_, &equipo_, c.compilado.c_str(), c.comprimido.c_str()));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.texto});
    EXPECT_TRUE(AsdusRecibidos().empty());
  }
  EXPECT_EQ(Error().codigo, ERR_TAREA_NO_COMPLETADA);
}

// The language file goes after its 32-bit length, then the order INF 167.
// A refused file leaves code 54 over whatever was there, a time-out too.
TEST_F(FicherosRele, TheLanguageFile) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  const std::vector<uint8_t> idioma = Patron(300, 9);
  const std::string path = Fichero("idioma.lng", idioma);
  EXPECT_TRUE(EnviaIdiomaP30(&sesion_, &equipo_, path.c_str()));
  EXPECT_EQ(Estado("recibido 15"), Une(Longitud32(300), idioma));
  EXPECT_NE(Ordenes().find("120/167/"), std::string::npos) << Ordenes();
  EXPECT_EQ(Error().codigo, ERR_TAREA_NO_COMPLETADA);
  // The total is the file's length; the progress counts its length field too.
  EXPECT_EQ(estado.textos, (std::vector<std::string>{":300Env.Idioma", ".246", ".304", ""}));

  struct Caso {
    const char* orden;
    int codigo;
    int detalle;
  };
  for (const Caso& c : {Caso{"rechaza 1 180 5", ERR_ENVIO_IDIOMA, 5}, Caso{"rechaza 1 120 40", ERR_ORDEN_NO_EJECUTADA, 40},
                        Caso{"silencio 1000", ERR_ENVIO_IDIOMA, ERR_NOCONEXION}}) {
    SCOPED_TRACE(c.orden);
    LimpiaErrorP30();
    Orden(c.orden);
    EXPECT_FALSE(EnviaIdiomaP30(&sesion_, &equipo_, path.c_str()));
    Orden("silencio 0");
    EXPECT_EQ(Error().codigo, c.codigo);
    EXPECT_EQ(Error().detalle[0], c.detalle);
    if (c.codigo == ERR_ORDEN_NO_EJECUTADA) break;  // the line is lost after the silence
  }
}

TEST_F(FicherosRele, ALanguageFileThatCannotBeOpenedSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  EXPECT_FALSE(EnviaIdiomaP30(&sesion_, &equipo_, (dir() / "falta.lng").string().c_str()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede abrir el fichero de idioma"});
  EXPECT_TRUE(AsdusRecibidos().empty());
}

// The user curve's wrapping by device kind: INF 99 with the length 1039 and
// the file past its first 28 octets, or INF 14 with the 32-bit length and
// the whole file.
TEST_F(FicherosRele, TheUserCurveByDeviceKind) {
  struct Caso {
    const char* modelo;
    int32_t tipo;
    std::size_t tam;
    int inf;
  };
  for (const Caso& c : {Caso{"RQMA4000", TIPO_XUM, 1067, 99}, Caso{"LPDF7200", TIPO_SEF, 1067, 99},
                        Caso{"LPDF7200", TIPO_PUQ, 158, 14}, Caso{"LPDF7200", TIPO_HAZ, 31, 14},
                        Caso{"LPDF7200", TIPO_HAZ, 286, 14}}) {
    SCOPED_TRACE(std::string(c.modelo) + " " + std::to_string(c.tipo) + " " + std::to_string(c.tam));
    ASSERT_NO_FATAL_FAILURE(Inicia(c.modelo));
    ld()->tipo_equipo = c.tipo;
    const std::vector<uint8_t> curva = Patron(c.tam, 4);
    EXPECT_TRUE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, Fichero("curva.crv", curva).c_str()));
    const std::vector<uint8_t> recibido = Estado("recibido " + std::to_string(c.inf));
    if (c.inf == 99) {
      ASSERT_EQ(recibido.size(), 1041u);
      EXPECT_EQ(recibido, Une({0x0F, 0x04}, std::vector<uint8_t>(curva.begin() + 28, curva.end())));
    } else {
      EXPECT_EQ(recibido, Une(Longitud32(c.tam), curva));
    }
    EXPECT_EQ(EnviosRecibidos(), std::vector<int>{c.inf});
    EXPECT_TRUE(TextosCajas().empty());
    equipo_en_rele_.Cierra();
  }
}

// A curve of the wrong size is shown and leaves code 49 without being sent;
// a refusal leaves 49 with the TOO, a time-out code 1; a device of another
// kind gets nothing.
TEST_F(FicherosRele, UserCurvesThatAreNotTaken) {
  ASSERT_NO_FATAL_FAILURE(Inicia("RQMA4000"));
  const std::string path = (dir() / "curva.crv").string();
  struct Caso {
    int32_t tipo;
    std::size_t tam;
    std::string texto;
  };
  for (const Caso& c : {Caso{TIPO_XUM, 1066, "Tamaño de fichero erróneo:" + path + " (1066/1067)"},
                        Caso{TIPO_SEF, 1068, "Tamaño de fichero erróneo:" + path + " (1068/1067)"},
                        Caso{TIPO_PUQ, 160, "Tamaño de fichero erróneo:" + path + " (160)"},
                        Caso{TIPO_HAZ, 29, "Tamaño de fichero erróneo:" + path + " (29)"},
                        Caso{TIPO_HAZ, 0, "Tamaño de fichero erróneo:" + path + " (0)"}}) {
    SCOPED_TRACE(c.texto);
    LimpiaErrorP30();
    host().Clear();
    ld()->tipo_equipo = c.tipo;
    Fichero("curva.crv", Patron(c.tam, 1));
    EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, path.c_str()));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.texto});
    EXPECT_EQ(Error().codigo, ERR_CURVAUSUARIO);
    EXPECT_TRUE(AsdusRecibidos().empty());
  }

  ld()->tipo_equipo = TIPO_KVE;
  Fichero("curva.crv", Patron(1067, 1));
  host().Clear();
  EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, path.c_str()));
  EXPECT_TRUE(AsdusRecibidos().empty());

  host().Clear();
  EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, (dir() / "falta.crv").string().c_str()));
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No se puede abrir el fichero curva usuario",
                                                     (dir() / "falta.crv").string()}));
  EXPECT_TRUE(AsdusRecibidos().empty());

  ld()->tipo_equipo = TIPO_XUM;
  LimpiaErrorP30();
  Orden("rechaza 1 180 7");
  EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, path.c_str()));
  EXPECT_EQ(Error().codigo, ERR_CURVAUSUARIO);
  EXPECT_EQ(Error().detalle[0], 7);
  EXPECT_TRUE(Estado("recibido 99").empty());

  Orden("silencio 1000");
  EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &equipo_, path.c_str()));
  Orden("silencio 0");
  EXPECT_EQ(Error().codigo, ERR_NOCONEXION);
}

// The INF 13 file is copied only when it has the length asked; the longest
// a device gives, 36 octets, arrives whole.
TEST_F(FicherosRele, TheInf13FileOfTheExpectedLength) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  const std::vector<uint8_t> f20 = Patron(20, 6);
  Orden("fichero 1 13 " + Hex(f20));
  std::vector<uint8_t> destino(40, 0xEE);
  EXPECT_TRUE(PideFicheroInf13P30(&sesion_, &equipo_, destino.data(), 20));
  EXPECT_EQ(std::vector<uint8_t>(destino.begin(), destino.begin() + 20), f20);
  EXPECT_EQ(destino[20], 0xEE);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  Orden("fichero 1 13 " + Hex(Patron(24, 7)));
  std::vector<uint8_t> otro(40, 0xEE);
  EXPECT_FALSE(PideFicheroInf13P30(&sesion_, &equipo_, otro.data(), 20));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(TextosCajas()[0].rfind("tkMsgINVALIDSIZE_FILEProtocoloP30LINE", 0), 0u) << TextosCajas()[0];
  EXPECT_EQ(otro, std::vector<uint8_t>(40, 0xEE));

  // A 36-octet file asked as 32: the size message, nothing copied.
  host().Clear();
  Orden("fichero 1 13 " + Hex(Patron(36, 8)));
  EXPECT_FALSE(PideFicheroInf13P30(&sesion_, &equipo_, otro.data(), 32));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(TextosCajas()[0].rfind("tkMsgINVALIDSIZE_FILEProtocoloP30LINE", 0), 0u) << TextosCajas()[0];
  EXPECT_EQ(otro, std::vector<uint8_t>(40, 0xEE));
  std::vector<uint8_t> entero(40, 0xEE);
  EXPECT_TRUE(PideFicheroInf13P30(&sesion_, &equipo_, entero.data(), 36));
  EXPECT_EQ(std::vector<uint8_t>(entero.begin(), entero.begin() + 36), Patron(36, 8));

  Orden("rechazafichero 1 13");
  EXPECT_FALSE(PideFicheroInf13P30(&sesion_, &equipo_, otro.data(), 24));
  EXPECT_EQ(otro, std::vector<uint8_t>(40, 0xEE));
}

// The language information record, with the default record when the device
// refuses it.
TEST_F(FicherosRele, TheLanguageInformation) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  const std::vector<uint8_t> registro = Patron(TAM_REGISTRO_IDIOMA, 8);
  Orden("fichero 1 16 " + Hex(registro));
  uint8_t r[TAM_REGISTRO_IDIOMA] = {};
  EXPECT_TRUE(PideIdiomaP30(&sesion_, &equipo_, r));
  EXPECT_EQ(std::vector<uint8_t>(r, r + TAM_REGISTRO_IDIOMA), registro);

  Orden("rechazafichero 1 16");
  uint8_t defecto[TAM_REGISTRO_IDIOMA] = {};
  RegistroIdiomaPorDefecto(defecto);
  EXPECT_TRUE(PideIdiomaEquipo(&sesion_, &equipo_, r));
  EXPECT_EQ(Hex(r, TAM_REGISTRO_IDIOMA), Hex(defecto, TAM_REGISTRO_IDIOMA));

  Orden("silencio 1000");
  EXPECT_FALSE(PideIdiomaP30(&sesion_, &equipo_, r));
  Orden("silencio 0");
}

// The synchrophasor frame of an INF, its length and octets each when asked.
TEST_F(FicherosRele, TheSynchrophasorConfiguration) {
  const std::vector<uint8_t> trama = Patron(600, 2);
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "sincrofasores 5 " + Hex(trama) + "\n"));
  std::vector<uint8_t> destino(kMaxTramaSincrofasores);
  int32_t longitud = 0;
  EXPECT_TRUE(PideConfiguracionSincrofasoresP30(&sesion_, &equipo_, 5, &longitud, destino.data()));
  ASSERT_EQ(longitud, 600);
  EXPECT_EQ(std::vector<uint8_t>(destino.begin(), destino.begin() + 600), trama);
  EXPECT_TRUE(PideConfiguracionSincrofasoresP30(&sesion_, &equipo_, 5, nullptr, nullptr));
  EXPECT_FALSE(PideConfiguracionSincrofasoresP30(&sesion_, &equipo_, 300, &longitud, destino.data()));

  Orden("silencio 1000");
  longitud = 33;
  EXPECT_FALSE(PideConfiguracionSincrofasoresP30(&sesion_, &equipo_, 5, &longitud, destino.data()));
  Orden("silencio 0");
  EXPECT_EQ(longitud, 33);
}

// Digital writes go first (the value as a double point: 2 on, 1 off), then
// analog ones; a refused write fails the call.
TEST_F(FicherosRele, SignalWrites) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  EXPECT_TRUE(EnviaSenialesP30(&sesion_, &equipo_, {{5, 1}, {9, 0}}, {{7, 300}}));
  EXPECT_EQ(rele().Pregunta("estado 1 seniales"), "ESTADO d5=2 d9=1 a7=300");
  EXPECT_TRUE(EnviaSenialesP30(&sesion_, &equipo_, {}, {}));

  Orden("rechaza 1 231 3");
  EXPECT_FALSE(EnviaSenialesP30(&sesion_, &equipo_, {}, {{8, 2}}));
}

// Without a protocol object every member answers false and sends nothing.
TEST_F(FicherosRele, WithoutObjectNothingIsSent) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  PAR_EQ sin_objeto;
  const std::string f = Fichero("f.bin", Patron(1067, 1));
  uint8_t r[TAM_REGISTRO_IDIOMA] = {};
  EXPECT_FALSE(EnviaConfiguracionP30(&sesion_, &sin_objeto, f.c_str(), f.c_str()));
  EXPECT_FALSE(EnviaIdiomaP30(&sesion_, &sin_objeto, f.c_str()));
  EXPECT_FALSE(EnviaCurvaUsuarioP30(&sesion_, &sin_objeto, f.c_str()));
  EXPECT_FALSE(PideIdiomaP30(&sesion_, &sin_objeto, r));
  EXPECT_FALSE(PideFicheroInf13P30(&sesion_, &sin_objeto, r, 4));
  EXPECT_FALSE(EnviaSenialesP30(&sesion_, &sin_objeto, {{1, 1}}, {}));
  EXPECT_FALSE(EnviaConfiguracionP30(&sesion_, nullptr, f.c_str(), f.c_str()));
  EXPECT_TRUE(AsdusRecibidos().empty());
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(Error().codigo, ERR_TAREA_NO_COMPLETADA);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
