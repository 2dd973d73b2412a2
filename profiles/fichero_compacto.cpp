/*
 * Unpacks a compact configuration file and works out the identification of the configuration
 * inside it. The bytes go through LectorCompacto into LeePartes, which checks the blocks in file
 * order and fills a FICHERO_COMPACTO. ObtenerDatosConfiguracionHAZdeCPT then writes the
 * configuration block to the work folder as an archive, has ExtraeConfiguracion unpack it, and
 * reads the identification from the unpacked file. The work folder names are fixed, so each
 * extraction replaces the files of the one before. The failure reason travels in an optional
 * string that is filled before the checks and cleared on success.
 */
#include "profiles/fichero_compacto.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/CPath.h"
#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/orden_bytes.h"
#include "core/solo_lectura.h"
#include "core/traductor.h"
#include "profiles/archivo_zip.h"
#include "profiles/identificacion_perfil.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

// The configuration taken out of a compact file, and its archive, in the
// work folder.
const platform::WorkFileName kTrabajoZipConfiguracion(kZipConfiguracion);
const platform::WorkFileName kTrabajoCfpExtraido(kCfpExtraido);

// The bytes of an open compact file, read in order; nothing is read beyond
// the length taken when the file was opened.
class LectorCompacto {
 public:
  // The stream is borrowed: the caller closes it, and must hand it over at offset 0, because
  // posicion_ starts at zero and is counted here, not asked of the stream.
  LectorCompacto(std::FILE* fp, int64_t longitud) : fp_(fp), longitud_(longitud) {}

  int64_t Posicion() const { return posicion_; }
  int64_t Quedan() const { return longitud_ - posicion_; }

  bool Lee(void* destino, std::size_t n) {
    // posicion_ never passes longitud_, so the remainder is not negative and the cast keeps its
    // value. With a length of 10 and position 8, asking for 4 bytes fails (2 < 4) and the position
    // stays at 8.
    if (static_cast<uint64_t>(Quedan()) < n) return false;
    // A zero-length read succeeds without touching the stream, so an empty block may pass the null
    // data pointer of an empty vector.
    if (n > 0 && std::fread(destino, 1, n, fp_) != n) return false;
    posicion_ += static_cast<int64_t>(n);
    return true;
  }
  // valor keeps its earlier content when four bytes cannot be read, so a caller looks at it only
  // after a true result, or traces the value it had before.
  bool LeeEntero(int32_t& valor) {
    uint8_t b[4];
    if (!Lee(b, sizeof b)) return false;
    valor = LeeEntero32(b);
    return true;
  }
  bool LeeCaracter(char& c) { return Lee(&c, 1); }
  // A size read from the file that must fit in what remains.
  bool CabeEn(int32_t tam) const { return tam >= 0 && tam <= Quedan(); }

 private:
  std::FILE* fp_;
  int64_t longitud_;
  int64_t posicion_ = 0;
};

// Callers take errno straight after a false result to explain the failure, so nothing that may
// change it belongs between the replacement and the return.
bool EscribeFichero(const std::string& path, const uint8_t* datos, std::size_t n) {
  return platform::ReplaceWholeFile(path, std::string_view(reinterpret_cast<const char*>(datos), n));
}

// Used to keep the message box for an unopened file from appearing while a command line with a
// command is being run.
bool ComandoEnCurso() {
  const CLineaComandos* linea = LineaComandosPrograma();
  return linea != nullptr && linea->GetComando() != nullptr;
}

// Narrows 64-bit lengths and positions for the %d of the traces: 3000000000 is shown as
// 2147483647. The values passed are not negative, so only the upper end is limited.
int Entero(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

// A null motivo means that the caller does not want the reason.
void PonMotivo(std::string* motivo, const std::string& texto) {
  if (motivo != nullptr) *motivo = texto;
}

// The sum of a compiled block's bytes after its head, as its head keeps it.
uint16_t SumaCompilado(const std::vector<uint8_t>& bloque) {
  // The sum wraps at 65536: 300 bytes of 0xFF add up to 76500 and give 10964. The head is left out
  // because it holds the sum itself.
  uint16_t suma = 0;
  for (std::size_t i = kCabeceraCompilado; i < bloque.size(); ++i) suma = static_cast<uint16_t>(suma + bloque[i]);
  return suma;
}

// The parts of the file, in order, into the record. Each block must agree
// with its own head (the compiled file's length and sum, the configuration
// block's length) before anything of it is written out: a damaged file is
// never taken for a configuration.
bool LeePartes(LectorCompacto& lector, FICHERO_COMPACTO& fc, const std::string& path_cpt,
               const char* path_compilado, std::string* motivo) {
  // Starting from an empty record drops what an earlier file left in it. After a failure the
  // record holds the parts read so far, so it is meaningful only when the result is true.
  fc = FICHERO_COMPACTO{};
  // This general reason is set first, so the plain returns below need not set one; only failures
  // with a more exact cause replace it.
  PonMotivo(motivo, Traduce("sus bloques no son como dice su cabecera"));
  // The size is read, then ranged, then compared with the bytes left, all before it is used to
  // reserve room for the name.
  if (!lector.LeeEntero(fc.size_nomperfil) || fc.size_nomperfil < 1 ||
      fc.size_nomperfil > kMaxNombrePerfilCompacto || !lector.CabeEn(fc.size_nomperfil)) {
    TrazaPrintf("fich_compacto->size_nomperfil=%d", fc.size_nomperfil);
    TrazaPrintf("size_nomperfil=%d??", fc.size_nomperfil);
    return false;
  }
  TrazaPrintf("fich_compacto->size_nomperfil=%d", fc.size_nomperfil);
  fc.nomperfil.assign(static_cast<std::size_t>(fc.size_nomperfil), '\0');
  if (!lector.Lee(fc.nomperfil.data(), fc.nomperfil.size())) return false;
  // The name ends at its first null byte: a stored size of 4 with "AB" and two nulls gives a name
  // of 2 characters, while size_nomperfil stays 4.
  fc.nomperfil.resize(fc.nomperfil.find('\0') == std::string::npos ? fc.nomperfil.size() : fc.nomperfil.find('\0'));
  TrazaPrintf("fich_compacto->nomperfil=%s", fc.nomperfil.c_str());

  // Dividing the remainder avoids the 32-bit overflow that numchks * 4 could have. With 10 bytes
  // left, at most 2 checksums are accepted, which also bounds the resize below.
  if (!lector.LeeEntero(fc.numchks) || fc.numchks < 0 || fc.numchks > lector.Quedan() / 4) {
    TrazaPrintf("numchks=%d??", fc.numchks);
    return false;
  }
  TrazaPrintf("fich_compacto->numchks=%d", fc.numchks);
  fc.lista_checksums.resize(static_cast<std::size_t>(fc.numchks));
  for (int32_t i = 0; i < fc.numchks; ++i) {
    int32_t chk = 0;
    if (!lector.LeeEntero(chk)) return false;
    // Read as signed and kept as the same 32 bits unsigned: -1 becomes 0xffffffff. The list is
    // only recorded here, not compared with anything.
    fc.lista_checksums[i] = static_cast<uint32_t>(chk);
    TrazaPrintf("fich_compacto->lista_checksums[%d]=%d, 0x%08x", i, chk, static_cast<unsigned>(chk));
  }

  PARTE_COMPACTO& compilado = fc.fich_compilado;
  if (!lector.LeeCaracter(compilado.tipofichero) || !lector.LeeEntero(compilado.tamaniofich)) return false;
  TrazaPrintf("fich_compacto->fich_compilado.tipofichero=%c", compilado.tipofichero);
  TrazaPrintf("fich_compacto->fich_compilado.tamaniofich=%d, 0x%08x", compilado.tamaniofich,
              static_cast<unsigned>(compilado.tamaniofich));
  // The writer marks the compiled block 'C': another kind is not that block.
  if (compilado.tipofichero != 'C') {
    TrazaPrintf("fich_compacto->fich_compilado.tipofichero=%c!!??", compilado.tipofichero);
    return false;
  }
  // The reads of the head below (length at offset 0, sum at offset 4) and the subtraction of the
  // head's size rely on this minimum.
  if (compilado.tamaniofich < kCabeceraCompilado || !lector.CabeEn(compilado.tamaniofich)) {
    TrazaPrintf("tamaniofich=%d??", compilado.tamaniofich);
    return false;
  }
  compilado.datos.resize(static_cast<std::size_t>(compilado.tamaniofich));
  if (!lector.Lee(compilado.datos.data(), compilado.datos.size())) return false;
  const uint32_t longitud_compilado = Lee32(compilado.datos.data());
  // This length counts only the bytes after the head, unlike that of the configuration block,
  // which includes its own. A block of the head plus 100 bytes must say 100.
  if (longitud_compilado != static_cast<uint32_t>(compilado.tamaniofich - kCabeceraCompilado)) {
    TrazaPrintf("longitud del compilado=%u, bloque de %d??", longitud_compilado, compilado.tamaniofich);
    return false;
  }
  const uint16_t suma = SumaCompilado(compilado.datos);
  if (suma != Lee16(compilado.datos.data() + 4)) {
    TrazaPrintf("suma del compilado=0x%04x, cabecera 0x%04x??", suma, Lee16(compilado.datos.data() + 4));
    PonMotivo(motivo, Traduce("la suma de su configuración compilada no coincide"));
    return false;
  }
  // Written without its head. The configuration block has not been read yet, so this file can
  // already exist when a later check makes the function return false.
  if (path_compilado != nullptr &&
      !EscribeFichero(path_compilado, compilado.datos.data() + kCabeceraCompilado,
                      compilado.datos.size() - kCabeceraCompilado)) {
    // Kept before the message call, which may change errno.
    const int error = errno;
    MensajeUltimoError(__FILE__, __LINE__, true);
    PonMotivo(motivo, Formato(TraduceFormato("no se puede escribir %s: %s"), path_compilado,
                              MotivoFalloEscritura(error).c_str()));
    return false;
  }

  PARTE_COMPACTO& configuracion = fc.fich_configuracion;
  if (!lector.LeeCaracter(configuracion.tipofichero)) return false;
  // Both kinds are accepted and later unpacked in the same way; only a 'Z' block has its leading
  // length checked below.
  if (configuracion.tipofichero != 'Z' && configuracion.tipofichero != 'I') {
    TrazaPrintf("fich_compacto->fich_configuracion.tipofichero=%c!!??", configuracion.tipofichero);
    TrazaPrintf("path_CPT=%s!!??", path_cpt.c_str());
    return false;
  }
  TrazaPrintf("fich_compacto->fich_configuracion.tipofichero=%c", configuracion.tipofichero);
  if (!lector.LeeEntero(configuracion.tamaniofich)) return false;
  TrazaPrintf("fich_compacto->fich_configuracion.tamaniofich=%d,  0x%08x", configuracion.tamaniofich,
              static_cast<unsigned>(configuracion.tamaniofich));
  TrazaPrintf("El fichero de configuración viaja siempre comprimido");
  TrazaPrintf("dentro del fichero compacto");
  if (!lector.CabeEn(configuracion.tamaniofich)) {
    TrazaPrintf("tamaniofich=%d??", configuracion.tamaniofich);
    return false;
  }
  configuracion.datos.resize(static_cast<std::size_t>(configuracion.tamaniofich));
  if (!lector.Lee(configuracion.datos.data(), configuracion.datos.size())) return false;
  // A configuration block starts with its own length, head included.
  if (configuracion.tipofichero == 'Z' &&
      (configuracion.tamaniofich < kCabeceraConfiguracion ||
       Lee32(configuracion.datos.data()) != static_cast<uint32_t>(configuracion.tamaniofich))) {
    // A 'Z' block shorter than its head also arrives here, so the trace tests the size again
    // before reading four bytes.
    TrazaPrintf("longitud en la cabecera del bloque de configuración=%u, bloque de %d??",
                configuracion.datos.size() >= 4 ? Lee32(configuracion.datos.data()) : 0u, configuracion.tamaniofich);
    return false;
  }

  // The blocks must fill the file exactly: even one byte after the configuration block rejects it.
  if (lector.Quedan() != 0) {
    TrazaPrintf("offset_loc!=LongitudCom, (%d, %d)", Entero(lector.Posicion()),
                Entero(lector.Posicion() + lector.Quedan()));
    return false;
  }
  return true;
}

// Takes "temp_1.dat" out of the archive into the work folder's "temp_1.cfp".
// demasiado tells apart an entry beyond the size any configuration has.
bool ExtraeConfiguracion(const std::string& archivo, const std::string& destino, bool& demasiado,
                         std::string* motivo) {
  demasiado = false;
  PonMotivo(motivo, Traduce("el archivo de su configuración está dañado"));
  TrazaPrintf("Abrimos %s para extraer el CFG comprimido", archivo.c_str());
  ArchivoZip zip(archivo);
  if (!zip.Abierto()) {
    TrazaPrintf("Formato ZIP de CFG comprimido incorrecto");
    return false;
  }
  if (zip.LocalizaConfiguracion() != UNZ_OK) {
    TrazaPrintf(TraduceFormato("Fichero ZIP %s no contiene temp_1.dat"), archivo.c_str());
    return false;
  }
  TrazaPrintf("%s contiene temp_1.dat donde está el CFG comprimido", archivo.c_str());
  std::error_code error;
  // With an error code argument this does not throw; a path that cannot be examined counts as
  // absent and the extraction is tried anyway.
  if (std::filesystem::exists(destino, error)) {
    TrazaPrintf("%s yá existe, lo borraremos", destino.c_str());
    eliminaRO(destino.c_str());
    if (std::remove(destino.c_str()) != 0) {
      TrazaPrintf(TraduceFormato("%s no se borra"), destino.c_str());
      MensajeUltimoError(__FILE__, __LINE__, true);
    }
    TrazaPrintf("%s se ha borrado", destino.c_str());
  }
  TrazaPrintf("l");
  char actual[4096] = {};
  // The folder is only wanted for the trace; after a failure the buffer's content is not defined,
  // so it is emptied.
  if (::getcwd(actual, sizeof actual) == nullptr) actual[0] = '\0';
  TrazaPrintf("Current Work Directory:%s, pero...", actual);
  TrazaPrintf("...intentamos descomprimir temp_1.dat en %s", destino.c_str());
  const int extraccion = zip.Extrae(destino);
  if (extraccion != UNZ_OK) {
    // A file the work folder cannot take is no fault of the archive.
    if (extraccion == UNZ_ERRNO && errno != 0) {
      PonMotivo(motivo, Formato(TraduceFormato("no se puede escribir %s: %s"), destino.c_str(),
                                MotivoFalloEscritura(errno).c_str()));
    }
    // The caller shows a message box for this case alone; other extraction failures reach it
    // through motivo and the trace.
    demasiado = extraccion == kZipDemasiado;
    if (demasiado) {
      TrazaPrintf("temp_1.dat pasa de %llu bytes", static_cast<unsigned long long>(kMaxConfiguracionExtraida));
    }
    TrazaPrintf("%s", Traduce("Error al descomprimir configuración"));
    return false;
  }
  TrazaPrintf("temp_1.dat descomprimido en %s", destino.c_str());
  TrazaPrintf("m");
  return true;
}

}  // namespace

// True only when the file was read, unpacked and identified. path_extraido is set only then, while
// fichero may be filled even when a later step fails. A null path_compilado, path_extraido or
// motivo leaves that output out.
bool ObtenerDatosConfiguracionHAZdeCPT(const std::string& path_cpt, FICHERO_COMPACTO& fichero,
                                       std::string& identificador, std::string& version, std::string& checksum,
                                       const char* path_compilado, std::string* path_extraido, std::string* motivo) {
  TrazaPrintf("ObtenerDatosConfiguracionHAZdeCPT(), path_CPT=%s", path_cpt.c_str());
  std::FILE* fp = platform::OpenRegularFileForReading(path_cpt.c_str(), "rb");
  if (fp == nullptr) {
    // Saved at once, since the message box and the translation may change errno before the reason
    // is built.
    const int error = errno;
    if (!ComandoEnCurso()) MensajeBox("%s %s", Traduce("No se puede abrir el fichero"), path_cpt.c_str());
    // Each translation is copied before the next one reuses its room.
    PonMotivo(motivo, std::string(Traduce("No se puede abrir el fichero")) + ": " + MotivoFalloEscritura(error));
    return false;
  }
  // The length is found by seeking to the end, and -1 stands for a failure of either call. The
  // return to the start is required because the reader counts from zero.
  int64_t longitud = -1;
  if (::fseeko(fp, 0, SEEK_END) == 0) longitud = ::ftello(fp);
  if (longitud < 0 || ::fseeko(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    PonMotivo(motivo, Traduce("sus bloques no son como dice su cabecera"));
    return false;
  }
  TrazaPrintf("LongitudCom=%d", Entero(longitud));
  // Handled apart so that the user is told the file is empty; LeePartes would refuse it too, but
  // with the general reason about its blocks.
  if (longitud == 0) {
    MensajeBox(TraduceFormato("Fichero %s vacío"), path_cpt.c_str());
    std::fclose(fp);
    PonMotivo(motivo, Traduce("está vacío"));
    return false;
  }
  LectorCompacto lector(fp, longitud);
  if (!LeePartes(lector, fichero, path_cpt, path_compilado, motivo)) {
    std::fclose(fp);
    return false;
  }
  // Everything needed is in fichero by now, so the compact file is closed before the unpacking
  // starts.
  if (std::fclose(fp) != 0) {
    MensajeBox("%s", Traduce("No se puede cerrar el fichero compacto de configuración"));
    PonMotivo(motivo, Traduce("No se puede cerrar el fichero compacto de configuración"));
    return false;
  }

  const std::string carpeta = DirectorioTrabajo();
  const std::string zip = carpeta + kZipConfiguracion;
  TrazaPrintf("Escribimos el CFG comprimido en %s", zip.c_str());
  const auto& datos = fichero.fich_configuracion.datos;
  // The archive goes through a file because ArchivoZip is given a path, not bytes in memory.
  if (!EscribeFichero(zip, datos.data(), datos.size())) {
    const int error = errno;
    ASERCION_TEXTO(false, "f_cfp_zipado != NULL");
    PonMotivo(motivo,
              Formato(TraduceFormato("no se puede escribir %s: %s"), zip.c_str(), MotivoFalloEscritura(error).c_str()));
    return false;
  }
  TrazaPrintf("Escrito CFG comprimido OK en %s", zip.c_str());
  const std::string destino = carpeta + kCfpExtraido;
  bool demasiado = false;
  const bool extraido = ExtraeConfiguracion(zip, destino, demasiado, motivo);
  TrazaPrintf("l");
  if (!extraido) {
    // No configuration is that large: the file is not one.
    if (demasiado) MensajeBox("%s", Traduce("Formato no válido al descomprimir"));
    return false;
  }

  // Unpacking well is not enough: the result must also be readable as a configuration. When it is
  // not, the extracted file stays in the work folder.
  if (!ObtenIdentConfiguracion(destino, identificador, &version, &checksum, nullptr)) {
    MensajeBox("%s", Traduce("Formato no válido al descomprimir"));
    PonMotivo(motivo, Traduce("Formato no válido al descomprimir"));
    return false;
  }
  if (path_extraido != nullptr) *path_extraido = destino;
  // LeePartes and ExtraeConfiguracion put in a reason before they know the outcome, so without
  // this a success would return with a failure text.
  if (motivo != nullptr) motivo->clear();
  TrazaPrintf("ObtenIdentConfiguracion proporciona ident_configuracion=%s, version=%s, chechsum=%s",
              identificador.c_str(), version.c_str(), checksum.c_str());
  return true;
}

// Discards the record and the path of the extracted file; the caller gets the three identification
// texts and, if it gave a path, the compiled block.
bool ObtenIdentCPT(const std::string& path_cpt, std::string& identificador, std::string& version,
                   std::string& checksum, const char* path_compilado) {
  FICHERO_COMPACTO fichero{};
  const bool bien =
      ObtenerDatosConfiguracionHAZdeCPT(path_cpt, fichero, identificador, version, checksum, path_compilado, nullptr);
  TrazaPrintfHora("-ObtenIdentCPT");
  return bien;
}

// Both outputs are expected empty and are assigned only on success. For a compact file path_cfg
// becomes the extracted file in the work folder, which the next extraction replaces; for any other
// file it is path itself.
bool ObtenIdentFicheroConfiguracion(const std::string& path, std::string& path_cfg, std::string& ident_config) {
  ASERCION_TEXTO(ident_config.empty(), "ident_config_argc_8==NULL");
  ASERCION_TEXTO(path_cfg.empty(), "path_cfg_argc_8==NULL");
  std::string identificador;
  std::string version;
  std::string checksum;
  const std::string extension = CPath(path).Extension();
  // Only these two spellings select the compact branch; a name ending in "Cpt" is read as a plain
  // configuration.
  if (extension == "CPT" || extension == "cpt") {
    TrazaPrintf("es CPT");
    FICHERO_COMPACTO fichero{};
    std::string extraido;
    if (!ObtenerDatosConfiguracionHAZdeCPT(path, fichero, identificador, version, checksum, nullptr, &extraido)) {
      TrazaPrintf("ObtenerDatosConfiguracionHAZdeCPT() devuelve false");
      return false;
    }
    // The three texts are joined with underscores: "A", "2" and "1F" give "A_2_1F". The plain
    // branch below must build the same form.
    ident_config = identificador + "_" + version + "_" + checksum;
    path_cfg = extraido;
    return true;
  }
  // Opened only to tell the user when it cannot be; the identification takes the path, not this
  // stream.
  std::FILE* fp = platform::OpenRegularFileForReading(path.c_str(), "rb");
  if (fp == nullptr) {
    MensajeBox("%s %s", Traduce("No se puede abrir el fichero"), path.c_str());
    return false;
  }
  std::fclose(fp);
  if (!ObtenIdentConfiguracion(path, identificador, &version, &checksum, nullptr)) return false;
  ident_config = identificador + "_" + version + "_" + checksum;
  TrazaPrintf("ident=%s", ident_config.c_str());
  path_cfg = path;
  return true;
}

// Returns 0 on success and 1 on failure, the opposite sense of the bool functions above, and shows
// a message box for each failure.
int DescomprimeConfiguracion(const std::string& archivo, const std::string& destino) {
  // Removed before the archive is opened, so that a failure to open it or to find the entry does
  // not leave an older configuration to be taken for the new one. The result is ignored because
  // the file may well not exist.
  std::remove(destino.c_str());
  ArchivoZip zip(archivo);
  if (!zip.Abierto()) {
    MensajeBox("%s", Traduce("Formato ZIP de la configuración incorrecto"));
    return 1;
  }
  if (zip.LocalizaConfiguracion() != UNZ_OK) {
    MensajeBox("%s", Traduce("Fichero ZIP no contiene temp_1.dat"));
    return 1;
  }
  if (zip.Extrae(destino) != UNZ_OK) {
    MensajeBox("%s", Traduce("Error al descomprimir configuración"));
    return 1;
  }
  return 0;
}
