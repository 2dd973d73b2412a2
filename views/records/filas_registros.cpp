/*
 * Turns a device's record lists, status paths and synchrophasor keys into plain data that a panel
 * can show. The row functions walk a list held by the device and return pointers into it beside a
 * ready text, so rows must be rebuilt when that list changes. Paths grow from the innermost text
 * outwards by climbing the parent groups. The synchrophasor keys of several devices are first
 * merged without duplicates and then sorted, with one comparison for equality and another for
 * order.
 */
#include "views/records/filas_registros.h"

#include <algorithm>
#include <cstring>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/oscilos.h"
#include "model/rasgos_arbol.h"
#include "model/registros.h"
#include "model/registros_historicos.h"
#include "model/textos_registros.h"
#include "model/tipos.h"

namespace {

// Bounds the climb through p_padre, so a chain of groups that loops back on itself still ends,
// after 256 steps.
constexpr int kMaxNiveles = 256;

// An empty path takes the text alone, which avoids a trailing separator: "B" and then "A" put
// before an empty path give "A\B".
void Antepone(std::string& ruta, const std::string& texto) {
  ruta = ruta.empty() ? texto : texto + "\\" + ruta;
}

// Serves the record types whose date field is called fecha. Null entries are skipped, so a row's
// position can differ from the record's position in the list.
template <class R>
std::vector<FILA_REGISTRO> FilasDeFechas(const std::vector<R*>* registros) {
  std::vector<FILA_REGISTRO> filas;
  if (registros == nullptr) return filas;
  filas.reserve(registros->size());
  for (const R* r : *registros) {
    if (r == nullptr) continue;
    filas.push_back({r, TextoFechaRegistro(r->fecha)});
  }
  return filas;
}

// Position of a phasor's group, 4 for a phasor of no group (they go last).
int GrupoFasor(const CLAVE_MAGNITUD_SF& c) {
  // With -1 as the starting value, a name for which no group is read falls through to 4, after the
  // groups 0 to 3.
  int32_t grupo = -1, posicion = -1, otra = -1;
  LeeNombreFasor(c.nombre, &grupo, &posicion, &otra);
  return grupo >= 0 && grupo < 4 ? grupo : 4;
}

}  // namespace

bool MismaClaveSincrofasor(const CLAVE_MAGNITUD_SF& a, const CLAVE_MAGNITUD_SF& b) {
  if (a.t_m_SF != b.t_m_SF) return false;
  // One byte longer than the name and zeroed, so a name that fills its whole array still ends in a
  // null for the string calls.
  char x[sizeof a.nombre + 1] = {};
  char y[sizeof b.nombre + 1] = {};
  std::memcpy(x, a.nombre, sizeof a.nombre);
  std::memcpy(y, b.nombre, sizeof b.nombre);
  LimpiaCadena(100, x);
  LimpiaCadena(100, y);
  return std::strcmp(x, y) == 0;
}

bool EstaEnClaves(const CLAVE_MAGNITUD_SF& clave, const std::vector<CLAVE_MAGNITUD_SF>& claves) {
  return std::any_of(claves.begin(), claves.end(),
                     [&](const CLAVE_MAGNITUD_SF& c) { return MismaClaveSincrofasor(c, clave); });
}

// Two phasors of the same group below 4 compare false both ways and thus count as equal, which
// keeps the order valid for sorting. A phasor of group 1 goes before one of group 3 whatever their
// names, while two of group 4 are compared by name.
bool ComparaClavesSincrofasor(const CLAVE_MAGNITUD_SF& x, const CLAVE_MAGNITUD_SF& y) {
  if (x.t_m_SF != y.t_m_SF) return x.t_m_SF < y.t_m_SF;
  if (x.t_m_SF > M_ANALOGICA) {
    ASERCION(false);
    return false;
  }
  if (x.t_m_SF == M_FASOR) {
    const int gx = GrupoFasor(x), gy = GrupoFasor(y);
    if (gx != gy) return gx < gy;
    if (gx < 4) return false;  // one group: collection order
  }
  return std::strncmp(x.nombre, y.nombre, sizeof x.nombre) < 0;
}

namespace {

// The path comes in holding the innermost text, or empty for a group. State "s" in group "B" under
// "A" gives "A\B\s". Only the topmost group reached is asked for its device, so p_LD need not be
// set on the inner ones.
std::string RutaGruposEstado(const GRUPO_ESTADO* p_grp, std::string ruta, bool con_equipo) {
  const GRUPO_ESTADO* ultimo = nullptr;
  for (int n = 0; p_grp != nullptr && n < kMaxNiveles; ++n, p_grp = p_grp->p_padre) {
    Antepone(ruta, Campo(p_grp->texto_agr));
    ultimo = p_grp;
  }
  if (con_equipo && ultimo != nullptr && ultimo->p_LD != nullptr) DamePathElemento(ultimo->p_LD, &ruta);
  return ruta;
}

}  // namespace

std::string DameRutaAgrupacionEstados(const GRUPO_ESTADO* p_grp, bool con_equipo) {
  return RutaGruposEstado(p_grp, std::string(), con_equipo);
}

std::string DameRutaEstado(const NODO_ESTADO* p_estado, bool con_equipo) {
  if (p_estado == nullptr) return std::string();
  return RutaGruposEstado(p_estado->p_padre, Campo(p_estado->texto), con_equipo);
}

std::string TextoFechaRegistro(const FECHA_HORA_REG& f) {
  return Formato("%02u/%02u/%04d %02u:%02u:%02u.%03d", static_cast<unsigned>(f.dia), static_cast<unsigned>(f.mes),
                 static_cast<int>(f.anio), static_cast<unsigned>(f.hora), static_cast<unsigned>(f.minuto),
                 static_cast<unsigned>(f.segundo), static_cast<int>(f.milisegundos));
}

std::vector<FILA_REGISTRO> FilasSucesos(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? FilasDeFechas(p_LD->p_sucesos) : std::vector<FILA_REGISTRO>();
}

// Has its own loop because a fault is dated by fecha_inicio, a field the template does not read.
std::vector<FILA_REGISTRO> FilasFaltas(const LOGICAL_DEVICE* p_LD) {
  std::vector<FILA_REGISTRO> filas;
  if (p_LD == nullptr || p_LD->p_faltas == nullptr) return filas;
  for (const FALTA_REG* r : *p_LD->p_faltas) {
    if (r != nullptr) filas.push_back({r, TextoFechaRegistro(r->fecha_inicio)});
  }
  return filas;
}

std::vector<FILA_REGISTRO> FilasHistoricos(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? FilasDeFechas(p_LD->p_historicos) : std::vector<FILA_REGISTRO>();
}

std::vector<FILA_REGISTRO> FilasOscilos(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? FilasDeFechas(p_LD->p_oscilos) : std::vector<FILA_REGISTRO>();
}

std::vector<FILA_REGISTRO> FilasSeniales(const LOGICAL_DEVICE* p_LD) {
  std::vector<FILA_REGISTRO> filas;
  if (p_LD == nullptr || p_LD->p_s_m == nullptr) return filas;
  for (int32_t i = 0; i < p_LD->num_s_m; ++i) {
    const FILA_SENIAL& s = p_LD->p_s_m[i];
    // The row points at the array element itself, so it stays valid only while p_s_m is neither
    // moved nor freed.
    filas.push_back({&s, Campo(s.texto)});
  }
  return filas;
}

int64_t SegundosTick(platform::WParam segundos) {
  // Narrowing to unsigned before widening prevents sign extension: 0x80000000 becomes 2147483648,
  // not a negative time.
  return static_cast<int64_t>(static_cast<uint32_t>(segundos));
}

bool TickVence(platform::WParam segundos, int64_t proxima_peticion) {
  // A tick equal to the planned second already counts as due.
  return SegundosTick(segundos) >= proxima_peticion;
}

void BorraValoresSeniales(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_s_m == nullptr) return;
  for (int32_t i = 0; i < p_LD->num_s_m; ++i) {
    FILA_SENIAL& s = p_LD->p_s_m[i];
    s.estado = 0;
    s.valor_digital = 0;
    s.valor_analogico = 0;
    s.fecha_cambio = 0;
  }
}

std::vector<CLAVE_MAGNITUD_SF> ClavesSincrofasores(const std::vector<LOGICAL_DEVICE*>& lds) {
  std::vector<CLAVE_MAGNITUD_SF> claves;
  for (const LOGICAL_DEVICE* p_LD : lds) {
    if (p_LD == nullptr || p_LD->sf.p_sf == nullptr) continue;
    for (const MAGNITUD_SF* m : *p_LD->sf.p_sf) {
      if (m == nullptr) continue;
      // The key kept is the first one met, with its name as that device wrote it, since stripping
      // is done on copies during the comparison.
      if (!EstaEnClaves(m->c_m, claves)) claves.push_back(m->c_m);
    }
  }
  // Stable at any count: phasors of one group keep their collection order.
  std::stable_sort(claves.begin(), claves.end(), ComparaClavesSincrofasor);
  return claves;
}
