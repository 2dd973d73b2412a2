// FICHERO on large inputs. Reading the identifier section of the bench
// profile (data/bench/LPDF9900.prp, 1.2 MB, the section near its end); and
// a binary file of 8 MiB written as a hexadecimal section and read back,
// then one of twice the size. Our goal: twice the input under 2.5 times as
// long.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "libs/fichero/fichero.h"

namespace {

namespace fs = std::filesystem;

void BM_LeerSeccionPerfilBench(benchmark::State& state) {
  for (auto _ : state) {
    char* s = LeerSeccion(SETARA_DIR_DATOS "/bench/LPDF9900.prp", "[{PROCOME30]", "[}PROCOME30]", 0);
    if (s == nullptr) {
      state.SkipWithError("sin sección");
      return;
    }
    benchmark::DoNotOptimize(s);
    std::free(s);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(SETARA_DIR_DATOS "/bench/LPDF9900.prp")));
}
BENCHMARK(BM_LeerSeccionPerfilBench)->Unit(benchmark::kMillisecond);

// Arg: MiB of binary data.
void BM_HexIdaYVuelta(benchmark::State& state) {
  char plantilla[] = "/tmp/fichero_bench_XXXXXX";
  if (::mkdtemp(plantilla) == nullptr) {
    state.SkipWithError("sin carpeta temporal");
    return;
  }
  const fs::path carpeta = plantilla;
  const fs::path anterior = fs::current_path();
  fs::current_path(carpeta);
  const std::size_t n = static_cast<std::size_t>(state.range(0)) << 20;
  {
    std::string bytes(n, '\0');
    uint32_t x = 1;
    for (char& c : bytes) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    std::FILE* fp = std::fopen("datos.bin", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
  }
  for (auto _ : state) {
    std::remove("cfg.txt");
    PasarFicheroAHexadecimal("datos.bin", "cfg.txt");  // answers its own argument
    if (LeerSecBrimwell("cfg.txt") != 1) {
      state.SkipWithError("vuelta fallida");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
  fs::current_path(anterior);
  fs::remove_all(carpeta);
}
BENCHMARK(BM_HexIdaYVuelta)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
