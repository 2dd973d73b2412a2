/*
 * Fills the platform's string table with the program's own numbered messages, leaving alone each
 * id that already has a text.
 */
#include "core/cadenas_programa.h"

#include <mutex>
#include <utility>

#include "platform/string_table.h"

namespace {

const std::pair<int, const char*> kCadenas[] = {
    {401, "tkMsgLINE%dFIELD%d"},
    {402, "No hay versión o es incorrecta:%s"},
    {403, "Fin de fichero inesperado"},
    {404, "Carácter no esperado:%s,%c"},
    {405, "tkMsgWRONG_NUMIDM"},
    {409, "Entero no válido"},
    {410, "Numero de textos mal."},
    {411, "tkMsgFILE%sLINE%d"},
    {412, "Error en petición de memoria"},
    {446, "Menor que el mínimo:valor=%f,val_inf=%f."},
    {447, "Mayor que el máximo:valor=%f,val_max=%f."},
    {448, "Fin de linea inesperado"},
    {449, "Línea no válida"},
    {450, "Tamaño de texto no válido"},
    // Framework texts for a date-time and a duration that are not valid.
    {61593, "Invalid DateTime"},
    {61594, "Invalid DateTimeSpan"},
};

}  // namespace

void RegistraCadenasPrograma() {
  static std::once_flag una_vez;
  // Threads that arrive together are held until the one running the loop has finished, so none
  // returns before the texts are in place.
  std::call_once(una_vez, [] {
    for (const auto& [id, texto] : kCadenas) {
      // Texts present before this call take precedence over the ones listed here.
      if (platform::FindStringResource(id) == nullptr) platform::SetStringResource(id, texto);
    }
  });
}
