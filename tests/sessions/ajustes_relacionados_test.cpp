// Related-settings checks over a small device: each case builds the settings
// it names (PC values of table 0) and runs one entry.

#include "sessions/ajustes_relacionados.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "model/valores_ajuste.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// A setting of the fixture: its value is a real for DFLOAT, hours * 60 +
// minutes for DHHMM00, the address (first byte most significant) for the
// address types, else an integer.
struct Def {
  // Also used as the visible text of the setting, which is why the expected messages contain paths
  // such as \Red\A.
  const char* acro;
  // Chooses in Equipo::Anade which record is attached and how the value is laid out in bytes.
  int32_t tipo;
  // A double holds any 32-bit value exactly, so one field serves reals, enumeration indexes,
  // minutes and whole IP addresses.
  double valor;
  bool con_valor = true;  // the PC copy holds a value
};

// Owns a small device with one table and a single group, Red, under the root. It turns the Def
// rows into settings, runs one check over them through Comprueba, and frees the device when
// destroyed.
class Equipo {
 public:
  explicit Equipo(const std::vector<Def>& defs) {
    ld_ = CreaLD();
    ld_->n_tablas = 1;
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
    GRUPO_AJUSTES* g = prueba::GrupoAju(ld_, ld_->p_grp_ajs, "AJS\\RED");
    // Gives the messages their path: a setting A is reported as \Red\A, without the name of the
    // root group.
    prueba::Copia(g->texto_agr, "Red");
    for (const Def& d : defs) Anade(g, d);
  }
  ~Equipo() { LiberaLD(ld_); }
  // Copying is barred because two owners would both release the same device.
  Equipo(const Equipo&) = delete;
  Equipo& operator=(const Equipo&) = delete;

  LOGICAL_DEVICE* ld() { return ld_; }

  // Runs one check by name over the device's settings. It returns 1 when the check passes, 0 when
  // it fails and -1 when it cannot run, and leaves the text in mensaje.
  int Comprueba(const char* nombre, const std::vector<const char*>& acros, std::string* mensaje) {
    VALIDACION_RELACIONADA v = Entrada(nombre, acros);
    // Left uninitialised: the check has to write a terminated text in it even when it passes, as
    // the string copied below would otherwise read garbage.
    char texto[TAM_MENSAJE_RELACIONADOS];
    const int r = CompruebaAjustesRelacionados(&v, ld_->p_grp_ajs, texto);
    *mensaje = texto;
    return r;
  }

  // Static because an entry holds only names, no pointers to settings. The other tests use it to
  // fill a device's list or to check a tree built by hand.
  static VALIDACION_RELACIONADA Entrada(const char* nombre, const std::vector<const char*>& acros) {
    // Starts all zeros, so the places after the last name are empty. The caller must not give more
    // names than acros has room for.
    VALIDACION_RELACIONADA v{};
    prueba::Copia(v.nombre, nombre);
    v.num_ajustes = static_cast<int32_t>(acros.size());
    for (std::size_t i = 0; i < acros.size(); ++i) prueba::Copia(v.acros[i], acros[i]);
    return v;
  }

 private:
  // Adds a setting with separate 4-byte PC and relay copies, hung from the record that its type
  // uses. Only the PC copy gets the value, since that is the side the checks read.
  void Anade(GRUPO_AJUSTES* g, const Def& d) {
    NODO_AJUSTE* a = prueba::Ajuste(ld_, g, d.acro, d.tipo, false);
    prueba::Copia(a->texto, d.acro);
    uint8_t* pc = NuevoRegistro<uint8_t>(4);
    uint8_t* rele = NuevoRegistro<uint8_t>(4);
    switch (d.tipo) {
      case DFLOAT: {
        auto* r = NuevoRegistro<ADIC_FLOAT>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_float = r;
        EscribeRealAjuste(pc, static_cast<float>(d.valor));
        break;
      }
      case DDWORDENUM:
      // The two enumeration types share one record and differ in width: the byte type fills the
      // first byte only, the other all four.
      case DBYTEENUM: {
        auto* r = NuevoRegistro<ADIC_ENUM>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_dword_enum = r;
        // Goes through int32_t because converting a negative double straight to an unsigned type
        // is undefined.
        pc[0] = static_cast<uint8_t>(static_cast<int32_t>(d.valor));
        // All four bytes are needed for the negative rows: -1 must be stored as ff ff ff ff, and a
        // lone ff in the first byte would not read back as -1.
        if (d.tipo == DDWORDENUM) Escribe32(pc, static_cast<uint32_t>(static_cast<int32_t>(d.valor)));
        break;
      }
      case DBOOL: {
        auto* r = NuevoRegistro<ADIC_BOOL>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_bool = r;
        pc[0] = static_cast<uint8_t>(d.valor);
        break;
      }
      case DINT32: {
        auto* r = NuevoRegistro<ADIC_INT32>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_int32 = r;
        Escribe32(pc, static_cast<uint32_t>(static_cast<int32_t>(d.valor)));
        break;
      }
      // The value arrives in minutes and is split into hours and minutes: 60 becomes 1 and 0, 50
      // becomes 0 and 50.
      case DHHMM00: {
        auto* r = NuevoRegistro<ADIC_HHMM>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_hhmm = r;
        pc[0] = static_cast<uint8_t>(static_cast<int>(d.valor) / 60);
        pc[1] = static_cast<uint8_t>(static_cast<int>(d.valor) % 60);
        break;
      }
      // Takes DDIR_IP and DDIR_IP_MASK, and also any type not listed above, so a new type with
      // another layout needs its own branch.
      default: {  // the address types
        auto* r = NuevoRegistro<ADIC_DIR_IP>();
        r->p_datos_PC = pc;
        r->p_datos_Rele = rele;
        a->inf_adic.p_adic_dir_ip = r;
        const auto ip = static_cast<uint32_t>(d.valor);
        for (int i = 0; i < 4; ++i) pc[i] = static_cast<uint8_t>(ip >> (24 - 8 * i));
        break;
      }
    }
    // Bit 0 stands for table 0, the only table here. With the bit clear the value is still written
    // but counts as empty, which is how the rows expecting -1 are made.
    a->bits_valor_PC = d.con_valor ? 1 : 0;
  }

  // Writes least significant byte first: 5 becomes 05 00 00 00.
  static void Escribe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }

  LOGICAL_DEVICE* ld_ = nullptr;
};

constexpr double Ip(int a, int b, int c, int d) {
  return static_cast<double>((static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) |
                             (static_cast<uint32_t>(c) << 8) | static_cast<uint32_t>(d));
}

// One row of the big table: the settings to build, the check to run over them and the result and
// text it must give.
struct Caso {
  // Shown by gtest when the row fails, so it should tell the row apart from its neighbours.
  const char* que;
  // Only these settings exist in the device. A name in parametros that is missing here plays the
  // part of an absent setting.
  std::vector<Def> ajustes;
  const char* nombre;
  // Their order is the meaning: each check knows its settings by position, so an absent one still
  // needs a name, such as NO, to hold its place. Some checks also take a plain number here, as the
  // "2" of CHKPHASEDIRFORREFWINDING.
  std::vector<const char*> parametros;
  // 1 passes, 0 fails and -1 means the check could not run because its first setting has no PC
  // value.
  int esperado;
  const char* mensaje;  // the whole message on 0 and -1
};

// Twelve ports, all different unless a case repeats one.
std::vector<Def> Puertos(double shs, double ftp, double otro) {
  std::vector<Def> d;
  static const char* const kAcros[] = {"IAJSNUPUERTOSSHS", "IAJSNUPUERTOSFTP", "P3", "P4", "P5", "P6",
                                       "P7",               "P8",               "P9", "P10", "P11", "P12"};
  // Ports run from 100 to 111 by position, so they start out different. The last would be 111, and
  // passing 111 as otro leaves it so, while 102 repeats the port of P3.
  for (int i = 0; i < 12; ++i) d.push_back({kAcros[i], DFLOAT, 100.0 + i});
  d[0].valor = shs;
  d[1].valor = ftp;
  d[11].valor = otro;
  return d;
}
// Must list the same names in the same order as kAcros, because the first two places are the ssh
// and ftp ports that may coincide when all twelve are given.
const std::vector<const char*> kDocePuertos = {"IAJSNUPUERTOSSHS", "IAJSNUPUERTOSFTP", "P3", "P4", "P5", "P6",
                                               "P7",               "P8",               "P9", "P10", "P11", "P12"};
// The same list without P12. With eleven names the ssh and ftp pair is treated like any other and
// fails. It is built from kDocePuertos, so it has to be declared after it.
const std::vector<const char*> kOncePuertos(kDocePuertos.begin(), kDocePuertos.end() - 1);

// Hello time, maximum age and forward delay, in that order. The rows agree with the usual spanning
// tree rule, 2 * (delay - 1) >= age >= 2 * (hello + 1): 2, 20, 15 gives 28 >= 20 >= 6; a delay of
// 10 gives only 18, and a hello of 10 asks for 22.
std::vector<Def> Rstp(double h, double a, double d) {
  return {{"HELLO", DFLOAT, h}, {"AGE", DFLOAT, a}, {"DELAY", DFLOAT, d}};
}
// The frame is a real in minutes and the interval an hours and minutes setting. With a frame of
// 15, 45 leaves no remainder and passes, while 50 leaves 5 and fails. The frame of 3e38 still fits
// a float but no integer type, so it tests the conversion.
std::vector<Def> Ventana(double marco, double minutos) {
  return {{"MARCO", DFLOAT, marco}, {"INTERVALO", DHHMM00, minutos}};
}
// The numbers are positions in each winding's own list of choices, not current groups, so equal
// numbers need not mean equal groups: 0, 0, 0, 1 passes, whereas 1, 0, 0, 0 makes windings 1 and 2
// share. The double(...) casts are required because braces do not accept an int variable where a
// double is expected.
std::vector<Def> Devanados(int a, int b, int c, int d) {
  return {{"W1", DDWORDENUM, double(a)}, {"W2", DDWORDENUM, double(b)}, {"W3", DDWORDENUM, double(c)},
          {"W4", DDWORDENUM, double(d)}};
}
const std::vector<const char*> kDevanados = {"W1", "W2", "W3", "W4"};
// The final space belongs to the text, since this message adds a space after Dev1 and Dev2 and the
// comparison is exact. The row 1, 0, 2, 0 also expects it: a shared group is reported ahead of a
// skipped one.
const char* const kMismoGrupo12 = "The same current group cannot be assigned to different windings Dev1 Dev2 ";

// Adds nothing to the base environment; it only gives these tests their name.
class AjustesRelacionados : public prueba::PruebaConEntorno {};

TEST_F(AjustesRelacionados, EachCheckPassesOrFailsWithItsMessage) {
  // Rows are grouped by check, and the messages must match character for character, odd spellings
  // included. Several rows sit on a rounding edge: bands 1.004 and 1.001 are both 100 hundredths,
  // so they count as equal, and ground windings 2.5 and 2.9 both count as 2. In
  // CHKCXGROUPCONFIGURATION the connection index in the row names is 3 * A + B: 1 and 1 give 4, 2
  // and 2 give 8.
  const std::vector<Caso> casos = {
      {"ssh and ftp may share among twelve", Puertos(22, 22, 111), "CHKNUMPORTS", kDocePuertos, 1, ""},
      {"any other equal pair fails", Puertos(22, 21, 102), "CHKNUMPORTS", kDocePuertos, 0,
       "Different services must be assigned different ports: \\Red\\P3 \\Red\\P12"},
      {"eleven: even ssh and ftp fail", Puertos(22, 22, 111), "CHKNUMPORTS", kOncePuertos, 0,
       "Different services must be assigned different ports: \\Red\\IAJSNUPUERTOSSHS \\Red\\IAJSNUPUERTOSFTP"},
      {"absent ports are not compared", {{"A", DFLOAT, 5}}, "CHKNUMPORTS", {"A", "NO1", "NO2"}, 1, ""},

      {"tcp: second equals first", {{"A", DFLOAT, 502}, {"B", DFLOAT, 502}}, "CHKTCPPORT", {"A", "B"}, 0,
       "Different protocols cannot communicate through the same port"},
      {"tcp: a later one equals first", {{"A", DFLOAT, 502}, {"B", DFLOAT, 20}, {"E", DFLOAT, 502}}, "CHKTCPPORT",
       {"A", "B", "NO", "NO2", "E"}, 0, "Different procols cannot communicate through the same port"},
      {"tcp: all different", {{"A", DFLOAT, 502}, {"B", DFLOAT, 20}}, "CHKTCPPORT", {"A", "B", "NO"}, 1, ""},

      {"halvonet at index 5", {{"PROT", DDWORDENUM, 3}, {"VEL", DDWORDENUM, 5}}, "CHKPORTSPEED", {"PROT", "VEL"}, 1,
       ""},
      {"halvonet at index 4", {{"PROT", DDWORDENUM, 3}, {"VEL", DDWORDENUM, 4}}, "CHKPORTSPEED", {"PROT", "VEL"}, 0,
       "The speed of ports configured to use protocol Halvonet, must be higher tahn 9600 bps"},

      {"interval a multiple of the frame", Ventana(15, 45), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 1, ""},
      {"interval not a multiple", Ventana(15, 50), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 0,
       "The integration interval time must be a multiple value of the windos frame"},
      {"interval below the frame", Ventana(60, 30), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 0,
       "The integration interval time must be a multiple value of the windos frame"},
      {"frame 0, interval 0", Ventana(0, 0), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 1, ""},
      {"frame 0, interval 15", Ventana(0, 15), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 0,
       "The integration interval time must be a multiple value of the windos frame"},
      {"frame absent, interval 1:00", {{"INTERVALO", DHHMM00, 60}}, "CHKRECWINDOWFRAME", {"NO", "INTERVALO"}, 0,
       "The integration interval time must be a multiple value of the windos frame"},
      {"frame 0.9 truncates to 0", Ventana(0.9, 0), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 1, ""},
      {"huge frame does not overflow", Ventana(3e38, 30), "CHKRECWINDOWFRAME", {"MARCO", "INTERVALO"}, 0,
       "The integration interval time must be a multiple value of the windos frame"},
      {"interval absent", {{"MARCO", DFLOAT, 0}}, "CHKRECWINDOWFRAME", {"MARCO", "NO"}, 1, ""},

      {"rstp 2 / 20 / 15", Rstp(2, 20, 15), "CHKRSTPSETTINGS", {"HELLO", "AGE", "DELAY"}, 1, ""},
      {"rstp forward delay 10", Rstp(2, 20, 10), "CHKRSTPSETTINGS", {"HELLO", "AGE", "DELAY"}, 0,
       "RSTP: Max age and forward delay have incompatible values"},
      {"rstp hello 10", Rstp(10, 20, 15), "CHKRSTPSETTINGS", {"HELLO", "AGE", "DELAY"}, 0,
       "RSTP: Max age and hello time have incompatible values"},
      {"second set keeps the first's absent values", Rstp(2, 20, 15), "CHKRSTPSETTINGS",
       {"HELLO", "AGE", "DELAY", "NO", "NO", "NO"}, 1, ""},
      {"second set with its own forward delay",
       {{"HELLO", DFLOAT, 2}, {"AGE", DFLOAT, 20}, {"DELAY", DFLOAT, 15}, {"DELAY2", DFLOAT, 10}}, "CHKRSTPSETTINGS",
       {"HELLO", "AGE", "DELAY", "NO", "NO", "DELAY2"}, 0, "Max age is bigger than twice the forward delay"},
      {"second set with its own hello",
       {{"HELLO", DFLOAT, 2}, {"AGE", DFLOAT, 20}, {"DELAY", DFLOAT, 15}, {"HELLO2", DFLOAT, 10}}, "CHKRSTPSETTINGS",
       {"HELLO", "AGE", "DELAY", "HELLO2"}, 0, "Max age is smaller than twice the hello time"},

      {"ig type with module enabled", {{"TIPO", DDWORDENUM, 0}, {"MOD", DBOOL, 1}}, "CHKIGINREF", {"TIPO", "MOD"}, 0,
       "If module \\Red\\MOD is enabled, then IG type must be IG"},
      {"ground ct ratio 60", {{"RATIO", DFLOAT, 60}, {"MOD", DBOOL, 1}}, "CHKSENSITIVEGNDCTRATIO", {"RATIO", "MOD"},
       1, ""},
      {"ground ct ratio 50", {{"RATIO", DFLOAT, 50}, {"MOD", DBOOL, 1}}, "CHKSENSITIVEGNDCTRATIO", {"RATIO", "MOD"},
       0,
       "If module EPATRC Sensitive Ground Time Overcurrent is enabled, then the value of the Sensitive Gnd CT ratio "
       "must be equal to 60"},

      {"bands equal in hundredths", {{"B1", DFLOAT, 1.004}, {"B2", DFLOAT, 1.001}}, "CHKVREGBANDS", {"B1", "B2"}, 0,
       "Incorrect definition of Voltage band limits: \\Red\\B1 <= \\Red\\B2"},
      {"bands decrease", {{"B1", DFLOAT, 1.1}, {"B2", DFLOAT, 1.05}, {"B3", DFLOAT, 0.29}}, "CHKVREGBANDS",
       {"B1", "B2", "B3"}, 1, ""},
      {"absent band is skipped", {{"B1", DFLOAT, 1.1}, {"B3", DFLOAT, 1.2}}, "CHKVREGBANDS", {"B1", "NO", "B3"}, 1,
       ""},

      {"tap bands in order", {{"N", DFLOAT, 17}, {"T1", DFLOAT, 1}, {"T2", DFLOAT, 9}, {"T3", DFLOAT, 17}},
       "CHKTAPSETTINGS", {"N", "T1", "T2", "T3"}, 1, ""},
      {"tap above the last", {{"N", DFLOAT, 17}, {"T1", DFLOAT, 1}, {"T2", DFLOAT, 9}, {"T3", DFLOAT, 18}},
       "CHKTAPSETTINGS", {"N", "T1", "T2", "T3"}, 0, "Incorrect definition of tap band limits"},

      {"continuous output without supervision", {{"SUP", DBOOL, 0}, {"SAL", DDWORDENUM, 1}}, "CHKTYPEOFOUTPUTAVR",
       {"SUP", "SAL"}, 0, "If there is no supervision, the selectable output type must be pulsed, not continuous"},
      {"external source, both compensations",
       {{"FUENTE", DDWORDENUM, 1}, {"CIRC", DBOOL, 1}, {"LDC", DDWORDENUM, 2}}, "CHKIREACTCOMPENSATIONIFEXTERNALV",
       {"FUENTE", "CIRC", "LDC"}, 0,
       "Voltage source is external Circulating current compensation enabled Line Drop compensation type R-X "},
      {"external source, line drop only", {{"FUENTE", DDWORDENUM, 1}, {"LDC", DDWORDENUM, 2}},
       "CHKIREACTCOMPENSATIONIFEXTERNALV", {"FUENTE", "CIRC", "LDC"}, 0,
       "Voltage source is external Line Drop compensation type R-X "},

      {"windings apart", Devanados(0, 0, 0, 1), "CHKSETTINGSWINDING", kDevanados, 1, ""},
      {"windings 1 and 2 share", Devanados(1, 0, 0, 0), "CHKSETTINGSWINDING", kDevanados, 0, kMismoGrupo12},
      {"winding 3 shares", Devanados(0, 1, 1, 0), "CHKSETTINGSWINDING", kDevanados, 0,
       "The same current group cannot be assigned to different windings Dev1 Dev2 Dev3"},
      {"winding 4 shares", Devanados(0, 0, 2, 1), "CHKSETTINGSWINDING", kDevanados, 0,
       "The same current group cannot be assigned to different windings Dev1 Dev2 Dev3 Dev4"},
      {"group skipped after winding 1", Devanados(0, 3, 0, 0), "CHKSETTINGSWINDING", kDevanados, 0,
       "Current groups have to be used consecutively, no current group can be skipped Dev1 Dev2"},
      {"group skipped after winding 2", Devanados(1, 0, 2, 0), "CHKSETTINGSWINDING", kDevanados, 0,
       kMismoGrupo12},
      {"group skipped after winding 2 alone", Devanados(5, 0, 2, 0), "CHKSETTINGSWINDING", kDevanados, 0,
       "Current groups have to be used consecutively, no current group can be skipped Dev2 Dev3"},
      {"values past their tables take no group", Devanados(2, 4, 4, 2), "CHKSETTINGSWINDING", kDevanados, 1, ""},
      {"negative values take no group", Devanados(-1, -1, -1, -1), "CHKSETTINGSWINDING", kDevanados, 1, ""},

      {"ground windings equal", {{"G1", DFLOAT, 2.5}, {"G2", DFLOAT, 2.9}}, "CHKGNDWINDINGS", {"G1", "G2"}, 0,
       "Ground Winding settings cannot have the same value"},
      {"ground windings both 0", {{"G1", DFLOAT, 0}, {"G2", DFLOAT, 0}}, "CHKGNDWINDINGS", {"G1", "G2"}, 1, ""},

      {"ldc channel disabled", {{"EN", DBOOL, 0}, {"P1", DDWORDENUM, 1}, {"P2", DDWORDENUM, 1}},
       "CHKLDCCHANNELSETTINGS", {"EN", "G", "P1", "P2"}, 1, ""},
      {"ldc ports equal", {{"EN", DBOOL, 1}, {"P1", DDWORDENUM, 1}, {"P2", DDWORDENUM, 1}}, "CHKLDCCHANNELSETTINGS",
       {"EN", "G", "P1", "P2"}, 0, "The main port and the redundant port share the same port number"},
      {"ldc rx groups equal", {{"EN", DBOOL, 1}, {"R1", DDWORDENUM, 2}, {"R2", DDWORDENUM, 2}},
       "CHKLDCCHANNELSETTINGS", {"EN", "G", "P1", "P2", "R1", "R2"}, 0,
       "An enabled channel must have assigned different Remote Rx currents groups"},
      {"ldc first rx group not next to its own",
       {{"EN", DBOOL, 1}, {"G", DDWORDENUM, 1}, {"R1", DDWORDENUM, 3}, {"R2", DDWORDENUM, 1}},
       "CHKLDCCHANNELSETTINGS", {"EN", "G", "P1", "P2", "R1", "R2"}, 0,
       "First and second remote Rx current group must be different"},
      {"ldc own group 3 checked only with eight",
       {{"EN", DBOOL, 1}, {"G", DDWORDENUM, 3}, {"R1", DDWORDENUM, 1}, {"R2", DDWORDENUM, 2}},
       "CHKLDCCHANNELSETTINGS", {"EN", "G", "P1", "P2", "R1", "R2"}, 1, ""},
      {"ldc no tx group", {{"EN", DBOOL, 1}, {"TX", DDWORDENUM, 0}}, "CHKLDCCHANNELSETTINGS",
       {"EN", "G", "P1", "P2", "R1", "R2", "TX"}, 0,
       "An enabled channel must have assigned different Remote Tx currents groups"},
      {"ldc eight without the second tx", {{"EN", DBOOL, 1}, {"TX", DDWORDENUM, 0}}, "CHKLDCCHANNELSETTINGS",
       {"EN", "G", "P1", "P2", "R1", "R2", "TX", "TX2"}, 1, ""},

      {"ports and rx groups overlap",
       {{"E1", DBOOL, 1}, {"P1", DDWORDENUM, 2}, {"E2", DBOOL, 1}, {"Q2", DDWORDENUM, 2}},
       "CHKLDCPORTRXCURRSETTINGS", {"E1", "P1", "P2", "E2", "Q1", "Q2"}, 0,
       "Enabled channels must have assigned different ports and also, different remote Rx currents groups"},
      {"absent groups read 0 and never match", {{"E1", DBOOL, 1}, {"E2", DBOOL, 1}}, "CHKLDCPORTRXCURRSETTINGS",
       {"E1", "P1", "P2", "E2", "Q1", "Q2"}, 1, ""},

      {"zone with windings 1 and 3", {{"Z", DBOOL, 1}, {"N", DBOOL, 1}, {"H1", DBOOL, 1}, {"H3", DBOOL, 1}},
       "CHKTRINZONE", {"Z", "N", "H1", "H2", "H3"}, 0,
       "HOM3 The neutral differential unit can only be enabled if the transformer in protection zone is enabled and "
       "the different ZS Filter windings are also enabled"},
      {"zone without windings", {{"Z", DBOOL, 1}, {"N", DBOOL, 1}}, "CHKTRINZONE", {"Z", "N", "H1", "H2", "H3"}, 1,
       ""},

      {"shedding windings", {{"T", DDWORDENUM, 0}, {"S", DFLOAT, 3.7}}, "CHKSHEDDINGWNGS", {"T", "S"}, 0,
       "Inconsistent number of total windings and load-shedding windings"},

      {"reference winding itself", {{"REF", DDWORDENUM, 1}, {"D1", DDWORDENUM, 2}}, "CHKPHASEDIRFORREFWINDING",
       {"2", "REF", "D1"}, 1, ""},
      {"other winding with a direction", {{"REF", DDWORDENUM, 0}, {"D1", DDWORDENUM, 0}, {"D2", DDWORDENUM, 1}},
       "CHKPHASEDIRFORREFWINDING", {"2", "REF", "D1", "D2"}, 0,
       "The settings related to the Phase IOC Direction and Phase TOC Direction can only be defined in the "
       "reference Winding, in the rest of Windings these settins have to be set to None"},
      {"other winding set to none", {{"REF", DDWORDENUM, 0}}, "CHKPHASEDIRFORREFWINDING", {"2", "REF", "D1"}, 1, ""},

      {"connection index 0 with an even clock", {{"A", DDWORDENUM, 0}, {"B", DDWORDENUM, 0}, {"C", DFLOAT, 6}},
       "CHKCXGROUPCONFIGURATION", {"1", "A", "B", "C"}, 1, ""},
      {"connection index 4 with an odd clock", {{"A", DDWORDENUM, 1}, {"B", DDWORDENUM, 1}, {"C", DFLOAT, 11}},
       "CHKCXGROUPCONFIGURATION", {"1", "A", "B", "C"}, 0, "Invalid winding connection groups configuration"},
      {"connection index 3 with an odd clock", {{"A", DDWORDENUM, 1}, {"B", DDWORDENUM, 0}, {"C", DFLOAT, 1}},
       "CHKCXGROUPCONFIGURATION", {"1", "A", "B", "C"}, 1, ""},
      {"connection index 8", {{"A", DDWORDENUM, 2}, {"B", DDWORDENUM, 2}, {"C", DFLOAT, 0}},
       "CHKCXGROUPCONFIGURATION", {"1", "A", "B", "C"}, 0, "Invalid winding connection groups configuration"},
      {"five: winding not in use", {{"A", DDWORDENUM, 2}, {"B", DDWORDENUM, 2}, {"USO", DDWORDENUM, 0}},
       "CHKCXGROUPCONFIGURATION", {"1", "A", "B", "C", "USO"}, 1, ""},
      {"five: no use setting, winding 0", {{"A", DDWORDENUM, 2}, {"B", DDWORDENUM, 2}},
       "CHKCXGROUPCONFIGURATION", {"0", "A", "B", "C", "USO"}, 1, ""},

      {"reference past the windings", {{"N", DDWORDENUM, 0}, {"REF", DDWORDENUM, 2}}, "CHKNWNGSINREFCHANNELS",
       {"N", "REF"}, 0, "The reference winding must be one of the available windings"},
      {"unit without windings", {{"A", DDWORDENUM, 0}, {"B", DDWORDENUM, 0}, {"U", DBOOL, 1}}, "CHKNWNGSINCHANNELS",
       {"A", "B", "U"}, 0, "Unit \\Red\\U cannot be enabled with the current winding configuration"},
      {"unit with a third winding", {{"C", DDWORDENUM, 1}, {"U", DBOOL, 1}}, "CHKNWNGSINCHANNELS",
       {"A", "B", "C", "U"}, 1, ""},
      {"ground unit, three parameters", {{"A", DDWORDENUM, 1}, {"U", DBOOL, 1}}, "CHKNWNGSINGNDCHANNELS",
       {"A", "B", "U"}, 0, "Unit \\Red\\U cannot be enabled with the current winding configuration"},
      {"ground unit allowed by the third winding", {{"C", DDWORDENUM, 1}, {"U", DBOOL, 1}}, "CHKNWNGSINGNDCHANNELS",
       {"A", "B", "C", "U"}, 1, ""},
      {"ground unit, four parameters", {{"U", DBOOL, 1}}, "CHKNWNGSINGNDCHANNELS", {"A", "B", "C", "U"}, 0,
       "Unit \\Red\\U cannot be enabled with the current winding configuration"},
      {"windings and groups", {{"A", DDWORDENUM, 2}, {"B", DDWORDENUM, 1}}, "CHKNWNGSINCHANNELSGRP",
       {"A", "B", "C"}, 0, "The total numbr of windings must be consistent with the current windings configuration"},

      {"address outside its mask", {{"IP", DDIR_IP, Ip(192, 168, 1, 5)}, {"MASK", DDIR_IP_MASK, Ip(255, 255, 255, 0)}},
       "CHKSTATICROUTESETTINGS", {"IP", "MASK"}, 0, "IP \\Red\\IP out mask range \\Red\\MASK"},
      {"network inside its mask", {{"IP", DDIR_IP, Ip(192, 168, 1, 0)}, {"MASK", DDIR_IP_MASK, Ip(255, 255, 255, 0)}},
       "CHKSTATICROUTESETTINGS", {"IP", "MASK"}, 1, ""},
      {"mask absent", {{"IP", DDIR_IP, Ip(10, 0, 0, 1)}}, "CHKSTATICROUTESETTINGS", {"IP", "MASK"}, 1, ""},

      {"integer below a real", {{"A", DINT32, 5}, {"B", DFLOAT, 5.5}, {"C", DFLOAT, 1}}, "ISGREATERTHANOREQUALTO",
       {"A", "C", "B"}, 0, "\\Red\\A must be greater or equal than \\Red\\B"},
      {"equal passes or-equal", {{"A", DINT32, 5}, {"B", DFLOAT, 5}}, "ISGREATERTHANOREQUALTO", {"A", "B"}, 1, ""},
      {"equal fails strictly", {{"A", DINT32, 5}, {"B", DFLOAT, 5}}, "ISGREATERTHAN", {"A", "B"}, 0,
       "\\Red\\A must be greater than \\Red\\B"},
      {"other kinds read 0", {{"A", DFLOAT, -1}, {"B", DDWORDENUM, 7}}, "ISGREATERTHAN", {"A", "B"}, 0,
       "\\Red\\A must be greater than \\Red\\B"},
      {"absent first is not compared", {{"B", DFLOAT, 5}}, "ISGREATERTHAN", {"A", "B"}, 1, ""},
      {"absent other is not compared", {{"A", DFLOAT, -5}}, "ISGREATERTHANOREQUALTO", {"A", "B"}, 1, ""},

      {"first setting without a PC value", {{"A", DFLOAT, 5, false}, {"B", DFLOAT, 5}}, "ISGREATERTHAN",
       {"A", "B"}, -1, "Settings value empty"},
      {"even under an unknown name", {{"A", DFLOAT, 5, false}}, "ZONAS_CRECIENTES", {"A"}, -1,
       "Settings value empty"},
      {"unknown name passes", {{"A", DFLOAT, 5}}, "ZONAS_CRECIENTES", {"A", "A"}, 1, ""},
      {"a type outside the kinds reads 0", {{"A", DBYTEENUM, 3}, {"B", DDWORDENUM, 4}}, "CHKPORTSPEED", {"A", "B"}, 1,
       ""},
  };
  // The rows are independent, and the checks below use EXPECT, so one wrong row does not hide the
  // ones after it.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // A new device for each row, so that a setting left over from one row cannot stand in for one
    // that the next row wants absent.
    Equipo e(c.ajustes);
    std::string mensaje;
    EXPECT_EQ(e.Comprueba(c.nombre, c.parametros, &mensaje), c.esperado);
    // Compared on success too, where the text has to be empty.
    EXPECT_EQ(mensaje, c.mensaje);
  }
}

// Two long paths overflow the caller's buffer: the message is cut before
// the character that does not fit, never inside it.
TEST_F(AjustesRelacionados, ALongMessageIsCutAtACharacterBoundary) {
  // The tree is built by hand because Equipo has a single group, and its paths are too short to
  // fill the message buffer.
  LOGICAL_DEVICE* ld = CreaLD();
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  GRUPO_AJUSTES* g = ld->p_grp_ajs;
  std::string enes;
  // 60 characters make 120 bytes, so each group name takes 121 with its leading x, and the three
  // nested groups give a path of more than 360 bytes for each setting.
  for (int i = 0; i < 60; ++i) enes += "\u00f1";  // 2 bytes each
  for (const char* acro : {"G1", "G2", "G3"}) {
    // g moves down on each turn, so the groups are nested one inside the other and their long
    // names add up in the path.
    g = prueba::GrupoAju(ld, g, acro);
    prueba::Copia(g->texto_agr, ("x" + enes).c_str());  // odd length: the cut falls inside a character
  }
  for (const char* acro : {"A", "B"}) {
    NODO_AJUSTE* a = prueba::AjusteFloat(ld, g, acro, false);
    prueba::Copia(a->texto, acro);
    // Marks table 0 as having a PC value; without it the check would return -1 with a short text,
    // and nothing would be cut.
    a->bits_valor_PC = 1;
  }
  const VALIDACION_RELACIONADA v = Equipo::Entrada("ISGREATERTHAN", {"A", "B"});
  char mensaje[TAM_MENSAJE_RELACIONADOS];
  // The check has to fail here, since a passing one leaves an empty message. No values are
  // written, so neither setting is greater than the other.
  ASSERT_EQ(CompruebaAjustesRelacionados(&v, ld->p_grp_ajs, mensaje), 0);
  const std::string m = mensaje;
  // A full buffer would hold one character less than its size, leaving room for the terminator.
  // The text is one byte shorter still, because that last byte could take only half of an ñ.
  EXPECT_EQ(m.size(), TAM_MENSAJE_RELACIONADOS - 2);
  // Four bytes: the backslash, the x and one ñ of two bytes. The beginning of the text is
  // untouched by the cut.
  EXPECT_EQ(m.substr(0, 4), "\\x" + enes.substr(0, 2));
  // The last two bytes form a whole ñ, which proves that the cut did not split it.
  EXPECT_EQ(m.substr(m.size() - 2), "\u00f1");
  LiberaLD(ld);
}

// The "Validar" command goes on past a failed check and stops at one that
// cannot run.
TEST_F(AjustesRelacionados, ValidationListsFailuresAndStopsAtACheckThatCannotRun) {
  // A is 1 and B is 2, so asking for A greater than B fails. VACIO exists but has no PC value,
  // which is what stops the run.
  Equipo e({{"A", DFLOAT, 1}, {"B", DFLOAT, 2}, {"VACIO", DFLOAT, 0, false}});
  // In order: a failure, an unknown name that passes, a failure because A equals itself, a check
  // that cannot run, and the first failure again. That last entry must not show up in the list,
  // which proves that the run stopped before it.
  const VALIDACION_RELACIONADA entradas[] = {
      Equipo::Entrada("ISGREATERTHAN", {"A", "B"}),  Equipo::Entrada("ZONAS", {"A"}),
      Equipo::Entrada("CHKGNDWINDINGS", {"A", "A"}), Equipo::Entrada("CHKGNDWINDINGS", {"VACIO", "A"}),
      Equipo::Entrada("ISGREATERTHAN", {"A", "B"}),
  };
  e.ld()->p_validaciones = NuevoRegistro<VALIDACION_RELACIONADA>(5);
  // The entries are plain data and can be copied as bytes. The room reserved above, this array and
  // n_validaciones must all agree on five.
  std::memcpy(e.ld()->p_validaciones, entradas, sizeof entradas);
  e.ld()->n_validaciones = 5;
  std::vector<std::string> errores;
  EXPECT_FALSE(ValidaAjustesRelacionados(e.ld(), &errores));
  // A failed check is listed with its name, while the one that could not run gives only its
  // message. The unknown ZONAS leaves no line.
  EXPECT_EQ(errores, (std::vector<std::string>{"ERROR ISGREATERTHAN: \\Red\\A must be greater than \\Red\\B",
                                               "ERROR CHKGNDWINDINGS: Ground Winding settings cannot have the same value",
                                               "ERROR: Settings value empty"}));

  // Shortens the run to the first two entries. The first is turned round, so 2 is greater than 1
  // and passes, and the second has an unknown name and passes as well.
  e.ld()->n_validaciones = 2;
  e.ld()->p_validaciones[0] = Equipo::Entrada("ISGREATERTHAN", {"B", "A"});
  // Emptied so that the check below speaks for the second run alone.
  errores.clear();
  EXPECT_TRUE(ValidaAjustesRelacionados(e.ld(), &errores));
  EXPECT_TRUE(errores.empty());
}

// The complete sample names its checks in its profile: the device built from
// it carries them, its defaults pass them, and a value the user makes wrong
// in the PC copy is reported with the paths of both settings.
TEST_F(AjustesRelacionados, SampleDeviceChecksItsPcValues) {
  InicGestorInterno();
  // One emulated device, number 1, built from the complete sample profile with no relay process
  // behind it.
  prueba::SesionEmulada s({{1, std::string(SETARA_DIR_DATOS) +
                                   "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp",
                            ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  ASSERT_NE(ld, nullptr);
  std::vector<std::string> nombres;
  for (int32_t i = 0; i < ld->n_validaciones; ++i) nombres.push_back(ld->p_validaciones[i].nombre);
  // The names must come in the order of the profile, since that is the order in which the checks
  // run and their errors are listed.
  EXPECT_EQ(nombres, (std::vector<std::string>{"ZONAS_CRECIENTES", "TIEMPOS_79", "ISGREATERTHAN",
                                               "ISGREATERTHANOREQUALTO", "CHKVREGBANDS", "CHKRECWINDOWFRAME"}));
  // Nothing in the PC copy yet: the first check cannot run and the run stops.
  std::vector<std::string> errores;
  EXPECT_FALSE(ValidaAjustesRelacionados(ld, &errores));
  EXPECT_EQ(errores, std::vector<std::string>{"ERROR: Settings value empty"});

  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  // Fills the PC copies in every table of a setting that has tables, and in table 0 alone for the
  // rest. This also makes them count as having a value, without which the run below would stop as
  // the one above did.
  for (NODO_AJUSTE* a : ajustes) PonValorPorDefecto(a, 0, a->tiene_tablas ? ld->n_tablas : 1, false, false);
  errores.clear();
  // The same device and the same checks now pass, so the earlier refusal came only from the empty
  // values.
  EXPECT_TRUE(ValidaAjustesRelacionados(ld, &errores));
  EXPECT_TRUE(errores.empty());

  NODO_AJUSTE* tri = BuscaAjustePorAcronimo("R79_T_TRI", ld->p_grp_ajs);
  NODO_AJUSTE* mono = BuscaAjustePorAcronimo("R79_T_MONO", ld->p_grp_ajs);
  // Checked before use because both pointers are followed below; if the profile loses either
  // acronym, the test ends here.
  ASSERT_NE(tri, nullptr);
  ASSERT_NE(mono, nullptr);
  // Written straight into the PC copy, as an edit by the user would leave it. At 0.5 the first
  // time is no longer greater than the second, which breaks the profile's ISGREATERTHAN entry.
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(tri, 0, LOCAL)), 0.5f);
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(tri, 1, LOCAL)), 9.0f);  // only table 0 counts
  errores.clear();
  EXPECT_FALSE(ValidaAjustesRelacionados(ld, &errores));
  // The paths are asked of the model instead of being spelled out, so renaming a group in the
  // profile does not break the test. The single error also shows that the other checks still pass.
  EXPECT_EQ(errores, std::vector<std::string>{"ERROR ISGREATERTHAN: " + DamePathAjuste(tri) + " must be greater than " +
                                              DamePathAjuste(mono)});
}

}  // namespace

}  // namespace SETARA_ID_UNICO
