#pragma once
// What the main window does when the device nodes change: it enumerates the
// serial ports again, and the sessions on a port that went are suspended, those
// on a port that came back are restored (they then reconnect on their next
// operation). The window keeps the port map and draws the pane; this part
// moves the sessions and writes the report.

#include <string>

#include "comms/puertos_com.h"

struct CambioPuertos {
  bool tratado = false;  // false: the notice was not a device-nodes change
  DiferenciaPuertos diferencia;
  std::string informe;   // one line per affected session, shown in one box
};

// puertos holds the map of the last enumeration and gets the new one.
CambioPuertos AtiendeCambioDispositivos(MAPA_PUERTOS* puertos, unsigned evento);
