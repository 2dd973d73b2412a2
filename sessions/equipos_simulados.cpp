#include "sessions/equipos_simulados.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "comms/CtlClave.h"
#include "comms/clave_equipo.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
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
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/textos_error_p30.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "protocol/Procome30.h"
#include "sessions/documentos_xml.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFuente = "gestor_interno";
// A simulated device's configuration, in the work folder.
const platform::WorkFileName kCfpSimulado("temp_cfp.cfp");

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

ExtraccionCIDTCF& Extraccion() {
  static ExtraccionCIDTCF e;
  return e;
}

bool& PendienteSiembra() {
  static bool pendiente = true;
  return pendiente;
}

// An entry being built: what is not handed over to the list goes with it.
struct EquipoEnCurso {
  explicit EquipoEnCurso(uint8_t dir) : equipo(new PAR_EQ{}) { equipo->dir = dir; }
  explicit EquipoEnCurso(PAR_EQ* e) : equipo(e) {}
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
// path of that ".cfp" even when it could not be written (reported). A file
// that cannot be read gives no configuration: whatever an earlier extraction
// left in the temporary folder belongs to another file.
std::string CfpDeCompacto(const std::string& path_cpt) {
  FICHERO_COMPACTO fichero{};
  std::string identificador, version, checksum, extraido;
  const bool res =
      ObtenerDatosConfiguracionHAZdeCPT(path_cpt, fichero, identificador, version, checksum, nullptr, &extraido);
  ASERCION_TEXTO(res, "res == true");
  if (!res) return {};
  const std::string cfp = fs::path(path_cpt).replace_extension("cfp").string();
  int error = 0;
  if (!platform::CopyToRegularFile(extraido, cfp, &error)) {
    ErrorVerbose(error != 0 ? error : ENOENT, __FILE__, __LINE__, false);
  }
  return cfp;
}

// The path into the entry; one that does not fit is not stored cut: the
// device goes without it.
bool GuardaPathCfp(PAR_EQ* equipo, const std::string& path) {
  if (!GuardaRutaEquipo(equipo->path_cfp, sizeof equipo->path_cfp, path)) return false;
  equipo->hay_cfp = true;
  return true;
}

// The configuration of an entry whose profile takes one, chosen by the user.
// A stored simulation session shows the header's name as it is in the three
// pattern places and takes a compact file as it was chosen.
void EligeConfiguracionEquipo(PAR_EQ* equipo, const CAB_61850& cabecera, TIPO_SESION tipo, const char* modelo,
                              bool sesion_guardada) {
  ELECCION_CONFIGURACION eleccion;
  const std::string nombre(cabecera.nombre, strnlen(cabecera.nombre, sizeof cabecera.nombre));
  eleccion.nombre = Formato("%03d.%s", equipo->dir, modelo);
  eleccion.ofrece_fendral = true;
  eleccion.tipo = tipo;
  if (sesion_guardada) {
    eleccion.nombre_sin_asteriscos = eleccion.nombre_asteriscos_x = eleccion.ident_cabecera = nombre;
    eleccion.identificador = modelo;
  } else {
    eleccion.nombre_sin_asteriscos = CopiaSinAsteriscos(nombre.c_str(), 0);
    eleccion.nombre_asteriscos_x = CopiaAsteriscosAX(nombre.c_str(), 0);
    eleccion.ident_cabecera =
        std::string(cabecera.identificador, strnlen(cabecera.identificador, sizeof cabecera.identificador));
    eleccion.identificador = equipo->identificador;
  }
  std::string path;
  if (!Eleccion() || !Eleccion()(eleccion, &path) || path.empty()) return;
  if (!sesion_guardada && EsCompacto(path)) path = CfpDeCompacto(path);
  if (path.empty()) return;
  GuardaPathCfp(equipo, path);
}

// The configuration the command line names (-CONFIG): a ".CID" or ".TCF" file
// gives the command line's model's configuration extracted into the
// temporary folder, any other file is taken as it is. False when the
// extraction failed; the XML layer's reason, when it refused the file.
bool ConfiguracionLineaComandos(PAR_EQ* equipo) {
  MotivoConfiguracionLineaComandos().clear();
  const CLineaComandos* linea = LineaComandosPrograma();
  const char* config = linea != nullptr ? linea->GetConfig() : nullptr;
  if (config == nullptr || *config == '\0') return true;
  std::string extension = fs::path(config).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension != "CID" && extension != "TCF") {
    GuardaPathCfp(equipo, config);
    return true;
  }

  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string destino = std::string(cfg != nullptr ? cfg->GetPathTmp() : "") + kCfpSimulado.pattern();
  const char* modelo = linea->GetModelo() != nullptr ? linea->GetModelo() : "";
  if (!Extraccion() || !Extraccion()(config, destino, extension, modelo)) {
    if (ModoAppPrograma() == nullptr) {
      ERROR_P30 error;
      ObtenUltimoErrorP30(&error);
    }
    TrazaPrintf("ExtraeConfiguracionDeCIDTCF: %s", config);
    // A file the XML layer could not read (too large, too deep, not
    // well-formed) leaves its record, which names it: the extraction made a
    // document of its own, so the record is its.
    const DOCUMENTOS_XML& d = DocumentosXML();
    if (d.DameEstadoXML != nullptr && d.DameEstadoXML() != 0 && d.TextoEstadoXML != nullptr) {
      MotivoConfiguracionLineaComandos() = EnUnaLinea(d.TextoEstadoXML());
    }
    return false;
  }
  GuardaPathCfp(equipo, destino);
  return true;
}

// The access code of a stored simulation session, asked until it is typed
// right; false when the user cancels. The right code goes to the entry.
bool PideCodigoSesion(PAR_EQ* equipo) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  std::string codigo =
      platform::Utf8ToCp1252(cfg != nullptr ? LeeCodigoSesionSimulada(cfg->GetPathFicheroIni()) : std::string());
  bool correcto = false;
  for (bool primera = true;; primera = false) {
    uint8_t tecleado[TAM_CLAVE_EQUIPO] = {};
    CDlgClave dialogo(platform::kNoWindow, equipo->dir, MAX_CLAVE_SOLA, primera, tecleado);
    const bool aceptado = dialogo.DoModal() == IDOK;
    const std::size_t n = strnlen(reinterpret_cast<const char*>(tecleado), sizeof tecleado);
    correcto = aceptado && n == codigo.size() && std::memcmp(tecleado, codigo.data(), n) == 0;
    if (correcto && n < sizeof equipo->clave) std::memcpy(equipo->clave, tecleado, n + 1);
    volatile uint8_t* p = tecleado;
    for (std::size_t i = 0; i < sizeof tecleado; ++i) p[i] = 0;
    if (!aceptado || correcto) break;
  }
  volatile char* p = codigo.data();
  for (std::size_t i = 0; i < codigo.size(); ++i) p[i] = 0;
  return correcto;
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
  if (!compatible) MensajeFallo("%s", "Chksum not compatible");
  return compatible;
}

enum class Constructor { Elegidos, Preasignados, Sesion };

// How one address ended: its entry, left out, or the end of the whole build.
struct Resultado {
  PAR_EQ* equipo = nullptr;
  bool termina = false;
};

// One address of a builder: the profile of the model, the configuration, the
// names and the protocol object opened on the profile.
Resultado CreaEquipo(Constructor constructor, uint8_t dir, const std::string& modelo, SESION_INT* ses) {
  const Resultado salta;
  const Resultado termina{nullptr, true};
  const bool preasignado = constructor == Constructor::Preasignados;
  const bool sesion = constructor == Constructor::Sesion;
  EquipoEnCurso en_curso(dir);
  PAR_EQ* equipo = en_curso.equipo;
  if (sesion && !PideCodigoSesion(equipo)) return salta;
  if (sesion) {
    SiembraGeneradorUnaVez();
    ASERCION_TEXTO(TablaPerfiles().Numero() != 0, "num_idents != 0");
  }
  if (modelo.empty()) return preasignado ? termina : salta;  // an index outside the list, reported
  const char* path = TablaPerfiles().ObtenCadena(modelo.c_str(), 1);
  if (path == nullptr) {
    if (preasignado) return termina;
    ASERCION_TEXTO(false, "FALSE");
    return salta;
  }
  const std::string path_prp = path;
  if (constructor == Constructor::Elegidos && !ChecksumCompatible(equipo, path_prp)) return salta;
  if (!GuardaRutaEquipo(equipo->path_prp, sizeof equipo->path_prp, path_prp)) return preasignado ? termina : salta;

  TextoEstado(-1, -1, Traduce("Lee perfil"));
  TrazaPrintf("%s", preasignado ? "Obtenhandle antes" : path_prp.c_str());
  LISTA_BLOQUES_PRC* handle = ObtenHandlePProc(path_prp.c_str());
  if (preasignado) TrazaPrintf("Obtenhandle despues");
  BorraTextoEstado();
  if (!HandlePProcValido(handle)) return preasignado ? termina : salta;
  equipo->p_list_BP = handle;

  if (!sesion) {
    const char* clave = TablaPerfiles().ObtenClave(path_prp.c_str(), 0);
    std::snprintf(equipo->identificador, sizeof equipo->identificador, "%s", clave != nullptr ? clave : "");
  }
  const auto* cabecera = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
  ASERCION_TEXTO(cabecera != nullptr, "p_cab_61850 != NULL");
  equipo->hay_cfp = false;
  equipo->path_cfp[0] = '\0';
  if (cabecera != nullptr && cabecera->con_configuracion == 1) {
    if (!preasignado) {
      EligeConfiguracionEquipo(equipo, *cabecera, ses->tipo, sesion ? modelo.c_str() : equipo->identificador, sesion);
    } else if (!ConfiguracionLineaComandos(equipo)) {
      return termina;
    }
  }

  const char* nombre = sesion ? modelo.c_str() : equipo->identificador;
  std::snprintf(equipo->nombre_largo, sizeof equipo->nombre_largo, "%03d.%.59s", dir, nombre);
  std::snprintf(equipo->nombre, sizeof equipo->nombre, "%03d.%.59s", dir, nombre);
  const auto* recursos = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(handle, "CFG_RECURSOS"));
  equipo->p_protocolo = nullptr;
  equipo->p_xml = nullptr;

  if (sesion) TextoEstado(-1, -1, Traduce("Conectando..."));
  TrazaPrintf("Inic AbCon");
  PrimerFalloEscrituraFichero() = FalloEscrituraLinea{};
  const bool abierta =
      AbreConexionP30(ses, equipo, path_prp.c_str(), recursos ? recursos->contadores[0] : 0,
                      recursos ? recursos->contadores[1] : 0, recursos ? recursos->contadores[2] : 0,
                      recursos ? recursos->contadores[3] : 0, recursos ? recursos->n_rec_sens : 0,
                      recursos ? recursos->p_rec_sens : nullptr, recursos ? recursos->n_rec_mags : 0,
                      recursos ? recursos->p_rec_mags : nullptr);
  if (!abierta) {
    ERROR_P30 error;
    ObtenUltimoErrorP30(&error);
    MuestraErrorAperturaP30(&error);
    MensajeFallo(TraduceFormato("Falla AbreConexionP30,%s, %d"), kFuente, __LINE__);
    BorraTextoEstado();
    return salta;
  }
  if (sesion) BorraTextoEstado();
  TrazaPrintf("Fin AbCon");
  return Resultado{en_curso.Entrega(), false};
}

// The builders' end: none (after its message) when no address opened.
LISTA_PAR_EQ* FinLista(std::unique_ptr<LISTA_PAR_EQ> lista) {
  if (lista->empty()) {
    MensajeFallo("%s", Traduce("No se ha podido abrir ninguna sesión"));
    return nullptr;
  }
  return lista.release();
}

// Frees the entries built so far of a build that ends with none.
void DescartaLista(LISTA_PAR_EQ* lista) {
  for (PAR_EQ* equipo : *lista) EquipoEnCurso descarte(equipo);
  lista->clear();
}

LISTA_PAR_EQ* CreaEquiposPorIndices(Constructor constructor, const int32_t indices[kNumDireccionesSimuladas],
                                    SESION_INT* ses) {
  if (indices == nullptr || ses == nullptr) return nullptr;
  auto lista = std::make_unique<LISTA_PAR_EQ>();
  for (int dir = 0; dir < kNumDireccionesSimuladas; ++dir) {
    if (indices[dir] == -1) continue;
    const Resultado r = CreaEquipo(constructor, static_cast<uint8_t>(dir), DameIdentSimulado(indices[dir]), ses);
    if (r.termina) {
      DescartaLista(lista.get());
      return nullptr;
    }
    if (r.equipo != nullptr) lista->push_back(r.equipo);
  }
  return FinLista(std::move(lista));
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

bool EligeConfiguracionInstalada(const ELECCION_CONFIGURACION& eleccion, std::string* path) {
  return Eleccion()(eleccion, path);
}

LISTA_PAR_EQ* CreaEquiposSimuladosElegidos(const int32_t indices[kNumDireccionesSimuladas], SESION_INT* ses) {
  return CreaEquiposPorIndices(Constructor::Elegidos, indices, ses);
}

LISTA_PAR_EQ* CreaEquiposSimuladosPreasignados(const int32_t indices[kNumDireccionesSimuladas], SESION_INT* ses) {
  return CreaEquiposPorIndices(Constructor::Preasignados, indices, ses);
}

bool SiembraGeneradorUnaVez() {
  if (!PendienteSiembra()) return false;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  PendienteSiembra() = false;
  return true;
}

void FijaExtraccionCIDTCF(ExtraccionCIDTCF extrae) {
  Extraccion() = std::move(extrae);
}

std::string& MotivoConfiguracionLineaComandos() {
  static std::string motivo;
  return motivo;
}

std::string LeeCodigoSesionSimulada(const std::string& path_ini) {
  platform::IniFile ini;
  if (!ini.Load(path_ini)) return "";
  return ini.Get("SIMULACION", "codigo").value_or("");
}

LISTA_PAR_EQ* CreaEquiposSimuladosSesion(int num_dirs, const uint8_t* mascara, SESION_INT* ses) {
  if (mascara == nullptr || ses == nullptr) return nullptr;
  auto lista = std::make_unique<LISTA_PAR_EQ>();
  const int fin = num_dirs < kNumDireccionesSimuladas ? num_dirs : kNumDireccionesSimuladas;
  for (int dir = 0; dir < fin; ++dir) {
    if ((mascara[dir / 8] & (1u << (dir % 8))) == 0) continue;
    const Resultado r = CreaEquipo(Constructor::Sesion, static_cast<uint8_t>(dir), kModeloSesionSimulada, ses);
    if (r.equipo != nullptr) lista->push_back(r.equipo);
  }
  return FinLista(std::move(lista));
}
