/*
 * Checks how values of settings are stored, validated, compared, defaulted and packed for
 * communication. The fixture builds a device with two tables and one group, and the tests pass
 * byte buffers shaped like received data to the storing routine, then look at the raw slot and at
 * the bits for presence, invalidity and difference. An invalid value is kept as received in the
 * relay copy but replaced by the default in the PC copy, and a rejected or unreceived one changes
 * nothing. Settings need a record with data blocks for both copies before anything is stored in
 * them.
 */
#include "model/valores_ajuste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "core/orden_bytes.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Copies the float's bits into an integer and writes that with Escribe32, so the bytes have the
// order in which the stored values are read.
std::vector<uint8_t> Real(float f) {
  std::vector<uint8_t> b(4);
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  Escribe32(b.data(), v);
  return b;
}

// The inverse of Real, used to look at a slot directly.
float LeeReal(const uint8_t* p) {
  const uint32_t v = Lee32(p);
  float f = 0;
  std::memcpy(&f, &v, 4);
  return f;
}

// Always gives four bytes; a type of one byte reads just the first, so 20 works for it too.
std::vector<uint8_t> Entero(int32_t v) {
  std::vector<uint8_t> b(4);
  Escribe32(b.data(), static_cast<uint32_t>(v));
  return b;
}

// The rest is filled with zeros; a text of 16 characters or more is cut and has no terminator.
std::vector<uint8_t> Texto16(const char* t) {
  std::vector<uint8_t> b(16, 0);
  std::memcpy(b.data(), t, std::min<std::size_t>(std::strlen(t), 16));
  return b;
}

// The width is that of one stored element, which can differ from the size in a communication
// buffer: an IP address takes 4 bytes here and 16 as text.
template <class R>
R* Registro(NODO_AJUSTE* a, int32_t ancho) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho * prueba::Copias(a)));
  r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho * prueba::Copias(a)));
  a->inf_adic.p = r;
  return r;
}

// Two tables, so the valid table numbers are 0 and 1 and the presence bits of a full copy add up
// to 3.
class ValoresAjuste : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 2;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  NODO_AJUSTE* Float(float inf, float sup, float incr, float def, bool tablas = true) {
    NODO_AJUSTE* a = prueba::AjusteFloat(ld, grp, "F", tablas);
    a->inf_adic.p_adic_float->lim = LIMITES_FLOAT{inf, sup, incr, def, 2};
    return a;
  }
  NODO_AJUSTE* Int32(int32_t inf, int32_t sup, int32_t incr, int32_t def) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "I", DINT32, false);
    auto* r = Registro<ADIC_INT32>(a, 4);
    r->val_inf = inf;
    r->val_sup = sup;
    r->incr = incr;
    r->val_def = def;
    return a;
  }
  NODO_AJUSTE* Ip(int32_t tipo, bool tablas = false) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "IP", tipo, tablas);
    auto* r = Registro<ADIC_DIR_IP>(a, 4);
    const uint8_t def[4] = {1, 2, 3, 4};
    std::memcpy(r->val_def, def, 4);
    return a;
  }
  // Gives the address inside the copy itself, so tests can also write through it without going
  // through validation.
  uint8_t* Elem(NODO_AJUSTE* a, int32_t t, int32_t copia) {
    return static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia));
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

TEST_F(ValoresAjuste, TamaniosEnBufferYEnCopia) {
  NODO_AJUSTE* ip = Ip(DDIR_IP_ASCII);
  EXPECT_EQ(Dame_tam_dato_COM(ip), 16);
  EXPECT_EQ(DameTamElementoAjuste(ip), 4);
  NODO_AJUSTE* txt = prueba::Ajuste(ld, grp, "T", DOS8XASCII, false);
  // The buffer size follows the longest text allowed, 20, while each stored element keeps its full
  // 128 bytes.
  Registro<ADIC_OS8XASCII>(txt, 128)->long_max = 20;
  EXPECT_EQ(Dame_tam_dato_COM(txt), 20);
  EXPECT_EQ(DameTamElementoAjuste(txt), 128);
  NODO_AJUSTE* w = prueba::Ajuste(ld, grp, "W", DWORDENUM, false);
  Registro<ADIC_ENUM>(w, 2);
  EXPECT_EQ(Dame_tam_dato_COM(w), 2);
  NODO_AJUSTE* h = prueba::Ajuste(ld, grp, "H", DHHMM00, false);
  Registro<ADIC_HHMM>(h, 3);
  EXPECT_EQ(Dame_tam_dato_COM(h), 3);
  NODO_AJUSTE* m = prueba::Ajuste(ld, grp, "M", DDIR_MAC, false);
  Registro<ADIC_DIR_MAC>(m, 6);
  EXPECT_EQ(Dame_tam_dato_COM(m), 6);
  NODO_AJUSTE* raro = prueba::Ajuste(ld, grp, "R", 99, false);
  raro->inf_adic.p = NuevoRegistro<ADIC_BOOL>();
  // An unknown type has size 0 and is reported.
  EXPECT_EQ(Dame_tam_dato_COM(raro), 0);
  EXPECT_FALSE(TextosCajas().empty());
  // Freed by hand and set to null, because the device's release goes by type and this type is
  // unknown to it.
  std::free(raro->inf_adic.p);
  raro->inf_adic.p = nullptr;
}

// A value may pass a limit by up to half a step: with limit 10 and step 0.5 the edge is 10.25, so
// 10.2 is valid and 10.3 is not. Table 1 is bit 1, hence the 2 in the masks.
TEST_F(ValoresAjuste, FloatDentroDeMedioPasoYFueraSegunCopia) {
  NODO_AJUSTE* a = Float(0.0f, 10.0f, 0.5f, 3.0f);
  const auto ok = Real(10.2f);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, ok.data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_FLOAT_EQ(LeeReal(Elem(a, 1, REMOTO)), 10.2f);
  EXPECT_EQ(a->bits_valor_rele, 2u);
  EXPECT_EQ(a->bits_inv, 0u);

  const auto malo = Real(10.3f);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, malo.data(), REMOTO), ResultadoAlmacena::Invalido);
  EXPECT_FLOAT_EQ(LeeReal(Elem(a, 1, REMOTO)), 10.3f);
  EXPECT_EQ(a->bits_inv, 2u);
  // The same bad value written to the PC copy leaves the default 3 there, and the slot still
  // counts as filled.
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, malo.data(), LOCAL), ResultadoAlmacena::Invalido);
  EXPECT_FLOAT_EQ(LeeReal(Elem(a, 1, LOCAL)), 3.0f);
  EXPECT_EQ(a->bits_valor_PC, 2u);

  // A valid value clears the mark; a NaN never passes.
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, ok.data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_EQ(a->bits_inv, 0u);
  const auto nan = Real(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 0, nan.data(), REMOTO), ResultadoAlmacena::Invalido);
  EXPECT_TRUE(TextosCajas().empty());
}

// A difference needs a value in both copies: the relay's 5 alone gives none, a PC value of 6 adds
// one, and a PC value of 5 removes it again. The device's total follows each change.
TEST_F(ValoresAjuste, CadaValorGuardadoRecuentaSuDiferencia) {
  NODO_AJUSTE* a = Float(0.0f, 10.0f, 0.5f, 3.0f);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, Real(5.0f).data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_EQ(a->bits_diff, 0u);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, Real(6.0f).data(), LOCAL), ResultadoAlmacena::Valido);
  EXPECT_EQ(a->bits_diff, 2u);
  EXPECT_EQ(ld->tot_diffs, 1);
  // Not received: nothing, not even the recount, changes.
  EXPECT_EQ(AlmacenaValorAjuste(a, false, 4, 1, Real(5.0f).data(), LOCAL), ResultadoAlmacena::NoRecibido);
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 1, Real(5.0f).data(), LOCAL), ResultadoAlmacena::Valido);
  EXPECT_EQ(ld->tot_diffs, 0);
  // A default written with the recount differs from the device's 5.
  PonValorPorDefecto(a, 1, 2, true, false);
  EXPECT_EQ(ld->tot_diffs, 1);
}

// Valid values lie within the limits and a whole number of steps from the lower one: with 0 to 100
// by 10, 30 passes, 35 is off the step and 110 is too high. With equal limits and step 0 just that
// one value passes.
TEST_F(ValoresAjuste, Int32ComprobadoEn64Bits) {
  struct Caso {
    int32_t inf, sup, incr, valor;
    ResultadoAlmacena esperado;
  };
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const Caso casos[] = {
      {5, 5, 0, 5, ResultadoAlmacena::Valido},
      {5, 5, 0, 6, ResultadoAlmacena::Invalido},
      {0, 100, 10, 30, ResultadoAlmacena::Valido},
      {0, 100, 10, 35, ResultadoAlmacena::Invalido},
      {0, 100, 10, 110, ResultadoAlmacena::Invalido},
      // (max - min) overflows 32 bits: 2^32 - 1 is 3 past a multiple of 7.
      {kMin, kMax, 7, kMax, ResultadoAlmacena::Invalido},
      {kMin, kMax, 7, kMin + 7, ResultadoAlmacena::Valido},
      {kMin, kMax, -1, kMax, ResultadoAlmacena::Valido},
  };
  for (const Caso& c : casos) {
    // The default is set to the lower limit so that the setting itself is consistent in each case.
    NODO_AJUSTE* a = Int32(c.inf, c.sup, c.incr, c.inf);
    const auto v = Entero(c.valor);
    EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 0, v.data(), REMOTO), c.esperado) << c.inf << " " << c.valor;
  }
  EXPECT_TRUE(TextosCajas().empty());

  // A step of 0 between different limits is reported; only the lower passes.
  NODO_AJUSTE* a = Int32(0, 10, 0, 0);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 0, Entero(0).data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 4, 0, Entero(5).data(), REMOTO), ResultadoAlmacena::Invalido);
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(ValoresAjuste, DireccionIpEnTexto) {
  NODO_AJUSTE* a = Ip(DDIR_IP_ASCII);
  const auto bien = Texto16("192.168.001.010");
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 16, 0, bien.data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_EQ(std::vector<uint8_t>(Elem(a, 0, REMOTO), Elem(a, 0, REMOTO) + 4), (std::vector<uint8_t>{192, 168, 1, 10}));

  for (const char* malo : {"192.168.1.300", "192.168.1", "a.b.c.d", "1..2.3", "99999999999.1.1.1"}) {
    const auto b = Texto16(malo);
    EXPECT_EQ(AlmacenaValorAjuste(a, true, 16, 0, b.data(), REMOTO), ResultadoAlmacena::Invalido) << malo;
    EXPECT_EQ(std::memcmp(Elem(a, 0, REMOTO), malo, 4), 0);
    EXPECT_EQ(a->bits_inv, 1u);
  }
  auto alto = Texto16("1.2.3.4");
  // The text ends at byte 7, so this stray byte lies behind the terminator; the whole field is
  // checked and it still makes the value invalid.
  alto[14] = 0xC3;
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 16, 0, alto.data(), REMOTO), ResultadoAlmacena::Invalido);
  // Invalid into the PC copy: the default.
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 16, 0, Texto16("1.2.3.999").data(), LOCAL), ResultadoAlmacena::Invalido);
  EXPECT_EQ(std::vector<uint8_t>(Elem(a, 0, LOCAL), Elem(a, 0, LOCAL) + 4), (std::vector<uint8_t>{1, 2, 3, 4}));

  const uint8_t ip[4] = {10, 0, 0, 1};
  std::memcpy(Elem(a, 0, LOCAL), ip, 4);
  // Filling with 0xAA shows that the final zero was written by the call: the padded text takes 15
  // characters and the terminator the sixteenth.
  std::vector<uint8_t> buffer(16, 0xAA);
  ASSERT_TRUE(ValorAjusteABufferCom(buffer.data(), Elem(a, 0, LOCAL), a, 16));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), "010.000.000.001");
  EXPECT_EQ(buffer[15], 0);
}

// Not received is a quiet outcome, while a wrong size, table or copy is rejected with a box;
// neither may touch values or marks.
TEST_F(ValoresAjuste, NoRecibidoYRechazosNoTocanNada) {
  NODO_AJUSTE* b = prueba::Ajuste(ld, grp, "B", DBOOL, true);
  Registro<ADIC_BOOL>(b, 1);
  const uint8_t uno = 1;
  EXPECT_EQ(AlmacenaValorAjuste(b, false, 1, 0, &uno, REMOTO), ResultadoAlmacena::NoRecibido);
  EXPECT_EQ(b->bits_valor_rele | b->bits_inv, 0u);
  EXPECT_TRUE(TextosCajas().empty());

  // Wrong size (cut short or oversized), a table past the copies, another
  // copy: reported, nothing read, written or marked.
  NODO_AJUSTE* ip = Ip(DDIR_IP_ASCII, true);
  // One byte longer than the field, so that the oversized case still points at a buffer of the
  // length it states.
  const std::vector<uint8_t> largo(17, '1');
  struct Caso {
    NODO_AJUSTE* a;
    int32_t tam, tabla, copia;
  };
  const Caso casos[] = {{ip, 15, 0, REMOTO}, {ip, 17, 0, REMOTO}, {ip, 16, 2, REMOTO},
                        {ip, 16, -1, LOCAL}, {ip, 16, 0, 7},      {b, 1, 2, REMOTO}};
  for (const Caso& c : casos) {
    host().Clear();
    EXPECT_EQ(AlmacenaValorAjuste(c.a, true, c.tam, c.tabla, largo.data(), c.copia), ResultadoAlmacena::Rechazado);
    EXPECT_EQ(c.a->bits_valor_rele | c.a->bits_valor_PC | c.a->bits_inv, 0u);
    EXPECT_FALSE(TextosCajas().empty());
  }
  // Table 1 still holds the zeros of the new record, so no rejected call wrote there.
  EXPECT_EQ(Lee32(Elem(ip, 1, REMOTO)), 0u);
  std::vector<uint8_t> buffer(16);
  EXPECT_FALSE(ValorAjusteABufferCom(buffer.data(), Elem(ip, 0, LOCAL), ip, 15));

  // A DBOOL byte other than 0 or 1.
  const uint8_t dos = 2;
  EXPECT_EQ(AlmacenaValorAjuste(b, true, 1, 1, &dos, REMOTO), ResultadoAlmacena::Invalido);
  EXPECT_EQ(b->bits_inv, 2u);
  // The relay copy keeps the invalid 2, so what the device sent can still be shown.
  EXPECT_EQ(*Elem(b, 1, REMOTO), 2);
}

// A group's subgroups are searched before its own settings, so the X in the subgroup wins over the
// one in its parent. The index and the direct search through the tree must agree on this.
TEST_F(ValoresAjuste, AcronimoCompartidoVaAlPrimeroEnProfundidad) {
  GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
  NODO_AJUSTE* primero = prueba::Ajuste(ld, sub, "X", DBOOL, false);
  Registro<ADIC_BOOL>(primero, 1);
  NODO_AJUSTE* segundo = prueba::Ajuste(ld, grp, "X", DBOOL, false);
  Registro<ADIC_BOOL>(segundo, 1);
  const uint8_t uno = 1;

  const IndiceAjustes indice(ld->p_grp_ajs);
  EXPECT_EQ(indice.Busca("X"), primero);
  EXPECT_TRUE(AlmacenaValorRecibidoAjuste(indice, true, 1, "X", 0, &uno, REMOTO));
  EXPECT_EQ(primero->bits_valor_rele, 1u);
  EXPECT_EQ(segundo->bits_valor_rele, 0u);
  // Case counts in the lookup, and an acronym that is not found makes the call return false.
  EXPECT_FALSE(AlmacenaValorRecibidoAjuste(indice, true, 1, "x", 0, &uno, REMOTO));

  EXPECT_TRUE(AlmacenaValorRecibidoAjuste(ld->p_grp_ajs, true, 1, "X", 0, &uno, LOCAL));
  EXPECT_EQ(primero->bits_valor_PC, 1u);
  EXPECT_EQ(segundo->bits_valor_PC, 0u);
  EXPECT_FALSE(AlmacenaValorRecibidoAjuste(ld->p_grp_ajs, true, 1, "NADA", 0, &uno, LOCAL));
}

TEST_F(ValoresAjuste, EnumeradosLeenSuAnchoYCompruebanLaLista) {
  NODO_AJUSTE* a = prueba::AjusteEnum(ld, grp, "E", DBYTEENUM, 3);  // options 0, 10, 20
  // The size passed is 1, so only the first byte of the four is read; 20 is one of the options and
  // 21 is not.
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 1, 0, Entero(20).data(), REMOTO), ResultadoAlmacena::Valido);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, 1, 0, Entero(21).data(), REMOTO), ResultadoAlmacena::Invalido);
  EXPECT_TRUE(TextosCajas().empty());

  const OPCION_ENUM ops[2] = {{4, "a"}, {7, "b"}};
  EXPECT_TRUE(ExisteOpcion(2, ops, 7));
  // The count bounds the search: with 1, the second option is not looked at although it is in the
  // array.
  EXPECT_FALSE(ExisteOpcion(1, ops, 7));
  EXPECT_FALSE(ExisteOpcion(0, nullptr, 7));
  EXPECT_TRUE(TextosCajas().empty());
  // A null list is accepted with count 0 but reported with a positive count, and a negative count
  // is reported too.
  EXPECT_FALSE(ExisteOpcion(3, nullptr, 7));
  EXPECT_FALSE(ExisteOpcion(-1, ops, 4));
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(ValoresAjuste, ValoresPorDefectoYAlternativos) {
  NODO_AJUSTE* b = prueba::Ajuste(ld, grp, "B", DBOOL, true);
  Registro<ADIC_BOOL>(b, 1)->val_def = 1;
  // Slots go from the first number up to but not including the second, so 0 and 2 cover both
  // tables, and the next call with 1 and 2 changes table 1 only. The last flag asks for the
  // alternate value, which must differ from the default.
  PonValorPorDefecto(b, 0, 2, true, false);
  EXPECT_EQ(*Elem(b, 1, LOCAL), 1);
  PonValorPorDefecto(b, 1, 2, true, true);
  EXPECT_EQ(*Elem(b, 0, LOCAL), 1);
  EXPECT_EQ(*Elem(b, 1, LOCAL), 0);
  EXPECT_EQ(b->bits_valor_PC, 3u);

  struct CasoInt {
    int32_t inf, sup, def, alternativo;
  };
  // The alternate is the lower limit unless the default is already there, in which case it is the
  // upper one: default 5 in 2 to 9 gives 2, default 2 gives 9.
  for (const CasoInt& c : {CasoInt{2, 9, 5, 2}, CasoInt{2, 9, 2, 9}}) {
    NODO_AJUSTE* a = Int32(c.inf, c.sup, 1, c.def);
    PonValorPorDefecto(a, 0, 1, true, false);
    EXPECT_EQ(LeeEntero32(Elem(a, 0, LOCAL)), c.def);
    PonValorPorDefecto(a, 0, 1, true, true);
    EXPECT_EQ(LeeEntero32(Elem(a, 0, LOCAL)), c.alternativo);
  }

  NODO_AJUSTE* f = Float(1.0f, 8.0f, 0.5f, 1.0f, false);
  PonValorPorDefecto(f, 0, 1, true, true);
  EXPECT_FLOAT_EQ(LeeReal(Elem(f, 0, LOCAL)), 8.0f);

  NODO_AJUSTE* txt = prueba::Ajuste(ld, grp, "T", DOS8XASCII, false);
  auto* rt = Registro<ADIC_OS8XASCII>(txt, 128);
  rt->long_max = 20;
  std::strcpy(rt->val_def, "Linea");
  PonValorPorDefecto(txt, 0, 1, true, false);
  EXPECT_STREQ(reinterpret_cast<const char*>(Elem(txt, 0, LOCAL)), "Linea");
  PonValorPorDefecto(txt, 0, 1, true, true);
  EXPECT_STREQ(reinterpret_cast<const char*>(Elem(txt, 0, LOCAL)), "A");
  // With room for one character the alternate "A" no longer fits beside its terminator, so the
  // text ends up empty.
  rt->long_max = 1;
  PonValorPorDefecto(txt, 0, 1, true, true);
  EXPECT_STREQ(reinterpret_cast<const char*>(Elem(txt, 0, LOCAL)), "");

  NODO_AJUSTE* ip = Ip(DDIR_IP);
  PonValorPorDefecto(ip, 0, 1, true, true);
  // The alternate address is made of the character 3, not of the number 3, in all its bytes.
  EXPECT_EQ(std::memcmp(Elem(ip, 0, LOCAL), "3333", 4), 0);
  NODO_AJUSTE* mac = prueba::Ajuste(ld, grp, "MAC", DDIR_MAC, false);
  Registro<ADIC_DIR_MAC>(mac, 6);
  PonValorPorDefecto(mac, 0, 1, true, true);
  EXPECT_EQ(std::memcmp(Elem(mac, 0, LOCAL), "333333", 6), 0);

  NODO_AJUSTE* h = prueba::Ajuste(ld, grp, "H", DHHMM00, false);
  auto* rh = Registro<ADIC_HHMM>(h, 3);
  rh->hora = 7;
  PonValorPorDefecto(h, 0, 1, true, true);
  // The hour keeps its default 7 and the second byte becomes 1, which is enough to differ from the
  // default.
  EXPECT_EQ(std::vector<uint8_t>(Elem(h, 0, LOCAL), Elem(h, 0, LOCAL) + 3), (std::vector<uint8_t>{7, 1, 0}));
  EXPECT_TRUE(TextosCajas().empty());

  // Slots past the copies are refused.
  PonValorPorDefecto(b, 1, 3, true, false);
  EXPECT_FALSE(TextosCajas().empty());
}

TEST(OrdenaYQuitaDuplicados, OrdenaQuitaYRellena) {
  std::vector<uint32_t> e = {5, 3, 5, 0xFFFF};
  // Sorted, the numbers are 3, 5, 5 and 0xFFFF; the second 5 goes and the freed place at the end
  // is filled with 0xFFFF, as the last argument asks.
  OrdenaYQuitaDuplicados(4, e.data(), true);
  EXPECT_EQ(e, (std::vector<uint32_t>{3, 5, 0xFFFF, 0xFFFF}));

  // The first of equal numbers keeps its flag; the room freed keeps its bits
  // above the number.
  e = {7 | REF_FLAG, 2, 7, 2 | REF_FLAG};
  // Ordered by number the row is 2, 2 with flag, 7 with flag, 7. The first of each pair stays, and
  // the two places left over have their number set to 0: the one that held the flagged 7 keeps the
  // flag, the other ends as plain 0.
  OrdenaYQuitaDuplicados(4, e.data(), false);
  EXPECT_EQ(e, (std::vector<uint32_t>{2, 7 | REF_FLAG, REF_FLAG, 0}));
}

// The alternate gives way to the default only when complete parameters and the CSV file are both
// set and the setting has no CID entry; in the other four cases it stands.
TEST_F(ValoresAjuste, AlternativoConLaHerramientaSoloEnAjustesConCid) {
  struct Caso {
    bool completos, csv, cid;
    uint8_t esperado;  // the default is 1, the alternate 0
  };
  const Caso casos[] = {
      {true, true, false, 1},  {true, true, true, 0},  {true, false, false, 0},
      {false, true, false, 0}, {false, false, true, 0},
  };
  NODO_AJUSTE* b = prueba::Ajuste(ld, grp, "B", DBOOL, false);
  Registro<ADIC_BOOL>(b, 1)->val_def = 1;
  // Lends its address as a non-null pointer; no real CID entry stands behind it.
  int marca = 0;
  for (const Caso& c : casos) {
    TarsyFendral fendral;
    if (c.completos) fendral.PonParametrosCompletos();
    if (c.csv) fendral.SetCSVCID2Tarsy("/x/cid2t.csv");
    FijaTarsyFendralPrograma(&fendral);
    b->p_cid_tk = c.cid ? reinterpret_cast<CID_TK*>(&marca) : nullptr;
    PonValorPorDefecto(b, 0, 1, true, true);
    // Both pointers are cleared before the next round: the tool object dies at the end of this
    // one, and the setting must not keep an address that is not a CID entry.
    b->p_cid_tk = nullptr;
    FijaTarsyFendralPrograma(nullptr);
    EXPECT_EQ(*Elem(b, 0, LOCAL), c.esperado) << c.completos << c.csv << c.cid;
  }
  EXPECT_TRUE(TextosCajas().empty());

  // Without the companion tool at all, the alternate flag stands.
  PonValorPorDefecto(b, 0, 1, true, true);
  EXPECT_EQ(*Elem(b, 0, LOCAL), 0);
}

TEST_F(ValoresAjuste, TipoFueraDeRangoSeRechaza) {
  NODO_AJUSTE* f = Float(1.0f, 8.0f, 0.5f, 2.0f, false);
  f->tipo_aj = 63;
  PonValorPorDefecto(f, 0, 1, true, false);
  // The real type is put back so that the record can be released with the device, and the PC bits
  // show that nothing was written.
  f->tipo_aj = DFLOAT;
  EXPECT_FALSE(TextosCajas().empty());
  EXPECT_EQ(f->bits_valor_PC, 0u);
}

TEST_F(ValoresAjuste, SalidasRecibidasQuedanNormalizadasEnElPC) {
  NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "SDS", DSDS, true);
  auto* r = NuevoRegistro<ADIC_SDS>();
  // These counts size the arrays below: three references joined by OR and two by AND for each of
  // the two tables, in both copies.
  r->num_SDs_fis = 1;
  r->num_SDs_B_OR = 3;
  r->num_SDs_B_AND = 2;
  for (SALIDA_LOGICA** copia : {&r->p_datos_Rele, &r->p_datos_PC}) {
    *copia = NuevoRegistro<SALIDA_LOGICA>(2);
    for (int i = 0; i < 2; ++i) {
      (*copia)[i].p_B_OR = NuevoRegistro<uint32_t>(3);
      (*copia)[i].p_B_AND = NuevoRegistro<uint32_t>(2);
    }
  }
  a->inf_adic.p_adic_SDs = r;
  const int32_t tam = Dame_tam_dato_COM(a);
  ASSERT_EQ(tam, 70656);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(tam), 0);
  // The first word is the number of OR references and the references follow it: 9, 4, 9. Stored in
  // the PC copy they become 4, 9 and the filler 0xFFFF, sorted and without the repeated 9.
  Escribe32(buffer.data(), 3);
  Escribe32(buffer.data() + 4, 9);
  Escribe32(buffer.data() + 8, 4);
  Escribe32(buffer.data() + 12, 9);
  EXPECT_EQ(AlmacenaValorAjuste(a, true, tam, 1, buffer.data(), LOCAL), ResultadoAlmacena::Valido);
  EXPECT_EQ(a->bits_valor_PC, 2u);
  const SALIDA_LOGICA* s = DameSalidasTabla(a, 1, LOCAL);
  EXPECT_EQ(s->p_B_OR[0], 4u);
  EXPECT_EQ(s->p_B_OR[1], 9u);
  EXPECT_EQ(s->p_B_OR[2], 0xFFFFu);
  // The size must match exactly; even one byte less is rejected.
  EXPECT_EQ(AlmacenaValorAjuste(a, true, tam - 1, 1, buffer.data(), LOCAL), ResultadoAlmacena::Rechazado);

  // Packing the table sends what the PC copy holds.
  std::vector<uint8_t> salida(static_cast<std::size_t>(tam));
  ASSERT_TRUE(ValorAjusteABufferCom(salida.data(), DamePunteroValorAjuste(a, 1, LOCAL), a, tam));
  // The count sent is still 3, the room of the list, although two real references are left; the
  // first one is compared without its flag bits.
  EXPECT_EQ(Lee32(salida.data()), 3u);
  EXPECT_EQ(Lee32(salida.data() + 4) & REF_NUMERO, 4u);

  PonValorPorDefecto(a, 0, 2, true, false);
  // The default for outputs is an empty list, so the reference stored before is gone from table 1.
  EXPECT_EQ(DameSalidasTabla(a, 1, LOCAL)->p_B_OR[0], REF_NINGUNA);
  EXPECT_EQ(a->bits_valor_PC, 3u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
