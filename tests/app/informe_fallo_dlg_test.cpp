// The crash report dialog against a stand-in mail program (xdg-email on
// PATH, recording its arguments) and a crash folder holding a report. The
// archive is read back with minizip's reader.

#include <sys/stat.h>
#include <unzip.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <chrono>
#include <map>
#include <thread>

#include "app/informe_fallo_dlg.h"
#include "core/traductor.h"
#include "platform/version_resource.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::DirectorioTemporal;
using prueba::VariableEntorno;

const char* const kEjecutable = "/opt/setara/Setara";

// Names and contents of the archive's entries; empty when it cannot be read.
std::map<std::string, std::string> LeeZip(const fs::path& archivo) {
  std::map<std::string, std::string> entradas;
  unzFile zip = unzOpen64(archivo.c_str());
  if (zip == nullptr) return entradas;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char nombre[256];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    std::string datos(info.uncompressed_size, '\0');
    int leido = unzReadCurrentFile(zip, datos.data(), static_cast<unsigned>(datos.size()));
    unzCloseCurrentFile(zip);
    if (leido != static_cast<int>(datos.size())) break;
    entradas[nombre] = datos;
  }
  unzClose(zip);
  return entradas;
}

class DialogoInformeFallo : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    prueba::EscribeFichero(base_ + ".DMP", "volcado");
    prueba::EscribeFichero(base_ + ".TXT", "traza");
    platform::VersionResource version;
    version.fixed.file_version_ms = 0x0002000E;  // 2.14
    version.fixed.file_version_ls = 0x00000003;  // .0.3
    platform::RegisterVersionResource(kEjecutable, version);
    InstalaCorreo(0);
  }
  void TearDown() override {
    platform::ClearRegisteredVersionResources();
    PruebaQt::TearDown();
  }

  void InstalaPrograma(const char* nombre, const std::string& cuerpo) {
    const fs::path script = programas_ / nombre;
    prueba::EscribeFichero(script, "#!/bin/sh\n" + cuerpo);
    ::chmod(script.c_str(), 0755);
  }
  void InstalaCorreo(int estado) {
    InstalaPrograma("xdg-email", "printf '%s\\0' \"$@\" > '" + (programas_ / "correo").string() + "'\nexit " +
                                     std::to_string(estado) + "\n");
  }
  std::vector<std::string> ArgumentosCorreo() const {
    std::vector<std::string> args;
    const fs::path registro = programas_ / "correo";
    if (!fs::exists(registro)) return args;
    std::string todo = prueba::LeeFichero(registro);
    std::size_t inicio = 0;
    for (std::size_t fin; (fin = todo.find('\0', inicio)) != std::string::npos; inicio = fin + 1) {
      args.push_back(todo.substr(inicio, fin - inicio));
    }
    return args;
  }
  std::vector<std::string> Ficheros() const {
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(crash_.path())) nombres.push_back(e.path().filename().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }
  std::vector<std::string> Cajas() {
    std::vector<std::string> textos;
    for (const auto& c : host().boxes()) textos.push_back(c.text);
    return textos;
  }

  DirectorioTemporal crash_;
  DirectorioTemporal programas_;
  VariableEntorno path_{"PATH", programas_.path().c_str()};
  std::string base_ = (crash_ / "CRASHMELTRIX_261211_140312_214").string();
};

TEST_F(DialogoInformeFallo, EnterAndEscapeLeaveItOpenWithTheFilesUntouched) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  EXPECT_EQ(dialogo.Titular()->text().toStdString(), "Setara ha detectado un problema y debe cerrarse.");
  for (QWidget* foco : {static_cast<QWidget*>(dialogo.Enviar()), static_cast<QWidget*>(dialogo.NoEnviar()),
                        static_cast<QWidget*>(&dialogo)}) {
    foco->setFocus();
    for (int tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(foco, static_cast<Qt::Key>(tecla));
  }
  dialogo.close();  // the window's own close button asks the same
  EXPECT_TRUE(dialogo.isVisible());
  EXPECT_EQ(dialogo.result(), 0);
  EXPECT_EQ(Ficheros(), (std::vector<std::string>{"CRASHMELTRIX_261211_140312_214.DMP",
                                                  "CRASHMELTRIX_261211_140312_214.TXT"}));
  EXPECT_TRUE(ArgumentosCorreo().empty());
}

TEST_F(DialogoInformeFallo, SendMailsTheArchiveOfBothFilesAndRemovesThem) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  dialogo.Enviar()->click();

  EXPECT_EQ(dialogo.result(), QDialog::Accepted);
  EXPECT_EQ(Ficheros(), std::vector<std::string>{"CRASHMELTRIX_261211_140312_214.ZIP"});
  EXPECT_EQ(LeeZip(base_ + ".ZIP"), (std::map<std::string, std::string>{
                                        {"CRASHMELTRIX_261211_140312_214.DMP", "volcado"},
                                        {"CRASHMELTRIX_261211_140312_214.TXT", "traza"}}));
  // An empty description: the body starts with the blank lines; one blank
  // stands for the attachment.
  EXPECT_EQ(ArgumentosCorreo(),
            (std::vector<std::string>{"--utf8", "--subject", "Error MeltrixHAZ (MiniDump)", "--body",
                                      "\n\nSetara\n\tVersión: 2.14.0.3 ", "--attach", base_ + ".ZIP",
                                      kDireccionSoporte}));
  EXPECT_TRUE(Cajas().empty());
}

TEST_F(DialogoInformeFallo, DescriptionIsCappedAndItsStartIsMailed) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  QString larga;
  for (int i = 0; i < kMaxDescripcionFallo + 100; ++i) larga += QChar('a' + i % 26);
  dialogo.Descripcion()->setPlainText(larga);
  EXPECT_EQ(dialogo.Descripcion()->toPlainText(), larga.left(kMaxDescripcionFallo));
  dialogo.Enviar()->click();
  std::vector<std::string> args = ArgumentosCorreo();
  ASSERT_GE(args.size(), 5u);
  EXPECT_EQ(args[4], larga.left(kMaxDescripcionCorreo).toStdString() + "\n\nSetara\n\tVersión: 2.14.0.3 ");
}

TEST_F(DialogoInformeFallo, AFailedSendTellsWhereTheArchiveWaits) {
  InstalaCorreo(1);
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.Descripcion()->setPlainText("abrí un fichero");
  dialogo.Enviar()->click();
  EXPECT_EQ(dialogo.result(), QDialog::Accepted);
  EXPECT_EQ(Cajas(),
            (std::vector<std::string>{"El programa de correo no pudo recibir el mensaje.",
                                      "El informe de error no pudo ser enviado\n"
                                      "El informe generado se almacena en el fichero\n\t" +
                                          base_ + ".ZIP\n\nSi desea puede enviar este fichero más adelante a la "
                                                  "siguiente dirección: \n\t" +
                                          kDireccionSoporte}));
  EXPECT_EQ(LeeZip(base_ + ".ZIP").size(), 2u);
}

TEST_F(DialogoInformeFallo, DontSendLeavesTheArchiveAndBothFiles) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  dialogo.NoEnviar()->click();
  EXPECT_EQ(dialogo.result(), QDialog::Rejected);
  EXPECT_FALSE(dialogo.isVisible());
  EXPECT_EQ(Ficheros(), (std::vector<std::string>{"CRASHMELTRIX_261211_140312_214.DMP",
                                                  "CRASHMELTRIX_261211_140312_214.TXT",
                                                  "CRASHMELTRIX_261211_140312_214.ZIP"}));
  EXPECT_EQ(LeeZip(base_ + ".ZIP").size(), 2u);
  EXPECT_EQ(Cajas(), (std::vector<std::string>{"El informe generado se almacena en el fichero\n" + base_ +
                                               ".ZIP\n\nSi desea puede enviar este fichero más adelante a la "
                                               "siguiente dirección: \n\t" +
                                               kDireccionSoporte}));
  EXPECT_TRUE(ArgumentosCorreo().empty());
}

TEST(EmpaquetaInformeFallo, AMissingFileIsSkippedAndAFailedArchiveKeepsTheFiles) {
  DirectorioTemporal crash;
  const std::string base = (crash / "CRASHMELTRIX_x").string();
  prueba::EscribeFichero(base + ".DMP", "solo volcado");
  ASSERT_TRUE(EmpaquetaInformeFallo(base, true));
  EXPECT_EQ(LeeZip(base + ".ZIP"), (std::map<std::string, std::string>{{"CRASHMELTRIX_x.DMP", "solo volcado"}}));
  EXPECT_FALSE(fs::exists(base + ".DMP"));

  // The archive cannot be made (its name is a folder): nothing is removed.
  prueba::EscribeFichero(base + ".DMP", "otra vez");
  fs::remove(base + ".ZIP");
  fs::create_directory(base + ".ZIP");
  EXPECT_FALSE(EmpaquetaInformeFallo(base, true));
  EXPECT_EQ(prueba::LeeFichero(base + ".DMP"), "otra vez");
}

TEST_F(DialogoInformeFallo, TheIconOpensTheCrashFolder) {
  const fs::path registro = programas_ / "abierto";
  InstalaPrograma("xdg-open", "printf '%s' \"$1\" > '" + registro.string() + ".tmp' && /bin/mv '" + registro.string() +
                                  ".tmp' '" + registro.string() + "'\n");
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  QTest::mouseClick(dialogo.Icono(), Qt::LeftButton);
  // The folder opener runs on its own; wait for it a bounded time.
  for (int i = 0; i < 100 && !fs::exists(registro); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(prueba::LeeFichero(registro), crash_.path().string() + "/");
}

TEST_F(DialogoInformeFallo, ATranslationPlacesTheApologyInTheHeadline) {
  prueba::EscribeWindows(cfg().GetPathIdiomas(),
                         "# índice\n00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
  const fs::path idiomas = cfg().GetPathIdm();
  prueba::EscribeWindows(idiomas / "entorno_en.txt",
                         "3\n"
                         "1, \"Setara ha detectado un problema y debe cerrarse.\", \"Setara must close. %s\"\n"
                         "2, \"Disculpen las molestias.\", \"Sorry.\"\n"
                         "3, \"Versión\", \"Version\"\n");
  prueba::EscribeWindows(idiomas / "datos_en.txt", "0\n0\n0\n0\n");
  cfg().SetIdioma(9);
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
  CDlgInformeFallo dialogo(base_, kEjecutable);
  EXPECT_EQ(dialogo.Titular()->text().toStdString(), "Setara must close. Sorry.");
  dialogo.Enviar()->click();
  ASSERT_GE(ArgumentosCorreo().size(), 5u);
  EXPECT_EQ(ArgumentosCorreo()[4], "\n\nSetara\n\tVersion: 2.14.0.3 ");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
