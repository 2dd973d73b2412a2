/*
 * Turns the text of a device profile into a PerfilProtocolo and builds from it the octet images of
 * settings groups and state elements. Reading strips blanks, cuts out a marked block, drops its
 * comments and hands its lines to a Lineas cursor. The sections of the main block carry no names
 * of their own, so they are told apart by their order and must be read in sequence, with skipped
 * parts still consumed. A configuration text can then add sets and settings to the same profile.
 * The image builders gather the items by place and let Valor encode a number computed from the
 * address.
 */
#include "tests/relay/rele_perfil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace rele {
namespace {

// Room for the items of a variable event-enabling setting: an offset naming
// a later item than this is left out of the image.
constexpr int kMaxItemsCpiSuc = 40;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for accented letters.
std::string Mayusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number of the profile: hexadecimal after "0x", otherwise the leading
// decimal number with its sign; 0 without digits.
long Numero(const std::string& texto) {
  // Quotes go first, so a quoted number reads like a bare one.
  std::string s = texto;
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  const std::string minusculas = [&] {
    std::string m = s;
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return m;
  }();
  // The prefix is looked for anywhere in the text and what stands before it is dropped: "0x1F"
  // gives 31, and so would "-0x1F".
  const std::size_t x = minusculas.find("0x");
  if (x != std::string::npos) return std::strtol(s.c_str() + x + 2, nullptr, 16);
  return std::strtol(s.c_str(), nullptr, 10);
}

// Yields at least one field, even for an empty text, so callers may use the first without a check.
// Empty fields are kept: "a,,b" gives three.
std::vector<std::string> Separa(const std::string& texto, char separador) {
  std::vector<std::string> campos;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t p = texto.find(separador, inicio);
    campos.push_back(texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) return campos;
    inicio = p + 1;
  }
}

// The text between a block's markers, comments gone; empty when either
// marker is missing.
std::string Bloque(const std::string& texto, const std::string& abre, const std::string& cierra) {
  // The opening marker must not be empty, since its last character tells a complete marker from
  // one given by its start.
  const std::size_t a = texto.find(abre);
  if (a == std::string::npos) return "";
  std::size_t desde = a + abre.size();
  if (abre.back() != ']') {
    // An opening marker given by its start: the block starts on the next line.
    desde = texto.find('\n', desde);
    if (desde == std::string::npos) return "";
  }
  // Searched from the end of the opening marker, so a closing marker standing earlier in the text
  // does not count.
  const std::size_t c = texto.find(cierra, desde);
  if (c == std::string::npos) return "";
  std::string dentro = texto.substr(desde, c - desde);
  std::string limpio;
  for (std::size_t i = 0; i < dentro.size(); ++i) {
    // The line end after a comment is kept, otherwise the next line would be joined to this one. A
    // line that was just a comment becomes empty and Lineas drops it.
    if (dentro[i] == '#') {
      while (i < dentro.size() && dentro[i] != '\n' && dentro[i] != '\r') ++i;
      if (i == dentro.size()) break;
    }
    limpio.push_back(dentro[i]);
  }
  return limpio;
}

// The non-empty lines of a block, taken one after another.
class Lineas {
 public:
  // The added line end flushes a last line that has none. A CR LF pair ends the line at the CR and
  // leaves an empty one at the LF, which is dropped.
  explicit Lineas(const std::string& texto) {
    std::string l;
    for (char c : texto + "\n") {
      if (c == '\r' || c == '\n') {
        if (!l.empty()) v_.push_back(l);
        l.clear();
      } else {
        l.push_back(c);
      }
    }
  }
  // At the end it returns false and leaves *l as it was. Loops bounded by Cuenta may ignore the
  // result, because the lines are known to be there.
  bool Toma(std::string* l) {
    if (i_ >= v_.size()) return false;
    *l = v_[i_++];
    return true;
  }
  // Fails just when no line is left: a line without digits counts as 0. The qualified call is
  // needed because this method hides the function of the same name.
  bool Numero(long* n) {
    std::string l;
    if (!Toma(&l)) return false;
    *n = rele::Numero(l);
    return true;
  }
  // A count of entries of at least a line each: never more than the lines
  // left, so a hostile count ends the reading instead of a long loop.
  bool Cuenta(long* n) { return Numero(n) && *n >= 0 && static_cast<std::size_t>(*n) <= v_.size() - i_; }
  // Skips n lines.
  bool Salta(long n) {
    // The sign is tested before the cast, which would turn a negative n into a huge one.
    if (n < 0 || static_cast<std::size_t>(n) > v_.size() - i_) return false;
    i_ += static_cast<std::size_t>(n);
    return true;
  }
  // Tells whether the block had no lines at all, not whether they are used up.
  bool Vacia() const { return v_.empty(); }

 private:
  std::vector<std::string> v_;
  // The next line to take. It stays at or below v_.size(), so the unsigned subtractions in Cuenta
  // and Salta cannot wrap.
  std::size_t i_ = 0;
};

// An item line: the quoted name, the fields up to the next quote and the
// quoted text at its end.
bool LeeItem(const std::string& linea, bool estado, ItemPerfil* it) {
  // The line `"A",FLOAT,UI16,TPESNORMAL,1,4,0,X,"2,3"` gives nombre A, orden 4, offset 0,
  // conversion X and parametros 2,3. On false the item may be partly filled.
  if (linea.empty() || linea[0] != '"') return false;
  const std::size_t cierra = linea.find('"', 1);
  if (cierra == std::string::npos) return false;
  it->nombre = linea.substr(1, cierra - 1);
  std::string resto = linea.substr(cierra + 1);
  if (!resto.empty() && resto[0] == ',') resto.erase(0, 1);
  const std::size_t comilla = resto.find('"');
  if (comilla != std::string::npos) {
    // The last quote closes the text, so quotes inside it are kept. A lone quote leaves parametros
    // empty.
    const std::size_t ultima = resto.rfind('"');
    if (ultima > comilla) it->parametros = resto.substr(comilla + 1, ultima - comilla - 1);
  }
  // Without a quoted text the whole rest is split. With one, the comma before it leaves an empty
  // last field, which counts in the size checks below.
  const std::vector<std::string> c = Separa(resto.substr(0, comilla), ',');
  if (c.size() < 4) return false;
  it->local = Mayusculas(c[0]);
  it->remoto = Mayusculas(c[1]);
  it->tipo = Mayusculas(c[2]);
  it->numero1 = static_cast<int>(Numero(c[3]));
  // Settings and states share the first four fields and differ from the fifth on, so the caller
  // has to say which list the line comes from.
  if (!estado) {
    if (it->tipo == "TPAJNORMAL") {
      if (c.size() < 11) return false;
      it->numero2 = static_cast<int>(Numero(c[4]));
      it->conjunto = static_cast<int>(Numero(c[5]));
      it->grupo = static_cast<int>(Numero(c[6]));
      it->unidad = static_cast<int>(Numero(c[7]));
      it->orden = static_cast<int>(Numero(c[8]));
      it->offset = static_cast<int>(Numero(c[9]));
      it->conversion = Mayusculas(c[10]);
    } else if (it->tipo == "TPAJLOGICA" || it->tipo == "TPAJLOGICACONAVISO") {
      if (c.size() < 6) return false;
      it->numero2 = static_cast<int>(Numero(c[4]));
      it->id_esl = static_cast<int>(Numero(c[5]));
    } else if (c.size() >= 5) {
      it->numero2 = static_cast<int>(Numero(c[4]));
    }
    return true;
  }
  // States have no set, group or unit, and those fields keep their -1. The place comes one field
  // earlier than numero2 would suggest: fifth, then offset and conversion.
  if (it->tipo == "TPESNORMAL") {
    if (c.size() < 7) return false;
    it->orden = static_cast<int>(Numero(c[4]));
    it->offset = static_cast<int>(Numero(c[5]));
    it->conversion = Mayusculas(c[6]);
  } else if (c.size() >= 5) {
    it->conversion = Mayusculas(c[4]);
  }
  return true;
}

// Returns false so that a reader can report and leave in one statement.
bool Falla(std::string* error, const std::string& texto) {
  *error = texto;
  return false;
}

// The fields of `n` record forms: per form its number, its field count and
// the field lines (type, keyword, numbers); fault forms then list their units.
bool LeeFormas(Lineas& l, bool con_unidades, std::vector<CampoFormaPerfil>* campos) {
  // Appends to campos, so on failure the fields read so far stay there.
  long n = 0;
  long m = 0;
  if (!l.Cuenta(&n)) return false;
  for (long i = 0; i < n; ++i) {
    long formato = 0;
    if (!l.Numero(&formato) || !l.Cuenta(&m)) return false;
    for (long j = 0; j < m; ++j) {
      std::string linea;
      // Cannot run out: Cuenta has checked that m lines are left.
      l.Toma(&linea);
      const std::vector<std::string> c = Separa(linea, ',');
      if (c.size() < 2) return false;
      CampoFormaPerfil campo;
      campo.tipo = Mayusculas(c[0]);
      campo.campo = Mayusculas(c[1]);
      // An unknown type is kept with size -1 instead of ending the reading, unlike the types of
      // settings and states.
      campo.tam = TamTipoDispositivo(campo.tipo);
      campo.formato = static_cast<int>(formato);
      campos->push_back(std::move(campo));
    }
    // The units follow the fields of their own form, so they must be skipped before the next
    // form's number is read.
    if (con_unidades && (!l.Cuenta(&m) || !l.Salta(m))) return false;
  }
  return true;
}

// Parts 3 to 6 of the protocol block: the non-standard magnitudes and the
// event conversion table are read past; the record forms are kept.
bool LeeRegistros(Lineas& l, PerfilProtocolo* perfil) {
  long n = 0;
  if (!l.Cuenta(&n) || !l.Salta(n)) return false;  // non-standard magnitudes
  if (!LeeFormas(l, false, &perfil->campos_sucesos)) return false;
  if (!l.Cuenta(&n) || !l.Salta(n)) return false;  // event conversion
  if (!LeeFormas(l, false, &perfil->campos_historicos)) return false;
  return LeeFormas(l, true, &perfil->campos_faltas);
}

// The pairs of a CONVERSIONENUMERADA text after its count: (local, device).
std::vector<std::pair<std::string, std::string>> Pares(const std::string& parametros) {
  // The first field is the count and is not used; a last field without a partner is dropped.
  // "2,ON,1,OFF,0" gives (ON, 1) and (OFF, 0).
  std::vector<std::string> c = Separa(parametros, ',');
  std::vector<std::pair<std::string, std::string>> pares;
  for (std::size_t i = 1; i + 1 < c.size(); i += 2) pares.emplace_back(c[i], c[i + 1]);
  return pares;
}

// Also demands at least one pair, which DispositivoEnumerado relies on to avoid a remainder by
// zero.
bool Enumerado(const ItemPerfil* it) {
  return it != nullptr && it->conversion == "CONVERSIONENUMERADA" && !Pares(it->parametros).empty();
}

// With three pairs, n = 7 takes index 1, the second pair.
std::string DispositivoEnumerado(const ItemPerfil& it, long n) {
  const auto pares = Pares(it.parametros);
  return pares[static_cast<std::size_t>(n) % pares.size()].second;
}

bool LocalBit(const ItemPerfil* it) {
  return it != nullptr && (it->local == "BIT" || it->local == "BOL");
}

// The integer a numeric device type holds.
long Entero(const ItemPerfil* it, long n) {
  if (Enumerado(it)) return Numero(DispositivoEnumerado(*it, n));
  return LocalBit(it) ? n % 2 : n;
}

// Starting the backward search at 0 makes it test just the beginning of s.
bool Empieza(const std::string& s, const char* prefijo) {
  return s.rfind(prefijo, 0) == 0;
}

// The image bits an item reads, counted from its setting's (element's) start.
std::vector<long> BitsItem(const ItemPerfil& it, bool cpisuc) {
  // Offset 0x0301 has L = 1 and H = 3, giving bit 48 + 3 + 32 = 83. An item takes 48 bits, and 32
  // covers the 16-bit count and the 16-bit event code before the flags. Octets from 0x80 up are
  // negative here and name no bit.
  if (cpisuc) {
    const long l = static_cast<int8_t>(it.offset & 0xFF);
    const long h = static_cast<int8_t>((it.offset >> 8) & 0xFF);
    if (l < 0 || h < 0) return {};
    return {48 * l + h + 32};
  }
  const long p = it.offset;
  std::vector<std::string> c = Separa(it.parametros, ',');
  std::vector<long> bits;
  // With offset 8 and "2,0,3,1,5" the pairs are (0, 3) and (1, 5), and their second numbers give
  // bits 11 and 13. ORLOGICO has no leading count: "0,2" gives bits 8 and 10.
  if (it.conversion == "BITMOVE") {
    for (std::size_t i = 1; i + 1 < c.size(); i += 2) bits.push_back(p + Numero(c[i + 1]));
  } else if (it.conversion == "ORLOGICO" && !it.parametros.empty()) {
    for (const std::string& s : c) bits.push_back(p + Numero(s));
  } else {
    bits.push_back(p);
  }
  return bits;
}

// Bits outside the image are ignored. The sign needs its own test, since -3 / 8 is 0 and would
// pass the size check. Bit 83 is bit 3 of octet 10.
void PonBit(Bytes* b, long bit, long n) {
  if (bit < 0 || static_cast<std::size_t>(bit / 8) >= b->size()) return;
  const uint8_t mascara = static_cast<uint8_t>(1u << (bit % 8));
  // Comparing with 0 instead of 1 keeps the parity right for a negative sum, whose remainder is
  // -1.
  if ((n + bit) % 2 != 0) {
    (*b)[static_cast<std::size_t>(bit / 8)] |= mascara;
  } else {
    (*b)[static_cast<std::size_t>(bit / 8)] &= static_cast<uint8_t>(~mascara);
  }
}

// The value of one setting (or state element) of that device type, from the
// items that describe it.
Bytes Valor(const std::string& tipo, const std::vector<const ItemPerfil*>& items, long n) {
  if (tipo == "CPISUC") {
    long cuenta = 2;
    for (const ItemPerfil* it : items) {
      const long l = static_cast<int8_t>(it->offset & 0xFF);
      // An item with L = 3 raises the count to 4, an image of 2 + 4 * 6 = 26 octets. One with L of
      // 40 or more is not counted, and its bit falls past the end, where PonBit drops it.
      if (l >= 0 && l < kMaxItemsCpiSuc) cuenta = std::max(cuenta, l + 1);
    }
    Bytes b;
    Pon16(&b, static_cast<uint32_t>(cuenta));
    for (long i = 0; i < cuenta; ++i) {
      Pon16(&b, static_cast<uint32_t>((n + i) & 0xFFFF));
      Pon32(&b, 0);
    }
    // Bits are set once the items are in place, because PonBit cannot reach octets that do not
    // exist yet.
    for (const ItemPerfil* it : items) {
      for (long bit : BitsItem(*it, true)) PonBit(&b, bit, n);
    }
    return b;
  }
  const int tam = TamTipoDispositivo(tipo);
  // Logic blocks of size 0 and unknown types add no octets, so what follows them in an image moves
  // up.
  if (tam <= 0) return {};
  if (Empieza(tipo, "BS")) {
    Bytes b(static_cast<std::size_t>(tam), 0);
    for (const ItemPerfil* it : items) {
      for (long bit : BitsItem(*it, false)) PonBit(&b, bit, n);
    }
    return b;
  }
  // Other types: the item at the setting's start decides.
  const ItemPerfil* it = items.empty() ? nullptr : items.front();
  // The first item with offset 0 wins, otherwise the first of the list. With no items the pointer
  // stays null, and the branches below must allow for that.
  for (const ItemPerfil* i : items) {
    if (i->offset == 0) {
      it = i;
      break;
    }
  }
  Bytes b;
  if (tipo == "BOL") {
    // An enumerated item gives its device number; otherwise a BOL is the parity of n whatever the
    // local type.
    b.push_back(static_cast<uint8_t>(Enumerado(it) ? Entero(it, n) & 0xFF : n % 2));
  } else if (tipo == "UI8") {
    b.push_back(static_cast<uint8_t>(Entero(it, n) & 0xFF));
  } else if (tipo == "UI16") {
    // Pon16 keeps the low 16 bits: 70000 is stored as 4464.
    Pon16(&b, static_cast<uint32_t>(Entero(it, n)));
  } else if (tipo == "SI16") {
    // The negative passes through uint32_t and keeps its two's complement low half: n = 5 gives
    // 0xFFFB, sent as FB FF.
    Pon16(&b, static_cast<uint32_t>(Enumerado(it) ? Entero(it, n) : -n));
  } else if (tipo == "UI32") {
    Pon32(&b, static_cast<uint32_t>(Entero(it, n)));
  } else if (tipo == "R32IEEESTD754") {
    float f = static_cast<float>(n);
    // The enumeration is tested first because its device text replaces n altogether, whatever the
    // local type.
    if (Enumerado(it)) {
      f = std::strtof(DispositivoEnumerado(*it, n).c_str(), nullptr);
    } else if (LocalBit(it)) {
      f = static_cast<float>(n % 2);
    } else if (it == nullptr || it->local == "FLOAT") {
      // A quarter is exact in binary, so the float holds n + 0.25 without rounding while n is
      // below 2^22.
      f = static_cast<float>(n) + 0.25f;
    }
    uint32_t bits;
    // Copying the octets reads the float's representation without breaking the aliasing rules.
    std::memcpy(&bits, &f, sizeof bits);
    Pon32(&b, bits);
  } else if (tipo == "CP24HMS") {
    // For n = 137 this gives hour 17, minute 17, second 47.
    b = {static_cast<uint8_t>(n % 24), static_cast<uint8_t>(n % 60), static_cast<uint8_t>((n + 30) % 60)};
  } else if (tipo == "CP56TIME2A") {
    // Milliseconds within the minute, at most 59250, so they fit 16 bits. For n = 137 they are
    // 17250, followed by minute 17, hour 17, day 26, month 6 and year 24.
    Pon16(&b, static_cast<uint32_t>((n % 60) * 1000 + 250));
    for (long v : {n % 60, n % 24, 1 + n % 28, 1 + n % 12, 24L}) b.push_back(static_cast<uint8_t>(v));
  } else if (Empieza(tipo, "OS8")) {
    std::string texto;
    if (Enumerado(it)) {
      texto = DispositivoEnumerado(*it, n);
    } else if (it == nullptr || it->local == "FLOAT" || it->local == "ASCII") {
      texto = std::to_string(n) + ".25";
    } else if (Empieza(it->local, "OS8")) {
      texto = "T" + std::to_string(n);
    } else {
      texto = std::to_string(LocalBit(it) ? n % 2 : n);
    }
    b.assign(static_cast<std::size_t>(tam), 0);
    // One octet less than the field is copied, which leaves a zero at the end: in a field of 4,
    // "137.25" becomes "137" and a NUL. The size is at least 1 here, so the subtraction cannot
    // wrap.
    std::memcpy(b.data(), texto.data(), std::min(texto.size(), b.size() - 1));
  } else if (Empieza(tipo, "BYTE") && it != nullptr && it->local == "DIRIP" && tam == 4) {
    b = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF), 20, 10};
  } else if (Empieza(tipo, "BYTE") && it != nullptr && it->local == "DIRMAC" && tam == 6) {
    b = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF), 0x30, 0x2B, 0x1A, 0};
  } else if (Empieza(tipo, "UI16") && tipo != "UI16") {
    // The plain UI16 was handled above; here tam is twice the number of words.
    for (int j = 0; j < tam / 2; ++j) Pon16(&b, static_cast<uint32_t>((n + j) & 0xFFFF));
  } else {
    // Also takes the address kinds whose size is not the 4 or 6 octets tested above.
    for (int j = 0; j < tam; ++j) b.push_back(static_cast<uint8_t>((n + j) & 0xFF));
  }
  return b;
}

}  // namespace

int TamTipoDispositivo(const std::string& tipo) {
  static const std::map<std::string, int> fijos = {
      {"BOL", 1}, {"UI8", 1}, {"UI16", 2}, {"SI16", 2}, {"UI32", 4}, {"R32IEEESTD754", 4},
      {"CP24HMS", 3}, {"CP56TIME2A", 7},
      // Logic blocks travel apart from the settings images.
      {"EDIG", 0}, {"SDIG", 0}, {"LEDS", 0}};
  // Fixed names go first, so that "UI16" is not taken for an array without its length.
  const auto it = fijos.find(tipo);
  if (it != fijos.end()) return it->second;
  // The digits between prefix and ending, or -1 if the ending is missing or something else stands
  // there. "BYTE4ARRAY" gives 4. The limit of six digits keeps atoi and the doubling below from
  // overflowing.
  auto numero = [&](std::size_t desde, const std::string& fin) -> int {
    if (tipo.size() <= desde + fin.size() || tipo.compare(tipo.size() - fin.size(), fin.size(), fin) != 0) return -1;
    const std::string n = tipo.substr(desde, tipo.size() - desde - fin.size());
    if (n.empty() || n.size() > 6 ||
        !std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      return -1;
    }
    return std::atoi(n.c_str());
  };
  if (tipo.rfind("BS", 0) == 0) {
    const int bits = numero(2, "ARRAY");
    // The length is in bits: BS16ARRAY takes 2 octets.
    return bits < 0 ? -1 : bits / 8;
  }
  if (tipo.rfind("BYTE", 0) == 0) return numero(4, "ARRAY");
  if (tipo.rfind("OS8", 0) == 0) return numero(3, "ASCII");
  if (tipo.rfind("UI16", 0) == 0) {
    const int n = numero(4, "ARRAY");
    return n < 0 ? -1 : 2 * n;
  }
  return -1;
}

// Set 2, table 1, group 3, unit 0, place 3 gives 1 + 3 + 30 + 0 + 2 + 101 = 137. Numbers are not
// unique: place 10 of one group equals place 0 of the next.
long NumeroAjuste(int conjunto, int tabla, int grupo, int unidad, int orden) {
  return 1L + orden + 10L * grupo + unidad + conjunto + 101L * tabla;
}

// The settings sets of a count line and their lines: a set whose number
// another already has is read past and left out.
bool LeeConjuntos(Lineas& l, PerfilProtocolo* perfil, std::string* error) {
  long n = 0;
  if (!l.Cuenta(&n)) return Falla(error, "conjuntos de ajustes mal contados");
  for (long i = 0; i < n; ++i) {
    ConjuntoPerfil c;
    long numero = 0;
    long grupos = 0;
    if (!l.Numero(&numero) || !l.Cuenta(&grupos)) return Falla(error, "conjunto de ajustes incompleto");
    c.numero = static_cast<int>(numero);
    for (long g = 0; g < grupos; ++g) {
      GrupoPerfil grupo;
      long gn = 0;
      long unidades = 0;
      long k = 0;
      if (!l.Numero(&gn) || !l.Numero(&unidades) || !l.Cuenta(&k)) {
        return Falla(error, "grupo incompleto en el conjunto " + std::to_string(numero));
      }
      grupo.numero = static_cast<int>(gn);
      // Clamped as a long, before the narrowing to int.
      grupo.unidades = static_cast<int>(std::clamp(unidades, 0L, 255L));
      for (long a = 0; a < k; ++a) {
        std::string tipo;
        l.Toma(&tipo);
        tipo = Mayusculas(tipo);
        // CPISUC is named apart because its size is -1, the same answer as for an unknown type.
        if (tipo != "CPISUC" && TamTipoDispositivo(tipo) < 0) {
          return Falla(error, "tipo desconocido en el perfil: " + tipo);
        }
        grupo.tipos.push_back(tipo);
      }
      c.grupos.push_back(std::move(grupo));
    }
    // Tested after the set's lines are consumed, so the cursor stands at the next set either way.
    // The first set with a number wins, including one from an earlier call on this profile.
    const bool repetido = std::any_of(perfil->conjuntos.begin(), perfil->conjuntos.end(),
                                      [&](const ConjuntoPerfil& x) { return x.numero == c.numero; });
    if (!repetido) perfil->conjuntos.push_back(std::move(c));
  }
  return true;
}

// Blanks go from the whole text, quoted names included; line ends stay, as the block reader needs
// them.
std::string SinBlancos(std::string texto) {
  texto.erase(std::remove_if(texto.begin(), texto.end(), [](char c) { return c == ' ' || c == '\t'; }), texto.end());
  return texto;
}

bool LeePerfilProtocolo(const std::string& original, PerfilProtocolo* perfil, std::string* error) {
  *perfil = PerfilProtocolo{};
  const std::string texto = SinBlancos(original);

  // The model line of the settings views: model, tables, identifier.
  Lineas modelo(Bloque(texto, "[{61850", "[}61850"));
  std::string linea;
  // The line is optional: without it n_tablas stays 0.
  if (modelo.Toma(&linea)) {
    const std::vector<std::string> campos = Separa(linea, ',');
    // The upper bound lies above 255 on purpose of the check below: 5000 becomes 1000 and is still
    // refused, while a negative count becomes 0.
    if (campos.size() >= 2) perfil->n_tablas = static_cast<int>(std::clamp(Numero(campos[1]), 0L, 1000L));
  }
  // The table travels in one octet: table bytes 0 to 255.
  if (perfil->n_tablas > 255) return Falla(error, "más tablas de las que caben en un octeto");

  const std::string protocolo = Bloque(texto, "[{PROCOME30]", "[}PROCOME30]");
  Lineas l(protocolo);
  if (l.Vacia()) return Falla(error, "el perfil no tiene bloque PROCOME30");
  l.Salta(1);  // identifier and model

  long n = 0;
  // From here on the reads share the cursor l, so the sections must keep this order: sets, state
  // types, record forms, settings, states.
  if (!LeeConjuntos(l, perfil, error)) return false;

  if (!l.Cuenta(&n)) return Falla(error, "tipos de estado mal contados");
  for (long i = 0; i < n; ++i) {
    std::string tipo;
    l.Toma(&tipo);
    tipo = Mayusculas(tipo);
    if (tipo != "CPISUC" && TamTipoDispositivo(tipo) < 0) return Falla(error, "tipo de estado desconocido: " + tipo);
    perfil->tipos_estado.push_back(tipo);
  }

  if (!LeeRegistros(l, perfil)) return Falla(error, "formatos de registros incompletos");

  // Settings come before states in the block, hence false first.
  for (bool estados : {false, true}) {
    if (!l.Cuenta(&n)) return Falla(error, estados ? "estados mal contados" : "ajustes mal contados");
    for (long i = 0; i < n; ++i) {
      ItemPerfil it;
      l.Toma(&linea);
      if (!LeeItem(linea, estados, &it)) return Falla(error, "línea de item no válida: " + linea);
      (estados ? perfil->estados : perfil->ajustes).push_back(std::move(it));
    }
  }

  Lineas bloques(Bloque(texto, "[{INFOESTADOP30]", "[}INFOESTADOP30]"));
  if (!bloques.Vacia()) {
    if (!bloques.Numero(&n)) return Falla(error, "bloques de estado mal contados");
    // The count is taken modulo 256, so 258 means 2 lines. It has not been checked against the
    // lines left, which is why the result of Toma is tested below.
    n &= 0xFF;
    for (long i = 0; i < n; ++i) {
      if (!bloques.Toma(&linea)) return Falla(error, "faltan bloques de estado");
      const std::vector<std::string> c = Separa(linea, ',');
      // The fifth, sixth and eighth numbers must be present but are not kept.
      if (c.size() != 9) return Falla(error, "bloque de estado sin nueve números: " + linea);
      BloqueEstadoPerfil b;
      b.tipo_id = static_cast<int>(Numero(c[0]));
      b.cot = static_cast<int>(Numero(c[1]));
      b.fun = static_cast<int>(Numero(c[2]));
      b.inf = static_cast<int>(Numero(c[3]));
      b.les = static_cast<int>(Numero(c[6]));
      b.parametro = static_cast<int>(Numero(c[8]));
      perfil->bloques.push_back(b);
    }
  }
  return true;
}

// Adds to the profile without clearing it, so it belongs after LeePerfilProtocolo, which resets
// it. Either block may be missing.
bool AnadeConfiguracionProtocolo(const std::string& original, PerfilProtocolo* perfil, std::string* error) {
  const std::string texto = SinBlancos(original);
  Lineas conjuntos(Bloque(texto, "[{CJTO_AJS_P30]", "[}CJTO_AJS_P30]"));
  if (!conjuntos.Vacia() && !LeeConjuntos(conjuntos, perfil, error)) return false;
  Lineas items(Bloque(texto, "[{TBL_CONV_AJS_P30]", "[}TBL_CONV_AJS_P30]"));
  if (items.Vacia()) return true;
  long n = 0;
  if (!items.Cuenta(&n)) return Falla(error, "ajustes de la configuración mal contados");
  for (long i = 0; i < n; ++i) {
    std::string linea;
    ItemPerfil it;
    items.Toma(&linea);
    if (!LeeItem(linea, false, &it)) return Falla(error, "línea de item no válida: " + linea);
    // Placed after the profile's own items, so among items of the same unit at offset 0 the
    // profile's one decides in Valor.
    perfil->ajustes.push_back(std::move(it));
  }
  return true;
}

Bytes ImagenGrupo(const PerfilProtocolo& perfil, const ConjuntoPerfil& conjunto, const GrupoPerfil& grupo,
                  int tabla, int unidad) {
  // The items of each place of the group: those of this unit, else those of
  // any unit (the units of a group share their layout).
  std::map<int, std::vector<const ItemPerfil*>> propios;
  // Both maps hold pointers into perfil.ajustes, valid as long as that vector is not changed.
  std::map<int, std::vector<const ItemPerfil*>> otros;
  for (const ItemPerfil& it : perfil.ajustes) {
    if (it.conjunto != conjunto.numero || it.grupo != grupo.numero || it.tipo != "TPAJNORMAL") continue;
    (it.unidad == unidad ? propios : otros)[it.orden].push_back(&it);
  }
  Bytes imagen;
  for (std::size_t k = 0; k < grupo.tipos.size(); ++k) {
    const int orden = static_cast<int>(k);
    const auto p = propios.find(orden);
    // Items of the unit itself replace the others for that place and are not merged with them. If
    // neither map has the place, otros[orden] creates an empty list and Valor encodes without an
    // item.
    const std::vector<const ItemPerfil*>& items = p != propios.end() ? p->second : otros[orden];
    const Bytes v = Valor(grupo.tipos[k], items, NumeroAjuste(conjunto.numero, tabla, grupo.numero, unidad, orden));
    imagen.insert(imagen.end(), v.begin(), v.end());
  }
  return imagen;
}

Bytes ImagenEstados(const PerfilProtocolo& perfil, std::vector<std::size_t>* inicios) {
  std::map<int, std::vector<const ItemPerfil*>> items;
  for (const ItemPerfil& it : perfil.estados) {
    if (it.tipo == "TPESNORMAL") items[it.orden].push_back(&it);
  }
  Bytes imagen;
  if (inicios != nullptr) inicios->clear();
  for (std::size_t i = 0; i < perfil.tipos_estado.size(); ++i) {
    // Noted before the element is appended; an element of size 0 therefore shares its start with
    // the next.
    if (inicios != nullptr) inicios->push_back(imagen.size());
    const Bytes v = Valor(perfil.tipos_estado[i], items[static_cast<int>(i)], 1 + static_cast<long>(i));
    imagen.insert(imagen.end(), v.begin(), v.end());
  }
  return imagen;
}

// Higher bits are dropped, which callers rely on to reduce wider numbers.
void Pon16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v & 0xFF));
  b->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Pon32(Bytes* b, uint32_t v) {
  Pon16(b, v & 0xFFFF);
  Pon16(b, v >> 16);
}

}  // namespace rele
