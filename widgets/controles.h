#pragma once
// The program's controls by numeric id, as its dialogs and views address
// them: every widget that stands for a dialog control carries its id in the
// property "idControl". The helpers below read and set texts, states,
// combo boxes, radio groups and report lists through those ids, and report
// a missing control with the assertion the program has always used.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "core/comunes_controles.h"
#include "core/traductor.h"
#include "platform/dialog_items.h"

class QAbstractItemView;
class QBoxLayout;
class QComboBox;
class QFileDialog;
class QListWidget;
class QPushButton;
class QPoint;
class QRect;
class QTreeView;
class QTreeWidget;
class QWidget;

// Ids of the standard buttons.
constexpr int ID_ACEPTAR = 1;
constexpr int ID_CANCELAR = 2;
constexpr int ID_ESTATICO = -1;

void PonIdControl(QWidget* control, int id);

// A dialog's OK and Cancel buttons (ids ID_ACEPTAR and ID_CANCELAR, OK the
// default), made in that order and put at the right end of a row of buttons.
struct BotonesAceptarCancelar {
  QPushButton* aceptar;
  QPushButton* cancelar;
};
BotonesAceptarCancelar AnadeAceptarCancelar(QWidget* dialogo, QBoxLayout* fila,
                                            const QString& texto_aceptar = QStringLiteral(TEXTO_ENTORNO("Aceptar")),
                                            const QString& texto_cancelar = QStringLiteral(TEXTO_ENTORNO("Cancelar")));
bool TieneIdControl(const QWidget* control);
int IdControl(const QWidget* control);
// The first widget below the window, in creation order and depth first,
// that carries the id; null when none.
QWidget* ItemDialogo(QWidget* dialogo, int id);
// The child with id 0.
QWidget* PrimerHijoVentana(QWidget* ventana);

// The text a control shows as its window text: a label's, a button's, a
// group box's title, an edit's or a combo's text, or the title of a window.
QString TextoControl(const QWidget* control);
void PonTextoControl(QWidget* control, const QString& texto);

// The controls of an open dialog as the checks of typed values see them.
class ItemsDialogoQt : public platform::DialogItems {
 public:
  explicit ItemsDialogoQt(QWidget* dialogo) : dialogo_(dialogo) {}
  std::string ItemText(int control_id) const override;
  void SetItemText(int control_id, std::string_view text) override;

 private:
  QWidget* dialogo_;
};

// Control text and state.
void PonTextoItem(QWidget* dialogo, int id, const char* formato, ...) __attribute__((format(printf, 3, 4)));
void PonTextoVentana(QWidget* ventana, const char* formato, ...) __attribute__((format(printf, 2, 3)));
// lee: the control's text into texto (at most tam - 1 bytes, never inside a
// character); otherwise texto into the control.
void TransfiereTextoItem(bool lee, QWidget* dialogo, int id, char* texto, std::size_t tam);
// True when the first tam characters of the control's text hold a non-blank.
bool ItemConTexto(QWidget* dialogo, int id, std::size_t tam);
// Enables or disables the control when its state differs; gives its state.
bool HabilitaItem(QWidget* dialogo, int id, bool habilita);
void MuestraItem(QWidget* dialogo, int id, bool muestra);
void InvalidaItem(QWidget* dialogo, int id);
// Makes the window lay itself out again at its current size, at once or
// from the event loop.
void ForzarTamano(QWidget* ventana, bool diferido);
void CentraCursorEnItem(QWidget* dialogo, int id);
// Moves the second window onto the first one's rectangle and shows it.
void ColocaSobreVentana(QWidget* origen, QWidget* destino);
// Moves the target onto the source's rectangle on the screen.
void ColocaComoVentana(QWidget* destino, QWidget* origen);

// Combo boxes.
void LlenaComboOpciones(QWidget* dialogo, const TABLA_OPCIONES& tabla, int32_t valor_actual);
// Makes the drop-down show n items.
void AjustaCombo(QComboBox* combo, int n);
// Selects the first entry whose data is the value; shows "@@@@" when none.
void SeleccionaComboPorDato(int32_t valor, QComboBox* combo);
const char* TextoSeleccionCombo(QWidget* dialogo, int id);
int32_t DatoSeleccionCombo(QWidget* dialogo, int id);
int32_t DatoSeleccionComboVentana(QComboBox* combo);

// Radio groups.
void CompruebaItemsRadio(QWidget* dialogo, const OPCION_RADIO* tabla, int num);
// The value of the first checked button; none checked is reported and
// leaves *valor as it was.
void LeeRadio(QWidget* dialogo, int32_t* valor, const OPCION_RADIO* tabla, int num);
void PonRadio(QWidget* dialogo, int32_t valor, const OPCION_RADIO* tabla, int num);

// List boxes and report lists. A report list is a QTreeWidget whose rows
// carry their item data in Qt::UserRole of column 0.
int BuscaEntradaLista(QListWidget* lista, const char* texto);
// Repaints a list drawn from its records; its columns keep their widths.
void RedibujaLista(QAbstractItemView* lista);
// Column widths of a report list: the program sizes the columns when the list
// fills, the user after that. VigilaColumnasUsuario marks in *tocadas (one
// bit a column, kept by the caller: the lists of one kind share it for the
// run) each column whose divider the user drags; AjustaColumnasLista sizes
// the others to what their title and every row's cell need (the delegate's
// size hint tells a cell's width), leaving out the hidden ones, those of
// width 0 and those of fixed width. Without a room (ancho_total <= 0) a
// column only widens. With one (the viewport's width), the columns share it:
// each gets what it needs when all fit; otherwise those that need little get
// it, and the rest share what is left, never narrower than their title.
// (tocadas may be null); ColumnasUsuarioDe tells those of this list alone.
// A list that knows what its cells need without the rows it shows (rows it
// holds folded, or too many to walk) gives it in contenido, one width a
// column; the rows are then not walked.
void VigilaColumnasUsuario(QTreeView* lista, uint32_t* tocadas);
uint32_t ColumnasUsuarioDe(const QTreeView* lista);
// The width the columns need all together, as AjustaColumnasLista reckons it.
int AnchoColumnasLista(QTreeView* lista, uint32_t tocadas);
void AjustaColumnasLista(QTreeView* lista, uint32_t tocadas, int ancho_total = 0,
                         const std::vector<int>* contenido = nullptr);
// Extended list styles.
constexpr uint32_t LVS_EX_GRIDLINES = 0x00000001;
constexpr uint32_t LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x00000020;
void AnadeEstiloExtendidoLista(QTreeWidget* lista, uint32_t estilos);
void SeleccionaItemLista(QTreeWidget* lista, int item, bool selecciona);
bool ItemListaSeleccionado(QTreeWidget* lista, int item);
int IndiceDeItemData(QTreeWidget* lista, intptr_t dato);
// The item and column under a point of the list's viewport; -1 when none.
int ItemEnPunto(QTreeWidget* lista, const QPoint& punto, QRect* celda, int* columna);
void RectSubItem(QTreeWidget* lista, int item, int columna, QRect* rect);
void AseguraColumnaVisible(QTreeWidget* lista, int columna);
void PonDatoItem(QTreeWidget* lista, int item, intptr_t dato);
intptr_t DatoItem(QTreeWidget* lista, int item);

// File dialogs: the name filters of a filter list ("XML (*.xml)"; its fields
// apart by zero bytes or by "|"), and the chosen path with the extension of
// the chosen filter. A description that already shows its pattern
// ("Instalaciones(*.sbs)") is not given it twice.
QStringList FiltrosQt(std::string_view filtro);
int ObtenRutaYFiltro(std::string* destino, QFileDialog* dialogo, std::string_view filtro);
void ObtenRutaConFiltro(std::string* destino, QFileDialog* dialogo, std::string_view filtro);
// The labels of the file dialog, translated for opening or saving.
void TraduceDialogoFichero(QFileDialog* dialogo, bool abrir);
// The list of files of a file dialog; reported when it has none.
QAbstractItemView* ListaFicherosDeDialogo(QFileDialog* dialogo);
void TrazaListaFicheros(QAbstractItemView* lista);
