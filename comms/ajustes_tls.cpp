#include "comms/ajustes_tls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "core/TraceMaker.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "platform/ini_file.h"
#include "platform/read_regular.h"

namespace {

constexpr const char* kSeccion = "TLS";

// A certificate, its chain, a key, a bundle of authorities or the side file
// itself: far below this. A larger file is refused unread.
constexpr std::size_t kMaxFicheroTls = std::size_t{4} << 20;

void Vacia(DatosCom* datos) {
  datos->tls_fichero_ca[0] = 0;
  datos->tls_huella_sha256[0] = 0;
  datos->tls_certificado[0] = 0;
  datos->tls_clave_privada[0] = 0;
  datos->tls_ajustes_fallo.clear();
}

// A side file the line cannot take: nothing of it is kept but the reason.
bool Rechaza(DatosCom* datos, std::string motivo) {
  Vacia(datos);
  TrazaPrintf("%s", motivo.c_str());
  datos->tls_ajustes_fallo = std::move(motivo);
  return false;
}

// A path of the side file, made absolute from the side file's folder; false,
// with the reason, when it does not fit.
bool PonRuta(const std::filesystem::path& carpeta, const std::optional<std::string>& valor, char* campo,
             const std::string& fichero, std::string* motivo) {
  campo[0] = 0;
  if (!valor || valor->empty()) return true;
  std::filesystem::path ruta(*valor);
  if (ruta.is_relative()) ruta = carpeta / ruta;
  const std::string texto = ruta.lexically_normal().string();
  if (texto.size() >= static_cast<std::size_t>(TAM_RUTA_TLS)) {
    *motivo = Formato(TraduceFormato("Ruta demasiado larga en %s: %s"), fichero.c_str(), valor->c_str());
    return false;
  }
  std::memcpy(campo, texto.c_str(), texto.size() + 1);
  return true;
}

}  // namespace

bool LeeFicheroTls(const std::string& ruta, std::string* bytes, std::string* motivo, int* error) {
  int e = 0;
  if (platform::ReadRegularFile(ruta, bytes, &e, kMaxFicheroTls)) return true;
  if (error != nullptr) *error = e;
  // A folder is said as one; anything else that is no regular file as such.
  *motivo = e == EISDIR ? MotivoSistema(e) : MotivoFalloEscritura(e, ruta);
  TrazaPrintf("No se puede leer %s: %s", ruta.c_str(), motivo->c_str());
  return false;
}

std::string RutaAjustesTls(const std::string& ruta_sbs) {
  std::filesystem::path p(ruta_sbs);
  p.replace_extension(".tls");
  return p.string();
}

bool NormalizaHuellaSha256(std::string_view texto, char salida[TAM_HUELLA_SHA256]) {
  salida[0] = 0;
  char digitos[TAM_HUELLA_SHA256] = {};
  int n = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    if (c == ':' || c == ' ') continue;
    if (!std::isxdigit(c) || n >= 64) return false;
    digitos[n++] = static_cast<char>(std::tolower(c));
  }
  if (n != 64) return false;
  std::memcpy(salida, digitos, sizeof digitos);
  return true;
}

std::string HuellaConDosPuntos(std::string_view huella) {
  char digitos[TAM_HUELLA_SHA256] = {};
  if (!NormalizaHuellaSha256(huella, digitos)) return std::string(huella);
  std::string texto;
  for (int i = 0; i < 64; i += 2) {
    if (i > 0) texto += ':';
    texto += static_cast<char>(std::toupper(static_cast<unsigned char>(digitos[i])));
    texto += static_cast<char>(std::toupper(static_cast<unsigned char>(digitos[i + 1])));
  }
  return texto;
}

bool LeeAjustesTls(const std::string& ruta_sbs, DatosCom* datos) {
  Vacia(datos);
  // Kept even when the side file is missing or wrong: trusting the server
  // from its refusal writes a new one.
  datos->tls_instalacion[0] = 0;
  if (ruta_sbs.size() < sizeof datos->tls_instalacion) {
    std::memcpy(datos->tls_instalacion, ruta_sbs.c_str(), ruta_sbs.size() + 1);
  }
  const std::string fichero = RutaAjustesTls(ruta_sbs);
  std::string bytes;
  std::string motivo;
  int error = 0;
  if (!LeeFicheroTls(fichero, &bytes, &motivo, &error)) {
    // Only a side file that is not there trusts nothing yet.
    if (error == ENOENT) return true;
    return Rechaza(datos, Formato(TraduceFormato("No se puede leer %s"), fichero.c_str()) + ": " + motivo);
  }
  return InterpretaAjustesTls(bytes, fichero, datos);
}

bool InterpretaAjustesTls(std::string_view bytes, const std::string& fichero, DatosCom* datos) {
  Vacia(datos);
  const std::string no_se_lee = Formato(TraduceFormato("No se puede leer %s"), fichero.c_str()) + ": ";
  if (bytes.empty()) return Rechaza(datos, no_se_lee + Traduce("está vacío"));
  platform::IniFile ini;
  ini.ParseFileBytes(std::string(bytes));
  if (!ini.HasSection(kSeccion)) {
    return Rechaza(datos, no_se_lee + Traduce("no es un fichero de ajustes TLS (no tiene la sección [TLS])"));
  }
  // A line that is no setting may be a pinned fingerprint mistyped: it is
  // not taken as nothing pinned.
  if (const std::size_t linea = ini.FirstStrayLine(); linea != 0) {
    return Rechaza(datos, no_se_lee + Formato(TraduceFormato("la línea %d no es un ajuste"), static_cast<int>(linea)));
  }
  const std::filesystem::path carpeta = std::filesystem::path(fichero).parent_path();
  const std::optional<std::string> huella = ini.Get(kSeccion, "HuellaSHA256");
  if (huella && !huella->empty() && !NormalizaHuellaSha256(*huella, datos->tls_huella_sha256)) {
    return Rechaza(datos,
                   Formato(TraduceFormato("Huella SHA-256 no válida en %s: %s"), fichero.c_str(), huella->c_str()));
  }
  std::string motivo;
  if (!PonRuta(carpeta, ini.Get(kSeccion, "CA"), datos->tls_fichero_ca, fichero, &motivo) ||
      !PonRuta(carpeta, ini.Get(kSeccion, "Certificado"), datos->tls_certificado, fichero, &motivo) ||
      !PonRuta(carpeta, ini.Get(kSeccion, "ClavePrivada"), datos->tls_clave_privada, fichero, &motivo)) {
    return Rechaza(datos, motivo);
  }
  TrazaPrintf("Ajustes TLS de %s: CA=%s, huella=%s, certificado=%s", fichero.c_str(), datos->tls_fichero_ca,
              datos->tls_huella_sha256[0] != 0 ? "sí" : "no", datos->tls_certificado);
  return true;
}

bool EscribeAjustesTls(const std::string& ruta_sbs, const DatosCom* datos) {
  const std::string fichero = RutaAjustesTls(ruta_sbs);
  const bool vacios = datos->tls_fichero_ca[0] == 0 && datos->tls_huella_sha256[0] == 0 &&
                      datos->tls_certificado[0] == 0 && datos->tls_clave_privada[0] == 0;
  if (vacios) {
    // Only the side file itself goes: a folder, a link or anything else at
    // its name is no side file of this program's, and stays (the save says
    // it failed). Removed through the handle of its folder, by the entry
    // looked at, never following a link.
    const std::filesystem::path ruta(fichero);
    int error = 0;
    const int carpeta = platform::OpenFolderHandle(ruta.parent_path().string(), &error);
    if (carpeta < 0) return error == ENOENT;
    const std::string nombre = ruta.filename().string();
    struct stat st {};
    bool quitado = false;
    if (::fstatat(carpeta, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      quitado = errno == ENOENT;
    } else if (S_ISREG(st.st_mode)) {
      quitado = ::unlinkat(carpeta, nombre.c_str(), 0) == 0 || errno == ENOENT;
    }
    ::close(carpeta);
    return quitado;
  }
  platform::IniFile ini;
  auto campo = [](const char* texto, std::size_t tam) { return std::string(texto, strnlen(texto, tam)); };
  ini.Set(kSeccion, "CA", campo(datos->tls_fichero_ca, sizeof datos->tls_fichero_ca));
  ini.Set(kSeccion, "HuellaSHA256", campo(datos->tls_huella_sha256, sizeof datos->tls_huella_sha256));
  ini.Set(kSeccion, "Certificado", campo(datos->tls_certificado, sizeof datos->tls_certificado));
  ini.Set(kSeccion, "ClavePrivada", campo(datos->tls_clave_privada, sizeof datos->tls_clave_privada));
  // It names the client's private key and the server trusted: the owner's alone.
  return ini.Save(fichero, platform::FileAccess::kPrivate);
}
