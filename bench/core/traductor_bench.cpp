// Looking up texts in a language table of 20,000 rows: every caption and
// every row of every list passes the translator, so a lookup must cost the
// same whichever row holds the text. Reading such a file is measured too.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Parser.h"
#include "core/traductor.h"

namespace {

constexpr int kFilas = 20000;

std::string Fuente(int i) {
  return "Texto de la interfaz número " + std::to_string(i) + " con su descripción";
}

// An environment file of kFilas rows; row 1 is written last.
std::string GeneraEntorno() {
  std::string texto = std::to_string(kFilas) + "\n";
  for (int i = kFilas; i >= 1; --i) {
    texto += std::to_string(i) + ", \"" + Fuente(i) + "\", \"Interface text number " + std::to_string(i) +
             " with its description\"\n";
  }
  return texto;
}

// A profile's table (its own texts need no language) filled from the file.
class TablaCargada {
 public:
  TablaCargada() : tabla_(true) {
    CFlujoTexto f;
    f.AbreBytes(GeneraEntorno(), "entorno.txt");
    int linea = 1;
    cargada_ = tabla_.LeeFicheroEntorno(f, linea);
  }
  TablaTraducciones& tabla() { return tabla_; }
  bool cargada() const { return cargada_; }

 private:
  TablaTraducciones tabla_;
  bool cargada_ = false;
};

TablaCargada& Tabla() {
  static TablaCargada tabla;
  return tabla;
}

void BM_LeeEntorno20000(benchmark::State& state) {
  const std::string texto = GeneraEntorno();
  for (auto _ : state) {
    TablaTraducciones tabla(true);
    CFlujoTexto f;
    f.AbreBytes(texto, "entorno.txt");
    int linea = 1;
    benchmark::DoNotOptimize(tabla.LeeFicheroEntorno(f, linea));
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_LeeEntorno20000)->Unit(benchmark::kMillisecond);

// Found at the first row, at the last row, and not found at all.
void BM_Busca(benchmark::State& state) {
  TablaCargada& t = Tabla();
  if (!t.cargada()) {
    state.SkipWithError("the table did not load");
    return;
  }
  const std::string texto = state.range(0) > 0 ? Fuente(static_cast<int>(state.range(0))) : "Texto que no está";
  for (auto _ : state) benchmark::DoNotOptimize(t.tabla().Busca(texto.c_str(), TRD_ENTORNO));
}
BENCHMARK(BM_Busca)->Arg(1)->Arg(kFilas)->Arg(0);

// A key with an argument through the profile's data dictionary and the
// program's (an empty table, as before a language is loaded).
void BM_TraduceCadenaConArgumento(benchmark::State& state) {
  TablaTraducciones perfil(true);
  CFlujoTexto f;
  f.AbreBytes("1\n1, \"Disparo fase {}\", \"Phase {} trip\"\n0\n0\n0\n", "datos.txt");
  int linea = 1;
  if (!perfil.LeeFicheroDatos(f, linea)) {
    state.SkipWithError("the table did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(TraduceCadena("Disparo fase {}|A", TRD_DATOS, &perfil));
}
BENCHMARK(BM_TraduceCadenaConArgumento);

void BM_TraduceSinIdioma(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Traduce("Preparado"));
}
BENCHMARK(BM_TraduceSinIdioma);

}  // namespace
