// The status bar's lamps and the cancel dialog against the test relay: the
// channel sends its lamp messages to a main window whose handler is the bar,
// and a multi-message answer runs under the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/barra_estado.h"
#include "widgets/controles.h"
#include "widgets/dlg_cancelar_qt.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "platform/cancel_source.h"
#include "platform/serial_port.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::ReleProceso;

// The frame's side of the bus: the bar first, and what the lamps show after
// each lamp message.
class MarcoPrueba : public platform::Window {
 public:
  explicit MarcoPrueba(CStatusBarDC* barra) : barra_(barra) {}
  // The state of the lamps is read right after the bar has taken the message; a message the bar
  // refuses is answered 0 and leaves no entry.
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    platform::LResult r = 0;
    if (!barra_->TrataMensaje(id, w, l, &r)) return 0;
    // The range test needs the four lamp messages to be numbered in a row, from TX on to RX off.
    if (id >= WM_LAMPARA_TX_ON && id <= WM_LAMPARA_RX_OFF) {
      lamparas.push_back(Lampara("TX", barra_->LamparaTx(), barra_->CuentaTx()) + " " +
                         Lampara("RX", barra_->LamparaRx(), barra_->CuentaRx()));
      // This is the end of a receive phase, not proof of an answer: an unanswered try also lights
      // and puts out RX. The hook runs before the message returns, so a test acts in the middle of
      // the transfer.
      if (id == WM_LAMPARA_RX_OFF) {
        ++recibidas;
        if (al_recibir) al_recibir(recibidas);
      }
    }
    return r;
  }
  std::vector<std::string> lamparas;
  int recibidas = 0;
  std::function<void(int)> al_recibir;

 private:
  // "TX" lit, "tx" out, and the try shown beside a lit lamp.
  static std::string Lampara(const char* nombre, bool encendida, int cuenta) {
    // Adding 32 turns an ASCII capital into its small letter: 'T' 84 becomes 't' 116.
    std::string s = encendida ? nombre : std::string{static_cast<char>(nombre[0] + 32), static_cast<char>(nombre[1] + 32)};
    // The count is that of retries, so 1 is shown as the second try, "TX2".
    if (cuenta > 0) s += std::to_string(cuenta + 1);
    return s;
  }
  CStatusBarDC* barra_;
};

// The frame owns the bar, while ventana_ keeps a plain pointer to it, so the handler window must
// go before the frame.
class BarraEnVivo : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    platform::ResetCancel();
    FijaRelojComms(&reloj_);
    barra_ = new CStatusBarDC(&marco_);
    marco_.setStatusBar(barra_);
    marco_.resize(1100, 300);
    barra_->PonMarco(&marco_);
    barra_->PonBordes(1100, false);
    marco_.show();
    ventana_ = std::make_unique<MarcoPrueba>(barra_);
    platform::SetMainWindow(ventana_->Create());
    InstalaDlgCancelar(&marco_);
  }
  // The relay over loopback TCP, or on a pseudo-terminal as a serial port
  // (the line that retries).
  void Arranca(ReleProceso::Linea linea) {
    rele_ = std::make_unique<ReleProceso>(linea);
    ASSERT_TRUE(rele_->Listo());
    DatosCom& d = sesion_.datos_com;
    if (linea == ReleProceso::Linea::Pty) {
      prueba::LineaSerieRele(&d, *rele_, "COM29", 300);
      serie_ = true;
    } else {
      prueba::LineaTcpRele(&d, *rele_, 300);
    }
    ASSERT_TRUE(AbreCanalCOM(&d, false));
  }
  // The channel is closed first, while the relay at the other end still runs; the dialog and the
  // clock are unhooked before the frame and the clock object they use are destroyed.
  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    if (serie_) platform::UnregisterSerialPort("COM29");
    QuitaDlgCancelar();
    platform::ResetCancel();
    FijaRelojComms(nullptr);
    rele_.reset();
    ventana_.reset();
    PruebaQt::TearDown();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  // A multi-message answer of ASDU 72 under the cancel dialog.
  bool Pide(uint32_t* recibidos) {
    destino_.assign(4096, 0);
    const uint8_t parametros[15] = {};
    return procome_30s_peticion_datos_mono_multi_mensaje(&sesion_.datos_com, 72, 0x81, 72, 1, 254, 0, parametros, 15,
                                                         destino_.data(), 4096, recibidos, nullptr, 72, true, 0);
  }
  // The cast is unchecked: the dialog must be open and the id must be that of a push button, so
  // call it from al_recibir, during the transfer.
  QPushButton* Boton(int id) { return static_cast<QPushButton*>(ItemDialogo(DlgCancelar().Dialogo(), id)); }

  prueba::RelojSinPausas reloj_;
  QMainWindow marco_;
  CStatusBarDC* barra_ = nullptr;
  std::unique_ptr<MarcoPrueba> ventana_;
  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  std::vector<uint8_t> destino_;
  bool serie_ = false;
};

TEST_F(BarraEnVivo, LampsGoOnAndOffWithEachFrameAndShowTheRetry) {
  Arranca(ReleProceso::Linea::Pty);
  // One answered exchange sends four lamp messages, hence four entries: TX on, TX off, RX on, RX
  // off.
  ASSERT_TRUE(procome_30s_reset_remote_link(&sesion_.datos_com, 1));
  EXPECT_EQ(ventana_->lamparas, (std::vector<std::string>{"TX rx", "tx rx", "tx RX", "tx rx"}));
  ventana_->lamparas.clear();

  // The first try goes unanswered: the second one shows "2" by each lamp.
  Orden("silencio 1");
  ASSERT_TRUE(procome_30s_reset_remote_link(&sesion_.datos_com, 1));
  // Eight entries for two tries. RX lights in the unanswered try as well, so the lamp marks the
  // wait for an answer; the number comes with the second try, beside the lamp that is lit.
  EXPECT_EQ(ventana_->lamparas, (std::vector<std::string>{"TX rx", "tx rx", "tx RX", "tx rx", "TX2 rx", "tx rx",
                                                          "tx RX2", "tx rx"}));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(BarraEnVivo, EscapeCancelsAtTheNextPollWhileTheDialogStays) {
  Arranca(ReleProceso::Linea::TcpPrefijo);
  Orden("velocidad 38400");
  Orden("multi 1 40 48814801fe00 20");
  bool visto = false;
  ventana_->al_recibir = [&](int n) {
    if (n != 3) return;
    visto = true;
    ASSERT_TRUE(HayDlgCancelar());
    EXPECT_FALSE(marco_.isEnabled());
    EXPECT_TRUE(DlgCancelar().Dialogo()->isVisible());
    EXPECT_EQ(DlgCancelar().Modo(), 1);
    EXPECT_EQ(DlgCancelar().Dialogo()->windowTitle(), QStringLiteral("Comunicaciones"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once, so the flag can be checked straight after.
    QApplication::sendEvent(DlgCancelar().Dialogo(), &escape);
    // Only the flag: the dialog stays until the transfer closes it.
    EXPECT_TRUE(platform::CancelRequested());
    EXPECT_TRUE(HayDlgCancelar());
    EXPECT_TRUE(DlgCancelar().Dialogo()->isVisible());
  };
  uint32_t recibidos = 0;
  EXPECT_TRUE(Pide(&recibidos));
  EXPECT_TRUE(visto);
  EXPECT_EQ(recibidos, 1u);  // a cancel
  EXPECT_EQ(ventana_->recibidas, 3);
  // Of 40 messages three were read, which leaves about 37; the limit of 30 gives some slack.
  EXPECT_GT(rele_->EnCola(1), 30);
  EXPECT_FALSE(HayDlgCancelar());
  EXPECT_TRUE(marco_.isEnabled());
}

TEST_F(BarraEnVivo, CancelarStopsTheTransferFromTheEventLoopOfThePoll) {
  Arranca(ReleProceso::Linea::TcpPrefijo);
  Orden("velocidad 38400");
  Orden("multi 1 40 48814801fe00 20");
  ventana_->al_recibir = [&](int n) {
    // Queued, so the click does not run inside the lamp message but when the poll next turns the
    // event loop; the transfer still ends with the two messages counted so far.
    if (n == 2) QMetaObject::invokeMethod(Boton(ID_CANCELAR), "click", Qt::QueuedConnection);
  };
  uint32_t recibidos = 0;
  EXPECT_TRUE(Pide(&recibidos));
  EXPECT_EQ(recibidos, 1u);
  EXPECT_EQ(ventana_->recibidas, 2);
  EXPECT_FALSE(HayDlgCancelar());
  EXPECT_TRUE(marco_.isEnabled());
}

TEST_F(BarraEnVivo, MinimizarLetsItRunAndARestoredFrameGoesBackUnderTheDialog) {
  Arranca(ReleProceso::Linea::TcpPrefijo);
  Orden("velocidad 38400");
  Orden("multi 1 40 48814801fe00 20");
  std::vector<std::string> vistos;
  ventana_->al_recibir = [&](int n) {
    // The click on button 3, which minimizes, is queued; the checks wait until the fifth message
    // so that the event loop has had time to run it.
    if (n == 2) QMetaObject::invokeMethod(Boton(3), "click", Qt::QueuedConnection);
    if (n == 5) {
      vistos.push_back(marco_.isEnabled() && marco_.isMinimized() && HayDlgCancelar() ? "minimizada" : "mal");
      marco_.showNormal();
      // Restoring the frame must disable it again but leave the dialog enabled, or the frame would
      // take input during the transfer.
      vistos.push_back(!marco_.isEnabled() && DlgCancelar().Dialogo()->isEnabled() ? "restaurada" : "mal");
    }
    if (n == 8) {
      marco_.showMinimized();
      // Enabled by hand to match what the button leaves, so the disabling checked below has to
      // come from the frame being maximized.
      marco_.setEnabled(true);
      marco_.showMaximized();
      vistos.push_back(!marco_.isEnabled() && HayDlgCancelar() ? "maximizada" : "mal");
    }
  };
  uint32_t recibidos = 0;
  EXPECT_TRUE(Pide(&recibidos));
  EXPECT_EQ(recibidos, 40u * 20u);  // every message
  EXPECT_FALSE(platform::CancelRequested());
  EXPECT_EQ(rele_->EnCola(1), 0);
  // A step that fails leaves "mal" in its place, and a step that did not run leaves the list
  // short.
  EXPECT_EQ(vistos, (std::vector<std::string>{"minimizada", "restaurada", "maximizada"}));
  EXPECT_FALSE(HayDlgCancelar());
  EXPECT_TRUE(marco_.isEnabled());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
