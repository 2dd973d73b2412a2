#pragma once
// What the status group list shows, apart from its widget: its rows as an
// expandable tree, their texts, the internal line, the summary of a group's
// bit pictures, the pending-records states, the local edit of a value and
// the bitmap set. No Qt here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ELEM_AGR;
struct GRUPO_ESTADO;
struct NODO_ESTADO;

// The only kind of row of the status list.
constexpr int32_t T_SELEC_ESTADO = 0;

// The record of one row. Rows stand in depth-first order: the children of an
// expanded group follow it directly; rows of a collapsed group do not exist.
struct ITEM_EST {
  ITEM_EST* p_item_padre = nullptr;  // none for top-level rows
  bool es_ultimo = false;            // last child of its parent
  bool desplegado = false;
  int32_t tipo_item = T_SELEC_ESTADO;
  const ELEM_AGR* p_elems_agr_est = nullptr;  // the parent group's child
};

int ProfundidadItem(const ITEM_EST* item);
// The node of a row of that kind; null otherwise.
GRUPO_ESTADO* GrupoItem(const ITEM_EST* item);
NODO_ESTADO* EstadoItem(const ITEM_EST* item);
bool EsItemDesplegable(const ITEM_EST* item);

// The rows of a status list, owned here, in the order the list shows them.
class ArbolFilasEstado {
 public:
  // One collapsed top-level row per child of the group.
  void Inicia(GRUPO_ESTADO* p_grp);
  int NumFilas() const { return static_cast<int>(filas_.size()); }
  ITEM_EST* Fila(int i) const;
  // Inserts the children of a collapsed group row right after it (with todo,
  // every sub-group expanded too) and marks it expanded; the number of rows
  // inserted.
  int Despliega(int fila, bool todo);
  // Removes every row below the group row and marks it collapsed; the number
  // of rows removed.
  int Contrae(int fila);

 private:
  void Hijos(ITEM_EST* padre, bool todo, std::vector<std::unique_ptr<ITEM_EST>>* destino, int nivel);
  std::vector<std::unique_ptr<ITEM_EST>> filas_;
};

// Column 0 and the title tip: a group's text (its text acronym when blank);
// a state's text, or its acronym when the text is blank or holds "<<<<"
// (normal view), or its reference, text and signal numbers (internal view);
// then the value of each referenced setting ("****" without one). *gris:
// a discarded state or group.
std::string TextoElementoEstado(const ITEM_EST* item, bool vista_normal, bool* gris);
// The internal view's line of a state or group.
std::string LineaInternaEstado(const ITEM_EST* item);

// The value cell of a group row: the EBIT_BMP state whose picture for 1
// stands for the group, when every EBIT_BMP state below it has a value and
// the same pair of pictures and one at least is at 1; null otherwise.
NODO_ESTADO* ModeloResumenGrupo(GRUPO_ESTADO* p_grp);

// The pending-records states: 0 events, 1 faults, 2 historical records, 3
// oscillography records, -1 another state.
int TipoRegistrosPendientes(const NODO_ESTADO* p_est);
// "El equipo no recoge ..." of that kind.
const char* TextoNoRecoge(int tipo);
// Whether the state's device collects records of that kind.
bool RecogeRegistros(const NODO_ESTADO* p_est, int tipo);

// The local edit of a diagnostic view (nothing goes to the device). Bits are
// inverted; an EFLOAT or EENTERO takes the typed number divided by its
// factor (an EENTERO truncated). A text that is no number, a factor of 0 or
// an EENTERO quotient outside 32 bits leaves the value as it was. True when
// the value changed.
bool InvierteBitEstado(NODO_ESTADO* p_est);
bool PonValorTecleadoEstado(NODO_ESTADO* p_est, const std::string& tecleado);
// The types EditaValor acts on: 0 none, 1 a bit, 2 a typed number.
int ClaseEdicionEstado(const NODO_ESTADO* p_est);

// The list's bitmap set, in load order, and the position of an id in it (0
// when absent).
constexpr int kNumBitmapsEstado = 25;
extern const int kBitmapsEstado[kNumBitmapsEstado];
constexpr int kBitmapGrupoUsuarioEstado = 256;
int IndiceBitmapEstado(int id);
