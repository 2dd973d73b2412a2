/*
 * Maps a panel kind to a new panel object through one switch, handing each constructor the part of
 * the tree node it takes: the device, one of the node's groups or a single setting. A null device
 * is passed on as it is; the tabulated data case alone looks inside it.
 */
#include "views/records/paneles.h"

#include "model/logical_device.h"
#include "views/records/lista_configuracion.h"
#include "views/records/lista_datos_tabulados.h"
#include "views/records/lista_historicos.h"
#include "views/records/paneles_registros.h"
#include "views/settings/paneles_ajustes.h"

CPanel* CreaPanel(TIPO_VISTA_PANEL tipo, QWidget* vista, const ITEM_TREE& item) {
  LOGICAL_DEVICE* p_LD = item.p_LD;
  switch (tipo) {
    case LISTA_SUCESOS: return new CSucesosListCtrl(vista, p_LD);
    case LISTA_FALTAS:
    case LISTA_FALTAS_DESPLEGADA: return new CFaltasListCtrl(vista, p_LD);
    case LISTA_OSCILOS: return new COscilosListCtrl(vista, p_LD);
    case LISTA_HISTORICOS: return new CHistoricosListCtrl(vista, p_LD);
    case LISTA_DATOS_TABULADOS: {
      TABLA_DT* tabla = nullptr;
      // The constructor receives the address of an element in the device's own array. With 3
      // tables, indices 0 to 2 give one; -1 or 3 leaves the pointer null.
      if (p_LD != nullptr && p_LD->p_datos_tabulados != nullptr && item.indice >= 0 &&
          item.indice < p_LD->n_datos_tabulados) {
        tabla = &p_LD->p_datos_tabulados[item.indice];
      }
      return new CDTsListCtrl(vista, p_LD, tabla);
    }
    case LISTA_SINCROFASORES: return new CSincroFasoresListCtrl(vista);
    case LISTA_SENIALES: return new CSenialesListCtrl(vista, p_LD);
    case LISTA_GRP_ESTADO:
    case LISTA_GRP_ESTADO_SINOP: return new CEstGrpListCtrl(vista, item.p_grp_est);
    case LISTA_GRP_AJUSTES: return new CAjsGrpListCtrl(vista, item.p_grp_ajs);
    case LISTA_GRP_ACCIONES: return new CAcsGrpListCtrl(vista, item.p_grp_acs);
    case DIALOGO_EDS: return new CEDsFormView(vista, item.p_ajuste);
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE: return new CBloquesAndOrFormView(vista, item.p_ajuste);
    case LISTA_CONFIGURACION: return new CConfigListCtrl(vista, p_LD);
    case VISTA_VACIA:
    case LISTA_NORMAL: return nullptr;
  }
  // Reached with a value outside the listed kinds.
  return nullptr;
}
