/*
 * Exercises state that several processes share, then the parsing and progress texts built on top
 * of it. The message and semaphore tests fork a child and compare what both sides see, using a
 * pipe or the exit status to report back. The remaining tests are single-process: they split
 * status messages into position, total and text, build the language editor's arguments, and step a
 * progress object through simulated time.
 */
#include "core/globales.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/gestor_idiomas.h"
#include "platform/message_bus.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(MensajesRegistrados, SameNameSameNumberInEveryProcess) {
  const MENSAJES_REGISTRADOS& m = MensajesRegistrados();
  const unsigned numeros[] = {m.xhyperlink_clicked, m.dd_dragenter, m.dd_dragover, m.dd_dragdrop, m.dd_dragabort};
  for (unsigned n : numeros) {
    // RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF, apart from the fixed system
    // and application messages.
    EXPECT_GE(n, 0xC000u);
    EXPECT_LE(n, 0xFFFFu);
  }
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = i + 1; j < 5; ++j) EXPECT_NE(numeros[i], numeros[j]);
  }
  // Names compare without regard to case, so the lower-case spelling must give the number already
  // registered.
  EXPECT_EQ(platform::RegisterWindowMessage("wm_dd_dragenter"), WM_DD_DRAGENTER());

  // A child process registers the same names in another order.
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  pid_t hijo = ::fork();
  if (hijo == 0) {
    // The order is reversed on purpose: numbers handed out by a per-process counter would differ
    // here from the parent's.
    unsigned n[2] = {platform::RegisterWindowMessage("WM_DD_DRAGABORT"),
                     platform::RegisterWindowMessage("WM_XHYPERLINK_CLICKED")};
    // The child leaves through _exit so that it does not run the parent's remaining tests or exit
    // handlers.
    ssize_t w = ::write(tubo[1], n, sizeof n);
    ::_exit(w == static_cast<ssize_t>(sizeof n) ? 0 : 1);
  }
  unsigned n[2] = {};
  // A read of the full size means both numbers arrived; a short one would leave zeros in n.
  ASSERT_EQ(::read(tubo[0], n, sizeof n), static_cast<ssize_t>(sizeof n));
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  ::close(tubo[0]);
  ::close(tubo[1]);
  EXPECT_EQ(n[0], WM_DD_DRAGABORT());
  EXPECT_EQ(n[1], WM_XHYPERLINK_CLICKED());
}

TEST(SemaforoImpresion, OneUnitSharedByEveryOpenerOfTheUser) {
  // The process id in the name keeps test runs going on at the same time from sharing a lock.
  const std::string nombre = "PruebaSemaforo" + std::to_string(::getpid());
  platform::NamedSemaphore a;
  ASSERT_TRUE(a.Open(nombre));
  // The lock file lives in a folder only the user can reach.
  struct stat carpeta {};
  ASSERT_EQ(::stat(fs::path(a.system_name()).parent_path().c_str(), &carpeta), 0);
  EXPECT_EQ(carpeta.st_uid, ::getuid());
  // 077 masks the group and other permission bits; a folder with mode 0700 gives 0.
  EXPECT_EQ(carpeta.st_mode & 077, 0u);
  platform::NamedSemaphore b;
  ASSERT_TRUE(b.Open(nombre));  // the same unit
  // The argument is a timeout in milliseconds. One is enough here, since a free unit is taken at
  // once and a held one is meant to fail.
  EXPECT_TRUE(a.Wait(1));
  EXPECT_FALSE(a.Wait(1));  // the holder waits like anyone else
  EXPECT_FALSE(b.Wait(1));
  // Another process waits as well.
  pid_t hijo = ::fork();
  // The child opens the name itself instead of using the inherited objects, so it stands for an
  // unrelated process. Status 0 means it could open the semaphore but could not take the unit.
  if (hijo == 0) {
    platform::NamedSemaphore c;
    ::_exit(c.Open(nombre) && !c.Wait(1) ? 0 : 1);
  }
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  EXPECT_TRUE(a.Release());
  EXPECT_FALSE(a.Release());  // the maximum count is 1
  EXPECT_FALSE(b.Release());  // nor does one that does not hold it give it back
  // b can take the unit only because a gave it back; the refused releases in between must not have
  // raised the count to 2.
  EXPECT_TRUE(b.Wait(1));
  EXPECT_TRUE(b.Release());
  EXPECT_TRUE(a.Unlink());
}

// A run that dies holding the unit (killed mid-job, crashed) must not leave
// every later run refused.
TEST(SemaforoImpresion, AHolderThatDiesGivesTheUnitBack) {
  const std::string nombre = "PruebaSemaforoMuerto" + std::to_string(::getpid());
  // The parent opens the semaphore without taking it, so the unit is free for the child to hold.
  platform::NamedSemaphore a;
  ASSERT_TRUE(a.Open(nombre));
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  pid_t hijo = ::fork();
  if (hijo == 0) {
    platform::NamedSemaphore c;
    const char tomado = c.Open(nombre) && c.Wait(1000) ? '1' : '0';
    // This byte tells the parent that the attempt is over; without it the parent could test the
    // unit before the child had it.
    if (::write(tubo[1], &tomado, 1) != 1) ::_exit(1);
    // The loop keeps the child alive, still holding the unit, even if a handled signal wakes
    // pause.
    for (;;) ::pause();
  }
  ::close(tubo[1]);
  char tomado = 0;
  // With the parent's write end closed, a child that dies early makes this read return 0 rather
  // than block forever.
  ASSERT_EQ(::read(tubo[0], &tomado, 1), 1);
  ::close(tubo[0]);
  EXPECT_EQ(tomado, '1');
  EXPECT_FALSE(a.Wait(1));
  ::kill(hijo, SIGKILL);
  // Reaping the child first guarantees that the process has ended, and the kernel has closed its
  // descriptors, before the unit is tried again.
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  EXPECT_TRUE(a.Wait(1));
  EXPECT_TRUE(a.Release());
  EXPECT_TRUE(a.Unlink());
}

TEST(SemaforoImpresion, TheProgramsSemaphoreIsNamedForTheUser) {
  platform::NamedSemaphore& s = SemaforoImpresionHtml();
  EXPECT_TRUE(s.IsOpen());
  // Repeated calls must return the same object, since a second one would compete for the unit as
  // another opener.
  EXPECT_EQ(&s, &SemaforoImpresionHtml());
  EXPECT_EQ(s.system_name(), platform::NamedSemaphore::SystemNameFor("PrintHtmlSema"));
  EXPECT_EQ(fs::path(s.system_name()).filename(), "PrintHtmlSema.lock");
}

TEST(TextoEstado, PositionTotalAndText) {
  struct Caso {
    const char* mensaje;
    int posicion, total;
    const char* texto;
  };
  // A "." introduces the position and a ":" the total; -1 stands for an absent number. A marker
  // without digits is still removed, as in ".:x". Fourteen nines end up as 999999999, which fits
  // an int, and no leftover digits leak into the text.
  const Caso casos[] = {
      {".3:10Leyendo", 3, 10, "Leyendo"}, {":10Leyendo", -1, 10, "Leyendo"}, {".7Leyendo", 7, -1, "Leyendo"},
      {"Leyendo", -1, -1, "Leyendo"},     {"", -1, -1, ""},                   {".:x", -1, -1, "x"},
      {".99999999999999:1a", 999999999, 1, "a"},
  };
  for (const Caso& c : casos) {
    TEXTO_ESTADO t = AnalizaTextoEstado(c.mensaje);
    EXPECT_EQ(t.posicion, c.posicion) << c.mensaje;
    EXPECT_EQ(t.total, c.total) << c.mensaje;
    EXPECT_EQ(t.texto, c.texto) << c.mensaje;
  }
}

// The fixture supplies dir(), the folder where the test writes its ini file.
class GestorIdiomas : public prueba::PruebaConEntorno {};

TEST_F(GestorIdiomas, EditArgumentsAndTheirTraceLineWithTheCodeMasked) {
  std::vector<std::string> a = ArgumentosEditaIdiomas("6384", "/idm/idiomas.txt", "Español", -1);
  EXPECT_EQ(a, (std::vector<std::string>{"-c", "6384", "-e", "/idm/idiomas.txt", "-i", "Español", "-gv",
                                         "0xff0000"}));
  // The trace line starts with a space and hides the value after -c, so the code never reaches the
  // log.
  EXPECT_EQ(LineaArgumentosTraza(a), " -c **** -e /idm/idiomas.txt -i Español -gv 0xff0000");
  prueba::EscribeFichero(dir() / "m.ini", "[LINGOTOOL]\r\ncodigo=6384\r\n");
  EXPECT_EQ(LeeCodigoGestorIdiomas((dir() / "m.ini").string()), "6384");
  // A file that does not exist gives an empty code, not an error.
  EXPECT_EQ(LeeCodigoGestorIdiomas((dir() / "no.ini").string()), "");
}

TEST_F(GestorIdiomas, TenSecondsOfValidationShowTimeThenPatienceThenTimeAgain) {
  ProgresoEsperaIdiomas p(true);
  std::vector<std::string> textos;
  // Each call adds 500 ms, so textos[i] shows the state at (i + 1) * 0.5 s: textos[10] is 5.50 s.
  for (int i = 0; i < 20; ++i) textos.push_back(p.Avanza(500));
  EXPECT_EQ(textos[0], "Validando idioma: 0.50 s");
  EXPECT_EQ(textos[1], "Validando idioma: 1.00 s");
  EXPECT_EQ(textos[10], "Validando idioma: 5.50 s");
  // Indexes 11 to 15 cover 6.0 to 8.0 s, both ends included.
  for (int i = 11; i <= 15; ++i) EXPECT_EQ(textos[static_cast<std::size_t>(i)], "Por favor sea paciente.") << i;
  EXPECT_EQ(textos[16], "Validando idioma: 8.50 s");
  ProgresoEsperaIdiomas q(false);
  std::string t;
  // Periods last 8 s, so 14 s falls 6 s into the second one, where the patience text starts again.
  // The elapsed time itself is not reset, as the 16.50 s below shows.
  for (int i = 0; i < 28; ++i) t = q.Avanza(500);  // 14 s: the second period's patience
  EXPECT_EQ(t, "Reconstruyendo fichero de idiomas.");
  for (int i = 0; i < 4; ++i) q.Avanza(500);  // to 16 s, where the period ends
  EXPECT_EQ(q.Avanza(500), "Language Manager: 16.50 s");
}

}  // namespace
