// The relay's command line as a person meets it: --help prints the usage
// and ends well; an unknown argument is refused with the usage beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

struct Resultado {
  int codigo = -1;
  std::string salida;
  std::string errores;
};

std::string LeeTodo(int fd) {
  std::string texto;
  char bytes[4096];
  ssize_t n;
  while ((n = ::read(fd, bytes, sizeof bytes)) > 0) texto.append(bytes, static_cast<std::size_t>(n));
  ::close(fd);
  return texto;
}

// Runs the relay with its input closed, so that it can never wait for
// commands.
Resultado Ejecuta(std::vector<std::string> args) {
  Resultado r;
  args.insert(args.begin(), SETARA_RELE_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int salida[2];
  int errores[2];
  if (::pipe(salida) != 0) return r;
  if (::pipe(errores) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(STDIN_FILENO);
    ::dup2(salida[1], STDOUT_FILENO);
    ::dup2(errores[1], STDERR_FILENO);
    ::close(salida[0]);
    ::close(errores[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(salida[1]);
  ::close(errores[1]);
  // The texts are far below a pipe's room: one read after the other is safe.
  r.salida = LeeTodo(salida[0]);
  r.errores = LeeTodo(errores[0]);
  int estado = 0;
  if (pid > 0 && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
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

}  // namespace

}  // namespace SETARA_ID_UNICO
