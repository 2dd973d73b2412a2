#pragma once
// The one object through which the program reads and writes an XML document
// of a device (settings documents, fileSet settings files, CID and TCF
// files), and the module's last-result record that explains a failure.
//
// libxml2 holds the document. It is parsed with no network, no entity
// expansion and no DTD loading, and with white space kept: a document never
// makes the program read or fetch anything but the file itself.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/fechas.h"

struct LOGICAL_DEVICE;
struct IndiceDocumentoXML;

// Result codes of the last-result record.
constexpr uint32_t XML_OK = 0;
constexpr uint32_t XML_NO_ABIERTO = 1;        // the document is not open
constexpr uint32_t XML_ERROR_PARSER = 2;      // the file could not be read as XML
constexpr uint32_t XML_SIN_ESCRITOR = 3;      // a setting type with no value writer
constexpr uint32_t XML_NO_ES_AJUSTE = 6;      // a name that is no setting of the device
constexpr uint32_t XML_PALABRA_TIPO = 9;      // an unknown type word
constexpr uint32_t XML_TABLA_AUSENTE = 12;    // a setting element without the table asked for
constexpr uint32_t XML_VALOR_SIN_TIPO = 13;   // a value element that says no type
constexpr uint32_t XML_SIN_SECCION = 14;      // the document has no section for the element
constexpr uint32_t XML_GRUPO_DESCONOCIDO = 17;  // a group the device's tree does not hold
constexpr uint32_t XML_NOMBRE_NO_VALIDO = 18;   // an acronym that cannot name an element
constexpr uint32_t XML_VALOR_NO_ESCRITO = 19;   // values a fileSet file cannot carry
constexpr uint32_t XML_REGISTRO_ILEGIBLE = 20;  // a record a merge would rewrite without reading it whole
constexpr uint32_t XML_ERROR_SALVAR = 7;
constexpr uint32_t XML_SIN_HOJA_ESTILO = 15;
constexpr uint32_t XML_SIN_DTD = 16;
// Kind of a record that carries a number and a text.
constexpr uint32_t XML_TIPO_DETALLES = 2;

// How a document is opened.
constexpr int32_t XML_MODO_PLANTILLA = 1;      // the configuration's template
constexpr int32_t XML_MODO_FICHERO = 2;        // the given file
constexpr int32_t XML_MODO_COPIA_TRABAJO = 4;  // a work copy of the given file

struct ESTADO_XML {
  uint32_t codigo = XML_OK;
  uint32_t tipo = 0;   // XML_TIPO_DETALLES when numero and texto say more
  int32_t numero = 0;  // the parser's or the system's error number
  std::string texto;   // UTF-8, whole: a long path keeps its file's name and the reason
  bool solo_lectura = false;  // texto is the read-only box's, for a file its owner may not write
  bool operator==(const ESTADO_XML&) const = default;
};

// The module's record: the last failure of any document object.
ESTADO_XML& EstadoXML();
// Copies origen into a new private file of the work folder (a unique name,
// readable by its owner only), at most max_octetos of it; its path, or empty
// with errno set and, in *fallido when given, the file that could not be
// read or written: origen, the work folder (no copy could be made there) or
// the copy. A reader that must see one version of a file another program
// may replace reads this copy.
std::string CopiaTrabajo(const char* origen, std::size_t max_octetos = SIZE_MAX, std::string* fallido = nullptr);
// Sets code, kind 2, number and text (null: empty).
void FijaEstadoXML(uint32_t codigo, int32_t numero, const char* texto);
// The same with the text "path: reason", the reason the system's error
// number gives, in the user's language ("no es un fichero regular" for what
// the doors refuse as no regular file).
void FijaEstadoFicheroXML(uint32_t codigo, int32_t error, const std::string& path);
// Every setting a settings export left out for want of a value writer, or
// each value a fileSet export could not write (code 19), in the order met,
// each once (the record keeps only the last); emptied with the record when a
// document object is made.
std::vector<std::string>& AjustesSinEscritorXML();

struct FALTA_REG;
struct HISTORICO_REG;
struct SUCESO_REG;
struct PETICION_REGISTROS;
struct TABLA_DT;
struct VALOR_DT;
struct reg_y_selec;

class CMeltrixXML {
 public:
  CMeltrixXML();
  ~CMeltrixXML();
  CMeltrixXML(const CMeltrixXML&) = delete;
  CMeltrixXML& operator=(const CMeltrixXML&) = delete;

  // Loads a document for the device; true when it is open. path is the file
  // that saving writes to, whatever mode loads. contexto is not used. A
  // failure leaves the object closed and the reason in EstadoXML().
  bool Abre(LOGICAL_DEVICE* device, void* contexto, const char* path, int32_t modo, bool fileset);
  // Releases the document and forgets its file name; the open flag stays.
  void Cierra();

  // Whether a settings file suits the run's model: 0 it cannot be read
  // (code 2) or no schema, 3 not a settings file of that schema, 2 another
  // model, 1 compatible. Uses the configuration's fileSet schema and the
  // model given, else the command line's.
  int LeeModeloFileSet(const char* path, const char* modelo = nullptr);

  // Lookups into the device's settings tree by acronym, for the node
  // writers. False when the acronym names nothing of the kind asked.
  // The XML type code of a setting (a group answers false).
  bool DameTipoAjusteLD(const char* path, int32_t* tipo_xml) const;
  // The text of a setting or of a group.
  bool DameTextoAjusteLD(const char* path, std::string& texto) const;
  // Order and acronym of the group holding a setting, or of a group's
  // parent; an empty acronym (order untouched) when there is none.
  bool DameDatosAjusteLD(const char* path, std::string& acro, int32_t* orden) const;

  // Replace the faults, historicals or events section below the root by an
  // empty one. False with code 1 when there is no document; true otherwise,
  // also when the section is missing.
  bool CreaSeccionFaltas();
  bool CreaSeccionHistoricos();
  bool CreaSeccionSucesos();
  // The same for the section so named.
  bool CreaSeccion(const char* nombre);
  // The records of the document's section merged with the given ones (the
  // document's first); false when the section's records cannot be read.
  bool MezclaFaltas(const FALTA_REG* registros, int32_t n, std::vector<FALTA_REG>* mezcla);
  bool MezclaHistoricos(const HISTORICO_REG* registros, int32_t n, std::vector<HISTORICO_REG>* mezcla);
  bool MezclaSucesos(const SUCESO_REG* registros, int32_t n, std::vector<SUCESO_REG>* mezcla);
  // The "time" element of a record date, made in the open document but not
  // attached: the caller appends it where its record wants it. With
  // saltos_linea each child is followed by a newline text node, as the
  // events section lays out its elements. Always true.
  bool EscribeFechaXML(FECHA_HORA_REG fecha, xmlNodePtr* time, bool saltos_linea = false);
  // The fields of a "time" element into a date record: flag bits 0-2 from
  // its first attribute, whatever its name, the fields from element
  // children by name (a missing one reads 0). False, nothing read, when the
  // element has no attribute.
  static bool LeeCamposFecha(FECHA_HORA* fecha, xmlNodePtr nodo);
  // LeeCamposFecha into a record date: the fields and flag bits 0-3; the
  // bad-format bit set when they are no local calendar time from 1970 on,
  // cleared otherwise. False, record untouched, when LeeCamposFecha is.
  static bool LeeFechaNodo(FECHA_HORA_REG* fecha, xmlNodePtr nodo);
  // The events section. ExportaSucesos rebuilds it with the records known to
  // the device model, merged after those the document holds, and saves;
  // true when every element was placed and the save succeeded.
  // ImportaSucesos reads every event and hands over those the selection's
  // kind takes (between dates: from included, to left out; false when none
  // lies there). The element reader never writes past the record: further
  // magnitudes are not read.
  bool ExportaSucesos(const SUCESO_REG* registros, int32_t n);
  bool EscribeSuceso(const SUCESO_REG& suceso, xmlNodePtr evento);
  bool LeeSuceso(SUCESO_REG* suceso, xmlNodePtr evento);
  bool ImportaSucesos(const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros);

  // The record sections. An export merges the given records with those the
  // section holds (the section's first, no repeats), rebuilds the section
  // and saves the document: true when every element was placed and the save
  // succeeded. An import hands over the section's records that the request
  // selection asks for (faults by start time, historical records in
  // document order). Both false with code 1 when there is no document.
  bool ExportaFaltas(const FALTA_REG* registros, int32_t n);
  bool ImportaFaltas(const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros);
  bool ExportaHistoricos(const HISTORICO_REG* registros, int32_t n);
  // Also false, with no record, when between dates matches none.
  bool ImportaHistoricos(const PETICION_REGISTROS& peticion, std::vector<HISTORICO_REG>* registros);
  // One record into its element, and back. A reader never writes past the
  // record: elements over its counts are ignored, type texts cut to 31
  // bytes. True when every date was read.
  bool EscribeFalta(const FALTA_REG& registro, xmlNodePtr falta);
  bool LeeFalta(FALTA_REG* registro, xmlNodePtr falta);
  bool EscribeHistorico(const HISTORICO_REG& registro, xmlNodePtr historico);
  bool LeeHistorico(HISTORICO_REG* registro, xmlNodePtr historico);
  // The tabulated-data section: one element per table, named by its acronym
  // and holding its text, then per export its columns and its rows, every
  // value as its octets in hexadecimal and as text. ExportaDatosTabulados
  // writes every row, or only the selected ones, under the table's element
  // (made when missing, moved to the end of the section) and saves: the
  // rows written, -1 when the document is not open (code 1), has no section
  // (14), an acronym is no element name (18) or the save fails.
  // ImportaDatosTabulados appends the table's rows to filas, selected: the
  // rows appended, 0 when the document is not open (code 1).
  int32_t ExportaDatosTabulados(const TABLA_DT& tabla, const std::vector<reg_y_selec>& filas, bool todas);
  int32_t ImportaDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas);
  // One row into its element, a value per column; true.
  bool EscribeDatoTabuladoHex(const TABLA_DT& tabla, const reg_y_selec& fila, xmlNodePtr registro);
  // One row element into exactly one value per column of the table: element
  // children over the columns are ignored, missing ones and values of over
  // 20 octets read 0. False when the element has no children.
  bool LeeDatoTabuladoHex(const TABLA_DT& tabla, std::vector<VALOR_DT>* valores, xmlNodePtr registro);

  // Appends a record element to the section of the working mode (1 faults,
  // 2 events, 3 historical records, 4 tabulated data): the one
  // SeccionRegistros gives. Takes the element in every case; without that
  // section it is freed and the answer is false with code 14.
  bool ColocaRegistro(xmlNodePtr elemento);
  // The record section so named that the rebuild of a section leaves and
  // the records go into: the first child of that name of a "docvantor"
  // element, in document order, at any depth (a document kept inside
  // another element has its sections there). Null when there is none.
  xmlNodePtr SeccionRegistros(const char* nombre) const;

  // The device's model code and magnitude offset into the document's model
  // header, and back into modelo_documento and offset_mag. False when there
  // is no document (or device, writing) or not exactly one model element.
  bool EscribeModelo();
  bool LeeModelo();
  // Removes the setting the acronym names, or only its value for one table
  // (tabla -1: the whole setting); the setting goes when its last table
  // goes. Always true.
  bool BorraAjuste(const char* acronimo, int32_t tabla);

  // Reads the document's values into n request elements (names as
  // EscribeAjustes takes them; each value area the setting's
  // Dame_tam_dato_COM bytes). respondidos[i] becomes 1 for each value
  // written, 0 otherwise; refused values are told in fichero_resultado (null
  // or empty: the trace) and counted in *rechazados (when given); a refused
  // value is never written. A document of another model is imported only
  // once the user accepts it. False when the document is not open (code 1)
  // or a name is no setting of the device (the others are still read).
  bool ImportaAjustes(int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                      uint8_t* respondidos, int32_t* rechazados = nullptr);
  // Reads the value of one table (-1: a setting without tables) of the
  // setting element into valor, as the setting of that XML type code.
  // True when a value was written; *rechazado (when given) tells that the
  // value was refused, with its line.
  bool ImportaValorAjuste(const char* acronimo, int32_t tipo_xml, uint8_t* valor, xmlNodePtr ajuste, int32_t tabla,
                          const char* fichero_resultado, bool* rechazado = nullptr);
  // Makes sure the answer for importing that kind of logic (XML type code
  // 30 to 33) from this document is known, asking the user the first time
  // when the models may not match. False for another code.
  bool ConfirmaModelosCompatibles(int32_t tipo_xml);

  // Writes n request elements (names "ACRO" or "SG<t>\ACRO", values in
  // communication form) into the settings section and saves the document.
  // colocados[i] becomes 1 for each element placed. True when every element
  // was built and the save succeeded; n 0 writes and saves nothing.
  bool EscribeAjustes(int32_t n, char** nombres, uint8_t** valores, uint8_t* colocados, uint8_t con_limites);
  // Places a new setting element (built by CreaNodoAjusteXML) into the
  // section of the working mode, replacing the old copy of its table. Takes
  // the element in every case: it is freed when it is not placed.
  bool PreparaSeccion(const char* acronimo, xmlNodePtr ajuste, int32_t tabla);
  // The element of the setting's group inside the settings section, made
  // with the groups above it where missing; null (code 17) when the device's
  // tree cannot give the setting's chain of groups.
  xmlNodePtr EscribeGrupoAjustes(const char* acronimo, xmlNodePtr seccion);
  // Unit text of a setting for one table of its PC copy (-1: the one of a
  // setting without tables). Always true.
  bool TextoUnidadesAjusteXML(const char* acronimo, int32_t tabla, std::string& texto) const;

  // Saves the document to its file with the stylesheet instruction and the
  // DOCTYPE, and puts the presentation files beside it. True when nothing
  // is to be written (no file name). False with code 15 when there is no
  // stylesheet (the file is saved all the same), 16 when there is no DTD,
  // 7 when the file could not be written.
  bool Guarda();

  // The configuration of the IED of type modelo in a CID or TCF file (tipo
  // "TCF" exactly for a TCF) extracted into destino, with the
  // configuration's schemas and work folder (files/cid_tcf.h). Needs no open
  // document; for a TCF, path becomes the decompressed container's path.
  bool ImportaCIDTCF(std::string& path, const char* destino, const char* tipo, const char* modelo);

  xmlDocPtr p_documento = nullptr;
  xmlNodePtr p_raiz = nullptr;
  int32_t hr_ultimo = 0;
  std::string path_documento;
  bool abierto = false;
  // Working mode of the section writers and readers: 0 settings, 1 faults,
  // 2 events, 3 historical records, 4 tabulated data.
  int32_t modofuncionamiento = 0;
  LOGICAL_DEVICE* p_LD = nullptr;
  char modelo_documento[128] = {};
  int32_t offset_mag = 2048;
  bool modelos_compatibles = false;
  // Logic-import answers: OUTPUTSLEDS, OUTPUTS, INPUTS, LEDS; 0 not asked,
  // 1 import, 2 do not.
  int32_t respuesta_importar[4] = {};

 private:
  // The settings of the document by "id", so that finding the old copy of
  // each exported setting never walks the document again.
  IndiceDocumentoXML& Indice();
  // Forgets the index: the document was replaced or changed by other means.
  void OlvidaIndice();
  // Removes an element (a setting or one of its values) and its subtree,
  // and every indexed setting inside it.
  void EliminaIndexado(xmlNodePtr nodo);
  std::unique_ptr<IndiceDocumentoXML> p_indice;

  // The reading of a settings document (not a fileSet file) once its model
  // has been accepted.
  bool ImportaDocumentoAjustes(int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                               uint8_t* respondidos, int32_t* rechazados);

  void Libera();
  // Writes texto to path and copies the presentation files beside it.
  bool CopiaFicherosPresentacion(const std::string& path, const std::string& texto);
};

// The node an acronym names in the device's settings tree, as the tree's
// search answers it (the root group, else the first setting depth first),
// and its kind (-1 when none).
void* BuscaElementoLD(const LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t* tipo);

// Elements between two updates of the status line over a list of n: the
// line moves about 20 times however long the list is.
inline int32_t PasoProgresoXML(int32_t n) { return n >= 100 ? n / 20 : n >= 20 ? n / 5 : 1; }

// The text a node holds, its descendants' included.
std::string TextoNodoXML(const xmlNode* nodo);

// The options every document of the program is parsed with.
int OpcionesParserXML();
// The last local file (a schema a schema includes, say) that libxml2 asked
// this thread's reader for and the reader refused or could not open, and
// the system's reason; false when none since OlvidaLecturaRechazadaXML.
bool LecturaRechazadaXML(std::string* path, int* error);
void OlvidaLecturaRechazadaXML();

// A document of a file read through the read door: opened as a regular file
// only (a FIFO or a device at the name is never waited on) and handed to the
// parser, with its context when given, under its own name. Null when the
// door refused it, with the system's reason in *error, or when the parser
// did (*error 0, the parser's reason in its context or its last error).
xmlDocPtr LeeDocumentoXML(xmlParserCtxtPtr ctxt, const std::string& path, int opciones, int* error = nullptr);

// Writes texto through a new file of the same folder renamed over path, so
// that a failed write never leaves a cut file behind. 0 or errno.
int EscribeReemplazandoXML(const std::string& path, const std::string& texto);

// LeeModeloFileSet with its schema and model given (model null or empty:
// none named).
int CompruebaModeloFicheroXML(const char* xsd, const char* path, const char* modelo);

// The placeholder text of an operation element.
bool TextoOperacionXML(int32_t memoria, int32_t no_usado, std::string& texto);

// Hardware version of a model code: 11, 12, or 0 when the code says
// neither or is too short to say.
int VersionModeloQMA(const char* modelo);
