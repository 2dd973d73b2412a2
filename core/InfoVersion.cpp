/*
 * Reads the version resource of one executable and serves its numbers and texts from copies kept
 * in the object. The constructor keeps the path and calls Lee, which empties everything, looks the
 * resource up and, when there is one, fills the numbers and then the three texts through
 * LeeCadena. The getters read those copies; InfoFija and LeeCadena go to the kept resource itself,
 * whose absence is the sign that nothing was found. VersionPrograma uses the same class on the
 * running executable.
 */
#include "core/InfoVersion.h"

#include <cstdio>
#include <cstring>

#include "platform/process_info.h"

namespace {

// maximo must be below tam: the zero fill then leaves the terminator after the copied bytes, and
// no old text remains behind it.
void CopiaRecortada(char* destino, std::size_t tam, const char* origen, std::size_t maximo) {
  std::memset(destino, 0, tam);
  std::size_t n = std::strlen(origen);
  if (n > maximo) n = maximo;
  std::memcpy(destino, origen, n);
}

// Each 32-bit half holds two numbers, the first in its high word: ms 0x0002000E gives 2 and 14.
void Separa(uint32_t ms, uint32_t ls, uint16_t* v) {
  v[0] = static_cast<uint16_t>(ms >> 16);
  v[1] = static_cast<uint16_t>(ms);
  v[2] = static_cast<uint16_t>(ls >> 16);
  v[3] = static_cast<uint16_t>(ls);
}

}  // namespace

CInfoVersion::CInfoVersion(const char* fichero) {
  // With no path fichero_ stays empty, and Lee returns false before any search.
  if (fichero != nullptr && *fichero != '\0') CopiaRecortada(fichero_, kTamTexto, fichero, kTamTexto - 1);
  Lee();
}

void CInfoVersion::Limpia() {
  bloque_.reset();
  std::memset(version_fichero_, 0, sizeof version_fichero_);
  std::memset(version_producto_, 0, sizeof version_producto_);
  flags_ = so_ = tipo_ = subtipo_ = 0;
  compania_[0] = producto_[0] = descripcion_[0] = '\0';
}

bool CInfoVersion::Lee() {
  Limpia();
  if (fichero_[0] == '\0') return false;
  auto recurso = platform::FindVersionResource(fichero_);
  if (!recurso) return false;
  // Set before the LeeCadena calls below, which return false while bloque_ is null.
  bloque_ = std::make_unique<platform::VersionResource>(std::move(*recurso));
  const platform::FixedVersionInfo& fija = bloque_->fixed;
  Separa(fija.file_version_ms, fija.file_version_ls, version_fichero_);
  Separa(fija.product_version_ms, fija.product_version_ls, version_producto_);
  flags_ = fija.file_flags;
  so_ = fija.file_os;
  tipo_ = fija.file_type;
  subtipo_ = fija.file_subtype;
  LeeCadena("CompanyName", compania_, kTamTexto);
  LeeCadena("FileDescription", descripcion_, kTamTexto);
  LeeCadena("ProductName", producto_, kTamTexto);
  return true;
}

bool CInfoVersion::LeeCadena(const char* nombre, char* buffer, std::size_t tam) const {
  if (bloque_ == nullptr || buffer == nullptr || tam == 0 || nombre == nullptr) return false;
  buffer[0] = '\0';
  if (bloque_->translations.empty()) return false;
  const auto [idioma, pagina] = bloque_->translations.front();
  char clave[16];
  // The string tables are looked up by language and code page in lower-case hex, four digits each:
  // 0x0409 and 0x04B0 give "040904b0".
  std::snprintf(clave, sizeof clave, "%04x%04x", idioma, pagina);
  auto tabla = bloque_->strings.find(clave);
  if (tabla == bloque_->strings.end()) return false;
  auto valor = tabla->second.find(nombre);
  if (valor == tabla->second.end()) return false;
  CopiaRecortada(buffer, tam, valor->second.c_str(), tam - 1);
  return true;
}

namespace {

bool CopiaCampo(const char* campo, char* buffer, std::size_t tam) {
  if (buffer == nullptr) return false;
  if (tam == 0) return true;
  // A buffer of 10 bytes takes up to 8; one of 1 or 2 bytes gets the terminator alone.
  CopiaRecortada(buffer, tam, campo, tam >= 2 ? tam - 2 : 0);
  return true;
}

}  // namespace

bool CInfoVersion::CompanyName(char* buffer, std::size_t tam) const {
  return CopiaCampo(compania_, buffer, tam);
}

bool CInfoVersion::ProductName(char* buffer, std::size_t tam) const {
  return CopiaCampo(producto_, buffer, tam);
}

bool CInfoVersion::FileDescription(char* buffer, std::size_t tam) const {
  return CopiaCampo(descripcion_, buffer, tam);
}

bool CInfoVersion::VersionFichero(uint16_t* mayor, uint16_t* menor, uint16_t* build, uint16_t* privada) const {
  if (mayor) *mayor = version_fichero_[0];
  if (menor) *menor = version_fichero_[1];
  if (build) *build = version_fichero_[2];
  if (privada) *privada = version_fichero_[3];
  return true;
}

bool CInfoVersion::VersionProducto(uint16_t* mayor, uint16_t* menor, uint16_t* build, uint16_t* privada) const {
  if (mayor) *mayor = version_producto_[0];
  if (menor) *menor = version_producto_[1];
  if (build) *build = version_producto_[2];
  if (privada) *privada = version_producto_[3];
  return true;
}

bool CInfoVersion::Flags(uint32_t* flags) const {
  if (flags) *flags = flags_;
  return true;
}

bool CInfoVersion::SistemaOperativo(uint32_t* so) const {
  if (so) *so = so_;
  return true;
}

bool CInfoVersion::Tipo(uint32_t* tipo) const {
  if (tipo) *tipo = tipo_;
  return true;
}

bool CInfoVersion::Subtipo(uint32_t* subtipo) const {
  if (subtipo) *subtipo = subtipo_;
  return true;
}

bool CInfoVersion::InfoFija(INFO_FIJA_VERSION* info) const {
  // Without version information this fails, where the other number getters return true and give
  // zeros.
  if (bloque_ == nullptr || info == nullptr) return false;
  *info = bloque_->fixed;
  return true;
}

bool CInfoVersion::TextoVersion(std::string* texto) const {
  if (texto == nullptr) return false;
  char numeros[32];
  // Four 16-bit numbers take at most 23 characters with their dots, so 32 bytes always hold them.
  std::snprintf(numeros, sizeof numeros, "%u.%u.%u.%u", version_fichero_[0], version_fichero_[1],
                version_fichero_[2], version_fichero_[3]);
  *texto += numeros;
  return true;
}

int VersionPrograma() {
  CInfoVersion info(platform::ExecutablePath().c_str());
  uint16_t mayor = 0, menor = 0;
  info.VersionFichero(&mayor, &menor, nullptr, nullptr);
  return mayor * 100 + menor;
}
