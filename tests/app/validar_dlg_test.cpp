// The settings-file validation: the model filter and its completion, the
// refusals that keep the dialog open, and the check itself run on an
// emulated session of its own, its result file shown by a stand-in editor
// named in the configuration; afterwards no session of its own is left and
// the options it set are clear.

#include "app/validar_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/arbol_sesiones.h"
#include "widgets/controles.h"
#include "app/host_qt.h"
#include "widgets/nodos_arbol.h"
#include "comms/Proco30s.h"
#include "core/LineaComandos.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/ini_file.h"
#include "sessions/abre_sesion.h"
#include "sessions/documentos_xml.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/gestor_sesiones_prueba.h"

namespace fs = std::filesystem;

namespace {

TEST(FiltroModelos, PatternAgainstModelName) {
  struct Caso {
    const char* nombre;
    const char* patron;
    bool coincide;
  };
  const Caso casos[] = {
      {nullptr, "L", false},
      {"LPDF7200", nullptr, false},
      {"LPDF7200", "", true},
      {"LPDF7200", "LPDF", true},
      {"LPDF7200", "LPDF7200", true},
      {"LPDF7200", "L?DF", true},
      {"LPDF7200", "?PDF72?0", true},
      {"LPDF7200", "LPXF", false},
      {"LPDF7200", "lpdf", false},  // the names are in capitals
      // Position 5: '3' and '4' stand for the '_' of I, M, R and Z names.
      {"#MABC_1", "#MABC3", true},
      {"#ZABC_1", "#ZABC4", true},
      {"#IABC_1", "?IABC3", true},
      {"#XABC_1", "#XABC3", false},
      {"#MABC_1", "#MABC5", false},
      {"#MAB_C1", "#MAB3", false},  // only at position 5
      // Position 0.
      {"#BAC110", "8", true},
      {"#DAC110", "8DAC", true},
      {"#IAC110", "3", true},
      {"#ZAC110", "3ZA", true},
      {"#MAC110", "6", true},
      {"#RAC110", "6RAC", true},
      {"#RAC110", "6MAC", false},
      {"#MAC110", "8", false},
      {"#BAC110", "6", false},
      {"#", "8", false},
      {"XYZ", "?YZ", true},
      // A pattern longer than the name: what lies past its end matches
      // nothing, not even '?'.
      {"LPDF", "LPDF7", false},
      {"LP", "L??", false},
      {"#B", "8?", true},
      {"#B", "8??", false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(CoincideFiltro(c.nombre, c.patron), c.coincide)
        << (c.nombre != nullptr ? c.nombre : "(null)") << " / " << (c.patron != nullptr ? c.patron : "(null)");
  }
}

TEST(FiltroModelos, CompletionAppendsWhatEveryNameShares) {
  struct Caso {
    std::string texto;
    std::vector<std::string> nombres;
    std::string despues;
  };
  const Caso casos[] = {
      {"", {"LPDF7200"}, ""},  // nothing typed, nothing completed
      {"L", {}, "L"},
      {"L", {"LPDF7200", "LPDF7300"}, "LPDF7"},
      {"LPDF7200", {"LPDF7200"}, "LPDF7200"},  // up to the end of the name only
      {"P", {"PDVF1000"}, "PDVF1000"},
      {"8", {"#BAC110", "#BAC120", "8BAC9"}, "8BAC"},
      {"L", {"LPDF", "LP"}, "LP"},
  };
  for (const Caso& c : casos) {
    std::string t = c.texto;
    const bool completado = CompletaFiltro(&t, c.nombres);
    EXPECT_EQ(completado, t != c.texto) << c.texto;
    EXPECT_EQ(t, c.despues) << c.texto;
  }
}

// Keeps the lines the result file held when the editor was asked to show
// it; the editor itself is the one of the configuration, run by the GUI's
// host.
class HostEditor : public platform::RecordingUiHost {
 public:
  bool ShowTextFile(const platform::TextFileRequest& request) override {
    RecordingUiHost::ShowTextFile(request);
    return qt_.ShowTextFile(request);
  }

 private:
  UiHostQt qt_;
};

class ValidarDlg : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    anterior_ = platform::SetUiHost(&host_);
    EstadoFiltroModelos() = {};
    ReiniciaEstadoEnlace();
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    const fs::path esquemas = fs::path(cfg().GetFilesetXsd()).parent_path();
    fs::create_directories(esquemas);
    fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/Schema/Others", esquemas,
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    const fs::path xml = cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
    ASSERT_TRUE(FijaRutaDTDXML(cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg().GetDocXslt()));
    CreaListaSesiones();
    InicializaGestorExterno();
    FijaDocumentosXML(DocumentosXMLFachada());
    FijaLineaComandosPrograma(&linea_);
    splitter_ = std::make_unique<QSplitter>();
    vista_ = new CSessView(splitter_.get());
    splitter_->addWidget(vista_);
    splitter_->resize(640, 480);
    splitter_->show();
    RegistraVentanaNotificaciones(vista_->handle());
    vista_->FijaVentanaDerecha(derecha_.Create());
    Editor(EditorStub());
  }
  void TearDown() override {
    while (vista_ != nullptr && vista_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(vista_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    derecha_.Destroy();
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    prueba::LimpiaGestorSesiones();
    EstadoFiltroModelos() = {};
    platform::SetUiHost(anterior_);
    PruebaQt::TearDown();
  }

  // The configuration's text editor.
  void Editor(const std::string& programa) {
    platform::IniFile ini;
    ini.Load(cfg().GetPathFicheroIni());
    ini.Set("APLICACIONES", "editor de texto", programa);
    ASSERT_TRUE(ini.Save(cfg().GetPathFicheroIni()));
    cfg().LeeAplicaciones();
  }
  // A stand-in editor that keeps a copy of each file it is given.
  std::string EditorStub() const {
    const fs::path stub = dir() / "editor.sh";
    prueba::EscribeFichero(stub, "#!/bin/sh\ncat \"$1\" >> '" + Visto().string() + "'\n");
    ::chmod(stub.c_str(), 0755);
    return stub.string();
  }
  fs::path Visto() const { return dir() / "visto.txt"; }
  // The lines the editor was given since the last call, without line ends.
  std::vector<std::string> Vistas() {
    std::vector<std::string> lineas;
    if (!fs::exists(Visto())) return lineas;
    const std::string texto = prueba::LeeFichero(Visto());
    fs::remove(Visto());
    std::size_t i = 0;
    for (std::size_t f = texto.find('\n'); f != std::string::npos; f = texto.find('\n', i)) {
      std::string l = texto.substr(i, f - i);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lineas.push_back(l);
      i = f + 1;
    }
    return lineas;
  }
  std::string Muestra(const char* nombre) const {
    return (fs::path(SETARA_DIR_DATOS) / "pruebas/fileset" / nombre).string();
  }
  std::string Fichero(const std::string& nombre, const std::string& texto) const {
    const fs::path p = dir() / nombre;
    prueba::EscribeFichero(p, texto);
    return p.string();
  }
  std::string Resultado() const { return std::string(cfg_const().GetPathTmp()) + "Resultado.txt"; }
  const TarsyCfg& cfg_const() const { return *ObtenTarsyCfg(); }

  // The dialog on the three texts, OK pressed; true when it closed.
  bool Acepta(CDlgValidar& d, const std::string& fichero, const std::string& modelo, const std::string& config) {
    bool cerrado = false;
    QObject::connect(&d, &QDialog::finished, [&] { cerrado = true; });
    d.Fichero()->setText(QString::fromStdString(fichero));
    d.ModeloElegido()->setText(QString::fromStdString(modelo));
    d.Config()->setText(QString::fromStdString(config));
    qobject_cast<QPushButton*>(ItemDialogo(&d, ID_ACEPTAR))->click();
    return cerrado;
  }
  void OpcionesLimpias() {
    EXPECT_EQ(linea_.GetModelo(), nullptr);
    EXPECT_EQ(linea_.GetFilePath(), nullptr);
    EXPECT_EQ(linea_.GetConfig(), nullptr);
    EXPECT_EQ(linea_.GetComando(), nullptr);
    EXPECT_EQ(linea_.GetFicheroResultado(), nullptr);
  }
  // An emulation of a sample model, opened as the user opens one.
  void Emula(const char* modelo) {
    int32_t indices[kNumDireccionesSimuladas];
    std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
    indices[1] = prueba::IndiceModelo(modelo);
    ASSERT_TRUE(AbreSesion(indices, SES_EMULACION, false));
  }

  // The right-hand view the tree tells its selection to.
  class Derecha : public platform::Window {
   public:
    platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override { return 0; }
  };

  HostEditor host_;
  platform::UiHost* anterior_ = nullptr;
  Derecha derecha_;
  std::string dtd_, xsl_;
  CLineaComandos linea_;
  std::unique_ptr<QSplitter> splitter_;
  CSessView* vista_ = nullptr;
};

// The texts the boxes showed, as "caption|text".
std::vector<std::string> Cajas(const platform::RecordingUiHost& h) {
  std::vector<std::string> t;
  for (const auto& c : h.boxes()) t.push_back(c.caption + "|" + c.text);
  return t;
}

TEST_F(ValidarDlg, OpensOnTheCallersTextsWithEveryRegisteredModel) {
  std::string fichero = "/x/a.xml", modelo = "LPDF7200", config = "/x/c.cfp";
  CDlgValidar d(nullptr, &fichero, &modelo, &config);
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Validación"));
  EXPECT_EQ(d.Fichero()->text(), "/x/a.xml");
  EXPECT_EQ(d.ModeloElegido()->text(), "LPDF7200");
  EXPECT_EQ(d.Config()->text(), "/x/c.cfp");
  EXPECT_EQ(d.Filtro()->maxLength(), 30);
  ASSERT_EQ(d.Modelos()->count(), TablaPerfiles().Numero());
  ASSERT_GT(d.Modelos()->count(), 1);
  for (int i = 0; i < d.Modelos()->count(); ++i) {
    EXPECT_EQ(d.Modelos()->item(i)->text().toStdString(), TablaPerfiles().ObtenEntrada(i).nombre);
    EXPECT_EQ(d.Modelos()->item(i)->data(Qt::UserRole).toInt(), i);
  }
  EXPECT_EQ(d.Modelos()->currentRow(), 0);
  // Selecting the first row at start chooses nothing.
  EXPECT_EQ(d.ModeloElegido()->text(), "LPDF7200");
  d.Modelos()->setCurrentRow(1);
  EXPECT_EQ(d.ModeloElegido()->text().toStdString(), TablaPerfiles().ObtenEntrada(1).nombre);
  // A click on the row already selected chooses it too.
  d.ModeloElegido()->clear();
  d.show();
  const QRect fila = d.Modelos()->visualItemRect(d.Modelos()->item(1));
  QTest::mouseClick(d.Modelos()->viewport(), Qt::LeftButton, {}, fila.center());
  EXPECT_EQ(d.ModeloElegido()->text().toStdString(), TablaPerfiles().ObtenEntrada(1).nombre);
}

// Typed into the filter: the list follows, shared characters are completed
// at once, backspace over them is not undone, a character that leaves the
// list empty is taken back.
TEST_F(ValidarDlg, TheFilterListsCompletesAndTakesBack) {
  TablaPerfiles().Vacia();
  for (const char* nombre : {"#BAC110", "#BAC120", "8BAC9", "LPDF7200", "LPDF7300", "#MABC_1", "PDVF1000"}) {
    TablaPerfiles().Anade(nombre, nombre, nombre, 0, 0, 0);
  }
  std::string fichero, modelo, config;
  CDlgValidar d(nullptr, &fichero, &modelo, &config);
  d.show();
  QLineEdit* filtro = d.Filtro();
  auto Listados = [&] {
    std::vector<std::string> n;
    for (int i = 0; i < d.Modelos()->count(); ++i) n.push_back(d.Modelos()->item(i)->text().toStdString());
    return n;
  };
  struct Paso {
    const char* nombre;
    std::function<void()> teclea;
    std::string filtro;
    std::vector<std::string> listados;
    const char* cuenta;
  };
  const Paso pasos[] = {
      {"8", [&] { QTest::keyClicks(filtro, "8"); }, "8BAC", {"#BAC110", "#BAC120", "8BAC9"}, "(3)"},
      {"backspace", [&] { QTest::keyClick(filtro, Qt::Key_Backspace); }, "8BA", {"#BAC110", "#BAC120", "8BAC9"},
       "(3)"},
      {"backspace again", [&] { QTest::keyClick(filtro, Qt::Key_Backspace); }, "8B",
       {"#BAC110", "#BAC120", "8BAC9"}, "(3)"},
      {"all gone", [&] { filtro->selectAll(); QTest::keyClick(filtro, Qt::Key_Backspace); }, "",
       {"#BAC110", "#BAC120", "8BAC9", "LPDF7200", "LPDF7300", "#MABC_1", "PDVF1000"}, "(7)"},
      {"L", [&] { QTest::keyClicks(filtro, "L"); }, "LPDF7", {"LPDF7200", "LPDF7300"}, "(2)"},
      {"a character of no model", [&] { QTest::keyClicks(filtro, "9"); }, "LPDF7", {"LPDF7200", "LPDF7300"},
       "(2)"},
      {"3", [&] { QTest::keyClicks(filtro, "3"); }, "LPDF7300", {"LPDF7300"}, "(1)"},
      {"6", [&] { filtro->clear(); QTest::keyClicks(filtro, "6"); }, "6MABC_1", {"#MABC_1"},
       "(1)"},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    p.teclea();
    EXPECT_EQ(filtro->text().toStdString(), p.filtro);
    EXPECT_EQ(filtro->cursorPosition(), filtro->text().size());
    EXPECT_EQ(Listados(), p.listados);
    EXPECT_EQ(d.Cuenta()->text().toStdString(), p.cuenta);
    EXPECT_EQ(d.Modelos()->currentRow(), 0);
  }
  // A model is chosen from the filtered list with its profile's index.
  QTest::mouseClick(d.Modelos()->viewport(), Qt::LeftButton, {},
                    d.Modelos()->visualItemRect(d.Modelos()->item(0)).center());
  EXPECT_EQ(d.ModeloElegido()->text(), "#MABC_1");
  EXPECT_EQ(d.Modelos()->item(0)->data(Qt::UserRole).toInt(), 5);
}

// Refusals before anything runs keep the dialog open and name their field;
// a settings file not named ".xml" or ".XML" closes it.
TEST_F(ValidarDlg, RefusalsBeforeTheCheck) {
  const std::string bien = Muestra("LPDF7200.xml");
  const std::string mixto = Fichero("ajustes.Xml", prueba::LeeFichero(bien));
  struct Caso {
    const char* nombre;
    std::string fichero, modelo, config;
    std::string caja;
    bool cierra;
  };
  const Caso casos[] = {
      {"no settings file", "", "LPDF7200", "", "Fichero de ajustes para validar|Nombre fichero vacío", false},
      {"configuration of another kind", bien, "LPDF7200", "/x/CFG.xml", "Path configuración|Extensión no permitida",
       false},
      // The extension is compared in capitals: "cfp" passes, then the model is missing.
      {"no model", bien, "", "/x/CFG.cfp", "Modelo elegido|No existe modelo", false},
      {"settings file in mixed case", mixto, "LPDF7200", "",
       std::string(NombreAplicacion()) + "|Extensión fichero seleccionado incorrecto", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host_.Clear();
    std::string fichero, modelo, config;
    CDlgValidar d(nullptr, &fichero, &modelo, &config);
    EXPECT_EQ(Acepta(d, c.fichero, c.modelo, c.config), c.cierra);
    EXPECT_EQ(Cajas(host_), std::vector<std::string>{c.caja});
    EXPECT_TRUE(host_.text_files().empty());
    EXPECT_EQ(DameNumSesiones(), 0);
    OpcionesLimpias();
  }
}

// Checks of the files before any session: their line goes to the result
// file and into a box, and the dialog stays.
TEST_F(ValidarDlg, FilesRefusedBeforeASessionOpens) {
  const std::string falta = (dir() / "falta.xml").string();
  const std::string falta_cfg = (dir() / "falta.cfp").string();
  struct Caso {
    const char* nombre;
    std::string fichero, config;
    std::string linea;
  };
  const Caso casos[] = {
      {"missing settings file", falta, "", "[1006] Unreachable file " + falta},
      {"missing configuration", Muestra("LPDF7200.xml"), falta_cfg, "[1006] Unreachable file " + falta_cfg},
      {"another model", Muestra("otro_modelo.xml"), "",
       "[12] P&C Settings File not compatible with the current model"},
      {"not a fileSet document", Muestra("elemento_ajeno.xml"), "", "Fichero no tiene formato fileSET"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host_.Clear();
    fs::remove(Resultado());
    std::string fichero, modelo, config;
    CDlgValidar d(nullptr, &fichero, &modelo, &config);
    EXPECT_FALSE(Acepta(d, c.fichero, "LPDF7200", c.config));
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].text, c.linea);
    EXPECT_EQ(prueba::LeeFichero(Resultado()), c.linea + "\r\n");
    EXPECT_TRUE(host_.text_files().empty());
    EXPECT_EQ(DameNumSesiones(), 0);
    OpcionesLimpias();
  }
}

// The check runs on an emulated session of the model; whatever it finds,
// the result file is shown in the configuration's editor and then removed,
// the session closes and the options are clear.
TEST_F(ValidarDlg, TheCheckShowsItsResultAndLeavesNothingBehind) {
  const std::string bien = prueba::LeeFichero(Muestra("LPDF7200.xml"));
  std::string mal = bien;
  mal.replace(mal.find(">0.50<"), 6, ">999.00<");
  std::string otro = bien;
  otro.replace(otro.find("LPDF7200"), 8, "LPDF9999");
  struct Caso {
    const char* nombre;
    std::string fichero;
    const char* modelo;
    std::vector<std::string> vistas;  // "a*b*": a line that begins a and holds b further on
  };
  const Caso casos[] = {
      {"a good file", Fichero("bien.xml", bien), "LPDF7200", {"[0] OK"}},
      {"the model in small letters, with asterisks", Fichero("bien2.xml", bien), "LPDF*7200", {"[0] OK"}},
      {"a bad value", Fichero("mal.xml", mal), "LPDF7200", {"[10] Invalid P&C Settings file", "10\t*Fuera de rango*"}},
      {"a model with no profile", Fichero("otro.xml", otro), "LPDF9999", {"[5] Modelo=LPDF9999, no encontrado"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host_.Clear();
    std::string fichero, modelo, config;
    CDlgValidar d(nullptr, &fichero, &modelo, &config);
    EXPECT_TRUE(Acepta(d, c.fichero, c.modelo, ""));
    EXPECT_EQ(Cajas(host_), std::vector<std::string>{});
    ASSERT_EQ(host_.text_files().size(), 1u);
    EXPECT_EQ(host_.text_files()[0].path, Resultado());
    EXPECT_EQ(host_.text_files()[0].editor, EditorStub());
    const std::vector<std::string> vistas = Vistas();
    ASSERT_EQ(vistas.size(), c.vistas.size()) << testing::PrintToString(vistas);
    for (std::size_t i = 0; i < vistas.size(); ++i) {
      const std::string& e = c.vistas[i];
      if (e.back() == '*') {
        // A leading part, then a part further on.
        const std::size_t estrella = e.find('*');
        EXPECT_EQ(vistas[i].rfind(e.substr(0, estrella), 0), 0u) << vistas[i];
        if (estrella + 1 < e.size()) {
          EXPECT_NE(vistas[i].find(e.substr(estrella + 1, e.size() - estrella - 2), estrella), std::string::npos)
              << vistas[i];
        }
      } else {
        EXPECT_EQ(vistas[i], e);
      }
    }
    EXPECT_FALSE(fs::exists(Resultado()));
    EXPECT_EQ(DameNumSesiones(), 0);
    EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 0);
    OpcionesLimpias();
    EXPECT_EQ(fichero, c.fichero);
    EXPECT_EQ(modelo, c.modelo);
  }
}

// The check closes the session it opened, not the one the user had.
TEST_F(ValidarDlg, OnlyItsOwnSessionCloses) {
  Emula("PDVF1000");
  ASSERT_EQ(DameNumSesiones(), 1);
  std::vector<LOGICAL_DEVICE*> antes;
  RecorreLDsSesiones(&antes, CualquierLD);
  std::string fichero, modelo, config;
  CDlgValidar d(nullptr, &fichero, &modelo, &config);
  EXPECT_TRUE(Acepta(d, Muestra("LPDF7200.xml"), "LPDF7200", ""));
  EXPECT_EQ(Vistas(), std::vector<std::string>{"[0] OK"});
  std::vector<LOGICAL_DEVICE*> despues;
  RecorreLDsSesiones(&despues, CualquierLD);
  EXPECT_EQ(despues, antes);
}

// An editor that does not start is told; the result file goes all the
// same.
TEST_F(ValidarDlg, AnEditorThatDoesNotStartIsTold) {
  Editor((dir() / "no_hay_editor").string());
  std::string fichero, modelo, config;
  CDlgValidar d(nullptr, &fichero, &modelo, &config);
  EXPECT_TRUE(Acepta(d, Muestra("LPDF7200.xml"), "LPDF7200", ""));
  EXPECT_EQ(Cajas(host_), std::vector<std::string>{std::string(NombreAplicacion()) + "|No se ejecuta el notepad"});
  EXPECT_FALSE(fs::exists(Resultado()));
  EXPECT_EQ(DameNumSesiones(), 0);
  OpcionesLimpias();
}

TEST_F(ValidarDlg, CancelClearsTheModelAndFile) {
  linea_.SetModelo("LPDF7200");
  linea_.SetFilePath("/x/a.xml");
  std::string fichero, modelo, config;
  CDlgValidar d(nullptr, &fichero, &modelo, &config);
  qobject_cast<QPushButton*>(ItemDialogo(&d, ID_CANCELAR))->click();
  OpcionesLimpias();
}

}  // namespace
