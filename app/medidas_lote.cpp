#include "app/medidas_lote.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/TraceMaker.h"
#include "core/lector_csv.h"
#include "platform/read_regular.h"

namespace {

// The kind field: a decimal number, blanks around it allowed, that names a
// kind the command reads (0, 1 or 2); -1 for anything else.
int32_t TipoMedida(const char* campo) {
  std::string texto = campo != nullptr ? campo : "";
  const std::size_t inicio = texto.find_first_not_of(" \t");
  const std::size_t fin = texto.find_last_not_of(" \t");
  texto = inicio == std::string::npos ? std::string() : texto.substr(inicio, fin - inicio + 1);
  if (texto.empty() || texto.size() > 9 || texto.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int32_t tipo = static_cast<int32_t>(std::strtol(texto.c_str(), nullptr, 10));
  return tipo == MEDIDA_BYTE || tipo == MEDIDA_FLOAT || tipo == MEDIDA_ENTERO ? tipo : -1;
}

// Fills the list from the open file.
LecturaMedidas LeeMedidas(std::FILE* fp, std::vector<MEDIDA_CLI>* medidas) {
  std::uintmax_t lineas = 0;
  while (const char* linea = LeeLineaCSV(fp)) {
    // A file that grows while it is read still ends.
    if (++lineas > kMaxFicheroMedidas) return LecturaMedidas::kIncorrecto;
    // A byte-order mark would become part of the first name, which the
    // device would not know: the file does not read as written.
    if (lineas == 1 && (std::strncmp(linea, "\xEF\xBB\xBF", 3) == 0 || std::strncmp(linea, "\xFF\xFE", 2) == 0 ||
                        std::strncmp(linea, "\xFE\xFF", 2) == 0)) {
      TrazaPrintf("Fichero de medidas con marca de orden de bytes");
      return LecturaMedidas::kIncorrecto;
    }
    const int campos = NumCamposCSV();
    if (campos == 0) continue;
    if (campos != 2) return LecturaMedidas::kIncorrecto;
    const char* nombre = CampoCSV(0);
    if (*nombre == '\0') {
      TrazaPrintf("Medida sin nombre en la línea %ju", lineas);
      return LecturaMedidas::kIncorrecto;
    }
    if (std::strlen(nombre) >= sizeof(MEDIDA_CLI{}.nombre)) {
      TrazaPrintf("Nombre de medida demasiado largo: %.96s...", nombre);
      return LecturaMedidas::kIncorrecto;
    }
    // The kind says how many bytes the device sends: one the command does
    // not know would print bytes nobody sent.
    const int32_t tipo = TipoMedida(CampoCSV(1));
    if (tipo < 0) {
      TrazaPrintf("Tipo de medida no válido en la línea %ju: %.32s", lineas, CampoCSV(1));
      return LecturaMedidas::kIncorrecto;
    }
    if (medidas->size() >= static_cast<std::size_t>(kMaxMedidasLote)) {
      TrazaPrintf("Mas de %d medidas", kMaxMedidasLote);
      return LecturaMedidas::kIncorrecto;
    }
    MEDIDA_CLI m{};
    std::memcpy(m.nombre, nombre, std::strlen(nombre) + 1);
    m.tipo = tipo;
    medidas->push_back(m);
  }
  // A line cut by a lack of memory is not the end of the file.
  if (FaltaMemoriaCSV()) return LecturaMedidas::kIncorrecto;
  // A list of nothing asks the device for nothing and proves nothing.
  if (medidas->empty()) {
    TrazaPrintf("Fichero de medidas sin medidas");
    return LecturaMedidas::kIncorrecto;
  }
  return LecturaMedidas::kBien;
}

}  // namespace

LecturaMedidas LeeFicheroMedidas(const char* path, std::vector<MEDIDA_CLI>* medidas) {
  medidas->clear();
  // Only a regular file has an end to read to; a FIFO, a device or a folder
  // is refused without waiting on it.
  int error = 0;
  std::FILE* fp = platform::OpenRegularFileForReading(path != nullptr ? path : "", "rb", &error);
  if (fp == nullptr && error != ENOTSUP && error != EISDIR) return LecturaMedidas::kNoAbre;
  struct stat st {};
  LecturaMedidas r = LecturaMedidas::kIncorrecto;
  if (fp != nullptr && ::fstat(::fileno(fp), &st) == 0 &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxFicheroMedidas) {
    r = LeeMedidas(fp, medidas);
  } else {
    TrazaPrintf("Fichero de medidas no regular o mayor de %ju bytes", kMaxFicheroMedidas);
  }
  if (fp != nullptr) std::fclose(fp);
  LiberaCSV();
  if (r != LecturaMedidas::kBien) medidas->clear();
  return r;
}
