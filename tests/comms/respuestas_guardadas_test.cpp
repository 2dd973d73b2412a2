// Where the messages a device gives after a failed read go in the answer
// kept for its question, driven by scripts of messages (number, more-follows
// bit) and of the polls that missed them on a clock the script gives: a gap
// after a message the device dropped, a copy, a first message dropped, a
// single-record selection, a restart, a settings answer that lost a
// message, and the device that handed the answer out.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "comms/enlace_debido.h"
#include "comms/respuestas_guardadas.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

constexpr uint8_t kDir = 7;
constexpr uint8_t kInf = 20;
constexpr uint32_t kPausa = 1000;
constexpr uint8_t kEventos = 72;
constexpr char kIdentidad[] = "RELE-A 1.0";

enum class Op {
  Mensaje,    // the device's message `numero` (more behind it when `mas`) comes to a poll
  Falta,      // `tramas` polls miss the answer, the FCB kept
  Deja,       // polls miss it up to the bound; the next poll moves on and the device drops it
  Reinicio,   // the device restarted
  Identidad,  // the device of the address identifies as `identidad`
};

struct Paso {
  Op op;
  uint8_t numero = 0;
  bool mas = false;
  Anadido anadido = Anadido::Ajeno;  // where the message went
  int perdidos = 0;                  // placed past that many dropped messages
  bool pedido = true;                // a records read's test of the message passes it
  uint8_t relleno = 0;               // the records' octets, to tell a copy from another message
  uint8_t inf = kInf;
  int tramas = 0;
  Abandono abandono = Abandono::Nada;  // what the device's drop did to the answer
  const char* identidad = nullptr;
  bool otro = false;  // the kept answer is another device's
};

struct Guion {
  const char* nombre;
  uint8_t seleccion;  // records: 130 first, 131 last, 132 all pending; 0 a settings set
  std::vector<Paso> pasos;
  std::vector<uint32_t> posiciones;  // the places of the messages kept
  bool completa;
  bool cerrada;
  bool guardada;  // still in the store once it is cleaned
};

Paso M(uint8_t numero, bool mas, Anadido anadido, int perdidos = 0, bool pedido = true) {
  Paso p{Op::Mensaje, numero, mas, anadido, perdidos, pedido};
  return p;
}
Paso MOtro(uint8_t numero, bool mas, Anadido anadido, uint8_t relleno, uint8_t inf = kInf) {
  Paso p = M(numero, mas, anadido);
  p.relleno = relleno;
  p.inf = inf;
  return p;
}
Paso Falta(int tramas) {
  Paso p{Op::Falta};
  p.tramas = tramas;
  return p;
}
// The device drops (Op::Deja, Op::Reinicio), and what that does to the answer.
Paso Cae(Op op, Abandono abandono) {
  Paso p{op};
  p.abandono = abandono;
  return p;
}
Paso Identidad(const char* identidad, bool otro) {
  Paso p{Op::Identidad};
  p.identidad = identidad;
  p.otro = otro;
  return p;
}

constexpr bool MAS = true;
constexpr bool ULTIMO = false;

const Guion kGuiones[] = {
    {"WithinTheBoundNothingIsLostAndNoGapIsTaken",
     132,
     {M(1, MAS, Anadido::Anadido), Falta(20), M(3, MAS, Anadido::Ajeno), M(2, MAS, Anadido::Anadido),
      M(3, ULTIMO, Anadido::Anadido)},
     {0, 1, 2},
     true,
     false,
     true},
    {"AfterADroppedMessageTheNextIsKeptPastTheGap",
     132,
     {M(1, MAS, Anadido::Anadido), M(2, MAS, Anadido::Anadido), Cae(Op::Deja, Abandono::MensajePerdido),
      M(4, MAS, Anadido::Anadido, 1), M(5, ULTIMO, Anadido::Anadido)},
     {0, 1, 3, 4},
     true,
     false,
     true},
    {"ACopyIsDroppedAndAnotherMessageWithATakenNumberIsForeign",
     132,
     {M(1, MAS, Anadido::Anadido), M(2, MAS, Anadido::Anadido), M(2, MAS, Anadido::Copia), M(1, MAS, Anadido::Copia),
      MOtro(2, MAS, Anadido::Ajeno, 9), M(3, ULTIMO, Anadido::Anadido)},
     {0, 1, 2},
     true,
     false,
     true},
    {"AMessageOfAnotherInfIsAnotherQuestionsAnswer",
     132,
     {MOtro(1, ULTIMO, Anadido::Ajeno, 0, kInf + 1), M(1, ULTIMO, Anadido::Anadido)},
     {0},
     true,
     false,
     true},
    {"OnlyAFirstMessageTheDeviceDroppedLetsALaterOneStartTheAnswer",
     132,
     {M(3, MAS, Anadido::Ajeno), Cae(Op::Deja, Abandono::MensajePerdido), M(3, MAS, Anadido::Anadido, 2),
      M(4, ULTIMO, Anadido::Anadido)},
     {2, 3},
     true,
     false,
     true},
    // The answer to the last pending record is one message with one record:
    // message 2 belongs to another question's answer, first message dropped
    // or not.
    {"ASingleRecordSelectionNeverTakesMessageTwo",
     131,
     {M(1, MAS, Anadido::Ajeno, 0, false), M(2, ULTIMO, Anadido::Ajeno, 0, false),
      Cae(Op::Deja, Abandono::MensajePerdido),
      M(2, ULTIMO, Anadido::Ajeno, 0, false), M(1, ULTIMO, Anadido::Anadido)},
     {0},
     true,
     false,
     true},
    {"ARestartClosesTheAnswerKeepingWhatCame",
     132,
     {M(1, MAS, Anadido::Anadido), Cae(Op::Reinicio, Abandono::CerradaPorReinicio), M(2, MAS, Anadido::Ajeno)},
     {0},
     false,
     true,
     true},
    {"ARestartBeforeAnyMessageLeavesNothingToKeep",
     132,
     {Cae(Op::Reinicio, Abandono::CerradaPorReinicio), M(1, ULTIMO, Anadido::Ajeno)},
     {},
     false,
     true,
     false},
    // A device replaced at the same end point and address identifies as
    // another: what the first one handed out is not its records.
    {"KeptRecordsBelongToTheDeviceThatHandedThemOut",
     132,
     {M(1, ULTIMO, Anadido::Anadido), Identidad(kIdentidad, false), Identidad("RELE-B 1.0", true)},
     {0},
     true,
     false,
     true},
};

void PrintTo(const Guion& g, std::ostream* os) {
  *os << g.nombre;
}

std::vector<uint8_t> Pregunta(uint8_t seleccion) {
  return {kEventos + 100, 0x81, 20, kDir, 0, kInf, seleccion};
}

// The variable frame of message `numero` of the answer: a records message
// holds one record of ten octets.
std::vector<uint8_t> Trama(uint8_t esperado, const Paso& p) {
  std::vector<uint8_t> asdu = {esperado, 0x81, esperado, kDir, 0, p.inf,
                               static_cast<uint8_t>(p.numero | (p.mas ? BIT_MAS_MENSAJES : 0))};
  asdu.insert(asdu.end(), {1, 10});
  asdu.insert(asdu.end(), 10, p.relleno);
  const uint8_t l = static_cast<uint8_t>(asdu.size() + 2);
  std::vector<uint8_t> v = {0x68, l, l, 0x68, 0x08, kDir};
  v.insert(v.end(), asdu.begin(), asdu.end());
  uint8_t suma = 0x08 + kDir;
  for (uint8_t o : asdu) suma = static_cast<uint8_t>(suma + o);
  v.insert(v.end(), {suma, 0x16});
  return v;
}

class RespuestasGuardadasGuion : public testing::TestWithParam<Guion> {};

TEST_P(RespuestasGuardadasGuion, EachMessageGoesToItsPlaceAndOnlyTheDroppedOneIsLost) {
  const Guion& guion = GetParam();
  RespuestaRegistros g;
  g.dir = kDir;
  g.pregunta = Pregunta(guion.seleccion);
  g.esperado = kEventos;
  g.identidad = kIdentidad;
  // The link of the read that gave the answer up: its last poll missed it.
  EnlaceDebido d;
  uint64_t t = 10000;
  d.FcbTramaNueva(kDir);
  d.FcbSondeo(kDir);
  d.NotaSondeo(kDir, false, 1, t);
  const auto sondea = [&](bool llega) {
    t += d.EsperaAntesDeSondeo(kDir, t, kPausa);
    d.FcbSondeo(kDir);
    d.NotaSondeo(kDir, llega, 1, t);
  };
  int i = 0;
  for (const Paso& p : guion.pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case Op::Mensaje: {
        sondea(true);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), Abandono::Nada);
        const std::vector<uint8_t> v = Trama(g.esperado, p);
        const Colocacion c = ColocaEnGuardada(&g, v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(c.anadido, p.anadido);
        EXPECT_EQ(c.perdidos, p.perdidos);
        const int n_pregunta = static_cast<int>(g.pregunta.size());
        EXPECT_EQ(MensajeRegistrosPedido(v.data() + 6, v[1] - 2, g.pregunta.data(), n_pregunta), p.pedido);
        break;
      }
      case Op::Falta:
        for (int n = 0; n < p.tramas; ++n) sondea(false);
        EXPECT_TRUE(d.RespuestaPendiente(kDir));
        break;
      case Op::Deja: {
        const uint64_t desde = t;
        sondea(false);
        for (int n = 0; n < 2 * MAX_SONDEOS_MISMO_FCB && d.RespuestaPendiente(kDir); ++n) sondea(false);
        // The polls kept the FCB as long as the line's tries take.
        EXPECT_GE(t - desde, uint64_t{kPausa} * (MAX_SONDEOS_MISMO_FCB - 2));
        sondea(false);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), p.abandono);
        break;
      }
      case Op::Reinicio:
        d.NotaReinicio(kDir);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), p.abandono);
        break;
      case Op::Identidad: {
        EXPECT_EQ(DeOtroEquipo(g, kDir, p.identidad), p.otro);
        // Another address's device, or an answer kept before any device
        // identified, says nothing of it.
        EXPECT_FALSE(DeOtroEquipo(g, kDir + 1, p.identidad));
        RespuestaRegistros sin_identidad = g;
        sin_identidad.identidad.clear();
        EXPECT_FALSE(DeOtroEquipo(sin_identidad, kDir, p.identidad));
        break;
      }
    }
  }
  std::vector<uint32_t> posiciones;
  for (const MensajeGuardado& m : g.mensajes) posiciones.push_back(m.posicion);
  EXPECT_EQ(posiciones, guion.posiciones);
  EXPECT_EQ(g.completa, guion.completa);
  EXPECT_EQ(g.cerrada, guion.cerrada);
  std::vector<RespuestaRegistros> lista = {g};
  Limpia(&lista);
  EXPECT_EQ(lista.size() == 1, guion.guardada);
}

INSTANTIATE_TEST_SUITE_P(Guiones, RespuestasGuardadasGuion, testing::ValuesIn(kGuiones),
                         [](const testing::TestParamInfo<Guion>& i) { return std::string(i.param.nombre); });

}  // namespace SETARA_ID_UNICO
