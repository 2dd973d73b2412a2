#include "tests/relay/rele_dispositivo.h"

namespace rele {
namespace {

constexpr uint8_t kAcd = 0x20;
constexpr uint8_t kDfc = 0x10;

bool Consume(int* contador) {
  if (*contador <= 0) return false;
  --*contador;
  return true;
}

}  // namespace

std::optional<Bytes> Dispositivos::Atiende(const Trama& t, Fallos* fallos) {
  if (t.tipo != Trama::FIJA && t.tipo != Trama::VARIABLE) return std::nullopt;
  if (direcciones_.count(t.direccion) == 0) return std::nullopt;
  if ((t.control & 0x40) == 0) return std::nullopt;  // only a primary's frames
  Estado& e = estado_[t.direccion];
  const uint8_t funcion = t.control & 0x0F;
  const bool fcv = (t.control & 0x10) != 0;
  const int fcb = t.control & 0x20;

  if (funcion == 0) {  // reset of remote link
    e.ultimo_fcb = 0;
    e.ultima_respuesta = Procesa(t, e, fallos);
    return e.ultima_respuesta;
  }
  if (funcion == 4) return std::nullopt;  // send, no reply
  if (fcv && fcb == e.ultimo_fcb && !e.ultima_respuesta.empty()) {
    return e.ultima_respuesta;  // the primary did not get our answer: say it again
  }
  Bytes respuesta = Procesa(t, e, fallos);
  if (respuesta.empty()) return std::nullopt;
  if (fcv) {
    e.ultimo_fcb = fcb;
    e.ultima_respuesta = respuesta;
  }
  return respuesta;
}

Bytes Dispositivos::Procesa(const Trama& t, Estado& e, Fallos* fallos) {
  const uint8_t funcion = t.control & 0x0F;
  auto confirmacion = [&]() -> Bytes {
    if (Consume(&fallos->e5)) return {0xE5};
    uint8_t c = e.cola.empty() ? 0x00 : kAcd;
    if (Consume(&fallos->dfc)) c |= kDfc;
    return TramaFija(c, t.direccion);
  };
  switch (funcion) {
    case 0:
      return confirmacion();
    case 3:
      if (t.tipo != Trama::VARIABLE) return {};
      if (Consume(&fallos->ocupado)) return TramaFija(0x01, t.direccion);
      return confirmacion();
    case 10: {
      if (t.tipo != Trama::FIJA) return {};
      if (Consume(&fallos->sin_datos) || (e.cola.empty() && !e.respuesta_fija)) {
        return TramaFija(0x09, t.direccion);
      }
      Bytes asdu;
      if (!e.cola.empty()) {
        asdu = e.cola.front();
        e.cola.pop_front();
      } else {
        asdu = *e.respuesta_fija;
      }
      return TramaVariable(static_cast<uint8_t>(0x08 | (e.cola.empty() ? 0 : kAcd)), t.direccion, asdu);
    }
    default:
      return {};
  }
}

}  // namespace rele
