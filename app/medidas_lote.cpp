#include "app/medidas_lote.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/TraceMaker.h"
#include "core/lector_csv.h"

namespace {

// Fills the list from the open file.
LecturaMedidas LeeMedidas(std::FILE* fp, std::vector<MEDIDA_CLI>* medidas) {
  std::uintmax_t lineas = 0;
  while (const char* linea = LeeLineaCSV(fp)) {
    (void)linea;
    // A file that grows while it is read still ends.
    if (++lineas > kMaxFicheroMedidas) return LecturaMedidas::kIncorrecto;
    const int campos = NumCamposCSV();
    if (campos == 0) continue;
    if (campos != 2) return LecturaMedidas::kIncorrecto;
    const char* nombre = CampoCSV(0);
    if (std::strlen(nombre) >= sizeof(MEDIDA_CLI{}.nombre)) {
      TrazaPrintf("Nombre de medida demasiado largo: %.96s...", nombre);
      return LecturaMedidas::kIncorrecto;
    }
    if (medidas->size() >= static_cast<std::size_t>(kMaxMedidasLote)) {
      TrazaPrintf("Mas de %d medidas", kMaxMedidasLote);
      return LecturaMedidas::kIncorrecto;
    }
    MEDIDA_CLI m{};
    std::memcpy(m.nombre, nombre, std::strlen(nombre) + 1);
    m.tipo = std::atoi(CampoCSV(1));
    medidas->push_back(m);
  }
  // A line cut by a lack of memory is not the end of the file.
  return FaltaMemoriaCSV() ? LecturaMedidas::kIncorrecto : LecturaMedidas::kBien;
}

}  // namespace

LecturaMedidas LeeFicheroMedidas(const char* path, std::vector<MEDIDA_CLI>* medidas) {
  medidas->clear();
  std::FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return LecturaMedidas::kNoAbre;
  // Only a regular file has an end to read to; a device or a pipe may have none.
  struct stat st {};
  LecturaMedidas r = LecturaMedidas::kIncorrecto;
  if (::fstat(::fileno(fp), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxFicheroMedidas) {
    r = LeeMedidas(fp, medidas);
  } else {
    TrazaPrintf("Fichero de medidas no regular o mayor de %ju bytes", kMaxFicheroMedidas);
  }
  std::fclose(fp);
  LiberaCSV();
  if (r != LecturaMedidas::kBien) medidas->clear();
  return r;
}
