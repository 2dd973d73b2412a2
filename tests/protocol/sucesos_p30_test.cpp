// Event records end to end: the relay plays the device's event log and the
// protocol object turns its records, in each of the three device forms, into
// local event records.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/orden_bytes.h"
#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/key_state.h"
#include "platform/text_encoding.h"
#include "protocol/Procome30.h"
#include "protocol/peticion_regs.h"
#include "protocol/sucesos_p30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";
const std::string kDescripcionMuestra = prueba::kDirDatos + "/rele/LPDF7200.txt";

std::string Cambia(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

std::string Crlf(const std::string& lineas) {
  std::string r;
  for (char c : lineas) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

// The event part of this test's profiles: two non-standard magnitudes (2100
// keeps the first two octets of its value as an integer, 2200 is wider than
// a value), seven forms and the conversion table.
constexpr const char* kTablasSucesos =
    "# magnitudes no estandar\n2\n"
    "2100,INT,UI16,NULL,\"Magnitud 2100\"\n"
    "2200,FLOAT,BYTE8ARRAY,NULL,\"Ancha\"\n"
    "# formatos de sucesos\n7\n"
    // The sample's.
    "1\n3\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\n"
    // 27 octets with three magnitudes, the null one in the middle.
    "2\n7\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\nBS32ARRAY,SUCDESACTIVACIONES,0\n"
    "R32IEEESTD754,SUCMAGNITUD,300\nUI16,SUCMAGNITUD,511\nUI32,SUCMAGNITUD,2100\n"
    // 28 octets.
    "127\n8\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\nBS32ARRAY,SUCDESACTIVACIONES,0\n"
    "UI8,SUCINFCH,0\nUI16,SUCUNIDADES,0\nR32IEEESTD754,SUCMAGNITUD,300\nR32IEEESTD754,SUCMAGNITUD,302\n"
    // A bit word wider than its member.
    "3\n3\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS64ARRAY,SUCACTIVACIONES,0\n"
    // 17 magnitudes, one more than a normalised record holds: 30 octets.
    "4\n20\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\n"
    "UI8,SUCMAGNITUD,1\nUI8,SUCMAGNITUD,2\nUI8,SUCMAGNITUD,3\nUI8,SUCMAGNITUD,4\nUI8,SUCMAGNITUD,5\n"
    "UI8,SUCMAGNITUD,6\nUI8,SUCMAGNITUD,7\nUI8,SUCMAGNITUD,8\nUI8,SUCMAGNITUD,9\nUI8,SUCMAGNITUD,10\n"
    "UI8,SUCMAGNITUD,11\nUI8,SUCMAGNITUD,12\nUI8,SUCMAGNITUD,13\nUI8,SUCMAGNITUD,14\nUI8,SUCMAGNITUD,15\n"
    "UI8,SUCMAGNITUD,16\nUI8,SUCMAGNITUD,17\n"
    // 17 octets with the wide magnitude.
    "6\n4\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\nR32IEEESTD754,SUCMAGNITUD,2200\n"
    // 127's magnitudes before its SUCINFCH octet: numbers without values.
    "7\n6\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,0\nBS32ARRAY,SUCACTIVACIONES,0\nR32IEEESTD754,SUCMAGNITUD,300\n"
    "UI8,SUCINFCH,0\nBS32ARRAY,SUCDESACTIVACIONES,0\n"
    "# conversion de sucesos\n5\n1,0,0,1\n1,2,0,3\n1,4,7,11\n3,0,0,41\n3,63,0,40\n";

// The kinds of the profile copies: one per form and INF.
struct TipoSuceso {
  const char* nombre;
  const char* forma;
  int inf;
};
constexpr TipoSuceso kTipos[] = {
    {"SUC_PRO", "TPFICHEROPRO", 30},  {"SUC_127", "TPFICHEROCP127", 31}, {"SUC_CP30", "TPFICHEROCP30", 32},
    {"CP30_2", "TPFICHEROCP30", 34},   {"CP30_0", "TPFICHEROCP30", 35},
    {"CP30_0B", "TPFICHEROCP30", 36}, {"CP30_1", "TPFICHEROCP30", 37},   {"PRO_3", "TPFICHEROPRO", 38},
    {"PRO_4", "TPFICHEROPRO", 39},    {"CP30_4", "TPFICHEROCP30", 40},   {"CP30_1B", "TPFICHEROCP30", 41},
    {"CP30_1C", "TPFICHEROCP30", 42}, {"PRO_9", "TPFICHEROPRO", 43},     {"CP30_1D", "TPFICHEROCP30", 44},
    {"PRO_6", "TPFICHEROPRO", 45},    {"CP127_0", "TPFICHEROCP127", 46}, {"CP127_7", "TPFICHEROCP127", 47},
    {"CP30_0C", "TPFICHEROCP30", 48}, {"CP30_CORTO", "TPFICHEROCP30", 49}, {"CP30_CERO", "TPFICHEROCP30", 50},
};

constexpr const char* kHora = "55 d1 1a 09 2e 03 18";  // 2024-03-14 09:26:53.589

// Register 3, activation bit 0 and deactivation bit 31, then magnitude 300
// (1.5), the null magnitude and 2100.
const std::string kRegistroPro =
    std::string(kHora) + " 03 00 01 00 00 00 00 00 00 80 00 00 c0 3f aa bb 34 12 56 78";
// Register 1, activation bit 4; SUCINFCH 1, unit bits 3, magnitudes 300
// (1.5) and 302 (10.0).
const std::string kRegistro127 =
    std::string(kHora) + " 01 00 10 00 00 00 00 00 00 00 01 03 00 00 00 c0 3f 00 00 20 41";
const std::string kRegistro127Sin =
    std::string(kHora) + " 01 00 10 00 00 00 00 00 00 00 00 03 00 00 00 c0 3f 00 00 20 41";
// Format 0: register 1, activation bits 0 and 2, two magnitudes (300 and
// 2100) in a 30-octet record.
const std::string kRegistro0 =
    std::string(kHora) + " 01 00 05 00 00 00 00 00 00 00 02 2c 01 00 00 c0 3f 34 08 34 12 56 78";

std::string Relleno(std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += " 00";
  return r;
}

class SucesosP30 : public prueba::EquipoRele {
 protected:
  void TearDown() override {
    platform::DefaultKeyState().ReleaseAll();
    prueba::EquipoRele::TearDown();
  }

  // A copy of the sample profile with this test's event tables and kinds;
  // `modelo` replaces the model name the device kind comes from.
  std::string Perfil(const std::string& tablas = kTablasSucesos, const std::string& modelo = "") {
    std::string t = prueba::LeeFichero(kPerfilMuestra);
    const std::size_t desde = t.find("# magnitudes no est");
    const std::size_t hasta = t.find("# formatos de hist");
    EXPECT_NE(desde, std::string::npos);
    EXPECT_NE(hasta, std::string::npos);
    t.replace(desde, hasta - desde, Crlf(tablas));
    std::string tipos = "\"SUCESOS\",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,20,\"PT,TT,TF,PP,PU\"\n";
    for (const TipoSuceso& k : kTipos) {
      tipos += "\"" + std::string(k.nombre) + "\",REGSUCESOS,REGSUCESOSPPR," + k.forma + ",1," +
               std::to_string(k.inf) + "\n";
    }
    const std::size_t desde_tipos = t.find("# registros de sucesos");
    const std::size_t hasta_tipos = t.find("# registros hist");
    EXPECT_NE(desde_tipos, std::string::npos);
    EXPECT_NE(hasta_tipos, std::string::npos);
    t.replace(desde_tipos, hasta_tipos - desde_tipos,
              Crlf("# registros de sucesos\n" + std::to_string(std::size(kTipos) + 1) + "\n" + tipos));
    if (!modelo.empty()) t = Cambia(t, "\nLPDF7200,4,", "\n" + modelo + ",4,");
    const std::string path = (dir() / "LPDF7200_sucesos.prp").string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  // The relay's event log: each kind's INF with its format, record size and
  // records.
  struct Respuesta {
    int inf;
    int formato;
    int tam;
    std::vector<std::string> registros;
  };
  static std::string Lineas(const std::vector<Respuesta>& respuestas) {
    std::string l = "tabla_activa 0\n";
    for (const Respuesta& r : respuestas) {
      l += "formato 72 " + std::to_string(r.inf) + " " + std::to_string(r.formato) + " " + std::to_string(r.tam) + "\n";
      for (const std::string& h : r.registros) l += "registro 72 " + std::to_string(r.inf) + " " + h + "\n";
    }
    return l;
  }

  // Every kind's answer of the case table below.
  static std::vector<Respuesta> Respuestas() {
    return {
        {30, 2, 27, {kRegistroPro}},
        {31, 127, 28, {kRegistro127}},
        {46, 127, 28, {kRegistro127Sin}},
        {34, 2, 27, {kRegistroPro}},
        {35, 0, 30, {kRegistro0}},
        // A record whose magnitudes reach past its 30 octets, then a good one.
        {36, 0, 30, {std::string(kHora) + " 01 00 01 00 00 00 00 00 00 00 03" + Relleno(12), kRegistro0}},
        // Records shorter than their form.
        {37, 1, 10, {std::string(kHora) + " 01 00 01", std::string(kHora) + " 01 00 04"}},
        {38, 3, 17, {std::string(kHora) + " 01 00 01 00 00 00 00 00 00 00"}},
        {39, 4, 30, {std::string(kHora) + " 01 00 01 00 00 00" + Relleno(17)}},
        {40, 4, 30, {std::string(kHora) + " 01 00 01 00 00 00" + Relleno(17)}},
        // A register the conversion table lacks; a record with no bit set.
        {41, 1, 13, {std::string(kHora) + " 05 00 01 00 00 00"}},
        {42, 1, 13, {std::string(kHora) + " 01 00 00 00 00 00"}},
        // A format no field carries.
        {43, 9, 13, {std::string(kHora) + " 01 00 01 00 00 00", std::string(kHora) + " 01 00 04 00 00 00"}},
        // No records.
        {44, 1, 13, {}},
        {45, 6, 17, {std::string(kHora) + " 01 00 01 00 00 00 00 00 80 3f"}},
        {47, 7, 22, {std::string(kHora) + " 03 00 01 00 00 00 00 00 c0 3f 01 00 00 00 80"}},
        // 17 magnitudes announced in format 0, then a good record.
        {48, 0, 30, {std::string(kHora) + " 01 00 01 00 00 00 00 00 00 00 11" + Relleno(12), kRegistro0}},
        // Answers that are no run of whole records: the service refuses them.
        {49, 1, 13, {std::string(kHora) + " 01 00 01 00 00"}},
        {50, 1, 0, {std::string(kHora) + " 01 00 01 00 00 00"}},
    };
  }

  void ArrancaCasos(const std::string& modelo = "") {
    const std::string perfil = Perfil(kTablasSucesos, modelo);
    Arranca(Descripcion(perfil, Lineas(Respuestas())), perfil);
    host().Clear();
  }

  struct Resultado {
    bool ok = false;
    bool escrito = false;
    std::vector<REGSUCESOS> regs;
  };
  Resultado Pide(const char* nombre, const PETICION_REGS& peticion = {}) {
    LimpiaErrorP30();
    REGSUCESOS* p = nullptr;
    int32_t n = -7;
    Resultado r;
    r.ok = p30().PideSucesos(nombre, 1, peticion, &p, &n);
    r.escrito = p != nullptr;
    if (p != nullptr) {
      EXPECT_GT(n, 0);
      r.regs.assign(p, p + n);
      delete[] p;
    } else {
      EXPECT_EQ(n, -7) << "the count is written only with records";
    }
    return r;
  }

  // "num_suc/posic_ac_des/n_mags" of every record.
  static std::string Resumen(const std::vector<REGSUCESOS>& regs) {
    std::string s;
    for (const REGSUCESOS& r : regs) {
      if (!s.empty()) s += " ";
      s += std::to_string(r.num_suc) + "/" + std::to_string(r.posic_ac_des) + "/" + std::to_string(r.n_mags);
    }
    return s;
  }
  static std::string Magnitudes(const REGSUCESOS& r) {
    std::string s;
    for (int k = 0; k < r.n_mags && k < MAX_MAGS_REGSUCESOS; ++k) {
      if (!s.empty()) s += ", ";
      s += std::to_string(r.mags[k].num_mag) + ":" + Hex(r.mags[k].valor, 4);
    }
    return s;
  }

  static void Pulsa() {
    auto& teclas = platform::DefaultKeyState();
    teclas.SetHeld(platform::ModifierKey::kControl, true);
    teclas.SetHeld(platform::ModifierKey::kShift, true);
    teclas.SetHeld(platform::ModifierKey::kAlt, true);
  }
};

// The sample devices' event logs in every form: LPDF7200 (TIPO_SEF) and
// RQMA4000 (TIPO_XUM) hand the magnitudes back as the device gave them;
// AKVE3000 (TIPO_KVE) converts them: 41 is its universal 21, 200 reads
// (x + 10) * 0.5, 201 an integer of 16 bits.
TEST_F(SucesosP30, SampleDevicesInEveryForm) {
  struct Tipo {
    const char* nombre;
    const char* resumen;
    int registro;                    // the local record whose magnitudes are checked
    const char* magnitudes;          // as the device gave them
    const char* magnitudes_locales;  // after the magnitude pass
  };
  const Tipo tipos[] = {
      {"SUCESOS", "1/-1/0 3/-1/0 31/-1/0 3/5/0", 0, "", ""},
      {"SUCESOS_PPR0", "1/-1/2 30/-1/1 33/-1/1 32/-1/0", 0, "41:00 00 48 41, 200:00 00 8c 42",
       "21:00 00 48 41, 200:00 00 20 42"},
      {"SUCESOS_PPR0", "1/-1/2 30/-1/1 33/-1/1 32/-1/0", 2, "201:d2 04 00 00", "201:d2 04 00 00"},
      // A record whose SUCINFCH is 0 carries no magnitudes.
      {"SUCESOS_CP127", "2/-1/2 33/-1/0", 0, "1:00 80 7a 43, 41:00 00 50 40", "1:00 80 7a 43, 21:00 00 50 40"},
      // Magnitude 511 passed over, then kept.
      {"SUCESOS_PRO", "3/-1/3 3/0/3 3/34/3", 0, "41:00 00 f0 40, 200:00 00 8c 42, 201:d2 04 00 00",
       "21:00 00 f0 40, 200:00 00 20 42, 201:d2 04 00 00"},
      {"SUCESOS_PRO", "3/-1/3 3/0/3 3/34/3", 2, "41:00 00 00 41, 200:00 00 20 c1, 201:ff ff 00 00",
       "21:00 00 00 41, 200:00 00 00 00, 201:ff ff 00 00"},
      {"SUCESOS_PPR3", "3/-1/4 3/0/4 3/34/4", 0, "41:00 00 f0 40, 511:00 00 c6 42, 200:00 00 8c 42, 201:d2 04 00 00",
       "21:00 00 f0 40, 511:00 00 c6 42, 200:00 00 20 42, 201:d2 04 00 00"},
  };
  struct Equipo {
    const char* modelo;
    int32_t tipo_equipo;
  };
  for (const Equipo& q : {Equipo{"RQMA4000", TIPO_XUM}, Equipo{"AKVE3000", TIPO_KVE}, Equipo{"LPDF7200", TIPO_SEF}}) {
    SCOPED_TRACE(q.modelo);
    equipo_en_rele_.Cierra();
    Arranca(prueba::kDirDatos + "/rele/" + q.modelo + ".txt", prueba::kDirPerfiles + q.modelo + ".prp");
    host().Clear();
    ASSERT_EQ(ld()->tipo_equipo, q.tipo_equipo);
    const bool pasada = q.tipo_equipo != TIPO_SEF && q.tipo_equipo != TIPO_XUM;
    for (const Tipo& t : tipos) {
      SCOPED_TRACE(t.nombre);
      const Resultado r = Pide(t.nombre);
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(Resumen(r.regs), t.resumen);
      ASSERT_GT(r.regs.size(), static_cast<std::size_t>(t.registro));
      EXPECT_EQ(Magnitudes(r.regs[static_cast<std::size_t>(t.registro)]),
                pasada ? t.magnitudes_locales : t.magnitudes);
    }
    EXPECT_TRUE(TextosCajas().empty());
  }

  // LPDF7200's first kind in detail.
  const Resultado r = Pide("SUCESOS");
  ASSERT_EQ(r.regs.size(), 4u);
  EXPECT_EQ(r.regs[0].convertido, 1);
  EXPECT_EQ(r.regs[3].convertido, 0);
  const FECHA_HORA& f = r.regs[0].fecha;
  EXPECT_EQ(f.anio, 2024);
  EXPECT_EQ(f.mes, 3);
  EXPECT_EQ(f.dia, 10);
  EXPECT_EQ(f.hora, 9);
  EXPECT_EQ(f.minuto, 20);
  EXPECT_EQ(f.segundo, 0);
  EXPECT_EQ(f.milisegundos, 250);
  EXPECT_EQ(r.regs[1].fecha.dia, 10);  // both events of the first record share its time
  EXPECT_EQ(r.regs[2].fecha.dia, 11);
  // Event 31's entry has a second value: bit 3 of its time's flags.
  EXPECT_EQ(r.regs[2].fecha.flags & FH_SUCESO_VALOR2, FH_SUCESO_VALOR2);
  EXPECT_EQ(r.regs[1].fecha.flags & FH_SUCESO_VALOR2, 0u);
  // Register 3 bit 5 has no entry: noted, no result changed.
  const ERROR_P30* e = ObtenErrorP30();
  EXPECT_EQ(e->codigo, ERR_CONVERSIONDESUCESONOENCONTRADA);
  EXPECT_EQ(e->valor, 3);
  EXPECT_EQ(e->detalle[0], 5);
  EXPECT_EQ(e->detalle[1], 11);
  // One request at the kind's INF, all records asked.
  AsdusRecibidos();
  Pide("SUCESOS");
  const auto asdus = AsdusRecibidos();
  ASSERT_FALSE(asdus.empty());
  EXPECT_EQ(Hex(asdus[0]), "48 81 48 01 fe 14 85" + Relleno(14));
}

TEST_F(SucesosP30, SelectionTableOfEveryModo) {
  Arranca(kDescripcionMuestra, kPerfilMuestra);
  host().Clear();
  PETICION_REGS entre;
  entre.desde = FECHA_HORA{2024, 3, 15, 10, 20, 30, 0, 250, 0, 0};
  entre.hasta = FECHA_HORA{2024, 3, 16, 11, 21, 31, 0, 500, 0, 0};
  const std::string kCeros = Relleno(14);
  struct Caso {
    int modo;
    const char* enviado;  // the selection code and time tags; null: refused
  };
  const std::string dos_fechas = " 2a 76 14 0a cf 03 18 0c 7b 15 0b f0 03 18";
  const Caso casos[] = {
      {0, "85"}, {1, nullptr}, {2, nullptr},  {3, "85 fechas"}, {4, nullptr},  {5, nullptr},
      {6, nullptr}, {7, nullptr}, {8, "84"},  {9, "82"},        {10, "83"},    {11, nullptr},
      {12, nullptr}, {13, nullptr}, {14, nullptr}, {15, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    PETICION_REGS p = entre;
    p.modo = c.modo;
    AsdusRecibidos();
    const Resultado r = Pide("SUCESOS", p);
    std::vector<std::vector<uint8_t>> peticiones;
    for (const auto& a : AsdusRecibidos()) {
      if (!a.empty() && a[0] == 72) peticiones.push_back(a);
    }
    if (c.enviado == nullptr) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PETICIONSUCESOSINCOMPATIBLE);
      EXPECT_TRUE(peticiones.empty()) << "refused before any frame";
      continue;
    }
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(peticiones.size(), 1u);
    const std::string enviado = std::string(c.enviado) == "85 fechas" ? "85" + dos_fechas : c.enviado + kCeros;
    EXPECT_EQ(Hex(std::vector<uint8_t>(peticiones[0].begin() + 6, peticiones[0].end())), enviado);
  }
}

TEST_F(SucesosP30, CaseTableOfRecordFormsCutRecordsAndCountsBeyondRoom) {
  ArrancaCasos();
  ASSERT_EQ(ld()->tipo_equipo, TIPO_SEF);
  struct Caso {
    const char* nombre;
    bool ok;
    const char* resumen;
    int codigo;
    int detalle;  // first detail of the code
  };
  const Caso casos[] = {
      // Activation bit 0 and deactivation bit 31 are event bits 0 and 63;
      // the null magnitude is passed over.
      {"SUC_PRO", true, "41/-1/2 40/-1/2", 0, 0},
      // Read as TPFICHEROCP30 the same form keeps the null magnitude.
      {"CP30_2", true, "41/-1/3 40/-1/3", 0, 0},
      {"SUC_127", true, "11/-1/2", 0, 0},
      {"CP127_0", true, "11/-1/0", 0, 0},
      {"CP127_7", true, "41/-1/1 40/-1/1", 0, 0},
      {"CP30_0", true, "1/-1/2 3/-1/2", 0, 0},
      // Records that cannot be held are dropped, the others kept.
      {"CP30_0B", false, "1/-1/2 3/-1/2", ERR_SUCESOS_PPRi_PPR0, 0},
      {"CP30_0C", false, "1/-1/2 3/-1/2", ERR_SUCESOS_PPRi_PPR0, 0},
      {"CP30_1", false, "", ERR_SUCESOS_PPRi_PPR0, 1},
      {"PRO_3", false, "", ERR_SUCESOS_PPRi_PPR0, 3},
      {"PRO_4", false, "", ERR_SUCESOS_PPRi_PPR0, 4},
      {"CP30_4", false, "", ERR_SUCESOS_PPRi_PPR0, 4},
      {"PRO_9", false, "", ERR_SUCESOS_PPRi_PPR0, 9},
      // A register without conversion: handed back as it came, true.
      {"CP30_1B", true, "5/0/0", ERR_CONVERSIONDESUCESONOENCONTRADA, 0},
      {"CP30_1C", true, "", 0, 0},
      {"CP30_1D", true, "", 0, 0},
      // The service's own failures.
      {"CP30_CORTO", false, "", ERR_PETICIONSUCESOS, 0},
      {"CP30_CERO", false, "", ERR_PETICIONSUCESOS, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Resultado r = Pide(c.nombre);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(Resumen(r.regs), c.resumen);
    EXPECT_EQ(r.escrito, !r.regs.empty());
    const ERROR_P30* e = ObtenErrorP30();
    EXPECT_EQ(e->codigo, c.codigo);
    if (c.codigo != 0) {
      EXPECT_EQ(e->detalle[0], c.detalle);
    }
    if (c.codigo == ERR_CONVERSIONDESUCESONOENCONTRADA) {
      EXPECT_EQ(e->valor, 5);
      EXPECT_EQ(e->detalle[1], 5);
    }
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(SucesosP30, MagnitudesTimeAndSecondValueOfTheThreeForms) {
  ArrancaCasos();
  Resultado r = Pide("SUC_PRO");
  ASSERT_EQ(r.regs.size(), 2u);
  // On a TIPO_SEF device the numbers and values stay as the device gave them.
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 c0 3f, 2100:34 12 56 78");
  EXPECT_EQ(Magnitudes(r.regs[1]), Magnitudes(r.regs[0]));
  EXPECT_EQ(r.regs[1].fecha.minuto, 26);

  r = Pide("CP30_2");
  ASSERT_EQ(r.regs.size(), 2u);
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 c0 3f, 511:aa bb 00 00, 2100:34 12 56 78");

  r = Pide("CP30_0");
  ASSERT_EQ(r.regs.size(), 2u);
  EXPECT_EQ(Magnitudes(r.regs[1]), "300:00 00 c0 3f, 2100:34 12 56 78");

  // Event 11's entry has a second value: bit 3 of the time's flags.
  r = Pide("SUC_127");
  ASSERT_EQ(r.regs.size(), 1u);
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 c0 3f, 302:00 00 20 41");
  EXPECT_EQ(r.regs[0].fecha.flags & FH_SUCESO_VALOR2, FH_SUCESO_VALOR2);
  r = Pide("SUC_PRO");
  EXPECT_EQ(r.regs[0].fecha.flags & FH_SUCESO_VALOR2, 0u);
  // Magnitudes before the SUCINFCH octet keep their numbers, not values.
  r = Pide("CP127_7");
  ASSERT_EQ(r.regs.size(), 2u);
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 00 00");
}

TEST_F(SucesosP30, MagnitudePassOnADeviceOfAnotherKind) {
  // The model code of a third kind.
  ArrancaCasos("LPDZ7200");
  ASSERT_NE(ld(), nullptr);
  ASSERT_NE(ld()->tipo_equipo, TIPO_SEF);
  ASSERT_NE(ld()->tipo_equipo, TIPO_XUM);
  Resultado r = Pide("SUC_PRO");
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(r.regs.size(), 2u);
  // 2100 is the device's own magnitude 52 (first 2049): local 2048 + 51; its
  // value keeps two octets as an integer. 300 is not the device's own.
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 c0 3f, 2099:34 12 00 00");
  EXPECT_EQ(Magnitudes(r.regs[1]), Magnitudes(r.regs[0]));

  // A non-standard magnitude wider than a value stops the pass.
  r = Pide("PRO_6");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.regs.size(), 1u);
  const ERROR_P30* e = ObtenErrorP30();
  EXPECT_EQ(e->codigo, ERR_MAGNITUD_NO_ESTANDAR);
  EXPECT_EQ(e->valor, 2200);
  EXPECT_EQ(e->detalle[0], ID_FLOAT);
  EXPECT_EQ(e->detalle[1], ID_BYTEARRAY);
}

TEST_F(SucesosP30, RequestFailuresEndBeforeAnyRecord) {
  ArrancaCasos();
  // Not an event kind: a settings item and an unknown name.
  for (const char* nombre : {"Z1_X", "NO_EXISTE"}) {
    const Resultado r = Pide(nombre);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_FICHEROCP_NO_ENCONTRADO) << nombre;
  }
  host().Clear();
  AsdusRecibidos();
  Orden("silencio 20");
  Resultado r = Pide("SUC_PRO");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
  EXPECT_TRUE(r.regs.empty());
}

TEST_F(SucesosP30, ADisconnectedObjectRefusesAtOnce) {
  CProtocoloP30 p;
  REGSUCESOS* regs = nullptr;
  int32_t n = -7;
  EXPECT_FALSE(p.PideSucesos("SUCESOS", 1, PETICION_REGS{}, &regs, &n));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(n, -7);
}

TEST_F(SucesosP30, TheReplayFileTakesThePlaceOfTheRequest) {
  ArrancaCasos();
  AsdusRecibidos();
  // Two format-0 records of 18 octets: register 1 bit 2, register 3 bit 0.
  prueba::EscribeFichero(dir() / "trama.txt",
                         "2,18\r\n" + std::string(kHora) + " 01 00 04 00 00 00 00 00 00 00 00 " + kHora +
                             " 03 00 01 00 00 00 00 00 00 00 00\r\n");
  Pulsa();
  Resultado r = Pide("SUC_PRO");  // the kind gives only its form; the replay is format 0
  EXPECT_FALSE(r.ok) << "a TPFICHEROPRO kind has no form 0";
  r = Pide("SUC_CP30");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(Resumen(r.regs), "3/-1/0 41/-1/0");
  EXPECT_TRUE(AsdusRecibidos().empty()) << "nothing goes to the device";

  struct Caso {
    const char* texto;  // null: no file
  };
  const std::string grande = "1024,1\n" + Relleno(1024) + "\n";
  const Caso malos[] = {
      {nullptr},
      {"2,18\n00 11\n"},         // fewer digits than records
      {"0,0\n\n"},               // no record size
      {"1,256\n00\n"},           // a size the answer cannot carry
      {"x,18\n00\n"},            // no count
      {grande.c_str()},          // more than the digits of one line hold
      {"-1,18\n00\n"},
  };
  for (const Caso& c : malos) {
    SCOPED_TRACE(c.texto == nullptr ? "(none)" : c.texto);
    std::filesystem::remove(dir() / "trama.txt");
    if (c.texto != nullptr) prueba::EscribeFichero(dir() / "trama.txt", c.texto);
    host().Clear();
    r = Pide("SUC_CP30");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.regs.empty());
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PETICIONSUCESOS);
    EXPECT_FALSE(TextosCajas().empty()) << "the refusal is reported";
  }
  EXPECT_TRUE(AsdusRecibidos().empty());

  // No records at all is an empty answer.
  prueba::EscribeFichero(dir() / "trama.txt", "0,18\n");
  r = Pide("SUC_CP30");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.regs.empty());
}

TEST_F(SucesosP30, TableOfASimulatedDevice) {
  ArrancaCasos();
  const PETICION_REGS peticion;
  REGSUCESOS* regs = nullptr;
  int32_t n = 0;
  ASSERT_TRUE(p30().ObtenTablaSucesos("SUC_CP30", 1, peticion, &regs, &n));
  ASSERT_EQ(n, 5);
  EXPECT_EQ(Resumen(std::vector<REGSUCESOS>(regs, regs + n)), "1/0/0 3/2/0 11/4/0 41/0/0 40/63/0");
  const FECHA_HORA& f = regs[0].fecha;
  EXPECT_EQ(Hex(std::vector<uint8_t>{static_cast<uint8_t>(f.anio - 2000), f.mes, f.dia, f.hora, f.minuto, f.segundo}),
            "05 05 05 05 05 05");
  EXPECT_EQ(f.milisegundos, 54);
  EXPECT_EQ(f.flags, 1u);
  EXPECT_EQ(regs[4].convertido, 1);
  delete[] regs;

  // A TPFICHEROPRO kind carries every magnitude field of every form but the
  // null one, at 3.3.
  regs = nullptr;
  ASSERT_TRUE(p30().ObtenTablaSucesos("SUC_PRO", 1, peticion, &regs, &n));
  ASSERT_EQ(n, 5);
  EXPECT_EQ(regs[0].n_mags, 2 + 2 + 17 + 1 + 1);
  EXPECT_EQ(regs[0].mags[0].num_mag, 300);
  EXPECT_EQ(regs[0].mags[1].num_mag, 2100);
  EXPECT_EQ(Hex(regs[3].mags[1].valor, 4), "33 33 53 40");
  delete[] regs;
}

TEST_F(SucesosP30, TableOfMoreMagnitudesThanARecordHoldsMakesNone) {
  std::string tablas = kTablasSucesos;
  std::string campos;
  for (int i = 0; i < 45; ++i) campos += "UI8,SUCMAGNITUD," + std::to_string(100 + i) + "\n";
  tablas = Cambia(tablas, "# conversion de sucesos", "8\n45\n" + campos + "# conversion de sucesos");
  tablas = Cambia(tablas, "# formatos de sucesos\n7\n", "# formatos de sucesos\n8\n");
  const std::string perfil = Perfil(tablas);
  Arranca(Descripcion(perfil), perfil);
  REGSUCESOS* regs = nullptr;
  int32_t n = -7;
  LimpiaErrorP30();
  EXPECT_FALSE(p30().ObtenTablaSucesos("SUC_PRO", 1, PETICION_REGS{}, &regs, &n));
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(n, -7);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_SUCESOS_PPRi_PPR0);
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 8);
}

TEST_F(SucesosP30, EventsAnnexInWindows1252) {
  ArrancaCasos();
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  p30().VuelcaSucesos(f);
  std::rewind(f);
  std::string escrito;
  for (int c; (c = std::fgetc(f)) != EOF;) escrito += static_cast<char>(c);
  std::fclose(f);
  std::string esperado =
      "\tSUCESOS\r\n\t=======\r\n\r\nN\xBA DE SUCESO\tN\xBA DE REGISTRO\tN\xBA DE BIT\tTEXTO\t\r\n"
      "************\t**************\t*********\t*****\t\r\n";
  const int entradas[][3] = {{1, 1, 0}, {3, 1, 2}, {11, 1, 4}, {41, 3, 0}, {40, 3, 63}};
  for (const auto& e : entradas) {
    esperado += std::to_string(e[0]) + "\t" + std::to_string(e[1]) + "\t" + std::to_string(e[2]) + "\t" +
                platform::Utf8ToCp1252(DameTextoSucesoLD(ld(), e[0])) + "\t\r\n";
  }
  esperado += "\r\n\r\n";
  EXPECT_EQ(escrito, esperado);
  EXPECT_NE(DameTextoSucesoLD(ld(), 1), "");

  // Without the device model nothing is written.
  p30().AsignaLD(nullptr);
  host().Clear();
  f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  p30().VuelcaSucesos(f);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(SucesosP30, WithoutDeviceModelTheMagnitudePassTouchesNothing) {
  ArrancaCasos();
  std::vector<REGSUCESOS> lista(1, REGSUCESOS{});
  lista[0].n_mags = 1;
  lista[0].mags[0].num_mag = 2100;
  Escribe32(lista[0].mags[0].valor, 0x78563412);
  p30().AsignaLD(nullptr);
  host().Clear();
  EXPECT_FALSE(p30().ConvierteMagnitudesSucesos(lista));
  EXPECT_EQ(Magnitudes(lista[0]), "2100:12 34 56 78");
  EXPECT_FALSE(TextosCajas().empty());

  // A request then reports the same and hands its records back unconverted.
  const Resultado r = Pide("SUC_PRO");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.regs.size(), 2u);
  EXPECT_EQ(Magnitudes(r.regs[0]), "300:00 00 c0 3f, 2100:34 12 56 78");
}

TEST_F(SucesosP30, EveryCutLengthOfEachFormIsRefused) {
  ArrancaCasos();
  struct Caso {
    const char* nombre;
    int forma;  // 0 PRO, 1 CP127, 2 CP30
    int formato;
    std::string registro;
  };
  const Caso casos[] = {
      {"PRO 2", 0, 2, kRegistroPro},
      {"CP127", 1, 127, kRegistro127},
      {"CP30 2", 2, 2, kRegistroPro},
      {"CP30 0", 2, 0, kRegistro0},
  };
  for (const Caso& c : casos) {
    const std::vector<uint8_t> entero = Bytes(c.registro);
    for (std::size_t l = 0; l <= entero.size(); ++l) {
      SCOPED_TRACE(std::string(c.nombre) + " " + std::to_string(l));
      // A buffer of exactly the cut record, so that a read past it is caught.
      const std::vector<uint8_t> cortado(entero.begin(), entero.begin() + static_cast<std::ptrdiff_t>(l));
      const uint8_t* p = cortado.empty() ? nullptr : cortado.data();
      const int32_t tam = static_cast<int32_t>(l);
      int32_t usados = -1;
      bool ok = false;
      if (c.forma == 0) {
        REGSUCESO_PPR0_PRO r;
        ok = p30().PPRi_2_PPR0SucesoPRO(p, tam, c.formato, &usados, &r);
      } else if (c.forma == 1) {
        REGSUCESO_PPR0_CP127 r;
        ok = p30().PPRi_2_PPR0SucesoCP127(p, tam, c.formato, &usados, &r);
      } else {
        REGSUCESO_PPR0 r;
        ok = p30().PPRi_2_PPR0SucesoCP30(p, tam, c.formato, &usados, &r);
      }
      EXPECT_EQ(ok, l == entero.size());
      EXPECT_LE(usados, tam);
      if (ok) {
        EXPECT_EQ(usados, tam);
      }
    }
  }
}

TEST_F(SucesosP30, NormalisedRecordWithMoreMagnitudesThanItHoldsMakesNoRecord) {
  ArrancaCasos();
  std::vector<REGSUCESOS> lista(3, REGSUCESOS{});
  REGSUCESO_PPR0 cp30{};
  cp30.activaciones[0] = 1;
  cp30.n_mags = MAX_MAGS_PPR0 + 1;
  EXPECT_FALSE(p30().PPR0_2_GrupoSucesosLocalCP30(cp30, lista));
  EXPECT_TRUE(lista.empty());
  REGSUCESO_PPR0_CP127 cp127{};
  cp127.activaciones[0] = 1;
  cp127.n_mags = MAX_MAGS_PPR0_CP127 + 1;
  EXPECT_FALSE(p30().PPR0_2_GrupoSucesosLocalCP127(cp127, lista));
  cp127.n_mags = MAX_MAGS_PPR0_CP127;
  EXPECT_TRUE(p30().PPR0_2_GrupoSucesosLocalCP127(cp127, lista));
  EXPECT_EQ(lista.size(), 1u);
}

TEST_F(SucesosP30, TheFacadeAnswersWithAndWithoutObject) {
  ArrancaCasos();
  PETICION_REGS peticion;
  REGSUCESOS* regs = reinterpret_cast<REGSUCESOS*>(&peticion);
  int32_t n = 99;
  ASSERT_TRUE(PideSucesosP30(&sesion_, &equipo_, "SUC_PRO", &peticion, &regs, &n));
  ASSERT_NE(regs, nullptr);
  EXPECT_EQ(n, 2);
  delete[] regs;
  // No records: the count is 0 and no array comes back.
  regs = reinterpret_cast<REGSUCESOS*>(&peticion);
  n = 99;
  EXPECT_TRUE(PideSucesosP30(&sesion_, &equipo_, "CP30_1D", &peticion, &regs, &n));
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(ObtenTablaSucesosP30(&sesion_, &equipo_, "SUC_CP30", nullptr, &regs, &n));
  EXPECT_EQ(n, 5);
  delete[] regs;
  // No request: refused before any frame.
  AsdusRecibidos();
  regs = reinterpret_cast<REGSUCESOS*>(&peticion);
  EXPECT_FALSE(PideSucesosP30(&sesion_, &equipo_, "SUC_PRO", nullptr, &regs, &n));
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PETICIONSUCESOSINCOMPATIBLE);
  EXPECT_TRUE(AsdusRecibidos().empty());

  // An entry without object: false, the array cleared, the count kept and
  // nothing noted.
  PAR_EQ sin_objeto;
  LimpiaErrorP30();
  regs = reinterpret_cast<REGSUCESOS*>(&peticion);
  n = 99;
  EXPECT_FALSE(PideSucesosP30(&sesion_, &sin_objeto, "SUC_PRO", &peticion, &regs, &n));
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(n, 99);
  regs = reinterpret_cast<REGSUCESOS*>(&peticion);
  EXPECT_FALSE(ObtenTablaSucesosP30(&sesion_, &sin_objeto, "SUC_PRO", &peticion, &regs, &n));
  EXPECT_EQ(regs, nullptr);
  EXPECT_EQ(n, 99);
  EXPECT_EQ(ObtenErrorP30()->codigo, 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
