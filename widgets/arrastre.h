#pragma once
// Dragging an item from one control of a view to another with the mouse,
// without the platform's drag and drop: the manager filters the events of
// the registered controls, shows a picture of the item under the cursor and
// tells the view what happens through registered window messages on the
// message bus. The view creates the payload when a drag starts and decides
// what a drop does.

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/message_bus.h"

class QEvent;
class QFontMetrics;
class QLabel;
class QMouseEvent;
class QPainter;

// The registered messages: wParam the control id, lParam the address of a
// DRAGDROPINFO (WM_DD_DRAGENTER, WM_DD_DRAGDROP); WM_DD_DRAGABORT has
// neither. WM_DD_DRAGOVER is registered but never sent.
unsigned MensajeDDDragEnter();
unsigned MensajeDDDragDrop();
unsigned MensajeDDDragAbort();
unsigned MensajeDDDragOver();

class CDragDropData {
 public:
  virtual ~CDragDropData() = default;
  CDragDropData(const CDragDropData&) = delete;
  CDragDropData& operator=(const CDragDropData&) = delete;

  // The picture shown under the cursor, drawn with the window's font on the
  // payload's background in the window-text colour; *rect gets (0, 0, width,
  // height).
  virtual QPixmap CreaImagenArrastre(const QWidget* ventana, QRect* rect);
  virtual QSize TamanoImagen(const QFontMetrics& metricas) const = 0;
  virtual void DibujaImagen(QPainter& pintor, const QRect& rect) const = 0;

 protected:
  CDragDropData() = default;
  QColor fondo_;
};

// The payload of the logic-block views: the item's label and a value.
class CDragDropEntero : public CDragDropData {
 public:
  static constexpr int kMaxTexto = 127;
  static constexpr int kMaxAncho = 256;

  // Copies at most kMaxTexto characters of the label; the background is
  // the highlight colour.
  CDragDropEntero(const QString& texto, int32_t valor);

  QSize TamanoImagen(const QFontMetrics& metricas) const override;
  void DibujaImagen(QPainter& pintor, const QRect& rect) const override;
  int32_t* Valor() { return &valor_; }
  const QString& Texto() const { return texto_; }
  // The label as drawn in that width: cut with an ellipsis when too long.
  QString TextoVisible(const QFontMetrics& metricas, int ancho) const;

 private:
  QString texto_;
  int32_t valor_;
};

struct DRAGDROPINFO {
  QWidget* origen = nullptr;
  QWidget* destino = nullptr;
  CDragDropData* datos = nullptr;
  QPoint punto;
};

// Flags of a registered control.
constexpr uint32_t DD_ORIGEN = 0x01;
constexpr uint32_t DD_DESTINO = 0x02;

struct ENTRADA_DD {
  int32_t id;
  uint32_t flags;
};

class CDragDropMgr : public QObject {
 public:
  enum Estado { kInactivo = 0, kCapturado = 1, kArrastrando = 2 };

  CDragDropMgr();
  ~CDragDropMgr() override;

  // The view's widget (where the controls are looked up by id and points
  // are measured) and its window on the message bus; the table ends at the
  // first entry whose flags are 0.
  bool Instala(QWidget* vista, platform::WindowHandle ventana_vista, const ENTRADA_DD* tabla);
  bool AnadeVentana(QWidget* ventana, uint32_t flags);
  bool QuitaVentana(QWidget* ventana);
  uint32_t FlagsVentana(const QWidget* ventana) const;
  bool EsDestino(const QWidget* ventana) const;

  // True when the manager handled the event (the control does not see it).
  bool FiltraMensaje(QObject* objeto, QEvent* evento);

  int EstadoActual() const { return estado_; }
  // The picture under the cursor while dragging, else null.
  const QLabel* VentanaImagen() const { return imagen_.get(); }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  virtual bool OnLButtonDown(QObject* objeto, QWidget* control, QMouseEvent* evento);
  virtual bool OnMouseMove(QMouseEvent* evento);
  virtual bool OnLButtonUp(QMouseEvent* evento);

 private:
  struct Registro {
    QPointer<QWidget> ventana;
    int id;
    uint32_t flags;
  };

  void PonEstado(int estado);
  void MueveArrastre(QPoint global);
  void TerminaArrastre();
  QWidget* ControlDe(QObject* objeto) const;
  const Registro* Busca(const QWidget* ventana) const;
  QWidget* DestinoEn(QPoint en_vista) const;

  QPointer<QWidget> vista_;
  platform::WindowHandle ventana_vista_ = platform::kNoWindow;
  std::vector<Registro> registros_;
  DRAGDROPINFO info_;
  int estado_ = kInactivo;
  QPointer<QWidget> seguida_;
  QPoint punto_pulsado_;   // global
  QPoint punto_origen_;    // in the source's client area
  std::unique_ptr<QLabel> imagen_;
  QPoint punto_caliente_;
  bool cursor_puesto_ = false;
  bool reenviando_ = false;
};

// The point in the client area of a control: its viewport for the lists.
QWidget* AreaCliente(QWidget* control);
