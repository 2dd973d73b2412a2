#include "app/pantalla.h"

#include <QtGlobal>

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/formato.h"
#include "core/traductor.h"
#include "platform/system_locale.h"

namespace {

const char* g_programa = "";
QtMessageHandler g_anterior = nullptr;

constexpr const char* kPantallaNoAbierta = TEXTO_ENTORNO(
    "No se puede abrir la pantalla %s: el programa necesita una pantalla X (arránquelo en una sesión de "
    "escritorio, por ssh -X o con xvfb-run -a)");
constexpr const char* kSinPantalla = TEXTO_ENTORNO(
    "No hay pantalla que abrir (DISPLAY no tiene valor): el programa necesita una pantalla X (arránquelo en una "
    "sesión de escritorio, por ssh -X o con xvfb-run -a)");

// The platform Qt was asked for (QT_QPA_PLATFORM, or none): a display's
// (X11, Wayland, or the default, which is one of them) or another.
bool PlataformaDePantalla() {
  const char* plataforma = std::getenv("QT_QPA_PLATFORM");
  if (plataforma == nullptr || *plataforma == '\0') return true;
  return strcasestr(plataforma, "xcb") != nullptr || strcasestr(plataforma, "wayland") != nullptr;
}

// The program's language is read from its configuration only once the
// display is open: until then, the run's own when known, else the locale's.
int IdiomaAviso() {
  const int previo = IdiomaPrevio();
  return previo >= 0 ? previo : platform::SystemLanguageId() & 0x3FF;
}

void AlAbrirPantalla(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if (tipo != QtFatalMsg) {
    if (g_anterior != nullptr) g_anterior(tipo, contexto, texto);
    return;
  }
  // What Qt would say of a platform that is no display's.
  const std::string linea =
      PlataformaDePantalla() ? TextoPantallaNoAbierta(IdiomaAviso(), std::getenv("DISPLAY")) : texto.toStdString();
  std::fprintf(stderr, "%s: %s\n", g_programa, linea.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

AperturaPantalla::AperturaPantalla(const char* programa) {
  g_programa = programa != nullptr ? programa : "";
  g_anterior = qInstallMessageHandler(AlAbrirPantalla);
}

AperturaPantalla::~AperturaPantalla() {
  qInstallMessageHandler(g_anterior);
  g_anterior = nullptr;
}

std::string TextoPantallaNoAbierta(int idioma, const char* pantalla) {
  const bool sin_pantalla = pantalla == nullptr || *pantalla == '\0';
  const char* fuente = sin_pantalla ? kSinPantalla : kPantallaNoAbierta;
  const char* texto = idioma == 10 ? fuente : TextoAntesDelIdioma(9, fuente);
  if (texto == nullptr) texto = fuente;
  return sin_pantalla ? std::string(texto) : Formato(texto, pantalla);
}
