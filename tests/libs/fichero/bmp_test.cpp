// One-bit pictures placed on the display and packed into ".lst" files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/libs/fichero/fichero_prueba.h"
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

// A BMP of the given depth, rows bottom first; tinta(row from the top, col)
// gives ink, stored as bit 0.
std::string Bmp(int32_t ancho, int32_t alto, const std::function<bool(int, int)>& tinta, uint16_t bits = 1) {
  const uint32_t fila = ((static_cast<uint32_t>(ancho) * bits - 1) / 32) * 4 + 4;
  const int32_t filas = alto < 0 ? -alto : alto;
  const uint32_t datos = fila * static_cast<uint32_t>(filas);
  std::string b = "BM";
  U32(b, 62 + datos);
  U32(b, 0);
  U32(b, 62);
  U32(b, 40);
  U32(b, static_cast<uint32_t>(ancho));
  U32(b, static_cast<uint32_t>(alto));
  U16(b, 1);
  U16(b, bits);
  for (int i = 0; i < 6; ++i) U32(b, 0);
  U32(b, 0);
  U32(b, 0x00FFFFFF);
  for (int r = filas - 1; r >= 0; --r) {
    std::string bytes(fila, '\0');
    for (int c = 0; c < ancho && bits == 1; ++c) {
      if (!tinta(r, c)) bytes[static_cast<std::size_t>(c / 8)] |= static_cast<char>(0x80 >> (c % 8));
    }
    b += bytes;
  }
  return b;
}

std::string Todo(int32_t ancho, int32_t alto) {
  return Bmp(ancho, alto, [](int, int) { return true; });
}

class BmpFichero : public prueba::PruebaConEntorno {
 protected:
  struct Salida {
    int res;
    int o[4];
    std::string lst;
  };
  Salida Pasa(const std::string& bmp, unsigned short disposicion, int x, int y, int base = 2,
              const char* nombre = "pic.bmp", const char* lst = "pic.lst") {
    prueba::EscribeFichero(nombre, bmp);
    fs::remove(lst);
    Salida s{};
    s.res = lib.PasarBmpALst(nombre, disposicion, x, y, &s.o[0], &s.o[1], &s.o[2], &s.o[3], base);
    s.lst = fs::exists(lst) ? prueba::LeeFichero(lst) : "<ninguno>";
    return s;
  }
  prueba::LibFichero lib;
};

TEST_F(BmpFichero, PicturesArePackedInEitherLayout) {
  struct Caso {
    const char* nombre;
    std::string bmp;
    unsigned short disposicion;
    int x, y;
    std::string lst;
    int o[4];
  };
  // Ink in column 0 only: column bytes come rightmost column first.
  const std::string col0 = Bmp(2, 8, [](int, int c) { return c == 0; });
  const Caso casos[] = {
      {"columnas 16x8", Todo(16, 8), 1, 0, 0, std::string(16, '\xFF'), {0, 112, 1, 16}},
      {"filas 16x8", Todo(16, 8), 0, 0, 0, std::string(16, '\xFF'), {0, 232, 2, 8}},
      {"filas en x = 3", Todo(16, 1), 0, 3, 0, "\x1F\xFF\xE0", {0, 239, 3, 1}},
      {"columna derecha primero", col0, 1, 0, 0, std::string("\x00\xFF", 2), {0, 126, 1, 2}},
      {"y = 5 sin base", Todo(1, 8), 1, 0, 5, "\x07\xF8", {0, 127, 2, 1}},
      {"200 de ancho cortado en 128", Todo(200, 1), 0, 0, 0, std::string(16, '\xFF'), {0, 239, 16, 1}},
      {"bytes tras su tamaño total", Todo(16, 8) + "\x01\x02", 1, 0, 0, std::string(16, '\xFF'), {0, 112, 1, 16}},
      {"más alto que la pantalla", Todo(8, 250), 0, 0, 0, std::string(240, '\xFF'), {0, 0, 1, 240}},
      {"disposición 7 es por filas", Todo(8, 1), 7, 120, 239, "\xFF", {15, 0, 1, 1}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Salida s = Pasa(c.bmp, c.disposicion, c.x, c.y);
    EXPECT_EQ(s.res, 1);
    EXPECT_EQ(prueba::Hex(reinterpret_cast<const uint8_t*>(s.lst.data()), s.lst.size()),
              prueba::Hex(reinterpret_cast<const uint8_t*>(c.lst.data()), c.lst.size()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.o[i], c.o[i]) << "salida " << i + 1;
  }
}

TEST_F(BmpFichero, TheSavedBasePictureCompletesTheBands) {
  // An 8 x 8 block of ink saved as the base, then a white 1 x 2 picture at
  // row 2: its band keeps rows 0-1 and 4-7 of the base.
  ASSERT_EQ(Pasa(Todo(8, 8), 1, 0, 0, 1).res, 1);
  ASSERT_EQ(fs::file_size("mibase.bas"), 57600u);
  const auto blanco = Bmp(1, 2, [](int, int) { return false; });
  EXPECT_EQ(Pasa(blanco, 1, 0, 2, 0).lst, "\xCF");
  // Without using it, the band is the picture alone.
  EXPECT_EQ(Pasa(blanco, 1, 0, 2, 2).lst, std::string(1, '\0'));
  // The row layout never touches it.
  fs::remove("mibase.bas");
  EXPECT_EQ(Pasa(Todo(8, 8), 0, 0, 0, 1).res, 1);
  EXPECT_FALSE(fs::exists("mibase.bas"));
}

// A FIFO where an export reads (its input, the fixed base picture, the
// archive) is refused at once and named: the call ends as for a file it
// cannot open and never waits. Each call runs in a child process, so that
// one that waits is ended instead of the test.
TEST_F(BmpFichero, AFifoWhereAnExportReadsIsRefusedAtOnceAndNamed) {
  prueba::EscribeFichero("pic.bmp", Todo(8, 8));
  int o = 0;
  const struct Caso {
    const char* fifo;
    std::function<bool()> llamada;  // true: answered as for a file it cannot open
  } casos[] = {
      {"texto.txt", [&] { return lib.EliminarChar("texto.txt", "#", "sin_marcas.txt") == nullptr; }},
      {"crc.bin", [&] { return lib.CalculaCRCFichero("crc.bin") == 0; }},
      {"cfg.zip", [&] { return lib.ExtraerCFPdeZIP("cfg.zip", "cfg.cfp") == 1; }},
      {"tubo.bmp", [&] { return lib.PasarBmpALst("tubo.bmp", 1, 0, 0, &o, &o, &o, &o, 0) == 0; }},
      // Without its base picture the picture is placed alone.
      {"mibase.bas", [&] { return lib.PasarBmpALst("pic.bmp", 1, 0, 0, &o, &o, &o, &o, 0) == 1; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fifo);
    prueba::CompruebaFifoRechazada(c.fifo, c.llamada);
  }
  EXPECT_FALSE(fs::exists("sin_marcas.txt"));
  EXPECT_FALSE(fs::exists("cfg.cfp"));
}

TEST_F(BmpFichero, ListNamesFollowTheExtensionAndOthersAreRefused) {
  EXPECT_EQ(Pasa(Todo(8, 1), 0, 0, 0, 2, "PIC.BMP", "PIC.LST").lst, "\xFF");
  EXPECT_EQ(Pasa(Todo(8, 1), 0, 0, 0, 2, "a.bmp.BMP", "a.lst.BMP").lst, "\xFF");
  const Salida mixta = Pasa(Todo(8, 1), 0, 0, 0, 2, "pic.Bmp", "pic.Bmp.lst");
  EXPECT_EQ(mixta.res, 0);
  EXPECT_EQ(prueba::LeeFichero("pic.Bmp"), Todo(8, 1));  // never overwritten
  // An empty file: 1, nothing written.
  EXPECT_EQ(Pasa("", 0, 0, 0).res, 1);
  EXPECT_FALSE(fs::exists("pic.lst"));
}

TEST_F(BmpFichero, MalformedPicturesAndPlacesAreRefusedWithNoList) {
  const std::string bueno = Todo(16, 8);
  std::string total_grande = bueno;
  total_grande[2] = static_cast<char>(total_grande[2] + 1);
  std::string desplazamiento_corto = bueno;
  desplazamiento_corto[10] = 20;
  std::string enorme = bueno;
  enorme[18] = '\xFF';
  enorme[19] = '\xFF';
  enorme[20] = '\xFF';
  enorme[21] = '\x7F';
  struct Caso {
    const char* nombre;
    std::string bmp;
    int x, y;
  };
  const Caso casos[] = {
      {"más corto que las cabeceras", bueno.substr(0, 40), 0, 0},
      {"falta un byte de píxeles", bueno.substr(0, bueno.size() - 1), 0, 0},
      {"tamaño total mayor que el fichero", total_grande, 0, 0},
      {"píxeles antes de las cabeceras", desplazamiento_corto, 0, 0},
      {"ancho enorme", enorme, 0, 0},
      {"ocho bits", Bmp(8, 1, [](int, int) { return true; }, 8), 0, 0},
      {"filas de arriba abajo", Bmp(8, -2, [](int, int) { return true; }), 0, 0},
      {"x negativa", bueno, -1, 0},
      {"y negativa", bueno, 0, -8},
      {"fuera de la pantalla", bueno, 128, 0},
      {"bajo la pantalla", bueno, 0, 240},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (unsigned short disposicion : {0, 1}) {
      const Salida s = Pasa(c.bmp, disposicion, c.x, c.y);
      EXPECT_EQ(s.res, 0);
      EXPECT_EQ(s.lst, "<ninguno>");
    }
  }
  int o = 0;
  EXPECT_EQ(lib.PasarBmpALst("no_existe.bmp", 0, 0, 0, &o, &o, &o, &o, 0), 0);
  prueba::EscribeFichero("pic.bmp", bueno);
  EXPECT_EQ(lib.PasarBmpALst("pic.bmp", 0, 0, 0, &o, &o, &o, &o, 0), 1);
  fs::create_directory("solo_lectura");
  prueba::EscribeFichero("solo_lectura/pic.bmp", bueno);
  fs::permissions("solo_lectura", fs::perms::owner_read | fs::perms::owner_exec);
  if (::access("solo_lectura", W_OK) != 0) {  // root writes anyway
    EXPECT_EQ(lib.PasarBmpALst("solo_lectura/pic.bmp", 0, 0, 0, &o, &o, &o, &o, 0), 0);
  }
  fs::permissions("solo_lectura", fs::perms::owner_all);
}

// The depth and size come from the headers alone: a picture is refused only
// when they cannot be read, not for the total size its header gives.
TEST_F(BmpFichero, DepthAndSizeAreToldOfAnyPicture) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    int res, ancho, alto;
  };
  std::string total_cero = Todo(16, 8);
  total_cero.replace(2, 4, 4, '\0');
  const Caso casos[] = {
      {"un bit", Todo(16, 8), 0, 16, 8},
      {"dos bytes tras su tamaño total", Todo(16, 8) + "\x01\x02", 0, 16, 8},
      {"tamaño total 0", total_cero, 0, 16, 8},
      {"falta un byte de píxeles", Todo(16, 8).substr(0, Todo(16, 8).size() - 1), 0, 16, 8},
      {"un bit de arriba abajo", Bmp(3, -2, [](int, int) { return true; }), 0, 3, -2},
      {"ocho bits", Bmp(4, 4, [](int, int) { return true; }, 8), 2, -7, -7},
      {"vacío", "", 1, -7, -7},
      {"más corto que las cabeceras", Todo(16, 8).substr(0, 53), 2, -7, -7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("p.bmp", c.bytes);
    int ancho = -7, alto = -7;
    EXPECT_EQ(lib.BMP_Monocromo("p.bmp", &ancho, &alto), c.res);
    EXPECT_EQ(ancho, c.ancho);
    EXPECT_EQ(alto, c.alto);
  }
  int w = 0, h = 0;
  EXPECT_EQ(lib.BMP_Monocromo("no_existe.bmp", &w, &h), 1);
}

// A picture file of a gigabyte, sparse on disk: larger than its header says
// (a small one-bit picture followed by zeros), larger than the library takes
// (a header that gives that size), or no picture at all. Each is refused at
// once, unread, by both exports, and no list is written; the calls run in a
// child that may not take the file into memory.
TEST_F(BmpFichero, AGigabyteFileIsRefusedUnread) {
  const off_t gigabyte = off_t{1} << 30;
  std::string dice_gigabyte = Todo(16, 8);
  dice_gigabyte[2] = 0;
  dice_gigabyte[3] = 0;
  dice_gigabyte[4] = 0;
  dice_gigabyte[5] = 0x40;
  const struct {
    const char* nombre;
    std::string inicio;
  } casos[] = {
      {"un bit y ceros detrás", Todo(16, 8)},
      {"cabecera de un gigabyte", dice_gigabyte},
      {"solo ceros", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(prueba::FicheroDisperso(dir() / "pic.bmp", c.inicio, gigabyte));
    fs::remove("pic.lst");
    const std::optional<int> respuesta = prueba::EnHijoConPocaMemoria([&] {
      int ancho = -7, alto = -7;
      const int monocromo = lib.BMP_Monocromo("pic.bmp", &ancho, &alto);
      int o[4] = {};
      const int lista = lib.PasarBmpALst("pic.bmp", 0, 0, 0, &o[0], &o[1], &o[2], &o[3], 2);
      return monocromo == 2 && ancho == -7 && alto == -7 && lista == 0 ? 0 : 1;
    });
    ASSERT_TRUE(respuesta.has_value()) << "the calls did not end";
    EXPECT_EQ(*respuesta, 0);
    EXPECT_FALSE(fs::exists("pic.lst"));
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
