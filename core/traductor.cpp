/*
 * Loads the translations of the program's texts and looks them up, by source text or by number.
 * Inicializa reads the index of languages, chooses one and has LeeFicherosIdioma fill the
 * dictionary of the environment and, when asked, the data: a second dictionary and three tables of
 * numbered texts. The free functions work on one table for the whole program; TraduceCadena is the
 * usual way in, splitting a key into text and arguments, looking the text up and filling the
 * arguments in. Many results are pointers into buffers kept per thread, good until the same
 * function is called again. A text with no translation comes back as itself.
 */
#include "core/traductor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/memoria.h"
#include "core/texto_bits.h"
#include "platform/process_info.h"
#include "platform/system_locale.h"
#include "platform/text_encoding.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

// Room of the text fields, terminator included.
constexpr std::size_t kTamTextoEntorno = 512;
constexpr std::size_t kTamTextoDatos = 256;
constexpr std::size_t kTamTextoIndice = IDIOMA::kMaxCaracteres + 1;
// Texts of the capture list are kept as in a 255-byte entry.
constexpr std::size_t kMaxTextoNuevo = 254;
// Lookup results and keys.
constexpr std::size_t kMaxResultado = 1023;
// The text itself and up to 30 arguments; what follows in the key is dropped.
constexpr std::size_t kMaxPartesClave = 31;
// Below the largest int32_t, so the row counters that run up to it cannot overflow.
constexpr int32_t kMaxFilasFichero = 2000000000;

// Language ids and the second number of an index row.
constexpr int32_t kMaxIdIdioma = 20000;

// One mark for all tables. While it is on, the results of text lookups carry a suffix telling
// where they come from.
std::atomic<bool> g_marca{false};

// Made on first use, so it is ready whatever the order in which other globals start. The owner is
// returned by reference to let ReiniciaTraductor put a new table in its place.
std::unique_ptr<TablaTraducciones>& TablaPrograma() {
  static std::unique_ptr<TablaTraducciones> tabla = std::make_unique<TablaTraducciones>(false);
  return tabla;
}

// Shared on each thread by Busca and BuscaEncontrado for all tables; a pointer from one is lost at
// the next lookup by either.
std::string& BufferBusca() {
  thread_local std::string buffer;
  return buffer;
}

// An integer field checked against its range; a field that cannot be taken
// is reported with the given string id under the line and field.
bool LeeNumero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo, int& linea, int& campo, int modo,
               int id_error) {
  if (!LeeEntero(f, valor, minimo, maximo)) {
    MensajeLineaCampoId(linea, campo, id_error);
    return false;
  }
  // The count moves on as soon as the number is taken, before its separator is looked for.
  ++campo;
  if (modo == MODO_SEPARADOR) return CogeSeparador(f, linea, campo);
  return true;
}

// A text field: blanks and one pair of quotes removed, cut to the field's
// characters, '@' read as ','; escapes only in the environment texts.
bool LeeTexto(CFlujoTexto& f, std::string& texto, std::size_t tam, int& linea, int& campo, int modo, bool escapes) {
  // The raw field has room for the longest text with its quotes and blanks
  // around it; the reader refuses a longer one, a longer text is cut.
  if (!LeeCampoTexto(f, texto, 2 * tam, linea, campo, modo)) return false;
  // With size() + 1 as the limit LimpiaCadena trims but cuts nothing. It works on the C string and
  // leaves the std::string its old size, hence the resize after it.
  LimpiaCadena(static_cast<int>(texto.size() + 1), texto.data());
  texto.resize(std::strlen(texto.c_str()));
  // Cut before the escapes are read, so a written \n counts as two characters towards the limit.
  platform::TruncateUtf8(texto, tam - 1);
  CambiaCaracter(texto.data(), '@', ',');
  if (escapes) {
    InterpretaEscapes(texto.data());
    // Each escape shortened the text by one character.
    texto.resize(std::strlen(texto.c_str()));
  }
  return true;
}

// The rest of the line, comment included; the end of the file is no error
// here: the next reader reports it when it needs more.
void SaltaRestoLinea(CFlujoTexto& f, int& linea) {
  SaltaHastaDato(f, linea, SALTO_EN_LINEA);
}

// Two two-digit numbers separated by a point, both 0: "0.00" and "00.01" are
// refused.
bool EsVersionIndice(const std::string& v) {
  return v == "00.00";
}

// Language files are named by the index inside the "idiomas/" folder: a name
// that would lead out of it is not opened.
bool EsNombreFichero(const std::string& nombre) {
  return !nombre.empty() && nombre != "." && nombre != ".." && nombre.find('/') == std::string::npos &&
         nombre.find('\\') == std::string::npos;
}

// Empty when there is no configuration. Callers append the file name with nothing between, so the
// folder has to bring its own final separator.
std::string CarpetaIdiomas() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPathIdm() : std::string();
}

std::string LineaComandosProceso() {
  return LineaArgumentosTrazable(platform::ProcessArguments());
}

// Lower case of a Windows-1252 letter, as the system's case-blind comparison
// of language names takes it.
unsigned char MinusculaCp1252(unsigned char c) {
  // In Windows-1252 the accented capitals lie 0x20 below their small letters, as in ASCII: É 0xC9
  // gives é 0xE9. 0xD7 is the multiplication sign and has no small form.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  // Š, Œ and Ž have their small letters 0x10 further on, and Ÿ, below, has its own at 0xFF.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}

// Compared in Windows-1252 because there a letter is one byte, so accented capitals can be matched
// byte by byte: "FRANÇAIS" equals "français".
bool IgualesSinMayusculas(const std::string& a, const std::string& b) {
  const std::string ca = platform::Utf8ToCp1252(a);
  const std::string cb = platform::Utf8ToCp1252(b);
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (MinusculaCp1252(static_cast<unsigned char>(ca[i])) != MinusculaCp1252(static_cast<unsigned char>(cb[i]))) {
      return false;
    }
  }
  return true;
}

// Splits a key at '|' into its text and arguments; empty parts are skipped.
void SeparaClave(const std::string& clave, std::vector<std::string>& partes) {
  // "Valor {}||7|" gives "Valor {}" and "7". An argument left empty is thus not kept as an empty
  // one: those after it move up a place.
  partes.clear();
  std::size_t inicio = 0;
  // inicio may equal the size after a final '|'; that turn adds nothing and moves inicio past the
  // end, which stops the loop.
  while (inicio <= clave.size() && partes.size() < kMaxPartesClave) {
    std::size_t fin = clave.find('|', inicio);
    if (fin == std::string::npos) fin = clave.size();
    if (fin > inicio) partes.emplace_back(clave, inicio, fin - inicio);
    inicio = fin + 1;
  }
}

// The text goes out as Windows-1252 and the caller writes its own \r\n. A failure is traced here
// and returned, so the caller decides whether it matters.
bool EscribeFicheroWindows(const std::string& path, const std::string& texto) {
  if (platform::ReplaceWholeFile(path, platform::Utf8ToCp1252(texto))) return true;
  TrazaPrintf("Error al escribir el fichero %s", path.c_str());
  return false;
}

}  // namespace

void TablaTraducciones::LiberaBloque::operator()(int32_t* p) const {
  // The blocks come from ReasignaMemoria in NuevosOffsets, so they go back through the same family
  // and not through delete.
  LiberaMemoria(p);
}

// -1 stands for a slot with no text, which the readers and lookups test for. A failed request
// gives a null Offsets, which callers must check before using it.
TablaTraducciones::Offsets TablaTraducciones::NuevosOffsets(int32_t n) {
  auto* p = static_cast<int32_t*>(ReasignaMemoria(nullptr, static_cast<std::size_t>(n) * sizeof(int32_t)));
  // Every byte 0xFF: every entry -1.
  if (p != nullptr) std::memset(p, 0xFF, static_cast<std::size_t>(n) * sizeof(int32_t));
  return Offsets(p);
}

// textos_propios marks a table, such as a profile's, whose numbered texts are passed through the
// program's dictionary as they are read.
TablaTraducciones::TablaTraducciones(bool textos_propios) : textos_propios_(textos_propios) {}

TablaTraducciones::~TablaTraducciones() = default;

bool TablaTraducciones::MarcaTraduccion() {
  return g_marca.load();
}

void TablaTraducciones::FijaMarcaTraduccion(bool activa) {
  g_marca.store(activa);
}

// ---- lookup

const char* TablaTraducciones::Traduccion(const char* texto, int tipo) const {
  // The index gives the row of the source text, and the row gives the offset of the translation in
  // its store. The match is exact: case, accents and blanks count.
  const Diccionario& d = tipo == TRD_ENTORNO ? entorno_ : datos_;
  const auto it = d.indice.find(std::string_view(texto));
  if (it == d.indice.end()) return nullptr;
  return d.bolsa_traducciones.ObtenCadenaOffset(d.traducciones[it->second]);
}

// With the mark off the translation is returned as it is, even if blank. With it on, "=(E)" or
// "=(D)" is added, and a blank translation shows the source followed by "=(E)$" or "=(D)$", so
// that it can be seen on screen.
const char* TablaTraducciones::ResultadoEncontrado(const char* fuente, const char* traduccion, int tipo) {
  std::string resultado;
  if (!MarcaTraduccion()) {
    resultado = traduccion;
  } else if (SoloBlancos(traduccion)) {
    resultado = std::string(fuente) + (tipo == TRD_ENTORNO ? "=(E)$" : "=(D)$");
  } else {
    resultado = std::string(traduccion) + (tipo == TRD_ENTORNO ? "=(E)" : "=(D)");
  }
  platform::TruncateUtf8(resultado, kMaxResultado);
  // The shared buffer is replaced last, because fuente may be an earlier result that still lives
  // in it.
  BufferBusca() = std::move(resultado);
  return BufferBusca().c_str();
}

// Like Busca, but null when there is no translation, which lets the caller tell a missing text
// from one translated as itself. It reports nothing.
const char* TablaTraducciones::BuscaEncontrado(const char* texto, int tipo) {
  if (texto == nullptr || (tipo != TRD_ENTORNO && tipo != TRD_DATOS)) return nullptr;
  if (!PuedeBuscar() || SoloBlancos(texto)) return nullptr;
  const char* traduccion = Traduccion(texto, tipo);
  return traduccion != nullptr ? ResultadoEncontrado(texto, traduccion, tipo) : nullptr;
}

const char* TablaTraducciones::Busca(const char* texto, int tipo) {
  std::string& buffer = BufferBusca();
  if (texto == nullptr) {
    ASERCION_TEXTO(false, "p_cadena != NULL");
    buffer.clear();
    return buffer.c_str();
  }
  if (tipo != TRD_ENTORNO && tipo != TRD_DATOS) {
    SWITCH_FALLIDO();
    buffer = std::string(texto);
    return buffer.c_str();
  }
  if (!PuedeBuscar() || SoloBlancos(texto)) {
    buffer = std::string(texto);
    return buffer.c_str();
  }
  if (const char* traduccion = Traduccion(texto, tipo)) return ResultadoEncontrado(texto, traduccion, tipo);

  // No translation: the source is the result. With the mark on it gets "?(e)" or "?(d)" and is
  // also traced.
  std::string resultado = texto;
  if (MarcaTraduccion()) {
    std::string traza = resultado;
    // Just the trace shows '%' as 'W'; the text returned keeps its own.
    std::replace(traza.begin(), traza.end(), '%', 'W');
    TrazaPrintf("%s%s", tipo == TRD_ENTORNO ? "NT(E)!:" : "NT(D)!:", traza.c_str());
    resultado += tipo == TRD_ENTORNO ? "?(e)" : "?(d)";
  }
  platform::TruncateUtf8(resultado, kMaxResultado);
  buffer = std::move(resultado);
  return buffer.c_str();
}

// Failures are told in the text itself, which then starts with "<<<<"; TraducePorIndice relies on
// that start, so it must stay the same in all of them.
const char* TablaTraducciones::TextoPorIndice(int32_t numero, int tipo) {
  thread_local std::string resultado;
  if (!PuedeBuscar()) {
    resultado = Formato("<<<< Sin idioma:%06d >>>>", numero);
    return resultado.c_str();
  }
  const TablaNumeros* tabla = nullptr;
  switch (tipo) {
    case TRD_MAGNITUD:
      tabla = &magnitudes_;
      break;
    case TRD_SUCESO:
      tabla = &sucesos_;
      break;
    case TRD_UNIDAD:
      tabla = &unidades_;
      break;
    default:
      SWITCH_FALLIDO();
      ASERCION_TEXTO(false, "FALSE");
      resultado = Formato("<<<< %06d >>>>", numero);
      return resultado.c_str();
  }
  // The number comes from the caller and indexes the array directly, so its range is tested first.
  // The array is null for a table with no texts.
  if (numero >= 0 && numero < kEntradasNumeros && tabla->offsets != nullptr && tabla->offsets[numero] >= 0) {
    if (const char* texto = tabla->bolsa.ObtenCadenaOffset(tabla->offsets[numero])) {
      resultado = texto;
      return resultado.c_str();
    }
  }
  // %x takes an unsigned value; 300 is shown as 0x00012c.
  const unsigned valor = static_cast<unsigned>(numero);
  switch (tipo) {
    case TRD_MAGNITUD:
      resultado = Formato("<<<<(ausente)SA=0X%06x>>>>", valor);
      break;
    case TRD_SUCESO:
      // Of the three kinds, just the missing events are noted for the capture.
      if (captura_) AniadeSucesoNuevo(numero);
      resultado = Formato("<<<<(ausente)SU=0X%06x >>>>", valor);
      TrazaPrintf("NT(D)S:%s", resultado.c_str());
      break;
    default:
      resultado = Formato("<<<<(ausente)SD=0X%06x >>>>", valor);
      break;
  }
  return resultado.c_str();
}

// The way back, from translation to source. The index does not serve for it, so all rows are
// walked, and several sources may share one translation, hence the list.
std::vector<std::string> TablaTraducciones::FuentesDe(std::string_view traduccion, int tipo) const {
  std::vector<std::string> fuentes;
  if (tipo != TRD_ENTORNO && tipo != TRD_DATOS) return fuentes;
  const Diccionario& d = tipo == TRD_ENTORNO ? entorno_ : datos_;
  for (int32_t i = 0; i < d.filas; ++i) {
    // Rows the file did not give have -1 in both arrays.
    if (d.fuentes[i] < 0 || d.traducciones[i] < 0) continue;
    const char* t = d.bolsa_traducciones.ObtenCadenaOffset(d.traducciones[i]);
    const char* f = d.bolsa_fuentes.ObtenCadenaOffset(d.fuentes[i]);
    if (t != nullptr && f != nullptr && traduccion == t) fuentes.emplace_back(f);
  }
  return fuentes;
}

const std::vector<std::unique_ptr<TablaTraducciones>>& TablaTraducciones::DatosOtrosIdiomas() {
  if (otros_idiomas_leidos_) return datos_otros_idiomas_;
  // Set before reading, so a file that cannot be read is not tried again at each call.
  // LiberaDiccionarios clears it, and with it a change of language has the others read anew.
  otros_idiomas_leidos_ = true;
  const std::string carpeta = CarpetaIdiomas();
  for (int i = 0; i < n_idiomas_; ++i) {
    if (idiomas_[i].id == idioma_actual_ || !EsNombreFichero(idiomas_[i].fichero_datos)) continue;
    auto tabla = std::make_unique<TablaTraducciones>(false);
    // A language whose file fails is simply left out of the list.
    if (tabla->CargaFicheroDatos((carpeta + idiomas_[i].fichero_datos).c_str())) {
      datos_otros_idiomas_.push_back(std::move(tabla));
    }
  }
  return datos_otros_idiomas_;
}

// ---- reading

void TablaTraducciones::VaciaDiccionario(Diccionario& d) {
  // The index goes first, as it refers to rows and texts released below.
  d.indice.clear();
  d.num = 0;
  d.filas = 0;
  d.fuentes.reset();
  d.traducciones.reset();
  d.bolsa_fuentes.Vacia();
  d.bolsa_traducciones.Vacia();
}

void TablaTraducciones::VaciaTablaNumeros(TablaNumeros& t) {
  t.num = 0;
  t.offsets.reset();
  t.bolsa.Vacia();
}

void TablaTraducciones::ConstruyeIndice(Diccionario& d) {
  d.indice.clear();
  d.indice.reserve(static_cast<std::size_t>(d.filas));
  for (int32_t i = 0; i < d.filas; ++i) {
    if (d.fuentes[i] < 0 || d.traducciones[i] < 0) continue;
    // emplace does not replace an entry, so when a source is repeated the row with the lowest
    // number wins.
    if (const char* fuente = d.bolsa_fuentes.ObtenCadenaOffset(d.fuentes[i])) d.indice.emplace(fuente, i);
  }
}

// Reads a count and then that many lines of row number, source and translation. The lines may come
// in any order; a row number given twice keeps its last texts. On failure what was read so far
// stays in d, and the caller decides what to do with it.
bool TablaTraducciones::LeeDiccionario(CFlujoTexto& f, int& linea, Diccionario& d, std::size_t tam, bool escapes) {
  int campo = 1;
  SaltaHastaDato(f, linea, SALTO_INICIO_LINEA);
  int32_t num = 0;
  if (!LeeNumero(f, num, 0, kMaxFilasFichero, linea, campo, MODO_NADA, IDS_NUM_TEXTOS)) return false;
  SaltaRestoLinea(f, linea);

  // Rows are numbered from 1 and no row can lie beyond the count, so the
  // slots never exceed the rows a file may number.
  const int32_t filas = std::min(num, kMaxFila);
  // A count of 0 asks for no memory and is a valid, empty dictionary.
  if (filas > 0) {
    d.fuentes = NuevosOffsets(filas);
    d.traducciones = NuevosOffsets(filas);
    if (d.fuentes == nullptr || d.traducciones == nullptr) {
      d.fuentes.reset();
      d.traducciones.reset();
      MensajeFicheroLineaId(__FILE__, __LINE__, IDS_PETICION_MEMORIA);
      return false;
    }
  }
  d.num = num;
  // Set once both arrays exist: the loops over filas index them without testing for null.
  d.filas = filas;

  std::string fuente;
  std::string traduccion;
  for (int32_t i = 0; i < num; ++i) {
    campo = 1;
    if (!SaltaHastaDatoOAviso(f, linea, SALTO_INICIO_LINEA, campo)) return false;
    int32_t fila = 0;
    // The range 1 to filas is what makes fila - 1 a valid index below.
    if (!LeeNumero(f, fila, 1, filas, linea, campo, MODO_SEPARADOR, IDS_TAM_TEXTO)) return false;
    if (!LeeTexto(f, fuente, tam, linea, campo, MODO_SEPARADOR, escapes)) return false;
    if (!LeeTexto(f, traduccion, tam, linea, campo, MODO_NADA, escapes)) return false;
    SaltaRestoLinea(f, linea);
    const int32_t offset_fuente = d.bolsa_fuentes.AnadeCadena(fuente.c_str());
    if (offset_fuente < 0) return false;
    const int32_t offset_traduccion = d.bolsa_traducciones.AnadeCadena(traduccion.c_str());
    if (offset_traduccion < 0) return false;
    // Both texts are stored before either slot changes, so no row is left with a source and no
    // translation.
    d.fuentes[fila - 1] = offset_fuente;
    d.traducciones[fila - 1] = offset_traduccion;
  }
  return true;
}

// Reads a count and lines of number, second number and text. The second number is checked against
// its range and not kept.
bool TablaTraducciones::LeeTablaNumeros(CFlujoTexto& f, int& linea, TablaNumeros& t, const char* formato_repetido,
                                        bool con_fila, bool traduce) {
  int campo = 1;
  int32_t num = 0;
  if (!LeeNumero(f, num, 0, kMaxFilasFichero, linea, campo, MODO_NADA, IDS_NUM_TEXTOS)) return false;
  SaltaRestoLinea(f, linea);
  if (num > 0) {
    // The whole range is reserved, however few the texts, so that a number is its own index.
    // kMaxNumeroTexto must therefore stay below kEntradasNumeros.
    t.offsets = NuevosOffsets(kEntradasNumeros);
    if (t.offsets == nullptr) {
      MensajeFicheroLineaId(__FILE__, __LINE__, IDS_PETICION_MEMORIA);
      return false;
    }
  }
  t.num = num;

  // Units carry a second number where the others carry a row number.
  const int32_t minimo_segundo = con_fila ? 1 : 0;
  const int32_t maximo_segundo = con_fila ? kMaxFila : kMaxNumeroTexto;
  std::string texto;
  for (int32_t i = 0; i < num; ++i) {
    campo = 1;
    if (!SaltaHastaDatoOAviso(f, linea, SALTO_INICIO_LINEA, campo)) return false;
    int32_t numero = 0;
    int32_t segundo = 0;
    if (!LeeNumero(f, numero, 0, kMaxNumeroTexto, linea, campo, MODO_SEPARADOR, IDS_TAM_TEXTO)) return false;
    if (!LeeNumero(f, segundo, minimo_segundo, maximo_segundo, linea, campo, MODO_SEPARADOR, IDS_TAM_TEXTO)) {
      return false;
    }
    if (!LeeTexto(f, texto, kTamTextoDatos, linea, campo, MODO_NADA, false)) return false;
    SaltaRestoLinea(f, linea);
    // Unlike a dictionary row, a number given twice makes the reading fail.
    if (t.offsets[numero] != -1) {
      MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato(formato_repetido), static_cast<unsigned>(numero));
      return false;
    }
    // The program's table is asked, not this one. If its capture is on, this call also adds the
    // texts it cannot translate to the list of new ones.
    if (traduce) texto = TraduceCadena(texto.c_str(), TRD_DATOS, nullptr);
    const int32_t offset = t.bolsa.AnadeCadena(texto.c_str());
    if (offset < 0) return false;
    t.offsets[numero] = offset;
  }
  return true;
}

bool TablaTraducciones::LeeFicheroEntorno(CFlujoTexto& f, int& linea) {
  VaciaDiccionario(entorno_);
  const bool leido = LeeDiccionario(f, linea, entorno_, kTamTextoEntorno, true);
  // Built after a failed reading too, over the rows that were read.
  ConstruyeIndice(entorno_);
  return leido;
}

// The file holds four blocks in a fixed order: dictionary, magnitudes, events and units. Each
// starts where the one before it ended, so the && chain stops at the first that fails.
bool TablaTraducciones::LeeFicheroDatos(CFlujoTexto& f, int& linea) {
  VaciaDiccionario(datos_);
  VaciaTablaNumeros(magnitudes_);
  VaciaTablaNumeros(sucesos_);
  VaciaTablaNumeros(unidades_);
  const bool textos = LeeDiccionario(f, linea, datos_, kTamTextoDatos, false);
  ConstruyeIndice(datos_);
  // A profile's texts by number (its magnitudes, events and signals) are
  // given in Spanish and shown in the user's language, all by one road.
  return textos &&
         LeeTablaNumeros(f, linea, magnitudes_, TEXTO_ENTORNO("Valor %x repetido para magnitudes"), true,
                         textos_propios_) &&
         LeeTablaNumeros(f, linea, sucesos_, TEXTO_ENTORNO("Valor %x repetido para sucesos"), true, textos_propios_) &&
         LeeTablaNumeros(f, linea, unidades_, TEXTO_ENTORNO("Valor %x repetido para unidades"), false,
                         textos_propios_);
}

bool TablaTraducciones::AbreYLeeDatos(const std::string& path) {
  CFlujoTexto f;
  // A file that does not open leaves the tables as they were; one that opens and then fails to
  // read empties them.
  if (!f.Abre(path)) {
    TrazaPrintf("No se puede abrir el fichero %s", path.c_str());
    return false;
  }
  int linea = 1;
  if (LeeFicheroDatos(f, linea)) return true;
  // A data file that fails leaves the device texts untranslated.
  VaciaDiccionario(datos_);
  VaciaTablaNumeros(magnitudes_);
  VaciaTablaNumeros(sucesos_);
  VaciaTablaNumeros(unidades_);
  return false;
}

bool TablaTraducciones::CargaFicheroDatos(const char* path) {
  return AbreYLeeDatos(path != nullptr ? path : "");
}

// Replaces the texts in memory with those of entry indice, which must be valid. It is all or
// nothing: if the data fails, the environment texts go too. idioma_actual_ is left for the caller
// to set.
bool TablaTraducciones::LeeFicherosIdioma(int indice, bool con_datos) {
  const IDIOMA& idioma = idiomas_[indice];
  const std::string carpeta = CarpetaIdiomas();
  const std::string path_entorno = carpeta + idioma.fichero_entorno;
  TrazaPrintf("path_idioma=%s", path_entorno.c_str());
  // The earlier language is released before the new files are opened, so a failure does not bring
  // it back.
  LiberaDiccionarios();

  bool leidos = false;
  if (!EsNombreFichero(idioma.fichero_entorno)) {
    TrazaPrintf("Nombre de fichero de idioma no válido: %s", idioma.fichero_entorno.c_str());
  } else {
    CFlujoTexto f;
    if (!f.Abre(path_entorno)) {
      TrazaPrintf("No se puede abrir el fichero %s", path_entorno.c_str());
    } else {
      int linea = 1;
      leidos = LeeFicheroEntorno(f, linea);
    }
  }
  // Without con_datos the data tables stay empty; CargaFicheroDatosIdioma can fill them later.
  if (leidos && con_datos) {
    if (EsNombreFichero(idioma.fichero_datos)) {
      leidos = AbreYLeeDatos(carpeta + idioma.fichero_datos);
    } else {
      TrazaPrintf("Nombre de fichero de idioma no válido: %s", idioma.fichero_datos.c_str());
      leidos = false;
    }
  }
  if (!leidos) LiberaDiccionarios();
  return leidos;
}

// Reads the index of languages and loads one of them. True means the index was read, not that a
// language was loaded: for that, IdiomaActual has to differ from -1.
bool TablaTraducciones::Inicializa(const char* path_idiomas, bool con_datos) {
  const std::string path = path_idiomas != nullptr ? path_idiomas : "";
  TrazaPrintf("m_lpCmdLine=%s", LineaComandosProceso().c_str());
  TrazaPrintf("path_idiomas=%s", path.c_str());
  // Cleared first, so that an index that fails halfway leaves no languages to choose from.
  idioma_actual_ = -1;
  n_idiomas_ = 0;
  datos_otros_idiomas_.clear();
  otros_idiomas_leidos_ = false;

  CFlujoTexto f;
  if (!f.Abre(path)) {
    MensajeBox("%s", Traduce("Falta fichero de traducciones"));
    return false;
  }
  int linea = 1;
  int campo = 1;
  std::string version;
  bool version_valida = SaltaHastaDato(f, linea, SALTO_INICIO_LINEA) && LeeCampo(f, version, kTamTextoIndice);
  if (version_valida) {
    // The version may come with blanks or quotes around it; both are removed before it is
    // compared.
    LimpiaCadena(static_cast<int>(version.size() + 1), version.data());
    version.resize(std::strlen(version.c_str()));
    version_valida = EsVersionIndice(version);
  }
  if (!version_valida) {
    MensajeLineaCampoId(linea, campo, IDS_VERSION_IDIOMAS, path.c_str());
    return false;
  }
  SaltaRestoLinea(f, linea);

  int32_t num = 0;
  // kMaxIdiomas bounds the loop that writes into idiomas_, which must have room for that many.
  if (!LeeNumero(f, num, 0, kMaxIdiomas, linea, campo, MODO_NADA, IDS_NUM_IDIOMAS)) return false;
  SaltaRestoLinea(f, linea);
  for (int32_t i = 0; i < num; ++i) {
    campo = 1;
    IDIOMA& idioma = idiomas_[i];
    if (!SaltaHastaDatoOAviso(f, linea, SALTO_INICIO_LINEA, campo) ||
        !LeeNumero(f, idioma.id, 0, kMaxIdIdioma, linea, campo, MODO_SEPARADOR, IDS_NUM_IDIOMAS) ||
        !LeeNumero(f, idioma.numero, 0, kMaxIdIdioma, linea, campo, MODO_SEPARADOR, IDS_NUM_IDIOMAS) ||
        !LeeTexto(f, idioma.nombre, kTamTextoIndice, linea, campo, MODO_SEPARADOR, false) ||
        !LeeTexto(f, idioma.fichero_entorno, kTamTextoIndice, linea, campo, MODO_SEPARADOR, false) ||
        !LeeTexto(f, idioma.fichero_datos, kTamTextoIndice, linea, campo, MODO_NADA, false)) {
      return false;
    }
    SaltaRestoLinea(f, linea);
  }
  f.Cierra();

  // Searches the num entries just read, as n_idiomas_ is still 0 at this point.
  auto indice_de = [&](int id) {
    for (int32_t i = 0; i < num; ++i) {
      if (idiomas_[i].id == id) return static_cast<int>(i);
    }
    return -1;
  };
  TarsyCfg* cfg = ObtenTarsyCfg();
  // The language is the configured one, else the system's, else the first of the index.
  int elegido = cfg != nullptr ? indice_de(cfg->GetIdioma()) : -1;
  if (elegido < 0) {
    // The low ten bits of a Windows language identifier are the language and the rest is its
    // variant: 0x0409 and 0x0809 both give 9, English.
    const int sistema = platform::SystemLanguageId() & 0x3FF;
    elegido = indice_de(sistema);
    // A match with the system's language is saved in the configuration; falling back on the first
    // entry is not.
    if (elegido >= 0 && cfg != nullptr) cfg->SetIdioma(sistema);
  }
  if (elegido < 0 && num > 0) elegido = 0;

  const bool leidos = elegido >= 0 && LeeFicherosIdioma(elegido, con_datos);
  // Set even if no language could be read, so that the list can be shown and another one loaded.
  n_idiomas_ = num;
  if (leidos) {
    idioma_actual_ = idiomas_[elegido].id;
    if (con_datos) CompruebaCuentas();
  }
  return true;
}

// Looks for id among the first num entries of the index. An unknown id changes nothing and returns
// false; a known one whose files fail leaves no current language, since the old texts are already
// gone.
bool TablaTraducciones::CargaIdioma(int id, int num, bool con_datos) {
  const int n = std::clamp(num, 0, n_idiomas_);
  for (int i = 0; i < n; ++i) {
    if (idiomas_[i].id != id) continue;
    if (LeeFicherosIdioma(i, con_datos)) {
      idioma_actual_ = id;
      return true;
    }
    idioma_actual_ = -1;
    return false;
  }
  return false;
}

// Reads the data file of the current language and keeps the environment texts already loaded.
bool TablaTraducciones::CargaFicheroDatosIdioma() {
  for (int i = 0; i < n_idiomas_; ++i) {
    if (idioma_actual_ == -1 || idiomas_[i].id != idioma_actual_) continue;
    const std::string& nombre = idiomas_[i].fichero_datos;
    if (!EsNombreFichero(nombre)) {
      TrazaPrintf("Nombre de fichero de idioma no válido: %s", nombre.c_str());
      return false;
    }
    return AbreYLeeDatos(CarpetaIdiomas() + nombre);
  }
  // Reached when no current language is found in the index. There is nothing to translate with, so
  // the two boxes carry their text in four languages.
  MensajeBox("%s",
             "There is no language files!\nNão existe nenhum arquivo de idioma!\n"
             "Il n'y a pas de fichiers de langue!\n¡No hay ficheros de idiomas!");
  MensajeBox("%s",
             "Please install the DataBase.\nInstale o DataBase.\nVeuillez installer la DataBase.\n"
             "Por favor instale la DataBase.");
  return false;
}

// Empties the texts but keeps the index, the current language's id and the capture lists. The
// tables of the other languages go too, as which ones they are depends on the current one.
void TablaTraducciones::LiberaDiccionarios() {
  datos_otros_idiomas_.clear();
  otros_idiomas_leidos_ = false;
  VaciaDiccionario(entorno_);
  VaciaDiccionario(datos_);
  VaciaTablaNumeros(magnitudes_);
  VaciaTablaNumeros(sucesos_);
  VaciaTablaNumeros(unidades_);
}

// Also forgets the texts and events captured, but leaves the capture itself on or off as it was.
void TablaTraducciones::Libera() {
  LiberaDiccionarios();
  textos_nuevos_.clear();
  textos_nuevos_vistos_.clear();
  sucesos_nuevos_.clear();
  sucesos_nuevos_vistos_.clear();
}

// ---- languages

bool TablaTraducciones::HayIdiomas() const {
  const bool hay = idioma_actual_ != -1 || textos_propios_;
  // A profile's own texts come without an index.
  if (hay && !textos_propios_) ASERCION_TEXTO(n_idiomas_ > 0, "n_Idiomas > 0");
  if (!hay) ASERCION_TEXTO(n_idiomas_ == 0, "n_Idiomas == 0");
  return hay;
}

// An index out of range gives null without a report, whereas IdIdioma reports it and returns 0.
// The pointer refers to the index entry, so another Inicializa may make it stale.
const char* TablaTraducciones::NombreIdioma(int indice) const {
  if (indice < 0 || indice >= n_idiomas_) return nullptr;
  return idiomas_[indice].nombre.c_str();
}

int TablaTraducciones::IdIdioma(int indice) const {
  if (indice < 0 || indice >= n_idiomas_) {
    ASERCION_TEXTO(false, "indice >= 0 && indice < n_Idiomas");
    return 0;
  }
  return idiomas_[indice].id;
}

// Returns the language's id, not its position in the index.
int TablaTraducciones::BuscaIdiomaPorNombre(const char* nombre) const {
  if (nombre == nullptr) return -1;
  for (int i = 0; i < n_idiomas_; ++i) {
    if (IgualesSinMayusculas(idiomas_[i].nombre, nombre)) return idiomas_[i].id;
  }
  return -1;
}

void TablaTraducciones::ObtenDatosIdioma(int id, IDIOMA* idioma) const {
  if (idioma == nullptr) return;
  for (int i = 0; i < n_idiomas_; ++i) {
    if (idiomas_[i].id == id) {
      *idioma = idiomas_[i];
      return;
    }
  }
  // For an unknown id the fields are filled with texts that can be shown as they are. numero gets
  // -1, which the index cannot hold, as its numbers start at 0; idioma->id is left as the caller
  // had it.
  idioma->nombre = Formato("<<id_language=%d>>", id);
  idioma->fichero_entorno = "<<fichero entrono?>>";
  idioma->fichero_datos = "<<fichero datos?>>";
  idioma->numero = -1;
}

// ---- capture

void TablaTraducciones::ActivaCapturaSucesos() {
  textos_nuevos_.clear();
  textos_nuevos_vistos_.clear();
  sucesos_nuevos_.clear();
  sucesos_nuevos_vistos_.clear();
  captura_ = true;
}

void TablaTraducciones::AniadeTextoNuevo(const char* texto) {
  if (texto == nullptr) return;
  std::string entrada = texto;
  // Cut before looking for repeats, so two texts that differ only beyond the limit count as one.
  platform::TruncateUtf8(entrada, kMaxTextoNuevo);
  // The set finds repeats quickly and the vector keeps the order in which the texts first
  // appeared, which is the order of the file.
  if (!textos_nuevos_vistos_.insert(entrada).second) return;
  textos_nuevos_.push_back(std::move(entrada));
}

void TablaTraducciones::AniadeSucesoNuevo(int32_t numero) {
  if (!sucesos_nuevos_vistos_.insert(numero).second) return;
  sucesos_nuevos_.push_back(numero);
}

// The profile's new texts and events, in the work folder.
const platform::WorkFileName kTextosNuevos("textos_perfil_nuevos.txt");
const platform::WorkFileName kSucesosNuevos("sucesos_perfil_nuevos.txt");

// Writes both lists, each headed by its number of entries, and ends the capture. If the first file
// fails the second is still written. The lists stay in memory until the next capture or Libera.
void TablaTraducciones::GuardaTextosNuevos(const std::string& carpeta) {
  std::string textos = Formato("%d\r\n", static_cast<int>(textos_nuevos_.size()));
  for (const std::string& texto : textos_nuevos_) {
    // The smallest multiple of 16 that leaves at least 6 places beyond the length: 10 gives 16, 11
    // gives 32 and 27 gives 48.
    const int tam = (static_cast<int>(platform::Utf8Length(texto)) + 5) / 16 * 16 + 16;
    textos += Formato("%s, %d\r\n", texto.c_str(), tam);
  }
  const std::string path_textos = carpeta + kTextosNuevos.pattern();
  if (!EscribeFicheroWindows(path_textos, textos)) ASERCION_TEXTO(false, "fp != NULL");

  std::string sucesos = Formato("%d\r\n", static_cast<int>(sucesos_nuevos_.size()));
  for (int32_t numero : sucesos_nuevos_) {
    const unsigned valor = static_cast<unsigned>(numero);
    sucesos += Formato("0x%04x,128,0x0000,\"suceso0x%04x\"\t# %6d\r\n", valor, valor, numero);
  }
  const std::string path_sucesos = carpeta + kSucesosNuevos.pattern();
  if (!EscribeFicheroWindows(path_sucesos, sucesos)) ASERCION_TEXTO(false, "fp != NULL");
  captura_ = false;
}

void TablaTraducciones::CompruebaCuentas() const {
  // Each entry filled added its one text to the table's store, which is
  // emptied with it: its count is the filled entries', without walking the
  // whole table.
  auto llenas = [](const TablaNumeros& t) { return t.offsets == nullptr ? 0 : static_cast<int>(t.bolsa.Numero()); };
  const int cont_mags = llenas(magnitudes_);
  const int cont_sucs = llenas(sucesos_);
  const int cont_unids = llenas(unidades_);
  // Compares the count each block announced with the texts stored; the message keeps the name of
  // the table that differs.
  ASERCION_TEXTO(cont_mags == magnitudes_.num, "cont_mags == num_cads_magnitudes");
  ASERCION_TEXTO(cont_sucs == sucesos_.num, "cont_sucs == num_cads_sucesos");
  ASERCION_TEXTO(cont_unids == unidades_.num, "cont_unids == num_cads_unidades");
}

// ---- the words said before the language file is read

namespace {

// -1 means not known; no row of the table below has it, so nothing is found.
std::atomic<int> g_idioma_previo{-1};

// The source must be letter for letter the one in the code, since it is compared with strcmp. A
// text used as a format must also keep the same specifiers in the same order, or its arguments
// would be read wrongly.
struct TextoPrevio {
  int idioma;
  const char* fuente;
  const char* texto;
};
// As the shipped language files translate them.
constexpr TextoPrevio kTextosPrevios[] = {
    {9, "tkMsgFILE%sLINE%d", "File %s, line %d"},
    {9, "tkMsgLINE%dFIELD%d", "Line %d, field %d"},
    {9, "El programa falló: su informe es %s", "The program crashed: its report is %s"},
    {9, "El programa falló y no pudo dejar su informe", "The program crashed and could not leave its report"},
    // Said when the display cannot be opened, before the configuration is read.
    {9,
     "No se puede abrir la pantalla %s: el programa necesita una pantalla X (arránquelo en una sesión de "
     "escritorio, por ssh -X o con xvfb-run -a)",
     "Cannot open the display %s: the program needs an X display (start it in a desktop session, over ssh -X or "
     "under xvfb-run -a)"},
    {9,
     "No hay pantalla que abrir (DISPLAY no tiene valor): el programa necesita una pantalla X (arránquelo en una "
     "sesión de escritorio, por ssh -X o con xvfb-run -a)",
     "No display to open (DISPLAY is not set): the program needs an X display (start it in a desktop session, over "
     "ssh -X or under xvfb-run -a)"},
    // Said when a batch run is stopped before its language file is read.
    {9, "Ejecución detenida por %s antes de terminar", "Run stopped by %s before its end"},
    {9, "Ejecución detenida por %s antes de terminar: no se envió nada al equipo",
     "Run stopped by %s before its end: nothing was sent to the device"},
    {9,
     "Ejecución detenida por %s antes de terminar: al equipo solo se le hicieron preguntas; no se le envió ningún "
     "cambio",
     "Run stopped by %s before its end: the device was only asked questions; no change was sent to it"},
    {9,
     "Ejecución detenida por %s antes de terminar: se estaba enviando un cambio al equipo, que puede tener parte de "
     "él",
     "Run stopped by %s before its end: a change was being sent to the device, which may hold part of it"},
    // A start on a home with no room meets it before its language file.
    {9, "La carpeta %s no tiene sitio: %s", "The folder %s has no room: %s"},
    {9, "No queda espacio en el dispositivo", "No space left on device"},
    {9, "Cuota de disco superada", "Disk quota exceeded"},
    // The buttons of a box shown that early.
    {9, "Aceptar", "OK"},
    {9, "Cancelar", "Cancel"},
    // What the doors tell of the files they leave alone, the language files
    // among them.
    {9, "%s queda como está: %s es de %s, no del usuario con el que se ejecuta el programa",
     "%s is left as it is: %s belongs to %s, not to the user the program runs as"},
    {9, "%s no es un fichero regular (es una carpeta): no se lee", "%s is not a regular file (a folder): not read"},
    {9, "%s no es un fichero regular (es una FIFO, un dispositivo o un socket): no se lee",
     "%s is not a regular file (a FIFO, a device or a socket): not read"},
    {9, "%s fue sustituido mientras se abría: no se lee", "%s was replaced while it was opened: not read"},
    {10, "tkMsgFILE%sLINE%d", "Fichero %s, línea %d"},
    {10, "tkMsgLINE%dFIELD%d", "Línea %d, campo %d"},
};

}  // namespace

// The id set here counts only while the program's table has no language; after that TraduceCadena
// goes to the dictionaries.
void FijaIdiomaPrevio(int idioma) {
  g_idioma_previo.store(idioma);
}

int IdiomaPrevio() {
  return g_idioma_previo.load();
}

// Null when the language or the text is not in the list; the caller then goes on to the usual
// lookup, which gives the source back.
const char* TextoAntesDelIdioma(int idioma, const char* fuente) {
  if (fuente == nullptr) return nullptr;
  for (const TextoPrevio& t : kTextosPrevios) {
    if (t.idioma == idioma && std::strcmp(t.fuente, fuente) == 0) return t.texto;
  }
  return nullptr;
}

// ---- the program's table

TablaTraducciones& ObtenTraductor() {
  return *TablaPrograma();
}

// Destroys the program's table: references from ObtenTraductor and pointers into its index are
// invalid afterwards. The mark and the previous language live outside the table, so they are reset
// apart.
void ReiniciaTraductor() {
  TablaPrograma() = std::make_unique<TablaTraducciones>(false);
  TablaTraducciones::FijaMarcaTraduccion(false);
  FijaIdiomaPrevio(-1);
}

// Translates the first part of a key and puts the others in place of its {} marks: "Texto {} y
// {}|uno|dos" gives "Texto uno y dos" if it has no translation. The result lives in a buffer per
// thread until the next call.
const char* TraduceCadena(const char* clave, int tipo, TablaTraducciones* p_trd) {
  // The reports below translate their own texts and come back here: nothing
  // of this call lives in buffers shared across calls until the end.
  thread_local std::string resultado;
  if (clave == nullptr) {
    ASERCION_TEXTO(false, "p_cadena != NULL");
    resultado.clear();
    return resultado.c_str();
  }
  if (*clave == '\0') {
    resultado.clear();
    return resultado.c_str();
  }
  // A copy, because clave may be the result of an earlier call, still in the buffer that is
  // written at the end.
  std::string copia = clave;
  platform::TruncateUtf8(copia, kMaxResultado);
  std::vector<std::string> partes;
  SeparaClave(copia, partes);
  // A key made of bars alone, such as "||", has no text to look up.
  if (partes.empty()) {
    ASERCION_TEXTO(false, "num_tokens > 0");
    resultado.clear();
    return resultado.c_str();
  }

  TablaTraducciones& global = ObtenTraductor();
  const char* texto = partes[0].c_str();
  std::string traducido;
  switch (tipo) {
    case TRD_ENTORNO: {
      // Environment texts come from the program's table alone, so giving another one is reported
      // and then ignored.
      if (p_trd != nullptr) ASERCION_TEXTO(false, "p_trd == NULL");
      // Before the run's language is loaded, what the program keeps of it.
      const char* previo =
          global.IdiomaActual() == -1 && !global.TextosPropios() ? TextoAntesDelIdioma(IdiomaPrevio(), texto) : nullptr;
      traducido = previo != nullptr ? previo : global.Busca(texto, TRD_ENTORNO);
      break;
    }
    case TRD_DATOS:
      if (p_trd != nullptr) {
        // The given table goes first and the program's is the fallback. Nothing is captured on
        // this road.
        const char* propio = p_trd->BuscaEncontrado(texto, TRD_DATOS);
        traducido = propio != nullptr ? propio : global.Busca(texto, TRD_DATOS);
      } else {
        // Asked with BuscaEncontrado because Busca answers with the source when there is no
        // translation, which could not be told from a real one.
        if (global.CapturaActiva() && global.BuscaEncontrado(texto, TRD_DATOS) == nullptr) {
          global.AniadeTextoNuevo(texto);
        }
        traducido = global.Busca(texto, TRD_DATOS);
      }
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      // The text stays untranslated, but its arguments are still filled in below.
      traducido = partes[0];
      break;
  }
  if (partes.size() == 1) {
    resultado = std::move(traducido);
    return resultado.c_str();
  }

  // An empty translation would leave the arguments with no words around them, so the source takes
  // its place. Without arguments the empty translation is returned as it is.
  if (traducido.empty()) traducido = partes[0];
  std::string relleno;
  std::size_t argumento = 1;
  // The arguments go to relleno, which is not read again, so a {} inside an argument is left
  // alone. Marks with no argument left stay in the text.
  for (std::size_t i = 0; i < traducido.size();) {
    if (argumento < partes.size() && traducido.compare(i, 2, "{}") == 0) {
      relleno += partes[argumento++];
      i += 2;
    } else {
      relleno += traducido[i++];
    }
  }
  // Arguments with no mark go to the end after a space: "Valor|7" gives "Valor 7".
  for (; argumento < partes.size(); ++argumento) {
    relleno += ' ';
    relleno += partes[argumento];
  }
  platform::TruncateUtf8(relleno, kMaxResultado);
  resultado = std::move(relleno);
  return resultado.c_str();
}

// Has a buffer of its own, so the result outlives a later TraduceDato or TraduceCadena on the same
// thread, but not another Traduce.
const char* Traduce(const char* clave) {
  thread_local std::string resultado;
  resultado = TraduceCadena(clave, TRD_ENTORNO, nullptr);
  return resultado.c_str();
}

const char* TraduceDato(const char* clave) {
  thread_local std::string resultado;
  resultado = TraduceCadena(clave, TRD_DATOS, nullptr);
  return resultado.c_str();
}

// For texts used as printf formats. The translation comes from a file, so it is taken only if
// MismosEspecificadores accepts it against the key; otherwise the key itself is the format.
const char* TraduceFormato(const char* clave) {
  thread_local std::string resultado;
  if (clave == nullptr) {
    resultado.clear();
    return resultado.c_str();
  }
  const char* traducido = Traduce(clave);
  resultado = MismosEspecificadores(traducido, clave) ? traducido : clave;
  return resultado.c_str();
}

// Asks the given table first and the program's if that one has no text. A negative number is
// reported, yet still ends in a "<<<<" text, as TextoPorIndice checks the range.
const char* TraducePorIndice(int32_t numero, int tipo, TablaTraducciones* p_trd) {
  thread_local std::string resultado;
  if (numero < 0) ASERCION_TEXTO(false, "indice >= 0");
  if (p_trd != nullptr) {
    const char* propio = p_trd->TextoPorIndice(numero, tipo);
    if (std::strncmp(propio, "<<<<", 4) != 0) {
      // Copied at once: TextoPorIndice has one buffer per thread for all tables, so another lookup
      // would overwrite it.
      resultado = propio;
      return resultado.c_str();
    }
  }
  resultado = ObtenTraductor().TextoPorIndice(numero, tipo);
  return resultado.c_str();
}

// Tells whether a saved text and the one shown now are the same text in two languages. If the
// source "Tensión" is shown as "Voltage" and "Tension" was saved under French, the way back from
// both leads to "Tensión".
bool MismoDatoEnAlgunIdioma(const std::string& guardado, const std::string& actual) {
  // Settles the usual case without reading the files of the other languages.
  if (guardado == actual) return true;
  TablaTraducciones& programa = ObtenTraductor();
  // The sources the current language shows as the device's text: the text
  // itself when it is untranslated.
  std::vector<std::string> fuentes = programa.FuentesDe(actual, TRD_DATOS);
  fuentes.push_back(actual);
  for (const std::string& fuente : fuentes) {
    // Covers a text saved as the source itself, with no translation applied.
    if (fuente == guardado) return true;
    // The first call that gets here reads the data files of the other languages; later ones use
    // them from memory.
    for (const auto& otro : programa.DatosOtrosIdiomas()) {
      const std::vector<std::string> de_otro = otro->FuentesDe(guardado, TRD_DATOS);
      if (std::find(de_otro.begin(), de_otro.end(), fuente) != de_otro.end()) return true;
    }
  }
  return false;
}

bool InicTraductor(const char* path_idiomas, bool con_datos) {
  return ObtenTraductor().Inicializa(path_idiomas, con_datos);
}

bool CargaFicheroDatosIdioma() {
  return ObtenTraductor().CargaFicheroDatosIdioma();
}

// Releases the texts alone; the list of languages and the captured texts stay.
void LiberaTraductor() {
  ObtenTraductor().LiberaDiccionarios();
}

bool HayIdiomas() {
  return ObtenTraductor().HayIdiomas();
}

int IdiomaActual() {
  return ObtenTraductor().IdiomaActual();
}

int NumIdiomas() {
  return ObtenTraductor().NumIdiomas();
}

const char* NombreIdioma(int indice) {
  return ObtenTraductor().NombreIdioma(indice);
}

int IdIdioma(int indice) {
  return ObtenTraductor().IdIdioma(indice);
}

int BuscaIdiomaPorNombre(const char* nombre) {
  return ObtenTraductor().BuscaIdiomaPorNombre(nombre);
}

void ObtenDatosIdioma(int id, IDIOMA* idioma) {
  ObtenTraductor().ObtenDatosIdioma(id, idioma);
}

void ActivaCapturaTextos() {
  ObtenTraductor().ActivaCapturaSucesos();
}

void GuardaTextosNuevos() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  // The configured temporary folder, or the working one when there is no configuration. The file
  // names are joined to it directly.
  ObtenTraductor().GuardaTextosNuevos(cfg != nullptr ? cfg->GetPathTmp() : DirectorioTrabajo());
}

// Returns the new state. Texts already handed out do not change; the mark shows from the next
// lookup on.
bool ConmutaMarcaTraduccion() {
  const bool activa = !TablaTraducciones::MarcaTraduccion();
  TablaTraducciones::FijaMarcaTraduccion(activa);
  return activa;
}

// Writes the parts to the error output for checking by eye. Empty parts are skipped, so three are
// expected: "Texto {} y {}", "uno" and "dos".
void PruebaSeparaArgumentos() {
  std::vector<std::string> partes;
  SeparaClave("Texto {} y {}||uno|||dos|", partes);
  for (const std::string& parte : partes) std::cerr << parte << "\n\r";
}
