/*
 * Formats the tool's messages and sends them to standard output, to the log file or to both. The
 * printf-style functions turn their arguments into a string through one formatter, which also cuts
 * it to a length, and hand that string to two writers. Both writers obey the same on/off switch,
 * and the log opens at the first line written, so no set-up call is needed.
 */
#include "registro.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/replace_destination.h"

namespace {

constexpr const char* kFicheroLog = "_sclmerge_Log.txt";

FILE* g_log = nullptr;
bool g_log_fallido = false;  // the log could not be opened: the run goes on without it
bool g_activo = true;

// At most maximo characters of the formatted text.
std::string Formatea(std::size_t maximo, const char* formato, va_list args) {
  // Formatting uses up a va_list, so the measuring pass works on a copy and leaves args whole for
  // the second pass.
  va_list copia;
  va_copy(copia, args);
  const int n = std::vsnprintf(nullptr, 0, formato, copia);
  va_end(copia);
  if (n < 0) return {};
  std::string texto(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(texto.data(), texto.size(), formato, args);
  texto.resize(static_cast<std::size_t>(n) < maximo ? static_cast<std::size_t>(n) : maximo);
  return texto;
}

void Imprime(const std::string& texto) {
  if (!g_activo) return;
  std::fwrite(texto.data(), 1, texto.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void FijaRegistroActivo(bool activo) { g_activo = activo; }

FILE* AbreSalida(const char* nombre) {
  int error = 0;
  const int fd = platform::OpenRegularForWriting(nombre, O_TRUNC, &error);
  FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (f == nullptr) {
    if (fd >= 0) {
      // errno is read before close, which may change it.
      error = errno;
      ::close(fd);
    }
    InformaSalidaFallida(nombre, error);
  }
  return f;
}

void InformaSalidaFallida(const char* nombre, int error) {
  std::fprintf(stderr, "%s: %s\n", nombre,
               error == ENOTSUP || error == EISDIR ? "not a regular file" : std::strerror(error));
}

void EscribeLog(const std::string& texto) {
  if (!g_activo) return;
  if (g_log == nullptr && !g_log_fallido) {
    g_log = AbreSalida(kFicheroLog);
    // Remembering the failure keeps later lines from trying again and repeating the message on
    // standard error.
    g_log_fallido = g_log == nullptr;
  }
  if (g_log == nullptr) return;
  std::fwrite(texto.data(), 1, texto.size(), g_log);
  std::fflush(g_log);
}

void CierraLog() {
  if (g_log != nullptr) std::fclose(g_log);
  g_log = nullptr;
  // A line written after this opens the file again and truncates it, so the close belongs at the
  // end of the run.
  g_log_fallido = false;
}

void RegistraError(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  // The prefix is added after the cut, so the line can reach 128 characters.
  const std::string linea = "!ERROR!:" + Formatea(120, formato, args);
  va_end(args);
  Imprime(linea);
  EscribeLog(linea);
}

void RegistraTraza(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  const std::string linea = Formatea(1023, formato, args);
  va_end(args);
  Imprime(linea);
  EscribeLog(linea);
}

void RegistraInfo(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string linea = Formatea(std::string::npos, formato, args);
  va_end(args);
  EscribeLog(linea + "\n");
}

void ImprimeEInforma(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string linea = Formatea(std::string::npos, formato, args);
  va_end(args);
  Imprime(linea);
  EscribeLog(linea + "\n");
}

void TrazaFallo(const char* fuente, int linea, const char* titulo, unsigned codigo, const char* llamada) {
  RegistraTraza("%s:%d  HRCALL Failed: %s\n  0x%.8x = %s\n", fuente, linea, titulo, codigo, llamada);
  EscribeLog(titulo);
}
