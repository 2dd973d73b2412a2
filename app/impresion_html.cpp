#include "app/impresion_html.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/traductor.h"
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
  MuestraCajaMensaje(r);
}

// Runs the program on the file and waits for it. False when it did not
// start or said it could not open the file (xdg-open ends with a status
// other than 0 when no program takes the file); a program ended by a signal
// had the file open.
bool AbreYEspera(const std::string& programa, const std::string& path) {
  std::vector<char*> argv = {const_cast<char*>(programa.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int estado = 0;
  pid_t r = 0;
  while ((r = ::waitpid(pid, &estado, 0)) < 0 && errno == EINTR) {
  }
  return r != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) == 0;
}

// The job: the page made when the file is a document (a stylesheet that
// fails, reads another file or runs too long ends the job with its reason),
// then the program on the file or the page.
void HiloImprimeHtml(std::string programa, std::string path, std::shared_ptr<DocumentoImpresion> documento,
                     std::string sin_programa, std::string fallida) {
  try {
    std::string abrir = path;
    std::string error;
    if (documento != nullptr && !HazPaginaImpresionXML(*documento, &abrir, &error)) {
      documento.reset();
      Caja(error.c_str(), fallida.c_str(), MB_ICONWARNING);
    } else {
      documento.reset();
      // Nothing opened the file: the user is told where it is.
      if (!AbreYEspera(programa, abrir)) {
        Caja(Formato(sin_programa.c_str(), abrir.c_str()).c_str(), fallida.c_str(), MB_ICONWARNING);
      }
    }
  } catch (const std::exception& e) {
    Caja(e.what(), fallida.c_str(), MB_ICONWARNING);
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
    // One translation at a time: each is copied before the next is asked.
    const std::string espere = Traduce("Please wait until current print job has finished.");
    Caja(espere.c_str(), Traduce("Printer busy"), MB_ICONINFORMATION);
    return;
  }
  // Written only while the semaphore is held; the worker gets its own copy.
  PathHtmlImpresion() = path != nullptr ? path : "";
  const std::string fichero = PathHtmlImpresion();
  // The program a desktop opens XML with seldom applies the stylesheet: it
  // gets the page. The document is read here, while the device is sure to be
  // there; its stylesheet is applied by the job, away from the window.
  std::shared_ptr<DocumentoImpresion> documento;
  if (EsDocumentoImpresionXML(fichero)) {
    std::string error;
    documento = PreparaPaginaImpresionXML(fichero, p_LD, &error);
    if (documento == nullptr) {
      Caja(error.c_str(), Traduce("Printing failed"), MB_ICONWARNING);
      SemaforoImpresionHtml().Release();
      return;
    }
  }
  std::string programa;
  {
    std::lock_guard<std::mutex> l(CerrojoPrograma());
    programa = ProgramaAbrir();
  }
  // Translated here: the job runs away from the window's thread.
  const std::string sin_programa =
      TraduceFormato("Ningún programa ha podido abrir el fichero para imprimir. El fichero está en %s");
  const std::string fallida = Traduce("Printing failed");
  try {
    platform::StartThread([programa, fichero, documento, sin_programa, fallida] {
      HiloImprimeHtml(programa, fichero, documento, sin_programa, fallida);
    }).detach();
  } catch (const std::system_error&) {
    AsercionFallida(__FILE__, __LINE__, "-1 != ok");
    SemaforoImpresionHtml().Release();
  }
}
