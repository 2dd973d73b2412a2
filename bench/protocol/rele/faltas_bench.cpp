// Fault records of the protocol object against the test relay on loopback
// TCP: 250 and 500 records of the sample device's fixed form (two signals,
// two magnitudes, one general magnitude) asked by ASDU 75 (its kind FALTAS)
// and brought to local records. A read that does not bring every record
// counts as failed. Our goal: twice the records in less than 2.5 times the time.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "model/falta_p30.h"
#include "platform/ui_host.h"
#include "protocol/peticion_regs.h"
#include "sessions/gestor_interno.h"
#include "tests/protocol/equipo_rele.h"

namespace {

using prueba::ReleProceso;

// One record of the fixed form, in hexadecimal: three time tags, signals 1
// and 2 (the first set), magnitudes 1 and 2, general magnitude 100.
std::string Registro(int k) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "%02x %02x 1a 09 0e 03 18 ", k & 0xFF, (k >> 8) & 0xFF);
  std::string r = std::string(tag) + tag + tag;
  r += "02 00 01 00 02 00 01 ";
  r += "02 00 01 00 00 00 c0 3f 00 00 48 44 02 00 00 00 00 40 00 00 96 44 ";
  r += "01 00 64 00 00 00 10 41";
  return r;
}

// A private folder for the device description, removed with the object.
class Carpeta {
 public:
  Carpeta() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "setara-faltas-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) != nullptr) path_ = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Carpeta(const Carpeta&) = delete;
  Carpeta& operator=(const Carpeta&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Arg: the number of records.
void BM_PideFaltas(benchmark::State& state) {
  LimpiaErrorP30();
  ReiniciaEstadoEnlace();
  ReiniciaAreasAsdu();
  InicGestorInterno();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  Carpeta carpeta;
  const std::string perfil = prueba::kDirPerfiles + "LPDF7200.prp";
  const std::string descripcion = (carpeta.path() / "faltas.txt").string();
  std::FILE* fp = carpeta.path().empty() ? nullptr : std::fopen(descripcion.c_str(), "w");
  if (fp == nullptr) {
    state.SkipWithError("no device description");
    FijaRelojComms(nullptr);
    return;
  }
  std::fprintf(fp, "perfil %s\nformato 75 22 0 58\n", perfil.c_str());
  for (int64_t k = 0; k < state.range(0); ++k) {
    std::fprintf(fp, "registro 75 22 %s\n", Registro(static_cast<int>(k)).c_str());
  }
  std::fclose(fp);
  prueba::EquipoEnRele equipo;
  const std::string fallo = equipo.Abre(descripcion, perfil, "", ReleProceso::Linea::TcpPrefijo);
  if (!fallo.empty()) {
    state.SkipWithError(fallo.c_str());
    FijaRelojComms(nullptr);
    return;
  }
  int64_t fallos = 0;
  int64_t recibidas = 0;
  for (auto _ : state) {
    REGFALTA_LOCAL* faltas = nullptr;
    int32_t n = 0;
    if (!equipo.p30().PideFaltas("FALTAS", 1, PETICION_REGS{}, &faltas, &n) || n != state.range(0)) ++fallos;
    recibidas += n;
    delete[] faltas;
  }
  equipo.Cierra();
  FijaRelojComms(nullptr);
  platform::DefaultRecordingUiHost().Clear();
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(recibidas);
  state.counters["registros"] = static_cast<double>(state.range(0));
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_PideFaltas)->Arg(250)->Arg(500)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(
    benchmark::oN);

}  // namespace
