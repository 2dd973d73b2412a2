/*
 * Packs a device's configuration or language into one file: a head with the profile identifier and
 * checksums, then blocks made of a letter, a 32-bit length and the bytes. The configuration export
 * first has two transfer files built in the work folder and reads them back as blocks 'C' and 'Z';
 * the language export copies a given file into a single 'I' block. Both assemble the output in
 * memory and write it as their last step, so a failure on the way leaves the target untouched.
 */
#include "sessions/exporta_compacto.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "platform/read_regular.h"
#include "platform/ini_file.h"
#include "platform/replace_destination.h"
#include "platform/ui_host.h"
#include "platform/own_files.h"
#include "profiles/archivo_zip.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "sessions/envios_equipo.h"

namespace fs = std::filesystem;

namespace {

// The configuration taken out, compiled and archived, in the work folder.
const platform::WorkFileName kTrabajoCompilado(kFicheroCompilado);
const platform::WorkFileName kTrabajoComprimido(kFicheroComprimido);

// Room for the head of each transfer file, added to the payload limit when the file is read back,
// so that a payload exactly at its limit is still accepted.
constexpr std::size_t kCabeceraCompilado = 6;
constexpr std::size_t kCabeceraComprimido = 30;

// Appends v least significant byte first, whatever the host's byte order: 0x0102 becomes 02 01 00
// 00.
void Anade32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Looks the device up by its key in the list of its own session; null when no session is attached,
// so callers must test the result.
PAR_EQ* EquipoDe(LOGICAL_DEVICE* p_LD) {
  if (p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return nullptr;
  return BuscaEquipoSesion(p_LD->clave_LD, p_LD->p_ses->p_ses_int->p_equipos);
}

// The profile's compatible checksums, read afresh into the device entry.
std::vector<uint32_t> ChecksumsPerfil(PAR_EQ* equipo) {
  OPCIONES_PERFIL opciones{};
  uint32_t chks[MAX_CHKS_COMPATIBLES] = {};
  ObtenOpcionesPerfil(&equipo->num_chks_compatibles, chks, MAX_CHKS_COMPATIBLES, equipo->path_prp, &opciones);
  // A negative count is reported but does not stop the export: the loop below then adds nothing
  // and the head records zero checksums.
  ASERCION_TEXTO(equipo->num_chks_compatibles >= 0, "p_par_eq->num_chks_compatibles >= 0");
  std::vector<uint32_t> v;
  // The second bound keeps both arrays in range should the profile report more checksums than they
  // hold.
  for (int32_t i = 0; i < equipo->num_chks_compatibles && i < MAX_CHKS_COMPATIBLES; ++i) {
    equipo->chks_compatibles[i] = static_cast<int32_t>(chks[i]);
    v.push_back(chks[i]);
  }
  return v;
}

// Corta covers an unknown size, fewer bytes than measured and a file that grew. NoAbre is kept
// apart so that a caller can still report errno.
enum class Lectura { Bien, NoAbre, Grande, Corta };

// A file read whole, refused past maximo bytes.
Lectura LeeEntero(const std::string& path, std::size_t maximo, std::string& datos) {
  datos.clear();
  std::FILE* f = platform::OpenRegularFileForReading(path.c_str(), "rb");
  if (f == nullptr) return Lectura::NoAbre;
  std::error_code ec;
  const auto tam = fs::file_size(path, ec);
  // ec goes first: on error file_size gives the largest possible value, which would otherwise pass
  // for a file that is too big. Past this test the allocation is bounded by maximo.
  if (ec || tam > maximo) {
    std::fclose(f);
    return ec ? Lectura::Corta : Lectura::Grande;
  }
  datos.resize(static_cast<std::size_t>(tam));
  const std::size_t leidos = std::fread(datos.data(), 1, datos.size(), f);
  // A file that grew while read is no longer the file measured.
  const bool mas = std::fgetc(f) != EOF;
  std::fclose(f);
  // On this failure datos still holds what was read, so only Bien makes it usable. An empty file
  // is Bien with empty datos.
  if (leidos != datos.size() || mas) return Lectura::Corta;
  return Lectura::Bien;
}

// The chosen path with the extension the dialog would add to a bare name.
std::string ConExtension(const std::string& elegido, const char* ext) {
  // "ajustes" becomes "ajustes.cpt", while "ajustes.v2" already has an extension and stays as
  // typed.
  fs::path p(elegido);
  if (!p.has_extension()) p += std::string(".") + ext;
  return p.string();
}

}  // namespace

// The lengths go before the data and the name has no terminator: "ABC" with one checksum gives 4 +
// 3 + 4 + 4 = 15 bytes.
std::vector<uint8_t> CabeceraFicheroCompacto(const std::string& nomperfil, const std::vector<uint32_t>& checksums) {
  std::string s;
  Anade32(s, static_cast<uint32_t>(nomperfil.size()));
  s += nomperfil;
  Anade32(s, static_cast<uint32_t>(checksums.size()));
  for (uint32_t c : checksums) Anade32(s, c);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Writes the compiled file first and the compressed one last. A failure in between leaves a new
// compiled file beside whatever compressed file was there, so the pair may be read only after
// true.
bool CrearBloqueCompletoConfiguracion(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  const std::string path = p_LD->path_cfp_cpt_nuevo;
  std::string identificador;
  if (!ObtenIdentConfiguracion(path, identificador, nullptr, nullptr, nullptr)) {
    MensajeBox(TraduceFormato("No se obtiene identificador.\nFichero\n%s\nborrado o corrompido?"), path.c_str());
    return false;
  }
  const std::string carpeta = DirectorioTrabajo();
  const std::string path_compilado = carpeta + kFicheroCompilado;
  if (!EscribeFicheroCompilado(p_LD->path_cfp_compilado, path_compilado)) return false;
  TrazaPrintf("Creado %s", path_compilado.c_str());

  ZIP_MEMORIA zip;
  if (!ComprimeConfiguracion(path, zip)) {
    // The working folder goes into the message because a relative configuration path is resolved
    // against it; the error_code form keeps this from throwing.
    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    MensajeBox("ZipAdd falla:%s,  p_LD->path_cfp_cpt_nuevo=%s, cwd=%s", zip.error.c_str(), path.c_str(),
               cwd.c_str());
    return false;
  }
  return EscribeFicheroComprimido(carpeta + kFicheroComprimido, identificador, p_LD->config_nueva.version,
                                  p_LD->config_nueva.checksum, zip.datos);
}

bool ExportarBloqueConfiguracion(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  TrazaPrintf("ExportarBloqueConfiguracion()");
  PAR_EQ* equipo = EquipoDe(p_LD);
  if (equipo == nullptr) {
    ASERCION_TEXTO(false, "p_par_eq != NULL");
    return false;
  }
  std::string nombre = equipo->path_cfp;
  for (const auto& [de, a] : {std::pair{".cfp", ".cpt"}, std::pair{".CFP", ".CPT"}}) {
    const std::size_t pos = nombre.find(de);
    if (pos != std::string::npos) nombre.replace(pos, 4, a);
  }
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.cpt)|*.cpt||";
  peticion.default_name = nombre;
  peticion.prompt_overwrite = true;
  std::string elegido;
  // The target is asked for before anything is built, so a cancel ends here silently with the
  // transfer files as they were.
  if (platform::CurrentUiHost().AskSaveFile(peticion, &elegido) != IDOK || elegido.empty()) return false;
  const std::string destino = ConExtension(elegido, "cpt");

  if (!CrearBloqueCompletoConfiguracion(p_LD)) {
    MensajeBox("%s", Traduce("No se puede crear el fichero compacto de configuraciones"));
    return false;
  }
  const std::string carpeta = DirectorioTrabajo();
  std::string salida;
  // The head takes the identifier of the session's device entry, whereas the compressed transfer
  // file carries the one read from the configuration itself.
  const std::vector<uint8_t> cabecera = CabeceraFicheroCompacto(equipo->identificador, ChecksumsPerfil(equipo));
  salida.assign(cabecera.begin(), cabecera.end());

  std::string bloque;
  switch (LeeEntero(carpeta + kFicheroCompilado, kMaxConfiguracionExtraida + kCabeceraCompilado, bloque)) {
    case Lectura::Bien:
      break;
    case Lectura::NoAbre:
      MensajeBox("%s", "No se puede abrir el fichero compilado");
      return false;
    default:
      MensajeBox("%s", "No se puede abrir el fichero compilado");
      return false;
  }
  // The block always carries its head: an empty configuration is one whose
  // recorded length is zero.
  if (bloque.size() <= kCabeceraCompilado) {
    MensajeBox("%s", "Fichero compilado vacío");
    return false;
  }
  // The length counts the block alone, not the letter or itself: a 7-byte block takes 1 + 4 + 7 =
  // 12 bytes.
  salida.push_back('C');
  Anade32(salida, static_cast<uint32_t>(bloque.size()));
  salida += bloque;

  // bloque can be reused because its compiled bytes are already copied into salida and LeeEntero
  // clears it first.
  switch (LeeEntero(carpeta + kFicheroComprimido, kMaxZipConfiguracion + kCabeceraComprimido, bloque)) {
    case Lectura::Bien:
      break;
    case Lectura::NoAbre:
      MensajeBox("%s", "No se puede abrir el fichero perfil configuración");
      return false;
    default:
      MensajeBox("%s", "No se puede abrir el fichero perfil configuración");
      return false;
  }
  if (bloque.empty()) {
    MensajeBox("%s", "Fichero comprimido vacío");
    return false;
  }
  salida.push_back('Z');
  Anade32(salida, static_cast<uint32_t>(bloque.size()));
  salida += bloque;

  // The limit applies to the head and both blocks together; a file of exactly kMaxFicheroCompacto
  // bytes is still written.
  if (salida.size() > kMaxFicheroCompacto) {
    MensajeBox("%s", Traduce("No se puede crear el fichero compacto de configuraciones"));
    return false;
  }
  if (!platform::ReplaceFileContents(destino, salida)) {
    // errno has to be read straight after the failed replacement. The general message is shown
    // only when the read-only one was not.
    if (!MensajeSiSoloLectura(destino, errno)) {
      MensajeBox("%s", Traduce("No se puede crear el fichero compacto de configuraciones"));
    }
    return false;
  }
  return true;
}

bool ExportarIdiomaCompacto(LOGICAL_DEVICE* p_LD, const char* path_idioma) {
  if (p_LD == nullptr || path_idioma == nullptr) return false;
  PAR_EQ* equipo = EquipoDe(p_LD);
  if (equipo == nullptr) {
    ASERCION_TEXTO(false, "p_par_eq != NULL");
    return false;
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string carpeta = cfg != nullptr ? cfg->GetPathIdmCpt() : "";
  // Created before the dialog, which opens in it; with no folder configured the dialog gets an
  // empty initial folder.
  if (!carpeta.empty() && !platform::MakeFolders(carpeta)) {
    MensajeBox(TraduceFormato("No se crea directorio de idomas compactos!!:%s"), carpeta.c_str());
    return false;
  }
  IDIOMA idioma;
  ObtenDatosIdioma(p_LD->id_language_nuevo, &idioma);
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.ipt)|*.ipt||";
  peticion.default_name = std::string(equipo->identificador) + "_" + idioma.nombre;
  peticion.initial_folder = carpeta;
  peticion.prompt_overwrite = true;
  std::string elegido;
  if (platform::CurrentUiHost().AskSaveFile(peticion, &elegido) != IDOK) return false;
  ASERCION_TEXTO(!elegido.empty(), "strlen (nombre_final) > 0");
  if (elegido.empty()) return false;
  const std::string destino = ConExtension(elegido, "ipt");

  std::string datos;
  switch (LeeEntero(path_idioma, kMaxIdiomaCompacto, datos)) {
    case Lectura::Bien:
      break;
    case Lectura::NoAbre: {
      // Copied before the message box, which may change errno.
      const int codigo = errno;
      MensajeBox("%s", "No se puede crear el fichero compacto de idioma");
      ErrorVerbose(codigo, __FILE__, __LINE__, false);
      return false;
    }
    case Lectura::Grande:
      MensajeBox("Fichero de idioma mayor de 1 MB: %s", path_idioma);
      return false;
    case Lectura::Corta:
      MensajeBox("No se puede leer el fichero de idioma %s", path_idioma);
      return false;
  }
  const std::vector<uint8_t> cabecera = CabeceraFicheroCompacto(equipo->identificador, ChecksumsPerfil(equipo));
  std::string salida(cabecera.begin(), cabecera.end());
  salida.push_back('I');
  // The outer length includes the inner length field: a 10-byte language file is written as 'I',
  // 14, 10 and its 10 bytes.
  Anade32(salida, static_cast<uint32_t>(datos.size() + 4));
  Anade32(salida, static_cast<uint32_t>(datos.size()));
  salida += datos;
  if (!platform::ReplaceFileContents(destino, salida)) {
    const int codigo = errno;
    if (MensajeSiSoloLectura(destino, codigo)) return false;
    MensajeBox("%s", "No se puede crear el fichero compacto de idioma");
    ErrorVerbose(codigo, __FILE__, __LINE__, false);
    return false;
  }
  return true;
}
