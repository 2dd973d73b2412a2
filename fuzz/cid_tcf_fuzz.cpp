// Feeds arbitrary bytes to the CID and TCF import: as a CID, as a TCF, and
// gzip-compressed as a TCF so that the container's XML itself is explored,
// against the shipped schemas. Whatever the bytes, the import either
// extracts a configuration or answers false; it never reads past a chunk,
// and it leaves only the decompressed container behind, which is removed
// here.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/cid_tcf.h"
#include "fuzz/fuzz_comun.h"

namespace {

const std::string kSchemas = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/Schema/";

void Importa(const std::string& fichero, const char* tipo, const RUTAS_CID_TCF& rutas, const std::string& destino) {
  std::string path = fichero;
  ImportaCIDTCFCon(path, destino, tipo, "PDVF1000", rutas);
  if (path != fichero) ::unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  RUTAS_CID_TCF rutas;
  rutas.scl_xsd = kSchemas + "IEC61850/Ed2/SCL.xsd";
  rutas.dpf_xsd = kSchemas + "Others/dpf.xsd";
  rutas.carpeta = entorno.Carpeta().string() + "/";
  const std::string destino = (entorno.Carpeta() / "temp_1.dat").string();

  const std::string fichero = entorno.Escribe("fuzz.cid", datos, n);
  Importa(fichero, "CID", rutas, destino);
  Importa(fichero, "TCF", rutas, destino);

  const std::string comprimido = (entorno.Carpeta() / "fuzz.tcf").string();
  gzFile gz = gzopen(comprimido.c_str(), "wb");
  if (gz == nullptr) std::abort();
  if (n > 0 && gzwrite(gz, datos, static_cast<unsigned>(n)) != static_cast<int>(n)) std::abort();
  if (gzclose(gz) != Z_OK) std::abort();
  Importa(comprimido, "TCF", rutas, destino);
  entorno.Olvida();
  return 0;
}
