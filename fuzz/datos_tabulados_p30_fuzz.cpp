// Feeds arbitrary bytes to the tabulated-data readers: the bytes up to the
// first NUL are the protocol text left for the definitions, read as the
// profile reader frames it; then a record length octet, a count octet and
// that many (element, type) octet pairs make the request of the first table
// (an element beyond the table's names one it lacks); the rest is the
// device's answer. Whatever the bytes, the readers must read or refuse, never
// look past the answer or a record, and hand out whole rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/Parser.h"
#include "fuzz/fuzz_comun.h"
#include "model/datos_tabulados.h"
#include "protocol/datos_tabulados_p30.h"

namespace {

// The sample device's table, for inputs whose text defines none.
DT_PRC TablaMuestra() {
  DT_PRC d;
  std::snprintf(d.acro_DT, sizeof d.acro_DT, "%s", "DT_MAXIMETROS");
  d.INF = 40;
  const struct {
    const char* acro;
    int32_t local, tam_local, remoto, tam_remoto, posicion;
  } elems[] = {{"DT_HORA", 105, 16, 10, 7, 0}, {"DT_IMAX", 103, 4, 4, 4, 7}, {"DT_CUENTA", 102, 4, 3, 2, 11}};
  for (const auto& e : elems) {
    ELEM_DT_PRC x;
    std::snprintf(x.acro_elem_DT, sizeof x.acro_elem_DT, "%s", e.acro);
    x.IDTipoDatoLocal = e.local;
    x.tamanioLocal = e.tam_local;
    x.IDTipoDatoRemoto = e.remoto;
    x.tamanioRemoto = e.tam_remoto;
    x.posic_comms = e.posicion;
    d.elems.push_back(x);
  }
  d.num_elems = 3;
  d.longitud_registro = 13;
  return d;
}

uint8_t Toma(std::string_view& resto) {
  if (resto.empty()) return 0;
  const uint8_t c = static_cast<uint8_t>(resto.front());
  resto.remove_prefix(1);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  std::string_view resto(reinterpret_cast<const char*>(datos), n);
  const std::size_t nul = resto.find('\0');
  const std::string_view texto = resto.substr(0, nul);
  resto.remove_prefix(nul == std::string_view::npos ? resto.size() : nul + 1);

  LimpiaErrorP30();
  std::vector<DT_PRC> defs;
  CFlujoTexto f;
  f.AbreBytes("\n\n" + std::string(texto) + "\n\nfin\n\nfin\n\n", "tem_DTs.txt");
  if (LeeDatosTabuladosP30(f, &defs)) {
    if (defs.size() > static_cast<std::size_t>(kMaxDatosTabuladosP30)) __builtin_trap();
    for (const DT_PRC& d : defs) {
      if (d.num_elems < 1 || d.num_elems > kMaxElemsDatoTabuladoP30) __builtin_trap();
      if (d.elems.size() != static_cast<std::size_t>(d.num_elems)) __builtin_trap();
      for (const ELEM_DT_PRC& e : d.elems) {
        if (e.acro_elem_DT[kTamAcronimoDT - 1] != '\0') __builtin_trap();
        if (int64_t{e.posic_comms} + e.tamanioRemoto > d.longitud_registro && d.longitud_registro != INT32_MAX) {
          __builtin_trap();
        }
      }
    }
  }
  const DT_PRC def = defs.empty() ? TablaMuestra() : defs.front();

  const uint32_t les = Toma(resto);
  const uint8_t k = Toma(resto) % 17;  // a few elements are enough to meet every case
  std::vector<ELEM_DT> elementos;
  for (uint8_t i = 0; i < k && !resto.empty(); ++i) {
    const uint8_t cual = Toma(resto);
    ELEM_DT e{};
    if (cual < def.elems.size()) {
      std::snprintf(e.acro_elem_DT, sizeof e.acro_elem_DT, "%s", def.elems[cual].acro_elem_DT);
    } else {
      std::snprintf(e.acro_elem_DT, sizeof e.acro_elem_DT, "%s", "NINGUNO");
    }
    e.tipo = Toma(resto);
    elementos.push_back(e);
  }
  TABLA_DT tabla{};
  tabla.num_elems = static_cast<int32_t>(elementos.size());
  tabla.p_elems = elementos.data();
  // The answer in a buffer of its own size, so that a read past it is seen.
  const std::vector<uint8_t> respuesta(resto.begin(), resto.end());
  std::vector<reg_y_selec> filas(1);
  const RESULTADO_FILAS_DT r =
      FilasDatosTabuladosP30(def, &tabla, nullptr, les, respuesta.data(), respuesta.size(), &filas);
  switch (r) {
    case RESULTADO_FILAS_DT::sin_cambios:
    case RESULTADO_FILAS_DT::longitud_mala:
      if (filas.size() != 1) __builtin_trap();
      break;
    case RESULTADO_FILAS_DT::filas:
      if (les == 0 || filas.size() != respuesta.size() / les) __builtin_trap();
      for (const reg_y_selec& fila : filas) {
        if (fila.r_DT.size() != elementos.size() || fila.p_contenedor != &tabla) __builtin_trap();
      }
      break;
    case RESULTADO_FILAS_DT::tipo_malo:
      for (const reg_y_selec& fila : filas) {
        if (fila.r_DT.size() != elementos.size()) __builtin_trap();
      }
      break;
  }
  entorno.Olvida();
  return 0;
}
