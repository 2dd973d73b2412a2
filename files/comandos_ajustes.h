#pragma once
// The settings export and import commands of the right-hand view and of the
// settings views: which settings of which tables go to or come from which
// file, asked through the UI host's dialogs, and the request records those
// dialogs fill. The listings and the print job belong to other parts of the
// program, which register them here at start-up.

#include <cstdint>
#include <string>
#include <vector>

struct GRUPO_AJUSTES;
struct ITEM_LISTA_ID;
struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// Format codes of a settings file, by its extension.
constexpr int TIPO_XML = 0;
constexpr int TIPO_PR3 = 1;
constexpr int TIPO_XLS = 2;
constexpr int TIPO_TXT = 3;
constexpr int TIPO_SQL = 5;

// The settings a command acts on.
constexpr int E_NINGUNO = 0;
constexpr int E_SELECCION = 1;    // the settings selected in the right-hand panel
constexpr int E_TODOS_PANEL = 2;  // every setting of the right-hand panel
constexpr int E_TODOS_TODOS = 3;  // every setting of the device
constexpr int I_NINGUNO = E_NINGUNO;
constexpr int I_SELECCION = E_SELECCION;
constexpr int I_TODOS_PANEL = E_TODOS_PANEL;
constexpr int I_TODOS_TODOS = E_TODOS_TODOS;
constexpr int VD_NINGUNO = E_NINGUNO;
constexpr int VD_SELECCION = E_SELECCION;
constexpr int VD_TODOS_PANEL = E_TODOS_PANEL;
constexpr int VD_TODOS_TODOS = E_TODOS_TODOS;

// Table masks: bit 0 the settings without tables, bit t table t (1-based).

// What to export and where; the listings read and rewrite their own fields.
struct HEXPORT {
  int32_t cuales = E_NINGUNO;
  uint32_t tablas_exportar = 0;
  uint8_t sobreescribir = 0;  // a new file rather than into the existing one
  uint8_t info_extra_xml = 0;
  uint8_t formato_fileset = 0;
  uint8_t solo_diferencias = 0;  // only the tables where the PC value differs (printing)
  std::string path_export;       // with the chosen filter's extension
  int32_t ancho_texto = 0;
  int32_t ancho_tabla = 0;
  uint8_t enumerados_texto = 0;
  int32_t indice_filtro = 0;  // 1-based
};

struct HIMPORT {
  int32_t cuales = I_NINGUNO;
  uint32_t tablas_importar = 0;
  std::string path_import;
};

// The table-choice dialog's answer.
struct HVALDEF {
  int32_t cuales = VD_NINGUNO;
  uint32_t tablas = 0;
  uint8_t solo_diferencias = 0;
};

// Where the commands' other outputs go: the spreadsheet, text and SQL
// listings of the settings and the print job of an XML file. Empty members
// are told to the user as not available.
struct SALIDAS_AJUSTES {
  void (*ExportaAjustesXLS)(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int tipo) = nullptr;
  void (*ExportaAjustesSQL)(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int tipo) = nullptr;
  // The device the file was written from, or null.
  void (*ImprimeFicheroHtml)(const char* path, const LOGICAL_DEVICE* p_LD) = nullptr;
};
void FijaSalidasAjustes(const SALIDAS_AJUSTES& salidas);
const SALIDAS_AJUSTES& SalidasAjustes();

// The filters of the export: with a CID-side settings file from the
// companion tool the XML entry reads "CID/XML".
std::string FiltroExportaAjustes(bool con_cid);
constexpr const char* kFiltroImportaAjustes = "XML|*.xml|PR3|*.pr3||";
// The name the export dialog offers: the text and the local time
// "%Y%m%d_%H%M%S" joined by '_', every character but letters, digits and
// "#()-._" made a hyphen; with extension (".xml") it is appended after.
std::string NombreExportaAjustes(const std::string& texto, const std::string& hora, const char* extension);
// The local time now as the export names take it.
std::string HoraExportacion();

// Whether any of the mask's bits 0 to n_tablas is set.
bool HayTablasEnMascara(uint32_t mascara, int32_t n_tablas);

// Shows a text file in the user's text editor (the configuration's) and
// returns once it is closed; false when the editor could not start.
bool MuestraFicheroEnEditor(const char* path);
// The same, the program's own viewer titled as given.
bool MuestraFicheroEnEditor(const char* path, const std::string& titulo);
// Shows a result file, when there is one, in the editor until it is closed
// ("No se ejecuta el notepad" when it does not start), then deletes it. A
// heading, when given, becomes the file's first line, and the title that of
// the program's own viewer.
void MuestraResultado(const std::string& resultado, const std::string& titulo = {},
                      const std::string& cabecera = {});

// Exactly one of the list (the right-hand panel's entries, freed here) and
// the single setting (edited in a form view of its own) is given. imprimir:
// 0 export, 1 print; origen: 0 the right-hand view's command, 1 the list's
// or form view's own.
void ExportaAjustes(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste, int imprimir,
                    int origen);
// True when the PC copies took the file's values.
bool ImportaAjustes(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* p_L_I_D, NODO_AJUSTE* p_ajuste, int origen);
