/*
 * Supports dialogs and toolbars: it splits file filters into description and pattern pairs, fills
 * toolbar button records, and writes and reads dialog templates as 16-bit words. A template is
 * built strictly in order, Comienza first and then one call per item, and each item raises the
 * count stored in the header. LeePlantillaDialogo walks the same layout back into a structure.
 * Texts are UTF-8 outside a template and UTF-16 within it.
 */
#include "core/comunes_controles.h"

#include <strings.h>

#include "core/avisos.h"

namespace {

// Both limits serve ExtensionDeFiltro: the highest pair number it accepts, and the room for one
// text including its terminator, so 127 bytes of text at most.
constexpr int kMaxFiltros = 127;
constexpr std::size_t kMaxTextoFiltro = 128;

// UTF-8 to UTF-16 code units; a malformed byte stands for itself.
std::vector<uint16_t> Utf16De(const char* texto) {
  std::vector<uint16_t> unidades;
  const auto* p = reinterpret_cast<const unsigned char*>(texto != nullptr ? texto : "");
  while (*p != 0) {
    uint32_t cp = *p;
    int resto = 0;
    if (cp >= 0xF0 && cp <= 0xF4) { cp &= 0x07; resto = 3; }
    else if (cp >= 0xE0) { cp &= 0x0F; resto = 2; }
    else if (cp >= 0xC2 && cp < 0xE0) { cp &= 0x1F; resto = 1; }
    const unsigned char* q = p + 1;
    // A byte from 0x80 up that opened no sequence is malformed. The terminating NUL is not a
    // continuation byte either, so a sequence cut short by the end of the text fails here before
    // anything past it is read.
    bool valido = cp < 0x80 || resto > 0;
    for (int i = 0; valido && i < resto; ++i) {
      if ((q[i] & 0xC0) != 0x80) valido = false;
      else cp = (cp << 6) | (q[i] & 0x3F);
    }
    if (!valido) {
      // Only the one byte is consumed: a lone 0xE9 becomes U+00E9 and decoding resumes at the byte
      // after it.
      cp = *p;
      resto = 0;
    }
    p += 1 + resto;
    if (cp >= 0x10000) {
      // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, whose upper
      // bits give 0xD83D and lower ten bits 0xDE00.
      cp -= 0x10000;
      unidades.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      unidades.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      unidades.push_back(static_cast<uint16_t>(cp));
    }
  }
  return unidades;
}

// The range of the code point sets the number of bytes, from one to four: U+00F1 takes two, 0xC3
// and 0xB1.
void AnadeUtf8(std::string* s, uint32_t cp) {
  if (cp < 0x80) {
    *s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *s += static_cast<char>(0xC0 | (cp >> 6));
    *s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *s += static_cast<char>(0xE0 | (cp >> 12));
    *s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *s += static_cast<char>(0xF0 | (cp >> 18));
    *s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads a NUL-terminated UTF-16 text at *i; false when the words end first.
bool LeeTextoUtf16(const uint16_t* w, std::size_t num, std::size_t* i, std::string* texto) {
  texto->clear();
  while (*i < num) {
    uint32_t u = w[(*i)++];
    if (u == 0) return true;
    // Joins a high surrogate with the low one that follows. A surrogate without its partner is
    // kept as a code point of its own.
    if (u >= 0xD800 && u < 0xDC00 && *i < num && w[*i] >= 0xDC00 && w[*i] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (w[(*i)++] - 0xDC00);
    }
    AnadeUtf8(texto, u);
  }
  return false;
}

// The bounds check that the other fixed-size readers rely on; the position advances only when a
// word was read.
bool LeePalabra(const uint16_t* w, std::size_t num, std::size_t* i, uint16_t* valor) {
  if (*i >= num) return false;
  *valor = w[(*i)++];
  return true;
}

bool LeeDoble(const uint16_t* w, std::size_t num, std::size_t* i, uint32_t* valor) {
  uint16_t bajo = 0;
  uint16_t alto = 0;
  // Low word first, matching the order in which Doblepalabra writes.
  if (!LeePalabra(w, num, i, &bajo) || !LeePalabra(w, num, i, &alto)) return false;
  *valor = static_cast<uint32_t>(bajo) | (static_cast<uint32_t>(alto) << 16);
  return true;
}

bool LeeRect(const uint16_t* w, std::size_t num, std::size_t* i, RECT_DLG* r) {
  uint16_t x = 0, y = 0, cx = 0, cy = 0;
  if (!LeePalabra(w, num, i, &x) || !LeePalabra(w, num, i, &y) || !LeePalabra(w, num, i, &cx) ||
      !LeePalabra(w, num, i, &cy)) {
    return false;
  }
  // The template holds position and size, the rectangle holds edges: x = 10 with a width of 50
  // gives a right edge of 60. The signed casts bring negative coordinates back.
  r->izquierda = static_cast<int16_t>(x);
  r->arriba = static_cast<int16_t>(y);
  r->derecha = static_cast<int16_t>(r->izquierda + static_cast<int16_t>(cx));
  r->abajo = static_cast<int16_t>(r->arriba + static_cast<int16_t>(cy));
  return true;
}

}  // namespace

// The view must span the whole list, since one made from a bare char pointer would end at the
// first NUL. Reading stops at an empty text or at one without a terminator, and a description left
// without a pattern is dropped. A list of "Text", "*.txt" and an empty text, each ended by NUL,
// gives one pair.
std::vector<std::pair<std::string, std::string>> ParesDeFiltro(std::string_view filtro) {
  std::vector<std::pair<std::string, std::string>> pares;
  std::size_t i = 0;
  while (i < filtro.size()) {
    std::size_t fin = filtro.find('\0', i);
    if (fin == std::string_view::npos || fin == i) break;
    std::string descripcion(filtro.substr(i, fin - i));
    i = fin + 1;
    fin = filtro.find('\0', i);
    if (fin == std::string_view::npos || fin == i) break;
    pares.emplace_back(std::move(descripcion), std::string(filtro.substr(i, fin - i)));
    i = fin + 1;
  }
  return pares;
}

// Pairs are numbered from 1. The result points to a string owned by the thread and lasts until the
// next successful call on that thread.
const char* ExtensionDeFiltro(std::string_view filtro, int n) {
  thread_local std::string extension;
  if (n < 1 || n > kMaxFiltros) return nullptr;
  std::size_t i = 0;
  for (int par = 1;; ++par) {
    for (int campo = 0; campo < 2; ++campo) {
      const std::size_t fin = filtro.find('\0', i);
      if (fin == std::string_view::npos || fin == i) return nullptr;  // the list ended first
      // Applies to each text passed on the way, so an overlong one in an earlier pair also ends
      // the search.
      if (fin - i >= kMaxTextoFiltro) return nullptr;
      if (par == n && campo == 1) {
        // Skips the first character of the pattern, so "*.txt" gives ".txt".
        extension.assign(filtro.substr(i + 1, fin - i - 1));
        return extension.c_str();
      }
      i = fin + 1;
    }
  }
}

std::string RutaConFiltro(const std::string& ruta, std::string_view filtro, int n) {
  std::string resultado = ruta;
  const std::size_t barra = resultado.find_last_of('/');
  const std::size_t punto = resultado.find_last_of('.');
  // A dot counts only after the last slash: "dir.d/data" keeps its directory whole.
  if (punto != std::string::npos && (barra == std::string::npos || punto > barra)) resultado.resize(punto);
  if (const char* extension = ExtensionDeFiltro(filtro, n); extension != nullptr) resultado += extension;
  return resultado;
}

int BuscaEntradaOrdenada(const std::vector<std::string>& entradas, const char* texto) {
  const int n_elems = static_cast<int>(entradas.size());
  if (n_elems <= 0) {
    AsercionFallida(__FILE__, __LINE__, "n_elems>0");
    return -1;
  }
  for (int i = 0; i < n_elems; ++i) {
    // Relies on entries sorted without regard to case and takes the first that is not below the
    // text. With "a" and "c", both "b" and "d" give 1, the latter through the fallback to the last
    // index, so a result does not prove a match.
    if (::strcasecmp(entradas[static_cast<std::size_t>(i)].c_str(), texto != nullptr ? texto : "") >= 0) return i;
  }
  return n_elems - 1;
}

// The record is cleared first, so a reused one carries nothing over from its former button.
void InicializaBotonBarra(BOTON_BARRA* boton, int32_t bitmap, int32_t comando, uint8_t estilo) {
  *boton = BOTON_BARRA{};
  boton->i_bitmap = bitmap;
  boton->id_comando = comando;
  boton->estado = TBSTATE_ENABLED;
  boton->estilo = estilo;
  boton->dato = 0;
  boton->i_cadena = -1;
}

void InicializaBotonBarraDato(BOTON_BARRA* boton, intptr_t dato, int32_t comando, uint8_t estilo) {
  *boton = BOTON_BARRA{};
  boton->i_bitmap = 0;
  boton->id_comando = comando;
  boton->estado = TBSTATE_ENABLED;
  boton->estilo = estilo;
  boton->dato = dato;
  boton->i_cadena = -1;
}

void InicializaSeparadorBarra(BOTON_BARRA* boton, int32_t ancho) {
  *boton = BOTON_BARRA{};
  // In a separator the bitmap field carries the width.
  boton->i_bitmap = ancho;
  boton->id_comando = 0;
  boton->estado = TBSTATE_ENABLED;
  boton->estilo = TBSTYLE_SEP;
  boton->i_cadena = -1;
}

// The size is fixed here in words; writing never enlarges the buffer.
CPlantillaDialogo::CPlantillaDialogo(std::size_t num_palabras) : buffer_(num_palabras, 0) {}

void CPlantillaDialogo::Palabra(uint16_t w) {
  if (siguiente_ >= buffer_.size()) {
    // The word is dropped and the flag stays set, so an overflow can still be noticed after a run
    // of writes whose results nobody checks.
    desbordado_ = true;
    return;
  }
  buffer_[siguiente_++] = w;
}

void CPlantillaDialogo::Doblepalabra(uint32_t d) {
  Palabra(static_cast<uint16_t>(d & 0xFFFF));
  Palabra(static_cast<uint16_t>(d >> 16));
}

void CPlantillaDialogo::Texto(const char* texto) {
  for (uint16_t u : Utf16De(texto)) Palabra(u);
  Palabra(0);
}

void CPlantillaDialogo::Comienza(uint32_t estilo, const RECT_DLG& rect, const char* titulo, uint32_t estilo_ext) {
  // The header has to sit at the very start, so nothing may be written before it.
  ASERCION_TEXTO(siguiente_ == 0, "m_pBuffer == m_pNext");
  Doblepalabra(estilo);
  Doblepalabra(estilo_ext);
  // Remembers where the item count lies, because the number of items is unknown until they are
  // added.
  pos_cuenta_ = siguiente_;
  Palabra(0);  // no items yet
  Palabra(static_cast<uint16_t>(rect.izquierda));
  Palabra(static_cast<uint16_t>(rect.arriba));
  Palabra(static_cast<uint16_t>(rect.derecha - rect.izquierda));
  Palabra(static_cast<uint16_t>(rect.abajo - rect.arriba));
  Palabra(0);  // no menu
  Palabra(0);  // the default dialog class
  Texto(titulo);
  ASERCION_TEXTO(Cabe() && !desbordado_, "m_pNext < m_pEndBuf");
}

void CPlantillaDialogo::AnadeItemCabecera(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, uint16_t id,
                                          uint32_t estilo_ext) {
  // Items start on a 4-byte boundary.
  if (siguiente_ % 2 != 0) Palabra(0);
  // Checked after the padding word, which may itself be the one that does not fit.
  ASERCION_TEXTO(Cabe() && !desbordado_, "m_pNext < m_pEndBuf");
  Doblepalabra(estilo);
  Doblepalabra(estilo_ext);
  Palabra(static_cast<uint16_t>(rect.izquierda));
  Palabra(static_cast<uint16_t>(rect.arriba));
  Palabra(static_cast<uint16_t>(rect.derecha - rect.izquierda));
  Palabra(static_cast<uint16_t>(rect.abajo - rect.arriba));
  Palabra(id);
  // This mark says that the class follows as a number instead of a name.
  Palabra(0xFFFF);
  Palabra(clase);
  // Raises the count inside the header already written. The bound matters when the buffer was too
  // small for the count itself, whose position then lies at the end.
  if (pos_cuenta_ < buffer_.size()) ++buffer_[pos_cuenta_];
  ASERCION_TEXTO(Cabe() && !desbordado_, "m_pNext < m_pEndBuf");
}

void CPlantillaDialogo::AnadeItemTexto(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, const char* texto,
                                       uint16_t id, uint32_t estilo_ext) {
  AnadeItemCabecera(clase, estilo, rect, id, estilo_ext);
  Texto(texto);
  Palabra(0);  // no creation data
}

void CPlantillaDialogo::AnadeItemRecurso(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, uint16_t recurso,
                                         uint16_t id, uint32_t estilo_ext) {
  AnadeItemCabecera(clase, estilo, rect, id, estilo_ext);
  // The same mark in place of a title announces a resource number; LeePlantillaDialogo tells the
  // two kinds of title apart by it.
  Palabra(0xFFFF);
  Palabra(recurso);
  Palabra(0);
}

// Accepts only the form that CPlantillaDialogo writes: no menu, the default dialog class and
// numeric item classes. On false, *p may hold the fields and items read up to that point.
bool LeePlantillaDialogo(const uint16_t* w, std::size_t num, PLANTILLA_DIALOGO* p) {
  *p = PLANTILLA_DIALOGO{};
  std::size_t i = 0;
  uint16_t cuenta = 0, menu = 0, clase = 0;
  if (!LeeDoble(w, num, &i, &p->estilo) || !LeeDoble(w, num, &i, &p->estilo_ext) ||
      !LeePalabra(w, num, &i, &cuenta) || !LeeRect(w, num, &i, &p->rect) || !LeePalabra(w, num, &i, &menu) ||
      !LeePalabra(w, num, &i, &clase) || menu != 0 || clase != 0 || !LeeTextoUtf16(w, num, &i, &p->titulo)) {
    return false;
  }
  for (uint16_t k = 0; k < cuenta; ++k) {
    // Positions count 16-bit words, so an even one is a 4-byte boundary; this skips the padding
    // added before an item. A step past the end is caught by the next read.
    if (i % 2 != 0) ++i;
    ITEM_PLANTILLA item;
    uint16_t marca = 0;
    if (!LeeDoble(w, num, &i, &item.estilo) || !LeeDoble(w, num, &i, &item.estilo_ext) ||
        !LeeRect(w, num, &i, &item.rect) || !LeePalabra(w, num, &i, &item.id) ||
        !LeePalabra(w, num, &i, &marca) || marca != 0xFFFF || !LeePalabra(w, num, &i, &item.clase)) {
      return false;
    }
    if (i < num && w[i] == 0xFFFF) {
      ++i;
      item.titulo_es_recurso = true;
      if (!LeePalabra(w, num, &i, &item.recurso)) return false;
    } else if (!LeeTextoUtf16(w, num, &i, &item.titulo)) {
      return false;
    }
    uint16_t datos = 0;
    // This word closes every item, so it must be consumed even when 0, or the next item would be
    // read out of place.
    if (!LeePalabra(w, num, &i, &datos)) return false;
    // Creation data would follow its size; the program writes none.
    if (datos != 0) return false;
    p->items.push_back(std::move(item));
  }
  return true;
}
