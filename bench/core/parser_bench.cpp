// Reading a large profile-like text file with the field readers: opening
// (decoding and line-end normalisation) and the per-field work, for a UTF-8
// file with LF and for a Windows-1252 file with CR LF.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Parser.h"
#include "platform/text_encoding.h"

namespace {

// About 60,000 records of a text, an integer, a decimal, a letter and a
// quoted text, with comments and blank lines between groups.
std::string GeneraPerfil(bool windows) {
  std::string texto;
  texto.reserve(4 << 20);
  for (int i = 0; i < 60000; ++i) {
    // A group starts at records 0, 50, 100 and so on, which gives 1,200 comment lines, each
    // followed by a blank one.
    if (i % 50 == 0) texto += "# grupo " + std::to_string(i / 50) + "\n\n";
    // Record 1234 reads: AJUSTE_1234, 234, 70.25, A, "Señal de protección, nº 1234". The quoted
    // text holds a comma and accented letters, so the readers must honour the quotes and the
    // decoding has real work. The numbers stay within the limits LeeTodo sets.
    texto += "AJUSTE_" + std::to_string(i) + ", " + std::to_string(i % 1000) + ", " + std::to_string(i % 97) +
             ".25, A, \"Señal de protección, nº " + std::to_string(i) + "\"  # comentario\n";
  }
  if (!windows) return texto;
  std::string crlf;
  // The conversion comes first, so each accented letter is already a single byte when the loop
  // puts a CR before each LF.
  for (char c : platform::Utf8ToCp1252(texto)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

std::string EscribeTemporal(const std::string& contenido, const char* sufijo) {
  // The process number keeps simultaneous runs apart, and the suffix separates the two encodings.
  const auto path = std::filesystem::temp_directory_path() /
                    ("setara-bench-perfil-" + std::to_string(::getpid()) + sufijo);
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  std::fwrite(contenido.data(), 1, contenido.size(), fp);
  std::fclose(fp);
  return path.string();
}

// Reads records until no data is left or a field is refused; a refusal only ends the loop, leaving
// a smaller sum. The sum draws on the integer, the last text and the letter, so their values are
// used.
int64_t LeeTodo(CFlujoTexto& f) {
  int64_t suma = 0;
  int linea = 1;
  int estado = SALTO_INICIO_LINEA;
  std::string texto;
  while (SaltaHastaDato(f, linea, estado)) {
    // Only the first skip begins at the start of a line; later ones begin after a record's last
    // field, with its trailing comment still ahead.
    estado = SALTO_EN_LINEA;
    int campo = 1;
    int32_t entero = 0;
    float decimal = 0;
    char letra = 0;
    // The fields follow the order in which GeneraPerfil writes them. The first four have a comma
    // after them, hence MODO_SEPARADOR; the fifth has none, hence MODO_NADA.
    if (!LeeCampoTexto(f, texto, 96, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoEntero(f, entero, 0, 100000, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoDecimal(f, decimal, 0, 1000, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoCaracter(f, letra, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoTexto(f, texto, 128, linea, campo, MODO_NADA)) break;
    suma += entero + static_cast<int64_t>(texto.size()) + letra;
  }
  return suma;
}

void ReadFields(benchmark::State& state, bool windows) {
  const std::string contenido = GeneraPerfil(windows);
  const std::string path = EscribeTemporal(contenido, windows ? "-1252.prp" : "-utf8.prp");
  for (auto _ : state) {
    // A new reader is opened in each iteration, so opening and decoding are timed along with the
    // fields.
    CFlujoTexto f;
    if (!f.Abre(path)) {
      state.SkipWithError("cannot open the generated file");
      break;
    }
    benchmark::DoNotOptimize(LeeTodo(f));
  }
  // The size is that of the bytes on disk, so the two encodings are rated on different byte counts
  // for the same records.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(contenido.size()));
  std::filesystem::remove(path);
}

void BM_ReadProfileUtf8Lf(benchmark::State& state) {
  ReadFields(state, false);
}
BENCHMARK(BM_ReadProfileUtf8Lf)->Unit(benchmark::kMillisecond);

void BM_ReadProfileWindows1252CrLf(benchmark::State& state) {
  ReadFields(state, true);
}
BENCHMARK(BM_ReadProfileWindows1252CrLf)->Unit(benchmark::kMillisecond);

void BM_ReadDataLines(benchmark::State& state) {
  const std::string contenido = GeneraPerfil(false);
  for (auto _ : state) {
    CFlujoTexto f;
    // The text is taken from memory, so no file access enters this figure.
    f.AbreBytes(contenido, "perfil");
    std::string linea;
    int64_t lineas = 0;
    // A result of zero or less ends the loop; the positive ones are added up to give DoNotOptimize
    // a value.
    for (int n = LeeLineaDatos(f, linea, 1024); n > 0; n = LeeLineaDatos(f, linea, 1024)) lineas += n;
    benchmark::DoNotOptimize(lineas);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(contenido.size()));
}
BENCHMARK(BM_ReadDataLines)->Unit(benchmark::kMillisecond);

}  // namespace
