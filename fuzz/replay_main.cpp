// Replays saved fuzz inputs through a fuzz target once each, so the sanitizer
// build runs every corpus without libFuzzer (gcc has none). Arguments are
// files or folders; a folder's files run in name order so a failure repeats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

bool Reproduce(const fs::path& fichero) {
  std::ifstream in(fichero, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", fichero.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of exactly the input's size, so a read past its end is caught.
  std::vector<uint8_t> copia(bytes);
  LLVMFuzzerTestOneInput(copia.empty() ? nullptr : copia.data(), copia.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> entradas;
  for (int i = 1; i < argc; ++i) {
    const fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(p, ec)) {
        if (e.is_regular_file()) entradas.push_back(e.path());
      }
    } else if (fs::is_regular_file(p, ec)) {
      entradas.push_back(p);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  std::sort(entradas.begin(), entradas.end());
  if (entradas.empty()) {
    std::fprintf(stderr, "empty corpus\n");
    return 2;
  }
  for (const auto& e : entradas) {
    if (!Reproduce(e)) return 2;
  }
  std::printf("replayed %zu inputs\n", entradas.size());
  return 0;
}
