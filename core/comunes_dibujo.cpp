/*
 * Works out what is to be drawn as plain data, so that nothing here needs a window. The figure
 * functions return strokes in the order they are to be drawn, and the slanted ones are computed in
 * double and rounded to whole points only at the end. Text widths come from the caller's measuring
 * function. For a trace, LineasTraza splits the text, EstiloDeLineaTraza classifies a line by its
 * content and FormatoLineaTraza turns that class into colour, weight and size. No state is kept
 * between calls.
 */
#include "core/comunes_dibujo.h"

#include <cmath>
#include <iterator>

#include "core/avisos.h"

namespace {

// The position in this table is the number that ColorTabla takes and BuscaColorTabla gives back,
// so reordering the entries changes the meaning of any index already held.
constexpr COLOR_RGB kColores[] = {
    {128, 0, 0}, {0, 0, 128}, {0, 128, 0}, {128, 128, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 0},
};
constexpr int kNumColores = static_cast<int>(std::size(kColores));

// Counted in bytes, whereas kMaxTextoEdit counts UTF-8 characters.
constexpr std::size_t kMaxLineaTraza = 1024;
constexpr std::size_t kMaxTextoEdit = 1000;

// Bytes after the first of a multi-byte UTF-8 character have the form 10xxxxxx, so the top two
// bits are enough to recognise them.
bool EsContinuacionUtf8(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters of a UTF-8 text.
std::size_t Caracteres(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if (!EsContinuacionUtf8(c)) ++n;
  }
  return n;
}

// lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
PUNTO Redondea(double x, double y) {
  return PUNTO{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

TRAZO Linea(int x1, int y1, int x2, int y2, int pluma) {
  return TRAZO{false, PUNTO{x1, y1}, PUNTO{x2, y2}, pluma};
}

}  // namespace

COLOR_RGB ColorTabla(int posicion) {
  if (posicion < 0 || posicion >= kNumColores) {
    AsercionFallida(__FILE__, __LINE__, "0 <= posic && posic < tam_array (colores)");
    return kColores[0];
  }
  return kColores[posicion];
}

int BuscaColorTabla(const COLOR_RGB& color) {
  for (int i = 0; i < kNumColores; ++i) {
    if (kColores[i] == color) return i;
  }
  AsercionFallida(__FILE__, __LINE__, "FALSE");
  return -1;
}

int NumColores() {
  return kNumColores;
}

// With 10 units per character, dots included, width 70 and margin 5, "ABCDEFGH" measures 85 and is
// cut. Three characters are the first that fit, 5 + 30 + 30 = 65 < 70, so the result is "ABC..."
// or "...FGH". The text is measured again after each removal, so mide may give proportional
// widths.
std::string CompactaTexto(const std::string& texto, int ancho, int margen, int modo,
                          const std::function<int(std::string_view)>& mide) {
  if (modo != PUNTOS_DER && modo != PUNTOS_IZQ) {
    AsercionFallida(__FILE__, __LINE__, "modo == PUNTOS_DER || modo == PUNTOS_IZQ");
    return texto;
  }
  if (texto.empty() || margen + mide(texto) < ancho) return texto;
  const int ancho_puntos = mide("...");
  std::string_view resto(texto);
  while (Caracteres(resto) > 1) {
    if (modo == PUNTOS_DER) {
      // Moves back to the first byte of the last character, so that a multi-byte character goes
      // whole and the rest stays valid UTF-8.
      std::size_t fin = resto.size() - 1;
      while (fin > 0 && EsContinuacionUtf8(resto[fin])) --fin;
      resto = resto.substr(0, fin);
    } else {
      std::size_t inicio = 1;
      while (inicio < resto.size() && EsContinuacionUtf8(resto[inicio])) ++inicio;
      resto = resto.substr(inicio);
    }
    if (margen + mide(resto) + ancho_puntos < ancho) break;
  }
  return modo == PUNTOS_DER ? std::string(resto) + "..." : "..." + std::string(resto);
}

// For a row height of 20, h is 10: the line up runs from -4 to -11, the one to the right from 4 to
// 10 and the one down from 4 to 11. They start 4 units out to leave room for the box; a leaf fills
// that gap with its short arms.
std::vector<TRAZO> TrazosNodoArbol(int alto_fila, bool ultimo, bool expandible, bool expandido) {
  const int h = alto_fila / 2;
  std::vector<TRAZO> trazos;
  trazos.push_back(Linea(0, -4, 0, -h - 1, 0));
  trazos.push_back(Linea(4, 0, h, 0, 0));
  if (!ultimo) trazos.push_back(Linea(0, 4, 0, h + 1, 0));
  if (!expandible) {
    trazos.push_back(Linea(0, 0, 0, -4, 0));
    trazos.push_back(Linea(0, 0, 4, 0, 0));
    if (!ultimo) trazos.push_back(Linea(0, 0, 0, 4, 0));
    return trazos;
  }
  trazos.push_back(TRAZO{true, PUNTO{-4, -4}, PUNTO{4, 4}, 1});
  trazos.push_back(Linea(-2, 0, 3, 0, 1));
  // The horizontal stroke alone reads as '-'; this vertical one turns it into '+'.
  if (!expandido) trazos.push_back(Linea(0, -2, 0, 3, 1));
  return trazos;
}

std::vector<TRAZO> TrazosFlecha(PUNTO origen, PUNTO punto, const CABEZA_FLECHA& cabeza) {
  std::vector<TRAZO> trazos;
  // Equal points would make the length 0 and the divisions below invalid.
  if (origen == punto) {
    trazos.push_back(TRAZO{true, PUNTO{punto.x - 1, punto.y - 1}, PUNTO{punto.x + 1, punto.y + 1}, 0});
    return trazos;
  }
  const double dx = punto.x - origen.x;
  const double dy = punto.y - origen.y;
  const double largo = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / largo;
  const double uy = dy / largo;
  const double t = std::tan(static_cast<double>(cabeza.angulo));
  // The base of the head lies tam / tan(angulo) behind the point, and its whole width is tam. From
  // (0, 0) to (100, 0) with tam 10 and an angle of 0.785, the base is at x = 90 and the barbs end
  // at (90, 5) and (90, -5). A zero tangent puts the base at the point itself.
  const double retroceso = t != 0.0 ? cabeza.tam / t : 0.0;
  const double bx = punto.x - ux * retroceso;
  const double by = punto.y - uy * retroceso;
  const double medio = cabeza.tam / 2.0;
  const PUNTO barba1 = Redondea(bx - uy * medio, by + ux * medio);
  const PUNTO barba2 = Redondea(bx + uy * medio, by - ux * medio);
  trazos.push_back(TRAZO{false, origen, punto, 0});
  trazos.push_back(TRAZO{false, barba1, punto, 0});
  trazos.push_back(TRAZO{false, punto, barba2, 0});
  return trazos;
}

// The sine is added to y here, while the grid functions subtract it for their upper half and their
// labels.
PUNTO PuntoEnCirculo(int cx, int cy, int radio, double grados) {
  const double a = grados * 6.28 / 360.0;
  return Redondea(cx + std::cos(a) * radio, cy + std::sin(a) * radio);
}

std::vector<TRAZO> TrazosRejillaFasores(int cx, int cy, int radio_interior, int radio_exterior, int paso) {
  std::vector<TRAZO> trazos;
  // A step of zero or less would keep the loop from ending.
  if (paso <= 0) return trazos;
  // Both ends are included: a step of 30 gives 7 angles and 14 strokes, and at 0 and 180 the
  // mirrored pair coincides.
  for (int grados = 0; grados <= 180; grados += paso) {
    const double a = grados * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    trazos.push_back(TRAZO{false, Redondea(cx + c * radio_interior, cy - s * radio_interior),
                           Redondea(cx + c * radio_exterior, cy - s * radio_exterior), 0});
    trazos.push_back(TRAZO{false, Redondea(cx + c * radio_interior, cy + s * radio_interior),
                           Redondea(cx + c * radio_exterior, cy + s * radio_exterior), 0});
  }
  return trazos;
}

std::vector<ETIQUETA_REJILLA> EtiquetasRejillaFasores(int cx, int cy, int radio_etiquetas, int paso) {
  std::vector<ETIQUETA_REJILLA> etiquetas;
  if (paso <= 0) return etiquetas;
  // 360 is left out because its label would fall on that of 0; a step of 30 gives 12 labels.
  for (int grados = 0; grados < 360; grados += paso) {
    const double a = grados * M_PI / 180.0;
    etiquetas.push_back(ETIQUETA_REJILLA{
        Redondea(cx + std::cos(a) * radio_etiquetas, cy - std::sin(a) * radio_etiquetas),
        std::to_string(grados) + "\xC2\xBA"});
  }
  return etiquetas;
}

// The first match wins, so the order of the tests matters: "TX=COMMS" is a transmission, not a
// highlighted line. "+Abre()" counts as a function, "Abre()" alone as normal.
EstiloLineaTraza EstiloDeLineaTraza(std::string_view linea) {
  auto empieza = [&](std::string_view prefijo) { return linea.substr(0, prefijo.size()) == prefijo; };
  auto contiene = [&](std::string_view s) { return linea.find(s) != std::string_view::npos; };
  if (empieza("TX=")) return EstiloLineaTraza::kTransmision;
  if (empieza("RX=") || empieza("NACK") || empieza("Falla ERRTOUT")) return EstiloLineaTraza::kRecepcion;
  if (empieza("|||")) return EstiloLineaTraza::kMarca;
  if (empieza("MESSAGEBOX") || contiene("COMMS")) return EstiloLineaTraza::kDestacada;
  if ((contiene("+") || contiene("-")) && contiene("()")) return EstiloLineaTraza::kFuncion;
  return EstiloLineaTraza::kNormal;
}

FORMATO_LINEA_TRAZA FormatoLineaTraza(EstiloLineaTraza estilo) {
  switch (estilo) {
    case EstiloLineaTraza::kTransmision:
      return {COLOR_RGB{0, 128, 0}, true, 0};
    case EstiloLineaTraza::kRecepcion:
      return {COLOR_RGB{255, 0, 0}, true, 0};
    case EstiloLineaTraza::kMarca:
      return {COLOR_RGB{0, 0, 255}, true, 0};
    case EstiloLineaTraza::kDestacada:
      return {COLOR_RGB{0, 0, 0}, true, 12};
    case EstiloLineaTraza::kFuncion:
      return {COLOR_RGB{0, 0, 0}, true, 0};
    case EstiloLineaTraza::kNormal:
      break;
  }
  return {COLOR_RGB{128, 128, 128}, false, 0};
}

std::vector<std::string> LineasTraza(std::string_view texto) {
  std::vector<std::string> lineas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fin = texto.find('\n', i);
    const bool ultima = fin == std::string_view::npos;
    if (ultima) fin = texto.size();
    // What lies beyond the limit is dropped, not carried to another line, because the next search
    // starts after the line feed.
    std::string linea(texto.substr(i, std::min(fin - i, kMaxLineaTraza)));
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    lineas.push_back(linea + "\n");
    // For the last line this goes past the end and stops the loop. "a\r\nb" gives "a\n" and "b\n";
    // a final line feed adds no empty line.
    i = fin + 1;
  }
  return lineas;
}

std::string TextoParaEdit(std::string_view texto) {
  std::string resultado;
  for (char c : texto) {
    // The limit is tested only where a new character starts, so the last one accepted still gets
    // its remaining bytes.
    if (Caracteres(resultado) >= kMaxTextoEdit && !EsContinuacionUtf8(c)) break;
    resultado += c == '@' ? ',' : c;
  }
  return resultado;
}
