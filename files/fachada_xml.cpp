/*
 * Owns the one XML document each PAR_EQ may hold and passes requests on to it. CreaDocumentoXML
 * puts a CMeltrixXML in p_xml, the write, export and import calls check that it is there and
 * delegate, and DestruyeDocumentoXML removes it. Failures are explained through the shared record
 * behind EstadoXML, which DameEstadoXML copies and TextoEstadoXML turns into a message. The model
 * check and the CID/TCF extraction use a short-lived document of their own and leave the entries
 * alone.
 */
#include "files/fachada_xml.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/globales.h"
#include "files/fileset_xml.h"

namespace {

// Clearing p_xml after the delete is what the other functions rely on: they take a null pointer to
// mean that the entry has no document. Nothing is saved here.
void Descarta(PAR_EQ* equipo) {
  if (equipo->p_xml == nullptr) return;
  equipo->p_xml->Cierra();
  delete equipo->p_xml;
  equipo->p_xml = nullptr;
}

// Assigns destino only once the path has proved to be a regular file, so a refused path leaves the
// earlier one in force. A directory is refused like a missing file, and a null path is reported as
// an empty name.
bool FijaRuta(const char* path, std::string& destino) {
  struct stat datos {};
  if (path == nullptr || ::stat(path, &datos) != 0 || !S_ISREG(datos.st_mode)) {
    MensajeBoxCadena(path != nullptr ? path : "");
    return false;
  }
  destino = path;
  return true;
}

}  // namespace

bool CreaDocumentoXML(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* path, int32_t modo, bool fileset) {
  if (equipo == nullptr) {
    // No entry to hold a document: the caller reports it from the record.
    EstadoXML() = ESTADO_XML{};
    // The record was emptied first, so no text of an earlier failure is shown with this code.
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  // The old document goes before the new one is opened, so a failed open never leaves the entry
  // with the previous document.
  Descarta(equipo);
  equipo->p_xml = new CMeltrixXML();
  // A document that does not open is removed at once, so p_xml is set only after a successful
  // open. It can still be closed later with p_xml set: ExportaFileSet does so when the settings
  // file does not load.
  if (!equipo->p_xml->Abre(p_LD, equipo, path, modo, fileset)) {
    Descarta(equipo);
    return false;
  }
  return true;
}

bool DestruyeDocumentoXML(PAR_EQ* equipo) {
  if (equipo == nullptr || equipo->p_xml == nullptr) return false;
  Descarta(equipo);
  return true;
}

bool EscribeAjustesXML(PAR_EQ* equipo, int32_t n, char** nombres, uint8_t** valores, uint8_t* colocados,
                       uint8_t con_limites, bool fileset, bool tablas_que_hay) {
  if (equipo == nullptr || equipo->p_xml == nullptr) return false;
  // Decided before the count is tested, since the fileSet form takes its entries from the device
  // and a count of 0 is valid there. con_limites has no effect in this branch.
  if (fileset) return EscribeAjustesFileSet(*equipo->p_xml, tablas_que_hay);
  if (n <= 0) return false;
  return equipo->p_xml->EscribeAjustes(n, nombres, valores, colocados, con_limites);
}

bool ExportaFileSetXML(LOGICAL_DEVICE* /*p_LD*/, PAR_EQ* equipo, const char* fuente, const char* /*destino*/,
                       const char* /*fichero_resultado*/) {
  if (equipo == nullptr || equipo->p_xml == nullptr) return false;
  // A null fuente is not stopped here: ExportaFileSet treats it as a file that did not load,
  // records a parser error and closes the document.
  return ExportaFileSet(*equipo->p_xml, fuente);
}

bool ImportaAjustesXML(PAR_EQ* equipo, int32_t n, char** nombres, uint8_t** valores, uint8_t* respondidos,
                       const char* fichero_resultado, int32_t* rechazados) {
  // Reset before the guards, so a call that finds no document reports 0 refused values and not an
  // old count.
  if (rechazados != nullptr) *rechazados = 0;
  if (equipo == nullptr || equipo->p_xml == nullptr) return false;
  return equipo->p_xml->ImportaAjustes(n, nombres, valores, fichero_resultado, respondidos, rechazados);
}

bool ExportaSucesosXML(PAR_EQ* equipo, const SUCESO_REG* registros, int32_t n) {
  if (equipo == nullptr || equipo->p_xml == nullptr || n <= 0) return false;
  return equipo->p_xml->ExportaSucesos(registros, n);
}

bool ImportaSucesosXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros) {
  // The guard covers the output vector too, so the document object can count on having somewhere
  // to put the records.
  if (equipo == nullptr || equipo->p_xml == nullptr || registros == nullptr) return false;
  return equipo->p_xml->ImportaSucesos(peticion, registros);
}

bool ExportaFaltasXML(PAR_EQ* equipo, const FALTA_REG* registros, int32_t n) {
  if (equipo == nullptr || equipo->p_xml == nullptr || n <= 0) return false;
  return equipo->p_xml->ExportaFaltas(registros, n);
}

bool ExportaHistoricosXML(PAR_EQ* equipo, const HISTORICO_REG* registros, int32_t n) {
  if (equipo == nullptr || equipo->p_xml == nullptr || n <= 0) return false;
  return equipo->p_xml->ExportaHistoricos(registros, n);
}

bool ImportaFaltasXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros) {
  if (equipo == nullptr || equipo->p_xml == nullptr || registros == nullptr) return false;
  return equipo->p_xml->ImportaFaltas(peticion, registros);
}

bool ImportaHistoricosXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion,
                          std::vector<HISTORICO_REG>* registros) {
  if (equipo == nullptr || equipo->p_xml == nullptr || registros == nullptr) return false;
  return equipo->p_xml->ImportaHistoricos(peticion, registros);
}

int32_t ExportaDatosTabuladosXML(PAR_EQ* equipo, const TABLA_DT& tabla, const std::vector<reg_y_selec>& filas,
                                 bool todas) {
  // -1 keeps failure apart from 0, which is a possible number of rows.
  if (equipo == nullptr || equipo->p_xml == nullptr) return -1;
  return equipo->p_xml->ExportaDatosTabulados(tabla, filas, todas);
}

int32_t ImportaDatosTabuladosXML(PAR_EQ* equipo, TABLA_DT* tabla, std::vector<reg_y_selec>* filas) {
  // tabla and filas are passed on unchecked, so the caller must give both; ImportaDatosTabulados
  // tests them before calling.
  if (equipo == nullptr || equipo->p_xml == nullptr) return -1;
  return equipo->p_xml->ImportaDatosTabulados(tabla, filas);
}

// Gives out a copy, which stays as it is when a later operation changes the shared record.
uint32_t DameEstadoXML(const PAR_EQ* /*equipo*/, ESTADO_XML* estado) {
  if (estado != nullptr) *estado = EstadoXML();
  return EstadoXML().codigo;
}

// Looks the code up in a table of untranslated texts and translates only the one chosen. Two codes
// use sin_escritor as well, because several settings can fail in one export while the record has
// room for one text.
std::string TextoEstadoXML(const ESTADO_XML& estado, const std::vector<std::string>& sin_escritor) {
  struct Texto {
    uint32_t codigo;
    const char* principal;
    const char* detalle;  // a format of the record's text, or null
  };
  static constexpr Texto kTextos[] = {
      {XML_NO_ABIERTO, TEXTO_ENTORNO("El documento XML no está abierto"), nullptr},
      {XML_ERROR_PARSER, TEXTO_ENTORNO("No se puede leer el documento XML"), nullptr},
      {XML_SIN_ESCRITOR, TEXTO_ENTORNO("El documento XML no admite el tipo de un ajuste"), TEXTO_ENTORNO("Ajuste: %s")},
      {XML_NO_ES_AJUSTE, TEXTO_ENTORNO("Se ha pedido un ajuste que no existe en el equipo."), TEXTO_ENTORNO("Ajuste: %s")},
      {XML_ERROR_SALVAR, TEXTO_ENTORNO("No se ha podido guardar el documento XML"), nullptr},
      {XML_PALABRA_TIPO, TEXTO_ENTORNO("Tipo de valor desconocido en el documento XML"), TEXTO_ENTORNO("Dato: %s")},
      {XML_TABLA_AUSENTE, TEXTO_ENTORNO("Falta un dato pedido en el documento XML"), nullptr},
      {XML_VALOR_SIN_TIPO, TEXTO_ENTORNO("Elemento no esperado en el documento XML"), nullptr},
      {XML_SIN_SECCION, TEXTO_ENTORNO("El documento XML no tiene la sección pedida"), nullptr},
      {XML_SIN_HOJA_ESTILO, TEXTO_ENTORNO("No se ha indicado la hoja de estilo del documento XML"), nullptr},
      {XML_SIN_DTD, TEXTO_ENTORNO("No se ha indicado la DTD del documento XML"), nullptr},
      {XML_GRUPO_DESCONOCIDO, TEXTO_ENTORNO("El equipo no tiene un grupo de ajustes del documento XML"), TEXTO_ENTORNO("Grupo: %s")},
      {XML_NOMBRE_NO_VALIDO, TEXTO_ENTORNO("Nombre no válido en el documento XML"), nullptr},
      {XML_VALOR_NO_ESCRITO, TEXTO_ENTORNO("No se ha guardado el fichero: no puede llevar estos valores"), nullptr},
      {XML_REGISTRO_ILEGIBLE, TEXTO_ENTORNO("No se ha guardado el fichero: un registro suyo no se puede leer entero"),
       TEXTO_ENTORNO("Registro: %s")},
  };
  // For a read-only failure the record's text is already the whole message, so it goes out without
  // a heading or translation.
  if (estado.solo_lectura) return estado.texto;
  // Stays as the heading when the code has no row in the table.
  std::string texto = Traduce("Error, no se ha completado la tarea");
  const char* detalle = nullptr;
  for (const Texto& t : kTextos) {
    if (t.codigo != estado.codigo) continue;
    texto = Traduce(t.principal);
    detalle = t.detalle;
  }
  const std::string& dato = estado.texto;
  // The file not saved named once, in the first line; each value left out
  // on its own line, with its reason.
  if (estado.codigo == XML_VALOR_NO_ESCRITO) {
    if (!dato.empty()) {
      texto = Formato(TraduceFormato("No se ha guardado el fichero %s: no puede llevar estos valores"), dato.c_str());
    }
    // These lines already carry the setting and its reason, so they are appended as they are. Two
    // entries give a message of three lines.
    for (const std::string& v : sin_escritor) texto += "\n" + v;
    return texto;
  }
  // With settings "A" and "B" the second line is "Ajustes: A, B". A single one falls through to
  // the detail format below, which takes its name from the record and not from the list.
  if (estado.codigo == XML_SIN_ESCRITOR && sin_escritor.size() > 1) {
    std::string lista;
    for (const std::string& a : sin_escritor) lista += (lista.empty() ? "" : ", ") + a;
    return texto + "\n" + Formato(TraduceFormato("Ajustes: %s"), lista.c_str());
  }
  if (!dato.empty()) {
    texto += "\n";
    // Without a detail format the record's text is shown untranslated, as the reason itself.
    texto += detalle != nullptr ? Formato(TraduceFormato(detalle), dato.c_str()) : dato;
  }
  return texto;
}

bool FijaRutaDTDXML(const char* path) { return FijaRuta(path, PathDtdXml()); }

bool FijaRutaHojaEstiloXML(const char* path) { return FijaRuta(path, PathXslXml()); }

// The file is read into a temporary document, so the check disturbs no entry's open document. It
// is closed before the result is returned.
int32_t CompruebaModeloFileSet(const char* path, const char* modelo) {
  auto doc = std::make_unique<CMeltrixXML>();
  const int32_t r = doc->LeeModeloFileSet(path, modelo);
  doc->Cierra();
  return r;
}

// path is both input and output: for a TCF it comes back changed, so a caller that needs the
// original must keep its own copy.
bool ExtraeConfiguracionDeCIDTCF(std::string& path, const char* destino, const char* tipo, const char* modelo) {
  auto doc = std::make_unique<CMeltrixXML>();
  const bool hecho = doc->ImportaCIDTCF(path, destino, tipo, modelo);
  doc->Cierra();
  return hecho;
}
