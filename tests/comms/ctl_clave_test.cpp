// The device password cache: how long a password stays usable and the login
// payloads built from it.

#include "comms/CtlClave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// The fake clock's time, which the tests move by hand so that minutes of waiting cost nothing. It
// counts in the same unit as the cache's period of 600.
int64_t g_ahora = 1000;
int64_t RelojPrueba() {
  return g_ahora;
}

// Zero-filled 128-byte buffer, since set_Clave gets a bare pointer with no length. The copy is not
// bounded, so the text must not exceed 128 characters. The temporary vector lives until the end of
// the calling statement, long enough for the set_Clave call.
std::vector<uint8_t> Texto128(const std::string& texto) {
  std::vector<uint8_t> b(128, 0);
  std::memcpy(b.data(), texto.data(), texto.size());
  return b;
}

class ClaveEquipo : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // g_ahora is shared by the whole file, so without this reset one test would start at the time
    // the previous one left.
    g_ahora = 1000;
    CCtlClave::FijaReloj(RelojPrueba);
  }
  void TearDown() override {
    // The clock belongs to the class and not to an object, so it would otherwise stay set after
    // this test.
    CCtlClave::FijaReloj(nullptr);
    PruebaConEntorno::TearDown();
  }
  // Returns the payload as hex text, or "fallo" when the cache refuses, so a test can compare
  // either outcome as a string. Both output codes must equal the login kind the cache holds.
  std::string Payload(const CCtlClave& c, bool espacios) {
    uint8_t p[TAM_PAYLOAD_CLAVE];
    int n = 0;
    uint8_t tipo = 0;
    uint8_t cot = 0;
    const bool ok = espacios ? c.DameClaveConEspacios(p, sizeof p, &n, &tipo, &cot)
                             : c.DameClaveConCeros(p, sizeof p, &n, &tipo, &cot);
    if (!ok) return "fallo";
    EXPECT_EQ(tipo, c.TypeID);
    EXPECT_EQ(cot, c.TypeID);
    return prueba::Hex(p, static_cast<std::size_t>(n));
  }
};

TEST_F(ClaveEquipo, TypedPasswordIsUsableWithoutLimitUntilTheDeviceAcceptsIt) {
  CCtlClave c;
  EXPECT_FALSE(c.ExisteClave(0));
  c.set_Clave(TYPEID_CLAVE, Texto128("12345").data(), nullptr);
  // Far beyond the 600 period: the limit starts to count only after ValidarClave, which this test
  // never calls, and ExisteClaveYRenueva does not start it either.
  g_ahora += 100000;
  EXPECT_TRUE(c.ExisteClave(TYPEID_CLAVE));
  c.ExisteClaveYRenueva();
  g_ahora += 100000;
  EXPECT_TRUE(c.ExisteClave(TYPEID_CLAVE));
}

TEST_F(ClaveEquipo, AcceptedPasswordRenewedByEachOrderNeverExpires) {
  CCtlClave c;
  c.set_Clave(TYPEID_CLAVE, Texto128("12345").data(), nullptr);
  c.ValidarClave();
  for (int orden = 0; orden < 10; ++orden) {
    // Accepted at 1000, then renewed at 1500, 2000 and so on up to 6000. Each gap of 500 is under
    // the period, although the total is far over it.
    g_ahora += 500;
    c.ExisteClaveYRenueva();
    EXPECT_TRUE(c.ExisteClave(TYPEID_CLAVE)) << orden;
  }
  g_ahora += 600;
  EXPECT_TRUE(c.ExisteClave(TYPEID_CLAVE));  // exactly the period: still valid
  // The last renewal was at 6000, so 6600 is still valid and 6601 is not. This also shows that
  // ExisteClave, asked at 6600, does not renew.
  g_ahora += 1;
  EXPECT_FALSE(c.ExisteClave(TYPEID_CLAVE));  // 601 s unused
  // ExisteClave does more than answer: finding the password expired, it clears the flag as well.
  EXPECT_EQ(c.valida, 0);
}

TEST_F(ClaveEquipo, ExpiredPasswordIsDroppedBeforeAnOrder) {
  CCtlClave c;
  c.set_Clave(TYPEID_CLAVE, Texto128("12345").data(), nullptr);
  c.ValidarClave();
  g_ahora += 601;
  // The age has to be checked before the renewal. Renewing first would bring a password 601 old
  // back to life.
  c.ExisteClaveYRenueva();
  EXPECT_EQ(c.valida, 0);
  EXPECT_EQ(c.temporizada, 0);
  EXPECT_FALSE(c.ExisteClave(TYPEID_CLAVE));
}

TEST_F(ClaveEquipo, RefusedPasswordIsNoLongerUsable) {
  CCtlClave c;
  // set_Clave takes the password first and the user second, the reverse of their order in the
  // payload.
  c.set_Clave(TYPEID_USUARIO_CLAVE, Texto128("x").data(), Texto128("abc").data());
  c.ValidarClave();
  c.InValidarClave();
  EXPECT_FALSE(c.ExisteClave(TYPEID_USUARIO_CLAVE));
  EXPECT_EQ(c.temporizada, 0);
}

TEST_F(ClaveEquipo, AcceptanceWithoutAKnownLoginKindDoesNothing) {
  CCtlClave c;
  c.ValidarClave();
  EXPECT_EQ(c.valida, 0);
  EXPECT_EQ(c.temporizada, 0);
}

TEST_F(ClaveEquipo, LoginKindIsFixedByTheFirstRequest) {
  CCtlClave c;
  // Even a query that finds nothing fixes the kind of an empty cache. Asking with 0, as the first
  // test does, leaves it open.
  EXPECT_FALSE(c.ExisteClave(TYPEID_USUARIO_CLAVE));
  EXPECT_EQ(c.TypeID, TYPEID_USUARIO_CLAVE);
  c.set_Clave(TYPEID_CLAVE, Texto128("1").data(), nullptr);
  EXPECT_EQ(c.TypeID, TYPEID_USUARIO_CLAVE);
  // The single box comes from set_Clave asking for another kind; the query before it raised none.
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("this->TypeID==_TypeID"), std::string::npos);
}

TEST_F(ClaveEquipo, PasswordOnlyPayloads) {
  CCtlClave c;
  c.set_Clave(TYPEID_CLAVE, Texto128("12345").data(), nullptr);
  // The password fills a field of 8 bytes, padded with zeros or with spaces (20). With 8 or more
  // characters there is no padding and no terminator.
  EXPECT_EQ(Payload(c, false), "31 32 33 34 35 00 00 00");
  EXPECT_EQ(Payload(c, true), "31 32 33 34 35 20 20 20");
  c.set_Clave(TYPEID_CLAVE, Texto128("123456789").data(), nullptr);  // only 8 travel
  EXPECT_EQ(Payload(c, false), "31 32 33 34 35 36 37 38");
  EXPECT_EQ(Payload(c, true), "31 32 33 34 35 36 37 38");
}

TEST_F(ClaveEquipo, UserAndPasswordPayloads) {
  CCtlClave c;
  c.set_Clave(TYPEID_USUARIO_CLAVE, Texto128("x").data(), Texto128("abc").data());
  // 64 bytes: the user first, 3 letters and 29 fillers, then the password, 1 letter and 31
  // fillers.
  std::string blancos = "61 62 63";
  for (int i = 0; i < 29; ++i) blancos += " 20";
  blancos += " 78";
  for (int i = 0; i < 31; ++i) blancos += " 20";
  EXPECT_EQ(Payload(c, true), blancos);
  std::string ceros = "61 62 63";
  for (int i = 0; i < 29; ++i) ceros += " 00";
  ceros += " 78";
  for (int i = 0; i < 31; ++i) ceros += " 00";
  EXPECT_EQ(Payload(c, false), ceros);
}

TEST_F(ClaveEquipo, NoPayloadWithoutALoginKindOrRoom) {
  CCtlClave c;
  EXPECT_EQ(Payload(c, false), "fallo");
  c.set_Clave(TYPEID_CLAVE, Texto128("1").data(), nullptr);
  uint8_t pequenio[8];
  // Starts at -1 so that the 0 expected below must have been written by the refused call.
  int n = -1;
  // Refused although this password's payload is itself 8 bytes long: the call wants more room than
  // that.
  EXPECT_FALSE(c.DameClaveConCeros(pequenio, sizeof pequenio, &n, nullptr, nullptr));
  EXPECT_EQ(n, 0);
  // One box for the missing kind and one for the short buffer.
  EXPECT_EQ(TextosCajas().size(), 2u);
}

TEST_F(ClaveEquipo, DestroyedCacheLeavesNoSecretInMemory) {
  // The object is built in storage owned by the test, so its bytes can still be read once it is
  // destroyed. The storage must have the alignment of the class.
  alignas(CCtlClave) unsigned char memoria[sizeof(CCtlClave)];
  auto* c = new (memoria) CCtlClave();
  c->set_Clave(TYPEID_USUARIO_CLAVE, Texto128("secreta").data(), Texto128("usuario").data());
  // Offsets are taken while the object is alive, because its members may not be used after the
  // destructor.
  const std::size_t clave = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(c->clave) - memoria);
  const std::size_t usuario = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(c->usuario) - memoria);
  c->~CCtlClave();
  for (int i = 0; i < TAM_CLAVE_EQUIPO; ++i) {
    EXPECT_EQ(memoria[clave + static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(memoria[usuario + static_cast<std::size_t>(i)], 0) << i;
  }
}

}  // namespace
