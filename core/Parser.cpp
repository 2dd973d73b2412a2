/*
 * Reads comma-separated text files with '#' comments, field by field or line by line. CFlujoTexto
 * loads the whole file into memory as UTF-8 with plain line feeds, and the readers take it byte by
 * byte, putting back the one that ends a field so that the next reader sees it. The caller owns
 * the line and field counters: the LeeCampo... readers that take them advance the field on
 * success, and SaltaHastaDato advances the line. Failures are shown to the user where they are
 * found, and the readers with counters add the line and field. The mode argument says what follows
 * a value: a separator, a jump to the next data line, or nothing.
 */
#include "core/Parser.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/avisos.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kFin = CFlujoTexto::kFin;
// A physical line longer than this arrives in pieces.
constexpr std::size_t kCaracteresLineaDatos = 1023;

// Blanks of the separator and character readers.
bool EsBlancoSeparador(int c) {
  // A carriage return is no blank here, unlike in EsBlancoCampo.
  return c == ' ' || c == '\t';
}

// Blanks of the field reader (the line feed ends a field before this test).
bool EsBlancoCampo(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// True for the bytes that continue a UTF-8 sequence: they do not count as
// characters.
bool EsContinuacion(int c) {
  return (c & 0xC0) == 0x80;
}

// The character returned is already taken: a caller that does not want it must give it to
// Devuelve. The end of the text stops the loop too, as kFin is no blank.
int SaltaBlancos(CFlujoTexto& f) {
  int c;
  do {
    c = f.Lee();
  } while (EsBlancoSeparador(c));
  return c;
}

// Reads the rest of the character that starts with byte c.
void CompletaCaracter(CFlujoTexto& f, int c, std::string* secuencia) {
  // An ASCII byte is a whole character. After any other, at most three continuation bytes are
  // taken, and the first byte that is not one goes back to the stream.
  if (c < 0x80) return;
  for (int i = 0; i < 3; ++i) {
    int siguiente = f.Lee();
    if (siguiente == kFin) return;
    if (!EsContinuacion(siguiente)) {
      f.Devuelve(siguiente);
      return;
    }
    if (secuencia != nullptr) secuencia->push_back(static_cast<char>(siguiente));
  }
}

// The character that starts with byte c as one Windows-1252 byte.
char CaracterWindows1252(CFlujoTexto& f, int c) {
  if (c < 0x80) return static_cast<char>(c);
  std::string secuencia(1, static_cast<char>(c));
  CompletaCaracter(f, c, &secuencia);
  std::string byte = platform::Utf8ToCp1252(secuencia);
  // A character that does not convert to exactly one byte becomes '?', so the caller always gets a
  // single char.
  return byte.size() == 1 ? byte[0] : '?';
}

// Drops a UTF-8 sequence left incomplete at the end by a cut.
void QuitaSecuenciaIncompleta(std::string& texto) {
  std::size_t n = texto.size();
  // Walks back over the continuation bytes at the end to find the lead byte, whose value tells the
  // length the sequence should have. For "a" followed by E2 82, the lead E2 asks for 3 bytes and
  // only 2 are there, so the text is cut back to "a".
  std::size_t inicio = n;
  while (inicio > 0 && n - inicio < 4 && EsContinuacion(static_cast<unsigned char>(texto[inicio - 1]))) --inicio;
  if (inicio == 0) return;
  const unsigned char cabeza = static_cast<unsigned char>(texto[inicio - 1]);
  if (cabeza < 0x80) return;
  std::size_t largo = cabeza >= 0xF0 ? 4 : cabeza >= 0xE0 ? 3 : 2;
  if (n - (inicio - 1) < largo) texto.resize(inicio - 1);
}

void AvisoCampoLargo(const CFlujoTexto& f, std::size_t maximo) {
  MensajeFicheroLinea(f.Nombre().c_str(), f.LineaActual(), TraduceFormato("Campo de más de %d caracteres"),
                      static_cast<int>(maximo));
}

// Runs after the caller has advanced campo, so a warning from here names the field that comes
// next, not the one just read.
bool AccionModo(CFlujoTexto& f, int& linea, int campo, int modo) {
  switch (modo) {
    case MODO_SEPARADOR:
      return CogeSeparador(f, linea, campo);
    case MODO_SIGUIENTE_LINEA:
      return SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, campo);
    default:
      return true;
  }
}

bool LeeNumeroEntero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo) {
  std::string campo;
  if (!LeeCampo(f, campo, kTamCampoEntero)) return false;
  LimpiaCadena(100, campo.data());
  // LimpiaCadena works on the raw characters and cannot change the string's size, which is brought
  // back here to the terminator.
  campo.resize(std::strlen(campo.c_str()));
  QuitaSecuenciaIncompleta(campo);
  int32_t leido = 0;
  if (!CogeEntero(campo.c_str(), leido, minimo, maximo, 0, true)) return false;
  // valor is written only once the number has passed its limits; on failure the caller keeps what
  // it had.
  valor = leido;
  return true;
}

bool LeeNumeroDecimal(CFlujoTexto& f, float& valor, float minimo, float maximo) {
  std::string campo;
  if (!LeeCampo(f, campo, kTamCampoDecimal)) return false;
  const double leido = TextoADecimal(campo.c_str());
  float v;
  // Converting a double beyond the range of float is undefined, so such a value becomes an
  // infinity first and then fails against any finite limit.
  if (leido > FLT_MAX) v = HUGE_VALF;
  else if (leido < -FLT_MAX) v = -HUGE_VALF;
  else v = static_cast<float>(leido);
  if (v < minimo) {
    MensajeBoxId(IDS_MENOR_QUE_MINIMO, static_cast<double>(v), static_cast<double>(minimo));
    return false;
  }
  if (v > maximo) {
    MensajeBoxId(IDS_MAYOR_QUE_MAXIMO, static_cast<double>(v), static_cast<double>(maximo));
    return false;
  }
  valor = v;
  return true;
}

}  // namespace

bool CFlujoTexto::Abre(const std::string& path) {
  // Closed before the read, so a failed open leaves an empty, closed stream and not the previous
  // file.
  Cierra();
  // Only a regular file: a FIFO or a device at its name is never waited on.
  std::string bytes;
  if (!platform::ReadRegularFile(path, &bytes, nullptr)) return false;
  nombre_ = path;
  Prepara(std::move(bytes));
  return true;
}

void CFlujoTexto::AbreBytes(std::string_view bytes, std::string nombre) {
  Cierra();
  nombre_ = std::move(nombre);
  Prepara(std::string(bytes));
}

void CFlujoTexto::Prepara(std::string bytes) {
  // Bytes that are not valid UTF-8 are taken as Windows-1252 and converted; everything after this
  // point handles UTF-8 alone.
  windows1252_ = !platform::IsValidUtf8(bytes);
  texto_ = windows1252_ ? platform::Cp1252ToUtf8(bytes) : std::move(bytes);
  std::size_t leido = 0;
  if (texto_.compare(0, 3, "\xEF\xBB\xBF") == 0) leido = 3;  // byte-order mark
  std::size_t escrito = 0;
  const std::size_t n = texto_.size();
  // Compacts the text in place, turning each CR LF into LF; escrito never passes leido, so no
  // unread byte is overwritten. A carriage return without a line feed after it stays. Positions
  // given to Situa therefore count in this converted text, not in the file.
  for (; leido < n; ++leido) {
    if (texto_[leido] == '\r' && leido + 1 < n && texto_[leido + 1] == '\n') continue;
    texto_[escrito++] = texto_[leido];
  }
  texto_.resize(escrito);
  pos_ = 0;
  abierto_ = true;
}

void CFlujoTexto::Cierra() {
  texto_.clear();
  texto_.shrink_to_fit();
  nombre_.clear();
  pos_ = 0;
  abierto_ = false;
  windows1252_ = false;
}

void CFlujoTexto::Devuelve(int c) {
  if (c == kFin || pos_ == 0) return;
  // Only the position moves back; the text is not changed. c must be the byte last read, which the
  // assertion checks.
  --pos_;
  ASERCION(static_cast<unsigned char>(texto_[pos_]) == c);
}

bool CFlujoTexto::Situa(int64_t pos) {
  // A position equal to the size is accepted: it is the end of the text.
  if (!abierto_ || pos < 0 || static_cast<uint64_t>(pos) > texto_.size()) return false;
  pos_ = static_cast<std::size_t>(pos);
  return true;
}

int CFlujoTexto::LineaActual() const {
  int linea = 1;
  // Counted again from the start on each call, so it stays right after Situa, at a cost that grows
  // with the position.
  for (std::size_t i = 0; i < pos_; ++i) {
    if (texto_[i] == '\n') ++linea;
  }
  return linea;
}

// Outside the SALTO_INICIO_LINEA state everything up to the line feed is dropped, be it the rest
// of a data line or a comment. At the start of a line, blanks and empty lines are passed over.
// Called in mid-line on "x\n\n# y\n5" it adds 3 to linea and leaves the 5 as the next byte to
// read.
bool SaltaHastaDato(CFlujoTexto& f, int& linea, int estado) {
  for (;;) {
    const int c = f.Lee();
    if (c == kFin) return false;
    if (estado != SALTO_INICIO_LINEA) {
      if (c == '\n') {
        ++linea;
        estado = SALTO_INICIO_LINEA;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '\n') {
      ++linea;
      continue;
    }
    if (c == '#') {
      estado = SALTO_EN_COMENTARIO;
      continue;
    }
    f.Devuelve(c);
    return true;
  }
}

bool SaltaHastaDatoOAviso(CFlujoTexto& f, int& linea, int estado, int campo) {
  if (SaltaHastaDato(f, linea, estado)) return true;
  AvisoLineaCampo(linea, campo);
  return false;
}

bool LeeCampo(CFlujoTexto& f, std::string& campo, std::size_t tam) {
  enum { ANTES, EN_COMILLAS, SIMPLE, TRAS_COMILLAS } estado = ANTES;
  // tam counts a terminator, as for a C buffer: a tam of 5 allows 4 characters.
  const std::size_t maximo = tam > 0 ? tam - 1 : 0;
  std::size_t caracteres = 0;
  campo.clear();
  for (;;) {
    const int c = f.Lee();
    if (c == kFin) {
      // A field has to be closed by a comma, a '#' or a line feed, so the end of the text is an
      // error even after some characters were read.
      MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
      return false;
    }
    switch (estado) {
      case ANTES:
        if (c == ',') {
          // A comma straight away is an empty field, which is valid. It is put back, as the
          // separator is read by another function.
          f.Devuelve(c);
          return true;
        }
        if (c == '#' || c == '\n') {
          f.Devuelve(c);
          MensajeBoxId(IDS_FIN_LINEA_INESPERADO);
          return false;
        }
        if (c == '"') estado = EN_COMILLAS;
        else if (!EsBlancoCampo(c)) estado = SIMPLE;
        break;
      case EN_COMILLAS:
        // Inside quotes a comma or a '#' is part of the field, but the quotes must close on the
        // same line.
        if (c == '\n') {
          MensajeBoxId(IDS_FIN_LINEA_INESPERADO);
          return false;
        }
        if (c == '"') estado = TRAS_COMILLAS;
        break;
      case SIMPLE:
        if (c == ',' || c == '#' || c == '\n') {
          f.Devuelve(c);
          return true;
        }
        break;
      case TRAS_COMILLAS:
        if (c == ',' || c == '#' || c == '\n') {
          f.Devuelve(c);
          return true;
        }
        // Blanks after the closing quote are dropped; the quotes themselves and the blanks before
        // the field are stored and count towards the limit.
        if (EsBlancoCampo(c)) continue;
        MensajeBoxId(IDS_LINEA_NO_VALIDA);
        return false;
    }
    // Only the first byte of each character counts, so an accented letter of two bytes uses up one
    // place.
    if (!EsContinuacion(c) && ++caracteres > maximo) {
      AvisoCampoLargo(f, maximo);
      return false;
    }
    campo.push_back(static_cast<char>(c));
  }
}

bool LeeCampoTexto(CFlujoTexto& f, std::string& texto, std::size_t tam, int& linea, int& campo, int modo) {
  if (!LeeCampo(f, texto, tam)) {
    // campo has not moved yet, so the warning names the field that failed.
    AvisoLineaCampo(linea, campo);
    return false;
  }
  ++campo;
  return AccionModo(f, linea, campo, modo);
}

bool LeeCampoOpcional(CFlujoTexto& f, std::string& texto, std::size_t tam, int& /*linea*/, int& campo) {
  const int c = SaltaBlancos(f);
  if (c == kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    return false;
  }
  // No comma means the optional field is absent: false without a message, and the character left
  // for the next reader. The other false results come with a message.
  if (c != ',') {
    f.Devuelve(c);
    return false;
  }
  if (!LeeCampo(f, texto, tam)) return false;
  ++campo;
  return true;
}

int LeeCampoCaracter(CFlujoTexto& f, char& c, int& linea, int& campo, int modo) {
  const int leido = SaltaBlancos(f);
  if (leido == kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    AvisoLineaCampo(linea, campo);
    return 0;
  }
  if (leido == '\n') {
    // The line feed stays in the stream, so that a later SaltaHastaDato can count it in linea.
    f.Devuelve(leido);
    AvisoLineaCampo(linea, campo);
    return 0;
  }
  c = CaracterWindows1252(f, leido);
  ++campo;
  return AccionModo(f, linea, campo, modo) ? 1 : 0;
}

bool LeeCaracterNoBlanco(CFlujoTexto& f, char& c) {
  const int leido = SaltaBlancos(f);
  if (leido == kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    return false;
  }
  if (leido == '\n') {
    // Here the end of the line gives false without a message, while the end of the text shows one.
    f.Devuelve(leido);
    return false;
  }
  c = CaracterWindows1252(f, leido);
  return true;
}

bool LeeCampoEntero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo, int& linea, int& campo,
                    int modo) {
  if (!LeeNumeroEntero(f, valor, minimo, maximo)) {
    AvisoLineaCampo(linea, campo);
    return false;
  }
  ++campo;
  return AccionModo(f, linea, campo, modo);
}

bool LeeEntero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo) {
  return LeeNumeroEntero(f, valor, minimo, maximo);
}

bool LeeCampoDecimal(CFlujoTexto& f, float& valor, float minimo, float maximo, int& linea, int& campo, int modo) {
  if (!LeeNumeroDecimal(f, valor, minimo, maximo)) {
    AvisoLineaCampo(linea, campo);
    return false;
  }
  ++campo;
  return AccionModo(f, linea, campo, modo);
}

bool LeeDecimal(CFlujoTexto& f, float& valor, float minimo, float maximo) {
  return LeeNumeroDecimal(f, valor, minimo, maximo);
}

bool CogeSeparadorSimple(CFlujoTexto& f) {
  const int c = SaltaBlancos(f);
  if (c == kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    return false;
  }
  if (c == ',') return true;
  // The whole character is taken; one beyond ASCII is shown as '?'.
  CompletaCaracter(f, c, nullptr);
  MensajeBoxId(IDS_CARACTER_NO_ESPERADO, "CogeSeparador()", c < 0x80 ? c : '?');
  return false;
}

// linea is taken by value because it serves the warning alone.
bool CogeSeparador(CFlujoTexto& f, int linea, int campo) {
  if (CogeSeparadorSimple(f)) return true;
  AvisoLineaCampo(linea, campo);
  return false;
}

bool HaySeparador(CFlujoTexto& f) {
  const int c = SaltaBlancos(f);
  if (c == kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    return false;
  }
  if (c == ',') return true;
  // Unlike CogeSeparadorSimple, which takes an unexpected character and reports it, this one puts
  // it back, so a caller can ask whether another field follows.
  f.Devuelve(c);
  return false;
}

bool SaltaCampo(CFlujoTexto& f) {
  for (;;) {
    const int c = f.Lee();
    if (c == kFin) {
      MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
      return false;
    }
    // The comma or line feed that ends the field is taken too. Quotes have no special meaning
    // here.
    if (c == ',' || c == '\n') return true;
  }
}

bool LeeTrozoLinea(CFlujoTexto& f, std::string& trozo, std::size_t max_caracteres) {
  trozo.clear();
  if (max_caracteres == 0) max_caracteres = 1;  // every call moves on
  std::size_t caracteres = 0;
  for (;;) {
    const int c = f.Lee();
    // A last line without a line feed is still delivered; the next call returns false.
    if (c == kFin) return !trozo.empty();
    if (!EsContinuacion(c)) {
      // The limit is tested only where a new character starts, so no character is split between
      // pieces. With a limit of 3, "abcd\n" arrives as "abc" and "d\n"; the line feed counts as a
      // character.
      if (caracteres == max_caracteres) {
        f.Devuelve(c);
        return true;
      }
      ++caracteres;
    }
    trozo.push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
}

// Returns how many pieces were read to reach the data, skipped ones included, so the caller can
// advance its line count; 0 is the end of the text and -1 a stream that is not open.
int LeeLineaDatos(CFlujoTexto& f, std::string& destino, std::size_t tam) {
  if (!f.Abierto()) return -1;
  int lineas = 0;
  while (LeeTrozoLinea(f, destino, kCaracteresLineaDatos)) {
    ++lineas;
    const std::size_t primero = destino.find_first_not_of(" \t");
    if (primero == std::string::npos || destino[primero] == '#' || destino[primero] == '\n') continue;
    destino.erase(0, primero);
    // A line that does not fit in tam with its terminator is given back empty, but its count is
    // still returned, so it is not confused with the end.
    if (platform::Utf8Length(destino) + 1 > tam) destino.clear();
    return lineas;
  }
  destino.clear();
  return 0;
}

bool SeparaNombreValor(const char* texto, std::string& nombre, std::size_t tam_nombre, std::string& valor,
                       std::size_t tam_valor) {
  if (texto == nullptr || tam_nombre == 0 || tam_valor == 0) return false;
  // Blanks, colons and line feeds all separate, in any number: "A: 10 x\n" gives "A" and "10", and
  // the rest is ignored. With a single word the result is false, nombre holds it and valor is
  // empty.
  auto separador = [](char c) { return c == ' ' || c == ':' || c == '\n'; };
  std::string* destinos[2] = {&nombre, &valor};
  const std::size_t tams[2] = {tam_nombre, tam_valor};
  nombre.clear();
  valor.clear();
  int encontrados = 0;
  const char* p = texto;
  while (encontrados < 2) {
    while (*p != '\0' && separador(*p)) ++p;
    if (*p == '\0') break;
    const char* inicio = p;
    while (*p != '\0' && !separador(*p)) ++p;
    destinos[encontrados]->assign(inicio, p);
    platform::TruncateUtf8(*destinos[encontrados], tams[encontrados] - 1);
    ++encontrados;
  }
  return encontrados == 2;
}

bool TextoAEnteroAuto(const char* texto, int32_t& valor) {
  char copia[256] = {};
  if (texto != nullptr) std::strncpy(copia, texto, sizeof copia - 1);
  const std::size_t largo = std::strlen(copia);
  int base = 10;
  // A 0x prefix or a final h selects base 16: "0x1F" and "1Fh" both give 31, as strtoll stops at
  // the h. A leading zero alone does not mean octal: "010" is 10.
  if ((copia[0] == '0' && (copia[1] == 'x' || copia[1] == 'X')) ||
      (largo > 0 && (copia[largo - 1] == 'h' || copia[largo - 1] == 'H'))) {
    base = 16;
  }
  const int errno_antes = errno;
  const long long leido = std::strtoll(copia, nullptr, base);
  // strtoll sets errno on overflow; the earlier value is restored so that callers do not see the
  // change.
  errno = errno_antes;
  // As a 32-bit conversion would give it: out of range is the nearest limit.
  valor = leido > INT32_MAX ? INT32_MAX : leido < INT32_MIN ? INT32_MIN : static_cast<int32_t>(leido);
  // There is no failure result: a null text, or one that does not start with a number, gives 0.
  return true;
}

void ErrorEnLinea(int linea) {
  MensajeBox(TraduceFormato("Error en línea %d"), linea);
}

void AvisoLineaCampo(int linea, int campo) {
  MensajeBoxId(IDS_LINEA_CAMPO, linea, campo);
}
