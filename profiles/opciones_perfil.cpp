/*
 * Reads the options and compatible checksums from a profile's CABECERA block. LeeOpcionesCabecera
 * moves the stream to the block, skips two text lines, decides from the first character of the
 * third whether checksums and option lines follow, and passes each later line to
 * AplicaLineaOpcion. Options not named in the block keep what the caller put there, so defaults
 * have to be set before reading, as ObtenOpcionesPerfil does.
 */
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/campos_perfil.h"

namespace {

constexpr int32_t kMaxChecksum = 16777215;
constexpr std::size_t kTamLineaOpcion = 260;

bool Contiene(const std::string& texto, const char* trozo) {
  return texto.find(trozo) != std::string::npos;
}

// The compatible checksums of the third line: a count and that many values.
bool LeeChecksums(CFlujoTexto& f, int& linea, int32_t* num_chks, uint32_t* chks, std::size_t capacidad) {
  // The count must be at least 1, so the loop below runs and its last value is the one read with
  // MODO_SIGUIENTE_LINEA, which leaves the stream at the first option line. All n values are read
  // even when fewer fit: with n = 3 and capacity 2, the first two are stored, the excess is
  // reported and the count becomes 2.
  int campo = 1;
  int32_t n = 0;
  if (!LeeCampoEntero(f, n, 1, kMaxChecksumsCompatibles, linea, campo, MODO_SEPARADOR)) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t chk = 0;
    if (!LeeCampoEntero(f, chk, 0, kMaxChecksum, linea, campo, i + 1 < n ? MODO_SEPARADOR : MODO_SIGUIENTE_LINEA)) {
      if (num_chks != nullptr) *num_chks = 0;
      return false;
    }
    if (chks != nullptr && static_cast<std::size_t>(i) < capacidad) chks[i] = static_cast<uint32_t>(chk);
  }
  if (chks != nullptr && static_cast<std::size_t>(n) > capacidad) {
    ASERCION_TEXTO(false, "num_chks_compatibles <= capacidad");
    n = static_cast<int32_t>(capacidad);
  }
  if (num_chks != nullptr) *num_chks = n;
  return true;
}

// Names are matched by substring and the first match wins, so the order of the tests matters. A
// flag becomes 1 only when its value contains "yes" in lower case; other text gives 0.
void AplicaLineaOpcion(const std::string& linea, OPCIONES_PERFIL* opciones) {
  std::string nombre;
  std::string valor;
  if (!SeparaNombreValor(linea.c_str(), nombre, kTamLineaOpcion, valor, kTamLineaOpcion)) return;
  if (opciones == nullptr) return;
  if (Contiene(nombre, "indexed-language")) return;
  if (Contiene(nombre, "allow-config-upload")) {
    opciones->allow_config_upload = Contiene(valor, "yes") ? 1 : 0;
  } else if (Contiene(nombre, "UserSA_UniversalOffset")) {
    TextoAEnteroAuto(valor.c_str(), opciones->UserSA_UniversalOffset);
  } else if (Contiene(nombre, "accept-fileSET")) {
    opciones->accept_fileSET = Contiene(valor, "yes") ? 1 : 0;
  } else if (Contiene(nombre, "extended-texts")) {
    opciones->extended_texts = Contiene(valor, "yes") ? 1 : 0;
  } else if (Contiene(nombre, "UserSD_UniversalOffset")) {
    TextoAEnteroAuto(valor.c_str(), opciones->UserSD_UniversalOffset);
  }
}

}  // namespace

bool LeeOpcionesCabecera(CFlujoTexto& f, UBICACION_BLOQUE bloque, int32_t* num_chks, uint32_t* chks,
                         std::size_t capacidad, OPCIONES_PERFIL* opciones) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return false;
  std::string texto;
  int campo = 1;
  // Two free texts, not kept.
  if (!LeeTextoPrc(f, texto, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  campo = 1;
  if (!LeeTextoPrc(f, texto, linea, campo, MODO_SIGUIENTE_LINEA)) return false;

  // The third line lists the compatible checksums when it starts with a
  // digit other than 0; only then do key lines follow.
  const int64_t inicio = f.Posicion();
  const int linea_inicio = linea;
  campo = 1;
  if (!LeeCampoTexto(f, texto, kTamCampoPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  LimpiaTextoPerfil(texto, Arroba::Ninguna);
  if (texto.empty() || texto[0] < '1' || texto[0] > '9') return true;
  // The line was read as text only to look at its first character. Stream and line number go back
  // together, so the count is read again as a number and later line numbers stay right.
  f.Situa(inicio);
  linea = linea_inicio;
  if (!LeeChecksums(f, linea, num_chks, chks, capacidad)) return false;

  std::string datos;
  while (LeeLineaDatos(f, datos, kTamLineaOpcion) > 0) {
    if (Contiene(datos, "[}CABECERA]")) break;
    AplicaLineaOpcion(datos, opciones);
  }
  return true;
}

bool LeeOpcionesCabecera(const std::string& path, UBICACION_BLOQUE bloque, int32_t* num_chks, uint32_t* chks,
                         std::size_t capacidad, OPCIONES_PERFIL* opciones) {
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  return LeeOpcionesCabecera(f, bloque, num_chks, chks, capacidad, opciones);
}

void CargaOpcionesPerfil(CFlujoTexto& f, const UBICACION_BLOQUE* bloque, OPCIONES_PERFIL* opciones) {
  // Defaults are set only when there is no block. Otherwise absent keys keep the caller's values,
  // and the checksums are read and dropped.
  if (bloque == nullptr) {
    PonOpcionesPorDefecto(opciones);
    return;
  }
  int32_t num_chks = 0;
  uint32_t chks[kMaxChecksumsCompatibles];
  LeeOpcionesCabecera(f, *bloque, &num_chks, chks, kMaxChecksumsCompatibles, opciones);
}

void ObtenOpcionesPerfil(int32_t* num_chks, uint32_t* chks, std::size_t capacidad, const std::string& path,
                         OPCIONES_PERFIL* opciones) {
  // Set before the early returns, so an unopened file or a missing block still leaves a zero count
  // and default options.
  if (num_chks != nullptr) *num_chks = 0;
  PonOpcionesPorDefecto(opciones);
  CFlujoTexto f;
  if (!f.Abre(path)) return;
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  const int32_t i = BuscaBloqueIndice(indice, "CABECERA");
  if (i < 0) return;
  LeeOpcionesCabecera(f, UbicacionBloque(indice, i), num_chks, chks, capacidad, opciones);
}
