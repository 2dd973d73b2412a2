#include "sessions/equipos_simulados.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/fichero_compacto.h"
#include "profiles/handles_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFuente = "gestor_interno";

bool EligeSinDialogo(const ELECCION_CONFIGURACION& eleccion, std::string* path) {
  const TarsyFendral* f = TarsyFendralPrograma();
  if (!eleccion.ofrece_fendral || f == nullptr || f->GetPathCfg() == nullptr || *f->GetPathCfg() == '\0') {
    return false;
  }
  *path = f->GetPathCfg();
  return true;
}

EligeConfiguracion& Eleccion() {
  static EligeConfiguracion e = EligeSinDialogo;
  return e;
}

// An entry being built: what is not handed over to the list goes with it.
struct EquipoEnCurso {
  explicit EquipoEnCurso(uint8_t dir) : equipo(new PAR_EQ{}) { equipo->dir = dir; }
  ~EquipoEnCurso() {
    if (equipo == nullptr) return;
    CierraConexionP30(nullptr, equipo);
    if (equipo->p_list_BP != nullptr) LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(equipo->p_list_BP));
    delete equipo;
  }
  EquipoEnCurso(const EquipoEnCurso&) = delete;
  EquipoEnCurso& operator=(const EquipoEnCurso&) = delete;
  PAR_EQ* Entrega() {
    PAR_EQ* e = equipo;
    equipo = nullptr;
    return e;
  }
  PAR_EQ* equipo;
};

bool EsCompacto(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".CPT" || ext == ".cpt";
}

// A compact configuration becomes the ".cfp" of the same name beside it; the
// path of that ".cfp" even when it could not be written (reported).
std::string CfpDeCompacto(const std::string& path_cpt) {
  FICHERO_COMPACTO fichero{};
  std::string identificador, version, checksum, extraido;
  const bool res =
      ObtenerDatosConfiguracionHAZdeCPT(path_cpt, fichero, identificador, version, checksum, nullptr, &extraido);
  ASERCION_TEXTO(res, "res == true");
  const std::string cfp = fs::path(path_cpt).replace_extension("cfp").string();
  std::error_code ec;
  if (!res || !fs::copy_file(extraido, cfp, fs::copy_options::overwrite_existing, ec)) {
    ErrorVerbose(ec ? ec.value() : ENOENT, __FILE__, __LINE__, false);
  }
  return cfp;
}

// The configuration of an entry whose profile takes one.
void EligeConfiguracionEquipo(PAR_EQ* equipo, const CAB_61850& cabecera, TIPO_SESION tipo) {
  ELECCION_CONFIGURACION eleccion;
  eleccion.nombre = Formato("%03d.%s", equipo->dir, equipo->identificador);
  eleccion.ofrece_fendral = true;
  eleccion.tipo = tipo;
  eleccion.nombre_sin_asteriscos = CopiaSinAsteriscos(cabecera.nombre, 0);
  eleccion.nombre_asteriscos_x = CopiaAsteriscosAX(cabecera.nombre, 0);
  eleccion.ident_cabecera = std::string(cabecera.identificador, strnlen(cabecera.identificador,
                                                                          sizeof cabecera.identificador));
  eleccion.identificador = equipo->identificador;
  std::string path;
  if (!Eleccion() || !Eleccion()(eleccion, &path) || path.empty()) return;
  if (EsCompacto(path)) path = CfpDeCompacto(path);
  // A path that does not fit is not stored cut: the device goes without it.
  if (path.size() >= sizeof equipo->path_cfp) {
    ASERCION_TEXTO(false, "sizeof(p_par_eq->path_cfp)>strlen(path_config)");
    return;
  }
  std::memcpy(equipo->path_cfp, path.c_str(), path.size() + 1);
  equipo->hay_cfp = true;
}

// The companion tool's checksum, when it handed one over, must be among the
// profile's compatible ones.
bool ChecksumCompatible(PAR_EQ* equipo, const std::string& path_prp) {
  const TarsyFendral* f = TarsyFendralPrograma();
  int chksum = 0;
  if (f == nullptr || !f->LeeChkSum(&chksum)) return true;
  OPCIONES_PERFIL opciones{};
  uint32_t chks[MAX_CHKS_COMPATIBLES] = {};
  ObtenOpcionesPerfil(&equipo->num_chks_compatibles, chks, MAX_CHKS_COMPATIBLES, path_prp, &opciones);
  bool compatible = false;
  for (int32_t i = 0; i < equipo->num_chks_compatibles && i < MAX_CHKS_COMPATIBLES; ++i) {
    equipo->chks_compatibles[i] = static_cast<int32_t>(chks[i]);
    compatible = compatible || chks[i] == static_cast<uint32_t>(chksum);
  }
  if (!compatible) MensajeBox("%s", "Chksum not compatible");
  return compatible;
}

PAR_EQ* CreaEquipoElegido(uint8_t dir, int32_t indice, SESION_INT* ses) {
  EquipoEnCurso en_curso(dir);
  PAR_EQ* equipo = en_curso.equipo;
  const std::string ident = DameIdentSimulado(indice);
  if (ident.empty()) return nullptr;  // an index outside the list, reported
  const char* path = TablaPerfiles().ObtenCadena(ident.c_str(), 1);
  if (path == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }
  const std::string path_prp = path;
  if (!ChecksumCompatible(equipo, path_prp)) return nullptr;
  if (path_prp.size() >= sizeof equipo->path_prp) {
    ASERCION_TEXTO(false, "sizeof(p_par_eq->path_prp)>strlen(p_nom_fich_prp)");
    return nullptr;
  }
  std::memcpy(equipo->path_prp, path_prp.c_str(), path_prp.size() + 1);

  TextoEstado(-1, -1, Traduce("Lee perfil"));
  TrazaPrintf("%s", path_prp.c_str());
  LISTA_BLOQUES_PRC* handle = ObtenHandlePProc(path_prp.c_str());
  BorraTextoEstado();
  if (!HandlePProcValido(handle)) return nullptr;
  equipo->p_list_BP = handle;

  const char* clave = TablaPerfiles().ObtenClave(path_prp.c_str(), 0);
  std::snprintf(equipo->identificador, sizeof equipo->identificador, "%s", clave != nullptr ? clave : "");
  const auto* cabecera = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
  ASERCION_TEXTO(cabecera != nullptr, "p_cab_61850 != NULL");
  equipo->hay_cfp = false;
  equipo->path_cfp[0] = '\0';
  if (cabecera != nullptr && cabecera->con_configuracion == 1) EligeConfiguracionEquipo(equipo, *cabecera, ses->tipo);

  std::snprintf(equipo->nombre_largo, sizeof equipo->nombre_largo, "%03d.%.59s", dir, equipo->identificador);
  std::snprintf(equipo->nombre, sizeof equipo->nombre, "%03d.%.59s", dir, equipo->identificador);
  const auto* recursos = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(handle, "CFG_RECURSOS"));
  equipo->p_protocolo = nullptr;
  equipo->p_xml = nullptr;

  TrazaPrintf("Inic AbCon");
  const bool abierta =
      AbreConexionP30(ses, equipo, path_prp.c_str(), recursos ? recursos->contadores[0] : 0,
                      recursos ? recursos->contadores[1] : 0, recursos ? recursos->contadores[2] : 0,
                      recursos ? recursos->contadores[3] : 0, recursos ? recursos->n_rec_sens : 0,
                      recursos ? recursos->p_rec_sens : nullptr, recursos ? recursos->n_rec_mags : 0,
                      recursos ? recursos->p_rec_mags : nullptr);
  if (!abierta) {
    ERROR_P30 error;
    ObtenUltimoErrorP30(&error);
    MuestraErrorProtocolo(&error);
    MensajeBox(TraduceFormato("Falla AbreConexionP30,%s, %d"), kFuente, __LINE__);
    BorraTextoEstado();
    return nullptr;
  }
  TrazaPrintf("Fin AbCon");
  return en_curso.Entrega();
}

}  // namespace

std::string DameIdentSimulado(int32_t indice) {
  const int32_t num_idents = TablaPerfiles().Numero();
  ASERCION_TEXTO(0 <= indice, "0 <= val_dir");
  ASERCION_TEXTO(indice < num_idents, "val_dir < num_idents");
  if (indice < 0 || indice >= num_idents) return {};
  const char* clave = TablaPerfiles().ObtenEntrada(indice).clave;
  return clave != nullptr ? clave : "";
}

void FijaEleccionConfiguracion(EligeConfiguracion elige) {
  Eleccion() = elige ? std::move(elige) : EligeConfiguracion(EligeSinDialogo);
}

LISTA_PAR_EQ* CreaEquiposSimuladosElegidos(const int32_t indices[kNumDireccionesSimuladas], SESION_INT* ses) {
  if (indices == nullptr || ses == nullptr) return nullptr;
  auto lista = std::make_unique<LISTA_PAR_EQ>();
  for (int dir = 0; dir < kNumDireccionesSimuladas; ++dir) {
    if (indices[dir] == -1) continue;
    if (PAR_EQ* equipo = CreaEquipoElegido(static_cast<uint8_t>(dir), indices[dir], ses)) lista->push_back(equipo);
  }
  if (lista->empty()) {
    MensajeBox("%s", Traduce("No se ha podido abrir ninguna sesión"));
    return nullptr;
  }
  return lista.release();
}
