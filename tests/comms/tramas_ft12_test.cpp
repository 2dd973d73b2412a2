// FT1.2 frames as bytes: what the program puts on the line and how it reads
// what comes back.

#include "comms/tramas_ft12.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "comms/Proco30s.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

using prueba::Bytes;
using prueba::Hex;

namespace {

std::string TramaFija(uint8_t dir, uint8_t funcion, uint8_t fcv, uint8_t fcb) {
  const uint8_t* t = nullptr;
  const int n = ConstruyeTramaFija(dir, funcion, fcv, fcb, &t);
  return Hex(t, static_cast<std::size_t>(n));
}

std::string TramaVariable(uint8_t dir, uint8_t funcion, uint8_t fcv, uint8_t fcb, const std::vector<uint8_t>& asdu) {
  const uint8_t* t = nullptr;
  const int n = ConstruyeTramaVariable(dir, funcion, fcv, fcb, asdu.data(), static_cast<int>(asdu.size()), &t);
  return t == nullptr ? "" : Hex(t, static_cast<std::size_t>(n));
}

// Sets the checksum of a variable or fixed frame after a field was changed.
std::vector<uint8_t> ConSuma(std::vector<uint8_t> t) {
  if (t[0] == 0x68) t[t[1] + 4] = SumaComprobacion(t.data() + 4, t[1]);
  if (t[0] == 0x10) t[3] = static_cast<uint8_t>(t[1] + t[2]);
  return t;
}

class TramasFT12 : public prueba::PruebaConEntorno {};

TEST_F(TramasFT12, FixedFramesCarryFunctionAndBitsInTheirControlField) {
  EXPECT_EQ(TramaFija(1, FUNCION_RESET_ENLACE, 0, 0), "10 40 01 41 16");
  EXPECT_EQ(TramaFija(1, FUNCION_PETICION_CLASE_1, 1, 0x20), "10 7a 01 7b 16");
  EXPECT_EQ(TramaFija(1, FUNCION_PETICION_CLASE_1, 1, 0), "10 5a 01 5b 16");
  EXPECT_EQ(TramaFija(254, FUNCION_PETICION_CLASE_1, 1, 0x20), "10 7a fe 78 16");  // sum wraps
}

TEST_F(TramasFT12, VariableFramesWrapTheAsdu) {
  const std::vector<uint8_t> asdu = Bytes("05 81 03 01 ff 00");
  EXPECT_EQ(TramaVariable(1, FUNCION_ENVIO_CONFIRMADO, 1, 0x20, asdu), "68 08 08 68 73 01 05 81 03 01 ff 00 fd 16");
  EXPECT_EQ(TramaVariable(1, FUNCION_ENVIO_CONFIRMADO, 1, 0, asdu), "68 08 08 68 53 01 05 81 03 01 ff 00 dd 16");
  EXPECT_EQ(TramaVariable(3, FUNCION_ENVIO_SIN_RESPUESTA, 0, 0x20, asdu).substr(12, 2), "64");
  // Later requests of an urgent transfer carry no ASDU: L = 2.
  EXPECT_EQ(TramaVariable(1, FUNCION_PETICION_URGENTE, 1, 0x20, {}), "68 02 02 68 76 01 77 16");
}

TEST_F(TramasFT12, VariableFrameHoldsAtMost253AsduBytes) {
  std::vector<uint8_t> asdu(253, 0x11);
  const uint8_t* t = nullptr;
  EXPECT_EQ(ConstruyeTramaVariable(1, 3, 1, 0, asdu.data(), 253, &t), 261);
  EXPECT_EQ(t[1], 255);
  EXPECT_EQ(t[260], 0x16);
  asdu.push_back(0x11);
  EXPECT_EQ(ConstruyeTramaVariable(1, 3, 1, 0, asdu.data(), 254, &t), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(host().boxes().size(), 1u);  // reported, not built
}

TEST_F(TramasFT12, PrefixDescribesTheFrameBehindIt) {
  struct Caso {
    const char* trama;
    const char* prefijo;
  } casos[] = {
      {"10 40 01 41 16", "02 00 00 00 00 00 05 00 ff ff"},
      {"68 08 08 68 73 01 05 81 03 01 ff 00 fd 16", "01 00 00 00 03 00 0e 00 ff ff"},
      {"e5", "03 00 00 00 00 00 01 00 ff ff"},
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> t = Bytes(c.trama);
    uint8_t prefijo[TAM_PREFIJO_RED];
    EscribePrefijoRed(t.data(), static_cast<int>(t.size()), prefijo);
    EXPECT_EQ(Hex(prefijo, TAM_PREFIJO_RED), c.prefijo) << c.trama;
  }
}

TEST_F(TramasFT12, FindsTheEndOfAFrameInReceivedBytes) {
  struct Caso {
    const char* recibido;
    bool completa;
    int basura;
    int longitud;
  } casos[] = {
      {"10 5b 01 5c 16", true, 0, 5},
      {"ff 00 10 5b 01 5c 16", true, 2, 5},                       // garbage dropped
      {"10 5b 01 5c", false, 0, 0},                               // still coming
      {"68 08 08 68 08 01 05 81 05 01 ff 00", false, 0, 0},       // still coming
      {"68 08 08 68 08 01 05 81 05 01 ff 00 94 16", true, 0, 14},
      {"68 03 03 68 08 01 05 0e ff", false, 0, 0},                // equal lengths, no end byte: wait
      {"68 02 03 68 10 5b 01 5c 16", true, 4, 5},                 // lengths differ: garbage
      {"10 5b 01 5c 00 10 5b 01 5c 16", true, 5, 5},              // a 0x10 without its end byte
      {"e5", true, 0, 1},
      {"e5 10 01 01 02 16", true, 0, 1},                          // the first byte decides
      {"ff 00 e5", false, 0, 0},                                  // behind garbage: garbage
      {"ff e5 10 01 01 02 16", true, 2, 5},                       // the frame behind it wins
      {"ff 00 55", false, 0, 0},
      {"", false, 0, 0},
      {"68 08 08", false, 0, 0},
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> d = Bytes(c.recibido);
    const PosicionTrama p = BuscaTramaFT12(d.data(), static_cast<int>(d.size()));
    EXPECT_EQ(p.completa, c.completa) << c.recibido;
    if (c.completa) {
      EXPECT_EQ(p.basura, c.basura) << c.recibido;
      EXPECT_EQ(p.longitud, c.longitud) << c.recibido;
    }
  }
}

// What the serial receive waits for before it reads again: never more than
// the search needs, so that a frame is never waited for past its last byte.
TEST_F(TramasFT12, BytesStillNeededByTheFrameSearch) {
  struct Caso {
    const char* recibido;
    int faltan;
  } casos[] = {
      {"", 1},
      {"ff 00", 1},                                     // garbage tells nothing
      {"10", 4},
      {"10 5b 01", 2},
      {"ff 10 5b", 3},                                  // garbage first
      {"10 5b 01 5c 16", 0},
      {"10 5b 01 5c 00", 1},                            // no end byte: the next 0x10 decides
      {"68", 3},
      {"68 08 08 68", 10},                              // L + 6 = 14
      {"68 08 08 68 08 01 05 81 05 01 ff 00 94", 1},
      {"68 08 08 68 08 01 05 81 05 01 ff 00 94 16", 0},
      {"68 03 03 68 08 01 05 0e ff", 1},               // wrong end byte: the search waits on
      {"68 02 03 00 10 5b", 3},                         // no header: the 0x10 decides
      {"e5", 0},
      {"ff e5", 1},
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> d = Bytes(c.recibido);
    EXPECT_EQ(BytesQueFaltanFT12(d.data(), static_cast<int>(d.size())), c.faltan) << c.recibido;
    // Never past what the search itself needs.
    if (c.faltan == 0) {
      EXPECT_TRUE(BuscaTramaFT12(d.data(), static_cast<int>(d.size())).completa) << c.recibido;
    }
  }
  // Random streams, byte after byte: with k bytes still needed, the next k-1
  // bytes whatever they are complete nothing.
  std::mt19937 azar(54321);
  const uint8_t sesgo[] = {0x68, 0x10, 0x16, 0xE5, 0x08, 0x05};
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> d(1 + azar() % 80);
    for (auto& b : d) b = (azar() % 2 == 0) ? sesgo[azar() % 6] : static_cast<uint8_t>(azar());
    for (int m = 0; m < static_cast<int>(d.size()); ++m) {
      const int k = BytesQueFaltanFT12(d.data(), m);
      for (int j = m; j < m + k && j <= static_cast<int>(d.size()); ++j) {
        ASSERT_FALSE(BuscaTramaFT12(d.data(), j).completa) << Hex(d.data(), static_cast<std::size_t>(j));
      }
    }
  }
}

TEST_F(TramasFT12, PrefixedMessageIsCompleteWithTheLengthItAnnounces) {
  const std::vector<uint8_t> m = Bytes("02 00 00 00 00 00 05 00 00 00 10 00 01 01 16");
  for (int n = 0; n < static_cast<int>(m.size()); ++n) {
    EXPECT_EQ(LongitudMensajePrefijado(m.data(), n, TAM_BUFFER_REC), 0) << n;
  }
  EXPECT_EQ(LongitudMensajePrefijado(m.data(), 15, TAM_BUFFER_REC), 15);
  const std::vector<uint8_t> sin_respuesta = Bytes("02 00 00 00 00 00 05 00 fe ff");
  EXPECT_EQ(LongitudMensajePrefijado(sin_respuesta.data(), 10, TAM_BUFFER_REC), 10);
  // A length that can never fit is not waited for.
  const std::vector<uint8_t> enorme = Bytes("01 00 00 00 03 00 ff ff 00 00 68");
  EXPECT_EQ(LongitudMensajePrefijado(enorme.data(), 11, TAM_BUFFER_REC), 11);
}

TEST_F(TramasFT12, StripsTheReceivedPrefix) {
  std::vector<uint8_t> m = Bytes("02 00 00 00 00 00 05 00 00 00 10 00 01 01 16");
  uint32_t n = static_cast<uint32_t>(m.size());
  EXPECT_EQ(QuitaPrefijoRed(m.data(), &n), PrefijoRecibido::Mensaje);
  EXPECT_EQ(Hex(m.data(), n), "10 00 01 01 16");

  for (const char* marca : {"ff ff", "fe ff"}) {
    std::vector<uint8_t> s = Bytes(std::string("02 00 00 00 00 00 05 00 ") + marca + " 10 00 01 01 16");
    n = static_cast<uint32_t>(s.size());
    EXPECT_EQ(QuitaPrefijoRed(s.data(), &n), PrefijoRecibido::SinRespuesta) << marca;
  }
  std::vector<uint8_t> corto = Bytes("02 00 00 00 00 00 09 00 00 00 10 00 01 01 16");
  n = static_cast<uint32_t>(corto.size());
  EXPECT_EQ(QuitaPrefijoRed(corto.data(), &n), PrefijoRecibido::Erroneo);  // announces 9, 5 came
  std::vector<uint8_t> nueve = Bytes("02 00 00 00 00 00 05 00 00");
  n = 9;
  EXPECT_EQ(QuitaPrefijoRed(nueve.data(), &n), PrefijoRecibido::Erroneo);
}

// What came short of a message on a network line, read in the other framing:
// a device set up for it is told apart from one that says nothing useful.
TEST_F(TramasFT12, AnswerInTheOtherNetworkFramingIsRecognised) {
  struct Caso {
    const char* recibido;
    bool prefijada;  // the line's own framing
    bool otro;
  };
  const Caso casos[] = {
      {"10 00 01 01 16", true, true},                          // a bare acknowledgement
      {"68 03 03 68 08 01 05 0e 16", true, true},              // a bare variable frame
      {"ff 10 00 01 01 16", true, false},                      // behind garbage: not an answer as such
      {"10 00 01 01", true, false},                            // cut short
      {"02 00 00 00 00 00 05 00 fe ff", true, false},          // the line's own prefix
      {"02 00 00 00 00 00 05 00 fe ff", false, true},          // a prefix saying that no answer came
      {"02 00 00 00 00 00 05 00 00 00 aa bb cc dd ee", false, true},
      {"05 00 00 00 00 00 05 00 fe ff", false, false},         // no such kind
      {"02 00 00 00 00 00 05 00 00 00 aa bb", false, false},   // announces more than came
      {"01 00 00 00 00 00 ff ff 00 00 aa", false, false},      // announces what never fits
      {"10 00 01 01 16", false, false},                        // the line's own frame
      {"", false, false},
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> b = Bytes(c.recibido);
    EXPECT_EQ(MensajeEnOtroEntramado(b.data(), static_cast<int>(b.size()), c.prefijada), c.otro)
        << c.recibido << (c.prefijada ? " on a prefixed line" : " on a bare line");
  }
}

TEST_F(TramasFT12, ChecksAReceivedMessage) {
  struct Caso {
    std::vector<uint8_t> recibido;
    int tipo;
    uint16_t error;
  };
  const std::vector<uint8_t> variable = Bytes("68 08 08 68 08 01 05 81 05 01 ff 00 94 16");
  std::vector<uint8_t> variable_mala = variable;
  variable_mala[12] ^= 0xFF;
  const std::vector<uint8_t> trece = ConSuma(Bytes("68 07 07 68 08 01 05 81 05 01 ff 00 16"));
  std::vector<uint8_t> con_cola = variable;
  con_cola.push_back(0x00);
  const Caso casos[] = {
      {variable, RX_VARIABLE, 0},
      {con_cola, RX_VARIABLE, 0},  // bytes after the frame are not looked at
      {variable_mala, RX_FALLO, ERRLRC},
      {trece, RX_FALLO, ERRFMT},  // a variable frame of 13 bytes is no frame
      {Bytes("68 08 08 68 08 01 05 81 05 01 ff 00 94"), RX_FALLO, ERRFMT},
      {Bytes("10 00 01 01 16"), RX_FIJA, 0},
      {Bytes("10 09 01 0a 16"), RX_FIJA, 0},
      {Bytes("10 00 01 02 16"), RX_FALLO, ERRLRC},
      {Bytes("10 00 01 01 17"), RX_FALLO, ERRFMT},
      {Bytes("10 00 01 01"), RX_FALLO, ERRFMT},
      {Bytes("e5"), RX_CARACTER_SIMPLE, 0},
      {Bytes("ff 10 00 01 01 16"), RX_FALLO, ERRFMT},
      {{}, RX_FALLO, ERRFMT},
  };
  ASSERT_EQ(trece.size(), 13u);
  for (const Caso& c : casos) {
    const TramaValidada v = ValidaTramaRecibida(c.recibido.data(), static_cast<int>(c.recibido.size()));
    EXPECT_EQ(v.tipo, c.tipo) << Hex(c.recibido);
    if (c.tipo == RX_FALLO) {
      EXPECT_EQ(v.error, c.error) << Hex(c.recibido);
    }
  }
}

TEST_F(TramasFT12, RecognisesLoginAnswersBareAndPrefixed) {
  const uint8_t* t = nullptr;
  std::vector<uint8_t> asdu = Bytes("74 81 74 01 ff 00 73 65 63 72 65 74 00 00");
  int n = ConstruyeTramaVariable(1, 3, 1, 0x20, asdu.data(), static_cast<int>(asdu.size()), &t);
  std::vector<uint8_t> login(t, t + n);
  EXPECT_TRUE(EsTramaClave(login.data(), n));
  uint8_t prefijo[TAM_PREFIJO_RED];
  EscribePrefijoRed(login.data(), n, prefijo);
  std::vector<uint8_t> prefijado(prefijo, prefijo + TAM_PREFIJO_RED);
  prefijado.insert(prefijado.end(), login.begin(), login.end());
  EXPECT_TRUE(EsTramaClave(prefijado.data(), static_cast<int>(prefijado.size())));

  asdu[0] = 0xD8;  // 216: user and password
  n = ConstruyeTramaVariable(1, 3, 1, 0x20, asdu.data(), static_cast<int>(asdu.size()), &t);
  EXPECT_TRUE(EsTramaClave(t, n));

  // The device's own request for a password carries no secret.
  std::vector<uint8_t> peticion = login;
  peticion[4] = 0x08;
  EXPECT_FALSE(EsTramaClave(peticion.data(), static_cast<int>(peticion.size())));
  asdu[0] = 0x05;
  n = ConstruyeTramaVariable(1, 3, 1, 0x20, asdu.data(), static_cast<int>(asdu.size()), &t);
  EXPECT_FALSE(EsTramaClave(t, n));
  EXPECT_FALSE(EsTramaClave(login.data(), 6));
}

// Answers read past as late: a restart a device said there (its
// identification with a restart's cause, whole, bare or behind a prefix) is
// found, each address once; a reset's identification, a cut or spoiled frame, or an
// identification's bytes inside another frame are not.
TEST_F(TramasFT12, RestartsSaidInDroppedBytesAreFoundOnlyInWholeFrames) {
  const std::string reinicio1 = "68 15 15 68 08 01 05 81 05 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03 9a 16";
  const std::string tardia = "68 09 09 68 08 01 45 81 45 01 ff 00 00 14 16";
  std::vector<uint8_t> reinicio3 = Bytes(reinicio1);
  reinicio3[5] = 3;
  reinicio3 = ConSuma(reinicio3);
  std::vector<uint8_t> reset = Bytes(reinicio1);
  reset[8] = 4;  // cause 4: the answer to a reset of the link
  reset = ConSuma(reset);
  std::vector<uint8_t> mala = Bytes(reinicio1);
  mala[20] ^= 1;  // the checksum no longer holds
  uint8_t prefijo[TAM_PREFIJO_RED];
  EscribePrefijoRed(reinicio3.data(), static_cast<int>(reinicio3.size()), prefijo);
  std::vector<uint8_t> prefijado(prefijo, prefijo + TAM_PREFIJO_RED);
  prefijado.insert(prefijado.end(), reinicio3.begin(), reinicio3.end());
  // The restart's frame carried as the data of another (a records answer
  // holding those bytes): read as that frame, not as a restart.
  std::vector<uint8_t> dentro = Bytes("68 2a 2a 68 08 01 48 81 01 01 fe 14");
  const std::vector<uint8_t> r1 = Bytes(reinicio1);
  dentro.insert(dentro.end(), r1.begin(), r1.end());
  dentro.resize(4 + 0x2a);
  dentro.push_back(0);
  dentro.push_back(0x16);
  dentro = ConSuma(dentro);
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> dirs;
  };
  auto junta = [](std::initializer_list<std::vector<uint8_t>> partes) {
    std::vector<uint8_t> r;
    for (const auto& p : partes) r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  const std::vector<Caso> casos = {
      {"behind a late answer", junta({Bytes(tardia), r1}), {1}},
      {"said twice, and another device's", junta({r1, Bytes(tardia), r1, reinicio3}), {1, 3}},
      {"behind garbage and a prefix", junta({Bytes("e5 00 68"), prefijado}), {3}},
      {"a reset's identification", reset, {}},
      {"spoiled", mala, {}},
      {"cut short", std::vector<uint8_t>(r1.begin(), r1.end() - 1), {}},
      {"inside another frame", dentro, {}},
      {"nothing", {}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    uint8_t dirs[4] = {};
    const int k = ReiniciosDichosEn(c.bytes.data(), static_cast<int>(c.bytes.size()), dirs, 4);
    EXPECT_EQ(std::vector<uint8_t>(dirs, dirs + k), c.dirs);
  }
  // Never more than the room given.
  uint8_t uno[1] = {};
  const std::vector<uint8_t> dos = junta({r1, reinicio3});
  EXPECT_EQ(ReiniciosDichosEn(dos.data(), static_cast<int>(dos.size()), uno, 1), 1);
  EXPECT_EQ(uno[0], 1);
}

// Hostile bytes: every cut of a frame and random input of any size. Run under
// the sanitizers, an overrun fails the test.
TEST_F(TramasFT12, TruncatedAndRandomInputIsReadWithinItsBounds) {
  const std::vector<uint8_t> variable = Bytes("68 08 08 68 08 01 05 81 05 01 ff 00 94 16");
  for (std::size_t k = 0; k < variable.size(); ++k) {
    std::vector<uint8_t> cortada(variable.begin(), variable.begin() + static_cast<long>(k));
    EXPECT_FALSE(BuscaTramaFT12(cortada.data(), static_cast<int>(k)).completa) << k;
    EXPECT_EQ(ValidaTramaRecibida(cortada.data(), static_cast<int>(k)).tipo, RX_FALLO) << k;
  }
  std::mt19937 azar(12345);
  for (int i = 0; i < 5000; ++i) {
    const std::size_t n = azar() % 600;
    // Exactly sized heap blocks, so that a read past the end is caught.
    std::vector<uint8_t> d(n);
    const uint8_t sesgo[] = {0x68, 0x10, 0x16, 0xE5, 0xFF, 0xFE};
    for (auto& b : d) b = (azar() % 3 == 0) ? sesgo[azar() % 6] : static_cast<uint8_t>(azar());
    const PosicionTrama p = BuscaTramaFT12(d.data(), static_cast<int>(n));
    // The bytes a search still needs: none exactly when it finds a frame.
    EXPECT_EQ(BytesQueFaltanFT12(d.data(), static_cast<int>(n)) == 0, p.completa);
    if (p.completa) {
      EXPECT_LE(static_cast<std::size_t>(p.basura + p.longitud), n);
    }
    const TramaValidada v = ValidaTramaRecibida(d.data(), static_cast<int>(n));
    EXPECT_LE(static_cast<std::size_t>(v.longitud), n);
    LongitudMensajePrefijado(d.data(), static_cast<int>(n), TAM_BUFFER_REC);
    uint32_t m = static_cast<uint32_t>(n);
    if (QuitaPrefijoRed(d.data(), &m) == PrefijoRecibido::Mensaje) {
      EXPECT_LE(m + 10, n);
    }
    EsTramaClave(d.data(), static_cast<int>(n));
    procome_30s_ts_easdu(d.data(), static_cast<int>(n));
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
