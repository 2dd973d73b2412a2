#pragma once
// Run-time translation of the program's texts, keyed by the Spanish source
// text. A language index names, for each language, an environment file
// (captions, messages, menus) and a data file (device texts, and magnitude,
// event and unit names by number). A device profile may own a table of the
// same kind, tried before the program's one.
//
// A key may carry arguments after its text, each preceded by '|': they fill
// the "{}" of the translation in order, and those left over are appended
// after a blank ("Disparo {}|3").
//
// The results are valid until the next call of the same function on the same
// thread. The tables are loaded and the capture lists kept on the user
// interface thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/bolsa.h"

class CFlujoTexto;

// Kinds of lookup.
constexpr int TRD_ENTORNO = 0;   // environment dictionary
constexpr int TRD_DATOS = 1;     // data dictionary
constexpr int TRD_MAGNITUD = 2;  // magnitude name by number
constexpr int TRD_SUCESO = 3;    // event text by number
constexpr int TRD_UNIDAD = 4;    // unit name by number

// String-table ids of the language-file messages.
constexpr int IDS_VERSION_IDIOMAS = 402;  // "No hay versión o es incorrecta:%s"
constexpr int IDS_NUM_IDIOMAS = 405;      // "tkMsgWRONG_NUMIDM"
constexpr int IDS_NUM_TEXTOS = 410;       // "Numero de textos mal."
constexpr int IDS_PETICION_MEMORIA = 412;  // "Error en petición de memoria"
constexpr int IDS_TAM_TEXTO = 450;        // "Tamaño de texto no válido"

// One language of the index. Texts hold at most kMaxCaracteres characters.
struct IDIOMA {
  static constexpr std::size_t kMaxCaracteres = 23;
  int32_t id = 0;
  int32_t numero = 0;
  std::string nombre;
  std::string fichero_entorno;  // in the settings database's "idiomas/" folder
  std::string fichero_datos;    // same folder
};

class TablaTraducciones {
 public:
  static constexpr int kMaxIdiomas = 10;
  static constexpr int32_t kMaxFila = 20000;          // row numbers 1..20000
  static constexpr int32_t kMaxNumeroTexto = 65535;   // magnitude, event, unit numbers
  static constexpr int32_t kEntradasNumeros = 100000;  // slots of the number tables

  // Empty dictionaries, no languages, no current language, capture off. A
  // profile's table has its own texts and is looked up without a language;
  // its texts by number pass the program's data dictionary as they are read.
  explicit TablaTraducciones(bool textos_propios = false);
  ~TablaTraducciones();
  TablaTraducciones(const TablaTraducciones&) = delete;
  TablaTraducciones& operator=(const TablaTraducciones&) = delete;

  // The translation of a text (TRD_ENTORNO or TRD_DATOS); the text itself
  // when it has none, when the text is blank or when no language is loaded.
  // With the marking switch on, translated and untranslated texts are marked.
  const char* Busca(const char* texto, int tipo);
  // The result Busca gives for a text the dictionary holds; null when it
  // holds none (nothing is marked or traced then).
  const char* BuscaEncontrado(const char* texto, int tipo);
  // The text of a number (TRD_MAGNITUD, TRD_SUCESO, TRD_UNIDAD), or a text
  // beginning "<<<<" when there is none.
  const char* TextoPorIndice(int32_t numero, int tipo);
  // The source texts this table translates as the text (TRD_ENTORNO or
  // TRD_DATOS), in row order; nothing is marked or traced.
  std::vector<std::string> FuentesDe(std::string_view traduccion, int tipo) const;
  // The data dictionary of every language of the index other than the
  // current one, read on first use and kept until the dictionaries change.
  const std::vector<std::unique_ptr<TablaTraducciones>>& DatosOtrosIdiomas();

  // Reads the index, chooses a language (configured, else the system's,
  // else the first) and reads its environment file, and with con_datos its
  // data file. False when the index is missing or wrong; a language file that
  // fails leaves no current language and still gives true.
  bool Inicializa(const char* path_idiomas, bool con_datos);
  // Reads the files of the language id among the first num of the index and
  // makes it the current one; false when there is none or a file fails.
  bool CargaIdioma(int id, int num, bool con_datos);
  // The data file of the current language, from the "idiomas/" folder.
  bool CargaFicheroDatosIdioma();
  // A data file by path.
  bool CargaFicheroDatos(const char* path);
  // The readers, from a stream at the start of a line (the files themselves,
  // or a texts block of a device profile). linea counts the lines read.
  bool LeeFicheroEntorno(CFlujoTexto& f, int& linea);
  bool LeeFicheroDatos(CFlujoTexto& f, int& linea);

  // Frees the dictionaries and number tables; languages, current language
  // and capture lists stay.
  void LiberaDiccionarios();
  // Frees the dictionaries, number tables and capture lists.
  void Libera();

  bool HayIdiomas() const;
  int IdiomaActual() const { return idioma_actual_; }
  int NumIdiomas() const { return n_idiomas_; }
  bool TextosPropios() const { return textos_propios_; }
  const char* NombreIdioma(int indice) const;
  int IdIdioma(int indice) const;
  // Compared without regard to case; -1 when none.
  int BuscaIdiomaPorNombre(const char* nombre) const;
  void ObtenDatosIdioma(int id, IDIOMA* idioma) const;

  // Capture of untranslated data texts and absent event numbers.
  void ActivaCapturaSucesos();
  bool CapturaActiva() const { return captura_; }
  void AniadeTextoNuevo(const char* texto);
  void AniadeSucesoNuevo(int32_t numero);
  const std::vector<std::string>& TextosNuevos() const { return textos_nuevos_; }
  const std::vector<int32_t>& SucesosNuevos() const { return sucesos_nuevos_; }
  // Writes "textos_perfil_nuevos.txt" and "sucesos_perfil_nuevos.txt" in the
  // folder and turns capture off; the lists stay.
  void GuardaTextosNuevos(const std::string& carpeta);

  // Reports number tables whose filled entries differ from the counts read.
  void CompruebaCuentas() const;
  int32_t NumCadsMagnitudes() const { return magnitudes_.num; }
  int32_t NumCadsSucesos() const { return sucesos_.num; }
  int32_t NumCadsUnidades() const { return unidades_.num; }

  // The marking switch, shared by every table.
  static bool MarcaTraduccion();
  static void FijaMarcaTraduccion(bool activa);

 private:
  struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct LiberaBloque {
    void operator()(int32_t* p) const;
  };
  using Offsets = std::unique_ptr<int32_t[], LiberaBloque>;

  // Rows are slots by row number; the index maps each source text to the
  // first row that holds it.
  struct Diccionario {
    int32_t num = 0;
    int32_t filas = 0;
    Offsets fuentes;
    Offsets traducciones;
    CBolsa bolsa_fuentes;
    CBolsa bolsa_traducciones;
    std::unordered_map<std::string, int32_t, HashTexto, std::equal_to<>> indice;
  };
  struct TablaNumeros {
    int32_t num = 0;
    Offsets offsets;  // kEntradasNumeros entries, -1 when absent; null when empty
    CBolsa bolsa;
  };

  static Offsets NuevosOffsets(int32_t n);
  bool PuedeBuscar() const { return idioma_actual_ != -1 || textos_propios_; }
  const char* Traduccion(const char* texto, int tipo) const;
  const char* ResultadoEncontrado(const char* fuente, const char* traduccion, int tipo);
  bool LeeDiccionario(CFlujoTexto& f, int& linea, Diccionario& d, std::size_t tam, bool escapes);
  bool LeeTablaNumeros(CFlujoTexto& f, int& linea, TablaNumeros& t, const char* formato_repetido, bool con_fila,
                       bool traduce);
  bool LeeFicherosIdioma(int indice, bool con_datos);
  bool AbreYLeeDatos(const std::string& path);
  static void VaciaDiccionario(Diccionario& d);
  static void VaciaTablaNumeros(TablaNumeros& t);
  static void ConstruyeIndice(Diccionario& d);

  bool textos_propios_ = false;
  int32_t idioma_actual_ = -1;
  std::vector<std::string> textos_nuevos_;
  std::unordered_set<std::string> textos_nuevos_vistos_;
  std::vector<int32_t> sucesos_nuevos_;
  std::unordered_set<int32_t> sucesos_nuevos_vistos_;
  IDIOMA idiomas_[kMaxIdiomas];
  int n_idiomas_ = 0;
  Diccionario entorno_;
  Diccionario datos_;
  std::vector<std::unique_ptr<TablaTraducciones>> datos_otros_idiomas_;
  bool otros_idiomas_leidos_ = false;
  TablaNumeros magnitudes_;
  TablaNumeros sucesos_;
  TablaNumeros unidades_;
  bool captura_ = false;
};

// A literal that reaches the translator later (through a table, a variable or
// a window's caption) is marked where it is written. A mark is the literal
// itself; the check of the shipped language files finds the texts by these
// marks and by the literal arguments of the calls below.
#define TEXTO_ENTORNO(texto) texto
#define TEXTO_DATOS(texto) texto

// The language the run speaks, known before its language file is read (from
// the batch run's -L, or the configuration's): until a language is loaded,
// the few texts a run may have to say that early (the header of a report
// box, the line of a crash) are said in the words the program keeps for
// it. -1: none known. Safe from a signal handler and before the program's
// initialisers run.
void FijaIdiomaPrevio(int idioma);
int IdiomaPrevio();
// Those words of the source text in that language; null when the program
// keeps none (the Spanish source texts are the Spanish words).
const char* TextoAntesDelIdioma(int idioma, const char* fuente);

// The program's table: built empty on first use.
TablaTraducciones& ObtenTraductor();
// Puts back an empty program table and turns marking off (tests).
void ReiniciaTraductor();

// Environment texts (captions, messages, menus).
const char* Traduce(const char* clave);
// Device texts (data dictionary).
const char* TraduceDato(const char* clave);
// A translated text that is then used as a printf format: the translation is
// taken only when its conversions match those of the source key, so that a
// language file can never make the program read arguments it was not given.
const char* TraduceFormato(const char* clave);
// A key of kind TRD_ENTORNO or TRD_DATOS. For data texts the profile's table,
// when given, is tried before the program's.
const char* TraduceCadena(const char* clave, int tipo, TablaTraducciones* p_trd);
// A number's text, from the profile's table when it has it.
const char* TraducePorIndice(int32_t numero, int tipo, TablaTraducciones* p_trd);
// Whether a device text saved in some language of the index names what the
// device's text shown now names: the same text, its Spanish source, or that
// source's translation in another language's data file.
bool MismoDatoEnAlgunIdioma(const std::string& guardado, const std::string& actual);

// The program's table.
bool InicTraductor(const char* path_idiomas, bool con_datos);
bool CargaFicheroDatosIdioma();
void LiberaTraductor();
bool HayIdiomas();
int IdiomaActual();
int NumIdiomas();
const char* NombreIdioma(int indice);
int IdIdioma(int indice);
int BuscaIdiomaPorNombre(const char* nombre);
void ObtenDatosIdioma(int id, IDIOMA* idioma);
void ActivaCapturaTextos();
// Into the work folder "tmp/".
void GuardaTextosNuevos();
// Returns the new state.
bool ConmutaMarcaTraduccion();
// Developer check: the parts of a fixed key, one per line, on standard error.
void PruebaSeparaArgumentos();
