/*
 * Builds, checks and sorts the candidate configuration files for a device, and turns a file or a
 * dialog's answer into a choice. A file becomes a row through LeeIdentificacionCfpCpt, and
 * CompruebaModeloFicheroCfpCpt then judges that row against the device; both the list and the file
 * dialog's preview take this path, in that order. Sorting works on indexes and leaves the rows
 * where they are. The sort state is one static object shared by its callers.
 */
#include "sessions/eleccion_cfg.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "profiles/fichero_cfg.h"
#include "profiles/fichero_compacto.h"
#include "platform/read_regular.h"
#include "profiles/identificacion_perfil.h"

namespace fs = std::filesystem;

namespace {

// The extension without its dot.
std::string Extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // An empty extension stays empty, so a name without one matches neither "cfp" nor "cpt".
  if (!ext.empty()) ext.erase(0, 1);
  return ext;
}

bool ExtensionEs(const std::string& path, const char* ext) {
  return CompararSinMayusculas(Extension(path).c_str(), ext) == 0;
}

bool LanzadoConParametrosFendral() {
  const TarsyFendral* f = TarsyFendralPrograma();
  return f != nullptr && f->GetIdiomaTexto() != nullptr;
}

std::string ModelosTodos() {
  return Formato("[%s]", Traduce("Todos"));
}

// Extension outranks name: "b.cfp" comes before "a.cpt". Only equal extensions bring the whole
// path into play.
int ComparaPaths(const std::string& a, const std::string& b) {
  const int c = CompararSinMayusculas(Extension(a).c_str(), Extension(b).c_str());
  return c != 0 ? c : CompararSinMayusculas(a.c_str(), b.c_str());
}

const std::string& Clave(const FILA_CFP_CPT& f, int columna) {
  return columna == 0 ? f.identificador : columna == 1 ? f.path : f.modelos;
}

}  // namespace

// The row is written only once identification has succeeded, so a false result leaves it
// untouched. valido is never set here; the caller decides it. Identifier "A", version "2" and
// checksum "7F" give "A_2_7F".
bool LeeIdentificacionCfpCpt(const std::string& path, FILA_CFP_CPT* fila) {
  if (ExtensionEs(path, "cfp")) {
    std::string identificador, version, checksum;
    const bool res = ObtenIdentConfiguracion(path, identificador, &version, &checksum, nullptr);
    ASERCION_TEXTO(res, "res == true");
    if (!res) return false;
    fila->path = path;
    fila->identificador = identificador + "_" + version + "_" + checksum;
    fila->modelos = ModelosTodos();
    fila->formato = TieneBloqueCfgBrimwell(path) ? 1 : 0;
    return true;
  }
  FICHERO_COMPACTO fichero{};
  std::string identificador, version, checksum;
  if (!ObtenerDatosConfiguracionHAZdeCPT(path, fichero, identificador, version, checksum, nullptr, nullptr)) {
    return false;
  }
  fila->path = path;
  fila->identificador = identificador + "_" + version + "_" + checksum;
  fila->modelos = fichero.nomperfil;
  // Both letters map onto the same two formats as a ".cfp". Any other letter is reported by the
  // assertion, yet the row is still accepted, as format 0.
  switch (fichero.fich_configuracion.tipofichero) {
    case 'I': fila->formato = 0; break;
    case 'Z': fila->formato = 1; break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      fila->formato = 0;
      break;
  }
  return true;
}

bool CompruebaModeloFicheroCfpCpt(const FILA_CFP_CPT& fila, const ELECCION_CONFIGURACION& eleccion,
                                  std::string* mensaje) {
  if (ExtensionEs(fila.path, "cpt")) {
    // One match is enough, but it must be the whole text, apart from case.
    for (const std::string* ref : {&eleccion.nombre_sin_asteriscos, &eleccion.nombre_asteriscos_x,
                                   &eleccion.ident_cabecera, &eleccion.identificador}) {
      if (CompararSinMayusculas(fila.modelos.c_str(), ref->c_str()) == 0) return true;
    }
    if (mensaje != nullptr) {
      *mensaje = Formato("%s(%s; %s, %s)", Traduce("Modelo no coincidente"), fila.modelos.c_str(),
                         eleccion.ident_cabecera.c_str(), eleccion.nombre_sin_asteriscos.c_str());
    }
    return false;
  }
  // The companion tool offers its own files for simulation and emulation.
  if (eleccion.tipo != SES_PROCOME30 && eleccion.ofrece_fendral) return true;
  // Files that are not CPT get this far. Without the Brimwell block they carry format 0 and are
  // refused.
  if (LanzadoConParametrosFendral() || fila.formato == 0) {
    if (mensaje != nullptr) *mensaje = Traduce("Formato no soportado por Setara");
    return false;
  }
  return true;
}

// Rows come out unsorted, configurations first and then CPTs; OrdenaFilasCfpCpt gives the display
// order.
std::vector<FILA_CFP_CPT> CargaConfiguraciones(const ELECCION_CONFIGURACION& eleccion) {
  std::vector<FILA_CFP_CPT> filas;
  const CClaveCadena& cfgs = TablaConfiguraciones();
  for (int32_t i = 0; i < cfgs.Numero(); ++i) {
    const CClaveCadena::Entrada e = cfgs.ObtenEntrada(i);
    FILA_CFP_CPT f;
    f.identificador = e.clave;
    f.path = e.cadena;
    f.modelos = ModelosTodos();
    f.formato = TieneBloqueCfgBrimwell(f.path) ? 1 : 0;
    f.valido = 1;
    filas.push_back(std::move(f));
  }
  const CClaveCadena& cpts = TablaCpts();
  for (int32_t i = 0; i < cpts.Numero(); ++i) {
    const CClaveCadena::Entrada e = cpts.ObtenEntrada(i);
    FILA_CFP_CPT f;
    // A CPT gone unreadable since the scan stays out of the list.
    if (LeeIdentificacionCfpCpt(e.cadena, &f)) {
      f.valido = CompruebaModeloFicheroCfpCpt(f, eleccion, nullptr) ? 1 : 0;
    } else {
      // The row is still added below, under its registered key and path, with no models text and
      // marked as not valid.
      f.identificador = e.clave;
      f.path = e.cadena;
      f.valido = 0;
    }
    filas.push_back(std::move(f));
  }
  return filas;
}

ORDEN_CFP_CPT& OrdenCfpCpt() {
  static ORDEN_CFP_CPT orden;
  return orden;
}

// Each column remembers its own direction. From the initial state, clicking 1 sorts by path
// ascending, clicking 1 again makes it descending, and going to 0 and back to 1 finds it still
// descending.
void PulsaColumnaCfpCpt(ORDEN_CFP_CPT& orden, int columna) {
  if (columna < 0 || columna > 2) return;
  if (orden.columna == columna) {
    orden.ascendente[columna] = !orden.ascendente[columna];
  } else {
    orden.columna = columna;
  }
}

bool ComparaFilasCfpCpt(const FILA_CFP_CPT& a, const FILA_CFP_CPT& b, const ORDEN_CFP_CPT& orden) {
  static constexpr int kClaves[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
  // An out-of-range column falls back to identity, which also keeps the index into kClaves within
  // bounds.
  const int columna = orden.columna >= 0 && orden.columna <= 2 ? orden.columna : 0;
  for (int k : kClaves[columna]) {
    const int c = k == 1 ? ComparaPaths(a.path, b.path)
                         : CompararSinMayusculas(Clave(a, k).c_str(), Clave(b, k).c_str());
    // Ties have already gone on to the next key, so reversing the direction keeps the order
    // strict. Rows equal in all three keys compare false both ways, as std::stable_sort requires.
    if (c != 0) return orden.ascendente[k] ? c < 0 : c > 0;
  }
  return false;
}

// Element i of the result is the position in filas of the row shown at place i, so {2, 0, 1} shows
// filas[2] first. Equal rows keep their loading order.
std::vector<int> OrdenaFilasCfpCpt(const std::vector<FILA_CFP_CPT>& filas, const ORDEN_CFP_CPT& orden) {
  std::vector<int> indices(filas.size());
  std::iota(indices.begin(), indices.end(), 0);
  std::stable_sort(indices.begin(), indices.end(),
                   [&](int a, int b) { return ComparaFilasCfpCpt(filas[a], filas[b], orden); });
  return indices;
}

const char* NombreFormatoCfpCpt(uint8_t formato) {
  return formato == 1 ? "Brimwell" : "Fendral";
}

std::string FiltroExaminarCfpCpt(TIPO_SESION tipo) {
  // The filter is made of pairs of label and pattern separated by bars, closed by a double bar.
  if (tipo != SES_EMULACION && LanzadoConParametrosFendral()) return "(*.cpt)|*.cpt||";
  return "(*.cfp)|*.cfp|(*.cpt)|*.cpt||";
}

// The early returns leave all five values empty and aceptable false.
IDENTIFICACION_FICHERO_CFP_CPT IdentificaFicheroCfpCpt(const std::string& path,
                                                       const ELECCION_CONFIGURACION& eleccion) {
  IDENTIFICACION_FICHERO_CFP_CPT r;
  if (path.empty()) {
    TrazaPrintf("CFileCfpCptDialog::InvalidaValida: sin fichero");
    return r;
  }
  if (!ExtensionEs(path, "cfp") && !ExtensionEs(path, "cpt")) {
    TrazaPrintf("CFileCfpCptDialog::InvalidaValida: extension no valida (%s)", path.c_str());
    return r;
  }
  if (!platform::CanReadRegularFile(path)) {
    TrazaPrintf("CFileCfpCptDialog::InvalidaValida: no se puede leer (%s)", path.c_str());
    return r;
  }
  FILA_CFP_CPT fila;
  if (!LeeIdentificacionCfpCpt(path, &fila)) {
    // The path stays visible while the other four values say the format is not valid.
    r.valores[0] = path;
    for (int i = 1; i < 5; ++i) r.valores[i] = Traduce("Formato no válido");
    return r;
  }
  // The message is written only on a refusal, so it stays empty for an acceptable file.
  r.aceptable = CompruebaModeloFicheroCfpCpt(fila, eleccion, &r.valores[4]);
  r.valores[0] = fila.path;
  r.valores[1] = fila.identificador;
  r.valores[2] = fila.modelos;
  r.valores[3] = NombreFormatoCfpCpt(fila.formato);
  return r;
}

bool EligeFicheroCfpCpt(const ELECCION_CONFIGURACION& eleccion, std::string* path,
                        const DialogoEleccionCfpCpt& dialogo) {
  const TarsyFendral* f = TarsyFendralPrograma();
  if (eleccion.ofrece_fendral && f != nullptr && f->GetPathCfg() != nullptr && *f->GetPathCfg() != '\0') {
    *path = f->GetPathCfg();
    return true;
  }
  // Clearing first keeps a path left from an earlier choice from passing as this dialog's answer.
  path->clear();
  if (!dialogo) return false;
  return dialogo(eleccion, path) && !path->empty();
}
