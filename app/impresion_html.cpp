#include "app/impresion_html.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/avisos.h"
#include "core/globales.h"
#include "files/pagina_impresion.h"
#include "platform/thread_start.h"
#include "platform/ui_host.h"

extern char** environ;

namespace {

std::mutex& CerrojoPrograma() {
  static std::mutex m;
  return m;
}

std::string& ProgramaAbrir() {
  static std::string programa = "xdg-open";
  return programa;
}

void Caja(const char* texto, const char* titulo, unsigned icono) {
  platform::MessageBoxRequest r;
  r.text = texto;
  r.caption = titulo;
  r.style = MB_OK | icono;
  platform::CurrentUiHost().ShowMessageBox(r);
}

// Runs the program on the file and waits for it; a program that does not
// start ends the job at once.
void AbreYEspera(const std::string& programa, const std::string& path) {
  std::vector<char*> argv = {const_cast<char*>(programa.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
}

void HiloImprimeHtml(std::string programa, std::string path) {
  try {
    AbreYEspera(programa, path);
  } catch (const std::exception& e) {
    Caja(e.what(), "Printing failed", MB_ICONWARNING);
  }
  SemaforoImpresionHtml().Release();
}

}  // namespace

void FijaProgramaAbrirFichero(const std::string& programa) {
  std::lock_guard<std::mutex> l(CerrojoPrograma());
  ProgramaAbrir() = programa;
}

void ImprimeFicheroHtml(const char* path, const LOGICAL_DEVICE* p_LD) {
  if (!SemaforoImpresionHtml().Wait(1)) {
    Caja("Please wait until current print job has finished.", "Printer busy", MB_ICONINFORMATION);
    return;
  }
  // Written only while the semaphore is held; the worker gets its own copy.
  PathHtmlImpresion() = path != nullptr ? path : "";
  std::string abrir = PathHtmlImpresion();
  // The program a desktop opens XML with seldom applies the stylesheet: it
  // gets the page. Made here, on the caller's thread, while the device is
  // sure to be there.
  if (EsDocumentoImpresionXML(abrir)) {
    std::string error;
    if (!PaginaImpresionXML(PathHtmlImpresion(), p_LD, &abrir, &error)) {
      Caja(error.c_str(), "Printing failed", MB_ICONWARNING);
      SemaforoImpresionHtml().Release();
      return;
    }
  }
  std::string programa;
  {
    std::lock_guard<std::mutex> l(CerrojoPrograma());
    programa = ProgramaAbrir();
  }
  try {
    platform::StartThread([programa, abrir] { HiloImprimeHtml(programa, abrir); }).detach();
  } catch (const std::system_error&) {
    AsercionFallida(__FILE__, __LINE__, "-1 != ok");
    SemaforoImpresionHtml().Release();
  }
}
