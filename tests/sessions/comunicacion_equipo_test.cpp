// The communication state of a device: every transition of the table as one
// table of cases (state, notice, box, line and password), the order of the
// tree's notice and the box, and what a reachability check does in each
// state without a line.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/ErrorP30.h"
#include "comms/sesiones.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "tests/support/test_support.h"

namespace {

// Records the state notices with the number of boxes shown by then.
class VentanaEstados : public platform::Window {
 public:
  explicit VentanaEstados(platform::RecordingUiHost& host) : host_(host) {}
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    // The box count is taken when the notice arrives, so 0 proves that the notice came before any
    // box of the same call.
    if (id == WM_CAMBIO_ESTADO_COMMS) avisos.push_back({reinterpret_cast<LOGICAL_DEVICE*>(w), l, host_.boxes().size()});
    return 0;
  }
  struct Aviso {
    LOGICAL_DEVICE* p_LD;
    platform::LParam l;
    std::size_t cajas_antes;
  };
  std::vector<Aviso> avisos;

 private:
  platform::RecordingUiHost& host_;
};

// Builds the chain from logical device to external session, internal session, device list and
// password control, with one device in it. The window records the state notices and the host
// records the boxes, so a test can check both after a single call.
class ComunicacionEquipo : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    std::strcpy(equipo_.nombre, "001.LPDF7200********");
    equipo_.p_ctl_clave = new CCtlClave();
    equipos_.push_back(&equipo_);
    ses_.tipo = SES_PROCOME30;
    ses_.p_equipos = &equipos_;
    ext_.p_ses_int = &ses_;
    ld_ = CreaLD();
    // The logical device carries the same key as its entry in equipos_, so the two can be matched
    // by name.
    std::strcpy(ld_->clave_LD, equipo_.nombre);
    ld_->p_ses = &ext_;
    RegistraVentanaNotificaciones(ventana_.Create());
  }
  // The logical device and the password control are created in SetUp and released here. The list
  // is a fixture member, so the session only drops its pointer to it.
  void TearDown() override {
    ventana_.Destroy();
    LiberaLD(ld_);
    delete equipo_.p_ctl_clave;
    ses_.p_equipos = nullptr;
    PruebaConEntorno::TearDown();
  }
  void ConClave() {
    const uint8_t clave[TAM_CLAVE_EQUIPO] = {'s', 'e', 'c', 'r', 'e', 't', 'o'};
    equipo_.p_ctl_clave->set_Clave(TYPEID_CLAVE, clave, nullptr);
  }
  bool ClaveGuardada() { return equipo_.p_ctl_clave->ExisteClave(TYPEID_CLAVE); }

  PAR_EQ equipo_;
  LISTA_PAR_EQ equipos_;
  SESION_INT ses_;
  SESION_EXT ext_{};
  LOGICAL_DEVICE* ld_ = nullptr;
  VentanaEstados ventana_{host()};
};

TEST_F(ComunicacionEquipo, TransitionTable) {
  struct Caso {
    int evento;
    int32_t antes;
    uint32_t canal;
    bool con_mensaje;
    int32_t despues;
    bool avisa;
    bool caja;
    bool suelta_clave;
  };
  // Event 1 leads to COMMS_BIEN, 2 to COMMS_MAL and 4 to COMMS_CONGELADA. In these rows the
  // password goes only when COMMS_BIEN is left, and not on a modem; the box of event 2 needs
  // con_mensaje as well. COMMS_MAL to COMMS_CONGELADA changes the state without a notice, while
  // the way back gives one.
  const Caso casos[] = {
      {1, COMMS_MAL, COM_LAN, true, COMMS_BIEN, true, false, false},
      {1, COMMS_CONGELADA, COM_RS232, true, COMMS_BIEN, true, false, false},
      {1, COMMS_BIEN, COM_LAN, true, COMMS_BIEN, false, false, false},
      {2, COMMS_CONGELADA, COM_RS232, true, COMMS_MAL, true, false, false},
      {2, COMMS_BIEN, COM_LAN, true, COMMS_MAL, true, true, true},
      {2, COMMS_BIEN, COM_LAN_TLS, false, COMMS_MAL, true, false, true},
      {2, COMMS_BIEN, COM_RS232, true, COMMS_MAL, true, true, true},
      // A modem keeps its call and the password.
      {2, COMMS_BIEN, COM_MODEM, true, COMMS_MAL, true, true, false},
      {2, COMMS_MAL, COM_LAN, true, COMMS_MAL, false, false, false},
      {4, COMMS_BIEN, COM_RS232, false, COMMS_CONGELADA, true, false, true},
      {4, COMMS_MAL, COM_RS232, false, COMMS_CONGELADA, false, false, false},
      // Code 3 is no event: reported, nothing changes.
      {3, COMMS_BIEN, COM_LAN, true, COMMS_BIEN, false, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "event " << c.evento << " from " << c.antes << " on channel " << c.canal);
    // Boxes and notices pile up, and an earlier row may have dropped the password, so every row
    // starts from the same point.
    host().Clear();
    ventana_.avisos.clear();
    ConClave();
    ses_.datos_com.tipo_de_Comunicacion = c.canal;
    ld_->status_comms = c.antes;
    CambiaEstadoComunicacion(ld_, c.evento, c.con_mensaje);
    EXPECT_EQ(ld_->status_comms, c.despues);
    ASSERT_EQ(ventana_.avisos.size(), c.avisa ? 1u : 0u);
    if (c.avisa) {
      EXPECT_EQ(ventana_.avisos[0].p_LD, ld_);
      EXPECT_EQ(ventana_.avisos[0].l, 0);
      EXPECT_EQ(ventana_.avisos[0].cajas_antes, 0u) << "the tree is told before the box";
    }
    const std::vector<std::string> cajas = TextosCajas();
    // For code 3 the single box is matched by a fragment; the other rows compare the whole list,
    // so an extra box fails them too.
    if (c.evento == 3) {
      ASSERT_EQ(cajas.size(), 1u);
      EXPECT_NE(cajas[0].find("FALSE"), std::string::npos);
    } else {
      EXPECT_EQ(cajas, c.caja ? std::vector<std::string>{"El equipo no responde"} : std::vector<std::string>{});
    }
    EXPECT_EQ(ClaveGuardada(), !c.suelta_clave);
  }
}

// On a LAN session the loss of the USB port gives one box that names COM_RS232, yet the state
// still moves to COMMS_CONGELADA.
TEST_F(ComunicacionEquipo, UsbLossOfAnotherChannelIsReportedAndAppliedAllTheSame) {
  ses_.datos_com.tipo_de_Comunicacion = COM_LAN;
  ld_->status_comms = COMMS_BIEN;
  CambiaEstadoComunicacion(ld_, EVENTO_COMMS_PUERTO_USB_PERDIDO, false);
  EXPECT_EQ(ld_->status_comms, COMMS_CONGELADA);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("COM_RS232"), std::string::npos);
}

TEST_F(ComunicacionEquipo, ProtocolErrorTextsMoveTheStateThroughTheInstalledMember) {
  ses_.datos_com.tipo_de_Comunicacion = COM_LAN;
  ld_->status_comms = COMMS_BIEN;
  // The handler installed here links error texts to the state: asking for the text of the noted
  // ERR_NOCONEXION turns COMMS_BIEN into COMMS_MAL, with one notice and one box.
  InstalaComunicacionEquipo();
  AnotaErrorP30(ERR_NOCONEXION, __LINE__);
  std::string texto, detalle;
  TextoErrorProtocolo(ld_, texto, detalle);
  // The handler and the noted error are not fixture members, so they are cleared here to keep them
  // out of later tests.
  FijaManejadorEventoComms(nullptr);
  LimpiaErrorP30();
  EXPECT_EQ(ld_->status_comms, COMMS_MAL);
  EXPECT_EQ(ventana_.avisos.size(), 1u);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"El equipo no responde"});
}

TEST_F(ComunicacionEquipo, ReachabilityWithoutTryingTheLine) {
  char mensaje[256];
  // Communicating: yes, the text untouched.
  std::strcpy(mensaje, "antes");
  ld_->status_comms = COMMS_BIEN;
  EXPECT_TRUE(PosibleComunicar(ld_, mensaje, sizeof mensaje, true));
  EXPECT_STREQ(mensaje, "antes");
  // Suspended: never reconnected; exactly a line feed and the reason.
  for (bool reconectar : {true, false}) {
    // The marker is rewritten on each pass because the refusal replaces the text; the exact match
    // also shows that nothing is appended to it.
    std::strcpy(mensaje, "antes");
    ld_->status_comms = COMMS_CONGELADA;
    EXPECT_FALSE(PosibleComunicar(ld_, mensaje, sizeof mensaje, reconectar));
    EXPECT_STREQ(mensaje, "\nEn suspenso de comunicación por pérdida de conexión USB");
  }
  // Failed, no reconnection allowed: false, the text as it was.
  std::strcpy(mensaje, "antes");
  ld_->status_comms = COMMS_MAL;
  // A password is stored first so that the checks below can show that the refusal neither drops it
  // nor moves the state.
  ConClave();
  EXPECT_FALSE(PosibleComunicar(ld_, mensaje, sizeof mensaje, false));
  EXPECT_STREQ(mensaje, "antes");
  EXPECT_TRUE(ClaveGuardada());
  EXPECT_EQ(ld_->status_comms, COMMS_MAL);
}

}  // namespace
