// Feeds arbitrary bytes, as a device profile, to the readers of its resource
// blocks as the profile's handles read them: "CFG_RECURSOS" (without and,
// after the first byte's low bit, with the fileSet flag), the concatenated
// states, the fileSet codes, the related-settings checks and the profile's
// own texts, whose signals are also written out. Whatever the bytes, each
// reader must read or refuse, never overrun, and a record read keeps its
// counts within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_comun.h"
#include "profiles/formato_perfil.h"
#include "profiles/recursos_perfil.h"

namespace {

template <std::size_t N>
void Terminado(const char (&texto)[N]) {
  if (std::memchr(texto, 0, N) == nullptr) __builtin_trap();
}

void Comprueba(const CAB_ESTADOS_CONCATENADOS& e) {
  if (e.num < 0 || (e.num > 0 && e.p_entradas == nullptr)) __builtin_trap();
  for (int32_t i = 0; i < e.num; ++i) {
    const ESTADO_CONCATENADO& c = e.p_entradas[i];
    if (c.num_ajustes < 0 || c.num_ajustes > 4) __builtin_trap();
    Terminado(c.acro_estado);
    for (int32_t j = 0; j < c.num_ajustes; ++j) Terminado(c.acros_ajustes[j]);
  }
}

void Comprueba(const CAB_BLOQUE_PRC_RELATEDSETTINGS& r) {
  if (r.num < 0 || (r.num > 0 && r.p_entradas == nullptr)) __builtin_trap();
  for (int32_t i = 0; i < r.num; ++i) {
    const VALIDACION_RELACIONADA& v = r.p_entradas[i];
    if (v.num_ajustes < 0 || v.num_ajustes > 24) __builtin_trap();
    Terminado(v.nombre);
    for (int32_t j = 0; j < v.num_ajustes; ++j) Terminado(v.acros[j]);
  }
}

void Comprueba(const CAB_BLOQUE_PRC_FILESET& f) {
  if (f.num < 0 || f.num > kMaxEntradasFileSet || (f.num > 0 && f.p_entradas == nullptr)) __builtin_trap();
  for (int32_t i = 0; i < f.num; ++i) {
    Terminado(f.p_entradas[i].codigo);
    Terminado(f.p_entradas[i].acro_ajuste);
    Terminado(f.p_entradas[i].texto);
  }
}

void Comprueba(const CAB_BLOQUE_PRC_RECURSOS& r) {
  if (r.n_rec_sens < 0 || r.n_rec_sens > kMaxElementosRecursos || r.n_rec_mags < 0 ||
      r.n_rec_mags > kMaxElementosRecursos || r.n_rec_mandos < 0 || r.n_rec_mandos > kMaxElementosRecursos) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  CFlujoTexto f;
  f.AbreBytes(std::string_view(reinterpret_cast<const char*>(datos), n), "fuzz.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  for (int32_t i = 0; i < indice.num_bloques; ++i) {
    const std::string_view nombre(indice.nombres.ObtenCadena(i));
    const UBICACION_BLOQUE bloque = UbicacionBloque(indice, i);
    if (nombre == "CFG_RECURSOS") {
      BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS> r(LeeBloqueRecursos(f, bloque, nullptr, n > 0 && (datos[0] & 1) != 0));
      if (r) Comprueba(*r);
    } else if (nombre == "ESTADOS_CONCATENADOS") {
      BloqueRecursos<CAB_ESTADOS_CONCATENADOS> e(LeeEstadosConcatenados(f, bloque));
      if (e) Comprueba(*e);
    } else if (nombre == "FILESET") {
      BloqueRecursos<CAB_BLOQUE_PRC_FILESET> s(LeeBloqueFileSet(f, bloque));
      if (s) Comprueba(*s);
    } else if (nombre == "RelatedSettingsValidationFns") {
      BloqueRecursos<CAB_BLOQUE_PRC_RELATEDSETTINGS> v(LeeRelatedSettings(f, bloque));
      if (v) Comprueba(*v);
    } else if (nombre == "TEXTOS") {
      LeeBloqueTextos(f, bloque);
      ExportaSenialesXls(f, bloque);
    }
  }
  entorno.Olvida();
  return 0;
}
