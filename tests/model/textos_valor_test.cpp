// Setting values as text: one copy of one table of a setting of each type,
// formatted, as its device bytes, and invalid; option texts, type and data
// kind names, the values the CID exchange file receives, and the small texts
// of the status and action trees.

#include "model/textos_valor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/orden_bytes.h"
#include "model/cid_tk.h"
#include "model/logica_com.h"
#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;
using prueba::Copias;

// Bytes of a float as a setting's value slot stores them, written by the same helper family the
// settings use, so rows can state values as numbers.
std::vector<uint8_t> Real(float f) {
  std::vector<uint8_t> v(4);
  EscribeRealAjuste(v.data(), f);
  return v;
}

// The same for a 32-bit integer; the cast keeps the pattern of negatives, so -5 is stored as fb ff
// ff ff.
std::vector<uint8_t> Entero(int32_t e) {
  std::vector<uint8_t> v(4);
  Escribe32(v.data(), static_cast<uint32_t>(e));
  return v;
}

std::string Repite(const char* trozo, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += trozo;
  return s;
}

// Builds an option array whose texts carry their own value, so an expected "Opcion 20" proves
// which option was picked and not just its position. The array is handed to a setting's record and
// is not freed by the tests.
OPCION_ENUM* Opciones(std::initializer_list<int32_t> valores) {
  auto* ops = NuevoRegistro<OPCION_ENUM>(valores.size());
  int32_t k = 0;
  for (int32_t v : valores) {
    ops[k].valor = v;
    std::snprintf(ops[k].texto, sizeof ops[k].texto, "Opcion %d", v);
    ++k;
  }
  return ops;
}

// A model code whose oscillography table allows 25 cycles with 16 records.
constexpr const char* kCodigoOscilo = "RQAA0000D01A0203";

// A device of three tables in a session of its own (an entry with the device
// key), its settings in the group AJS\G.
class TextosValor : public prueba::PruebaConEntorno {
 public:
  // The CID releaser is installed before any device exists, because Cid creates its objects with
  // new and leaves them to the setting that holds them.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    FijaLiberadorCid([](CID_TK* p) { delete p; });
    NuevoDispositivo();
  }
  // The device goes first, while the releaser is still installed, since freeing its settings may
  // need it. The rest puts back settings that live outside the fixture: values shown formatted and
  // no session manager questions.
  void TearDown() override {
    LiberaLD(ld);
    FijaLiberadorCid(nullptr);
    FijaValoresFormateados(1);
    FijaPreguntasGestor(PREGUNTAS_GESTOR{});
    PruebaConEntorno::TearDown();
  }
  // Gives a fresh device and forgets earlier boxes. Table-driven tests call it for each row, so
  // that one row's setting, all named "AJ" by default, and its reports cannot affect the next. Any
  // setting pointer from before the call is invalid afterwards.
  void NuevoDispositivo() {
    if (ld != nullptr) LiberaLD(ld);
    ld = CreaLD();
    ld->n_tablas = 3;
    ld->tipo_equipo = TIPO_KVE;
    Copia(ld->clave_LD, "001.RQAA0000");
    equipo = PAR_EQ{};
    // The session's entry carries the same key as the device, which is what ties the two together;
    // its identifier is the model code the oscillography limit depends on.
    Copia(equipo.nombre, ld->clave_LD);
    Copia(equipo.identificador, kCodigoOscilo);
    equipos = {&equipo};
    ses_int.p_equipos = &equipos;
    ses.p_ses_int = &ses_int;
    // The session and its list are members of the fixture, so they outlive the device that points
    // to them.
    ld->p_ses = &ses;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    host().Clear();
  }

  template <class R>
  R* Registro(NODO_AJUSTE* a, int32_t ancho) {
    // Makes the additional record of a setting and attaches it. Both value buffers, relay and PC,
    // get the given width times the number of copies the setting keeps, so ancho must be the width
    // of a single value or later slots would lie outside.
    auto* r = NuevoRegistro<R>();
    r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho * Copias(a)));
    r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho * Copias(a)));
    // Stored through the untyped member; the tests and the code read it back through the member
    // for its type, so R has to match the setting's type.
    a->inf_adic.p = r;
    return r;
  }

  // Also serves DBITSIMPLE, which uses the same record with its two texts.
  NODO_AJUSTE* Bool(const char* acro = "AJ", int32_t tipo = DBOOL) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, false);
    auto* r = Registro<ADIC_BOOL>(a, 1);
    Copia(r->texto_0, "No");
    Copia(r->texto_1, "Si");
    return a;
  }
  // The limits, and with them the number of decimals, sit in a different record type for the
  // factor and selector kinds, so the type decides which record is attached. The last field of the
  // limits is the decimals.
  NODO_AJUSTE* Float(int32_t tipo, int32_t decimales, bool tablas = false) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "AJ", tipo, tablas);
    const LIMITES_FLOAT lim{0.0f, 100.0f, 0.01f, 1.0f, decimales};
    if (tipo == DFLOAT_CON_FAC || tipo == DFLOAT_CON_FAC_RG_FIX) {
      auto* r = Registro<ADIC_FLOAT_FAC>(a, 4);
      r->lim = lim;
      r->factor = 1.0f;
    } else if (tipo == DFACTOR_DE_FLOAT_CON_SELECTOR) {
      Registro<ADIC_FLOAT_SELECTOR>(a, 4)->lim = lim;
    } else {
      Registro<ADIC_FLOAT>(a, 4)->lim = lim;
    }
    return a;
  }
  // The width of a value follows the type: one byte, two bytes, or four for the remaining
  // enumerations. The MED and SEN kinds have records of their own with the same two fields.
  NODO_AJUSTE* Enum(const char* acro, int32_t tipo, std::initializer_list<int32_t> valores, bool tablas = false) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    const int32_t ancho = tipo == DBYTEENUM ? 1 : tipo == DWORDENUM ? 2 : 4;
    if (tipo == DDWORDENUM_MED) {
      auto* r = Registro<ADIC_ENUM_MED>(a, 4);
      r->num_ops = static_cast<int32_t>(valores.size());
      r->p_ops_enum = Opciones(valores);
    } else if (tipo == DDWORDENUM_SEN) {
      auto* r = Registro<ADIC_ENUM_SEN>(a, 4);
      r->num_ops = static_cast<int32_t>(valores.size());
      r->p_ops_enum = Opciones(valores);
    } else {
      auto* r = Registro<ADIC_ENUM>(a, ancho);
      r->num_ops = static_cast<int32_t>(valores.size());
      r->p_ops_enum = Opciones(valores);
    }
    return a;
  }
  // Settings without options or limits. The caller passes the width, which has to agree with the
  // type: 128 for the text, 3 for the time, 6 for the MAC address and 4 for an integer or an IP
  // address.
  NODO_AJUSTE* Simple(int32_t tipo, int32_t ancho, bool tablas = false) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "AJ", tipo, tablas);
    switch (tipo) {
      case DOS8XASCII:
        // The maximum length is fixed at 128 whatever the width, so a text setting must be created
        // with 128 bytes per value.
        Registro<ADIC_OS8XASCII>(a, ancho)->long_max = 128;
        break;
      case DHHMM00:
        Registro<ADIC_HHMM>(a, ancho);
        break;
      case DINT32:
        Registro<ADIC_INT32>(a, ancho);
        break;
      case DDIR_MAC:
        Registro<ADIC_DIR_MAC>(a, ancho);
        break;
      case DBITS: {
        auto* r = Registro<ADIC_BITS>(a, ancho);
        r->num_bytes = ancho;
        break;
      }
      case DMASCS: {
        auto* r = Registro<ADIC_MASC>(a, ancho);
        // The masks are counted in registers of four bytes.
        r->num_regs = ancho / 4;
        break;
      }
      default:
        // The three IP address kinds land here, as they share one record type.
        Registro<ADIC_DIR_IP>(a, ancho);
        break;
    }
    return a;
  }

  // The value in one copy of a table, marked present.
  static void Pon(NODO_AJUSTE* a, int32_t t, int32_t copia, const std::vector<uint8_t>& v) {
    // Sets a value the way a read or an edit would leave it: bytes in the slot and the bit of its
    // table set in the mask of that copy. Without the bit the text functions treat the table as
    // empty. A shorter value leaves the rest of its slot as it was, zeros in a new record.
    auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, v.data(), v.size());
    (copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele) |= 1u << t;
  }

  // Attaches a conversion to a setting. The object passes to the setting and is deleted through
  // the releaser installed in SetUp.
  CID_TK* Cid(NODO_AJUSTE* a, int32_t func, std::initializer_list<const char*> parametros) {
    auto* c = new CID_TK;
    Copia(c->PathEnCsvCID, "LD0/PTOC1.StrVal");
    c->func_conv = func;
    for (const char* p : parametros) c->parametros.emplace_back(p);
    // Kept equal to the vector's size. This is not the option count that conversion 8 reads from
    // the text of its first parameter, which some rows make wrong on purpose.
    c->num_parametros = static_cast<int32_t>(c->parametros.size());
    a->p_cid_tk = c;
    return c;
  }

  // The expressions of the assertions reported so far, and any other box.
  std::vector<std::string> Informes() const {
    // Cuts each assertion box down to its expression, so tests do not depend on the file or
    // position given before it. Boxes of other kinds are returned whole.
    std::vector<std::string> informes;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      informes.push_back(p == std::string::npos ? t : t.substr(p + marca.size()));
    }
    return informes;
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  // These members form the session around the device: the entry, the list that points to it, the
  // inner session that points to the list, and the outer one the device refers to.
  PAR_EQ equipo;
  LISTA_PAR_EQ equipos;
  SESION_INT ses_int;
  SESION_EXT ses{};
};

using Textos = std::vector<std::string>;

// ---- the text of each type ------------------------------------------------

TEST_F(TextosValor, EveryTypeShowsItsPcValueAsTheSettingsListDoes) {
  struct Fila {
    const char* nombre;
    // Takes the fixture as an argument because the setting can only be built once the row's own
    // device exists.
    std::function<NODO_AJUSTE*(TextosValor&)> crea;
    std::vector<uint8_t> valor;  // the PC value of table 0
    bool con_textos;
    const char* texto;  // "previo" when the text is left as it was
    bool resultado;
    Textos informes;
  };
  // These return lambdas that capture type and decimals by value; a capture by reference would
  // dangle, as the parameters are gone when the row is run.
  const auto real = [](int32_t tipo, int32_t dec) {
    return [=](TextosValor& f) { return f.Float(tipo, dec); };
  };
  // Includes a negative value and one above 255, so that a value read with the wrong width or sign
  // finds another option or none.
  const auto enumerado = [](int32_t tipo) {
    return [=](TextosValor& f) { return f.Enum("AJ", tipo, {-3, 0, 20, 300}); };
  };
  const auto simple = [](int32_t tipo, int32_t ancho) {
    return [=](TextosValor& f) { return f.Simple(tipo, ancho); };
  };
  const std::vector<uint8_t> senal = {'S', 'e', 0xF1, 'a', 'l', 0};  // Windows-1252
  // Plain floats drop trailing zeros and a bare point after rounding, so 0.96 with one decimal
  // goes through "1.0" to "1", while the factor kinds keep them. A value that is no option gives
  // the text "<<!!op=5 >>" in silence for the ordinary enumerations, but for the MED and SEN kinds
  // it is reported and the text is left alone. In those cases, as for a DBOOL of 2, the result is
  // still true, so the result alone does not say that a text was written.
  const Fila filas[] = {
      {"DBOOL texts", [](TextosValor& f) { return f.Bool(); }, {1}, true, "Si", true, {}},
      {"DBOOL numbers", [](TextosValor& f) { return f.Bool(); }, {1}, false, "1", true, {}},
      {"DBOOL not 0 or 1", [](TextosValor& f) { return f.Bool(); }, {2}, true, "previo", true, {"FALSE"}},
      {"DBITSIMPLE", [](TextosValor& f) { return f.Bool("AJ", DBITSIMPLE); }, {0}, true, "No", true, {}},
      {"DFLOAT drops zeros", real(DFLOAT, 2), Real(2.5f), true, "2.5", true, {}},
      {"DFLOAT drops the point", real(DFLOAT, 2), Real(3.0f), true, "3", true, {}},
      // More digits than the decimals: rounded to them, not one further.
      {"DFLOAT rounds to its decimals", real(DFLOAT, 2), Real(1.23456f), true, "1.23", true, {}},
      {"DFLOAT rounds up", real(DFLOAT, 1), Real(0.96f), true, "1", true, {}},
      {"DFACTOR_DE_FLOAT", real(DFACTOR_DE_FLOAT, 3), Real(0.5f), true, "0.5", true, {}},
      {"DFACTOR_DE_FLOAT_CON_SELECTOR", real(DFACTOR_DE_FLOAT_CON_SELECTOR, 0), Real(7.0f), true, "7", true, {}},
      {"DFACTOR_DE_FLOAT_CON_SELECTOR rounds", real(DFACTOR_DE_FLOAT_CON_SELECTOR, 1), Real(7.26f), true, "7.3", true,
       {}},
      {"DFLOAT_CON_FAC keeps zeros", real(DFLOAT_CON_FAC, 2), Real(2.5f), true, "2.50", true, {}},
      {"DFLOAT_CON_FAC_RG_FIX", real(DFLOAT_CON_FAC_RG_FIX, 1), Real(1.0f), true, "1.0", true, {}},
      {"DBYTEENUM texts", enumerado(DBYTEENUM), {20}, true, "Opcion 20", true, {}},
      {"DBYTEENUM numbers", enumerado(DBYTEENUM), {20}, false, "20", true, {}},
      {"DBYTEENUM no option", enumerado(DBYTEENUM), {5}, true, "<<!!op=5 >>", true, {}},
      {"DWORDENUM", enumerado(DWORDENUM), {0x2C, 0x01}, true, "Opcion 300", true, {}},
      {"DDWORDENUM", enumerado(DDWORDENUM), Entero(300), true, "Opcion 300", true, {}},
      {"DDWORDENUM_RESET", enumerado(DDWORDENUM_RESET), Entero(0), false, "0", true, {}},
      {"DDWORDENUM_MED texts", enumerado(DDWORDENUM_MED), Entero(-3), true, "Opcion -3", true, {}},
      {"DDWORDENUM_MED numbers", enumerado(DDWORDENUM_MED), Entero(-3), false, "-3", true, {}},
      {"DDWORDENUM_MED no option", enumerado(DDWORDENUM_MED), Entero(4), true, "previo", true,
       {"i != p_adic_dword_enum_Med->num_ops"}},
      {"DDWORDENUM_SEN no option", enumerado(DDWORDENUM_SEN), Entero(4), false, "previo", true,
       {"i != p_adic_dword_enum_Sen->num_ops"}},
      {"DOS8XASCII", simple(DOS8XASCII, 128), {'H', 'o', 'l', 'a', 0}, true, "Hola", true, {}},
      {"DOS8XASCII in Windows-1252", simple(DOS8XASCII, 128), senal, true, "Señal", true, {}},
      {"DHHMM00", simple(DHHMM00, 3), {7, 30, 59}, true, "07:30", true, {}},
      {"DINT32", simple(DINT32, 4), Entero(-5), true, "-5", true, {}},
      {"DDIR_IP", simple(DDIR_IP, 4), {192, 168, 1, 10}, true, "192.168.1.10", true, {}},
      {"DDIR_IP_ASCII", simple(DDIR_IP_ASCII, 4), {10, 0, 0, 1}, true, "10.0.0.1", true, {}},
      {"DDIR_IP_MASK", simple(DDIR_IP_MASK, 4), {255, 255, 255, 0}, true, "255.255.255.0", true, {}},
      {"DDIR_MAC", simple(DDIR_MAC, 6), {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, true, "00.1A.2B.3C.4D.5E", true, {}},
      {"DBITS has no text", simple(DBITS, 2), {1, 2}, true, "previo", false, {"FALSE"}},
      {"DMASCS has no text", simple(DMASCS, 4), {1, 2, 3, 4}, true, "previo", false, {"FALSE"}},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    NuevoDispositivo();
    NODO_AJUSTE* a = fila.crea(*this);
    Pon(a, 0, LOCAL, fila.valor);
    std::string texto = "previo";
    // Table -1 stands for the current one, which is table 0 on a new device, where the value was
    // put.
    EXPECT_EQ(DameTextoValorAjuste(texto, a, fila.con_textos, LOCAL, -1), fila.resultado);
    EXPECT_EQ(texto, fila.texto);
    EXPECT_EQ(Informes(), fila.informes);
  }
}

// Logic inputs and outputs keep structures and not plain bytes, so their records and presence bits
// are set by hand instead of through Registro and Pon. Inputs answer with an empty text and
// success, outputs refuse and leave the text alone.
TEST_F(TextosValor, LogicSettingsShowAnEmptyTextAndOutputListsNone) {
  NODO_AJUSTE* eds = prueba::Ajuste(ld, grp, "EDS", DEDS, false);
  eds->inf_adic.p_adic_EDs = NuevoRegistro<ADIC_EDS>();
  eds->bits_valor_PC = 1;
  NODO_AJUSTE* sds = prueba::Ajuste(ld, grp, "SDS", DSDS, false);
  auto* r = NuevoRegistro<ADIC_SDS>();
  r->num_SDs_fis = 2;
  r->num_SDs_B_OR = 4;
  r->num_SDs_B_AND = 4;
  // Both copies are allocated with the same three counts that the record states just above; these
  // have to stay equal, since the record is the only place the counts are kept.
  r->p_datos_Rele = NuevasSalidasLogicas(2, 4, 4);
  r->p_datos_PC = NuevasSalidasLogicas(2, 4, 4);
  sds->inf_adic.p_adic_SDs = r;
  sds->bits_valor_PC = 1;

  std::string texto = "previo";
  EXPECT_TRUE(DameTextoValorAjuste(texto, eds, true, LOCAL, 0));
  EXPECT_EQ(texto, "");
  texto = "previo";
  EXPECT_FALSE(DameTextoValorAjuste(texto, sds, true, LOCAL, 0));
  EXPECT_EQ(texto, "previo");
  EXPECT_EQ(Informes(), Textos{"FALSE"});
}

// Each copy has its own mask with one bit per table, so a value in one copy or table must not show
// up for another. A missing value is an ordinary answer and is not reported.
TEST_F(TextosValor, RelayCopyNeverReadGivesNoTextAndThePcCopyItsOwn) {
  NODO_AJUSTE* a = Float(DFLOAT, 2, true);
  Pon(a, 1, LOCAL, Real(2.5f));
  // Moves the current table away from 0, so that -1 is seen to follow cur_tab.
  ld->cur_tab = 1;
  std::string texto = "previo";
  EXPECT_FALSE(DameTextoValorAjuste(texto, a, true, REMOTO, 1));
  EXPECT_EQ(texto, "previo");
  EXPECT_TRUE(DameTextoValorAjuste(texto, a, true, LOCAL, -1));  // the current table
  EXPECT_EQ(texto, "2.5");
  texto = "previo";
  EXPECT_FALSE(DameTextoValorAjuste(texto, a, true, LOCAL, 0));  // another table holds none
  EXPECT_EQ(texto, "previo");
  EXPECT_TRUE(Informes().empty());

  // A table past the copies or an unknown copy is refused before any bit is read.
  EXPECT_FALSE(DameTextoValorAjuste(texto, a, true, LOCAL, 40));
  EXPECT_FALSE(DameTextoValorAjuste(texto, a, true, 7, 0));
  EXPECT_EQ(texto, "previo");
  EXPECT_EQ(Informes(), (Textos{"ind_tabla < tot_tablas", "FALSE"}));
}

TEST_F(TextosValor, WithTheListSwitchOffValuesShowTheirDeviceBytes) {
  // A program-wide switch that a new device does not reset; TearDown turns it on again.
  FijaValoresFormateados(0);
  struct Fila {
    const char* nombre;
    std::function<NODO_AJUSTE*(TextosValor&)> crea;
    std::vector<uint8_t> valor;
    std::string texto;
  };
  // The bytes follow the order in the slot: 0.1f is 0x3DCCCCCD and reads cdcccc3d. Only the float
  // gets its number in parentheses. For the 128-byte text, 64 bytes give 128 hexadecimal digits.
  const Fila filas[] = {
      {"DFLOAT and its number", [](TextosValor& f) { return f.Float(DFLOAT, 2); }, Real(0.1f), "cdcccc3d (0.100000)"},
      {"DBOOL, no float", [](TextosValor& f) { return f.Bool(); }, {1}, "01"},
      {"DINT32, no number", [](TextosValor& f) { return f.Simple(DINT32, 4); }, Entero(-5), "fbffffff"},
      // The address text's 16 bytes on the wire; its element holds 4.
      {"DDIR_IP_ASCII, its element only", [](TextosValor& f) { return f.Simple(DDIR_IP_ASCII, 4); },
       {10, 0, 0, 1}, "0a000001"},
      // At most 64 of the 128 bytes.
      {"DOS8XASCII, 64 bytes", [](TextosValor& f) { return f.Simple(DOS8XASCII, 128); },
       std::vector<uint8_t>(128, 'A'), Repite("41", 64)},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    NuevoDispositivo();
    NODO_AJUSTE* a = fila.crea(*this);
    Pon(a, 0, LOCAL, fila.valor);
    std::string texto;
    EXPECT_TRUE(DameTextoValorAjuste(texto, a, true, LOCAL, 0));
    EXPECT_EQ(texto, fila.texto);
    EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
  }
}

// The invalid mask concerns the value read from the relay, so the PC copy of the same table still
// reads normally. Here the integer also gets its number in parentheses, which it does not get when
// the list switch is off.
TEST_F(TextosValor, InvalidRelayValueShowsItsBytesAndItsNumber) {
  NODO_AJUSTE* i32 = Simple(DINT32, 4, true);
  Pon(i32, 2, REMOTO, Entero(-5));
  Pon(i32, 2, LOCAL, Entero(-5));
  // One bit per table, as in the presence masks: bit 2 belongs to the third table, where both
  // values were put.
  i32->bits_inv = 1u << 2;
  std::string texto;
  EXPECT_TRUE(DameTextoValorAjuste(texto, i32, true, REMOTO, 2));
  EXPECT_EQ(texto, "INV: fbffffff (-5)");
  EXPECT_TRUE(DameTextoValorAjuste(texto, i32, true, LOCAL, 2));
  EXPECT_EQ(texto, "-5");

  // Frees the first setting, so i32 must not be used from here on.
  NuevoDispositivo();
  NODO_AJUSTE* f = Float(DFLOAT, 2);
  Pon(f, 0, REMOTO, Real(1.5f));
  f->bits_inv = 1;
  EXPECT_TRUE(DameTextoValorAjuste(texto, f, true, REMOTO, 0));
  EXPECT_EQ(texto, "INV: 0000c03f (1.500000)");
  EXPECT_TRUE(Informes().empty());
}

// A setting with two sets of limits or options picks one through another setting named in its
// record, read in the same table and copy. With 0.125 the selector at 0 gives one decimal, "0.1",
// and at 1 gives three, "0.125".
TEST_F(TextosValor, UnitSelectorChoosesTheDecimalsAndTheOptionList) {
  NODO_AJUSTE* sel = Enum("SEL", DDWORDENUM, {0, 1}, true);
  NODO_AJUSTE* f = prueba::Ajuste(ld, grp, "F", DFLOAT_CON_UNIDBIT, true);
  auto* rf = Registro<ADIC_FLOAT_UNIDBIT>(f, 4);
  rf->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
  rf->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.001f, 0.5f, 3};
  Copia(rf->acro_unid_bit, "SEL");
  NODO_AJUSTE* e = prueba::Ajuste(ld, grp, "E", DDWORDENUM_CON_UNIDBIT, true);
  auto* re = Registro<ADIC_ENUM_UNIDBIT>(e, 4);
  re->num_ops[0] = 3;
  // The two lists share no value, so the option text found tells which list it came from.
  re->p_ops_enum[0] = Opciones({0, 1, 2});
  re->num_ops[1] = 2;
  re->p_ops_enum[1] = Opciones({10, 11});
  // An option text of 127 characters: shown whole.
  const std::string largo(127, 'x');
  Copia(re->p_ops_enum[1][1].texto, largo.c_str());
  Copia(re->acro_unid_bit, "SEL");

  Pon(sel, 0, LOCAL, Entero(0));
  Pon(sel, 1, LOCAL, Entero(1));
  // Tables 0 and 1 hold the same values and differ only in the selector, so any difference in the
  // text is the selector's doing. Table 2 turns the enumeration round: a value of the first list
  // with the selector at 1.
  for (int32_t t : {0, 1}) {
    Pon(f, t, LOCAL, Real(0.125f));
    Pon(e, t, LOCAL, Entero(11));
  }
  Pon(e, 2, LOCAL, Entero(1));
  Pon(sel, 2, LOCAL, Entero(1));
  std::string texto;
  EXPECT_TRUE(DameTextoValorAjuste(texto, f, true, LOCAL, 0));
  EXPECT_EQ(texto, "0.1");
  EXPECT_TRUE(DameTextoValorAjuste(texto, f, true, LOCAL, 1));
  EXPECT_EQ(texto, "0.125");
  // A value only in the list of selector 1, with the selector at 0.
  EXPECT_TRUE(DameTextoValorAjuste(texto, e, true, LOCAL, 0));
  EXPECT_EQ(texto, largo);
  EXPECT_TRUE(DameTextoValorAjuste(texto, e, true, LOCAL, 1));
  EXPECT_EQ(texto, largo);
  // And one only in the list of selector 0 with the selector at 1.
  EXPECT_TRUE(DameTextoValorAjuste(texto, e, true, LOCAL, 2));
  EXPECT_EQ(texto, "Opcion 1");
  EXPECT_TRUE(DameTextoValorAjuste(texto, e, false, LOCAL, 2));
  EXPECT_EQ(texto, "1");
  EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());

  // In neither list: the text of the selector's list says so.
  Pon(e, 0, LOCAL, Entero(7));
  EXPECT_TRUE(DameTextoValorAjuste(texto, e, true, LOCAL, 0));
  EXPECT_EQ(texto, "<<!!op=7 >>");
  EXPECT_EQ(Informes(), Textos{"esta_en_cero == true || esta_en_uno == true"});
}

// The phase settings FA, FB and FC exist but hold no PC value, so they cannot decide the unit. The
// choice then falls to the default of CH1, which is 1 and selects the three-decimal limits:
// "0.125", where the first limits would give "0.1".
TEST_F(TextosValor, ThreePhaseSettingFallsBackOnItsFirstChannelsDefaultUnit) {
  for (const char* fase : {"FA", "FB", "FC"}) Enum(fase, DDWORDENUM, {1, 2}, true);
  NODO_AJUSTE* canal = Enum("CH1", DDWORDENUM, {0, 1}, true);
  // Set on the record and not as a value: CH1 has no presence bit either, so only its default can
  // be the source of the 1.
  canal->inf_adic.p_adic_dword_enum->val_def = 1;
  NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "P", DFLOAT_CON_UNID3FASES, true);
  auto* r = Registro<ADIC_FLOAT_UNID3FASES>(a, 4);
  r->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
  r->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.001f, 0.5f, 3};
  // The record holds only stems: "F" for the three phase settings and "CH" for the numbered
  // channel. The acronyms created above must start with them.
  Copia(r->acro_base_fases, "F");
  Copia(r->acro_base_num, "CH");
  Pon(a, 0, LOCAL, Real(0.125f));
  std::string texto;
  EXPECT_TRUE(DameTextoValorAjuste(texto, a, true, LOCAL, 0));
  EXPECT_EQ(texto, "0.125");
}

// A text that fills its 128 bytes has no terminator. Reading it as a C string would run on into
// the letters of the next table, and for the last table past the end of the buffer, so the length
// must be limited by the slot.
TEST_F(TextosValor, FullTextSlotIsReadWithinItsRoom) {
  NODO_AJUSTE* a = Simple(DOS8XASCII, 128, true);
  // Two tables side by side, the first with no terminator.
  Pon(a, 0, LOCAL, std::vector<uint8_t>(128, 'A'));
  Pon(a, 1, LOCAL, std::vector<uint8_t>(128, 'B'));
  Pon(a, 2, LOCAL, std::vector<uint8_t>(128, 'C'));
  std::string texto;
  EXPECT_TRUE(DameTextoValorAjuste(texto, a, true, LOCAL, 0));
  EXPECT_EQ(texto, std::string(128, 'A'));
  EXPECT_TRUE(DameTextoValorAjuste(texto, a, true, LOCAL, 2));  // the last slot of the copy
  EXPECT_EQ(texto, std::string(128, 'C'));
}

// ---- option texts for the XML writers ----------------------------------------

TEST_F(TextosValor, EnumeratedPcValueGivesItsOptionText) {
  struct Fila {
    const char* nombre;
    std::function<NODO_AJUSTE*(TextosValor&)> crea;
    std::vector<uint8_t> valor;
    bool resultado;
    const char* texto;
    Textos informes;
  };
  const Fila filas[] = {
      {"DBOOL", [](TextosValor& f) { return f.Bool(); }, {0}, true, "No", {}},
      {"DBOOL 3", [](TextosValor& f) { return f.Bool(); }, {3}, false, "previo", {}},
      {"DWORDENUM", [](TextosValor& f) { return f.Enum("AJ", DWORDENUM, {1, 2}); }, {2, 0}, true, "Opcion 2", {}},
      {"DDWORDENUM absent", [](TextosValor& f) { return f.Enum("AJ", DDWORDENUM, {1, 2}); }, Entero(9), true,
       "<<!!op=9 >>", {}},
      {"DDWORDENUM_SEN", [](TextosValor& f) { return f.Enum("AJ", DDWORDENUM_SEN, {1, 2}); }, Entero(1), true,
       "Opcion 1", {}},
      {"DDWORDENUM_MED absent", [](TextosValor& f) { return f.Enum("AJ", DDWORDENUM_MED, {1, 2}); }, Entero(9),
       true, "previo", {"i != p_adic_dword_enum_Med->num_ops"}},
      {"DINT32", [](TextosValor& f) { return f.Simple(DINT32, 4); }, Entero(9), false, "", {}},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    NuevoDispositivo();
    NODO_AJUSTE* a = fila.crea(*this);
    // No presence bit is needed.
    std::memcpy(DamePunteroValorAjuste(a, 0, LOCAL), fila.valor.data(), fila.valor.size());
    std::string texto = "previo";
    EXPECT_EQ(DameTextoValorEnumAjuste(texto, a, -1), fila.resultado);
    EXPECT_EQ(texto, fila.texto);
    EXPECT_EQ(Informes(), fila.informes);
  }
}

// ---- names -------------------------------------------------------------------

TEST_F(TextosValor, TypeNamesAndSizes) {
  EXPECT_STREQ(DameNombreTipoAjuste(DFLOAT), "DFLOAT");
  EXPECT_STREQ(DameNombreTipoAjuste(DFACTOR_DE_FLOAT_CON_SELECTOR), "DFACTOR_DE_FLOAT_CON_SELECTOR");
  EXPECT_STREQ(DameNombreTipoAjuste(DBITSIMPLE), "DBITSIMPLE");
  EXPECT_TRUE(Informes().empty());
  EXPECT_STREQ(DameNombreTipoAjuste(DBITS), "?????");
  EXPECT_EQ(Informes(), Textos{"tipo_aj=1"});
  // Counts the types below 70 that have a name. It catches a name lost or added, so giving a
  // further type its name means raising this number. The loop's own reports are not checked.
  int32_t con_nombre = 0;
  for (int32_t tipo = 0; tipo < 70; ++tipo) {
    if (std::strcmp(DameNombreTipoAjuste(tipo), "?????") != 0) ++con_nombre;
  }
  EXPECT_EQ(con_nombre, 26);

  NODO_AJUSTE* a = Simple(DHHMM00, 3);
  std::string texto;
  int32_t tam = 0;
  // The size is that of a single value, 3 bytes for the time, and not of the whole buffer for its
  // tables.
  EXPECT_TRUE(DameTipoYTamanioAjuste(texto, &tam, a));
  EXPECT_EQ(texto, "DHHMM00");
  EXPECT_EQ(tam, 3);
}

TEST_F(TextosValor, DeviceDataKindsFromTheProtocolDescription) {
  struct Fila {
    int32_t id;
    int32_t tam;
    int32_t codigo;
    const char* texto;
  };
  // Known kinds give a name, a size and a code. A size of 0 goes with kinds whose length is not
  // fixed by the kind, and with 7, 8 and 16, which are accepted without a name and without a
  // report.
  const Fila filas[] = {
      {1, 1, 0, "TIPOBOOL"},   {2, 1, 66, "TIPOBYTE"},   {3, 2, 3, "TIPOINT16"},
      {4, 4, 3, "TIPOFLOAT"},  {5, 0, 0, "TIPOMASCARA"}, {6, 0, 16, "TIPOCADENA"},
      {7, 0, 0, "??????"},     {8, 0, 0, "??????"},     {16, 0, 0, "??????"},
  };
  NODO_AJUSTE* a = Bool();
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.id);
    DESC_DATO_REMOTO desc;
    desc.IDTipoDatoRemoto = f.id;
    std::string texto;
    // Both outputs start at -1, a value no row expects, so leaving one unwritten fails the test.
    int32_t tam = -1;
    int32_t codigo = -1;
    EXPECT_TRUE(DameTipoDatoRemoto(texto, &tam, &codigo, a, desc));
    EXPECT_EQ(texto, f.texto);
    EXPECT_EQ(tam, f.tam);
    EXPECT_EQ(codigo, f.codigo);
    codigo = -1;
    // The second function returns the size directly and must agree with the first about size and
    // code.
    EXPECT_EQ(DameTamTipoDatoRemoto(texto, &codigo, desc), f.tam);
    EXPECT_EQ(codigo, f.codigo);
  }
  EXPECT_TRUE(TextosCajas().empty());

  DESC_DATO_REMOTO desc;
  // An unknown kind still returns true, with its number in the text and size 0, but leaves the
  // code untouched, which the starting 55 shows. The box quotes the description's own text.
  desc.IDTipoDatoRemoto = 9;
  Copia(desc.texto, "UI8");
  std::string texto;
  int32_t tam = -1;
  int32_t codigo = 55;
  EXPECT_TRUE(DameTipoDatoRemoto(texto, &tam, &codigo, a, desc));
  EXPECT_EQ(texto, "!!IDTipoDatoRemoto=9");
  EXPECT_EQ(tam, 0);
  EXPECT_EQ(codigo, 55);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"UI8????"});

  // These are numbers of another kind than the ones above: 0 takes one byte, 1 and 2 take four,
  // and 3 is refused with a report.
  EXPECT_EQ(DameTamTipoDato(0), 1);
  EXPECT_EQ(DameTamTipoDato(1), 4);
  EXPECT_EQ(DameTamTipoDato(2), 4);
  host().Clear();
  EXPECT_EQ(DameTamTipoDato(3), 0);
  EXPECT_EQ(Informes(), Textos{"false"});
}

// The session manager's answer, as the protocol profile would give it.
int32_t g_id_remoto = 0;
const char* g_texto_remoto = nullptr;
int g_preguntas = 0;
// Answers only when asked about the fixture's own setting, by acronym, device key and a session
// that is not null. A caller passing the wrong arguments therefore gets false and its test fails.
bool DescripcionFalsa(int32_t* id, char* texto, std::size_t tam, const char* acro, const char* clave,
                      SESION_INT* ses) {
  // Counted before the arguments are checked, so a question with wrong arguments still counts as
  // asked.
  ++g_preguntas;
  if (std::strcmp(acro, "AJ") != 0 || std::strcmp(clave, "001.RQAA0000") != 0 || ses == nullptr) return false;
  *id = g_id_remoto;
  if (g_texto_remoto != nullptr) std::snprintf(texto, tam, "%s", g_texto_remoto);
  return true;
}

// Without an installed question the function returns false at once. That first check relies on
// TearDown having removed the callback a previous test may have installed.
TEST_F(TextosValor, ProtocolDescriptionComesFromTheSessionManager) {
  NODO_AJUSTE* a = Bool();
  DESC_DATO_REMOTO desc;
  EXPECT_FALSE(DameDescripcionRemotaAjuste(&desc, a));  // nothing installed

  PREGUNTAS_GESTOR p;
  p.TipoDatoAjuste = DescripcionFalsa;
  FijaPreguntasGestor(p);
  g_id_remoto = 3;
  g_texto_remoto = "UI16";
  EXPECT_TRUE(DameDescripcionRemotaAjuste(&desc, a));
  EXPECT_EQ(desc.IDTipoDatoRemoto, 3);
  EXPECT_STREQ(desc.texto, "UI16");
}

// The device type is looked at first: SEF and XUM lead to a question, HAZ to none in silence, and
// an unknown type to none with a report. The setting's type is checked only after asking, which is
// why the DINT32 row counts one question.
TEST_F(TextosValor, BoolTextsFromTheDescriptionOnSefAndXumDevicesOnly) {
  PREGUNTAS_GESTOR p;
  p.TipoDatoAjuste = DescripcionFalsa;
  FijaPreguntasGestor(p);
  struct Fila {
    int32_t tipo_equipo;
    int32_t tipo_aj;
    const char* descripcion;  // null: the description leaves the text
    bool resultado;
    const char* texto;
    int preguntas;
    Textos informes;
  };
  const Fila filas[] = {
      {TIPO_SEF, DBOOL, "Abierto/Cerrado", true, "Abierto/Cerrado", 1, {}},
      {TIPO_XUM, DBOOL, "Abierto/Cerrado", true, "Abierto/Cerrado", 1, {}},
      {TIPO_SEF, DBOOL, nullptr, false, "Texto", 1, {}},
      {TIPO_SEF, DINT32, "Abierto/Cerrado", false, "Texto", 1, {"p_ajuste->tipo_aj == DBOOL"}},
      {TIPO_HAZ, DBOOL, "Abierto/Cerrado", false, "Texto", 0, {}},
      {7, DBOOL, "Abierto/Cerrado", false, "Texto", 0, {"FALSE"}},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.tipo_equipo);
    NuevoDispositivo();
    ld->tipo_equipo = f.tipo_equipo;
    NODO_AJUSTE* a = f.tipo_aj == DBOOL ? Bool() : Simple(DINT32, 4);
    // The text to be replaced is the setting's own. A known starting text shows in the failing
    // rows that it was not touched.
    Copia(a->texto, "Texto");
    // With null the callback still succeeds but writes no text, and the setting then keeps its
    // own.
    g_texto_remoto = f.descripcion;
    g_preguntas = 0;
    EXPECT_EQ(PonTextosOpcionesBool(a), f.resultado);
    EXPECT_STREQ(a->texto, f.texto);
    EXPECT_EQ(g_preguntas, f.preguntas);
    EXPECT_EQ(Informes(), f.informes);
  }
}

// ---- CID exchange ------------------------------------------------------------

TEST_F(TextosValor, CidFileReceivesTheConvertedPcValue) {
  struct Fila {
    const char* nombre;
    std::function<NODO_AJUSTE*(TextosValor&)> crea;
    std::vector<uint8_t> valor;
    int32_t func;
    std::initializer_list<const char*> parametros;
    bool resultado;
    const char* texto;
    Textos informes;
  };
  const auto real = [](TextosValor& f) { return f.Float(DFLOAT, 2); };
  const auto hora = [](TextosValor& f) { return f.Simple(DHHMM00, 3); };
  const auto bool_ = [](TextosValor& f) { return f.Bool(); };
  const auto byte = [](TextosValor& f) { return f.Enum("AJ", DBYTEENUM, {0, 10, 20}); };
  // Arithmetic conversions print six decimals: 2.5 times 10 gives 25.000000, plus one gives
  // 3.500000; the time 7:30 gives 7 * 60 + 30 = 450. Conversion 8 takes the option count first and
  // then one code per option, by position: 20 is the third option of {0, 10, 20}, so it takes the
  // third code, 102. A count that disagrees is only reported, as long as the code needed is there.
  // A code beyond 32 bits is held at 2147483647.
  const Fila filas[] = {
      {"-1 the text", real, Real(2.5f), -1, {}, true, "2.5", {}},
      {"0 the text", real, Real(2.5f), 0, {}, true, "2.5", {}},
      {"5 the text", real, Real(2.5f), 5, {}, true, "2.5", {}},
      {"0 a number, not an option", byte, {20}, 0, {}, true, "20", {}},
      {"1 times the first parameter", real, Real(2.5f), 1, {"10"}, true, "25.000000", {}},
      {"1 without its parameter", real, Real(2.5f), 1, {}, false, "previo", {"FALSE"}},
      {"3 minutes of the day", hora, {7, 30, 0}, 3, {}, true, "450", {}},
      {"3 only for times", real, Real(2.5f), 3, {}, false, "previo", {"p_ajuste->tipo_aj == DHHMM00"}},
      {"6 plus one", real, Real(2.5f), 6, {}, true, "3.500000", {}},
      {"7 unsupported", real, Real(2.5f), 7, {}, false, "previo", {"FALSE"}},
      {"8 DBOOL", bool_, {1}, 8, {"2", "7", "9"}, true, "9", {}},
      {"8 DBOOL, wrong count", bool_, {0}, 8, {"3", "7", "9"}, true, "7",
       {"2==num_ops_61850", "\"AJ\"  PRP!=CSV:  2!=3"}},
      {"8 DBOOL, code missing", bool_, {1}, 8, {"2", "7"}, false, "previo", {"FALSE"}},
      {"8 DBOOL, code past 32 bits", bool_, {1}, 8, {"2", "7", " 99999999999"}, true, "2147483647", {}},
      {"8 DBYTEENUM", byte, {20}, 8, {"3", "100", "101", "102"}, true, "102", {}},
      {"8 DBYTEENUM, more CID options", byte, {10}, 8, {"4", "100", "101", "102", "103"}, true, "101",
       {"\"AJ\"  PRP!=CSV:  3!=4"}},
      {"8 DBYTEENUM, code missing", byte, {20}, 8, {"3", "100"}, false, "previo", {"FALSE"}},
      {"8 DBYTEENUM, no parameters", byte, {20}, 8, {}, false, "previo", {"FALSE"}},
      {"8 DBYTEENUM, not an option", byte, {5}, 8, {"3", "100", "101", "102"}, false, "previo", {"FALSE"}},
      {"8 DBITSIMPLE", [](TextosValor& f) { return f.Bool("AJ", DBITSIMPLE); }, {1}, 8, {"2", "7", "9"}, false,
       "previo", {"FALSE"}},
      {"8 another type", [](TextosValor& f) { return f.Enum("AJ", DDWORDENUM_RESET, {0, 1}); }, Entero(1), 8,
       {"2", "7", "9"}, false, "previo", {"FALSE"}},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    NuevoDispositivo();
    NODO_AJUSTE* a = fila.crea(*this);
    // Attached before the value is put in; the two steps are independent, but both must come after
    // the row's new device.
    Cid(a, fila.func, fila.parametros);
    Pon(a, 0, LOCAL, fila.valor);
    std::string texto = "previo";
    EXPECT_EQ(ConvierteValorAjusteACID(texto, a, -1), fila.resultado);
    EXPECT_EQ(texto, fila.texto);
    EXPECT_EQ(Informes(), fila.informes);
  }
}

// Two conditions are asked of the table: the PC copy holds a value, and its bit in the invalid
// mask is clear, although that mask speaks of the relay's value. Either failure is reported and
// writes nothing.
TEST_F(TextosValor, CidValueNeedsAValidPcValueAndIgnoresTheListSwitch) {
  NODO_AJUSTE* a = Float(DFLOAT, 2, true);
  Cid(a, 0, {});
  Pon(a, 1, LOCAL, Real(2.5f));
  std::string texto = "previo";
  EXPECT_FALSE(ConvierteValorAjusteACID(texto, a, 0));  // no PC value in table 0
  a->bits_inv = 1u << 1;
  EXPECT_FALSE(ConvierteValorAjusteACID(texto, a, 1));  // the relay's value was invalid
  EXPECT_EQ(texto, "previo");
  EXPECT_EQ(Informes(), (Textos{"FALSE", "FALSE"}));

  a->bits_inv = 0;
  // The switch makes the settings list show bytes; a file for exchange has to receive "2.5" in
  // either case.
  FijaValoresFormateados(0);
  EXPECT_TRUE(ConvierteValorAjusteACID(texto, a, 1));
  EXPECT_EQ(texto, "2.5");

  // No entry attached, so this is refused for the missing conversion even though the value is
  // present.
  NODO_AJUSTE* sin_cid = Float(DFLOAT, 2);
  Pon(sin_cid, 0, LOCAL, Real(1.0f));
  host().Clear();
  EXPECT_FALSE(ConvierteValorAjusteACID(texto, sin_cid, 0));
  EXPECT_EQ(Informes(), Textos{"p_ajuste->p_cid_tk != NULL"});
}

// ---- small texts -------------------------------------------------------------

TEST_F(TextosValor, ActiveTableTextCountsFromOne) {
  std::string texto;
  DameTextoTablaActiva(texto, 2);
  EXPECT_EQ(texto, "Tabla 3 activa");
}

// The flag picks the source: true reads the chosen option's index, false looks up the state that
// matches the relay's echo. The command and its list of states are tied by the name "INT1".
TEST_F(TextosValor, LogicCommandOptionChosenAndShownByItsEcho) {
  GRUPO_ACCIONES* acs = prueba::GrupoAcc(ld, nullptr, "ACS");
  ld->p_grp_acs = acs;
  NODO_ACCION* m = prueba::MandoLogico(ld, acs, "M1", "INT1", {0x1, 0x2});
  // Only the second option gets this text, so "Cerrar" proves that the index 1 was used as a
  // position in the commands.
  Copia(m->inf_adic.p_adic_AMandoLogico->p_mandos[1].texto, "Cerrar");
  prueba::AnadeRecMando(ld, "INT1", {{0x3, 0x1}, {0x3, 0x2}});
  std::string texto = "previo";

  m->inf_adic.p_adic_AMandoLogico->valor = 1;
  EXPECT_TRUE(DameTextoOpcionMando(texto, m, true));
  EXPECT_EQ(texto, "Cerrar");
  // No option chosen is a normal state and gives false in silence, while INDICE_VACANTE below is
  // not expected at this point and is reported.
  m->inf_adic.p_adic_AMandoLogico->valor = INDICE_NINGUNO;
  texto = "previo";
  EXPECT_FALSE(DameTextoOpcionMando(texto, m, true));
  EXPECT_TRUE(Informes().empty());
  m->inf_adic.p_adic_AMandoLogico->valor = INDICE_VACANTE;
  EXPECT_FALSE(DameTextoOpcionMando(texto, m, true));
  EXPECT_EQ(texto, "previo");
  EXPECT_EQ(Informes(), Textos{"indice != INDICE_VACANTE"});

  // The echo 0x2 agrees with the second pair added above, whose index is 1, hence "Estado 1"; the
  // echo 0x1 agrees with the first.
  m->inf_adic.p_adic_AMandoLogico->eco_rele = 0x2;
  EXPECT_TRUE(DameTextoOpcionMando(texto, m, false));
  EXPECT_EQ(texto, "Estado 1");
  m->inf_adic.p_adic_AMandoLogico->eco_rele = 0x1;
  EXPECT_TRUE(DameTextoOpcionMando(texto, m, false));
  EXPECT_EQ(texto, "Estado 0");

  // A command whose list of states is empty has nothing to match its echo against, so the text
  // stays and nothing is returned for it.
  NODO_ACCION* sin_estados = prueba::MandoLogico(ld, acs, "M2", "INT2", {0x1});
  prueba::AnadeRecMando(ld, "INT2", {});
  texto = "previo";
  EXPECT_FALSE(DameTextoOpcionMando(texto, sin_estados, false));
  EXPECT_EQ(texto, "previo");
}

// The upper limit of the cycles depends on another setting, looked up by its acronym, and on the
// model code in the session's entry. Whenever that cannot be worked out, the setting's own upper
// value of 200 stands.
TEST_F(TextosValor, OscillographyLengthLimitFollowsTheRecordsSetting) {
  NODO_AJUSTE* ciclos = prueba::Ajuste(ld, grp, "IAJSOSCCICPF", DINT32, false);
  auto* r = Registro<ADIC_INT32>(ciclos, 4);
  r->val_sup = 200;
  // The missing number-of-records setting is reported here, in contrast with the next case, where
  // it exists but has no PC value yet and nothing is said.
  EXPECT_EQ(TextoMaximoOsciloInt32(ciclos), "200");
  EXPECT_EQ(Informes(), Textos{"p_ajuste_condicionante != NULL"});

  host().Clear();
  NODO_AJUSTE* num = Enum("IAJSOSCNUM", DDWORDENUM, {2, 16});
  EXPECT_EQ(DameMaximoOsciloInt32(ciclos), 200);  // no PC value yet
  Pon(num, 0, LOCAL, Entero(16));
  // With 16 records the model's table allows 25 cycles, which replaces the 200.
  EXPECT_EQ(DameMaximoOsciloInt32(ciclos), 25);
  EXPECT_EQ(TextoMaximoOsciloInt32(ciclos), "25");
  EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
}

// A magnitude without a record, such as 41, is taken to be a float.
TEST_F(TextosValor, MagnitudeAndStatusKinds) {
  ld->n_rec_mags = 1;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>();
  ld->p_rec_mags[0].num_univ = 40;
  ld->p_rec_mags[0].tipo_mag = MENTERO;
  EXPECT_EQ(DameTipoMagnitud(40, ld), MENTERO);
  EXPECT_EQ(DameTipoMagnitud(41, ld), MFLOAT);

  struct Fila {
    int32_t tipo;
    bool discreto;
    const char* dato;  // null: no data type
    int informes;
  };
  // Being discrete and having a data type are separate questions: bit kinds are discrete without a
  // type, and the enumerated integer is both. The last column is the number of boxes from the two
  // calls together, so the 4 of the last row is their sum.
  const Fila filas[] = {
      {EBIT_BMP, true, nullptr, 0},          {EBIT_TEXTO, true, nullptr, 0},
      {EENTERO_ENUM_TEXTO, true, "TIPOINT", 0}, {EENTERO, false, "TIPOINT", 0},
      {EFLOAT, false, "TIPOFLOAT", 0},       {EFLOAT_ANG360, false, "TIPOFLOAT", 0},
      {EFLOAT_ANG_RE_IM, false, "TIPOFLOAT", 0}, {EFLOAT_ANG_ANG, false, "TIPOFLOAT", 0},
      {EFLOAT_FAC_RTS, false, "TIPOFLOAT", 0}, {EFLOAT_FAC_ENUM, false, "TIPOFLOAT", 0},
      {EFECHA_HORA, false, nullptr, 0},      {EFECHA_HORA_MAXIM, false, nullptr, 4},
  };
  NODO_ESTADO e{};
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.tipo);
    host().Clear();
    e.tipo_est = f.tipo;
    EXPECT_EQ(EsEstadoDiscreto(&e), f.discreto);
    std::string texto = "previo";
    EXPECT_EQ(DameTipoDatoEstado(texto, &e), f.dato != nullptr);
    EXPECT_EQ(texto, f.dato != nullptr ? f.dato : "previo");
    EXPECT_EQ(static_cast<int>(TextosCajas().size()), f.informes);
  }
}

// ---- common text of a group ----------------------------------------------------

TEST_F(TextosValor, GroupHasACommonTextWhenEverySettingBelowAgrees) {
  NODO_AJUSTE* a = Float(DFLOAT, 2);
  GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
  NODO_AJUSTE* b = prueba::AjusteFloat(ld, sub, "B", false, 1);
  // Never given a value, so the common text shows that an empty setting is passed over and does
  // not count as a disagreement.
  NODO_AJUSTE* sin_valor = prueba::AjusteFloat(ld, sub, "C", false);
  (void)sin_valor;
  Pon(a, 0, LOCAL, Real(2.5f));
  Pon(b, 0, LOCAL, Real(2.5f));

  std::string texto = kTextoComunSinFijar;
  EXPECT_TRUE(DameTextoComunGrupo(texto, grp, LOCAL, -1));
  EXPECT_EQ(texto, "2.5");

  // The text is set back to the sentinel before each new call; left at "2.5", it would count as a
  // text already found.
  Pon(b, 0, LOCAL, Real(2.0f));
  texto = kTextoComunSinFijar;
  EXPECT_FALSE(DameTextoComunGrupo(texto, grp, LOCAL, -1));

  // Nothing with a value: the sentinel stays.
  texto = kTextoComunSinFijar;
  // The relay copy was never filled. True with the sentinel still in place means that nothing
  // disagreed, so a caller has to check for the sentinel before showing the text.
  EXPECT_TRUE(DameTextoComunGrupo(texto, grp, REMOTO, -1));
  EXPECT_EQ(texto, kTextoComunSinFijar);
  EXPECT_TRUE(Informes().empty());

  // Adds a child that is neither a setting nor a group of settings, with a null pointer. It is
  // refused by its kind and reported.
  AnadeHijoAgr(&grp->hijos, &grp->num_elems_agr_aju, D_ESTADO, nullptr);
  EXPECT_FALSE(DameTextoComunGrupo(texto, grp, REMOTO, -1));
  EXPECT_EQ(Informes(), Textos{"FALSE"});
  grp->num_elems_agr_aju -= 1;  // the stranger is not freed with the tree
}

}  // namespace

}  // namespace SETARA_ID_UNICO
