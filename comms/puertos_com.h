#pragma once
// The serial ports present on the computer, by COM number, as the main window
// offers them and watches them come and go. ttyS<n> with a UART is COM(n+1);
// a USB or ACM adapter keeps, by its serial/by-id name, the COM number it was
// given the first time it was seen (stored in the registry), and that number
// is registered in the port-name table so that sessions open it by name.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Device-change events as the notification carries them.
constexpr unsigned DBT_DEVNODES_CHANGED = 0x0007;

// Where the adapters' numbers are kept: value = by-id name, data = COM number.
constexpr const char* SUBCLAVE_PUERTOS_COM = "SOFTWARE\\Vantor\\Setara\\PuertosCOM";

class PuertoCOM {
 public:
  PuertoCOM() = default;
  PuertoCOM(int32_t puerto, int32_t indice_imagen, const std::string& nombre);
  int32_t DamePuerto() const { return puerto_; }
  int32_t DameIndiceImagen() const { return indice_imagen_; }
  const char* DameNombre() const { return nombre_; }
  void Limpia();

 private:
  int32_t puerto_ = 0;
  int32_t indice_imagen_ = 0;
  char nombre_[128] = {};
};

// Ascending by port number, one entry per number.
using MAPA_PUERTOS = std::map<int32_t, PuertoCOM>;

// Handles one device-change notice: event 7 fills the given map and answers
// true; any other event is traced and answers false, the map untouched.
bool Trata_WM_DEVICECHANGE(MAPA_PUERTOS* puertos, unsigned evento);
// Adds every present serial port; a number already in the map keeps its entry.
void EnumWDMDriver(MAPA_PUERTOS* puertos);
void BorraSeccionCriticaPuertos();

// The port number of a friendly name: the one or two digits after "COM"
// (a third is not read); 0 when there is none.
int32_t NumeroPuertoDeNombre(const char* nombre);

// The ports that went and the ports that came between two enumerations.
struct DiferenciaPuertos {
  std::vector<int32_t> quitados;
  std::vector<int32_t> anadidos;
};
DiferenciaPuertos ComparaPuertos(const MAPA_PUERTOS& antes, const MAPA_PUERTOS& ahora);

// Posts the device-change notice (event 7) to the main window each time the
// serial devices change, for as long as it lives.
class VigilantePuertos {
 public:
  VigilantePuertos();
  ~VigilantePuertos();
  VigilantePuertos(const VigilantePuertos&) = delete;
  VigilantePuertos& operator=(const VigilantePuertos&) = delete;

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};
