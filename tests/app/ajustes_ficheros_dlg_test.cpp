/*
 * Drives the settings and records file dialogs, the text viewer and the default-values dialog,
 * either built directly from a request or opened modally through UiHostQt. Small helpers reach
 * into QFileDialog's own children to type a name, pick a filter or read the accept button, and
 * Respuesta turns the widgets' state into the answer the caller gets. Modal cases register their
 * callback with AlAbrirModal before the host call, because the callback is what closes the window.
 * One case runs a rescue thread beside the dialogs, so that a preview stuck on a FIFO ends as a
 * failed count.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ajustes_ficheros_dlg.h"
#include "widgets/controles.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/host_qt.h"
#include "files/comandos_ajustes.h"
#include "tests/app/prueba_qt.h"

namespace fs = std::filesystem;

namespace {

class AjustesFicherosQt : public prueba::PruebaQt {
 protected:
  // Builds an export request on the test's own folder. One table gives a list of one row; more
  // give a row each plus "Tabla única" in front, so 3 tables make four rows. A current table of -1
  // means there is none, and a preselect of 1 starts with the selection radio instead of the one
  // for everything.
  platform::SettingsExportRequest Exportacion(int n_tablas, int actual, int preselect) {
    platform::SettingsExportRequest p;
    p.filter = FiltroExportaAjustes(false);
    p.initial_folder = dir().string();
    p.table_count = n_tablas;
    p.current_table = actual;
    p.preselect = preselect;
    p.fileset_allowed = true;
    p.default_name = "equipo_20260102_030405";
    return p;
  }
};

QStringList Entradas(QListWidget* lista) {
  QStringList v;
  for (int i = 0; i < lista->count(); ++i) v << lista->item(i)->text();
  return v;
}

// Ticks in row order: index i here is bit i of an answer's table_mask.
std::vector<bool> Marcas(QListWidget* lista) {
  std::vector<bool> v;
  for (int i = 0; i < lista->count(); ++i) v.push_back(lista->item(i)->checkState() == Qt::Checked);
  return v;
}

// Works for radio buttons and tick boxes alike, through their common base class. The id has to
// name a button the dialog has, since the result of the cast is used directly.
bool Marcado(QWidget* d, int id) { return qobject_cast<QAbstractButton*>(ItemDialogo(d, id))->isChecked(); }
bool Habilitado(QWidget* d, int id) { return ItemDialogo(d, id)->isEnabled(); }

// Chooses the filter as the user does, through the type combo.
void EligeFiltro(QFileDialog* d, int indice) {
  // This is the object name Qt gives the child in its own widget-based file dialog; a native
  // dialog has no such child to find.
  auto* tipos = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(tipos, nullptr);
  tipos->setCurrentIndex(indice);
  // setCurrentIndex does not emit activated or textActivated, which Qt keeps for a choice made by
  // the user, so both are emitted by hand for the slots that listen to them.
  emit tipos->activated(indice);
  emit tipos->textActivated(tipos->itemText(indice));
}

// setText emits textChanged just as typing does, so the path label and the preview can be read
// right after this call without processing events. A relative name is taken from the folder the
// dialog is in.
void Escribe(QFileDialog* d, const QString& nombre) {
  d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nombre);
}

// Text of the button that accepts the dialog. Qt gives a dialog that opens files an Open button
// and one that saves a Save button, so the second is tried when the first is absent; with neither
// the result is an empty string.
QString Aceptar(QFileDialog* d) {
  auto* caja = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* ok = caja->button(QDialogButtonBox::Open);
  if (ok == nullptr) ok = caja->button(QDialogButtonBox::Save);
  return ok != nullptr ? ok->text() : QString();
}

TEST_F(AjustesFicherosQt, TheTablesListFollowsTheDeviceAndThePreselection) {
  // actual counts the numbered tables from 0, while fila is a row of the list, where "Tabla única"
  // comes first. With three tables, actual 1 is therefore row 2, "Tabla 2"; actual -1 falls back
  // to row 0. With preselect 1 only row 0 and the current table's row are ticked.
  const struct Caso {
    const char* nombre;
    int n_tablas, actual, preselect;
    QStringList entradas;
    std::vector<bool> marcas;
    int fila;
    int radio;
  } casos[] = {
      {"one table", 1, 0, 0, {QString::fromUtf8("Tabla única")}, {true}, 0, ID_RADIO_TODOS},
      {"three tables",
       3,
       1,
       0,
       {QString::fromUtf8("Tabla única"), "Tabla 1", "Tabla 2", "Tabla 3"},
       {true, true, true, true},
       2,
       ID_RADIO_TODOS},
      {"three tables, the list's own command",
       3,
       1,
       1,
       {QString::fromUtf8("Tabla única"), "Tabla 1", "Tabla 2", "Tabla 3"},
       {true, false, true, false},
       2,
       ID_RADIO_SELECCION},
      // A single setting: no current table, the settings without tables.
      {"a form view's own command",
       3,
       -1,
       1,
       {QString::fromUtf8("Tabla única"), "Tabla 1", "Tabla 2", "Tabla 3"},
       {true, false, false, false},
       0,
       ID_RADIO_SELECCION},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CElec_AJS_exp_Dlg exp(nullptr, Exportacion(c.n_tablas, c.actual, c.preselect));
    EXPECT_EQ(Entradas(exp.Lista()), c.entradas);
    EXPECT_EQ(Marcas(exp.Lista()), c.marcas);
    EXPECT_EQ(exp.Lista()->currentRow(), c.fila);
    EXPECT_TRUE(Marcado(&exp, c.radio));
    EXPECT_TRUE(Marcado(&exp, ID_SOBREESCRIBIR));

    // The import dialog gets the same counts and has to build the same list with the same ticks;
    // only its title, its button and the group's caption differ.
    platform::SettingsImportRequest pi;
    pi.filter = kFiltroImportaAjustes;
    pi.table_count = c.n_tablas;
    pi.current_table = c.actual;
    pi.preselect = c.preselect;
    CElec_AJS_imp_Dlg imp(nullptr, pi);
    EXPECT_EQ(Entradas(imp.Lista()), c.entradas);
    EXPECT_EQ(Marcas(imp.Lista()), c.marcas);
    EXPECT_TRUE(Marcado(&imp, c.radio));
    EXPECT_EQ(imp.windowTitle(), "Importar");
    EXPECT_EQ(Aceptar(&imp), "Importar");
    EXPECT_EQ(qobject_cast<QGroupBox*>(ItemDialogo(&imp, ID_GRUPO_AJUSTES_FICHERO))->title(), "Ajustes a importar");
    EXPECT_EQ(qobject_cast<QGroupBox*>(ItemDialogo(&exp, ID_GRUPO_AJUSTES_FICHERO))->title(), "Ajustes a exportar");

    // The mask bits follow the list.
    const platform::SettingsImportAnswer r = imp.Respuesta();
    uint64_t esperada = 0;
    // The 1 is widened before the shift so that the mask is built in 64 bits. Ticks of true,
    // false, true, false set bits 0 and 2, which gives 5.
    for (std::size_t i = 0; i < c.marcas.size(); ++i) esperada |= c.marcas[i] ? uint64_t{1} << i : 0;
    EXPECT_EQ(r.table_mask, esperada);
    EXPECT_EQ(r.choice, c.preselect == 1 ? E_SELECCION : E_TODOS_TODOS);
  }
}

// What each filter does to the dialog, the user's ticks undone first.
TEST_F(AjustesFicherosQt, EachFileTypeSetsTitleButtonAndOptions) {
  const struct Caso {
    int filtro;
    const char* titulo;
    const char* boton;
    bool lista_habilitada;
    bool todas;
    bool todos;
    bool sobreescribir;
    bool extra_habilitado;
    bool fileset;
  } casos[] = {
      {0, "Guardar formato XML", "Guardar", true, false, false, true, true, true},
      {1, "Guardar formato PR3", "Guardar", true, false, false, false, false, false},
      {2, "Exportar formato XLS", "Exportar", true, false, false, false, false, false},
      {3, "Exportar formato TXT", "Exportar", true, false, false, false, false, false},
      {4, "Guardar en SQL", "Guardar", false, true, true, false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    CElec_AJS_exp_Dlg d(nullptr, Exportacion(3, 0, 1));
    // The user's own choices, which a type may override.
    for (int i = 0; i < d.Lista()->count(); ++i) d.Lista()->item(i)->setCheckState(Qt::Unchecked);
    // Overwrite and fileset start ticked and the extra information unticked, as the default answer
    // in the next test shows. Each is turned to its opposite here, so the XML row passes only if
    // choosing that type puts all three back.
    qobject_cast<QCheckBox*>(ItemDialogo(&d, ID_SOBREESCRIBIR))->setChecked(false);
    qobject_cast<QCheckBox*>(ItemDialogo(&d, ID_EXTRA_INFO_XML))->setChecked(true);
    qobject_cast<QCheckBox*>(ItemDialogo(&d, ID_FORMATO_FILESET))->setChecked(false);
    EligeFiltro(&d, c.filtro);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
    EXPECT_EQ(Aceptar(&d), QString::fromUtf8(c.boton));
    EXPECT_EQ(d.Lista()->isEnabled(), c.lista_habilitada);
    // Three tables make four rows. SQL ticks every row and disables the list, so no part of the
    // settings can be left out; the other types leave the rows as the user had them.
    EXPECT_EQ(Marcas(d.Lista()), std::vector<bool>(4, c.todas));
    EXPECT_EQ(Marcado(&d, ID_RADIO_TODOS), c.todos);
    EXPECT_EQ(Marcado(&d, ID_SOBREESCRIBIR), c.sobreescribir);
    // "Sobreescribir" stays enabled, SQL included.
    EXPECT_TRUE(Habilitado(&d, ID_SOBREESCRIBIR));
    EXPECT_EQ(Habilitado(&d, ID_EXTRA_INFO_XML), c.extra_habilitado);
    // Where the box is disabled its tick is left unchecked by this test; only its being disabled
    // matters there.
    if (c.extra_habilitado) {
      EXPECT_FALSE(Marcado(&d, ID_EXTRA_INFO_XML));
    }
    EXPECT_EQ(Marcado(&d, ID_FORMATO_FILESET), c.fileset);
  }
  // For the companion tool the XML type saves everything for the CID side.
  auto p = Exportacion(3, 0, 1);
  p.for_companion_tool = true;
  p.fileset_allowed = false;
  p.filter = FiltroExportaAjustes(true);
  CElec_AJS_exp_Dlg cid(nullptr, p);
  EXPECT_EQ(cid.windowTitle(), "Guardar en CID/formato XML");
  // The request preselects the current table only (preselect 1), yet this type ticks every row and
  // the radio for everything as soon as the dialog opens, with no filter chosen by hand.
  EXPECT_EQ(Marcas(cid.Lista()), std::vector<bool>(4, true));
  EXPECT_TRUE(Marcado(&cid, ID_RADIO_TODOS));
  EXPECT_FALSE(Habilitado(&cid, ID_EXTRA_INFO_XML));
  EXPECT_FALSE(Habilitado(&cid, ID_FORMATO_FILESET));
  EXPECT_FALSE(Marcado(&cid, ID_FORMATO_FILESET));

  TIPO_DLG_EXPORT t{};
  EXPECT_FALSE(DameTipoDlgExport(4, false, &t));
  EXPECT_FALSE(DameTipoDlgExport(-1, true, &t));
  EXPECT_TRUE(DameTipoDlgExport(5, true, &t));
}

TEST_F(AjustesFicherosQt, ThePathTakesTheChosenFiltersExtensionAndThePreviewShowsTheFile) {
  prueba::EscribeFichero(dir() / "antes.xml", "<vantor_Settings/>\n");
  // The filter's extension replaces the one typed, or is added when there is none. Only the file's
  // name is looked at: the dot in "sub.dir/abc" belongs to the folder, and the result is
  // "sub.dir/abc.sql". filtro is a row of the combo, counted from 0, while the answer's
  // filter_index counts from 1, so row 4 comes back as 5.
  const struct Caso {
    const char* escrito;
    int filtro;
    const char* path;
    int indice;
  } casos[] = {
      {"abc.txt", 0, "abc.xml", 1},
      {"abc", 0, "abc.xml", 1},
      {"abc.xml", 1, "abc.pr3", 2},
      {"sub.dir/abc", 4, "sub.dir/abc.sql", 5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escrito);
    CElec_AJS_exp_Dlg d(nullptr, Exportacion(2, 0, 0));
    EligeFiltro(&d, c.filtro);
    Escribe(&d, c.escrito);
    const platform::SettingsExportAnswer r = d.Respuesta();
    EXPECT_EQ(r.path, (dir() / c.path).string());
    EXPECT_EQ(r.filter_index, c.indice);
  }
  CElec_AJS_exp_Dlg d(nullptr, Exportacion(2, 0, 0));
  Escribe(&d, "antes.xml");
  auto* path = qobject_cast<QLabel*>(ItemDialogo(&d, ID_PATH_FICHERO));
  auto* texto = qobject_cast<QPlainTextEdit*>(ItemDialogo(&d, ID_TEXTO_FICHERO));
  EXPECT_EQ(path->text().toStdString(), (dir() / "antes.xml").string());
  EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // trimmed() drops the newline the file ends with, so the comparison does not depend on how the
  // preview treats a last line break.
  EXPECT_EQ(texto->toPlainText().trimmed(), "<vantor_Settings/>");
  EXPECT_TRUE(texto->isReadOnly());
  // A file that is not there leaves the preview empty.
  Escribe(&d, "nuevo");
  EXPECT_TRUE(texto->toPlainText().isEmpty());
  // The two asterisk statics are there, but a user never sees them.
  for (int id : {ID_ASTERISCOS_1, ID_ASTERISCOS_2}) {
    auto* estatico = qobject_cast<QLabel*>(ItemDialogo(&d, id));
    ASSERT_NE(estatico, nullptr);
    EXPECT_EQ(estatico->text(), "****");
    // isVisibleTo tells whether the label would show once the dialog does. isVisible would prove
    // nothing here, being false for every child of a dialog that has not been shown.
    EXPECT_FALSE(estatico->isVisibleTo(&d));
  }
  const platform::SettingsExportAnswer r = d.Respuesta();
  EXPECT_TRUE(r.overwrite);
  EXPECT_FALSE(r.extra_info);
  EXPECT_TRUE(r.fileset);
  EXPECT_EQ(r.choice, E_TODOS_TODOS);
  // Two tables make three rows, all ticked by default, hence three bits.
  EXPECT_EQ(r.table_mask, 0b111u);
}

// Lets go, after a long while, whoever waits on a FIFO nobody writes: a
// window that would wait for ever goes on instead, and the case says so.
class RescateFifo {
 public:
  explicit RescateFifo(fs::path fifo) : fifo_(std::move(fifo)), hilo_([this] { Vigila(); }) {}
  // Raises the flag and then joins, so the thread has ended before the members it uses are
  // destroyed. The wait is normally no longer than about one of its 100 ms sleeps.
  ~RescateFifo() {
    fin_ = true;
    hilo_.join();
  }
  // The thread keeps a pointer to this object, which must therefore stay where it was built. With
  // the copies deleted there are no implicit moves either.
  RescateFifo(const RescateFifo&) = delete;
  RescateFifo& operator=(const RescateFifo&) = delete;
  // How many times somebody had to be let go.
  int Rescates() const { return rescates_; }

 private:
  // Body of the thread. It sleeps in short steps so that the destructor is noticed soon, and does
  // nothing else for the first 20 seconds; from then on it tries at each step to free a reader
  // stuck on the FIFO, until the flag is raised.
  void Vigila() {
    // Far longer than any look at a file takes on a loaded machine.
    const auto desde = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fin_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (std::chrono::steady_clock::now() < desde) continue;
      // It opens only while a reader is there, and lets that reader go.
      const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ++rescates_;
        ::close(fd);
      }
    }
  }
  fs::path fifo_;
  // Written by the test's thread and read by hilo_, hence atomic; the counter below goes the other
  // way.
  std::atomic<bool> fin_{false};
  std::atomic<int> rescates_{0};
  // Has to stay the last member. Members are built in the order they are declared, and the thread
  // starts running Vigila from the constructor, so the path, the flag and the counter must already
  // exist by then.
  std::thread hilo_;
};

// A FIFO's name typed or chosen in a dialog with a preview never holds the
// window: the preview is left empty at once, and the dialog goes on to show
// the next file it is given.
TEST_F(AjustesFicherosQt, AFifoTypedOrChosenLeavesThePreviewEmptyAndTheWindowFree) {
  const fs::path fifo = dir() / "tubo.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  prueba::EscribeFichero(dir() / "antes.xml", "<vantor_Settings/>\n");
  platform::SettingsImportRequest importa;
  importa.filter = kFiltroImportaAjustes;
  importa.initial_folder = dir().string();
  importa.table_count = 2;
  platform::RecordsExportRequest registros;
  registros.filter = "XML|*.xml|XLS|*.xls|SQL|*.sql||";
  registros.initial_folder = dir().string();
  // Functions that build the dialogs, not the dialogs themselves: each one is created inside the
  // loop, once the rescue thread is running, and is destroyed before the next.
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QFileDialog>()>>> dialogos = {
      {"save settings", [&] { return std::make_unique<CElec_AJS_exp_Dlg>(nullptr, Exportacion(2, 0, 0)); }},
      {"import settings", [&] { return std::make_unique<CElec_AJS_imp_Dlg>(nullptr, importa); }},
      {"save records", [&] { return std::make_unique<CElec_regs_exp_Dlg>(nullptr, registros); }},
  };
  // Started before the first dialog exists and still alive when its count is read, so it covers
  // every look at the FIFO in the loop.
  RescateFifo rescate(fifo);
  for (const auto& [nombre, crea] : dialogos) {
    SCOPED_TRACE(nombre);
    const std::unique_ptr<QFileDialog> d = crea();
    auto* texto = qobject_cast<QPlainTextEdit*>(ItemDialogo(d.get(), ID_TEXTO_FICHERO));
    ASSERT_NE(texto, nullptr);
    Escribe(d.get(), "antes.xml");
    EXPECT_EQ(texto->toPlainText().trimmed(), "<vantor_Settings/>");
    // Typed, then chosen as the file list chooses it.
    Escribe(d.get(), "tubo.xml");
    EXPECT_TRUE(texto->toPlainText().isEmpty());
    // Brings text back into the preview. Without this step the empty preview expected after the
    // choice could be left over from the typed name.
    Escribe(d.get(), "antes.xml");
    d->selectFile(QString::fromStdString(fifo.string()));
    // Emitted by hand because no file is really highlighted in the list; it is the signal
    // QFileDialog sends when the current file changes there.
    emit d->currentChanged(QString::fromStdString(fifo.string()));
    EXPECT_TRUE(texto->toPlainText().isEmpty());
    Escribe(d.get(), "antes.xml");
    EXPECT_EQ(texto->toPlainText().trimmed(), "<vantor_Settings/>");
  }
  EXPECT_EQ(rescate.Rescates(), 0) << "a preview waited on the FIFO";
  // The dialogs may look at the name but must not have replaced the FIFO with a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A path typed a step at a time goes through folders: their empty preview
// is no refusal, and standard error names none of them.
TEST_F(AjustesFicherosQt, FoldersOfAPathBeingTypedAreNotNamedAsRefused) {
  fs::create_directories(dir() / "uno" / "dos");
  prueba::EscribeFichero(dir() / "uno" / "dos" / "fin.xml", "<vantor_Settings/>\n");
  platform::SettingsImportRequest importa;
  importa.filter = kFiltroImportaAjustes;
  importa.initial_folder = dir().string();
  importa.table_count = 2;
  CElec_AJS_imp_Dlg d(nullptr, importa);
  auto* texto = qobject_cast<QPlainTextEdit*>(ItemDialogo(&d, ID_TEXTO_FICHERO));
  ASSERT_NE(texto, nullptr);
  testing::internal::CaptureStderr();
  // Each step replaces the whole name, so the preview is pointed at a folder four times before it
  // reaches the file. The capture spans just these steps, which keeps other messages out of the
  // check.
  for (const char* paso : {"uno", "uno/", "uno/dos", "uno/dos/", "uno/dos/fin.xml"}) Escribe(&d, paso);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(texto->toPlainText().trimmed(), "<vantor_Settings/>");
  EXPECT_EQ(error.find("not a regular file"), std::string::npos) << error;
}

// With a home deep in folders (200 characters) the file dialogs that show
// a path open within the screen, the "Save in XML format" one first: their
// buttons within reach, the path wrapped to the dialog's width. On a screen
// 1600 pixels wide too (run again in a process of its own on such a screen).
TEST_F(AjustesFicherosQt, WithADeepHomeTheFileDialogsFitTheScreen) {
  std::string hogar = dir().string() + "/";
  while (hogar.size() < 200) hogar += "carpeta_de_la_instalacion_";
  // The loop adds 26 characters at a time and can pass the mark, so the cut leaves exactly 200.
  // All that is added forms a single folder name, kept under the usual limit of 255 bytes.
  hogar.resize(200);
  const fs::path ajustes = fs::path(hogar) / "Documents" / "Vantor" / "Setara" / "settings";
  fs::create_directories(ajustes);
  prueba::EscribeFichero(ajustes / "LPDF7200_previo.xml", "<vantor_Settings/>\n");
  // Marks the repeated run. With the variable set, the screen has to be 1600 pixels wide, and the
  // test returns before its last statement, so the repetition does not start another one.
  const char* ancha = std::getenv("SETARA_PRUEBA_PANTALLA_ANCHA");
  if (ancha != nullptr) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 1600);
  }
  UiHostQt host;
  platform::SettingsExportRequest exporta = Exportacion(2, 0, 0);
  exporta.initial_folder = ajustes.string();
  exporta.default_name = "LPDF7200_20260102_030405";
  platform::SettingsImportRequest importa;
  importa.filter = kFiltroImportaAjustes;
  importa.initial_folder = ajustes.string();
  importa.table_count = 2;
  platform::RecordsExportRequest registros;
  registros.filter = "XML|*.xml|XLS|*.xls|SQL|*.sql||";
  registros.initial_folder = ajustes.string();
  registros.default_name = "historicos";
  const struct {
    const char* nombre;
    std::function<int()> abre;
    // What the path label shows when the dialog is open. The two save names still have no
    // extension at that point; for settings it is Respuesta that adds the filter's.
    std::string ruta;
    const char* titulo;
  } dialogos[] = {
      {"save settings", [&] { platform::SettingsExportAnswer r; return host.AskExportSettings(exporta, &r); },
       (ajustes / "LPDF7200_20260102_030405").string(), "Guardar formato XML"},
      {"save records", [&] { platform::RecordsExportAnswer r; return host.AskExportRecords(registros, &r); },
       (ajustes / "historicos").string(), "Guardar formato XML"},
      {"import settings", [&] { platform::SettingsImportAnswer r; return host.AskImportSettings(importa, &r); },
       (ajustes / "LPDF7200_previo.xml").string(), "Importar"},
  };
  for (const auto& c : dialogos) {
    SCOPED_TRACE(c.nombre);
    bool visto = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (d == nullptr) {
        ADD_FAILURE() << "not a file dialog";
        // The host's call returns only when the modal window is gone, so this early exit has to
        // close it too.
        w->close();
        return;
      }
      // The import request has no default name, so a file must be typed for the label to show a
      // path; the two save dialogs start with theirs.
      if (std::string(c.nombre) == "import settings") Escribe(d, "LPDF7200_previo.xml");
      // Lets the pending layout work finish, so that the positions checked next are the final
      // ones.
      QApplication::processEvents();
      EXPECT_EQ(d->windowTitle().toStdString(), c.titulo);
      prueba::DentroDePantalla(d, qobject_cast<QLabel*>(ItemDialogo(d, ID_PATH_FICHERO)), c.ruta);
      visto = true;
      d->reject();
    });
    EXPECT_EQ(c.abre(), IDCANCEL);
    // Without this check a host that answered IDCANCEL and never opened a window would pass.
    EXPECT_TRUE(visto);
  }
  if (ancha != nullptr) return;
  // Again on a screen of 1600 by 900.
  prueba::RepiteEnPantalla(dir(), 1600, 900, "AjustesFicherosQt.WithADeepHomeTheFileDialogsFitTheScreen");
}

TEST_F(AjustesFicherosQt, TheHostAnswersTheDialogsAsClosed) {
  UiHostQt host;
  prueba::EscribeFichero(dir() / "leer.xml", "x");
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    Escribe(d, "salida");
    // accept is protected in QFileDialog, so it is called by name through the meta-object. The
    // direct connection runs it before the callback returns.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  platform::SettingsExportAnswer e;
  ASSERT_EQ(host.AskExportSettings(Exportacion(1, 0, 0), &e), IDOK);
  EXPECT_EQ(e.path, (dir() / "salida.xml").string());
  EXPECT_EQ(e.table_mask, 1u);

  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  platform::SettingsExportAnswer sin_tocar;
  // A value no filter here would give: finding it again after the cancel shows that the host left
  // the caller's answer untouched.
  sin_tocar.filter_index = 9;
  EXPECT_EQ(host.AskExportSettings(Exportacion(1, 0, 0), &sin_tocar), IDCANCEL);
  EXPECT_EQ(sin_tocar.filter_index, 9);

  platform::SettingsImportRequest pi;
  pi.filter = kFiltroImportaAjustes;
  pi.initial_folder = dir().string();
  pi.table_count = 2;
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    Escribe(d, "leer.xml");
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  platform::SettingsImportAnswer i;
  ASSERT_EQ(host.AskImportSettings(pi, &i), IDOK);
  EXPECT_EQ(i.path, (dir() / "leer.xml").string());
  EXPECT_EQ(i.table_mask, 0b111u);
  EXPECT_EQ(i.choice, E_TODOS_TODOS);
}

TEST_F(AjustesFicherosQt, SeveralFilesComeBackAsFolderAndName) {
  for (const char* n : {"a.osc", "b.osc"}) prueba::EscribeFichero(dir() / n, "x");
  // The cut is at the last slash. A file directly under the root keeps "/" as its folder instead
  // of an empty string.
  EXPECT_EQ(FicherosElegidos({"/datos/x/a.osc", "/b.cfg"}),
            (std::vector<platform::ChosenFile>{{"/datos/x", "a.osc"}, {"/", "b.cfg"}}));
  UiHostQt host;
  platform::OpenFilesRequest p;
  p.filter = "Oscilos|*.osc||";
  p.initial_folder = dir().string();
  p.title = "Oscilos";
  QString titulo;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    titulo = d->windowTitle();
    // Qt's dialog takes several names in one field when each is in double quotes.
    Escribe(d, "\"a.osc\" \"b.osc\"");
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  std::vector<platform::ChosenFile> ficheros;
  ASSERT_EQ(host.AskOpenFiles(p, &ficheros), IDOK);
  EXPECT_EQ(titulo, "Oscilos");
  EXPECT_EQ(ficheros, (std::vector<platform::ChosenFile>{{dir().string(), "a.osc"}, {dir().string(), "b.osc"}}));
}

// The editor gets its words and the file as an argument vector, and the
// host waits for it to end.
TEST_F(AjustesFicherosQt, TheTextEditorRunsWithItsArgumentsAndIsWaitedFor) {
  // Two blanks in a row make no empty argument, and the blank in the file's path does not split
  // it.
  EXPECT_EQ(ArgumentosEditor("gedit  --wait", "/tmp/a b.txt"),
            (std::vector<std::string>{"gedit", "--wait", "/tmp/a b.txt"}));
  UiHostQt host;
  const std::string fichero = (dir() / "con blanco.txt").string();
  // touch stands for the editor because it creates the file it is given. Finding that file as soon
  // as the call returns shows that the path with a blank arrived whole and that the program had
  // already ended.
  EXPECT_TRUE(host.ShowTextFile({platform::kNoWindow, "touch", fichero, ""}));
  EXPECT_TRUE(fs::exists(fichero));
  // A program that cannot be started is reported as false, not as a file shown.
  EXPECT_FALSE(host.ShowTextFile({platform::kNoWindow, "/no/hay/editor", fichero, ""}));
}

// With no editor configured the program's own viewer shows the file, in
// either encoding, until it is closed: a result file is never left unseen.
TEST_F(AjustesFicherosQt, WithoutAnEditorTheOwnViewerShowsTheFile) {
  UiHostQt host;
  const std::string fichero = (dir() / "ResultFile.txt").string();
  // The n with tilde is the single byte f1, as in Latin-1, and the lines end in CR LF; the viewer
  // has to show the right letter and plain newlines. The literal is split because a hexadecimal
  // escape takes every hexadecimal digit after it, and the "a" of "al" is one.
  prueba::EscribeFichero(fichero, "Se\xf1" "al\tValor:7\r\nsegunda\r\n");
  QString titulo, texto;
  bool solo_lectura = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    auto* t = w->findChild<QPlainTextEdit*>();
    if (t != nullptr) {
      texto = t->toPlainText();
      solo_lectura = t->isReadOnly();
    }
    static_cast<QDialog*>(w)->accept();
  });
  // A command of blanks alone has no word to run, so it counts as no editor.
  EXPECT_TRUE(host.ShowTextFile({platform::kNoWindow, "  ", fichero, ""}));
  EXPECT_EQ(titulo, "ResultFile.txt");
  EXPECT_EQ(texto, QString::fromUtf8("Se\u00f1al\tValor:7\nsegunda\n"));
  EXPECT_TRUE(solo_lectura);
  // A title given is the viewer's, not the file's name.
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    static_cast<QDialog*>(w)->accept();
  });
  EXPECT_TRUE(host.ShowTextFile({platform::kNoWindow, "", fichero, "Resultado de la importaci\u00f3n"}));
  EXPECT_EQ(titulo, QString::fromUtf8("Resultado de la importaci\u00f3n"));
}

TEST_F(AjustesFicherosQt, ThePrintingModeOffersOnlyDifferences) {
  UiHostQt host;
  platform::DefaultValuesRequest peticion;
  peticion.table_count = 2;
  peticion.mode = kModoImprimirAjustes;
  QString titulo, grupo;
  bool visible = false;
  int marcadas = 0;
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    grupo = qobject_cast<QGroupBox*>(ItemDialogo(w, ID_GRUPO_TABLAS))->title();
    visible = !ItemDialogo(w, ID_SOLO_DIFERENCIAS)->isHidden();
    auto* lista = qobject_cast<QListWidget*>(ItemDialogo(w, ID_LISTA_TABLAS));
    for (int i = 0; i < lista->count(); ++i) marcadas += lista->item(i)->checkState() == Qt::Checked;
    // The only thing changed before accepting, so only_differences in the answer can come from
    // nowhere else.
    qobject_cast<QCheckBox*>(ItemDialogo(w, ID_SOLO_DIFERENCIAS))->setChecked(true);
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  platform::DefaultValuesAnswer r;
  ASSERT_EQ(host.AskDefaultValues(peticion, &r), IDOK);
  EXPECT_EQ(titulo, "Imprimir ajustes");
  EXPECT_EQ(grupo, "Ajustes a imprimir");
  EXPECT_TRUE(visible);
  // Two tables make three rows, all ticked on opening. The callback ticks none of them, so the
  // mask 0b111 below is the dialog's own default.
  EXPECT_EQ(marcadas, 3);
  EXPECT_TRUE(r.only_differences);
  EXPECT_EQ(r.table_mask, 0b111u);
  EXPECT_EQ(r.choice, platform::kSettingsAll);
}

}  // namespace
