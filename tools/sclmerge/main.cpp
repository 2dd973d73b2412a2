// sclmerge: merges a compact configuration file and a variable map into a
// CID and saves the result under a new name. It reports through its exit
// code, "Result_sclmerge.txt" and "_sclmerge_Log.txt" in the current folder.

#include <libxml/parser.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "documento.h"
#include "fusion.h"
#include "registro.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

namespace {

constexpr const char* kUso = "Parameters: original.CPT original.CID destination.CID Map.bin\n";

void EscribeResultado(int resultado) {
  // A new copy takes the old result's place: a write that fails leaves the
  // last run's result whole rather than cut.
  constexpr const char* kResultado = "Result_sclmerge.txt";
  int error = 0;
  if (!platform::ReplaceWholeFile(kResultado, std::to_string(resultado), &error))
    InformaSalidaFallida(kResultado, error);
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is a full disk: the write fails and its copy is
  // removed, instead of the signal ending the run with the copy left.
  std::signal(SIGXFSZ, SIG_IGN);
  RegistraInfo("Starting program. Version %s (%s %s)\n", "2.0", __DATE__, __TIME__);
  if (argc != 5) {
    RegistraError("%s", kUso);
    std::fputs(kUso, stdout);
    CierraLog();
    return -1;
  }
  const std::string cpt = argv[1];
  const std::string cid = argv[2];
  const std::string destino = argv[3];
  const std::string mapa = argv[4];
  ImprimeEInforma("[%s]+[%s] +[%s]->[%s]\n", cpt.c_str(), cid.c_str(), mapa.c_str(), destino.c_str());

  xmlInitParser();
  int resultado = kSclFusionado;
  xmlDocPtr doc = nullptr;
  // A FIFO, a device or a folder at the name is refused at once and named
  // by the read door, never waited on.
  if (!platform::CanReadRegularFile(cid)) {
    RegistraError("Fichero [%s] CID no existe\n", cid.c_str());
    resultado = kSclSinCID;
  } else {
    std::string razon;
    doc = CargaCID(cid, razon);
    if (doc == nullptr) {
      InformaErrorCarga("Failed to load DOM from .CID", razon);
      resultado = kSclSinCID;
    }
  }
  if (doc != nullptr) {
    resultado = FusionaCPTenCID(cpt, doc, mapa);
    if (resultado != kSclFusionado) {
      RegistraError("Aadiendo CPT [%s] a CID [%s]\n", cpt.c_str(), cid.c_str());
    } else if (int error = 0; GuardaCID(doc, destino, &error)) {
      ImprimeEInforma("DOM saved to %s\n", destino.c_str());
    } else {
      SCLMERGE_FALLO("", "dom->save");
      // Why, after the line: the destination's name and the system's reason.
      RegistraTraza("Cannot save [%s]: %s\n", destino.c_str(),
                    error == ENOTSUP || error == EISDIR ? "not a regular file" : std::strerror(error));
      resultado = kSclNoGuardado;
    }
    xmlFreeDoc(doc);
  }
  xmlCleanupParser();
  EscribeResultado(resultado);
  CierraLog();
  return resultado;
}
