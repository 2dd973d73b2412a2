#include "core/solo_lectura.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/TraceMaker.h"
#include "platform/replace_destination.h"

int eliminaRO(const char* fichero) {
  if (fichero == nullptr || *fichero == '\0') return 3;
  // Through the file the door finds, never by its name again: a link another
  // user planted, or another user's file, is left as it is.
  bool quitado = false;
  int error = 0;
  if (platform::ClearReadOnly(fichero, &quitado, &error)) return quitado ? 1 : 0;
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
  std::string base = carpeta;
  if (base.back() != '/') base += '/';
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) {
    TrazaPrintf("Problemas con el path de búsqueda de RemoveReadOnly: %s", (base + "*").c_str());
    return 0;
  }
  int cuenta = 0;
  while (dirent* entrada = ::readdir(dir)) {
    const std::string nombre = entrada->d_name;
    if (nombre == "." || nombre == "..") continue;
    const std::string path = base + nombre;
    struct stat datos {};
    const bool leido = ::lstat(path.c_str(), &datos) == 0;
    // A symbolic link is not part of the tree: what it points to is left alone.
    if (leido && S_ISLNK(datos.st_mode)) continue;
    if (leido && S_ISDIR(datos.st_mode)) {
      cuenta += RemoveReadOnly(path.c_str(), profundidad - 1);
      continue;
    }
    switch (eliminaRO(path.c_str())) {
      case 0: break;
      case 1:
        TrazaPrintf("Fichero %s eliminado el atributo RO", path.c_str());
        ++cuenta;
        break;
      case 2: TrazaPrintf("ERROR, el fichero %s no existe (eliminaRO)", path.c_str()); break;
      case 3: TrazaPrintf("ERROR el fichero no tiene nombre (eliminaRO)"); break;
      case 4: TrazaPrintf("ERROR leyendo atributos (RO) del fichero %s", path.c_str()); break;
      case 5: TrazaPrintf("ERROR eliminando el atributo RO del fichero %s", path.c_str()); break;
    }
  }
  ::closedir(dir);
  return cuenta;
}
