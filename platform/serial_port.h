#pragma once
// Serial port names and pseudo-terminals, in place of the Windows port names
// and device paths. The program names a port as the user knows it ("COM3");
// the device file behind the name is looked up here.

#include <string>
#include <vector>

namespace platform {

// The device file of a port name: the path registered for the name when
// there is one, else "COMn" (any case, n from 1) is "/dev/ttyS<n-1>"; a name
// that is already an absolute path is used as it is. Empty when the name
// means nothing.
std::string SerialPortDevicePath(const std::string& name);
// Gives a port name a device file of its own (the port list, and the tests
// that put a pseudo-terminal behind a name). Thread-safe.
void RegisterSerialPort(const std::string& name, const std::string& device_path);
void UnregisterSerialPort(const std::string& name);

// The serial ports present, by the names the program shows: the registered
// names first, then "COMn" for each standard port with a UART behind it and
// the device path of each USB and ACM adapter.
std::vector<std::string> ListSerialPortNames();
// The ports that can carry a modem line, each once: those that udev marks
// as data modems (SerialDevice::modem, read below the device root) and those
// named in `declared`, by name or by device file (a modem udev cannot see,
// such as an external one on a built-in port). A port is named as the
// program shows it: by the name registered for its device file (an
// adapter's COM number), else "COMn" for a standard port and the device
// path of an adapter. A registered name with no device udev knows behind it
// (a pseudo-terminal) is a modem line only when declared. Registered names
// come first.
std::vector<std::string> ListModemPortNames(const std::vector<std::string>& declared = {});

// A pseudo-terminal pair. The master end imitates the device at the far end
// of a line; the slave end is opened by path like a serial port.
struct PseudoTerminal {
  int master_fd = -1;
  int slave_fd = -1;  // kept open so that the master never sees a hang-up
  std::string slave_path;
};
// Opens a pair with both ends raw and non-blocking; false with errno set.
bool OpenPseudoTerminal(PseudoTerminal* out);
void ClosePseudoTerminal(PseudoTerminal* pty);

}  // namespace platform
