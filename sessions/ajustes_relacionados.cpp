/*
 * Checks the rules that tie several settings of a device together, using the PC copy of table 0.
 * ValidaAjustesRelacionados walks the device's rules; for each one a Comprobacion finds the named
 * settings and loads their values once, and Ejecuta then picks the test by the rule's name. Tests
 * read only those loaded values and answer 1 for passed, 0 for broken or -1 for an empty first
 * setting, with a translated message for the last two. A broken rule lets the walk continue, while
 * -1 ends it.
 */
#include "sessions/ajustes_relacionados.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace {

// A rule that declares more parameters is cut to this number. It must stay at 8 or more, because
// the tests index up to P(7) whatever the rule's own count is.
constexpr int kMaxParametros = 24;

// One parameter of a check: the setting it names (null when the device has
// none) and its PC value of table 0, filled only in the field of its kind.
struct Parametro {
  // Kept even when no setting has this name, since some rules write a plain number here and read
  // it with Numero.
  std::string texto;
  NODO_AJUSTE* nodo = nullptr;
  float real = 0.0f;
  int32_t enumerado = 0;
  bool booleano = false;
  int32_t entero = 0;
  int32_t horas = 0;
  int32_t minutos = 0;
  uint32_t direccion = 0;

  // Tells a missing setting from one whose value is 0; the value fields alone read the same in
  // both cases.
  bool Existe() const { return nodo != nullptr; }
};

bool EsReal(int32_t t) { return t == DFLOAT || t == DFACTOR_DE_FLOAT; }
bool EsEnumerado(int32_t t) { return t == DDWORDENUM || t == DDWORDENUM_RESET; }
bool EsBooleano(int32_t t) { return t == DBOOL || t == DBITSIMPLE; }
bool EsDireccion(int32_t t) { return t == DDIR_IP || t == DDIR_IP_ASCII || t == DDIR_IP_MASK; }

// Width the value of a kind needs in the PC copy.
int32_t AnchoNecesario(int32_t t) {
  // A kind not listed gives 0, which makes LeeValor leave all the fields at zero.
  if (EsBooleano(t)) return 1;
  if (t == DHHMM00) return 2;
  if (EsReal(t) || EsEnumerado(t) || t == DINT32 || EsDireccion(t)) return 4;
  return 0;
}

void LeeValor(Parametro& p) {
  NODO_AJUSTE* a = p.nodo;
  const int32_t t = a->tipo_aj;
  const int32_t ancho = AnchoNecesario(t);
  // An element narrower than its kind needs is not read at all, which keeps the reads below inside
  // the stored value.
  if (ancho == 0 || DameTamElementoAjuste(a) < ancho) return;
  const auto* v = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL));
  if (v == nullptr) return;
  if (EsReal(t)) {
    p.real = LeeRealAjuste(v);
  } else if (EsEnumerado(t)) {
    p.enumerado = LeeEntero32(v);
  } else if (EsBooleano(t)) {
    p.booleano = v[0] != 0;
  } else if (t == DINT32) {
    p.entero = LeeEntero32(v);
  } else if (t == DHHMM00) {
    p.horas = v[0];
    p.minutos = v[1];
  } else {
    // Transmission order: the first byte is the most significant.
    p.direccion = (static_cast<uint32_t>(v[0]) << 24) | (static_cast<uint32_t>(v[1]) << 16) |
                  (static_cast<uint32_t>(v[2]) << 8) | v[3];
  }
}

// trunc toward zero without the undefined conversion of a real out of range.
int64_t Trunca(double v) {
  // NaN becomes 0, and values beyond 4.0e18 either way are clamped, inside the int64_t limit of
  // about 9.2e18. Otherwise 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(v)) return 0;
  if (v >= 4.0e18) return INT64_C(4000000000000000000);
  if (v <= -4.0e18) return -INT64_C(4000000000000000000);
  return static_cast<int64_t>(v);
}

// The number a parameter holds where a check reads one; 0 when it is none.
int64_t Numero(const Parametro& p) {
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for this one. "3" gives 3; "3A", an empty text and a number too large give
  // 0.
  errno = 0;
  char* fin = nullptr;
  const long long n = std::strtoll(p.texto.c_str(), &fin, 10);
  if (fin == p.texto.c_str() || *fin != '\0' || errno != 0) return 0;
  return n;
}

// ISGREATERTHAN's values: reals as they are, integers converted, others 0.
double Magnitud(const Parametro& p) {
  if (p.nodo == nullptr) return 0.0;
  if (p.nodo->tipo_aj == DFLOAT) return p.real;
  if (p.nodo->tipo_aj == DINT32) return p.entero;
  return 0.0;
}

std::string Path(const Parametro& p) { return p.nodo != nullptr ? DamePathAjuste(p.nodo) : std::string(); }

// A translated message with no arguments, shown as printf shows it.
std::string Texto(const char* clave) { return TextoDeSalida(TraduceFormato(clave)); }

class Comprobacion {
 public:
  Comprobacion(const VALIDACION_RELACIONADA& v, GRUPO_AJUSTES* raiz) {
    nombre_.assign(v.nombre, strnlen(v.nombre, sizeof v.nombre));
    // A negative count becomes 0 and one above the limit is cut, so the loop stays inside p_.
    n_ = v.num_ajustes < 0 ? 0 : (v.num_ajustes > kMaxParametros ? kMaxParametros : v.num_ajustes);
    for (int i = 0; i < n_; ++i) {
      Parametro& p = p_[i];
      // The names are fixed arrays that may fill their whole width with no terminator, so the
      // length is bounded by the array.
      p.texto.assign(v.acros[i], strnlen(v.acros[i], sizeof v.acros[i]));
      if (!p.texto.empty() && raiz != nullptr) p.nodo = BuscaAjustePorAcronimo(p.texto.c_str(), raiz);
      if (p.nodo != nullptr) LeeValor(p);
    }
  }

  // 1, 0 or -1 as CompruebaAjustesRelacionados.
  int Ejecuta(std::string* mensaje);

 private:
  // No range check: i must be below kMaxParametros. Slots from n_ on keep their defaults, so they
  // do not exist and read as zero, which lets a test name an optional parameter without looking at
  // n_.
  const Parametro& P(int i) const { return p_[i]; }
  bool Es(const char* nombre) const { return nombre_ == nombre; }
  // Returns 0 so that a test can store its message and end in a single return. mensaje must not be
  // null.
  int Falla(std::string* mensaje, std::string texto) {
    *mensaje = std::move(texto);
    return 0;
  }

  int NumPuertos(std::string* m);
  int Rstp(std::string* m);
  int BandasTension(std::string* m);
  int Devanados(std::string* m);
  int CanalLdc(std::string* m);
  int PortRxLdc(std::string* m);
  int ZonaTransformador(std::string* m);
  int GruposConexion(std::string* m);
  int Mayor(std::string* m, bool o_igual);

  std::string nombre_;
  int n_ = 0;
  Parametro p_[kMaxParametros];
};

int Comprobacion::NumPuertos(std::string* m) {
  // Compares each pair once and stops at the first clash; a missing setting clashes with nothing.
  // With ports 22, 80 and 22, the pair 0 and 1 passes and the pair 0 and 2 fails. The exception
  // for a shared port depends on order: the SSH setting must be listed before the FTP one.
  for (int i = 0; i < n_; ++i) {
    for (int j = i + 1; j < n_; ++j) {
      if (!P(i).Existe() || !P(j).Existe() || P(i).real != P(j).real) continue;
      // The secure shell and file transfer services may share their port.
      if (n_ >= 12 && P(i).texto == "IAJSNUPUERTOSSHS" && P(j).texto == "IAJSNUPUERTOSFTP") continue;
      return Falla(m, Formato(TraduceFormato("Different services must be assigned different ports: %s %s"),
                              Path(P(i)).c_str(), Path(P(j)).c_str()));
    }
  }
  return 1;
}

// Requires 2 * (hello + 1) <= max age <= 2 * (forward delay - 1), with the parameters in the order
// hello, max age, delay. Hello 2, max age 20 and delay 15 pass, as 6 <= 20 <= 28.
int Comprobacion::Rstp(std::string* m) {
  const double h = P(0).real, a = P(1).real, d = P(2).real;
  if (a > 2 * (d - 1)) return Falla(m, Texto(TEXTO_ENTORNO("RSTP: Max age and forward delay have incompatible values")));
  if (a < 2 * (h + 1)) return Falla(m, Texto(TEXTO_ENTORNO("RSTP: Max age and hello time have incompatible values")));
  // A longer rule carries a second set of the three times. One that is missing takes its value
  // from the first set, so the second set is checked as it would take effect.
  if (n_ >= 4) {
    const double h2 = P(3).Existe() ? P(3).real : h;
    const double a2 = P(4).Existe() ? P(4).real : a;
    const double d2 = P(5).Existe() ? P(5).real : d;
    if (a2 > 2 * (d2 - 1)) return Falla(m, Texto(TEXTO_ENTORNO("Max age is bigger than twice the forward delay")));
    if (a2 < 2 * (h2 + 1)) return Falla(m, Texto(TEXTO_ENTORNO("Max age is smaller than twice the hello time")));
  }
  return 1;
}

int Comprobacion::BandasTension(std::string* m) {
  // Each limit must be greater than the next, counted in whole hundredths: 1.204 and 1.201 both
  // truncate to 120 and are refused as equal. A missing limit skips the two pairs it belongs to,
  // and its neighbours are not compared across the gap.
  for (int i = 0; i + 1 < n_; ++i) {
    if (!P(i).Existe() || !P(i + 1).Existe()) continue;
    // Hundredths as the device keeps them: the product is a real.
    const float ci = 100.0f * P(i).real;
    const float cj = 100.0f * P(i + 1).real;
    if (Trunca(ci) <= Trunca(cj)) {
      return Falla(m, Formato(TraduceFormato("Incorrect definition of Voltage band limits: %s <= %s"),
                              Path(P(i)).c_str(), Path(P(i + 1)).c_str()));
    }
  }
  return 1;
}

int Comprobacion::Devanados(std::string* m) {
  // Current groups of each winding by its value, bit 0 for group 1.
  static const uint32_t kDev1[] = {1, 3};
  // The position in a table is the setting's value and the entry is a bit mask: 6 at position 2
  // means groups 2 and 3. A value outside its table counts as no group.
  static const uint32_t kDev2[] = {2, 4, 6, 12};
  static const uint32_t kDev3[] = {0, 4, 8, 0};
  static const uint32_t kDev4[] = {0, 8};
  auto grupos = [](const uint32_t* tabla, int32_t tam, int32_t valor) -> uint32_t {
    return valor >= 0 && valor < tam ? tabla[valor] : 0;
  };
  const int32_t a = P(0).enumerado, b = P(1).enumerado, c = P(2).enumerado, d = P(3).enumerado;
  const uint32_t g1 = grupos(kDev1, 2, a), g2 = grupos(kDev2, 4, b), g3 = grupos(kDev3, 4, c),
                 g4 = grupos(kDev4, 2, d);
  // A shared bit is a group used twice. Values 1 and 0 give masks 3 and 2, which share group 2 and
  // fail; values 1 and 1 give 3 and 4 and pass.
  if ((g1 & g2) != 0) return Falla(m, Texto(TEXTO_ENTORNO("The same current group cannot be assigned to different windings Dev1 Dev2 ")));
  if ((g3 & (g1 | g2)) != 0) {
    return Falla(m, Texto(TEXTO_ENTORNO("The same current group cannot be assigned to different windings Dev1 Dev2 Dev3")));
  }
  if ((g4 & (g1 | g2 | g3)) != 0) {
    return Falla(m, Texto(TEXTO_ENTORNO("The same current group cannot be assigned to different windings Dev1 Dev2 Dev3 Dev4")));
  }
  // Looks for gaps. With a at 0 the first winding has only group 1, while b at 1 or 3 starts at
  // group 3 and skips group 2. Below, b at 0 ends at group 2 and c at 2 takes group 4, skipping
  // group 3.
  if (a == 0 && (b == 1 || b == 3)) {
    return Falla(m, Texto(TEXTO_ENTORNO("Current groups have to be used consecutively, no current group can be skipped Dev1 Dev2")));
  }
  if (b == 0 && c == 2) {
    return Falla(m, Texto(TEXTO_ENTORNO("Current groups have to be used consecutively, no current group can be skipped Dev2 Dev3")));
  }
  return 1;
}

int Comprobacion::CanalLdc(std::string* m) {
  // The number of values of P(1) tested in the loop below: four in the form with 8 parameters, two
  // in the shorter one.
  const int k = n_ == 8 ? 4 : 2;
  // A channel that is missing or switched off passes, whatever its other settings hold.
  if (!P(0).Existe() || !P(0).booleano) return 1;
  if (P(2).Existe() && P(3).Existe() && P(2).enumerado == P(3).enumerado) {
    return Falla(m, Texto(TEXTO_ENTORNO("The main port and the redundant port share the same port number")));
  }
  if (P(4).Existe() && P(5).Existe() && P(4).enumerado == P(5).enumerado) {
    return Falla(m, Texto(TEXTO_ENTORNO("An enabled channel must have assigned different Remote Rx currents groups")));
  }
  if (P(1).Existe() && P(4).Existe() && P(5).Existe()) {
    for (int i = 0; i < k; ++i) {
      // P(1) counts from 0 and the remote groups from 1: with P(1) at 0, P(4) has to be 1 and P(5)
      // anything but 1. A P(1) of k or more is not tested here.
      if (P(1).enumerado == i && (P(4).enumerado != i + 1 || P(5).enumerado == i + 1)) {
        return Falla(m, Texto(TEXTO_ENTORNO("First and second remote Rx current group must be different")));
      }
    }
  }
  if (P(6).Existe() && P(6).enumerado == 0) {
    // With 8 parameters there are two transmit groups and the channel fails only when both are 0;
    // in the shorter form P(6) at 0 is enough.
    const bool sin_tx = n_ != 8 || (P(7).Existe() && P(7).enumerado == 0);
    if (sin_tx) return Falla(m, Texto(TEXTO_ENTORNO("An enabled channel must have assigned different Remote Tx currents groups")));
  }
  return 1;
}

int Comprobacion::PortRxLdc(std::string* m) {
  // There can be a clash only when both channels are enabled.
  if (!P(0).booleano || !P(3).booleano) return 1;
  for (int i : {1, 2}) {
    const int32_t v = P(i).enumerado;
    // 0 never clashes, so both channels may leave a group at 0. With 2 and 0 in the first channel
    // and 0 and 2 in the second, only the shared 2 is reported.
    if (v != 0 && (v == P(4).enumerado || v == P(5).enumerado)) {
      return Falla(m, Texto(TEXTO_ENTORNO("Enabled channels must have assigned different ports and also, different remote Rx "
                            "currents groups")));
    }
  }
  return 1;
}

int Comprobacion::ZonaTransformador(std::string* m) {
  if (!P(0).booleano || !P(1).booleano) return 1;
  // Doubles as the result: still empty after the three tests means that the rule holds. When
  // several flags are set, the last one names the winding in the message.
  std::string prefijo;
  if (P(2).booleano) prefijo = Texto(TEXTO_ENTORNO("HOM1 "));
  if (P(3).booleano) prefijo = Texto(TEXTO_ENTORNO("HOM2 "));
  if (P(4).booleano) prefijo = Texto(TEXTO_ENTORNO("HOM3 "));
  if (prefijo.empty()) return 1;
  return Falla(m, prefijo + Texto(TEXTO_ENTORNO("The neutral differential unit can only be enabled if the transformer in "
                                         "protection zone is enabled and the different ZS Filter windings are also "
                                         "enabled")));
}

int Comprobacion::GruposConexion(std::string* m) {
  const int64_t w = Numero(P(0));
  // In the form with five parameters the rule does not apply when the fifth is 0 or, if that
  // setting does not exist, when the number written as the first parameter is 0.
  if (n_ == 5 && ((P(4).Existe() && P(4).enumerado == 0) || (!P(4).Existe() && w == 0))) return 1;
  // Joins two settings into one case number that decides the parity P(3) must have. P(1) = 1 and
  // P(2) = 2 give 2 + 3 * 1 = 5, which needs an even P(3); P(1) = 2 and P(2) = 0 give 6, which
  // needs an odd one. An index not listed below is refused.
  const int64_t indice = static_cast<int64_t>(P(2).enumerado) + 3 * static_cast<int64_t>(P(1).enumerado);
  const bool par = Trunca(P(3).real) % 2 == 0;
  bool vale = false;
  if (indice == 0 || indice == 4 || indice == 5 || indice == 7) {
    vale = par;
  } else if (indice == 1 || indice == 2 || indice == 3 || indice == 6) {
    vale = !par;
  }
  return vale ? 1 : Falla(m, Texto(TEXTO_ENTORNO("Invalid winding connection groups configuration")));
}

int Comprobacion::Mayor(std::string* m, bool o_igual) {
  // The "or equal" form compares the first setting with all the others, the strict form only with
  // the second. Equal values pass in the former and fail in the latter.
  const int ultimo = o_igual ? n_ - 1 : (n_ >= 2 ? 1 : 0);
  for (int i = 1; i <= ultimo; ++i) {
    if (!P(0).Existe() || !P(i).Existe()) continue;
    const double a = Magnitud(P(0)), b = Magnitud(P(i));
    if (o_igual ? a < b : a <= b) {
      return Falla(m, Formato(TraduceFormato(o_igual ? "%s must be greater or equal than %s"
                                                     : "%s must be greater than %s"),
                              Path(P(0)).c_str(), Path(P(i)).c_str()));
    }
  }
  return 1;
}

int Comprobacion::Ejecuta(std::string* m) {
  // Only the first setting is tested for an empty PC value, and it counts as empty when no table
  // has one. This comes before the dispatch so that no test judges the zeros of an unset value.
  if (n_ > 0 && P(0).Existe() && P(0).nodo->bits_valor_PC == 0) {
    *m = Texto(TEXTO_ENTORNO("Settings value empty"));
    return -1;
  }
  if (Es("CHKNUMPORTS")) return NumPuertos(m);
  // The first port is compared with the second and with up to three optional ones; those others
  // are not compared with each other.
  if (Es("CHKTCPPORT")) {
    if (P(1).real == P(0).real) {
      return Falla(m, Texto(TEXTO_ENTORNO("Different protocols cannot communicate through the same port")));
    }
    for (int i : {2, 3, 4}) {
      if (P(i).Existe() && P(i).real == P(0).real) {
        return Falla(m, Texto(TEXTO_ENTORNO("Different procols cannot communicate through the same port")));
      }
    }
    return 1;
  }
  if (Es("CHKPORTSPEED")) {
    // Both are positions in enumerations: with the protocol at 3, the speed has to be at position
    // 5 or later.
    if (P(0).enumerado == 3 && P(1).enumerado <= 4) {
      return Falla(m, Texto(TEXTO_ENTORNO("The speed of ports configured to use protocol Halvonet, must be higher tahn 9600 bps")));
    }
    return 1;
  }
  if (Es("CHKRECWINDOWFRAME")) {
    if (!P(1).Existe()) return 1;
    const int64_t f = Trunca(P(0).real);
    // The interval in minutes: 01:30 gives 90, a multiple of a frame of 15 but not of 60. An
    // interval of 0 is a multiple of any frame, so the separate t < f test is what refuses it when
    // the frame is positive.
    const int64_t t = int64_t{P(1).horas} * 60 + P(1).minutos;
    // A frame of 0 has 0 as its only multiple: nothing is divided by it.
    const bool multiplo = f == 0 ? t == 0 : t % f == 0;
    if (t < f || !multiplo) {
      return Falla(m, Texto(TEXTO_ENTORNO("The integration interval time must be a multiple value of the windos frame")));
    }
    return 1;
  }
  if (Es("CHKRSTPSETTINGS")) return Rstp(m);
  if (Es("CHKIGINREF")) {
    if (P(0).enumerado == 0 && P(1).booleano) {
      return Falla(m, Formato(TraduceFormato("If module %s is enabled, then IG type must be IG"), Path(P(1)).c_str()));
    }
    return 1;
  }
  if (Es("CHKSENSITIVEGNDCTRATIO")) {
    // 60 is held exactly by a float, so comparing for inequality is sound here.
    if (P(1).booleano && P(0).real != 60.0f) {
      return Falla(m, Texto(TEXTO_ENTORNO("If module EPATRC Sensitive Ground Time Overcurrent is enabled, then the value of the "
                            "Sensitive Gnd CT ratio must be equal to 60")));
    }
    return 1;
  }
  if (Es("CHKVREGBANDS")) return BandasTension(m);
  if (Es("CHKTAPSETTINGS")) {
    const double v0 = P(0).real, v1 = P(1).real, v2 = P(2).real, v3 = P(3).real;
    // The three positions must not decrease, and the last may not pass the end of a range of v0
    // steps that starts at v1. With v0 = 17 and v1 = 1, v3 can reach 17; with v1 = -8 it can reach
    // 8.
    const bool orden = v1 <= v2 && v2 <= v3 && v3 <= static_cast<double>(Trunca(v0)) + v1 - 1;
    return orden ? 1 : Falla(m, Texto(TEXTO_ENTORNO("Incorrect definition of tap band limits")));
  }
  if (Es("CHKTYPEOFOUTPUTAVR")) {
    if (!P(0).booleano && P(1).enumerado != 0) {
      return Falla(m, Texto(TEXTO_ENTORNO("If there is no supervision, the selectable output type must be pulsed, not continuous")));
    }
    return 1;
  }
  if (Es("CHKIREACTCOMPENSATIONIFEXTERNALV")) {
    // Fails when P(0) is not 0 and at least one of the two compensations is in use. The message is
    // then built from the parts that apply, so it can name one or both.
    if (P(0).enumerado == 0 || (!P(1).booleano && P(2).enumerado == 0)) return 1;
    std::string texto = Texto(TEXTO_ENTORNO("Voltage source is external "));
    if (P(1).booleano) texto += Texto(TEXTO_ENTORNO("Circulating current compensation enabled "));
    if (P(2).enumerado != 0) texto += Texto(TEXTO_ENTORNO("Line Drop compensation type R-X "));
    return Falla(m, texto);
  }
  if (Es("CHKSETTINGSWINDING")) return Devanados(m);
  if (Es("CHKGNDWINDINGS")) {
    const int64_t a = Trunca(P(0).real);
    // Compared as whole numbers, so 2.7 and 2.1 clash. 0 is exempt: both may be 0.
    if (a != 0 && a == Trunca(P(1).real)) return Falla(m, Texto(TEXTO_ENTORNO("Ground Winding settings cannot have the same value")));
    return 1;
  }
  if (Es("CHKLDCCHANNELSETTINGS")) return CanalLdc(m);
  if (Es("CHKLDCPORTRXCURRSETTINGS")) return PortRxLdc(m);
  if (Es("CHKTRINZONE")) return ZonaTransformador(m);
  if (Es("CHKSHEDDINGWNGS")) {
    if (P(0).enumerado == 0 && Trunca(P(1).real) == 3) {
      return Falla(m, Texto(TEXTO_ENTORNO("Inconsistent number of total windings and load-shedding windings")));
    }
    return 1;
  }
  if (Es("CHKPHASEDIRFORREFWINDING")) {
    // The first parameter is a number written in the rule, counted from 1, while the setting
    // counts from 0: "2" matches a value of 1. On a match this is the reference winding and its
    // directions are free; otherwise each setting from the third on must be 0.
    if (n_ < 3 || P(1).enumerado == Numero(P(0)) - 1) return 1;
    for (int i = 2; i < n_; ++i) {
      if (P(i).enumerado != 0) {
        return Falla(m, Texto(TEXTO_ENTORNO("The settings related to the Phase IOC Direction and Phase TOC Direction can only be "
                              "defined in the reference Winding, in the rest of Windings these settins have to be "
                              "set to None")));
      }
    }
    return 1;
  }
  if (Es("CHKCXGROUPCONFIGURATION")) return GruposConexion(m);
  if (Es("CHKNWNGSINREFCHANNELS")) {
    if (P(0).enumerado == 0 && P(1).enumerado >= 2) {
      return Falla(m, Texto(TEXTO_ENTORNO("The reference winding must be one of the available windings")));
    }
    return 1;
  }
  if (Es("CHKNWNGSINCHANNELS") || Es("CHKNWNGSINGNDCHANNELS")) {
    // The unit to judge is the last parameter of either form, so P(2) is the unit in the short
    // form and a winding setting in the long one.
    const Parametro& u = n_ <= 3 ? P(2) : P(3);
    const int32_t a = P(0).enumerado, b = P(1).enumerado;
    bool falla;
    if (Es("CHKNWNGSINCHANNELS")) {
      falla = a == 0 && b == 0 && (n_ <= 3 || P(2).enumerado == 0);
    } else if (n_ <= 3) {
      falla = a == 1 || b != 0;
    } else {
      // In the long ground form a single shape is accepted: a at 0, b at 0 and P(2) other than 0.
      falla = !(a < 1 && b == 0 && P(2).enumerado != 0);
    }
    // An unsuitable winding configuration is an error only while the unit is enabled.
    if (falla && u.booleano) {
      return Falla(m, Formato(TraduceFormato("Unit %s cannot be enabled with the current winding configuration"),
                              Path(u).c_str()));
    }
    return 1;
  }
  if (Es("CHKNWNGSINCHANNELSGRP")) {
    const int32_t a = P(0).enumerado, b = P(1).enumerado, c = P(2).enumerado;
    // a at 0 asks for nothing, a at 1 needs b other than 0, and a at 2 needs both b and c other
    // than 0.
    if (a != 0 && (b == 0 || (a == 2 && c == 0))) {
      return Falla(m, Texto(TEXTO_ENTORNO("The total numbr of windings must be consistent with the current windings configuration")));
    }
    return 1;
  }
  if (Es("CHKSTATICROUTESETTINGS")) {
    if (!P(0).Existe() || !P(1).Existe()) return 1;
    // The destination may have no bit outside its mask: under a mask of FFFFFF00H, a last byte of
    // 5 leaves 05H and fails, while a last byte of 0 passes. Both values were loaded with the
    // first byte highest, so their bits line up.
    if ((P(0).direccion & ~P(1).direccion) != 0) {
      return Falla(m, Formato(TraduceFormato("IP %s out mask range %s"), Path(P(0)).c_str(), Path(P(1)).c_str()));
    }
    return 1;
  }
  if (Es("ISGREATERTHANOREQUALTO")) return Mayor(m, true);
  if (Es("ISGREATERTHAN")) return Mayor(m, false);
  // A rule name not known here passes, so it does not block the other checks. Names match exactly,
  // upper case included.
  return 1;
}

// Into the caller's buffer; a message cut at its end loses whole characters,
// never half of one (paths carry accented group names).
void CopiaMensaje(char* destino, const std::string& texto) {
  if (destino == nullptr) return;
  std::size_t n = texto.size();
  if (n >= TAM_MENSAJE_RELACIONADOS) {
    // The cut moves back while the first byte left out is a UTF-8 continuation byte. If a two-byte
    // letter straddles the limit, the cut lands on its first byte and the whole letter is dropped.
    // Reading texto[n] is valid because n is below the text's size here.
    n = TAM_MENSAJE_RELACIONADOS - 1;
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(destino, texto.data(), n);
  destino[n] = '\0';
}

}  // namespace

int CompruebaAjustesRelacionados(const VALIDACION_RELACIONADA* p_val, GRUPO_AJUSTES* p_raiz, char* mensaje) {
  // Cleared first, so a passed or null rule leaves an empty message. A buffer, when given, must
  // hold TAM_MENSAJE_RELACIONADOS bytes.
  CopiaMensaje(mensaje, "");
  if (p_val == nullptr) return 1;
  Comprobacion c(*p_val, p_raiz);
  std::string texto;
  const int r = c.Ejecuta(&texto);
  if (r != 1) CopiaMensaje(mensaje, texto);
  return r;
}

bool ValidaAjustesRelacionados(LOGICAL_DEVICE* p_LD, std::vector<std::string>* errores) {
  // A device without rules counts as valid.
  if (p_LD == nullptr || p_LD->p_validaciones == nullptr) return true;
  bool todo_bien = true;
  for (int32_t i = 0; i < p_LD->n_validaciones; ++i) {
    const VALIDACION_RELACIONADA& v = p_LD->p_validaciones[i];
    char mensaje[TAM_MENSAJE_RELACIONADOS];
    const int r = CompruebaAjustesRelacionados(&v, p_LD->p_grp_ajs, mensaje);
    if (r == 1) continue;
    todo_bien = false;
    // An empty setting is reported without the rule's name, and the rules after it are not run, so
    // the list of errors may be incomplete in this case.
    if (r < 0) {
      if (errores != nullptr) errores->push_back(Formato(TraduceFormato("ERROR: %s"), mensaje));
      break;
    }
    const std::string nombre(v.nombre, strnlen(v.nombre, sizeof v.nombre));
    // With no list to fill, the walk still runs and only the returned value tells the outcome.
    if (errores != nullptr) errores->push_back(Formato(TraduceFormato("ERROR %s: %s"), nombre.c_str(), mensaje));
  }
  return todo_bien;
}
