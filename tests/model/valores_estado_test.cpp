/*
 * Checks how bytes received from a device are stored in the state elements and action echoes of a
 * LOGICAL_DEVICE tree, and how signal and magnitude numbers are translated between both sides. The
 * fixtures build a new device for each test; the tests hang nodes in its groups, pass
 * little-endian bytes to the storing functions by acronym, and read back the records. Reported
 * texts are part of the expected behaviour: they pile up in TextosCajas until host().Clear(), so a
 * test clears them before it looks for the reports of its next step.
 */
#include "model/valores_estado.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Copia;

// Matches a fragment, so a test can pin one part of a report without fixing the rest. An empty
// list gives false.
bool Alguna(const std::vector<std::string>& textos, const char* trozo) {
  for (const auto& t : textos) {
    if (t.find(trozo) != std::string::npos) return true;
  }
  return false;
}

// The record must fit the type, because inf_adic is later read through the pointer member of that
// type. EFLOAT and EFLOAT_ANG360 share one record. Types not listed, such as the 55 and 57 used
// below, get null, which makes an element that has no value to store into.
void* RegistroVacio(int32_t tipo) {
  switch (tipo) {
    case EBIT_BMP: return NuevoRegistro<ADIC_EBITBMP>();
    case EFLOAT:
    case EFLOAT_ANG360: return NuevoRegistro<ADIC_EFLOAT>();
    case EBIT_TEXTO: return NuevoRegistro<ADIC_EBITTEXTO>();
    case EFECHA_HORA: return NuevoRegistro<ADIC_EFECHAHORA>();
    case EFECHA_HORA_MAXIM: return NuevoRegistro<ADIC_EFECHAHORAMAXIM>();
    case EENTERO: return NuevoRegistro<ADIC_EENTERO>();
    case EENTERO_ENUM_TEXTO: return NuevoRegistro<ADIC_EENTEROENUMTEXTO>();
    case EFLOAT_ANG_RE_IM: return NuevoRegistro<ADIC_EFLOATANGREIM>();
    case EFLOAT_ANG_ANG: return NuevoRegistro<ADIC_EFLOATANGANG>();
    case EFLOAT_FAC_RTS: return NuevoRegistro<ADIC_EFLOATFAC>();
    case EFLOAT_FAC_ENUM: return NuevoRegistro<ADIC_EFLOATFACENUM>();
    default: return nullptr;
  }
}

// Builds an element one level below its group and appends it to the group's children. The order of
// the calls in a test is therefore the order in which a walk meets the elements, and several tests
// depend on it.
NODO_ESTADO* Estado(LOGICAL_DEVICE* ld, GRUPO_ESTADO* padre, const char* acro, int32_t tipo) {
  auto* e = NuevoRegistro<NODO_ESTADO>();
  Copia(e->acro_est, acro);
  e->p_LD = ld;
  e->p_padre = padre;
  e->nivel = padre->nivel + 1;
  e->tipo_est = tipo;
  e->factor = 1.0f;
  e->inf_adic.p = RegistroVacio(tipo);
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_est, D_ESTADO, e);
  return e;
}

// Copies the bytes out, so a result does not change with later stores. An element without data
// gives an empty vector, which makes a comparison fail instead of reading through null.
std::vector<uint8_t> Valor(NODO_ESTADO* e) {
  const uint8_t* p = DameDatosEstado(e, PORCION_COMPLETA);
  return p != nullptr ? std::vector<uint8_t>(p, p + Dame_tam_dato_COM_Estado(e, PORCION_COMPLETA))
                      : std::vector<uint8_t>();
}

// Holds a chain of three groups: EST, MED inside it and SUB inside MED. SUB is created in SetUp,
// before a test adds elements to MED, so elements in SUB are met ahead of those placed directly in
// MED.
class ValoresEstado : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    med = prueba::GrupoEst(ld, ld->p_grp_est, "EST\\MED");
    sub = prueba::GrupoEst(ld, med, "EST\\MED\\SUB");
  }
  void TearDown() override {
    // The device is released while the base environment is still up, the reverse of the order in
    // SetUp.
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_ESTADO* med = nullptr;
  GRUPO_ESTADO* sub = nullptr;
};

TEST_F(ValoresEstado, SizeOfEachTypeAndPortion) {
  struct Fila {
    int32_t tipo;
    int32_t porcion;
    int32_t tam;
    const char* aviso;  // null when nothing is reported
  };
  // Only EFLOAT_ANG_RE_IM can be split: its 4 bytes are two halves of 2. For it a portion of 3 is
  // reported as an unknown case, while the other types tested report any portion but the complete
  // one. Type 55 is unknown altogether.
  const Fila filas[] = {
      {EBIT_BMP, PORCION_COMPLETA, 1, nullptr},
      {EBIT_TEXTO, PORCION_COMPLETA, 1, nullptr},
      {EFLOAT, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_ANG360, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_ANG_ANG, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_FAC_RTS, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_FAC_ENUM, PORCION_COMPLETA, 4, nullptr},
      {EENTERO, PORCION_COMPLETA, 4, nullptr},
      {EENTERO_ENUM_TEXTO, PORCION_COMPLETA, 4, nullptr},
      {EFECHA_HORA, PORCION_COMPLETA, 16, nullptr},
      {EFECHA_HORA_MAXIM, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_ANG_RE_IM, PORCION_COMPLETA, 4, nullptr},
      {EFLOAT_ANG_RE_IM, PORCION_PARTE_1, 2, nullptr},
      {EFLOAT_ANG_RE_IM, PORCION_PARTE_2, 2, nullptr},
      {EFLOAT_ANG_RE_IM, 3, 0, "FALSE"},
      {EFLOAT, PORCION_PARTE_1, 0, "porcion == PORCION_COMPLETA"},
      {EFECHA_HORA, PORCION_PARTE_2, 0, "porcion == PORCION_COMPLETA"},
      {55, PORCION_COMPLETA, 0, "FALSE"},
  };
  for (const auto& f : filas) {
    SCOPED_TRACE(testing::Message() << f.tipo << "/" << f.porcion);
    host().Clear();
    // Elements with the same acronym pile up in MED from row to row. That does no harm here, since
    // both functions take the node itself and no search by acronym is made.
    NODO_ESTADO* e = Estado(ld, med, "E", f.tipo);
    EXPECT_EQ(Dame_tam_dato_COM_Estado(e, f.porcion), f.tam);
    // Size and pointer have to agree: a size of 0 goes with a null pointer, and a positive size
    // with a usable one.
    EXPECT_EQ(DameDatosEstado(e, f.porcion) != nullptr, f.tam > 0);
    if (f.aviso != nullptr) {
      EXPECT_TRUE(Alguna(TextosCajas(), f.aviso)) << testing::PrintToString(TextosCajas());
    } else {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    }
  }
}

TEST_F(ValoresEstado, ValuesAreStoredByAcronymDepthFirst) {
  NODO_ESTADO* hondo = Estado(ld, sub, "IA", EFLOAT);
  NODO_ESTADO* despues = Estado(ld, med, "IA", EFLOAT);  // same acronym, met later
  NODO_ESTADO* fecha = Estado(ld, med, "FECHA", EFECHA_HORA);
  NODO_ESTADO* bit = Estado(ld, med, "BIT", EBIT_TEXTO);
  // Little-endian 0x3f800000, which is 1.0f.
  const auto cuatro = Bytes("00 00 80 3f");
  // The search starts at the root group and stops at the first match. The IA in SUB takes the
  // value, and the IA in MED stays zero and unmarked.
  EXPECT_TRUE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 4, "IA", cuatro.data()));
  EXPECT_EQ(Valor(hondo), cuatro);
  EXPECT_TRUE(hondo->recibido);
  EXPECT_FALSE(despues->recibido);
  EXPECT_EQ(Valor(despues), Bytes("00 00 00 00"));

  // Little-endian fields: e8 07 is 0x07e8, or 2024; f4 01 00 00 is 500 milliseconds; the last four
  // bytes give the flags.
  const auto f = Bytes("e8 07 02 1d 0a 1e 2d 00 f4 01 00 00 04 00 00 00");
  EXPECT_TRUE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 16, "FECHA", f.data()));
  EXPECT_EQ(fecha->inf_adic.p_adic_EFechaHora->valor.anio, 2024);
  EXPECT_EQ(fecha->inf_adic.p_adic_EFechaHora->valor.milisegundos, 500);
  EXPECT_EQ(fecha->inf_adic.p_adic_EFechaHora->valor.flags, FH_SU);

  // Not received: found, nothing stored.
  const uint8_t uno = 1;
  // The return value tells whether the acronym was found, not whether a value was stored. An
  // unknown acronym, as in the NADA call below, gives false without any report.
  EXPECT_TRUE(AlmacenaValorRecibidoEstado(ld->p_grp_est, false, 1, "BIT", &uno));
  EXPECT_FALSE(bit->recibido);
  EXPECT_EQ(bit->inf_adic.p_adic_EBitTexto->valor, 0);
  EXPECT_FALSE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 1, "NADA", &uno));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A size other than the element's is reported and stores nothing, not even
// the part that would fit.
TEST_F(ValoresEstado, AnAnswerOfTheWrongSizeStoresNothing) {
  NODO_ESTADO* e = Estado(ld, med, "IA", EFLOAT);
  NODO_ESTADO* fecha = Estado(ld, med, "FECHA", EFECHA_HORA);
  // Twenty bytes, so that even the longest size tried below stays inside the buffer.
  const auto largo = Bytes("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14");
  for (int32_t tam : {0, 3, 5, 20}) {
    SCOPED_TRACE(tam);
    host().Clear();
    EXPECT_FALSE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, tam, "IA", largo.data()));
    EXPECT_TRUE(Alguna(TextosCajas(), "tamanio == Dame_tam_dato_COM (p_estado, porcion)"));
    EXPECT_FALSE(e->recibido);
    EXPECT_EQ(Valor(e), Bytes("00 00 00 00"));
  }
  // Goes straight to the element, without the search. 15 is one byte short of the 16 a date needs;
  // a partial copy would have left 0x0201, or 513, in the year.
  EXPECT_FALSE(AlmacenaValorEstado(fecha, true, 15, largo.data(), PORCION_COMPLETA));
  EXPECT_FALSE(fecha->recibido);
  EXPECT_EQ(fecha->inf_adic.p_adic_EFechaHora->valor.anio, 0);
}

TEST_F(ValoresEstado, PartsOfARealImaginaryElementFillTheirHalves) {
  NODO_ESTADO* e = Estado(ld, sub, "FASOR", EFLOAT_ANG_RE_IM);
  // Each half is found by its own acronym, and the matching name selects which 2 bytes are
  // written.
  Copia(e->inf_adic.p_adic_EFloatAngReIm->acro_re, "FASOR_RE");
  Copia(e->inf_adic.p_adic_EFloatAngReIm->acro_im, "FASOR_IM");
  const auto parte1 = Bytes("11 22");
  const auto parte2 = Bytes("33 44");
  // The imaginary part comes first to show that the halves are independent: bytes 2 and 3 are
  // filled while 0 and 1 are still zero.
  EXPECT_TRUE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 2, "FASOR_IM", parte2.data()));
  EXPECT_EQ(Valor(e), Bytes("00 00 33 44"));
  EXPECT_TRUE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 2, "FASOR_RE", parte1.data()));
  EXPECT_EQ(Valor(e), Bytes("11 22 33 44"));
  // The element's own acronym is not one of its parts.
  EXPECT_FALSE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 2, "FASOR", parte1.data()));
  // A part takes 2 bytes, never 4.
  const auto cuatro = Bytes("aa bb cc dd");
  EXPECT_FALSE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 4, "FASOR_IM", cuatro.data()));
  EXPECT_EQ(Valor(e), Bytes("11 22 33 44"));
}

TEST_F(ValoresEstado, AnElementWithoutValueStopsTheWalk) {
  // Type 57 has no record and stands before IA in the group. The walk fails on reaching it, so IA
  // is never stored although its acronym and size are right.
  Estado(ld, med, "RARO", 57);
  NODO_ESTADO* luego = Estado(ld, med, "IA", EFLOAT);
  const auto v = Bytes("00 00 80 3f");
  EXPECT_FALSE(AlmacenaValorRecibidoEstado(ld->p_grp_est, true, 4, "IA", v.data()));
  EXPECT_FALSE(luego->recibido);
  EXPECT_TRUE(Alguna(TextosCajas(), "FALSE"));
}

TEST_F(ValoresEstado, TransformationRatiosGoToTheFactor) {
  NODO_ESTADO* e = Estado(ld, sub, "IA", EFLOAT);
  NODO_ESTADO* bit = Estado(ld, med, "BIT", EBIT_TEXTO);
  // Little-endian 0x40000000, which is 2.0f. It replaces the factor of 1.0 set by Estado.
  const auto dos = Bytes("00 00 00 40");
  EXPECT_TRUE(AlmacenaValorFloatEstado(ld->p_grp_est, true, 4, "IA", dos.data()));
  EXPECT_FLOAT_EQ(e->factor, 2.0f);
  EXPECT_TRUE(TextosCajas().empty());
  // A type without a ratio is reported and takes it all the same.
  EXPECT_TRUE(AlmacenaValorFloatEstado(ld->p_grp_est, true, 4, "BIT", dos.data()));
  EXPECT_FLOAT_EQ(bit->factor, 2.0f);
  EXPECT_TRUE(Alguna(TextosCajas(), "p_estado->tipo_est == EENTERO ||"));
  host().Clear();
  const auto medio = Bytes("00 00 00 3f");
  // With 2 bytes instead of 4 the element is still found, so the result is true, but the factor
  // keeps its 2.0. Had the bytes been taken as a float, it would be 0.5.
  EXPECT_TRUE(AlmacenaValorFloatEstado(ld->p_grp_est, true, 2, "IA", medio.data()));
  EXPECT_FLOAT_EQ(e->factor, 2.0f);
  EXPECT_TRUE(Alguna(TextosCajas(), "tamanio == sizeof (float)"));
  EXPECT_FALSE(AlmacenaValorFloatEstado(ld->p_grp_est, true, 4, "NADA", dos.data()));
}

// ---- echoes

class EcosAccion : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACS");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  // T must be the record that belongs to tipo, and it needs a cab header with an acronym. The
  // action has its own acronym and the echo another; AlmacenaEcoAccion looks for the second.
  // Without a group the action goes into the device's root group.
  template <class T>
  NODO_ACCION* Eco(const char* acro, int32_t tipo, const char* acro_eco, GRUPO_ACCIONES* g = nullptr) {
    NODO_ACCION* a = prueba::Accion(ld, g != nullptr ? g : ld->p_grp_acs, acro, tipo);
    auto* r = NuevoRegistro<T>();
    Copia(r->cab.acro, acro_eco);
    a->inf_adic.p = r;
    return a;
  }
  LOGICAL_DEVICE* ld = nullptr;
};

TEST_F(EcosAccion, EchoSizesAndPlaces) {
  NODO_ACCION* bit = Eco<ADIC_ABITECO>("B", A_BIT_ECO, "EB");
  NODO_ACCION* cero = Eco<ADIC_ACONTCEROECO>("C", A_CONT_CERO_ECO, "EC");
  NODO_ACCION* tabla = Eco<ADIC_ATABLAACTIVA>("T", A_TABLA_ACTIVA, "ET");
  NODO_ACCION* hora = Eco<ADIC_ASINCRONIZA>("H", A_SINCRONIZA, "EH");
  NODO_ACCION* mando = prueba::MandoLogico(ld, ld->p_grp_acs, "M", "INT", {1, 2});
  EXPECT_EQ(Dame_tam_dato_COM_ECO(bit), 4);
  EXPECT_EQ(Dame_tam_dato_COM_ECO(cero), 4);
  EXPECT_EQ(Dame_tam_dato_COM_ECO(tabla), 4);
  EXPECT_EQ(Dame_tam_dato_COM_ECO(hora), 16);
  // A logic command keeps its echo as a 2-byte mask with one bit per option.
  EXPECT_EQ(Dame_tam_dato_COM_ECO(mando), 2);
  EXPECT_NE(DamePunteroEcoAccion(cero, REMOTO), nullptr);
  // The A_CONT_CERO_ECO record has no PC copy. Asking for it gives null without a report, unlike a
  // place that is neither REMOTO nor LOCAL, which is reported.
  EXPECT_EQ(DamePunteroEcoAccion(cero, LOCAL), nullptr);
  EXPECT_EQ(DamePunteroEcoAccion(hora, LOCAL),
            reinterpret_cast<uint8_t*>(&hora->inf_adic.p_adic_AdicASincroniza->eco_PC));
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(DamePunteroEcoAccion(bit, 2), nullptr);
  EXPECT_TRUE(Alguna(TextosCajas(), "loc_rem == REMOTO || loc_rem == LOCAL"));
  host().Clear();
  NODO_ACCION* raro = prueba::Accion(ld, ld->p_grp_acs, "R", 75);
  EXPECT_EQ(Dame_tam_dato_COM_ECO(raro), 0);
  EXPECT_TRUE(Alguna(TextosCajas(), "FALSE"));
}

TEST_F(EcosAccion, TheFirstEchoFillsBothCopiesLaterOnesOnlyTheDevice) {
  NODO_ACCION* bit = Eco<ADIC_ABITECO>("B", A_BIT_ECO, "EB");
  NODO_ACCION* cero = Eco<ADIC_ACONTCEROECO>("C", A_CONT_CERO_ECO, "EC");
  const auto uno = Bytes("01 00 00 00");
  const auto cero_b = Bytes("00 00 00 00");
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "EB", uno.data()));
  EXPECT_EQ(bit->inf_adic.p_adic_ABitEco->eco_rele, 1);
  EXPECT_EQ(bit->inf_adic.p_adic_ABitEco->eco_PC, 1);
  EXPECT_TRUE(bit->valor_recibido);
  // The second echo differs from the first on purpose: eco_rele follows it to 0 while eco_PC keeps
  // the 1 of the first.
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "EB", cero_b.data()));
  EXPECT_EQ(bit->inf_adic.p_adic_ABitEco->eco_rele, 0);
  EXPECT_EQ(bit->inf_adic.p_adic_ABitEco->eco_PC, 1);
  const auto siete = Bytes("07 00 00 00");
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "EC", siete.data()));
  EXPECT_EQ(cero->inf_adic.p_adic_AContCeroEco->eco_rele, 7);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(EcosAccion, AMissingOrMisSizedEchoChangesNothing) {
  NODO_ACCION* bit = Eco<ADIC_ABITECO>("B", A_BIT_ECO, "EB");
  const auto uno = Bytes("01 00 00 00 00");
  // The result is true because the acronym matched, even though nothing was received. The report
  // names the action's own acronym, B, not the echo's, EB.
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, false, 4, "EB", uno.data()));
  EXPECT_TRUE(Alguna(TextosCajas(), "Eco de acción no existente:acro ac=B"));
  EXPECT_FALSE(bit->valor_recibido);
  host().Clear();
  // One size is empty, one short and one a byte too long; uno has 5 bytes so that the last can be
  // read. The acronym matches each time, so the result remains true.
  for (int32_t tam : {0, 2, 5}) {
    EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, tam, "EB", uno.data()));
  }
  EXPECT_TRUE(Alguna(TextosCajas(), "tamanio == Dame_tam_dato_COM_ECO (p_accion)"));
  EXPECT_FALSE(bit->valor_recibido);
  EXPECT_EQ(bit->inf_adic.p_adic_ABitEco->eco_rele, 0);
}

TEST_F(EcosAccion, EverySynchronisationEchoLeavesThePcClockInThePcEcho) {
  NODO_ACCION* hora = Eco<ADIC_ASINCRONIZA>("H", A_SINCRONIZA, "EH");
  const auto f = Bytes("d0 07 01 01 00 00 00 00 00 00 00 00 00 00 00 00");  // 1 January 2000
  // Two rounds show that the PC echo is not a copy of the first device echo, as it is for a bit:
  // eco_rele takes the year 2000 from the bytes, and eco_PC takes the current local time.
  for (int vez = 0; vez < 2; ++vez) {
    const std::time_t antes = std::time(nullptr);
    EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 16, "EH", f.data()));
    const ADIC_ASINCRONIZA* r = hora->inf_adic.p_adic_AdicASincroniza;
    EXPECT_EQ(r->eco_rele.anio, 2000);
    std::tm local{};
    localtime_r(&antes, &local);
    // tm_year counts from 1900, while the record holds the full year. Its month starts at 1, not
    // at 0 as in tm_mon.
    EXPECT_EQ(r->eco_PC.anio, local.tm_year + 1900);
    EXPECT_GE(r->eco_PC.mes, 1);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(EcosAccion, LogicCommandEchoesSetTheBitOfEverySharingCommand) {
  GRUPO_ACCIONES* sub = prueba::GrupoAcc(ld, ld->p_grp_acs, "ACS\\SUB");
  NODO_ACCION* m52 = prueba::MandoLogico(ld, ld->p_grp_acs, "M52", "INT", {1, 2});
  NODO_ACCION* m79 = prueba::MandoLogico(ld, ld->p_grp_acs, "M79", "REE", {1, 2});
  NODO_ACCION* oculto = prueba::MandoLogico(ld, sub, "MS", "INT", {1});  // subgroups are not entered
  NODO_ACCION* vacio = prueba::MandoLogico(ld, ld->p_grp_acs, "MV", "SIN", {1});
  // A command is tied to the record of the same name, and the position of an option in that record
  // is its bit in the mask. CERRADO is option 1 of INT but option 2 of REE, so one echo sets
  // different bits in the two commands.
  prueba::AnadeRecMando(ld, "INT", {}, 2);
  Copia(ld->p_rec_mandos[0].opciones[0], "ABIERTO");
  Copia(ld->p_rec_mandos[0].opciones[1], "CERRADO");
  prueba::AnadeRecMando(ld, "REE", {}, 3);
  Copia(ld->p_rec_mandos[1].opciones[0], "BLOQ");
  Copia(ld->p_rec_mandos[1].opciones[1], "X");
  Copia(ld->p_rec_mandos[1].opciones[2], "CERRADO");
  prueba::AnadeRecMando(ld, "SIN", {}, 0);
  // The echo of an option arrives as a 4-byte value of its own, not as the 2-byte mask of the
  // whole command.
  const uint8_t uno[4] = {1, 0, 0, 0};
  const uint8_t cero[4] = {0, 0, 0, 0};
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "CERRADO", uno));
  EXPECT_EQ(m52->inf_adic.p_adic_AMandoLogico->eco_rele, 0b10);
  EXPECT_EQ(m79->inf_adic.p_adic_AMandoLogico->eco_rele, 0b100);
  EXPECT_TRUE(m52->valor_recibido);
  EXPECT_TRUE(m79->valor_recibido);
  EXPECT_FALSE(oculto->valor_recibido);
  EXPECT_TRUE(vacio->valor_recibido);  // a record without elements only marks
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "ABIERTO", uno));
  // A zero clears only the bit of its option. M52 goes from 0b11 to 0b01 and keeps ABIERTO; M79
  // has no ABIERTO option, so it goes from 0b100 to 0.
  EXPECT_TRUE(AlmacenaEcoAccion(ld->p_grp_acs, true, 4, "CERRADO", cero));
  EXPECT_EQ(m52->inf_adic.p_adic_AMandoLogico->eco_rele, 0b01);
  EXPECT_EQ(m79->inf_adic.p_adic_AMandoLogico->eco_rele, 0);
}

// ---- numbers

TEST(NumerosRemotos, TranslationsFallBackToTheSameNumber) {
  // There is no fixture here, so the test creates and frees its own device. The EXPECT checks do
  // not leave the test when they fail, so the release at the end is still reached.
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_rec_sens = 2;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(2);
  ld->p_rec_sens[0].num_sen_univ = 1000;
  ld->p_rec_sens[0].num_sen_part = 7;
  ld->p_rec_sens[1].num_sen_univ = 1001;
  ld->p_rec_sens[1].num_sen_part = 7;  // the first match wins
  ld->n_rec_mags = 1;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(1);
  ld->p_rec_mags[0].num_univ = 500;
  ld->p_rec_mags[0].num_part = 3;
  EXPECT_EQ(NumSenialRemotoALocal(7, ld), 1000);
  EXPECT_EQ(NumSenialRemotoALocal(8, ld), 8);
  EXPECT_EQ(NumSenialLocalARemoto(1001, ld), 7);
  // 7 is a remote number and matches no local one, so it comes back unchanged. The direction of
  // the call decides which field is searched.
  EXPECT_EQ(NumSenialLocalARemoto(7, ld), 7);
  EXPECT_EQ(NumMagnitudRemotoALocal(3, ld), 500);
  EXPECT_EQ(NumMagnitudLocalARemoto(500, ld), 3);
  EXPECT_EQ(NumMagnitudLocalARemoto(3, ld), 3);
  // The first table points to its remote numbers instead of holding them, so this array must live
  // as long as the table is used.
  const int32_t remotos[] = {40, 41};
  const PAR_SENIAL_REMOTA pares_r[] = {{10, &remotos[0]}, {11, &remotos[1]}};
  const PAR_SENIAL pares[] = {{10, 40}, {11, 41}};
  EXPECT_EQ(NumSenialRemotoALocalEnTabla(41, 2, pares_r), 11);
  // The count limits the search. With 1 only the pair for 40 is looked at, so 41 is not found and
  // is returned as it is.
  EXPECT_EQ(NumSenialRemotoALocalEnTabla(41, 1, pares_r), 41);
  EXPECT_EQ(NumSenialLocalARemotoEnTabla(10, 2, pares), 40);
  EXPECT_EQ(NumSenialLocalARemotoEnTabla(12, 2, pares), 12);
  LiberaLD(ld);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
