#include "tests/capturas/caminos_capturas.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ajustes_ficheros_dlg.h"
#include "app/barra_estado.h"
#include "app/cfg_sesion_dlg.h"
#include "app/eleccion_cfg_dlg.h"
#include "app/host_qt.h"
#include "app/impresion_html.h"
#include "app/validar_dlg.h"
#include "app/ventana_principal.h"
#include "app/vista_derecha.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/info_adic.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "model/valores_estado.h"
#include "model/sesiones_ui.h"
#include "platform/read_regular.h"
#include "platform/ui_host.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/gestor_procome.h"
#include "tests/app/conduce_marco.h"
#include "tests/relay/instalacion_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/views/divisor_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/diagrama_fasores.h"
#include "views/records/lista_estados.h"
#include "views/records/lista_sincrofasores.h"
#include "views/settings/edicion_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "widgets/controles.h"
#include "widgets/dlg_cancelar_qt.h"
#include "widgets/guarda_imagen.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "widgets/tipo_ops_dlg.h"
#include "platform/replace_destination.h"

namespace fs = std::filesystem;
using prueba::AlAbrirModal;
using prueba::ConModales;
using prueba::NodoArbol;
using prueba::PulsaBoton;
using prueba::PulsaNodo;

namespace {

void Espera(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One road: the frame as the program shows it (translated menus, the cancel
// dialog of long transfers) with a user of total access, the test relay when
// the road goes on line, and its pictures. Every message box met on the way
// is taken as "caja_<n>" and closed; only one the step expects is not a
// failure.
class Camino {
 public:
  Camino(const std::string& salida, const std::string& sufijo, int numero)
      : salida_(salida), sufijo_(sufijo), numero_(numero), antes_(UsuarioActual()) {
    anterior_host_ = platform::SetUiHost(&host_);
    InstalaBusMensajesQt();
    USUARIO u;
    u.nombre = "Ajustador";
    u.nivel_acceso = NIVEL_TOTAL;
    FijaUsuarioActual(u);
    marco_ = std::make_unique<CVentanaPrincipal>();
    InstalaDlgCancelar(marco_.get());
    marco_->CargaMenuPrincipal();
    marco_->resize(1000, 715);
    marco_->move(0, 0);
    marco_->show();
    marco_->raise();
    marco_->activateWindow();
    vigia_.setInterval(10);
    QObject::connect(&vigia_, &QTimer::timeout, [this] { MiraCajas(); });
    vigia_.start();
    Espera(400);
  }
  ~Camino() {
    vigia_.stop();
    // The sessions go without questions: unsaved records are not kept.
    platform::RecordingUiHost callado;
    platform::SetUiHost(&callado);
    QTreeWidget* arbol = Arbol();
    while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
    marco_->hide();
    QuitaDlgCancelar();
    marco_.reset();
    rele_.reset();
    QuitaBusMensajesQt();
    FijaUsuarioActual(antes_);
    platform::SetUiHost(anterior_host_);
  }
  Camino(const Camino&) = delete;
  Camino& operator=(const Camino&) = delete;

  CVentanaPrincipal* Marco() const { return marco_.get(); }
  QTreeWidget* Arbol() const { return marco_->Arbol()->Arbol(); }
  CRightView* Vista() const { return marco_->VistaDerecha(); }
  bool Bien() const { return bien_; }

  // A step that did not go as a user's would: said, and the road failed.
  bool Falla(const std::string& que) {
    std::printf("FALLA camino%d_%s: %s\n", numero_, sufijo_.c_str(), que.c_str());
    bien_ = false;
    return false;
  }

  // The relay playing the sample session at address 1 over TCP, and the
  // sample installation aimed at it in the user's installations folder.
  bool Rele(const std::string& dir_datos, const std::string& sesion) {
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + dir_datos + "/rele/" + sesion)) {
      return Falla("el relé de prueba no arranca con " + sesion);
    }
    sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), ObtenTarsyCfg()->GetPathSbs());
    if (sbs_.empty()) return Falla("no se copia la instalación de muestra");
    return true;
  }
  const fs::path& Sbs() const { return sbs_; }
  bool Orden(const std::string& orden) { return rele_ != nullptr && rele_->Orden(orden); }

  // The frame's area, and the window over it (a dialog, a popup) too.
  bool Foto(const std::string& paso, QWidget* encima = nullptr) {
    QRect area = marco_->frameGeometry();
    if (encima != nullptr) area = area.united(encima->frameGeometry());
    return Graba(paso, area);
  }
  // A window alone.
  bool FotoVentana(const std::string& paso, QWidget* ventana) { return Graba(paso, ventana->frameGeometry()); }
  // The frame as it is drawn now, in the middle of a transfer: taken
  // without letting any event run.
  bool FotoYa(const std::string& paso) { return Graba(paso, marco_->frameGeometry(), false); }
  // A picture drawn off screen (a printed page).
  bool Imagen(const std::string& paso, const QImage& imagen) {
    const std::string fichero = salida_ + "/camino" + std::to_string(numero_) + "_" + paso + "_" + sufijo_ + ".png";
    const bool ok = GuardaImagen(imagen, fichero);
    std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
    if (!ok) bien_ = false;
    return ok;
  }

 private:
  bool Graba(const std::string& paso, QRect area, bool espera = true) {
    if (espera) Espera(500);
    area = area.intersected(QGuiApplication::primaryScreen()->geometry());
    const QPixmap imagen =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const std::string fichero = salida_ + "/camino" + std::to_string(numero_) + "_" + paso + "_" + sufijo_ + ".png";
    const bool ok = GuardaImagen(imagen.toImage(), fichero);
    std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
    if (!ok) bien_ = false;
    return ok;
  }

 public:
  // The menu of the frame's bar that holds the command, open with the
  // command highlighted, as the user is about to click it; then taken.
  bool FotoMenu(const std::string& paso, int id) {
    QAction* comando = marco_->Accion(id);
    QMenu* menu = nullptr;
    for (QAction* a : marco_->menuBar()->actions()) {
      if (a->menu() != nullptr && a->menu()->actions().contains(comando)) {
        menu = a->menu();
        marco_->menuBar()->setActiveAction(a);
      }
    }
    if (comando == nullptr || menu == nullptr) return Falla("sin el comando " + std::to_string(id) + " en los menús");
    Espera(300);
    menu->setActiveAction(comando);
    const bool ok = Foto(paso);
    menu->hide();
    Espera(100);
    return ok;
  }

  // The next message box is the step's own: taken under that name and
  // answered with its default button. The step's boxes not met are
  // forgotten at its end.
  void EsperaCaja(const std::string& paso) { cajas_esperadas_.push_back(paso); }

 private:
  // Message boxes and communication-failure dialogs.
  void MiraCajas() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* caja = qobject_cast<QMessageBox*>(modal);
    auto* fallo = dynamic_cast<CDialogoFallo*>(modal);
    if ((caja == nullptr && fallo == nullptr) || modal == ultima_caja_) return;
    ultima_caja_ = modal;
    std::string texto;
    if (caja != nullptr) {
      texto = caja->text().toStdString();
    } else {
      for (const QLabel* etiqueta : fallo->findChildren<QLabel*>()) texto += etiqueta->text().toStdString() + " ";
    }
    std::string paso;
    if (!cajas_esperadas_.empty()) {
      paso = cajas_esperadas_.front();
      cajas_esperadas_.pop_front();
    }
    if (paso.empty()) {
      paso = "caja_" + std::to_string(++cajas_);
      Falla("caja «" + texto + "»");
    } else {
      std::printf("caja camino%d_%s: %s\n", numero_, paso.c_str(), texto.c_str());
    }
    Foto(paso, modal);
    if (caja != nullptr && caja->defaultButton() != nullptr) {
      caja->defaultButton()->click();
    } else {
      qobject_cast<QDialog*>(modal)->reject();
    }
  }

  std::string salida_;
  std::string sufijo_;
  int numero_;
  USUARIO antes_;
  UiHostQt host_;
  platform::UiHost* anterior_host_ = nullptr;
  std::unique_ptr<CVentanaPrincipal> marco_;
  std::unique_ptr<prueba::ReleProceso> rele_;
  fs::path sbs_;
  QTimer vigia_;
  QWidget* ultima_caja_ = nullptr;
  std::deque<std::string> cajas_esperadas_;
  int cajas_ = 0;
  bool bien_ = true;
};

// The profiles and configurations the relay's devices report, and the
// status synoptic beside its profile, in the user's folders, found by the
// start-up scans run again.
void PreparaCatalogos(const std::string& dir_datos) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const fs::path perfiles = fs::path(dir_datos) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  std::error_code ec;
  fs::create_directories(cfg->GetPathCfgs(), ec);
  fs::create_directories(cfg->GetPathPrp(), ec);
  for (const char* modelo : {"LPDF7200", "LPDF7300"}) {
    platform::CopyToRegularFile((fs::path(dir_datos) / "configs" / (std::string("CFG_") + modelo + ".cfp")).string(), (fs::path(cfg->GetPathCfgs()) / (std::string("CFG_") + modelo + ".cfp")).string());
    platform::CopyToRegularFile((perfiles / (std::string(modelo) + ".prp")).string(), (fs::path(cfg->GetPathPrp()) / (std::string(modelo) + ".prp")).string());
  }
  platform::CopyToRegularFile((perfiles / "LPDF7200.S00").string(), (fs::path(cfg->GetPathPrp()) / "LPDF7200.S00").string());
  TablaPerfiles().Vacia();
  InicPerfilesProcome();
  TablaConfiguraciones().Vacia();
  InicConfiguracionesProcome();
}

// Archivo › Instalaciones, the sample installation chosen and "Comunicar",
// address 1: the chooser, the session dialog and the tree taken.
bool Comunica(Camino& c, bool fotos) {
  if (fotos) c.FotoMenu("menu_instalaciones", ID_INSTALACIONES);
  const bool ok = prueba::ComunicaInstalacion(c.Marco(), c.Sbs(), 1, [&](QWidget* w) {
    if (!fotos) return;
    if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) {
      elec->OnCambioSeleccion(QString::fromStdString(c.Sbs().string()));
      c.Foto("instalacion_elegida", w);
    } else {
      c.Foto("direccion_elegida", w);
    }
  });
  if (!ok) return c.Falla("no se llega a comunicar con la instalación");
  if (c.Arbol()->topLevelItemCount() != 1) return c.Falla("la sesión no se abre");
  c.Arbol()->expandAll();
  return true;
}

LOGICAL_DEVICE* Equipo(Camino& c) {
  return CTreeCtrlEnum::DatoItem(c.Arbol()->topLevelItem(0))->p_ses->p_lds->front();
}

// "Imprimir" on the group on show, every setting of the panel: the table
// choice taken, then the page the print hands to the browser, drawn as Qt's
// rich text draws HTML (there is no browser here) with the pictures beside
// it, from its top.
bool ImprimePanel(Camino& c, const std::string& paso) {
  const fs::path pagina = fs::path(ObtenTarsyCfg()->GetPrintAjustes()).replace_extension(".html");
  std::error_code ec;
  fs::remove(pagina, ec);
  // The job hands the page to a program that only ends.
  FijaProgramaAbrirFichero("true");
  struct Restaura {
    ~Restaura() { FijaProgramaAbrirFichero("xdg-open"); }
  } restaura;
  bool elegido = false;
  AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CElecTablasDlg*>(w);
    auto* panel = qobject_cast<QRadioButton*>(ItemDialogo(w, ID_RADIO_PANEL));
    auto* aceptar = qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (d == nullptr || panel == nullptr || aceptar == nullptr) {
      w->close();
      return;
    }
    panel->setChecked(true);
    c.Foto(paso + "_tablas", d);
    elegido = true;
    aceptar->click();
  });
  if (!PulsaBoton(c.Vista(), ID_CMD_IMPRIMIR) || !elegido) return c.Falla("no se llega a imprimir");
  QElapsedTimer reloj;
  reloj.start();
  bool libre = false;
  while (!libre && reloj.elapsed() < 60000) {
    Espera(100);
    libre = fs::exists(pagina) && SemaforoImpresionHtml().Wait(1);
  }
  if (!libre) return c.Falla("la impresión no deja su página");
  SemaforoImpresionHtml().Release();
  QTextDocument documento;
  documento.setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(pagina.parent_path().string() + "/")));
  std::string html;
  if (!platform::ReadRegularFile(pagina.string(), &html, nullptr)) return c.Falla("la página de la impresión no se lee");
  documento.setHtml(QString::fromStdString(html));
  constexpr int kAncho = 1000;
  documento.setTextWidth(kAncho);
  const int alto = std::min(1400, static_cast<int>(documento.size().height()) + 1);
  QImage imagen(kAncho, alto, QImage::Format_RGB32);
  imagen.fill(Qt::white);
  QPainter pintor(&imagen);
  documento.drawContents(&pintor, QRectF(0, 0, kAncho, alto));
  pintor.end();
  return c.Imagen(paso, imagen);
}

// Road 1: installation, communicate, settings read, a value edited in place.
bool Camino1(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 1);
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, true)) return false;
  LOGICAL_DEVICE* ld = Equipo(c);
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_AJUSTES)) return c.Falla("sin nodo de ajustes");
  if (!PulsaBoton(c.Vista(), ID_CMD_PEDIR) || !ld->hay_ajustes_remotos) return c.Falla("los ajustes no se leen");
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(c.Vista()->Panel());
  NODO_AJUSTE* a = BuscaAjustePorAcronimo("R79_T_REPOSICION", ld->p_grp_ajs);
  const int fila = l != nullptr && a != nullptr ? prueba::FilaAjuste(l, a) : -1;
  if (fila < 0) return c.Falla("sin el ajuste R79_T_REPOSICION en la lista");
  l->scrollToItem(l->topLevelItem(fila), QAbstractItemView::PositionAtCenter);
  c.Foto("ajustes_leidos");
  // The device's values taken as the PC's, then one typed in its cell.
  if (!PulsaBoton(c.Vista(), ID_CMD_ACEPTAR_AJUSTES)) return c.Falla("no se aceptan los ajustes del equipo");
  bool editado = false;
  AlAbrirModal([&](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>();
    if (dynamic_cast<CDlgTipoAjuste*>(w) == nullptr || edit == nullptr) {
      QTest::keyClick(w, Qt::Key_Escape);
      return;
    }
    editado = true;
    edit->selectAll();
    edit->setText(QStringLiteral("45.5"));
    c.Foto("edicion_en_celda", w);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->RectCelda(fila, kColumnaValorNuevo).center());
  if (!editado) return c.Falla("la celda del valor nuevo no abre su editor");
  l->clearSelection();
  c.Foto("valor_editado");
  // The general settings printed.
  if (!prueba::PulsaGrupoAjustes(c.Arbol(), "AJS\\GEN")) return c.Falla("sin el grupo de ajustes generales");
  ImprimePanel(c, "impresion");
  return c.Bien();
}

// Road 2: the status list read, the synoptic grid above it, cyclic polling.
bool Camino2(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 2);
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, false)) return false;
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_ESTADO)) return c.Falla("sin nodo de estados");
  if (!PulsaBoton(c.Vista(), ID_CMD_PEDIR)) return c.Falla("los estados no se piden");
  // Every group unfolded from the list's menu: select all, expand.
  auto* estados = dynamic_cast<CEstGrpListCtrl*>(c.Vista()->Panel());
  if (estados == nullptr) return c.Falla("sin lista de estados");
  estados->OnComandoMenu(600);
  estados->OnComandoMenu(601);
  estados->clearSelection();
  estados->scrollToTop();
  c.Foto("estados_leidos");
  if (!PulsaBoton(c.Vista(), ID_CMD_SINOPTICO)) return c.Falla("sin sinóptico");
  c.Foto("sinoptico");
  // Polled until the active power read differs from the first read.
  NODO_ESTADO* potencia = BuscaEstadoPorAcronimo("POTA", Equipo(c)->p_grp_est);
  auto valor = [&] {
    const uint8_t* p = potencia != nullptr ? DameDatosEstado(potencia, PORCION_COMPLETA) : nullptr;
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), 4) : std::string();
  };
  const std::string primero = valor();
  if (!PulsaBoton(c.Vista(), ID_CMD_PETICION_CICLICA)) return c.Falla("sin petición cíclica");
  QElapsedTimer reloj;
  reloj.start();
  while (valor() == primero && reloj.elapsed() < 15000) Espera(200);
  if (valor() == primero) c.Falla("la potencia activa no cambia al sondear");
  // Its row in sight beneath the grid.
  for (int i = 0; i < estados->NumFilas(); ++i) {
    const ITEM_EST* f = estados->Item(i);
    if (f->p_elems_agr_est != nullptr && f->p_elems_agr_est->p == potencia) {
      estados->scrollToItem(estados->topLevelItem(i), QAbstractItemView::PositionAtCenter);
    }
  }
  c.Foto("sondeo_ciclico");
  PulsaBoton(c.Vista(), ID_CMD_PETICION_CICLICA);
  return c.Bien();
}

// Road 3: Acciones › Mandos › Interruptor: the open order chosen in its
// dialog, executed and confirmed.
bool Camino3(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 3);
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, false)) return false;
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_ACCIONES)) return c.Falla("sin nodo de acciones");
  auto* l = dynamic_cast<CAcsGrpListCtrl*>(c.Vista()->Panel());
  NODO_ACCION* interruptor = l != nullptr ? prueba::AccionDe(l, "MANDO_52") : nullptr;
  if (interruptor == nullptr) return c.Falla("sin el mando del interruptor");
  Espera(300);
  int fila = prueba::FilaAccion(l, interruptor);
  l->scrollToItem(l->topLevelItem(fila), QAbstractItemView::PositionAtCenter);
  c.Foto("mandos");
  bool elegido = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<CTIPO_OPSDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    const ADIC_AMANDOLOGICO* m = interruptor->inf_adic.p_adic_AMandoLogico;
    const auto opciones = OpcionesAccion(interruptor);
    for (std::size_t k = 0; k < opciones.size(); ++k) {
      const int32_t v = opciones[k].first;
      if (v >= 0 && v < m->num_mandos && std::strcmp(m->p_mandos[v].acro, "ABRIR_52") == 0) {
        d->Combo()->setCurrentIndex(static_cast<int>(k));
      }
    }
    d->Combo()->showPopup();
    c.Foto("orden_interruptor", d);
    d->Combo()->hidePopup();
    elegido = true;
    QTest::keyClick(d->Combo(), Qt::Key_Return);
  });
  const QRect r = l->RectCelda(fila, 2);
  l->PulsaAccion(fila, QRect(l->viewport()->mapToGlobal(r.topLeft()), r.size()));
  if (!elegido || std::strcmp(DameAcronimoAccionActual(interruptor), "ABRIR_52") != 0) {
    return c.Falla("la orden de apertura no se elige");
  }
  bool confirmado = false;
  AlAbrirModal([&](QWidget* w) {
    auto* boton = dynamic_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (boton == nullptr) return;
    c.Foto("confirmar_orden", w);
    confirmado = true;
    c.EsperaCaja("orden_ejecutada");
    boton->click();
  });
  fila = prueba::FilaAccion(l, interruptor);
  l->scrollToItem(l->topLevelItem(fila));
  l->Boton(fila)->click();
  if (!confirmado) return c.Falla("la orden no pide confirmación");
  Espera(300);
  return c.Bien();
}

// Road 4: events, faults with the fault report, historicals and tabulated
// data, each asked for with every record of the device.
bool Camino4(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 4);
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, false)) return false;
  bool pedir_tomado = false;
  auto todos = [&](QWidget* w) {
    auto* d = dynamic_cast<CPedirRegsDialog*>(w);
    if (d == nullptr) return;
    // The dialog as it opens, on its own first choice; then every record.
    if (!pedir_tomado) pedir_tomado = c.Foto("pedir_registros", d);
    const int i = d->Combo()->findData(0);
    if (i >= 0) d->Combo()->setCurrentIndex(i);
    d->accept();
  };
  const struct {
    int32_t nodo;
    const char* paso;
  } registros[] = {{ITEM_SUCESOS, "sucesos"},
                   {ITEM_FALTAS, "faltas"},
                   {ITEM_HISTORICOS, "historicos"},
                   {ITEM_TABLA_DT, "datos_tabulados"}};
  // The events' answer, of several messages, loses its second twice: taken
  // while the link waits for it the second time, the frame and its tree
  // greyed under the cancel dialog and the try's number beside the receive
  // lamp.
  bool reintento_tomado = false;
  QTimer atento;
  atento.setInterval(0);
  QObject::connect(&atento, &QTimer::timeout, [&] {
    CVentanaPrincipal* m = c.Marco();
    if (reintento_tomado || m->isEnabled() || m->Barra()->CuentaRx() <= 0) return;
    reintento_tomado = c.FotoYa("sucesos_reintento");
  });
  if (!c.Orden("genera 1 72 20 40") || !c.Orden("trasmensaje 1 72 2 silencio 2")) c.Falla("el relé no toma la orden");
  for (const auto& r : registros) {
    if (!PulsaNodo(c.Arbol(), r.nodo)) {
      c.Falla(std::string("sin nodo de ") + r.paso);
      continue;
    }
    bool pulsado = false;
    if (r.nodo == ITEM_SUCESOS) atento.start();
    ConModales(todos, [&] { pulsado = PulsaBoton(c.Vista(), ID_CMD_PEDIR); });
    atento.stop();
    auto* lista = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana());
    if (!pulsado || lista == nullptr || lista->topLevelItemCount() == 0) {
      c.Falla(std::string("lista de ") + r.paso + " vacía");
    }
    c.Foto(r.paso);
  }
  if (!reintento_tomado) c.Falla("sin el reintento de los sucesos a la vista");
  // The report of the first fault, beside the faults list.
  if (PulsaNodo(c.Arbol(), ITEM_FALTAS)) {
    auto* faltas = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana());
    if (faltas != nullptr && faltas->topLevelItemCount() > 0) {
      faltas->setCurrentItem(faltas->topLevelItem(0));
      if (PulsaBoton(c.Vista(), ID_CMD_DETALLES) && c.Vista()->Companero() != nullptr) {
        c.Foto("informe_falta");
      } else {
        c.Falla("sin informe de la falta");
      }
    }
  }
  // The events' time column narrowed by the user, the status shown and the
  // events again: the column as the user left it.
  if (PulsaNodo(c.Arbol(), ITEM_SUCESOS)) {
    if (auto* sucesos = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana())) {
      prueba::ArrastraDivisor(sucesos, 1, 90);
      if (!PulsaNodo(c.Arbol(), ITEM_GRP_ESTADO) || !PulsaNodo(c.Arbol(), ITEM_SUCESOS)) {
        c.Falla("no se vuelve a los sucesos");
      } else if (auto* otra = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana());
                 otra == nullptr || otra->columnWidth(1) != 90) {
        c.Falla("la columna de la hora no guarda su anchura");
      }
      c.Foto("sucesos_tras_cambio");
    }
  }
  return c.Bien();
}

// Road 5: the oscillography list read from the device.
bool Camino5(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 5);
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, false)) return false;
  if (!PulsaNodo(c.Arbol(), ITEM_OSCILOS)) return c.Falla("sin nodo de oscilos");
  bool pulsado = false;
  ConModales(
      [](QWidget* w) {
        if (auto* d = dynamic_cast<CPedirRegsDialog*>(w)) {
          const int i = d->Combo()->findData(0);
          if (i >= 0) d->Combo()->setCurrentIndex(i);
          d->accept();
        }
      },
      [&] { pulsado = PulsaBoton(c.Vista(), ID_CMD_PEDIR); });
  auto* lista = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana());
  if (!pulsado || lista == nullptr || lista->topLevelItemCount() == 0) return c.Falla("lista de oscilos vacía");
  c.Foto("oscilos");
  // The start column narrowed by the user, the status shown and the list
  // again: the column as the user left it.
  prueba::ArrastraDivisor(lista, 1, 90);
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_ESTADO) || !PulsaNodo(c.Arbol(), ITEM_OSCILOS)) {
    return c.Falla("no se vuelve a los oscilos");
  }
  lista = dynamic_cast<QTreeWidget*>(c.Vista()->Panel()->Ventana());
  if (lista == nullptr || lista->columnWidth(1) != 90) c.Falla("la columna de inicio no guarda su anchura");
  c.Foto("oscilos_tras_cambio");
  return c.Bien();
}

// Road 6: the synchrophasors of a live LPDF7300 and their phasor diagram.
bool Camino6(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 6);
  if (!c.Rele(datos, "sesion_LPDF7300.txt") || !Comunica(c, false)) return false;
  if (!PulsaNodo(c.Arbol(), ITEM_SINCROFASORES)) return c.Falla("sin nodo de sincrofasores");
  auto* lista = dynamic_cast<CSincroFasoresListCtrl*>(c.Vista()->Panel());
  if (lista == nullptr || !PulsaBoton(c.Vista(), ID_CMD_PEDIR) || lista->topLevelItemCount() == 0) {
    return c.Falla("lista de sincrofasores vacía");
  }
  // The diagrams open over the list: moved below it, as a user drags them.
  CSincGrafico* diagrama = nullptr;
  const QPoint abajo = lista->viewport()->mapToGlobal(QPoint(0, lista->viewport()->height() / 2));
  for (int g = 0, n = 0; g < 4; ++g) {
    if (CSincGrafico* d = lista->Diagrama(g)) {
      d->window()->move(abajo + QPoint(40 * n, 30 * n));
      ++n;
      diagrama = d;
    }
  }
  if (diagrama == nullptr) return c.Falla("sin diagrama fasorial");
  c.Foto("sincrofasores");
  // One diagram brought up whole.
  diagrama->window()->move(c.Marco()->frameGeometry().topLeft() + QPoint(300, 90));
  diagrama->window()->raise();
  c.FotoVentana("diagrama_fasorial", diagrama->window());
  return c.Bien();
}

// Archivo › Emular: the model at address 1 with its own configuration, among
// all those of the folder; with fotos, the two dialogs are taken. True when
// the session joined the tree.
bool EmulaConSuConfiguracion(Camino& c, const char* modelo, bool fotos) {
  const QString nombre = QString::fromLatin1(modelo);
  bool emulado = false;
  AlAbrirModal([&](QWidget* w) {
    auto* emu = dynamic_cast<CDlgCfgEmu*>(w);
    if (emu == nullptr) return;
    const auto hallados = emu->Modelos()->findItems(nombre, Qt::MatchStartsWith);
    if (hallados.empty()) {
      emu->reject();
      return;
    }
    emu->Direcciones()->setCurrentRow(1);
    emu->Modelos()->setCurrentItem(hallados.front());
    emu->OnAsigna();
    if (fotos) c.Foto("emular", emu);
    AlAbrirModal([&](QWidget* w2) {
      auto* elec = dynamic_cast<CElecCfpCptDlg*>(w2);
      const auto propia = elec != nullptr ? elec->Lista()->findItems(QStringLiteral("CFG_") + nombre, Qt::MatchStartsWith)
                                          : QList<QTreeWidgetItem*>();
      if (propia.empty()) {
        w2->close();
        return;
      }
      elec->Lista()->setCurrentItem(propia.front());
      if (fotos) c.Foto("eleccion_configuracion", elec);
      elec->OnOK();
      emulado = true;
    });
    emu->OnOK();
  });
  c.Marco()->Accion(ID_EMULAR)->trigger();
  return emulado && c.Arbol()->topLevelItemCount() == 1;
}

// Road 7: off line, Archivo › Emular an LPDF7200 with its configuration
// chosen; its settings shown, then their default values.
bool Camino7(const std::string& salida, const std::string& sufijo, const std::string&) {
  Camino c(salida, sufijo, 7);
  InstalaEleccionConfiguracion();
  struct Quita {
    ~Quita() { QuitaEleccionConfiguracion(); }
  } quita;
  c.FotoMenu("menu_emular", ID_EMULAR);
  if (!EmulaConSuConfiguracion(c, "LPDF7200", true)) return c.Falla("la emulación no se abre");
  c.Arbol()->expandAll();
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_AJUSTES)) return c.Falla("sin nodo de ajustes");
  // The reclosing group unfolded, as in the live road.
  LOGICAL_DEVICE* ld = Equipo(c);
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(c.Vista()->Panel());
  NODO_AJUSTE* a = BuscaAjustePorAcronimo("R79_T_REPOSICION", ld->p_grp_ajs);
  const int fila = l != nullptr && a != nullptr ? prueba::FilaAjuste(l, a) : -1;
  if (fila < 0) return c.Falla("sin el ajuste R79_T_REPOSICION en la lista");
  l->scrollToItem(l->topLevelItem(fila), QAbstractItemView::PositionAtCenter);
  c.Foto("ajustes");
  // Printed before any value: the box says how an emulation gets them.
  bool tablas = false;
  AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CElecTablasDlg*>(w);
    auto* aceptar = dynamic_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (d == nullptr || aceptar == nullptr) return;
    tablas = true;
    c.EsperaCaja("imprimir_sin_valores");
    aceptar->click();
  });
  if (!PulsaBoton(c.Vista(), ID_CMD_IMPRIMIR) || !tablas) return c.Falla("sin imprimir");
  bool defecto = false;
  AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CElecTablasDlg*>(w);
    auto* aceptar = dynamic_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (d == nullptr || aceptar == nullptr) return;
    c.Foto("valores_defecto", d);
    defecto = true;
    aceptar->click();
  });
  if (!PulsaBoton(c.Vista(), ID_CMD_AJUSTES_DEFECTO) || !defecto) return c.Falla("sin valores por defecto");
  c.Foto("ajustes_defecto");
  return c.Bien();
}

// Road 7 again with an emulated RQMA4000 and its configuration: its settings
// unfolded, then their default values, the columns fitted to them.
bool Camino7Xum(const std::string& salida, const std::string& sufijo, const std::string&) {
  Camino c(salida, sufijo, 7);
  InstalaEleccionConfiguracion();
  struct Quita {
    ~Quita() { QuitaEleccionConfiguracion(); }
  } quita;
  if (!EmulaConSuConfiguracion(c, "RQMA4000", false)) return c.Falla("la emulación XUM no se abre");
  c.Arbol()->expandAll();
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_AJUSTES)) return c.Falla("sin nodo de ajustes XUM");
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(c.Vista()->Panel());
  if (l == nullptr) return c.Falla("sin lista de ajustes XUM");
  l->OnComandoMenu(600);
  l->OnComandoMenu(601);
  c.Foto("xum_ajustes");
  bool defecto = false;
  AlAbrirModal([&](QWidget* w) {
    auto* aceptar = dynamic_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (dynamic_cast<CElecTablasDlg*>(w) == nullptr || aceptar == nullptr) return;
    defecto = true;
    aceptar->click();
  });
  if (!PulsaBoton(c.Vista(), ID_CMD_AJUSTES_DEFECTO) || !defecto) return c.Falla("sin valores por defecto XUM");
  c.Foto("xum_ajustes_defecto");
  return c.Bien();
}

// Road 8: Herramientas › Validación del fichero de ajustes, with a CID
// configuration; the result shown.
bool Camino8(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 8);
  // The settings file and the CID where a user keeps them.
  const fs::path carpeta = ObtenTarsyCfg()->GetPathSets();
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  platform::CopyToRegularFile((fs::path(datos) / "pruebas/fileset/LPDF7200.xml").string(), (carpeta / "LPDF7200.xml").string());
  platform::CopyToRegularFile((fs::path(datos) / "pruebas/cid_tcf/LPDF7200.cid").string(), (carpeta / "LPDF7200.cid").string());
  c.FotoMenu("menu_herramientas", ID_VALIDAR_AJUSTES);
  bool abierto = false;
  bool resultado = false;
  AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CDlgValidar*>(w);
    if (d == nullptr) return;
    abierto = true;
    d->Fichero()->setText(QString::fromStdString((carpeta / "LPDF7200.xml").string()));
    // The model clicked in the list, which fills the chosen one.
    const auto modelo = d->Modelos()->findItems(QStringLiteral("LPDF7200"), Qt::MatchExactly);
    if (!modelo.empty()) {
      d->Modelos()->scrollToItem(modelo.front());
      QTest::mouseClick(d->Modelos()->viewport(), Qt::LeftButton, Qt::NoModifier,
                        d->Modelos()->visualItemRect(modelo.front()).center());
    }
    if (d->ModeloElegido()->text() != QStringLiteral("LPDF7200")) c.Falla("el modelo elegido no sigue a la lista");
    d->Config()->setText(QString::fromStdString((carpeta / "LPDF7200.cid").string()));
    c.Foto("validar", d);
    AlAbrirModal([&](QWidget* w2) {
      if (w2->objectName() != QStringLiteral("VisorTexto")) return;
      resultado = true;
      c.Foto("resultado", w2);
      qobject_cast<QDialog*>(w2)->accept();
    }, d);
    if (auto* aceptar = qobject_cast<QPushButton*>(ItemDialogo(d, ID_ACEPTAR))) aceptar->click();
    if (d->isVisible()) d->reject();
  });
  QAction* validar = c.Marco()->Accion(ID_VALIDAR_AJUSTES);
  if (validar == nullptr || !validar->isEnabled()) return c.Falla("sin el comando de validación");
  validar->trigger();
  if (!abierto) return c.Falla("el diálogo de validación no se abre");
  if (!resultado) return c.Falla("la validación no muestra su resultado");
  return c.Bien();
}

// Road 9: a settings file of another model (the shipped LPDF7300 sample)
// chosen by mistake in the import of a live LPDF7200's settings: the
// question that names both models, answered with its default, Cancel.
bool Camino9(const std::string& salida, const std::string& sufijo, const std::string& datos) {
  Camino c(salida, sufijo, 9);
  const fs::path carpeta = ObtenTarsyCfg()->GetPathSets();
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  const fs::path fichero = carpeta / "otro_modelo.xml";
  platform::CopyToRegularFile((fs::path(datos) / "pruebas/fileset/otro_modelo.xml").string(), fichero.string());
  if (!c.Rele(datos, "sesion_LPDF7200.txt") || !Comunica(c, false)) return false;
  LOGICAL_DEVICE* ld = Equipo(c);
  if (!PulsaNodo(c.Arbol(), ITEM_GRP_AJUSTES)) return c.Falla("sin nodo de ajustes");
  if (!PulsaBoton(c.Vista(), ID_CMD_PEDIR) || !ld->hay_ajustes_remotos) return c.Falla("los ajustes no se leen");
  if (!PulsaBoton(c.Vista(), ID_CMD_ACEPTAR_AJUSTES)) return c.Falla("no se aceptan los ajustes del equipo");
  NODO_AJUSTE* z1 = BuscaAjustePorAcronimo("Z1_X", ld->p_grp_ajs);
  if (z1 == nullptr) return c.Falla("sin el ajuste Z1_X");
  const int diferencias = ld->tot_diffs;
  bool elegido = false;
  AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CElec_AJS_imp_Dlg*>(w);
    if (d == nullptr) {
      w->close();
      return;
    }
    d->selectFile(QString::fromStdString(fichero.string()));
    d->OnFileNameChange();
    c.Foto("importar_otro_modelo", d);
    elegido = true;
    c.EsperaCaja("pregunta_otro_modelo");
    static_cast<QDialog*>(d)->accept();
  });
  if (!PulsaBoton(c.Vista(), ID_CMD_ABRIR)) return c.Falla("sin el botón de importar");
  if (!elegido) return c.Falla("el diálogo de importar no se abre");
  Espera(300);
  if (ld->tot_diffs != diferencias) return c.Falla("Cancelar ha importado valores del otro modelo");
  c.Foto("otro_modelo_cancelado");
  return c.Bien();
}

}  // namespace

bool CapturasCaminos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos) {
  PreparaCatalogos(dir_datos);
  bool todo = true;
  for (const auto& camino : {Camino1, Camino2, Camino3, Camino4, Camino5, Camino6, Camino7, Camino7Xum, Camino8, Camino9}) {
    todo &= camino(salida, sufijo, dir_datos);
  }
  return todo;
}
