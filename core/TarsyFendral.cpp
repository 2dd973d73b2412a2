/*
 * Sorts the program's start arguments into named text pointers and records how far the list went.
 * Both constructors end in Construye, which sets the state and the flag for a well-formed language
 * id, while the numeric readers parse the stored text again when called. The program-wide pointer
 * is a plain variable, set and read without a lock.
 */
#include "core/TarsyFendral.h"

#include <cstdio>
#include <cstring>

namespace {

// "0x" and four characters that read as a hexadecimal number.
bool IdiomaBienFormado(const char* texto, int* valor) {
  if (texto == nullptr || std::strlen(texto) != 6 || std::strncmp(texto, "0x", 2) != 0) return false;
  unsigned int leido = 0;
  if (std::sscanf(texto, "%x", &leido) != 1) return false;
  // "0x0C0A" gives 3082; a null valor asks for the check alone.
  if (valor != nullptr) *valor = static_cast<int>(leido);
  return true;
}

}  // namespace

TarsyFendral::TarsyFendral(int argc, const char* const* argv) {
  Construye(argc, argv);
}

TarsyFendral::TarsyFendral(const std::vector<std::string>& tabla) {
  for (const std::string& fila : tabla) filas_.push_back(fila.c_str());
  Construye(static_cast<int>(filas_.size()), filas_.data());
}

void TarsyFendral::Construye(int argc, const char* const* argv) {
  if (argv == nullptr) return;
  // Argument 0 counts in argc, so 2 to 6 entries give state 1 and leave arguments 2 to 5 unstored;
  // 7 or more give state 2.
  if (argc > 1) {
    idioma_ = argv[1];
    estado_ = 1;
    lanzado_por_fendral_ = IdiomaBienFormado(idioma_, nullptr);
  }
  if (argc > 6) {
    perfil_fendral_argc_2_ = argv[2];
    ident_config_argc_3_ = argv[3];
    p_CSVCID2Tarsy_ = argv[4];
    p_CSVTarsy2CID_ = argv[5];
    param6_ = argv[6];
    estado_ = 2;
  }
  if (argc > 7) chksum_ = argv[7];
  if (argc > 8) path_cfg_argc_8_ = argv[8];
  if (argc > 9) nuevo_chk_ = argv[9];
}

bool TarsyFendral::LeeIdioma(int* idioma) const {
  return IdiomaBienFormado(idioma_, idioma);
}

bool TarsyFendral::LeeChkSum(int* chksum) const {
  if (chksum_ == nullptr) return false;
  unsigned int leido = 0;
  if (std::sscanf(chksum_, "%x", &leido) != 1) return false;
  // The cast keeps the bits, so "FFFFFFFF" reads as -1.
  if (chksum != nullptr) *chksum = static_cast<int>(leido);
  return true;
}

int TarsyFendral::ValidaIdioma(bool valida) {
  lanzado_por_fendral_ = valida && IdiomaBienFormado(idioma_, nullptr);
  return 0;
}

std::optional<std::string> TarsyFendral::Duplica(const char* texto) {
  if (texto == nullptr) return std::nullopt;
  return std::string(texto);
}

namespace {
TarsyFendral* g_fendral = nullptr;
}

TarsyFendral* TarsyFendralPrograma() {
  return g_fendral;
}

void FijaTarsyFendralPrograma(TarsyFendral* fendral) {
  g_fendral = fendral;
}
