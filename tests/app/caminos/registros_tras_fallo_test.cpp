// Registros › Sucesos and Faltas, "Pedir" with "Todos - pendientes", against
// the test relay, when the line goes silent in the middle of the answer:
// the read fails and says why; what came is kept and what the device still
// owes is asked for at the next reads. The read under which the device's
// answer is given up, or found lost, says that it may have handed out
// records that did not arrive and that "Todos" shows them, once. A short
// outage loses nothing:
// the polls get the device to say the missing message again. When the
// device lost the rest, the read that follows shows the records that came
// and says again that the rest may be lost; what was kept outlives the
// session, whose closing says so. While a read waits for a device that does
// not answer, the window lives: its events run, the "Comunicaciones" dialog
// stands over it, and its "Cancelar" ends the read at once; the read says
// why it failed in one box. A close request of
// the window meanwhile holds nothing: it is answered once the read ended.

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/vista_derecha.h"
#include "comms/enlace_debido.h"
#include "comms/respuestas_guardadas.h"
#include "core/traductor.h"
#include "model/nodos.h"
#include "profiles/textos_error_p30.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/modal_prueba.h"
#include "tests/support/id_unico.h"
#include "views/records/dialogos_registros.h"
#include "widgets/controles.h"
#include "widgets/dlg_cancelar_qt.h"

namespace SETARA_ID_UNICO {

namespace {

constexpr int kTodos = 0;
constexpr int kTodosPendientes = 8;
constexpr int kPrimeroPendiente = 9;
constexpr int kUltimoPendiente = 10;
// The octets of records in the first message of an answer: its information
// after the numbering octet, less the format and the record size.
constexpr int kOctetosPrimerMensaje = 246 - 2;

const char kAviso[] =
    "El equipo puede haber entregado registros pendientes que no han llegado: la petición «Todos» los muestra";

class RegistrosTrasFallo : public prueba::MarcoConRele {
 protected:
  void Selecciona(int32_t tipo) { ASSERT_TRUE(prueba::PulsaNodo(Arbol(), tipo)) << tipo; }
  // "Pedir", the request dialog accepted with that choice; the list's rows.
  int Pide(int eleccion) {
    bool elegida = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = dynamic_cast<CPedirRegsDialog*>(w);
      if (d == nullptr) {
        w->close();
        return;
      }
      const int i = d->Combo()->findData(eleccion);
      if (i < 0) {
        d->reject();
        return;
      }
      d->Combo()->setCurrentIndex(i);
      elegida = true;
      d->accept();
    });
    host().Clear();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    EXPECT_TRUE(elegida) << eleccion;
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    EXPECT_NE(lista, nullptr);
    return lista == nullptr ? -1 : lista->topLevelItemCount();
  }
  // The records of the kind the device still has pending.
  int Pendientes(const std::string& clase, int tam) {
    const std::string r = rele_->Pregunta("estado 1 pendientes " + clase);
    return r.size() <= 9 ? 0 : static_cast<int>((r.size() - 7 + 1) / 3) / tam;
  }
  // An events read fails once the device handed out the first message of
  // its answer (the device still owes the rest: no warning yet), and the
  // session is closed while the device still owes it.
  void LecturaRendidaYSesionCerrada() {
    ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio siempre"));
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    EXPECT_EQ(Cajas(), std::string(Traduce("El equipo no responde")) + "\n");
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  }
  // The events list's rows.
  int FilasSucesos() {
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    return lista == nullptr ? -1 : lista->topLevelItemCount();
  }
};

// The sample device's session file, with `n` events of its own pending after
// the sample's three, each at a time of its own in minute `minuto`, so that
// the list gives each one a row; and the identification given, when one is.
std::filesystem::path ConSucesos(const std::filesystem::path& carpeta, int minuto, int n,
                                 const std::string& identidad = "") {
  std::string texto = "incluye " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt\n";
  if (!identidad.empty()) texto += "identidad " + identidad + "\n";
  char linea[96];
  for (int i = 0; i < n; ++i) {
    const int ms = 1000 * i + 7;
    std::snprintf(linea, sizeof linea, "registro 72 20 %02x %02x %02x 09 0a 03 18 02 00 01 00 00 00\n", ms & 0xFF,
                  ms >> 8, minuto);
    texto += linea;
  }
  const std::filesystem::path path = carpeta / ("sucesos_" + std::to_string(minuto) + ".txt");
  prueba::EscribeFichero(path, texto);
  return path;
}

// The events of an answer of `total` that the message numbered `mensaje`
// carries, whole or in part: each message holds as many octets of records
// as the first.
std::pair<int, int> SucesosDelMensaje(int mensaje, int total) {
  return {(mensaje - 1) * kOctetosPrimerMensaje / 13, std::min(total - 1, (mensaje * kOctetosPrimerMensaje - 1) / 13)};
}

TEST_F(RegistrosTrasFallo, RecordsHandedOutBeforeTheLineFellSilentAreAllShownOnceAtTheNextRead) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  const struct {
    int32_t nodo;
    const char* clase;  // TypeID and INF
    int tam;
    int genera;  // records enough for an answer of several messages
  } paneles[] = {{ITEM_SUCESOS, "72 20", 13, 40}, {ITEM_FALTAS, "75 22", 80, 8}};
  for (const auto& p : paneles) {
    SCOPED_TRACE(p.clase);
    const std::string tipo = std::string(p.clase).substr(0, std::string(p.clase).find(' '));
    ASSERT_TRUE(rele_->Orden("genera 1 " + std::string(p.clase) + " " + std::to_string(p.genera)));
    const int pendientes = Pendientes(p.clase, p.tam);
    ASSERT_GT(pendientes * p.tam, kOctetosPrimerMensaje);
    ASSERT_NO_FATAL_FAILURE(Selecciona(p.nodo));
    // The first message of the answer comes, then the line is silent.
    ASSERT_TRUE(rele_->Orden("trasmensaje 1 " + tipo + " 2 silencio siempre"));
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    // The read fails; nothing is lost yet: the device still owes the rest.
    const std::string cajas = Cajas();
    EXPECT_NE(cajas.find(Traduce("El equipo no responde")), std::string::npos) << cajas;
    EXPECT_EQ(cajas.find(kAviso), std::string::npos) << cajas;
    EXPECT_EQ(Pendientes(p.clase, p.tam), 0);

    ASSERT_TRUE(rele_->Orden("silencio 0"));
    // The device still owes the missing message: the next request polls
    // for it with the same frame count bit before it resets the link, and
    // every record comes, whole, once, with no warning; the read after
    // shows nothing more.
    const int filas = Pide(kTodosPendientes);
    EXPECT_GT(filas, 0) << Cajas();
    EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    EXPECT_EQ(Cajas().find(Traduce("El equipo no responde")), std::string::npos) << Cajas();
    EXPECT_EQ(rele_->EnCola(1), 0);
    EXPECT_EQ(Pide(kTodosPendientes), filas);
    EXPECT_EQ(Cajas(), std::string(p.nodo == ITEM_SUCESOS ? "No hay sucesos" : "No hay faltas") + "\n");
    // The device still gives them all to "Todos".
    EXPECT_GE(Pide(kTodos), filas) << Cajas();
  }
}

// "Todos - pendientes" of events when the device takes the request and
// answers nothing more: the read waits with the window alive and the cancel
// dialog over it. Pressed, "Cancelar" ends it at once: one box says it was
// cancelled. Left alone, the read ends with one box too, with the reason.
// Neither says records may be lost: the device still owes its answer.
TEST_F(RegistrosTrasFallo, AReadOfASilentDeviceKeepsTheWindowAliveAndEndsWithOneBox) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  InstalaDlgCancelar(marco_.get());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 10"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("tras 1 72 1 silencio siempre"));
  {
    // A long wait for each answer, so that "at once" is told from the end
    // of a wait however loaded the machine is.
    DatosCom& linea = CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com;
    const int32_t espera = linea.t_mensaje_red;
    linea.t_mensaje_red = 20000;
    prueba::VigiaLectura vigia(marco_.get(), 300);
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    const qint64 fin = vigia.Ahora();
    linea.t_mensaje_red = espera;
    ASSERT_GE(vigia.visto_ms, 0) << "no cancel dialog";
    ASSERT_GE(vigia.cancelado_ms, 0);
    EXPECT_GT(vigia.tics, 5);
    EXPECT_FALSE(vigia.ventana_activa);
    EXPECT_TRUE(marco_->isEnabled());
    EXPECT_EQ(DlgCancelar().Dialogo(), nullptr);
    // At once: well within the wait of one answer.
    EXPECT_LT(fin - vigia.cancelado_ms, 10000);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0], Traduce("Petición de registros cancelada"));
  }

  // The device answers again: what it handed out to the cancelled read
  // comes with the next one.
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0) << Cajas();
  EXPECT_EQ(Pendientes("72 20", 13), 0);

  // Left alone, the same read ends by itself, with one box.
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 10"));
  ASSERT_TRUE(rele_->Orden("tras 1 72 1 silencio siempre"));
  {
    prueba::VigiaLectura vigia(marco_.get(), -1);
    EXPECT_EQ(Pide(kTodosPendientes), filas);  // the list as it was
    EXPECT_GE(vigia.visto_ms, 0);
    EXPECT_GT(vigia.tics, 5);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0], Traduce("El equipo no responde"));
    // A failure, in a warning's box.
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  }
  QuitaDlgCancelar();
}

// The read after one that ended with the device silent polls first for
// what the device still owes, and the device is still silent: that wait
// stands under the "Comunicaciones" dialog over the disabled window, whose
// clock ticks; a click on the tree's "Estado" meanwhile sets off nothing,
// then or after, and "Cancelar" ends the wait at once, with one box that
// says so.
TEST_F(RegistrosTrasFallo, TheReadAfterAFailedOneWaitsForWhatTheDeviceOwesUnderTheCancelDialog) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  InstalaDlgCancelar(marco_.get());
  DatosCom& linea = CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com;
  // Short waits keep the failed read short.
  linea.t_mensaje_red = 500;
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 10"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("tras 1 72 1 silencio siempre"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  ASSERT_EQ(Cajas(), std::string(Traduce("El equipo no responde")) + "\n");
  QTreeWidgetItem* const sucesos = Arbol()->currentItem();
  ASSERT_NE(prueba::NodoArbol(Arbol(), ITEM_GRP_ESTADO), nullptr);

  // A long wait for each answer, so that "at once" is told from the end of
  // a wait however loaded the machine is.
  linea.t_mensaje_red = 20000;
  bool pulsado = false;
  QTimer clic;
  QObject::connect(&clic, &QTimer::timeout, [&] {
    QDialog* dialogo = DlgCancelar().Dialogo();
    if (pulsado || dialogo == nullptr || !dialogo->isVisible()) return;
    pulsado = true;
    (void)prueba::PulsaNodo(Arbol(), ITEM_GRP_ESTADO);
  });
  clic.start(20);
  prueba::VigiaLectura vigia(marco_.get(), 1000);
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  const qint64 fin = vigia.Ahora();
  clic.stop();
  ASSERT_GE(vigia.visto_ms, 0) << "no cancel dialog\n" << Cajas();
  ASSERT_GE(vigia.cancelado_ms, 0);
  EXPECT_GT(vigia.tics, 5);
  EXPECT_FALSE(vigia.ventana_activa);
  EXPECT_TRUE(pulsado);
  EXPECT_EQ(DlgCancelar().Dialogo(), nullptr);
  // At once: well within the wait of one answer.
  EXPECT_LT(fin - vigia.cancelado_ms, 10000);
  // The click went nowhere: no other node, no other request and its box.
  QTest::qWait(200);
  EXPECT_EQ(Arbol()->currentItem(), sucesos);
  ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
  EXPECT_EQ(TextosCajas()[0], Traduce("Comunicación cancelada"));
  QuitaDlgCancelar();
}

// A read the user cancelled while the device was silent, and one left to
// fail by itself: the device still owes its answer either way, and the read
// after says the same, that the device still owes it.
TEST_F(RegistrosTrasFallo, ACancelledReadAndAFailedOneLeaveTheSameMessageForTheNext) {
  std::string siguiente[2];
  for (const bool cancelada : {false, true}) {
    SCOPED_TRACE(cancelada ? "cancelled" : "failed");
    // A relay of its own: nothing the first case left is owed to the second.
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    InstalaDlgCancelar(marco_.get());
    CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com.t_mensaje_red = 500;
    ASSERT_TRUE(rele_->Orden("genera 1 72 20 10"));
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
    ASSERT_TRUE(rele_->Orden("tras 1 72 1 silencio siempre"));
    {
      prueba::VigiaLectura vigia(marco_.get(), cancelada ? 300 : -1);
      EXPECT_EQ(Pide(kTodosPendientes), 0);
      EXPECT_EQ(vigia.cancelado_ms >= 0, cancelada);
    }
    EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    EXPECT_EQ(Cajas().find(Traduce("Petición de registros cancelada")) != std::string::npos, cancelada) << Cajas();
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    siguiente[cancelada ? 1 : 0] = Cajas();
    QuitaDlgCancelar();
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  }
  EXPECT_EQ(siguiente[0], TextoRespuestaDebida() + "\n");
  EXPECT_EQ(siguiente[1], siguiente[0]);
}

// The window manager asks the window to close (Alt+F4) while a records
// read waits for a silent device: the read goes on, its polls going out
// and its "Cancelar" within reach, and ends at the click. The request is
// answered after the read's own box: the box that says the sessions are
// closed first, once; the window and its session stay.
TEST_F(RegistrosTrasFallo, ACloseRequestDuringAReadIsAnsweredOnceTheReadEnded) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  InstalaDlgCancelar(marco_.get());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 10"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("tras 1 72 1 silencio siempre"));
  prueba::CajasDelUsuario cajas([] { return HayDlgCancelar(); });

  // The time the read is watched after the request, before "Cancelar": two
  // polls of the silent device (one every two seconds), and less than the
  // user takes to read a box.
  constexpr qint64 kMsTrasCierre = 4500;
  QElapsedTimer desde;
  desde.start();
  qint64 cierre_ms = -1;
  qint64 cancelado_ms = -1;
  int tramas = -1;      // messages the relay received in that time
  bool tapado = false;  // a modal window stood over "Cancelar"
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    QDialog* dialogo = DlgCancelar().Dialogo();
    if (dialogo == nullptr || !dialogo->isVisible() || cancelado_ms >= 0) return;
    if (cierre_ms < 0) {
      cierre_ms = desde.elapsed();
      (void)rele_->Registro();
      // An event of its own, as the window manager's comes.
      QTimer::singleShot(0, marco_.get(), [this] { marco_->windowHandle()->close(); });
      return;
    }
    if (desde.elapsed() - cierre_ms < kMsTrasCierre) return;
    if (tramas < 0) tramas = static_cast<int>(rele_->Registro().size());
    if (QApplication::activeModalWidget() != nullptr) {
      tapado = true;
      return;
    }
    for (auto* boton : dialogo->findChildren<QPushButton*>()) {
      if (IdControl(boton) != ID_CANCELAR) continue;
      cancelado_ms = desde.elapsed();
      QTest::mouseClick(boton, Qt::LeftButton);
    }
  });
  reloj.start(20);
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  const qint64 fin = desde.elapsed();
  reloj.stop();
  ASSERT_GE(cierre_ms, 0) << "no cancel dialog";
  ASSERT_GE(cancelado_ms, 0);
  EXPECT_EQ(cajas.durante_lectura, 0) << cajas.Todas();
  EXPECT_FALSE(tapado);
  EXPECT_GT(tramas, 0);
  // Ended by "Cancelar", long before the read's own end (a dozen waits of
  // two seconds and their pauses), however loaded the machine is.
  EXPECT_LT(fin - cancelado_ms, 8000);

  // Answered in full, once: its box closed and no answer left to come.
  ASSERT_TRUE(EsperaCierresAtendidos(1)) << cajas.Todas();
  EXPECT_EQ(marco_->CierresDiferidosAtendidos(), 1);
  ASSERT_EQ(cajas.textos.size(), 2u) << cajas.Todas();
  EXPECT_EQ(cajas.textos[0], Traduce("Petición de registros cancelada"));
  EXPECT_EQ(cajas.textos[1], prueba::kCajaCerrarSesiones);
  EXPECT_TRUE(marco_->isVisible());
  EXPECT_EQ(Arbol()->topLevelItemCount(), 1);
  QuitaDlgCancelar();
}

// Events the device handed out to a read whose answer it then kept silent
// are shown once by the next events read, whatever selection of pending
// events it makes, which then answers its own selection too: "Último -
// pendiente" fails, and the "Todos - pendientes" that follows shows that
// event and every other pending one; "Primero - pendiente" fails, and
// "Último - pendiente" shows the first and the device's last; "Todos -
// pendientes" fails, and "Primero - pendiente" shows every event of it
// (an "all pending" answer answers every selection), also when only the
// first of its messages had come. The read says, in its language, how many
// of what it shows were handed out to the failed read, and under which
// selection. Reads go on until the device has nothing pending: every event
// is shown once, with no warning. Each case's device is loaded afresh with
// events of its own.
TEST_F(RegistrosTrasFallo, EventsHandedOutToAFailedReadAreShownOnceAndTheNextReadAnswersItsOwnSelection) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com.t_mensaje_red = 500;
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  // The sample's own events listed first: each device loaded below has
  // them pending again, first, and they add no row.
  ASSERT_GT(Pide(kTodosPendientes), 0) << Cajas();
  const struct {
    bool ingles;
    int fallida;
    int mensaje;  // the message of the failed read's answer the device keeps silent at
    int siguiente;
    int sucesos;   // the device's own events, after the sample's three
    int nuevos;    // rows the next read adds
    int quedan;    // events the device still holds pending after it
    const char* nota;  // what the next read says of the events handed out to the failed one
  } casos[] = {
      {false, kUltimoPendiente, 1, kTodosPendientes, 5, 5, 0,
       "Registros que el equipo entregó a una lectura anterior que falló («Último - pendiente») y que se muestran "
       "ahora: 1"},
      {false, kPrimeroPendiente, 1, kUltimoPendiente, 5, 1, 6,
       "Registros que el equipo entregó a una lectura anterior que falló («Primero - pendiente») y que se muestran "
       "ahora: 1"},
      {false, kTodosPendientes, 1, kPrimeroPendiente, 5, 5, 0,
       "Registros que el equipo entregó a una lectura anterior que falló («Todos - pendientes») y que se muestran "
       "ahora: 8"},
      {true, kTodosPendientes, 2, kPrimeroPendiente, 30, 30, 0,
       "Records the device handed out to an earlier read that failed («All - pending») and shown now: 33"},
  };
  int minuto = 40;
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.fallida << " silent at message " << c.mensaje << ", then " << c.siguiente);
    if (c.ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    ASSERT_TRUE(rele_->Orden("equipo 1 " + ConSucesos(dir(), minuto++, c.sucesos).string()));
    ASSERT_EQ(Pendientes("72 20", 13), 3 + c.sucesos);
    const int antes = FilasSucesos();
    ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 " + std::to_string(c.mensaje) + " silencio siempre"));
    EXPECT_EQ(Pide(c.fallida), antes);
    EXPECT_EQ(Cajas(), std::string(Traduce("El equipo no responde")) + "\n");
    EXPECT_LT(Pendientes("72 20", 13), 3 + c.sucesos);
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    // The next read, of another selection, shows what the device handed
    // out, and answers its own selection.
    EXPECT_EQ(Pide(c.siguiente), antes + c.nuevos) << Cajas();
    EXPECT_EQ(Cajas(), std::string(c.nota) + "\n");
    EXPECT_EQ(Pendientes("72 20", 13), c.quedan);
    for (int i = 0; i < 6 && Pendientes("72 20", 13) > 0; ++i) {
      Pide(kTodosPendientes);
      EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    }
    EXPECT_EQ(Pendientes("72 20", 13), 0);
    EXPECT_EQ(Pide(kTodosPendientes), antes + c.sucesos) << Cajas();
    EXPECT_EQ(Cajas(), std::string(Traduce("No hay sucesos")) + "\n");
    EXPECT_EQ(rele_->EnCola(1), 0);
  }
}

// Nine answers lost in the middle of the answer: the polls keep their
// frame count bit, the device says the missing message again, and every
// record arrives at the read itself.
TEST_F(RegistrosTrasFallo, AShortOutageInTheMiddleOfTheAnswerLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio 9"));
  EXPECT_GT(Pide(kTodosPendientes), 0);
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(Cajas().find(Traduce("El equipo no responde")), std::string::npos) << Cajas();
  EXPECT_EQ(Pendientes("72 20", 13), 0);
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// The device handed out the first messages and lost the rest: the failed
// read says nothing of records yet (the device still owes the rest); the
// read after it shows the records that came, with the warning; the next
// one asks the device again.
TEST_F(RegistrosTrasFallo, ThePartOfAnAnswerThatCameIsShownWithTheWarning) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  const int pendientes = Pendientes("72 20", 13);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio siempre"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  // The device drops what it still held after the second message.
  ASSERT_TRUE(rele_->Orden("olvida 1 100"));
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0) << Cajas();
  EXPECT_LT(filas, pendientes);
  EXPECT_NE(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(Pide(kTodosPendientes), filas);
  EXPECT_EQ(Cajas(), "No hay sucesos\n");
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// The device restarts once it handed out the second message of its events,
// and identifies itself to the next poll: what it still held of the answer
// is gone. The events that came whole are shown with the warning alone, a
// warning's box, never "Error en la petición de sucesos."; the next read
// shows nothing more and no warning.
TEST_F(RegistrosTrasFallo, TheEventsThatCameBeforeARestartAreShownWithTheWarning) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  const int pendientes = Pendientes("72 20", 13);
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 reinicia 1 0 0 identifica"));
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0) << Cajas();
  EXPECT_LT(filas, pendientes);
  EXPECT_EQ(Cajas(), std::string(kAviso) + "\n");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  EXPECT_EQ(Pide(kTodosPendientes), filas);
  EXPECT_EQ(Cajas(), "No hay sucesos\n");
  EXPECT_EQ(Pendientes("72 20", 13), 0);
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// The device restarts as it would hand out the first message of its
// events, unheard (no identification said), and the connection closes
// with it: the line opened again leads to a device that lost what it
// held. The read says that records may have been lost, never "no events"
// alone; the next read shows nothing more, and no warning.
TEST_F(RegistrosTrasFallo, ARestartWithTheLineClosedBeforeAnyMessageSaysTheRecordsMayBeLost) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 30"));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 1 reinicia 1 0 0"));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 1 cierra"));
  const int filas = Pide(kTodosPendientes);
  EXPECT_NE(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(Pide(kTodosPendientes), filas);
  EXPECT_EQ(Cajas(), "No hay sucesos\n");
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// The device hands out the first message of its records, then stays
// silent for forty answers: the read fails while the device still owes the
// rest, and says nothing of records yet. Each question meanwhile says so,
// in the user's language, in one
// box that says what the user can do (read again later: the program asks
// at each read, and past its bound resets the link and says whether
// records may be missing); never that no identifier came or that the
// connection cannot be recovered. Once the device answers again the read
// shows the records kept with the warning alone. Events in Spanish, then
// faults in English.
TEST_F(RegistrosTrasFallo, QuestionsWhileTheDeviceOwesAnAnswerSaySoAndTheKeptRecordsComeWithTheWarningAlone) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  // Short waits for each answer keep the test short: the device's silence
  // is counted in answers.
  CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com.t_mensaje_red = 500;
  const struct {
    bool ingles;
    int32_t nodo;
    const char* clase;  // TypeID and INF
    int genera;         // records enough for an answer of several messages
    const char* debida;
    const char* aviso;
  } casos[] = {
      {false, ITEM_SUCESOS, "72 20", 30,
       "El equipo debe aún una respuesta anterior: cada lectura se la pide. Al volver a leer llega si el equipo la "
       "da; tras bastantes lecturas sin ella, el programa deja de pedirla, reinicia el enlace del equipo y avisa si "
       "pueden faltar registros; la petición «Todos» los muestra",
       kAviso},
      {true, ITEM_FALTAS, "75 22", 8,
       "The device still owes an earlier answer: each read asks for it. Reading again brings it once the device "
       "gives it; after enough reads without it, the program stops asking for it, resets the device's link and "
       "says whether records may be missing; the request «All» shows them",
       "The device may have handed out pending records that have not arrived: the request «All» shows them"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.clase);
    if (c.ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    const std::string tipo = std::string(c.clase).substr(0, std::string(c.clase).find(' '));
    ASSERT_TRUE(rele_->Orden("genera 1 " + std::string(c.clase) + " " + std::to_string(c.genera)));
    ASSERT_NO_FATAL_FAILURE(Selecciona(c.nodo));
    ASSERT_TRUE(rele_->Orden("trasmensaje 1 " + tipo + " 2 silencio 40"));
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    EXPECT_NE(Cajas(), "");
    EXPECT_EQ(Cajas().find(c.aviso), std::string::npos) << Cajas();
    const std::string debida = std::string(c.debida) + "\n";
    int debidas = 0;
    int filas = 0;
    std::string cajas = debida;
    for (int lectura = 0; cajas == debida && lectura < 16; ++lectura) {
      filas = Pide(kTodosPendientes);
      cajas = Cajas();
      if (cajas == debida) ++debidas;
    }
    EXPECT_GT(debidas, 0);
    EXPECT_GT(filas, 0) << cajas;
    EXPECT_EQ(cajas, std::string(c.aviso) + "\n");
  }
}

// An events read fails while its first message is still owed (the relay's
// gateway says 40 times over that the device did not answer), and says
// nothing of records yet; faults are then read until a read goes: the bound
// of the polls with the same FCB passes under their polls, the device drops
// that message and hands out the rest of the events there. The next events
// read shows those events, with the warning and no "no events" box over
// them.
TEST_F(RegistrosTrasFallo, EventsThatCameUnderTheFaultsReadsAfterAGiveUpAreShownByTheNextEventsRead) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 40"));
  ASSERT_TRUE(rele_->Orden("genera 1 75 22 3"));
  ASSERT_GT(Pendientes("72 20", 13) * 13, 2 * kOctetosPrimerMensaje);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 1 sinrespuesta 40"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  EXPECT_NE(Cajas(), "");
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_FALTAS));
  int faltas = 0;
  int lecturas = 0;
  for (; faltas == 0 && lecturas < 24; ++lecturas) faltas = Pide(kTodosPendientes);
  EXPECT_GT(faltas, 0) << lecturas << " reads\n" << Cajas();
  EXPECT_EQ(Pendientes("75 22", 80), 0);
  EXPECT_EQ(Pendientes("72 20", 13), 0);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  EXPECT_GT(Pide(kTodosPendientes), 0) << Cajas();
  EXPECT_NE(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(Cajas().find("No hay sucesos"), std::string::npos) << Cajas();
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// An events read fails while the device keeps saying nothing, at the
// answer's first message or at the confirmation before it, and says nothing
// of records yet; past the bound of the polls with the same FCB the device
// drops that message and hands out
// the rest. Then the same read is asked again, or faults are read until a
// read goes. The events read that follows shows every event but those of
// the message the device dropped, with the warning alone: no "no events"
// box. The first row is the outage first seen: 30 events, the first message
// came and the second stayed silent for forty answers. Each case's device is
// loaded afresh with events of its own.
TEST_F(RegistrosTrasFallo, PastTheBoundOfThePollsOnlyTheMessageTheDeviceDroppedIsLost) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  // Short waits for each answer keep the silent cases short; the gateway's
  // "no answer" costs no wait.
  CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com.t_mensaje_red = 500;
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  // The sample's own events listed first: each device loaded below has
  // them pending again, and they add no row.
  ASSERT_GT(Pide(kTodosPendientes), 0) << Cajas();
  const std::string debida = TextoRespuestaDebida() + "\n";
  const struct {
    int mensaje;        // the message the device keeps silent at; 0: the confirmation
    const char* falla;  // silencio: no answer at all; sinrespuesta: the gateway says so at once
    int silencios;
    bool faltas;  // faults read between, until one goes
    int sucesos;  // the device's own events, after the sample's three
  } casos[] = {
      {2, "silencio", 40, false, 27},
      {1, "sinrespuesta", 40, false, 40}, {0, "sinrespuesta", 40, false, 40},
      {1, "sinrespuesta", 45, false, 40}, {0, "sinrespuesta", 45, false, 40},
      {1, "sinrespuesta", 60, false, 40}, {0, "sinrespuesta", 60, false, 40},
      {1, "sinrespuesta", 40, true, 40},  {0, "sinrespuesta", 40, true, 40},
      {1, "sinrespuesta", 45, true, 40},  {0, "sinrespuesta", 45, true, 40},
      {1, "sinrespuesta", 60, true, 40},  {0, "sinrespuesta", 60, true, 40},
  };
  int minuto = 30;
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << (c.mensaje == 0 ? "confirmation" : "message " + std::to_string(c.mensaje))
                                    << " " << c.falla << " " << c.silencios << (c.faltas ? ", faults between" : ""));
    ASSERT_TRUE(rele_->Orden("equipo 1 " + ConSucesos(dir(), minuto++, c.sucesos).string()));
    const int total = 3 + c.sucesos;
    ASSERT_EQ(Pendientes("72 20", 13), total);
    const auto [primero, ultimo] = SucesosDelMensaje(std::max(c.mensaje, 1), total);
    int esperadas = 0;
    for (int i = 3; i < total; ++i) esperadas += i < primero || i > ultimo ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
    const int antes = FilasSucesos();
    ASSERT_TRUE(rele_->Orden(std::string(c.mensaje == 0 ? "tras 1 72 1 " : "trasmensaje 1 72 ") +
                             (c.mensaje == 0 ? "" : std::to_string(c.mensaje) + " ") + c.falla + " " +
                             std::to_string(c.silencios)));
    EXPECT_EQ(Pide(kTodosPendientes), antes);
    EXPECT_NE(Cajas(), "");
    EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    int filas = antes;
    if (c.faltas) {
      ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_FALTAS));
      std::string cajas = debida;
      for (int lectura = 0; cajas != "" && cajas != "No hay faltas\n" && lectura < 24; ++lectura) {
        Pide(kTodosPendientes);
        cajas = Cajas();
      }
      EXPECT_TRUE(cajas == "" || cajas == "No hay faltas\n") << cajas;
      ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
      filas = Pide(kTodosPendientes);
    } else {
      // Each read that still finds the answer owed says so; the silence
      // is spent a few polls a read.
      for (int lectura = 0; filas == antes && lectura < 40; ++lectura) {
        filas = Pide(kTodosPendientes);
        if (Cajas() != debida) break;
      }
    }
    EXPECT_EQ(filas - antes, esperadas);
    EXPECT_EQ(Cajas(), std::string(kAviso) + "\n");
    // Nothing more: every event the device handed out came once.
    EXPECT_EQ(Pide(kTodosPendientes), filas);
    EXPECT_EQ(Cajas(), "No hay sucesos\n");
    EXPECT_EQ(Pendientes("72 20", 13), 0);
    EXPECT_EQ(rele_->EnCola(1), 0);
  }
}

// A failed read's records are the device's, not the session's: closing the
// session says it keeps them, and a new session to the same installation
// shows them, with the rest the device still owed, which the new session
// polled for before it reset the device's link.
TEST_F(RegistrosTrasFallo, KeptRecordsOutliveTheSession) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio siempre"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  EXPECT_EQ(Pendientes("72 20", 13), 0);
  host().Clear();
  EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  EXPECT_NE(Cajas().find("La sesión se cierra con registros que el equipo entregó"), std::string::npos) << Cajas();
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0) << Cajas();
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(Pide(kTodos), filas) << Cajas();
}

// Whether a frame the relay logged is a class 1 poll, or the reset of the
// link, of address 1 (fixed frames).
bool EsSondeo(const std::string& t) {
  if (t.size() < 14) return false;
  const std::string f = t.substr(t.size() - 14);
  return f.starts_with("10 ") && f[4] == 'a' && f.substr(5, 4) == " 01 " && f.ends_with(" 16");
}
bool EsReset(const std::string& t) { return t.ends_with("10 40 01 41 16"); }

// The device hands out nothing of its events answer and then stays silent
// for a hundred answers. Reads go on, one left alone, one cancelled, then
// more: each but the first begins with the reconnection, which polls for
// what is owed before it would reset the device's link. The cancel falls
// where it leaves the 32nd silent frame, the bound of the polls with one
// FCB, the last poll of a later reconnection: the reset would go next, and
// the device would drop every record it still holds. None goes, and no read
// says that no identifier came or that the connection cannot be recovered;
// each says the device still owes an earlier answer. Once it answers again,
// the next read, in the same session or in a new one to the installation,
// whose opening polls before its reset, shows its records with the warning
// for the message the bound made it drop; the read after has no more, and
// the device holds none.
TEST_F(RegistrosTrasFallo, AFailedReconnectionGivesUpNothingTheDeviceOwes) {
  const std::string debida = TextoRespuestaDebida() + "\n";
  // The polls of a reconnection while the device is silent: one, and its
  // repeats.
  constexpr int kSondeosReconexion = kRepeticionesRegistros + 1;
  for (const bool nueva_sesion : {false, true}) {
    SCOPED_TRACE(nueva_sesion ? "a new session" : "the same session");
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    InstalaDlgCancelar(marco_.get());
    // Short waits for each answer keep the silence short: it is counted in
    // answers.
    DatosCom& linea = CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com;
    linea.t_mensaje_red = 300;
    ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
    const int pendientes = Pendientes("72 20", 13);
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
    (void)rele_->Registro();
    ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 1 silencio 100"));
    EXPECT_EQ(Pide(kTodosPendientes), 0);
    EXPECT_NE(Cajas(), "");
    EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    std::vector<std::string> tramas = rele_->Registro();
    auto sondeos = [&] { return static_cast<int>(std::count_if(tramas.begin(), tramas.end(), EsSondeo)); };
    const int cancela_tras = 1 + (MAX_SONDEOS_MISMO_FCB - sondeos() - 1) % kSondeosReconexion;
    ASSERT_LT(sondeos() + cancela_tras, MAX_SONDEOS_MISMO_FCB);
    {
      // The installation's wait for each answer, so that the cancel comes
      // within the wait of the poll it follows however loaded the machine is.
      linea.t_mensaje_red = 2000;
      const int antes = sondeos();
      prueba::VigiaLectura vigia(marco_.get(), [&] {
        for (std::string& t : rele_->Registro()) tramas.push_back(std::move(t));
        return sondeos() - antes >= cancela_tras;
      });
      EXPECT_EQ(Pide(kTodosPendientes), 0);
      linea.t_mensaje_red = 300;
      EXPECT_GE(vigia.cancelado_ms, 0);
      for (std::string& t : rele_->Registro()) tramas.push_back(std::move(t));
      ASSERT_EQ(sondeos() - antes, cancela_tras) << testing::PrintToString(tramas);
    }
    // Reads on, past the 32nd silent frame, two reconnections further.
    for (int lectura = 0; sondeos() < MAX_SONDEOS_MISMO_FCB + 2 * kSondeosReconexion && lectura < 40; ++lectura) {
      EXPECT_EQ(Pide(kTodosPendientes), 0);
      for (std::string& t : rele_->Registro()) tramas.push_back(std::move(t));
      if (Cajas() != debida) {
        ADD_FAILURE() << "read " << lectura << " after " << sondeos() << " polls:\n" << Cajas();
        break;
      }
    }
    EXPECT_GE(sondeos(), MAX_SONDEOS_MISMO_FCB + 2 * kSondeosReconexion);
    // No reset reached the device: it still holds the records it handed out.
    EXPECT_EQ(std::count_if(tramas.begin(), tramas.end(), EsReset), 0) << testing::PrintToString(tramas);
    EXPECT_GT(rele_->EnCola(1), 1);
    QuitaDlgCancelar();

    ASSERT_TRUE(rele_->Orden("silencio 0"));
    if (nueva_sesion) {
      host().Clear();
      EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
      (void)rele_->Registro();
      ASSERT_NO_FATAL_FAILURE(Comunica());
      // The opening polls for what is owed before it resets the link.
      const std::vector<std::string> apertura = rele_->Registro();
      const auto reset = std::find_if(apertura.begin(), apertura.end(), EsReset);
      EXPECT_GT(std::count_if(apertura.begin(), reset, EsSondeo), 0) << testing::PrintToString(apertura);
      ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
    }
    int filas = 0;
    for (int lectura = 0; filas == 0 && lectura < 4; ++lectura) {
      filas = Pide(kTodosPendientes);
      if (Cajas() != debida) break;
    }
    EXPECT_GT(filas, 1) << Cajas();
    EXPECT_LT(filas, pendientes + 1);
    EXPECT_EQ(Cajas(), std::string(kAviso) + "\n");
    EXPECT_EQ(Pide(kTodosPendientes), filas);
    EXPECT_EQ(Cajas(), "No hay sucesos\n");
    EXPECT_EQ(Pendientes("72 20", 13), 0);
    EXPECT_EQ(rele_->EnCola(1), 0);
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  }
}

// A copy of the sample installation in the user's installations folder,
// under another file name, aimed at the port, its installation's name
// replaced by `nombre` when one is given (Windows-1252, as the files are).
std::filesystem::path OtraInstalacion(const std::filesystem::path& carpeta, const std::string& fichero, int puerto,
                                      const std::string& nombre) {
  const std::filesystem::path tmp = carpeta / "tmp_instalacion";
  std::filesystem::create_directories(tmp);
  const std::filesystem::path copia = prueba::CopiaInstalacionRele("lan_rele.sbs", puerto, tmp);
  std::ifstream in(copia, std::ios::binary);
  std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (!nombre.empty()) {
    const std::string linea = "Rel\xe9 de prueba@ red\t";
    const std::size_t pos = texto.find(linea);
    if (pos == std::string::npos) return {};
    texto.replace(pos, linea.size() - 1, nombre);
  }
  const std::filesystem::path destino = carpeta / fichero;
  std::ofstream out(destino, std::ios::binary | std::ios::trunc);
  out << texto;
  std::filesystem::remove_all(tmp);
  return out.good() ? destino : std::filesystem::path();
}

// What a failed read kept belongs to the device as the line reaches it,
// whatever the installation is called. The same installation's copy aimed
// at another relay shows that relay's own records, none of the first one's;
// another installation, of another name, aimed at the first relay shows
// what that relay handed out, once.
TEST_F(RegistrosTrasFallo, KeptRecordsBelongToTheDeviceWhereTheLineReachesIt) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  prueba::ReleProceso otro(prueba::ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(otro.Listo());
  ASSERT_TRUE(otro.Orden("equipo 1 " + Datos() + "/rele/sesion_LPDF7200.txt"));
  const std::filesystem::path carpeta = cfg().GetPathSbs();
  const std::filesystem::path al_otro = OtraInstalacion(carpeta, "copia_rele.sbs", otro.puerto(), "");
  const std::filesystem::path otro_nombre =
      OtraInstalacion(carpeta, "otro_nombre.sbs", rele_->puerto(), "Otra instalaci\xf3n del rel\xe9");
  ASSERT_FALSE(al_otro.empty());
  ASSERT_FALSE(otro_nombre.empty());
  auto cierra = [&] {
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  };
  auto comunica = [&](const std::filesystem::path& sbs) {
    ASSERT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs, 1)) << Cajas();
    ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
    Arbol()->expandAll();
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  };

  // The first relay hands out its first message, then falls silent.
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio siempre"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  EXPECT_NE(Cajas(), "");
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  cierra();

  // The same installation, aimed at the other relay: its own records, all
  // of them, and none kept of the first.
  auto pendientes_otro = [&] {
    const std::string r = otro.Pregunta("estado 1 pendientes 72 20");
    return r.size() <= 9 ? 0 : static_cast<int>((r.size() - 7 + 1) / 3) / 13;
  };
  ASSERT_GT(pendientes_otro(), 0);
  ASSERT_NO_FATAL_FAILURE(comunica(al_otro));
  const int filas_otro = Pide(kTodosPendientes);
  EXPECT_GT(filas_otro, 0) << Cajas();
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(pendientes_otro(), 0);
  const int todos_otro = Pide(kTodos);
  EXPECT_EQ(filas_otro, todos_otro) << "the list holds another device's events";
  cierra();

  // Another installation aimed at the first relay: what it handed out,
  // once, the part kept and the rest it still owed (polled for before the
  // new session reset its link); the read after has nothing more.
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_NO_FATAL_FAILURE(comunica(otro_nombre));
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0) << Cajas();
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(Pide(kTodosPendientes), filas);
  EXPECT_EQ(Cajas(), "No hay sucesos\n");
}

// A read fails in the middle of its answer and the session is closed while
// the device still owes the rest; the device answers again. Another
// installation of the same device (the line's end point and the address)
// polls for that rest as it opens, with the frame count bit of the line
// that asked, before it resets the device's link: its first read shows
// every record the device handed out without asking it, with no box; the
// read after asks, and there are no more.
TEST_F(RegistrosTrasFallo, TheFirstReadOfANewSessionToTheDeviceShowsWhatItHandedOut) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  const std::filesystem::path otra =
      OtraInstalacion(cfg().GetPathSbs(), "otra.sbs", rele_->puerto(), "Otra instalaci\xf3n del rel\xe9");
  ASSERT_FALSE(otra.empty());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_NO_FATAL_FAILURE(LecturaRendidaYSesionCerrada());
  EXPECT_NE(Cajas().find("la misma petición los dará en otra sesión al mismo equipo"), std::string::npos) << Cajas();

  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_TRUE(prueba::ComunicaInstalacion(marco_.get(), otra, 1)) << Cajas();
  ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
  Arbol()->expandAll();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  EXPECT_EQ(rele_->EnCola(1), 0);
  (void)rele_->Registro();
  const int filas = Pide(kTodosPendientes);
  EXPECT_GT(filas, 0);
  EXPECT_EQ(Cajas(), "");
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 72), 0) << testing::PrintToString(tipos);
  // Every record: "Todos" adds none to the list.
  EXPECT_EQ(Pide(kTodos), filas) << Cajas();
  EXPECT_EQ(Pide(kTodosPendientes), filas);
  EXPECT_EQ(Cajas(), "No hay sucesos\n");
}

// A read fails once the device handed out its first message, and the
// session is closed. Then another device takes the place of that one, at
// the same end point and address: one that identifies otherwise, restarted
// as a new device starts, with events of its own. The new session's first
// events read shows those events alone, none of the old device's kept ones
// as the new one's, and says that records may have been lost: what the
// first device handed out is held for it. The first device back, restarted,
// identifies as before: its read shows what it handed out, with the
// warning (its restart lost the rest), and nothing is left to come.
TEST_F(RegistrosTrasFallo, KeptEventsOfAReplacedDeviceAreHeldForItWithTheWarning) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  constexpr int kSucesos = 40;
  constexpr int kNuevos = 5;
  // The whole events the first message carries, of the sample's three and
  // the device's own.
  const int entregados = SucesosDelMensaje(2, 3 + kSucesos).first;
  auto lee = [&](int esperadas) {
    ASSERT_TRUE(rele_->Orden("reinicia 1 0 0"));
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
    EXPECT_EQ(Pide(kTodosPendientes), esperadas) << Cajas();
    EXPECT_EQ(Cajas(), std::string(kAviso) + "\n");
    // What the device has pending still comes, and adds no row: the
    // sample's three events, which the kept records hold.
    for (int lectura = 0; Pendientes("72 20", 13) > 0 && lectura < 2; ++lectura) {
      EXPECT_EQ(Pide(kTodosPendientes), esperadas);
      EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
    }
    EXPECT_EQ(Pendientes("72 20", 13), 0);
    EXPECT_EQ(Pide(kTodosPendientes), esperadas);
    EXPECT_EQ(Cajas(), "No hay sucesos\n");
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  };

  ASSERT_TRUE(rele_->Orden("equipo 1 " + ConSucesos(dir(), 10, kSucesos).string()));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  // A short wait for each answer keeps the failed read short.
  CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com.t_mensaje_red = 500;
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_NO_FATAL_FAILURE(LecturaRendidaYSesionCerrada());

  {
    SCOPED_TRACE("replaced device");
    ASSERT_TRUE(rele_->Orden(
        "equipo 1 " + ConSucesos(dir(), 11, kNuevos, "02 4c 50 44 46 37 32 30 30 0f 01 02 04").string()));
    // The sample's three events make four rows.
    ASSERT_NO_FATAL_FAILURE(lee(4 + kNuevos));
  }
  {
    SCOPED_TRACE("the first device back");
    // Only the sample's three events pending: they add no row to those it
    // handed out.
    ASSERT_TRUE(rele_->Orden("equipo 1 " + ConSucesos(dir(), 12, 0).string()));
    ASSERT_NO_FATAL_FAILURE(lee(4 + entregados - 3));
  }
}

// The device hands out nothing of its events answer and stays silent: the
// events read left alone fails with its box, which says nothing yet of
// records lost (the answer is kept, and still owed). Every settings read
// after it asks the device (polls for what it owes) and says it still owes
// an earlier answer, until that answer is given up past the bound of its
// silent polls (however long the user waits between reads: no clock gives
// it up): the read that gives it up resets the device's link and says,
// once, that records the device handed out may be lost and that «Todos»
// shows them; no earlier or later read says it. Once the device answers
// again, the next settings read reads the settings, and the next events
// read works.
TEST_F(RegistrosTrasFallo, AReadThatGivesUpTheOwedAnswerSaysTheRecordsMayBeLostOnce) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  InstalaDlgCancelar(marco_.get());
  DatosCom& linea = CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_ses_int->datos_com;
  const int32_t espera = linea.t_mensaje_red;
  linea.t_mensaje_red = 300;
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 60"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 1 silencio siempre"));
  EXPECT_EQ(Pide(kTodosPendientes), 0);
  EXPECT_NE(Cajas(), "");
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();

  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  const std::string debida = TextoRespuestaDebida();
  int rendida = -1;  // the read that reset the device's link
  int avisos = 0;
  for (int lectura = 0; lectura < 200 && rendida < 0; ++lectura) {
    // The user waits ten minutes before the next read: the wait gives
    // nothing up.
    reloj_.Espera(600000);
    (void)rele_->Registro();
    host().Clear();
    ASSERT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    const std::vector<std::string> tramas = rele_->Registro();
    const std::string cajas = Cajas();
    SCOPED_TRACE("read " + std::to_string(lectura) + ": " + cajas + testing::PrintToString(tramas));
    EXPECT_GT(std::count_if(tramas.begin(), tramas.end(), [](const std::string& t) { return EsSondeo(t) || EsReset(t); }),
              0);
    const bool reset = std::count_if(tramas.begin(), tramas.end(), EsReset) > 0;
    if (reset) rendida = lectura;
    const bool aviso = cajas.find(kAviso) != std::string::npos;
    avisos += aviso ? 1 : 0;
    EXPECT_EQ(aviso, reset);
    if (!reset) {
      EXPECT_NE(cajas.find(debida), std::string::npos);
    }
  }
  // Many reads: each polls a few times, and only the silent polls past the
  // bound count.
  ASSERT_GE(rendida, 10) << "the owed answer was given up too soon, or never";
  EXPECT_EQ(avisos, 1);
  // Still silent: the read after asks again, and says nothing of records.
  (void)rele_->Registro();
  host().Clear();
  ASSERT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
  std::vector<std::string> tramas = rele_->Registro();
  EXPECT_GT(tramas.size(), 0u);
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_NE(Cajas(), "");

  // The device answers again.
  ASSERT_TRUE(rele_->Orden("reinicia 1 0 0"));
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  linea.t_mensaje_red = espera;
  (void)rele_->TiposAsduRecibidos();
  host().Clear();
  ASSERT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
  EXPECT_EQ(Cajas(), "");
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_GT(std::count(tipos.begin(), tipos.end(), 67), 0) << testing::PrintToString(tipos);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  Pide(kTodosPendientes);
  EXPECT_EQ(Cajas().find(kAviso), std::string::npos) << Cajas();
  EXPECT_EQ(Cajas().find(debida), std::string::npos) << Cajas();
  QuitaDlgCancelar();
}

}  // namespace

}  // namespace SETARA_ID_UNICO
