/*
 * Translates the logic of a device between the fixed-size cells kept in a setting's value and the
 * byte program that travels on the link, and runs the transfer of logic blocks and configuration
 * items. GestionarPeticionLogicas walks the list in passes and gives each item to LeeLogica or
 * EnviaLogicas. Blocks 0 to 3 go through the decoders and encoders, while configuration items
 * travel as plain bytes. Before sending a block, ComparaLogica reads the device's own and an equal
 * one is not sent. Failures are left in the shared record of ObtenErrorP30, and encoding also
 * rewrites parts of the caller's cells.
 */
#include "protocol/logica_p30.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "platform/ui_host.h"
#include "protocol/ProtocoloP30.h"

// One flag for the whole program, handed out by reference so that others can read or clear it.
// GestionarPeticionLogicas clears it at the start of a send to some models and sets it once a
// notice has been settled.
uint8_t& aviso_display_reposo() {
  static uint8_t aviso = 0;
  return aviso;
}

// When not zero, a send does not ask for the front-panel confirmation and waits kPausaSinAviso
// instead.
uint8_t& modo_desatendido() {
  static uint8_t desatendido = 0;
  return desatendido;
}

namespace {

// Fields of an input cell.
constexpr std::size_t kCuentaEntrada = 0;
// Slots of four bytes from 4 up to the output at 132, so there is room for (132 - 4) / 4 = 32
// operands.
constexpr std::size_t kOperandosEntrada = 4;
constexpr std::size_t kSalidaCeldaEntrada = 132;
// Fields of a logic cell.
constexpr std::size_t kCuenta1 = 0;
constexpr std::size_t kOperandos1 = 4;
constexpr std::size_t kCuenta2 = 132;
// The second list repeats the shape of the first, 132 bytes further on: its count at 132 and its
// slots from 136 up to the mode at 264.
constexpr std::size_t kOperandos2 = 136;
constexpr std::size_t kModo = 264;
// In the output block this holds a float with the delay in seconds; in the LED blocks it is a
// 32-bit integer where 1 means timed.
constexpr std::size_t kTemporizador = 268;
constexpr std::size_t kSalidaCelda = 272;

// First bytes of the program's elements.
constexpr uint8_t kFin = 0;
constexpr uint8_t kLista2 = 1;   // also the joining element of mode 1
constexpr uint8_t kLista1 = 2;   // also the joining element of mode 0
// Short form for a list of one operand, where a selector byte tells which list it is.
constexpr uint8_t kUnico = 6;
constexpr uint8_t kEntrada = 7;
constexpr uint8_t kRetardo = 10;
constexpr uint8_t kTemporizadorLeds = 11;
constexpr uint8_t kConstantes = 24;

// Pauses of the transfer, in milliseconds.
constexpr uint32_t kPausaSinAviso = 2000;
constexpr uint32_t kPausaPaso = 1000;
constexpr uint32_t kPausaSalidas = 1500;

// Format failures share this code, so the line passed in is what tells them apart.
void FormatoIncorrecto(int linea) {
  AnotaErrorP30(ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO, linea);
}

// Signals take three bytes in the program, low byte first: 34 12 05 is 0x051234.
uint32_t LeeSenial(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

// A signal slot of a cell: the 24-bit identifier and a zero byte.
void EscribeSenial(uint8_t* p, uint32_t s) {
  // Without the mask a value wider than 24 bits would spill into the fourth byte, which must be
  // zero.
  Escribe32(p, s & 0xFFFFFF);
}

void AnadeSenial(std::vector<uint8_t>* v, uint32_t s) {
  for (int i = 0; i < 3; ++i) v->push_back(static_cast<uint8_t>(s >> (8 * i)));
}

void Anade16(std::vector<uint8_t>* v, uint16_t x) {
  v->push_back(static_cast<uint8_t>(x & 0xFF));
  v->push_back(static_cast<uint8_t>(x >> 8));
}

float LeeFloat(const uint8_t* p) {
  const uint32_t bits = Lee32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void EscribeFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  Escribe32(p, bits);
}

// The delay of a timer in whole milliseconds (truncated, as the device
// counts them); false when it is no number or does not fit 32 bits.
bool MsRetardo(float segundos, int32_t* ms) {
  // The product is taken in float and then widened, so the limits below can be compared exactly:
  // 1.5 gives 1500, and 0.0004 gives 0.4, which is cut to 0.
  const double x = static_cast<double>(segundos * 1000.0f);
  // The limits are one beyond the 32-bit range because the cut goes towards zero: -2147483648.5
  // still fits. The test is written as a negation so that NaN, which fails every comparison, is
  // refused too.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
  *ms = static_cast<int32_t>(x);
  return true;
}

// The program's bytes, read only within their length.
class LectorPrograma {
 public:
  // Keeps a view and owns nothing, so the program's bytes must outlive the reader and the pointers
  // that Toma returns.
  explicit LectorPrograma(std::span<const uint8_t> programa) : p_(programa) {}
  bool Fin() const { return pos_ >= p_.size(); }
  // The next byte, -1 past the end.
  int Siguiente() const { return Fin() ? -1 : p_[pos_]; }
  // The subtraction cannot wrap as long as Toma is called after a successful Quedan, which keeps
  // pos_ within the size.
  bool Quedan(std::size_t n) const { return p_.size() - pos_ >= n; }
  // Advances without checking; the caller must have asked Quedan for the same number of bytes
  // first.
  const uint8_t* Toma(std::size_t n) {
    const uint8_t* p = p_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> p_;
  std::size_t pos_ = 0;
};

// Reads an operand list "c n sig... output" into count and slots; false on
// a short program or more operands than the slots.
bool LeeLista(LectorPrograma& l, uint8_t* cuenta, uint8_t* operandos, uint32_t* salida) {
  // The length is checked in two steps, since the count needed for the second lies in the first
  // two bytes. A list of two operands takes 2 + 3 * 2 + 3 = 11 bytes.
  if (!l.Quedan(2)) return false;
  const uint8_t* cab = l.Toma(2);
  const uint32_t n = cab[1];
  // The operand limit is checked before anything is written, as a larger count would run over the
  // cell's following fields.
  if (n > kMaxOperandosLista || !l.Quedan(3 * n + 3)) return false;
  Escribe32(cuenta, n);
  const uint8_t* s = l.Toma(3 * n + 3);
  // Operands are packed by three bytes in the program and spread to slots of four in the cell.
  for (uint32_t i = 0; i < n; ++i) EscribeSenial(operandos + 4 * i, LeeSenial(s + 3 * i));
  *salida = LeeSenial(s + 3 * n);
  return true;
}

// "6 selector operand output" into the list the selector names.
bool LeeUnico(LectorPrograma& l, uint8_t* celda, uint32_t* salida) {
  if (!l.Quedan(8)) return false;
  const uint8_t* e = l.Toma(8);
  // Selector 0 is the first list and 1 the second; another value names no list.
  if (e[1] > 1) return false;
  const std::size_t cuenta = e[1] == 0 ? kCuenta1 : kCuenta2;
  const std::size_t operandos = e[1] == 0 ? kOperandos1 : kOperandos2;
  Escribe32(celda + cuenta, 1);
  EscribeSenial(celda + operandos, LeeSenial(e + 2));
  *salida = LeeSenial(e + 5);
  return true;
}

// The logic blocks 1 to 3. Cells are read until the end byte; within a cell
// the elements come in a fixed order and one with a final output completes
// it; the cell then goes to the index its output names.
bool DecodificaCeldasLogica(std::span<uint8_t> celdas, std::span<const uint8_t> programa, bool salidas,
                            uint32_t primera_salida, uint32_t ultima_final) {
  // The value of an LED block has kCeldasLeds cells, and an output may name any of them, but one
  // program may not bring more than kCeldasLedsBloque. For the output block both limits are the
  // same.
  const std::size_t n_valor = salidas ? kCeldasSalidas : kCeldasLeds;
  const std::size_t limite = salidas ? kCeldasSalidas : kCeldasLedsBloque;
  if (celdas.size() < n_valor * kTamCeldaLogica) {
    AnotaErrorP30(ERR_ERROR_REMOTO2LOCAL, __LINE__, 0, static_cast<int>(celdas.size()));
    return false;
  }
  // Cells the program does not mention stay at zero, which is how a cell without logic looks.
  std::fill(celdas.begin(), celdas.begin() + static_cast<std::ptrdiff_t>(n_valor * kTamCeldaLogica), 0);
  // A device that holds no logic answers no program at all.
  if (programa.empty()) return true;
  LectorPrograma l(programa);
  std::vector<int32_t> constantes;
  bool constante_no_definida = false;
  std::size_t leidas = 0;
  while (true) {
    // The end byte is required: a program that just runs out is taken as cut short and refused.
    if (l.Fin()) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
    if (l.Siguiente() == kFin) break;
    // Each cell is built apart because its place is unknown until its last element gives the
    // output.
    uint8_t celda[kTamCeldaLogica] = {};
    bool completa = false;
    bool con_elementos = false;
    bool con_constantes = false;
    uint32_t salida = 0;
    // Called after each element with the signal it feeds. Up to ultima_final it is a final output
    // and the cell is complete, so the steps below are skipped; above it, it is an intermediate
    // signal and a further element of the same cell is expected.
    auto hecho = [&](uint32_t s) {
      salida = s;
      con_elementos = true;
      completa = s <= ultima_final;
    };
    if (salidas && l.Siguiente() == kConstantes) {
      if (!l.Quedan(5)) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      // The head has five bytes: the element's code, the count in two bytes and two more that are
      // not used here. Two constants make a record of 5 + 6 * 2 = 17 bytes.
      const uint32_t m = Lee16(l.Toma(5) + 1);
      if (m > kMaxConstantesLogica || !l.Quedan(6 * static_cast<std::size_t>(m))) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      constantes.clear();
      // Of each six bytes the first four are the value in milliseconds; the other two are passed
      // over.
      for (uint32_t i = 0; i < m; ++i) constantes.push_back(LeeEntero32(l.Toma(6)));
      con_constantes = true;
    }
    // The first list, or a single operand.
    if (!completa && (l.Siguiente() == kUnico || l.Siguiente() == kLista1)) {
      uint32_t s = 0;
      // The selector inside a single operand decides its list, so a cell whose only operand
      // belongs to the second list is read here as well.
      const bool bien = l.Siguiente() == kUnico ? LeeUnico(l, celda, &s)
                                                : LeeLista(l, celda + kCuenta1, celda + kOperandos1, &s);
      if (!bien) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      hecho(s);
    }
    // The second list, or a single operand.
    if (!completa && (l.Siguiente() == kUnico || l.Siguiente() == kLista2)) {
      uint32_t s = 0;
      const bool bien = l.Siguiente() == kUnico ? LeeUnico(l, celda, &s)
                                                : LeeLista(l, celda + kCuenta2, celda + kOperandos2, &s);
      if (!bien) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      hecho(s);
    }
    // The joining element: its first byte is the mode.
    if (!completa && (l.Siguiente() == kLista1 || l.Siguiente() == kLista2)) {
      if (!l.Quedan(11)) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      // Code, operand count, two operands and the output: 2 + 3 * 3 = 11 bytes. The operand
      // signals are not looked at; the output starts at byte 8.
      const uint8_t* e = l.Toma(11);
      if (!salidas && e[1] != 2) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      Escribe32(celda + kModo, e[0] == kLista1 ? 0 : 1);
      hecho(LeeSenial(e + 8));
    }
    if (!completa && salidas && l.Siguiente() == kRetardo) {
      if (!l.Quedan(10)) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      const uint8_t* e = l.Toma(10);
      // A constant is named by its position counted from kSenialConstante, so the difference is
      // the index in constantes. The signed 64-bit type lets a lower signal come out negative
      // instead of wrapping.
      const int64_t i = static_cast<int64_t>(LeeSenial(e + 4)) - kSenialConstante;
      if (i < 0 || i >= static_cast<int64_t>(constantes.size())) {
        // The cell keeps no timer; the program is refused once read whole.
        AnotaErrorP30(ERRINT_CONSTANTE_NO_DEFINIDA, __LINE__, 1);
        constante_no_definida = true;
      } else {
        // The program counts in milliseconds and the cell in seconds: 1500 becomes 1.5.
        EscribeFloat(celda + kTemporizador,
                     static_cast<float>(static_cast<double>(constantes[static_cast<std::size_t>(i)]) / 1000.0));
      }
      hecho(LeeSenial(e + 7));
    } else if (!completa && !salidas && l.Siguiente() == kTemporizadorLeds) {
      if (!l.Quedan(10)) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      const uint8_t* e = l.Toma(10);
      // An LED timer carries no delay of its own, so just its presence is noted in the cell.
      Escribe32(celda + kTemporizador, 1);
      hecho(LeeSenial(e + 7));
    }
    // Nothing was recognised and so nothing was read. Going round again would meet the same byte
    // for ever, unless a constants record was taken in this turn.
    if (!con_elementos) {
      // Only the constants record: the cells follow, or the end byte.
      if (con_constantes) continue;
      FormatoIncorrecto(__LINE__);
      return false;
    }
    // The position of a cell follows from the last output read, counted from the block's first
    // one.
    const int64_t indice = static_cast<int64_t>(salida) - primera_salida;
    // Counting the cells read bounds the program even when it repeats an output; a repeated one
    // replaces the earlier cell.
    if (indice < 0 || indice >= static_cast<int64_t>(n_valor) || leidas >= limite) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
    Escribe32(celda + kSalidaCelda, salida);
    std::memcpy(celdas.data() + static_cast<std::size_t>(indice) * kTamCeldaLogica, celda, kTamCeldaLogica);
    ++leidas;
  }
  if (constante_no_definida) {
    FormatoIncorrecto(__LINE__);
    return false;
  }
  return true;
}

// The operands of a list that are not empty-slot markers, leaving the count.
uint32_t CuentaSinHuecos(const uint8_t* celda, std::size_t cuenta, std::size_t operandos) {
  const uint32_t n = Lee32(celda + cuenta);
  uint32_t huecos = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t s = Lee32(celda + operandos + 4 * i);
    if (s == kHuecoVacio1 || s == kHuecoVacio2) ++huecos;
  }
  return n - huecos;
}

// Writes one list in the shape that LeeUnico and LeeLista read. One operand gives 1 + 1 + 3 + 3 =
// 8 bytes with the selector; two give 2 + 6 + 3 = 11 with the form byte and the count.
void EscribeLista(std::vector<uint8_t>* p, const uint8_t* celda, uint8_t forma, uint8_t selector, std::size_t cuenta,
                  std::size_t operandos, uint32_t salida) {
  const uint32_t n = Lee32(celda + cuenta);
  if (n == 1) {
    p->push_back(kUnico);
    p->push_back(selector);
  } else {
    p->push_back(forma);
    p->push_back(static_cast<uint8_t>(n));
  }
  for (uint32_t i = 0; i < n; ++i) AnadeSenial(p, Lee32(celda + operandos + 4 * i));
  AnadeSenial(p, salida);
}

// True means refused, with the error already recorded. The size is limited to what an int holds
// before it goes into the detail.
bool DemasiadoGrande(uint64_t tam) {
  if (tam <= kTamMaxProgramaLogica) return false;
  AnotaErrorP30(ERR_LOGICA_DEMASIADO_GRANDE, __LINE__, 0,
                static_cast<int>(std::min<uint64_t>(tam, static_cast<uint64_t>(INT32_MAX))));
  return true;
}

// Blocks 1 to 3: n_celdas cells from primera_salida; block 1 carries its
// delays as constants, the LED blocks a timer element.
bool CodificaCeldasLogica(std::span<uint8_t> celdas, std::vector<uint8_t>* programa, std::size_t n_celdas,
                          uint32_t primera_salida, bool salidas) {
  // Works in several passes: collect the constants, check sizes and counts, drop the empty-slot
  // markers from the counts, and write the elements. The caller's cells are changed by it: their
  // counts and outputs are rewritten. After a false result the program may be partly written and
  // must not be used.
  programa->clear();
  const std::size_t n_valor = salidas ? kCeldasSalidas : kCeldasLeds;
  if (celdas.size() < n_valor * kTamCeldaLogica) {
    AnotaErrorP30(ERR_ERROR_LOCAL2REMOTO, __LINE__, 0, static_cast<int>(celdas.size()));
    return false;
  }
  auto celda = [&](std::size_t k) { return celdas.data() + k * kTamCeldaLogica; };
  std::vector<int32_t> constantes;
  if (salidas) {
    for (std::size_t k = 0; k < n_celdas; ++k) {
      int32_t ms = 0;
      // A delay that is not a number or does not fit is refused here, before anything is written,
      // so the later conversion of the same value can go unchecked.
      if (!MsRetardo(LeeFloat(celda(k) + kTemporizador), &ms)) {
        FormatoIncorrecto(__LINE__);
        return false;
      }
      // Equal delays share one constant, and its position in this vector becomes its number in the
      // program. A delay of 0 needs none.
      if (ms != 0 && std::find(constantes.begin(), constantes.end(), ms) == constantes.end()) constantes.push_back(ms);
    }
  }
  uint64_t tam = salidas ? 6 * constantes.size() + 5 : 1;
  for (std::size_t k = 0; k < n_celdas; ++k) {
    const uint64_t n = uint64_t{Lee32(celda(k) + kCuenta1)} + Lee32(celda(k) + kCuenta2);
    // An upper estimate for a cell with everything: 5 bytes around each of its two lists, 11 for
    // the joining element and 10 for the timer make 31, plus three for each operand.
    if (n > 0) tam += 3 * n + 31;
  }
  // Comes before the count check, so counts far out of range are reported as logic that is too
  // large.
  if (DemasiadoGrande(tam)) return false;
  for (std::size_t k = 0; k < n_celdas; ++k) {
    // The counts are used below to walk the slots, so a larger one would read beyond its list.
    if (Lee32(celda(k) + kCuenta1) > kMaxOperandosLista || Lee32(celda(k) + kCuenta2) > kMaxOperandosLista) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
  }
  if (!constantes.empty()) {
    programa->push_back(kConstantes);
    Anade16(programa, static_cast<uint16_t>(constantes.size()));
    Anade16(programa, 0);
    for (int32_t c : constantes) {
      Anade32(programa, static_cast<uint32_t>(c));
      // Two fixed bytes complete the six of a constant; the decoder here passes over them.
      programa->push_back(1);
      programa->push_back(25);
    }
  }
  for (std::size_t k = 0; k < n_celdas; ++k) {
    // The new counts go back into the caller's cells, so the writing pass below, and whoever reads
    // the value later, sees them without the markers.
    Escribe32(celda(k) + kCuenta1, CuentaSinHuecos(celda(k), kCuenta1, kOperandos1));
    Escribe32(celda(k) + kCuenta2, CuentaSinHuecos(celda(k), kCuenta2, kOperandos2));
  }
  for (std::size_t k = 0; k < n_celdas; ++k) {
    uint8_t* c = celda(k);
    const uint32_t n1 = Lee32(c + kCuenta1);
    const uint32_t n2 = Lee32(c + kCuenta2);
    // A cell without operands is left out of the program; the decoder then leaves its place at
    // zero.
    if (n1 + n2 == 0) continue;
    const uint32_t salida = primera_salida + static_cast<uint32_t>(k);
    // The output follows from the cell's position, whatever the cell held before.
    EscribeSenial(c + kSalidaCelda, salida);
    const bool union_listas = n1 > 0 && n2 > 0;
    int32_t ms = 0;
    bool temporizado = false;
    if (salidas) {
      const float t = LeeFloat(c + kTemporizador);
      // A delay of zero or less means no timer.
      temporizado = t > 0.0f;
      MsRetardo(t, &ms);  // checked with the constants
    } else {
      temporizado = Lee32(c + kTemporizador) == 1;
    }
    const uint32_t modo = Lee32(c + kModo);
    if (union_listas && modo > 1) {
      // The device knows two ways to join the lists; anything else would
      // send a logic the user never wrote.
      programa->push_back(kFin);
      FormatoIncorrecto(__LINE__);
      return false;
    }
    // Elements are chained through intermediate signals. With two lists and a timer, the lists
    // feed kSenialLista1 and kSenialLista2, the joining element feeds kSenialTemporizador and the
    // timer feeds the cell's output. Without a timer the element before it writes the output
    // directly.
    const uint32_t tras_listas = temporizado ? kSenialTemporizador : salida;
    if (n1 > 0) EscribeLista(programa, c, kLista1, 0, kCuenta1, kOperandos1, union_listas ? kSenialLista1 : tras_listas);
    if (n2 > 0) EscribeLista(programa, c, kLista2, 1, kCuenta2, kOperandos2, union_listas ? kSenialLista2 : tras_listas);
    if (union_listas) {
      // The mode is carried by the element's first byte, and the 2 after it is the number of
      // operands, which the LED decoder checks.
      programa->push_back(modo == 0 ? kLista1 : kLista2);
      programa->push_back(2);
      AnadeSenial(programa, kSenialLista2);
      AnadeSenial(programa, kSenialLista1);
      AnadeSenial(programa, tras_listas);
    }
    if (temporizado && salidas) {
      // A delay above zero but under a millisecond, such as 0.0004, was cut to 0 and has no
      // constant. The whole block is then refused instead of being sent without that timer.
      const auto it = ms == 0 ? constantes.end() : std::find(constantes.begin(), constantes.end(), ms);
      if (it == constantes.end()) {
        AnotaErrorP30(ERRINT_CONSTANTE_NO_DEFINIDA, __LINE__, 2);
        return false;
      }
      programa->push_back(kRetardo);
      AnadeSenial(programa, kSenialTemporizador);
      // The reverse of the decoder's subtraction: the third constant is kSenialConstante + 2.
      AnadeSenial(programa, kSenialConstante + static_cast<uint32_t>(it - constantes.begin()));
      AnadeSenial(programa, salida);
    } else if (temporizado) {
      programa->push_back(kTemporizadorLeds);
      AnadeSenial(programa, kSenialParametroLeds);
      AnadeSenial(programa, kSenialTemporizador);
      AnadeSenial(programa, salida);
    }
  }
  programa->push_back(kFin);
  return true;
}

bool EsConfiguracion(int32_t id) {
  return id == 17 || id == 22 || id == 33 || id >= 256;
}

bool EsLogica(int32_t id) {
  return id >= 0 && id <= 3;
}

// Blocks 2 and 3 share the LED size. The default also catches other numbers, so callers check
// EsLogica first.
std::size_t TamBloque(int32_t id) {
  switch (id) {
    case 0: return kTamLogicaEntradas;
    case 1: return kTamLogicaSalidas;
    default: return kTamLogicaLeds;
  }
}

// The two LED blocks differ just in their first output and their last final output; callers must
// have checked the identifier with EsLogica.
bool DecodificaBloque(int32_t id, std::span<uint8_t> celdas, std::span<const uint8_t> programa) {
  switch (id) {
    case 0: return DecodificaLogicaEntradas(celdas, programa);
    case 1: return DecodificaLogicaSalidas(celdas, programa);
    case 2: return DecodificaLogicaLeds(celdas, programa, kSalidaLeds1, kUltimaFinalLeds1);
    default: return DecodificaLogicaLeds(celdas, programa, kSalidaLeds2, kUltimaFinalLeds2);
  }
}

bool CodificaBloque(int32_t id, std::span<uint8_t> celdas, std::vector<uint8_t>* programa) {
  switch (id) {
    case 0: return CodificaLogicaEntradas(celdas, programa);
    case 1: return CodificaLogicaSalidas(celdas, programa);
    case 2: return CodificaLogicaLeds(celdas, programa, kSalidaLeds1);
    default: return CodificaLogicaLeds(celdas, programa, kSalidaLeds2);
  }
}

// The families of the transfer's passes: input configuration, output and
// LED configuration, everything else.
int Familia(int32_t id) {
  // The order matters to GestionarPeticionLogicas: family 1 goes in its first pass. The logic
  // blocks 0 to 3 fall in family 3 and so go after the configurations of families 1 and 2.
  if (id == 33 || (id >= 288 && id <= 319)) return 1;
  if (id == 22 || (id >= 320 && id <= 351)) return 2;
  return 3;
}

// The front-panel confirmation; true on OK.
bool ConfirmaConexionFrontal(int paso) {
  // One translation at a time: each may reuse the translator's buffer.
  std::string texto = Traduce("Conexión frontal");
  texto += "\n";
  // The first pass asks for the inputs option of the front panel; the others ask for the one of
  // outputs and LEDs.
  texto += Traduce(paso == 1 ? "Opción Configuración Entradas" : "Opción Configuración Salidas y Leds");
  TrazaPrintf(paso == 1 ? "MESSAGEBOX===>E %s" : "MESSAGEBOX===>SL %s", texto.c_str());
  platform::MessageBoxRequest caja;
  caja.owner = platform::MainWindow();
  caja.text = texto;
  caja.caption = NombreAplicacion();
  caja.style = MB_OKCANCEL;
  return platform::CurrentUiHost().ShowMessageBox(caja) == IDOK;
}

// The failure of a read or decoding of a block, told with the setting.
void AnotaFalloLogica(const DEF_AJUSTE& info, int linea) {
  AnotaErrorP30Texto(ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO, info.NombreAjuste, linea, info.idESL,
                     info.IDTipoDatoLocal, info.IDTipoDatoRemoto);
}

}  // namespace

// Writes one record for each input cell with operands: code, count, output and then the operands.
// The output goes before the operands here, unlike in the other blocks. A cell of two operands
// takes 5 + 3 * 2 = 11 bytes. The output field of each cell written is also updated in the
// caller's value.
bool CodificaLogicaEntradas(std::span<uint8_t> celdas, std::vector<uint8_t>* programa) {
  programa->clear();
  if (celdas.size() < kTamLogicaEntradas) {
    AnotaErrorP30(ERR_ERROR_LOCAL2REMOTO, __LINE__, 0, static_cast<int>(celdas.size()));
    return false;
  }
  auto celda = [&](std::size_t k) { return celdas.data() + k * kTamCeldaEntrada; };
  // Starts at 1 for the end byte; the 64-bit sum keeps very large counts from wrapping before they
  // are refused.
  uint64_t tam = 1;
  for (std::size_t k = 0; k < kCeldasEntradas; ++k) {
    const uint64_t n = Lee32(celda(k) + kCuentaEntrada);
    if (n > 0) tam += 3 * n + 5;
  }
  if (DemasiadoGrande(tam)) return false;
  for (std::size_t k = 0; k < kCeldasEntradas; ++k) {
    if (Lee32(celda(k) + kCuentaEntrada) > kMaxOperandosLista) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
  }
  for (std::size_t k = 0; k < kCeldasEntradas; ++k) {
    uint8_t* c = celda(k);
    const uint32_t n = Lee32(c + kCuentaEntrada);
    if (n == 0) continue;
    const uint32_t salida = kSalidaEntradas + static_cast<uint32_t>(k);
    EscribeSenial(c + kSalidaCeldaEntrada, salida);
    programa->push_back(kEntrada);
    programa->push_back(static_cast<uint8_t>(n));
    AnadeSenial(programa, salida);
    for (uint32_t i = 0; i < n; ++i) AnadeSenial(programa, Lee32(c + kOperandosEntrada + 4 * i));
  }
  programa->push_back(kFin);
  return true;
}

bool CodificaLogicaSalidas(std::span<uint8_t> celdas, std::vector<uint8_t>* programa) {
  return CodificaCeldasLogica(celdas, programa, kCeldasSalidas, kSalidaSalidas, true);
}

bool CodificaLogicaLeds(std::span<uint8_t> celdas, std::vector<uint8_t>* programa, uint32_t primera_salida) {
  // Just the first kCeldasLedsBloque cells are encoded, although the value must have room for
  // kCeldasLeds.
  return CodificaCeldasLogica(celdas, programa, kCeldasLedsBloque, primera_salida, false);
}

bool DecodificaLogicaEntradas(std::span<uint8_t> celdas, std::span<const uint8_t> programa) {
  if (celdas.size() < kTamLogicaEntradas) {
    AnotaErrorP30(ERR_ERROR_REMOTO2LOCAL, __LINE__, 0, static_cast<int>(celdas.size()));
    return false;
  }
  // Inputs absent from the program must read as empty, so the old contents go first.
  std::fill(celdas.begin(), celdas.begin() + static_cast<std::ptrdiff_t>(kTamLogicaEntradas), 0);
  // A device that holds no logic answers no program at all.
  if (programa.empty()) return true;
  LectorPrograma l(programa);
  for (std::size_t registros = 0;; ++registros) {
    if (l.Fin()) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
    if (l.Siguiente() == kFin) return true;
    // The record limit is tested after the end byte, so a program that fills all the cells and
    // then ends is accepted.
    if (registros >= kCeldasEntradas || l.Siguiente() != kEntrada || !l.Quedan(5)) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
    const uint8_t* cab = l.Toma(5);
    const uint32_t n = cab[1];
    const int64_t indice = static_cast<int64_t>(LeeSenial(cab + 2)) - kSalidaEntradas;
    if (n > kMaxOperandosLista || indice < 0 || indice >= static_cast<int64_t>(kCeldasEntradas) ||
        !l.Quedan(3 * n)) {
      FormatoIncorrecto(__LINE__);
      return false;
    }
    uint8_t* c = celdas.data() + static_cast<std::size_t>(indice) * kTamCeldaEntrada;
    // When the program names the same output twice the later record replaces the earlier one
    // whole, with no operands left over.
    std::fill(c, c + kTamCeldaEntrada, 0);
    Escribe32(c + kCuentaEntrada, n);
    const uint8_t* s = l.Toma(3 * n);
    for (uint32_t i = 0; i < n; ++i) EscribeSenial(c + kOperandosEntrada + 4 * i, LeeSenial(s + 3 * i));
    EscribeSenial(c + kSalidaCeldaEntrada, LeeSenial(cab + 2));
  }
}

bool DecodificaLogicaSalidas(std::span<uint8_t> celdas, std::span<const uint8_t> programa) {
  return DecodificaCeldasLogica(celdas, programa, true, kSalidaSalidas, kUltimaFinalSalidas);
}

bool DecodificaLogicaLeds(std::span<uint8_t> celdas, std::span<const uint8_t> programa, uint32_t primera_salida,
                          uint32_t ultima_final) {
  return DecodificaCeldasLogica(celdas, programa, false, primera_salida, ultima_final);
}

// Reads or sends the listed logic items in three passes: input configuration, output and LED
// configuration, and the rest. An item that fails is marked not valid and makes the result false,
// but the following ones are still tried. hechos, when given, is both the starting count and the
// running one.
bool CProtocoloP30::GestionarPeticionLogicas(uint8_t dir, CIdentificadorAjustes& logicas, int modo,
                                             int32_t* hechos) {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  TrazaPrintf("1-%s", "GestionarPeticionLogicas");
  const bool envio = modo == kModoEnvio;
  const int32_t tipo = m_handle_LD != nullptr ? m_handle_LD->tipo_equipo : -1;
  int repeticiones = 1;
  bool variante = false;
  if (envio && tipo == TIPO_XUM) {
    const char c15 = p_par_eq_ != nullptr ? p_par_eq_->identificador[14] : '\0';
    const char c16 = p_par_eq_ != nullptr ? p_par_eq_->identificador[15] : '\0';
    // These models take each logic item in two steps.
    const bool en_dos = (c15 == '0' && (c16 == 'B' || c16 == 'C')) || (c15 == '1' && c16 == '3');
    // Identifier characters 15 and 16 tell the model; both are taken as zero when there is no
    // device record.
    const bool reposo = c15 == '0' && c16 == 'A';
    if (reposo) aviso_display_reposo() = 0;
    if (en_dos) repeticiones = 2;
    variante = en_dos || reposo;
    if (!variante && !(c15 == '0' && c16 == '3')) AsercionFallida(__FILE__, __LINE__, "FALSE");
  }
  // The count is held to the capacity, since it indexes the array of items.
  const int32_t n = std::min(logicas.Getnumeroajustes(), logicas.capacidad);
  // Each record is looked up once: a missing one is told once.
  std::vector<DEF_AJUSTE> infos(static_cast<std::size_t>(std::max(n, 0)));
  std::vector<bool> hallados(infos.size(), false);
  for (int32_t i = 0; i < n; ++i) {
    hallados[static_cast<std::size_t>(i)] = GetAjusteInfo(logicas.Nombre(i), &infos[static_cast<std::size_t>(i)],
                                                          __FILE__, __LINE__);
  }
  bool resultado = true;
  bool aviso_entradas = false;
  bool aviso_salidas = false;
  // Goes on from the caller's count, so progress can run over several calls.
  int32_t cuenta = hechos != nullptr ? *hechos : 0;
  for (int r = 0; r < repeticiones; ++r) {
    // A pause follows the first item sent and not each one. It is armed again after a notice and
    // after the first pass.
    bool pausa_armada = true;
    for (int paso = 1; paso <= 3; ++paso) {
      for (int32_t i = 0; i < n; ++i) {
        const std::size_t j = static_cast<std::size_t>(i);
        CDatoAjuste* dato = &logicas.DatosAjuste[i].Ajuste;
        const char* nombre = logicas.Nombre(i);
        if (!hallados[j]) {
          // The three passes all meet a missing record; it is dealt with in the last one.
          if (paso == 3) {
            dato->valido = 0;
            resultado = false;
          }
          continue;
        }
        const DEF_AJUSTE& info = infos[j];
        if (Familia(info.idESL) != paso) continue;
        if (info.TipoAjuste != claves_p30::TPAJLOGICA && info.TipoAjuste != claves_p30::TPAJLOGICACONAVISO) {
          dato->valido = 0;
          resultado = false;
          continue;
        }
        if (!envio) {
          if (!LeeLogica(dir, dato, info)) {
            dato->valido = 0;
            resultado = false;
          }
        } else {
          if (paso == 1) {
            TrazaPrintf("1E-%s,ind_pedidos=%d", nombre, cuenta);
          } else {
            TrazaPrintf("1S-%s", nombre);
          }
          // Passes 2 and 3 share one notice, so an answer given for the outputs also serves the
          // logic blocks. Both flags live outside the repetitions, so the second round does not
          // ask again.
          bool& avisado = paso == 1 ? aviso_entradas : aviso_salidas;
          if (info.TipoAjuste == claves_p30::TPAJLOGICACONAVISO && !avisado) {
            if (paso == 1) {
              TrazaPrintf("2E-%s,ind_pedidos=%d", nombre, cuenta);
            } else {
              TrazaPrintf("2S-%s", nombre);
            }
            if (tipo == TIPO_PUQ || modo_desatendido() != 0) {
              ObtenRelojComms().Espera(kPausaSinAviso);
            } else if (!ConfirmaConexionFrontal(paso)) {
              // A cancelled notice marks the item not valid but does not turn the result false.
              dato->valido = 0;
              // Without the front-panel option nothing more of the inputs or
              // outputs may go; another logic block asks again.
              if (paso != 3) {
                if (hechos != nullptr) *hechos = cuenta;
                return resultado;
              }
              continue;
            }
            avisado = true;
            pausa_armada = true;
            if (tipo == TIPO_XUM && (paso == 3 || variante)) aviso_display_reposo() = 1;
          }
          if (paso == 1) {
            TrazaPrintf("3E-%s,ind_pedidos=%d", nombre, cuenta);
          } else {
            TrazaPrintf("3S-%s", nombre);
          }
          if (!EnviaLogicas(dir, dato, info)) {
            dato->valido = 0;
            resultado = false;
          }
          if (pausa_armada) {
            ObtenRelojComms().Espera(paso == 2 ? kPausaSalidas : kPausaPaso);
            pausa_armada = false;
          }
        }
        // Items tried count even when they failed, and a model taking two steps counts each item
        // twice.
        ++cuenta;
        if (hechos != nullptr) *hechos = cuenta;
        TextoEstado(cuenta, -1, "");
      }
      // The wait between the first and second pass also applies when reading.
      if (paso == 1) {
        pausa_armada = true;
        ObtenRelojComms().Espera(kPausaPaso);
      } else if (paso == 3) {
        ObtenRelojComms().Espera(kPausaPaso);
      }
    }
  }
  return resultado;
}

// On entry valido tells whether the item is wanted; one with 0 is left alone. Logic blocks are
// asked for as a program and decoded into cells, and configuration items are copied as bytes. On
// failure the value is reset, so no half-read one remains.
bool CProtocoloP30::LeeLogica(uint8_t, CDatoAjuste* dato, const DEF_AJUSTE& info) {
  if (dato == nullptr || dato->valido == 0) return false;
  dato->Reinicia();
  dato->valido = 1;
  const int32_t id = info.idESL;
  // The link services write their code straight into the shared error record through this pointer.
  int* codigo = &ObtenErrorP30()->codigo;
  std::vector<uint8_t> respuesta;
  if (EsLogica(id)) {
    const std::size_t tam = TamBloque(id);
    // The decoder clears the whole block before it places the cells.
    dato->Reserva(static_cast<int32_t>(tam), false);
    if (dato->datos == nullptr) {
      dato->Reinicia();
      return false;
    }
    dato->tipo = id == 0 ? ID_EDIG : id == 1 ? ID_SDIG : ID_LEDS;
    if (!PideLogicaCP30_A223(p_sesion_, p_par_eq_, static_cast<uint8_t>(id), &respuesta, codigo)) {
      dato->Reinicia();
      return false;
    }
    if (!DecodificaBloque(id, std::span<uint8_t>(dato->datos, tam), respuesta)) {
      AnotaFalloLogica(info, __LINE__);
      dato->Reinicia();
      return false;
    }
    return true;
  }
  if (EsConfiguracion(id)) {
    dato->Reserva(info.tamanioajusteLocal);
    dato->tipo = ID_BYTEARRAY;
    // The function number of the request depends on the device type.
    const uint8_t fun = m_handle_LD != nullptr && m_handle_LD->tipo_equipo == TIPO_XUM ? 255 : 254;
    if (!PideConfiguracionESLCP30_A155_A181(p_sesion_, p_par_eq_, static_cast<uint8_t>(info.numero1), id, &respuesta,
                                            fun, codigo)) {
      dato->Reinicia();
      return false;
    }
    if (respuesta.empty() || dato->datos == nullptr) {
      AnotaFalloLogica(info, __LINE__);
      dato->Reinicia();
      return false;
    }
    // Bounded by both lengths: a longer answer is cut, and a shorter one leaves the rest of the
    // value as Reserva gave it.
    std::memcpy(dato->datos, respuesta.data(),
                std::min(respuesta.size(), static_cast<std::size_t>(dato->tamanio)));
    return true;
  }
  dato->valido = 0;
  return false;
}

// Sends one item. A logic block is encoded, compared with the device's and sent if it differs; a
// configuration item goes as bytes and is followed by the change order. True can also mean that
// nothing had to be sent.
bool CProtocoloP30::EnviaLogicas(uint8_t, CDatoAjuste* dato, const DEF_AJUSTE& info) {
  if (dato == nullptr || dato->valido == 0) return false;
  const int32_t id = info.idESL;
  ERROR_P30* error = ObtenErrorP30();
  if (EsLogica(id)) {
    const std::size_t tam = TamBloque(id);
    if (dato->datos == nullptr || dato->tamanio < static_cast<int32_t>(tam)) {
      // A value shorter than its block cannot be encoded without reading
      // past it.
      AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, info.NombreAjuste, __LINE__, id, dato->tamanio,
                         static_cast<int>(tam));
      dato->valido = 0;
      return false;
    }
    std::vector<uint8_t> programa;
    programa.reserve(kTamMaxProgramaLogica);
    if (!CodificaBloque(id, std::span<uint8_t>(dato->datos, tam), &programa)) {
      dato->valido = 0;
      return false;
    }
    if (ComparaLogica(id, programa)) {
      TrazaPrintf("Logica %d igual a la del equipo, no se envia", id);
      return true;
    }
    int too = 0;
    const bool enviado =
        EnviaFicheroConCrcCP30_A224(p_sesion_, p_par_eq_, static_cast<uint8_t>(id), programa.data(), programa.size(), &too);
    // A send that fails without a code of its own leaves the code already recorded.
    if (enviado || too != 0) error->codigo = too;
    if (!enviado || too != 0) {
      dato->valido = 0;
      if (too == ERR_NOCONEXION) {
        // Recorded again to give this line, with the value and details kept.
        AnotaErrorP30(ERR_NOCONEXION, __LINE__, error->valor, error->detalle[0], error->detalle[1], error->detalle[2]);
      }
      return false;
    }
    return true;
  }
  if (EsConfiguracion(id)) {
    // The length sent is the device's size of the setting, not the local one, so the value must
    // hold at least that many bytes.
    const int32_t n = info.tamanioajusteRemoto;
    if (n < 1 || dato->datos == nullptr || dato->tamanio < n) {
      AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, info.NombreAjuste, __LINE__, id, dato->tamanio, n);
      dato->valido = 0;
      return false;
    }
    int too = 0;
    const bool enviado = EnviaConfiguracionESLCP30(p_sesion_, p_par_eq_, static_cast<uint8_t>(info.numero2), id,
                                                   dato->datos, static_cast<uint32_t>(n), &too);
    if (enviado || too != 0) error->codigo = too;
    bool fallo = false;
    if (!enviado || too != 0) {
      if (too == ERR_NOCONEXION) {
        AnotaErrorP30(ERR_NOCONEXION, __LINE__, error->valor, error->detalle[0], error->detalle[1], error->detalle[2]);
        dato->valido = 0;
        return false;
      }
      // The device's option for inputs, or for outputs and LEDs, is not
      // selected: the service told the user, and nothing is to change.
      if (too == 204 || too == 207) return true;
      // The change order below still goes out, but the result will be false whatever it answers.
      fallo = true;
      dato->valido = 0;
    }
    TrazaPrintf("EnviaOrdenCambioAjustes_A120()");
    if (EnviaOrdenCambioAjustes_A120(p_sesion_, p_par_eq_, &error->codigo) != 0) {
      TrazaPrintf("EnviaOrdenCambioAjustes_A120 falla!!!");
      if (error->codigo == ERR_NOCONEXION) {
        AnotaErrorP30(ERR_NOCONEXION, __LINE__, error->valor, error->detalle[0], error->detalle[1], error->detalle[2]);
        dato->valido = 0;
        return false;
      }
      // A refused order leaves the configuration without effect.
      fallo = true;
    }
    TrazaPrintf("EnviaOrdenCambioAjustes_A120() OKKK");
    if (fallo) {
      dato->valido = 0;
      return false;
    }
    return true;
  }
  dato->valido = 0;
  return false;
}

// Compares decoded cells and not program bytes, so programs that say the same in another way, for
// example with their constants in another order, count as equal. The block must already be
// encoded.
bool CProtocoloP30::ComparaLogica(int32_t idESL, const std::vector<uint8_t>& programa) {
  if (!EsLogica(idESL)) return false;
  // A failed comparison only means the block goes: it leaves no error.
  const ERROR_P30 antes = *ObtenErrorP30();
  std::vector<uint8_t> actual;
  int time_out = 0;
  bool iguales = false;
  if (PideLogicaCP30_A223(p_sesion_, p_par_eq_, static_cast<uint8_t>(idESL), &actual, &time_out)) {
    const std::size_t tam = TamBloque(idESL);
    std::vector<uint8_t> nuevas(tam);
    std::vector<uint8_t> del_equipo(tam);
    // Either program failing to decode gives false, and the caller then sends the block.
    iguales = DecodificaBloque(idESL, nuevas, programa) && DecodificaBloque(idESL, del_equipo, actual) &&
              nuevas == del_equipo;
  }
  *ObtenErrorP30() = antes;
  return iguales;
}
