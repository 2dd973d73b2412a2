#pragma once
// The record lists' file commands: the records export dialog's request
// record, the thin export and import commands of events, faults and
// historical records (wait cursor, then the session dispatcher of the kind),
// and what the lists' "Guardar" and "Abrir" do apart from their widgets:
// ask the file, choose the records, run the command, mark and merge.

#include <cstdint>
#include <string>
#include <vector>

#include "model/registros.h"

struct LOGICAL_DEVICE;

// Which records the export dialog chose.
constexpr int32_t R_NINGUNO = 0;    // never valid once the dialog closed
constexpr int32_t R_SELECCION = 1;  // the rows selected in the list
constexpr int32_t R_TODOS = 2;      // every row of the list

struct HEXPORT_REGS {
  int32_t cuales = R_NINGUNO;
  uint8_t sobreescribir = 0;  // a new document rather than into the file's
  std::string path;           // with the chosen filter's extension
};

// The filters the lists offer.
constexpr const char* kFiltroExportaSucesos = "XML|*.xml|XLS|*.xls|SQL|*.sql||";
constexpr const char* kFiltroExportaRegistros = "XML|*.xml|XLS|*.xls||";
constexpr const char* kFiltroImportaRegistros = "(*.xml)|*.xml||";

// The export dialog through the UI host, started in the data folder with
// the name "<texto>_<local time>" made file-safe; preselect 1 starts on the
// selection. False when cancelled.
bool PideExportaRegistros(const char* filtro, const std::string& texto, int preselect, HEXPORT_REGS* h);

// True when the document was written or read; a failure has been shown by
// the dispatcher. With sobreescribir a new document replaces the file,
// otherwise the records join the document the file holds.
bool ExportaRegistroSuceso(const std::vector<SUCESO_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                           bool sobreescribir);
bool ExportaRegistroFalta(const std::vector<FALTA_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                          bool sobreescribir);
bool ExportaRegistroHistorico(const std::vector<HISTORICO_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                              bool sobreescribir);
// The file's records the selection asks for, into registros (emptied first).
bool ImportaRegistrosSucesos(const PETICION_REGISTROS& seleccion, std::vector<SUCESO_REG>* registros,
                             LOGICAL_DEVICE* p_LD, const char* path);
bool ImportaRegistrosFaltas(const PETICION_REGISTROS& seleccion, std::vector<FALTA_REG>* registros,
                            LOGICAL_DEVICE* p_LD, const char* path);
bool ImportaRegistrosHistoricos(const PETICION_REGISTROS& seleccion, std::vector<HISTORICO_REG>* registros,
                                LOGICAL_DEVICE* p_LD, const char* path);

// Copies of the given records join the device's list: a record the list
// already holds is left out (events: the same number and stamp, neither
// stamp badly formatted; faults: the same three times; historicals: the
// same stamp). Every listed record's selection mark is cleared first.
// Returns how many were added.
int AnadeSucesos(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& registros);
int AnadeFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& registros);
int AnadeHistoricos(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& registros);

// The lists' text and SQL outputs, which the lists register at start-up;
// an empty member is told to the user as not available. Each gets the
// chosen records and the dialog's answer and returns true when written.
struct SALIDAS_REGISTROS {
  bool (*ExportaSucesosXLS)(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) = nullptr;
  bool (*ExportaSucesosSQL)(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) = nullptr;
  bool (*ExportaFaltasXLS)(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& r, const HEXPORT_REGS& h) = nullptr;
  bool (*ExportaHistoricosXLS)(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& r,
                               const HEXPORT_REGS& h) = nullptr;
};
void FijaSalidasRegistros(const SALIDAS_REGISTROS& salidas);
const SALIDAS_REGISTROS& SalidasRegistros();

// A list's "Guardar": filas are its records in display order, seleccionadas
// which rows are selected (same size); preselect 1 from the list's own
// menu, 0 from the right-hand view. True when a file was written; the
// records written to XML are marked saved.
bool GuardaSucesos(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG*>& filas, const std::vector<bool>& seleccionadas,
                   int preselect);
bool GuardaFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG*>& filas, const std::vector<bool>& seleccionadas,
                  int preselect);
bool GuardaHistoricos(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG*>& filas,
                      const std::vector<bool>& seleccionadas, int preselect);

// A list's "Abrir": an XML file chosen in the data folder, its records read
// and marked saved, then merged into the device's list. True when the list
// changed.
bool AbreSucesos(LOGICAL_DEVICE* p_LD);
bool AbreFaltas(LOGICAL_DEVICE* p_LD);
bool AbreHistoricos(LOGICAL_DEVICE* p_LD);

// Tabulated data: the table list's commands. The export always writes a new
// document, with every row for R_TODOS or the selected ones; the import
// reads the file's rows of the table into filas. The rows written or read,
// -1 on failure (shown by the dispatcher). The table list that calls them
// comes with its own rows.
struct TABLA_DT;
struct reg_y_selec;
int32_t ExportaDatosTabulados(const TABLA_DT* tabla, const std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD,
                              const HEXPORT_REGS& h);
int32_t ImportaRegistrosDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD,
                                       const char* path);
