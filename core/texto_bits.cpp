/*
 * Trims, splits, compares and rewrites C strings, turns bytes into hexadecimal digits and back,
 * and reads or changes single bits of byte arrays. The small character helpers at the top sit
 * under the comparison, search and code readers, and DigitoHexAValor gives both hex readers,
 * through LeePar, and TextoACodigo the value of a digit. No call depends on an earlier one, but
 * AjustaTextoAncho answers in a buffer per thread that its next call overwrites. Lengths and
 * positions count bytes, so a UTF-8 letter outside ASCII takes more than one.
 */
#include "core/texto_bits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/avisos.h"
#include "core/formato.h"

namespace {

bool EsBlanco(char c) {
  // The <cctype> functions take the values of unsigned char or EOF; a plain char above 0x7F may be
  // negative, which would be undefined behaviour without the cast.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

char Minuscula(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The position of a letter is its bit: K is 1, H is 2, R is 4. Reordering the letters would change
// the meaning of masks already made; new letters go at the end.
constexpr char kAlfabetoAtributos[] = "KHR";

}  // namespace

// Trims the blanks at both ends, then takes off one pair of quotes, then cuts to tam_max - 1
// bytes. Since the trimming comes first, blanks inside the quotes stay: [  "ab "  ] becomes [ab ].
int LimpiaCadena(int tam_max, char* cadena) {
  if (cadena == nullptr) return 0;
  // Keeps tam_max - 1, used below as an index, from going negative.
  if (tam_max < 1) tam_max = 1;
  char* p = cadena;
  while (*p != '\0' && EsBlanco(*p)) ++p;
  std::size_t len = std::strlen(p);
  // Source and destination overlap, hence memmove; len + 1 takes the terminator along.
  std::memmove(cadena, p, len + 1);
  // The steps below read cadena[len - 1], so an empty text must leave here.
  if (len == 0) return 0;
  while (len > 0 && EsBlanco(cadena[len - 1])) cadena[--len] = '\0';
  if (cadena[0] == '"' && cadena[len - 1] == '"') {
    QuitaComillas(cadena);
    len = std::strlen(cadena);
  }
  if (len > static_cast<std::size_t>(tam_max - 1)) cadena[tam_max - 1] = '\0';
  return tam_max - 1;
}

void QuitaComillas(char* cadena) {
  if (cadena == nullptr) return;
  std::size_t len = std::strlen(cadena);
  ASERCION_TEXTO(len >= 2 && cadena[0] == '"' && cadena[len - 1] == '"',
                 "len >= 2 && cadena[0] == '\"' && cadena[len - 1] == '\"'");
  if (len < 2) {
    cadena[0] = '\0';
    return;
  }
  // Moves the len - 2 characters between the quotes; the terminator then goes where the last of
  // them used to end. For "ab" with its quotes len is 4, two characters move and cadena[2] closes
  // the text.
  std::memmove(cadena, cadena + 1, len - 2);
  cadena[len - 2] = '\0';
}

bool EntreComillas(const char* cadena) {
  if (cadena == nullptr) return false;
  std::size_t len = std::strlen(cadena);
  return len >= 1 && cadena[0] == '"' && cadena[len - 1] == '"';
}

// A null pointer counts as empty, and so does a text of nothing but blanks.
bool EsCadenaVacia(const char* cadena) {
  if (cadena == nullptr) return true;
  for (const char* p = cadena; *p != '\0'; ++p) {
    if (!EsBlanco(*p)) return false;
  }
  return true;
}

bool SoloBlancos(const char* cadena) {
  return EsCadenaVacia(cadena);
}

// Two characters become one, so the write position never passes the read position and one buffer
// is enough. A backslash before any other character is copied as it is; there is no escape for the
// backslash itself.
void InterpretaEscapes(char* cadena) {
  if (cadena == nullptr) return;
  char* escribe = cadena;
  for (const char* lee = cadena; *lee != '\0'; ++lee) {
    if (*lee == '\\' && (lee[1] == 'n' || lee[1] == 'N')) {
      *escribe++ = '\n';
      ++lee;
    } else if (*lee == '\\' && (lee[1] == 't' || lee[1] == 'T')) {
      *escribe++ = '\t';
      ++lee;
    } else {
      *escribe++ = *lee;
    }
  }
  *escribe = '\0';
}

// Takes a prefix of S, G, one digit and a backslash off the text: SG3\abc gives group 3 and abc.
// Without the prefix the group is 0 and the text is passed on whole, so the return value is what
// tells this from an explicit group 0.
bool SeparaPrefijoGrupo(char* resto, int* grupo, const char* texto) {
  if (texto == nullptr) texto = "";
  // The tests run left to right and stop at the first that fails, so a text shorter than the
  // prefix is not read beyond its terminator.
  if (texto[0] == 'S' && texto[1] == 'G' && std::isdigit(static_cast<unsigned char>(texto[2])) &&
      texto[3] == '\\') {
    if (grupo != nullptr) *grupo = texto[2] - '0';
    // resto may be the same buffer as texto; memmove allows for the overlap.
    if (resto != nullptr) std::memmove(resto, texto + 4, std::strlen(texto + 4) + 1);
    return true;
  }
  if (grupo != nullptr) *grupo = 0;
  if (resto != nullptr && resto != texto) std::memmove(resto, texto, std::strlen(texto) + 1);
  return false;
}

// Splits at the first space; tabs do not count. Just one space is dropped, so "ab  cd" gives "ab"
// and " cd". With no space, resto is left empty.
void SeparaPrimeraPalabra(const char* texto, char* primera, char* resto) {
  if (texto == nullptr) texto = "";
  const char* blanco = std::strchr(texto, ' ');
  std::size_t n = blanco != nullptr ? static_cast<std::size_t>(blanco - texto) : std::strlen(texto);
  const char* despues = blanco != nullptr ? blanco + 1 : texto + n;
  // Copied before primera is written: if primera is texto itself, its terminator lands on the
  // space and the rest must already be out of reach of the changes.
  std::string copia_resto(despues);
  if (primera != nullptr) {
    std::memmove(primera, texto, n);
    primera[n] = '\0';
  }
  if (resto != nullptr) std::memcpy(resto, copia_resto.c_str(), copia_resto.size() + 1);
}

char* AntePonTexto(const char* prefijo, char* texto, std::size_t tam) {
  if (texto == nullptr || tam == 0) return texto;
  // The result is built apart because texto is both a source and the destination.
  std::string resultado = std::string(prefijo != nullptr ? prefijo : "") + texto;
  if (resultado.size() > tam - 1) resultado.resize(tam - 1);
  std::memcpy(texto, resultado.c_str(), resultado.size() + 1);
  return texto + resultado.size();
}

// Returns the position of the terminator, not the start of the text.
char* CambiaCaracter(char* cadena, char de, char a) {
  if (cadena == nullptr) return nullptr;
  char* p = cadena;
  for (; *p != '\0'; ++p) {
    if (*p == de) *p = a;
  }
  return p;
}

// pares holds characters two by two, old then new; an odd one at the end is ignored. The pairs are
// applied one after another over the whole text, so a later pair also acts on what an earlier one
// wrote: "abbc" turns both a and b into c.
char* SustituyeCaracteres(char* cadena, const char* pares) {
  if (cadena == nullptr || pares == nullptr || *cadena == '\0' || *pares == '\0') return cadena;
  for (const char* par = pares; par[0] != '\0' && par[1] != '\0'; par += 2) {
    for (char* p = cadena; *p != '\0'; ++p) {
      if (*p == par[0]) *p = par[1];
    }
  }
  return cadena;
}

// Keeps letters, digits and the listed signs and turns the other bytes into '-', so "a b/c.txt"
// becomes "a-b-c.txt". The length does not change and is returned.
int NormalizaNombreFichero(char* cadena) {
  if (cadena == nullptr) return 0;
  int n = 0;
  for (char* p = cadena; *p != '\0'; ++p, ++n) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c) && std::strchr("#()-._", c) == nullptr) *p = '-';
  }
  return n;
}

int AMayusculas(char* cadena) {
  if (cadena == nullptr) return 0;
  int n = 0;
  for (char* p = cadena; *p != '\0'; ++p, ++n) {
    // Changes a to z alone; accented letters stay as they are, whatever the locale.
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return n;
}

int AMinusculas(char* cadena) {
  if (cadena == nullptr) return 0;
  int n = 0;
  for (char* p = cadena; *p != '\0'; ++p, ++n) {
    if (std::isupper(static_cast<unsigned char>(*p))) *p = Minuscula(*p);
  }
  return n;
}

int CompararSinMayusculas(const char* a, const char* b) {
  // The largest size_t as the limit leaves the terminator as the one thing that ends the
  // comparison.
  return CompararNSinMayusculas(a, b, static_cast<std::size_t>(-1));
}

// Negative, zero or positive as strcmp, over at most n characters; null is read as an empty text.
// The bytes are compared as unsigned, so those above 0x7F sort after ASCII.
int CompararNSinMayusculas(const char* a, const char* b, std::size_t n) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (std::size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(Minuscula(a[i]));
    int cb = static_cast<unsigned char>(Minuscula(b[i]));
    if (ca != cb) return ca - cb;
    // Both texts end here together; going on would read past their terminators.
    if (ca == 0) break;
  }
  return 0;
}

const char* BuscaSinMayusculas(const char* texto, const char* patron) {
  if (texto == nullptr) return nullptr;
  if (patron == nullptr || *patron == '\0') return texto;
  std::size_t n = std::strlen(patron);
  for (const char* p = texto; *p != '\0'; ++p) {
    // Near the end of texto fewer than n characters are left, but the comparison stops at the
    // terminator, which differs from the pattern's character there.
    if (CompararNSinMayusculas(p, patron, n) == 0) return p;
  }
  return nullptr;
}

std::string CopiaTexto128(const char (&campo)[128]) {
  // A full field may hold 128 characters and no terminator, so the search for the end is bounded
  // by the field.
  return std::string(campo, strnlen(campo, sizeof campo));
}

// Gives exactly ancho characters: a shorter text is padded with spaces and a longer one is cut
// with fin over its last characters. With ancho 5, "ab" becomes "ab   " and "abcdef" with ".."
// becomes "abc..". If ancho is 0 or less there is no padding, just the limit of the buffer.
const char* AjustaTextoAncho(const char* texto, int ancho, const char* fin) {
  thread_local char buffer[512];
  if (texto == nullptr) texto = "";
  if (fin == nullptr) fin = "";
  std::size_t len = std::strlen(texto);
  std::size_t copia = len < sizeof buffer - 1 ? len : sizeof buffer - 1;
  std::memcpy(buffer, texto, copia);
  buffer[copia] = '\0';
  if (ancho <= 0) return buffer;
  if (ancho > static_cast<int>(sizeof buffer) - 1) ancho = static_cast<int>(sizeof buffer) - 1;
  int len_fin = static_cast<int>(std::strlen(fin));
  ASERCION_TEXTO(ancho > len_fin, "ancho > (int)strlen (cad_fin)");
  for (std::size_t i = copia; i < static_cast<std::size_t>(ancho); ++i) buffer[i] = ' ';
  buffer[ancho] = '\0';
  if (len > static_cast<std::size_t>(ancho) && len_fin < ancho) {
    std::memcpy(buffer + ancho - len_fin, fin, static_cast<std::size_t>(len_fin));
  }
  return buffer;
}

const char* TextoDeCodigo(int32_t codigo, const TABLA_CODIGOS& tabla) {
  for (int i = 0; i < tabla.num && tabla.pares != nullptr; ++i) {
    if (tabla.pares[i].valor == codigo) return tabla.pares[i].texto;
  }
  // The backslashes keep two question marks and the '>' after them from being read as a trigraph.
  return "<<?\?\?>>";
}

std::string UneCadenasComa(const std::vector<std::string>& cadenas) {
  std::string resultado;
  for (std::size_t i = 0; i < cadenas.size(); ++i) {
    if (i > 0) resultado += ',';
    resultado += cadenas[i];
  }
  return resultado;
}

std::string TextoConversionCSV(const CONVERSION_CSV& conversion) {
  // Bounded by the array, which may be full and have no terminator.
  std::string path(conversion.path_en_csv, strnlen(conversion.path_en_csv, sizeof conversion.path_en_csv));
  return Formato("Path_en_csv=%s, func_conv=%d, num_parametros=%d, pars=%s", path.c_str(), conversion.func_conv,
                 static_cast<int>(conversion.parametros.size()), UneCadenasComa(conversion.parametros).c_str());
}

// True when the terminator turns up among the first n characters; it stops there and reads no
// further.
bool IdentificadorIncompleto(const char* identificador, int n) {
  if (identificador == nullptr) return true;
  for (int i = 0; i < n; ++i) {
    if (identificador[i] == '\0') return true;
  }
  return false;
}

// The smallest power of two strictly above the length: 5 gives 8, 8 gives 16, and an empty or null
// text gives 1. It stops growing at 2^30, before the shift could overflow an int.
int PotenciaDosMayor(const char* cadena) {
  std::size_t len = cadena != nullptr ? std::strlen(cadena) : 0;
  int potencia = 1;
  while (static_cast<std::size_t>(potencia) <= len && potencia < (1 << 30)) potencia <<= 1;
  return potencia;
}

// Takes the address of the pointer so it can also set it to null, which makes a second call
// harmless. The block must come from malloc or its family, as it goes to free.
void LiberaPuntero(void** puntero) {
  if (puntero == nullptr) return;
  if (*puntero != nullptr) std::free(*puntero);
  *puntero = nullptr;
}

std::string BytesAHex(const uint8_t* bytes, int n, bool con_separador, char separador) {
  static const char kDigitos[] = "0123456789abcdef";
  std::string texto;
  if (n < 0) {
    ASERCION_TEXTO(false, "tam_mem >= 0");
    return texto;
  }
  if (bytes == nullptr) return texto;
  texto.reserve(static_cast<std::size_t>(n) * 3);
  for (int i = 0; i < n; ++i) {
    texto.push_back(kDigitos[bytes[i] >> 4]);
    texto.push_back(kDigitos[bytes[i] & 0x0F]);
    // The separator goes between bytes and a space follows the last one: 0a and ff with ':' give
    // "0a:ff ".
    if (con_separador) texto.push_back(i + 1 < n ? separador : ' ');
  }
  return texto;
}

namespace {

// One pair of digits at the start of p, as "%02X" reads it: 1 when read.
int LeePar(const char* p, unsigned* valor) {
  if (!EsHex(p[0])) return 0;
  *valor = static_cast<unsigned>(DigitoHexAValor(p[0]));
  // A second character that is no digit is left out, so "7" alone reads as 7.
  if (EsHex(p[1])) *valor = *valor * 16 + static_cast<unsigned>(DigitoHexAValor(p[1]));
  return 1;
}

}  // namespace

// Two characters make each byte. If the text runs out first, the bytes beyond it are not touched;
// HexABytesRelleno sets them to 0 instead. With an odd count the last digit stands alone: "abc"
// gives 0xAB and 0x0C.
void HexABytes(const char* texto, uint8_t* bytes, int n) {
  if (texto == nullptr || bytes == nullptr || n <= 0) return;
  std::size_t len = std::strlen(texto);
  ASERCION_TEXTO(len >= static_cast<std::size_t>(n) * 2, "(int)strlen (buffer) >= (tam_mem * 2)");
  for (int i = 0; i < n && static_cast<std::size_t>(i) * 2 < len; ++i) {
    unsigned uint_aux = 0;
    int res = LeePar(texto + 2 * i, &uint_aux);
    ASERCION_TEXTO(res == 1, "res == 1");
    ASERCION_TEXTO(uint_aux < 256, "0 <= uint_aux && uint_aux < 256");
    bytes[i] = static_cast<uint8_t>(res == 1 ? uint_aux : 0);
  }
}

void HexABytesRelleno(const char* texto, uint8_t* bytes, int n) {
  if (bytes == nullptr || n <= 0) return;
  if (texto == nullptr) texto = "";
  std::size_t len = std::strlen(texto);
  int i = 0;
  for (; i < n && static_cast<std::size_t>(i) * 2 < len; ++i) {
    unsigned byteleido = 0;
    int res = LeePar(texto + 2 * i, &byteleido);
    ASERCION_TEXTO(res == 1, "res == 1");
    ASERCION_TEXTO(byteleido < 256, "0 <= byteleido && byteleido < 256");
    bytes[i] = static_cast<uint8_t>(res == 1 ? byteleido : 0);
  }
  for (; i < n; ++i) bytes[i] = 0;
}

void DejaSoloHex(char* texto) {
  if (texto == nullptr) return;
  char* escribe = texto;
  int kept = 0;
  for (const char* lee = texto; *lee != '\0'; ++lee) {
    // Digits past the first 2047 are dropped like the other characters.
    if (EsHex(*lee) && kept < 2047) {
      *escribe++ = *lee;
      ++kept;
    }
  }
  *escribe = '\0';
}

int DigitoHexAValor(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  AsercionFallida(__FILE__, __LINE__, "isxdigit (c)");
  return 0;
}

namespace {

// Reads texts such as "SA_0x1F", here 31, the prefix in either case. Returns -1 for null, another
// prefix, a character that is no hex digit, or a value too large; a prefix with nothing after it
// gives 0.
long TextoACodigo(const char* texto, char letra) {
  if (texto == nullptr) return -1;
  const char prefijo[] = {'s', static_cast<char>(std::tolower(letra)), '_', '0', 'x'};
  for (std::size_t i = 0; i < sizeof prefijo; ++i) {
    if (Minuscula(texto[i]) != prefijo[i]) return -1;
  }
  unsigned long valor = 0;
  for (const char* p = texto + sizeof prefijo; *p != '\0'; ++p) {
    if (!EsHex(*p)) return -1;
    // Tested before multiplying: 0x7FFFFFF is the largest value that can take one more digit, and
    // the result then ends at 0x7FFFFFFF, which fits a 32-bit long.
    if (valor > 0x7FFFFFFUL) return -1;  // beyond any code the lists use
    valor = valor * 16 + static_cast<unsigned long>(DigitoHexAValor(*p));
  }
  return static_cast<long>(valor);
}

}  // namespace

long TextoACodigoSA(const char* texto) { return TextoACodigo(texto, 'A'); }
long TextoACodigoSD(const char* texto) { return TextoACodigo(texto, 'D'); }
long TextoACodigoSC(const char* texto) { return TextoACodigo(texto, 'C'); }

void InvierteBytes(uint8_t* bytes, int n) {
  if (n < 0) {
    ASERCION_TEXTO(false, "tam_mem >= 0");
    return;
  }
  if (bytes == nullptr || n < 2) return;
  // The two indexes close in from the ends; with an odd count the middle byte stays where it is.
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

// Case matters and unknown letters are ignored: "KR" gives 1 | 4 = 5, and so does "RKxK".
uint32_t TextoAAtributos(const char* texto) {
  if (texto == nullptr) return 0;
  uint32_t mascara = 0;
  for (const char* p = texto; *p != '\0'; ++p) {
    for (int i = 0; kAlfabetoAtributos[i] != '\0'; ++i) {
      if (*p == kAlfabetoAtributos[i]) mascara |= 1u << i;
    }
  }
  return mascara;
}

bool TieneAtributo(uint32_t mascara, char letra) {
  for (int i = 0; kAlfabetoAtributos[i] != '\0'; ++i) {
    if (letra == kAlfabetoAtributos[i]) return (mascara & (1u << i)) != 0;
  }
  return false;
}

int LeeBit(const uint8_t* bits, int n) {
  if (n < 0) {
    ASERCION_TEXTO(false, "posic >= 0");
    return 0;
  }
  // n / 8 + 1 is the number of bytes up to the one holding the bit: bit 10 is bit 2 of byte 1, so
  // two bytes are checked.
  if (!CompruebaDireccion(__FILE__, __LINE__, bits, n / 8 + 1)) return 0;
  return (bits[n / 8] >> (n % 8)) & 1;
}

// Returns the whole byte as it stands after the change, while QuitaBit returns the position of its
// byte.
int PonBit(uint8_t* bits, int n) {
  if (n < 0) {
    ASERCION_TEXTO(false, "posic >= 0");
    return 0;
  }
  if (!CompruebaDireccion(__FILE__, __LINE__, bits, n / 8 + 1)) return 0;
  bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | (1u << (n % 8)));
  return bits[n / 8];
}

int QuitaBit(uint8_t* bits, int n) {
  if (n < 0) {
    ASERCION_TEXTO(false, "posic >= 0");
    return 0;
  }
  if (bits == nullptr) return n / 8;
  bits[n / 8] = static_cast<uint8_t>(bits[n / 8] & ~(1u << (n % 8)));
  return n / 8;
}

int CuentaBitsActivos(const uint8_t* bits, int n) {
  if (n <= 0) return 0;
  // Here n is a count, not a position, hence the n - 1: 8 bits need one byte and 9 need two.
  if (!CompruebaDireccion(__FILE__, __LINE__, bits, (n - 1) / 8 + 1)) return 0;
  int cuenta = 0;
  for (int i = 0; i < n; ++i) cuenta += (bits[i / 8] >> (i % 8)) & 1;
  return cuenta;
}

// Compares just the first n bits; the bits left over in the last byte may differ. Two null arrays
// are equal, one null and one not are different.
bool BitsIguales(const uint8_t* a, const uint8_t* b, int n) {
  if (n <= 0) return true;
  if (a == nullptr || b == nullptr) return a == b;
  for (int i = 0; i < n; ++i) {
    if (((a[i / 8] >> (i % 8)) & 1) != LeeBit(b, i)) return false;
  }
  return true;
}

void BitsAleatorios(uint8_t* bits, int num_bytes) {
  if (bits == nullptr) return;
  for (int i = 0; i < num_bytes * 8; ++i) {
    // Both branches write, so no bit keeps its earlier value. The sequence comes from rand and
    // repeats with the same seed.
    if (std::rand() % 2 == 0) PonBit(bits, i);
    else QuitaBit(bits, i);
  }
}

int BuscaEntero(const int* array, int n, int valor) {
  if (array == nullptr) return -1;
  for (int i = 0; i < n; ++i) {
    if (array[i] == valor) return i;
  }
  return -1;
}

std::string SinRellenoAsteriscos(std::string texto) {
  std::string limpio;
  limpio.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] != '*') {
      limpio += texto[i++];
      continue;
    }
    // A run of asterisks that ends a word pads it; one inside a word, or a
    // word of asterisks alone, stays.
    std::size_t fin = i;
    while (fin < texto.size() && texto[fin] == '*') ++fin;
    // Looks at what has been kept so far, not at the original text. In "A*B ** C**" the first run
    // is inside a word and the second follows a space, so both stay; the last ends a word and
    // goes: "A*B ** C".
    const bool tras_palabra = !limpio.empty() && limpio.back() != ' ';
    const bool fin_palabra = fin == texto.size() || texto[fin] == ' ';
    if (!(tras_palabra && fin_palabra)) limpio.append(texto, i, fin - i);
    i = fin;
  }
  return limpio;
}
