/*
 * Checks a settings file against a chosen model, with an optional configuration file, and shows
 * what the check wrote. The dialog lists the models of the profile table, narrows them by a filter
 * that completes itself, and copies the row picked into the model field. OnOK reads and checks the
 * three fields and hands them to Valida, which sets them as command-line options for its own
 * duration, opens a session, runs the check command and shows the result file. Sessions are
 * compared before and after, so those already open stay open. The filter's state belongs to the
 * program and not to one dialog.
 */
#include "app/validar_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "platform/ui_host.h"
#include "sessions/comandos_lote.h"
#include "sessions/documentos_xml.h"
#include "sessions/lista_sesiones.h"
#include "platform/own_files.h"

namespace fs = std::filesystem;

namespace {

// What the validation says, shown in the text editor.
const platform::WorkFileName kResultadoValidacion("Resultado.txt");

// Answers of the XML layer's model check of a settings file.
constexpr int32_t kFileSetFormatoMalo = 0;
constexpr int32_t kFileSetOtroModelo = 2;
// Valida treats this answer just like 0; an answer that is not 0, 2 or 3 lets the check go on.
constexpr int32_t kFileSetFormatoMalo3 = 3;

// The texts read back from the dialog, as long as the program has always
// read them (bytes with the terminator).
constexpr std::size_t kTamFichero = 256;
constexpr std::size_t kTamModelo = 128;
// FiltraModelos compares and lists at most 259 bytes of a name.
constexpr std::size_t kTamNombreModelo = 260;

QString DeUtf8(const std::string& texto) {
  return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

std::string Mayusculas(std::string texto) {
  // toupper needs a value in the range of unsigned char; a plain char above 127 could be negative.
  // In the C locale the bytes of accented UTF-8 letters stay as they are.
  for (char& c : texto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return texto;
}

// A text of at most tam - 1 bytes, not cut inside a character.
std::string Lee(QWidget* dialogo, int id, std::size_t tam) {
  // Filled with zeros, so the field reads as an empty text if nothing is copied into it.
  std::vector<char> texto(tam, '\0');
  TransfiereTextoItem(true, dialogo, id, texto.data(), tam);
  return texto.data();
}

// A box headed by a field's label: both texts translated.
void Caja(const char* titulo, const char* texto) {
  platform::MessageBoxRequest r;
  r.owner = platform::MainWindow();
  r.caption = Traduce(titulo);
  r.text = Traduce(texto);
  r.style = MB_OK | MB_ICONWARNING;
  MuestraCajaMensaje(r);
}

// The command-line options the check runs with, set for the life of the
// object. On the way out the model and the settings file are cleared, so a
// later emulation does not take them for its own, and the other options
// get their earlier values back (they never point into a dead dialog).
class OpcionesValidacion {
 public:
  // The texts are moved into members first, so the pointers given to the options stay good as long
  // as this object lives. Without a command line the object does nothing, and its getters for the
  // options return null.
  OpcionesValidacion(std::string modelo, std::string fichero, std::string config)
      : linea_(LineaComandosPrograma()),
        modelo_(std::move(modelo)),
        fichero_(std::move(fichero)),
        config_(std::move(config)) {
    if (linea_ == nullptr) return;
    comando_anterior_ = linea_->GetComando();
    config_anterior_ = linea_->GetConfig();
    resultado_anterior_ = linea_->GetFicheroResultado();
    linea_->SetModelo(modelo_.c_str());
    linea_->SetFilePath(fichero_.c_str());
    // No configuration is passed as null, not as an empty text.
    linea_->SetConfig(config_.empty() ? nullptr : config_.c_str());
  }
  ~OpcionesValidacion() {
    if (linea_ == nullptr) return;
    // These two are cleared and not restored. The destructor runs at each return of Valida, so no
    // exit has to undo the options itself.
    linea_->SetModelo(nullptr);
    linea_->SetFilePath(nullptr);
    linea_->SetComando(comando_anterior_);
    linea_->SetConfig(config_anterior_);
    linea_->SetFicheroResultado(resultado_anterior_);
  }
  OpcionesValidacion(const OpcionesValidacion&) = delete;
  OpcionesValidacion& operator=(const OpcionesValidacion&) = delete;

  void PonResultado(std::string resultado) {
    // The text goes into the member before its pointer is handed out; the parameter itself dies
    // with this call.
    resultado_ = std::move(resultado);
    if (linea_ == nullptr) return;
    linea_->SetComando(kComando);
    linea_->SetFicheroResultado(resultado_.c_str());
  }
  const char* Modelo() const { return modelo_.c_str(); }
  const char* FicheroAjustes() const { return linea_ != nullptr ? linea_->GetFicheroAjustes() : nullptr; }
  const char* OpcionResultado() const { return linea_ != nullptr ? linea_->GetFicheroResultado() : nullptr; }

  static constexpr const char* kComando = "CHECKFILESET";

 private:
  CLineaComandos* linea_;
  std::string modelo_;
  std::string fichero_;
  std::string config_;
  std::string resultado_;
  const char* comando_anterior_ = nullptr;
  const char* config_anterior_ = nullptr;
  const char* resultado_anterior_ = nullptr;
};

// The sessions the devices of the open sessions belong to.
std::set<SESION_EXT*> SesionesAbiertas() {
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, CualquierLD);
  std::set<SESION_EXT*> sesiones;
  for (LOGICAL_DEVICE* p_LD : lds) {
    // Several devices can share a session; the set keeps it once, so Valida closes it once.
    if (p_LD->p_ses != nullptr) sesiones.insert(p_LD->p_ses);
  }
  return sesiones;
}

// A line for the result file, then in a box.
void LineaYCaja(const std::string& resultado, const char* linea) {
  // The line goes in as an argument of "%s", so a percent sign in a message is not taken for a
  // format.
  EscribeLineaEnFichero(resultado.c_str(), "%s", linea);
  MensajeBox("%s", linea);
}

}  // namespace

bool CoincideFiltro(const char* nombre, const char* patron) {
  if (nombre == nullptr || patron == nullptr) return false;
  const std::size_t largo_patron = std::strlen(patron);
  const std::size_t largo_nombre = std::strlen(nombre);
  // The empty pattern has to return here, as largo_patron - 1 would wrap round to a huge index in
  // the loop below.
  if (largo_patron == 0 || std::strncmp(nombre, patron, largo_patron) == 0) return true;
  for (std::size_t i = largo_patron - 1; i >= 1; --i) {
    // A pattern longer than the name fails at its first step, since the loop starts at the
    // pattern's end.
    if (i >= largo_nombre) return false;
    const char p = patron[i];
    const char n = nombre[i];
    if (p == '?' || p == n) continue;
    if (i == 5 && (p == '3' || p == '4') && n == '_' && std::strchr("IMRZ", nombre[1]) != nullptr) continue;
    return false;
  }
  const char p = patron[0];
  if (p == '?' || p == nombre[0]) return true;
  // The length is checked because strchr also finds the terminator: a name of just "#" would
  // otherwise match.
  if (nombre[0] != '#' || largo_nombre < 2) return false;
  const char segunda = nombre[1];
  if ((p == '3' || p == '8') && std::strchr("BDIZ", segunda) != nullptr) return true;
  return p == '6' && std::strchr("MR", segunda) != nullptr;
}

// A single static state serves all the openings of the dialog, so what OnChangeFiltro stored last
// is still there the next time.
ESTADO_FILTRO_MODELOS& EstadoFiltroModelos() {
  static ESTADO_FILTRO_MODELOS estado;
  return estado;
}

// Adds to the text the characters that all the names share at the next positions, and says whether
// it added any. With "A" and the names "AB10" and "AB25" it adds 'B' and stops at '1' against '2',
// giving "AB". An empty text is left empty. The part already there is not compared, so a '?' in it
// stays.
bool CompletaFiltro(std::string* texto, const std::vector<std::string>& nombres) {
  if (texto == nullptr || nombres.empty()) return false;
  bool anadido = false;
  while (!texto->empty()) {
    const std::size_t posicion = texto->size();
    // The first name is used up, so there is no further character to share.
    if (posicion >= nombres.front().size()) break;
    const char c = nombres.front()[posicion];
    const bool todos = std::all_of(nombres.begin(), nombres.end(), [&](const std::string& n) {
      return posicion < n.size() && n[posicion] == c;
    });
    if (!todos) break;
    texto->push_back(c);
    anadido = true;
  }
  return anadido;
}

// Each of the three pointers may be null; its field then starts empty and nothing is handed back
// through it. The others are kept until OnOK writes to them, so the strings must outlive the
// dialog.
CDlgValidar::CDlgValidar(QWidget* padre, std::string* fichero, std::string* modelo, std::string* config)
    : QDialog(padre), salida_fichero_(fichero), salida_modelo_(modelo), salida_config_(config) {
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Validación")));
  setWindowIcon(IconoRecurso(IDI_APLICACION));

  auto* principal = new QVBoxLayout(this);
  auto* rejilla = new QGridLayout();
  auto* etiqueta_fichero = new QLabel(QStringLiteral(TEXTO_ENTORNO("Fichero de ajustes para validar")), this);
  PonIdControl(etiqueta_fichero, ID_ESTATICO);
  fichero_ = new QLineEdit(this);
  PonIdControl(fichero_, IDC_FICHERO_VALIDAR);
  auto* examinar_fichero = new QPushButton(QStringLiteral("..."), this);
  PonIdControl(examinar_fichero, IDC_EXAMINAR_FICHERO_VALIDAR);
  rejilla->addWidget(etiqueta_fichero, 0, 0, 1, 2);
  rejilla->addWidget(fichero_, 1, 0, 1, 2);
  rejilla->addWidget(examinar_fichero, 1, 2);

  auto* grupo = new QGroupBox(QStringLiteral(TEXTO_ENTORNO("Modelos")), this);
  PonIdControl(grupo, ID_ESTATICO);
  auto* capa_grupo = new QVBoxLayout(grupo);
  auto* fila_filtro = new QHBoxLayout();
  filtro_ = new QLineEdit(grupo);
  PonIdControl(filtro_, IDC_FILTRO_MODELOS);
  filtro_->setMaxLength(kMaxFiltroModelos);
  cuenta_ = new QLabel(grupo);
  PonIdControl(cuenta_, IDC_CUENTA_MODELOS);
  cuenta_->setMinimumWidth(fontMetrics().averageCharWidth() * 7);
  fila_filtro->addWidget(filtro_, 1);
  fila_filtro->addWidget(cuenta_);
  capa_grupo->addLayout(fila_filtro);
  modelos_ = new QListWidget(grupo);
  PonIdControl(modelos_, IDC_MODELOS_VALIDAR);
  modelos_->setSelectionMode(QAbstractItemView::SingleSelection);
  capa_grupo->addWidget(modelos_, 1);
  rejilla->addWidget(grupo, 2, 0, 1, 3);

  auto* etiqueta_modelo = new QLabel(QStringLiteral(TEXTO_ENTORNO("Modelo elegido")), this);
  PonIdControl(etiqueta_modelo, ID_ESTATICO);
  modelo_ = new QLineEdit(this);
  PonIdControl(modelo_, IDC_MODELO_ELEGIDO);
  rejilla->addWidget(etiqueta_modelo, 3, 0);
  rejilla->addWidget(modelo_, 3, 1);

  auto* etiqueta_config = new QLabel(QStringLiteral(TEXTO_ENTORNO("Path configuración")), this);
  PonIdControl(etiqueta_config, ID_ESTATICO);
  config_ = new QLineEdit(this);
  PonIdControl(config_, IDC_CONFIG_VALIDAR);
  auto* examinar_config = new QPushButton(QStringLiteral("..."), this);
  PonIdControl(examinar_config, IDC_EXAMINAR_CONFIG_VALIDAR);
  rejilla->addWidget(etiqueta_config, 4, 0, 1, 2);
  rejilla->addWidget(config_, 5, 0, 1, 2);
  rejilla->addWidget(examinar_config, 5, 2);
  rejilla->setColumnStretch(1, 1);
  principal->addLayout(rejilla, 1);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);

  connect(examinar_fichero, &QPushButton::clicked, this, &CDlgValidar::OnExaminarFichero);
  connect(examinar_config, &QPushButton::clicked, this, &CDlgValidar::OnExaminarConfig);
  // Only the user's edits: the texts the dialog puts back are not changes.
  connect(filtro_, &QLineEdit::textEdited, this, &CDlgValidar::OnChangeFiltro);
  connect(modelos_, &QListWidget::currentRowChanged, this, &CDlgValidar::OnSeleccionModelo);
  // A click on the row already selected chooses it too.
  connect(modelos_, &QListWidget::itemClicked, this, &CDlgValidar::OnSeleccionModelo);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgValidar::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &CDlgValidar::reject);

  TraduceVentana(this);
  TraduceTextoVentana(grupo);
  fichero_->setText(DeUtf8(fichero != nullptr ? *fichero : std::string()));
  modelo_->setText(DeUtf8(modelo != nullptr ? *modelo : std::string()));
  config_->setText(DeUtf8(config != nullptr ? *config : std::string()));
  {
    // Filling the list chooses nothing yet.
    const QSignalBlocker bloqueo(modelos_);
    const CClaveCadena& tabla = TablaPerfiles();
    for (int32_t i = 0; i < tabla.Numero(); ++i) {
      const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
      auto* item = new QListWidgetItem(QString::fromUtf8(e.nombre != nullptr ? e.nombre : ""), modelos_);
      item->setData(Qt::UserRole, i);
    }
    // The signals are still blocked, so the model field keeps the caller's text though the first
    // row is now current.
    if (modelos_->count() > 0) modelos_->setCurrentRow(0);
  }
  config_->setFocus();
  setMinimumSize(520, 480);
}

// Lists the models that fit the filter, in capitals, and selects the first without touching the
// chosen model. On false the list is left empty and the count keeps its old text, so the caller
// has to filter again with a text that matches.
bool CDlgValidar::FiltraModelos(const char* filtro) {
  const QSignalBlocker bloqueo(modelos_);
  modelos_->clear();
  const CClaveCadena& tabla = TablaPerfiles();
  for (int32_t i = 0; i < tabla.Numero(); ++i) {
    const CClaveCadena::Entrada e = tabla.ObtenEntrada(i);
    const std::string nombre = Mayusculas(std::string(e.nombre != nullptr ? e.nombre : "").substr(0, kTamNombreModelo - 1));
    if (!CoincideFiltro(nombre.c_str(), filtro)) continue;
    auto* item = new QListWidgetItem(DeUtf8(nombre), modelos_);
    item->setData(Qt::UserRole, i);
  }
  if (modelos_->count() == 0) return false;
  modelos_->setCurrentRow(0);
  cuenta_->setText(QStringLiteral("(%1)").arg(modelos_->count()));
  return true;
}

std::vector<std::string> CDlgValidar::NombresListados() const {
  std::vector<std::string> nombres;
  for (int i = 0; i < modelos_->count(); ++i) nombres.push_back(modelos_->item(i)->text().toStdString());
  return nombres;
}

// setText does not emit textEdited, so this does not call OnChangeFiltro again. The cursor goes to
// the end so that typing continues after the completed part.
void CDlgValidar::PonFiltro(const std::string& texto) {
  filtro_->setText(DeUtf8(texto));
  filtro_->setCursorPosition(static_cast<int>(filtro_->text().size()));
}

// Narrows the list after each edit, puts back the earlier text when nothing fits, and completes
// what the remaining names share. With the models "AB10" and "AB25", typing A gives "AB" and a
// completed length of 2. Backspace then leaves "A", which is no longer than 2 and is part of "AB",
// so it counts as deleting and is not completed again.
void CDlgValidar::OnChangeFiltro() {
  ESTADO_FILTRO_MODELOS& estado = EstadoFiltroModelos();
  const std::string texto = filtro_->text().toStdString();
  std::string base = texto;
  if (!FiltraModelos(texto.c_str())) {
    // The list of the text put back.
    base = estado.anterior;
    FiltraModelos(base.c_str());
    PonFiltro(base);
  }
  // Backspace over what was completed takes it away for good.
  const bool borrando = estado.largo_completado >= 0 &&
                        texto.size() <= static_cast<std::size_t>(estado.largo_completado) &&
                        texto.size() <= estado.anterior.size() && estado.anterior.find(texto) != std::string::npos;
  if (!borrando) {
    // Forgets the earlier completion first, so the length stays -1 when there is nothing to add.
    estado.largo_completado = -1;
    if (CompletaFiltro(&base, NombresListados())) {
      PonFiltro(base);
      // Measured from the field and not from base, since the field may have cut the text to its
      // maximum length. It counts UTF-8 bytes, like the sizes it is compared with.
      estado.largo_completado = static_cast<int>(filtro_->text().toStdString().size());
    }
  }
  estado.anterior = filtro_->text().toStdString();
}

void CDlgValidar::OnSeleccionModelo() {
  QListWidgetItem* item = modelos_->currentItem();
  // There is no current row when the list is empty.
  if (item == nullptr) return;
  std::string texto = item->text().toStdString();
  if (texto.size() > 255) texto.resize(255);
  modelo_->setText(DeUtf8(texto));
}

void CDlgValidar::OnExaminarFichero() {
  platform::OpenFilesRequest r;
  r.owner = platform::MainWindow();
  r.filter = "(*.xml)|*.xml||";
  r.file_name = fichero_->text().toStdString();
  std::vector<platform::ChosenFile> elegidos;
  // A cancelled choice, or one without files, leaves the field as it was.
  if (platform::CurrentUiHost().AskOpenFiles(r, &elegidos) != IDOK || elegidos.empty()) return;
  fichero_->setText(DeUtf8((fs::path(elegidos.front().folder) / elegidos.front().name).string()));
}

void CDlgValidar::OnExaminarConfig() {
  platform::OpenFilesRequest r;
  r.owner = platform::MainWindow();
  r.filter = "(*.cfp;*.CID;*.tcf)|*.cfp;*.CID;*.tcf||";
  r.file_name = config_->text().toStdString();
  std::vector<platform::ChosenFile> elegidos;
  if (platform::CurrentUiHost().AskOpenFiles(r, &elegidos) != IDOK || elegidos.empty()) return;
  config_->setText(DeUtf8((fs::path(elegidos.front().folder) / elegidos.front().name).string()));
}

// Cancel, Esc and a finished check all end here, so exec gives Rejected even after a validation;
// its result does not tell whether one was run.
void CDlgValidar::reject() {
  // Nothing of the check outlives the dialog.
  if (CLineaComandos* linea = LineaComandosPrograma()) {
    linea->SetModelo(nullptr);
    linea->SetFilePath(nullptr);
  }
  QDialog::reject();
}

// Checks the file, then the configuration, then the model, and stops at the first that fails with
// the dialog still open. Each text is handed to the caller before its check, so a refused one gets
// there too.
void CDlgValidar::OnOK() {
  const std::string fichero = Lee(this, IDC_FICHERO_VALIDAR, kTamFichero);
  if (salida_fichero_ != nullptr) *salida_fichero_ = fichero;
  if (fichero.empty()) {
    Caja(TEXTO_ENTORNO("Fichero de ajustes para validar"), TEXTO_ENTORNO("Nombre fichero vacío"));
    return;
  }
  const std::string config = Lee(this, IDC_CONFIG_VALIDAR, kTamFichero);
  if (salida_config_ != nullptr) *salida_config_ = config;
  if (!config.empty()) {
    std::string extension = Mayusculas(fs::path(config).extension().string());
    // The extension comes with its dot: "red.cid" gives ".CID" and then "CID". A path without an
    // extension leaves an empty text, which is refused below.
    if (!extension.empty()) extension.erase(0, 1);
    if (extension != "CFP" && extension != "CID" && extension != "TCF") {
      Caja(TEXTO_ENTORNO("Path configuración"), TEXTO_ENTORNO("Extensión no permitida"));
      return;
    }
  }
  const std::string modelo = Lee(this, IDC_MODELO_ELEGIDO, kTamModelo);
  if (salida_modelo_ != nullptr) *salida_modelo_ = modelo;
  if (modelo.empty()) {
    Caja(TEXTO_ENTORNO("Modelo elegido"), TEXTO_ENTORNO("No existe modelo"));
    return;
  }
  // False keeps the dialog open for another try with the same fields.
  if (Valida(fichero, modelo, config)) reject();
}

// Runs the whole check; true lets OnOK close the dialog. The tests that need no session come
// first, so a file they refuse opens none.
bool CDlgValidar::Valida(const std::string& fichero, const std::string& modelo, const std::string& config) {
  OpcionesValidacion opciones(CopiaSinAsteriscos(modelo.c_str(), 0), fichero, config);
  const std::string nombre = fs::path(fichero).filename().string();
  if (nombre.find(".xml") == std::string::npos && nombre.find(".XML") == std::string::npos) {
    MensajeBox("%s", "Extensión fichero seleccionado incorrecto");
    return true;
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string resultado = std::string(cfg != nullptr ? cfg->GetPathTmp() : "") + "Resultado.txt";
  std::error_code ec;
  // Removes the result of an earlier run, so that its lines are not shown as this one's. The error
  // code keeps a failed removal from throwing, and a file that does not exist is no error.
  fs::remove(resultado, ec);
  // Has to come before the command runs: until then OpcionResultado still gives the earlier
  // option.
  opciones.PonResultado(resultado);

  std::string mensaje;
  if (!CompruebaFicherosCLI(fichero.c_str(), config.empty() ? nullptr : config.c_str(), &mensaje)) {
    LineaYCaja(resultado, mensaje.c_str());
    return false;
  }
  // Starts as a bad format, so the file is refused when the XML layer has not set its check
  // function.
  int32_t r = kFileSetFormatoMalo;
  if (DocumentosXML().CompruebaModeloFileSet != nullptr) r = DocumentosXML().CompruebaModeloFileSet(fichero.c_str(), nullptr);
  if (r == kFileSetFormatoMalo || r == kFileSetFormatoMalo3) {
    LineaYCaja(resultado, Traduce("Fichero no tiene formato fileSET"));
    return false;
  }
  if (r == kFileSetOtroModelo) {
    LineaYCaja(resultado, Traduce("[12] P&C Settings File not compatible with the current model"));
    return false;
  }

  // The result is shown whatever the check found, and also the line of a
  // session that did not open.
  const std::set<SESION_EXT*> antes = SesionesAbiertas();
  // The open sessions were noted just before this call; noted later, the new session would pass
  // for an old one and stay open.
  const bool abierta = Inic_ses_cli(resultado.c_str());
  if (abierta) {
    EjecutaComandoFileSet(opciones.Modelo(), OpcionesValidacion::kComando, fichero.c_str(), opciones.FicheroAjustes(),
                          opciones.OpcionResultado(), resultado.c_str());
  }
  MuestraResultado(resultado);
  // Only the session this check opened is closed.
  std::vector<SESION_EXT*> propias;
  // With session A open before and A and B now, just B is collected.
  for (SESION_EXT* p_ses : SesionesAbiertas()) {
    if (antes.count(p_ses) == 0) propias.push_back(p_ses);
  }
  if (abierta) ASERCION_TEXTO(!propias.empty(), "ListLDs_sf.size() > 0");
  // Runs also when the opening failed, so a session it left behind with a device is closed too.
  for (SESION_EXT* p_ses : propias) EliminaSesion(p_ses);
  return true;
}

void ComandoValidarAjustes(QWidget* padre) {
  // Declared before the dialog, which keeps their addresses. They start empty, so the fields open
  // blank, and the texts are dropped on return.
  std::string fichero, modelo, config;
  CDlgValidar dialogo(padre, &fichero, &modelo, &config);
  dialogo.exec();
}
