/*
 * Keeps the application state of a simulated device and answers the ASDUs put to it. Carga reads a
 * line-based description, whose profile lays out the setting images and state elements, and then
 * builds the state image. Atiende dispatches by type: long answers are cut into numbered messages,
 * mostly by TroceaRespuesta, while sends gather in envios_ until their last message. Settings
 * received stay in pendientes_ until order 120 with INF 165 moves them into imagenes_. Scripted
 * refusals are counted down in rechazos_, and Consulta shows the state as text.
 */
#include "tests/relay/rele_equipo.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/read_regular.h"

namespace rele {
namespace {

// With the 6-octet header and the numbering octet an ASDU reaches 253 octets; the link's control
// and address octets make it 255, the most that the frame's one-octet length can say.
constexpr std::size_t kMaxCarga = 246;  // information octets after the numbering octet
constexpr uint8_t kVsq = 0x81;
constexpr int kTooAceptado = 208;
constexpr int kTooFormato = 205;
constexpr int kTooNoExiste = 206;
constexpr int kCinNoDispone = 20;
constexpr uint8_t kCotNegativo = 21;  // negative acknowledgement of a request
constexpr int kMaxInclusiones = 4;     // nesting of "incluye" lines
constexpr std::size_t kTamCp56 = 7;

// The selection codes of a record request.
constexpr uint8_t kSelPrimeroPendiente = 130;
constexpr uint8_t kSelUltimoPendiente = 131;
constexpr uint8_t kSelPendientes = 132;
constexpr uint8_t kSelTodos = 133;  // with two time tags: those between them

uint16_t Lee16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A CP56Time2a tag as a number that orders tags in time: year, month, day,
// hour, minute and milliseconds; the day of week and the flags aside.
uint64_t ClaveTiempo(const uint8_t* t) {
  // The fields take separate bit ranges, from the year at bit 40 down to the milliseconds in the
  // low 16 bits, so comparing two numbers compares the dates. The result is a sort key and not a
  // duration: differences between two keys mean nothing. The year has two digits, so 99 sorts
  // after 00.
  return (static_cast<uint64_t>(t[6] & 0x7F) << 40) | (static_cast<uint64_t>(t[5] & 0x0F) << 32) |
         (static_cast<uint64_t>(t[4] & 0x1F) << 27) | (static_cast<uint64_t>(t[3] & 0x1F) << 22) |
         (static_cast<uint64_t>(t[2] & 0x3F) << 16) | Lee16(t);
}

std::string Recorta(const std::string& s) {
  const auto inicio = s.find_first_not_of(" \t\r");
  if (inicio == std::string::npos) return "";
  const auto fin = s.find_last_not_of(" \t\r");
  return s.substr(inicio, fin - inicio + 1);
}

// The type of the read a configuration send replaces: a send by the read's
// own TypeID or by the next one.
int TipoLecturaConfiguracion(int tipo) {
  // 156 becomes 155 and 182 becomes 181, while other types pass unchanged. Reads and sends both go
  // through here, so that what was sent by either type is found again under one key.
  return tipo == 156 || tipo == 182 ? tipo - 1 : tipo;
}

// Through the program's read door: a FIFO, a device or a folder named by a
// command is refused at once, never waited on nor read without end.
bool LeeFicheroEntero(const std::string& path, Bytes* b, int* error = nullptr) {
  std::string bytes;
  if (!platform::ReadRegularFile(path, &bytes, error)) return false;
  b->assign(bytes.begin(), bytes.end());
  return true;
}

std::string NoSePuedeAbrir(const std::string& que, int error) {
  return "no se puede abrir " + que + " (" + std::strerror(error) + ")";
}

// minizip writes the archive into a file without a name, through these.
voidpf AbreSinNombre(voidpf fichero, const void* /*nombre*/, int /*modo*/) { return fichero; }
uLong LeeSinNombre(voidpf, voidpf f, void* b, uLong n) { return std::fread(b, 1, n, static_cast<FILE*>(f)); }
uLong EscribeSinNombre(voidpf, voidpf f, const void* b, uLong n) {
  return std::fwrite(b, 1, n, static_cast<FILE*>(f));
}
ZPOS64_T PosicionSinNombre(voidpf, voidpf f) { return static_cast<ZPOS64_T>(::ftello(static_cast<FILE*>(f))); }
long SituaSinNombre(voidpf, voidpf f, ZPOS64_T desplazamiento, int origen) {
  // zlib's seek origins are translated one by one, because their values need not be those of the C
  // library.
  const int desde = origen == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origen == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_CUR;
  return ::fseeko(static_cast<FILE*>(f), static_cast<off_t>(desplazamiento), desde);
}
// Reporting success without closing matters: ZipConEntrada still rewinds and reads the stream
// after zipClose has called this.
int CierraSinNombre(voidpf, voidpf) { return 0; }  // closed by its maker
int ErrorSinNombre(voidpf, voidpf f) { return std::ferror(static_cast<FILE*>(f)); }

// Takes everything up to the end of the line, so the hexadecimal field has to be the last one of a
// description line.
bool LeeHexResto(std::istringstream& in, Bytes* b) {
  std::string resto;
  std::getline(in, resto);
  return DeHex(resto, b);
}

// The relay's own check-summed block around a logic program.
Bytes BloqueConCrc(const Bytes& datos) {
  // The header is 29 octets: 21 zeros, four '0' characters, the length at 25 and the CRC at 27,
  // both read back with Lee16 in FinEnvio. The data starts at 29, so 100 octets of program make a
  // block of 129. The length field has 16 bits, which bounds the program at 65535 octets.
  Bytes b(21, 0);
  for (int i = 0; i < 4; ++i) b.push_back('0');
  Pon16(&b, static_cast<uint32_t>(datos.size()));
  Pon16(&b, Crc16Arc(datos.data(), datos.size()));
  b.insert(b.end(), datos.begin(), datos.end());
  return b;
}

// A missing value reads "ESTADO -", which keeps it apart from a value that exists and is empty.
std::string Estado(const std::optional<Bytes>& b) {
  return b ? "ESTADO " + AHex(*b) : std::string("ESTADO -");
}

// Returns a copy, so the caller may change it or keep it after the map changes. A missing key
// gives none and, unlike operator[], adds no entry to the map.
template <typename M, typename K>
std::optional<Bytes> Busca(const M& mapa, const K& clave) {
  const auto it = mapa.find(clave);
  if (it == mapa.end()) return std::nullopt;
  return it->second;
}

// A C37.118 data frame matching a CFG-2 frame (its IDCODE, PHNMR, ANNMR):
// 26 + 8 x PHNMR + 4 x ANNMR bytes of floats, the k-th of a series whose
// values move from frame to frame; `fijos` replace the first of its floats.
// Empty when the configuration is too short.
Bytes TramaDatosSincrofasores(const Bytes& cfg, uint32_t k, const std::vector<float>& fijos = {}) {
  // The counts are read at offsets 40 to 43, so a shorter configuration must be turned away before
  // them. The caller gets an empty body in that case.
  if (cfg.size() < 46) return {};
  // These frames carry their numbers with the high octet first, the opposite of Lee16 and of the
  // ASDU fields elsewhere.
  auto be16 = [](const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); };
  const uint16_t fasores = be16(cfg.data() + 40);
  const uint16_t analogicas = be16(cfg.data() + 42);
  Bytes t;
  auto pon16 = [&t](uint16_t v) {
    t.push_back(static_cast<uint8_t>(v >> 8));
    t.push_back(static_cast<uint8_t>(v));
  };
  auto pon32 = [&](uint32_t v) {
    pon16(static_cast<uint16_t>(v >> 16));
    pon16(static_cast<uint16_t>(v));
  };
  std::size_t n_float = 0;
  auto ponf = [&](float f) {
    // The fixed values follow the order of writing: magnitude and angle of each phasor, then the
    // two frequency values, then the analogue ones. With 2 phasors, the fifth fixed value replaces
    // the frequency.
    if (n_float < fijos.size()) f = fijos[n_float];
    ++n_float;
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    pon32(v);
  };
  // The 26 octets are 14 of header, 2 of status, 8 for the two frequency floats and 2 of checksum.
  // Two phasors and one analogue value give 26 + 16 + 4 = 46.
  const std::size_t tam = 26 + 8 * std::size_t{fasores} + 4 * std::size_t{analogicas};
  pon16(0xAA01);
  pon16(static_cast<uint16_t>(tam));
  pon16(be16(cfg.data() + 4));
  // The frames run at 50 a second: k = 120 gives second 1700000002 and a fraction of 20 x 20000 =
  // 400000.
  pon32(1700000000u + k / 50);
  pon32((k % 50) * 20000u);
  pon16(0);
  for (uint16_t i = 0; i < fasores; ++i) {
    const float modulo = (i % 2 == 0 ? 63.5f : 1.0f) + 0.1f * static_cast<float>(k % 10);
    const float angulo = std::fmod(2.0944f * static_cast<float>(i) + 0.01745f * static_cast<float>(k), 6.2832f);
    ponf(modulo);
    ponf(angulo);
  }
  ponf(50.0f + 0.01f * static_cast<float>(k % 5));
  ponf(static_cast<float>(k % 3));
  for (uint16_t i = 0; i < analogicas; ++i) ponf(100.0f + static_cast<float>(i) + static_cast<float>(k % 20));
  // The checksum covers what has been written so far, the size field included, so it must be
  // worked out last and appended after the loop.
  uint16_t crc = 0xFFFF;  // CRC-CCITT, as the standard's CHK
  for (uint8_t b : t) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int j = 0; j < 8; ++j) crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  pon16(crc);
  return t;
}

}  // namespace

// Builds a report of 26 octets: the identifier cut to 20 characters and padded with zeros to 22,
// then the version at 22 and the checksum at 24. A longer identifier loses its end, so the two
// numbers stay in place.
Bytes InformeConfiguracion(const std::string& identificador, int version, int checksum) {
  const std::size_t n = std::min<std::size_t>(identificador.size(), 20);
  Bytes b(identificador.begin(), identificador.begin() + static_cast<long>(n));
  b.resize(22, 0);
  Pon16(&b, static_cast<uint32_t>(version));
  Pon16(&b, static_cast<uint32_t>(checksum));
  return b;
}

// Makes a ZIP with one entry in an unnamed temporary file and returns its octets. A failure on the
// way gives an empty result, which the caller has to test for, since a finished archive is not
// empty.
Bytes ZipConEntrada(const std::string& entrada, const Bytes& contenido) {
  std::unique_ptr<FILE, int (*)(FILE*)> fichero(std::tmpfile(), std::fclose);
  if (fichero == nullptr) return {};
  zlib_filefunc64_def funciones{};
  funciones.zopen64_file = AbreSinNombre;
  funciones.zread_file = LeeSinNombre;
  funciones.zwrite_file = EscribeSinNombre;
  funciones.ztell64_file = PosicionSinNombre;
  funciones.zseek64_file = SituaSinNombre;
  funciones.zclose_file = CierraSinNombre;
  funciones.zerror_file = ErrorSinNombre;
  // minizip hands this pointer to the open callback, which returns it as the stream for the other
  // callbacks. The name given to zipOpen2_64 therefore opens no file.
  funciones.opaque = fichero.get();
  Bytes zip;
  zipFile z = zipOpen2_64("sin nombre", APPEND_STATUS_CREATE, nullptr, &funciones);
  if (z != nullptr) {
    zip_fileinfo info{};
    bool bien = zipOpenNewFileInZip64(z, entrada.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    bien = bien && zipWriteInFileInZip(z, contenido.data(), static_cast<unsigned>(contenido.size())) == ZIP_OK;
    // The closing calls stand before && so that they run after an earlier failure too; the other
    // way round, the archive handle would stay open.
    bien = zipCloseFileInZip(z) == ZIP_OK && bien;
    bien = zipClose(z, nullptr) == ZIP_OK && bien;
    std::rewind(fichero.get());
    for (int c = 0; bien && (c = std::fgetc(fichero.get())) != EOF;) zip.push_back(static_cast<uint8_t>(c));
    if (!bien || std::ferror(fichero.get()) != 0) zip.clear();
  }
  return zip;
}

// Cuts a body into messages of at most kMaxCarga octets, where the first `repetidos` octets of the
// body head the later messages as well. A body of 500 octets with 2 repeated goes as 246, then 2 +
// 244, then 2 + 10. An empty body still makes one message, with the numbering octet and nothing
// behind it.
std::vector<Bytes> TroceaRespuesta(const Bytes& cabecera, const Bytes& cuerpo, std::size_t repetidos) {
  std::vector<Bytes> trozos;
  std::size_t pos = std::min(cuerpo.size(), kMaxCarga);
  trozos.emplace_back(cuerpo.begin(), cuerpo.begin() + static_cast<long>(pos));
  const std::size_t cabeza = std::min(repetidos, cuerpo.size());
  while (pos < cuerpo.size()) {
    Bytes t(cuerpo.begin(), cuerpo.begin() + static_cast<long>(cabeza));
    // `cabeza` has to stay below kMaxCarga, or no new octets would fit and the loop would not end;
    // the callers here repeat 3 octets at most.
    const std::size_t k = std::min(cuerpo.size() - pos, kMaxCarga - cabeza);
    t.insert(t.end(), cuerpo.begin() + static_cast<long>(pos), cuerpo.begin() + static_cast<long>(pos + k));
    pos += k;
    trozos.push_back(std::move(t));
  }
  std::vector<Bytes> mensajes;
  int numero = 0;
  for (std::size_t i = 0; i < trozos.size(); ++i) {
    numero = numero == 127 ? 1 : numero + 1;
    Bytes m = cabecera;
    // Bit 7 says that more follows: three messages carry 0x81, 0x82 and 0x03. A single one carries
    // 0x01.
    m.push_back(static_cast<uint8_t>(numero | (i + 1 < trozos.size() ? 0x80 : 0)));
    m.insert(m.end(), trozos[i].begin(), trozos[i].end());
    mensajes.push_back(std::move(m));
  }
  return mensajes;
}

// Works from the low bit up with the polynomial in reflected form, 0xA001, starting at 0. A start
// at 0 means that leading zero octets leave the value at 0, so they are told apart just by the
// length that goes with the CRC.
uint16_t Crc16Arc(const uint8_t* p, std::size_t n) {
  uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Loads the profile and builds the images of its sets. Images changed by earlier description lines
// are dropped here, so the `perfil` line has to come before the `imagen`, `ajuste` and `varia`
// lines that depend on it. The return value is false, with `error` filled in, when the file cannot
// be read or its contents are refused.
bool Equipo::LeePerfil(const std::string& path, std::string* error) {
  Bytes texto;
  int motivo = 0;
  if (!LeeFicheroEntero(path, &texto, &motivo)) {
    *error = NoSePuedeAbrir("el perfil " + path, motivo);
    return false;
  }
  if (!LeePerfilProtocolo(std::string(texto.begin(), texto.end()), &perfil_, error)) {
    *error = path + ": " + *error;
    return false;
  }
  for (const BloqueEstadoPerfil& b : perfil_.bloques) {
    // ASDU 127 and 227 give the length of their values in one octet.
    if (b.les < 0 || (b.tipo_id != 225 && b.les > 255)) {
      *error = path + ": bloque de estado de " + std::to_string(b.les) + " octetos en ASDU " +
               std::to_string(b.tipo_id);
      return false;
    }
  }
  n_tablas_ = perfil_.n_tablas;
  imagenes_.clear();
  variables_.clear();
  ConstruyeImagenes(0);
  return true;
}

// The images of the sets from the given one on, by the value rule.
void Equipo::ConstruyeImagenes(std::size_t primer_conjunto) {
  // Starting at a given set lets a configuration add its own sets later without rebuilding the
  // earlier ones, whose images may already have been changed by `imagen` or `ajuste` lines.
  for (std::size_t i = primer_conjunto; i < perfil_.conjuntos.size(); ++i) {
    const ConjuntoPerfil& c = perfil_.conjuntos[i];
    for (const GrupoPerfil& g : c.grupos) {
      // One CPISUC setting makes the whole image variable in length. An `imagen` line may then
      // give another length, and an `ajuste` line is refused, since the place of a setting could
      // not be worked out from the type sizes.
      const bool variable = std::find(g.tipos.begin(), g.tipos.end(), "CPISUC") != g.tipos.end();
      // The bound is inclusive: with 4 tables, images 0 to 4 are built for every unit of the
      // group.
      for (int tabla = 0; tabla <= n_tablas_; ++tabla) {
        for (int u = 0; u < g.unidades; ++u) {  // units count from 0
          const ClaveImagen clave{c.numero, tabla, g.numero, u};
          imagenes_[clave] = ImagenGrupo(perfil_, c, g, tabla, u);
          if (variable) variables_.insert(clave);
        }
      }
    }
  }
}

// The state image: the elements by the value rule, each block's share taken
// from a `valores` line of the block's own TypeID, INF and parameter when it
// has the block's length; with no blocks, a `valores 225 0 0` line is the
// whole image.
void Equipo::ConstruyeEstados() {
  // The rule's image comes first because the `valores` lines below overwrite just parts of it, and
  // because inicios_estados_ is filled in the same call. InicioEstado and PonValorEstado depend on
  // those offsets.
  estados_ = ImagenEstados(perfil_, &inicios_estados_);
  if (perfil_.bloques.empty()) {
    const auto it = valores_.find({225, 0, 0});
    if (it != valores_.end()) estados_ = it->second.octetos;
    return;
  }
  std::size_t total = 0;
  for (const BloqueEstadoPerfil& b : perfil_.bloques) total += static_cast<std::size_t>(b.les);
  // The image is cut, or filled with zeros, to the sum of the block lengths, so that
  // RespuestaBloque can copy a block's octets without going past the end.
  estados_.resize(total, 0);
  std::size_t inicio = 0;
  for (const BloqueEstadoPerfil& b : perfil_.bloques) {
    const auto it = valores_.find({b.tipo_id, b.inf, b.parametro});
    // A line whose length differs from the block's is passed over, and the block keeps the rule's
    // octets; copying it would run into the next block.
    if (it != valores_.end() && it->second.octetos.size() == static_cast<std::size_t>(b.les)) {
      std::copy(it->second.octetos.begin(), it->second.octetos.end(), estados_.begin() + static_cast<long>(inicio));
    }
    // Blocks lie one behind the other in profile order, whether or not a line replaced them. With
    // lengths 10 and 20, the second starts at 10 and a third at 30.
    inicio += static_cast<std::size_t>(b.les);
  }
}

// Gives the offset of a named element in estados_, through its order number in the profile.
// Elements of another type or with a negative order are skipped, and none comes back when the name
// is unknown or its order lies past the offsets computed.
std::optional<std::size_t> Equipo::InicioEstado(const std::string& acro) const {
  for (const ItemPerfil& it : perfil_.estados) {
    if (it.tipo != "TPESNORMAL" || it.nombre != acro || it.orden < 0) continue;
    const auto i = static_cast<std::size_t>(it.orden);
    if (i < inicios_estados_.size()) return inicios_estados_[i];
    return std::nullopt;
  }
  return std::nullopt;
}

// The counterpart of InicioEstado for the element's size, found by the same rule. It gives -1 for
// an unknown element, so a caller has to test the sign, or know that the element exists, before
// using it as a length.
int Equipo::TamEstado(const std::string& acro) const {
  for (const ItemPerfil& it : perfil_.estados) {
    if (it.tipo != "TPESNORMAL" || it.nombre != acro || it.orden < 0) continue;
    const auto i = static_cast<std::size_t>(it.orden);
    return i < perfil_.tipos_estado.size() ? TamTipoDispositivo(perfil_.tipos_estado[i]) : -1;
  }
  return -1;
}

// Sets a value that is to stay. The element's variations are removed because RespuestaBloque would
// otherwise write the next one over it at the following request. When the value is refused, the
// variations are kept.
bool Equipo::FijaValorEstado(const std::string& acro, const Bytes& octetos) {
  if (!PonValorEstado(acro, octetos)) return false;
  variaciones_.erase(std::remove_if(variaciones_.begin(), variaciones_.end(),
                                    [&](const Variacion& v) { return v.elemento == acro; }),
                     variaciones_.end());
  return true;
}

// Writes a value into the state image and leaves the variations alone, which is what
// RespuestaBloque needs while it steps through them. The octets must match the element's size
// exactly and end inside the image; otherwise nothing is written and the result is false.
bool Equipo::PonValorEstado(const std::string& acro, const Bytes& octetos) {
  for (const ItemPerfil& it : perfil_.estados) {
    if (it.tipo != "TPESNORMAL" || it.nombre != acro || it.orden < 0) continue;
    const auto i = static_cast<std::size_t>(it.orden);
    if (i >= inicios_estados_.size() || i >= perfil_.tipos_estado.size()) return false;
    const int tam = TamTipoDispositivo(perfil_.tipos_estado[i]);
    if (tam < 0 || static_cast<std::size_t>(tam) != octetos.size() ||
        inicios_estados_[i] + octetos.size() > estados_.size()) {
      return false;
    }
    std::copy(octetos.begin(), octetos.end(), estados_.begin() + static_cast<long>(inicios_estados_[i]));
    return true;
  }
  return false;
}

// Notes that the next answer for a block goes out this many octets short. RespuestaBloque uses the
// note once and removes it. The index counts the profile's blocks from 0.
bool Equipo::Acorta(int bloque, int octetos) {
  if (bloque < 0 || static_cast<std::size_t>(bloque) >= perfil_.bloques.size() || octetos < 0) return false;
  acortes_[bloque] = octetos;
  return true;
}

// The state image is built after the last line has been read, included files and all, because
// `valores` lines may stand anywhere in them and need the final profile.
bool Equipo::Carga(const std::string& path, std::string* error) {
  if (!LeeDescripcion(path, 0, error)) return false;
  ConstruyeEstados();
  return true;
}

// Reads a description line by line; the first word of a line chooses what the rest means. Included
// files are read by recursion into the same object, so later lines act on what earlier ones built.
// Lines that fail their checks leave `bien` false, and reading stops with the path and line number
// in `error`. What was read before the error stays in the object, so a failed load should not be
// used.
bool Equipo::LeeDescripcion(const std::string& path, int profundidad, std::string* error) {
  std::string texto;
  int motivo = 0;
  if (!platform::ReadRegularFile(path, &texto, &motivo)) {
    *error = NoSePuedeAbrir(path, motivo);
    return false;
  }
  std::istringstream f(texto);
  std::error_code ec;
  const std::string canonica = std::filesystem::weakly_canonical(path, ec).string();
  // A file already read to its end is not read a second time when another one includes it. The
  // canonical path is compared, so "a/../b" and "b" count as one file. The top file, at depth 0,
  // is read regardless.
  if (profundidad > 0 && !ec && incluidos_.count(canonica) != 0) return true;
  // Relative paths are taken from the folder of the description that names them: "casos/uno.txt"
  // gives "casos", and a bare name gives ".".
  const std::string carpeta = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  int numero_linea = 0;
  for (std::string linea; std::getline(f, linea);) {
    ++numero_linea;
    linea = Recorta(linea);
    if (linea.empty() || linea[0] == '#') continue;
    std::istringstream in(linea);
    std::string clave;
    in >> clave;
    int a = 0, b = 0, c = 0, d = 0;
    Bytes hex;
    bool bien = true;
    if (clave == "perfil") {
      std::string ruta;
      bien = static_cast<bool>(in >> ruta);
      if (bien && !LeePerfil(ruta[0] == '/' ? ruta : carpeta + "/" + ruta, error)) return false;
    } else if (clave == "incluye") {
      std::string ruta;
      bien = static_cast<bool>(in >> ruta);
      if (bien && profundidad >= kMaxInclusiones) {
        *error = path + ":" + std::to_string(numero_linea) + ": demasiadas inclusiones";
        return false;
      }
      if (bien && !LeeDescripcion(ruta[0] == '/' ? ruta : carpeta + "/" + ruta, profundidad + 1, error)) return false;
    } else if (clave == "tabla_activa") {
      bien = static_cast<bool>(in >> tabla_activa_);
    } else if (clave == "eco") {
      // eco <INF of an order> <state element> [<octet>]: the order's value,
      // or the octet given, becomes that element's first octet; an order may
      // have several.
      std::string estado;
      bien = (in >> a >> estado) && a >= 0 && a <= 255;
      // -1 stands for "use the order's own value" and stays in place when the line ends after the
      // element, since reading at the end of the stream leaves the variable unchanged.
      int octeto = -1;
      if (bien && in >> octeto) bien = octeto >= 0 && octeto <= 255;
      if (bien) ecos_orden_.emplace(a, std::make_pair(estado, octeto));
    } else if (clave == "reinicio") {
      // reinicio <ms silent> <confirmations with DFC> <setting> ...
      bien = static_cast<bool>(in >> ms_reinicio_ >> dfc_reinicio_) && ms_reinicio_ >= 0 && dfc_reinicio_ >= 0;
      for (std::string acro; bien && in >> acro;) ajustes_reinicio_.push_back(acro);
      bien = bien && !ajustes_reinicio_.empty();
    } else if (clave == "imagen") {
      bien = (in >> a >> b >> c >> d) && LeeHexResto(in, &hex);
      const auto it = imagenes_.find({a, b, c, d});
      // The image must already exist, and its length must match unless the group was marked
      // variable. This keeps the offsets used by `ajuste` and by the restart check right for fixed
      // images.
      bien = bien && it != imagenes_.end() &&
             (it->second.size() == hex.size() || variables_.count({a, b, c, d}) != 0);
      if (bien) it->second = hex;
    } else if (clave == "varia") {
      // varia <state element> <hex>: the values the element takes in turn.
      std::string elemento;
      bien = (in >> elemento) && LeeHexResto(in, &hex) && !hex.empty();
      int tam = -1;
      for (const ItemPerfil& it : perfil_.estados) {
        if (it.nombre != elemento || it.tipo != "TPESNORMAL" || it.orden < 0) continue;
        const auto i = static_cast<std::size_t>(it.orden);
        if (i < perfil_.tipos_estado.size()) tam = TamTipoDispositivo(perfil_.tipos_estado[i]);
        break;
      }
      // The values stand end to end, so the length must be a multiple of the element's size: 6
      // octets for an element of 2 make three values. RespuestaBloque divides by this size and
      // relies on there being at least one value.
      bien = bien && tam > 0 && hex.size() % static_cast<std::size_t>(tam) == 0;
      if (bien) variaciones_.push_back({elemento, hex, 0});
    } else if (clave == "ajuste") {
      // ajuste <set> <table> <group> <unit> <place> <hex>: one setting's
      // octets in place of the rule's, in an image of fixed layout.
      int orden = -1;
      bien = (in >> a >> b >> c >> d >> orden) && LeeHexResto(in, &hex) && variables_.count({a, b, c, d}) == 0;
      const auto it = imagenes_.find({a, b, c, d});
      const GrupoPerfil* grupo = nullptr;
      for (const ConjuntoPerfil& cj : perfil_.conjuntos) {
        for (const GrupoPerfil& g : cj.grupos) {
          if (cj.numero == a && g.numero == c) grupo = &g;
        }
      }
      bien = bien && it != imagenes_.end() && grupo != nullptr && orden >= 0 &&
             orden < static_cast<int>(grupo->tipos.size()) &&
             TamTipoDispositivo(grupo->tipos[static_cast<std::size_t>(orden)]) == static_cast<int>(hex.size());
      std::size_t inicio = 0;
      // The setting's place is the sum of the sizes before it: with sizes 2, 4 and 1, order 2
      // starts at octet 6. Orders count from 0.
      for (int k = 0; bien && k < orden; ++k) inicio += static_cast<std::size_t>(TamTipoDispositivo(grupo->tipos[k]));
      bien = bien && inicio + hex.size() <= it->second.size();
      if (bien) std::copy(hex.begin(), hex.end(), it->second.begin() + static_cast<std::ptrdiff_t>(inicio));
    } else if (clave == "valores") {
      int cuenta = 0;
      bien = (in >> a >> b >> c >> cuenta) && LeeHexResto(in, &hex);
      if (bien) valores_[{a, b, c}] = {cuenta, hex};
    } else if (clave == "formato") {
      bien = static_cast<bool>(in >> a >> b >> c >> d);
      if (bien) {
        // Format and size may come before or after the `registro` lines of the same type and INF,
        // as either kind of line creates the entry.
        registros_[{a, b}].formato = c;
        registros_[{a, b}].tam = d;
      }
    } else if (clave == "registro") {
      bien = (in >> a >> b) && LeeHexResto(in, &hex);
      // Records start out pending, so the pending selections find them until a request has taken
      // them.
      if (bien) registros_[{a, b}].lista.push_back({hex, true});
    } else if (clave == "fichero") {
      bien = (in >> a) && LeeHexResto(in, &hex);
      if (bien) ficheros_[a] = hex;
    } else if (clave == "identidad") {
      bien = LeeHexResto(in, &hex) && !hex.empty();
      if (bien) identidad_ = hex;
    } else if (clave == "informe") {
      std::string identificador;
      bien = static_cast<bool>(in >> identificador >> a >> b);
      // Stored under 10, the INF by which a request of ASDU 179 asks for it; the other `ficheros_`
      // lines use the same numbering.
      if (bien) ficheros_[10] = InformeConfiguracion(identificador, a, b);
    } else if (clave == "infgeneral") {
      // The general information: the device's text, its profile checksum at 42.
      bien = static_cast<bool>(in >> a);
      if (bien) {
        const std::string texto = "Informacion general del equipo de prueba";
        Bytes info(texto.begin(), texto.end());
        info.resize(42, 0);
        Pon16(&info, static_cast<uint32_t>(a));
        ficheros_[17] = info;
      }
    } else if (clave == "configuracion_cfp") {
      // The configuration file: its report, then a ZIP holding the .cfp as
      // "temp_1.dat".
      std::string identificador, ruta;
      Bytes cfp;
      bien = static_cast<bool>(in >> identificador >> a >> b >> ruta) &&
             LeeFicheroEntero(ruta[0] == '/' ? ruta : carpeta + "/" + ruta, &cfp);
      Bytes zip;
      if (bien) zip = ZipConEntrada("temp_1.dat", cfp);
      bien = bien && !zip.empty();
      // The configuration's own settings are settings of the device too.
      const std::size_t conjuntos = perfil_.conjuntos.size();
      std::string razon;
      if (bien && !AnadeConfiguracionProtocolo(std::string(cfp.begin(), cfp.end()), &perfil_, &razon)) {
        *error = path + ":" + std::to_string(numero_linea) + ": " + ruta + ": " + razon;
        return false;
      }
      if (bien) ConstruyeImagenes(conjuntos);
      if (bien) {
        // The file is the 26-octet report followed directly by the ZIP, so the archive starts at
        // octet 26. INF 12 asks for it.
        Bytes fichero = InformeConfiguracion(identificador, a, b);
        fichero.insert(fichero.end(), zip.begin(), zip.end());
        ficheros_[12] = fichero;
      }
    } else if (clave == "logica") {
      bien = (in >> a) && LeeHexResto(in, &hex);
      if (bien) logicas_[a] = hex;
    } else if (clave == "configuracion") {
      bien = (in >> a >> b) && LeeHexResto(in, &hex);
      if (bien) configuraciones_[{a, b}] = hex;
    } else if (clave == "relaciones") {
      relaciones_.clear();
      for (long v; in >> v;) Pon32(&relaciones_, static_cast<uint32_t>(v));
    } else if (clave == "perturbacion") {
      // perturbacion <FAN> <INT µs> <NOE> <NOC> [values an ASDU 30]
      Perturbacion& p = perturbacion_;
      bien = static_cast<bool>(in >> p.fan >> p.intervalo >> p.noe >> p.noc);
      // The number of values is optional and falls back to 100. Its limit of 119 comes from the
      // message: 14 octets before the values plus 2 x 119 make 252, within the 253 an ASDU can
      // have, while 120 values would make 254.
      if (bien && !(in >> p.por_asdu)) p.por_asdu = 100;
      bien = bien && p.noe >= 0 && p.noe <= 0xFFFF && p.noc > 0 && p.noc < 256 && p.por_asdu > 0 &&
             p.por_asdu <= 119;
      // Until a valid line has set this, RespuestaPerturbacion gives no answer. The lines for
      // channels, tags and the end may come earlier, as they fill other fields of the same record.
      p.hay = bien;
    } else if (clave == "perturbacion_canal") {
      // perturbacion_canal <ACC> <RPV> <RSV> <RFA>
      float rpv = 0, rsv = 0, rfa = 0;
      bien = static_cast<bool>(in >> a >> rpv >> rsv >> rfa);
      if (bien) perturbacion_.reales[a] = {rpv, rsv, rfa};
    } else if (clave == "perturbacion_marcas") {
      // perturbacion_marcas <TAP> <FUN INF DPI triples in hex>: one ASDU 29
      bien = (in >> a) && LeeHexResto(in, &hex) && hex.size() % 3 == 0 && hex.size() / 3 <= 80;
      // The limit of 80 triples keeps the message within an ASDU: 11 octets of header and 240 of
      // triples make 251, and one triple more would make 254.
      if (bien) perturbacion_.marcas.push_back({a, hex});
    } else if (clave == "perturbacion_fin") {
      bien = static_cast<bool>(in >> perturbacion_.too_fin);
    } else if (clave == "lista_oscilos") {
      // lista_oscilos <123|228> <hex>: the list answered, its first octet included
      bien = (in >> a) && (a == 123 || a == 228) && LeeHexResto(in, &hex);
      if (bien) listas_oscilos_[a] = hex;
    } else if (clave == "oscilo_parte") {
      // oscilo_parte <record number> <cfg|dat|hdr> <hex>: a part by descriptor
      std::string tipo;
      bien = (in >> a >> tipo) && (tipo == "cfg" || tipo == "dat" || tipo == "hdr") && LeeHexResto(in, &hex);
      if (bien) partes_oscilo_[{a, tipo}] = hex;
    } else if (clave == "oscilo_xum") {
      // oscilo_xum <hex>: the XUM-kind record an 8-octet request gets
      bien = LeeHexResto(in, &registro_xum_);
    } else if (clave == "oscilo_puq") {
      // oscilo_puq <announced length|-> <hex>: the record ASDU 179 INF 102 gets
      std::string anunciada;
      bien = (in >> anunciada) && LeeHexResto(in, &hex);
      if (bien) {
        registro_puq_ = hex;
        longitud_puq_.reset();
        // A dash announces the true length. A number is sent as it stands, even when it differs
        // from the octets that follow, so a test can have a length that does not match.
        if (anunciada != "-") longitud_puq_ = static_cast<uint32_t>(std::strtoul(anunciada.c_str(), nullptr, 10));
      }
    } else if (clave == "oscilo_a229") {
      // oscilo_a229 <INF 0|1> <announced length|-> <hex>
      std::string anunciada;
      bien = (in >> a >> anunciada) && (a == 0 || a == 1) && LeeHexResto(in, &hex);
      std::optional<uint32_t> n;
      if (bien && anunciada != "-") n = static_cast<uint32_t>(std::strtoul(anunciada.c_str(), nullptr, 10));
      if (bien) partes_a229_[a] = {n, hex};
    } else if (clave == "sincrofasores") {
      bien = (in >> a) && LeeHexResto(in, &hex);
      if (bien) sincrofasores_[a] = hex;
    } else if (clave == "rechaza_cfg_sincrofasores") {
      // the configuration frame (INF 5) is answered empty
      rechaza_cfg_sincrofasores_ = true;
    } else {
      bien = false;
    }
    if (!bien) {
      *error = path + ":" + std::to_string(numero_linea) + ": línea no válida";
      return false;
    }
  }
  // Entered just after the whole file was read. A file that includes itself is therefore not
  // stopped by this set but by the limit on nesting, with an error.
  if (!ec) incluidos_.insert(canonica);
  return true;
}

// Prepares refusals for a type: `veces` answers will carry `codigo`, and a second call replaces
// the first. `cot` changes the cause of those answers where CotRespuesta is used, and 0 leaves the
// usual one.
void Equipo::Rechaza(int type_id, int codigo, int veces, int cot) {
  rechazos_[type_id] = {codigo, veces};
  cots_rechazo_[type_id] = cot;
}

// The cause is normally the type number itself. A refusal takes the cause given to Rechaza when
// there is one, so this has to be called with the outcome of Rechazo and not before it.
uint8_t Equipo::CotRespuesta(int type_id, bool rechazada) const {
  if (rechazada) {
    const auto it = cots_rechazo_.find(type_id);
    if (it != cots_rechazo_.end() && it->second != 0) return static_cast<uint8_t>(it->second);
  }
  return static_cast<uint8_t>(type_id);
}

// Writes an order's effect into the state image, so that a later state request shows it. One order
// may set several elements, for which reason the whole range of its INF is walked. Just the first
// octet of an element changes, and names the profile does not have are passed over.
void Equipo::PonEcoOrden(int inf, uint8_t valor) {
  const auto [desde, hasta] = ecos_orden_.equal_range(inf);
  for (auto eco = desde; eco != hasta; ++eco) {
    const auto& [nombre, octeto] = eco->second;
    for (const ItemPerfil& it : perfil_.estados) {
      if (it.nombre != nombre || it.tipo != "TPESNORMAL" || it.orden < 0) continue;
      const auto i = static_cast<std::size_t>(it.orden);
      if (i < inicios_estados_.size() && inicios_estados_[i] < estados_.size()) {
        estados_[inicios_estados_[i]] = octeto >= 0 ? static_cast<uint8_t>(octeto) : valor;
      }
      break;
    }
  }
}

// Gives the code of a prepared refusal and uses up one of its count. Because of that, a request
// should ask once and keep the result; a second call would spend the refusal meant for the next
// request.
std::optional<int> Equipo::Rechazo(int type_id) {
  auto it = rechazos_.find(type_id);
  if (it == rechazos_.end() || it->second.second <= 0) return std::nullopt;
  --it->second.second;
  return it->second.first;
}

// The six octets that head an answer, with the address copied from the request. The request must
// have at least four octets, which Atiende makes certain by dropping those under six.
Bytes Equipo::CabeceraRespuesta(const Bytes& asdu, uint8_t type_id, uint8_t cot, uint8_t fun, uint8_t inf) const {
  return {type_id, kVsq, cot, asdu[3], fun, inf};
}

// Hands over a restart once: the flag is cleared, so the link side starts one silence per order
// that caused it. When none is due, the two outputs are left as they were.
bool Equipo::TomaReinicio(int* ms_silencio, int* sondeos_dfc) {
  if (!reinicio_) return false;
  reinicio_ = false;
  *ms_silencio = ms_reinicio_;
  *sondeos_dfc = dfc_reinicio_;
  return true;
}

// Tells whether the settings waiting in pendientes_ would change one of those named by `reinicio`.
// It compares just the octets of that setting with the image in force, so sending a group with its
// old values causes no restart. It has to run before the pending images are copied, as afterwards
// both sides would be equal.
bool Equipo::CambiaAjusteDeReinicio() const {
  for (const std::string& acro : ajustes_reinicio_) {
    const auto item = std::find_if(perfil_.ajustes.begin(), perfil_.ajustes.end(),
                                   [&](const ItemPerfil& i) { return i.nombre == acro && i.conjunto >= 0; });
    if (item == perfil_.ajustes.end()) continue;
    // Where the setting sits in its group's image: after the settings
    // before it.
    std::size_t desde = 0;
    int tam = -1;
    for (const ConjuntoPerfil& c : perfil_.conjuntos) {
      if (c.numero != item->conjunto) continue;
      for (const GrupoPerfil& g : c.grupos) {
        if (g.numero != item->grupo || item->orden < 0 || item->orden >= static_cast<int>(g.tipos.size())) continue;
        // Settings of unknown size count as 0 octets here, where max() also stops a negative size
        // from wrapping round when turned into an unsigned number.
        for (int k = 0; k < item->orden; ++k) desde += static_cast<std::size_t>(std::max(0, TamTipoDispositivo(g.tipos[k])));
        tam = TamTipoDispositivo(g.tipos[static_cast<std::size_t>(item->orden)]);
      }
    }
    if (tam <= 0) continue;
    const std::size_t hasta = desde + static_cast<std::size_t>(tam);
    for (const auto& [clave, nueva] : pendientes_) {
      // Table and unit are not compared, so a change in any table or unit of the group counts, the
      // active table or not.
      if (std::get<0>(clave) != item->conjunto || std::get<2>(clave) != item->grupo) continue;
      const auto vieja = imagenes_.find(clave);
      // Images too short to hold the setting are skipped, which keeps the comparison below inside
      // both of them.
      if (vieja == imagenes_.end() || vieja->second.size() < hasta || nueva.size() < hasta) continue;
      if (!std::equal(nueva.begin() + static_cast<long>(desde), nueva.begin() + static_cast<long>(hasta),
                      vieja->second.begin() + static_cast<long>(desde))) {
        return true;
      }
    }
  }
  return false;
}

// Takes the time from a clock ASDU: seven octets after the six of the header. Other ASDUs and
// shorter ones are passed over in silence, as nobody waits for an answer to them.
void Equipo::AtiendeSinRespuesta(const Bytes& asdu) {
  if (asdu.size() >= 13 && asdu[0] == 6) hora_ = Bytes(asdu.begin() + 6, asdu.begin() + 13);
}

// Turns one request into the ASDUs that answer it, which the link side queues in this order. An
// empty result means that the device has nothing to say, though the link still confirms the frame.
// Sends are split off first, since their parts get an answer just at the last message.
std::vector<Bytes> Equipo::Atiende(const Bytes& asdu) {
  if (asdu.size() < 6) return {};
  const uint8_t tipo = asdu[0];
  const uint8_t fun = asdu[4];
  const uint8_t inf = asdu[5];
  const Bytes info(asdu.begin() + 6, asdu.end());
  // The messages of a send are not requests of their own.
  const bool envio = tipo == 65 || tipo == 180 || tipo == 224 || tipo == 150 || tipo == 152 ||
                     ((tipo == 155 || tipo == 156 || tipo == 181 || tipo == 182) && !info.empty());
  if (envio) return AtiendeEnvio(asdu);
  // Counted before the busy test, so requests the device leaves unanswered are in the count as
  // well.
  ++atendidas_[tipo];
  if (ocupado_ > 0) {
    --ocupado_;
    return {};
  }
  switch (tipo) {
    case 6: {
      AtiendeSinRespuesta(asdu);
      Bytes r = CabeceraRespuesta(asdu, 6, 8, 255, 0);
      if (hora_) r.insert(r.end(), hora_->begin(), hora_->end());
      return {r};
    }
    case 67: return RespuestaConjunto(asdu);
    case 68: {
      if (info.empty()) return {};
      int cin = 0;
      const auto rechazo = Rechazo(68);
      if (rechazo) {
        cin = *rechazo;
      } else if (info[0] >= n_tablas_) {
        // Tables 0 to n_tablas_ - 1 can be made active: with 4 tables, 3 is accepted and 4 gets
        // this code, although an image of table 4 can be read.
        cin = kCinNoDispone;
      } else {
        tabla_activa_ = info[0];
      }
      Bytes r = CabeceraRespuesta(asdu, 68, CotRespuesta(68, rechazo.has_value()), 255, 0);
      r.push_back(info[0]);
      r.push_back(static_cast<uint8_t>(cin));
      return {r};
    }
    case 69: {
      Bytes r = CabeceraRespuesta(asdu, 69, 69, 255, 0);
      r.push_back(static_cast<uint8_t>(tabla_activa_));
      return {r};
    }
    case 72:
    case 75:
    case 78:
    case 226: {
      // A prepared silence goes before a prepared refusal, and the refusal's count is not touched
      // while silences remain.
      if (auto n = negativos_.find(tipo); n != negativos_.end() && n->second > 0) {
        --n->second;
        return {};
      }
      if (const auto cot = Rechazo(tipo)) {
        // For record requests the prepared code is the cause of transmission of an answer without
        // a body, and not a result octet inside it as for the orders.
        return {CabeceraRespuesta(asdu, tipo, static_cast<uint8_t>(*cot), 254, tipo == 75 ? 180 : inf)};
      }
      return RespuestaRegistros(asdu);
    }
    case 120: {
      if (info.size() < 2) return {};
      int cin = 0;
      const auto rechazo = Rechazo(120);
      if (rechazo) {
        cin = *rechazo;
      } else if (inf == 165) {
        // The settings just sent take effect.
        if (CambiaAjusteDeReinicio()) reinicio_ = true;
        // The restart check above has to come first: once the images are copied, the old values it
        // compares with are gone. Clearing the pending ones makes a second order with INF 165
        // change nothing.
        for (auto& [clave, imagen] : pendientes_) imagenes_[clave] = imagen;
        pendientes_.clear();
      } else {
        PonEcoOrden(inf, info[0]);
      }
      // Refused orders are listed too, so the list tells what arrived and not what took effect. An
      // order with INF 165 and value 1 reads "120/165/1".
      ordenes_.push_back("120/" + std::to_string(inf) + "/" + std::to_string(info[0]));
      Bytes r = CabeceraRespuesta(asdu, 120, CotRespuesta(120, rechazo.has_value()), fun, inf);
      r.push_back(info[0]);
      r.push_back(info[1]);
      r.push_back(static_cast<uint8_t>(cin));
      return {r};
    }
    case 121: {
      if (info.size() < 3) return {};
      const int cin = Rechazo(121).value_or(0);
      ordenes_.push_back("121/" + std::to_string(info[0]) + "/" + std::to_string(info[2]));
      Bytes r = {121, asdu[1], 121, asdu[3], fun, 0, info[0], 0, info[2], static_cast<uint8_t>(cin), 0};
      return {r};
    }
    case 127:
    case 225:
    case 227: return RespuestaValores(asdu);
    case 155:
    case 156:
    case 181:
    case 182: {
      const auto c = Busca(configuraciones_, std::make_pair(TipoLecturaConfiguracion(tipo), static_cast<int>(inf)));
      Bytes cuerpo;
      Pon16(&cuerpo, c ? static_cast<uint32_t>(c->size()) : 0);
      if (c) cuerpo.insert(cuerpo.end(), c->begin(), c->end());
      // The total length stands first and is repeated in the later messages. A send of the same
      // kind has this layout too, so FinEnvio takes the length off before storing the data that is
      // read back here.
      return TroceaRespuesta(CabeceraRespuesta(asdu, tipo, tipo, fun, inf), cuerpo, 2);
    }
    case 123:
    case 228: {
      // The list: the first message whole, the later ones behind a repeat
      // of its first octet.
      const auto l = Busca(listas_oscilos_, static_cast<int>(tipo));
      const Bytes cabecera = tipo == 123 ? CabeceraRespuesta(asdu, 23, 31, 254, 0) : CabeceraRespuesta(asdu, 228, 79, 254, 10);
      // Without a list given, the answer is a single zero octet. With one, its first octet heads
      // the later messages again.
      return TroceaRespuesta(cabecera, l.value_or(Bytes{0}), 1);
    }
    case 229: return RespuestaParteA229(asdu);
    case 179: {
      if (inf == 100) return RespuestaParteDescriptor(asdu);
      if (inf == 102 && registro_puq_) {
        Bytes cuerpo;
        // The announced length comes from the description when it gave one, and otherwise from the
        // record itself; the octets sent are the record's in both cases.
        Pon32(&cuerpo, longitud_puq_.value_or(static_cast<uint32_t>(registro_puq_->size())));
        cuerpo.insert(cuerpo.end(), registro_puq_->begin(), registro_puq_->end());
        return TroceaRespuesta(CabeceraRespuesta(asdu, 179, 179, 255, 102), cuerpo, 0);
      }
      if (auto r = rechazos_fichero_.find(inf); r != rechazos_fichero_.end() && r->second > 0) {
        --r->second;
        return {CabeceraRespuesta(asdu, 179, kCotNegativo, 255, inf)};
      }
      const auto f = Busca(ficheros_, static_cast<int>(inf));
      Bytes cuerpo;
      if (inf == 101) {
        if (f) cuerpo = *f;  // the matriculation goes without a length
      } else {
        // A file the device does not have is answered with length 0 and no octets, and not with a
        // refusal, which comes just from rechazos_fichero_.
        Pon32(&cuerpo, f ? static_cast<uint32_t>(f->size()) : 0);
        if (f) cuerpo.insert(cuerpo.end(), f->begin(), f->end());
      }
      return TroceaRespuesta(CabeceraRespuesta(asdu, 179, 179, 255, inf), cuerpo, 0);
    }
    case 220: return TroceaRespuesta(CabeceraRespuesta(asdu, 220, 220, 254, 0), relaciones_, 0);
    case 223: {
      const auto l = Busca(logicas_, static_cast<int>(inf));
      return TroceaRespuesta(CabeceraRespuesta(asdu, 223, 223, 254, inf), BloqueConCrc(l.value_or(Bytes())), 0);
    }
    case 24:
    case 25: return RespuestaPerturbacion(asdu);
    case 231:
    case 232: {
      const bool digital = tipo == 232;
      // The value needs one octet for a digital signal and two for an analogue one, after the
      // type's first octet and the signal number of two. Shorter requests get no answer.
      if (info.size() < (digital ? 4u : 5u)) return {};
      const int cin = Rechazo(tipo).value_or(0);
      const int senial = Lee16(info.data() + 1);
      const int valor = digital ? info[3] : Lee16(info.data() + 3);
      // A digital signal 12 set to 1 is noted as "d12=1" and an analogue 300 set to 5 as "a300=5",
      // refused or not.
      seniales_.push_back((digital ? "d" : "a") + std::to_string(senial) + "=" + std::to_string(valor));
      Bytes r = {tipo, 1, static_cast<uint8_t>(digital ? 110 : 111), asdu[3], 100, 0};
      r.insert(r.end(), info.begin(), info.begin() + (digital ? 4 : 5));
      r.push_back(static_cast<uint8_t>(cin));
      return {r};
    }
    default: return {};
  }
}

// Answers one step of a disturbance transfer. No position is kept between calls: the type, the
// order code and the channel in the request decide the answer. The steps run from the record's
// header through its tags to one channel after another. A request for another record number, or
// one under 11 octets, gets nothing.
std::vector<Bytes> Equipo::RespuestaPerturbacion(const Bytes& asdu) {
  const Perturbacion& p = perturbacion_;
  if (!p.hay || asdu.size() < 11) return {};
  const uint8_t tipo = asdu[0];
  const uint8_t too = asdu[6];
  const int fan = Lee16(asdu.data() + 8);
  const int acc = asdu[10];
  if (fan != p.fan) return {};
  auto cabecera = [&](uint8_t type_id) {
    Bytes b = {type_id, kVsq, 31, asdu[3], 255, 0};
    return b;
  };
  auto canal_listo = [&](int canal) {
    Bytes b = cabecera(27);
    b.insert(b.end(), {0, 1});
    Pon16(&b, static_cast<uint32_t>(p.fan));
    b.push_back(static_cast<uint8_t>(canal));
    const auto it = p.reales.find(canal);
    // A channel without a line of its own gets 1 for its three reals.
    const auto [rpv, rsv, rfa] = it != p.reales.end() ? it->second : std::tuple<float, float, float>{1, 1, 1};
    for (const float f : {rpv, rsv, rfa}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      Pon32(&b, bits);
    }
    return b;
  };
  auto fin = [&](int too_fin, int canal) {
    Bytes b = cabecera(31);
    b.insert(b.end(), {static_cast<uint8_t>(too_fin), 1});
    Pon16(&b, static_cast<uint32_t>(p.fan));
    b.push_back(static_cast<uint8_t>(canal));
    return b;
  };
  std::vector<Bytes> r;
  if (tipo == 24 && too == 1) {
    Bytes b = cabecera(26);
    b.insert(b.end(), {0, 1});
    Pon16(&b, static_cast<uint32_t>(p.fan));
    Pon16(&b, 0);  // NOF
    b.push_back(static_cast<uint8_t>(p.noc));
    Pon16(&b, static_cast<uint32_t>(p.noe));
    Pon16(&b, static_cast<uint32_t>(p.intervalo));
    b.insert(b.end(), {0x10, 0x27, 0x05, 0x0C});  // the time of the first value
    r.push_back(b);
  } else if (tipo == 24 && too == 2) {
    Bytes b = cabecera(28);
    b.insert(b.end(), {0, 0});
    Pon16(&b, static_cast<uint32_t>(p.fan));
    r.push_back(b);
  } else if (tipo == 24 && too == 16) {
    for (const auto& [tap, triples] : p.marcas) {
      Bytes b = cabecera(29);
      Pon16(&b, static_cast<uint32_t>(p.fan));
      b.push_back(static_cast<uint8_t>(triples.size() / 3));
      Pon16(&b, static_cast<uint32_t>(tap));
      b.insert(b.end(), triples.begin(), triples.end());
      r.push_back(b);
    }
    // Sent even when there are no tags, so the primary always gets the end it waits for.
    r.push_back(fin(38, 0));  // end of the tags
  } else if (tipo == 25 && too == 68) {
    r.push_back(canal_listo(1));
  } else if (tipo == 24 && too == 8 && acc >= 1 && acc <= p.noc) {
    // With 250 values and 100 in an ASDU, the messages hold 100, 100 and 50 values and start at 0,
    // 100 and 200. No numbering octet is used: the place of the first value orders them. With no
    // values, just the end of the channel is sent.
    for (int k = 0; k < p.noe; k += p.por_asdu) {
      const int ndv = std::min(p.por_asdu, p.noe - k);
      Bytes b = cabecera(30);
      b.insert(b.end(), {0, 1});
      Pon16(&b, static_cast<uint32_t>(p.fan));
      b.push_back(static_cast<uint8_t>(acc));
      b.push_back(static_cast<uint8_t>(ndv));
      Pon16(&b, static_cast<uint32_t>(k));  // NFE
      for (int j = 0; j < ndv; ++j) Pon16(&b, MuestraPerturbacion(acc, k + j));
      r.push_back(b);
    }
    r.push_back(fin(p.too_fin, acc));
  } else if (tipo == 25 && too == 66) {
    // The acknowledgement of one channel brings the next: with 3 channels, 1 leads to 2, 2 to 3,
    // and 3 to the end of the record, which is sent for channel 0.
    r.push_back(acc < p.noc ? canal_listo(acc + 1) : fin(32, 0));  // the next channel, or the end of the record
  }
  return r;
}

std::vector<Bytes> Equipo::RespuestaParteDescriptor(const Bytes& asdu) {
  // The part the last descriptor sent (INF 100) names; two octets, the
  // record number, head every message.
  const auto d = Busca(recibidos_, 100);
  // The size of the stored descriptor chooses the kind of record: 8 octets for the XUM kind, 21
  // for a part by number and name. Another size, or no descriptor sent before, gets the negative
  // answer.
  if (d && d->size() == 8) {
    // An XUM-kind record: one octet of the device's ahead of every message.
    Bytes cuerpo = {0};
    cuerpo.insert(cuerpo.end(), registro_xum_.begin(), registro_xum_.end());
    return TroceaRespuesta(CabeceraRespuesta(asdu, 179, 179, 255, 100), cuerpo, 1);
  }
  if (!d || d->size() != 21) return {CabeceraRespuesta(asdu, 179, kCotNegativo, 255, 100)};
  const int numero = Lee16(d->data());
  // The part's name is the three characters at 9 to 11, compared as they are with the "cfg", "dat"
  // or "hdr" of the description, in small letters.
  const std::string tipo(d->begin() + 9, d->begin() + 12);
  const auto parte = Busca(partes_oscilo_, std::make_pair(numero, tipo));
  if (!parte) return {CabeceraRespuesta(asdu, 179, kCotNegativo, 255, 100)};
  Bytes cuerpo = {(*d)[0], (*d)[1]};
  std::vector<Bytes> mensajes;
  std::size_t pos = 0;
  const Bytes cabecera = CabeceraRespuesta(asdu, 179, 179, 255, 100);
  int numero_mensaje = 0;
  do {
    // The record number takes two octets of each message, which leaves 244 for the part: 300
    // octets go as 244 and 56.
    const std::size_t k = std::min(parte->size() - pos, kMaxCarga - 2);
    numero_mensaje = numero_mensaje == 127 ? 1 : numero_mensaje + 1;
    Bytes m = cabecera;
    m.push_back(static_cast<uint8_t>(numero_mensaje | (pos + k < parte->size() ? 0x80 : 0)));
    m.insert(m.end(), cuerpo.begin(), cuerpo.end());
    m.insert(m.end(), parte->begin() + static_cast<long>(pos), parte->begin() + static_cast<long>(pos + k));
    mensajes.push_back(std::move(m));
    // The test stands at the end of the loop, so an empty part still makes one message with the
    // record number alone.
    pos += k;
  } while (pos < parte->size());
  return mensajes;
}

// Answers with a length of four octets and the part behind it. A part that was not described gives
// length 0 and no data, and a length set by the description is announced even when the data is
// longer or shorter.
std::vector<Bytes> Equipo::RespuestaParteA229(const Bytes& asdu) {
  const uint8_t inf = asdu[5];
  const auto it = partes_a229_.find(inf);
  Bytes cuerpo;
  const Bytes parte = it == partes_a229_.end() ? Bytes() : it->second.second;
  const uint32_t anunciada =
      it != partes_a229_.end() && it->second.first ? *it->second.first : static_cast<uint32_t>(parte.size());
  Pon32(&cuerpo, anunciada);
  cuerpo.insert(cuerpo.end(), parte.begin(), parte.end());
  return TroceaRespuesta(CabeceraRespuesta(asdu, 229, 0x50, 254, inf), cuerpo, 0);
}

// Gives the messages for an urgent request, or none when the ASDU is not of type 230. The link
// side keeps its earlier messages in that case, whereas an empty frame, as for a refused
// configuration, replaces them with one message without a body.
std::optional<std::vector<Bytes>> Equipo::Urgente(const Bytes& asdu) {
  if (asdu.size() < 6 || asdu[0] != 230) return std::nullopt;
  const uint8_t inf = asdu[5];
  auto s = Busca(sincrofasores_, static_cast<int>(inf));
  if (inf == 5 && rechaza_cfg_sincrofasores_) s.reset();
  // A data frame (INF 2) not given outright follows the configuration frame.
  if (!s && inf == 2) {
    if (const auto cfg = Busca(sincrofasores_, 5)) {
      // Each generated frame moves the counter on, which changes its time and its values. The
      // fixed floats serve one frame and are then cleared.
      s = TramaDatosSincrofasores(*cfg, tramas_sincrofasores_++, proxima_trama_sf_);
      proxima_trama_sf_.clear();
    }
  }
  return TroceaRespuesta(CabeceraRespuesta(asdu, 230, 230, 255, inf), s.value_or(Bytes()), 0);
}

// Gathers the messages of a send, one unfinished send per type, and acts on them when bit 7 of the
// numbering octet is clear. Before that it returns nothing, so the primary gets just the link's
// confirmation. A wrong number marks the send broken but does not end it: the rest is still taken
// in and the refusal comes at the last message.
std::vector<Bytes> Equipo::AtiendeEnvio(const Bytes& asdu) {
  Envio& e = envios_[asdu[0]];
  if (asdu.size() < 7) {
    e.roto = true;
    return {};
  }
  const int numero = asdu[6] & 0x7F;
  // A send cut off by a new session is dropped when message 1 arrives. With messages 1 and 2
  // taken, 3 is expected; message 1 after sesion_ has changed starts afresh, while in the same
  // session it marks the send broken.
  if (numero == 1 && e.esperado != 1 && e.sesion != sesion_) e = Envio{};
  if (e.esperado == 1 && e.cargas.empty()) e.sesion = sesion_;
  if (numero != e.esperado) e.roto = true;
  e.esperado = e.esperado == 127 ? 1 : e.esperado + 1;
  e.cargas.emplace_back(asdu.begin() + 7, asdu.end());
  // The VSQ is kept for each message, because FinOrdenOscilos compares it with the entries that
  // message carried.
  e.vsqs.push_back(asdu[1]);
  if ((asdu[6] & 0x80) != 0) return {};
  // The send is moved out before its entry is erased, as `e` refers to that entry. The next send
  // of the type then begins with a new state.
  const Envio hecho = std::move(e);
  envios_.erase(asdu[0]);
  ++atendidas_[asdu[0]];
  if (asdu[0] == 150 || asdu[0] == 152) return FinOrdenOscilos(asdu, hecho);
  return FinEnvio(asdu, hecho.cargas, hecho.roto);
}

// Ends a send of entries of ten octets and answers with the result and the number of entries. Each
// message must hold exactly as many as its VSQ says: 30 octets need a VSQ of 3. Two messages with
// 3 and 2 entries are noted as "150/3+2", and the answer counts 5.
std::vector<Bytes> Equipo::FinOrdenOscilos(const Bytes& asdu, const Envio& envio) {
  // A list of 10-octet entries, each message's VSQ its count of entries.
  const uint8_t tipo = asdu[0];
  bool bueno = !envio.roto;
  std::string vsqs;
  std::size_t entradas = 0;
  for (std::size_t i = 0; i < envio.cargas.size(); ++i) {
    bueno = bueno && envio.cargas[i].size() % 10 == 0 &&
            envio.cargas[i].size() / 10 == static_cast<std::size_t>(envio.vsqs[i]);
    entradas += envio.cargas[i].size() / 10;
    if (i != 0) vsqs += '+';
    vsqs += std::to_string(envio.vsqs[i]);
  }
  ordenes_.push_back(std::to_string(tipo) + "/" + vsqs);
  // A malformed send does not ask Rechazo, so a prepared refusal stays for the next well-formed
  // one.
  int too = bueno ? Rechazo(tipo).value_or(kTooAceptado) : kTooFormato;
  // Answered by the next TypeID: 151 for 150, 153 for 152.
  const auto respuesta = static_cast<uint8_t>(tipo + 1);
  Bytes r = CabeceraRespuesta(asdu, respuesta, respuesta, 254, 0);
  r.push_back(static_cast<uint8_t>(too));
  Pon16(&r, static_cast<uint32_t>(entradas));
  r.push_back(0);
  // A refusal carries the time of the device's answer.
  if (too != kTooAceptado) {
    // The last time set by a clock ASDU, or seven fixed octets when none has come, so the answer
    // keeps its length.
    const Bytes hora = hora_.value_or(Bytes{0x10, 0x27, 0x1E, 0x0C, 0x0F, 0x03, 0x18});
    r.insert(r.end(), hora.begin(), hora.end());
  }
  return {r};
}

// Judges a finished send by its type and stores what it brought. The data is kept just when the
// send was whole and no refusal was prepared, and the answer carries the result code. `cargas`
// holds the messages without header and numbering octet, and `roto` tells that their numbers were
// out of order.
std::vector<Bytes> Equipo::FinEnvio(const Bytes& asdu, const std::vector<Bytes>& cargas, bool roto) {
  const uint8_t tipo = asdu[0];
  const uint8_t inf = asdu[5];
  Bytes todo;
  for (const Bytes& c : cargas) todo.insert(todo.end(), c.begin(), c.end());
  // Asked once for the whole function, so a prepared refusal is spent by a broken send too.
  const std::optional<int> rechazo = Rechazo(tipo);
  switch (tipo) {
    case 65: {
      uint8_t grs = 0;
      uint8_t unt = 0;
      uint8_t too = roto ? kTooFormato : RecibeConjunto(cargas, &grs, &unt);
      if (rechazo) too = static_cast<uint8_t>(*rechazo);
      // RecibeConjunto may have stored the settings before the prepared refusal replaced its
      // result; clearing them keeps a later INF 165 order from applying settings that were
      // refused.
      if (too != kTooAceptado) pendientes_.clear();
      // The answer to a settings set: TOO and the first setting refused.
      Bytes r = CabeceraRespuesta(asdu, 66, 66, 254, 0);
      for (uint8_t b : {too, grs, unt, uint8_t{0}}) r.push_back(b);
      return {r};
    }
    case 180: {
      // INF 100 stores the descriptor that RespuestaParteDescriptor reads later, so a refused send
      // leaves the earlier descriptor in force.
      if (!roto && !rechazo) recibidos_[inf] = todo;
      Bytes r = CabeceraRespuesta(asdu, 180, 180, 255, inf);
      r.push_back(static_cast<uint8_t>(roto ? kTooFormato : rechazo.value_or(kTooAceptado)));
      return {r};
    }
    case 224: {
      // The block must hold what its header announces, with its CRC.
      bool bueno = !roto && todo.size() >= 29 && std::all_of(todo.begin(), todo.begin() + 21, [](uint8_t b) {
        return b == 0;
      }) && std::all_of(todo.begin() + 21, todo.begin() + 25, [](uint8_t b) { return b == '0'; });
      if (bueno) {
        const uint16_t lng = Lee16(todo.data() + 25);
        // The announced length is checked before the CRC is worked out, so the sum does not read
        // past the block. A block of 129 octets must announce 100.
        bueno = lng == todo.size() - 29 && Lee16(todo.data() + 27) == Crc16Arc(todo.data() + 29, lng);
      }
      // The 29 octets of header are taken off, because the read builds them again with
      // BloqueConCrc.
      if (bueno && !rechazo) logicas_[inf] = Bytes(todo.begin() + 29, todo.end());
      Bytes r = CabeceraRespuesta(asdu, 224, 224, 254, inf);
      r.push_back(static_cast<uint8_t>(!bueno ? kTooFormato : rechazo.value_or(kTooAceptado)));
      return {r};
    }
    default: {
      // An inputs/outputs configuration: its length, repeated at the head of
      // every message after the first.
      Bytes datos;
      bool bueno = !roto && !cargas.empty() && cargas[0].size() >= 2;
      if (bueno) {
        datos.assign(cargas[0].begin() + 2, cargas[0].end());
        for (std::size_t i = 1; i < cargas.size() && bueno; ++i) {
          bueno = cargas[i].size() >= 2 && Lee16(cargas[i].data()) == Lee16(cargas[0].data());
          if (bueno) datos.insert(datos.end(), cargas[i].begin() + 2, cargas[i].end());
        }
        // The pieces together must come to the announced length, so a message missing at the end
        // is noticed even when its numbers were in order.
        bueno = bueno && datos.size() == Lee16(cargas[0].data());
      }
      // Stored under the read's type: a send of 156 replaces what a read of 155 or 156 with the
      // same INF returns.
      if (bueno && !rechazo) configuraciones_[{TipoLecturaConfiguracion(tipo), inf}] = datos;
      Bytes r = CabeceraRespuesta(asdu, tipo, tipo, asdu[4], inf);
      r.push_back(static_cast<uint8_t>(!bueno ? kTooFormato : rechazo.value_or(kTooAceptado)));
      return {r};
    }
  }
}

// Parses the groups of a settings send and puts them in pendientes_, all of them or none. What was
// pending before is dropped at the start, even when this send is refused. `grs` and `unt` are
// filled in just for a group that does not exist or has another length; format errors leave them
// alone.
uint8_t Equipo::RecibeConjunto(const std::vector<Bytes>& cargas, uint8_t* grs, uint8_t* unt) {
  pendientes_.clear();
  if (cargas.size() == 1 && cargas[0].empty()) return kTooAceptado;  // an empty set
  struct Parcial {
    int grupo, unidad;
    std::size_t longitud;
    Bytes octetos;
  };
  std::optional<Parcial> parcial;
  std::map<std::pair<int, int>, Bytes> grupos;
  int conjunto = -1;
  int tabla = -1;
  for (const Bytes& c : cargas) {
    if (c.size() < 2) return kTooFormato;
    // The first message fixes the set and the table, and the others must repeat both at their
    // head.
    if (conjunto < 0) {
      conjunto = c[0];
      tabla = c[1];
    } else if (c[0] != conjunto || c[1] != tabla) {
      return kTooFormato;
    }
    std::size_t p = 2;
    while (p < c.size()) {
      if (c.size() - p < 4) return kTooFormato;
      const int g = c[p];
      const int u = c[p + 1];
      const std::size_t l = Lee16(c.data() + p + 2);
      p += 4;
      // While a group is unfinished, the next header must repeat its group, unit and total length;
      // another group may not begin in between.
      if (parcial && (parcial->grupo != g || parcial->unidad != u || parcial->longitud != l)) return kTooFormato;
      if (!parcial) parcial = Parcial{g, u, l, {}};
      // Takes what the group still lacks or what the message still has, whichever is less. A group
      // of 300 octets whose first message held 240 takes 60 from the second, and the octets behind
      // those begin a new header.
      const std::size_t k = std::min(l - parcial->octetos.size(), c.size() - p);
      parcial->octetos.insert(parcial->octetos.end(), c.begin() + static_cast<long>(p),
                              c.begin() + static_cast<long>(p + k));
      p += k;
      if (parcial->octetos.size() == l) {
        // The same group and unit given twice keeps the later octets. A group of length 0 is
        // complete as soon as its header is read.
        grupos[{g, u}] = std::move(parcial->octetos);
        parcial.reset();
      }
    }
  }
  if (parcial) return kTooFormato;
  // The groups are checked before the first is stored, so one unknown group leaves none of the
  // send pending.
  for (const auto& [gu, octetos] : grupos) {
    const auto it = imagenes_.find({conjunto, tabla, gu.first, gu.second});
    if (it == imagenes_.end() || it->second.size() != octetos.size()) {
      *grs = static_cast<uint8_t>(gu.first);
      *unt = static_cast<uint8_t>(gu.second);
      return kTooNoExiste;
    }
  }
  for (const auto& [gu, octetos] : grupos) pendientes_[{conjunto, tabla, gu.first, gu.second}] = octetos;
  return kTooAceptado;
}

// Answers a settings read: the set and table asked for, then the images of the groups listed as
// pairs of group and unit from octet 8 on. Each image has a header of four octets with its full
// length, and one that does not fit goes on in the next message. RecibeConjunto accepts this same
// layout, so an answer can be sent back as it came. An odd octet at the end of the list is
// ignored.
std::vector<Bytes> Equipo::RespuestaConjunto(const Bytes& asdu) {
  if (asdu.size() < 8) return {};
  const int conjunto = asdu[6];
  const int tabla = asdu[7];
  const uint8_t cabeza[2] = {asdu[6], asdu[7]};
  std::vector<Bytes> cargas;
  Bytes actual(cabeza, cabeza + 2);
  auto cierra = [&]() {
    cargas.push_back(actual);
    actual.assign(cabeza, cabeza + 2);
  };
  // A read refused with "rechaza <dir> 67 <code>" is answered without any
  // of its groups, as a device whose display is busy answers.
  const bool rechazada = Rechazo(67).has_value();
  for (std::size_t i = 8; !rechazada && i + 1 < asdu.size(); i += 2) {
    const int g = asdu[i];
    const int u = asdu[i + 1];
    const auto it = imagenes_.find({conjunto, tabla, g, u});
    if (it == imagenes_.end()) continue;  // a group the device does not have is left out
    const Bytes& img = it->second;
    std::size_t pos = 0;
    for (;;) {
      // What is left in the current message, whose first two octets are already the set and the
      // table. An image of 300 octets alone finds 244 free: header and 240 octets go now, and the
      // last 60 in the next message.
      const std::size_t libre = kMaxCarga - actual.size();
      const std::size_t resto = img.size() - pos;
      auto cabecera = [&]() {
        actual.push_back(static_cast<uint8_t>(g));
        actual.push_back(static_cast<uint8_t>(u));
        // The header of a continued piece gives the length of the whole image and not of the
        // piece, so the reader can tell that more is to come.
        Pon16(&actual, static_cast<uint32_t>(img.size()));
      };
      if (4 + resto <= libre) {
        cabecera();
        actual.insert(actual.end(), img.begin() + static_cast<long>(pos), img.end());
        break;
      }
      // With four octets or fewer left there is room for no data behind a header, so the message
      // is closed and the image starts in a new one.
      if (libre > 4) {
        // The group goes on in the next message, behind its header again.
        cabecera();
        actual.insert(actual.end(), img.begin() + static_cast<long>(pos),
                      img.begin() + static_cast<long>(pos + libre - 4));
        pos += libre - 4;
      }
      cierra();
    }
  }
  // The last message is added even if no group went into it, so a refused read, or one of unknown
  // groups, is answered with set and table alone.
  cargas.push_back(actual);
  std::vector<Bytes> mensajes;
  int numero = 0;
  for (std::size_t i = 0; i < cargas.size(); ++i) {
    numero = numero == 127 ? 1 : numero + 1;
    Bytes m = CabeceraRespuesta(asdu, 65, 65, 254, 0);
    m.push_back(static_cast<uint8_t>(numero | (i + 1 < cargas.size() ? 0x80 : 0)));
    m.insert(m.end(), cargas[i].begin(), cargas[i].end());
    mensajes.push_back(std::move(m));
  }
  return mensajes;
}

// A request of a state block of the profile (its TypeID, cause, FUN, INF and
// parameter): exactly its octets of the state image, fewer when a test asked.
std::optional<std::vector<Bytes>> Equipo::RespuestaBloque(const Bytes& asdu) {
  // A request without the parameter octet counts as parameter 0, here as in RespuestaValores.
  const int parametro = asdu.size() > 6 ? asdu[6] : 0;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < perfil_.bloques.size(); ++i) {
    const BloqueEstadoPerfil& b = perfil_.bloques[i];
    const std::size_t les = static_cast<std::size_t>(b.les);
    if (b.tipo_id != asdu[0] || b.cot != asdu[2] || b.fun != asdu[4] || b.inf != asdu[5] || b.parametro != parametro) {
      // The lengths of the blocks passed over add up to the place of the one that matches.
      inicio += les;
      continue;
    }
    std::size_t n = les;
    if (auto a = acortes_.find(static_cast<int>(i)); a != acortes_.end()) {
      // Cut at 0, so a shortening larger than the block gives an empty answer and does not wrap
      // round. It is erased at once and serves this answer alone.
      n -= std::min(n, static_cast<std::size_t>(a->second));
      acortes_.erase(a);
    }
    for (Variacion& v : variaciones_) {
      const std::optional<std::size_t> p = InicioEstado(v.elemento);
      // Just the elements that start inside this block take a step; a request for another block
      // leaves their turn as it is.
      if (!p || *p < inicio || *p >= inicio + les) continue;
      const std::size_t tam = static_cast<std::size_t>(TamEstado(v.elemento));
      const std::size_t cuantos = v.valores.size() / tam;
      // With 2-octet values, the third one, `siguiente` 2, starts at octet 4. After the last value
      // the turn goes back to the first.
      const auto desde = v.valores.begin() + static_cast<long>(v.siguiente % cuantos * tam);
      PonValorEstado(v.elemento, Bytes(desde, desde + static_cast<long>(tam)));
      v.siguiente = (v.siguiente + 1) % cuantos;
    }
    // The count: the state elements that start inside the block.
    const long cuenta = std::count_if(inicios_estados_.begin(), inicios_estados_.end(),
                                      [&](std::size_t p) { return p >= inicio && p < inicio + les; });
    // The count has one octet, so more than 255 elements are given as 255. It is not lowered when
    // a shortening was asked for, so count and octets then disagree.
    Bytes cuerpo = {static_cast<uint8_t>(std::min(cuenta, 255L))};
    if (b.tipo_id == 225) {
      Pon16(&cuerpo, static_cast<uint32_t>(n));
    } else {
      cuerpo.push_back(static_cast<uint8_t>(n));
    }
    cuerpo.insert(cuerpo.end(), estados_.begin() + static_cast<long>(inicio),
                  estados_.begin() + static_cast<long>(inicio + n));
    // Answered as the device answers every value request: INF 220, except
    // ASDU 227, which keeps the INF asked.
    const uint8_t cot = b.tipo_id == 225 ? 225 : 127;
    const uint8_t inf = b.tipo_id == 227 ? asdu[5] : 220;
    return TroceaRespuesta(CabeceraRespuesta(asdu, asdu[0], cot, asdu[4], inf), cuerpo, 3);
  }
  return std::nullopt;
}

// Answers a request for values from three sources in turn: a block of the profile, a `valores`
// line, and the whole state image when the profile has no blocks. If none fits, the answer has
// count 0 and length 0.
std::vector<Bytes> Equipo::RespuestaValores(const Bytes& asdu) {
  if (auto r = RespuestaBloque(asdu)) return *r;
  const uint8_t tipo = asdu[0];
  const int parametro = asdu.size() > 6 ? asdu[6] : 0;
  const auto it = valores_.find({tipo, asdu[5], parametro});
  Valores v = it == valores_.end() ? Valores{} : it->second;
  // With no blocks in its profile the device gives its whole state image.
  if (it == valores_.end() && perfil_.bloques.empty() && tipo == 225 && asdu[2] == 129 && asdu[4] == 254 &&
      asdu[5] == 0 && parametro == 0) {
    v = {static_cast<int>(std::min<std::size_t>(perfil_.tipos_estado.size(), 255)), estados_};
  }
  // The count comes first, then the length: two octets for ASDU 225 and one for the others.
  Bytes cuerpo = {static_cast<uint8_t>(v.cuenta)};
  if (tipo == 225) {
    Pon16(&cuerpo, static_cast<uint32_t>(v.octetos.size()));
  } else {
    cuerpo.push_back(static_cast<uint8_t>(v.octetos.size()));
  }
  cuerpo.insert(cuerpo.end(), v.octetos.begin(), v.octetos.end());
  const uint8_t cot = tipo == 225 ? 225 : 127;
  const uint8_t inf = tipo == 227 ? asdu[5] : 220;
  return TroceaRespuesta(CabeceraRespuesta(asdu, tipo, cot, asdu[4], inf), cuerpo, 3);
}

// Where a record's time tag starts: at the first time field of its format's
// form, at 0 when the profile has no such form; none when the form has no
// time field or one of an unknown size comes before it.
std::optional<std::size_t> Equipo::InicioHora(int type_id, int formato) const {
  const std::vector<CampoFormaPerfil>& campos = type_id == 72   ? perfil_.campos_sucesos
                                                : type_id == 78 ? perfil_.campos_historicos
                                                                : perfil_.campos_faltas;
  const char* hora = type_id == 72 ? "SUCHORA" : type_id == 78 ? "HISHORA" : "FALHORAI";
  bool hay_forma = false;
  std::size_t inicio = 0;
  for (const CampoFormaPerfil& c : campos) {
    if (c.formato != formato) continue;
    hay_forma = true;
    // The offset is the sum of the fields before it, in the order the profile lists them: with
    // sizes 1 and 2 ahead, the time starts at octet 3.
    if (c.campo == hora) return inicio;
    if (c.tam < 0) return std::nullopt;
    inicio += static_cast<std::size_t>(c.tam);
  }
  if (hay_forma) return std::nullopt;
  return 0;
}

// The records a request's selection code and time tags choose, in order; the
// pending selections give each record once.
std::vector<std::size_t> Equipo::Seleccion(const Bytes& asdu, Registros& r) const {
  // Returns indexes into the record list and not copies. The pending marks are changed in `r`
  // although the method is const, since `r` belongs to the caller.
  std::vector<std::size_t> elegidos;
  // A request without a selection octet asks for all records.
  const uint8_t codigo = asdu.size() > 6 ? asdu[6] : kSelTodos;
  auto pendientes = [&](bool todos, bool ultimo) {
    for (std::size_t k = 0; k < r.lista.size(); ++k) {
      // For the last pending record the list is walked from its end: with 3 records, k = 0 looks
      // at index 2.
      const std::size_t i = ultimo ? r.lista.size() - 1 - k : k;
      if (!r.lista[i].pendiente) continue;
      // Cleared as soon as it is chosen, so the record does not appear in another pending
      // selection. Reading all records, below, leaves the marks alone.
      r.lista[i].pendiente = false;
      elegidos.push_back(i);
      if (!todos) break;
    }
  };
  switch (codigo) {
    case kSelPendientes: pendientes(true, false); break;
    case kSelPrimeroPendiente: pendientes(false, false); break;
    case kSelUltimoPendiente: pendientes(false, true); break;
    default: {
      // The two tags lie at octets 7 to 13 and 14 to 20, so 21 octets are needed. Tags that are
      // zero throughout mean no limits, the same as no tags.
      const bool con_fechas = codigo == kSelTodos && asdu.size() >= 7 + 2 * kTamCp56 &&
                              std::any_of(asdu.begin() + 7, asdu.begin() + 7 + 2 * kTamCp56,
                                          [](uint8_t b) { return b != 0; });
      const std::optional<std::size_t> inicio = InicioHora(asdu[0], r.formato);
      const uint64_t desde = con_fechas ? ClaveTiempo(asdu.data() + 7) : 0;
      const uint64_t hasta = con_fechas ? ClaveTiempo(asdu.data() + 7 + kTamCp56) : 0;
      for (std::size_t i = 0; i < r.lista.size(); ++i) {
        const Bytes& b = r.lista[i].octetos;
        // A record whose time cannot be located, or which is too short to hold it, passes the
        // filter and is sent. Both limits belong to the range.
        if (con_fechas && inicio && *inicio + kTamCp56 <= b.size()) {
          const uint64_t t = ClaveTiempo(b.data() + *inicio);
          if (t < desde || t > hasta) continue;
        }
        elegidos.push_back(i);
      }
    }
  }
  return elegidos;
}

// Builds one body from the chosen records, format and record size first, and cuts it without
// regard to where a record ends, so a record may be split between two messages.
std::vector<Bytes> Equipo::RespuestaRegistros(const Bytes& asdu) {
  const uint8_t tipo = asdu[0];
  const uint8_t inf = asdu[5];
  Registros vacios;
  const auto it = registros_.find({tipo, inf});
  // An unknown type and INF gets an empty local entry, so that asking does not create one in
  // registros_.
  Registros& r = it == registros_.end() ? vacios : it->second;
  Bytes cuerpo = {static_cast<uint8_t>(r.formato)};
  if (tipo == 226) {
    Pon16(&cuerpo, static_cast<uint32_t>(r.tam));
  } else {
    cuerpo.push_back(static_cast<uint8_t>(r.tam));
  }
  for (std::size_t i : Seleccion(asdu, r)) {
    const Bytes& b = r.lista[i].octetos;
    cuerpo.insert(cuerpo.end(), b.begin(), b.end());
  }
  // The repeated octets are the format and the size, which take 3 octets for ASDU 226, with its
  // size of two octets, and 2 for the others.
  const std::size_t repetidos = tipo == 226 ? 3 : 2;
  return TroceaRespuesta(CabeceraRespuesta(asdu, tipo, tipo, 254, tipo == 75 ? 180 : inf), cuerpo, repetidos);
}

// Adds n pending records for load tests. It needs a record size above 0, from a `formato` line,
// and refuses a negative n. Existing records are copied in turn: with 2 of them, new ones 0, 1 and
// 2 copy records 0, 1 and 0.
bool Equipo::Genera(int type_id, int inf, int n) {
  Registros& r = registros_[{type_id, inf}];
  if (r.tam <= 0 || n < 0) return false;
  // Copies of the kind's records keep their form, so that many records can
  // be converted as well as carried.
  const std::size_t modelos = r.lista.size();
  r.lista.reserve(modelos + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int k = static_cast<int>(r.lista.size());
    Bytes b;
    if (modelos > 0) {
      // Taken by the count from before the loop, so copies are made from the original records and
      // not from earlier copies.
      b = r.lista[static_cast<std::size_t>(i) % modelos].octetos;
    } else {
      b.resize(static_cast<std::size_t>(r.tam));
      for (std::size_t j = 0; j < b.size(); ++j) {
        // Without a model the octets depend on the record's index and the position: record 0
        // starts with 1, 6, 11 and record 1 with 14, 19, 24.
        b[j] = static_cast<uint8_t>((k * 13 + static_cast<int>(j) * 5 + 1) & 0xFF);
      }
    }
    r.lista.push_back({std::move(b), true});
  }
  return true;
}

// Answers a question about the state with one line of text and changes nothing in the device. A
// known word with missing or unreadable numbers matches none of the later tests and ends in
// "ERROR", the same as an unknown word.
std::string Equipo::Consulta(std::istringstream& in) {
  std::string que;
  in >> que;
  int a = 0, b = 0, c = 0, d = 0;
  auto unidos = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
  };
  if (que == "imagen" && (in >> a >> b >> c >> d)) return Estado(Busca(imagenes_, ClaveImagen{a, b, c, d}));
  if (que == "pendiente" && (in >> a >> b >> c >> d)) return Estado(Busca(pendientes_, ClaveImagen{a, b, c, d}));
  if (que == "tabla") return "ESTADO " + std::to_string(tabla_activa_);
  if (que == "estados") return Estado(estados_);
  if (que == "hora") return Estado(hora_);
  if (que == "fichero" && (in >> a)) return Estado(Busca(ficheros_, a));
  if (que == "recibido" && (in >> a)) return Estado(Busca(recibidos_, a));
  if (que == "logica" && (in >> a)) return Estado(Busca(logicas_, a));
  if (que == "configuracion" && (in >> a >> b)) return Estado(Busca(configuraciones_, std::make_pair(a, b)));
  if (que == "relaciones") return Estado(relaciones_);
  if (que == "sincrofasores" && (in >> a)) return Estado(Busca(sincrofasores_, a));
  if (que == "valores" && (in >> a >> b >> c)) {
    const auto it = valores_.find({a, b, c});
    return Estado(it == valores_.end() ? std::nullopt : std::optional<Bytes>(it->second.octetos));
  }
  if ((que == "registros" || que == "pendientes") && (in >> a >> b)) {
    const auto it = registros_.find({a, b});
    // A type and INF without an entry reads "ESTADO -", while an entry whose records are no longer
    // pending gives an empty value.
    if (it == registros_.end()) return Estado(std::nullopt);
    Bytes todo;
    for (const Registro& r : it->second.lista) {
      if (que == "registros" || r.pendiente) todo.insert(todo.end(), r.octetos.begin(), r.octetos.end());
    }
    return Estado(todo);
  }
  if (que == "seniales") return "ESTADO " + unidos(seniales_);
  if (que == "ordenes") return "ESTADO " + unidos(ordenes_);
  return "ERROR";
}

}  // namespace rele
