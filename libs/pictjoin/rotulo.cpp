// A line of text drawn as Arial 11 pixels high would be, black on white.
// fontconfig gives the face it has for "Arial" (a metric-compatible one such
// as Liberation Sans), FreeType draws it with grey edges, and every pixel a
// letter touches ends black, as the one-bit conversion of a grey-edged
// drawing would.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "libs/pictjoin/imagen_bmp.h"

namespace pictjoin {

namespace {

constexpr int kAnchoCaracter = 8;
constexpr int kAlto = 14;
constexpr int kTamano = 11;  // pixels a em
// The drawing starts a sixth of an em right of the picture's edge, as the
// default string layout leaves it.
constexpr int kMargenIzquierdo = 2;

std::vector<char32_t> CodigosUtf8(std::string_view t) {
  std::vector<char32_t> codigos;
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    int n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      cp = 0xFFFD;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(n) && i + j < t.size(); ++j) {
      const auto d = static_cast<unsigned char>(t[i + j]);
      if ((d & 0xC0) != 0x80) break;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (j != static_cast<std::size_t>(n) + 1) cp = 0xFFFD;
    codigos.push_back(cp);
    i += j;
  }
  return codigos;
}

struct BorraConfig {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct BorraPatron {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct BorraLibreria {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct BorraCara {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// The file and index of the face the system gives for "Arial"; a
// configuration of the call's own, so calls share nothing.
bool CaraArial(std::string& fichero, int& indice) {
  std::unique_ptr<FcConfig, BorraConfig> config(FcInitLoadConfigAndFonts());
  if (!config) return false;
  std::unique_ptr<FcPattern, BorraPatron> patron(FcNameParse(reinterpret_cast<const FcChar8*>("Arial")));
  if (!patron) return false;
  FcPatternAddDouble(patron.get(), FC_PIXEL_SIZE, kTamano);
  FcConfigSubstitute(config.get(), patron.get(), FcMatchPattern);
  FcDefaultSubstitute(patron.get());
  FcResult resultado = FcResultNoMatch;
  std::unique_ptr<FcPattern, BorraPatron> cara(FcFontMatch(config.get(), patron.get(), &resultado));
  if (!cara) return false;
  FcChar8* path = nullptr;
  if (FcPatternGetString(cara.get(), FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  fichero = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(cara.get(), FC_INDEX, 0, &indice) != FcResultMatch) indice = 0;
  return true;
}

}  // namespace

std::optional<Imagen> Rotula(std::string_view texto_utf8) {
  const std::vector<char32_t> codigos = CodigosUtf8(texto_utf8);
  if (codigos.empty() || codigos.size() > 0x7FFFFFF / kAnchoCaracter) return std::nullopt;
  std::string fichero;
  int indice = 0;
  if (!CaraArial(fichero, indice)) return std::nullopt;

  FT_Library l = nullptr;
  if (FT_Init_FreeType(&l) != 0) return std::nullopt;
  std::unique_ptr<FT_LibraryRec_, BorraLibreria> libreria(l);
  FT_Face f = nullptr;
  if (FT_New_Face(l, fichero.c_str(), indice, &f) != 0) return std::nullopt;
  std::unique_ptr<FT_FaceRec_, BorraCara> cara(f);
  if (FT_Set_Pixel_Sizes(f, 0, kTamano) != 0) return std::nullopt;

  const int32_t ancho = static_cast<int32_t>(codigos.size()) * kAnchoCaracter;
  Imagen im = ImagenMonocromo(ancho, kAlto);
  for (int32_t y = 0; y < kAlto; ++y) {
    for (int32_t x = 0; x < ancho; ++x) im.PonValor(x, y, 1);
  }
  // The first line's top at the picture's top: the baseline an ascent down.
  const long base = (f->size->metrics.ascender + 63) / 64;
  long pluma = kMargenIzquierdo * 64;  // 26.6 fixed point
  for (char32_t cp : codigos) {
    if (pluma / 64 >= ancho) break;
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = f->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const long x0 = pluma / 64 + g->bitmap_left;
    const long y0 = base - g->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const long y = y0 + r;
      if (y < 0 || y >= kAlto) continue;
      const unsigned char* fila = bm.buffer + static_cast<long>(r) * bm.pitch;
      for (unsigned c = 0; c < bm.width; ++c) {
        const long x = x0 + c;
        if (x < 0 || x >= ancho) continue;
        const bool tinta =
            bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((fila[c / 8] >> (7 - c % 8)) & 1) != 0 : fila[c] != 0;
        if (tinta) im.PonValor(static_cast<int32_t>(x), static_cast<int32_t>(y), 0);
      }
    }
    pluma += g->advance.x;
  }
  return im;
}

}  // namespace pictjoin
