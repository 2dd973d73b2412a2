/*
 * Checks and converts the numbers, addresses, hours and masks that users type or that imported
 * tables hold, and formats numbers back to text. Functions that validate dialog items show a
 * message when aviso is set, while those for table values write a line to a report instead.
 * Integers pass through CogeEntero, decimals through TextoADecimal, and IP and MAC addresses
 * through LeeCamposNumericos. Decimals with a minimum and a step are matched by one grid search,
 * BuscaEnRejilla, which validation, adjustment and indexing share. Several converters expect text
 * that its validator has already accepted.
 */
#include "core/validadores.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "platform/text_encoding.h"

namespace {

// The cast is needed because isspace is undefined for negative values, which a plain char holds
// for accented letters on many platforms.
bool EsBlancoTexto(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EsDigito(char c) {
  return c >= '0' && c <= '9';
}

bool EsDigitoHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Limits rather than wraps, so a huge number stays huge in the range check that follows and can't
// turn into a small valid one.
int32_t Satura32(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The texts this program reads carry a point whatever the user's locale.
locale_t LocaleC() {
  // Created once on the first call and kept for the rest of the run, so no caller has to free it.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The walk along a step grid ends within a few steps of where it starts;
// this bounds it when precision or a value that is not a number would keep
// it going.
constexpr int kMaxPasosRejilla = 64;

// Text of a control as read into a buffer of tam bytes.
std::string TextoControl(const platform::DialogItems& dlg, int control, std::size_t tam = 64) {
  std::string texto = dlg.ItemText(control);
  platform::TruncateUtf8(texto, tam - 1);
  return texto;
}

// Reads up to n integer fields with a separator between them, as the C
// scanner would with "%d.%d..." (base 10) or "%X-%X..." (base 16): blanks
// and a sign before each number, "0x" before a hexadecimal one. Separator 0
// takes '-', '.' or ':', the one after the first field for all of them. Returns
// the number of fields read; values saturate far beyond any byte.
int LeeCamposNumericos(const char* texto, int base, char separador, int n, long long campos[]) {
  // Entries of campos past the returned count are never written, so callers must check the count
  // before using them.
  if (texto == nullptr) return 0;
  const char* p = texto;
  int leidos = 0;
  while (leidos < n) {
    if (leidos > 0) {
      // The first separator found is adopted for the rest: in "00-11:22" it becomes '-', the ':'
      // does not match and two fields are returned.
      if (separador == 0 && (*p == '-' || *p == '.' || *p == ':')) separador = *p;
      // The test for 0 keeps the walk inside the text: with no separator chosen yet, the
      // terminator would equal separador and p would step past the end.
      if (*p != separador || separador == 0) break;
      ++p;
    }
    while (EsBlancoTexto(*p)) ++p;
    bool negativo = false;
    if (*p == '+' || *p == '-') negativo = *p++ == '-';
    // The prefix is skipped only when a hexadecimal digit follows. Otherwise the 0 is read as the
    // field's value and reading stops at the x.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && EsDigitoHex(p[2])) p += 2;
    long long valor = 0;
    const char* cifras = p;
    while (base == 16 ? EsDigitoHex(*p) : EsDigito(*p)) {
      const int d = EsDigito(*p) ? *p - '0' : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
      // Capping at every digit keeps the product far from overflowing, however long the number is,
      // and still leaves it above any limit of a byte.
      valor = std::min(valor * base + d, 0xFFFFFFFFFFLL);
      ++p;
    }
    // No digits where a number should start: the field isn't counted and reading ends.
    if (p == cifras) break;
    campos[leidos++] = negativo ? -valor : valor;
  }
  return leidos;
}

bool TodosEnByte(const long long campos[], int n) {
  for (int i = 0; i < n; ++i) {
    if (campos[i] < 0 || campos[i] > 0xFF) return false;
  }
  return true;
}

// The first line of an import report entry.
std::string LineaInforme(const char* nombre, const char* valor, int tabla) {
  // The line ends with a tab, so a caller can add a further column. The value goes through
  // TextoValorInforme, which keeps tabs and line breaks in it from upsetting the columns.
  const std::string rotulo_valor = Traduce("Valor");
  const std::string rotulo_tabla = Traduce("Tabla");
  return Formato("%s\t%s:%s\t%s:%d\t", nombre != nullptr ? nombre : "", rotulo_valor.c_str(),
                 TextoValorInforme(valor).c_str(), rotulo_tabla.c_str(), tabla);
}

std::string TextoLimites(float minimo, float maximo, float paso) {
  return Formato(TraduceFormato("tkMsgMIN%fMAX%fINC%f"), static_cast<double>(minimo), static_cast<double>(maximo),
                 static_cast<double>(paso));
}

// Both limits are widened by the same fraction of a step that the grid search tolerates, so
// rounding can't push a value at the very limit out of range.
bool FueraDeRango(double valor, float minimo, float maximo, float paso) {
  return valor < minimo - kToleranciaPaso * paso || valor > maximo + kToleranciaPaso * paso;
}

// The grid value strictly within the tolerance of valor, searched from the
// start of the grid walk.
bool BuscaEnRejilla(double valor, float minimo, float paso, double& hallado, double& indice, double& inferior,
                    double& superior) {
  const double tolerancia = kToleranciaPaso * paso;
  // Starting near valor instead of at minimo keeps the walk short and adds up little rounding
  // error. For minimo 0, step 0.5 and valor 1.5 it starts at 0.5 with indice 1 and finds 1.5 with
  // indice 3.
  double h = InicioRejilla(valor, minimo, paso);
  indice = paso > 0 ? std::round((h - minimo) / paso) : 0;
  for (int i = 0; i < kMaxPasosRejilla; ++i, h += paso, indice += 1) {
    if (valor - tolerancia < h && h < valor + tolerancia) {
      hallado = h;
      return true;
    }
    // Once h has passed valor no later step can match. The neighbours are then h and the step
    // before it: for 1.3 on a grid of 0.5 they are 1.0 and 1.5. They are set only when the search
    // fails, and hallado only when it succeeds.
    if (h >= valor + tolerancia) break;
  }
  inferior = h - paso;
  superior = h;
  return false;
}

}  // namespace

std::string TextoValorInforme(const char* texto) {
  // A file may hold megabytes in one value: the line shows its start.
  constexpr std::size_t kMaxCaracteres = 64;
  std::string t;
  // A line break or a tab in the value would break the report's line and
  // its columns: it is shown as its escape.
  for (const char* p = texto != nullptr ? texto : ""; *p != '\0'; ++p) {
    if (*p == '\n') {
      t += "\\n";
    } else if (*p == '\r') {
      t += "\\r";
    } else if (*p == '\t') {
      t += "\\t";
    } else {
      t += *p;
    }
  }
  // Counted in characters after escaping, so an escaped line break counts as two. A text of 70
  // letters shows its first 64 and then "...".
  if (platform::Utf8Length(t) <= kMaxCaracteres) return t;
  platform::TruncateUtf8(t, kMaxCaracteres);
  return t + "...";
}

// Checks the whole text with a small state machine before converting, because strtoll alone would
// accept "12abc" as 12. resultado is written only on success. The step is not tested here;
// ValidaItemEntero does that.
bool CogeEntero(const char* texto, int32_t& resultado, int32_t minimo, int32_t maximo, int32_t /*paso*/,
                bool aviso) {
  if (texto == nullptr) texto = "";
  int base = 10;
  const char* p = texto;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // 0 leading blanks, 1 after a sign, 2 in digits, 3 trailing blanks.
  int estado = 0;
  bool bien = true;
  for (; *p != '\0' && bien; ++p) {
    const char c = *p;
    const bool digito = base == 16 ? EsDigitoHex(c) : EsDigito(c);
    switch (estado) {
      case 0:
        if (EsBlancoTexto(c)) break;
        if (base == 10 && (c == '+' || c == '-')) estado = 1;
        else if (digito) estado = 2;
        else bien = false;
        break;
      case 1:
        if (EsDigito(c)) estado = 2;
        else bien = false;
        break;
      // After the digits only blanks may follow: " 12 " is accepted, while "12 3" is refused at
      // the 3.
      case 2:
        if (EsBlancoTexto(c)) estado = 3;
        else if (!digito) bien = false;
        break;
      default:
        if (!EsBlancoTexto(c)) bien = false;
        break;
    }
  }
  // Ending in state 0 or 1 means that no digit was seen, as with an empty text or a lone sign.
  if (!bien || (estado != 2 && estado != 3)) {
    if (aviso) {
      MensajeBoxId(IDS_ENTERO_NO_VALIDO);
      MensajeBox("%s", texto);
    }
    return false;
  }

  int32_t valor;
  if (base == 16) {
    unsigned long long v = std::strtoull(texto, nullptr, 16);
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    // Hexadecimal texts give the 32-bit pattern, not the magnitude: 0xFFFFFFFF becomes -1, and it
    // is -1 that is compared with the limits.
    valor = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    // strtoll limits to 64 bits and Satura32 to 32, so "3000000000" is compared, and shown in the
    // message, as 2147483647.
    valor = Satura32(std::strtoll(texto, nullptr, 10));
  }
  if (valor < minimo) {
    if (aviso) MensajeBox(TraduceFormato("tkMsgVAL%dLOWERTHANLIMIT%d_INT"), valor, minimo);
    return false;
  }
  if (valor > maximo) {
    if (aviso) MensajeBox(TraduceFormato("tkMsgVAL%dHIGHERTHANLIMIT%d_INT"), valor, maximo);
    return false;
  }
  resultado = valor;
  return true;
}

// Finds the extent of the number itself and lets strtod_l convert just that part, so "inf", "nan"
// and hexadecimal forms are not taken as numbers. With no number the result is 0 and *fin equals
// texto, which is how a caller can tell it from a real zero.
double TextoADecimal(const char* texto, const char** fin) {
  if (fin != nullptr) *fin = texto;
  if (texto == nullptr) return 0.0;
  const char* p = texto;
  while (EsBlancoTexto(*p)) ++p;
  const char* inicio = p;
  if (*p == '+' || *p == '-') ++p;
  const char* cifras = p;
  while (EsDigito(*p)) ++p;
  bool hay_cifras = p != cifras;
  if (*p == '.') {
    ++p;
    const char* decimales = p;
    while (EsDigito(*p)) ++p;
    // Digits on either side of the point are enough: ".5" and "5." are numbers, "." is not.
    hay_cifras = hay_cifras || p != decimales;
  }
  if (!hay_cifras) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // The exponent counts only if it has digits. For "1e" the value is 1 and *fin points at the
    // 'e'.
    if (EsDigito(*q)) {
      while (EsDigito(*q)) ++q;
      p = q;
    }
  }
  const std::string numero(inicio, p);
  const int errno_antes = errno;
  double valor = strtod_l(numero.c_str(), nullptr, LocaleC());
  errno = errno_antes;  // out of range gives +-HUGE_VAL or 0, as callers expect
  if (fin != nullptr) *fin = p;
  return valor;
}

// Despite its name it only checks: the value read is dropped, and a message is always shown when
// the text is refused.
bool LeeItemEntero(const platform::DialogItems& dlg, int control, int32_t minimo, int32_t maximo,
                   int32_t /*ignorado*/) {
  int32_t valor;
  return CogeEntero(TextoControl(dlg, control).c_str(), valor, minimo, maximo, 0, true);
}

bool ValidaItemEntero(const platform::DialogItems& dlg, int control, int32_t minimo, int32_t maximo, int32_t paso,
                      bool aviso) {
  int32_t valor;
  if (!CogeEntero(TextoControl(dlg, control).c_str(), valor, minimo, maximo, paso, aviso)) return false;
  // With equal limits just one value can get this far, so the step has nothing left to decide.
  if (minimo == maximo) return true;
  if (paso == 0) {
    // A profile fault: there is no grid to check against.
    ASERCION_TEXTO(false, "incr != 0");
    return true;
  }
  // Widened to 64 bits because the difference between two 32-bit numbers may not fit in 32. With
  // minimo 5 and paso 10, 25 passes (20 % 10 = 0) and 27 does not (22 % 10 = 2).
  if ((static_cast<int64_t>(valor) - minimo) % paso == 0) return true;
  if (aviso) MensajeBox(TraduceFormato("%d no es compatible con Max=%d, min=%d, inc=%d"), valor, maximo, minimo, paso);
  return false;
}

// Meant for a control that was validated before, so a text that fails is reported as a program
// fault too. A value between two steps goes down to the lower one: 27 with minimo 5 and paso 10
// gives 25.
bool LeeItemEnteroPaso(const platform::DialogItems& dlg, int control, int32_t& resultado, int32_t minimo,
                       int32_t maximo, int32_t paso) {
  int32_t valor;
  if (!CogeEntero(TextoControl(dlg, control).c_str(), valor, minimo, maximo, paso, true)) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (minimo == maximo) {
    resultado = minimo;
  } else if (paso == 0) {
    ASERCION_TEXTO(false, "incr != 0");
    resultado = valor;
  } else {
    const int64_t desde_minimo = static_cast<int64_t>(valor) - minimo;
    resultado = static_cast<int32_t>(valor - desde_minimo % paso);
  }
  return true;
}

bool ValidaItemDecimal(platform::DialogItems& dlg, int control, float minimo, float maximo, float paso, bool aviso) {
  const std::string texto = TextoControl(dlg, control);
  const char* p = texto.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  const char* fin;
  const double valor = TextoADecimal(p, &fin);
  while (*fin == ' ' || *fin == '\t') ++fin;

  std::string motivo;
  // An empty text also leaves fin on the terminator with a value of 0, so the second test is what
  // refuses it: a zero must be typed starting with '0'.
  if (*fin != '\0' || (valor == 0.0 && *p != '0')) {
    motivo = Formato(TraduceFormato("No es un decimal válido: %s.\n"), texto.c_str());
  } else if (FueraDeRango(valor, minimo, maximo, paso)) {
    motivo = Formato(TraduceFormato("Fuera de rango: %s.\n"), texto.c_str());
  } else if (paso >= kPasoMinimo) {
    double inferior, superior;
    if (!ValoresCercanos(valor, minimo, paso, inferior, superior)) {
      motivo = Formato(TraduceFormato("No es un valor válido: %s.\n"), texto.c_str());
      motivo += Formato(TraduceFormato("tkMsgCLOSEST_LOVAL%fHIVAL%f"), inferior, superior);
    } else {
      // An accepted value is written back to the control in the step's own precision: with a step
      // of 0.5, "3.5000" becomes "3.5". A refused text is left as typed.
      dlg.SetItemText(control, Formato("%01.*lf", NumDecimales(paso), AjustaAPaso(minimo, paso, valor)));
    }
  }
  if (motivo.empty()) return true;
  if (aviso) MensajeBox("%s", (motivo + TextoLimites(minimo, maximo, paso)).c_str());
  return false;
}

bool ValidaItemHora(const platform::DialogItems& dlg, int control, bool desde_0001, bool aviso) {
  return ValidaTextoHora(TextoControl(dlg, control).c_str(), desde_0001, aviso);
}

// tam_maximo counts the terminator: 16 allows 15 characters, which is the number shown in the
// message. Zero or less refuses every text.
bool ValidaItemLongitud(const platform::DialogItems& dlg, int control, int tam_maximo, bool aviso) {
  const std::size_t largo = platform::Utf8Length(dlg.ItemText(control));
  if (tam_maximo > 0 && largo < static_cast<std::size_t>(tam_maximo)) return true;
  if (aviso) MensajeBox(TraduceFormato("Cadena demasiado larga(máximo=%d)"), tam_maximo - 1);
  return false;
}

bool ValidaItemMAC(const platform::DialogItems& dlg, int control, const uint8_t minimo[6], const uint8_t maximo[6],
                   bool aviso) {
  const std::string texto = TextoControl(dlg, control);
  // The format check has to come first: TextoAMAC expects six fields and keeps just the low byte
  // of each.
  if (!ValidaTextoMAC(texto.c_str(), aviso)) return false;
  uint8_t valor[6] = {};
  TextoAMAC(texto.c_str(), valor);
  if (!EsMenorOIgualMAC(minimo, valor)) {
    if (aviso) MensajeBox("%s", Traduce("Menor que el mínimo"));
    return false;
  }
  if (!EsMenorOIgualMAC(valor, maximo)) {
    if (aviso) MensajeBox("%s", Traduce("Mayor que el máximo"));
    return false;
  }
  return true;
}

// Writes as many bytes as there were fields, so after a false result the end of resultado still
// holds its old content. Fields are not checked for range here.
bool LeeItemMAC(const platform::DialogItems& dlg, int control, uint8_t resultado[6]) {
  long long campos[6];
  const int num_campos = LeeCamposNumericos(TextoControl(dlg, control).c_str(), 16, 0, 6, campos);
  for (int i = 0; i < num_campos; ++i) resultado[i] = static_cast<uint8_t>(campos[i]);
  ASERCION(num_campos == 6);
  return num_campos == 6;
}

// At most 127 bytes are copied over the zeroed buffer, so the last byte is always a terminator.
void LeeItemTexto128(const platform::DialogItems& dlg, int control, uint8_t (&resultado)[128]) {
  std::memset(resultado, 0, sizeof resultado);
  const std::string texto = platform::Utf8ToCp1252(dlg.ItemText(control));
  std::memcpy(resultado, texto.data(), std::min(texto.size(), sizeof resultado - 1));
}

bool ValidaTextoIP(const char* texto, bool aviso) {
  long long campos[4];
  // The count is tested before the values, because with fewer than four fields the rest of campos
  // is not set.
  if (LeeCamposNumericos(texto, 10, '.', 4, campos) == 4 && TodosEnByte(campos, 4)) return true;
  if (aviso) MensajeBox("%s", Traduce("Formato no válido 0.0.0.0 a 255.255.255.255"));
  return false;
}

// Besides filling the array it returns the last byte: a text whose fourth field is 20 returns 20.
// Bytes without a field keep what the caller had in them.
uint8_t TextoAIP(const char* texto, uint8_t resultado[4]) {
  long long campos[4];
  const int num_campos = LeeCamposNumericos(texto, 10, '.', 4, campos);
  for (int i = 0; i < num_campos; ++i) resultado[i] = static_cast<uint8_t>(campos[i]);
  ASERCION_TEXTO(num_campos == 4, "FALSE");
  return resultado[3];
}

bool ValidaTextoMAC(const char* texto, bool aviso) {
  long long campos[6];
  if (LeeCamposNumericos(texto, 16, 0, 6, campos) == 6 && TodosEnByte(campos, 6)) return true;
  if (aviso) MensajeBox("%s", Traduce("Formato no válido 00-00-00-00-00-00 a FF-FF-FF-FF-FF-FF"));
  return false;
}

void TextoAMAC(const char* texto, uint8_t resultado[6]) {
  long long campos[6];
  const int num_campos = LeeCamposNumericos(texto, 16, 0, 6, campos);
  for (int i = 0; i < num_campos; ++i) resultado[i] = static_cast<uint8_t>(campos[i]);
  ASERCION_TEXTO(num_campos == 6, "FALSE");
}

bool ValidaTextoHora(const char* texto, bool desde_0001, bool aviso) {
  const char* t = texto != nullptr ? texto : "";
  // Each test stops at the terminator, so a short text is never read past.
  bool bien = EsDigito(t[0]) && EsDigito(t[1]) && t[2] == ':' && EsDigito(t[3]) && EsDigito(t[4]);
  if (bien) {
    const int horas = (t[0] - '0') * 10 + (t[1] - '0');
    const int minutos = (t[3] - '0') * 10 + (t[4] - '0');
    // Hour 24 is allowed only as 24:00, so 24:01 fails. desde_0001 takes away 00:00 alone.
    bien = horas <= 24 && minutos <= 59 && (horas < 24 || minutos == 0) &&
           !(desde_0001 && horas == 0 && minutos == 0);
  }
  if (!bien && aviso) {
    MensajeBox("%s", Traduce(desde_0001 ? "Formato no válido (00:01 a 24:00)" : "Formato no válido (00:00 a 24:00)"));
  }
  return bien;
}

// Characters missing at the end come from the "00:00" template, so "12" gives 12, 0, 0 and a null
// text midnight. Nothing is checked to be a digit; ValidaTextoHora has to accept the text first.
void TextoAHora(const char* texto, uint8_t resultado[3]) {
  char t[5] = {'0', '0', ':', '0', '0'};
  if (texto != nullptr) {
    for (int i = 0; i < 5 && texto[i] != '\0'; ++i) t[i] = texto[i];
  }
  resultado[0] = static_cast<uint8_t>((t[0] - '0') * 10 + (t[1] - '0'));
  resultado[1] = static_cast<uint8_t>((t[3] - '0') * 10 + (t[4] - '0'));
  resultado[2] = 0;
}

// Accepts masks made of ones followed by zeros, with from 1 to 31 ones, since the first bit must
// be one and the last zero.
bool ValidaMascaraRed(const uint8_t mascara[4], bool aviso) {
  std::string mensaje;
  if ((mascara[0] & 0x80) == 0) {
    mensaje = Traduce("La máscara debe empezar por uno");
  } else if ((mascara[3] & 0x01) != 0) {
    mensaje = Traduce("La máscara debe acabar en cero");
  } else {
    // Kept across the four bytes, with bit 0 as the highest of each. For the bytes FF 00 FF 00 it
    // is set in byte 1, and the message names byte=2, bit=0.
    bool hubo_cero = false;
    for (int byte = 0; byte < 4 && mensaje.empty(); ++byte) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((mascara[byte] & (0x80 >> bit)) == 0) {
          hubo_cero = true;
        } else if (hubo_cero) {
          mensaje = Formato(TraduceFormato("La máscara no puede pasar de cero a uno, byte=%d, bit=%d"), byte, bit);
          break;
        }
      }
    }
  }
  if (mensaje.empty()) return true;
  if (aviso) MensajeBox("%s", mensaje.c_str());
  return false;
}

// Takes exactly two digits, a point and two digits: "03.12" gives 3 and 12. The first number is
// stored before the second is checked, so resultado may have changed even when the result is
// false.
bool LeeVersionDosCifras(uint8_t resultado[2], const char* texto) {
  if (texto == nullptr || std::strlen(texto) != 5) return false;
  if (!EsDigito(texto[0]) || !EsDigito(texto[1]) || texto[2] != '.') return false;
  resultado[0] = static_cast<uint8_t>((texto[0] - '0') * 10 + (texto[1] - '0'));
  if (!EsDigito(texto[3]) || !EsDigito(texto[4])) return false;
  resultado[1] = static_cast<uint8_t>((texto[3] - '0') * 10 + (texto[4] - '0'));
  return true;
}

// Reads the first number only, so "1F-2A" gives 31. Text without a number gives 0, which can't be
// told apart from a real zero.
uint32_t TextoHexAEntero(const char* texto) {
  long long campo = 0;
  if (LeeCamposNumericos(texto, 16, 0, 1, &campo) != 1) return 0;
  return static_cast<uint32_t>(campo);
}

bool ValidaValorTablaIP(const char* informe, const char* valor, const char* nombre, int tabla) {
  if (ValidaTextoIP(valor, false)) return true;
  // The line goes in as an argument of "%s" because the value comes from a file and could contain
  // '%' itself.
  EscribeLineaEnFichero(informe, "%s", LineaInforme(nombre, valor, tabla).c_str());
  return false;
}

bool ValidaValorTablaMAC(const char* informe, const char* valor, const char* nombre, int tabla) {
  if (ValidaTextoMAC(valor, false)) return true;
  EscribeLineaEnFichero(informe, "%s", LineaInforme(nombre, valor, tabla).c_str());
  return false;
}

bool ValidaValorTablaHora(const char* informe, const char* valor, const char* nombre, int tabla) {
  if (ValidaTextoHora(valor, false, false)) return true;
  EscribeLineaEnFichero(informe, "%s", LineaInforme(nombre, valor, tabla).c_str());
  return false;
}

bool ValidaValorTablaDecimal(const char* informe, const char* nombre, int tabla, float minimo, float maximo,
                             float paso, const char* valor) {
  const double v = TextoADecimal(valor);
  const bool fuera = FueraDeRango(v, minimo, maximo, paso);
  // The limits themselves are always valid, even when the grid misses one: from 0 to 10 in steps
  // of 3, the value 10 is accepted.
  if (v == static_cast<double>(minimo) || v == static_cast<double>(maximo)) return true;
  if (!fuera) {
    if (paso < kPasoMinimo) return true;
    double inferior, superior;
    if (ValoresCercanos(v, minimo, paso, inferior, superior)) {
      // The value must also survive being written with the step's decimals. With a step of 0.5,
      // 1.5001 would come back as 1.5, so it is refused even if it lies within the tolerance.
      const std::string escrito = Formato("%01.*lf", NumDecimales(paso), AjustaAPaso(minimo, paso, v));
      if (TextoADecimal(escrito.c_str()) == v) return true;
    }
  }
  std::string linea = LineaInforme(nombre, valor, tabla);
  if (fuera) {
    linea += Traduce("Fuera de rango:");
  } else {
    linea += Formato(TraduceFormato("No es un valor válido: %s.\n"), TextoValorInforme(valor).c_str());
  }
  // One line in the report: the message's own line break becomes a blank.
  while (!linea.empty() && (linea.back() == '\n' || linea.back() == '\r')) linea.pop_back();
  linea += ' ';
  linea += TextoLimites(minimo, maximo, paso);
  EscribeLineaEnFichero(informe, "%s", linea.c_str());
  return false;
}

// True when valor is on the grid. inferior and superior are then left unset, except with a step
// under kPasoMinimo, where both take valor; on false they hold the grid values around it.
bool ValoresCercanos(double valor, float minimo, float paso, double& inferior, double& superior) {
  if (paso < kPasoMinimo) {
    inferior = superior = valor;
    return true;
  }
  double hallado, indice;
  return BuscaEnRejilla(valor, minimo, paso, hallado, indice, inferior, superior);
}

double AjustaAPaso(float minimo, float paso, double valor) {
  if (paso < kPasoMinimo) return valor;
  double hallado, indice, inferior, superior;
  if (!BuscaEnRejilla(valor, minimo, paso, hallado, indice, inferior, superior)) return valor;
  // Adding up steps from a negative minimum can end in a tiny remainder where zero should be,
  // which would print as "-0.0". Under 0.05 or half a step, whichever is smaller, it becomes 0.
  if (std::fabs(hallado) < std::min(0.05, paso / 2.0)) hallado = 0.0;
  return hallado;
}

// Returns the position counted from minimo and replaces valor by the grid value. -1 means that
// there is no usable step or the value is off the grid, and valor is then unchanged.
int AjustaARejillaFloat(float minimo, float paso, float& valor) {
  if (paso < kPasoMinimo) return -1;
  double hallado, indice, inferior, superior;
  if (!BuscaEnRejilla(valor, minimo, paso, hallado, indice, inferior, superior) || indice > INT32_MAX) return -1;
  valor = static_cast<float>(hallado);
  return static_cast<int>(indice);
}

// Goes back two whole steps from the nearest lower one, as a margin for rounding in the division,
// but never below minimo. A value under the minimum starts at the minimum.
double InicioRejilla(double valor, float minimo, float paso) {
  const double desde_minimo = valor - minimo;
  double k = 0;
  if (desde_minimo > 0 && paso > 0) k = std::floor(desde_minimo / paso);
  return minimo + std::max(k - 2, 0.0) * paso;
}

// Equal means closer than half a step: with a step of 0.5, 1.0 and 1.2 are equal, 1.0 and 1.3 are
// not.
bool FloatIgualesConPaso(float a, float b, float paso) {
  if (paso < kPasoMinimo) return a == b;
  return std::fabs(static_cast<double>(b) - a) < paso / 2.0;
}

int PasosEntre(float desde, float hasta, float paso) {
  if (paso < kPasoMinimo) return 0;
  // The extra third of a step makes up for quotients that rounding leaves just under a whole
  // number: from 0 to 1 by 0.1 gives about 10.33, cut to 10.
  const double pasos = (paso / 3.0 + hasta - desde) / paso;
  // Written as a negated range so that a NaN, which fails both comparisons, also ends here instead
  // of in the cast, where it would be undefined.
  if (!(pasos > INT32_MIN && pasos < INT32_MAX)) return pasos > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int>(pasos);
}

// No absolute value is taken, so negative numbers give true as well.
bool FloatMenorEpsilon(double x) {
  return x < 1e-9;
}

namespace {

// memcpy is the well-defined way to see a float's bits; reading it through a uint32_t pointer
// would break the aliasing rules.
uint32_t BitsDe(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace

bool EsInfinito(float x) {
  const uint32_t bits = BitsDe(x);
  // All exponent bits set with an empty fraction means infinity of either sign; with any fraction
  // bit set it is a NaN, which EsNaN tests.
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) == 0;
}

bool TextoSiInfinito(float x, std::string& texto) {
  if (!EsInfinito(x)) return false;
  texto = "****";
  return true;
}

bool EsNaN(float x) {
  const uint32_t bits = BitsDe(x);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

bool TextoSiNaN(float x, std::string& texto) {
  if (!EsNaN(x)) return false;
  texto = "*****";
  return true;
}

bool ExcedeLimite14(float a, float b) {
  return std::fabs(a) > 14 || std::fabs(b) > 14;
}

float RadianesAGrados(float x) {
  // Uses 2*pi rounded to 6.2832, so 3.1416 gives 180.
  return static_cast<float>(x * 360.0 / 6.2832);
}

// 2.5 with three decimals is written "2.500" and cut to "2.5", returning 3. The result is the
// length only if the text had a point; with 0 decimals it is 0.
int DecimalATexto(std::string& texto, int decimales, double valor) {
  texto = Formato("%01.*lf", decimales, valor);
  return QuitaCerosDecimales(texto);
}

void DecimalATexto2(std::string& texto, int decimales, double valor) {
  DecimalATexto(texto, decimales, valor);
}

void EnteroATexto(std::string& texto, int32_t valor) {
  texto = Formato("%d", valor);
}

// The buffer is shared by all calls on one thread, so the pointer is good only until the next call
// there.
const char* TextoDeEntero(int32_t valor) {
  thread_local std::string texto;
  EnteroATexto(texto, valor);
  return texto.c_str();
}

int QuitaCerosDecimales(std::string& texto) {
  // Without this test the zeros of a whole number would go too, turning "100" into "1". With a
  // point, "100.00" ends as "100".
  if (texto.find('.') == std::string::npos) return 0;
  while (!texto.empty() && texto.back() == '0') texto.pop_back();
  if (!texto.empty() && texto.back() == '.') texto.pop_back();
  return static_cast<int>(texto.size());
}

// Relies on "%f" writing six decimals, which hides the noise of a float: 0.1f gives "0.100000" and
// so 1, and 0.25 gives 2. Anything finer than six decimals is not seen.
int NumDecimales(double x) {
  const std::string texto = Formato("%f", x);
  const std::size_t punto = texto.find('.');
  if (punto == std::string::npos) return 0;
  int ultimo = 0;
  for (std::size_t i = punto + 1; i < texto.size() && EsDigito(texto[i]); ++i) {
    if (texto[i] != '0') ultimo = static_cast<int>(i - punto);
  }
  return ultimo;
}

// Counts every character after the point, trailing zeros included: "2.50" gives 2, where
// NumDecimales(2.5) gives 1.
int DecimalesDeTexto(const char* texto) {
  if (texto == nullptr) return 0;
  const char* punto = std::strchr(texto, '.');
  return punto != nullptr ? static_cast<int>(std::strlen(punto + 1)) : 0;
}
