// Importing a whole fileSet settings file: the bench profile
// (data/bench/LPDF9900.prp) with every setting and table in the request list
// and in the file, read into the list; then the profile with twice the
// settings (LPDF9902.prp). The file holds the PC copies at their defaults,
// named by the profile's FILESET entries (one made per setting when the
// profile has none). Our goals: under 1 s, and twice the settings under 2.5
// times as long.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/globales.h"
#include "files/intercambio_cid.h"
#include "files/lectura_fileset.h"
#include "files/motor_xml.h"
#include "model/textos_valor.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/files/peticion_ajustes_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

namespace fs = std::filesystem;

// Entries of their own for a profile without FILESET: "1", "2"... in tree
// order.
void EntradasPorAjuste(LOGICAL_DEVICE* ld) {
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  ld->n_fileset = static_cast<int32_t>(ajustes.size());
  ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(ajustes.size());
  for (std::size_t i = 0; i < ajustes.size(); ++i) {
    const std::string codigo = std::to_string(i + 1);
    std::snprintf(ld->p_fileset[i].codigo, sizeof ld->p_fileset[i].codigo, "%s", codigo.c_str());
    std::snprintf(ld->p_fileset[i].acro_ajuste, sizeof ld->p_fileset[i].acro_ajuste, "%s", ajustes[i]->acro_aju);
  }
}

// The fileSet text of every entry (its PC values of every table).
std::string DocumentoFileSet(LOGICAL_DEVICE* ld) {
  std::string texto =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>M</model>\n"
      "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">";
  for (int32_t i = 0; i < ld->n_fileset; ++i) {
    const ENTRADA_FILESET& e = ld->p_fileset[i];
    int32_t tipo = -1;
    auto* a = static_cast<NODO_AJUSTE*>(BuscaElementoLD(ld, e.acro_ajuste, &tipo));
    if (a == nullptr || tipo != D_AJUSTE) continue;
    texto += "\n\t\t<setting intId=\"";
    texto += e.codigo;
    texto += "\">";
    const int32_t tablas = a->tiene_tablas ? std::min<int32_t>(ld->n_tablas, 32) : 1;
    for (int32_t t = 0; t < tablas; ++t) {
      std::string valor;
      DameTextoValorAjuste(valor, a, false, LOCAL, a->tiene_tablas ? t : -1);
      std::string convertido;
      if (e.conversion[0] != '\0' && ConvierteValorATextoCID(ld, convertido, valor.c_str(), i)) valor = convertido;
      texto += "\n\t\t\t<value";
      if (a->tiene_tablas) {
        texto += " sGrp=\"";
        texto += std::to_string(t + 1);
        texto += '"';
      }
      xmlChar* escapado = xmlEncodeSpecialChars(nullptr, BAD_CAST valor.c_str());
      texto += '>';
      texto += reinterpret_cast<const char*>(escapado);
      texto += "</value>";
      xmlFree(escapado);
    }
    texto += "\n\t\t</setting>";
  }
  return texto + "\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
}

// Arg: 1 the bench profile, 2 the one with twice its settings.
void BM_ImportaFileSetBench(benchmark::State& state) {
  InicGestorInterno();
  const char* perfil = state.range(0) == 1 ? SETARA_DIR_DATOS "/bench/LPDF9900.prp"
                                           : SETARA_DIR_DATOS "/bench/LPDF9902.prp";
  prueba::SesionEmulada s({{1, perfil, ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("construcción fallida");
    return;
  }
  LOGICAL_DEVICE* ld = s.ld();
  if (ld->n_fileset == 0) EntradasPorAjuste(ld);
  prueba::PeticionXML p = prueba::PeticionTodosLosAjustes(ld);
  char carpeta[] = "/tmp/setara_bench_fileset_XXXXXX";
  if (::mkdtemp(carpeta) == nullptr) {
    state.SkipWithError("sin carpeta temporal");
    return;
  }
  const fs::path dir = carpeta;
  prueba::FicherosPresentacion(dir / "xml");
  const std::string fichero = (dir / "fileset.xml").string();
  std::ofstream(fichero, std::ios::binary) << DocumentoFileSet(ld);
  const std::string resultado = (dir / "resultado.txt").string();
  int64_t leidos = 0;
  for (auto _ : state) {
    CMeltrixXML doc;
    if (!doc.Abre(ld, nullptr, fichero.c_str(), XML_MODO_FICHERO, true)) {
      state.SkipWithError("el fichero no abre");
      break;
    }
    if (!ValidaFileSet(doc, p.n(), p.p_nombres.data(), p.p_valores.data(), resultado.c_str(), p.colocados.data())) {
      state.SkipWithError("lectura rechazada");
      break;
    }
    doc.Cierra();
    state.PauseTiming();
    leidos = 0;
    for (uint8_t c : p.colocados) leidos += c;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  state.counters["elementos"] = static_cast<double>(p.n());
  state.counters["leidos"] = static_cast<double>(leidos);
  state.counters["bytes"] = static_cast<double>(fs::file_size(fichero));
  state.SetItemsProcessed(state.iterations() * p.n());
  PathDtdXml().clear();
  PathXslXml().clear();
  platform::DefaultRecordingUiHost().Clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ImportaFileSetBench)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
