/*
 * Translates between port names and device files, lists the ports present and opens
 * pseudo-terminal pairs. Registered names sit in one table under g_mutex, keyed in upper case, and
 * are looked up before the COMn rule. Both lists copy the table, release the lock and only then
 * look at the file system. ListSerialPortNames reads the machine's own /sys and /dev, while
 * ListModemPortNames works from ScanSerialDevices and so follows the device root.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/read_regular.h"
#include "platform/serial_devices.h"

namespace platform {
namespace {

std::mutex g_mutex;

// Hold g_mutex for as long as the reference is used. The table is never freed, so it can still be
// used while static objects are destroyed at exit.
std::map<std::string, std::string>& Registered() {
  static auto* table = new std::map<std::string, std::string>();
  return *table;
}

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Two paths that open the same file, links followed; false when either is
// empty or missing.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  // Equal texts match without a look at the disk, even when no such file exists.
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The kernel's node of a device below the device root ("/dev/ttyUSB0"),
// which an adapter's by-id link leads to.
std::string DeviceNodeOf(const SerialDevice& d) {
  const std::string root = DeviceRoot();
  return (std::filesystem::path(root.empty() ? "/" : root) / "dev" / d.tty).string();
}

// Raw mode turns off echo, line editing and newline translation, so bytes cross the line
// unchanged.
bool MakeRaw(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

std::string SerialPortDevicePath(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Registered().find(Upper(name));
    if (it != Registered().end()) return it->second;
  }
  if (!name.empty() && name[0] == '/') return name;
  const std::string upper = Upper(name);
  // One to three digits may follow "COM", which also keeps the number below from overflowing.
  if (upper.size() < 4 || upper.compare(0, 3, "COM") != 0 || upper.size() > 6) return std::string();
  int number = 0;
  for (std::size_t i = 3; i < upper.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return std::string();
    // "COM12" gives 1, then 1 * 10 + 2 = 12, and so /dev/ttyS11. Whether that device exists is not
    // checked.
    number = number * 10 + (upper[i] - '0');
  }
  if (number < 1) return std::string();
  return "/dev/ttyS" + std::to_string(number - 1);
}

// Replaces any earlier path of the name. "com3" and "COM3" are one entry, and the lists show it in
// upper case.
void RegisterSerialPort(const std::string& name, const std::string& device_path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registered()[Upper(name)] = device_path;
}

void UnregisterSerialPort(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registered().erase(Upper(name));
}

std::vector<std::string> ListSerialPortNames() {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [name, path] : Registered()) names.push_back(name);
  }
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
    const std::string tty = entry.path().filename().string();
    if (tty.rfind("ttyS", 0) == 0 && tty.size() > 4 &&
        std::all_of(tty.begin() + 4, tty.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      // A standard port without a UART reports type 0.
      std::string text;
      ReadRegularFileStart((entry.path() / "type").string(), 32, &text, nullptr);
      std::istringstream type(text);
      int kind = 0;
      if (type >> kind && kind != 0) found.push_back("COM" + std::to_string(std::stoi(tty.substr(4)) + 1));
    } else if (tty.rfind("ttyUSB", 0) == 0 || tty.rfind("ttyACM", 0) == 0) {
      if (std::filesystem::exists("/dev/" + tty, ec)) found.push_back("/dev/" + tty);
    }
  }
  // Sorted as text: device paths come before COM names, and "COM10" before "COM2".
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    // Names are compared here, not files: a registered "COM1" keeps the found "COM1" from being
    // added again.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::vector<std::string> ListModemPortNames(const std::vector<std::string>& declared) {
  std::vector<std::pair<std::string, std::string>> registered;
  {
    // Copied so that the lock is free again below: SerialPortDevicePath takes the same mutex,
    // which is not recursive.
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [name, path] : Registered()) registered.emplace_back(name, path);
  }
  const std::vector<SerialDevice> devices = ScanSerialDevices();
  // The device files a declared entry stands for (a path, or what its name opens).
  std::vector<std::string> declared_paths;
  // Kept index for index with `declared`. A name that means nothing gives an empty path, which
  // SameFile never matches.
  for (const std::string& name : declared) declared_paths.push_back(SerialPortDevicePath(name));
  auto is_declared = [&](const std::string& name, const std::string& path) {
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (Upper(declared[i]) == Upper(name) || SameFile(declared_paths[i], path)) return true;
    }
    return false;
  };
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return Upper(n) == Upper(name); })) {
      names.push_back(name);
    }
  };
  // Marks devices that a registered name opens, so that the second loop does not list them again
  // under their default name.
  std::vector<bool> named(devices.size(), false);
  for (const auto& [name, path] : registered) {
    bool modem = false;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      // The name may have been registered with the by-id link or with the kernel's node.
      if (SameFile(path, devices[i].node) || SameFile(path, DeviceNodeOf(devices[i]))) {
        named[i] = true;
        modem = modem || devices[i].modem;
      }
    }
    if (modem || is_declared(name, path)) add(name);
  }
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (named[i]) continue;
    const SerialDevice& d = devices[i];
    const std::string name = d.standard ? "COM" + std::to_string(d.standard_index + 1) : "/dev/" + d.tty;
    // A name registered for another file no longer opens this port.
    const bool shadowed = std::any_of(registered.begin(), registered.end(),
                                      [&](const auto& r) { return r.first == Upper(name); });
    // With "COM1" registered for a pseudo-terminal, ttyS0 is left out, since opening "COM1" would
    // not reach it.
    if (!shadowed && (d.modem || is_declared(name, d.node))) add(name);
  }
  return names;
}

// *out is reset without closing what it held, so a pair still open must go through
// ClosePseudoTerminal first. On failure it keeps the defaults, with -1 for both descriptors.
bool OpenPseudoTerminal(PseudoTerminal* out) {
  if (out == nullptr) {
    errno = EINVAL;
    return false;
  }
  *out = PseudoTerminal{};
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    // close() may change errno, so the reason is saved across it.
    int error = errno;
    ::close(master);
    errno = error;
    return false;
  }
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave is tested first so that MakeRaw never gets -1. O_NONBLOCK is added to the master's
  // existing flags.
  if (slave < 0 || !MakeRaw(slave) || !MakeRaw(master) ||
      ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
    int error = errno;
    if (slave >= 0) ::close(slave);
    ::close(master);
    errno = error;
    return false;
  }
  out->master_fd = master;
  out->slave_fd = slave;
  out->slave_path = name;
  return true;
}

// Resetting the descriptors to -1 makes a second call close nothing.
void ClosePseudoTerminal(PseudoTerminal* pty) {
  if (pty == nullptr) return;
  if (pty->slave_fd >= 0) ::close(pty->slave_fd);
  if (pty->master_fd >= 0) ::close(pty->master_fd);
  *pty = PseudoTerminal{};
}

}  // namespace platform
