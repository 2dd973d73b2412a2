/*
 * Creates, announces, searches and tears down the sessions the user interface holds. Work that
 * belongs to the session manager goes through a replaceable table of callbacks, and an unset
 * callback is skipped or yields an empty answer. CreaSesion wraps a manager record, builds its
 * device models and notifies the registered window; EliminaSesion closes the record, notifies and
 * only then frees the devices through LiberaEquipoLD. The callback table and the window handle are
 * state shared by the whole program, so both should be set before sessions are created.
 */
#include "model/sesiones_ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "model/construye_ld.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/oscilos.h"
#include "model/registros.h"
#include "model/sincrofasores.h"

namespace {

GESTOR_SESIONES& Gestor() {
  // Being static, the table is built on first use and lives until the program ends, so it can be
  // reached from any start-up code.
  static GESTOR_SESIONES g;
  return g;
}

platform::WindowHandle g_ventana = platform::kNoWindow;

// The reason passed when a session has no device to give one: anything but
// COMMS_CONGELADA closes the line as well.
constexpr int32_t kSinEstado = 0;

LISTA_SESIONES* Lista() {
  // Null covers both an unset callback and a manager without a list, so callers test only once.
  return Gestor().ListaSesiones != nullptr ? Gestor().ListaSesiones() : nullptr;
}

LOGICAL_DEVICE* LDdeEquipo(const PAR_EQ* equipo) {
  return Gestor().LDdeEquipo != nullptr ? Gestor().LDdeEquipo(equipo) : nullptr;
}

void Llama(void (*funcion)()) {
  if (funcion != nullptr) funcion();
}

platform::LResult Notifica(unsigned mensaje, SESION_EXT* p_ses) {
  // Without a registered window nothing is sent and the answer is 0.
  if (g_ventana == platform::kNoWindow) return 0;
  return EnviaMensajeHwnd(g_ventana, mensaje, reinterpret_cast<platform::WParam>(p_ses), 0);
}

}  // namespace

void FijaGestorSesiones(const GESTOR_SESIONES& gestor) {
  // Replaces the whole table; callbacks left null in the new one are not kept from the old.
  Gestor() = gestor;
}

const GESTOR_SESIONES& GestorSesiones() {
  return Gestor();
}

void LiberaEquipoLD(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  // The flat list hangs from the root group, so it is released before the tree that contains the
  // root. The trace also reads the root and must come before that; its precision of 96 bounds the
  // read of the acronym.
  if (GRUPO_ESTADO* raiz = p_LD->p_grp_est) {
    LiberaListaAgrEst(raiz);
    TrazaPrintf("LiberaArbolEstado, acro_agr_est=%.96s", raiz->acro_agr_est);
    LiberaArbolEstado(raiz);
    p_LD->p_grp_est = nullptr;
  }
  if (p_LD->hay_sinoptico) {
    if (Gestor().LiberaSinoptico != nullptr) {
      Gestor().LiberaSinoptico(p_LD->p_sinop);
      p_LD->p_sinop = nullptr;
    }
    p_LD->hay_sinoptico = false;
  }
  if (GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs) {
    LiberaListaAgrAju(raiz);
    TrazaPrintf("LiberaArbolAjustes, acro_agr_ajs=%.96s", raiz->acro_agr_ajs);
    LiberaArbolAjustes(raiz);
    p_LD->p_grp_ajs = nullptr;
  }
  // A stand-alone active-table action is recognised by its absence from the
  // actions tree, so it goes before the tree.
  LiberaAccionTablaActivaSuelta(p_LD);
  if (GRUPO_ACCIONES* raiz = p_LD->p_grp_acs) {
    LiberaListaAgrAcc(raiz);
    LiberaArbolAcciones(raiz);
    p_LD->p_grp_acs = nullptr;
  }

  std::free(p_LD->p_rec_sens);
  p_LD->p_rec_sens = nullptr;
  p_LD->n_rec_sens = 0;
  // The count goes with the array and is reset only afterwards, as the release needs it to know
  // how many records there are.
  LiberaRecMags(p_LD->n_rec_mags, p_LD->p_rec_mags);
  p_LD->p_rec_mags = nullptr;
  p_LD->n_rec_mags = 0;
  // These two are only reset along with the magnitude records; they are not freed separately.
  p_LD->p_mag_tipofalta = nullptr;
  p_LD->p_mag_tipodisparo = nullptr;
  std::free(p_LD->p_grupos_sens);
  p_LD->p_grupos_sens = nullptr;
  p_LD->n_grupos_sens = 0;
  std::free(p_LD->p_s_m);
  p_LD->p_s_m = nullptr;
  p_LD->num_s_m = 0;
  if (p_LD->p_rec_mandos != nullptr) {
    LiberaRecMandos(p_LD->n_rec_mandos, p_LD->p_rec_mandos);
    p_LD->p_rec_mandos = nullptr;
    p_LD->n_rec_mandos = 0;
  }
  if (p_LD->p_unidades != nullptr) {
    // The inner array goes first, while the object holding its pointer still exists. free and
    // delete are not interchangeable, so the array has to come from malloc or its relatives and
    // the object from new.
    std::free(p_LD->p_unidades->p_unidades);
    delete p_LD->p_unidades;
    p_LD->p_unidades = nullptr;
  }

  TrazaPrintf("EliminaSesion-1");
  if (p_LD->p_traductor != nullptr) {
    // The translator releases its contents before the object itself is deleted.
    p_LD->p_traductor->Libera();
    delete p_LD->p_traductor;
    p_LD->p_traductor = nullptr;
  }
  TrazaPrintf("EliminaSesion-2");

  // Events, like the historical records further down, are released only when the device's flag
  // says it collects them; the fault and oscillography lists need no flag.
  if (p_LD->recoge_sucesos) {
    LiberaVectorPunteros(p_LD->p_sucesos);
    p_LD->p_sucesos = nullptr;
  }
  TrazaPrintf("EliminaSesion-3");

  if (p_LD->p_datos_tabulados != nullptr && Gestor().LiberaDatosTabulados != nullptr) {
    Gestor().LiberaDatosTabulados(p_LD->p_datos_tabulados, p_LD->n_datos_tabulados);
    p_LD->p_datos_tabulados = nullptr;
    p_LD->n_datos_tabulados = 0;
  }
  TrazaPrintf("EliminaSesion-4");

  // The fault list holds records allocated one by one (read or opened).
  LiberaVectorPunteros(p_LD->p_faltas);
  p_LD->p_faltas = nullptr;
  TrazaPrintf("EliminaSesion-5");
  if (p_LD->recoge_historicos) {
    LiberaVectorPunteros(p_LD->p_historicos);
    p_LD->p_historicos = nullptr;
  }
  TrazaPrintf("EliminaSesion-6");
  // The oscillography list owns its records, whatever their state.
  LiberaVectorPunteros(p_LD->p_oscilos);
  p_LD->p_oscilos = nullptr;
  TrazaPrintf("EliminaSesion-7");

  LiberaMagnitudesSF(&p_LD->sf);
  // Must stay last: every step above reads or resets fields of the device.
  LiberaLD(p_LD);
}

void RegistraVentanaNotificaciones(platform::WindowHandle ventana) {
  // An empty handle is ignored, so a registered window can be replaced but not withdrawn.
  if (ventana != platform::kNoWindow) g_ventana = ventana;
}

platform::WindowHandle VentanaNotificaciones() {
  return g_ventana;
}

SESION_EXT* NuevaSesionExt(SESION_INT* ses) {
  // The braces zero every field, so texts start empty and pointers null. The non-throwing form
  // returns null when memory runs out, which the next test handles.
  auto* p_ses = new (std::nothrow) SESION_EXT{};
  if (p_ses == nullptr) {
    ASERCION_TEXTO(false, "p_ses != NULL");
    return nullptr;
  }
  p_ses->p_lds = new (std::nothrow) std::vector<LOGICAL_DEVICE*>();
  if (p_ses->p_lds == nullptr) {
    ASERCION_TEXTO(false, "p_ses->p_lds != NULL");
    // The half-built session is freed, so the caller gets either a session with its device list or
    // null.
    delete p_ses;
    return nullptr;
  }
  p_ses->p_ses_int = ses;
  return p_ses;
}

platform::LResult CreaSesion(SESION_INT* ses, const char* nombre, int32_t modo) {
  SESION_EXT* p_ses = NuevaSesionExt(ses);
  if (p_ses == nullptr) return 0;
  // A null name becomes an empty text, and a longer one is cut to 259 characters plus the
  // terminator.
  std::snprintf(p_ses->nombre_creacion, sizeof p_ses->nombre_creacion, "%s", nombre != nullptr ? nombre : "");
  // A build that ran out of memory has freed its devices: the session ends
  // here, unannounced.
  if (!AnadeLDsSesion(p_ses, modo)) {
    delete p_ses->p_lds;
    delete p_ses;
    return 0;
  }
  // Returns the window's answer. Since 0 also stands for a failed creation or no window, a caller
  // cannot tell those apart from a window that answered 0.
  return Notifica(WM_SESION_CREADA, p_ses);
}

void EliminaSesion(SESION_EXT* p_ses) {
  TrazaPrintf("EliminaSesion");
  if (p_ses == nullptr) return;
  const bool con_equipos = p_ses->p_lds != nullptr && !p_ses->p_lds->empty();
  ASERCION_TEXTO(con_equipos, "p_ses->p_lds->size()>0");
  // The first device's state speaks for the whole session and is read here, before anything is
  // closed.
  const int32_t motivo = con_equipos ? p_ses->p_lds->front()->status_comms : kSinEstado;

  // The manager frees its record: the devices must no longer reach it.
  SESION_INT* ses = p_ses->p_ses_int;
  p_ses->p_ses_int = nullptr;
  // From this point DameEquipoSesionLD gives null and DameTipoSesionLD -1 for devices that point
  // to this session.
  if (ses != nullptr && Gestor().CloseSes != nullptr) Gestor().CloseSes(ses, motivo);

  // Sent while the session and its devices still exist, so the window can let go of them. The
  // pointer is no longer valid once this function ends.
  Notifica(WM_SESION_ELIMINADA, p_ses);

  if (p_ses->p_lds != nullptr) {
    while (!p_ses->p_lds->empty()) {
      LOGICAL_DEVICE* p_LD = p_ses->p_lds->front();
      // The device leaves the list before it is freed, so the list never holds a pointer to a
      // released device.
      p_ses->p_lds->erase(p_ses->p_lds->begin());
      if (p_LD != nullptr) LiberaEquipoLD(p_LD);
    }
    delete p_ses->p_lds;
  }
  delete p_ses;
}

// The session list is created before the other stores are initialised. Each mark is traced before
// its step, so a log ending in "-6-7-3" means that InicConfiguraciones did not return.
void InicializaGestorExterno() {
  const GESTOR_SESIONES& g = Gestor();
  TrazaPrintfHora("-6-7-1");
  Llama(g.CreaListaSesiones);
  TrazaPrintfHora("-6-7-2");
  Llama(g.InicPerfiles);
  TrazaPrintfHora("-6-7-3");
  Llama(g.InicConfiguraciones);
  TrazaPrintfHora("-6-7-4");
  Llama(g.InicCPTs);
  TrazaPrintfHora("-6-7-5");
  Llama(g.InicCurvasUsuario);
  TrazaPrintfHora("-6-7-6");
}

void LiberaSesionesInternas() {
  Llama(Gestor().LiberaListaSesiones);
  TablaConfiguraciones().Vacia();
}

int32_t DameNumSesiones() {
  return Gestor().NumeroSesiones != nullptr ? Gestor().NumeroSesiones() : 0;
}

void AvisaSiNoHaySesiones() {
  if (DameNumSesiones() == 0) MensajeBox("%s", Traduce("Procedimiento por implementar"));
}

int32_t CuentaSesionesEmulacion() {
  const LISTA_SESIONES* lista = Lista();
  if (lista == nullptr) return 0;
  int32_t n = 0;
  for (const SESION_INT* ses : *lista) {
    if (ses != nullptr && ses->tipo == SES_EMULACION) ++n;
  }
  return n;
}

// Null entries do not count, and a missing or empty list gives false.
bool ExisteSesionNoEmulada() {
  const LISTA_SESIONES* lista = Lista();
  if (lista == nullptr) return false;
  for (const SESION_INT* ses : *lista) {
    if (ses != nullptr && ses->tipo != SES_EMULACION) return true;
  }
  return false;
}

void RecorreLDsSesiones(std::vector<LOGICAL_DEVICE*>* lista, PredicadoLD predicado) {
  const LISTA_SESIONES* sesiones = Lista();
  if (lista == nullptr || sesiones == nullptr) return;
  for (const SESION_INT* ses : *sesiones) {
    if (ses == nullptr || ses->p_equipos == nullptr) continue;
    for (const PAR_EQ* equipo : *ses->p_equipos) {
      LOGICAL_DEVICE* p_LD = LDdeEquipo(equipo);
      // Matches are appended in session and then device order. The caller's list is not emptied
      // first, so several searches can be gathered in one list.
      if (p_LD != nullptr && predicado(p_LD)) lista->push_back(p_LD);
    }
  }
}

SESION_EXT* ObtenSesionDePuerto(int puerto) {
  TrazaPrintf("ObtenSesiones()");
  const LISTA_SESIONES* sesiones = Lista();
  if (sesiones == nullptr) return nullptr;
  const std::string nombre = Formato("COM%d", puerto);
  for (const SESION_INT* ses : *sesiones) {
    if (ses == nullptr || ses->tipo != SES_PROCOME30) continue;
    const DatosCom& d = ses->datos_com;
    if (d.tipo_de_Comunicacion != COM_RS232) continue;
    // The length is compared as well as the bytes, so "COM1" does not match "COM10"; strnlen keeps
    // the read inside the field if it has no terminator.
    if (strnlen(d.nombre_puerto, sizeof d.nombre_puerto) != nombre.size() ||
        std::memcmp(d.nombre_puerto, nombre.data(), nombre.size()) != 0) {
      continue;
    }
    // The first session on the port decides. If it has no devices the answer is null and later
    // sessions are not tried.
    if (ses->p_equipos == nullptr || ses->p_equipos->empty()) return nullptr;
    const LOGICAL_DEVICE* p_LD = LDdeEquipo(ses->p_equipos->front());
    // The user interface's session is reached through the back pointer of the first device's
    // model, so it is null until that model exists.
    return p_LD != nullptr ? p_LD->p_ses : nullptr;
  }
  return nullptr;
}
