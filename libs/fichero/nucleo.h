#pragma once
// FICHERO's inner functions: the readers take bytes and give bytes, the file
// work sits around them. Nothing here leaves the shared library.

#include <cstddef>
#include <cstdint>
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

// The most bytes the library reads whole from a file: a configuration text
// file is far smaller (the program extracts and sends none larger), and so
// is any one-bit picture for the display. A larger file is refused unread,
// at once, whatever its size on disk.
constexpr std::size_t kMaxLectura = std::size_t{16} << 20;

enum class Lectura { kBien, kNoAbre, kVacio, kSinMemoria, kGrande };
// The whole file, of at most `maximo` bytes: a larger one is kGrande, with
// nothing kept (one that grows while it is read stops at the bound). A
// failure to allocate is kSinMemoria, not an exception.
Lectura LeeFichero(const char* path, std::string& bytes, std::size_t maximo = kMaxLectura);

// Replaces (or creates) path with the bytes through a temporary file of the
// same folder renamed at the end, so a failure never leaves half a file.
bool EscribeFichero(const std::string& path, std::string_view bytes);
// Adds the bytes at the end of path, created when missing. As with
// EscribeFichero, a device, a FIFO or a folder at the path is refused and left
// as it was (a FIFO nobody reads never holds the call up); through a symbolic
// link the file it names gets the bytes.
bool AnadeAFichero(const std::string& path, std::string_view bytes);

// A copy in memory the caller releases with free(); null when none can be had.
char* CopiaTexto(std::string_view texto);

// ---- sections of configuration text files --------------------------------

bool EsBlanco(char c);
// The text with every blank and tab dropped; the section between the first
// start marker and the first end marker (empty when the end comes first),
// leading white space and "#" comments (up to the line break) removed. None
// when a marker is missing or empty.
std::optional<std::string> SeccionDeTexto(std::string_view texto, std::string_view inicio, std::string_view fin);

enum class Seccion { kBien, kNoAbre, kVacio, kSinMemoria, kSinMarcas };
// The section of a file, with the library's messages for an unopenable file
// and for lack of memory.
Seccion LeeSeccionFichero(const char* path, const char* inicio, const char* fin, std::string& seccion);

// ---- hexadecimal text ----------------------------------------------------

// One hexadecimal digit: 0-9 and A-F as usual, any other character its low
// four bits.
inline uint8_t ValorDigito(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return static_cast<uint8_t>(static_cast<unsigned char>(c) & 0x0F);
}
// The hexadecimal section of a binary file: start marker, byte count, 64
// digits a line, end marker, every line ended by CR LF.
std::string SeccionHex(std::string_view bytes);
// The bytes of a hexadecimal section's text (count line, then digits; CR and
// LF among the digits skipped); none when the count is missing or negative
// or the digits run out.
std::optional<std::vector<uint8_t>> DecodificaSeccionHex(std::string_view texto);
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
