#pragma once
// Field readers of the program's comma-separated text files: device profiles,
// CFG profile files, installation, configuration, language and cache files.
// Each reader takes one field, separator or line and reports every syntax
// error itself, so that callers only test the result and give up.
//
// Files arrive in Windows-1252 or UTF-8, with CR LF or LF line ends. The
// stream decodes the whole file once when it is opened: readers and callers
// only ever see UTF-8 with LF line ends. Field limits are counted in
// characters, which is what a field takes in Windows-1252, so a file reads the
// same whichever of the two encodings it was saved in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// String-table ids of the readers' messages.
constexpr int IDS_FIN_FICHERO_INESPERADO = 403;  // "Fin de fichero inesperado"
constexpr int IDS_CARACTER_NO_ESPERADO = 404;    // "Carácter no esperado:%s,%c"
constexpr int IDS_MENOR_QUE_MINIMO = 446;        // "Menor que el mínimo:valor=%f,val_inf=%f."
constexpr int IDS_MAYOR_QUE_MAXIMO = 447;        // "Mayor que el máximo:valor=%f,val_max=%f."
constexpr int IDS_FIN_LINEA_INESPERADO = 448;    // "Fin de linea inesperado"
constexpr int IDS_LINEA_NO_VALIDA = 449;         // "Línea no válida"

// Room the numeric readers give a field, terminator included.
constexpr std::size_t kTamCampoEntero = 2000;
constexpr std::size_t kTamCampoDecimal = 200;

// A text file held in memory as UTF-8 with LF line ends, read one character
// (byte) at a time. Positions are offsets in that decoded text: take them from
// Posicion() and give them back to Situa() of a stream of the same file.
class CFlujoTexto {
 public:
  static constexpr int kFin = -1;

  CFlujoTexto() = default;
  CFlujoTexto(const CFlujoTexto&) = delete;
  CFlujoTexto& operator=(const CFlujoTexto&) = delete;

  // Reads the whole file; false (and a closed stream) when it cannot be read.
  bool Abre(const std::string& path);
  // The same from bytes already in memory; nombre names them in messages.
  void AbreBytes(std::string_view bytes, std::string nombre);
  void Cierra();
  bool Abierto() const { return abierto_; }

  // The next byte (0 to 255) or kFin.
  int Lee() { return pos_ < texto_.size() ? static_cast<unsigned char>(texto_[pos_++]) : kFin; }
  // Puts back the byte just read (kFin is ignored).
  void Devuelve(int c);

  int64_t Posicion() const { return static_cast<int64_t>(pos_); }
  // False, leaving the position as it was, when pos lies outside the text.
  bool Situa(int64_t pos);

  const std::string& Nombre() const { return nombre_; }
  // True when the file was not UTF-8 and was read as Windows-1252.
  bool EraWindows1252() const { return windows1252_; }
  // Number of the line that holds the current position (for messages).
  int LineaActual() const;

 private:
  void Prepara(std::string bytes);

  std::string texto_;
  std::size_t pos_ = 0;
  std::string nombre_;
  bool abierto_ = false;
  bool windows1252_ = false;
};

// Skip states of SaltaHastaDato and SaltaHastaDatoOAviso.
constexpr int SALTO_EN_LINEA = 0;
constexpr int SALTO_EN_COMENTARIO = 1;
constexpr int SALTO_INICIO_LINEA = 2;

// What a field reader does after the field (any other value acts as 0).
constexpr int MODO_NADA = 0;
constexpr int MODO_SEPARADOR = 1;
constexpr int MODO_SIGUIENTE_LINEA = 2;

// Moves to the first data character of the next data line; lines are counted
// into linea. False at the end of the file.
bool SaltaHastaDato(CFlujoTexto& f, int& linea, int estado);
// The same, telling the user the line and the given field at the end of file.
bool SaltaHastaDatoOAviso(CFlujoTexto& f, int& linea, int estado, int campo);

// One field into campo, whose room (the caller's buffer, terminator included)
// is tam: a field of more than tam - 1 characters is refused with a message
// naming the file and line. The character that ended the field is left in
// the stream.
bool LeeCampo(CFlujoTexto& f, std::string& campo, std::size_t tam);
bool LeeCampoTexto(CFlujoTexto& f, std::string& texto, std::size_t tam, int& linea, int& campo, int modo);
// A further field only when ',' follows; false (nothing taken) otherwise.
bool LeeCampoOpcional(CFlujoTexto& f, std::string& texto, std::size_t tam, int& linea, int& campo);
// A one-character field. A character beyond ASCII is stored as its
// Windows-1252 byte ('?' when it has none). Nonzero on success.
int LeeCampoCaracter(CFlujoTexto& f, char& c, int& linea, int& campo, int modo);
// The next non-blank character of the line, stored as LeeCampoCaracter does;
// false at the line end, which is left in the stream.
bool LeeCaracterNoBlanco(CFlujoTexto& f, char& c);
bool LeeCampoEntero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo, int& linea, int& campo,
                    int modo);
bool LeeEntero(CFlujoTexto& f, int32_t& valor, int32_t minimo, int32_t maximo);
bool LeeCampoDecimal(CFlujoTexto& f, float& valor, float minimo, float maximo, int& linea, int& campo, int modo);
bool LeeDecimal(CFlujoTexto& f, float& valor, float minimo, float maximo);
bool CogeSeparador(CFlujoTexto& f, int linea, int campo);
bool CogeSeparadorSimple(CFlujoTexto& f);
bool HaySeparador(CFlujoTexto& f);
bool SaltaCampo(CFlujoTexto& f);

// One physical line, line feed included, or its next max_caracteres
// characters when it is longer (a character counts once, whatever its
// bytes). False at the end of the file.
bool LeeTrozoLinea(CFlujoTexto& f, std::string& trozo, std::size_t max_caracteres);

// The next data line from its first non-blank character, line feed included,
// when it fits in tam (terminator included; otherwise destino is emptied).
// Returns the physical lines read to reach it, 0 at the end of the file, -1
// when the stream is not open. Lines longer than 1,023 characters arrive in
// pieces, each counted as a line.
int LeeLineaDatos(CFlujoTexto& f, std::string& destino, std::size_t tam);

// Splits at blanks, ':' and line feeds (not tabs); the first two tokens go to
// nombre and valor, each cut to its room less the terminator. True when two
// tokens were found.
bool SeparaNombreValor(const char* texto, std::string& nombre, std::size_t tam_nombre, std::string& valor,
                       std::size_t tam_valor);
// Hexadecimal with a "0x" prefix or an 'h' suffix, decimal otherwise; the
// leading part that forms a number is taken. Always true.
bool TextoAEnteroAuto(const char* texto, int32_t& valor);

void ErrorEnLinea(int linea);
void AvisoLineaCampo(int linea, int campo);
