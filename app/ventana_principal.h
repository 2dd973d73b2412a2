#pragma once
// The program's one top-level frame: the session tree on the left and the
// right-hand view on the right of a two-column splitter, the status bar, the
// main menu and its commands, the windows that get the one-second polling
// tick, the COM ports present and the access-level mark in the menu bar's
// corner. It is a window of the message bus (the program's main window).

#include <QMainWindow>
#include <QSplitter>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/vista_derecha.h"
#include "comms/puertos_com.h"
#include "core/recientes.h"
#include "platform/message_bus.h"

class QAction;
class QCheckBox;
class QMenu;
class QPrinter;
class QTimer;
class CSessView;
class CStatusBarDC;

// Commands of the main menu.
constexpr int ID_SALIR = 40001;
constexpr int ID_IDIOMA = 40008;
constexpr int ID_ACERCA_DE = 40010;
constexpr int ID_BARRA_ESTADO = 40011;
constexpr int ID_EMULAR = 40013;
constexpr int ID_WEB = 40017;
constexpr int ID_VOLCADO_PANTALLA = 40018;
constexpr int ID_INSTALACIONES = 40019;
constexpr int ID_PANEL_IZQUIERDO_TECLA = 40024;  // no menu entry
constexpr int ID_PANEL_IZQUIERDO = 40036;
constexpr int ID_VISOR_OSCILOS = 40037;
constexpr int ID_USUARIOS = 40038;
constexpr int ID_VALIDAR_AJUSTES = 40048;
constexpr int IDM_ULT_SBS_0 = 40500;

// The maker's web page that "Web Vantor..." opens.
constexpr const char* kDireccionWebVantor = "https://www.vantor.example";
// The menu when the program runs on its own, and when the companion tool
// started it (no users, language or help).
constexpr int IDR_MENU_PRINCIPAL = 997;
constexpr int IDR_MENU_FENDRAL = 998;

// Texts of the string table the frame shows.
constexpr int IDS_PREPARADO = 415;

// What the enable rules of the commands look at.
struct ESTADO_COMANDOS {
  int32_t sesiones = 0;
  int32_t sesiones_emulacion = 0;
  bool perfil_fendral = false;  // the companion tool named a profile
  bool idioma_fendral = false;  // the companion tool handed a language over
};
ESTADO_COMANDOS EstadoComandosActual();
bool ComandoHabilitado(int id, const ESTADO_COMANDOS& estado);

// The frame's placement from the position file "x, y, width, height": a
// missing file, fewer than four numbers, or x or y of -30000 or less (a
// minimised frame) give the screen less a tenth on each side.
QRect LeePosicionVentana(const std::string& path, const QSize& pantalla);
bool EscribePosicionVentana(const std::string& path, const QRect& rectangulo);
// The frame's own rectangle (without the window manager's border) placed so
// that the frame with its border, reaching `borde` beyond it on each side,
// lies within the area: no larger than fits, moved in from any edge it
// crossed, the title bar's edge last.
QRect ColocaMarcoEnArea(const QRect& marco, const QMargins& borde, const QRect& area);

// The frame's title: "Setara-<version> db[<database version>]", or the
// companion tool's.
std::string TituloVentanaPrincipal();

// A splitter that hides one column and shows it again where it was, with the
// width it had.
class CSplitterWndEx : public QSplitter {
 public:
  explicit CSplitterWndEx(QWidget* padre);
  // The columns' widths, kept as the ones a column shown again returns to.
  void PonAnchos(const QList<int>& anchos);
  void OcultaColumna(int columna);
  void MuestraColumna();
  int ColumnaOculta() const { return columna_oculta_; }

 private:
  int columna_oculta_ = -1;
  QList<int> ideales_;
};

class CVentanaPrincipal : public QMainWindow, public platform::Window {
 public:
  // The current time in seconds; tests give their own clock.
  using Reloj = std::function<int64_t()>;
  explicit CVentanaPrincipal(Reloj reloj = {});
  ~CVentanaPrincipal() override;

  // Menu 997 (998 for the companion tool), translated, with the title.
  void CargaMenuPrincipal();
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;
  void EjecutaComando(int id);
  // Enables the commands by their rules.
  void ActualizaComandos();
  // The program that opens the maker's web page, the address its one
  // argument ("xdg-open").
  static void FijaProgramaWeb(const std::string& programa);

  // Refused (string 453) while a session is open; true when the frame went.
  bool OnSalir();
  void AlternaPanelIzquierdo();
  void OnTimer();
  void OnDeviceChange(unsigned evento);
  void ActualizaPanelPuertos(const MAPA_PUERTOS& puertos);
  // The relay search dialog, modal, on the frame's ports.
  void BuscaRele();
  // The frame's image over the whole printable page.
  void ImprimeVentana(QPrinter* impresora);
  // Writes the placement and the recent installations and lets the frame's
  // parts go; once.
  void OnDestroy();
  // Opens a session on the installation; it becomes the newest recent one.
  bool AbreInstalacion(const std::string& path);
  // The recent installation of a command 40500 and up: opened when its file
  // reads, else "La subestación elegida no existe" and it leaves the list.
  void OnUltimaInstalacion(int id);
  LISTA_RECIENTES& Ultimos() { return ultimos_; }

  const std::string& Titulo() const { return titulo_; }
  QAction* Accion(int id) const;
  CSessView* Arbol() const { return arbol_; }
  CRightView* VistaDerecha() const { return derecha_; }
  CSplitterWndEx* Divisor() const { return divisor_; }
  CStatusBarDC* Barra() const { return barra_; }
  // The status bar's "logs" box (command 1996).
  QCheckBox* CasillaLogs() const { return logs_; }
  QWidget* Marca() const { return marca_; }
  bool AmbosPaneles() const { return ambos_paneles_; }
  const std::vector<platform::WindowHandle>& VentanasSondeadas() const { return sondeadas_; }
  const MAPA_PUERTOS& Puertos() const { return puertos_; }
  int Ticks() const { return ticks_; }
  // The access-level mark blinks until this time (seconds).
  int64_t FinParpadeo() const { return fin_parpadeo_; }
  // While it blinks the mark is drawn OR'ed with its background every other
  // second; otherwise copied.
  bool MarcaConOr() const;
  int64_t Ahora() const;
  // Close requests that came during a device exchange: whether one still
  // waits for it to end, and how many were answered once it had.
  bool CierrePendiente() const;
  int CierresDiferidosAtendidos() const { return cierres_diferidos_atendidos_; }
  // The frame just shown at its start: until it is first active, wherever
  // the window manager leaves it (whose border, the title bar with it, is
  // known only once the manager framed the window), the frame with its
  // border is put within its screen's work area.
  void ColocaAlMostrar();
  bool ColocandoAlMostrar() const { return colocando_; }
  // Puts the frame, its border included, within its screen's work area;
  // true when it was moved. A maximised, full-screen or hidden frame stays.
  bool ColocaEnPantalla();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void changeEvent(QEvent* evento) override;
  bool event(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QMenu* Menu(const char* texto);
  QAction* Comando(QMenu* menu, const char* texto, int id);
  void TextoMenuResaltado(QAction* accion);
  void OnEmular();
  void OnUsuarios();
  void OnIdioma();
  void OnWeb();
  void OnAcercaDe();
  void OnVolcadoPantalla();
  void CreaBotonesTraza();
  void AtiendeCierrePendiente();

  Reloj reloj_;
  std::string titulo_;
  std::vector<platform::WindowHandle> sondeadas_;
  bool ambos_paneles_ = false;
  CSplitterWndEx* divisor_ = nullptr;
  CSessView* arbol_ = nullptr;
  CRightView* derecha_ = nullptr;
  CStatusBarDC* barra_ = nullptr;
  QCheckBox* logs_ = nullptr;
  QWidget* marca_ = nullptr;
  int64_t fin_parpadeo_ = 0;
  MAPA_PUERTOS puertos_;
  int ticks_ = 0;
  bool destruida_ = false;
  QTimer* temporizador_ = nullptr;
  // Runs while a close request waits for the device exchange it came in.
  QTimer* cierre_pendiente_ = nullptr;
  int cierres_diferidos_atendidos_ = 0;
  bool colocando_ = false;
  std::vector<std::pair<int, QAction*>> acciones_;
  LISTA_RECIENTES ultimos_;
};

// The frame while the program runs, else null.
CVentanaPrincipal* VentanaPrincipal();
