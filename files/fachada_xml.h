#pragma once
// The XML documents of the program as the rest of it sees them: one open
// document per device entry of a session, held in the entry's p_xml, made
// and destroyed only here; a few checks with a document of their own; and
// the DTD and stylesheet that saved documents name, set at start-up.
//
// A function that works on the entry's document and finds none does
// nothing and answers false (or its own "none" value) without touching the
// last-result record.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "files/motor_xml.h"
#include "model/datos_tabulados.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;

// Replaces the entry's document (the old one closed unsaved) by a new one
// opened for the device; false, the entry left without a document and the
// reason in the last-result record, when it does not open.
bool CreaDocumentoXML(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* path, int32_t modo, bool fileset);
// Closes and deletes the entry's document without saving it; false when
// there was none.
bool DestruyeDocumentoXML(PAR_EQ* equipo);

// Writes n request elements (names, values, placed flags set per element)
// into the entry's document and saves it; with the fileSet flag the
// device's fileSet entries are written instead and the arrays are not used
// (a setting with tables written with the tables it holds when
// tablas_que_hay, EscribeAjustesFileSet).
bool EscribeAjustesXML(PAR_EQ* equipo, int32_t n, char** nombres, uint8_t** valores, uint8_t* colocados,
                       uint8_t con_limites, bool fileset, bool tablas_que_hay = false);

// Completes the settings file fuente with the device's values into the
// entry's document (opened from the fileSet template) and saves it. The
// document is saved where the batch command names or on its own path;
// destino and the result file are the command's, not used here.
bool ExportaFileSetXML(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* fuente, const char* destino,
                       const char* fichero_resultado);

// Reads the entry's document into n request elements (names, value areas,
// answered flags set per element); refused values are told, one line each,
// in the result file (null: the trace), and counted in *rechazados when
// given.
bool ImportaAjustesXML(PAR_EQ* equipo, int32_t n, char** nombres, uint8_t** valores, uint8_t* respondidos,
                       const char* fichero_resultado, int32_t* rechazados = nullptr);

// The entry's document gets the records (merged with those it holds) and is
// saved; false, with nothing written, for a count of 0 or less.
bool ExportaSucesosXML(PAR_EQ* equipo, const SUCESO_REG* registros, int32_t n);
bool ExportaFaltasXML(PAR_EQ* equipo, const FALTA_REG* registros, int32_t n);
bool ExportaHistoricosXML(PAR_EQ* equipo, const HISTORICO_REG* registros, int32_t n);
// The document's records the request selection asks for.
bool ImportaSucesosXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros);
bool ImportaFaltasXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros);
bool ImportaHistoricosXML(PAR_EQ* equipo, const PETICION_REGISTROS& peticion,
                          std::vector<HISTORICO_REG>* registros);

// The entry's document takes the table's rows (every one with todas, else
// the selected ones) and is saved: the rows written, -1 on failure or
// without a document. The import appends the table's rows of the document
// to filas: the rows appended, -1 without a document.
int32_t ExportaDatosTabuladosXML(PAR_EQ* equipo, const TABLA_DT& tabla, const std::vector<reg_y_selec>& filas,
                                 bool todas);
int32_t ImportaDatosTabuladosXML(PAR_EQ* equipo, TABLA_DT* tabla, std::vector<reg_y_selec>* filas);

// The last-result code; the whole record goes to estado when one is given.
// The entry is not read.
uint32_t DameEstadoXML(const PAR_EQ* equipo, ESTADO_XML* estado);
// What the last result says to the user, translated: what failed, then the
// record's detail (the setting, the word or the reason) on a line of its own.
// The engine's codes are its own: read as protocol errors they would name
// another failure.
// A settings export that left several settings out names them all.
std::string TextoEstadoXML(const ESTADO_XML& estado, const std::vector<std::string>& sin_escritor = {});

// The DTD and the stylesheet that saved documents name and carry beside
// them. A path whose file does not exist is shown to the user and refused;
// the previous path stays.
bool FijaRutaDTDXML(const char* path);
bool FijaRutaHojaEstiloXML(const char* path);

// The configuration of the IED of type modelo in a CID or TCF file (tipo
// "TCF" exactly for a TCF) extracted into destino, with a document object
// of its own; true when done. For a TCF, path becomes the decompressed
// container's path.
bool ExtraeConfiguracionDeCIDTCF(std::string& path, const char* destino, const char* tipo, const char* modelo);

// Whether a settings file suits the model (a document of its own for the
// check): 0 unreadable, 3 not a settings file of the fileSet schema, 2
// another model, 1 compatible. Without a model, the run's (-MODEL).
int32_t CompruebaModeloFileSet(const char* path, const char* modelo = nullptr);
