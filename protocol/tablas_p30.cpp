/*
 * Reads the text parts of a device profile into the tables of TablasP30, line by line through a
 * cursor that each reader moves forward. Several parts take a second block from the configuration,
 * whose entries are placed after those of the profile. The readers share pos_error, which keeps
 * the place being read so that AnotaFalloParteP30 can report it when one gives false. Order
 * matters: the state items use the state types and the key map, so those come first, and
 * CompletarTblSucesosProcomedePerfil links settings and event conversions once both tables are
 * filled.
 */
#include "protocol/tablas_p30.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "comms/ErrorP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "profiles/servicios_protocolo.h"

namespace claves_p30 {

namespace {

// Changes only the letters a to z, whatever the locale, so keywords match in any mix of cases.
std::string Mayusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

// In the data type tables tamanio is the size in octets, with -1 for a type without a fixed one;
// in the other keyword tables it is a filler.
struct ClaveValor {
  const char* clave;
  int32_t valor;
  int32_t tamanio;
};

// Searched before the counted forms, which is what lets the plain UI16 be found before the UI16
// prefix of an array.
constexpr ClaveValor kTiposFijos1[] = {
    {"BOL", ID_BOL, 1},       {"UI8", ID_UI8, 1},
    {"UI16", ID_UI16, 2},     {"UI32", ID_UI32, 4},
    {"SI16", ID_SI16, 2},     {"R32IEEESTD754", ID_R32IEEESTD754, 4},
    {"CPIINOUT", ID_CPiInOut, -1}, {"CPISUC", ID_CPiSuc, -1},
    {"CP24HMS", ID_CP24HMS, 3}, {"CP56TIME2A", ID_CP56TIME2A, 7},
    {"HORA", ID_HORA, 16},    {"HORA24", ID_HORA24, 3},
};

// Searched last: a name added here that began with BS, BYTE, UI16 or OS8 would be taken by the
// counted forms and never reached.
constexpr ClaveValor kTiposFijos2[] = {
    {"BIT", ID_BIT, 1},
    {"INT", ID_INT, 4},
    {"INT16", ID_INT16, 2},
    {"UIT", ID_UIT, 4},
    {"FLOAT", ID_FLOAT, 4},
    {"LOGICA", ID_LOGICA, -1},
    {"EDIG", ID_EDIG, 34816},
    {"SDIG", ID_SDIG, 70656},
    {"LEDS", ID_LEDS, 35328},
    {"REGSUCESOS", ID_REGSUCESOS, 416},
    {"REGFALTAS", ID_REGFALTAS, 8252},
    {"REGSUCESOSPPR", ID_REGSUCESOSPPR, 114},
    {"REGFALTASPPR", ID_REGFALTASPPR, 4443},
    {"REGHISTORICOS", ID_REGHISTORICOS, 276},
    {"REGHISTORICOSPPR", ID_REGHISTORICOSPPR, 264},
    {"DIRIP", ID_DIRIP, 4},
    {"DIRMAC", ID_DIRMAC, 6},
};

// The arrays and texts: a prefix, the count between it and the suffix, and
// the bytes of one counted unit (the bit arrays count bits).
struct FormaContada {
  const char* prefijo;
  const char* sufijo;
  int32_t codigo;
  // The size is count * multiplo / divisor: BS16ARRAY gives 16 * 1 / 8 = 2 octets, and
  // UI1610ARRAY, with count 10, gives 10 * 2 / 1 = 20.
  int64_t multiplo;
  int64_t divisor;
};
constexpr FormaContada kFormasContadas[] = {
    {"BS", "ARRAY", ID_BSARRAY, 1, 8},
    {"BYTE", "ARRAY", ID_BYTEARRAY, 1, 1},
    {"UI16", "ARRAY", ID_UI16ARRAY, 2, 1},
    {"OS8", "ASCII", ID_OS8ASCII, 1, 1},
};

// Leaves the outputs alone when the keyword is missing, so the callers set their "not found"
// values beforehand.
bool Busca(const ClaveValor* tabla, std::size_t n, const std::string& clave, int32_t* codigo, int32_t* tamanio) {
  for (std::size_t i = 0; i < n; ++i) {
    if (clave == tabla[i].clave) {
      *codigo = tabla[i].valor;
      if (tamanio != nullptr) *tamanio = tabla[i].tamanio;
      return true;
    }
  }
  return false;
}

// Gives -1 for an unknown keyword; each caller decides whether that is an error.
int32_t BuscaValor(const ClaveValor* tabla, std::size_t n, std::string_view clave) {
  int32_t v = -1;
  Busca(tabla, n, Mayusculas(clave), &v, nullptr);
  return v;
}

}  // namespace

// Tries the first fixed table, then the counted forms, then the second fixed table. An unknown
// type gives -1 for both code and size and notes an error, but the readers here do not stop for
// it: the entry stays in its table with code -1.
int32_t DameTipoDato(std::string_view clave, int32_t* tamanio) {
  const std::string k = Mayusculas(clave);
  int32_t codigo = -1;
  int32_t tam = -1;
  bool hallado = Busca(kTiposFijos1, std::size(kTiposFijos1), k, &codigo, &tam);
  for (const FormaContada& f : kFormasContadas) {
    if (hallado) break;
    const std::string_view prefijo = f.prefijo;
    if (k.compare(0, prefijo.size(), prefijo) != 0 || k == "UI16") continue;
    std::size_t fin = k.find(f.sufijo, prefijo.size());
    // The suffix may be missing: the count then runs to the end of the keyword, so BS16 reads like
    // BS16ARRAY.
    if (fin == std::string::npos) fin = k.size();
    const int64_t n = miatoi(__FILE__, __LINE__, k.substr(prefijo.size(), fin - prefijo.size()).c_str());
    // Worked out in 64 bits so that a large count can be compared with the 32-bit limit before it
    // is narrowed.
    const int64_t bytes = n * f.multiplo / f.divisor;
    // A count that gives no size a table can hold is no type at all.
    if (n >= 0 && bytes <= std::numeric_limits<int32_t>::max()) {
      codigo = f.codigo;
      tam = static_cast<int32_t>(bytes);
    }
    // Set even when the count was refused: a matching prefix settles the matter, and the keyword
    // then ends as unknown.
    hallado = true;
  }
  if (!hallado) Busca(kTiposFijos2, std::size(kTiposFijos2), k, &codigo, &tam);
  if (codigo == -1) {
    tam = -1;
    // The error already noted is copied first, because its value and details are passed on to the
    // new one and would otherwise be overwritten.
    const ERROR_P30 e = *ObtenErrorP30();
    const std::string texto =
        std::string(NombreErrorP30(ERR_TIPODATODESCONOCIDO)) + ", dato=" + std::string(clave) + ", (Lin=" +
        std::to_string(__LINE__) + ")";
    AnotaErrorP30Texto(ERR_TIPODATODESCONOCIDO, texto.c_str(), __LINE__, e.valor, e.detalle[0], e.detalle[1],
                       e.detalle[2]);
  }
  if (tamanio != nullptr) *tamanio = tam;
  return codigo;
}

// An unknown keyword notes an error and gives 0, the same value as NULL, so the entry is kept as
// one without conversion.
int32_t DameTipoConversion(std::string_view clave) {
  static constexpr ClaveValor kConversiones[] = {
      {"NULL", 0, 0},           {"CONVERSIONENUMERADA", 1, 0}, {"OFFSETESCALADO", 2, 0},
      {"ORLOGICO", 3, 0},       {"BITMOVE", 4, 0},             {"CONVERSIONMAGNITUD", 5, 0},
      {"CONVERSIONSENIAL", 6, 0}, {"CONSTANTE", 7, 0},
  };
  const int32_t v = BuscaValor(kConversiones, std::size(kConversiones), clave);
  if (v >= 0) return v;
  const ERROR_P30 e = *ObtenErrorP30();
  AnotaErrorP30Texto(ERR_FUNCION_CONVERSION_NO_ENCONTRADA, std::string(clave).c_str(), __LINE__, e.valor,
                     e.detalle[0], e.detalle[1], e.detalle[2]);
  return 0;
}

// An unknown keyword raises the assertion and gives -1, without noting an error; RellenarAjuste
// then reads the item by its last branch.
int32_t DameTipoAjuste(std::string_view clave) {
  static constexpr ClaveValor kTipos[] = {
      {"TPAJNORMAL", TPAJNORMAL, 0},       {"TPAJLOGICA", TPAJLOGICA, 0},
      {"TPESNORMAL", TPESNORMAL, 0},       {"TPESTABLA", TPESTABLA, 0},
      {"TPORNORMAL", TPORNORMAL, 0},       {"TPORHORA", TPORHORA, 0},
      {"TPORTABLA", TPORTABLA, 0},         {"TPFICHEROCP30", TPFICHEROCP30, 0},
      {"TPFICHEROCP127", TPFICHEROCP127, 0}, {"TPFICHEROPRO", TPFICHEROPRO, 0},
      {"TPAJLOGICACONAVISO", TPAJLOGICACONAVISO, 0},
  };
  const int32_t v = BuscaValor(kTipos, std::size(kTipos), clave);
  ASERCION_TEXTO(v >= 0, "FALSE");
  return v;
}

// These numbers must match CAMPO_SUCESO_P30, by which the event readers choose the member to fill.
// An unknown keyword gives -1 with no error.
int32_t DameCampoSuceso(std::string_view clave) {
  static constexpr ClaveValor kCampos[] = {
      {"SUCHORA", 0, 0},         {"SUCREGISTRO", 1, 0},        {"SUCACTIVACIONES", 2, 0}, {"SUCMAGNITUD", 3, 0},
      {"SUCDESACTIVACIONES", 4, 0}, {"SUCINFCH", 5, 0},        {"SUCUNIDADES", 6, 0},
  };
  return BuscaValor(kCampos, std::size(kCampos), clave);
}

// Gives -1, with no error noted, for a keyword that is not in the table; the line is still stored.
int32_t DameCampoHistorico(std::string_view clave) {
  static constexpr ClaveValor kCampos[] = {{"HISHORA", 0, 0}, {"HISMAXMAGNITUD", 1, 0}, {"HISMINMAGNITUD", 2, 0}};
  return BuscaValor(kCampos, std::size(kCampos), clave);
}

int32_t DameCampoFalta(std::string_view clave) {
  static constexpr ClaveValor kCampos[] = {
      {"FALUNDISP", 0, 0}, {"FALUNIDADES", 1, 0},    {"FALHORAI", 2, 0},       {"FALHORAD", 3, 0}, {"FALHORAF", 4, 0},
      {"FALMAGNITUD", 5, 0}, {"FALMAGPREFALTA", 6, 0}, {"FALMAGPOSFALTA", 7, 0}, {"NOUSADA", 8, 0},
  };
  return BuscaValor(kCampos, std::size(kCampos), clave);
}

}  // namespace claves_p30

using namespace claves_p30;

namespace {

// Either character ends a line, so CR LF, LF and CR texts are all read alike.
bool FinDeLinea(char c) {
  return c == '\r' || c == '\n';
}

// The view has no terminator of its own, so it is copied before it goes to miatoi.
int32_t Numero(std::string_view texto) {
  return miatoi(__FILE__, __LINE__, std::string(texto).c_str());
}

// The field up to the next comma; the line moves past the comma. False when
// no comma is left.
bool Campo(std::string_view& linea, std::string_view& campo) {
  // The last field of a line has no comma after it and is read from what remains: on "5,12,0,340"
  // three calls leave "340". On failure the line is unchanged.
  const std::size_t coma = linea.find(',');
  if (coma == std::string_view::npos) return false;
  campo = linea.substr(0, coma);
  linea.remove_prefix(coma + 1);
  return true;
}

// Fails only for want of a comma; what the field holds is left to miatoi.
bool CampoNumero(std::string_view& linea, int32_t& n) {
  std::string_view campo;
  if (!Campo(linea, campo)) return false;
  n = Numero(campo);
  return true;
}

bool LineaNumero(CursorP30& c, int32_t& n) {
  std::string_view linea;
  if (!TomaLineaP30(c, linea)) return false;
  n = Numero(linea);
  return true;
}

// A count line. Every entry takes at least one character of what is left, so
// a count beyond that (or below 0) cannot be read and is refused before
// anything is built for it.
bool LineaCuenta(CursorP30& c, int32_t& n) {
  if (!LineaNumero(c, n)) return false;
  return n >= 0 && static_cast<std::size_t>(n) <= c.Resto().size();
}

// The count line of an added block: 0 without a block.
bool CuentaBloque(CursorP30& bloque, int32_t& n) {
  // The count is set before the test, so a missing block gives zero entries and success.
  n = 0;
  return bloque.Vacio() || LineaCuenta(bloque, n);
}

// -1 marks a level of the position that has not been reached.
void PosError(TablasP30& t, int32_t a, int32_t b, int32_t c) {
  t.pos_error[0] = a;
  t.pos_error[1] = b;
  t.pos_error[2] = c;
}

// Reads one set: its number, its group count, and for each group its number, unit count and one
// line for each setting type. i is the next free entry of the table and advances only when the set
// is new.
bool RellenarConjunto(CursorP30& c, int32_t& i, TablasP30& t) {
  int32_t s = 0;
  if (!LineaNumero(c, s)) return false;
  bool repetido = false;
  // Only the i entries already filled are compared; the ones after them are still blank.
  for (int32_t k = 0; k < i; ++k) repetido = repetido || t.conjuntos.v[static_cast<std::size_t>(k)].n_conjunto == s;
  // A repeated set is read past all the same.
  CONJUNTO_PROCOME saltado;
  CONJUNTO_PROCOME& cj = repetido ? saltado : t.conjuntos.v[static_cast<std::size_t>(i)];
  if (!repetido) {
    cj.n_conjunto = s;
    char estado[64];
    std::snprintf(estado, sizeof estado, "%s=%d", Traduce("Proc cto"), s);
    TextoEstado(-1, -1, estado);
    t.pos_error[0] = s;
  }
  int32_t g = 0;
  if (!LineaCuenta(c, g)) return false;
  cj.ngruposUnidad = g;
  cj.marca = 0;
  // The vector gets its full size here, which is why the count was checked against the text that
  // remains.
  cj.grupoUnidad.assign(static_cast<std::size_t>(g), GRUPO_PROCOME{});
  for (int32_t j = 0; j < g; ++j) {
    GRUPO_PROCOME& grupo = cj.grupoUnidad[static_cast<std::size_t>(j)];
    int32_t k_ajustes = 0;
    if (!LineaNumero(c, grupo.n_grupo)) return false;
    t.pos_error[1] = grupo.n_grupo;
    if (!LineaNumero(c, grupo.n_unidades) || !LineaCuenta(c, k_ajustes)) return false;
    grupo.numAjustes = k_ajustes;
    grupo.Ajuste.assign(static_cast<std::size_t>(k_ajustes), AJUSTE_PROCOME{});
    int64_t longitud = 0;
    for (int32_t k = 0; k < k_ajustes; ++k) {
      t.pos_error[2] = k;
      std::string_view clave;
      if (!TomaLineaP30(c, clave)) return false;
      AJUSTE_PROCOME& a = grupo.Ajuste[static_cast<std::size_t>(k)];
      a.IDTipoDato = DameTipoDato(clave, &a.tamanio);
      a.indice_grupo = j;
      // These members are octets, so the casts keep only the low 8 bits of larger numbers.
      a.n_conjunto = static_cast<uint8_t>(s);
      a.n_grupo = static_cast<uint8_t>(grupo.n_grupo);
      a.n_orden = static_cast<uint8_t>(k);
      // An event-enabling setting takes 41 bytes in its group.
      if (a.IDTipoDato == ID_CPiSuc && a.tamanio == -1) longitud += 42;
      // The size of an event-enabling setting is -1, so the 42 added just before leaves 42 - 1 =
      // 41.
      longitud += a.tamanio;
      // The sum is kept in 64 bits so that it can be refused before it is narrowed for long_g_u.
      if (longitud > std::numeric_limits<int32_t>::max()) return false;
    }
    grupo.long_g_u = static_cast<int32_t>(longitud);
  }
  // An index from group number to its place in the set. It is filled backwards so that the first
  // group of a repeated number stays: groups 3, 7, 3 give 0 for 3, 1 for 7 and -1 elsewhere.
  cj.primer_grupo.assign(256, -1);
  for (int32_t j = static_cast<int32_t>(cj.grupoUnidad.size()) - 1; j >= 0; --j) {
    const int32_t n = cj.grupoUnidad[static_cast<std::size_t>(j)].n_grupo;
    if (n >= 0 && n < 256) cj.primer_grupo[static_cast<std::size_t>(n)] = j;
  }
  // i stays where it is after a repeated set, so the next one takes the same entry, and the count
  // drops by one to match.
  if (repetido) {
    --t.conjuntos.num;
  } else {
    ++i;
  }
  return true;
}

// The size is only asserted; the result depends just on there being a line, so an unknown type is
// stored too.
bool LeeTipoEstado(CursorP30& c, TIPODATO_EST& e) {
  std::string_view clave;
  if (!TomaLineaP30(c, clave)) return false;
  e.IDTipoDato = DameTipoDato(clave, &e.tamanio_elem_est);
  ASERCION(e.tamanio_elem_est < 4096 && e.tamanio_elem_est >= -1);
  return true;
}

// A line of data type, field keyword and number of an event or fault form.
bool LeeCampoRegistro(CursorP30& c, int32_t (*campo_de)(std::string_view), int32_t n_formato, CAMPO_REGISTRO& r) {
  // The caller passes the keyword table of its kind of record. With the one for events,
  // "UI16,SUCMAGNITUD,12" gives size 2, field 3 and number 12.
  std::string_view linea;
  std::string_view tipo;
  std::string_view campo;
  if (!TomaLineaP30(c, linea) || !Campo(linea, tipo) || !Campo(linea, campo)) return false;
  r.IDTipoDato = DameTipoDato(tipo, &r.tamanio);
  r.campo = campo_de(campo);
  r.numero = Numero(linea);
  r.n_formato = n_formato;
  return true;
}

// Reads one event form: its number, its field count and the fields. They are added in reading
// order, which is the order in which the event readers later take the octets of a record.
bool RellenarPPRSucesos(CursorP30& c, TablasP30& t) {
  int32_t f = 0;
  int32_t n = 0;
  if (!LineaNumero(c, f)) return false;
  t.pos_error[1] = f;
  if (!LineaCuenta(c, n)) return false;
  for (int32_t m = 0; m < n; ++m) {
    t.pos_error[2] = m;
    CAMPO_REGISTRO r;
    if (!LeeCampoRegistro(c, DameCampoSuceso, f, r)) return false;
    t.campos_sucesos.v.push_back(r);
  }
  return true;
}

// The line is register, bit, valor2 and event: "120,33,0,45" says that bit 33 of register 120,
// which is deactivation bit 1, is event 45.
bool RellenarConversionSuceso(CursorP30& c, int32_t indice, TablasP30& t) {
  PosError(t, 1, indice, t.pos_error[2]);
  std::string_view linea;
  if (!TomaLineaP30(c, linea)) return false;
  CONVERSION_SUCESO s;
  if (!CampoNumero(linea, s.num_reg) || !CampoNumero(linea, s.bit) || !CampoNumero(linea, s.valor2)) return false;
  s.n_suceso = Numero(linea);
  t.conversion_sucesos.v.push_back(s);
  return true;
}

}  // namespace

// Gives the next line that is not empty; blank ones are skipped. The line is a view into the
// cursor's text, so that text must outlive it.
bool TomaLineaP30(CursorP30& c, std::string_view& linea) {
  std::size_t i = c.pos;
  while (i < c.texto.size() && FinDeLinea(c.texto[i])) ++i;
  std::size_t j = i;
  while (j < c.texto.size() && !FinDeLinea(c.texto[j])) ++j;
  // Nothing but line ends was left. The cursor has not moved, so a further call fails in the same
  // way.
  if (j == i) return false;
  linea = c.texto.substr(i, j - i);
  // The cursor stops at the line end and not after it; the next call skips it.
  c.pos = j;
  return true;
}

// Must be called before another reader runs, since each of those that use pos_error writes over
// it.
void AnotaFalloParteP30(const TablasP30& t, int valor, int linea) {
  AnotaErrorP30(ERR_PERFIL_FORMATO_ERRONEO, linea, valor, t.pos_error[0], t.pos_error[1], t.pos_error[2]);
}

// Reads the sets of the profile and then those of the block. The block's cursor is a copy, so the
// caller's own does not move.
bool LeerAjustesProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t) {
  PosError(t, -1, -1, -1);
  // A profile without this part is good only if the item table, as it stands now, has no settings
  // that would need it.
  if (texto.Vacio()) return t.Ajustesequipo.num == 0;
  int32_t np = 0;
  int32_t nc = 0;
  if (!LineaCuenta(texto, np) || !CuentaBloque(bloque, nc)) return false;
  t.conjuntos.num = np + nc;
  t.conjuntos.v.assign(static_cast<std::size_t>(np) + static_cast<std::size_t>(nc), CONJUNTO_PROCOME{});
  // One index runs through both loops, so a block set that repeats a number of the profile is
  // skipped and the profile's stays. With 3 profile sets and 1 repeated in the block, the table
  // ends with 3.
  int32_t i = 0;
  bool leido = true;
  for (int32_t k = 0; k < np && leido; ++k) leido = RellenarConjunto(texto, i, t);
  for (int32_t k = 0; k < nc && leido; ++k) leido = RellenarConjunto(bloque, i, t);
  // A skipped repeated set has already dropped the count: the table keeps as
  // many entries as it counts, whether the part failed after it or not.
  t.conjuntos.v.resize(static_cast<std::size_t>(t.conjuntos.num));
  return leido;
}

// Reads the data type of each state. It has to run before LeerEstadosEquipodePerfil, which adds
// types in the room reserved here.
bool LeerEstadosProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t) {
  PosError(t, -1, -1, -1);
  if (texto.Vacio()) return t.Estadosequipo.num == 0;
  int32_t np = 0;
  int32_t nc = 0;
  if (!LineaCuenta(texto, np) || !CuentaBloque(bloque, nc)) return false;
  ESTADOS_PROCOME& e = t.estados;
  e.numEstados = np + nc;
  // Room for the two types that each state of the configuration may add.
  e.reservados = 2 * e.numEstados;
  // The whole reserve is allocated, beyond numEstados: 10 profile states and 2 of the block give
  // 12 in use out of 24.
  e.Tipodatos_est.assign(static_cast<std::size_t>(e.reservados), TIPODATO_EST{});
  TrazaPrintf("Reservado: %d, numEstadosPerfil:%d, numEstadosConfig=%d", e.reservados, np, nc);
  for (int32_t i = 0; i < np + nc; ++i) {
    t.pos_error[0] = i;
    if (!LeeTipoEstado(i < np ? texto : bloque, e.Tipodatos_est[static_cast<std::size_t>(i)])) return false;
  }
  t.pos_error[0] = -1;
  return true;
}

// Each line holds the magnitude number, the local type, the remote type, the conversion and a
// quoted text of parameters.
bool LeerMagnitudesNoEstandardePerfil(CursorP30& texto, TablasP30& t) {
  PosError(t, -1, -1, -1);
  int32_t n = 0;
  if (!LineaCuenta(texto, n)) return false;
  t.magnitudes.v.assign(static_cast<std::size_t>(n), MAGNITUD_NO_ESTANDAR{});
  t.magnitudes.num = n;
  for (int32_t i = 0; i < n; ++i) {
    t.pos_error[0] = i;
    MAGNITUD_NO_ESTANDAR& m = t.magnitudes.v[static_cast<std::size_t>(i)];
    std::string_view linea;
    std::string_view local;
    std::string_view remoto;
    std::string_view conversion;
    if (!TomaLineaP30(texto, linea) || !CampoNumero(linea, m.n_magnitud) || !Campo(linea, local) ||
        !Campo(linea, remoto) || !Campo(linea, conversion)) {
      return false;
    }
    m.IDTipoDatoLocal = DameTipoDato(local, &m.tamanioLocal);
    m.IDTipoDatoRemoto = DameTipoDato(remoto, &m.tamanioRemoto);
    m.TipoConversion = DameTipoConversion(conversion);
    // The text must have both quotes, though it may be empty; without them the part fails.
    const std::size_t abre = linea.find('"');
    const std::size_t cierra = abre == std::string_view::npos ? abre : linea.find('"', abre + 1);
    if (cierra == std::string_view::npos) return false;
    const std::string_view dentro = linea.substr(abre + 1, cierra - abre - 1);
    // One octet has to stay free for the terminator, which copy does not write; it is there
    // because the entry was cleared when the table was made.
    if (dentro.size() >= sizeof m.texto) return false;
    dentro.copy(m.texto, dentro.size());
  }
  return true;
}

// Reads two lists in turn, the event forms and then the conversions, each with the profile's
// entries before the block's. Both cursors go on from the first list to the second.
bool LeerSucesosProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t) {
  PosError(t, -1, -1, -1);
  if (texto.Vacio()) return t.Sucesosequipo.num == 0;
  int32_t np = 0;
  int32_t nc = 0;
  if (!LineaCuenta(texto, np) || !CuentaBloque(bloque, nc)) return false;
  // From here pos_error[0] tells the list: 0 for the forms and 1 for the conversions.
  t.pos_error[0] = 0;
  t.campos_sucesos.v.clear();
  // A block form with the number of a profile form adds its fields after those already there, as
  // the table is searched by form number.
  for (int32_t i = 0; i < np + nc; ++i) {
    if (!RellenarPPRSucesos(i < np ? texto : bloque, t)) return false;
  }
  // Counts fields and not forms.
  t.campos_sucesos.num = static_cast<int32_t>(t.campos_sucesos.v.size());

  t.pos_error[0] = 1;
  int32_t mp = 0;
  int32_t mc = 0;
  if (!LineaCuenta(texto, mp) || !CuentaBloque(bloque, mc)) return false;
  t.conversion_sucesos.v.clear();
  t.conversion_sucesos.v.reserve(static_cast<std::size_t>(mp) + static_cast<std::size_t>(mc));
  for (int32_t i = 0; i < mp + mc; ++i) {
    if (!RellenarConversionSuceso(i < mp ? texto : bloque, i, t)) return false;
  }
  t.conversion_sucesos.num = mp + mc;
  return true;
}

// Each form has its number, a field count and lines of type, keyword and four magnitude numbers.
bool LeerHistoricosProcomedePerfil(CursorP30& texto, TablasP30& t) {
  PosError(t, -1, -1, -1);
  int32_t n = 0;
  if (!LineaCuenta(texto, n)) return false;
  t.campos_historicos.v.clear();
  for (int32_t i = 0; i < n; ++i) {
    int32_t f = 0;
    int32_t campos = 0;
    if (!LineaNumero(texto, f)) return false;
    t.pos_error[0] = f;
    if (!LineaCuenta(texto, campos)) return false;
    for (int32_t j = 0; j < campos; ++j) {
      t.pos_error[1] = j;
      CAMPO_HISTORICO h;
      std::string_view linea;
      std::string_view tipo;
      std::string_view campo;
      if (!TomaLineaP30(texto, linea) || !Campo(linea, tipo) || !Campo(linea, campo) ||
          !CampoNumero(linea, h.magnitud[0]) || !CampoNumero(linea, h.magnitud[1]) ||
          !CampoNumero(linea, h.magnitud[2])) {
        return false;
      }
      // The fourth number closes the line and has no comma, so it is read from the rest.
      h.magnitud[3] = Numero(linea);
      h.IDTipoDato = DameTipoDato(tipo, &h.tamanio);
      h.campo = DameCampoHistorico(campo);
      h.n_formato = f;
      t.campos_historicos.v.push_back(h);
    }
  }
  t.campos_historicos.num = static_cast<int32_t>(t.campos_historicos.v.size());
  return true;
}

// Each form carries two lists, one after the other: its fields, and then lines that pair a bit
// with a unit.
bool LeerFaltasProcomedePerfil(CursorP30& texto, TablasP30& t) {
  PosError(t, -1, -1, -1);
  int32_t n = 0;
  if (!LineaCuenta(texto, n)) return false;
  t.campos_faltas.v.clear();
  t.unidades_faltas.v.clear();
  for (int32_t i = 0; i < n; ++i) {
    int32_t f = 0;
    int32_t campos = 0;
    int32_t unidades = 0;
    if (!LineaNumero(texto, f)) return false;
    PosError(t, f, 0, t.pos_error[2]);
    if (!LineaCuenta(texto, campos)) return false;
    for (int32_t j = 0; j < campos; ++j) {
      t.pos_error[2] = j;
      CAMPO_REGISTRO r;
      if (!LeeCampoRegistro(texto, DameCampoFalta, f, r)) return false;
      t.campos_faltas.v.push_back(r);
    }
    // Tells the two lists of a form apart when a failure is reported: 0 for the fields, 1 for the
    // units.
    t.pos_error[1] = 1;
    if (!LineaCuenta(texto, unidades)) return false;
    for (int32_t j = 0; j < unidades; ++j) {
      t.pos_error[2] = j;
      UNIDAD_FALTA u;
      std::string_view linea;
      if (!TomaLineaP30(texto, linea) || !CampoNumero(linea, u.bit)) return false;
      u.n_unidad = Numero(linea);
      u.n_formato = f;
      t.unidades_faltas.v.push_back(u);
    }
  }
  t.campos_faltas.num = static_cast<int32_t>(t.campos_faltas.v.size());
  t.unidades_faltas.num = static_cast<int32_t>(t.unidades_faltas.v.size());
  return true;
}

// Fills the map from the key of a configuration state to its order number, which RellenarEstado
// consults. The first number of the block is read past, and the map is not emptied before.
bool LeerInfoEstadodeProcome(CursorP30 bloque, TablasP30& t) {
  if (bloque.Vacio()) return true;
  int32_t no_usado = 0;
  int32_t n = 0;
  if (!LineaNumero(bloque, no_usado) || !LineaCuenta(bloque, n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    t.pos_error[0] = i;
    std::string_view linea;
    int32_t clave = 0;
    if (!TomaLineaP30(bloque, linea) || !CampoNumero(linea, clave)) return false;
    // The first line of a key wins.
    t.mapa_estados.emplace(clave, std::make_pair(clave, Numero(linea)));
  }
  return true;
}

// A missing block gives an empty table and success; unlike the key map, this one is emptied on
// each call.
bool LeerInfoASDUSEstadoProcome(CursorP30 bloque, TablasP30& t) {
  t.bloques_estado.clear();
  if (bloque.Vacio()) return true;
  int32_t cuenta = 0;
  if (!LineaNumero(bloque, cuenta)) return false;
  // Only the low octet of the count is used.
  const int n = cuenta & 0xFF;
  for (int i = 0; i < n; ++i) {
    t.pos_error[0] = i;
    std::string_view linea;
    if (!TomaLineaP30(bloque, linea)) return false;
    int32_t v[9] = {};
    // The first eight numbers must each end in a comma; the ninth is what remains of the line.
    for (int k = 0; k < 8; ++k) {
      if (!CampoNumero(linea, v[k])) return false;
    }
    // Exactly nine numbers: nothing may follow the ninth.
    if (linea.empty() || linea.find(',') != std::string_view::npos) return false;
    v[8] = Numero(linea);
    t.bloques_estado.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], 0, 0});
  }
  return true;
}

// Gives the size in octets of a setting found by set, group and order, and -1 if there is none. -1
// is also the size of a type without a fixed length, so the two cases look alike to the caller.
int32_t BuscaConversionSuceso(const TablasP30& t, int32_t n_conjunto, int32_t n_grupo, int32_t n_orden) {
  for (const CONJUNTO_PROCOME& cj : t.conjuntos.v) {
    if (cj.n_conjunto != n_conjunto) continue;
    for (const GRUPO_PROCOME& g : cj.grupoUnidad) {
      if (g.n_grupo != n_grupo) continue;
      for (const AJUSTE_PROCOME& a : g.Ajuste) {
        // The stored order is a single octet, so an order above 255 finds nothing.
        if (a.n_orden == n_orden) return a.tamanio;
      }
    }
  }
  return -1;
}

// ---- device items

namespace {

constexpr const char* kOrdenCamposRegistro = "PT,TT,TF,PP,PU";
constexpr const char* kOrdenCamposHistorico = "TT,TF,PT,PP,PU";
// The distance added to high addresses when the remote type is not a bit array.
constexpr int32_t kAnchoAltoSeniales = 2048;

// Item names whose configuration lines give addresses in the configuration's
// signal numbering.
constexpr const char* kNombresCfgSeniales[] = {"CFG_SUC_", "CFG_MSOE_", "CFG_MFCLT_", "CFG_MSVRT_"};

// The start of an item: its name, and the fields of its line after the
// name's closing quote and comma. The cursor moves to the line's end, which
// the line must have.
bool AbreItem(CursorP30& c, DEF_AJUSTE& d, std::string_view& campos) {
  // Looks for the first quote in all the text that remains, so whatever comes before it, even
  // whole lines, is skipped.
  const std::string_view resto = c.Resto();
  const std::size_t abre = resto.find('"');
  if (abre == std::string_view::npos) return false;
  std::size_t fin = abre;
  while (fin < resto.size() && !FinDeLinea(resto[fin])) ++fin;
  // An item on a last line without a line end is refused.
  if (fin == resto.size()) return false;
  std::string_view linea = resto.substr(abre + 1, fin - abre - 1);
  const std::size_t cierra = linea.find('"');
  // The name has to leave one octet of its member free for the terminator.
  if (cierra == std::string_view::npos || cierra >= sizeof d.NombreAjuste) return false;
  linea.copy(d.NombreAjuste, cierra);
  d.NombreAjuste[cierra] = '\0';
  d.ajuste_pedido = 0;
  linea.remove_prefix(cierra + 1);
  if (!linea.empty() && linea.front() == ',') linea.remove_prefix(1);
  campos = linea;
  // fin is counted from the cursor's present place, so it is added to the position and not
  // assigned.
  c.pos += fin;
  return true;
}

// The text between the last pair of quotes of the fields.
bool TextoEntreComillas(std::string_view campos, char* destino, std::size_t tam) {
  // Searched from the end, so earlier quotes among the fields do no harm. A closing quote at 0 has
  // nothing before it, and cierra - 1 would wrap round to a search of the whole text.
  const std::size_t cierra = campos.rfind('"');
  if (cierra == std::string_view::npos || cierra == 0) return false;
  const std::size_t abre = campos.rfind('"', cierra - 1);
  if (abre == std::string_view::npos) return false;
  const std::string_view dentro = campos.substr(abre + 1, cierra - abre - 1);
  if (dentro.size() >= tam) return false;
  dentro.copy(destino, dentro.size());
  destino[dentro.size()] = '\0';
  return true;
}

// Reads the three fields that item lines start with after the name. Only a missing comma fails; an
// unknown keyword leaves the code -1 in the item.
bool CamposComunes(std::string_view& campos, DEF_AJUSTE& d) {
  std::string_view local;
  std::string_view remoto;
  std::string_view tipo;
  if (!Campo(campos, local) || !Campo(campos, remoto) || !Campo(campos, tipo)) return false;
  d.IDTipoDatoLocal = DameTipoDato(local, &d.tamanioajusteLocal);
  d.IDTipoDatoRemoto = DameTipoDato(remoto, &d.tamanioajusteRemoto);
  d.TipoAjuste = DameTipoAjuste(tipo);
  return true;
}

bool CampoConversion(std::string_view& campos, DEF_AJUSTE& d) {
  std::string_view conversion;
  if (!Campo(campos, conversion)) return false;
  d.TipoConversion = DameTipoConversion(conversion);
  return true;
}

int32_t AnchoAlto(const DEF_AJUSTE& d) {
  // Four for each octet is half the bits of the array: BS256ARRAY has 32 octets and gives 128.
  return d.IDTipoDatoRemoto == ID_BSARRAY ? 4 * d.tamanioajusteRemoto : kAnchoAltoSeniales;
}

// Limits a 64-bit result to the 32-bit range instead of letting it wrap.
int32_t Acota(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// An address of the configuration's numbering in the device's.
int32_t DireccionCfg(int32_t a, int32_t p, int32_t ancho) {
  // Low addresses count from 0x8000 and high ones from 0xC000, the latter placed after the low
  // ones by ancho. With p = 100 and ancho = 2048, 0x8005 gives 105 and 0xC005 gives 2153; 0 stays
  // 0.
  if (a == 0) return 0;
  if (a < 0xC000) return Acota(int64_t{a} - 0x8000 + p);
  return Acota(int64_t{a} - 0xC000 + p + ancho);
}

// The parameters of a configuration setting: a count and that many
// addresses. A high address takes its base from the last low address before
// it; the first high address of a list with no low address before it has
// none and is refused.
bool TraduceParametros(DEF_AJUSTE& d, int32_t p) {
  // Builds the new list apart and copies it back at the end, because param, resto and campo are
  // views into d.Parametros and would change under the loop.
  const std::string_view param(d.Parametros);
  if (param.size() <= 1) return true;
  std::string_view resto = param;
  std::string_view campo;
  std::string nuevo;
  const bool hay_coma = Campo(resto, campo);
  const int32_t n = Numero(hay_coma ? campo : resto);
  // Without a comma there are no addresses, which is right only for a count of zero or less.
  if (!hay_coma) return n <= 0;
  nuevo.append(campo);
  const int32_t ancho = AnchoAlto(d);
  int64_t ultima_baja = -1;
  bool primera_alta = true;
  for (int32_t i = 0; i < n; ++i) {
    // The last address has no comma after it, so the rest of the text is the field.
    const bool ultimo = !Campo(resto, campo);
    if (ultimo) {
      campo = resto;
      resto = {};
    }
    if (campo.empty()) return false;
    const int32_t a = Numero(campo);
    int64_t valor = 0;
    if (a < 0xC000) {
      valor = int64_t{a} - 0x8000 + p;
      ultima_baja = a;
    } else {
      if (primera_alta && ultima_baja < 0) return false;
      // Only the first high address is tied to the last low one: after low 0x8002 it is taken as
      // 0xC002 whatever it says, which with p = 100 and ancho = 2048 gives 2150, written 0x866.
      // Later high addresses keep their own value.
      const int64_t base = !primera_alta || a == ultima_baja + 0x4000 ? a : ultima_baja + 0x4000;
      primera_alta = false;
      valor = base - 0xC000 + p + ancho;
    }
    char hex[24];
    // A negative result is written as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(static_cast<uint32_t>(Acota(valor))));
    nuevo.append(",").append(hex);
    // The text ended before the number of addresses it announced.
    if (ultimo && i + 1 < n) return false;
  }
  // Whatever follows the counted addresses is kept as it was.
  if (!resto.empty()) nuevo.append(",").append(resto);
  if (nuevo.size() >= sizeof d.Parametros) return false;
  std::memcpy(d.Parametros, nuevo.c_str(), nuevo.size() + 1);
  return true;
}

// Reads one setting line; the fields after the common ones depend on the kind of setting. p is the
// device's first signal number and serves only for the items of the block.
bool RellenarAjuste(CursorP30& c, bool de_bloque, int32_t p, DEF_AJUSTE& d) {
  std::string_view campos;
  if (!AbreItem(c, d, campos) || !CamposComunes(campos, d)) return false;
  // -1 means that no event is tied to the setting; CompletarTblSucesosProcomedePerfil fills both
  // members when it finds one.
  d.num_reg = -1;
  d.ind_bit = -1;
  if (d.TipoAjuste == TPAJNORMAL) {
    int32_t v[6] = {};
    for (int32_t& x : v) {
      if (!CampoNumero(campos, x)) return false;
    }
    d.numero1 = v[0];
    d.numero2 = v[1];
    d.n_conjunto = static_cast<uint8_t>(v[2]);
    d.n_grupo = static_cast<uint8_t>(v[3]);
    d.n_unidad = static_cast<uint8_t>(v[4]);
    d.n_Orden = v[5];
    if (!CampoNumero(campos, d.offset) || !CampoConversion(campos, d) ||
        !TextoEntreComillas(campos, d.Parametros, sizeof d.Parametros)) {
      return false;
    }
    bool cfg = false;
    // strstr finds the text anywhere in the name, not just at its start.
    for (const char* prefijo : kNombresCfgSeniales) cfg = cfg || std::strstr(d.NombreAjuste, prefijo) != nullptr;
    // Profile items already use the device's numbering, so only those of the block are translated,
    // offset first and then the parameter list.
    if (de_bloque && cfg) {
      d.offset = DireccionCfg(d.offset, p, AnchoAlto(d));
      if (!TraduceParametros(d, p)) return false;
    }
  } else if (d.TipoAjuste == TPAJLOGICA || d.TipoAjuste == TPAJLOGICACONAVISO) {
    if (!CampoNumero(campos, d.numero1) || !CampoNumero(campos, d.numero2)) return false;
    d.idESL = Numero(campos);
    // A logic setting has no place in the sets of the device, which these values of 255 and -1
    // mark.
    d.n_conjunto = d.n_grupo = d.n_unidad = 255;
    d.n_Orden = -1;
  } else {
    if (!CampoNumero(campos, d.numero1)) return false;
    d.numero2 = Numero(campos);
  }
  // A device text edited as a number is held locally as a text one byte
  // longer than the device's.
  if (d.IDTipoDatoLocal == ID_FLOAT && d.IDTipoDatoRemoto == ID_OS8ASCII) {
    // For example, OS810ASCII is 10 octets in the device, so the local text gets 11.
    d.IDTipoDatoLocal = ID_ASCII;
    d.tamanioajusteLocal = d.tamanioajusteRemoto + 1;
  }
  return true;
}

// The count line of an item table, whose entries take a line each.
bool CuentaItems(CursorP30& c, int32_t& n, std::string_view* linea_cuenta = nullptr) {
  // Hands the whole line to a caller that asks for it, as the line may carry more after the
  // number.
  std::string_view linea;
  if (!TomaLineaP30(c, linea)) return false;
  if (linea_cuenta != nullptr) *linea_cuenta = linea;
  n = Numero(linea);
  return n >= 0 && static_cast<std::size_t>(n) <= c.Resto().size();
}

// A missing block counts as one without items.
bool CuentaItemsBloque(CursorP30& bloque, int32_t& n) {
  n = 0;
  return bloque.Vacio() || CuentaItems(bloque, n);
}

// Gives the device's number for a universal one; without a table, or when the number is not in it,
// the number comes back unchanged.
int32_t SenialDeRecursos(const NUMERACION_P30& num, int32_t j) {
  for (int32_t i = 0; num.seniales != nullptr && i < num.n_seniales; ++i) {
    if (num.seniales[i].num_sen_univ == j) return num.seniales[i].num_sen_part;
  }
  return j;
}

// Reads one state line. An item of the block may name its state by key instead of by order, and
// then shares or creates the entry of that key.
bool RellenarEstado(CursorP30& c, bool de_bloque, const NUMERACION_P30& num, TablasP30& t, DEF_AJUSTE& d) {
  std::string_view campos;
  if (!AbreItem(c, d, campos)) {
    TrazaPrintf("CProtocoloP30::RellenarTblEstadosProcomedePerfil() sale %d", 1);
    return false;
  }
  // Traces the step that failed with the fields still unread; the length goes with the text
  // because a view has no terminator.
  auto sale = [&](int paso) {
    TrazaPrintf("CProtocoloP30::RellenarTblEstadosProcomedePerfil() sale %d,Linea=%.*s", paso,
                static_cast<int>(campos.size()), campos.data());
    return false;
  };
  if (!CamposComunes(campos, d)) return sale(3);
  if (!CampoNumero(campos, d.numero1)) return sale(6);
  if (d.TipoAjuste == TPESNORMAL) {
    int32_t tipo = 0;
    if (!CampoNumero(campos, tipo)) return sale(7);
    // Only in the block does -1 announce a key; in a profile line it is stored as the order
    // itself.
    if (tipo == -1 && de_bloque) {
      int32_t clave = 0;
      if (!CampoNumero(campos, clave)) return sale(8);
      const auto it = t.mapa_estados.find(clave);
      if (it != t.mapa_estados.end()) {
        // Items with the same key point to the same state, whether it came from
        // LeerInfoEstadodeProcome or from an earlier item.
        d.n_Orden = it->second.second;
      } else {
        ESTADOS_PROCOME& e = t.estados;
        // The new state takes two entries and the table does not grow, so without room the item is
        // refused.
        if (e.numEstados < 0 || e.numEstados + 2 > e.reservados) return sale(9);
        // With 12 states in use, entry 12 becomes a 2-octet UI16 and entry 13 the item's own type;
        // the item gets order 12 and the count goes to 14.
        const int32_t nuevo = e.numEstados;
        e.Tipodatos_est[static_cast<std::size_t>(nuevo)] = {ID_UI16, 2};
        e.Tipodatos_est[static_cast<std::size_t>(nuevo) + 1] = {d.IDTipoDatoRemoto, d.tamanioajusteRemoto};
        ASERCION(d.tamanioajusteRemoto < 4096 && d.tamanioajusteRemoto >= -1);
        e.numEstados += 2;
        // Remembered so that the next item with this key reuses the pair instead of adding
        // another.
        t.mapa_estados.emplace(clave, std::make_pair(clave, nuevo));
        d.n_Orden = nuevo;
      }
      d.offset = 0;
    } else {
      d.n_Orden = tipo;
      int32_t j = 0;
      if (!CampoNumero(campos, j)) return sale(10);
      if (!de_bloque) {
        d.offset = j;
      } else if (j < num.offset_universal_sens || j == num.senial_nula_univ) {
        // Numbers below the universal range, and the null signal, go through the signal table of
        // the device.
        d.offset = SenialDeRecursos(num, j);
      } else {
        // Moves the universal range onto the device's: with offset 1000 and first signal 200, 1005
        // becomes 205.
        d.offset = Acota(int64_t{j} - num.offset_universal_sens + num.primera_senial_part);
      }
    }
  }
  if (!CampoConversion(campos, d)) return sale(10);
  if (!TextoEntreComillas(campos, d.Parametros, sizeof d.Parametros)) return sale(11);
  return true;
}

// Only a TPORNORMAL line carries an order number; in the other kinds the conversion follows
// numero2 directly.
bool RellenarOrden(CursorP30& c, DEF_AJUSTE& d) {
  std::string_view campos;
  if (!AbreItem(c, d, campos) || !CamposComunes(campos, d) || !CampoNumero(campos, d.numero2)) return false;
  if (d.TipoAjuste == TPORNORMAL && !CampoNumero(campos, d.n_Orden)) return false;
  return CampoConversion(campos, d) && TextoEntreComillas(campos, d.Parametros, sizeof d.Parametros);
}

// Tells the shared reader which default field order to use and whether the part may be empty.
enum class Registro { sucesos, historicos, faltas };

bool RellenarRegistro(CursorP30& c, Registro r, TablasP30& t, DEF_AJUSTE& d) {
  std::string_view campos;
  if (!AbreItem(c, d, campos) || !CamposComunes(campos, d) || !CampoNumero(campos, d.numero1)) return false;
  std::string_view inf;
  // A comma after the request information means that options follow; without one it is the last
  // field of the line.
  const bool opciones = Campo(campos, inf);
  d.inf_peticion = static_cast<uint8_t>(Numero(opciones ? inf : campos));
  char texto[kTamParametros] = {};
  if (opciones && !TextoEntreComillas(campos, texto, sizeof texto)) {
    // Options written without their quotes.
    if (campos.size() >= sizeof texto) return false;
    // The buffer starts zeroed and the size was checked to be smaller, so the copy ends in a
    // terminator.
    campos.copy(texto, campos.size());
  }
  if (opciones) {
    // Kept by item name, so a later item of the same name replaces the earlier order.
    t.mapa_orden_campos.insert_or_assign(d.NombreAjuste, texto);
  } else if (r == Registro::historicos) {
    // For historicals the default goes into the item itself, while events and faults keep theirs
    // in the map.
    std::strcpy(d.Parametros, kOrdenCamposHistorico);
  } else {
    t.mapa_orden_campos.insert_or_assign(d.NombreAjuste, kOrdenCamposRegistro);
  }
  return true;
}

bool LeeRegistros(CursorP30& texto, Registro r, TablaP30<DEF_AJUSTE>& tabla, TablasP30& t) {
  PosError(t, -1, -1, -1);
  // Only the events part may be absent; an empty historicals or faults part fails at its count.
  if (r == Registro::sucesos && texto.Vacio()) return true;
  int32_t n = 0;
  if (!CuentaItems(texto, n)) return false;
  tabla.v.assign(static_cast<std::size_t>(n), DEF_AJUSTE{});
  tabla.num = n;
  for (int32_t i = 0; i < n; ++i) {
    t.pos_error[0] = i;
    if (!RellenarRegistro(texto, r, t, tabla.v[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

}  // namespace

// Reads the settings, those of the profile first. This part is mandatory: an empty text is a
// failure.
bool LeerAjustesEquipodePerfil(CursorP30& texto, CursorP30 bloque, const NUMERACION_P30& num, TablasP30& t) {
  PosError(t, -1, -1, -1);
  if (texto.Vacio()) return false;
  int32_t np = 0;
  int32_t nc = 0;
  std::string_view cuenta;
  if (!CuentaItems(texto, np, &cuenta) || !CuentaItemsBloque(bloque, nc)) return false;
  const std::size_t coma = cuenta.find(',');
  // The S must come right after the comma of the count line: "120,S" gives 1, while "120" and
  // "120, S" give 0.
  t.cfg_por_senales = coma != std::string_view::npos && coma + 1 < cuenta.size() && cuenta[coma + 1] == 'S' ? 1 : 0;
  TablaP30<DEF_AJUSTE>& tabla = t.Ajustesequipo;
  tabla.v.assign(static_cast<std::size_t>(np) + static_cast<std::size_t>(nc), DEF_AJUSTE{});
  tabla.num = np + nc;
  for (int32_t i = 0; i < np + nc; ++i) {
    t.pos_error[0] = i;
    // The origin goes along with the cursor because only block items have their addresses
    // translated.
    const bool de_bloque = i >= np;
    if (!RellenarAjuste(de_bloque ? bloque : texto, de_bloque, num.primera_senial_part,
                        tabla.v[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

// Needs the results of LeerEstadosProcomedePerfil and LeerInfoEstadodeProcome in t, as block items
// look up keys and add state types there.
bool LeerEstadosEquipodePerfil(CursorP30& texto, CursorP30 bloque, const NUMERACION_P30& num, TablasP30& t) {
  PosError(t, -1, -1, -1);
  TrazaPrintf("CProtocoloP30::LeerEstadosEquipodePerfil()");
  int32_t np = 0;
  int32_t nc = 0;
  if (!CuentaItems(texto, np) || !CuentaItemsBloque(bloque, nc)) return false;
  TablaP30<DEF_AJUSTE>& tabla = t.Estadosequipo;
  tabla.v.assign(static_cast<std::size_t>(np) + static_cast<std::size_t>(nc), DEF_AJUSTE{});
  tabla.num = np + nc;
  TrazaPrintf("Estadosequipo.numAjustes=%d, numEstadosPerfil=%d", tabla.num, np);
  for (int32_t i = 0; i < np + nc; ++i) {
    t.pos_error[0] = i;
    const bool de_bloque = i >= np;
    if (!RellenarEstado(de_bloque ? bloque : texto, de_bloque, num, t, tabla.v[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

// Reads the commands, profile first and block after; none of their fields is translated, so the
// origin is not passed on.
bool LeerOrdenesEquipodePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t) {
  PosError(t, -1, -1, -1);
  int32_t np = 0;
  int32_t nc = 0;
  if (!CuentaItems(texto, np) || !CuentaItemsBloque(bloque, nc)) return false;
  TablaP30<DEF_AJUSTE>& tabla = t.Ordenesequipo;
  tabla.v.assign(static_cast<std::size_t>(np) + static_cast<std::size_t>(nc), DEF_AJUSTE{});
  tabla.num = np + nc;
  for (int32_t i = 0; i < np + nc; ++i) {
    t.pos_error[0] = i;
    if (!RellenarOrden(i < np ? texto : bloque, tabla.v[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

// An absent part succeeds and leaves the table as it was; its count is what
// LeerSucesosProcomedePerfil checks when its own text is empty.
bool LeerSucesosEquipodePerfil(CursorP30& texto, TablasP30& t) {
  return LeeRegistros(texto, Registro::sucesos, t.Sucesosequipo, t);
}

bool LeerHistoricosEquipodePerfil(CursorP30& texto, TablasP30& t) {
  return LeeRegistros(texto, Registro::historicos, t.Historicosequipo, t);
}

bool LeerFaltasEquipodePerfil(CursorP30& texto, TablasP30& t) {
  return LeeRegistros(texto, Registro::faltas, t.Faltasequipo, t);
}

// Reads the oscillography items, whose lines carry a name and, optionally, two numbers.
bool LeerOscilosdePerfil(CursorP30& texto, TablasP30& t) {
  PosError(t, -1, -1, -1);
  int32_t n = 0;
  if (!CuentaItems(texto, n)) return false;
  TablaP30<DEF_AJUSTE>& tabla = t.Oscilosequipo;
  tabla.v.assign(static_cast<std::size_t>(n), DEF_AJUSTE{});
  tabla.num = n;
  for (int32_t i = 0; i < n; ++i) {
    t.pos_error[0] = i;
    DEF_AJUSTE& d = tabla.v[static_cast<std::size_t>(i)];
    std::string_view campos;
    if (!AbreItem(texto, d, campos)) return false;
    d.TipoAjuste = TPOSCILO;
    // These defaults stay unless the line has two fields; a single number without a comma does not
    // replace them.
    d.numero3 = 0x4F;
    d.numero1 = 0x50;
    int32_t a = 0;
    if (CampoNumero(campos, a)) {
      // The first number of the line goes to numero3 and the second to numero1.
      d.numero3 = a;
      d.numero1 = Numero(campos);
    }
  }
  return true;
}

// Ties each event-enabling setting to an entry of the event conversion table and writes the link
// on both sides. Settings and conversions must already be read, and the conversions must keep the
// rows of one register together for the count below.
void CompletarTblSucesosProcomedePerfil(TablasP30& t) {
  constexpr int32_t kPrimerRegistroSegundaZona = 32000;
  for (DEF_AJUSTE& d : t.Ajustesequipo.v) {
    if (d.IDTipoDatoRemoto != ID_CPiSuc) continue;
    // The low 16 bits of the offset hold two numbers: 0x0503 is bit 5 and ordinal 3.
    const int32_t clave = d.offset & 0xFFFF;
    const int32_t bit = clave >> 8;
    const int32_t ordinal = clave & 0xFF;
    ASERCION_TEXTO(bit >= 0 && bit < 32, "b_ind_bit >= 0 && b_ind_bit < 32");
    CONVERSION_SUCESO* elegida = nullptr;
    if (d.Parametros[0] != '\0') {
      // When the parameters name a register, it is looked up directly with the bit, and the
      // ordinal is not used.
      const int32_t num_reg = std::atoi(d.Parametros);
      ASERCION_TEXTO(num_reg != 0, "num_reg_XUM != 0");
      ASERCION_TEXTO(num_reg > 0, "num_reg_XUM > 0");
      for (CONVERSION_SUCESO& s : t.conversion_sucesos.v) {
        if (s.num_reg == num_reg && s.bit == bit) {
          elegida = &s;
          break;
        }
      }
    } else {
      // Sets above 128 look only among the registers from 32000 on, the others only among those
      // before.
      const bool segunda = d.n_conjunto > 128;
      int32_t cuenta = 0;
      bool en_segunda = false;
      for (std::size_t i = 0; i < t.conversion_sucesos.v.size() && elegida == nullptr; ++i) {
        CONVERSION_SUCESO& s = t.conversion_sucesos.v[i];
        // Counts the changes of register, starting again at the second zone: registers 10, 10, 11,
        // 32000, 32001 get 0, 0, 1, 0, 1. Ordinal 1 is therefore 11 in the first zone and 32001 in
        // the second.
        if (i > 0 && s.num_reg != t.conversion_sucesos.v[i - 1].num_reg) ++cuenta;
        if (!en_segunda && s.num_reg >= kPrimerRegistroSegundaZona) {
          en_segunda = true;
          cuenta = 0;
        }
        // An entry that already has a set belongs to an earlier setting and is passed over.
        if (cuenta == ordinal && s.bit == bit && s.n_conjunto == 0 && en_segunda == segunda) elegida = &s;
      }
    }
    // A setting without a match is left with the -1 marks that RellenarAjuste gave it.
    if (elegida == nullptr) continue;
    elegida->n_conjunto = d.n_conjunto;
    elegida->n_grupo = d.n_grupo;
    elegida->n_unidad = d.n_unidad;
    elegida->n_orden = d.n_Orden;
    d.num_reg = elegida->num_reg;
    d.ind_bit = elegida->bit;
  }
}
