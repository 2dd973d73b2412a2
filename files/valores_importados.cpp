/*
 * Decides whether a text read for a setting fits the setting's type and limits, and writes the
 * line that explains a refusal. ValidaValorImportado picks a check by the setting's type: the form
 * of the text is tested first, then the number or length it gives, against the record of that
 * type. An Informe gathers the identifier, path, table and value beforehand, so that a failing
 * check needs to add little more than its reason. Its identifier comes from the live index when
 * that belongs to the same device, else from a search. TextoFloatCorto stands apart and turns a
 * float into short text.
 */
#include "files/valores_importados.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/condicionados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"

namespace {

// The index that lookups consult, null when none lives. No lock guards it, so making, using and
// destroying an index must not overlap between threads.
IndiceIdentificadoresFileSet* g_indice_fileset = nullptr;

}  // namespace

// Fills the map before publishing the index, and remembers the one it displaces. A null device or
// an empty list still gives a valid, empty index.
IndiceIdentificadoresFileSet::IndiceIdentificadoresFileSet(const LOGICAL_DEVICE* p_LD)
    : p_LD_(p_LD), anterior_(g_indice_fileset) {
  if (p_LD != nullptr && p_LD->p_fileset != nullptr) {
    for (int32_t i = 0; i < p_LD->n_fileset; ++i) {
      const ENTRADA_FILESET& e = p_LD->p_fileset[i];
      // As the walk: the first entry of the acronym whose identifier is a
      // terminated text.
      if (std::memchr(e.codigo, '\0', sizeof e.codigo) == nullptr) continue;
      // emplace keeps the entry already there, so the first of two equal acronyms wins. The key is
      // a copy but the identifier points into the device's own list, which must neither move nor
      // be freed while the index lives.
      por_acronimo_.emplace(Campo(e.acro_ajuste), e.codigo);
    }
  }
  g_indice_fileset = this;
}

// Puts back the index that was live before, so nested ones must end in the reverse order of their
// making.
IndiceIdentificadoresFileSet::~IndiceIdentificadoresFileSet() { g_indice_fileset = anterior_; }

const char* IdentificadorFileSet(const char* acro, const LOGICAL_DEVICE* p_LD) {
  const IndiceIdentificadoresFileSet* indice = g_indice_fileset;
  // An index of another device says nothing about this one, and a null acronym cannot become a map
  // key: both go to the plain search.
  if (indice == nullptr || indice->p_LD_ != p_LD || p_LD == nullptr || acro == nullptr) {
    return BuscaEntradaFileset(acro, p_LD);
  }
  const auto e = indice->por_acronimo_.find(acro);
  // With the right index live, a miss is final and the list is not searched again. Entries added
  // after the index was made are therefore not found.
  return e != indice->por_acronimo_.end() ? e->second : "????";
}

namespace {

// A group path is a few levels deep; the bound keeps a broken parent chain
// from looping.
constexpr int kMaxNiveles = 64;

// "\grupo\sub\ajuste": the groups below the root, then the setting's text.
std::string RutaImportacion(const NODO_AJUSTE* p_ajuste) {
  // Built from the setting up, a piece at a time: GCC 12 at -O2 warns
  // falsely (-Wrestrict) on a literal prepended to a temporary string.
  std::string ruta = Campo(p_ajuste->texto);
  ruta.insert(0, 1, '\\');
  const GRUPO_AJUSTES* g = p_ajuste->p_grp_aju;
  // Stops at the group without a parent, so the root's name stays out: a setting X in B, under A,
  // under the root, gives "\A\B\X". A setting without a group gives "\X".
  for (int n = 0; g != nullptr && g->p_padre != nullptr && n < kMaxNiveles; ++n, g = g->p_padre) {
    ruta.insert(0, Campo(g->texto_agr));
    ruta.insert(0, 1, '\\');
  }
  return ruta;
}

// The integer the text starts with, as atoi would read it, in 64 bits so that
// no difference with a limit can overflow.
int64_t Entero64(const char* texto) {
  // strtoll stops at the first character that is no digit, gives 0 when there is none (a lone '-')
  // and saturates at the 64-bit limits.
  const long long v = std::strtoll(texto, nullptr, 10);
  return static_cast<int64_t>(v);
}

// Clamps instead of cutting bits off: 4294967297 becomes 2147483647, where a plain narrowing would
// give 1 and could match a real option.
int32_t Entero32(const char* texto) {
  return static_cast<int32_t>(std::clamp<int64_t>(Entero64(texto), INT32_MIN, INT32_MAX));
}

// Everything one refusal line of a setting needs.
class Informe {
 public:
  // For a table known as a number. The delegated constructor leaves tabla_ at 0, so it is set
  // afterwards, for the lines that print it with %d.
  Informe(NODO_AJUSTE* p_ajuste, int tabla, const char* valor, const char* fichero)
      : Informe(p_ajuste, std::to_string(tabla), valor, fichero) {
    tabla_ = tabla;
  }
  // For a table known only as text, which need not be a number. The setting must not be null: it
  // is read at once for its identifier and path.
  Informe(NODO_AJUSTE* p_ajuste, const std::string& tabla, const char* valor, const char* fichero)
      : p_ajuste_(p_ajuste), texto_tabla_(TextoValorInforme(tabla.c_str())), valor_(valor), fichero_(fichero) {
    ident_ = IdentificadorFileSet(p_ajuste->acro_aju, p_ajuste->p_LD);
    nombre_ = ident_ + "\t" + RutaImportacion(p_ajuste);
  }

  // The name the checks of the core write in front of their lines.
  const char* Nombre() const { return nombre_.c_str(); }
  const char* Valor() const { return valor_; }
  int Tabla() const { return tabla_; }

  // The message comes translated.
  // The value as the file writes it: a number read into a narrower type
  // would show another value than the one refused.
  void ConTexto(const std::string& mensaje) const {
    // The piece carries its own leading ':' and closing tab because Escribe adds neither around
    // the value.
    Escribe(Formato(":%s\t", TextoValorInforme(valor_).c_str()), mensaje);
  }
  // Shows the number as read, with six decimals: 1.5 appears as 1.500000.
  void ConReal(const std::string& mensaje) const { Escribe(Formato(":%f\t", TextoADecimal(valor_)), mensaje); }

  // Lays its line out differently from Escribe: the acronym replaces the path, and the table is
  // the numeric one, so it needs the constructor that takes an int.
  void FueraDeUnidades() const {
    const std::string valor = Traduce("Valor");
    const std::string tabla = Traduce("Tabla");
    EscribeLineaEnFichero(fichero_, "%s\t%s,%s: %f\t%s: %d\t%s", ident_.c_str(), p_ajuste_->acro_aju, valor.c_str(),
                          TextoADecimal(valor_), tabla.c_str(), tabla_, Traduce("Ajustes fuera de rango"));
  }

  void IPTexto() const {
    // strnlen bounds the copy to 16 bytes. The longest dotted IPv4 address has 15 characters, so a
    // whole one survives the cut.
    std::string primeros(valor_, strnlen(valor_, 16));
    EscribeLineaEnFichero(fichero_, "%s\t%s\tValue: %s\tTabla %d", ident_.c_str(), p_ajuste_->acro_aju,
                          primeros.c_str(), tabla_);
  }

 private:
  // Common layout of ConTexto and ConReal. With value 7 and table 1 the part after the path reads
  // "Valor:7", a tab, "Tabla:1", a tab and the reason, the labels being translated.
  void Escribe(const std::string& valor, const std::string& mensaje) const {
    const std::string rotulo_valor = Traduce("Valor");
    const std::string rotulo_tabla = Traduce("Tabla");
    EscribeLineaEnFichero(fichero_, "%s\t%s%s%s:%s\t%s", nombre_.c_str(), rotulo_valor.c_str(), valor.c_str(),
                          rotulo_tabla.c_str(), texto_tabla_.c_str(), mensaje.c_str());
  }

  NODO_AJUSTE* p_ajuste_;
  int tabla_ = 0;
  std::string texto_tabla_;
  // Borrowed, like fichero_: both texts must outlive the Informe, which does not copy them.
  const char* valor_;
  const char* fichero_;
  std::string ident_;
  std::string nombre_;
};

// Widens the range by half a step at each end, so rounding does not refuse a value at the limit: 1
// to 5 in steps of 0.5 accepts 0.75 to 5.25. Whether the value falls on a step is not tested.
bool DentroDeUnidad(double v, const LIMITES_FLOAT& l) {
  return v >= l.val_inf - l.incr / 2.0 && v <= l.val_sup + l.incr / 2.0;
}

// Tests the form before converting, since Entero32 would read "3x" as 3. The text may differ from
// the one inf holds; the refusal line shows the one in inf.
bool ValidaEnumerado(const Informe& inf, int32_t num_ops, const OPCION_ENUM* ops, const char* valor) {
  if (!EsTextoEntero(valor, true)) {
    inf.ConTexto(Traduce("Tipo inválido"));
    return false;
  }
  if (ExisteOpcion(num_ops, ops, Entero32(valor))) return true;
  inf.ConTexto(Traduce("enumerado no presente"));
  return false;
}

// The universal number of the magnitude whose acronym is the text, as a
// decimal text; the text itself when none has it.
std::string MagnitudPorAcronimo(const LOGICAL_DEVICE* p_LD, const char* valor) {
  // Only texts starting with "0C" are looked up, so a plain number passes through without a walk
  // of the magnitudes.
  if (p_LD != nullptr && p_LD->p_rec_mags != nullptr && std::strncmp(valor, "0C", 2) == 0) {
    for (int32_t i = 0; i < p_LD->n_rec_mags; ++i) {
      const REC_MAG& m = p_LD->p_rec_mags[i];
      if (Campo(m.identificador) == valor) return Formato("%d", m.num_univ);
    }
  }
  // An unknown acronym comes back unchanged and is then refused by ValidaEnumerado as not being an
  // integer.
  return valor;
}

// The record a type needs; a missing one is reported by its name.
template <class T>
T* Registro(T* p, const char* nombre) {
  // The assertion does not replace the caller's test: a null pointer is still returned, and each
  // caller must check it before use.
  ASERCION_TEXTO(p != nullptr, nombre);
  return p;
}

}  // namespace

// Scans once, remembering whether a point was seen: "-1.5" passes, "1.2.3" fails at its second
// point and "1e3" at the 'e'.
bool EsTextoDecimalConSigno(const char* texto) {
  if (texto == nullptr) return false;
  const char* p = texto;
  if (*p == '-') ++p;
  bool punto = false;
  for (; *p != '\0'; ++p) {
    if (*p == '.') {
      if (punto) return false;
      punto = true;
    } else if (*p < '0' || *p > '9') {
      return false;
    }
  }
  return true;
}

bool EsTextoEntero(const char* texto, bool con_signo) {
  if (texto == nullptr || *texto == '\0') return false;
  const char* p = texto;
  if (*p == '-') {
    if (!con_signo) return false;
    ++p;
  }
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// Prints seven digits in scientific form, takes them apart as an integer m and an exponent, rounds
// and strips m, and places the point by hand. The caller's string is overwritten and returned.
std::string& TextoFloatCorto(std::string& texto, float valor) {
  texto.clear();
  double v = valor;
  // Infinities and NaN have no digits for the parse below to read, so they keep their %g text.
  if (!std::isfinite(v)) {
    texto = Formato("%g", v);
    return texto;
  }
  // Negative zero skips this and comes out as "0".
  if (std::signbit(v) && v != 0.0) {
    texto += '-';
    v = -v;
  }
  char exp[32];
  std::snprintf(exp, sizeof exp, "%.6e", v);
  unsigned a = 0, f = 0;
  int x = 0;
  if (std::sscanf(exp, "%u.%ue%d", &a, &f, &x) != 3) {
    texto += "0";
    return texto;
  }
  // n counts the digits before the point: 4 for 1200, 0 for 0.5 and -1 for 0.05.
  int n = x + 1;
  // Seven digits are more than a float holds: the last is rounded away when
  // the leading digit leaves no room for it.
  uint32_t m = a * 1000000u + f;
  // From 8 up the last digit already rounds up at 3: 8.123453 gives m = 8123453, then 8123460, and
  // so "8.12346". From 4 to below 8 the usual half applies, and below 4 all seven digits stay.
  if (a >= 8) {
    m = (m + 7) / 10 * 10;
  } else if (a >= 4) {
    m = (m + 5) / 10 * 10;
  }
  // Rounding can carry into an eighth digit: 9.999999 becomes 10000000, so the point moves one
  // place and the result is "10" rather than "1".
  if (m >= 10000000u) ++n;
  while (m != 0 && m % 10 == 0) m /= 10;
  // Below 1 the leading zero is written here. For 0.05, n is -1, which adds ".0" before the 5; for
  // 0.5, n is 0 and the loop below writes the point.
  if (n <= 0) {
    texto += '0';
    if (n < 0) texto += '.' + std::string(static_cast<std::size_t>(-n), '0');
  }
  const std::string cifras = std::to_string(m);
  for (char c : cifras) {
    if (n == 0) texto += '.';
    texto += c;
    --n;
  }
  // Gives back the zeros stripped from a whole number: 1200 leaves the loop as "12" with n = 2.
  if (n > 0) texto += std::string(static_cast<std::size_t>(n), '0');
  return texto;
}

bool ValidaValorImportado(NODO_AJUSTE* p_ajuste, int copia, int tabla, const char* valor,
                          const char* fichero_resultado) {
  if (p_ajuste == nullptr || copia == 0) return true;
  if (valor == nullptr) valor = "";
  if (tabla == -1) tabla = 0;
  const GRUPO_AJUSTES* p_grp_aju = p_ajuste->p_grp_aju;
  ASERCION_TEXTO(p_grp_aju != nullptr, "p_grp_aju != NULL");
  if (p_grp_aju == nullptr) return true;
  ASERCION_TEXTO(p_grp_aju->nivel >= 1, "p_grp_aju->nivel >= 1");

  // Built for each value that gets this far, accepted ones included, so the identifier lookup is
  // paid even when no line is written.
  const Informe inf(p_ajuste, tabla, valor, fichero_resultado);
  const INF_ADIC_AJUSTE& adic = p_ajuste->inf_adic;
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE: {
      if (Registro(adic.p_adic_bool, "p_adic_bool != NULL") == nullptr) return true;
      // No sign is allowed, so "-0" is refused here although its value would pass the next test;
      // "01" passes as 1.
      if (!EsTextoEntero(valor, false)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      if (Entero64(valor) != 0 && Entero64(valor) != 1) {
        inf.ConTexto(Traduce("Valor inválido"));
        return false;
      }
      return true;
    }
    // These types pass with any text, and their records are not looked at.
    case DBITS:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DMASCS:
    case DEDS:
    case DSDSLEDS:
    case DEDS8KVE:
      return true;
    case DFLOAT:
    case DFACTOR_DE_FLOAT: {
      const ADIC_FLOAT* r = Registro(adic.p_adic_float, "p_adic_float != NULL");
      if (r == nullptr) return true;
      if (!EsTextoDecimalConSigno(valor)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      return ValidaValorTablaDecimal(fichero_resultado, inf.Nombre(), tabla, r->lim.val_inf, r->lim.val_sup,
                                     r->lim.incr, valor);
    }
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: {
      const ADIC_FLOAT_FAC* r = Registro(adic.p_adic_float_fac, "p_adic_float_fac != NULL");
      if (r == nullptr) return true;
      if (!EsTextoDecimalConSigno(valor)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      // The record's limits and step are scaled before comparing, not the value: with factor 5, a
      // range of 0.1 to 2 in steps of 0.1 becomes 0.5 to 10 in steps of 0.5. The other type uses
      // its limits as they stand.
      const float factor = p_ajuste->tipo_aj == DFLOAT_CON_FAC ? DameFactorAjuste(p_ajuste, LOCAL) : 1.0f;
      return ValidaValorTablaDecimal(fichero_resultado, inf.Nombre(), tabla, r->lim.val_inf * factor,
                                     r->lim.val_sup * factor, r->lim.incr * factor, valor);
    }
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES: {
      const LIMITES_FLOAT* lim = nullptr;
      if (p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT) {
        const auto* r = Registro(adic.p_adic_float_UNIDBIT, "p_adic_float_UNIDBIT != NULL");
        if (r != nullptr) lim = r->lim;
      } else {
        const auto* r = Registro(adic.p_adic_float_UNID3FASES, "p_adic_float_UNID3FASES != NULL");
        if (r != nullptr) lim = r->lim;
      }
      if (lim == nullptr) return true;
      if (!EsTextoDecimalConSigno(valor)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      const double v = TextoADecimal(valor);
      // The text does not say which of the two units it uses, so fitting either range is enough.
      if (DentroDeUnidad(v, lim[0]) || DentroDeUnidad(v, lim[1])) return true;
      if (p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT) {
        inf.FueraDeUnidades();
      } else {
        inf.ConReal(Traduce("Fuera de rango"));
      }
      return false;
    }
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET: {
      const ADIC_ENUM* r = Registro(adic.p_adic_byte_enum, "p_adic_byte_enum != NULL");
      return r == nullptr || ValidaEnumerado(inf, r->num_ops, r->p_ops_enum, valor);
    }
    case DDWORDENUM_MED: {
      const ADIC_ENUM_MED* r = Registro(adic.p_adic_dword_enum_Med, "p_adic_dword_enum_Med != NULL");
      if (r == nullptr) return true;
      // The string must stay alive during the check, which reads it through c_str(). A refusal
      // still shows the acronym as the file has it.
      const std::string numero = MagnitudPorAcronimo(p_ajuste->p_LD, valor);
      return ValidaEnumerado(inf, r->num_ops, r->p_ops_enum, numero.c_str());
    }
    case DDWORDENUM_SEN: {
      const ADIC_ENUM_SEN* r = Registro(adic.p_adic_dword_enum_Sen, "p_adic_dword_enum_Sen != NULL");
      return r == nullptr || ValidaEnumerado(inf, r->num_ops, r->p_ops_enum, valor);
    }
    case DDWORDENUM_CON_UNIDBIT: {
      const ADIC_ENUM_UNIDBIT* r = Registro(adic.p_adic_dword_enum_UNIDBIT, "p_adic_dword_enum_UNIDBIT != NULL");
      if (r == nullptr) return true;
      if (!EsTextoEntero(valor, true)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      const int32_t v = Entero32(valor);
      // As with the two-unit floats, an option present in either list is accepted.
      if (!ExisteOpcion(r->num_ops[0], r->p_ops_enum[0], v) && !ExisteOpcion(r->num_ops[1], r->p_ops_enum[1], v)) {
        inf.ConTexto(Traduce("enumerado no presente"));
        return false;
      }
      return true;
    }
    case DOS8XASCII: {
      const ADIC_OS8XASCII* r = Registro(adic.p_adic_OS8XAscii, "p_adic_OS8XAscii != NULL");
      if (r == nullptr) return true;
      // The device holds the text in Windows-1252: that is the length that
      // must fit.
      const std::size_t largo = platform::Utf8ToCp1252(valor).size();
      // "año" takes four bytes in UTF-8 but counts as three here. The negative test comes first
      // because the cast would turn a negative maximum into a huge one.
      if (r->long_max < 0 || largo > static_cast<std::size_t>(r->long_max)) {
        inf.ConTexto(Traduce("Longitud inválida"));
        return false;
      }
      return true;
    }
    case DHHMM00:
      if (Registro(adic.p_adic_hhmm, "p_adic_hhmm != NULL") == nullptr) return true;
      return ValidaValorTablaHora(fichero_resultado, valor, inf.Nombre(), tabla);
    case DSDS:
    case DLEDS:
      // The text itself is not checked; this case acts on the setting instead, so the call is more
      // than a test.
      RecalculaMascarasSdsLeds(p_ajuste, 1);
      return true;
    case DINT32: {
      const ADIC_INT32* r = Registro(adic.p_adic_int32, "p_adic_int32 != NULL");
      if (r == nullptr) return true;
      if (!EsTextoEntero(valor, true)) {
        inf.ConTexto(Traduce("Tipo inválido"));
        return false;
      }
      const int64_t v = Entero64(valor);
      // Both limits are included. When they are equal only that value passes, and the step is not
      // consulted.
      bool bien = v >= r->val_inf && v <= r->val_sup;
      if (bien && r->val_inf != r->val_sup) {
        // A profile without a step has no grid to test against.
        ASERCION_TEXTO(r->incr != 0, "p_adic_int32->incr != 0");
        // The grid starts at the lower limit, not at zero: from 10 in steps of 5, 25 passes (15 %
        // 5 is 0) and 27 does not (17 % 5 is 2).
        if (r->incr != 0) bien = (v - r->val_inf) % r->incr == 0;
      }
      if (!bien) {
        // The translated format takes three %f, so the integers must be passed as double.
        inf.ConTexto(Formato(TraduceFormato("tkMsgMIN%fMAX%fINC%f"), static_cast<double>(r->val_inf),
                              static_cast<double>(r->val_sup), static_cast<double>(r->incr)));
      }
      return bien;
    }
    case DDIR_IP:
    case DDIR_IP_MASK:
      if (Registro(adic.p_adic_dir_ip, "p_adic_dir_ip != NULL") == nullptr) return true;
      return ValidaValorTablaIP(fichero_resultado, valor, inf.Nombre(), tabla);
    case DDIR_MAC: {
      if (Registro(adic.p_adic_dir_mac, "p_adic_dir_mac != NULL") == nullptr) return true;
      // A fileSet file may write the six fields with ':' between them.
      std::string texto = valor;
      // Only a text with neither '-' nor '.' is rewritten: "00:11:22:33:44:55" becomes
      // "00-11-22-33-44-55", and mixed separators stay as they were.
      if (texto.find_first_of("-.") == std::string::npos) std::replace(texto.begin(), texto.end(), ':', '-');
      // The second check runs only if the first refuses, and gets the text as the file wrote it,
      // not the rewritten one.
      return ValidaTextoMAC(texto.c_str(), false) || ValidaValorTablaMAC(fichero_resultado, valor, inf.Nombre(), tabla);
    }
    case DDIR_IP_ASCII: {
      if (Registro(adic.p_adic_dir_ip, "p_adic_dir_ip != NULL") == nullptr) return true;
      const std::string primeros(valor, strnlen(valor, 16));
      // A byte with its high bit set is not ASCII, and such a text is refused without reaching
      // ValidaTextoIP.
      const bool ascii = std::none_of(primeros.begin(), primeros.end(), [](char c) { return (c & 0x80) != 0; });
      if (ascii && ValidaTextoIP(primeros.c_str(), false)) return true;
      inf.IPTexto();
      return false;
    }
    default:
      // A type without a case of its own raises the assertion and then passes unchecked, so a new
      // type needs a case here.
      ASERCION_TEXTO(false, "FALSE");
      return true;
  }
}

// Without a setting there is no identifier or path to show, so nothing is written. A null value is
// shown as an empty text.
void EscribeRechazoImportado(NODO_AJUSTE* p_ajuste, const std::string& tabla, const char* valor,
                             const char* fichero_resultado, const std::string& motivo) {
  if (p_ajuste == nullptr) return;
  Informe(p_ajuste, tabla, valor != nullptr ? valor : "", fichero_resultado).ConTexto(motivo);
}
