#include "protocol/ProtocoloP30.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "comms/ErrorP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"

namespace {

constexpr const char* kAperturaProtocolo = "[{PROCOME30]";
constexpr const char* kCierreProtocolo = "[}PROCOME30]";

// The whole file; none when it cannot be opened or read.
std::optional<std::string> LeeTodo(const char* path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return texto;
}

bool MismoError(const ERROR_P30& a, const ERROR_P30& b) {
  return a.codigo == b.codigo && a.valor == b.valor && a.detalle[0] == b.detalle[0] && a.detalle[1] == b.detalle[1] &&
         a.detalle[2] == b.detalle[2] && std::strcmp(a.texto, b.texto) == 0;
}

bool FinDeLinea(char c) {
  return c == '\r' || c == '\n';
}

// A scope of the trace for the life of the object.
class AmbitoTraza {
 public:
  explicit AmbitoTraza(const char* funcion) { TrazaEntra(&ambito_, funcion); }
  ~AmbitoTraza() { TrazaSale(&ambito_); }
  AmbitoTraza(const AmbitoTraza&) = delete;
  AmbitoTraza& operator=(const AmbitoTraza&) = delete;

 private:
  TRAZA_AMBITO ambito_;
};

}  // namespace

std::string QuitaBlancos(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    if (c != ' ' && c != '\t') r.push_back(c);
  }
  return r;
}

std::string QuitaComentarios(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  bool comentario = false;
  for (char c : texto) {
    if (c == '#') comentario = true;
    if (FinDeLinea(c)) comentario = false;
    if (!comentario) r.push_back(c);
  }
  return r;
}

std::string CapturaSeccion(const char* apertura, const char* cierre, const std::string& fuente) {
  if (fuente.empty()) return {};
  const std::size_t inicio = fuente.find(apertura);
  if (inicio == std::string::npos) return {};
  const std::size_t desde = inicio + std::strlen(apertura);
  const std::size_t fin = fuente.find(cierre, desde);
  if (fin == std::string::npos) return {};
  return QuitaComentarios(fuente.substr(desde, fin - desde));
}

bool SaltaHasta(std::string& texto, const std::string& linea) {
  const std::size_t pos = texto.find(linea);
  if (pos == std::string::npos) return false;
  texto.erase(0, pos + linea.size());
  return true;
}

std::string SiguienteLinea(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size() && FinDeLinea(texto[i])) ++i;
  std::size_t j = i;
  while (j < texto.size() && !FinDeLinea(texto[j])) ++j;
  return texto.substr(i, j - i);
}

CProtocoloP30::CProtocoloP30() {
  LimpiaErrorP30();
}

CProtocoloP30::~CProtocoloP30() {
  CierraConexion();
  // A failed read may have left tables behind.
  LiberaTablas();
}

bool CProtocoloP30::CierraConexion() {
  if (conexion_abierta_ != 0) LiberaTablas();
  conexion_abierta_ = 0;
  p_sesion_ = nullptr;
  p_par_eq_ = nullptr;
  return false;
}

bool CProtocoloP30::LiberaTablas() {
  if (perfil_cargado_ == 0) return true;
  bloque_protocolo_.clear();
  texto_config_.clear();
  return true;
}

int CProtocoloP30::ObtenUltimoError(ERROR_P30* error) {
  const ERROR_P30* actual = ObtenErrorP30();
  if (error != nullptr) *error = *actual;
  return actual->codigo;
}

bool CProtocoloP30::AbreConexion(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, const char* path_config,
                                 int32_t primera_senial, int32_t segundo, int32_t primera_mag, int32_t cuarto,
                                 int32_t n_seniales, const REC_SEN* seniales, int32_t n_mags, const REC_MAG* mags) {
  AmbitoTraza ambito("CProtocoloP30::AbreConexion");
  TrazaPrintf("AbreConexion()");
  if (conexion_abierta_ != 0) LiberaTablas();
  conexion_abierta_ = 0;
  p_sesion_ = nullptr;
  p_par_eq_ = nullptr;
  LiberaTablas();

  p_sesion_ = sesion;
  p_par_eq_ = equipo;
  m_handle_LD = nullptr;
  primera_senial_part_ = primera_senial;
  segundo_recurso_ = segundo;
  primera_mag_part_ = primera_mag;
  cuarto_recurso_ = cuarto;

  senial_nula_univ_ = kSenialNulaUniv;
  senial_nula_part_ = kSenialNulaPart;
  for (int32_t i = 0; seniales != nullptr && i < n_seniales; ++i) {
    if (seniales[i].clase_sen == kClaseNula) {
      senial_nula_univ_ = seniales[i].num_sen_univ;
      senial_nula_part_ = seniales[i].num_sen_part;
      break;
    }
  }
  // A magnitude's class letter is its modulus/argument letter.
  mag_nula_univ_ = kMagNulaUniv;
  mag_nula_part_ = kMagNulaPart;
  for (int32_t i = 0; mags != nullptr && i < n_mags; ++i) {
    if (mags[i].mod_arg == kClaseNula) {
      mag_nula_univ_ = mags[i].num_univ;
      mag_nula_part_ = mags[i].num_part;
      break;
    }
  }

  if (!LeerPerfil(path_perfil, path_config, n_seniales, seniales)) {
    ERROR_P30* error = ObtenErrorP30();
    for (int i = 0; i < 3; ++i) error->detalle[i] = pos_error_[i];
    return false;
  }
  conexion_abierta_ = 1;
  return true;
}

bool CProtocoloP30::LeerPerfil(const char* path_perfil, const char* path_config, int32_t /*n_seniales*/,
                               const REC_SEN* /*seniales*/) {
  TrazaPrintf("CProtocoloP30::LeerPerfil()");
  AmbitoTraza ambito("CProtocoloP30::LeerPerfil");
  const ERROR_P30 anterior = *ObtenErrorP30();
  auto formato_erroneo = [&](int linea) {
    AnotaErrorP30(ERR_PERFIL_FORMATO_ERRONEO, linea, ObtenErrorP30()->valor, ObtenErrorP30()->detalle[0],
                  ObtenErrorP30()->detalle[1], ObtenErrorP30()->detalle[2]);
    LiberaTablas();
    return false;
  };

  TrazaPrintf("path_perfil=%s", path_perfil != nullptr ? path_perfil : "");
  const std::optional<std::string> perfil = path_perfil != nullptr ? LeeTodo(path_perfil) : std::nullopt;
  if (!perfil) return formato_erroneo(__LINE__);
  TrazaPrintf("longitud=%d", static_cast<int>(perfil->size()));
  const std::string texto = QuitaBlancos(*perfil);

  if (perfil_cargado_ != 0) LiberaTablas();
  perfil_cargado_ = 1;

  const std::size_t inicio = texto.find(kAperturaProtocolo);
  const std::size_t fin = inicio == std::string::npos ? std::string::npos : texto.find(kCierreProtocolo, inicio + 1);
  if (inicio == std::string::npos || fin == std::string::npos) {
    const std::string nombre =
        std::string(NombreErrorP30(ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA)) + " " + kAperturaProtocolo;
    AnotaErrorP30Texto(ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA, nombre.c_str(), __LINE__, anterior.valor,
                       anterior.detalle[0], anterior.detalle[1], anterior.detalle[2]);
    LiberaTablas();
    return false;
  }
  const std::size_t desde = inicio + std::strlen(kAperturaProtocolo);
  bloque_protocolo_ = QuitaComentarios(texto.substr(desde, fin - desde));
  // The first line (the identifier and the model) is not read here.
  const std::string primera = SiguienteLinea(bloque_protocolo_);
  if (!primera.empty()) SaltaHasta(bloque_protocolo_, primera);
  if (SiguienteLinea(bloque_protocolo_).empty()) {
    const std::string nombre = std::string(NombreErrorP30(ERR_PERFIL_FORMATO_ERRONEO)) + ", ";
    AnotaErrorP30Texto(ERR_PERFIL_FORMATO_ERRONEO, nombre.c_str(), __LINE__, 4, anterior.detalle[0],
                       anterior.detalle[1], anterior.detalle[2]);
    LiberaTablas();
    return false;
  }

  if (path_config != nullptr && path_config[0] != '\0') {
    TrazaPrintf("path_config=%s", path_config);
    const std::optional<std::string> config = LeeTodo(path_config);
    if (!config) {
      MensajeBox(TraduceFormato("No se ha podido abrir el fichero de configuración:\n%s"), path_config);
      return false;
    }
    TrazaPrintf("path_config=%s, longConfig=%d", path_config, static_cast<int>(config->size()));
    texto_config_ = QuitaBlancos(*config);
  }

  if (!MismoError(anterior, *ObtenErrorP30())) return formato_erroneo(__LINE__);
  return true;
}
