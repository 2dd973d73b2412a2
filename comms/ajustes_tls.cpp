#include "comms/ajustes_tls.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/ini_file.h"

namespace {

constexpr const char* kSeccion = "TLS";

void Vacia(DatosCom* datos) {
  datos->tls_fichero_ca[0] = 0;
  datos->tls_huella_sha256[0] = 0;
  datos->tls_certificado[0] = 0;
  datos->tls_clave_privada[0] = 0;
}

// A path of the side file, made absolute from the side file's folder.
bool PonRuta(const std::filesystem::path& carpeta, const std::optional<std::string>& valor, char* campo,
             const std::string& fichero) {
  campo[0] = 0;
  if (!valor || valor->empty()) return true;
  std::filesystem::path ruta(*valor);
  if (ruta.is_relative()) ruta = carpeta / ruta;
  const std::string texto = ruta.lexically_normal().string();
  if (texto.size() >= static_cast<std::size_t>(TAM_RUTA_TLS)) {
    MensajeFallo(TraduceFormato("Ruta demasiado larga en %s: %s"), fichero.c_str(), valor->c_str());
    return false;
  }
  std::memcpy(campo, texto.c_str(), texto.size() + 1);
  return true;
}

}  // namespace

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
  std::error_code ec;
  if (!std::filesystem::exists(fichero, ec)) return true;
  platform::IniFile ini;
  if (!ini.Load(fichero)) {
    MensajeFallo(TraduceFormato("No se puede leer %s"), fichero.c_str());
    return false;
  }
  const std::filesystem::path carpeta = std::filesystem::path(fichero).parent_path();
  const std::optional<std::string> huella = ini.Get(kSeccion, "HuellaSHA256");
  if (huella && !huella->empty() && !NormalizaHuellaSha256(*huella, datos->tls_huella_sha256)) {
    MensajeFallo(TraduceFormato("Huella SHA-256 no válida en %s: %s"), fichero.c_str(), huella->c_str());
    Vacia(datos);
    return false;
  }
  if (!PonRuta(carpeta, ini.Get(kSeccion, "CA"), datos->tls_fichero_ca, fichero) ||
      !PonRuta(carpeta, ini.Get(kSeccion, "Certificado"), datos->tls_certificado, fichero) ||
      !PonRuta(carpeta, ini.Get(kSeccion, "ClavePrivada"), datos->tls_clave_privada, fichero)) {
    Vacia(datos);
    return false;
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
    std::error_code ec;
    std::filesystem::remove(fichero, ec);
    return !ec;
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
