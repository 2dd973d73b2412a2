/*
 * Exercises the copy and paste buffer for settings against small devices built in memory. The
 * fixture builds settings from packed blocks, Marca writes a recognisable pattern into their PC
 * values, and Valores flattens those values with the presence bits so that two states compare as
 * byte vectors. A typical test marks a source, copies it, marks the target differently, pastes and
 * compares. The buffer is global to the process and outlives devices, so tests empty it between
 * cases and the fixture empties it at the end. Message box texts are checked too, since refusals
 * are reported there.
 */
#include "model/buffer_copia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/comunes_mensajes.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/nodos_ajuste.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/model/bloques_ajuste_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Bloque;
using prueba::Junta;

// More than one table, so that a value landing in the wrong table shows up.
constexpr int32_t kTablas = 3;

// Lower limit 0, upper limit 100, then the step; the compatibility cases below shift these three
// one at a time.
Bloque Limites(float incr) {
  return Bloque().F(0).F(100).F(incr).F(1).I(2);
}

// Every type's block, by type, with a real step of 0.01 and a second range
// of step 2.
std::map<int32_t, Bloque> Bloques() {
  std::map<int32_t, Bloque> m;
  // The map orders the rows by type number. Two devices filled from it therefore get their
  // settings in the same order, and tests can match them by index.
  for (const prueba::FilaAjuste& f : prueba::FilasAjuste(Limites(0.01f), Limites(2))) m[f.tipo] = f.bloque;
  return m;
}

// These types keep their values in arrays of records inside the additional data, not in one
// element per table. The helpers below count them as a single table and build them without tables.
bool EsBloque(int32_t tipo) {
  return tipo == DEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

// A DEDS block: cards with their physical inputs, and `reales` logical
// inputs.
Bloque BloqueEds(std::initializer_list<int32_t> tarjetas, int32_t reales) {
  // For cards {8, 8} and 3 inputs the block starts 2, 8, 8, 16, 3, 3, followed by three input
  // records.
  Bloque b;
  b.I(static_cast<int32_t>(tarjetas.size()));
  int32_t fis = 0;
  for (int32_t t : tarjetas) {
    b.I(t);
    fis += t;
  }
  // The total of physical inputs has to be the sum of the cards. The two counts after it may
  // differ (the shared DEDS row has 6 and 2); here both are the number of records written.
  b.I(fis).I(reales).I(reales);
  for (int32_t i = 0; i < reales; ++i) b.I(i + 1).T("ED").I(i + 1);
  return b;
}

// A DSDSLEDS block with that many outputs and LEDs (defaults all zero).
Bloque BloqueSdsLeds(int32_t sds, int32_t leds) {
  // Outputs and LEDs are numbered from 1, and each list follows its count. With 3 outputs and 2
  // LEDs the defaults at the end take 72 * 3 + 48 * 2 = 312 bytes.
  Bloque b;
  b.I(sds);
  for (int32_t i = 0; i < sds; ++i) b.I(i + 1);
  b.I(1);
  b.I(leds);
  for (int32_t i = 0; i < leds; ++i) b.I(i + 1);
  b.I(1).I(0).T("SAL").I(0).T("LED");
  return b.Relleno(static_cast<std::size_t>(72 * sds + 48 * leds), 0);
}

// A main window that counts the settings-repaint messages.
class VentanaPrincipal : public platform::Window {
 public:
  int repintados = 0;
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    // Other messages are swallowed with the same result 0, so only repaints change the state of
    // the window.
    if (id == WM_REPINTA_AJUSTES) ++repintados;
    return 0;
  }
};

// Owns the main window and the devices of a test. Devices are registered as they are made, so a
// test that stops at a failed ASSERT still has them freed.
class BufferCopia : public prueba::PruebaConEntorno {
 protected:
  // The environment has to be up before the window is created in it and registered as the main
  // one.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetMainWindow(principal_.Create());
  }
  // Undone in reverse: the buffer first, then the devices still registered, then the window, and
  // the environment last. FinCopyPaste may already have run inside the test, so it must accept an
  // empty buffer.
  void TearDown() override {
    FinCopyPaste();
    for (LOGICAL_DEVICE* ld : equipos_) LiberaLD(ld);
    principal_.Destroy();
    PruebaConEntorno::TearDown();
  }

  // A device of n tables with the settings group "AJS\G".
  LOGICAL_DEVICE* Equipo(int32_t n_tablas = kTablas) {
    // The table count is set before any setting is hung, because settings are built for the device
    // they belong to. Only the groups exist on return; the settings list has to wait for Lista.
    LOGICAL_DEVICE* ld = CreaLD();
    ld->n_tablas = n_tablas;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    equipos_.push_back(ld);
    return ld;
  }
  // Child i of the root must exist and be a group, since the cast is not checked. Index 0 is
  // "AJS\G", made by Equipo.
  static GRUPO_AJUSTES* Grupo(LOGICAL_DEVICE* ld, int32_t i = 0) {
    return static_cast<GRUPO_AJUSTES*>(ld->p_grp_ajs->hijos[i].p);
  }
  // A setting built from its packed block, hung in the group.
  static NODO_AJUSTE* Nodo(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* g, int32_t tipo, const Bloque& b, bool tablas) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, g, "A", tipo, tablas);
    // The number comes from the group's element count, which gives settings of one group different
    // names to compare after a copy.
    std::snprintf(a->acro_aju, sizeof a->acro_aju, "A%d", g->num_elems_agr_aju);
    const auto& bytes = b.bytes();
    // EXPECT and not ASSERT, because ASSERT can only leave a function that returns void. A block
    // that does not parse fails the test, but the node is still returned.
    EXPECT_TRUE(LeeInfoAdicAjuste(tipo, bytes.data(), static_cast<int32_t>(bytes.size()), prueba::Copias(a),
                                  &a->inf_adic, ld));
    return a;
  }
  // The device's settings list, built once its tree is complete.
  static void Lista(LOGICAL_DEVICE* ld) {
    // Any earlier list is freed first, so this can run again after more settings are hung. Tests
    // that go through a selection need the list; those that copy and paste single nodes do without
    // it.
    LiberaListaAgrAju(ld->p_grp_ajs);
    IniciaListaAgrAju(ld->p_grp_ajs);
  }
  // One setting of every type that can be copied, in every table where the
  // type has tables.
  std::vector<NODO_AJUSTE*> TodosLosTipos(LOGICAL_DEVICE* ld, bool tablas) {
    std::vector<NODO_AJUSTE*> v;
    for (const auto& [tipo, bloque] : Bloques()) {
      // Output and LED lists of their own have no buffered form: CopiaAjusteCP reports them and
      // returns null, which would break the one-to-one match between settings and copies.
      if (tipo == DSDS || tipo == DLEDS) continue;
      // The block types are built without tables even when the caller asks for tables.
      v.push_back(Nodo(ld, Grupo(ld), tipo, bloque, tablas && !EsBloque(tipo)));
    }
    Lista(ld);
    return v;
  }

  // Number of values to walk and of presence bits to set; the block types answer 1 whatever the
  // device's table count.
  static int32_t Tablas(const NODO_AJUSTE* a) {
    return EsBloque(a->tipo_aj) ? 1 : prueba::Copias(a);
  }
  // Writes a pattern made from s into every table of the PC copy and marks
  // the tables present.
  static void Marca(NODO_AJUSTE* a, int32_t s) {
    // The member of the additional data that is read must be the one for tipo_aj, so a new block
    // type needs its own case both here and in Valores.
    INF_ADIC_AJUSTE& i = a->inf_adic;
    switch (a->tipo_aj) {
      case DEDS:
        for (int32_t k = 0; k < i.p_adic_EDs->num_EDs_log_real; ++k) {
          // The remainder keeps the input between 0 and 5, within the five physical inputs of the
          // shared block. Seed 1 gives 1, 2, ... and seed 100 gives 4, 5, ..., so the two marks
          // differ.
          i.p_adic_EDs->p_elem_log[k].ED_fis_PC = (s + k) % 6;
          i.p_adic_EDs->p_elem_log[k].neg_PC = ((s + k) & 1) != 0;
        }
        break;
      case DSDSLEDS:
        for (int32_t k = 0; k < i.p_adic_SdsLeds->num_Sds_fis; ++k) {
          DATOS_SDS& d = i.p_adic_SdsLeds->p_datos_sds_PC[k];
          for (int32_t j = 0; j < 16; ++j) d.entradas[j] = static_cast<uint32_t>(s + k + j);
          // The time is the seed itself, without the output's index, so a test can tell from it
          // alone which mark a record carries.
          d.tiempo = s;
        }
        for (int32_t k = 0; k < i.p_adic_SdsLeds->num_Leds_fis; ++k) {
          DATOS_LEDS& d = i.p_adic_SdsLeds->p_datos_leds_PC[k];
          for (int32_t j = 0; j < 9; ++j) d.entradas[j] = static_cast<uint32_t>(s + k + j);
          // Only the parity of the seed fits here; the inputs above tell apart two seeds of equal
          // parity.
          d.memorizado = s & 1;
        }
        break;
      case DEDS8KVE:
        for (int32_t k = 0; k < i.p_adic_Eds8Kve->num_Eds8Kve_fis; ++k) {
          DATOS_ED8KVE_FIS& d = i.p_adic_Eds8Kve->p_datos_eds8kve_PC[k];
          for (int32_t j = 0; j < 8; ++j) d.entradas[j] = static_cast<uint32_t>(s + k + j);
          d.or_and = s & 1;
        }
        break;
      default:
        for (int32_t t = 0; t < Tablas(a); ++t) {
          auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
          // Raw bytes, not meaningful values: table 2, byte 1 with seed 100 holds 100 + 14 + 1 =
          // 115. The 7 per table makes a value pasted into the wrong table visible, and the cast
          // wraps sums past 255.
          for (int32_t k = 0; k < DameTamElementoAjuste(a); ++k) e[k] = static_cast<uint8_t>(s + 7 * t + k);
        }
    }
    // One bit for each table from bit 0: three tables give (1 << 3) - 1 = 0b111, a block type
    // gives 1.
    a->bits_valor_PC = (1u << Tablas(a)) - 1u;
  }
  // The PC values of every table and their presence bits.
  static std::vector<uint8_t> Valores(NODO_AJUSTE* a) {
    // The result starts with the four bytes of the presence bits, lowest byte first, so the first
    // value byte is at index 4. Tests that spell out a vector or index into it depend on this
    // layout.
    std::vector<uint8_t> v;
    auto agrega = [&v](const void* p, std::size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      v.insert(v.end(), b, b + n);
    };
    agrega(&a->bits_valor_PC, sizeof a->bits_valor_PC);
    const INF_ADIC_AJUSTE& i = a->inf_adic;
    switch (a->tipo_aj) {
      case DEDS:
        for (int32_t k = 0; k < i.p_adic_EDs->num_EDs_log_real; ++k) {
          // The fields are taken one by one, so the rest of the input's record stays out of the
          // comparison.
          agrega(&i.p_adic_EDs->p_elem_log[k].ED_fis_PC, 4);
          v.push_back(i.p_adic_EDs->p_elem_log[k].neg_PC ? 1 : 0);
        }
        break;
      case DSDSLEDS:
        // Whole records are taken, with any member that Marca leaves untouched, so a paste that
        // disturbs one of those is noticed as well.
        agrega(i.p_adic_SdsLeds->p_datos_sds_PC, sizeof(DATOS_SDS) * i.p_adic_SdsLeds->num_Sds_fis);
        agrega(i.p_adic_SdsLeds->p_datos_leds_PC, sizeof(DATOS_LEDS) * i.p_adic_SdsLeds->num_Leds_fis);
        break;
      case DEDS8KVE:
        agrega(i.p_adic_Eds8Kve->p_datos_eds8kve_PC, sizeof(DATOS_ED8KVE_FIS) * i.p_adic_Eds8Kve->num_Eds8Kve_fis);
        break;
      default:
        for (int32_t t = 0; t < Tablas(a); ++t) {
          // Tables are read whether or not their presence bit is set; a paste that writes a value
          // without marking it still changes the result.
          agrega(DamePunteroValorAjuste(a, t, LOCAL), static_cast<std::size_t>(DameTamElementoAjuste(a)));
        }
    }
    return v;
  }

  // Allocated with new, like the list that holds it. The tests neither delete a list nor use it
  // again after passing it to a command, so every call needs a fresh one.
  static ITEM_LISTA_ID* Item(NODO_AJUSTE* a, bool seleccionado = true) {
    return new ITEM_LISTA_ID{seleccionado, D_AJUSTE, a};
  }
  static ITEM_LISTA_ID* Item(GRUPO_AJUSTES* g) { return new ITEM_LISTA_ID{true, D_GRUPO_AJUSTES, g}; }
  static std::vector<ITEM_LISTA_ID*>* Seleccion(std::initializer_list<ITEM_LISTA_ID*> items) {
    return new std::vector<ITEM_LISTA_ID*>(items);
  }
  // Counts up to the first null, so it relies on DameAjusteCP answering null just past the last
  // copy.
  static int32_t NumBuffer() {
    int32_t n = 0;
    while (DameAjusteCP(n) != nullptr) ++n;
    return n;
  }
  // Frees a device before the test ends.
  void Libera(LOGICAL_DEVICE* ld) {
    // Taken off the register before it is freed; otherwise TearDown would free it a second time.
    std::erase(equipos_, ld);
    LiberaLD(ld);
  }

  VentanaPrincipal principal_;
  // Devices that TearDown still has to free.
  std::vector<LOGICAL_DEVICE*> equipos_;
};

// Settings of every type, with and without tables, are copied from one
// device, the device is freed, and the copies are pasted on a device built
// from the same profile: each copy owns what it reads (the sanitizer sees any
// read of the freed device), and every value arrives in every table.
TEST_F(BufferCopia, CopiesOutliveTheirDeviceAndPasteOnAnotherOfTheSameProfile) {
  for (bool tablas : {true, false}) {
    SCOPED_TRACE(tablas ? "with tables" : "without tables");
    LOGICAL_DEVICE* origen = Equipo();
    LOGICAL_DEVICE* destino = Equipo();
    std::vector<NODO_AJUSTE*> de = TodosLosTipos(origen, tablas);
    std::vector<NODO_AJUSTE*> a = TodosLosTipos(destino, tablas);
    std::vector<std::vector<uint8_t>> esperados;
    for (std::size_t i = 0; i < de.size(); ++i) {
      Marca(de[i], 1);
      // A different seed on the target, so equality after the paste can only come from the paste.
      // The ASSERT below confirms that the two states differ for this type.
      Marca(a[i], 100);
      esperados.push_back(Valores(de[i]));
      ASSERT_NE(esperados.back(), Valores(a[i])) << de[i]->tipo_aj;
    }
    // A single item for the group selects all its settings, and the count that follows shows that
    // none was left out.
    ASSERT_TRUE(CopiaAjustesSeleccionados(origen, Seleccion({Item(Grupo(origen))})));
    ASSERT_EQ(NumBuffer(), static_cast<int32_t>(de.size()));
    for (int32_t k = 0; k < NumBuffer(); ++k) {
      const NODO_AJUSTE* c = DameAjusteCP(k);
      SCOPED_TRACE(c->tipo_aj);
      // With no device and no group, nothing in the copy leads back to memory that is about to be
      // freed.
      EXPECT_EQ(c->p_LD, nullptr);
      EXPECT_EQ(c->p_grp_aju, nullptr);
      EXPECT_NE(c->inf_adic.p, de[static_cast<std::size_t>(k)]->inf_adic.p);
      // Only PC values travel: the presence of device values is cleared while that of the PC
      // values is kept.
      EXPECT_EQ(c->bits_valor_rele, 0u);
      EXPECT_EQ(c->bits_valor_PC, de[static_cast<std::size_t>(k)]->bits_valor_PC);
      EXPECT_STREQ(c->acro_aju, de[static_cast<std::size_t>(k)]->acro_aju);
    }
    // The logic defaults are the one thing a copy shares with its source.
    const NODO_AJUSTE* sdsleds = nullptr;
    for (int32_t k = 0; k < NumBuffer(); ++k) {
      if (DameAjusteCP(k)->tipo_aj == DSDSLEDS) sdsleds = DameAjusteCP(k);
    }
    ASSERT_NE(sdsleds, nullptr);
    // The logic setting is looked at member by member, because its record arrays are separate
    // allocations that a plain copy of the structure would leave shared.
    const ADIC_SDSLEDS* r_copia = sdsleds->inf_adic.p_adic_SdsLeds;
    const ADIC_SDSLEDS* r_fuente = nullptr;
    for (NODO_AJUSTE* n : de) {
      if (n->tipo_aj == DSDSLEDS) r_fuente = n->inf_adic.p_adic_SdsLeds;
    }
    EXPECT_EQ(r_copia->p_datos_sds_val_def, r_fuente->p_datos_sds_val_def);
    EXPECT_EQ(r_copia->p_datos_sds_Rele, nullptr);
    EXPECT_NE(r_copia->p_datos_sds_PC, r_fuente->p_datos_sds_PC);
    EXPECT_NE(r_copia->sds_elems_log, r_fuente->sds_elems_log);

    Libera(origen);
    // The counter runs on through both passes of the loop, so the check is relative. Just one
    // repaint is expected for the whole paste, and none from the question asked before it.
    const int repintados = principal_.repintados;
    EXPECT_TRUE(PuedenPegarseAjustes(destino, Seleccion({Item(Grupo(destino))})));
    EXPECT_TRUE(PegaAjustesCompatibles(destino, Seleccion({Item(Grupo(destino))})));
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Valores(a[i]), esperados[i]) << a[i]->tipo_aj;
    EXPECT_EQ(principal_.repintados, repintados + 1);
    // The buffer is left as it was: the same copies paste again.
    EXPECT_EQ(NumBuffer(), static_cast<int32_t>(a.size()));
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    VaciaAjustesCP();
  }
}

// A copy pasted back on its own setting leaves value, presence and
// difference count as they were, for every type.
TEST_F(BufferCopia, PastedOnItselfEverySettingStaysAsItWas) {
  LOGICAL_DEVICE* ld = Equipo();
  std::vector<NODO_AJUSTE*> v = TodosLosTipos(ld, true);
  for (NODO_AJUSTE* a : v) {
    Marca(a, 5);
    // A device value in every table but the last, so some pairs differ.
    if (a->tipo_aj != DMASCS) a->bits_valor_rele = ((1u << (Tablas(a) - 1)) - 1u) | 1u;
    // The device total is not recomputed when bits or values are written directly; each table has
    // to be refreshed before the total is read.
    for (int32_t t = 0; t < Tablas(a); ++t) ActualizaDiferenciaAjuste(a, t);
  }
  const int32_t diffs = ld->tot_diffs;
  // With a total of zero the later comparison could not show a paste that wrongly clears
  // differences.
  ASSERT_GT(diffs, 0);
  for (NODO_AJUSTE* a : v) {
    SCOPED_TRACE(a->tipo_aj);
    const std::vector<uint8_t> antes = Valores(a);
    // EsAjustePegable takes only the target and judges it against the buffer, so the buffer must
    // hold this setting's copy and no other.
    VaciaAjustesCP();
    NODO_AJUSTE* c = CopiaAjusteCP(a);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(EsAjustePegable(a));
    PegaAjusteCP(a, c);
    EXPECT_EQ(Valores(a), antes);
    EXPECT_EQ(ld->tot_diffs, diffs);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(BufferCopia, ADedsPastedOnAOneCardDeviceLosesInputsAboveEight) {
  LOGICAL_DEVICE* ld = Equipo();
  // One card that declares 16 inputs. The two-card block below also adds up to 16, so what decides
  // is the number of cards and not the inputs they declare.
  NODO_AJUSTE* a = Nodo(ld, Grupo(ld), DEDS, BloqueEds({16}, 3), false);
  ELEM_LOG_ED* e = a->inf_adic.p_adic_EDs->p_elem_log;
  e[0].ED_fis_PC = 9;
  e[0].neg_PC = true;
  e[1].ED_fis_PC = 8;
  e[2].ED_fis_PC = 16;
  a->bits_valor_PC = 1;
  NODO_AJUSTE* c = CopiaAjusteCP(a);
  ASSERT_NE(c, nullptr);
  // Even a paste on the setting it came from applies the limit: 9 and 16 become 0, no input, while
  // 8 is the highest that stays.
  PegaAjusteCP(a, c);
  EXPECT_EQ(e[0].ED_fis_PC, 0);
  EXPECT_TRUE(e[0].neg_PC);  // the negation stays as it was
  EXPECT_EQ(e[1].ED_fis_PC, 8);
  EXPECT_EQ(e[2].ED_fis_PC, 0);

  // On a two-card device every assignment passes.
  NODO_AJUSTE* dos = Nodo(ld, Grupo(ld), DEDS, BloqueEds({8, 8}, 3), false);
  // The first paste did not alter the copy, which still holds 9, 8 and 16.
  PegaAjusteCP(dos, c);
  EXPECT_EQ(dos->inf_adic.p_adic_EDs->p_elem_log[0].ED_fis_PC, 9);
  EXPECT_EQ(dos->inf_adic.p_adic_EDs->p_elem_log[2].ED_fis_PC, 16);
  EXPECT_EQ(dos->bits_valor_PC, 1u);
}

TEST_F(BufferCopia, CompatibilityFollowsWhatTheValuesDependOn) {
  using Cambio = std::function<void(NODO_AJUSTE*)>;
  const Cambio nada = [](NODO_AJUSTE*) {};
  // Builds a change that sets step and limits. The lim to write is chosen by the setting's type,
  // because each kind of real keeps it in a different structure. The inner lambda captures by
  // value since these arguments are gone by the time it runs. The default limits are those of
  // Limites, so naming only a step changes only the step.
  auto paso = [](float incr, float inf = 0, float sup = 100) {
    return [=](NODO_AJUSTE* a) {
      LIMITES_FLOAT& l = a->tipo_aj == DFLOAT_CON_FAC ? a->inf_adic.p_adic_float_fac->lim
                         : a->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR ? a->inf_adic.p_adic_float_selector->lim
                                                                      : a->inf_adic.p_adic_float->lim;
      l.incr = incr;
      l.val_inf = inf;
      l.val_sup = sup;
    };
  };
  // One change for each side, so a rule can be tried from either direction.
  struct Caso {
    const char* nombre;
    int32_t tipo;
    Cambio origen;   // applied to the setting copied
    Cambio destino;  // applied to the setting pasted on
    bool compatibles;
  };
  // Texts, units, option values and ranges must match, while defaults may differ. Steps are
  // compared with some tolerance: 0.0105 against 0.01 passes and 0.012 does not. Limits may be one
  // step apart (0.01) but not two (0.02). Counts of logical inputs and outputs do not block a
  // paste, which then handles only what both sides have.
  const Caso casos[] = {
      {"the same real", DFLOAT, nada, nada, true},
      {"step 0.0105 on 0.01", DFLOAT, paso(0.0105f), nada, true},
      {"step 0.0105 and limits one step away", DFLOAT, paso(0.0105f, 0.01f, 100.01f), nada, true},
      {"step 0.012 on 0.01", DFLOAT, paso(0.012f), nada, false},
      {"lower limit two steps away", DFLOAT, paso(0.01f, 0.02f), nada, false},
      {"upper limit two steps away", DFLOAT, paso(0.01f, 0, 99.98f), nada, false},
      {"step 0.01 on 0.0105", DFLOAT, nada, paso(0.0105f), true},
      {"factor-scaled step 0.0105", DFLOAT_CON_FAC, paso(0.0105f), nada, true},
      {"factor-scaled step 0.012", DFLOAT_CON_FAC, paso(0.012f), nada, false},
      {"selector factor step 0.012", DFACTOR_DE_FLOAT_CON_SELECTOR, paso(0.012f), nada, false},
      {"second unit range of another step", DFLOAT_CON_UNIDBIT,
       [](NODO_AJUSTE* a) { a->inf_adic.p_adic_float_UNIDBIT->lim[1].incr = 2.5f; }, nada, false},
      {"another unit name", DFLOAT_CON_UNIDBIT,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_float_UNIDBIT->unids[1], "V"); }, nada, false},
      {"three-phase unit name", DFLOAT_CON_UNID3FASES,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_float_UNID3FASES->unids[0], "V"); }, nada, false},
      {"boolean texts", DBOOL, [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_bool->texto_1, "Yes"); }, nada,
       false},
      {"the same bits", DBITS, nada, nada, true},
      {"a bit text", DBITS, [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_bits->p_ops_0_1[1].texto_0, "Off"); },
       nada, false},
      {"a bit position", DBITS, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_bits->p_ops_0_1[1].num_bit = 10; }, nada,
       false},
      {"an option text", DBYTEENUM,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_byte_enum->p_ops_enum[1].texto, "Encendido"); }, nada,
       false},
      {"one option fewer", DBYTEENUM, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_byte_enum->num_ops = 1; }, nada, false},
      {"an option value", DDWORDENUM_MED,
       [](NODO_AJUSTE* a) { a->inf_adic.p_adic_dword_enum_Med->p_ops_enum[0].valor = 6; }, nada, false},
      {"another signal filter", DDWORDENUM_SEN,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_dword_enum_Sen->clases_2, "AB"); }, nada, false},
      {"the same unit options", DDWORDENUM_CON_UNIDBIT, nada, nada, true},
      {"an option of the second unit", DDWORDENUM_CON_UNIDBIT,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_dword_enum_UNIDBIT->p_ops_enum[1][0].texto, "X"); }, nada,
       false},
      {"a unit of the options", DDWORDENUM_CON_UNIDBIT,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_dword_enum_UNIDBIT->unids[0], "min"); }, nada, false},
      {"another text length", DOS8XASCII, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_OS8XAscii->long_max = 6; }, nada,
       false},
      {"a time with another default", DHHMM00, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_hhmm->hora = 1; }, nada, true},
      {"an address with another default", DDIR_IP_MASK,
       [](NODO_AJUSTE* a) { a->inf_adic.p_adic_dir_ip->val_def[0] = 0; }, nada, true},
      {"the same masks", DMASCS, nada, nada, true},
      {"a mask bit text", DMASCS,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_masc->p_mascs[0].p_bits[0].texto, "x"); }, nada, false},
      {"a mask register name", DMASCS,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_masc->p_mascs[1].nombre, "R"); }, nada, false},
      {"fewer logical inputs", DEDS, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_EDs->num_EDs_log_real = 1; }, nada, true},
      {"fewer outputs", DSDSLEDS, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_SdsLeds->num_Sds_fis = 0; }, nada, true},
      {"the same logic inputs", DEDS8KVE, nada, nada, true},
      {"another logic input number", DEDS8KVE,
       [](NODO_AJUSTE* a) { a->inf_adic.p_adic_Eds8Kve->nums_Eds8Kve_fis[0] = 4; }, nada, false},
      {"another logic signal", DEDS8KVE,
       [](NODO_AJUSTE* a) { std::strcpy(a->inf_adic.p_adic_Eds8Kve->eds8kve_elems_log[0].texto, "E4"); }, nada, false},
      {"an integer of another step", DINT32, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_int32->incr = 2; }, nada, false},
      {"an integer of another range", DINT32, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_int32->val_sup = 6; }, nada,
       false},
      {"a fixed integer takes any step", DINT32,
       [](NODO_AJUSTE* a) {
         // The range becomes -5 to -5 on both sides. With a single possible value the step has no
         // effect, so 3 against 1 is accepted.
         a->inf_adic.p_adic_int32->val_sup = -5;
         a->inf_adic.p_adic_int32->incr = 3;
       },
       [](NODO_AJUSTE* a) { a->inf_adic.p_adic_int32->val_sup = -5; }, true},
      {"another highest address", DDIR_MAC, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_dir_mac->mac_max[5] = 0; }, nada,
       false},
      {"another default address", DDIR_MAC, [](NODO_AJUSTE* a) { a->inf_adic.p_adic_dir_mac->mac_def[5] = 0; }, nada,
       true},
      {"another type", DFLOAT, [](NODO_AJUSTE* a) { a->tipo_aj = DFACTOR_DE_FLOAT; }, nada, false},
      {"with tables on one without", DFLOAT, nada, [](NODO_AJUSTE* a) { a->tiene_tablas = false; }, false},
  };
  LOGICAL_DEVICE* ld = Equipo();
  std::map<int32_t, Bloque> bloques = Bloques();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const bool tablas = !EsBloque(c.tipo);
    // Both settings come from the same block, so the case's changes are the only difference
    // between them.
    NODO_AJUSTE* fuente = Nodo(ld, Grupo(ld), c.tipo, bloques[c.tipo], tablas);
    NODO_AJUSTE* d = Nodo(ld, Grupo(ld), c.tipo, bloques[c.tipo], tablas);
    // Changes go in before the copy is taken, otherwise the buffered setting would not carry them.
    c.origen(fuente);
    c.destino(d);
    VaciaAjustesCP();
    const NODO_AJUSTE* o = CopiaAjusteCP(fuente);
    ASSERT_NE(o, nullptr);
    // The target goes first and the copy second. The next check must agree after finding the copy
    // in the buffer by itself.
    EXPECT_EQ(CopyPasteAjustesCompatibles(d, o), c.compatibles);
    EXPECT_EQ(EsAjustePegable(d), c.compatibles);
    // Put back what the freeing reads.
    fuente->tipo_aj = c.tipo;
    d->tiene_tablas = tablas;
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(BufferCopia, OnlyTablesTheCopyHoldsAreReplaced) {
  LOGICAL_DEVICE* tres = Equipo(3);
  const Bloque b = Junta(Limites(0.01f), Bloque().I(2));
  // Writes the value only; presence bits are set apart, so a table can hold a number that does not
  // count as present.
  auto pon = [](NODO_AJUSTE* a, int32_t t, int32_t copia, float v) {
    std::memcpy(DamePunteroValorAjuste(a, t, copia), &v, 4);
  };
  auto lee = [](NODO_AJUSTE* a, int32_t t) {
    float v = 0;
    std::memcpy(&v, DamePunteroValorAjuste(a, t, LOCAL), 4);
    return v;
  };
  NODO_AJUSTE* fuente = Nodo(tres, Grupo(tres), DFLOAT, b, true);
  for (int32_t t = 0; t < 3; ++t) pon(fuente, t, LOCAL, 1.0f + static_cast<float>(t));
  // No new value in table 1, and a stray bit past the device's tables.
  fuente->bits_valor_PC = 0b101 | 1u << 3;
  const NODO_AJUSTE* c = CopiaAjusteCP(fuente);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->bits_valor_PC, 0b101u);

  // Devices of as many, more and fewer tables.
  struct Caso {
    int32_t n_tablas;
    // Targets start at 10, 20, 30, 40. Table 1 keeps its 20 because the copy has no value there,
    // table 3 keeps its 40 because the source has no such table, and with two tables the copy's 3
    // has nowhere to go.
    std::vector<float> esperados;
  } casos[] = {{3, {1, 20, 3}}, {4, {1, 20, 3, 40}}, {2, {1, 20}}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.n_tablas);
    LOGICAL_DEVICE* ld = Equipo(caso.n_tablas);
    NODO_AJUSTE* d = Nodo(ld, Grupo(ld), DFLOAT, b, true);
    for (int32_t t = 0; t < caso.n_tablas; ++t) pon(d, t, LOCAL, 10.0f * static_cast<float>(t + 1));
    d->bits_valor_PC = 0b10;
    // The device holds the copy's value in table 0: the pair differs until
    // the paste.
    pon(d, 0, REMOTO, 1.0f);
    d->bits_valor_rele = 1;
    // PC bits are now 0b11 and the device has table 0 only, where 10 against 1 makes the single
    // difference expected.
    d->bits_valor_PC |= 1;
    ActualizaDiferenciaAjuste(d, 0);
    ASSERT_EQ(ld->tot_diffs, 1);
    PegaAjusteCP(d, c);
    for (int32_t t = 0; t < caso.n_tablas; ++t) EXPECT_EQ(lee(d, t), caso.esperados[static_cast<std::size_t>(t)]) << t;
    // The copy's bits are added to those already set: 0b11 | 0b101 = 0b111, cut to 0b11 when the
    // target has two tables.
    EXPECT_EQ(d->bits_valor_PC, caso.n_tablas == 2 ? 0b11u : 0b111u);
    // Table 0 now equals the device's value. Table 2 may gain a PC value without a device value to
    // compare with, and that does not count as a difference.
    EXPECT_EQ(ld->tot_diffs, 0);
  }
}

// A paste between logic settings of different counts reads and writes only
// what both have (the sanitizer sees any step past either array).
TEST_F(BufferCopia, LogicOfDifferentCountsStaysInsideBothArrays) {
  LOGICAL_DEVICE* ld = Equipo();
  struct Caso {
    const char* nombre;
    int32_t tipo;
    Bloque origen;
    Bloque destino;
    std::size_t iguales;  // leading records that take the copy's value
  } casos[] = {
      {"three logical inputs on two", DEDS, BloqueEds({8, 8}, 3), BloqueEds({8, 8}, 2), 2},
      {"two logical inputs on three", DEDS, BloqueEds({8, 8}, 2), BloqueEds({8, 8}, 3), 2},
      {"three outputs on one", DSDSLEDS, BloqueSdsLeds(3, 2), BloqueSdsLeds(1, 4), 1},
      {"one output on three", DSDSLEDS, BloqueSdsLeds(1, 4), BloqueSdsLeds(3, 2), 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    NODO_AJUSTE* fuente = Nodo(ld, Grupo(ld), c.tipo, c.origen, false);
    NODO_AJUSTE* d = Nodo(ld, Grupo(ld), c.tipo, c.destino, false);
    // Seeds 1 and 3 let each record show whether it was replaced or kept.
    Marca(fuente, 1);
    Marca(d, 3);
    VaciaAjustesCP();
    const NODO_AJUSTE* o = CopiaAjusteCP(fuente);
    ASSERT_TRUE(CopyPasteAjustesCompatibles(d, o));
    PegaAjusteCP(d, o);
    if (c.tipo == DEDS) {
      const ADIC_EDS* r = d->inf_adic.p_adic_EDs;
      for (int32_t k = 0; k < r->num_EDs_log_real; ++k) {
        // Two inputs pasted on three should read 1, 2 and then (3 + 2) % 6 = 5, the target's own.
        // Two cards on both sides keep the eight-input limit out of the way.
        const int32_t s = static_cast<std::size_t>(k) < c.iguales ? 1 : 3;
        EXPECT_EQ(r->p_elem_log[k].ED_fis_PC, (s + k) % 6) << k;
      }
    } else {
      const ADIC_SDSLEDS* r = d->inf_adic.p_adic_SdsLeds;
      for (int32_t k = 0; k < r->num_Sds_fis; ++k) {
        EXPECT_EQ(r->p_datos_sds_PC[k].tiempo, static_cast<std::size_t>(k) < c.iguales ? 1 : 3) << k;
      }
      // LEDs pair by their own count.
      const int32_t leds = std::min(r->num_Leds_fis, o->inf_adic.p_adic_SdsLeds->num_Leds_fis);
      for (int32_t k = 0; k < r->num_Leds_fis; ++k) {
        EXPECT_EQ(r->p_datos_leds_PC[k].entradas[0], static_cast<uint32_t>((k < leds ? 1 : 3) + k)) << k;
      }
    }
  }
  // Different counts of logical inputs are reported; outputs and LEDs are not.
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_EDs_log_real == p_adic_EDs_dest->num_EDs_log_real"));
}

TEST_F(BufferCopia, ACopyHeldWithoutAValueLeavesALogicSettingAlone) {
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* a = Nodo(ld, Grupo(ld), DEDS8KVE, Bloques()[DEDS8KVE], false);
  const NODO_AJUSTE* c = CopiaAjusteCP(a);  // no PC value yet
  // Marked only after the copy was taken, so the setting holds a value that the paste could
  // wrongly overwrite.
  Marca(a, 2);
  const std::vector<uint8_t> antes = Valores(a);
  PegaAjusteCP(a, c);
  EXPECT_EQ(Valores(a), antes);
}

TEST_F(BufferCopia, AMismatchedPasteIsReportedAndChangesNothing) {
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* texto = Nodo(ld, Grupo(ld), DOS8XASCII, Bloques()[DOS8XASCII], true);
  NODO_AJUSTE* real = Nodo(ld, Grupo(ld), DFLOAT, Junta(Limites(0.01f), Bloque().I(2)), true);
  Marca(texto, 1);
  Marca(real, 2);
  const NODO_AJUSTE* c = CopiaAjusteCP(real);
  const std::vector<uint8_t> antes = Valores(texto);
  // PegaAjusteCP is called directly, without asking about compatibility first, so it has to catch
  // the difference of type itself.
  PegaAjusteCP(texto, c);
  EXPECT_EQ(Valores(texto), antes);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_ajuste_orig->tipo_aj == p_ajuste_dest->tipo_aj"));

  // Bit fields of different lengths: reported, and only the bytes both
  // have are copied.
  NODO_AJUSTE* ancho = Nodo(ld, Grupo(ld), DBITS, Bloque().I(4).I(1).I(0).T("A").T("0").T("1").B(0), false);
  // One byte against four, with otherwise equal contents.
  NODO_AJUSTE* estrecho = Nodo(ld, Grupo(ld), DBITS, Bloque().I(1).I(1).I(0).T("A").T("0").T("1").B(0), false);
  Marca(ancho, 1);
  Marca(estrecho, 9);
  PegaAjusteCP(estrecho, CopiaAjusteCP(ancho));
  // The presence bits 1, 0, 0, 0 come first, then the one byte that fits, the first of the
  // source's 1, 2, 3, 4.
  EXPECT_EQ(Valores(estrecho), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_adic_bits_orig->num_bytes == p_adic_bits_dest->num_bytes"));
  Marca(ancho, 50);
  PegaAjusteCP(ancho, CopiaAjusteCP(estrecho));
  // In the other direction only the first byte is replaced; 51, 52 and 53 are what is left of the
  // mark just made with 50.
  EXPECT_EQ(Valores(ancho), (std::vector<uint8_t>{1, 0, 0, 0, 1, 51, 52, 53}));

  // Output and LED lists of their own are not buffered.
  NODO_AJUSTE* sds = Nodo(ld, Grupo(ld), DSDS, Bloques()[DSDS], false);
  // Forgets the reports of the earlier pastes, so the text checked below belongs to this copy.
  host().Clear();
  EXPECT_EQ(CopiaAjusteCP(sds), nullptr);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "FALSE"));
  // The copies of the real and of both bit fields; the refused one added nothing.
  EXPECT_EQ(NumBuffer(), 3);
}

// The i-th selected setting, in the device's order, pairs with buffered
// element i.
TEST_F(BufferCopia, SelectedSettingsPairWithTheBufferInTheDevicesOrder) {
  LOGICAL_DEVICE* ld = Equipo();
  // A second group, so that one case can select a whole group and get a single setting.
  GRUPO_AJUSTES* h = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\H");
  const Bloque real = Junta(Limites(0.01f), Bloque().I(2));
  NODO_AJUSTE* f1 = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  NODO_AJUSTE* f2 = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  NODO_AJUSTE* e = Nodo(ld, Grupo(ld), DBYTEENUM, Bloques()[DBYTEENUM], true);
  NODO_AJUSTE* f3 = Nodo(ld, h, DFLOAT, real, true);
  Lista(ld);

  using ListaItems = std::vector<ITEM_LISTA_ID*>*;
  struct Caso {
    const char* nombre;
    std::vector<NODO_AJUSTE*> buffer;
    // A function and not a list, because the question and the paste each need a newly built
    // selection.
    std::function<ListaItems()> seleccion;
    bool pegable;
    std::vector<NODO_AJUSTE*> pegados;  // the settings that take a value
  };
  const Caso casos[] = {
      {"two selected, one buffered", {f1}, [&] { return Seleccion({Item(f1), Item(f2)}); }, false, {}},
      {"a third buffered is ignored", {f1, f2, e}, [&] { return Seleccion({Item(f1), Item(f2)}); }, true, {f1, f2}},
      {"the device's order, not the list's", {f1, f2}, [&] { return Seleccion({Item(f2), Item(f1)}); }, true, {f1, f2}},
      {"an incompatible pair", {e}, [&] { return Seleccion({Item(f1)}); }, false, {}},
      {"nothing selected", {f1}, [&] { return Seleccion({Item(f1, false)}); }, false, {}},
      {"a group stands for its settings", {f3}, [&] { return Seleccion({Item(h)}); }, true, {f3}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The mark depends on the position in the list, which gives each setting values of its own and
    // exposes a copy pasted on the wrong one.
    for (NODO_AJUSTE* a : {f1, f2, e, f3}) Marca(a, 10 + a->orden);
    VaciaAjustesCP();
    for (NODO_AJUSTE* a : c.buffer) CopiaAjusteCP(a);
    // The expected values are saved before every setting is overwritten with the common mark 200.
    std::vector<std::vector<uint8_t>> copiados;
    for (NODO_AJUSTE* a : c.buffer) copiados.push_back(Valores(a));
    for (NODO_AJUSTE* a : {f1, f2, e, f3}) Marca(a, 200);
    std::map<NODO_AJUSTE*, std::vector<uint8_t>> antes;
    for (NODO_AJUSTE* a : {f1, f2, e, f3}) antes[a] = Valores(a);

    EXPECT_EQ(PuedenPegarseAjustes(ld, c.seleccion()), c.pegable);
    // Refused cases stop here: the paste itself does not repeat this question for the selection as
    // a whole.
    if (!c.pegable) continue;
    EXPECT_TRUE(PegaAjustesCompatibles(ld, c.seleccion()));
    for (NODO_AJUSTE* a : {f1, f2, e, f3}) {
      const auto it = std::find(c.pegados.begin(), c.pegados.end(), a);
      if (it == c.pegados.end()) {
        EXPECT_EQ(Valores(a), antes[a]) << a->acro_aju;
      } else {
        // Position i among the settings pasted on must have received buffered element i. Settings
        // outside that list are checked above to have stayed as they were.
        EXPECT_EQ(Valores(a), copiados[static_cast<std::size_t>(it - c.pegados.begin())]) << a->acro_aju;
      }
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // An empty list is reported and pastes nothing.
  const int repintados = principal_.repintados;
  EXPECT_FALSE(PuedenPegarseAjustes(ld, Seleccion({})));
  EXPECT_FALSE(PegaAjustesCompatibles(ld, Seleccion({})));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_L_I_D->size() != 0"));
  // A refused paste must not ask for a repaint either.
  EXPECT_EQ(principal_.repintados, repintados);
}

TEST_F(BufferCopia, APasteThatMeetsAnIncompatiblePairSkipsIt) {
  LOGICAL_DEVICE* ld = Equipo();
  const Bloque real = Junta(Limites(0.01f), Bloque().I(2));
  NODO_AJUSTE* f = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  NODO_AJUSTE* e = Nodo(ld, Grupo(ld), DBYTEENUM, Bloques()[DBYTEENUM], true);
  Lista(ld);
  Marca(f, 1);
  Marca(e, 2);
  CopiaAjusteCP(e);
  // Two copies of the enumeration face the real first and the enumeration second, so pair 0 is
  // incompatible and pair 1 is good.
  CopiaAjusteCP(e);
  const std::vector<uint8_t> real_antes = Valores(f);
  // Moves the target away from the copied mark 2, so that reading 2 again proves the second pair
  // was pasted.
  Marca(e, 3);
  // The call still answers true with one pair skipped; the mismatch shows only in the report.
  EXPECT_TRUE(PegaAjustesCompatibles(ld, Seleccion({Item(f), Item(e)})));
  EXPECT_EQ(Valores(f), real_antes);
  // Index 4 is the first byte after the four presence bytes, where mark 2 leaves a 2 in table 0.
  EXPECT_EQ(Valores(e)[4], static_cast<uint8_t>(2));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "CopyPasteAjustesCompatibles (p_ajuste_dest, p_ajuste_orig) == true"));
}

TEST_F(BufferCopia, TheCopyCommandRefillsTheBufferOnlyWithSomethingToCopy) {
  LOGICAL_DEVICE* ld = Equipo();
  const Bloque real = Junta(Limites(0.01f), Bloque().I(2));
  NODO_AJUSTE* f1 = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  NODO_AJUSTE* f2 = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  Lista(ld);
  ASSERT_TRUE(CopiaAjustesSeleccionados(ld, Seleccion({Item(f1), Item(f2)})));
  ASSERT_EQ(NumBuffer(), 2);
  // Kept to compare addresses: the same pointer later shows that the buffer was left alone and not
  // emptied and filled again.
  NODO_AJUSTE* primero = DameAjusteCP(0);

  // An empty list beeps; the buffer stays.
  EXPECT_FALSE(CopiaAjustesSeleccionados(ld, Seleccion({})));
  EXPECT_EQ(host().beeps(), 1);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_L_I_D->size() != 0"));
  EXPECT_EQ(DameAjusteCP(0), primero);

  // A list whose entries select nothing says so; the buffer stays.
  host().Clear();
  EXPECT_FALSE(CopiaAjustesSeleccionados(ld, Seleccion({Item(f1, false)})));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Ningún ajuste cumple las condiciones de exportación"});
  EXPECT_EQ(NumBuffer(), 2);
  EXPECT_EQ(host().beeps(), 0);

  // The next copy empties the buffer first.
  EXPECT_TRUE(CopiaAjustesSeleccionados(ld, Seleccion({Item(f2)})));
  EXPECT_EQ(NumBuffer(), 1);
  EXPECT_STREQ(DameAjusteCP(0)->acro_aju, f2->acro_aju);
  // Indexes outside the buffer answer null on both sides, and NumBuffer depends on that to stop.
  EXPECT_EQ(DameAjusteCP(1), nullptr);
  EXPECT_EQ(DameAjusteCP(-1), nullptr);
}

// The source's exchange entry and linked settings stay the source's: freeing
// the copy must not free the entry, and nothing may lead back to the device.
TEST_F(BufferCopia, ACopyTakesNeitherTheExchangeEntryNorTheLinks) {
  // Static, because the lambda given as the release function captures nothing and could not reach
  // an ordinary local.
  static int liberados = 0;
  // A static keeps its value when the test is repeated in the same process, so it is reset on each
  // run.
  liberados = 0;
  FijaLiberadorCid([](CID_TK*) { ++liberados; });
  LOGICAL_DEVICE* ld = Equipo();
  const Bloque real = Junta(Limites(0.01f), Bloque().I(2));
  NODO_AJUSTE* a = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  NODO_AJUSTE* vinculado = Nodo(ld, Grupo(ld), DFLOAT, real, true);
  a->p_cid_tk = reinterpret_cast<CID_TK*>(a);  // never read: only handed to the release
  // The count and the first slot are both filled, so the checks below show that the copy clears
  // the pointers and not just the counts.
  a->num_ajustes_condicionadosHAZ = 1;
  a->p_ajustes_condicionadosHAZ[0] = vinculado;
  a->num_ajustes_condicionados8KVE = 1;
  a->p_ajustes_condicionados8KVE[0] = vinculado;
  const NODO_AJUSTE* c = CopiaAjusteCP(a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->p_cid_tk, nullptr);
  EXPECT_EQ(c->num_ajustes_condicionadosHAZ, 0);
  EXPECT_EQ(c->p_ajustes_condicionadosHAZ[0], nullptr);
  EXPECT_EQ(c->num_ajustes_condicionados8KVE, 0);
  EXPECT_EQ(c->p_ajustes_condicionados8KVE[0], nullptr);
  // Frees the copy while the source is alive. Any release counted here would be of an entry the
  // source still holds.
  FinCopyPaste();
  EXPECT_EQ(liberados, 0);
  Libera(ld);
  // Freeing the device releases the entry once, which also shows that the counter works.
  EXPECT_EQ(liberados, 1);
  // The release function is global, so it is removed before another test frees a device.
  FijaLiberadorCid(nullptr);
}

TEST_F(BufferCopia, StartUpFindsTheBufferEmptyAndExitFreesIt) {
  // On an empty buffer the start-up has nothing to report.
  InicCopyPaste();
  EXPECT_TRUE(TextosCajas().empty());
  LOGICAL_DEVICE* ld = Equipo();
  std::vector<NODO_AJUSTE*> v = TodosLosTipos(ld, true);
  for (NODO_AJUSTE* a : v) ASSERT_NE(CopiaAjusteCP(a), nullptr);
  // The device goes first, so the start-up has to free the copies without it.
  Libera(ld);
  // Left over at a start-up: reported and freed (the leak checker sees any
  // copy left behind).
  InicCopyPaste();
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "vec_ajs_CP.size() == 0"));
  EXPECT_EQ(DameAjusteCP(0), nullptr);

  // A second round with settings without tables, this time emptied by FinCopyPaste, so both ways
  // of freeing are run over every type that can be buffered.
  ld = Equipo();
  v = TodosLosTipos(ld, false);
  for (NODO_AJUSTE* a : v) ASSERT_NE(CopiaAjusteCP(a), nullptr);
  Libera(ld);
  FinCopyPaste();
  EXPECT_EQ(DameAjusteCP(0), nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
