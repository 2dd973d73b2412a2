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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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

// SetUp registers the version under this same string and the tests hand it to the dialog, which is
// how the mail body comes to show 2.14.0.3. The two uses must keep matching.
const char* const kEjecutable = "/opt/setara/Setara";

// Names and contents of the archive's entries; empty when it cannot be read.
std::map<std::string, std::string> LeeZip(const fs::path& archivo) {
  // A failure part-way ends the loop but keeps the entries read so far, so the tests compare the
  // whole map or its size rather than look up one entry.
  std::map<std::string, std::string> entradas;
  unzFile zip = unzOpen64(archivo.c_str());
  if (zip == nullptr) return entradas;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    // minizip ends the name with a null byte when it is shorter than the buffer. The longest names
    // here, such as CRASHMELTRIX_261211_140312_214.DMP, take 34 characters.
    char nombre[256];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    std::string datos(info.uncompressed_size, '\0');
    // The buffer has the entry's full uncompressed size, so one read should fill it. An error
    // comes back negative and fails the comparison below like a short read does; an empty entry
    // reads 0 of 0 and is kept.
    int leido = unzReadCurrentFile(zip, datos.data(), static_cast<unsigned>(datos.size()));
    unzCloseCurrentFile(zip);
    if (leido != static_cast<int>(datos.size())) break;
    // Two entries of one name would fall together here, so a map of size 2 means two differently
    // named files.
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
    // The high 16 bits hold the first number and the low 16 the second: 0x0002 is 2 and 0x000E is
    // 14. The next field splits the same way into 0 and 3.
    version.fixed.file_version_ms = 0x0002000E;  // 2.14
    version.fixed.file_version_ls = 0x00000003;  // .0.3
    platform::RegisterVersionResource(kEjecutable, version);
    // Mail succeeds unless a test says otherwise; a later InstalaCorreo(1) writes over this
    // script.
    InstalaCorreo(0);
  }
  void TearDown() override {
    // The registration is made through a free function and does not go with the fixture object, so
    // it has to be undone here.
    platform::ClearRegisteredVersionResources();
    PruebaQt::TearDown();
  }

  // Puts a shell script under the given name in the PATH folder, where a lookup by bare name finds
  // it. The mode must be set after writing, since the script cannot be run without its execute
  // bits.
  void InstalaPrograma(const char* nombre, const std::string& cuerpo) {
    const fs::path script = programas_ / nombre;
    prueba::EscribeFichero(script, "#!/bin/sh\n" + cuerpo);
    ::chmod(script.c_str(), 0755);
  }
  // Installs a mail program that records its arguments first and exits with the given status
  // afterwards, so a failed send can still be checked for what it carried. The redirection
  // truncates the record, which therefore holds the last call alone.
  void InstalaCorreo(int estado) {
    // The shell's printf repeats its format for each argument, ending each with a null byte. No
    // argument can contain one, whereas the mail body does contain line breaks. The single quotes
    // around the path require that it has none itself.
    InstalaPrograma("xdg-email", "printf '%s\\0' \"$@\" > '" + (programas_ / "correo").string() + "'\nexit " +
                                     std::to_string(estado) + "\n");
  }
  std::vector<std::string> ArgumentosCorreo() const {
    std::vector<std::string> args;
    const fs::path registro = programas_ / "correo";
    // No record means the mail program was never run, which is what the tests that expect no mail
    // rely on.
    if (!fs::exists(registro)) return args;
    std::string todo = prueba::LeeFichero(registro);
    std::size_t inicio = 0;
    // Takes the text up to each null byte and goes on just after it. For "ab", null, null it
    // yields "ab" and then an empty argument, so empty arguments keep their place.
    for (std::size_t fin; (fin = todo.find('\0', inicio)) != std::string::npos; inicio = fin + 1) {
      args.push_back(todo.substr(inicio, fin - inicio));
    }
    return args;
  }
  std::vector<std::string> Ficheros() const {
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(crash_.path())) nombres.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list. Hidden
    // names are listed too, and a leftover working file would therefore break the comparison.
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
  // Members are built in the order they are declared: the two folders must stand above path_ and
  // base_, which take their paths from them. Destruction runs the other way, so path_ goes before
  // the folder it names.
  VariableEntorno path_{"PATH", programas_.path().c_str()};
  // The report's path without extension; the tests add .DMP, .TXT or .ZIP to it.
  std::string base_ = (crash_ / "CRASHMELTRIX_261211_140312_214").string();
};

TEST_F(DialogoInformeFallo, EnterAndEscapeLeaveItOpenWithTheFilesUntouched) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  EXPECT_EQ(dialogo.Titular()->text().toStdString(), "Setara ha detectado un problema y debe cerrarse.");
  // A plain QDialog would press its default button on Return or Enter and reject on Escape. All
  // three keys are sent to both buttons and to the dialog itself, nine presses in all.
  for (QWidget* foco : {static_cast<QWidget*>(dialogo.Enviar()), static_cast<QWidget*>(dialogo.NoEnviar()),
                        static_cast<QWidget*>(&dialogo)}) {
    foco->setFocus();
    for (int tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(foco, static_cast<Qt::Key>(tecla));
  }
  dialogo.close();  // the window's own close button asks the same
  EXPECT_TRUE(dialogo.isVisible());
  // 0 is also the value of QDialog::Rejected, so this shows that nothing was accepted; the
  // visibility check above is what shows the dialog was not dismissed.
  EXPECT_EQ(dialogo.result(), 0);
  EXPECT_EQ(Ficheros(), (std::vector<std::string>{"CRASHMELTRIX_261211_140312_214.DMP",
                                                  "CRASHMELTRIX_261211_140312_214.TXT"}));
  EXPECT_TRUE(ArgumentosCorreo().empty());
}

TEST_F(DialogoInformeFallo, SendMailsTheArchiveOfBothFilesAndRemovesThem) {
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.show();
  // click() runs the handlers before it returns, and the checks follow without any wait: packing,
  // mailing and removal must all be done within the click.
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
  // Goes 100 characters past the limit with the letters a to z repeating, so that a cut at the
  // wrong place shows up as different text.
  for (int i = 0; i < kMaxDescripcionFallo + 100; ++i) larga += QChar('a' + i % 26);
  dialogo.Descripcion()->setPlainText(larga);
  EXPECT_EQ(dialogo.Descripcion()->toPlainText(), larga.left(kMaxDescripcionFallo));
  dialogo.Enviar()->click();
  std::vector<std::string> args = ArgumentosCorreo();
  // Stops the test before args[4], the body, is read out of range. The four before it are --utf8,
  // --subject, the subject and --body.
  ASSERT_GE(args.size(), 5u);
  // The mail has a limit of its own, separate from the edit field's. The text is plain ASCII, so
  // characters and bytes count the same.
  EXPECT_EQ(args[4], larga.left(kMaxDescripcionCorreo).toStdString() + "\n\nSetara\n\tVersión: 2.14.0.3 ");
}

TEST_F(DialogoInformeFallo, AFailedSendTellsWhereTheArchiveWaits) {
  InstalaCorreo(1);
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.Descripcion()->setPlainText("abrí un fichero");
  dialogo.Enviar()->click();
  // The result tells which button was chosen, not whether the mail went out: it is Accepted here
  // as well.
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
  // Unlike a successful send, declining makes the archive without removing the two files it was
  // made from.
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

// What stands at the archive's name and is not the user's regular file: a
// FIFO, a device node (made in the test's folder), a folder, a link another
// user planted in a sticky world-writable folder. Each is refused at once
// with its reason and left as it was, the report's files kept; through the
// user's own link the file it names takes the archive.
TEST(EmpaquetaInformeFallo, WhatIsNotARegularFileAtTheArchivesNameIsRefusedAndLeftAsItWas) {
  DirectorioTemporal crash;
  ASSERT_EQ(::chmod(crash.path().c_str(), 01777), 0);
  const fs::path victima = crash / "victima";
  prueba::EscribeFichero(victima, "precious data");
  // Returns the reason the device could not be made, empty when it was; the device's case and its
  // checks depend on that.
  const std::string sin_dispositivo = prueba::CreaDispositivo(crash / "nodo.ZIP", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(crash / "nodo.ZIP");
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so code that
  // opened it carelessly would hang rather than fail.
  ASSERT_EQ(::mkfifo((crash / "tubo.ZIP").c_str(), 0600), 0);
  fs::create_directory(crash / "carpeta.ZIP");
  fs::create_symlink(victima, crash / "ajeno.ZIP");
  // lchown changes the owner of the link itself and leaves victima alone. It needs privilege;
  // without it this case is dropped and the test ends as skipped.
  const bool hay_ajeno = ::lchown((crash / "ajeno.ZIP").c_str(), 54321, 54321) == 0;
  struct Caso {
    const char* base;
    int error;
  };
  std::vector<Caso> casos = {{"tubo", ENOTSUP}, {"carpeta", EISDIR}};
  if (sin_dispositivo.empty()) casos.push_back({"nodo", ENOTSUP});
  if (hay_ajeno) casos.push_back({"ajeno", EACCES});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.base);
    const std::string base = (crash / c.base).string();
    prueba::EscribeFichero(base + ".DMP", "volcado");
    prueba::EscribeFichero(base + ".TXT", "traza");
    int error = 0;
    // With true, a successful packing removes the files it packed, so finding both afterwards
    // shows that the refusal came before any removal.
    EXPECT_FALSE(EmpaquetaInformeFallo(base, true, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(prueba::LeeFichero(base + ".DMP"), "volcado");
    EXPECT_EQ(prueba::LeeFichero(base + ".TXT"), "traza");
  }
  // symlink_status looks at the name without following a link or opening anything; reading the
  // FIFO to check it would block.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(crash / "tubo.ZIP")));
  EXPECT_TRUE(fs::is_empty(crash / "carpeta.ZIP"));
  EXPECT_TRUE(fs::is_symlink(crash / "ajeno.ZIP"));
  EXPECT_EQ(prueba::LeeFichero(victima), "precious data");
  if (sin_dispositivo.empty()) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(crash / "nodo.ZIP")));
    EXPECT_FALSE(vigia.Escrito()) << vigia.Motivo();
  }
  // The user's own link: the file it names is the archive.
  fs::create_symlink(victima, crash / "propio.ZIP");
  const std::string propio = (crash / "propio").string();
  prueba::EscribeFichero(propio + ".DMP", "volcado");
  // There is no propio.TXT, so the archive gets a single entry. Its bytes replace the "precious
  // data" in victima, while propio.ZIP remains a link.
  ASSERT_TRUE(EmpaquetaInformeFallo(propio, true));
  EXPECT_TRUE(fs::is_symlink(crash / "propio.ZIP"));
  EXPECT_EQ(LeeZip(victima), (std::map<std::string, std::string>{{"propio.DMP", "volcado"}}));
  // No copy is left beside any of them.
  for (const auto& e : fs::directory_iterator(crash.path())) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  // The skips stand at the end because GTEST_SKIP leaves the test: the cases that could be tried
  // have been checked by then.
  if (!hay_ajeno) GTEST_SKIP() << "no link can be given to another user";
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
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
  // The archive made above has to go first, since a folder cannot be created over an existing
  // file.
  fs::remove(base + ".ZIP");
  fs::create_directory(base + ".ZIP");
  EXPECT_FALSE(EmpaquetaInformeFallo(base, true));
  EXPECT_EQ(prueba::LeeFichero(base + ".DMP"), "otra vez");
}

// An archive that cannot be made is never said to hold the report: the box
// names the archive, why it could not be written and the files that hold
// the report, whether the user chose not to send or the mail failed.
TEST_F(DialogoInformeFallo, AnArchiveThatCannotBeMadeIsNeverSaidToHoldTheReport) {
  const std::string resto = "\n\nEl informe queda en los ficheros\n\t" + base_ + ".DMP\n\t" + base_ +
                            ".TXT\n\nSi desea puede enviar estos ficheros más adelante a la siguiente dirección: \n\t" +
                            kDireccionSoporte;
  ASSERT_EQ(::mkfifo((base_ + ".ZIP").c_str(), 0600), 0);
  {
    // The block destroys the first dialog before the archive's name is given to something else and
    // a second dialog is opened.
    CDlgInformeFallo dialogo(base_, kEjecutable);
    dialogo.show();
    dialogo.NoEnviar()->click();
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_EQ(Cajas(), (std::vector<std::string>{"No se puede escribir " + base_ + ".ZIP: no es un fichero regular" +
                                                 resto}));
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(base_ + ".ZIP")));
  // Another user's link in the shared crash folder; the mail fails too, and
  // it carried the files themselves.
  fs::remove(base_ + ".ZIP");
  ASSERT_EQ(::chmod(crash_.path().c_str(), 01777), 0);
  const fs::path victima = programas_ / "victima";
  prueba::EscribeFichero(victima, "precious data");
  fs::create_symlink(victima, base_ + ".ZIP");
  if (::lchown((base_ + ".ZIP").c_str(), 54321, 54321) != 0) GTEST_SKIP() << "no link can be given to another user";
  // Drops the box from the first dialog, so the list compared below holds the second dialog's
  // boxes alone.
  host().Clear();
  InstalaCorreo(1);
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.Enviar()->click();
  EXPECT_EQ(dialogo.result(), QDialog::Accepted);
  EXPECT_EQ(Cajas(), (std::vector<std::string>{"El programa de correo no pudo recibir el mensaje.",
                                               "El informe de error no pudo ser enviado\nNo se puede escribir " +
                                                   base_ + ".ZIP: Permiso denegado" + resto}));
  const std::vector<std::string> args = ArgumentosCorreo();
  // With no archive to attach, the report's own file is passed to the mail program.
  EXPECT_NE(std::find(args.begin(), args.end(), base_ + ".DMP"), args.end());
  EXPECT_EQ(prueba::LeeFichero(victima), "precious data");
  EXPECT_EQ(prueba::LeeFichero(base_ + ".DMP"), "volcado");
}

// A report file that is not a file (its .DMP a FIFO or a device node): the
// archive is not made, and the box says which file could not be read and
// why, in the user's language, and lists only the file that holds the
// report; nothing waits on the FIFO, and the mail carries no such file.
TEST_F(DialogoInformeFallo, AReportFileThatIsNoFileIsNamedWithItsReasonAndNotListed) {
  const std::string dmp = base_ + ".DMP";
  fs::remove(dmp);
  ASSERT_EQ(::mkfifo(dmp.c_str(), 0600), 0);
  struct Caso {
    bool ingles;
    std::string caja;
  } casos[] = {
      {false, "No se puede leer " + dmp + ": no es un fichero regular\n\nEl informe queda en los ficheros\n\t" +
                  base_ + ".TXT\n\nSi desea puede enviar estos ficheros más adelante a la siguiente dirección: \n\t" +
                  kDireccionSoporte},
      {true, "Cannot read " + dmp + ": not a regular file\n\nThe report stays in the files\n\t" + base_ +
                 ".TXT\n\nYou may send these files later to the following address: \n\t" + kDireccionSoporte},
  };
  // Resets the translator when the test ends, even when a failed ASSERT leaves it early, so that
  // English does not carry over into later tests.
  struct Restaura {
    ~Restaura() { ReiniciaTraductor(); }
  } restaura;
  // Spanish has to come first: nothing in the loop goes back to it once English is loaded. English
  // is still in force for the send after the loop, where arguments and files are checked and no
  // box text.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ingles);
    if (c.ingles) {
      ASSERT_GT(cfg().InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
      ASSERT_TRUE(cfg().PreparaDirectorios());
      cfg().SetIdioma(9);
      ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
    }
    host().Clear();
    CDlgInformeFallo dialogo(base_, kEjecutable);
    dialogo.show();
    dialogo.NoEnviar()->click();
    EXPECT_EQ(Cajas(), std::vector<std::string>{c.caja});
  }
  // The mail fails: it carried the file that holds the report, not the FIFO.
  host().Clear();
  InstalaCorreo(1);
  CDlgInformeFallo dialogo(base_, kEjecutable);
  dialogo.Enviar()->click();
  const std::vector<std::string> args = ArgumentosCorreo();
  EXPECT_NE(std::find(args.begin(), args.end(), base_ + ".TXT"), args.end());
  EXPECT_EQ(std::find(args.begin(), args.end(), dmp), args.end());
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dmp)));
  EXPECT_EQ(prueba::LeeFichero(base_ + ".TXT"), "traza");
  // The readable .TXT alone does not make an archive: a missing file is skipped, but one that is
  // there and cannot be read stops the packing.
  EXPECT_FALSE(fs::exists(base_ + ".ZIP"));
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
  // Each row pairs a number and the Spanish text with its translation. The headline's translation
  // holds a %s where the apology, itself translated by row 2, is put.
  prueba::EscribeWindows(idiomas / "entorno_en.txt",
                         "3\n"
                         "1, \"Setara ha detectado un problema y debe cerrarse.\", \"Setara must close. %s\"\n"
                         "2, \"Disculpen las molestias.\", \"Sorry.\"\n"
                         "3, \"Versión\", \"Version\"\n");
  prueba::EscribeWindows(idiomas / "datos_en.txt", "0\n0\n0\n0\n");
  // Matches the 9 that starts the English row of the index written above; it must be set before
  // InicTraductor loads the texts.
  cfg().SetIdioma(9);
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
  CDlgInformeFallo dialogo(base_, kEjecutable);
  EXPECT_EQ(dialogo.Titular()->text().toStdString(), "Setara must close. Sorry.");
  dialogo.Enviar()->click();
  ASSERT_GE(ArgumentosCorreo().size(), 5u);
  // The label "Versión" is translated by row 3, while the program's name and the number stay as
  // they are.
  EXPECT_EQ(ArgumentosCorreo()[4], "\n\nSetara\n\tVersion: 2.14.0.3 ");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
