// Writing a device's settings into the settings section: the request list,
// one setting element per request, the plain value writers and the type
// words.

#include "files/ajustes_xml.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "files/fileset_xml.h"
#include "files/indice_xml.h"
#include "files/limites_xml.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"
#include "files/textos_valor_xml.h"
#include "model/logical_device.h"
#include "model/rec_env.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "model/valores_ajuste.h"

namespace {

// libxml2 takes its strings as UTF-8 in unsigned chars. The cast only changes the pointer type and
// converts nothing, so a text must already be UTF-8 when it gets here.
const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }

// Plain range test: it does not depend on the locale and takes a negative char as a non-digit.
bool EsDigito(char c) { return c >= '0' && c <= '9'; }


// Value slots of a setting's copies: one per table, or one without tables.
int32_t TablasAjuste(const NODO_AJUSTE* a) {
  // The result is between 1 and 32, so a table index is valid when it lies from 0 to the result
  // minus 1. A setting without tables, one without a device and a device that reports fewer than
  // one table all count as 1; a device with 40 tables counts as 32.
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  return a->p_LD->n_tablas < 32 ? a->p_LD->n_tablas : 32;
}

int32_t LeeEntero32(const uint8_t* p) {
  // The least significant byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513. Each byte is
  // widened to unsigned 32 bits before its shift, because a byte of 0x80 or more shifted by 24 as
  // an int would run into the sign bit.
  const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(u);
}

struct TipoXML {
  int32_t codigo;
  const char* palabra;
  EscritorValorXML escritor;
};

// PalabraTipoAjusteXML and EscritorValorAjusteXML both search this table, so a type without a row
// has neither a word nor a writer. XML_INT and XML_DATE are in that position, although
// kPalabrasLeidas accepts their words. The writers below pass their type word as a literal of
// their own, so a changed word must change there and in kPalabrasLeidas too.
constexpr TipoXML kTiposEscritos[] = {
    {XML_BOOL, "BOOL", CreaValorBoolXML},
    {XML_FLOAT, "FLOAT", CreaValorFloatXML},
    {XML_BIT, "BIT", CreaValorGenericoXML},
    {XML_OS8XASCII, "OS8XASCII", CreaValorOS8XAsciiXML},
    {XML_TIME24, "TIME24", CreaValorTime24XML},
    {XML_INPUTS, "INPUTS", CreaValorInputsXML},
    {XML_OUTPUTS, "OUTPUTS", CreaValorOutputsXML},
    {XML_LEDS, "LEDS", CreaValorLedsXML},
    {XML_OUTPUTSLEDS, "OUTPUTSLEDS", CreaValorOutputsLedsXML},
    {XML_INTUTS8KVE, "INTUTS8KVE", CreaValorIntuts8XML},
    {XML_UINT, "UINT", CreaValorUintXML},
    {XML_DIR_IP, "DIR_IP", CreaValorDirIPXML},
    {XML_DIR_MAC, "DIR_MAC", CreaValorDirMACXML},
    {XML_DIR_IP_ASCII, "DIR_IP_ASCII", CreaValorDirIPAsciiXML},
    {XML_DIR_IP_MASK, "DIR_IP_MASK", CreaValorDirIPMaskXML},
};

// The words read back, in the order they are compared.
constexpr struct {
  // Must be in upper case: CodigoTipoAjusteXML raises the text it is given before comparing, so an
  // entry with a lower-case letter would never match.
  const char* palabra;
  int32_t codigo;
} kPalabrasLeidas[] = {
    {"BIT", XML_BIT},
    {"INT", XML_INT},
    {"UINT", XML_UINT},
    {"DIR_IP", XML_DIR_IP},
    {"DIR_IP_ASCII", XML_DIR_IP_ASCII},
    {"DIR_IP_MASK", XML_DIR_IP_MASK},
    {"DIR_MAC", XML_DIR_MAC},
    {"FLOAT", XML_FLOAT},
    {"OS8XASCII", XML_OS8XASCII},
    {"DATE", XML_DATE},
    {"TIME24", XML_TIME24},
    {"INPUTS", XML_INPUTS},
    {"OUTPUTS", XML_OUTPUTS},
    {"OUTPUTSLEDS", XML_OUTPUTSLEDS},
    {"INTUTS8KVE", XML_INTUTS8KVE},
    {"LEDS", XML_LEDS},
    {"BOOL", XML_BOOL},
};

std::string Hex(const uint8_t* bytes, int n) { return BytesAHex(bytes, n, false, 0); }

// The element of a writer whose content is a text made from the value.
bool EscribeValorTexto(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr padre_valor,
                       int32_t tabla, const char* palabra, bool con_unidades, const std::string& contenido) {
  // The new element belongs to no tree until xmlAddChild hands it to padre_valor; from then on it
  // is freed together with that parent.
  xmlNodePtr v = NuevoValorXML(doc, acronimo, tabla, palabra, valor, con_unidades);
  PonTextoXML(v, contenido);
  xmlAddChild(padre_valor, v);
  return true;
}

}  // namespace

// Table index and acronym of a request name: "SG<d>\ACRO" and "SG<dd>\ACRO"
// name a table, anything else is the acronym itself (table -1).
const char* SeparaNombreAjusteXML(const char* nombre, int32_t* tabla) {
  *tabla = -1;
  // The result is either this literal or a pointer into nombre itself. Nothing is copied, so the
  // acronym is valid only as long as the caller's name is.
  if (nombre == nullptr) return "";
  // Each test stops at the name's end: a short name never matches.
  if (nombre[0] != 'S' || nombre[1] != 'G' || !EsDigito(nombre[2])) return nombre;
  // "SG3\ACRO" gives table 3 and skips four characters.
  if (nombre[3] == '\\') {
    *tabla = nombre[2] - '0';
    return nombre + 4;
  }
  // "SG12\ACRO" gives 1 * 10 + 2 = 12 and skips five characters. With a third digit, as in
  // "SG123\ACRO", neither form matches and the whole name comes back with table -1.
  if (EsDigito(nombre[3]) && nombre[4] == '\\') {
    *tabla = (nombre[2] - '0') * 10 + (nombre[3] - '0');
    return nombre + 5;
  }
  return nombre;
}

// ---- shared steps of the writers ----------------------------------------------------

xmlNodePtr NuevoElementoXML(CMeltrixXML* doc, const char* nombre) {
  // The element is created for the document but not linked into it: the caller must add it to a
  // parent or free it with xmlFreeNode.
  return xmlNewDocNode(doc->p_documento, nullptr, X(nombre), nullptr);
}

void PonTextoXML(xmlNodePtr nodo, const std::string& texto) {
  // The first call empties the node, so the text replaces what was there. The text then goes in
  // through xmlNodeAddContentLen, which takes it raw: xmlNodeSetContent would read an '&' in it as
  // the start of an entity reference.
  xmlNodeSetContent(nodo, nullptr);
  if (!texto.empty()) xmlNodeAddContentLen(nodo, X(texto.c_str()), static_cast<int>(texto.size()));
}

xmlNodePtr AnadeHijoTextoXML(CMeltrixXML* doc, xmlNodePtr padre, const char* nombre, const std::string& texto) {
  xmlNodePtr n = NuevoElementoXML(doc, nombre);
  PonTextoXML(n, texto);
  xmlAddChild(padre, n);
  return n;
}

// An attribute that already exists under this name gets the new value instead of a second copy.
void PonAtributoXML(xmlNodePtr nodo, const char* nombre, const std::string& valor) {
  xmlSetProp(nodo, X(nombre), X(valor.c_str()));
}

// Builds the "value" element that the writers fill, with its type word, its readable text and, if
// asked, its units. It comes back unlinked, so the writer must add it to the parent.
xmlNodePtr NuevoValorXML(CMeltrixXML* doc, const char* acronimo, int32_t tabla, const char* palabra,
                         const uint8_t* valor, bool con_unidades, std::string* texto_valor) {
  xmlNodePtr v = NuevoElementoXML(doc, "value");
  PonAtributoXML(v, "type", palabra);
  // A type whose text is not written leaves the buffer as it was: it starts
  // empty so that such a value shows an empty text.
  std::string texto;
  if (TextoValorAjusteXML(doc->p_LD, acronimo, tabla, valor, texto)) PonAtributoXML(v, "tvalue", texto);
  else texto.clear();
  // The caller gets the same text as the "tvalue" attribute, or an empty one when no attribute was
  // written. CreaValorDirIPAsciiXML uses it as the element's content.
  if (texto_valor != nullptr) *texto_valor = texto;
  if (con_unidades) {
    std::string unidades;
    // TextoUnidadesAjusteXML returns true on each of its paths, so the attribute is written even
    // when the units text is empty.
    if (doc->TextoUnidadesAjusteXML(acronimo, tabla, unidades)) PonAtributoXML(v, "tunits", unidades);
  }
  return v;
}

// Gives the hexadecimal text of a value whose length depends on the setting. The length comes from
// the setting found in the device, so valor must hold that many bytes; tipo_aj is only compared in
// the assertion, with texto as its message. An unknown acronym or a size of 0 or less gives an
// empty text.
std::string BloqueHexXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, int32_t tipo_aj,
                         const char* texto) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(doc->p_LD, acronimo, &tipo);
  ASERCION_TEXTO(tipo == D_AJUSTE, "stat == D_AJUSTE");
  ASERCION_TEXTO(p != nullptr, "p_result != NULL");
  if (p == nullptr || tipo != D_AJUSTE) return {};
  const auto* a = static_cast<const NODO_AJUSTE*>(p);
  ASERCION_TEXTO(a->tipo_aj == tipo_aj, texto);
  const int32_t tam = Dame_tam_dato_COM(a);
  return tam > 0 ? Hex(valor, tam) : std::string();
}

// ---- type words ---------------------------------------------------------------------

int32_t CodigoTipoAjusteXML(const char* palabra) {
  // A null word is handled as an empty one: it matches no entry and ends in the error state below.
  std::string mayusculas = palabra != nullptr ? palabra : "";
  // toupper is undefined for negative values other than EOF, and a char above 127 may be negative,
  // hence the step through unsigned char.
  for (char& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Whole words are compared, so "DIR_IP" does not catch "DIR_IP_MASK" and the order of the
  // entries does not affect the result.
  for (const auto& p : kPalabrasLeidas)
    if (mayusculas == p.palabra) return p.codigo;
  FijaEstadoXML(XML_PALABRA_TIPO, 0, palabra != nullptr ? palabra : "");
  return -1;
}

const char* PalabraTipoAjusteXML(int32_t tipo_xml) {
  for (const TipoXML& t : kTiposEscritos)
    if (t.codigo == tipo_xml) return t.palabra;
  return nullptr;
}

EscritorValorXML EscritorValorAjusteXML(int32_t tipo_xml) {
  // A null result means the type cannot be written: QuitaAjustesSinEscritorXML drops such settings
  // beforehand, and CreaNodoAjusteXML reports them as XML_SIN_ESCRITOR.
  for (const TipoXML& t : kTiposEscritos)
    if (t.codigo == tipo_xml) return t.escritor;
  return nullptr;
}

// Takes the settings that have no writer out of the device's request list and returns their
// acronyms. It works in two passes: the entries to keep are copied out first, then the list is
// reset and filled again from the copies in the same order.
std::vector<std::string> QuitaAjustesSinEscritorXML(LOGICAL_DEVICE* p_LD) {
  std::vector<std::string> fuera;
  if (p_LD == nullptr) return fuera;
  CRecEnv& rec = p_LD->rec_env;
  struct Entrada {
    std::string nombre;
    std::vector<uint8_t> valor;
  };
  std::vector<Entrada> quedan;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const char* nombre = rec.p_acros()[i] != nullptr ? rec.p_acros()[i] : "";
    int32_t tabla = -1;
    const char* acronimo = SeparaNombreAjusteXML(nombre, &tabla);
    int32_t tipo = -1;
    const void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
    // Only a name that is found as a setting and has no writer is dropped. An unknown name, or one
    // of another kind of element, stays in the list.
    if (p != nullptr && tipo == D_AJUSTE &&
        EscritorValorAjusteXML(TipoXMLDeAjuste(static_cast<const NODO_AJUSTE*>(p)->tipo_aj)) == nullptr) {
      // The table prefix is already off, so a setting requested for several tables is named once.
      if (std::find(fuera.begin(), fuera.end(), acronimo) == fuera.end()) fuera.emplace_back(acronimo);
      continue;
    }
    const auto tam = static_cast<std::size_t>(std::max<int32_t>(rec.tam_datos()[i], 0));
    // The full request name is kept, "SG<d>\" prefix included, so that the entry goes back for the
    // same table. An entry without data goes back as '*' bytes of its declared size; a negative
    // size counts as 0.
    Entrada e{nombre, std::vector<uint8_t>(tam, '*')};
    if (rec.p_datos()[i] != nullptr) std::memcpy(e.valor.data(), rec.p_datos()[i], tam);
    quedan.push_back(std::move(e));
  }
  // With nothing to drop, the request list is left untouched.
  if (fuera.empty()) return fuera;
  rec.Inicializa();
  for (const Entrada& e : quedan) {
    rec.AnadeElemento(e.nombre.c_str(), static_cast<int32_t>(e.valor.size()), e.valor.data());
  }
  return fuera;
}

// ---- one setting --------------------------------------------------------------------

bool CMeltrixXML::TextoUnidadesAjusteXML(const char* acronimo, int32_t tabla, std::string& texto) const {
  texto.clear();
  int32_t tipo = -1;
  void* p = BuscaElementoLD(p_LD, acronimo, &tipo);
  ASERCION_TEXTO(tipo == D_AJUSTE, "stat == D_AJUSTE");
  ASERCION_TEXTO(p != nullptr, "p_result != NULL");
  // An element that is not a setting still gives true, with the text empty.
  if (p == nullptr || tipo != D_AJUSTE) return true;
  auto* a = static_cast<NODO_AJUSTE*>(p);
  // A setting without tables keeps its value where table 0's would be.
  const int32_t t = tabla < 0 ? 0 : tabla;
  const bool en_tablas = t < TablasAjuste(a);
  ASERCION_TEXTO(en_tablas, "ind_tabla < tot_tablas");
  if (en_tablas) DameTextoUnidadesAjuste(texto, a, t, LOCAL);
  return true;
}

bool CreaNodoAjusteXML(CMeltrixXML* doc, const char* acronimo, int32_t tipo_xml, const uint8_t* valor,
                       xmlNodePtr ajuste, int32_t tabla, uint8_t con_limites) {
  // Fills the caller's "setting" element with name, id, limits and value. The element stays the
  // caller's: on false it may be partly filled, and EscribeAjustes then frees it whole.
  if (doc == nullptr || doc->p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (acronimo == nullptr || ajuste == nullptr || valor == nullptr) {
    ASERCION_TEXTO(false, "acronimo != NULL && valor != NULL");
    return false;
  }
  // Every text and limit below is read from the setting's copies for this
  // table: a table the setting does not have is refused before any of it
  // (-1 reads the first).
  int32_t tipo = -1;
  const void* p = BuscaElementoLD(doc->p_LD, acronimo, &tipo);
  // When the acronym is not found as a setting the count is taken as 1, so only tables -1 and 0 go
  // on.
  const int32_t tablas = p != nullptr && tipo == D_AJUSTE ? TablasAjuste(static_cast<const NODO_AJUSTE*>(p)) : 1;
  // With four tables, -1 to 3 pass and 4 is refused.
  if (tabla < -1 || tabla >= tablas) {
    ASERCION_TEXTO(false, "ind_tabla < tot_tablas");
    const std::string nombre = "SG" + std::to_string(tabla) + "\\" + acronimo;
    FijaEstadoXML(XML_NO_ES_AJUSTE, tabla, nombre.c_str());
    return false;
  }
  const EscritorValorXML escritor = EscritorValorAjusteXML(tipo_xml);

  std::string texto;
  if (doc->DameTextoAjusteLD(acronimo, texto)) AnadeHijoTextoXML(doc, ajuste, "name", texto);
  PonAtributoXML(ajuste, "id", acronimo);
  // Limits are written for a request without a table or for table 0 only, so a setting requested
  // for tables 0 to 3 carries them once.
  if (tabla < 1 && con_limites == 1) CreaLimitesAjusteXML(doc, acronimo, ajuste);
  xmlNodePtr padre_valor = ajuste;
  // A value of a table goes inside a "stable" element whose id is the index counted from 0.
  // Without a table the value hangs directly from the setting.
  if (tabla != -1) {
    padre_valor = NuevoElementoXML(doc, "stable");
    PonAtributoXML(padre_valor, "id", std::to_string(tabla));
    // Linked before the writer runs, so that freeing the setting after a failure also frees this
    // element.
    xmlAddChild(ajuste, padre_valor);
  }
  if (escritor == nullptr) {
    FijaEstadoXML(XML_SIN_ESCRITOR, tipo_xml, acronimo);
    // This list is shared beyond the call and gathers each acronym once, however many of its
    // tables are requested.
    std::vector<std::string>& fuera = AjustesSinEscritorXML();
    if (std::find(fuera.begin(), fuera.end(), acronimo) == fuera.end()) fuera.emplace_back(acronimo);
    return false;
  }
  return escritor(doc, acronimo, valor, ajuste, padre_valor, tabla);
}

// ---- the request list ---------------------------------------------------------------

bool CMeltrixXML::EscribeAjustes(int32_t n, char** nombres, uint8_t** valores, uint8_t* colocados,
                                 uint8_t con_limites) {
  // Writes each request as a setting element, places it in its section and saves the document once
  // at the end. An unknown or unwritable setting makes the result false but does not stop the
  // loop, while a value that XML cannot carry prevents the save.
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  // An empty list is a success and leaves the document as it is, without saving.
  if (n <= 0) return true;
  if (nombres == nullptr || valores == nullptr || colocados == nullptr) {
    ASERCION_TEXTO(false, "nombres != NULL && valores != NULL && colocados != NULL");
    return false;
  }
  EscribeModelo();
  modofuncionamiento = 0;
  Indice().sin_seccion_avisado = false;

  const int32_t paso = PasoProgresoXML(n);
  TextoEstado(-1, n, "");
  bool resultado = true;
  std::vector<std::string> sin_llevar;
  for (int32_t i = 0; i < n; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    // Cleared first, so that each path that leaves the loop body early reports the request as not
    // placed.
    colocados[i] = 0;
    const char* nombre = nombres[i] != nullptr ? nombres[i] : "";
    int32_t tabla;
    const char* acronimo = SeparaNombreAjusteXML(nombre, &tabla);

    // The element is not in the document yet, so each exit before PreparaSeccion has to free it.
    xmlNodePtr ajuste = NuevoElementoXML(this, "setting");
    int32_t tipo_xml = -1;
    if (!DameTipoAjusteLD(acronimo, &tipo_xml)) {
      FijaEstadoXML(XML_NO_ES_AJUSTE, 0, nombre);
      xmlFreeNode(ajuste);
      resultado = false;
      continue;
    }
    if (!CreaNodoAjusteXML(this, acronimo, tipo_xml, valores[i], ajuste, tabla, con_limites)) {
      xmlFreeNode(ajuste);
      resultado = false;
      continue;
    }
    // A text XML cannot carry (a device name with a control character)
    // would leave a file no parser reads: the value is named, and the
    // document is not saved at all.
    if (!ArbolEsTextoXML(ajuste)) {
      xmlFreeNode(ajuste);
      // The message counts tables from 1: table index 0 is shown as "tabla 1".
      const std::string quien =
          tabla >= 0 ? Formato(TraduceFormato("%s, tabla %d"), acronimo, tabla + 1) : std::string(acronimo);
      const std::string linea = Formato(TraduceFormato(kFueraXML), quien.c_str());
      if (std::find(sin_llevar.begin(), sin_llevar.end(), linea) == sin_llevar.end()) sin_llevar.push_back(linea);
      continue;
    }
    // A placement that fails is reported and leaves the element out; the
    // rest of the list is still written.
    if (PreparaSeccion(acronimo, ajuste, tabla)) colocados[i] = 1;
  }
  // Saved only whole: the user's file stays as it was, and the box names it
  // and each value the document could not carry (only those: nothing of
  // the list reached the file).
  if (!sin_llevar.empty()) {
    for (int32_t i = 0; i < n; ++i) colocados[i] = 0;
    AjustesSinEscritorXML() = sin_llevar;
    FijaEstadoXML(XML_VALOR_NO_ESCRITO, static_cast<int32_t>(sin_llevar.size()), path_documento.c_str());
    return false;
  }
  // A failed save leaves the colocados marks set: they tell which elements were placed in the
  // document, and the return value tells whether it was saved.
  if (!Guarda()) resultado = false;
  return resultado;
}

// ---- the plain value writers --------------------------------------------------------

bool CreaValorBoolXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                      int32_t tabla) {
  // The byte is promoted to an integer, so 1 is written as the digit "1" and not as a character.
  // This is the plain writer that asks for no units.
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "BOOL", false, std::to_string(valor[0]));
}

bool CreaValorGenericoXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                          xmlNodePtr padre, int32_t tabla) {
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "BIT", true, std::to_string(valor[0]));
}

bool CreaValorUintXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                      int32_t tabla) {
  // Reads four bytes from valor, lowest first: 10 27 00 00 is written as "10000".
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "UINT", true, std::to_string(LeeEntero32(valor)));
}

bool CreaValorFloatXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                       int32_t tabla) {
  char texto[512];
  // Six decimals are written, 0.5 as "0.500000". The largest float takes 39 digits before the
  // point, so the text fits the buffer with room to spare.
  std::snprintf(texto, sizeof texto, "%lf", static_cast<double>(LeeRealAjuste(valor)));
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "FLOAT", true, texto);
}

bool CreaValorDirIPXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                       int32_t tabla) {
  // valor must hold four bytes. The content is their hexadecimal form; the readable form, when
  // there is one, is in "tvalue".
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "DIR_IP", true, Hex(valor, 4));
}

bool CreaValorDirIPMaskXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                           xmlNodePtr padre, int32_t tabla) {
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "DIR_IP_MASK", true, Hex(valor, 4));
}

bool CreaValorDirMACXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                        int32_t tabla) {
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "DIR_MAC", true, Hex(valor, 6));
}

bool CreaValorDirIPAsciiXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                            xmlNodePtr padre, int32_t tabla) {
  std::string texto;
  // EscribeValorTexto does not serve here, because the content is the readable text itself, known
  // only once NuevoValorXML has built the element. Without such a text the content stays empty.
  xmlNodePtr v = NuevoValorXML(doc, acronimo, tabla, "DIR_IP_ASCII", valor, true, &texto);
  PonTextoXML(v, texto);
  xmlAddChild(padre, v);
  return true;
}

bool CreaValorTime24XML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                        int32_t tabla) {
  xmlNodePtr v = NuevoValorXML(doc, acronimo, tabla, "TIME24", valor, true);
  xmlNodePtr hora = NuevoElementoXML(doc, "time24");
  const char* partes[] = {"hour", "minute", "second"};
  for (int k = 0; k < 3; ++k) {
    char texto[8];
    // The three bytes are hour, minute and second in that order, each padded to two digits: 7
    // becomes "07".
    std::snprintf(texto, sizeof texto, "%02d", static_cast<int>(valor[k]));
    AnadeHijoTextoXML(doc, hora, partes[k], texto);
  }
  xmlAddChild(v, hora);
  xmlAddChild(padre, v);
  return true;
}

bool CreaValorOS8XAsciiXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                           xmlNodePtr padre, int32_t tabla) {
  // The number of bytes is not fixed here: BloqueHexXML takes it from the setting, and the content
  // is empty when the acronym is not a setting of the device.
  return EscribeValorTexto(doc, acronimo, valor, padre, tabla, "OS8XASCII", true,
                           BloqueHexXML(doc, acronimo, valor, DOS8XASCII, "p_aj->tipo_aj == DOS8XASCII"));
}
