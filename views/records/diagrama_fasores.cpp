/*
 * Paints one phasor group's diagram from the samples the list's devices hold at that moment. The
 * constructor picks the group's keys, Crea attaches the window to the list, and each paint looks
 * up the records by device and key. Pinta runs the table first, because it also gathers the
 * extremes and the unit that scale the arrows and the charts. Colours come from running counters
 * over keys and then devices, so the loops of the table, the arrows and the charts have to keep
 * the same order.
 */
#include "views/records/diagrama_fasores.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "widgets/cabecera_ex.h"
#include "widgets/dibujo.h"
#include "core/avisos.h"
#include "core/comunes_dibujo.h"
#include "core/mensajes_ventana.h"
#include "core/recientes.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/logical_device.h"
#include "views/records/filas_registros.h"
#include "views/records/lista_sincrofasores.h"

namespace {

// Centre and radius match the ellipse drawn in Pinta: its rectangle starts at (24, 84) and is 160
// pixels wide and high, so 24 + 80 = 104 and 84 + 80 = 164.
constexpr int kCentroX = 104;
constexpr int kCentroY = 164;
constexpr int kRadio = 80;
constexpr int kIdBoton = 1998;
constexpr int kAnchoAmpliado = 320;

// The key starts zeroed, so the fields not set here compare as zero, and a name too long for its
// field is cut with its terminator kept.
CLAVE_MAGNITUD_SF Clave(int32_t tipo, const char* nombre) {
  CLAVE_MAGNITUD_SF c{};
  std::snprintf(c.nombre, sizeof c.nombre, "%s", nombre);
  c.t_m_SF = tipo;
  return c;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The format has to take an int precision, a double and a string, in that order; text beyond 95
// bytes is cut.
std::string Formato(const char* formato, int decimales, double valor, const std::string& unidades) {
  char buf[96];
  std::snprintf(buf, sizeof buf, formato, decimales, valor, unidades.c_str());
  return buf;
}

// The time part of a sample's stamp as the list writes its time text.
std::string HoraMuestra(uint32_t soc) {
  const std::string formato = CargaFormato(400);
  const std::string texto = FechaHoraATexto(soc, formato.empty() ? "%d/%m/%Y %H:%M:%S" : formato.c_str());
  // What follows the first blank is the time; a format without a blank gives the whole text.
  const std::size_t blanco = texto.find(' ');
  return blanco == std::string::npos ? texto : texto.substr(blanco + 1);
}

// The y received is the top of the text, while drawText wants the baseline, hence the ascent
// added.
void TextoCentrado(QPainter* dc, int x, int y, const QString& texto) {
  const int ancho = dc->fontMetrics().horizontalAdvance(texto);
  dc->drawText(QPoint(x - ancho / 2, y + dc->fontMetrics().ascent()), texto);
}

}  // namespace

int InicioMuestrasGraficaSF(int n) {
  if (n <= kPuntosGraficaSF) return 0;
  // The window moves in jumps of 150 rather than with every sample. With 450 samples it starts at
  // 150 and is full; with 451 it starts at 300 and shows 151, leaving room for the curve to grow.
  int s0 = 150;
  while (s0 + kPuntosGraficaSF < n) s0 += 150;
  return s0;
}

float EscalaFrecuenciaSF(float fmax, float fmin) {
  float escala = 0.0f;
  // The larger distance from 50 Hz fills the 20 pixels on either side of the centre line: extremes
  // of 50.1 and 49.8 give 0.2 / 20 = 0.01 Hz per pixel. A maximum below 5 means that no frequency
  // has been gathered.
  if (fmax >= 5.0f) escala = std::max(std::fabs(fmax - 50.0f), std::fabs(fmin - 50.0f)) / 20.0f;
  // Extremes sitting exactly on 50 Hz would give 0, which cannot be divided by later.
  if (!std::isfinite(escala) || escala < 1e-6f) escala = 0.005f;
  return escala;
}

bool DesplazamientoGraficaSF(float valor, float centro, float escala, int* y) {
  if (escala == 0.0f) return false;
  const double d = (static_cast<double>(valor) - centro) / escala;
  // The limit keeps the conversion to int within range. The fraction is then dropped toward zero:
  // 95 degrees at 6 per pixel is 15.8 and gives 15. On failure y is left untouched.
  if (!std::isfinite(d) || std::fabs(d) > 1e6) return false;
  *y = static_cast<int>(d);
  return true;
}

std::string TextoEjeGraficaSF(const GRAFICA_SF& g, int pixeles) {
  return Formato("%01.*f %s", g.decimales, g.valor_centro + static_cast<float>(pixeles) * g.escala, g.unidades);
}

// 270 degrees becomes -90, while 180 stays at 180. One turn at most is taken off, and negative
// angles pass unchanged.
float AnguloGraficaSF(float angulo_radianes) {
  float grados = RadianesAGrados(angulo_radianes);
  if (grados > 180.0f) grados -= 360.0f;
  return grados;
}

bool PuntaFasorSF(float valor, float angulo_radianes, float mmax, int radio, int* dx, int* dy) {
  // Written as a negated comparison so that a maximum that is not a number is refused along with
  // zero and negative ones.
  if (!std::isfinite(valor) || !std::isfinite(angulo_radianes) || !(mmax > 0.0f)) return false;
  // The length is cut to whole pixels before it is split in two: 50 of a maximum of 100 on a
  // radius of 80 gives 40, which at angle 0 is dx = 40, dy = 0. The sine is negated below because
  // screen y grows downward.
  const double largo = std::trunc(static_cast<double>(valor) * radio / mmax);
  if (!std::isfinite(largo) || std::fabs(largo) > 1e6) return false;
  *dx = static_cast<int>(std::cos(static_cast<double>(angulo_radianes)) * largo);
  *dy = static_cast<int>(-std::sin(static_cast<double>(angulo_radianes)) * largo);
  return true;
}

std::string TextoValorSF(const MUESTRA_SF& m, int32_t tipo, bool es_intensidad, std::string* angulo) {
  // Cleared before the kind is looked at, so a caller reusing the string does not keep the angle
  // of an earlier phasor.
  if (angulo != nullptr) angulo->clear();
  switch (tipo) {
    case M_FREQ: return Formato("%01.*f %s", 3, m.valor, "Hz");
    case M_DFREQ: return Formato("%01.*f %s", 3, m.valor, "Hz/s");
    case M_FASOR:
      if (angulo != nullptr) *angulo = Formato("%01.*f %s", 2, RadianesAGrados(m.angulo), "º");
      return Formato("%01.*f %s", 3, m.valor, es_intensidad ? "A" : "V");
    case M_ANALOGICA: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%01.2f", m.valor);
      return buf;
    }
    default: ASERCION(false); return std::string();
  }
}

// The two frequency keys join whether or not the list has them, their absence being just reported,
// while a phasor joins only when the list has its key. An index outside 0 to 3 leaves the two
// frequency keys alone. A null list is taken as one without keys.
CSincGrafico::CSincGrafico(int indice, CSincroFasoresListCtrl* lista) : indice_(indice), lista_(lista) {
  const std::vector<CLAVE_MAGNITUD_SF> vacias;
  const std::vector<CLAVE_MAGNITUD_SF>& claves = lista != nullptr ? lista->Claves() : vacias;
  for (const CLAVE_MAGNITUD_SF& c : {Clave(M_FREQ, "FREQ"), Clave(M_DFREQ, "DFREQ")}) {
    ASERCION_TEXTO(EstaEnClaves(c, claves), "EstaEnClaves (clave_aux, p_list->claves)");
    claves_.push_back(c);
  }
  if (indice < 0 || indice >= 4) {
    ASERCION_TEXTO(false, "0 <= indice && indice < 4");
    return;
  }
  for (const char* nombre : kGruposFasoresSF[indice].nombres) {
    const CLAVE_MAGNITUD_SF c = Clave(M_FASOR, nombre);
    if (EstaEnClaves(c, claves)) claves_.push_back(c);
  }
}

CSincGrafico::~CSincGrafico() = default;

bool CSincGrafico::Crea(CSincroFasoresListCtrl* lista, const QRect& rect) {
  ampliado_ = true;
  lista_ = lista;
  // The Window flag makes this a top-level window although it has a parent. Changing the parent
  // hides a widget, so the show() at the end is needed.
  setParent(lista, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
  // Qt does not clear the background first; paintEvent has to cover the whole window, which its
  // full-size buffer does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const char* titulo = kGruposFasoresSF[indice_ >= 0 && indice_ < 4 ? indice_ : 0].titulo;
  setWindowTitle(QString::fromUtf8(Traduce(titulo)));
  setGeometry(rect);
  // The button that narrows the window to the table and the circle exists,
  // but the window always stays wide: it is not shown.
  boton_ = new QPushButton(">>", this);
  boton_->setGeometry(200, 290, 25, 25);
  boton_->hide();
  connect(boton_, &QPushButton::clicked, this, [this] { ConmutaAmpliado(); });
  show();
  return true;
}

// Needs the button that Crea makes. The flag does more than set the width: it decides whether the
// charts are painted and whether colours go by record or by device.
void CSincGrafico::ConmutaAmpliado() {
  if (boton_ == nullptr) {
    ASERCION_TEXTO(false, "pWnd != NULL");
    return;
  }
  QRect r = geometry();
  if (ampliado_) {
    // Only the right edge moves, by 320 pixels, so the window keeps its place on the screen.
    r.setRight(r.right() - kAnchoAmpliado);
    boton_->setText(">>");
  } else {
    r.setRight(r.right() + kAnchoAmpliado);
    boton_->setText("<<");
  }
  ampliado_ = !ampliado_;
  setGeometry(r);
  update();
}

void CSincGrafico::closeEvent(QCloseEvent* evento) {
  // The list deletes the diagram once this handler has returned.
  evento->ignore();
  // The index tells the list which of its diagrams asked to close. Ignoring the event keeps Qt
  // from closing the window on its own.
  if (lista_ != nullptr) platform::SendWindowMessage(lista_->handle(), WM_DIAGRAMA_CERRADO, indice_, 0);
}

void CSincGrafico::paintEvent(QPaintEvent*) {
  // The whole picture is built off screen and copied in one go, so the fills and redraws do not
  // flicker.
  QPixmap buffer(size());
  {
    // The inner block ends this painter before the pixmap is drawn from.
    QPainter dc(&buffer);
    Pinta(&dc);
  }
  QPainter pantalla(this);
  pantalla.drawPixmap(0, 0, buffer);
}

// Gives null when the device has no record table or no record with this key. The record still
// belongs to the device, so the pointer serves for the current paint and must not be stored. The
// list must be set, which Pinta checks first.
const MAGNITUD_SF* CSincGrafico::Registro(const LOGICAL_DEVICE* p_LD, const CLAVE_MAGNITUD_SF& clave) const {
  if (p_LD == nullptr || p_LD->sf.p_sf == nullptr) return nullptr;
  for (const MAGNITUD_SF* m : *p_LD->sf.p_sf) {
    if (m == nullptr) continue;
    ASERCION_TEXTO(EstaEnClaves(m->c_m, lista_->Claves()), "EstaEnClaves (m_m_m.c_m, p_list->claves)");
    if (MismaClaveSincrofasor(m->c_m, clave)) return m;
  }
  return nullptr;
}

void CSincGrafico::Pinta(QPainter* dc) {
  // Restarted at each paint, since PintaFlechas also uses it to pick colours.
  flechas_ = 0;
  dc->fillRect(QRect(QPoint(0, 0), size()), palette().color(QPalette::Base));
  if (lista_ == nullptr) return;
  QFont fuente("Small Fonts");
  fuente.setPointSize(7);
  dc->setFont(fuente);
  float fmax = 0.0f, fmin = 0.0f, mmax = 0.0f;
  std::string unidades;
  // Has to precede the arrows and the charts: it fills in the extremes and the unit they are drawn
  // with.
  PintaTabla(dc, &fmax, &fmin, &mmax, &unidades);
  // The circle and its grid.
  const QPen circulo(QColor(192, 192, 192), 1);
  dc->setPen(circulo);
  dc->setBrush(Qt::white);
  dc->drawEllipse(QRect(QPoint(24, 84), QPoint(183, 243)));
  dc->setBrush(Qt::NoBrush);
  DibujaRejillaFasores(dc, &circulo, kCentroX, kCentroY, kRadio, 74, 86, 30, true, true);
  // Keeps the scale above zero when there are no phasors or their magnitudes are tiny; the arrows
  // divide by it, and so do the curves once it is split over 60 pixels.
  if (!(mmax > 0.1f)) mmax = 0.1f;
  PintaFlechas(dc, mmax);
  PintaHora(dc);
  if (ampliado_) PintaGraficas(dc, fmax, fmin, mmax, unidades);
}

// One row of 12 pixels per key and one column of 90 per device, starting at x = 35. The extremes
// are widened from the values received, so the caller starts them at 0. They come from each
// record's own stored limits, not from a scan of its samples.
void CSincGrafico::PintaTabla(QPainter* dc, float* fmax, float* fmin, float* mmax, std::string* unidades) {
  const QColor ventana = palette().color(QPalette::Base);
  const QPen* rejilla = lista_->PlumaRejilla();
  const auto& equipos = lista_->Equipos();
  int n_frecuencias = 0, n_fasores = 0;
  for (std::size_t r = 0; r < claves_.size(); ++r) {
    const int y = 12 * static_cast<int>(r);
    const QString nombre = QString::fromUtf8(claves_[r].nombre, static_cast<int>(strnlen(claves_[r].nombre, 32)));
    dc->fillRect(QRect(0, y, dc->fontMetrics().horizontalAdvance(nombre), 12), Qt::white);
    dc->setPen(Qt::black);
    dc->drawText(QPoint(0, y + dc->fontMetrics().ascent()), nombre);
    for (std::size_t d = 0; d < equipos.size(); ++d) {
      const QRect celda(35 + 90 * static_cast<int>(d), y, 90, 12);
      dc->fillRect(celda, ventana);
      const MAGNITUD_SF* m = Registro(equipos[d], claves_[r]);
      // A cell has three looks: the newest value, a dark fill for a record still without samples,
      // and a shadow fill when the device has no such record.
      if (m != nullptr && m->p_muestras != nullptr && !m->p_muestras->empty()) {
        const MUESTRA_SF& ultima = m->p_muestras->back();
        const int32_t tipo = m->c_m.t_m_SF;
        ASERCION_TEXTO(tipo == M_FREQ || tipo == M_DFREQ || tipo == M_FASOR,
                       "m_t.p_m_sf->c_m.t_m_SF == M_FREQ || m_t.p_m_sf->c_m.t_m_SF == M_DFREQ || "
                       "m_t.p_m_sf->c_m.t_m_SF == M_FASOR");
        int c = static_cast<int>(d);
        // In the wide window frequencies and phasors are numbered separately, as PintaGraficas
        // does, so that a value and its curve share a colour. The colours repeat every eight
        // records.
        if (ampliado_) c = tipo == M_FASOR ? n_fasores++ : n_frecuencias++;
        dc->setPen(EntradaColor(c % 8)->color);
        DibujaValorFasor(ultima, tipo, (m->c_m.i_a_m_SF.i_a_f.PHUNIT & kPhunitIntensidad) != 0, dc, celda, rejilla);
        // Limits of 5 Hz or less are taken as not received. For the same reason a minimum still
        // below 5 is replaced rather than compared: starting from 0, a first minimum of 49.9 is
        // taken as it is, and a later 49.8 lowers it.
        if (tipo == M_FREQ && m->c_m.i_a_m_SF.i_a_fr.valor_max > 5.0f) {
          *fmax = std::max(*fmax, m->c_m.i_a_m_SF.i_a_fr.valor_max);
          *fmin = *fmin < 5.0f ? m->c_m.i_a_m_SF.i_a_fr.valor_min : std::min(*fmin, m->c_m.i_a_m_SF.i_a_fr.valor_min);
        } else if (tipo == M_FASOR) {
          *mmax = std::max(*mmax, m->c_m.i_a_m_SF.i_a_f.modulo_max);
        }
      } else if (m != nullptr) {
        dc->fillRect(celda, palette().color(QPalette::Dark));
      } else {
        dc->fillRect(celda, palette().color(QPalette::Shadow));
      }
      // Every record found overwrites the unit, so the last one visited decides it. Phasor keys
      // come after the frequency ones, so with phasors present it is a phasor's unit, as the
      // magnitude chart needs.
      if (m != nullptr) {
        // One letter, pushed: an assignment here makes GCC 12 warn falsely.
        unidades->clear();
        unidades->push_back((m->c_m.i_a_m_SF.i_a_f.PHUNIT & kPhunitIntensidad) != 0 ? 'A' : 'V');
      }
      dc->setPen(Qt::black);
      dc->drawLine(celda.right(), celda.top(), celda.right(), celda.bottom());
      // Without a grid pen the bottom edge stays black like the right one.
      if (rejilla != nullptr) dc->setPen(*rejilla);
      dc->drawLine(celda.left(), celda.bottom(), celda.right(), celda.bottom());
    }
  }
}

void CSincGrafico::PintaFlechas(QPainter* dc, float mmax) {
  // Names get a white background so they can be read over the grid; the mode is set back at the
  // end because the same painter goes on to the time and the charts.
  dc->setBackgroundMode(Qt::OpaqueMode);
  dc->setBackground(Qt::white);
  const auto& equipos = lista_->Equipos();
  const CABEZA_FLECHA cabeza{10, 0.6f};
  for (const CLAVE_MAGNITUD_SF& clave : claves_) {
    // Frequency records have no angle to point an arrow with.
    if (clave.t_m_SF == M_FREQ || clave.t_m_SF == M_DFREQ) continue;
    for (std::size_t d = 0; d < equipos.size(); ++d) {
      const MAGNITUD_SF* m = Registro(equipos[d], clave);
      if (m == nullptr || m->p_muestras == nullptr || m->p_muestras->empty()) continue;
      const MUESTRA_SF& ultima = m->p_muestras->back();
      ASERCION_TEXTO(m->c_m.t_m_SF == M_FASOR, "m_t.p_m_sf->c_m.t_m_SF == M_FASOR");
      int dx = 0, dy = 0;
      if (!PuntaFasorSF(ultima.valor, ultima.angulo, mmax, kRadio, &dx, &dy)) continue;
      // The count before this arrow is its colour number, so the increment has to come after. A
      // phasor without a drawable tip is skipped above and uses up no number.
      const int c = ampliado_ ? flechas_ : static_cast<int>(d);
      ++flechas_;
      const ENTRADA_COLOR* color = EntradaColor(c % 8);
      dc->setPen(color->pluma);
      QPoint posicion(kCentroX, kCentroY);
      DibujaFlecha(dc, &posicion, QPoint(kCentroX + dx, kCentroY + dy), cabeza);
      const QString nombre = QString::fromUtf8(clave.nombre, static_cast<int>(strnlen(clave.nombre, 32)));
      int x = kCentroX + dx;
      int y = kCentroY + dy;
      // The name is moved to the outer side of the tip: to its left when the arrow points left,
      // above it when it points up, so it does not lie over the shaft.
      if (dx < 0) x -= dc->fontMetrics().horizontalAdvance(nombre);
      if (dy < 0) y -= dc->fontMetrics().height();
      dc->setPen(color->color);
      dc->drawText(QPoint(x, y + dc->fontMetrics().ascent()), nombre);
    }
  }
  dc->setBackgroundMode(Qt::TransparentMode);
}

// The time is not worked out here but asked of the list through a message that passes the buffer's
// address and size. The buffer starts zeroed, so it reads as empty if nothing is written.
void CSincGrafico::PintaHora(QPainter* dc) {
  char buffer[CHeaderCtrlEx::kTamTextoCabecera] = {};
  platform::SendWindowMessage(lista_->handle(), WM_TEXTO_CABECERA, reinterpret_cast<platform::WParam>(buffer),
                              sizeof buffer);
  std::string texto = buffer;
  // Text starting with '*' stays on one line; other text is split at its first blank into two
  // lines.
  if (!texto.empty() && texto[0] != '*') {
    const std::size_t blanco = texto.find(' ');
    if (blanco != std::string::npos) texto = texto.substr(0, blanco) + "\n" + texto.substr(blanco + 1);
  }
  const QFont anterior = dc->font();
  QFont fuente("Times New Roman");
  fuente.setPointSize(14);
  dc->setFont(fuente);
  dc->setPen(Qt::black);
  dc->drawText(QRect(QPoint(24, 259), QPoint(183, 313)), Qt::AlignHCenter | Qt::AlignTop, Q(texto));
  // The charts painted next use the small font, so it is put back.
  dc->setFont(anterior);
}

void CSincGrafico::DibujaEjesGrafica(QPainter* dc, const GRAFICA_SF& g) {
  const QPen gris(QColor(192, 192, 192), 1);
  dc->setPen(Qt::black);
  const QString centro = Q(TextoEjeGraficaSF(g, 0));
  // With room below the axis the label is centred on the line; with none, as in the magnitude
  // chart, it sits at the lower end instead.
  if (g.pix_abajo != 0) {
    DibujaTextoDerechaCentro(dc, g.x0 - 4, g.y0, centro);
  } else {
    DibujaTextoDerechaAbajo(dc, g.x0 - 4, g.y0, centro);
  }
  dc->setPen(gris);
  dc->drawLine(g.x0, g.y0, g.x0, g.y0 - g.pix_arriba);
  if (g.pix_arriba != 0) {
    dc->setPen(Qt::black);
    DibujaTextoDerecha(dc, g.x0 - 4, g.y0 - g.pix_arriba,
                       Q(TextoEjeGraficaSF(g, g.pix_arriba)));
    dc->setPen(gris);
  }
  dc->drawLine(g.x0, g.y0, g.x0, g.y0 + g.pix_abajo);
  if (g.pix_abajo != 0) {
    dc->setPen(Qt::black);
    // The offset is negated because pixels count upward from the centre line: 20 below 50 Hz at
    // 0.005 per pixel reads 49.900.
    DibujaTextoDerechaAbajo(dc, g.x0 - 4, g.y0 + g.pix_abajo,
                            Q(TextoEjeGraficaSF(g, -g.pix_abajo)));
    dc->setPen(gris);
  }
  dc->drawLine(g.x0, g.y0, g.x0 + g.n_puntos * g.paso_x, g.y0);
  // The title bar takes the 12 pixels just above the plot: for the frequency chart, with y0 = 92
  // and 20 pixels up, rows 60 to 71.
  const QRect barra(QPoint(g.x0, g.y0 - g.pix_arriba - 12), QPoint(g.x0 + g.n_puntos - 1, g.y0 - g.pix_arriba - 1));
  dc->fillRect(barra, QColor(0, 0, 255));
  dc->setPen(QColor(255, 255, 0));
  dc->drawText(barra, Qt::AlignLeft | Qt::AlignTop, Q(g.titulo));
  dc->setPen(Qt::black);
}

// Draws samples from s0 on, one per step of the chart. With minutos it also marks the whole
// minutes on the axis, and with angulos it plots the angle instead of the value.
void CSincGrafico::DibujaCurvaGrafica(QPainter* dc, const GRAFICA_SF& g, int color, int s0, const MAGNITUD_SF& m,
                                      bool minutos, bool angulos) {
  if (m.p_muestras == nullptr || m.p_muestras->empty()) return;
  const std::vector<MUESTRA_SF>& muestras = *m.p_muestras;
  const ENTRADA_COLOR* entrada = EntradaColor(color % 8);
  const QPen gris(QColor(128, 128, 128), 1);
  // With 400 samples the window starts at 150, so 250 are visible and the cursor falls at x0 +
  // 249.
  const int n = static_cast<int>(muestras.size());
  // The cursor on the newest sample, under the curve's own points.
  const int x_cursor = g.x0 + (std::min(n - s0, g.n_puntos) - 1) * g.paso_x;
  dc->setPen(QColor(255, 0, 255));
  dc->drawLine(x_cursor, g.y0 - g.pix_arriba, x_cursor, g.y0 + g.pix_abajo - 1);
  QPoint actual(g.x0, g.y0);
  bool primero = true;
  int k = 0;
  for (int s = s0; s < n && k < g.n_puntos; ++s, ++k) {
    const int x = g.x0 + k * g.paso_x;
    const float valor = angulos ? AnguloGraficaSF(muestras[s].angulo) : muestras[s].valor;
    int y = 0;
    // A point off the chart is skipped without ending the curve: the next one that fits is joined
    // to the last one drawn. The position still advances, so later samples keep their place in
    // time.
    if (DesplazamientoGraficaSF(valor, g.valor_centro, g.escala, &y) && -g.pix_abajo <= y && y <= g.pix_arriba) {
      const QPoint punto(x, g.y0 - y);
      dc->setPen(entrada->pluma);
      if (!g.con_lineas) {
        dc->drawPoint(punto);
      } else if (primero) {
        dc->drawPoint(punto);
      } else {
        dc->drawLine(actual, punto);
      }
      actual = punto;
      primero = false;
    }
    if (minutos && muestras[s].SOC % 60 == 0) {
      dc->setPen(gris);
      dc->drawLine(x, g.y0 + 3, x, g.y0 - 3);
    }
  }
  if (minutos) {
    // To the right of the newest sample the minute marks go on by counting one second per point
    // from its stamp.
    uint32_t segundo = muestras.back().SOC;
    dc->setPen(gris);
    for (int j = k; j < g.n_puntos; ++j) {
      ++segundo;
      if (segundo % 60 == 0) dc->drawLine(g.x0 + j * g.paso_x, g.y0 + 3, g.x0 + j * g.paso_x, g.y0 - 4);
    }
  }
}

void CSincGrafico::PintaGraficas(QPainter* dc, float fmax, float fmin, float mmax, const std::string& unidades) {
  GRAFICA_SF frecuencia{"FRECUENCIA", true, 232, 92, 20, 20, 50.0f, EscalaFrecuenciaSF(fmax, fmin), 300, 1, "Hz", 3};
  // The base line is at the bottom and the 60 pixels above it span 0 to mmax, so the largest
  // magnitude reaches the top.
  GRAFICA_SF modulos{"MODULOS", true, 232, 192, 60, 0, 0.0f, mmax / 60.0f, 300, 1, unidades, 3};
  // 6 degrees per pixel over 30 pixels each way covers -180 to 180, the range AnguloGraficaSF aims
  // at.
  GRAFICA_SF argumentos{"ARGUMENTOS", false, 232, 242, 30, 30, 0.0f, 6.0f, 300, 1, "º", 2};
  for (const GRAFICA_SF* g : {&frecuencia, &modulos, &argumentos}) DibujaEjesGrafica(dc, *g);

  const auto& equipos = lista_->Equipos();
  int f = 0, p = 0;
  const MAGNITUD_SF* ultimo = nullptr;
  for (const CLAVE_MAGNITUD_SF& clave : claves_) {
    for (const LOGICAL_DEVICE* p_LD : equipos) {
      const MAGNITUD_SF* m = Registro(p_LD, clave);
      if (m == nullptr) continue;
      ultimo = m;
      const int n = m->p_muestras != nullptr ? static_cast<int>(m->p_muestras->size()) : 0;
      const int s0 = InicioMuestrasGraficaSF(n);
      switch (m->c_m.t_m_SF) {
        case M_FREQ:
          // Minute marks go with the first curve alone, as the axis is shared and needs them once.
          DibujaCurvaGrafica(dc, frecuencia, f, s0, *m, f == 0, false);
          ++f;
          break;
        // Has no curve but still takes a number, because the table counts it among the
        // frequencies; without this the colours would drift apart.
        case M_DFREQ: ++f; break;
        case M_FASOR:
          DibujaCurvaGrafica(dc, modulos, p, s0, *m, p == 0, false);
          DibujaCurvaGrafica(dc, argumentos, p, s0, *m, p == 0, true);
          ++p;
          break;
        default: ASERCION(false); break;
      }
    }
  }
  // Time labels under the angle chart, from the last record visited.
  if (ultimo == nullptr || ultimo->p_muestras == nullptr || ultimo->p_muestras->empty()) return;
  const std::vector<MUESTRA_SF>& m = *ultimo->p_muestras;
  const int n = static_cast<int>(m.size());
  const int s0 = InicioMuestrasGraficaSF(n);
  const int visibles = n - s0;
  const QColor gris(128, 128, 128);
  dc->setPen(gris);
  TextoCentrado(dc, 232, 271, Q(HoraMuestra(m[s0].SOC)));
  dc->setPen(Qt::black);
  // Written 9 pixels lower than the other labels so that it stays legible when it falls beside one
  // of them.
  TextoCentrado(dc, 232 + visibles, 280, Q(HoraMuestra(m[n - 1].SOC)));
  dc->setPen(gris);
  uint32_t segundo = m[s0].SOC;
  bool primera = true;
  for (int k = 0; k < kPuntosGraficaSF; ++k) {
    // Past the newest sample the time is carried on a second per pixel, so the empty part of the
    // chart is labelled too.
    segundo = k < visibles ? m[s0 + k].SOC : segundo + 1;
    if (segundo % 60 != 0) continue;
    // A first whole minute less than 15 pixels from the left edge would run into the start time
    // written there, so it is left out. Later minutes are not tested.
    const bool salta = primera && k < 15;
    primera = false;
    if (salta) continue;
    std::string hora = HoraMuestra(segundo);
    // Drops the last three characters, the seconds with their separator: "10:20:00" becomes
    // "10:20".
    if (hora.size() >= 3) hora.resize(hora.size() - 3);
    TextoCentrado(dc, 232 + k, 271, Q(hora));
  }
}
