/*
 * Extends Qt's own file dialog into the export, records export, import and multiple-file dialogs,
 * and turns what the user chose into answer structures. The first three add a panel below the
 * standard widgets with scope radios, the current path and a preview of that file; the settings
 * dialogs also carry a checkable table list. Changes of name, folder or filter reach the handlers
 * through ConectaCambios, and the handlers refresh the path and preview with MuestraPath. In the
 * two export dialogs the filter's extension also picks a table row that sets title, button and
 * options. Respuesta reads the widgets when called, so the dialog must still exist then.
 */
#include "app/ajustes_ficheros_dlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/host_qt.h"
#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_controles.h"
#include "core/comunes_ficheros.h"
#include "core/traductor.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"

namespace {

// 256 KiB, or 262144 bytes, at most are read for a preview. The limit matters because the preview
// is rebuilt on the user's typing, and a large file would otherwise be loaded whole each time.
constexpr std::size_t kMaxPrevia = 256 * 1024;

// Tr is for texts of the program, which pass through the translation; DeUtf8 is for data such as
// paths and table names, which must appear as they are.
QString Tr(const char* texto) { return QString::fromUtf8(Traduce(texto)); }
QString DeUtf8(const std::string& texto) { return QString::fromStdString(texto); }

// The filter with zero bytes between its fields, as the path helpers read it.
std::string FiltroConCeros(std::string filtro) {
  // The length does not change: "XML|*.xml|" becomes two fields, each closed by a zero byte. The
  // result has to travel as a std::string, since reading it as a C string would stop after the
  // first field.
  std::replace(filtro.begin(), filtro.end(), '|', '\0');
  return filtro;
}

// One row of dialog settings for an export type. para_cid separates the two rows of type 0 and is
// ignored for the others, as DameTipoDlgExport shows.
struct TipoExport {
  int tipo;
  bool para_cid;
  TIPO_DLG_EXPORT textos;
};
constexpr TipoExport kTiposExport[] = {
    {0, true, {TEXTO_ENTORNO("Guardar en CID/formato XML"), TEXTO_ENTORNO("Guardar"), true, true, false, 1, false, true}},
    {0, false, {TEXTO_ENTORNO("Guardar formato XML"), TEXTO_ENTORNO("Guardar"), false, false, false, 1, true, true}},
    {1, false, {TEXTO_ENTORNO("Guardar formato PR3"), TEXTO_ENTORNO("Guardar"), false, false, false, -1, false, false}},
    {2, false, {TEXTO_ENTORNO("Exportar formato XLS"), TEXTO_ENTORNO("Exportar"), false, false, false, -1, false, false}},
    {3, false, {TEXTO_ENTORNO("Exportar formato TXT"), TEXTO_ENTORNO("Exportar"), false, false, false, -1, false, false}},
    {5, false, {TEXTO_ENTORNO("Guardar en SQL"), TEXTO_ENTORNO("Guardar"), true, true, true, 0, false, false}},
};

struct TipoRegs {
  int tipo;
  TIPO_DLG_REGS textos;
};
// SQL statements are appended to a script, so the records dialog offers no
// overwrite there unless the user ticks it again.
constexpr TipoRegs kTiposRegs[] = {
    {0, {TEXTO_ENTORNO("Guardar formato XML"), TEXTO_ENTORNO("Guardar"), false}},
    {2, {TEXTO_ENTORNO("Exportar formato XLS"), TEXTO_ENTORNO("Exportar"), false}},
    {5, {TEXTO_ENTORNO("Exportar formato SQL"), TEXTO_ENTORNO("Exportar"), true}},
};

// The widgets of the panel below both dialogs.
struct PanelFichero {
  // These pointers own nothing: each widget belongs to its Qt parent, and in the end to the
  // dialog, so the structure can be copied and dropped freely.
  QListWidget* lista = nullptr;
  EtiquetaRuta* path = nullptr;
  QPlainTextEdit* texto = nullptr;
  QWidget* panel = nullptr;
  QGridLayout* rejilla = nullptr;
};

// The current path (702), in blue over light grey, wrapped to the dialog's
// width.
EtiquetaRuta* EtiquetaPath(QWidget* padre) {
  auto* path = new EtiquetaRuta(Tr(TEXTO_ENTORNO("(path del fichero)")), padre);
  PonIdControl(path, ID_PATH_FICHERO);
  // A label paints no background of its own by default; without this the grey set in the palette
  // would not be seen.
  path->setAutoFillBackground(true);
  QPalette paleta = path->palette();
  paleta.setColor(QPalette::Window, QColor(192, 192, 192));
  paleta.setColor(QPalette::WindowText, QColor(0, 0, 255));
  path->setPalette(paleta);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return path;
}

// The current file's text (701), read-only.
QPlainTextEdit* TextoFichero(QWidget* padre) {
  auto* texto = new QPlainTextEdit(padre);
  PonIdControl(texto, ID_TEXTO_FICHERO);
  texto->setReadOnly(true);
  texto->setLineWrapMode(QPlainTextEdit::NoWrap);
  texto->setMinimumHeight(120);
  return texto;
}

// Builds the panel shared by settings export and import. Its grid has the radios in column 0 and
// the table list in column 1, both over rows 0 and 1, then the path, the preview and the hidden
// asterisks across three columns. Column 2 of the top rows stays free and takes the spare width;
// the export dialog puts its check boxes there.
PanelFichero CreaPanelFichero(QFileDialog* dialogo, const char* titulo_grupo, int n_tablas, int tabla_actual,
                              int preselect) {
  PanelFichero p;
  p.panel = new QWidget(dialogo);
  p.rejilla = new QGridLayout(p.panel);
  p.rejilla->setContentsMargins(0, 6, 0, 0);

  auto* grupo = new QGroupBox(Tr(titulo_grupo), p.panel);
  PonIdControl(grupo, ID_GRUPO_AJUSTES_FICHERO);
  auto* radios = new QVBoxLayout(grupo);
  const struct {
    int id;
    const char* texto;
  } botones[] = {{ID_RADIO_SELECCION, TEXTO_ENTORNO("Selección panel derecho")},
                 {ID_RADIO_PANEL, TEXTO_ENTORNO("Todos panel derecho")},
                 {ID_RADIO_TODOS, TEXTO_ENTORNO("Todos")}};
  for (const auto& b : botones) {
    auto* radio = new QRadioButton(Tr(b.texto), grupo);
    PonIdControl(radio, b.id);
    radio->setChecked(b.id == (preselect == 1 ? ID_RADIO_SELECCION : ID_RADIO_TODOS));
    radios->addWidget(radio);
  }
  radios->addStretch();
  p.rejilla->addWidget(grupo, 0, 0, 2, 1);

  p.lista = new QListWidget(p.panel);
  PonIdControl(p.lista, ID_LISTA_TABLAS);
  p.lista->setSelectionMode(QAbstractItemView::SingleSelection);
  const std::vector<std::string> entradas = EntradasTablas(n_tablas);
  const int actual = EntradaTablaActual(n_tablas, tabla_actual);
  // Row numbers matter beyond this loop, because Marcas reports the ticks by row. With actual at
  // 3, a preselect of 1 ticks rows 0 and 3, while any other preselect ticks them all.
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    auto* item = new QListWidgetItem(DeUtf8(entradas[i]), p.lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The settings without tables always; the tables all, or the current
    // one alone when the dialog starts on the selection.
    const bool marcada = i == 0 || preselect != 1 || static_cast<int>(i) == actual;
    item->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
  }
  p.lista->setCurrentRow(actual);
  p.lista->setMinimumWidth(140);
  p.lista->setMaximumHeight(110);
  p.rejilla->addWidget(p.lista, 0, 1, 2, 1);

  p.path = EtiquetaPath(p.panel);
  p.rejilla->addWidget(p.path, 2, 0, 1, 3);
  p.texto = TextoFichero(p.panel);
  p.rejilla->addWidget(p.texto, 3, 0, 1, 3);

  auto* asteriscos = new QWidget(p.panel);
  auto* fila = new QHBoxLayout(asteriscos);
  fila->setContentsMargins(0, 0, 0, 0);
  for (int id : {ID_ASTERISCOS_1, ID_ASTERISCOS_2}) {
    auto* estatico = new QLabel(QStringLiteral("****"), asteriscos);
    PonIdControl(estatico, id);
    fila->addWidget(estatico);
  }
  fila->addStretch();
  p.rejilla->addWidget(asteriscos, 4, 0, 1, 3);
  // They never carry anything but their asterisks: kept, not shown.
  asteriscos->hide();
  p.rejilla->setColumnStretch(2, 1);

  // Qt's own dialog lays its widgets out in a grid. Taking rowCount() as the row places the panel
  // beneath them, and the full column span gives it the dialog's width. With no such grid the
  // panel would not be placed.
  if (auto* l = qobject_cast<QGridLayout*>(dialogo->layout())) {
    l->addWidget(p.panel, l->rowCount(), 0, 1, l->columnCount());
  }
  return p;
}

// The path the dialog points at: its folder and the name typed, else the
// file chosen in the list, else the folder.
std::string PathDeDialogo(const QFileDialog* dialogo) {
  // "fileNameEdit" is the object name Qt gives the name field of its non-native dialog. It is read
  // directly because it holds the text still being typed.
  const auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Cutting at the quotes turns "a.xml" "b.xml" into an empty piece, a.xml, a space and so on, so
  // piece 1 is the first name without its quotes.
  QString texto = nombre != nullptr ? nombre->text().trimmed() : QString();
  // Several quoted names: the first one.
  if (texto.startsWith('"')) texto = texto.section('"', 1, 1);
  if (texto.isEmpty()) {
    const QStringList elegidos = dialogo->selectedFiles();
    if (!elegidos.isEmpty()) return QDir::toNativeSeparators(elegidos.front()).toStdString();
    return QDir::toNativeSeparators(dialogo->directory().absolutePath()).toStdString();
  }
  // A relative name counts from the folder on show, not from the process's working directory. With
  // "/data/x" open, "../b.xml" first gives "/data/x/../b.xml", which cleanPath reduces to
  // "/data/b.xml".
  const QString path = QDir::isAbsolutePath(texto) ? texto : dialogo->directory().filePath(texto);
  return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdString();
}

// The old preview is cleared before the new text goes in, so a file that cannot be previewed does
// not show the previous one's content. The cursor returns to the start to bring the first lines
// into view.
void MuestraPath(EtiquetaRuta* etiqueta, QPlainTextEdit* edit, const std::string& path) {
  etiqueta->PonRuta(DeUtf8(path));
  edit->clear();
  PonTextoEdit(edit, DeUtf8(TextoPreviaFichero(path)), true);
  edit->moveCursor(QTextCursor::Start);
}

// Element i is the tick of list row i, with the settings without tables at 0. MascaraDeMarcas
// depends on this order to build the answer's table mask.
std::vector<bool> Marcas(const QListWidget* lista) {
  std::vector<bool> marcas;
  for (int i = 0; i < lista->count(); ++i) marcas.push_back(lista->item(i)->checkState() == Qt::Checked);
  return marcas;
}

// An id that is not in the dialog, or that belongs to something other than a button, counts as not
// checked.
bool Marcado(QWidget* dialogo, int id) {
  auto* boton = qobject_cast<QAbstractButton*>(ItemDialogo(dialogo, id));
  return boton != nullptr && boton->isChecked();
}

int AlcanceDe(QWidget* dialogo) {
  return AlcanceDeRadios(Marcado(dialogo, ID_RADIO_SELECCION), Marcado(dialogo, ID_RADIO_PANEL),
                         Marcado(dialogo, ID_RADIO_TODOS));
}

// Filters are counted from 1, as the path helpers called with this index expect: the second one
// gives 2. A selected filter that is not in the list gives 0, because indexOf returns -1.
int IndiceFiltro(const QFileDialog* dialogo) {
  return static_cast<int>(dialogo->nameFilters().indexOf(dialogo->selectedNameFilter())) + 1;
}

// Typing and moving through the file list share one callback, since both change the path that
// PathDeDialogo finds. The dialog is the context of each connection, so they end with it and the
// callbacks can hold its pointer. The constructors call this after their own setup, which
// therefore triggers no handler.
void ConectaCambios(QFileDialog* dialogo, const std::function<void()>& nombre, const std::function<void()>& carpeta,
                    const std::function<void()>& tipo) {
  if (auto* edit = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(edit, &QLineEdit::textChanged, dialogo, [nombre] { nombre(); });
  }
  QObject::connect(dialogo, &QFileDialog::currentChanged, dialogo, [nombre] { nombre(); });
  QObject::connect(dialogo, &QFileDialog::directoryEntered, dialogo, [carpeta] { carpeta(); });
  QObject::connect(dialogo, &QFileDialog::filterSelected, dialogo, [tipo] { tipo(); });
}

}  // namespace

// False means that the type has no row, and resultado is then left untouched; a null resultado
// only asks whether one exists. Type 0 without the companion tool skips the first row and takes
// the second, while type 2 finds its row whatever para_cid says.
bool DameTipoDlgExport(int tipo, bool para_cid, TIPO_DLG_EXPORT* resultado) {
  // The companion tool's row is for XML only; the other types have one row.
  for (const TipoExport& t : kTiposExport) {
    if (t.tipo != tipo || (tipo == 0 && t.para_cid != para_cid)) continue;
    if (resultado != nullptr) *resultado = t.textos;
    return true;
  }
  return false;
}

// Same contract as DameTipoDlgExport, with fewer types: only 0, 2 and 5 are found, so a PR3 or TXT
// code gives false here.
bool DameTipoDlgRegs(int tipo, TIPO_DLG_REGS* resultado) {
  for (const TipoRegs& t : kTiposRegs) {
    if (t.tipo != tipo) continue;
    if (resultado != nullptr) *resultado = t.textos;
    return true;
  }
  return false;
}

std::string TextoPreviaFichero(const std::string& path) {
  // Looked at on every key typed: a FIFO, a device or a folder at the name
  // is never waited on, and shows nothing. A folder is a step of the path
  // being typed, not a file refused: it is not named on standard error.
  std::error_code error;
  // The overload with an error code does not throw for a path that is missing or cannot be
  // examined; it gives false and leaves the decision to the read below.
  if (std::filesystem::is_directory(path, error)) return {};
  std::string bytes;
  if (!platform::ReadRegularFileStart(path, kMaxPrevia, &bytes, nullptr)) return {};
  return platform::FileTextToUtf8(bytes);
}

// ---- export -------------------------------------------------------------------

CElec_AJS_exp_Dlg::CElec_AJS_exp_Dlg(QWidget* padre, const platform::SettingsExportRequest& peticion)
    : QFileDialog(padre), peticion_(peticion), filtro_(FiltroConCeros(peticion.filter)) {
  // This comes first because the rest of the setup relies on Qt's own widgets: the panel needs
  // their grid layout, and the path and the change signals need the "fileNameEdit" field. A native
  // dialog would offer neither.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // A name that does not exist yet is a new file, and an existing one is
  // written into without a question.
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setWindowIcon(IconoAplicacion());
  const QStringList filtros = FiltrosQt(peticion.filter);
  if (!filtros.isEmpty()) setNameFilters(filtros);
  if (!peticion.initial_folder.empty()) setDirectory(DeUtf8(peticion.initial_folder));
  TraduceDialogoFichero(this, false);
  // A provisional title: OnTypeChange, at the end of the constructor, replaces it once the
  // filter's type is known. It remains only if the type has no row.
  setWindowTitle(Tr(TEXTO_ENTORNO("Exportar")));
  if (!filtros.isEmpty()) selectNameFilter(filtros.front());

  const PanelFichero p = CreaPanelFichero(this, TEXTO_ENTORNO("Ajustes a exportar"), peticion.table_count,
                                          peticion.current_table, peticion.preselect);
  lista_ = p.lista;
  path_ = p.path;
  texto_ = p.texto;
  auto* opciones = new QWidget(p.panel);
  auto* columna = new QVBoxLayout(opciones);
  columna->setContentsMargins(0, 0, 0, 0);
  const struct {
    int id;
    const char* texto;
  } casillas[] = {{ID_SOBREESCRIBIR, TEXTO_ENTORNO("Sobreescribir")},
                  {ID_EXTRA_INFO_XML, TEXTO_ENTORNO("Extra-Info XML")},
                  {ID_FORMATO_FILESET, TEXTO_ENTORNO("FileSET format")}};
  for (const auto& c : casillas) {
    auto* casilla = new QCheckBox(Tr(c.texto), opciones);
    PonIdControl(casilla, c.id);
    columna->addWidget(casilla);
  }
  columna->addStretch();
  p.rejilla->addWidget(opciones, 0, 2, 2, 1);
  // The lookup goes by control id through the dialog's children, so it has to follow the loop that
  // creates the boxes. The same holds for the calls in OnTypeChange.
  qobject_cast<QCheckBox*>(ItemDialogo(this, ID_SOBREESCRIBIR))->setChecked(true);
  // Availability of this box depends on the request alone and is set once; OnTypeChange alters its
  // tick but not whether it is enabled.
  HabilitaItem(this, ID_FORMATO_FILESET, peticion.fileset_allowed);
  resize(760, 680);

  // The suggested name goes in before the signals are connected, so it causes no refresh by
  // itself. The explicit OnTypeChange below then sets the options for the first filter and fills
  // path and preview once.
  if (!peticion.default_name.empty()) selectFile(DeUtf8(peticion.default_name));
  ConectaCambios(
      this, [this] { OnFileNameChange(); }, [this] { OnFileNameChange(); }, [this] { OnTypeChange(); });
  OnTypeChange();
}

// Runs at the start and on each change of filter. It derives the export type from the filter's
// extension, returns the controls to a common state and applies that type's row on top.
void CElec_AJS_exp_Dlg::OnTypeChange() {
  const char* extension = ExtensionDeFiltro(filtro_, IndiceFiltro(this));
  // The first character of the extension is skipped before the code is looked up. A filter without
  // an extension becomes -1, which matches no row.
  const int tipo = extension != nullptr ? CodigoExtensionExport(extension + 1) : -1;
  // Undoes what the previous type may have disabled. Without it, going from SQL to XML would leave
  // the table list locked. "Extra-Info XML" works the other way round: off here, and on again only
  // for a row that asks for it.
  lista_->setEnabled(true);
  for (int id : {ID_RADIO_SELECCION, ID_RADIO_PANEL, ID_RADIO_TODOS, ID_SOBREESCRIBIR}) HabilitaItem(this, id, true);
  HabilitaItem(this, ID_EXTRA_INFO_XML, false);
  TIPO_DLG_EXPORT t{};
  // With no row there are no texts or options to apply, so title and button stay as they were;
  // path and preview are still refreshed before leaving.
  if (!DameTipoDlgExport(tipo, peticion_.for_companion_tool, &t)) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    OnFileNameChange();
    return;
  }
  setWindowTitle(Tr(t.titulo));
  setLabelText(QFileDialog::Accept, Tr(t.boton));
  // Earlier ticks are not kept. After a type that ticks everything, the next one starts with all
  // the entries ticked.
  if (t.marca_todas) {
    for (int i = 0; i < lista_->count(); ++i) lista_->item(i)->setCheckState(Qt::Checked);
  }
  if (t.elige_todos) qobject_cast<QRadioButton*>(ItemDialogo(this, ID_RADIO_TODOS))->setChecked(true);
  if (t.deshabilita_lista) lista_->setEnabled(false);
  auto* sobreescribir = qobject_cast<QCheckBox*>(ItemDialogo(this, ID_SOBREESCRIBIR));
  // Three-way value: 1 ticks the box, 0 clears it and -1 leaves the user's choice, which is why
  // the sign is tested before the comparison.
  if (t.sobreescribir >= 0) sobreescribir->setChecked(t.sobreescribir == 1);
  if (t.extra_info) {
    HabilitaItem(this, ID_EXTRA_INFO_XML, true);
    qobject_cast<QCheckBox*>(ItemDialogo(this, ID_EXTRA_INFO_XML))->setChecked(false);
  }
  if (t.fileset) qobject_cast<QCheckBox*>(ItemDialogo(this, ID_FORMATO_FILESET))->setChecked(peticion_.fileset_allowed);
  OnFileNameChange();
}

// Shows the path as it stands in the dialog. The filter is not applied here but in Respuesta,
// through RutaConFiltro, so the path returned may differ from the one on screen.
void CElec_AJS_exp_Dlg::OnFileNameChange() {
  MuestraPath(path_, texto_, PathActual());
}

std::string CElec_AJS_exp_Dlg::PathActual() const {
  return PathDeDialogo(this);
}

// Collects the answer from the widgets without changing them; the const_cast is there because
// Marcado and AlcanceDe take a non-const widget. The filter index is stored before the path
// because RutaConFiltro needs it. A choice of 0 would mean that no scope is selected, which the
// assertion rules out as a valid state.
platform::SettingsExportAnswer CElec_AJS_exp_Dlg::Respuesta() const {
  auto* yo = const_cast<CElec_AJS_exp_Dlg*>(this);
  platform::SettingsExportAnswer r;
  r.filter_index = IndiceFiltro(this);
  r.path = RutaConFiltro(PathActual(), filtro_, r.filter_index);
  r.table_mask = MascaraDeMarcas(Marcas(lista_));
  r.choice = AlcanceDe(yo);
  ASERCION_TEXTO(r.choice != 0, "p_hexport->cuales != E_NINGUNO");
  r.overwrite = Marcado(yo, ID_SOBREESCRIBIR);
  r.extra_info = Marcado(yo, ID_EXTRA_INFO_XML);
  r.fileset = Marcado(yo, ID_FORMATO_FILESET);
  return r;
}

// ---- records export -----------------------------------------------------------

CElec_regs_exp_Dlg::CElec_regs_exp_Dlg(QWidget* padre, const platform::RecordsExportRequest& peticion)
    : QFileDialog(padre), peticion_(peticion), filtro_(FiltroConCeros(peticion.filter)) {
  // The setup follows the settings export dialog, with the non-native option first for the same
  // reason, but the panel is built here because records have no tables: two radios, one check box,
  // the path and the preview.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // Without "Sobreescribir" the records join the document the file holds,
  // so an existing file is no reason to ask.
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setWindowIcon(IconoAplicacion());
  const QStringList filtros = FiltrosQt(peticion.filter);
  if (!filtros.isEmpty()) setNameFilters(filtros);
  if (!peticion.initial_folder.empty()) setDirectory(DeUtf8(peticion.initial_folder));
  TraduceDialogoFichero(this, false);
  setWindowTitle(Tr(TEXTO_ENTORNO("Exportar")));
  if (!filtros.isEmpty()) selectNameFilter(filtros.front());

  auto* panel = new QWidget(this);
  auto* rejilla = new QGridLayout(panel);
  rejilla->setContentsMargins(0, 6, 0, 0);
  auto* grupo = new QGroupBox(Tr(TEXTO_ENTORNO("Registros a guardar")), panel);
  PonIdControl(grupo, ID_GRUPO_REGISTROS_FICHERO);
  auto* radios = new QVBoxLayout(grupo);
  const struct {
    int id;
    const char* texto;
  } botones[] = {{ID_RADIO_REGS_SELECCION, TEXTO_ENTORNO("Selección")}, {ID_RADIO_REGS_TODOS, TEXTO_ENTORNO("Todos")}};
  for (const auto& b : botones) {
    auto* radio = new QRadioButton(Tr(b.texto), grupo);
    PonIdControl(radio, b.id);
    // As in the settings panel, only a preselect of 1 starts on the selection; other values start
    // on all the records.
    radio->setChecked(b.id == (peticion.preselect == 1 ? ID_RADIO_REGS_SELECCION : ID_RADIO_REGS_TODOS));
    radios->addWidget(radio);
  }
  rejilla->addWidget(grupo, 0, 0);
  auto* sobreescribir = new QCheckBox(Tr(TEXTO_ENTORNO("Sobreescribir")), panel);
  PonIdControl(sobreescribir, ID_SOBREESCRIBIR);
  sobreescribir->setChecked(true);
  rejilla->addWidget(sobreescribir, 0, 1, Qt::AlignTop);
  rejilla->setColumnStretch(2, 1);
  path_ = EtiquetaPath(panel);
  rejilla->addWidget(path_, 1, 0, 1, 3);
  texto_ = TextoFichero(panel);
  rejilla->addWidget(texto_, 2, 0, 1, 3);
  if (auto* l = qobject_cast<QGridLayout*>(layout())) l->addWidget(panel, l->rowCount(), 0, 1, l->columnCount());
  resize(720, 560);

  if (!peticion.default_name.empty()) selectFile(DeUtf8(peticion.default_name));
  ConectaCambios(
      this, [this] { OnFileNameChange(); }, [this] { OnFileNameChange(); }, [this] { OnTypeChange(); });
  // Nothing has been shown yet, as the name was set before the connections; this call fills title,
  // button, path and preview for the first filter.
  OnTypeChange();
}

// Derives the type as the settings export does, but the only option a row can change is
// "Sobreescribir", and only by clearing it. Passing through SQL therefore leaves the box clear for
// the next type too, until the user ticks it.
void CElec_regs_exp_Dlg::OnTypeChange() {
  HabilitaItem(this, ID_SOBREESCRIBIR, true);
  const char* extension = ExtensionDeFiltro(filtro_, IndiceFiltro(this));
  const int tipo = extension != nullptr ? CodigoExtensionExport(extension + 1) : -1;
  TIPO_DLG_REGS t{};
  if (!DameTipoDlgRegs(tipo, &t)) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    OnFileNameChange();
    return;
  }
  setWindowTitle(Tr(t.titulo));
  setLabelText(QFileDialog::Accept, Tr(t.boton));
  if (t.borra_sobreescribir) qobject_cast<QCheckBox*>(ItemDialogo(this, ID_SOBREESCRIBIR))->setChecked(false);
  OnFileNameChange();
}

void CElec_regs_exp_Dlg::OnFileNameChange() {
  MuestraPath(path_, texto_, PathActual());
}

std::string CElec_regs_exp_Dlg::PathActual() const {
  return PathDeDialogo(this);
}

// The two radios translate straight into the platform's constants; if neither is on, choice keeps
// its initial value and the assertion is what checks it. The path gets its filter treatment here,
// after the index is known.
platform::RecordsExportAnswer CElec_regs_exp_Dlg::Respuesta() const {
  auto* yo = const_cast<CElec_regs_exp_Dlg*>(this);
  platform::RecordsExportAnswer r;
  r.filter_index = IndiceFiltro(this);
  r.path = RutaConFiltro(PathActual(), filtro_, r.filter_index);
  if (Marcado(yo, ID_RADIO_REGS_SELECCION)) {
    r.choice = platform::kRecordsSelected;
  } else if (Marcado(yo, ID_RADIO_REGS_TODOS)) {
    r.choice = platform::kRecordsAll;
  }
  ASERCION_TEXTO(r.choice != 0, "p_hexport->cuales != R_NINGUNO");
  r.overwrite = Marcado(yo, ID_SOBREESCRIBIR);
  return r;
}

// ---- import -------------------------------------------------------------------

CElec_AJS_imp_Dlg::CElec_AJS_imp_Dlg(QWidget* padre, const platform::SettingsImportRequest& peticion)
    : QFileDialog(padre), peticion_(peticion), filtro_(FiltroConCeros(peticion.filter)) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Unlike the export dialogs, this one accepts only a file that already exists, since it will be
  // read.
  setFileMode(QFileDialog::ExistingFile);
  setWindowIcon(IconoAplicacion());
  const QStringList filtros = FiltrosQt(peticion.filter);
  if (!filtros.isEmpty()) setNameFilters(filtros);
  if (!peticion.initial_folder.empty()) setDirectory(DeUtf8(peticion.initial_folder));
  PreparaDialogoAbrir(this);
  // Title and button are set after PreparaDialogoAbrir so that the import texts are the ones that
  // stay. They do not depend on the filter, so there is no handler to change them later.
  setWindowTitle(Tr(TEXTO_ENTORNO("Importar")));
  setLabelText(QFileDialog::Accept, Tr(TEXTO_ENTORNO("Importar")));

  const PanelFichero p = CreaPanelFichero(this, TEXTO_ENTORNO("Ajustes a importar"), peticion.table_count,
                                          peticion.current_table, peticion.preselect);
  lista_ = p.lista;
  path_ = p.path;
  texto_ = p.texto;
  resize(760, 640);
  ConectaCambios(
      this, [this] { Refresca("OnFileNameChange()"); }, [this] { Refresca("OnFolderChange()"); },
      [this] { Refresca("OnTypeChange()"); });
  // The first fill goes through the plain handler and leaves no trace; Refresca, which does trace,
  // is tied to the changes that come afterwards.
  OnFileNameChange();
}

// que is the name of the event, written to the trace ahead of the path. The path is worked out
// once, so the trace and the panel show the same one. The file list is traced only when Qt's view
// named "listView" is found.
void CElec_AJS_imp_Dlg::Refresca(const char* que) {
  TrazaPrintf("%s", que);
  const std::string path = PathActual();
  TrazaPrintf("GetPathName=%s", path.c_str());
  if (QAbstractItemView* ficheros = findChild<QListView*>(QStringLiteral("listView"))) TrazaListaFicheros(ficheros);
  MuestraPath(path_, texto_, path);
}

void CElec_AJS_imp_Dlg::OnFileNameChange() {
  MuestraPath(path_, texto_, PathActual());
}

std::string CElec_AJS_imp_Dlg::PathActual() const {
  return PathDeDialogo(this);
}

// Reads the same scope and table ticks as the settings export, without the three option boxes.
// Here too the index precedes the path, which depends on it.
platform::SettingsImportAnswer CElec_AJS_imp_Dlg::Respuesta() const {
  auto* yo = const_cast<CElec_AJS_imp_Dlg*>(this);
  platform::SettingsImportAnswer r;
  r.filter_index = IndiceFiltro(this);
  r.path = RutaConFiltro(PathActual(), filtro_, r.filter_index);
  r.table_mask = MascaraDeMarcas(Marcas(lista_));
  r.choice = AlcanceDe(yo);
  ASERCION_TEXTO(r.choice != 0, "p_himport->cuales != I_NINGUNO");
  return r;
}

// ---- several files --------------------------------------------------------------

namespace {

// The folders, to move through, and the files the user may run.
class SoloEjecutables : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Qt asks this for each row of the source model. The folder test comes first in the result
  // because hiding folders would leave no way to move through the tree. If the source is not a
  // file system model there is no file to examine, and the row is kept.
  bool filterAcceptsRow(int fila, const QModelIndex& padre) const override {
    const auto* modelo = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (modelo == nullptr) return true;
    const QFileInfo info = modelo->fileInfo(modelo->index(fila, 0, padre));
    return info.isDir() || info.isExecutable();
  }
};

}  // namespace

CFECFileDialog::CFECFileDialog(QWidget* padre, const platform::OpenFilesRequest& peticion) : QFileDialog(padre) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFiles);
  setWindowIcon(IconoAplicacion());
  const QStringList filtros = FiltrosQt(peticion.filter);
  if (!filtros.isEmpty()) setNameFilters(filtros);
  // The filter applies only when the request asks for executables. Its parent is the dialog, which
  // deletes it.
  if (peticion.executables) setProxyModel(new SoloEjecutables(this));
  // Qt adds this suffix to a typed name that has none: "lista" with "txt" is returned as
  // "lista.txt".
  if (!peticion.default_extension.empty()) setDefaultSuffix(DeUtf8(peticion.default_extension));
  if (!peticion.initial_folder.empty()) setDirectory(DeUtf8(peticion.initial_folder));
  PreparaDialogoAbrir(this);
  // Comes after PreparaDialogoAbrir so that the request's title prevails; an empty one leaves the
  // title already in place.
  if (!peticion.title.empty()) setWindowTitle(DeUtf8(peticion.title));
  if (!peticion.file_name.empty()) selectFile(DeUtf8(peticion.file_name));
}

std::vector<platform::ChosenFile> CFECFileDialog::Ficheros() const {
  return FicherosElegidos(selectedFiles());
}

// Splits each path into folder and name: "/data/a/b.xml" gives "/data/a" and "b.xml". Order and
// repeated entries are kept, and an empty list gives an empty vector.
std::vector<platform::ChosenFile> FicherosElegidos(const QStringList& paths) {
  std::vector<platform::ChosenFile> ficheros;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    ficheros.push_back({QDir::toNativeSeparators(info.absolutePath()).toStdString(), info.fileName().toStdString()});
  }
  return ficheros;
}

// Splits the editor's command at blanks and adds the path as one last argument, so spaces in the
// path do no harm: "edit -w" with "/tmp/my file.txt" gives three elements, the third being the
// whole path. A blank editor gives the path alone.
std::vector<std::string> ArgumentosEditor(const std::string& editor, const std::string& path) {
  std::vector<std::string> argumentos;
  std::istringstream palabras(editor);
  std::string palabra;
  while (palabras >> palabra) argumentos.push_back(palabra);
  argumentos.push_back(path);
  return argumentos;
}
