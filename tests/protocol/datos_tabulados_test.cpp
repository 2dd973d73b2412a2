// The tabulated data of a device: the definitions of the protocol profile
// (the last part of its protocol text, read through a temporary file) and the
// rows of a table read end to end against the test relay.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/orden_bytes.h"
#include "model/datos_tabulados.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/datos_tabulados_p30.h"
#include "protocol/dato_ajuste.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";
constexpr const char* kMarcaDT = "# datos tabulados\r\n";
constexpr const char* kCierre = "[}PROCOME30]";

// The sample profile with its tabulated-data part replaced by these lines.
std::string PerfilConDatosTabulados(const fs::path& dir, const std::string& lineas,
                                    const std::string& nombre = "LPDF7200_dt.prp") {
  std::string t = prueba::LeeFichero(kPerfilMuestra);
  const std::size_t inicio = t.find(kMarcaDT);
  const std::size_t fin = t.find(kCierre, inicio);
  EXPECT_NE(inicio, std::string::npos);
  EXPECT_NE(fin, std::string::npos);
  if (inicio == std::string::npos || fin == std::string::npos) return {};
  t.replace(inicio + std::strlen(kMarcaDT), fin - inicio - std::strlen(kMarcaDT), lineas);
  const std::string path = (dir / nombre).string();
  prueba::EscribeFichero(path, t);
  return path;
}

// A request of the views: the table's acronym and its elements.
struct Peticion {
  Peticion(const char* acro, std::vector<std::pair<const char*, int32_t>> elems, LOGICAL_DEVICE* ld = nullptr) {
    std::snprintf(tabla.acro_DT, sizeof tabla.acro_DT, "%s", acro);
    for (const auto& [a, tipo] : elems) {
      ELEM_DT e{};
      std::snprintf(e.acro_elem_DT, sizeof e.acro_elem_DT, "%s", a);
      e.tipo = tipo;
      elementos.push_back(e);
    }
    tabla.num_elems = static_cast<int32_t>(elementos.size());
    tabla.p_elems = elementos.data();
    tabla.p_LD = ld;
  }
  Peticion(const Peticion&) = delete;
  Peticion& operator=(const Peticion&) = delete;
  std::vector<ELEM_DT> elementos;
  TABLA_DT tabla{};
};

// The rows a caller held before a read: one row of one value 0xEE.
std::vector<reg_y_selec> FilasPrevias() {
  std::vector<reg_y_selec> f(1);
  VALOR_DT v;
  std::memset(v.octetos, 0xEE, sizeof v.octetos);
  f[0].r_DT.push_back(v);
  return f;
}

FECHA_HORA_REG Fecha(const VALOR_DT& v) {
  FECHA_HORA_REG f{};
  EXPECT_TRUE(LeeFechaHoraReg(v.octetos, sizeof v.octetos, &f));
  return f;
}
uint32_t Numero32(const VALOR_DT& v) {
  return Lee32(v.octetos);
}
std::string Texto(const DT_PRC& d) {
  std::string s = std::string(d.acro_DT) + " inf=" + std::to_string(d.INF) + " les=" +
                  std::to_string(d.longitud_registro) + ":";
  for (const ELEM_DT_PRC& e : d.elems) {
    s += " " + std::string(e.acro_elem_DT) + "(" + std::to_string(e.IDTipoDatoLocal) + "/" +
         std::to_string(e.tamanioLocal) + "," + std::to_string(e.IDTipoDatoRemoto) + "/" +
         std::to_string(e.tamanioRemoto) + "@" + std::to_string(e.posic_comms) + ")";
  }
  return s;
}

// ---- the definitions, read as the profile reader reads them

class DefinicionesDT : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
  }
  void TearDown() override {
    CierraConexionP30(&sesion_, &equipo_);
    PruebaConEntorno::TearDown();
  }
  bool Abre(const std::string& perfil) {
    return AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0, nullptr);
  }
  // The definitions read from the text as the stream of the temporary file.
  static bool Lee(const std::string& texto, std::vector<DT_PRC>* defs) {
    CFlujoTexto f;
    f.AbreBytes("\n\n" + texto + "\n\nfin\n\nfin\n\n", "tem_DTs.txt");
    return LeeDatosTabuladosP30(f, defs);
  }

  SESION_INT sesion_;
  PAR_EQ equipo_;
};

TEST_F(DefinicionesDT, TheSampleProfileDefinesItsMaximumDemandTable) {
  ASSERT_TRUE(Abre(kPerfilMuestra)) << ObtenErrorP30()->texto;
  const std::vector<DT_PRC>& d = equipo_.p_protocolo->datos_tabulados();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(Texto(d[0]), "DT_MAXIMETROS inf=40 les=13: DT_HORA(105/16,10/7@0) DT_IMAX(18/4,18/4@7) "
                         "DT_CUENTA(102/4,3/2@11)");
  EXPECT_EQ(d[0].num_elems, 3);
  EXPECT_TRUE(ExisteDatoTabuladoP30(&sesion_, &equipo_, "DT_MAXIMETROS"));
  EXPECT_TRUE(ExisteElemDatoTabuladoP30(&sesion_, &equipo_, "DT_MAXIMETROS", "DT_CUENTA"));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(DefinicionesDT, CountsSizesAndNamesOfTheDefinitions) {
  const std::string largo(120, 'L');
  struct Caso {
    const char* nombre;
    std::string texto;
    std::string leido;  // the tables, one a line
  };
  const Caso casos[] = {
      {"two tables", "2\nDT_A,1,2\nE1,INT,UI32,10\nE2,INT,UI16,0\nDT_B,255,1\nF,BIT,BOL,255",
       "DT_A inf=1 les=14: E1(102/4,18/4@10) E2(102/4,3/2@0)\nDT_B inf=255 les=256: F(101/1,1/1@255)\n"},
      {"no tables", "0", ""},
      {"a count of 11 is no tabulated data", "11\nDT_A,1,1\nE1,INT,UI32,0", ""},
      {"a count that is no number", "x\nDT_A,1,1\nE1,INT,UI32,0", ""},
      {"no part at all: the closing line is the count", "", ""},
      {"names cleaned and kept to 95 characters",
       "1\n\"DT_Q\",7,1\n" + largo + ",BYTE40ARRAY,BYTE40ARRAY,3",
       "DT_Q inf=7 les=43: " + std::string(95, 'L') + "(16/40,16/40@3)\n"},
      {"a huge device size still gives a length",
       "1\nDT_H,7,1\nE,INT,BYTE2147483647ARRAY,255", "DT_H inf=7 les=2147483647: E(102/4,16/2147483647@255)\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<DT_PRC> defs(3);
    ASSERT_TRUE(Lee(c.texto, &defs));
    std::string leido;
    for (const DT_PRC& d : defs) leido += Texto(d) + "\n";
    EXPECT_EQ(leido, c.leido);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// Each field that cannot be read is shown (after the field reader's own
// message, when it has one) and fails the part; what was read before is not
// handed out.
TEST_F(DefinicionesDT, EveryFieldThatCannotBeReadFailsThePartWithItsMessage) {
  struct Caso {
    const char* nombre;
    std::string texto;
    const char* mensaje;  // the last box
  };
  const Caso casos[] = {
      {"INF above 255", "1\nDT_A,256,1\nE,INT,UI32,0", "INF datos tabulados(procome)?"},
      {"no elements", "1\nDT_A,1,0\nE,INT,UI32,0", "num_elems datos tabulados(procome)?"},
      {"256 elements", "1\nDT_A,1,256\nE,INT,UI32,0", "num_elems datos tabulados(procome)?"},
      {"an unknown local type", "1\nDT_A,1,1\nE,ENTERO,UI32,0", "IDTipoDatoLocal datos tabulados(procome), acro=E"},
      {"a local type of no size", "1\nDT_A,1,1\nE,LOGICA,UI32,0", "IDTipoDatoLocal datos tabulados(procome), acro=E"},
      {"an unknown device type", "1\nDT_A,1,1\nE,INT,U32,0", "IDTipoDatoRemoto datos tabulados(procome)?, acro=E"},
      {"no device type", "1\nDT_A,1,1\nE,INT\nX", "IDTipoDatoLocal datos tabulados(procome)?"},
      {"no position", "1\nDT_A,1,1\nE,INT,UI32\nX", "IDTipoDatoLocal datos tabulados(procome)?, acro=E"},
      {"a position above 255", "1\nDT_A,1,1\nE,INT,UI32,256", "posic_comms datos tabulados(procome)?"},
      {"fewer elements than counted", "1\nDT_A,1,2\nE,INT,UI32,0", "acro_elem_DT datos tabulados(procome)?"},
      {"fewer tables than counted", "2\nDT_A,1,1\nE,INT,UI32,0", "acro_DT datos tabulados(procome)?"},
      {"a table line without INF", "1\nDT_A\nE,INT,UI32,0", "acro_DT datos tabulados(procome)?"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<DT_PRC> defs(2);
    EXPECT_FALSE(Lee(c.texto, &defs));
    EXPECT_EQ(defs.size(), 2u);
    ASSERT_FALSE(TextosCajas().empty());
    EXPECT_EQ(TextosCajas().back(), c.mensaje);
    host().Clear();
  }
}

// A failed part fails the whole profile as part 13; the count's own failure
// and the profile that still loads.
TEST_F(DefinicionesDT, AFailedDefinitionFailsTheProfileAsPart13) {
  ASSERT_FALSE(Abre(PerfilConDatosTabulados(dir(), "1\r\nDT_A,40,1\r\nE,INT,U32,0\r\n")));
  EXPECT_EQ(equipo_.p_protocolo, nullptr);
  ERROR_P30 e;
  EXPECT_EQ(ObtenUltimoErrorP30(&e), ERR_PERFIL_FORMATO_ERRONEO);
  EXPECT_EQ(e.valor, 13);
  EXPECT_EQ(std::string(e.texto).rfind("ERR_PERFIL_FORMATO_ERRONEO, (Lin=", 0), 0u) << e.texto;
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"IDTipoDatoRemoto datos tabulados(procome)?, acro=E"});
  host().Clear();

  ASSERT_TRUE(Abre(PerfilConDatosTabulados(dir(), "11\r\nDT_A,40,1\r\nE,INT,UI32,0\r\n")));
  EXPECT_TRUE(equipo_.p_protocolo->datos_tabulados().empty());
  EXPECT_FALSE(ExisteDatoTabuladoP30(&sesion_, &equipo_, "DT_A"));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"n_veces=0, acro_DT=DT_A"});
}

TEST_F(DefinicionesDT, ATableOrElementDefinedTwiceOrNeverIsNotThere) {
  ASSERT_TRUE(Abre(PerfilConDatosTabulados(
      dir(), "3\r\nDT_A,40,2\r\nE,INT,UI16,0\r\nE,INT,UI16,2\r\nDT_A,41,1\r\nF,INT,UI16,0\r\nDT_B,42,2\r\nG,INT,"
             "UI16,0\r\nH,INT,UI16,2\r\n")));
  struct Caso {
    const char* tabla;
    const char* elemento;  // null: the table alone
    bool existe;
    const char* caja;  // null: none
  };
  const Caso casos[] = {
      {"DT_A", nullptr, false, "n_veces=2, acro_DT=DT_A"},
      {"DT_B", nullptr, true, nullptr},
      {"dt_b", nullptr, false, "n_veces=0, acro_DT=dt_b"},
      {"DT_B", "H", true, nullptr},
      {"DT_B", "X", false, "n_veces=0, acro_DT=DT_B, acro_elem_DT=X"},
      // The first table of a repeated acronym answers for its elements.
      {"DT_A", "E", false, "n_veces=2, acro_DT=DT_A, acro_elem_DT=E"},
      {"DT_A", "F", false, "n_veces=0, acro_DT=DT_A, acro_elem_DT=F"},
      {"DT_C", "G", false, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tabla) + "/" + (c.elemento != nullptr ? c.elemento : "-"));
    const bool existe = c.elemento == nullptr ? ExisteDatoTabuladoP30(&sesion_, &equipo_, c.tabla)
                                              : ExisteElemDatoTabuladoP30(&sesion_, &equipo_, c.tabla, c.elemento);
    EXPECT_EQ(existe, c.existe);
    EXPECT_EQ(TextosCajas(), c.caja != nullptr ? std::vector<std::string>{c.caja} : std::vector<std::string>{});
    host().Clear();
  }
}

// The temporary file goes to a private folder of the configured temporary
// folder, and nothing is left there nor in the work folder; with no room for
// it the part fails.
TEST_F(DefinicionesDT, TheTemporaryFileIsPrivateAndRemoved) {
  prueba::ConfiguracionPrueba configuracion;
  const fs::path tmp = configuracion.cfg().GetPathTmp();
  ASSERT_FALSE(fs::exists(tmp));
  EXPECT_FALSE(Abre(kPerfilMuestra));
  ERROR_P30 e;
  EXPECT_EQ(ObtenUltimoErrorP30(&e), ERR_PERFIL_FORMATO_ERRONEO);
  EXPECT_EQ(e.valor, 13);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("f_temp != NULL"), std::string::npos) << TextosCajas()[0];
  host().Clear();

  fs::create_directories(tmp);
  ASSERT_TRUE(Abre(kPerfilMuestra));
  EXPECT_EQ(equipo_.p_protocolo->datos_tabulados().size(), 1u);
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(fs::is_empty(dir()));
  EXPECT_TRUE(TextosCajas().empty());
}

// ---- the rows, against the relay

class DatosTabuladosRele : public prueba::EquipoRele {
 protected:
  // The relay plays the description; its own lines after the profile.
  void Inicia(const std::string& perfil, const std::string& lineas) {
    Arranca(Descripcion(perfil, lineas), perfil);
    host().Clear();  // a profile whose tables the model does not know is reported at its build
  }
  static std::string Registros(int inf, int les, const std::vector<std::string>& registros) {
    std::string s = "formato 78 " + std::to_string(inf) + " 0 " + std::to_string(les) + "\n";
    for (const std::string& r : registros) s += "registro 78 " + std::to_string(inf) + " " + r + "\n";
    return s;
  }
  // A profile with DT_MAXIMETROS and a table of 40-octet records at INF 41.
  std::string PerfilLargo() {
    return PerfilConDatosTabulados(
        dir(),
        "2\r\nDT_MAXIMETROS,40,3\r\nDT_HORA,HORA,CP56TIME2A,0\r\nDT_IMAX,FLOAT,R32IEEESTD754,7\r\n"
        "DT_CUENTA,INT,UI16,11\r\nDT_LARGO,41,2\r\nL_PRIMERO,UI32,UI32,0\r\nL_ULTIMO,UI32,UI32,36\r\n");
  }
  static std::string Registro40(uint8_t primero, uint8_t ultimo) {
    std::vector<uint8_t> r(40, 0x55);
    r[0] = primero;
    r[1] = r[2] = r[3] = 0;
    r[36] = ultimo;
    r[37] = r[38] = r[39] = 0;
    return Hex(r);
  }
  // The one request a read sends, then the active table.
  std::vector<std::string> Pedidos() {
    std::vector<std::string> v;
    for (const auto& a : AsdusRecibidos()) v.push_back(Hex(a));
    return v;
  }
  static std::string Peticion78(int inf) {
    char t[8];
    std::snprintf(t, sizeof t, "%02x", inf);
    return std::string("4e 81 4e 01 fe ") + t + " 85 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  }
};

TEST_F(DatosTabuladosRele, TheSampleMaximumDemandsArriveAsRowsOfTheModelsTable) {
  ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfilMuestra));
  // The model's check of its tables against the protocol profile finds them.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(ld()->n_datos_tabulados, 1);
  TABLA_DT* tabla = &ld()->p_datos_tabulados[0];
  // The count read as a magnitude number (type 1) in place of the sample
  // profile's 16-bit count: device magnitude 12 is the model's magnitude 101.
  ASSERT_EQ(tabla->p_elems[2].tipo, 2);
  tabla->p_elems[2].tipo = 1;
  ld()->p_rec_mags[9].num_part = 12;

  std::vector<reg_y_selec> filas = FilasPrevias();
  ASSERT_TRUE(PideDatosTabuladosP30(&sesion_, &equipo_, tabla, &filas)) << ObtenErrorP30()->texto;
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{Peticion78(40), "45 81 45 01 ff 00"}));
  ASSERT_EQ(filas.size(), 2u);
  const struct {
    int dia;
    const char* imax;
  } esperadas[] = {{1, "00 00 e2 43"}, {2, "00 c0 df 43"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const reg_y_selec& f = filas[i];
    ASSERT_EQ(f.r_DT.size(), 3u);  // DT_HORA (date), DT_IMAX (32 bits), DT_CUENTA (magnitude)
    const FECHA_HORA_REG fecha = Fecha(f.r_DT[0]);
    EXPECT_EQ(FormateaFechaHora(fecha, "%d/%m/%Y %H:%M:%S.%s"), (i == 0 ? "01" : "02") + std::string("/03/2024 00:00:00.000"));
    EXPECT_EQ(Hex(f.r_DT[1].octetos, 4), esperadas[i].imax);
    EXPECT_EQ(Hex(f.r_DT[1].octetos + 4, 16), Hex(std::vector<uint8_t>(16, 0)));
    EXPECT_EQ(Numero32(f.r_DT[2]), i == 0 ? 101u : 9u);
    EXPECT_EQ(f.seleccionado, 1);
    EXPECT_EQ(f.guardado, 0);
    EXPECT_EQ(f.p_contenedor, tabla);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The values follow the request's elements, whatever their order in the
// device's record; an element the table lacks is reported and 0.
TEST_F(DatosTabuladosRele, ValuesFollowTheRequestsElements) {
  ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfilMuestra));
  Peticion p("DT_MAXIMETROS", {{"DT_CUENTA", 2}, {"DT_NADA", 3}, {"DT_IMAX", 4}, {"DT_HORA", 0}});
  std::vector<reg_y_selec> filas;
  ASSERT_TRUE(p30().PideDatosTabulados(1, &p.tabla, &filas));
  ASSERT_EQ(filas.size(), 2u);
  ASSERT_EQ(filas[1].r_DT.size(), 4u);
  EXPECT_EQ(Hex(filas[1].r_DT[0].octetos, 20), "09 00 " + Hex(std::vector<uint8_t>(18, 0)));
  EXPECT_EQ(Hex(filas[1].r_DT[1].octetos, 20), Hex(std::vector<uint8_t>(20, 0)));
  EXPECT_EQ(Hex(filas[1].r_DT[2].octetos, 4), "00 c0 df 43");
  EXPECT_EQ(Fecha(filas[1].r_DT[3]).dia, 2);
  EXPECT_EQ(filas[1].p_contenedor, &p.tabla);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);  // once for the request, not once a row
  EXPECT_NE(cajas[0].find("Aserción fallida: FALSE"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: p_elem_DT_prc != NULL"), std::string::npos);
}

// Answers of records that do not fit: records of length 0 and no records
// leave the rows; a length that does not divide the answer, or beyond the
// table's record, is refused with code 34; a shorter record reads only what
// it holds.
TEST_F(DatosTabuladosRele, AnswersThatDoNotFitTheTable) {
  const std::string fecha = "00 00 00 00 21 03 18";
  struct Caso {
    const char* nombre;
    std::string lineas;
    int inf;
    bool resultado;
    int filas;  // -1: the rows as they were
    const char* texto_error;
  };
  const Caso casos[] = {
      {"records of length 0", Registros(40, 0, {fecha + " 00 00 e2 43 0c 00"}), 40, true, -1, nullptr},
      {"no records", Registros(40, 13, {}), 40, true, -1, nullptr},
      {"no such table on the device", "", 40, true, -1, nullptr},
      {"100 octets in records of 40",
       Registros(41, 40, {Registro40(1, 2), Registro40(3, 4), Registro40(5, 6).substr(0, 20 * 3 - 1)}), 41, false,
       -1, "ERR_PETICIONDATOSTABULADOS(LES), (Lin="},
      {"120 octets in records of 40", Registros(41, 40, {Registro40(1, 2), Registro40(3, 4), Registro40(5, 6)}), 41,
       true, 3, nullptr},
      {"records longer than the table's", Registros(40, 26, {fecha + " 00 00 e2 43 0c 00 " + fecha + " 00 00 e2 43 0c 00"}),
       40, false, -1, "ERR_PETICIONDATOSTABULADOS(LES), (Lin="},
      {"records shorter than the table's", Registros(40, 9, {fecha + " 00 00", fecha + " 00 00"}), 40, true, 2,
       nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_NO_FATAL_FAILURE(Inicia(PerfilLargo(), c.lineas));
    LimpiaErrorP30();
    Peticion p(c.inf == 40 ? "DT_MAXIMETROS" : "DT_LARGO",
               c.inf == 40 ? std::vector<std::pair<const char*, int32_t>>{{"DT_HORA", 0}, {"DT_IMAX", 3}, {"DT_CUENTA", 2}}
                           : std::vector<std::pair<const char*, int32_t>>{{"L_ULTIMO", 3}, {"L_PRIMERO", 3}},
               ld());
    std::vector<reg_y_selec> filas = FilasPrevias();
    EXPECT_EQ(p30().PideDatosTabulados(1, &p.tabla, &filas), c.resultado);
    const std::vector<std::string> pedidos = Pedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos[0], Peticion78(c.inf));
    if (c.filas < 0) {
      ASSERT_EQ(filas.size(), 1u);
      EXPECT_EQ(filas[0].r_DT[0].octetos[0], 0xEE);
    } else {
      EXPECT_EQ(filas.size(), static_cast<std::size_t>(c.filas));
    }
    ERROR_P30 e;
    if (c.texto_error != nullptr) {
      EXPECT_EQ(ObtenUltimoErrorP30(&e), ERR_PETICIONHISTORICOS);
      EXPECT_EQ(std::string(e.texto).rfind(c.texto_error, 0), 0u) << e.texto;
    } else {
      EXPECT_EQ(ObtenUltimoErrorP30(&e), ERR_TAREA_NO_COMPLETADA) << e.texto;
    }
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    if (c.nombre == std::string("120 octets in records of 40")) {
      for (std::size_t i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(Numero32(filas[i].r_DT[0]), 2 * i + 2);
        EXPECT_EQ(Numero32(filas[i].r_DT[1]), 2 * i + 1);
      }
    }
    if (c.nombre == std::string("records shorter than the table's")) {
      // The date lies in the 9 octets; the others reach past them and are 0.
      EXPECT_EQ(Fecha(filas[1].r_DT[0]).dia, 1);
      EXPECT_EQ(Numero32(filas[1].r_DT[1]), 0u);
      EXPECT_EQ(Numero32(filas[1].r_DT[2]), 0u);
    }
    equipo_en_rele_.Cierra();
  }
}

// A device that does not answer leaves code 1; one whose answers cannot be
// taken, code 34 with the service's error; a busy one gives no records. The
// rows stay in every case.
TEST_F(DatosTabuladosRele, SilenceBadAnswersAndABusyDevice) {
  struct Caso {
    const char* orden;
    bool resultado;
    int codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {"silencio 20", false, ERR_NOCONEXION, nullptr},
      {"checksum 20", false, ERR_PETICIONHISTORICOS, "ERR_PETICIONDATOSTABULADOS, (Lin="},
      {"ocupadoequipo 1 1", true, ERR_TAREA_NO_COMPLETADA, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.orden);
    ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfilMuestra));
    LimpiaErrorP30();
    Orden(c.orden);
    Peticion p("DT_MAXIMETROS", {{"DT_HORA", 0}});
    std::vector<reg_y_selec> filas = FilasPrevias();
    EXPECT_EQ(PideDatosTabuladosP30(&sesion_, &equipo_, &p.tabla, &filas), c.resultado);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].r_DT[0].octetos[0], 0xEE);
    ERROR_P30 e;
    EXPECT_EQ(ObtenUltimoErrorP30(&e), c.codigo);
    if (c.texto != nullptr) {
      EXPECT_EQ(std::string(e.texto).rfind(c.texto, 0), 0u) << e.texto;
      EXPECT_EQ(e.detalle[0], 0);
    }
    equipo_en_rele_.Cierra();
  }
}

// Requests that never reach the device: an unknown table; an element type
// beyond 4 ends the read with the rows emptied.
TEST_F(DatosTabuladosRele, UnknownTablesAndElementTypes) {
  ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfilMuestra));
  Peticion desconocida("DT_OTRA", {{"DT_HORA", 0}});
  std::vector<reg_y_selec> filas = FilasPrevias();
  EXPECT_FALSE(p30().PideDatosTabulados(1, &desconocida.tabla, &filas));
  EXPECT_TRUE(AsdusRecibidos().empty());
  EXPECT_EQ(filas.size(), 1u);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: FALSE"), std::string::npos);
  host().Clear();

  Peticion mala("DT_MAXIMETROS", {{"DT_HORA", 0}, {"DT_IMAX", 5}});
  EXPECT_FALSE(p30().PideDatosTabulados(1, &mala.tabla, &filas));
  EXPECT_EQ(AsdusRecibidos().size(), 2u);  // the type is judged on the answer
  EXPECT_TRUE(filas.empty());
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: FALSE"), std::string::npos);
  host().Clear();

  // Without an object nothing is asked.
  PAR_EQ sin_objeto;
  EXPECT_FALSE(PideDatosTabuladosP30(&sesion_, &sin_objeto, &mala.tabla, &filas));
  EXPECT_FALSE(PideDatosTabuladosP30(&sesion_, nullptr, &mala.tabla, &filas));
  EXPECT_TRUE(AsdusRecibidos().empty());
  EXPECT_TRUE(TextosCajas().empty());
}

// The XUM sample's tables are also known to its model at its build.
TEST_F(DatosTabuladosRele, TheModelsOfTheSampleDevicesFindTheirTables) {
  for (const char* modelo : {"LPDF7200", "RQMA4000"}) {
    SCOPED_TRACE(modelo);
    ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/" + modelo + ".txt",
                                    prueba::kDirPerfiles + modelo + ".prp"));
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    EXPECT_GT(ld()->n_datos_tabulados, 0);
    equipo_en_rele_.Cierra();
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
