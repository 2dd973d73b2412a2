#pragma once
// The geometry and texts behind the drawing functions: the table of eight
// pen colours, shortened texts, tree connectors, arrows, the polar grid of
// the phasor diagram, and the look of each line of a trace file. The window
// layer draws what these compute.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct COLOR_RGB {
  uint8_t rojo = 0;
  uint8_t verde = 0;
  uint8_t azul = 0;
  bool operator==(const COLOR_RGB&) const = default;
};

// The colour of entry i of the pen table (0 to 7); an index outside it is
// reported and gives entry 0.
COLOR_RGB ColorTabla(int posicion);
// The entry of a colour, -1 when none (reported).
int BuscaColorTabla(const COLOR_RGB& color);
int NumColores();

// Shortening modes.
constexpr int PUNTOS_DER = 0;  // the end is replaced by "..."
constexpr int PUNTOS_IZQ = 1;  // the beginning is replaced

// The text itself when it is empty or margin + its width is less than the
// width; otherwise the text shortened one character at a time (from the end
// or the beginning) until margin + what is left + "..." is narrower than the
// width, or one character is left, with "..." in place of what was removed.
// mide gives the width of a text.
std::string CompactaTexto(const std::string& texto, int ancho, int margen, int modo,
                          const std::function<int(std::string_view)>& mide);

struct PUNTO {
  int x = 0;
  int y = 0;
  bool operator==(const PUNTO&) const = default;
};

// One stroke of a figure: a line from a to b, or a rectangle with corners a
// and b, drawn with pen 0 (lines) or pen 1 (boxes).
struct TRAZO {
  bool rectangulo = false;
  PUNTO a;
  PUNTO b;
  int pluma = 0;
  bool operator==(const TRAZO&) const = default;
};

// The connector of a tree row around its connection point (0, 0): the lines
// up, right and (unless last) down, the short arms of a leaf, and the box
// with '+' (collapsed) or '-' (expanded) of an expandable node.
std::vector<TRAZO> TrazosNodoArbol(int alto_fila, bool ultimo, bool expandible, bool expandido);

// An arrow from the current position to the point. Towards the current
// position itself it is a 3 x 3 square around the point; otherwise the line
// then the head: one barb end, the point, the other barb end.
struct CABEZA_FLECHA {
  int32_t tam = 0;       // pixels
  float angulo = 0.0f;   // radians
};
std::vector<TRAZO> TrazosFlecha(PUNTO origen, PUNTO punto, const CABEZA_FLECHA& cabeza);

// (cx + cos(a) r, cy + sin(a) r) with a = grados x 6.28 / 360.
PUNTO PuntoEnCirculo(int cx, int cy, int radio, double grados);

// The polar grid: radial segments every paso degrees from 0 to 180, above
// the centre and mirrored below; the angle labels from 0 up to 360 at the
// label radius, each the number and the degree sign.
struct ETIQUETA_REJILLA {
  PUNTO posicion;  // top-left corner of the text
  std::string texto;
};
std::vector<TRAZO> TrazosRejillaFasores(int cx, int cy, int radio_interior, int radio_exterior, int paso);
std::vector<ETIQUETA_REJILLA> EtiquetasRejillaFasores(int cx, int cy, int radio_etiquetas, int paso);

// How the trace viewer shows a line, by its content.
enum class EstiloLineaTraza {
  kTransmision,   // "TX=": bold green
  kRecepcion,     // "RX=", "NACK", "Falla ERRTOUT": bold red
  kMarca,         // "|||": bold blue
  kDestacada,     // "MESSAGEBOX" or "COMMS": bold black, 12 points
  kFuncion,       // "+" or "-" with "()": bold black
  kNormal,        // grey
};
EstiloLineaTraza EstiloDeLineaTraza(std::string_view linea);
struct FORMATO_LINEA_TRAZA {
  COLOR_RGB color;
  bool negrita = false;
  int puntos = 0;  // 0: the control's size
};
FORMATO_LINEA_TRAZA FormatoLineaTraza(EstiloLineaTraza estilo);
// The lines of a trace text as the viewer adds them: each ends in a line
// feed, a line longer than 1,024 characters is cut there.
std::vector<std::string> LineasTraza(std::string_view texto);

// A text for an edit control: '@' read as ',', at most about 1,000
// characters.
std::string TextoParaEdit(std::string_view texto);
