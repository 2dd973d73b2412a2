/*
 * Answers link frames as a set of secondary stations, with one state per address. Atiende filters
 * a frame by kind, address and deafness, repeats the stored answer when the frame count bit has
 * not changed, and otherwise passes the frame to Procesa, which acts by function code: reset, user
 * data, urgent request or class 1 poll. Answers to user data wait in the address's queue and leave
 * one per poll, with ACD telling that more wait. A restart asked for by the device state starts
 * when that queue runs dry.
 */
#include "tests/relay/rele_dispositivo.h"

namespace rele {
namespace {

constexpr uint8_t kAcd = 0x20;
constexpr uint8_t kDfc = 0x10;

// Spends one of the count and tells whether there was one. As it changes the count, its place in
// an || expression decides which counts are used up.
bool Consume(int* contador) {
  if (*contador <= 0) return false;
  --*contador;
  return true;
}

// The text of a padded login field.
std::string Campo(const Bytes& b, std::size_t desde, std::size_t n, uint8_t relleno) {
  std::string texto(b.begin() + static_cast<long>(desde), b.begin() + static_cast<long>(desde + n));
  while (!texto.empty() && static_cast<uint8_t>(texto.back()) == relleno) texto.pop_back();
  return texto;
}

}  // namespace

// Neighbouring messages and positions get different octets, so a misplaced one shows: message 1,
// position 2 gives 13, and message 40, position 0 gives 280 & 0xFF = 24.
uint8_t OctetoPatron(int i, int j) {
  return static_cast<uint8_t>((i * 7 + j * 3) & 0xFF);
}

std::vector<Bytes> MensajesMulti(const Bytes& cabecera, int n, int tam) {
  std::vector<Bytes> mensajes;
  int numero = 0;
  for (int i = 1; i <= n; ++i) {
    numero = numero == 127 ? 1 : numero + 1;
    Bytes m = cabecera;
    // Three messages are numbered 0x81, 0x82 and 0x03; number 0 is not used, as 127 is followed by
    // 1.
    m.push_back(static_cast<uint8_t>(numero | (i < n ? 0x80 : 0)));
    for (int j = 0; j < tam; ++j) m.push_back(OctetoPatron(i, j));
    mensajes.push_back(std::move(m));
  }
  return mensajes;
}

void Dispositivos::Clave(int direccion, int tipo, bool espacios, const std::string& clave, const std::string& usuario) {
  Estado& e = estado_[direccion];
  e.tipo_clave = tipo;
  e.clave_espacios = espacios;
  e.clave = clave;
  e.usuario = usuario;
  e.autenticado = false;
}

void Dispositivos::PidePassword(const Trama& t, Estado& e) {
  const uint8_t tipo = static_cast<uint8_t>(e.tipo_clave);
  e.cola.push_back({tipo, 0x81, tipo, t.direccion, 0xFF, 0x00});
}

// Checks a login's padding before its contents. ASDU 116 has one field of 8 octets, 14 octets in
// all; the other type has a user and a password of 32 each, 70 in all. An octet of the other
// padding anywhere in the fields refuses the login as busy: with zeros as padding, even a blank
// inside a password does.
Bytes Dispositivos::Login(const Trama& t, Estado& e) {
  const std::size_t n = e.tipo_clave == 116 ? 8 : 64;
  const uint8_t relleno = e.clave_espacios ? 0x20 : 0x00;
  const uint8_t ajeno = e.clave_espacios ? 0x00 : 0x20;
  const Bytes& a = t.asdu;
  bool bien_rellenado = a.size() == 6 + n;
  for (std::size_t i = 6; bien_rellenado && i < a.size(); ++i) bien_rellenado = a[i] != ajeno;
  if (!bien_rellenado) {
    e.logins.push_back("relleno");
    return TramaFija(0x01, t.direccion);  // not this padding: busy
  }
  bool correcta;
  if (e.tipo_clave == 116) {
    correcta = Campo(a, 6, 8, relleno) == e.clave;
  } else {
    correcta = Campo(a, 6, 32, relleno) == e.usuario && Campo(a, 38, 32, relleno) == e.clave;
  }
  e.logins.push_back(correcta ? "ok" : "mal");
  if (correcta) {
    e.autenticado = true;
    if (e.identidad) e.cola.push_back(*e.identidad);
  } else {
    // Queued before the answer is built below, so that the confirmation already carries ACD and
    // the primary learns that a new request waits.
    PidePassword(t, e);
  }
  return TramaFija(e.cola.empty() ? 0x00 : kAcd, t.direccion);
}

void Dispositivos::EmpiezaReinicio(Estado& e) {
  e.reinicio_pendiente = false;
  e.silencio_hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(e.ms_reinicio);
  // The device comes back as a new session would find it.
  e.autenticado = false;
  e.ultimo_fcb = 0;
}

void Dispositivos::Reinicia(int direccion, int ms, int dfc, bool identifica, int tramas) {
  Estado& e = estado_[direccion];
  e.cola.clear();
  if (identifica && e.identidad) {
    Bytes asdu = *e.identidad;
    asdu[2] = 5;  // the cause of transmission: a restart
    e.cola.push_back(std::move(asdu));
  }
  e.ms_reinicio = ms;
  e.dfc_reinicio = dfc;
  // Kept from before EmpiezaReinicio, which sets the bit to 0. If the last bit was 0x20, the
  // stored one becomes 0, the next frame arrives with 0 and is taken for a repeat.
  const int fcb = e.ultimo_fcb;
  EmpiezaReinicio(e);
  e.tramas_sordo = tramas;
  // A device restarted again before it heard a frame is as lost as after
  // one restart: the next frame still gets its last answer again.
  e.ultimo_fcb = e.reiniciado ? fcb : fcb ^ 0x20;
  e.reiniciado = true;
}

bool Dispositivos::CargaEquipo(int direccion, const std::string& path, std::string* error) {
  auto equipo = std::make_unique<Equipo>();
  // The file is read into a new object, so a failed load leaves the address's earlier state in
  // place.
  if (!equipo->Carga(path, error)) return false;
  if (const auto& identidad = equipo->Identidad()) {
    Bytes asdu = {5, 0x81, 4, static_cast<uint8_t>(direccion), 0xFF, 0};
    asdu.insert(asdu.end(), identidad->begin(), identidad->end());
    estado_[direccion].identidad = asdu;
  }
  estado_[direccion].equipo = std::move(equipo);
  return true;
}

Equipo* Dispositivos::EquipoDe(int direccion) {
  const auto it = estado_.find(direccion);
  return it == estado_.end() ? nullptr : it->second.equipo.get();
}

std::optional<Bytes> Dispositivos::Atiende(const Trama& t, Fallos* fallos) {
  if (t.tipo != Trama::FIJA && t.tipo != Trama::VARIABLE) return std::nullopt;
  if (t.tipo == Trama::VARIABLE && (t.control & 0x4F) == 0x44 && !t.asdu.empty()) {
    // Send, no reply: to one device or, at address 255, to every one.
    for (auto& [direccion, e] : estado_) {
      if (e.equipo && (t.direccion == 255 || t.direccion == direccion)) e.equipo->AtiendeSinRespuesta(t.asdu);
    }
    return std::nullopt;
  }
  // Checked before estado_ is indexed below, because the index would create a state for an unknown
  // address.
  if (direcciones_.count(t.direccion) == 0) return std::nullopt;
  if ((t.control & 0x40) == 0) return std::nullopt;  // only a primary's frames
  Estado& e = estado_[t.direccion];
  // A restarting device hears nothing: for a while, and for a count of
  // frames.
  const bool sordo = e.tramas_sordo > 0;
  // The count goes down even while the timed silence lasts, so both run at the same time.
  if (sordo) --e.tramas_sordo;
  if (sordo || std::chrono::steady_clock::now() < e.silencio_hasta) return std::nullopt;
  e.reiniciado = false;
  const uint8_t funcion = t.control & 0x0F;
  const bool fcv = (t.control & 0x10) != 0;
  const int fcb = t.control & 0x20;

  if (funcion == 0) {  // reset of remote link
    if (e.equipo) e.equipo->NotaReset();
    // After a reset, a counted frame with bit 0x20 is new; one with bit 0 gets this confirmation
    // again.
    e.ultimo_fcb = 0;
    e.ultima_respuesta = Procesa(t, e, fallos);
    return e.ultima_respuesta;
  }
  if (funcion == 4) return std::nullopt;  // send, no reply
  if (fcv && fcb == e.ultimo_fcb && !e.ultima_respuesta.empty()) {
    ++repetidas_;
    return e.ultima_respuesta;  // the primary did not get our answer: say it again
  }
  Bytes respuesta = Procesa(t, e, fallos);
  // A frame without an answer does not touch the stored bit, so the same bit can come again and be
  // processed.
  if (respuesta.empty()) return std::nullopt;
  if (fcv) {
    e.ultimo_fcb = fcb;
    e.ultima_respuesta = respuesta;
  }
  return respuesta;
}

Bytes Dispositivos::Procesa(const Trama& t, Estado& e, Fallos* fallos) {
  const uint8_t funcion = t.control & 0x0F;
  // Class 1 data waiting, really or by the fault.
  auto acd = [&]() -> uint8_t { return Consume(&fallos->acd) || !e.cola.empty() ? kAcd : 0x00; };
  auto confirmacion = [&]() -> Bytes {
    if (Consume(&fallos->e5)) return {0xE5};
    uint8_t c = acd();
    // The || spends at most one count per confirmation: the fault's first, then the restart's.
    if (Consume(&fallos->dfc) || Consume(&e.dfc_reinicio)) c |= kDfc;
    return TramaFija(c, t.direccion);
  };
  switch (funcion) {
    case 0:
      // A new session: the identification first, then the login. What was
      // queued for the session before is gone with it, as in a device whose
      // communication unit is reset; a send it left unfinished is dropped
      // once a new one starts.
      e.autenticado = false;
      e.cola.clear();
      if (e.equipo) e.equipo->NuevaSesion();
      if (e.identidad) e.cola.push_back(*e.identidad);
      if (e.tipo_clave != 0) PidePassword(t, e);
      return confirmacion();
    case 3:
      if (t.tipo != Trama::VARIABLE) return {};
      if (Consume(&fallos->ocupado)) return TramaFija(0x01, t.direccion);
      if (e.tipo_clave != 0 && !t.asdu.empty() && t.asdu[0] == e.tipo_clave) return Login(t, e);
      if (e.equipo && !e.fin_envio && !t.asdu.empty()) {
        for (Bytes& a : e.equipo->Atiende(t.asdu)) e.cola.push_back(std::move(a));
        // The restart is just noted here; it waits in reinicio_pendiente until the queued answers
        // have been polled.
        if (e.equipo->TomaReinicio(&e.ms_reinicio, &e.dfc_reinicio)) e.reinicio_pendiente = true;
        return confirmacion();
      }
      if (e.fin_envio && t.asdu.size() > 6) {
        const int numero = t.asdu[6] & 0x7F;
        // A wrong number spoils the whole send: numbers 1, 2, 4 leave envio_correcto false, and
        // the last message then queues no answer. The state goes back to 1 and true for the next
        // send.
        if (numero != e.esperado_envio) e.envio_correcto = false;
        e.esperado_envio = e.esperado_envio == 127 ? 1 : e.esperado_envio + 1;
        if ((t.asdu[6] & 0x80) == 0) {
          if (e.envio_correcto) e.cola.push_back(*e.fin_envio);
          e.esperado_envio = 1;
          e.envio_correcto = true;
        }
      }
      return confirmacion();
    case 6: {
      if (t.tipo != Trama::VARIABLE) return {};
      if (!t.asdu.empty()) {
        e.siguiente_urgente = 0;
        if (e.equipo) {
          if (auto mensajes = e.equipo->Urgente(t.asdu)) e.urgentes = std::move(*mensajes);
        }
      }
      if (e.siguiente_urgente >= e.urgentes.size()) return TramaFija(0x09, t.direccion);
      const Bytes& m = e.urgentes[e.siguiente_urgente++];
      return TramaVariable(static_cast<uint8_t>(0x08 | acd()), t.direccion, m);
    }
    case 10: {
      if (t.tipo != Trama::FIJA) return {};
      if (Consume(&fallos->sin_datos) || (e.cola.empty() && !e.respuesta_fija)) {
        return TramaFija(0x09, t.direccion);
      }
      Bytes asdu;
      if (!e.cola.empty()) {
        asdu = e.cola.front();
        e.cola.pop_front();
        if (e.equipo && !asdu.empty()) e.equipo->NotaEntregado(asdu[0]);
      } else {
        asdu = *e.respuesta_fija;
      }
      Bytes respuesta = TramaVariable(static_cast<uint8_t>(0x08 | acd()), t.direccion, asdu);
      // Tested after the front was taken out; the answer already built still goes out, and the
      // silence begins with the frame after it.
      if (e.reinicio_pendiente && e.cola.empty()) EmpiezaReinicio(e);
      return respuesta;
    }
    default:
      return {};
  }
}

}  // namespace rele
