/*
 * Lays out one fault record and paints it as a report inside a scroll area. PonFalta copies the
 * record, has the font and the dots measured on first use, lets Distribuye work out the column
 * widths and total size, and resizes the canvas, whose paint event calls OnDraw. OnDraw takes
 * those stored widths as they are, so both must go through the same rows with the same texts and
 * font, or columns would overlap. It carries a running y down from block to block and draws the
 * frame last, once the bottom is known.
 */
#include "views/records/informe_falta.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/textos_registros.h"
#include "model/tipos.h"

namespace {

// The order matters: IndicePunto returns positions in this array and in puntos_, so the pictures
// must stay as value 0, value 1 and grey.
constexpr int kIdPuntos[3] = {237, 183, 184};
// Gives the size at which every dot is drawn, whatever the size of its own picture.
constexpr int kIdMedidaPunto = 219;
// Between a magnitude's name and its value, so that the longest name does
// not run into the longest value; the blocks' right margins hold it.
constexpr int kHuecoNombreValor = 8;

const QColor kAzul(0, 0, 255);
const QColor kGris(192, 192, 192);
const QColor kGranate(128, 0, 0);

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QString Tr(const char* texto) {
  return QString::fromUtf8(Traduce(texto));
}

// Magenta is the dots' transparent colour.
QImage ConMascara(const QImage& origen) {
  // The conversion comes first because a transparent pixel needs an alpha channel to be stored.
  // The comparison masks alpha out, so an opaque magenta pixel, 0xFFFF00FF, matches and becomes 0.
  QImage i = origen.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < i.height(); ++y) {
    for (int x = 0; x < i.width(); ++x) {
      if ((i.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) i.setPixel(x, y, 0);
    }
  }
  return i;
}

// Must list the same values that IndicePunto tells apart, plus 0. Any other value is reported by
// PonFalta yet still gets the first picture.
bool ValorConocido(int32_t v) {
  return v == 0 || v == 1 || v == 255 || v == -1;
}

// The picture of a value: 0 black, 1 red, 255 and -1 grey; any other value
// the first.
int IndicePunto(int32_t v) {
  if (v == 1) return 1;
  if (v == 255 || v == -1) return 2;
  return 0;
}

// Record counts pass through here before they bound a loop, so a negative count gives no rows and
// one above the array size stops at its end.
int Cuenta(int32_t n, int maximo) {
  return std::clamp<int32_t>(n, 0, maximo);
}

// When *hay comes back false the magnitude takes no row. Distribuye and OnDraw both test it, which
// keeps measured and painted rows the same.
std::string NombreMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num, bool sin_prefijo, bool* hay) {
  std::string t;
  *hay = DameTextoMagnitudUniv(p_LD, &t, num, sin_prefijo);
  return t;
}

// A value of a fault magnitude and the unit that goes with it.
void ValorConUnidad(const LOGICAL_DEVICE* p_LD, int32_t num, int32_t valor, QString* texto, QString* unidad) {
  // The value is formatted first because that call receives escala by pointer, and the unit is
  // then asked for with the resulting scale. Swapping the two would ask for the unit at scale 1.
  double escala = 1.0;
  *texto = Q(FormateaValorMagnitudFalta(p_LD, num, static_cast<uint32_t>(valor), true, &escala));
  *unidad = Q(DameTextoUnidadMagnitud(p_LD, num, 0, static_cast<float>(escala)));
}

// Texts in their colours on a box of the line's height.
class Pintor {
 public:
  // The painter and the text list are borrowed, not owned. A null list means that nothing is
  // recorded.
  Pintor(QPainter* dc, const QFont& fuente, int alto, std::vector<TEXTO_INFORME>* textos)
      : dc_(dc), fm_(fuente), alto_(alto), textos_(textos) {}

  int Ancho(const QString& t) const { return fm_.horizontalAdvance(t); }
  // Left edge at x.
  void Texto(int x, int y, const QString& t, const QColor& tinta, const QColor& fondo) {
    // The box is exactly as wide as the text, so the background colour covers the text and not the
    // rest of the column.
    const QRect r(x, y, Ancho(t), alto_);
    dc_->fillRect(r, fondo);
    dc_->setPen(tinta);
    dc_->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
    if (textos_ != nullptr) textos_->push_back({t, r.topLeft(), r.width()});
  }
  // Right edge at x.
  void Derecha(int x, int y, const QString& t, const QColor& tinta, const QColor& fondo) {
    // Columns line up on the right because the start depends on the text's own width: 40 pixels of
    // text with its edge at 100 start at 60.
    Texto(x - Ancho(t), y, t, tinta, fondo);
  }
  void Cabecera(int x, int y, const QString& t) { Texto(x, y, t, Qt::white, kAzul); }
  void SubCabecera(int x, int y, const QString& t) { Texto(x, y, t, Qt::black, kGris); }
  void SubCabeceraDerecha(int x, int y, const QString& t) { Derecha(x, y, t, Qt::black, kGris); }

 private:
  QPainter* dc_;
  QFontMetrics fm_;
  int alto_;
  std::vector<TEXTO_INFORME>* textos_;
};

}  // namespace

// The report's surface inside the scroll area: painted off screen, then
// copied.
class CFaltaScrollView::Lienzo : public QWidget {
 public:
  Lienzo(CFaltaScrollView* vista) : QWidget(vista), vista_(vista) {}

 protected:
  void paintEvent(QPaintEvent* evento) override {
    const QRect r = evento->rect();
    // Only the area to repaint is buffered, not the whole report, which may be much taller than
    // the window.
    QPixmap memoria(r.size());
    memoria.fill(Qt::white);
    {
      QPainter dc(&memoria);
      // Moves report coordinates into the buffer: when the area starts at y 300, a line at y 310
      // lands on row 10 of the pixmap. OnDraw can therefore always paint from the report's origin.
      // The inner block ends this painter before the pixmap is copied to the widget.
      dc.translate(-r.topLeft());
      vista_->OnDraw(&dc);
    }
    QPainter(this).drawPixmap(r.topLeft(), memoria);
  }

 private:
  CFaltaScrollView* vista_;
};

CFaltaScrollView::CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico)
    : QScrollArea(vista),
      CPanel(vista),
      p_LD_(p_LD),
      diagnostico_(diagnostico),
      falta_(std::make_unique<FALTA_REG>()),
      fuente_(fuente),
      pluma_roja_(QColor(255, 0, 0), 3, Qt::SolidLine),
      pluma_azul_(kAzul, 3, Qt::SolidLine) {
  PonIdControl(this, 7777);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setBackgroundRole(QPalette::Base);
  lienzo_ = new Lienzo(this);
  lienzo_->setFont(fuente_);
  // The canvas stays empty until PonFalta gives it a size.
  lienzo_->resize(0, 0);
  setWidget(lienzo_);
  // Keeps the canvas at the size PonFalta sets, from which the scroll ranges follow. A resizable
  // widget would be stretched to the viewport instead.
  setWidgetResizable(false);
  setGeometry(0, 0, 0, 0);
  show();
  for (int i = 0; i < 3; ++i) {
    const QImage b = BitmapRecurso(kIdPuntos[i]);
    if (b.isNull()) {
      MensajeFicheroLinea(__FILE__, __LINE__, "No carga bitmap:%d", kIdPuntos[i]);
      // Leaves this dot and the later ones null. The report still works, since OnDraw skips null
      // pictures.
      return;
    }
    puntos_[i] = ConMascara(b);
  }
}

CFaltaScrollView::~CFaltaScrollView() = default;

// Runs once, before the first layout, because the font is fixed at construction. If the measuring
// bitmap is missing, the first dot gives the size, and if that is null too the dots take no room.
void CFaltaScrollView::Mide() {
  const QFontMetrics fm(fuente_);
  alto_linea_ = fm.height() + fm.leading();
  ancho_hora_ = fm.horizontalAdvance(QStringLiteral("00:00:00.000"));
  QImage medida = BitmapRecurso(kIdMedidaPunto);
  if (medida.isNull()) medida = puntos_[0];
  ancho_punto_ = medida.width();
  alto_punto_ = medida.height();
  medido_ = true;
}

// Copying the structure lets the view repaint at any time without going back to the caller's
// pointer. With null the old copy stays in memory, but hay_falta_ hides it from Falta, TamInforme
// and OnDraw.
void CFaltaScrollView::PonFalta(const FALTA_REG* p_falta) {
  if (p_falta == nullptr) {
    hay_falta_ = false;
    ancho_ = alto_ = 0;
    lienzo_->resize(0, 0);
    lienzo_->update();
    return;
  }
  *falta_ = *p_falta;
  hay_falta_ = true;
  // Has to come before Distribuye, which builds on the line height, the time width and the dot
  // size.
  if (!medido_) Mide();
  // What the painting would find wrong is told once, here.
  const FALTA_REG& f = *falta_;
  bool raros = false;
  for (int32_t i = 0; i < Cuenta(f.num_s_a_d, MAX_S_A_D); ++i) {
    for (const SENIAL_FALTA& s : f.s_a_d[i].ss_a_d) {
      // In a pair, -1 as signal number marks an empty slot, so its value is not checked. The
      // general signals have no such mark, and there a negative number is itself reported.
      if (s.num_senial_univ != -1 && !ValorConocido(s.valor_senial)) raros = true;
    }
  }
  bool negativos = false;
  for (int32_t i = 0; i < Cuenta(f.num_s_gen, MAX_S_GEN); ++i) {
    if (!ValorConocido(f.s_gen[i].valor_senial)) raros = true;
    if (f.s_gen[i].num_senial_univ < 0) negativos = true;
  }
  ASERCION_TEXTO(!raros, "valor_senial == 0 || valor_senial == 1 || valor_senial == 255 || valor_senial == -1");
  ASERCION_TEXTO(!negativos, "num_senial_univ >= 0");
  Distribuye();
  // The extra 16 pixels hold the shadow, which is drawn to the right of the frame, up to W + 5
  // plus part of the pen's thickness.
  lienzo_->resize(ancho_ + 16, alto_);
  // One step of the vertical bar moves by one row, the same H + 8 that OnDraw adds for each.
  verticalScrollBar()->setSingleStep(alto_linea_ + 8);
  lienzo_->update();
}

void CFaltaScrollView::Distribuye() {
  const FALTA_REG& f = *falta_;
  const QFontMetrics fm(fuente_);
  const bool sin_prefijo = !diagnostico_;
  // Widths only ever grow here, so they are all zeroed first. Otherwise a record with short names
  // would keep the columns of the previous one.
  auto mide = [&](int* ancho, const QString& t) { *ancho = std::max(*ancho, fm.horizontalAdvance(t)); };
  ancho_nombres_pares_ = ancho_nombres_gen_ = ancho_nombres_mad_ = ancho_unidades_mad_ = 0;
  ancho_prefalta_ = ancho_falta_ = ancho_nombres_mgen_ = ancho_valores_mgen_ = ancho_unidades_mgen_ = 0;

  const int n_pares = Cuenta(f.num_s_a_d, MAX_S_A_D);
  for (int32_t i = 0; i < n_pares; ++i) {
    for (const SENIAL_FALTA& s : f.s_a_d[i].ss_a_d) {
      if (s.num_senial_univ != -1) mide(&ancho_nombres_pares_, Q(DameTextoSenialUniv(p_LD_, s.num_senial_univ, sin_prefijo)));
    }
  }
  const int n_sen = Cuenta(f.num_s_gen, MAX_S_GEN);
  for (int32_t i = 0; i < n_sen; ++i) {
    mide(&ancho_nombres_gen_, Q(DameTextoSenialUniv(p_LD_, f.s_gen[i].num_senial_univ, sin_prefijo)));
  }
  const int n_mad = Cuenta(f.num_m_a_d, MAX_MAG_A_D);
  for (int32_t i = 0; i < n_mad; ++i) {
    const MAG_A_D& m = f.m_a_d[i];
    bool hay = false;
    const std::string nombre = NombreMagnitud(p_LD_, m.num_mag_univ, sin_prefijo, &hay);
    if (!hay) continue;
    mide(&ancho_nombres_mad_, Q(nombre));
    // The unit at scale 1 is measured as well as the units of both values, so the column fits
    // whichever is widest.
    mide(&ancho_unidades_mad_, Q(DameTextoUnidadMagnitud(p_LD_, m.num_mag_univ, 0, 1.0F)));
    QString valor, unidad;
    ValorConUnidad(p_LD_, m.num_mag_univ, m.valor_prefalta, &valor, &unidad);
    mide(&ancho_prefalta_, valor);
    mide(&ancho_unidades_mad_, unidad);
    ValorConUnidad(p_LD_, m.num_mag_univ, m.valor_falta, &valor, &unidad);
    mide(&ancho_falta_, valor);
    mide(&ancho_unidades_mad_, unidad);
  }
  const int n_mgen = Cuenta(f.num_m_gen, MAX_MAG_GEN);
  for (int32_t i = 0; i < n_mgen; ++i) {
    const MAG_GEN& m = f.m_gen[i];
    bool hay = false;
    const std::string nombre = NombreMagnitud(p_LD_, m.num_mag_univ, sin_prefijo, &hay);
    if (!hay) continue;
    mide(&ancho_nombres_mgen_, Q(nombre));
    mide(&ancho_unidades_mgen_, Q(DameTextoUnidadMagnitud(p_LD_, m.num_mag_univ, 0, 1.0F)));
    QString valor, unidad;
    ValorConUnidad(p_LD_, m.num_mag_univ, m.valor, &valor, &unidad);
    mide(&ancho_valores_mgen_, valor);
    mide(&ancho_unidades_mgen_, unidad);
  }

  // Room for three times side by side. With a time 80 pixels wide this is 272, so W is at least
  // 302 and g in OnDraw at least 103: the first time ends at 88 and the second starts at 111.
  const int cabecera = 3 * ancho_hora_ + 32;
  // The 48 are the gaps OnDraw leaves: 8 before the first name, 4 before its dot, 24 between the
  // halves, 4 before the second dot and 8 at the right. A change to either place needs the same
  // change in the other.
  ancho_pares_ = 2 * (ancho_nombres_pares_ + ancho_punto_) + 48;
  ancho_seniales_ = ancho_punto_ + ancho_nombres_gen_ + 20;
  // Here the 48 are 8 before the name, kHuecoNombreValor, 8 on each side of the first unit, 8
  // before the second and 8 at the right. The general magnitudes have one value column, so 32 is
  // enough for them.
  ancho_mad_ = ancho_nombres_mad_ + ancho_prefalta_ + ancho_falta_ + 2 * ancho_unidades_mad_ + 48;
  ancho_mgen_ = ancho_nombres_mgen_ + ancho_valores_mgen_ + ancho_unidades_mgen_ + 32;
  // Blocks are centred in W, so the widest one keeps 15 pixels on each side.
  ancho_ = std::max({cabecera, ancho_pares_, ancho_seniales_, ancho_mad_, ancho_mgen_}) + 30;
  const int H = alto_linea_;
  // Follows the steps of y in OnDraw: without rows the frame's bottom is at 11 * H + 128, and 16
  // more pixels leave room for the shadow. It is an upper limit, because magnitudes without a name
  // and a skipped types block take no height.
  alto_ = 11 * H + (n_sen + n_pares + n_mgen + n_mad) * (H + 8) + 144;
}

QSize CFaltaScrollView::TamInforme() const {
  return hay_falta_ ? QSize(ancho_, alto_) : QSize(0, 0);
}

void CFaltaScrollView::OnDraw(QPainter* dc, std::vector<TEXTO_INFORME>* textos) const {
  if (!hay_falta_) return;
  const FALTA_REG& f = *falta_;
  const int H = alto_linea_;
  const int W = ancho_;
  const int fila = H + 8;
  const bool sin_prefijo = !diagnostico_;
  dc->setFont(fuente_);
  Pintor p(dc, fuente_, H, textos);
  auto punto = [&](int x, int y, int32_t valor) {
    // The dot rests on the bottom of the text line: with H 16 and a dot 12 high it starts 4 pixels
    // below y.
    const QImage& i = puntos_[IndicePunto(valor)];
    if (!i.isNull()) dc->drawImage(QRect(x, y + H - alto_punto_, ancho_punto_, alto_punto_), i);
  };

  // 1. Times.
  const int g = (W - ancho_hora_ - 16) / 2;
  // Distance between the time columns. The last one starts at 2 * g + 16, which puts the end of
  // its time at W, or one pixel before when the division rounds down. The minimum header width in
  // Distribuye keeps g positive.
  ASERCION_TEXTO(g > 0, "g > 0");
  p.Cabecera(8, 8, Q(FormateaFechaHora(f.fecha_inicio, "%d/%m/%Y")));
  p.Cabecera(8, H + 16, Q(FormateaFechaHora(f.fecha_inicio, "%H:%M:%S.%s")));
  p.Texto(g + 8, H + 16, Q(FormateaFechaHora(f.fecha_disparo, "%H:%M:%S.%s")), Qt::black, Qt::white);
  p.Texto(2 * g + 16, H + 16, Q(FormateaFechaHora(f.fecha_fin, "%H:%M:%S.%s")), Qt::black, Qt::white);

  // 2. Time line.
  const int y_linea = 2 * H + 20;
  dc->setPen(pluma_roja_);
  // Red runs from pickup to trip and blue from trip to the end. The lengths are fixed by the
  // columns and do not reflect the real times.
  dc->drawLine(8, y_linea, g + 8, y_linea);
  dc->setPen(pluma_azul_);
  dc->drawLine(g + 8, y_linea, 2 * g + 8, y_linea);
  p.SubCabecera(8, 2 * H + 24, Tr("Arranque"));
  p.SubCabecera(g + 8, 2 * H + 24, Tr("Disparo"));
  p.SubCabecera(2 * g + 16, 2 * H + 24, Tr("Final"));

  // 3. Types.
  int y = 3 * H + 32;
  // For TIPO_PUQ the block is left out and y does not move, so everything below rises by 2 * H +
  // 16. A null device is handled like the other types.
  if (p_LD_ == nullptr || p_LD_->tipo_equipo != TIPO_PUQ) {
    const QString tipo_falta = Tr("Tipo de falta");
    p.Cabecera(8, y, tipo_falta);
    // The length is limited to 32 because the field may be full and have no terminating null.
    p.Texto(8 + p.Ancho(tipo_falta) + 12, y,
            QString::fromUtf8(f.texto_tipo_falta, static_cast<int>(strnlen(f.texto_tipo_falta, 32))), Qt::black,
            Qt::white);
    const QString tipo_disparo = Tr("Tipo de disparo");
    p.Cabecera(W / 2, y, tipo_disparo);
    p.Texto(W / 2 + p.Ancho(tipo_disparo) + 4, y,
            QString::fromUtf8(f.texto_tipo_disparo, static_cast<int>(strnlen(f.texto_tipo_disparo, 32))), Qt::black,
            Qt::white);
    y += 2 * H + 16;
  }

  // 4. Pickup/trip pairs.
  {
    const int N = ancho_nombres_pares_;
    const int x0 = (W - ancho_pares_) / 2;
    p.Cabecera(x0 + 8, y + 8, Tr("Unidades"));
    y += 8 + fila;
    p.SubCabeceraDerecha(x0 + N + 8, y, Tr("Arranque"));
    // This right edge equals x2 below, so the heading lines up with the names of the trip signals.
    p.SubCabeceraDerecha(x0 + 2 * N + ancho_punto_ + 36, y, Tr("Disparo"));
    y += fila;
    const int x1 = x0 + N + 8;
    const int x2 = x1 + ancho_punto_ + 4 + N + 24;
    for (int32_t i = 0; i < Cuenta(f.num_s_a_d, MAX_S_A_D); ++i) {
      const SENIAL_FALTA& a = f.s_a_d[i].ss_a_d[0];
      const SENIAL_FALTA& d = f.s_a_d[i].ss_a_d[1];
      // An empty slot leaves its half blank, but y still advances once per pair, so pickup and
      // trip stay on the same row.
      if (a.num_senial_univ != -1) {
        p.Derecha(x1, y, Q(DameTextoSenialUniv(p_LD_, a.num_senial_univ, sin_prefijo)), kAzul, Qt::white);
        punto(x1 + 4, y, a.valor_senial);
      }
      if (d.num_senial_univ != -1) {
        p.Derecha(x2, y, Q(DameTextoSenialUniv(p_LD_, d.num_senial_univ, sin_prefijo)), kAzul, Qt::white);
        punto(x2 + 4, y, d.valor_senial);
      }
      y += fila;
    }
    y += 8;
  }

  // 5. Other signals.
  {
    const int N = ancho_nombres_gen_;
    const int x0 = (W - ancho_seniales_) / 2;
    p.SubCabeceraDerecha(x0 + N + 8, y, Tr("Generales"));
    y += fila;
    for (int32_t i = 0; i < Cuenta(f.num_s_gen, MAX_S_GEN); ++i) {
      p.Derecha(x0 + N + 8, y, Q(DameTextoSenialUniv(p_LD_, f.s_gen[i].num_senial_univ, sin_prefijo)), kAzul,
                Qt::white);
      punto(x0 + N + 12, y, f.s_gen[i].valor_senial);
      y += fila;
    }
    y += 8;
  }

  // 6. Analog magnitudes.
  {
    const int x0 = (W - ancho_mad_) / 2;
    // Right edge of the prefault values. Their unit starts 8 pixels after it, and e2 leaves room
    // for that unit, a gap and the widest fault value.
    const int e1 = x0 + 8 + ancho_nombres_mad_ + kHuecoNombreValor + ancho_prefalta_;
    const int e2 = e1 + ancho_unidades_mad_ + ancho_falta_ + 16;
    p.Cabecera(x0 + 8, y, Tr("Magnitudes"));
    y += fila;
    p.SubCabeceraDerecha(e1, y, Tr("Prefalta"));
    p.SubCabeceraDerecha(e2, y, Tr("Falta"));
    y += fila;
    for (int32_t i = 0; i < Cuenta(f.num_m_a_d, MAX_MAG_A_D); ++i) {
      const MAG_A_D& m = f.m_a_d[i];
      bool hay = false;
      const std::string nombre = NombreMagnitud(p_LD_, m.num_mag_univ, sin_prefijo, &hay);
      // Skips before y moves, so an unnamed magnitude leaves no blank row.
      if (!hay) continue;
      p.Texto(x0 + 8, y, Q(nombre), kAzul, Qt::white);
      QString valor, unidad;
      // Each value carries its own unit because the scale is worked out per value and may differ
      // between prefault and fault.
      ValorConUnidad(p_LD_, m.num_mag_univ, m.valor_prefalta, &valor, &unidad);
      p.Derecha(e1, y, valor, Qt::black, Qt::white);
      p.Texto(e1 + 8, y, unidad, kGranate, Qt::white);
      ValorConUnidad(p_LD_, m.num_mag_univ, m.valor_falta, &valor, &unidad);
      p.Derecha(e2, y, valor, Qt::black, Qt::white);
      p.Texto(e2 + 8, y, unidad, kGranate, Qt::white);
      y += fila;
    }
    y += 8;
  }

  // 7. General magnitudes.
  {
    const int x0 = (W - ancho_mgen_) / 2;
    // Laid out like the block above with a single value column: names from the left, values
    // against this edge, units 8 pixels beyond.
    const int e = x0 + 8 + ancho_nombres_mgen_ + kHuecoNombreValor + ancho_valores_mgen_;
    p.SubCabeceraDerecha(e, y, Tr("Generales"));
    y += fila;
    for (int32_t i = 0; i < Cuenta(f.num_m_gen, MAX_MAG_GEN); ++i) {
      const MAG_GEN& m = f.m_gen[i];
      bool hay = false;
      const std::string nombre = NombreMagnitud(p_LD_, m.num_mag_univ, sin_prefijo, &hay);
      if (!hay) continue;
      p.Texto(x0 + 8, y, Q(nombre), kAzul, Qt::white);
      QString valor, unidad;
      ValorConUnidad(p_LD_, m.num_mag_univ, m.valor, &valor, &unidad);
      p.Derecha(e, y, valor, Qt::black, Qt::white);
      p.Texto(e + 8, y, unidad, kGranate, Qt::white);
      y += fila;
    }
  }

  // 8. Frame and its shadow.
  const int Y = y;
  dc->setPen(QPen(Qt::black));
  // Without a brush the rectangle is only an outline. A filled one would cover the report already
  // painted.
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(QRect(QPoint(4, 4), QPoint(W, Y)));
  dc->setPen(pluma_azul_);
  for (int i = 1; i <= 5; ++i) {
    // Five nested corners, each one pixel further out, with both lines meeting at (W + i, Y + i).
    // They start at 9, below and to the right of the frame's corner at 4, which gives the look of
    // a raised sheet.
    dc->drawLine(W + i, 9, W + i, Y + i);
    dc->drawLine(W + i, Y + i, 9, Y + i);
  }
}
