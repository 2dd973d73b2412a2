/*
 * Turns the remote description of a setting or status element into diagnostic text, and settles
 * the active table value once per device. The setting texts share one path: Descripcion fetches a
 * DESC_AJUSTE_P30 through the device's session, and each public function formats the fields it
 * needs or returns its own fallback when that fails. Status elements take their text from their
 * own reference data first and ask the device layer otherwise. NormalizaTablaCID stands apart and
 * works on state kept in the active table's data.
 */
#include "sessions/textos_ajuste_remoto.h"

#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/valores_estado.h"
#include "profiles/perfil_procome.h"
#include "sessions/preguntas_dispositivo.h"

namespace {

// Gives null when the device or its session wrapper is missing. The callers here pass that null on
// without checking it.
SESION_INT* SesionDe(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// On false the contents of d must not be used: with a null setting or device it is left untouched,
// and the callers declare it uninitialised. On true, p_aju and p_aju->p_LD are known to be
// non-null, which the callers rely on.
bool Descripcion(const NODO_AJUSTE* p_aju, DESC_AJUSTE_P30* d) {
  if (p_aju == nullptr || p_aju->p_LD == nullptr) return false;
  *d = DESC_AJUSTE_P30{};
  return GetDeviceTipoDatoAjuste(d, p_aju->acro_aju, p_aju->p_LD->clave_LD, SesionDe(p_aju->p_LD));
}

std::string NombreTipoRemoto(const DESC_AJUSTE_P30& d) {
  DESC_DATO_REMOTO r;
  r.IDTipoDatoRemoto = d.IDTipoDatoRemoto;
  // Copies the full size of r.texto, so d.texto must be at least as large. The final byte is then
  // forced to zero in case the source fills the field.
  std::memcpy(r.texto, d.texto, sizeof r.texto);
  r.texto[sizeof r.texto - 1] = '\0';
  std::string texto;
  int32_t codigo = 0;
  // Only a name for a row: a read missing many settings of an unknown type
  // must not open a box for each.
  DameTamTipoDatoRemoto(texto, &codigo, r, false);
  return texto;
}

std::string Campo(const char* t, std::size_t tam) {
  // A fixed-size field may be full and have no terminator, so the length is bounded by the field.
  // Four bytes holding "ABCD" give "ABCD", while "AB" followed by zeros gives "AB".
  return std::string(t, strnlen(t, tam));
}

}  // namespace

std::string DameTextoTipoRemotoAjuste(const NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d;
  if (!Descripcion(p_aju, &d)) return Traduce("No disponible");
  const int32_t local = NumSenialRemotoALocal(d.n_suceso, p_aju->p_LD);
  // The local signal number is printed twice, in hexadecimal and in decimal: 26 shows as
  // (0X001a,26), and -1 as (0Xffffffff,-1).
  return Formato("tipo_remoto=%s,c=%03u, g=%03u, o=%03u, u=%03u, off=%d, n_r=%d, i_b=%d, n_s_loc=(0X%04x,%d), par=%s",
                 NombreTipoRemoto(d).c_str(), d.conjunto, d.grupo, d.orden, d.unidad, static_cast<int>(d.offset),
                 static_cast<int>(d.num_reg), static_cast<int>(d.ind_bit), static_cast<unsigned>(local),
                 static_cast<int>(local), Campo(d.parametros, sizeof d.parametros).c_str());
}

std::string DameTextoConjuntoGrupoOrdenAjuste(const NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d;
  if (!Descripcion(p_aju, &d)) return Traduce("No disponible");
  return Formato("%u, %u, %u", static_cast<unsigned>(d.conjunto), static_cast<unsigned>(d.grupo),
                 static_cast<unsigned>(d.orden));
}

std::string VuelcaAjusteRemoto(const NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d;
  if (!Descripcion(p_aju, &d)) return std::string();
  // Padded columns keep the rows aligned, and the closing newline lets the caller join them
  // directly. The offset is in hexadecimal here, so 26 prints as 0000001a, whereas
  // DameTextoTipoRemotoAjuste prints it in decimal.
  return Formato("%-24s, %s, c=%03d, u=%03d, g=%03d, o=%03d, off=%08x, %-48s, (pars=%s)\n",
                 NombreTipoRemoto(d).c_str(), p_aju->tiene_tablas ? "CT" : "ST", d.conjunto, d.unidad, d.grupo,
                 d.orden, static_cast<unsigned>(d.offset), Campo(p_aju->acro_aju, sizeof p_aju->acro_aju).c_str(),
                 Campo(d.parametros, sizeof d.parametros).c_str());
}

std::string DameTextoRefEstado(const NODO_ESTADO* p_est) {
  if (p_est == nullptr) return std::string();
  // The type says which inf_adic pointer applies, so it is tested before the pointer is read. A
  // matching type with a null pointer falls through to the position text.
  if (p_est->tipo_est == EFLOAT_ANG_ANG && p_est->inf_adic.p_adic_EFloatAngAng != nullptr) {
    const ADIC_EFLOATANGANG* a = p_est->inf_adic.p_adic_EFloatAngAng;
    return Formato("ref=%s", Campo(a->acro_ref, sizeof a->acro_ref).c_str());
  }
  if (p_est->tipo_est == EFLOAT_ANG_RE_IM && p_est->inf_adic.p_adic_EFloatAngReIm != nullptr) {
    const ADIC_EFLOATANGREIM* a = p_est->inf_adic.p_adic_EFloatAngReIm;
    return Formato("ref=%s; Re=%s, Im=%s", Campo(a->acro_ref, sizeof a->acro_ref).c_str(),
                   Campo(a->acro_re, sizeof a->acro_re).c_str(), Campo(a->acro_im, sizeof a->acro_im).c_str());
  }
  // Zero-filled so that the result is an empty string when the element has no device.
  char texto[256] = {};
  if (p_est->p_LD != nullptr) {
    GetDeviceOffsetAjuste(texto, sizeof texto, p_est->acro_est, p_est->p_LD->clave_LD, SesionDe(p_est->p_LD));
  }
  return texto;
}

void NormalizaTablaCID(LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("NormalizaTablaCID()");
  if (p_LD == nullptr || p_LD->p_acc_tabla_activa == nullptr) return;
  ADIC_ATABLAACTIVA* a = p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  ASERCION_TEXTO(a != nullptr, "p_adic_ATablaActiva!=NULL");
  // An eco_rele of -1 means there is no device value to compare yet. Leaving here does not set
  // tabla_normalizada, so a later call can still do the work.
  if (a == nullptr || a->tabla_normalizada || a->p_cid_tk == nullptr || a->eco_rele == -1) return;
  TrazaPrintf("\ta-NormalizaTablaCID()");
  if (a->datos_CID == -1) {
    a->datos_CID = a->eco_rele;
  } else if (a->datos_CID != a->eco_rele) {
    const std::string primero = Formato(TraduceFormato("El valor de Tabla Activa en Fendral %d difiere del valor de "
                                                       "Tabla Activa actual del relé %d"),
                                        a->datos_CID + 1, a->eco_rele + 1);
    MensajeBox("%s\n%s", primero.c_str(),
               Traduce("Al salir de Setara el valor que tomará Fendral será el valor de Tabla Activa que tenga el relé"));
  }
  // Set after a mismatch too, where datos_CID keeps its own value, so the user is told once and
  // not on each later call.
  a->tabla_normalizada = true;
  TrazaPrintf("\tg-NormalizaTablaCID()");
}
