/*
 * Reads, rewrites and counts whole files, and looks up registry values and export codes. Reading
 * by path first asks whether the path is the batch run's result, and only otherwise opens it by
 * name. Rewriting builds the complete new content in memory before handing it over to replace the
 * file, so a failed read changes nothing on disk. The line functions share the CSV reader's state:
 * they loop on LeeLineaCSV, take fields from the current line, and must ask FaltaMemoriaCSV
 * afterwards, since a null line can also mean that memory ran out. The work folder is the state
 * kept here, behind a mutex.
 */
#include "core/comunes_ficheros.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/CPath.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/lector_csv.h"
#include "core/memoria.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "platform/append_file.h"
#include "platform/ini_file.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"
#include "platform/own_files.h"

namespace {

// Guards g_directorio_trabajo; the getter returns a copy, so no caller holds a reference once the
// lock is released.
std::mutex g_mutex;
std::string g_directorio_trabajo;

// Opens a file to read and closes it whatever happens: only a regular file,
// so that a FIFO or a device at its name is never waited on. The batch run's
// result is read as the file the run holds, never by its name.
std::FILE* AbreParaLeer(const char* path, const char* modo) {
  // -2 means that the path is not the run's result and may be opened by name. Any other negative
  // value is a failure and must not fall back to the name.
  int fd = AbreLecturaResultadoLote(path);
  if (fd == -2) fd = path != nullptr ? platform::OpenRegularForReading(path, nullptr) : -1;
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, modo);
  // A failed fdopen does not take over the descriptor, so it is closed here; on success fclose
  // closes both.
  if (fp == nullptr) ::close(fd);
  return fp;
}

// Owns the stream for the length of a scope. The constructor does not report failure, so fp has to
// be checked before use; a copy would close the same stream twice.
struct Fichero {
  std::FILE* fp;
  explicit Fichero(const char* path) : fp(AbreParaLeer(path, "rb")) {}
  ~Fichero() {
    if (fp != nullptr) std::fclose(fp);
  }
  Fichero(const Fichero&) = delete;
  Fichero& operator=(const Fichero&) = delete;
};

// On false the string may hold part of the file, so its content counts only when the result is
// true.
bool LeeBytes(const char* path, std::string* bytes) {
  if (path == nullptr) return false;
  const int fd = AbreLecturaResultadoLote(path);
  if (fd == -2) return platform::ReadRegularFile(path, bytes, nullptr);
  if (fd < 0) return false;
  bytes->clear();
  char bloque[4096];
  ssize_t n = 0;
  // A read interrupted by a signal is tried again. The loop ends with n at 0 for the end of the
  // file or -1 for a real error, which the return value tells apart.
  while ((n = ::read(fd, bloque, sizeof bloque)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) bytes->append(bloque, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return n == 0;
}

// The line in the form of the text it joins: UTF-8 when that text already
// holds UTF-8, else Windows-1252 when the line fits in it.
std::string LineaComoFichero(const std::string& existente, const std::string& linea) {
  // An existing text that is pure ASCII, or empty, does not settle the encoding and takes the
  // Windows-1252 path. An "ñ" in the line stays as the two bytes C3 B1 beside UTF-8 text, but
  // becomes the single byte F1 beside ASCII.
  bool ascii = true;
  for (unsigned char c : existente) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (!ascii && platform::IsValidUtf8(existente)) return linea;
  bool sin_perdida = true;
  std::string cp1252 = platform::Utf8ToCp1252(linea, &sin_perdida);
  return sin_perdida ? cp1252 : linea;
}

}  // namespace

void FijaDirectorioTrabajo(const std::string& carpeta) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Kept with its final separator because the path builders below simply append the file name.
  g_directorio_trabajo = AnadeSeparadorFinal(carpeta);
}

std::string DirectorioTrabajo() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_directorio_trabajo;
}

bool LeeFicheroBinario(const char* path, uint8_t** buffer, std::size_t* longitud) {
  if (buffer == nullptr || longitud == nullptr) return false;
  *buffer = nullptr;
  *longitud = 0;
  Fichero f(path);
  ASERCION_TEXTO(f.fp != nullptr, "fp != NULL");
  if (f.fp == nullptr) return false;
  if (std::fseek(f.fp, 0, SEEK_END) != 0) return false;
  long fin = std::ftell(f.fp);
  std::rewind(f.fp);
  ASERCION_TEXTO(fin > 0, "(*longitud) > 0");
  // Covers both an empty file and a failed ftell, which gives -1.
  if (fin <= 0) return false;
  auto* datos = static_cast<uint8_t*>(ReasignaMemoria(nullptr, static_cast<std::size_t>(fin)));
  ASERCION_TEXTO(datos != nullptr, "(*buffer) != NULL");
  if (datos == nullptr) return false;
  std::size_t ind = 0;
  int c;
  // A file that grew since its length was taken is cut at that length.
  while (ind < static_cast<std::size_t>(fin) && (c = std::fgetc(f.fp)) != EOF) datos[ind++] = static_cast<uint8_t>(c);
  // A file that became shorter since it was measured gives false, yet the buffer and the count of
  // bytes read are still handed over, so the caller has to free it in that case too.
  ASERCION_TEXTO(ind == static_cast<std::size_t>(fin), "ind == *longitud");
  *buffer = datos;
  *longitud = ind;
  return ind == static_cast<std::size_t>(fin);
}

std::string LeeFichero(const char* path) {
  std::string bytes;
  // A file that cannot be read and an empty one give the same result.
  if (path == nullptr || !LeeBytes(path, &bytes)) return std::string();
  return platform::FileTextToUtf8(bytes);
}

std::string RutaEnDirectorioActual(const char* nombre) {
  std::error_code ec;
  std::string actual = std::filesystem::current_path(ec).string();
  return actual + "/" + (nombre != nullptr ? nombre : "");
}

bool EscribeListado(const std::string& path, bool nuevo, const std::string& bytes, int* error) {
  // Cleared so that an older errno is not reported as the cause if the replacement fails without
  // setting one; EIO then stands in, and a failure never carries the code 0.
  errno = 0;
  if (nuevo) {
    if (platform::ReplaceFileContents(path, bytes)) return true;
    *error = errno != 0 ? errno : EIO;
    return false;
  }
  // A listing that did not all go is taken back: the file keeps its old end.
  if (platform::AppendToFile(path, bytes, error)) return true;
  if (*error == 0) *error = EIO;
  return false;
}

std::FILE* FlujoCopia(const platform::ReplacingWrite& copia) {
  if (copia.fd() < 0) {
    errno = EBADF;
    return nullptr;
  }
  // The stream gets a duplicate, so fclose leaves the copy's own descriptor open. The caller must
  // close or flush the stream before the Commit, or bytes still in its buffer are not in the copy.
  const int fd = ::dup(copia.fd());
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (f == nullptr && fd >= 0) {
    // close may change errno, and the caller needs the error from fdopen.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

int AnadeLineaAlPrincipio(const char* path, const char* linea) {
  if (path == nullptr || linea == nullptr) return -1;
  std::string existente;
  // This first pass takes the raw bytes only to choose the encoding of the new line; the second,
  // through the CSV reader, gathers the lines so that each gets CR LF.
  if (!LeeBytes(path, &existente)) return -1;
  std::string nuevo = LineaComoFichero(existente, linea) + "\r\n";
  Fichero f(path);
  if (f.fp == nullptr) return -1;
  while (const char* l = LeeLineaCSV(f.fp)) {
    nuevo += l;
    nuevo += "\r\n";
  }
  // The loop also stops on lack of memory or a read error. Going on would replace the file with
  // one that lacks its last lines.
  if (FaltaMemoriaCSV() || std::ferror(f.fp)) return -1;
  // The run's result stays the file the run made.
  if (EsResultadoLote(path)) return ReescribeResultadoLote(nuevo, linea) ? 0 : -1;
  return platform::ReplaceFileContents(path, nuevo) ? 0 : -1;
}

// "a\r\n</fileSetVANTOR>\r\n" becomes "a\n</fileSetVANTOR>". Another last line that had no line
// end gains one.
std::string NormalizaTextoFileSet(const std::string& texto) {
  static const std::string kValorVacio = "\t\t\t<value/>";
  static const std::string kValorVacioConBlanco = "\t\t\t<value />";
  std::string nuevo;
  nuevo.reserve(texto.size() + 16);
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t fin = texto.find_first_of("\r\n", i);
    if (fin == std::string::npos) fin = texto.size();
    std::string linea = texto.substr(i, fin - i);
    i = fin;
    // Taking an optional CR and then an optional LF makes CR LF a single line end, while LF CR
    // counts as two.
    if (i < texto.size() && texto[i] == '\r') ++i;
    if (i < texto.size() && texto[i] == '\n') ++i;
    // Only the first match in a line is replaced. The new form no longer matches, so a value
    // already rewritten is left alone.
    const std::size_t p = linea.find(kValorVacio);
    if (p != std::string::npos) linea.replace(p, kValorVacio.size(), kValorVacioConBlanco);
    nuevo += linea;
    if (linea.find("</fileSetVANTOR>") == std::string::npos) nuevo += '\n';
  }
  return nuevo;
}

bool NormalizaFicheroFileSet(const char* path) {
  std::string texto;
  // Works on the raw bytes, without conversion to UTF-8, so the file keeps its encoding.
  if (path == nullptr || !LeeBytes(path, &texto)) return false;
  return platform::ReplaceFileContents(path, NormalizaTextoFileSet(texto));
}

int CuentaLineasCSV(const char* path, int* lineas_datos) {
  if (lineas_datos != nullptr) *lineas_datos = 0;
  Fichero f(path);
  if (f.fp == nullptr) return 0;
  int lineas = 0;
  int datos = 0;
  while (LeeLineaCSV(f.fp) != nullptr) {
    ++lineas;
    const char* primero = CampoCSV(0);
    // An empty first field counts as data, since its first character is the terminator and not
    // '#'. The lines "#x", "1,2" and "3,4" give 3 lines and 2 of data.
    if (NumCamposCSV() > 0 && primero != nullptr && primero[0] != '#') ++datos;
  }
  if (FaltaMemoriaCSV()) return -1;
  if (lineas_datos != nullptr) *lineas_datos = datos;
  return lineas;
}

// The companion tool's parameters, read at every window start, and those
// each start writes for it, one file per count of arguments.
const platform::WorkFileName kParamsTools("ParamsTools.txt");
// Has to match the names that EscribeParamsTools builds, so the two change together.
const platform::WorkFileName kParamsToolsN("ParamsTools_*.txt");

std::string PathParamsTools() {
  return DirectorioTrabajo() + "ParamsTools.txt";
}

bool LeeParamsTools(std::vector<std::string>* parametros) {
  if (parametros == nullptr) return false;
  parametros->clear();
  const std::string path = PathParamsTools();
  Fichero f(path.c_str());
  if (f.fp == nullptr) return false;
  while (LeeLineaCSV(f.fp) != nullptr) {
    std::string campo = NumCamposCSV() > 0 && CampoCSV(0) != nullptr ? CampoCSV(0) : "";
    campo = platform::FileTextToUtf8(campo);
    LimpiaCadena(static_cast<int>(campo.size()) + 1, campo.data());
    // The cleaning works on a C string and may leave it shorter; this brings the length back to
    // the terminator so that no leftover bytes stay in the parameter.
    campo.resize(std::strlen(campo.c_str()));
    parametros->push_back(campo);
  }
  if (FaltaMemoriaCSV()) {
    // A partial list is discarded so that it cannot be taken for the whole.
    parametros->clear();
    return false;
  }
  return true;
}

void EscribeParamsTools(int argc, const char* const* argv) {
  const std::string path = DirectorioTrabajo() + "ParamsTools_" + std::to_string(argc) + ".txt";
  TrazaPrintf("PathParamsTools_n=%s", path.c_str());
  std::string texto;
  // A device password is never written to a file in clear: neither the
  // argument after a "-PWS" switch, whole, nor one joined to the switch.
  bool clave = false;
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    // clave lives outside the loop because a switch in one argument decides how the next one is
    // written.
    texto += EnmascaraArgumento(argv[i] != nullptr ? argv[i] : "", &clave);
    texto += "\r\n";
  }
  bool sin_perdida = true;
  std::string cp1252 = platform::Utf8ToCp1252(texto, &sin_perdida);
  // If a single character does not fit in Windows-1252 the whole file goes out as UTF-8, so the
  // two encodings are never mixed.
  if (!platform::ReplaceFileContents(path, sin_perdida ? cp1252 : texto)) {
    TrazaPrintf("No se puede abrir %s?" "?!!", path.c_str());
  }
}

bool LeeValorRegistro(platform::RegistryRoot raiz, const char* subclave, const char* nombre, void* datos,
                      uint32_t* tam) {
  platform::RegistryValue valor;
  if (!platform::Registry().ReadValue(raiz, subclave != nullptr ? subclave : "", nombre != nullptr ? nombre : "",
                                      &valor)) {
    return false;
  }
  const uint32_t necesario = static_cast<uint32_t>(valor.data.size());
  // The room is read before *tam is overwritten with the size. With room for 4 bytes and a value
  // of 10, *tam becomes 10, the result is false and datos is untouched. A null datos is therefore
  // a way to ask for the size, also with false as the result.
  const uint32_t sitio = tam != nullptr ? *tam : 0;
  if (tam != nullptr) *tam = necesario;
  if (datos == nullptr || sitio < necesario) return false;
  // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
  if (necesario > 0) std::memcpy(datos, valor.data.data(), necesario);
  return true;
}

int CodigoExtensionExport(const char* extension) {
  static const struct {
    const char* extension;
    // The code is stored explicitly because it is not the position in the table: "sql" is fifth
    // and has code 5, and 4 is not used.
    int codigo;
  } kCodigos[] = {{"xml", 0}, {"pr3", 1}, {"xls", 2}, {"txt", 3}, {"sql", 5}};
  if (extension == nullptr) return -1;
  for (const auto& c : kCodigos) {
    if (CompararSinMayusculas(extension, c.extension) == 0) return c.codigo;
  }
  return -1;
}

int TipoFicheroPorExtension(const char* path) {
  CPath ruta(path != nullptr ? path : "");
  int tipo = CodigoExtensionExport(ruta.Extension().c_str());
  ASERCION_TEXTO(tipo >= 0, "Tipo >= 0");
  // The -1 of an unknown extension is turned into 255 here, so callers of this function must
  // compare with 255 and not test for a negative value.
  return tipo >= 0 ? tipo : 255;
}
