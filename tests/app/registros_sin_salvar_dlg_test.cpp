/*
 * Checks the dialog that asks about unsaved records, driven through UiHostQt::AskUnsavedRecords
 * with one shared sample request. Each test first arms a callback for the next modal window, then
 * asks. The callback runs while the dialog is open, reads or presses its controls and so ends the
 * question, whose return value the test compares. The last test asks from a second thread while
 * the test's own thread turns the event loop.
 */
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <thread>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"

namespace {

class RegistrosSinSalvarQt : public prueba::PruebaQt {
 protected:
  static platform::UnsavedRecordsRequest Peticion() {
    platform::UnsavedRecordsRequest peticion;
    peticion.session_name = "Subestación Norte";
    peticion.message = "Desea eliminar la sesión";
    // The counts are events, measurement histories and faults, in that order. The zeros matter:
    // {3, 0, 2} must give "Sucesos: 3" and "Faltas: 2" with no line for histories, and {0, 5, 0}
    // the histories line alone.
    peticion.devices = {{"001-LPDF7200", 3, 0, 2}, {"002-PDVF1000", 0, 5, 0}};
    return peticion;
  }
};

// A node's text and its children's, depth first, indented by level; a '+'
// after the text of an expanded node.
void Describe(const QTreeWidgetItem* nodo, int nivel, QStringList* lineas) {
  lineas->append(QString(nivel * 2, ' ') + nodo->text(0) + (nodo->isExpanded() ? "+" : ""));
  for (int i = 0; i < nodo->childCount(); ++i) Describe(nodo->child(i), nivel + 1, lineas);
}

TEST_F(RegistrosSinSalvarQt, EachDeviceShowsItsUnsavedRecordsUnderTheSessionName) {
  UiHostQt host;
  QString titulo, mensaje;
  QStringList arbol;
  bool con_iconos = true;
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    mensaje = qobject_cast<QLabel*>(ItemDialogo(w, 1088))->text();
    auto* lista = qobject_cast<QTreeWidget*>(ItemDialogo(w, 1085));
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->topLevelItemCount(); ++i) Describe(lista->topLevelItem(i), 0, &arbol);
    // One node without an icon turns the flag false for good. An empty tree would leave it true,
    // but the comparison of the tree's lines rules that out.
    for (QTreeWidgetItemIterator it(lista); *it != nullptr; ++it) con_iconos &= !(*it)->icon(0).isNull();
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  EXPECT_EQ(host.AskUnsavedRecords(Peticion()), IDOK);
  EXPECT_EQ(titulo, QString::fromUtf8("Subestación Norte"));
  EXPECT_EQ(mensaje, QString::fromUtf8("Desea eliminar la sesión"));
  EXPECT_EQ(arbol, (QStringList{"001-LPDF7200+", "  Registros+", "    Sucesos: 3", "    Faltas: 2", "002-PDVF1000+",
                                "  Registros+", QString::fromUtf8("    Históricos de medidas: 5")}));
  EXPECT_TRUE(con_iconos);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(RegistrosSinSalvarQt, OnlyAceptarGoesOn) {
  const struct {
    const char* nombre;
    int boton;  // 0: the window is closed
    int respuesta;
  } casos[] = {{"Aceptar", ID_ACEPTAR, IDOK}, {"Cancelar", ID_CANCELAR, IDCANCEL}, {"closed", 0, IDCANCEL}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    UiHostQt host;
    prueba::AlAbrirModal([&](QWidget* w) {
      // Closing the window presses no button, yet must answer IDCANCEL just as Cancelar does.
      if (c.boton == 0) w->close();
      else qobject_cast<QPushButton*>(ItemDialogo(w, c.boton))->click();
    });
    EXPECT_EQ(host.AskUnsavedRecords(Peticion()), c.respuesta);
  }
}

// The sends ask from their own thread: the dialog is shown by the
// user-interface thread, which the asking thread waits for.
TEST_F(RegistrosSinSalvarQt, AQuestionFromAnotherThreadIsAnsweredByTheInterfaceThread) {
  UiHostQt host;
  bool en_hilo_interfaz = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    en_hilo_interfaz = QThread::currentThread() == QApplication::instance()->thread();
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  // -1 means no answer yet, as it is neither IDOK nor IDCANCEL. Atomic because the asking thread
  // writes it while the loop below reads it.
  std::atomic<int> respuesta{-1};
  std::thread hilo([&] { respuesta = host.AskUnsavedRecords(Peticion()); });
  // The asking thread waits on this one's event loop: keep it turning.
  QDeadlineTimer limite(30000);
  while (respuesta == -1 && !limite.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // The thread holds references to this test's locals, and destroying a std::thread still joinable
  // ends the program.
  hilo.join();
  EXPECT_EQ(respuesta, IDOK);
  EXPECT_TRUE(en_hilo_interfaz);
}

}  // namespace
