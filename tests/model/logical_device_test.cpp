/*
 * Checks the device record through its whole life: the state it is created in, the searches over
 * its tables, the texts and icon derived from it, and what LiberaLD releases. The tests fill
 * tables directly, setting a count and an array together, because the searches trust the count to
 * say how many records exist. Most searches answer a miss quietly with null, -1 or a substitute
 * text; the few cases that report one are checked through the host's boxes. The tests on freeing
 * mostly do their work in TearDown.
 */
#include "model/logical_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/TraceMaker.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace {

// Holds one new device per test and frees it afterwards, so each body also exercises LiberaLD on
// whatever it attached to ld.
class DispositivoLogico : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // A fixed zone keeps date checks independent of the machine's local time and its clock
    // changes; tzset makes the C library take up the new value.
    setenv("TZ", "UTC0", 1);
    tzset();
    ld = CreaLD();
    ASSERT_NE(ld, nullptr);
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld = nullptr;
};

// The request list is the exception to the zeros: its first acronym character is '*', so clearing
// the memory is not enough to make a valid new record.
TEST_F(DispositivoLogico, ANewRecordIsAllZeroWithAnEmptyRequestList) {
  EXPECT_EQ(ld->nombre[0], '\0');
  EXPECT_EQ(ld->n_tablas, 0);
  EXPECT_EQ(ld->tipo_equipo, 0);
  EXPECT_EQ(ld->status_comms, 0);
  EXPECT_EQ(ld->p_grp_ajs, nullptr);
  EXPECT_EQ(ld->p_grp_est, nullptr);
  EXPECT_EQ(ld->p_acc_tabla_activa, nullptr);
  EXPECT_FALSE(ld->con_RT_pulsado);
  EXPECT_EQ(ld->sf.p_sf, nullptr);
  EXPECT_EQ(ld->ref_intervalo_sucs.anio, 0);
  EXPECT_EQ(ld->pos_inf_matricula[31].num_tarjetas, 0);
  EXPECT_EQ(ld->canales_oscilos[63].acro[0], '\0');
  EXPECT_EQ(ld->fila_s_m_actual[855], 0);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
  EXPECT_EQ(ld->rec_env.acros()[0], '*');
}

TEST_F(DispositivoLogico, TreeIconFollowsTheCommunicationState) {
  struct Caso {
    int32_t estado;
    int icono;
  };
  const Caso casos[] = {{COMMS_BIEN, 1}, {COMMS_MAL, 16}, {COMMS_CONGELADA, 16}, {COMMS_EMULA, 15}};
  for (const Caso& c : casos) {
    ld->status_comms = c.estado;
    EXPECT_EQ(DameColorEstadoComms(ld), c.icono);
  }
  EXPECT_TRUE(host().boxes().empty());
  // Zero is the state of a newly created device and none of the four known ones, so asking for the
  // icon before a state is set gives 0 and one report.
  ld->status_comms = 0;
  EXPECT_EQ(DameColorEstadoComms(ld), 0);
  EXPECT_EQ(TextosCajas().size(), 1u);
}

// Acronyms must match in full and in case: "SEN" skips "SEN1" and finds the second record, and
// "sen" finds nothing.
TEST_F(DispositivoLogico, LookupsOverTheTables) {
  ld->n_rec_sens = 3;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(3);
  for (int i = 0; i < 3; ++i) ld->p_rec_sens[i].num_sen_univ = 100 + i;
  prueba::Copia(ld->p_rec_sens[0].acronimo, "SEN1");
  prueba::Copia(ld->p_rec_sens[1].acronimo, "SEN");
  std::memset(ld->p_rec_sens[2].acronimo, 'Z', sizeof ld->p_rec_sens[2].acronimo);  // no terminator

  EXPECT_EQ(BuscaSenialPorAcronimo(ld, "SEN"), &ld->p_rec_sens[1]);
  EXPECT_EQ(BuscaSenialPorAcronimo(ld, "sen"), nullptr);
  EXPECT_EQ(BuscaSenialPorAcronimo(ld, "ZZZZZZZZZZZZ"), nullptr);  // never read past the field
  EXPECT_EQ(BuscaSenialPorNumUniv(ld, 102), &ld->p_rec_sens[2]);
  EXPECT_EQ(BuscaSenialPorNumUniv(ld, 99), nullptr);
  // The first record does have key 100, so null here shows that a zero or negative count stops the
  // search before any record is looked at.
  EXPECT_EQ(BuscaRegistroPorClave(ld->p_rec_sens, 0, 100), nullptr);
  EXPECT_EQ(BuscaRegistroPorClave(ld->p_rec_sens, -1, 100), nullptr);

  ld->n_rec_mags = 2;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(2);
  ld->p_rec_mags[0].num_univ = 7;
  ld->p_rec_mags[1].num_univ = 9;
  ld->p_rec_mags[1].num_ops = 2;
  ld->p_rec_mags[1].p_ops = NuevoRegistro<OPCION_MAG>(2);
  EXPECT_EQ(BuscaMagnitudPorNumUniv(ld, 9), &ld->p_rec_mags[1]);
  EXPECT_EQ(BuscaIndiceMagnitud(ld, 9), 1);
  EXPECT_EQ(BuscaIndiceMagnitud(ld, 8), -1);
  // Key 9 is in the second record, and a count of 1 keeps the search from reaching it.
  EXPECT_EQ(BuscaMagnitudEnTabla(ld->p_rec_mags, 1, 9), nullptr);

  prueba::AnadeRecMando(ld, "MANDO_A", {});
  prueba::AnadeRecMando(ld, "MANDO_B", {{1, 1}});
  EXPECT_EQ(DameRecMandoPorAcronimo(ld, "MANDO_B"), &ld->p_rec_mandos[1]);
  EXPECT_EQ(DameRecMandoPorAcronimo(ld, "MANDO"), nullptr);

  ld->n_tipos_sucesos = 2;
  ld->p_tipos_sucesos = NuevoRegistro<TIPO_SUCESO>(2);
  ld->p_tipos_sucesos[1].num_suceso = 45;
  prueba::Copia(ld->p_tipos_sucesos[1].texto, "Arranque");
  ASSERT_NE(BuscaTextoSuceso(ld, 45), nullptr);
  EXPECT_STREQ(BuscaTextoSuceso(ld, 45)->texto, "Arranque");
  EXPECT_EQ(BuscaTextoSuceso(ld, 46), nullptr);

  ld->n_fileset = 1;
  ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(1);
  prueba::Copia(ld->p_fileset[0].codigo, "INT042");
  prueba::Copia(ld->p_fileset[0].acro_ajuste, "IAJS1");
  EXPECT_STREQ(BuscaEntradaFileset("IAJS1", ld), "INT042");
  EXPECT_STREQ(BuscaEntradaFileset("IAJS2", ld), "????");

  ld->num_mag_tipofalta = 11;
  ld->num_mag_tipodisparo = 12;
  EXPECT_EQ(DameNumMagTipoFalta(ld), 11);
  EXPECT_EQ(DameNumMagTipoDisparo(ld), 12);

  prueba::Copia(ld->matricula_equipo, "XUM-1234-ABCD");
  char corto[5];
  DameMatriculaLD(corto, sizeof corto, ld);
  // The size includes the terminator: five bytes hold four characters and the final zero.
  EXPECT_STREQ(corto, "XUM-");
  char largo[300];
  DameMatriculaLD(largo, sizeof largo, ld);
  EXPECT_STREQ(largo, "XUM-1234-ABCD");
  EXPECT_TRUE(host().boxes().empty());
}

// Unlike DameRecMandoPorAcronimo, this search reports a miss. It also traces the acronym asked for
// and then each record it examines, the matching one included, so finding ELEM2 in second place
// leaves three lines.
TEST_F(DispositivoLogico, CommandRecordOfALogicElementIsTracedAndAMissingOneReported) {
  ActivaTraza(true, "traza.txt");
  prueba::AnadeRecMando(ld, "ELEM1", {});
  prueba::AnadeRecMando(ld, "ELEM2", {});
  EXPECT_EQ(DameREC_MANDOdeAcronimo("ELEM2", ld), &ld->p_rec_mandos[1]);
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(DameREC_MANDOdeAcronimo("ELEM3", ld), nullptr);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: FALSE"), std::string::npos);
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("DameREC_MANDOdeAcronimo, acro_elem_logico=ELEM2\r\n"
                       "DameREC_MANDOdeAcronimo, p_LD->p_rec_mandos[0].acro=ELEM1\r\n"
                       "DameREC_MANDOdeAcronimo, p_LD->p_rec_mandos[1].acro=ELEM2\r\n"),
            std::string::npos)
      << traza;
}

// Without a matching record, or without a device at all, the acronym is shown between "<<" and
// ">>". Both forms are cut to the size given: with 6 bytes, "Interruptor" becomes "Inter" and the
// substitute becomes "<< MA".
TEST_F(DispositivoLogico, CommandTextComesFromItsRecordOrShowsTheAcronym) {
  prueba::AnadeRecMando(ld, "MANDO_A", {});
  prueba::AnadeRecMando(ld, "MANDO_B", {});
  prueba::Copia(ld->p_rec_mandos[1].texto, "Interruptor");
  std::memset(ld->p_rec_mandos[0].texto, 'T', sizeof ld->p_rec_mandos[0].texto);  // no terminator
  struct Caso {
    const char* acro;
    const LOGICAL_DEVICE* ld;
    std::size_t tam;
    std::string texto;
  };
  const Caso casos[] = {
      {"MANDO_B", ld, 128, "Interruptor"},
      {"MANDO_A", ld, 128, std::string(64, 'T')},  // never read past the field
      {"MANDO_C", ld, 128, "<< MANDO_C >>"},
      {"MANDO_B", nullptr, 128, "<< MANDO_B >>"},
      {"MANDO_B", ld, 6, "Inter"},
      {"MANDO_C", ld, 6, "<< MA"},
  };
  for (const auto& c : casos) {
    char texto[128];
    // Filling the buffer with 'x' exposes a missing terminator, since the comparison would then
    // run on into the filling.
    std::memset(texto, 'x', sizeof texto);
    DameTextoRecMando(texto, c.tam, c.acro, c.ld);
    EXPECT_EQ(texto, c.texto) << c.acro;
  }
  EXPECT_TRUE(host().boxes().empty());
}

// 2024 is a leap year, so 29 February at the last millisecond of the day is valid and 30 February
// is not.
TEST_F(DispositivoLogico, ReceivedRecordDates) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 2;
  f.dia = 29;
  f.hora = 23;
  f.minuto = 59;
  f.segundo = 59;
  f.milisegundos = 999;
  EXPECT_TRUE(ValidaFechaRegistro(f));
  f.dia = 30;
  EXPECT_FALSE(ValidaFechaRegistro(f));
  // The day returns to a valid one so that the year is the only reason left for refusal.
  f.dia = 1;
  f.anio = 2000000000;  // no overflow on the way to the C library
  EXPECT_FALSE(ValidaFechaRegistro(f));
  f.anio = -2000000000;
  EXPECT_FALSE(ValidaFechaRegistro(f));
}

// The body expects nothing: the check is LiberaLD in TearDown, which must reach the action through
// p_acc_tabla_activa alone. A leak would show only under a memory checker.
TEST_F(DispositivoLogico, FreeingTakesTheStandAloneActiveTableActionToo) {
  auto* accion = prueba::Accion(ld, nullptr, "TABLA", A_TABLA_ACTIVA);
  accion->inf_adic.p_adic_ATablaActiva = NuevoRegistro<ADIC_ATABLAACTIVA>();
  ld->p_acc_tabla_activa = accion;  // hangs from no tree
}

TEST_F(DispositivoLogico, ActiveTableActionInTheTreeIsFreedOnce) {
  ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACC");
  auto* accion = prueba::Accion(ld, prueba::GrupoAcc(ld, ld->p_grp_acs, "G"), "TABLA", A_TABLA_ACTIVA);
  accion->inf_adic.p_adic_ATablaActiva = NuevoRegistro<ADIC_ATABLAACTIVA>();
  // The same node is now reachable both from the tree and from this pointer, so releasing it by
  // both routes would free it twice.
  ld->p_acc_tabla_activa = accion;
}

TEST_F(DispositivoLogico, PartsBuiltElsewhereMustBeFreedFirst) {
  LOGICAL_DEVICE* otro = CreaLD();
  int ajeno = 0;
  // Only the pointer being non-null matters. It leads to a local int, so LiberaLD must neither
  // follow nor free it.
  otro->p_sinop = reinterpret_cast<SINOPTICO*>(&ajeno);
  LiberaLD(otro);  // reported, and not freed here
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_LD->p_sinop == nullptr"), std::string::npos);
}

}  // namespace
