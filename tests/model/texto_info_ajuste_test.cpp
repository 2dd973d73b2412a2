// The additional-information text of a setting, as the settings list and the
// group summaries show it: limits, defaults and options by type, the notes of
// settings that cannot be sent or restart the device by session and line,
// and the short option lists.

#include "model/texto_info_ajuste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "model/cid_tk.h"
#include "model/sesion_ext.h"
#include "model/textos_valor.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;

// The members in order are the minimum, maximum, increment, default and number of decimals. The
// float rows read them back as min=0, max=100, inc=0.01, def=1.5, and the 2 matters where a
// factor's decimals are added to it.
const LIMITES_FLOAT kLimites{0.0f, 100.0f, 0.01f, 1.5f, 2};

// A device of one kind in a session of its own; its settings hang in AJS\G.
class TextoInfo : public prueba::PruebaConEntorno {
 public:
  // Every test starts with a KVE device in an emulation session over RS232. Tests about other
  // device kinds or sessions call NuevoDispositivo again.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    NuevoDispositivo(SES_EMULACION, COM_RS232, TIPO_KVE);
  }
  // Undoes SetUp in reverse: the device is freed while the base environment still stands. Pointers
  // from it to fixture members are still valid here, because members die after TearDown.
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  // Replaces the current device. Setting and group pointers taken from the previous one must not
  // be used afterwards; grp and ld are renewed here, but a test's own pointers are not.
  void NuevoDispositivo(TIPO_SESION tipo_sesion, uint32_t linea, int32_t tipo_equipo) {
    // The first call, from SetUp, finds ld null and has nothing to free.
    if (ld != nullptr) LiberaLD(ld);
    ld = CreaLD();
    ld->n_tablas = 2;
    ld->tipo_equipo = tipo_equipo;
    Copia(ld->clave_LD, "001.RQAA0000");
    // The same PAR_EQ member is used again for each device, so it is cleared before its name and
    // identifier are written.
    equipo = PAR_EQ{};
    Copia(equipo.nombre, ld->clave_LD);
    Copia(equipo.identificador, "RQAA0000D01A0203");
    // The device reaches this list through p_ses, p_ses_int and p_equipos. The links are plain
    // addresses of fixture members, which is why these are members and not locals of this
    // function.
    equipos = {&equipo};
    ses_int.tipo = tipo_sesion;
    ses_int.datos_com.tipo_de_Comunicacion = linea;
    ses_int.p_equipos = &equipos;
    ses.p_ses_int = &ses_int;
    ld->p_ses = &ses;
    // The top group has to exist first, since it is passed as the parent of the group that
    // receives the settings.
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
  }

  // Hangs a new record on the setting with two separate value buffers of ancho bytes, one for the
  // device copy and one for the PC copy. R must be the record that goes with the setting's type,
  // because the record is stored through an untyped pointer and read back through typed ones.
  // Tests count on fields they do not write being zero: the DDIR_MAC row, for example, expects a
  // minimum of 00-00-00-00-00-00.
  template <class R>
  R* Registro(NODO_AJUSTE* a, int32_t ancho) {
    auto* r = NuevoRegistro<R>();
    r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho));
    r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(ancho));
    a->inf_adic.p = r;
    return r;
  }
  NODO_AJUSTE* Ajuste(const char* acro, int32_t tipo) { return prueba::Ajuste(ld, grp, acro, tipo, false); }
  // Makes a real setting named AJ with the limits of kLimites. The attributes reach the plain
  // float record only; with the selector type the argument is ignored.
  NODO_AJUSTE* Real(int32_t tipo, uint32_t atributos = 0) {
    NODO_AJUSTE* a = Ajuste("AJ", tipo);
    if (tipo == DFACTOR_DE_FLOAT_CON_SELECTOR) {
      Registro<ADIC_FLOAT_SELECTOR>(a, 4)->lim = kLimites;
    } else {
      auto* r = Registro<ADIC_FLOAT>(a, 4);
      r->lim = kLimites;
      r->atributos = atributos;
    }
    return a;
  }
  // The arguments go minimum, maximum, increment, default, the same order in which the texts show
  // them.
  void Enteros(NODO_AJUSTE* a, int32_t inf, int32_t sup, int32_t incr, int32_t def) {
    auto* r = Registro<ADIC_INT32>(a, 4);
    r->val_inf = inf;
    r->val_sup = sup;
    r->incr = incr;
    r->val_def = def;
  }
  // Options 0, 10, 20... with the text given (or "Opcion %d").
  ADIC_ENUM* Opciones(NODO_AJUSTE* a, int32_t n, const char* texto = nullptr) {
    // The default is left at zero, which is the value of the first option. Callers wanting another
    // one write val_def through the returned record.
    auto* r = Registro<ADIC_ENUM>(a, 4);
    r->num_ops = n;
    r->p_ops_enum = NuevoRegistro<OPCION_ENUM>(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Values step by ten so that a value can't be mistaken for an index: option 1 has value 10,
      // and a default of 10 must find it.
      r->p_ops_enum[i].valor = 10 * i;
      if (texto != nullptr) {
        Copia(r->p_ops_enum[i].texto, texto);
      } else {
        std::snprintf(r->p_ops_enum[i].texto, sizeof r->p_ops_enum[i].texto, "Opcion %d", 10 * i);
      }
    }
    return r;
  }

  // Must start null, as NuevoDispositivo frees whatever ld points to before making a device.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  PAR_EQ equipo;
  LISTA_PAR_EQ equipos;
  SESION_INT ses_int;
  SESION_EXT ses{};
};

// The internal view of the settings views, put back whatever a test does.
class VistaInterna {
 public:
  // Zero selects the internal view. The earlier setting is read in the initializer list, before
  // the body overwrites it.
  VistaInterna() : antes_(ValoresFormateados()) { FijaValoresFormateados(0); }
  // Runs on early exits too, such as a failed ASSERT, so the view does not leak into the next
  // test.
  ~VistaInterna() { FijaValoresFormateados(antes_); }

 private:
  int antes_;
};

// Each type in the normal view and in the internal one, where the model's
// own fields and the type number come first.
TEST_F(TextoInfo, EachTypeShowsItsLimitsDefaultAndOptionsInBothViews) {
  struct Fila {
    const char* nombre;
    // A builder rather than a finished setting, because the loop makes a new device for each row
    // and the setting has to hang in that one. The lambdas capture nothing and receive the fixture
    // as their argument.
    std::function<NODO_AJUSTE*(TextoInfo&)> crea;
    std::string texto;
    std::string interno;
  };
  const Fila filas[] = {
      {"DBOOL",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DBOOL);
         auto* r = f.Registro<ADIC_BOOL>(a, 1);
         Copia(r->texto_0, "No");
         Copia(r->texto_1, "Si");
         r->val_def = 1;
         return a;
       },
       "0=No, 1=Si, def=Si", "tp=0; 0=No, 1=Si, def=Si"},
      {"DFLOAT", [](TextoInfo& f) { return f.Real(DFLOAT); }, "min=0, max=100, inc=0.01, def=1.5",
       "tp=3; min=0, max=100, inc=0.01, def=1.5"},
      {"DFLOAT with K", [](TextoInfo& f) { return f.Real(DFLOAT, TextoAAtributos("K")); },
       "(No editable/no enviable)", "tp=3; (No editable/no enviable)"},
      {"DFLOAT_CON_UNIDBIT",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DFLOAT_CON_UNIDBIT);
         auto* r = f.Registro<ADIC_FLOAT_UNIDBIT>(a, 4);
         // Limits and units pair up by index, one pair for each state of the unit bit. The text
         // lists both pairs, whichever is selected, and its trailing spaces are part of what is
         // compared.
         r->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
         r->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.001f, 0.5f, 3};
         Copia(r->unids[0], "A");
         Copia(r->unids[1], "mA");
         // The selecting setting's acronym appears only in the internal view, as a_u_b.
         Copia(r->acro_unid_bit, "SELUNI");
         return a;
       },
       "[0]A: min=0,max=10,inc=0.1,def=1.   [1]mA: min=0,max=1,inc=0.001,def=0.5.   ",
       "a_u_b=SELUNI; tp=7; [0]A: min=0,max=10,inc=0.1,def=1.   [1]mA: min=0,max=1,inc=0.001,def=0.5.   "},
      {"DFLOAT_CON_UNID3FASES",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DFLOAT_CON_UNID3FASES);
         auto* r = f.Registro<ADIC_FLOAT_UNID3FASES>(a, 4);
         r->lim[0] = LIMITES_FLOAT{1.0f, 2.0f, 1.0f, 1.0f, 0};
         r->lim[1] = LIMITES_FLOAT{3.0f, 4.0f, 1.0f, 3.0f, 0};
         Copia(r->unids[0], "V");
         Copia(r->unids[1], "kV");
         // This type names two selecting settings; the internal view prints them in this order, as
         // a_u_3f and a_u_cans.
         Copia(r->acro_base_fases, "SELFAS");
         Copia(r->acro_base_num, "SELCAN");
         return a;
       },
       "[0]V: min=1,max=2,inc=1,def=1.   [1]kV: min=3,max=4,inc=1,def=3.   ",
       "a_u_3f=SELFAS; a_u_cans=SELCAN; tp=8; [0]V: min=1,max=2,inc=1,def=1.   [1]kV: min=3,max=4,inc=1,def=3.   "},
      {"DBYTEENUM",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DBYTEENUM);
         // The default is an option's value, not its position: 10 is looked up and shown as Opcion
         // 10.
         f.Opciones(a, 3)->val_def = 10;
         return a;
       },
       "0=Opcion 0, 10=Opcion 10, 20=Opcion 20, def=Opcion 10 ",
       "tp=10; 0=Opcion 0, 10=Opcion 10, 20=Opcion 20, def=Opcion 10 "},
      {"DDWORDENUM_RESET, default not an option",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDWORDENUM_RESET);
         // The single option has value 0, so a default of 5 matches none, and the text carries the
         // stray value between marks instead of an option's text.
         f.Opciones(a, 1)->val_def = 5;
         return a;
       },
       "0=Opcion 0, def=<<!!op=5 >> ", "tp=15; 0=Opcion 0, def=<<!!op=5 >> "},
      {"DDWORDENUM_MED",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDWORDENUM_MED);
         auto* r = f.Registro<ADIC_ENUM_MED>(a, 4);
         Copia(r->clases, "IV");
         // The count comes straight from the record: no options are filled in, yet the internal
         // view says n_ops=7. The normal view has nothing to show for this type.
         r->num_ops = 7;
         return a;
       },
       "", "MA=IV, n_ops=7, tp=13; "},
      {"DDWORDENUM_SEN",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDWORDENUM_SEN);
         auto* r = f.Registro<ADIC_ENUM_SEN>(a, 4);
         Copia(r->clases_1, "ab");
         Copia(r->clases_2, "XY");
         r->num_ops = 3;
         return a;
       },
       "", "SN=ab, TIPOS=XY, n_ops=3, tp=14; "},
      {"DOS8XASCII",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DOS8XASCII);
         auto* r = f.Registro<ADIC_OS8XASCII>(a, 128);
         // The length includes the terminator, so 20 is shown as at most 19 characters.
         r->long_max = 20;
         Copia(r->val_def, "abc");
         return a;
       },
       "Max cars=19, def=abc", "tp=16; Max cars=19, def=abc"},
      {"DOS8XASCII default filling its field",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DOS8XASCII);
         auto* r = f.Registro<ADIC_OS8XASCII>(a, 128);
         r->long_max = 128;
         // Fills the whole field and leaves no terminator. The text must stop at the field's 128
         // bytes instead of running on to whatever follows.
         std::memset(r->val_def, 'x', sizeof r->val_def);
         return a;
       },
       "Max cars=127, def=" + std::string(128, 'x'), "tp=16; Max cars=127, def=" + std::string(128, 'x')},
      {"DHHMM00",
       [](TextoInfo& f) {
         // On this KVE device the range opens at 00:00. The same acronym on a TIPO_SEF device
         // opens at 00:01, as a later test expects.
         NODO_AJUSTE* a = f.Ajuste("IAJSMINTR", DHHMM00);
         auto* r = f.Registro<ADIC_HHMM>(a, 3);
         r->hora = 7;
         r->minuto = 5;
         return a;
       },
       "hh:mm (00:00 - 24:00), def=07:05", "tp=17; hh:mm (00:00 - 24:00), def=07:05"},
      {"DINT32",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DINT32);
         f.Enteros(a, -1, 100, 1, 10);
         return a;
       },
       "min=-1, max=100, inc=1, def=10", "tp=43; min=-1, max=100, inc=1, def=10"},
      {"DDIR_IP",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDIR_IP);
         auto* r = f.Registro<ADIC_DIR_IP>(a, 4);
         const uint8_t ip[4] = {192, 168, 0, 1};
         std::memcpy(r->val_def, ip, 4);
         return a;
       },
       "Format=ddd.ddd.ddd.ddd, def=192.168.0.1; ", "tp=45; Format=ddd.ddd.ddd.ddd, def=192.168.0.1; "},
      {"DDIR_MAC",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDIR_MAC);
         auto* r = f.Registro<ADIC_DIR_MAC>(a, 6);
         // Only the maximum and the default are written; the expected minimum is that of the
         // untouched record.
         std::memset(r->mac_max, 0xFF, 6);
         const uint8_t def[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
         std::memcpy(r->mac_def, def, 6);
         return a;
       },
       "min=00-00-00-00-00-00; Max=FF-FF-FF-FF-FF-FF; def=00-1A-2B-3C-4D-5E",
       "tp=46; min=00-00-00-00-00-00; Max=FF-FF-FF-FF-FF-FF; def=00-1A-2B-3C-4D-5E"},
      {"DDWORDENUM_CON_UNIDBIT",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DDWORDENUM_CON_UNIDBIT);
         auto* r = f.Registro<ADIC_ENUM_UNIDBIT>(a, 4);
         for (int u = 0; u < 2; ++u) {
           r->num_ops[u] = 2;
           r->p_ops_enum[u] = NuevoRegistro<OPCION_ENUM>(2);
           for (int i = 0; i < 2; ++i) {
             // Unit 0 gets values 0 and 1, unit 1 gets 10 and 11, so options taken from the wrong
             // unit would show in the text.
             r->p_ops_enum[u][i].valor = 10 * u + i;
             std::snprintf(r->p_ops_enum[u][i].texto, sizeof r->p_ops_enum[u][i].texto, "Op %d", 10 * u + i);
           }
           // The second option of each unit is its default: 1 for A and 11 for mA.
           r->val_def[u] = 10 * u + 1;
         }
         Copia(r->unids[0], "A");
         Copia(r->unids[1], "mA");
         Copia(r->acro_unid_bit, "SELOPS");
         return a;
       },
       "[0]A: def=Op 1,(Op 0, Op 1, ). [1]mA: def=Op 11,(Op 10, Op 11, ). ",
       "a_u_b=SELOPS; tp=62; [0]A: def=Op 1,(Op 0, Op 1, ). [1]mA: def=Op 11,(Op 10, Op 11, ). "},
      {"DBITS",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DBITS);
         f.Registro<ADIC_BITS>(a, 2)->num_bytes = 2;
         return a;
       },
       "", "tp=1; "},
      {"DBOOL conditioning other settings",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("SEL", DBOOL);
         auto* r = f.Registro<ADIC_BOOL>(a, 1);
         Copia(r->texto_0, "A");
         Copia(r->texto_1, "mA");
         a->condiciona_ajustes8KVE = true;
         a->num_ajustes_condicionados8KVE = 2;
         // The internal view gives the count and the first acronym, then an ellipsis, so COND2
         // does not appear by name. Neither conditioned setting needs a record for this.
         a->p_ajustes_condicionados8KVE[0] = f.Ajuste("COND1", DFLOAT_CON_UNIDBIT);
         a->p_ajustes_condicionados8KVE[1] = f.Ajuste("COND2", DFLOAT_CON_UNIDBIT);
         return a;
       },
       "0=A, 1=mA, def=A", "n_a_c=2(COND1,...); tp=0; 0=A, 1=mA, def=A"},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    // Rows share the acronym AJ, and some add further settings, so each one gets a device with an
    // empty group.
    NuevoDispositivo(SES_EMULACION, COM_RS232, TIPO_KVE);
    NODO_AJUSTE* a = fila.crea(*this);
    EXPECT_EQ(TextoInfoAjuste(a, 0), fila.texto);
    // A row of the list reads the same; a group row reads nothing.
    EXPECT_EQ(TextoInfoItemAjuste(ELEM_AGR{D_AJUSTE, a}), fila.texto);
    EXPECT_EQ(TextoInfoItemAjuste(ELEM_AGR{D_GRUPO_AJUSTES, grp}), "");
    // Declared after the normal-view checks because it switches the view from here to the end of
    // the iteration.
    VistaInterna interna;
    EXPECT_EQ(TextoInfoAjuste(a, 0), fila.interno);
    EXPECT_EQ(TextoInfoItemAjuste(ELEM_AGR{D_GRUPO_AJUSTES, grp}), "");
  }
  // None of the types above may raise a message; an unknown type would leave one here.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(TextoInfo, NotesOfSettingsThatCannotBeSentOrRestartTheDevice) {
  struct Fila {
    const char* nombre;
    TIPO_SESION sesion;
    uint32_t linea;
    int32_t tipo;
    const char* atributos;
    std::string texto;
  };
  const std::string limites = "min=0, max=100, inc=0.01, def=1.5";
  // For the plain factor, K replaces the limits with the not-editable note even in emulation.
  // Without K, emulation shows bare limits, a live LAN session and a simulation put the restart
  // note in front, and a live modem line gives the not-editable note alone. The selected factor
  // differs when live: its note is followed by the limits.
  const Fila filas[] = {
      {"factor, emulation", SES_EMULACION, COM_MODEM, DFACTOR_DE_FLOAT, "", limites},
      {"factor K, emulation", SES_EMULACION, COM_LAN, DFACTOR_DE_FLOAT, "K", "(No editable/no enviable)"},
      {"factor, live over LAN", SES_PROCOME30, COM_LAN, DFACTOR_DE_FLOAT, "",
       "(Provoca rearranque en el equipo)" + limites},
      {"factor, live over a modem", SES_PROCOME30, COM_MODEM, DFACTOR_DE_FLOAT, "", "(No editable/no enviable)"},
      {"factor K, simulation", SES_SIMULACION, COM_RS232, DFACTOR_DE_FLOAT, "K", "(No editable/no enviable)"},
      {"factor, simulation", SES_SIMULACION, COM_RS232, DFACTOR_DE_FLOAT, "",
       "(Provoca rearranque en el equipo)" + limites},
      {"selected factor, emulation", SES_EMULACION, COM_RS232, DFACTOR_DE_FLOAT_CON_SELECTOR, "", limites},
      {"selected factor, live", SES_PROCOME30, COM_LAN, DFACTOR_DE_FLOAT_CON_SELECTOR, "",
       "(No editable/no enviable)" + limites},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.nombre);
    NuevoDispositivo(f.sesion, f.linea, TIPO_HAZ);
    // An empty attribute text stands for a factor without K. Real makes the setting in the device
    // just built for this row's session and line.
    EXPECT_EQ(TextoInfoAjuste(Real(f.tipo, TextoAAtributos(f.atributos)), 0), f.texto);
  }
}

TEST_F(TextoInfo, FactorScaledLimitsKeepTheirFactorsDecimals) {
  NODO_AJUSTE* factor = Ajuste("FAC", DFACTOR_DE_FLOAT);
  auto* rf = Registro<ADIC_FLOAT>(factor, 4);
  rf->lim = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
  // The scale comes from the factor setting's PC copy: with 2.0, the maximum of 100 reads 200.000
  // and the default of 1.5 reads 3.000. The increment stays at 0.010.
  EscribeRealAjuste(rf->p_datos_PC, 2.0f);
  factor->bits_valor_PC = 1;
  for (int32_t tipo : {DFLOAT_CON_FAC, DFLOAT_CON_FAC_RG_FIX}) {
    NODO_AJUSTE* a = Ajuste(tipo == DFLOAT_CON_FAC ? "A4" : "A24", tipo);
    auto* r = Registro<ADIC_FLOAT_FAC>(a, 4);
    r->lim = kLimites;
    // The record's own factor is 1, so any scaling seen in the first texts comes from the FAC
    // setting.
    r->factor = 1.0f;
    r->num_facs = 1;
    Copia(r->acros_facs[0], "FAC");
  }
  // Own decimals 2 plus the factor's 1; the scale only for type 4.
  EXPECT_EQ(TextoInfoAjuste(BuscaAjustePorAcronimo("A4", ld->p_grp_ajs), 0),
            "min=0.000, max=200.000, inc=0.010, def=3.000");
  // This type names the same factor setting and takes its extra decimal, but its maximum and
  // default stay at 100 and 1.5.
  EXPECT_EQ(TextoInfoAjuste(BuscaAjustePorAcronimo("A24", ld->p_grp_ajs), 0),
            "min=0.000, max=100.000, inc=0.010, def=1.500");
  // The internal view names the factor settings in front of the limits.
  {
    NODO_AJUSTE* a24 = BuscaAjustePorAcronimo("A24", ld->p_grp_ajs);
    auto* r = a24->inf_adic.p_adic_float_fac;
    r->factor = 0.5f;
    // No settings called D1 or D2 exist in this device. The internal view still prints their
    // names, the limits do not change, and the check at the end of the test expects no message
    // about them.
    r->num_divs = 2;
    Copia(r->acros_divs[0], "D1");
    Copia(r->acros_divs[1], "D2");
    VistaInterna interna;
    EXPECT_EQ(TextoInfoAjuste(BuscaAjustePorAcronimo("A4", ld->p_grp_ajs), 0),
              "tp=4; val_fac=1.000000, num_ajs_fac=1, (FAC),num_ajs_fac_div=0, ,"
              "min=0.000, max=200.000, inc=0.010, def=3.000");
    EXPECT_EQ(TextoInfoAjuste(a24, 0),
              "tp=24; val_fac=0.500000, num_ajs_fac=1, (FAC),num_ajs_fac_div=2, (D1)(D2),"
              "min=0.000, max=100.000, inc=0.010, def=1.500");
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(TextoInfo, LongOptionListsAreShortened) {
  // More than 16 options: values only.
  NODO_AJUSTE* muchas = Ajuste("MUCHAS", DDWORDENUM);
  Opciones(muchas, 20);
  std::string esperado;
  // Beyond 16 options the texts are dropped from the list, but the default is still shown with its
  // text.
  for (int i = 0; i < 20; ++i) esperado += std::to_string(10 * i) + ", ";
  EXPECT_EQ(TextoInfoAjuste(muchas, 0), esperado + "def=Opcion 0 ");

  // Long texts: no option is added once the text passes 200 characters.
  NODO_AJUSTE* largas = Ajuste("LARGAS", DDWORDENUM);
  // The first entry takes 64 characters and the following ones 65, giving running lengths of 64,
  // 129, 194 and 259. At 194 another option may still be added; at 259 the list stops, so four of
  // the eight appear.
  const std::string texto(60, 't');
  Opciones(largas, 8, texto.c_str());
  esperado.clear();
  for (int i = 0; i < 4; ++i) esperado += std::to_string(10 * i) + "=" + texto + ", ";
  EXPECT_EQ(TextoInfoAjuste(largas, 0), esperado + "def=" + texto + " ");

  // A whole 127-character option text.
  NODO_AJUSTE* una = Ajuste("UNA", DBYTEENUM);
  // The text must come out whole in both places, in the list and as the default.
  const std::string larga(127, 'L');
  Opciones(una, 1, larga.c_str());
  EXPECT_EQ(TextoInfoAjuste(una, 0), "0=" + larga + ", def=" + larga + " ");
}

// The fileSet document asks for every option with its text; the length cap
// still holds.
TEST_F(TextoInfo, FullOptionListsGiveEveryTextUpToTheCap) {
  NODO_AJUSTE* muchas = Ajuste("MUCHAS", DDWORDENUM);
  Opciones(muchas, 20);
  // The third argument asks for the texts even above 16 options, where the short form gives values
  // only.
  const std::string completa = TextoInfoAjuste(muchas, 0, true);
  EXPECT_EQ(completa.rfind("0=Opcion 0, 10=Opcion 10, 20=Opcion 20, ", 0), 0u) << completa;
  // The final "def=Opcion 0 " is 13 characters long; the same count cuts it off below to leave the
  // options alone.
  EXPECT_EQ(completa.substr(completa.size() - 13), "def=Opcion 0 ");
  // The option that took the text past 200 characters is the last one.
  const std::string opciones = completa.substr(0, completa.size() - 13);
  EXPECT_GT(opciones.size(), 200u);
  // Searching from size minus 3 skips the separator that ends the list and finds the one before
  // the last option. Adding 2 gives the length before that option was added, which must not exceed
  // 200. Here the list is 186 characters long before option 130 and 202 after it.
  EXPECT_LE(opciones.rfind(", ", opciones.size() - 3) + 2, 200u);
  EXPECT_EQ(opciones.find("190="), std::string::npos);
  // Few options read the same either way.
  NODO_AJUSTE* pocas = Ajuste("POCAS", DBYTEENUM);
  Opciones(pocas, 3);
  EXPECT_EQ(TextoInfoAjuste(pocas, 0, true), TextoInfoAjuste(pocas, 0, false));
}

TEST_F(TextoInfo, OnlyTheLogicSettingsHaveAFormViewOfTheirOwn) {
  for (int32_t tipo : {DEDS, DSDS, DLEDS, DSDSLEDS, DEDS8KVE}) EXPECT_TRUE(EsAjusteDialogable(tipo)) << tipo;
  for (int32_t tipo : {DBOOL, DBITS, DFLOAT, DFLOAT_CON_FAC, DBITSIMPLE, DFACTOR_DE_FLOAT, DFLOAT_CON_UNIDBIT,
                       DFLOAT_CON_UNID3FASES, DFACTOR_DE_FLOAT_CON_SELECTOR, DBYTEENUM, DWORDENUM, DDWORDENUM,
                       DDWORDENUM_MED, DDWORDENUM_SEN, DDWORDENUM_RESET, DOS8XASCII, DHHMM00, DMASCS,
                       DFLOAT_CON_FAC_RG_FIX, DINT32, DDIR_IP, DDIR_MAC, DDIR_IP_ASCII, DDIR_IP_MASK,
                       DDWORDENUM_CON_UNIDBIT}) {
    EXPECT_FALSE(EsAjusteDialogable(tipo)) << tipo;
  }
  // Checked before the unknown type is tried, since that call leaves a message behind.
  EXPECT_TRUE(TextosCajas().empty());
  // A type the program does not know is reported.
  EXPECT_FALSE(EsAjusteDialogable(2));
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(TextoInfo, NamedSettingsOfSomeDeviceKinds) {
  NuevoDispositivo(SES_EMULACION, COM_RS232, TIPO_SEF);
  NODO_AJUSTE* hora = Ajuste("IAJSMINTR", DHHMM00);
  // Sets the default to 00:01, which on this device kind is also where the range opens.
  Registro<ADIC_HHMM>(hora, 3)->minuto = 1;
  EXPECT_EQ(TextoInfoAjuste(hora, 0), "hh:mm (00:01 - 24:00), def=00:01");

  // The oscillography length of an XUM device: the maximum its record count
  // allows on the model.
  NuevoDispositivo(SES_EMULACION, COM_RS232, TIPO_XUM);
  NODO_AJUSTE* num = Ajuste("IAJSOSCNUM", DDWORDENUM);
  Opciones(num, 2);
  // Sixteen is not among this setting's options, 0 and 10, so the limit has to come from the
  // number in the PC copy and not from an option.
  Escribe32(num->inf_adic.p_adic_dword_enum->p_datos_PC, 16);
  num->bits_valor_PC = 1;
  NODO_AJUSTE* ciclos = Ajuste("IAJSOSCCICPF", DINT32);
  // The record allows up to 200, but the text must show 25, the maximum that goes with 16 records
  // on this model. Minimum, increment and default are shown as written here.
  Enteros(ciclos, 1, 200, 1, 10);
  EXPECT_EQ(TextoInfoAjuste(ciclos, 0), "min=1, max=25, inc=1, def=10");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

namespace {

// The limits as the profile listings take them: plain values, no accents.
TEST_F(TextoInfo, LimitsAsPlainValuesDropAccents) {
  struct Fila {
    const char* nombre;
    std::function<NODO_AJUSTE*(TextoInfo&)> crea;
    std::string texto;
  };
  const Fila filas[] = {
      {"DBOOL with accents",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DBOOL);
         auto* r = f.Registro<ADIC_BOOL>(a, 1);
         Copia(r->texto_0, "Desactivación");
         Copia(r->texto_1, "Sí");
         // Unlike the information text, which would give the default as "Si", the listing gives it
         // as the number 1.
         r->val_def = 1;
         return a;
       },
       "Desactivacion, Si, 1"},
      {"DINT32",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DINT32);
         f.Enteros(a, -5, 200, 5, 50);
         return a;
       },
       "-5, 200, 5, 50"},
      {"DFLOAT", [](TextoInfo& f) { return f.Real(DFLOAT); }, "0, 100, 0.01, 1.5"},
      {"DFLOAT with K", [](TextoInfo& f) { return f.Real(DFLOAT, TextoAAtributos("K")); },
       "(No editable/no enviable)0, 100, 0.01, 1.5"},
      {"DOS8XASCII",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DOS8XASCII);
         // The listing gives the length as stored, 17, without taking one off for the terminator
         // as the information text does.
         f.Registro<ADIC_OS8XASCII>(a, 17)->long_max = 17;
         return a;
       },
       "17,\"X\""},
      {"DOS8XASCII of no size",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DOS8XASCII);
         // A length of zero is listed as 1.
         f.Registro<ADIC_OS8XASCII>(a, 1)->long_max = 0;
         return a;
       },
       "1,\"X\""},
      {"DWORDENUM",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DWORDENUM);
         // The listing starts with the default value and the number of options, followed by each
         // option's value and text: 10, 2, then 0 and 10 with the same text.
         f.Opciones(a, 2, "Intensidad máxima")->val_def = 10;
         return a;
       },
       "10,2,0,Intensidad maxima,10,Intensidad maxima"},
      {"DHHMM00 keeps its information text",
       [](TextoInfo& f) {
         NODO_AJUSTE* a = f.Ajuste("AJ", DHHMM00);
         auto* r = f.Registro<ADIC_HHMM>(a, 2);
         r->hora = 7;
         r->minuto = 5;
         return a;
       },
       "hh:mm (00:00 - 24:00), def=07:05"},
  };
  for (const Fila& fila : filas) {
    SCOPED_TRACE(fila.nombre);
    // No new device is made between rows, so the settings named AJ pile up in one group.
    EXPECT_EQ(TextoLimitesAjuste(fila.crea(*this)), fila.texto);
  }
  // The listings follow the internal view where they keep the information
  // text, not where they write their own values.
  VistaInterna interna;
  // Several settings are called AJ by now, and the search is expected to return the first, the
  // DBOOL of the opening row. Its values read the same in the internal view.
  EXPECT_EQ(TextoLimitesAjuste(BuscaAjustePorAcronimo("AJ", ld->p_grp_ajs)), "Desactivacion, Si, 1");
  // Needs a name of its own to stand apart from the AJ settings. Its untouched record gives the
  // default 00:00, and the type number in front shows that this text does follow the view.
  NODO_AJUSTE* hora = Ajuste("HORA", DHHMM00);
  Registro<ADIC_HHMM>(hora, 3);
  EXPECT_EQ(TextoLimitesAjuste(hora), "tp=17; hh:mm (00:00 - 24:00), def=00:00");
}

// The units column: the units in the normal view, the setting's own fields
// and value bits in the internal one.
TEST_F(TextoInfo, UnitsTextInBothViews) {
  NODO_AJUSTE* a = Real(DFLOAT);
  Copia(a->acro_aju, "IAJSTEMP");
  Copia(a->texto_prf, "Temporizacion");
  Copia(a->texto, "Tiempo");
  Copia(a->acro_unids, "UNDSEG");
  // The three masks differ so that a swap would show: 3 for the PC, 1 for the device, and 2 for
  // the bit in which they differ.
  a->bits_valor_PC = 0x03;
  a->bits_valor_rele = 0x01;
  a->bits_diff = 0x02;
  VistaInterna interna;
  EXPECT_EQ(TextoInfoAdicionalAjuste(a),
            "acro_aju=IAJSTEMP, acro_Texto_data_aj=Temporizacion, Texto_data_aj=Tiempo, acro_Unids_data_aj=UNDSEG,"
            "pres_loc=03, pres_rem=01, diff_r_l=02");
  CID_TK cid;
  cid.func_conv = 4;
  // With this link set, the function number and the 61850 mark come in front of the same text.
  a->p_cid_tk = &cid;
  EXPECT_EQ(TextoInfoAdicionalAjuste(a).rfind("fun=4, 61850acro_aju=IAJSTEMP, ", 0), 0u) << TextoInfoAdicionalAjuste(a);
  // cid is a local and is gone by the time TearDown frees the device, so the setting must not keep
  // pointing to it.
  a->p_cid_tk = nullptr;
}

// A setting's path from the top group down; with the device, the session and
// the device come first, each after a backslash.
TEST_F(TextoInfo, PathsWithAndWithoutTheSessionAndDevice) {
  Copia(ses.nombre_ses, "Subestacion");
  Copia(ld->nombre, "Posicion 1");
  Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
  Copia(grp->texto_agr, "Protecciones");
  // Made with the general helper because the fixture's own Ajuste hangs settings one group down,
  // in grp.
  NODO_AJUSTE* arriba = prueba::Ajuste(ld, ld->p_grp_ajs, "ARRIBA", DBOOL, false);
  Copia(arriba->texto, "Habilitacion");
  NODO_AJUSTE* abajo = Ajuste("ABAJO", DBOOL);
  Copia(abajo->texto, "Arranque");
  // The paths are worked out while this table is initialised, so the names above have to be in
  // place before it. A null setting gives an empty path even when the session and device are asked
  // for.
  const struct {
    const char* nombre;
    std::string ruta;
    std::string esperada;
  } casos[] = {
      {"setting in the top group", DameRutaAjuste(arriba, false), "Ajustes\\Habilitacion"},
      {"same, with device", DameRutaAjuste(arriba, true), "\\Subestacion\\Posicion 1\\Ajustes\\Habilitacion"},
      {"setting one group down", DameRutaAjuste(abajo, false), "Ajustes\\Protecciones\\Arranque"},
      {"same, with device", DameRutaAjuste(abajo, true),
       "\\Subestacion\\Posicion 1\\Ajustes\\Protecciones\\Arranque"},
      {"group", DameRutaAgrupacionAjustes(grp, false), "Ajustes\\Protecciones"},
      {"group, with device", DameRutaAgrupacionAjustes(grp, true), "\\Subestacion\\Posicion 1\\Ajustes\\Protecciones"},
      {"top group, with device", DameRutaAgrupacionAjustes(ld->p_grp_ajs, true), "\\Subestacion\\Posicion 1\\Ajustes"},
      {"no setting", DameRutaAjuste(nullptr, true), ""},
  };
  for (const auto& c : casos) EXPECT_EQ(c.ruta, c.esperada) << c.nombre;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
