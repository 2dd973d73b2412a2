/*
 * Builds and sends what a device takes besides its settings. The configuration send runs as a
 * chain: identity read from the chosen file, compiled configuration copied behind a 6-byte head,
 * source zipped in memory, archive written behind a 30-byte head, and both paths given to the
 * protocol layer. The order matters, because reading a compact file produces the compiled file
 * that the next step copies. Configuration, curve, language and oscillography pass through one
 * common routine that checks the link, runs the send and turns a protocol error into a box;
 * pending signal values go straight to their own protocol call.
 */
#include "sessions/envios_equipo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "comms/CtlClave.h"
#include "comms/libCP30.h"
#include "comms/sesiones.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "platform/read_regular.h"
#include "platform/ui_host.h"
#include "platform/zip_writing.h"
#include "profiles/archivo_zip.h"
#include "profiles/fichero_compacto.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"
#include "protocol/ficheros_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/eleccion_cfg.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/simulador.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

// The configuration sent, compiled and archived, in the work folder.
const platform::WorkFileName kTrabajoCompilado(kFicheroCompilado);
const platform::WorkFileName kTrabajoComprimido(kFicheroComprimido);

// Room for the reason a device cannot be reached: the longest of them,
// translated and with a line's address and its system's reason, whole.
constexpr std::size_t kTamMensaje = 1024;
// Bytes 4 to 24 of the head. Byte 25 is left zero, so even an identifier that fills all 21 bytes
// is followed by a zero.
constexpr std::size_t kTamIdentificador = 21;
// 4 bytes of length, 21 of identifier, 1 zero, 2 of version and 2 of number.
constexpr std::size_t kTamCabeceraComprimido = 30;
constexpr std::size_t kMaxVersion = 64;
constexpr int kTooAccesoDenegado1 = 203;
constexpr int kTooAccesoDenegado2 = 207;
// Files are read in pieces of this size, so memory use does not grow with the file.
constexpr std::size_t kBloque = 64 * 1024;

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void Pon16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first as well: 0x00012345 is stored as 45 23 01 00.
void Pon32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- the archive in memory ----------------------------------------------------

std::string TextoErrorZip(int codigo, bool lleno) {
  // The cap goes before the code: minizip sees nothing but a failed write, which alone would read
  // as a plain write error.
  if (lleno) return "la memoria del archivo no alcanza";
  switch (codigo) {
    case ZIP_ERRNO:
      return "error de escritura";
    case ZIP_PARAMERROR:
      return "parámetro no válido";
    case ZIP_BADZIPFILE:
      return "archivo no válido";
    case ZIP_INTERNALERROR:
      return "error interno";
    default:
      return "error " + std::to_string(codigo);
  }
}

// Closes the stream on every early return but drops the result of fclose. A writer that must know
// its last bytes got out releases the pointer and closes by hand.
struct CierraFichero {
  void operator()(FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<FILE, CierraFichero>;

// ---- the common send ----------------------------------------------------------

struct EnvioComun {
  // The sends fill this structure by position, so a new field belongs at the end with a default;
  // put in the middle, it would shift their flags.
  const char* estado;        // status text, translated, or none
  const char* traza;         // trace text before the send, or none
  const char* traza_exito;   // trace text after success, or none
  bool acceso_denegado;      // refusals 203 and 207 read "Acceso denegado"
  bool con_rango = false;    // the status text carries the range 0-1000
  bool configuracion = false;  // a configuration: its box says when the device may hold it
};

// The callable runs at most once and before this returns, so lambdas may capture the caller's
// locals by reference. It must leave its failure where TextoErrorProtocolo finds it, since a plain
// false carries no reason.
template <class F>
bool EnviaComun(LOGICAL_DEVICE* p_LD, const EnvioComun& e, F&& envia) {
  char mensaje[kTamMensaje] = {};
  // Checked before the status text is set, so this exit has nothing to clear; mensaje holds the
  // reason to show.
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeFallo("%s", mensaje);
    return false;
  }
  const platform::ScopedCursor cursor(platform::kCursorEnvioAjustes);
  // The pair -1, -1 stands for a status text without a range.
  if (e.estado != nullptr) TextoEstado(e.con_rango ? 0 : -1, e.con_rango ? 1000 : -1, e.estado);
  if (e.traza != nullptr) TrazaComms(e.traza);
  if (envia()) {
    if (e.traza_exito != nullptr) TrazaComms(e.traza_exito);
    BorraTextoEstado();
    CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
    return true;
  }
  std::string texto;
  std::string detalle;
  int32_t codigo = 0;
  // The code is taken along with the text because the refusal test below works on the number. The
  // detail is not shown in the box.
  TextoErrorProtocolo(p_LD, texto, detalle, &codigo);
  // Depends on the send: code 203 after a curve reads "Acceso denegado", while after an
  // oscillography record, whose flag is false, the protocol's own text stays.
  if (e.acceso_denegado && (codigo == kTooAccesoDenegado1 || codigo == kTooAccesoDenegado2)) {
    texto = TraduceCadena("Acceso denegado", TRD_ENTORNO, nullptr);
  }
  // The link lost once the compiled file had gone out whole: the device may
  // have taken the configuration, as the batch's line says too; said even
  // where the failure itself was told already.
  if (e.configuracion && FalloEnvioConfiguracion().puede_tenerla) {
    const std::string tenerla = Traduce("El equipo puede tener la configuración nueva");
    // With nothing else to show, the warning replaces the text; otherwise it follows on a second
    // line. Replacing the TEXTO_NO_SACAR marker is also what lets the box below appear.
    texto = texto == TEXTO_NO_SACAR || texto.empty() ? tenerla : texto + "\n" + tenerla;
  }
  BorraTextoEstado();
  // The marker suppresses the box but not the false result. The text goes through "%s" because it
  // may itself contain percent signs.
  if (texto != TEXTO_NO_SACAR) MensajeFallo("%s", texto.c_str());
  return false;
}

// The extension is given in lower case and without its dot, as just the path's side is lowered:
// "a.CPT" matches "cpt", "acpt" does not.
bool TerminaEn(const std::string& path, const char* ext) {
  const std::size_t n = std::strlen(ext);
  if (path.size() < n + 1 || path[path.size() - n - 1] != '.') return false;
  for (std::size_t i = 0; i < n; ++i) {
    // The cast is needed because tolower is undefined for negative values, which accented letters
    // can give where char is signed.
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
  }
  return true;
}

std::string CarpetaActual() {
  std::error_code ec;
  // The error_code form does not throw when the folder cannot be determined; the failure message
  // then carries an empty text.
  return std::filesystem::current_path(ec).string();
}

}  // namespace

// ---- the pieces -----------------------------------------------------------------

uint16_t NumeroVersionConfiguracion(const std::string& version) {
  const std::string v = version.substr(0, kMaxVersion);
  ASERCION_TEXTO(v.find('.') != std::string::npos, "pdest != NULL");
  uint16_t n = 0;
  for (const char c : v) {
    if (c == '.') continue;
    if (c < '0' || c > '9') {
      ASERCION_TEXTO(false, "FALSE");
      continue;
    }
    // "2.10" goes 2, 21, 210. The cast back to 16 bits wraps at each step: "65.537" reaches 6553
    // and then 65537, which is kept as 1.
    n = static_cast<uint16_t>(n * 10 + (c - '0'));
  }
  return n;
}

uint16_t NumeroConfiguracion(const std::string& numero) {
  uint16_t n = 0;
  for (const char c : numero) {
    // Unlike the version, the first character that is no digit ends the number without a report:
    // "12a3" gives 12.
    if (c < '0' || c > '9') break;
    n = static_cast<uint16_t>(n * 10 + (c - '0'));
  }
  return n;
}

std::vector<uint8_t> CabeceraComprimido(const std::string& identificador, const std::string& version,
                                        const std::string& numero, uint32_t longitud_zip) {
  // The zero fill supplies the identifier's padding and the zero at byte 25, which
  // LeeCompactoParaEquipo relies on when it compares heads.
  std::vector<uint8_t> c(kTamCabeceraComprimido, 0);
  // The length counts the head too: an archive of 1000 bytes gives 1030, stored as 06 04 00 00.
  Pon32(c.data(), longitud_zip + static_cast<uint32_t>(kTamCabeceraComprimido));
  // The limit keeps a long identifier from running into byte 25 and the version behind it.
  std::memcpy(c.data() + 4, identificador.data(), std::min(identificador.size(), kTamIdentificador));
  Pon16(c.data() + 26, NumeroVersionConfiguracion(version));
  Pon16(c.data() + 28, NumeroConfiguracion(numero));
  return c;
}

bool EscribeFicheroCompilado(const std::string& origen, const std::string& destino) {
  // The source is opened first, so a missing one fails before anything is done about the
  // destination.
  Fichero fp_2(platform::OpenRegularFileForReading(origen.c_str(), "rb"));
  if (!fp_2) {
    ASERCION_TEXTO(false, "fp_2 != NULL");
    return false;
  }
  // Written into a new copy that takes the file's place once whole.
  platform::ReplacingWrite copia;
  // Declared after copia, so on an early return the stream is closed before the copy object is
  // destroyed.
  Fichero fp(copia.Open(destino) >= 0 ? FlujoCopia(copia) : nullptr);
  if (!fp) {
    ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  std::error_code ec;
  const auto tam = std::filesystem::file_size(origen, ec);
  // The size goes into a 32-bit field below, so an unreadable or excessive one must be refused
  // before the head is written.
  if (ec || tam > kMaxConfiguracionExtraida) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // Bytes 4 and 5 hold zeros until the sum is known. For a source of 01 02 FF the finished head is
  // 03 00 00 00 02 01, the sum being 258.
  uint8_t cabecera[6] = {};
  Pon32(cabecera, static_cast<uint32_t>(tam));
  if (std::fwrite(cabecera, 1, sizeof cabecera, fp.get()) != sizeof cabecera) return false;
  // The sum goes in once the bytes are through; the length read must be the
  // length written.
  uint16_t suma = 0;
  uint64_t total = 0;
  std::vector<uint8_t> bloque(kBloque);
  // The condition allows one more read once the expected size is reached: at the end of the file
  // it gives nothing, while a file that has grown pushes total past tam and stops the loop.
  while (total <= tam) {
    const std::size_t n = std::fread(bloque.data(), 1, bloque.size(), fp_2.get());
    if (n == 0) break;
    total += n;
    for (std::size_t i = 0; i < n; ++i) suma = static_cast<uint16_t>(suma + bloque[i]);
    if (std::fwrite(bloque.data(), 1, n, fp.get()) != n) return false;
  }
  // A source that shrank or grew since its size was taken would contradict the length already in
  // the head, so the copy is given up.
  if (std::ferror(fp_2.get()) || total != tam) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  uint8_t s[2];
  Pon16(s, suma);
  // Goes back over the two zero bytes that follow the 4-byte length.
  if (std::fseek(fp.get(), 4, SEEK_SET) != 0 || std::fwrite(s, 1, 2, fp.get()) != 2) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // Buffered bytes may fail to reach the disk as late as the close, so its result is checked, and
  // the new copy takes the file's place after a good close and not before.
  return std::fclose(fp.release()) == 0 && copia.Commit();
}

bool ComprimeConfiguracion(const std::string& origen, ZIP_MEMORIA& zip, std::size_t maximo) {
  // Clears what an earlier use of the same object left, so its flags and data belong to this call.
  zip = ZIP_MEMORIA{};
  // Nothing past the cap is written at all: a short write is minizip's error.
  platform::ZipWriteTarget memoria(maximo);
  zipFile z = memoria.Create("memoria");
  if (z == nullptr) {
    zip.error = TextoErrorZip(ZIP_ERRNO, memoria.full());
    zip.lleno = memoria.full();
    return false;
  }
  zip.creado = true;
  // Exit for failures while the archive is open: closing it frees minizip's handle, and the data
  // is emptied so no partial archive is taken for a good one. It returns false so that a caller
  // can return its result directly.
  auto falla = [&](int codigo) {
    zipClose(z, nullptr);
    zip.lleno = memoria.full();
    zip.error = TextoErrorZip(codigo, memoria.full());
    zip.datos.clear();
    return false;
  };
  Fichero f(platform::OpenRegularFileForReading(origen.c_str(), "rb"));
  if (!f) {
    zipClose(z, nullptr);
    zip.error = "no se puede abrir el fichero";
    zip.datos.clear();
    return false;
  }
  // Left at zero: no date is taken from the source file.
  zip_fileinfo info{};
  int r = zipOpenNewFileInZip64(z, kEntradaConfiguracion, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0);
  if (r != ZIP_OK) return falla(r);
  std::vector<uint8_t> bloque(kBloque);
  uint64_t total = 0;
  while (true) {
    const std::size_t n = std::fread(bloque.data(), 1, bloque.size(), f.get());
    if (n == 0) break;
    total += n;
    // A source that never ends is no configuration.
    if (total > kMaxConfiguracionExtraida) return falla(ZIP_PARAMERROR);
    r = zipWriteInFileInZip(z, bloque.data(), static_cast<unsigned>(n));
    if (r != ZIP_OK) return falla(r);
  }
  // fread gives 0 both at the end and on an error; without this test a source cut short by a read
  // error would be archived as if complete.
  if (std::ferror(f.get())) return falla(ZIP_ERRNO);
  // Finishes the entry with its CRC and sizes; the archive's directory is written afterwards by
  // zipClose.
  r = zipCloseFileInZip(z);
  if (r != ZIP_OK) return falla(r);
  r = zipClose(z, nullptr);
  // falla cannot be used from here on, as it would close the handle a second time. The target's
  // own error counts even when minizip reports success.
  if (r != ZIP_OK || memoria.error() != 0) {
    zip.lleno = memoria.full();
    zip.error = TextoErrorZip(r != ZIP_OK ? r : ZIP_ERRNO, memoria.full());
    zip.datos.clear();
    return false;
  }
  // The data is filled at this one point, once the archive is closed and complete.
  zip.datos.assign(memoria.bytes().begin(), memoria.bytes().end());
  return true;
}

bool EscribeFicheroComprimido(const std::string& destino, const std::string& identificador,
                              const std::string& version, const std::string& numero,
                              const std::vector<uint8_t>& zip) {
  std::vector<uint8_t> bytes = CabeceraComprimido(identificador, version, numero, static_cast<uint32_t>(zip.size()));
  bytes.insert(bytes.end(), zip.begin(), zip.end());
  platform::ReplacingWrite copia;
  if (copia.Open(destino) < 0) {
    ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  // Commit is not reached after a failed write, so a partial file does not take the place of
  // destino.
  if (!copia.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) || !copia.Commit()) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  return true;
}

namespace {

// Hexadecimal without a prefix: 0x1a2b and 0x3c read "1a2b, 3c"; an empty list gives an empty
// text.
std::string ListaChecksums(const uint32_t* chks, std::size_t n) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += Formato(i == 0 ? "%x" : ", %x", static_cast<unsigned>(chks[i]));
  return t;
}

}  // namespace

bool LeeCompactoParaEquipo(LOGICAL_DEVICE* p_LD, const std::string& path, std::string& identificador,
                           std::string& version, std::string& numero, const char* path_compilado,
                           std::string* motivo) {
  if (p_LD == nullptr) return false;
  FICHERO_COMPACTO fichero{};
  std::string fallo;
  if (!ObtenerDatosConfiguracionHAZdeCPT(path, fichero, identificador, version, numero, path_compilado, nullptr,
                                         &fallo)) {
    if (motivo != nullptr) {
      *motivo = Formato(TraduceFormato("Fichero compacto %s dañado: %s"), path.c_str(), fallo.c_str());
    }
    return false;
  }
  // The configuration block's identity head holds the texts its maker was
  // given (the file library writes its caller's), which need not be those of
  // the configuration inside: the device is sent a head made from the
  // configuration itself. Its form is always the same, though: the
  // identifier's text padded with zeros (or the identifier inside as this
  // program writes it), then a zero byte. Any other was altered.
  const std::vector<uint8_t>& bloque = fichero.fich_configuracion.datos;
  // The size test keeps the reads below, which go up to byte 25, inside the block. Blocks of
  // another type or shorter than a head skip this check.
  if (fichero.fich_configuracion.tipofichero == 'Z' && bloque.size() >= kTamCabeceraComprimido) {
    const uint8_t* texto = bloque.data() + 4;
    const uint8_t* relleno = std::find(texto, texto + kTamIdentificador, uint8_t{0});
    const std::vector<uint8_t> propia = CabeceraComprimido(identificador, version, numero, 0);
    // From the first zero up to byte 25 everything must be zero: "ABC" followed by zeros passes,
    // "ABC", a zero and then "X" does not. A text filling all 21 bytes needs just byte 25 to be
    // zero.
    const bool rellena = std::all_of(relleno, texto + kTamIdentificador + 1, [](uint8_t b) { return b == 0; });
    // The second accepted form, compared over bytes 4 to 25. The length, version and number lie
    // outside that range, which is why the head above could be built with length 0.
    if (!rellena && !std::equal(propia.begin() + 4, propia.begin() + 4 + kTamIdentificador + 1, texto)) {
      TrazaPrintf("Cabecera de identidad del bloque de configuración mal formada");
      if (motivo != nullptr) {
        // Both texts come from one translation buffer: the reason is copied first.
        const std::string razon = Traduce("sus bloques no son como dice su cabecera");
        *motivo = Formato(TraduceFormato("Fichero compacto %s dañado: %s"), path.c_str(), razon.c_str());
      }
      return false;
    }
  }
  // The profile name, as the choice of configurations takes it.
  FILA_CFP_CPT fila;
  fila.path = path;
  fila.modelos = fichero.nomperfil;
  // Copies a fixed character field that may fill its array without a terminator. Taking it by
  // reference keeps the array type, so sizeof gives the field's size and not a pointer's.
  auto campo = [](const auto& texto) { return std::string(texto, strnlen(texto, sizeof texto)); };
  ELECCION_CONFIGURACION eleccion;
  eleccion.nombre_sin_asteriscos = campo(p_LD->nombre_sin_asteriscos);
  eleccion.nombre_asteriscos_x = campo(p_LD->nombre_asteriscos_x);
  eleccion.ident_cabecera = campo(p_LD->ident_cabecera);
  eleccion.identificador = campo(p_LD->ident_equipo);
  if (!CompruebaModeloFicheroCfpCpt(fila, eleccion, &fallo)) {
    if (motivo != nullptr) {
      *motivo = Formato(TraduceFormato("Fichero compacto %s no es para este equipo: %s"), path.c_str(), fallo.c_str());
    }
    return false;
  }
  // The compatible checksums: a file whose list shares none with the
  // device's profile was made for another firmware. A profile that lists
  // none leaves nothing to compare.
  SESION_INT* ses = p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
  // Without an internal session or an entry for this device there is no profile to compare with,
  // and the checksum test is skipped.
  const PAR_EQ* equipo = ses != nullptr ? BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos) : nullptr;
  // Clamped because the count bounds the loop over the array: a negative count becomes 0, one too
  // large becomes the array's size.
  const std::size_t n_perfil =
      equipo != nullptr ? static_cast<std::size_t>(std::clamp(equipo->num_chks_compatibles, 0, MAX_CHKS_COMPATIBLES))
                        : 0;
  if (n_perfil > 0) {
    uint32_t perfil[MAX_CHKS_COMPATIBLES] = {};
    for (std::size_t i = 0; i < n_perfil; ++i) perfil[i] = static_cast<uint32_t>(equipo->chks_compatibles[i]);
    const uint32_t* const inicio = perfil;
    const uint32_t* const fin = perfil + n_perfil;
    // One common value is enough: a file listing 1 and 2 suits a profile listing 2 and 3. A file
    // that lists none is refused here, as nothing can match.
    const bool comun = std::any_of(fichero.lista_checksums.begin(), fichero.lista_checksums.end(),
                                   [&](uint32_t c) { return std::find(inicio, fin, c) != fin; });
    if (!comun) {
      if (motivo != nullptr) {
        const std::string detalle =
            Formato(TraduceFormato("sus checksums (%s) no están entre los del perfil del equipo (%s)"),
                    ListaChecksums(fichero.lista_checksums.data(), fichero.lista_checksums.size()).c_str(),
                    ListaChecksums(perfil, n_perfil).c_str());
        *motivo =
            Formato(TraduceFormato("Fichero compacto %s no es para este equipo: %s"), path.c_str(), detalle.c_str());
      }
      return false;
    }
  }
  return true;
}

// ---- the sends ----------------------------------------------------------------

bool EnviarConfiguracion(LOGICAL_DEVICE* p_LD, SESION_EXT* ses) {
  if (p_LD == nullptr || ses == nullptr) return false;
  const std::string path = p_LD->path_cfp_cpt_nuevo;
  TrazaPrintf("{EnviarConfiguracion()");
  TrazaPrintf(" ===================");
  TrazaPrintf("p_LD->path_cfp_cpt_nuevo=path_cfp_cpt=%s", path.c_str());

  const std::string carpeta = DirectorioTrabajo();
  const bool es_cfp = TerminaEn(path, "cfp");
  const bool es_cpt = TerminaEn(path, "cpt");
  std::string identificador;
  std::string version;
  std::string numero;
  bool leido = true;
  if (es_cfp) {
    // The compiled file's path is not passed here, so for a ".cfp" the file at path_cfp_compilado
    // must already be in place for the copy further down.
    leido = ObtenIdentConfiguracion(path, identificador, &version, &numero, nullptr);
  } else if (es_cpt) {
    // A damaged file, or one made for another device, sends nothing.
    std::string motivo;
    // Runs before any transfer file is written: it also leaves the compiled configuration at
    // path_cfp_compilado, which the next step reads.
    if (!LeeCompactoParaEquipo(p_LD, path, identificador, version, numero, p_LD->path_cfp_compilado, &motivo)) {
      TrazaPrintf("%s", motivo.c_str());
      MensajeFallo("%s", motivo.c_str());
      return false;
    }
  } else {
    // No fresh identification: the record's new configuration stands.
    ASERCION_TEXTO(false, "FALSE");
    identificador = p_LD->config_nueva.identificador;
    version = p_LD->config_nueva.version;
    numero = p_LD->config_nueva.checksum;
  }
  if (!leido) {
    MensajeFallo(TraduceFormato("No se obtiene identificador.\nFichero\n%s\nborrado o corrompido?"), path.c_str());
    return false;
  }
  const std::string ident = identificador + "_" + version + "_" + numero;
  TrazaPrintf("ident=%s", ident.c_str());
  TrazaPrintf("p_LD->path_cfp_compilado=%s", p_LD->path_cfp_compilado);

  const std::string path_compilado = carpeta + kFicheroCompilado;
  if (!EscribeFicheroCompilado(p_LD->path_cfp_compilado, path_compilado)) return false;
  TrazaPrintf("stpathcompilado=%s", path_compilado.c_str());

  // For a ".cpt" the archive is made from the ".cfp" extracted into the work folder and not from
  // the compact file itself, so the reading above has to come first.
  const std::string fuente = es_cpt ? carpeta + kCfpExtraido : path;
  ZIP_MEMORIA zip;
  if (!ComprimeConfiguracion(fuente, zip)) {
    // Whether it failed to start, to add or to close, the user reads one
    // text: the archive could not be made.
    MensajeFallo(TraduceFormato("ZipAdd falla:%s,  path_cfp_auxiliar=%s, cwd=%s"), zip.error.c_str(), fuente.c_str(),
                 CarpetaActual().c_str());
    return false;
  }

  const std::string path_comprimido = carpeta + kFicheroComprimido;
  TrazaPrintf("stpathcfpnuevo=%s", path_comprimido.c_str());
  if (!EscribeFicheroComprimido(path_comprimido, identificador, version, numero, zip.datos)) return false;

  // Placed after both files are written, so a simulated session goes through the same reading,
  // checks and packing as a live one.
  if (DameTipoSesionLD(p_LD) == SES_SIMULACION) return true;
  SESION_INT* ses_int = ses->p_ses_int;
  return EnviaComun(p_LD, {Traduce("Env.Config"), nullptr, "}EnviarConfiguracion()", true, true, true}, [&] {
    // Cleared just before the send, so that what EnviaComun reads after a failure comes from this
    // attempt and not an earlier one.
    FalloEnvioConfiguracion() = {};
    return GetDeviceEnviaConfiguracion(path_compilado.c_str(), path_comprimido.c_str(), p_LD->clave_LD, ses_int);
  });
}

bool EnviaCurva(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  return EnviaComun(p_LD, {Traduce("Env.curva"), "SendCurve", nullptr, true},
                    [&] { return GetDeviceEnviaCurva(p_LD); });
}

bool EnviaIdioma(LOGICAL_DEVICE* p_LD, const char* path_idioma) {
  if (p_LD == nullptr || path_idioma == nullptr) return false;
  // Any false leads to the reset below, including one from the link check before a byte was sent.
  if (EnviaComun(p_LD, {nullptr, "SendLanguage", nullptr, true},
                 [&] { return GetDeviceEnviaIdioma(path_idioma, p_LD); })) {
    return true;
  }
  // The device may have taken part of it: it is logged in afresh.
  NuevaClaveVaciaEquipo(p_LD);
  p_LD->status_comms = COMMS_MAL;
  return false;
}

bool EnviaOscilo(LOGICAL_DEVICE* p_LD, const char* base) {
  if (p_LD == nullptr || base == nullptr) return false;
  return EnviaComun(p_LD, {Traduce("Env.oscilo"), "SendOscillograpy", nullptr, false},
                    [&] { return GetDeviceEnviaOscilo(base, p_LD); });
}

bool EscribeSeleccionSeniales(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  // The Procome session is the one type that goes on past this switch. Simulation is answered by
  // its own routine, and the others end with an assertion and false.
  switch (DameTipoSesionLD(p_LD)) {
    case SES_SIMULACION:
      return SimulaEscrituraSeniales(p_LD);
    case SES_PROCOME30:
      break;
    case SES_EMULACION:
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "FALSE");
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  std::vector<SENIAL_ESCRITA> digitales;
  std::vector<SENIAL_ESCRITA> analogicas;
  // The count is not trusted alone: with no table the loop does not run, and the result is the
  // same as with no pending rows.
  for (int32_t i = 0; i < p_LD->num_s_m && p_LD->p_s_m != nullptr; ++i) {
    const FILA_SENIAL& f = p_LD->p_s_m[i];
    // Rows in another state are passed over, and so are pending rows whose type is neither 0
    // (digital) nor 1 (analog).
    if (f.estado != 1) continue;
    // The device knows its signals by their particular numbers.
    if (f.tipo == 0) {
      digitales.push_back({static_cast<uint32_t>(f.num_part), f.valor_digital});
    } else if (f.tipo == 1) {
      analogicas.push_back({static_cast<uint32_t>(f.num_part), f.valor_analogico});
    }
  }
  // Nothing to send counts as success: the user is told and the device is not contacted.
  if (digitales.empty() && analogicas.empty()) {
    MensajeBox("%s", Traduce("No hay señales pendientes de enviar"));
    return true;
  }
  // Does not pass through EnviaComun, so the call's result is returned as it comes, with no box
  // added here. p_ses must be set by this point. The lists are moved because they are not used
  // again.
  return EnviaSenialesP30(p_LD->p_ses->p_ses_int, DameEquipoSesionLD(p_LD), std::move(digitales),
                          std::move(analogicas));
}
