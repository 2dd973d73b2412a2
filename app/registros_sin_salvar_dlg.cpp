/*
 * Builds the whole dialog in its constructor: the request's UTF-8 texts and counts are copied into
 * widgets, and only the tree's pointer is kept, so the request need not outlive the call. Each
 * device becomes a branch holding one records node, whose leaves are the record classes with a
 * count above zero. The answer goes back as the QDialog result, set by the two buttons.
 */
#include "app/registros_sin_salvar_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "core/traductor.h"

namespace {

// Images of the session tree's list.
constexpr int kImagenEquipo = 1;
constexpr int kImagenRegistros = 10;
constexpr int kImagenSucesos = 5;
constexpr int kImagenHistoricos = 8;
constexpr int kImagenFaltas = 6;

QString Traducido(const char* clave) { return QString::fromUtf8(Traduce(clave)); }

QString DeUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

CRegsSinSalvarDialog::CRegsSinSalvarDialog(QWidget* padre, const platform::UnsavedRecordsRequest& peticion)
    : QDialog(padre) {
  setWindowIcon(IconoAplicacion());
  setWindowTitle(DeUtf8(peticion.session_name));
  auto* columna = new QVBoxLayout(this);

  auto* aviso = new QLabel(Traducido(TEXTO_ENTORNO("Hay registros sin guardar")), this);
  columna->addWidget(aviso);

  const ListaImagenes imagenes = CreaImageListArbol();
  // An index past the end of the list yields an empty icon: with 10 images, kImagenRegistros (10)
  // fails the test and its node shows only text. The lambda refers to the local list, so it must
  // not outlive this constructor.
  auto icono = [&imagenes](int indice) { return indice < imagenes.Numero() ? imagenes.Icono(indice) : QIcon(); };
  arbol_ = new QTreeWidget(this);
  PonIdControl(arbol_, 1085);
  arbol_->setHeaderHidden(true);
  arbol_->setIconSize(imagenes.Tam());
  const QString registros = Traducido(TEXTO_ENTORNO("Registros"));
  for (const platform::UnsavedRecordsDevice& d : peticion.devices) {
    auto* equipo = new QTreeWidgetItem(arbol_, {DeUtf8(d.name)});
    equipo->setIcon(0, icono(kImagenEquipo));
    auto* nodo_registros = new QTreeWidgetItem(equipo, {registros});
    nodo_registros->setIcon(0, icono(kImagenRegistros));
    const struct {
      int cuenta;
      const char* texto;
      int imagen;
    } clases[] = {{d.events, TEXTO_ENTORNO("Sucesos"), kImagenSucesos},
                  {d.historicals, TEXTO_ENTORNO("Históricos de medidas"), kImagenHistoricos},
                  {d.faults, TEXTO_ENTORNO("Faltas"), kImagenFaltas}};
    for (const auto& c : clases) {
      // Events 3, historicals 0 and faults 1 give two leaves, "Sucesos: 3" and "Faltas: 1" before
      // translation. A device whose counts are all zero still shows its records node, with nothing
      // under it.
      if (c.cuenta <= 0) continue;
      auto* hoja =
          new QTreeWidgetItem(nodo_registros, {Traducido(c.texto) + QStringLiteral(": ") + QString::number(c.cuenta)});
      hoja->setIcon(0, icono(c.imagen));
    }
    equipo->setExpanded(true);
    nodo_registros->setExpanded(true);
  }
  columna->addWidget(arbol_, 1);

  auto* mensaje = new QLabel(DeUtf8(peticion.message), this);
  mensaje->setWordWrap(true);
  PonIdControl(mensaje, 1088);
  columna->addWidget(mensaje);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b =
      AnadeAceptarCancelar(this, botones, Traducido(TEXTO_ENTORNO("Aceptar")), Traducido(TEXTO_ENTORNO("Cancelar")));
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
  resize(360, 320);
}
