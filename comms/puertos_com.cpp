/*
 * Lists the serial ports by scanning the machine's devices and giving them COM numbers.
 * EnumWDMDriver numbers standard ports by position, then adapters from the registry or with the
 * lowest free number, and registers the adapters' names. For an adapter the registry keeps a pair
 * of values, adapter to number and COM name to adapter, which have to agree. VigilantePuertos
 * posts event 7 when devices change; Trata_WM_DEVICECHANGE, given that event, scans under the
 * lock, and ComparaPuertos tells two scans apart.
 */
#include "comms/puertos_com.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

#include "core/TraceMaker.h"
#include "platform/message_bus.h"
#include "platform/registry.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"

namespace {

// The "Ports" class has one icon; the list keeps its index for the pane.
constexpr int32_t kIndiceImagenPuertos = 0;
// The friendly name is read into 64 characters; the number is one or two
// digits, so an adapter's number stays below 100.
constexpr std::size_t kMaxNombreAmistoso = 63;
constexpr int32_t kMaxPuertoAdaptador = 99;

// Allocated once and not deleted, so code that still runs while static objects are destroyed finds
// the mutex usable.
std::mutex& SeccionCritica() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
// Guarded by SeccionCritica; it makes the first notice leave its start trace once.
bool g_iniciado = false;

std::string NombreCOM(int32_t n) { return "COM" + std::to_string(n); }

// Returns 0, meaning no number kept, when the value is absent, is not a four-octet DWORD or lies
// outside 1 to 99.
int32_t NumeroGuardado(const platform::KeyStore& registro, const std::string& clave) {
  platform::RegistryValue valor;
  if (!registro.ReadValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM, clave, &valor) ||
      valor.type != platform::RegistryType::kDword || valor.data.size() != 4) {
    return 0;
  }
  uint32_t n = 0;
  // The data is little-endian, so the loop starts from the last octet: 05 00 00 00 gives 5.
  for (int i = 3; i >= 0; --i) n = (n << 8) | valor.data[static_cast<std::size_t>(i)];
  return n >= 1 && n <= static_cast<uint32_t>(kMaxPuertoAdaptador) ? static_cast<int32_t>(n) : 0;
}

// The adapter that holds a number in the registry, empty when none.
std::string DuenoGuardado(const platform::KeyStore& registro, int32_t n) {
  platform::RegistryValue valor;
  if (!registro.ReadValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM, NombreCOM(n), &valor) ||
      valor.type != platform::RegistryType::kString || valor.data.empty()) {
    return std::string();
  }
  // The length is bounded by the data, since the stored string may come without a terminator; one
  // that is there is not copied.
  return std::string(reinterpret_cast<const char*>(valor.data.data()), strnlen(reinterpret_cast<const char*>(valor.data.data()), valor.data.size()));
}

// A number kept by the adapter, or the lowest one neither present nor kept by
// another adapter (which may come back). 0 when all are taken.
int32_t NumeroAdaptador(platform::KeyStore& registro, const std::string& clave, const std::set<int32_t>& ocupados) {
  const int32_t guardado = NumeroGuardado(registro, clave);
  // The kept number is given up when a port in the map already has it: an adapter that kept 1
  // moves on if a standard port is now COM1.
  if (guardado != 0 && ocupados.count(guardado) == 0) return guardado;
  for (int32_t n = 1; n <= kMaxPuertoAdaptador; ++n) {
    if (ocupados.count(n) != 0) continue;
    const std::string dueno = DuenoGuardado(registro, n);
    // A number recorded for another adapter stays reserved even while that adapter is unplugged.
    // One recorded for this same adapter may be taken.
    if (!dueno.empty() && dueno != clave) continue;
    // A failed write is traced and the number is still used for this scan. If the first write
    // fails, the second is not tried.
    if (!registro.WriteValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM, clave,
                             platform::RegistryValue::Dword(static_cast<uint32_t>(n))) ||
        !registro.WriteValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM, NombreCOM(n),
                             platform::RegistryValue::String(clave))) {
      TrazaPrintf("No se guarda COM%d de %s", n, clave.c_str());
    }
    // The number it leaves is free again for others.
    if (guardado != 0 && DuenoGuardado(registro, guardado) == clave) {
      registro.WriteValue(platform::RegistryRoot::kLocalMachine, SUBCLAVE_PUERTOS_COM, NombreCOM(guardado),
                          platform::RegistryValue::String(""));
    }
    return n;
  }
  return 0;
}

// The key is read back from the friendly name, so the name must hold "COM" and its digits or the
// port is left out. With emplace, the first port to claim a number keeps it.
void Inserta(MAPA_PUERTOS* puertos, const std::string& nombre) {
  const int32_t n = NumeroPuertoDeNombre(nombre.c_str());
  if (n == 0) return;
  TrazaPrintf("\tCOM encontrado:%s\n", nombre.c_str());
  puertos->emplace(n, PuertoCOM(n, kIndiceImagenPuertos, nombre));
}

// Null for an event with no name here; the caller then traces its number.
const char* NombreEvento(unsigned evento) {
  switch (evento) {
    case 0x17: return "DBT_QUERYCHANGECONFIG, ";
    case 0x18: return "DBT_CONFIGCHANGED, ";
    case 0x19: return "DBT_CONFIGCHANGECANCELED, ";
    case 0x1B: return "DBT_MONITORCHANGE, ";
    case 0x20: return "DBT_SHELLLOGGEDON, ";
    case 0x22: return "DBT_CONFIGMGAPI32, ";
    case 0x23: return "DBT_VXDINITCOMPLETE, ";
    case 0x8041: return "DBT_VOLLOCKQUERYLOCK, ";
    case 0x8042: return "DBT_VOLLOCKLOCKTAKEN, ";
    case 0x8043: return "DBT_VOLLOCKLOCKFAILED, ";
    case 0x8044: return "DBT_VOLLOCKQUERYUNLOCK, ";
    case 0x8045: return "DBT_VOLLOCKLOCKRELEASED, ";
    case 0x8046: return "DBT_VOLLOCKUNLOCKFAILED, ";
    default: return nullptr;
  }
}

}  // namespace

PuertoCOM::PuertoCOM(int32_t puerto, int32_t indice_imagen, const std::string& nombre)
    : puerto_(puerto), indice_imagen_(indice_imagen) {
  // Names longer than 127 characters are cut, with the terminator kept.
  std::snprintf(nombre_, sizeof nombre_, "%s", nombre.c_str());
}

void PuertoCOM::Limpia() {
  puerto_ = 0;
  indice_imagen_ = 0;
  nombre_[0] = '\0';
}

int32_t NumeroPuertoDeNombre(const char* nombre) {
  if (nombre == nullptr) return 0;
  const char* com = std::strstr(nombre, "COM");
  // These reads stay inside the string: after a match com[3] is at worst the terminator, and
  // com[4] is read once com[3] is known to be a digit.
  if (com == nullptr || !std::isdigit(static_cast<unsigned char>(com[3]))) return 0;
  int32_t n = com[3] - '0';
  if (std::isdigit(static_cast<unsigned char>(com[4]))) n = n * 10 + (com[4] - '0');
  return n;
}

void EnumWDMDriver(MAPA_PUERTOS* puertos) {
  TrazaPrintf("EnumWDMDriver()");
  if (puertos == nullptr) return;
  const std::vector<platform::SerialDevice> equipos = platform::ScanSerialDevices();
  // Standard ports first: an adapter never takes the number of a port fixed
  // in the machine.
  for (const platform::SerialDevice& d : equipos) {
    if (!d.standard) continue;
    Inserta(puertos, "Communications Port (" + NombreCOM(d.standard_index + 1) + ")");
  }
  platform::KeyStore registro = platform::Registry();
  for (const platform::SerialDevice& d : equipos) {
    if (!d.adapter) continue;
    std::set<int32_t> ocupados;
    // Rebuilt for each adapter so that it includes the number just given to the previous one.
    // Numbers the caller's map already held count as occupied too.
    for (const auto& [n, p] : *puertos) ocupados.insert(n);
    // Without a by-id name the number is tied to the tty name, and so to whichever adapter gets
    // that tty.
    const std::string clave = d.by_id.empty() ? d.tty : d.by_id;
    const int32_t n = NumeroAdaptador(registro, clave, ocupados);
    if (n == 0) {
      TrazaPrintf("Sin numero COM libre para %s", clave.c_str());
      continue;
    }
    const std::string sufijo = " (" + NombreCOM(n) + ")";
    const std::string producto = d.product.empty() ? std::string("USB Serial Port") : d.product;
    platform::RegisterSerialPort(NombreCOM(n), d.node);
    // The product name is cut, not the suffix, because Inserta needs the number whole: " (COM12)"
    // takes 8 characters and leaves 55 for the product.
    Inserta(puertos, producto.substr(0, kMaxNombreAmistoso - sufijo.size()) + sufijo);
  }
}

bool Trata_WM_DEVICECHANGE(MAPA_PUERTOS* puertos, unsigned evento) {
  // Held through the whole scan, so two notices cannot interleave their registry reads and writes.
  // EnumWDMDriver called directly does not take it.
  std::lock_guard<std::mutex> lock(SeccionCritica());
  if (!g_iniciado) {
    g_iniciado = true;
    TrazaPrintf("Trata_WM_DEVICECHANGE(), _spImageData.cbSize=%d", 12);
  }
  if (evento == DBT_DEVNODES_CHANGED) {
    EnumWDMDriver(puertos);
    TrazaPrintf("Trata_WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, ");
    return true;
  }
  if (const char* nombre = NombreEvento(evento)) {
    TrazaPrintf("Trata_WM_DEVICECHANGE, %s", nombre);
  } else {
    TrazaPrintf("Trata_WM_DEVICECHANGE, WPARAM=%d", static_cast<int>(evento));
  }
  return false;
}

// The mutex itself stays; this resets the flag, so the next notice traces its start again.
void BorraSeccionCriticaPuertos() {
  std::lock_guard<std::mutex> lock(SeccionCritica());
  g_iniciado = false;
}

// Compares the numbers alone, so a port whose name changed under the same number is not reported.
// From {1, 3} to {1, 4}, 3 went and 4 came.
DiferenciaPuertos ComparaPuertos(const MAPA_PUERTOS& antes, const MAPA_PUERTOS& ahora) {
  DiferenciaPuertos d;
  for (const auto& [n, p] : antes) {
    if (ahora.count(n) == 0) d.quitados.push_back(n);
  }
  for (const auto& [n, p] : ahora) {
    if (antes.count(n) == 0) d.anadidos.push_back(n);
  }
  return d;
}

struct VigilantePuertos::Estado {
  // The callback does no scan itself: it posts the notice and leaves the work to whoever handles
  // the window's messages.
  platform::SerialDeviceWatcher vigilante{[] {
    platform::PostWindowMessage(platform::MainWindow(), platform::kMsgDeviceChange, DBT_DEVNODES_CHANGED, 0);
  }};
};

VigilantePuertos::VigilantePuertos() : estado_(std::make_unique<Estado>()) {}
// Defined here because unique_ptr needs the complete Estado to destroy it, and the header only
// declares that type.
VigilantePuertos::~VigilantePuertos() = default;
