#pragma once
// The label of the form views: a text with its own painting (colours, a
// two-colour gradient, a font changed attribute by attribute, relief or
// rotated text, flashing, transparency, borders) that can open a link or a
// mail address on a click, or tell its parent instead. Every setter answers
// the label so that calls chain.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QPainter;

// The code the label sends its parent (WM_NOTIFY) on a click in notify mode.
constexpr unsigned NM_ETIQUETA_CLICK = 0x8200;
constexpr unsigned WM_NOTIFY_ETIQUETA = 0x004E;

// What a label's click tells its parent.
struct NOTIFICACION_ETIQUETA {
  QWidget* ventana = nullptr;
  int id = 0;
  unsigned codigo = 0;
};

// One band of a gradient: from izq to der (exclusive) in the colour.
struct BANDA_DEGRADADO {
  int izq = 0;
  int der = 0;
  QColor color;
};
// The bands a gradient of at most n bands paints over the rectangle.
std::vector<BANDA_DEGRADADO> BandasDegradado(const QRect& rect, QColor a, QColor b, int n);
void PintaDegradado(QPainter& p, const QRect& rect, QColor a, QColor b, int n);

class CLabel : public QLabel {
 public:
  explicit CLabel(QWidget* padre = nullptr);
  ~CLabel() override;

  CLabel& PonColorFondo(QColor color, QColor segundo = QColor(0, 0, 0), bool degradado = false);
  CLabel& PonColorTexto(QColor color);
  CLabel& PonTexto(const QString& texto);
  CLabel& PonNegrita(bool on);
  CLabel& PonNombreFuente(const QString& nombre);
  CLabel& PonSubrayado(bool on);
  CLabel& PonCursiva(bool on);
  CLabel& PonTamanoFuente(int puntos);
  CLabel& PonHundido(bool on);
  CLabel& PonBorde(bool on);
  CLabel& PonTransparente(bool on);
  CLabel& ParpadeaTexto(bool on);
  CLabel& ParpadeaFondo(bool on);
  CLabel& PonEnlace(bool on, bool notifica);
  CLabel& PonCursorEnlace(const QCursor& cursor);
  CLabel& PonTexto3D(bool on, bool elevado = true);
  CLabel& PonRotacion(int grados, bool on = true);
  CLabel& PonColorRelieve(QColor color);
  CLabel& PonFuente(const QFont& fuente);
  CLabel& PonEnlaceCorreo(bool on, bool notifica);
  CLabel& PonTextoEnlace(const QString& texto);

  // The program that opens links and mail addresses, the target its one
  // argument ("xdg-open").
  static void FijaProgramaAbrir(const std::string& programa);

  int TimerParpadeo() const { return timer_; }
  bool Fase() const { return fase_; }
  int TipoParpadeo() const { return tipo_parpadeo_; }
  QFont Fuente() const { return fuente_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void timerEvent(QTimerEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void changeEvent(QEvent* evento) override;

 private:
  void Redibuja();
  void NuevaFuente();
  void ParaParpadeo();
  void PonMarco();
  int FormatoTexto(const QString& texto) const;

  QColor color_texto_;
  QColor color_relieve_{255, 255, 255};
  QColor cara_;                      // button face, when there is no background colour
  std::optional<QColor> fondo_;      // the solid background, when set without gradient
  QFont fuente_;
  bool fase_ = false;
  int timer_ = 0;                    // the flash timer, 0 when none runs
  int modo_enlace_ = 0;              // 0 none, 1 hyperlink, 2 mail
  bool transparente_ = false;
  bool texto_3d_ = false;
  bool notifica_ = false;
  bool rotado_ = false;
  int tipo_parpadeo_ = 0;            // 0 none, 1 text, 2 background
  bool elevado_ = false;
  bool degradado_ = false;
  QColor segundo_fondo_{0, 0, 0};
  QColor primer_fondo_{0, 0, 0};
  QString texto_enlace_;
  int grados_ = 0;
  bool hundido_ = false;
  bool borde_ = false;
};
