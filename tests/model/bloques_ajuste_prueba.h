// Packed blocks of every setting type, shared by the model's setting tests.
#pragma once

#include <cstdint>
#include <vector>

#include "model/tipos.h"
#include "tests/profiles/perfil_prueba.h"

namespace prueba {

// Appends one block after another.
inline Bloque Junta(Bloque a, const Bloque& b) {
  // Bytes go in one at a time as raw B() values, so no separator or length is added between the
  // two blocks. The first block is taken by value, which leaves the caller's own unchanged: the
  // same limits can start many rows.
  for (uint8_t c : b.bytes()) a.B(c);
  return a;
}

// Pairs a type constant with the bytes that describe it. Each type appears once in the table
// below, so the rows can be loaded into a map without one replacing another.
struct FilaAjuste {
  int32_t tipo;
  Bloque bloque;
};

// A block of every setting type, as the profile side packs it: `lim` the
// limits of the real types, `lim2` the second range of those with two.
inline std::vector<FilaAjuste> FilasAjuste(const Bloque& lim, const Bloque& lim2) {
  // The order of the calls is the layout, so a field cannot be moved alone. Lists follow their
  // counts: in DDWORDENUM_CON_UNIDBIT the leading 1 and 2 are the options of each unit, hence
  // three option entries, A for the first and B and C for the second. DSDSLEDS declares one output
  // and one LED, so it ends with 72 and 48 bytes of defaults; raising either count means adding as
  // many bytes again.
  return {
      {DBOOL, Bloque().T("No").T("Sí").B(1)},
      {DBITSIMPLE, Bloque().T("0").T("1").B(0)},
      {DBITS, Bloque().I(2).I(2).I(0).T("Fase A").T("No").T("Sí").B(1).I(9).T("Fase B").T("No").T("Sí").B(0)},
      {DFLOAT, Junta(lim, Bloque().I(3))},
      {DFACTOR_DE_FLOAT, Junta(lim, Bloque().I(0))},
      {DFLOAT_CON_FAC, Junta(lim, Bloque().F(2).I(2).T("F1").T("F2").I(1).T("D1").I(1))},
      {DFLOAT_CON_FAC_RG_FIX, Junta(lim, Bloque().F(1).I(0).I(0).I(0))},
      {DFLOAT_CON_UNIDBIT, Junta(Junta(lim, lim2), Bloque().T("A").T("%In").T("SELUNID"))},
      {DFLOAT_CON_UNID3FASES, Junta(Junta(lim, lim2), Bloque().T("A").T("%In").T("SELF").T("SELN"))},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, Junta(lim, Bloque().T("SEL").I(2).I(0).T("FAC0").I(1).T("FAC1"))},
      {DBYTEENUM, Bloque().I(2).I(1).I(0).T("Off").I(1).T("On")},
      {DWORDENUM, Bloque().I(1).I(7).I(7).T("Siete")},
      {DDWORDENUM, Bloque().I(0).I(0)},
      {DDWORDENUM_RESET, Bloque().I(1).I(0).I(0).T("Cero")},
      {DDWORDENUM_MED, Bloque().T("VI").I(1).I(5).I(5).T("Tensión")},
      {DDWORDENUM_SEN, Bloque().T("D").T("ABC").I(0).I(0)},
      {DDWORDENUM_CON_UNIDBIT,
       Bloque().I(1).I(2).I(0).I(1).I(0).T("A").I(0).T("B").I(1).T("C").T("s").T("ms").T("SEL")},
      {DOS8XASCII, Bloque().I(5).Bs({'a', 'b', 0, 0, 0})},
      {DHHMM00, Bloque().B(12).B(30)},
      {DMASCS, Bloque().I(2).I(1).T("Reg1").I(1).I(0).T("b0").I(2).T("Reg2").I(0)},
      {DEDS, Bloque().I(2).I(3).I(2).I(5).I(6).I(2).I(1).T("ED1").I(1).I(2).T("ED2").I(2)},
      {DSDS, Bloque().I(2).I(5).I(3).I(0).I(0).I(0).I(0).I(0).I(2).I(1).T("S1").I(2).T("S2")},
      {DLEDS, Bloque().I(3).I(4).I(2).I(0)},
      {DSDSLEDS, Junta(Junta(Bloque().I(1).I(7).I(1).I(1).I(9).I(1).I(0).T("SAL").I(0).T("LED"),
                             Bloque().Relleno(72, 1)),
                       Bloque().Relleno(48, 2))},
      {DEDS8KVE, Bloque().I(2).I(1).I(2).I(1).I(3).T("E3")},
      {DINT32, Bloque().I(-5).I(5).I(1).I(0)},
      {DDIR_IP, Bloque().Bs({192, 168, 1, 10})},
      {DDIR_IP_ASCII, Bloque().Bs({10, 0, 0, 1})},
      {DDIR_IP_MASK, Bloque().Bs({255, 255, 255, 0})},
      {DDIR_MAC, Bloque().Relleno(6, 0xAA).Relleno(6, 0xBB).Relleno(6, 0xCC)},
  };
}

}  // namespace prueba
