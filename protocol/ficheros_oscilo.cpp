#include "protocol/ficheros_oscilo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/Parser.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

namespace fs = std::filesystem;

namespace {

// Longest base path a record holds (its field keeps the terminating zero).
constexpr std::size_t kMaxPath = sizeof(INFO_OSC::path) - 1;
// Six-digit names and clash counters are tried up to these bounds.
constexpr int kMaxNumeroOsc = 1000000;
constexpr int kMaxContadorClash = 100000;

bool Existe(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string FormatoNumero(const char* formato, long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, formato, n);
  return buf;
}

// Blanks, path separators and control characters have no place in a name
// made from a device's text.
void LimpiaNombre(std::string* nombre) {
  for (char& c : *nombre) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '/' || u == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
}

// Shows the system's text of a failed file operation.
void MuestraErrorSistema(int error) {
  ErrorVerbose(error != 0 ? error : EIO, nullptr, 0, false);
}

// Writes a file whole, a new copy taking its place: on failure an old file
// is left as it was and errno tells why. Only a regular file is written: a
// FIFO or a device at the name is refused untouched.
bool EscribeEntero(const std::string& path, const std::vector<uint8_t>& datos) {
  int error = 0;
  if (platform::ReplaceWholeFile(path, std::string_view(reinterpret_cast<const char*>(datos.data()), datos.size()),
                                 &error)) {
    return true;
  }
  errno = error;
  return false;
}

// Reads up to the end of the line (its line feed included), whatever its
// length. False at the end of the file before any character.
bool SaltaLinea(std::FILE* f) {
  int c = std::fgetc(f);
  if (c == EOF) return false;
  while (c != '\n' && c != EOF) c = std::fgetc(f);
  return true;
}

bool IgualSinMayusculas(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

}  // namespace

std::string NombreComtradePorCfg(const std::string& cfg, const INFO_OSC& osc) {
  // Device: between the first and the second comma, five characters.
  std::string equipo = "_____";
  const std::size_t c1 = cfg.find(',');
  const std::size_t c2 = c1 == std::string::npos ? std::string::npos : cfg.find(',', c1 + 1);
  if (c2 != std::string::npos) {
    equipo = cfg.substr(c1 + 1, c2 - c1 - 1);
    if (equipo.size() > 5) equipo.resize(5);
    equipo.insert(0, 5 - equipo.size(), '_');
  }
  // Trigger time: the line before the file-type word, written
  // "dd/mm/yyyy,hh:mm:ss.ffffff" and ended by CR LF.
  const std::size_t binario = cfg.find("BINARY");
  const std::size_t ascii = cfg.find("ASCII");
  std::size_t w = binario;
  if (ascii != std::string::npos && (w == std::string::npos || ascii > w)) w = ascii;
  std::string fecha;
  if (w != std::string::npos && w >= 28) {
    fecha = cfg.substr(w - 20, 2) + cfg.substr(w - 25, 2) + cfg.substr(w - 28, 2) + cfg.substr(w - 17, 2) +
            cfg.substr(w - 14, 2) + cfg.substr(w - 11, 2) + cfg.substr(w - 8, 3);
  } else {
    // No trigger line to take it from: the record's own trigger time.
    const FECHA_HORA_REG& t = osc.fecha_disparo;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d%03d", static_cast<int>(((t.anio % 100) + 100) % 100),
                  t.mes, t.dia, t.hora, t.minuto, t.segundo, static_cast<int>(t.milisegundos % 1000));
    fecha = buf;
  }
  std::string nombre = equipo + fecha;
  nombre += FormatoNumero("_%04lld", osc.numero);
  LimpiaNombre(&nombre);
  return nombre;
}

void EscribeComtrade(INFO_OSC* osc, const DATOS_OSC& datos) {
  if (osc == nullptr) return;
  const TarsyCfg* cfg = ObtenTarsyCfg();
  std::string carpeta = cfg != nullptr ? cfg->GetPathOscilos() : "";
  if (carpeta.empty() || !platform::MakeFolders(carpeta)) {
    MensajeBox(TraduceFormato("No se crea directorio de oscilos!!:%s"), carpeta.c_str());
    return;
  }
  if (carpeta.back() != '/') carpeta += '/';

  std::string base;
  if (!datos.nombrar_por_cfg) {
    for (int n = 0; n < kMaxNumeroOsc && base.empty(); ++n) {
      std::string candidato = carpeta + FormatoNumero("osc%06lld", n);
      if (!Existe(candidato + ".cfg")) base = candidato;
    }
  } else {
    const std::string cfg_texto(datos.registroCFG.begin(), datos.registroCFG.end());
    const std::string nombre = carpeta + NombreComtradePorCfg(cfg_texto, *osc);
    if (!Existe(nombre + ".cfg")) base = nombre;
    for (int n = 1; n < kMaxContadorClash && base.empty(); ++n) {
      std::string candidato = nombre + FormatoNumero("_%04lld", n);
      if (!Existe(candidato + ".cfg")) base = candidato;
    }
  }
  if (base.empty()) {
    MuestraErrorSistema(EEXIST);
    return;
  }
  if (base.size() + 4 > kMaxPath) {
    MuestraErrorSistema(ENAMETOOLONG);
    return;
  }

  // All three or none: a record is never left half written.
  const std::pair<const char*, const std::vector<uint8_t>*> ficheros[] = {
      {".cfg", &datos.registroCFG}, {".dat", &datos.registroDAT}, {".hdr", &datos.registroHDR}};
  std::vector<std::string> escritos;
  for (const auto& [extension, contenido] : ficheros) {
    const std::string path = base + extension;
    if (!EscribeEntero(path, *contenido)) {
      const int error = errno;
      TrazaPrintf("EscribeComtrade: no se escribe %s", path.c_str());
      for (const auto& hecho : escritos) std::remove(hecho.c_str());
      MuestraErrorSistema(error);
      return;
    }
    escritos.push_back(path);
  }
  std::memset(osc->path, 0, sizeof osc->path);
  std::memcpy(osc->path, base.data(), base.size());
  osc->estado = OSC_COMPLETO;
  // The device's list may not say the line frequency; the record's own
  // ".cfg" does. A ".cfg" that cannot be read leaves it unknown, silently:
  // the record itself was written.
  if (osc->frecuencia_valida == 0) {
    INFO_OSC leido{};
    if (LeeCfgComtrade(&leido, (base + ".cfg").c_str(), false) && leido.frecuencia_valida != 0) {
      osc->frecuencia = leido.frecuencia;
      osc->frecuencia_valida = 1;
    }
  }
}

bool LeeFechaCfgComtrade(std::FILE* f, FECHA_HORA_REG* fecha, bool antiguo) {
  if (f == nullptr || fecha == nullptr) return false;
  int a = 0, b = 0, anio = 0, hora = 0, minuto = 0, segundo = 0;
  char fraccion[32] = {};
  if (std::fscanf(f, " %d/%d/%d, %d:%d:%d.%31s ", &a, &b, &anio, &hora, &minuto, &segundo, fraccion) != 7) {
    return false;
  }
  int dia = a, mes = b;
  if (anio > 99) {
    if (anio < 1900) return false;
  } else {
    anio += anio > 49 ? 1900 : 2000;
    if (antiguo) {
      mes = a;
      dia = b;
    }
  }
  // The first three digits of the fraction.
  int milisegundos = 0;
  for (int i = 0; i < 3 && fraccion[i] >= '0' && fraccion[i] <= '9'; ++i) milisegundos = milisegundos * 10 + (fraccion[i] - '0');

  *fecha = FECHA_HORA_REG{};
  fecha->anio = anio;
  fecha->mes = static_cast<uint8_t>(mes);
  fecha->dia = static_cast<uint8_t>(dia);
  fecha->hora = static_cast<uint8_t>(hora);
  fecha->minuto = static_cast<uint8_t>(minuto);
  fecha->segundo = static_cast<uint8_t>(segundo);
  fecha->milisegundos = milisegundos;
  fecha->flags &= ~FHR_FORMATO_MALO;
  // The fields are checked as read, before they are narrowed to the record.
  if (!EsFechaCalendario(anio, mes, dia, hora, minuto, segundo, milisegundos) || !EsFechaRegistroValida(*fecha)) {
    fecha->flags |= FHR_FORMATO_MALO;
  }
  return true;
}

bool LeeCfgComtrade(INFO_OSC* osc, const char* path, bool avisa) {
  if (osc == nullptr || path == nullptr) return false;
  const std::size_t largo = std::strlen(path);
  std::FILE* f = largo > 4 && largo - 4 <= kMaxPath ? platform::OpenRegularFileForReading(path, "r") : nullptr;
  if (f == nullptr) {
    if (avisa) MensajeBox(TraduceFormato("No se abre el fichero %s"), path);
    return false;
  }
  struct Cierra {
    std::FILE* f;
    ~Cierra() { std::fclose(f); }
  } cierra{f};

  // Line 1: station, device and (1999) revision year.
  int comas = 0;
  int revision = 0;
  bool vacia = true;
  for (int c = std::fgetc(f); c != '\n' && c != EOF; c = std::fgetc(f)) {
    vacia = false;
    if (c == ',') {
      if (++comas > 2) break;
    } else if (comas == 2 && c >= '0' && c <= '9' && revision < 100000) {
      revision = revision * 10 + (c - '0');
    }
  }
  if (vacia || comas == 0 || comas > 2) {
    if (avisa) MensajeBox("%s", "Error linea 1");
    return false;
  }
  const bool antiguo = comas == 1 || revision < 1997;

  // Line 2: channel counts.
  int total = 0, analogicos = 0, digitales = 0;
  const int campos = std::fscanf(f, " %d , %dA , %dD ", &total, &analogicos, &digitales);
  if (campos < 3) {
    if (!avisa) return false;
    ErrorEnLinea(1);
    MensajeBox(TraduceFormato("El número de campos no es el esperado (%d,%d)"), 3, campos < 0 ? 0 : campos);
    return false;
  }
  osc->num_analogicos = analogicos;
  osc->num_digitales = digitales;

  // Channel lines, taken whole whatever their length.
  bool fin = false;
  for (int i = 0; i < analogicos && !fin; ++i) fin = !SaltaLinea(f);
  for (int i = 0; i < digitales && !fin; ++i) fin = !SaltaLinea(f);
  if (fin) return false;

  float frecuencia = 0.0f;
  if (std::fscanf(f, " %f\n", &frecuencia) != 1) return false;
  const long entera = frecuencia >= -1e9f && frecuencia <= 1e9f ? static_cast<long>(frecuencia) : 0;
  if (entera == 50 || entera == 60) {
    osc->frecuencia = entera == 60 ? 1 : 0;
    osc->frecuencia_valida = 1;
  } else {
    if (avisa) ASERCION(entera == 50 || entera == 60);
    // Another line frequency: the nearer of the two codes, not trusted.
    osc->frecuencia = frecuencia >= 55.0f ? 1 : 0;
    osc->frecuencia_valida = 0;
  }

  int frecuencias_muestreo = 0;
  if (std::fscanf(f, " %d ", &frecuencias_muestreo) != 1) return false;
  if (frecuencias_muestreo == 0) frecuencias_muestreo = 1;
  for (int i = 0; i < frecuencias_muestreo && !fin; ++i) fin = !SaltaLinea(f);
  if (fin) return false;

  if (!LeeFechaCfgComtrade(f, &osc->fecha, antiguo) || !LeeFechaCfgComtrade(f, &osc->fecha_disparo, antiguo)) {
    if (avisa) MensajeBox("%s", Traduce("Error fecha"));
    return false;
  }
  osc->disparo_valido = 1;

  char tipo[32] = {};
  if (std::fscanf(f, " %31s", tipo) == 1 && IgualSinMayusculas(tipo, "ASCII")) {
    osc->binario = 0;
  } else if (IgualSinMayusculas(tipo, "BINARY")) {
    osc->binario = 1;
  } else if (avisa) {
    MensajeBox("%s: ASCII/BINARY ?", path);
  }

  std::memset(osc->path, 0, sizeof osc->path);
  std::memcpy(osc->path, path, largo - 4);
  return true;
}

bool CopiaComtrade(const char* destino, const char* origen) {
  if (destino == nullptr || origen == nullptr || *destino == '\0' || *origen == '\0') {
    TrazaPrintf("CopiaComtrade: falta %s", destino == nullptr || *destino == '\0' ? "el destino" : "el origen");
    return false;
  }
  if (std::strcmp(destino, origen) == 0) {
    MensajeBox("%s", Traduce("Los ficheros origen y destino son el mismo."));
    TrazaPrintf(">>Origen y destino son el mismo fichero: %s", origen);
    return false;
  }
  const std::string d(destino);
  const std::string o(origen);
  // A file of the record its owner may not write is said to be read only,
  // and the copy stops there: the record has not been saved.
  int error = 0;
  if (Existe(o + ".hdr")) {
    const bool copiada = platform::CopyToRegularFile(o + ".hdr", d + ".hdr", &error);
    if (!copiada && MensajeSiSoloLectura(d + ".hdr", error)) return false;
    ASERCION_TEXTO(copiada, "CopyFile(.hdr)");
  }
  bool copiados = true;
  for (const char* extension : {".cfg", ".dat"}) {
    const std::string fuente = o + extension;
    if (!Existe(fuente)) {
      MensajeBox("errno=%d", ENOENT);
      ASERCION_TEXTO(false, "_access(origen) == 0");
      copiados = false;
      continue;
    }
    if (!platform::CopyToRegularFile(fuente, d + extension, &error)) {
      if (MensajeSiSoloLectura(d + extension, error)) return false;
      ASERCION_TEXTO(false, "CopyFile");
      copiados = false;
    }
  }
  return copiados;
}
