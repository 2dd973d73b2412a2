/*
 * Splits a path or a command line into folder, name, extension and arguments, and puts them
 * together again. PonRuta resets these parts and every other way of setting a path goes through
 * it. Folder parts, volume label and argument list are worked out on first request and kept, with
 * an empty value meaning not yet known. The argument text and the argument list are two forms of
 * the same data, so a change to one clears the other and it is rebuilt when asked for. Size and
 * dates are read afresh from the file on each request.
 */
#include "core/CPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/texto_bits.h"
#include "platform/read_regular.h"
#include "platform/process_info.h"

namespace {

namespace fs = std::filesystem;

// The result is a view into the caller's text and lives no longer than it.
std::string_view RecortaBlancos(std::string_view texto) {
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) texto.remove_prefix(1);
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t')) texto.remove_suffix(1);
  return texto;
}

std::string_view RecortaIzquierda(std::string_view texto) {
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) texto.remove_prefix(1);
  return texto;
}

std::string SinCaracteres(std::string_view texto, std::string_view quitar) {
  std::string resultado;
  for (char c : texto) {
    if (quitar.find(c) == std::string_view::npos) resultado += c;
  }
  return resultado;
}

// Position of the first blank outside double quotes, or npos.
std::size_t BlancoFueraDeComillas(std::string_view texto) {
  // Each quote flips the state, so in `"/a b/c" -x` the blank at 3 is passed over and the one at 8
  // is found. After an unclosed quote no blank is found.
  bool comillas = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '"') comillas = !comillas;
    else if (texto[i] == ' ' && !comillas) return i;
  }
  return std::string_view::npos;
}

// Keeps "." and ".." whole; split at the last dot, ".." would become a name and an extension.
bool SoloPuntos(std::string_view texto) {
  return !texto.empty() && texto.find_first_not_of('.') == std::string_view::npos;
}

// A label of /dev/disk/by-label, where udev writes "\x20" for a blank.
std::string EtiquetaSinEscapes(const std::string& nombre) {
  std::string etiqueta;
  for (std::size_t i = 0; i < nombre.size(); ++i) {
    // The bound keeps both hexadecimal digits inside the name. "MI\x20USB" gives 2 * 16 + 0 = 32,
    // a blank, and the index then skips the rest of the escape; an incomplete one is copied as it
    // stands.
    if (nombre[i] == '\\' && i + 3 < nombre.size() && nombre[i + 1] == 'x' && DigitoHexAValor(nombre[i + 2]) >= 0 &&
        DigitoHexAValor(nombre[i + 3]) >= 0) {
      etiqueta += static_cast<char>(DigitoHexAValor(nombre[i + 2]) * 16 + DigitoHexAValor(nombre[i + 3]));
      i += 3;
    } else {
      etiqueta += nombre[i];
    }
  }
  return etiqueta;
}

std::string TextoLineaComandos() {
  std::string linea;
  for (const std::string& argumento : platform::ProcessArguments()) {
    if (!linea.empty()) linea += ' ';
    // Arguments with blanks are quoted again, so that the later split at blanks outside quotes
    // gives them back in one piece.
    if (argumento.find(' ') != std::string::npos) linea += "\"" + argumento + "\"";
    else linea += argumento;
  }
  return linea;
}

}  // namespace

// With both characters present '-' wins, being tested last; with neither, `cambio` keeps its
// value, which GuardaArgumento relies on. They are removed anywhere in the name: "-modo-x" becomes
// "modox".
void CPath::CArgument::PonNombre(std::string_view texto) {
  if (texto.find('/') != std::string_view::npos) cambio = '/';
  if (texto.find('-') != std::string_view::npos) cambio = '-';
  nombre = SinCaracteres(texto, "/- ");
}

CPath::CPath(std::string_view texto, bool carpeta, bool argumentos) {
  PonRuta(texto, carpeta, argumentos);
}

CPath::CPath(int tipo) {
  PonRutaEspecial(tipo);
}

void CPath::PonRuta(std::string_view texto, bool carpeta, bool argumentos) {
  // `texto` must not point into the strings reset here, because `copia` goes on reading it
  // afterwards.
  texto_ = std::string(texto);
  unidad_.clear();
  volumen_.clear();
  partes_.clear();
  directorio_.clear();
  nombre_.clear();
  extension_.clear();
  texto_argumentos_.clear();
  argumentos_.clear();
  relativa_ = 0;

  std::string_view copia = texto;
  // Everything after the first blank outside quotes is kept as argument text and is not parsed
  // until AnalizaArgumentos needs it.
  if (argumentos) {
    std::size_t blanco = BlancoFueraDeComillas(copia);
    if (blanco != std::string_view::npos) {
      texto_argumentos_ = std::string(copia.substr(blanco + 1));
      copia = copia.substr(0, blanco);
    }
    copia = RecortaBlancos(copia);
  }
  // The size check keeps a lone quote from being taken as both the opening and the closing one.
  if (copia.size() >= 2 && copia.front() == '"' && copia.back() == '"') copia = copia.substr(1, copia.size() - 2);
  if (copia.empty()) return;

  // "/a/b.c/d.tar.gz" gives the folder "/a/b.c/", the name "d.tar" and the extension "gz". The dot
  // is looked for only behind the last separator, so dots in folder names do not matter.
  std::size_t barra = copia.rfind('/');
  std::string_view fichero = copia;
  if (barra != std::string_view::npos) {
    directorio_ = std::string(copia.substr(0, barra + 1));
    fichero = copia.substr(barra + 1);
  }
  std::string_view nombre = fichero;
  std::string_view extension;
  std::size_t punto = fichero.rfind('.');
  // A dot in first place starts no extension: ".config" is all name.
  if (punto != std::string_view::npos && punto > 0 && !SoloPuntos(fichero)) {
    nombre = fichero.substr(0, punto);
    extension = fichero.substr(punto);
  }
  if (carpeta) {
    // The last element is a folder too, dots and all.
    if (!fichero.empty()) {
      directorio_ += std::string(fichero);
      directorio_ += '/';
    }
  } else {
    nombre_ = std::string(nombre);
    if (!nombre_.empty()) extension_ = SinCaracteres(extension, ".");
  }
  // A bare file name has no folder and so gives 0 here, the same as an absolute path.
  relativa_ = (!directorio_.empty() && directorio_[0] != '/') ? 1 : 0;
}

CPath& CPath::AsignaRuta(std::string_view texto) {
  PonRuta(texto, false, false);
  return *this;
}

int CPath::PonRutaEspecial(int tipo) {
  switch (tipo) {
    case kLineaComandos:
      PonRuta(TextoLineaComandos(), false, true);
      return 0;
    case kEjecutable:
      PonRuta(platform::ExecutablePath(), false, false);
      return 0;
    default:
      // The path already held is left untouched for a type not handled above.
      return tipo - 1;
  }
}

std::string CPath::ExtensionConPunto() const {
  return extension_.empty() ? std::string() : "." + extension_;
}

std::string CPath::NombreConExtension() const {
  return extension_.empty() ? nombre_ : nombre_ + "." + extension_;
}

// A negative index gives the whole folder text, and one past the last part gives an empty string.
std::string CPath::Directorio(int i) {
  if (i < 0) return directorio_;
  PartesDirectorio();
  return static_cast<std::size_t>(i) < partes_.size() ? partes_[static_cast<std::size_t>(i)] : std::string();
}

int CPath::NumDirectorios() {
  PartesDirectorio();
  return static_cast<int>(partes_.size());
}

bool CPath::EsLocal() const {
  return !directorio_.empty() && directorio_[0] == '/';
}

std::string CPath::Compuesta() const {
  return unidad_ + directorio_ + NombreConExtension();
}

std::string CPath::ComponeRuta(bool argumentos, bool texto_guardado) {
  if (texto_guardado) return texto_;
  std::string ruta = Compuesta();
  if (argumentos) {
    std::string texto = ArgumentosTexto(-1);
    if (!texto.empty()) ruta += " " + texto;
  }
  return ruta;
}

// The pointer belongs to this object and holds only until the next call, which rewrites the string
// behind it.
const char* CPath::RutaCompleta() {
  ruta_completa_ = Compuesta();
  return ruta_completa_.c_str();
}

void CPath::PartesDirectorio() {
  if (!partes_.empty() || directorio_.empty()) return;
  // An absolute folder starts behind its first separator, and empty parts are skipped: "/a//b/"
  // gives "a" and "b".
  std::size_t inicio = EsLocal() ? 1 : 0;
  while (inicio < directorio_.size()) {
    std::size_t barra = directorio_.find('/', inicio);
    if (barra == std::string::npos) break;  // text after the last '/' is not a part
    if (barra > inicio) partes_.push_back(directorio_.substr(inicio, barra - inicio));
    inicio = barra + 1;
  }
}

// Finds the label whose block device holds the folder, by comparing the device number of the
// folder's file system with the number of the device each label links to. Only a label that was
// found is kept, so without one each call searches again.
const std::string& CPath::Volumen() {
  if (!volumen_.empty() || relativa_ != 0 || directorio_.empty()) return volumen_;
  struct stat datos {};
  if (::stat(Carpeta().c_str(), &datos) != 0) return volumen_;
  const char* kEtiquetas = "/dev/disk/by-label";
  DIR* dir = ::opendir(kEtiquetas);
  if (dir == nullptr) return volumen_;
  while (dirent* entrada = ::readdir(dir)) {
    std::string nombre = entrada->d_name;
    if (nombre == "." || nombre == "..") continue;
    struct stat dispositivo {};
    // stat follows the link, so this describes the device itself; st_rdev is the device it stands
    // for, while st_dev would be that of the file system holding /dev.
    if (::stat((std::string(kEtiquetas) + "/" + nombre).c_str(), &dispositivo) == 0 && S_ISBLK(dispositivo.st_mode) &&
        dispositivo.st_rdev == datos.st_dev) {
      volumen_ = EtiquetaSinEscapes(nombre);
      break;
    }
  }
  ::closedir(dir);
  return volumen_;
}

bool CPath::ExisteFichero() const {
  if (nombre_.empty()) return false;
  std::error_code ec;
  // The error_code form does not throw on a file system error and gives false. A folder with that
  // name also counts as existing.
  return fs::exists(Compuesta(), ec);
}

bool CPath::ExisteCarpeta() const {
  std::string carpeta = Carpeta();
  if (carpeta.empty()) return false;
  std::error_code ec;
  return fs::exists(carpeta, ec);
}

std::string CPath::RutaLarga() const {
  return Compuesta();
}

std::string CPath::RutaCorta() const {
  return Compuesta();
}

std::string CPath::RutaAbsoluta(std::string_view base) const {
  if (EsLocal() || base.empty()) return std::string();
  std::string compuesta = Compuesta();
  if (compuesta.empty()) return std::string();
  // The result is worked out on the text alone, without following links: base "/srv/datos" and
  // "../x/f.txt" give "/srv/x/f.txt".
  return fs::path(AnadeSeparadorFinal(base) + compuesta).lexically_normal().string();
}

std::string CPath::RutaRelativa(std::string_view desde) const {
  if (!EsLocal() || desde.empty()) return std::string();
  fs::path destino = fs::path(Compuesta()).lexically_normal();
  fs::path origen = fs::path(std::string(desde)).lexically_normal();
  // "/a/b/f.txt" seen from "/a/c" gives "../b/f.txt". If `desde` is not absolute, the two share no
  // root and the result is empty.
  std::string relativa = destino.lexically_relative(origen).string();
  // A folder target is named without its final separator.
  while (relativa.size() > 1 && relativa.back() == '/') relativa.pop_back();
  if (relativa.size() > 2 && relativa.compare(relativa.size() - 2, 2, "/.") == 0) relativa.resize(relativa.size() - 2);
  if (relativa.rfind("./", 0) == 0) relativa.erase(0, 2);
  return relativa;
}

bool CPath::LeeInfoFichero() {
  // Cleared first, so that after a failure the size and dates read as 0 and not as those of an
  // earlier file.
  info_ = INFO_FICHERO{};
  int fd = platform::OpenRegularForReading(Compuesta(), nullptr);
  if (fd < 0) return false;
  struct statx datos {};
  // Asking through the open descriptor describes the very file that was opened, even if its name
  // has since passed to another.
  bool bien = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &datos) == 0 && !S_ISDIR(datos.stx_mode);
  ::close(fd);
  if (!bien) return false;
  info_.atributos = datos.stx_mode;
  // Not every file system records a creation time; without it the time of the last status change
  // is used.
  info_.creacion = (datos.stx_mask & STATX_BTIME) != 0 ? datos.stx_btime.tv_sec : datos.stx_ctime.tv_sec;
  info_.ultimo_acceso = datos.stx_atime.tv_sec;
  info_.ultima_escritura = datos.stx_mtime.tv_sec;
  info_.volumen = (static_cast<uint64_t>(datos.stx_dev_major) << 32) | datos.stx_dev_minor;
  // The size is kept in two halves, which TamanoFichero joins again: 5368709120 bytes are 1 in the
  // high half and 1073741824 in the low one.
  info_.tam_alto = static_cast<uint32_t>(datos.stx_size >> 32);
  info_.tam_bajo = static_cast<uint32_t>(datos.stx_size);
  info_.enlaces = datos.stx_nlink;
  info_.indice_alto = static_cast<uint32_t>(datos.stx_ino >> 32);
  info_.indice_bajo = static_cast<uint32_t>(datos.stx_ino);
  return true;
}

bool CPath::TamanoFichero(uint64_t* tam) {
  bool bien = LeeInfoFichero();
  if (tam != nullptr) *tam = (static_cast<uint64_t>(info_.tam_alto) << 32) | info_.tam_bajo;
  return bien;
}

bool CPath::FechaFichero(int64_t* tiempo, int tipo) {
  bool bien = LeeInfoFichero();
  // 0 asks for creation and 2 for the last write; any other value gives the last access.
  int64_t t = tipo == 0 ? info_.creacion : tipo == 2 ? info_.ultima_escritura : info_.ultimo_acceso;
  constexpr int64_t kAnio1900 = -2208988800LL;  // 1900-01-01 00:00:00 UTC
  if (t < kAnio1900) t = 0;
  if (tiempo != nullptr) *tiempo = t;
  return bien;
}

void CPath::PonArgumentos(std::string_view texto) {
  // An empty list is what makes AnalizaArgumentos parse the new text.
  argumentos_.clear();
  texto_argumentos_ = std::string(texto);
}

void CPath::GuardaArgumento(CArgument* pendiente) {
  CArgument argumento;
  argumento.cambio = pendiente->cambio;
  argumento.PonNombre(pendiente->nombre);
  argumento.valor = pendiente->valor;
  argumentos_.push_back(argumento);
  // The switch character carries over to the next argument.
  pendiente->cambio = argumento.cambio;
  pendiente->nombre.clear();
  pendiente->valor.clear();
}

// Turns the text into pairs of switch and value. `-p 5 /x "a b" c` gives p with 5, x with "a b",
// and a nameless argument with the value c.
void CPath::AnalizaArgumentos() {
  if (!argumentos_.empty() || texto_argumentos_.empty()) return;
  // The added blank gives the last word a delimiter too, so the loop needs no special case for it.
  std::string trabajo = std::string(RecortaBlancos(texto_argumentos_)) + " ";
  CArgument pendiente;
  for (;;) {
    std::size_t p = trabajo.find_first_of(" \"");
    if (p == std::string::npos) break;
    std::size_t sigue;
    if (trabajo[p] == '"') {
      std::size_t cierre = trabajo.find('"', p + 1);
      if (cierre == std::string::npos) break;  // no closing quote: stop here
      pendiente.valor = trabajo.substr(p + 1, cierre - p - 1);
      sigue = cierre + 1;
    } else {
      std::string palabra = trabajo.substr(0, p);
      if (!palabra.empty() && (palabra[0] == '/' || palabra[0] == '-')) {
        // A switch still waiting when another arrives had no value and is stored without one.
        if (!pendiente.nombre.empty()) GuardaArgumento(&pendiente);
        pendiente.nombre = palabra;
      } else {
        pendiente.valor = palabra;
      }
      sigue = p + 1;
    }
    // A value closes the argument. An empty quoted value does not, so the switch before it goes on
    // waiting.
    if (!pendiente.valor.empty()) GuardaArgumento(&pendiente);
    trabajo = std::string(RecortaIzquierda(std::string_view(trabajo).substr(sigue)));
  }
  if (!pendiente.nombre.empty()) GuardaArgumento(&pendiente);
}

int CPath::NumArgumentos() {
  AnalizaArgumentos();
  return static_cast<int>(argumentos_.size());
}

// The name is cleaned as PonNombre does and compared without case, so "/Modo" finds "-modo". The
// first match wins, and a name with nothing left after cleaning gives -1.
int CPath::BuscaArgumento(std::string_view nombre) {
  AnalizaArgumentos();
  std::string limpio = SinCaracteres(nombre, "/- ");
  if (limpio.empty()) return -1;
  for (std::size_t i = 0; i < argumentos_.size(); ++i) {
    if (CompararSinMayusculas(argumentos_[i].nombre.c_str(), limpio.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

void CPath::PonArgumento(std::string_view nombre, std::string_view valor) {
  int i = BuscaArgumento(nombre);
  if (i >= 0) {
    argumentos_[static_cast<std::size_t>(i)].valor = std::string(valor);
  } else {
    CArgument argumento;
    argumento.PonNombre(nombre);
    argumento.valor = std::string(valor);
    argumentos_.push_back(argumento);
  }
  // BuscaArgumento has already parsed the text into the list, so nothing is lost by clearing it,
  // and ArgumentosTexto rebuilds it with the change.
  texto_argumentos_.clear();
}

void CPath::QuitaArgumento(int indice) {
  AnalizaArgumentos();
  if (indice < 0 || static_cast<std::size_t>(indice) >= argumentos_.size()) return;
  argumentos_.erase(argumentos_.begin() + indice);
  // Without this, removing the last argument would leave an empty list beside the old text, and
  // the next parse would bring the arguments back.
  texto_argumentos_.clear();
}

std::string CPath::ArgumentosTexto(int indice, bool con_nombre) {
  if (indice < 0) {
    if (texto_argumentos_.empty()) {
      std::string texto;
      for (const CArgument& a : argumentos_) {
        if (!a.nombre.empty()) {
          texto += ' ';
          texto += a.cambio;
          texto += a.nombre;
        }
        if (!a.valor.empty()) {
          // Values with blanks go back between quotes, so that parsing the text again gives the
          // same value.
          if (a.valor.find(' ') == std::string::npos) texto += " " + a.valor;
          else texto += " \"" + a.valor + "\"";
        }
      }
      texto_argumentos_ = std::string(RecortaIzquierda(texto));
    }
    return texto_argumentos_;
  }
  AnalizaArgumentos();
  if (static_cast<std::size_t>(indice) >= argumentos_.size()) return std::string();
  const CArgument& a = argumentos_[static_cast<std::size_t>(indice)];
  return con_nombre ? a.nombre : a.valor;
}

std::string AnadeSeparadorFinal(std::string_view texto) {
  std::string resultado(texto);
  // An empty text stays empty; a separator added to it would turn it into the root folder.
  if (!resultado.empty() && resultado.back() != '/') resultado += '/';
  return resultado;
}

std::string QuitaSeparadorFinal(std::string_view texto) {
  std::string resultado(texto);
  // The root "/" is kept, and only one separator is removed: "/a//" becomes "/a/".
  if (resultado.size() > 1 && resultado.back() == '/') resultado.pop_back();
  return resultado;
}
