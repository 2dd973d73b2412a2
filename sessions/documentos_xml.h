#pragma once
// The XML documents of a device (settings, records and tabulated data) as
// the session dispatchers reach them. The XML layer sits above the sessions,
// so it fills this table at start-up; a member it leaves empty fails, and the
// dispatchers report that failure like any other.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/datos_tabulados.h"
#include "model/oscilos.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// How CreaDocumentoXML opens the device's document.
constexpr int32_t XML_PLANTILLA = 1;       // from the device's template
constexpr int32_t XML_FICHERO = 2;         // the given file
constexpr int32_t XML_COPIA_TRABAJO = 4;   // the given file copied onto the work file

struct DOCUMENTOS_XML {
  // 1 when the document of the entry opened for the device.
  int32_t (*CreaDocumentoXML)(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* path, int32_t modo,
                              bool fileset) = nullptr;
  void (*DestruyeDocumentoXML)(PAR_EQ* equipo) = nullptr;
  // The XML engine's last result code, and what it says to the user.
  int32_t (*DameEstadoXML)() = nullptr;
  std::string (*TextoEstadoXML)() = nullptr;

  // Writes the device's request list (names, values; the placed flags go to
  // its status bytes) with each first table's limits when con_limites is 1,
  // or the fileSet form of the settings when fileset: a setting with tables
  // whose PC copy lacks a table is then left out, or written with the
  // tables it holds when tablas_que_hay.
  bool (*EscribeAjustesXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, uint8_t* buffer, int32_t tam, bool fileset,
                            uint8_t con_limites, bool tablas_que_hay) = nullptr;
  // The given records (the list's chosen ones) into the entry's document.
  bool (*ExportaSucesosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& registros) = nullptr;
  bool (*ExportaFaltasXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& registros) = nullptr;
  bool (*ExportaHistoricosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD,
                               const std::vector<HISTORICO_REG>& registros) = nullptr;
  // Every row of the table with todas, else the selected ones; the rows
  // written, -1 on failure.
  int32_t (*ExportaDatosTabuladosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const TABLA_DT* tabla,
                                      const std::vector<reg_y_selec>* filas, bool todas) = nullptr;

  // Reads the document's values into the device's request list; the values
  // it refuses go, one line each, to the result file when one is given, and
  // their count to *rechazados when that is given. A refused value is never
  // read into the list.
  bool (*ImportaAjustesXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const char* fichero_resultado,
                            int32_t* rechazados) = nullptr;
  // The document's records that the list's request selection asks for, in
  // a new array for the caller (emptied first; left empty on failure).
  bool (*ImportaSucesosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const PETICION_REGISTROS& peticion,
                            std::vector<SUCESO_REG>* registros) = nullptr;
  bool (*ImportaFaltasXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const PETICION_REGISTROS& peticion,
                           std::vector<FALTA_REG>* registros) = nullptr;
  bool (*ImportaHistoricosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const PETICION_REGISTROS& peticion,
                               std::vector<HISTORICO_REG>* registros) = nullptr;
  // Appends the document's rows of the table, selected; the rows appended,
  // -1 on failure.
  int32_t (*ImportaDatosTabuladosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, TABLA_DT* tabla,
                                      std::vector<reg_y_selec>* filas) = nullptr;

  // The batch settings-file commands. ExportaFileSetXML completes the source
  // settings file with the device's values into the entry's open document
  // and saves it on the destination (with each setting's description when
  // the run's command is GETFILESETWITHDESC); its errors are lines of the
  // result file.
  bool (*ExportaFileSetXML)(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* fuente, const char* destino,
                            const char* fichero_resultado) = nullptr;
  // Whether a value the device gave for a setting (tam octets in
  // communication form), held as it is in the PC copy's table tabla, is one
  // a fileSet file gives back: written as a text XML carries, and read by
  // the file check, which accepts it, into the same value.
  bool (*ValorDeVueltaFileSet)(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, int32_t tabla, const uint8_t* valor,
                               int32_t tam) = nullptr;
  // The model of a settings file against the model given (null: the run's):
  // 0 or 3 not a settings file of that form, 2 another model, 1 compatible.
  int32_t (*CompruebaModeloFileSet)(const char* path, const char* modelo) = nullptr;
};

void FijaDocumentosXML(const DOCUMENTOS_XML& d);
const DOCUMENTOS_XML& DocumentosXML();
