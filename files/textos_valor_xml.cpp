/*
 * Turns the stored bytes of a setting's PC copy into display text, choosing the conversion by the
 * setting's type. TextoValorAjusteXML finds the setting through AjusteXML, answers the logic
 * blocks with a fixed text, turns away types and tables it cannot show, and only then takes the
 * value's pointer and hands it to TextoDeBytes. TieneTextoDeBytes and the switch in TextoDeBytes
 * list the same types, so a new type has to be added to both. A true result means that the type
 * has a display text, not that the text is filled.
 */
#include "files/textos_valor_xml.h"

#include <cstring>
#include <string_view>

#include "core/avisos.h"
#include "files/motor_xml.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/validadores.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::size_t kTamTextoOs8x = 128;

// The option text of a value when the list has it; otherwise the report and
// no text.
void TextoOpcionXML(std::string& texto, const OPCION_ENUM* ops, int32_t num_ops, int32_t valor,
                    const char* asercion) {
  // The option is fetched into a separate string, so a failed search leaves texto as the caller
  // had it, which is empty when the call comes through TextoValorAjusteXML.
  std::string opcion;
  if (DameTextoOpcion(opcion, ops, num_ops, valor)) {
    texto = std::move(opcion);
  } else {
    ASERCION_TEXTO(false, asercion);
  }
}

// An enumeration's value in the width its copy keeps it.
int32_t ValorEnum(const uint8_t* p, int32_t tipo) {
  // The width matters: reading four bytes for a one-byte enumeration would mix the bytes that
  // follow into the value, and no option would match it properly.
  if (tipo == DBYTEENUM) return p[0];
  if (tipo == DWORDENUM) return Lee16(p);
  return LeeEntero32(p);
}

// The text of a value that the type shows from its bytes.
void TextoDeBytes(std::string& texto, NODO_AJUSTE* a, int32_t t, const uint8_t* p) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  // The type decides which pointer of inf_adic is followed, so each case must use the member that
  // belongs to its own type.
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      if (p[0] == 0) {
        texto = Campo(i.p_adic_bool->texto_0);
      } else if (p[0] == 1) {
        texto = Campo(i.p_adic_bool->texto_1);
      } else {
        ASERCION_TEXTO(false, "FALSE");
      }
      return;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      // These four types share one option list and differ in width, which ValorEnum settles from
      // the type.
      TextoOpcionXML(texto, i.p_adic_dword_enum->p_ops_enum, i.p_adic_dword_enum->num_ops,
                     ValorEnum(p, a->tipo_aj), "i != p_adic_dword_enum->num_ops");
      return;
    case DDWORDENUM_MED:
      TextoOpcionXML(texto, i.p_adic_dword_enum_Med->p_ops_enum, i.p_adic_dword_enum_Med->num_ops, LeeEntero32(p),
                     "i != p_adic_dword_enum_Med->num_ops");
      return;
    case DDWORDENUM_SEN:
      TextoOpcionXML(texto, i.p_adic_dword_enum_Sen->p_ops_enum, i.p_adic_dword_enum_Sen->num_ops, LeeEntero32(p),
                     "i != p_adic_dword_enum_Sen->num_ops");
      return;
    case DDWORDENUM_CON_UNIDBIT:
      // No option list is passed here: the callee gets the setting and the table and finds the
      // text from them.
      DameTextoOpcionUnidBit(texto, a, t, LOCAL, LeeEntero32(p));
      return;
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      texto = Formato("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
      return;
    case DDIR_MAC:
      texto = Formato("%02X-%02X-%02X-%02X-%02X-%02X", p[0], p[1], p[2], p[3], p[4], p[5]);
      return;
    case DHHMM00:
      // One byte for the hours and one for the minutes, each padded to two digits: 7 and 5 give
      // "07:05".
      texto = Formato("%02d:%02d", p[0], p[1]);
      return;
    case DINT32:
      EnteroATexto(texto, LeeEntero32(p));
      return;
    case DOS8XASCII: {
      // A full slot has no terminator: the text ends with the slot. The
      // document is UTF-8 whatever the device sent.
      const auto* c = reinterpret_cast<const char*>(p);
      texto = platform::FileTextToUtf8(std::string_view(c, strnlen(c, kTamTextoOs8x)));
      return;
    }
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      DecimalATexto2(texto, i.p_adic_float->lim.num_decs, LeeRealAjuste(p));
      return;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      DecimalATexto2(texto, i.p_adic_float_selector->lim.num_decs, LeeRealAjuste(p));
      return;
    case DFLOAT_CON_UNIDBIT:
      // The number of decimals is looked up for table t, so it must be the same table that p was
      // taken from.
      DecimalATexto2(texto, static_cast<int>(DameLimiteAjusteUnidBit(a, t, LOCAL, T_NUM_DECS)), LeeRealAjuste(p));
      return;
    case DFLOAT_CON_UNID3FASES:
      DecimalATexto2(texto, static_cast<int>(DameLimiteAjusteUnid3Fases(a, t, LOCAL, T_NUM_DECS)),
                     LeeRealAjuste(p));
      return;
    // With three decimals, 1.5 is shown as "1.500".
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      // Scaled values keep their zeros: the decimals say the scale.
      texto = Formato("%01.*f", DameDecimalesAjusteConFactor(a), static_cast<double>(LeeRealAjuste(p)));
      return;
    // TextoValorAjusteXML does not get here, since it asks TieneTextoDeBytes first; a type added
    // only to that list would end here, giving a true result with an empty text.
    default:
      return;
  }
}

// Asked before the value's pointer is taken, so a type left out here gives false with nothing
// read, even if TextoDeBytes has a case for it.
bool TieneTextoDeBytes(int32_t tipo) {
  switch (tipo) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_CON_UNIDBIT:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDIR_MAC:
    case DHHMM00:
    case DINT32:
    case DOS8XASCII:
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return true;
    default:
      return false;
  }
}

}  // namespace

NODO_AJUSTE* AjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo) {
  int32_t stat = -1;
  // The result is an untyped pointer and stat tells what it points to, so the cast below is valid
  // only when stat is D_AJUSTE.
  void* p_result = BuscaElementoLD(p_LD, acronimo, &stat);
  // A null result passes this check, so an unknown acronym is reported once, by the next one, and
  // not as a wrong kind too.
  ASERCION_TEXTO(p_result == nullptr || stat == D_AJUSTE, "stat == D_AJUSTE");
  ASERCION_TEXTO(p_result != nullptr, "p_result != NULL");
  return p_result != nullptr && stat == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p_result) : nullptr;
}

bool TextoValorAjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t tabla, const void* /*valor*/,
                         std::string& texto) {
  texto.clear();
  // Only -1 is turned into table 0; another negative number, such as -2, is kept, reported and
  // refused further down.
  const int32_t t = tabla == -1 ? 0 : tabla;
  NODO_AJUSTE* a = AjusteXML(p_LD, acronimo);
  ASERCION_TEXTO(t >= 0, "NumeroDeTabla >= 0");
  // The upper bound applies only when the device has tables: with n_tablas at 4, tables 0 to 3
  // pass.
  const bool hay_tablas = p_LD != nullptr && p_LD->n_tablas > 0;
  ASERCION_TEXTO(!hay_tablas || t < p_LD->n_tablas, "NumeroDeTabla < p_aj->p_LD->n_tablas");
  if (a == nullptr) return false;
  switch (a->tipo_aj) {
    // These types are answered before the table is judged, so they give true even with a table
    // that was just reported.
    case DEDS:
    case DSDSLEDS:
    case DEDS8KVE:
      // The logic is shown in its own elements, never as one value.
      texto = "********";
      return true;
    default:
      break;
  }
  if (!TieneTextoDeBytes(a->tipo_aj)) return false;
  // Nothing is read for a table the setting has no copy of.
  if (t < 0 || (hay_tablas && t >= p_LD->n_tablas) || a->inf_adic.p == nullptr) return false;
  // By now inf_adic.p is known not to be null, which TextoDeBytes relies on when it follows the
  // type's details without a test of its own.
  const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
  if (p == nullptr) return false;
  TextoDeBytes(texto, a, t, p);
  return true;
}
