// The relay's device model on its own: the description file and the
// profile it names, the values its images and state blocks hold, the cutting
// of its multi-message answers, and the checks it makes of what it receives
// (the CRC of a logic block, the groups of a settings set, the numbering of a
// send).

#include "tests/relay/rele_equipo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/relay/rele_dispositivo.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using rele::Bytes;

Bytes B(const std::string& hex) {
  Bytes b;
  EXPECT_TRUE(rele::DeHex(hex, &b)) << hex;
  return b;
}

std::string Consulta(rele::Equipo& e, const std::string& q) {
  std::istringstream in(q);
  return e.Consulta(in);
}

class EquipoRele : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(equipo_.Carga(SETARA_DIR_DATOS "/rele/LPDF7200.txt", &error)) << error;
  }
  rele::Equipo equipo_;
};

TEST_F(EquipoRele, ImagesTakeTheirSizesFromTheProfilesSettingsSets) {
  // Set 1 (24 settings) without tables; set 2 (64 and 11 settings) in tables
  // 1 to 4; one unit a group, unit 0.
  const std::pair<const char*, size_t> casos[] = {
      {"imagen 1 0 1 0", 136}, {"imagen 2 1 1 0", 181}, {"imagen 2 4 2 0", 34}, {"imagen 2 5 1 0", 0},
      {"imagen 1 0 1 1", 0}};
  for (const auto& [q, tam] : casos) {
    const std::string r = Consulta(equipo_, q);
    if (tam == 0) {
      EXPECT_EQ(r, "ESTADO -") << q;
    } else {
      EXPECT_EQ(B(r.substr(7)).size(), tam) << q;
    }
  }
  EXPECT_EQ(rele::TamTipoDispositivo("BS16ARRAY"), 2);
  EXPECT_EQ(rele::TamTipoDispositivo("OS817ASCII"), 17);
  EXPECT_EQ(rele::TamTipoDispositivo("UI16ARRAY"), -1);
  EXPECT_EQ(rele::TamTipoDispositivo("ZZZ"), -1);
}

TEST_F(EquipoRele, BadDescriptionLineIsRefusedWithItsNumber) {
  const prueba::DirectorioTemporal carpeta;
  const std::string path = (carpeta / "equipo_malo.txt").string();
  const std::pair<std::string, std::string> casos[] = {
      {"# comment\ntabla_activa 1\nfichero 10 4x\n", ":3:"},
      // A file that includes itself stops at the nesting bound.
      {"tabla_activa 1\nincluye equipo_malo.txt\n", ":2: demasiadas inclusiones"},
      {"incluye no_existe.txt\n", "no se puede abrir"},
      // A varying element the profile lacks, or values not of its size.
      {"perfil " SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp\n"
       "varia NO_EXISTE 00\n",
       ":2:"},
      {"perfil " SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp\n"
       "varia POTA 00 00 48\n",
       ":2:"},
      // A setting's octets beyond its group, or not of its type's size.
      {"perfil " SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp\n"
       "ajuste 2 1 1 0 999 00\n",
       ":2:"},
      {"perfil " SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp\n"
       "ajuste 1 0 1 0 2 00 00\n",
       ":2:"},
  };
  for (const auto& [texto, fallo] : casos) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(texto.c_str(), f);
    std::fclose(f);
    rele::Equipo e;
    std::string error;
    EXPECT_FALSE(e.Carga(path, &error)) << texto;
    EXPECT_NE(error.find(fallo), std::string::npos) << error;
  }
}

// A description or profile named by a command that is no regular file is
// refused at once with its reason: a FIFO would stop the relay, a device
// grow it without end, a folder read as an empty device.
TEST(EquipoReleFicheros, WhatIsNoRegularFileIsRefusedAtOnce) {
  const prueba::DirectorioTemporal carpeta;
  ASSERT_EQ(::mkfifo((carpeta / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(carpeta / "carpeta");
  const std::string sin_dispositivo = prueba::CreaDispositivo(carpeta / "cero", prueba::Dispositivo::kLleno);
  for (const char* nombre : {"fifo", "carpeta", "cero"}) {
    if (std::string(nombre) == "cero" && !sin_dispositivo.empty()) continue;
    const std::string path = (carpeta / nombre).string();
    for (const std::string& descripcion : {path, (carpeta / "incluye.txt").string(), (carpeta / "perfil.txt").string()}) {
      SCOPED_TRACE(descripcion);
      prueba::EscribeFichero(carpeta / "incluye.txt", "incluye " + path + "\n");
      prueba::EscribeFichero(carpeta / "perfil.txt", "perfil " + path + "\n");
      rele::Equipo e;
      std::string error;
      EXPECT_FALSE(e.Carga(descripcion, &error));
      EXPECT_NE(error.find("no se puede abrir"), std::string::npos) << error;
      EXPECT_NE(error.find(path + " ("), std::string::npos) << error;
    }
  }
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// A record request of the sample device: the head, then its records.
Bytes Peticion(int tipo, int inf, int codigo, const std::string& desde, const std::string& hasta) {
  Bytes b = {static_cast<uint8_t>(tipo), 0x81, static_cast<uint8_t>(tipo), 0x01, 0xfe, static_cast<uint8_t>(inf),
             static_cast<uint8_t>(codigo)};
  for (const std::string& t : {desde, hasta}) {
    const Bytes tag = B(t);
    b.insert(b.end(), tag.begin(), tag.end());
  }
  return b;
}

// The records of a record answer (format and size first; a later message
// repeats them), cut at the record size.
std::vector<Bytes> RegistrosRespuesta(const std::vector<Bytes>& mensajes, int tipo) {
  const std::size_t cabeza = tipo == 226 ? 3 : 2;
  Bytes cuerpo;
  for (std::size_t i = 0; i < mensajes.size(); ++i) {
    const std::size_t desde = 7 + (i == 0 ? 0 : cabeza);
    EXPECT_GE(mensajes[i].size(), desde);
    cuerpo.insert(cuerpo.end(), mensajes[i].begin() + static_cast<long>(desde), mensajes[i].end());
  }
  EXPECT_GE(cuerpo.size(), cabeza);
  const std::size_t tam = tipo == 226 ? cuerpo[1] | (cuerpo[2] << 8) : cuerpo[1];
  std::vector<Bytes> registros;
  for (std::size_t p = cabeza; tam > 0 && p + tam <= cuerpo.size(); p += tam) {
    registros.emplace_back(cuerpo.begin() + static_cast<long>(p), cuerpo.begin() + static_cast<long>(p + tam));
  }
  EXPECT_EQ((cuerpo.size() - cabeza) % std::max<std::size_t>(tam, 1), 0u);
  return registros;
}

// The selection code and the two time tags choose the records: the range
// with both bounds (day of week aside) on the record's time tag, found through
// its format's form (16 octets in for the fault form 4); each pending
// selection gives a record once, apart for each TypeID and INF.
TEST_F(EquipoRele, RecordRequestsGiveTheRecordsTheirSelectionChooses) {
  const std::string cero = "00 00 00 00 00 00 00";
  struct Caso {
    int tipo, inf, codigo;
    std::string desde, hasta;
    std::vector<int> elegidos;  // indices among the kind's records
  };
  const Caso casos[] = {
      {72, 20, 133, cero, cero, {0, 1, 2}},
      // 2024-03-11 00:00 to 2024-03-12 09:20:02.250, the time of record 2.
      {72, 20, 133, "00 00 00 00 0b 03 18", "ca 08 14 09 0c 03 18", {1, 2}},
      {72, 20, 133, "00 00 00 00 0b 03 18", "c9 08 14 09 0c 03 18", {1}},
      {72, 20, 131, cero, cero, {2}},
      {72, 20, 130, cero, cero, {0}},
      {72, 20, 132, cero, cero, {1}},
      {72, 20, 132, cero, cero, {}},
      {72, 20, 133, cero, cero, {0, 1, 2}},
      {75, 22, 130, cero, cero, {0}},
      {226, 22, 132, cero, cero, {0, 1}},
      // The whole of 2024-03-11, its first tag with a day of week.
      {75, 29, 133, "00 00 00 00 6b 03 18", "5f ea 3b 17 0b 03 18", {1}},
      {78, 40, 133, "00 00 00 00 01 03 18", "00 00 00 00 01 03 18", {0}},
      {78, 27, 133, "00 00 00 00 0c 03 18", "00 00 00 00 0d 03 18", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.tipo) + "/" + std::to_string(c.inf) + " " + std::to_string(c.codigo) + " " +
                 c.desde + " " + c.hasta);
    const std::vector<Bytes> todos =
        RegistrosRespuesta(equipo_.Atiende(Peticion(c.tipo, c.inf, 133, cero, cero)), c.tipo);
    ASSERT_GE(todos.size(), 2u);
    std::vector<Bytes> esperados;
    for (int i : c.elegidos) esperados.push_back(todos.at(static_cast<std::size_t>(i)));
    EXPECT_EQ(RegistrosRespuesta(equipo_.Atiende(Peticion(c.tipo, c.inf, c.codigo, c.desde, c.hasta)), c.tipo),
              esperados);
  }
  // Every event record was given; more records are the kind's own again, in
  // turn, and pending.
  EXPECT_EQ(Consulta(equipo_, "pendientes 72 20"), "ESTADO ");
  const std::vector<Bytes> propios = RegistrosRespuesta(equipo_.Atiende(Peticion(72, 20, 133, cero, cero)), 72);
  ASSERT_EQ(propios.size(), 3u);
  ASSERT_TRUE(equipo_.Genera(72, 20, 4));
  const std::vector<Bytes> copias = {propios[0], propios[1], propios[2], propios[0]};
  EXPECT_EQ(RegistrosRespuesta(equipo_.Atiende(Peticion(72, 20, 132, cero, cero)), 72), copias);
}

// On request a record request gets no data (confirmed, then "no data" at the
// poll) or an answer with the negative cause and no records; the next one is
// served again.
TEST(DispositivosRele, RecordRequestGetsNoDataOrARefusalOnRequest) {
  rele::Dispositivos d({1});
  std::string error;
  ASSERT_TRUE(d.CargaEquipo(1, SETARA_DIR_DATOS "/rele/LPDF7200.txt", &error)) << error;
  rele::Fallos fallos;
  int fcb = 0;
  auto envia = [&](const Bytes& asdu) {
    rele::Trama t;
    t.tipo = rele::Trama::VARIABLE;
    fcb ^= 0x20;
    t.control = static_cast<uint8_t>(0x53 | fcb);
    t.direccion = 1;
    t.asdu = asdu;
    return rele::AHex(d.Atiende(t, &fallos).value_or(Bytes()));
  };
  auto sondea = [&]() {
    rele::Trama t;
    t.tipo = rele::Trama::FIJA;
    fcb ^= 0x20;
    t.control = static_cast<uint8_t>(0x5a | fcb);
    t.direccion = 1;
    const Bytes r = d.Atiende(t, &fallos).value_or(Bytes());
    // A variable frame's ASDU, or the fixed frame itself.
    return r.size() > 8 && r[0] == 0x68 ? rele::AHex(Bytes(r.begin() + 6, r.end() - 2)) : rele::AHex(r);
  };
  const std::string confirmacion_sin_datos = "10 00 01 01 16";
  const std::string confirmacion_con_datos = "10 20 01 21 16";
  const std::string sin_datos = "10 09 01 0a 16";
  rele::Equipo* e = d.EquipoDe(1);
  ASSERT_NE(e, nullptr);
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;  // what the test scripts before the request
    Bytes peticion;
    std::string confirmacion, respuesta;
  };
  const Bytes sucesos = B("48 81 48 01 fe 14 85 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  const Bytes faltas = B("4b 81 4b 01 fe 16 85 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  const Caso casos[] = {
      {"no data", [&] { e->Niega(72, 1); }, sucesos, confirmacion_sin_datos, sin_datos},
      {"served again", [] {}, sucesos, confirmacion_con_datos, "48 81 48 01 fe 14 01 01 0d"},
      {"refused 75", [&] { e->Rechaza(75, 21, 1); }, faltas, confirmacion_con_datos, "4b 81 15 01 fe b4"},
      {"refused 226", [&] { e->Rechaza(226, 21, 1); }, B("e2 81 e2 01 fe 16 84"), confirmacion_con_datos,
       "e2 81 15 01 fe 16"},
      {"no data for another TypeID", [&] { e->Niega(78, 1); }, faltas, confirmacion_con_datos,
       "4b 81 4b 01 fe b4 01 00 50"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.prepara();
    EXPECT_EQ(envia(c.peticion), c.confirmacion);
    const std::string r = sondea();
    EXPECT_EQ(r.substr(0, c.respuesta.size()), c.respuesta);
    while (d.EnCola(1) > 0) sondea();
  }
}

// The generated records of each sample device have the size of their
// format's form in the device's profile (fixed layouts aside), and every
// record the size its format line gives.
TEST(DispositivosRele, SampleRecordsFitTheFormsOfTheirProfiles) {
  const struct {
    const char* modelo;
    const char* fichero;
    int formas;
  } casos[] = {
      {"LPDF7200", "registros_LPDF7200", 7},  // events 20, 24, 25, 26; historicals 21; faults 28, 29
      {"RQMA4000", "registros_RQMA4000", 7},
      {"AKVE3000", "registros_AKVE3000", 7},
      {"LPDF7200", "registros_vivo_LPDF7200", 2},  // the live device's events 20 and historicals 21
  };
  for (const auto& c : casos) {
    const char* modelo = c.modelo;
    SCOPED_TRACE(c.fichero);
    std::ifstream f(std::string(SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/") + modelo +
                        ".prp",
                    std::ios::binary);
    rele::PerfilProtocolo perfil;
    std::string error;
    ASSERT_TRUE(rele::LeePerfilProtocolo(
        std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), &perfil, &error))
        << error;
    EXPECT_EQ(perfil.campos_sucesos.size(), 3u + 8u + 8u);
    EXPECT_EQ(perfil.campos_historicos.size(), 7u);
    EXPECT_EQ(perfil.campos_faltas.size(), 9u + 14u);
    std::ifstream registros(std::string(SETARA_DIR_DATOS "/rele/") + c.fichero + ".txt");
    ASSERT_TRUE(registros);
    std::map<std::pair<int, int>, int> tamanios;
    int formas = 0;
    for (std::string linea; std::getline(registros, linea);) {
      std::istringstream in(linea);
      std::string clave;
      int tipo = 0, inf = 0, formato = 0, tam = 0;
      in >> clave;
      if (clave == "formato" && (in >> tipo >> inf >> formato >> tam)) {
        tamanios[{tipo, inf}] = tam;
        const auto& campos = tipo == 72 ? perfil.campos_sucesos
                             : tipo == 78 ? perfil.campos_historicos
                                          : perfil.campos_faltas;
        int suma = 0;
        bool hay = false;
        for (const rele::CampoFormaPerfil& c : campos) {
          if (c.formato != formato) continue;
          hay = true;
          ASSERT_GT(c.tam, 0) << c.tipo;
          suma += c.tam;
        }
        if (hay) {
          ++formas;
          EXPECT_EQ(suma, tam) << linea;
        }
      } else if (clave == "registro" && (in >> tipo >> inf)) {
        std::string resto;
        std::getline(in, resto);
        EXPECT_EQ(static_cast<int>(B(resto).size()), tamanios.at({tipo, inf})) << linea;
      }
    }
    EXPECT_EQ(formas, c.formas);
  }
}

TEST(TroceaRespuestaRele, RepeatsTheHeadAndNumbersAgainAfter127) {
  Bytes cuerpo = {0xA1, 0xA2, 0xA3};
  for (int i = 0; i < 130 * 243; ++i) cuerpo.push_back(static_cast<uint8_t>(i));
  const std::vector<Bytes> m = rele::TroceaRespuesta(B("e2 81 e2 01 fe 16"), cuerpo, 3);
  ASSERT_EQ(m.size(), 130u);
  EXPECT_EQ(m[0][6], 0x81);
  EXPECT_EQ(m[126][6], 0xFF);
  EXPECT_EQ(m[127][6], 0x81);
  EXPECT_EQ(m[129][6], 0x03);
  EXPECT_EQ(m[0].size(), 7u + 246u);
  EXPECT_EQ(Bytes(m[1].begin() + 7, m[1].begin() + 10), B("a1 a2 a3"));
  // An empty body is one message numbered 1 with nothing behind it.
  EXPECT_EQ(rele::TroceaRespuesta(B("b3 81 b3 01 ff 0a"), {}, 0), std::vector<Bytes>{B("b3 81 b3 01 ff 0a 01")});
}

// A profile with the forms the value rule tells apart: set 7 group 3 (one
// unit) with an event-enabling setting of variable size before later
// settings, two bits of one bit string, a numeric text, an address, a time and
// an enumeration; set 129 group 0 with two units; three state elements
// asked for in two blocks.
const char kPerfilPrueba[] =
    "[{61850.200]\r\n# modelo, tablas\r\nPRUEBA,1,PRUEBA00\r\n[}61850]\r\n"
    "[{PROCOME30]\r\nPRUEBA00,PRUEBA\r\n# conjuntos\r\n2\r\n"
    "7\r\n1\r\n3\r\n1\r\n9\r\nUI16\r\nCPISUC\r\nR32IEEESTD754\r\nBS16ARRAY\r\nOS86ASCII\r\n"
    "BYTE4ARRAY\r\nCP24HMS\r\nUI32\r\nBOL\r\n"
    "129\r\n1\r\n0\r\n2\r\n2\r\nCPISUC\r\nUI8\r\n"
    "# tipos de estado\r\n3\r\nR32IEEESTD754\r\nBS8ARRAY\r\nUI16\r\n"
    "0\r\n1\r\n1\r\n1\r\nCP56TIME2A,SUCHORA,0\r\n1\r\n1,0,0,1\r\n0\r\n0\r\n"
    "# ajustes\r\n13\r\n"
    "\"A_UI16\",UI16,UI16,TPAJNORMAL,0,0,7,3,0,0,0x0000,NULL,\"\"\r\n"
    "\"A_SUC\",BIT,CPISUC,TPAJNORMAL,0,0,7,3,0,1,0x0201,NULL,\"\"\r\n"
    "\"A_R32\", FLOAT, R32IEEESTD754, TPAJNORMAL,0,0,7,3,0,2,0x0000,NULL,\"\"  # blanks and comments go\r\n"
    "\"A_BS3\",BIT,BS16ARRAY,TPAJNORMAL,0,0,7,3,0,3,3,NULL,\"\"\r\n"
    "\"A_BS9\",BIT,BS16ARRAY,TPAJNORMAL,0,0,7,3,0,3,9,NULL,\"\"\r\n"
    "\"A_TXT\",FLOAT,OS86ASCII,TPAJNORMAL,0,0,7,3,0,4,0,NULL,\"\"\r\n"
    "\"A_IP\",DIRIP,BYTE4ARRAY,TPAJNORMAL,0,0,7,3,0,5,0,NULL,\"\"\r\n"
    "\"A_HORA\",HORA24,CP24HMS,TPAJNORMAL,0,0,7,3,0,6,0,NULL,\"\"\r\n"
    "\"A_ENUM\",UIT,UI32,TPAJNORMAL,0,0,7,3,0,7,0,CONVERSIONENUMERADA,\"2,0,10,1,20\"\r\n"
    "\"A_BOL\",BIT,BOL,TPAJNORMAL,0,0,7,3,0,8,0,NULL,\"\"\r\n"
    "\"B_SUC\",BIT,CPISUC,TPAJNORMAL,0,0,129,0,1,0,0x0400,NULL,\"\"\r\n"
    "\"B_UI8\",UI8,UI8,TPAJNORMAL,0,0,129,0,0,1,0,NULL,\"\"\r\n"
    "\"L_EDS\",EDIG,LOGICA,TPAJLOGICA,0,0,0\r\n"
    "# estados\r\n3\r\n"
    "\"E_MED\",FLOAT,R32IEEESTD754,TPESNORMAL,0,0,0,NULL,\"\"\r\n"
    "\"E_OR\",BIT,BS8ARRAY,TPESNORMAL,1,1,2,ORLOGICO,\"0,3\"\r\n"
    "\"E_CNT\",INT,UI16,TPESNORMAL,2,2,0,NULL,\"\"\r\n"
    "[}PROCOME30]\r\n";
const char kBloquesPrueba[] =
    "[{INFOESTADOP30]\r\n2\r\n225,20,160,0,1,0,5,0,0\r\n227,20,160,3,1,0,2,0,7\r\n[}INFOESTADOP30]\r\n";

// A device on a profile written into a folder of its own, gone once the
// device has read it: the tests run at the same time in their own processes.
void CargaPerfil(rele::Equipo* e, const std::string& perfil, const std::string& lineas = "") {
  const prueba::DirectorioTemporal carpeta;
  const std::string base = (carpeta / "").string();
  std::ofstream(base + "perfil_rele.prp", std::ios::binary) << perfil;
  std::ofstream(base + "equipo_rele.txt") << "perfil " << base << "perfil_rele.prp\n" << lineas;
  std::string error;
  ASSERT_TRUE(e->Carga(base + "equipo_rele.txt", &error)) << error;
}

Bytes Trozo(const Bytes& b, std::size_t desde, std::size_t n) {
  if (desde + n > b.size()) return {};
  return Bytes(b.begin() + static_cast<long>(desde), b.begin() + static_cast<long>(desde + n));
}

// Setting k of set c, group g, unit u in table t has the number
// n = 1 + k + 10 g + u + c + 101 t: here 38 + k + 101 t for set 7 group 3.
TEST(ValoresRele, GroupImagesHoldEachSettingsDeviceValueAtItsPlace) {
  rele::Equipo e;
  CargaPerfil(&e, std::string(kPerfilPrueba) + kBloquesPrueba);
  struct Caso {
    const char* ajuste;
    std::size_t posicion, tam;
    const char* tabla0;
    const char* tabla1;
  };
  const Caso casos[] = {
      {"UI16 n", 0, 2, "26 00", "8b 00"},
      // Count 2 (the item names item 1), codes n and n + 1; item 1's bit 2
      // (b = 48 + 2 + 32) is (n + b) mod 2.
      {"CPISUC", 2, 14, "02 00 27 00 00 00 00 00 28 00 04 00 00 00", "02 00 8c 00 00 00 00 00 8d 00 00 00 00 00"},
      {"R32 n + 0.25, after the 14 octets", 16, 4, "00 00 21 42", "00 40 0d 43"},
      {"bits 3 and 9", 20, 2, "00 00", "08 02"},
      {"text of n + 0.25 within 6 octets", 22, 6, "34 32 2e 32 35 00", "31 34 33 2e 32 00"},
      {"address 10.20.x.y reversed", 28, 4, "2b 00 14 0a", "90 00 14 0a"},
      {"time n mod 24, n mod 60, (n + 30) mod 60", 32, 3, "14 2c 0e", "01 19 37"},
      {"enumerated: device value of pair n mod 2", 35, 4, "14 00 00 00", "0a 00 00 00"},
      {"BOL n mod 2", 39, 1, "00", "01"},
  };
  const Bytes t0 = B(Consulta(e, "imagen 7 0 3 0").substr(7));
  const Bytes t1 = B(Consulta(e, "imagen 7 1 3 0").substr(7));
  ASSERT_EQ(t0.size(), 40u);
  ASSERT_EQ(t1.size(), 40u);
  for (const Caso& c : casos) {
    EXPECT_EQ(rele::AHex(Trozo(t0, c.posicion, c.tam)), c.tabla0) << c.ajuste;
    EXPECT_EQ(rele::AHex(Trozo(t1, c.posicion, c.tam)), c.tabla1) << c.ajuste;
  }
  EXPECT_EQ(Consulta(e, "imagen 7 2 3 0"), "ESTADO -");  // one table: tables 0 and 1
  // Units count from 0 and take the items of the other unit when they have none.
  EXPECT_EQ(Consulta(e, "imagen 129 0 0 0"), "ESTADO 02 00 82 00 00 00 00 00 83 00 00 00 00 00 83");
  EXPECT_EQ(Consulta(e, "imagen 129 0 0 1"), "ESTADO 02 00 83 00 10 00 00 00 84 00 00 00 00 00 84");
  EXPECT_EQ(Consulta(e, "imagen 129 0 0 2"), "ESTADO -");

  // An image line overrides the rule; a variable group may change its length.
  rele::Equipo otra;
  const std::string tres = "03 00 01 00 00 00 00 00 02 00 00 00 00 00 03 00 00 00 00 00 09";
  CargaPerfil(&otra, kPerfilPrueba, "imagen 129 1 0 0 " + tres + "\n");
  EXPECT_EQ(Consulta(otra, "imagen 129 1 0 0"), "ESTADO " + tres);

  // The sample profiles read whole: the one with every form, the bench one.
  for (const char* perfil : {"/pruebas/perfil_protocolo_p30.prp", "/bench/LPDF9900.prp"}) {
    std::ifstream f(std::string(SETARA_DIR_DATOS) + perfil, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    rele::PerfilProtocolo p;
    std::string error;
    EXPECT_TRUE(rele::LeePerfilProtocolo(texto, &p, &error)) << perfil << ": " << error;
    EXPECT_FALSE(p.ajustes.empty()) << perfil;
  }
  // More tables than a table octet can name are refused.
  {
    rele::PerfilProtocolo p;
    std::string error;
    std::string muchas = kPerfilPrueba;
    muchas.replace(muchas.find("PRUEBA,1,"), 9, "PRUEBA,300,");
    EXPECT_FALSE(rele::LeePerfilProtocolo(muchas, &p, &error));
  }
  // A profile cut anywhere is read or refused, never read past.
  const std::string entero = std::string(kPerfilPrueba) + kBloquesPrueba;
  for (std::size_t corte = 0; corte < entero.size(); corte += 7) {
    rele::PerfilProtocolo p;
    std::string error;
    rele::LeePerfilProtocolo(entero.substr(0, corte), &p, &error);
  }
}

// The state image (elements 1.25, bits 2 and 5 of an ORLOGICO item with
// number 2, the count 3) answers each block with exactly its octets, fewer
// when a test asks; without blocks one ASDU 225 gives it whole.
TEST(ValoresRele, StateBlocksAreAnsweredWithTheirOctets) {
  rele::Equipo e;
  CargaPerfil(&e, std::string(kPerfilPrueba) + kBloquesPrueba);
  EXPECT_EQ(Consulta(e, "estados"), "ESTADO 00 00 a0 3f 20 03 00");
  struct Caso {
    const char* peticion;
    const char* respuesta;  // no answer: empty
  };
  const Caso casos[] = {
      // Block 0: two elements start in its five octets; answered with INF 220.
      {"e1 81 14 01 a0 00", "e1 81 e1 01 a0 dc 01 02 05 00 00 00 a0 3f 20"},
      // Block 1 with its parameter: one element, its length in one octet.
      {"e3 81 14 01 a0 03 07", "e3 81 7f 01 a0 03 01 01 02 03 00"},
      // Another FUN or parameter is no block of the profile: no values.
      {"e3 81 14 01 a0 03 08", "e3 81 7f 01 a0 03 01 00 00"},
      {"e1 81 81 01 fe 00", "e1 81 e1 01 fe dc 01 00 00 00"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(e.Atiende(B(c.peticion)), std::vector<Bytes>{B(c.respuesta)}) << c.peticion;
  }
  // Short by two octets once, then whole again.
  EXPECT_FALSE(e.Acorta(2, 1));
  ASSERT_TRUE(e.Acorta(0, 2));
  EXPECT_EQ(e.Atiende(B("e1 81 14 01 a0 00")), std::vector<Bytes>{B("e1 81 e1 01 a0 dc 01 02 03 00 00 00 a0")});
  EXPECT_EQ(e.Atiende(B("e1 81 14 01 a0 00")), std::vector<Bytes>{B("e1 81 e1 01 a0 dc 01 02 05 00 00 00 a0 3f 20")});
  ASSERT_TRUE(e.Acorta(1, 9));
  EXPECT_EQ(e.Atiende(B("e3 81 14 01 a0 03 07")), std::vector<Bytes>{B("e3 81 7f 01 a0 03 01 01 00")});

  // A values line of a block's TypeID, INF, parameter and length fills its
  // share of the image.
  rele::Equipo con_valores;
  CargaPerfil(&con_valores, std::string(kPerfilPrueba) + kBloquesPrueba, "valores 227 3 7 1 aa bb\n");
  EXPECT_EQ(Consulta(con_valores, "estados"), "ESTADO 00 00 a0 3f 20 aa bb");

  // A varying element steps through its values, one each time its block is
  // answered, and round again; another block's answer leaves it alone.
  rele::Equipo variable;
  CargaPerfil(&variable, std::string(kPerfilPrueba) + kBloquesPrueba, "varia E_CNT 01 00 02 00 03 00\n");
  const Bytes bloque1 = B("e3 81 14 01 a0 03 07");
  EXPECT_EQ(variable.Atiende(bloque1), std::vector<Bytes>{B("e3 81 7f 01 a0 03 01 01 02 01 00")});
  EXPECT_EQ(variable.Atiende(bloque1), std::vector<Bytes>{B("e3 81 7f 01 a0 03 01 01 02 02 00")});
  EXPECT_EQ(variable.Atiende(B("e1 81 14 01 a0 00")),
            std::vector<Bytes>{B("e1 81 e1 01 a0 dc 01 02 05 00 00 00 a0 3f 20")});
  EXPECT_EQ(variable.Atiende(bloque1), std::vector<Bytes>{B("e3 81 7f 01 a0 03 01 01 02 03 00")});
  EXPECT_EQ(variable.Atiende(bloque1), std::vector<Bytes>{B("e3 81 7f 01 a0 03 01 01 02 01 00")});

  rele::Equipo sin_bloques;
  CargaPerfil(&sin_bloques, kPerfilPrueba);
  EXPECT_EQ(sin_bloques.Atiende(B("e1 81 81 01 fe 00")),
            std::vector<Bytes>{B("e1 81 e1 01 fe dc 01 03 07 00 00 00 a0 3f 20 03 00")});
  EXPECT_FALSE(sin_bloques.Acorta(0, 1));
}

// A configuration sent by the read's TypeID or the next one is what the read
// gives afterwards; a refused one changes nothing.
TEST_F(EquipoRele, ConfigurationSendReplacesWhatTheReadGives) {
  struct Caso {
    const char* envio;
    const char* lectura;
    const char* consulta;
  };
  const Caso casos[] = {
      {"b6 81 b6 01 fe 06 01 03 00 0a 0b 0c", "b5 81 b5 01 fe 06", "configuracion 181 6"},
      {"b5 81 b5 01 fe 01 01 02 00 1a 1b", "b5 81 b5 01 fe 01", "configuracion 181 1"},
      {"9c 81 9c 01 fe 01 01 01 00 2a", "9b 81 9b 01 fe 01", "configuracion 155 1"},
  };
  for (const Caso& c : casos) {
    const Bytes envio = B(c.envio);
    const Bytes datos(envio.begin() + 7, envio.end());  // the length and the data
    Bytes respuesta(envio.begin(), envio.begin() + 6);
    respuesta.push_back(0xd0);
    EXPECT_EQ(equipo_.Atiende(envio), std::vector<Bytes>{respuesta}) << c.envio;
    Bytes leida = B(c.lectura);
    leida.push_back(0x01);
    leida.insert(leida.end(), datos.begin(), datos.end());
    EXPECT_EQ(equipo_.Atiende(B(c.lectura)), std::vector<Bytes>{leida}) << c.envio;
    EXPECT_EQ(Consulta(equipo_, c.consulta), "ESTADO " + rele::AHex(Bytes(datos.begin() + 2, datos.end())));
  }
  equipo_.Rechaza(182, 204, 1);
  EXPECT_EQ(equipo_.Atiende(B("b6 81 b6 01 fe 06 01 01 00 ff")), std::vector<Bytes>{B("b6 81 b6 01 fe 06 cc")});
  EXPECT_EQ(Consulta(equipo_, "configuracion 181 6"), "ESTADO 0a 0b 0c");
}

TEST_F(EquipoRele, LogicBlockIsTakenOnlyWithItsCrc) {
  // "123456789" in its block: CRC-16/ARC 0xBB3D.
  const std::string cabecera = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 30 30 30 30 09 00";
  const std::string digitos = " 31 32 33 34 35 36 37 38 39";
  EXPECT_EQ(equipo_.Atiende(B("e0 81 e0 01 fe 04 01 " + cabecera + " 3d bb" + digitos)),
            std::vector<Bytes>{B("e0 81 e0 01 fe 04 d0")});
  EXPECT_EQ(Consulta(equipo_, "logica 4"), "ESTADO" + digitos);
  // A later read (ASDU 223) gives it back in the same block.
  EXPECT_EQ(equipo_.Atiende(B("df 81 df 01 fe 04")),
            std::vector<Bytes>{B("df 81 df 01 fe 04 01 " + cabecera + " 3d bb" + digitos)});
  EXPECT_EQ(equipo_.Atiende(B("e0 81 e0 01 fe 05 01 " + cabecera + " 3d bc" + digitos)),
            std::vector<Bytes>{B("e0 81 e0 01 fe 05 cd")});
  EXPECT_EQ(Consulta(equipo_, "logica 5"), "ESTADO -");
}

TEST_F(EquipoRele, SettingsSetIsCheckedBeforeTheDeviceTakesIt) {
  // A group the device does not have: refused naming it.
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 01 02 01 07 01 01 00 aa")),
            std::vector<Bytes>{B("42 81 42 01 fe 00 ce 07 01 00")});
  // Messages out of sequence: format not recognised.
  EXPECT_TRUE(equipo_.Atiende(B("41 81 41 01 fe 00 81 02 01")).empty());
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 03 02 01")), std::vector<Bytes>{B("42 81 42 01 fe 00 cd 00 00 00")});
  // A group of the device's length waits for the settings-change order.
  std::string imagen;
  for (int i = 0; i < 34; ++i) imagen += " 5a";
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 01 02 01 02 00 22 00" + imagen)),
            std::vector<Bytes>{B("42 81 42 01 fe 00 d0 00 00 00")});
  EXPECT_EQ(Consulta(equipo_, "pendiente 2 1 2 0"), "ESTADO" + imagen);
  EXPECT_NE(Consulta(equipo_, "imagen 2 1 2 0"), "ESTADO" + imagen);
  equipo_.Atiende(B("78 81 78 01 ff a5 02 50"));
  EXPECT_EQ(Consulta(equipo_, "imagen 2 1 2 0"), "ESTADO" + imagen);
}

// Every device file loads. The sample device holds a program for each logic
// item of its profile and a configuration of each configuration item's size
// where the item reads it; the KVE, XUM and bench devices have the groups
// their tests need.
TEST(DispositivosRele, DeviceFilesHoldWhatTheirProfilesAsk) {
  struct Caso {
    const char* fichero;
    std::vector<std::pair<const char*, std::size_t>> tamanios;  // query, octets
  };
  const Caso casos[] = {
      // The state's 68 octets, then the actions' echoes' 11.
      {"LPDF7200", {{"estados", 68 + 45 + 11 + 8}, {"registros 72 20", 3 * 13}}},
      {"AKVE3000",
       {{"imagen 153 0 0 0", 12}, {"imagen 153 2 0 0", 12}, {"imagen 152 1 9 0", 52}, {"registros 75 29", 2 * 60},
        {"configuracion 155 1", 36}}},
      {"RQMA4000",
       {{"imagen 2 1 1 0", 100}, {"imagen 2 1 2 0", 100}, {"imagen 2 1 3 0", 100}, {"imagen 2 1 4 0", 260},
        {"registros 226 28", 2 * 42}, {"configuracion 181 32", 18}, {"configuracion 181 34", 18},
        {"configuracion 181 64", 52}, {"configuracion 181 66", 52}}},
      {"LPDF9900", {{"estados", 2000 + 7}, {"imagen 1 0 4 0", 192}, {"imagen 2 6 79 0", 135}}},
      // The live device holds its own records, known to its profile, not the
      // sample records of every form.
      {"sesion_LPDF7200",
       {{"registros 72 20", 3 * 13}, {"registros 75 22", 2 * 80}, {"registros 78 40", 2 * 13},
        {"registros 226 28", 0}}},
      {"sesion_MQX81000", {}},
      {"sesion_PDVF1000", {}},
      {"sesion_RQMA4100", {{"configuracion 181 33", 18}, {"configuracion 181 65", 52}}},
      // The sets of the configuration's user settings: set 200 without
      // tables, 201 with them, from its CJTO_AJS_P30 block. The PUQ50000 has
      // one table: every one of its settings is in set 200.
      {"sesion_AKVE3000", {{"imagen 200 0 0 0", 1}, {"imagen 201 2 0 0", 4}, {"imagen 201 3 0 0", 0}}},
      {"sesion_PUQ50000", {{"imagen 200 0 0 0", 1 + 4 + 4 + 4 + 17 + 4 + 4 + 4 + 1 + 2 + 1}, {"imagen 201 1 0 0", 0}}},
  };
  for (const Caso& c : casos) {
    rele::Equipo e;
    std::string error;
    ASSERT_TRUE(e.Carga(std::string(SETARA_DIR_DATOS "/rele/") + c.fichero + ".txt", &error)) << error;
    for (const auto& [consulta, tam] : c.tamanios) {
      const std::string r = Consulta(e, consulta);
      EXPECT_EQ(r == "ESTADO -" ? 0 : B(r.substr(7)).size(), tam) << c.fichero << ": " << consulta;
    }
  }

  // A records file named twice, by the live session and again, is read once.
  {
    const std::filesystem::path dos = std::filesystem::temp_directory_path() /
                                      ("rele_dos_veces_" + std::to_string(getpid()) + ".txt");
    std::ofstream(dos) << "incluye " SETARA_DIR_DATOS "/rele/sesion_LPDF7200.txt\n"
                       << "incluye " SETARA_DIR_DATOS "/rele/registros_vivo_LPDF7200.txt\n";
    rele::Equipo dos_veces;
    std::string error;
    const bool cargado = dos_veces.Carga(dos.string(), &error);
    std::filesystem::remove(dos);
    ASSERT_TRUE(cargado) << error;
    EXPECT_EQ(B(Consulta(dos_veces, "registros 72 20").substr(7)).size(), 3u * 13u);
  }

  rele::Equipo e;
  std::string error;
  ASSERT_TRUE(e.Carga(SETARA_DIR_DATOS "/rele/LPDF7200.txt", &error)) << error;
  std::ifstream f(SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp",
                  std::ios::binary);
  rele::PerfilProtocolo perfil;
  ASSERT_TRUE(rele::LeePerfilProtocolo(
      std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), &perfil, &error));
  const std::map<int, int> inf_configuracion = {{17, 1}, {22, 6}, {33, 1}};
  int logicas = 0;
  int configuraciones = 0;
  for (const rele::ItemPerfil& it : perfil.ajustes) {
    if (it.id_esl < 0) continue;
    SCOPED_TRACE(it.nombre);
    if (it.id_esl <= 3) {
      ++logicas;
      EXPECT_GT(Consulta(e, "logica " + std::to_string(it.id_esl)).size(), 9u);
    } else {
      ++configuraciones;
      ASSERT_EQ(inf_configuracion.count(it.id_esl), 1u);
      const std::string r = Consulta(e, "configuracion " + std::to_string(it.numero1) + " " +
                                            std::to_string(inf_configuracion.at(it.id_esl)));
      ASSERT_NE(r, "ESTADO -");
      EXPECT_EQ(static_cast<int>(B(r.substr(7)).size()), rele::TamTipoDispositivo(it.remoto));
      EXPECT_EQ(it.local, it.remoto);
    }
  }
  EXPECT_EQ(logicas, 4);
  EXPECT_EQ(configuraciones, 2);
}

}  // namespace

namespace {

// What a configuration file adds to the device's protocol: its sets (one
// whose number the profile has is left out) and its settings, which the
// value rule then encodes like the profile's.
TEST(PerfilRele, AConfigurationAddsItsSetsAndSettings) {
  rele::PerfilProtocolo perfil;
  perfil.conjuntos.push_back({1, {{0, 1, {"UI8"}}}});
  const std::string cfp =
      "[{CJTO_AJS_P30]\r\n2\r\n1\r\n1\r\n0\r\n1\r\n1\r\nUI32\r\n200\r\n1\r\n0\r\n1\r\n2\r\nBOL\r\n"
      "R32IEEESTD754\r\n[}CJTO_AJS_P30]\r\n[{TBL_CONV_AJS_P30]\r\n# ajustes de usuario\r\n1\r\n"
      "\"USR_LIMITE\", FLOAT, R32IEEESTD754, TPAJNORMAL, 0, 0, 200, 0, 0, 1, 0x0000, NULL, \"\"\r\n[}TBL_CONV_AJS_P30]\r\n";
  std::string error;
  ASSERT_TRUE(rele::AnadeConfiguracionProtocolo(cfp, &perfil, &error)) << error;
  ASSERT_EQ(perfil.conjuntos.size(), 2u);
  EXPECT_EQ(perfil.conjuntos[0].grupos[0].tipos, std::vector<std::string>{"UI8"});  // the profile's set 1 stays
  EXPECT_EQ(perfil.conjuntos[1].numero, 200);
  EXPECT_EQ(perfil.conjuntos[1].grupos[0].tipos, (std::vector<std::string>{"BOL", "R32IEEESTD754"}));
  ASSERT_EQ(perfil.ajustes.size(), 1u);
  EXPECT_EQ(perfil.ajustes[0].nombre, "USR_LIMITE");
  // Place 1 of set 200 in table 0: n = 1 + 1 + 200, a real n + 0.25 (202.25).
  const Bytes imagen = rele::ImagenGrupo(perfil, perfil.conjuntos[1], perfil.conjuntos[1].grupos[0], 0, 0);
  EXPECT_EQ(rele::AHex(imagen), "01 00 40 4a 43");  // place 0, a BOL: n = 201, odd

  // Without the blocks nothing changes; a broken settings line is refused.
  EXPECT_TRUE(rele::AnadeConfiguracionProtocolo("[{CFG_CABECERA]\r\nx\r\n[}CFG_CABECERA]\r\n", &perfil, &error));
  EXPECT_EQ(perfil.conjuntos.size(), 2u);
  EXPECT_FALSE(rele::AnadeConfiguracionProtocolo("[{TBL_CONV_AJS_P30]\r\n1\r\nUSR_X,BOL\r\n[}TBL_CONV_AJS_P30]\r\n",
                                                 &perfil, &error));
  EXPECT_NE(error.find("USR_X"), std::string::npos) << error;
}

// The device of a live session: its identification, the configuration
// report, the general information and the configuration file built from the
// description; a file refused by its number.
TEST(EquipoSesionRele, SessionFilesAreBuiltFromTheDescription) {
  rele::Equipo e;
  std::string error;
  ASSERT_TRUE(e.Carga(SETARA_DIR_DATOS "/rele/sesion_PDVF1000.txt", &error)) << error;
  ASSERT_TRUE(e.Identidad());
  EXPECT_EQ(rele::AHex(*e.Identidad()), "02 50 44 56 46 31 30 30 30 0a 01 02 03");

  const std::string informe = "43 46 47 5f 50 44 56 46 31 30 30 30 00 00 00 00 00 00 00 00 00 00 69 00 34 12";
  EXPECT_EQ(Consulta(e, "fichero 10"), "ESTADO " + informe);  // CFG_PDVF1000, 105, 4660
  const Bytes general = B(Consulta(e, "fichero 17").substr(7));
  ASSERT_EQ(general.size(), 44u);
  EXPECT_EQ(rele::AHex(Bytes(general.begin() + 42, general.end())), "cd ab");
  const Bytes configuracion = B(Consulta(e, "fichero 12").substr(7));
  ASSERT_GT(configuracion.size(), 26u + 22u);
  EXPECT_EQ(rele::AHex(Bytes(configuracion.begin(), configuracion.begin() + 26)), informe);
  EXPECT_EQ(rele::AHex(Bytes(configuracion.begin() + 26, configuracion.begin() + 30)), "50 4b 03 04");  // a ZIP

  // ASDU 179 asking INF 12 of address 2: refused once, then served.
  const Bytes peticion = B("b3 81 b3 02 fe 0c");
  e.RechazaFichero(12, 1);
  std::vector<Bytes> r = e.Atiende(peticion);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(rele::AHex(r[0]), "b3 81 15 02 ff 0c");
  r = e.Atiende(peticion);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(rele::AHex(Bytes(r[0].begin(), r[0].begin() + 6)), "b3 81 b3 02 ff 0c");
}

// The XUM model with "QX" in its identifier: it identifies as RQX41000 and
// gives its matriculation (INF 101, without a length) with no card at
// position 1, one board of an 'I' card at position 2 and both boards of a 'V'
// card at position 3.
TEST(EquipoSesionRele, TheQxXumModelGivesItsCardPositions) {
  rele::Equipo e;
  std::string error;
  ASSERT_TRUE(e.Carga(SETARA_DIR_DATOS "/rele/sesion_RQMA4100.txt", &error)) << error;
  ASSERT_TRUE(e.Identidad());
  EXPECT_EQ(rele::AHex(*e.Identidad()), "02 52 51 58 34 31 30 30 30 11 01 02 03");
  EXPECT_EQ(Consulta(e, "fichero 10"),
            "ESTADO 43 46 47 5f 52 51 4d 41 34 31 30 30 00 00 00 00 00 00 00 00 00 00 64 00 15 00");

  const std::vector<Bytes> r = e.Atiende(B("b3 81 b3 03 fe 65"));
  ASSERT_FALSE(r.empty());
  Bytes matricula;
  for (const Bytes& m : r) {
    ASSERT_GE(m.size(), 7u);
    EXPECT_EQ(rele::AHex(Bytes(m.begin(), m.begin() + 6)), "b3 81 b3 03 ff 65");
    matricula.insert(matricula.end(), m.begin() + 7, m.end());
  }
  ASSERT_EQ(matricula.size(), 129u);
  EXPECT_EQ(rele::AHex(Bytes(matricula.begin(), matricula.begin() + 13)),
            "20 00 00 00 00 49 00 01 00 56 00 02 00");
  EXPECT_TRUE(std::all_of(matricula.begin() + 13, matricula.end(), [](uint8_t b) { return b == 0; }));
}

// The live LPDF7200's two oscillography records are COMTRADE 1999 as a
// strict reader takes them (13-field analog and 5-field digital lines, the
// time multiplier), read back with what their configuration declares: 20
// samples at 1 kHz a millisecond apart, a 50 Hz sine of its peak, the trip
// rising at the trigger, which lies inside the record and after its start,
// the start the device's list gives.
TEST(EquipoSesionRele, TheLiveSampleOscillographyRecordsAreStrictComtrade1999) {
  std::map<std::string, std::string> partes;
  std::string lista;
  std::ifstream f(SETARA_DIR_DATOS "/rele/oscilos_LPDF7200.txt");
  for (std::string linea; std::getline(f, linea);) {
    std::istringstream campos(linea);
    std::string clave, numero, parte;
    campos >> clave;
    if (clave == "lista_oscilos") {
      campos >> numero;
      std::getline(campos, lista);
    } else if (clave == "oscilo_parte") {
      campos >> numero >> parte;
      std::string hex;
      std::getline(campos, hex);
      const Bytes b = B(hex);
      partes[numero + "." + parte] = std::string(b.begin(), b.end());
    }
  }
  // List ASDU 123: the count, then number, flags and CP56Time2a start of each.
  const Bytes l = B(lista);
  ASSERT_EQ(l.size(), 1u + 2 * 23u);
  ASSERT_EQ(l[0], 2);
  const struct {
    const char* numero;
    double pico;
    std::size_t disparo;  // the trip's first sample, from 0
  } registros[] = {{"1", 150.0, 10}, {"2", 300.0, 6}};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& c = registros[i];
    SCOPED_TRACE(c.numero);
    std::string error;
    const auto r = prueba::comtrade::Lee(partes[std::string(c.numero) + ".cfg"], partes[std::string(c.numero) + ".dat"],
                                         &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->revision, 1999);
    EXPECT_EQ(r->tipo, "BINARY");
    EXPECT_EQ(r->multiplicador_tiempo, 1.0);
    ASSERT_EQ(r->analogicos.size(), 1u);
    EXPECT_EQ(r->analogicos[0].id, "IA");
    EXPECT_EQ(r->analogicos[0].unidad, "A");
    ASSERT_EQ(r->digitales.size(), 1u);
    EXPECT_EQ(r->digitales[0].id, "Disparo");
    ASSERT_EQ(r->tasas.size(), 1u);
    EXPECT_EQ(r->tasas[0].muestras_segundo, 1000.0);
    ASSERT_EQ(r->muestras.size(), 20u);
    for (std::size_t k = 0; k < r->muestras.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(r->muestras[k].tiempo, static_cast<long>(k) * 1000);
      EXPECT_NEAR(r->Valor(0, k), c.pico * std::sin(2 * M_PI * 50 * static_cast<double>(k) / 1000.0), 0.01);
      EXPECT_EQ(r->muestras[k].digitales, std::vector<int>{k >= c.disparo ? 1 : 0});
    }
    EXPECT_EQ(r->DisparoDesdePrimera(), static_cast<long long>(c.disparo) * 1000);
    EXPECT_GT(r->DisparoDesdePrimera(), 0);
    EXPECT_LE(r->DisparoDesdePrimera(), r->UltimaDesdePrimera());
    // The list's start (number, flags, then the milliseconds of the minute,
    // minute, hour, day, month and year) is the first sample's.
    const uint8_t* e = l.data() + 1 + 23 * i;
    EXPECT_EQ(e[0] | e[1] << 8, static_cast<int>(i + 1));
    const int ms = e[3] | e[4] << 8;
    const prueba::comtrade::Instante inicio{e[7] & 0x1F, e[8] & 0x0F, 2000 + (e[9] & 0x7F), e[6] & 0x1F,
                                            e[5] & 0x3F, ms / 1000, ms % 1000 * 1000L};
    EXPECT_EQ(r->primera, inicio);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
