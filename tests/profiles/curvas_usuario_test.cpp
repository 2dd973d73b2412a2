/*
 * Checks the reader of user curve files by writing chosen bytes to c.crv and looking at the
 * returned code, the buffer and the message boxes. Two forms are told apart: a record of 1067
 * bytes, which gives 0 and comes back whole, and a points file, which gives 1 and comes back
 * without its tail. The device type decides which form is accepted, and -1 takes either. A refusal
 * gives -1 and a box that explains it. The curve name has a reader of its own, which takes no
 * device type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/tipos.h"
#include "profiles/curvas_usuario.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class CurvasUsuario : public prueba::PruebaConEntorno {};

// A record-form curve: the text, the version (32-bit, little-endian) and the
// name at byte 8.
std::string Registro(const char* crv, int32_t version, const std::string& nombre = "Curva de usuario") {
  // 1067 is 8 bytes of header plus 1059 for the name, so a longer nombre would write past the
  // string. The zero fill ends a shorter name. With the text CRVX, byte 3 holds X where a good
  // record has zero.
  std::string b(1067, '\0');
  std::memcpy(b.data(), crv, std::strlen(crv));
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(static_cast<uint32_t>(version) >> (8 * i));
  std::memcpy(b.data() + 8, nombre.data(), nombre.size());
  return b;
}

TEST_F(CurvasUsuario, RecordFormIsCheckedForDevicesThatTakeIt) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    int32_t tipo;
    int resultado;
    const char* aviso;
  };
  // The version must be above zero, and the text is accepted in either case. With type -1 neither
  // is looked at, so XYZ with version 0 still gives 0.
  const Caso casos[] = {
      {"crv en minúsculas", Registro("crv", 1), TIPO_SEF, 0, nullptr},
      {"CRV", Registro("CRV", 7), TIPO_XUM, 0, nullptr},
      {"versión 0", Registro("crv", 0), TIPO_SEF, -1, "Version no válida en el fichero c.crv"},
      {"versión negativa", Registro("CRV", -1), TIPO_SEF, -1, "Version no válida en el fichero c.crv"},
      {"otro texto", Registro("CRX", 1), TIPO_SEF, -1, "No se lee \"crv\" en el fichero c.crv"},
      {"texto más largo", Registro("CRVX", 1), TIPO_SEF, -1, "No se lee \"crv\" en el fichero c.crv"},
      {"un byte menos", Registro("CRV", 1).substr(0, 1066), TIPO_SEF, -1, "Tamaño de fichero erróneo:c.crv (1066/1067)"},
      {"un byte más", Registro("CRV", 1) + "x", TIPO_XUM, -1, "Tamaño de fichero erróneo:c.crv (1068/1067)"},
      {"equipo de otra familia", Registro("CRV", 1), TIPO_KVE, -1, "Aserción fallida: FALSE"},
      {"sin comprobaciones", Registro("XYZ", 0), -1, 0, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Boxes left by the previous case would otherwise fail the check for none below.
    host().Clear();
    prueba::EscribeFichero("c.crv", caso.bytes);
    std::vector<uint8_t> buffer;
    EXPECT_EQ(LeeFicheroCurvaUsuario("c.crv", buffer, caso.tipo), caso.resultado);
    if (caso.resultado == 0) {
      ASSERT_EQ(buffer.size(), 1067u);
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), caso.bytes);
    }
    if (caso.aviso == nullptr) {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    } else {
      EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
    }
  }
}

TEST_F(CurvasUsuario, PointsFormTakesSixtyFourPointsARow) {
  struct Caso {
    std::size_t tam;
    int resultado;
    std::size_t puntos;
  };
  // An accepted size is 128 bytes for each row of two-byte points plus a tail of 30 or 31: 158 is
  // 128 + 30 and 286 is 256 + 30. The record size cannot pass for a points file, since neither
  // 1067 - 30 nor 1067 - 31 is a multiple of 128.
  const Caso casos[] = {{30, 1, 0},  {31, 1, 0},  {32, -1, 0},  {60, -1, 0},   {29, -1, 0}, {0, -1, 0},
                        {158, 1, 64}, {159, 1, 64}, {160, -1, 0}, {286, 1, 128}, {157, -1, 0}};
  for (int32_t tipo : {TIPO_HAZ, TIPO_PUQ, -1}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(caso.tam);
      SCOPED_TRACE(tipo);
      host().Clear();
      std::string bytes(caso.tam, '\0');
      // The first 256 bytes all differ, so a copy that starts at the wrong offset would show.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
      prueba::EscribeFichero("c.crv", bytes);
      std::vector<uint8_t> buffer;
      EXPECT_EQ(LeeFicheroCurvaUsuario("c.crv", buffer, tipo), caso.resultado);
      if (caso.resultado == 1) {
        ASSERT_EQ(buffer.size(), 2 * caso.puntos);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes.substr(0, 2 * caso.puntos));
        EXPECT_TRUE(TextosCajas().empty());
      } else {
        EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(),
                                           "Tamaño de fichero erróneo:c.crv (" + std::to_string(caso.tam) + ")"));
      }
    }
  }
}

TEST_F(CurvasUsuario, MissingFileIsReported) {
  std::vector<uint8_t> buffer;
  EXPECT_EQ(LeeFicheroCurvaUsuario("no_existe.crv", buffer, TIPO_SEF), -1);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No se abre el fichero no_existe.crv"));
  // A value set beforehand shows that a failed read leaves the caller's name as it was.
  std::string nombre = "previo";
  EXPECT_FALSE(LeeNombreCurvaUsuario("no_existe.crv", nombre));
  EXPECT_EQ(nombre, "previo");
}

// The name is read within the bytes of the curve: a points-form curve without
// points has no name rather than one taken from beyond them.
TEST_F(CurvasUsuario, CurveNameIsReadWithinItsBytes) {
  struct Caso {
    std::string bytes;
    const char* nombre;
  };
  std::string sin_fin = Registro("CRV", 1, std::string(1059, 'N'));
  // In points form the name starts at byte 0: 15 letters and 113 zeros make one row of 128 bytes,
  // and the x tail lies outside it.
  std::string puntos = "Curva de puntos" + std::string(113, '\0') + std::string(30, 'x');
  std::string sin_terminar(158, 'P');
  const Caso casos[] = {{Registro("CRV", 1, "Inversa"), "Inversa"},
                        {sin_fin, nullptr},
                        {puntos, "Curva de puntos"},
                        {sin_terminar, nullptr},
                        {std::string(30, 'Z'), ""},
                        {std::string(31, 'Z'), ""}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.bytes.size());
    prueba::EscribeFichero("c.crv", caso.bytes);
    std::string nombre;
    ASSERT_TRUE(LeeNombreCurvaUsuario("c.crv", nombre));
    if (caso.nombre != nullptr) {
      EXPECT_EQ(nombre, caso.nombre);
    } else {
      // Without a terminator the name stops where the curve does: 1067 - 8 = 1059 for the record,
      // 158 - 30 = 128 for the points.
      EXPECT_EQ(nombre.size(), caso.bytes.size() == 1067 ? 1059u : 128u);
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(CurvasUsuario, SampleCurvesReadInBothForms) {
  const std::string dir = prueba::DirDatos() + "/curves/";
  std::vector<uint8_t> buffer;
  EXPECT_EQ(LeeFicheroCurvaUsuario(dir + "CURVA_SEF_USUARIO.crv", buffer, TIPO_SEF), 0);
  EXPECT_EQ(LeeFicheroCurvaUsuario(dir + "CURVA_HAZ_USUARIO.crv", buffer, TIPO_HAZ), 1);
  // The buffer still held the record from the read before, so the size also shows that old content
  // is replaced. 256 bytes are two rows of points.
  EXPECT_EQ(buffer.size(), 256u);
  std::string nombre;
  ASSERT_TRUE(LeeNombreCurvaUsuario(dir + "CURVA_SEF_USUARIO.crv", nombre));
  EXPECT_EQ(nombre, "Curva inversa de usuario");
  ASSERT_TRUE(LeeNombreCurvaUsuario(dir + "CURVA_HAZ_USUARIO.crv", nombre));
  EXPECT_EQ(nombre, "Curva HAZ de usuario");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
