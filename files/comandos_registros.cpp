/*
 * Saves a device's events, faults and historical records to files and merges records read from XML
 * back into the device's lists. The per-kind differences sit in the specialisations of Clase, and
 * the templates Guarda and Abre carry the common flow. Saving runs from the dialog through the
 * format taken from the path to either a registered output or the XML dispatcher, and marks
 * records as saved only after an XML success. Opening reads into local values, marks them saved
 * and hands them to Anade, which appends heap copies of those the list lacks. The registered
 * outputs are shared state, so FijaSalidasRegistros has to run before a save needs one of them.
 */
#include "files/comandos_registros.h"

#include <ctime>
#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "core/CPath.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "files/texto_faltas.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "platform/ui_host.h"
#include "sessions/preguntas_dispositivo.h"

namespace {

// Built on the first call, so registration does not depend on the order in which the program's
// static objects are initialised.
SALIDAS_REGISTROS& Salidas() {
  static SALIDAS_REGISTROS salidas;
  return salidas;
}

// Gives an empty folder when there is no configuration.
std::string CarpetaDatos() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPathData() : "";
}

// Callers pass the whole path of the chosen file, name included. Without a configuration nothing
// is stored.
void RecuerdaCarpetaDatos(const std::string& path) {
  if (TarsyCfg* cfg = ObtenTarsyCfg()) cfg->SetPathData(path.c_str());
}

// The translated text goes in as an argument of "%s", so a percent sign in it is not taken as a
// format.
void Mensaje(const char* texto) {
  MensajeBox("%s", Traduce(texto));
}

// What differs between the three record kinds.
template <class R>
struct Clase;

// Events are the one kind with an SQL output, and the one whose records may be left out of the XML
// document, which Escrito reports.
template <>
struct Clase<SUCESO_REG> {
  static constexpr const char* no_hay = TEXTO_ENTORNO("No hay sucesos");
  static constexpr const char* ninguno_elegido =
      TEXTO_ENTORNO("No hay sucesos que cumplan\nlas condiciones de guardado");
  static constexpr const char* guardando = TEXTO_ENTORNO("Guardando sucesos");
  static constexpr const char* importando = TEXTO_ENTORNO("Importando sucesos");
  static constexpr const char* ninguno_en_fichero = TEXTO_ENTORNO("No hay sucesos en el fichero");
  static constexpr const char* filtro = kFiltroExportaSucesos;
  static std::vector<SUCESO_REG*>* Lista(LOGICAL_DEVICE* p_LD) { return p_LD->p_sucesos; }
  static void Desmarca(SUCESO_REG* r) { r->seleccionado = 0; }
  static bool Duplicado(const SUCESO_REG& a, const SUCESO_REG& b) {
    // A badly formatted stamp never makes a duplicate.
    return a.num_suc == b.num_suc && !FormatoMalo(a.fecha) && !FormatoMalo(b.fecha) &&
           ComparaFechasRegistro(a.fecha, b.fecha, 1) == 0;
  }
  // Goes through the public command rather than the dispatcher, which gives the list's save the
  // wait cursor too.
  static bool Exporta(const std::vector<SUCESO_REG>& r, LOGICAL_DEVICE* p_LD, const char* path, bool s) {
    return ExportaRegistroSuceso(r, p_LD, path, s);
  }
  static bool Importa(std::vector<SUCESO_REG>* r, LOGICAL_DEVICE* p_LD, const char* path) {
    return ImportaRegistrosSucesos(PETICION_REGISTROS{PET_TODOS, {}, {}}, r, p_LD, path);
  }
  static int Salida(int tipo, LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) {
    // Any type but SQL falls to the XLS output; Guarda has already refused unknown types and keeps
    // XML away from here.
    const auto f = tipo == TIPO_SQL ? Salidas().ExportaSucesosSQL : Salidas().ExportaSucesosXLS;
    // Three results: -1 when no output is registered, 0 when it failed, 1 when it wrote. Guarda
    // tells the user about the -1 only.
    return f == nullptr ? -1 : f(p_LD, r, h) ? 1 : 0;
  }
  static bool TipoValido(int tipo) { return tipo == TIPO_XML || tipo == TIPO_XLS || tipo == TIPO_SQL; }
  // The document takes only the events the profile knows.
  static bool Escrito(const SUCESO_REG& r) { return r.convertido == 1; }
  // The key two duplicates share; none for a badly formatted stamp, which
  // never makes a duplicate.
  static bool Clave(const SUCESO_REG& r, std::string* clave) {
    if (FormatoMalo(r.fecha)) return false;
    // Dates that are no calendar date have all their parts set to zero, so two such events with
    // the same number share a key whatever their stamps hold. The flag in the second place keeps
    // them apart from valid dates.
    const bool valida = EsFechaRegistroValida(r.fecha);
    const int32_t campos[] = {r.num_suc, valida ? 1 : 0, valida ? r.fecha.anio : 0, valida ? r.fecha.mes : 0,
                              valida ? r.fecha.dia : 0, valida ? r.fecha.hora : 0, valida ? r.fecha.minuto : 0,
                              valida ? r.fecha.segundo : 0, valida ? r.fecha.milisegundos : 0};
    // The key is the raw bytes of nine 32-bit integers, 36 in all. The explicit length matters
    // because the bytes include zeros, at which a plain C string would end.
    clave->assign(reinterpret_cast<const char*>(campos), sizeof campos);
    return true;
  }
};

// Faults carry their selection in marcado, not seleccionado, and are told apart by three times
// instead of one.
template <>
struct Clase<FALTA_REG> {
  static constexpr const char* no_hay = TEXTO_ENTORNO("No hay faltas");
  static constexpr const char* ninguno_elegido = TEXTO_ENTORNO("No hay faltas que cumplan\nlas condiciones de guardado");
  static constexpr const char* guardando = TEXTO_ENTORNO("Guardando faltas");
  static constexpr const char* importando = TEXTO_ENTORNO("Importando faltas");
  static constexpr const char* ninguno_en_fichero = TEXTO_ENTORNO("No hay faltas en el fichero");
  static constexpr const char* filtro = kFiltroExportaRegistros;
  static std::vector<FALTA_REG*>* Lista(LOGICAL_DEVICE* p_LD) { return p_LD->p_faltas; }
  static void Desmarca(FALTA_REG* r) { r->marcado = 0; }
  static bool Duplicado(const FALTA_REG& a, const FALTA_REG& b) {
    // All three times must agree: two faults that start together but end at different moments both
    // stay in the list.
    return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1) == 0 &&
           ComparaFechasRegistro(a.fecha_disparo, b.fecha_disparo, 1) == 0 &&
           ComparaFechasRegistro(a.fecha_fin, b.fecha_fin, 1) == 0;
  }
  static bool Exporta(const std::vector<FALTA_REG>& r, LOGICAL_DEVICE* p_LD, const char* path, bool s) {
    return ExportaRegistroFalta(r, p_LD, path, s);
  }
  static bool Importa(std::vector<FALTA_REG>* r, LOGICAL_DEVICE* p_LD, const char* path) {
    return ImportaRegistrosFaltas(PETICION_REGISTROS{PET_TODOS, {}, {}}, r, p_LD, path);
  }
  static int Salida(int /*tipo*/, LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& r, const HEXPORT_REGS& h) {
    // The faults' own text export unless another was registered.
    const auto f = Salidas().ExportaFaltasXLS != nullptr ? Salidas().ExportaFaltasXLS : VuelcaTextoFaltas;
    // Never -1, since the fallback above always supplies an output.
    return f(p_LD, r, h) ? 1 : 0;
  }
  static bool TipoValido(int tipo) { return tipo == TIPO_XML || tipo == TIPO_XLS; }
  static bool Escrito(const FALTA_REG&) { return true; }
};

// Historicals have no SQL output, as their filter shows, and no fallback for XLS: until one is
// registered, Salida answers -1.
template <>
struct Clase<HISTORICO_REG> {
  static constexpr const char* no_hay = TEXTO_ENTORNO("No hay históricos de medidas");
  static constexpr const char* ninguno_elegido =
      TEXTO_ENTORNO("No hay históricos de medidas que cumplan\nlas condiciones de guardado");
  static constexpr const char* guardando = TEXTO_ENTORNO("Guardando históricos");
  static constexpr const char* importando = TEXTO_ENTORNO("Importando históricos");
  static constexpr const char* ninguno_en_fichero = TEXTO_ENTORNO("No hay históricos en el fichero");
  static constexpr const char* filtro = kFiltroExportaRegistros;
  static std::vector<HISTORICO_REG*>* Lista(LOGICAL_DEVICE* p_LD) { return p_LD->p_historicos; }
  static void Desmarca(HISTORICO_REG* r) { r->seleccionado = 0; }
  // A badly formatted stamp says nothing of when the record was taken:
  // such a record is never a duplicate.
  static bool Duplicado(const HISTORICO_REG& a, const HISTORICO_REG& b) {
    return !FormatoMalo(a.fecha) && !FormatoMalo(b.fecha) && ComparaFechasRegistro(a.fecha, b.fecha, 1) == 0;
  }
  static bool Exporta(const std::vector<HISTORICO_REG>& r, LOGICAL_DEVICE* p_LD, const char* path, bool s) {
    return ExportaRegistroHistorico(r, p_LD, path, s);
  }
  static bool Importa(std::vector<HISTORICO_REG>* r, LOGICAL_DEVICE* p_LD, const char* path) {
    return ImportaRegistrosHistoricos(PETICION_REGISTROS{PET_TODOS, {}, {}}, r, p_LD, path);
  }
  static int Salida(int /*tipo*/, LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& r, const HEXPORT_REGS& h) {
    const auto f = Salidas().ExportaHistoricosXLS;
    return f == nullptr ? -1 : f(p_LD, r, h) ? 1 : 0;
  }
  static bool TipoValido(int tipo) { return tipo == TIPO_XML || tipo == TIPO_XLS; }
  static bool Escrito(const HISTORICO_REG&) { return true; }
};

// A stamp as the duplicates rule compares it: dates that are no calendar
// date all alike, the others by their instant.
std::pair<bool, int64_t> ClaveFechaDuplicado(const FECHA_HORA_REG& f) {
  if (!EsFechaRegistroValida(f)) return {false, 0};
  // The leading true keeps a valid instant whose count is 0 from matching the {false, 0} of an
  // invalid date.
  return {true, FechaRegistroAHighTime(f).Cuenta()};
}

// Historicals: the same rule as Clase<HISTORICO_REG>::Duplicado, through an
// index of the listed records' stamps, so that a large merge stays fast.
int Anade(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& registros) {
  // A plain function wins over the template below when the arguments fit both equally, so
  // AnadeHistoricos and Abre<HISTORICO_REG> arrive here. It has to stay declared before Abre.
  std::vector<HISTORICO_REG*>* lista = p_LD != nullptr ? p_LD->p_historicos : nullptr;
  if (lista == nullptr) return 0;
  std::set<std::pair<bool, int64_t>> indice;
  for (HISTORICO_REG* r : *lista) {
    r->seleccionado = 0;
    // Badly formatted stamps stay out of the index, and the loop below does not look them up
    // either, so they never match.
    if (!FormatoMalo(r->fecha)) indice.insert(ClaveFechaDuplicado(r->fecha));
  }
  int anadidos = 0;
  // With the room reserved first, push_back cannot fail between the new and the moment the list
  // holds the pointer.
  lista->reserve(lista->size() + registros.size());
  for (const HISTORICO_REG& nuevo : registros) {
    // The index is not extended with the additions, so repeats within the incoming records are
    // kept. With 10:00 listed and 10:00, 10:05, 10:05 arriving, the first is skipped and the
    // result is 2.
    if (!FormatoMalo(nuevo.fecha) && indice.count(ClaveFechaDuplicado(nuevo.fecha)) != 0) continue;
    // The copy belongs to the device's list from here on; nothing in this function frees it.
    lista->push_back(new HISTORICO_REG(nuevo));
    ++anadidos;
  }
  return anadidos;
}

// Used for events and faults. A null device or a device without a list adds nothing and returns 0.
template <class R>
int Anade(LOGICAL_DEVICE* p_LD, const std::vector<R>& registros) {
  std::vector<R*>* lista = p_LD != nullptr ? Clase<R>::Lista(p_LD) : nullptr;
  if (lista == nullptr) return 0;
  // Clears the marks even when every incoming record then proves a duplicate.
  for (R* r : *lista) Clase<R>::Desmarca(r);
  int anadidos = 0;
  // Taken before anything is appended: it marks where the old records end, and only those count
  // for duplicates.
  const std::size_t previos = lista->size();
  // It must be if constexpr: Clave exists only for events, and an ordinary if would not compile
  // for faults.
  if constexpr (std::is_same_v<R, SUCESO_REG>) {
    // Events are many: their duplicates are found through an index of the
    // records listed before.
    std::unordered_set<std::string> indice;
    indice.reserve(previos);
    std::string clave;
    for (std::size_t i = 0; i < previos; ++i) {
      if (Clase<R>::Clave(*(*lista)[i], &clave)) indice.insert(clave);
    }
    lista->reserve(previos + registros.size());
    for (const R& nuevo : registros) {
      // When Clave returns false the string still holds an earlier key, but the && stops before it
      // is looked up and the event is added.
      if (Clase<R>::Clave(nuevo, &clave) && indice.count(clave) != 0) continue;
      lista->push_back(new R(nuevo));
      ++anadidos;
    }
    return anadidos;
  }
  // Each new record is compared with the old ones until a match, so 200 listed and 50 incoming
  // faults cost up to 10000 comparisons. The old ones are reached by index because push_back may
  // move the list's storage.
  for (const R& nuevo : registros) {
    bool duplicado = false;
    // Only the records listed before: the file's own repeats are its own.
    for (std::size_t i = 0; i < previos && !duplicado; ++i) duplicado = Clase<R>::Duplicado(*(*lista)[i], nuevo);
    if (duplicado) continue;
    lista->push_back(new R(nuevo));
    ++anadidos;
  }
  return anadidos;
}

// Returns true only when an output or the XML export reports success; cancelling, an empty choice
// and a missing output all give false.
template <class R>
bool Guarda(LOGICAL_DEVICE* p_LD, const std::vector<R*>& filas, const std::vector<bool>& seleccionadas, int preselect) {
  using C = Clase<R>;
  if (p_LD == nullptr) return false;
  if (filas.empty()) {
    Mensaje(C::no_hay);
    return false;
  }
  HEXPORT_REGS h;
  if (!PideExportaRegistros(C::filtro, Campo(p_LD->nombre), preselect, &h)) return false;
  ProcesaMensajes(1);
  // The format follows the extension of the returned path, so the dialog must deliver the path
  // with one.
  const int tipo = CodigoExtensionExport(CPath(h.path).Extension().c_str());
  if (!C::TipoValido(tipo)) {
    ASERCION_TEXTO(false, "tipo_exp == TIPO_XML || tipo_exp == TIPO_XLS || tipo_exp == TIPO_SQL");
    return false;
  }
  // Done before the records are chosen, so the folder is remembered even if no record turns out to
  // be selected.
  RecuerdaCarpetaDatos(h.path);

  std::vector<R*> elegidos;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    // R_TODOS ignores the selection. Otherwise a row beyond the end of seleccionadas counts as not
    // selected: three rows with {true, false} give only the first.
    if (h.cuales == R_TODOS || (i < seleccionadas.size() && seleccionadas[i])) elegidos.push_back(filas[i]);
  }
  if (elegidos.empty()) {
    Mensaje(C::ninguno_elegido);
    return false;
  }
  // The exports take records by value, while elegidos keeps the pointers to the originals, needed
  // later to mark them.
  std::vector<R> copias;
  copias.reserve(elegidos.size());
  for (const R* r : elegidos) copias.push_back(*r);

  // This branch returns before the marking below, so records written as XLS or SQL do not become
  // saved.
  if (tipo != TIPO_XML) {
    const int r = C::Salida(tipo, p_LD, copias, h);
    if (r < 0) MensajeBox("%s", Formato(TraduceFormato("%s no disponible"), tipo == TIPO_SQL ? "SQL" : "XLS").c_str());
    return r > 0;
  }
  TextoEstado(0, 1000, Traduce(C::guardando));
  const bool escrito = C::Exporta(copias, p_LD, h.path.c_str(), h.sobreescribir != 0);
  if (escrito) {
    // Marks the device's own records, not the copies, and leaves out events with convertido other
    // than 1, which the document does not take.
    for (R* r : elegidos) {
      if (Clase<R>::Escrito(*r)) r->guardado = 1;
    }
  }
  BorraTextoEstado();
  return escrito;
}

// R appears in no parameter, so callers have to name it, as in Abre<FALTA_REG>.
template <class R>
bool Abre(LOGICAL_DEVICE* p_LD) {
  using C = Clase<R>;
  if (p_LD == nullptr) return false;
  platform::OpenFilesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = kFiltroImportaRegistros;
  peticion.initial_folder = CarpetaDatos();
  std::vector<platform::ChosenFile> ficheros;
  const int respuesta = platform::CurrentUiHost().AskOpenFiles(peticion, &ficheros);
  ProcesaMensajes(1);
  if (respuesta != IDOK || ficheros.empty()) return false;
  // Only the first chosen file is read, its folder and name joined into one path.
  const std::string path = (std::filesystem::path(ficheros.front().folder) / ficheros.front().name).string();
  RecuerdaCarpetaDatos(path);
  TextoEstado(0, 1000, Traduce(C::importando));
  std::vector<R> registros;
  const bool leido = C::Importa(&registros, p_LD, path.c_str());
  // Cleared before the result is examined, so no later return leaves the text standing.
  BorraTextoEstado();
  // No message here: the dispatcher has already shown the failure.
  if (!leido) return false;
  if (registros.empty()) {
    Mensaje(C::ninguno_en_fichero);
    return false;
  }
  // Set before the merge because Anade copies the records as they are at that moment.
  for (R& r : registros) r.guardado = 1;
  // False when every record was already listed, although the merge has cleared the selection marks
  // by then.
  return Anade(p_LD, registros) > 0;
}

}  // namespace

// On cancelling, h keeps what it held.
bool PideExportaRegistros(const char* filtro, const std::string& texto, int preselect, HEXPORT_REGS* h) {
  platform::RecordsExportRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = filtro != nullptr ? filtro : "";
  // The name goes without an extension, since the filter decides it. A text "Linea 1" becomes
  // "Linea-1_" followed by the local time.
  peticion.default_name = NombreExportaAjustes(texto, HoraExportacion(), nullptr);
  peticion.initial_folder = CarpetaDatos();
  peticion.preselect = preselect;
  platform::RecordsExportAnswer r;
  if (platform::CurrentUiHost().AskExportRecords(peticion, &r) != IDOK) return false;
  ASERCION_TEXTO(r.choice != R_NINGUNO, "p_hexport->cuales != R_NINGUNO");
  h->cuales = r.choice;
  h->sobreescribir = r.overwrite ? 1 : 0;
  h->path = r.path;
  return true;
}

bool ExportaRegistroSuceso(const std::vector<SUCESO_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                           bool sobreescribir) {
  // The wait cursor lasts as long as this object, so it covers the whole dispatcher call in the
  // return; the commands below do the same.
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceExportaSucesos(path, sobreescribir, registros, p_LD);
}

bool ExportaRegistroFalta(const std::vector<FALTA_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                          bool sobreescribir) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceExportaFaltas(path, sobreescribir, registros, p_LD);
}

bool ExportaRegistroHistorico(const std::vector<HISTORICO_REG>& registros, LOGICAL_DEVICE* p_LD, const char* path,
                              bool sobreescribir) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceExportaHistoricos(path, sobreescribir, registros, p_LD);
}

// The selection lets other callers ask for part of a file; the lists' own opening passes
// PET_TODOS.
bool ImportaRegistrosSucesos(const PETICION_REGISTROS& seleccion, std::vector<SUCESO_REG>* registros,
                             LOGICAL_DEVICE* p_LD, const char* path) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceImportaSucesos(path, seleccion, registros, p_LD);
}

bool ImportaRegistrosFaltas(const PETICION_REGISTROS& seleccion, std::vector<FALTA_REG>* registros,
                            LOGICAL_DEVICE* p_LD, const char* path) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceImportaFaltas(path, seleccion, registros, p_LD);
}

bool ImportaRegistrosHistoricos(const PETICION_REGISTROS& seleccion, std::vector<HISTORICO_REG>* registros,
                                LOGICAL_DEVICE* p_LD, const char* path) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceImportaHistoricos(path, seleccion, registros, p_LD);
}

int32_t ExportaDatosTabulados(const TABLA_DT* tabla, const std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD,
                              const HEXPORT_REGS& h) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  // Only the path and the choice are passed on. h.sobreescribir plays no part, and any choice but
  // R_TODOS means the selected rows.
  return GetDeviceExportaDatosTabulados(h.path.c_str(), h.cuales == R_TODOS, tabla, filas, p_LD);
}

// The XML reader CMeltrixXML::ImportaDatosTabulados appends to filas without emptying it and
// points each row's p_contenedor at its table, so that table must outlive the rows.
int32_t ImportaRegistrosDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD,
                                       const char* path) {
  const platform::ScopedCursor cursor(platform::kCursorEspera);
  return GetDeviceImportaDatosTabulados(path, tabla, filas, p_LD);
}

int AnadeSucesos(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& registros) { return Anade(p_LD, registros); }
int AnadeFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& registros) { return Anade(p_LD, registros); }
int AnadeHistoricos(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& registros) {
  return Anade(p_LD, registros);
}

// Replaces the whole set: a second call with some members empty drops the outputs registered
// before.
void FijaSalidasRegistros(const SALIDAS_REGISTROS& salidas) { Salidas() = salidas; }
// A reference to the live set, so a later registration shows through it.
const SALIDAS_REGISTROS& SalidasRegistros() { return Salidas(); }

// The type of filas selects the Guarda instance, here and in the two functions below.
bool GuardaSucesos(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG*>& filas, const std::vector<bool>& seleccionadas,
                   int preselect) {
  return Guarda(p_LD, filas, seleccionadas, preselect);
}
bool GuardaFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG*>& filas, const std::vector<bool>& seleccionadas,
                  int preselect) {
  return Guarda(p_LD, filas, seleccionadas, preselect);
}
bool GuardaHistoricos(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG*>& filas,
                      const std::vector<bool>& seleccionadas, int preselect) {
  return Guarda(p_LD, filas, seleccionadas, preselect);
}

bool AbreSucesos(LOGICAL_DEVICE* p_LD) { return Abre<SUCESO_REG>(p_LD); }
bool AbreFaltas(LOGICAL_DEVICE* p_LD) { return Abre<FALTA_REG>(p_LD); }
bool AbreHistoricos(LOGICAL_DEVICE* p_LD) { return Abre<HISTORICO_REG>(p_LD); }
