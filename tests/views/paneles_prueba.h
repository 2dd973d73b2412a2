#pragma once
// What the panel tests share: a stand-in for the right-hand view and one for
// the main frame, both windows of the message bus that keep what they get,
// and a live session opened the way the open dialog opens one against the
// test relay.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/message_bus.h"
#include "profiles/textos_error_p30.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/views/divisor_prueba.h"

namespace prueba {

// A bus window that keeps every message it gets.
class VentanaRegistro : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    mensajes.push_back({handle(), id, w, l});
    return 0;
  }
  int Cuenta(unsigned id) const {
    int n = 0;
    for (const auto& m : mensajes) n += m.id == id ? 1 : 0;
    return n;
  }
  std::vector<platform::WParam> Parametros(unsigned id) const {
    std::vector<platform::WParam> v;
    for (const auto& m : mensajes) {
      if (m.id == id) v.push_back(m.wparam);
    }
    return v;
  }
  std::vector<platform::Message> mensajes;
};

// The right-hand view as the panels see it: their parent widget and a bus
// window.
class VistaPrueba : public QWidget, public VentanaRegistro {
 public:
  VistaPrueba() { Create(); }
  ~VistaPrueba() override { Destroy(); }
};

// Dispatches what is queued on the bus.
inline void DespachaCola() {
  platform::Message m;
  for (int n = 0; n < 1000 && platform::PeekQueuedMessage(&m, true); ++n) platform::DispatchQueuedMessage(m);
}

// Takes the session-created notice: the user interface's session.
class AvisosSesion : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    return 0;
  }
  SESION_EXT* ses = nullptr;
};

// LPDF7200 (4 tables) on the relay, opened from the sample installation as
// the open dialog opens it; a main frame that keeps the polling registrations.
class PanelesEnVivo : public PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    RegistraLPDF7200();
    RegistraVentanaNotificaciones(avisos_.Create());
    platform::SetMainWindow(marco_.Create());
    FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});
  }
  void TearDown() override {
    if (avisos_.ses != nullptr) EliminaSesion(avisos_.ses);
    avisos_.Destroy();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    FijaManejadorEventoComms(nullptr);
    LimpiaGestorSesiones();
    rele_.reset();
    ReiniciaUsuarios();
    PruebaGestorEnVivo::TearDown();
  }

  void Rele(const std::string& ordenes = "") {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt");
    if (!ordenes.empty()) Orden(ordenes);
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  LOGICAL_DEVICE* Abre() {
    const std::filesystem::path path = CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (avisos_.ses == nullptr || avisos_.ses->p_lds->size() != 1) return nullptr;
    rele_->Registro();  // what the opening sent is not the panel's
    host().Clear();
    return avisos_.ses->p_lds->front();
  }
  // The frames the relay got since the last call.
  std::size_t Tramas() { return rele_->Registro().size(); }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::unique_ptr<ReleProceso> rele_;
  AvisosSesion avisos_;
  VentanaRegistro marco_;
};

}  // namespace prueba
