#pragma once
// What the record panels show, apart from their widgets: the rows of the
// record lists, the paths that title the status
// panels, when a polling tick comes due, and the keys of the synchrophasor
// rows. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "model/fechas.h"
#include "model/sincrofasores.h"
#include "platform/message_bus.h"

struct GRUPO_ESTADO;
struct NODO_ESTADO;
struct LOGICAL_DEVICE;
struct TABLA_DT;

// The element's text in front of its groups' path; with con_equipo the
// session and device in front ("\sesion\equipo\grupo\estado").
std::string DameRutaEstado(const NODO_ESTADO* p_estado, bool con_equipo);
std::string DameRutaAgrupacionEstados(const GRUPO_ESTADO* p_grp, bool con_equipo);

// A row of a record list: the record and the text of its first column.
struct FILA_REGISTRO {
  const void* registro = nullptr;
  std::string texto;
};
// "dd/mm/aaaa hh:mm:ss.mmm".
std::string TextoFechaRegistro(const FECHA_HORA_REG& f);
std::vector<FILA_REGISTRO> FilasSucesos(const LOGICAL_DEVICE* p_LD);
std::vector<FILA_REGISTRO> FilasFaltas(const LOGICAL_DEVICE* p_LD);
std::vector<FILA_REGISTRO> FilasHistoricos(const LOGICAL_DEVICE* p_LD);
std::vector<FILA_REGISTRO> FilasOscilos(const LOGICAL_DEVICE* p_LD);
std::vector<FILA_REGISTRO> FilasSeniales(const LOGICAL_DEVICE* p_LD);

// The main frame's tick carries the low 32 bits of the time in seconds: they
// are taken unsigned, so a time past 2^31 still comes due. ahora_64: the
// current time the tick stands for.
int64_t SegundosTick(platform::WParam segundos);
bool TickVence(platform::WParam segundos, int64_t proxima_peticion);

// The signals' states, values and change times cleared (the rows stay).
void BorraValoresSeniales(LOGICAL_DEVICE* p_LD);

// The distinct magnitude keys of the devices' synchrophasor records, in the
// rows' order: frequency, its rate of change, phasors, analog channels;
// phasors by their group (those of no group last, by name), the others by
// name; keys that compare equal keep the order they were collected in.
std::vector<CLAVE_MAGNITUD_SF> ClavesSincrofasores(const std::vector<LOGICAL_DEVICE*>& lds);

// Two keys name one magnitude: same kind, names equal once stripped.
bool MismaClaveSincrofasor(const CLAVE_MAGNITUD_SF& a, const CLAVE_MAGNITUD_SF& b);
bool EstaEnClaves(const CLAVE_MAGNITUD_SF& clave, const std::vector<CLAVE_MAGNITUD_SF>& claves);
// The rows' order: true when x goes before y.
bool ComparaClavesSincrofasor(const CLAVE_MAGNITUD_SF& x, const CLAVE_MAGNITUD_SF& y);
