/*
 * Exercises the one record that holds the last failure. A failure is noted under its own name or
 * under a given text, and each note replaces the one before. The record is reached through a
 * pointer that stays good across notes and clears, so a test may fetch it once and go on reading
 * it. Both tests clear it at the end, leaving no failure behind.
 */
#include "comms/ErrorP30.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ErrorP30, RecordsTheLastFailureWithItsNameAndPlace) {
  LimpiaErrorP30();
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  EXPECT_EQ(ObtenErrorP30()->hay_error, 0);

  AnotaErrorP30(ERR_CONVERSIONDESUCESONOENCONTRADA, 345, 12, 1, 2, 3);
  const ERROR_P30* e = ObtenErrorP30();
  EXPECT_EQ(e->codigo, 30);
  EXPECT_EQ(e->hay_error, 1);
  EXPECT_EQ(e->valor, 12);
  EXPECT_STREQ(e->texto, "ERR_CONVERSIONDESUCESONOENCONTRADA, (Lin=345)");
  EXPECT_EQ(e->detalle[0] + e->detalle[1] + e->detalle[2], 6);

  // A later failure overwrites it; a text of its own replaces the name.
  AnotaErrorP30Texto(ERR_ENVIOOSCILO, "ERR_OSCILODAT", 77);
  EXPECT_EQ(e->codigo, 57);
  EXPECT_STREQ(e->texto, "ERR_OSCILODAT, (Lin=77)");
  EXPECT_EQ(e->valor, 0);

  LimpiaErrorP30();
  EXPECT_EQ(e->codigo, 0);
  EXPECT_EQ(e->hay_error, 0);
  EXPECT_STREQ(e->texto, "");
}

TEST(ErrorP30, LongTextIsCutToTheRecord) {
  const std::string largo(400, 'x');
  AnotaErrorP30Texto(ERR_NOCONEXION, largo.c_str(), 1);
  EXPECT_EQ(std::strlen(ObtenErrorP30()->texto), static_cast<std::size_t>(TAM_TEXTO_ERROR_P30 - 1));
  EXPECT_STREQ(NombreErrorP30(1), "ERR_NOCONEXION");
  EXPECT_STREQ(NombreErrorP30(58), "<<?\?\?>>");
  EXPECT_STREQ(NombreErrorP30(-1), "<<?\?\?>>");
  LimpiaErrorP30();
}

}  // namespace
