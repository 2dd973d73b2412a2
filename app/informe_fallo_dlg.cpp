#include "app/informe_fallo_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/ExceptionAttacher.h"
#include "core/IMapi.h"
#include "core/InfoVersion.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/informe_fallo.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"

const char* const kDireccionSoporte = "soporte@vantor.example";

namespace {

namespace fs = std::filesystem;

constexpr int ID_TITULAR = 1002;
constexpr int ID_ICONO = 1003;
constexpr int ID_INFO = 1004;
constexpr int ID_DESCRIPCION = 1007;
constexpr int ID_ENVIAR = 1009;
constexpr int ID_NO_ENVIAR = 1010;

}  // namespace

std::string CuerpoInformeFallo(const std::string& descripcion, const std::string& programa,
                               const std::string& version) {
  return descripcion + "\n\n" + programa + "\n\t" + std::string(Traduce("Versión")) + ": " + version;
}

void BloqueaVentanasCorreo(bool bloquea) {
  // The wait cursor is the mail's own, through the host.
  for (QWidget* ventana : QApplication::topLevelWidgets()) ventana->setEnabled(!bloquea);
}

CDlgInformeFallo::CDlgInformeFallo(const std::string& base, const std::string& ejecutable, QWidget* padre)
    : QDialog(padre), base_(base), ejecutable_(ejecutable) {
  // The report lies in the crash folder: the base name's own folder.
  carpeta_ = fs::path(base_).parent_path().string() + "/";
  setWindowTitle("Setara");
  setWindowIcon(IconoAplicacion());
  resize(435, 400);

  auto* aviso = new QLabel("Si está en pleno proceso puede perderse la información con la que esté trabajando.", this);
  PonIdControl(aviso, ID_ESTATICO);
  titular_ = new QLabel(this);
  PonIdControl(titular_, ID_TITULAR);
  auto* info = new QLabel("tkMsgINFO_VANTOR", this);
  PonIdControl(info, ID_INFO);
  icono_ = new QLabel(this);
  PonIdControl(icono_, ID_ICONO);
  icono_->setPixmap(IconoAplicacion().pixmap(32, 32));
  icono_->setCursor(Qt::PointingHandCursor);
  icono_->installEventFilter(this);
  auto* creado = new QLabel(
      "Se ha creado un informe de errores que puede enviarnos. Lo consideraremos confidencial y anónimo.", this);
  PonIdControl(creado, ID_ESTATICO);
  auto* ayuda =
      new QLabel("Para ayudarnos en la detección del error puede describir lo que estaba realizando.", this);
  PonIdControl(ayuda, ID_ESTATICO);
  descripcion_ = new QPlainTextEdit(this);
  PonIdControl(descripcion_, ID_DESCRIPCION);
  enviar_ = new QPushButton("Enviar", this);
  PonIdControl(enviar_, ID_ENVIAR);
  no_enviar_ = new QPushButton("No Enviar", this);
  PonIdControl(no_enviar_, ID_NO_ENVIAR);
  // Enter must not press a button.
  enviar_->setAutoDefault(false);
  no_enviar_->setAutoDefault(false);
  for (QLabel* l : {aviso, titular_, info, creado, ayuda}) l->setWordWrap(true);

  auto* columna = new QVBoxLayout(this);
  auto* cabecera = new QHBoxLayout;
  cabecera->addWidget(icono_, 0, Qt::AlignTop);
  auto* textos = new QVBoxLayout;
  textos->addWidget(titular_);
  textos->addWidget(info);
  cabecera->addLayout(textos, 1);
  columna->addLayout(cabecera);
  auto* raya1 = new QFrame(this);
  raya1->setFrameShape(QFrame::HLine);
  columna->addWidget(raya1);
  columna->addWidget(aviso);
  columna->addWidget(creado);
  auto* raya2 = new QFrame(this);
  raya2->setFrameShape(QFrame::HLine);
  columna->addWidget(raya2);
  columna->addWidget(ayuda);
  columna->addWidget(descripcion_, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(enviar_);
  botones->addWidget(no_enviar_);
  columna->addLayout(botones);

  titular_->setText(QString::fromStdString(TitularFallo(Traduce("Setara ha detectado un problema y debe cerrarse."),
                                                       "Setara ha detectado un problema y debe cerrarse.",
                                                       Traduce("Disculpen las molestias."))));
  connect(descripcion_, &QPlainTextEdit::textChanged, this, [this] { LimitaDescripcion(); });
  connect(enviar_, &QPushButton::clicked, this, [this] { OnEnviar(); });
  connect(no_enviar_, &QPushButton::clicked, this, [this] { OnNoEnviar(); });
  // The headline is translated already; the rest of the texts now.
  const QString titular = titular_->text();
  TraduceVentana(this);
  titular_->setText(titular);
}

void CDlgInformeFallo::LimitaDescripcion() {
  const QString texto = descripcion_->toPlainText();
  if (texto.size() <= kMaxDescripcionFallo) return;
  QSignalBlocker bloqueo(descripcion_);
  descripcion_->setPlainText(texto.left(kMaxDescripcionFallo));
  descripcion_->moveCursor(QTextCursor::End);
}

std::string CDlgInformeFallo::TextoFicheroGuardado(const std::string& separador) const {
  // One translation at a time: the translator answers in one shared buffer.
  std::string texto = Traduce("El informe generado se almacena en el fichero");
  texto += separador + base_ + ".ZIP\n\n";
  texto += Traduce("Si desea puede enviar este fichero más adelante a la siguiente dirección");
  texto += ": \n\t";
  texto += kDireccionSoporte;
  return texto;
}

std::string CDlgInformeFallo::TextoFicheroNoGuardado(int error, const std::string& fichero) const {
  const std::string archivo = base_ + ".ZIP";
  // The archive could not be written, or a report file could not be read.
  std::string texto = fichero.empty() || fichero == archivo
                          ? Formato(TraduceFormato("No se puede escribir %s"), archivo.c_str())
                          : Formato(TraduceFormato("No se puede leer %s"), fichero.c_str());
  texto += ": " + MotivoFalloEscritura(error) + "\n\n";
  texto += Traduce("El informe queda en los ficheros");
  // Only files that hold something: a FIFO or a device there holds no report.
  for (const char* tipo : {".DMP", ".TXT"}) {
    std::error_code ec;
    if (fs::is_regular_file(base_ + tipo, ec)) texto += "\n\t" + base_ + tipo;
  }
  texto += "\n\n";
  texto += Traduce("Si desea puede enviar estos ficheros más adelante a la siguiente dirección");
  texto += ": \n\t";
  texto += kDireccionSoporte;
  return texto;
}

void CDlgInformeFallo::OnEnviar() {
  const std::string descripcion = descripcion_->toPlainText().left(kMaxDescripcionCorreo).toStdString();
  std::string version;
  CInfoVersion info(ejecutable_.c_str());
  info.TextoVersion(&version);
  const std::string programa = fs::path(ejecutable_).stem().string();

  CIMapi correo;
  correo.Para(kDireccionSoporte);
  correo.asunto = "Error MeltrixHAZ (MiniDump)";
  const std::string archivo = base_ + ".ZIP";
  int error = 0;
  std::string fallido;
  const bool empaquetado = EmpaquetaInformeFallo(base_, true, &error, &fallido);
  // Without the archive the files themselves go with the mail: those that
  // are files (the mail program would wait on a FIFO).
  if (empaquetado) {
    correo.Adjunta(archivo.c_str(), nullptr);
  } else {
    for (const char* tipo : {".DMP", ".TXT"}) {
      const std::string fichero = base_ + tipo;
      std::error_code ec;
      if (fs::is_regular_file(fichero, ec)) correo.Adjunta(fichero.c_str(), nullptr);
    }
  }
  correo.cuerpo = CuerpoInformeFallo(descripcion, programa, version);
  if (!correo.Envia()) {
    // One translation at a time: each is copied before the next is asked.
    std::string texto = Traduce("El informe de error no pudo ser enviado");
    texto += "\n";
    texto += empaquetado ? TextoFicheroGuardado("\n\t") : TextoFicheroNoGuardado(error, fallido);
    MensajeFallo("%s", texto.c_str());
  }
  done(QDialog::Accepted);
}

void CDlgInformeFallo::OnNoEnviar() {
  // The message names the archive: it is made here too, the files stay. An
  // archive that could not be made is never said to hold the report.
  int error = 0;
  std::string fallido;
  const bool guardado = EmpaquetaInformeFallo(base_, false, &error, &fallido);
  std::string texto = guardado ? TextoFicheroGuardado("\n") : TextoFicheroNoGuardado(error, fallido);
  if (texto.size() > 2000) texto.resize(2000);
  // Where the report is kept is a notice; a report that could not be kept
  // a failure.
  if (guardado) {
    MensajeBoxCadena(texto);
  } else {
    MensajeFallo("%s", texto.c_str());
  }
  done(QDialog::Rejected);
}

void CDlgInformeFallo::OnIcono() {
  QProcess::startDetached("xdg-open", {QString::fromStdString(carpeta_)});
}

bool CDlgInformeFallo::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == icono_ && evento->type() == QEvent::MouseButtonRelease) {
    OnIcono();
    return true;
  }
  return QDialog::eventFilter(objeto, evento);
}
