// Editing the digital inputs of a DEDS setting without a display: connect,
// disconnect and negation on the PC copy, the red marks of the physical
// inputs and the texts of the form, on the XUM sample's settings.

#include "model/edicion_entradas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "model/tipos.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "tests/support/test_support.h"

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

class EdicionEntradas : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    eq_ = std::make_unique<prueba::EquipoMuestra>();
    eq_->Construye(kPerfiles + "RQMA4000.prp", TIPO_XUM, 1, "RQMA40000D010203");
    ld_ = eq_->ld;
    eds_ = eq_->A("IAJSPOS01EDS");
    ASSERT_NE(AdicEntradas(eds_), nullptr);
    a_ = AdicEntradas(eds_);
    // Two cards of eight physical inputs, sixteen logical inputs, all free.
    ASSERT_EQ(a_->num_EDs_fis, 16);
    ASSERT_EQ(a_->num_EDs_log_real, 16);
    // Both copies with every input free.
    eds_->bits_valor_rele |= 1u;
    eds_->bits_valor_PC |= 1u;
    ActualizaDiferenciaAjuste(eds_, 0);
    ASSERT_TRUE(HayValorActualEntradas(eds_) && HayValorNuevoEntradas(eds_));
    ASSERT_EQ(ld_->tot_diffs, 0);
  }
  void TearDown() override {
    eq_.reset();
    PruebaConEntorno::TearDown();
  }
  ELEM_LOG_ED& L(int i) { return a_->p_elem_log[i]; }
  bool Difiere() const { return (eds_->bits_diff & 1u) != 0; }

  std::unique_ptr<prueba::EquipoMuestra> eq_;
  LOGICAL_DEVICE* ld_ = nullptr;
  NODO_AJUSTE* eds_ = nullptr;
  ADIC_EDS* a_ = nullptr;
};

using R = ResultadoEdicionEntradas;

// Connecting writes the physical input + 1 and clears the negation, counts
// the difference and is undone by disconnecting; an input connected must be
// disconnected before it goes elsewhere.
TEST_F(EdicionEntradas, ConnectAndDisconnectKeepTheDifferenceCount) {
  L(2).neg_PC = true;  // a stale negation the connection clears
  EXPECT_EQ(ConectaEntradaLogica(eds_, 2, 9), R::Hecho);
  EXPECT_EQ(L(2).ED_fis_PC, 10);
  EXPECT_FALSE(L(2).neg_PC);
  EXPECT_EQ(L(2).ED_fis_Rele, 0) << "the device copy stays";
  EXPECT_TRUE(Difiere());
  EXPECT_EQ(ld_->tot_diffs, 1);
  EXPECT_TRUE(TieneAsignacionNueva(a_, 2));

  EXPECT_EQ(ConectaEntradaLogica(eds_, 2, 3), R::YaAsignada);
  EXPECT_EQ(L(2).ED_fis_PC, 10);

  EXPECT_EQ(InvierteNegacionEntrada(eds_, 2), R::Hecho);
  EXPECT_TRUE(L(2).neg_PC);
  EXPECT_EQ(DesconectaEntradaLogica(eds_, L(2).num_ED_log), R::Hecho);
  EXPECT_EQ(L(2).ED_fis_PC, 0);
  EXPECT_FALSE(L(2).neg_PC);
  EXPECT_FALSE(Difiere());
  EXPECT_EQ(ld_->tot_diffs, 0);
}

// What is refused touches no logical input: a disconnection by a number no
// logical input has, indexes beyond the setting, a setting without a new
// value, and another type of setting.
TEST_F(EdicionEntradas, RefusedEditsTouchNothing) {
  ASSERT_EQ(ConectaEntradaLogica(eds_, 0, 0), R::Hecho);
  std::vector<ELEM_LOG_ED> antes(a_->p_elem_log, a_->p_elem_log + a_->num_EDs_log_real);
  struct Caso {
    const char* nombre;
    R esperado;
    std::function<R()> edita;
  };
  const Caso casos[] = {
      {"disconnect of a number nobody has", R::NoEncontrada, [&] { return DesconectaEntradaLogica(eds_, 999); }},
      {"logical input -1", R::NoEncontrada, [&] { return ConectaEntradaLogica(eds_, -1, 0); }},
      {"logical input past the last", R::NoEncontrada, [&] { return ConectaEntradaLogica(eds_, 16, 0); }},
      {"physical input past the last", R::NoEncontrada, [&] { return ConectaEntradaLogica(eds_, 1, 16); }},
      {"physical input -1", R::NoEncontrada, [&] { return ConectaEntradaLogica(eds_, 1, -1); }},
      {"negation past the last", R::NoEncontrada, [&] { return InvierteNegacionEntrada(eds_, 16); }},
      {"another setting type", R::NoEncontrada, [&] { return ConectaEntradaLogica(eq_->A("RT_TENSION"), 1, 0); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.edita(), c.esperado);
  }
  eds_->bits_valor_PC &= ~1u;
  EXPECT_EQ(ConectaEntradaLogica(eds_, 1, 0), R::SinValorNuevo);
  EXPECT_EQ(DesconectaEntradaLogica(eds_, L(0).num_ED_log), R::SinValorNuevo);
  EXPECT_EQ(InvierteNegacionEntrada(eds_, 0), R::SinValorNuevo);
  // The failed checks are told (the logical input not found among them).
  std::string cajas;
  for (const std::string& c : TextosCajas()) cajas += c + "\n";
  EXPECT_NE(cajas.find("i >= 0 && i < p_adic_EDs->num_EDs_log_real"), std::string::npos) << cajas;
  for (int i = 0; i < a_->num_EDs_log_real; ++i) {
    EXPECT_EQ(L(i).ED_fis_PC, antes[i].ED_fis_PC) << i;
    EXPECT_EQ(L(i).neg_PC, antes[i].neg_PC) << i;
  }
}

// A new value naming a physical input the setting does not have (from a
// file) counts as free: it lists with asterisks and can be connected.
TEST_F(EdicionEntradas, AnAssignmentBeyondThePhysicalInputsIsFree) {
  for (int32_t fuera : {17, 127, -3}) {
    SCOPED_TRACE(fuera);
    L(4).ED_fis_PC = fuera;
    EXPECT_EQ(EntradaFisicaDe(a_, fuera), nullptr);
    EXPECT_FALSE(TieneAsignacionNueva(a_, 4));
    EXPECT_EQ(TextoEntradaLogica(a_, 4), "******* 5 - Entrada 5 posición 1");
    for (int32_t f = 0; f < a_->num_EDs_fis; ++f) EXPECT_EQ(LogicasDeFisica(a_, f, LOCAL), std::vector<int32_t>{});
  }
  EXPECT_EQ(ConectaEntradaLogica(eds_, 4, 15), R::Hecho);
  EXPECT_EQ(L(4).ED_fis_PC, 16);
  EXPECT_EQ(TextoEntradaLogica(a_, 4), "T2E8 5 - Entrada 5 posición 1");
}

// A physical input is red when a logical input either copy gives it differs
// in assignment or negation between the copies, and only with both values.
TEST_F(EdicionEntradas, RedMarksFollowEitherCopy) {
  struct Caso {
    const char* nombre;
    int32_t rele, pc;
    bool neg_rele, neg_pc;
    std::vector<int32_t> rojas;  // physical indexes
  };
  const Caso casos[] = {
      {"equal", 3, 3, false, false, {}},
      {"the device's only", 3, 0, false, false, {2}},
      {"the PC's only", 0, 5, false, false, {4}},
      {"moved", 3, 5, false, false, {2, 4}},
      {"negated in the PC", 3, 3, false, true, {2}},
      {"device beyond the inputs", 40, 3, false, false, {2}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    L(7).ED_fis_Rele = c.rele;
    L(7).ED_fis_PC = c.pc;
    L(7).neg_Rele = c.neg_rele;
    L(7).neg_PC = c.neg_pc;
    std::vector<int32_t> rojas;
    for (int32_t f = 0; f < a_->num_EDs_fis; ++f) {
      if (FisicaDifiere(eds_, f)) rojas.push_back(f);
    }
    EXPECT_EQ(rojas, c.rojas);
  }
  eds_->bits_valor_rele &= ~1u;
  EXPECT_FALSE(FisicaDifiere(eds_, 4)) << "no device value, nothing to compare";
}

// The value lists take every logical input of the physical input in the
// copy asked, in order.
TEST_F(EdicionEntradas, ValueListsAreThePhysicalInputsLogicalInputsPerCopy) {
  L(9).ED_fis_PC = 3;
  L(1).ED_fis_PC = 3;
  L(5).ED_fis_Rele = 3;
  EXPECT_EQ(LogicasDeFisica(a_, 2, LOCAL), (std::vector<int32_t>{1, 9}));
  EXPECT_EQ(LogicasDeFisica(a_, 2, REMOTO), (std::vector<int32_t>{5}));
  EXPECT_EQ(LogicasDeFisica(a_, 16, LOCAL), std::vector<int32_t>{});
  EXPECT_EQ(LogicasDeFisica(nullptr, 2, LOCAL), std::vector<int32_t>{});
}

// Physical inputs by kind of device and setting; the GOOSE one on XUM keeps
// its trailing blank.
TEST_F(EdicionEntradas, PhysicalInputTexts) {
  NODO_AJUSTE* goose = eq_->A("IAJSUCGOOSE");
  ASSERT_NE(AdicEntradas(goose), nullptr);
  EXPECT_EQ(TextoEntradaFisica(eds_, 0), "Tarjeta 1 - Entrada 1");
  EXPECT_EQ(TextoEntradaFisica(eds_, 10), "Tarjeta 2 - Entrada 3");
  EXPECT_EQ(TextoEntradaFisica(goose, 4), "GOOSE 5 ");
  EXPECT_EQ(TextoEntradaFisica(eds_, 16), "");
  ld_->tipo_equipo = TIPO_SEF;
  EXPECT_EQ(TextoEntradaFisica(eds_, 10), "Entrada 3");
  EXPECT_EQ(TextoEntradaFisica(goose, 4), " 5");
}

TEST_F(EdicionEntradas, LogicalInputTexts) {
  L(0).ED_fis_PC = 11;  // card 2, input 3
  EXPECT_EQ(TextoEntradaLogica(a_, 0), "T2E3 1 - Entrada 1 posición 1");
  EXPECT_EQ(TextoEntradaLogica(a_, 1), "******* 2 - Entrada 2 posición 1");
  EXPECT_EQ(TextoValorLogica(L(0)), "01 - Entrada 1 posición 1");
  EXPECT_EQ(EtiquetaLogica(L(0)), "01-Entrada 1 posición 1");
  // A name that fills its whole field is cut there.
  std::memset(L(3).texto, 'x', sizeof L(3).texto);
  EXPECT_EQ(EtiquetaLogica(L(3)), "04-" + std::string(sizeof L(3).texto, 'x'));
  EXPECT_EQ(TextoEntradaLogica(a_, 16), "");
}

}  // namespace
