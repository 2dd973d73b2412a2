#pragma once
// A fixture tree standing in for the machine's "/" as the serial-port scan
// reads it: sys/class/tty entries, the USB device folders with their product
// text, the dev nodes and the dev/serial/by-id links.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_devices.h"
#include "tests/support/test_support.h"

namespace prueba {

class ArbolDispositivos {
 public:
  explicit ArbolDispositivos(std::filesystem::path raiz) : raiz_(std::move(raiz)) {
    std::filesystem::create_directories(raiz_ / "sys/class/tty");
    std::filesystem::create_directories(raiz_ / "dev/serial/by-id");
    platform::SetDeviceRoot(raiz_.string());
  }
  ~ArbolDispositivos() { platform::SetDeviceRoot(""); }
  ArbolDispositivos(const ArbolDispositivos&) = delete;
  ArbolDispositivos& operator=(const ArbolDispositivos&) = delete;

  const std::filesystem::path& raiz() const { return raiz_; }

  // ttyS<n>; type 0 means no UART behind it.
  void Estandar(int n, int tipo) {
    const auto d = raiz_ / "sys/class/tty" / ("ttyS" + std::to_string(n));
    std::filesystem::create_directories(d);
    EscribeFichero(d / "type", std::to_string(tipo) + "\n");
  }
  // Any other tty entry (consoles, pseudo-terminals).
  void Otro(const std::string& tty) { std::filesystem::create_directories(raiz_ / "sys/class/tty" / tty); }

  // A USB adapter: its device folder (with product text when given), its
  // interface, the tty entry linked to it, its dev node (a link to nodo when
  // given) and its by-id link when named.
  void Adaptador(const std::string& tty, const std::string& producto, const std::string& by_id,
                 const std::string& nodo = "") {
    const auto usb = raiz_ / "sys/devices/usb1" / ("1-" + tty);
    std::filesystem::create_directories(usb / "1.0" / "tty" / tty);
    if (!producto.empty()) EscribeFichero(usb / "product", producto + "\n");
    const auto entrada = raiz_ / "sys/class/tty" / tty;
    std::filesystem::create_directories(entrada);
    std::filesystem::create_directory_symlink(usb / "1.0", entrada / "device");
    if (nodo.empty()) {
      EscribeFichero(raiz_ / "dev" / tty, "");
    } else {
      std::filesystem::create_symlink(nodo, raiz_ / "dev" / tty);
    }
    if (!by_id.empty()) std::filesystem::create_symlink("../../" + tty, raiz_ / "dev/serial/by-id" / by_id);
  }
  // Gives a tty entry a device number and udev's record for it, with these
  // property lines ("ID_MODEM=1" ...).
  void Udev(const std::string& tty, int mayor, int menor, const std::vector<std::string>& propiedades) {
    const std::string numero = std::to_string(mayor) + ":" + std::to_string(menor);
    EscribeFichero(raiz_ / "sys/class/tty" / tty / "dev", numero + "\n");
    std::string registro = "I:1234\n";
    for (const std::string& p : propiedades) registro += "E:" + p + "\n";
    std::filesystem::create_directories(raiz_ / "run/udev/data");
    EscribeFichero(raiz_ / "run/udev/data" / ("c" + numero), registro);
  }
  // Unplugs an adapter: its entry, node and by-id links go.
  void Quita(const std::string& tty) {
    std::filesystem::remove_all(raiz_ / "sys/class/tty" / tty);
    std::filesystem::remove(raiz_ / "dev" / tty);
    for (const auto& e : std::filesystem::directory_iterator(raiz_ / "dev/serial/by-id")) {
      if (std::filesystem::read_symlink(e.path()).filename() == tty) std::filesystem::remove(e.path());
    }
  }

 private:
  std::filesystem::path raiz_;
};

}  // namespace prueba
