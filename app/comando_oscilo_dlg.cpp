/*
 * Runs the dialog that edits the oscillography viewer's command line and carries the result back
 * to the configuration. ComandoVisorOscilos copies both texts out of TarsyCfg into local strings
 * and hands their addresses to CDlgComandoOscilo, which writes to them only in OnOK, so a
 * cancelled dialog changes nothing. Inside the dialog the two line edits hold the working state:
 * OnExaminar replaces the command, OnAnadeMacro extends the arguments. After acceptance the two
 * texts are stored one by one, and each refusal gets its own message box.
 */
#include "app/comando_oscilo_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <vector>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/ui_host.h"

namespace {

// QString and std::string meet as UTF-8 here: this reads such bytes, and toStdString in the
// handlers produces them again, so accented text survives the round trip.
QString DeUtf8(const std::string& texto) {
  return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// The macro names the configuration lists, in its order.
std::vector<std::string> MacrosVisor() {
  char buffer[128] = {};
  int cuenta = 0;
  std::vector<std::string> macros;
  // A non-zero result means the list could not be had; the combo box then stays empty and the rest
  // of the dialog still works.
  if (TarsyCfg::ListaMacrosVisor(&cuenta, buffer, sizeof buffer) != 0) return macros;
  // The names lie one after another in the buffer, each ended by a NUL. With "AB", NUL, "C", NUL
  // and a count of 2, p advances 3 bytes after "AB" and stands on "C". The walk relies on the
  // count, since nothing else marks the end of the list.
  const char* p = buffer;
  for (int i = 0; i < cuenta; ++i) {
    macros.emplace_back(p);
    p += macros.back().size() + 1;
  }
  return macros;
}

// A text the configuration did not take: the box is headed by its field.
void AvisaRechazado(const char* etiqueta) {
  platform::MessageBoxRequest r;
  r.owner = platform::MainWindow();
  // The label arrives as an untranslated key and is translated here, so the caption matches the
  // field's label in the dialog.
  r.caption = Traduce(etiqueta);
  r.text = Formato(TraduceFormato("Texto demasiado largo: %d caracteres como máximo"),
                   static_cast<int>(TarsyCfg::kTamTexto - 1));
  r.style = MB_OK | MB_ICONWARNING;
  MuestraCajaMensaje(r);
}

}  // namespace

CDlgComandoOscilo::CDlgComandoOscilo(QWidget* padre, std::string* comando, std::string* argumentos)
    : QDialog(padre), salida_comando_(comando), salida_argumentos_(argumentos) {
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Configuración del Visualizador de Oscilos")));
  setWindowIcon(IconoRecurso(IDI_APLICACION));

  auto* principal = new QVBoxLayout(this);
  auto* rejilla = new QGridLayout();
  auto* etiqueta_comando = new QLabel(QStringLiteral(TEXTO_ENTORNO("Comando:")), this);
  PonIdControl(etiqueta_comando, ID_ESTATICO);
  comando_ = new QLineEdit(this);
  PonIdControl(comando_, IDC_COMANDO_VISOR);
  auto* examinar = new QPushButton(QStringLiteral("..."), this);
  PonIdControl(examinar, IDC_EXAMINAR_VISOR);
  auto* etiqueta_argumentos = new QLabel(QStringLiteral(TEXTO_ENTORNO("Argumentos:")), this);
  PonIdControl(etiqueta_argumentos, ID_ESTATICO);
  argumentos_ = new QLineEdit(this);
  PonIdControl(argumentos_, IDC_ARGUMENTOS_VISOR);
  auto* anade = new QPushButton(QStringLiteral("<--"), this);
  PonIdControl(anade, IDC_ANADE_MACRO);
  macros_ = new QComboBox(this);
  PonIdControl(macros_, IDC_MACROS_VISOR);
  rejilla->addWidget(etiqueta_comando, 0, 0);
  rejilla->addWidget(comando_, 0, 1);
  rejilla->addWidget(examinar, 0, 2);
  rejilla->addWidget(etiqueta_argumentos, 1, 0);
  rejilla->addWidget(argumentos_, 1, 1);
  rejilla->addWidget(anade, 1, 2);
  rejilla->addWidget(macros_, 1, 3);
  rejilla->setColumnStretch(1, 1);
  principal->addLayout(rejilla);
  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);

  connect(examinar, &QPushButton::clicked, this, &CDlgComandoOscilo::OnExaminar);
  connect(anade, &QPushButton::clicked, this, &CDlgComandoOscilo::OnAnadeMacro);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgComandoOscilo::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);

  // The translation pass runs before the fields and the combo box are filled, so it meets the
  // fixed labels and not the user's command, arguments or macro names.
  TraduceVentana(this);
  // Either pointer may be null: the field then starts empty, and OnOK skips writing it back.
  argumentos_->setText(DeUtf8(argumentos != nullptr ? *argumentos : std::string()));
  comando_->setText(DeUtf8(comando != nullptr ? *comando : std::string()));
  const std::vector<std::string> macros = MacrosVisor();
  // Each entry carries its position in the configuration's list as item data, next to the text
  // that OnAnadeMacro inserts.
  for (std::size_t i = 0; i < macros.size(); ++i) macros_->addItem(DeUtf8(macros[i]), static_cast<int>(i));
  AjustaCombo(macros_, macros_->count());
  macros_->setCurrentIndex(0);
  comando_->setFocus();
  setMinimumWidth(560);
}

void CDlgComandoOscilo::OnAnadeMacro() {
  // The blank is put in front even when the arguments are empty, so a macro X added to an empty
  // field gives " X". The macro goes to the end of the text, not to the cursor.
  argumentos_->setText(argumentos_->text() + QLatin1Char(' ') + macros_->currentText());
}

void CDlgComandoOscilo::OnExaminar() {
  platform::OpenFilesRequest r;
  r.owner = platform::MainWindow();
  r.executables = true;
  // The dialog opens where the present command points: "/opt/visor/ver" gives the folder
  // "/opt/visor" and the name "ver". A bare "ver" has no parent path, so initial_folder keeps its
  // default.
  const std::filesystem::path actual = comando_->text().toStdString();
  if (actual.has_parent_path()) r.initial_folder = actual.parent_path().string();
  r.file_name = actual.filename().string();
  std::vector<platform::ChosenFile> elegidos;
  // Cancelling, or an answer without files, leaves the command as it was.
  if (platform::CurrentUiHost().AskOpenFiles(r, &elegidos) != IDOK || elegidos.empty()) return;
  // Only the first chosen file counts, and its full path replaces the whole field, including
  // whatever was typed after the program name.
  comando_->setText(DeUtf8((std::filesystem::path(elegidos.front().folder) / elegidos.front().name).string()));
}

void CDlgComandoOscilo::OnOK() {
  if (salida_argumentos_ != nullptr) *salida_argumentos_ = argumentos_->text().toStdString();
  if (salida_comando_ != nullptr) *salida_comando_ = comando_->text().toStdString();
  accept();
}

void ComandoVisorOscilos(QWidget* padre) {
  TarsyCfg* cfg = ObtenTarsyCfg();
  // Without a loaded configuration there is nothing to edit, so the command ends before a dialog
  // appears.
  if (cfg == nullptr) return;
  // The file's "VACANTE" means no viewer: the field shows it empty, and an
  // empty field keeps that word in the file.
  std::string comando = cfg->HayVisorOscilos() ? cfg->GetVisorOscilos() : "";
  std::string argumentos = cfg->GetArgumentosVisor();
  CDlgComandoOscilo dialogo(padre, &comando, &argumentos);
  if (dialogo.exec() != QDialog::Accepted) return;
  // A command of only blanks and tabs counts as empty too: find_first_not_of finds no other
  // character and returns npos.
  if (comando.find_first_not_of(" \t") == std::string::npos) comando = "VACANTE";
  // A negative result is a refusal. The second call does not depend on the first, so arguments
  // that fit are stored even when the command was too long.
  if (cfg->SetVisorOscilos(comando.c_str()) < 0) AvisaRechazado(TEXTO_ENTORNO("Comando:"));
  if (cfg->SetArgumentosVisor(argumentos.c_str()) < 0) AvisaRechazado(TEXTO_ENTORNO("Argumentos:"));
}
