/*
 * Fills a CRecEnv with named slots of data and checks its layout, its growth and its limits. Names
 * with their terminators go into one area and data into another, both packed, while parallel
 * arrays keep each element's pointers, length and received mark. AnadeElemento appends at the
 * current offsets, and Inicializa empties the list, so that a new filling starts with its counts
 * at zero and its limit report pending again. Near a limit an addition is first reported but kept,
 * and once there is no room it is dropped and counted.
 */
#include "model/rec_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/formato.h"
#include "tests/support/test_support.h"

namespace {

class RecEnv : public prueba::PruebaConEntorno {
 protected:
  // A new list for each test, since gtest builds a fixture object per test: no count, raised limit
  // or earlier report carries over.
  std::unique_ptr<CRecEnv> lista_ = std::make_unique<CRecEnv>();
  CRecEnv& l() { return *lista_; }
};

TEST_F(RecEnv, EmptiedListReadsStarsEverywhere) {
  l().AnadeElemento("X", 3, "abc");
  l().Inicializa();
  EXPECT_EQ(l().ind_gen(), 0);
  EXPECT_EQ(l().offset_acros(), 0);
  EXPECT_EQ(l().offset_datos(), 0);
  EXPECT_EQ(l().acros()[0], '*');
  EXPECT_EQ(l().datos()[0], '*');
  for (std::size_t i = 0; i < l().capacidad_elems(); ++i) {
    ASSERT_EQ(l().recibidos()[i], '*') << i;
    // The star is byte 0x2A, so a four-byte length filled with stars reads 0x2A2A2A2A.
    ASSERT_EQ(l().tam_datos()[i], 0x2A2A2A2A) << i;
  }
}

TEST_F(RecEnv, SlotsArePackedBackToBack) {
  l().AnadeElemento("A1", 4, nullptr);  // reserved only
  const uint8_t valor[2] = {0x01, 0x02};
  l().AnadeElemento("SG1\\B2", 2, valor);
  l().AnadeElemento("C3", 0, nullptr);
  l().AnadeElemento("A1", 1, "Z");  // same name again: a new element

  ASSERT_EQ(l().ind_gen(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(l().p_datos()[0]), 4), "****");
  EXPECT_EQ(l().p_datos()[1], l().p_datos()[0] + 4);
  EXPECT_EQ(prueba::Hex(l().p_datos()[1], 2), "01 02");
  EXPECT_EQ(l().p_datos()[2], l().p_datos()[3]);  // an empty slot takes no room
  // 4 + 2 + 0 + 1 bytes: a reserved slot advances the offset just like a copied one.
  EXPECT_EQ(l().offset_datos(), 7);
  // The length is given because the text holds terminators. The names take 3 + 7 + 3 + 3 = 16
  // bytes, the backslash being a single character.
  EXPECT_EQ(std::string(l().acros(), 16), std::string("A1\0SG1\\B2\0C3\0A1\0", 16));
  EXPECT_EQ(l().offset_acros(), 16);
  EXPECT_STREQ(l().p_acros()[3], "A1");
  EXPECT_EQ(l().tam_datos()[0], 4);
  EXPECT_EQ(l().tam_datos()[2], 0);
  // Adding an element clears its received mark to 0; the first unused position keeps the star from
  // the emptying.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l().recibidos()[i], 0);
  EXPECT_EQ(l().recibidos()[4], '*');
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(RecEnv, MissingNameAddsNothing) {
  l().AnadeElemento("A", 2, "xy");
  l().AnadeElemento(nullptr, 8, "abcdefgh");
  // The null name is refused before anything moves: both offsets stay where "A" left them, 2 bytes
  // of name and 2 of data. Unlike a negative length, this gives no box.
  EXPECT_EQ(l().ind_gen(), 1);
  EXPECT_EQ(l().offset_acros(), 2);
  EXPECT_EQ(l().offset_datos(), 2);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(RecEnv, PointersStayValidWhileTheAreasGrow) {
  // Far beyond the first allocation of every array and area.
  for (int i = 0; i < 3000; ++i) {
    // Each round takes 21 bytes of names and 40 of data, so the areas end at 63000 and 120000
    // bytes. If growing moves an area, the pointers of earlier elements must follow it.
    const std::string nombre = Formato("ELEMENTO_LARGO_%05d", i);
    const std::string dato(40, static_cast<char>('a' + i % 26));
    l().AnadeElemento(nombre.c_str(), 40, dato.data());
  }
  ASSERT_EQ(l().ind_gen(), 3000);
  // The answering side writes into the slots and marks them.
  for (int i = 0; i < 3000; i += 7) {
    l().p_datos()[i][0] = '#';
    l().recibidos()[i] = 1;
  }
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(std::string(l().p_acros()[i]), Formato("ELEMENTO_LARGO_%05d", i));
    // Byte 1 is compared because byte 0 was overwritten with '#' in every seventh slot.
    ASSERT_EQ(l().p_datos()[i][1], static_cast<uint8_t>('a' + i % 26));
    ASSERT_EQ(l().recibidos()[i], i % 7 == 0 ? 1 : 0);
  }
  // The first byte after the used data must be a star even in room gained by growing.
  EXPECT_EQ(l().datos()[l().offset_datos()], '*');
  l().Inicializa();
  EXPECT_EQ(l().acros()[5], '*');
  // Byte 41 belonged to the second slot, so the emptying has to reach beyond the first element.
  EXPECT_EQ(l().datos()[41], '*');
}

TEST_F(RecEnv, ElementLimitIsReportedAndNothingIsWrittenBeyondIt) {
  // The check is ind_gen + 1 < 32768. The last silent addition starts from 32766; the next one,
  // from 32767, fails the check but still has the final position free.
  for (int i = 0; i < CRecEnv::MAX_REC_ENV_ELEMS - 1; ++i) l().AnadeElemento("E", 1, "v");
  ASSERT_EQ(l().ind_gen(), 32767);
  EXPECT_TRUE(host().boxes().empty());

  l().AnadeElemento("E", 1, "v");  // reported, and kept while it fits
  EXPECT_EQ(l().ind_gen(), 32768);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("Aserción fallida: ind_gen + 1 < MAX_REC_ENV_ELEMS"), std::string::npos);

  // No room: dropped and counted, and the limit is not reported again in
  // this filling, however many more come.
  for (int i = 0; i < 1000; ++i) l().AnadeElemento("F", 1, "w");
  EXPECT_EQ(l().ind_gen(), 32768);
  EXPECT_EQ(l().descartados(), 1000);
  EXPECT_EQ(host().boxes().size(), 1u);
  // One byte per element kept: the 1000 dropped ones left nothing in the data area.
  EXPECT_EQ(l().offset_datos(), 32768);

  // A new filling reports it again, once.
  l().Inicializa();
  EXPECT_EQ(l().descartados(), 0);
  for (int i = 0; i < CRecEnv::MAX_REC_ENV_ELEMS + 10; ++i) l().AnadeElemento("G", 1, "v");
  EXPECT_EQ(l().ind_gen(), 32768);
  EXPECT_EQ(l().descartados(), 10);
  // Two boxes in total, one per filling: the 10 dropped elements add none.
  EXPECT_EQ(host().boxes().size(), 2u);
}

// A list that goes to no device holds every value of a large model without
// a report; once emptied it has the record's limits again.
TEST_F(RecEnv, RaisedListHoldsTheWholeModelUntilEmptied) {
  l().AmpliaLimites();
  constexpr int kElementos = 120000;
  for (int i = 0; i < kElementos; ++i) {
    const std::string nombre = Formato("SG%d\\F%03d_A%03d", i % 6, i / 630, i % 105);
    const int32_t valor = i;
    l().AnadeElemento(nombre.c_str(), 4, &valor);
  }
  ASSERT_EQ(l().ind_gen(), kElementos);
  EXPECT_EQ(l().descartados(), 0);
  EXPECT_TRUE(host().boxes().empty());
  // Each name takes 14 bytes, so 120000 of them need 1680000, well over the ordinary limit of
  // 1048576.
  EXPECT_GT(l().offset_acros(), CRecEnv::MAX_REC_ENV_ACROS);
  for (int i = 0; i < kElementos; i += 997) {
    int32_t leido = 0;
    // Copied out byte by byte, as the slots are packed and nothing here guarantees their alignment
    // for an int32_t.
    std::memcpy(&leido, l().p_datos()[i], 4);
    ASSERT_EQ(leido, i);
    ASSERT_EQ(std::string(l().p_acros()[i]), Formato("SG%d\\F%03d_A%03d", i % 6, i / 630, i % 105));
  }

  l().Inicializa();
  // Emptying gives up the enlarged arrays too, not just the raised limits.
  EXPECT_LE(l().capacidad_elems(), static_cast<std::size_t>(CRecEnv::MAX_REC_ENV_ELEMS));
  EXPECT_LE(l().tam_acros(), static_cast<std::size_t>(CRecEnv::MAX_REC_ENV_ACROS));
  for (int i = 0; i < CRecEnv::MAX_REC_ENV_ELEMS + 1; ++i) l().AnadeElemento("E", 1, "v");
  EXPECT_EQ(l().ind_gen(), CRecEnv::MAX_REC_ENV_ELEMS);
  EXPECT_EQ(l().descartados(), 1);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("ind_gen + 1 < MAX_REC_ENV_ELEMS"), std::string::npos);
}

TEST_F(RecEnv, NameAreaLimit) {
  const std::string nombre(1023, 'N');  // 1024 bytes with its terminator
  // 1023 names of 1024 bytes leave exactly one more place in the area of 1024 * 1024, so nothing
  // is reported yet.
  for (int i = 0; i < 1023; ++i) l().AnadeElemento(nombre.c_str(), 0, nullptr);
  EXPECT_TRUE(host().boxes().empty());
  l().AnadeElemento(nombre.c_str(), 0, nullptr);  // ends exactly at the end of the area
  EXPECT_EQ(l().ind_gen(), 1024);
  EXPECT_EQ(l().offset_acros(), CRecEnv::MAX_REC_ENV_ACROS);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("offset_acros + strlen (p_acro) + 1 < MAX_REC_ENV_ACROS"), std::string::npos);
  l().AnadeElemento("X", 0, nullptr);
  // Two more bytes do not fit: the element is dropped even though there are plenty of free
  // positions, and the area does not grow past its limit.
  EXPECT_EQ(l().ind_gen(), 1024);
  EXPECT_EQ(l().tam_acros(), static_cast<std::size_t>(CRecEnv::MAX_REC_ENV_ACROS));
}

TEST_F(RecEnv, DataAreaLimitAndNegativeLength) {
  // The check adds one to the end of the slot. This slot gives MAX - 2 + 1 = MAX - 1 and passes;
  // the next byte gives MAX - 1 + 1 = MAX, which fails the strict comparison and is reported
  // although it fits.
  l().AnadeElemento("GRANDE", CRecEnv::MAX_REC_ENV_DATOS - 2, nullptr);
  EXPECT_TRUE(host().boxes().empty());
  l().AnadeElemento("UNO", 1, "x");  // reported; ends exactly at the end
  EXPECT_EQ(l().ind_gen(), 2);
  EXPECT_EQ(l().offset_datos(), CRecEnv::MAX_REC_ENV_DATOS - 1);
  l().AnadeElemento("DOS", 1, "y");  // reported already in this filling
  EXPECT_EQ(l().ind_gen(), 3);
  EXPECT_EQ(l().offset_datos(), CRecEnv::MAX_REC_ENV_DATOS);
  l().AnadeElemento("TRES", 1, "z");  // no room: dropped
  EXPECT_EQ(l().ind_gen(), 3);
  EXPECT_EQ(l().descartados(), 1);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("offset_datos + tam_dato + 1 < MAX_REC_ENV_DATOS"), std::string::npos);
  // The last byte of the large reserved slot is still a star, so the slots added after it did not
  // write into it.
  EXPECT_EQ(l().p_datos()[0][CRecEnv::MAX_REC_ENV_DATOS - 3], '*');
  EXPECT_EQ(l().p_datos()[2][0], 'y');

  // A negative length would move the offsets backwards: refused, each time.
  CRecEnv otra;
  otra.AnadeElemento("NEG", -4, nullptr);
  otra.AnadeElemento("NEG", -4, nullptr);
  EXPECT_EQ(otra.ind_gen(), 0);
  EXPECT_EQ(otra.offset_acros(), 0);
  // One box from the data limit above and one for each negative length: this refusal is not
  // limited to once per filling.
  EXPECT_EQ(host().boxes().size(), 3u);
}

}  // namespace
