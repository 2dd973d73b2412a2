#pragma once
// What the dialog helpers compute without a window: option and radio
// tables, file-dialog filter lists, the in-memory dialog template of the
// text input dialog, toolbar button records and the search of a sorted list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A combo box's options: its control id and (value, text) pairs.
struct OPCION_COMBO {
  int32_t valor;
  const char* texto;
};
struct TABLA_OPCIONES {
  int32_t id_combo;
  int32_t num;
  const OPCION_COMBO* opciones;
};

// One radio button of a group: the value it stands for and its control id.
struct OPCION_RADIO {
  int32_t valor;
  int32_t id_control;
};

// A filter list as the file dialogs take it: pairs of NUL-terminated texts
// (description, pattern) ending with an empty text. The n-th pattern (1 to
// 127) without its first character ("*.xml" gives ".xml"); null for n out of
// range, a list that ends first, or a text of 128 characters or more.
const char* ExtensionDeFiltro(std::string_view filtro, int n);
// The (description, pattern) pairs of a filter list.
std::vector<std::pair<std::string, std::string>> ParesDeFiltro(std::string_view filtro);
// The path without the extension of its file name (and its point), followed
// by the extension of filter n, so that the file always has the extension of
// the chosen filter.
std::string RutaConFiltro(const std::string& ruta, std::string_view filtro, int n);

// The position of the first entry not less than the text, compared without
// regard to case; the last position when all are less; -1 (reported) for an
// empty list.
int BuscaEntradaOrdenada(const std::vector<std::string>& entradas, const char* texto);

// Toolbar button records.
constexpr uint8_t TBSTATE_ENABLED = 0x04;
constexpr uint8_t TBSTYLE_BUTTON = 0x00;
constexpr uint8_t TBSTYLE_SEP = 0x01;
struct BOTON_BARRA {
  int32_t i_bitmap = 0;
  int32_t id_comando = 0;
  uint8_t estado = 0;
  uint8_t estilo = 0;
  intptr_t dato = 0;
  intptr_t i_cadena = 0;
};
void InicializaBotonBarra(BOTON_BARRA* boton, int32_t bitmap, int32_t comando, uint8_t estilo);
void InicializaBotonBarraDato(BOTON_BARRA* boton, intptr_t dato, int32_t comando, uint8_t estilo);
void InicializaSeparadorBarra(BOTON_BARRA* boton, int32_t ancho);

// Window and control styles the template records.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CHILD = 0x40000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_TABSTOP = 0x00010000u;
constexpr uint32_t DS_MODALFRAME = 0x00000080u;
constexpr uint32_t DS_SETFONT = 0x00000040u;
constexpr uint32_t BS_PUSHBUTTON = 0x00000000u;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001u;
constexpr uint32_t ES_AUTOHSCROLL = 0x00000080u;
constexpr uint32_t SS_LEFT = 0x00000000u;
constexpr uint32_t SS_ICON = 0x00000003u;

// Predefined control classes of a template item.
constexpr uint16_t CLASE_BOTON = 0x0080;
constexpr uint16_t CLASE_EDIT = 0x0081;
constexpr uint16_t CLASE_ESTATICO = 0x0082;

struct RECT_DLG {
  int16_t izquierda = 0;
  int16_t arriba = 0;
  int16_t derecha = 0;
  int16_t abajo = 0;
};

// A dialog template in the Windows in-memory format (16-bit words, texts in
// UTF-16), built item by item into a buffer of fixed size. The window layer
// reads it back (LeePlantillaDialogo) to make the dialog.
class CPlantillaDialogo {
 public:
  explicit CPlantillaDialogo(std::size_t num_palabras);
  CPlantillaDialogo(const CPlantillaDialogo&) = delete;
  CPlantillaDialogo& operator=(const CPlantillaDialogo&) = delete;

  void Comienza(uint32_t estilo, const RECT_DLG& rect, const char* titulo, uint32_t estilo_ext);
  void AnadeItemTexto(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, const char* texto, uint16_t id,
                      uint32_t estilo_ext);
  void AnadeItemRecurso(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, uint16_t recurso, uint16_t id,
                        uint32_t estilo_ext);

  const uint16_t* Buffer() const { return buffer_.data(); }
  // Words written so far.
  std::size_t Usadas() const { return siguiente_; }
  std::size_t Capacidad() const { return buffer_.size(); }

 private:
  void AnadeItemCabecera(uint16_t clase, uint32_t estilo, const RECT_DLG& rect, uint16_t id, uint32_t estilo_ext);
  void Palabra(uint16_t w);
  void Doblepalabra(uint32_t d);
  void Texto(const char* texto);
  bool Cabe() const { return siguiente_ < buffer_.size(); }

  std::vector<uint16_t> buffer_;
  std::size_t siguiente_ = 0;
  std::size_t pos_cuenta_ = 0;  // the header's item count
  bool desbordado_ = false;
};

// A template read back: the dialog and its items.
struct ITEM_PLANTILLA {
  uint16_t clase = 0;
  uint32_t estilo = 0;
  uint32_t estilo_ext = 0;
  RECT_DLG rect;
  uint16_t id = 0;
  bool titulo_es_recurso = false;
  uint16_t recurso = 0;
  std::string titulo;  // UTF-8
};
struct PLANTILLA_DIALOGO {
  uint32_t estilo = 0;
  uint32_t estilo_ext = 0;
  RECT_DLG rect;
  std::string titulo;
  std::vector<ITEM_PLANTILLA> items;
};
// False when the words do not hold a whole template.
bool LeePlantillaDialogo(const uint16_t* palabras, std::size_t num, PLANTILLA_DIALOGO* plantilla);
