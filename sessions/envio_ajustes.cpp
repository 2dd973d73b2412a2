#include "sessions/envio_ajustes.h"

#include "platform/ui_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/DatosCom.h"
#include "comms/dlg_cancelar.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/segmentos_cp30.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "comms/tramas_ft12.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/texto_bits.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/predicados.h"
#include "model/rec_env.h"
#include "model/recorre_ajustes.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "profiles/perfil_procome.h"
#include "profiles/textos_error_p30.h"
#include "protocol/logica_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/copias_rele.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/registros_sin_salvar.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

// Room for the reason a device cannot be reached: the longest of them,
// translated and with a line's address and its system's reason, whole.
constexpr std::size_t kTamMensaje = 1024;
constexpr int kTablasMax = 32;  // the value bitmaps hold 32 tables
constexpr int kCanalesDigitalesMax = 72;
constexpr int kSegundosEsperaMax = 120;
// The ready wait asks every 5 s and takes a failed answer up to 20 s.
constexpr int kPeriodoSondeo = 5;
constexpr int kSegundosSinRespuesta = 20;
// The restart wait asks from 15 s after the device's own restart time and
// gives up on a failed answer from 81 s.
constexpr int kMargenReinicio = 15;
constexpr int kSegundosFalloReinicio = 81;
constexpr int kSegundosReinicioDefecto = 18;
constexpr uint32_t kPausaMs = 1000;
constexpr int kIdDiferenciasNulas = 457;
// The main frame: whether its left pane shows, and the pane's toggle.
constexpr unsigned kMsgPanelIzquierdoVisible = platform::kMsgUser + 124;
constexpr unsigned kMsgConmutaPanelIzquierdo = platform::kMsgUser + 110;
constexpr const char* kGrupoCanalesDigitales = "AJS\\AJSCanalesDigitales";
constexpr const char* kPeriodoInactividad = "IAJSPERIODOINACTIVIDAD";

constexpr const char* kModoRedundancia = "IAJSMODOREDUNDANCIA";

SESION_INT* SesionInt(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

DatosCom* DatosComLD(const LOGICAL_DEVICE* p_LD) {
  SESION_INT* ses = SesionInt(p_LD);
  return ses != nullptr ? &ses->datos_com : nullptr;
}

bool CanalSerie(const LOGICAL_DEVICE* p_LD) {
  const DatosCom* d = DatosComLD(p_LD);
  return d != nullptr && (d->tipo_de_Comunicacion == COM_RS232 || d->tipo_de_Comunicacion == COM_MODEM);
}

bool CanalRed(const LOGICAL_DEVICE* p_LD) {
  const DatosCom* d = DatosComLD(p_LD);
  return d != nullptr && EsCanalRed(d);
}

int32_t TablasLD(const NODO_AJUSTE* p_aju) {
  return p_aju->p_LD != nullptr ? p_aju->p_LD->n_tablas : 1;
}

bool Bit(uint64_t mapa, int bit) {
  return bit >= 0 && bit < 64 && ((mapa >> bit) & 1u) != 0;
}

// The group of that acronym below p_grp (p_grp itself included), depth
// first; *tipo D_AJUSTE when the acronym names a setting instead.
void* BuscaGrupo(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo, int profundidad = 0) {
  if (p_grp == nullptr || profundidad > 64) return nullptr;
  if (std::strcmp(p_grp->acro_agr_ajs, acro) == 0) {
    *tipo = D_GRUPO_AJUSTES;
    return p_grp;
  }
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE && std::strcmp(static_cast<NODO_AJUSTE*>(h.p)->acro_aju, acro) == 0) {
      *tipo = D_AJUSTE;
      return h.p;
    }
    if (h.tipo != D_GRUPO_AJUSTES) continue;
    if (void* r = BuscaGrupo(acro, static_cast<GRUPO_AJUSTES*>(h.p), tipo, profundidad + 1)) return r;
  }
  return nullptr;
}

// The protocol description of the setting: set (c), group (g), unit, order
// (o).
bool DescripcionRemota(NODO_AJUSTE* p_aju, DESC_AJUSTE_P30* desc) {
  const LOGICAL_DEVICE* p_LD = p_aju != nullptr ? p_aju->p_LD : nullptr;
  const bool ok = p_LD != nullptr && GetDeviceTipoDatoAjuste(desc, p_aju->acro_aju, p_LD->clave_LD, SesionInt(p_LD));
  ASERCION_TEXTO(ok, "FALSE");
  return ok;
}

bool EsTipoReset(const NODO_AJUSTE* p_aju) {
  return p_aju->tipo_aj == DFACTOR_DE_FLOAT || p_aju->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR ||
         p_aju->tipo_aj == DDWORDENUM_RESET || std::strcmp(p_aju->acro_aju, kPeriodoInactividad) == 0;
}

// The element of table t of a setting with its PC value in device form; a
// value that cannot be packed is reported and nothing is added.
void AnadeValorPC(CRecEnv* rec, NODO_AJUSTE* p_aju, int32_t t) {
  const int32_t tam = Dame_tam_dato_COM(p_aju);
  if (tam <= 0) return;
  std::vector<uint8_t> valor(static_cast<std::size_t>(tam), 0);
  void* elemento = DamePunteroValorAjuste(p_aju, t, LOCAL);
  if (elemento == nullptr || !ValorAjusteABufferCom(valor.data(), elemento, p_aju, tam)) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  if (p_aju->tiene_tablas) {
    const std::string nombre = "SG" + std::to_string(t) + "\\" + p_aju->acro_aju;
    rec->AnadeElemento(nombre.c_str(), tam, valor.data());
  } else {
    rec->AnadeElemento(p_aju->acro_aju, tam, valor.data());
  }
}

// The tables of a setting and the bit of the mask each answers to.
template <class F>
void RecorreTablas(NODO_AJUSTE* p_aju, F&& f) {
  if (!p_aju->tiene_tablas) {
    f(0, 0);
    return;
  }
  const int32_t n = TablasLD(p_aju);
  for (int32_t t = 0; t < n && t < kTablasMax; ++t) f(t, t + 1);
}

std::string Estado(int n, const std::string& puntos) {
  return Formato("%02d %s%s", n, Traduce("Espere"), puntos.c_str());
}

// The device is taken as failed: its next login asks again.
void MarcaFallo(LOGICAL_DEVICE* p_LD) {
  NuevaClaveVaciaEquipo(p_LD);
  p_LD->status_comms = COMMS_MAL;
}

// A read of the active table's echo, the request list left empty.
bool LeeEcoTablaActiva(LOGICAL_DEVICE* p_LD) {
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirEco(p_LD->p_acc_tabla_activa, &rec);
  if (rec.ind_gen() > 0) std::memset(rec.recibidos(), 0, static_cast<std::size_t>(rec.ind_gen()));
  const bool leido = GetDeviceLeerValorEcos(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(),
                                            rec.recibidos(), p_LD->clave_LD, SesionInt(p_LD));
  rec.Inicializa();
  return leido;
}

// A serial device may still be busy with an earlier change (DFC set): it is
// asked every 5 s until it is free, for 120 s at most.
bool EsperaEquipoListo(LOGICAL_DEVICE* p_LD) {
  DatosCom* d = DatosComLD(p_LD);
  std::string puntos;
  for (int n = 0;;) {
    if (n % kPeriodoSondeo == 0) {
      d->dfc = 0;
      TrazaPrintf("Examinamos el bit_dfc pidiendo la tabla activa");
      const bool leido = LeeEcoTablaActiva(p_LD);
      if (leido && d->dfc == 0) {
        TrazaPrintf("res=true y bit_dfc=false");
        return true;
      }
      if (!leido && n > kSegundosSinRespuesta) {
        MensajeFallo("%s", Traduce("Fallo de comunicaciones"));
        MarcaFallo(p_LD);
        return false;
      }
    }
    puntos += '.';
    TextoEstado(-1, -1, Estado(n, puntos).c_str());
    ObtenRelojComms().Espera(kPausaMs);
    if (++n >= kSegundosEsperaMax) {
      BorraTextoEstado();
      MensajeFallo("%s", Traduce("No Reset"));
      return false;
    }
  }
}

// HAZ and PUQ devices restart after their batch 0: the link is dropped and
// the device is asked again from its restart time plus 15 s, every 5 s.
bool EsperaReinicio(LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("Reset en equipos TIPO_HAZ, TIPO_PUQ");
  TrazaPrintf("Ponemos p_LD->status_comms=COMMS_MAL, para provocar el reset remote link");
  p_LD->status_comms = COMMS_MAL;
  DatosCom* d = DatosComLD(p_LD);
  const bool red = CanalRed(p_LD);
  if (red) {
    CierraCanalDeComunicaciones(d);
    d->hSock = CANAL_CERRADO;
  }
  const int k = p_LD->ied_reset_wait_ms > 0 ? p_LD->ied_reset_wait_ms : kSegundosReinicioDefecto;
  std::string puntos;
  for (int i = 0;;) {
    if (i >= k + kMargenReinicio && (i - k) % kPeriodoSondeo == 0) {
      if (red && d->hSock == CANAL_CERRADO) AbreCanalCOM(d, true);
      d->dfc = 0;
      PAR_EQ* equipo = DameEquipoSesionLD(p_LD);
      if (equipo != nullptr && equipo->p_ctl_clave != nullptr) equipo->p_ctl_clave->ValidarClave();
      char mensaje[kTamMensaje] = "no_sacar_cartel";
      const bool res = PosibleComunicar(p_LD, mensaje, sizeof mensaje, true);
      if (res && d->dfc == 0) {
        TrazaPrintf("res=true y bit_dfc=false");
        return true;
      }
      if (!res && i >= kSegundosFalloReinicio) {
        BorraTextoEstado();
        MensajeFallo("%s", Traduce("Fallo de comunicaciones"));
        MarcaFallo(p_LD);
        return false;
      }
    }
    puntos += '.';
    TextoEstado(-1, -1, Estado(i, puntos).c_str());
    ObtenRelojComms().Espera(kPausaMs);
    if (++i >= kSegundosEsperaMax) {
      BorraTextoEstado();
      MensajeFallo("%s", Traduce("No Reset"));
      return false;
    }
  }
}

// The table-choice dialog and the marks it asks for. False (selection freed)
// when cancelled or no table is chosen.
bool EligeAjustes(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* seleccion, MascaraTablas* mascara) {
  platform::DefaultValuesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.table_count = p_LD->n_tablas;
  peticion.current_table = p_LD->cur_tab;
  peticion.mode = 3;
  platform::DefaultValuesAnswer respuesta;
  if (platform::CurrentUiHost().AskDefaultValues(peticion, &respuesta) != IDOK) {
    LiberaListaIds(seleccion);
    return false;
  }
  ProcesaMensajes(1);
  const int32_t n = p_LD->n_tablas < 63 ? p_LD->n_tablas : 63;
  const MascaraTablas validas = (MascaraTablas{2} << n) - 1;  // bits 0 to n
  if ((respuesta.table_mask & validas) == 0) {
    MensajeBox("%s", Traduce("No hay tablas seleccionadas"));
    LiberaListaIds(seleccion);
    return false;
  }
  if (respuesta.choice == platform::kSettingsAll) {
    MarcaSeleccionAjustes(p_LD, nullptr, false);
    MarcaAjustesGrupo(p_LD->p_grp_ajs, 0);
  } else {
    MarcaSeleccionAjustes(p_LD, seleccion, respuesta.choice == platform::kSettingsOfPanel);
  }
  LiberaListaIds(seleccion);
  *mascara = respuesta.table_mask;
  return true;
}

// SEF devices record at most 72 digital channels in their oscillography.
bool CanalesDigitalesAdmitidos(LOGICAL_DEVICE* p_LD) {
  int32_t tipo = -1;
  void* nodo = BuscaGrupo(kGrupoCanalesDigitales, p_LD->p_grp_ajs, &tipo);
  if (nodo == nullptr || tipo != D_GRUPO_AJUSTES) return true;
  auto* grupo = static_cast<GRUPO_AJUSTES*>(nodo);
  int activos = 0;
  RecorreAjustes(grupo, [&](NODO_AJUSTE* a) {
    if (a->tipo_aj != DBOOL || a->tiene_tablas || !Bit(a->bits_valor_PC, 0)) return;
    const auto* valor = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL));
    if (valor != nullptr && *valor != 0) ++activos;
  });
  if (activos <= kCanalesDigitalesMax) return true;
  std::string texto = Traduce("No se pueden configurar más de 72 señales digitales para la recogida del oscilo");
  texto += '\n';
  texto += Traduce("No se enviarán los ajustes.");
  texto += '\n';
  const std::string modifique = Traduce("Modifique");
  texto += modifique + " " + DameRutaAgrupacionAjustes(grupo) + "...\n";
  MensajeFallo("%s", texto.c_str());
  return false;
}

void MuestraAjustesInvalidos(const std::vector<AJUSTE_INVALIDO>& invalidos) {
  platform::InvalidSettingsRequest r;
  r.owner = platform::MainWindow();
  r.text = Traduce("AjustesInvalidos1");
  r.text += "\r\n";
  r.text += Traduce("AjustesInvalidos2");
  for (const AJUSTE_INVALIDO& e : invalidos) r.rows.push_back({e.path, e.tabla, e.acro});
  platform::CurrentUiHost().ShowInvalidSettings(r);
}

// The send of the list: each table's values read, then sent, each answer
// waited for as long as the line's tries take. The window lives through it
// under the cancel dialog, whose "Cancelar" ends it (`cancelado`).
bool EnviaLista(LOGICAL_DEVICE* p_LD, const char* texto_estado, bool* cancelado = nullptr) {
  CRecEnv& rec = p_LD->rec_env;
  const DlgCancelarIntercambio dialogo(0);
  const bool enviada = GetDeviceEnviaAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(),
                                             rec.recibidos(), texto_estado, p_LD->clave_LD, SesionInt(p_LD));
  if (cancelado != nullptr) *cancelado = !enviada && dialogo.Cancelado();
  return enviada;
}

// The read-back of the changed settings, and what the device did not take.
// `aceptado`: every batch went through, accepted: a read-back that fails
// says so too.
bool LeeAjustesEnviados(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, bool aceptado = false) {
  ASERCION_TEXTO(TieneNivelConsulta(), "per == true");
  std::optional<LecturaTrasEnvio> tras_envio;
  if (aceptado) tras_envio.emplace();
  const bool leido = PedirAjustes(p_LD, ses, true, -1);
  if (leido && p_LD->tot_diffs != 0) {
    // A send that failed, or left settings unchanged, is a warning to act on.
    MensajeFallo("%s", ConstruyeMensajeError(p_LD->tot_diffs, Mask_TOO_asdu66(), p_LD->p_grp_ajs).c_str());
  }
  return leido;
}

// Nothing was sent: either there is no difference at all, or the only ones
// are in settings that are never sent, which the user is told by name.
void AvisaNadaEnviado(LOGICAL_DEVICE* p_LD) {
  const std::string no_enviados = AjustesDistintos(p_LD->p_grp_ajs, true);
  if (no_enviados.empty()) {
    MensajeBox("%s", CargaCadena(kIdDiferenciasNulas));
    return;
  }
  MensajeBoxCadena(std::string(Traduce("Las únicas diferencias están en ajustes que no se envían al equipo:")) +
                   no_enviados);
}

void PreguntaDisplayReposo() {
  TrazaPrintf("MESSAGEBOX===>ESL Ponga display en pantalla de reposo");
  platform::MessageBoxRequest r;
  r.owner = platform::MainWindow();
  r.text = Traduce("Ponga display en pantalla de reposo");
  r.caption = NombreAplicacion();
  r.style = MB_OKCANCEL;
  platform::CurrentUiHost().ShowMessageBox(r);
}

bool AceptaTodo(NODO_AJUSTE* /*p_aju*/) {
  return true;
}

// A send of the differences takes each PC value whose device copy equals
// it as not to be sent: where a read that failed, or a send whose outcome
// is unknown, left the device copy unknown, an edit would go unsent and
// the send would say there is nothing to send. True when a setting that is
// sent has a PC value there.
bool HayCopiasDesconocidas(GRUPO_AJUSTES* p_grp) {
  bool hay = false;
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (hay || EsAjusteNoEnviable(a)) return;
    RecorreTablas(a, [&](int32_t t, int) { hay = hay || (Bit(a->bits_valor_PC, t) && CopiaReleDesconocida(a, t)); });
  });
  return hay;
}

// The names of the list's elements.
void AnadeNombres(const CRecEnv& rec, std::vector<std::string>* nombres) {
  for (int32_t i = 0; i < rec.ind_gen(); ++i) nombres->emplace_back(rec.p_acros()[i]);
}

}  // namespace

// ---- the batches -------------------------------------------------------------------

bool provoca_reset_en_HAZ(NODO_AJUSTE* p_aju) {
  return p_aju != nullptr && EsTipoReset(p_aju);
}

bool es_condicionante8KVE(NODO_AJUSTE* p_aju) {
  return p_aju != nullptr && p_aju->condiciona_ajustes8KVE;
}

bool es_c152_g9(NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d{};
  return DescripcionRemota(p_aju, &d) && d.conjunto == 152 && d.grupo == 9;
}

bool es_c153_ghasta56(NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d{};
  return DescripcionRemota(p_aju, &d) && d.conjunto == 153 && d.grupo <= 56;
}

bool es_c153_gdesde57(NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d{};
  return DescripcionRemota(p_aju, &d) && d.conjunto == 153 && d.grupo >= 57;
}

bool es_direccion_serie(NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d{};
  return DescripcionRemota(p_aju, &d) && d.conjunto == 1 && d.grupo == 0 && d.orden == 0 && CanalSerie(p_aju->p_LD);
}

bool es_direccion_red(NODO_AJUSTE* p_aju) {
  DESC_AJUSTE_P30 d{};
  return DescripcionRemota(p_aju, &d) && d.conjunto == 152 && d.grupo == 10 && d.orden == 0 &&
         CanalRed(p_aju->p_LD);
}

bool es_reinicio_IEC850(NODO_AJUSTE* p_aju) {
  return p_aju != nullptr && std::strcmp(p_aju->acro_aju, kModoRedundancia) == 0;
}

bool es_resto_de_casos(NODO_AJUSTE* p_aju) {
  if (p_aju == nullptr || EsTipoReset(p_aju) || p_aju->condiciona_ajustes8KVE) return false;
  DESC_AJUSTE_P30 d{};
  if (!DescripcionRemota(p_aju, &d)) return false;
  if (d.conjunto == 152 && d.grupo == 9) return false;
  if (d.conjunto == 153) return false;  // batches 3 and 4 take every group
  if (d.conjunto == 1 && d.grupo == 0 && d.orden == 0 && CanalSerie(p_aju->p_LD)) return false;
  if (d.conjunto == 152 && d.grupo == 10 && d.orden == 0 && CanalRed(p_aju->p_LD)) return false;
  return !es_reinicio_IEC850(p_aju);
}

const TANDA_AJUSTES* TandasAjustes() {
  static const TANDA_AJUSTES kTandas[NUM_TANDAS_AJUSTES] = {
      {provoca_reset_en_HAZ, "provoca_reset_en_HAZ"}, {es_condicionante8KVE, "es_condicionante8KVE"},
      {es_c152_g9, "es_c152_g9"},                     {es_c153_ghasta56, "es_c153_ghasta56"},
      {es_c153_gdesde57, "es_c153_gdesde57"},         {es_resto_de_casos, "es_resto_de_casos"},
      {es_direccion_serie, "es_direccion_serie"},     {es_direccion_red, "es_direccion_red"},
      {es_reinicio_IEC850, "es_reinicio_IEC850"},
  };
  return kTandas;
}

void PreparaTandaAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, int32_t modo, MascaraTablas mascara,
                         PredicadoTanda predicado) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    // A 'K' setting is neither edited nor sent.
    if (EsAjusteNoEnviable(a)) return;
    if (a->tiene_tablas) ASERCION_TEXTO(TablasLD(a) > 1, "n_tablas > 1");
    RecorreTablas(a, [&](int32_t t, int bit) {
      if (!Bit(a->bits_valor_PC, t)) return;
      if (modo == MODO_ENVIO_SELECCION) {
        if (!a->seleccionado || !Bit(mascara, bit)) return;
      } else if (!Bit(a->bits_diff, t) || Bit(a->bits_inv, t)) {
        return;
      }
      if (predicado(a)) AnadeValorPC(rec, a, t);
    });
  });
}

void PreparaEnviarAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, MascaraTablas mascara, bool solo_cambiados) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (!a->seleccionado) return;
    if (a->tiene_tablas) ASERCION_TEXTO(TablasLD(a) > 0, "n_tablas > 0");
    RecorreTablas(a, [&](int32_t t, int bit) {
      if (!Bit(a->bits_valor_PC, t) || !Bit(mascara, bit)) return;
      if (solo_cambiados && !Bit(a->bits_diff, t)) return;
      AnadeValorPC(rec, a, t);
    });
  });
}

const char* MotivoRechazo(uint32_t bit) {
  switch (bit) {
    case 0x01: return Traduce("Ajustes fuera de rango");
    case 0x02: return Traduce("Formato no reconocido");
    case 0x04: return Traduce("Ajustes no existen");
    case 0x20: return Traduce("Arrancando IEC61850");
    case 0x40: return Traduce("Recargando IEC61850");
    case 0x08:
    case 0x80: return Traduce("Acceso denegado");
    // A code the device's answers do not describe.
    default: return Traduce("Error desconocido");
  }
}

std::string AjustesDistintos(GRUPO_AJUSTES* p_grp, bool solo_no_enviables) {
  std::string texto;
  if (p_grp == nullptr) return texto;
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    const bool no_enviable = EsAjusteNoEnviable(a);
    if (solo_no_enviables && !no_enviable) return;
    bool distinto = false;
    RecorreTablas(a, [&](int32_t t, int) { distinto = distinto || Bit(a->bits_diff, t); });
    if (!distinto) return;
    texto += Formato("\n- %s (%s)", a->texto, a->acro_aju);
    if (no_enviable && !solo_no_enviables) {
      texto += ": ";
      texto += Traduce("no se envía al equipo");
    }
  });
  return texto;
}

std::vector<std::string> InformeEnvioTablas(LOGICAL_DEVICE* p_LD) {
  const ENVIO_TABLAS_AJUSTES envio = EnvioTablasAjustes();
  std::vector<std::string> lineas;
  if (envio.fallo == FALLO_ENVIO_NINGUNO) return lineas;
  // Each translated text is copied before the next: they share one buffer.
  std::string motivo;
  switch (envio.fallo) {
    case FALLO_ENVIO_TOO:
      motivo = MotivoRechazo(BitTOOAsdu66(envio.codigo));
      motivo += Formato(" (TOO=%d)", envio.codigo);
      lineas.push_back(Formato(TraduceFormato("El equipo rechazó ajustes: %s"), motivo.c_str()));
      break;
    case FALLO_ENVIO_CIN:
      lineas.push_back(
          Formato(TraduceFormato("El equipo rechazó la orden de cambio de ajustes: CIN=%02XH"), envio.codigo & 0xFF));
      break;
    case FALLO_ENVIO_OCUPADO:
      lineas.push_back(Traduce("Falla envío ajustes: el equipo estaba ocupado y no tomó lo enviado"));
      break;
    default:
      if (envio.fallo == FALLO_ENVIO_ENLACE) motivo = MotivoFalloEnlace(static_cast<uint16_t>(envio.codigo));
      if (motivo.empty()) {
        std::string detalle;
        TextoErrorProtocolo(p_LD, motivo, detalle);
        if (motivo == TEXTO_NO_SACAR) motivo.clear();
        if (!detalle.empty()) motivo += (motivo.empty() ? "" : ": ") + detalle;
        motivo = EnUnaLinea(std::move(motivo));
        while (!motivo.empty() && (motivo.back() == ' ' || motivo.back() == ':')) motivo.pop_back();
        if (motivo.empty()) motivo = Traduce("Error, no se ha completado la tarea");
      }
      lineas.push_back(Formato(TraduceFormato("Falla envío ajustes: %s"), motivo.c_str()));
      break;
  }
  for (const ENVIO_TABLAS_AJUSTES::Tabla& t : envio.tablas) {
    const std::string nombre =
        t.tabla == 0 ? std::string(Traduce("Ajustes sin tabla")) : Formato(TraduceFormato("Tabla %d"), t.tabla);
    const char* estado = nullptr;
    switch (t.estado) {
      case TABLA_NUEVA: estado = Traduce("tiene los valores enviados"); break;
      case TABLA_DESCONOCIDA:
        // A device that took the order and had no answer for it (busy) kept
        // the link: the order may have been carried out all the same.
        // A device that restarted there lost the answer with its restart,
        // and a line opened again to another device with that device: not
        // with the link.
        if (envio.fallo == FALLO_ENVIO_ENLACE && envio.codigo == ERRNACK) {
          estado = Traduce("desconocido: el equipo no dio la respuesta a la orden de cambio");
        } else if (envio.fallo == FALLO_ENVIO_ENLACE && envio.codigo == ERRREINICIO) {
          estado = Traduce("desconocido: el equipo se reinició antes de la respuesta a la orden de cambio");
        } else if (envio.fallo == FALLO_ENVIO_ENLACE && envio.codigo == ERROTROEQUIPO) {
          estado = Traduce("desconocido: la línea llevó a otro equipo antes de la respuesta a la orden de cambio");
        } else {
          estado = Traduce("desconocido: se perdió el enlace antes de la respuesta a la orden de cambio");
        }
        break;
      case TABLA_PARCIAL: estado = Traduce("tiene parte de los valores enviados"); break;
      default: estado = Traduce("conserva sus valores anteriores"); break;
    }
    lineas.push_back(nombre + ": " + estado);
  }
  return lineas;
}

void SumaPasadaAnterior(const ENVIO_TABLAS_AJUSTES& anterior) {
  ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  for (const ENVIO_TABLAS_AJUSTES::Tabla& antes : anterior.tablas) {
    auto t = std::find_if(envio.tablas.begin(), envio.tablas.end(),
                          [&](const ENVIO_TABLAS_AJUSTES::Tabla& x) { return x.tabla == antes.tabla; });
    if (t == envio.tablas.end()) {
      envio.tablas.push_back(antes);
      continue;
    }
    // The values are the same in every pass: once all of them are in, any
    // later outcome leaves them in; a table the later pass left as it was
    // holds what the earlier one gave it.
    if (antes.estado == TABLA_NUEVA || t->estado == TABLA_SIN_CAMBIO) t->estado = antes.estado;
  }
}

void SumaTandasAnteriores(const ENVIO_TABLAS_AJUSTES& anteriores) {
  ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  for (const ENVIO_TABLAS_AJUSTES::Tabla& antes : anteriores.tablas) {
    if (antes.estado == TABLA_SIN_CAMBIO) continue;
    auto t = std::find_if(envio.tablas.begin(), envio.tablas.end(),
                          [&](const ENVIO_TABLAS_AJUSTES::Tabla& x) { return x.tabla == antes.tabla; });
    if (t == envio.tablas.end()) {
      envio.tablas.push_back(antes);
    } else if (t->estado == TABLA_SIN_CAMBIO) {
      t->estado = TABLA_PARCIAL;
    }
  }
  std::stable_sort(envio.tablas.begin(), envio.tablas.end(),
                   [](const ENVIO_TABLAS_AJUSTES::Tabla& a, const ENVIO_TABLAS_AJUSTES::Tabla& b) {
                     return a.tabla < b.tabla;
                   });
}

std::string ConstruyeMensajeError(int32_t n_ajs_no_modif, uint32_t mascara, GRUPO_AJUSTES* ajustes) {
  TrazaPrintf("ConstruyeMensajeError(), n_ajs_no_modif=%d, Mask_TOO_asdu66=%04X", n_ajs_no_modif, mascara);
  std::string texto = n_ajs_no_modif == 1 ? std::string(Traduce("No se ha modificado 1 ajuste"))
                                           : Formato(TraduceFormato("No se han modificado %d ajustes"), n_ajs_no_modif);
  for (const uint32_t bit : {0x01u, 0x02u, 0x04u, 0x08u, 0x20u, 0x40u, 0x80u}) {
    if ((mascara & bit) == 0) continue;
    texto += "\n-";
    texto += MotivoRechazo(bit);
  }
  // Which ones: a count alone leaves the user to search the list.
  const std::string nombres = AjustesDistintos(ajustes, false);
  if (!nombres.empty()) {
    texto += "\n";
    texto += Traduce("Ajustes que siguen distintos:");
    texto += nombres;
  }
  return texto;
}

void DescribeAjusteInvalido(AJUSTE_INVALIDO* entrada, NODO_AJUSTE* p_aju) {
  std::snprintf(entrada->acro, sizeof entrada->acro, "%s", p_aju->acro_aju);
  entrada->path[0] = '\0';
  GRUPO_AJUSTES* raiz = p_aju->p_LD != nullptr ? p_aju->p_LD->p_grp_ajs : nullptr;
  int32_t tipo = -1;
  void* nodo = raiz != nullptr ? BuscaElementoAjustes(p_aju->acro_aju, raiz, &tipo) : nullptr;
  ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
  ASERCION_TEXTO(tipo == D_AJUSTE, "tipo == D_AJUSTE");
  if (nodo == nullptr || tipo != D_AJUSTE) return;
  const std::string ruta = DameRutaAgrupacionAjustes(static_cast<NODO_AJUSTE*>(nodo)->p_grp_aju);
  std::snprintf(entrada->path, sizeof entrada->path, "%s", ruta.c_str());
}

void RecogeAjustesInvalidos(GRUPO_AJUSTES* p_grp, std::vector<AJUSTE_INVALIDO>* invalidos) {
  RecorreAjustes(p_grp, [&](NODO_AJUSTE* a) {
    if (a->tiene_tablas) ASERCION_TEXTO(TablasLD(a) > 0, "n_tablas > 0");
    RecorreTablas(a, [&](int32_t t, int /*bit*/) {
      if (!Bit(a->bits_valor_PC, t) || !Bit(a->bits_inv, t)) return;
      AJUSTE_INVALIDO e{};
      DescribeAjusteInvalido(&e, a);
      e.tabla = t;
      invalidos->push_back(e);
    });
  });
}

// ---- the sends -----------------------------------------------------------------------

bool EsEnvioAjustesXUM(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->tipo_equipo != TIPO_XUM) return false;
  const PAR_EQ* equipo = DameEquipoSesionLD(p_LD);
  if (equipo == nullptr) return false;
  const char* m = equipo->identificador;
  if (strnlen(m, sizeof equipo->identificador) < 16) return false;
  const auto c16 = static_cast<unsigned char>(m[15]);
  return m[14] == '0' && (c16 == '3' || (c16 >= 'A' && c16 <= 0x7F));
}

bool EnviaAjustes(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion) {
  Mask_TOO_asdu66() = 0;
  if (p_LD != nullptr && seleccion == nullptr && HayCopiasDesconocidas(p_LD->p_grp_ajs)) {
    MensajeFallo("%s", Traduce(TEXTO_ENTORNO("Se desconoce lo que el equipo tiene en algunos ajustes tras una "
                                             "lectura o un envío que no terminó: lea los ajustes antes de enviarlos")));
    return false;
  }
  if (EsEnvioAjustesXUM(p_LD)) return EnviaAjustesXUM(p_LD, ses, seleccion);
  AmbitoTraza ambito("EnviaAjustes");
  char mensaje[kTamMensaje] = {};
  if (p_LD == nullptr || !PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    if (p_LD != nullptr) MensajeFallo("%s", mensaje);
    LiberaListaIds(seleccion);
    return false;
  }
  ASERCION_TEXTO(p_LD->p_grp_ajs != nullptr, "p_LD->p_grp_ajs != NULL");
  if (p_LD->p_grp_ajs == nullptr || (CanalSerie(p_LD) && !EsperaEquipoListo(p_LD))) {
    LiberaListaIds(seleccion);
    return false;
  }
  const bool con_seleccion = seleccion != nullptr;
  int32_t modo = MODO_ENVIO_DIFERENCIAS;
  MascaraTablas mascara = 0;
  if (con_seleccion) {
    if (!EligeAjustes(p_LD, seleccion, &mascara)) return false;
    modo = MODO_ENVIO_SELECCION;
  }
  if (p_LD->tipo_equipo == TIPO_SEF && !CanalesDigitalesAdmitidos(p_LD)) return false;

  const platform::ScopedCursor cursor(platform::kCursorEnvioAjustes);
  Mask_TOO_asdu66() = 0;
  aviso_display_reposo() = 0;
  int32_t total = 0;
  std::vector<AJUSTE_INVALIDO> invalidos;
  RecogeAjustesInvalidos(p_LD->p_grp_ajs, &invalidos);
  if (!invalidos.empty()) MuestraAjustesInvalidos(invalidos);

  CRecEnv& rec = p_LD->rec_env;
  const bool kve = p_LD->tipo_equipo == TIPO_KVE;
  // What the batches sent whole left in each table.
  ENVIO_TABLAS_AJUSTES tandas_enviadas;
  std::vector<std::string> enviados;  // the elements of the batches sent whole
  for (int b = 0; b < NUM_TANDAS_AJUSTES; ++b) {
    const TANDA_AJUSTES& tanda = TandasAjustes()[b];
    rec.Inicializa();
    PreparaTandaAjustes(p_LD->p_grp_ajs, &rec, modo, mascara, tanda.predicado);
    TrazaPrintf("tanda=%d, num_elems_a_enviar=%d", b, rec.ind_gen());
    if (rec.ind_gen() == 0) continue;
    const bool direccion_kve = kve && (b == 6 || b == 7);
    if (direccion_kve && HayRegistrosSinSalvar(p_LD->p_ses) &&
        PreguntaRegistrosSinSalvar(p_LD->p_ses, "La modificación del número de equipo implica el cierre de la "
                                                "sesión.¿Desea continuar?") != IDOK) {
      continue;
    }
    std::string estado = con_seleccion ? tanda.nombre : "";
    estado += Traduce("Env.ajustes");
    TrazaPrintf("Sendsettings:%s", estado.c_str());
    EnvioTablasAjustes() = {};
    bool cancelado = false;
    if (!EnviaLista(p_LD, estado.c_str(), &cancelado)) {
      // The send stopped at its first failure: the box says why and what
      // each table now holds, the earlier batches counted. A device that
      // refused is still answering: its copy is read again, so that the
      // view shows what it holds. A send the user cancelled says so, and
      // the device did not fail.
      SumaTandasAnteriores(tandas_enviadas);
      std::vector<std::string> informe = InformeEnvioTablas(p_LD);
      if (cancelado) {
        if (informe.empty()) informe.emplace_back();
        informe.front() = Traduce(TEXTO_ENTORNO("Envío de ajustes cancelado"));
      }
      // Where the send may have changed a table, the device holds what
      // the view showed before it no longer: a refusal is read back.
      AnadeNombres(rec, &enviados);
      const uint8_t fallo = EnvioTablasAjustes().fallo;
      const bool rechazo = fallo == FALLO_ENVIO_TOO || fallo == FALLO_ENVIO_CIN;
      if (!informe.empty()) {
        if (!rechazo) OlvidaCopiasEnviadas(p_LD, enviados);
        std::string texto;
        for (const std::string& linea : informe) texto += (texto.empty() ? "" : "\n") + linea;
        MensajeFallo("%s", texto.c_str());
        rec.Inicializa();
        BorraTextoEstado();
        if (rechazo) {
          PedirAjustes(p_LD, ses, true, -1);
        } else if (!cancelado) {
          MarcaFallo(p_LD);
        }
        return false;
      }
      std::string texto;
      std::string detalle;
      TextoErrorProtocolo(p_LD, texto, detalle);
      // The protocol layer has dealt with it: what went through is read back.
      if (texto == TEXTO_NO_SACAR) return LeeAjustesEnviados(p_LD, ses);
      OlvidaCopiasEnviadas(p_LD, enviados);
      MensajeFallo("%s", texto.c_str());
      rec.Inicializa();
      BorraTextoEstado();
      MarcaFallo(p_LD);
      return false;
    }
    total += rec.ind_gen();
    AnadeNombres(rec, &enviados);
    for (const ENVIO_TABLAS_AJUSTES::Tabla& t : EnvioTablasAjustes().tablas) tandas_enviadas.tablas.push_back(t);
    if (direccion_kve) {
      // The device answers at its new address only: the session ends.
      const platform::WindowHandle marco = platform::MainWindow();
      if (EnviaMensajeHwnd(marco, kMsgPanelIzquierdoVisible, 0, 0) == 0) {
        EnviaMensajeHwnd(marco, kMsgConmutaPanelIzquierdo, 0, 0);
      }
      EliminaSesion(p_LD->p_ses);
      BorraTextoEstado();
      return false;
    }
    if (b == 0 && (p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ) && !EsperaReinicio(p_LD)) {
      rec.Inicializa();
      return false;
    }
  }
  rec.Inicializa();
  if (p_LD->status_comms == COMMS_MAL || p_LD->status_comms == COMMS_CONGELADA) {
    CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  }
  rec.Inicializa();
  BorraTextoEstado();
  if (total == 0) {
    AvisaNadaEnviado(p_LD);
    return true;
  }
  if (aviso_display_reposo() != 0) {
    PreguntaDisplayReposo();
    return true;
  }
  return LeeAjustesEnviados(p_LD, ses, true);
}

bool EnviaAjustesXUM(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion) {
  AmbitoTraza ambito("EnviaAjustesXUM");
  char mensaje[kTamMensaje] = {};
  if (p_LD == nullptr || !PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    if (p_LD != nullptr) MensajeFallo("%s", mensaje);
    LiberaListaIds(seleccion);
    return false;
  }
  ASERCION_TEXTO(p_LD->p_grp_ajs != nullptr, "p_LD->p_grp_ajs != NULL");
  if (p_LD->p_grp_ajs == nullptr) {
    LiberaListaIds(seleccion);
    return false;
  }
  int32_t modo = MODO_ENVIO_DIFERENCIAS;
  MascaraTablas mascara = 0;
  if (seleccion != nullptr) {
    if (!EligeAjustes(p_LD, seleccion, &mascara)) return false;
    modo = MODO_ENVIO_SELECCION;
  }
  std::vector<std::string> grupos = {"AJS\\CFH", "AJS\\COMS", "AJS\\UC", "AJS\\AJSREGS"};
  for (int i = 1; i <= 34; ++i) grupos.push_back(Formato("AJS\\POSICS\\POSIC%02d", i));
  CRecEnv& rec = p_LD->rec_env;
  int32_t total = 0;
  for (std::size_t g = 0; g < grupos.size(); ++g) {
    int32_t tipo = -1;
    void* nodo = BuscaGrupo(grupos[g].c_str(), p_LD->p_grp_ajs, &tipo);
    if (nodo == nullptr) continue;
    ASERCION_TEXTO(tipo == D_GRUPO_AJUSTES, "stat == D_GRUPO_AJUSTES");
    if (tipo != D_GRUPO_AJUSTES) continue;
    auto* grupo = static_cast<GRUPO_AJUSTES*>(nodo);
    rec.Inicializa();
    PreparaTandaAjustes(grupo, &rec, modo, mascara, AceptaTodo);
    TrazaPrintf("a_xum3[%d].acro=%s, num_elems_a_enviar=%d", static_cast<int>(g), grupos[g].c_str(), rec.ind_gen());
    if (rec.ind_gen() == 0) continue;
    aviso_display_reposo() = 0;
    const std::string estado = Formato("%s,%s", Traduce("Env.ajustes"), grupo->texto_agr);
    TrazaPrintf("Sendsettings:%s", estado.c_str());
    if (!EnviaLista(p_LD, estado.c_str())) {
      std::string texto;
      std::string detalle;
      TextoErrorProtocolo(p_LD, texto, detalle);
      if (texto != TEXTO_NO_SACAR) MensajeFallo("%s", texto.c_str());
      rec.Inicializa();
      BorraTextoEstado();
      return false;
    }
    total += rec.ind_gen();
    if (aviso_display_reposo() != 0) {
      TrazaPrintf("MESSAGEBOX===>ESL Ponga display en pantalla de reposo");
      platform::MessageBoxRequest r;
      r.owner = platform::MainWindow();
      r.text = Traduce("Ponga display en pantalla de reposo");
      r.caption = NombreAplicacion();
      r.style = MB_OKCANCEL;
      if (platform::CurrentUiHost().ShowMessageBox(r) == IDCANCEL) {
        rec.Inicializa();
        BorraTextoEstado();
        return true;
      }
    }
  }
  rec.Inicializa();
  BorraTextoEstado();
  CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  if (total == 0) {
    AvisaNadaEnviado(p_LD);
    return true;
  }
  return LeeAjustesEnviados(p_LD, ses, true);
}

bool EnviaAjuste(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr) return false;
  ASERCION_TEXTO(p_LD->n_tablas > 0, "n_tablas > 0");
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(p_LD->p_grp_ajs, ajustes);
  CRecEnv& rec = p_LD->rec_env;
  const int total = static_cast<int>(ajustes.size());
  for (int i = 0; i < total; ++i) {
    NODO_AJUSTE* a = ajustes[static_cast<std::size_t>(i)];
    if (EsAjusteNoEnviable(a)) continue;
    bool sigue = true;
    RecorreTablas(a, [&](int32_t t, int /*bit*/) {
      if (!sigue || !Bit(a->bits_valor_PC, t)) return;
      rec.Inicializa();
      AnadeValorPC(&rec, a, t);
      if (rec.ind_gen() == 0) return;
      const std::string estado = a->tiene_tablas ? Formato("(%d/%d),t:%d,%s", i + 1, total, t, a->acro_aju)
                                                 : Formato("(%d/%d),t:**,%s", i + 1, total, a->acro_aju);
      TextoEstado(-1, -1, estado.c_str());
      if (EnviaLista(p_LD, nullptr)) return;
      BorraTextoEstado();
      MensajeFallo(TraduceFormato("Falla envío ajuste: %s"), a->acro_aju);
      sigue = false;
    });
    if (!sigue) {
      rec.Inicializa();
      return false;
    }
  }
  rec.Inicializa();
  BorraTextoEstado();
  return true;
}
