#pragma once
// What every record list shares: the device, one row per record and the
// record commands the right-hand view forwards to the list it shows; and the
// conventions of the lists (the sort marks of the header, the message of an
// empty list, the title the view shows, rows whose texts are asked of the
// list when they are painted, the selection kept in the records' marks).

#include <QIcon>
#include <QPainter>
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "views/records/filas_registros.h"
#include "views/settings/panel.h"

struct LOGICAL_DEVICE;

// The header's sort marks (bitmap 244): 0 up-pointing, 1 down-pointing, 2 and
// 3 the same in white.
QIcon ImagenCabeceraRegistros(int imagen);
void PonImagenCabecera0(QTreeWidget* lista, int columna);
void PonImagenCabecera1(QTreeWidget* lista, int columna);
void PonImagenCabecera2(QTreeWidget* lista, int columna);
void PonImagenCabecera3(QTreeWidget* lista, int columna);
void QuitaImagenCabecera(QTreeWidget* lista, int columna);
// The mark of a sort column: down-pointing ascending, up-pointing descending.
void PonMarcaOrden(QTreeWidget* lista, int columna, bool ascendente);
// Which image a column shows: -1 none.
int ImagenCabecera(const QTreeWidget* lista, int columna);

// The message of an empty list, centred below the header; false, nothing
// painted, when the list has rows.
bool PintaFondoListaVacia(QTreeWidget* lista, QPainter* dc, const QString& mensaje);

// "\session\device\Registros\<kind>: <n> elementos", translated.
std::string TituloListaRegistros(const LOGICAL_DEVICE* p_LD, const char* tipo, int n);

// A row whose texts the list gives when they are painted.
class ItemRegistro;

// What the record lists share: the device, one row per record, the forwarded
// record commands.
class CListaRegistros : public QTreeWidget, public CPanel {
 public:
  CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CListaRegistros() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  const std::vector<FILA_REGISTRO>& Filas() const { return filas_; }
  // The rows again from the device's records.
  virtual void Redibuja();

  virtual void OnPedir();
  // preselect 1 starts the export dialog on the selection (the list's own
  // menu), 0 on every record (the right-hand view).
  virtual void OnGuardar(int preselect = 0);
  virtual void OnAbrir();
  // pregunta 0 asks the scope (the right-hand view), 1 takes the selected
  // rows (the list's own menu).
  virtual void OnImprimir(int pregunta = 0);
  virtual void OnBorrar(int pregunta = 0);

  // The record of a row, null outside the rows.
  const void* RegistroFila(int fila) const;
  // A cell's text as the list paints it.
  virtual QString TextoCelda(const void* /*registro*/, int /*columna*/) const { return {}; }

 protected:
  virtual std::vector<FILA_REGISTRO> DameFilas() const = 0;
  // Which rows are selected, in row order.
  std::vector<bool> Seleccionadas() const;
  // The rows' records, in row order.
  template <class R>
  std::vector<R*> Registros() const {
    std::vector<R*> v;
    for (const FILA_REGISTRO& f : filas_) v.push_back(const_cast<R*>(static_cast<const R*>(f.registro)));
    return v;
  }

  // Every row replaced by one per record, in this order, with its texts from
  // TextoCelda; the records whose flag is set come selected, and a selected
  // row is made visible (the first ascending, the last descending). Gives
  // the list the focus.
  void LlenaRegistros(const std::vector<const void*>& registros, const std::vector<bool>& seleccion,
                      bool ascendente);
  // A column of times is made at least as wide as a whole time needs in the
  // list's font (the widths the lists start with were measured for another
  // font, and cut the times in this one).
  // con_fecha: the times carry their date ("dd/mm/yyyy hh:mm:ss.mmm"),
  // else they are times of day alone.
  void PonAnchoColumnaHora(int columna, int ancho, bool con_fecha = true);
  // A column at that width, or wider when its title or one of the texts its
  // cells may show needs it: neither is cut (the titles differ in length
  // from one language to another). A column the user has sized keeps the
  // width given, as the user left it.
  void PonAnchoColumna(int columna, int ancho, const QStringList& textos = {});
  // The columns whose divider the user drags are marked in *usuario (one bit
  // a column, kept by the list's class for the run with its widths).
  void VigilaColumnas(uint32_t* usuario);
  // The title (TituloListaRegistros) to the view, while the list is a window.
  void EnviaTitulo(const char* tipo, int n);
  // The message painted while the list has no rows; null paints nothing.
  virtual const char* TextoListaVacia() const { return nullptr; }
  void paintEvent(QPaintEvent* evento) override;

 private:
  LOGICAL_DEVICE* p_LD_;
  std::vector<FILA_REGISTRO> filas_;
  const uint32_t* columnas_usuario_ = nullptr;
};

class ItemRegistro : public QTreeWidgetItem {
 public:
  ItemRegistro(const CListaRegistros* lista, const void* registro)
      : QTreeWidgetItem(QTreeWidgetItem::UserType), lista_(lista), registro_(registro) {}
  QVariant data(int columna, int rol) const override;
  const void* Registro() const { return registro_; }

 private:
  const CListaRegistros* lista_;
  const void* registro_;
};
