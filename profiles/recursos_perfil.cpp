/*
 * Reads the blocks of a device profile's text into records from the C allocator, and writes the
 * signal table of a profile out as tab-separated text. The readers come in pairs: the form with a
 * path opens the file and passes the stream to the other form, which finds the block and reads it
 * line by line. The stream and the line and field counters go by reference through the readers, so
 * messages can name the place. A failed read gives null and releases what was built so far. The
 * release functions at the end free the inner arrays and leave the record itself to its owner.
 */
#include "profiles/recursos_perfil.h"

#include <cstdio>
#include <cstring>

#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/nodos.h"
#include "platform/text_encoding.h"
#include "profiles/campos_perfil.h"
#include "profiles/servicios_protocolo.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

constexpr int32_t kMaxNumero16 = 65535;
// The largest int32_t, so a mask or value from the text can set bits 0 to 30 and is never negative
// before its cast to uint32_t.
constexpr int32_t kMaxMascara = 2147483647;
// Limit applied to a unit range's name and its text before each is copied into its field.
constexpr std::size_t kMaxCaracteresUnidad = 41;
constexpr std::size_t kMaxCaracteresAcroFileSet = 9;

// A signal class letter with the key of its text; the key is translated only when the defaults are
// copied into a block.
struct GrupoDefecto {
  char clase;
  const char* clave;
};
// Every letter from A to Z appears once, so with these groups in place a signal with a capital
// class letter passes CompruebaClasesSeniales.
const GrupoDefecto kGruposDefecto[kNumGruposSenialesDefecto] = {
    {'A', TEXTO_DATOS("MsgP_SigGrp_ProtectionPickupOutput")},
    {'B', TEXTO_DATOS("MsgP_SigGrp_Button")},
    {'C', TEXTO_DATOS("MsgP_SigGrp_Configuration")},
    {'D', TEXTO_DATOS("MsgP_SigGrp_ProtectionTripOutput")},
    {'E', TEXTO_DATOS("MsgP_SigGrp_PhysicalDigitalInput")},
    {'F', TEXTO_DATOS("MsgP_SigGrp_VirtualDigitalInput")},
    {'G', TEXTO_DATOS("MsgP_SigGrp_VirtualDigitalOutput")},
    {'H', TEXTO_DATOS("MsgP_SigGrp_ModuleEnableControl")},
    {'I', TEXTO_DATOS("MsgP_SigGrp_MaskedTripSignal")},
    {'J', TEXTO_DATOS("MsgP_SigGrp_EnablingCommand")},
    {'K', TEXTO_DATOS("MsgP_SigGrp_RepositionCommand")},
    {'L', TEXTO_DATOS("MsgP_SigGrp_PhysicalLED")},
    {'M', TEXTO_DATOS("MsgP_SigGrp_BreakerControl")},
    {'N', TEXTO_DATOS("MsgP_SigGrp_TableOfSettings")},
    {'O', TEXTO_DATOS("MsgP_SigGrp_CommandSequence")},
    {'P', TEXTO_DATOS("MsgP_SigGrp_GenericProtectionOutput")},
    {'Q', TEXTO_DATOS("MsgP_SigGrp_LogicInputToProtection")},
    {'R', TEXTO_DATOS("MsgP_SigGrp_UnitXXXEnabled")},
    {'S', TEXTO_DATOS("MsgP_SigGrp_PhysicalDigitalOutput")},
    {'T', TEXTO_DATOS("MsgP_SigGrp_Automatons")},
    {'U', TEXTO_DATOS("MsgP_SigGrp_SychronismUnitSignals")},
    {'V', TEXTO_DATOS("MsgP_SigGrp_ValidityDigitalInput")},
    {'W', TEXTO_DATOS("MsgP_SigGrp_HarmonicLockAndSaturationDetector")},
    {'X', TEXTO_DATOS("MsgP_SigGrp_Others")},
    {'Y', TEXTO_DATOS("MsgP_SigGrp_AlarmAndErrorSignal")},
    {'Z', TEXTO_DATOS("MsgP_SigGrp_SignalTo0")},
};

// An array of n zeroed records, none for 0; a failed allocation is reported
// with the text given.
template <class T>
bool NuevaTabla(T*& p, int32_t n, const char* asercion) {
  // Cleared before anything can fail, so the owning record never holds a stray pointer when the
  // release functions run over it.
  p = nullptr;
  // An empty table is a success with a null pointer; the callers' loops over n then do nothing.
  if (n <= 0) return true;
  p = NuevoRegistro<T>(static_cast<std::size_t>(n));
  if (p != nullptr) return true;
  ASERCION_TEXTO(false, asercion);
  return false;
}

// A one-letter field written as a text: its first character, blank when the
// field is empty.
bool LeeLetra(CFlujoTexto& f, char& letra, int& linea, int& campo, int modo) {
  std::string t;
  if (!LeeTextoPrc(f, t, linea, campo, modo)) return false;
  letra = t.empty() ? ' ' : t[0];
  return true;
}

// Tests the prefix only; whether valid digits follow is left to CogeEntero.
bool EmpiezaPor0x(const std::string& t) {
  return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
}

// A count that opens a section, read on a line of its own.
bool LeeCuenta(CFlujoTexto& f, int32_t& n, int32_t maximo, int& linea) {
  // The count starts a new line, so the field number starts again at 1.
  int campo = 1;
  return LeeCampoEntero(f, n, 0, maximo, linea, campo, MODO_SIGUIENTE_LINEA);
}

// The further part of a signal line of class 'A' or 'D': up to two texts,
// each a number in "0x" form (the first or the second number) or the
// acronym; the rest of the line is skipped.
bool LeeParteSenialAD(CFlujoTexto& f, REC_SEN& s, int& linea, int& campo) {
  // The place of the text picks the number it fills, even when the other text is the acronym. With
  // the texts ABC and 0x0012, ABC goes to acronimo, num_rel_1 stays -1 and num_rel_2 becomes 18.
  int32_t* numeros[2] = {&s.num_rel_1, &s.num_rel_2};
  for (int i = 0; i < 2; ++i) {
    const int hay = HayParteOpcional(f, linea, campo);
    if (hay < 0) return false;
    // The line may end after none or one of the two texts, which is not an error.
    if (hay == 0) break;
    std::string t;
    if (!LeeTextoPrc(f, t, linea, campo, MODO_NADA)) return false;
    if (!EmpiezaPor0x(t)) {
      // Both texts may lack the prefix; the second then overwrites the acronym of the first.
      CopiaTextoCampo(s.acronimo, t);
    } else if (!CogeEntero(t.c_str(), *numeros[i], 0, kMaxNumero16, 0, true)) {
      // The number is taken from a text already read, so its line and field are reported here.
      AvisoLineaCampo(linea, campo);
      return false;
    }
  }
  return SaltaRestoLinea(f, linea, campo);
}

// Reads one signal line: two numbers, two one-letter fields and the class letter. The class then
// decides how the rest is read: 'A' and 'D' have their own further part, other classes may carry
// an acronym in a fileSet profile, and whatever else follows is skipped.
bool LeeSenial(CFlujoTexto& f, REC_SEN& s, bool fileset, int& linea) {
  int campo = 1;
  std::string t;
  if (!LeeCampoEntero(f, s.num_sen_univ, 0, kMaxNumero16, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, s.num_sen_part, 0, kMaxNumero16, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  if (!LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR)) return false;
  // An empty field gives a zero character here, not the blank that LeeLetra gives.
  s.conect_sen = t.empty() ? '\0' : t[0];
  if (!LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR)) return false;
  s.nivel_pulso = t.empty() ? '\0' : t[0];
  if (LeeCampoCaracter(f, s.clase_sen, linea, campo, MODO_NADA) == 0) return false;
  // 0 is a valid related number, so the zeroed record is not enough to say "none"; -1 does. It is
  // set before the branch on the class, so signals of every class have it.
  s.num_rel_1 = -1;
  s.num_rel_2 = -1;
  if (s.clase_sen == 'A' || s.clase_sen == 'D') return LeeParteSenialAD(f, s, linea, campo);
  // Only fileSet profiles have this optional acronym, and it closes the line. Without it the rest
  // of the line is skipped as in the plain form.
  if (fileset) {
    const int hay = HayParteOpcional(f, linea, campo);
    if (hay < 0) return false;
    if (hay == 1) {
      if (!LeeTextoPrc(f, t, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
      platform::TruncateUtf8(t, kMaxCaracteresAcroFileSet);
      CopiaTextoCampo(s.acronimo, t);
      return true;
    }
  }
  return SaltaRestoLinea(f, linea, campo);
}

// Reads one magnitude line and then its options, one per line. A failure leaves the record partly
// filled but consistent, since the caller releases the whole block.
bool LeeMagnitud(CFlujoTexto& f, REC_MAG& m, TablaTraducciones* p_trd, bool fileset, int& linea) {
  int campo = 1;
  if (!LeeCampoEntero(f, m.num_univ, 0, kMaxNumero16, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, m.num_part, 0, kMaxNumero16, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  // The line holds no text for the magnitude: it is looked up by the universal number just read,
  // so that field has to come first.
  CopiaTextoCampo(m.texto, TraducePorIndice(m.num_univ, TRD_MAGNITUD, p_trd));
  if (!LeeCampoEntero(f, m.tipo_mag, 0, 100, linea, campo, MODO_SEPARADOR)) return false;
  // The range 0 to 100 lets other numbers through, but only these three kinds are accepted;
  // another one fails the whole block.
  if (m.tipo_mag != MENTERO && m.tipo_mag != MFLOAT && m.tipo_mag != MFLOAT_DIST) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  int32_t num_ops = 0;
  if (!LeeTextoPrc(f, m.unidades, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoDecimal(f, m.factor, 0.001f, 1000000.0f, linea, campo, MODO_SEPARADOR) ||
      !LeeLetra(f, m.mod_arg, linea, campo, MODO_SEPARADOR) || !LeeLetra(f, m.fase, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, m.num_decs, 0, 100, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  // A fileSet profile adds an identifier after the option count, so the field that ends the line
  // differs between the two forms.
  if (fileset) {
    if (!LeeCampoEntero(f, num_ops, 0, 100, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, m.identificador, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  } else if (!LeeCampoEntero(f, num_ops, 0, 100, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  if (!NuevaTabla(m.p_ops, num_ops, "p_rec_mags_aux->p_ops != NULL")) return false;
  // Set only once the array exists, so LiberaRecMags is never given a count without its array.
  m.num_ops = num_ops;
  for (int32_t i = 0; i < num_ops; ++i) {
    OPCION_MAG& op = m.p_ops[i];
    std::string t;
    campo = 1;
    if (!LeeCampoEntero(f, op.valor, 0, 1000, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, t, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    CopiaTextoCampo(op.texto, TraduceCadena(t.c_str(), TRD_DATOS, p_trd));
  }
  return true;
}

// Reads one command: a line with acronym and text, a count and its options one per line, then a
// count and its states, each with text, mask and value.
bool LeeMando(CFlujoTexto& f, REC_MANDO& r, TablaTraducciones* p_trd, int& linea) {
  int campo = 1;
  std::string t;
  if (!LeeTextoPrc(f, r.acro, linea, campo, MODO_SEPARADOR) || !LeeTextoPrc(f, t, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  CopiaTextoCampo(r.texto, TraduceCadena(t.c_str(), TRD_DATOS, p_trd));
  int32_t num_opciones = 0;
  if (!LeeCuenta(f, num_opciones, MAX_OPCIONES_MANDO, linea)) return false;
  for (int32_t i = 0; i < num_opciones; ++i) {
    campo = 1;
    if (!LeeTextoPrc(f, r.opciones[i], linea, campo, MODO_SIGUIENTE_LINEA)) return false;
    // Counts the options really read, so after a failure the record never claims one that is
    // missing.
    r.num_opciones = i + 1;
  }
  int32_t num_estados = 0;
  if (!LeeCuenta(f, num_estados, 256, linea)) return false;
  if (!NuevaTabla(r.estados_mando, num_estados, "p_rec_mandos_aux->estados_mando != NULL")) return false;
  r.num_estados = num_estados;
  // Only the bits of the options defined count in a mask, and only the bits
  // of its mask in a value.
  const uint32_t bits_opciones = (num_opciones >= 32) ? 0xFFFFFFFFu : ((1u << num_opciones) - 1u);
  for (int32_t i = 0; i < num_estados; ++i) {
    ESTADO_MANDO& e = r.estados_mando[i];
    int32_t mascara = 0;
    int32_t valor = 0;
    campo = 1;
    if (!LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, mascara, 0, kMaxMascara, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, valor, 0, kMaxMascara, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    CopiaTextoCampo(e.texto, TraduceCadena(t.c_str(), TRD_DATOS, p_trd));
    // With 3 options bits_opciones is 7: a mask of 13 becomes 5, and a value of 6 under that mask
    // becomes 4. From 32 options on all bits are kept, because shifting a 32-bit number by 32 is
    // undefined.
    e.mascara = static_cast<uint32_t>(mascara) & bits_opciones;
    e.valor = static_cast<uint32_t>(valor) & e.mascara;
  }
  return true;
}

// The first field of the next line of the optional sections: 1 when it is the
// block's end line, 0 when it opens a section (its text given), -1 on
// failure.
int LeeInicioSeccion(CFlujoTexto& f, std::string& t, int& linea, int& campo) {
  // The text must be taken before its meaning is known: a '[' starts the end line, anything else
  // is the count of a section. That is why the section readers receive their count as a text and
  // do not read it themselves.
  campo = 1;
  if (!LeeTextoPrc(f, t, linea, campo, MODO_NADA)) return -1;
  if (!t.empty() && t[0] == '[') return 1;
  return SaltaRestoLinea(f, linea, campo) ? 0 : -1;
}

// A section count given as a text of its own.
bool CuentaSeccion(const std::string& t, int32_t& n, int linea, int campo) {
  // Accepts 0 to kMaxElementosRecursos; the position for the message is the one the caller passes.
  if (CogeEntero(t.c_str(), n, 0, kMaxElementosRecursos, 0, true)) return true;
  AvisoLineaCampo(linea, campo);
  return false;
}

// Reads the units, each one opening with a line that holds its number of ranges, followed by one
// line per range with name, text and factor.
bool LeeRangosUnidades(CFlujoTexto& f, const std::string& cuenta, LISTA_UNIDADES& lista, int& linea, int campo) {
  int32_t n = 0;
  if (!CuentaSeccion(cuenta, n, linea, campo)) return false;
  if (!NuevaTabla(lista.p_unidades, n, "p_unidades != NULL")) return false;
  lista.num_unidades = n;
  for (int32_t g = 0; g < n; ++g) {
    UNIDAD_TRAMOS& u = lista.p_unidades[g];
    int32_t num_tramos = 0;
    campo = 1;
    // At least one range is required, so a unit with 0 fails the block.
    if (!LeeCampoEntero(f, num_tramos, 1, MAX_TRAMOS_UNIDAD, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
    for (int32_t i = 0; i < num_tramos; ++i) {
      tramo_unidad& tr = u.tramos[i];
      std::string t;
      campo = 1;
      if (!LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR)) return false;
      platform::TruncateUtf8(t, kMaxCaracteresUnidad);
      CopiaTextoCampo(tr.nombre, t);
      if (!LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR)) return false;
      platform::TruncateUtf8(t, kMaxCaracteresUnidad);
      CopiaTextoCampo(tr.texto, t);
      if (!LeeCampoDecimal(f, tr.factor, 1e-28f, 1e27f, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
      // Grows with each complete range, so the count covers only ranges whose factor was read.
      u.num_tramos = i + 1;
    }
  }
  return true;
}

// Each line gives a universal number and the unit text that replaces the one of that magnitude. It
// works on p_rec_mags, so the magnitudes must have been read before.
bool LeeUnidadesSustituidas(CFlujoTexto& f, const std::string& cuenta, CAB_BLOQUE_PRC_RECURSOS* p, int& linea,
                            int campo) {
  int32_t n = 0;
  if (!CuentaSeccion(cuenta, n, linea, campo)) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t univ = 0;
    std::string unidad;
    campo = 1;
    if (!LeeCampoEntero(f, univ, 0, kMaxNumero16, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, unidad, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    // Only the first magnitude with the number is changed. A number that no magnitude has is
    // passed over without a message, and when two lines name the same number the later one stands.
    for (int32_t k = 0; k < p->n_rec_mags; ++k) {
      if (p->p_rec_mags[k].num_univ == univ) {
        CopiaTextoCampo(p->p_rec_mags[k].unidades, unidad);
        break;
      }
    }
  }
  return true;
}

// Reads the profile's own signal groups, a class letter and a text per line. A count of 0 is
// accepted and leaves the table empty, which LeeRecursos may then fill with the defaults.
bool LeeGruposSeniales(CFlujoTexto& f, const std::string& cuenta, CAB_BLOQUE_PRC_RECURSOS* p,
                       TablaTraducciones* p_trd, int& linea, int campo) {
  int32_t n = miatoi(__FILE__, __LINE__, cuenta.c_str());
  if (n < 0 || n > kMaxElementosRecursos) {
    // Reported as any count out of range.
    CogeEntero(cuenta.c_str(), n, 0, kMaxElementosRecursos, 0, true);
    AvisoLineaCampo(linea, campo);
    return false;
  }
  if (!NuevaTabla(p->p_grupos_sens, n, "p_grupos_sens != NULL")) return false;
  p->n_grupos_sens = n;
  for (int32_t i = 0; i < n; ++i) {
    GRUPO_SENIALES& g = p->p_grupos_sens[i];
    std::string t;
    campo = 1;
    if (LeeCampoCaracter(f, g.clase_sen, linea, campo, MODO_SEPARADOR) == 0 ||
        !LeeTextoPrc(f, t, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    // When the translation is missing or blank, the text as read is kept, so a translation never
    // blanks a group's text.
    const char* traducido = TraduceCadena(t.c_str(), TRD_DATOS, p_trd);
    CopiaTextoCampo(g.texto_clase_sen, traducido == nullptr || SoloBlancos(traducido) ? t.c_str() : traducido);
  }
  return true;
}

// Overwrites the table pointer without freeing it, so the caller must have released any earlier
// table.
bool PonGruposDefecto(CAB_BLOQUE_PRC_RECURSOS* p) {
  if (!NuevaTabla(p->p_grupos_sens, kNumGruposSenialesDefecto, "p_grupos_sens != NULL")) return false;
  p->n_grupos_sens = kNumGruposSenialesDefecto;
  for (int32_t i = 0; i < kNumGruposSenialesDefecto; ++i) {
    p->p_grupos_sens[i].clase_sen = kGruposDefecto[i].clase;
    CopiaTextoCampo(p->p_grupos_sens[i].texto_clase_sen, TraduceDato(kGruposDefecto[i].clave));
  }
  return true;
}

// Every signal's class letter must be among the groups' letters.
bool CompruebaClasesSeniales(const CAB_BLOQUE_PRC_RECURSOS* p) {
  // Stops at the first signal whose letter has no group, names it by class and universal number in
  // the message, and so fails the block. A block without signals passes.
  for (int32_t i = 0; i < p->n_rec_sens; ++i) {
    const REC_SEN& s = p->p_rec_sens[i];
    bool hallada = false;
    for (int32_t g = 0; g < p->n_grupos_sens && !hallada; ++g) hallada = p->p_grupos_sens[g].clase_sen == s.clase_sen;
    if (!hallada) {
      MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("Tipo de senial no válida: clase_sen=%c, num_sen_univ=%04x"),
                          s.clase_sen, static_cast<unsigned>(s.num_sen_univ));
      return false;
    }
  }
  return true;
}

// Fills the block in the order of the file: signals, magnitudes, four counters, commands and the
// optional sections. Each count is stored only after its table is allocated, because
// LiberaRecursosCfg goes by these counts when a later line fails.
bool LeeRecursos(CFlujoTexto& f, CAB_BLOQUE_PRC_RECURSOS* p, TablaTraducciones* p_trd, bool fileset, int& linea) {
  int32_t n = 0;
  if (!LeeCuenta(f, n, kMaxElementosRecursos, linea)) return false;
  if (!NuevaTabla(p->p_rec_sens, n, "p_rec_sens != NULL")) return false;
  p->n_rec_sens = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeSenial(f, p->p_rec_sens[i], fileset, linea)) return false;
  }

  if (!LeeCuenta(f, n, kMaxElementosRecursos, linea)) return false;
  if (!NuevaTabla(p->p_rec_mags, n, "p_rec_mags != NULL")) return false;
  p->n_rec_mags = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeMagnitud(f, p->p_rec_mags[i], p_trd, fileset, linea)) return false;
  }

  // The four counters stand on two lines of two: the first pass fills 0 and 1, the second 2 and 3.
  for (int i = 0; i < 4; i += 2) {
    int campo = 1;
    if (!LeeCampoEntero(f, p->contadores[i], 0, kMaxElementosRecursos, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, p->contadores[i + 1], 0, kMaxElementosRecursos, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  }

  if (!LeeCuenta(f, n, kMaxElementosRecursos, linea)) return false;
  if (!NuevaTabla(p->p_rec_mandos, n, "p_rec_mandos != NULL")) return false;
  p->n_rec_mandos = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeMando(f, p->p_rec_mandos[i], p_trd, linea)) return false;
  }

  // The sections after the commands may be left out; the block's end line
  // closes them.
  std::string t;
  // Sections are told apart by position alone, so a later one needs the earlier ones present: a
  // profile with groups but no unit ranges or replaced units writes a count of 0 for each of those
  // two.
  int campo = 1;
  int fin = LeeInicioSeccion(f, t, linea, campo);
  if (fin == 0) {
    if (!LeeRangosUnidades(f, t, p->unidades, linea, campo)) return false;
    fin = LeeInicioSeccion(f, t, linea, campo);
  }
  if (fin == 0) {
    if (!LeeUnidadesSustituidas(f, t, p, linea, campo)) return false;
    fin = LeeInicioSeccion(f, t, linea, campo);
  }
  // Nothing is read after the groups, so the line that follows them is not checked.
  if (fin == 0 && !LeeGruposSeniales(f, t, p, p_trd, linea, campo)) return false;
  if (fin < 0) return false;

  // With a translation table the defaults and the class check are left out; n_grupos_sens then
  // still tells a missing section (-1) from an empty one (0).
  if (p_trd != nullptr) return true;
  // Covers both the missing section (-1) and one with a count of 0.
  if (p->n_grupos_sens <= 0) {
    std::free(p->p_grupos_sens);
    p->p_grupos_sens = nullptr;
    if (!PonGruposDefecto(p)) return false;
  }
  // Has to come last, since the groups it compares with may have just been filled in from the
  // defaults.
  return CompruebaClasesSeniales(p);
}

// Numbers the lines of the blocks whose messages count from their header.
UBICACION_BLOQUE DesdeCabecera(UBICACION_BLOQUE bloque) {
  bloque.linea = 1;
  return bloque;
}

// The settings of an entry: a count (0 to maximo) and, when it is not 0, a
// separator and the items, the last one ending the line.
template <class Lector>
bool LeeListaLinea(CFlujoTexto& f, int32_t& num, int32_t maximo, int& linea, int& campo, Lector lector) {
  // Read without asking for a separator, because what follows depends on the value: nothing needed
  // after 0, a separator before the first item otherwise.
  if (!LeeCampoEntero(f, num, 0, maximo, linea, campo, MODO_NADA)) return false;
  if (num == 0) return SaltaRestoLinea(f, linea, campo);
  if (!CogeSeparador(f, linea, campo)) return false;
  for (int32_t k = 0; k < num; ++k) {
    // With 2 items the first is read up to a separator and the second up to the end of the line,
    // so a missing or surplus item is noticed by the field reader.
    if (!lector(k, k + 1 < num ? MODO_SEPARADOR : MODO_SIGUIENTE_LINEA)) return false;
  }
  return true;
}

// Shared by the blocks that are just a count and one line per entry. T must have num and
// p_entradas, and lector reads one entry into a zeroed record.
template <class T, class Lector>
T* LeeBloqueSimple(CFlujoTexto& f, UBICACION_BLOQUE bloque, int32_t maximo, const char* asercion, Lector lector) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return nullptr;
  T* p = NuevoRegistro<T>();
  if (p == nullptr) {
    ASERCION_TEXTO(false, asercion);
    return nullptr;
  }
  // Holds the block while it is being read, so the early returns below need no release of their
  // own; release() hands it to the caller at the end.
  BloqueRecursos<T> guarda(p);
  int32_t n = 0;
  if (!LeeCuenta(f, n, maximo, linea)) return nullptr;
  if (!NuevaTabla(p->p_entradas, n, asercion)) return nullptr;
  p->num = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!lector(f, p->p_entradas[i], linea)) return nullptr;
  }
  return guarda.release();
}

// Reads a state's acronym, a count up to 4 and that many pairs of flag and setting. The fields X,
// 2, 1, A, 0, B give the state X with flags 1 and 0 and the settings A and B.
bool LeeEntradaConcatenados(CFlujoTexto& f, ESTADO_CONCATENADO& e, int& linea) {
  int campo = 1;
  if (!LeeTextoPrc(f, e.acro_estado, linea, campo, MODO_SEPARADOR)) return false;
  return LeeListaLinea(f, e.num_ajustes, 4, linea, campo, [&](int32_t k, int modo) {
    int32_t flag = 0;
    // A flag never ends the line: its acronym follows, and only that one takes the mode handed in.
    if (!LeeCampoEntero(f, flag, 0, 1, linea, campo, MODO_SEPARADOR)) return false;
    e.flags[k] = static_cast<uint8_t>(flag);
    return LeeTextoPrc(f, e.acros_ajustes[k], linea, campo, modo);
  });
}

// The kind decides what follows it: nothing for 0, a text and a number for 2, and only a number
// for 1, 3 and 4.
bool LeeEntradaFileSet(CFlujoTexto& f, ENTRADA_FILESET& e, int& linea) {
  int campo = 1;
  if (!LeeTextoPrc(f, e.codigo, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, e.acro_ajuste, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, e.conversion, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, e.tipo, 0, 4, linea, campo, MODO_NADA)) {
    return false;
  }
  // Stored in capitals, so later comparisons need not care how the profile writes it.
  AMayusculas(e.conversion);
  if (e.tipo == 0) return SaltaRestoLinea(f, linea, campo);
  if (!CogeSeparador(f, linea, campo)) return false;
  if (e.tipo == 2 && !LeeTextoPrc(f, e.texto, linea, campo, MODO_SEPARADOR)) return false;
  return LeeCampoEntero(f, e.numero, 0, kMaxNumero16, linea, campo, MODO_SIGUIENTE_LINEA);
}

// Reads a validation's name and up to 24 setting acronyms, all of them stored in capitals.
bool LeeEntradaRelacionada(CFlujoTexto& f, VALIDACION_RELACIONADA& e, int& linea) {
  int campo = 1;
  if (!LeeTextoPrc(f, e.nombre, linea, campo, MODO_SEPARADOR)) return false;
  AMayusculas(e.nombre);
  return LeeListaLinea(f, e.num_ajustes, 24, linea, campo, [&](int32_t k, int modo) {
    if (!LeeTextoPrc(f, e.acros[k], linea, campo, modo)) return false;
    AMayusculas(e.acros[k]);
    return true;
  });
}

// The stream lives only during the call, so lector must not return anything that refers to it. A
// file that cannot be opened gives null, just like a failed read.
template <class T, class Lector>
T* ConFichero(const std::string& path, Lector lector) {
  CFlujoTexto f;
  if (!f.Abre(path)) return nullptr;
  return lector(f);
}

}  // namespace

CAB_BLOQUE_PRC_RECURSOS* LeeBloqueRecursos(CFlujoTexto& f, UBICACION_BLOQUE bloque, TablaTraducciones* p_trd,
                                           bool fileset) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return nullptr;
  auto* p = NuevoRegistro<CAB_BLOQUE_PRC_RECURSOS>();
  if (p == nullptr) {
    ASERCION_TEXTO(false, "p_cab_RECURSOS != NULL");
    return nullptr;
  }
  // Marks the groups section as not read; the zeroed record alone would look like a section with a
  // count of 0.
  p->n_grupos_sens = -1;
  if (!LeeRecursos(f, p, p_trd, fileset, linea)) {
    // The inner arrays go first, since their pointers are in the record freed next.
    LiberaRecursosCfg(p);
    std::free(p);
    return nullptr;
  }
  return p;
}

CAB_BLOQUE_PRC_RECURSOS* LeeBloqueRecursos(const std::string& path, UBICACION_BLOQUE bloque,
                                           TablaTraducciones* p_trd, bool fileset) {
  return ConFichero<CAB_BLOQUE_PRC_RECURSOS>(
      path, [&](CFlujoTexto& f) { return LeeBloqueRecursos(f, bloque, p_trd, fileset); });
}

CAB_ESTADOS_CONCATENADOS* LeeEstadosConcatenados(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  // The location goes on unchanged here, while the fileSet and related-settings blocks start their
  // line numbers at 1.
  return LeeBloqueSimple<CAB_ESTADOS_CONCATENADOS>(f, bloque, kMaxElementosRecursos,
                                                   "p_cab_ESTADOS_CONCATENADOS != NULL", LeeEntradaConcatenados);
}

CAB_ESTADOS_CONCATENADOS* LeeEstadosConcatenados(const std::string& path, UBICACION_BLOQUE bloque) {
  return ConFichero<CAB_ESTADOS_CONCATENADOS>(path, [&](CFlujoTexto& f) { return LeeEstadosConcatenados(f, bloque); });
}

CAB_BLOQUE_PRC_FILESET* LeeBloqueFileSet(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  return LeeBloqueSimple<CAB_BLOQUE_PRC_FILESET>(f, DesdeCabecera(bloque), kMaxEntradasFileSet,
                                                 "p_CAB_BLOQUE_PRC_FILESET != NULL", LeeEntradaFileSet);
}

CAB_BLOQUE_PRC_FILESET* LeeBloqueFileSet(const std::string& path, UBICACION_BLOQUE bloque) {
  return ConFichero<CAB_BLOQUE_PRC_FILESET>(path, [&](CFlujoTexto& f) { return LeeBloqueFileSet(f, bloque); });
}

CAB_BLOQUE_PRC_RELATEDSETTINGS* LeeRelatedSettings(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  return LeeBloqueSimple<CAB_BLOQUE_PRC_RELATEDSETTINGS>(f, DesdeCabecera(bloque), kMaxEntradasFileSet,
                                                         "p_CAB_BLOQUE_PRC_RELATEDSETTINGS != NULL",
                                                         LeeEntradaRelacionada);
}

CAB_BLOQUE_PRC_RELATEDSETTINGS* LeeRelatedSettings(const std::string& path, UBICACION_BLOQUE bloque) {
  return ConFichero<CAB_BLOQUE_PRC_RELATEDSETTINGS>(path,
                                                    [&](CFlujoTexto& f) { return LeeRelatedSettings(f, bloque); });
}

// Unlike the other blocks the result is a C++ object owned by the unique_ptr, so it must not be
// given to free; a failed read destroys it.
std::unique_ptr<TablaTraducciones> LeeBloqueTextos(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return nullptr;
  auto tabla = std::make_unique<TablaTraducciones>(true);
  if (!tabla->LeeFicheroDatos(f, linea)) return nullptr;
  return tabla;
}

std::unique_ptr<TablaTraducciones> LeeBloqueTextos(const std::string& path, UBICACION_BLOQUE bloque) {
  CFlujoTexto f;
  if (!f.Abre(path)) return nullptr;
  return LeeBloqueTextos(f, bloque);
}

// The signal table's file in the work folder.
const platform::WorkFileName kSenialesXls("seniales.xls");

// Skips the four tables ahead of the signals, collects number and acronym of each signal and
// writes them to the work folder, replacing the previous table.
bool ExportaSenialesXls(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  bloque.linea = 0;
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return false;
  // The texts, magnitude, event and unit tables come first.
  for (int tabla = 0; tabla < 4; ++tabla) {
    int32_t n = 0;
    if (!LeeCuenta(f, n, kMaxElementosRecursos, linea)) return false;
    for (int32_t i = 0; i < n; ++i) {
      // One line per element is passed over without looking at its fields.
      if (!SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, 1)) return false;
    }
  }
  int32_t n = 0;
  if (!LeeCuenta(f, n, kMaxElementosRecursos, linea)) return false;

  std::string texto = "\nNº SEÑAL UNIV.\tACRÓNIMO\t\n**xxxx-ddddd**\t********\t\n";
  // A bad line ends the reading but not the export: the rows before it are still written, and the
  // answer is false.
  bool completo = true;
  char numero_texto[32];
  for (int32_t i = 0; i < n; ++i) {
    int32_t numero = 0;
    std::string t;
    int campo = 1;
    // The same text is read three times on purpose: the two fields after the number are only
    // passed over, and the fourth, the acronym, stays in t.
    if (!LeeCampoEntero(f, numero, 0, 1000000, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR) || !LeeTextoPrc(f, t, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, t, linea, campo, MODO_NADA)) {
      completo = false;
      break;
    }
    // The number appears in hexadecimal and in decimal: 300 gives 012c-00300. The limit of 1000000
    // gives f4240-1000000, which still fits the buffer.
    std::snprintf(numero_texto, sizeof numero_texto, "%04x-%05d\t", static_cast<unsigned>(numero), numero);
    texto += numero_texto + t + "\t\n";
    if (!SaltaRestoLinea(f, linea, campo)) {
      completo = false;
      break;
    }
  }

  std::string bytes;
  // Line ends are widened after the conversion, when each character is a single byte and a '\n'
  // can only be a line end.
  for (char c : platform::Utf8ToCp1252(texto)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const std::string path = DirectorioTrabajo() + kSenialesXls.pattern();
  platform::ReplacingWrite copia;
  if (copia.Open(path) < 0) {
    ASERCION_TEXTO(false, "fp_xxx != NULL");
    return false;
  }
  // The new file is committed only if all bytes were written; completo is tested last so that a
  // partial table is committed too.
  return copia.Write(bytes) && copia.Commit() && completo;
}

bool ExportaSenialesXls(const std::string& path, UBICACION_BLOQUE bloque) {
  CFlujoTexto f;
  if (!f.Abre(path)) return false;
  return ExportaSenialesXls(f, bloque);
}

// Frees only the array, because the list may be a member of a resource block and not an allocation
// of its own. Clearing the fields lets it be called twice.
void LiberaListaUnidades(LISTA_UNIDADES* p) {
  if (p == nullptr) return;
  std::free(p->p_unidades);
  p->p_unidades = nullptr;
  p->num_unidades = 0;
}

void LiberaRecursosCfg(CAB_BLOQUE_PRC_RECURSOS* p) {
  if (p == nullptr) return;
  // Takes the count because each magnitude owns its options array; the commands below own their
  // states likewise. The counts must therefore still hold here and are cleared only at the end.
  LiberaRecMags(p->n_rec_mags, p->p_rec_mags);
  std::free(p->p_rec_sens);
  std::free(p->p_grupos_sens);
  LiberaRecMandos(p->n_rec_mandos, p->p_rec_mandos);
  LiberaListaUnidades(&p->unidades);
  p->p_rec_mags = nullptr;
  p->p_rec_sens = nullptr;
  p->p_grupos_sens = nullptr;
  p->p_rec_mandos = nullptr;
  p->n_rec_mags = 0;
  p->n_rec_sens = 0;
  p->n_rec_mandos = 0;
}

// Its entries hold their texts and flags in place, so freeing the one array is enough; the record
// itself stays with the caller.
void LiberaEstadosConcatenados(CAB_ESTADOS_CONCATENADOS* p) {
  if (p == nullptr) return;
  std::free(p->p_entradas);
  p->p_entradas = nullptr;
  p->num = 0;
}

// Same contract as LiberaEstadosConcatenados: null is accepted and the record is left empty, not
// freed.
void LiberaBloqueFileSet(CAB_BLOQUE_PRC_FILESET* p) {
  if (p == nullptr) return;
  std::free(p->p_entradas);
  p->p_entradas = nullptr;
  p->num = 0;
}

void LiberaRelatedSettings(CAB_BLOQUE_PRC_RELATEDSETTINGS* p) {
  if (p == nullptr) return;
  std::free(p->p_entradas);
  p->p_entradas = nullptr;
  p->num = 0;
}
