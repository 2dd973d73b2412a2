#pragma once
// The search for a device on the serial ports: every chosen port is tried
// with every parity, stop bits and speed, with a link reset and a class 1
// poll to link address 0, and every combination that answers is listed with
// the identifier the device gives and the model and profile it stands for.
// The scan runs on the user-interface thread; the window behind it shows its
// lines, keeps itself alive between attempts and says when to stop.

#include <cstdint>
#include <string>
#include <vector>

struct PuertoBusqueda {
  int32_t puerto = 0;  // the COM number
  std::string texto;   // the row's text, as the lines name the port
  bool seleccionado = false;
};

struct CombinacionBusqueda {
  uint32_t paridad = 0;    // 0 none, 1 odd, 2 even
  uint32_t bits_stop = 0;  // 0 one, 2 two
  uint32_t velocidad = 0;
};

// Every combination in the order tried: parity, then stop bits, then speed
// from 38,400 down to 300 baud.
const std::vector<CombinacionBusqueda>& CombinacionesBusqueda();

// Each attempt, from the first reset on, gets a single try: the device
// answers a reset at once or not at all on that line, and a silent
// combination already costs its full first-character time (48 of them a
// port).
constexpr int32_t kReintentosBusqueda = 1;
constexpr uint32_t kPrimerCaracterBusqueda = 400;  // ms

class ObservadorBusqueda {
 public:
  virtual ~ObservadorBusqueda() = default;
  // The progress line (already traced).
  virtual void Progreso(const std::string& texto) = 0;
  // A line of the result list.
  virtual void Anade(const std::string& linea) = 0;
  // Lets the window handle what is pending; false to end the scan.
  virtual bool Sigue() = 0;
};

// Runs the scan over the ports in order; false when it was stopped. The port
// in use is closed on every way out.
bool BuscaRele(const std::vector<PuertoBusqueda>& puertos, ObservadorBusqueda* observador,
               const std::vector<CombinacionBusqueda>& combinaciones = CombinacionesBusqueda());

// The lines of one combination that answered its reset, from the class 1
// answer (the ASDU with its checksum and end byte, `longitud` the frame's
// length field) or its absence (`respondio` false).
std::vector<std::string> LineasConexion(const std::string& progreso, bool respondio, const uint8_t* respuesta,
                                        int longitud);
