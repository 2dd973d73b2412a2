/*
 * Fills combo boxes from option tables and setting records, then picks rows by value. A row holds
 * the option's text and, as item data, its value; FilasDe() reads both back so that a whole combo
 * can be compared with a literal list. Many cases start with an old row in the combo, which
 * filling has to remove. Reports come back as message box texts, and host().Clear() empties them
 * so that the next count starts from zero.
 */
#include "widgets/combos_opciones.h"

#include <QComboBox>
#include <QDialog>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "widgets/controles.h"
#include "core/traductor.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Filas = std::vector<std::pair<std::string, int>>;

class CombosOpciones : public prueba::PruebaQt {};

// toInt() yields 0 for a row without data, so a lost value shows only where the expected one is
// not 0.
Filas FilasDe(const QComboBox& combo) {
  Filas filas;
  for (int i = 0; i < combo.count(); ++i) filas.emplace_back(combo.itemText(i).toStdString(), combo.itemData(i).toInt());
  return filas;
}

// Zeroing the record and copying at most size - 1 bytes leaves a terminator even when the text is
// cut.
OPCION_ENUM Opcion(int32_t valor, const char* texto) {
  OPCION_ENUM op{};
  op.valor = valor;
  std::strncpy(op.texto, texto, sizeof op.texto - 1);
  return op;
}

// A setting of the type whose record points at the options.
struct AjusteEnum {
  // The records point into ops, and nodo points at a record of this same object. A copy would
  // still point into its source, so build it in place and pass the address of nodo.
  explicit AjusteEnum(int32_t tipo, std::vector<OPCION_ENUM> opciones) : ops(std::move(opciones)) {
    nodo.tipo_aj = tipo;
    const auto n = static_cast<int32_t>(ops.size());
    e = {n, 0, ops.data(), nullptr, nullptr};
    med.num_ops = sen.num_ops = n;
    med.p_ops_enum = sen.p_ops_enum = ops.data();
    // Only the pointer that belongs to the type is set; the plain enumerated types share e.
    if (tipo == DDWORDENUM_MED) {
      nodo.inf_adic.p_adic_dword_enum_Med = &med;
    } else if (tipo == DDWORDENUM_SEN) {
      nodo.inf_adic.p_adic_dword_enum_Sen = &sen;
    } else {
      nodo.inf_adic.p_adic_dword_enum = &e;
    }
  }
  std::vector<OPCION_ENUM> ops;
  ADIC_ENUM e{};
  ADIC_ENUM_MED med{};
  ADIC_ENUM_SEN sen{};
  NODO_AJUSTE nodo{};
};

const std::vector<OPCION_ENUM> kTres = {Opcion(5, "tensión"), Opcion(1, "Corriente"), Opcion(9, "ángulo B")};

TEST_F(CombosOpciones, EnumeratedSettingsKeepProfileOrderAndTheSignalAndMagnitudeListsSortInASortedCombo) {
  struct Caso {
    int32_t tipo;
    bool ordenado;
    Filas esperadas;
  };
  const Filas en_orden = {{"tensión", 5}, {"Corriente", 1}, {"ángulo B", 9}};
  // In byte order á comes after t, so "ángulo B" ends last; a language-aware order would put it
  // first.
  const Filas ordenadas = {{"Corriente", 1}, {"tensión", 5}, {"ángulo B", 9}};  // case ignored
  const Caso casos[] = {
      {DBYTEENUM, true, en_orden},      {DWORDENUM, true, en_orden},     {DDWORDENUM, true, en_orden},
      {DDWORDENUM_RESET, true, en_orden}, {DDWORDENUM_MED, true, ordenadas}, {DDWORDENUM_SEN, true, ordenadas},
      {DDWORDENUM_MED, false, en_orden}, {DDWORDENUM_SEN, false, en_orden},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    QDialog d;
    auto* combo = new QComboBox(&d);
    PonIdControl(combo, 1150);
    // The mark alone does not sort: the plain types keep the record's order in a marked combo, and
    // the _MED and _SEN types sort only when it is there.
    if (c.ordenado) MarcaComboOrdenado(combo);
    combo->addItem("viejo", 77);
    AjusteEnum ajuste(c.tipo, kTres);
    LlenaComboEnum(&d, &ajuste.nodo, 1150);
    EXPECT_EQ(FilasDe(*combo), c.esperadas);
    EXPECT_EQ(combo->maxVisibleItems(), 3);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CombosOpciones, LongListsShowTwelveRowsAndFullFieldsAreReadWithinThemselves) {
  std::vector<OPCION_ENUM> muchas;
  for (int i = 0; i < 14; ++i) muchas.push_back(Opcion(i, ("Opción " + std::to_string(i)).c_str()));
  std::memset(muchas[13].texto, 'x', sizeof muchas[13].texto);  // no terminator
  QComboBox combo;
  LlenaComboOpcionesEnum(&combo, muchas.data(), 14);
  ASSERT_EQ(combo.count(), 14);
  EXPECT_EQ(combo.maxVisibleItems(), 12);
  // No terminator ends this text, so the reader has to stop at the field's size, 128 bytes.
  EXPECT_EQ(combo.itemText(13).toStdString(), std::string(128, 'x'));
  EXPECT_EQ(combo.itemData(13).toInt(), 13);

  // Filling again starts from an empty combo.
  LlenaComboOpcionesEnum(&combo, kTres.data(), 3);
  EXPECT_EQ(FilasDe(combo), (Filas{{"tensión", 5}, {"Corriente", 1}, {"ángulo B", 9}}));
  EXPECT_EQ(combo.maxVisibleItems(), 3);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CombosOpciones, NumberedOptions) {
  QDialog d;
  auto* combo = new QComboBox(&d);
  PonIdControl(combo, 1160);
  // The number is padded to two characters: 3 becomes "03", while 12 and -1 already fill them. The
  // %d must come out untouched, so the option's text cannot serve as a format.
  const std::vector<OPCION_ENUM> ops = {Opcion(3, "Disparo"), Opcion(12, "100 %d"), Opcion(-1, "Nada")};
  LlenaComboOpcionesNumeradas(&d, 1160, 3, ops.data(), true);
  EXPECT_EQ(FilasDe(*combo), (Filas{{"03 - Disparo", 3}, {"12 - 100 %d", 12}, {"-1 - Nada", -1}}));
  // Here the visible rows are a fixed 18, not the row count as in the enumerated lists.
  EXPECT_EQ(combo->maxVisibleItems(), 18);
  // A count of 2 leaves out the third option, and false drops the number.
  LlenaComboOpcionesNumeradas(&d, 1160, 2, ops.data(), false);
  EXPECT_EQ(FilasDe(*combo), (Filas{{"Disparo", 3}, {"100 %d", 12}}));
  EXPECT_TRUE(TextosCajas().empty());

  LlenaComboOpcionesNumeradas(&d, 1161, 2, ops.data(), false);
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_TRUE(CajaContiene("p_combo != NULL"));
}

TEST_F(CombosOpciones, TwoRowCombos) {
  CargaIngles();
  // The number of entries comes first, then one line per entry. S becomes Y for the N/S case,
  // while the no/yes rows are still expected as No and Si.
  prueba::EscribeWindows(std::filesystem::path(cfg().GetPathIdm()) / "entorno_en.txt",
                         "2\n1, \"N\", \"N\"\n2, \"S\", \"Y\"\n");
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));

  ADIC_BOOL b{};
  std::strcpy(b.texto_0, "Abierto");
  std::memset(b.texto_1, 'c', sizeof b.texto_1);  // a full field with no terminator
  NODO_AJUSTE bool_aj{};
  bool_aj.tipo_aj = DBOOL;
  bool_aj.inf_adic.p_adic_bool = &b;
  // The copy keeps the pointer to b, so both settings must give the same rows.
  NODO_AJUSTE bit_aj = bool_aj;
  bit_aj.tipo_aj = DBITSIMPLE;
  // Entry 0 stays blank, so reading the wrong index would give empty texts.
  OPCION_BIT bits[2] = {};
  std::strcpy(bits[1].texto_0, "Reposo");
  std::strcpy(bits[1].texto_1, "Activa");

  struct Caso {
    const char* nombre;
    std::function<void(QComboBox*)> llena;
    Filas esperadas;
  };
  // The lambdas hold references to the locals above, so they must run inside this test.
  const Caso casos[] = {
      {"bool", [&](QComboBox* c) { LlenaComboBool(c, &bool_aj); }, {{"Abierto", 0}, {std::string(16, 'c'), 1}}},
      {"single bit", [&](QComboBox* c) { LlenaComboBitSimple(c, &bit_aj); }, {{"Abierto", 0}, {std::string(16, 'c'), 1}}},
      {"no/yes", LlenaComboNoSi, {{"No", 0}, {"Si", 1}}},
      {"or/and", LlenaComboOrAnd, {{"OR", 0}, {"AND", 1}}},
      {"translated N/S", LlenaComboNS, {{"N", 0}, {"Y", 1}}},
      {"physical input bit", [&](QComboBox* c) { LlenaComboOpcionesEDFisica(c, bits, 1); }, {{"Reposo", 0}, {"Activa", 1}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QComboBox combo;
    combo.addItem("viejo", 7);
    c.llena(&combo);
    EXPECT_EQ(FilasDe(combo), c.esperadas);
    EXPECT_EQ(combo.maxVisibleItems(), 2);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CombosOpciones, OtherSettingTypesAndMissingControlsAreReported) {
  QDialog d;
  auto* combo = new QComboBox(&d);
  PonIdControl(combo, 1150);
  combo->addItem("viejo", 77);
  // A float setting gets two reports, the second with the missing-combo text even though control
  // 1150 exists.
  NODO_AJUSTE flotante{};
  flotante.tipo_aj = DFLOAT;
  LlenaComboEnum(&d, &flotante, 1150);
  EXPECT_EQ(FilasDe(*combo), (Filas{{"viejo", 77}}));  // nothing filled
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[1].find("p_combo != NULL"), std::string::npos);
  host().Clear();

  AjusteEnum ajuste(DDWORDENUM, kTres);
  LlenaComboEnum(&d, &ajuste.nodo, 1199);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_combo != NULL"), std::string::npos);
}

TEST_F(CombosOpciones, SelectingAnOptionTakesTheFirstRowWithItsValue) {
  QComboBox combo;
  // Value 4 stands at rows 0 and 2; row 0 has to win.
  const std::vector<OPCION_ENUM> ops = {Opcion(4, "a"), Opcion(2, "b"), Opcion(4, "c")};
  LlenaComboOpcionesEnum(&combo, ops.data(), 3);
  EXPECT_TRUE(SeleccionaOpcionCombo(&combo, 4));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_TRUE(SeleccionaOpcionCombo(&combo, 2));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_TRUE(TextosCajas().empty());

  // A failed search leaves row 1 selected and names the value in its report.
  EXPECT_FALSE(SeleccionaOpcionCombo(&combo, 99));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_FALSE(SeleccionaOpcionCombo(nullptr, 2));
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("Opción no encontrada:valor=99"), std::string::npos);
  EXPECT_NE(TextosCajas()[1].find("::IsWindow (p_combo->m_hWnd)"), std::string::npos);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
