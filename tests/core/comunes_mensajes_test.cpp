/*
 * Checks the helpers that send status text and messages to windows, pump the message queue, wait,
 * and read the modifier keys. A recording window is installed as the main window, so a test calls
 * a helper and then compares what the window received with what is still queued. Sent messages
 * reach the window at once, while posted ones stay in the queue until a pumping helper takes them.
 * The fixtures put the shared state back after each test: the program's command line and the held
 * keys.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/comunes_mensajes.h"
#include "platform/key_state.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using platform::LResult;
using platform::LParam;
using platform::WParam;

// A main window that keeps a copy of every status text it is sent.
class VentanaPrincipal : public platform::Window {
 public:
  std::vector<std::string> textos;
  std::vector<unsigned> mensajes;
  // The id is recorded for each message, so mensajes keeps the order of arrival. The answer 77 has
  // no meaning beyond being nonzero: seeing it come back from a helper proves that the window was
  // reached and its result handed on.
  LResult HandleMessage(unsigned id, WParam w, LParam) override {
    mensajes.push_back(id);
    if (id == WM_TEXTO_ESTADO) textos.emplace_back(reinterpret_cast<const char*>(w));
    return 77;
  }
};

// The base environment is set up before the window is created and torn down after the state set
// here has been put back.
class Estado : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetMainWindow(principal_.Create());
  }
  void TearDown() override {
    // A test may have registered a command line that was local to its body and is destroyed by
    // now, so the program must not keep pointing at it.
    FijaLineaComandosPrograma(nullptr);
    // ModifierChord ends with three keys held, which would otherwise carry over into later tests.
    platform::DefaultKeyState().ReleaseAll();
    PruebaConEntorno::TearDown();
  }
  VentanaPrincipal principal_;
};

TEST_F(Estado, StatusTextCarriesPositionAndTotal) {
  // A -1 leaves its part out, while 0 is a real value and is written. Position 3 gives ".3", total
  // 12 gives ":12", and the text follows with no space between.
  struct Caso {
    int posicion, total;
    const char* texto;
    const char* enviado;
  } casos[] = {
      {-1, -1, "x", "x"},
      {3, -1, "x", ".3x"},
      {-1, 12, "x", ":12x"},
      {3, 12, "x", ".3:12x"},
      {0, 0, "Pet.ajustes", ".0:0Pet.ajustes"},
  };
  for (const Caso& c : casos) {
    principal_.textos.clear();
    EXPECT_EQ(TextoEstado(c.posicion, c.total, c.texto), 77);
    ASSERT_EQ(principal_.textos.size(), 1u);
    EXPECT_EQ(principal_.textos[0], c.enviado);
  }
  principal_.textos.clear();
  BorraTextoEstado();
  EXPECT_EQ(principal_.textos, std::vector<std::string>{""});
  EXPECT_EQ(principal_.mensajes.back(), platform::kMsgUser + 132);
}

// The limit counts bytes, not characters, and 'ñ' takes two. After 257 letters it ends exactly at
// byte 259 and stays.
TEST_F(Estado, StatusTextIsCutTo259BytesWithoutSplittingACharacter) {
  std::string largo(257, 'a');
  largo += "ñandú";  // 'ñ' takes bytes 258 and 259, 'a' byte 260
  TextoEstado(-1, -1, largo.c_str());
  ASSERT_EQ(principal_.textos.size(), 1u);
  EXPECT_EQ(principal_.textos[0], std::string(257, 'a') + "ñ");
  principal_.textos.clear();
  // Here 'ñ' would take bytes 259 and 260. Only its first half fits, so the whole character goes
  // and 258 bytes remain.
  TextoEstado(-1, -1, (std::string(258, 'b') + "ñ").c_str());
  EXPECT_EQ(principal_.textos[0], std::string(258, 'b'));
}

TEST_F(Estado, CommandLineModeSendsNothingAndGivesTheModeText) {
  CLineaComandos linea;
  linea.SetModoApp("CLI");
  FijaLineaComandosPrograma(&linea);
  // The addresses are compared, not the characters: the result is the very pointer that the
  // command line object gives for its mode.
  EXPECT_EQ(TextoEstado(3, 12, "x"), reinterpret_cast<LResult>(linea.GetModoApp()));
  EXPECT_NE(BorraTextoEstado(), 0);
  EXPECT_TRUE(principal_.mensajes.empty());
}

TEST_F(Estado, FrameMessageGoesToTheMainWindow) {
  EXPECT_EQ(EnviaMensajeMarco(5), 77);
  EXPECT_EQ(principal_.mensajes, std::vector<unsigned>{platform::kMsgUser + 147});
}

TEST_F(Estado, GuardedSendersSkipWindowsThatAreGone) {
  VentanaPrincipal viva;
  viva.Create();
  EXPECT_EQ(EnviaMensajeVentana(&viva, 0x400 + 141, 0, 0), 77);
  EXPECT_EQ(EnviaMensajeHwnd(viva.handle(), 0x400 + 141, 0, 0), 77);
  // This is the one post that reaches a live window. The count of 1 is the baseline for the end of
  // the test, where the posts to windows that are gone must not have raised it.
  PostMensajeVentana(&viva, 0x400 + 101, 1, 2);
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);

  EXPECT_EQ(EnviaMensajeVentana(nullptr, 0x400 + 141, 0, 0), 0);

  VentanaPrincipal destruida;
  // The handle is kept from before the destruction, so that the sender taking a handle can be
  // tried with one that was valid once.
  platform::WindowHandle h = destruida.Create();
  destruida.Destroy();  // the object lives on, its window does not
  EXPECT_EQ(EnviaMensajeVentana(&destruida, 0x400 + 141, 0, 0), 0);
  EXPECT_EQ(EnviaMensajeHwnd(h, 0x400 + 141, 0, 0), 0);
  PostMensajeVentana(&destruida, 0x400 + 101, 0, 0);

  auto caducada = std::make_unique<VentanaPrincipal>();
  caducada->Create();
  // A stale pointer: recognised without being read. Its value crosses the
  // delete in a volatile, or gcc reports the test's own use of it.
  volatile auto direccion = reinterpret_cast<std::uintptr_t>(static_cast<platform::Window*>(caducada.get()));
  caducada.reset();
  auto* puntero = reinterpret_cast<platform::Window*>(direccion);
  EXPECT_EQ(EnviaMensajeVentana(puntero, 0x400 + 141, 0, 0), 0);
  PostMensajeVentana(puntero, 0x400 + 101, 0, 0);

  EXPECT_EQ(destruida.mensajes.size(), 0u);
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);
  EXPECT_EQ(EnviaMensajeHwnd(platform::kNoWindow, 1, 0, 0), 0);
}

class Bombeo : public Estado {
 protected:
  // Queues the ids in the order given, with zero parameters. The quit request has its own call;
  // the other ids are addressed to the main window.
  void Encola(std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) {
      if (id == platform::kMsgQuit) platform::PostQuitMessage(0);
      else platform::PostWindowMessage(principal_.handle(), id, 0, 0);
    }
  }
};

TEST_F(Bombeo, DispatchingStopsAtQuitWhichIsConsumed) {
  Encola({0x401, 0x402, platform::kMsgQuit, 0x403});
  // 0x401 and 0x402 are dispatched, the quit request is taken, and 0x403 behind it is left alone.
  EXPECT_EQ(ProcesaMensajes(1), 0);
  EXPECT_EQ(principal_.mensajes, (std::vector<unsigned>{0x401, 0x402}));
  // The quit request does not reach the main loop afterwards.
  platform::Message siguiente;
  ASSERT_TRUE(platform::PeekQueuedMessage(&siguiente, false));
  EXPECT_EQ(siguiente.id, 0x403u);
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);
}

TEST_F(Bombeo, ModeZeroDropsAndOtherModesAreReported) {
  // Nothing stands on the status line, so the report has nothing to clear.
  BorraTextoEstado();
  // Clearing the status line has itself sent a message to the window, which must not count in the
  // check at the end.
  principal_.mensajes.clear();
  Encola({0x401, 0x402});
  // A mode that is not handled raises an assertion box and leaves the queue as it was, with both
  // messages in it.
  EXPECT_EQ(ProcesaMensajes(7), 0);
  EXPECT_EQ(platform::QueuedMessageCount(), 2u);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("Aserción fallida: FALSE"), std::string::npos);
  ProcesaMensajes(0);
  EXPECT_EQ(platform::QueuedMessageCount(), 0u);
  // None of the messages pumped reached the window.
  EXPECT_TRUE(principal_.mensajes.empty());
}

TEST_F(Bombeo, OnlyTheAwaitedKindIsDispatched) {
  Encola({0x401, 0x450, 0x402, 0x450});
  // Messages of other kinds are taken out on the way and lost, so the queue ends empty although
  // only two of the four reached the window.
  ProcesaMensajesDeTipo(0x450);
  EXPECT_EQ(principal_.mensajes, (std::vector<unsigned>{0x450, 0x450}));
  EXPECT_EQ(platform::QueuedMessageCount(), 0u);

  Encola({0x401, 0x450});
  // True means that a message was taken, not that it was dispatched: the window's count stays at 2
  // here.
  EXPECT_TRUE(ProcesaUnMensajeDeTipo(0x450));  // 0x401 taken and dropped
  EXPECT_EQ(principal_.mensajes.size(), 2u);
  EXPECT_TRUE(ProcesaUnMensajeDeTipo(0x450));
  EXPECT_EQ(principal_.mensajes.size(), 3u);
  EXPECT_FALSE(ProcesaUnMensajeDeTipo(0x450));
}

TEST_F(Bombeo, OneMessageAtATime) {
  Encola({0x401, 0x402, platform::kMsgQuit});
  EXPECT_TRUE(ProcesaUnMensaje());
  EXPECT_TRUE(QuitaUnMensaje());  // 0x402 taken, not dispatched
  // False stands both for the quit request and for an empty queue, so the result alone does not
  // tell them apart.
  EXPECT_FALSE(ProcesaUnMensaje());  // the quit request
  EXPECT_FALSE(ProcesaUnMensaje());  // empty
  EXPECT_FALSE(QuitaUnMensaje());
  EXPECT_EQ(principal_.mensajes, std::vector<unsigned>{0x401});
}

TEST_F(Bombeo, UserInputIsFoundAfterDispatchingWhatCameBefore) {
  // 0x201 and 0x206 count as input and their outer neighbours 0x200 and 0x207 do not, which pins
  // both ends of the range.
  struct Caso {
    unsigned entrada;
    bool es_entrada;
  } casos[] = {
      {platform::kMsgKeyDown, true}, {platform::kMsgKeyUp, true}, {platform::kMsgCommand, true},
      {0x201, true},                 {0x206, true},               {0x200, false},
      {0x207, false},
  };
  for (const Caso& c : casos) {
    principal_.mensajes.clear();
    Encola({0x401, c.entrada, 0x402});
    EXPECT_EQ(HayEntradaUsuario(), c.es_entrada) << std::hex << c.entrada;
    if (c.es_entrada) {
      // The input message itself is taken without being dispatched: of three queued, one reached
      // the window and one is left.
      EXPECT_EQ(principal_.mensajes, std::vector<unsigned>{0x401});
      EXPECT_EQ(platform::QueuedMessageCount(), 1u);  // what follows stays queued
    } else {
      // With no input found, the search runs through the whole queue and dispatches everything.
      EXPECT_EQ(principal_.mensajes, (std::vector<unsigned>{0x401, c.entrada, 0x402}));
    }
    // Drops the 0x402 left by an input case, so that the next case starts with an empty queue.
    ProcesaMensajes(0);
  }
  EXPECT_FALSE(HayEntradaUsuario());
}

TEST_F(Estado, WaitDoesNotPumpAndZeroReturnsAtOnce) {
  platform::PostWindowMessage(principal_.handle(), 0x401, 0, 0);
  const auto inicio = std::chrono::steady_clock::now();
  long ultima = EsperaTicks(0);
  EXPECT_GT(ultima, 0);
  // The result is a tick count, so the difference between two calls measures the second wait in
  // the same unit as its argument.
  long despues = EsperaTicks(15);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(15));
  EXPECT_GE(despues - ultima, 15);
  // The message posted before the waits is still queued and undelivered.
  EXPECT_TRUE(principal_.mensajes.empty());
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);
}

TEST_F(Estado, ModifierChord) {
  using platform::ModifierKey;
  auto& teclas = platform::DefaultKeyState();
  EXPECT_FALSE(TeclasEspeciales());
  EXPECT_FALSE(AlgunaTeclaEspecial());
  // One key is enough for AlgunaTeclaEspecial, while TeclasEspeciales needs Alt, Control and Shift
  // together.
  teclas.SetHeld(ModifierKey::kAlt, true);
  EXPECT_TRUE(AlgunaTeclaEspecial());
  EXPECT_FALSE(TeclasEspeciales());
  teclas.SetHeld(ModifierKey::kControl, true);
  EXPECT_FALSE(TeclasEspeciales());
  teclas.SetHeld(ModifierKey::kShift, true);
  EXPECT_TRUE(TeclasEspeciales());

  // A source installed by the GUI replaces the settable state.
  class NadaPulsado : public platform::KeyStateSource {
   public:
    bool IsHeld(ModifierKey) const override { return false; }
  } nada;
  platform::KeyStateSource* anterior = platform::SetKeyStateSource(&nada);
  EXPECT_FALSE(AlgunaTeclaEspecial());
  // The source is a local object, so the earlier one must be back before the test ends. The keys
  // set before the swap still count as held.
  platform::SetKeyStateSource(anterior);
  EXPECT_TRUE(TeclasEspeciales());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
