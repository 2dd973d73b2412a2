/*
 * Edits one user's name, code and level in one dialog and the list of users in another, and plugs
 * the first in as the program's login. The management dialog works on its own copy of the list:
 * each command finds the selected row, changes the list, and rebuilds the rows from it. A user
 * being added or modified lives in a local record that enters the list after the data dialog is
 * accepted, so cancelling leaves the list as it was. Row numbers double as indices into the list,
 * so the two must keep the same order.
 */
#include "app/usuarios_dlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/message_bus.h"

namespace {

QString Tr(const char* texto) {
  return QString::fromUtf8(Traduce(texto));
}

// Image i of a strip bitmap of square images on magenta.
QIcon IconoDeTira(int id, int indice, int lado) {
  const QImage tira = BitmapRecurso(id);
  // Without the bitmap the caller gets an empty icon, and its button or heading is left with the
  // text.
  if (tira.isNull()) return {};
  // Image i starts at i * lado: index 2 with side 16 takes the columns 32 to 47, at the full
  // height of the strip.
  QPixmap imagen = QPixmap::fromImage(tira.copy(indice * lado, 0, lado, tira.height()));
  // MaskInColor makes the pixels equal to magenta transparent and leaves the others visible.
  imagen.setMask(imagen.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
  return QIcon(imagen);
}

}  // namespace

// The record is kept by pointer, so it must outlive the dialog. The new and login modes empty it
// here, before anything is accepted, so a caller that may need the old values after a cancel has
// to pass a copy.
CDlgDatosUsuario::CDlgDatosUsuario(QWidget* padre, USUARIO* usuario, int modo)
    : QDialog(padre), usuario_(usuario), modo_(modo) {
  if (modo_ == DU_NUEVO) {
    usuario_->nombre.clear();
    usuario_->codigo = CodigoCifrado{};
    usuario_->nivel_acceso = NIVEL_TOTAL;
  } else if (modo_ == DU_IDENTIFICAR) {
    usuario_->nombre.clear();
    usuario_->codigo = CodigoCifrado{};
  }
  setWindowIcon(IconoRecurso(IDI_USUARIOS));

  auto* principal = new QVBoxLayout(this);
  auto* formulario = new QGridLayout();
  auto* etiqueta_nombre = new QLabel(QStringLiteral(TEXTO_ENTORNO("Usuario")), this);
  PonIdControl(etiqueta_nombre, ID_ESTATICO);
  nombre_ = new QLineEdit(this);
  PonIdControl(nombre_, 1028);
  auto* etiqueta_codigo = new QLabel(QStringLiteral(TEXTO_ENTORNO("Código de acceso")), this);
  PonIdControl(etiqueta_codigo, ID_ESTATICO);
  codigo_ = new QLineEdit(this);
  PonIdControl(codigo_, 1029);
  auto* etiqueta_nivel = new QLabel(QStringLiteral(TEXTO_ENTORNO("Nivel de acceso")), this);
  PonIdControl(etiqueta_nivel, ID_ESTATICO);
  niveles_ = new QComboBox(this);
  niveles_->setIconSize(QSize(24, 16));
  PonIdControl(niveles_, 1104);
  formulario->addWidget(etiqueta_nombre, 0, 0);
  formulario->addWidget(nombre_, 0, 1);
  formulario->addWidget(etiqueta_codigo, 1, 0);
  formulario->addWidget(codigo_, 1, 1);
  formulario->addWidget(etiqueta_nivel, 2, 0);
  formulario->addWidget(niveles_, 2, 1);
  formulario->setColumnMinimumWidth(1, 200);
  principal->addLayout(formulario);
  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);
  principal->setSizeConstraint(QLayout::SetFixedSize);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgDatosUsuario::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);

  TraduceVentana(this);
  switch (modo_) {
    case DU_NUEVO: setWindowTitle(Tr("Nuevo usuario")); break;
    case DU_MODIFICAR: setWindowTitle(Tr("Modificar usuario")); break;
    case DU_IDENTIFICAR: setWindowTitle(Tr("Identificación")); break;
    default: SWITCH_FALLIDO(); break;
  }
  nombre_->setMaxLength(static_cast<int>(kMaxCaracteresUsuario));
  codigo_->setMaxLength(static_cast<int>(kMaxCaracteresUsuario));
  // The limit counts QString characters, not UTF-8 bytes, and QLineEdit cuts a longer stored name
  // to it.
  nombre_->setText(QString::fromStdString(usuario_->nombre));
  // A code is never shown, not even as it is typed; modifying a user leaves
  // the field empty to keep the code.
  codigo_->setEchoMode(QLineEdit::Password);
  if (modo_ == DU_MODIFICAR) codigo_->setPlaceholderText(Tr("Sin cambios"));
  // The images must exist before LlenaComboNiveles, which takes an icon from them for each level
  // it adds.
  imagenes_ = CreaImageListUsuarios();
  if (modo_ == DU_IDENTIFICAR) {
    // The login chooses no level: with the combo empty, OnOK passes on the level the record
    // already has.
    VaciaComboNiveles();
    niveles_->setEnabled(false);
  } else {
    LlenaComboNiveles();
  }
  nombre_->installEventFilter(this);
  nombre_->setFocus();
  nombre_->selectAll();
}

// The superuser level is offered just to a user who already has it, and the combo is then
// disabled, so this dialog neither grants nor removes it.
void CDlgDatosUsuario::LlenaComboNiveles() {
  niveles_->clear();
  const bool super = usuario_->nivel_acceso == NIVEL_SUPERUSUARIO;
  for (int i = 0; i < NumNivelesAcceso(); ++i) {
    const NIVEL_ACCESO& n = NivelAccesoEn(i);
    if (n.nivel == NIVEL_SUPERUSUARIO && !super) continue;
    // The icon goes by the position in the table of levels, not by the row of the combo; the two
    // differ after a skipped level.
    niveles_->addItem(imagenes_.Icono(i), QString::fromStdString(n.nombre), n.nivel);
  }
  // findData gives -1 for a level that is not in the combo; nothing is then selected and OnOK
  // keeps the record's level.
  niveles_->setCurrentIndex(niveles_->findData(usuario_->nivel_acceso));
  niveles_->setEnabled(!super);
}

void CDlgDatosUsuario::VaciaComboNiveles() {
  niveles_->clear();
}

void CDlgDatosUsuario::OnOK() {
  const int32_t nivel = niveles_->currentIndex() >= 0 ? niveles_->currentData().toInt() : usuario_->nivel_acceso;
  std::string codigo = codigo_->text().toStdString();
  const ResultadoDatosUsuario r = AceptaDatosUsuario(modo_, usuario_, nombre_->text().toStdString(), codigo, nivel);
  // Overwrites this copy of the typed code as soon as it has been used, whether or not the data
  // were accepted.
  std::fill(codigo.begin(), codigo.end(), '\0');
  if (r.foco_nombre) {
    nombre_->setFocus();
    nombre_->selectAll();
  }
  // When the data are refused the dialog stays open with both fields as typed, so the user can
  // correct them.
  if (!r.cerrar) return;
  codigo_->clear();
  accept();
}

bool CDlgDatosUsuario::eventFilter(QObject* objeto, QEvent* evento) {
  // Enter in the name goes on to the code instead of closing the dialog.
  if (objeto == nombre_ && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // The code field was created next after the name, so it follows in the tab order. Returning
      // true stops the key here, before the dialog can take Enter as a press of its default
      // button.
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

QString TextoAyudaBarraUsuarios(int comando) {
  switch (comando) {
    case ID_USUARIO_NUEVO: return Tr("Nuevo usuario");
    case ID_USUARIO_MODIFICAR: return Tr("Modificar");
    case ID_USUARIO_BORRAR: return Tr("Borrar");
    default: AsercionFallida(__FILE__, __LINE__, "FALSE"); return {};
  }
}

CDlgGestionaUsuarios::CDlgGestionaUsuarios(QWidget* padre, const CONJUNTO_USUARIOS& conjunto)
    : QDialog(padre), usuarios_(conjunto.usuarios) {
  setWindowIcon(IconoRecurso(IDI_USUARIOS));
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Usuarios")));
  auto* principal = new QVBoxLayout(this);

  auto* barra = new QToolBar(this);
  barra->setIconSize(QSize(16, 16));
  // The order here is also the order of the images in the strip: the commands take images 0, 1 and
  // 2. A command put in between shifts the icons of those after it.
  const std::pair<int, void (CDlgGestionaUsuarios::*)()> comandos[] = {
      {ID_USUARIO_NUEVO, &CDlgGestionaUsuarios::OnNuevo},
      {ID_USUARIO_MODIFICAR, &CDlgGestionaUsuarios::OnModificar},
      {ID_USUARIO_BORRAR, &CDlgGestionaUsuarios::OnBorrar},
  };
  int imagen = 0;
  for (const auto& [comando, accion] : comandos) {
    QAction* a = barra->addAction(IconoDeTira(IDB_BARRA_USUARIOS, imagen++, 16), TextoAyudaBarraUsuarios(comando));
    a->setToolTip(TextoAyudaBarraUsuarios(comando));
    a->setData(comando);
    connect(a, &QAction::triggered, this, accion);
  }
  principal->addWidget(barra);

  lista_ = new QTreeWidget(this);
  PonIdControl(lista_, 1012);
  lista_->setRootIsDecorated(false);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setUniformRowHeights(true);
  AnadeEstiloExtendidoLista(lista_, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  // Two columns: the access code is never shown.
  lista_->setHeaderLabels({Tr("Usuario"), Tr("Nivel de acceso")});
  lista_->headerItem()->setIcon(0, IconoDeTira(IDB_CABECERA_USUARIOS, 0, 16));
  // The second column takes image 2 of the strip, which starts at x = 32; image 1 is not used.
  lista_->headerItem()->setIcon(1, IconoDeTira(IDB_CABECERA_USUARIOS, 2, 16));
  lista_->header()->resizeSection(0, 180);
  lista_->header()->resizeSection(1, 180);
  lista_->header()->setStretchLastSection(true);
  connect(lista_, &QTreeWidget::itemDoubleClicked, this, &CDlgGestionaUsuarios::OnModificar);
  principal->addWidget(lista_);

  auto* botones = new QHBoxLayout();
  auto* salir = new QPushButton(QStringLiteral(TEXTO_ENTORNO("Salir")), this);
  PonIdControl(salir, ID_ACEPTAR);
  botones->addStretch();
  botones->addWidget(salir);
  principal->addLayout(botones);
  connect(salir, &QPushButton::clicked, this, &CDlgGestionaUsuarios::OnOK);

  // A QShortcut acts for the whole window, so Insert and Delete work wherever the focus is in the
  // dialog.
  auto* insertar = new QShortcut(QKeySequence(Qt::Key_Insert), this);
  connect(insertar, &QShortcut::activated, this, &CDlgGestionaUsuarios::OnNuevo);
  auto* suprimir = new QShortcut(QKeySequence(Qt::Key_Delete), this);
  connect(suprimir, &QShortcut::activated, this, &CDlgGestionaUsuarios::OnBorrar);

  TraduceVentana(this);
  LlenaLista(0);
  lista_->setFocus();
  resize(500, 300);
}

// Row i shows usuarios_[i]. OnModificar and OnBorrar index the list by row, so sorting the widget
// would make them act on another user. A selection outside the rows, such as 0 on an empty list,
// selects nothing.
void CDlgGestionaUsuarios::LlenaLista(int seleccion) {
  lista_->clear();
  for (std::size_t i = 0; i < usuarios_.size(); ++i) {
    auto* fila = new QTreeWidgetItem(lista_);
    fila->setText(0, QString::fromStdString(usuarios_[i].nombre));
    fila->setText(1, QString::fromUtf8(NombreNivelAcceso(usuarios_[i].nivel_acceso)));
    fila->setData(0, Qt::UserRole, static_cast<qlonglong>(i));
  }
  if (seleccion >= 0 && seleccion < lista_->topLevelItemCount()) {
    lista_->setCurrentItem(lista_->topLevelItem(seleccion));
    lista_->topLevelItem(seleccion)->setSelected(true);
  }
}

int CDlgGestionaUsuarios::FilaSeleccionada() {
  const QList<QTreeWidgetItem*> seleccion = lista_->selectedItems();
  if (seleccion.size() != 1) {
    MensajeBox("%s", Traduce("Ningún usuario seleccionado"));
    return -1;
  }
  return lista_->indexOfTopLevelItem(seleccion.front());
}

void CDlgGestionaUsuarios::OnNuevo() {
  if (!CabeOtroUsuario(usuarios_)) return;
  USUARIO nuevo;
  CDlgDatosUsuario datos(this, &nuevo, DU_NUEVO);
  if (datos.exec() != QDialog::Accepted) return;
  const int fila = AnadeUsuarioLista(&usuarios_, nuevo);
  LlenaLista(fila);
}

void CDlgGestionaUsuarios::OnModificar() {
  const int fila = FilaSeleccionada();
  if (fila < 0) return;
  // The dialog edits a copy, so a cancel leaves both the list and the file untouched.
  USUARIO copia = usuarios_[static_cast<std::size_t>(fila)];
  CDlgDatosUsuario datos(this, &copia, DU_MODIFICAR);
  if (datos.exec() != QDialog::Accepted) return;
  usuarios_[static_cast<std::size_t>(fila)] = copia;
  GuardaListaUsuarios(usuarios_);
  LlenaLista(fila);
}

void CDlgGestionaUsuarios::OnBorrar() {
  const int fila = FilaSeleccionada();
  if (fila < 0) return;
  // The deletion gives the row to select afterwards; -1 selects none. If it returns false the rows
  // stay as they are.
  int nueva = -1;
  if (BorraUsuarioLista(&usuarios_, fila, &nueva)) LlenaLista(nueva);
}

// Leaving by the button writes the list once more, even with nothing changed; Esc goes to
// QDialog::reject and skips this write.
void CDlgGestionaUsuarios::OnOK() {
  GuardaListaUsuarios(usuarios_);
  accept();
}

void GestionaUsuarios(QWidget* marco) {
  ASERCION_TEXTO(marco != nullptr, "::IsWindow (p_wnd->m_hWnd)");
  CDlgGestionaUsuarios dialogo(marco, ObtenUsuarios());
  dialogo.exec();
}

void InstalaDialogoIdentificacion() {
  FijaDialogoIdentificacion([] {
    // The login starts from a copy of the current user, whose name and code the dialog empties.
    // The current user is replaced after an accepted login, so a cancelled one leaves it as it
    // was.
    USUARIO usuario = UsuarioActual();
    // The main window is looked up at each login, not when the callback is installed.
    CDlgDatosUsuario dialogo(WidgetDeVentana(platform::MainWindow()), &usuario, DU_IDENTIFICAR);
    if (dialogo.exec() != QDialog::Accepted) return false;
    FijaUsuarioActual(usuario);
    return true;
  });
}
