// The record requests of a live session asked of the test relay playing the
// LPDF7200 sample device with its records: the dispatcher finds the device's
// entry from its model and turns the protocol layer's records into the
// lists' records.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/globales.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "model/sesion_ext.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/protocol/equipo_rele_prueba.h"

namespace {

const std::string kPerfil = prueba::kDirPerfiles + "LPDF7200.prp";

class DespachoEnVivo : public prueba::EquipoRele {
 protected:
  void SetUp() override {
    EquipoRele::SetUp();
    ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfil));
    // The model answers for the live entry of this session.
    anterior_ = ld()->p_ses;
    ext_.p_ses_int = &equipo_en_rele_.sesion();
    ld()->p_ses = &ext_;
    std::snprintf(equipo_en_rele_.equipo().nombre, sizeof equipo_en_rele_.equipo().nombre, "%s", ld()->clave_LD);
    lista_.push_back(&equipo_en_rele_.equipo());
    equipo_en_rele_.sesion().p_equipos = &lista_;
  }
  void TearDown() override {
    if (ld() != nullptr) ld()->p_ses = anterior_;
    equipo_en_rele_.sesion().p_equipos = nullptr;
    EquipoRele::TearDown();
  }

  SESION_EXT ext_{};
  SESION_EXT* anterior_ = nullptr;
  LISTA_PAR_EQ lista_;
};

TEST_F(DespachoEnVivo, EventsFaultsAndHistoricalsComeIntoTheListsRecords) {
  const PETICION_REGISTROS todos{};
  std::vector<SUCESO_REG> sucesos;
  ASSERT_TRUE(GetDevicePideSucesos(&sucesos, "SUCESOS", todos, ld()));
  ASSERT_EQ(sucesos.size(), 4u);  // register 1 gives two events
  EXPECT_EQ(sucesos[0].fecha.anio, 2024);
  EXPECT_EQ(sucesos[0].fecha.dia, 10);
  EXPECT_EQ(sucesos[0].num_suc, 1);

  std::vector<FALTA_COM> faltas;
  ASSERT_TRUE(GetDevicePideFaltas(&faltas, "FALTAS", todos, ld()));
  ASSERT_EQ(faltas.size(), 2u);
  EXPECT_EQ(faltas[0].inicio_falta.minuto, 22);
  EXPECT_EQ(faltas[0].num_seniales, 9);
  EXPECT_EQ(faltas[1].num_m_a_d, 1);

  // The historical record of three entries and the one of a single entry;
  // the device's own numbers are copied as they came.
  std::vector<HISTORICO_REG> historicos;
  ASSERT_TRUE(GetDevicePideHistoricos(&historicos, "HISTORICOS_PPR0", todos, false, ld()));
  ASSERT_EQ(historicos.size(), 2u);
  EXPECT_EQ(historicos[0].n_meds, 3);
  EXPECT_EQ(historicos[0].meds[0].num_mags[3], 0);
  EXPECT_FLOAT_EQ(historicos[0].meds[0].maximo, 402.0F);
  EXPECT_FLOAT_EQ(historicos[0].meds[0].minimo, 10.5F);
  EXPECT_EQ(historicos[1].n_meds, 1);
  EXPECT_FLOAT_EQ(historicos[1].meds[0].maximo, 61.0F);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(DespachoEnVivo, TheLanguageRecordMakesTheLanguageKnown) {
  std::vector<uint8_t> registro(TAM_REGISTRO_IDIOMA);
  for (std::size_t i = 0; i < registro.size(); ++i) registro[i] = static_cast<uint8_t>(0x41 + i);
  Orden("fichero 1 16 " + prueba::Hex(registro));
  uint8_t r[TAM_REGISTRO_IDIOMA] = {};
  ASSERT_TRUE(GetDevicePideIdioma(r, ld()));
  EXPECT_EQ(std::vector<uint8_t>(r, r + TAM_REGISTRO_IDIOMA), registro);
  EXPECT_TRUE(ld()->idioma_conocido);

  ld()->idioma_conocido = false;
  Orden("silencio 1000");
  EXPECT_FALSE(GetDevicePideIdioma(r, ld()));
  EXPECT_FALSE(ld()->idioma_conocido);
  Orden("silencio 0");
}

// The curve identification (INF 13): all zero is a device without curve; a
// curve the program knows is taken without asking for its file; an unknown
// one asks where to keep it, and Cancel ends the request.
TEST_F(DespachoEnVivo, TheUserCurveIdentificationDecidesWhatIsAsked) {
  ld()->tipo_equipo = TIPO_HAZ;
  Orden("fichero 1 13 " + prueba::Hex(std::vector<uint8_t>(26, 0)));
  EXPECT_TRUE(GetDevicePideCurva(ld()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"El equipo indica que no tiene curva de usuario cargada"});
  EXPECT_FALSE(ld()->hay_crv_actual);
  host().Clear();

  std::vector<uint8_t> ident(26, 0);
  const std::string nombre = "CURVA_HAZ_01";
  std::copy(nombre.begin(), nombre.end(), ident.begin());
  ident[24] = 3;  // version 3
  Orden("fichero 1 13 " + prueba::Hex(ident));
  TablaCurvasUsuario().Anade(nombre.c_str(), "/curvas/CURVA_HAZ_01.crv", nombre.c_str(), 0, 0, 0);
  ASSERT_TRUE(GetDevicePideCurva(ld()));
  EXPECT_TRUE(ld()->hay_crv_actual && ld()->hay_crv_nuevo);
  EXPECT_STREQ(ld()->curva_actual.identificador, "CURVA_HAZ_01");
  EXPECT_STREQ(ld()->curva_actual.version, "3");
  EXPECT_STREQ(ld()->curva_nueva.path, "/curvas/CURVA_HAZ_01.crv");
  TablaCurvasUsuario().Vacia();

  // Unknown now: the recording host cancels the save dialog.
  ld()->hay_crv_nuevo = false;
  EXPECT_TRUE(GetDevicePideCurva(ld()));
  EXPECT_FALSE(ld()->hay_crv_nuevo);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// An unknown curve kept where a file its owner may not write stands: the
// file stays as it was, the request fails, and the only box says the file
// may be read only.
TEST_F(DespachoEnVivo, AUserCurveKeptOverAFileItsOwnerMayNotWriteSaysItIsReadOnly) {
  ld()->tipo_equipo = TIPO_HAZ;
  std::vector<uint8_t> ident(26, 0);
  const std::string nombre = "CURVA_HAZ_02";
  std::copy(nombre.begin(), nombre.end(), ident.begin());
  ident[24] = 1;
  Orden("fichero 1 13 " + prueba::Hex(ident));
  Orden("fichero 1 14 " + prueba::Hex(std::vector<uint8_t>(64, 0x5A)));
  const std::string path = (dir() / "curva.crv").string();
  prueba::EscribeFichero(path, "anterior");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  host().Clear();
  host().QueueSaveFileAnswer(path);
  EXPECT_FALSE(GetDevicePideCurva(ld()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede escribir en el fichero " + path +
                                                    "\n\t¿Es de solo lectura?"});
  EXPECT_EQ(prueba::LeeFichero(path), "anterior");
  EXPECT_EQ(prueba::LeeAtributos(path).modo, 0444u);
  EXPECT_FALSE(ld()->hay_crv_nuevo);
}

}  // namespace
