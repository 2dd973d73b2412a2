// The number and time editors of the settings list: the acceptance of a
// typed text over the model (limits by type, grid, storing, recording,
// follow-ups, multi-edit), then the editors themselves over a cell.

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "views/settings/editores_numericos.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;

// Gives a setting its type-specific record R plus two value buffers, one for the relay and one for
// the PC, with a slot of ancho bytes per copy that Copias reports. The setting must therefore
// already exist with its type and table flag. The width has to match what is stored: 4 bytes for
// reals and integers, 3 for times.
template <typename R>
R* Registro(NODO_AJUSTE* a, std::size_t ancho = 4) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(ancho * static_cast<std::size_t>(prueba::Copias(a)));
  r->p_datos_PC = NuevoRegistro<uint8_t>(ancho * static_cast<std::size_t>(prueba::Copias(a)));
  a->inf_adic.p = r;
  return r;
}

// Builds a bare device with one group and no settings; a test adds the ones it needs through Real,
// ConFactor, Entero or Hora, then types into them through Acepta or AceptaTextoNumerico. Limits
// are given in the code, so a case can be worked out by reading the test alone.
class EditoresNumericos : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->tipo_equipo = TIPO_HAZ;
    grp = prueba::GrupoAju(ld, nullptr, "AJS");
    ld->p_grp_ajs = grp;
  }
  // The device goes before the base fixture is torn down, in the reverse order of SetUp.
  void TearDown() override {
    LiberaLD(ld);
    PruebaQt::TearDown();
  }

  // Plain reals and factors share the ADIC_FLOAT record, so tipo alone tells them apart. In lim
  // the first three numbers are the lower limit, the upper limit and the step, and the last is the
  // decimals; a step of 0 means no grid.
  NODO_AJUSTE* Real(const char* acro, const LIMITES_FLOAT& lim, int32_t tipo = DFLOAT, bool tablas = true) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    Registro<ADIC_FLOAT>(a)->lim = lim;
    return a;
  }
  // The factor is named by its acronym, not by a pointer. Tests that need the scaling create both
  // settings first and then call EstableceVinculosAjustes. The post-increment of num_facs relies
  // on a new record starting with a count of zero.
  NODO_AJUSTE* ConFactor(const char* acro, const LIMITES_FLOAT& lim, const char* factor) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFLOAT_CON_FAC, true);
    auto* r = Registro<ADIC_FLOAT_FAC>(a);
    r->lim = lim;
    r->factor = 1.0f;
    Copia(r->acros_facs[r->num_facs++], factor);
    return a;
  }
  NODO_AJUSTE* Entero(const char* acro, int32_t inf, int32_t sup, int32_t incr, bool tablas = true) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DINT32, tablas);
    auto* r = Registro<ADIC_INT32>(a);
    r->val_inf = inf;
    r->val_sup = sup;
    r->incr = incr;
    return a;
  }
  // A time takes three bytes per table: hours, minutes and a zero.
  NODO_AJUSTE* Hora(const char* acro) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DHHMM00, true);
    Registro<ADIC_HHMM>(a, 3);
    return a;
  }

  // Points straight into the PC copy. Writing through it changes the bytes but neither the
  // bits_valor_PC mark nor the count of differences, which suits tests that prepare raw contents.
  static uint8_t* PC(NODO_AJUSTE* a, int32_t t) {
    return static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
  }
  // Reads a value, unlike the overload above that creates a setting; the argument types choose
  // between them.
  static float Real(NODO_AJUSTE* a, int32_t t) { return LeeRealAjuste(PC(a, t)); }
  // PC and relay copies equal in every table, so that a change shows as a
  // difference.
  void PonReal(NODO_AJUSTE* a, float v) {
    for (int32_t t = 0; t < prueba::Copias(a); ++t) {
      EscribeRealAjuste(PC(a, t), v);
      EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, REMOTO)), v);
      // Marks table t as holding a value in both copies. The difference is brought up to date
      // after both values and both marks are in place, so it compares finished data.
      a->bits_valor_PC |= 1u << t;
      a->bits_valor_rele |= 1u << t;
      ActualizaDiferenciaAjuste(a, t);
    }
  }
  std::string UltimaCaja() const {
    // With no box shown yet the result is an empty string, because back() on an empty list is
    // undefined.
    const auto textos = TextosCajas();
    return textos.empty() ? std::string() : textos.back();
  }
  // Accepts texto for a in table 1, no multi-edit.
  bool Acepta(NODO_AJUSTE* a, std::string* texto) {
    return AceptaTextoNumerico(a, 1, nullptr, texto, [](int) { return true; });
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

const LIMITES_FLOAT kDiezMedios{0.0f, 10.0f, 0.5f, 1.0f, 1};

// A typed real is judged by the step nearest to it, so slightly overshooting a limit is accepted
// when the nearest step is the limit itself. An accepted text is rewritten as the stored value,
// while a refused one stays as typed.
TEST_F(EditoresNumericos, RealOnAGridChecksMovesOntoItAndStores) {
  NODO_AJUSTE* a = Real("R", kDiezMedios);
  struct Caso {
    const char* texto;
    bool valido;
    float guardado;
    const char* en_caja;  // the box's text after the check
    const char* mensaje;  // the start of the message of a failure
  };
  // With halves from 0 to 10, 10.2 goes to 10.0 and passes, but 10.3 would go to 10.5 and is
  // refused. Likewise -0.2 becomes 0.0, and -0.3 would become -0.5. Spaces and tabs around the
  // number are accepted; a decimal comma, a missing leading digit or trailing letters are not.
  const Caso casos[] = {
      {"10.2", true, 10.0f, "10.0", nullptr},
      {"10.3", false, 0, "10.3", "Fuera de rango: 10.3.\n"},
      {"-0.2", true, 0.0f, "0.0", nullptr},
      {"-0.3", false, 0, "-0.3", "Fuera de rango: -0.3.\n"},
      {"3.3", true, 3.5f, "3.5", nullptr},
      {" 4 ", true, 4.0f, "4.0", nullptr},
      {"\t7.5\t", true, 7.5f, "7.5", nullptr},
      {"0", true, 0.0f, "0.0", nullptr},
      {"", false, 0, "", "No es un decimal válido: .\n"},
      {"abc", false, 0, "abc", "No es un decimal válido: abc.\n"},
      {".0", false, 0, ".0", "No es un decimal válido: .0.\n"},
      {"4a", false, 0, "4a", "No es un decimal válido: 4a.\n"},
      {"4,5", false, 0, "4,5", "No es un decimal válido: 4,5.\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("'") + c.texto + "'");
    // Starting each case from 1 in both copies, with the count cleared afterwards, keeps the
    // outcome of one case from leaking into the next.
    PonReal(a, 1.0f);
    ld->tot_diffs = 0;
    const std::size_t cajas = TextosCajas().size();
    std::string texto = c.texto;
    EXPECT_EQ(Acepta(a, &texto), c.valido);
    EXPECT_EQ(texto, c.en_caja);
    if (c.valido) {
      EXPECT_FLOAT_EQ(Real(a, 1), c.guardado);
      EXPECT_EQ(TextosCajas().size(), cajas);
      // Recorded: the table differs from the relay unless it holds 1 again.
      EXPECT_EQ(ld->tot_diffs, c.guardado == 1.0f ? 0 : 1);
    } else {
      EXPECT_FLOAT_EQ(Real(a, 1), 1.0f);
      EXPECT_EQ(ld->tot_diffs, 0);
      ASSERT_EQ(TextosCajas().size(), cajas + 1);
      // rfind with position 0 can match only at the start, so this is a prefix test; the limits
      // that follow in the message are checked just by the marker below.
      EXPECT_EQ(UltimaCaja().rfind(c.mensaje, 0), 0u) << UltimaCaja();
      EXPECT_NE(UltimaCaja().find("tkMsgMIN"), std::string::npos) << UltimaCaja();
    }
    // Other tables are never touched.
    EXPECT_FLOAT_EQ(Real(a, 0), 1.0f);
    EXPECT_FLOAT_EQ(Real(a, 2), 1.0f);
  }
}

// With two decimals and no step, 3.14159 is stored as 3.14 in a plain real but in full in a
// factor. The factor's text still reads 3.14, so what the editor shows can be less precise than
// what is stored.
TEST_F(EditoresNumericos, RealsStoreTheirOwnDecimalsAndShowThemOnOpening) {
  // Without a grid the value is stored rounded to the setting's decimals; a
  // factor keeps what was typed.
  NODO_AJUSTE* r = Real("R", LIMITES_FLOAT{0.0f, 100.0f, 0.0f, 1.0f, 2});
  NODO_AJUSTE* f = Real("F", LIMITES_FLOAT{0.0f, 100.0f, 0.0f, 1.0f, 2}, DFACTOR_DE_FLOAT);
  PonReal(r, 1.0f);
  PonReal(f, 1.0f);
  std::string texto = "3.14159";
  ASSERT_TRUE(Acepta(r, &texto));
  EXPECT_FLOAT_EQ(Real(r, 1), 3.14f);
  texto = "3.14159";
  ASSERT_TRUE(Acepta(f, &texto));
  EXPECT_FLOAT_EQ(Real(f, 1), 3.14159f);
  // The text shown drops trailing zeros and a bare point.
  EXPECT_EQ(TextoEditorNumerico(r, 1), "3.14");
  // Table 0 was not edited and still holds 1, shown without the two decimals it is allowed.
  EXPECT_EQ(TextoEditorNumerico(r, 0), "1");
  EXPECT_EQ(TextoEditorNumerico(f, 1), "3.14");
}

// The factor of 2 turns the limits 1 to 5 into 2 to 10, while the step stays 0.5; a scaled step of
// 1 could not keep 7.5. So 1.8 goes to 2.0 and passes, and 1.7 goes to 1.5, below the lower limit,
// and is refused.
TEST_F(EditoresNumericos, ScaledRealTakesLimitsTimesItsFactorAndTheUnscaledStep) {
  NODO_AJUSTE* fac = Real("FAC", LIMITES_FLOAT{0.0f, 100.0f, 0.01f, 2.0f, 2}, DFACTOR_DE_FLOAT, false);
  PonReal(fac, 2.0f);
  NODO_AJUSTE* a = ConFactor("I50", LIMITES_FLOAT{1.0f, 5.0f, 0.5f, 1.0f, 1}, "FAC");
  // Called once both settings exist, since I50 knows its factor just by the acronym FAC.
  EstableceVinculosAjustes(ld);
  PonReal(a, 4.0f);
  const struct {
    const char* texto;
    bool valido;
    float guardado;
  } casos[] = {
      {"2", true, 2.0f},   {"10", true, 10.0f}, {"1", false, 0},     {"10.2", true, 10.0f},
      {"10.3", false, 0},  {"7.5", true, 7.5f}, {"7.2", true, 7.0f}, {"1.8", true, 2.0f},
      {"1.7", false, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    PonReal(a, 4.0f);
    std::string texto = c.texto;
    EXPECT_EQ(Acepta(a, &texto), c.valido);
    EXPECT_FLOAT_EQ(Real(a, 1), c.valido ? c.guardado : 4.0f);
  }
  // The value is shown with its own decimals and those of its factor.
  EXPECT_EQ(TextoEditorNumerico(a, 0), "4");
}

// The selector's value picks one of two limit sets: whole numbers from 0 to 10, or hundredths from
// 0 to 1. The same text then gives different results: 0.4 is kept in table 1, where unit 1 holds,
// and becomes 0 in table 2, where the step is 1.
TEST_F(EditoresNumericos, UnitRealTakesTheLimitSetItsSelectorHoldsInTheCurrentTable) {
  NODO_AJUSTE* sel = prueba::Ajuste(ld, grp, "UNID", DDWORDENUM, true);
  auto* rs = Registro<ADIC_ENUM>(sel);
  rs->num_ops = 2;
  rs->p_ops_enum = NuevoRegistro<OPCION_ENUM>(2);
  rs->p_ops_enum[1].valor = 1;
  rs->val_def = 0;
  NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "V", DFLOAT_CON_UNIDBIT, true);
  auto* r = Registro<ADIC_FLOAT_UNIDBIT>(a);
  r->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 1.0f, 5.0f, 0};
  r->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.01f, 0.5f, 2};
  Copia(r->acro_unid_bit, "UNID");
  PonReal(a, 0.25f);
  // Table 1 holds unit 1; table 2 holds no selector value: the default's set.
  Escribe32(PC(sel, 1), 1);
  // Marks table 1 alone as holding a selector value. Without the mark for table 2, the selector's
  // default of 0 decides there, whatever its bytes contain.
  sel->bits_valor_PC = 1u << 1;
  const struct {
    int32_t tabla;
    const char* texto;
    bool valido;
    float guardado;
    const char* mostrado;
  } casos[] = {
      {1, "0.123", true, 0.12f, "0.12"}, {1, "0.4", true, 0.4f, "0.4"}, {1, "5", false, 0, "0.25"},
      {2, "5.4", true, 5.0f, "5"},       {2, "0.4", true, 0.0f, "0"},  {2, "11", false, 0, "0"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " in table " + std::to_string(c.tabla));
    PonReal(a, 0.25f);
    // cur_tab moves together with the table passed to the calls below, so the selector and the
    // edited value belong to the same table.
    ld->cur_tab = c.tabla;
    std::string texto = c.texto;
    EXPECT_EQ(AceptaTextoNumerico(a, c.tabla, nullptr, &texto, nullptr), c.valido);
    EXPECT_FLOAT_EQ(Real(a, c.tabla), c.valido ? c.guardado : 0.25f);
    // Shown with the decimals of the same set.
    EXPECT_EQ(TextoEditorNumerico(a, c.tabla), c.mostrado);
  }
}

// Integers are not moved onto their grid as reals are: a value off it is refused. The grid counts
// from the lower limit, so PASO allows 1, 5, 9, 13 and 17; 6 falls between steps although it is in
// range. Hexadecimal text is accepted, so 0x10 stores 16.
TEST_F(EditoresNumericos, IntegerChecksItsGridAndStoresInItsWidth) {
  NODO_AJUSTE* fijo = Entero("FIJO", 3, 3, 7);
  NODO_AJUSTE* paso = Entero("PASO", 1, 20, 4);
  NODO_AJUSTE* cien = Entero("CIEN", 0, 100, 1);
  struct Caso {
    NODO_AJUSTE* a;
    const char* texto;
    bool valido;
    int32_t guardado;
    const char* mensaje;
  };
  const Caso casos[] = {
      {fijo, "3", true, 3, nullptr},
      {fijo, "4", false, 0, "tkMsgVAL4HIGHERTHANLIMIT3_INT"},
      {fijo, "2", false, 0, "tkMsgVAL2LOWERTHANLIMIT3_INT"},
      {paso, "5", true, 5, nullptr},
      {paso, "17", true, 17, nullptr},
      {paso, "6", false, 0, "6 no es compatible con Max=20, min=1, inc=4"},
      {paso, "21", false, 0, "tkMsgVAL21HIGHERTHANLIMIT20_INT"},
      {cien, "0x10", true, 16, nullptr},
      {cien, " 42 ", true, 42, nullptr},
      {cien, "4 2", false, 0, "Entero no válido"},
      {cien, "", false, 0, "Entero no válido"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.a->acro_aju) + " '" + c.texto + "'");
    // A filler unlike any expected result shows two things: an accepted value overwrites all four
    // bytes, and a refused one leaves them all alone.
    Escribe32(PC(c.a, 1), 0xA5A5A5A5u);
    const std::size_t cajas = TextosCajas().size();
    std::string texto = c.texto;
    EXPECT_EQ(Acepta(c.a, &texto), c.valido);
    if (c.valido) {
      EXPECT_EQ(LeeEntero32(PC(c.a, 1)), c.guardado);
      EXPECT_EQ(TextosCajas().size(), cajas);
    } else {
      EXPECT_EQ(Lee32(PC(c.a, 1)), 0xA5A5A5A5u);
      // A text that is no number shows the resource's message, then the text.
      const auto textos = TextosCajas();
      ASSERT_GT(textos.size(), cajas);
      // Looks at the first box this case added, at index cajas, because a refusal may show more
      // than one.
      EXPECT_EQ(textos[cajas].find(c.mensaje), 0u) << textos[cajas];
    }
  }
  // Stored as the two's complement bit pattern, to check that the editor reads the four bytes as a
  // signed number.
  Escribe32(PC(cien, 1), static_cast<uint32_t>(-42));
  EXPECT_EQ(TextoEditorNumerico(cien, 1), "-42");
}

// Hours and minutes need two digits each, 24:00 is the latest time, and text after the fifth
// character is ignored, so 08:15xx stores 8 and 15. Whether 00:00 is allowed depends on both the
// kind of device and the setting's acronym, so the name IAJSMINTR matters here.
TEST_F(EditoresNumericos, TimeChecksItsFormatAndStoresHoursMinutesAndZero) {
  NODO_AJUSTE* h = Hora("IAJSMINTR");
  struct Caso {
    int32_t tipo_equipo;
    const char* texto;
    bool valido;
    uint8_t hora, minuto;
  };
  const Caso casos[] = {
      {TIPO_HAZ, "24:00", true, 24, 0},  {TIPO_HAZ, "24:01", false, 0, 0}, {TIPO_HAZ, "12:60", false, 0, 0},
      {TIPO_HAZ, "7:30", false, 0, 0},   {TIPO_HAZ, "00:00", true, 0, 0},  {TIPO_SEF, "00:00", false, 0, 0},
      {TIPO_SEF, "00:01", true, 0, 1},   {TIPO_HAZ, "08:15xx", true, 8, 15},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + (c.tipo_equipo == TIPO_SEF ? " SEF" : ""));
    ld->tipo_equipo = c.tipo_equipo;
    // Nines in all three bytes reveal whether the last one is really written as zero, and whether
    // a refused text touched any of them.
    const uint8_t antes[3] = {9, 9, 9};
    std::memcpy(PC(h, 1), antes, 3);
    const std::size_t cajas = TextosCajas().size();
    std::string texto = c.texto;
    EXPECT_EQ(Acepta(h, &texto), c.valido);
    if (c.valido) {
      EXPECT_EQ(PC(h, 1)[0], c.hora);
      EXPECT_EQ(PC(h, 1)[1], c.minuto);
      EXPECT_EQ(PC(h, 1)[2], 0);
    } else {
      EXPECT_EQ(std::memcmp(PC(h, 1), antes, 3), 0);
      ASSERT_EQ(TextosCajas().size(), cajas + 1);
      EXPECT_EQ(UltimaCaja(), c.tipo_equipo == TIPO_SEF ? "Formato no válido (00:01 a 24:00)"
                                                         : "Formato no válido (00:00 a 24:00)");
    }
  }
  // Another setting of the same device may be 00:00.
  ld->tipo_equipo = TIPO_SEF;
  NODO_AJUSTE* otra = Hora("IAJSOTRA");
  std::string texto = "00:00";
  EXPECT_TRUE(Acepta(otra, &texto));
  // One-digit hours and minutes are padded on opening, which gives the two-digit form that the
  // acceptance requires.
  PC(h, 1)[0] = 7;
  PC(h, 1)[1] = 5;
  EXPECT_EQ(TextoEditorNumerico(h, 1), "07:05");
}

// Nothing in this setup links the two settings, so their acronyms and the kind of device must tell
// they are a pair. Typing 20 or 25 into the minimum, with the maximum at 20 and a step of 0.5,
// stores 20 - 0.5 = 19.5; the maximum does not move.
TEST_F(EditoresNumericos, ThresholdRaisedToItsPartnerEndsOneStepBelowIt) {
  ld->tipo_equipo = TIPO_SEF;
  NODO_AJUSTE* min = Real("IAJSTENMIN", LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 10.0f, 1});
  NODO_AJUSTE* max = Real("IAJSTENMAX", LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 20.0f, 1});
  PonReal(min, 10.0f);
  PonReal(max, 20.0f);
  for (const char* texto_c : {"20", "25"}) {
    SCOPED_TRACE(texto_c);
    std::string texto = texto_c;
    ASSERT_TRUE(Acepta(min, &texto));
    EXPECT_FLOAT_EQ(Real(min, 1), 19.5f);
    EXPECT_FLOAT_EQ(Real(max, 1), 20.0f);
  }
  // Below its partner it stays as typed; on another kind of device nothing moves.
  std::string texto = "15";
  ASSERT_TRUE(Acepta(min, &texto));
  EXPECT_FLOAT_EQ(Real(min, 1), 15.0f);
  ld->tipo_equipo = TIPO_HAZ;
  texto = "20";
  ASSERT_TRUE(Acepta(min, &texto));
  EXPECT_FLOAT_EQ(Real(min, 1), 20.0f);
}

// ---- the editors over a cell --------------------------------------------------

class EditoresSobreCelda : public EditoresNumericos {
 protected:
  // The window has to be showing for the editors placed over it, and large enough that a press at
  // (10, 10) lies outside kCelda.
  void SetUp() override {
    EditoresNumericos::SetUp();
    ventana.setGeometry(100, 100, 500, 300);
    ventana.show();
  }
  void TearDown() override {
    ventana.hide();
    EditoresNumericos::TearDown();
  }
  // Runs the setting's editor on table 1; accion runs once it is open.
  int Edita(NODO_AJUSTE* a, std::vector<NODO_AJUSTE*>* lista, const std::function<void(CDlgTipoAjuste&)>& accion) {
    QRect celda = kCelda;
    QPoint punto;
    int status = CANCELAR;
    std::unique_ptr<CDlgTipoAjuste> d = CreaDialogoTipoAjuste(&ventana, a, &celda, &punto, 1, &status, lista);
    if (d == nullptr) return -1;
    CDlgTipoAjuste* p = d.get();
    // Queued before Ejecuta because that call blocks until the editor closes; the action runs from
    // its event loop. With the dialog as context, the timer is dropped if the dialog is destroyed
    // first. Holding accion by reference is sound, as it outlives the blocking call.
    QTimer::singleShot(0, p, [p, &accion] { accion(*p); });
    p->Ejecuta();
    return status;
  }
  // Yields null if the editor's control is not a line edit, so it suits just the number and time
  // editors.
  static QLineEdit* Edit(CDlgTipoAjuste& d) { return qobject_cast<QLineEdit*>(d.Control()); }

  QWidget ventana;
  const QRect kCelda{250, 180, 120, 20};
};

// A factor scales I50; a real selector chooses the factor of INOM by whole
// option numbers.
class FactoresEditados : public EditoresSobreCelda {
 protected:
  // Prepares two independent factor chains, FAC to I50 and FAC2 to I51, and a selector chain from
  // SEL to INOM. Settings come first, then the links, then the values, and last the count of
  // differences is cleared so that tests see just their own changes.
  void SetUp() override {
    EditoresSobreCelda::SetUp();
    fac = Real("FAC", LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 5.0f, 1}, DFACTOR_DE_FLOAT, false);
    fac2 = Real("FAC2", LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 5.0f, 1}, DFACTOR_DE_FLOAT, false);
    i50 = ConFactor("I50", LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2}, "FAC");
    i51 = ConFactor("I51", LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2}, "FAC2");
    sel = Real("SEL", LIMITES_FLOAT{-3.0f, 3.0f, 0.5f, 0.0f, 1}, DFLOAT, false);
    for (const char* f : {"FM2", "FM1", "F0", "F1", "F2"}) {
      Real(f, LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 1.0f, 1}, DFACTOR_DE_FLOAT, false);
    }
    inom = prueba::Ajuste(ld, grp, "INOM", DFACTOR_DE_FLOAT_CON_SELECTOR, false);
    auto* r = Registro<ADIC_FLOAT_SELECTOR>(inom);
    r->lim = LIMITES_FLOAT{1.0f, 100.0f, 1.0f, 1.0f, 0};
    Copia(r->acro_selector, "SEL");
    const std::pair<int32_t, const char*> opciones[] = {{-2, "FM2"}, {-1, "FM1"}, {0, "F0"}, {1, "F1"}, {2, "F2"}};
    for (const auto& [valor, factor] : opciones) {
      // valores and acros_facs are parallel arrays, so the index may advance only after both
      // entries are filled, which the second statement does.
      r->valores[r->num_ops] = valor;
      Copia(r->acros_facs[r->num_ops++], factor);
    }
    EstableceVinculosAjustes(ld);
    PonReal(fac, 5.0f);
    PonReal(fac2, 5.0f);
    PonReal(i50, 10.0f);
    PonReal(i51, 10.0f);
    PonReal(sel, 0.0f);
    float v = 10.0f;
    // v grows before each use, giving FM2 = 20, FM1 = 30, F0 = 40, F1 = 50 and F2 = 60. The values
    // are all different, so INOM's value reveals which factor was chosen.
    for (const char* f : {"FM2", "FM1", "F0", "F1", "F2"}) PonReal(BuscaAjustePorAcronimo(f, grp), v += 10.0f);
    PonReal(inom, 30.0f);
    ld->tot_diffs = 0;
  }

  NODO_AJUSTE *fac, *fac2, *i50, *i51, *sel, *inom;
};

// Retyping the factor's current 5 leaves I50 at 10. Changing it to 10 doubles the factor, and I50
// follows to 10 * 10 / 5 = 20 in all four tables, though the factor itself is edited at index 0.
TEST_F(FactoresEditados, AChangedFactorRescalesWhatItScalesAndAnUnchangedOneNothing) {
  // These two checks confirm that the links were made; without them, an unchanged I50 in the first
  // step would prove nothing.
  ASSERT_TRUE(EsFuenteDeFactorConSelector(sel));
  ASSERT_GT(fac->num_ajustes_condicionadosHAZ, 0);
  std::string texto = "5";
  ASSERT_TRUE(AceptaTextoNumerico(fac, 0, nullptr, &texto, nullptr));
  EXPECT_FLOAT_EQ(Real(i50, 1), 10.0f);
  texto = "10";
  ASSERT_TRUE(AceptaTextoNumerico(fac, 0, nullptr, &texto, nullptr));
  for (int32_t t = 0; t < 4; ++t) EXPECT_FLOAT_EQ(Real(i50, t), 20.0f);
}

// The fraction is dropped, not rounded down: -1.5 chooses option -1 and its 30, where rounding
// down would give -2 and 20. In the same way -0.5 chooses option 0 and its 40. Each case expects a
// value other than the one before, so a selector that did nothing would fail.
TEST_F(FactoresEditados, ARealSelectorPassesItsValuesCutTowardZero) {
  const struct {
    const char* texto;
    float inom;  // the chosen factor's value
  } casos[] = {{"1.5", 50.0f}, {"-1.5", 30.0f}, {"2", 60.0f}, {"-0.5", 40.0f}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    std::string texto = c.texto;
    ASSERT_TRUE(AceptaTextoNumerico(sel, 0, nullptr, &texto, nullptr));
    EXPECT_FLOAT_EQ(Real(inom, 0), c.inom);
  }
}

// The question is put once, with the number of settings, before anything is stored. A refusal
// makes the acceptance return false and leaves the factors, the values they scale and the count of
// differences alone.
TEST_F(FactoresEditados, MultiEditConfirmedChangesAllWithTheirFollowUpsRefusedNothing) {
  std::vector<NODO_AJUSTE*> lista{fac, fac2};
  int preguntas = 0;
  std::string texto = "10";
  EXPECT_FALSE(AceptaTextoNumerico(fac, 0, &lista, &texto, [&](int n) {
    ++preguntas;
    EXPECT_EQ(n, 2);
    return false;
  }));
  EXPECT_EQ(preguntas, 1);
  for (NODO_AJUSTE* a : {fac, fac2}) EXPECT_FLOAT_EQ(Real(a, 0), 5.0f);
  for (NODO_AJUSTE* a : {i50, i51}) EXPECT_FLOAT_EQ(Real(a, 1), 10.0f);
  EXPECT_EQ(ld->tot_diffs, 0);

  // The callback counts the question and answers yes, since the count is already above zero.
  EXPECT_TRUE(AceptaTextoNumerico(fac, 0, &lista, &texto, [&](int) { return ++preguntas > 0; }));
  for (NODO_AJUSTE* a : {fac, fac2}) EXPECT_FLOAT_EQ(Real(a, 0), 10.0f);
  for (NODO_AJUSTE* a : {i50, i51}) EXPECT_FLOAT_EQ(Real(a, 1), 20.0f);
  EXPECT_GT(ld->tot_diffs, 0);
}

// Uses 9 because it is valid for all three: 1 + 2 * 4 on the grid of fours, and inside 0 to 100.
// The callback fails the test if it is ever called.
TEST_F(EditoresNumericos, IntegerMultiEditAsksNothing) {
  std::vector<NODO_AJUSTE*> lista{Entero("A", 1, 20, 4), Entero("B", 1, 20, 4), Entero("C", 0, 100, 1)};
  std::string texto = "9";
  EXPECT_TRUE(AceptaTextoNumerico(lista[0], 1, &lista, &texto, [](int) -> bool {
    ADD_FAILURE() << "asked";
    return false;
  }));
  for (NODO_AJUSTE* a : lista) EXPECT_EQ(LeeEntero32(PC(a, 1)), 9);
}

TEST_F(EditoresSobreCelda, OpensWithTheValueAndAcceptsByKeyOrKeepsABadTextOpen) {
  NODO_AJUSTE* a = Real("R", kDiezMedios);
  PonReal(a, 2.5f);
  std::string al_abrir, tras_fallo;
  const int status = Edita(a, nullptr, [&](CDlgTipoAjuste& d) {
    QLineEdit* e = Edit(d);
    al_abrir = e->text().toStdString();
    e->setText("10.3");
    // The answer must be waiting before the key is sent, because the message box opens and closes
    // inside keyClick. After it the same editor is still open for the second attempt.
    host().QueueAnswer(IDOK);
    QTest::keyClick(e, Qt::Key_Return);
    tras_fallo = e->selectedText().toStdString();
    e->setText("10.2");
    QTest::keyClick(e, Qt::Key_Tab);
  });
  EXPECT_EQ(al_abrir, "2.5");
  EXPECT_EQ(tras_fallo, "10.3");  // open again, its text selected
  EXPECT_EQ(status, ACEPTAR_SIGUIENTE);
  EXPECT_FLOAT_EQ(Real(a, 1), 10.0f);
  EXPECT_EQ(UltimaCaja().rfind("Fuera de rango: 10.3.\n", 0), 0u) << UltimaCaja();
}

// A press outside ends the editor whatever the text, unlike Return, which reports a bad text and
// stays open. A valid number is still moved onto its grid, so 3.3 stores 3.5; an invalid one
// leaves the earlier value.
TEST_F(EditoresSobreCelda, APressOutsideAcceptsAValidValueAndDiscardsAnInvalidOne) {
  NODO_AJUSTE* r = Real("R", kDiezMedios);
  NODO_AJUSTE* e = Entero("E", 1, 20, 4);
  NODO_AJUSTE* h = Hora("H");
  struct Caso {
    NODO_AJUSTE* a;
    const char* texto;
    int status;
    // Describes the expected contents after either outcome; for a cancelled case that is the value
    // set at the start of the loop.
    std::function<bool()> guardado;
  };
  const Caso casos[] = {
      {r, "3.3", ACEPTAR, [&] { return Real(r, 1) == 3.5f; }},
      {r, "abc", CANCELAR, [&] { return Real(r, 1) == 1.0f; }},
      {e, "9", ACEPTAR, [&] { return LeeEntero32(PC(e, 1)) == 9; }},
      {e, "6", CANCELAR, [&] { return LeeEntero32(PC(e, 1)) == 0; }},
      {h, "12:34", ACEPTAR, [&] { return PC(h, 1)[0] == 12 && PC(h, 1)[1] == 34; }},
      {h, "7:30", CANCELAR, [&] { return PC(h, 1)[0] == 0 && PC(h, 1)[1] == 0; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.a->acro_aju) + " " + c.texto);
    PonReal(r, 1.0f);
    std::memset(PC(e, 1), 0, 4);
    std::memset(PC(h, 1), 0, 3);
    const std::size_t cajas = TextosCajas().size();
    const int status = Edita(c.a, nullptr, [&](CDlgTipoAjuste& d) {
      Edit(d)->setText(c.texto);
      QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(10, 10));
    });
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(c.guardado());
    EXPECT_EQ(TextosCajas().size(), cajas);  // silent either way
  }
}

// Ending by a press outside skips the rest of the list and the question, so H2 keeps its zero hour
// although it was selected.
TEST_F(EditoresSobreCelda, TimeMultiEditEndedByAPressOutsideChangesOnlyTheEditedSetting) {
  NODO_AJUSTE* h1 = Hora("H1");
  NODO_AJUSTE* h2 = Hora("H2");
  std::vector<NODO_AJUSTE*> lista{h1, h2};
  const int status = Edita(h1, &lista, [&](CDlgTipoAjuste& d) {
    Edit(d)->setText("12:34");
    QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(10, 10));
  });
  EXPECT_EQ(status, ACEPTAR);
  EXPECT_EQ(PC(h1, 1)[0], 12);
  EXPECT_EQ(PC(h2, 1)[0], 0);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(EditoresSobreCelda, RealMultiEditOkChangesAllCancelLeavesEverything) {
  NODO_AJUSTE* a = Real("A", kDiezMedios);
  NODO_AJUSTE* b = Real("B", kDiezMedios);
  PonReal(a, 1.0f);
  PonReal(b, 1.0f);
  ld->tot_diffs = 0;
  std::vector<NODO_AJUSTE*> lista{a, b};
  // Cancel goes first because it must leave both settings at 1 and the count at 0, which is then
  // the starting point for OK. OK moves 3.3 to 3.5 in both, one difference per setting. Cancelling
  // the question also closes the editor instead of returning to the text.
  for (int respuesta : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(respuesta == IDOK ? "OK" : "Cancel");
    host().QueueAnswer(respuesta);
    const int status = Edita(a, &lista, [&](CDlgTipoAjuste& d) {
      Edit(d)->setText("3.3");
      QTest::keyClick(Edit(d), Qt::Key_Return);
    });
    const bool acepta = respuesta == IDOK;
    EXPECT_EQ(status, acepta ? ACEPTAR : CANCELAR);
    for (NODO_AJUSTE* x : lista) EXPECT_FLOAT_EQ(Real(x, 1), acepta ? 3.5f : 1.0f);
    EXPECT_EQ(ld->tot_diffs, acepta ? 2 : 0);
  }
}

TEST_F(FactoresEditados, RealMultiEditInTheEditorFollowsUpEverySetting) {
  std::vector<NODO_AJUSTE*> lista{fac, fac2};
  host().QueueAnswer(IDOK);
  QRect celda = kCelda;
  QPoint punto;
  int status = CANCELAR;
  // Built directly because Edita opens table 1, while these factors are edited at index 0.
  CDFLOATDialog d(&ventana, fac, &celda, &punto, 0, &status, &lista);
  QTimer::singleShot(0, &d, [&] {
    Edit(d)->setText("10");
    QTest::keyClick(Edit(d), Qt::Key_Return);
  });
  d.Ejecuta();
  EXPECT_EQ(status, ACEPTAR);
  for (NODO_AJUSTE* a : {fac, fac2}) EXPECT_FLOAT_EQ(Real(a, 0), 10.0f);
  // Reads the last table to show that the follow-up of both factors, not just the edited one,
  // reaches beyond the index being edited.
  for (NODO_AJUSTE* a : {i50, i51}) EXPECT_FLOAT_EQ(Real(a, 3), 20.0f);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
