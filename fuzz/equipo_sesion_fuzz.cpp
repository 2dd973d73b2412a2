// Feeds arbitrary bytes to the readers of what a device sends while a live
// session opens: the configuration report with its registry key, the
// general information's checksum, the matriculation, and the configuration
// file, whose ZIP archive is written and its "temp_1.dat" extracted (with
// its size cap) and read in a private folder. Whatever the bytes, the
// readers must refuse or read, never overrun.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui_host.h"
#include "profiles/gestor_procome.h"
#include "profiles/identificacion_perfil.h"

namespace {

std::string g_carpeta;

void BorraCarpeta() {
  std::error_code error;
  std::filesystem::remove_all(g_carpeta, error);
}

// Made once, and removed when the process ends.
std::string CarpetaPrivada() {
  std::string plantilla = (std::filesystem::temp_directory_path() / "equipo_sesion_XXXXXX").string();
  if (::mkdtemp(plantilla.data()) == nullptr) return ".";
  g_carpeta = plantilla;
  std::atexit(BorraCarpeta);
  return plantilla;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  static const std::string carpeta = CarpetaPrivada();

  INFORME_CONFIGURACION informe;
  if (LeeInformeConfiguracion(datos, n, &informe)) IdentidadConfiguracion(informe);
  uint16_t checksum = 0;
  LeeChecksumInformacionGeneral(datos, n, &checksum);
  POS_INF_MATRICULA posiciones[NUM_POS_MATRICULA];
  LeeMatricula(datos, n, posiciones);

  const std::string cfp = carpeta + "/temp_1.cfp";
  if (ExtraeConfiguracionRecibida(datos, n, carpeta + "/perfil.zip", cfp) == CFG_RECIBIDA_HECHA) {
    std::string identificador, version, suma;
    LeeIdentConfiguracion(cfp, identificador, &version, &suma);
  }
  std::error_code error;
  std::filesystem::remove(cfp, error);
  std::filesystem::remove(carpeta + "/perfil.zip", error);
  host.Clear();
  return 0;
}
