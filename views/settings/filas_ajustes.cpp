#include "views/settings/filas_ajustes.h"

#include <algorithm>
#include <string>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/mensajes_ventana.h"
#include "core/texto_bits.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/opciones.h"
#include "model/predicados.h"
#include "model/unidades.h"
#include "platform/text_encoding.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"

namespace {

// A broken parent chain must not loop: no profile nests this deep.
constexpr int kMaxNiveles = 256;

std::string TextoGrupoAjustes(const GRUPO_AJUSTES* g) {
  return EsCadenaVacia(g->texto_agr) ? Campo(g->texto2_agr) : Campo(g->texto_agr);
}

// Puts texto in front of ruta: "texto\ruta", or texto alone.
void Antepone(std::string& ruta, const std::string& texto) {
  ruta = ruta.empty() ? texto : texto + "\\" + ruta;
}

template <class G>
std::string RutaGrupos(const G* p_grp, std::string ruta, bool con_equipo) {
  const G* ultimo = nullptr;
  for (int n = 0; p_grp != nullptr && n < kMaxNiveles; ++n, p_grp = p_grp->p_padre) {
    Antepone(ruta, Campo(p_grp->texto_agr));
    ultimo = p_grp;
  }
  if (con_equipo && ultimo != nullptr && ultimo->p_LD != nullptr) DamePathElemento(ultimo->p_LD, &ruta);
  return ruta;
}

}  // namespace

bool PuedeTenerValor(int32_t tipo_aj) {
  switch (tipo_aj) {
    case 0:
    case 24:
    case 43:
    case 45:
    case 46:
    case 47:
    case 48:
    case 62:
      return true;
    default:
      return tipo_aj >= 3 && tipo_aj <= 17;
  }
}

std::vector<FILA_AJUSTE> FilasGrupoAjustes(GRUPO_AJUSTES* p_grp) {
  std::vector<FILA_AJUSTE> filas;
  if (p_grp == nullptr || p_grp->hijos == nullptr) return filas;
  filas.reserve(static_cast<std::size_t>(std::max(p_grp->num_elems_agr_aju, 0)));
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    FILA_AJUSTE f;
    f.tipo = e.tipo;
    f.nodo = e.p;
    if (e.p == nullptr) {
      ASERCION_TEXTO(false, "p_elems_agr_aju != NULL");
    } else if (e.tipo == D_GRUPO_AJUSTES) {
      f.texto = TextoGrupoAjustes(static_cast<const GRUPO_AJUSTES*>(e.p));
    } else if (e.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(e.p);
      f.texto = EsCadenaVacia(a->texto) ? Campo(a->acro_aju) : Campo(a->texto);
      if (PuedeTenerValor(a->tipo_aj)) {
        f.con_valor = true;
        if (!DameTextoValorAjuste(f.valor_equipo, a, true, REMOTO, -1)) f.valor_equipo.clear();
        if (!DameTextoValorAjuste(f.valor_pc, a, true, LOCAL, -1)) f.valor_pc.clear();
      }
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    filas.push_back(std::move(f));
  }
  return filas;
}

std::vector<FILA_ACCION> FilasGrupoAcciones(GRUPO_ACCIONES* p_grp) {
  std::vector<FILA_ACCION> filas;
  if (p_grp == nullptr || p_grp->hijos == nullptr) return filas;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    FILA_ACCION f;
    f.tipo = e.tipo;
    f.nodo = e.p;
    if (e.p == nullptr) {
      ASERCION_TEXTO(false, "p_elems_agr_acs != NULL");
    } else if (e.tipo == D_GRUPO_ACCIONES) {
      f.texto = Campo(static_cast<const GRUPO_ACCIONES*>(e.p)->texto_agr);
    } else if (e.tipo == D_ACCION) {
      const char* texto = DameTextoAccion(static_cast<const NODO_ACCION*>(e.p));
      f.texto = texto != nullptr ? texto : "";
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    filas.push_back(std::move(f));
  }
  return filas;
}

std::string DameRutaAjuste(const NODO_AJUSTE* p_ajuste, bool con_equipo) {
  if (p_ajuste == nullptr) return std::string();
  return RutaGrupos(p_ajuste->p_grp_aju, Campo(p_ajuste->texto), con_equipo);
}

std::string DameRutaAgrupacionAcciones(const GRUPO_ACCIONES* p_grp) {
  return RutaGrupos(p_grp, std::string(), true);
}

int32_t ValorTablaActiva(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_acc_tabla_activa == nullptr) return -1;
  const ADIC_ATABLAACTIVA* a = p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  return a != nullptr ? a->eco_rele : -1;
}

bool LeeAjustesIniciales(LOGICAL_DEVICE* p_LD, platform::WindowHandle vista) {
  if (p_LD == nullptr) return false;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return false;
  }
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeBoxCadena(mensaje);
    return false;
  }
  // The settings the display of the others depends on; the first that fails
  // ends the read.
  for (int32_t tipo : {DFACTOR_DE_FLOAT, DFACTOR_DE_FLOAT_CON_SELECTOR, DDWORDENUM_RESET}) {
    if (!PedirAjustes(p_LD, p_LD->p_ses, false, tipo)) return false;
  }
  p_LD->ajustes_leidos_al_mostrar = true;
  CambiaEstadoComunicacion(p_LD, 1, true);
  if (p_LD->n_tablas > 0) {
    platform::SendWindowMessage(vista, WM_TABLA_ACTIVA, static_cast<platform::WParam>(ValorTablaActiva(p_LD)), 0);
  }
  return true;
}

std::string TextoTablasAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem) {
  if (p_ajuste == nullptr) return {};
  const int32_t n = p_ajuste->p_LD != nullptr ? std::max<int32_t>(1, std::min<int32_t>(p_ajuste->p_LD->n_tablas, 32)) : 1;
  std::string texto;
  for (int32_t t = 0; t < n; ++t) {
    if (t > 0) texto += "\n";
    // Appended piece by piece: "T" + a temporary makes GCC 12's optimiser
    // warn of an overlap that cannot happen.
    texto += 'T';
    texto += std::to_string(t + 1);
    texto += ": ";
    std::string valor;
    if (DameTextoValorAjuste(valor, p_ajuste, true, loc_rem, t)) {
      std::string unidades;
      DameTextoUnidadesAjuste(unidades, p_ajuste, t, loc_rem);
      texto += valor + " " + unidades;
    } else {
      texto += "******";
    }
  }
  platform::TruncateUtf8Bytes(texto, kMaxTextoTablas);
  return texto;
}

namespace {

bool AnadeAjusteSeleccion(NODO_AJUSTE* p_ajuste, std::vector<NODO_AJUSTE*>* lista) {
  const int tabla = DameTablaActualAjuste(p_ajuste);
  if ((p_ajuste->bits_valor_PC & (1u << tabla)) == 0) return true;
  if (!EsAjusteMultieditable(p_ajuste)) return false;
  if (!lista->empty() && !ComparaDefinicionAjustes(lista->front(), p_ajuste)) return false;
  lista->push_back(p_ajuste);
  return true;
}

bool RecogeAjustesGrupo(const GRUPO_AJUSTES* p_grp, std::vector<NODO_AJUSTE*>* lista, int nivel) {
  if (p_grp == nullptr || nivel > kMaxNiveles) return true;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju && p_grp->hijos != nullptr; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    if (e.p == nullptr) continue;
    if (e.tipo == D_AJUSTE) {
      if (!AnadeAjusteSeleccion(static_cast<NODO_AJUSTE*>(e.p), lista)) return false;
    } else if (e.tipo == D_GRUPO_AJUSTES) {
      if (!RecogeAjustesGrupo(static_cast<const GRUPO_AJUSTES*>(e.p), lista, nivel + 1)) return false;
    }
  }
  return true;
}

}  // namespace

bool RecogeSeleccionAjustes(const std::vector<ITEM_LISTA_ID*>& seleccion, std::vector<NODO_AJUSTE*>* lista) {
  for (const ITEM_LISTA_ID* e : seleccion) {
    if (e == nullptr || !e->seleccionado || e->p_nodo == nullptr) continue;
    if (e->tipo == D_AJUSTE) {
      if (!AnadeAjusteSeleccion(static_cast<NODO_AJUSTE*>(e->p_nodo), lista)) return false;
    } else if (e->tipo == D_GRUPO_AJUSTES) {
      if (!RecogeAjustesGrupo(static_cast<const GRUPO_AJUSTES*>(e->p_nodo), lista, 0)) return false;
    }
  }
  return true;
}
