#include "sessions/peticiones_equipo.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/dlg_cancelar.h"
#include "comms/libCP30.h"
#include "comms/segmentos_cp30.h"
#include "comms/servicios_enlace.h"
#include "comms/tramas_ft12.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/rec_env.h"
#include "model/recorre_ajustes.h"
#include "model/recursos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "profiles/sinoptico_perfil.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/copias_rele.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/sincrofasores_sesion.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

constexpr int32_t kNivelConsulta = 10;
// Room for the reason a device cannot be reached: the longest of them,
// translated and with a line's address and its system's reason, whole.
constexpr std::size_t kTamMensaje = 1024;

int32_t TablasDe(const NODO_AJUSTE* p_aju) {
  return p_aju->p_LD != nullptr ? p_aju->p_LD->n_tablas : 1;
}

// The element of table t of a setting: "SG<t>\<acro>", or the acronym alone.
void AnadeAjuste(CRecEnv* rec, const NODO_AJUSTE* p_aju, int32_t t) {
  const int32_t tam = Dame_tam_dato_COM(p_aju);
  if (p_aju->tiene_tablas) {
    const std::string nombre = "SG" + std::to_string(t) + "\\" + p_aju->acro_aju;
    rec->AnadeElemento(nombre.c_str(), tam, nullptr);
  } else {
    rec->AnadeElemento(p_aju->acro_aju, tam, nullptr);
  }
}

// Each table, or the acronym.
void AnadeTodasLasTablas(CRecEnv* rec, const NODO_AJUSTE* p_aju) {
  const int32_t n = p_aju->tiene_tablas ? TablasDe(p_aju) : 1;
  for (int32_t t = 0; t < n; ++t) AnadeAjuste(rec, p_aju, t);
}

template <class F>
void RecorreEstados(GRUPO_ESTADO* p_grp, F&& f) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ESTADO) {
      f(static_cast<NODO_ESTADO*>(h.p));
    } else if (h.tipo == D_GRUPO_ESTADO) {
      RecorreEstados(static_cast<GRUPO_ESTADO*>(h.p), f);
    } else {
      SWITCH_FALLIDO();
    }
  }
}

template <class F>
void RecorreAcciones(GRUPO_ACCIONES* p_grp, F&& f) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ACCION) {
      f(static_cast<NODO_ACCION*>(h.p));
    } else if (h.tipo == D_GRUPO_ACCIONES) {
      RecorreAcciones(static_cast<GRUPO_ACCIONES*>(h.p), f);
    } else {
      SWITCH_FALLIDO();
    }
  }
}

SESION_INT* SesionInt(LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// The warning that the device may have handed out records that did not
// come, and where they are still to be seen.
std::string TextoRegistrosPerdidos() {
  return Traduce(TEXTO_ENTORNO("El equipo puede haber entregado registros pendientes "
                               "que no han llegado: la petición «Todos» los muestra"));
}

// The outermost request under way, when one is.
PeticionEquipo*& PeticionEnCurso() {
  thread_local PeticionEquipo* p = nullptr;
  return p;
}

std::string ConAvisoRendida(const std::string& caja) {
  const std::string aviso = AvisoRendida();
  if (aviso.empty()) return caja;
  return caja.empty() ? aviso : caja + "\n\n" + aviso;
}

// The read after a send whose every batch the device accepted: a box that
// says the read failed says first that the settings were sent, or the user
// would take the send for failed.
int& LecturasTrasEnvio() {
  thread_local int n = 0;
  return n;
}
std::string TrasEnvio(const std::string& caja) {
  if (LecturasTrasEnvio() == 0 || caja.empty()) return caja;
  return Traduce(TEXTO_ENTORNO("Ajustes enviados: el equipo los aceptó, pero no se han podido leer de vuelta")) +
         std::string("\n\n") + caja;
}

}  // namespace

uint32_t RespuestasRendidasEquipo(LOGICAL_DEVICE* p_LD) {
  SESION_INT* ses = p_LD != nullptr && p_LD->p_ses != nullptr ? SesionInt(p_LD) : nullptr;
  if (ses == nullptr) return 0;
  const PAR_EQ* equipo = BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos);
  return equipo != nullptr ? RespuestasRendidas(&ses->datos_com, equipo->dir) : 0;
}

PeticionEquipo::PeticionEquipo(LOGICAL_DEVICE* p_LD) : p_LD_(p_LD) {
  if (PeticionEnCurso() != nullptr) return;
  externa_ = true;
  rendidas_ = RespuestasRendidasEquipo(p_LD);
  PeticionEnCurso() = this;
}

PeticionEquipo::~PeticionEquipo() {
  if (!externa_) return;
  const std::string aviso = AvisoRendida();
  PeticionEnCurso() = nullptr;
  if (!aviso.empty()) MensajeFallo("%s", aviso.c_str());
}

std::string AvisoRendida() {
  PeticionEquipo* p = PeticionEnCurso();
  if (p == nullptr || p->dicha_ || RespuestasRendidasEquipo(p->p_LD_) == p->rendidas_) return std::string();
  p->dicha_ = true;
  return TextoRegistrosPerdidos();
}

namespace {

bool Alcanzable(LOGICAL_DEVICE* p_LD) {
  char mensaje[kTamMensaje] = {};
  if (PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) return true;
  MensajeFallo("%s", ConAvisoRendida(mensaje).c_str());
  return false;
}

// The status bytes the dispatcher does not write must not read as received:
// the list fills them with '*'.
void SinRecibidos(CRecEnv& rec) {
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
}

bool Recibido(const CRecEnv& rec, int32_t i) {
  return rec.recibidos()[i] == 1;
}

using Lector = bool (*)(int32_t, char* const*, uint8_t* const*, const int32_t*, uint8_t*, const char*, SESION_INT*);

bool Lee(LOGICAL_DEVICE* p_LD, Lector lector) {
  CRecEnv& rec = p_LD->rec_env;
  SinRecibidos(rec);
  FalloEnlaceLectura() = ERR_ENLACE_OK;
  std::fill(std::begin(LecturaAjustes().rechazada), std::end(LecturaAjustes().rechazada), uint8_t{0});
  return lector(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(), rec.recibidos(), p_LD->clave_LD,
                SesionInt(p_LD));
}

// The protocol error texts (which move the communication state) in a box.
// A read the link left incomplete says so with the link's reason instead: a
// later protocol error of the same read would name a setting or a refusal
// that has nothing to do with it.
// `una_caja`: the reason alone in one box, with `aviso` (what the failure
// leaves behind) after it. A device that stopped answering is said in the
// box that gives the reason, never in a box of its own besides.
void MuestraFallo(LOGICAL_DEVICE* p_LD, bool con_detalles, bool una_caja = false,
                  const std::string& aviso = std::string()) {
  const bool sin_conexion = ObtenErrorP30()->codigo == ERR_NOCONEXION;
  const std::string motivo = MotivoFalloEnlace(FalloEnlaceLectura());
  // The state moves first, without its box: the protocol text finds it moved.
  if (sin_conexion && (una_caja || !motivo.empty())) CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_FALLO, false);
  std::string texto;
  std::string detalle;
  TextoErrorProtocolo(p_LD, texto, detalle);
  BorraTextoEstado();
  // An owed answer the read gave up is said in its box.
  const std::string rendida = AvisoRendida();
  auto con_rendida = [&](const std::string& caja) {
    return rendida.empty() ? caja : caja.empty() ? rendida : caja + "\n\n" + rendida;
  };
  if (una_caja) {
    std::string razon;
    if (!motivo.empty()) {
      razon = Formato(TraduceFormato("No se ha podido completar la lectura: %s"), motivo.c_str());
    } else if (sin_conexion && ErrorEnlace() == ERROTROEQUIPO) {
      // Another device answered at the address: named with the one
      // identified there, not said silent.
      razon = Formato(TraduceFormato("No se ha podido completar la lectura: %s"),
                      MotivoFalloEnlace(ERROTROEQUIPO).c_str());
    } else if (sin_conexion) {
      razon = TextoEquipoPerdido();
    } else if (texto != TEXTO_NO_SACAR) {
      razon = texto;
    }
    // The records warning is said once.
    const std::string caja = razon.empty() ? (aviso.empty() ? rendida : aviso)
                             : aviso.empty() ? con_rendida(razon) : razon + "\n\n" + aviso;
    if (!caja.empty()) MensajeFallo("%s", TrasEnvio(caja).c_str());
    return;
  }
  if (!motivo.empty()) {
    MensajeFallo("%s", TrasEnvio(con_rendida(Formato(TraduceFormato("No se ha podido completar la lectura: %s"),
                                                     motivo.c_str())))
                           .c_str());
    return;
  }
  if (texto == TEXTO_NO_SACAR || texto.empty()) {
    if (!rendida.empty()) MensajeFallo("%s", rendida.c_str());
    return;
  }
  if (con_detalles) {
    MensajeFalloComms(TrasEnvio(con_rendida(texto)).c_str(), detalle.c_str());
  } else {
    MensajeFallo("%s", TrasEnvio(con_rendida(texto)).c_str());
  }
}

// A read whose only fault is tables the device refused to give (it
// answered their sets without the values): one box names each, as any
// number of them is named, with no protocol text; the device answered.
// With `texto`, the names go there instead, for the box that says what
// the read left unread. False when the read failed otherwise.
bool MuestraRechazadas(LOGICAL_DEVICE* p_LD, std::string* texto = nullptr) {
  if (FalloEnlaceLectura() != ERR_ENLACE_OK) return false;
  std::string caja;
  const auto& rechazada = LecturaAjustes().rechazada;
  for (std::size_t i = 0; i < std::size(rechazada); ++i) {
    if (rechazada[i] == 0) continue;
    // Each translated text is copied before the next.
    const std::string nombre = i == 0 ? std::string(Traduce("Ajustes sin tabla"))
                                      : Formato(TraduceFormato("Tabla %d"), static_cast<int>(i));
    caja += (caja.empty() ? "" : "\n") + Formato(TraduceFormato("%s: el equipo no dio sus valores"), nombre.c_str());
  }
  if (caja.empty()) return false;
  CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  BorraTextoEstado();
  if (texto != nullptr) {
    *texto = caja;
  } else {
    MensajeFallo("%s", TrasEnvio(caja).c_str());
  }
  return true;
}

}  // namespace

int32_t AlmacenaAjustesRecibidos(LOGICAL_DEVICE* p_LD, std::vector<AJUSTE_AUSENTE>* ausentes) {
  CRecEnv& rec = p_LD->rec_env;
  const IndiceAjustes indice(p_LD->p_grp_ajs);
  int32_t recibidos = 0;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const char* nombre = rec.p_acros()[i];
    std::string acro(nombre);
    int tabla = 0;
    SeparaPrefijoGrupo(acro.data(), &tabla, nombre);
    acro.resize(std::strlen(acro.c_str()));
    const bool recibido = Recibido(rec, i);
    if (!AlmacenaValorRecibidoAjuste(indice, recibido, rec.tam_datos()[i], acro.c_str(), tabla, rec.p_datos()[i],
                                     REMOTO)) {
      ASERCION_TEXTO(false, "FALSE");
    }
    if (recibido) {
      ++recibidos;
      CopiaReleLeida(indice.Busca(acro.c_str()), tabla);
      continue;
    }
    AJUSTE_AUSENTE a;
    a.acro = acro;
    a.tabla = tabla;
    NODO_AJUSTE* p_aju = indice.Busca(acro.c_str());
    if (p_aju != nullptr) {
      a.texto_remoto = DameTextoConjuntoGrupoOrdenAjuste(p_aju);
      a.ruta = DameRutaAgrupacionAjustes(p_aju->p_grp_aju);
      a.tiene_tablas = p_aju->tiene_tablas;
      // What an earlier read left in the device copy is not what the device
      // holds now: the value this read did not get is shown as not read,
      // and known to be unknown (a send must not take it as equal).
      if (tabla >= 0 && tabla < 32) OlvidaCopiaRele(p_aju, tabla);
    } else {
      a.texto_remoto = Traduce("No disponible");
    }
    ausentes->push_back(std::move(a));
  }
  return recibidos;
}

namespace {

// A read that failed part-way keeps what arrived and lists the rest: one
// box, then the list. The tables the device refused (`rechazadas`, their
// names) are said in that box; with nothing that arrived, in a box alone.
void AvisaAusentes(bool leido, int32_t recibidos, const std::vector<AJUSTE_AUSENTE>& ausentes,
                   const std::string& rechazadas = std::string()) {
  if (leido || recibidos == 0 || ausentes.empty()) {
    if (!rechazadas.empty()) MensajeFallo("%s", TrasEnvio(rechazadas).c_str());
    return;
  }
  // What arrived is kept; the user reads again for the rest.
  // Each text is copied before the next is looked up: both come back in
  // the same buffer.
  const std::string faltan =
      Formato(TraduceFormato("Se han recibido parte de los ajustes. Faltan %d"), static_cast<int>(ausentes.size()));
  const std::string leer = Traduce("Vuelva a leer los ajustes para tenerlos todos.");
  MensajeFallo("%s", TrasEnvio(rechazadas + (rechazadas.empty() ? "" : "\n\n") + faltan + "\n" + leer).c_str());
  MuestraAjustesAusentes(ausentes);
}

// What a failed read leaves behind, named for the box that gives its
// reason: the tables of the elements it did not get.
using TrasLectura = std::function<std::string(bool leido)>;

// A read of the settings road (the active table, then the sets, each
// answer waited for as long as the line's tries take): the window lives
// through it under the cancel dialog, whose "Cancelar" ends it. A failure
// says why; a read the user cancelled says so and moves no communication
// state: the device did not fail. `tras_lectura` stores what came before
// anything is said, and gives what the box of a cancelled read, or of one
// the line broke, adds to the reason (*dicho then tells it was said).
// With `rechazadas`, the tables the device refused are named there rather
// than in a box of their own.
bool LeeAjustesBajoDialogo(LOGICAL_DEVICE* p_LD, Lector lector, bool con_detalles,
                           const TrasLectura& tras_lectura = {}, bool* dicho = nullptr,
                           std::string* rechazadas = nullptr) {
  bool leido = false;
  bool cancelada = false;
  {
    const DlgCancelarIntercambio dialogo(1);
    leido = Lee(p_LD, lector);
    cancelada = !leido && dialogo.Cancelado();
  }
  BorraTextoEstado();
  const std::string aviso = tras_lectura ? tras_lectura(leido) : std::string();
  const bool en_linea = FalloEnlaceLectura() != ERR_ENLACE_OK || ObtenErrorP30()->codigo == ERR_NOCONEXION;
  if (dicho != nullptr) *dicho = !leido && !aviso.empty() && (cancelada || en_linea);
  if (leido) {
    CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  } else if (cancelada) {
    NotaLecturaCancelada(p_LD);
    const std::string texto = Traduce(TEXTO_ENTORNO("Lectura de ajustes cancelada"));
    // What the cancelled read leaves behind is a warning; the cancel alone
    // a notice.
    if (aviso.empty()) {
      MensajeBox("%s", TrasEnvio(texto).c_str());
    } else {
      MensajeFallo("%s", TrasEnvio(texto + "\n\n" + aviso).c_str());
    }
  } else if (!MuestraRechazadas(p_LD, rechazadas)) {
    // A read the line broke says its reason and what it left unread in one
    // box; a device that refused says it as the protocol does.
    MuestraFallo(p_LD, con_detalles, en_linea && !aviso.empty(), aviso);
  }
  return leido;
}

// `no_leidos`: after a failure, marks what the settings read would have
// asked as not read, and names it for the box.
bool LeeTablaActiva(LOGICAL_DEVICE* p_LD, const std::function<std::string()>& no_leidos) {
  CRecEnv& rec = p_LD->rec_env;
  TextoEstado(-1, -1, Traduce("Pet.tab.activa"));
  rec.Inicializa();
  PreparaPedirEco(p_LD->p_acc_tabla_activa, &rec);
  TrazaComms("CollectActiveGroup");
  const TrasLectura tras_lectura = [&](bool bien) {
    if (bien) return std::string();
    // The echo answered is no longer needed: the list is the read's.
    const std::string aviso = no_leidos();
    rec.Inicializa();
    return aviso;
  };
  if (!LeeAjustesBajoDialogo(p_LD, GetDeviceLeerValorEcos, false, tras_lectura)) {
    NuevaClaveVaciaEquipo(p_LD);
    rec.Inicializa();
    return false;
  }
  if (rec.ind_gen() > 0) PasaAMemoriaEcos(p_LD->p_acc_tabla_activa, Recibido(rec, 0), rec.tam_datos()[0], rec.p_datos()[0]);
  NormalizaTablaCID(p_LD);
  return true;
}

// The tables of the settings that did not arrive, by name, in table order.
std::string TablasAusentes(const std::vector<AJUSTE_AUSENTE>& ausentes) {
  std::vector<int32_t> tablas;  // 0: the settings without tables; k + 1: table k
  for (const AJUSTE_AUSENTE& a : ausentes) {
    const int32_t t = a.tiene_tablas ? a.tabla + 1 : 0;
    if (std::find(tablas.begin(), tablas.end(), t) == tablas.end()) tablas.push_back(t);
  }
  std::sort(tablas.begin(), tablas.end());
  std::string texto;
  for (int32_t t : tablas) {
    // Each translation is copied before the next: they share one buffer.
    const std::string nombre =
        t == 0 ? std::string(Traduce("Ajustes sin tabla")) : Formato(TraduceFormato("Tabla %d"), t);
    texto += (texto.empty() ? "" : ", ") + nombre;
  }
  return texto;
}

// What a read leaves unread, for the box that says why: the tables named,
// and what to do.
std::string AvisoSinLeer(const std::vector<AJUSTE_AUSENTE>& ausentes) {
  if (ausentes.empty()) return std::string();
  // Each translation is copied before the next: they share one buffer.
  const std::string faltan =
      Formato(TraduceFormato(TEXTO_ENTORNO("Sin leer del equipo: %s")), TablasAusentes(ausentes).c_str());
  return faltan + "\n" + Traduce("Vuelva a leer los ajustes para tenerlos todos.");
}

// The settings of the list, read, stored and the missing ones listed. A
// table the line lost ends the read, as the send's read does: the tables
// after it are not asked; what came is kept, and what is missing is named
// with the reason.
bool LeeYAlmacenaAjustes(LOGICAL_DEVICE* p_LD, bool con_detalles, bool* leido) {
  LecturaAjustes() = {};
  LecturaAjustes().hasta_tabla_perdida = true;
  struct Fin {
    ~Fin() { LecturaAjustes().hasta_tabla_perdida = false; }
  } fin;
  int32_t recibidos = 0;
  std::vector<AJUSTE_AUSENTE> ausentes;
  bool dicho = false;
  std::string rechazadas;
  *leido = LeeAjustesBajoDialogo(
      p_LD, GetDeviceLeerValorAjustes, con_detalles,
      [&](bool bien) {
        recibidos = AlmacenaAjustesRecibidos(p_LD, &ausentes);
        return bien ? std::string() : AvisoSinLeer(ausentes);
      },
      &dicho, &rechazadas);
  if (!dicho) {
    AvisaAusentes(*leido, recibidos, ausentes, rechazadas);
  } else if (recibidos > 0) {
    MuestraAjustesAusentes(ausentes);
  }
  p_LD->rec_env.Inicializa();
  return recibidos > 0;
}

void LimpiaMarcasAjustes(LOGICAL_DEVICE* p_LD) {
  MarcaSeleccionAjustes(p_LD, nullptr, false);
}

}  // namespace

// ---- builders -------------------------------------------------------------

void PreparaPedirAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, MascaraTablas mascara) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (!a->seleccionado) return;
    if (a->tiene_tablas) {
      const int32_t n = TablasDe(a);
      ASERCION_TEXTO(n > 0, "n_tablas>0");
      for (int32_t t = 0; t < n && t < 63; ++t) {
        if ((mascara >> (t + 1) & 1u) != 0) AnadeAjuste(rec, a, t);
      }
    } else if ((mascara & 1u) != 0) {
      AnadeAjuste(rec, a, 0);
    }
  });
}

void PreparaPedirAjustesTipo(GRUPO_AJUSTES* p_grp, CRecEnv* rec, bool solo_cambiados, int32_t tipo) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (tipo != -1 && a->tipo_aj != tipo) return;
    if (a->tiene_tablas) {
      const int32_t n = TablasDe(a);
      ASERCION_TEXTO(n >= 1, "n_tablas >= 1");
      for (int32_t t = 0; t < n && t < 32; ++t) {
        if (!solo_cambiados || (a->bits_diff >> t & 1u) != 0) AnadeAjuste(rec, a, t);
      }
    } else if (!solo_cambiados || (a->bits_diff & 1u) != 0) {
      AnadeAjuste(rec, a, 0);
    }
  });
}

void PreparaPedirUnidadesEstado(GRUPO_AJUSTES* p_grp, CRecEnv* rec) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (!a->condiciona_unidades) return;
    ASERCION_TEXTO(a->tiene_tablas, "p_ajuste->tiene_tablas");
    const NODO_ACCION* acc = a->p_LD != nullptr ? a->p_LD->p_acc_tabla_activa : nullptr;
    const int32_t t =
        acc != nullptr && acc->inf_adic.p_adic_ATablaActiva != nullptr ? acc->inf_adic.p_adic_ATablaActiva->eco_rele : 0;
    AnadeAjuste(rec, a, t >= 0 && t < TablasDe(a) ? t : 0);
  });
}

void PreparaPedirValoresNominales(GRUPO_AJUSTES* p_grp, CRecEnv* rec) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (!a->condiciona_estado) return;
    ASERCION_TEXTO(a->tipo_aj == DFLOAT || a->tipo_aj == DINT32, "tipo_aj == DFLOAT || tipo_aj == DINT32");
    AnadeTodasLasTablas(rec, a);
  });
}

void PreparaPedirAjustesEstadosConcatenados(GRUPO_AJUSTES* p_grp, CRecEnv* rec) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (a->concatenado) AnadeTodasLasTablas(rec, a);
  });
}

void PreparaPedirAjustesSinoptico(GRUPO_AJUSTES* p_grp, CRecEnv* rec) {
  const SINOPTICO* sinop = p_grp != nullptr && p_grp->p_LD != nullptr ? p_grp->p_LD->p_sinop : nullptr;
  if (sinop == nullptr || sinop->tags_sinop == nullptr) return;
  const int64_t celdas = static_cast<int64_t>(std::max(sinop->n_filas, 0)) * std::max(sinop->n_columnas, 0);
  for (int64_t i = 0; i < celdas; ++i) {
    const CELDA_SINOPTICO& c = sinop->tags_sinop[i];
    if (c.tipo != CELDA_ELEM_AJU) continue;
    char acro[sizeof c.nombre + 1] = {};
    std::memcpy(acro, c.nombre, sizeof c.nombre);
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, p_grp);
    ASERCION_TEXTO(a != nullptr, "p_aju != NULL");
    if (a != nullptr) AnadeTodasLasTablas(rec, a);
  }
}

void PreparaPedirEco(NODO_ACCION* p_acc, CRecEnv* rec) {
  if (p_acc == nullptr) return;
  if (p_acc->tipo_acc >= A_BIT_ECO && p_acc->tipo_acc <= A_SINCRONIZA) {
    const CABECERA_ACCION* cab = DameInfoAdicAccion(p_acc);
    if (cab != nullptr) rec->AnadeElemento(cab->acro, Dame_tam_dato_COM_ECO(p_acc), nullptr);
    return;
  }
  if (p_acc->tipo_acc == A_MANDO_LOGICO) {
    const ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
    const REC_MANDO* r = m != nullptr ? DameREC_MANDOdeAcronimo(m->acro, p_acc->p_LD) : nullptr;
    if (r == nullptr || r->num_opciones <= 0) {
      rec->AnadeElemento("VACANTE", 3, nullptr);
      return;
    }
    for (int32_t i = 0; i < r->num_opciones && i < MAX_OPCIONES_MANDO; ++i) {
      rec->AnadeElemento(r->opciones[i], 4, nullptr);
    }
    return;
  }
  ASERCION_TEXTO(false, "FALSE");
}

void PreparaPedirEcos(GRUPO_ACCIONES* p_grp, CRecEnv* rec) {
  RecorreAcciones(p_grp, [&](NODO_ACCION* a) { PreparaPedirEco(a, rec); });
}

void PreparaPedirEstado(GRUPO_ESTADO* p_grp, CRecEnv* rec) {
  RecorreEstados(p_grp, [&](NODO_ESTADO* e) {
    if (!e->seleccionado || e->descartado) return;
    if (e->tipo_est == EFLOAT_ANG_RE_IM) {
      const ADIC_EFLOATANGREIM* r = e->inf_adic.p_adic_EFloatAngReIm;
      if (r == nullptr) return;
      rec->AnadeElemento(r->acro_re, 2, nullptr);
      rec->AnadeElemento(r->acro_im, 2, nullptr);
      return;
    }
    const int32_t tam = Dame_tam_dato_COM_Estado(e, PORCION_COMPLETA);
    if (tam > 0) rec->AnadeElemento(e->acro_est, tam, nullptr);
  });
}

void PreparaPedirRelacionesTransformacion(GRUPO_ESTADO* p_grp, CRecEnv* rec) {
  RecorreEstados(p_grp, [&](NODO_ESTADO* e) {
    if (e->num_senial_SA == -1) return;
    switch (e->tipo_est) {
      case EFLOAT:
      case EFLOAT_ANG360:
      case EFLOAT_ANG_RE_IM:
      case EFLOAT_ANG_ANG:
      case EFLOAT_FAC_RTS:
        rec->AnadeElemento(e->acro_est, 4, nullptr);
        break;
      default:
        break;
    }
  });
}

void MuestraAjustesAusentes(const std::vector<AJUSTE_AUSENTE>& ausentes) {
  platform::MissingSettingsRequest r;
  r.owner = platform::MainWindow();
  for (const AJUSTE_AUSENTE& a : ausentes) r.rows.push_back({a.acro, a.texto_remoto, a.tabla, a.ruta});
  platform::CurrentUiHost().ShowMissingSettings(r);
}

// ---- requests ---------------------------------------------------------------

namespace {

// The request list of a settings read of that mode.
void PreparaLecturaAjustes(LOGICAL_DEVICE* p_LD, bool solo_cambiados, int32_t modo, bool trazar) {
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  switch (modo) {
    case -2:
      ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_KVE, "p_LD->tipo_equipo == TIPO_KVE");
      if (trazar) TrazaComms("CollectSettings(to state units-KVE)");
      PreparaPedirUnidadesEstado(raiz, &rec);
      break;
    case -3:
      ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_SEF, "p_LD->tipo_equipo == TIPO_SEF");
      if (trazar) TrazaComms("CollectSettings(to state units-SEF)");
      PreparaPedirValoresNominales(raiz, &rec);
      break;
    case -4:
      if (trazar) TrazaComms("CollectSettings(to concatenated settings)");
      PreparaPedirAjustesEstadosConcatenados(raiz, &rec);
      break;
    case -5:
      ASERCION_TEXTO(p_LD->p_sinop != nullptr, "p_grp_ajs->p_LD->p_sinop != NULL");
      if (trazar) TrazaComms("CollectSettings(to sinoptic settings)");
      PreparaPedirAjustesSinoptico(raiz, &rec);
      break;
    case 6:
      if (trazar) TrazaComms("CollectSettings(nominal values)");
      PreparaPedirAjustesTipo(raiz, &rec, solo_cambiados, 6);
      break;
    default:
      if (trazar) TrazaComms("CollectSettings");
      PreparaPedirAjustesTipo(raiz, &rec, solo_cambiados, modo);
      break;
  }
}

// A read that could not ask the device shows nothing of what it would have
// asked as the device's: what an earlier read left there is not what the
// device holds now. What it leaves unread, for the box that says why.
std::string NoLeidos(LOGICAL_DEVICE* p_LD, bool solo_cambiados, int32_t modo) {
  PreparaLecturaAjustes(p_LD, solo_cambiados, modo, false);
  SinRecibidos(p_LD->rec_env);
  std::vector<AJUSTE_AUSENTE> ausentes;
  AlmacenaAjustesRecibidos(p_LD, &ausentes);
  p_LD->rec_env.Inicializa();
  return AvisoSinLeer(ausentes);
}

}  // namespace

bool PedirAjustes(LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/, bool solo_cambiados, int32_t modo) {
  AmbitoTraza ambito("PedirAjustes");
  if (p_LD == nullptr) return false;
  ASERCION_TEXTO(p_LD->p_grp_ajs != nullptr, "p_LD->p_grp_ajs != NULL");
  if (p_LD->p_grp_ajs == nullptr) return false;
  // The status line lets the program's messages run while a read goes on;
  // one of them may ask this device for settings again (the panel's first
  // read, posted when it opened). That read would empty the device's one
  // request list under the running one, which would then store nothing and
  // say nothing: it is not started.
  static std::vector<const LOGICAL_DEVICE*> en_curso;
  if (std::find(en_curso.begin(), en_curso.end(), p_LD) != en_curso.end()) {
    TrazaComms("CollectSettings refused: another read of the device runs");
    return false;
  }
  en_curso.push_back(p_LD);
  struct Fin {
    const LOGICAL_DEVICE* p;
    ~Fin() { en_curso.erase(std::find(en_curso.begin(), en_curso.end(), p)); }
  } fin{p_LD};
  char mensaje[kTamMensaje] = {};
  const PeticionEquipo peticion(p_LD);
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    const std::string aviso = NoLeidos(p_LD, solo_cambiados, modo);
    MensajeFallo("%s",
                 TrasEnvio(ConAvisoRendida(aviso.empty() ? mensaje : std::string(mensaje) + "\n\n" + aviso)).c_str());
    return false;
  }
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  if (p_LD->n_tablas >= 2 && p_LD->p_acc_tabla_activa != nullptr &&
      !LeeTablaActiva(p_LD, [&] { return NoLeidos(p_LD, solo_cambiados, modo); })) {
    return false;
  }

  PreparaLecturaAjustes(p_LD, solo_cambiados, modo, true);
  CRecEnv& rec = p_LD->rec_env;
  if (rec.ind_gen() == 0) return true;
  TextoEstado(-1, -1, Traduce("Pet.ajustes"));
  bool leido = false;
  const bool alguno = LeeYAlmacenaAjustes(p_LD, true, &leido);
  TrazaComms("End-CollectSettings");
  return alguno;
}

bool TienePeticionCiclica(LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->peticion_ciclica != 0;
}

bool PedirAjustesDeTablas(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* seleccion, int32_t ambito,
                          MascaraTablas mascara) {
  LOGICAL_DEVICE* p_LD = p_grp != nullptr ? p_grp->p_LD : nullptr;
  if (p_LD == nullptr) {
    LiberaListaIds(seleccion);
    return false;
  }
  ProcesaMensajes(1);
  const int32_t n = p_LD->n_tablas < 63 ? p_LD->n_tablas : 63;
  const MascaraTablas validas = n >= 63 ? ~MascaraTablas{0} : (MascaraTablas{1} << (n + 1)) - 1;
  if ((mascara & validas) == 0) {
    MensajeBox("%s", Traduce("No hay tablas seleccionadas"));
    LiberaListaIds(seleccion);
    return false;
  }
  LimpiaMarcasAjustes(p_LD);
  if (ambito == 3) {
    MarcaAjustesGrupo(p_grp, 0);
  } else if (seleccion != nullptr) {
    for (ITEM_LISTA_ID* item : *seleccion) {
      if (item == nullptr || item->p_nodo == nullptr || (ambito != 2 && !item->seleccionado)) continue;
      if (item->tipo == D_AJUSTE) {
        static_cast<NODO_AJUSTE*>(item->p_nodo)->seleccionado = true;
      } else if (item->tipo == D_GRUPO_AJUSTES) {
        MarcaAjustesGrupo(static_cast<GRUPO_AJUSTES*>(item->p_nodo), 0);
      }
    }
  }
  LiberaListaIds(seleccion);
  if (!Alcanzable(p_LD)) return false;
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, mascara);
  if (rec.ind_gen() == 0) {
    MensajeBox("%s", Traduce("Ningún ajuste cumple las condiciones de petición"));
    return false;
  }
  TrazaComms("Collectpartialsettings");
  TextoEstado(-1, -1, Traduce("Pet.ajustes.par"));
  bool leido = false;
  LeeYAlmacenaAjustes(p_LD, false, &leido);
  return true;
}

bool PedirAjuste(NODO_AJUSTE* p_aju) {
  LOGICAL_DEVICE* p_LD = p_aju != nullptr ? p_aju->p_LD : nullptr;
  if (p_LD == nullptr || !Alcanzable(p_LD)) return false;
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  LimpiaMarcasAjustes(p_LD);
  p_aju->seleccionado = true;
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, 1);
  if (rec.ind_gen() == 0) return false;
  TrazaComms("Collectpartialsettings");
  TextoEstado(-1, -1, Traduce("Pet.ajustes.par"));
  bool leido = false;
  LeeYAlmacenaAjustes(p_LD, false, &leido);
  return true;
}

bool PedirEcos(LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/) {
  const PeticionEquipo peticion(p_LD);
  AmbitoTraza ambito("PedirEcos");
  if (p_LD == nullptr || !Alcanzable(p_LD)) return false;
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirEcos(p_LD->p_grp_acs, &rec);
  TrazaPrintf("\t{{{{Vuelca CRecEnv:");
  for (int32_t i = 0; i < rec.ind_gen(); ++i) TrazaPrintf("\t%s", rec.p_acros()[i]);
  TrazaPrintf("\t}}}}");
  TextoEstado(-1, -1, Traduce("Pet.valores"));
  TrazaComms("CollectEcos");
  if (!Lee(p_LD, GetDeviceLeerValorEcos)) {
    MuestraFallo(p_LD, false);
    rec.Inicializa();
    return false;
  }
  CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  std::vector<NODO_ACCION*> mandos;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const char* nombre = rec.p_acros()[i];
    const bool recibido = Recibido(rec, i);
    RecorreAcciones(p_LD->p_grp_acs, [&](NODO_ACCION* a) {
      if (a->tipo_acc >= A_BIT_ECO && a->tipo_acc <= A_SINCRONIZA) {
        const CABECERA_ACCION* cab = DameInfoAdicAccion(a);
        if (cab != nullptr && std::strcmp(cab->acro, nombre) == 0) {
          PasaAMemoriaEcos(a, recibido, rec.tam_datos()[i], rec.p_datos()[i]);
        }
        return;
      }
      if (a->tipo_acc != A_MANDO_LOGICO || a->inf_adic.p_adic_AMandoLogico == nullptr) return;
      ADIC_AMANDOLOGICO* m = a->inf_adic.p_adic_AMandoLogico;
      const REC_MANDO* r = DameREC_MANDOdeAcronimo(m->acro, p_LD);
      bool tocado = r == nullptr || r->num_opciones <= 0;
      for (int32_t k = 0; r != nullptr && k < r->num_opciones && k < 16 && k < MAX_OPCIONES_MANDO; ++k) {
        if (std::strcmp(r->opciones[k], nombre) != 0) continue;
        tocado = true;
        if (recibido && rec.tam_datos()[i] > 0 && rec.p_datos()[i][0] == 1) {
          m->eco_rele = static_cast<uint16_t>(m->eco_rele | (1u << k));
        } else {
          m->eco_rele = static_cast<uint16_t>(m->eco_rele & ~(1u << k));
        }
      }
      if (tocado) mandos.push_back(a);
    });
  }
  for (NODO_ACCION* a : mandos) {
    // Its echoes arrived: the actions list may offer and execute it.
    a->valor_recibido = true;
    ADIC_AMANDOLOGICO* m = a->inf_adic.p_adic_AMandoLogico;
    if (EsOpcionAccionHabilitada(a, m->valor)) continue;
    int32_t elegida = INDICE_NINGUNO;
    for (int32_t k = 0; k < m->num_mandos; ++k) {
      if (k == INDICE_VACANTE || k == INDICE_NINGUNO) continue;
      if (EsOpcionAccionHabilitada(a, k)) {
        elegida = k;
        break;
      }
    }
    m->valor = elegida;
  }
  BorraTextoEstado();
  return true;
}

bool PedirRelacionesTransformacion(LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/) {
  const PeticionEquipo peticion(p_LD);
  if (p_LD == nullptr) return false;
  ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ,
                 "p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ");
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirRelacionesTransformacion(p_LD->p_grp_est, &rec);
  TextoEstado(-1, -1, Traduce("Pet.rels.Transformacion"));
  TrazaComms("Collect Trans. Rels.");
  const int32_t n = rec.ind_gen();
  std::vector<float> ratios(static_cast<std::size_t>(n > 0 ? n : 1), 0.0f);
  SinRecibidos(rec);
  const bool leido = GetDeviceLeerRelacionesTransformacion(n, rec.p_acros(), ratios.data(), rec.recibidos(),
                                                           p_LD->clave_LD, SesionInt(p_LD));
  BorraTextoEstado();
  if (!leido) {
    rec.Inicializa();
    return false;
  }
  bool todas = true;
  for (int32_t i = 0; i < n; ++i) {
    const bool recibido = Recibido(rec, i);
    todas = todas && recibido;
    uint8_t bytes[4];
    std::memcpy(bytes, &ratios[static_cast<std::size_t>(i)], 4);
    AlmacenaValorFloatEstado(p_LD->p_grp_est, recibido, 4, rec.p_acros()[i], bytes);
  }
  if (!todas) MensajeFallo("%s", Traduce("No se han recibido todas las Relaciones de Transformación"));
  rec.Inicializa();
  return true;
}

bool PedirEstado(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion) {
  const PeticionEquipo peticion(p_LD);
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(kNivelConsulta);
    LiberaListaIds(seleccion);
    return false;
  }
  if (p_LD == nullptr) {
    LiberaListaIds(seleccion);
    return false;
  }
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  if ((p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ) && p_LD->con_rel_transf &&
      p_LD->reltrans_HAZ_pendientes) {
    if (!PedirRelacionesTransformacion(p_LD, ses)) {
      LiberaListaIds(seleccion);
      return false;
    }
    p_LD->reltrans_HAZ_pendientes = false;
  }
  if (p_LD->p_grp_ajs != nullptr) {
    if (p_LD->tipo_equipo == TIPO_KVE && p_LD->hay_condicionantes_KVE) PedirAjustes(p_LD, ses, false, -2);
    if (p_LD->tipo_equipo == TIPO_SEF && p_LD->hay_estados_con_factor && p_LD->pendiente_estados_con_factor) {
      PedirAjustes(p_LD, ses, false, -3);
      p_LD->pendiente_estados_con_factor = false;
    }
    if (p_LD->hay_concatenados && p_LD->pendiente_concatenados) {
      PedirAjustes(p_LD, ses, false, -4);
      p_LD->pendiente_concatenados = false;
    }
    if (p_LD->hay_sinoptico && p_LD->p_sinop != nullptr && p_LD->pendiente_sinop) {
      PedirAjustes(p_LD, ses, false, -5);
      p_LD->pendiente_sinop = false;
    }
  }
  TextoEstado(-1, -1, Traduce("Pet.Estado"));
  TrazaComms("Collect Status");
  RecorreEstados(p_LD->p_grp_est, [](NODO_ESTADO* e) { e->seleccionado = false; });
  std::vector<GRUPO_ESTADO*> grupos;
  // Groups are marked once each: clear their visited marks first.
  std::vector<GRUPO_ESTADO*> pila{p_LD->p_grp_est};
  for (std::size_t k = 0; k < pila.size() && pila[k] != nullptr; ++k) {
    GRUPO_ESTADO* g = pila[k];
    g->visitado = false;
    for (int32_t i = 0; i < g->num_elems_agr_est; ++i) {
      if (g->hijos[i].tipo == D_GRUPO_ESTADO) pila.push_back(static_cast<GRUPO_ESTADO*>(g->hijos[i].p));
    }
  }
  if (seleccion != nullptr) {
    for (ITEM_LISTA_ID* item : *seleccion) {
      if (item == nullptr || item->p_nodo == nullptr || !item->seleccionado) continue;
      if (item->tipo == D_ESTADO) static_cast<NODO_ESTADO*>(item->p_nodo)->seleccionado = true;
      if (item->tipo == D_GRUPO_ESTADO) MarcaEstadosGrupo(static_cast<GRUPO_ESTADO*>(item->p_nodo));
    }
    LiberaListaIds(seleccion);
  } else {
    MarcaEstadosGrupo(p_LD->p_grp_est);
  }
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirEstado(p_LD->p_grp_est, &rec);
  const bool leido = Lee(p_LD, GetDeviceLeerValorEstados);
  BorraTextoEstado();
  if (!leido) {
    rec.Inicializa();
    return false;
  }
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    if (!AlmacenaValorRecibidoEstado(p_LD->p_grp_est, Recibido(rec, i), rec.tam_datos()[i], rec.p_acros()[i],
                                     rec.p_datos()[i])) {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
  rec.Inicializa();
  return true;
}

// ---- records and files --------------------------------------------------------

namespace {

// The common road of the requests that leave their result to the
// dispatcher or the caller's lists: reachable, status and trace texts, the
// dispatcher, then the answer noted or the protocol error shown.
template <class F>
bool PideConEsqueleto(LOGICAL_DEVICE* p_LD, const std::string& estado, const char* traza, F&& pide,
                      void (*muestra_fallo)(LOGICAL_DEVICE*) = nullptr) {
  if (p_LD == nullptr) return false;
  const PeticionEquipo peticion(p_LD);
  if (!Alcanzable(p_LD)) return false;
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  TextoEstado(-1, -1, estado.c_str());
  TrazaComms(traza);
  if (!pide()) {
    if (muestra_fallo != nullptr) {
      muestra_fallo(p_LD);
    } else {
      MuestraFallo(p_LD, false);
    }
    return false;
  }
  BorraTextoEstado();
  CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  return true;
}

// The warning that the device may have handed out records that did not
// come, when the last records read says so; empty otherwise.
std::string AvisoRegistrosPerdidos() {
  // An owed answer the read gave up says the same, once.
  const bool rendida = !AvisoRendida().empty();
  return RegistrosEntregadosPerdidos() || rendida ? TextoRegistrosPerdidos() : "";
}

// What a read of pending records showed beyond its own selection: how many
// of its records the device had handed out to an earlier read that failed,
// and under which selection. Empty when none.
std::string NotaRegistrosDeOtraSeleccion() {
  const RegistrosDeOtraSeleccion& a = RegistrosDeLecturaAnteriorCP30();
  if (a.seleccion == 0) return std::string();
  const char* seleccion = a.seleccion == 130   ? TEXTO_ENTORNO("Primero - pendiente")
                          : a.seleccion == 131 ? TEXTO_ENTORNO("Último - pendiente")
                                               : TEXTO_ENTORNO("Todos - pendientes");
  const std::string nombre = Traduce(seleccion);
  return Formato(TraduceFormato("Registros que el equipo entregó a una lectura anterior que falló («%s») y que se "
                                "muestran ahora: %d"),
                 nombre.c_str(), static_cast<int>(a.registros));
}

// The note and the warning a read leaves, in one box.
std::string ConNota(const std::string& nota, const std::string& aviso) {
  if (nota.empty()) return aviso;
  return aviso.empty() ? nota : nota + "\n\n" + aviso;
}

// A records read that failed says why in one box. When the device may have
// handed pending records out, the box says so too, and where they are still
// to be seen: the device gives them to "All". What the program kept of them
// comes with the next read of the same records. A read the user cancelled
// moves no communication state: the device did not fail.
void MuestraFalloRegistros(LOGICAL_DEVICE* p_LD) {
  const std::string aviso = AvisoRegistrosPerdidos();
  if (!LecturaRegistrosCancelada()) {
    // The records that came are shown: over them, the warning alone says
    // what the read left; the device answered.
    if (RespuestaGuardadaCortada() && !aviso.empty() && ObtenErrorP30()->codigo != ERR_NOCONEXION) {
      CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
      BorraTextoEstado();
      MensajeFallo("%s", ConNota(NotaRegistrosDeOtraSeleccion(), aviso).c_str());
      return;
    }
    MuestraFallo(p_LD, false, true, aviso);
    return;
  }
  NotaLecturaCancelada(p_LD);
  BorraTextoEstado();
  const std::string cancelada = Traduce(TEXTO_ENTORNO("Petición de registros cancelada"));
  // Records that may be lost are a warning; the cancel alone a notice.
  if (aviso.empty()) {
    MensajeBox("%s", cancelada.c_str());
  } else {
    MensajeFallo("%s", (cancelada + "\n\n" + aviso).c_str());
  }
}

template <class F>
bool PideRegistrosConEsqueleto(LOGICAL_DEVICE* p_LD, const std::string& estado, const char* traza, F&& pide) {
  RegistrosDeLecturaAnteriorCP30() = {};
  if (!PideConEsqueleto(p_LD, estado, traza, std::forward<F>(pide), MuestraFalloRegistros)) return false;
  // A read that went may still have given up what was kept of another
  // device at the same end point and address: it says records may be lost.
  // It says what it shows beyond its selection, with that warning.
  const std::string aviso = AvisoRegistrosPerdidos();
  const std::string nota = NotaRegistrosDeOtraSeleccion();
  if (!aviso.empty()) {
    MensajeFallo("%s", ConNota(nota, aviso).c_str());
  } else if (!nota.empty()) {
    MensajeBox("%s", nota.c_str());
  }
  return true;
}

}  // namespace

bool PedirSucesos(std::vector<SUCESO_REG>* sucesos, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                  LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/) {
  return PideRegistrosConEsqueleto(p_LD, Traduce("Pet.sucesos"), "CollectEvents",
                          [&] { return GetDevicePideSucesos(sucesos, tipo_registro, filtro, p_LD); });
}

bool PedirFaltas(std::vector<FALTA_COM>* faltas, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                 LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/) {
  return PideRegistrosConEsqueleto(p_LD, Traduce("Pet.faltas"), "CollectFaults",
                          [&] { return GetDevicePideFaltas(faltas, tipo_registro, filtro, p_LD); });
}

bool PedirHistoricos(std::vector<HISTORICO_REG>* historicos, const char* tipo_registro,
                     const PETICION_REGISTROS& filtro, LOGICAL_DEVICE* p_LD, SESION_EXT* /*ses*/, bool bandas) {
  return PideRegistrosConEsqueleto(p_LD, Traduce("Pet.historicos"), "CollectHistoryLogs", [&] {
    return GetDevicePideHistoricos(historicos, tipo_registro, filtro, bandas, p_LD);
  });
}

bool PedirDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD) {
  return PideConEsqueleto(p_LD, Traduce("Pet.TDs"), "CollectTabulatedData",
                          [&] { return GetDevicePideDatosTabulados(tabla, filas, p_LD); });
}

bool PedirInfoOscilos(std::vector<INFO_OSC>* oscilos, const char* nombre, LOGICAL_DEVICE* p_LD) {
  return PideConEsqueleto(p_LD, Traduce("Pet.infoosc"), "CollectInfooscs",
                          [&] { return GetDevicePideInfoOscilos(oscilos, nombre, p_LD); });
}

int PedirOscilo(const INFO_OSC& info, const char* nombre, FICHEROS_OSCILO* oscilo, const uint8_t* peticion_xum,
                int bytes_muestra, uint16_t frecuencia, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return 1;
  const PeticionEquipo peticion(p_LD);
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  TrazaPrintfHora("Inic.Pet.Osc.");
  const int r = GetDevicePideOscilo(info, nombre, oscilo, peticion_xum, bytes_muestra, frecuencia, p_LD);
  TrazaPrintfHora("Fin.Pet.Osc.");
  BorraTextoEstado();
  return r;
}

bool PedirIdioma(uint8_t registro[TAM_REGISTRO_IDIOMA], LOGICAL_DEVICE* p_LD) {
  return PideConEsqueleto(p_LD, Traduce("Pet.idioma"), "CollectLanguage",
                          [&] { return GetDevicePideIdioma(registro, p_LD); });
}

bool PedirCurva(LOGICAL_DEVICE* p_LD) {
  return PideConEsqueleto(p_LD, Traduce("Pet.curva"), "CollectCurve", [&] { return GetDevicePideCurva(p_LD); });
}

// ---- synchrophasors -------------------------------------------------------------

bool PedirCfgSincrofasores(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  const PeticionEquipo peticion(p_LD);
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  const char* texto = "Pet.syncrophasors.CFG";
  TextoEstado(-1, -1, texto);
  TrazaComms(texto);
  const bool r = GetDevicePideCfgSincrofasores(p_LD, SesionInt(p_LD));
  BorraTextoEstado();
  return r;
}

bool PedirDatosSincrofasores(LOGICAL_DEVICE* p_LD, int32_t n_trama) {
  if (p_LD == nullptr) return false;
  const PeticionEquipo peticion(p_LD);
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  const char* texto = "Pet.syncrophasors.DATA";
  TextoEstado(-1, -1, texto);
  TrazaComms(texto);
  const bool r = GetDevicePideDatosSincrofasores(p_LD, n_trama, SesionInt(p_LD));
  BorraTextoEstado();
  return r;
}

bool PedirSincrofasores(LOGICAL_DEVICE* p_LD, int32_t numero) {
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(kNivelConsulta);
    return false;
  }
  if (p_LD == nullptr) return false;
  const PeticionEquipo peticion(p_LD);
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);
  const std::string texto = "Pet.syncrophasors-" + std::to_string(numero);
  TextoEstado(-1, -1, texto.c_str());
  TrazaComms(texto.c_str());
  const bool r = GetDeviceTieneCfgSincrofasores(numero, p_LD->clave_LD, SesionInt(p_LD));
  BorraTextoEstado();
  return r;
}

LecturaTrasEnvio::LecturaTrasEnvio() {
  ++LecturasTrasEnvio();
}
LecturaTrasEnvio::~LecturaTrasEnvio() {
  --LecturasTrasEnvio();
}
