// Compact configuration files: profile identity and checksums, the compiled
// block and the zipped configuration, written from the files a user names.
#include <stdlib.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "libs/fichero/nucleo.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/zip_reading.h"
#include "platform/zip_writing.h"

namespace fichero {

namespace {

constexpr const char* kTitulo = "FICHERO";
constexpr const char* kNoCreaCompacto = "No se puede crear el fichero compacto de configuraciones";
// The CID merge tool takes a compact file of at most 1 MiB (each 64 bytes
// become an element of the CID): a larger one is not written.
constexpr std::size_t kMaxCompacto = std::size_t{1} << 20;

// Compares against the six C-locale white-space characters directly, so the bytes of a multibyte
// UTF-8 character do not count as space, whatever the locale or the sign of char.
bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void QuitaEspacioInicial(std::string& t) {
  std::size_t i = 0;
  while (i < t.size() && EsEspacio(t[i])) ++i;
  t.erase(0, i);
}

// The first line of the text, cut off; its line break stays. A text with no
// LF gives an empty line and stays as it is.
std::string CogePrimeraLinea(std::string& t) {
  // The line break the previous call left is dropped here, and blank lines go with it. From
  // "\r\nA,1\r\nB" the first call gives "A,1" and leaves "\r\nB"; the second gives an empty line
  // and leaves "B", since no LF follows it.
  QuitaEspacioInicial(t);
  const std::size_t lf = t.find('\n');
  if (lf == std::string::npos) return {};
  std::size_t corte = lf;
  const std::size_t cr = t.find('\r');
  // The cut falls on the first CR before the LF, so a CRLF file gives lines without a trailing CR.
  if (cr != std::string::npos && cr < lf) corte = cr;
  std::string linea = t.substr(0, corte);
  t.erase(0, corte);
  return linea;
}

// The first comma-separated field, cut off with its comma; with no comma the
// whole text, which stays (so a short list repeats its last field).
std::string CogePrimerCampo(std::string& t) {
  QuitaEspacioInicial(t);
  const std::size_t coma = t.find(',');
  if (coma == std::string::npos) return t;
  std::string campo = t.substr(0, coma);
  t.erase(0, coma + 1);
  return campo;
}

// Low byte first, whatever the byte order of the machine: 0x01020304 goes out as 04 03 02 01.
void AnadeU32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void AnadeU16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

// Replaces each occurrence, not just the last. The search resumes after the inserted text, so a
// replacement is not scanned again. The searched text must not be empty: it would match at each
// position and the loop would not end.
std::string Sustituye(std::string t, std::string_view de, std::string_view a) {
  std::size_t p = 0;
  while ((p = t.find(de, p)) != std::string::npos) {
    t.replace(p, de.size(), a);
    p += a.size();
  }
  return t;
}

// The private folder of one call's temporary files, removed with them on
// every path.
class CarpetaPrivada {
 public:
  // An empty path_ is the mark of failure: it is set only once mkdtemp has made the folder and
  // filled in the X's. Callers test Valida() before building paths, because operator/ on an empty
  // path_ would name a file in the root folder.
  CarpetaPrivada() {
    const char* tmp = std::getenv("TMPDIR");
    std::string plantilla = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fichero-XXXXXX";
    if (::mkdtemp(plantilla.data()) != nullptr) path_ = plantilla;
  }
  ~CarpetaPrivada() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form reports a failed removal in ec instead of throwing it, which matters in
    // a destructor that may run while another exception unwinds.
    std::filesystem::remove_all(path_, ec);
  }
  // Not copyable: the first copy destroyed would remove the folder the other still uses.
  CarpetaPrivada(const CarpetaPrivada&) = delete;
  CarpetaPrivada& operator=(const CarpetaPrivada&) = delete;
  bool Valida() const { return !path_.empty(); }
  std::string operator/(const char* nombre) const { return path_ + "/" + nombre; }

 private:
  std::string path_;
};

bool EscribeTemporal(const std::string& path, std::string_view bytes) { return EscribeFichero(path, bytes); }

// Writes the two blocks of the compact file into the private folder.
bool PreparaBloquesCompacto(const CarpetaPrivada& carpeta, const std::string& path_cmp, const char* path_cfp,
                            const std::string& identificador, std::string_view version, std::string_view checksum) {
  std::string compilado;
  const Lectura l = LeeFichero(path_cmp.c_str(), compilado);
  if (l == Lectura::kNoAbre) {
    Mensaje(kTitulo, "Fichero compilado no existe");
    return false;
  }
  // An empty compiled file passes and gives a block with size 0 and sum 0. The margin of 6 is the
  // header added below, four bytes of size and two of sum, so the length of the whole block still
  // fits the 32-bit field GeneraCompacto writes before it.
  if (l == Lectura::kSinMemoria || l == Lectura::kGrande || compilado.size() > UINT32_MAX - 6) return false;
  std::string bloque_c;
  AnadeU32(bloque_c, static_cast<uint32_t>(compilado.size()));
  // The sum of the bytes as unsigned values, modulo 65536: the bytes FF and 02 give 257. Without
  // the cast to uint8_t, bytes from 0x80 up could count as negative.
  uint16_t suma = 0;
  for (char c : compilado) suma = static_cast<uint16_t>(suma + static_cast<uint8_t>(c));
  AnadeU16(bloque_c, suma);
  bloque_c += compilado;

  std::string configuracion;
  const Lectura lc = LeeFichero(path_cfp, configuracion);
  if (lc != Lectura::kBien && lc != Lectura::kVacio) return false;
  const auto zip = ZipConfiguracion(configuracion);
  if (!zip) return false;

  // The identifier is the joined text up to its second-last "_".
  std::string unido = identificador + "_" + std::string(version) + "_" + std::string(checksum);
  // "A_B", "12" and "34" join as "A_B_12_34", which gives "A_B". An underscore inside the version
  // or the checksum moves the cut: "A", "1_2" and "34" give "A_1". The join puts in two
  // underscores itself, so the second-last one is found even with empty texts.
  const std::size_t ultimo = unido.rfind('_');
  const std::size_t penultimo = ultimo == 0 ? std::string::npos : unido.rfind('_', ultimo - 1);
  std::string ident = unido.substr(0, penultimo == std::string::npos ? 0 : penultimo);
  // Fixed width: a shorter identifier is padded with zero bytes and a longer one is cut to 21. The
  // zero byte added after it ends the field even when all 21 are used.
  ident.resize(21, '\0');

  std::string bloque_z;
  // Unlike the size in the compiled block, this one counts its own header: 4 bytes of size, 21 of
  // identifier, 1 zero byte, 2 of version and 2 of checksum make 30.
  AnadeU32(bloque_z, static_cast<uint32_t>(zip->size() + 30));
  bloque_z += ident;
  bloque_z += '\0';
  AnadeU16(bloque_z, NumeroVersion(version));
  AnadeU16(bloque_z, NumeroChecksum(checksum));
  bloque_z += *zip;
  return EscribeTemporal(carpeta / "path_cfg_compilado", bloque_c) &&
         EscribeTemporal(carpeta / "path_cfp_nuevo.zip", bloque_z);
}

// A temporary block read back whole: 0, or the result code of its failure.
int LeeBloque(const std::string& path, std::string& bytes, int no_abre, const char* texto_no_abre, int vacio,
              const char* texto_vacio, bool& cierre_fallido) {
  // The bytes read are appended, so the caller must pass an empty string. A failed close does not
  // change the result; it is only noted in cierre_fallido for the caller to judge.
  std::FILE* fp = platform::OpenRegularFileForReading(path, "rb");
  if (fp == nullptr) {
    Mensaje(kTitulo, texto_no_abre);
    return no_abre;
  }
  char bloque[65536];
  std::size_t n;
  while ((n = std::fread(bloque, 1, sizeof bloque, fp)) > 0) bytes.append(bloque, n);
  // The error state has to be taken before fclose, after which the stream can no longer be asked.
  const bool error = std::ferror(fp) != 0;
  cierre_fallido = std::fclose(fp) != 0;
  if (error) {
    Mensaje(kTitulo, texto_no_abre);
    return no_abre;
  }
  if (bytes.empty()) {
    Mensaje(kTitulo, texto_vacio);
    return vacio;
  }
  return 0;
}

}  // namespace

// Takes the first field of the first non-blank line and turns each '@' into '#': "P@1,x\n" gives
// "P#1". A section without a line break gives an empty text, which GeneraCompacto refuses.
std::string IdentificadorProcome30(std::string seccion) {
  std::string linea = CogePrimeraLinea(seccion);
  if (linea.empty()) return {};
  std::string campo = CogePrimerCampo(linea);
  for (char& c : campo) {
    if (c == '@') c = '#';
  }
  return campo;
}

std::vector<uint32_t> ValoresCabecera(std::string seccion) {
  std::string linea;
  // Only the third non-blank line is kept; the first two calls just move past theirs. Fewer than
  // three lines ended by LF leave it empty, and the result is then no values.
  for (int i = 0; i < 3; ++i) linea = CogePrimeraLinea(seccion);
  std::vector<uint32_t> valores;
  if (linea.empty()) return valores;
  const long cuenta = std::strtol(CogePrimerCampo(linea).c_str(), nullptr, 10);
  // The count comes from the file, so it is held between 0 and kMaxChecksums before it drives the
  // loop.
  const long k = cuenta < 0 ? 0 : (cuenta > kMaxChecksums ? kMaxChecksums : cuenta);
  for (long i = 0; i < k; ++i) {
    const std::string campo = CogePrimerCampo(linea);
    // Base 0 lets the prefix choose: 0x for hexadecimal, a leading 0 for octal, decimal otherwise.
    // The line "3,0x10,5" gives 16, 5, 5, as the last field repeats until the count is met.
    valores.push_back(static_cast<uint32_t>(std::strtoul(campo.c_str(), nullptr, 0)));
  }
  return valores;
}

std::optional<std::string> ZipConfiguracion(std::string_view contenido) {
  if (contenido.size() > kMaxZip) return std::nullopt;
  // Nothing past the bound is written at all: the short write is minizip's
  // error.
  platform::ZipWriteTarget memoria(kMaxZip);
  zipFile z = memoria.Create("memoria");
  if (z == nullptr) return std::nullopt;
  zip_fileinfo info{};
  // The entry name is the one ExtraeCfp looks for, so the two must change together. Empty contents
  // still make an entry, with no data written to it.
  bool bien = zipOpenNewFileInZip64(z, "temp_1.dat", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
  if (bien && !contenido.empty()) {
    bien = zipWriteInFileInZip(z, contenido.data(), static_cast<unsigned>(contenido.size())) == ZIP_OK;
  }
  if (bien) bien = zipCloseFileInZip(z) == ZIP_OK;
  // Called even after a failure, since it also releases the handle. It writes the archive's
  // central directory, so the bytes can be taken from memoria only after it.
  if (zipClose(z, nullptr) != ZIP_OK) bien = false;
  if (!bien || memoria.error() != 0) return std::nullopt;
  return memoria.TakeBytes();
}

// Joins all the digits and skips everything else, so "1.10" and "11.0" both give 110. The
// remainder taken at each step keeps the value from overflowing: "70000" gives 4464.
uint16_t NumeroVersion(std::string_view texto) {
  unsigned v = 0;
  for (char c : texto) {
    if (c >= '0' && c <= '9') v = (v * 10 + static_cast<unsigned>(c - '0')) % 65536;
  }
  return static_cast<uint16_t>(v);
}

// Reads like atoi, unlike NumeroVersion: leading space, one optional sign, then digits up to the
// first other character. "12a3" gives 12, and a text with no digits gives 0.
uint16_t NumeroChecksum(std::string_view texto) {
  std::size_t i = 0;
  while (i < texto.size() && EsEspacio(texto[i])) ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
  unsigned v = 0;
  for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) v = (v * 10 + (texto[i] - '0')) % 65536;
  // A negative number wraps to its 16-bit two's complement: "-1" gives 65535. The outer remainder
  // brings "-0" back from 65536 to 0.
  return static_cast<uint16_t>(negativo ? (65536 - v) % 65536 : v);
}

// Builds the whole file in memory and writes it last, so codes 1 to 5 come before the compact file
// is touched. 1 stands for a refused input, a failed preparation, an excessive size or a lack of
// memory; 2 and 3 for a compiled block that cannot be read or is empty; 4 and 5 likewise for the
// configuration block; 6 for a failed write; 7 for a failed close.
int GeneraCompacto(const char* path_cfp, const char* path_perfil, const char* identificador, const char* version,
                   const char* checksum) {
  try {
    // Without the extension the compact and compiled paths would be the
    // configuration's own: refused, so it is never overwritten.
    const std::string cfp = path_cfp != nullptr ? path_cfp : "";
    if (cfp.find(".cfp") == std::string::npos && cfp.find(".CFP") == std::string::npos) {
      Mensaje(kTitulo, kNoCreaCompacto);
      return 1;
    }
    // The compact and compiled files lie beside the configuration and follow its letter case:
    // "a.cfp" gives "a.cpt" and "a.cmp", "A.CFP" gives "A.CPT" and "A.CMP".
    const std::string cpt = Sustituye(Sustituye(cfp, ".cfp", ".cpt"), ".CFP", ".CPT");
    const std::string cmp = Sustituye(Sustituye(cfp, ".cfp", ".cmp"), ".CFP", ".CMP");

    CarpetaPrivada carpeta;
    if (!carpeta.Valida() ||
        !PreparaBloquesCompacto(carpeta, cmp, path_cfp, identificador != nullptr ? identificador : "",
                                version != nullptr ? version : "", checksum != nullptr ? checksum : "")) {
      Mensaje(kTitulo, kNoCreaCompacto);
      return 1;
    }

    // A profile that cannot be read would give a file no reader takes.
    std::string procome30;
    std::string cabecera;
    const Seccion s1 = LeeSeccionFichero(path_perfil, "[{PROCOME30]", "[}PROCOME30]", procome30);
    // A profile that could not be read the first time is not tried again; its failure is carried
    // over to the test below.
    const Seccion s2 = s1 == Seccion::kNoAbre || s1 == Seccion::kSinMemoria
                           ? s1
                           : LeeSeccionFichero(path_perfil, "[{CABECERA]", "[}CABECERA]", cabecera);
    if (s1 == Seccion::kNoAbre || s1 == Seccion::kSinMemoria || s2 == Seccion::kNoAbre ||
        s2 == Seccion::kSinMemoria) {
      Mensaje(kTitulo, kNoCreaCompacto);
      return 1;
    }
    const std::string nomperfil = s1 == Seccion::kBien ? IdentificadorProcome30(procome30) : std::string();
    // Nor is a file without the profile's identifier taken by any reader.
    if (nomperfil.empty()) {
      Mensaje(kTitulo, kNoCreaCompacto);
      return 1;
    }
    // The header section is optional, unlike the identifier: without it the file is written with a
    // count of zero checksums.
    const std::vector<uint32_t> checksums = s2 == Seccion::kBien ? ValoresCabecera(cabecera) : std::vector<uint32_t>();

    std::string salida;
    // The name goes out as its length and its bytes, with no terminator. The checksum count, then
    // the values, follow it.
    AnadeU32(salida, static_cast<uint32_t>(nomperfil.size()));
    salida += nomperfil;
    AnadeU32(salida, static_cast<uint32_t>(checksums.size()));
    for (uint32_t v : checksums) AnadeU32(salida, v);

    // Each block is a letter, a 32-bit length and the bytes of the temporary file, which begin
    // with the header PreparaBloquesCompacto gave them.
    salida += 'C';
    std::string bloque;
    bool cierre_fallido = false;
    int res = LeeBloque(carpeta / "path_cfg_compilado", bloque, 2, "No se puede abrir el fichero compilado", 3,
                        "Fichero compilado vacío", cierre_fallido);
    if (res != 0) return res;
    if (cierre_fallido) Mensaje(kTitulo, "No se puede cerrar el fichero compilado");
    AnadeU32(salida, static_cast<uint32_t>(bloque.size()));
    salida += bloque;

    salida += 'Z';
    // LeeBloque appends, so the compiled block must be cleared out first or it would be repeated
    // inside this one.
    bloque.clear();
    cierre_fallido = false;
    res = LeeBloque(carpeta / "path_cfp_nuevo.zip", bloque, 4, "No se puede abrir el fichero perfil configuración", 5,
                    "Fichero comprimido vacío", cierre_fallido);
    if (res != 0) return res;
    AnadeU32(salida, static_cast<uint32_t>(bloque.size()));
    salida += bloque;

    if (salida.size() > kMaxCompacto) {
      Mensaje(kTitulo, kNoCreaCompacto);
      return 1;
    }
    if (!EscribeFichero(cpt, salida)) {
      Mensaje(kTitulo, "No se puede cerrar el fichero compacto de configuración");
      return 6;
    }
    // Still holds the close result of the configuration block. By now the compact file has been
    // written, so 7 is answered with that file in place.
    if (cierre_fallido) {
      Mensaje(kTitulo, "No se puede cerrar el fichero de configuración comprimido");
      return 7;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    Mensaje("", kSinMemoria);
    return 1;
  }
}

int ExtraeCfp(const char* path_zip, const char* path_salida) {
  unzFile z = path_zip != nullptr ? platform::OpenZipForReading(path_zip) : nullptr;
  if (z == nullptr) {
    Mensaje(kTitulo, "Formato ZIP de la configuración incorrecto");
    return 1;
  }
  int res = 0;
  // 2: the name compared without regard to letter case.
  if (unzLocateFile(z, "temp_1.dat", 2) != UNZ_OK) {
    Mensaje(kTitulo, "Fichero ZIP no contiene temp_1.dat");
    res = 1;
  } else {
    bool bien = path_salida != nullptr && unzOpenCurrentFile(z) == UNZ_OK;
    std::string contenido;
    if (bien) {
      // The size the archive claims is not trusted: what is read counts.
      char bloque[65536];
      int n;
      try {
        while ((n = unzReadCurrentFile(z, bloque, sizeof bloque)) > 0) {
          // Checked before the append, so the text held does not grow past kMaxExtraido however
          // far the entry expands.
          if (contenido.size() + static_cast<std::size_t>(n) > kMaxExtraido) {
            bien = false;
            break;
          }
          contenido.append(bloque, static_cast<std::size_t>(n));
        }
      } catch (const std::bad_alloc&) {
        bien = false;
        n = 0;
      }
      // A negative count is a minizip read error, and it ends the loop just as the 0 at the end of
      // the data does.
      if (n < 0) bien = false;
      // Once the entry has been read to its end, this call also compares its CRC, so damaged data
      // shows up here, before the output is written.
      if (unzCloseCurrentFile(z) != UNZ_OK) bien = false;
    }
    // The output is written only after the whole entry has been read without error, so a bad
    // archive leaves an existing file as it was.
    if (bien) bien = EscribeFichero(path_salida, contenido);
    if (!bien) {
      Mensaje(kTitulo, "Error al descomprimir configuración");
      res = 1;
    }
  }
  unzClose(z);
  return res;
}

}  // namespace fichero
