// Mail through the user's mail program: a stand-in xdg-email on PATH records
// the arguments it is given and ends with the status the test asks for.

#include "core/IMapi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::DirectorioTemporal;
using prueba::VariableEntorno;

// PATH is replaced by the temporary folder alone, so a mail program installed on the machine is
// not found, and a test that installs nothing has none. The script therefore names /bin/sh in
// full.
class CorreoTest : public prueba::PruebaConEntorno {
 protected:
  // An xdg-email that writes its arguments, NUL-separated, and exits so.
  void InstalaPrograma(int estado) {
    const auto script = carpeta_ / "xdg-email";
    // The redirection empties the record on each run, so a second send is read without the
    // arguments of the first. The NULs keep blanks inside an argument, such as one added to the
    // body, apart from the gaps between arguments.
    prueba::EscribeFichero(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + registro_.string() + "'\nexit " +
                                       std::to_string(estado) + "\n");
    ::chmod(script.c_str(), 0755);
  }
  std::vector<std::string> Argumentos() const {
    std::vector<std::string> args;
    std::string todo = prueba::LeeFichero(registro_);
    std::size_t inicio = 0;
    // An argument counts once its closing NUL is found, so an empty one is kept and bytes after
    // the last NUL are dropped.
    for (std::size_t fin; (fin = todo.find('\0', inicio)) != std::string::npos; inicio = fin + 1) {
      args.push_back(todo.substr(inicio, fin - inicio));
    }
    return args;
  }

  // Must stay the first member: they are built in this order, and registro_ and path_ are both
  // worked out from the folder.
  DirectorioTemporal carpeta_;
  std::filesystem::path registro_ = carpeta_ / "argumentos";
  VariableEntorno path_{"PATH", carpeta_.path().c_str()};
};

std::vector<bool> g_bloqueos;
std::vector<int> g_cursores_en_bloqueos;  // the cursor up at each call
void RegistraBloqueo(bool bloquea) {
  g_bloqueos.push_back(bloquea);
  // -2 means the current host does not record, and -1 that no cursor is up; otherwise the cursor
  // pushed last is taken.
  const auto* host = dynamic_cast<const platform::RecordingUiHost*>(&platform::CurrentUiHost());
  g_cursores_en_bloqueos.push_back(host == nullptr ? -2 : host->cursor_depth() > 0 ? host->cursors_pushed().back() : -1);
}

int g_esperas = 0;
int EsperaContada(int pid) {
  // Counts, then hands over to the blocking wait, so the child is still waited for and its result
  // still reaches the sender.
  ++g_esperas;
  return platform::WaitForChildBlocking(pid);
}

TEST_F(CorreoTest, HandsBodyWithOneBlankPerAttachmentAndTheRecipients) {
  InstalaPrograma(0);
  g_bloqueos.clear();
  g_cursores_en_bloqueos.clear();
  g_esperas = 0;
  FijaBloqueoVentanasCorreo(RegistraBloqueo);
  platform::SetChildWaiter(EsperaContada);
  CIMapi correo;
  EXPECT_EQ(correo.Error(), CIMapi::kSinError);
  ASSERT_TRUE(correo.Para("soporte@example.com"));
  ASSERT_TRUE(correo.Copia("copia@example.com"));
  ASSERT_TRUE(correo.Adjunta("/tmp/informe.ZIP", nullptr));
  correo.asunto = "Asunto";
  correo.cuerpo = "abc";
  EXPECT_TRUE(correo.Envia());
  FijaBloqueoVentanasCorreo(nullptr);
  platform::SetChildWaiter(nullptr);

  // Options come first, and the direct recipient is the bare last argument.
  EXPECT_EQ(Argumentos(), (std::vector<std::string>{"--utf8", "--subject", "Asunto", "--body", "abc ", "--attach",
                                                    "/tmp/informe.ZIP", "--cc", "copia@example.com",
                                                    "soporte@example.com"}));
  // 3 is the length of "abc" before the blank was added, and so the offset of that blank.
  EXPECT_EQ(correo.PosicionesAdjuntos(), std::vector<std::size_t>{3});
  EXPECT_EQ(g_bloqueos, (std::vector<bool>{true, false}));  // windows back on afterwards
  EXPECT_TRUE(host().boxes().empty());
  // The wait cursor is up around the whole call, and the mail program is
  // awaited through the host, which keeps the windows repainting.
  EXPECT_EQ(g_cursores_en_bloqueos, std::vector<int>(2, platform::kCursorEspera));
  EXPECT_EQ(host().cursors_pushed(), std::vector<int>{platform::kCursorEspera});
  EXPECT_EQ(host().cursor_depth(), 0);
  EXPECT_EQ(g_esperas, 1);

  // The recipients and attachments went with the mail.
  correo.cuerpo = "x";
  EXPECT_TRUE(correo.Envia());
  // The subject is kept from the first send, and with no attachment left the body gets no blank.
  EXPECT_EQ(Argumentos(), (std::vector<std::string>{"--utf8", "--subject", "Asunto", "--body", "x"}));
}

TEST_F(CorreoTest, TwoAttachmentsTakeConsecutivePositions) {
  InstalaPrograma(0);
  CIMapi correo;
  correo.Adjunta("/a", "A");
  correo.Adjunta("/b", nullptr);
  correo.cuerpo = "hola";
  EXPECT_TRUE(correo.Envia());
  // Envia changes the body in place: "hola" is 4 long, so the two blanks land at 4 and 5.
  EXPECT_EQ(correo.cuerpo, "hola  ");
  EXPECT_EQ(correo.PosicionesAdjuntos(), (std::vector<std::size_t>{4, 5}));
}

TEST_F(CorreoTest, AFailingMailProgramIsReportedAsNotSent) {
  InstalaPrograma(3);
  CIMapi correo;
  correo.cuerpo = "abc";
  EXPECT_FALSE(correo.Envia());
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].text, "El programa de correo no pudo recibir el mensaje.");
  // A failure ends the wait cursor too.
  EXPECT_EQ(host().cursors_pushed(), std::vector<int>{platform::kCursorEspera});
  EXPECT_EQ(host().cursor_depth(), 0);
}

TEST_F(CorreoTest, AMailProgramThatCannotStartIsNotValid) {
  // The file is there and executable, so the search finds it; the missing interpreter is what
  // stops it from starting. That gets another text than a bad exit status.
  prueba::EscribeFichero(carpeta_ / "xdg-email", "#!/no/such/shell\n");
  ::chmod((carpeta_ / "xdg-email").c_str(), 0755);
  CIMapi correo;
  EXPECT_FALSE(correo.Envia());
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].text, "El programa de correo no es válido.");
  EXPECT_EQ(correo.Error(), CIMapi::kErrorFuncion);
}

TEST_F(CorreoTest, WithoutMailProgramTheUserIsToldAndNothingRuns) {
  // Nothing on the path.
  CIMapi correo;
  // This box comes from the constructor, before a send is tried, and the failed Envia below adds
  // no second one.
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].text, "No hay ningún programa de correo disponible.");
  EXPECT_EQ(correo.Error(), CIMapi::kErrorCarga);
  EXPECT_EQ(correo.Error(), CIMapi::kSinError);  // reading clears it
  correo.Adjunta("/a", nullptr);
  EXPECT_FALSE(correo.Envia());
  EXPECT_EQ(host().boxes().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(registro_));
}

TEST_F(CorreoTest, PathSearchSkipsWhatCannotRun) {
  DirectorioTemporal otra;
  prueba::EscribeFichero(carpeta_ / "xdg-email", "not a program");  // not executable
  std::filesystem::create_directory(otra / "xdg-email");              // a folder
  DirectorioTemporal buena;
  prueba::EscribeFichero(buena / "xdg-email", "#!/bin/sh\n");
  ::chmod((buena / "xdg-email").c_str(), 0755);
  // In order: a file without the execute bit, an empty entry, a folder of the right name, and the
  // program that can run. The search must pass over the first three and go on.
  std::string path = carpeta_.path().string() + "::" + otra.path().string() + ":" + buena.path().string();
  VariableEntorno variable("PATH", path.c_str());
  EXPECT_EQ(BuscaEnPath("xdg-email"), (buena / "xdg-email").string());
  EXPECT_EQ(BuscaEnPath("no-existe"), "");
  EXPECT_TRUE(HayCorreoMAPI());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
