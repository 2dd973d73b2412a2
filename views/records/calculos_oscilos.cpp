/*
 * Works out sample counts, start times and sample sizes of oscillography records, sorts and
 * extends lists of them, and launches an external viewer. Sorting and adding both turn record
 * dates into keys: the first compares them, the second keeps them in a hash set to recognise start
 * times already listed. Sorting returns a new vector of the same pointers and leaves the given
 * list alone, while adding changes the list in place and appends records allocated with new, which
 * nothing here frees.
 */
#include "views/records/calculos_oscilos.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "core/avisos.h"
#include "core/hightime.h"
#include "model/claves_fecha.h"
#include "model/fechas.h"
#include "platform/thread_start.h"

extern char** environ;

namespace {

// The row comes from the model and the column is n - 2, for n from 2 to 16. A zero means there is
// no value: the last row ends at n = 8.
constexpr int32_t kFilasMuestras[6][15] = {
    {7244, 5450, 4346, 3587, 3104, 2690, 2414, 2138, 1931, 1793, 1655, 1517, 1448, 1310, 1241},
    {6509, 4897, 3905, 3483, 2789, 2417, 2169, 1921, 1735, 1611, 1487, 1363, 1301, 1177, 1115},
    {6404, 4818, 3842, 3171, 2744, 2378, 2134, 1890, 1707, 1585, 1463, 1341, 1280, 1158, 1097},
    {4934, 3712, 2960, 2443, 2114, 1832, 1644, 1456, 1315, 1221, 1127, 1033, 986, 892, 845},
    {4514, 3396, 2708, 2235, 1934, 1676, 1504, 1332, 1203, 1117, 1031, 945, 902, 816, 773},
    {1975, 1299, 987, 779, 623, 519, 467, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Counts the bits set among the lowest n: binary 1011 with n = 3 gives 2. The limit of 32 keeps
// the shift defined for a larger n.
int32_t CuentaBits(uint32_t bits, int32_t n) {
  int32_t c = 0;
  for (int32_t i = 0; i < n && i < 32; ++i) c += (bits >> i) & 1u;
  return c;
}

int Signo(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

}  // namespace

// mod 3 picks its row whatever the letter; otherwise smod decides, in either case, and mod 12
// changes the row for A and C. For example, mod 12, smod 'a' and n = 4 read row 1, column 2: 3905.
// With no row or n out of range the result is 0 and the assertion fails.
int32_t MuestrasOscXUM(const MODELO_OSC& modelo, int32_t n) {
  int fila = -1;
  if (modelo.mod == 3) {
    fila = 5;
  } else {
    switch (std::toupper(static_cast<unsigned char>(modelo.smod))) {
      case 'A': fila = modelo.mod == 12 ? 1 : 0; break;
      case 'B': fila = 2; break;
      case 'C': fila = modelo.mod == 12 ? 4 : 3; break;
      case 'D':
      case 'E': fila = 4; break;
      default: break;
    }
  }
  const int32_t s = fila >= 0 && n >= 2 && n <= 16 ? kFilasMuestras[fila][n - 2] : 0;
  ASERCION_TEXTO(s != 0, "FALSE");
  return s;
}

// On entry fecha holds the trigger time; it is kept in fecha_disparo and fecha is then moved back
// to the start. Call it once per record, as a second call would take the start for the trigger.
void InicioOscXUM(INFO_OSC* osc, int32_t muestras, int32_t ciclos) {
  osc->fecha_disparo = osc->fecha;
  osc->disparo_valido = 1;
  // Samples before the trigger, at 48 per cycle: 480 samples with ciclos = 8 leave 96. A ciclos of
  // -1 stands for a fixed 96, two cycles. With zero or less, the start stays equal to the trigger.
  const int64_t c = ciclos == -1 ? 96 : static_cast<int64_t>(muestras) - 48 * static_cast<int64_t>(ciclos);
  if (c <= 0) return;
  const double f = osc->frecuencia == 1 ? 60.0 : 50.0;
  // 20833.33 is 1,000,000 / 48, so the result is in microseconds: 96 samples take 40,000 at 50 Hz
  // and 33,333, cut down, at 60 Hz.
  const auto us = static_cast<int64_t>(std::trunc(static_cast<double>(c) * 20833.333333333332 / f));
  const CHighTime disparo = FechaRegistroAHighTime(osc->fecha_disparo);
  const CHighTime inicio = disparo - CDuracionHT(0, 0, 0, 0, 0, us, 0);
  FECHA_HORA f_com{};
  FechaRegistroAFecha(&f_com, osc->fecha_disparo);
  if (!FechaHoraAFecha(inicio, &f_com)) {
    // The start keeps the trigger's time and is flagged as badly formed; fecha_disparo, copied
    // earlier, does not get the flag.
    osc->fecha.flags |= FHR_FORMATO_MALO;
    return;
  }
  FechaAFechaRegistro(&osc->fecha, f_com);
}

int32_t BytesMuestraOsc(const SEL_CANALES_OSC& sel, const MODELO_OSC& modelo) {
  const int32_t p = CuentaBits(sel.posiciones, InfoMsParam2(&modelo));
  const int32_t b = CuentaBits(sel.barras, InfoMsParam1(&modelo));
  // Two bytes per value. Each selected position adds 3 values, or 4 when the low bit of feat is
  // set, and each selected bar adds 12. With a fixed part of 2, two positions at 4 and one bar,
  // that is 2 * (2 + 8 + 12) = 44.
  return 2 * (InfoMsParam4(&modelo) + p * (3 + (modelo.feat & 1)) + b * 12);
}

int ComparaOscilos(const INFO_OSC& a, const INFO_OSC& b, int32_t campo, bool ascendente) {
  const int dir = ascendente ? 1 : -1;
  switch (campo) {
    case 0:
      if (a.estado != b.estado) return dir * (a.estado < b.estado ? -1 : 1);
      // Equal states are ordered by start in ascending order whichever way the column is sorted;
      // case 3 does the same for equal frequencies.
      return ComparaFechasRegistro(a.fecha, b.fecha, 1);
    case 1: return ComparaFechasRegistro(a.fecha, b.fecha, ascendente ? 1 : 0);
    case 2: return ComparaFechasRegistro(a.fecha_disparo, b.fecha_disparo, ascendente ? 1 : 0);
    case 3:
      if (a.frecuencia != b.frecuencia) return dir * (a.frecuencia < b.frecuencia ? -1 : 1);
      return ComparaFechasRegistro(a.fecha, b.fecha, 1);
    case 4: {
      // The path is a fixed array that may be full without a terminator, so its length is bounded.
      // When one path begins the other, the shorter goes first in ascending order.
      const std::size_t la = strnlen(a.path, sizeof a.path);
      const std::size_t lb = strnlen(b.path, sizeof b.path);
      const int r = std::memcmp(a.path, b.path, std::min(la, lb));
      if (r != 0) return dir * Signo(r);
      return dir * (la < lb ? -1 : (la > lb ? 1 : 0));
    }
    default: ASERCION_TEXTO(false, "FALSE"); return 0;
  }
}

std::vector<INFO_OSC*> OrdenaOscilos(const std::vector<INFO_OSC*>& lista, int32_t campo, bool ascendente) {
  std::vector<INFO_OSC*> orden(lista.begin(), lista.end());
  // Paths have no date key, so they are compared directly by ComparaOscilos.
  if (campo < 0 || campo > 3) {
    std::stable_sort(orden.begin(), orden.end(), [&](const INFO_OSC* a, const INFO_OSC* b) {
      return ComparaOscilos(*a, *b, campo, ascendente) < 0;
    });
    return orden;
  }
  // The dates as keys, once per record: the trigger for its column, the
  // start for the others, whose ties go by start too.
  struct Clave {
    CLAVE_FECHA_REG fecha;
    INFO_OSC* o;
  };
  std::vector<Clave> claves;
  claves.reserve(orden.size());
  for (INFO_OSC* o : orden) claves.push_back({ClaveFechaRegistro(campo == 2 ? o->fecha_disparo : o->fecha), o});
  const int dir = ascendente ? 1 : -1;
  std::stable_sort(claves.begin(), claves.end(), [&](const Clave& a, const Clave& b) {
    // These are the rules of ComparaOscilos for columns 0 to 3, applied to keys. A change to
    // either must be made in both, or the two will order records differently.
    int r = 0;
    if (campo == 0 && a.o->estado != b.o->estado) {
      r = dir * (a.o->estado < b.o->estado ? -1 : 1);
    } else if (campo == 3 && a.o->frecuencia != b.o->frecuencia) {
      r = dir * (a.o->frecuencia < b.o->frecuencia ? -1 : 1);
    } else {
      r = ComparaClavesFecha(a.fecha, b.fecha, campo == 0 || campo == 3 || ascendente ? 1 : 0);
    }
    return r < 0;
  });
  for (std::size_t i = 0; i < claves.size(); ++i) orden[i] = claves[i].o;
  return orden;
}

int AnadeOscilosLista(std::vector<INFO_OSC*>* lista, const std::vector<INFO_OSC>& nuevos) {
  if (lista == nullptr) return 0;
  // The start times already listed, and those of the records added here.
  struct Hash {
    // Equality is the key type's own operator; keys it calls equal must also hash alike here, or
    // repeats would go unnoticed.
    std::size_t operator()(const CLAVE_FECHA_REG& c) const {
      return std::hash<int64_t>()(c.instante) ^ static_cast<std::size_t>(c.rango);
    }
  };
  std::unordered_set<CLAVE_FECHA_REG, Hash> listados;
  listados.reserve(lista->size() + nuevos.size());
  for (INFO_OSC* o : *lista) {
    o->marcado = 0;
    listados.insert(ClaveFechaRegistro(o->fecha));
  }
  int repetidos = 0;
  for (const INFO_OSC& n : nuevos) {
    // One insert both looks up and records the start, so repeats within the new records are caught
    // too. With T2 listed, adding T1, T1 and T2 appends one record and returns 2.
    if (!listados.insert(ClaveFechaRegistro(n.fecha)).second) {
      ++repetidos;
      continue;
    }
    lista->push_back(new INFO_OSC(n));
  }
  return repetidos;
}

std::string QuitaExtensionOsc(const std::string& path) {
  const std::size_t barra = path.find_last_of("/\\");
  const std::size_t punto = path.rfind('.');
  // A dot before the last separator belongs to a folder name: "a.b/c" stays whole, while "a/c.osc"
  // becomes "a/c".
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return path;
  return path.substr(0, punto);
}

bool EsVisorSinArgumentos(const std::string& programa) {
  const std::size_t barra = programa.find_last_of("/\\");
  std::string nombre = barra == std::string::npos ? programa : programa.substr(barra + 1);
  std::transform(nombre.begin(), nombre.end(), nombre.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return nombre == "wavescope.exe";
}

// Returns 0 or the system's error number, without waiting for the viewer to end. The program is
// used as a path, with no search through PATH.
int LanzaVisor(const std::string& programa, const std::vector<std::string>& argumentos) {
  if (programa.empty()) return ENOENT;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programa.c_str()));
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  // Only the standard streams go with it.
  posix_spawn_file_actions_addclosefrom_np(&acciones, 3);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (error != 0) return error;
  // Nobody waits for the viewer; this thread collects its end so that it
  // leaves no zombie behind.
  platform::StartThread([pid] {
    // pid is captured by value because the function returns while this thread may still be
    // waiting. The wait is repeated only when a signal interrupted it.
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}
