#pragma once
// The pictures of the oscillography channel choice (dialog 381) on an
// emulated RQMA4000, of the synchrophasor list and its phasor diagrams on a
// simulated LPDF7300 after 400 requests, and of the signals list of an
// simulated WUD21000 with some rows changed and some sent.

#include <functional>
#include <string>

class QWidget;

using TomaCaptura = std::function<bool(QWidget*, const std::string&)>;

// Dialog 381 for a record of 4514 samples, three positions and one bar
// chosen on the device.
bool CapturaDlgPetOscXUM(const std::string& fichero, const TomaCaptura& toma);
// The main frame with the synchrophasor list ("<base>.png") and each of its
// diagrams ("<base>_grupo<g>.png").
bool CapturasSincrofasores(const std::string& base, const TomaCaptura& toma);
// The main frame with the signals list (a simulated device: signals are
// not listed in emulation).
bool CapturaListaSeniales(const std::string& fichero, const TomaCaptura& toma);
