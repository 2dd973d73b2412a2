#include "core/solo_lectura.h"

#include <cerrno>
#include <string>

#include "core/TraceMaker.h"
#include "platform/replace_destination.h"

int eliminaRO(const char* fichero, platform::JudgedFolders* carpetas) {
  if (fichero == nullptr || *fichero == '\0') return 3;
  // Through the file the door finds, never by its name again: a link another
  // user planted, or another user's file, is left as it is. A scan's folders
  // are judged once for all of their files.
  bool quitado = false;
  int error = 0;
  const bool hecho = carpetas != nullptr ? carpetas->ClearReadOnly(fichero, &quitado, &error)
                                         : platform::ClearReadOnly(fichero, &quitado, &error);
  if (hecho) return quitado ? 1 : 0;
  switch (error) {
    case ENOENT:
    case ENOTDIR: return 2;
    case ENOTSUP:
    case EISDIR: return 0;  // no regular file: nothing read only to clear
    case EPERM: return 5;
    default: return 4;
  }
}

int RemoveReadOnly(const char* carpeta, int profundidad) {
  if (carpeta == nullptr || *carpeta == '\0' || profundidad < 0) return 0;
  // The folder is walked and judged once; what it holds is looked at from
  // it, links left alone, and only a read-only file is changed.
  int cuenta = 0;
  int error = 0;
  const bool leida = platform::ClearReadOnlyInTree(
      carpeta, profundidad,
      [&cuenta](const std::string& path, int motivo) {
        switch (motivo) {
          case 0:
            TrazaPrintf("Fichero %s eliminado el atributo RO", path.c_str());
            ++cuenta;
            break;
          case ENOENT: TrazaPrintf("ERROR, el fichero %s no existe (eliminaRO)", path.c_str()); break;
          case EPERM: TrazaPrintf("ERROR eliminando el atributo RO del fichero %s", path.c_str()); break;
          default: TrazaPrintf("ERROR leyendo atributos (RO) del fichero %s", path.c_str()); break;
        }
      },
      &error);
  if (!leida) {
    std::string base = carpeta;
    if (base.back() != '/') base += '/';
    TrazaPrintf("Problemas con el path de búsqueda de RemoveReadOnly: %s", (base + "*").c_str());
  }
  return cuenta;
}
