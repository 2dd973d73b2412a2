// A protection engineer's day through the main frame: each road starts from
// the frame's own menus and goes through its tree, its right-hand view's
// toolbar, lists and dialogs as a user reaches them, against the test relay
// playing the shipped sample devices over TCP.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/arbol_sesiones.h"
#include "app/barra_estado.h"
#include "app/cfg_sesion_dlg.h"
#include "app/lote.h"
#include "app/comando_oscilo_dlg.h"
#include "model/predicados.h"
#include "widgets/controles.h"
#include "app/eleccion_cfg_dlg.h"
#include "app/impresion_html.h"
#include "app/plan_vista_derecha.h"
#include "app/sbs_dlg.h"
#include "widgets/dibujo.h"
#include "widgets/dlg_cancelar_qt.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "widgets/tipo_ops_dlg.h"
#include "app/validar_dlg.h"
#include "core/LineaComandos.h"
#include "core/globales.h"
#include "files/comandos_ajustes.h"
#include "files/listados_ajustes.h"
#include "files/listados_sucesos.h"
#include "files/documentos_xml_fachada.h"
#include "sessions/envio_ajustes.h"
#include "sessions/equipos_simulados.h"
#include "tests/views/settings/impresion_ajuste_prueba.h"
#include "app/ventana_principal.h"
#include "app/vista_derecha.h"
#include "comms/ajustes_tls.h"
#include "comms/reloj_comms.h"
#include "comms/sesiones.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/diferencias_ajuste.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/oscilos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/serial_port.h"
#include "profiles/textos_error_p30.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/prueba_qt.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/lector_comtrade.h"
#include "views/records/dialogos_registros.h"
#include "views/records/informe_falta.h"
#include "views/records/preguntas_registros.h"
#include "views/records/lista_historicos.h"
#include "views/records/lista_oscilos.h"
#include "views/records/lista_sincrofasores.h"
#include "views/settings/edicion_ajustes.h"
#include "views/settings/filas_acciones.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/lista_acciones.h"
#include "views/settings/paneles_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::AccionDe;
using prueba::ConModales;
using prueba::FilaAccion;
using prueba::FilaAjuste;
using prueba::PulsaFilaAjuste;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

// Every settings image of the relay's device at address 1, by set, table,
// group and unit.
using Imagenes = std::map<std::array<int, 4>, std::string>;

// The print lock is shared by every run of the user: the road's print keeps
// it in a runtime folder of this process, removed when the process ends.
const std::string& CarpetaCerrojoImpresion() {
  static const struct Carpeta {
    std::string ruta;
    Carpeta() {
      char plantilla[] = "/tmp/setara-caminos-XXXXXX";
      if (::mkdtemp(plantilla) != nullptr) ruta = plantilla;
    }
    ~Carpeta() {
      std::error_code ec;
      if (!ruta.empty()) fs::remove_all(ruta, ec);
    }
  } carpeta;
  return carpeta.ruta;
}

class Caminos : public prueba::MarcoConRele {
 protected:
  void TearDown() override {
    if (runtime_impresion_.has_value()) {
      FijaProgramaAbrirFichero("xdg-open");
      runtime_impresion_.reset();
    }
    MarcoConRele::TearDown();
  }

  std::string Pregunta(const std::string& que) { return rele_->Pregunta("estado 1 " + que); }

  // Archivo › Emular: the model at address 1 with its own configuration.
  // The session joins the tree, unfolded.
  void Emula(const char* modelo = "LPDF7200") {
    const int antes = Arbol()->topLevelItemCount();
    ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), modelo)) << Cajas();
    ASSERT_EQ(Arbol()->topLevelItemCount(), antes + 1) << Cajas();
    Arbol()->expandAll();
  }
  // The device of the session at that row of the tree.
  LOGICAL_DEVICE* Equipo(int sesion = 0) const {
    return CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(sesion))->p_ses->p_lds->front();
  }
  QTreeWidgetItem* Nodo(int32_t tipo, int sesion = 0) const {
    if (Arbol()->topLevelItem(sesion) == nullptr) return nullptr;
    std::vector<QTreeWidgetItem*> pila = {Arbol()->topLevelItem(sesion)};
    while (!pila.empty()) {
      QTreeWidgetItem* n = pila.back();
      pila.pop_back();
      if (CTreeCtrlEnum::DatoItem(n)->tipo == tipo) return n;
      for (int i = n->childCount() - 1; i >= 0; --i) pila.push_back(n->child(i));
    }
    return nullptr;
  }
  // The node clicked in the tree; the right-hand view follows.
  void Selecciona(int32_t tipo, int sesion = 0) {
    QTreeWidgetItem* n = Nodo(tipo, sesion);
    ASSERT_NE(n, nullptr) << tipo;
    Arbol()->scrollToItem(n);
    QTest::mouseClick(Arbol()->viewport(), Qt::LeftButton, Qt::NoModifier, Arbol()->visualItemRect(n).center());
    ASSERT_EQ(Arbol()->currentItem(), n);
    QApplication::processEvents();
  }
  // A button of the right-hand view's toolbar pressed.
  void Boton(int id) {
    QAction* a = Vista()->AccionBarra(id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }

  // The sample line protection on the relay (or the device of that session
  // file), its session open, and the settings list's "Pedir" then "Aceptar"
  // pressed: the device's values read and taken as the PC's, with no box.
  void AjustesAceptados(bool tambien_direccion_0 = false, const std::string& sesion = "sesion_LPDF7200.txt") {
    ASSERT_NO_FATAL_FAILURE(Rele(sesion, tambien_direccion_0));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
    ASSERT_EQ(Cajas(), "");
  }
  // The settings list's "Abrir" answered with this file (filter 1 XML, 2 the
  // settings format), every table and every setting, after a clean host;
  // `boton`: the answer to a question the import asks.
  void AbreAjustes(const fs::path& fichero, int filtro = 1, std::optional<int> boton = std::nullopt) {
    host().Clear();
    if (boton.has_value()) host().QueueAnswer(*boton);
    platform::SettingsImportAnswer r;
    r.path = fichero.string();
    r.filter_index = filtro;
    r.table_mask = ~uint64_t{0};
    r.choice = E_TODOS_TODOS;
    host().QueueImportSettingsAnswer(r);
    Boton(ID_CMD_ABRIR);
  }

  // The list's records saved with "Guardar" into that file, the first
  // filter of the dialog: the boxes it showed.
  std::string GuardaRegistros(const fs::path& destino, bool sobreescribir, int cuales = platform::kRecordsAll) {
    host().Clear();
    platform::RecordsExportAnswer a;
    a.path = destino.string();
    a.filter_index = 1;
    a.choice = cuales;
    a.overwrite = sobreescribir;
    host().QueueExportRecordsAnswer(a);
    Boton(ID_CMD_GUARDAR);
    return Cajas();
  }

  // The settings list's "Guardar": those settings (every one by default) of
  // every table to an XML file in fileSet form, "Overwrite" ticked; the
  // boxes it showed.
  std::string GuardaFileSet(const fs::path& destino, int cuales = platform::kSettingsAll) {
    return GuardaAjustes(destino, true, true, cuales);
  }
  // The same with "FileSET format" and "Sobreescribir" as given.
  std::string GuardaAjustes(const fs::path& destino, bool fileset, bool sobreescribir,
                            int cuales = platform::kSettingsAll) {
    host().Clear();
    platform::SettingsExportAnswer r;
    r.path = destino.string();
    r.filter_index = 1;
    r.table_mask = ~uint64_t{0};
    r.choice = cuales;
    r.overwrite = sobreescribir;
    r.fileset = fileset;
    host().QueueExportSettingsAnswer(r);
    Boton(ID_CMD_GUARDAR);
    return Cajas();
  }

  Imagenes ImagenesRele() {
    Imagenes r;
    for (int c = 0; c <= 4; ++c) {
      for (int t = 0; t <= 4; ++t) {
        for (int g = 0; g <= 40; ++g) {
          const std::string img = Pregunta("imagen " + std::to_string(c) + " " + std::to_string(t) + " " +
                                           std::to_string(g) + " 0");
          if (img != "ESTADO -") r[{c, t, g, 0}] = img;
        }
      }
    }
    return r;
  }

  // The settings print as a user reaches it: the print dialog's choice of
  // settings, the print work file's page handed to the program that opens it
  // (here one that keeps a copy of each page it is given, "impreso<n>.html").
  void PreparaImpresion() {
    ASSERT_FALSE(CarpetaCerrojoImpresion().empty());
    runtime_impresion_.emplace("XDG_RUNTIME_DIR", CarpetaCerrojoImpresion().c_str());
    const fs::path abiertos = dir() / "abiertos";
    const fs::path visor = dir() / "visor";
    const std::string a = "'" + abiertos.string() + "'";
    prueba::EscribeFichero(visor, "#!/bin/sh\nn=0\n[ -f " + a + " ] && n=$(wc -l < " + a + ")\ncp \"$1\" '" +
                                      dir().string() + "/impreso'$n.html\nprintf '%s\\n' \"$1\" >> '" +
                                      abiertos.string() + "'\n");
    ::chmod(visor.c_str(), 0755);
    FijaProgramaAbrirFichero(visor.string());
    SALIDAS_AJUSTES salidas = SalidasAjustes();
    salidas.ImprimeFicheroHtml = ImprimeFicheroHtml;
    FijaSalidasAjustes(salidas);
  }
  // "Imprimir" with that choice of every table, then waited for (a bounded
  // time) until its page (the opener's n-th; none when n is -1) was opened
  // and the job let the next one go. The page, or nothing.
  std::string Imprime(int cuales, int n) {
    host().Clear();
    platform::DefaultValuesAnswer r;
    r.table_mask = ~uint64_t{0};
    r.choice = cuales;
    host().QueueDefaultValuesAnswer(r);
    Boton(ID_CMD_IMPRIMIR);
    const fs::path pagina = dir() / ("impreso" + std::to_string(n) + ".html");
    for (int i = 0; n >= 0 && i < 600 && !fs::exists(pagina); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool libre = false;
    for (int i = 0; i < 600 && !libre; ++i) libre = SemaforoImpresionHtml().Wait(50);
    EXPECT_TRUE(libre) << "the print job ended";
    if (libre) SemaforoImpresionHtml().Release();
    return fs::exists(pagina) ? prueba::LeeFichero(pagina) : "";
  }

  // The program run as a batch command ("Setara -app cli ..."), a process of
  // its own in this test's home and folder, without a display: its exit
  // code, -1 when it was killed or did not end within a minute.
  int Lote(const std::vector<std::string>& argumentos) {
    std::vector<std::string> args = {SETARA_PROGRAMA, "-app", "cli"};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    const fs::path run = Home() / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> entorno = {"PATH=/usr/bin:/bin", "HOME=" + Home().string(),
                                        "SETARA_HOME=" + Home().string(), "XDG_RUNTIME_DIR=" + run.string(),
                                        "LANG=es_ES.UTF-8"};
    for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* valor = std::getenv(v)) entorno.push_back(std::string(v) + "=" + valor);
    }
    const fs::path salida = dir() / "lote_salida.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> a, e;
      for (auto& t : args) a.push_back(t.data());
      for (auto& t : entorno) e.push_back(t.data());
      a.push_back(nullptr);
      e.push_back(nullptr);
      const int fd = ::open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || ::chdir(dir().c_str()) != 0) ::_exit(126);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execve(a[0], a.data(), e.data());
      ::_exit(127);
    }
    if (pid < 0) return -1;
    int estado = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &estado, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > limite) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
        ADD_FAILURE() << "the batch run did not end";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    if (codigo != 0) std::cerr << prueba::LeeFichero(salida);
    return codigo;
  }

  std::optional<prueba::VariableEntorno> runtime_impresion_;
};

// ---- road 1: settings read, edited in place, sent -------------------------------


TEST_F(Caminos, InstallationCommunicateReadEditInPlaceAndSendChangesThatValueOnly) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_GRP_AJUSTES);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  ASSERT_TRUE(ld->hay_ajustes_remotos);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
  ASSERT_EQ(Cajas(), "");
  const Imagenes antes = ImagenesRele();
  ASSERT_GT(antes.size(), 4u);

  // The reclosing reset time typed in its cell of the list.
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(l, nullptr);
  NODO_AJUSTE* a = BuscaAjustePorAcronimo("R79_T_REPOSICION", ld->p_grp_ajs);
  ASSERT_NE(a, nullptr);
  const int fila = FilaAjuste(l, a);
  ASSERT_GE(fila, 0);
  l->scrollToItem(l->topLevelItem(fila));
  bool editado = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>();
    if (dynamic_cast<CDlgTipoAjuste*>(w) == nullptr || edit == nullptr) {
      QTest::keyClick(w, Qt::Key_Escape);
      return;
    }
    editado = true;
    // Typed at once, where the window system sends the keys: the editor
    // that the click opened has the keyboard, its value selected.
    for (const char c : std::string("45.5")) QTest::keyClick(w->windowHandle(), c);
    EXPECT_EQ(edit->text().toStdString(), "45.5");
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
  });
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->RectCelda(fila, kColumnaValorNuevo).center());
  ASSERT_TRUE(editado);
  const int32_t t = a->tiene_tablas ? ld->cur_tab : 0;
  EXPECT_NE(a->bits_diff >> t & 1u, 0u) << "the edit differs from the device";

  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  for (const std::string& c : TextosCajas()) {
    EXPECT_EQ(c.find("no se han modificado"), std::string::npos) << c;
    EXPECT_EQ(c.find("No se han modificado"), std::string::npos) << c;
    EXPECT_EQ(c.find("not changed"), std::string::npos) << c;
  }
  // The relay's images: one changed, in four octets (a real) at most.
  const Imagenes despues = ImagenesRele();
  ASSERT_EQ(despues.size(), antes.size());
  int cambiadas = 0;
  for (const auto& [clave, img] : antes) {
    const std::string& nueva = despues.at(clave);
    if (nueva == img) continue;
    ++cambiadas;
    ASSERT_EQ(nueva.size(), img.size());
    std::size_t primero = img.size(), ultimo = 0;
    for (std::size_t i = 0; i < img.size(); ++i) {
      if (img[i] != nueva[i]) {
        primero = std::min(primero, i);
        ultimo = i;
      }
    }
    // Hexadecimal text: "xx " per octet.
    EXPECT_LE((ultimo - primero) / 3, 3u) << img << "\n" << nueva;
  }
  EXPECT_EQ(cambiadas, 1);
  EXPECT_EQ(a->bits_diff >> t & 1u, 0u) << "read back equal";
}

// While a records read runs the frame is greyed under the cancel dialog,
// its session tree too: the device and "Ajustes" rows, which the tree
// draws in colours of their own, are drawn grey like the others, not black
// as in a tree that takes clicks.
TEST_F(Caminos, TheTreesOwnColouredRowsAreGreyedWithItDuringARead) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 40"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  // The dark pixels of the rows of the device and of its settings.
  const auto oscuros = [&] {
    int n = 0;
    for (const int32_t tipo : {ITEM_LD, ITEM_GRP_AJUSTES}) {
      QTreeWidgetItem* fila = Nodo(tipo);
      if (fila == nullptr) return -1;
      const QImage i = Arbol()->viewport()->grab(Arbol()->visualItemRect(fila)).toImage();
      for (int y = 0; y < i.height(); ++y) {
        for (int x = 0; x < i.width(); ++x) n += i.pixelColor(x, y).lightness() < 80 ? 1 : 0;
      }
    }
    return n;
  };
  // Black on white while the tree takes clicks.
  ASSERT_GT(oscuros(), 0);
  InstalaDlgCancelar(marco_.get());
  struct Quita {
    ~Quita() { QuitaDlgCancelar(); }
  } quita;
  int vistas = 0;
  int oscuros_en_lectura = 0;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (Arbol()->isEnabled() || !HayDlgCancelar()) return;
    ++vistas;
    oscuros_en_lectura += oscuros();
  });
  reloj.start(0);
  host().Clear();
  ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
  reloj.stop();
  EXPECT_EQ(Cajas(), "");
  ASSERT_GT(vistas, 0) << "the tree was never greyed";
  EXPECT_EQ(oscuros_en_lectura, 0) << "in " << vistas << " drawings";
  EXPECT_TRUE(Arbol()->isEnabled());
  EXPECT_GT(oscuros(), 0);
}

// A message of the device's events answer lost once: the link polls for it
// again, and the status bar shows that try's number beside the receive
// lamp whole, before the trace buttons' "logs", never cut by them.
TEST_F(Caminos, TheStatusBarShowsTheReceiveTryNumberWhole) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_TRUE(rele_->Orden("genera 1 72 20 40"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  CStatusBarDC* barra = marco_->Barra();
  // The pixels of a text as the bar draws its counts, blue on the pane's
  // silver, its smoothed edges too.
  const auto azules = [](const QImage& i, int desde, int hasta) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y) {
      for (int x = std::max(desde, 0); x < std::min(hasta, i.width()); ++x) {
        const QColor c = i.pixelColor(x, y);
        n += c.blue() - std::max(c.red(), c.green()) > 30 ? 1 : 0;
      }
    }
    return n;
  };
  const auto texto_solo = [&](const QString& t) {
    QImage i(200, barra->height(), QImage::Format_RGB32);
    i.fill(QColor(192, 192, 192));
    QPainter dc(&i);
    dc.setFont(barra->font());
    dc.setPen(QColor(0, 0, 255));
    DibujaTexto(&dc, 20, 2, t);
    dc.end();
    return azules(i, 0, i.width());
  };
  int vistas = 0;
  std::string cortadas;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (barra->CuentaRx() <= 0) return;
    ++vistas;
    // Right of the receive lamp, up to the trace buttons' pane.
    const QRect lamparas = barra->RectPanel(3);
    const QImage i = barra->grab().toImage();
    const int dibujados = azules(i, lamparas.left() + 73, barra->RectPanel(4).left());
    const QString numero = QString::number(barra->CuentaRx() + 1);
    if (dibujados != texto_solo(numero)) {
      cortadas += numero.toStdString() + ": " + std::to_string(dibujados) + " of " +
                  std::to_string(texto_solo(numero)) + " pixels\n";
    }
  });
  reloj.start(0);
  ASSERT_TRUE(rele_->Orden("trasmensaje 1 72 2 silencio 1"));
  host().Clear();
  ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
  reloj.stop();
  EXPECT_EQ(Cajas(), "");
  ASSERT_GT(vistas, 0) << "no try number was shown";
  EXPECT_EQ(cortadas, "");
}

// The window manager asks the window to close while the settings are read,
// between two of the read's frames, where the status line lets the window's
// events in: the read goes on to its end with no box over it, and the
// request is answered then, once, with the box that says the sessions are
// closed first.
TEST_F(Caminos, ACloseRequestDuringASettingsReadIsAnsweredOnceTheReadEnded) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  prueba::CajasDelUsuario cajas([] { return BombeoImpresionEnCurso(); });
  bool pedido = false;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (pedido || !BombeoImpresionEnCurso()) return;
    pedido = true;
    marco_->windowHandle()->close();
  });
  reloj.start(0);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  reloj.stop();
  ASSERT_TRUE(pedido);
  EXPECT_EQ(cajas.durante_lectura, 0) << cajas.Todas();
  EXPECT_TRUE(ld->hay_ajustes_remotos);
  // Answered in full, once: its box closed and no answer left to come.
  ASSERT_TRUE(EsperaCierresAtendidos(1)) << cajas.Todas();
  EXPECT_EQ(marco_->CierresDiferidosAtendidos(), 1);
  ASSERT_EQ(cajas.textos.size(), 1u) << cajas.Todas();
  EXPECT_EQ(cajas.textos[0], prueba::kCajaCerrarSesiones);
  EXPECT_TRUE(marco_->isVisible());
  EXPECT_EQ(Arbol()->topLevelItemCount(), 1);
}

// A device silent to every settings read: a send (which reads the values
// it replaces first), and a read, wait with the window alive under the
// "Comunicaciones" dialog, in the sending or the receiving wording, the
// frame's clock ticking and repainting, the window closed to clicks.
// "Cancelar" ends them at once with one box that says so, the device not
// taken as failed and nothing sent. Left alone, the read after the
// cancelled one ends by itself, under the dialog too, with one box that
// says what the read after a failed one says: the device still owes an
// earlier answer.
TEST_F(Caminos, ASettingsReadOrSendOfASilentDeviceKeepsTheWindowAliveAndCancelEndsIt) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  InstalaDlgCancelar(marco_.get());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
  ASSERT_EQ(Cajas(), "");
  // Table 1 of Z2_T_FASES given a value the device does not hold.
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, 0, LOCAL)), 0.75f);
  ActualizaDiferenciaAjuste(z2, 0);
  ASSERT_NE(z2->bits_diff & 1u, 0u);
  const Imagenes antes = ImagenesRele();
  DatosCom& linea = ld->p_ses->p_ses_int->datos_com;
  const int32_t espera = linea.t_mensaje_red;
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
  struct Caso {
    int boton;
    int modo;  // the dialog's wording: 1 receiving, 0 sending
    const char* caja;
  };
  const Caso casos[] = {
      {ID_CMD_ENVIAR, 0, "Envío de ajustes cancelado\nTabla 1: conserva sus valores anteriores"},
      // What the cancelled read did not get is named, and shown as not read.
      {ID_CMD_PEDIR, 1,
       "Lectura de ajustes cancelada\n\nSin leer del equipo: Ajustes sin tabla, Tabla 1, Tabla 2, Tabla 3, Tabla 4\n"
       "Vuelva a leer los ajustes para tenerlos todos."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caja);
    // A long wait for each answer, so that "at once" is told from the end
    // of a wait however loaded the machine is; the dialog stands a few of
    // the frame's one-second ticks before "Cancelar".
    linea.t_mensaje_red = 20000;
    prueba::VigiaLectura vigia(marco_.get(), 3000);
    const int ticks = marco_->Ticks();
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(c.boton));
    const qint64 fin = vigia.Ahora();
    linea.t_mensaje_red = espera;
    ASSERT_GE(vigia.visto_ms, 0) << "no cancel dialog";
    ASSERT_GE(vigia.cancelado_ms, 0);
    EXPECT_EQ(vigia.modo, c.modo);
    EXPECT_FALSE(vigia.ventana_activa);
    EXPECT_GE(marco_->Ticks() - ticks, 2);
    EXPECT_GE(vigia.repintados, 2);
    EXPECT_LT(fin - vigia.cancelado_ms, 1000);
    EXPECT_TRUE(marco_->isEnabled());
    EXPECT_EQ(DlgCancelar().Dialogo(), nullptr);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0], c.caja);
    EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  }
  EXPECT_EQ(ImagenesRele(), antes);

  // Left alone, with short waits that keep the test short: the device
  // owes no settings answer (the read asks it again), and the silent
  // device, identified first after the cancelled read, is not found.
  linea.t_mensaje_red = 300;
  {
    prueba::VigiaLectura vigia(marco_.get(), -1);
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    linea.t_mensaje_red = espera;
    EXPECT_GE(vigia.visto_ms, 0) << "no cancel dialog";
    EXPECT_GT(vigia.repintados, 0);
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_EQ(TextosCajas()[0],
              "No se obtiene identificador\nNo se recupera la conexión\n\nSin leer del equipo: Ajustes sin tabla, "
              "Tabla 1, Tabla 2, Tabla 3, Tabla 4\nVuelva a leer los ajustes para tenerlos todos.");
    // A failure's box: the warning icon.
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  }
  QuitaDlgCancelar();
}

// The window's send stops at its first failure as the batch one does: two
// tables of Z2_T_FASES changed. The relay refusing the first or the second
// table's settings: the box says why and what each table holds; the relay
// holds the tables before the refused one only. The relay restarting once
// it took the second table's order: never a refusal, and the second table's
// state is unknown (the relay took it). The relay closing the connection
// once it took the second table's order, before its confirmation: the
// order's answer comes on the line opened again, once the device
// identified, and the send ends with both tables sent and no box of a
// failure.
TEST_F(Caminos, SendStoppedByARefusalSaysWhatEachTableHolds) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  auto cuenta_ordenes = [&] { return rele_->OrdenesCambioAjustes(1).size(); };
  struct Caso {
    const char* fallo;
    const char* motivo;
    const char* tabla1;
    const char* tabla2;
    std::size_t ordenes;  // the change orders the relay took, one per table changed
  };
  const char* nuevos = "Tabla 1: tiene los valores enviados";
  // The closed connection last: the session has no link after it.
  const Caso casos[] = {
      // The first table refused: the second is not sent at all.
      {"rechaza 1 65 1 1", "El equipo rechazó ajustes: Error desconocido (TOO=1)",
       "Tabla 1: conserva sus valores anteriores", "Tabla 2: conserva sus valores anteriores", 0},
      {"tras 1 120 1 rechaza 1 65 1 1", "El equipo rechazó ajustes: Error desconocido (TOO=1)", nuevos,
       "Tabla 2: conserva sus valores anteriores", 1},
      // The device restarting once it took the second table's order: it
      // answered, so it is not said to be silent.
      {"tras 1 120 2 reinicia 1 700 0", "Falla envío ajustes: el equipo se reinició", nuevos,
       "Tabla 2: desconocido: el equipo se reinició antes de la respuesta a la orden de cambio", 2},
      {"tras 1 120 2 cierra", nullptr, nullptr, nullptr, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
    ASSERT_EQ(Cajas(), "");
    // The PC values of tables 1 and 2, as the editor leaves them, each case
    // other values than the device holds.
    const float base = 0.75f + 1.5f * static_cast<float>(&c - casos);
    for (int32_t t = 0; t < 2; ++t) {
      EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, t, LOCAL)), base + static_cast<float>(t));
      ActualizaDiferenciaAjuste(z2, t);
      ASSERT_NE(z2->bits_diff & (1u << t), 0u);
    }
    const Imagenes antes = ImagenesRele();
    const std::size_t ordenes_antes = cuenta_ordenes();
    ASSERT_TRUE(rele_->Orden(c.fallo));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
    const std::string cajas = Cajas();
    if (c.motivo == nullptr) {
      for (const auto& caja : host().boxes()) {
        EXPECT_NE(caja.style & MB_ICONMASK, MB_ICONWARNING) << caja.text;
        EXPECT_NE(caja.style & MB_ICONMASK, MB_ICONERROR) << caja.text;
      }
      EXPECT_EQ(cajas.find("desconocido"), std::string::npos) << cajas;
    }
    const Imagenes despues_envio = ImagenesRele();
    if (c.motivo == nullptr) {
      EXPECT_NE(despues_envio.at({2, 1, 1, 0}), antes.at({2, 1, 1, 0}));
      EXPECT_NE(despues_envio.at({2, 2, 1, 0}), antes.at({2, 2, 1, 0}));
      EXPECT_EQ(cuenta_ordenes(), ordenes_antes + c.ordenes);
      continue;
    }
    EXPECT_NE(cajas.find(c.motivo), std::string::npos) << cajas;
    // A failed send is a warning, not a notice.
    for (const auto& caja : host().boxes()) {
      if (caja.text.find(c.motivo) != std::string::npos) {
        EXPECT_EQ(caja.style & MB_ICONMASK, MB_ICONWARNING);
      }
    }
    EXPECT_EQ(cajas.find("CIN="), std::string::npos) << cajas;
    EXPECT_NE(cajas.find(c.tabla1), std::string::npos) << cajas;
    EXPECT_NE(cajas.find(c.tabla2), std::string::npos) << cajas;
    const Imagenes despues = ImagenesRele();
    std::size_t cambiadas = 0;
    for (const auto& [clave, img] : antes) cambiadas += despues.at(clave) != img ? 1 : 0;
    EXPECT_EQ(cambiadas, c.ordenes);
    EXPECT_EQ(despues.at({2, 1, 1, 0}) != antes.at({2, 1, 1, 0}), c.ordenes >= 1);
    EXPECT_EQ(despues.at({2, 2, 1, 0}) != antes.at({2, 2, 1, 0}), c.ordenes == 2);
    EXPECT_EQ(cuenta_ordenes(), ordenes_antes + c.ordenes);
  }
}

// What the frame shows as each of the program's boxes opens: the box, the
// frame's title and the status line's progress as drawn. A failure's notice
// with its details counts as a box with the error icon.
class HostQueMiraMarco : public platform::RecordingUiHost {
 public:
  struct Caja {
    std::string texto;
    unsigned estilo = 0;
    std::string titulo;
    DibujoProgreso progreso;
  };
  explicit HostQueMiraMarco(const CVentanaPrincipal* marco) : marco_(marco) {}
  int ShowMessageBox(const platform::MessageBoxRequest& r) override {
    Nota(r.text, r.style);
    return RecordingUiHost::ShowMessageBox(r);
  }
  void ShowFailureDialog(const platform::FailureDialogRequest& r) override {
    Nota(r.message, MB_ICONERROR);
    RecordingUiHost::ShowFailureDialog(r);
  }
  std::vector<Caja> cajas;

 private:
  void Nota(const std::string& texto, unsigned estilo) {
    cajas.push_back({texto, estilo, marco_->windowTitle().toStdString(), marco_->Barra()->ProgresoDibujado()});
  }
  const CVentanaPrincipal* marco_;
};

// What the status line drew, and what the frame's title said meanwhile,
// while a work ran.
class VigiaBarra : public QObject {
 public:
  explicit VigiaBarra(const CVentanaPrincipal* marco) : marco_(marco) { marco_->Barra()->installEventFilter(this); }
  ~VigiaBarra() override { marco_->Barra()->removeEventFilter(this); }
  VigiaBarra(const VigiaBarra&) = delete;
  VigiaBarra& operator=(const VigiaBarra&) = delete;
  bool eventFilter(QObject*, QEvent* evento) override {
    if (evento->type() == QEvent::Paint) {
      textos.insert(marco_->Barra()->ProgresoDibujado().texto);
      titulos.insert(marco_->windowTitle().toStdString());
    }
    return false;
  }
  static bool Alguno(const std::set<std::string>& vistos, const std::string& que) {
    return std::any_of(vistos.begin(), vistos.end(),
                       [&](const std::string& v) { return v.find(que) != std::string::npos; });
  }
  std::set<std::string> textos;
  std::set<std::string> titulos;

 private:
  const CVentanaPrincipal* marco_;
};

// A work that fails leaves no progress over its box: neither the status
// line nor the frame's title (which carries the progress while the frame is
// behind, as it is under the "Comunicaciones" dialog) says the work goes
// on, and the box carries the warning icon. The send of two tables the
// device stops answering once it took the first, and a settings save to a
// destination the program refuses, each once its progress was shown.
TEST_F(Caminos, AFailureBoxIsMetWithTheProgressClearedAndTheWarningIcon) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  InstalaDlgCancelar(marco_.get());
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  for (int32_t t = 0; t < 2; ++t) {
    EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, t, LOCAL)), 1.25f + static_cast<float>(t));
    ActualizaDiferenciaAjuste(z2, t);
    ASSERT_NE(z2->bits_diff & (1u << t), 0u);
  }
  DatosCom& linea = ld->p_ses->p_ses_int->datos_com;
  const int32_t espera = linea.t_mensaje_red;
  const fs::path tubo = dir() / "tubo.xml";
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
  const std::string titulo = marco_->Titulo();
  ASSERT_FALSE(titulo.empty());

  HostQueMiraMarco mira(marco_.get());
  struct Restaura {
    platform::UiHost* anterior;
    ~Restaura() {
      platform::SetUiHost(anterior);
      QuitaDlgCancelar();
    }
  } restaura{platform::SetUiHost(&mira)};
  struct Caso {
    const char* nombre;
    const char* progreso;  // the work's text on the status line
    bool en_titulo;        // the frame behind the "Comunicaciones" dialog carried it
    const char* motivo;    // the failure's box says it
    std::function<void()> orden;
  };
  const Caso casos[] = {
      {"send stopped midway", "Env.ajustes", true, "Falla envío ajustes: el equipo dejó de responder",
       [&] {
         ASSERT_TRUE(rele_->Orden("tras 1 120 2 silencio siempre"));
         // Short waits for the silent device's answers keep the test short.
         linea.t_mensaje_red = 300;
         Boton(ID_CMD_ENVIAR);
         linea.t_mensaje_red = espera;
       }},
      {"refused save", "Exportando ajustes", false, "no es un fichero regular",
       [&] {
         platform::SettingsExportAnswer r;
         r.path = tubo.string();
         r.filter_index = 1;
         r.table_mask = ~uint64_t{0};
         r.choice = platform::kSettingsAll;
         r.overwrite = true;
         r.fileset = true;
         mira.QueueExportSettingsAnswer(r);
         Boton(ID_CMD_GUARDAR);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    mira.Clear();
    mira.cajas.clear();
    std::set<std::string> textos, titulos;
    {
      VigiaBarra vigia(marco_.get());
      ASSERT_NO_FATAL_FAILURE(c.orden());
      textos = vigia.textos;
      titulos = vigia.titulos;
    }
    std::string todas;
    for (const auto& caja : mira.cajas) todas += caja.texto + "\n";
    // The work's progress was shown before it failed.
    EXPECT_TRUE(VigiaBarra::Alguno(textos, c.progreso)) << todas;
    if (c.en_titulo) {
      EXPECT_TRUE(VigiaBarra::Alguno(titulos, c.progreso)) << todas;
    }
    int fallos = 0;
    for (const auto& caja : mira.cajas) {
      const unsigned icono = caja.estilo & MB_ICONMASK;
      const unsigned tipo = caja.estilo & MB_TYPEMASK;
      // A question's answer decides whether the work goes on.
      if (icono != MB_ICONWARNING && icono != MB_ICONERROR) continue;
      if (tipo == MB_YESNO || tipo == MB_YESNOCANCEL || tipo == MB_OKCANCEL) continue;
      SCOPED_TRACE(caja.texto);
      EXPECT_EQ(caja.titulo, titulo);
      EXPECT_EQ(caja.progreso.texto, "");
      EXPECT_EQ(caja.progreso.permille, 0);
      if (caja.texto.find(c.motivo) == std::string::npos) continue;
      ++fallos;
      EXPECT_EQ(icono, static_cast<unsigned>(MB_ICONWARNING));
    }
    EXPECT_GE(fallos, 1) << todas;
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(tubo)));
}

// A settings read spoiled by the link says so: the box tells the read was
// not completed and why, in words (never a raw key, a protocol line number
// or a refusal the device never made); each table of Z2_T_FASES shows the
// relay's value or none, never another table's; the active table shown is
// the relay's. A lost answer never leaves the next read an answer behind.
TEST_F(Caminos, ASpoiledSettingsReadSaysWhyAndShowsNoTableItDidNotRead) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  const float rele[4] = {0.41f, 0.42f, 0.43f, 0.44f};
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  ASSERT_NE(Vista()->TablaActiva(), nullptr);
  const std::string activa = Vista()->TablaActiva()->text().toStdString();
  ASSERT_EQ(activa, "Tabla 1 activa");
  for (int32_t t = 0; t < 4; ++t) {
    ASSERT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, t, REMOTO))), rele[t]);
  }
  struct Caso {
    const char* fallo;
    const char* motivo;  // empty: the read completes
    bool otra_lectura;   // read again on the clean link afterwards
  };
  const Caso casos[] = {
      // No data yet at a poll while the device holds the answer: polled
      // again, the read completes.
      {"tras 1 67 2 sindatos 1", "", false},
      // A set's answer lost once on a line of one try: the set is asked
      // again, the read completes.
      {"tras 1 67 3 silencio 1", "", false},
      // Lost five times more: the polls keep their FCB and the device says
      // it again; the read completes.
      {"tras 1 67 3 silencio 6", "", false},
      // Lost past the bound of those polls: the device drops it, the
      // emptying's polls before the second asking find the device silent,
      // and while it may still owe an answer the set is not asked again.
      {"tras 1 67 3 sinrespuesta 40", "el equipo dejó de responder", false},
      // The first set's answer lost so: the next read takes no stale answer.
      {"tras 1 67 1 sinrespuesta 40", "el equipo dejó de responder", true},
      // The device restarting once it took a set's question (the polls
      // hear its confirmation again), or as a set's answer goes out (the
      // next question hears that answer again): the set is asked again, the
      // read completes.
      {"tras 1 67 3 reinicia 1 700 0", "", false},
      {"trasmensaje 1 65 2 reinicia 1 700 0", "", false},
      // A settings set's answer left waiting in the device, offered to the
      // active table's question: dropped, the device's own answer taken.
      {"clase1 1 41 81 41 01 ff 00 01 02 01 00", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    ASSERT_TRUE(rele_->Orden(c.fallo));
    for (int lectura = 0; lectura < (c.otra_lectura ? 2 : 1); ++lectura) {
      SCOPED_TRACE(lectura);
      host().Clear();
      ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
      const std::string cajas = Cajas();
      if (lectura == 0 && *c.motivo != '\0') {
        EXPECT_NE(cajas.find("No se ha podido completar la lectura"), std::string::npos) << cajas;
        EXPECT_NE(cajas.find(c.motivo), std::string::npos) << cajas;
      } else {
        EXPECT_EQ(cajas, "");
      }
      for (const char* prohibido : {"TOO=", "Lin=", "IDS_", "?????", "tbl="}) {
        EXPECT_EQ(cajas.find(prohibido), std::string::npos) << cajas;
      }
      EXPECT_EQ(Vista()->TablaActiva()->text().toStdString(), activa);
      for (int32_t t = 0; t < 4; ++t) {
        if ((z2->bits_valor_rele >> t & 1u) == 0) continue;  // shown as not read
        EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, t, REMOTO))), rele[t])
            << "tabla " << t + 1;
      }
      for (const char* f : {"sindatos 0", "silencio 0", "sinrespuesta 0"}) ASSERT_TRUE(rele_->Orden(f));
    }
    // A read on the clean link reads every table again.
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    EXPECT_EQ(Cajas(), "");
    EXPECT_EQ(Vista()->TablaActiva()->text().toStdString(), activa);
    for (int32_t t = 0; t < 4; ++t) {
      EXPECT_NE(z2->bits_valor_rele >> t & 1u, 0u) << "tabla " << t + 1;
      EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, t, REMOTO))), rele[t])
          << "tabla " << t + 1;
    }
  }
}

// "Pedir" on the settings while the device refuses to give tables (it
// answers their sets' reads without the values): one box, a failure's,
// names each refused part, the same way for one as for every one, with no
// profile line or internal code; what came is kept, and the same box says
// the read got part of the settings: that box and the list of what is
// missing, no third window. The device answered: it is not marked as
// failing.
TEST_F(Caminos, ARefusedTableIsNamedInTheUsersWordsHoweverManyThereAre) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  host().Clear();
  (void)rele_->Registro();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  const int conjuntos = static_cast<int>(std::count(tipos.begin(), tipos.end(), 67));
  ASSERT_GT(conjuntos, 1);
  const std::string sufijo = ": el equipo no dio sus valores";
  for (const int rechazados : {1, conjuntos}) {
    SCOPED_TRACE(rechazados);
    ASSERT_TRUE(rele_->Orden("rechaza 1 67 1 " + std::to_string(rechazados)));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    ASSERT_TRUE(rele_->Orden("rechaza 1 67 1 0"));
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_GE(cajas.size(), 1u) << Cajas();
    ASSERT_EQ(cajas.size(), 1u) << Cajas();
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
    // The refused parts, then what the read left unread.
    const std::size_t blanca = cajas[0].find("\n\n");
    std::vector<std::string> lineas;
    std::stringstream primera(cajas[0].substr(0, blanca));
    for (std::string l; std::getline(primera, l);) lineas.push_back(l);
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas[0], "Ajustes sin tabla" + sufijo) << Cajas();
    for (const std::string& l : lineas) {
      EXPECT_TRUE(l.ends_with(sufijo)) << l;
    }
    if (rechazados == 1) {
      EXPECT_EQ(lineas.size(), 1u) << Cajas();
      ASSERT_NE(blanca, std::string::npos) << Cajas();
      EXPECT_EQ(cajas[0].substr(blanca + 2).rfind("Se han recibido parte de los ajustes", 0), 0u) << Cajas();
      EXPECT_EQ(host().missing_settings().size(), 1u);
    } else {
      // The settings without table and the four tables: nothing came, and
      // nothing is listed.
      EXPECT_EQ(lineas.size(), 5u) << Cajas();
      EXPECT_EQ(blanca, std::string::npos) << Cajas();
      EXPECT_EQ(host().missing_settings().size(), 0u);
    }
    for (const char* nunca : {"Lin=", "extraer", "Ajuste:", "tbl=", "IDS_"}) {
      EXPECT_EQ(Cajas().find(nunca), std::string::npos) << Cajas();
    }
    EXPECT_EQ(Equipo()->status_comms, COMMS_BIEN);
  }
}

// The program's boxes shown as Qt's own, the rest of the host's questions
// answered as the test queues them: where each box opened, over which
// windows then open, and its text. Each box is closed as soon as it is seen.
class HostCajasEnPantalla : public platform::RecordingUiHost {
 public:
  struct Caja {
    std::string texto;
    QPoint centro;
    std::vector<QPoint> centros_ventanas;  // of every other window then shown
  };
  HostCajasEnPantalla() {
    QObject::connect(&reloj_, &QTimer::timeout, [this] { Mira(); });
    reloj_.start(5);
  }
  int ShowMessageBox(const platform::MessageBoxRequest& r) override {
    RecordingUiHost::ShowMessageBox(r);
    return qt_.ShowMessageBox(r);
  }
  std::vector<Caja> vistas;

 private:
  void Mira() {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caja == nullptr || !caja->isVisible()) return;
    Caja c;
    QString texto = caja->text();
    texto.remove(QChar(0x200B));
    c.texto = texto.toStdString();
    c.centro = caja->frameGeometry().center();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != caja && w->isVisible()) c.centros_ventanas.push_back(w->frameGeometry().center());
    }
    vistas.push_back(std::move(c));
    caja->done(QMessageBox::Ok);
  }
  UiHostQt qt_;
  QTimer reloj_;
};

// "The device stayed busy" after a settings read, and the list of the
// settings a print left out: each box opens centred over its window (the
// main window, or the dialog then open over it), never at a corner of the
// screen over the main window's title.
TEST_F(Caminos, TheBoxesOfAReadAndOfAPrintOpenOverTheirWindow) {
  // The main window within the screen, away from its corner, each box
  // with room to open centred over it.
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  marco_->setGeometry(pantalla.adjusted(pantalla.width() / 12, pantalla.height() / 6, -pantalla.width() / 12,
                                        -pantalla.height() / 12));
  QApplication::processEvents();
  const QPoint centro_marco = marco_->frameGeometry().center();
  HostCajasEnPantalla cajas;
  struct Restaura {
    platform::UiHost* anterior;
    ~Restaura() { platform::SetUiHost(anterior); }
  } restaura{platform::SetUiHost(&cajas)};
  const auto comprueba = [&](const std::string& parte) {
    const auto c = std::find_if(cajas.vistas.begin(), cajas.vistas.end(),
                                [&](const HostCajasEnPantalla::Caja& v) { return v.texto.find(parte) != std::string::npos; });
    ASSERT_NE(c, cajas.vistas.end()) << parte << "\n" << cajas.boxes().size();
    bool sobre = false;
    for (const QPoint& v : c->centros_ventanas) sobre = sobre || (c->centro - v).manhattanLength() <= 4;
    EXPECT_TRUE(sobre) << c->texto << ": " << c->centro.x() << "," << c->centro.y() << "; the main window's "
                       << centro_marco.x() << "," << centro_marco.y();
    EXPECT_LE((c->centro - centro_marco).manhattanLength(), 4) << c->texto;
  };
  // A settings read of a device that stays busy.
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 ocupado siempre"));
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_TRUE(rele_->Orden("ocupado 0"));
  ASSERT_NO_FATAL_FAILURE(comprueba("el equipo siguió ocupado"));
  EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  // A print of every setting of an emulation: those the document cannot
  // take are listed.
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(Emula("LPDF7200"));
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  platform::DefaultValuesAnswer defecto;
  defecto.table_mask = ~uint64_t{0};
  defecto.choice = platform::kSettingsAll;
  cajas.QueueDefaultValuesAnswer(defecto);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_AJUSTES_DEFECTO));
  ASSERT_NO_FATAL_FAILURE(PreparaImpresion());
  platform::DefaultValuesAnswer impresion;
  impresion.table_mask = ~uint64_t{0};
  impresion.choice = platform::kSettingsAll;
  cajas.QueueDefaultValuesAnswer(impresion);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_IMPRIMIR));
  bool libre = false;
  for (int i = 0; i < 600 && !libre; ++i) {
    QApplication::processEvents();
    libre = SemaforoImpresionHtml().Wait(50);
  }
  EXPECT_TRUE(libre) << "the print job ended";
  if (libre) SemaforoImpresionHtml().Release();
  ASSERT_NO_FATAL_FAILURE(comprueba("No se imprimen estos ajustes"));
}

// A device that restarts during a settings read answers with what it said
// before: its link is reset, it identifies and the read goes on, as on every
// road, with no box; only a device that restarts at every asking of one
// question (three times) fails the read, and a send whose change order the
// device took as it restarted fails too: the box says it restarted, in the
// user's language, and never that it does not answer or stopped answering
// (nor a raw key); the device is marked as failing, as a silent one is, and
// the next read opens its session again and reads every table.
TEST_F(Caminos, ADeviceThatRestartsDuringAReadOrASendIsSaidToHaveRestarted) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  struct Caso {
    std::vector<std::string> ordenes;
    bool envio;
    bool nombrado;  // the restart is the reason the command failed
  };
  const Caso casos[] = {
      // Restarted while the window stood still, back at once: the read's
      // first question hears the device's last answer said again.
      {{"reinicia 1 0 0"}, false, false},
      {{"tras 1 69 1 reinicia 1 700 0"}, false, false},
      {{"tras 1 67 1 reinicia 1 700 0", "tras 1 67 2 reinicia 1 700 0", "tras 1 67 3 reinicia 1 700 0"}, false, true},
      {{"tras 1 120 2 reinicia 1 700 0"}, true, true},
  };
  // Spanish, then English: what the boxes say, and what they never say.
  struct Textos {
    std::vector<const char*> lectura;
    std::vector<const char*> envio;
    std::vector<const char*> nunca;
  };
  const Textos textos[2] = {
      {{"No se ha podido completar la lectura: el equipo se reinició\n"},
       {"Falla envío ajustes: el equipo se reinició\n"},
       {"no responde", "dejó de responder"}},
      {{"The read could not be completed: the device restarted\n"},
       {"Settings send failed: the device restarted\n"},
       {"does not answer", "stopped answering"}},
  };
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 01 41 16"; };
  for (int idioma = 0; idioma < 2; ++idioma) {
    if (idioma == 1) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
      ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    }
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::to_string(idioma) + " " + testing::PrintToString(c.ordenes));
      if (c.envio) {
        host().Clear();
        ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
        ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
        ASSERT_EQ(Cajas(), "");
        // Tables 1 and 2 given values the device does not hold.
        for (int32_t t = 0; t < 2; ++t) {
          EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, t, LOCAL)),
                            0.75f + 1.5f * static_cast<float>(idioma) + static_cast<float>(t));
          ActualizaDiferenciaAjuste(z2, t);
          ASSERT_NE(z2->bits_diff & (1u << t), 0u);
        }
      }
      for (const std::string& orden : c.ordenes) ASSERT_TRUE(rele_->Orden(orden)) << orden;
      host().Clear();
      (void)rele_->Registro();
      ASSERT_NO_FATAL_FAILURE(Boton(c.envio ? ID_CMD_ENVIAR : ID_CMD_PEDIR));
      const std::string cajas = Cajas();
      if (!c.nombrado) {
        // Reset, identified, asked again: the read is whole.
        EXPECT_EQ(cajas, "");
        EXPECT_EQ(ld->status_comms, COMMS_BIEN);
        for (int32_t t = 0; t < 4; ++t) EXPECT_NE(z2->bits_valor_rele >> t & 1u, 0u) << "tabla " << t + 1;
        const std::vector<std::string> tramas = rele_->Registro();
        EXPECT_TRUE(std::any_of(tramas.begin(), tramas.end(), es_reset)) << testing::PrintToString(tramas);
        continue;
      }
      for (const char* texto : c.envio ? textos[idioma].envio : textos[idioma].lectura) {
        EXPECT_NE(cajas.find(texto), std::string::npos) << texto << "\n" << cajas;
      }
      for (const char* texto : textos[idioma].nunca) EXPECT_EQ(cajas.find(texto), std::string::npos) << cajas;
      // Said in the box that gives the reason, never in a box of its own.
      const std::vector<std::string> todas = TextosCajas();
      EXPECT_EQ(std::count(todas.begin(), todas.end(), idioma == 0 ? "El equipo se reinició" : "The device restarted"),
                0)
          << cajas;
      for (const char* prohibido : {"IDS_", "?????", "tbl=", "Lin="}) {
        EXPECT_EQ(cajas.find(prohibido), std::string::npos) << cajas;
      }
      EXPECT_EQ(ld->status_comms, COMMS_MAL);
      // The next read finds the device again.
      host().Clear();
      ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
      EXPECT_EQ(Cajas(), "");
      EXPECT_EQ(ld->status_comms, COMMS_BIEN);
      for (int32_t t = 0; t < 4; ++t) EXPECT_NE(z2->bits_valor_rele >> t & 1u, 0u) << "tabla " << t + 1;
    }
  }
}

// A device that restarts while the window stands still is silent for 700 ms
// as it starts, then says its last answer again to the frame after, having
// lost the frame count. On a serial line with its usual tries and their
// pauses (the line's clock as it is) the silence falls within the read's
// first question: a try goes unanswered, the next ones hear that answer
// said again. The read resets the device's link, has it identify, asks
// again and ends whole, with no box.
TEST_F(Caminos, ADeviceRestartedWhileTheWindowStoodStillIsResetIdentifiedAndRead) {
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::Pty, "1");
  ASSERT_TRUE(rele_->Listo());
  ASSERT_TRUE(rele_->Orden("equipo 1 " + Datos() + "/rele/sesion_LPDF7200.txt"));
  platform::RegisterSerialPort("COM31", rele_->pty());
  struct Quita {
    ~Quita() { platform::UnregisterSerialPort("COM31"); }
  } quita;
  sbs_ = prueba::CopiaInstalacionRele("serie_rele.sbs", 0, cfg().GetPathSbs());
  ASSERT_FALSE(sbs_.empty());
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  // The tries are paced as the line's, not skipped.
  FijaRelojComms(nullptr);
  ASSERT_TRUE(rele_->Orden("reinicia 1 700 0"));
  host().Clear();
  (void)rele_->Registro();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  FijaRelojComms(&reloj_);
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  for (int32_t t = 0; t < 4; ++t) EXPECT_NE(z2->bits_valor_rele >> t & 1u, 0u) << "tabla " << t + 1;
  // The read's first question, its tries, the reset and the question again.
  const std::vector<std::string> tramas = rele_->Registro();
  ASSERT_FALSE(tramas.empty());
  const std::string pregunta = tramas.front();
  const auto reset = std::find_if(tramas.begin(), tramas.end(), [](const std::string& t) {
    return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 01 41 16";
  });
  ASSERT_NE(reset, tramas.end()) << testing::PrintToString(tramas);
  EXPECT_TRUE(std::all_of(tramas.begin(), reset, [&](const std::string& t) {
    return t == pregunta || t.substr(0, 2) == "10";
  })) << testing::PrintToString(tramas);
  EXPECT_NE(std::find(reset, tramas.end(), pregunta), tramas.end()) << testing::PrintToString(tramas);
}

// The device restarts once it took each question of a window read in
// turn: every time its link is reset, it identifies, the question is asked
// again and the read ends whole, with no box.
TEST_F(Caminos, ARestartAtAnyQuestionOfAWindowReadIsResetIdentifiedAndTheReadGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  // The TypeID of the question a logged frame carries; -1 for a fixed one.
  auto tipo = [](const std::string& t) {
    std::vector<int> b;
    std::istringstream in(t);
    for (std::string o; in >> o;) {
      if (o.size() != 2 || !std::isxdigit(static_cast<unsigned char>(o[0]))) return -1;
      b.push_back(std::stoi(o, nullptr, 16));
    }
    if (b.size() > 10 && b[0] != 0x10 && b[0] != 0x68) b.erase(b.begin(), b.begin() + 10);
    return b.size() > 6 && b[0] == 0x68 ? b[6] : -1;
  };
  (void)rele_->Registro();
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  std::vector<int> preguntas;
  for (const std::string& t : rele_->Registro()) {
    if (tipo(t) >= 0) preguntas.push_back(tipo(t));
  }
  ASSERT_GE(preguntas.size(), 2u);
  std::map<int, int> vistas;
  for (const int t : preguntas) {
    const std::string orden = "tras 1 " + std::to_string(t) + " " + std::to_string(++vistas[t]) + " reinicia 1 700 0";
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden(orden));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    EXPECT_EQ(Cajas(), "");
    EXPECT_EQ(ld->status_comms, COMMS_BIEN);
    for (int32_t tabla = 0; tabla < 4; ++tabla) EXPECT_NE(z2->bits_valor_rele >> tabla & 1u, 0u) << "tabla " << tabla + 1;
  }
}

// The window's send goes in batches: a setting that restarts the device
// (I51_DIAL) first, the others after it. A batch refused after an earlier
// one changed the same table: the box says the table holds part of the
// values sent, as the relay does (its one change order, table 1 changed).
TEST_F(Caminos, SendStoppedInALaterBatchCountsTheEarlierOnes) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  NODO_AJUSTE* dial = BuscaAjustePorAcronimo("I51_DIAL", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  ASSERT_NE(dial, nullptr);
  ASSERT_TRUE(provoca_reset_en_HAZ(dial));
  ASSERT_FALSE(provoca_reset_en_HAZ(z2));
  ASSERT_TRUE(dial->tiene_tablas);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
  ASSERT_EQ(Cajas(), "");
  for (NODO_AJUSTE* a : {z2, dial}) {
    auto* v = static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL));
    EscribeRealAjuste(v, LeeRealAjuste(v) == 0.5f ? 0.6f : 0.5f);
    ActualizaDiferenciaAjuste(a, 0);
    ASSERT_NE(a->bits_diff & 1u, 0u) << a->acro_aju;
  }
  const Imagenes antes = ImagenesRele();
  const std::size_t ordenes_antes = rele_->OrdenesCambioAjustes(1).size();
  ASSERT_TRUE(rele_->Orden("tras 1 120 1 rechaza 1 65 1 1"));
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  const std::string cajas = Cajas();
  EXPECT_NE(cajas.find("El equipo rechazó ajustes: Error desconocido (TOO=1)\nTabla 1: tiene parte de los valores "
                       "enviados"),
            std::string::npos)
      << cajas;
  EXPECT_EQ(cajas.find("conserva sus valores anteriores"), std::string::npos) << cajas;
  const Imagenes despues = ImagenesRele();
  std::size_t cambiadas = 0;
  for (const auto& [clave, img] : antes) cambiadas += despues.at(clave) != img ? 1 : 0;
  EXPECT_EQ(cambiadas, 1u);
  EXPECT_NE(despues.at({2, 1, 1, 0}), antes.at({2, 1, 1, 0}));
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes_antes + 1);
}

// ---- road 1b: a settings file opened over the device's values, then sent ---------

// A value the import refuses never becomes a PC value: the file's valid value
// does, the refused one leaves the PC copy as it was (it would have been read
// as 1.0, within the limits), and the send that follows carries nothing of it
// to the relay; no setting is left invalid for the send to list.
TEST_F(Caminos, ImportedSettingsFileLeavesNoRefusedValueToSend) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->tot_diffs, 0);
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z2, nullptr);
  auto real = [&](int32_t t) { return LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, t, LOCAL))); };
  const float antes = real(0);
  ASSERT_NE(antes, 1.0f);
  const std::string tabla1 = Pregunta("imagen 2 1 1 0");
  const std::string tabla2 = Pregunta("imagen 2 2 1 0");

  const fs::path fichero = dir() / "ajustes.xml";
  prueba::EscribeFichero(fichero,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                         "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n<setting intId=\"15\">"
                         "<value sGrp=\"1\">1,5</value><value sGrp=\"2\">1.25</value></setting>\n"
                         "</vantor_Settings>\n</fileSetVANTOR>\n");
  ASSERT_NO_FATAL_FAILURE(AbreAjustes(fichero));
  // The refusal was shown to the user in the result file, under a title
  // that says what it is.
  ASSERT_EQ(host().text_files().size(), 1u) << Cajas();
  EXPECT_EQ(host().text_files()[0].title, "Resultado de la importación de ajustes");
  EXPECT_EQ(real(0), antes);
  EXPECT_EQ(real(1), 1.25f);
  EXPECT_EQ(z2->bits_diff & 1u, 0u);
  EXPECT_EQ(z2->bits_inv, 0u);

  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  EXPECT_TRUE(host().invalid_settings().empty());
  EXPECT_EQ(Pregunta("imagen 2 1 1 0"), tabla1);
  EXPECT_NE(Pregunta("imagen 2 2 1 0"), tabla2);
}

// A setting that is never sent ('K', the zone 1 reach) changed by a settings
// file: "Enviar" with it the only difference says that the only differences
// are in settings that are not sent, by name; with another change beside it,
// the read-back names it as still different and says why.
TEST_F(Caminos, ASettingThatIsNeverSentIsNamedWhereItIsTheDifferenceLeft) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* z1 = BuscaAjustePorAcronimo("Z1_X", ld->p_grp_ajs);
  ASSERT_NE(z1, nullptr);
  ASSERT_TRUE(EsAjusteNoEnviable(z1));
  auto abre = [&](const std::string& ajustes) {
    const fs::path fichero = dir() / "ajustes.xml";
    prueba::EscribeFichero(fichero,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n<model>LPDF7200</model>\n"
                           "<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
                               ajustes + "</vantor_Settings>\n</fileSetVANTOR>\n");
    AbreAjustes(fichero);
  };
  const std::string linea_z1 = std::string("\n- ") + z1->texto + " (Z1_X)";

  ASSERT_NO_FATAL_FAILURE(abre("<setting intId=\"10\"><value sGrp=\"1\">12.5</value></setting>\n"));
  ASSERT_NE(z1->bits_diff, 0u) << Cajas();
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"Las únicas diferencias están en ajustes que no se envían al equipo:" + linea_z1});

  ASSERT_NO_FATAL_FAILURE(abre("<setting intId=\"15\"><value sGrp=\"2\">1.25</value></setting>\n"));
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ENVIAR));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se ha modificado 1 ajuste\nAjustes que siguen distintos:" +
                                                    linea_z1 + ": no se envía al equipo"});
  // A setting left unchanged is a warning.
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
}

// A settings file of another model (an LPDF7300's, read into an LPDF7200)
// is asked about before anything is read: both models named, Cancel the
// default. Cancel imports nothing, so a send leaves the relay as it was; OK
// imports the file's values as for the device's own model.
TEST_F(Caminos, ASettingsFileOfAnotherModelIsAskedAboutAndCancelImportsNothing) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* z1 = BuscaAjustePorAcronimo("Z1_X", ld->p_grp_ajs);
  NODO_AJUSTE* z2 = BuscaAjustePorAcronimo("Z2_T_FASES", ld->p_grp_ajs);
  ASSERT_NE(z1, nullptr);
  ASSERT_NE(z2, nullptr);
  auto real = [](NODO_AJUSTE* a, int32_t t) {
    return LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL)));
  };
  const float z1_antes = real(z1, 0);
  const float z2_antes = real(z2, 1);
  ASSERT_NE(z1_antes, 0.5f);
  ASSERT_NE(z2_antes, 0.77f);
  const Imagenes rele_antes = ImagenesRele();

  // The shipped sample (the zone 1 reach) with the zone 2 phase time added.
  std::string otro = prueba::LeeFichero(fs::path(kDatos) / "pruebas/fileset/otro_modelo.xml");
  const std::size_t fin = otro.find("</vantor_Settings>");
  ASSERT_NE(fin, std::string::npos);
  otro.insert(fin, "\t\t<setting intId=\"15\"><value sGrp=\"2\">0.77</value></setting>\n\t");
  const fs::path fichero = dir() / "otro_modelo.xml";
  prueba::EscribeFichero(fichero, otro);
  auto importa = [&](std::optional<int> boton) { AbreAjustes(fichero, 1, boton); };
  const std::string pregunta =
      "Los ajustes del modelo\n\nLPDF7300\n\nvan a ser importados al modelo\n\nLPDF7200";

  // Cancel, the question's default (the host answers it when none is given).
  ASSERT_NO_FATAL_FAILURE(importa(std::nullopt));
  ASSERT_FALSE(host().boxes().empty());
  const platform::MessageBoxRequest caja = host().boxes().front();
  EXPECT_EQ(caja.caption, "WARNING");
  EXPECT_EQ(caja.text, pregunta);
  EXPECT_EQ(platform::ButtonsOf(caja.style), (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_EQ(platform::DefaultButtonOf(caja.style), IDCANCEL);
  EXPECT_EQ(host().answers().front(), IDCANCEL);
  // Nothing more is said: no result, no other box.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{pregunta});
  EXPECT_TRUE(host().text_files().empty());
  EXPECT_EQ(real(z1, 0), z1_antes);
  EXPECT_EQ(real(z2, 1), z2_antes);
  EXPECT_EQ(ld->tot_diffs, 0);
  host().Clear();
  Boton(ID_CMD_ENVIAR);
  EXPECT_EQ(ImagenesRele(), rele_antes) << Cajas();

  // OK: the file's values, as the import takes them for the device's model.
  ASSERT_NO_FATAL_FAILURE(importa(IDOK));
  ASSERT_FALSE(host().boxes().empty());
  EXPECT_EQ(host().boxes().front().text, pregunta);
  EXPECT_EQ(real(z1, 0), 0.5f);
  EXPECT_EQ(real(z2, 1), 0.77f);
  EXPECT_NE(ld->tot_diffs, 0);
}

// ---- road 3: a breaker order and a reset ----------------------------------------

// "Ejecutar" pressed on the action's row and its confirmation accepted.
void Ejecuta(CAcsGrpListCtrl* l, const NODO_ACCION* a) {
  const int fila = FilaAccion(l, a);
  ASSERT_GE(fila, 0);
  prueba::AlAbrirModal([](QWidget* w) {
    auto* boton = dynamic_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    ASSERT_NE(boton, nullptr);
    boton->click();
  });
  l->scrollToItem(l->topLevelItem(fila));
  l->Boton(fila)->click();
}

TEST_F(Caminos, BreakerOrderAndResetAreExecutedAndConfirmedByTheRelay) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ACCIONES));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_GRP_ACCIONES);
  auto* l = dynamic_cast<CAcsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(l, nullptr);
  host().Clear();

  // Reposiciones › "Puesta a cero...": the trip counter reset.
  NODO_ACCION* cero = AccionDe(l, "REP_DISPAROS");
  ASSERT_NE(cero, nullptr);
  ASSERT_TRUE(cero->valor_recibido) << Cajas();
  ASSERT_NO_FATAL_FAILURE(Ejecuta(l, cero));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La acción se ha ejecutado correctamente"}) << Cajas();
  EXPECT_NE(Pregunta("ordenes").find("120/21/1"), std::string::npos) << Pregunta("ordenes");

  // Mandos › Interruptor: open, then close, each option chosen in its cell.
  NODO_ACCION* interruptor = AccionDe(l, "MANDO_52");
  ASSERT_NE(interruptor, nullptr);
  const struct {
    const char* opcion;
    const char* orden;
    uint16_t eco;  // open, closed: a bit each in the record's order
  } pasos[] = {{"ABRIR_52", "120/26/1", 0b01}, {"CERRAR_52", "120/27/1", 0b10}};
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.opcion);
    const int fila = FilaAccion(l, interruptor);
    ASSERT_GE(fila, 0);
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<CTIPO_OPSDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // The popup lists the options as OpcionesAccion gives them.
      const ADIC_AMANDOLOGICO* m = interruptor->inf_adic.p_adic_AMandoLogico;
      const auto opciones = OpcionesAccion(interruptor);
      int i = -1;
      for (std::size_t k = 0; k < opciones.size(); ++k) {
        const int32_t v = opciones[k].first;
        if (v >= 0 && v < m->num_mandos && std::strcmp(m->p_mandos[v].acro, p.opcion) == 0) i = static_cast<int>(k);
      }
      d->Combo()->setCurrentIndex(i >= 0 ? i : d->Combo()->currentIndex());
      QTest::keyClick(d->Combo(), Qt::Key_Return);
    });
    const QRect r = l->RectCelda(fila, 2);
    l->PulsaAccion(fila, QRect(l->viewport()->mapToGlobal(r.topLeft()), r.size()));
    ASSERT_STREQ(DameAcronimoAccionActual(interruptor), p.opcion);
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Ejecuta(l, interruptor));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La acción se ha ejecutado correctamente"}) << Cajas();
    EXPECT_NE(Pregunta("ordenes").find(p.orden), std::string::npos) << Pregunta("ordenes");
    EXPECT_EQ(interruptor->inf_adic.p_adic_AMandoLogico->eco_rele, p.eco);
  }
}

// ---- road 2: the status list polled, the synoptic grid above it ------------------

NODO_ESTADO* Estado(GRUPO_ESTADO* g, const char* acro) {
  for (int32_t i = 0; g != nullptr && g->hijos != nullptr && i < g->num_elems_agr_est; ++i) {
    if (g->hijos[i].tipo == D_GRUPO_ESTADO) {
      if (NODO_ESTADO* e = Estado(static_cast<GRUPO_ESTADO*>(g->hijos[i].p), acro)) return e;
    } else if (g->hijos[i].tipo == D_ESTADO && std::strcmp(static_cast<NODO_ESTADO*>(g->hijos[i].p)->acro_est, acro) == 0) {
      return static_cast<NODO_ESTADO*>(g->hijos[i].p);
    }
  }
  return nullptr;
}
float Real(NODO_ESTADO* e) {
  float v = 0;
  const uint8_t* p = DameDatosEstado(e, PORCION_COMPLETA);
  if (p != nullptr) std::memcpy(&v, p, sizeof v);
  return v;
}

TEST_F(Caminos, StatusListPolledCyclicallyShowsValuesChangingBeneathTheSynopticGrid) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_ESTADO));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_GRP_ESTADO);
  QApplication::processEvents();
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  NODO_ESTADO* pota = Estado(ld->p_grp_est, "POTA");
  ASSERT_NE(pota, nullptr);
  ASSERT_TRUE(pota->recibido);

  // The synoptic on: its grid above, the status list still seen beneath it.
  ASSERT_TRUE(ld->hay_sinoptico);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_SINOPTICO));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_GRP_ESTADO_SINOP);
  QApplication::processEvents();
  ASSERT_NE(Vista()->Companero(), nullptr);
  QWidget* rejilla = Vista()->Companero()->Ventana();
  QWidget* lista = Vista()->Panel()->Ventana();
  ASSERT_NE(rejilla, nullptr);
  ASSERT_NE(lista, nullptr);
  EXPECT_TRUE(rejilla->isVisible());
  EXPECT_TRUE(lista->isVisible());
  EXPECT_GT(rejilla->height(), 50);
  EXPECT_GT(lista->height(), 50);
  EXPECT_LE(rejilla->geometry().bottom(), lista->geometry().top());

  // Cyclic polling: each tick of the frame reads the states again, and the
  // device's active power changes between reads.
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PETICION_CICLICA));
  ASSERT_TRUE(Vista()->AccionBarra(ID_CMD_PETICION_CICLICA)->isChecked());
  std::vector<float> valores = {Real(pota)};
  for (int tick = 0; tick < 12 && valores.size() < 4; ++tick) {
    ahora_ += 2;
    marco_->OnTimer();
    QApplication::processEvents();
    if (Real(pota) != valores.back()) valores.push_back(Real(pota));
  }
  EXPECT_GE(valores.size(), 3u) << "the polled value changed from read to read";
  EXPECT_EQ(Cajas(), "");
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PETICION_CICLICA));
  EXPECT_FALSE(Vista()->AccionBarra(ID_CMD_PETICION_CICLICA)->isChecked());
}

// ---- road 4: records read from the device and shown ----------------------------

// A text shown where a name or a value is expected that tells the user the
// profile did not know it: a number with no text, a record left unconverted,
// a value that could not be formatted.
bool SinInterpretar(const std::string& t) {
  return t.find("<<<") != std::string::npos || t.find("(ausente)") != std::string::npos ||
         t.find("****") != std::string::npos;
}
// The cells of a record list that hold such a text.
std::vector<std::string> CeldasSinInterpretar(const QTreeWidget* l) {
  std::vector<std::string> v;
  for (int c = 0; c < l->columnCount(); ++c) {
    const std::string t = l->headerItem()->text(c).toStdString();
    if (SinInterpretar(t)) v.push_back("header " + std::to_string(c) + ": " + t);
  }
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    for (int c = 0; c < l->columnCount(); ++c) {
      const std::string t = l->topLevelItem(i)->text(c).toStdString();
      if (SinInterpretar(t)) v.push_back(std::to_string(i) + "/" + std::to_string(c) + ": " + t);
    }
  }
  return v;
}
// The texts a fault report paints, each with its place.
std::vector<TEXTO_INFORME> TextosInforme(const CFaltaScrollView& informe) {
  QPixmap lienzo(informe.TamInforme() + QSize(16, 0));
  QPainter dc(&lienzo);
  std::vector<TEXTO_INFORME> textos;
  informe.OnDraw(&dc, &textos);
  return textos;
}
// The texts a fault report paints that hold such a text.
std::vector<std::string> InformeSinInterpretar(const CFaltaScrollView& informe) {
  std::vector<std::string> v;
  for (const TEXTO_INFORME& t : TextosInforme(informe)) {
    if (SinInterpretar(t.texto.toStdString())) v.push_back(t.texto.toStdString());
  }
  if (informe.Falta() != nullptr) {
    for (const char* t : {informe.Falta()->texto_tipo_falta, informe.Falta()->texto_tipo_disparo}) {
      if (SinInterpretar(t)) v.push_back(t);
    }
  }
  return v;
}

// The time columns of a record list (their cells read "dd/mm/yyyy
// hh:mm:ss..." or "hh:mm:ss...") that are narrower than their widest cell,
// header included, needs: the times they cut.
std::vector<std::string> HorasCortadas(const QTreeWidget* l) {
  std::vector<std::string> v;
  if (l->topLevelItemCount() == 0) return v;
  const QRegularExpression hora(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4} )?\\d\\d:\\d\\d:\\d\\d"));
  for (int c = 0; c < l->columnCount(); ++c) {
    if (!hora.match(l->topLevelItem(0)->text(c)).hasMatch()) continue;
    for (int r = 0; r < l->topLevelItemCount(); ++r) {
      const int necesario =
          std::max(l->header()->sectionSizeHint(c), l->sizeHintForIndex(l->model()->index(r, c)).width());
      if (l->columnWidth(c) < necesario) v.push_back(std::to_string(c) + ": " + l->topLevelItem(r)->text(c).toStdString());
    }
  }
  return v;
}
// The texts a fault report paints less than 4 pixels after the one before
// on their line: a name that runs into its value, a heading into its text.
std::vector<std::string> InformeTextosJuntos(const CFaltaScrollView& informe) {
  const std::vector<TEXTO_INFORME> textos = TextosInforme(informe);
  std::map<int, std::vector<const TEXTO_INFORME*>> lineas;
  for (const TEXTO_INFORME& t : textos) {
    if (!t.texto.isEmpty()) lineas[t.pos.y()].push_back(&t);
  }
  std::vector<std::string> v;
  for (auto& [y, linea] : lineas) {
    std::sort(linea.begin(), linea.end(), [](auto* a, auto* b) { return a->pos.x() < b->pos.x(); });
    for (std::size_t k = 1; k < linea.size(); ++k) {
      if (linea[k]->pos.x() - (linea[k - 1]->pos.x() + linea[k - 1]->ancho) < 4) {
        v.push_back(linea[k - 1]->texto.toStdString() + " | " + linea[k]->texto.toStdString());
      }
    }
  }
  return v;
}

TEST_F(Caminos, EventsFaultsWithTheirReportHistoricalsAndTabulatedDataAreReadAndShown) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  // "Pedir" on each record node, every record of the device asked for.
  const struct {
    int32_t nodo;
    TIPO_VISTA_PANEL panel;
  } registros[] = {{ITEM_SUCESOS, LISTA_SUCESOS},
                   {ITEM_FALTAS, LISTA_FALTAS},
                   {ITEM_HISTORICOS, LISTA_HISTORICOS},
                   {ITEM_TABLA_DT, LISTA_DATOS_TABULADOS}};
  for (const auto& r : registros) {
    SCOPED_TRACE(r.nodo);
    ASSERT_NO_FATAL_FAILURE(Selecciona(r.nodo));
    ASSERT_EQ(Vista()->TipoVistaPanel(), r.panel);
    host().Clear();
    ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
    // The sample device's records are all known to its profile: reading
    // them raises no box, and every name and value is shown as a text.
    EXPECT_EQ(Cajas(), "");
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    EXPECT_GT(lista->topLevelItemCount(), 0) << Cajas();
    EXPECT_EQ(CeldasSinInterpretar(lista), std::vector<std::string>{});
    // Its times are shown whole.
    EXPECT_EQ(HorasCortadas(lista), std::vector<std::string>{});
  }
  ASSERT_NE(ld->p_sucesos, nullptr);
  EXPECT_FALSE(ld->p_sucesos->empty());
  ASSERT_NE(ld->p_faltas, nullptr);
  EXPECT_FALSE(ld->p_faltas->empty());

  // The fault report of the focused fault, beside the faults list.
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_FALTAS));
  auto* faltas = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
  ASSERT_NE(faltas, nullptr);
  ASSERT_GT(faltas->topLevelItemCount(), 0);
  faltas->setCurrentItem(faltas->topLevelItem(0));
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_DETALLES));
  EXPECT_EQ(Vista()->TipoVistaPanel(), LISTA_FALTAS_DESPLEGADA);
  ASSERT_NE(Vista()->Companero(), nullptr);
  EXPECT_TRUE(Vista()->Companero()->Ventana()->isVisible());
  // Every fault's report, its row focused in turn: its types, signals and
  // magnitudes named and valued.
  auto* informe = dynamic_cast<CFaltaScrollView*>(Vista()->Companero());
  ASSERT_NE(informe, nullptr);
  for (int i = 0; i < faltas->topLevelItemCount(); ++i) {
    SCOPED_TRACE(i);
    faltas->setCurrentItem(faltas->topLevelItem(i));
    QApplication::processEvents();
    ASSERT_NE(informe->Falta(), nullptr);
    EXPECT_EQ(InformeSinInterpretar(*informe), std::vector<std::string>{});
    EXPECT_EQ(InformeTextosJuntos(*informe), std::vector<std::string>{});
  }
  EXPECT_EQ(Cajas(), "");
}

// What a record list shows: its header, then a line per row, the cells
// tab-separated; column 0, the saved mark, is left out.
std::vector<std::string> TextosLista(const QTreeWidget* l) {
  std::vector<std::string> t;
  std::string cabecera;
  for (int c = 1; c < l->columnCount(); ++c) cabecera += l->headerItem()->text(c).toStdString() + "\t";
  t.push_back(cabecera);
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    std::string fila;
    for (int c = 1; c < l->columnCount(); ++c) fila += l->topLevelItem(i)->text(c).toStdString() + "\t";
    t.push_back(fila);
  }
  return t;
}
// The saved marks of the rows, one character each ("#" or blank).
std::string MarcasLista(const QTreeWidget* l) {
  std::string m;
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    const std::string c = l->topLevelItem(i)->text(0).toStdString();
    m += c.empty() ? " " : c.substr(0, 1);
  }
  return m;
}

// What a fault report shows of its fault: the times, the types, the signal
// pairs, the other signals and the magnitudes.
std::string VolcadoFalta(const FALTA_REG& f) {
  std::ostringstream t;
  for (const FECHA_HORA_REG* h : {&f.fecha_inicio, &f.fecha_disparo, &f.fecha_fin}) {
    t << h->anio << "-" << int{h->mes} << "-" << int{h->dia} << " " << int{h->hora} << ":" << int{h->minuto} << ":"
      << int{h->segundo} << "." << h->milisegundos << "/" << h->flags << "\n";
  }
  t << f.texto_tipo_falta << " " << f.mag_tipo_falta << " " << int{f.valor_tipo_falta} << "\n";
  t << f.texto_tipo_disparo << " " << f.mag_tipo_disparo << " " << int{f.valor_tipo_disparo} << "\n";
  for (int32_t i = 0; i < f.num_s_a_d && i < MAX_S_A_D; ++i) {
    for (const SENIAL_FALTA& s : f.s_a_d[i].ss_a_d) t << s.num_senial_univ << "=" << (s.valor_senial & 0xff) << " ";
    t << "\n";
  }
  for (int32_t i = 0; i < f.num_s_gen && i < MAX_S_GEN; ++i) {
    t << f.s_gen[i].num_senial_univ << "=" << (f.s_gen[i].valor_senial & 0xff) << " ";
  }
  t << "\n";
  for (int32_t i = 0; i < f.num_m_a_d && i < MAX_MAG_A_D; ++i) {
    t << f.m_a_d[i].num_mag_univ << ":" << f.m_a_d[i].valor_prefalta << "/" << f.m_a_d[i].valor_falta << " ";
  }
  t << "\n";
  for (int32_t i = 0; i < f.num_m_gen && i < MAX_MAG_GEN; ++i) {
    t << f.m_gen[i].num_mag_univ << ":" << f.m_gen[i].valor << " ";
  }
  return t.str();
}

TEST_F(Caminos, RecordsOfALiveDeviceExportedToXmlAndOpenedBackInAnEmulationShowTheSame) {
  // The XML documents layer and the record listings, as the program's start
  // sets them.
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  RegistraListadoHistoricos();
  RegistraListadosSucesos();
  struct Quita {
    ~Quita() { FijaSalidasRegistros({}); }
  } quita;
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  const struct {
    int32_t nodo;
    const char* fichero;
    bool marca;  // the rows written are marked saved
  } registros[] = {{ITEM_SUCESOS, "sucesos.xml", true},
                   {ITEM_FALTAS, "faltas.xml", true},
                   {ITEM_HISTORICOS, "historicos.xml", true},
                   {ITEM_TABLA_DT, "datos_tabulados.xml", false}};
  // The report of each fault, the row focused and "Mostrar/Ocultar
  // detalles" pressed; then closed again.
  auto Informes = [&](QTreeWidget* faltas) {
    std::vector<std::string> v;
    for (int i = 0; i < faltas->topLevelItemCount(); ++i) {
      faltas->setCurrentItem(faltas->topLevelItem(i));
      Boton(ID_CMD_DETALLES);
      auto* informe = dynamic_cast<CFaltaScrollView*>(Vista()->Companero());
      EXPECT_NE(informe, nullptr);
      if (informe == nullptr) return v;
      EXPECT_NE(informe->Falta(), nullptr);
      EXPECT_EQ(InformeSinInterpretar(*informe), std::vector<std::string>{}) << i;
      v.push_back(informe->Falta() != nullptr ? VolcadoFalta(*informe->Falta()) : std::string());
      Boton(ID_CMD_DETALLES);
      faltas = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    }
    return v;
  };
  std::vector<std::string> informes_vivo;
  // Read from the device and saved: "Guardar", every record to an XML file.
  std::map<int32_t, std::vector<std::string>> mostrados;
  for (const auto& r : registros) {
    SCOPED_TRACE(r.fichero);
    ASSERT_NO_FATAL_FAILURE(Selecciona(r.nodo));
    host().Clear();
    ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
    EXPECT_EQ(Cajas(), "") << "the sample device's records are all known to its profile";
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    ASSERT_GT(lista->topLevelItemCount(), 0) << Cajas();
    EXPECT_EQ(CeldasSinInterpretar(lista), std::vector<std::string>{});
    // Reading back is for an emulation: a live device's lists do not open files.
    EXPECT_FALSE(Vista()->AccionBarra(ID_CMD_ABRIR)->isEnabled());
    mostrados[r.nodo] = TextosLista(lista);
    host().Clear();
    platform::RecordsExportAnswer a;
    a.path = (dir() / r.fichero).string();
    a.filter_index = 1;
    a.choice = platform::kRecordsAll;
    a.overwrite = true;
    host().QueueExportRecordsAnswer(a);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
    ASSERT_EQ(host().export_records_requests().size(), 1u);
    EXPECT_EQ(host().export_records_requests()[0].preselect, 0) << "the view's command starts on every record";
    EXPECT_EQ(Cajas(), "");
    ASSERT_TRUE(fs::exists(a.path));
    EXPECT_GT(fs::file_size(a.path), 100u);
    // Valid against the DTD it names, and saying whose records it holds.
    std::string salida;
    EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", a.path, &salida)) << salida;
    EXPECT_NE(prueba::LeeFichero(a.path).find("<model>" + std::string(Equipo()->nombre_asteriscos_x) + "</model>"),
              std::string::npos);
    EXPECT_GT(std::strlen(Equipo()->nombre_asteriscos_x), 0u);
    lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    EXPECT_EQ(TextosLista(lista), mostrados[r.nodo]);
    if (r.nodo == ITEM_FALTAS) informes_vivo = Informes(lista);
    // An event the profile does not know is not written, nor marked.
    std::string marcas;
    std::vector<std::string> escritos = {mostrados[r.nodo][0]};
    for (std::size_t i = 1; i < mostrados[r.nodo].size(); ++i) {
      const bool desconocido = mostrados[r.nodo][i].find("<<< NC, ") != std::string::npos;
      marcas += r.marca && !desconocido ? '#' : ' ';
      if (!desconocido) escritos.push_back(mostrados[r.nodo][i]);
    }
    EXPECT_EQ(MarcasLista(lista), marcas);
    mostrados[r.nodo] = escritos;
  }

  // The spreadsheet text of every kind, and the events' SQL script: each
  // shown row is in the file, and the count is told.
  const struct {
    int32_t nodo;
    const char* fichero;
    int filtro;
    const char* cuenta;
  } listados[] = {{ITEM_SUCESOS, "sucesos.xls", 2, "Se han exportado %d sucesos"},
                  {ITEM_SUCESOS, "sucesos.sql", 3, "Se han exportado %d sucesos"},
                  {ITEM_FALTAS, "faltas.xls", 2, "Se han exportado %d faltas"},
                  {ITEM_HISTORICOS, "historicos.xls", 2, "Se han exportado %d históricos de medidas"},
                  {ITEM_TABLA_DT, "datos_tabulados.xls", 2, "Se han exportado %d datos tabulados"}};
  for (const auto& l : listados) {
    SCOPED_TRACE(l.fichero);
    ASSERT_NO_FATAL_FAILURE(Selecciona(l.nodo));
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    host().Clear();
    platform::RecordsExportAnswer a;
    a.path = (dir() / l.fichero).string();
    a.filter_index = l.filtro;
    a.choice = platform::kRecordsAll;
    a.overwrite = true;
    host().QueueExportRecordsAnswer(a);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{Formato(l.cuenta, lista->topLevelItemCount())});
    const std::string texto = prueba::LeeFichero(a.path);
    const bool sql = std::string(l.fichero).ends_with(".sql");
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
      std::string celda = lista->topLevelItem(i)->text(1).toStdString();
      // The spreadsheet leaves out an event the profile does not know; the
      // script has it, its stamp written as SQL does.
      if (!sql && lista->topLevelItem(i)->text(2).toStdString().find("<<< NC, ") != std::string::npos) {
        EXPECT_EQ(texto.find(celda), std::string::npos) << celda;
        continue;
      }
      if (sql) {
        const int d = std::stoi(celda.substr(0, 2)), m = std::stoi(celda.substr(3, 2));
        celda = celda.substr(6, 4) + Formato("-%02d-%02d", m, d) + celda.substr(10);
      }
      EXPECT_NE(texto.find(celda), std::string::npos) << celda << "\n" << texto;
    }
  }

  // Archivo › Emular the same model; "Abrir" on each of its record lists,
  // the file chosen: the list shows what the live one showed, marked saved.
  ASSERT_NO_FATAL_FAILURE(Emula());
  for (const auto& r : registros) {
    SCOPED_TRACE(r.fichero);
    ASSERT_NO_FATAL_FAILURE(Selecciona(r.nodo, 1));
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->topLevelItemCount(), 0);
    host().Clear();
    host().QueueOpenFilesAnswer({{dir().string(), r.fichero}});
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ABRIR));
    EXPECT_EQ(host().open_files_requests().size(), 1u);
    EXPECT_EQ(Cajas(), "");
    lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    EXPECT_EQ(TextosLista(lista), mostrados[r.nodo]);
    EXPECT_EQ(MarcasLista(lista), std::string(lista->topLevelItemCount(), '#'));
    if (r.nodo == ITEM_FALTAS) {
      EXPECT_EQ(Informes(lista), informes_vivo);
    }
  }
}

// ---- road 5: oscillography: the device's list, a record collected, the viewer -----

// A COMTRADE part of a record the relay's sample keeps ("oscilo_parte <n>
// <part> <hex>"), as octets.
std::string ParteOsciloRele(int numero, const std::string& parte) {
  std::istringstream lineas(prueba::LeeFichero(kDatos + "/rele/oscilos_LPDF7200.txt"));
  const std::string prefijo = "oscilo_parte " + std::to_string(numero) + " " + parte + " ";
  for (std::string l; std::getline(lineas, l);) {
    if (l.rfind(prefijo, 0) != 0) continue;
    std::istringstream hex(l.substr(prefijo.size()));
    std::string octetos;
    for (std::string o; hex >> o;) octetos += static_cast<char>(std::stoi(o, nullptr, 16));
    return octetos;
  }
  return {};
}

TEST_F(Caminos, OscillographyListOfALiveDeviceARecordCollectedToComtradeFilesAndTheViewerStartedOnThem) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();

  // The viewer's command, set in its dialog: a script that writes down its
  // arguments, given the record's configuration and data files.
  const fs::path salida = dir() / "argumentos_visor.txt";
  const fs::path visor = dir() / "visor.sh";
  prueba::EscribeFichero(visor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + salida.string() + ".tmp'\nmv '" +
                                    salida.string() + ".tmp' '" + salida.string() + "'\n");
  fs::permissions(visor, fs::perms::owner_all);
  bool configurado = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* d = dynamic_cast<CDlgComandoOscilo*>(w);
    ASSERT_NE(d, nullptr);
    auto* comando = qobject_cast<QLineEdit*>(ItemDialogo(d, IDC_COMANDO_VISOR));
    auto* argumentos = qobject_cast<QLineEdit*>(ItemDialogo(d, IDC_ARGUMENTOS_VISOR));
    auto* macros = qobject_cast<QComboBox*>(ItemDialogo(d, IDC_MACROS_VISOR));
    auto* anade = qobject_cast<QPushButton*>(ItemDialogo(d, IDC_ANADE_MACRO));
    auto* aceptar = qobject_cast<QPushButton*>(ItemDialogo(d, ID_ACEPTAR));
    ASSERT_TRUE(comando != nullptr && argumentos != nullptr && macros != nullptr && anade != nullptr &&
                aceptar != nullptr);
    comando->setText(QString::fromStdString(visor.string()));
    argumentos->clear();
    for (const char* macro : {"$(ComtradeCfg)", "$(ComtradeDat)"}) {
      const int i = macros->findText(QString::fromLatin1(macro));
      ASSERT_GE(i, 0) << macro;
      macros->setCurrentIndex(i);
      anade->click();
    }
    configurado = true;
    aceptar->click();
  });
  QAction* comando_visor = marco_->Accion(ID_VISOR_OSCILOS);
  ASSERT_NE(comando_visor, nullptr);
  comando_visor->trigger();
  ASSERT_TRUE(configurado);
  EXPECT_EQ(std::string(cfg().GetVisorOscilos()), visor.string());

  // "Pedir lista oscilos": the device's two records, held by the device.
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_OSCILOS));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_OSCILOS);
  auto* lista = dynamic_cast<COscilosListCtrl*>(Vista()->Panel());
  ASSERT_NE(lista, nullptr);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(lista->topLevelItemCount(), 2) << Cajas();
  EXPECT_EQ(HorasCortadas(lista), std::vector<std::string>{});
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(lista->topLevelItem(0)->text(1).toStdString(), "10/03/2024 09:30:05.000");
  EXPECT_EQ(lista->topLevelItem(1)->text(1).toStdString(), "10/03/2024 09:30:12.000");
  // The records just reported are the selection.
  EXPECT_EQ(lista->selectionModel()->selectedRows().size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lista->topLevelItem(i)->text(0).toStdString(), " ");
    EXPECT_EQ(lista->topLevelItem(i)->text(4).toStdString(), "********");
  }

  // A double click on the first row collects it: its COMTRADE files are
  // written in the oscillography folder, the row shows them complete.
  auto doble_clic = [&](int fila) {
    const QPoint centro = lista->visualItemRect(lista->topLevelItem(fila)).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  };
  const auto* o = static_cast<const INFO_OSC*>(lista->RegistroFila(0));
  ASSERT_NE(o, nullptr);
  const int numero = o->numero;
  host().Clear();
  doble_clic(0);
  EXPECT_EQ(Cajas(), "");
  ASSERT_EQ(o->estado, OSC_COMPLETO);
  const std::string base = o->path;
  EXPECT_TRUE(fs::equivalent(fs::path(base).parent_path(), cfg().GetPathOscilos())) << base;
  EXPECT_EQ(fs::path(base).filename().string(), "osc000000");
  for (const char* parte : {"cfg", "dat", "hdr"}) {
    SCOPED_TRACE(parte);
    const std::string esperado = ParteOsciloRele(numero, parte);
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(prueba::LeeFichero(base + "." + parte), esperado);
  }
  // What the viewer gets reads as COMTRADE 1999 in a strict reader, its
  // trigger inside the record.
  std::string error;
  const auto leido = prueba::comtrade::Lee(prueba::LeeFichero(base + ".cfg"), prueba::LeeFichero(base + ".dat"), &error);
  ASSERT_TRUE(leido) << error;
  EXPECT_EQ(leido->revision, 1999);
  EXPECT_EQ(leido->muestras.size(), 20u);
  EXPECT_GT(leido->DisparoDesdePrimera(), 0);
  EXPECT_LE(leido->DisparoDesdePrimera(), leido->UltimaDesdePrimera());
  const int fila = lista->indexOfTopLevelItem(lista->currentItem());
  ASSERT_EQ(lista->RegistroFila(fila), o);
  EXPECT_EQ(lista->topLevelItem(fila)->text(0).toStdString(), "RegsComp");
  EXPECT_EQ(lista->topLevelItem(fila)->text(4).toStdString(), base);
  // The line frequency, which the device's list did not give, is its ".cfg"'s.
  EXPECT_EQ(lista->topLevelItem(fila)->text(3).toStdString(), "50 Hz");
  // Collecting does not start the viewer.
  EXPECT_FALSE(fs::exists(salida));
  EXPECT_EQ(ld->p_oscilos->size(), 2u);

  // A second double click on the complete row starts the viewer on its files.
  doble_clic(fila);
  EXPECT_EQ(Cajas(), "");
  for (int i = 0; i < 1000 && !fs::exists(salida); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(prueba::LeeFichero(salida), base + ".cfg\n" + base + ".dat\n");

  // "Guardar" under a name of the user's: the three files move there, the
  // row shows the record saved; the viewer then starts on the new files.
  const std::string nueva = (dir() / "falta_linea").string();
  host().Clear();
  host().QueueSaveFileAnswer(nueva + ".cfg");
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(o->estado, OSC_GUARDADO);
  EXPECT_EQ(std::string(o->path), nueva);
  for (const char* parte : {"cfg", "dat", "hdr"}) {
    SCOPED_TRACE(parte);
    EXPECT_EQ(prueba::LeeFichero(nueva + "." + parte), ParteOsciloRele(numero, parte));
    EXPECT_FALSE(fs::exists(base + "." + parte));
  }
  const int guardada = lista->indexOfTopLevelItem(lista->currentItem());
  ASSERT_EQ(lista->RegistroFila(guardada), o);
  EXPECT_EQ(lista->topLevelItem(guardada)->text(0).toStdString(), "RegsSal");
  EXPECT_EQ(lista->topLevelItem(guardada)->text(4).toStdString(), nueva);
  fs::remove(salida);
  doble_clic(guardada);
  for (int i = 0; i < 1000 && !fs::exists(salida); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(prueba::LeeFichero(salida), nueva + ".cfg\n" + nueva + ".dat\n");

  // The other record, from the row's context menu: "Pedir oscilo", the
  // menu's bold entry. The lowest free name is taken again.
  const int otra = 1 - guardada;
  const auto* o2 = static_cast<const INFO_OSC*>(lista->RegistroFila(otra));
  ASSERT_NE(o2, nullptr);
  const int numero2 = o2->numero;
  ASSERT_NE(numero2, numero);
  const QPoint centro = lista->visualItemRect(lista->topLevelItem(otra)).center();
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  bool elegido = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->data().toInt() != 253) continue;
      EXPECT_TRUE(a->isEnabled());
      EXPECT_TRUE(a->font().bold());
      menu->setActiveAction(a);
      elegido = true;
    }
    QTest::keyClick(menu, elegido ? Qt::Key_Return : Qt::Key_Escape);
  });
  host().Clear();
  QContextMenuEvent clic_derecho(QContextMenuEvent::Mouse, centro, lista->viewport()->mapToGlobal(centro));
  QApplication::sendEvent(lista->viewport(), &clic_derecho);
  ASSERT_TRUE(elegido);
  EXPECT_EQ(Cajas(), "");
  ASSERT_EQ(o2->estado, OSC_COMPLETO);
  const std::string base2 = o2->path;
  EXPECT_EQ(base2, base);
  for (const char* parte : {"cfg", "dat", "hdr"}) {
    SCOPED_TRACE(parte);
    EXPECT_EQ(prueba::LeeFichero(base2 + "." + parte), ParteOsciloRele(numero2, parte));
  }

  // "Borrar", every record: the rows go, and the files of both with them.
  ConModales(
      [](QWidget* w) {
        auto* d = dynamic_cast<CSelecRegsDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->Todos()->setChecked(true);
        d->accept();
      },
      [&] { Boton(ID_CMD_BORRAR); });
  EXPECT_EQ(lista->topLevelItemCount(), 0);
  EXPECT_TRUE(ld->p_oscilos->empty());
  for (const char* parte : {".cfg", ".dat", ".hdr"}) {
    EXPECT_FALSE(fs::exists(nueva + parte)) << parte;
    EXPECT_FALSE(fs::exists(base2 + parte)) << parte;
  }
}

// A device whose records come by the disturbance-data transfer (kind 24):
// the record collected shows the line frequency of the ".cfg" made of it,
// as a record collected by its descriptor does. The relay keeps the first
// record of its list as a disturbance sampled at 1389 us (60 Hz).
TEST_F(Caminos, OscillographyRecordOfTheDisturbanceTransferShowsItsLineFrequency) {
  const fs::path descripcion = dir() / "perturbacion_LPDF7200.txt";
  prueba::EscribeFichero(descripcion, "incluye " + Datos() + "/rele/sesion_LPDF7200.txt\n"
                                      "perturbacion 1 1389 40 1\nperturbacion_canal 1 2.5 0.5 1.25\n");
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(rele_->Listo());
  ASSERT_TRUE(rele_->Orden("equipo 1 " + descripcion.string()));
  sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), cfg().GetPathSbs());
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  // The profile's disturbance entry is the one the device's records use.
  std::snprintf(ld->texto_oscilos, sizeof ld->texto_oscilos, "%s", "OSC_PERTURBACION");
  ASSERT_GT(ld->num_canales_oscilos, 0);

  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_OSCILOS));
  auto* lista = dynamic_cast<COscilosListCtrl*>(Vista()->Panel());
  ASSERT_NE(lista, nullptr);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(lista->topLevelItemCount(), 2) << Cajas();
  int fila = -1;
  for (int i = 0; i < 2; ++i) {
    const auto* o = static_cast<const INFO_OSC*>(lista->RegistroFila(i));
    if (o != nullptr && o->numero == 1) fila = i;
  }
  ASSERT_GE(fila, 0);
  // The device's list does not say the frequency.
  EXPECT_EQ(lista->topLevelItem(fila)->text(3).toStdString(), "******");
  const auto* o = static_cast<const INFO_OSC*>(lista->RegistroFila(fila));
  const QPoint centro = lista->visualItemRect(lista->topLevelItem(fila)).center();
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
  EXPECT_EQ(Cajas(), "");
  ASSERT_EQ(o->estado, OSC_COMPLETO);
  const std::string cfg_texto = prueba::LeeFichero(std::string(o->path) + ".cfg");
  EXPECT_NE(cfg_texto.find("\r\n60\r\n"), std::string::npos) << cfg_texto;
  const int ahora = lista->indexOfTopLevelItem(lista->currentItem());
  ASSERT_EQ(lista->RegistroFila(ahora), o);
  EXPECT_EQ(lista->topLevelItem(ahora)->text(3).toStdString(), "60 Hz");
}

// ---- road 6: synchrophasors of a live device that has them ----------------------

TEST_F(Caminos, SynchrophasorListAndPhasorDiagramOfALiveDevice) {
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7300.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NE(Nodo(ITEM_SINCROFASORES), nullptr) << "a live LPDF7300 shows its synchrophasors";
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SINCROFASORES));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_SINCROFASORES);
  auto* lista = dynamic_cast<CSincroFasoresListCtrl*>(Vista()->Panel());
  ASSERT_NE(lista, nullptr);
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  EXPECT_EQ(Cajas(), "");
  EXPECT_GT(lista->topLevelItemCount(), 0);
  // The phasors' group has its diagram open.
  bool diagrama = false;
  for (int g = 0; g < 8 && !diagrama; ++g) diagrama = lista->Diagrama(g) != nullptr;
  EXPECT_TRUE(diagrama);
}

// ---- road 8: a settings file validated, with each kind of configuration ---------

// The result the check shows in the text editor, kept before it is removed.
class HostResultado : public platform::RecordingUiHost {
 public:
  bool ShowTextFile(const platform::TextFileRequest& r) override {
    RecordingUiHost::ShowTextFile(r);
    textos.push_back(prueba::LeeFichero(r.path));
    return true;
  }
  std::vector<std::string> textos;
};

TEST_F(Caminos, ToolsValidateASettingsFileWithEachKindOfConfigurationAndCloseTheSessionOfTheCheck) {
  // What the program's start sets for the check: the XML layer, the command
  // line options and the configuration taken out of a CID or TCF.
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  CLineaComandos linea;
  HostResultado h;
  struct Restaura {
    platform::UiHost* anterior;
    ~Restaura() {
      platform::SetUiHost(anterior);
      FijaExtraccionCIDTCF(nullptr);
      FijaLineaComandosPrograma(nullptr);
    }
  } restaura{platform::SetUiHost(&h)};
  FijaLineaComandosPrograma(&linea);
  FijaExtraccionCIDTCF(ExtraccionCIDTCFFachada());
  // The schemas the check and the extraction validate against, installed.
  const fs::path esquemas = fs::path(cfg().GetFilesetXsd()).parent_path().parent_path();
  fs::create_directories(esquemas);
  fs::copy(fs::path(kDatos) / "programdata/Vantor/Setara/locappdat/Schema", esquemas,
           fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  ASSERT_TRUE(fs::exists(cfg().GetSclXsd()));
  ASSERT_TRUE(fs::exists(cfg().GetDpfXsd()));

  // Each kind of configuration, and files the check passes and refuses:
  // the check's emulated session is gone afterwards, from the tree and from
  // the session manager, so the entry (enabled only while no session is
  // open) serves again at once.
  // A CID nested past the reader's depth: the check says which file and
  // why, never that a file is missing.
  const std::string hondo = (dir() / "hondo.cid").string();
  std::string anidado = "<?xml version=\"1.0\"?>\n";
  for (int i = 0; i < 10000; ++i) anidado += "<SCL>";
  for (int i = 0; i < 10000; ++i) anidado += "</SCL>";
  prueba::EscribeFichero(hondo, anidado);
  const struct {
    const char* fichero;
    std::string config;
    std::string resultado;
    bool extraida;  // the configuration was taken out of the file
  } casos[] = {
      {"LPDF7200.xml", kDatos + "/pruebas/cid_tcf/LPDF7200.cid", "[0] OK\r\n", true},
      {"LPDF7200.xml", kDatos + "/pruebas/cid_tcf/LPDF7200.tcf", "[0] OK\r\n", true},
      {"LPDF7200.xml", kDatos + "/configs/CFG_LPDF7200.cfp", "[0] OK\r\n", false},
      {"LPDF7200.xml", "", "[0] OK\r\n", false},
      {"fuera_de_rango.xml", "", "[10] Invalid P&C Settings file", false},
      {"LPDF7200.xml", hondo, "[5] No se puede leer el documento XML: " + hondo + ": Excessive depth", false},
  };
  const std::string extraida = std::string(cfg().GetPathTmp()) + "temp_cfp.cfp";
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + " " + c.config);
    h.textos.clear();
    fs::remove(extraida);
    bool abierto = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = dynamic_cast<CDlgValidar*>(w);
      ASSERT_NE(d, nullptr);
      abierto = true;
      d->Fichero()->setText(QString::fromStdString(kDatos + "/pruebas/fileset/" + c.fichero));
      d->ModeloElegido()->setText(QStringLiteral("LPDF7200"));
      d->Config()->setText(QString::fromStdString(c.config));
      qobject_cast<QPushButton*>(ItemDialogo(d, ID_ACEPTAR))->click();
      if (d->isVisible()) d->reject();
    });
    QAction* validar = marco_->Accion(ID_VALIDAR_AJUSTES);
    ASSERT_NE(validar, nullptr);
    marco_->ActualizaComandos();
    ASSERT_TRUE(validar->isEnabled());
    validar->trigger();
    ASSERT_TRUE(abierto);
    std::string cajas;
    for (const auto& b : h.boxes()) cajas += b.caption + "|" + b.text + "\n";
    ASSERT_EQ(h.textos.size(), 1u) << cajas;
    EXPECT_EQ(h.textos[0].rfind(c.resultado, 0), 0u) << h.textos[0] << cajas;
    // The check ran on the configuration taken out of the file.
    if (c.extraida) {
      EXPECT_EQ(prueba::LeeFichero(extraida), prueba::LeeFichero(kDatos + "/configs/CFG_LPDF7200.cfp"));
    }
    EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
    EXPECT_EQ(DameNumSesiones(), 0);
  }
  marco_->ActualizaComandos();
  EXPECT_TRUE(marco_->Accion(ID_VALIDAR_AJUSTES)->isEnabled());
  EXPECT_TRUE(marco_->Accion(ID_INSTALACIONES)->isEnabled());
}

// ---- road 1b: a device whose configuration brings settings of its own ----------

// The configuration the device hands over describes its user settings for
// the protocol too: a read of every setting brings them with the device's
// own, each with the value the device holds, and reports nothing. The read
// is pressed at once after the node is chosen: the panel's first read,
// posted when it opened, comes up while it runs and must not empty its list
// (the PUQ50000 has settings that first read asks for).
TEST_F(Caminos, ConfigurationUserSettingsAreReadFromTheDeviceWithItsOwn) {
  // The limit as the device holds it: without tables (the PUQ50000 has one
  // table), its default; in the AKVE3000's first table, the default and one
  // step (the relay's settings within their limits, tables apart).
  const struct {
    const char* sesion;
    std::vector<const char*> usuario;
    float limite;
  } casos[] = {
      {"sesion_PUQ50000.txt", {"USR_SUC_HAB", "USR_SUC_BANDA", "USR_MODO", "USR_NOMBRE", "USR_LIMITE"}, 10.0f},
      {"sesion_AKVE3000.txt", {"USR_SUC_HAB", "USR_LIMITE"}, 10.01f}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sesion);
    ASSERT_NO_FATAL_FAILURE(Rele(c.sesion));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    LOGICAL_DEVICE* ld = Equipo();
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    host().Clear();
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
    EXPECT_EQ(Cajas(), "");
    ASSERT_TRUE(ld->hay_ajustes_remotos);
    for (const char* acro : c.usuario) {
      SCOPED_TRACE(acro);
      NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
      ASSERT_NE(a, nullptr);
      EXPECT_NE(a->bits_valor_rele & 1u, 0u) << "the device's value arrived";
    }
    NODO_AJUSTE* limite = BuscaAjustePorAcronimo("USR_LIMITE", ld->p_grp_ajs);
    ASSERT_NE(limite, nullptr);
    EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(limite, 0, REMOTO))), c.limite);
    while (Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    }
    rele_.reset();
  }
}

// ---- road 7: off line, an emulated model and its configuration -----------------

// The settings of the sample LPDF7200 that the settings document has no value
// word for (enumerations of one octet or two, a bit string, a mask), as the
// box names them when a choice of every setting is saved or printed.
constexpr const char* kFueraDelDocumento =
    "El documento XML no admite el tipo de un ajuste\n"
    "Ajustes: D21_ESQUEMA, Z1_DIR, Z2_DIR, Z3_DIR, Z4_DIR, I51_CURVA, I51_DIR, I51N_CURVA, I51N_DIR, I67N_CURVA, "
    "I67N_DIR, R79_MODO, R79_CICLOS, OSC_DISPAROS, OSC_MASC_CANALES";
// The same settings as a printout names them: left out, the others printed.
const std::string kNoImpresos = std::string("No se imprimen estos ajustes, porque el documento XML no admite su tipo: ") +
                                (std::string(kFueraDelDocumento).substr(std::string(kFueraDelDocumento).find(": ") + 2));

TEST_F(Caminos, EmulatedModelWithItsConfigurationDefaultsExportedInEachFormatAndImportedBack) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  // The spreadsheet, text and SQL listings, as the program's start sets them.
  RegistraListadosAjustes();

  // Archivo › Emular: the LPDF7200 at address 1, with its own configuration.
  ASSERT_NO_FATAL_FAILURE(Emula("LPDF7200"));
  LOGICAL_DEVICE* ld = Equipo();

  // Default values for every setting of every table.
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  ASSERT_EQ(Vista()->TipoVistaPanel(), LISTA_GRP_AJUSTES);
  host().Clear();
  platform::DefaultValuesAnswer defecto;
  defecto.table_mask = ~uint64_t{0};
  defecto.choice = platform::kSettingsAll;
  host().QueueDefaultValuesAnswer(defecto);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_AJUSTES_DEFECTO));
  ASSERT_TRUE(ld->hay_ajustes_nuevos) << Cajas();

  // The reclosing reset time of every table, as the defaults left it.
  NODO_AJUSTE* r79 = BuscaAjustePorAcronimo("R79_T_REPOSICION", ld->p_grp_ajs);
  ASSERT_NE(r79, nullptr);
  ASSERT_TRUE(r79->tiene_tablas);
  std::vector<float> por_defecto;
  for (int32_t t = 0; t < ld->n_tablas; ++t) {
    por_defecto.push_back(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(r79, t, LOCAL))));
  }

  // Exported in each format.
  for (int i = 0; i < 5; ++i) {
    const char* extension = std::array{".xml", ".pr3", ".xls", ".txt", ".sql"}[i];
    SCOPED_TRACE(extension);
    host().Clear();
    platform::SettingsExportAnswer r;
    r.path = (dir() / (std::string("ajustes") + extension)).string();
    r.filter_index = i + 1;
    r.table_mask = ~uint64_t{0};
    r.choice = E_TODOS_TODOS;
    r.overwrite = true;
    host().QueueExportSettingsAnswer(r);
    host().QueueTextListingAnswer({});
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
    EXPECT_TRUE(fs::exists(r.path)) << Cajas();
    EXPECT_GT(fs::exists(r.path) ? fs::file_size(r.path) : 0u, 100u);
    if (i == 0) {
      // The settings document takes no enumeration of one octet or two nor
      // a mask: it is saved without them and the user is told, in the
      // document's own words, every setting it could not take.
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{kFueraDelDocumento}) << Cajas();
      EXPECT_NE(prueba::LeeFichero(r.path).find("\"R79_T_REPOSICION\""), std::string::npos);
    } else {
      EXPECT_EQ(Cajas(), "");
    }
  }

  // Imported back from the XML and the PR3 files: the PC values stay the
  // defaults exported.
  for (const char* extension : {".xml", ".pr3"}) {
    SCOPED_TRACE(extension);
    ld->hay_ajustes_nuevos = false;
    ASSERT_NO_FATAL_FAILURE(
        AbreAjustes(dir() / (std::string("ajustes") + extension), std::string(extension) == ".xml" ? 1 : 2));
    EXPECT_TRUE(ld->hay_ajustes_nuevos) << Cajas();
    EXPECT_EQ(Cajas(), "");
  }

  // Printed: the print dialog's choice of settings, the print work file's
  // page handed to the program that opens it.
  ASSERT_NO_FATAL_FAILURE(PreparaImpresion());
  auto filas = [](const std::string& html) {
    int n = 0;
    for (std::size_t p = html.find("<tr class=\"ajuste\">"); p != std::string::npos;
         p = html.find("<tr class=\"ajuste\">", p + 1)) {
      ++n;
    }
    return n;
  };
  // Every setting of the emulation: those the document cannot take are left
  // out and named, the others are printed.
  const std::string emulados = Imprime(platform::kSettingsAll, 0);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{kNoImpresos}) << Cajas();
  EXPECT_GT(filas(emulados), 20) << emulados;

  // The emulation closed from its node in the tree (Supr).
  Arbol()->setCurrentItem(Arbol()->topLevelItem(0));
  QTest::keyClick(Arbol(), Qt::Key_Delete);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 0);

  // Compared with the device: the relay playing the same model, its settings
  // read, then the file saved off line opened over them. The list marks each
  // value that differs from the device's.
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* vivo = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  ASSERT_TRUE(vivo->hay_ajustes_remotos);
  ASSERT_EQ(vivo->tot_diffs, 0);
  {
    ASSERT_NO_FATAL_FAILURE(AbreAjustes(dir() / "ajustes.xml"));
    EXPECT_EQ(Cajas(), "");
  }
  NODO_AJUSTE* r79_vivo = BuscaAjustePorAcronimo("R79_T_REPOSICION", vivo->p_grp_ajs);
  ASSERT_NE(r79_vivo, nullptr);
  int distintas = 0;
  for (int32_t t = 0; t < vivo->n_tablas; ++t) {
    SCOPED_TRACE(t);
    const float pc = LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(r79_vivo, t, LOCAL)));
    const float rele = LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(r79_vivo, t, REMOTO)));
    EXPECT_EQ(pc, por_defecto.at(static_cast<std::size_t>(t)));
    const bool difiere = (r79_vivo->bits_diff >> t & 1u) != 0;
    EXPECT_EQ(difiere, pc != rele) << pc << " " << rele;
    distintas += difiere;
  }
  EXPECT_GT(distintas, 0);
  EXPECT_GT(vivo->tot_diffs, 0);

  // The reclosing reset time's row: its text, then its value in each table.
  const std::string r79_fila =
      "<td class=\"nombre\" rowspan=\"4\">Tiempo de reposición</td>\n<td class=\"tabla\">Tabla 1</td>\n"
      "<td class=\"valor\">30</td>";
  ASSERT_EQ(por_defecto, std::vector<float>(4, 30.0f));

  // The live device's: the values it holds that the file did not give are
  // no PC values, so every setting printed has one the document takes.
  const std::string todos = Imprime(platform::kSettingsAll, 1);
  EXPECT_EQ(Cajas(), "");
  EXPECT_NE(todos.find("<title>Ajustes LPDF7200</title>"), std::string::npos) << todos;
  EXPECT_NE(todos.find(r79_fila), std::string::npos) << todos;
  EXPECT_GT(filas(todos), 20);

  // Then the reclosing reset time chosen in the list and printed alone.
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(l, nullptr);
  const int fila = PulsaFilaAjuste(l, r79_vivo);
  ASSERT_GE(fila, 0);
  const std::string uno = Imprime(platform::kSettingsSelected, 2);
  EXPECT_EQ(Cajas(), "");
  EXPECT_NE(uno.find(r79_fila), std::string::npos) << uno;
  EXPECT_EQ(filas(uno), 4) << uno;  // its four tables
  // All three were the print work file's page.
  const std::string pagina_trabajo = fs::path(cfg().GetPrintAjustes()).replace_extension(".html").string();
  EXPECT_EQ(prueba::LeeFichero(dir() / "abiertos"), pagina_trabajo + "\n" + pagina_trabajo + "\n" + pagina_trabajo + "\n");
}


// ---- the settings printout of a live device ---------------------------------------

// The page a print hands to the browser documents the device, in the user's
// language: what was printed (installation, address, model, date and time,
// the program's version), each setting's limits where the document has
// them, a text a user can read for every value; and a choice the document
// cannot hold names every setting it would leave out.
TEST_F(Caminos, SettingsPrintoutOfALiveDeviceDocumentsItInTheUsersLanguage) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  // The shipped languages, English chosen.
  ASSERT_NO_FATAL_FAILURE(Ingles());
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  host().Clear();
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_PEDIR));
  ASSERT_EQ(Cajas(), "");
  ASSERT_NO_FATAL_FAILURE(PreparaImpresion());
  // Printed right after the read: the values read are the device's column
  // only. The user is told how to print them, and nothing is printed.
  Imprime(platform::kSettingsAll, -1);
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{
                "None of the chosen settings has a new value to print. To print the values read from the device, "
                "first press \u201cAccept current settings\u201d, which copies them to the new-value column, then "
                "print again."})
      << Cajas();
  EXPECT_FALSE(fs::exists(dir() / "abiertos"));
  // The device's values taken as the PC's: there is something to print.
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_ACEPTAR_AJUSTES));
  ASSERT_TRUE(ld->hay_ajustes_nuevos) << Cajas();

  // Every setting: those the document cannot take are left out and named,
  // in English, the others printed.
  const std::string lista = kNoImpresos.substr(kNoImpresos.find(": ") + 2);
  const std::string todos = Imprime(platform::kSettingsAll, 0);
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"These settings are not printed, as the XML document does not take their type: " +
                                     lista})
      << Cajas();
  EXPECT_NE(todos.find("Rated frequency"), std::string::npos) << todos;

  // One of them chosen alone: nothing to print, and the box says what to do.
  NODO_AJUSTE* d21 = BuscaAjustePorAcronimo("D21_ESQUEMA", ld->p_grp_ajs);
  ASSERT_NE(d21, nullptr);
  ASSERT_TRUE(prueba::PulsaGrupoAjustes(Arbol(), d21->p_grp_aju->acro_agr_ajs));
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(l, nullptr);
  const int fila = PulsaFilaAjuste(l, d21);
  ASSERT_GE(fila, 0);
  Imprime(platform::kSettingsSelected, -1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"None of the chosen settings can be printed: the XML document "
                                                    "does not take their type (D21_ESQUEMA). Choose other settings "
                                                    "to print."})
      << Cajas();
  EXPECT_EQ(prueba::LeeFichero(dir() / "abiertos"),
            fs::path(cfg().GetPrintAjustes()).replace_extension(".html").string() + "\n");

  // The general settings: the group's node, then every setting of the panel.
  ASSERT_TRUE(prueba::PulsaGrupoAjustes(Arbol(), "AJS\\GEN"));
  const std::string generales = Imprime(platform::kSettingsOfPanel, 1);
  EXPECT_EQ(Cajas(), "");
  char hoy[16] = {};
  const std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  std::strftime(hoy, sizeof hoy, "%d/%m/%Y", &local);
  std::map<std::string, std::string> identidad;
  std::vector<std::map<std::string, std::string>> ajustes;
  std::vector<std::string> cabecera;
  for (const auto& f : prueba::FilasTablaHtml(generales)) {
    if (f.count("th") != 0 && f.count("td") != 0) identidad[f.at("th")] = f.at("td");
    if (f.count("nombre") != 0) ajustes.push_back(f);
  }
  EXPECT_EQ(identidad["Installation"], "Relé de prueba, red") << generales;
  EXPECT_EQ(identidad["Address"], "1");
  EXPECT_EQ(identidad["Program"], std::string("Setara ") + cfg().GetVersionPrograma());
  EXPECT_EQ(identidad["Printed"].substr(0, 10), hoy);
  EXPECT_NE(generales.find("<span>Model: LPDF7200</span>"), std::string::npos) << generales;
  // The headings and the device's texts in English.
  EXPECT_NE(generales.find("<th>Settings</th>\n<th>Table</th>\n<th>Value</th>\n<th>Units</th>\n<th>Limits</th>"),
            std::string::npos)
      << generales;
  EXPECT_EQ(generales.find("Ajustes"), std::string::npos) << generales;
  // Each setting's admissible values: ranges, option lists, a switch's two
  // options, a text's longest length.
  const std::map<std::string, std::string> limites = {
      {"Rated frequency", "50 .. 60 (step 10)"},
      {"Current transformer ratio", "1 .. 10000 (step 1)"},
      {"Measurement selection", "0 = Primary1 = Secondary"},
      {"Bay name", "Maximum length: 32"},
      {"Device in service", "0 = No1 = Yes"},
  };
  ASSERT_EQ(ajustes.size(), 12u) << generales;
  for (const auto& [nombre, esperado] : limites) {
    SCOPED_TRACE(nombre);
    const auto f = std::find_if(ajustes.begin(), ajustes.end(), [&](const auto& a) { return a.at("nombre") == nombre; });
    ASSERT_NE(f, ajustes.end());
    std::string texto = f->at("limites");
    texto.erase(std::remove(texto.begin(), texto.end(), '\n'), texto.end());
    if (esperado.find(" (step ") != std::string::npos) {
      // Printed with the setting's decimals.
      EXPECT_EQ(texto.find(esperado.substr(0, esperado.find(' '))), 0u) << texto;
      EXPECT_NE(texto.find(" (step "), std::string::npos) << texto;
    } else {
      EXPECT_EQ(texto, esperado);
    }
  }

  // The external starts: a user magnitude nobody named prints as what it is.
  ASSERT_TRUE(prueba::PulsaGrupoAjustes(Arbol(), "AJS\\ARR"));
  const std::string arranques = Imprime(platform::kSettingsOfPanel, 2);
  EXPECT_EQ(Cajas(), "");
  EXPECT_EQ(arranques.find("&lt;&lt;"), std::string::npos) << arranques;
  bool visto = false;
  for (const auto& f : prueba::FilasTablaHtml(arranques)) {
    if (f.count("nombre") == 0 || f.at("nombre") != "Pickup user magnitude") continue;
    visto = true;
    EXPECT_EQ(f.at("valor"), "Magnitude 2080");
    EXPECT_NE(f.at("limites").find("2080 = Magnitude 2080"), std::string::npos) << f.at("limites");
  }
  EXPECT_TRUE(visto) << arranques;
  // The print work file it came from is valid against the DTD it names.
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", cfg().GetPrintAjustes(), &salida)) << salida;

  // The desktop's opener finds no program for the page (xdg-open's status
  // 3), or there is no opener at all: the user is told so and where the page
  // is, and the next print is not held up.
  const fs::path bin = dir() / "bin";
  fs::create_directories(bin);
  prueba::EscribeFichero(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
  ::chmod((bin / "xdg-open").c_str(), 0755);
  const std::string pagina = fs::path(cfg().GetPrintAjustes()).replace_extension(".html").string();
  for (const fs::path& camino : {bin, dir() / "vacia"}) {
    SCOPED_TRACE(camino.string());
    prueba::VariableEntorno path("PATH", camino.c_str());
    FijaProgramaAbrirFichero("xdg-open");
    Imprime(platform::kSettingsOfPanel, -1);
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No program could open the file to print. The file is at " +
                                                      pagina})
        << Cajas();
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].caption, "Printing failed");
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(fs::exists(pagina));
  }
}

// The full sample configuration (every block a configuration may have) on
// its emulated model: its user settings have their protocol description in
// the configuration, so they go to the PR3 file at their set's place and to
// the SQL script, and nothing is reported.
TEST_F(Caminos, EmulatedModelWithTheFullConfigurationExportsItsUserSettings) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  RegistraListadosAjustes();
  InstalaEleccionConfiguracion();
  struct Quita {
    ~Quita() { QuitaEleccionConfiguracion(); }
  } quita;
  ASSERT_NO_FATAL_FAILURE(Emula("PUQ50000"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(BuscaAjustePorAcronimo("USR_LIMITE", ld->p_grp_ajs), nullptr);
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
  host().Clear();
  platform::DefaultValuesAnswer defecto;
  defecto.table_mask = ~uint64_t{0};
  defecto.choice = platform::kSettingsAll;
  host().QueueDefaultValuesAnswer(defecto);
  ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_AJUSTES_DEFECTO));
  ASSERT_TRUE(ld->hay_ajustes_nuevos) << Cajas();

  for (const auto& [extension, filtro] : {std::pair{".pr3", 2}, std::pair{".sql", 5}}) {
    SCOPED_TRACE(extension);
    host().Clear();
    platform::SettingsExportAnswer r;
    r.path = (dir() / (std::string("ajustes") + extension)).string();
    r.filter_index = filtro;
    r.table_mask = ~uint64_t{0};
    r.choice = E_TODOS_TODOS;
    r.overwrite = true;
    host().QueueExportSettingsAnswer(r);
    ASSERT_NO_FATAL_FAILURE(Boton(ID_CMD_GUARDAR));
    EXPECT_EQ(Cajas(), "");
    ASSERT_TRUE(fs::exists(r.path));
  }
  // The PR3 lines of the user settings' set 200 (the model has one table:
  // none of them has tables), USR_LIMITE at place 7 with its default 10.
  ASSERT_EQ(ld->n_tablas, 1);
  const std::string pr3 = prueba::LeeFichero(dir() / "ajustes.pr3");
  EXPECT_NE(pr3.find(" 200, 0,   0,   0,   0,   1, 01"), std::string::npos) << pr3;
  EXPECT_NE(pr3.find(" 200, 0,   0,   0,   7,   4, 00002041"), std::string::npos) << pr3;
  // And imported back from it: the limit's PC values are those written.
  NODO_AJUSTE* limite = BuscaAjustePorAcronimo("USR_LIMITE", ld->p_grp_ajs);
  for (int32_t t = 0; t < ld->n_tablas; ++t) {
    EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(limite, t, LOCAL)), 0.5f);
  }
  ASSERT_NO_FATAL_FAILURE(AbreAjustes(dir() / "ajustes.pr3", 2));
  EXPECT_EQ(Cajas(), "");
  for (int32_t t = 0; t < ld->n_tablas; ++t) {
    EXPECT_EQ(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(limite, t, LOCAL))), 10.0f) << t;
  }
}

// "Ajustes nuevos por defecto" with the table choice as it opens, accepted:
// the user settings the shipped configuration brings take their defaults
// like the device's own, on a model of one table as on one of two, and
// their value cell opens its editor on that value.
TEST_F(Caminos, DefaultNewSettingsGiveTheConfigurationsUserSettingsTheirDefaults) {
  const struct {
    const char* modelo;
  } casos[] = {{"PUQ50000"}, {"AKVE3000"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modelo);
    ASSERT_NO_FATAL_FAILURE(Emula(c.modelo));
    LOGICAL_DEVICE* ld = Equipo();
    ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
    ASSERT_NE(l, nullptr);
    host().Clear();
    {
      UiHostQt qt;
      struct Restaura {
        platform::UiHost* anterior;
        ~Restaura() { platform::SetUiHost(anterior); }
      } restaura{platform::SetUiHost(&qt)};
      bool elegido = false;
      ConModales(
          [&](QWidget* w) {
            auto* d = dynamic_cast<CElecTablasDlg*>(w);
            elegido = d != nullptr;
            if (d != nullptr) d->accept();
            else w->close();
          },
          [&] { Boton(ID_CMD_AJUSTES_DEFECTO); });
      ASSERT_TRUE(elegido);
    }
    EXPECT_EQ(Cajas(), "");
    const struct {
      const char* acro;
      const char* texto;
    } usuario[] = {{"USR_MODO", "Normal"}, {"USR_LIMITE", "10"}};
    for (const auto& u : usuario) {
      SCOPED_TRACE(u.acro);
      NODO_AJUSTE* a = BuscaAjustePorAcronimo(u.acro, ld->p_grp_ajs);
      if (a == nullptr) continue;  // the AKVE3000's configuration has no mode
      const int fila = FilaAjuste(l, a);
      ASSERT_GE(fila, 0);
      std::string texto;
      EXPECT_TRUE(TextoValorItemAjuste(texto, l->Item(fila), LOCAL));
      EXPECT_EQ(texto, u.texto);
    }
    NODO_AJUSTE* limite = BuscaAjustePorAcronimo("USR_LIMITE", ld->p_grp_ajs);
    ASSERT_NE(limite, nullptr);
    const int fila = FilaAjuste(l, limite);
    ASSERT_GE(fila, 0);
    l->scrollToItem(l->topLevelItem(fila));
    std::string editado;
    ConModales(
        [&](QWidget* w) {
          if (auto* edit = w->findChild<QLineEdit*>(); dynamic_cast<CDlgTipoAjuste*>(w) != nullptr && edit != nullptr) {
            editado = edit->text().toStdString();
          }
          QTest::keyClick(w, Qt::Key_Escape);
        },
        [&] {
          QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier,
                            l->RectCelda(fila, kColumnaValorNuevo).center());
        });
    EXPECT_EQ(editado, "10");
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  }
}

// ---- a chosen setting exported as a fileSet file, then checked and sent by a batch run --------

// The second start signal chosen alone in the list of a live device and
// saved in fileSet form: the start signals share one list in that form, so
// the file holds the whole list, in its order, and the batch commands take
// it. The same device (the batch's, at address 0) with its start signals
// changed round: CHECKFILESET passes the file, and SENDSETTINGS puts every
// signal back in its place.
TEST_F(Caminos, AChosenSettingOfAMultiSignalListIsSavedWithTheWholeListAndTheBatchSendsItBack) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados(true));
  LOGICAL_DEVICE* ld = Equipo();

  // ARR_SEN_2 clicked in the list, the only row selected.
  auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
  ASSERT_NE(l, nullptr);
  NODO_AJUSTE* a = BuscaAjustePorAcronimo("ARR_SEN_2", ld->p_grp_ajs);
  ASSERT_NE(a, nullptr);
  const int fila = PulsaFilaAjuste(l, a);
  ASSERT_GE(fila, 0);
  ASSERT_EQ(l->selectedItems().size(), 1);

  // "Guardar": XML in fileSet form, the selected settings.
  const std::string seleccion = (dir() / "seleccion.xml").string();
  EXPECT_EQ(GuardaFileSet(seleccion, platform::kSettingsSelected), "");
  const std::string escrito = prueba::LeeFichero(seleccion);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(escrito, m, std::regex("<setting intId=\"90\">\\s*<value>([^<]*)</value>"))) << escrito;
  std::size_t ajustes = 0;
  for (std::size_t p = escrito.find("<setting "); p != std::string::npos; p = escrito.find("<setting ", p + 1)) ++ajustes;
  EXPECT_EQ(ajustes, 1u) << escrito;
  const std::string lista = m[1];
  EXPECT_EQ(std::count(lista.begin(), lista.end(), ','), 2) << lista;

  // The device's three start signals (set 1, group 30, places 0 to 2, four
  // octets each, "ESTADO xx xx ...") turned round: the same device with
  // each signal moved one place.
  const std::string antes = Pregunta("imagen 1 0 30 0");
  ASSERT_GE(antes.size(), std::string("ESTADO ").size() + 12 * 3) << antes;
  auto senial = [&](int k) { return antes.substr(std::string("ESTADO ").size() + 12 * k, 11); };
  ASSERT_NE(senial(0), senial(1));
  ASSERT_NE(senial(1), senial(2));
  auto imagen_0 = [&] { return rele_->Pregunta("estado 0 imagen 1 0 30 0"); };
  ASSERT_EQ(imagen_0(), antes);
  std::string girado = "incluye " + Datos() + "/rele/sesion_LPDF7200.txt\n";
  for (int k = 0; k < 3; ++k) girado += "ajuste 1 0 30 0 " + std::to_string(k) + " " + senial((k + 1) % 3) + "\n";
  prueba::EscribeFichero(dir() / "girado.txt", girado);
  ASSERT_TRUE(rele_->Orden("equipo 0 " + (dir() / "girado.txt").string()));
  ASSERT_NE(imagen_0(), antes);

  const fs::path resultado = dir() / "resultado.txt";
  EXPECT_EQ(Lote({"-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH", seleccion, "-R", resultado.string()}),
            kSalidaLoteBien);
  EXPECT_EQ(prueba::LeeFichero(resultado), "[0] OK\r\n");
  fs::remove(resultado);
  EXPECT_EQ(Lote({"-CMD", "SENDSETTINGS", "-COMMSFILE", sbs_.string(), "-SETTINGSFILE", seleccion, "-R",
                  resultado.string()}),
            kSalidaLoteBien)
      << (fs::exists(resultado) ? prueba::LeeFichero(resultado) : "");
  EXPECT_EQ(imagen_0(), antes);
}

// ---- what a save writes stays whole ---------------------------------------------

// A device holding a name with control characters and a synchronisation
// hour of 25:00: saved over a complete fileSet file, the file cannot carry
// them, so the save writes nothing, leaves the user's file byte for byte as
// it was (no copy of it left beside it either), and the box names each value
// left out and why.
TEST_F(Caminos, AFileSetSaveThatCannotCarryTheDevicesValuesLeavesTheUsersFileAsItWas) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  const fs::path sesion = dir() / "sesion.txt";
  prueba::EscribeFichero(sesion, "incluye " + kDatos + "/rele/sesion_LPDF7200.txt\n"
                                 "ajuste 1 0 1 0 1 41 0a 42 1b 43 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                 "00 00 00 00 00 00 00 00 00 00 00\n"
                                 "ajuste 1 0 1 0 23 19 00 00\n");
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados(false, sesion.string()));
  const fs::path destino = dir() / "completo.xml";
  fs::copy_file(kDatos + "/pruebas/fileset/LPDF7200.xml", destino);
  const std::string antes = prueba::LeeFichero(destino);
  EXPECT_EQ(GuardaFileSet(destino),
            "No se ha guardado el fichero " + destino.string() + ": no puede llevar estos valores\n"
            "GEN_NOMBRE (intId 21): lleva caracteres que XML no admite\n"
            "COM_HORA_SINCRO (intId 29): la comprobación del fichero no admite su valor\n");
  EXPECT_EQ(prueba::LeeFichero(destino), antes);
  std::vector<std::string> ficheros;
  for (const auto& e : fs::directory_iterator(dir())) ficheros.push_back(e.path().filename().string());
  for (const std::string& f : ficheros) EXPECT_EQ(f.find("completo.xml."), std::string::npos) << f;
}

// The same device name saved as a settings document ("FileSET format"
// unticked), over the user's document or over a file "Sobreescribir"
// replaces: nothing is written, the file stays byte for byte, and the box
// names the setting and why, in the user's language.
TEST_F(Caminos, ASettingsDocumentSaveThatCannotCarryTheDevicesNameLeavesTheUsersFileAsItWas) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  const fs::path sesion = dir() / "sesion.txt";
  prueba::EscribeFichero(sesion, "incluye " + kDatos + "/rele/sesion_LPDF7200.txt\n"
                                 "ajuste 1 0 1 0 1 41 42 01 43 44 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                 "00 00 00 00 00 00 00 00 00 00 00\n");
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados(false, sesion.string()));
  const fs::path documento = dir() / "documento.xml";
  const std::string antes = "<?xml version=\"1.0\"?>\n<docvantor><settings/><model>LPDF7200</model></docvantor>\n";
  struct Caso {
    bool ingles;
    bool sobreescribir;
    std::string caja;
  } casos[] = {
      {false, false,
       "No se ha guardado el fichero " + documento.string() + ": no puede llevar estos valores\n"
       "GEN_NOMBRE: lleva caracteres que XML no admite\n"},
      {false, true,
       "No se ha guardado el fichero " + documento.string() + ": no puede llevar estos valores\n"
       "GEN_NOMBRE: lleva caracteres que XML no admite\n"},
      {true, false,
       "The file " + documento.string() + " was not saved: it cannot carry these values\n"
       "GEN_NOMBRE: it holds characters XML does not admit\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ingles) + std::to_string(c.sobreescribir));
    if (c.ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    prueba::EscribeFichero(documento, antes);
    EXPECT_EQ(GuardaAjustes(documento, false, c.sobreescribir), c.caja);
    EXPECT_EQ(prueba::LeeFichero(documento), antes);
    for (const auto& e : fs::directory_iterator(dir()))
      EXPECT_EQ(e.path().filename().string().find("documento.xml."), std::string::npos) << e.path();
  }
}

// The window's fileSet file of a live device, given to GETFILESET as the
// settings file to complete: every setting is the file's, and the copy is
// the same file byte for byte.
TEST_F(Caminos, GetFileSetGivenTheWindowsFileSetWritesItByteForByte) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  const fs::path ventana = dir() / "ventana.xml";
  EXPECT_EQ(GuardaFileSet(ventana), "");
  const std::string escrito = prueba::LeeFichero(ventana);
  ASSERT_NE(escrito.find("</setting>\n\t</vantor_Settings>"), std::string::npos) << escrito;
  const fs::path copia = dir() / "copia.xml";
  const fs::path resultado = dir() / "resultado.txt";
  EXPECT_EQ(Lote({"-MODEL", "LPDF7200", "-CMD", "GETFILESET", "-SETTINGSFILE", ventana.string(), "-FILEPATH",
                  copia.string(), "-R", resultado.string()}),
            kSalidaLoteBien)
      << prueba::LeeFichero(resultado);
  EXPECT_EQ(prueba::LeeFichero(copia), escrito);
}

// Records of each kind saved from the list, one first and then every one
// with "Sobreescribir" cleared, into a settings document a user keeps inside
// another element: the records it held stay, the others join them, with no
// box, and the file holds what one save of every record holds.
TEST_F(Caminos, RecordsAddedToADocumentKeptInsideAnotherElementJoinThoseItHolds) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  const struct {
    int32_t nodo;
    const char* elemento;
  } registros[] = {{ITEM_SUCESOS, "event"}, {ITEM_FALTAS, "fault"}, {ITEM_HISTORICOS, "historical"}};
  // Each record element of the saved file, in the file's order.
  auto elementos = [](const std::string& texto, const std::string& nombre) {
    std::vector<std::string> v;
    const std::string abre = "<" + nombre + ">", cierra = "</" + nombre + ">";
    for (std::size_t p = texto.find(abre); p != std::string::npos; p = texto.find(abre, p + 1)) {
      const std::size_t fin = texto.find(cierra, p);
      if (fin == std::string::npos) break;
      v.push_back(texto.substr(p, fin + cierra.size() - p));
    }
    return v;
  };
  auto guarda = [&](const fs::path& destino, int cuales, bool sobreescribe) {
    return GuardaRegistros(destino, sobreescribe, cuales);
  };
  for (const auto& r : registros) {
    SCOPED_TRACE(r.elemento);
    ASSERT_NO_FATAL_FAILURE(Selecciona(r.nodo));
    host().Clear();
    ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
    auto* lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    ASSERT_NE(lista, nullptr);
    ASSERT_GT(lista->topLevelItemCount(), 1);
    const fs::path todos = dir() / (std::string(r.elemento) + "_todos.xml");
    EXPECT_EQ(guarda(todos, platform::kRecordsAll, true), "");
    const std::vector<std::string> esperados = elementos(prueba::LeeFichero(todos), r.elemento);
    ASSERT_GT(esperados.size(), 1u);

    // The first record alone, its document then put inside another element.
    const fs::path dentro = dir() / (std::string(r.elemento) + "_dentro.xml");
    lista->clearSelection();
    lista->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(guarda(dentro, platform::kRecordsSelected, true), "");
    std::string texto = prueba::LeeFichero(dentro);
    const std::size_t raiz = texto.find("<docvantor>");
    const std::size_t fin = texto.rfind("</docvantor>");
    ASSERT_TRUE(raiz != std::string::npos && fin != std::string::npos) << texto;
    texto = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wrapper>" + texto.substr(raiz, fin + 12 - raiz) +
            "</wrapper>\n";
    prueba::EscribeFichero(dentro, texto);
    ASSERT_EQ(elementos(texto, r.elemento).size(), 1u);

    // Every record, "Sobreescribir" cleared.
    lista = dynamic_cast<QTreeWidget*>(Vista()->Panel()->Ventana());
    EXPECT_EQ(guarda(dentro, platform::kRecordsAll, false), "");
    const std::string guardado = prueba::LeeFichero(dentro);
    EXPECT_NE(guardado.find("<wrapper><docvantor>"), std::string::npos) << guardado;
    std::vector<std::string> hay = elementos(guardado, r.elemento);
    ASSERT_FALSE(hay.empty()) << guardado;
    EXPECT_EQ(hay.front(), elementos(texto, r.elemento).front()) << "the record the file held comes first";
    std::vector<std::string> a = hay, b = esperados;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
}

// Historical records saved with "Sobreescribir" cleared into a document
// holding a record the program cannot read whole: the file stays byte for
// byte, and the box says why and names the record, in the user's language.
TEST_F(Caminos, RecordsSavedIntoADocumentWithARecordItCannotReadLeaveItAsItWas) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_HISTORICOS));
  host().Clear();
  ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
  const fs::path destino = dir() / "historicos.xml";
  const std::string antes = "<?xml version=\"1.0\"?>\n<docvantor>\n<settings/>\n<historicals>\n"
                            "<historical><basura/></historical>\n</historicals>\n<model/>\n</docvantor>\n";
  struct {
    bool ingles;
    std::string caja;
  } casos[] = {
      {false,
       "No se ha guardado el fichero: un registro suyo no se puede leer entero\nRegistro: historical 1, línea 5\n"},
      {true, "The file was not saved: one of its records cannot be read whole\nRecord: historical 1, line 5\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ingles);
    if (c.ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
    }
    prueba::EscribeFichero(destino, antes);
    EXPECT_EQ(GuardaRegistros(destino, false), c.caja);
    EXPECT_EQ(prueba::LeeFichero(destino), antes);
  }
}

// Events saved with "Sobreescribir" cleared into a fileSet file, which has no
// events section: the file stays byte for byte, the box names it and the
// section it lacks, and the status bar shows no save still running.
TEST_F(Caminos, EventsSavedIntoAFileSetFileNameItAndLeaveTheStatusBarClear) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_SUCESOS));
  host().Clear();
  ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
  const fs::path destino = dir() / "fileset.xml";
  fs::copy_file(kDatos + "/pruebas/fileset/LPDF7200.xml", destino);
  const std::string antes = prueba::LeeFichero(destino);
  EXPECT_EQ(GuardaRegistros(destino, false),
            "El documento XML no tiene la sección pedida\n" + destino.string() + ": events\n");
  EXPECT_EQ(prueba::LeeFichero(destino), antes);
  const CStatusBarDC* barra = marco_->Barra();
  ASSERT_NE(barra, nullptr);
  EXPECT_EQ(barra->Progreso().estado, 0);
  EXPECT_EQ(barra->ProgresoDibujado().texto, "");
}

// Settings (fileSet file or settings document) and historical records saved
// over what is not a regular file (a FIFO, a device node, a FIFO deep in a
// long folder) or over a file nobody may change: nothing is written there,
// and the box names the whole path and the reason in the user's language.
TEST_F(Caminos, SavesOverWhatCannotBeReplacedNameTheFileAndTheReasonInTheUsersLanguage) {
  prueba::CapaXmlImpresion xml(cfg());
  ASSERT_TRUE(xml.bien());
  ASSERT_NO_FATAL_FAILURE(AjustesAceptados());
  const fs::path tubo = dir() / "tubo.xml";
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
  fs::path hondo = dir();
  while (hondo.string().size() < 1000) hondo /= std::string(100, 'c');
  fs::create_directories(hondo);
  const fs::path tubo_hondo = hondo / "tubo_hondo.xml";
  ASSERT_EQ(::mkfifo(tubo_hondo.c_str(), 0600), 0);
  const fs::path nodo = dir() / "nodo.xml";
  const std::string sin_nodo = prueba::CreaDispositivo(nodo, prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(nodo);
  const fs::path fijo = dir() / "fijo.xml";
  const std::string documento = "<?xml version=\"1.0\"?>\n<docvantor><settings/><historicals/><model/></docvantor>\n";
  prueba::EscribeFichero(fijo, documento);
  const bool hay_fijo = std::system(("chattr +i '" + fijo.string() + "' 2>/dev/null").c_str()) == 0;
  struct Quita {
    fs::path f;
    bool hay;
    ~Quita() {
      if (hay && std::system(("chattr -i '" + f.string() + "'").c_str()) != 0) ADD_FAILURE() << "chattr -i";
    }
  } quita{fijo, hay_fijo};
  struct Destino {
    fs::path path;
    const char* motivo[2];  // Spanish, English
  };
  std::vector<Destino> destinos = {{tubo, {"no es un fichero regular", "not a regular file"}},
                                   {tubo_hondo, {"no es un fichero regular", "not a regular file"}}};
  if (sin_nodo.empty()) destinos.push_back({nodo, {"no es un fichero regular", "not a regular file"}});
  if (hay_fijo) destinos.push_back({fijo, {"operación no permitida", "operation not permitted"}});
  enum Que { kFileSet, kDocumento, kRegistros };
  struct Guardado {
    Que que;
    bool sobreescribir;
  } guardados[] = {{kFileSet, true}, {kDocumento, true}, {kDocumento, false}, {kRegistros, true}, {kRegistros, false}};
  for (int idioma = 0; idioma < 2; ++idioma) {
    if (idioma == 1) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
      ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
    }
    for (const Guardado& g : guardados) {
      if (g.que == kRegistros) {
        ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_HISTORICOS));
        host().Clear();
        ConModales(prueba::PideTodosLosRegistros, [&] { Boton(ID_CMD_PEDIR); });
      }
      for (const Destino& d : destinos) {
        SCOPED_TRACE(std::to_string(idioma) + " " + std::to_string(g.que) + " " + std::to_string(g.sobreescribir) +
                     " " + d.path.string());
        std::string cajas;
        if (g.que == kRegistros) {
          cajas = GuardaRegistros(d.path, g.sobreescribir);
        } else {
          cajas = GuardaAjustes(d.path, g.que == kFileSet, g.sobreescribir);
        }
        EXPECT_NE(cajas.find(d.path.string() + ": " + d.motivo[idioma] + "\n"), std::string::npos) << cajas;
        for (const char* ingles : {"Operation not", "Input/output"}) {
          EXPECT_EQ(cajas.find(ingles), std::string::npos) << cajas;
        }
      }
      if (g.que == kRegistros) {
        ASSERT_NO_FATAL_FAILURE(Selecciona(ITEM_GRP_AJUSTES));
      }
    }
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(tubo)));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(tubo_hondo)));
  if (sin_nodo.empty()) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(nodo)));
    EXPECT_FALSE(vigia.Escrito()) << vigia.Motivo();
  }
  EXPECT_EQ(prueba::LeeFichero(fijo), documento);
}

// ---- road 9: installations over TLS, and a device of the other framing ---------

// The installation editor, reached as a user does: Archivo › Instalaciones,
// the installation chosen and "Editar"; `edita` sees the editor and presses
// its OK or not; back in the chooser, "Comunicar", and the session dialog
// takes address 1.
bool EditaYComunica(CVentanaPrincipal* marco, const fs::path& sbs, const std::function<void(CEdit_SbsDlg*)>& edita) {
  int elecciones = 0;
  bool editado = false;
  ConModales(
      [&](QWidget* w) {
        if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) {
          elec->selectFile(QString::fromStdString(sbs.string()));
          if (elecciones++ == 0) {
            elec->accept();  // "Editar"
          } else {
            elec->Comunicar()->click();
          }
        } else if (auto* edit = dynamic_cast<CEdit_SbsDlg*>(w)) {
          editado = true;
          edita(edit);
        } else if (auto* ses = dynamic_cast<CDlgCfgSes*>(w)) {
          ses->Direcciones()->clearSelection();
          ses->Direcciones()->item(1)->setSelected(true);
          ses->OnOK();
        } else {
          w->close();
        }
      },
      [&] { marco->Accion(ID_INSTALACIONES)->trigger(); });
  return editado && elecciones == 2;
}

// A fingerprint as the refusal shows it: lower case, no separators.

// The relay started as the README says for TLS (bare frames), and the
// sample TLS installation aimed at it: the self-signed certificate is
// refused with its fingerprint and the offer to trust it; "Yes" pins it and
// the session opens. Later the pinned certificate has expired: refused with
// its end date, and nothing is offered.
TEST_F(Caminos, TlsInstallationAsTheReadmeSaysIsTrustedFromItsRefusalUntilItExpires) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  ASSERT_NO_FATAL_FAILURE(ReleTls(cert.ajeno_cert, cert.ajeno_clave));
  // A client certificate of the test's: the line's own takes a new RSA key.
  prueba::EscribeFichero(RutaAjustesTls(sbs_.string()), "[TLS]\r\nCertificado=" + cert.cliente_cert +
                                                            "\r\nClavePrivada=" + cert.cliente_clave + "\r\n");
  host().QueueAnswer(IDYES);
  ASSERT_NO_FATAL_FAILURE(Comunica());
  EXPECT_NE(std::string(Equipo()->nombre).find("LPDF7200"), std::string::npos) << Equipo()->nombre;
  EXPECT_NE(Cajas().find("¿Confiar en este certificado para la instalación " + sbs_.string() + "?"), std::string::npos)
      << Cajas();
  // The fingerprint as openssl prints it.
  EXPECT_NE(Cajas().find(prueba::HuellaCertificado(cert.ajeno_cert)), std::string::npos) << Cajas();
  DatosCom lado;
  ASSERT_TRUE(LeeAjustesTls(sbs_.string(), &lado));
  char huella[TAM_HUELLA_SHA256];
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert.ajeno_cert), huella));
  EXPECT_STREQ(lado.tls_huella_sha256, huella);
  EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);

  // The certificate pinned then has expired since.
  ASSERT_NO_FATAL_FAILURE(ReleTls(cert.ajeno_caducado_cert, cert.ajeno_caducado_clave));
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert.ajeno_caducado_cert), lado.tls_huella_sha256));
  ASSERT_TRUE(EscribeAjustesTls(sbs_.string(), &lado));
  host().Clear();
  host().QueueAnswer(IDYES);
  EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().front().rfind("El certificado fijado para la instalación no es válido: caducó el ", 0), 0u)
      << Cajas();
  EXPECT_EQ(Cajas().find("¿Confiar"), std::string::npos) << Cajas();
}

// The TLS installation's client key kept encrypted with a password:
// communicating opens no session, and the box names the certificate and
// says why, the key being encrypted, not only that the certificate could
// not be used.
TEST_F(Caminos, AnEncryptedClientKeyIsRefusedSayingItIsEncrypted) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  ASSERT_NO_FATAL_FAILURE(ReleTls(cert.ajeno_cert, cert.ajeno_clave));
  const std::string cifrada = prueba::ClaveCifrada(cert.cliente_clave, "secreto");
  ASSERT_FALSE(cifrada.empty());
  const fs::path clave = dir() / "clave_cifrada.pem";
  prueba::EscribeFichero(clave, cifrada);
  prueba::EscribeFichero(RutaAjustesTls(sbs_.string()), "[TLS]\r\nCertificado=" + cert.cliente_cert +
                                                            "\r\nClavePrivada=" + clave.string() + "\r\n");
  host().Clear();
  EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
  const std::vector<std::string> cajas = TextosCajas();
  EXPECT_NE(std::find(cajas.begin(), cajas.end(),
                      "No se puede usar el certificado de cliente " + cert.cliente_cert + ": la clave privada " +
                          clave.string() + " está cifrada y el programa no pide contraseñas"),
            cajas.end())
      << Cajas();
}

// The installation's TLS side file, where the server's certificate is
// pinned, and the relay of a self-signed certificate that no authority
// vouches for behind the sample TLS installation.
class CaminosLadoTls : public Caminos {
 protected:
  enum class Que { kFalta, kCarpeta, kFichero, kSinPermiso };
  struct Caso {
    const char* nombre;
    Que que;
    std::string contenido;
    std::string motivo;  // the box; for a missing file, how the refusal begins
  };

  void SetUp() override {
    Caminos::SetUp();
    ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
    ASSERT_NO_FATAL_FAILURE(ReleTls(cert_.ajeno_cert, cert_.ajeno_clave));
    ASSERT_TRUE(rele_->Orden("notas"));
    lado_ = RutaAjustesTls(sbs_.string());
  }

  std::string NoSeLee() const { return "No se puede leer " + lado_ + ": "; }

  // Archivo › Instalaciones, the installation chosen, "Comunicar" and the
  // address, with the side file as the case says. No session opens. A
  // missing side file leads to the offer of a first connection, declined;
  // any other case is one warning box with its reason, however often the
  // installation was read on the way, nothing offered though "Yes" waits,
  // no connection, and the side file left as it was.
  void Comprueba(const Caso& c) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(lado_);
    switch (c.que) {
      case Que::kFalta:
        break;
      case Que::kCarpeta:
        ASSERT_TRUE(fs::create_directory(lado_));
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        prueba::EscribeFichero(lado_, c.contenido);
        if (c.que == Que::kSinPermiso) {
          ASSERT_EQ(::chmod(lado_.c_str(), 0), 0);
        }
        break;
    }
    host().Clear();
    if (c.que != Que::kFalta) host().QueueAnswer(IDYES);
    EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
    EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
    const std::vector<std::string> registro = rele_->Registro();
    const bool conectada = std::find(registro.begin(), registro.end(), "CONEXION") != registro.end();
    EXPECT_EQ(conectada, c.que == Que::kFalta) << testing::PrintToString(registro);
    ASSERT_FALSE(TextosCajas().empty());
    EXPECT_EQ(TextosCajas().front().rfind(c.motivo, 0), 0u) << Cajas();
    EXPECT_EQ(host().boxes().front().style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
    switch (c.que) {
      case Que::kFalta:
        EXPECT_NE(Cajas().find("¿Confiar en este certificado para la instalación " + sbs_.string() + "?"),
                  std::string::npos)
            << Cajas();
        EXPECT_FALSE(fs::exists(fs::symlink_status(lado_)));
        return;
      case Que::kCarpeta:
        EXPECT_TRUE(fs::is_directory(lado_));
        break;
      case Que::kFichero:
      case Que::kSinPermiso:
        ::chmod(lado_.c_str(), 0600);
        EXPECT_EQ(prueba::LeeFichero(lado_), c.contenido);
        break;
    }
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.motivo}) << Cajas();
  }

  prueba::CertificadosPrueba cert_;
  std::string lado_;
};

// A side file there but unreadable or no TLS settings file refuses the
// session with the file and the reason. Missing, it leads to the offer of a
// first connection.
TEST_F(CaminosLadoTls, APinFileThatCannotBeReadRefusesTheSessionWithItsReason) {
  const Caso casos[] = {
      {"missing", Que::kFalta, "", "El certificado del servidor no es de confianza: ninguna autoridad lo avala"},
      {"a folder", Que::kCarpeta, "", NoSeLee() + "Es una carpeta"},
      {"garbage", Que::kFichero, "-----BEGIN GARBAGE-----\nbm8gZXMgdW4gY2VydGlmaWNhZG8=\n",
       NoSeLee() + "no es un fichero de ajustes TLS (no tiene la sección [TLS])"},
      {"empty", Que::kFichero, "", NoSeLee() + "está vacío"},
  };
  for (const Caso& c : casos) Comprueba(c);
}

// One the user may not read (mode 000) the same, with the system's reason.
TEST_F(CaminosLadoTls, AnUnreadablePinFileRefusesTheSessionWithTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as the superuser, who reads a file of mode 000 all the same";
  Comprueba({"unreadable", Que::kSinPermiso,
             "[TLS]\r\nHuellaSHA256=" + prueba::HuellaCertificado(cert_.ajeno_cert) + "\r\n",
             NoSeLee() + "Permiso denegado"});
}

// Where the side file is mended, the installation editor, it is said the
// same as the editor opens, once, its TLS fields empty; leaving the editor
// leaves the side file as it was.
TEST_F(CaminosLadoTls, TheEditorSaysWhyItsPinFileCannotBeUsed) {
  ASSERT_TRUE(fs::create_directory(lado_));
  host().Clear();
  int elecciones = 0;
  bool editado = false;
  std::vector<std::string> al_abrir;
  ConModales(
      [&](QWidget* w) {
        if (auto* elec = dynamic_cast<CElec_SbsDlg*>(w)) {
          elec->selectFile(QString::fromStdString(sbs_.string()));
          if (elecciones++ == 0) {
            elec->accept();  // "Editar"
          } else {
            elec->reject();
          }
        } else if (auto* edit = dynamic_cast<CEdit_SbsDlg*>(w)) {
          editado = true;
          al_abrir = TextosCajas();
          EXPECT_EQ(edit->Edit(IDC_TLS_HUELLA_SBS)->text(), QString());
          edit->reject();
        } else {
          w->close();
        }
      },
      [&] { marco_->Accion(ID_INSTALACIONES)->trigger(); });
  ASSERT_TRUE(editado);
  EXPECT_EQ(al_abrir, std::vector<std::string>{NoSeLee() + "Es una carpeta"});
  EXPECT_EQ(host().boxes().front().style & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));
  EXPECT_EQ(TextosCajas(), al_abrir) << Cajas();
  EXPECT_TRUE(fs::is_directory(lado_));
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
}

// A work folder with no room left: communicating with the installation
// opens no session, and the box names the file of the work folder that
// could not be written, with the system's reason, instead of blaming the
// device's profile.
TEST_F(Caminos, AFullWorkFolderOpensNoSessionAndSaysWhy) {
  Rele("sesion_LPDF7200.txt");
  const std::string tmp = cfg().GetPathTmp();
  prueba::CarpetaLlena llena(tmp);
  if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
  host().Clear();
  EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
  const std::vector<std::string> cajas = TextosCajas();
  const std::string inicio = "No se puede escribir el fichero " + (fs::path(tmp) / "tem_DTs_").string();
  const std::string fin = "/tem_DTs.txt: No queda espacio en el dispositivo";
  EXPECT_TRUE(std::any_of(cajas.begin(), cajas.end(), [&](const std::string& c) {
    return c.rfind(inicio, 0) == 0 && c.size() > fin.size() && c.compare(c.size() - fin.size(), fin.size(), fin) == 0;
  })) << Cajas();
  EXPECT_EQ(Cajas().find("Dato no esperado en la lectura del perfil"), std::string::npos) << Cajas();
}

// A device that answers in the other framing than the installation's is
// reported as such, not as one without an identifier; the installation
// editor's framing choice mends the installation.
TEST_F(Caminos, DeviceAnsweringInTheOtherFramingIsReportedAsSuchAndTheEditorMendsIt) {
  rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1");
  ASSERT_TRUE(rele_->Listo());
  ASSERT_TRUE(rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt"));
  sbs_ = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), cfg().GetPathSbs());  // prefixed
  EXPECT_TRUE(prueba::ComunicaInstalacion(marco_.get(), sbs_, 1));
  EXPECT_EQ(Arbol()->topLevelItemCount(), 0);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().front(),
            "No Comunica.\nEl equipo responde con el entramado Transparente y la instalación usa UCS Vantor (dir=1)");

  host().Clear();
  ASSERT_TRUE(EditaYComunica(
      marco_.get(), sbs_,
      [&](CEdit_SbsDlg* edit) {
        QComboBox* red = edit->Combo(IDC_RED_SBS);
        ASSERT_TRUE(red->isEnabled());
        red->setCurrentIndex(red->findData(static_cast<int>(LAN_TRANSPARENTE)));
        edit->OnOK();
      }));
  ASSERT_EQ(Arbol()->topLevelItemCount(), 1) << Cajas();
  EXPECT_NE(std::string(Equipo()->nombre).find("LPDF7200"), std::string::npos) << Equipo()->nombre;
  EXPECT_EQ(Cajas(), "");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
