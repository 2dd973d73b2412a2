/*
 * Builds the texts that describe a setting and where it sits in the tree. TextoInfoAjuste wraps
 * the setting as an element for TextoInfoItemAjuste, which gets the limits or options by type from
 * TextoTipo and, in the internal view, has TextoInterno put the model data in front.
 * TextoLimitesAjuste starts from that text and replaces it for the types that have a plain form.
 * tipo_aj decides which typed pointer of inf_adic is read, so inf_adic.p has to be checked first.
 * Nothing is kept between calls; the view mode is asked from ValoresFormateados each time.
 */
#include "model/texto_info_ajuste.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <string_view>

#include "comms/sesiones.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/condicionados.h"
#include "model/cid_tk.h"
#include "model/logical_device.h"
#include "model/predicados.h"
#include "model/tipos.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/unidades.h"
#include "model/rasgos_arbol.h"
#include "platform/text_encoding.h"

namespace {

// The settings list stops adding options once its text passes this length,
// and with more options than kMaxOpcionesConTexto shows only their values.
constexpr std::size_t kMaxTextoOpciones = 200;
constexpr int32_t kMaxOpcionesConTexto = 16;

std::string Decimal(int decimales, float valor) {
  std::string t;
  DecimalATexto(t, decimales, valor);
  return t;
}

std::string Entero(int32_t valor) {
  std::string t;
  EnteroATexto(t, valor);
  return t;
}

std::string Limites(const std::string& min, const std::string& max, const std::string& inc, const std::string& def) {
  return Formato("min=%s, max=%s, inc=%s, def=%s", min.c_str(), max.c_str(), inc.c_str(), def.c_str());
}

std::string LimitesDecimales(const LIMITES_FLOAT& lim) {
  return Limites(Decimal(lim.num_decs, lim.val_inf), Decimal(lim.num_decs, lim.val_sup),
                 Decimal(lim.num_decs, lim.incr), Decimal(lim.num_decs, lim.val_def));
}

const char* NoEditable() {
  return Traduce("(No editable/no enviable)");
}

// Null stands for three cases at once: no device, no session, or a session without its internal
// part. Callers must test it before reading the connection data.
const SESION_INT* SesionInt(const NODO_AJUSTE* a) {
  if (a->p_LD == nullptr || a->p_LD->p_ses == nullptr) return nullptr;
  return a->p_LD->p_ses->p_ses_int;
}

// Settings of a device with no line (emulation, or no session at all) can be
// changed freely: no device restarts and no modem link is in the way.
bool SinLinea(const NODO_AJUSTE* a) {
  const SESION_INT* ses = SesionInt(a);
  return ses == nullptr || ses->tipo == SES_EMULACION;
}

bool PorModem(const NODO_AJUSTE* a) {
  const SESION_INT* ses = SesionInt(a);
  return ses != nullptr && ses->datos_com.tipo_de_Comunicacion == COM_MODEM;
}

// The order of the tests sets the text. Without a line only the 'K' attribute hides the limits;
// with one, either 'K' or a modem link leaves just the not-editable notice, and what remains shows
// the restart warning directly in front of the limits.
std::string TextoFactorDeFloat(const NODO_AJUSTE* a) {
  const ADIC_FLOAT* r = a->inf_adic.p_adic_float;
  const bool k = TieneAtributo(r->atributos, 'K');
  if (SinLinea(a)) return k ? NoEditable() : LimitesDecimales(r->lim);
  if (k || PorModem(a)) return NoEditable();
  return std::string(Traduce("(Provoca rearranque en el equipo)")) + LimitesDecimales(r->lim);
}

// Minimum, maximum and default are multiplied by the factor of the PC copy, while the increment is
// written as stored. With a factor of 2, limits 1 to 5, increment 0.1 and default 3 read min=2.0,
// max=10.0, inc=0.1, def=6.0 at one decimal. DFLOAT_CON_FAC_RG_FIX uses 1.0, so its range stays as
// stored.
std::string TextoFloatConFactor(NODO_AJUSTE* a) {
  const ADIC_FLOAT_FAC* r = a->inf_adic.p_adic_float_fac;
  const int decimales = DameDecimalesAjusteConFactor(a);
  const double f = a->tipo_aj == DFLOAT_CON_FAC ? static_cast<double>(DameFactorAjuste(a, LOCAL)) : 1.0;
  return Formato("min=%01.*f, max=%01.*f, inc=%01.*f, def=%01.*f", decimales, r->lim.val_inf * f, decimales,
                 r->lim.val_sup * f, decimales, static_cast<double>(r->lim.incr), decimales, r->lim.val_def * f);
}

std::string TextoDosUnidades(const NODO_AJUSTE* a, const LIMITES_FLOAT (&lim)[2], const char (&unids)[2][96]) {
  const LISTA_UNIDADES* lista = a->p_LD != nullptr ? a->p_LD->p_unidades : nullptr;
  std::string texto;
  for (int u = 0; u < 2; ++u) {
    const std::string unidad = DameTextoUnidad(Campo(unids[u]).c_str(), lista);
    const LIMITES_FLOAT& l = lim[u];
    texto += Formato("[%d]%s: min=%s,max=%s,inc=%s,def=%s.   ", u, unidad.c_str(),
                     Decimal(l.num_decs, l.val_inf).c_str(), Decimal(l.num_decs, l.val_sup).c_str(),
                     Decimal(l.num_decs, l.incr).c_str(), Decimal(l.num_decs, l.val_def).c_str());
  }
  return texto;
}

std::string TextoEnum(const ADIC_ENUM* r, bool listas_completas) {
  std::string texto;
  const bool solo_valores = !listas_completas && r->num_ops > kMaxOpcionesConTexto;
  for (int32_t i = 0; r->p_ops_enum != nullptr && i < r->num_ops; ++i) {
    // The length is tested before an option is added, so the text can pass the limit by one
    // option: at 200 bytes one more goes in, at 201 the list ends. listas_completas does not lift
    // this.
    if (texto.size() > kMaxTextoOpciones) break;
    const OPCION_ENUM& op = r->p_ops_enum[i];
    texto += solo_valores ? Formato("%d, ", op.valor) : Formato("%d=%s, ", op.valor, Campo(op.texto).c_str());
  }
  // The default is looked up among all the options, so a list cut short does not keep its text
  // from being found.
  std::string def;
  DameTextoOpcion(def, r->p_ops_enum, r->num_ops, r->val_def);
  return texto + Formato("def=%s ", def.c_str());
}

// Each unit has its own options, count and default, all taken with the same index u. The option
// texts go through TraduceDato and are listed without their values, and no length limit applies.
// Options A and B read "(A, B, ). ", with the separator kept after the last one.
std::string TextoEnumUnidBit(const NODO_AJUSTE* a) {
  const ADIC_ENUM_UNIDBIT* r = a->inf_adic.p_adic_dword_enum_UNIDBIT;
  const LISTA_UNIDADES* lista = a->p_LD != nullptr ? a->p_LD->p_unidades : nullptr;
  std::string texto;
  for (int u = 0; u < 2; ++u) {
    const std::string unidad = DameTextoUnidad(Campo(r->unids[u]).c_str(), lista);
    std::string def;
    DameTextoOpcion(def, r->p_ops_enum[u], r->num_ops[u], r->val_def[u]);
    texto += Formato("[%d]%s: def=%s,(", u, unidad.c_str(), def.c_str());
    for (int32_t i = 0; r->p_ops_enum[u] != nullptr && i < r->num_ops[u]; ++i) {
      const std::string opcion = Campo(r->p_ops_enum[u][i].texto);
      texto += TraduceDato(opcion.c_str());
      texto += ", ";
    }
    texto += "). ";
  }
  return texto;
}

// Singles out one setting of one device kind by its exact acronym. strcmp reads up to the
// terminator, so acro_aju must be a terminated string; a setting without device does not match.
bool EsDe(const NODO_AJUSTE* a, const char* acro, int32_t tipo_equipo) {
  return a->p_LD != nullptr && a->p_LD->tipo_equipo == tipo_equipo && std::strcmp(a->acro_aju, acro) == 0;
}

// The factor settings a scaled setting's limits depend on, for the internal
// view.
std::string TextoParteFactor(const NODO_AJUSTE* a) {
  const ADIC_FLOAT_FAC* r = a->inf_adic.p_adic_float_fac;
  std::string t = Formato("val_fac=%f, ", static_cast<double>(r->factor));
  t += Formato("num_ajs_fac=%d, ", r->num_facs);
  // The count is printed as stored but at most four acronyms are read: a num_facs of 6 prints 6
  // and lists four, and a negative one lists none.
  for (int32_t k = 0; k < std::clamp<int32_t>(r->num_facs, 0, 4); ++k) {
    t += '(';
    t += Campo(r->acros_facs[k]);
    t += ')';
  }
  t += ",";
  t += Formato("num_ajs_fac_div=%d, ", r->num_divs);
  for (int32_t k = 0; k < std::clamp<int32_t>(r->num_divs, 0, 4); ++k) {
    t += '(';
    t += Campo(r->acros_divs[k]);
    t += ')';
  }
  return t + ",";
}

// The text of the setting's type alone, as the normal view shows it (the
// scaled settings carry their factor part in the internal view).
std::string TextoTipo(NODO_AJUSTE* a, bool listas_completas) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  switch (a->tipo_aj) {
    case DBOOL: {
      const ADIC_BOOL* r = i.p_adic_bool;
      const std::string t0 = Campo(r->texto_0);
      const std::string t1 = Campo(r->texto_1);
      return Formato("%d=%s, %d=%s, def=%s", 0, t0.c_str(), 1, t1.c_str(), (r->val_def == 0 ? t0 : t1).c_str());
    }
    case DFLOAT: {
      const ADIC_FLOAT* r = i.p_adic_float;
      return TieneAtributo(r->atributos, 'K') ? std::string(NoEditable()) : LimitesDecimales(r->lim);
    }
    case DFACTOR_DE_FLOAT:
      return TextoFactorDeFloat(a);
    case DFACTOR_DE_FLOAT_CON_SELECTOR: {
      const std::string limites = LimitesDecimales(i.p_adic_float_selector->lim);
      return SinLinea(a) ? limites : NoEditable() + limites;
    }
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      // The factor part is added here and not in TextoInterno, so it follows the type number and
      // stands right before the limits.
      return (ValoresFormateados() == 0 ? TextoParteFactor(a) : std::string()) + TextoFloatConFactor(a);
    case DFLOAT_CON_UNIDBIT:
      return TextoDosUnidades(a, i.p_adic_float_UNIDBIT->lim, i.p_adic_float_UNIDBIT->unids);
    case DFLOAT_CON_UNID3FASES:
      return TextoDosUnidades(a, i.p_adic_float_UNID3FASES->lim, i.p_adic_float_UNID3FASES->unids);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return TextoEnum(i.p_adic_dword_enum, listas_completas);
    case DOS8XASCII: {
      const ADIC_OS8XASCII* r = i.p_adic_OS8XAscii;
      // strnlen keeps the read inside the array when the default fills it and leaves no
      // terminator.
      const std::string def =
          platform::FileTextToUtf8(std::string_view(r->val_def, strnlen(r->val_def, sizeof r->val_def)));
      return Formato("Max cars=%d, def=%s", r->long_max - 1, def.c_str());
    }
    case DHHMM00: {
      const ADIC_HHMM* r = i.p_adic_hhmm;
      const char* rango = EsDe(a, "IAJSMINTR", TIPO_SEF) ? Traduce("hh:mm (00:01 - 24:00)")
                                                        : Traduce("hh:mm (00:00 - 24:00)");
      return std::string(rango) + Formato(", def=%02d:%02d", r->hora, r->minuto);
    }
    case DINT32: {
      const ADIC_INT32* r = i.p_adic_int32;
      // For this one setting the maximum is worked out by TextoMaximoOsciloInt32 and val_sup is
      // passed over. TextoLimitesAjuste makes the same choice, so a change here belongs there too.
      const std::string max =
          EsDe(a, "IAJSOSCCICPF", TIPO_XUM) ? TextoMaximoOsciloInt32(a) : Entero(r->val_sup);
      return Limites(Entero(r->val_inf), max, Entero(r->incr), Entero(r->val_def));
    }
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK: {
      const uint8_t* d = i.p_adic_dir_ip->val_def;
      return Formato("Format=ddd.ddd.ddd.ddd, def=%d.%d.%d.%d; ", d[0], d[1], d[2], d[3]);
    }
    case DDIR_MAC: {
      const ADIC_DIR_MAC* r = i.p_adic_dir_mac;
      const auto mac = [](const uint8_t* m) {
        return Formato("%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
      };
      return "min=" + mac(r->mac_min) + "; Max=" + mac(r->mac_max) + "; def=" + mac(r->mac_def);
    }
    case DDWORDENUM_CON_UNIDBIT:
      return TextoEnumUnidBit(a);
    default:  // DDWORDENUM_MED, DDWORDENUM_SEN, DBITS, DBITSIMPLE, DMASCS, the logic settings
      return {};
  }
}

// The internal view puts the model's own data for the setting in front of
// the type text: what it conditions, the acronyms its unit or options follow,
// and its type number.
std::string TextoInterno(const NODO_AJUSTE* a, const std::string& texto_tipo) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  std::string t;
  if (a->condiciona_ajustes8KVE) {
    const NODO_AJUSTE* primero =
        a->num_ajustes_condicionados8KVE > 0 ? a->p_ajustes_condicionados8KVE[0] : nullptr;
    // The string made by Campo lives until the whole expression ends, so its c_str() stays valid
    // during the call to Formato. Keeping such a pointer for a later statement would leave it
    // dangling.
    t += Formato("n_a_c=%d(%s,...); ", a->num_ajustes_condicionados8KVE,
                 primero != nullptr ? Campo(primero->acro_aju).c_str() : "");
  }
  switch (a->tipo_aj) {
    case DFLOAT_CON_UNIDBIT:
      t += Formato("a_u_b=%s; ", Campo(i.p_adic_float_UNIDBIT->acro_unid_bit).c_str());
      break;
    case DFLOAT_CON_UNID3FASES:
      t += Formato("a_u_3f=%s; a_u_cans=%s; ", Campo(i.p_adic_float_UNID3FASES->acro_base_fases).c_str(),
                   Campo(i.p_adic_float_UNID3FASES->acro_base_num).c_str());
      break;
    case DDWORDENUM_CON_UNIDBIT:
      t += Formato("a_u_b=%s; ", Campo(i.p_adic_dword_enum_UNIDBIT->acro_unid_bit).c_str());
      break;
    case DDWORDENUM_MED:
      t += Formato("MA=%s, n_ops=%d, ", Campo(i.p_adic_dword_enum_Med->clases).c_str(),
                   i.p_adic_dword_enum_Med->num_ops);
      break;
    case DDWORDENUM_SEN:
      t += Formato("SN=%s, TIPOS=%s, n_ops=%d, ", Campo(i.p_adic_dword_enum_Sen->clases_1).c_str(),
                   Campo(i.p_adic_dword_enum_Sen->clases_2).c_str(), i.p_adic_dword_enum_Sen->num_ops);
      break;
    default:
      break;
  }
  return t + Formato("tp=%d; %s", a->tipo_aj, texto_tipo.c_str());
}

}  // namespace

std::string TextoInfoItemAjuste(const ELEM_AGR& elemento, bool listas_completas) {
  // The kind must be known before the cast below, since p is an untyped pointer.
  if (elemento.tipo != D_AJUSTE || elemento.p == nullptr) return {};
  auto* a = static_cast<NODO_AJUSTE*>(elemento.p);
  // TextoTipo and TextoInterno read the typed pointers without a check of their own; this one
  // covers them.
  if (a->inf_adic.p == nullptr) return {};
  const std::string texto = TextoTipo(a, listas_completas);
  return ValoresFormateados() != 0 ? texto : TextoInterno(a, texto);
}

std::string TextoInfoAjuste(NODO_AJUSTE* p_ajuste, int32_t /*ind_tabla*/, bool listas_completas) {
  return TextoInfoItemAjuste(ELEM_AGR{D_AJUSTE, p_ajuste}, listas_completas);
}

std::string TextoLimitesAjuste(NODO_AJUSTE* p_ajuste) {
  // This text stands for the types the switch leaves alone, DDWORDENUM_RESET among them; for a
  // null setting or one without its record it is empty.
  std::string texto = TextoInfoAjuste(p_ajuste, 0, false);
  if (p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr) {
    NODO_AJUSTE* a = p_ajuste;
    const INF_ADIC_AJUSTE& i = a->inf_adic;
    switch (a->tipo_aj) {
      case DBOOL: {
        const ADIC_BOOL* r = i.p_adic_bool;
        texto = Formato("%s, %s, %d", Campo(r->texto_0).c_str(), Campo(r->texto_1).c_str(), r->val_def == 0 ? 0 : 1);
        break;
      }
      case DINT32: {
        const ADIC_INT32* r = i.p_adic_int32;
        const std::string max =
            EsDe(a, "IAJSOSCCICPF", TIPO_XUM) ? TextoMaximoOsciloInt32(a) : Entero(r->val_sup);
        texto = Formato("%s, %s, %s, %s", Entero(r->val_inf).c_str(), max.c_str(), Entero(r->incr).c_str(),
                        Entero(r->val_def).c_str());
        break;
      }
      case DFLOAT: {
        const ADIC_FLOAT* r = i.p_adic_float;
        const LIMITES_FLOAT& l = r->lim;
        // Here 'K' adds the notice in front of the values with no comma between, where the
        // information text shows the notice alone.
        texto = TieneAtributo(r->atributos, 'K') ? std::string(NoEditable()) : std::string();
        texto += Formato("%s, %s, %s, %s", Decimal(l.num_decs, l.val_inf).c_str(), Decimal(l.num_decs, l.val_sup).c_str(),
                         Decimal(l.num_decs, l.incr).c_str(), Decimal(l.num_decs, l.val_def).c_str());
        break;
      }
      case DOS8XASCII:
        // A length of 0 or less is written as 1. The "X" is a fixed text, not the setting's
        // default.
        texto = Formato("%d,\"X\"", std::max<int32_t>(i.p_adic_OS8XAscii->long_max, 1));
        break;
      case DBYTEENUM:
      case DWORDENUM:
      case DDWORDENUM: {
        const ADIC_ENUM* r = i.p_adic_dword_enum;
        // The default's value and the option count come first, then value and text of each option
        // with no cut by length. Default 2 with options 1=A and 2=B gives "2,2,1,A,2,B".
        texto = Formato("%d,%d", r->val_def, r->num_ops);
        for (int32_t k = 0; r->p_ops_enum != nullptr && k < r->num_ops; ++k) {
          texto += Formato(",%d,%s", r->p_ops_enum[k].valor, Campo(r->p_ops_enum[k].texto).c_str());
        }
        break;
      }
      default:
        break;
    }
  }
  // Plain vowels for readers that take the listing as ASCII.
  static constexpr std::pair<std::string_view, char> kSinAcento[] = {
      {"\xC3\xA1", 'a'}, {"\xC3\xA9", 'e'}, {"\xC3\xAD", 'i'}, {"\xC3\xB3", 'o'}, {"\xC3\xBA", 'u'}};
  // Each accented vowel is two bytes in UTF-8 and becomes one letter, so the text shrinks as it is
  // walked. The search goes on at pos + 1, just after the letter put in. Capitals with accents and
  // other letters are left as they are.
  for (const auto& [acento, letra] : kSinAcento) {
    for (std::size_t pos = texto.find(acento); pos != std::string::npos; pos = texto.find(acento, pos + 1)) {
      texto.replace(pos, acento.size(), 1, letra);
    }
  }
  return texto;
}

std::string TextoInfoAdicionalAjuste(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return {};
  if (ValoresFormateados() == 0) {
    const NODO_AJUSTE* a = p_ajuste;
    std::string t = a->p_cid_tk != nullptr ? Formato("fun=%d, 61850", a->p_cid_tk->func_conv) : std::string();
    t += Formato("acro_aju=%s, acro_Texto_data_aj=%s, Texto_data_aj=%s, acro_Unids_data_aj=%s,",
                 Campo(a->acro_aju).c_str(), Campo(a->texto_prf).c_str(), Campo(a->texto).c_str(),
                 Campo(a->acro_unids).c_str());
    // Each value mask has one bit per table, written in hexadecimal: values in tables 0 and 2 give
    // 05.
    return t + Formato("pres_loc=%02X, pres_rem=%02X, diff_r_l=%02X", a->bits_valor_PC, a->bits_valor_rele,
                       a->bits_diff);
  }
  const int32_t tabla = DameTablaActualAjuste(p_ajuste);
  std::string local;
  DameTextoUnidadesAjuste(local, p_ajuste, tabla, LOCAL);
  if (!EsAjusteCondicionado8KVE(p_ajuste->tipo_aj)) return local;
  // The two copies can hold different units, which is why both are asked for. The device's text is
  // written first although it is obtained second.
  std::string remoto;
  DameTextoUnidadesAjuste(remoto, p_ajuste, tabla, REMOTO);
  return remoto + "," + local;
}

bool EsAjusteDialogable(int32_t tipo_aj) {
  // The logic blocks have form views of their own; every other known type
  // is edited in the list.
  switch (tipo_aj) {
    case DEDS:
    case DSDS:
    case DLEDS:
    case DSDSLEDS:
    case DEDS8KVE: return true;
    default:
      if (!EsTipoAjuste(tipo_aj)) SWITCH_FALLIDO();
      return false;
  }
}

// ruta comes by value and grows at its front while the loop climbs. From group c under b under a
// it becomes "c", "b\c" and "a\b\c"; with "x" given it starts as "c\x". While it is empty no
// separator is added. A null group returns ruta unchanged.
std::string DameRutaAgrupacionAjustes(const GRUPO_AJUSTES* p_grp, bool con_equipo, std::string ruta) {
  const GRUPO_AJUSTES* ultimo = nullptr;
  // The tree is at most a few levels deep; the bound keeps a broken parent
  // chain from looping.
  for (int n = 0; p_grp != nullptr && n < 256; ++n, p_grp = p_grp->p_padre) {
    const std::string texto = Campo(p_grp->texto_agr);
    ruta = ruta.empty() ? texto : texto + "\\" + ruta;
    ultimo = p_grp;
  }
  // The session and device go in front of the path itself, one separator
  // between them.
  if (con_equipo && ultimo != nullptr && ultimo->p_LD != nullptr) DamePathElemento(ultimo->p_LD, &ruta);
  return ruta;
}

// The setting's own text seeds the path. A setting without group gives just that text, even with
// con_equipo, since the device is reached through its groups.
std::string DameRutaAjuste(const NODO_AJUSTE* p_ajuste, bool con_equipo) {
  if (p_ajuste == nullptr) return std::string();
  return DameRutaAgrupacionAjustes(p_ajuste->p_grp_aju, con_equipo, Campo(p_ajuste->texto));
}
