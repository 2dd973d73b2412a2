#include "app/ventana_principal.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/acerca_de_dlg.h"
#include "app/arbol_sesiones.h"
#include "app/barra_estado.h"
#include "app/busqueda_rele_dlg.h"
#include "app/cfg_sesion_dlg.h"
#include "app/comando_oscilo_dlg.h"
#include "app/host_qt.h"
#include "widgets/dibujo.h"
#include "widgets/dlg_cancelar_qt.h"
#include "app/idiomas.h"
#include "app/menu_recientes.h"
#include "widgets/recursos.h"
#include "app/sbs_dlg.h"
#include "widgets/traduce.h"
#include "app/usuarios_dlg.h"
#include "app/validar_dlg.h"
#include "app/ventana_traza.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/sesiones_ui.h"
#include "platform/read_regular.h"
#include "platform/ini_file.h"
#include "sessions/cambio_puertos.h"

namespace {

CVentanaPrincipal* g_ventana = nullptr;

constexpr int kAnchoArbol = 225;
constexpr int64_t kSegundosParpadeo = 7;
constexpr int kIdsFormatoFecha = 400;  // the date and time of the status line

QString DeUtf8(const char* texto) {
  return QString::fromUtf8(texto != nullptr ? texto : "");
}

std::string& ProgramaWeb() {
  static std::string programa = "xdg-open";
  return programa;
}

// The mark of the user's access level, in the menu bar's corner; the frame
// says how it is drawn.
class MarcaNivel : public QWidget {
 public:
  MarcaNivel(CVentanaPrincipal* marco, QWidget* padre) : QWidget(padre), marco_(marco) {}
  QSize sizeHint() const override { return QSize(24, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const int id = IconoNivelAcceso();
    if (id < 0) return;
    const QImage bitmap = BitmapRecurso(id);
    if (bitmap.isNull()) return;
    QPainter dc(this);
    // Bottom-right corner 3 pixels in from the right and 1 up from the bottom.
    const QRect sitio = rect().adjusted(0, 0, -3, -1);
    DibujaBitmapEsquina(&dc, bitmap, sitio,
                        marco_->MarcaConOr() ? QPainter::RasterOp_SourceOrDestination
                                             : QPainter::CompositionMode_Source);
  }

 private:
  CVentanaPrincipal* marco_;
};

// The open sessions are closed first; the box also says how the user closes
// one.
void AvisaCerrarSesiones() {
  // One translation at a time: the translator answers in one shared buffer.
  std::string texto = Traduce("Debe cerrar previamente las sesiones abiertas");
  texto += "\n";
  texto += Traduce("Para cerrar una sesión, elíjala en el árbol de la izquierda y pulse «Eliminar sesión» en la "
                   "barra del árbol, o la tecla Supr.");
  MensajeBox("%s", texto.c_str());
}

// An exchange with a device runs on this thread and lets the window's
// events run while it waits: the cancel dialog of a long transfer, or the
// status line's pump between frames.
bool IntercambioEnCurso() {
  return HayDlgCancelar() || BombeoImpresionEnCurso();
}

}  // namespace

CVentanaPrincipal* VentanaPrincipal() {
  return g_ventana;
}

ESTADO_COMANDOS EstadoComandosActual() {
  ESTADO_COMANDOS e;
  e.sesiones = DameNumSesiones();
  e.sesiones_emulacion = CuentaSesionesEmulacion();
  if (const TarsyFendral* f = TarsyFendralPrograma()) {
    e.perfil_fendral = f->GetPerfilCSV() != nullptr;
    e.idioma_fendral = f->GetIdiomaTexto() != nullptr;
  }
  return e;
}

bool ComandoHabilitado(int id, const ESTADO_COMANDOS& e) {
  // A recent installation opens as "Instalaciones" does: under its rule.
  if (id >= IDM_ULT_SBS_0 && id < IDM_ULT_SBS_0 + kIdsUltimasSbs) return ComandoHabilitado(ID_INSTALACIONES, e);
  switch (id) {
    case ID_INSTALACIONES:
    case ID_VALIDAR_AJUSTES: return e.sesiones == 0;
    case ID_EMULAR: return !e.perfil_fendral || e.sesiones_emulacion == 0;
    case ID_IDIOMA: return !e.idioma_fendral;
    default: return true;
  }
}

QRect LeePosicionVentana(const std::string& path, const QSize& pantalla) {
  int x = 0, y = 0, ancho = 0, alto = 0;
  int leidos = 0;
  // Only a regular file: a FIFO at its name is never waited on.
  std::string texto;
  if (platform::ReadRegularFile(path, &texto, nullptr, 4096)) {
    leidos = std::sscanf(texto.c_str(), "%d, %d, %d, %d", &x, &y, &ancho, &alto);
  }
  if (leidos != 4 || x <= -30000 || y <= -30000) {
    const int margen_x = pantalla.width() / 10;
    const int margen_y = pantalla.height() / 10;
    return QRect(margen_x, margen_y, pantalla.width() - 2 * margen_x, pantalla.height() - 2 * margen_y);
  }
  return QRect(x, y, ancho, alto);
}

QRect ColocaMarcoEnArea(const QRect& marco, const QMargins& borde, const QRect& area) {
  return DentroDeArea(marco.marginsAdded(borde), area).marginsRemoved(borde);
}

bool EscribePosicionVentana(const std::string& path, const QRect& r) {
  // A temporary file renamed over the old one: a crash never leaves half a line.
  return platform::ReplaceFileContents(path, Formato("%d, %d, %d, %d\n", r.x(), r.y(), r.width(), r.height()));
}

std::string TituloVentanaPrincipal() {
  const TarsyFendral* f = TarsyFendralPrograma();
  if (f != nullptr && f->LanzadoPorFendral()) {
    // The hand-over's arguments in their places, a "-PWS" value masked as
    // the trace masks it: the title shows what was handed over, never a
    // password typed among it.
    const char* const hechos[] = {"",
                                  f->GetIdiomaTexto(),
                                  f->GetPerfilCSV(),
                                  f->GetIdentConfig(),
                                  f->GetCSVCID2Tarsy(),
                                  f->GetCSVTarsy2CID(),
                                  f->GetParam6(),
                                  f->GetChkSum(),
                                  f->GetPathCfg(),
                                  f->GetNuevoChk()};
    std::vector<std::string> argumentos;
    for (const char* a : hechos) argumentos.emplace_back(a != nullptr ? a : "");
    const std::vector<std::string> seguros = EnmascaraArgumentos(argumentos);
    std::string t = " [Vantor Rivo tool";
    if (f->GetPerfilCSV() != nullptr) t += " ," + seguros[2];
    if (f->GetIdentConfig() != nullptr) t += " ," + seguros[3];
    if (f->GetNuevoChk() != nullptr) t += " ,New Chk: " + seguros[9];
    return t + "]";
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  std::string t = "Setara";
  if (cfg != nullptr) {
    t += Formato("-%s", cfg->GetVersionPrograma());
    t += Formato(" db[%s]", cfg->GetVersionBaseDatos());
  }
  return t;
}

CSplitterWndEx::CSplitterWndEx(QWidget* padre) : QSplitter(Qt::Horizontal, padre) {
  setChildrenCollapsible(false);
}

void CSplitterWndEx::PonAnchos(const QList<int>& anchos) {
  ideales_ = anchos;
  setSizes(anchos);
}

void CSplitterWndEx::OcultaColumna(int columna) {
  ASERCION_TEXTO(count() > 1, "m_nCols > 1");
  ASERCION_TEXTO(columna < count(), "colHide < m_nCols");
  ASERCION_TEXTO(columna_oculta_ == -1, "m_nHidedCol == -1");
  if (columna < 0 || columna >= count() || columna_oculta_ != -1) return;
  QWidget* panel = widget(columna);
  // The next column takes the focus when the hidden one had it.
  if (panel->isAncestorOf(QApplication::focusWidget())) {
    widget((columna + 1) % count())->setFocus();
  }
  // The widths as they are now, when laid out, are the ones to come back to.
  const QList<int> ahora = sizes();
  int suma = 0;
  for (int a : ahora) suma += a;
  if (isVisible() && suma > 0) ideales_ = ahora;
  panel->hide();
  columna_oculta_ = columna;
}

void CSplitterWndEx::MuestraColumna() {
  ASERCION_TEXTO(columna_oculta_ != -1, "m_nHidedCol != -1");
  if (columna_oculta_ == -1) return;
  int total = 0;
  for (int a : sizes()) total += a;
  widget(columna_oculta_)->show();
  columna_oculta_ = -1;
  // Every column gets its kept width back but the last, which takes the rest
  // (the layout gives it that when the frame is not shown yet).
  QList<int> anchos = ideales_;
  while (anchos.size() < count()) anchos.append(0);
  if (!isVisible()) {
    setSizes(anchos);
    return;
  }
  int resto = total;
  for (int i = 0; i + 1 < anchos.size(); ++i) {
    anchos[i] = std::min(std::max(anchos[i], 0), std::max(resto, 0));
    resto -= anchos[i];
  }
  anchos.back() = std::max(resto, 0);
  setSizes(anchos);
}

CVentanaPrincipal::CVentanaPrincipal(Reloj reloj) : reloj_(std::move(reloj)) {
  TrazaPrintfHora("-6-1");
  titulo_ = TituloVentanaPrincipal();
  setWindowTitle(DeUtf8(titulo_.c_str()));
  setWindowIcon(IconoAplicacion());
  TrazaPrintfHora("-6-2");

  // The splitter: the tree with its initial width, the right-hand view with none.
  divisor_ = new CSplitterWndEx(this);
  arbol_ = new CSessView(divisor_);
  derecha_ = new CRightView(divisor_);
  // Each knows the other by its handle; the tree opens and closes the
  // right-hand column through the frame, which keeps that state.
  arbol_->FijaVentanaDerecha(derecha_->handle());
  derecha_->PonArbol(arbol_->handle());
  arbol_->FijaFendral(TarsyFendralPrograma());
  CSessView::ColumnaDerecha columna;
  columna.oculta = [this] { return divisor_->ColumnaOculta() == 1; };
  columna.muestra = [this] {
    if (divisor_->ColumnaOculta() == 1) divisor_->MuestraColumna();
    ambos_paneles_ = true;
  };
  columna.esconde = [this] {
    // With the tree hidden and no session left, nothing could bring it back.
    if (divisor_->ColumnaOculta() == 0) divisor_->MuestraColumna();
    divisor_->OcultaColumna(1);
    ambos_paneles_ = false;
  };
  arbol_->FijaColumnaDerecha(std::move(columna));
  arbol_->FijaBusquedaRele([this] { BuscaRele(); });
  divisor_->addWidget(arbol_);
  divisor_->addWidget(derecha_);
  // A wider frame widens the right-hand column; the tree keeps its width.
  divisor_->setStretchFactor(0, 0);
  divisor_->setStretchFactor(1, 1);
  divisor_->PonAnchos({kAnchoArbol, 0});
  setCentralWidget(divisor_);
  arbol_->setFocus();
  TrazaPrintfHora("-6-3");

  barra_ = new CStatusBarDC(this);
  setStatusBar(barra_);
  barra_->PonMarco(this);
  barra_->PonTituloMarco(DeUtf8(titulo_.c_str()));
  barra_->PreparaPaneles();
  CreaBotonesTraza();
  TrazaPrintfHora("-6-4");

  marca_ = new MarcaNivel(this, menuBar());
  menuBar()->setCornerWidget(marca_, Qt::TopRightCorner);
  CargaMenuPrincipal();
  TrazaPrintfHora("-6-5");

  // The program starts with the session tree alone.
  ambos_paneles_ = true;
  divisor_->OcultaColumna(1);
  ambos_paneles_ = false;
  TrazaPrintfHora("-6-6");

  temporizador_ = new QTimer(this);
  temporizador_->setInterval(1000);
  connect(temporizador_, &QTimer::timeout, this, &CVentanaPrincipal::OnTimer);
  temporizador_->start();
  // The status bar's input pump, during a transfer, lets the polled windows
  // have their input and drops the frame's ticks.
  PonTickBombeo(temporizador_, [this] {
    if (barra_ != nullptr) barra_->AvanzaReloj();
  });
  PonVentanasSondeadasBombeo([this](QWidget* w) {
    for (platform::WindowHandle h : sondeadas_) {
      if (dynamic_cast<QWidget*>(platform::WindowFromHandle(h)) == w) return true;
    }
    return false;
  });
  cierre_pendiente_ = new QTimer(this);
  cierre_pendiente_->setInterval(100);
  connect(cierre_pendiente_, &QTimer::timeout, this, &CVentanaPrincipal::AtiendeCierrePendiente);
  TrazaPrintfHora("-6-7");

  // The recent installations, newest first; none without a configuration.
  if (ObtenTarsyCfg() != nullptr) {
    ultimos_ = ListaUltimasSbs(RutaUltimos());
    CargaUltimos(ultimos_);
  } else {
    ultimos_ = ListaUltimasSbs(std::string());
  }

  Create();
  platform::SetMainWindow(handle());
  RegistraVentanaNotificaciones(arbol_->handle());
  g_ventana = this;
}

CVentanaPrincipal::~CVentanaPrincipal() {
  OnDestroy();
  PonTickBombeo(nullptr);
  PonVentanasSondeadasBombeo(nullptr);
  if (g_ventana == this) g_ventana = nullptr;
  if (platform::MainWindow() == handle()) platform::SetMainWindow(platform::kNoWindow);
  Destroy();
}

int64_t CVentanaPrincipal::Ahora() const {
  return reloj_ ? reloj_() : static_cast<int64_t>(std::time(nullptr));
}

bool CVentanaPrincipal::MarcaConOr() const {
  const int64_t ahora = Ahora();
  return ahora < fin_parpadeo_ && (ahora % 2) != 0;
}

QMenu* CVentanaPrincipal::Menu(const char* texto) {
  QMenu* menu = menuBar()->addMenu(DeUtf8(texto));
  connect(menu, &QMenu::aboutToShow, this, &CVentanaPrincipal::ActualizaComandos);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    ActualizaMenuRecientes(menu, 0, ultimos_, ComandoHabilitado(IDM_ULT_SBS_0, EstadoComandosActual()));
  });
  // The recent entries are rebuilt on every opening: their commands are
  // taken from the menu, not from each action.
  connect(menu, &QMenu::triggered, this, [this](QAction* accion) {
    const int id = IdComandoAccion(accion);
    if (EsIdReciente(ultimos_, id)) EjecutaComando(id);
  });
  connect(menu, &QMenu::hovered, this, &CVentanaPrincipal::TextoMenuResaltado);
  connect(menu, &QMenu::aboutToHide, this, [this] {
    barra_->TrataMensaje(WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>(CargaCadena(IDS_PREPARADO)), 0,
                         nullptr);
  });
  return menu;
}

QAction* CVentanaPrincipal::Comando(QMenu* menu, const char* texto, int id) {
  QAction* accion = AnadeComandoMenu(menu, DeUtf8(texto), id);
  connect(accion, &QAction::triggered, this, [this, id] { EjecutaComando(id); });
  acciones_.emplace_back(id, accion);
  return accion;
}

void CVentanaPrincipal::CargaMenuPrincipal() {
  menuBar()->clear();
  acciones_.clear();
  const TarsyFendral* f = TarsyFendralPrograma();
  const bool fendral = f != nullptr && f->LanzadoPorFendral();

  // Each text carries its Alt key ('&'); another language's come with its
  // translations in the language file.
  QMenu* archivo = Menu(TEXTO_ENTORNO("&Archivo"));
  Comando(archivo, TEXTO_ENTORNO("&Instalaciones"), ID_INSTALACIONES);
  Comando(archivo, TEXTO_ENTORNO("&Emular"), ID_EMULAR);
  archivo->addSeparator();
  Comando(archivo, TEXTO_ENTORNO("&Volcado pantalla..."), ID_VOLCADO_PANTALLA);
  archivo->addSeparator();
  Comando(archivo, TEXTO_ENTORNO("&Salir"), ID_SALIR);

  QMenu* ver = Menu(TEXTO_ENTORNO("&Ver"));
  QAction* barra = Comando(ver, TEXTO_ENTORNO("&Barra de estado"), ID_BARRA_ESTADO);
  barra->setCheckable(true);
  barra->setChecked(true);
  // Ticked while the session tree shows.
  Comando(ver, TEXTO_ENTORNO("&Panel izquierdo"), ID_PANEL_IZQUIERDO)->setCheckable(true);

  QMenu* herramientas = Menu(TEXTO_ENTORNO("&Herramientas"));
  if (!fendral) {
    Comando(herramientas, TEXTO_ENTORNO("&Usuarios"), ID_USUARIOS);
    Comando(herramientas, TEXTO_ENTORNO("&Idioma"), ID_IDIOMA);
    herramientas->addSeparator();
  }
  Comando(herramientas, TEXTO_ENTORNO("Visualizador &Oscilos"), ID_VISOR_OSCILOS);
  Comando(herramientas, TEXTO_ENTORNO("&Validación del fichero de ajustes"), ID_VALIDAR_AJUSTES);

  if (!fendral) {
    QMenu* ayuda = Menu(TEXTO_ENTORNO("Ay&uda"));
    Comando(ayuda, TEXTO_ENTORNO("&Web Vantor..."), ID_WEB);
    Comando(ayuda, TEXTO_ENTORNO("&Acerca de..."), ID_ACERCA_DE);
  }
  TraduceMenu(menuBar());
  ActualizaComandos();
  barra_->PreparaPaneles();
  barra_->PonBordes(width(), isMaximized());
  setWindowTitle(DeUtf8(titulo_.c_str()));
  barra_->TrataMensaje(WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>(CargaCadena(IDS_PREPARADO)), 0,
                       nullptr);
}

QAction* CVentanaPrincipal::Accion(int id) const {
  for (const auto& [i, a] : acciones_) {
    if (i == id) return a;
  }
  return nullptr;
}

void CVentanaPrincipal::ActualizaComandos() {
  const ESTADO_COMANDOS estado = EstadoComandosActual();
  for (const auto& [id, accion] : acciones_) accion->setEnabled(ComandoHabilitado(id, estado));
  if (QAction* barra = Accion(ID_BARRA_ESTADO)) barra->setChecked(!barra_->isHidden());
  if (QAction* panel = Accion(ID_PANEL_IZQUIERDO)) panel->setChecked(divisor_->ColumnaOculta() != 0);
}

void CVentanaPrincipal::TextoMenuResaltado(QAction* accion) {
  const int id = IdComandoAccion(accion);
  std::string texto;
  if (EsIdReciente(ultimos_, id)) {
    TextoEstadoReciente(texto, ultimos_, id, CargaCadena(kIdsFormatoFecha));
  } else if (id != 0 && accion->menu() == nullptr && !accion->isSeparator()) {
    texto = CargaCadena(id);
  }
  barra_->TrataMensaje(WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>(texto.c_str()), 0, nullptr);
}

void CVentanaPrincipal::EjecutaComando(int id) {
  if (!ComandoHabilitado(id, EstadoComandosActual())) return;
  if (EsIdReciente(ultimos_, id)) {
    OnUltimaInstalacion(id);
    return;
  }
  switch (id) {
    case ID_SALIR: OnSalir(); break;
    case ID_BARRA_ESTADO: barra_->setVisible(barra_->isHidden()); break;
    case ID_PANEL_IZQUIERDO:
    case ID_PANEL_IZQUIERDO_TECLA: AlternaPanelIzquierdo(); break;
    case ID_INSTALACIONES: ComandoInstalaciones(this, &ultimos_, [this] { return Ahora(); }); break;
    case ID_EMULAR: OnEmular(); break;
    case ID_USUARIOS: OnUsuarios(); break;
    case ID_IDIOMA: OnIdioma(); break;
    case ID_WEB: OnWeb(); break;
    case ID_VOLCADO_PANTALLA: OnVolcadoPantalla(); break;
    case ID_ACERCA_DE: OnAcercaDe(); break;
    case ID_VISOR_OSCILOS: ComandoVisorOscilos(this); break;
    case ID_VALIDAR_AJUSTES: ComandoValidarAjustes(this); break;
    case ID_LOGS:
      ASERCION_TEXTO(logs_ != nullptr, "p_button != NULL");
      if (logs_ != nullptr) OnCasillaLogs(logs_->checkState());
      break;
    case ID_RESET_LOGS: OnResetLogs(); break;
    case ID_VER_LOGS: OnVerLogs(this); break;
    default: break;
  }
}

void CVentanaPrincipal::CreaBotonesTraza() {
  // Dark red and navy, as the pane draws its own texts.
  logs_ = new QCheckBox(QStringLiteral("logs"), barra_);
  logs_->setObjectName(QStringLiteral("id_%1").arg(ID_LOGS));
  logs_->setLayoutDirection(Qt::RightToLeft);
  logs_->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
  logs_->setChecked(false);
  connect(logs_, &QCheckBox::clicked, this, [this] { EjecutaComando(ID_LOGS); });
  auto* reset = new QPushButton(barra_);
  reset->setObjectName(QStringLiteral("id_%1").arg(ID_RESET_LOGS));
  reset->setIcon(QIcon(QPixmap::fromImage(BitmapRecurso(IDB_RESET_LOGS))));
  reset->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
  reset->setToolTip(QStringLiteral("reset"));
  connect(reset, &QPushButton::clicked, this, [this] { EjecutaComando(ID_RESET_LOGS); });
  auto* ver = new QPushButton(barra_);
  ver->setObjectName(QStringLiteral("id_%1").arg(ID_VER_LOGS));
  ver->setIcon(QIcon(QPixmap::fromImage(BitmapRecurso(IDB_VER_LOGS))));
  ver->setToolTip(QStringLiteral("view"));
  connect(ver, &QPushButton::clicked, this, [this] { EjecutaComando(ID_VER_LOGS); });
  for (QPushButton* b : {reset, ver}) ASERCION_TEXTO(!b->icon().isNull(), "res == TRUE");
  barra_->PonBotonesTraza({logs_, reset, ver});
}

bool CVentanaPrincipal::OnSalir() {
  if (DameNumSesiones() != 0) {
    AvisaCerrarSesiones();
    return false;
  }
  OnDestroy();
  hide();
  platform::PostQuitMessage(0);
  return true;
}

void CVentanaPrincipal::closeEvent(QCloseEvent* evento) {
  if (destruida_) {
    evento->accept();
    return;
  }
  // A box opened here would hold the exchange that let the request in
  // until the user closed it: no frame, no "Cancelar". The request is
  // answered once the exchange is over.
  if (IntercambioEnCurso()) {
    evento->ignore();
    cierre_pendiente_->start();
    return;
  }
  if (DameNumSesiones() != 0) {
    evento->ignore();
    AvisaCerrarSesiones();
    return;
  }
  OnDestroy();
  evento->accept();
  platform::PostQuitMessage(0);
}

void CVentanaPrincipal::AtiendeCierrePendiente() {
  // The exchange's own box, or any other, is answered first.
  if (IntercambioEnCurso() || QApplication::activeModalWidget() != nullptr) return;
  cierre_pendiente_->stop();
  close();
  ++cierres_diferidos_atendidos_;
}

bool CVentanaPrincipal::CierrePendiente() const {
  return cierre_pendiente_->isActive();
}

void CVentanaPrincipal::changeEvent(QEvent* evento) {
  // A caption used for progress goes back to the title once the frame is
  // active again.
  if (evento->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) setWindowTitle(DeUtf8(titulo_.c_str()));
    marca_->update();
  }
  QMainWindow::changeEvent(evento);
}

void CVentanaPrincipal::OnDestroy() {
  if (destruida_) return;
  destruida_ = true;
  if (const TarsyCfg* cfg = ObtenTarsyCfg()) {
    // The frame's own rectangle, without the window manager's border: the
    // next start gives it back as it is, whatever border the desktop adds.
    QRect r = geometry();
    // A minimised frame gives the placement Windows reports for it, which
    // the next start replaces with the default one.
    if (isMinimized()) r.moveTo(-32000, -32000);
    EscribePosicionVentana(cfg->GetPathPosicion(), r);
  }
  BorraSeccionCriticaPuertos();
  if (!ultimos_.path.empty()) GuardaUltimos(ultimos_);
}

bool CVentanaPrincipal::AbreInstalacion(const std::string& path) {
  return ::AbreInstalacion(this, path, &ultimos_, [this] { return Ahora(); });
}

void CVentanaPrincipal::OnUltimaInstalacion(int id) {
  ASERCION_TEXTO(IDM_ULT_SBS_0 <= id && id < IDM_ULT_SBS_0 + kIdsUltimasSbs,
                 "IDM_ULT_SBS_0 <= nID && nID < IDM_ULT_SBS_0 + 50");
  const int64_t i = static_cast<int64_t>(id) - IDM_ULT_SBS_0;
  const bool hay = i >= 0 && i < static_cast<int64_t>(ultimos_.entradas.size());
  ASERCION_TEXTO(hay, "IDM_ULT_SBS_0 <= nID && (int) nID < IDM_ULT_SBS_0 + cab_ult_sbss.n_ults");
  if (!hay) return;
  // A copy: opening the installation reorders the list.
  const std::string path = ultimos_.entradas[static_cast<std::size_t>(i)].path;
  INSTALACION_SBS sbs;
  if (LeeFicheroSbs(&sbs, path)) {
    AbreInstalacion(path);
  } else {
    MensajeBoxId(IDS_NO_EXISTE_SUBESTACION);
    BorraUltimo(ultimos_, path);
  }
}

void CVentanaPrincipal::AlternaPanelIzquierdo() {
  if (DameNumSesiones() != 0) {
    if (ambos_paneles_) {
      divisor_->OcultaColumna(0);
    } else if (divisor_->ColumnaOculta() != -1) {
      divisor_->MuestraColumna();
    }
    ambos_paneles_ = !ambos_paneles_;
  }
  // The menu's tick follows the tree, also when the click changed nothing.
  ActualizaComandos();
}

void CVentanaPrincipal::OnTimer() {
  ++ticks_;
  if (lmCallCtrl* lm = ObtenLmCallCtrl()) {
    lm->SondeaProceso();
  } else {
    TrazaPrintf("Llamada a ptlmCC sin iniciar el objeto.");
  }
  if (Ahora() < fin_parpadeo_ || ticks_ == 1) marca_->update();
  barra_->Tick();
  // A copy: a polled window may leave the list from inside its own tick.
  const std::vector<platform::WindowHandle> ventanas = sondeadas_;
  const auto segundos = static_cast<platform::WParam>(static_cast<uint32_t>(Ahora()));
  for (platform::WindowHandle v : ventanas) EnviaMensajeHwnd(v, WM_SONDEO, segundos, 0);
}

void CVentanaPrincipal::BuscaRele() {
  // The search shows the port pane from now on, with the ports it offers.
  barra_->PonPanelPuertos(true);
  ActualizaPanelPuertos(puertos_);
  CDlgSearchRele dialogo(puertos_, this);
  dialogo.exec();
}

void CVentanaPrincipal::ActualizaPanelPuertos(const MAPA_PUERTOS& puertos) {
  if (&puertos != &puertos_) puertos_ = puertos;
  barra_->ActualizaPanelPuertos(puertos_);
}

void CVentanaPrincipal::OnDeviceChange(unsigned evento) {
  const CambioPuertos cambio = AtiendeCambioDispositivos(&puertos_, evento);
  if (!cambio.tratado) return;
  // The COM pane flashes red when a port went, green when one came.
  auto destello = [this](uint32_t color) {
    barra_->PonColorPuertos(color);
    ActualizaPanelPuertos(puertos_);
    QApplication::beep();
    barra_->PonColorPuertos(kColorPuertosCom);
    ActualizaPanelPuertos(puertos_);
  };
  if (!cambio.diferencia.quitados.empty()) destello(RGBBarra(255, 0, 0));
  if (!cambio.diferencia.anadidos.empty()) destello(RGBBarra(0, 255, 0));
}

void CVentanaPrincipal::resizeEvent(QResizeEvent* evento) {
  QMainWindow::resizeEvent(evento);
  barra_->PonBordes(width(), isMaximized());
}

void CVentanaPrincipal::ColocaAlMostrar() {
  colocando_ = true;
  // The window's exposure tells that the manager framed it.
  if (QWindow* w = windowHandle()) w->installEventFilter(this);
  QTimer::singleShot(0, this, [this] { ColocaEnPantalla(); });
}

bool CVentanaPrincipal::ColocaEnPantalla() {
  if (!isVisible() || isMinimized() || isMaximized() || isFullScreen()) return false;
  const QScreen* pantalla = screen();
  if (pantalla == nullptr) return false;
  const QRect area = pantalla->availableGeometry();
  const QRect borde = frameGeometry();
  if (area.contains(borde)) return false;
  const QRect propio = geometry();
  const QMargins grosor(propio.left() - borde.left(), propio.top() - borde.top(), borde.right() - propio.right(),
                        borde.bottom() - propio.bottom());
  const QRect nuevo = ColocaMarcoEnArea(propio, grosor, area);
  if (nuevo == propio) return false;
  setGeometry(nuevo);
  return true;
}

bool CVentanaPrincipal::event(QEvent* evento) {
  const bool r = QMainWindow::event(evento);
  if (colocando_) {
    switch (evento->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show: ColocaEnPantalla(); break;
      case QEvent::WindowActivate:
        // The manager has framed and placed it: from here the frame goes
        // where the user takes it.
        ColocaEnPantalla();
        colocando_ = false;
        if (QWindow* w = windowHandle()) w->removeEventFilter(this);
        break;
      default: break;
    }
  }
  return r;
}

bool CVentanaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
  if (colocando_ && evento->type() == QEvent::Expose && objeto == windowHandle()) {
    // Looked at once the exposure is handled: the border is known by then.
    QTimer::singleShot(0, this, [this] {
      if (colocando_) ColocaEnPantalla();
    });
  }
  return QMainWindow::eventFilter(objeto, evento);
}

platform::LResult CVentanaPrincipal::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  platform::LResult resultado = 0;
  if (barra_->TrataMensaje(id, wparam, lparam, &resultado)) return resultado;
  switch (id) {
    case WM_ALTERNA_PANEL_IZQUIERDO: AlternaPanelIzquierdo(); return 0;
    case WM_PANELES_VISIBLES: return ambos_paneles_ ? 1 : 0;
    case WM_REGISTRA_SONDEO: sondeadas_.push_back(static_cast<platform::WindowHandle>(wparam)); return 0;
    case WM_QUITA_SONDEO: {
      auto pos = std::find(sondeadas_.begin(), sondeadas_.end(), static_cast<platform::WindowHandle>(wparam));
      ASERCION_TEXTO(pos != sondeadas_.end(), "pos != NULL");
      if (pos != sondeadas_.end()) sondeadas_.erase(pos);
      return 0;
    }
    case WM_PARPADEO_NIVEL:
      fin_parpadeo_ = Ahora() + kSegundosParpadeo;
      marca_->update();
      return 0;
    case WM_REPINTA_AJUSTES:
      if (ambos_paneles_) derecha_->RepintaAjustes();
      arbol_->RepintaArbol();
      return 0;
    case WM_AVISA_SIN_SESIONES: AvisaSiNoHaySesiones(); return 0;
    case platform::kMsgDeviceChange: OnDeviceChange(static_cast<unsigned>(wparam)); return 1;
    case platform::kMsgCommand: EjecutaComando(static_cast<int>(wparam & 0xFFFF)); return 0;
    default: return 0;
  }
}

void CVentanaPrincipal::OnEmular() {
  if (TablaPerfiles().Numero() == 0) {
    MensajeBox("%s", Traduce("No hay perfiles instalados"));
    return;
  }
  DialogoEmular(this);
}

void CVentanaPrincipal::OnUsuarios() {
  if (EsSuperusuario()) {
    GestionaUsuarios(this);
  } else {
    CompruebaPermiso(40);
  }
}

void CVentanaPrincipal::OnIdioma() {
  if (DameNumSesiones() != 0) {
    AvisaCerrarSesiones();
    return;
  }
  bool utilizable = false;
  CDlgIdiomas dialogo(this, &utilizable);
  const int idioma = dialogo.Ejecuta();
  if (idioma == -1) return;
  TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return;
  cfg->SetIdioma(idioma);
  LiberaTraductor();
  if (!InicTraductor(cfg->GetPathIdiomas(), true)) MensajeFallo("%s", Traduce("Falla InicTraductor"));
  CargaTraduccionesQt(IdiomaActual());
  CargaMenuPrincipal();
}

void CVentanaPrincipal::FijaProgramaWeb(const std::string& programa) {
  ProgramaWeb() = programa;
}

void CVentanaPrincipal::OnWeb() {
  // The desktop's browser opens the page; the address is the one argument.
  if (!QProcess::startDetached(QString::fromStdString(ProgramaWeb()), {DeUtf8(kDireccionWebVantor)})) {
    TrazaPrintf("No se abre %s con %s", kDireccionWebVantor, ProgramaWeb().c_str());
  }
}

void CVentanaPrincipal::OnAcercaDe() {
  CDlgAcercaDe dialogo(this);
  dialogo.exec();
}

void CVentanaPrincipal::OnVolcadoPantalla() {
  QPrinter impresora(QPrinter::HighResolution);
  QPrintDialog dialogo(&impresora, this);
  dialogo.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialogo.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialogo.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialogo.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  if (dialogo.exec() != QDialog::Accepted) return;
  ImprimeVentana(&impresora);
}

void CVentanaPrincipal::ImprimeVentana(QPrinter* impresora) {
  // The screen repaints before it is copied.
  QCoreApplication::processEvents();
  const QImage imagen = grab().toImage().convertToFormat(QImage::Format_RGB888);
  ASERCION_TEXTO(!imagen.isNull(), "pBitmapBits != NULL");
  impresora->setFullPage(true);
  QPainter dc;
  if (!dc.begin(impresora)) {
    AsercionFallida(__FILE__, __LINE__, "hPrinterDC != NULL");
    return;
  }
  dc.drawImage(QRect(0, 0, impresora->width(), impresora->height()), imagen);
  dc.end();
}
