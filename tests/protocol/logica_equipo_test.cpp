// The logic and input/output configuration blocks of a device behind the
// test relay: read into their local values, sent only when they changed,
// with the front-panel confirmation, its pauses and the device's refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/orden_bytes.h"
#include "core/avisos.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "protocol/logica_p30.h"
#include "tests/protocol/celdas_logica_prueba.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;
using prueba::ReleProceso;

// The sample device's profile with logic and configuration items: the four
// logic blocks (the LED ones needing the front-panel confirmation), the
// input configuration (pass 1) and the output and LED configuration (pass 2)
// with confirmation, and the input board configuration without it.
const char* const kItemsLogica[] = {
    R"("PRUEBA_LOG_EDS",EDIG,LOGICA,TPAJLOGICA,0,0,0)",
    R"("PRUEBA_LOG_SDS",SDIG,LOGICA,TPAJLOGICA,0,0,1)",
    R"("PRUEBA_LOG_LEDS1",LEDS,LOGICA,TPAJLOGICACONAVISO,0,0,2)",
    R"("PRUEBA_LOG_LEDS2",LEDS,LOGICA,TPAJLOGICACONAVISO,0,0,3)",
    R"("PRUEBA_CFG_ENTRADAS",BYTE32ARRAY,BYTE32ARRAY,TPAJLOGICACONAVISO,181,181,33)",
    R"("PRUEBA_CFG_SALIDAS",BYTE12ARRAY,BYTE12ARRAY,TPAJLOGICACONAVISO,181,181,22)",
    R"("PRUEBA_CFG_TARJETA",BYTE14ARRAY,BYTE14ARRAY,TPAJLOGICA,155,155,17)",
};

// Octets are little-endian. Instruction 07 has an operand count, a three-octet output and then the
// operands: 07 02, 00 03 f0 gives two operands for output 0xF00300, here 0x000101 and 0x000102.
// The second cell has one operand, 0x010203, for 0xF00305, and 00 ends the program. CeldasEntradas
// must describe this same logic.
const std::string kProgramaEntradas = "07 02 00 03 f0 01 01 00 02 01 00 07 01 05 03 f0 03 02 01 00";
// Cell 2 (both lists by mode 1, 0.5 s) before cell 0 (one operand).
const std::string kProgramaSalidas =
    "18 01 00 00 00 f4 01 00 00 01 19 "
    "02 02 10 00 00 11 00 00 00 f0 f0 01 03 20 00 00 21 00 00 22 00 00 01 f0 f0 "
    "01 02 01 f0 f0 00 f0 f0 02 f0 f0 0a 02 f0 f0 00 00 f4 c2 03 f0 "
    "06 00 05 01 00 c0 03 f0 00";
// Operand 0x30 of list 1 goes to the intermediate result 0xF0F002, which the 0b instruction takes
// on to output 0xF00400. The expected cells have the LED timer set for this one.
const std::string kProgramaLeds1 = "06 00 30 00 00 02 f0 f0 0b 52 01 f0 02 f0 f0 00 04 f0 00";
// Instruction 01 with two operands is how a second list is written, so 0x31 and 0x32 must come
// back in list 2 of the cell with output 0xF00411, and list 1 stays empty.
const std::string kProgramaLeds2 = "01 02 31 00 00 32 00 00 11 04 f0 00";
// The length must match the profile item: 32 octets here for BYTE32ARRAY, and 12 and 14 in the
// next two. These blocks are compared octet for octet, with no cells in between.
const std::string kCfgEntradas =
    "01 01 01 01 01 01 01 01 00 00 00 00 00 00 00 00 0a 00 0a 00 0a 00 0a 00 14 00 14 00 14 00 14 00";
const std::string kCfgSalidas = "01 02 03 04 05 06 07 08 00 00 00 00";
const std::string kCfgTarjeta = "01 01 01 01 00 00 00 00 0a 00 0a 00 00 00";

// The cells kProgramaEntradas must decode to. An input cell starts with its operand count, has its
// operands from octet 4 on and its output at octet 132. Cells the program does not name stay all
// zero, so the comparison also catches stray writes.
std::vector<uint8_t> CeldasEntradas() {
  std::vector<uint8_t> c(kTamLogicaEntradas);
  prueba::Entrada(c, 0, {0x000101, 0x000102});
  Escribe32(c.data() + 132, 0xF00300);
  prueba::Entrada(c, 5, {0x010203});
  Escribe32(c.data() + 5 * kTamCeldaEntrada + 132, 0xF00305);
  return c;
}

// The cells kProgramaSalidas must decode to, whatever the order of its instructions. A cell holds
// list 1 from octet 0, list 2 from octet 132 and its output at octet 272. The delay is kept in
// seconds here and in milliseconds in the program: f4 01 00 00 is 500, that is 0.5f.
std::vector<uint8_t> CeldasSalidas() {
  std::vector<uint8_t> c(kTamLogicaSalidas);
  prueba::Lista(c, 0, 1, {0x000105});
  Escribe32(prueba::CeldaLogica(c, 0) + 272, 0xF003C0);
  prueba::Lista(c, 2, 1, {0x10, 0x11});
  prueba::Lista(c, 2, 2, {0x20, 0x21, 0x22});
  prueba::Modo(c, 2, 1);
  prueba::Retardo(c, 2, 0.5f);
  Escribe32(prueba::CeldaLogica(c, 2) + 272, 0xF003C2);
  return c;
}

// The tests work on one list, lista_, which is both the result of a read and the content of the
// next send, so Lee followed by Envia sends back what the device holds. The records of requests,
// pauses and boxes pile up until taken: TiposRecibidos, Pausas and Cajas each empty theirs, and
// for that reason tests call them with the result unused before the step they measure.
class LogicaEquipo : public prueba::EquipoRele {
 protected:
  // Both flags are reached by reference and outlive the fixture. Left set, the first would turn
  // the confirmation boxes of the next test into pauses.
  void TearDown() override {
    modo_desatendido() = 0;
    aviso_display_reposo() = 0;
    EquipoRele::TearDown();
  }

  // A copy of the sample profile with the items above first in the device's
  // settings.
  std::string PerfilConLogica() {
    // The profile has CRLF line ends and the line after the section's marker holds the number of
    // settings. That number must grow with the seven items inserted, so a count of 100 would
    // become 107, or the count and the lines below it would disagree.
    std::string texto = prueba::LeeFichero(prueba::kDirPerfiles + "LPDF7200.prp");
    const std::string marca = "# ajustes del equipo\r\n";
    const std::size_t p = texto.find(marca);
    EXPECT_NE(p, std::string::npos);
    // An ASSERT cannot be used in a function that returns a value, so a missing marker is passed
    // on as an empty path, which ArrancaConLogica asserts on.
    if (p == std::string::npos) return {};
    const std::size_t inicio = p + marca.size();
    const std::size_t fin = texto.find("\r\n", inicio);
    const int cuenta = std::stoi(texto.substr(inicio, fin - inicio));
    std::string items = std::to_string(cuenta + static_cast<int>(std::size(kItemsLogica))) + "\r\n";
    for (const char* item : kItemsLogica) items += std::string(item) + "\r\n";
    // The replaced range is the old count with its own CRLF, hence the 2 added. The new text
    // already ends in CRLF, so the first original setting still starts on its own line.
    texto.replace(inicio, fin + 2 - inicio, items);
    const std::string path = (dir() / "LPDF7200_logica.prp").string();
    prueba::EscribeFichero(path, texto);
    return path;
  }

  // The relay plays the sample device with these logic and configuration
  // blocks (the default ones, or the lines given).
  void ArrancaConLogica(const std::string& lineas = "", ReleProceso::Linea linea = ReleProceso::Linea::TcpPrefijo) {
    const std::string perfil = PerfilConLogica();
    ASSERT_FALSE(perfil.empty());
    // Lines given by a test replace the whole default set and are not added to it: a test passing
    // just block 0 gets a relay with no other logic or configuration block.
    const std::string bloques = lineas.empty() ? "logica 0 " + kProgramaEntradas + "\nlogica 1 " + kProgramaSalidas +
                                                     "\nlogica 2 " + kProgramaLeds1 + "\nlogica 3 " + kProgramaLeds2 +
                                                     "\nconfiguracion 181 1 " + kCfgEntradas +
                                                     "\nconfiguracion 181 6 " + kCfgSalidas +
                                                     "\nconfiguracion 155 1 " + kCfgTarjeta + "\n"
                                               : lineas;
    Arranca(Descripcion(perfil, "tabla_activa 0\n" + bloques), perfil, "", linea);
    host().Clear();  // the model's own checks at start-up
  }

  // A logic list of these names, every entry valid and empty (a read).
  void Lista(const std::vector<std::string>& nombres) {
    ASSERT_TRUE(lista_.Inicializa(static_cast<int32_t>(nombres.size())));
    for (std::size_t i = 0; i < nombres.size(); ++i) {
      std::snprintf(lista_.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s",
                    nombres[i].c_str());
      lista_.DatosAjuste[i].Ajuste.valido = 1;
    }
    lista_.numeroajustes = static_cast<int32_t>(nombres.size());
  }
  CDatoAjuste& Dato(int32_t i) { return lista_.DatosAjuste[i].Ajuste; }
  // Returns a copy, so a value taken before a later read or send can still be compared afterwards.
  // An entry without data gives an empty vector, which differs from a block of zero cells.
  std::vector<uint8_t> Valor(int32_t i) {
    const CDatoAjuste& d = Dato(i);
    return d.datos == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(d.datos, d.datos + d.tamanio);
  }
  // Gives entry i its own copy of the bytes (a send).
  void PonValor(int32_t i, const std::vector<uint8_t>& v, int32_t tipo) {
    // Reserva has to come before the copy, since it makes room for the new size. Setting valido
    // again also brings back an entry that an earlier transfer marked as failed.
    CDatoAjuste& d = Dato(i);
    d.Reserva(static_cast<int32_t>(v.size()));
    std::memcpy(d.datos, v.data(), v.size());
    d.tipo = tipo;
    d.valido = 1;
  }

  // Changes entry i's cells as the views would.
  template <typename F>
  void Cambia(int32_t i, F cambio) {
    // The entry must have been read or filled before, as the change is made on its present bytes
    // and its type is kept.
    std::vector<uint8_t> v = Valor(i);
    cambio(v);
    PonValor(i, v, Dato(i).tipo);
  }

  // Both directions add to the same hechos_ without setting it to zero, so a read and a send of
  // two entries leave 4. The result alone does not tell which entries went through: a cancelled
  // confirmation returns true with its entry's valido at 0.
  bool Lee() { return p30().GestionarPeticionLogicas(1, lista_, CProtocoloP30::kModoLectura, &hechos_); }
  bool Envia() { return p30().GestionarPeticionLogicas(1, lista_, CProtocoloP30::kModoEnvio, &hechos_); }

  // Clearing the host after taking the texts makes each call report just the boxes shown since the
  // previous one.
  std::vector<std::string> Cajas() {
    std::vector<std::string> textos;
    for (const auto& c : host().boxes()) textos.push_back(c.text);
    host().Clear();
    return textos;
  }

  CIdentificadorAjustes lista_;
  int32_t hechos_ = 0;
};

// Each family of blocks has its own text. The second one is also asked for the LED logic blocks,
// not just for the output configuration.
const std::string kCajaEntradas = "Conexión frontal\nOpción Configuración Entradas";
const std::string kCajaSalidas = "Conexión frontal\nOpción Configuración Salidas y Leds";

// Keeps the line parameter away from the rest of the fixture: the tests on LogicaEquipo itself run
// once, over the default line of ArrancaConLogica.
class LogicaEquipoLinea : public LogicaEquipo, public ::testing::WithParamInterface<ReleProceso::Linea> {};

TEST_P(LogicaEquipoLinea, ReadsEveryBlockIntoItsLocalValueConfigurationsFirst) {
  ArrancaConLogica("", GetParam());
  Lista({"PRUEBA_LOG_EDS", "PRUEBA_LOG_SDS", "PRUEBA_LOG_LEDS1", "PRUEBA_LOG_LEDS2", "PRUEBA_CFG_ENTRADAS",
         "PRUEBA_CFG_SALIDAS", "PRUEBA_CFG_TARJETA"});
  // A start other than zero shows that the transfer adds to the caller's count: 10 plus seven
  // blocks gives 17.
  hechos_ = 10;
  ASSERT_TRUE(Lee()) << ObtenErrorP30()->texto;
  EXPECT_EQ(hechos_, 17);

  EXPECT_EQ(Dato(0).tipo, ID_EDIG);
  EXPECT_EQ(Valor(0), CeldasEntradas());
  EXPECT_EQ(Dato(1).tipo, ID_SDIG);
  EXPECT_EQ(Valor(1), CeldasSalidas());
  std::vector<uint8_t> leds1(kTamLogicaLeds);
  prueba::Lista(leds1, 0, 1, {0x30});
  prueba::TemporizadorLed(leds1, 0);
  Escribe32(prueba::CeldaLogica(leds1, 0) + 272, 0xF00400);
  EXPECT_EQ(Dato(2).tipo, ID_LEDS);
  EXPECT_EQ(Valor(2), leds1);
  // Output 0xF00411 of the second LED block lands in cell 1, as 0xF00400 of the first block lands
  // in cell 0.
  std::vector<uint8_t> leds2(kTamLogicaLeds);
  prueba::Lista(leds2, 1, 2, {0x31, 0x32});
  Escribe32(prueba::CeldaLogica(leds2, 1) + 272, 0xF00411);
  EXPECT_EQ(Valor(3), leds2);
  EXPECT_EQ(Dato(4).tipo, ID_BYTEARRAY);
  EXPECT_EQ(Hex(Valor(4)), kCfgEntradas);
  EXPECT_EQ(Hex(Valor(5)), kCfgSalidas);
  EXPECT_EQ(Hex(Valor(6)), kCfgTarjeta);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(Dato(i).valido, 1) << i;

  // Input configuration, output configuration, then the rest in list order;
  // the configurations with FUN 254 and their information numbers.
  const auto asdus = AsdusRecibidos();
  // Each entry is type, function and information number. Entries 4 and 5 of the list are asked
  // before entries 0 to 3, while entry 6, the board configuration, belongs to the last pass and
  // keeps its place there.
  std::vector<std::string> pedidos;
  for (const auto& a : asdus) pedidos.push_back(std::to_string(a[0]) + "/" + std::to_string(a[4]) + "/" + std::to_string(a[5]));
  EXPECT_EQ(pedidos, (std::vector<std::string>{"181/254/1", "181/254/6", "223/254/0", "223/254/1", "223/254/2",
                                               "223/254/3", "155/254/1"}));
  // The two pauses follow passes 1 and 3. A read adds none for its single blocks, unlike a send.
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{1000, 1000}));
  EXPECT_TRUE(host().boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Lineas, LogicaEquipoLinea,
                         ::testing::Values(ReleProceso::Linea::TcpPrefijo, ReleProceso::Linea::Pty));

// The sample device's own logic and configuration items read whole, and go
// back without a logic block since the device holds the same logic.
TEST_F(LogicaEquipo, TheSampleDevicesLogicReadsAndGoesBackUnchanged) {
  Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", prueba::kDirPerfiles + "LPDF7200.prp");
  host().Clear();
  Lista({"LOG_ENTRADAS", "LOG_SALIDAS", "LOG_LEDS_1", "LOG_LEDS_2", "CONF_ENTRADAS", "CONF_SALIDAS_LEDS"});
  ASSERT_TRUE(Lee()) << ObtenErrorP30()->texto;
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Dato(i).valido, 1) << i;
  std::vector<uint8_t> entradas = Valor(0);
  ASSERT_EQ(entradas.size(), kTamLogicaEntradas);
  // The operand count is at octet 0 and each operand takes four, so the third of the three
  // operands is at 4 + 2 * 4 = 12.
  const uint8_t* e4 = entradas.data() + 4 * kTamCeldaEntrada;  // inputs 4, 5 and DISP50
  EXPECT_EQ(Lee32(e4), 3u);
  EXPECT_EQ(Lee32(e4 + 12), 0x0401u);
  std::vector<uint8_t> salidas = Valor(1);
  ASSERT_EQ(salidas.size(), kTamLogicaSalidas);
  // Octet 4 of an output cell is the first operand of list 1, and octet 132 the count of list 2.
  EXPECT_EQ(prueba::CampoCelda(salidas, 1, 4), 0x0401u);  // output 1: DISP50 ...
  EXPECT_EQ(prueba::CampoCelda(salidas, 1, 132), 2u);     // ... joined to inputs 2, 3
  EXPECT_EQ(prueba::RetardoCelda(salidas, 1), 0.5f);
  EXPECT_EQ(prueba::RetardoCelda(salidas, 3), 1.5f);
  EXPECT_EQ(prueba::CampoCelda(salidas, 6, 264), 1u);
  EXPECT_EQ(prueba::RetardoCelda(salidas, 6), 0.5f);
  std::vector<uint8_t> leds2 = Valor(3);
  EXPECT_EQ(prueba::CampoCelda(leds2, 3, 268), 1u);  // LED 3 of the second block, with the timer
  EXPECT_EQ(prueba::CampoCelda(leds2, 3, 264), 1u);
  EXPECT_EQ(Dato(4).tamanio, 38);
  EXPECT_EQ(Dato(5).tamanio, 14);

  // Drops the read's requests, so the list checked below holds those of the send alone.
  TiposRecibidos();
  const std::vector<uint8_t> antes = Estado("configuracion 181 1");
  ASSERT_TRUE(Envia()) << ObtenErrorP30()->texto;
  // The configurations go out although nothing changed, each followed by its order, ASDU 120. The
  // logic blocks are first read from the device with ASDU 223 and compared, and since they are
  // equal no ASDU 224 follows.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{182, 120, 182, 120, 223, 223, 223, 223}));
  EXPECT_EQ(Cajas(), (std::vector<std::string>{kCajaEntradas}));
  EXPECT_EQ(Estado("configuracion 181 1"), antes);
}

TEST_F(LogicaEquipo, AnEmptyBlockOrNoneReadsAsZeroCells) {
  ArrancaConLogica("logica 0 00\n");  // no block 3 at all
  Lista({"PRUEBA_LOG_EDS", "PRUEBA_LOG_LEDS2"});
  ASSERT_TRUE(Lee());
  // Both cases give a full-size block of zero cells that counts as valid, so whoever uses the
  // cells needs no separate path for a device without logic.
  EXPECT_EQ(Valor(0), std::vector<uint8_t>(kTamLogicaEntradas));
  EXPECT_EQ(Valor(1), std::vector<uint8_t>(kTamLogicaLeds));
  EXPECT_EQ(Dato(0).valido, 1);
  EXPECT_EQ(Dato(1).valido, 1);
}

TEST_F(LogicaEquipo, AConstantBeyondTheTableRefusesTheReadWithTheBlock) {
  // The table holds a single constant, 500, at index 0, but the delay instruction refers to 01 00
  // f4, index 1. The rest of the program is well formed, so the refusal comes from that index.
  ArrancaConLogica("logica 1 18 01 00 00 00 f4 01 00 00 01 19 06 00 05 01 00 02 f0 f0 0a 02 f0 f0 01 00 f4 c0 03 f0 00\n");
  Lista({"PRUEBA_LOG_SDS"});
  EXPECT_FALSE(Lee());
  const ERROR_P30* e = ObtenErrorP30();
  EXPECT_EQ(e->codigo, ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);
  EXPECT_EQ(e->valor, 1);
  // Compares the start of the text alone, because the number after "Lin=" is not something the
  // test can fix.
  EXPECT_EQ(std::string(e->texto).rfind("PRUEBA_LOG_SDS, (Lin=", 0), 0u) << e->texto;
  EXPECT_EQ(e->detalle[0], ID_SDIG);
  EXPECT_EQ(e->detalle[1], ID_LOGICA);
  EXPECT_EQ(Dato(0).valido, 0);
  // A block whose contents are refused still counts as handled.
  EXPECT_EQ(hechos_, 1);
}

TEST_F(LogicaEquipo, AnEntryThatIsNoBlockFailsAloneAndIsToldOnce) {
  ArrancaConLogica();
  Lista({"Z1_X", "PRUEBA_LOG_EDS", "NO_EXISTE"});
  EXPECT_FALSE(Lee());
  EXPECT_EQ(Dato(0).valido, 0);
  EXPECT_EQ(Dato(1).valido, 1);
  EXPECT_EQ(Valor(1), CeldasEntradas());
  EXPECT_EQ(Dato(2).valido, 0);
  // Neither of the two names that are no block costs an exchange with the device, and they are
  // left out of the count too, while the block between them is read as usual.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{223}));
  EXPECT_EQ(hechos_, 1);
  EXPECT_EQ(host().boxes().size(), 1u);  // the unknown name
}

TEST_F(LogicaEquipo, LogicEqualToTheDevicesIsNotSentAndAChangedOneIs) {
  ArrancaConLogica();
  Lista({"PRUEBA_LOG_SDS", "PRUEBA_LOG_EDS"});
  ASSERT_TRUE(Lee());
  TiposRecibidos();
  reloj_.Pausas();

  // The device's program lists cell 2 before cell 0: the same logic all the same.
  ASSERT_TRUE(Envia());
  // One read per block and no write: equality is judged on the logic, not on the octets of the
  // program.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{223, 223}));
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{1000, 1000, 1000}));
  // Two from the read and two from the send: a block left out because it is equal counts as done.
  EXPECT_EQ(hechos_, 4);

  // Changes one existing cell and fills one that was empty, so both the constant table and the
  // list of instructions must be written anew.
  Cambia(0, [](std::vector<uint8_t>& c) {
    prueba::Retardo(c, 2, 0.25f);
    prueba::Lista(c, 7, 1, {0x000107});
  });
  std::vector<uint8_t> esperado;
  std::vector<uint8_t> copia = Valor(0);
  ASSERT_TRUE(CodificaLogicaSalidas(copia, &esperado));
  ASSERT_TRUE(Envia());
  // Entry 0 is read, found different and sent, and entry 1 is read and found equal.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{223, 224, 223}));
  EXPECT_EQ(Estado("logica 1"), esperado);
  EXPECT_EQ(Estado("logica 0"), Bytes(kProgramaEntradas));

  // What the device now holds reads back as what was sent.
  const std::vector<uint8_t> enviado = Valor(0);
  // The read overwrites entry 0, which is why the sent value is kept first. Equal cells after it
  // prove that encoding and decoding undo each other for this block.
  ASSERT_TRUE(Lee());
  EXPECT_EQ(Valor(0), enviado);
}

TEST_F(LogicaEquipo, TheDeviceHoldsWhatTheCellsEncode) {
  ArrancaConLogica();
  Lista({"PRUEBA_LOG_SDS"});

  // One operand: 6, list 0, the operand, the output.
  std::vector<uint8_t> celdas(kTamLogicaSalidas);
  prueba::Lista(celdas, 0, 1, {0x000105});
  PonValor(0, celdas, ID_SDIG);
  ASSERT_TRUE(Envia());
  // No cell has a delay, so the program has no constant table and starts directly with the
  // instruction.
  EXPECT_EQ(Hex(Estado("logica 1")), "06 00 05 01 00 c0 03 f0 00");

  // Mode 1 and half a second: constant 500, shared by an equal delay.
  prueba::Lista(celdas, 1, 1, {0x10});
  prueba::Lista(celdas, 1, 2, {0x20});
  prueba::Modo(celdas, 1, 1);
  prueba::Retardo(celdas, 1, 0.5f);
  prueba::Lista(celdas, 4, 2, {0x21});
  prueba::Retardo(celdas, 4, 0.5f);
  PonValor(0, celdas, ID_SDIG);
  ASSERT_TRUE(Envia());
  // The table has one constant, f4 01 00 00 = 500 ms, and both delays refer to it as 00 00 f4. In
  // cell 1 the lists go to 0xF0F000 and 0xF0F001, are joined in 0xF0F002 and delayed into output
  // 0xF003C1. Cell 4 uses 0xF0F002 again, which works because cell 1 has finished with it by then.
  EXPECT_EQ(Hex(Estado("logica 1")), "18 01 00 00 00 f4 01 00 00 01 19 "
                                     "06 00 05 01 00 c0 03 f0 "
                                     "06 00 10 00 00 00 f0 f0 06 01 20 00 00 01 f0 f0 "
                                     "01 02 01 f0 f0 00 f0 f0 02 f0 f0 0a 02 f0 f0 00 00 f4 c1 03 f0 "
                                     "06 01 21 00 00 02 f0 f0 0a 02 f0 f0 00 00 f4 c4 03 f0 "
                                     "00");

  // 0.4 ms has no constant: nothing goes.
  TiposRecibidos();
  prueba::Retardo(celdas, 4, 0.0004f);
  PonValor(0, celdas, ID_SDIG);
  EXPECT_FALSE(Envia());
  EXPECT_EQ(ObtenErrorP30()->codigo, ERRINT_CONSTANTE_NO_DEFINIDA);
  EXPECT_EQ(Dato(0).valido, 0);
  // The cells are encoded before anything is asked, so a value that cannot be encoded does not
  // even cause the comparison read.
  EXPECT_TRUE(TiposRecibidos().empty());

  // Neither does an invalid combination mode of an LED block.
  Lista({"PRUEBA_LOG_LEDS1"});
  std::vector<uint8_t> leds(kTamLogicaLeds);
  prueba::Lista(leds, 0, 1, {0x30});
  // Cell 0 is correct and cell 3 is not: one bad cell holds back the whole block, and the device
  // keeps its previous program.
  prueba::Lista(leds, 3, 1, {0x31});
  prueba::Lista(leds, 3, 2, {0x32});
  prueba::Modo(leds, 3, 2);
  PonValor(0, leds, ID_LEDS);
  EXPECT_FALSE(Envia());
  EXPECT_EQ(Dato(0).valido, 0);
  EXPECT_TRUE(TiposRecibidos().empty());
  EXPECT_EQ(Hex(Estado("logica 2")), kProgramaLeds1);
}

TEST_F(LogicaEquipo, CancelInTheInputPassStopsTheWholeTransfer) {
  ArrancaConLogica();
  // The output configuration stands before the input one in the list, yet the input one is asked
  // first, because the passes decide the order. Its cancellation therefore comes before anything
  // has gone out.
  Lista({"PRUEBA_LOG_EDS", "PRUEBA_CFG_SALIDAS", "PRUEBA_CFG_ENTRADAS", "PRUEBA_CFG_TARJETA"});
  ASSERT_TRUE(Lee());
  TiposRecibidos();
  reloj_.Pausas();
  const std::vector<uint8_t> entradas = Bytes("02 02 02 02 02 02 02 02 00 00 00 00 00 00 00 00 "
                                              "0a 00 0a 00 0a 00 0a 00 14 00 14 00 14 00 14 00");
  PonValor(2, entradas, ID_BYTEARRAY);
  const std::vector<std::vector<uint8_t>> antes = {Valor(0), Valor(1), Valor(3)};
  host().QueueAnswer(IDCANCEL);

  // A cancellation is the user's choice and not an error, so the call succeeds and just the
  // cancelled entry loses its valido.
  EXPECT_TRUE(Envia());
  const auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].text, kCajaEntradas);
  EXPECT_EQ(cajas[0].caption, NombreAplicacion());
  EXPECT_EQ(cajas[0].style & MB_TYPEMASK, MB_OKCANCEL);
  EXPECT_EQ(Dato(2).valido, 0);
  // These entries stay valid with their values untouched although they were not sent: after a
  // cancellation in this pass, valido does not mean that the device received the entry.
  EXPECT_EQ(Dato(0).valido, 1);
  EXPECT_EQ(Dato(1).valido, 1);
  EXPECT_EQ(Dato(3).valido, 1);
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{Valor(0), Valor(1), Valor(3)}), antes);
  EXPECT_TRUE(TiposRecibidos().empty());
  // The stop is immediate, without even the pause that normally ends the pass.
  EXPECT_TRUE(reloj_.Pausas().empty());
  EXPECT_EQ(hechos_, 4);  // the read's
  EXPECT_EQ(Hex(Estado("configuracion 181 1")), kCfgEntradas);
}

// Each family is confirmed once; the confirmed configurations go with their
// settings-change order and their pauses: 1000 ms after a block of the
// input pass, 1500 ms after one of the output pass, 1000 ms after passes 1
// and 3.
TEST_F(LogicaEquipo, ConfirmedConfigurationsGoWithTheirOrderAndPauses) {
  ArrancaConLogica();
  Lista({"PRUEBA_CFG_SALIDAS", "PRUEBA_LOG_SDS", "PRUEBA_CFG_ENTRADAS", "PRUEBA_CFG_TARJETA"});
  ASSERT_TRUE(Lee());
  TiposRecibidos();
  reloj_.Pausas();
  const auto salidas = Bytes("08 07 06 05 04 03 02 01 00 00 00 00");
  const auto entradas = Bytes("02 02 02 02 02 02 02 02 00 00 00 00 00 00 00 00 "
                              "0a 00 0a 00 0a 00 0a 00 14 00 14 00 14 00 14 00");
  const auto tarjeta = Bytes("00 01 01 01 00 00 00 00 0a 00 0a 00 00 00");
  PonValor(0, salidas, ID_BYTEARRAY);
  PonValor(2, entradas, ID_BYTEARRAY);
  PonValor(3, tarjeta, ID_BYTEARRAY);

  ASSERT_TRUE(Envia()) << ObtenErrorP30()->texto;
  EXPECT_EQ(Cajas(), (std::vector<std::string>{kCajaEntradas, kCajaSalidas}));
  const auto asdus = AsdusRecibidos();
  std::vector<std::string> enviados;
  for (const auto& a : asdus) enviados.push_back(std::to_string(a[0]) + "/" + std::to_string(a[5]));
  // Passes 1 and 2 send the two configurations, then the last pass takes the rest in list order.
  // The output logic is unchanged, so it shows as a read, 223, without a 224 or an order of its
  // own.
  EXPECT_EQ(enviados, (std::vector<std::string>{"181/1", "120/165", "181/6", "120/165", "223/1", "155/1", "120/165"}));
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{1000, 1000, 1500, 1000}));
  EXPECT_EQ(Estado("configuracion 181 1"), entradas);
  EXPECT_EQ(Estado("configuracion 181 6"), salidas);
  EXPECT_EQ(Estado("configuracion 155 1"), tarjeta);
  EXPECT_EQ(hechos_, 8);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Dato(i).valido, 1) << i;

  // A later call asks again.
  ASSERT_TRUE(Envia());
  // The confirmation is kept for one call only. The boxes also show that a configuration is not
  // compared with the device's, since both hold the same bytes by now.
  EXPECT_EQ(Cajas().size(), 2u);
}

TEST_F(LogicaEquipo, UnattendedOrOnAPuqDeviceTheConfirmationIsAPause) {
  ArrancaConLogica();
  Lista({"PRUEBA_CFG_SALIDAS", "PRUEBA_CFG_ENTRADAS"});
  ASSERT_TRUE(Lee());
  reloj_.Pausas();
  modo_desatendido() = 1;
  ASSERT_TRUE(Envia());
  // In order: 2000 in place of the first box, 1000 after the input block, 1000 after pass 1, 2000
  // in place of the second box, 1500 after the output block and 1000 after pass 3.
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{2000, 1000, 1000, 2000, 1500, 1000}));
  // Attended mode must be back before the second send, so that the device type alone accounts for
  // the missing boxes.
  modo_desatendido() = 0;
  ld()->tipo_equipo = TIPO_PUQ;
  ASSERT_TRUE(Envia());
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{2000, 1000, 1000, 2000, 1500, 1000}));
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(LogicaEquipo, CancelInTheLastPassSkipsTheBlockAndTheNextAsksAgain) {
  ArrancaConLogica();
  Lista({"PRUEBA_LOG_LEDS1", "PRUEBA_LOG_LEDS2"});
  ASSERT_TRUE(Lee());
  TiposRecibidos();
  Cambia(0, [](std::vector<uint8_t>& c) { prueba::Lista(c, 5, 1, {0x40}); });
  Cambia(1, [](std::vector<uint8_t>& c) { prueba::Lista(c, 5, 1, {0x41}); });
  // One answer is queued, so it goes to the first box. The second gets the host's default, which
  // lets its block go.
  host().QueueAnswer(IDCANCEL);
  ASSERT_TRUE(Envia());
  EXPECT_EQ(Cajas(), (std::vector<std::string>{kCajaSalidas, kCajaSalidas}));
  EXPECT_EQ(Dato(0).valido, 0);
  EXPECT_EQ(Dato(1).valido, 1);
  // Both requests belong to the second block. The question comes before the comparison read, so a
  // cancelled block causes no traffic.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{223, 224}));
  EXPECT_EQ(Hex(Estado("logica 2")), kProgramaLeds1);
  EXPECT_NE(Hex(Estado("logica 3")), kProgramaLeds2);
  // Two from the read and one from the send: the cancelled block is not counted.
  EXPECT_EQ(hechos_, 3);
}

TEST_F(LogicaEquipo, AConfigurationRefusedForItsFrontPanelOptionIsSuccessWithoutOrder) {
  ArrancaConLogica();
  Lista({"PRUEBA_CFG_ENTRADAS"});
  ASSERT_TRUE(Lee());
  for (int codigo : {204, 207}) {
    TiposRecibidos();
    host().Clear();
    PonValor(0, Bytes("03 03 03 03 03 03 03 03 00 00 00 00 00 00 00 00 0a 00 0a 00 0a 00 0a 00 14 00 14 00 14 00 14 00"),
             ID_BYTEARRAY);
    Orden("rechaza 1 181 " + std::to_string(codigo));
    // The refusal leaves the call and the entry successful although the device keeps its old
    // configuration. It can be told from the error code, which stays set, and from the second box.
    // Without an accepted block there is nothing to confirm, so no ASDU 120 follows.
    EXPECT_TRUE(Envia()) << codigo;
    EXPECT_EQ(Dato(0).valido, 1) << codigo;
    EXPECT_EQ(ObtenErrorP30()->codigo, codigo);
    EXPECT_EQ(TiposRecibidos(), (std::vector<int>{181})) << codigo;
    EXPECT_EQ(Hex(Estado("configuracion 181 1")), kCfgEntradas) << codigo;
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 2u) << codigo;  // the confirmation, then the device's answer
    EXPECT_NE(cajas[1].find("no seleccionada"), std::string::npos) << cajas[1];
  }
}

TEST_F(LogicaEquipo, ARefusedSettingsChangeOrderFailsTheConfiguration) {
  ArrancaConLogica();
  Lista({"PRUEBA_CFG_TARJETA"});
  ASSERT_TRUE(Lee());
  TiposRecibidos();
  PonValor(0, Bytes("00 00 01 01 00 00 00 00 0a 00 0a 00 00 00"), ID_BYTEARRAY);
  Orden("rechaza 1 120 3");
  EXPECT_FALSE(Envia());
  EXPECT_EQ(Dato(0).valido, 0);
  EXPECT_EQ(ObtenErrorP30()->codigo, 3);
  // The block itself went out before the order was refused. Without the order the entry counts as
  // failed, and the error holds the code given for ASDU 120.
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{155, 120}));
}

TEST_F(LogicaEquipo, ALostLinkFailsTheBlockWithNoConnection) {
  ArrancaConLogica();
  Lista({"PRUEBA_LOG_EDS", "PRUEBA_CFG_TARJETA"});
  ASSERT_TRUE(Lee());
  Cambia(0, [](std::vector<uint8_t>& c) { prueba::Entrada(c, 9, {0x000109}); });
  Orden("silencio 1000");
  EXPECT_FALSE(Envia());
  EXPECT_EQ(Dato(0).valido, 0);
  // The unchanged configuration fails too, since a configuration is sent without comparing it and
  // needs the link as well.
  EXPECT_EQ(Dato(1).valido, 0);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("ERR_NOCONEXION, (Lin=", 0), 0u);
}

TEST_F(LogicaEquipo, ValuesShorterThanTheirBlockAreNotSent) {
  ArrancaConLogica();
  Lista({"PRUEBA_LOG_SDS", "PRUEBA_CFG_TARJETA"});
  // One octet short is enough: the size is checked against the whole block before any request, for
  // the cells and for the plain bytes alike.
  PonValor(0, std::vector<uint8_t>(kTamLogicaSalidas - 1), ID_SDIG);
  PonValor(1, Bytes("00 01"), ID_BYTEARRAY);
  EXPECT_FALSE(Envia());
  EXPECT_EQ(Dato(0).valido, 0);
  EXPECT_EQ(Dato(1).valido, 0);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_ERROR_LOCAL2REMOTO);
  EXPECT_TRUE(TiposRecibidos().empty());
}

// One model code and what a send of a single configuration must leave behind with it.
struct VarianteXum {
  const char* codigo;  // 15th and 16th characters of the model code
  int repeticiones;
  uint8_t aviso;       // aviso_display_reposo afterwards
  std::size_t cajas;   // boxes, a failed assertion included
};

// On a XUM device the model code decides how many times the logic goes and
// whether the display must come back to rest afterwards.
TEST_F(LogicaEquipo, XumModelsSendTheirLogicOnceOrTwice) {
  ArrancaConLogica();
  Lista({"PRUEBA_CFG_ENTRADAS"});
  // The type has to change before the read, because it already decides the function number of the
  // request: 255 here, 254 for the sample device's own type.
  ld()->tipo_equipo = TIPO_XUM;
  ASSERT_TRUE(Lee());
  EXPECT_EQ(AsdusRecibidos().at(0)[4], 255);  // XUM configurations answer FUN 255
  const VarianteXum variantes[] = {
      {"03", 1, 0, 1}, {"0A", 1, 1, 1}, {"0B", 2, 1, 1}, {"0C", 2, 1, 1}, {"13", 2, 1, 1}, {"0Z", 1, 0, 2},
  };
  for (const VarianteXum& v : variantes) {
    // The fixed part has 14 characters, which puts the variant at the 15th and 16th.
    std::snprintf(equipo_.identificador, sizeof equipo_.identificador, "XUMP7000000000%s", v.codigo);
    aviso_display_reposo() = 0;
    host().Clear();
    reloj_.Pausas();
    hechos_ = 0;
    ASSERT_TRUE(Envia()) << v.codigo;
    EXPECT_EQ(hechos_, v.repeticiones) << v.codigo;
    EXPECT_EQ(aviso_display_reposo(), v.aviso) << v.codigo;
    EXPECT_EQ(host().boxes().size(), v.cajas) << v.codigo;
    // Each round pauses after the block, after pass 1 and after pass 3, so a code with two rounds
    // gives six pauses. In the same way it gives four requests, a block and its order per round.
    EXPECT_EQ(reloj_.Pausas(), std::vector<uint32_t>(3 * static_cast<std::size_t>(v.repeticiones), 1000)) << v.codigo;
    EXPECT_EQ(TiposRecibidos().size(), 2u * static_cast<std::size_t>(v.repeticiones)) << v.codigo;
  }

  // "0A" clears the flag even when nothing sets it again.
  Lista({"PRUEBA_CFG_TARJETA"});
  ASSERT_TRUE(Lee());
  std::snprintf(equipo_.identificador, sizeof equipo_.identificador, "XUMP70000000000A");
  // The flag starts raised to show that the call itself lowers it. The board configuration, unlike
  // the input one sent with this code above, does not raise it again.
  aviso_display_reposo() = 1;
  ASSERT_TRUE(Envia());
  EXPECT_EQ(aviso_display_reposo(), 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
