/*
 * Adapts the facade of XML documents to the call shapes the session dispatchers use, and hands the
 * result over by value as one table. The adapters drop arguments the facade has no use for and
 * turn the device's request list, or a vector of records, into plain arrays with a count. Crea has
 * to succeed before the calls that work on an entry's document, since they find that document
 * through the PAR_EQ. What went wrong is read afterwards through Estado and TextoEstado, which
 * take it from the engine's last-result record and not from the entry.
 */
#include "files/documentos_xml_fachada.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/fachada_xml.h"
#include "files/lectura_fileset.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace {

int32_t Crea(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* path, int32_t modo, bool fileset) {
  return CreaDocumentoXML(p_LD, equipo, path, modo, fileset) ? 1 : 0;
}

void Destruye(PAR_EQ* equipo) { DestruyeDocumentoXML(equipo); }

int32_t Estado() { return static_cast<int32_t>(DameEstadoXML(nullptr, nullptr)); }

// Joins the last-result record with the separate list of settings left out. The record holds a
// single text, so the list is what lets the message name several settings.
std::string TextoEstado() {
  ESTADO_XML estado{};
  DameEstadoXML(nullptr, &estado);
  return TextoEstadoXML(estado, AjustesSinEscritorXML());
}

// The request list as the session filled it: its names and value slots are
// written, and its status bytes take each element's placed flag.
bool EscribeAjustes(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, uint8_t* /*buffer*/, int32_t /*tam*/, bool fileset,
                    uint8_t con_limites, bool tablas_que_hay) {
  if (p_LD == nullptr) return false;
  CRecEnv& rec = p_LD->rec_env;
  const int32_t n = rec.ind_gen();
  // Only the pointers are copied, so the facade works on the request list's own names and value
  // areas. The status bytes are passed directly, which is how the flags reach the request list.
  std::vector<char*> nombres(rec.p_acros(), rec.p_acros() + n);
  std::vector<uint8_t*> valores(rec.p_datos(), rec.p_datos() + n);
  return EscribeAjustesXML(equipo, n, nombres.data(), valores.data(), rec.recibidos(), con_limites, fileset,
                           tablas_que_hay);
}

// The request list filled from the entry's document: its status bytes take
// each element's answered flag. A slot whose length is not the setting's
// value is left out, so no value is written past it.
bool ImportaAjustes(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const char* fichero_resultado, int32_t* rechazados) {
  // Cleared before the first return, so the caller reads 0 refused values even when there is no
  // device.
  if (rechazados != nullptr) *rechazados = 0;
  if (p_LD == nullptr) return false;
  CRecEnv& rec = p_LD->rec_env;
  const int32_t n = rec.ind_gen();
  std::vector<char*> nombres(rec.p_acros(), rec.p_acros() + n);
  std::vector<uint8_t*> valores(rec.p_datos(), rec.p_datos() + n);
  for (int32_t i = 0; i < n; ++i) {
    const char* acronimo = nombres[static_cast<std::size_t>(i)];
    // A name with a group prefix is looked up without it: "SG2\ABC" is searched as "ABC". The
    // facade still gets the full name from nombres, and a name with a backslash but no "SG" in
    // front is looked up whole.
    if (const char* barra = std::strchr(acronimo, '\\'); barra != nullptr && acronimo[0] == 'S' && acronimo[1] == 'G')
      acronimo = barra + 1;
    int32_t tipo = -1;
    const void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
    // The type is tested before the cast, because the lookup can answer with nodes that are not
    // settings. A 4-byte setting with a 2-byte slot is left out; a name that finds no setting
    // keeps its slot.
    if (p != nullptr && tipo == D_AJUSTE &&
        Dame_tam_dato_COM(static_cast<const NODO_AJUSTE*>(p)) != rec.tam_datos()[i]) {
      // Only the local copy loses the pointer. The element keeps its position, so names, values
      // and status bytes stay aligned by index.
      valores[static_cast<std::size_t>(i)] = nullptr;
    }
  }
  return ImportaAjustesXML(equipo, n, nombres.data(), valores.data(), rec.recibidos(), fichero_resultado, rechazados);
}

// The chosen records into the entry's document.
bool ExportaSucesos(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const std::vector<SUCESO_REG>& r) {
  // An empty vector arrives as a count of 0, which the facade answers with false.
  return ExportaSucesosXML(equipo, r.data(), static_cast<int32_t>(r.size()));
}

bool ExportaFaltas(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const std::vector<FALTA_REG>& r) {
  return ExportaFaltasXML(equipo, r.data(), static_cast<int32_t>(r.size()));
}

bool ExportaHistoricos(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const std::vector<HISTORICO_REG>& r) {
  return ExportaHistoricosXML(equipo, r.data(), static_cast<int32_t>(r.size()));
}

bool ImportaSucesos(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const PETICION_REGISTROS& peticion,
                    std::vector<SUCESO_REG>* registros) {
  return ImportaSucesosXML(equipo, peticion, registros);
}

bool ImportaFaltas(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const PETICION_REGISTROS& peticion,
                   std::vector<FALTA_REG>* registros) {
  return ImportaFaltasXML(equipo, peticion, registros);
}

bool ImportaHistoricos(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const PETICION_REGISTROS& peticion,
                       std::vector<HISTORICO_REG>* registros) {
  return ImportaHistoricosXML(equipo, peticion, registros);
}

// A table without rows still writes its columns.
int32_t ExportaDatosTabulados(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, const TABLA_DT* tabla,
                              const std::vector<reg_y_selec>* filas, bool todas) {
  if (tabla == nullptr) return -1;
  // A static empty list lets both branches of the conditional name an existing vector, so the rows
  // are passed by reference without a copy.
  static const std::vector<reg_y_selec> ninguna;
  return ExportaDatosTabuladosXML(equipo, *tabla, filas != nullptr ? *filas : ninguna, todas);
}

int32_t ImportaDatosTabulados(PAR_EQ* equipo, LOGICAL_DEVICE* /*p_LD*/, TABLA_DT* tabla,
                              std::vector<reg_y_selec>* filas) {
  // Unlike the export, filas is required here, because the rows read are appended to it.
  if (tabla == nullptr || filas == nullptr) return -1;
  return ImportaDatosTabuladosXML(equipo, tabla, filas);
}

}  // namespace

DOCUMENTOS_XML DocumentosXMLFachada() {
  DOCUMENTOS_XML d;
  d.CreaDocumentoXML = Crea;
  d.DestruyeDocumentoXML = Destruye;
  d.DameEstadoXML = Estado;
  d.TextoEstadoXML = TextoEstado;
  d.EscribeAjustesXML = EscribeAjustes;
  d.ExportaSucesosXML = ExportaSucesos;
  // Installed without an adapter: the facade's own parameters already fit the table.
  d.ExportaFileSetXML = ExportaFileSetXML;
  // Settings documents and fileSet files alike: the import tells them apart.
  d.ImportaAjustesXML = ImportaAjustes;
  d.CompruebaModeloFileSet = CompruebaModeloFileSet;
  d.ValorDeVueltaFileSet = ValorDeVueltaFileSet;
  d.ExportaFaltasXML = ExportaFaltas;
  d.ExportaHistoricosXML = ExportaHistoricos;
  d.ImportaSucesosXML = ImportaSucesos;
  d.ImportaFaltasXML = ImportaFaltas;
  d.ImportaHistoricosXML = ImportaHistoricos;
  d.ExportaDatosTabuladosXML = ExportaDatosTabulados;
  d.ImportaDatosTabuladosXML = ImportaDatosTabulados;
  return d;
}

ExtraccionCIDTCF ExtraccionCIDTCFFachada() {
  return [](const std::string& origen, const std::string& destino, const std::string& extension,
            const std::string& modelo) {
    // The extraction may replace the path by that of a decompressed container, so it works on a
    // copy and origen stays as it was.
    std::string path = origen;
    return ExtraeConfiguracionDeCIDTCF(path, destino.c_str(), extension.c_str(), modelo.c_str());
  };
}
