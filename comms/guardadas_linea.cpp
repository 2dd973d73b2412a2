#include "comms/guardadas_linea.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "core/TraceMaker.h"

namespace guardadas {

namespace {

// The records kept for the devices of one end point, for the program's
// run: any line to that end point takes them, whatever installation or
// session it came from. Records only: each kept answer carries whose
// device handed it out and what the device still owes of it; no line's
// link state is kept here (each line's is its own, in its block).
struct GuardadasDeExtremo {
  std::vector<RespuestaRegistros> respuestas;
  // The identification each device of the end point gave last, by address.
  std::map<uint8_t, std::string> identidades;
  // Addresses whose kept answers were given up (or are held) because
  // another device identified there: the next records read of the address
  // says records may have been lost.
  std::set<uint8_t> dejadas;
  // What the device identified at an address owed when a line to it opened
  // again, or a new line took it up, noted before anything was polled
  // there, with that device's identification: when another device
  // identifies there, the line that leads back to the first polls for it
  // before its reset; once the first identifies, it is gone.
  struct DebidaDeEquipo {
    std::string identidad;
    RespuestaDebida debida;
  };
  std::map<uint8_t, DebidaDeEquipo> apartadas;
};

struct AlmacenGuardadas {
  uint64_t siguiente = 1;
  std::map<std::string, GuardadasDeExtremo> por_extremo;
};

AlmacenGuardadas& Almacen() {
  static AlmacenGuardadas almacen;
  return almacen;
}

// Kept answers of an end point at most: beyond, the oldest goes (traced).
constexpr std::size_t kMaxRespuestasGuardadas = 16;

// Traces what the device's drops made of a message placed in a kept answer
// (ColocaEnGuardada).
void TrazaColocacion(const Colocacion& c) {
  if (c.anadido == Anadido::Copia) {
    TrazaPrintf("Se descarta una copia del mensaje %d de la respuesta guardada", c.numero);
  } else if (c.perdidos != 0) {
    TrazaPrintf(c.al_principio ? "La respuesta guardada empieza tras %d mensajes que el equipo dejó: llega %d"
                               : "La respuesta guardada sigue tras %d mensajes que el equipo dejó: llega %d",
                c.perdidos, c.numero);
  }
}

void TrazaCerradas(const std::vector<std::size_t>& cerradas) {
  for (const std::size_t n : cerradas) {
    TrazaPrintf("La pregunta de registros anterior no tendrá respuesta: se cierra (%d mensajes)", static_cast<int>(n));
  }
}

}  // namespace

bool RespuestaDeRegistros(uint8_t type_id) {
  return type_id == 72 || type_id == 75 || type_id == 226 || type_id == 78;
}

uint64_t NuevoOrden() {
  return Almacen().siguiente++;
}


std::string IdentidadAnotada(const DatosCom* datos, uint8_t dir) {
  const auto& por_extremo = Almacen().por_extremo;
  if (por_extremo.empty()) return std::string();
  const auto it = por_extremo.find(ExtremoLinea(datos));
  if (it == por_extremo.end()) return std::string();
  const auto d = it->second.identidades.find(dir);
  return d == it->second.identidades.end() ? std::string() : d->second;
}

void MantieneIdentidad(const DatosCom* datos, uint8_t dir, const std::string& identidad) {
  Almacen().por_extremo[ExtremoLinea(datos)].identidades[dir] = identidad;
}

std::vector<RespuestaRegistros>& ListaGuardadas(const DatosCom* datos) {
  return Almacen().por_extremo[ExtremoLinea(datos)].respuestas;
}

namespace {

// Whether an answer is kept for any end point: else there is nothing to
// note or take up, and no end point's name is needed.
bool HayGuardadas() {
  const auto& por_extremo = Almacen().por_extremo;
  return std::any_of(por_extremo.begin(), por_extremo.end(),
                     [](const auto& e) { return !e.second.respuestas.empty(); });
}

}  // namespace

void RetieneGuardadasSiDesconocido(DatosCom* datos, uint8_t dir) {
  if (!datos->debido.Retenido(dir)) return;
  for (RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir == dir) RetieneSiDesconocido(&g, datos->debido);
  }
}

void GuardaRespuesta(DatosCom* datos, RespuestaRegistros respuesta) {
  if (respuesta.cerrada && respuesta.mensajes.empty()) return;
  std::vector<RespuestaRegistros>& lista = ListaGuardadas(datos);
  Limpia(&lista);
  if (lista.size() >= kMaxRespuestasGuardadas) {
    TrazaPrintf("Se deja la respuesta guardada más antigua: TypeID=%d", lista.front().pregunta.at(0));
    lista.erase(lista.begin());
  }
  TrazaPrintf("Se guarda para la misma pregunta la respuesta de una lectura fallida: TypeID=%d, %d mensajes",
              respuesta.esperado, static_cast<int>(respuesta.mensajes.size()));
  if (respuesta.orden == 0) respuesta.orden = Almacen().siguiente++;
  RetieneSiDesconocido(&respuesta, datos->debido);
  if (respuesta.identidad.empty()) respuesta.identidad = IdentidadAnotada(datos, respuesta.dir);
  auto donde = std::find_if(lista.begin(), lista.end(),
                            [&](const RespuestaRegistros& g) { return g.orden > respuesta.orden; });
  lista.insert(donde, std::move(respuesta));
}

RespuestaRegistros* BuscaRespuestaGuardada(DatosCom* datos, uint8_t dir, const std::vector<uint8_t>& pregunta) {
  RetieneGuardadasSiDesconocido(datos, dir);
  for (RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir == dir && MismosRegistros(g.pregunta, pregunta)) return g.retenida ? nullptr : &g;
  }
  return nullptr;
}

RespuestaRegistros SacaRespuestaGuardada(DatosCom* datos, RespuestaRegistros* g) {
  std::vector<RespuestaRegistros>& lista = ListaGuardadas(datos);
  RespuestaRegistros sacada = std::move(*g);
  lista.erase(lista.begin() + (g - lista.data()));
  return sacada;
}

bool SacaPerdidasSinNada(DatosCom* datos, uint8_t dir, const std::vector<uint8_t>& pregunta) {
  std::vector<RespuestaRegistros>& lista = ListaGuardadas(datos);
  const auto perdida = [&](const RespuestaRegistros& g) {
    return g.dir == dir && MismosRegistros(g.pregunta, pregunta) && !g.retenida && PerdidaSinNada(g);
  };
  const auto n = std::count_if(lista.begin(), lista.end(), perdida);
  if (n == 0) return false;
  TrazaPrintf("Se dejan %d respuestas guardadas de la pregunta cerradas sin nada de ellas", static_cast<int>(n));
  lista.erase(std::remove_if(lista.begin(), lista.end(), perdida), lista.end());
  return true;
}

void AplicaAbandono(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia) {
  const uint8_t abandono = datos->debido.TomaAbandono(dir);
  if (abandono == 0) return;
  auto aplica = [&](RespuestaRegistros& g) {
    const std::size_t n = g.mensajes.size();
    switch (AplicaAbandonoA(&g, abandono)) {
      case Abandono::Nada:
        break;
      case Abandono::CerradaPorReinicio:
        TrazaPrintf("La respuesta guardada se cierra: el equipo reinició su enlace (%d mensajes)", static_cast<int>(n));
        break;
      case Abandono::MensajePerdido:
        TrazaPrintf("La respuesta guardada pierde un mensaje: el equipo lo dejó (%d mensajes)", static_cast<int>(n));
        break;
    }
  };

  // What another device's drops do is nothing to what is held for the one
  // that handed it out.
  const bool desconocido = datos->debido.Retenido(dir);
  for (RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir == dir && (!g.retenida || desconocido)) aplica(g);
  }
  if (propia != nullptr) aplica(*propia);
}


std::vector<RespuestaRegistros*> Abiertas(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia) {
  std::vector<RespuestaRegistros*> abiertas;
  // One held for another device than the one identified there is not this
  // device's: nothing it hands out goes to it, nor closes it.
  const bool desconocido = datos->debido.Retenido(dir);
  for (RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir == dir && Abierta(g) && (!g.retenida || desconocido)) abiertas.push_back(&g);
  }
  if (propia != nullptr && Abierta(*propia)) abiertas.push_back(propia);
  std::stable_sort(abiertas.begin(), abiertas.end(),
                   [](const RespuestaRegistros* a, const RespuestaRegistros* b) { return a->orden < b->orden; });
  return abiertas;
}

bool HayAbiertas(DatosCom* datos, uint8_t dir) {
  const std::vector<RespuestaRegistros>& lista = ListaGuardadas(datos);
  return std::any_of(lista.begin(), lista.end(), [&](const RespuestaRegistros& g) { return g.dir == dir && Abierta(g); });
}

namespace {

// The answer the address's device still owed as its kept answers say it,
// one of the device identified last at the end point before another's;
// none when no open kept answer notes one.
std::optional<RespuestaDebida> DebidaGuardada(DatosCom* datos, uint8_t dir) {
  const std::string identidad = IdentidadAnotada(datos, dir);
  const RespuestaRegistros* con = nullptr;
  for (const RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir != dir || !Abierta(g) || !g.debida) continue;
    if (con == nullptr || g.identidad == identidad) con = &g;
  }
  return con != nullptr ? con->debida : std::nullopt;
}

}  // namespace

void NotaRespuestaDebida(const DatosCom* datos, uint8_t dir) {
  const std::optional<RespuestaDebida> debida = datos->debido.Debida(dir);
  // Nothing owed and nothing kept: the end point's name is not needed.
  if (!HayGuardadas()) return;
  // The open kept answers of the device the line reaches note it; those
  // held for another device keep what that one owed.
  const std::string identidad = IdentidadAnotada(datos, dir);
  for (RespuestaRegistros& g : ListaGuardadas(datos)) {
    if (g.dir != dir || !Abierta(g)) continue;
    if (!g.identidad.empty() && !identidad.empty() && g.identidad != identidad) continue;
    g.debida = debida;
  }
}

void TomaRespuestaDebida(DatosCom* datos, uint8_t dir) {
  if (!HayGuardadas()) return;
  auto& apartadas = Almacen().por_extremo[ExtremoLinea(datos)].apartadas;
  std::optional<RespuestaDebida> debida = DebidaGuardada(datos, dir);
  if (debida) {
    apartadas[dir] = {IdentidadAnotada(datos, dir), *debida};
  } else if (const auto a = apartadas.find(dir); a != apartadas.end()) {
    debida = a->second.debida;
  }
  if (!debida || !datos->debido.TomaDebida(dir, *debida)) return;
  datos->debido.Retiene(dir);
  TrazaPrintf("El equipo debe aún una respuesta guardada: se sondea con su FCB (dir=%d, %d tramas)", dir, debida->sondeos);
}

void DebidaAlReabrir(DatosCom* datos, uint8_t dir) {
  if (!FaseReabierta(datos->debido.Fase(dir)) || !datos->debido.Retenido(dir) || !HayGuardadas()) return;
  auto& apartadas = Almacen().por_extremo[ExtremoLinea(datos)].apartadas;
  if (const std::optional<RespuestaDebida> debida = datos->debido.Debida(dir)) {
    apartadas[dir] = {IdentidadAnotada(datos, dir), *debida};
    return;
  }
  if (datos->debido.Falta(dir) || Abiertas(datos, dir, nullptr).empty()) return;
  const auto a = apartadas.find(dir);
  if (a == apartadas.end()) return;
  const RespuestaDebida debida = a->second.debida;
  // Polled for as the line that owed it would: what that line left to
  // empty is the answer itself, which the polls ask for.
  datos->debido.CierraIntercambio(dir);
  if (!datos->debido.TomaDebida(dir, debida)) return;
  TrazaPrintf("La línea se abrió de nuevo: se sondea lo que el equipo identificado antes debía (dir=%d, %d tramas)",
              dir, debida.sondeos);
}

void NotaIdentidad(const DatosCom* datos, uint8_t dir, const std::string& identidad) {
  GuardadasDeExtremo& extremo = Almacen().por_extremo[ExtremoLinea(datos)];
  std::string& anotada = extremo.identidades[dir];
  // On a line that opened again another device than the one identified
  // there may answer for a while: the first one's kept answers stay held
  // for it (the line may lead back to it), and so does what it owed.
  const bool otro_tras_reapertura = datos->debido.Retenido(dir) && !anotada.empty() && anotada != identidad;
  anotada = identidad;
  // What was noted owed for the device that identifies is its own: polled
  // for before its reset, or dropped by it. Another device's stays noted.
  const auto a = extremo.apartadas.find(dir);
  if (a != extremo.apartadas.end() && (!otro_tras_reapertura || a->second.identidad == identidad)) {
    extremo.apartadas.erase(a);
  }
  std::vector<RespuestaRegistros>& lista = extremo.respuestas;
  int sueltas = 0;
  for (RespuestaRegistros& g : lista) {
    if (AplicaIdentidadA(&g, dir, identidad) == Identificacion::Suelta) ++sueltas;
  }
  if (sueltas > 0) {
    TrazaPrintf("Se entregan %d respuestas guardadas retenidas: el equipo de la dirección %d es el que las dio", sueltas,
                dir);
  }
  if (otro_tras_reapertura) {
    int retenidas = 0;
    for (RespuestaRegistros& g : lista) {
      if (!DeOtroEquipo(g, dir, identidad)) continue;
      g.retenida = true;
      ++retenidas;
    }
    if (retenidas > 0) {
      TrazaPrintf("Se retienen %d respuestas guardadas: en la dirección %d se identifica otro equipo", retenidas, dir);
      // Held for the device that handed them out, they do not come while
      // the line leads to this one: the next records read of the address
      // says records may be lost (the first device back, they come).
      extremo.dejadas.insert(dir);
    }
    return;
  }
  const auto de_otro = [&](const RespuestaRegistros& g) { return DeOtroEquipo(g, dir, identidad); };
  const auto n = std::count_if(lista.begin(), lista.end(), de_otro);
  if (n == 0) return;
  TrazaPrintf("Se dejan %d respuestas guardadas: el equipo de la dirección %d se identifica como otro", static_cast<int>(n),
              dir);
  lista.erase(std::remove_if(lista.begin(), lista.end(), de_otro), lista.end());
  extremo.dejadas.insert(dir);
}

bool TomaDejadas(const DatosCom* datos, uint8_t dir) {
  auto& por_extremo = Almacen().por_extremo;
  if (por_extremo.empty()) return false;
  const auto it = por_extremo.find(ExtremoLinea(datos));
  return it != por_extremo.end() && it->second.dejadas.erase(dir) != 0;
}


void CierraAnteriores(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia, uint64_t orden) {
  TrazaCerradas(::CierraAnteriores(Abiertas(datos, dir, propia), orden));
}

Anadido AnadeAAbiertas(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia, const uint8_t* v, int lv) {
  AplicaAbandono(datos, dir, propia);
  RetieneGuardadasSiDesconocido(datos, dir);
  const DestinoMensaje d = ColocaEnAbiertas(Abiertas(datos, dir, propia), propia, v, lv, AcdUltimaRespuesta());
  for (const Colocacion& c : d.colocaciones) TrazaColocacion(c);
  for (const std::size_t n : d.sin_resto) {
    TrazaPrintf("La respuesta guardada pierde su resto: el equipo empezó otra (%d mensajes)", static_cast<int>(n));
  }
  TrazaCerradas(d.cerradas);
  return d.anadido;
}

void GuardaAjena(DatosCom* datos, uint8_t dir) {
  int lv = 0;
  const uint8_t* v = UltimaTramaVariable(&lv);
  if (lv < 7 || !RespuestaDeRegistros(v[6])) return;
  if (AnadeAAbiertas(datos, dir, nullptr, v, lv) == Anadido::Anadido) {
    TrazaPrintf("La respuesta es de una lectura de registros anterior: se guarda con ella");
  }
}

void DejaLoQueSePidaDeNuevo(DatosCom* datos, uint8_t dir, RespuestaRegistros* propia) {
  if (!datos->debido.Falta(dir) || !Abiertas(datos, dir, propia).empty()) return;
  TrazaPrintf("La respuesta que falta se pedirá de nuevo: no se debe (dir=%d)", dir);
  datos->debido.NoDebida(dir);
}

}  // namespace guardadas

int RespuestasGuardadas(const DatosCom* datos) {
  if (datos == nullptr) return 0;
  const auto it = guardadas::Almacen().por_extremo.find(ExtremoLinea(datos));
  if (it == guardadas::Almacen().por_extremo.end()) return 0;
  const std::vector<RespuestaRegistros>& lista = it->second.respuestas;
  return static_cast<int>(std::count_if(lista.begin(), lista.end(), [](const RespuestaRegistros& g) {
    return !g.mensajes.empty();
  }));
}

void OlvidaRespuestasGuardadas() {
  guardadas::Almacen() = guardadas::AlmacenGuardadas{};
}
