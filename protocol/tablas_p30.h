#pragma once
// The tables of the protocol part of a device profile and their readers: the
// settings sets, the state element types, the non-standard magnitudes, the
// event, historical and fault record forms, the event conversion table, the
// state keys (INFOP30) and the state request blocks (INFOESTADOP30); then the
// device items (settings, states, orders, record kinds, oscillography kinds).
//
// Every reader takes the protocol text already prepared (blanks and comments
// removed) through a cursor that it moves past what it read, so each part
// starts where the previous one stopped. A reader that fails returns false
// and leaves its position in pos_error; AnotaFalloParteP30 records it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/recursos.h"
#include "protocol/dato_ajuste.h"
#include "protocol/def_ajuste.h"

// The keywords of the protocol part: data types, conversion kinds, item kinds
// and record field names. Kept apart in their own namespace so that the value
// conversion's own data-type table can take their place.
namespace claves_p30 {


enum TIPO_AJUSTE : int32_t {
  TPAJNORMAL = 0,
  TPAJLOGICA = 1,
  TPESNORMAL = 2,
  TPESTABLA = 3,
  TPORNORMAL = 4,
  TPORHORA = 5,
  TPORTABLA = 6,
  TPFICHEROCP30 = 7,
  TPOSCILO = 8,
  TPFICHEROCP127 = 9,
  TPFICHEROPRO = 10,
  TPAJLOGICACONAVISO = 11,
};

// The data-type code of a keyword and its size in bytes (-1 variable). An
// unknown keyword gives -1 and records ERR_TIPODATODESCONOCIDO.
int32_t DameTipoDato(std::string_view clave, int32_t* tamanio);
// The conversion kind of a keyword (0 to 7); an unknown one gives 0 and
// records ERR_FUNCION_CONVERSION_NO_ENCONTRADA with the keyword as text.
int32_t DameTipoConversion(std::string_view clave);
// The item kind of a keyword; -1 (and a failed assertion) when unknown.
int32_t DameTipoAjuste(std::string_view clave);
// The field kinds of the record forms; -1 when unknown.
int32_t DameCampoSuceso(std::string_view clave);
int32_t DameCampoHistorico(std::string_view clave);
int32_t DameCampoFalta(std::string_view clave);

}  // namespace claves_p30

// A text read front to back: what is left starts at pos.
struct CursorP30 {
  std::string_view texto;
  std::size_t pos = 0;

  CursorP30() = default;
  explicit CursorP30(std::string_view t) : texto(t) {}
  bool Vacio() const { return pos >= texto.size(); }
  std::string_view Resto() const { return pos < texto.size() ? texto.substr(pos) : std::string_view{}; }
};

// The next line: the next run of characters other than line ends; the cursor
// moves past it. False (cursor unchanged) when none is left.
bool TomaLineaP30(CursorP30& c, std::string_view& linea);


struct AJUSTE_PROCOME {
  int32_t indice_grupo = -1;  // the group entry of its set that holds it
  int32_t IDTipoDato = -1;
  uint8_t n_conjunto = 0;
  uint8_t n_grupo = 0;
  uint8_t n_orden = 0;
  int32_t tamanio = -1;
  uint8_t marca = 0;
};

struct GRUPO_PROCOME {
  std::vector<AJUSTE_PROCOME> Ajuste;
  int32_t n_grupo = -1;
  int32_t n_unidades = -1;  // the number after the group number
  int32_t long_g_u = 0;     // bytes of all its settings
  int32_t numAjustes = 0;
  uint8_t marca = 0;
};

struct CONJUNTO_PROCOME {
  std::vector<GRUPO_PROCOME> grupoUnidad;
  int32_t n_conjunto = -1;
  int32_t ngruposUnidad = -1;
  uint8_t marca = 0;
  // Group number 0..255 to the place of its first group in grupoUnidad, -1
  // for none; filled when the set is read, so that finding a setting's
  // group takes no walk over the set.
  std::vector<int32_t> primer_grupo;
};

struct TIPODATO_EST {
  int32_t IDTipoDato = -1;
  int32_t tamanio_elem_est = -1;
};

struct ESTADOS_PROCOME {
  std::vector<TIPODATO_EST> Tipodatos_est;
  int32_t numEstados = -1;
  int32_t reservados = -1;
};

struct MAGNITUD_NO_ESTANDAR {
  int32_t n_magnitud = 0;
  int32_t IDTipoDatoLocal = -1;
  int32_t IDTipoDatoRemoto = -1;
  int32_t tamanioLocal = -1;
  int32_t tamanioRemoto = -1;
  int32_t TipoConversion = 0;
  char texto[kTamTextoMagnitud] = {};
};

// A field of an event or fault record form.
struct CAMPO_REGISTRO {
  int32_t IDTipoDato = -1;
  int32_t tamanio = -1;
  int32_t campo = -1;
  int32_t numero = 0;
  int32_t n_formato = 0;
};

struct CAMPO_HISTORICO {
  int32_t IDTipoDato = -1;
  int32_t tamanio = -1;
  int32_t campo = -1;
  int32_t magnitud[4] = {};
  int32_t n_formato = 0;
};

struct UNIDAD_FALTA {
  int32_t n_formato = 0;
  int32_t bit = 0;
  int32_t n_unidad = 0;
};

struct CONVERSION_SUCESO {
  int32_t num_reg = 0;
  int32_t bit = 0;
  int32_t n_suceso = 0;
  int32_t valor2 = 0;  // not 0: the event's time
  int32_t n_conjunto = 0;
  int32_t n_grupo = 0;
  int32_t n_unidad = 0;
  int32_t n_orden = 0;
};

struct BLOQUE_ESTADO_P30 {
  int32_t tipo_id = 0;
  int32_t causa = 0;
  int32_t fun = 0;
  int32_t inf = 0;
  int32_t numero5 = 0;
  int32_t numero6 = 0;
  int32_t les = 0;
  int32_t numero8 = 0;
  int32_t parametro = 0;
  int32_t inicio = 0;  // filled by the state request
  int32_t pedido = 0;
};

// A table: its count (-1 until read) and its entries.
template <class T>
struct TablaP30 {
  int32_t num = -1;
  std::vector<T> v;
};

// What the readers of the protocol part fill.
struct TablasP30 {
  TablaP30<CONJUNTO_PROCOME> conjuntos;
  ESTADOS_PROCOME estados;
  TablaP30<MAGNITUD_NO_ESTANDAR> magnitudes;
  TablaP30<CAMPO_REGISTRO> campos_sucesos;
  TablaP30<CAMPO_HISTORICO> campos_historicos;
  TablaP30<CAMPO_REGISTRO> campos_faltas;
  TablaP30<UNIDAD_FALTA> unidades_faltas;
  TablaP30<CONVERSION_SUCESO> conversion_sucesos;
  std::map<int32_t, std::pair<int32_t, int32_t>> mapa_estados;
  std::vector<BLOQUE_ESTADO_P30> bloques_estado;  // at most 255
  TablaP30<DEF_AJUSTE> Ajustesequipo;
  TablaP30<DEF_AJUSTE> Estadosequipo;
  TablaP30<DEF_AJUSTE> Ordenesequipo;
  TablaP30<DEF_AJUSTE> Sucesosequipo;
  TablaP30<DEF_AJUSTE> Historicosequipo;
  TablaP30<DEF_AJUSTE> Faltasequipo;
  TablaP30<DEF_AJUSTE> Oscilosequipo;
  std::map<std::string, std::string> mapa_orden_campos;
  uint8_t cfg_por_senales = 0;
  int32_t pos_error[3] = {-1, -1, -1};
};

// Records the failure of a part: ERR_PERFIL_FORMATO_ERRONEO with the part's
// number as valor and the reader's position as details.
void AnotaFalloParteP30(const TablasP30& t, int valor, int linea);

// The protocol tables. bloque is the configuration block that adds entries
// (empty without one).
bool LeerAjustesProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t);
bool LeerEstadosProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t);
bool LeerMagnitudesNoEstandardePerfil(CursorP30& texto, TablasP30& t);
bool LeerSucesosProcomedePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t);
bool LeerHistoricosProcomedePerfil(CursorP30& texto, TablasP30& t);
bool LeerFaltasProcomedePerfil(CursorP30& texto, TablasP30& t);
// The INFOP30 and INFOESTADOP30 blocks of the profile file.
bool LeerInfoEstadodeProcome(CursorP30 bloque, TablasP30& t);
bool LeerInfoASDUSEstadoProcome(CursorP30 bloque, TablasP30& t);

// The size of the setting of that set, group and order; -1 when none.
int32_t BuscaConversionSuceso(const TablasP30& t, int32_t n_conjunto, int32_t n_grupo, int32_t n_orden);

// The device items. bloque is the configuration block that adds entries.
bool LeerAjustesEquipodePerfil(CursorP30& texto, CursorP30 bloque, const NUMERACION_P30& num, TablasP30& t);
bool LeerEstadosEquipodePerfil(CursorP30& texto, CursorP30 bloque, const NUMERACION_P30& num, TablasP30& t);
bool LeerOrdenesEquipodePerfil(CursorP30& texto, CursorP30 bloque, TablasP30& t);
bool LeerSucesosEquipodePerfil(CursorP30& texto, TablasP30& t);
bool LeerHistoricosEquipodePerfil(CursorP30& texto, TablasP30& t);
bool LeerFaltasEquipodePerfil(CursorP30& texto, TablasP30& t);
bool LeerOscilosdePerfil(CursorP30& texto, TablasP30& t);
// Ties each event-enabling device setting to its entry of the event
// conversion table.
void CompletarTblSucesosProcomedePerfil(TablasP30& t);
