/*
 * Swaps Qt's own translations, runs the external language manager as a separate process and shows
 * the dialog where a language is chosen. One control object is registered globally, and the dialog
 * reaches the manager through it. A hidden run is watched by process id, and its end is collected
 * either by a blocking wait that updates the status line or by a periodic poll. The two share the
 * watched process and the poll counter, where a negative count means the poll has nothing to do.
 * The dialog keeps its pending choice apart from its result, so only accepting it hands a language
 * back.
 */
#include "app/idiomas.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <cerrno>
#include <memory>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/gestor_idiomas.h"
#include "core/traductor.h"
#include "platform/system_locale.h"

namespace {

// Not owned here: FijaLmCallCtrl stores the pointer without deleting the previous one, and the
// control's destructor clears it.
lmCallCtrl* g_lm = nullptr;
// Qt's own texts in the program's language, while it has them.
QTranslator* g_traductor_qt = nullptr;

// Each parameter stays a separate list entry, so one containing spaces still reaches the manager
// as a single argument.
QStringList Lista(const std::vector<std::string>& parametros) {
  QStringList lista;
  for (const std::string& p : parametros) lista << QString::fromStdString(p);
  return lista;
}

}  // namespace

QString CarpetaTraduccionesQt() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool CargaTraduccionesQt(int id_idioma, const QString& carpeta) {
  // The old translator goes before the new language is examined, so every early return below
  // leaves Qt with its built-in English texts instead of those of the previous language.
  if (g_traductor_qt != nullptr) {
    QCoreApplication::removeTranslator(g_traductor_qt);
    delete g_traductor_qt;
    g_traductor_qt = nullptr;
  }
  const std::string codigo = platform::LocaleOfLanguageId(id_idioma);
  // Qt writes its own texts in English.
  if (codigo.empty() || codigo == "en") return false;
  auto traductor = std::make_unique<QTranslator>();
  // The base name is built from the language code: "es" gives "qtbase_es", looked up in carpeta.
  if (!traductor->load(QStringLiteral("qtbase_") + QString::fromStdString(codigo), carpeta)) {
    TrazaPrintf("Sin traducciones de Qt para %s en %s", codigo.c_str(), carpeta.toStdString().c_str());
    return false;
  }
  // Qt does not take ownership of an installed translator. It has to outlive this call, so the
  // global keeps it until the next language change deletes it.
  QCoreApplication::installTranslator(traductor.get());
  g_traductor_qt = traductor.release();
  return true;
}

lmCallCtrl* ObtenLmCallCtrl() {
  return g_lm;
}

void FijaLmCallCtrl(lmCallCtrl* control) {
  g_lm = control;
}

// A null path becomes an empty one, because a std::string cannot be built from a null pointer.
lmCallCtrl::lmCallCtrl(const char* path_gestor) : path_(path_gestor != nullptr ? path_gestor : "") {}

lmCallCtrl::~lmCallCtrl() {
  // Only the registered control clears the global, so destroying another instance leaves the
  // registered one reachable.
  if (g_lm == this) g_lm = nullptr;
}

// Starts the manager and returns 0 or an error number. Only a hidden run is put under watch; a
// visible one leaves proceso_ untouched.
int32_t lmCallCtrl::Arranca(const std::vector<std::string>& parametros, bool oculto) {
  // Started with an argument vector: nothing in the parameters reaches a
  // shell. The manager runs on its own; the program never stops it.
  qint64 pid = 0;
  if (!QProcess::startDetached(QString::fromStdString(path_), Lista(parametros), QString(), &pid)) {
    return ENOENT;
  }
  if (!oculto) return 0;
  int error = 0;
  // The manager has already been started here, so this error means that it could not be watched.
  // ESRCH stands in when no reason was given, because a 0 would read as success.
  if (!proceso_.Watch(static_cast<long>(pid), &error)) return error != 0 ? error : ESRCH;
  return 0;
}

int32_t lmCallCtrl::Ejecuta(const std::vector<std::string>& parametros, bool espera) {
  if (proceso_.IsWatching()) {
    // A failed or timed-out wait returns before anything is launched, so the new run does not
    // start on top of the old one.
    if (int32_t error = EsperaConProgreso(250, kLimiteEsperaIdiomas, false); error != 0) return error;
  }
  if (int32_t error = Arranca(parametros, false); error != 0) return error;
  if (espera && proceso_.IsWatching()) return EsperaConProgreso(250, kLimiteEsperaIdiomas, false);
  return 0;
}

int32_t lmCallCtrl::EjecutaValidando(const std::vector<std::string>& parametros, bool espera) {
  if (proceso_.IsWatching()) {
    if (int32_t error = EsperaConProgreso(250, kLimiteEsperaIdiomas, false); error != 0) return error;
  }
  if (int32_t error = Arranca(parametros, true); error != 0) return error;
  // Polls every half second for at most 300000 ms, which is five minutes.
  if (espera) return EsperaConProgreso(500, kLimiteEsperaIdiomas, true);
  return 0;
}

int32_t lmCallCtrl::EjecutaOculto(const std::vector<std::string>& parametros, bool espera) {
  // Refuses at once instead of waiting, unlike the other two kinds of run.
  if (proceso_.IsWatching()) return STG_E_INUSE;
  if (int32_t error = Arranca(parametros, true); error != 0) return error;
  // Zero enables SondeaProceso for this run. If the caller asked to wait, EsperaConProgreso sets
  // it back to -1 and takes over.
  sondeos_ = 0;
  if (espera) return EsperaConProgreso(500, kLimiteEsperaIdiomas, false);
  return 0;
}

bool lmCallCtrl::EsperaProceso(int milisegundos, int32_t* error) {
  if (error != nullptr) *error = 0;
  if (!proceso_.IsWatching()) return true;
  int fallo = 0;
  // Zero means still running, a negative value a failed wait and a positive one that the process
  // ended.
  const int r = proceso_.Wait(milisegundos, &fallo);
  if (r == 0) return false;
  if (r < 0 && error != nullptr) *error = fallo;
  // The watch is dropped after a failure too. Otherwise later runs would keep finding an active
  // process and waiting on it.
  proceso_.Forget();
  return true;
}

// Waits in slices of intervalo_ms, refreshing the status text after each one that ends with the
// process still running. A limite_ms below 1 means no limit.
int32_t lmCallCtrl::EsperaConProgreso(int intervalo_ms, int limite_ms, bool validando) {
  if (!proceso_.IsWatching()) return 0;
  // Turns off the periodic poll, so that only this loop collects the end of the process.
  sondeos_ = -1;
  ProgresoEsperaIdiomas progreso(validando);
  int32_t resultado = 0;
  for (;;) {
    int32_t error = 0;
    if (EsperaProceso(intervalo_ms, &error)) {
      resultado = error;
      break;
    }
    const std::string texto = progreso.Avanza(intervalo_ms);
    TextoEstado(-1, -1, texto.c_str());
    if (limite_ms >= 1 && progreso.Transcurrido() >= limite_ms) {
      // Giving up does not stop the manager or drop the watch: HayEjecucionOculta stays true, and
      // EjecutaOculto keeps answering STG_E_INUSE until a later wait sees the end.
      resultado = RPC_E_TIMEOUT;
      break;
    }
  }
  BorraTextoEstado();
  return resultado;
}

int32_t lmCallCtrl::SondeaProceso() {
  if (sondeos_ < 0) return 0;
  ++sondeos_;
  int32_t error = 0;
  // A wait of 0 ms only asks for the state, so the tick does not block. The first tick after
  // EjecutaOculto shows 1, the next one 2.
  if (EsperaProceso(0, &error)) {
    sondeos_ = -1;
    BorraTextoEstado();
  } else {
    TextoEstado(-1, -1, Formato("LngMng: %d", sondeos_).c_str());
  }
  return error;
}

void lmCallCtrl::AvisoDesarrollador() {
  MensajeBox("%s",
             "So you are a developer!\nCaution: Lingotool could take a long time to start\n"
             "if you have modified PRP or IDMs");
}

CDlgIdiomas::CDlgIdiomas(QWidget* padre, bool* utilizable) : QDialog(padre) {
  if (utilizable != nullptr) *utilizable = true;
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Idioma")));
  setWindowIcon(IconoAplicacion());

  auto* principal = new QVBoxLayout(this);
  auto* cabecera = new QHBoxLayout();
  auto* icono = new QLabel(this);
  icono->setPixmap(IconoRecurso(IDI_IDIOMAS).pixmap(32, 32));
  icono->setAlignment(Qt::AlignTop);
  PonIdControl(icono, 110);
  auto* info = new QLabel(QStringLiteral(TEXTO_ENTORNO("tkMsgINFODLGIDIOMAS")), this);
  info->setWordWrap(true);
  PonIdControl(info, 1002);
  cabecera->addWidget(icono);
  cabecera->addWidget(info, 1);
  principal->addLayout(cabecera);

  auto* grupo = new QGroupBox(QStringLiteral(TEXTO_ENTORNO("Idioma actual y disponibles")), this);
  PonIdControl(grupo, ID_ESTATICO);
  auto* rejilla = new QGridLayout(grupo);
  auto* disponibles = new QLabel(QStringLiteral(TEXTO_ENTORNO("Disponibles:")), grupo);
  PonIdControl(disponibles, ID_ESTATICO);
  lista_ = new QListWidget(grupo);
  PonIdControl(lista_, 1000);
  auto* etiqueta_actual = new QLabel(QStringLiteral(TEXTO_ENTORNO("Actual:")), grupo);
  PonIdControl(etiqueta_actual, ID_ESTATICO);
  actual_ = new QLabel(grupo);
  // OnEditar finds this label again by the id 1001, so the two must change together.
  PonIdControl(actual_, 1001);
  // The chosen language stands out in blue.
  QPalette paleta = actual_->palette();
  paleta.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
  actual_->setPalette(paleta);
  auto* boton_actual = new QPushButton(QStringLiteral(TEXTO_ENTORNO("Actual")), grupo);
  PonIdControl(boton_actual, 3);
  rejilla->addWidget(disponibles, 0, 0);
  rejilla->addWidget(lista_, 1, 0, 3, 1);
  rejilla->addWidget(etiqueta_actual, 0, 1);
  rejilla->addWidget(actual_, 1, 1);
  rejilla->addWidget(boton_actual, 2, 1, Qt::AlignTop);
  principal->addWidget(grupo);

  auto* editar = new QPushButton(QStringLiteral(TEXTO_ENTORNO("&Editar")), this);
  PonIdControl(editar, 1003);
  editar->hide();
  auto* regla = new QLineEdit(this);
  PonIdControl(regla, 1059);
  regla->hide();
  auto* botones = new QHBoxLayout();
  botones->addWidget(editar);
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);

  connect(boton_actual, &QPushButton::clicked, this, &CDlgIdiomas::OnActual);
  connect(editar, &QPushButton::clicked, this, &CDlgIdiomas::OnEditar);
  // A double click takes the same path as the hidden edit button, including its check of the
  // special keys.
  connect(lista_, &QListWidget::itemDoubleClicked, this, &CDlgIdiomas::OnEditar);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgIdiomas::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &CDlgIdiomas::OnCancel);

  regla->setText(QStringLiteral("01234567890123456789012345678901234567890123456789"));
  TraduceVentana(this);
  TraduceVentana(grupo);
  for (int i = 0; i < NumIdiomas(); ++i) {
    auto* fila = new QListWidgetItem(QString::fromUtf8(NombreIdioma(i)), lista_);
    // The row carries its language id, which need not match its position in the list.
    fila->setData(Qt::UserRole, IdIdioma(i));
  }
  // Accepting without touching anything returns the current language. If no row has that id,
  // nothing is selected and the label stays empty.
  elegido_ = IdiomaActual();
  for (int i = 0; i < lista_->count(); ++i) {
    if (lista_->item(i)->data(Qt::UserRole).toInt() == elegido_) {
      lista_->setCurrentRow(i);
      actual_->setText(lista_->item(i)->text());
    }
  }
  lista_->setFocus();
  resize(sizeHint().expandedTo(QSize(320, 300)));
}

int CDlgIdiomas::Ejecuta() {
  // Reset on each run, so closing the dialog without passing through OnOK, with Escape for
  // instance, also gives -1.
  resultado_ = -1;
  exec();
  return resultado_;
}

// Selecting a row is not enough to choose it: this copies its id and name into the pending choice.
// Without a current row the earlier choice stands.
void CDlgIdiomas::OnActual() {
  QListWidgetItem* fila = lista_->currentItem();
  if (fila == nullptr) return;
  elegido_ = fila->data(Qt::UserRole).toInt();
  actual_->setText(fila->text());
}

void CDlgIdiomas::OnEditar() {
  if (!TeclasEspeciales()) return;
  if (QListWidgetItem* fila = lista_->currentItem()) elegido_ = fila->data(Qt::UserRole).toInt();
  auto* estatico = qobject_cast<QLabel*>(ItemDialogo(this, 1001));
  ASERCION_TEXTO(estatico != nullptr, "p_static != NULL");
  const std::string nombre = estatico != nullptr ? estatico->text().toStdString() : std::string();
  const TarsyCfg* cfg = ObtenTarsyCfg();
  // Without a configuration the code and the index path go out as empty strings.
  const std::string codigo = cfg != nullptr ? LeeCodigoGestorIdiomas(cfg->GetPathFicheroIni()) : std::string();
  const std::string indice = cfg != nullptr ? cfg->GetPathIdiomas() : std::string();
  const std::vector<std::string> argumentos = ArgumentosEditaIdiomas(codigo, indice, nombre, elegido_);
  TrazaPrintf("EditaIdiomaLM (e.idm), command_line=%s", LineaArgumentosTraza(argumentos).c_str());
  lmCallCtrl* lm = ObtenLmCallCtrl();
  // A missing control counts as ENOENT. The success branch can therefore use lm without testing
  // it, since an error of 0 implies that it is not null.
  const int32_t error = lm != nullptr ? lm->Ejecuta(argumentos, false) : ENOENT;
  if (error != 0) {
    ErrorVerbose(error, __FILE__, __LINE__, false);
    MensajeFallo("%s", Traduce("No se ejecuta Lingotool"));
  } else {
    lm->AvisoDesarrollador();
  }
}

void CDlgIdiomas::OnOK() {
  // The result must be set before accept() ends the exec() in Ejecuta, which then returns it.
  resultado_ = elegido_;
  accept();
}

void CDlgIdiomas::OnCancel() {
  resultado_ = -1;
  reject();
}
