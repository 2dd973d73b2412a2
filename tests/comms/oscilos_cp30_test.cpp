// The oscillography services against the test relay playing a device that
// keeps its own records: the lists by ASDU 123 and 228, the list orders
// (ASDU 150 and 152, then the order of ASDU 120), the COMTRADE parts by file
// descriptor and by ASDU 229, and the XUM-kind and PUQ-kind records kept in
// the oscillography folder and converted, with the answers that lie about
// their size.

#include "comms/oscilos_cp30.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "core/TarsyCfg.h"
#include "platform/cancel_source.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

using prueba::Hex;
using prueba::LineaEstado;
using prueba::ReleProceso;
using prueba::RelojSinPausas;

namespace {

using Octetos = std::vector<uint8_t>;

// The first two octets are milliseconds within the minute, low octet first: 0xd155 is 53589, so
// 53.589 s. The low five bits of 0x2e give day 14.
const uint8_t kHora[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};  // 14/03/24 09:26:53.589

// n octets that differ from their neighbours, from `semilla`.
Octetos Relleno(std::size_t n, int semilla) {
  // Steps of 7 modulo 256 repeat after 256 octets, so a lost, doubled or swapped octet shows up in
  // a comparison. Relleno(3, 3) gives 3, 10, 17.
  Octetos b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<std::size_t>(semilla)) & 0xFF);
  return b;
}

// Runs the oscillography services over a TCP link to a relay process. A test describes the device
// with Equipo, makes it misbehave with Orden, calls a service with s() and e(), and then compares
// the output, the timeout or refusal code and, through Estado, what the device received.
class OscilosCP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    // Cancel marks and the text provider outlive a test. Some tests here cancel a transfer and one
    // installs a provider, so both are cleared before the link is used.
    envio_cancelado() = 0;
    platform::ResetCancel();
    PonTextoRespuestaOrdenOscilos(nullptr);
    FijaRelojComms(&reloj_);
    // estado_ becomes the main window, which is how a test's cancela_en can cancel a transfer in
    // progress.
    platform::SetMainWindow(estado_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    // An ASSERT that fails here skips the test body, but TearDown still runs, so TearDown has to
    // cope with a half-built fixture.
    ASSERT_TRUE(rele_->Listo());
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_, 300);
    d.t_mensaje = 200;
    d.t_primer_caracter = 300;
    // The line parameters and waits must be in datos_com before the channel opens, and the remote
    // link is reset last because it needs the open channel.
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    // The clock was registered by address and reloj_ dies with the fixture, so the pointer is
    // withdrawn here. The channel is closed first, while the relay is still there.
    FijaRelojComms(nullptr);
    platform::ResetCancel();
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  // The ASSERT leaves this helper alone: the calling test is marked failed but carries on.
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // The device behind address 1, described by these lines.
  void Equipo(const std::string& lineas) {
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // relay is told to read it. The path is reused, and tests that loop call this again for each
    // case, expecting a device that shows nothing of the previous one.
    const std::filesystem::path p = dir() / "equipo.txt";
    std::ofstream(p) << lineas;
    Orden("equipo 1 " + p.string());
  }

  std::string Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    // Cuts the seven characters of "ESTADO ". Any other answer gets a leading "?", so it cannot
    // pass for an expected value, not even for the empty one.
    return r.rfind("ESTADO ", 0) == 0 ? r.substr(7) : "?" + r;
  }

  SESION_INT* s() { return &sesion_; }
  PAR_EQ* e() { return &equipo_; }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  RelojSinPausas reloj_;
  LineaEstado estado_;
};

// --- lists ---

TEST_F(OscilosCP30, ListsOfBothKindsArriveWithoutTheirFirstOctet) {
  struct Caso {
    int tipo;
    std::size_t entrada;
    std::size_t entradas;
  };
  // 30 entries pass one message: the later messages repeat the first octet.
  for (const Caso c : {Caso{LISTA_OSCILOS_A123, 23, 30}, Caso{LISTA_OSCILOS_A228, 22, 30}, Caso{123, 23, 1},
                       Caso{228, 22, 0}}) {
    SCOPED_TRACE(c.tipo);
    const Octetos entradas = Relleno(c.entrada * c.entradas, c.tipo);
    // The device's list starts with the number of entries and the entries follow. The service must
    // drop that count from the joined messages: 30 entries of 23 octets come back as 690 octets,
    // not 691.
    Equipo("lista_oscilos " + std::to_string(c.tipo) + " " + Hex(Octetos{static_cast<uint8_t>(c.entradas)}) +
           Hex(entradas) + "\n");
    // Starts with a stale octet, so the case of no entries also proves that the service empties
    // the list.
    Octetos lista = {1};
    int time_out = 0;
    ASSERT_TRUE(PideListaOscilosCP30(s(), e(), c.tipo, &lista, &time_out));
    EXPECT_EQ(Hex(lista), Hex(entradas));
    EXPECT_EQ(time_out, 0);
  }
}

TEST_F(OscilosCP30, BusySilentOrUnknownListKinds) {
  Equipo("lista_oscilos 123 0102\n");
  Orden("ocupadoequipo 1 1");
  Octetos lista = {1};
  int time_out = 0;
  // A busy device gives the same result as one without records: true, an empty list and no
  // timeout. A caller cannot tell the two apart from these outputs.
  EXPECT_TRUE(PideListaOscilosCP30(s(), e(), 123, &lista, &time_out));
  EXPECT_TRUE(lista.empty());
  EXPECT_EQ(time_out, 0);

  // An unknown list kind is a plain failure, whereas silence also raises time_out.
  EXPECT_FALSE(PideListaOscilosCP30(s(), e(), 124, &lista, &time_out));

  Orden("silencio 1000");
  EXPECT_FALSE(PideListaOscilosCP30(s(), e(), 228, &lista, &time_out));
  EXPECT_EQ(time_out, 1);
}

// --- list orders ---

TEST_F(OscilosCP30, ListOrdersGoTwentyFourEntriesAMessageThenTheOrder) {
  struct Caso {
    const char* nombre;
    int accion;
    int entradas;
    std::string rechazo;  // relay command before the order
    bool resultado;
    int too;
    std::string ordenes;  // what the device saw
    bool caja;
  };
  // In the expected text, 150/24+24+1 means ASDU 150 sent with 24, 24 and 1 entries. Exactly 24
  // entries make one message with no empty one behind it. A refused list stops the sequence before
  // ASDU 120, returns its code in too and shows a box; a refusal with 30 of the order itself
  // leaves too at 0 and shows none.
  const Caso casos[] = {
      {"25 borra", ORDEN_OSCILOS_BORRA, 25, "", true, 0, "150/24+1 120/190/2", false},
      {"24 imprime", ORDEN_OSCILOS_IMPRIME, 24, "", true, 0, "152/24 120/191/2", false},
      {"49", ORDEN_OSCILOS_BORRA, 49, "", true, 0, "150/24+24+1 120/190/2", false},
      {"CIN 30", ORDEN_OSCILOS_BORRA, 3, "rechaza 1 120 30", false, 0, "150/3 120/190/2", false},
      {"204 imprime", ORDEN_OSCILOS_IMPRIME, 2, "rechaza 1 152 204", false, 204, "152/2", true},
      {"207 borra", ORDEN_OSCILOS_BORRA, 1, "rechaza 1 150 207", false, 207, "150/1", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Equipo("");
    if (!c.rechazo.empty()) Orden(c.rechazo);
    // An entry takes 10 octets, so 25 entries are 250 octets, which the service must split at
    // octet 240.
    const Octetos lista = Relleno(10u * static_cast<std::size_t>(c.entradas), c.entradas);
    // Box texts pile up over the cases, so the check is on how many this case added.
    const std::size_t cajas = TextosCajas().size();
    // Starts at -1, so an expected 0 must have been written by the service.
    int too = -1;
    EXPECT_EQ(OrdenOscilosCP30_A150_A152(s(), e(), c.accion, lista.data(), static_cast<uint32_t>(lista.size()), &too),
              c.resultado);
    EXPECT_EQ(too, c.too);
    EXPECT_EQ(Estado("ordenes"), c.ordenes);
    EXPECT_EQ(TextosCajas().size(), cajas + (c.caja ? 1 : 0));
  }
}

TEST_F(OscilosCP30, RefusedOrderShowsTheTextOfTheAnswerWithItsTimeTag) {
  Equipo("");
  Orden("rechaza 1 152 204");
  // The text comes from the layer that knows the codes: it gets the whole
  // answer, the time tag from octet 4.
  PonTextoRespuestaOrdenOscilos([](const uint8_t* r, std::size_t n) {
    return "codigo " + std::to_string(r[0]) + " hora " + Hex(Octetos(r + 4, r + n));
  });
  const Octetos lista = Relleno(10, 1);
  int too = 0;
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), ORDEN_OSCILOS_IMPRIME, lista.data(), 10, &too));
  ASSERT_FALSE(TextosCajas().empty());
  // The time tag is the seven octets from octet 4: 0x2710 is 10000 ms, then minute 30, hour 12,
  // day 15, month 3 and year 24, that is 15/03/24 12:30:10.
  EXPECT_EQ(TextosCajas().back(), "codigo 204 hora 10 27 1e 0c 0f 03 18");
}

TEST_F(OscilosCP30, OrderWithABadActionOrNoAnswerFails) {
  Equipo("");
  const Octetos lista = Relleno(10, 1);
  int too = 0;
  // An action that is neither delete nor print is turned down before anything is sent, as the
  // empty record of orders shows.
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), 2, lista.data(), 10, &too));
  EXPECT_EQ(Estado("ordenes"), "");
  Orden("silencio 1000");
  EXPECT_FALSE(OrdenOscilosCP30_A150_A152(s(), e(), ORDEN_OSCILOS_BORRA, lista.data(), 10, &too));
  // Silence gives 1 here, while a refused list gives the device's own code, such as 204.
  EXPECT_EQ(too, 1);
}

// --- parts by descriptor ---

TEST_F(OscilosCP30, PartsByDescriptorArriveWholeAfterTheirDescriptor) {
  const Octetos cfg = Relleno(700, 1);
  const Octetos dat = Relleno(5000, 2);
  const Octetos hdr = Relleno(3, 3);
  Equipo("oscilo_parte 7 cfg " + Hex(cfg) + "\noscilo_parte 7 dat " + Hex(dat) + "\noscilo_parte 7 hdr " + Hex(hdr) +
         "\noscilo_parte 8 dat \n");
  using Pide = bool (*)(SESION_INT*, PAR_EQ*, const uint8_t*, uint16_t, std::vector<uint8_t>*, int*);
  struct Caso {
    Pide pide;
    uint16_t numero;
    const char* tipo;
    Octetos esperado;
  };
  const Caso casos[] = {{PideCfgOsciloCP30_A179_INF100, 7, "cfg", cfg},
                        {PideDatOsciloCP30_A179_INF100, 7, "dat", dat},
                        {PideHdrOsciloCP30_A179_INF100, 7, "hdr", hdr},
                        {PideDatOsciloCP30_A179_INF100, 8, "dat", {}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    // The stale octet shows that the empty part of number 8 really clears the output and is still
    // a success.
    Octetos datos = {9};
    int too = -1;
    ASSERT_TRUE(c.pide(s(), e(), kHora, c.numero, &datos, &too));
    EXPECT_EQ(Hex(datos), Hex(c.esperado));
    EXPECT_EQ(too, 0);
    // Number (LSB first), time tag, kind, nine zeros.
    Octetos descriptor = {static_cast<uint8_t>(c.numero), 0};
    descriptor.insert(descriptor.end(), kHora, kHora + TAM_CP56TIME2A);
    descriptor.insert(descriptor.end(), c.tipo, c.tipo + 3);
    // Two octets of number, seven of time and three of kind make 12; the resize adds the nine
    // zeros up to 21.
    descriptor.resize(21, 0);
    EXPECT_EQ(Estado("recibido 100"), Hex(descriptor));
  }
}

TEST_F(OscilosCP30, CancelledDatIsEmptyAndTrue) {
  Equipo("oscilo_parte 7 dat " + Hex(Relleno(5000, 2)) + "\n");
  estado_.cancela_en = 3;
  Octetos datos = {9};
  int too = -1;
  // Cancelling is not a failure: the service returns true and drops the octets that had already
  // arrived. Callers must look at the data as well as the result.
  EXPECT_TRUE(PideDatOsciloCP30_A179_INF100(s(), e(), kHora, 7, &datos, &too));
  EXPECT_TRUE(datos.empty());
}

TEST_F(OscilosCP30, RefusedDescriptorOrMissingPartFails) {
  Equipo("oscilo_parte 7 cfg 0102\n");
  Orden("rechaza 1 180 206");
  Octetos datos;
  int too = 0;
  // The device turns down the descriptor exchange, and its code 206 comes out through too.
  EXPECT_FALSE(PideCfgOsciloCP30_A179_INF100(s(), e(), kHora, 7, &datos, &too));
  EXPECT_EQ(too, 206);
  EXPECT_FALSE(PideCfgOsciloCP30_A179_INF100(s(), e(), kHora, 9, &datos, &too));  // none of number 9
  EXPECT_TRUE(datos.empty());
}

// --- parts by ASDU 229 ---

TEST_F(OscilosCP30, PartsByA229AreCheckedAgainstTheirBufferAndWhatArrived) {
  struct Caso {
    const char* nombre;
    int inf;
    std::string anunciada;
    std::size_t enviados;
    bool resultado;
  };
  // A "-" lets the relay announce the true length. An announced length beyond the buffer or beyond
  // what arrived fails, even by one octet (1000 against 999). A shorter one succeeds and cuts the
  // part: 10 announced of 40 sent gives the first 10.
  const Caso casos[] = {
      {"cfg", 0, "-", 900, true},
      {"dat", 1, "-", 3000, true},
      {"dat vacío", 1, "-", 0, true},
      {"cfg de 4194301", 0, "4194301", 200, false},
      {"cfg sobre su reserva", 0, "524229", 200, false},
      {"más que lo llegado", 0, "1000", 999, false},
      {"dat más que lo llegado", 1, "40", 10, false},
      {"menos que lo llegado", 1, "10", 40, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Octetos parte = Relleno(c.enviados, c.inf);
    Equipo("oscilo_a229 " + std::to_string(c.inf) + " " + c.anunciada + " " + Hex(parte) + "\n");
    Octetos datos = {9};
    int time_out = 0;
    const bool r = c.inf == 0 ? PideCfgOsciloCP30_A229(s(), e(), kHora, &datos, &time_out)
                              : PideDatOsciloCP30_A229(s(), e(), kHora, &datos, &time_out);
    EXPECT_EQ(r, c.resultado);
    const std::size_t n = c.anunciada == "-" ? c.enviados : std::stoul(c.anunciada);
    // The range is built for successful cases alone: with 1000 announced and 999 sent, its end
    // would lie past the end of parte.
    EXPECT_EQ(Hex(datos), c.resultado ? Hex(Octetos(parte.begin(), parte.begin() + static_cast<long>(n))) : "");
    EXPECT_EQ(time_out, 0);
  }
}

TEST_F(OscilosCP30, CancelledA229DataPartIsEmptyAndTrue) {
  Equipo("oscilo_a229 1 - " + Hex(Relleno(3000, 1)) + "\n");
  estado_.cancela_en = 2;
  Octetos datos = {9};
  // The null last argument also shows that the timeout output is optional in this service.
  EXPECT_TRUE(PideDatOsciloCP30_A229(s(), e(), kHora, &datos, nullptr));
  EXPECT_TRUE(datos.empty());
}

// --- XUM-kind records ---

void Pon16(Octetos& b, uint16_t v) {
  // Low octet first, as in the other multi-octet values of these records.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A record file of the XUM kind: request mask and flags, the line
// frequency, the two dates, then the device's record (from octet 50): octets
// nobody reads, the format at 62, its CT and VT ratios from 68 and the count
// of samples, then the samples (three analog values and the digital words).
struct RegistroXUM {
  uint16_t banderas = 0;
  uint32_t mascara = 1;
  uint16_t frecuencia = 50;
  std::string inicio = "03/01/24,00:00:00.010";
  std::string disparo = "03/01/24,00:00:00.050";
  int muestras = 40;
  int palabras = 11;

  Octetos Fichero() const {
    Octetos b;
    Pon16(b, banderas);
    Pon16(b, static_cast<uint16_t>(mascara));
    Pon16(b, static_cast<uint16_t>(mascara >> 16));
    Pon16(b, frecuencia);
    b.insert(b.end(), inicio.begin(), inicio.end());
    b.insert(b.end(), disparo.begin(), disparo.end());
    const Octetos d = Dispositivo();
    b.insert(b.end(), d.begin(), d.end());
    return b;
  }
  Octetos Dispositivo() const {
    // Offsets here are 50 less than in the file: the format at 12 is file octet 62, the five
    // ratios at 18 are octet 68, the count falls on 78 and the samples start at 80. The 0xEE
    // filler makes a read from a wrong place visible.
    Octetos b(12, 0xEE);
    Pon16(b, 38595);
    b.resize(18, 0xEE);
    for (int i = 0; i < 5; ++i) Pon16(b, 1);
    Pon16(b, static_cast<uint16_t>(muestras));
    for (int m = 0; m < muestras; ++m) {
      for (int v : {1000 + m, 0, 0}) Pon16(b, static_cast<uint16_t>(v));
      for (int w = 0; w < palabras; ++w) Pon16(b, 0);
    }
    return b;
  }
  Octetos Peticion() const {
    // The request puts the mask before the flags, the reverse of the file head, and its first two
    // octets do not appear in that head.
    Octetos p = {0xAB, 0xCD};
    Pon16(p, static_cast<uint16_t>(mascara));
    Pon16(p, static_cast<uint16_t>(mascara >> 16));
    Pon16(p, banderas);
    return p;
  }
};

// Adds a test configuration that supplies the oscillography folder. It is created after the link
// and released before it, so Carpeta and Ficheros work only between SetUp and TearDown.
class OscilosXUM : public OscilosCP30 {
 protected:
  void SetUp() override {
    OscilosCP30::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
  }
  void TearDown() override {
    cfg_.reset();
    OscilosCP30::TearDown();
  }
  std::filesystem::path Carpeta() const { return cfg_->cfg().GetPathOsc(); }
  std::vector<std::filesystem::path> Ficheros() const {
    std::vector<std::filesystem::path> f;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception, which matters after a test has removed it.
    for (const auto& e : std::filesystem::directory_iterator(Carpeta(), ec)) f.push_back(e.path());
    return f;
  }
  static Octetos LeeBinario(const std::filesystem::path& p) {
    // Stream iterators skip no whitespace and binary mode alters no octet, so the result can be
    // compared with what was sent. A file that cannot be opened reads as empty.
    std::ifstream f(p, std::ios::binary);
    return Octetos(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Pide(const RegistroXUM& r, const char* matricula, FICHEROS_OSCILO* f) {
    const Octetos p = r.Peticion();
    int time_out = 0;
    // The size passed is that of one sample: three analog words and the digital ones, so 11
    // digital words give 2 * 14 = 28 octets.
    return PideOsciloXUMCP30_A179_INF100(s(), e(), r.inicio.c_str(), r.disparo.c_str(), matricula, f, &time_out,
                                         p.data(), 2 * (3 + r.palabras), r.frecuencia);
  }
  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

TEST_F(OscilosXUM, RecordIsKeptAndConvertedByItsModelsKind) {
  struct Caso {
    const char* nombre;
    const char* matricula;  // rated current at 1, sub-model at 2, model number at 11
    int palabras;           // the digital words of the model's row
  };
  const Caso casos[] = {{"clase 3", "X1AXXXXXXXX3", 11}, {"neutro", "X5AXXXXXXXXA", 28}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Clears the previous case's record, so the count of one file below speaks for this case
    // alone.
    std::filesystem::remove_all(Carpeta());
    RegistroXUM r;
    r.palabras = c.palabras;
    Equipo("oscilo_xum " + Hex(r.Dispositivo()) + "\n");
    FICHEROS_OSCILO f;
    ASSERT_TRUE(Pide(r, c.matricula, &f));
    EXPECT_EQ(Estado("recibido 100"), Hex(r.Peticion()));
    EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "VANTOR");
    std::string error;
    const auto l = prueba::comtrade::Lee(std::string(f.cfg.begin(), f.cfg.end()),
                                         std::string(f.dat.begin(), f.dat.end()), &error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->estacion, "Oscilos VANTOR");
    ASSERT_EQ(l->muestras.size(), 40u);
    // The first analog value of sample m is 1000 + m, so the last of 40 samples must read 1039.
    EXPECT_EQ(l->muestras.back().analogicos[0], 1039);
    // Only the record file stays, as the device sent it behind its head.
    const auto quedan = Ficheros();
    // Must stop the test if no file is left, because the next lines use the first element.
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan[0].filename().string().substr(quedan[0].filename().string().size() - 6), "TK.osc");
    EXPECT_EQ(Hex(LeeBinario(quedan[0])), Hex(r.Fichero()));
  }
}

TEST_F(OscilosXUM, NoModelRowOrAFailedConversionKeepsTheRecordAndFails) {
  struct Caso {
    const char* nombre;
    const char* matricula;
    uint16_t frecuencia;
  };
  // The XUM family's code has "QMA" from its second character: no sub-model.
  const Caso casos[] = {{"QMA", "XQMAXXXXXXX3", 50}, {"frecuencia 0", "X1AXXXXXXXX3", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove_all(Carpeta());
    RegistroXUM r;
    r.frecuencia = c.frecuencia;
    Equipo("oscilo_xum " + Hex(r.Dispositivo()) + "\n");
    FICHEROS_OSCILO f;
    // False does not mean that nothing was stored: the three output files stay empty, but the raw
    // record remains in the folder with its head.
    EXPECT_FALSE(Pide(r, c.matricula, &f));
    EXPECT_TRUE(f.cfg.empty() && f.dat.empty() && f.hdr.empty());
    const auto quedan = Ficheros();
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(Hex(LeeBinario(quedan[0])), Hex(r.Fichero()));
  }
}

TEST_F(OscilosXUM, EmptyRecordOrBadArgumentsGiveNoFile) {
  Equipo("oscilo_xum \n");
  RegistroXUM r;
  FICHEROS_OSCILO f;
  // A record without octets counts as success, yet leaves neither output nor file.
  EXPECT_TRUE(Pide(r, "X1AXXXXXXXX3", &f));
  EXPECT_TRUE(f.dat.empty());
  EXPECT_TRUE(Ficheros().empty());
  r.inicio = "3/1/24,00:00:00.010";  // 19 characters
  EXPECT_FALSE(Pide(r, "X1AXXXXXXXX3", &f));
  const Octetos p = r.Peticion();
  // Uses the trigger date as the start too, because inicio has just been spoilt; the start date is
  // therefore not what makes this call fail.
  EXPECT_FALSE(PideOsciloXUMCP30_A179_INF100(s(), e(), r.disparo.c_str(), nullptr, "X1AXXXXXXXX3", &f, nullptr,
                                             p.data(), 6, 50));
  EXPECT_FALSE(PideOsciloXUMCP30_A179_INF100(s(), e(), r.disparo.c_str(), r.disparo.c_str(), "X1AXXXXXXXX3", &f,
                                             nullptr, nullptr, 6, 50));
  EXPECT_TRUE(Ficheros().empty());
}

// --- PUQ-kind records ---

// What the preparation reads of the device: its model code and, unless
// missing, its rated current.
class AjustesPrueba : public AjustesOsciloPUQ {
 public:
  explicit AjustesPrueba(bool con_nominal) : con_nominal_(con_nominal) {}
  std::string Matricula() const override { return "LPUQ0001"; }
  // Answers 1.0 to any setting name, and writes it even when returning false, so the return value
  // alone says whether the setting exists.
  bool ValorAjuste(const char*, float* valor) override {
    *valor = 1.0f;
    return con_nominal_;
  }
  bool PideAjustes() override { return true; }

 private:
  bool con_nominal_;
};

void Pon16En(Octetos& b, std::size_t en, uint16_t v) {
  b[en] = static_cast<uint8_t>(v);
  b[en + 1] = static_cast<uint8_t>(v >> 8);
}

// A whole record of 200 blocks: trigger 1 March 2024, 50 Hz, primaries 400
// and 50 A, pre-trigger 100 at ring position 50, 1600 samples; reading r of
// block k has IA = r.
Octetos RegistroPUQ() {
  // A head of 34 octets and 200 blocks of 66 make 13234 octets. The trigger date goes in twice, at
  // 0 and at 26.
  Octetos b(34 + 200 * 66, 0);
  const uint8_t fecha[] = {24, 3, 1, 0, 0, 0};
  std::copy(std::begin(fecha), std::end(fecha), b.begin());
  std::copy(std::begin(fecha), std::end(fecha), b.begin() + 26);
  Pon16En(b, 6, 10);
  // Each float is stored as two words, low word first: 50.0f is 0x42480000, so 0x0000 goes in at 8
  // and 0x4248 at 10.
  for (auto [en, v] : {std::pair<std::size_t, float>{8, 50.0f}, {12, 400.0f}, {16, 50.0f}}) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Pon16En(b, en, static_cast<uint16_t>(bits));
    Pon16En(b, en + 2, static_cast<uint16_t>(bits >> 16));
  }
  Pon16En(b, 20, 100);
  Pon16En(b, 22, 50);
  Pon16En(b, 24, 1600);
  Pon16En(b, 32, 200);
  for (int k = 0; k < 200; ++k) {
    const std::size_t bloque = 34 + static_cast<std::size_t>(k) * 66;
    // A block has 2 octets and then eight readings of 8 octets, with IA as the first word. Values
    // go up by 9 a block, so block 0 holds 1 to 8 and block 1 holds 10 to 17; a reading taken from
    // the wrong block or place changes the curve.
    for (int j = 1; j <= 8; ++j) Pon16En(b, bloque + 2 + static_cast<std::size_t>(j - 1) * 8, static_cast<uint16_t>(k * 9 + j));
  }
  return b;
}

// Takes over the folder helpers of the XUM fixture; its own Pide hides the inherited one.
class OscilosPUQ : public OscilosXUM {
 protected:
  bool Pide(bool con_nominal, FICHEROS_OSCILO* f) {
    AjustesPrueba ajustes(con_nominal);
    int time_out = 0;
    return PideOsciloPUQCP30_A179_INF102(s(), e(), &ajustes, 'A', 4, 16, kHora, f, &time_out);
  }
};

TEST_F(OscilosPUQ, RecordGivesItsThreeFilesAndStaysRaw) {
  const Octetos r = RegistroPUQ();
  Equipo("oscilo_puq - " + Hex(r) + "\n");
  FICHEROS_OSCILO f;
  ASSERT_TRUE(Pide(true, &f));
  const std::string hdr(f.hdr.begin(), f.hdr.end());
  EXPECT_EQ(hdr.rfind("LPUQ - Self Powered Relay / 1A", 0), 0u) << hdr;
  std::string error;
  const auto l = prueba::comtrade::Lee(std::string(f.cfg.begin(), f.cfg.end()), std::string(f.dat.begin(), f.dat.end()),
                                       &error);
  ASSERT_TRUE(l) << error;
  EXPECT_EQ(l->revision, 1999);
  EXPECT_EQ(l->dispositivo, "PUQ");
  // The 200 blocks of eight readings give 1600 samples. At 18 octets a sample, the number and the
  // time take four each, leaving ten for the values.
  EXPECT_EQ(f.dat.size(), 1600u * 18u);
  const auto quedan = Ficheros();
  ASSERT_EQ(quedan.size(), 1u);
  EXPECT_EQ(Hex(LeeBinario(quedan[0])), Hex(r));
}

TEST_F(OscilosPUQ, AnnouncedLengthIsCheckedAgainstTheBufferAndWhatArrived) {
  struct Caso {
    const char* nombre;
    std::string anunciada;
    std::size_t enviados;
    bool llega;  // the record reaches the folder (then the generators judge it)
  };
  const Caso casos[] = {
      {"26477", "26477", 100, false},
      {"8000 de 6000", "8000", 6000, false},
      {"8000 de 8000", "8000", 8000, true},
      {"6000 de 8000", "6000", 8000, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove_all(Carpeta());
    const Octetos r = Relleno(c.enviados, 3);
    Equipo("oscilo_puq " + c.anunciada + " " + Hex(r) + "\n");
    FICHEROS_OSCILO f;
    // The result is ignored on purpose: filler octets need not convert, and what matters is
    // whether the record got as far as the folder.
    Pide(true, &f);
    const auto quedan = Ficheros();
    ASSERT_EQ(quedan.size(), c.llega ? 1u : 0u);
    if (c.llega) {
      // Unlike the ASDU 229 parts, the record is not cut to the announced length: with 6000
      // announced and 8000 sent, all 8000 are kept.
      EXPECT_EQ(Hex(LeeBinario(quedan[0])), Hex(r));  // as it arrived
    }
  }
}

TEST_F(OscilosPUQ, FailedPreparationFailsTheServiceAndKeepsTheRecord) {
  const Octetos r = RegistroPUQ();
  Equipo("oscilo_puq - " + Hex(r) + "\n");
  FICHEROS_OSCILO f;
  // Without the rated current the preparation fails after the record has been stored, so the raw
  // file survives while the three outputs stay empty.
  EXPECT_FALSE(Pide(false, &f));
  EXPECT_TRUE(f.hdr.empty() && f.cfg.empty() && f.dat.empty());
  const auto quedan = Ficheros();
  ASSERT_EQ(quedan.size(), 1u);
  EXPECT_EQ(Hex(LeeBinario(quedan[0])), Hex(r));
}

TEST_F(OscilosPUQ, EmptyOrCancelledRecordIsTrueWithNothing) {
  Equipo("oscilo_puq - \n");
  FICHEROS_OSCILO f;
  EXPECT_TRUE(Pide(true, &f));
  EXPECT_TRUE(f.dat.empty());
  Equipo("oscilo_puq - " + Hex(RegistroPUQ()) + "\n");
  estado_.cancela_en = 2;
  EXPECT_TRUE(Pide(true, &f));
  EXPECT_TRUE(f.dat.empty());
  // Covers both requests above: neither the empty record nor the cancelled one may leave a file,
  // in contrast to a failed conversion.
  EXPECT_TRUE(Ficheros().empty());
  int time_out = 0;
  EXPECT_FALSE(PideOsciloPUQCP30_A179_INF102(s(), e(), nullptr, 'A', 4, 16, nullptr, &f, &time_out));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
