#pragma once
// The logic blocks of a device and its input/output configuration blocks:
// the flags the settings send shares with the logic transfer, and the byte
// program of the logic blocks (ASDUs 223 and 224) with its conversion to and
// from the cell arrays the settings views edit.
//
// Cell arrays are the local values, byte for byte:
//   input cell (136 bytes): operand count, 32 operand slots, output;
//   logic cell (276 bytes): first count, 32 slots, second count, 32 slots,
//   combination mode, timer (block 1: seconds as a float; LED blocks: 1 when
//   the timer element is present), output.
// Every field is 32 bits, least significant byte first; a signal slot holds a
// 24-bit signal identifier and a zero byte.
//
// The codecs record their failures in the last-error record: 17 a program
// over 64 KiB, 18 a program (or a cell) that breaks the format, 19 a delay
// without its constant. They never read or write past the cells, the
// program or the constants table, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Set by the logic transfer after a confirmed configuration change on a
// device that needs its display back at rest; the settings send clears it
// before it starts and reads it after.
uint8_t& aviso_display_reposo();
// Unattended running: the front-panel confirmation becomes a pause. Nothing
// in the protocol layer sets it.
uint8_t& modo_desatendido();

// Sizes of the cells and of the local values.
constexpr std::size_t kTamCeldaEntrada = 136;
constexpr std::size_t kTamCeldaLogica = 276;
constexpr std::size_t kCeldasEntradas = 256;
constexpr std::size_t kCeldasSalidas = 256;
constexpr std::size_t kCeldasLeds = 128;
// The LED blocks carry 16 cells each.
constexpr std::size_t kCeldasLedsBloque = 16;
constexpr std::size_t kTamLogicaEntradas = kCeldasEntradas * kTamCeldaEntrada;  // 34816
constexpr std::size_t kTamLogicaSalidas = kCeldasSalidas * kTamCeldaLogica;     // 70656
constexpr std::size_t kTamLogicaLeds = kCeldasLeds * kTamCeldaLogica;           // 35328
// Operand slots of a list.
constexpr uint32_t kMaxOperandosLista = 32;
// Longest program of a block.
constexpr std::size_t kTamMaxProgramaLogica = 65536;
// Most constants a program may declare: one per output cell.
constexpr uint32_t kMaxConstantesLogica = 256;

// Fixed signals of the programs.
constexpr uint32_t kSalidaEntradas = 0xF00300;       // output of input cell k: + k
constexpr uint32_t kSalidaSalidas = 0xF003C0;        // output of output cell k: + k
constexpr uint32_t kUltimaFinalSalidas = 0xF004C0;
constexpr uint32_t kSalidaLeds1 = 0xF00400;          // LED cells of block 2
constexpr uint32_t kUltimaFinalLeds1 = 0xF00410;
constexpr uint32_t kSalidaLeds2 = 0xF00410;          // LED cells of block 3
constexpr uint32_t kUltimaFinalLeds2 = 0xF0041E;
constexpr uint32_t kSenialLista1 = 0xF0F000;         // result of the first list
constexpr uint32_t kSenialLista2 = 0xF0F001;         // result of the second list
constexpr uint32_t kSenialTemporizador = 0xF0F002;   // input of the timer element
constexpr uint32_t kSenialConstante = 0xF40000;      // constant i: + i
constexpr uint32_t kSenialParametroLeds = 0xF00152;  // parameter of the LED timer
constexpr uint32_t kHuecoVacio1 = 0xF0FFFF;          // empty operand slot markers
constexpr uint32_t kHuecoVacio2 = 0xF1FFFF;

// Encoders: the program of the cells (the first block-size bytes of celdas)
// into programa, at most 64 KiB. The cells change in place: their outputs
// are stored and, in the logic cells, the counts lose the empty-slot markers.
// False (and code 17, 18 or 19) when the cells cannot be encoded; the
// program is then not to be sent.
bool CodificaLogicaEntradas(std::span<uint8_t> celdas, std::vector<uint8_t>* programa);
bool CodificaLogicaSalidas(std::span<uint8_t> celdas, std::vector<uint8_t>* programa);
// The 16 cells whose outputs start at primera_salida.
bool CodificaLogicaLeds(std::span<uint8_t> celdas, std::vector<uint8_t>* programa, uint32_t primera_salida);

// Decoders: the cells of a program (nothing is read past its end). The
// first block-size bytes of celdas are cleared first. False, with code 18,
// when the program breaks the format.
bool DecodificaLogicaEntradas(std::span<uint8_t> celdas, std::span<const uint8_t> programa);
bool DecodificaLogicaSalidas(std::span<uint8_t> celdas, std::span<const uint8_t> programa);
// Cell k of the value holds the output primera_salida + k; an output not
// above ultima_final completes a cell.
bool DecodificaLogicaLeds(std::span<uint8_t> celdas, std::span<const uint8_t> programa, uint32_t primera_salida,
                          uint32_t ultima_final);
