/*
 * Drives CDragDropMgr with synthetic mouse and key events and checks the messages, state, cursor
 * and drag picture that result. The fixture shows a form with four lists and a label, then
 * installs the manager on it with a table of control IDs and flags. The form answers the
 * drag-enter message with a payload and logs what it receives, so a test can act first and read
 * the log afterwards. Tests that loop over cases clear that log between rounds, because they index
 * it from zero. The last test exercises the payload class alone, without a drag.
 */
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "widgets/arrastre.h"
#include "widgets/controles.h"
#include "tests/app/prueba_qt.h"

namespace {

constexpr int ID_LISTA_A = 1001;   // source and target
constexpr int ID_LISTA_B = 1002;   // target only
constexpr int ID_LISTA_C = 1003;   // source only
constexpr int ID_LISTA_D = 1004;   // after the table's end

// The {0, 0} row ends the table. List D stands behind it on purpose: its flags must read back as 0
// and a drop on it must abort.
const ENTRADA_DD kTabla[] = {{ID_LISTA_A, DD_ORIGEN | DD_DESTINO},
                             {ID_LISTA_B, DD_DESTINO},
                             {ID_LISTA_C, DD_ORIGEN},
                             {0, 0},
                             {ID_LISTA_D, DD_ORIGEN | DD_DESTINO}};

// One logged message. The fields of DRAGDROPINFO are copied out so that tests can compare them
// after the handler has returned. A valor still at -1 means that no CDragDropEntero was read,
// which is also the case for a drag-enter entry.
struct Recibido {
  unsigned id = 0;
  platform::WParam wparam = 0;
  platform::LParam lparam = 0;
  QWidget* origen = nullptr;
  QWidget* destino = nullptr;
  QPoint punto;
  int32_t valor = -1;
  QString texto;
};

// A form with lists that answers the drag messages as the logic views do:
// the payload is the item under the press point.
class Vista : public QWidget, public platform::Window {
 public:
  Vista() {
    resize(420, 200);
    a = Lista(ID_LISTA_A, QRect(10, 10, 120, 150), {"uno", "dos", "tres"});
    b = Lista(ID_LISTA_B, QRect(140, 10, 120, 150), {"cuatro"});
    c = Lista(ID_LISTA_C, QRect(270, 10, 100, 80), {"cinco"});
    d = Lista(ID_LISTA_D, QRect(270, 150, 100, 40), {});
    // The label gets no control ID and has no table row, so it serves as a place inside the form
    // where a drop is not taken.
    etiqueta = new QLabel(QStringLiteral("etiqueta"), this);
    etiqueta->setGeometry(270, 100, 100, 40);
    Create();
  }

  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    Recibido r;
    r.id = id;
    r.wparam = w;
    r.lparam = l;
    // Only these two messages have their lparam read as a DRAGDROPINFO pointer. The abort message
    // arrives with lparam 0, so dereferencing it there would crash.
    if (id == MensajeDDDragEnter() || id == MensajeDDDragDrop()) {
      auto* info = reinterpret_cast<DRAGDROPINFO*>(l);
      r.origen = info->origen;
      r.destino = info->destino;
      r.punto = info->punto;
      if (id == MensajeDDDragEnter()) {
        // The cast gives null for a source that is not a list, and then no payload is set.
        auto* lista = qobject_cast<QListWidget*>(info->origen);
        if (pone_datos && lista != nullptr) {
          // The point is in viewport coordinates, which is what itemAt expects. Over empty space
          // the row is -1, and the payload then carries an empty text instead of reading a missing
          // item.
          const int fila = lista->row(lista->itemAt(info->punto));
          info->datos = new CDragDropEntero(fila >= 0 ? lista->item(fila)->text() : QString(), fila);
        }
        // Logged before answering, so a refused drag still leaves its entry.
        mensajes.push_back(r);
        return respuesta;
      }
      if (auto* datos = dynamic_cast<CDragDropEntero*>(info->datos)) {
        r.valor = *datos->Valor();
        r.texto = datos->Texto();
      }
    }
    mensajes.push_back(r);
    return 0;
  }

  std::vector<unsigned> Ids() const {
    std::vector<unsigned> ids;
    for (const auto& m : mensajes) ids.push_back(m.id);
    return ids;
  }

  QListWidget* a;
  QListWidget* b;
  QListWidget* c;
  QListWidget* d;
  QLabel* etiqueta;
  std::vector<Recibido> mensajes;
  // The reply to drag-enter: 0 refuses the drag, 1 accepts it. Together with pone_datos it lets a
  // test choose how the view behaves without another class.
  platform::LResult respuesta = 1;
  bool pone_datos = true;

 private:
  QListWidget* Lista(int id, QRect geometria, std::initializer_list<const char*> textos) {
    auto* lista = new QListWidget(this);
    lista->setGeometry(geometria);
    PonIdControl(lista, id);
    for (const char* t : textos) lista->addItem(QString::fromUtf8(t));
    return lista;
  }
};

class Arrastre : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    // The form is shown and its events processed before the manager is installed, so the lists are
    // laid out by the time a test maps their rows to screen points.
    vista_ = std::make_unique<Vista>();
    vista_->show();
    prueba::ProcesaEventos();
    mgr_ = std::make_unique<CDragDropMgr>();
    ASSERT_TRUE(mgr_->Instala(vista_.get(), vista_->handle(), kTabla));
  }
  void TearDown() override {
    // The manager goes before the view it was installed on, the reverse of the order in SetUp.
    mgr_.reset();
    vista_.reset();
    PruebaQt::TearDown();
  }

  Vista& v() { return *vista_; }
  CDragDropMgr& mgr() { return *mgr_; }

  // The centre of a list row, on the screen.
  static QPoint Fila(QListWidget* lista, int fila) {
    // visualItemRect is relative to the viewport, not to the list's frame, so the mapping must go
    // through the viewport too.
    return lista->viewport()->mapToGlobal(lista->visualItemRect(lista->item(fila)).center());
  }
  // Mouse events go to the pressed list's viewport, as Qt does while a
  // button is held.
  static void Raton(QListWidget* lista, QEvent::Type tipo, QPoint global, Qt::MouseButtons botones) {
    QWidget* vp = lista->viewport();
    // A Qt move event names no button of its own; the held one appears only in the button set. A
    // release is the opposite: it names the left button while the set is already empty.
    const Qt::MouseButton boton = tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent evento(tipo, QPointF(vp->mapFromGlobal(global)), QPointF(global), boton, botones, Qt::NoModifier);
    // sendEvent delivers before it returns, so the state can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(vp, &evento);
  }
  static void Pulsa(QListWidget* l, QPoint g) { Raton(l, QEvent::MouseButtonPress, g, Qt::LeftButton); }
  static void Mueve(QListWidget* l, QPoint g) { Raton(l, QEvent::MouseMove, g, Qt::LeftButton); }
  static void Suelta(QListWidget* l, QPoint g) { Raton(l, QEvent::MouseButtonRelease, g, Qt::NoButton); }

  // Presses on row 1 of list A and moves well past the drag distance.
  QPoint EmpiezaArrastre() {
    const QPoint inicio = Fila(v().a, 1);
    Pulsa(v().a, inicio);
    // The offset is purely horizontal. With a drag distance of 10 the move is 14 pixels, enough to
    // pass the threshold.
    Mueve(v().a, inicio + QPoint(QApplication::startDragDistance() + 4, 0));
    return inicio;
  }

  // Looks for a fragment within the collected box texts, so a test need not know the whole wording
  // of an assertion.
  bool HayAserto(const char* texto) const {
    for (const auto& t : TextosCajas())
      if (t.find(texto) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Vista> vista_;
  std::unique_ptr<CDragDropMgr> mgr_;
};

TEST_F(Arrastre, TheTableRegistersControlsUpToItsEndAndNeedsALiveView) {
  EXPECT_EQ(mgr().FlagsVentana(v().a), DD_ORIGEN | DD_DESTINO);
  EXPECT_TRUE(mgr().EsDestino(v().b));
  EXPECT_FALSE(mgr().EsDestino(v().c));
  EXPECT_EQ(mgr().FlagsVentana(v().d), 0u);
  EXPECT_TRUE(TextosCajas().empty());

  // No control has ID 4242, so that row raises an assertion, yet Instala still returns true and
  // the row for list A takes effect.
  const ENTRADA_DD falta[] = {{ID_LISTA_A, DD_ORIGEN}, {4242, DD_DESTINO}, {0, 0}};
  CDragDropMgr otro;
  EXPECT_TRUE(otro.Instala(vista_.get(), vista_->handle(), falta));
  EXPECT_TRUE(HayAserto("hwnd && ::IsWindow(hwnd)"));
  EXPECT_EQ(otro.FlagsVentana(v().a), DD_ORIGEN);

  CDragDropMgr muerta;
  EXPECT_TRUE(muerta.Instala(vista_.get(), platform::kNoWindow, falta));
  EXPECT_TRUE(HayAserto("::IsWindow(m_Main_hWnd)"));
}

TEST_F(Arrastre, AClickWithoutMovementSelectsAndTellsTheViewNothing) {
  const QPoint p = Fila(v().a, 2);
  Pulsa(v().a, p);
  // A press alone only captures. The drag-enter message waits for enough movement, which is why
  // the log is still empty after the release.
  EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kCapturado);
  Suelta(v().a, p);
  EXPECT_EQ(v().a->currentRow(), 2);
  EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  EXPECT_TRUE(v().mensajes.empty());

  // A list that is only a target does not start drags.
  const QPoint q = Fila(v().b, 0);
  Pulsa(v().b, q);
  Mueve(v().b, q + QPoint(40, 0));
  Suelta(v().b, q + QPoint(40, 0));
  EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  EXPECT_TRUE(v().mensajes.empty());
}

TEST_F(Arrastre, ADragStartsAtTheWidthHorizontallyButBeyondTheHeightVertically) {
  const int d = QApplication::startDragDistance();
  // With a distance d of 10, a horizontal move of 10 starts a drag in either direction, while a
  // vertical one of 10 does not and needs 11. The pair (9, 10) shows that the two axes are judged
  // separately and not added up.
  const struct {
    int dx, dy;
    bool empieza;
  } casos[] = {{0, d, false}, {d - 1, d, false}, {d, 0, true}, {0, d + 1, true}, {-d, 0, true}, {0, -d, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    v().mensajes.clear();
    const QPoint inicio = Fila(v().a, 1);
    Pulsa(v().a, inicio);
    Mueve(v().a, inicio + QPoint(c.dx, c.dy));
    EXPECT_EQ(mgr().EstadoActual(), c.empieza ? CDragDropMgr::kArrastrando : CDragDropMgr::kCapturado);
    EXPECT_EQ(!v().mensajes.empty() && v().mensajes[0].id == MensajeDDDragEnter(), c.empieza);
    // Escape returns both the captured and the dragging state to idle, so the next case starts
    // afresh. It may log an abort, hence the clearing at the top of the loop.
    QTest::keyClick(v().a, Qt::Key_Escape);
    EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  }
}

TEST_F(Arrastre, ADropSendsTheTargetIdAndThePointInItsClientArea) {
  const QPoint inicio = EmpiezaArrastre();
  ASSERT_EQ(v().mensajes.size(), 1u);
  // This reference is good only until the next message is logged, since growing the vector can
  // move its entries. Its checks therefore come before the drop.
  const Recibido& entrada = v().mensajes[0];
  EXPECT_EQ(entrada.wparam, static_cast<platform::WParam>(ID_LISTA_A));
  EXPECT_EQ(entrada.origen, v().a);
  // The reported point is where the button went down, not where the cursor was once the threshold
  // was passed.
  EXPECT_EQ(entrada.punto, v().a->viewport()->mapFromGlobal(inicio));
  ASSERT_EQ(mgr().EstadoActual(), CDragDropMgr::kArrastrando);
  ASSERT_NE(mgr().VentanaImagen(), nullptr);
  EXPECT_TRUE(mgr().VentanaImagen()->isVisible());

  // The cursor says where a drop is taken.
  const QPoint sobre_b = v().b->viewport()->mapToGlobal(QPoint(15, 22));
  Mueve(v().a, sobre_b);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  Mueve(v().a, v().etiqueta->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  Mueve(v().a, sobre_b);
  Suelta(v().a, sobre_b);

  ASSERT_EQ(v().Ids(), (std::vector<unsigned>{MensajeDDDragEnter(), MensajeDDDragDrop()}));
  const Recibido& caida = v().mensajes[1];
  EXPECT_EQ(caida.wparam, static_cast<platform::WParam>(ID_LISTA_B));
  EXPECT_EQ(caida.destino, v().b);
  EXPECT_EQ(caida.origen, v().a);
  EXPECT_EQ(caida.punto, QPoint(15, 22));
  EXPECT_EQ(caida.valor, 1);
  EXPECT_EQ(caida.texto, QStringLiteral("dos"));
  EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  EXPECT_EQ(mgr().VentanaImagen(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Dropping back onto the source list is a drop too.
  EmpiezaArrastre();
  const QPoint sobre_a = v().a->viewport()->mapToGlobal(QPoint(3, 4));
  Mueve(v().a, sobre_a);
  Suelta(v().a, sobre_a);
  EXPECT_EQ(v().mensajes.back().id, MensajeDDDragDrop());
  EXPECT_EQ(v().mensajes.back().wparam, static_cast<platform::WParam>(ID_LISTA_A));
}

TEST_F(Arrastre, ADropAnywhereButOnATargetAborts) {
  // Each point is relative to the widget beside it, so (-50, -50) from the form's corner lies
  // outside the form.
  const struct {
    const char* donde;
    QWidget* sobre;
    QPoint punto;
  } casos[] = {{"source-only list", v().c->viewport(), QPoint(5, 5)},
               {"unregistered label", v().etiqueta, QPoint(5, 5)},
               {"list past the table's end", v().d->viewport(), QPoint(5, 5)},
               {"outside the view", vista_.get(), QPoint(-50, -50)}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.donde);
    v().mensajes.clear();
    EmpiezaArrastre();
    const QPoint g = c.sobre->mapToGlobal(c.punto);
    Mueve(v().a, g);
    Suelta(v().a, g);
    // This check must stop the test on failure, because the next lines index the second entry.
    ASSERT_EQ(v().Ids(), (std::vector<unsigned>{MensajeDDDragEnter(), MensajeDDDragAbort()}));
    EXPECT_EQ(v().mensajes[1].wparam, 0u);
    EXPECT_EQ(v().mensajes[1].lparam, 0);
    EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  }
}

TEST_F(Arrastre, EscapeAbortsTheDragAndTheReleaseIsThenTheListsOwn) {
  const QPoint inicio = EmpiezaArrastre();
  QTest::keyClick(v().a, Qt::Key_Escape);
  EXPECT_EQ(v().Ids(), (std::vector<unsigned>{MensajeDDDragEnter(), MensajeDDDragAbort()}));
  EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
  EXPECT_EQ(mgr().VentanaImagen(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  const QPoint sobre_b = v().b->viewport()->mapToGlobal(QPoint(15, 22));
  // The left button still counts as held here, but the cancelled drag must not start again: the
  // log stays at its two entries.
  Mueve(v().a, sobre_b);
  Suelta(v().a, sobre_b);
  EXPECT_EQ(v().mensajes.size(), 2u);
  // Escape while idle is the list's.
  QTest::keyClick(v().a, Qt::Key_Escape);
  EXPECT_EQ(v().mensajes.size(), 2u);
  (void)inicio;
}

TEST_F(Arrastre, AViewThatRefusesOrGivesNoPayloadGetsNoDrag) {
  // A drag needs both a nonzero answer and a payload. Each row lacks at least one, and the view
  // then gets neither a drop nor an abort after the drag-enter.
  const struct {
    platform::LResult respuesta;
    bool pone_datos;
  } casos[] = {{0, true}, {1, false}, {0, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.respuesta << "," << c.pone_datos);
    v().mensajes.clear();
    v().respuesta = c.respuesta;
    v().pone_datos = c.pone_datos;
    const QPoint inicio = EmpiezaArrastre();
    EXPECT_EQ(mgr().EstadoActual(), CDragDropMgr::kInactivo);
    EXPECT_EQ(mgr().VentanaImagen(), nullptr);
    const QPoint sobre_b = v().b->viewport()->mapToGlobal(QPoint(15, 22));
    Mueve(v().a, sobre_b);
    Suelta(v().a, sobre_b);
    EXPECT_EQ(v().Ids(), std::vector<unsigned>{MensajeDDDragEnter()});
    (void)inicio;
  }
}

TEST_F(Arrastre, TheLabelIsCutTo127CharactersAndItsPictureTo256Pixels) {
  const QString larga(200, QLatin1Char('W'));
  CDragDropEntero datos(larga, 7);
  EXPECT_EQ(datos.Texto(), larga.left(127));
  EXPECT_EQ(*datos.Valor(), 7);
  const QFontMetrics fm(v().a->font());
  // Guards the checks below: if 127 letters fitted in 256 pixels, neither the width limit nor the
  // ellipsis would be put to the test.
  ASSERT_GT(fm.horizontalAdvance(datos.Texto()), 256);
  EXPECT_EQ(datos.TamanoImagen(fm).width(), 256);
  const QString visible = datos.TextoVisible(fm, 256);
  EXPECT_TRUE(visible.endsWith(QChar(0x2026)));
  EXPECT_LE(fm.horizontalAdvance(visible), 256);
  QRect rect;
  const QPixmap imagen = datos.CreaImagenArrastre(v().a, &rect);
  EXPECT_EQ(rect, QRect(0, 0, 256, imagen.height()));
  EXPECT_EQ(imagen.width(), 256);
  // The last column has the highlight colour, so the background reaches the full width even where
  // the shortened text ends earlier.
  EXPECT_EQ(imagen.toImage().pixelColor(255, 0), QApplication::palette().color(QPalette::Highlight));

  // A text below the limit gets a picture narrower than 256 pixels, and at that width it is shown
  // whole, without an ellipsis.
  CDragDropEntero corta(QStringLiteral("dos"), 1);
  EXPECT_LT(corta.TamanoImagen(fm).width(), 256);
  EXPECT_EQ(corta.TextoVisible(fm, corta.TamanoImagen(fm).width()), QStringLiteral("dos"));
}

}  // namespace
