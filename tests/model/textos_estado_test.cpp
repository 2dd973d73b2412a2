/*
 * Checks how status elements become display text: reals, integers, phasors, angles, power factors,
 * enumerations, dates, table cells and the settings behind a scale factor. The fixture owns one
 * device with a status tree, a settings tree and a unit list, and its helpers add nodes with
 * hand-filled records. A test builds the nodes, calls one text function on an element and compares
 * the result, in most cases also checking which message boxes were raised. Related nodes, such as
 * a reference phasor or the two powers, are found by acronym, so they are added before the call.
 */
#include "model/textos_estado.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Copia;

// The count starts at zero through the value initialisation and serves as the write index, so the
// ranges keep the order of the list.
UNIDAD_TRAMOS Unidad(std::initializer_list<tramo_unidad> tramos) {
  UNIDAD_TRAMOS u{};
  for (const tramo_unidad& t : tramos) u.tramos[u.num_tramos++] = t;
  return u;
}

// A device with a status root, a settings root and a unit list holding a
// degree unit and a volt unit with a kilovolt range. Each case of a table
// starts from a fresh device.
class TextosEstado : public prueba::PruebaConEntorno {
 public:
  // The base environment comes up before the device is created and goes down after it is released,
  // so TearDown mirrors this order.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    Crea(TIPO_SEF);
  }
  void TearDown() override {
    Libera();
    PruebaConEntorno::TearDown();
  }
  // Both groups are made with no parent and become the roots that the node helpers hang from. Two
  // tables exist and table 0 is current, which is what a setting with tables reads until a test
  // changes cur_tab.
  void Crea(int32_t tipo_equipo) {
    ld = CreaLD();
    ld->tipo_equipo = tipo_equipo;
    ld->n_tablas = 2;
    ld->cur_tab = 0;
    ld->p_unidades = &lista;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  }
  void Libera() {
    ld->p_unidades = nullptr;  // the list is the test's
    LiberaLD(ld);
  }
  // Releases the device before making the next one, so pointers to nodes of an earlier case are
  // dead after this call. SetUp has already created a device, hence there is one to release on the
  // first call too. Boxes are cleared as well, which keeps one case from answering for another.
  void Nuevo(int32_t tipo_equipo = TIPO_SEF) {
    Libera();
    Crea(tipo_equipo);
    host().Clear();
  }

  // Every status record is one zeroed block large enough for any type.
  NODO_ESTADO* Estado(const char* acro, int32_t tipo, GRUPO_ESTADO* padre = nullptr) {
    // EstadoFloat supplies a record sized for a float, so it is freed and replaced before the type
    // changes. Zeroed memory means that counts, texts and values a test leaves alone read as zero.
    // IniciaListaAgrEst runs again from the root for each new element, even one placed in a
    // subgroup.
    NODO_ESTADO* e = prueba::EstadoFloat(ld, padre != nullptr ? padre : ld->p_grp_est, acro);
    std::free(e->inf_adic.p);
    e->inf_adic.p = NuevoRegistro<uint8_t>(8192);
    e->tipo_est = tipo;
    e->recibido = true;
    IniciaListaAgrEst(ld->p_grp_est);
    return e;
  }
  NODO_ESTADO* Float(const char* unidad, float valor, int32_t decs, float factor = 1.0f, int32_t tipo = EFLOAT) {
    NODO_ESTADO* e = Estado("F", tipo);
    Copia(e->acro_Unids_data_est, unidad);
    *e->inf_adic.p_adic_EFloat = ADIC_EFLOAT{factor, decs, valor};
    return e;
  }
  // The value is four octets, the real part in the first two and the imaginary part in the next
  // two. The casts to unsigned keep the bit pattern of negative parts.
  NODO_ESTADO* Fasor(const char* acro, int16_t re, int16_t im, const char* ref = "REF") {
    NODO_ESTADO* e = Estado(acro, EFLOAT_ANG_RE_IM);
    Copia(e->inf_adic.p_adic_EFloatAngReIm->acro_ref, ref);
    Escribe16(e->inf_adic.p_adic_EFloatAngReIm->valor, static_cast<uint16_t>(re));
    Escribe16(e->inf_adic.p_adic_EFloatAngReIm->valor + 2, static_cast<uint16_t>(im));
    return e;
  }
  NODO_ESTADO* Angulo(float valor, const char* ref = "REF") {
    NODO_ESTADO* e = Estado("ANG", EFLOAT_ANG_ANG);
    e->inf_adic.p_adic_EFloatAngAng->num_decs = 1;
    Copia(e->inf_adic.p_adic_EFloatAngAng->acro_ref, ref);
    e->inf_adic.p_adic_EFloatAngAng->valor = valor;
    return e;
  }
  // With recibido false the number stays in the record but must not count, which lets a test tell
  // a missing value from a zero one.
  NODO_ESTADO* Potencia(const char* acro, float valor, bool recibido = true) {
    NODO_ESTADO* e = Estado(acro, EFLOAT_FAC_RTS);
    e->inf_adic.p_adic_EFloatFac->factor = 1.0f;
    e->inf_adic.p_adic_EFloatFac->valor = valor;
    e->recibido = recibido;
    return e;
  }

  // Settings: an integer or real value in the PC or the relay copy. The
  // settings list is built once they are all there.
  NODO_AJUSTE* Ajuste(const char* acro, const char* texto, int32_t tipo, bool tablas = false) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, acro, tipo, tablas);
    Copia(a->texto, texto);
    // Each side gets n four-byte values, so a setting with tables has room for one per table. No
    // presence bit is set here: until Pon is called the setting has no value in either copy.
    const int32_t n = prueba::Copias(a);
    if (tipo == DINT32) {
      auto* r = NuevoRegistro<ADIC_INT32>();
      r->p_datos_Rele = NuevoRegistro<uint8_t>(4 * n);
      r->p_datos_PC = NuevoRegistro<uint8_t>(4 * n);
      a->inf_adic.p_adic_int32 = r;
    } else {
      auto* r = NuevoRegistro<ADIC_FLOAT>();
      r->p_datos_Rele = NuevoRegistro<uint8_t>(4 * n);
      r->p_datos_PC = NuevoRegistro<uint8_t>(4 * n);
      a->inf_adic.p_adic_float = r;
    }
    return a;
  }
  // Stores the raw 32 bits and then marks that table as present in the mask of the chosen copy;
  // table 1 sets bit 0x2. Both steps are needed, because a setting without its bit shows as ****.
  static void Pon(NODO_AJUSTE* a, int32_t copia, uint32_t v, int32_t tabla = 0) {
    Escribe32(static_cast<uint8_t*>(DamePunteroValorAjuste(a, tabla, copia)), v);
    (copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele) |= 1u << tabla;
  }
  // Copies the representation of the float, since Pon takes raw bits. A plain conversion would
  // turn 1.5 into the integer 1.
  static uint32_t Bits(float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    return v;
  }

  // An empty list demands that no box was raised. Otherwise each expected fragment must appear in
  // some box, and extra boxes are tolerated. The final clear makes the next call judge only what
  // came after this one.
  void Avisos(std::initializer_list<const char*> esperados) {
    const auto cajas = TextosCajas();
    if (esperados.size() == 0) {
      EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
    }
    for (const char* e : esperados) EXPECT_TRUE(AlgunaContiene(cajas, e)) << e << " in " << testing::PrintToString(cajas);
    host().Clear();
  }

  // The second number of a range is its divisor: 2500 V falls in the range of 1000 and shows as
  // 2.50 in kV. A unit missing from this list, such as the "A" used below, is shown without
  // ranges.
  UNIDAD_TRAMOS unidades[2] = {
      Unidad({{"º", "º", 1.0f}}),
      Unidad({{"V", "V", 1.0f}, {"kV", "kV", 1000.0f}}),
  };
  LISTA_UNIDADES lista{2, unidades};
  LOGICAL_DEVICE* ld = nullptr;
};

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The marker and number rules of the real values, by device kind, unit range,
// scale factor and transformation ratio.
TEST_F(TextosEstado, RealValuesByUnitRangeDeviceKindAndMarkers) {
  // 359.95 is a useful probe because at one decimal it prints as 360.0, which is what a KVE device
  // keeps. The PUQ row asks for two decimals, where no rounding to 360 would happen, and still
  // expects 0.00, so nearness there does not depend on the printed digits. In the scale factor row
  // 2.5 becomes 2500 and the kV range brings it back to 2.5. Infinity takes four asterisks and NaN
  // five.
  const struct {
    int32_t equipo;
    const char* unidad;
    float valor;
    int32_t decs;
    float factor;
    int32_t tipo;
    const char* texto;
  } casos[] = {
      {TIPO_SEF, "º", 359.95f, 1, 1, EFLOAT, "****"},  // near 360: no angle to show
      {TIPO_XUM, "º", 359.95f, 1, 1, EFLOAT_ANG360, "****"},
      {TIPO_HAZ, "º", 359.95f, 1, 1, EFLOAT, "0.0"},  // near 360 is 0
      {TIPO_PUQ, "º", 359.95f, 2, 1, EFLOAT, "0.00"},
      {TIPO_KVE, "º", 359.95f, 1, 1, EFLOAT, "360.0"},  // kept
      {TIPO_SEF, "º", 359.0f, 1, 1, EFLOAT, "359.0"},
      {TIPO_SEF, "V", 359.95f, 1, 1, EFLOAT, "360.0"},  // not degrees
      {TIPO_SEF, "V", 2500.0f, 2, 1, EFLOAT, "2.50"},   // kV range
      {TIPO_SEF, "V", 2.5f, 1, 1000, EFLOAT, "2.5"},    // scale factor, then range
      {TIPO_SEF, "A", 1.25f, 3, 0.5f, EFLOAT, "0.625"},  // no ranges
      {TIPO_SEF, "V", kInf, 1, 1, EFLOAT, "****"},
      {TIPO_SEF, "V", -kInf, 1, 1, EFLOAT, "****"},
      {TIPO_SEF, "V", kNaN, 1, 1, EFLOAT, "*****"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " " + c.unidad + " " + std::to_string(c.equipo));
    Nuevo(c.equipo);
    NODO_ESTADO* e = Float(c.unidad, c.valor, c.decs, c.factor, c.tipo);
    std::string texto;
    TextoValorFloatEstado(texto, e);
    EXPECT_EQ(texto, c.texto);
    Avisos({});
  }
}

TEST_F(TextosEstado, TransformationRatioOnlyForAnAnalogueSignalShownInPrimaryValues) {
  // The ratio of 10 applies only when the element has a signal number and primary values are
  // switched on: 5.0 becomes 50.0 in the first row alone. Signal -1 stands for no signal.
  const struct {
    int32_t senial;
    bool primarios;
    const char* texto;
  } casos[] = {{3, true, "50.0"}, {3, false, "5.0"}, {-1, true, "5.0"}};
  for (const auto& c : casos) {
    Nuevo();
    ld->con_RT_pulsado = c.primarios;
    NODO_ESTADO* e = Float("A", 5.0f, 1);
    e->num_senial_SA = c.senial;
    e->factor = 10.0f;
    std::string texto;
    TextoValorFloatEstado(texto, e);
    EXPECT_EQ(texto, c.texto) << c.senial << " " << c.primarios;
    // The integer path must follow the same rule: 10 counts at a scale of 0.5 are 5.0, and the
    // ratio then makes 50.0.
    NODO_ESTADO* n = Estado("N", EENTERO);
    *n->inf_adic.p_adic_EEntero = ADIC_EENTERO{0.5f, 1, 10};
    n->num_senial_SA = c.senial;
    n->factor = 10.0f;
    TextoValorEnteroEstado(texto, n);
    EXPECT_EQ(texto, c.primarios && c.senial != -1 ? "50.0" : "5.0");
  }
}

// Phasor angles from the reference phasor; the reference of an angle.
TEST_F(TextosEstado, PhasorAndReferenceAngles) {
  enum Ref { kFasor, kAusente, kGrupo, kOtroTipo };
  // The result is the phasor's angle minus the reference's, brought into one turn: 45 against a
  // reference at 90 gives -45, shown as 315. Whole degrees are cut, not rounded, so a 45 that
  // comes out slightly low gives 224 when added to 180 but 135 when taken from it. In the last row
  // each product is 2^30 and their sum 2^31, one more than a signed 32-bit integer holds; wrapped
  // to negative, it would point the opposite way.
  const struct {
    int16_t re, im;          // the phasor's parts
    int16_t re_ref, im_ref;  // the reference's
    Ref ref;
    const char* texto;
  } casos[] = {
      {10, 14, 100, 0, kFasor, "***"},  // too small to have an angle
      {-14, 14, 100, 0, kFasor, "***"},
      {20, 0, 0, 0, kAusente, "-**"},
      {20, 0, 0, 0, kGrupo, "--*"},
      {20, 0, 0, 0, kOtroTipo, "--*"},
      {20, 0, 10, -14, kFasor, "****"},  // reference too small
      {0, 50, 100, 0, kFasor, "90"},
      {0, -50, 100, 0, kFasor, "270"},
      {50, 0, 100, 0, kFasor, "0"},
      {-50, 0, 100, 0, kFasor, "180"},
      {-50, -50, 100, 0, kFasor, "224"},  // 45 with 6.2832 is just below 45
      {50, 50, 100, 0, kFasor, "44"},
      {-50, 50, 100, 0, kFasor, "135"},
      {50, -50, 100, 0, kFasor, "315"},
      {50, 50, 0, 100, kFasor, "315"},  // measured from a reference at 90
      // Full-scale parts: the products need more than 32 bits.
      {32767, -32768, -32768, -32768, kFasor, "90"},
      {-32768, -32768, -32768, -32768, kFasor, "0"},  // 2^31: "180" in 32 bits
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.re) + "," + std::to_string(c.im));
    Nuevo();
    // The phasor under test names REF, and each case decides what carries that acronym: a phasor,
    // a group, an element of another type or nothing. The reference itself names NADA, which no
    // node has.
    switch (c.ref) {
      case kFasor: Fasor("REF", c.re_ref, c.im_ref, "NADA"); break;
      case kAusente: break;
      case kGrupo: prueba::GrupoEst(ld, ld->p_grp_est, "REF"); break;
      case kOtroTipo: Estado("REF", EFLOAT); break;
    }
    NODO_ESTADO* e = Fasor("FAS", c.re, c.im);
    std::string texto;
    TextoValorFasorEstado(texto, e);
    EXPECT_EQ(texto, c.texto);
    // A node of the wrong kind is reported in a box that names the expected type. A missing
    // reference gives only its marker, without a box.
    Avisos(c.ref == kGrupo || c.ref == kOtroTipo ? std::initializer_list<const char*>{"EFLOAT_ANG_RE_IM"}
                                                  : std::initializer_list<const char*>{});
  }
}

TEST_F(TextosEstado, AngleFromItsReferencePhasor) {
  enum Ref { kFasor, kAusente, kGrupo };
  // The shown angle is the value minus the reference's angle, plus 360 when negative: 30 - 90 =
  // -60 gives 300.0, and 30 - 270 = -240 gives 120.0. The reference (1000, -1) lies at about
  // 359.94 degrees, near enough to a full turn to have no usable angle, and the same rule applies
  // to the value when it is 360.
  const struct {
    float angulo;
    int16_t re_ref, im_ref;
    Ref ref;
    const char* texto;
  } casos[] = {
      {100.0f, 0, 50, kFasor, "10.0"},    // reference on the axis at 90
      {30.0f, 0, 50, kFasor, "300.0"},    // negative difference: one turn added
      {30.0f, 0, -50, kFasor, "120.0"},   // 270
      {200.0f, -50, 0, kFasor, "20.0"},   // 180
      {10.0f, 1000, -1, kFasor, "****"},  // reference just below 360
      {360.0f, 0, 50, kFasor, "****"},    // the angle near 360
      {kInf, 0, 50, kFasor, "****"},
      {kNaN, 0, 50, kFasor, "*****"},
      {10.0f, 0, 0, kAusente, "-**"},
      {10.0f, 0, 0, kGrupo, "--*"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Nuevo();
    if (c.ref == kFasor) Fasor("REF", c.re_ref, c.im_ref, "NADA");
    if (c.ref == kGrupo) prueba::GrupoEst(ld, ld->p_grp_est, "REF");
    NODO_ESTADO* e = Angulo(c.angulo);
    std::string texto;
    TextoValorAnguloRefEstado(texto, e);
    EXPECT_EQ(texto, c.texto);
    Avisos(c.ref == kGrupo ? std::initializer_list<const char*>{"EFLOAT_ANG_RE_IM"}
                           : std::initializer_list<const char*>{});
  }
}

// The power factor of a SEF device has no value while both powers are zero
// or without value; a power of another kind is reported and counts as
// without value.
TEST_F(TextosEstado, PowerFactorWithoutPowers) {
  enum Pot { kCero, kCinco, kSinValor, kAusente, kOtroTipo };
  // The stored factor is always 87 at a scale of 0.01, so 0.87 means that the powers did not
  // suppress it. One power that is present and not zero is enough to show it.
  const struct {
    int32_t equipo;
    const char* acro;
    Pot pota, potr;
    const char* texto;
  } casos[] = {
      {TIPO_SEF, "COSFI", kCero, kCero, "**.**"},
      {TIPO_SEF, "COSFI", kCero, kCinco, "0.87"},
      {TIPO_SEF, "COSFI", kCinco, kSinValor, "0.87"},
      {TIPO_SEF, "COSFI", kSinValor, kSinValor, "**.**"},
      {TIPO_SEF, "COSFI", kAusente, kAusente, "**.**"},
      {TIPO_SEF, "COSFI", kAusente, kCinco, "0.87"},
      {TIPO_SEF, "COSFI", kOtroTipo, kCero, "**.**"},
      {TIPO_SEF, "COSFI2", kCero, kCero, "0.87"},  // exactly "COSFI"
      {TIPO_XUM, "COSFI", kCero, kCero, "0.87"},   // SEF only
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.acro) + " " + std::to_string(c.pota) + " " + std::to_string(c.potr));
    Nuevo(c.equipo);
    // kAusente matches none of these branches and so adds no node. kSinValor stores 5.0 but marks
    // it as not received; if the stored number were used, the row with both powers in that state
    // would show 0.87.
    for (const auto& [acro, p] : {std::pair{"POTA", c.pota}, std::pair{"POTR", c.potr}}) {
      if (p == kCero) Potencia(acro, 0.0f);
      if (p == kCinco) Potencia(acro, 5.0f);
      if (p == kSinValor) Potencia(acro, 5.0f, false);
      if (p == kOtroTipo) Estado(acro, EFLOAT);
    }
    NODO_ESTADO* e = Estado(c.acro, EENTERO);
    *e->inf_adic.p_adic_EEntero = ADIC_EENTERO{0.01f, 2, 87};
    std::string texto;
    TextoValorEnteroEstado(texto, e);
    EXPECT_EQ(texto, c.texto);
    // Only pota is looked at because no row gives potr the wrong type. A new row that does so
    // needs this condition extended.
    Avisos(c.pota == kOtroTipo ? std::initializer_list<const char*>{"EFLOAT_FAC_RTS"}
                               : std::initializer_list<const char*>{});
  }
}

TEST_F(TextosEstado, EnumeratedValueTextOrItsBytesLowFirst) {
  NODO_ESTADO* e = Estado("ENUM", EENTERO_ENUM_TEXTO);
  ADIC_EENTEROENUMTEXTO* r = e->inf_adic.p_adic_EEnteroEnumTexto;
  r->num_ops = 3;
  // Options 0 and 2 share the value 5 on purpose, so the expected index 0 proves that the search
  // stops at the first match.
  r->ops[0] = OPCION_ENUM{5, "Abierto"};
  r->ops[1] = OPCION_ENUM{-1, "Desconocido"};
  r->ops[2] = OPCION_ENUM{5, "Repetido"};
  const struct {
    int32_t valor;
    const char* texto;
    int32_t indice;
  } casos[] = {
      {5, "Abierto", 0},  // the first option with the value
      {-1, "Desconocido", 1},
      {16909060, "04030201", -1},
      {-2, "feffffff", -1},
      {0, "00000000", -1},
  };
  // A value without an option shows its four octets in hexadecimal, lowest first: 16909060 is
  // 0x01020304 and gives 04030201, and -2 gives feffffff.
  for (const auto& c : casos) {
    r->valor = c.valor;
    std::string texto;
    // Starts at a value no case expects, so the -1 for a missing option has to be written by the
    // call.
    int32_t indice = 99;
    TextoValorEnumTextoEstado(texto, e, &indice);
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(indice, c.indice) << c.texto;
  }
  // An option text filling its 128 bytes without an end is read within them.
  std::memset(r->ops[0].texto, 'x', sizeof r->ops[0].texto);
  r->valor = 5;
  std::string texto;
  TextoValorEnumTextoEstado(texto, e);
  EXPECT_EQ(texto, std::string(128, 'x'));
  Avisos({});
}

TEST_F(TextosEstado, SecondsSince2000AsALocalDate) {
  // 90061 is 86400 + 3661, one day plus 1 h, 1 min and 1 s. The largest unsigned value reads as -1
  // and lands one second before the start of 2000.
  const struct {
    uint32_t segundos;
    const char* texto;
  } casos[] = {
      {0, "01/01/2000 00:00:00"},
      {90061, "02/01/2000 01:01:01"},
      {0xFFFFFFFFu, "31/12/1999 23:59:59"},  // a signed count
  };
  // No new device is made per case, so elements with the same acronym pile up; each text comes
  // from the node passed in.
  for (const auto& c : casos) {
    NODO_ESTADO* e = Estado("FM", EFECHA_HORA_MAXIM);
    e->inf_adic.p_adic_EFechaHoraMaxim->valor = c.segundos;
    std::string texto;
    TextoValorFechaMaximEstado(texto, e);
    EXPECT_EQ(texto, c.texto);
  }
  Avisos({});
}

// Every marker and rule once, through the text a value cell shows: the
// value by the element's type, then its unit text when it has one.
TEST_F(TextosEstado, CellTextsOfEveryTypeAndMarker) {
  using Prepara = std::function<NODO_ESTADO*(TextosEstado&)>;
  // The parts are captured by value because the inner function runs later, from the case loop,
  // when the arguments of this call are gone. Without the reference the same phasor must show the
  // marker for a missing one.
  const auto fasor = [](int16_t re, int16_t im, bool con_ref = true) {
    return [=](TextosEstado& t) {
      if (con_ref) t.Fasor("REF", 100, 0, "NADA");
      return t.Fasor("FAS", re, im);
    };
  };
  // POTA is fixed at zero, so potr alone decides: 0 leaves both powers at zero and hides the
  // factor, while 5 lets 0.87 through.
  const auto potencias = [](float potr) {
    return [=](TextosEstado& t) {
      t.Potencia("POTA", 0.0f);
      t.Potencia("POTR", potr);
      NODO_ESTADO* e = t.Estado("COSFI", EENTERO);
      *e->inf_adic.p_adic_EEntero = ADIC_EENTERO{0.01f, 2, 87};
      return e;
    };
  };
  // A marker replaces only the number, so the unit still follows it, as in "**** V". Each row
  // holds a function instead of a node because nodes belong to a device, and the loop makes a new
  // device for each row.
  const struct {
    int32_t equipo;
    Prepara prepara;
    const char* texto;
  } casos[] = {
      {TIPO_SEF, [](TextosEstado& t) { return t.Float("º", 359.95f, 1); }, "**** º"},
      {TIPO_HAZ, [](TextosEstado& t) { return t.Float("º", 359.95f, 1); }, "0.0 º"},
      {TIPO_KVE, [](TextosEstado& t) { return t.Float("º", 359.95f, 1); }, "360.0 º"},
      {TIPO_SEF, [](TextosEstado& t) { return t.Float("V", kInf, 1); }, "**** V"},
      {TIPO_SEF, [](TextosEstado& t) { return t.Float("V", kNaN, 1); }, "***** V"},
      {TIPO_SEF, [](TextosEstado& t) { return t.Float("V", 2500.0f, 2); }, "2.50 kV"},
      {TIPO_SEF, fasor(10, 14), "***"},
      {TIPO_SEF, fasor(20, 0, false), "-**"},
      {TIPO_SEF, fasor(0, 50), "90"},
      {TIPO_SEF, fasor(-50, -50), "224"},
      {TIPO_SEF,
       [](TextosEstado& t) {
         prueba::GrupoEst(t.ld, t.ld->p_grp_est, "REF");
         return t.Angulo(10.0f);
       },
       "--*"},
      {TIPO_SEF, potencias(0.0f), "**.**"},
      {TIPO_SEF, potencias(5.0f), "0.87"},
      {TIPO_SEF,
       [](TextosEstado& t) {
         NODO_ESTADO* e = t.Estado("ENUM", EENTERO_ENUM_TEXTO);
         // The number of options stays at zero from the cleared record, so the value matches none
         // and its octets are shown.
         e->inf_adic.p_adic_EEnteroEnumTexto->valor = 16909060;
         return e;
       },
       "04030201"},
      {TIPO_SEF, [](TextosEstado& t) { return t.Estado("FM", EFECHA_HORA_MAXIM); }, "01/01/2000 00:00:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Nuevo(c.equipo);
    NODO_ESTADO* e = c.prepara(*this);
    std::string texto;
    EXPECT_TRUE(TextoCeldaValorEstado(texto, e));
    EXPECT_EQ(texto, c.texto);
    // Boxes are discarded unchecked here, since the row with a group as reference is expected to
    // raise one.
    host().Clear();
  }
}

// The cell text: the value and the unit of the range it was shown in.
TEST_F(TextosEstado, CellTextAddsTheUnitOfTheRange) {
  std::string texto;
  EXPECT_TRUE(TextoCeldaValorEstado(texto, Float("V", 2500.0f, 2)));
  EXPECT_EQ(texto, "2.50 kV");
  NODO_ESTADO* b = Estado("B", EBIT_TEXTO);
  Copia(b->texto, "Disparo");
  // The false return tells the caller that this type gets no cell text from here; its text comes
  // from TextoValorBitTextoEstado instead.
  EXPECT_FALSE(TextoCeldaValorEstado(texto, b));  // drawn on its own
  TextoValorBitTextoEstado(texto, b);
  EXPECT_EQ(texto, "Disparo");
  Avisos({});
}

TEST_F(TextosEstado, MultiplierSettingsOfAScaledPower) {
  NODO_AJUSTE* a = Ajuste("RT1", "Relacion TI", DINT32);
  Ajuste("RT2", "Relacion TT", DINT32);
  NODO_AJUSTE* c = Ajuste("RT3", "Relacion rele", DINT32);
  NODO_AJUSTE* f = Ajuste("RT4", "Real", DFLOAT);
  // RT1 gets different values in the two copies, so 200 in the result shows that the PC copy wins
  // over the relay's 7. RT2 gets none and must show ****.
  Pon(a, LOCAL, 200);
  Pon(a, REMOTO, 7);  // the PC copy first
  Pon(c, REMOTO, 30);
  Pon(f, LOCAL, Bits(2.0f));
  IniciaListaAgrAju(ld->p_grp_ajs);
  NODO_ESTADO* e = Potencia("POT", 1.0f);
  // The counts decide how many acronyms are read. RT3 is named only as a divider at first, so its
  // absence from the text proves that the two lists are kept apart. The text ends with a full
  // stop, unlike the one for the factors of a selected option.
  ADIC_EFLOATFAC* r = e->inf_adic.p_adic_EFloatFac;
  r->num_ajs_fac = 2;
  Copia(r->acros_fac[0], "RT1");
  Copia(r->acros_fac[1], "RT2");
  r->num_ajs_fac_div = 1;
  Copia(r->acros_fac_div[0], "RT3");  // dividers are not listed
  std::string texto;
  TextoValorFactorEstado(texto, e);
  EXPECT_EQ(texto, "Relacion TI=200, Relacion TT=****.");
  Avisos({});
  Copia(r->acros_fac[0], "RT3");  // the relay's copy when the PC has none
  Copia(r->acros_fac[1], "RT4");  // another type: reported, no value
  TextoValorFactorEstado(texto, e);
  EXPECT_EQ(texto, "Relacion rele=30, Real=****.");
  Avisos({"DINT32"});
}

TEST_F(TextosEstado, FactorSettingsOfTheSelectedOption) {
  // The selector's value is first turned into an option index, and that index picks the row of
  // acros_facs: 0 gives row 0 and 10 gives row 1. Neither copy of the selector has a value yet, so
  // the default of 10 applies.
  NODO_AJUSTE* sel = prueba::AjusteEnum(ld, ld->p_grp_ajs, "SEL", DDWORDENUM, 3);  // values 0, 10, 20
  sel->tiene_tablas = false;
  sel->inf_adic.p_adic_dword_enum->val_def = 10;
  NODO_AJUSTE* real = Ajuste("FR", "Factor real", DFLOAT, true);
  NODO_AJUSTE* ent = Ajuste("FE", "Factor entero", DINT32);
  Ajuste("FV", "Factor vacio", DINT32);
  // Table 1 holds 1.5 and table 0 holds 9.0, so reading the wrong table would show 9.00 once
  // cur_tab is 1. The integer setting has no tables and gives its relay value of 40 whatever the
  // current table is.
  Pon(real, LOCAL, Bits(1.5f), 1);
  Pon(real, LOCAL, Bits(9.0f), 0);
  Pon(ent, REMOTO, 40);
  IniciaListaAgrAju(ld->p_grp_ajs);
  NODO_ESTADO* e = Estado("FEN", EFLOAT_FAC_ENUM);
  ADIC_EFLOATFACENUM* r = e->inf_adic.p_adic_EFloatFacEnum;
  r->num_decs = 2;
  Copia(r->acro_selector, "SEL");
  r->num_opciones_selector = 2;
  r->num_facs_por_opcion = 3;
  Copia(r->acros_facs[1][0], "FR");
  Copia(r->acros_facs[1][1], "FE");
  Copia(r->acros_facs[1][2], "FV");
  Copia(r->acros_facs[0][0], "FE");
  ld->cur_tab = 1;  // the table of the settings with tables
  std::string texto;
  TextoValorFactorEnumEstado(texto, e);  // the selector's default picks option 1
  EXPECT_EQ(texto, "Factor real=1.50, Factor entero=40, Factor vacio=****");
  Avisos({});
  // A relay value now overrides the default and selects row 0, which names only FE; the factor
  // count drops to one to match.
  Pon(sel, REMOTO, 0);
  r->num_facs_por_opcion = 1;
  TextoValorFactorEnumEstado(texto, e);
  EXPECT_EQ(texto, "Factor entero=40");
  // A selector value with no option, or past the element's options: nothing.
  for (uint32_t v : {5u, 20u}) {
    // Written to the PC copy, which outranks the relay's 0 set earlier. 5 is none of the
    // selector's values, and 20 has index 2 while the element has only options 0 and 1. The text
    // left by the previous call must be emptied in both cases.
    Pon(sel, LOCAL, v);
    TextoValorFactorEnumEstado(texto, e);
    EXPECT_EQ(texto, "") << v;
    Avisos({"ind_op"});
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
