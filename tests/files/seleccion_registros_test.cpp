// Which records an import of faults or historical records hands over for
// each kind of request selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/seleccion_registros.h"

namespace {

// Only the hour and minute vary; the day is fixed and the other fields stay zero, so two dates
// from here compare by their time of day alone.
FECHA_HORA_REG A(int hora, int minuto = 0) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = 12;
  f.dia = 13;
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  return f;
}

// Each record carries a tag (in its fault type text or its first place)
// so that a result reads as the list of the records it holds.
FALTA_REG Falta(int inicio, int disparo, const char* tag) {
  FALTA_REG r{};
  r.fecha_inicio = A(inicio);
  r.fecha_disparo = A(disparo);
  // snprintf cuts a long tag to the field and terminates it, which Tags relies on when it reads
  // the field as a C string.
  std::snprintf(r.texto_tipo_falta, sizeof r.texto_tipo_falta, "%s", tag);
  return r;
}

std::string Tags(const std::vector<FALTA_REG>& v) {
  std::string s;
  // The separator is added once something is already in s, so an empty selection gives "" and the
  // expected strings need no trailing space.
  for (const FALTA_REG& r : v) s += std::string(s.empty() ? "" : " ") + r.texto_tipo_falta;
  return s;
}

HISTORICO_REG Historico(FECHA_HORA_REG f, int tag) {
  HISTORICO_REG r{};
  r.fecha = f;
  // This place carries the tag because Tags reads the same one back.
  r.meds[0].num_mags[0] = tag;
  return r;
}

std::string Tags(const std::vector<HISTORICO_REG>& v) {
  std::string s;
  for (const HISTORICO_REG& r : v) s += (s.empty() ? "" : " ") + std::to_string(r.meds[0].num_mags[0]);
  return s;
}

PETICION_REGISTROS Peticion(int32_t tipo, FECHA_HORA_REG desde = {}, FECHA_HORA_REG hasta = {}) {
  return {tipo, desde, hasta};
}

// Results are ordered by start time, but the range looks at the trip time. From 10:00 to 11:00
// gives "nueve diez", which tripped at 10:00 and 11:00; judged by start it would be "diez once". A
// range whose end lies before its start selects nothing.
TEST(SeleccionFaltas, EachKindOverFaultsOutOfOrder) {
  // Started at 10:00, 09:00 and 11:00; tripped an hour later each.
  const std::vector<FALTA_REG> faltas = {Falta(10, 11, "diez"), Falta(9, 10, "nueve"), Falta(11, 12, "once")};
  struct Caso {
    PETICION_REGISTROS peticion;
    const char* esperado;
  } casos[] = {
      {Peticion(PET_TODOS), "nueve diez once"},
      {Peticion(PET_PRIMERO), "nueve"},
      {Peticion(PET_ULTIMO), "once"},
      {Peticion(PET_PRIMERO | PET_PENDIENTES), "nueve"},
      // Trip times at either end of the range are in.
      {Peticion(PET_ENTRE_FECHAS, A(10), A(11)), "nueve diez"},
      {Peticion(PET_ENTRE_FECHAS, A(11), A(12)), "diez once"},
      {Peticion(PET_ENTRE_FECHAS, A(10, 1), A(10, 59)), ""},
      {Peticion(PET_ENTRE_FECHAS, A(12), A(10)), ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Tags(SeleccionaFaltas(faltas, c.peticion)), c.esperado) << "kind " << c.peticion.tipo_peticion;
  }
  EXPECT_TRUE(SeleccionaFaltas({}, Peticion(PET_ULTIMO)).empty());
}

TEST(SeleccionFaltas, BadlyFormattedStartComesFirst) {
  std::vector<FALTA_REG> faltas = {Falta(9, 10, "nueve"), Falta(23, 23, "mala")};
  // The flag outweighs the fields: by its 23:00 start "mala" would come last, yet it is expected
  // ahead of 09:00.
  faltas[1].fecha_inicio.flags |= FHR_FORMATO_MALO;
  EXPECT_EQ(Tags(SeleccionaFaltas(faltas, Peticion(PET_PRIMERO))), "mala");
  EXPECT_EQ(Tags(SeleccionaFaltas(faltas, Peticion(PET_TODOS))), "mala nueve");
}

TEST(SeleccionHistoricos, EachKindKeepsDocumentOrderAndTakesTheLastOfEquals) {
  // Tags 2 and 3 share 09:00 and tags 4 and 5 share 11:00, so the earliest is 3 and the latest 5.
  // The range 10:00 to 11:01 gives "1 4 5", in the order of the input.
  const std::vector<HISTORICO_REG> historicos = {Historico(A(10), 1), Historico(A(9), 2), Historico(A(9), 3),
                                                 Historico(A(11), 4), Historico(A(11), 5)};
  struct Caso {
    PETICION_REGISTROS peticion;
    const char* esperado;
  } casos[] = {
      {Peticion(PET_TODOS), "1 2 3 4 5"},
      {Peticion(PET_PRIMERO), "3"},  // 10:00, 09:00, 09:00: the second 09:00
      {Peticion(PET_ULTIMO), "5"},
      // From included, to excluded.
      {Peticion(PET_ENTRE_FECHAS, A(9), A(11)), "1 2 3"},
      {Peticion(PET_ENTRE_FECHAS, A(10), A(11, 1)), "1 4 5"},
      {Peticion(PET_ENTRE_FECHAS, A(12), A(13)), ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Tags(SeleccionaHistoricos(historicos, c.peticion)), c.esperado) << "kind " << c.peticion.tipo_peticion;
  }
}

TEST(SeleccionHistoricos, FlagsTakeNoPartAndMillisecondsDo) {
  FECHA_HORA_REG marcada = A(9);
  marcada.flags = FHR_FORMATO_MALO | FH_SU;
  FECHA_HORA_REG mas_tarde = A(9);
  mas_tarde.milisegundos = 1;
  EXPECT_EQ(ComparaCamposFecha(marcada, A(9)), 0);
  EXPECT_LT(ComparaCamposFecha(A(9), mas_tarde), 0);
  // Record 2 is at 09:00:00.000 and record 1 a millisecond later, so the first is 2 in spite of
  // its flags.
  const std::vector<HISTORICO_REG> historicos = {Historico(mas_tarde, 1), Historico(marcada, 2)};
  EXPECT_EQ(Tags(SeleccionaHistoricos(historicos, Peticion(PET_PRIMERO))), "2");
}

}  // namespace
