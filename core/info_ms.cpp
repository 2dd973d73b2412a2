/*
 * Builds the digital-channel name tables once, on first use, and answers queries about a model's
 * record layout from them. A model code is first turned into mod, smod and feat; those three
 * select a row of info_ms, and the row points to a table that several models may share. Channel
 * numbers and the cached count are written into that shared state on demand, so a channel's
 * num_dig stays 0 until its rows have been numbered. Row order is the channel layout itself:
 * inserting or removing a name shifts every row after it.
 */
#include "core/info_ms.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"

namespace {

// One digital table: the rows point into the names, which never move once
// the table is built.
class TablaDigitales {
 public:
  void Nombre(std::string nombre) { nombres_.push_back(std::move(nombre)); }
  // Empty names keep later rows in position; numbering passes over them.
  void Vacios(int n) {
    for (int i = 0; i < n; ++i) nombres_.emplace_back();
  }
  // "clave|1", "clave|2" ... for the numbers desde to hasta.
  void PorNumero(const char* clave, int desde, int hasta) {
    for (int i = desde; i <= hasta; ++i) Nombre(Con(clave, {std::to_string(i)}));
  }
  // The three phase keys of each bar, phases fastest.
  void Fases(const char* prefijo, int barras) {
    // With prefix "MsgAct87_B{}_" the first rows are "MsgAct87_B{}_A|1", "MsgAct87_B{}_B|1",
    // "MsgAct87_B{}_C|1", then "MsgAct87_B{}_A|2".
    for (int b = 1; b <= barras; ++b) {
      for (const char* fase : {"A", "B", "C"}) Nombre(Con((std::string(prefijo) + fase).c_str(), {std::to_string(b)}));
    }
  }
  // Call once, after the last name is added. The rows hold c_str() pointers, so a later push into
  // nombres_ could reallocate it and leave them dangling, and a second call would append every row
  // again.
  void Cierra() {
    filas_.reserve(nombres_.size());
    for (const std::string& n : nombres_) filas_.push_back(DIGITAL_MS{n.c_str(), 0});
  }
  DIGITAL_MS* Filas() { return filas_.data(); }
  int32_t Tamanio() const { return static_cast<int32_t>(filas_.size()); }

  // Joins the key and its arguments with bars, the form the translator key takes: "MsgED_{}-Pos{}"
  // with 3 and 7 gives "MsgED_{}-Pos{}|3|7".
  static std::string Con(const char* clave, std::initializer_list<std::string> argumentos) {
    std::string s = clave;
    for (const std::string& a : argumentos) s += "|" + a;
    return s;
  }

 private:
  std::vector<std::string> nombres_;
  std::vector<DIGITAL_MS> filas_;
};

void Supervision(TablaDigitales& t) {
  t.Nombre("MsgAct87_sup_A");
  t.Nombre("MsgAct87_sup_B");
  t.Nombre("MsgAct87_sup_C");
}

// The trip, input, breaker-failure and alarm keys of each bar, the four
// keys fastest.
void DisparosBarras(TablaDigitales& t, int barras) {
  for (int b = 1; b <= barras; ++b) {
    for (const char* clave : {"MsgDISP_87_B{}", "MsgDISP_ED_B{}", "MsgDISP_FI_B{}", "MsgBL87_ALR_B{}"}) {
      t.Nombre(TablaDigitales::Con(clave, {std::to_string(b)}));
    }
  }
}

void Acoplamientos(TablaDigitales& t) {
  // Transf 2 comes before 1, with the four acop numbers running inside each, which makes 8 rows.
  for (int transf : {2, 1}) {
    for (int acop = 1; acop <= 4; ++acop) {
      t.Nombre(TablaDigitales::Con("MsgAcop{}_Transf{}", {std::to_string(acop), std::to_string(transf)}));
    }
  }
}

// Every pair of bars, from the highest pair down.
void BarraUnica(TablaDigitales& t, int barras) {
  // For 4 bars the order is 3-4, 2-4, 2-3, 1-4, 1-3, 1-2: 6 rows. For 5 bars it is 10 rows.
  for (int i = barras - 1; i >= 1; --i) {
    for (int j = barras; j > i; --j) {
      t.Nombre(TablaDigitales::Con("MsgB. única {}-{}", {std::to_string(i), std::to_string(j)}));
    }
  }
}

void Bloqueos(TablaDigitales& t) {
  for (const char* clave :
       {"MsgBLQ_87_COM", "MsgBLQ_87_HARD", "MsgBLQ_87_DISC", "MsgBL_FI&REDISP (QMA)", "MsgFI_SELLADO"}) {
    t.Nombre(clave);
  }
}

// 16 inputs per position, inputs fastest.
void EntradasPosiciones(TablaDigitales& t, int posiciones) {
  for (int p = 1; p <= posiciones; ++p) {
    for (int e = 1; e <= 16; ++e) {
      t.Nombre(TablaDigitales::Con("MsgED_{}-Pos{}", {std::to_string(e), std::to_string(p)}));
    }
  }
}

// T1 rows 0 to 95.
void CabeceraBarras4(TablaDigitales& t) {
  t.Fases("MsgAct87_B{}_", 4);
  Supervision(t);
  t.Vacios(1);
  t.PorNumero("MsgFalloIntpos{}", 1, 32);
  DisparosBarras(t, 4);
  t.PorNumero("MsgDisp pos{}", 1, 32);
}

// T1 rows 128 to 159.
void FaltasBarras4(TablaDigitales& t) {
  t.Fases("MsgIni falta_B{}_", 4);
  t.PorNumero("MsgBL_DIR_B{}_A", 1, 4);
  t.Fases("MsgF_ext_B{}_", 4);
  t.PorNumero("MsgBL_DIR_B{}_B", 1, 4);
}

// 96 header rows, 32 of "Msg52-cerr", 32 of faults and 16 at the end make 176 rows, the 11 groups
// of 16 given for mod 3.
void T1(TablaDigitales& t) {
  CabeceraBarras4(t);
  t.PorNumero("Msg52-cerr pos{}", 1, 32);
  FaltasBarras4(t);
  for (int b = 1; b <= 4; ++b) {
    for (const char* fase : {"A", "B", "C"}) t.Nombre(TablaDigitales::Con("MsgSat_B{}_{}", {std::to_string(b), fase}));
  }
  t.PorNumero("MsgBL_DIR_B{}_C", 1, 4);
}

// T2, and T3 when con_inrush: the same with the inrush channels named.
void T2(TablaDigitales& t, bool con_inrush) {
  CabeceraBarras4(t);
  t.PorNumero("MsgZDoED-deshab pos{}", 1, 32);
  FaltasBarras4(t);
  Acoplamientos(t);
  t.PorNumero("MsgBL87_B{}_Byp_CC", 1, 4);
  t.PorNumero("MsgBL_DIR_B{}_C", 1, 4);
  BarraUnica(t, 4);
  t.PorNumero("MsgBLQ_FI_ED_B{}", 1, 4);
  t.PorNumero("MsgBLQ_87_B{}", 1, 4);
  Bloqueos(t);
  t.PorNumero("MsgP_CIEGO_Acop{}", 1, 4);
  t.Nombre("MsgBLQ_CIERRE");
  t.PorNumero("MsgALR87_B{}", 1, 4);
  // Both branches add four rows, so every later channel has the same position in t2 and t3.
  if (con_inrush) {
    for (const char* clave : {"MsgInrush_B1", "MsgInrush_B2", "MsgInrush_B3", "MsgInrush_B4"}) t.Nombre(clave);
  } else {
    t.Vacios(4);
  }
  t.PorNumero("MsgED_{}", 1, 14);
  t.Vacios(2);
  // The position inputs start at row 224 and come last, so a model with fewer positions uses just
  // a shorter prefix of the table: 14 positions end at row 448 (28 groups), 28 at 672 (42) and 32
  // at 736 (46).
  EntradasPosiciones(t, 32);
}

// The five-bar layout. The empty rows pad blocks to multiples of 16, and the position inputs start
// at row 256: 14 positions give 480 rows (30 groups) and 28 give 704 (44).
void T4(TablaDigitales& t) {
  t.Fases("MsgAct87_B{}_", 5);
  t.Vacios(1);
  t.PorNumero("MsgFalloIntpos{}", 1, 32);
  DisparosBarras(t, 5);
  Supervision(t);
  t.PorNumero("MsgALR87_B{}", 1, 5);
  t.Vacios(4);
  t.PorNumero("MsgDisp pos{}", 1, 32);
  t.PorNumero("MsgZDoED-deshab pos{}", 1, 32);
  t.Fases("MsgIni falta_B{}_", 5);
  t.Vacios(1);
  t.Fases("MsgF_ext_B{}_", 5);
  t.Vacios(1);
  t.Fases("MsgBL_DIR_B{}_", 5);
  t.Vacios(1);
  Acoplamientos(t);
  t.PorNumero("MsgBL87_B{}_Byp_CC", 1, 5);
  t.Vacios(3);
  BarraUnica(t, 5);
  t.PorNumero("MsgBLQ_FI_ED_B{}", 1, 5);
  t.Vacios(1);
  t.PorNumero("MsgBLQ_87_B{}", 1, 5);
  Bloqueos(t);
  t.PorNumero("MsgP_CIEGO_Acop{}", 1, 4);
  t.Nombre("MsgBLQ_CIERRE");
  t.Vacios(1);
  t.PorNumero("MsgED_{}", 1, 14);
  t.Vacios(2);
  EntradasPosiciones(t, 28);
}

// Owns the tables and the model rows that point into them. The raw pointers tie the rows to this
// one object, so it must not be copied.
struct Tablas {
  TablaDigitales t1, t2, t3, t4;
  std::vector<INFO_MS> info_ms;

  Tablas() {
    T1(t1);
    T2(t2, false);
    T2(t3, true);
    T4(t4);
    // Must run before the model rows are built, because they store each table's data pointer and
    // size.
    for (TablaDigitales* t : {&t1, &t2, &t3, &t4}) t->Cierra();
    struct Fila {
      int32_t mod, smod, feat, barras, posiciones, grupos;
      TablaDigitales* tabla;
    };
    const Fila filas[] = {
        {3, 'A', 0, 4, 14, 11, &t1},  {3, 'C', 0, 4, 28, 11, &t1},  {10, 'A', 0, 4, 14, 28, &t2},
        {10, 'C', 0, 4, 28, 42, &t2}, {10, 'E', 3, 4, 32, 46, &t3}, {11, 'A', 0, 4, 14, 28, &t2},
        {11, 'C', 0, 4, 28, 42, &t2}, {11, 'C', 3, 4, 28, 42, &t3}, {11, 'E', 3, 4, 32, 46, &t3},
        {12, 'A', 0, 5, 14, 30, &t4}, {12, 'C', 0, 5, 28, 44, &t4},
    };
    for (const Fila& f : filas) {
      // The position count is passed twice, for param2 and num_digitales; the 0 marks the named
      // channels as not yet counted.
      info_ms.push_back(INFO_MS{f.mod, f.smod, f.feat, f.barras, f.posiciones, f.posiciones, f.grupos, 0,
                                f.tabla->Filas(), f.tabla->Tamanio()});
    }
  }
};

// Built on the first call and kept until the program ends, so the pointers handed to callers stay
// good between calls.
Tablas& ObtenTablas() {
  static Tablas tablas;
  return tablas;
}

// Reports a null model too, which BuscaInfoMs returns without a report.
INFO_MS* FilaObligatoria(const MODELO_OSC* modelo) {
  INFO_MS* ms = BuscaInfoMs(modelo);
  ASERCION_TEXTO(ms != nullptr, "MS != NULL");
  return ms;
}

// A row already numbered keeps its number: the models that share a table
// number it alike, so only a number that would change is a fault.
int32_t Numera(DIGITAL_MS* tabla, int32_t n) {
  int32_t cuenta = 0;
  for (int32_t i = 0; tabla != nullptr && i < n; ++i) {
    if (tabla[i].nombre == nullptr || tabla[i].nombre[0] == '\0') continue;
    ++cuenta;
    ASERCION_TEXTO(tabla[i].num_dig == 0 || tabla[i].num_dig == cuenta, "digitales[i].num_dig == 0");
    tabla[i].num_dig = cuenta;
  }
  return cuenta;
}

}  // namespace

// For example, 'D' at 0, 'C' at 2 and 'B' at 11 give feat 3, smod 'C' and mod 11, the row that
// uses t3. Unlike the other two fields, feat is always overwritten.
void ObtenModeloOsc(const char* matricula, MODELO_OSC* modelo) {
  if (modelo == nullptr) return;
  const std::size_t largo = matricula != nullptr ? std::strlen(matricula) : 0;
  // A character the text does not reach counts as an unknown one.
  auto caracter = [&](std::size_t i) { return i < largo ? matricula[i] : '\0'; };
  switch (caracter(11)) {
    case '3': modelo->mod = 3; break;
    case 'A': modelo->mod = 10; break;
    case 'B': modelo->mod = 11; break;
    case 'C': modelo->mod = 12; break;
    default: ASERCION_TEXTO(false, "FALSE"); break;
  }
  const char smod = caracter(2);
  if (smod == 'A' || smod == 'C' || smod == 'E') {
    modelo->smod = smod;
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
  const char feat = caracter(0);
  modelo->feat = feat == 'D' || feat == 'E' || feat == 'F' ? 3 : 0;
}

INFO_MS* BuscaInfoMs(const MODELO_OSC* modelo) {
  if (modelo == nullptr) return nullptr;
  // All three fields must match exactly; the row returned is the shared one, so changes made
  // through it persist.
  for (INFO_MS& ms : ObtenTablas().info_ms) {
    ASERCION_TEXTO(ms.tam_tabla_digs % 16 == 0, "info_ms[i].tam_tabla_digs % 16 == 0");
    if (ms.mod == modelo->mod && ms.smod == modelo->smod && ms.feat == modelo->feat) return &ms;
  }
  TrazaPrintf("No se encuentra info_ms para mod/smod/feat: %d/%d/%d\n", modelo->mod, modelo->smod, modelo->feat);
  ASERCION_TEXTO(false, "FALSE");
  return nullptr;
}

int32_t InfoMsParam1(const MODELO_OSC* modelo) {
  const INFO_MS* ms = FilaObligatoria(modelo);
  return ms != nullptr ? ms->param1 : 0;
}

int32_t InfoMsParam2(const MODELO_OSC* modelo) {
  const INFO_MS* ms = FilaObligatoria(modelo);
  return ms != nullptr ? ms->param2 : 0;
}

int32_t InfoMsNumDigitales(const MODELO_OSC* modelo) {
  const INFO_MS* ms = FilaObligatoria(modelo);
  return ms != nullptr ? ms->num_digitales : 0;
}

int32_t InfoMsParam4(const MODELO_OSC* modelo) {
  const INFO_MS* ms = FilaObligatoria(modelo);
  return ms != nullptr ? ms->param4 : 0;
}

int32_t InfoMsNumDigsReal(const MODELO_OSC* modelo) {
  INFO_MS* ms = FilaObligatoria(modelo);
  if (ms == nullptr) return 0;
  // Zero doubles as "not counted yet", so a nonzero count skips the numbering.
  if (ms->num_digs_real != 0) return ms->num_digs_real;
  // Groups to rows, held within the table so that the numbering cannot run past its end.
  const int32_t usadas = std::clamp(ms->param4 * 16, 0, ms->tam_tabla_digs);
  ms->num_digs_real = Numera(ms->digitales, usadas);
  ASERCION_TEXTO(ms->num_digs_real != 0, "MS->num_digs_real != 0");
  return ms->num_digs_real;
}

// The bound is the whole table, not the groups the model uses: mod 10 'A' uses 448 rows but can
// reach any of the 736. This call numbers nothing.
DIGITAL_MS* ObtenDigitalInfoMs(int32_t posicion, const MODELO_OSC* modelo) {
  INFO_MS* ms = FilaObligatoria(modelo);
  if (ms == nullptr) return nullptr;
  const bool dentro = posicion >= 0 && posicion < ms->tam_tabla_digs;
  ASERCION_TEXTO(dentro, "posicion < ms->tam_tabla_digs");
  return dentro ? &ms->digitales[posicion] : nullptr;
}

int32_t TamMuestraPorFeat(int32_t feat) {
  return (feat & 1) != 0 ? 4 : 3;
}

// An uneven count is reported but still used as given. The models' cached counts are not touched.
int32_t NumeraTablaDigitales(int32_t num_elems, DIGITAL_MS* tabla) {
  ASERCION_TEXTO(num_elems % 16 == 0, "num_elems % 16 == 0");
  return Numera(tabla, num_elems);
}

void ReiniciaInfoMs() {
  // Counts and numbers must be cleared together: with a count left in place, InfoMsNumDigsReal
  // would return it and never renumber the rows. Shared tables are simply cleared more than once.
  for (INFO_MS& ms : ObtenTablas().info_ms) {
    ms.num_digs_real = 0;
    for (int32_t i = 0; i < ms.tam_tabla_digs; ++i) ms.digitales[i].num_dig = 0;
  }
}
