// Feeds arbitrary bytes as a settings document to the settings import of a
// small device holding a setting of every type the document carries, logic
// blocks among them, every table asked for. Whatever the bytes, each value
// area (allocated to its exact size) is either answered or left exactly as
// it was, the answered flags are 0 or 1, and nothing is read or written past
// an area. The questions about another model are answered by the recording
// host (its default, Cancel, reads nothing); a second device of another
// hardware version reads the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace {

constexpr int32_t kTablas = 2;

GRUPO_AJUSTES* Grupo(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  std::snprintf(g->acro_agr_ajs, sizeof g->acro_agr_ajs, "%s", acro);
  std::snprintf(g->texto_agr, sizeof g->texto_agr, "%s", acro);
  g->p_LD = ld;
  g->p_padre = padre;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
  }
  return g;
}

NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, int32_t tipo, bool tablas) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "%s", acro);
  a->p_LD = ld;
  a->p_grp_aju = padre;
  a->nivel = padre->nivel + 1;
  a->tiene_tablas = tablas;
  a->tipo_aj = tipo;
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
  return a;
}

// The additional record of a setting with value copies of ancho bytes a table.
template <class R>
R* Registro(NODO_AJUSTE* a, int32_t ancho) {
  auto* r = NuevoRegistro<R>();
  const std::size_t n = static_cast<std::size_t>(ancho) * (a->tiene_tablas ? kTablas : 1);
  r->p_datos_Rele = NuevoRegistro<uint8_t>(n);
  r->p_datos_PC = NuevoRegistro<uint8_t>(n);
  a->inf_adic.p = r;
  return r;
}

OPCION_ENUM* Opciones() {
  auto* ops = NuevoRegistro<OPCION_ENUM>(3);
  for (int k = 0; k < 3; ++k) {
    ops[k].valor = k == 2 ? 16400 : k;
    std::snprintf(ops[k].texto, sizeof ops[k].texto, "Opcion %d", k);
  }
  return ops;
}

LOGICAL_DEVICE* Dispositivo(const char* modelo) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = kTablas;
  std::snprintf(ld->nombre_asteriscos_x, sizeof ld->nombre_asteriscos_x, "%s", modelo);
  ld->UserSD_UniversalOffset = 16384;
  ld->UserSA_UniversalOffset = 2048;
  ld->n_rec_sens = 1;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(1);
  ld->p_rec_sens[0].num_sen_univ = 16400;
  ld->p_grp_ajs = Grupo(ld, nullptr, "AJS");
  GRUPO_AJUSTES* g = Grupo(ld, ld->p_grp_ajs, "G");
  Registro<ADIC_BOOL>(Ajuste(ld, g, "BO", DBOOL, true), 1);
  Registro<ADIC_BOOL>(Ajuste(ld, g, "BI", DBITSIMPLE, false), 1);
  auto* e = Registro<ADIC_ENUM>(Ajuste(ld, g, "U", DDWORDENUM, true), 4);
  e->num_ops = 3;
  e->p_ops_enum = Opciones();
  auto* i = Registro<ADIC_INT32>(Ajuste(ld, g, "I", DINT32, false), 4);
  i->val_sup = 100;
  i->incr = 1;
  Registro<ADIC_FLOAT>(Ajuste(ld, g, "F", DFLOAT, true), 4)->lim = LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 1.0f, 1};
  Registro<ADIC_HHMM>(Ajuste(ld, g, "H", DHHMM00, false), 3);
  Registro<ADIC_DIR_IP>(Ajuste(ld, g, "IP", DDIR_IP, false), 4);
  Registro<ADIC_DIR_IP>(Ajuste(ld, g, "MK", DDIR_IP_MASK, false), 4);
  Registro<ADIC_DIR_MAC>(Ajuste(ld, g, "MAC", DDIR_MAC, false), 6);
  Registro<ADIC_DIR_IP>(Ajuste(ld, g, "IPA", DDIR_IP_ASCII, false), 4);
  Registro<ADIC_OS8XASCII>(Ajuste(ld, g, "T", DOS8XASCII, false), 8)->long_max = 8;
  auto* eds = NuevoRegistro<ADIC_EDS>();
  eds->num_EDs_log_comms = 4;
  Ajuste(ld, g, "E", DEDS, false)->inf_adic.p = eds;
  auto* kve = NuevoRegistro<ADIC_EDS8KVE>();
  kve->num_Eds8Kve_fis = 1;
  Ajuste(ld, g, "K", DEDS8KVE, false)->inf_adic.p = kve;
  auto* sl = NuevoRegistro<ADIC_SDSLEDS>();
  sl->num_Sds_fis = 2;
  sl->num_Leds_fis = 1;
  Ajuste(ld, g, "SL", DSDSLEDS, false)->inf_adic.p = sl;
  Ajuste(ld, g, "S", DSDS, false)->inf_adic.p = NuevoRegistro<ADIC_SDS>();
  Ajuste(ld, g, "L", DLEDS, false)->inf_adic.p = NuevoRegistro<ADIC_LEDS>();
  return ld;
}

struct Peticion {
  std::vector<std::string> nombres;
  std::vector<std::unique_ptr<uint8_t[]>> valores;
  std::vector<int32_t> tams;
};

// Every setting, every table, and a name no setting has.
Peticion PeticionCompleta(LOGICAL_DEVICE* ld) {
  Peticion p;
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  for (NODO_AJUSTE* a : ajustes) {
    for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) {
      p.nombres.push_back(a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + a->acro_aju : std::string(a->acro_aju));
      p.tams.push_back(Dame_tam_dato_COM(a));
    }
  }
  p.nombres.push_back("NADA");
  p.tams.push_back(4);
  for (int32_t tam : p.tams) p.valores.emplace_back(new uint8_t[static_cast<std::size_t>(tam)]);
  return p;
}

void Importa(LOGICAL_DEVICE* ld, const std::string& path, const std::string& resultado) {
  CMeltrixXML doc;
  if (!doc.Abre(ld, nullptr, path.c_str(), XML_MODO_COPIA_TRABAJO, false)) return;
  Peticion p = PeticionCompleta(ld);
  const std::size_t n = p.nombres.size();
  std::vector<char*> nombres;
  std::vector<uint8_t*> valores;
  for (std::size_t k = 0; k < n; ++k) {
    nombres.push_back(p.nombres[k].data());
    std::memset(p.valores[k].get(), '*', static_cast<std::size_t>(p.tams[k]));
    valores.push_back(p.valores[k].get());
  }
  std::vector<uint8_t> respondidos(n, 7);
  // Twice through one document object: the second asks nothing more.
  for (int vez = 0; vez < 2; ++vez) {
    doc.ImportaAjustes(static_cast<int32_t>(n), nombres.data(), valores.data(), resultado.c_str(),
                       respondidos.data());
    // A question about another model answered Cancel (the default) reads
    // nothing and leaves every flag as it was; otherwise every flag is set.
    const bool cancelado = respondidos[0] == 7;
    for (std::size_t k = 0; k < n; ++k) {
      if (cancelado ? respondidos[k] != 7 : respondidos[k] > 1) __builtin_trap();
      if (respondidos[k] == 1) continue;
      for (int32_t b = 0; b < p.tams[k]; ++b)
        if (p.valores[k][static_cast<std::size_t>(b)] != '*' && vez == 0) __builtin_trap();
    }
    if (respondidos[n - 1] == 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  PathDtdXml() = dtd;
  static LOGICAL_DEVICE* ld = Dispositivo("LPDF7200");
  static LOGICAL_DEVICE* qma = Dispositivo("RQMA410000011");
  const std::string path = entorno.Escribe("ajustes.xml", datos, n);
  const std::string resultado = (entorno.Carpeta() / "resultado.txt").string();
  Importa(ld, path, resultado);
  Importa(qma, path, resultado);
  std::remove(resultado.c_str());
  entorno.Olvida();
  return 0;
}
