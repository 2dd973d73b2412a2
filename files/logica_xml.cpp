// The logic settings in the settings document: input assignments and the
// combined blocks as hexadecimal text, output and LED equations unfolded
// into one element per programmed output or LED.

#include <cstdio>
#include <cstring>
#include <string>

#include "files/ajustes_xml.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"
#include "files/textos_valor_xml.h"
#include "model/logica_com.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace {

// Places of a 276-byte output or LED record.
constexpr std::size_t kNumOr = 0;
constexpr std::size_t kSenialesOr = 4;
constexpr std::size_t kNumAnd = 132;
constexpr std::size_t kSenialesAnd = 136;
constexpr std::size_t kOperacion = 264;
constexpr std::size_t kTiempoMemoria = 268;
constexpr std::size_t kIdentificador = 272;

int32_t Entero(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(u);
}

// A list count as far as the record has room for it.
int32_t Cuenta(const uint8_t* p) {
  const int32_t n = Entero(p);
  return n < 0 ? 0 : n > MAX_REFS_LISTA ? MAX_REFS_LISTA : n;
}

bool EscribeBloque(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr padre, int32_t tabla,
                   const char* palabra, int32_t tipo_aj, const char* texto) {
  xmlNodePtr v = NuevoValorXML(doc, acronimo, tabla, palabra, valor, false);
  PonTextoXML(v, BloqueHexXML(doc, acronimo, valor, tipo_aj, texto));
  xmlAddChild(padre, v);
  return true;
}

void AnadeSeniales(CMeltrixXML* doc, const char* acronimo, int32_t tabla, xmlNodePtr registro, const char* nombre,
                   const uint8_t* seniales, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t senial = Entero(seniales + 4 * static_cast<std::size_t>(k));
    xmlNodePtr e = AnadeHijoTextoXML(doc, registro, nombre, std::to_string(senial));
    std::string texto;
    if (TextoValorAjusteXML(doc->p_LD, acronimo, tabla, &senial, texto)) PonAtributoXML(e, "tvalue", texto);
  }
}

// The outputs (leds false) or LEDs of a block: one element per record that
// holds a signal, under its own identifier.
bool EscribeEcuaciones(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr padre,
                       int32_t tabla, bool leds) {
  xmlNodePtr v = NuevoValorXML(doc, acronimo, tabla, leds ? "LEDS" : "OUTPUTS", valor, true);
  // The block is as long as the setting's node says; the records read never
  // go past it.
  int32_t tipo = -1;
  const void* p = BuscaElementoLD(doc->p_LD, acronimo, &tipo);
  const int32_t tam = p != nullptr && tipo == D_AJUSTE ? Dame_tam_dato_COM(static_cast<const NODO_AJUSTE*>(p)) : 0;
  int32_t registros = tam / TAM_REG_SDS_LEDS;
  const int32_t maximo = leds ? MAX_REGS_LEDS : MAX_REGS_SDS;
  if (registros > maximo) registros = maximo;

  std::string operacion;
  std::string memoria;
  TextoOperacionXML(0, 0, operacion);
  TextoOperacionXML(1, 0, memoria);
  for (int32_t r = 0; r < registros; ++r) {
    const uint8_t* reg = valor + static_cast<std::size_t>(r) * TAM_REG_SDS_LEDS;
    const int32_t n_or = Cuenta(reg + kNumOr);
    const int32_t n_and = Cuenta(reg + kNumAnd);
    if (n_or == 0 && n_and == 0) continue;
    xmlNodePtr e = NuevoElementoXML(doc, leds ? "l_value" : "o_value");
    // The device form leaves the identifier field 0; an output that is not
    // the block's first would then read back into another output's place.
    // Its position names it instead.
    const int32_t id = Entero(reg + kIdentificador);
    PonAtributoXML(e, "id", std::to_string(id != 0 ? id : r));
    AnadeSeniales(doc, acronimo, tabla, e, "or_value", reg + kSenialesOr, n_or);
    AnadeSeniales(doc, acronimo, tabla, e, "and_value", reg + kSenialesAnd, n_and);
    xmlNodePtr op = AnadeHijoTextoXML(doc, e, "operation", Entero(reg + kOperacion) == 0 ? "OR" : "AND");
    PonAtributoXML(op, "tvalue", operacion);
    if (leds) {
      xmlNodePtr m = AnadeHijoTextoXML(doc, e, "memorize", reg[kTiempoMemoria] != 0 ? "1" : "0");
      PonAtributoXML(m, "tvalue", memoria);
    } else {
      char tiempo[64];
      std::snprintf(tiempo, sizeof tiempo, "%G", static_cast<double>(LeeRealAjuste(reg + kTiempoMemoria)));
      AnadeHijoTextoXML(doc, e, "time_", tiempo);
    }
    xmlAddChild(v, e);
  }
  xmlAddChild(padre, v);
  return true;
}

}  // namespace

bool CreaValorInputsXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                        int32_t tabla) {
  return EscribeBloque(doc, acronimo, valor, padre, tabla, "INPUTS", DEDS, "p_aj->tipo_aj == DEDS");
}

bool CreaValorIntuts8XML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                         xmlNodePtr padre, int32_t tabla) {
  return EscribeBloque(doc, acronimo, valor, padre, tabla, "INTUTS8KVE", DEDS8KVE, "p_aj->tipo_aj == DEDS8KVE");
}

bool CreaValorOutputsLedsXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                             xmlNodePtr padre, int32_t tabla) {
  return EscribeBloque(doc, acronimo, valor, padre, tabla, "OUTPUTSLEDS", DSDSLEDS, "p_aj->tipo_aj == DSDSLEDS");
}

bool CreaValorOutputsXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr,
                         xmlNodePtr padre, int32_t tabla) {
  return EscribeEcuaciones(doc, acronimo, valor, padre, tabla, false);
}

bool CreaValorLedsXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr, xmlNodePtr padre,
                      int32_t tabla) {
  return EscribeEcuaciones(doc, acronimo, valor, padre, tabla, true);
}
