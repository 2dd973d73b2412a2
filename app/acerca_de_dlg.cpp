/*
 * Shows the about box and starts the system information tool behind its "SysInfo..." button. The
 * constructor builds the widgets in code, fills the folder fields from the TarsyCfg that
 * ObtenTarsyCfg returns, translates the whole window and only then writes the version lines. The
 * button leads to LanzaInfoSistema, which first tries the tool by its bare name and turns to the
 * registry through BuscaRutaMSInfo only when that start fails.
 */
#include "app/acerca_de_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

namespace {

// A text value of HKEY_LOCAL_MACHINE, without its closing NUL.
bool LeeTextoMaquina(const char* subclave, const char* nombre, std::string* texto) {
  // False covers a missing value as well as one of another type. In both cases texto keeps what it
  // had, so BuscaRutaMSInfo can try a second value with the same string.
  platform::RegistryValue valor;
  if (!platform::Registry().ReadValue(platform::RegistryRoot::kLocalMachine, subclave, nombre, &valor) ||
      valor.type != platform::RegistryType::kString) {
    return false;
  }
  texto->assign(valor.data.begin(), valor.data.end());
  // The stored bytes may hold a terminator. Left inside the string, it would hide from c_str() the
  // tool's name that BuscaRutaMSInfo may add after it.
  if (const std::size_t fin = texto->find('\0'); fin != std::string::npos) texto->resize(fin);
  return true;
}

bool Arranca(const std::string& programa) {
  // An argument vector and no shell; the tool runs on by itself.
  return QProcess::startDetached(QString::fromStdString(programa), {});
}

void Caja(const std::string& texto) {
  platform::MessageBoxRequest r;
  r.text = texto;
  r.caption = NombreAplicacion();
  r.style = MB_OK | MB_ICONWARNING;
  MuestraCajaMensaje(r);
}

// A null valor gives an empty field. The cursor is put at the start so that a path longer than the
// field shows its beginning.
QLineEdit* Campo(QWidget* padre, QGridLayout* rejilla, int fila, const char* etiqueta, int id, const char* valor) {
  auto* e = new QLabel(QString::fromUtf8(etiqueta), padre);
  PonIdControl(e, ID_ESTATICO);
  auto* campo = new QLineEdit(QString::fromUtf8(valor != nullptr ? valor : ""), padre);
  campo->setReadOnly(true);
  campo->setCursorPosition(0);
  PonIdControl(campo, id);
  rejilla->addWidget(e, fila, 0);
  rejilla->addWidget(campo, fila, 1);
  return campo;
}

}  // namespace

bool BuscaRutaMSInfo(std::string* path) {
  std::string ruta;
  // A "Path" that is present but empty does not lead to the second value; it ends in false below.
  // With the folder "/opt/info" in "MSInfo" the result is "/opt/info/hardinfo".
  if (!LeeTextoMaquina("Software\\Microsoft\\Shared Tools\\MSInfo", "Path", &ruta)) {
    if (!LeeTextoMaquina("Software\\Microsoft\\Shared Tools Location", "MSInfo", &ruta)) return false;
    ruta += "/";
    ruta += kProgramaInfoSistema;
  }
  struct stat st {};
  // The result is handed over only after stat succeeds, so a failed search leaves the caller's
  // string alone. A null path just asks whether the tool is there.
  if (ruta.empty() || ::stat(ruta.c_str(), &st) != 0) return false;
  if (path != nullptr) *path = ruta;
  return true;
}

void LanzaInfoSistema() {
  if (Arranca(kProgramaInfoSistema)) return;
  std::string ruta;
  if (!BuscaRutaMSInfo(&ruta)) {
    Caja(Formato("Cannot locate \"%s\" !", kProgramaInfoSistema));
    return;
  }
  // The path exists at this point, so a failure is one of execution and gets its own message. The
  // trace records the path because the box names only the tool.
  if (!Arranca(ruta)) {
    TrazaPrintf("No arranca %s", ruta.c_str());
    Caja(Formato("Error executing \"%s\" !", kProgramaInfoSistema));
  }
}

CDlgAcercaDe::CDlgAcercaDe(QWidget* padre) : QDialog(padre) {
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Acerca de Meltrix...")));
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  const TarsyCfg* cfg = ObtenTarsyCfg();
  // Without a configuration the getters are not called and an empty text stands in, so the box
  // still opens, with blank folders and versions such as "Setara: []".
  const auto valor = [cfg](const char* (TarsyCfg::*leer)() const) { return cfg != nullptr ? (cfg->*leer)() : ""; };

  auto* principal = new QVBoxLayout(this);
  auto* cabecera = new QHBoxLayout();
  auto* icono = new QLabel(this);
  icono->setPixmap(IconoRecurso(IDI_APLICACION).pixmap(32, 32));
  icono->setAlignment(Qt::AlignTop);
  PonIdControl(icono, ID_ESTATICO);
  auto* versiones = new QVBoxLayout();
  auto* linea = new QLabel(QStringLiteral(TEXTO_ENTORNO("Comunicaciones con relés de protección")), this);
  PonIdControl(linea, ID_ESTATICO);
  versiones->addWidget(linea);
  const struct {
    int id;
    const char* nombre;
    const char* (TarsyCfg::*leer)() const;
  } kVersiones[] = {{1111, "Setara", &TarsyCfg::GetVersionPrograma},
                    {1112, "DataBase", &TarsyCfg::GetVersionBaseDatos},
                    {1113, "Brimwell", &TarsyCfg::GetVersionBrimwell}};
  // One slot for each row of kVersiones, in that table's order; a fourth row would need a fourth
  // slot.
  QLabel* etiquetas[3] = {};
  int n = 0;
  for (const auto& v : kVersiones) {
    // Left empty until the translation is done, which would take them for keys.
    etiquetas[n] = new QLabel(this);
    PonIdControl(etiquetas[n], v.id);
    versiones->addWidget(etiquetas[n++]);
  }
  cabecera->addWidget(icono);
  cabecera->addLayout(versiones, 1);
  principal->addLayout(cabecera);

  auto* grupo = new QGroupBox(QStringLiteral(TEXTO_ENTORNO("Información del sistema")), this);
  PonIdControl(grupo, ID_ESTATICO);
  auto* rejilla = new QGridLayout(grupo);
  const struct {
    const char* etiqueta;
    int id;
    const char* (TarsyCfg::*leer)() const;
  } kCarpetas[] = {{"DataBase", 1002, &TarsyCfg::GetPathPrp}, {"Langs", 1005, &TarsyCfg::GetPathIdm},
                   {"Configs", 1006, &TarsyCfg::GetPathCfgs}, {"ini", 1001, &TarsyCfg::GetPathIni},
                   {"tmp", 1003, &TarsyCfg::GetPathTmp},      {"Crash", 1007, &TarsyCfg::GetPathCrash},
                   {"Brimwell", 1004, &TarsyCfg::GetPathBrimwell}, {"App", 1000, &TarsyCfg::GetPathExe}};
  int fila = 0;
  for (const auto& c : kCarpetas) Campo(grupo, rejilla, fila++, c.etiqueta, c.id, valor(c.leer));
  principal->addWidget(grupo);

  auto* botones = new QHBoxLayout();
  auto* sysinfo = new QPushButton(QStringLiteral("SysInfo..."), this);
  PonIdControl(sysinfo, 1054);
  auto* aceptar = new QPushButton(QStringLiteral(TEXTO_ENTORNO("Aceptar")), this);
  PonIdControl(aceptar, ID_ACEPTAR);
  aceptar->setDefault(true);
  botones->addWidget(sysinfo);
  botones->addStretch(1);
  botones->addWidget(aceptar);
  principal->addLayout(botones);
  connect(sysinfo, &QPushButton::clicked, this, &CDlgAcercaDe::OnSysInfo);
  connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);

  TraduceVentana(this);
  // The labels are walked again in the order they were made, so each gets its own row's text: a
  // program version "2.1" reads "Setara: [2.1]".
  n = 0;
  for (const auto& v : kVersiones) {
    etiquetas[n++]->setText(QString::fromUtf8(std::string(v.nombre) + ": [" + valor(v.leer) + "]"));
  }
  setMinimumWidth(560);
}
