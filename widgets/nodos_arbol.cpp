/*
 * Turns the session model into plain tree nodes and answers how those nodes look and react.
 * NodosSesion calls NodosEquipo for each device, which appends the branches in display order; the
 * group functions recurse into subgroups and attach a node to its parent once its own children are
 * in place. Nodes hold copies of the texts but bare pointers into the model, so the model must
 * outlive them and a renamed device needs its node built again. The remaining functions keep no
 * state: they read the model through those pointers at each call, so colours and padlocks follow
 * its current contents.
 */
#include "widgets/nodos_arbol.h"

#include <algorithm>
#include <cstring>

#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "core/avisos.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/datos_tabulados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"

namespace {

// A fixed-size text field, which need not end inside its room.
std::string CampoTexto(const char* campo, std::size_t tam) {
  // Stops at the first NUL or at the field's end, whichever comes first.
  return std::string(campo, strnlen(campo, tam));
}

// Fields not passed here keep their defaults, which MismoItem relies on; callers fill in the one
// that belongs to their kind afterwards.
NODO_ARBOL Nodo(int32_t tipo, SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD, std::string texto, int imagen) {
  NODO_ARBOL n;
  n.item.tipo = tipo;
  n.item.p_ses = p_ses;
  n.item.p_LD = p_LD;
  n.texto = std::move(texto);
  n.imagen = imagen;
  return n;
}

void InsertaGrupoEstados(GRUPO_ESTADO* p_grp, SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD, NODO_ARBOL* padre) {
  NODO_ARBOL n = Nodo(ITEM_GRP_ESTADO, p_ses, p_LD, p_grp->texto_agr, ImagenGrupoEstado(p_grp));
  n.item.p_grp_est = p_grp;
  // The child array is tested along with the count, so a group with a count but no array simply
  // becomes a leaf. Children that are not state groups get no node.
  for (int32_t i = 0; p_grp->hijos != nullptr && i < p_grp->num_elems_agr_est; ++i) {
    if (p_grp->hijos[i].tipo == D_GRUPO_ESTADO && p_grp->hijos[i].p != nullptr) {
      InsertaGrupoEstados(static_cast<GRUPO_ESTADO*>(p_grp->hijos[i].p), p_ses, p_LD, &n);
    }
  }
  // Moved in last, when the whole subtree hangs from n; a child pushed to n after this line would
  // be lost.
  padre->hijos.push_back(std::move(n));
}

void InsertaGrupoAcciones(GRUPO_ACCIONES* p_grp, SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD, NODO_ARBOL* padre) {
  NODO_ARBOL n = Nodo(ITEM_GRP_ACCIONES, p_ses, p_LD, p_grp->texto_agr, ImagenGrupoAcciones(p_grp));
  n.item.p_grp_acs = p_grp;
  for (int32_t i = 0; p_grp->hijos != nullptr && i < p_grp->num_elems_agr_acs; ++i) {
    if (p_grp->hijos[i].tipo == D_GRUPO_ACCIONES && p_grp->hijos[i].p != nullptr) {
      InsertaGrupoAcciones(static_cast<GRUPO_ACCIONES*>(p_grp->hijos[i].p), p_ses, p_LD, &n);
    }
  }
  padre->hijos.push_back(std::move(n));
}

void InsertaGrupoAjustes(GRUPO_AJUSTES* p_grp, SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD, NODO_ARBOL* padre) {
  // A group without a first text is shown under its second one.
  const char* texto = EsCadenaVacia(p_grp->texto_agr) ? p_grp->texto2_agr : p_grp->texto_agr;
  NODO_ARBOL n = Nodo(ITEM_GRP_AJUSTES, p_ses, p_LD, texto, ImagenGrupoAjustes(p_grp));
  n.item.p_grp_ajs = p_grp;
  for (int32_t i = 0; p_grp->hijos != nullptr && i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    if (e.p == nullptr) continue;
    if (e.tipo == D_GRUPO_AJUSTES) {
      InsertaGrupoAjustes(static_cast<GRUPO_AJUSTES*>(e.p), p_ses, p_LD, &n);
    } else if (e.tipo == D_AJUSTE) {
      auto* p_ajuste = static_cast<NODO_AJUSTE*>(e.p);
      const int tipo = TipoItemDeAjuste(p_ajuste->tipo_aj);
      // Settings whose type has no node kind are left out of the tree, though their group still
      // appears.
      if (tipo < 0) continue;
      NODO_ARBOL a = Nodo(tipo, p_ses, p_LD, p_ajuste->texto,
                          tipo == ITEM_DSDSLEDS ? IMG_AJUSTE_SDSLEDS : IMG_AJUSTE_EDS);
      a.item.p_ajuste = p_ajuste;
      n.hijos.push_back(std::move(a));
    }
  }
  padre->hijos.push_back(std::move(n));
}

void InsertaRegistros(SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD, NODO_ARBOL* padre) {
  // Either direction, collecting or sending, is enough for the oscillography node.
  const bool con_oscilos = p_LD->recoge_oscilos || p_LD->envia_oscilos;
  // A device with none of these records gets no "Registros" node at all, rather than an empty one.
  if (!p_LD->recoge_sucesos && !p_LD->recoge_faltas && !p_LD->recoge_historicos && !con_oscilos &&
      p_LD->n_datos_tabulados <= 0) {
    return;
  }
  NODO_ARBOL r = Nodo(ITEM_REGISTROS, p_ses, p_LD, Traduce("Registros"), IMG_REGISTROS);
  if (p_LD->recoge_sucesos) r.hijos.push_back(Nodo(ITEM_SUCESOS, p_ses, p_LD, Traduce("Sucesos"), IMG_SUCESOS));
  if (p_LD->recoge_faltas) r.hijos.push_back(Nodo(ITEM_FALTAS, p_ses, p_LD, Traduce("Faltas"), IMG_FALTAS));
  if (p_LD->recoge_historicos) {
    r.hijos.push_back(Nodo(ITEM_HISTORICOS, p_ses, p_LD, Traduce("Históricos de medidas"), IMG_HISTORICOS));
  }
  if (p_LD->n_datos_tabulados > 0) {
    NODO_ARBOL dt = Nodo(ITEM_DATOS_TABULADOS, p_ses, p_LD, Traduce("Datos tabulados"), IMG_DATOS_TABULADOS);
    for (int32_t i = 0; i < p_LD->n_datos_tabulados; ++i) {
      // Without the table array the nodes are still made, with empty names, so that their number
      // matches n_datos_tabulados.
      const char* nombre = p_LD->p_datos_tabulados != nullptr ? TraduceDato(p_LD->p_datos_tabulados[i].texto_DT) : "";
      NODO_ARBOL t = Nodo(ITEM_TABLA_DT, p_ses, p_LD, nombre, IMG_DATOS_TABULADOS);
      // The tables of one device share kind and pointers, so the index is all that tells their
      // nodes apart in MismoItem.
      t.item.indice = i;
      dt.hijos.push_back(std::move(t));
    }
    r.hijos.push_back(std::move(dt));
  }
  if (con_oscilos) r.hijos.push_back(Nodo(ITEM_OSCILOS, p_ses, p_LD, Traduce("Oscilos"), IMG_OSCILOS));
  padre->hijos.push_back(std::move(r));
}

}  // namespace

bool MismoItem(const ITEM_TREE& a, const ITEM_TREE& b) {
  // Texts and images are not compared: a node whose label changed is still the same item.
  return a.tipo == b.tipo && a.p_ses == b.p_ses && a.p_LD == b.p_LD && a.indice == b.indice &&
         a.p_grp_est == b.p_grp_est && a.p_grp_ajs == b.p_grp_ajs && a.p_grp_acs == b.p_grp_acs &&
         a.p_ajuste == b.p_ajuste;
}

bool EsSesionEmulada(const SESION_EXT* p_ses) {
  return p_ses != nullptr && p_ses->p_ses_int != nullptr && p_ses->p_ses_int->tipo == SES_EMULACION;
}

bool EsSesionConEquipos(const SESION_EXT* p_ses) {
  if (p_ses == nullptr || p_ses->p_ses_int == nullptr) return false;
  return p_ses->p_ses_int->tipo == SES_SIMULACION || p_ses->p_ses_int->tipo == SES_PROCOME30;
}

int ImagenSesion(const SESION_EXT* p_ses) {
  return EsSesionEmulada(p_ses) ? IMG_SESION_EMULADA : IMG_SESION;
}

std::string TextoEquipo(const LOGICAL_DEVICE* p_LD) {
  std::string texto = CampoTexto(p_LD->nombre, sizeof p_LD->nombre);
  // Both flags are needed: a device that supports configurations but has no current one shows its
  // bare name. A device "A" with the current configuration "B" reads "A [B]".
  if (p_LD->contempla_configuracion && p_LD->hay_cfp_actual) {
    texto += " [" + CampoTexto(p_LD->config_actual.identificador, sizeof p_LD->config_actual.identificador) + "]";
  }
  return texto;
}

int ImagenGrupoAjustes(const GRUPO_AJUSTES* p_grp) {
  // Level 0 is tested first, so a root group shows the root image even when it is flagged as a
  // user group.
  if (p_grp->nivel == 0) return IMG_RAIZ_AJUSTES;
  return p_grp->grupo_usuario ? IMG_GRUPO_USUARIO : IMG_GRUPO;
}

int ImagenGrupoEstado(const GRUPO_ESTADO* p_grp) {
  if (p_grp->nivel == 0) return IMG_RAIZ_ESTADO;
  return p_grp->grupo_usuario ? IMG_GRUPO_USUARIO : IMG_GRUPO;
}

int ImagenGrupoAcciones(const GRUPO_ACCIONES* p_grp) {
  if (p_grp->nivel == 0) return IMG_RAIZ_ACCIONES;
  // User groups of actions have their own image, unlike those of states and settings, which share
  // IMG_GRUPO_USUARIO.
  return p_grp->grupo_usuario ? IMG_GRUPO_ACCIONES_USUARIO : IMG_GRUPO;
}

// There are three outcomes: a node kind, a silent -1 for types known to have no node, and -1 with
// a failed assertion for unexpected ones.
int TipoItemDeAjuste(int32_t tipo_aj) {
  switch (tipo_aj) {
    case DEDS:
      return ITEM_DEDS;
    case DSDSLEDS:
      return ITEM_DSDSLEDS;
    case DEDS8KVE:
      return ITEM_DEDS8KVE;
    case DBOOL:
    case DBITS:
    case DMASCS:
    case DFLOAT_CON_FAC_RG_FIX:
    case DINT32:
    case DDIR_IP:
    case DDIR_MAC:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDWORDENUM_CON_UNIDBIT:
      return -1;
    default:
      // This leans on the numeric order of the type constants: a new type placed between these two
      // is skipped without a report, while one outside them asserts until it gets a case.
      if (tipo_aj >= DFLOAT && tipo_aj <= DHHMM00) return -1;
      AsercionFallida(__FILE__, __LINE__, "FALSE");
      return -1;
  }
}

// The order of the blocks is the order shown in the tree. An emulated session gets no state
// groups, synchrophasors or action groups, but keeps signals, configuration, settings and records.
// p_LD must not be null; NodosSesion skips null entries before calling.
NODO_ARBOL NodosEquipo(SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD) {
  NODO_ARBOL n = Nodo(ITEM_LD, p_ses, p_LD, TextoEquipo(p_LD), DameColorEstadoComms(p_LD));
  const bool emulada = EsSesionEmulada(p_ses);
  if (!emulada && p_LD->p_grp_est != nullptr) InsertaGrupoEstados(p_LD->p_grp_est, p_ses, p_LD, &n);
  if (p_LD->muestra_seniales) n.hijos.push_back(Nodo(ITEM_SENIALES, p_ses, p_LD, "Señales", IMG_SENIALES));
  if (p_LD->recoge_sincrofasores && !emulada) {
    n.hijos.push_back(Nodo(ITEM_SINCROFASORES, p_ses, p_LD, Traduce("Sincrofasores"), IMG_SINCROFASORES));
  }
  if (p_LD->contempla_configuracion || p_LD->contempla_curvadeusuario) {
    n.hijos.push_back(Nodo(ITEM_CONFIGURACION, p_ses, p_LD, Traduce("Configuración"), IMG_CONFIGURACION));
  }
  if (p_LD->p_grp_ajs != nullptr) InsertaGrupoAjustes(p_LD->p_grp_ajs, p_ses, p_LD, &n);
  if (!emulada && p_LD->p_grp_acs != nullptr) InsertaGrupoAcciones(p_LD->p_grp_acs, p_ses, p_LD, &n);
  InsertaRegistros(p_ses, p_LD, &n);
  return n;
}

// p_ses is read at once and must not be null. A session without a device list gives a node with no
// children.
NODO_ARBOL NodosSesion(SESION_EXT* p_ses) {
  NODO_ARBOL n = Nodo(ITEM_SESION, p_ses, nullptr, CampoTexto(p_ses->nombre_ses, sizeof p_ses->nombre_ses),
                      ImagenSesion(p_ses));
  if (p_ses->p_lds != nullptr) {
    for (LOGICAL_DEVICE* p_LD : *p_ses->p_lds) {
      if (p_LD != nullptr) n.hijos.push_back(NodosEquipo(p_ses, p_LD));
    }
  }
  return n;
}

// Starts from the plain or selected pair of colours and then lets a mark replace the text colour
// only. A selected device whose settings differ is thus red (0xFF0000) on blue (0x0000FF).
COLORES_ITEM ColoresItem(const ITEM_TREE& item, bool seleccionado) {
  COLORES_ITEM c;
  const bool es_ajuste = item.tipo == ITEM_DEDS || item.tipo == ITEM_DSDSLEDS || item.tipo == ITEM_DEDS8KVE;
  if (item.tipo != ITEM_LD && item.tipo != ITEM_GRP_AJUSTES && !es_ajuste) return c;
  c.propio = true;
  c.fondo = seleccionado ? RGB_AZUL : RGB_BLANCO;
  c.texto = seleccionado ? RGB_BLANCO : RGB_NEGRO;
  if (es_ajuste) {
    // If the setting's address does not pass the check, the node keeps the base colours and the
    // setting is not read.
    if (!CompruebaDireccion(__FILE__, __LINE__, item.p_ajuste, sizeof(NODO_AJUSTE))) return c;
    if (TieneBitAjusteEnTablas(item.p_ajuste, BIT_INV, true)) {
      c.texto = RGB_VERDE_INVALIDO;
    } else if (TieneBitAjusteEnTablas(item.p_ajuste, BIT_DIFF, true)) {
      c.texto = RGB_ROJO_DIFERENTE;
    }
    return c;
  }
  // A device node takes its marks from its root settings group, so it is coloured like that
  // group's node. With no group the base colours stay.
  const GRUPO_AJUSTES* p_grp = item.tipo == ITEM_GRP_AJUSTES ? item.p_grp_ajs
                               : item.p_LD != nullptr      ? item.p_LD->p_grp_ajs
                                                           : nullptr;
  if (p_grp == nullptr) return c;
  if (TieneBitGrupoEnTablas(p_grp, BIT_INV)) {
    c.texto = RGB_VERDE_INVALIDO;
  } else if (TieneBitGrupoEnTablas(p_grp, BIT_DIFF)) {
    c.texto = RGB_ROJO_DIFERENTE;
  }
  return c;
}

Candado CandadoSesion(const SESION_EXT* p_ses) {
  // The communication type is looked at only for live sessions, so a simulation set up on a
  // network line still shows no padlock.
  if (p_ses == nullptr || p_ses->p_ses_int == nullptr || p_ses->p_ses_int->tipo != SES_PROCOME30) {
    return Candado::Ninguno;
  }
  switch (p_ses->p_ses_int->datos_com.tipo_de_Comunicacion) {
    case COM_LAN_TLS:
      return Candado::Cerrado;
    case COM_LAN:
      return Candado::Abierto;
    default:
      return Candado::Ninguno;
  }
}

// Each row is built from inclusive column ranges, bit 0 being column 0: columnas(4, 8) sets bits 4
// to 8, which is 0x1F0. The rows are three for the top of the shackle, three for its sides, two
// solid, four with the keyhole and two solid, and must add up to kAltoCandado.
std::array<uint16_t, kAltoCandado> MascaraCandado(bool cerrado) {
  auto columnas = [](int desde, int hasta) {
    uint16_t m = 0;
    for (int c = desde; c <= hasta; ++c) m = static_cast<uint16_t>(m | (1u << c));
    return m;
  };
  const uint16_t todas = columnas(0, kAnchoCandado - 1);
  // The open padlock loses the left leg, columns 2 and 3: the closed sides are 0x60C and the open
  // ones 0x600.
  const uint16_t arco = cerrado ? static_cast<uint16_t>(columnas(2, 3) | columnas(9, 10)) : columnas(9, 10);
  // The keyhole is what stays unpainted: columns 5 to 7 in the wide rows and column 6 alone in the
  // narrow ones.
  const uint16_t ojo_ancho = static_cast<uint16_t>(columnas(0, 4) | columnas(8, 12));
  const uint16_t ojo_estrecho = static_cast<uint16_t>(columnas(0, 5) | columnas(7, 12));
  return {columnas(4, 8),
          columnas(3, 9),
          static_cast<uint16_t>(columnas(2, 4) | columnas(8, 10)),
          arco,
          arco,
          arco,
          todas,
          todas,
          ojo_ancho,
          ojo_ancho,
          ojo_estrecho,
          ojo_estrecho,
          todas,
          todas};
}

AccionInsertar AccionInsertarItem(const ITEM_TREE* item, bool nivel_modificacion) {
  if (item == nullptr || item->tipo != ITEM_GRP_AJUSTES) return AccionInsertar::Nada;
  if (!EsSesionConEquipos(item->p_ses)) return AccionInsertar::Nada;
  // The level is tested last, so SinPermiso is answered only where Insert would otherwise send
  // something; elsewhere the key does nothing, whatever the level.
  return nivel_modificacion ? AccionInsertar::EnviaAjustes : AccionInsertar::SinPermiso;
}

bool BorraItemConSupr(const ITEM_TREE* item) {
  return item != nullptr && item->tipo == ITEM_SESION;
}

bool HayAjustesCidSinSalvar(const SESION_EXT* p_ses) {
  if (p_ses == nullptr || p_ses->p_lds == nullptr) return false;
  for (const LOGICAL_DEVICE* p_LD : *p_ses->p_lds) {
    if (p_LD != nullptr && p_LD->ajustes_pendientes_cid) return true;
  }
  return false;
}

bool RectImagenFondo(int ancho_cliente, int alto_cliente, int ancho_imagen, int alto_imagen, RECT_FONDO* rect) {
  if (ancho_cliente <= 0 || alto_cliente <= 0 || ancho_imagen <= 0 || alto_imagen <= 0) return false;
  // The larger ratio belongs to the side that fills up first; dividing by it makes the whole
  // picture fit. For a 1100 x 800 client and a 500 x 500 picture the ratios are 0.4545 and 0.625,
  // so s is 1.6.
  const double proporcion = std::max(static_cast<double>(ancho_imagen) / ancho_cliente,
                                     static_cast<double>(alto_imagen) / alto_cliente);
  const double s = 1.0 / proporcion;
  // Dividing by 2.2 takes half the size and the 1/1.1 margin in one step. In the same example 500
  // * 1.6 / 2.2 = 363.6, cut to 363, which gives a 726 x 726 picture at x = 550 - 363 = 187 and y
  // = 400 - 363 = 37.
  const int medio_ancho = static_cast<int>(ancho_imagen * s / 2.2);
  const int medio_alto = static_cast<int>(alto_imagen * s / 2.2);
  // A very long, thin picture can shrink to nothing: 1000 x 10 in a 100 x 100 client has a half
  // height of 0.45, cut to 0. *rect is left untouched whenever the answer is false.
  if (medio_ancho <= 0 || medio_alto <= 0) return false;
  rect->x = ancho_cliente / 2 - medio_ancho;
  rect->y = alto_cliente / 2 - medio_alto;
  rect->ancho = 2 * medio_ancho;
  rect->alto = 2 * medio_alto;
  return true;
}
