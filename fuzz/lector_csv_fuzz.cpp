// Feeds arbitrary bytes to the comma-separated reader, line by line with
// every field taken, and as the companion tool's parameter file. Whatever
// the bytes, the reader must read, never overrun.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/comunes_ficheros.h"
#include "core/lector_csv.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  std::vector<uint8_t> copia(datos, datos + n);
  // fmemopen takes no empty buffer.
  std::FILE* fp = copia.empty() ? nullptr : ::fmemopen(copia.data(), copia.size(), "rb");
  if (fp != nullptr) {
    std::size_t suma = 0;
    while (const char* linea = LeeLineaCSV(fp)) {
      suma += std::strlen(linea);
      for (int i = 0; i < NumCamposCSV(); ++i) suma += std::strlen(CampoCSV(i));
      if (CampoCSV(NumCamposCSV()) != nullptr) __builtin_trap();
    }
    std::fclose(fp);
    // Fields are cut from the line: never more text than the file held.
    if (suma > 2 * n) __builtin_trap();
  }
  LiberaCSV();

  const std::string path = entorno.Escribe("ParamsTools.txt", datos, n);
  std::vector<std::string> parametros;
  LeeParamsTools(&parametros);
  int lineas_datos = 0;
  CuentaLineasCSV(path.c_str(), &lineas_datos);
  LiberaCSV();
  entorno.Olvida();
  return 0;
}
