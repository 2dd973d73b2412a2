/*
 * Exports a device's settings, with the values of their PC copy, as an SQL script, a tab-separated
 * listing for a spreadsheet or a fixed-width text. Both exporters walk the element list of a
 * group, build the whole file in one string and write it in a single call at the end. The marks in
 * seleccionado decide which settings get a row; the spreadsheet and text exporter first narrows
 * those marks, and then the column mask, to what has a PC value. FORMATO_LISTADO carries the
 * layout differences between its two forms. Settings that hold logic are written through
 * DESCRIPCION as indented blocks below their row instead of value columns.
 */
#include "files/listados_ajustes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/lista_elementos.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/terminos_logica.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "profiles/perfil_procome.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

constexpr const char* kFinLinea = "\r\n";
constexpr const char* kTablaSQL = "settings";
constexpr const char* kNoAplica = "'n/a'";
// The SQL table has at least these value columns for the tables.
constexpr int32_t kColumnasTablasSQL = 6;
// The table masks hold the settings without tables and 31 tables.
constexpr int32_t kMaxTablasMascara = 31;
// A broken parent chain or a cycle of groups must not recurse for ever.
constexpr int kMaxNiveles = 256;

// The listings' layout: what separates cells, what indents a level and what
// marks a cut text.
struct FORMATO_LISTADO {
  const char* separador;
  const char* sangria;
  const char* corte;
  // Widths count characters of the file's encoding; 0 means that Celda neither pads nor cuts.
  int32_t ancho_texto;
  int32_t ancho_tabla;
  bool enumerados_texto;
};

SESION_INT* SesionDe(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// The elements of a group's list, the group itself first.
std::vector<ELEM_AGR> Elementos(const GRUPO_AJUSTES* p_grp) {
  std::vector<ELEM_AGR> v;
  if (p_grp == nullptr || p_grp->lista.p_elems == nullptr) return v;
  // Copies the entries but not the nodes they point to, so a change made through e.p reaches the
  // real setting. A negative count is taken as 0, since it would give an end before the beginning.
  v.assign(p_grp->lista.p_elems, p_grp->lista.p_elems + std::max<int32_t>(p_grp->lista.num_elems, 0));
  return v;
}

bool EsTipoReal(int32_t tipo_aj) {
  switch (tipo_aj) {
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES: return true;
    default: return false;
  }
}

bool EsLogica(int32_t tipo_aj) {
  // Relies on the order of the type constants: whatever is declared between DEDS and DEDS8KVE
  // counts as logic, so a new constant placed there is treated as logic too.
  return tipo_aj >= DEDS && tipo_aj <= DEDS8KVE;
}

// The types whose values have no text form (bit lists, masks and the output
// tables of the logic): asking one would only report it.
bool TieneTextoValor(int32_t tipo_aj) {
  return tipo_aj != DBITS && tipo_aj != DMASCS && tipo_aj != DSDS && tipo_aj != DLEDS;
}

// A translation of its own: the translator's answer lives only until its
// next call.
std::string Tr(const char* clave) {
  return Traduce(clave);
}

bool TieneValorPC(const NODO_AJUSTE* a, int32_t tabla) {
  // Bit t of bits_valor_PC tells that table t has a value: 5 means tables 0 and 2. The range is
  // checked first because a shift by 32 or more is undefined.
  return tabla >= 0 && tabla < 32 && ((a->bits_valor_PC >> tabla) & 1u) != 0;
}

// The tables a mask can name for the device.
int32_t TablasMascara(const LOGICAL_DEVICE* p_LD) {
  return std::clamp<int32_t>(p_LD->n_tablas, 0, kMaxTablasMascara);
}

// The PC value of one table as the listings write it; false when the PC copy
// holds none.
bool TextoValorPC(NODO_AJUSTE* a, int32_t tabla, bool enumerados_texto, bool sin_ceros, std::string* texto) {
  texto->clear();
  if (!TieneValorPC(a, tabla) || !TieneTextoValor(a->tipo_aj)) return false;
  if (!DameTextoValorAjuste(*texto, a, enumerados_texto, LOCAL, tabla)) return false;
  // Zeros are removed from real types alone, so that an integer such as 100 or an option text
  // ending in 0 stays whole.
  if (sin_ceros && EsTipoReal(a->tipo_aj)) QuitaCerosDecimales(*texto);
  return true;
}

std::string Repite(const char* unidad, int32_t veces) {
  std::string s;
  // A negative count gives an empty text; FilaAjuste needs this, as it passes the level minus one.
  // The upper bound keeps a wrong level from producing an enormous indentation.
  for (int32_t i = 0; i < std::clamp(veces, 0, kMaxNiveles); ++i) s += unidad;
  return s;
}

// The path of a setting from the device's top group: its groups' texts and
// its own, joined by backslashes.
std::string RutaAjuste(const NODO_AJUSTE* a) {
  const std::string grupos = DameRutaAgrupacionAjustes(a->p_grp_aju, false);
  return grupos.empty() ? Campo(a->texto) : grupos + "\\" + Campo(a->texto);
}

// The element list a listing walks. A group below the top one whose list is
// not built (a panel's group) gets one for the walk only; the top group's is
// walked as it is, told when it was never built.
class ListaDelRecorrido {
 public:
  // Must be built before Elementos is called on the same group, because for a group below the top
  // one this may be what fills the list.
  ListaDelRecorrido(GRUPO_AJUSTES* p_grp, bool avisa) {
    const bool raiz = p_grp->p_LD != nullptr && p_grp == p_grp->p_LD->p_grp_ajs;
    if (raiz) {
      if (avisa && !p_grp->grupo_inicializado) MensajeBox("%s", "!No Inicializado!!");
    } else if (!p_grp->grupo_inicializado) {
      IniciaListaAgrAju(p_grp);
      propia_ = p_grp;
    }
  }
  // propia_ is set only when the constructor built the list, so a list that was already there
  // outlives the walk. Otherwise null is passed.
  ~ListaDelRecorrido() { LiberaListaAgrAju(propia_); }
  // Two copies would release the same list twice.
  ListaDelRecorrido(const ListaDelRecorrido&) = delete;
  ListaDelRecorrido& operator=(const ListaDelRecorrido&) = delete;

 private:
  GRUPO_AJUSTES* propia_ = nullptr;
};

// ---- SQL -------------------------------------------------------------------

// A text between single quotes, each quote inside doubled, so that the
// database holds the text exactly.
std::string LiteralSQL(const std::string& texto) {
  std::string s = "'";
  for (char c : texto) {
    if (c == '\'') s += '\'';
    s += c;
  }
  return s + "'";
}

// Keeps two cases apart: the unquoted NULL is a table that could have a value but gives no text,
// while the 'n/a' text of kNoAplica marks a column that does not concern the setting.
std::string ValorSQL(NODO_AJUSTE* a, int32_t tabla) {
  std::string texto;
  if (!TextoValorPC(a, tabla, true, true, &texto)) return "NULL";
  return LiteralSQL(texto);
}

// The columns must stay in the order in which FilaSQL writes its values, since the INSERT names
// none. The key admits one row per model, address and acronym, so inserting a setting a second
// time is rejected by the database.
std::string DefinicionTablaSQL(int32_t columnas_tablas) {
  std::string s = Formato("CREATE TABLE IF NOT EXISTS \"%s\" (", kTablaSQL) + kFinLinea;
  for (const char* columna : {"Model VARCHAR(40) NOT NULL,", "Dir INT NOT NULL,", "Id VARCHAR(100) NOT NULL,",
                              "Cnj INT NOT NULL,", "Grs INT NOT NULL,", "Unt INT NOT NULL,", "Ord INT NOT NULL,",
                              "Txt VARCHAR(300) NOT NULL,", "SGrp0 VARCHAR(100),"}) {
    s += std::string("\t") + columna + kFinLinea;
  }
  for (int32_t i = 1; i <= columnas_tablas; ++i) s += Formato("\tSGrp%d VARCHAR(100),", i) + kFinLinea;
  s += std::string("\tPRIMARY KEY (Model, Dir, Id)") + kFinLinea;
  s += std::string(");") + kFinLinea;
  return s;
}

std::string FilaSQL(NODO_AJUSTE* a, const std::string& modelo, int32_t dir, int32_t columnas_tablas) {
  LOGICAL_DEVICE* p_LD = a->p_LD;
  const std::string acro = Campo(a->acro_aju);
  DESC_AJUSTE_P30 d{};
  if (!GetDeviceTipoDatoAjuste(&d, a->acro_aju, p_LD->clave_LD, SesionDe(p_LD))) {
    // The descriptor is cleared again because a failed conversion may have filled part of it. The
    // row is still written, with 0 in the four fields taken from it.
    d = DESC_AJUSTE_P30{};
    TrazaPrintf("SQL.Imposible convertir \"%s\"\n", acro.c_str());
  }
  std::string fila = Formato("INSERT INTO \"%s\" VALUES(", kTablaSQL);
  fila += LiteralSQL(modelo) + Formato(",%d,", dir) + LiteralSQL(acro);
  fila += Formato(",%u,%u,%u,%u,", d.conjunto, d.grupo, d.unidad, d.orden);
  fila += LiteralSQL(RutaAjuste(a));
  const int32_t n_tablas = std::clamp<int32_t>(p_LD->n_tablas, 0, 32);
  // Both branches must give SGrp0 plus columnas_tablas values, or the row would not fit the table.
  // With 4 tables and 6 columns, a setting with tables gets 'n/a' in SGrp0, its values in SGrp1 to
  // SGrp4 and 'n/a' in the last two.
  if (a->tiene_tablas) {
    fila += std::string(",") + kNoAplica;
    for (int32_t i = 0; i < columnas_tablas; ++i) {
      fila += ',';
      fila += i < n_tablas ? ValorSQL(a, i) : std::string(kNoAplica);
    }
  } else {
    // A setting without tables keeps its one value as table 0 and has it written in SGrp0; the
    // numbered columns do not apply to it.
    fila += ',';
    fila += ValorSQL(a, 0);
    for (int32_t i = 0; i < columnas_tablas; ++i) fila += std::string(",") + kNoAplica;
  }
  return fila + ");" + kFinLinea;
}

// ---- spreadsheet and text --------------------------------------------------

// A cell in the file's encoding, padded to its width or cut with the mark;
// width 0 keeps it as it is.
std::string Celda(const std::string& utf8, int32_t ancho, const char* corte) {
  // Converted before the width is applied: in CP1252 an "ó" is one byte, in UTF-8 two, and columns
  // with accents would come out of line.
  const std::string texto = platform::Utf8ToCp1252(utf8);
  if (ancho <= 0) return texto;
  return AjustaTextoAncho(texto.c_str(), ancho, corte);
}

// Keeps the mark of the settings that have a PC value in an exported table
// and returns how many kept it.
int32_t FiltraSeleccion(LOGICAL_DEVICE* p_LD, uint32_t mascara) {
  // Works on the device's top list, whichever group is being exported, and the marks it removes
  // stay removed after the call. Bit 0 of the mask stands for settings without tables and bit t +
  // 1 for table t: a mask of 5 keeps settings without tables that have a value and settings with a
  // value in table 1.
  const int32_t n = TablasMascara(p_LD);
  int32_t quedan = 0;
  for (const ELEM_AGR& e : Elementos(p_LD->p_grp_ajs)) {
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    if (!a->seleccionado) continue;
    bool queda = false;
    if (!a->tiene_tablas) {
      queda = (mascara & 1u) != 0 && TieneValorPC(a, 0);
    } else {
      for (int32_t t = 0; t < n && !queda; ++t) queda = ((mascara >> (t + 1)) & 1u) != 0 && TieneValorPC(a, t);
    }
    a->seleccionado = queda;
    if (queda) ++quedan;
  }
  return quedan;
}

// The columns the marked settings use: bit 0 for a setting without tables,
// bit t + 1 for table t where one has a PC value.
uint32_t MascaraUsada(LOGICAL_DEVICE* p_LD, uint32_t mascara) {
  // Has to run after FiltraSeleccion: for a setting without tables it sets bit 0 from the mark
  // alone, trusting that its value and the requested mask were already checked there.
  const int32_t n = TablasMascara(p_LD);
  uint32_t usada = 0;
  for (const ELEM_AGR& e : Elementos(p_LD->p_grp_ajs)) {
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    const auto* a = static_cast<const NODO_AJUSTE*>(e.p);
    if (!a->seleccionado) continue;
    if (!a->tiene_tablas) {
      usada |= 1u;
      continue;
    }
    for (int32_t t = 0; t < n; ++t) {
      if (((mascara >> (t + 1)) & 1u) != 0 && TieneValorPC(a, t)) usada |= 1u << (t + 1);
    }
  }
  return usada;
}

std::vector<int32_t> ColumnasDeMascara(uint32_t mascara, int32_t n_tablas) {
  std::vector<int32_t> columnas;
  // n_tablas comes from TablasMascara and is at most 31, so the shift stays within the 32 bits. A
  // mask of 5 with two or more tables gives columns 0 and 2.
  for (int32_t i = 0; i <= n_tablas; ++i) {
    if (((mascara >> i) & 1u) != 0) columnas.push_back(i);
  }
  return columnas;
}

std::string FechaLocal() {
  const std::time_t ahora = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills the local structure instead of the buffer localtime shares between its
  // callers.
  localtime_r(&ahora, &tm);
  char texto[32] = {};
  std::strftime(texto, sizeof texto, "%d/%m/%y %H:%M:%S", &tm);
  return texto;
}

std::string FilaAjuste(NODO_AJUSTE* a, int tipo, const FORMATO_LISTADO& f, const std::vector<int32_t>& columnas) {
  // The level is reduced by one because the "|--" mark takes the place of the last indentation: a
  // setting of level 1 has the mark alone.
  std::string fila = Celda(Repite(f.sangria, a->nivel - 1) + "|--" + Campo(a->texto), f.ancho_texto, f.corte);
  fila += f.separador;
  // A true answer means the row is finished: in the spreadsheet the description has been appended
  // to fila with its own line ends. A false one lets the row go on with value columns, where types
  // without a text form show "******".
  if (EsLogica(a->tipo_aj) && DescribeLogicaAjuste(a, tipo, &fila)) {
    // The text listing has no form for a program: the row is the text alone.
    if (tipo == TIPO_TXT) fila += kFinLinea;
    return fila;
  }
  for (int32_t c : columnas) {
    std::string valor = "xxxxxx";
    // Column 0 belongs to settings without tables and the others to settings with them, so the
    // test holds when the column suits the setting. If it does not, "xxxxxx" stays; if it does but
    // there is no text for the PC value, "******" is written. Column 3 reads table 2.
    if ((c == 0) != a->tiene_tablas) {
      const int32_t tabla = c == 0 ? 0 : c - 1;
      if (!TextoValorPC(a, tabla, f.enumerados_texto, tipo == TIPO_TXT, &valor)) valor = "******";
    }
    fila += Celda(valor, f.ancho_tabla, f.corte) + f.separador;
  }
  // These two cells match in number the two extra headings that ExportaAjustesXLS writes for
  // TIPO_XLS; adding or removing one here must be done there too.
  if (tipo == TIPO_XLS) {
    fila += Celda(TextoInfoAdicionalAjuste(a), f.ancho_tabla, f.corte) + f.separador;
    fila += Celda(TextoInfoAjuste(a, 0), f.ancho_tabla, f.corte) + f.separador;
  }
  return fila + kFinLinea;
}

// ---- logic descriptions ----------------------------------------------------

constexpr const char* kSangriaLogica = "|  ";
constexpr char kTab = '\t';

struct DESCRIPCION {
  std::string* salida;
  int32_t nivel;
  // The output already holds CP1252 bytes, so a line is converted on its own before being
  // appended; converting the whole output again would spoil its accents.
  void Linea(const std::string& utf8) const { *salida += platform::Utf8ToCp1252(utf8) + kFinLinea; }
  void Cabecera(const std::string& etiqueta) const { Linea(Repite(kSangriaLogica, nivel) + "|--" + etiqueta); }
  void Bloque(const char* nombre) const { Linea(Repite(kSangriaLogica, nivel + 1) + "|--" + Tr(nombre)); }
  void Termino(bool negado, int32_t numero, const std::string& texto) const {
    // The tabs put the negation and the term in cells of their own: a negated term 7 with text
    // "Disparo" gives NOT in one cell and 07-Disparo in the next.
    Linea(Repite(kSangriaLogica, nivel + 2) + kTab + (negado ? "NOT" : "") + kTab +
          Formato("%02d-%s", numero, texto.c_str()));
  }
  // A term slot of a program, with its text from the selectable signals.
  void Termino(uint32_t termino, const OPCION_ENUM* ops, int32_t num_ops) const {
    // A slot packs the number of a signal and its negation; they are taken apart here, and a null
    // option list goes with a count of 0.
    const int32_t numero = ValorTermino(termino);
    std::string texto;
    DameTextoOpcion(texto, ops, ops != nullptr ? num_ops : 0, numero);
    Termino(TerminoNegado(termino), numero, texto);
  }
  void Terminos(const char* nombre, const uint32_t* terminos, int32_t n, int32_t en_uso, const OPCION_ENUM* ops,
                int32_t num_ops) const {
    // The count of used terms only decides whether the block appears. The loop still visits the n
    // slots, because a slot of value 0 is empty and may stand between used ones.
    if (en_uso <= 0) return;
    Bloque(nombre);
    for (int32_t k = 0; k < n; ++k) {
      if (ValorTermino(terminos[k]) != 0) Termino(terminos[k], ops, num_ops);
    }
  }
  // A closing line begins two characters to the left: its dashes take the
  // place of the last indentation's blanks.
  void Cierre(const std::string& texto) const {
    std::string s = Repite(kSangriaLogica, nivel + 1);
    // For level 1 the six characters "|  |  " are cut to "|  |" and the dashes follow. The level
    // must not be negative: there would be no indentation to cut, and the unsigned size would wrap
    // round.
    s.resize(s.size() - 2);
    Linea(s + texto);
  }
  void SalidaBloques(int32_t or_and) const {
    // Tells how the results of the OR and AND blocks are combined; a value other than VAL_OR reads
    // as AND.
    Cierre(Formato("------%s%c%s", Tr("Salida Bloques").c_str(), kTab, or_and != VAL_OR ? "AND" : "OR"));
  }
};

// The elements of a logic record, within the room of its number tables.
int32_t Elementos64(int32_t n) {
  return std::clamp<int32_t>(n, 0, MAX_ELEMS_LOGICA);
}

std::string DecimasASegundos(int32_t decimas) {
  // Integer arithmetic, so nothing is rounded: 25 tenths give "2.5".
  return Formato("%d.%d", decimas / 10, std::abs(decimas % 10));
}

void DescribeEntradasFisicas(const DESCRIPCION& d, const NODO_AJUSTE* a, const ADIC_EDS* adic, int32_t num_ED_fis) {
  const bool goose = IgualCampo(a->acro_aju, "IAJSUCGOOSE");
  // num_ED_fis counts from 1, the numbering that ED_fis_PC uses below, hence the minus one for the
  // array. The caller passes numbers within 1 to num_EDs_fis.
  const ED_FIS& fis = adic->p_ED_FIS[num_ED_fis - 1];
  const int32_t tipo_equipo = a->p_LD != nullptr ? a->p_LD->tipo_equipo : 0;
  std::string etiqueta;
  // Card and input are stored from 0 and shown from 1: card 0, input 3 is labelled "Tarjeta 1 -
  // Entrada 4", with the two words translated. The card appears for TIPO_XUM alone, and not in a
  // GOOSE setting.
  if (tipo_equipo == TIPO_XUM) {
    etiqueta = goose ? Formato("%s %d ", "GOOSE", fis.entrada + 1)
                     : Formato("%s %d - %s %d", Tr("Tarjeta").c_str(), fis.tarjeta + 1, Tr("Entrada").c_str(),
                               fis.entrada + 1);
  } else {
    etiqueta = Formato("%s %d", goose ? "" : Tr("Entrada").c_str(), fis.entrada + 1);
  }
  d.Cabecera(etiqueta);
  d.Bloque(TEXTO_ENTORNO("Bloque OR"));
  // The link is kept on the logical side, each logical input naming its physical one, so the full
  // list is searched for every physical input described.
  for (int32_t i = 0; adic->p_elem_log != nullptr && i < adic->num_EDs_log_real; ++i) {
    const ELEM_LOG_ED& e = adic->p_elem_log[i];
    if (e.ED_fis_PC == num_ED_fis) d.Termino(e.neg_PC, e.num_ED_log, Campo(e.texto));
  }
}

void DescribeSalidasFisicas(const DESCRIPCION& d, const NODO_AJUSTE* a, const ADIC_SDSLEDS* adic, int32_t ind,
                            int32_t num_or, int32_t num_and) {
  const DATOS_SDS& s = adic->p_datos_sds_PC[ind];
  d.Cabecera(Formato("%s %d", Tr("Salida física").c_str(), adic->nums_Sds_fis[ind]));
  // One array holds the OR slots first and the AND slots behind them, which is why the second
  // block starts at TERMINOS_OR_SALIDA. num_or and num_and must be the counts for this same ind.
  d.Terminos(TEXTO_ENTORNO("Bloque OR"), s.entradas, TERMINOS_OR_SALIDA, num_or, adic->sds_elems_log, adic->num_sds_elems_log);
  d.Terminos(TEXTO_ENTORNO("Bloque AND"), s.entradas + TERMINOS_OR_SALIDA, TERMINOS_AND_SALIDA, num_and, adic->sds_elems_log,
             adic->num_sds_elems_log);
  d.SalidaBloques(s.or_and);
  const int32_t tipo_equipo = a->p_LD != nullptr ? a->p_LD->tipo_equipo : 0;
  const char* tiempo = tipo_equipo == TIPO_KVE                              ? TEXTO_ENTORNO("T. habilitación(s)")
                       : tipo_equipo == TIPO_XUM || tipo_equipo == TIPO_PUQ ? TEXTO_ENTORNO("Pulso(s)")
                                                                            : nullptr;
  // The heading of the time depends on the kind of device. For a kind without one the assertion is
  // raised and the output's description ends before its time line.
  if (tiempo == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  d.Cierre(Formato("----------%s:%c %s", Tr(tiempo).c_str(), kTab, DecimasASegundos(s.tiempo).c_str()));
}

void DescribeLedsLogicos(const DESCRIPCION& d, const NODO_AJUSTE* a, const ADIC_SDSLEDS* adic, int32_t ind,
                         int32_t num_or, int32_t num_and) {
  const DATOS_LEDS& l = adic->p_datos_leds_PC[ind];
  d.Cabecera(Formato("%s %d", Tr("Led").c_str(), adic->nums_Leds_fis[ind]));
  d.Terminos(TEXTO_ENTORNO("Bloque OR"), l.entradas, TERMINOS_OR_LED, num_or, adic->leds_elems_log, adic->num_leds_elems_log);
  d.Terminos(TEXTO_ENTORNO("Bloque AND"), l.entradas + TERMINOS_OR_LED, TERMINOS_AND_LED, num_and, adic->leds_elems_log,
             adic->num_leds_elems_log);
  d.SalidaBloques(l.or_and);
  // The yes and no words stay as they are: a row of their own would also
  // translate the devices' option texts that read so.
  d.Cierre(Formato("----------%s:%c %s", Tr("Memorizado").c_str(), kTab, (l.memorizado != 0 ? "Sí" : "No")));
  // The blinking time is written for TIPO_KVE devices alone; for the others the description of the
  // LED ends with its memorised line.
  if (a->p_LD != nullptr && a->p_LD->tipo_equipo == TIPO_KVE) {
    d.Cierre(Formato("--------------%s:%c %s", Tr("T. intermitencia(s)").c_str(), kTab,
                     DecimasASegundos(l.tiempo).c_str()));
  }
}

void DescribeEntradasLogicas(const DESCRIPCION& d, const ADIC_EDS8KVE* adic, int32_t ind, int32_t num_or,
                             int32_t num_and) {
  // Built like the outputs and LEDs, with the OR slots before the AND ones, but it has no time
  // line, so the combination of the blocks closes it.
  const DATOS_ED8KVE_FIS& e = adic->p_datos_eds8kve_PC[ind];
  d.Cabecera(Formato("%s %d", Tr("Entrada lógica").c_str(), adic->nums_Eds8Kve_fis[ind]));
  d.Terminos(TEXTO_ENTORNO("Bloque OR"), e.entradas, TERMINOS_OR_EDS8KVE, num_or, adic->eds8kve_elems_log, adic->num_elems_log);
  d.Terminos(TEXTO_ENTORNO("Bloque AND"), e.entradas + TERMINOS_OR_EDS8KVE, TERMINOS_AND_EDS8KVE, num_and, adic->eds8kve_elems_log,
             adic->num_elems_log);
  d.SalidaBloques(e.or_and);
}

}  // namespace

// Holds the last accepted answers of the text listing dialog while the program runs. It is
// returned by reference so that ExportaAjustesXLS can both offer them and replace them.
PARAMETROS_EXP_TXT& ParametrosExpTXT() {
  static PARAMETROS_EXP_TXT parametros;
  return parametros;
}

// Goes down through hijos, the direct children, and not through the flat list the exporters walk,
// so it also works for a group whose list is not built. The search stops at the first mark found.
bool HayAjusteMarcado(const GRUPO_AJUSTES* p_grp) {
  struct Busca {
    static bool En(const GRUPO_AJUSTES* g, int profundidad) {
      if (g == nullptr || profundidad > kMaxNiveles) return false;
      // A group with visitado set counts as marked without a look at its children. Beyond
      // kMaxNiveles the branch answers false, which ends a cycle of groups.
      if (g->visitado) return true;
      for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
        const ELEM_AGR& e = g->hijos[i];
        if (e.tipo == D_AJUSTE) {
          if (e.p != nullptr && static_cast<const NODO_AJUSTE*>(e.p)->seleccionado) return true;
        } else if (e.tipo == D_GRUPO_AJUSTES) {
          if (En(static_cast<const GRUPO_AJUSTES*>(e.p), profundidad + 1)) return true;
        } else {
          ASERCION_TEXTO(false, "FALSE");
        }
      }
      return false;
    }
  };
  return Busca::En(p_grp, 0);
}

bool DescribeLogicaAjuste(NODO_AJUSTE* p_ajuste, int tipo, std::string* salida) {
  // Comes before the null checks: for the text listing the answer is true with nothing written,
  // and the caller ends the row itself.
  if (tipo == TIPO_TXT) return true;
  if (p_ajuste == nullptr || salida == nullptr) return false;
  const DESCRIPCION d{salida, p_ajuste->nivel};
  switch (p_ajuste->tipo_aj) {
    // The line end closes the row the caller left open after the setting's text; the description
    // follows in lines of its own. Without logic data the row ends there, and the answer is still
    // true so that no value columns are added.
    case DEDS: {
      *salida += kFinLinea;
      const ADIC_EDS* adic = p_ajuste->inf_adic.p_adic_EDs;
      if (adic == nullptr || adic->p_ED_FIS == nullptr) return true;
      // Runs from 1 because physical inputs are numbered so in the logic records; those that no
      // logical input uses are left out.
      for (int32_t i = 1; i <= adic->num_EDs_fis; ++i) {
        if (CuentaFisicasDeLogica(adic, i) > 0) DescribeEntradasFisicas(d, p_ajuste, adic, i);
      }
      return true;
    }
    case DSDSLEDS: {
      *salida += kFinLinea;
      const ADIC_SDSLEDS* adic = p_ajuste->inf_adic.p_adic_SdsLeds;
      int32_t num_or = 0, num_and = 0;
      // Null data makes the condition false at the first pass, so nothing is read from it. The
      // counters are filled anew for each output, and one with no terms in either block is
      // skipped.
      for (int32_t i = 0; adic != nullptr && i < Elementos64(adic->num_Sds_fis); ++i) {
        CuentaTerminosSalida(adic, i, &num_or, &num_and);
        if (num_or > 0 || num_and > 0) DescribeSalidasFisicas(d, p_ajuste, adic, i, num_or, num_and);
      }
      for (int32_t i = 0; adic != nullptr && i < Elementos64(adic->num_Leds_fis); ++i) {
        CuentaTerminosLed(adic, i, &num_or, &num_and);
        if (num_or > 0 || num_and > 0) DescribeLedsLogicos(d, p_ajuste, adic, i, num_or, num_and);
      }
      return true;
    }
    case DEDS8KVE: {
      *salida += kFinLinea;
      const ADIC_EDS8KVE* adic = p_ajuste->inf_adic.p_adic_Eds8Kve;
      int32_t num_or = 0, num_and = 0;
      for (int32_t i = 0; adic != nullptr && i < Elementos64(adic->num_Eds8Kve_fis); ++i) {
        CuentaTerminosEds8Kve(adic, i, &num_or, &num_and);
        if (num_or > 0 || num_and > 0) DescribeEntradasLogicas(d, adic, i, num_or, num_and);
      }
      return true;
    }
    // Not described: the answer is false with nothing written, so a row begun by the caller is
    // still open and can go on.
    case DSDS:
    case DLEDS: return false;
    default: ASERCION_TEXTO(false, "FALSE"); return false;
  }
}

void ExportaAjustesSQL(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int /*tipo*/) {
  if (p_grp == nullptr || p_grp->p_LD == nullptr || p_hexport == nullptr) return;
  LOGICAL_DEVICE* p_LD = p_grp->p_LD;
  const std::string nombre = Campo(p_LD->nombre);
  int dir = -1;
  char leido[sizeof p_LD->nombre] = {};
  std::string modelo;
  // A name such as "12-ABC" gives address 12 and model ABC; the model stops at the first blank.
  // The 127 of the format must stay below the size of leido, which is that of the device's name.
  if (std::sscanf(nombre.c_str(), "%d-%127s", &dir, leido) == 2) {
    modelo = leido;
  } else {
    // Set again because sscanf may have stored a number before failing: "12" alone fills dir but
    // gives one conversion, not two. The whole name then serves as model.
    dir = -1;
    modelo = nombre;
    TrazaPrintf("SQL.Imposible convertir \"%s\"\n", nombre.c_str());
  }
  std::replace(modelo.begin(), modelo.end(), '#', '_');
  std::replace(modelo.begin(), modelo.end(), '*', '_');
  // More tables than the six columns get a column each, so that every row
  // fits the table it creates.
  const int32_t columnas_tablas = std::max<int32_t>(kColumnasTablasSQL, std::clamp<int32_t>(p_LD->n_tablas, 0, 32));

  std::string sql = DefinicionTablaSQL(columnas_tablas);
  ListaDelRecorrido lista(p_grp, true);
  const std::vector<ELEM_AGR> elementos = Elementos(p_grp);
  const auto total = static_cast<int32_t>(elementos.size());
  for (int32_t i = 0; i < total; ++i) {
    const ELEM_AGR& e = elementos[i];
    NODO_AJUSTE* a = e.tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(e.p) : nullptr;
    // Progress is shown at every twentieth element, beginning with the first. The count includes
    // groups and unmarked settings, so it tells the position in the list and not the rows written.
    if (i % 20 == 0) {
      std::string ruta = a != nullptr ? RutaAjuste(a)
                                      : DameRutaAgrupacionAjustes(static_cast<const GRUPO_AJUSTES*>(e.p), false);
      platform::TruncateUtf8(ruta, 50);
      TextoEstado(-1, -1, Formato("%d/%d, %s", i, total, ruta.c_str()).c_str());
    }
    // The marks are used as they come, without FiltraSeleccion, so a marked setting with no PC
    // value still gets its row, with NULL where the value would be.
    if (a == nullptr || !a->seleccionado || EsAjusteDialogable(a->tipo_aj)) continue;
    // SQLite's text is UTF-8: the script is written in it, so that every
    // client reads the accents back as they are.
    sql += FilaSQL(a, modelo, dir, columnas_tablas);
  }
  BorraTextoEstado();
  int error = 0;
  if (!EscribeListado(p_hexport->path_export, p_hexport->sobreescribir == 1, sql, &error)) {
    MensajeFalloEscritura(p_hexport->path_export, error, TEXTO_ENTORNO("No se puede exportar a SQL"), __FILE__,
                          __LINE__);
  }
}

void ExportaAjustesXLS(GRUPO_AJUSTES* p_grp, HEXPORT* p_hexport, int tipo) {
  if (p_grp == nullptr || p_grp->p_LD == nullptr || p_hexport == nullptr) return;
  if (tipo != TIPO_XLS && tipo != TIPO_TXT) {
    ASERCION_TEXTO(false, "tipo_exp == TIPO_XLS || tipo_exp == TIPO_TXT");
    return;
  }
  LOGICAL_DEVICE* p_LD = p_grp->p_LD;
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  if (raiz == nullptr) return;
  if (!raiz->grupo_inicializado) MensajeBox("%s", "!No Inicializado!!");
  // The order matters: the marks are narrowed first, the mask is then reduced to what those marks
  // use, and the columns are taken from the reduced mask. Marks of the whole device count here,
  // even if p_grp is a smaller group.
  if (FiltraSeleccion(p_LD, p_hexport->tablas_exportar) == 0) {
    MensajeBox("%s", Traduce("Ningún ajuste cumple las condiciones de exportación"));
    return;
  }
  // Written back to the caller's structure, so columns without a value in the marked settings
  // disappear from the listing.
  p_hexport->tablas_exportar = MascaraUsada(p_LD, p_hexport->tablas_exportar);
  const std::vector<int32_t> columnas = ColumnasDeMascara(p_hexport->tablas_exportar, TablasMascara(p_LD));

  FORMATO_LISTADO f{};
  if (tipo == TIPO_TXT) {
    PARAMETROS_EXP_TXT& recordados = ParametrosExpTXT();
    platform::TextListingRequest peticion;
    peticion.owner = platform::MainWindow();
    peticion.text_width = recordados.ancho_texto;
    peticion.table_width = recordados.ancho_tabla;
    peticion.enums_as_text = recordados.enumerados_texto != 0;
    peticion.columns = static_cast<int>(columnas.size());
    p_hexport->ancho_texto = recordados.ancho_texto;
    p_hexport->ancho_tabla = recordados.ancho_tabla;
    p_hexport->enumerados_texto = recordados.enumerados_texto;
    platform::TextListingAnswer r;
    // On cancelling, no file is written and the remembered answers stay as they were, but the
    // marks and the mask have already been narrowed.
    if (platform::CurrentUiHost().AskTextListing(peticion, &r) != IDOK) return;
    // A cut mark needs a width longer than itself.
    recordados.ancho_texto = p_hexport->ancho_texto = std::max(r.text_width, 2);
    recordados.ancho_tabla = p_hexport->ancho_tabla = std::max(r.table_width, 2);
    recordados.enumerados_texto = p_hexport->enumerados_texto = r.enums_as_text ? 1 : 0;
    f = {" ", "|", "*", p_hexport->ancho_texto, p_hexport->ancho_tabla, p_hexport->enumerados_texto != 0};
  } else {
    // Cells are separated by tabs, so they need no width and are written whole; enumerations are
    // written as text without asking.
    p_hexport->ancho_texto = 0;
    p_hexport->ancho_tabla = 0;
    p_hexport->enumerados_texto = 1;
    f = {"\t", "|  ", "", 0, 0, true};
  }

  std::string listado = FechaLocal() + kFinLinea;
  std::string ruta;
  DamePathElemento(p_LD, &ruta);
  listado += platform::Utf8ToCp1252(ruta) + kFinLinea + kFinLinea;
  listado += Celda(Traduce("Texto"), f.ancho_texto, f.corte) + f.separador;
  for (int32_t c : columnas) {
    // The heading carries the column number, one more than the table's index: table 0 is under
    // "Tabla 1", and "Tabla 0" is the column of settings without tables.
    listado += Celda(Formato("%s %d", Tr("Tabla").c_str(), c), f.ancho_tabla, f.corte) + f.separador;
  }
  if (tipo == TIPO_XLS) {
    listado += Celda(Traduce("Unds."), f.ancho_tabla, f.corte) + f.separador;
    listado += Celda(Traduce("Información adicional"), f.ancho_tabla, f.corte) + f.separador;
  }
  listado += kFinLinea;

  // The top group's list was told of in the selection.
  ListaDelRecorrido lista(p_grp, false);
  for (const ELEM_AGR& e : Elementos(p_grp)) {
    if (e.tipo == D_GRUPO_AJUSTES) {
      const auto* g = static_cast<const GRUPO_AJUSTES*>(e.p);
      // A group with nothing marked below it gets no line, so the listing has no headings without
      // settings. A group's line is its text cell alone, without value columns.
      if (!HayAjusteMarcado(g)) continue;
      listado += Celda(Repite(f.sangria, g->nivel) + Campo(g->texto_agr), f.ancho_texto, f.corte) + kFinLinea;
    } else if (e.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(e.p);
      if (a->seleccionado) listado += FilaAjuste(a, tipo, f, columnas);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }

  int error = 0;
  // The text is already in CP1252, converted piece by piece as it was added, unlike the SQL
  // script, which is written in UTF-8.
  if (!EscribeListado(p_hexport->path_export, p_hexport->sobreescribir == 1, listado, &error)) {
    MensajeFalloEscritura(p_hexport->path_export, error, TEXTO_ENTORNO("No se puede exportar a Excel"), __FILE__,
                          __LINE__);
  }
}

void RegistraListadosAjustes() {
  // Starts from the outputs already registered and replaces two of them, so that the other entries
  // of the structure are kept when it is stored back.
  SALIDAS_AJUSTES salidas = SalidasAjustes();
  salidas.ExportaAjustesXLS = ExportaAjustesXLS;
  salidas.ExportaAjustesSQL = ExportaAjustesSQL;
  FijaSalidasAjustes(salidas);
}
