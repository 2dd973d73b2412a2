// The device's historical records end to end against the test relay: the
// selection on the wire, the band records, records in the normalised format
// and in the profile's own forms, the magnitude numbers made local by device
// kind, and the records that cannot be converted (cut, too many entries,
// fields too wide) left out while the others arrive.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "model/logical_device.h"
#include "model/registros_historicos.h"
#include "model/tipos.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/peticion_regs.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";

// The sample's historical forms and items lie between these headings.
constexpr const char* kFormasMuestra = "# formatos de hist";
constexpr const char* kFinFormasMuestra = "# formatos de faltas";
constexpr const char* kItemsMuestra = "# registros hist";
constexpr const char* kFinItemsMuestra = "# registros de faltas";

// This test's forms. 1: the sample's (a time tag and a maximum, never a
// pair). 2: a time tag and three pairs, 31 octets. 3: a time tag and 17
// pairs, one more than a record holds. 4: a time tag of 8 octets. 5: a
// maximum of 6 octets. 6: narrow values before the time tag, 11 octets.
std::string FormasPrueba() {
  std::string t = "\r\n6\r\n";
  t += "1\r\n2\r\nCP56TIME2A,HISHORA,0,0,0,0\r\nR32IEEESTD754,HISMAXMAGNITUD,1,2,3,4\r\n";
  t += "2\r\n7\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n"
       "R32IEEESTD754,HISMAXMAGNITUD,1,2,3,4\r\nR32IEEESTD754,HISMINMAGNITUD,1,2,3,4\r\n"
       "R32IEEESTD754,HISMAXMAGNITUD,2054,2055,255,-1\r\nR32IEEESTD754,HISMINMAGNITUD,2054,2055,255,-1\r\n"
       "R32IEEESTD754,HISMAXMAGNITUD,7,-1,-1,-1\r\nR32IEEESTD754,HISMINMAGNITUD,7,-1,-1,-1\r\n";
  t += "3\r\n35\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n";
  for (int i = 0; i < 17; ++i) {
    t += "R32IEEESTD754,HISMAXMAGNITUD," + std::to_string(i) + ",0,0,0\r\n";
    t += "R32IEEESTD754,HISMINMAGNITUD," + std::to_string(i) + ",0,0,0\r\n";
  }
  t += "4\r\n3\r\nBYTE8ARRAY,HISHORA,0,0,0,0\r\n"
       "R32IEEESTD754,HISMAXMAGNITUD,1,0,0,0\r\nR32IEEESTD754,HISMINMAGNITUD,1,0,0,0\r\n";
  t += "5\r\n3\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n"
       "BYTE6ARRAY,HISMAXMAGNITUD,1,0,0,0\r\nR32IEEESTD754,HISMINMAGNITUD,1,0,0,0\r\n";
  t += "6\r\n3\r\nUI16,HISMAXMAGNITUD,3,9,-1,-1\r\nUI16,HISMINMAGNITUD,3,9,-1,-1\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n";
  return t;
}

// The historical kinds of this test: the sample's at INF 21, one of the
// device's own format at INF 23 and one of a kind no historical takes.
constexpr const char* kItemsPrueba =
    "\r\n3\r\n\"HISTORICOS\",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP30,2,21\r\n"
    "\"HIST_PRO\",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROPRO,2,23\r\n"
    "\"HIST_127\",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP127,2,24\r\n";

// The band record of the sample device (63 octets at INF 247).
constexpr const char* kBandas =
    "formato 78 247 0 63\n"
    "registro 78 247 fc 53 0f 0a 0e 03 18 02 01 00 03 00 02 00 01 e8 03 00 00 90 01 02 d0 07 00 00 91 01 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";

// 2024-03-15 (a Friday) 10:20:30.250 and 2024-03-16 23:59:59.999 as time
// tags.
constexpr const char* kHora = "2a 76 14 0a cf 03 18";
constexpr const char* kHora2 = "5f ea 3b 17 f0 03 18";

// The text after the line of the heading `de`, up to the heading `hasta`,
// becomes `a` (which starts and ends with a line break).
std::string Cambia(std::string texto, const std::string& de, const std::string& hasta, const std::string& a) {
  const std::size_t p = texto.find(de);
  const std::size_t inicio = p == std::string::npos ? p : texto.find("\r\n", p);
  const std::size_t fin = inicio == std::string::npos ? inicio : texto.find(hasta, inicio);
  EXPECT_NE(fin, std::string::npos) << de;
  if (fin != std::string::npos) texto.replace(inicio, fin - inicio, a);
  return texto;
}

std::string Float(float f) {
  const uint32_t b = std::bit_cast<uint32_t>(f);
  const std::vector<uint8_t> v = {static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
                                  static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 24)};
  return Hex(v);
}

std::string N16(int v) {
  const std::vector<uint8_t> b = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return Hex(b);
}

struct Entrada {
  int mags[4];
  float maximo;
  float minimo;
};

// A normalised record: its time tag, a count and its entries.
std::string Ppr0(const char* hora, int n, const std::vector<Entrada>& entradas) {
  std::string t = std::string(hora) + " " + Hex(std::vector<uint8_t>{static_cast<uint8_t>(n)});
  for (const Entrada& e : entradas) {
    for (int m : e.mags) t += " " + N16(m);
    t += " " + Float(e.maximo) + " " + Float(e.minimo);
  }
  return t;
}

// A record of form 2: the time tag and the three pairs' values.
std::string Forma2(const char* hora, float a, float b, float c, float d, float e, float f) {
  return std::string(hora) + " " + Float(a) + " " + Float(b) + " " + Float(c) + " " + Float(d) + " " + Float(e) +
         " " + Float(f);
}

std::string Registros(int inf, int formato, int tam, const std::vector<std::string>& registros) {
  const std::string i = std::to_string(inf);
  std::string t = "formato 78 " + i + " " + std::to_string(formato) + " " + std::to_string(tam) + "\n";
  for (const std::string& r : registros) t += "registro 78 " + i + " " + r + "\n";
  return t;
}

// The four numbers of an entry.
std::vector<int> Numeros(const MAGNITUD_HISTORICOS& e) {
  return {e.num_mags[0], e.num_mags[1], e.num_mags[2], e.num_mags[3]};
}

// What one request gave.
struct Resultado {
  bool ok = false;
  std::vector<REGHISTORICOS> registros;
  bool con_array = false;
  int32_t n = -7;
  ERROR_P30 error;
};

class HistoricosP30 : public prueba::EquipoRele {
 protected:
  // A copy of the sample profile with this test's forms and items.
  std::string Perfil() {
    std::string t = prueba::LeeFichero(kPerfilMuestra);
    t = Cambia(t, kFormasMuestra, kFinFormasMuestra, FormasPrueba());
    t = Cambia(t, kItemsMuestra, kFinItemsMuestra, kItemsPrueba);
    const std::string path = (dir() / "LPDF7200_historicos.prp").string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  // The relay plays a device of this test's profile with these lines.
  void Inicia(const std::string& lineas) {
    perfil_ = Perfil();
    Arranca(Descripcion(perfil_, lineas), perfil_);
    host().Clear();
  }

  // The device's records become these lines, the rest of it unchanged.
  void Recarga(const std::string& lineas) {
    const std::string path = (dir() / "recarga.txt").string();
    prueba::EscribeFichero(path, "perfil " + perfil_ + "\n" + lineas);
    Orden("equipo 1 " + path);
    AsdusRecibidos();
  }

  Resultado Pide(const char* nombre, int32_t modo = 0, bool bandas = false) {
    PETICION_REGS peticion;
    peticion.modo = modo;
    return Pide(nombre, &peticion, bandas);
  }

  Resultado Pide(const char* nombre, PETICION_REGS* peticion, bool bandas) {
    LimpiaErrorP30();
    Resultado r;
    REGHISTORICOS* registros = nullptr;
    r.ok = p30().PideHistoricos(nombre, 1, peticion, &registros, &r.n, bandas);
    r.con_array = registros != nullptr;
    if (registros != nullptr) {
      r.registros.assign(registros, registros + r.n);
      delete[] registros;
    }
    CProtocoloP30::ObtenUltimoError(&r.error);
    return r;
  }

  // The ASDU 78 requests since the last call: INF and the 15 parameter
  // octets.
  std::vector<std::string> Peticiones() {
    std::vector<std::string> r;
    for (const auto& a : AsdusRecibidos()) {
      if (a.size() >= 6 && a[0] == 78) {
        r.push_back(std::to_string(a[5]) + ": " + Hex(std::vector<uint8_t>(a.begin() + 6, a.end())));
      }
    }
    return r;
  }

  std::string perfil_;
};

void CompruebaHora(const FECHA_HORA& f) {
  EXPECT_EQ(f.anio, 2024);
  EXPECT_EQ(f.mes, 3);
  EXPECT_EQ(f.dia, 15);
  EXPECT_EQ(f.hora, 10);
  EXPECT_EQ(f.minuto, 20);
  EXPECT_EQ(f.segundo, 30);
  EXPECT_EQ(f.milisegundos, 250);
  EXPECT_EQ(f.flags, 0u);
}

// One row per value of the mode: what goes on the wire, or nothing at all
// when the device could not take the selection.
TEST_F(HistoricosP30, EachModeSendsItsSelectionOrIsRefusedBeforeAnyFrame) {
  Inicia(Registros(21, 0, 8, {std::string(kHora) + " 00"}));
  const std::string ceros = "00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const std::string fechas = std::string(kHora) + " " + kHora2;
  const char* const esperado[16] = {
      "85", nullptr, nullptr, "85", nullptr, nullptr, nullptr, nullptr,
      "84", "82",    "83",    nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  for (int32_t modo = 0; modo < 16; ++modo) {
    SCOPED_TRACE(modo);
    // The device gives a pending record once: each mode starts afresh.
    Recarga(Registros(21, 0, 8, {std::string(kHora) + " 00"}));
    PETICION_REGS peticion;
    peticion.modo = modo;
    peticion.desde = {2024, 3, 15, 10, 20, 30, 0, 250, 0, 0};
    peticion.hasta = {2024, 3, 16, 23, 59, 59, 0, 999, 0, 0};
    const Resultado r = Pide("HISTORICOS", &peticion, false);
    EXPECT_EQ(peticion.modo, modo);
    if (esperado[modo] == nullptr) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error.codigo, ERR_PETICIONHISTORICOSINCOMPATIBLE);
      EXPECT_EQ(std::string(r.error.texto).rfind("ERR_PETICIONHISTORICOSINCOMPATIBLE, (Lin=", 0), 0u);
      EXPECT_FALSE(r.con_array);
      EXPECT_EQ(r.n, -7);
      EXPECT_TRUE(AsdusRecibidos().empty());
      continue;
    }
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.n, 1);
    const std::string tiempos = modo == 3 ? fechas : ceros;
    EXPECT_EQ(Peticiones(), std::vector<std::string>{"21: " + std::string(esperado[modo]) + " " + tiempos});
  }
}

// The band records are asked at INF 247 for every record (or every pending
// one), whatever the mode; they only go to the trace, so the read fails.
TEST_F(HistoricosP30, BandsAskEveryRecordAtInf247AndClearTheMode) {
  Inicia(Registros(21, 0, 8, {std::string(kHora) + " 00"}) + kBandas);
  struct Caso {
    int32_t modo;
    int32_t despues;
    const char* seleccion;
  };
  const Caso casos[] = {{3, 0, "85"}, {1, 0, "85"}, {0, 0, "85"}, {11, 8, "84"}, {8, 8, "84"}, {10, 8, "84"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    PETICION_REGS peticion;
    peticion.modo = c.modo;
    peticion.desde = {2024, 3, 15, 10, 20, 30, 0, 250, 0, 0};
    const Resultado r = Pide("HISTORICOS", &peticion, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(peticion.modo, c.despues);
    EXPECT_EQ(r.error.codigo, ERR_PETICIONHISTORICOS);
    EXPECT_EQ(r.error.detalle[0], 0);
    EXPECT_FALSE(r.con_array);
    EXPECT_EQ(r.n, -7);
    const std::string ceros = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(Peticiones(), std::vector<std::string>{"247: " + std::string(c.seleccion) + ceros});
  }
}

// Records in the normalised format come as they are: three records of 40
// octets walk offsets 0, 40 and 80, each with its own count.
TEST_F(HistoricosP30, NormalisedRecordsArriveAsTheyCome) {
  Inicia(Registros(21, 0, 40,
                   {Ppr0(kHora, 2, {{{1, 2, 3, 4}, 250.5F, -1.25F}, {{5, 0xFFFF, 0xFFFF, 0xFFFF}, 7.0F, 3.0F}}),
                    Ppr0(kHora2, 1, {{{9, 8, 7, 6}, 1.0F, 0.5F}, {{0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD}, 2.0F, 3.0F}}),
                    Ppr0(kHora, 0, {{{1, 1, 1, 1}, 1.0F, 1.0F}, {{1, 1, 1, 1}, 1.0F, 1.0F}})}));
  const Resultado r = Pide("HISTORICOS");
  ASSERT_TRUE(r.ok) << r.error.texto;
  ASSERT_EQ(r.n, 3);
  const REGHISTORICOS& a = r.registros[0];
  CompruebaHora(a.hora);
  ASSERT_EQ(a.n, 2);
  EXPECT_EQ(Numeros(a.entradas[0]), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(a.entradas[0].maximo, 250.5F);
  EXPECT_EQ(a.entradas[0].minimo, -1.25F);
  EXPECT_EQ(Numeros(a.entradas[1]), (std::vector<int>{5, 0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(a.entradas[1].maximo, 7.0F);
  EXPECT_EQ(a.entradas[1].minimo, 3.0F);
  EXPECT_EQ(Numeros(a.entradas[2]), (std::vector<int>{0, 0, 0, 0}));

  // Only the entries the count gives are taken.
  const REGHISTORICOS& b = r.registros[1];
  EXPECT_EQ(b.hora.dia, 16);
  EXPECT_EQ(b.hora.hora, 23);
  EXPECT_EQ(b.hora.segundo, 59);
  EXPECT_EQ(b.hora.milisegundos, 999);
  ASSERT_EQ(b.n, 1);
  EXPECT_EQ(Numeros(b.entradas[0]), (std::vector<int>{9, 8, 7, 6}));
  EXPECT_EQ(Numeros(b.entradas[1]), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(b.entradas[1].maximo, 0.0F);
  EXPECT_EQ(r.registros[2].n, 0);
  EXPECT_EQ(Numeros(r.registros[2].entradas[0]), (std::vector<int>{0, 0, 0, 0}));
}

// A form of the profile: a time tag and three maximum/minimum pairs give
// three entries with the form's numbers (-1 as 0xFFFF); the same by a kind
// of the device's own format; narrow values fill the low octets of theirs.
TEST_F(HistoricosP30, ProfileFormsGiveTheirEntries) {
  Inicia(Registros(21, 2, 31,
                   {Forma2(kHora, 10.5F, 9.5F, 20.25F, 19.75F, 30.0F, 29.0F),
                    Forma2(kHora2, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F)}) +
         Registros(23, 2, 31, {Forma2(kHora, 10.5F, 9.5F, 20.25F, 19.75F, 30.0F, 29.0F)}));
  for (const char* nombre : {"HISTORICOS", "HIST_PRO"}) {
    SCOPED_TRACE(nombre);
    const Resultado r = Pide(nombre);
    ASSERT_TRUE(r.ok) << r.error.texto;
    ASSERT_EQ(r.n, std::string(nombre) == "HISTORICOS" ? 2 : 1);
    const REGHISTORICOS& a = r.registros[0];
    CompruebaHora(a.hora);
    ASSERT_EQ(a.n, 3);
    EXPECT_EQ(Numeros(a.entradas[0]), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a.entradas[0].maximo, 10.5F);
    EXPECT_EQ(a.entradas[0].minimo, 9.5F);
    // A device of kind TIPO_SEF keeps its own numbers.
    EXPECT_EQ(Numeros(a.entradas[1]), (std::vector<int>{2054, 2055, 255, 0xFFFF}));
    EXPECT_EQ(a.entradas[1].maximo, 20.25F);
    EXPECT_EQ(a.entradas[1].minimo, 19.75F);
    EXPECT_EQ(Numeros(a.entradas[2]), (std::vector<int>{7, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(a.entradas[2].maximo, 30.0F);
    EXPECT_EQ(a.entradas[2].minimo, 29.0F);
    EXPECT_EQ(Numeros(a.entradas[3]), (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(HistoricosP30, NarrowValuesAndATimeTagAtTheEnd) {
  Inicia(Registros(21, 6, 11, {"34 12 78 56 " + std::string(kHora)}) +
         Registros(23, 1, 11, {std::string(kHora) + " " + Float(5.0F)}));
  Resultado r = Pide("HISTORICOS");
  ASSERT_TRUE(r.ok) << r.error.texto;
  ASSERT_EQ(r.n, 1);
  CompruebaHora(r.registros[0].hora);
  ASSERT_EQ(r.registros[0].n, 1);
  EXPECT_EQ(Numeros(r.registros[0].entradas[0]), (std::vector<int>{3, 9, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(std::bit_cast<uint32_t>(r.registros[0].entradas[0].maximo), 0x1234u);
  EXPECT_EQ(std::bit_cast<uint32_t>(r.registros[0].entradas[0].minimo), 0x5678u);

  // The sample's form has a maximum and never a minimum: no entry is made.
  r = Pide("HIST_PRO");
  ASSERT_TRUE(r.ok) << r.error.texto;
  ASSERT_EQ(r.n, 1);
  CompruebaHora(r.registros[0].hora);
  EXPECT_EQ(r.registros[0].n, 0);
}

// The magnitude numbers become local universal numbers unless the device is
// of kind TIPO_SEF or TIPO_XUM; the 0xFFFF that ends a short list stays.
TEST_F(HistoricosP30, MagnitudeNumbersAreMadeLocalByDeviceKind) {
  Inicia(Registros(21, 0, 24, {Ppr0(kHora, 1, {{{1, 2049 + 5, 50, 0xFFFF}, 1.0F, 2.0F}})}));
  LOGICAL_DEVICE* ld = this->ld();
  ASSERT_NE(ld, nullptr);
  const int32_t offset = ld->UserSA_UniversalOffset;
  // Device magnitude 1 takes universal number 321 in the model's table; 50
  // is in no table; 2054 lies in the device's own range, 5 past its first.
  ASSERT_GT(ld->n_rec_mags, 0);
  REC_MAG& propia = ld->p_rec_mags[0];
  ASSERT_EQ(propia.num_part, 1);
  const int32_t univ_muestra = propia.num_univ;
  propia.num_univ = 321;
  const int32_t tipo_muestra = ld->tipo_equipo;
  ASSERT_EQ(tipo_muestra, TIPO_SEF);
  struct Caso {
    int32_t tipo;
    bool locales;
  };
  for (const Caso& c : {Caso{TIPO_SEF, false}, Caso{TIPO_XUM, false}, Caso{TIPO_KVE, true}, Caso{TIPO_HAZ, true},
                        Caso{TIPO_PUQ, true}, Caso{-1, true}}) {
    SCOPED_TRACE(c.tipo);
    ld->tipo_equipo = c.tipo;
    const Resultado r = Pide("HISTORICOS");
    ASSERT_TRUE(r.ok) << r.error.texto;
    ASSERT_EQ(r.n, 1);
    const std::vector<int> esperado = c.locales ? std::vector<int>{321, offset + 5, 50, 0xFFFF}
                                                : std::vector<int>{1, 2049 + 5, 50, 0xFFFF};
    EXPECT_EQ(Numeros(r.registros[0].entradas[0]), esperado);
  }
  propia.num_univ = univ_muestra;
  ld->tipo_equipo = tipo_muestra;
}

// Without the device's model the numbers cannot be made local: the records
// arrive with the device's numbers and the read fails with code 45.
TEST_F(HistoricosP30, WithoutDeviceModelTheNumbersStayAndTheReadFails) {
  Inicia(Registros(21, 2, 31, {Forma2(kHora, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F)}));
  p30().AsignaLD(nullptr);
  const Resultado r = Pide("HISTORICOS");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.codigo, ERR_MAGNITUDES_HISTORICOS);
  EXPECT_EQ(r.error.detalle[0], ID_UI16);
  EXPECT_EQ(r.error.detalle[1], ID_UI16);
  ASSERT_EQ(r.n, 1);
  EXPECT_EQ(Numeros(r.registros[0].entradas[1]), (std::vector<int>{2054, 2055, 255, 0xFFFF}));
}

// A record cut anywhere (its record size below what its fields take) is left
// out with code 36 and its format; the read fails and hands out nothing.
TEST_F(HistoricosP30, RecordsCutAtEveryLengthAreLeftOut) {
  Inicia("");
  const std::vector<uint8_t> forma2 = Bytes(Forma2(kHora, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F));
  const std::vector<uint8_t> ppr0 =
      Bytes(Ppr0(kHora, 2, {{{1, 2, 3, 4}, 1.0F, 2.0F}, {{5, 6, 7, 8}, 3.0F, 4.0F}}));
  ASSERT_EQ(forma2.size(), 31u);
  ASSERT_EQ(ppr0.size(), 40u);
  for (const auto& [formato, registro] : {std::pair{2, forma2}, std::pair{0, ppr0}}) {
    for (std::size_t tam = 1; tam <= registro.size(); ++tam) {
      SCOPED_TRACE(std::to_string(formato) + "/" + std::to_string(tam));
      const std::vector<uint8_t> cortado(registro.begin(), registro.begin() + static_cast<std::ptrdiff_t>(tam));
      Recarga(Registros(21, formato, static_cast<int>(tam), {Hex(cortado), Hex(cortado)}));
      const Resultado r = Pide("HISTORICOS");
      if (tam == registro.size()) {
        EXPECT_TRUE(r.ok) << r.error.texto;
        EXPECT_EQ(r.n, 2);
        continue;
      }
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error.codigo, ERR_HISTORICOS_PPRi_PPR0);
      EXPECT_EQ(r.error.detalle[0], formato);
      EXPECT_FALSE(r.con_array);
      EXPECT_EQ(r.n, -7);
    }
  }
  // A record longer than its fields: the octets after them are not read.
  std::vector<uint8_t> largo = forma2;
  largo.resize(40, 0xEE);
  Recarga(Registros(21, 2, 40, {Hex(largo)}));
  const Resultado r = Pide("HISTORICOS");
  ASSERT_TRUE(r.ok) << r.error.texto;
  ASSERT_EQ(r.n, 1);
  EXPECT_EQ(r.registros[0].n, 3);
}

// Counts and fields beyond the room of a record refuse that record with code
// 36 and its format; the records around it still arrive, in order.
TEST_F(HistoricosP30, RecordsBeyondTheirRoomAreLeftOutAndTheOthersArrive) {
  Inicia("");
  auto lleno = [](int n, int cuenta) {
    std::vector<Entrada> e;
    for (int k = 0; k < n; ++k) e.push_back({{k, k, k, k}, static_cast<float>(k), 0.0F});
    return Ppr0(kHora, cuenta, e);
  };
  // 15 entries fill 248 octets; 16 need 264 and no record of one octet's size
  // is as long; 17 and 255 are beyond any record.
  std::vector<std::string> registros = {lleno(15, 15), lleno(15, 16), lleno(15, 1), lleno(15, 17), lleno(15, 255),
                                        lleno(15, 3)};
  Recarga(Registros(21, 0, 248, registros));
  Resultado r = Pide("HISTORICOS");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.codigo, ERR_HISTORICOS_PPRi_PPR0);
  EXPECT_EQ(r.error.detalle[0], 0);
  EXPECT_EQ(std::string(r.error.texto).rfind("ERR_HISTORICOS_PPRi_PPR0, (Lin=", 0), 0u);
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(r.registros[0].n, 15);
  EXPECT_EQ(r.registros[0].entradas[14].maximo, 14.0F);
  EXPECT_EQ(r.registros[1].n, 1);
  EXPECT_EQ(r.registros[2].n, 3);

  // Counts no record size of the wire can carry, given to each step alone.
  const std::vector<uint8_t> largo = Bytes(lleno(17, 17));
  uint8_t ppr0[CProtocoloP30::TAM_REGHISTORICOSPPR] = {};
  int32_t longitud = -1;
  EXPECT_FALSE(p30().PPRi_2_PPR0Historicos(largo.data(), static_cast<int32_t>(largo.size()), 0, &longitud, ppr0));
  const std::vector<uint8_t> dieciseis = Bytes(lleno(16, 16));
  ASSERT_TRUE(p30().PPRi_2_PPR0Historicos(dieciseis.data(), static_cast<int32_t>(dieciseis.size()), 0, &longitud,
                                          ppr0));
  EXPECT_EQ(longitud, CProtocoloP30::TAM_REGHISTORICOSPPR);
  REGHISTORICOS local;
  ASSERT_TRUE(p30().PPR0_2_HistoricosLocal(ppr0, &local));
  EXPECT_EQ(local.n, 16);
  EXPECT_EQ(local.entradas[15].maximo, 15.0F);
  ppr0[7] = 17;
  EXPECT_FALSE(p30().PPR0_2_HistoricosLocal(ppr0, &local));

  // Forms that cannot be brought to the normalised record: 17 pairs, a time
  // tag of 8 octets, a maximum of 6, a format of no form.
  struct Caso {
    int formato;
    int tam;
  };
  for (const Caso& c : {Caso{3, 7 + 34 * 4}, Caso{4, 8 + 8}, Caso{5, 7 + 6 + 4}, Caso{9, 31}, Caso{9, 1}}) {
    SCOPED_TRACE(c.formato);
    const std::string registro = Hex(std::vector<uint8_t>(static_cast<std::size_t>(c.tam), 0x41));
    Recarga(Registros(21, c.formato, c.tam, {registro, registro}));
    r = Pide("HISTORICOS");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.codigo, ERR_HISTORICOS_PPRi_PPR0);
    EXPECT_EQ(r.error.detalle[0], c.formato);
    EXPECT_FALSE(r.con_array);
    EXPECT_EQ(r.n, -7);
  }
}

// No records (a busy device, or none kept) is a read that succeeded: nothing
// is handed out.
TEST_F(HistoricosP30, NoRecordsHandOutNothing) {
  Inicia(Registros(21, 0, 8, {std::string(kHora) + " 00"}));
  Orden("ocupadoequipo 1 1");
  Resultado r = Pide("HISTORICOS");
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.con_array);
  EXPECT_EQ(r.n, -7);
  r = Pide("HIST_PRO");
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.con_array);
  EXPECT_EQ(r.n, -7);
}

TEST_F(HistoricosP30, ASilentDeviceLeavesCodeOne) {
  Inicia(Registros(21, 0, 8, {std::string(kHora) + " 00"}));
  Orden("silencio 1000");
  const Resultado r = Pide("HISTORICOS");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.codigo, ERR_NOCONEXION);
  EXPECT_FALSE(r.con_array);
  EXPECT_EQ(r.n, -7);
  Orden("silencio 0");
}

// Requests refused before or by the record service: a name of no historical
// kind, and answers that are not whole records.
TEST_F(HistoricosP30, RefusedRequests) {
  Inicia(Registros(21, 0, 8, {std::string(kHora) + " 00"}) + Registros(23, 1, 11, {"00 11 22 33 44 55 66 77 88 99"}) +
         Registros(24, 0, 8, {std::string(kHora) + " 00"}));
  struct Caso {
    const char* nombre;
    int codigo;
    bool sin_peticion;
  };
  const Caso casos[] = {
      {"NO_EXISTE", ERR_FICHEROCP_NO_ENCONTRADO, true},
      {"REP_LEDS", ERR_FICHEROCP_NO_ENCONTRADO, true},  // an order
      {"HIST_127", ERR_FICHEROCP_NO_ENCONTRADO, true},  // a kind historicals do not take
      {"HIST_PRO", ERR_PETICIONHISTORICOS, false},      // 10 octets in records of 11
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Resultado r = Pide(c.nombre);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.codigo, c.codigo);
    EXPECT_FALSE(r.con_array);
    EXPECT_EQ(r.n, -7);
    EXPECT_EQ(Peticiones().empty(), c.sin_peticion);
    if (c.codigo == ERR_FICHEROCP_NO_ENCONTRADO) {
      EXPECT_EQ(std::string(r.error.texto).rfind(std::string(c.nombre) + ", (Lin=", 0), 0u) << r.error.texto;
    }
    if (c.codigo == ERR_PETICIONHISTORICOS) {
      EXPECT_EQ(r.error.detalle[0], 0);
    }
  }
  // Records of size 0 with octets in them.
  Recarga(Registros(21, 0, 0, {"01 02 03"}));
  const Resultado r = Pide("HISTORICOS");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.codigo, ERR_PETICIONHISTORICOS);
}

// The session facade: without object the array is none and the count as
// the caller left it; with one, the object's records.
TEST_F(HistoricosP30, FacadeHandsTheRequestOnOrAnswersWithoutObject) {
  Inicia(Registros(21, 2, 31, {Forma2(kHora, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F)}));
  PETICION_REGS peticion;
  REGHISTORICOS basura{};
  REGHISTORICOS* registros = &basura;
  int32_t n = 5;
  ASSERT_TRUE(PideHistoricosP30(&sesion_, &equipo_, "HISTORICOS", &peticion, &registros, &n, false));
  ASSERT_NE(registros, nullptr);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(registros[0].n, 3);
  delete[] registros;

  // A read that finds nothing leaves the count 0.
  Orden("ocupadoequipo 1 1");
  registros = &basura;
  n = 5;
  EXPECT_TRUE(PideHistoricosP30(&sesion_, &equipo_, "HISTORICOS", &peticion, &registros, &n, false));
  EXPECT_EQ(registros, nullptr);
  EXPECT_EQ(n, 0);

  PAR_EQ sin_objeto;
  registros = &basura;
  n = 5;
  EXPECT_FALSE(PideHistoricosP30(&sesion_, &sin_objeto, "HISTORICOS", &peticion, &registros, &n, false));
  EXPECT_EQ(registros, nullptr);
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(PideHistoricosP30(&sesion_, nullptr, "HISTORICOS", &peticion, &registros, &n, false));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
