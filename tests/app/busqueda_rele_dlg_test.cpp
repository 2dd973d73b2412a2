// The relay search against the test relay on a pseudo-terminal that answers
// at address 0 only at the speeds and stop bits it is told: the lines the
// scan lists, the ports it cannot use, and the ways a running scan stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/busqueda_rele_dlg.h"
#include "comms/DatosCom.h"
#include "comms/libComBajoNivel.h"
#include "core/clave_cadena.h"
#include "core/globales.h"
#include "platform/serial_port.h"
#include "platform/ui_host.h"
#include "profiles/busqueda_rele.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::ReleProceso;

// The identification of an LPDF7200: its name and four bytes after the
// compatibility level.
const char kIdentidadLpdf[] = "05 81 04 00 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const char kSangria[] = "                      ";

std::vector<std::string> Filas(const QListWidget* lista) {
  std::vector<std::string> filas;
  for (int i = 0; i < lista->count(); ++i) filas.push_back(lista->item(i)->text().toStdString());
  return filas;
}

class Observador : public ObservadorBusqueda {
 public:
  void Progreso(const std::string& texto) override { progreso.push_back(texto); }
  void Anade(const std::string& linea) override { lineas.push_back(linea); }
  bool Sigue() override { return true; }
  std::vector<std::string> progreso;
  std::vector<std::string> lineas;
};

class BusquedaRele : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::Pty, "0");
    ASSERT_TRUE(rele_->Listo());
    platform::RegisterSerialPort("COM41", rele_->pty());
    TablaPerfiles().Vacia();
    TablaPerfiles().Anade("LPDF7200********", "/perfiles/LPDF7200.prp", "LPDF7200", 200, 0, 0);
    puertos_[41] = PuertoCOM(41, 0, "Relay line (COM41)");
    puertos_[42] = PuertoCOM(42, 0, "Spare line (COM42)");
  }
  void TearDown() override {
    platform::UnregisterSerialPort("COM41");
    TablaPerfiles().Vacia();
    rele_.reset();
    PruebaQt::TearDown();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  // True when nothing holds the relay's port any more.
  static bool PuertoLibre() {
    DatosCom d;
    std::strcpy(d.nombre_puerto, "COM41");
    const bool libre = AbrePuertoExclusivo(&d);
    CierraCanalDeComunicaciones(&d);
    return libre;
  }

  std::unique_ptr<ReleProceso> rele_;
  MAPA_PUERTOS puertos_;
};

// The full scan, as the dialog runs it: the relay hears 19,200 and 9,600
// baud with one stop bit and keeps no parity, so each parity gives the two
// speeds, in the order tried, each block naming the model and profile.
TEST_F(BusquedaRele, FullScanListsEveryAnsweringCombinationInOrder) {
  Orden("lineas 19200,9600 1");
  Orden(std::string("identidad 0 ") + kIdentidadLpdf);
  CDlgSearchRele dlg(puertos_);
  ASSERT_EQ(dlg.puertos()->count(), 2);
  EXPECT_TRUE(dlg.puertos()->item(0)->isSelected());
  dlg.puertos()->item(1)->setSelected(false);
  dlg.boton_inicio()->click();

  std::vector<std::string> esperadas;
  for (const char* paridad : {"Sin paridad", "Impar", "Par"}) {
    for (const char* baudios : {"19200", "9600"}) {
      esperadas.push_back(std::string("CONNECT!! :Relay line (COM41), ") + baudios + " baud, Bits de stop:1 bit stop, " +
                          paridad);
      esperadas.push_back(std::string(kSangria) + "Identifier = LPDF7200********");
      esperadas.push_back(std::string(kSangria) + "Device   = LPDF7200");
      esperadas.push_back(std::string(kSangria) + "Profile     = /perfiles/LPDF7200.prp");
    }
  }
  esperadas.push_back("Spare line (COM42) not selected");
  EXPECT_EQ(Filas(dlg.conexiones()), esperadas);
  EXPECT_EQ(dlg.progreso()->text().toStdString(), "Spare line (COM42) not selected");
  EXPECT_EQ(dlg.boton_inicio()->text().toStdString(), "START");
  EXPECT_TRUE(dlg.boton_salir()->isEnabled());
  EXPECT_FALSE(dlg.animacion()->isVisible());
  EXPECT_FALSE(dlg.Buscando());
  EXPECT_TRUE(PuertoLibre());
}

// One combination heard, and what the device says to the class 1 poll.
TEST_F(BusquedaRele, IdentificationAnswersAndSilence) {
  const std::vector<CombinacionBusqueda> una = {{0, 0, 9600}};
  const std::string conecta = "CONNECT!! :Relay line (COM41), 9600 baud, Bits de stop:1 bit stop, Sin paridad";
  struct Caso {
    const char* nombre;
    std::vector<std::string> ordenes;
    std::vector<std::string> lineas;
  };
  const std::string sin_modelo = std::string(kSangria) + "Device   = ?";
  const std::vector<Caso> casos = {
      {"another TypeID",
       {"respuesta 0 06 81 08 00 ff 00 01 02 03 04 05 06 07"},
       {conecta, std::string(kSangria) + "Identifier = ?? GenASDURX.TypeID!= 5  :-(", sin_modelo}},
      {"a header the check refuses",
       {"respuesta 0 05 01 04 00 ff 00 02 41 42"},
       {conecta, std::string(kSangria) + "Identifier = ?? procome_30s_test_easdu(&GenASDURX) == 0  :-(", sin_modelo}},
      {"no class 1 data", {}, {conecta, std::string(kSangria) + "Identifier = ?? identf not available :-(", sin_modelo}},
      {"a model with no profile here",
       {"identidad 0 05 81 04 00 ff 00 02 41 4b 56 45 33 30 30 30 0c 01 02 03"},
       {conecta, std::string(kSangria) + "Identifier = AKVE3000********", sin_modelo}},
      {"silent at that line", {"lineas 19200 1"}, {"Relay line (COM41) not answer"}},
      {"two stop bits only", {"lineas 9600 2"}, {"Relay line (COM41) not answer"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Orden("lineas todas 1");
    for (const std::string& o : c.ordenes) Orden(o);
    Observador o;
    EXPECT_TRUE(BuscaRele({{41, "Relay line (COM41)", true}}, &o, una));
    EXPECT_EQ(o.lineas, c.lineas);
    EXPECT_TRUE(PuertoLibre());
    // The next case starts from a device with nothing queued.
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::Pty, "0");
    ASSERT_TRUE(rele_->Listo());
    platform::RegisterSerialPort("COM41", rele_->pty());
  }
}

// A port another program holds is refused, even to root, and the session's
// own open is refused the same way; once let go it opens again.
TEST_F(BusquedaRele, HeldPortIsNotAvailable) {
  DatosCom otro;
  std::strcpy(otro.nombre_puerto, "COM41");
  ASSERT_TRUE(AbrePuertoExclusivo(&otro));

  Observador o;
  EXPECT_TRUE(BuscaRele({{41, "Relay line (COM41)", true}, {42, "Spare line (COM42)", false}}, &o));
  EXPECT_EQ(o.lineas, (std::vector<std::string>{"Relay line (COM41) not available", "Spare line (COM42) not selected"}));
  EXPECT_EQ(o.progreso, o.lineas);
  EXPECT_TRUE(rele_->Registro().empty());

  DatosCom sesion;
  std::strcpy(sesion.nombre_puerto, "COM41");
  sesion.tipo_de_Comunicacion = COM_RS232;
  sesion.velocidad = 9600;
  sesion.bits_datos = 8;
  EXPECT_FALSE(AbrirConfigurarPuerto(&sesion, true));
  EXPECT_EQ(sesion.ultimo_error, static_cast<uint32_t>(EBUSY));

  CierraCanalDeComunicaciones(&otro);
  EXPECT_TRUE(PuertoLibre());
}

// With no serial port there is nothing to scan: ">" only beeps and START
// writes no line.
TEST_F(BusquedaRele, NoPortOnlyBeeps) {
  platform::RecordingUiHost host;
  platform::UiHost* anterior = platform::SetUiHost(&host);
  CDlgSearchRele dlg(MAPA_PUERTOS{});
  EXPECT_EQ(host.beeps(), 1);
  dlg.boton_puertos()->click();
  EXPECT_EQ(host.beeps(), 2);
  EXPECT_EQ(dlg.puertos()->count(), 0);
  dlg.boton_inicio()->click();
  EXPECT_EQ(dlg.conexiones()->count(), 0);
  EXPECT_EQ(dlg.progreso()->text().toStdString(), "********");
  EXPECT_EQ(dlg.boton_inicio()->text().toStdString(), "START");
  EXPECT_TRUE(rele_->Registro().empty());
  platform::SetUiHost(anterior);
}

// Resizing: the port list grows in height only, the result list both ways,
// the progress line in width at the bottom, the animation and the buttons
// keep to the bottom-right corner, and the port count and ">" stay above the
// port list. The hidden animation has its place from the start.
TEST_F(BusquedaRele, ControlsFollowAResizeByTheirAnchors) {
  CDlgSearchRele dlg(puertos_);
  dlg.show();
  prueba::ProcesaEventos();
  const QSize apertura = dlg.size();
  QWidget* fijos[] = {static_cast<QWidget*>(dlg.num_puertos()), dlg.boton_puertos()};
  QWidget* esquina[] = {dlg.animacion(), dlg.boton_inicio(), dlg.boton_salir()};
  const QRect puertos = dlg.puertos()->geometry();
  const QRect conexiones = dlg.conexiones()->geometry();
  const QRect progreso = dlg.progreso()->geometry();
  std::vector<QRect> antes_fijos;
  std::vector<QRect> antes_esquina;
  for (QWidget* w : fijos) antes_fijos.push_back(w->geometry());
  for (QWidget* w : esquina) antes_esquina.push_back(w->geometry());
  EXPECT_LT(dlg.boton_puertos()->geometry().bottom(), puertos.top());
  EXPECT_LT(progreso.right(), dlg.animacion()->geometry().left());
  EXPECT_LT(dlg.animacion()->geometry().right(), dlg.boton_inicio()->geometry().left());
  EXPECT_GT(dlg.animacion()->width(), 0);

  for (const QSize paso : {QSize(240, 130), QSize(35, 0), QSize(0, 0)}) {
    SCOPED_TRACE(testing::Message() << paso.width() << "x" << paso.height());
    dlg.resize(apertura + paso);
    prueba::ProcesaEventos();
    EXPECT_EQ(dlg.puertos()->geometry(), puertos.adjusted(0, 0, 0, paso.height()));
    EXPECT_EQ(dlg.conexiones()->geometry(), conexiones.adjusted(0, 0, paso.width(), paso.height()));
    EXPECT_EQ(dlg.progreso()->geometry(), progreso.adjusted(0, paso.height(), paso.width(), paso.height()));
    for (std::size_t i = 0; i < std::size(esquina); ++i) {
      EXPECT_EQ(esquina[i]->geometry(), antes_esquina[i].translated(paso.width(), paso.height()))
          << esquina[i]->objectName().toStdString();
    }
    for (std::size_t i = 0; i < std::size(fijos); ++i) EXPECT_EQ(fijos[i]->geometry(), antes_fijos[i]);
  }
  dlg.resize(apertura / 2);
  EXPECT_EQ(dlg.size(), apertura);
}

// STOP, Esc and closing the window end a running scan before its next
// attempt: the port is let go, the buttons come back, and only closing
// closes the dialog. A click on STOP never starts a second scan.
TEST_F(BusquedaRele, StopEscAndCloseEndTheScan) {
  struct Caso {
    const char* nombre;
    std::function<void(CDlgSearchRele*)> parar;
    bool sigue_visible;
  };
  const std::vector<Caso> casos = {
      {"STOP", [](CDlgSearchRele* d) { d->boton_inicio()->click(); }, true},
      {"Esc",
       [](CDlgSearchRele* d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(d, &esc);
       },
       true},
      {"close", [](CDlgSearchRele* d) { d->close(); }, false},
  };
  Orden("lineas 300 2");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CDlgSearchRele dlg(puertos_);
    dlg.show();
    int intentos = 0;
    bool en_marcha = false;
    // Stops at the second attempt, once the first has gone out on the line.
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
      if (dlg.progreso()->text().contains(QStringLiteral("19200"))) {
        ++intentos;
        en_marcha = dlg.Buscando() && !dlg.boton_salir()->isEnabled() &&
                    dlg.boton_inicio()->text() == QStringLiteral("STOP") && dlg.animacion()->isVisible();
        reloj.stop();
        c.parar(&dlg);
      }
    });
    reloj.start(1);
    dlg.boton_inicio()->click();
    EXPECT_EQ(intentos, 1);
    EXPECT_TRUE(en_marcha);
    EXPECT_FALSE(dlg.Buscando());
    EXPECT_EQ(dlg.conexiones()->count(), 0);  // no "not answer": the port was not done
    EXPECT_EQ(dlg.boton_inicio()->text().toStdString(), "START");
    EXPECT_TRUE(dlg.boton_salir()->isEnabled());
    EXPECT_EQ(dlg.isVisible(), c.sigue_visible);
    EXPECT_TRUE(PuertoLibre());
    // The one reset, at the first line tried.
    EXPECT_EQ(rele_->Registro(), std::vector<std::string>{"RUIDO 38400 1 10 40 00 40 16"});
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
