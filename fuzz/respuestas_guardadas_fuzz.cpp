// Places the messages a device gives after a failed read in the answer kept
// for its question, as the link does with what it hears. Octet 0 picks the
// question's selection, octet 1 its INF (the
// answer's TypeID 226 when its high bit is set, else 72); then
// steps: an octet whose low bits say the device dropped the missing answer
// (1), restarted (2), or a message follows (else) whose length is the next
// octet, its frame's ASDU from the input. Whatever comes, the kept messages
// stay in the order of their places, within the bound, and an answer placed
// whole or closed takes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comms/enlace_debido.h"
#include "comms/respuestas_guardadas.h"

namespace {

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  if (n < 2) return 0;
  RespuestaRegistros g;
  g.dir = 1;
  const uint8_t seleccion = datos[0];
  g.pregunta = {172, 0x81, 20, 1, 0, datos[1], seleccion};
  g.esperado = (datos[1] & 0x80) != 0 ? 226 : 72;
  std::size_t i = 2;
  // Every step takes an octet: the input bounds the steps.
  while (i < n) {
    const uint8_t op = datos[i++];
    if ((op & 3) == 1 || (op & 3) == 2) {
      const bool abierta = Abierta(g);
      AplicaAbandonoA(&g, (op & 3) == 1 ? ABANDONO_MENSAJE : (op & 4) != 0 ? ABANDONO_RENDIDA : ABANDONO_TODO);
      Comprueba(abierta || !Abierta(g));
      continue;
    }
    if (i >= n) break;
    const std::size_t l = datos[i++];
    std::vector<uint8_t> v = {0x68, static_cast<uint8_t>(l), static_cast<uint8_t>(l), 0x68, 0x08, 1};
    for (std::size_t k = 0; k < l && i < n; ++k) v.push_back(datos[i++]);
    const bool abierta = Abierta(g);
    const std::size_t antes = g.mensajes.size();
    const Colocacion c = ColocaEnGuardada(&g, v.data(), static_cast<int>(v.size()));
    Comprueba(c.anadido == Anadido::Anadido ? abierta && g.mensajes.size() == antes + 1
                                            : g.mensajes.size() == antes);
    Comprueba(g.mensajes.size() <= kMaxMensajesGuardados);
    if (c.anadido == Anadido::Anadido) {
      const std::vector<uint8_t>& m = g.mensajes.back().asdu;
      Comprueba(m.size() == l && static_cast<int>(m.size()) <= kTamAreaRecepcion);
      Comprueba(antes == 0 || g.mensajes[antes - 1].posicion < g.mensajes.back().posicion);
    }
  }
  return 0;
}
