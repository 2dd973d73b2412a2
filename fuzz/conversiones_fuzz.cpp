// Feeds arbitrary device values to the conversions of one item whose data
// types, sizes, conversion kind and parameter text come from the input too:
// octet 0 the local type, 1 the device type, 2 the conversion kind, 3 and 4
// the local and device sizes, 5 the length of the parameter text that
// follows; the rest is the device value, held in a buffer of exactly its
// size so that any read past it is caught. The converted value goes back to
// the device form, and the raw bytes are also converted as a local value.
// Whatever they are, the conversions must fail or fill their destination,
// never read or write outside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_comun.h"
#include "protocol/conversiones.h"

namespace {

constexpr int32_t kTiposLocales[] = {ID_BIT,  ID_INT,   ID_FLOAT, ID_UIT,   ID_HORA,  ID_HORA24, ID_ASCII,
                                     ID_BYTES, ID_DIRIP, ID_DIRMAC, ID_INT16, ID_EDIG, ID_BOL};
constexpr int32_t kTiposRemotos[] = {ID_BOL,         ID_UI8,        ID_UI16,     ID_R32IEEESTD754, ID_BSARRAY,
                                     ID_OS8ASCII,    ID_CPiInOut,   ID_CPiSuc,   ID_CP24HMS,       ID_CP56TIME2A,
                                     ID_UI16ARRAY,   ID_BYTEARRAY,  ID_SI16,     ID_UI32,          ID_LOGICA};

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

// The conversion of one value from its own exactly-sized copy.
bool Convierte(const DEF_AJUSTE& info, const std::vector<uint8_t>& octetos, bool desde_remoto,
               const NUMERACION_P30& numeracion, std::vector<uint8_t>* salida) {
  uint8_t* copia = octetos.empty() ? nullptr : new uint8_t[octetos.size()];
  if (copia != nullptr) std::memcpy(copia, octetos.data(), octetos.size());
  CDatoAjuste origen, destino;
  origen.Apunta(copia, static_cast<int32_t>(octetos.size()), -1);
  bool ok;
  if (info.TipoConversion == CONV_NULL) {
    ok = desde_remoto ? ConvertirRemoto2Local(&destino, &origen, info) : ConvertirLocal2Remoto(&origen, &destino, info);
  } else {
    ok = desde_remoto ? fcnConversionRemoto2Local(info, &destino, &origen, numeracion)
                      : fcnConversionLocal2Remoto(info, &origen, &destino, numeracion);
  }
  Comprueba(destino.tamanio >= 0 && (destino.tamanio == 0 || destino.datos != nullptr));
  salida->assign(destino.datos, destino.datos + destino.tamanio);
  Comprueba(origen.datos == copia);
  delete[] copia;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno::Obten().Olvida();
  if (n < 6) return 0;
  DEF_AJUSTE info{};
  info.IDTipoDatoLocal = kTiposLocales[datos[0] % std::size(kTiposLocales)];
  info.IDTipoDatoRemoto = kTiposRemotos[datos[1] % std::size(kTiposRemotos)];
  info.TipoConversion = datos[2] % 9;
  info.tamanioajusteLocal = static_cast<int8_t>(datos[3]);
  info.tamanioajusteRemoto = datos[4] == 255 ? 600 : static_cast<int8_t>(datos[4]);
  const std::size_t n_param = std::min<std::size_t>(datos[5], std::min<std::size_t>(n - 6, 40));
  std::memcpy(info.Parametros, datos + 6, n_param);
  info.num_reg = -1;
  info.ind_bit = -1;
  const std::vector<uint8_t> valor(datos + 6 + n_param, datos + n);

  NUMERACION_P30 numeracion;
  numeracion.primera_senial_part = 16385;
  numeracion.offset_universal_sens = 20000;
  numeracion.primera_mag_part = 2049;
  numeracion.offset_universal_mags = 300;

  std::vector<uint8_t> local, remoto, otro;
  if (Convierte(info, valor, true, numeracion, &local)) Convierte(info, local, false, numeracion, &remoto);
  Convierte(info, valor, false, numeracion, &otro);
  return 0;
}
