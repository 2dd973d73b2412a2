// Feeds arbitrary bytes to the compact configuration reader as a ".cpt" file:
// its parts, the ZIP archive of its configuration and the identity of the
// configuration taken out of it; and to the extraction of a ZIP archive on
// its own. Whatever the bytes, the reader must refuse (saying why) or read,
// never overrun, and leave nothing half-written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_comun.h"
#include "profiles/fichero_compacto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string cpt = entorno.Escribe("fuzz.cpt", datos, n);

  FICHERO_COMPACTO fichero{};
  std::string identificador;
  std::string version;
  std::string checksum;
  std::string extraido;
  std::string motivo;
  const std::string compilado = (entorno.Carpeta() / "compilado.bin").string();
  const bool leido = ObtenerDatosConfiguracionHAZdeCPT(cpt, fichero, identificador, version, checksum,
                                                       compilado.c_str(), &extraido, &motivo);
  // A refusal always says why; a reading never does.
  if (leido != motivo.empty()) __builtin_trap();

  DescomprimeConfiguracion(cpt, (entorno.Carpeta() / "temp_1.dat").string());
  entorno.Olvida();
  return 0;
}
