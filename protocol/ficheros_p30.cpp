#include "protocol/ficheros_p30.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/segmentos_cp30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/ProtocoloP30.h"
#include "platform/read_regular.h"

namespace {

constexpr uint8_t kFunFicheros = 254;
constexpr uint8_t kInfCompilado = 11;
constexpr uint8_t kInfComprimido = 12;
constexpr uint8_t kInfIdioma = 15;
constexpr uint8_t kInfCurvaSEF = 99;
constexpr uint8_t kInfCurvaHAZ = 14;
// A HAZ or PUQ curve: a 30-octet head, then points of 64 two-octet values.
constexpr std::size_t kCabeceraCurvaHAZ = 30;
constexpr std::size_t kValoresPuntoCurva = 64;
// What the 32-bit length fields of the wrappings can announce.
constexpr std::size_t kMaxFichero = std::numeric_limits<uint32_t>::max() - 4;

enum class Lectura { kBien, kNoAbre, kNoCierra };

// The whole file in datos. A file that cannot be opened, read to its end or
// is larger than a length field holds gives kNoAbre; a failed close after a
// whole read gives kNoCierra with the octets read.
Lectura LeeFichero(const char* path, std::vector<uint8_t>* datos) {
  datos->clear();
  if (path == nullptr) return Lectura::kNoAbre;
  std::FILE* f = platform::OpenRegularFileForReading(path, "rb");
  if (f == nullptr) return Lectura::kNoAbre;
  uint8_t bloque[65536];
  bool bien = true;
  // Bounded by the file's end and by the largest length a wrapping carries.
  for (;;) {
    const std::size_t n = std::fread(bloque, 1, sizeof bloque, f);
    if (datos->size() + n > kMaxFichero) {
      bien = false;
      break;
    }
    datos->insert(datos->end(), bloque, bloque + n);
    if (n < sizeof bloque) {
      bien = std::ferror(f) == 0;
      break;
    }
  }
  const bool cerrado = std::fclose(f) == 0;
  if (!bien) {
    datos->clear();
    return Lectura::kNoAbre;
  }
  return cerrado ? Lectura::kBien : Lectura::kNoCierra;
}

void Pon16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(static_cast<uint8_t>(x));
  v->push_back(static_cast<uint8_t>(x >> 8));
}

void Pon32(std::vector<uint8_t>* v, uint32_t x) {
  Pon16(v, x);
  Pon16(v, x >> 16);
}

// Records the code with the code it replaces as first detail; the other
// fields stay.
void AnotaSobrePrevio(int codigo, int linea) {
  const ERROR_P30* e = ObtenErrorP30();
  AnotaErrorP30(codigo, linea, e->valor, e->codigo, e->detalle[1], e->detalle[2]);
}

// Transfer failures are not recorded over a link time-out, which says more.
void AnotaFalloEnvio(int codigo, int linea) {
  if (ObtenErrorP30()->codigo != ERR_NOCONEXION) AnotaSobrePrevio(codigo, linea);
}

// The link's failure of a configuration send that stops here, or the
// device's refusal (too, cin) when the link had none. tomado: the device may
// have taken the compiled file, which only a link failure leaves unknown.
void AnotaFalloConfiguracion(bool tomado, int too, uint16_t cin) {
  const uint16_t error = ErrorEnlace();
  FalloEnvioConfiguracion() = {error, tomado && error != ERR_ENLACE_OK, error == ERR_ENLACE_OK ? too : 0,
                               error == ERR_ENLACE_OK ? cin : uint16_t{0}};
}

void AnotaOrdenRechazada(uint16_t cin, int linea) {
  const ERROR_P30* e = ObtenErrorP30();
  AnotaErrorP30(ERR_ORDEN_NO_EJECUTADA, linea, e->valor, cin, e->detalle[1], e->detalle[2]);
}

}  // namespace

FALLO_ENVIO_CONFIGURACION& FalloEnvioConfiguracion() {
  static FALLO_ENVIO_CONFIGURACION fallo;
  return fallo;
}

bool CProtocoloP30::EnviaConfiguracion(const char* path_compilado, const char* path_comprimido) {
  FalloEnvioConfiguracion() = {};
  std::vector<uint8_t> compilado;
  switch (LeeFichero(path_compilado, &compilado)) {
    case Lectura::kNoAbre: MensajeBox("%s", Traduce("No se puede abrir el fichero compilado")); return false;
    case Lectura::kNoCierra: MensajeBox("%s", Traduce("No se puede cerrar el fichero compilado")); break;
    case Lectura::kBien: break;
  }
  TrazaPrintf("path_cfp_compilado=%s, LongitudCom=%d", path_compilado, static_cast<int>(compilado.size()));
  if (compilado.empty()) {
    MensajeBox("%s", Traduce("Fichero compilado vacío"));
    return false;
  }
  std::vector<uint8_t> comprimido;
  switch (LeeFichero(path_comprimido, &comprimido)) {
    case Lectura::kNoAbre:
      MensajeBox("%s", Traduce("No se puede abrir el fichero perfil configuración"));
      return false;
    case Lectura::kNoCierra:
      MensajeBox("%s", Traduce("No se puede cerrar el fichero perfil configuración"));
      break;
    case Lectura::kBien: break;
  }
  if (comprimido.empty()) {
    MensajeBox("%s", Traduce("Fichero comprimido vacío"));
    return false;
  }
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;

  int* too = &ObtenErrorP30()->codigo;
  TrazaComms("SendConfCompiled");
  TextoEstado(-1, static_cast<int>(compilado.size()), Traduce("Env. compilado"));
  const bool compilado_bien = ::EnviaFicheroGenerico(p_sesion_, p_par_eq_, kInfCompilado, compilado.data(),
                                                     static_cast<uint32_t>(compilado.size()), too, kFunFicheros,
                                                     false);
  BorraTextoEstado();
  if (!compilado_bien) {
    // Its last message gone out, the device may have taken the file whose
    // confirmation the link lost.
    AnotaFalloConfiguracion(TransferenciaCP30().lng_pendiente == 0, *too, 0);
    AnotaFalloEnvio(ERR_ENVIOFICHCOMPILADO, __LINE__);
    return false;
  }
  TrazaComms("SendConfCompressed");
  TextoEstado(-1, static_cast<int>(comprimido.size()), Traduce("Env. comprimido"));
  const bool comprimido_bien = ::EnviaFicheroGenerico(p_sesion_, p_par_eq_, kInfComprimido, comprimido.data(),
                                                      static_cast<uint32_t>(comprimido.size()), too,
                                                      kFunFicheros, false);
  BorraTextoEstado();
  if (!comprimido_bien) {
    AnotaFalloConfiguracion(true, *too, 0);
    AnotaFalloEnvio(ERR_ENVIOFICHPERFIL, __LINE__);
    return false;
  }
  int codigo = 0;
  const uint16_t cin = ::EnviaOrdenConfiguracionCP30_A120(p_sesion_, p_par_eq_, &codigo);
  if (cin != 0) {
    AnotaFalloConfiguracion(true, 0, cin);
    // A device lost to silence or to a restart refused nothing: it is lost,
    // as in the file transfers before the order.
    if (EquipoPerdido()) {
      AnotaSinConexion();
    } else {
      AnotaOrdenRechazada(cin, __LINE__);
    }
    return false;
  }
  return true;
}

bool CProtocoloP30::EnviaIdioma(const char* path_idioma) {
  TrazaComms("Send Language");
  std::vector<uint8_t> fichero;
  if (LeeFichero(path_idioma, &fichero) == Lectura::kNoAbre) {
    MensajeBox("%s", Traduce("No se puede abrir el fichero de idioma"));
    return false;
  }
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  std::vector<uint8_t> envio;
  envio.reserve(fichero.size() + 4);
  Pon32(&envio, static_cast<uint32_t>(fichero.size()));
  envio.insert(envio.end(), fichero.begin(), fichero.end());

  TextoEstado(-1, static_cast<int>(fichero.size()), Traduce("Env.Idioma"));
  const bool aceptado = ::EnviaFicheroGenerico(p_sesion_, p_par_eq_, kInfIdioma, envio.data(),
                                               static_cast<uint32_t>(envio.size()), &ObtenErrorP30()->codigo,
                                               kFunFicheros, false);
  BorraTextoEstado();
  if (!aceptado) {
    // Recorded over a time-out too: the caller tells a language refusal apart.
    AnotaSobrePrevio(ERR_ENVIO_IDIOMA, __LINE__);
    return false;
  }
  int codigo = 0;
  const uint16_t cin = ::EnviaOrdenIdiomaCP30_A120(p_sesion_, p_par_eq_, &codigo);
  if (cin != 0) {
    AnotaOrdenRechazada(cin, __LINE__);
    return false;
  }
  return true;
}

bool CProtocoloP30::EnviaCurvaUsuario(const char* path_curva) {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  std::vector<uint8_t> fichero;
  if (LeeFichero(path_curva, &fichero) == Lectura::kNoAbre) {
    MensajeBox("%s", Traduce("No se puede abrir el fichero curva usuario"));
    MensajeBox("%s", path_curva != nullptr ? path_curva : "");
    return false;
  }
  const int32_t tipo = m_handle_LD != nullptr ? m_handle_LD->tipo_equipo : -1;
  const int tam = static_cast<int>(fichero.size());
  std::vector<uint8_t> envio;
  uint8_t inf = 0;
  if (tipo == TIPO_SEF || tipo == TIPO_XUM) {
    if (tam != kTamCurvaUsuarioSEF) {
      MensajeBox(TraduceFormato("Tamaño de fichero erróneo:%s (%d/%d)"), path_curva, tam, kTamCurvaUsuarioSEF);
      AnotaFalloEnvio(ERR_CURVAUSUARIO, __LINE__);
      return false;
    }
    Pon16(&envio, kTamCurvaUsuarioSEF - kCabeceraCurvaUsuarioSEF);
    envio.insert(envio.end(), fichero.begin() + kCabeceraCurvaUsuarioSEF, fichero.end());
    inf = kInfCurvaSEF;
  } else if (tipo == TIPO_HAZ || tipo == TIPO_PUQ) {
    if (fichero.size() < kCabeceraCurvaHAZ || ((fichero.size() - kCabeceraCurvaHAZ) / 2) % kValoresPuntoCurva != 0) {
      MensajeBox(TraduceFormato("Tamaño de fichero erróneo:%s (%d)"), path_curva, tam);
      AnotaFalloEnvio(ERR_CURVAUSUARIO, __LINE__);
      return false;
    }
    Pon32(&envio, static_cast<uint32_t>(fichero.size()));
    envio.insert(envio.end(), fichero.begin(), fichero.end());
    inf = kInfCurvaHAZ;
  } else {
    // No other kind of device takes a user curve: nothing was sent.
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (!::EnviaFicheroGenerico(p_sesion_, p_par_eq_, inf, envio.data(), static_cast<uint32_t>(envio.size()),
                              &ObtenErrorP30()->codigo, kFunFicheros, false)) {
    AnotaFalloEnvio(ERR_CURVAUSUARIO, __LINE__);
    return false;
  }
  return true;
}

bool CProtocoloP30::PideInf13(uint8_t dir, uint8_t* destino, int32_t longitud) {
  if (p_sesion_ == nullptr) return false;
  std::vector<uint8_t> fichero;
  int time_out = 0;
  if (!PideFicheroCP30_A179_INF13(&p_sesion_->datos_com, dir, &fichero, &time_out)) return false;
  if (longitud < 0 || fichero.size() != static_cast<std::size_t>(longitud)) {
    MensajeBox(TraduceFormato("tkMsgINVALIDSIZE_FILE%sLINE%d"), "ProtocoloP30", __LINE__);
    return false;
  }
  if (destino != nullptr && !fichero.empty()) std::memcpy(destino, fichero.data(), fichero.size());
  return true;
}

bool CProtocoloP30::PideConfiguracionSincrofasores(uint8_t inf, int32_t* longitud, uint8_t* destino) {
  if (p_sesion_ == nullptr || p_par_eq_ == nullptr) return false;
  std::vector<uint8_t> trama;
  if (!PideConfiguracionSincrofasoresCP30_A230(p_sesion_, p_par_eq_, &trama, inf, ObtenErrorP30())) return false;
  // The caller's buffer holds the largest frame a device sends, no more.
  if (trama.size() > static_cast<std::size_t>(kMaxTramaSincrofasores)) return false;
  if (longitud != nullptr) *longitud = static_cast<int32_t>(trama.size());
  if (destino != nullptr && !trama.empty()) std::memcpy(destino, trama.data(), trama.size());
  return true;
}

bool CProtocoloP30::EnviaSeniales(uint8_t dir, const std::vector<SENIAL_ESCRITA>& analogicas,
                                  const std::vector<SENIAL_ESCRITA>& digitales) {
  if (p_sesion_ == nullptr || p_par_eq_ == nullptr) return false;
  // The service empties the lists it is given.
  std::vector<SENIAL_ESCRITA> a = analogicas;
  std::vector<SENIAL_ESCRITA> d = digitales;
  return ::EnviaSeniales(p_sesion_, p_par_eq_, dir, &a, &d);
}

bool PideIdiomaEquipo(SESION_INT* sesion, PAR_EQ* equipo, uint8_t registro[TAM_REGISTRO_IDIOMA]) {
  TextoEstado(-1, 1000, Traduce("Pet.idioma"));
  TrazaComms("Collect Language File");
  uint32_t longitud = 0;
  const bool bien = PideFicheroIdiomaCP30_A179_INF16(sesion, equipo, registro, &longitud, ObtenErrorP30());
  BorraTextoEstado();
  return bien;
}
