/*
 * Exercises the copying of setting values between the PC copy (LOCAL) and the device copy
 * (REMOTO), from one table to another, and from defaults into the PC copy. The tests build a small
 * tree of groups and settings, write known values into chosen slots, run one operation, then
 * compare slot contents, the per-table bit masks, the device's difference total, message boxes and
 * repaint requests. Bit t of those masks stands for table t; a setting without tables uses bit 0.
 * Operations that start from the device need the root's element list, so Cierra has to run after
 * the last node is added; those taking a single node do not.
 */
#include "model/copias_ajuste.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/comunes_mensajes.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/logica_com.h"
#include "model/nodos_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/key_state.h"
#include "platform/ui_host.h"
#include "tests/model/arbol_prueba.h"
#include "tests/model/bloques_ajuste_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Bloque;
using prueba::FilaAjuste;

// With four tables the low four bits of each mask are in use, so 0b1111 means every table and 4 is
// the first index out of range.
constexpr int32_t kTablas = 4;
// These texts are compared whole with the message boxes, so a change of wording in the program
// shows up here.
constexpr const char* kSinTablas = "No hay tablas seleccionadas";
constexpr const char* kNinguno = "Ningún ajuste cumple los requisitos";

// Range 0 to 100, step 0.5, default 1; the second range 0 to 10, default 2.
std::vector<FilaAjuste> Filas() {
  return prueba::FilasAjuste(Bloque().F(0).F(100).F(0.5f).F(1).I(2), Bloque().F(0).F(10).F(0.01f).F(2).I(2));
}

// Looks the type up in the rows of Filas. A missing type is recorded as a failure without stopping
// the test, and an empty block is returned so the caller still gets a value.
Bloque BloqueDe(int32_t tipo) {
  for (const FilaAjuste& f : Filas()) {
    if (f.tipo == tipo) return f.bloque;
  }
  ADD_FAILURE() << "no block for type " << tipo;
  return Bloque();
}

// The tests never give these types an invalid device value: the callers compute inv as the
// negation of this. DSDS and DLEDS belong here but still keep one record per table, unlike the
// types in RegistroUnico.
bool EsLogica(int32_t tipo) {
  return tipo == DEDS || tipo == DSDS || tipo == DLEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

// The logic records held once for the whole setting.
bool RegistroUnico(int32_t tipo) {
  return tipo == DEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

// Types whose slot Escribe fills with a 4-byte float. The byte fill used for the other types would
// give them an arbitrary number instead of v.
bool EsReal(int32_t tipo) {
  return tipo == DFLOAT || tipo == DFLOAT_CON_FAC || tipo == DFACTOR_DE_FLOAT || tipo == DFLOAT_CON_UNIDBIT ||
         tipo == DFLOAT_CON_UNID3FASES || tipo == DFACTOR_DE_FLOAT_CON_SELECTOR || tipo == DFLOAT_CON_FAC_RG_FIX;
}

// Writes a value made from v into slot t of one copy: every field the
// difference count compares changes with v.
void Escribe(NODO_AJUSTE* a, int32_t t, int32_t copia, int v) {
  const bool rele = copia == REMOTO;
  // Logic types return from their own case because their data sits in records, not in one flat
  // value. The three types with a single record ignore t.
  switch (a->tipo_aj) {
    case DEDS: {
      ADIC_EDS* r = a->inf_adic.p_adic_EDs;
      // Adding k gives each logical input a different physical one, so a copy that mixes up the
      // elements is noticed. The negation follows the parity of v: 3 sets it, 6 clears it.
      for (int32_t k = 0; k < r->num_EDs_log_real; ++k) {
        (rele ? r->p_elem_log[k].ED_fis_Rele : r->p_elem_log[k].ED_fis_PC) = v + k;
        (rele ? r->p_elem_log[k].neg_Rele : r->p_elem_log[k].neg_PC) = (v & 1) != 0;
      }
      return;
    }
    case DSDS:
    case DLEDS: {
      // Both types share the output record, and only the place where the number of physical
      // outputs is kept differs.
      const int32_t n = a->tipo_aj == DSDS ? a->inf_adic.p_adic_SDs->num_SDs_fis : a->inf_adic.p_adic_LEDs->num_LEDs_fis;
      SALIDA_LOGICA* s = DameSalidasTabla(a, t, copia);
      for (int32_t i = 0; i < n; ++i) {
        // The OR word also depends on the output index, so outputs copied in the wrong order do
        // not compare equal.
        s[i].p_B_OR[0] = static_cast<uint32_t>(v + i);
        s[i].p_B_AND[0] = static_cast<uint32_t>(v);
        s[i].or_and = v & 1;
        s[i].cuarto = v;
      }
      return;
    }
    case DSDSLEDS: {
      ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
      DATOS_SDS* sds = rele ? r->p_datos_sds_Rele : r->p_datos_sds_PC;
      DATOS_LEDS* leds = rele ? r->p_datos_leds_Rele : r->p_datos_leds_PC;
      for (int32_t i = 0; i < r->num_Sds_fis; ++i) sds[i].entradas[0] = static_cast<uint32_t>(v), sds[i].tiempo = v;
      for (int32_t i = 0; i < r->num_Leds_fis; ++i) leds[i].entradas[0] = static_cast<uint32_t>(v), leds[i].tiempo = v;
      return;
    }
    case DEDS8KVE: {
      ADIC_EDS8KVE* r = a->inf_adic.p_adic_Eds8Kve;
      DATOS_ED8KVE_FIS* d = rele ? r->p_datos_eds8kve_Rele : r->p_datos_eds8kve_PC;
      for (int32_t i = 0; i < r->num_Eds8Kve_fis; ++i) d[i].entradas[0] = static_cast<uint32_t>(v), d[i].or_and = v & 1;
      return;
    }
    default:
      break;
  }
  // From here on the value is one flat element, and its width comes from the setting itself.
  auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia));
  const auto ancho = static_cast<std::size_t>(DameTamElementoAjuste(a));
  if (EsReal(a->tipo_aj)) {
    const auto f = static_cast<float>(v);
    std::memcpy(e, &f, 4);
  } else if (a->tipo_aj == DOS8XASCII) {
    // The whole width is cleared first because Imagen compares all the bytes, including those
    // after the terminator. Leftovers of a longer text would make two equal texts look different.
    std::memset(e, 0, ancho);
    std::snprintf(reinterpret_cast<char*>(e), ancho, "texto %d", v);
  } else if (a->tipo_aj == DBOOL || a->tipo_aj == DBITSIMPLE) {
    // Only the parity of v survives, so two booleans differ only when their values have opposite
    // parity. That holds for the pairs used below: 3 and 6 give 1 and 0, 9 and 10 give 1 and 0.
    e[0] = static_cast<uint8_t>(v & 1);
  } else {
    // Each byte takes v, so a four-byte integer written with 3 holds 0x03030303. The tests compare
    // copies with each other and do not expect the number 3 back.
    std::memset(e, v, ancho);
  }
}

template <class T>
std::string Bytes(const T* p, std::size_t n) {
  // The length is passed explicitly because the data may hold zero bytes, which would otherwise
  // end the string early.
  return std::string(reinterpret_cast<const char*>(p), sizeof(T) * n);
}

// Slot t of one copy as bytes, to compare copies and slots.
std::string Imagen(NODO_AJUSTE* a, int32_t t, int32_t copia) {
  const bool rele = copia == REMOTO;
  std::string s;
  switch (a->tipo_aj) {
    case DEDS: {
      const ADIC_EDS* r = a->inf_adic.p_adic_EDs;
      // Each element holds the PC and the device fields side by side, so its raw bytes would mix
      // both copies. The fields of the wanted copy are written as text instead: 3 negated followed
      // by 4 negated gives "3n;4n;".
      for (int32_t k = 0; k < r->num_EDs_log_real; ++k) {
        const ELEM_LOG_ED& e = r->p_elem_log[k];
        s += std::to_string(rele ? e.ED_fis_Rele : e.ED_fis_PC) + ((rele ? e.neg_Rele : e.neg_PC) ? "n" : "p") + ";";
      }
      return s;
    }
    case DSDS:
    case DLEDS: {
      // The OR and AND masks have their own word counts, which depend on the setting, so they are
      // read before the outputs are walked.
      int32_t n = 0, n_or = 0, n_and = 0;
      if (a->tipo_aj == DSDS) {
        const ADIC_SDS* r = a->inf_adic.p_adic_SDs;
        n = r->num_SDs_fis, n_or = r->num_SDs_B_OR, n_and = r->num_SDs_B_AND;
      } else {
        const ADIC_LEDS* r = a->inf_adic.p_adic_LEDs;
        n = r->num_LEDs_fis, n_or = r->num_LEDs_B_OR, n_and = r->num_LEDs_B_AND;
      }
      const SALIDA_LOGICA* o = DameSalidasTabla(a, t, copia);
      for (int32_t i = 0; i < n; ++i) {
        // The mask words are added by content, field by field, since the raw record would not show
        // what its masks hold if they are reached through pointers.
        s += Bytes(o[i].p_B_OR, static_cast<std::size_t>(n_or)) + Bytes(o[i].p_B_AND, static_cast<std::size_t>(n_and)) +
             Bytes(&o[i].or_and, 1) + Bytes(&o[i].cuarto, 1);
      }
      return s;
    }
    case DSDSLEDS: {
      const ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
      // The two copies are separate arrays here, so whole records can be compared as bytes: first
      // the outputs, then the LEDs.
      return Bytes(rele ? r->p_datos_sds_Rele : r->p_datos_sds_PC, static_cast<std::size_t>(r->num_Sds_fis)) +
             Bytes(rele ? r->p_datos_leds_Rele : r->p_datos_leds_PC, static_cast<std::size_t>(r->num_Leds_fis));
    }
    case DEDS8KVE: {
      const ADIC_EDS8KVE* r = a->inf_adic.p_adic_Eds8Kve;
      return Bytes(rele ? r->p_datos_eds8kve_Rele : r->p_datos_eds8kve_PC,
                   static_cast<std::size_t>(r->num_Eds8Kve_fis));
    }
    default:
      return Bytes(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, copia)),
                   static_cast<std::size_t>(DameTamElementoAjuste(a)));
  }
}

float Real(NODO_AJUSTE* a, int32_t t, int32_t copia) {
  float f = 0;
  // Copying the bytes reads the float without any demand on the alignment of the slot. It suits
  // only types whose slot begins with a 4-byte real.
  std::memcpy(&f, DamePunteroValorAjuste(a, t, copia), 4);
  return f;
}

// Gives the four bytes of a float in the machine's own order, the form in which the tests hand a
// real to AlmacenaValorAjuste together with the length 4.
std::vector<uint8_t> RealCom(float f) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}

// The main window: counts the repaint requests of the settings views.
class Principal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    // The count runs on for the whole test and nothing resets it, so later checks expect the
    // accumulated number or subtract a starting value.
    if (id == WM_REPINTA_AJUSTES) ++repintados;
    return 0;
  }
  int repintados = 0;
};

using Lista = std::vector<ITEM_LISTA_ID*>;

// The vector and each entry are allocated separately. A test that keeps the list releases it with
// LiberaListaIds; those that pass it to AbreDlgCopiaTablas or PonValoresPorDefectoSeleccion do not
// release it afterwards.
Lista* NuevaLista(std::initializer_list<ITEM_LISTA_ID> items) {
  auto* l = new Lista();
  for (const ITEM_LISTA_ID& i : items) l->push_back(new ITEM_LISTA_ID(i));
  return l;
}

// The two overloads pick the type mark from the pointer type, so an entry cannot say it is a
// setting while pointing to a group.
ITEM_LISTA_ID Item(bool seleccionado, NODO_AJUSTE* a) {
  return {seleccionado, D_AJUSTE, a};
}

ITEM_LISTA_ID Item(bool seleccionado, GRUPO_AJUSTES* g) {
  return {seleccionado, D_GRUPO_AJUSTES, g};
}

// Gives each test its own device with a root group and one child group, and a main window that
// counts repaints. Tests add their nodes with Nodo or the prueba helpers and fill slots with Pon.
class CopiasAjuste : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Repaint requests can only be counted once this window is the main one, so it is registered
    // before any operation runs.
    platform::SetMainWindow(principal.Create());
    ld = CreaLD();
    ld->n_tablas = kTablas;
    // AbreDlgCopiaTablas stops with a message when this is false, so the fixture starts with it
    // set and one test clears it on purpose.
    ld->hay_ajustes_nuevos = true;
    // The root has no parent and must exist before grp, which hangs from it.
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
  }
  void TearDown() override {
    // Held keys live in a state shared by the whole process. Releasing them here keeps a test that
    // stopped halfway from changing the outcome of the next one.
    platform::DefaultKeyState().ReleaseAll();
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // Creates the node and then has LeeInfoAdicAjuste fill its type-dependent part from the block. A
  // null group means grp. The size passed is one slot without tables and kTablas with them.
  NODO_AJUSTE* Nodo(int32_t tipo, const Bloque& b, bool tablas, GRUPO_AJUSTES* g = nullptr, const char* acro = "A") {
    NODO_AJUSTE* a = prueba::Ajuste(ld, g != nullptr ? g : grp, acro, tipo, tablas);
    const auto& bytes = b.bytes();
    // EXPECT is used because ASSERT cannot return from a function that yields a value, so a block
    // that is not accepted is reported and the node is returned all the same.
    EXPECT_TRUE(LeeInfoAdicAjuste(tipo, bytes.data(), static_cast<int32_t>(bytes.size()), tablas ? kTablas : 1,
                                  &a->inf_adic, ld));
    return a;
  }
  NODO_AJUSTE* Nodo(int32_t tipo, bool tablas, GRUPO_AJUSTES* g = nullptr, const char* acro = "A") {
    return Nodo(tipo, BloqueDe(tipo), tablas, g, acro);
  }
  // The root's element list, once the tree is complete.
  void Cierra() { IniciaListaAgrAju(ld->p_grp_ajs); }

  // Puts a slot in the state a real read or edit would leave: value, value bit, optional invalid
  // mark, difference. It only ever sets marks, so a slot made invalid stays so until an operation
  // clears it.
  static void Pon(NODO_AJUSTE* a, int32_t t, int32_t copia, int v, bool invalido = false) {
    Escribe(a, t, copia, v);
    (copia == REMOTO ? a->bits_valor_rele : a->bits_valor_PC) |= 1u << t;
    if (invalido) a->bits_inv |= 1u << t;
    // The recount comes last because it has to see the new value and both marks; run earlier,
    // bits_diff and the device's total would describe the previous state.
    ActualizaDiferenciaAjuste(a, t);
  }

  Principal principal;
  // Released in TearDown, and the groups and nodes hanging from it are reached only through plain
  // pointers.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

// Every type, four slots: both copies with an invalid device value, the PC
// copy alone, the device copy alone (invalid), both valid. The device copy
// takes the PC value wherever the PC holds one, and nothing else.
TEST_F(CopiasAjuste, PCToRelayCopiesEachTypeOnlyFromSlotsWithAPCValue) {
  for (const FilaAjuste& f : Filas()) {
    SCOPED_TRACE(testing::Message() << "type " << f.tipo);
    const bool unico = RegistroUnico(f.tipo);
    const bool inv = !EsLogica(f.tipo);
    // A type with a single record is created without tables, and then only slot 0 is filled and
    // checked.
    NODO_AJUSTE* a = Nodo(f.tipo, f.bloque, !unico);
    Pon(a, 0, LOCAL, 3);
    Pon(a, 0, REMOTO, 6, inv);
    if (!unico) {
      Pon(a, 1, LOCAL, 5);
      Pon(a, 2, REMOTO, 8, inv);
      Pon(a, 3, LOCAL, 9);
      Pon(a, 3, REMOTO, 10);
    }
    // Makes sure there was something to equalize; otherwise the zero expected after the copy would
    // prove nothing.
    ASSERT_NE(a->bits_diff, 0u);
    // Slot 2 has no PC value, so its device bytes are kept now to show later that the copy left
    // them alone.
    const std::string sin_pc = unico ? "" : Imagen(a, 2, REMOTO);

    CopiaPCARele(a, kTablas);
    // Slot 2 is left out because it has no PC value to send; it is checked on its own below.
    for (int32_t t : unico ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 1, 3}) {
      EXPECT_EQ(Imagen(a, t, REMOTO), Imagen(a, t, LOCAL)) << "slot " << t;
    }
    // Slot 2 still holds an unmatched device value here, yet it adds no difference because the PC
    // has nothing to compare with it.
    EXPECT_EQ(a->bits_diff, 0u);
    if (unico) {
      EXPECT_EQ(a->bits_valor_rele, 1u);
      EXPECT_EQ(a->bits_inv, 0u);
    } else {
      EXPECT_EQ(Imagen(a, 2, REMOTO), sin_pc);
      // Slot 1 had only a PC value and gains a device one, which completes the mask. The PC mask
      // stays without bit 2, as sending does not invent a PC value.
      EXPECT_EQ(a->bits_valor_rele, 0b1111u);
      EXPECT_EQ(a->bits_valor_PC, 0b1011u);
      // Only the slot the PC did not send keeps its invalid mark.
      EXPECT_EQ(a->bits_inv, inv ? 0b0100u : 0u);
    }
  }
  // The total belongs to the device and sums all the types tried in the loop, so a difference left
  // behind by one of them would show here.
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_TRUE(TextosCajas().empty());
}

// Every type, four slots: both copies valid, the PC copy alone, the device
// copy alone and invalid, both copies with an invalid device value.
TEST_F(CopiasAjuste, RelayToPCCopiesEachTypeOnlyFromSlotsWithARelayValue) {
  for (const FilaAjuste& f : Filas()) {
    SCOPED_TRACE(testing::Message() << "type " << f.tipo);
    const bool unico = RegistroUnico(f.tipo);
    const bool inv = !EsLogica(f.tipo);
    NODO_AJUSTE* a = Nodo(f.tipo, f.bloque, !unico);
    // A second node built from the same block. It receives the default through PonValorPorDefecto,
    // which gives the expected bytes without touching the node under test.
    NODO_AJUSTE* gemelo = Nodo(f.tipo, f.bloque, !unico);
    Pon(a, 0, LOCAL, 3);
    Pon(a, 0, REMOTO, 6);
    if (!unico) {
      Pon(a, 1, LOCAL, 5);
      Pon(a, 2, REMOTO, 8, inv);
      Pon(a, 3, LOCAL, 9);
      Pon(a, 3, REMOTO, 10, inv);
    }
    // Both images are taken before the copy: slot 1 has no device value and slot 3 may have an
    // invalid one, and in those cases the PC bytes must survive.
    const std::string solo_pc = unico ? "" : Imagen(a, 1, LOCAL);
    const std::string pc_con_invalido = unico ? "" : Imagen(a, 3, LOCAL);

    CopiaReleAPC(a, kTablas);
    EXPECT_EQ(Imagen(a, 0, LOCAL), Imagen(a, 0, REMOTO));
    if (unico) {
      EXPECT_EQ(a->bits_valor_PC, 1u);
      EXPECT_EQ(a->bits_diff, 0u);
      continue;
    }
    // A table never read keeps the user's value.
    EXPECT_EQ(Imagen(a, 1, LOCAL), solo_pc);
    // Slots 0, 1 and 3 already had a PC value and slot 2 gets one now, either from the device or
    // from the default.
    EXPECT_EQ(a->bits_valor_PC, 0b1111u);
    // In the results below, slots 2 and 3 are the only ones that can differ: slot 0 has just been
    // equalized and slot 1 has no device value to compare.
    if (!inv || f.tipo == DMASCS) {
      // No invalid value (logic) or taken as it is (masks).
      EXPECT_EQ(Imagen(a, 2, LOCAL), Imagen(a, 2, REMOTO));
      EXPECT_EQ(Imagen(a, 3, LOCAL), Imagen(a, 3, REMOTO));
      // A mask's invalid mark stays: it still differs until sent.
      EXPECT_EQ(a->bits_diff, inv ? 0b1100u : 0u);
    } else {
      // Invalid: the default where the PC had nothing, else the PC value.
      PonValorPorDefecto(gemelo, 2, 3, false, false);
      EXPECT_EQ(Imagen(a, 2, LOCAL), Imagen(gemelo, 2, LOCAL));
      EXPECT_EQ(Imagen(a, 3, LOCAL), pc_con_invalido);
      // An invalid device value always differs.
      EXPECT_EQ(a->bits_diff, 0b1100u);
    }
  }
}

TEST_F(CopiasAjuste, AfterASendNoDifferenceRemainsEvenAfterAnInvalidRead) {
  NODO_AJUSTE* f = prueba::AjusteFloat(ld, grp, "F", true);  // 0 to 100
  f->inf_adic.p_adic_float->lim.val_def = 1.0f;
  NODO_AJUSTE* b = Nodo(DBOOL, false, grp, "B");
  NODO_AJUSTE* s = Nodo(DSDS, true, grp, "S");
  Cierra();
  for (int32_t t = 0; t < kTablas; ++t) {
    // The device answered a value out of range in table 1.
    const float rele = t == 1 ? 300.0f : 2.0f;
    // 300 is over the maximum of 100, but it is stored and marked invalid, not refused. The other
    // tables answer 2, against PC values of 4, 6 and 7.
    EXPECT_NE(AlmacenaValorAjuste(f, true, 4, t, RealCom(rele).data(), REMOTO), ResultadoAlmacena::Rechazado);
    EXPECT_EQ(AlmacenaValorAjuste(f, true, 4, t, RealCom(4.0f + t).data(), LOCAL), ResultadoAlmacena::Valido);
    Pon(s, t, REMOTO, 1);
    Pon(s, t, LOCAL, 2 + t);
  }
  const uint8_t uno = 1;
  const uint8_t cero = 0;
  AlmacenaValorAjuste(b, true, 1, 0, &uno, REMOTO);
  AlmacenaValorAjuste(b, true, 1, 0, &cero, LOCAL);
  ASSERT_EQ(f->bits_inv, 0b0010u);
  // F and S differ in all four tables and B in its single slot: 2 * 4 + 1 = 9.
  ASSERT_EQ(ld->tot_diffs, 2 * kTablas + 1);

  IgualaValoresPCyRele(ld, COPIA_PC_A_RELE);
  EXPECT_EQ(ld->tot_diffs, 0);
  // The mark has to go along with the old value. If it stayed, table 1 would still count as
  // different and the copy back would treat 5 as invalid.
  EXPECT_EQ(f->bits_inv, 0u);
  // Table 1 of the PC held 4 + 1 = 5, which replaces the 300.
  EXPECT_FLOAT_EQ(Real(f, 1, REMOTO), 5.0f);
  // One request for the whole operation, however many settings were copied.
  EXPECT_EQ(principal.repintados, 1);
  // Taking the device values back changes nothing.
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_FLOAT_EQ(Real(f, 1, LOCAL), 5.0f);
  EXPECT_EQ(principal.repintados, 2);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CopiasAjuste, TakingRelayValuesKeepsThePCValueOfAnInvalidOrUnreadTable) {
  NODO_AJUSTE* f = prueba::AjusteFloat(ld, grp, "F", true);  // 0 to 100, default 1
  Cierra();
  // Table 0: the user's 7, the device answers 300 (invalid).
  AlmacenaValorAjuste(f, true, 4, 0, RealCom(7.0f).data(), LOCAL);
  AlmacenaValorAjuste(f, true, 4, 0, RealCom(300.0f).data(), REMOTO);
  // Table 1: no PC value, the device answers 300.
  AlmacenaValorAjuste(f, true, 4, 1, RealCom(300.0f).data(), REMOTO);
  // Table 2: a valid device value over the user's.
  AlmacenaValorAjuste(f, true, 4, 2, RealCom(8.0f).data(), LOCAL);
  AlmacenaValorAjuste(f, true, 4, 2, RealCom(5.0f).data(), REMOTO);
  // Table 3: never read.
  AlmacenaValorAjuste(f, true, 4, 3, RealCom(9.0f).data(), LOCAL);

  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  EXPECT_FLOAT_EQ(Real(f, 0, LOCAL), 7.0f);
  // There was no PC value to keep and 300 cannot be taken, so the table gets the default, 1.
  EXPECT_FLOAT_EQ(Real(f, 1, LOCAL), 1.0f);
  EXPECT_FLOAT_EQ(Real(f, 2, LOCAL), 5.0f);
  EXPECT_FLOAT_EQ(Real(f, 3, LOCAL), 9.0f);
  EXPECT_EQ(f->bits_valor_PC, 0b1111u);
  // Taking values does not mark table 3 as read: the device copy has a value only in the three
  // tables it answered.
  EXPECT_EQ(f->bits_valor_rele, 0b0111u);
  // The two invalid device values still differ; the send will fix them.
  EXPECT_EQ(f->bits_diff, 0b0011u);
  // Table 0 compares 7 with 300 and table 1 compares 1 with 300. Table 2 is now equal, and table 3
  // has no device value to compare.
  EXPECT_EQ(ld->tot_diffs, 2);
  EXPECT_EQ(principal.repintados, 1);
}

TEST_F(CopiasAjuste, ALogicTableNeverReadKeepsItsPCLogicAndANeverFilledOneIsNotSent) {
  NODO_AJUSTE* s = Nodo(DSDS, true, grp, "S");
  NODO_AJUSTE* l = Nodo(DLEDS, true, grp, "L");
  NODO_AJUSTE* sl = Nodo(DSDSLEDS, false, grp, "SL");
  NODO_AJUSTE* k = Nodo(DEDS8KVE, false, grp, "K");
  NODO_AJUSTE* e = Nodo(DEDS, false, grp, "E");
  Cierra();
  for (NODO_AJUSTE* a : {s, l}) {
    for (int32_t t = 0; t < kTablas; ++t) Pon(a, t, LOCAL, 20 + t);
    Pon(a, 0, REMOTO, 1);  // only table 0 was read
  }
  // These three have a single record, and here the device never supplied it, so the whole PC
  // record must survive.
  for (NODO_AJUSTE* a : {sl, k, e}) Pon(a, 0, LOCAL, 20);
  // The images before and after are gathered in the same order, tables 1 to 3 of S and L and then
  // the single records, so the two vectors can be compared at once.
  std::vector<std::string> antes;
  for (NODO_AJUSTE* a : {s, l}) {
    for (int32_t t = 1; t < kTablas; ++t) antes.push_back(Imagen(a, t, LOCAL));
  }
  for (NODO_AJUSTE* a : {sl, k, e}) antes.push_back(Imagen(a, 0, LOCAL));

  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  std::vector<std::string> despues;
  for (NODO_AJUSTE* a : {s, l}) {
    EXPECT_EQ(Imagen(a, 0, LOCAL), Imagen(a, 0, REMOTO));
    for (int32_t t = 1; t < kTablas; ++t) despues.push_back(Imagen(a, t, LOCAL));
    EXPECT_EQ(a->bits_valor_PC, 0b1111u);
  }
  for (NODO_AJUSTE* a : {sl, k, e}) despues.push_back(Imagen(a, 0, LOCAL));
  EXPECT_EQ(despues, antes);

  // The other way: a PC table never filled is not sent into the device copy.
  NODO_AJUSTE* vacio = Nodo(DSDS, true, grp, "S2");
  // The device has all four tables but the PC gets only table 0, so the copy may touch that one
  // and no other.
  for (int32_t t = 0; t < kTablas; ++t) Pon(vacio, t, REMOTO, 30 + t);
  const std::string rele = Imagen(vacio, 2, REMOTO);
  Pon(vacio, 0, LOCAL, 4);
  CopiaPCARele(vacio, kTablas);
  EXPECT_EQ(Imagen(vacio, 0, REMOTO), Imagen(vacio, 0, LOCAL));
  EXPECT_EQ(Imagen(vacio, 2, REMOTO), rele);
  EXPECT_EQ(vacio->bits_valor_PC, 1u);
  NODO_AJUSTE* sin_pc = Nodo(DEDS8KVE, false, grp, "K2");
  Pon(sin_pc, 0, REMOTO, 6);
  const std::string k_rele = Imagen(sin_pc, 0, REMOTO);
  CopiaPCARele(sin_pc, kTablas);
  EXPECT_EQ(Imagen(sin_pc, 0, REMOTO), k_rele);
  // Table 0 of S, L and S2 was equalized, and the remaining slots have a value in one copy only,
  // which does not count as a difference.
  EXPECT_EQ(ld->tot_diffs, 0);
}

TEST_F(CopiasAjuste, AnotherCopyModeIsReportedAndChangesNothing) {
  NODO_AJUSTE* f = prueba::AjusteFloat(ld, grp, "F", true);
  Cierra();
  Pon(f, 0, LOCAL, 3);
  Pon(f, 0, REMOTO, 4);
  // Calls with modes just above and just below the valid 0 and 1, one through each entry point, so
  // two messages are expected.
  RecorreAjustesCopiaPCRele(ld->p_grp_ajs, kTablas, 2);
  IgualaValoresPCyRele(ld, -1);
  EXPECT_EQ(TextosCajas().size(), 2u);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "modo == 0 || modo == 1"));
  EXPECT_FLOAT_EQ(Real(f, 0, REMOTO), 4.0f);
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_EQ(principal.repintados, 0);
}

TEST_F(CopiasAjuste, ATableIsCopiedOnlyFromATableWithAPCValue) {
  struct Caso {
    int32_t tipo;
    bool copiable;
  };
  const Caso casos[] = {
      {DBOOL, true},     {DBITS, true},    {DFLOAT, true},       {DFLOAT_CON_UNIDBIT, true},
      {DWORDENUM, true}, {DINT32, true},   {DOS8XASCII, true},   {DHHMM00, true},
      {DDIR_IP, true},   {DDIR_MAC, true}, {DDWORDENUM_CON_UNIDBIT, true},
      // Masks and logic have no copy between tables.
      {DMASCS, false},   {DSDS, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "type " << c.tipo);
    // The types that cannot be copied leave message boxes behind, which would spoil the check for
    // silence in the next case.
    host().Clear();
    NODO_AJUSTE* a = Nodo(c.tipo, true);
    // The device holds 7 in table 3 and the PC holds 8. Copying table 1, also 7, makes both equal,
    // so bit 3 of the differences must clear.
    Pon(a, 3, REMOTO, 7);
    Pon(a, 3, LOCAL, 8);
    const std::string destino = Imagen(a, 3, LOCAL);
    // Table 1 holds nothing: nothing is copied, and quietly.
    EXPECT_FALSE(CopiaValorEntreTablas(a, 1, 3));
    EXPECT_EQ(Imagen(a, 3, LOCAL), destino);
    EXPECT_TRUE(TextosCajas().empty());

    Pon(a, 1, LOCAL, 7);
    EXPECT_EQ(CopiaValorEntreTablas(a, 1, 3), c.copiable);
    if (c.copiable) {
      EXPECT_EQ(Imagen(a, 3, LOCAL), Imagen(a, 1, LOCAL));
      EXPECT_EQ(a->bits_diff & 0b1000u, 0u);
      // Table 0 is the only one still empty on the PC, so filling it from table 2 completes the
      // mask to 0b1111.
      Pon(a, 2, LOCAL, 9);
      EXPECT_TRUE(CopiaValorEntreTablas(a, 2, 0));  // into a table without value
      EXPECT_EQ(a->bits_valor_PC, 0b1111u);
      EXPECT_EQ(Imagen(a, 0, LOCAL), Imagen(a, 2, LOCAL));
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      EXPECT_EQ(Imagen(a, 3, LOCAL), destino);
      EXPECT_FALSE(TextosCajas().empty());
    }
  }

  host().Clear();
  NODO_AJUSTE* sin = Nodo(DFLOAT, false);
  Pon(sin, 0, LOCAL, 2);
  EXPECT_FALSE(CopiaValorEntreTablas(sin, 0, 1));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_ajuste->tiene_tablas"));
  NODO_AJUSTE* con = Nodo(DFLOAT, true);
  Pon(con, 0, LOCAL, 2);
  // kTablas is one past the last index and -1 one before the first, so both ends are tried, once
  // as destination and once as source.
  EXPECT_FALSE(CopiaValorEntreTablas(con, 0, kTablas));
  EXPECT_FALSE(CopiaValorEntreTablas(con, -1, 0));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "ind_tabla < tot_tablas"));
  // The refused copies left no trace: only table 0, filled directly, has a value.
  EXPECT_EQ(con->bits_valor_PC, 1u);
}

// A tree of two groups: G1 holds A and B with tables and C without, G2
// holds D with tables. The list selects A and names G2 unselected.
class CopiaTablas : public CopiasAjuste {
 protected:
  void SetUp() override {
    CopiasAjuste::SetUp();
    g1 = grp;
    g2 = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G2");
    a = prueba::AjusteFloat(ld, g1, "A", true);
    b = prueba::AjusteFloat(ld, g1, "B", true);
    c = prueba::AjusteFloat(ld, g1, "C", false);
    d = prueba::AjusteFloat(ld, g2, "D", true);
    Cierra();
    // Only table 1 has a value, so a set bit 2 later can only come from a copy into table 2. C has
    // no tables and uses slot 0.
    for (NODO_AJUSTE* x : {a, b, d}) Pon(x, 1, LOCAL, 40);
    Pon(c, 0, LOCAL, 40);
  }
  Lista* Seleccion() { return NuevaLista({Item(true, a), Item(false, g2)}); }
  // The settings whose table 2 took table 1's value.
  std::string Copiados() const {
    std::string s;
    // C is looked at too, so a copy that wrongly reached a setting without tables would add its
    // letter. The fixed order makes the result comparable, for instance "AD".
    for (const NODO_AJUSTE* x : {a, b, c, d}) {
      if ((x->bits_valor_PC & 0b100u) != 0) s += x->acro_aju;
    }
    return s;
  }
  void Deshace() {
    // Only the value bits are cleared, which is what Copiados reads; the bytes of table 2 stay as
    // they were.
    for (NODO_AJUSTE* x : {a, b, d}) x->bits_valor_PC &= ~0b100u;
  }

  GRUPO_AJUSTES* g1 = nullptr;
  GRUPO_AJUSTES* g2 = nullptr;
  NODO_AJUSTE* a = nullptr;
  NODO_AJUSTE* b = nullptr;
  NODO_AJUSTE* c = nullptr;
  NODO_AJUSTE* d = nullptr;
};

TEST_F(CopiaTablas, EachScopeCopiesItsSettings) {
  struct Caso {
    int32_t alcance;
    const char* copiados;
  };
  // The selected scope takes A alone. The panel scope also takes G2, listed but not selected, and
  // with it D. The scope of all adds B, which is not in the list. C has no tables and never
  // appears.
  const Caso casos[] = {
      {platform::kSettingsSelected, "A"},
      {platform::kSettingsOfPanel, "AD"},
      {platform::kSettingsAll, "ABD"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.alcance);
    Deshace();
    Lista* lista = Seleccion();
    EXPECT_TRUE(MarcaAjustesYCopiaTablas(ld, lista, 1, 2, k.alcance));
    EXPECT_EQ(Copiados(), k.copiados);
    EXPECT_FLOAT_EQ(Real(a, 2, LOCAL), 40.0f);
    // The list stays the caller's.
    ASSERT_EQ(lista->size(), 2u);
    LiberaListaIds(lista);
  }
  // "Todos" leaves the whole device marked, as marking it all does.
  Deshace();
  // The marks are cleared first so that the ones found afterwards can only come from this call.
  for (NODO_AJUSTE* x : {a, b, c, d}) x->seleccionado = false;
  for (GRUPO_AJUSTES* g : {ld->p_grp_ajs, g1, g2}) g->visitado = false;
  EXPECT_TRUE(MarcaAjustesYCopiaTablas(ld, nullptr, 1, 2, platform::kSettingsAll));
  // C is expected to be marked as well, although it has no tables and nothing was copied for it.
  for (NODO_AJUSTE* x : {a, b, c, d}) EXPECT_TRUE(x->seleccionado) << x->acro_aju;
  for (GRUPO_AJUSTES* g : {ld->p_grp_ajs, g1, g2}) EXPECT_TRUE(g->visitado) << g->acro_agr_ajs;
  // From a table without values nothing is copied.
  EXPECT_FALSE(MarcaAjustesYCopiaTablas(ld, nullptr, 3, 2, platform::kSettingsAll));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CopiaTablas, TheDialogAsksCopiesAndReleasesTheList) {
  // No new settings: string 469, no dialog.
  ld->hay_ajustes_nuevos = false;
  EXPECT_FALSE(AbreDlgCopiaTablas(ld, Seleccion()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay ajustes nuevos"});
  EXPECT_TRUE(host().copy_tables_requests().empty());
  ld->hay_ajustes_nuevos = true;

  host().Clear();
  ld->cur_tab = 1;
  host().QueueCopyTablesCancel();
  // Cancelling must still have shown the dialog with the device's table count, the current table
  // and the main window as owner, and must copy nothing.
  EXPECT_FALSE(AbreDlgCopiaTablas(ld, Seleccion()));
  ASSERT_EQ(host().copy_tables_requests().size(), 1u);
  EXPECT_EQ(host().copy_tables_requests()[0].table_count, kTablas);
  EXPECT_EQ(host().copy_tables_requests()[0].current_table, 1);
  EXPECT_EQ(host().copy_tables_requests()[0].owner, platform::MainWindow());
  EXPECT_TRUE(host().copy_tables_requests()[0].has_selection);
  EXPECT_EQ(Copiados(), "");

  // The answer holds the scope, the source table and the destination table, in that order.
  host().QueueCopyTablesAnswer({platform::kSettingsOfPanel, 1, 2});
  EXPECT_TRUE(AbreDlgCopiaTablas(ld, Seleccion()));
  EXPECT_EQ(Copiados(), "AD");
  // The only repaint so far: neither the refusal nor the cancelled dialog asked for one.
  EXPECT_EQ(principal.repintados, 1);
  EXPECT_TRUE(TextosCajas().empty());

  // Nothing to copy from table 3: the dialog (which says so) is left with
  // Cancel, nothing is repainted.
  host().QueueCopyTablesAnswer({platform::kSettingsAll, 3, 0});
  EXPECT_FALSE(AbreDlgCopiaTablas(ld, Seleccion()));
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(principal.repintados, 1);

  // From a form view there is no selection; every setting is copied.
  host().Clear();
  Deshace();
  host().QueueCopyTablesAnswer({platform::kSettingsAll, 1, 2});
  EXPECT_TRUE(AbreDlgCopiaTablas(ld, nullptr));
  ASSERT_EQ(host().copy_tables_requests().size(), 1u);
  EXPECT_FALSE(host().copy_tables_requests()[0].has_selection);
  EXPECT_EQ(Copiados(), "ABD");

  // A table the device does not have.
  host().Clear();
  Deshace();
  // The device's tables go from 0 to 3, so destination 4 is the first one that must be refused.
  host().QueueCopyTablesAnswer({platform::kSettingsAll, 1, kTablas});
  EXPECT_FALSE(AbreDlgCopiaTablas(ld, Seleccion()));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "ind_tabla < tot_tablas"));
  EXPECT_EQ(Copiados(), "");
}

// The default-values command of one setting or of all: F (real, tables,
// default 1) is the given setting, I (integer, no tables, default 7) another.
TEST_F(CopiasAjuste, DefaultValuesDialogFollowsItsAnswers) {
  struct Caso {
    const char* nombre;
    bool desatendido;
    std::optional<platform::DefaultValuesAnswer> respuesta;  // none: cancelled
    bool resultado;
    const char* caja;  // null: none
    uint32_t pc_f;     // tables of F and I holding a PC value afterwards
    uint32_t pc_i;
  };
  // Bit n + 1 of the mask stands for table n. With choice 3, 0b10101 fills tables 1 and 3, giving
  // 0b1010, and its bit 0 adds no table. Bit 5, one past the bit of table 3, counts as nothing
  // ticked.
  const Caso casos[] = {
      {"unattended: the given setting, slot 0", true, std::nullopt, true, nullptr, 0b0001, 0},
      {"cancelled", false, std::nullopt, false, nullptr, 0, 0},
      {"no table ticked", false, platform::DefaultValuesAnswer{0, 3, false}, false, kSinTablas, 0, 0},
      {"only bits past the tables", false, platform::DefaultValuesAnswer{uint64_t{1} << (kTablas + 1), 3, false},
       false, kSinTablas, 0, 0},
      {"choice 1", false, platform::DefaultValuesAnswer{0b1, 1, false}, true, nullptr, 0b0001, 0},
      {"choice 2 without the settings without tables", false, platform::DefaultValuesAnswer{0b100, 2, false}, false,
       kNinguno, 0, 0},
      {"choice 3: tables 1 and 3 and the settings without tables", false,
       platform::DefaultValuesAnswer{0b10101, 3, true}, true, nullptr, 0b1010, 1},
      {"choice 3: table 0 only", false, platform::DefaultValuesAnswer{0b10, 3, false}, true, nullptr, 0b0001, 0},
      {"choice 3: every table, no settings without tables", false, platform::DefaultValuesAnswer{0b11110, 3, false},
       true, nullptr, 0b1111, 0},
  };
  NODO_AJUSTE* f = prueba::AjusteFloat(ld, grp, "F", true);
  NODO_AJUSTE* i = Nodo(DINT32, Bloque().I(0).I(10).I(1).I(7), false, grp, "I");
  Cierra();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    f->bits_valor_PC = i->bits_valor_PC = 0;
    // Zeroing the four reals lets the check below tell the filled tables, which read 1, from the
    // untouched ones, which read 0.
    std::memset(f->inf_adic.p_adic_float->p_datos_PC, 0, 4 * kTablas);
    const int repintados = principal.repintados;
    if (c.respuesta) {
      host().QueueDefaultValuesAnswer(*c.respuesta);
    } else {
      // The unattended case also gets here. It must not ask at all, and if it did, the Cancel
      // would turn its expected true into false.
      host().QueueDefaultValuesCancel();
    }
    EXPECT_EQ(PonValoresPorDefectoDlg(ld, f, c.desatendido), c.resultado);
    EXPECT_EQ(host().default_values_requests().size(), c.desatendido ? 0u : 1u);
    EXPECT_EQ(TextosCajas(), c.caja != nullptr ? std::vector<std::string>{c.caja} : std::vector<std::string>{});
    EXPECT_EQ(f->bits_valor_PC, c.pc_f);
    EXPECT_EQ(i->bits_valor_PC, c.pc_i);
    for (int32_t t = 0; t < kTablas; ++t) {
      EXPECT_FLOAT_EQ(Real(f, t, LOCAL), (c.pc_f >> t & 1u) != 0 ? 1.0f : 0.0f) << "table " << t;
    }
    if (c.pc_i != 0) {
      EXPECT_EQ(*static_cast<int32_t*>(DamePunteroValorAjuste(i, 0, LOCAL)), 7);
    }
    // A repaint is requested only when defaults were set, not after a Cancel or a refusal.
    EXPECT_EQ(principal.repintados - repintados, c.resultado ? 1 : 0);
  }
  // Only the contents of the request matter from here on, so no answer is queued and the result is
  // ignored.
  ld->cur_tab = 2;
  host().Clear();
  PonValoresPorDefectoDlg(ld, f, false);
  ASSERT_EQ(host().default_values_requests().size(), 1u);
  EXPECT_EQ(host().default_values_requests()[0].current_table, 2);
  EXPECT_EQ(host().default_values_requests()[0].table_count, kTablas);
  EXPECT_EQ(host().default_values_requests()[0].mode, 0);
}

// A host whose default-values dialog is answered while the keys held at the
// start of the command have already been let go.
class HostSueltaTeclas : public platform::RecordingUiHost {
 public:
  int AskDefaultValues(const platform::DefaultValuesRequest& r, platform::DefaultValuesAnswer* a) override {
    // The keys are released before the answer is given, so code that looked at them only after the
    // dialog would miss the chord.
    platform::DefaultKeyState().ReleaseAll();
    return RecordingUiHost::AskDefaultValues(r, a);
  }
};

// Three DBOOL with tables (defaults 1, 0, 1), one without tables, one real:
// the chosen tables of every setting take their defaults, negated when
// Shift, Control and Alt were all held at the start.
TEST_F(CopiasAjuste, DefaultValuesOfTheSelectionNegateEveryBooleanWithTheChord) {
  NODO_AJUSTE* b1 = Nodo(DBOOL, Bloque().T("No").T("Sí").B(1), true, grp, "B1");
  NODO_AJUSTE* b2 = Nodo(DBOOL, Bloque().T("No").T("Sí").B(0), true, grp, "B2");
  GRUPO_AJUSTES* g2 = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G2");
  NODO_AJUSTE* b3 = Nodo(DBOOL, Bloque().T("No").T("Sí").B(1), true, g2, "B3");
  NODO_AJUSTE* sin = Nodo(DBOOL, Bloque().T("No").T("Sí").B(1), false, g2, "B4");
  NODO_AJUSTE* f = prueba::AjusteFloat(ld, g2, "F", true);  // 0 to 100, default 1
  Cierra();
  // The order matters: the masks in each case's pc are matched to these nodes by position.
  const std::vector<NODO_AJUSTE*> todos = {b1, b2, b3, sin, f};
  using platform::ModifierKey;
  struct Caso {
    const char* nombre;
    std::vector<ModifierKey> teclas;
    bool suelta_en_dialogo;
    bool tabla_actual;
    std::optional<platform::DefaultValuesAnswer> respuesta;
    bool resultado;
    std::vector<uint32_t> pc;  // PC tables of b1, b2, b3, sin, f afterwards
    bool negados;
  };
  const std::vector<ModifierKey> acorde = {ModifierKey::kShift, ModifierKey::kControl, ModifierKey::kAlt};
  // With cur_tab at 2, the current-table case gives 0b100. Mask 0b1010 fills tables 0 and 2 and
  // leaves the setting without tables alone; mask 0b11 fills table 0 and that setting's single
  // slot.
  const Caso casos[] = {
      {"chord, everything, tables 0 and 2", acorde, false, false, platform::DefaultValuesAnswer{0b1010, 3, false},
       true, {0b101, 0b101, 0b101, 0, 0b101}, true},
      {"chord let go during the dialog still counts", acorde, true, false,
       platform::DefaultValuesAnswer{0b1010, 3, false}, true, {0b101, 0b101, 0b101, 0, 0b101}, true},
      {"two keys are no chord", {ModifierKey::kShift, ModifierKey::kControl}, false, false,
       platform::DefaultValuesAnswer{0b1010, 3, false}, true, {0b101, 0b101, 0b101, 0, 0b101}, false},
      {"selected entries: B1 and the group G2", {}, false, false, platform::DefaultValuesAnswer{0b11, 1, false},
       true, {0b1, 0, 0b1, 1, 0b1}, false},
      {"every entry of the panel", acorde, false, false, platform::DefaultValuesAnswer{0b11, 2, false}, true,
       {0b1, 0b1, 0b1, 1, 0b1}, true},
      {"current table, selected entries", acorde, false, true, std::nullopt, true, {0b100, 0, 0b100, 1, 0b100},
       true},
      {"cancelled", acorde, false, false, std::nullopt, false, {0, 0, 0, 0, 0}, false},
      {"no table ticked", {}, false, false, platform::DefaultValuesAnswer{0, 3, false}, false, {0, 0, 0, 0, 0},
       false},
  };
  ld->cur_tab = 2;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    HostSueltaTeclas suelta;
    platform::RecordingUiHost& h = c.suelta_en_dialogo ? suelta : host();
    // The previous host is kept and put back at the end of each turn, before suelta is destroyed,
    // so no pointer to a dead host remains registered.
    platform::UiHost* anterior = platform::SetUiHost(&h);
    h.Clear();
    for (NODO_AJUSTE* a : todos) a->bits_valor_PC = 0;
    for (ModifierKey k : c.teclas) platform::DefaultKeyState().SetHeld(k, true);
    if (c.respuesta) {
      h.QueueDefaultValuesAnswer(*c.respuesta);
    } else {
      // The current-table case also arrives here, but it must finish without opening the dialog:
      // zero requests are expected and the result is true.
      h.QueueDefaultValuesCancel();
    }
    // Choice 1 takes the selected entries, B1 and everything under G2. Choice 2 takes the listed
    // ones too, which adds B2.
    Lista* lista = NuevaLista({Item(true, b1), Item(false, b2), Item(true, g2)});
    EXPECT_EQ(PonValoresPorDefectoSeleccion(ld, lista, c.tabla_actual), c.resultado);
    // Released after each case, so the chord of one does not negate the values of the next.
    platform::DefaultKeyState().ReleaseAll();
    EXPECT_EQ(h.default_values_requests().size(), c.tabla_actual ? 0u : 1u);
    for (std::size_t k = 0; k < todos.size(); ++k) {
      NODO_AJUSTE* a = todos[k];
      EXPECT_EQ(a->bits_valor_PC, c.pc[k]) << a->acro_aju;
      for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) {
        // Slots that were not chosen are skipped because their bytes may still hold what an
        // earlier case wrote; only the value bits are reset between cases.
        if ((c.pc[k] >> t & 1u) == 0) continue;
        if (a == f) {
          // The alternate of a real whose default is not its minimum.
          EXPECT_FLOAT_EQ(Real(a, t, LOCAL), c.negados ? 0.0f : 1.0f);
          continue;
        }
        const uint8_t def = a->inf_adic.p_adic_bool->val_def;
        const uint8_t v = *static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
        // Negated, the defaults 1, 0, 1 become 0, 1, 0, so B2 shows that each value is inverted
        // and not simply set to 0.
        EXPECT_EQ(v, c.negados ? 1 - def : def) << a->acro_aju << " table " << t;
      }
    }
    if (c.respuesta && c.respuesta->table_mask == 0) {
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{kSinTablas});
    }
    platform::SetUiHost(anterior);
  }
}

TEST_F(CopiasAjuste, DefaultValuesOfTheDeviceFillEverySlotOfEveryType) {
  std::vector<NODO_AJUSTE*> nodos;
  for (const FilaAjuste& f : Filas()) nodos.push_back(Nodo(f.tipo, f.bloque, !RegistroUnico(f.tipo)));
  Cierra();
  for (NODO_AJUSTE* a : nodos) {
    // Gives the device a value in every slot, because a default on the PC can only count as a
    // difference against one.
    for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) Pon(a, t, REMOTO, 3);
  }
  EXPECT_TRUE(PonValoresPorDefectoLD(ld));
  int32_t difieren = 0;
  for (NODO_AJUSTE* a : nodos) {
    SCOPED_TRACE(testing::Message() << "type " << a->tipo_aj);
    // For four tables this is 16 - 1 = 0b1111; a setting without tables has only bit 0.
    const uint32_t todas = a->tiene_tablas ? (1u << kTablas) - 1 : 1u;
    EXPECT_EQ(a->bits_valor_PC, todas);
    for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) {
      // The stored bit is added up before the recount. If the operation had left it out of date,
      // the recount would move tot_diffs away from this sum.
      difieren += (a->bits_diff >> t) & 1u;
      ActualizaDiferenciaAjuste(a, t);
    }
  }
  // Recounted as written: a recount finds nothing to change.
  EXPECT_EQ(ld->tot_diffs, difieren);
  // Without at least one difference, the comparison above would also hold if nothing had been
  // counted.
  EXPECT_GT(difieren, 0);
  EXPECT_EQ(principal.repintados, 1);

  // A tree whose element list was never built.
  host().Clear();
  // Made by hand with a root group but without IniciaListaAgrAju, to reach the case where the walk
  // has no list to follow.
  LOGICAL_DEVICE* otro = CreaLD();
  otro->p_grp_ajs = prueba::GrupoAju(otro, nullptr, "AJS");
  EXPECT_FALSE(PonValoresPorDefectoLD(otro));
  EXPECT_FALSE(TextosCajas().empty());
  // TearDown releases only ld, so this second device has to be released here.
  LiberaLD(otro);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
