/*
 * Opens simulated and communication sessions and supplies the logic behind choosing what they run:
 * which device models can be emulated, how typed text narrows that list, and which addresses a
 * session definition may use. Models are read from the profile table into a vector, and the filter
 * then works on positions in that vector. The only state carried between filter calls is the
 * caller's FILTRO_MODELOS, holding the last accepted text and the length reached by the last
 * completion. Both opening functions build the session first and register it through CreaSesion
 * only if that gave a non-null pointer.
 */
#include "sessions/abre_sesion.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/TraceMaker.h"
#include "core/comunes_ficheros.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "core/texto_bits.h"
#include "model/sesiones_ui.h"
#include "profiles/carpetas_perfiles.h"
#include "sessions/lista_sesiones.h"

namespace {

// The product lines whose names take the older spellings: a '_' for the
// series digit at position 5, and a '#' with the line's letter in front of
// the first digit.
constexpr const char* kLineasSerieGuion = "KPQU";
constexpr const char* kLineasAlmohadilla38 = "ALMR";
constexpr const char* kLineasAlmohadilla6 = "PW";

bool En(const char* conjunto, char c) {
  // strchr also finds the terminating null, so without the first test a '\0', which is what a
  // one-character name yields as its second letter, would count as a member.
  return c != '\0' && std::strchr(conjunto, c) != nullptr;
}

// The cast to unsigned char is needed because toupper is undefined for negative char values, such
// as accented letters where char is signed.
std::string Mayusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Whether a ".prp" path is the companion tool's profile: its file name
// without extension, ignoring case.
bool EsPerfilCompanero(const std::string& path, const char* perfil) {
  return Mayusculas(std::filesystem::path(path).stem().string()) == Mayusculas(perfil);
}

}  // namespace

bool AbreSesion(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo, bool batch) {
  TrazaPrintfHora("a");
  if (!batch) RefrescaConfiguracionesProcome();
  TrazaPrintfHora("b");
  SESION_INT* ses = CreaSesionSimulada(indices, tipo);
  if (ses == nullptr) return false;
  CreaSesion(ses, "***", 0);
  TrazaPrintfHora("c");
  return true;
}

bool AbreSesionComunicacion(const INSTALACION_SBS& sbs, const char* nombre, int num_dirs, const uint8_t* mascara,
                            uint8_t hilos, int32_t modo, bool batch, const char* comando) {
  RefrescaConfiguracionesProcome();
  SESION_INT* ses = CreaSesionDesdeDefinicion(sbs, num_dirs, mascara, hilos);
  if (ses == nullptr) return false;
  // A batch GETMEAS ignores the caller's name and mode and registers the session with "***" and 0,
  // as AbreSesion does.
  if (batch && comando != nullptr && std::strcmp(comando, "GETMEAS") == 0) {
    CreaSesion(ses, "***", 0);
  } else {
    CreaSesion(ses, nombre, modo);
  }
  return true;
}

// Case is not folded here, so callers pass both strings in upper case. A plain prefix match is
// accepted at once; otherwise each filter character must equal the name's, be '?', or stand for an
// older spelling. For example, filter "3A" matches "#AB": 'A' equals 'A', and '3' is accepted for
// '#' because the second letter is in "ALMR".
bool CoincideFiltroModelo(const std::string& nombre, const std::string& filtro) {
  if (filtro.empty() || nombre.compare(0, filtro.size(), filtro) == 0) return true;
  if (filtro.size() > nombre.size()) return false;
  const char segunda = nombre.size() > 1 ? nombre[1] : '\0';
  for (std::size_t k = filtro.size(); k-- > 0;) {
    const char f = filtro[k];
    const char n = nombre[k];
    if (f == '?' || f == n) continue;
    if (k == 5 && (f == '3' || f == '4') && n == '_' && En(kLineasSerieGuion, segunda)) continue;
    if (k == 0 && n == '#' && (((f == '3' || f == '8') && En(kLineasAlmohadilla38, segunda)) ||
                               (f == '6' && En(kLineasAlmohadilla6, segunda)))) {
      continue;
    }
    return false;
  }
  return true;
}

std::vector<MODELO_EMULACION> ModelosEmulacion(const char* perfil_companero) {
  std::vector<MODELO_EMULACION> r;
  const CClaveCadena& tabla = TablaPerfiles();
  const bool filtra = perfil_companero != nullptr && perfil_companero[0] != '\0';
  if (filtra) TrazaPrintf("\tp_perfil_fendral=%s", perfil_companero);
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    MODELO_EMULACION m;
    // The table position is kept because skipped profiles make the vector position differ from it.
    m.indice = i;
    m.identificador = e.clave != nullptr ? e.clave : "";
    m.path = e.cadena != nullptr ? e.cadena : "";
    m.nombre = e.nombre != nullptr ? e.nombre : "";
    m.version_minima = e.version;
    // With an error_code, a missing or unreadable path gives false instead of throwing; such a
    // model still goes into the list with existe false.
    std::error_code ec;
    m.existe = std::filesystem::is_regular_file(m.path, ec);
    if (filtra && !EsPerfilCompanero(m.path, perfil_companero)) continue;
    r.push_back(std::move(m));
  }
  return r;
}

int32_t IndicePerfilCompanero(const char* perfil_companero) {
  if (perfil_companero == nullptr || perfil_companero[0] == '\0') return SIN_MODELO;
  const CClaveCadena& tabla = TablaPerfiles();
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    // The null test must come first, since building a std::string from a null pointer is
    // undefined.
    if (e.cadena != nullptr && EsPerfilCompanero(e.cadena, perfil_companero)) return i;
  }
  return SIN_MODELO;
}

namespace {

// Returns positions in modelos, not the table positions held in indice. The filter must already be
// in upper case.
std::vector<int> Coinciden(const std::string& filtro, const std::vector<MODELO_EMULACION>& modelos) {
  std::vector<int> r;
  for (std::size_t i = 0; i < modelos.size(); ++i) {
    if (modelos[i].existe && CoincideFiltroModelo(Mayusculas(modelos[i].nombre), filtro)) {
      r.push_back(static_cast<int>(i));
    }
  }
  return r;
}

}  // namespace

RESULTADO_FILTRO CambiaFiltroModelos(FILTRO_MODELOS* estado, const std::string& texto,
                                     const std::vector<MODELO_EMULACION>& modelos) {
  RESULTADO_FILTRO r;
  r.texto = Mayusculas(texto);
  r.modelos = Coinciden(r.texto, modelos);
  // Text that matches nothing is rejected: the last accepted text comes back with its matches, and
  // estado stays as it was.
  if (r.modelos.empty()) {
    r.restaurado = true;
    r.texto = estado->ultimo;
    r.modelos = Coinciden(r.texto, modelos);
    return r;
  }
  const std::string& ultimo = estado->ultimo;
  const std::size_t l = estado->completado;
  // Taking back characters a completion put in must not put them in again.
  const bool dentro = ultimo.find(r.texto) != std::string::npos;
  // With "7AB1" and "7AB2", typing "7" completes to "7AB" and stores 3. Deleting to "7A" is then
  // found inside "7AB", so it stays "7A"; otherwise the 'B' would return at once and could not be
  // deleted.
  const bool acorta = l != 0 && dentro &&
                      ((r.texto.size() < l && ultimo.size() >= l) || r.texto.size() <= ultimo.size());
  if (!acorta) {
    estado->completado = 0;
    bool completa = false;
    // Adds one character per turn while all matching names agree on it, stopping at the first
    // difference or the end of a name. The matches need no new filtering, since each name contains
    // the added character. A single match is completed to its full name.
    for (;;) {
      const std::size_t pos = r.texto.size();
      char siguiente = '\0';
      bool comun = true;
      for (int i : r.modelos) {
        const std::string nombre = Mayusculas(modelos[static_cast<std::size_t>(i)].nombre);
        if (pos >= nombre.size() || (siguiente != '\0' && nombre[pos] != siguiente)) {
          comun = false;
          break;
        }
        siguiente = nombre[pos];
      }
      if (!comun || siguiente == '\0') break;
      r.texto += siguiente;
      completa = true;
    }
    if (completa) estado->completado = r.texto.size();
  }
  estado->ultimo = r.texto;
  return r;
}

// A 16-character id is split: "0123456789ABCDEF" gives "01234567" and "89 AB CD EF ", with a
// trailing space. Other ids go whole into primero and leave segundo empty.
void TextoIdentificadorModelo(const std::string& id, std::string* primero, std::string* segundo) {
  segundo->clear();
  if (id.size() == 16) {
    *primero = id.substr(0, 8);
    for (std::size_t i = 8; i < 16; i += 2) *segundo += id.substr(i, 2) + " ";
    return;
  }
  ASERCION_TEXTO(id.size() == 11 || id.size() == 12, "FALSE");
  *primero = id;
}

std::string TextoVersionModelo(int32_t version) {
  if (version == 0) return "*.**";
  char texto[32];
  // The last two decimal digits are the minor part, padded with zero: 305 gives "3.05".
  std::snprintf(texto, sizeof texto, "%d.%02d", version / 100, version % 100);
  return texto;
}

bool ModeloAsignable(int32_t version_programa, int32_t version_minima) {
  return version_programa >= version_minima;
}

// Always fills the whole array: positions beyond the list, negative values and SIN_MODELO_LISTA
// become SIN_MODELO, and surplus values are ignored.
void AsignacionDeLista(const std::vector<int32_t>& valores, int32_t indices[kNumDireccionesSimuladas]) {
  for (int i = 0; i < kNumDireccionesSimuladas; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const int32_t v = k < valores.size() ? valores[k] : SIN_MODELO_LISTA;
    indices[i] = v < 0 || v == SIN_MODELO_LISTA ? SIN_MODELO : v;
  }
}

std::string TextoVistaPrevia(const std::string& path) {
  std::error_code ec;
  const auto tam = std::filesystem::file_size(path, ec);
  // The size is checked before reading, so an oversized file is never loaded. An empty result can
  // therefore mean an error, a file over the limit or an empty file.
  if (ec || tam > kMaxVistaPrevia) return {};
  return LeeFichero(path.c_str());
}

CFG_SESION LeeCfgSesion(const std::string& path) {
  CFG_SESION c;
  c.listo = LeeFicheroSbs(&c.sbs, path);
  // The preview is filled in even when the definition could not be read, so listo alone tells
  // whether sbs was loaded.
  c.contenido = TextoVistaPrevia(path);
  return c;
}

bool AceptaDireccionesCfgSesion(const CFG_SESION& cfg, const std::vector<int>& direcciones, uint8_t mascara[32]) {
  // This refusal comes before the memset, so mascara keeps its previous contents when false is
  // returned.
  if (direcciones.size() >= 2 && cfg.sbs.protocolo == PROTOCOLO_PROCOME30) return false;
  std::memset(mascara, 0, 32);
  for (int d : direcciones) {
    // The 32 bytes hold 256 bits, one per address from 0 to 255; a value outside that range would
    // write past the mask, so it is skipped.
    if (d >= 0 && d < 256) PonBit(mascara, d);
  }
  return true;
}
