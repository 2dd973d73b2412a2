// A device's fault records end to end against the test relay: the request
// by ASDU 75 and 226 with its selection code, the three device forms brought
// to local records, records that cannot be, the non-standard magnitudes, and
// the made-up record of a simulated device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "model/falta_p30.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "protocol/faltas_p30.h"
#include "protocol/peticion_regs.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";
// Two records of format 1 (a start time and a unit block) at INF 22, by
// both ASDUs.
constexpr const char* kRegistrosFormatoUno =
    "formato 75 22 1 11\n"
    "registro 75 22 55 d1 1a 09 2e 03 18 03 00 00 00\n"
    "registro 75 22 3a 20 02 11 2f 03 18 01 00 00 00\n"
    "formato 226 22 1 11\n"
    "registro 226 22 55 d1 1a 09 2e 03 18 03 00 00 00\n"
    "registro 226 22 3a 20 02 11 2f 03 18 01 00 00 00\n";

// The fault forms of this test's profiles: the sample's format 1 (one unit
// block), format 127, format 5 (three unit blocks, two magnitudes, a
// trip-type field), format 6 (two unit blocks and pre-fault values without
// magnitudes) and format 7 (four unit blocks).
constexpr const char* kFormasFaltas =
    "# formatos de faltas\r\n5\r\n"
    "1\r\n2\r\nCP56TIME2A,FALHORAI,0\r\nBS32ARRAY,FALUNIDADES,0\r\n2\r\n0,1\r\n1,2\r\n"
    "127\r\n6\r\nCP56TIME2A,FALHORAI,0\r\nCP56TIME2A,FALHORAD,0\r\nCP56TIME2A,FALHORAF,0\r\n"
    "OS83ASCII,FALMAGNITUD,100\r\nR32IEEESTD754,FALMAGNITUD,3\r\nUI8,FALUNDISP,0\r\n0\r\n"
    "5\r\n10\r\nCP56TIME2A,FALHORAI,0\r\nBS32ARRAY,FALUNIDADES,0\r\nBS32ARRAY,FALUNIDADES,0\r\n"
    "BS32ARRAY,FALUNIDADES,0\r\nR32IEEESTD754,FALMAGPREFALTA,0\r\nR32IEEESTD754,FALMAGPOSFALTA,1\r\n"
    "R32IEEESTD754,FALMAGPREFALTA,0\r\nR32IEEESTD754,FALMAGPOSFALTA,2\r\nOS83ASCII,FALMAGNITUD,101\r\n"
    "CP56TIME2A,FALHORAF,0\r\n2\r\n16,1\r\n17,2\r\n"
    "6\r\n6\r\nCP56TIME2A,FALHORAI,0\r\nBS32ARRAY,FALUNIDADES,0\r\nBS32ARRAY,FALUNIDADES,0\r\n"
    "R32IEEESTD754,FALMAGPREFALTA,0\r\nR32IEEESTD754,FALMAGPREFALTA,0\r\nR32IEEESTD754,FALMAGPREFALTA,0\r\n0\r\n"
    "7\r\n5\r\nCP56TIME2A,FALHORAI,0\r\nBS32ARRAY,FALUNIDADES,0\r\nBS32ARRAY,FALUNIDADES,0\r\n"
    "BS32ARRAY,FALUNIDADES,0\r\nBS32ARRAY,FALUNIDADES,0\r\n0\r\n";

// Non-standard magnitudes: 7 scaled from 16 bits, 9 an enumeration (5 -> 0,
// 6 -> 1), 8 a date wider than its 4-octet field.
constexpr const char* kMagnitudesNoEstandar =
    "3\r\n7,FLOAT,UI16,OFFSETESCALADO,\"1.5,2\"\r\n9,INT,UI16,CONVERSIONENUMERADA,\"x,0,5,1,6\"\r\n"
    "8,HORA,CP56TIME2A,NULL,\"\"\r\n";

std::string Cambia(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

// Replaces what lies between the line that starts with `desde` and the line
// that starts with `hasta` (both kept, `desde` replaced too when asked).
std::string CambiaTramo(std::string texto, const std::string& desde, const std::string& hasta, const std::string& a) {
  const std::size_t i = texto.find(desde);
  const std::size_t f = i == std::string::npos ? i : texto.find(hasta, i);
  EXPECT_NE(f, std::string::npos) << desde;
  if (f != std::string::npos) texto.replace(i, f - i, a);
  return texto;
}

// A CP56Time2a of 2024 (the day of the week left 0).
std::vector<uint8_t> Etiqueta(int mes, int dia, int hora, int minuto, int ms) {
  return {static_cast<uint8_t>(ms & 0xFF), static_cast<uint8_t>(ms >> 8), static_cast<uint8_t>(minuto),
          static_cast<uint8_t>(hora),      static_cast<uint8_t>(dia),     static_cast<uint8_t>(mes), 24};
}

struct Octetos {
  std::vector<uint8_t> v;
  Octetos& u8(int x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Octetos& u16(int x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    return *this;
  }
  Octetos& u32(uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    return *this;
  }
  Octetos& f32(float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return u32(b);
  }
  Octetos& texto(const char* t) {
    for (const char* p = t; *p != '\0'; ++p) v.push_back(static_cast<uint8_t>(*p));
    return *this;
  }
  Octetos& mas(const std::vector<uint8_t>& b) {
    v.insert(v.end(), b.begin(), b.end());
    return *this;
  }
};

struct MagCP30 {
  int num;
  uint32_t prefalta;
  uint32_t falta;
};
struct GenCP30 {
  int num;
  uint32_t valor;
};

// A TPFICHEROCP30 record: three tags, the signals with their states (bit i
// of the state octets), the magnitudes and the general magnitudes.
std::vector<uint8_t> RegistroCP30(int minuto, const std::vector<int>& seniales, const std::vector<int>& activas,
                                  const std::vector<MagCP30>& mags, const std::vector<GenCP30>& gens) {
  Octetos o;
  o.mas(Etiqueta(3, 14, 9, minuto, 1500)).mas(Etiqueta(3, 14, 9, minuto, 1600)).mas(Etiqueta(3, 14, 9, minuto, 2700));
  o.u16(static_cast<int>(seniales.size()));
  for (int s : seniales) o.u16(s);
  std::vector<uint8_t> estados((seniales.size() + 7) / 8, 0);
  for (int a : activas) estados[static_cast<std::size_t>(a) / 8] |= static_cast<uint8_t>(1 << (a % 8));
  o.mas(estados).u16(static_cast<int>(mags.size()));
  for (const MagCP30& m : mags) o.u16(m.num).u32(m.prefalta).u32(m.falta);
  o.u16(static_cast<int>(gens.size()));
  for (const GenCP30& g : gens) o.u16(g.num).u32(g.valor);
  return o.v;
}

uint32_t Palabra(const uint8_t v[4]) {
  uint32_t r;
  std::memcpy(&r, v, 4);
  return r;
}
float Real(const uint8_t v[4]) {
  float r;
  std::memcpy(&r, v, 4);
  return r;
}
uint32_t Bits(float f) {
  uint32_t r;
  std::memcpy(&r, &f, 4);
  return r;
}

std::string Fecha(const FECHA_HORA& f) {
  char t[64];
  std::snprintf(t, sizeof t, "%04u-%02u-%02u %02u:%02u:%02u.%03u", f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo,
                f.milisegundos);
  return t;
}

// The device numbers of the sample's signals, in table order.
const std::vector<int> kSenialesMuestra = {1,   2,   3,   4,   5,   6,   7,   8,   101,  102,  103, 104, 105,
                                           106, 201, 202, 203, 204, 205, 206, 207, 208, 300, 301, 302, 303,
                                           2080, 2081};
constexpr int kArranque50 = 22;  // ARR50, class A, bit 16 of the pickup block
constexpr int kDisparo50 = 23;   // DISP50, class D, bit 17 of the trip block

// A fault request's outputs as the caller leaves them before the call.
struct Salida {
  REGFALTA_LOCAL* faltas = nullptr;
  int32_t n = -7;
  ~Salida() { delete[] faltas; }
  std::vector<REGFALTA_LOCAL> Registros() const {
    return faltas == nullptr ? std::vector<REGFALTA_LOCAL>{}
                             : std::vector<REGFALTA_LOCAL>(faltas, faltas + std::max(n, 0));
  }
};

PETICION_REGS Peticion(int32_t modo) {
  PETICION_REGS p;
  p.modo = modo;
  return p;
}

class FaltasP30 : public prueba::EquipoRele {
 protected:
  // A copy of the sample profile whose fault kind is of `forma`, asked by
  // `asdu` (75, or 3 for 226), with this test's fault forms and
  // non-standard magnitudes; `modelo` replaces the sample's model code.
  std::string Perfil(const std::string& forma, int asdu, const std::string& modelo = "LPDF7200") {
    std::string t = prueba::LeeFichero(kPerfilMuestra);
    t = CambiaTramo(t, "# registros de faltas", "# oscilos",
                    "# registros de faltas\r\n1\r\n\"FALTAS\",REGFALTAS,REGFALTASPPR," + forma + "," +
                        std::to_string(asdu) + ",22\r\n");
    t = CambiaTramo(t, "# formatos de faltas", "# ajustes del equipo", kFormasFaltas);
    t = CambiaTramo(t, "# magnitudes no est", "# formatos de sucesos",
                    std::string("# magnitudes no estandar\r\n") + kMagnitudesNoEstandar);
    t = Cambia(t, "\r\nLPDF7200,4,", "\r\n" + modelo + ",4,");
    const std::string path = (dir() / ("LPDF7200_faltas_" + forma + ".prp")).string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  // The relay plays a device of that profile with these records of the
  // ASDU's INF 22 and format.
  void Inicia(const std::string& perfil, int asdu, int formato, std::size_t tam,
              const std::vector<std::vector<uint8_t>>& registros, const std::string& lineas = "") {
    std::string d =
        "formato " + std::to_string(asdu) + " 22 " + std::to_string(formato) + " " + std::to_string(tam) + "\n";
    for (const auto& r : registros) d += "registro " + std::to_string(asdu) + " 22 " + Hex(r) + "\n";
    Arranca(Descripcion(perfil, d + lineas), perfil);
    host().Clear();
  }

  bool Pide(Salida* s, int32_t modo = 0) {
    AsdusRecibidos();
    return p30().PideFaltas("FALTAS", 1, Peticion(modo), &s->faltas, &s->n);
  }

  std::vector<std::string> Cajas() {
    std::vector<std::string> v;
    for (const auto& c : host().boxes()) v.push_back(c.text);
    return v;
  }
  bool HayCaja(const std::string& texto) {
    for (const std::string& c : Cajas()) {
      if (c.find(texto) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FaltasP30, SampleDeviceRecordsOfFormatOneArriveByBothAsdus) {
  // The sample device's two records: a start time and a unit block that,
  // alone in its format, is not the device's own block.
  for (const int asdu : {75, 226}) {
    SCOPED_TRACE(asdu);
    const std::string perfil = Perfil("TPFICHEROPRO", asdu == 75 ? 75 : 3);
    Arranca(Descripcion(perfil, kRegistrosFormatoUno), perfil);
    host().Clear();
    Salida s;
    ASSERT_TRUE(Pide(&s));
    ASSERT_EQ(s.n, 2);
    const auto r = s.Registros();
    EXPECT_EQ(Fecha(r[0].inicio_falta), "2024-03-14 09:26:53.589");
    EXPECT_EQ(Fecha(r[1].inicio_falta), "2024-03-15 17:02:08.250");
    for (const REGFALTA_LOCAL& f : r) {
      EXPECT_EQ(Fecha(f.orden_disparo), "2000-00-00 00:00:00.000");  // a tag of zeros
      ASSERT_EQ(f.num_seniales, kSenialesMuestra.size());
      for (std::size_t i = 0; i < kSenialesMuestra.size(); ++i) {
        EXPECT_EQ(f.seniales[i].num_senial, kSenialesMuestra[i]);
        EXPECT_EQ(f.seniales[i].estado, 0);
      }
      EXPECT_EQ(f.num_mags, 0u);
      EXPECT_EQ(f.num_mags_gen, 0u);
    }
    EXPECT_TRUE(HayCaja("cont_bloques_bits == 3"));
    const auto asdus = AsdusRecibidos();
    ASSERT_EQ(asdus.size(), 2u);
    EXPECT_EQ(Hex(asdus[0]), Hex(Octetos().u8(asdu).u8(0x81).u8(asdu).u8(1).u8(254).u8(22).u8(133).mas(
                                     std::vector<uint8_t>(14, 0)).v));
    EXPECT_EQ(asdus[1][0], 69);
    equipo_en_rele_.Cierra();
  }
}

TEST_F(FaltasP30, FixedFormRecordsBecomeLocalRecords) {
  // Nine signals (signal 8 is bit 0 of the second state octet), two
  // magnitudes and two general magnitudes, copied as the device sent them.
  const auto r1 = RegistroCP30(30, {1, 2, 3, 4, 5, 6, 7, 8, 300}, {0, 7, 8}, {{1, 0x11111111, 0x22222222}, {3, 5, 6}},
                               {{100, Bits(4.0F)}, {101, 7}});
  const auto r2 = RegistroCP30(31, {301}, {0}, {}, {});
  for (const int asdu : {75, 226}) {
    SCOPED_TRACE(asdu);
    const std::string perfil = Perfil("TPFICHEROCP30", asdu == 75 ? 75 : 3);
    // Records of the size of the longer one: the shorter one is padded.
    std::vector<uint8_t> corto = r2;
    corto.resize(r1.size(), 0xEE);
    Inicia(perfil, asdu, 0, r1.size(), {r1, corto});
    Salida s;
    ASSERT_TRUE(Pide(&s));
    ASSERT_EQ(s.n, 2);
    const auto r = s.Registros();
    EXPECT_EQ(Fecha(r[0].inicio_falta), "2024-03-14 09:30:01.500");
    EXPECT_EQ(Fecha(r[0].orden_disparo), "2024-03-14 09:30:01.600");
    EXPECT_EQ(Fecha(r[0].fin_falta), "2024-03-14 09:30:02.700");
    ASSERT_EQ(r[0].num_seniales, 9u);
    const int estados[] = {1, 0, 0, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(r[0].seniales[i].num_senial, i < 8 ? i + 1 : 300) << i;
      EXPECT_EQ(r[0].seniales[i].estado, estados[i]) << i;
    }
    ASSERT_EQ(r[0].num_mags, 2u);
    EXPECT_EQ(r[0].mags[0].num_mag, 1);
    EXPECT_EQ(Palabra(r[0].mags[0].prefalta), 0x11111111u);
    EXPECT_EQ(Palabra(r[0].mags[0].falta), 0x22222222u);
    EXPECT_EQ(r[0].mags[1].num_mag, 3);
    ASSERT_EQ(r[0].num_mags_gen, 2u);
    EXPECT_EQ(r[0].mags_gen[0].num_mag, 100);
    EXPECT_EQ(Real(r[0].mags_gen[0].valor), 4.0F);  // the fixed form carries no phase codes
    EXPECT_EQ(Palabra(r[0].mags_gen[1].valor), 7u);
    // Entries beyond the counts are zero.
    EXPECT_EQ(r[0].seniales[9].num_senial, 0);
    EXPECT_EQ(r[0].mags[2].num_mag, 0);
    EXPECT_EQ(r[1].num_seniales, 1u);
    EXPECT_EQ(r[1].seniales[0].num_senial, 301);
    EXPECT_EQ(r[1].seniales[0].estado, 1);
    EXPECT_EQ(r[1].num_mags + r[1].num_mags_gen, 0u);
    EXPECT_EQ(AsdusRecibidos()[0][0], asdu);
    equipo_en_rele_.Cierra();
  }
}

TEST_F(FaltasP30, Format127RecordsCarrySixGeneralEntries) {
  // The fault-type field holds a phase code: "CAN" is 9.0, "XYZ" 0.
  const auto registro = [](const char* fase, float i) {
    return Octetos()
        .mas(Etiqueta(5, 2, 1, 10, 100))
        .mas(Etiqueta(5, 2, 1, 10, 200))
        .mas(Etiqueta(5, 2, 1, 10, 900))
        .texto(fase)
        .f32(i)
        .u8(0xAB)
        .v;
  };
  const std::string perfil = Perfil("TPFICHEROCP127", 75);
  Inicia(perfil, 75, 127, 29, {registro("CAN", 812.5F), registro("XYZ", 3.0F)});
  Salida s;
  ASSERT_TRUE(Pide(&s));
  ASSERT_EQ(s.n, 2);
  const auto r = s.Registros();
  EXPECT_EQ(Fecha(r[0].inicio_falta), "2024-05-02 01:10:00.100");
  EXPECT_EQ(Fecha(r[0].orden_disparo), "2024-05-02 01:10:00.200");
  EXPECT_EQ(Fecha(r[0].fin_falta), "2024-05-02 01:10:00.900");
  const float tipos[] = {9.0F, 0.0F};
  const float corrientes[] = {812.5F, 3.0F};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(r[k].num_seniales, 0u);
    EXPECT_EQ(r[k].num_mags, 0u);
    ASSERT_EQ(r[k].num_mags_gen, 6u);
    EXPECT_EQ(r[k].mags_gen[0].num_mag, 100);
    EXPECT_EQ(Real(r[k].mags_gen[0].valor), tipos[k]);
    EXPECT_EQ(r[k].mags_gen[1].num_mag, 3);
    EXPECT_EQ(Real(r[k].mags_gen[1].valor), corrientes[k]);
    for (int i = 2; i < 6; ++i) {
      EXPECT_EQ(r[k].mags_gen[i].num_mag, 0);
      EXPECT_EQ(Palabra(r[k].mags_gen[i].valor), 0u);
    }
  }
}

TEST_F(FaltasP30, AnnouncedFormatRecordsTakeUnitBlocksAndMagnitudes) {
  // Format 5: the first unit block is not the device's; the second holds
  // the trip units (DISP50 at bit 17), the third the pickup units (ARR50 at
  // bit 16). The k-th pre-fault field goes with the k-th magnitude.
  const auto registro = [](uint32_t disparo, uint32_t arranque, const char* fase) {
    return Octetos()
        .mas(Etiqueta(1, 9, 8, 7, 6000))
        .u32(0xFFFFFFFF)
        .u32(disparo)
        .u32(arranque)
        .f32(1.0F)
        .f32(100.0F)
        .f32(2.0F)
        .f32(200.0F)
        .texto(fase)
        .mas(Etiqueta(1, 9, 8, 8, 0))
        .v;
  };
  const std::string perfil = Perfil("TPFICHEROPRO", 3);
  Inicia(perfil, 226, 5, 45, {registro(1u << 17, 1u << 16, "ABN"), registro(0, 1u << 16, "BC ")});
  Salida s;
  ASSERT_TRUE(Pide(&s));
  ASSERT_EQ(s.n, 2);
  const auto r = s.Registros();
  EXPECT_EQ(Fecha(r[0].inicio_falta), "2024-01-09 08:07:06.000");
  EXPECT_EQ(Fecha(r[0].fin_falta), "2024-01-09 08:08:00.000");
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(r[k].num_seniales, kSenialesMuestra.size());
    for (std::size_t i = 0; i < kSenialesMuestra.size(); ++i) {
      const int esperado = static_cast<int>(i) == kArranque50 || (k == 0 && static_cast<int>(i) == kDisparo50);
      EXPECT_EQ(r[k].seniales[i].num_senial, kSenialesMuestra[i]);
      EXPECT_EQ(r[k].seniales[i].estado, esperado) << i;
    }
    ASSERT_EQ(r[k].num_mags, 2u);
    EXPECT_EQ(r[k].mags[0].num_mag, 1);
    EXPECT_EQ(Real(r[k].mags[0].prefalta), 1.0F);
    EXPECT_EQ(Real(r[k].mags[0].falta), 100.0F);
    EXPECT_EQ(r[k].mags[1].num_mag, 2);
    EXPECT_EQ(Real(r[k].mags[1].prefalta), 2.0F);
    EXPECT_EQ(Real(r[k].mags[1].falta), 200.0F);
    ASSERT_EQ(r[k].num_mags_gen, 1u);
    EXPECT_EQ(r[k].mags_gen[0].num_mag, 101);  // the trip type
  }
  EXPECT_EQ(Real(r[0].mags_gen[0].valor), 7.0F);
  EXPECT_EQ(Real(r[1].mags_gen[0].valor), 5.0F);
  // Every signal that is not a unit of a block is reported, and the blocks
  // were complete.
  EXPECT_TRUE(HayCaja("p_rec_sens[i].clase_sen == 'A' || p_rec_sens[i].clase_sen == 'D'"));
  EXPECT_FALSE(HayCaja("cont_bloques_bits == 3"));
}

TEST_F(FaltasP30, UnitBlocksAndPreFaultFieldsOfIncompleteFormats) {
  struct Caso {
    int formato;
    std::size_t tam;
    std::vector<uint8_t> registro;
    bool disparo;        // DISP50's state
    bool arranque;       // ARR50's state
    const char* asercion;
  };
  const auto tag = Etiqueta(2, 2, 2, 2, 2);
  const Caso casos[] = {
      // Two blocks: the pickup block stays zero; three pre-fault values and
      // no magnitude give no magnitude entries.
      {6, 27, Octetos().mas(tag).u32(0xFFFFFFFF).u32(0xFFFFFFFF).f32(1).f32(2).f32(3).v, true, false,
       "cont_bloques_bits == 3"},
      // A fourth block is reported and left aside.
      {7, 23, Octetos().mas(tag).u32(0).u32(1u << 17).u32(1u << 16).u32(0).v, true, true, "FALSE"},
  };
  const std::string perfil = Perfil("TPFICHEROPRO", 75);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.formato);
    Inicia(perfil, 75, c.formato, c.tam, {c.registro});
    Salida s;
    ASSERT_TRUE(Pide(&s));
    ASSERT_EQ(s.n, 1);
    EXPECT_EQ(s.faltas[0].seniales[kDisparo50].estado, c.disparo);
    EXPECT_EQ(s.faltas[0].seniales[kArranque50].estado, c.arranque);
    EXPECT_EQ(s.faltas[0].num_mags, 0u);
    EXPECT_TRUE(HayCaja(c.asercion));
    equipo_en_rele_.Cierra();
  }
}

TEST_F(FaltasP30, AnUnknownAnnouncedFormatDropsEveryRecord) {
  const std::string perfil = Perfil("TPFICHEROPRO", 75);
  Inicia(perfil, 75, 9, 11, {Bytes("55 d1 1a 09 2e 03 18 03 00 00 00"), Bytes("55 d1 1a 09 2e 03 18 03 00 00 00")});
  Salida s;
  EXPECT_FALSE(Pide(&s));
  EXPECT_EQ(s.faltas, nullptr);
  EXPECT_EQ(s.n, -7);
  ERROR_P30 e;
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_FALTAS_PPRi_PPR0);
  EXPECT_EQ(e.detalle[0], 9);
  const TEXTOS_ERROR_P30 textos = FormateaErrorProtocolo(e);
  EXPECT_EQ(textos.principal, "Faltas: no se puede convertir de PPRi a PRP0");
  EXPECT_EQ(textos.detalles[DET_ERR_DETALLE1], "PPR: 9");
}

TEST_F(FaltasP30, SelectionCodesOfEveryMode) {
  // Each mode as the relay receives it: the selection code and the two time
  // tags, or nothing at all and code 37.
  const std::string perfil = Perfil("TPFICHEROCP30", 75);
  Inicia(perfil, 75, 0, 27, {RegistroCP30(1, {}, {}, {}, {})});
  const std::string ceros = Hex(std::vector<uint8_t>(14, 0));
  for (int32_t modo = 0; modo < 16; ++modo) {
    SCOPED_TRACE(modo);
    PETICION_REGS p = Peticion(modo);
    p.desde = FECHA_HORA{2024, 3, 15, 10, 20, 30, 0, 400, 0, 0};
    p.hasta = FECHA_HORA{2024, 3, 16, 0, 0, 1, 0, 0, 0, 0};
    AsdusRecibidos();
    LimpiaErrorP30();
    Salida s;
    const bool r = p30().PideFaltas("FALTAS", 1, p, &s.faltas, &s.n);
    const auto asdus = AsdusRecibidos();
    std::string esperado;
    switch (modo) {
      case 0: esperado = "85 " + ceros; break;
      case 3: esperado = "85 c0 76 14 0a cf 03 18 e8 03 00 00 f0 03 18"; break;
      case 8: esperado = "84 " + ceros; break;
      case 9: esperado = "82 " + ceros; break;
      case 10: esperado = "83 " + ceros; break;
      default: break;
    }
    if (esperado.empty()) {
      EXPECT_FALSE(r);
      EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PETICIONFALTASINCOMPATIBLE);
      EXPECT_TRUE(asdus.empty());
      EXPECT_EQ(s.faltas, nullptr);
      continue;
    }
    EXPECT_TRUE(r);
    // The device gives its pending record once, and none of its records lies
    // between those dates.
    if (modo == 0 || modo == 8) {
      EXPECT_EQ(s.n, 1);
    }
    ASSERT_FALSE(asdus.empty());
    EXPECT_EQ(Hex(asdus[0]), "4b 81 4b 01 fe 16 " + esperado);
  }
}

TEST_F(FaltasP30, RequestsThatDoNotReachTheRecords) {
  const std::string perfil = Perfil("TPFICHEROCP30", 75);
  const auto registro = RegistroCP30(1, {}, {}, {}, {});
  Inicia(perfil, 75, 0, registro.size(), {registro});
  struct Caso {
    const char* nombre;
    const char* orden;         // given to the relay before the request
    const char* tipo;          // the record kind asked
    bool resultado;
    int codigo;
    std::size_t asdus;         // frames the relay received
  };
  const Caso casos[] = {
      {"busy device", "ocupadoequipo 1 1", "FALTAS", true, ERR_TAREA_NO_COMPLETADA, 1},
      {"unknown kind", nullptr, "NO_HAY", false, ERR_FICHEROCP_NO_ENCONTRADO, 0},
      {"a setting's name", nullptr, "GEN_FREC", false, ERR_FICHEROCP_NO_ENCONTRADO, 0},
      // The busy device's read owes nothing (its answer is asked again):
      // the request goes, and the silent device leaves the link lost.
      {"silence", "silencio 100", "FALTAS", false, ERR_NOCONEXION, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.orden != nullptr) Orden(c.orden);
    LimpiaErrorP30();
    AsdusRecibidos();
    Salida s;
    EXPECT_EQ(p30().PideFaltas(c.tipo, 1, Peticion(0), &s.faltas, &s.n), c.resultado);
    EXPECT_EQ(ObtenErrorP30()->codigo, c.codigo);
    EXPECT_EQ(s.faltas, nullptr);
    EXPECT_EQ(s.n, -7);
    EXPECT_EQ(AsdusRecibidos().size(), c.asdus);
  }
  // A record cut by the answer's end: the service refuses the answer.
  std::vector<uint8_t> cortado = registro;
  cortado.pop_back();
  equipo_en_rele_.Cierra();
  Inicia(perfil, 75, 0, registro.size(), {registro, cortado});
  Salida s;
  EXPECT_FALSE(Pide(&s));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PETICIONFALTAS);
  EXPECT_EQ(s.faltas, nullptr);

  // Without a connection nothing is asked.
  p30().CierraConexion();
  EXPECT_FALSE(Pide(&s));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
}

TEST_F(FaltasP30, RecordsBeyondTheirRoomAreLeftOutAndTheOthersArrive) {
  // Signals beyond 512, magnitudes beyond 256, general magnitudes beyond
  // 128, and both lists full.
  std::vector<int> seniales(513);
  for (int i = 0; i < 513; ++i) seniales[static_cast<std::size_t>(i)] = i + 1;
  const auto mags = [](int n) { return std::vector<MagCP30>(static_cast<std::size_t>(n), MagCP30{4, 1, 2}); };
  const auto gens = [](int n) { return std::vector<GenCP30>(static_cast<std::size_t>(n), GenCP30{5, 3}); };
  std::vector<std::vector<uint8_t>> registros = {
      RegistroCP30(1, seniales, {512}, {}, {}),
      RegistroCP30(2, {}, {}, mags(257), {}),
      RegistroCP30(3, {}, {}, {}, gens(129)),
      RegistroCP30(4, std::vector<int>(seniales.begin(), seniales.end() - 1), {511}, mags(256), gens(128)),
  };
  std::size_t tam = 0;
  for (const auto& r : registros) tam = std::max(tam, r.size());
  for (auto& r : registros) r.resize(tam, 0);
  const std::string perfil = Perfil("TPFICHEROCP30", 3);
  Inicia(perfil, 226, 0, tam, registros);
  Salida s;
  EXPECT_FALSE(Pide(&s));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_FALTAS_PPRi_PPR0);
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 0);
  ASSERT_EQ(s.n, 1);
  const REGFALTA_LOCAL& f = s.faltas[0];
  EXPECT_EQ(f.inicio_falta.minuto, 4);
  EXPECT_EQ(f.num_seniales, 512u);
  EXPECT_EQ(f.seniales[511].num_senial, 512);
  EXPECT_EQ(f.seniales[511].estado, 1);
  EXPECT_EQ(f.seniales[510].estado, 0);
  EXPECT_EQ(f.num_mags, 256u);
  EXPECT_EQ(f.mags[255].num_mag, 4);
  EXPECT_EQ(Palabra(f.mags[255].falta), 2u);
  EXPECT_EQ(f.num_mags_gen, 128u);
  EXPECT_EQ(Palabra(f.mags_gen[127].valor), 3u);
}

// A record cut at every length, in a buffer of exactly its octets: every cut
// is refused without a read past it.
TEST_F(FaltasP30, RecordsCutAtEveryLengthAreRefused) {
  struct Forma {
    const char* forma;
    int32_t formato;
    std::vector<uint8_t> registro;
  };
  const std::vector<Forma> formas = {
      {"TPFICHEROCP30", 0, RegistroCP30(1, {1, 2, 3}, {1}, {{1, 2, 3}}, {{4, 5}})},
      {"TPFICHEROCP127", 127, Octetos().mas(Etiqueta(1, 1, 1, 1, 1)).mas(Etiqueta(1, 1, 1, 1, 1)).mas(
                                   Etiqueta(1, 1, 1, 1, 1)).texto("AN ").f32(1).u8(0).v},
      {"TPFICHEROPRO", 5, std::vector<uint8_t>(45, 0x20)},
  };
  for (const Forma& f : formas) {
    SCOPED_TRACE(f.forma);
    Arranca(Descripcion(Perfil(f.forma, 75)), Perfil(f.forma, 75));
    host().Clear();
    const int32_t tipo = claves_p30::DameTipoAjuste(f.forma);
    for (std::size_t n = 1; n <= f.registro.size(); ++n) {
      auto buffer = std::make_unique<uint8_t[]>(n);
      std::memcpy(buffer.get(), f.registro.data(), n);
      std::vector<REGFALTA_LOCAL> faltas;
      LimpiaErrorP30();
      const bool r = p30().ConvierteRegistrosFaltas(buffer.get(), n, f.registro.size(), tipo, f.formato, faltas);
      EXPECT_EQ(r, n == f.registro.size()) << n;
      EXPECT_EQ(faltas.size(), n == f.registro.size() ? 1u : 0u) << n;
      if (n < f.registro.size()) {
        EXPECT_EQ(ObtenErrorP30()->codigo, ERR_FALTAS_PPRi_PPR0) << n;
      }
    }
    equipo_en_rele_.Cierra();
  }
}

TEST_F(FaltasP30, NonStandardMagnitudesConvertInThreePasses) {
  // On the sample's kind and on a device of a third kind alike: magnitude 7
  // is scaled, 9 enumerated (6 -> 1, 7 no option), 8 wider than its field; the others stay.
  const auto registro = RegistroCP30(1, {}, {}, {{7, 10, 20}, {9, 6, 7}, {1, 0x3F800000, 0x40000000}},
                                     {{7, 0}, {8, 0xAABBCCDD}, {100, 0x12345678}});
  struct Caso {
    const char* modelo;
    int32_t tipo_equipo;
  };
  for (const Caso c : {Caso{"LPDF7200", TIPO_SEF}, Caso{"WUD72000", TIPO_HAZ}}) {
    SCOPED_TRACE(c.modelo);
    Inicia(Perfil("TPFICHEROCP30", 75, c.modelo), 75, 0, registro.size(), {registro, registro});
    ASSERT_NE(ld(), nullptr);
    EXPECT_EQ(ld()->tipo_equipo, c.tipo_equipo);
    Salida s;
    EXPECT_FALSE(Pide(&s));
    ASSERT_EQ(s.n, 2);
    for (int k = 0; k < 2; ++k) {
      const REGFALTA_LOCAL& f = s.faltas[k];
      EXPECT_EQ(Real(f.mags_gen[0].valor), 3.0F);   // (0 + 1.5) * 2
      EXPECT_EQ(Palabra(f.mags_gen[1].valor), 0u);  // too wide: nothing converts
      EXPECT_EQ(Palabra(f.mags_gen[2].valor), 0x12345678u);
      EXPECT_EQ(Real(f.mags[0].prefalta), 23.0F);
      EXPECT_EQ(Real(f.mags[0].falta), 43.0F);
      EXPECT_EQ(Palabra(f.mags[1].prefalta), 1u);  // 6 is option 1
      EXPECT_EQ(Palabra(f.mags[1].falta), 0u);     // 7 is no option
      EXPECT_EQ(Palabra(f.mags[2].prefalta), 0x3F800000u);
      EXPECT_EQ(f.mags[1].num_mag, 9);
    }
    // The last value that failed: the fault value of magnitude 9, in the
    // third pass.
    ERROR_P30 e;
    EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_MAGNITUD_NO_ESTANDAR);
    EXPECT_EQ(e.valor, 9);
    EXPECT_EQ(e.detalle[0], ID_INT);
    EXPECT_EQ(e.detalle[1], ID_UI16);
    equipo_en_rele_.Cierra();
  }
}

TEST_F(FaltasP30, SimulatedDeviceRecordHoldsEveryFieldOfTheForms) {
  const std::string perfil = Perfil("TPFICHEROPRO", 75);
  Arranca(Descripcion(perfil, kRegistrosFormatoUno), perfil);
  host().Clear();
  Salida s;
  ASSERT_TRUE(p30().ObtenBitsSeniales("FALTAS", 1, Peticion(0), &s.faltas, &s.n));
  ASSERT_EQ(s.n, 1);
  const REGFALTA_LOCAL& f = s.faltas[0];
  EXPECT_EQ(Fecha(f.inicio_falta), "0005-05-05 05:05:05.005");
  EXPECT_EQ(Fecha(f.orden_disparo), "0005-05-05 05:05:05.005");
  EXPECT_EQ(Fecha(f.fin_falta), "0005-05-05 05:05:05.005");
  // Two magnitudes of format 5; five pre-fault values (two of format 5,
  // three of format 6) fill the first five pre-fault slots.
  ASSERT_EQ(f.num_mags, 2u);
  EXPECT_EQ(f.mags[0].num_mag, 1);
  EXPECT_EQ(f.mags[1].num_mag, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Real(f.mags[i].falta), 3.5F);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Real(f.mags[i].prefalta), 3.5F) << i;
  EXPECT_EQ(Palabra(f.mags[5].prefalta), 0u);
  // General fields: 100 and 3 of format 127, 101 of format 5; a 3-octet field
  // takes the float's first three octets.
  ASSERT_EQ(f.num_mags_gen, 3u);
  EXPECT_EQ(f.mags_gen[0].num_mag, 100);
  EXPECT_EQ(Palabra(f.mags_gen[0].valor), Bits(3.5F) & 0x00FFFFFFu);
  EXPECT_EQ(Real(f.mags_gen[1].valor), 3.5F);
  EXPECT_EQ(f.mags_gen[2].num_mag, 101);
  ASSERT_EQ(f.num_seniales, kSenialesMuestra.size());
  for (std::size_t i = 0; i < kSenialesMuestra.size(); ++i) {
    EXPECT_EQ(f.seniales[i].num_senial, kSenialesMuestra[i]);
    EXPECT_EQ(f.seniales[i].estado, 1);
  }
  // Ten unit blocks in all forms: the fourth and later are reported.
  EXPECT_TRUE(HayCaja("cont_bloques_bits == 3"));
  EXPECT_TRUE(AsdusRecibidos().empty());
}

TEST_F(FaltasP30, FacadeClearsTheArrayAndAnswersWithoutObject) {
  const std::string perfil = Perfil("TPFICHEROPRO", 75);
  Arranca(Descripcion(perfil, kRegistrosFormatoUno), perfil);
  host().Clear();
  Salida s;
  s.faltas = new REGFALTA_LOCAL[1]();
  REGFALTA_LOCAL* anterior = s.faltas;
  ASSERT_TRUE(PideFaltasP30(&sesion_, &equipo_, "FALTAS", Peticion(0), &s.faltas, &s.n));
  EXPECT_EQ(s.n, 2);
  delete[] anterior;
  delete[] s.faltas;
  s.faltas = nullptr;
  s.n = -7;
  ASSERT_TRUE(ObtenBitsSenialesP30(&sesion_, &equipo_, "FALTAS", Peticion(0), &s.faltas, &s.n));
  EXPECT_EQ(s.n, 1);
  delete[] s.faltas;
  s.faltas = nullptr;

  // A request that finds no records leaves the count 0.
  Orden("ocupadoequipo 1 1");
  s.n = -7;
  EXPECT_TRUE(PideFaltasP30(&sesion_, &equipo_, "FALTAS", Peticion(0), &s.faltas, &s.n));
  EXPECT_EQ(s.n, 0);
  EXPECT_EQ(s.faltas, nullptr);

  PAR_EQ sin_objeto;
  REGFALTA_LOCAL otro{};
  s.faltas = &otro;
  s.n = -7;
  EXPECT_FALSE(PideFaltasP30(&sesion_, &sin_objeto, "FALTAS", Peticion(0), &s.faltas, &s.n));
  EXPECT_EQ(s.faltas, nullptr);
  EXPECT_EQ(s.n, -7);
  s.faltas = &otro;
  EXPECT_FALSE(ObtenBitsSenialesP30(&sesion_, &sin_objeto, "FALTAS", Peticion(0), &s.faltas, &s.n));
  EXPECT_EQ(s.faltas, nullptr);
  EXPECT_EQ(s.n, -7);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
