/*
 * Sorts the messages a device sends late into the kept answers of the questions they belong to,
 * changing those records in place. ColocaEnAbiertas offers a frame to the open answers and
 * ColocaEnGuardada decides for one of them by header, number and selection. Completed answers can
 * close earlier questions, and AplicaAbandonoA and AplicaIdentidadA change the same flags when the
 * device drops data or identifies itself. Messages are kept in ascending place, which the
 * numbering relies on.
 */
#include "comms/respuestas_guardadas.h"

#include <algorithm>

#include "comms/enlace_debido.h"

uint8_t NumeroTras(std::size_t tomados) {
  // After 126 messages the next is 127; after 127 it is 1, as 0 is not used.
  return static_cast<uint8_t>(tomados % 127 + 1);
}

bool EsCopia(uint8_t numero, uint8_t siguiente, std::size_t tomados) {
  if (tomados == 0 || numero < 1 || numero > 127 || siguiente < 1) return false;
  // The distance back round the ring of 127: with 2 expected, number 127 is two back. Up to 63
  // back is a copy; 64 back is the same number as 63 ahead, which is left to be read as a gap.
  const int atras = (siguiente - numero + 127) % 127;
  return atras >= 1 && static_cast<std::size_t>(atras) <= std::min<std::size_t>(tomados, 63);
}

bool Abierta(const RespuestaRegistros& g) {
  // The size test lets later code read the selection octet, right after the header, without
  // checking again.
  return !g.completa && !g.cerrada && g.pregunta.size() > TAM_CABECERA_ASDU;
}

uint32_t Posiciones(const RespuestaRegistros& g) {
  // Taken from the last place, not from the count, so gaps are included: messages at places 0 and
  // 3 give 4.
  return g.mensajes.empty() ? 0 : g.mensajes.back().posicion + 1;
}

bool PerdidaSinNada(const RespuestaRegistros& g) {
  return g.cerrada && g.mensajes.empty() && (g.cerrada_por_reinicio || g.mensaje_dejado);
}

void Limpia(std::vector<RespuestaRegistros>* lista) {
  lista->erase(std::remove_if(lista->begin(), lista->end(),
                              [](const RespuestaRegistros& g) {
                                return g.cerrada && g.mensajes.empty() && !PerdidaSinNada(g);
                              }),
               lista->end());
}

int TamMensajesIntermedios(const RespuestaRegistros& g) {
  int tam = 0;
  for (const MensajeGuardado& m : g.mensajes) {
    // The last message is passed over, since it may be shorter than the rest. Two intermediate
    // ones of different length make the size unknown.
    if (m.asdu.size() < 9 || (m.asdu[TAM_CABECERA_ASDU] & BIT_MAS_MENSAJES) == 0) continue;
    const int n = static_cast<int>(m.asdu.size()) - 8;
    if (tam != 0 && n != tam) return 0;
    tam = n;
  }
  return tam;
}

bool MismosRegistros(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.size() <= TAM_CABECERA_ASDU) return false;
  return std::equal(a.begin(), a.begin() + TAM_CABECERA_ASDU, b.begin()) &&
         std::equal(a.begin() + TAM_CABECERA_ASDU + 1, a.end(), b.begin() + TAM_CABECERA_ASDU + 1);
}

bool ContestaSeleccion(const std::vector<uint8_t>& guardada, const std::vector<uint8_t>& pregunta) {
  constexpr uint8_t kTodosPendientes = 132;
  if (!MismosRegistros(guardada, pregunta)) return false;
  // What was kept for 132 answers a question with 130, but what was kept for 130 does not answer
  // one with 132.
  return guardada[TAM_CABECERA_ASDU] == kTodosPendientes || guardada[TAM_CABECERA_ASDU] == pregunta[TAM_CABECERA_ASDU];
}

bool SeleccionDeUnRegistro(const std::vector<uint8_t>& pregunta) {
  return pregunta.size() > TAM_CABECERA_ASDU &&
         (pregunta[TAM_CABECERA_ASDU] == 130 || pregunta[TAM_CABECERA_ASDU] == 131);
}

bool AdmiteSeleccion(const std::vector<uint8_t>& pregunta, const uint8_t* asdu, int l) {
  if (!SeleccionDeUnRegistro(pregunta)) return true;
  if (l < 9 || (asdu[TAM_CABECERA_ASDU] & BIT_MAS_MENSAJES) != 0) return false;
  const uint8_t* carga = asdu + TAM_CABECERA_ASDU + 1;
  const int n = l - 9;
  // The record's head is 3 octets with a two-octet length, low octet first, in type 226, and 2
  // octets with a one-octet length in the others.
  const int cabecera = asdu[0] == 226 ? 3 : 2;
  if (n < cabecera) return n == 0;
  const int tam = cabecera == 3 ? carga[1] | carga[2] << 8 : carga[1];
  // More octets than the first record's length mean a second record: with a length of 20, 22
  // octets pass and 44 do not.
  return n - cabecera <= tam;
}

bool EsDeLaPregunta(const RespuestaRegistros& g, const uint8_t* asdu, int l) {
  const std::vector<uint8_t>& pregunta = g.pregunta;
  if (l < 9 || pregunta.size() <= TAM_CABECERA_ASDU || asdu[0] != g.esperado) return false;
  if (!EasduFijaInf(asdu[0]) && asdu[5] != pregunta[5]) return false;
  return FalloEasdu(asdu, l - 2) == 0;
}

bool MensajeRegistrosPedido(const uint8_t* respuesta, int n_respuesta, const uint8_t* pregunta, int n_pregunta) {
  if (FalloEasdu(respuesta, n_respuesta) != 0) return n_respuesta > 2 && respuesta[2] == COT_RECHAZO;
  if (n_respuesta <= TAM_CABECERA_ASDU) return true;
  const std::vector<uint8_t> p(pregunta, pregunta + n_pregunta);
  // The answer to a single record is one message: one numbered otherwise
  // is another question's.
  if ((respuesta[TAM_CABECERA_ASDU] & 0x7F) != 1) return !SeleccionDeUnRegistro(p);
  // The 2 added stand for the checksum and end octets, which AdmiteSeleccion counts in its length
  // but does not read.
  return AdmiteSeleccion(p, respuesta, n_respuesta + 2);
}

Colocacion ColocaEnGuardada(RespuestaRegistros* g, const uint8_t* v, int lv) {
  Colocacion c;
  if (g == nullptr || !Abierta(*g)) return c;
  // L counts the two octets before the ASDU but not the checksum and end octets after it, so L
  // octets from index 6 are exactly the ASDU with those two.
  if (lv < 6 || v[1] < 9 || v[1] > kTamAreaRecepcion || lv < 6 + v[1]) return c;
  const uint8_t* asdu = v + 6;
  const int l = v[1];
  if (!EsDeLaPregunta(*g, asdu, l)) return c;
  const uint8_t numero = asdu[TAM_CABECERA_ASDU] & 0x7F;
  c.numero = numero;
  // Messages are numbered 1 to 127: one numbered 0 is no message of an
  // answer, nor does it tell how many the device dropped before it.
  if (numero == 0) return c;
  const uint32_t posicion = Posiciones(*g);
  // Stores the message at the given place; one without the more-messages bit completes the answer,
  // which then stops being open.
  const auto toma = [&](uint32_t donde) {
    g->mensajes.push_back({donde, std::vector<uint8_t>(asdu, asdu + l)});
    if ((asdu[TAM_CABECERA_ASDU] & BIT_MAS_MENSAJES) == 0) g->completa = true;
    c.anadido = Anadido::Anadido;
    return c;
  };
  if (g->mensajes.empty()) {
    // The answer starts at its first message: one numbered otherwise is what
    // was left of another answer, unless the device dropped the first.
    if (numero != 1) {
      // A first message numbered 4 goes to place 3 with 3 lost, provided the device is known to
      // have dropped something.
      if (!g->abandonada || SeleccionDeUnRegistro(g->pregunta) || numero - 1 > kMaxMensajesPerdidos) return c;
      c.perdidos = numero - 1;
      c.al_principio = true;
      return toma(static_cast<uint32_t>(numero - 1));
    }
    if (!AdmiteSeleccion(g->pregunta, asdu, l)) return c;
  } else {
    const uint8_t siguiente = NumeroTras(posicion);
    if (EsCopia(numero, siguiente, posicion)) {
      // The device says a message again for a poll tried again: the same
      // octets as the one taken. Others with that number are another
      // answer's.
      const uint32_t antes = posicion - static_cast<uint32_t>((siguiente - numero + 127) % 127);
      // The number is turned back into a place: with 130 taken the next is 4, so number 127 is
      // four back, at place 126. A place left empty by a gap matches nothing, and the message is
      // not taken.
      for (const MensajeGuardado& m : g->mensajes) {
        if (m.posicion != antes) continue;
        if (m.asdu.size() == static_cast<std::size_t>(l) && std::equal(m.asdu.begin(), m.asdu.end(), asdu)) {
          c.anadido = Anadido::Copia;
          return c;
        }
      }
      return c;
    }
    if (numero != siguiente) {
      // Counts forward round the ring: with 126 expected, number 2 means 126, 127 and 1 were lost.
      const int perdidos = (numero - siguiente + 127) % 127;
      if (!g->abandonada || perdidos > kMaxMensajesPerdidos || TamMensajesIntermedios(*g) == 0) return c;
      c.perdidos = perdidos;
      if (g->mensajes.size() >= kMaxMensajesGuardados) return c;
      return toma(posicion + static_cast<uint32_t>(perdidos));
    }
  }
  if (g->mensajes.size() >= kMaxMensajesGuardados) {
    // A full answer is closed with its messages kept and its loss marked, so later messages are no
    // longer tried on it.
    g->cerrada = g->abandonada = g->mensaje_dejado = true;
    return c;
  }
  return toma(posicion);
}

std::vector<std::size_t> CierraAnteriores(const std::vector<RespuestaRegistros*>& abiertas, uint64_t orden) {
  std::vector<std::size_t> cerradas;
  for (RespuestaRegistros* g : abiertas) {
    if (g->orden >= orden || !Abierta(*g)) continue;
    cerradas.push_back(g->mensajes.size());
    g->cerrada = true;
    // An answer with messages keeps them, marked as having a gap. An empty one whose question was
    // not confirmed gets no loss mark, so Limpia can remove it.
    g->abandonada = !g->mensajes.empty();
    // The device took the question and answered a later one first: the
    // answer it handed out for it is gone.
    if (g->mensajes.empty() && g->tomada) g->mensaje_dejado = true;
  }
  return cerradas;
}

DestinoMensaje ColocaEnAbiertas(const std::vector<RespuestaRegistros*>& abiertas, RespuestaRegistros* propia,
                         const uint8_t* v, int lv, bool acd) {
  DestinoMensaje d;
  auto coloca = [&](RespuestaRegistros* g) {
    d.colocaciones.push_back(ColocaEnGuardada(g, v, lv));
    return d.colocaciones.back().anadido;
  };
  RespuestaRegistros* tomada = nullptr;
  // Answers being filled are tried before empty ones, so a continuation or a copy is recognised
  // before the message can start another answer. A copy ends the search and closes nothing.
  for (RespuestaRegistros* g : abiertas) {
    if (g->mensajes.empty()) continue;
    const Anadido r = coloca(g);
    if (r == Anadido::Copia) {
      d.anadido = r;
      return d;
    }
    if (r == Anadido::Anadido) {
      tomada = g;
      break;
    }
  }
  if (tomada == nullptr) {
    std::vector<RespuestaRegistros*> vacias;
    // The read's own question goes first among the empty ones, ahead of older questions that the
    // message would fit as well.
    if (propia != nullptr && Abierta(*propia) && propia->mensajes.empty()) vacias.push_back(propia);
    for (RespuestaRegistros* g : abiertas) {
      if (g != propia && g->mensajes.empty()) vacias.push_back(g);
    }
    for (RespuestaRegistros* g : vacias) {
      if (coloca(g) != Anadido::Anadido) continue;
      tomada = g;
      for (RespuestaRegistros* e : abiertas) {
        if (e == g || e->mensajes.empty() || !Abierta(*e)) continue;
        d.sin_resto.push_back(e->mensajes.size());
        e->cerrada = e->abandonada = e->mensaje_dejado = true;
      }
      break;
    }
  }
  if (tomada == nullptr) return d;
  // With ACD set the device still has data, so earlier questions stay open.
  if (tomada->completa && !acd) d.cerradas = CierraAnteriores(abiertas, tomada->orden);
  d.anadido = Anadido::Anadido;
  return d;
}

bool Vaciado::TrasSondeo(bool respuesta, bool fija, bool anadido, bool acd, bool esperando) {
  // A message that was placed does not touch the unused counter, because the second test is then
  // skipped.
  const bool cabe = anadido || OtraRespuestaSinUso(&sin_uso);
  // The repeats are counted over the whole emptying: nothing here sets the counter back after an
  // answer.
  if (!respuesta) return esperando && repeticiones++ < kRepeticionesRegistros && cabe;
  if (acd) {
    sin_acd = 0;
    return cabe;
  }
  // The first data without ACD allows one more poll and the second in a row ends it; an answer
  // with ACD in between restarts the count.
  if (fija || ++sin_acd >= 2) return false;
  return cabe;
}

Abandono AplicaAbandonoA(RespuestaRegistros* g, uint8_t abandono) {
  if (abandono == 0 || !Abierta(*g)) return Abandono::Nada;
  if (abandono >= ABANDONO_TODO) {
    g->cerrada = true;
    // Set for ABANDONO_TODO alone. Higher values close the answer without this mark, though the
    // result returned is the same.
    g->cerrada_por_reinicio = abandono == ABANDONO_TODO;
    g->abandonada = !g->mensajes.empty();
    // A give-up is said by the read under which it came: a message the
    // bound made the device drop before it is said there too, not again.
    if (abandono == ABANDONO_RENDIDA) g->mensaje_dejado = false;
    return Abandono::CerradaPorReinicio;
  }
  // The answer stays open: these flags are what let ColocaEnGuardada place the next message past
  // the gap.
  g->abandonada = g->mensaje_dejado = true;
  return Abandono::MensajePerdido;
}

bool DeOtroEquipo(const RespuestaRegistros& g, uint8_t dir, const std::string& identidad) {
  // An answer with no identity recorded is not taken for another device's.
  return g.dir == dir && !g.identidad.empty() && g.identidad != identidad;
}

Identificacion AplicaIdentidadA(RespuestaRegistros* g, uint8_t dir, const std::string& identidad) {
  if (g->dir != dir) return Identificacion::Nada;
  // Tested before the hold, so another device's answer is not released. The record is left
  // unchanged, and acting on Dejada falls to the caller.
  if (DeOtroEquipo(*g, dir, identidad)) return Identificacion::Dejada;
  if (!g->retenida) return Identificacion::Nada;
  g->retenida = false;
  return Identificacion::Suelta;
}

void RetieneSiDesconocido(RespuestaRegistros* g, const EnlaceDebido& debido) {
  // Sets the hold and does not clear it; AplicaIdentidadA releases it.
  if (debido.Retenido(g->dir)) g->retenida = true;
}
