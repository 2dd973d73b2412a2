#pragma once
// The serial devices the kernel shows under sys/class/tty, and a watcher that
// says when the device nodes change. Both read below a root folder so that a
// fixture tree can stand in for the machine's "/".

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct SerialDevice {
  std::string tty;          // kernel name: "ttyS0", "ttyUSB0", "ttyACM1"
  bool standard = false;    // ttyS<n> with a UART behind it
  int standard_index = -1;  // n of ttyS<n>
  bool adapter = false;     // a USB serial or ACM adapter with its node present
  std::string product;      // USB product text, empty when unknown
  std::string by_id;        // its name under dev/serial/by-id, empty when none
  std::string node;         // the path to open: the by-id link when there is one
  // udev marks it a data modem: ID_MODEM=1, or a ModemManager AT port
  // (ID_MM_PORT_TYPE_AT_PRIMARY or _AT_PPP), in its record under
  // run/udev/data for the tty's device number.
  bool modem = false;
};

// "" means the machine's own "/".
void SetDeviceRoot(const std::string& root);
std::string DeviceRoot();

// The standard ports with a UART and the adapters present, by kernel name.
// Entries without a UART, virtual consoles and pseudo-terminals are left out.
std::vector<SerialDevice> ScanSerialDevices();

// Calls on_change from its own thread each time the device nodes under the
// root's dev folder change (inotify), or, when that cannot be watched, when
// a rescan made each second differs from the one before.
class SerialDeviceWatcher {
 public:
  explicit SerialDeviceWatcher(std::function<void()> on_change);
  ~SerialDeviceWatcher();
  SerialDeviceWatcher(const SerialDeviceWatcher&) = delete;
  SerialDeviceWatcher& operator=(const SerialDeviceWatcher&) = delete;

  bool watching_nodes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
