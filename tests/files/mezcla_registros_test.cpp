// Merging a document's records with a new export's: which records count as
// the same, and what the merged array holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "files/mezcla_registros.h"
#include "files/motor_xml.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Only the millisecond varies, so two records made with the same argument have the same moment and
// two made with different ones do not. Flags and unused bytes start at zero.
FECHA_HORA_REG Fecha(int32_t ms) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = 12;
  f.dia = 13;
  f.hora = 9;
  f.minuto = 40;
  f.segundo = 7;
  f.milisegundos = ms;
  return f;
}

// The three times lie 20 and 80 milliseconds after the start, so they differ from each other. The
// arguments used stay low enough (300 gives 380 at most) to keep the millisecond below 1000.
FALTA_REG Falta(int32_t ms) {
  FALTA_REG r{};
  r.fecha_inicio = Fecha(ms);
  r.fecha_disparo = Fecha(ms + 20);
  r.fecha_fin = Fecha(ms + 80);
  std::strcpy(r.texto_tipo_falta, "AN");
  return r;
}

// Two groups are filled and the rest stay zero. The minimum has exactly six significant digits,
// which lets a row change the sixth or go just below it.
HISTORICO_REG Historico(int32_t ms) {
  HISTORICO_REG r{};
  r.fecha = Fecha(ms);
  r.n_meds = 2;
  for (int i = 0; i < 2; ++i) {
    r.meds[i] = {{10 + i, 20 + i, -1, -1}, 1.23456f, 100.5f};
  }
  return r;
}

// An event's magnitude holds its float as raw 32 bits; copying the bytes keeps them exact, where a
// cast would convert the number.
uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Magnitudes 0 and 1 are in use; whatever a test puts from index 2 on lies past the count.
SUCESO_REG Suceso(int32_t ms) {
  SUCESO_REG r{};
  r.fecha = Fecha(ms);
  r.num_suc = 301;
  r.n_mags = 2;
  r.mags[0] = {5, Bits(12.5f)};
  r.mags[1] = {6, Bits(-3.0f)};
  return r;
}

// One old record and one new one made from it by a change: the merge keeps
// the new one only when the change makes it another record.
template <class R>
struct Caso {
  const char* nombre;
  // Applied to the new record only; the old one stays as made.
  std::function<void(R&)> cambia;
  // True when the change must go unnoticed, leaving one record; false when both must be in the
  // result.
  bool igual;
};

template <class R>
void CompruebaCasos(const std::vector<Caso<R>>& casos, R (*hace)(int32_t),
                    std::vector<R> (*mezcla)(const R*, int32_t, const R*, int32_t)) {
  for (const Caso<R>& c : casos) {
    SCOPED_TRACE(c.nombre);
    const R viejo = hace(0);
    R nuevo = hace(0);
    c.cambia(nuevo);
    const std::vector<R> m = mezcla(&viejo, 1, &nuevo, 1);
    ASSERT_EQ(m.size(), c.igual ? 1u : 2u);
    // Whole bytes are compared, so fields the merge ignores are checked too: after guardado is set
    // to 1 in the new record, the result must still hold the old record's 0.
    EXPECT_EQ(std::memcmp(&m[0], &viejo, sizeof viejo), 0);  // the document's copy stays first
    if (!c.igual) {
      EXPECT_EQ(std::memcmp(&m[1], &nuevo, sizeof nuevo), 0);  // appended whole
    }
  }
}

// The rows that must differ touch each of the three times at least once, so leaving one out of the
// comparison would fail here. Of the flags, the invalid, summer-time and lowest bits count; the
// bad-format bit and those above do not.
TEST(MezclaRegistros, FaultsAreTheSameByTheirThreeTimes) {
  const std::vector<Caso<FALTA_REG>> casos = {
      {"nothing changed", [](FALTA_REG&) {}, true},
      {"bad-format bit of every time",
       [](FALTA_REG& r) {
         r.fecha_inicio.flags |= FHR_FORMATO_MALO;
         r.fecha_disparo.flags |= FHR_FORMATO_MALO;
         r.fecha_fin.flags |= FHR_FORMATO_MALO;
       },
       true},
      {"flag bits above 2", [](FALTA_REG& r) { r.fecha_fin.flags |= FH_BIT3 | FHR_BIT4_FH; }, true},
      {"fields other than the times",
       [](FALTA_REG& r) {
         std::strcpy(r.texto_tipo_falta, "BC");
         r.num_s_gen = 3;
         r.guardado = 1;
         r.fecha_inicio.no_usado[1] = 9;
       },
       true},
      {"start millisecond", [](FALTA_REG& r) { r.fecha_inicio.milisegundos += 1; }, false},
      {"trigger second", [](FALTA_REG& r) { r.fecha_disparo.segundo += 1; }, false},
      {"end year", [](FALTA_REG& r) { r.fecha_fin.anio += 1; }, false},
      {"invalid bit", [](FALTA_REG& r) { r.fecha_disparo.flags |= FH_IV; }, false},
      {"summer-time bit", [](FALTA_REG& r) { r.fecha_inicio.flags |= FH_SU; }, false},
      {"bit 0", [](FALTA_REG& r) { r.fecha_fin.flags |= FH_RES1; }, false},
  };
  CompruebaCasos(casos, Falta, MezclaFaltas);
}

// Equality follows the text with six significant digits: 1.23456 and 1.234561 both print as
// 1.23456 and are the same, while 1.23457 is another value. In the same way 100.5004 prints as
// 100.5, but 100.501 keeps its last digit.
TEST(MezclaRegistros, HistoricalRecordsCompareMinimaAndMaximaAsPrinted) {
  const std::vector<Caso<HISTORICO_REG>> casos = {
      {"nothing changed", [](HISTORICO_REG&) {}, true},
      {"minimum below the sixth significant digit", [](HISTORICO_REG& r) { r.meds[1].minimo = 1.234561f; }, true},
      {"maximum below the sixth significant digit", [](HISTORICO_REG& r) { r.meds[0].maximo = 100.5004f; }, true},
      {"minimum in the sixth significant digit", [](HISTORICO_REG& r) { r.meds[1].minimo = 1.23457f; }, false},
      {"maximum in the sixth significant digit", [](HISTORICO_REG& r) { r.meds[0].maximo = 100.501f; }, false},
      {"groups past the count", [](HISTORICO_REG& r) { r.meds[2] = {{1, 2, 3, 4}, 7.0f, 8.0f}; }, true},
      {"bad-format bit", [](HISTORICO_REG& r) { r.fecha.flags |= FHR_FORMATO_MALO; }, true},
      {"count of groups", [](HISTORICO_REG& r) { r.n_meds = 1; }, false},
      {"a magnitude number", [](HISTORICO_REG& r) { r.meds[0].num_mags[3] = 40; }, false},
      {"time", [](HISTORICO_REG& r) { r.fecha.minuto += 1; }, false},
  };
  CompruebaCasos(casos, Historico, MezclaHistoricos);
}

TEST(MezclaRegistros, EventsCompareTheirMagnitudesAsFloats) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Caso<SUCESO_REG>> casos = {
      {"nothing changed", [](SUCESO_REG&) {}, true},
      {"magnitudes past the count", [](SUCESO_REG& r) { r.mags[2] = {9, Bits(1.0f)}; }, true},
      {"count of magnitudes", [](SUCESO_REG& r) { r.n_mags = 0; }, false},
      {"value", [](SUCESO_REG& r) { r.mags[1].valor = Bits(-3.0001f); }, false},
      {"magnitude number", [](SUCESO_REG& r) { r.mags[0].num_mag = 55; }, false},
      {"event number", [](SUCESO_REG& r) { r.num_suc = 302; }, false},
      {"bad-format bit", [](SUCESO_REG& r) { r.fecha.flags |= FHR_FORMATO_MALO; }, true},
      {"other fields", [](SUCESO_REG& r) { r.convertido = 1; r.posic_ac_des = 4; r.seleccionado = 1; }, true},
  };
  CompruebaCasos(casos, Suceso, MezclaSucesos);

  // Zero and minus zero are the same value.
  SUCESO_REG a = Suceso(0), b = Suceso(0);
  // The two bit patterns differ in the sign bit, so comparing the stored integers would give two
  // records; compared as floats they are equal and give one.
  a.mags[0].valor = Bits(0.0f);
  b.mags[0].valor = Bits(-0.0f);
  EXPECT_EQ(MezclaSucesos(&a, 1, &b, 1).size(), 1u);

  // Without magnitudes only the time and the event number count.
  a = Suceso(0);
  b = Suceso(0);
  // With a count of zero no slot may be read: slot 0 differs and slot 5 holds a NaN, and either
  // would split the records if it took part.
  a.n_mags = b.n_mags = 0;
  b.mags[0] = {77, Bits(2.0f)};
  b.mags[5] = {78, Bits(nan)};
  EXPECT_EQ(MezclaSucesos(&a, 1, &b, 1).size(), 1u);

  // A NaN never equals, not even the same bits; past the count it is not read.
  a = Suceso(0);
  a.mags[1].valor = Bits(nan);
  // The same record stands on both sides, yet its NaN at index 1 is within the count of 2, so both
  // copies are kept.
  EXPECT_EQ(MezclaSucesos(&a, 1, &a, 1).size(), 2u);
  const SUCESO_REG dos[] = {a, a};
  EXPECT_EQ(MezclaSucesos(nullptr, 0, dos, 2).size(), 2u);
  // Now the NaN at index 1 is past the count and the copies match again.
  a.n_mags = 1;
  EXPECT_EQ(MezclaSucesos(&a, 1, &a, 1).size(), 1u);
}

TEST(MezclaRegistros, OldRecordsFirstThenEachNewOneNotYetTaken) {
  std::vector<FALTA_REG> viejos = {Falta(0), Falta(0), Falta(100)};  // the document's own duplicates stay
  std::vector<FALTA_REG> nuevos = {Falta(100), Falta(200), Falta(200), Falta(300), Falta(0)};
  nuevos[0].fecha_fin.flags |= FHR_FORMATO_MALO;
  // Traced: 100 matches an old record despite its bad-format bit, the first 200 is added, the
  // second 200 matches the one just added, 300 is added and 0 matches an old one. New records are
  // therefore compared with those already taken as well.
  const std::vector<FALTA_REG> m = MezclaFaltas(viejos.data(), 3, nuevos.data(), 5);
  std::vector<int32_t> inicios;
  for (const FALTA_REG& r : m) inicios.push_back(r.fecha_inicio.milisegundos);
  EXPECT_EQ(inicios, (std::vector<int32_t>{0, 0, 100, 200, 300}));

  // Nothing on either side, or a count that is no count.
  EXPECT_TRUE(MezclaFaltas(nullptr, 0, nullptr, 0).empty());
  // A negative count is taken as zero: here only the new 100 and 200 remain, and below the three
  // old records with their duplicate.
  EXPECT_EQ(MezclaFaltas(viejos.data(), -1, nuevos.data(), 2).size(), 2u);
  EXPECT_EQ(MezclaFaltas(viejos.data(), 3, nuevos.data(), -5).size(), 3u);
}

TEST(MezclaRegistros, CountsOutOfRangeReadOnlyTheRecordsArrays) {
  // Records read from a file may claim more groups or magnitudes than they
  // hold: the comparison stops at the array's end.
  std::vector<HISTORICO_REG> h = {Historico(0), Historico(0)};
  h[0].n_meds = h[1].n_meds = 1000;
  EXPECT_EQ(MezclaHistoricos(&h[0], 1, &h[1], 1).size(), 1u);
  // The last slot still takes part: changing its minimum from 0 to 5 makes another record. The
  // limit must be the array's size, not one less.
  h[1].meds[MAX_MEDS_HISTORICO - 1].minimo = 5.0f;
  EXPECT_EQ(MezclaHistoricos(&h[0], 1, &h[1], 1).size(), 2u);

  std::vector<SUCESO_REG> s = {Suceso(0), Suceso(0)};
  // A negative count means no magnitudes, so the changed number in slot 0 goes unseen.
  s[0].n_mags = s[1].n_mags = -4;
  s[1].mags[0].num_mag = 99;
  EXPECT_EQ(MezclaSucesos(&s[0], 1, &s[1], 1).size(), 1u);
}

TEST(MezclaRegistros, RecordTimesAreTheSameMomentWithoutTheBadFormatBit) {
  FECHA_HORA_REG a = Fecha(5), b = Fecha(5);
  b.flags = FHR_FORMATO_MALO | FH_BIT3;
  b.no_usado[0] = 1;
  EXPECT_TRUE(MismaFechaRegistro(a, b));
  b.flags |= FH_SU;
  EXPECT_FALSE(MismaFechaRegistro(a, b));
}

// The merge of an open document reads the old records through the
// section's reader; without one, or when it fails, nothing is merged.
TEST(MezclaRegistros, DocumentMergeReadsTheSectionFirst) {
  LECTORES_REGISTROS_XML& lectores = LectoresRegistrosXML();
  // The table of readers is shared, so a copy is kept and put back at the end for the tests that
  // follow. The document is never opened: the replaced readers supply the old records themselves.
  const LECTORES_REGISTROS_XML antes = lectores;
  CMeltrixXML doc;
  const SUCESO_REG nuevos[] = {Suceso(0), Suceso(10)};
  // One element is put in beforehand, to show that a refused merge leaves the caller's vector
  // alone.
  std::vector<SUCESO_REG> m(1);

  lectores.LeeSucesos = nullptr;
  EXPECT_FALSE(doc.MezclaSucesos(nuevos, 2, &m));
  EXPECT_EQ(m.size(), 1u);

  EstadoXML().codigo = 0;
  lectores.LeeSucesos = [](CMeltrixXML*, std::vector<SUCESO_REG>*) {
    FijaEstadoXML(XML_ERROR_PARSER, 4, "lectura");
    return false;
  };
  EXPECT_FALSE(doc.MezclaSucesos(nuevos, 2, &m));
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);  // the reader's reason stays

  lectores.LeeSucesos = [](CMeltrixXML*, std::vector<SUCESO_REG>* r) {
    *r = {Suceso(10), Suceso(20)};
    return true;
  };
  // Old 10 and 20 come first, new 10 is already there and new 0 goes to the end: the result is not
  // sorted by time. The element left in the vector is replaced.
  ASSERT_TRUE(doc.MezclaSucesos(nuevos, 2, &m));
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].fecha.milisegundos, 10);
  EXPECT_EQ(m[1].fecha.milisegundos, 20);
  EXPECT_EQ(m[2].fecha.milisegundos, 0);

  lectores.LeeFaltas = [](CMeltrixXML*, std::vector<FALTA_REG>* r) {
    *r = {Falta(0)};
    return true;
  };
  std::vector<FALTA_REG> mf;
  const FALTA_REG f = Falta(0);
  ASSERT_TRUE(doc.MezclaFaltas(&f, 1, &mf));
  EXPECT_EQ(mf.size(), 1u);

  // A section without records is a success, not a failure, so the new record passes through alone.
  lectores.LeeHistoricos = [](CMeltrixXML*, std::vector<HISTORICO_REG>* r) {
    *r = {};
    return true;
  };
  std::vector<HISTORICO_REG> mh;
  const HISTORICO_REG h = Historico(0);
  ASSERT_TRUE(doc.MezclaHistoricos(&h, 1, &mh));
  EXPECT_EQ(mh.size(), 1u);
  lectores = antes;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
