#pragma once
// The main frame as a user meets it, on the program's folders with the
// sample profiles and configurations, and the test relay that plays a
// sample device behind the sample installation: what the roads' tests and
// the first day's share.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/arbol_sesiones.h"
#include "app/eleccion_cfg_dlg.h"
#include "app/host_qt.h"
#include "app/ventana_principal.h"
#include "app/vista_derecha.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/sesiones_ui.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/instalacion_rele.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/preguntas_registros.h"
#include "widgets/controles.h"
#include "widgets/dlg_cancelar_qt.h"

namespace prueba {

class MarcoConRele : public PruebaQt {
 protected:
  // The repository's sample data.
  static std::string Datos() { return SETARA_DIR_DATOS; }

  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    // Records a device handed out are kept for the program's run: each
    // test is a run of its own.
    OlvidaRespuestasGuardadas();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
    CopiaMuestrasAUsuario(cfg());
    // The status synoptic beside its profile, as the program looks for it.
    std::filesystem::copy_file(
        std::filesystem::path(Datos()) / "programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.S00",
        std::filesystem::path(cfg().GetPathPrp()) / "LPDF7200.S00",
        std::filesystem::copy_options::overwrite_existing);
    // The record request asks with its dialog, as the program's start sets.
    RegistraDialogosRegistros();
    CreaListaSesiones();
    InicializaGestorExterno();
    FijaUsuarioActual(USUARIO{"Ajustador", {}, NIVEL_TOTAL});
    marco_ = std::make_unique<CVentanaPrincipal>([this] { return ahora_; });
    marco_->resize(1500, 1000);
    marco_->show();
  }
  void TearDown() override {
    if (ingles_) ReiniciaTraductor();
    QuitaEleccionConfiguracion();
    FijaPreguntasRegistros({});
    FijaUsuarioActual(USUARIO());
    while (marco_ != nullptr && Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    }
    marco_.reset();
    FijaRelojComms(nullptr);
    LimpiaGestorSesiones();
    rele_.reset();
    PruebaQt::TearDown();
  }

  // The shipped languages installed and English chosen; the test's end
  // gives the translator its first language back.
  void Ingles() {
    ingles_ = true;
    ASSERT_GT(cfg().InstalaDatosPrograma((std::filesystem::path(Datos()) / "programdata").c_str()), 0);
    ASSERT_TRUE(cfg().PreparaDirectorios());
    cfg().SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
  }

  QTreeWidget* Arbol() const { return marco_->Arbol()->Arbol(); }
  // Waits (within a generous time) until n close requests that came during
  // an exchange were answered in full, their boxes closed, and none waits
  // any more.
  bool EsperaCierresAtendidos(int n) {
    QElapsedTimer t;
    t.start();
    while ((marco_->CierresDiferidosAtendidos() < n || marco_->CierrePendiente()) && t.elapsed() < 30000) {
      QTest::qWait(20);
    }
    return marco_->CierresDiferidosAtendidos() >= n && !marco_->CierrePendiente();
  }
  CRightView* Vista() const { return marco_->VistaDerecha(); }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  // The relay playing the sample device of the session file at address 1
  // (and at address 0, where a batch run of the program looks, when asked),
  // and the sample installation aimed at it in the user's installations
  // folder, where "Instalaciones" opens.
  // A session file named by an absolute path is the test's own.
  void Rele(const std::string& sesion, bool tambien_direccion_0 = false) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, tambien_direccion_0 ? "0,1" : "1");
    ASSERT_TRUE(rele_->Listo());
    const std::string path = sesion.starts_with("/") ? sesion : Datos() + "/rele/" + sesion;
    ASSERT_TRUE(rele_->Orden("equipo 1 " + path));
    if (tambien_direccion_0) {
      ASSERT_TRUE(rele_->Orden("equipo 0 " + path));
    }
    sbs_ = CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), cfg().GetPathSbs());
  }
  // The relay on TLS (bare frames) with that certificate and key, playing
  // the sample line protection at address 1, and the sample TLS
  // installation aimed at it.
  void ReleTls(const std::string& certificado, const std::string& clave) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1",
                                          std::vector<std::string>{"--tls", "--cert", certificado, "--key", clave});
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + Datos() + "/rele/sesion_LPDF7200.txt"));
    sbs_ = CopiaInstalacionRele("lan_tls_rele.sbs", rele_->puerto(), cfg().GetPathSbs());
  }
  // Archivo › Instalaciones, the installation chosen and "Comunicar"; the
  // session dialog with address 1 chosen and accepted. The session joins the
  // tree, unfolded.
  void Comunica() {
    ASSERT_TRUE(ComunicaInstalacion(marco_.get(), sbs_, 1)) << Cajas();
    ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
    Arbol()->expandAll();
  }

  bool ingles_ = false;
  RelojSinPausas reloj_;
  // The frame's clock: the lists compare its ticks with the time of day.
  int64_t ahora_ = static_cast<int64_t>(std::time(nullptr));
  std::unique_ptr<ReleProceso> rele_;
  std::unique_ptr<CVentanaPrincipal> marco_;
  std::filesystem::path sbs_;
};

// The window while an exchange waits: a timer of the event loop ticks
// through it, and sees the "Comunicaciones" dialog over the disabled window;
// its "Cancelar" is pressed once the dialog has stood `cancela_tras_ms`
// (never when negative), or, given `cancela_si`, at the first tick it says
// so. The window's own repaints meanwhile are counted.
class VigiaLectura : public QObject {
 public:
  VigiaLectura(QWidget* ventana, int cancela_tras_ms) : ventana_(ventana), cancela_tras_ms_(cancela_tras_ms) {
    QObject::connect(&reloj_, &QTimer::timeout, [this] { Tic(); });
    reloj_.start(20);
    desde_.start();
    qApp->installEventFilter(this);
  }
  VigiaLectura(QWidget* ventana, std::function<bool()> cancela_si) : VigiaLectura(ventana, 0) {
    cancela_si_ = std::move(cancela_si);
  }
  ~VigiaLectura() override { qApp->removeEventFilter(this); }
  VigiaLectura(const VigiaLectura&) = delete;
  VigiaLectura& operator=(const VigiaLectura&) = delete;

  int tics = 0;                 // ticks while the dialog stood
  int repintados = 0;           // paints of the window's widgets while the dialog stood
  bool ventana_activa = false;  // the window was enabled under the dialog
  qint64 visto_ms = -1;         // when the dialog was first seen
  qint64 cancelado_ms = -1;     // when "Cancelar" was pressed
  int modo = -1;                // the dialog's wording: 1 receiving, 0 sending
  qint64 Ahora() const { return desde_.elapsed(); }

  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() != QEvent::Paint || !Visible()) return false;
    auto* w = qobject_cast<QWidget*>(objeto);
    if (w != nullptr && (w == ventana_ || ventana_->isAncestorOf(w))) ++repintados;
    return false;
  }

 private:
  static bool Visible() {
    QDialog* dialogo = DlgCancelar().Dialogo();
    return dialogo != nullptr && dialogo->isVisible();
  }
  void Tic() {
    if (!Visible()) return;
    QDialog* dialogo = DlgCancelar().Dialogo();
    ++tics;
    modo = DlgCancelar().Modo();
    if (ventana_->isEnabled()) ventana_activa = true;
    if (visto_ms < 0) visto_ms = desde_.elapsed();
    if (cancelado_ms >= 0) return;
    if (cancela_si_ ? !cancela_si_() : cancela_tras_ms_ < 0 || desde_.elapsed() - visto_ms < cancela_tras_ms_) return;
    for (auto* boton : dialogo->findChildren<QPushButton*>()) {
      if (IdControl(boton) != ID_CANCELAR) continue;
      cancelado_ms = desde_.elapsed();
      boton->click();
    }
  }

  QWidget* ventana_;
  int cancela_tras_ms_;
  std::function<bool()> cancela_si_;
  QTimer reloj_;
  QElapsedTimer desde_;
};

// The box a close request of the window meets while sessions are open.
inline constexpr char kCajaCerrarSesiones[] =
    "Debe cerrar previamente las sesiones abiertas\nPara cerrar una sesión, elíjala en el árbol de la izquierda y "
    "pulse «Eliminar sesión» en la barra del árbol, o la tecla Supr.";

// The program's boxes as the user meets them, Qt's own windows (the test's
// recording host is set aside meanwhile): each one's text, in order, and
// how many opened while a read ran, as `en_lectura` tells. One that opens
// while the read runs stands a few seconds, as a user reads it, and is then
// closed, so that a read it holds still ends; one after the read is closed
// at once.
class CajasDelUsuario {
 public:
  explicit CajasDelUsuario(std::function<bool()> en_lectura) : en_lectura_(std::move(en_lectura)) {
    anterior_ = platform::SetUiHost(&qt_);
    QObject::connect(&reloj_, &QTimer::timeout, [this] { Mira(); });
    reloj_.start(5);
  }
  ~CajasDelUsuario() { platform::SetUiHost(anterior_); }
  CajasDelUsuario(const CajasDelUsuario&) = delete;
  CajasDelUsuario& operator=(const CajasDelUsuario&) = delete;

  std::vector<std::string> textos;
  int durante_lectura = 0;

  // The events run until n boxes were met, within a generous time.
  bool Espera(std::size_t n) {
    QElapsedTimer t;
    t.start();
    while (textos.size() < n && t.elapsed() < 30000) QTest::qWait(20);
    return textos.size() >= n;
  }
  std::string Todas() const {
    std::string t;
    for (const std::string& c : textos) t += c + "\n";
    return t;
  }

 private:
  static constexpr int kMsLectura = 6000;

  void Mira() {
    QWidget* w = QApplication::activeModalWidget();
    auto* caja = qobject_cast<QMessageBox*>(w);
    if (caja == nullptr && dynamic_cast<CDialogoFallo*>(w) == nullptr) return;
    if (w != abierta_) {
      abierta_ = w;
      desde_.start();
      QString texto = caja != nullptr ? caja->text() : w->windowTitle();
      texto.remove(QChar(0x200B));  // the box's invisible breaks
      textos.push_back(texto.toStdString());
      abierta_en_lectura_ = en_lectura_();
      if (abierta_en_lectura_) ++durante_lectura;
    }
    if (abierta_en_lectura_ && desde_.elapsed() < kMsLectura) return;
    w->close();
  }

  UiHostQt qt_;
  platform::UiHost* anterior_ = nullptr;
  std::function<bool()> en_lectura_;
  QTimer reloj_;
  QPointer<QWidget> abierta_;
  QElapsedTimer desde_;
  bool abierta_en_lectura_ = false;
};

}  // namespace prueba
