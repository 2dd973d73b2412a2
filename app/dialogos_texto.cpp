/*
 * Asks the user for a single line of text in two ways. PideCadena runs CDameCadenaDlg over a
 * fixed-size byte buffer and hands the result on only after acceptance. CStringDialog instead has
 * its layout written into an in-memory dialog template, read back by LeePlantillaDialogo and
 * turned into Qt widgets by CreaControlesDePlantilla. ConstruyePlantilla must therefore run before
 * the dialog is shown, with valor already set if the edit is to open with a text.
 */
#include "app/dialogos_texto.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "platform/message_bus.h"

namespace {

// Size in bytes of the caller's buffer, terminating NUL included. CDameCadenaDlg gets a bare
// pointer and cannot check it, so both it and PideCadena count on this much room.
constexpr std::size_t kTamDestino = 128;

// Maps an icon id to the style's matching picture. An unknown id gives a null icon, which
// ConstruyePlantilla tests before it sets a pixmap.
QIcon IconoSistema(QStyle* estilo, int id) {
  switch (id) {
    case IDI_HAND: return estilo->standardIcon(QStyle::SP_MessageBoxCritical);
    case IDI_QUESTION: return estilo->standardIcon(QStyle::SP_MessageBoxQuestion);
    case IDI_EXCLAMATION: return estilo->standardIcon(QStyle::SP_MessageBoxWarning);
    case IDI_ASTERISK: return estilo->standardIcon(QStyle::SP_MessageBoxInformation);
    case IDI_APPLICATION: return IconoAplicacion();
    default: return {};
  }
}

}  // namespace

CDameCadenaDlg::CDameCadenaDlg(QWidget* padre, const char* titulo, char* destino)
    : QDialog(padre), destino_(destino) {
  setWindowIcon(IconoAplicacion());
  setWindowTitle(QString::fromUtf8(titulo != nullptr ? titulo : ""));
  auto* principal = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  PonIdControl(edit_, 1028);
  principal->addWidget(edit_);
  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &CDameCadenaDlg::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &CDameCadenaDlg::OnCancel);
  TraduceVentana(this);
  // Set a second time after TraduceVentana, so the caller's title stands whatever that pass does
  // to the caption.
  setWindowTitle(QString::fromUtf8(titulo != nullptr ? titulo : ""));

  auto* pWnd = qobject_cast<QLineEdit*>(ItemDialogo(this, 1028));
  ASERCION_TEXTO(pWnd != nullptr, "p_Wnd != NULL");
  if (pWnd != nullptr) pWnd->setText(QStringLiteral("Kdvusfpnajz"));
  // The width is fixed at 300 pixels at the start, while the height comes from what the layout
  // asks for.
  resize(QSize(300, sizeHint().height()));
}

void CDameCadenaDlg::OnOK() {
  if (destino_ != nullptr) {
    std::string texto = edit_->text().toStdString();
    // At most 127 bytes fit beside the NUL. If the cut falls inside a UTF-8 character, the byte at
    // n is a continuation byte (10xxxxxx), and n steps back to the lead byte so that the character
    // is dropped whole. For a two-byte character at 126 and 127, n goes from 127 to 126. Text that
    // fits is not touched, as n then equals its size.
    std::size_t n = std::min(texto.size(), kTamDestino - 1);
    while (n > 0 && n < texto.size() && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
    std::memcpy(destino_, texto.data(), n);
    destino_[n] = '\0';
  }
  accept();
}

void CDameCadenaDlg::OnCancel() {
  reject();
}

bool PideCadena(const char* titulo, char* destino) {
  QWidget* padre = WidgetDeVentana(platform::MainWindow());
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  // The dialog writes into this local buffer, so destino keeps its old content when the user
  // cancels. The buffer starts zeroed, which leaves zeros behind the text.
  char texto[kTamDestino] = {};
  CDameCadenaDlg dialogo(padre, titulo, texto);
  if (dialogo.exec() != QDialog::Accepted) return false;
  // The full 128 bytes are copied however short the text is, so destino must have room for all of
  // them.
  if (destino != nullptr) std::memcpy(destino, texto, kTamDestino);
  return true;
}

CStringDialog::CStringDialog(QWidget* padre) : QDialog(padre) {}

void CStringDialog::ConstruyePlantilla(const char* titulo, const char* prompt, QWidget* padre, int id_icono) {
  // Passing the present window flags keeps this a window of its own; setParent without flags would
  // clear them and embed the dialog in its parent.
  if (padre != nullptr) setParent(padre, windowFlags());
  plantilla_.Comienza(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, RECT_DLG{0, 0, 200, 59}, titulo, 0);
  RECT_DLG r{7, 7, 193, 52};
  // Id 0 means no icon: no item is added and the prompt and edit keep the left margin at 7. With
  // an icon they start at 39.
  if (id_icono != 0) {
    icono_ = IconoSistema(style(), id_icono);
    plantilla_.AnadeItemRecurso(CLASE_ESTATICO, SS_ICON | WS_CHILD | WS_VISIBLE, r, 0, 1, 0);
    // The rest moves right by the width of a standard icon.
    r.izquierda = static_cast<int16_t>(r.izquierda + 32);
  }
  // One rectangle slides down for each row. The prompt takes 7 to 15, the edit 20 to 32 and the
  // buttons 37 to 52, the bottom of the margin rectangle r.
  RECT_DLG linea = r;
  linea.abajo = static_cast<int16_t>(linea.arriba + 8);
  plantilla_.AnadeItemTexto(CLASE_ESTATICO, SS_LEFT | WS_CHILD | WS_VISIBLE, linea, prompt, 0xFFFF, 0);
  linea.arriba = static_cast<int16_t>(linea.arriba + 13);
  linea.abajo = static_cast<int16_t>(linea.arriba + 12);
  plantilla_.AnadeItemTexto(CLASE_EDIT, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE, linea,
                            valor.toUtf8().constData(), 2, 0);
  linea.arriba = static_cast<int16_t>(linea.arriba + 17);
  linea.abajo = static_cast<int16_t>(linea.arriba + 15);
  // The buttons have fixed columns, so the icon does not shift them; Cancel ends at 193, level
  // with the right edge of the edit.
  RECT_DLG ok{106, linea.arriba, 146, linea.abajo};
  RECT_DLG cancel{153, linea.arriba, 193, linea.abajo};
  plantilla_.AnadeItemTexto(CLASE_BOTON, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, ok, "&OK", 1, 0);
  plantilla_.AnadeItemTexto(CLASE_BOTON, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, cancel, "&Cancel", 2, 0);

  PLANTILLA_DIALOGO leida;
  // If the template cannot be read back, the failure is reported and the dialog is left without
  // controls.
  if (!LeePlantillaDialogo(plantilla_.Buffer(), plantilla_.Usadas(), &leida)) {
    AsercionFallida(__FILE__, __LINE__, "m_pNext < m_pEndBuf");
    return;
  }
  CreaControlesDePlantilla(this, leida);
  // Id 1 is the icon before it is the OK button, id 2 the edit before Cancel.
  if (!icono_.isNull()) {
    if (auto* estatico = qobject_cast<QLabel*>(ItemDialogo(this, 1))) estatico->setPixmap(icono_.pixmap(32, 32));
  }
  // Earlier clicked connections are removed first, so that a click on OK goes through OnOK and its
  // check for required text alone, and no other slot can close the dialog.
  for (QPushButton* boton : findChildren<QPushButton*>()) {
    disconnect(boton, &QPushButton::clicked, nullptr, nullptr);
    if (IdControl(boton) == 1) connect(boton, &QPushButton::clicked, this, &CStringDialog::OnOK);
    else if (IdControl(boton) == 2) connect(boton, &QPushButton::clicked, this, &QDialog::reject);
  }
  // Runs once the controls exist, and puts valor into the edit.
  IntercambiaDatos(false);
}

// Moves the text between valor and the edit: true reads the control, false fills it. Without an
// edit of id 2 it does nothing and valor stays as it is.
void CStringDialog::IntercambiaDatos(bool guarda) {
  auto* edit = qobject_cast<QLineEdit*>(ItemDialogo(this, 2));
  if (edit == nullptr) return;
  if (guarda) valor = edit->text();
  else edit->setText(valor);
}

void CStringDialog::OnOK() {
  // The edit is read before the check, so valor takes the typed text even when an empty one is
  // refused and the dialog stays open.
  IntercambiaDatos(true);
  if (!texto_requerido || !valor.isEmpty()) {
    accept();
    return;
  }
  QApplication::beep();
}

void CreaControlesDePlantilla(QDialog* dialogo, const PLANTILLA_DIALOGO& plantilla) {
  // Dialog units: a quarter of the average character width across, an
  // eighth of the character height down.
  const QFontMetrics medida(dialogo->font());
  // With an average character width of 6 and a height of 16 pixels, a unit is 1.5 pixels across
  // and 2 down, so a 200 x 59 template becomes 300 x 118 pixels.
  const double ux = medida.averageCharWidth() / 4.0;
  const double uy = medida.height() / 8.0;
  auto px = [&](const RECT_DLG& r) {
    return QRect(static_cast<int>(r.izquierda * ux), static_cast<int>(r.arriba * uy),
                 static_cast<int>((r.derecha - r.izquierda) * ux), static_cast<int>((r.abajo - r.arriba) * uy));
  };
  dialogo->setWindowTitle(QString::fromStdString(plantilla.titulo));
  dialogo->setFixedSize(px(plantilla.rect).size());
  for (const ITEM_PLANTILLA& item : plantilla.items) {
    QWidget* w = nullptr;
    const QString titulo = QString::fromStdString(item.titulo);
    switch (item.clase) {
      case CLASE_BOTON: {
        auto* boton = new QPushButton(titulo, dialogo);
        // The button kind sits in the low four bits of the style; the mask drops flags such as
        // WS_TABSTOP before the comparison.
        boton->setDefault((item.estilo & 0x0F) == BS_DEFPUSHBUTTON);
        w = boton;
        break;
      }
      case CLASE_EDIT:
        w = new QLineEdit(titulo, dialogo);
        break;
      default: {
        auto* estatico = new QLabel(dialogo);
        // A title that is a resource holds no text to show, so the label stays empty until the
        // caller gives it a picture.
        if (!item.titulo_es_recurso) estatico->setText(titulo);
        w = estatico;
        break;
      }
    }
    w->setGeometry(px(item.rect));
    // 0xFFFF marks an item without an id of its own, here the prompt, and becomes ID_ESTATICO.
    PonIdControl(w, item.id == 0xFFFF ? ID_ESTATICO : item.id);
    w->setVisible((item.estilo & WS_VISIBLE) != 0);
  }
}
