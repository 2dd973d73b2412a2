// Feeds arbitrary bytes to the reader of an installation's TLS side file,
// from memory and as the file beside an installation. Whatever the bytes,
// the reader must take them or refuse them with a reason, never overrun nor
// leave a field half set; what it takes is written back and read again as
// the same settings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "comms/DatosCom.h"
#include "comms/ajustes_tls.h"
#include "fuzz/fuzz_comun.h"

namespace {

bool Terminado(const char* campo, std::size_t tam) {
  return std::memchr(campo, 0, tam) != nullptr;
}

// Either taken, every field a text of its own size and the fingerprint 64
// lower-case digits or none, or refused with a reason and every field empty.
void Comprueba(bool leido, const DatosCom& d) {
  if (!Terminado(d.tls_fichero_ca, sizeof d.tls_fichero_ca) ||
      !Terminado(d.tls_huella_sha256, sizeof d.tls_huella_sha256) ||
      !Terminado(d.tls_certificado, sizeof d.tls_certificado) ||
      !Terminado(d.tls_clave_privada, sizeof d.tls_clave_privada)) {
    __builtin_trap();
  }
  const std::size_t digitos = std::strlen(d.tls_huella_sha256);
  if (digitos != 0 && digitos != 64) __builtin_trap();
  for (std::size_t i = 0; i < digitos; ++i) {
    const char c = d.tls_huella_sha256[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
  }
  if (leido != d.tls_ajustes_fallo.empty()) __builtin_trap();
  if (!leido && (d.tls_fichero_ca[0] != 0 || d.tls_huella_sha256[0] != 0 || d.tls_certificado[0] != 0 ||
                 d.tls_clave_privada[0] != 0)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  const std::string sbs = (entorno.Carpeta() / "fuzz.sbs").string();
  const std::string lado = RutaAjustesTls(sbs);

  DatosCom memoria;
  Comprueba(InterpretaAjustesTls(bytes, lado, &memoria), memoria);

  entorno.Escribe("fuzz.tls", datos, n);
  DatosCom d;
  const bool leido = LeeAjustesTls(sbs, &d);
  Comprueba(leido, d);
  if (leido != memoria.tls_ajustes_fallo.empty() || d.tls_ajustes_fallo != memoria.tls_ajustes_fallo) {
    __builtin_trap();
  }
  if (leido && EscribeAjustesTls(sbs, &d)) {
    DatosCom otra;
    if (!LeeAjustesTls(sbs, &otra)) __builtin_trap();
    if (std::strcmp(otra.tls_fichero_ca, d.tls_fichero_ca) != 0 ||
        std::strcmp(otra.tls_huella_sha256, d.tls_huella_sha256) != 0 ||
        std::strcmp(otra.tls_certificado, d.tls_certificado) != 0 ||
        std::strcmp(otra.tls_clave_privada, d.tls_clave_privada) != 0) {
      __builtin_trap();
    }
  }
  entorno.Olvida();
  return 0;
}
