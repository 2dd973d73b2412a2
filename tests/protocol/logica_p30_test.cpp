// The byte programs of the logic blocks and their cell arrays: what each
// encoder writes, what each decoder accepts, and how both refuse cells and
// programs that break the format without reading or writing past anything.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/orden_bytes.h"
#include "protocol/logica_p30.h"
#include "tests/protocol/celdas_logica_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::CampoCelda;
using prueba::Entrada;
using prueba::Hex;
using prueba::Lista;
using prueba::Modo;
using prueba::Retardo;
using prueba::TemporizadorLed;

// Fixture that holds one full-size cell array per block kind and the program buffer the encoders
// fill. A typical test puts operands into the zeroed arrays with the helpers, encodes, compares
// the program byte by byte, and then decodes it into a second array to compare the cells. Failures
// are read through ObtenErrorP30, whose state outlives a call, so a test that provokes several
// failures has to clear it between them.
class LogicaP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Clearing here keeps a code noted by an earlier test from satisfying or spoiling the checks
    // of this one.
    LimpiaErrorP30();
  }
  std::vector<uint8_t> entradas_ = std::vector<uint8_t>(kTamLogicaEntradas);
  std::vector<uint8_t> salidas_ = std::vector<uint8_t>(kTamLogicaSalidas);
  std::vector<uint8_t> leds_ = std::vector<uint8_t>(kTamLogicaLeds);
  std::vector<uint8_t> programa_;
};

// An input record is 07, the operand count, the output in three bytes with the low byte first, and
// three bytes per operand. The output is 0xF00300 plus the cell index, so cell 5 gives 05 03 f0.
// Cells without operands get no record, and 00 ends the program.
TEST_F(LogicaP30, InputCellsBecomeOneRecordEachWithTheirOutputStored) {
  Entrada(entradas_, 0, {0x000101, 0x000102});
  Entrada(entradas_, 5, {0x010203});
  ASSERT_TRUE(CodificaLogicaEntradas(entradas_, &programa_));
  EXPECT_EQ(Hex(programa_), "07 02 00 03 f0 01 01 00 02 01 00 "
                            "07 01 05 03 f0 03 02 01 "
                            "00");
  // The encoder also writes into the caller's cells: the output goes to offset 132, after the
  // 4-byte count and 32 slots of 4 bytes. Without that, the comparison with the decoded cells
  // below would fail, because the decoder fills this field too.
  EXPECT_EQ(Lee32(entradas_.data() + 132), 0xF00300u);
  EXPECT_EQ(Lee32(entradas_.data() + 5 * kTamCeldaEntrada + 132), 0xF00305u);
  EXPECT_EQ(Lee32(entradas_.data() + kTamCeldaEntrada + 132), 0u);  // an empty cell keeps no output

  // The 0xAA fill shows that the decoder overwrites the whole array: cells the program does not
  // name must come out as zeros, not keep what they held.
  std::vector<uint8_t> leidas(kTamLogicaEntradas, 0xAA);
  ASSERT_TRUE(DecodificaLogicaEntradas(leidas, programa_));
  EXPECT_EQ(leidas, entradas_);
}

TEST_F(LogicaP30, AnEmptyProgramGivesZeroCellsInEveryBlock) {
  ASSERT_TRUE(CodificaLogicaEntradas(entradas_, &programa_));
  EXPECT_EQ(Hex(programa_), "00");
  // The same buffer is used again without clearing, and the result is a single 00, so an encoder
  // replaces the old program instead of appending to it.
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "00");
  ASSERT_TRUE(CodificaLogicaLeds(leds_, &programa_, kSalidaLeds1));
  EXPECT_EQ(Hex(programa_), "00");

  // The end byte alone, or no program at all (a device without logic).
  for (const std::string& hex : {std::string("00"), std::string()}) {
    std::vector<uint8_t> e(kTamLogicaEntradas, 0xAA), s(kTamLogicaSalidas, 0xAA), l(kTamLogicaLeds, 0xAA);
    const std::vector<uint8_t> p = Bytes(hex);
    EXPECT_TRUE(DecodificaLogicaEntradas(e, p)) << hex;
    EXPECT_TRUE(DecodificaLogicaSalidas(s, p)) << hex;
    EXPECT_TRUE(DecodificaLogicaLeds(l, p, kSalidaLeds2, kUltimaFinalLeds2)) << hex;
    EXPECT_EQ(e, std::vector<uint8_t>(kTamLogicaEntradas)) << hex;
    EXPECT_EQ(s, std::vector<uint8_t>(kTamLogicaSalidas)) << hex;
    EXPECT_EQ(l, std::vector<uint8_t>(kTamLogicaLeds)) << hex;
  }
  // This is the code that stands when nothing has failed, so an empty program is not noted as an
  // error.
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
}

// The short form is 06, a selector (00 for the first list, 01 for the second), the operand and the
// output, three bytes each. With a single list and no delay the element writes straight to the
// cell's final output, 0xF003C0 plus the index: cell 1 gives c1 03 f0.
TEST_F(LogicaP30, ASingleOperandCellIsEightBytesFollowedByTheNextCell) {
  Lista(salidas_, 0, 1, {0x000105});
  Lista(salidas_, 1, 2, {0x000106});
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "06 00 05 01 00 c0 03 f0 "
                            "06 01 06 01 00 c1 03 f0 "
                            "00");
  EXPECT_EQ(CampoCelda(salidas_, 1, 272), 0xF003C1u);
}

// The longest path of an output cell. Each list goes to an intermediate output, the joining
// element reads both and writes 0xF0F002, and the delay element takes that, the constant 0xF40000
// plus its index, and the final output. Half a second is 500 ms, 0x1F4, stored as f4 01 00 00. The
// joining element starts with 01 for mode 1 and with 02 for mode 0.
TEST_F(LogicaP30, BothListsJoinedByModeOneWithAHalfSecondDelay) {
  Lista(salidas_, 2, 1, {0x10, 0x11});
  Lista(salidas_, 2, 2, {0x20, 0x21, 0x22});
  Modo(salidas_, 2, 1);
  Retardo(salidas_, 2, 0.5f);
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "18 01 00 00 00 f4 01 00 00 01 19 "        // constant 0: 500 ms
                            "02 02 10 00 00 11 00 00 00 f0 f0 "        // first list -> 0xF0F000
                            "01 03 20 00 00 21 00 00 22 00 00 01 f0 f0 "  // second list -> 0xF0F001
                            "01 02 01 f0 f0 00 f0 f0 02 f0 f0 "        // mode 1 -> timer input
                            "0a 02 f0 f0 00 00 f4 c2 03 f0 "           // delay by constant 0
                            "00");

  std::vector<uint8_t> leidas(kTamLogicaSalidas);
  ASSERT_TRUE(DecodificaLogicaSalidas(leidas, programa_));
  EXPECT_EQ(leidas, salidas_);
  EXPECT_EQ(prueba::RetardoCelda(leidas, 2), 0.5f);
}

// Constants are numbered by first use and equal values are stored once. Cells 0 and 2 both refer
// to constant 0 (500 ms, f4 01) and cell 1 to constant 1 (250 ms, fa), so three delays need only
// two entries.
TEST_F(LogicaP30, EqualDelaysShareOneConstantInTheOrderOfTheCells) {
  Lista(salidas_, 0, 1, {0x30});
  Retardo(salidas_, 0, 0.5f);
  Lista(salidas_, 1, 1, {0x31});
  Retardo(salidas_, 1, 0.25f);
  Lista(salidas_, 2, 1, {0x32});
  Retardo(salidas_, 2, 0.5f);
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "18 02 00 00 00 f4 01 00 00 01 19 fa 00 00 00 01 19 "
                            "06 00 30 00 00 02 f0 f0 0a 02 f0 f0 00 00 f4 c0 03 f0 "
                            "06 00 31 00 00 02 f0 f0 0a 02 f0 f0 01 00 f4 c1 03 f0 "
                            "06 00 32 00 00 02 f0 f0 0a 02 f0 f0 00 00 f4 c2 03 f0 "
                            "00");
  std::vector<uint8_t> leidas(kTamLogicaSalidas);
  ASSERT_TRUE(DecodificaLogicaSalidas(leidas, programa_));
  EXPECT_EQ(leidas, salidas_);
}

// 0.0004 s is 0.4 ms, which leaves no whole millisecond to store. The encoder fails instead of
// silently sending the cell without its delay.
TEST_F(LogicaP30, ADelayBelowOneMillisecondHasNoConstant) {
  Lista(salidas_, 0, 1, {0x30});
  Retardo(salidas_, 0, 0.0004f);
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERRINT_CONSTANTE_NO_DEFINIDA);
  EXPECT_EQ(ObtenErrorP30()->valor, 2);
  // rfind with position 0 tests for a prefix. Only the start is compared because the text goes on
  // with a source line number that changes with any edit.
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("ERRINT_CONSTANTE_NO_DEFINIDA, (Lin=", 0), 0u);
}

// Markers are not operands. Cell 0 is left with one real operand and so takes the short 06 form,
// while cell 1 has none and produces no element at all.
TEST_F(LogicaP30, EmptySlotMarkersLeaveTheCountsInPlace) {
  Lista(salidas_, 0, 1, {0x40, kHuecoVacio1, kHuecoVacio2});
  Lista(salidas_, 1, 2, {kHuecoVacio1});
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "06 00 40 00 00 c0 03 f0 00");
  // The count in the caller's array reads 1 after encoding, not 3, so callers must expect their
  // cells to be changed by the call.
  EXPECT_EQ(CampoCelda(salidas_, 0, 0), 1u);
  EXPECT_EQ(CampoCelda(salidas_, 1, 132), 0u);
  EXPECT_EQ(CampoCelda(salidas_, 1, 272), 0u);  // no operand left: not written
}

// The timer element is 0b, 0xF00152, its input and its output. A cell that uses it first writes
// its list to 0xF0F002, while cell 1, without a timer, writes straight to its final output.
// Outputs start at 0xF00400 in the first block and 0xF00410 in the second, so the same cell 1 ends
// in 01 04 f0 or 11 04 f0.
TEST_F(LogicaP30, LedCellsCarryTheTimerElementFromTheirFirstOutput) {
  Lista(leds_, 0, 1, {0x30});
  TemporizadorLed(leds_, 0);
  Lista(leds_, 1, 2, {0x31, 0x32});
  Lista(leds_, 16, 1, {0x33});  // past the 16 cells of a block
  // Taken before the first encoding, which stores the first block's outputs in leds_; the second
  // encoding thus starts from cells without them.
  std::vector<uint8_t> copia = leds_;
  ASSERT_TRUE(CodificaLogicaLeds(leds_, &programa_, kSalidaLeds1));
  EXPECT_EQ(Hex(programa_), "06 00 30 00 00 02 f0 f0 0b 52 01 f0 02 f0 f0 00 04 f0 "
                            "01 02 31 00 00 32 00 00 01 04 f0 "
                            "00");
  ASSERT_TRUE(CodificaLogicaLeds(copia, &programa_, kSalidaLeds2));
  EXPECT_EQ(Hex(programa_), "06 00 30 00 00 02 f0 f0 0b 52 01 f0 02 f0 f0 10 04 f0 "
                            "01 02 31 00 00 32 00 00 11 04 f0 "
                            "00");
  std::vector<uint8_t> leidas(kTamLogicaLeds);
  ASSERT_TRUE(DecodificaLogicaLeds(leidas, programa_, kSalidaLeds2, kUltimaFinalLeds2));
  // Offset 268 holds the timer mark of an LED cell, and offset 272 its output. The decoder finds
  // the cell by subtracting the block's first output: 0xF00411 less 0xF00410 is cell 1.
  EXPECT_EQ(CampoCelda(leidas, 0, 268), 1u);
  EXPECT_EQ(CampoCelda(leidas, 1, 272), 0xF00411u);
  EXPECT_EQ(CampoCelda(leidas, 16, 0), 0u);
}

// Every cell of both LED blocks, with the lists joined by mode 0, goes and
// comes back as it was; the last cell of the second block, whose output is
// not a final one, too.
TEST_F(LogicaP30, FullLedBlocksComeBackAsTheyWent) {
  for (uint32_t primera : {kSalidaLeds1, kSalidaLeds2}) {
    std::vector<uint8_t> celdas(kTamLogicaLeds);
    for (std::size_t k = 0; k < kCeldasLedsBloque; ++k) {
      // Operands depend on k so that a cell decoded into the wrong place shows up, and timers go
      // on even cells only so that both forms are mixed in one program.
      Lista(celdas, k, 1, {static_cast<uint32_t>(0x100 + k), 0x200});
      Lista(celdas, k, 2, {static_cast<uint32_t>(0x300 + k)});
      if (k % 2 == 0) TemporizadorLed(celdas, k);
    }
    // The same first output has to be given to the encoder and the decoder, since it is what ties
    // an output number to its cell.
    ASSERT_TRUE(CodificaLogicaLeds(celdas, &programa_, primera));
    std::vector<uint8_t> leidas(kTamLogicaLeds);
    ASSERT_TRUE(DecodificaLogicaLeds(leidas, programa_, primera,
                                     primera == kSalidaLeds1 ? kUltimaFinalLeds1 : kUltimaFinalLeds2));
    EXPECT_EQ(leidas, celdas) << std::hex << primera;
  }
}

// One bad cell refuses the whole block, even with valid cells before and after it, as with LED
// cell 1 here. Modes 0 and 1 are the ones that have an encoding.
TEST_F(LogicaP30, AnInvalidCombinationModeSendsNothingInEveryBlock) {
  Lista(salidas_, 3, 1, {0x10});
  Lista(salidas_, 3, 2, {0x11});
  Modo(salidas_, 3, 2);
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);

  // The LED block is expected to fail with the same code as the output block, so without this the
  // later check could pass on the earlier error.
  LimpiaErrorP30();
  Lista(leds_, 0, 1, {0x10});
  Lista(leds_, 1, 1, {0x10});
  Lista(leds_, 1, 2, {0x11});
  Modo(leds_, 1, 7);
  Lista(leds_, 2, 1, {0x12});
  EXPECT_FALSE(CodificaLogicaLeds(leds_, &programa_, kSalidaLeds1));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);

  // With a single list the mode is not looked at.
  Modo(leds_, 0, 7);
  // Emptying the second list leaves cell 1 with only its first, so its mode 7 no longer matters
  // and the block encodes.
  Lista(leds_, 1, 2, {});
  EXPECT_TRUE(CodificaLogicaLeds(leds_, &programa_, kSalidaLeds1));
}

// Counts the cells cannot hold: a size over 64 KiB is code 17 with the size,
// anything else over 32 operands is a format error, and nothing past the
// cell array is read.
TEST_F(LogicaP30, CountsBeyondTheSlotsAreRefused) {
  // The count is written directly because no real list is that long. The size is worked out from
  // the count alone: 1 + 3 * 30000 + 5 = 90006 bytes, over 65536, and that figure is reported in
  // detalle[0].
  Escribe32(entradas_.data(), 30000);
  EXPECT_FALSE(CodificaLogicaEntradas(entradas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_LOGICA_DEMASIADO_GRANDE);
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 1 + 3 * 30000 + 5);

  Escribe32(salidas_.data() + 132, 30000);
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_LOGICA_DEMASIADO_GRANDE);
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 5 + 3 * 30000 + 31);

  // Three times this count wraps to 0xFFFFFFFD in 32 bits, so a size computed at that width would
  // look small or negative; the expected answer is still that the block is too big.
  Escribe32(leds_.data(), 0xFFFFFFFF);
  EXPECT_FALSE(CodificaLogicaLeds(leds_, &programa_, kSalidaLeds1));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_LOGICA_DEMASIADO_GRANDE);

  LimpiaErrorP30();
  std::fill(entradas_.begin(), entradas_.end(), 0);
  // 33 operands make a small program, well under the size limit, so it is the slot limit of 32
  // that has to stop this one.
  Escribe32(entradas_.data() + 255 * kTamCeldaEntrada, 33);  // the last cell: would read past the array
  EXPECT_FALSE(CodificaLogicaEntradas(entradas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);

  LimpiaErrorP30();
  std::fill(salidas_.begin(), salidas_.end(), 0);
  // Offset 132 is the count of the second list, whose 32 slots run from 136 to 263. Forty operands
  // would reach 295, over the mode at 264 and the output at 272.
  Escribe32(salidas_.data() + 255 * kTamCeldaLogica + 132, 40);
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);

  LimpiaErrorP30();
  // Takes away the bad count of the last cell, so that the delay is the only thing left to refuse.
  Lista(salidas_, 255, 2, {});
  Lista(salidas_, 0, 1, {0x10});
  // NaN has no value in milliseconds and must be caught before it is turned into an integer.
  Retardo(salidas_, 0, std::nanf(""));
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);
  // 3.0e9 s is 3.0e12 ms, far more than the four bytes of a constant can hold.
  Retardo(salidas_, 0, 3.0e9f);
  EXPECT_FALSE(CodificaLogicaSalidas(salidas_, &programa_));
}

TEST_F(LogicaP30, CellArraysShorterThanTheirBlockAreRefused) {
  // One byte short is enough to be refused, in both directions. The decoder refuses even the
  // program 00, which names no cell, because the array must have room for the whole block whatever
  // the program holds. The code tells the direction that failed.
  std::vector<uint8_t> corta(kTamLogicaSalidas - 1);
  EXPECT_FALSE(CodificaLogicaSalidas(corta, &programa_));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_ERROR_LOCAL2REMOTO);
  EXPECT_FALSE(DecodificaLogicaSalidas(corta, Bytes("00")));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_ERROR_REMOTO2LOCAL);
  std::vector<uint8_t> corta_e(kTamLogicaEntradas - 1);
  EXPECT_FALSE(CodificaLogicaEntradas(corta_e, &programa_));
  EXPECT_FALSE(DecodificaLogicaEntradas(corta_e, Bytes("00")));
  std::vector<uint8_t> corta_l(kTamLogicaLeds - 1);
  EXPECT_FALSE(CodificaLogicaLeds(corta_l, &programa_, kSalidaLeds1));
  EXPECT_FALSE(DecodificaLogicaLeds(corta_l, Bytes("00"), kSalidaLeds1, kUltimaFinalLeds1));
}

TEST_F(LogicaP30, DecodesEveryElementOfAnOutputProgram) {
  // Cell 4: a second list alone; cell 7: both lists by mode 0 with the
  // delay of constant 1 (100 ms); cell 9: single operands on both lists.
  const auto p = Bytes("18 02 00 00 00 e8 03 00 00 01 19 64 00 00 00 01 19 "
                       "01 02 50 00 00 51 00 00 c4 03 f0 "
                       "02 02 60 00 00 61 00 00 00 f0 f0 06 01 62 00 00 01 f0 f0 "
                       "02 02 01 f0 f0 00 f0 f0 02 f0 f0 0a 02 f0 f0 01 00 f4 c7 03 f0 "
                       "06 00 70 00 00 00 f0 f0 06 01 71 00 00 01 f0 f0 01 02 01 f0 f0 00 f0 f0 c9 03 f0 "
                       "00 ff ff");  // what follows the end byte is not read
  // The cell comes from the final output, not from the position in the program: c4, c7 and c9 less
  // c0 are cells 4, 7 and 9. The delay of cell 7 names 0xF40001, which is constant 1, 0x64 or 100
  // ms, hence 0.1 s below.
  ASSERT_TRUE(DecodificaLogicaSalidas(salidas_, p));
  EXPECT_EQ(CampoCelda(salidas_, 4, 0), 0u);
  EXPECT_EQ(CampoCelda(salidas_, 4, 132), 2u);
  // Second operand of the second list: its count is at 132 and its slots start at 136, so the next
  // one is at 140.
  EXPECT_EQ(CampoCelda(salidas_, 4, 140), 0x51u);
  EXPECT_EQ(CampoCelda(salidas_, 4, 272), 0xF003C4u);
  EXPECT_EQ(CampoCelda(salidas_, 7, 0), 2u);
  EXPECT_EQ(CampoCelda(salidas_, 7, 132), 1u);
  EXPECT_EQ(CampoCelda(salidas_, 7, 136), 0x62u);
  EXPECT_EQ(CampoCelda(salidas_, 7, 264), 0u);
  EXPECT_FLOAT_EQ(prueba::RetardoCelda(salidas_, 7), 0.1f);
  EXPECT_EQ(CampoCelda(salidas_, 9, 4), 0x70u);
  EXPECT_EQ(CampoCelda(salidas_, 9, 136), 0x71u);
  EXPECT_EQ(CampoCelda(salidas_, 9, 264), 1u);
  EXPECT_EQ(prueba::RetardoCelda(salidas_, 9), 0.0f);

  // Encoded again, the same cells give the same cells.
  std::vector<uint8_t> otra = salidas_;
  // Cells are compared, not bytes, because the two programs differ. No cell uses constant 0 (1000
  // ms), so encoding drops it and the 100 ms delay becomes constant 0.
  ASSERT_TRUE(CodificaLogicaSalidas(otra, &programa_));
  std::vector<uint8_t> vuelta(kTamLogicaSalidas);
  ASSERT_TRUE(DecodificaLogicaSalidas(vuelta, programa_));
  EXPECT_EQ(vuelta, salidas_);
}

// The record declares one constant, which is number 0, but the first cell's delay names 0xF40001,
// number 1. The valid cell after it does not save the program.
TEST_F(LogicaP30, AnUndefinedConstantRefusesTheProgramOnceReadWhole) {
  const auto p = Bytes("18 01 00 00 00 f4 01 00 00 01 19 "
                       "06 00 05 01 00 02 f0 f0 0a 02 f0 f0 01 00 f4 c0 03 f0 "
                       "06 00 06 01 00 c1 03 f0 00");
  EXPECT_FALSE(DecodificaLogicaSalidas(salidas_, p));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO, (Lin=", 0), 0u);
}

// One bad program and the decoder it is meant for: 0 inputs, 1 outputs, 2 the first LED block, 3
// the second. The reason is only printed when a check fails.
struct ProgramaMalo {
  int bloque;  // 0 to 3
  // Not owned. Some cases point into strings built at the top of the test, which must stay alive
  // and unchanged while the table is in use.
  const char* hex;
  const char* por_que;
};

// Programs of a device that break the format: each is refused with code 18
// (from a copy of exactly its size, so any read past it is caught).
TEST_F(LogicaP30, RefusesProgramsThatBreakTheFormat) {
  std::string mas_de_256_entradas;
  for (int k = 0; k < 257; ++k) mas_de_256_entradas += "07 00 00 03 f0 ";
  mas_de_256_entradas += "00";
  std::string mas_de_256_salidas;
  for (int k = 0; k < 257; ++k) mas_de_256_salidas += "06 00 05 00 00 c0 03 f0 ";
  mas_de_256_salidas += "00";
  std::string diecisiete_leds;
  // k runs from 0 to 16 inclusive, which makes 17 cells, one more than a block has.
  for (int k = 0; k <= 16; ++k) diecisiete_leds += "06 00 05 00 00 " + Hex({static_cast<uint8_t>(k)}) + " 04 f0 ";
  diecisiete_leds += "00";
  // The count is stored low byte first, so 01 01 00 00 is 257 and agrees with the entries that
  // follow; the program is refused for their number, not for being cut short.
  std::string constantes_257 = "18 01 01 00 00 ";
  for (int k = 0; k < 257; ++k) constantes_257 += "01 00 00 00 01 19 ";
  constantes_257 += "00";

  const ProgramaMalo casos[] = {
      {0, "07 01 00 03 f0 05 00 00", "no end byte"},
      {0, "07 01 00 03", "a record cut short"},
      {0, "07 02 00 03 f0 05 00 00", "operands cut short"},
      {0, "06 00 05 00 00 00 03 f0 00", "a record that is not an input cell"},
      {0, "07 21 00 03 f0 00", "33 operands"},
      {0, "07 01 ff 02 f0 05 00 00 00", "an output below the cells"},
      {0, "07 01 00 04 f0 05 00 00 00", "an output past the cells"},
      {0, mas_de_256_entradas.c_str(), "257 records"},
      {1, "06 00 05 00 00 c0 03 f0", "no end byte"},
      {1, "06 02 05 00 00 c0 03 f0 00", "a selector naming no list"},
      {1, "02 21 00", "33 operands"},
      {1, "06 00 05 00 00 01 00 00 00", "a final output below the cells"},
      {1, "06 00 05 00 00 c0 05 f0 00", "an output past the cells"},
      {1, "33 00", "a byte that starts no element"},
      {1, "06 00 05 00 00 c0 03 f0 33 00", "a cell of a byte that starts no element"},
      {1, "18 02 00 00 00 f4 01 00 00 01 19 00", "constants cut short"},
      {1, constantes_257.c_str(), "257 constants"},
      {1, "02 02 10 00 00 11 00 00 00 f0 f0 01 02 01 f0 f0", "a second list cut short"},
      {1, "02 02 10 00 00 11 00 00 00 f0 f0 06 01 12 00 00 01 f0 f0 01 02 01 f0", "a joining element cut short"},
      {1, "06 00 05 00 00 02 f0 f0 0a 02 f0 f0 00 00 f4 c0 03 f0 00", "a delay without constants"},
      {1, "06 00 05 00 00 02 f0 f0 0a 02 f0 f0 00 00 f4", "a delay cut short"},
      {1, mas_de_256_salidas.c_str(), "257 cells"},
      {2, "02 01 10 00 00 00 f0 f0 01 01 11 00 00 01 f0 f0 02 03 01 f0 f0 00 f0 f0 00 04 f0 00",
       "a joining element whose second byte is not 2"},
      {2, "18 00 00 00 00 00", "constants in an LED block"},
      {2, "06 00 05 00 00 00 f0 f0 0a 02 f0 f0 00 00 f4 00 04 f0 00", "a delay element in an LED block"},
      {2, "06 00 05 00 00 c8 04 f0 00", "an output past the 128 cells"},
      {2, diecisiete_leds.c_str(), "17 cells"},
      {3, "06 00 05 00 00 00 04 f0 00", "an output of the first LED block"},
      {3, "0b 52 01 f0 02 f0", "a timer element cut short"},
  };
  for (const ProgramaMalo& c : casos) {
    // All cases expect the same code, so one left over from the case before would hide a decoder
    // that fails without noting its error.
    LimpiaErrorP30();
    const std::vector<uint8_t> p = Bytes(c.hex);
    // The array has the full size of its block, so a refusal can only come from the program and
    // not from the size check.
    std::vector<uint8_t> celdas(c.bloque == 0 ? kTamLogicaEntradas : c.bloque == 1 ? kTamLogicaSalidas : kTamLogicaLeds);
    bool bien;
    switch (c.bloque) {
      case 0: bien = DecodificaLogicaEntradas(celdas, p); break;
      case 1: bien = DecodificaLogicaSalidas(celdas, p); break;
      case 2: bien = DecodificaLogicaLeds(celdas, p, kSalidaLeds1, kUltimaFinalLeds1); break;
      default: bien = DecodificaLogicaLeds(celdas, p, kSalidaLeds2, kUltimaFinalLeds2); break;
    }
    EXPECT_FALSE(bien) << c.por_que;
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO) << c.por_que;
  }
}

// Here the way back loses something: 2 s is written as 2000 ms (d0 07), but no element ties the
// constant to cell 3, so decoding gives all zeros and not the cells that were encoded.
TEST_F(LogicaP30, AConstantsRecordAloneIsAnOutputBlockWithoutCells) {
  Retardo(salidas_, 3, 2.0f);  // a delay on a cell without operands still declares its constant
  ASSERT_TRUE(CodificaLogicaSalidas(salidas_, &programa_));
  EXPECT_EQ(Hex(programa_), "18 01 00 00 00 d0 07 00 00 01 19 00");
  std::vector<uint8_t> leidas(kTamLogicaSalidas, 0xAA);
  ASSERT_TRUE(DecodificaLogicaSalidas(leidas, programa_));
  EXPECT_EQ(leidas, std::vector<uint8_t>(kTamLogicaSalidas));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
