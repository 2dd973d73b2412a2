/*
 * Reads and writes the text file that describes a substation: its text, its protocol and the line
 * that reaches it (serial, modem or network). A read opens the file and looks at its version
 * letter; an A or B file is first rewritten on disk as a C file with default line settings, and
 * the C reader then fills the structure over those defaults. Values are found by position alone,
 * so the writer and the C reader must keep the same lines in the same order. The reading helpers
 * share one Lector, whose line and field counters place the error messages.
 */
#include "comms/instalacion_sbs.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "comms/ajustes_tls.h"
#include "comms/tapi_funs.h"
#include "core/Parser.h"
#include "core/avisos.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

namespace {

constexpr int IDS_SIN_VERSION = 402;  // "No hay versión o es incorrecta:%s"

// Room given to a text field before it is cleaned and cut to its field.
constexpr std::size_t kTamCampoTexto = 4096;
// Limits in characters; CopiaCampo cuts again by bytes, since an accented letter takes more than
// one in UTF-8.
constexpr std::size_t kMaxTextoSubestacion = 255;
constexpr std::size_t kMaxTextoLinea = 99;

// Version B accepts the first kVelocidadesVersionB entries, so the order matters: a speed inserted
// before 38400 would push that one out of version B.
const uint32_t kVelocidades[] = {300,   600,   1200,  2400,   4800,   9600,  19200,
                                 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::size_t kVelocidadesVersionB = 8;  // 300 to 38400

// A negative number turns into a huge unsigned one, which is not in the table, so it is refused
// without a test of its own.
bool VelocidadValida(int32_t v, std::size_t n) {
  return std::find(kVelocidades, kVelocidades + n, static_cast<uint32_t>(v)) != kVelocidades + n;
}

// A text as read from a field: blanks and quotes gone, '@' back to ',', at
// most max_caracteres characters.
std::string Limpia(const std::string& leido, std::size_t max_caracteres) {
  // LimpiaCadena works in place on a char buffer, so the text is copied with its terminator, and
  // the result ends at the first NUL.
  std::vector<char> b(leido.begin(), leido.end());
  b.push_back('\0');
  LimpiaCadena(static_cast<int>(b.size()), b.data());
  std::string texto(b.data());
  platform::TruncateUtf8(texto, max_caracteres);
  // A comma separates fields, so the file holds '@' in its place. TextoCampo makes the opposite
  // change; an '@' typed by the user therefore comes back as a comma.
  std::replace(texto.begin(), texto.end(), '@', ',');
  return texto;
}

// Cuts to N - 1 bytes so that a terminator remains, and clears the whole array first so that
// nothing of a longer earlier text stays behind. N comes from the array itself: a plain pointer
// does not compile.
template <std::size_t N>
void CopiaCampo(char (&campo)[N], std::string texto) {
  platform::TruncateUtf8Bytes(texto, N - 1);
  std::memset(campo, 0, N);
  std::memcpy(campo, texto.data(), texto.size());
}

// Reading position shared by the field helpers, which move `linea` and `campo` forward by
// reference. It holds the stream by reference, so rewinding the stream does not reset the
// counters: a second pass needs a new Lector.
struct Lector {
  CFlujoTexto& f;
  int linea = 1;
  int campo = 0;

  // Tells the user which item failed, at which line and field.
  bool Falla(const char* item, bool traducido = true) {
    // Returns false in every case, so a reader can tell the failure and leave in one statement:
    // return l.Falla(...).
    MensajeLineaCampo(linea, campo, traducido ? Traduce(item) : item);
    return false;
  }
  bool Siguiente() {
    campo = 0;
    return SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, campo);
  }
  bool Entero(int32_t& v, int32_t minimo, int32_t maximo, const char* item, bool traducido = true) {
    if (LeeCampoEntero(f, v, minimo, maximo, linea, campo, MODO_NADA)) return true;
    return Falla(item, traducido);
  }
  // Adds no message when the field cannot be read; callers that want the item named call Falla
  // themselves. `s` is cleaned in place, so it may end up empty and still count as read.
  bool Texto(std::string& s, std::size_t tam, std::size_t max_caracteres) {
    if (!LeeCampoTexto(f, s, tam, linea, campo, MODO_NADA)) return false;
    s = Limpia(s, max_caracteres);
    return true;
  }
  // The version letter of the first data line, without any message.
  bool Version(char* version) {
    if (!SaltaHastaDato(f, linea, SALTO_INICIO_LINEA)) return false;
    std::string leido;
    // The character that ends the letter is given back, so a comment after it is still there for
    // the next skip. For "C\t# File Version" the loop gathers "C\t", and cleaning leaves "C". The
    // length limit stops a file with no separators from being read whole.
    for (int c = f.Lee(); c != CFlujoTexto::kFin; c = f.Lee()) {
      if (c == ',' || c == '#' || c == '\n' || leido.size() > 64) {
        f.Devuelve(c);
        break;
      }
      leido.push_back(static_cast<char>(c));
    }
    ++campo;
    const std::string texto = Limpia(leido, 64);
    // Counts bytes: an empty text, a longer word or a letter outside ASCII is no version.
    if (texto.size() != 1) return false;
    *version = texto[0];
    return true;
  }
};

void PonLineaLocal(DatosCom* d) {
  d->tipo_de_Comunicacion = COM_RS232;
  CopiaCampo(d->nombre_puerto, "COM1");
  d->velocidad = 38400;
  d->bits_datos = 8;
  d->bits_stop = 0;
  d->paridad = 2;
  d->timers_defecto = 1;
  // Needs the type and speed set above. At 38400 on a local line it gives 1200 for the first
  // character, 3072000 / 38400 = 80 for the message, 1000 between retries and 3 retries.
  CalculaTiemposDefecto(d->velocidad, d->tipo_de_Comunicacion, &d->t_primer_caracter, &d->t_mensaje,
                        &d->t_entre_reintentos, &d->n_reintentos);
}

// Kind 1: line identifier, line name and telephone after the kind.
bool LeeLineaModem(Lector& l, DatosCom* d) {
  // The identifier is read as text and converted afterwards, because the writer puts it in
  // hexadecimal (0X%08x). Nothing is stored in `d` until the whole chain has been read, so a bad
  // telephone does not leave a new identifier beside an old name.
  std::string id, nombre, telefono;
  int32_t valor = 0;
  if (!CogeSeparador(l.f, l.linea, l.campo) || !LeeCampoTexto(l.f, id, 64, l.linea, l.campo, MODO_SEPARADOR) ||
      !CogeEntero(Limpia(id, 64).c_str(), valor, 0, 0x7FFFFFFF, 0, true) ||
      !l.Texto(nombre, kTamCampoTexto, kMaxTextoLinea) || !CogeSeparador(l.f, l.linea, l.campo) ||
      !l.Texto(telefono, kTamCampoTexto, kMaxTextoLinea)) {
    return l.Falla(TEXTO_ENTORNO("TIPO DE COMUNICACION"));
  }
  d->id_linea_tapi = static_cast<uint32_t>(valor);
  CopiaCampo(d->texto_linea, nombre);
  CopiaCampo(d->telefono, telefono);
  return true;
}

bool LeeDireccion(Lector& l, DatosCom* d) {
  std::string texto;
  // Fifteen characters are enough for the longest address, 255.255.255.255.
  if (!l.Texto(texto, 16, 15)) return l.Falla(TEXTO_ENTORNO("IP dir"));
  if (!DireccionDeTextoSbs(texto.c_str(), &d->direccion_ip)) {
    MensajeFallo(TraduceFormato("%s no es una dirección IP válida"), texto.c_str());
    return false;
  }
  return true;
}

// Reads the three values common to versions B and C. It reads the version letter again, so the
// stream must stand at its start.
bool LeeCabecera(Lector& l, INSTALACION_SBS* sbs, char esperada, const std::string& path) {
  char version = 0;
  if (!l.Version(&version) || version != esperada) {
    MensajeLineaCampoId(l.linea, l.campo, IDS_SIN_VERSION, path.c_str());
    return false;
  }
  sbs->version = version;
  std::string texto;
  if (!l.Siguiente() || !l.Texto(texto, kTamCampoTexto, kMaxTextoSubestacion)) return false;
  CopiaCampo(sbs->texto_subestacion, texto);
  int32_t protocolo = 0;
  if (!l.Siguiente() || !l.Entero(protocolo, 0, 1, "Protocolo no válido")) return false;
  sbs->protocolo = protocolo;
  return true;
}

// The kind line and, for a modem, what follows the kind on it; then the
// first data line after it.
bool LeeTipo(Lector& l, DatosCom* d) {
  int32_t tipo = 0;
  if (!SaltaHastaDato(l.f, l.linea, SALTO_EN_LINEA)) return l.Falla(TEXTO_ENTORNO("TIPO DE COMUNICACION"));
  l.campo = 0;
  if (!l.Entero(tipo, 0, 3, "TIPO DE COMUNICACION")) return false;
  d->tipo_de_Comunicacion = static_cast<uint32_t>(tipo);
  if (tipo == COM_MODEM && !LeeLineaModem(l, d)) return false;
  // Leaves the reader on the first data line after the kind. What follows must read its first
  // field directly: a call to Siguiente there would be one move too many.
  l.campo = 0;
  if (!SaltaHastaDato(l.f, l.linea, SALTO_EN_LINEA)) return l.Falla(TEXTO_ENTORNO("No acaba línea?\?!!"));
  return true;
}

// Starts on the line LeeTipo reached and ends still on the port's line, where version C may have
// one more value.
bool LeeRedComun(Lector& l, DatosCom* d) {
  int32_t v = 0;
  if (!l.Entero(v, 0, 2, TEXTO_ENTORNO("tipo_red"))) return false;
  d->tipo_red = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, 0, 1, "ipv4/ipv6", false)) return false;
  d->version_ip = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !LeeDireccion(l, d)) return false;
  if (!l.Siguiente() || !l.Entero(v, 0, 0xFFFF, TEXTO_ENTORNO("Puerto TCPIP"))) return false;
  d->puerto_tcp = static_cast<uint16_t>(v);
  return true;
}

// A ',' and a value after the last field of the line, when there is one.
bool HayOtroValor(CFlujoTexto& f) {
  // The comma is consumed, leaving the reader at the value. Another character, such as the '#' of
  // a comment or the line end, goes back, because the next skip has to see it.
  int c = f.Lee();
  while (c == ' ' || c == '\t') c = f.Lee();
  if (c == ',') return true;
  f.Devuelve(c);
  return false;
}

// Accepts the full integer range because the valid speeds depend on the version; the caller checks
// the table.
bool LeeVelocidad(Lector& l, int32_t& v) {
  return l.Siguiente() && l.Entero(v, INT32_MIN, INT32_MAX, TEXTO_ENTORNO("VELOCIDAD"));
}

bool LeeBitsYParidad(Lector& l, DatosCom* d) {
  int32_t v = 0;
  if (!l.Siguiente() || !l.Entero(v, INT32_MIN, INT32_MAX, TEXTO_ENTORNO("BITS DE DATOS"))) return false;
  // Values a user may well try get a message of their own: 7 data bits gives "BITS DE DATOS 2", 9
  // gives the plain one, and only 4 and 8 are stored. Stop bits work alike, with 1 as the special
  // case.
  if (v >= 5 && v <= 7) return l.Falla(TEXTO_ENTORNO("BITS DE DATOS 2"));
  if (v != 4 && v != 8) return l.Falla(TEXTO_ENTORNO("BITS DE DATOS"));
  d->bits_datos = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, INT32_MIN, INT32_MAX, TEXTO_ENTORNO("BITS DE STOP"))) return false;
  if (v == 1) return l.Falla(TEXTO_ENTORNO("BITS DE STOP 2"));
  if (v != 0 && v != 2) return l.Falla(TEXTO_ENTORNO("BITS DE STOP"));
  d->bits_stop = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, 0, 2, TEXTO_ENTORNO("PARIDAD"))) return false;
  d->paridad = static_cast<uint32_t>(v);
  return true;
}

// `primera` says that the reader is already on the port's line, as in version C just after
// LeeTipo. In version B the retries come first, so it has to move on.
bool LeePuerto(Lector& l, DatosCom* d, bool primera) {
  std::string puerto;
  if ((!primera && !l.Siguiente()) || !l.Texto(puerto, 64, 63) || puerto.empty()) return l.Falla(TEXTO_ENTORNO("PUERTO"));
  CopiaCampo(d->nombre_puerto, puerto);
  return true;
}

}  // namespace

std::string TextoDireccionSbs(uint32_t direccion_ip) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%u.%u.%u.%u", direccion_ip & 0xFF, (direccion_ip >> 8) & 0xFF,
                (direccion_ip >> 16) & 0xFF, direccion_ip >> 24);
  return texto;
}

bool DireccionDeTextoSbs(const char* texto, uint32_t* direccion_ip) {
  uint32_t octetos[4] = {};
  const char* p = texto;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *p++ != '.') return false;
    int digitos = 0;
    uint32_t v = 0;
    // Stopping at three digits keeps `v` within 999, so it cannot overflow; a fourth digit then
    // fails as it is neither a dot nor the end.
    while (*p >= '0' && *p <= '9' && digitos < 3) {
      v = v * 10 + static_cast<uint32_t>(*p++ - '0');
      ++digitos;
    }
    if (digitos == 0 || v > 255) return false;
    octetos[i] = v;
  }
  if (*p != '\0') return false;
  *direccion_ip = octetos[0] | (octetos[1] << 8) | (octetos[2] << 16) | (octetos[3] << 24);
  return true;
}

// The message time falls as the speed rises, by integer division: 9600 gives 320 on a local line,
// and a modem at 1200 gives 2560 * 3 = 7680.
void CalculaTiemposDefecto(uint32_t velocidad, uint32_t tipo, uint32_t* t_primer_caracter, uint32_t* t_mensaje,
                           uint32_t* t_entre_reintentos, int32_t* n_reintentos) {
  ASERCION(velocidad >= 300);
  if (velocidad < 300) velocidad = 300;  // never a division by zero
  if (tipo == COM_MODEM) {
    *t_primer_caracter = 10000;
    *t_mensaje = (3072000 / velocidad) * 3;
  } else {
    *t_primer_caracter = 1200;
    *t_mensaje = 3072000 / velocidad;
  }
  *t_entre_reintentos = 1000;
  *n_reintentos = 3;
}

// Also the starting point of each read in LeeDatosSbs: what the file does not mention keeps these
// values.
void PonValoresPorDefectoSbs(INSTALACION_SBS* sbs) {
  *sbs = INSTALACION_SBS{};
  sbs->version = 'C';
  CopiaCampo(sbs->texto_subestacion, "-");
  sbs->protocolo = PROTOCOLO_PROCOME30;
  PonLineaLocal(&sbs->datos_com);
  CopiaCampo(sbs->datos_com.telefono, "0123456789");
}

bool LeeDatosSbsVersionC(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path) {
  Lector l{f};
  DatosCom* d = &sbs->datos_com;
  if (!LeeCabecera(l, sbs, 'C', path)) return false;
  // With no protocol the file ends here, as the writer leaves it, so the line takes local defaults
  // and the first modem found, if there is one.
  if (sbs->protocolo == PROTOCOLO_NINGUNO) {
    PonLineaLocal(d);
    const bool hay_linea = PrimeraLineaModem(&d->id_linea_tapi, d->texto_linea, sizeof d->texto_linea);
    CopiaCampo(d->telefono, hay_linea ? "0123456789" : "****");
    return true;
  }
  if (!LeeTipo(l, d)) return false;
  int32_t v = 0;
  if (EsCanalRed(d)) {
    if (!LeeRedComun(l, d)) return false;
    // Stands when the port's line has no second value, which is optional. "2404, 8000" gives 8000;
    // a value that is present but out of range fails the read.
    d->t_mensaje_red = 5000;
    if (HayOtroValor(f)) {
      std::string texto;
      if (!LeeCampo(f, texto, 64) || !CogeEntero(Limpia(texto, 64).c_str(), v, 1000, 60000, 0, true)) {
        return l.Falla(TEXTO_ENTORNO("Mal terminado?\?"));
      }
      d->t_mensaje_red = v;
    }
    // This last line is optional too: without it, or with only a comment on it, 1000 stays.
    d->t_negociacion = 1000;
    if (SaltaHastaDato(f, l.linea, SALTO_EN_LINEA)) {
      std::string linea;
      LeeTrozoLinea(f, linea, 1023);
      // The rest of the line was taken whole, so the comment is cut off here: "2000\t# time
      // negotiation" leaves "2000".
      linea = linea.substr(0, linea.find_first_of("\t#\n"));
      linea = Limpia(linea, 1023);
      if (!linea.empty()) {
        if (!CogeEntero(linea.c_str(), v, 1000, 60000, 0, true)) {
          AvisoLineaCampo(l.linea, 1);
          return false;
        }
        d->t_negociacion = static_cast<uint32_t>(v);
      }
    }
    return true;
  }
  if (!LeePuerto(l, d, true)) return false;
  if (!LeeVelocidad(l, v)) return false;
  if (!VelocidadValida(v, std::size(kVelocidades))) return l.Falla(TEXTO_ENTORNO("VELOCIDAD"));
  d->velocidad = static_cast<uint32_t>(v);
  if (!LeeBitsYParidad(l, d)) return false;
  if (!l.Siguiente() || !l.Entero(v, 0, 1, TEXTO_ENTORNO("Parámetros defecto"))) return false;
  d->timers_defecto = static_cast<uint8_t>(v);
  // The writer puts no times after a 1, so they are worked out from the speed and type already
  // read. After a 0, four lines must follow.
  if (v == 1) {
    CalculaTiemposDefecto(d->velocidad, d->tipo_de_Comunicacion, &d->t_primer_caracter, &d->t_mensaje,
                          &d->t_entre_reintentos, &d->n_reintentos);
    return true;
  }
  if (!l.Siguiente() || !l.Entero(v, 1, 30000, TEXTO_ENTORNO("t primer caracter"))) return false;
  d->t_primer_caracter = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, 1, 30000, TEXTO_ENTORNO("t mensaje"))) return false;
  d->t_mensaje = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, 1, 30000, TEXTO_ENTORNO("t reintentos"))) return false;
  d->t_entre_reintentos = static_cast<uint32_t>(v);
  if (!l.Siguiente() || !l.Entero(v, 1, 10, TEXTO_ENTORNO("n reintentos"))) return false;
  d->n_reintentos = v;
  return true;
}

// Differs from version C in its order (retries before the port), its shorter speed table and its
// five closing timeouts.
bool LeeDatosSbsVersionB(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path) {
  Lector l{f};
  DatosCom* d = &sbs->datos_com;
  if (!LeeCabecera(l, sbs, 'B', path)) return false;
  if (sbs->protocolo == PROTOCOLO_NINGUNO) return true;
  if (!LeeTipo(l, d)) return false;
  if (EsCanalRed(d)) return LeeRedComun(l, d);
  int32_t v = 0;
  if (!l.Entero(v, 1, 10, TEXTO_ENTORNO("REINTENTOS"))) return false;
  d->n_reintentos = v;
  if (!LeePuerto(l, d, false)) return false;
  if (!LeeVelocidad(l, v)) return false;
  if (!VelocidadValida(v, kVelocidadesVersionB)) return l.Falla(TEXTO_ENTORNO("VELOCIDAD"));
  d->velocidad = static_cast<uint32_t>(v);
  if (!LeeBitsYParidad(l, d)) return false;
  // These timeouts are checked but not stored; a missing or wrong one still fails the read.
  for (const char* nombre :
       {TEXTO_ENTORNO("readIntervalTimeOut"), TEXTO_ENTORNO("readTotalTimeoutMultiplier"),
        TEXTO_ENTORNO("readTotalTimeoutConstant"), TEXTO_ENTORNO("writeTotalTimeoutMultiplier"),
        TEXTO_ENTORNO("writeTotalTimeoutConstant")}) {
    if (!l.Siguiente() || !l.Entero(v, 0, 100000, nombre)) return false;
  }
  return true;
}

// Finds the version, converts an old file and then reads it as version C. Another letter goes on
// to the C reader, which reports it. Reading an A or B file changes it on disk, so the read fails
// if the file cannot be written.
bool LeeDatosSbs(CFlujoTexto& f, INSTALACION_SBS* sbs, const std::string& path) {
  Lector l{f};
  char version = 0;
  if (!l.Version(&version)) return false;
  if (version == 'A' || version == 'B') {
    INSTALACION_SBS antigua;
    if (version == 'A') {
      std::string texto;
      if (!l.Siguiente() || !l.Texto(texto, kTamCampoTexto, kMaxTextoSubestacion)) return false;
      CopiaCampo(antigua.texto_subestacion, texto);
    } else {
      // Version has consumed the letter that LeeCabecera reads again. The whole B file must be
      // valid before it is replaced; of an A file only the text is read.
      f.Situa(0);
      if (!LeeDatosSbsVersionB(f, &antigua, path)) return false;
    }
    // Only the text of an old file is kept; the rest takes the defaults.
    INSTALACION_SBS nueva;
    PonValoresPorDefectoSbs(&nueva);
    std::memcpy(nueva.texto_subestacion, antigua.texto_subestacion, sizeof nueva.texto_subestacion);
    nueva.datos_com.timers_defecto = 1;
    // The stream was opened on the old contents, so the file is opened again to read the new ones.
    if (!EscribeFicheroSbs(&nueva, path) || !f.Abre(path)) return false;
  }
  f.Situa(0);
  PonValoresPorDefectoSbs(sbs);
  if (!LeeDatosSbsVersionC(f, sbs, path)) return false;
  // Done after the read, so the speed in a modem's file must still be a valid one although 1200
  // replaces it.
  if (sbs->datos_com.tipo_de_Comunicacion == COM_MODEM) sbs->datos_com.velocidad = 1200;
  return true;
}

bool LeeFicheroSbs(INSTALACION_SBS* sbs, const std::string& path) {
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  if (!LeeDatosSbs(f, sbs, path)) return false;
  // A TLS line checks its server as the side file says; a wrong side file
  // has been told and leaves the line with the system's authorities.
  if (sbs->datos_com.tipo_de_Comunicacion == COM_LAN_TLS) LeeAjustesTls(path, &sbs->datos_com);
  return true;
}

namespace {

// Declared apart to carry the attribute, with which the compiler checks the arguments against the
// format.
void Anade(std::string& salida, const char* formato, ...) __attribute__((format(printf, 2, 3)));
void Anade(std::string& salida, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  va_list copia;
  // The measuring call uses up its argument list, so it gets a copy and the real print keeps the
  // original.
  va_copy(copia, args);
  const int n = std::vsnprintf(nullptr, 0, formato, copia);
  va_end(copia);
  if (n > 0) {
    std::vector<char> b(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(b.data(), b.size(), formato, args);
    salida.append(b.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
}

// A translated comment kept on its own line, whatever the language file says.
std::string Comentario(const char* clave) {
  std::string texto = Traduce(clave);
  // The tail of a broken comment would start a line without '#', and the reader would take it for
  // the next value.
  std::replace(texto.begin(), texto.end(), '\n', ' ');
  std::replace(texto.begin(), texto.end(), '\r', ' ');
  return texto;
}

// A '#' would end a text on reading (a telephone may dial one): quoted, the
// field keeps it.
std::string Entrecomilla(std::string texto) {
  if (texto.find('#') != std::string::npos && texto.find('"') == std::string::npos) return '"' + texto + '"';
  return texto;
}

// The length is bounded by the field size, in case the array has no terminator. "Norte, 2" is
// written as "Norte@ 2", since the comma would split it into two fields.
std::string TextoCampo(const char* campo, std::size_t tam) {
  std::string texto(campo, strnlen(campo, tam));
  std::replace(texto.begin(), texto.end(), ',', '@');
  std::replace(texto.begin(), texto.end(), '\n', ' ');
  std::replace(texto.begin(), texto.end(), '\r', ' ');
  return Entrecomilla(texto);
}

// Replaces the file through a temporary one in its folder: a failed write
// leaves the old file whole; a link is written through, and a device or a
// folder of that name stays.
bool EscribeSustituyendo(const std::string& path, const std::string& utf8) {
  std::string bytes;
  // The file is in code page 1252 with CR LF line ends, while the text is built in UTF-8 with LF
  // alone.
  for (char c : platform::Utf8ToCp1252(utf8)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // Cleared so that an error left by an earlier call is not reported as this one's; if the failure
  // sets none, EIO is told.
  errno = 0;
  if (!platform::ReplaceFileContents(path, bytes)) {
    const int error = errno != 0 ? errno : EIO;
    if (!MensajeSiSoloLectura(path, error)) ErrorVerbose(error, __FILE__, __LINE__, false, path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool EscribeFicheroSbs(INSTALACION_SBS* sbs, const std::string& path) {
  std::string texto = Limpia(std::string(sbs->texto_subestacion, strnlen(sbs->texto_subestacion,
                                                                         sizeof sbs->texto_subestacion)),
                             kMaxTextoSubestacion);
  std::replace(texto.begin(), texto.end(), ',', '@');
  std::replace(texto.begin(), texto.end(), '\n', ' ');
  std::replace(texto.begin(), texto.end(), '\r', ' ');
  if (texto.empty()) texto.assign(1, '-');  // a blank text would leave the line to the next value
  // The caller's structure receives the text as cleaned for the file, but without the quotes added
  // next, which belong to the file only.
  CopiaCampo(sbs->texto_subestacion, texto);
  texto = Entrecomilla(texto);

  const DatosCom& d = sbs->datos_com;
  std::string s;
  Anade(s, "%c\t# %s\n", 'C', Comentario(TEXTO_ENTORNO("# File Version")).c_str());
  Anade(s, "%s\t# %s\n", texto.c_str(), Comentario(TEXTO_ENTORNO("# Subestation Text")).c_str());
  Anade(s, "%d\t# %s\n", sbs->protocolo, Comentario(TEXTO_ENTORNO("Protocol")).c_str());
  // Without a protocol the file has just the three lines above, which is where the C reader stops
  // as well.
  if (sbs->protocolo != PROTOCOLO_NINGUNO) {
    switch (d.tipo_de_Comunicacion) {
      case COM_RS232:
        Anade(s, "%d\t# %s\n", 0, Comentario(TEXTO_ENTORNO("Communication type (0, local)")).c_str());
        break;
      case COM_MODEM:
        // All four values share one line, as LeeLineaModem expects; the port and speed lines
        // follow further down, as for a local line.
        Anade(s, "%d, 0X%08x, %s, %s #Communication type (1, remote), dwPermanentLineID, line text, telephone\n", 1,
              d.id_linea_tapi, TextoCampo(d.texto_linea, sizeof d.texto_linea).c_str(),
              TextoCampo(d.telefono, sizeof d.telefono).c_str());
        break;
      case COM_LAN:
      case COM_LAN_TLS:
        Anade(s, "%d\t# %s\n", static_cast<int>(d.tipo_de_Comunicacion),
              Comentario(d.tipo_de_Comunicacion == COM_LAN ? TEXTO_ENTORNO("Tipo de comunicación (2, red)")
                                                            : TEXTO_ENTORNO("Tipo de comunicación (3, red-tls)"))
                  .c_str());
        Anade(s, "%d\t #%s\n", static_cast<int>(d.tipo_red), "(UCS VANTOR=0, Transparente=1, telnet=2)");
        Anade(s, "%d\t# %s\n", 0, "(ipv4=0 , ipv6=1)");
        Anade(s, "%s\t# IPv4\n", TextoDireccionSbs(d.direccion_ip).c_str());
        // The network message time goes after a comma on the port's line, where HayOtroValor looks
        // for it.
        Anade(s, "%d\t, %d # %s, %s\n", d.puerto_tcp, d.t_mensaje_red, "Puerto TCPIP", "t mensaje red");
        Anade(s, "%d\t# %s\n", static_cast<int>(d.t_negociacion), "time negotiation");
        break;
      default:
        // Nothing is replaced: a half-written file would lose the one there.
        ASERCION_TEXTO(false, "p_sbs->datos_com.tipo_de_Comunicacion <= COM_LAN_TLS");
        return false;
    }
    // Local and modem lines share this part, in the order the C reader asks for: port, speed, data
    // bits, stop bits, parity, times.
    if (!EsCanalRed(&d)) {
      Anade(s, "%s\t# %s\n", std::string(d.nombre_puerto, strnlen(d.nombre_puerto, sizeof d.nombre_puerto)).c_str(),
            Comentario(TEXTO_ENTORNO("Puerto")).c_str());
      Anade(s, "%d\t# %s\n", static_cast<int>(d.velocidad), Comentario(TEXTO_ENTORNO("Velocidad")).c_str());
      Anade(s, "%d\t# %s\n", static_cast<int>(d.bits_datos), Comentario(TEXTO_ENTORNO("Bits de datos")).c_str());
      Anade(s, "%d\t# %s\n", static_cast<int>(d.bits_stop), Comentario(TEXTO_ENTORNO("Bits de stop")).c_str());
      Anade(s, "%d\t# %s\n", static_cast<int>(d.paridad), Comentario(TEXTO_ENTORNO("Paridad")).c_str());
      const bool defecto = d.timers_defecto != 0;
      Anade(s, "%d\t%s\n", defecto ? 1 : 0, defecto ? "# Default speed parameters" : "# User speed parameters");
      if (!defecto) {
        Anade(s, "%d\t%s\n", static_cast<int>(d.t_primer_caracter), "# t. primer caracter");
        Anade(s, "%d\t%s\n", static_cast<int>(d.t_mensaje), "# t. mensaje");
        Anade(s, "%d\t%s\n", static_cast<int>(d.t_entre_reintentos), "# T. entre reintentos (ms)");
        Anade(s, "%d\t%s\n", d.n_reintentos, "# nº reintentos");
      }
    }
  }
  // The text is complete in memory before the file is touched, so an early return above leaves the
  // old one as it was.
  return EscribeSustituyendo(path, s);
}

// Returns true only when the modem line was not found and the installation was switched to a local
// line, with the user told. The change is in memory: saving it is up to the caller.
bool CompruebaLineaModem(INSTALACION_SBS* sbs) {
  DatosCom* d = &sbs->datos_com;
  if (sbs->protocolo != PROTOCOLO_PROCOME30 || d->tipo_de_Comunicacion != COM_MODEM) return false;
  if (BuscaLineaModem(d->id_linea_tapi) >= 0) return false;
  d->tipo_de_Comunicacion = COM_RS232;
  d->id_linea_tapi = 0;
  const std::string nombre(d->texto_linea, strnlen(d->texto_linea, sizeof d->texto_linea));
  // Translated in pieces: a row of the language files cannot hold the quotes.
  std::string texto = std::string(Traduce("La línea")) + "\n\"" + nombre + "\"\n";
  texto += Traduce("no está presente.");
  texto += "\n";
  texto += Traduce("Comunicación local.");
  MensajeBoxCadena(texto);
  return true;
}
