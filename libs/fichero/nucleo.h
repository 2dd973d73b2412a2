#pragma once
// FICHERO's inner functions: the readers take bytes and give bytes, the file
// work sits around them. Nothing here leaves the shared library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fichero {

// A message box of the library: one line "caption: text" on standard error
// (the text alone under an empty caption).
void Mensaje(std::string_view titulo, std::string_view texto);

constexpr const char* kSinMemoria = "No hay suficiente memoria para esa operación";
constexpr const char* kNoAbreFichero = "No se ha podido abrir el fichero";
constexpr const char* kNoAbreConfiguracion = "No se ha podido abrir el fichero de configuración";

// The most bytes the library takes from a binary file or a picture, and the
// most text a configuration file holds besides a hexadecimal section: the
// program extracts and sends none larger, and any one-bit picture for the
// display is far smaller. A larger file is refused unread, at once,
// whatever its size on disk.
constexpr std::size_t kMaxLectura = std::size_t{16} << 20;

// The markers of the hexadecimal section that carries a binary file inside
// a configuration file.
constexpr const char* kInicioHex = "[{CFG_BRIMWELL]";
constexpr const char* kFinHex = "[}CFG_BRIMWELL]";
// The size of the hexadecimal section SeccionHex writes for n bytes.
constexpr std::size_t TamanoSeccionHex(std::size_t n) {
  std::size_t cifras = 1;
  for (std::size_t v = n; v >= 10; v /= 10) ++cifras;
  const std::size_t marca = std::char_traits<char>::length(kInicioHex);
  const std::size_t saltos = n == 0 ? 0 : (n - 1) / 32;
  return marca + 2 + cifras + 2 + 2 * n + 2 * saltos + 2 + marca + 2;
}
// The most bytes of a configuration file: its own text and the hexadecimal
// section of the largest binary file the library writes as one.
constexpr std::size_t kMaxConfiguracion = kMaxLectura + TamanoSeccionHex(kMaxLectura);

enum class Lectura { kBien, kNoAbre, kVacio, kSinMemoria, kGrande };
// The whole file, of at most `maximo` bytes: a larger one is kGrande, with
// nothing kept (one that grows while it is read stops at the bound). A
// failure to allocate is kSinMemoria, not an exception.
Lectura LeeFichero(const char* path, std::string& bytes, std::size_t maximo = kMaxLectura);

// Takes the characters given to it, a piece at a time; false to stop the
// one giving them.
using Destino = std::function<bool(std::string_view)>;

// The whole of path replaced with the bytes through a copy renamed over it
// (platform::ReplacingWrite): a failure never leaves half a file, and the file
// replaced keeps its attributes.
bool EscribeFichero(const std::string& path, std::string_view bytes);

// Adds at the end of path, created when missing, what `contenido` hands to
// the destination it is given, a piece at a time. As with EscribeFichero, a
// device, a FIFO or a folder at the path is refused and left as it was (a
// FIFO nobody reads never holds the call up); through a symbolic link the
// file it names gets the bytes. A failure once the file is open (a full
// disk, the file size limit, `contenido` stopping) cuts the file back to its
// old length: *abierto tells it from a file that could not be opened.
bool AnadeAFichero(const std::string& path, const std::function<bool(const Destino&)>& contenido,
                   bool* abierto = nullptr);

// A copy in memory the caller releases with free(); null when none can be had.
char* CopiaTexto(std::string_view texto);

// ---- sections of configuration text files --------------------------------

bool EsBlanco(char c);

// The section of a text given a piece at a time: with every blank and tab
// dropped, what lies between the first start marker and the first end
// marker (empty when the end comes first), leading white space and "#"
// comments (up to the line break) removed. Its characters go to the
// destination as soon as they are known to belong to it, so that no more
// than an end marker's length is held back; a text whose markers are not
// both found has given some of them for nothing.
class LectorSeccion {
 public:
  LectorSeccion(std::string_view inicio, std::string_view fin, Destino destino);
  // The next piece; false once nothing more is needed (the section is
  // complete, or the destination stopped the reading).
  bool Anade(std::string_view trozo);
  // Whether both markers were found and all the section given.
  bool Completa() const { return estado_ == Estado::kHecho; }
  // Whether the destination stopped the reading.
  bool Parado() const { return estado_ == Estado::kParado; }

 private:
  // A marker searched for character by character (Knuth-Morris-Pratt).
  class Patron {
   public:
    explicit Patron(std::string_view p);
    // Whether the characters so far end with the whole marker.
    bool Avanza(char c);
    // How many of its first characters the characters so far end with.
    std::size_t Llevados() const { return k_; }
    std::size_t Largo() const { return p_.size(); }
    char Primero() const { return p_[0]; }

   private:
    std::string p_;
    std::vector<std::size_t> fallo_;
    std::size_t k_ = 0;
  };
  enum class Estado { kBuscaInicio, kFinPrimero, kEnSeccion, kHecho, kParado, kSinMarcas };
  // Hands on the section's characters, leading white space and comments
  // dropped.
  void Entrega(std::string_view s);
  bool Vacia();
  bool Sigue() const {
    return estado_ == Estado::kBuscaInicio || estado_ == Estado::kFinPrimero || estado_ == Estado::kEnSeccion;
  }

  Patron inicio_;
  Patron fin_;
  Destino destino_;
  Estado estado_ = Estado::kBuscaInicio;
  uint64_t posicion_ = 0;  // the section's characters seen, blanks and tabs apart
  // The section's characters that may begin the end marker, from
  // pendiente_desde_ on.
  std::string pendiente_;
  uint64_t pendiente_desde_ = 0;
  bool empezada_ = false;
  bool en_comentario_ = false;
  std::string salida_;
};
// The section of a whole text; none when a marker is missing or empty.
std::optional<std::string> SeccionDeTexto(std::string_view texto, std::string_view inicio, std::string_view fin);

enum class Seccion { kBien, kNoAbre, kVacio, kSinMemoria, kSinMarcas, kParada };
// The section of a file of at most kMaxConfiguracion bytes, read a block at
// a time and given to the destination (kParada when it stopped the
// reading), with the library's messages for a file that cannot be opened or
// is larger, and for lack of memory.
Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, const Destino& destino);
// The same, the section kept whole.
Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, std::string& seccion);

// ---- hexadecimal text ----------------------------------------------------

// One hexadecimal digit: 0-9 and A-F as usual, any other character its low
// four bits.
constexpr uint8_t ValorDigito(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return static_cast<uint8_t>(static_cast<unsigned char>(c) & 0x0F);
}
// The hexadecimal section of a binary file: start marker, byte count, 64
// digits a line, end marker, every line ended by CR LF; handed on a block at
// a time (false when the destination stopped it), or whole.
bool SeccionHex(std::string_view bytes, const Destino& destino);
std::string SeccionHex(std::string_view bytes);
// The bytes of a hexadecimal section's text given a piece at a time: the
// count line, then the digits (leading white space, and CR and LF among
// them, skipped), the bytes handed on a block at a time. Refused when the
// count is missing, negative or above `maximo`, or the digits run out.
class DecodificadorHex {
 public:
  DecodificadorHex(uint64_t maximo, Destino destino);
  // The next piece; false once refused or stopped by the destination.
  bool Anade(std::string_view trozo);
  // Whether the count's bytes were all given.
  bool Completo() const { return fase_ == Fase::kHecho; }

 private:
  enum class Fase { kCuentaEspacio, kCuentaCifras, kCuentaResto, kEspacio, kCifras, kHecho, kFallo };
  bool Entrega();

  uint64_t maximo_;
  Destino destino_;
  Fase fase_ = Fase::kCuentaEspacio;
  bool negativo_ = false;
  uint64_t cuenta_ = 0;
  uint64_t dados_ = 0;
  int alto_ = -1;
  std::string bloque_;  // bytes handed on when full, llenos_ of them so far
  std::size_t llenos_ = 0;
};
// The bytes of a whole section's text; none when refused.
std::optional<std::vector<uint8_t>> DecodificaSeccionHex(std::string_view texto);
// The hexadecimal section of the configuration file at path decoded into
// the file at salida, replaced only when the whole section decodes.
bool SeccionHexAFichero(const char* path, const std::string& salida);
// CRC-16/ARC of the bytes, carried on from the CRC of those before them.
uint16_t Crc16Arc(std::string_view bytes, uint16_t crc = 0);
// The CRC of a whole file, read a block at a time whatever its size; false
// when it cannot be opened or read.
bool Crc16ArcFichero(const char* path, uint16_t* crc);

// ---- compact configuration files -----------------------------------------

constexpr std::size_t kMaxZip = 1u << 20;
// The most bytes an archive's member may extract to. A fuzz build (which
// makes no library) caps it low, so that a small bomb reaches the cap.
#ifdef SETARA_FUZZ_BUILD
constexpr uint64_t kMaxExtraido = 256ull << 10;
#else
constexpr uint64_t kMaxExtraido = 16ull << 20;
#endif
constexpr int kMaxChecksums = 256;

struct IdentidadPerfil {
  std::string identificador;
  std::vector<uint32_t> checksums;
};
// The profile identifier (first field of the PROCOME30 section's first line,
// "@" as "#") and the compatible checksums (third line of CABECERA) of the
// two section texts.
std::string IdentificadorProcome30(std::string seccion);
std::vector<uint32_t> ValoresCabecera(std::string seccion);
// A ZIP archive holding contenido as "temp_1.dat", built in an area of kMaxZip
// bytes; none when it does not fit.
std::optional<std::string> ZipConfiguracion(std::string_view contenido);
uint16_t NumeroVersion(std::string_view texto);
uint16_t NumeroChecksum(std::string_view texto);

int GeneraCompacto(const char* path_cfp, const char* path_perfil, const char* identificador, const char* version,
                   const char* checksum);
int ExtraeCfp(const char* path_zip, const char* path_salida);

// ---- monochrome bitmaps --------------------------------------------------

struct BmpMonocromo {
  int32_t ancho = 0;
  int32_t alto = 0;
  std::size_t bytes_fila = 0;
  std::string_view pixeles;  // alto rows of bytes_fila bytes, bottom row first
};
enum class Bmp { kBien, kCorto, kNoMonocromo, kNoSoportado };
// The depth and size of a BMP's headers; kCorto below the two headers.
Bmp CabeceraBmp(std::string_view bytes, int32_t& ancho, int32_t& alto, int& bits);
// A one-bit bottom-up picture whose rows all lie inside its pixel data.
Bmp LeeBmpMonocromo(std::string_view bytes, BmpMonocromo& bmp);

constexpr int kLadoLienzo = 240;
constexpr int kAnchoPantalla = 128;
constexpr int kAltoPantalla = 240;
struct Colocacion {
  std::string bytes;
  int salida[4] = {};
};
// Draws the picture at (x, y) and packs the covered part; base_leida, when
// not empty, the saved base picture; lienzo_base gets the drawn canvas.
Colocacion ColocaBmp(const BmpMonocromo& bmp, unsigned short disposicion, int x, int y, std::string_view base_leida,
                     std::string* lienzo_base);

}  // namespace fichero
