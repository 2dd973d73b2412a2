// The prompts for a device's password, or its user and password, through the
// recording UI host: their wording, their limits, what reaches the cache's
// buffers, and what never reaches the trace.

#include "comms/clave_equipo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "core/TraceMaker.h"
#include "tests/support/test_support.h"

namespace {

// Drives PeticionClaveEquipo with scripted answers in place of a person. Each test queues answers
// or a cancel on the UI host, calls the function, and then looks at the two buffers, the prompts
// and boxes the host recorded, or the trace file. A null user buffer selects the prompt for the
// password alone, and the last argument selects the wording of a first or a later attempt. Answers
// are used in the order they were queued, so they have to be queued before the call that consumes
// them.
class PeticionClave : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // The fill is not zero, so an octet the function cleared can be told from one it never wrote.
    std::memset(clave_, 0xAA, sizeof clave_);
    std::memset(usuario_, 0xAA, sizeof usuario_);
  }
  // Reads up to the first zero octet, so it is for use after a prompt that succeeded; a buffer
  // still full of 0xAA has no terminator.
  std::string Texto(const uint8_t* b) { return std::string(reinterpret_cast<const char*>(b)); }
  // Checks from desde to the end of the buffer, terminator included: after "1234" the check starts
  // at octet 4.
  bool RestoCeros(const uint8_t* b, std::size_t desde) {
    for (std::size_t i = desde; i < TAM_CLAVE_EQUIPO; ++i) {
      if (b[i] != 0) return false;
    }
    return true;
  }
  uint8_t clave_[TAM_CLAVE_EQUIPO];
  uint8_t usuario_[TAM_CLAVE_EQUIPO];
};

TEST_F(PeticionClave, PasswordAloneOnTheFirstAndOnALaterPrompt) {
  // A user is scripted although the null buffer leaves it nowhere to go; ask_user below shows it
  // was not requested.
  host().QueuePasswordAnswer("ignorado", "1234");
  EXPECT_TRUE(PeticionClaveEquipo(7, clave_, nullptr, true));
  EXPECT_EQ(Texto(clave_), "1234");
  EXPECT_TRUE(RestoCeros(clave_, 4));
  host().QueuePasswordAnswer("", "5678");
  EXPECT_TRUE(PeticionClaveEquipo(7, clave_, nullptr, false));

  const auto p = host().password_prompts();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].title, "Dirección: 7");
  EXPECT_FALSE(p[0].ask_user);
  EXPECT_EQ(p[0].password_label, "\nIntroduzca la clave\n");
  EXPECT_EQ(p[1].password_label, "Clave errónea\nIntroduzca la clave\n");
}

TEST_F(PeticionClave, UserAndPasswordWording) {
  host().QueuePasswordAnswer("admin", "pw");
  EXPECT_TRUE(PeticionClaveEquipo(12, clave_, usuario_, true));
  EXPECT_EQ(Texto(usuario_), "admin");
  EXPECT_EQ(Texto(clave_), "pw");
  EXPECT_TRUE(RestoCeros(usuario_, 5));
  host().QueuePasswordAnswer("admin", "pw2");
  EXPECT_TRUE(PeticionClaveEquipo(12, clave_, usuario_, false));
  const auto p = host().password_prompts();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(p[0].ask_user);
  EXPECT_EQ(p[0].title, "Dirección: 12");
  EXPECT_EQ(p[0].user_label, "\n\nUsuario:\n");
  EXPECT_EQ(p[0].password_label, "\n\nClave:\n");
  EXPECT_EQ(p[1].user_label, "Error\n\nUsuario:\n");
}

// Each row: the typed user and password, the box shown, and what is kept
// after the second, right answer.
TEST_F(PeticionClave, TextsOverTheirLimitAreRefusedAndAskedAgain) {
  struct Caso {
    bool con_usuario;
    std::string usuario;
    std::string clave;
    std::string caja;
  };
  // The password limit depends on the kind of prompt: 8 characters alone, 32 beside a user. Nine
  // digits are therefore just over the first limit, and 33 letters just over the second.
  const Caso casos[] = {
      {false, "", "123456789", "La clave permite un máximo de 8 caracteres"},
      {true, std::string(33, 'u'), "pw", "El usuario permite un máximo de 32 caracteres"},
      {true, "admin", std::string(33, 'p'), "La clave permite un máximo de 32 caracteres"},
      {false, "", std::string(300, 'p'), "La clave permite un máximo de 8 caracteres"},
  };
  for (const Caso& c : casos) {
    // Prompts and boxes accumulate in the host, so the counts below hold only if each row starts
    // empty.
    host().Clear();
    host().QueuePasswordAnswer(c.usuario, c.clave);
    // Eight characters fit both limits, so one right answer serves every row.
    host().QueuePasswordAnswer("ok", "12345678");
    EXPECT_TRUE(PeticionClaveEquipo(1, clave_, c.con_usuario ? usuario_ : nullptr, true)) << c.caja;
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.caja});
    // Two prompts from one call: the function asks again by itself, without returning to its
    // caller.
    EXPECT_EQ(host().password_prompts().size(), 2u);
    EXPECT_EQ(Texto(clave_), "12345678");
  }
}

TEST_F(PeticionClave, ExactlyTheMaximumIsTaken) {
  host().QueuePasswordAnswer(std::string(32, 'u'), std::string(32, 'p'));
  EXPECT_TRUE(PeticionClaveEquipo(1, clave_, usuario_, true));
  EXPECT_EQ(Texto(usuario_), std::string(32, 'u'));
  EXPECT_EQ(Texto(clave_), std::string(32, 'p'));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(PeticionClave, TypedTextReachesTheDeviceInWindows1252) {
  // Four characters typed, four octets kept: ñ becomes f1 and € becomes 80, then the terminator.
  host().QueuePasswordAnswer("", "año€");
  EXPECT_TRUE(PeticionClaveEquipo(1, clave_, nullptr, true));
  EXPECT_EQ(prueba::Hex(clave_, 5), "61 f1 6f 80 00");
  // A character the device's code page cannot hold is refused, not replaced.
  host().QueuePasswordAnswer("", "日本");
  // The refusal leads to another prompt, and this cancel ends it, so the call returns false.
  host().QueuePasswordCancel();
  EXPECT_FALSE(PeticionClaveEquipo(1, clave_, nullptr, true));
  EXPECT_EQ(TextosCajas().size(), 1u);
  // Still the octets of the first call: a refused text does not reach the buffer.
  EXPECT_EQ(prueba::Hex(clave_, 5), "61 f1 6f 80 00");
}

TEST_F(PeticionClave, CancelLeavesTheBuffersUntouched) {
  host().QueuePasswordCancel();
  EXPECT_FALSE(PeticionClaveEquipo(3, clave_, usuario_, true));
  EXPECT_EQ(clave_[0], 0xAA);
  EXPECT_EQ(usuario_[127], 0xAA);
  // With nothing scripted (batch mode) the prompt is cancelled as well.
  EXPECT_FALSE(PeticionClaveEquipo(3, clave_, nullptr, true));
}

TEST_F(PeticionClave, TypedTextsNeverReachTheTrace) {
  ActivaTraza(true, "traza.txt");
  host().QueuePasswordAnswer("", "s3cr3t");
  EXPECT_TRUE(PeticionClaveEquipo(1, clave_, nullptr, true));
  host().QueuePasswordAnswer("operador", "0tra");
  EXPECT_TRUE(PeticionClaveEquipo(1, clave_, usuario_, true));
  ActivaTraza(false, "traza.txt");
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  // These three finds prove that the prompts were traced, so the absences checked after them
  // cannot come from an empty file.
  EXPECT_NE(traza.find("PeticionSoloClave() sale con OK"), std::string::npos);
  EXPECT_NE(traza.find("clave=*"), std::string::npos);
  EXPECT_NE(traza.find("usuario=*"), std::string::npos);
  EXPECT_EQ(traza.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(traza.find("operador"), std::string::npos);
  EXPECT_EQ(traza.find("0tra"), std::string::npos);
}

}  // namespace
