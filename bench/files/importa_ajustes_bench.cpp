// Importing a whole device's settings document: the bench profile
// (data/bench/LPDF9900.prp), every setting and table, exported once, then
// opened as a work copy and read back into the request list as a session
// does; then the profile with twice the settings (LPDF9902.prp). Our goals:
// under 1 s, and twice the settings under 2.5 times as long.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/files/peticion_ajustes_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

namespace fs = std::filesystem;

// Arg: 1 the bench profile, 2 the one with twice its settings.
void BM_ImportaAjustesXMLBench(benchmark::State& state) {
  InicGestorInterno();
  const char* perfil = state.range(0) == 1 ? SETARA_DIR_DATOS "/bench/LPDF9900.prp"
                                           : SETARA_DIR_DATOS "/bench/LPDF9902.prp";
  prueba::SesionEmulada s({{1, perfil, ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr) {
    state.SkipWithError("construcción fallida");
    return;
  }
  prueba::PeticionXML p = prueba::PeticionTodosLosAjustes(s.ld());
  char plantilla_dir[] = "/tmp/setara_bench_xml_XXXXXX";
  if (::mkdtemp(plantilla_dir) == nullptr) {
    state.SkipWithError("sin carpeta temporal");
    return;
  }
  const fs::path dir = plantilla_dir;
  prueba::FicherosPresentacion(dir / "xml");
  std::ofstream(dir / "plantilla.xml", std::ios::binary) << prueba::kPlantillaXML;
  const std::string documento = (dir / "ajustes.xml").string();
  {
    CMeltrixXML doc;
    if (!doc.Abre(s.ld(), nullptr, (dir / "plantilla.xml").c_str(), XML_MODO_FICHERO, false)) {
      state.SkipWithError("la plantilla no abre");
      return;
    }
    doc.path_documento = documento;
    doc.EscribeAjustes(p.n(), p.p_nombres.data(), p.p_valores.data(), p.colocados.data(), 1);
  }
  const std::string resultado = (dir / "resultado.txt").string();
  int64_t leidos = 0;
  for (auto _ : state) {
    CMeltrixXML doc;
    if (!doc.Abre(s.ld(), nullptr, documento.c_str(), XML_MODO_COPIA_TRABAJO, false)) {
      state.SkipWithError("el documento no abre");
      break;
    }
    doc.ImportaAjustes(p.n(), p.p_nombres.data(), p.p_valores.data(), resultado.c_str(), p.colocados.data());
    doc.Cierra();
    state.PauseTiming();
    leidos = 0;
    for (uint8_t c : p.colocados) leidos += c;
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  state.counters["elementos"] = static_cast<double>(p.n());
  state.counters["leidos"] = static_cast<double>(leidos);
  state.counters["bytes"] = static_cast<double>(fs::file_size(documento));
  state.SetItemsProcessed(state.iterations() * p.n());
  PathDtdXml().clear();
  PathXslXml().clear();
  platform::DefaultRecordingUiHost().Clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ImportaAjustesXMLBench)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
