/*
 * Edits three kinds of setting stored as bytes: IP addresses, MAC addresses and fixed-size text
 * fields. Each dialog's constructor takes its control from the base and fills it from the PC
 * copy's element of the given table; LeeValor turns the control's content back into bytes. The
 * conversions sit in free functions that take plain strings, so they can run without a window.
 * CControlIP is the four-field control the IP dialog expects from Control(). A LeeValor that
 * returns false leaves the caller's vector as it was.
 */
#include "views/settings/editores_direcciones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

#include "widgets/controles.h"
#include "core/validadores.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/dialog_items.h"
#include "platform/text_encoding.h"
#include "views/settings/tiposdlgs_ajs.h"

namespace {

// Size in bytes of the stored text field; ValorTexto8X returns this many however short the text
// is.
constexpr std::size_t kTamCampoTexto = 128;

// The element of table ind_tabla in the PC copy, or null.
const uint8_t* ElementoPC(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  return static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, ind_tabla, LOCAL));
}

}  // namespace

// The array reference fixes the number of fields at four. Fields holding 10, nothing, 300 and 7
// give the bytes 10, 0, 255 and 7, in that order.
std::vector<uint8_t> ValorDireccionIP(const std::string (&campos)[4]) {
  std::vector<uint8_t> valor(4, 0);
  for (int i = 0; i < 4; ++i) {
    // The control allows only 0 to 255; anything else reads as its bound.
    const int n = campos[i].empty() ? 0 : std::atoi(campos[i].c_str());
    valor[static_cast<std::size_t>(i)] = static_cast<uint8_t>(std::clamp(n, 0, 255));
  }
  return valor;
}

bool ValorDireccionMAC(const NODO_AJUSTE* p_ajuste, const std::string& texto, bool con_mensajes,
                       std::vector<uint8_t>* valor) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p_adic_dir_mac == nullptr) return false;
  const ADIC_DIR_MAC* r = p_ajuste->inf_adic.p_adic_dir_mac;
  // The validators read from dialog items, so the text is placed in an in-memory set under the
  // edit control's id.
  platform::MemoryDialogItems items;
  items.SetItemText(ID_EDIT_AJUSTE, texto);
  // Only this step knows the limits and con_mensajes. The bytes are read from text it has
  // accepted, and *valor is written after both steps have succeeded.
  if (!ValidaItemMAC(items, ID_EDIT_AJUSTE, r->mac_min, r->mac_max, con_mensajes)) return false;
  uint8_t mac[6] = {};
  if (!LeeItemMAC(items, ID_EDIT_AJUSTE, mac)) return false;
  valor->assign(mac, mac + 6);
  return true;
}

bool ValorTexto8X(const NODO_AJUSTE* p_ajuste, const std::string& texto, bool con_mensajes,
                  std::vector<uint8_t>* valor) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p_adic_OS8XAscii == nullptr) return false;
  // A limit beyond the field is held to it: the text is refused rather than
  // cut without a word.
  const int long_max = std::min<int>(p_ajuste->inf_adic.p_adic_OS8XAscii->long_max, kTamCampoTexto);
  platform::MemoryDialogItems items;
  items.SetItemText(ID_EDIT_AJUSTE, texto);
  if (!ValidaItemLongitud(items, ID_EDIT_AJUSTE, long_max, con_mensajes)) return false;
  uint8_t campo[kTamCampoTexto];
  LeeItemTexto128(items, ID_EDIT_AJUSTE, campo);
  const int32_t tipo = p_ajuste->p_LD != nullptr ? p_ajuste->p_LD->tipo_equipo : -1;
  // The lower bound on long_max matters: at 0, long_max - 1 would become a huge index once cast to
  // size_t.
  if ((tipo == TIPO_SEF || tipo == TIPO_XUM) && long_max >= 1) {
    // These devices take the text at its full length, blank-padded.
    const std::size_t fin = static_cast<std::size_t>(long_max - 1);
    // The last of the long_max places is kept for the terminator: with long_max 5, the text AB
    // becomes A, B, two blanks and a zero at index 4.
    for (std::size_t i = std::strlen(reinterpret_cast<const char*>(campo)); i < fin; ++i) campo[i] = ' ';
    campo[fin] = '\0';
  }
  valor->assign(campo, campo + kTamCampoTexto);
  return true;
}

CControlIP::CControlIP(QWidget* padre) : QWidget(padre) {
  auto* fila = new QHBoxLayout(this);
  fila->setContentsMargins(0, 0, 0, 0);
  fila->setSpacing(0);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) fila->addWidget(new QLabel(QStringLiteral("."), this));
    auto* campo = new QLineEdit(this);
    // While typing, the validator lets three digits above 255 through as an intermediate state,
    // which is why the handler below still has to cap them.
    campo->setValidator(new QIntValidator(0, 255, campo));
    campo->setMaxLength(3);
    campo->setAlignment(Qt::AlignCenter);
    campo->setFrame(false);
    campo->installEventFilter(this);
    fila->addWidget(campo, 1);
    campos_[i] = campo;
    // textEdited is sent for the user's typing and not for setText, so neither the cap nor
    // PonDireccion sets this handler off again.
    QObject::connect(campo, &QLineEdit::textEdited, this, [this, i](const QString& texto) {
      // A number beyond a byte becomes the largest one.
      if (texto.toInt() > 255) campos_[i]->setText(QStringLiteral("255"));
      // Three digits fill a field, so typing goes on in the next one with its old content selected
      // for overwriting; the last field keeps the focus.
      if (texto.size() == 3 && i < 3) {
        campos_[i + 1]->setFocus();
        campos_[i + 1]->selectAll();
      }
    });
  }
  // Focus given to the control as a whole lands in its first field.
  setFocusProxy(campos_[0]);
}

void CControlIP::PonDireccion(const uint8_t direccion[4]) {
  for (int i = 0; i < 4; ++i) campos_[i]->setText(QString::number(direccion[i]));
}

std::vector<uint8_t> CControlIP::Direccion() const {
  std::string campos[4];
  for (int i = 0; i < 4; ++i) campos[i] = campos_[i]->text().toStdString();
  return ValorDireccionIP(campos);
}

bool CControlIP::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Period) {
    // The loop stops short of the last field: a period there has nowhere to go and is just
    // swallowed by the return after it.
    for (int i = 0; i < 3; ++i) {
      if (objeto == campos_[i]) {
        campos_[i + 1]->setFocus();
        campos_[i + 1]->selectAll();
        return true;
      }
    }
    return true;
  }
  return QWidget::eventFilter(objeto, evento);
}

// ---- the editors ---------------------------------------------------------------

CDDIR_IPDialog::CDDIR_IPDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                               int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgTipoAjuste(padre, DLG_DDIR_IP, IDD_DLG_IP_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla, p_status,
                     p_vec_ajs) {
  auto* ip = dynamic_cast<CControlIP*>(Control());
  const uint8_t* actual = ElementoPC(p_ajuste, ind_tabla);
  if (ip == nullptr) return;
  // Keys go to the inner field that has the focus, not to the control around it, so each of the
  // four is registered separately.
  for (int i = 0; i < 4; ++i) VigilaTeclas(ip->Campo(i));
  // Without a PC element the fields stay empty, and Direccion would read them as four zeros.
  if (actual != nullptr) ip->PonDireccion(actual);
}

bool CDDIR_IPDialog::LeeValor(std::vector<uint8_t>* valor, bool /*con_mensajes*/) {
  // Every address is valid: the control keeps each field within a byte.
  auto* ip = dynamic_cast<CControlIP*>(Control());
  if (ip == nullptr || !ValidaSiempre(ip)) return false;
  *valor = ip->Direccion();
  return true;
}

CDDIR_MACDialog::CDDIR_MACDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                                 int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgTipoAjuste(padre, DLG_DDIR_MAC, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, p_vec_ajs) {
  auto* edit = qobject_cast<QLineEdit*>(Control());
  if (edit == nullptr) return;
  // Twelve hexadecimal places around fixed hyphens; the digits fill them.
  edit->setInputMask(QStringLiteral("HH-HH-HH-HH-HH-HH"));
  const uint8_t* m = ElementoPC(p_ajuste, ind_tabla);
  if (m != nullptr) {
    // The digits are passed without hyphens because the mask supplies them: bytes 0, 26 and 43 are
    // written 001A2B and show as 00-1A-2B.
    edit->setText(QString::asprintf("%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]));
    edit->selectAll();
  }
}

bool CDDIR_MACDialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  auto* edit = qobject_cast<QLineEdit*>(Control());
  // With a mask set, text() returns the hyphens too, so ValorDireccionMAC receives the hyphenated
  // form.
  return edit != nullptr && ValorDireccionMAC(p_ajuste_, edit->text().toStdString(), con_mensajes, valor);
}

// The base gets a null joint-edit list: this editor takes one setting at a time.
CDOS8XASCIIDialog::CDOS8XASCIIDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                                     int32_t ind_tabla, int* p_status)
    : CDlgTipoAjuste(padre, DLG_DOS8XASCII, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, nullptr) {
  auto* edit = qobject_cast<QLineEdit*>(Control());
  const uint8_t* campo = ElementoPC(p_ajuste, ind_tabla);
  if (edit == nullptr || campo == nullptr) return;
  const auto* inicio = reinterpret_cast<const char*>(campo);
  // A stored text may fill all 128 bytes without a terminator, so the search for its end is
  // bounded. Blanks that ValorTexto8X added before the terminator count as text and are shown.
  const std::size_t largo = strnlen(inicio, kTamCampoTexto);
  // The field is read as Windows-1252 while fromStdString expects UTF-8: an é stored as the single
  // byte E9 must become C3 A9 to show correctly.
  edit->setText(QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(inicio, largo))));
  edit->selectAll();
}

bool CDOS8XASCIIDialog::LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) {
  auto* edit = qobject_cast<QLineEdit*>(Control());
  return edit != nullptr && ValorTexto8X(p_ajuste_, edit->text().toStdString(), con_mensajes, valor);
}
