/*
 * Turns the octets of one tabulated-data value into text, readable by column type or in
 * hexadecimal. The overload with formateado does the work; the shorter one takes that choice from
 * the program-wide mode in ModoTextoDatosTabulados, and TextoCampoDatoTabuladoFijo forces the mode
 * to 0 around one call.
 */
#include "model/textos_datos_tabulados.h"

#include <cstdio>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/textos_registros.h"

int OctetosValorDT(int32_t tipo) {
  switch (tipo) {
    case 0:
      return static_cast<int>(TAM_VALOR_DT);
    case 2:
      return 2;
    default:
      return 4;
  }
}

std::string TextoCampoDatoTabulado(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor, bool formateado) {
  // Types are checked before either form, because OctetosValorDT would answer 4 for an unknown
  // one.
  if (tipo < 0 || tipo > 4) {
    ASERCION_TEXTO(false, "FALSE");
    return std::string();
  }
  if (!formateado) return BytesAHex(valor.octetos, OctetosValorDT(tipo), false, ' ');
  char texto[64];
  switch (tipo) {
    case 0: {
      FECHA_HORA_REG f{};
      LeeFechaHoraReg(valor.octetos, sizeof valor.octetos, &f);
      return FormateaFechaHora(f, TraduceCadena("%d/%m/%Y %H:%M:%S", TRD_ENTORNO, nullptr));
    }
    case 1: {
      std::string nombre;
      DameTextoMagnitudUniv(p_LD, &nombre, static_cast<int32_t>(Lee32(valor.octetos)), true);
      return nombre;
    }
    case 2:
      // Counters: the 16 bits are unsigned.
      std::snprintf(texto, sizeof texto, "%d", static_cast<int>(Lee16(valor.octetos)));
      return texto;
    case 3:
      std::snprintf(texto, sizeof texto, "%d", static_cast<int32_t>(Lee32(valor.octetos)));
      return texto;
    default: {
      // A duration never counts backwards: the seconds are unsigned.
      const uint32_t s = Lee32(valor.octetos);
      // Hours are not wrapped into days: 3661 gives 001:01:01 and 360000 gives 100:00:00.
      std::snprintf(texto, sizeof texto, "%03u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
      return texto;
    }
  }
}

int& ModoTextoDatosTabulados() {
  static int modo = 1;
  return modo;
}

std::string TextoCampoDatoTabulado(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor) {
  return TextoCampoDatoTabulado(p_LD, tipo, valor, ModoTextoDatosTabulados() != 0);
}

std::string TextoCampoDatoTabuladoFijo(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor) {
  const int guardado = ModoTextoDatosTabulados();
  // The mode is shared by the whole program, so the value saved above has to be put back before
  // returning; otherwise later texts would stay in hexadecimal.
  ModoTextoDatosTabulados() = 0;
  std::string texto = TextoCampoDatoTabulado(p_LD, tipo, valor);
  ModoTextoDatosTabulados() = guardado;
  return texto;
}
