// The relay's command line as a person meets it: --help prints the usage
// and ends well; an unknown argument is refused with the usage beside it,
// a TLS file that cannot be read with its name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "tests/relay/certificados_prueba.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

struct Resultado {
  int codigo = -1;
  std::string salida;
  std::string errores;
};

// Runs the relay with its input closed, so that it can never wait for
// commands. One still running after a minute is waiting on something else:
// it is ended, and its code left at -1.
Resultado Ejecuta(std::vector<std::string> args) {
  Resultado r;
  args.insert(args.begin(), SETARA_RELE_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int salida[2];
  int errores[2];
  if (::pipe2(salida, O_CLOEXEC) != 0) return r;
  if (::pipe2(errores, O_CLOEXEC) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(STDIN_FILENO);
    ::dup2(salida[1], STDOUT_FILENO);
    ::dup2(errores[1], STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(salida[1]);
  ::close(errores[1]);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd abiertos[] = {{salida[0], POLLIN, 0}, {errores[0], POLLIN, 0}};
  std::string* destinos[] = {&r.salida, &r.errores};
  bool a_tiempo = true;
  while (abiertos[0].fd >= 0 || abiertos[1].fd >= 0) {
    const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (queda.count() <= 0) {
      a_tiempo = false;
      break;
    }
    if (::poll(abiertos, 2, static_cast<int>(queda.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (abiertos[i].fd < 0 || abiertos[i].revents == 0) continue;
      char bytes[4096];
      const ssize_t n = ::read(abiertos[i].fd, bytes, sizeof bytes);
      if (n > 0) {
        destinos[i]->append(bytes, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(abiertos[i].fd);
        abiertos[i].fd = -1;
      }
    }
  }
  for (const pollfd& p : abiertos) {
    if (p.fd >= 0) ::close(p.fd);
  }
  if (!a_tiempo) ::kill(pid, SIGKILL);
  int estado = 0;
  if (pid > 0 && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado) && a_tiempo) r.codigo = WEXITSTATUS(estado);
  return r;
}

TEST(UsoRele, HelpPrintsTheUsageOfEveryLineAndEndsWell) {
  for (const char* ayuda : {"--help", "-h"}) {
    const Resultado r = Ejecuta({"--tcp", ayuda});
    EXPECT_EQ(r.codigo, 0) << ayuda;
    EXPECT_EQ(r.errores, "") << ayuda;
    EXPECT_EQ(r.salida.rfind("Usage:", 0), 0u) << "the usage, not a listener: " << r.salida;
    for (const char* texto : {"--tcp", "--prefijo", "--transparente", "--tls", "--pty", "--modem", "--direcciones",
                              "equipo <dir> <path>", "registro"}) {
      EXPECT_NE(r.salida.find(texto), std::string::npos) << ayuda << ": " << texto;
    }
  }
}

TEST(UsoRele, UnknownArgumentIsRefusedWithTheUsage) {
  const Resultado r = Ejecuta({"--puerto", "2404"});
  EXPECT_EQ(r.codigo, 2);
  EXPECT_EQ(r.salida, "");
  EXPECT_EQ(r.errores.rfind("argumento desconocido: --puerto\nUsage:", 0), 0u) << r.errores;
}

// The certificate and the key go through the read door: a FIFO nobody
// writes given for either is refused at once and named, and no listener
// starts.
TEST(UsoRele, ATlsFileThatIsNoRegularFileIsRefusedNamed) {
  prueba::DirectorioTemporal dir;
  const std::string cert = (dir / "rele.pem").string();
  const std::string clave = (dir / "rele.key").string();
  const std::string fifo = (dir / "fifo").string();
  ASSERT_TRUE(prueba::CreaCertificadoRsa(cert, clave));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool es_cert : {true, false}) {
    SCOPED_TRACE(es_cert ? "--cert" : "--key");
    const Resultado r = Ejecuta({"--tcp", "--tls", "--cert", es_cert ? fifo : cert, "--key", es_cert ? clave : fifo});
    EXPECT_EQ(r.codigo, 1) << "-1: it waited on the FIFO";
    EXPECT_EQ(r.salida.find("LISTO"), std::string::npos) << r.salida;
    EXPECT_NE(r.errores.find(fifo + " is not a regular file"), std::string::npos) << r.errores;
    EXPECT_NE(r.errores.find("tls: " + fifo + ": "), std::string::npos) << r.errores;
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
