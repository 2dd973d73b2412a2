// The status bar's trace controls and the trace viewer: the "logs" box on
// the frame, the viewer's size line and text, the raw send of selected bytes
// against the test relay on a bare-frame line, and the mail to support
// through a stand-in xdg-email that records its arguments.

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/barra_estado.h"
#include "app/ventana_principal.h"
#include "app/ventana_traza.h"
#include "comms/Proco30s.h"
#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "core/mensajes_ventana.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/ini_file.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::ReleProceso;

// Moves on by one character after a hit and not by the length of the part, so overlapping hits
// count too: "aa" is found twice in "aaa".
std::size_t Cuenta(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Base for the tests of the trace: it makes the directories of the trace, ini and placement files,
// and reads back the trace text and the texts of the message boxes shown.
class TrazaQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    for (const char* path : {cfg().GetPathTraceLog(), cfg().GetPathFicheroIni(), cfg().GetPathPosicion()}) {
      fs::create_directories(fs::path(path).parent_path());
    }
  }
  void TearDown() override {
    // The trace is a switch for the whole process, so it is turned off here or the next test would
    // start with it on and pointing to this test's file.
    ActivaTraza(false, "");
    PruebaQt::TearDown();
  }
  std::string Traza() { return prueba::LeeFichero(cfg().GetPathTraceLog()); }
  std::vector<std::string> Cajas() {
    std::vector<std::string> textos;
    for (const auto& c : host().boxes()) textos.push_back(c.text);
    return textos;
  }
};

// The box on the frame's status bar switches every kind of line off and on
// again, and the lines after it go on the same file.
TEST_F(TrazaQt, LogsBoxOffStopsEveryLineAndOnAgainAppends) {
  CVentanaPrincipal marco([] { return int64_t{1'700'000'000}; });
  marco.show();
  QCheckBox* logs = marco.CasillaLogs();
  ASSERT_NE(logs, nullptr);
  EXPECT_FALSE(logs->isChecked()) << "created unchecked";
  EXPECT_EQ(logs->parentWidget(), marco.Barra());
  EXPECT_EQ(logs->geometry(), marco.Barra()->RectBotonesTraza()[0]);
  const uint8_t trama[] = {0x10, 0x5B, 0x01, 0x5C, 0x16};
  // Calls each kind of trace function once with the same mark, so one search for the mark
  // afterwards covers them all.
  auto escribe_todo = [&](const char* marca) {
    TrazaPrintf("printf %s", marca);
    TrazaTexto(marca);
    TrazaComms(marca);
    TrazaTX(false, trama, 5);
    TrazaRX(trama, 5);
    TrazaHex(false, trama, 5, marca);
    TrazaPrintfHora("hora %s", marca);
  };

  // The box is clicked rather than the trace switched directly, so the path from the widget to the
  // trace is tested along with it.
  logs->click();
  ASSERT_TRUE(TrazaActiva());
  escribe_todo("uno");
  logs->click();
  EXPECT_FALSE(TrazaActiva());
  // Snapshot taken while off. It serves twice: the file must equal it after the second round, and
  // must begin with it after the third.
  const std::string apagada = Traza();
  escribe_todo("dos");
  EXPECT_EQ(Traza(), apagada) << "not one line while off";
  logs->click();
  escribe_todo("tres");
  const std::string t = Traza();
  // rfind with position 0 can only match at the very start, so this tests whether the file begins
  // with the earlier text.
  EXPECT_EQ(t.rfind(apagada, 0), 0u) << "the file goes on, not restarted";
  EXPECT_EQ(Cuenta(t, "dos"), 0u);
  EXPECT_GT(t.find("printf tres"), t.find("printf uno"));
  // One TX line from the first round and one from the third; the round written while off adds
  // none.
  EXPECT_EQ(Cuenta(t, "TX=10 5b 01 5c 16"), 2u);
}

TEST_F(TrazaQt, LogsBoxThirdStateIsReportedAndChangesNothing) {
  // The handler is called directly because clicks on the box move only between checked and
  // unchecked. The third state raises a failed-check box and leaves the trace as it was.
  OnCasillaLogs(Qt::PartiallyChecked);
  EXPECT_FALSE(TrazaActiva());
  ASSERT_FALSE(Cajas().empty());
  EXPECT_NE(Cajas().back().find("FALSE"), std::string::npos);
}

TEST_F(TrazaQt, ViewerShowsTheFileAndItsSize) {
  const std::string path = cfg().GetPathTraceLog();
  struct Caso {
    const char* contenido;  // null: no file
    const char* tamano;
  };
  // The size counts the bytes in the file, carriage returns and tab included: 9 for the first line
  // and 46 for the second make 55. A missing file and an empty one both show 0.
  const Caso casos[] = {
      {nullptr, "_TraceLog.txt, 0 BYTES"},
      {"", "_TraceLog.txt, 0 BYTES"},
      {"linea 1\r\n\tCOMMS: 13/12/26 10:00:00  TX=10 5B 01 5C 16\r\n", "_TraceLog.txt, 55 BYTES"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contenido != nullptr ? c.contenido : "(no file)");
    fs::remove(path);
    if (c.contenido != nullptr) prueba::EscribeFichero(path, c.contenido);
    // The same text and size are expected with the colour flag off and on, so colouring may change
    // the look of the text but not its characters.
    for (bool color : {false, true}) {
      CVerLogsDialog dialogo(nullptr, color);
      EXPECT_EQ(dialogo.windowTitle().toStdString(), path);
      EXPECT_EQ(dialogo.Estatico()->text().toStdString(), c.tamano);
      QString esperado = QString::fromUtf8(c.contenido != nullptr ? c.contenido : "");
      // The edit control keeps its own line ends, so carriage returns are dropped on both sides
      // before the texts are compared.
      esperado.remove(QLatin1Char('\r'));
      EXPECT_EQ(dialogo.Rich()->toPlainText().remove(QLatin1Char('\r')), esperado);
      EXPECT_TRUE(dialogo.Rich()->isReadOnly());
    }
  }
}

// The viewer opens over the work area less a tenth on every side, and may
// shrink to its template size only: the text follows the dialog, the size
// line its width, the buttons its bottom-right corner.
TEST_F(TrazaQt, ViewerOpensOverTheWorkAreaAndItsControlsFollowAResize) {
  prueba::EscribeFichero(cfg().GetPathTraceLog(), "linea\r\n");
  CVerLogsDialog dialogo(nullptr, false);
  dialogo.show();
  prueba::ProcesaEventos();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The tenth is a whole-number division made before doubling: a width of 1280 loses 256 and one
  // of 1366 loses 2 * 136 = 272. The test has to round in the same order as the dialog.
  EXPECT_EQ(dialogo.size(), area.size() - QSize(area.width() / 10 * 2, area.height() / 10 * 2));
  QWidget* estatico = dialogo.Estatico();
  QWidget* rich = dialogo.Rich();
  // The geometries at the opening are kept because the checks after the resize are made on
  // differences, which holds for any screen size.
  const QRect antes_estatico = estatico->geometry();
  const QRect antes_rich = rich->geometry();
  const QRect antes_mail = dialogo.Mail()->geometry();
  const QRect antes_salir = dialogo.Salir()->geometry();
  // Nothing overlaps at the opening: line, text, then the buttons below it.
  EXPECT_LT(antes_estatico.bottom(), antes_rich.top());
  EXPECT_LT(antes_rich.bottom(), antes_mail.top());
  EXPECT_LT(antes_mail.right(), antes_salir.left());
  EXPECT_LE(antes_salir.right(), dialogo.width());

  // A shrinking step, so it must leave the dialog above its template size; otherwise the minimum
  // would cut the step short and the differences would not match.
  const QSize paso(-130, -70);
  dialogo.resize(dialogo.size() + paso);
  prueba::ProcesaEventos();
  // Each control reacts in its own way: the size line changes only in width, the text in width and
  // height, and the buttons move without changing size.
  EXPECT_EQ(estatico->geometry(), antes_estatico.adjusted(0, 0, paso.width(), 0));
  EXPECT_EQ(rich->geometry(), antes_rich.adjusted(0, 0, paso.width(), paso.height()));
  EXPECT_EQ(dialogo.Mail()->geometry(), antes_mail.translated(paso.width(), paso.height()));
  EXPECT_EQ(dialogo.Salir()->geometry(), antes_salir.translated(paso.width(), paso.height()));
  // No smaller than the template, however far it is dragged.
  dialogo.resize(100, 60);
  // The dialog stops at 480 by 348, where the text still has some height and the mail button has
  // not slid out on the left.
  EXPECT_EQ(dialogo.size(), QSize(480, 348));
  EXPECT_GT(rich->height(), 0);
  EXPECT_GE(dialogo.Mail()->x(), 0);
}

TEST_F(TrazaQt, MailGoesToTheConfiguredSupportWithTheTrace) {
  prueba::DirectorioTemporal programas;
  prueba::VariableEntorno path_programas("PATH", programas.path().c_str());
  const fs::path script = programas / "xdg-email";
  // Each argument is written with a zero byte after it, the one character an argument cannot
  // contain, so spaces and line breaks inside an argument survive.
  prueba::EscribeFichero(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + (programas / "correo").string() + "'\n");
  ::chmod(script.c_str(), 0755);
  // Cuts the record at its zero bytes, so "a", zero, "b", zero gives two arguments. It deletes the
  // file afterwards, so the second round cannot pass on the record of the first; with no file the
  // result is empty.
  auto argumentos = [&] {
    std::vector<std::string> args;
    const std::string todo = fs::exists(programas / "correo") ? prueba::LeeFichero(programas / "correo") : "";
    std::size_t inicio = 0;
    for (std::size_t fin; (fin = todo.find('\0', inicio)) != std::string::npos; inicio = fin + 1) {
      args.push_back(todo.substr(inicio, fin - inicio));
    }
    fs::remove(programas / "correo");
    return args;
  };
  const std::string traza = cfg().GetPathTraceLog();
  prueba::EscribeFichero(traza, "linea\r\n");
  auto contiene = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };

  // The empty entry comes first and leaves the ini file alone, so the built-in address is
  // expected. The second round saves an address there, which would still be in force if the order
  // were reversed.
  for (const char* soporte : {"", "soporte2@otro.example"}) {
    SCOPED_TRACE(soporte);
    if (*soporte != '\0') {
      platform::IniFile ini = cfg().Ini();
      ini.Set("APLICACIONES", "soporte", soporte);
      ASSERT_TRUE(ini.Save(cfg().GetPathFicheroIni()));
    }
    const std::string destino = *soporte != '\0' ? soporte : "soporte@vantor.example";
    CVerLogsDialog dialogo(nullptr, false);
    QTest::mouseClick(dialogo.Mail(), Qt::LeftButton);
    const std::vector<std::string> args = argumentos();
    ASSERT_FALSE(args.empty());
    // An option's value is the argument right after it, so the test checks that the option is
    // present and is not the last argument before reading the next one.
    const auto asunto = std::find(args.begin(), args.end(), "--subject");
    ASSERT_NE(asunto, args.end());
    ASSERT_NE(asunto + 1, args.end());
    EXPECT_EQ(*(asunto + 1), "Setara TraceLog");
    const auto adjunto = std::find(args.begin(), args.end(), "--attach");
    ASSERT_NE(adjunto, args.end());
    ASSERT_NE(adjunto + 1, args.end());
    EXPECT_EQ(*(adjunto + 1), traza);
    EXPECT_TRUE(contiene(args, destino)) << testing::PrintToString(args);
  }
}

TEST_F(TrazaQt, RawSendWithoutSessionSendsNothing) {
  ActivaTraza(true, cfg().GetPathTraceLog());
  // With no session the call returns its own result code and shows a failed-check box on the empty
  // device list.
  EXPECT_EQ(EnviaMensajePropio("10 5B 01 5C 16"), ResultadoEnvioPropio::kSinSesion);
  ASSERT_FALSE(Cajas().empty());
  EXPECT_NE(Cajas().back().find("ListLDs_sf.size() > 0"), std::string::npos);
  const std::string t = Traza();
  // The request is traced even though nothing goes out, and with the spaces removed from the hex.
  // The lack of any TX line shows that no frame was sent.
  EXPECT_NE(t.find("Mensaje propio:105B015C16"), std::string::npos);
  EXPECT_EQ(t.find("TX="), std::string::npos);
}

// ---- raw send against the relay on a bare-frame line ------------------------

class VentanaSesiones : public platform::Window {
 public:
  // Keeps the session pointer carried by each creation message, which is how the fixture gets hold
  // of the session it must later remove.
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// Opens a real session against a relay process over a transparent TCP line, so the tests can
// compare what the relay received with what was selected.
class EnvioPropioEnRele : public TrazaQt {
 protected:
  // Order matters here: the clock and the managers come first, then the notification window, since
  // the creation message would otherwise go unseen, then the relay with its device loaded, and
  // last the session that connects to its port. A failed ASSERT ends SetUp, and the test body is
  // then not run.
  void SetUp() override {
    TrazaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
    CreaListaSesiones();
    InicializaGestorExterno();
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt"));
    // The installation is copied into the test's directory and given the port that this relay
    // process listens on, so it can only be made after the relay is ready.
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_transparente_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(sbs);
    ASSERT_NE(ses, nullptr);
    CreaSesion(ses, sbs.string().c_str(), 0);
    // Checked straight after CreaSesion without running events: the notice must have arrived by
    // the time the call returns.
    ASSERT_EQ(ventana_.sesiones.size(), 1u);
    ASSERT_EQ(ventana_.sesiones[0]->p_lds->size(), 1u);
    fs::create_directories(fs::path(cfg().GetPathTraceLog()).parent_path());
    ActivaTraza(true, cfg().GetPathTraceLog());
    // Reading the register also empties it. The frames exchanged while the session was opening are
    // thrown away here, so that each test sees its own only.
    rele_->Registro();
    host().Clear();
  }
  // Sessions are removed first, while the relay, the clock and the window are all still there. The
  // global clock pointer is then cleared before the reloj_ member it refers to is destroyed.
  void TearDown() override {
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    RegistraVentanaNotificaciones(platform::kNoWindow);
    FijaRelojComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    TrazaQt::TearDown();
  }

  prueba::RelojSinPausas reloj_;
  VentanaSesiones ventana_;
  std::unique_ptr<ReleProceso> rele_;
};

TEST_F(EnvioPropioEnRele, SelectedHexGoesOnTheLineAsItIs) {
  struct Caso {
    const char* seleccion;
    std::vector<std::string> en_linea;
    int pitidos;
    const char* caja;  // null: none
  };
  // Characters that are not hex digits are skipped, so the second selection, with its "TX=", line
  // break, dash and colon, gives the same five bytes as the first. "ABC" has three digits, which
  // do not make whole bytes: it beeps and shows a box. "xyz" and the empty text hold no digits and
  // only beep.
  const Caso casos[] = {
      {"10 5B 01 5C 16", {"10 5b 01 5c 16"}, 0, nullptr},
      {"TX=10 5b\r\n01-5C:16 ", {"10 5b 01 5c 16"}, 0, nullptr},
      {"ABC", {}, 1, "Enviar ABC   ?!"},
      {"xyz", {}, 1, nullptr},
      {"", {}, 1, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.seleccion);
    host().Clear();
    const int antes = host().beeps();
    EnviaMensajePropio(c.seleccion);
    // Since reading empties the register, an empty list here means that this case sent nothing,
    // whatever the cases before it did.
    EXPECT_EQ(rele_->Registro(), c.en_linea);
    EXPECT_EQ(host().beeps() - antes, c.pitidos);
    if (c.caja != nullptr) {
      EXPECT_EQ(Cajas(), std::vector<std::string>{c.caja});
    } else {
      EXPECT_TRUE(Cajas().empty()) << testing::PrintToString(Cajas());
    }
  }
}

// The user selects the bytes and double-clicks them: the edit must not turn
// that into a word of its own before the send takes the selection.
TEST_F(EnvioPropioEnRele, DoubleClickSendsTheSelectionMadeBeforeIt) {
  prueba::EscribeFichero(cfg().GetPathTraceLog(), "RX=68 0a 0a 68 08 01\r\nTX=10 5B 01 5C 16 otra\r\n");
  CVerLogsDialog dialogo(nullptr, false);
  dialogo.show();
  const QString texto = dialogo.Rich()->toPlainText();
  // The position is looked up in the control's own text and not in the file, because line ends may
  // take up a different number of characters there.
  const int inicio = static_cast<int>(texto.indexOf(QStringLiteral("10 5B")));
  ASSERT_GE(inicio, 0);
  QTextCursor cursor(dialogo.Rich()->document());
  cursor.setPosition(inicio);
  // Moving with KeepAnchor leaves the anchor at the start, so the 14 characters of the five bytes
  // and their spaces become the selection.
  cursor.setPosition(inicio + 14, QTextCursor::KeepAnchor);
  dialogo.Rich()->setTextCursor(cursor);
  ASSERT_EQ(dialogo.Rich()->textCursor().selectedText().toStdString(), "10 5B 01 5C 16");
  const QRect r = dialogo.Rich()->cursorRect(cursor);
  // A double-click as the mouse gives it: press, release, press and
  // double-click at once, release, 120 ms apart in all.
  QWidget* vista = dialogo.Rich()->viewport();
  // The cursor's rectangle lies at the end of the selection, so the clicks land on the text's last
  // byte. Left to itself the edit would select a single word there, and fewer bytes would be sent.
  const QPointF punto = r.center();
  const QPointF global = vista->mapToGlobal(punto);
  struct Paso {
    QEvent::Type tipo;
    ulong ms;
  };
  // The timestamps are set by hand, so the interval between the presses does not depend on how
  // fast the test runs.
  for (const Paso& p : {Paso{QEvent::MouseButtonPress, 5000}, Paso{QEvent::MouseButtonRelease, 5040},
                        Paso{QEvent::MouseButtonPress, 5120}, Paso{QEvent::MouseButtonDblClick, 5120},
                        Paso{QEvent::MouseButtonRelease, 5160}}) {
    // On a release the button no longer counts as held, so the set of pressed buttons must be
    // empty.
    const bool suelta = p.tipo == QEvent::MouseButtonRelease;
    QMouseEvent evento(p.tipo, punto, global, Qt::LeftButton, suelta ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
    evento.setTimestamp(p.ms);
    // Sent to the viewport because a scrolling edit receives its mouse events there and not on its
    // outer widget.
    QApplication::sendEvent(vista, &evento);
  }
  EXPECT_EQ(rele_->Registro(), std::vector<std::string>{"10 5b 01 5c 16"});
  EXPECT_EQ(dialogo.windowTitle().toStdString(), cfg().GetPathTraceLog()) << "the title comes back";
}

// A password frame typed by hand shows in the trace no more than one the
// program sends.
TEST_F(EnvioPropioEnRele, PasswordFrameIsMaskedInTheTrace) {
  // The run 31 32 33 is what the checks below look for in the trace, once with spaces as a TX line
  // prints bytes and once joined as the "Mensaje propio:" line does.
  const char* clave = "68 09 09 68 73 01 74 81 28 01 31 32 33 00 16";
  EnviaMensajePropio(clave);
  ASSERT_EQ(rele_->Registro().size(), 1u) << "it still goes to the device";
  const std::string t = Traza();
  // Both lines have to stay in the trace with an asterisk where the bytes would begin, so the
  // masking hides the content but not the fact that something was sent.
  EXPECT_NE(t.find("Mensaje propio:*"), std::string::npos) << t;
  EXPECT_NE(t.find("TX=*"), std::string::npos);
  EXPECT_EQ(t.find("31 32 33"), std::string::npos);
  EXPECT_EQ(t.find("313233"), std::string::npos);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
