// Pictures pasted into a base and text written as a picture, through the
// exports as an outside program calls them. Outputs are read back by the
// test's own BMP reading, field by field.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/pictjoin/imagen_bmp.h"
#include "tests/libs/exportados_prueba.h"
#include "tests/libs/grandes_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

void U32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void U16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v));
  b.push_back(static_cast<char>(v >> 8));
}
uint32_t L32(const std::string& b, std::size_t p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[p + i])) << (8 * i);
  return v;
}

// A picture as the test sees it: depth, size, palette and each pixel's value
// (palette index, or colour 0xRRGGBB), rows top first.
struct Foto {
  int bits = 1;
  int ancho = 0;
  int alto = 0;
  std::vector<uint32_t> paleta;
  std::vector<uint32_t> v;
  uint32_t operator()(int x, int y) const { return v[static_cast<std::size_t>(y) * ancho + x]; }
  bool operator==(const Foto&) const = default;
};

std::size_t Fila(int ancho, int bits) { return ((static_cast<std::size_t>(ancho) * bits + 31) / 32) * 4; }

std::string Bmp(const Foto& f, bool de_arriba = false) {
  const std::size_t fila = Fila(f.ancho, f.bits);
  std::string b = "BM";
  const uint32_t desp = 54 + static_cast<uint32_t>(f.paleta.size()) * 4;
  U32(b, desp + static_cast<uint32_t>(fila * f.alto));
  U32(b, 0);
  U32(b, desp);
  U32(b, 40);
  U32(b, static_cast<uint32_t>(f.ancho));
  U32(b, static_cast<uint32_t>(de_arriba ? -f.alto : f.alto));
  U16(b, 1);
  U16(b, static_cast<uint16_t>(f.bits));
  U32(b, 0);
  U32(b, static_cast<uint32_t>(fila * f.alto));
  U32(b, 3780);
  U32(b, 3780);
  U32(b, static_cast<uint32_t>(f.paleta.size()));
  U32(b, 0);
  for (uint32_t c : f.paleta) U32(b, c);
  for (int i = 0; i < f.alto; ++i) {
    const int y = de_arriba ? i : f.alto - 1 - i;
    std::string bytes(fila, '\0');
    for (int x = 0; x < f.ancho; ++x) {
      const uint32_t v = f(x, y);
      if (f.bits == 1) {
        if (v) bytes[x / 8] |= static_cast<char>(0x80 >> (x % 8));
      } else if (f.bits == 8) {
        bytes[x] = static_cast<char>(v);
      } else {
        for (int k = 0; k < 3; ++k) bytes[x * 3 + k] = static_cast<char>(v >> (8 * k));
      }
    }
    b += bytes;
  }
  return b;
}

// Reads back what the library wrote: an uncompressed bottom-up BMP with the
// 40-byte header, its palette right after it.
Foto Lee(const std::string& b) {
  Foto f;
  if (b.size() < 54 || b.substr(0, 2) != "BM" || L32(b, 2) != b.size() || L32(b, 14) != 40) return f;
  f.ancho = static_cast<int>(L32(b, 18));
  f.alto = static_cast<int>(L32(b, 22));
  f.bits = static_cast<int>(L32(b, 28) & 0xFFFF);
  const uint32_t colores = L32(b, 46);
  for (uint32_t i = 0; i < colores; ++i) f.paleta.push_back(L32(b, 54 + i * 4) & 0xFFFFFF);
  const uint32_t desp = L32(b, 10);
  const std::size_t fila = Fila(f.ancho, f.bits);
  if (desp != 54 + colores * 4 || desp + fila * f.alto != b.size()) return Foto{};
  for (int y = 0; y < f.alto; ++y) {
    const std::size_t inicio = desp + (f.alto - 1 - y) * fila;
    for (int x = 0; x < f.ancho; ++x) {
      uint32_t v;
      if (f.bits == 1) {
        v = (static_cast<uint8_t>(b[inicio + x / 8]) >> (7 - x % 8)) & 1;
      } else if (f.bits == 8) {
        v = static_cast<uint8_t>(b[inicio + x]);
      } else {
        v = L32(b + "\0", inicio + x * 3) & 0xFFFFFF;
      }
      f.v.push_back(v);
    }
  }
  return f;
}

Foto Nueva(int ancho, int alto, int bits, std::vector<uint32_t> paleta, const std::function<uint32_t(int, int)>& px) {
  Foto f{bits, ancho, alto, std::move(paleta), {}};
  for (int y = 0; y < alto; ++y) {
    for (int x = 0; x < ancho; ++x) f.v.push_back(px(x, y));
  }
  return f;
}

const std::vector<uint32_t> kNegroBlanco = {0x000000, 0xFFFFFF};

class Pictjoin : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    h_ = dlopen(PICTJOIN_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h_, nullptr) << dlerror();
    combina_ = reinterpret_cast<Combina*>(dlsym(h_, "CombinaBMPs"));
    combina2_ = reinterpret_cast<Combina*>(dlsym(h_, "CombinaBMPs2"));
    annotate_ = reinterpret_cast<Rotula*>(dlsym(h_, "Annotate"));
    ASSERT_TRUE(combina_ && combina2_ && annotate_);
  }
  void TearDown() override {
    if (h_ != nullptr) dlclose(h_);
    PruebaConEntorno::TearDown();
  }
  using Combina = int(const char*, const char*, int, int, const char*);
  using Rotula = int(const char*, const char*);
  void* h_ = nullptr;
  Combina* combina_ = nullptr;
  Combina* combina2_ = nullptr;
  Rotula* annotate_ = nullptr;
};

TEST(PictjoinBinario, ExportsExactlyItsThreeNamesAndNeedsNoSuiteLibrary) {
  EXPECT_EQ(prueba::Exportados(PICTJOIN_SO), (std::set<std::string>{"CombinaBMPs", "CombinaBMPs2", "Annotate"}));
  prueba::EsperaSinBibliotecasDeLaSuite(PICTJOIN_SO);
}

// An overlay of 10 x 5 in a checked pattern.
uint32_t Damero(int x, int y) { return static_cast<uint32_t>((x + y) % 2); }

TEST_F(Pictjoin, OverlayPixelsReplaceTheBaseInTheRectangleWhateverTheBaseDepth) {
  const Foto encima = Nueva(10, 5, 1, kNegroBlanco, Damero);
  struct Caso {
    const char* nombre;
    Foto base;
    bool de_arriba;
    std::function<uint32_t(int)> valor;  // of an overlay bit in the output
  };
  const std::vector<uint32_t> grises = {0x808080, 0xFFFFFF, 0x101010, 0x00FF00};
  const Caso casos[] = {
      {"un bit", Nueva(32, 16, 1, kNegroBlanco, [](int, int) { return 1u; }), false,
       [](int b) { return static_cast<uint32_t>(b); }},
      {"un bit de arriba abajo", Nueva(32, 16, 1, kNegroBlanco, [](int x, int) { return x % 3 == 0 ? 1u : 0u; }),
       true, [](int b) { return static_cast<uint32_t>(b); }},
      {"ocho bits", Nueva(32, 16, 8, grises, [](int, int) { return 3u; }), false,
       [](int b) { return b ? 1u : 2u; }},
      {"24 bits", Nueva(32, 16, 24, {}, [](int x, int y) { return 0x102030u + x + y * 256; }), false,
       [](int b) { return b ? 0xFFFFFFu : 0u; }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("base.bmp", Bmp(c.base, c.de_arriba));
    prueba::EscribeFichero("encima.bmp", Bmp(encima));
    Foto esperada = c.base;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 10; ++x) esperada.v[static_cast<std::size_t>(y + 4) * 32 + x + 3] = c.valor(Damero(x, y));
    }
    for (Combina* f : {combina_, combina2_}) {
      fs::remove("salida.bmp");
      ASSERT_EQ(f("salida.bmp", "encima.bmp", 3, 4, "base.bmp"), 0);
      EXPECT_EQ(Lee(prueba::LeeFichero("salida.bmp")), esperada);
    }
  }
}

TEST_F(Pictjoin, ColourOverlaysPasteAsBlackAndWhite) {
  const Foto encima = Nueva(4, 1, 24, {}, [](int x, int) {
    const uint32_t colores[] = {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0};
    return colores[x];
  });
  prueba::EscribeFichero("base.bmp", Bmp(Nueva(8, 2, 1, kNegroBlanco, [](int, int) { return 0u; })));
  prueba::EscribeFichero("encima.bmp", Bmp(encima));
  ASSERT_EQ(combina_("salida.bmp", "encima.bmp", 1, 1, "base.bmp"), 0);
  const Foto f = Lee(prueba::LeeFichero("salida.bmp"));
  ASSERT_EQ(f.v.size(), 16u);
  EXPECT_EQ(std::vector<uint32_t>(f.v.begin() + 8, f.v.end()), (std::vector<uint32_t>{0, 0, 1, 0, 1, 0, 0, 0}));
}

// A one-bit picture's indices mean the colours of its own palette: pasted
// by colour, whichever order each palette holds black and white in.
TEST_F(Pictjoin, OneBitPicturesPasteByTheColoursOfTheirPalettes) {
  const std::vector<uint32_t> blanco_negro = {0xFFFFFF, 0x000000};
  const std::vector<uint32_t> grises = {0x808080, 0xFFFFFF, 0x101010, 0x00FF00};
  struct Caso {
    const char* nombre;
    std::vector<uint32_t> paleta_encima;
    Foto base;
    std::function<uint32_t(bool)> valor;  // of a white (true) or black overlay pixel in the output
  };
  const Caso casos[] = {
      {"encima invertida", blanco_negro, Nueva(32, 16, 1, kNegroBlanco, [](int, int) { return 1u; }),
       [](bool b) { return b ? 1u : 0u; }},
      {"base invertida", kNegroBlanco, Nueva(32, 16, 1, blanco_negro, [](int, int) { return 0u; }),
       [](bool b) { return b ? 0u : 1u; }},
      {"ambas invertidas", blanco_negro, Nueva(32, 16, 1, blanco_negro, [](int, int) { return 0u; }),
       [](bool b) { return b ? 0u : 1u; }},
      {"encima invertida en ocho bits", blanco_negro, Nueva(32, 16, 8, grises, [](int, int) { return 3u; }),
       [](bool b) { return b ? 1u : 2u; }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Foto encima = Nueva(10, 5, 1, c.paleta_encima, Damero);
    prueba::EscribeFichero("base.bmp", Bmp(c.base));
    prueba::EscribeFichero("encima.bmp", Bmp(encima));
    Foto esperada = c.base;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool blanco = c.paleta_encima[Damero(x, y)] == 0xFFFFFF;
        esperada.v[static_cast<std::size_t>(y + 4) * 32 + x + 3] = c.valor(blanco);
      }
    }
    for (Combina* f : {combina_, combina2_}) {
      fs::remove("salida.bmp");
      ASSERT_EQ(f("salida.bmp", "encima.bmp", 3, 4, "base.bmp"), 0);
      EXPECT_EQ(Lee(prueba::LeeFichero("salida.bmp")), esperada);
    }
  }
}

TEST_F(Pictjoin, ARectangleOutsideTheBaseSavesTheBaseUnchanged) {
  const Foto base = Nueva(16, 8, 1, kNegroBlanco, [](int x, int y) { return static_cast<uint32_t>((x * y) & 1); });
  prueba::EscribeFichero("base.bmp", Bmp(base));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  const int lugares[][2] = {{-1, 0}, {0, -1}, {13, 0}, {0, 5}, {100, 100}};
  for (const auto& l : lugares) {
    SCOPED_TRACE(testing::Message() << l[0] << "," << l[1]);
    fs::remove("salida.bmp");
    EXPECT_EQ(combina_("salida.bmp", "encima.bmp", l[0], l[1], "base.bmp"), 0);
    EXPECT_EQ(Lee(prueba::LeeFichero("salida.bmp")), base);
  }
  // The output may be the base itself.
  EXPECT_EQ(combina2_("base.bmp", "encima.bmp", 12, 4, "base.bmp"), 0);
  EXPECT_EQ(Lee(prueba::LeeFichero("base.bmp"))(12, 4), 0u);
}

TEST_F(Pictjoin, NothingIsWrittenWhenAPictureCannotBeReadOrSaved) {
  const std::string base = Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; }));
  prueba::EscribeFichero("base.bmp", base);
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  std::string corta = base.substr(0, base.size() - 1);
  std::string rle = base;
  rle[30] = 1;
  std::string paleta_grande = base;
  paleta_grande[46] = 3;
  prueba::EscribeFichero("corta.bmp", corta);
  prueba::EscribeFichero("rle.bmp", rle);
  prueba::EscribeFichero("paleta.bmp", paleta_grande);
  prueba::EscribeFichero("texto.bmp", "no es un bmp");
  struct Caso {
    const char* nombre;
    const char* salida;
    const char* encima;
    const char* base;
  };
  const Caso casos[] = {
      {"sin encima", "salida.bmp", "no_existe.bmp", "base.bmp"},
      {"sin base", "salida.bmp", "encima.bmp", "no_existe.bmp"},
      {"base corta", "salida.bmp", "encima.bmp", "corta.bmp"},
      {"base comprimida", "salida.bmp", "encima.bmp", "rle.bmp"},
      {"paleta mayor que la profundidad", "salida.bmp", "encima.bmp", "paleta.bmp"},
      {"encima no es bmp", "salida.bmp", "texto.bmp", "base.bmp"},
      {"salida imposible", "no_hay/salida.bmp", "encima.bmp", "base.bmp"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(combina_(c.salida, c.encima, 0, 0, c.base), -1);
    EXPECT_EQ(combina2_(c.salida, c.encima, 0, 0, c.base), -1);
    EXPECT_FALSE(fs::exists(c.salida));
  }
  EXPECT_EQ(combina_(nullptr, "encima.bmp", 0, 0, "base.bmp"), -1);
}

// The headers of a one-bit picture 8192 pixels wide whose rows fill a file
// of `tamano` bytes: with zeros after them, a whole picture.
std::string CabeceraAncha(std::size_t tamano) {
  std::string b = "BM";
  U32(b, static_cast<uint32_t>(tamano));
  U32(b, 0);
  U32(b, 62);
  U32(b, 40);
  U32(b, 8192);
  U32(b, static_cast<uint32_t>((tamano - 62) / 1024));
  U16(b, 1);
  U16(b, 1);
  for (int i = 0; i < 6; ++i) U32(b, 0);
  U32(b, 0x000000);
  U32(b, 0xFFFFFF);
  return b;
}

// A picture file over the cap, however large on disk (sparse here), is
// refused at once, unread, as the overlay or as the base: nothing is
// written. One at the cap is still read (an overlay outside the base: the
// base is saved). The calls run in a child that could take the file into
// memory, but must not read it.
TEST_F(Pictjoin, PicturesOverTheCapAreRefusedUnread) {
  const std::string pequena = Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; }));
  struct Caso {
    const char* nombre;
    std::size_t tamano;
    bool grande_es_base;
    int respuesta;
  };
  const Caso casos[] = {
      {"encima en el límite", pictjoin::kMaxBmp, false, 0},
      {"encima de un octeto más", pictjoin::kMaxBmp + 1, false, -1},
      {"encima de 200 MiB", std::size_t{200} << 20, false, -1},
      {"base de 200 MiB", std::size_t{200} << 20, true, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(prueba::FicheroDisperso(dir() / "grande.bmp", CabeceraAncha(c.tamano), static_cast<off_t>(c.tamano)));
    prueba::EscribeFichero("pequena.bmp", pequena);
    fs::remove("salida.bmp");
    const char* encima = c.grande_es_base ? "pequena.bmp" : "grande.bmp";
    const char* base = c.grande_es_base ? "grande.bmp" : "pequena.bmp";
    const std::optional<int> resultado = prueba::EnHijoConPocaMemoria([&] {
      const std::optional<unsigned long long> antes = prueba::BytesLeidos();
      const int respuesta = combina_("salida.bmp", encima, 0, 0, base);
      const std::optional<unsigned long long> despues = prueba::BytesLeidos();
      const bool sin_leer = !antes || !despues || *despues - *antes < (std::size_t{1} << 20);
      return (respuesta == c.respuesta ? 0 : 1) | (c.respuesta == 0 || sin_leer ? 0 : 2);
    });
    ASSERT_TRUE(resultado.has_value()) << "the call did not end";
    EXPECT_EQ(*resultado & 1, 0) << "another answer";
    EXPECT_EQ(*resultado & 2, 0) << "the file was read";
    EXPECT_EQ(*resultado & ~3, 0);
    if (c.respuesta == 0) {
      EXPECT_EQ(prueba::LeeFichero("salida.bmp"), pequena);
    } else {
      EXPECT_FALSE(fs::exists("salida.bmp"));
    }
  }
}

TEST_F(Pictjoin, TextBecomesAOneBitPictureOfEightPixelsACharacter) {
  // The face the system gives for Arial must be the metric-compatible one.
  ASSERT_NE(prueba::Ejecuta("fc-match Arial").find("Liberation Sans"), std::string::npos);

  ASSERT_EQ(annotate_("hola.bmp", "Hello"), 0);
  const Foto f = Lee(prueba::LeeFichero("hola.bmp"));
  ASSERT_EQ(f.bits, 1);
  ASSERT_EQ(f.ancho, 40);
  ASSERT_EQ(f.alto, 14);
  EXPECT_EQ(f.paleta, kNegroBlanco);
  int negros = 0;
  for (uint32_t v : f.v) negros += v == 0;
  EXPECT_GT(negros, 40);
  EXPECT_LT(negros, 40 * 14 / 2);
  EXPECT_EQ(f(0, 0), 1u);
  EXPECT_EQ(f(39, 13), 1u);

  // Capitals stand between the top rows and the baseline; descenders go
  // below it.
  auto filas_con_tinta = [this](const char* texto) {
    std::vector<int> filas;
    EXPECT_EQ(annotate_("t.bmp", texto), 0);
    const Foto t = Lee(prueba::LeeFichero("t.bmp"));
    for (int y = 0; y < t.alto; ++y) {
      for (int x = 0; x < t.ancho; ++x) {
        if (t(x, y) == 0) {
          filas.push_back(y);
          break;
        }
      }
    }
    return filas;
  };
  const auto h = filas_con_tinta("HHHHH");
  ASSERT_FALSE(h.empty());
  EXPECT_GE(h.front(), 1);
  EXPECT_LE(h.back(), 10);
  EXPECT_GE(h.back() - h.front(), 6);
  const auto g = filas_con_tinta("ggggg");
  ASSERT_FALSE(g.empty());
  EXPECT_GT(g.back(), h.back());

  // Characters, not bytes, set the width.
  ASSERT_EQ(annotate_("enie.bmp", "ñandú"), 0);
  EXPECT_EQ(Lee(prueba::LeeFichero("enie.bmp")).ancho, 40);
}

TEST_F(Pictjoin, AnEmptyTextOrAFailedSaveWritesNothing) {
  EXPECT_EQ(annotate_("vacio.bmp", ""), -1);
  EXPECT_FALSE(fs::exists("vacio.bmp"));
  EXPECT_EQ(annotate_("no_hay/t.bmp", "abc"), -1);
  EXPECT_EQ(annotate_("t.bmp", nullptr), -1);
  EXPECT_EQ(annotate_(nullptr, "abc"), -1);
  EXPECT_TRUE(fs::is_empty("."));
}

// A FIFO, or a link to one, at the output is left as it is and nothing is
// written; through a link to a picture the picture is the one replaced.
TEST_F(Pictjoin, AnOutputThatIsNotAFileStaysAndALinkIsWrittenThrough) {
  prueba::EscribeFichero("base.bmp", Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; })));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  ASSERT_EQ(::mkfifo("tubo.bmp", 0600), 0);
  fs::create_symlink("tubo.bmp", "al_tubo.bmp");
  fs::create_directory("carpeta.bmp");
  for (const char* salida : {"tubo.bmp", "al_tubo.bmp", "carpeta.bmp"}) {
    SCOPED_TRACE(salida);
    EXPECT_EQ(combina_(salida, "encima.bmp", 0, 0, "base.bmp"), -1);
    EXPECT_EQ(annotate_(salida, "abc"), -1);
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status("tubo.bmp")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("al_tubo.bmp")));
  EXPECT_TRUE(fs::is_directory("carpeta.bmp"));
  EXPECT_TRUE(fs::is_empty("carpeta.bmp"));

  prueba::EscribeFichero("viejo.bmp", "antes");
  fs::create_symlink("viejo.bmp", "enlace.bmp");
  ASSERT_EQ(combina_("enlace.bmp", "encima.bmp", 0, 0, "base.bmp"), 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("enlace.bmp")));
  EXPECT_EQ(Lee(prueba::LeeFichero("viejo.bmp")).ancho, 16);
  // Nothing is left beside the files: no temporary copy.
  std::vector<std::string> quedan;
  for (const auto& e : fs::directory_iterator(".")) quedan.push_back(e.path().filename().string());
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"al_tubo.bmp", "base.bmp", "carpeta.bmp", "encima.bmp", "enlace.bmp",
                                              "tubo.bmp", "viejo.bmp"}));
}

// Under a file size limit (ulimit -f) that the combined picture passes,
// both calls answer their failure, as on a full disk, instead of being ended
// by the limit's signal: the old output keeps its bytes and no copy of the
// new one is left beside it. With no limit each saves it.
TEST_F(Pictjoin, UnderAFileSizeLimitACombinationAnswersItsFailureAndLeavesNoCopy) {
  constexpr rlim_t kLimite = 1000;
  const Foto base = Nueva(200, 100, 1, kNegroBlanco, [](int x, int y) { return (x + y) % 2u; });
  prueba::EscribeFichero("base.bmp", Bmp(base));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  for (Combina* combina : {combina_, combina2_}) {
    SCOPED_TRACE(combina == combina_ ? "CombinaBMPs" : "CombinaBMPs2");
    prueba::EscribeFichero("salida.bmp", "antes");
    std::vector<std::string> antes;
    for (const auto& e : fs::directory_iterator(".")) antes.push_back(e.path().filename().string());
    std::sort(antes.begin(), antes.end());
    std::string errores;
    const std::optional<int> respuesta = prueba::EnHijoConLimite(
        [&] {
          ::signal(SIGXFSZ, SIG_DFL);
          const struct rlimit limite = {kLimite, kLimite};
          if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
          return combina("salida.bmp", "encima.bmp", 0, 0, "base.bmp") == -1 ? 0 : 1;
        },
        std::chrono::seconds(30), &errores);
    EXPECT_EQ(respuesta, std::optional<int>(0)) << "the call did not answer its failure, or was ended: " << errores;
    EXPECT_EQ(prueba::LeeFichero("salida.bmp"), "antes");
    std::vector<std::string> despues;
    for (const auto& e : fs::directory_iterator(".")) despues.push_back(e.path().filename().string());
    std::sort(despues.begin(), despues.end());
    EXPECT_EQ(despues, antes) << "a copy was left beside the output";
    ASSERT_EQ(combina("salida.bmp", "encima.bmp", 0, 0, "base.bmp"), 0);
    EXPECT_GT(fs::file_size("salida.bmp"), kLimite);
  }
}

// A folder another user made in a sticky world-writable folder is never
// written through: a link of that user's there to the user's picture, or a
// new name, is refused by both calls, and the picture keeps its bytes. The
// user's own folder there takes the picture.
TEST_F(Pictjoin, NothingIsSavedThroughAFolderAnotherUserMadeInASharedFolder) {
  prueba::EscribeFichero("base.bmp", Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; })));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  prueba::EscribeFichero("mio.bmp", "precious data");
  fs::path ajena;
  const std::string motivo = prueba::CreaCarpetaAjenaEnComun("comun", {"out.bmp"}, fs::absolute("mio.bmp"), &ajena);
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  for (const char* nombre : {"out.bmp", "nuevo.bmp"}) {
    SCOPED_TRACE(nombre);
    const std::string salida = (ajena / nombre).string();
    EXPECT_EQ(annotate_(salida.c_str(), "abc"), -1);
    EXPECT_EQ(combina_(salida.c_str(), "encima.bmp", 0, 0, "base.bmp"), -1);
  }
  EXPECT_EQ(prueba::LeeFichero("mio.bmp"), "precious data");
  EXPECT_FALSE(fs::exists(ajena / "nuevo.bmp"));
  fs::create_directories("comun/mia/B");
  ASSERT_EQ(annotate_("comun/mia/B/out.bmp", "abc"), 0);
  EXPECT_EQ(Lee(prueba::LeeFichero("comun/mia/B/out.bmp")).bits, 1);
}

// A FIFO given as the base picture or as the overlay is refused at once and
// named: nothing is written and the call never waits. Each call runs in a
// child process, so that one that waits is ended instead of the test.
TEST_F(Pictjoin, AFifoGivenAsAPictureIsRefusedAtOnceAndNamed) {
  prueba::EscribeFichero("base.bmp", Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; })));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  const struct {
    const char* fifo;
    const char* encima;
    const char* base;
  } casos[] = {{"tubo_base.bmp", "encima.bmp", "tubo_base.bmp"}, {"tubo_encima.bmp", "tubo_encima.bmp", "base.bmp"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fifo);
    prueba::CompruebaFifoRechazada(c.fifo, [&] { return combina_("salida.bmp", c.encima, 0, 0, c.base) == -1; });
    EXPECT_FALSE(fs::exists("salida.bmp"));
  }
}

TEST_F(Pictjoin, ANewOutputFollowsTheUmaskAndAReplacedOneKeepsItsPermissions) {
  prueba::EscribeFichero("base.bmp", Bmp(Nueva(16, 8, 1, kNegroBlanco, [](int, int) { return 1u; })));
  prueba::EscribeFichero("encima.bmp", Bmp(Nueva(4, 4, 1, kNegroBlanco, [](int, int) { return 0u; })));
  auto modo = [](const char* path) {
    struct stat st {};
    EXPECT_EQ(::stat(path, &st), 0);
    return st.st_mode & 07777;
  };
  for (const mode_t mascara : {mode_t{002}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mascara);
    const mode_t antes = ::umask(mascara);
    fs::remove("nuevo.bmp");
    fs::remove("rotulo.bmp");
    EXPECT_EQ(combina_("nuevo.bmp", "encima.bmp", 0, 0, "base.bmp"), 0);
    EXPECT_EQ(annotate_("rotulo.bmp", "abc"), 0);
    ::umask(antes);
    EXPECT_EQ(modo("nuevo.bmp"), 0666 & ~mascara);
    EXPECT_EQ(modo("rotulo.bmp"), 0666 & ~mascara);
  }
  ASSERT_EQ(::chmod("nuevo.bmp", 0640), 0);
  EXPECT_EQ(combina_("nuevo.bmp", "encima.bmp", 0, 0, "base.bmp"), 0);
  EXPECT_EQ(modo("nuevo.bmp"), 0640u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
