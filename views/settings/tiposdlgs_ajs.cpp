/*
 * Opens an editor over one cell of the settings list and writes the accepted value into the PC
 * copy of the setting. EjecutaEditorAjuste copies the cell, the factory picks a class from
 * tipo_aj, and the frame's constructor creates the control and lays it out. On acceptance the
 * bytes go from LeeValor to Guarda, which stores them, updates the difference record and then runs
 * the follow-ups. The order check, confirm, store matters: a failed check or a refused question
 * ends before the first write. The outcome goes back through the status integer the caller hands
 * in.
 */
#include "views/settings/tiposdlgs_ajs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <cstring>

#include "widgets/combos_opciones.h"
#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/tip_listas.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "views/settings/editores_direcciones.h"

namespace {

// The mark as the list shows it: the bitmap on its magenta made clear.
QPixmap PixmapMarca() {
  // A missing bitmap still gives a pixmap 16 wide, so the label keeps a width and Coloca can shift
  // the cell by it.
  QImage imagen = BitmapRecurso(IDB_MULTIEDICION);
  if (imagen.isNull()) return QPixmap(16, 12);
  // In this format each pixel is one QRgb with an alpha channel, which the cast of the scan line
  // below relies on.
  QImage con_alfa = imagen.convertToFormat(QImage::Format_ARGB32);
  const QRgb magenta = qRgb(255, 0, 255);
  for (int y = 0; y < con_alfa.height(); ++y) {
    auto* fila = reinterpret_cast<QRgb*>(con_alfa.scanLine(y));
    for (int x = 0; x < con_alfa.width(); ++x) {
      // The mask drops the alpha byte: opaque magenta is 0xFFFF00FF and is compared as 0xFF00FF.
      // Writing 0 clears alpha as well as colour, so the pixel becomes fully transparent.
      if ((fila[x] & 0xFFFFFF) == (magenta & 0xFFFFFF)) fila[x] = 0;
    }
  }
  return QPixmap::fromImage(con_alfa);
}

// A template other than the list and the address one gets the plain edit box, so the result is
// never null. The control is a child of the dialog, which owns it.
QWidget* CreaControl(QWidget* dialogo, int plantilla, int tipo_dialogo) {
  switch (plantilla) {
    case IDD_DLG_LISTA_AJUSTE: {
      // The enumerations' options may be wider than the cell: their list
      // shows the whole text of the one under the mouse.
      QComboBox* combo = tipo_dialogo == DLG_DENUM || tipo_dialogo == DLG_DENUM_CON_UNIDBIT
                             ? new CXTipComboBox(dialogo)
                             : new QComboBox(dialogo);
      // The list keeps the options it is given in text order.
      MarcaComboOrdenado(combo);
      PonIdControl(combo, ID_COMBO_AJUSTE);
      return combo;
    }
    case IDD_DLG_IP_AJUSTE: {
      auto* ip = new CControlIP(dialogo);
      PonIdControl(ip, ID_IP_AJUSTE);
      return ip;
    }
    default: {
      auto* edit = new QLineEdit(dialogo);
      PonIdControl(edit, ID_EDIT_AJUSTE);
      return edit;
    }
  }
}

// Gives only the wording of the assertion in OnOK; the comparison of the two types is made there
// for every type, named here or not.
const char* TextoTipoAjuste(int32_t tipo) {
  switch (tipo) {
    case DBOOL: return "p_ajuste_aux->tipo_aj == DBOOL";
    case DBITSIMPLE: return "p_ajuste_aux->tipo_aj == DBITSIMPLE";
    case DHHMM00: return "p_ajuste_aux->tipo_aj == DHHMM00";
    case DINT32: return "p_ajuste_aux->tipo_aj == DINT32";
    default: return "p_ajuste_aux->tipo_aj == p_ajuste->tipo_aj";
  }
}

}  // namespace

// The steps depend on each other: the rectangle is widened and the control and mark exist before
// Coloca places them. The list editors fill their list in their own constructors, once this one
// has created the combo.
CDlgTipoAjuste::CDlgTipoAjuste(QWidget* padre, int tipo_dialogo, int plantilla, NODO_AJUSTE* p_ajuste,
                               QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla, int* p_status,
                               std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDialogoTipo(padre, tipo_dialogo, p_rect_celda, p_punto, p_status),
      p_ajuste_(p_ajuste),
      ind_tabla_(ind_tabla),
      p_vec_ajs_(p_vec_ajs),
      plantilla_(plantilla) {
  // The edit boxes need a little room beyond the cell's lines.
  if (p_rect_celda_ != nullptr && (plantilla == IDD_DLG_EDICION_AJUSTE || plantilla == IDD_DLG_IP_AJUSTE)) {
    // A cell of 100 by 20 becomes 102 by 22 with its top left corner unmoved. This is done before
    // Coloca, which takes its sizes from the same rectangle.
    p_rect_celda_->adjust(0, 0, 2, 2);
  }
  control_ = CreaControl(this, plantilla, tipo_dialogo);
  marca_ = new QLabel(this);
  PonIdControl(marca_, ID_MARCA_MULTIEDICION);
  marca_->setPixmap(PixmapMarca());
  // Coloca reads the label's width to make room for the mark, so the label takes the pixmap's size
  // first.
  marca_->resize(marca_->pixmap().size());
  marca_->hide();
  VigilaTeclas(control_);
  Coloca();
  // The popup hands the keyboard to its focus widget when it opens: the
  // first keys typed after the click go to the value, not to the frame.
  control_->setFocus();
}

void CDlgTipoAjuste::Coloca() {
  // Without a cell there is nothing to lie over, and the dialog and its control keep the geometry
  // they have.
  if (p_rect_celda_ == nullptr) return;
  // The pointer decides, not the number of settings: a selection of one, or an empty one, still
  // shows the mark.
  const bool con_lista = p_vec_ajs_ != nullptr;
  if (!con_lista) {
    marca_->hide();
    setGeometry(*p_rect_celda_);
    control_->setGeometry(0, 0, p_rect_celda_->width(), p_rect_celda_->height());
    control_->show();
    return;
  }
  // The mark goes left of the cell; the control keeps the cell as the
  // caller gave it.
  const int ancho_marca = marca_->width();
  // Moving the left edge keeps the right one, so the width grows. With a mark of 16, a cell at 200
  // of width 100 becomes 184 with width 116, and the control below goes to x 16 with width 100,
  // exactly over the original cell.
  p_rect_celda_->setLeft(p_rect_celda_->left() - ancho_marca);
  setGeometry(*p_rect_celda_);
  ForzarTamano(this, false);
  marca_->move(0, 2);
  marca_->show();
  control_->setGeometry(ancho_marca, 0, p_rect_celda_->width() - ancho_marca, p_rect_celda_->height());
  control_->show();
}

// Gives the bytes already stored in table ind_tabla, for editors that do not read their control
// through an override. An element size of zero or less, or a null pointer to the value, counts as
// a failed check.
bool CDlgTipoAjuste::LeeValor(std::vector<uint8_t>* valor, bool /*con_mensajes*/) {
  const int32_t tam = DameTamElementoAjuste(p_ajuste_);
  const auto* actual = static_cast<const uint8_t*>(
      tam > 0 ? DamePunteroValorAjuste(p_ajuste_, ind_tabla_, LOCAL) : nullptr);
  if (actual == nullptr) return false;
  valor->assign(actual, actual + tam);
  return true;
}

// The address is looked up in the setting passed in, not in p_ajuste_, so a multi-edit writes the
// same table of each selected setting.
void CDlgTipoAjuste::GuardaValor(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor) {
  const int32_t tam = DameTamElementoAjuste(p_ajuste);
  auto* destino = static_cast<uint8_t*>(tam > 0 ? DamePunteroValorAjuste(p_ajuste, ind_tabla_, LOCAL) : nullptr);
  // A value of another width is never written over the element.
  if (destino == nullptr || valor.size() != static_cast<std::size_t>(tam)) return;
  std::memcpy(destino, valor.data(), valor.size());
  // One bit per table marks the PC value as present: table 3 sets 0x8. The range test keeps the
  // shift within the 32 bits, and an index outside it sets no bit.
  if (ind_tabla_ >= 0 && ind_tabla_ < 32) p_ajuste->bits_valor_PC |= 1u << ind_tabla_;
}

// For single bits the number goes into the translated format itself; otherwise the translated
// sentence is an argument of a fixed format and n follows it.
std::string CDlgTipoAjuste::TextoConfirmacion(int n) const {
  if (TipoDialogo() == DLG_DBITSIMPLE) return Formato(TraduceFormato("Registro: %d"), n);
  return Formato("%s %d ", Traduce("Se van a editar múltiples ajustes:"), n);
}

void CDlgTipoAjuste::VuelveAlControl() {
  control_->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(control_)) {
    // Selecting all leaves the caret at the end, in view; moving it would
    // drop the selection.
    edit->selectAll();
  }
}

// Runs the same check as OnOK and throws the bytes away, so nothing is stored and no message
// appears.
bool CDlgTipoAjuste::ValidaSinMensajes() {
  std::vector<uint8_t> valor;
  return LeeValor(&valor, false);
}

void CDlgTipoAjuste::AceptaSinLista() {
  // Only the edited setting changes and nothing is asked.
  std::vector<uint8_t> valor;
  // A value that fails its check ends the editor as a cancel here, where OnOK would go back to the
  // control.
  if (!LeeValor(&valor, false)) {
    OnCancel();
    return;
  }
  // The false leaves out Consecuencias, so other settings are not touched on this path.
  Guarda(p_ajuste_, valor, false);
  TerminaAceptando();
}

// The difference is updated after the store so that it sees the new bytes, and the follow-up comes
// last, with the setting already consistent.
void CDlgTipoAjuste::Guarda(NODO_AJUSTE* p_ajuste, const std::vector<uint8_t>& valor, bool con_consecuencias) {
  GuardaValor(p_ajuste, valor);
  ActualizaDiferenciaAjuste(p_ajuste, ind_tabla_);
  if (con_consecuencias) Consecuencias(p_ajuste);
}

void CDlgTipoAjuste::OnOK() {
  // Once the editor has ended, a further call must not store the value or ask again.
  if (Terminado()) return;
  std::vector<uint8_t> valor;
  bool valido = false;
  {
    // The inner braces end the guard's life as soon as the check and its messages are over, before
    // the focus goes back to the control.
    SinGancho sin_gancho;
    valido = LeeValor(&valor, true);
  }
  if (!valido) {
    VuelveAlControl();
    return;
  }
  // The other settings are gathered before the first write, so checking the selection never
  // happens halfway through storing it.
  std::vector<NODO_AJUSTE*> otros;
  if (p_vec_ajs_ != nullptr && !p_vec_ajs_->empty()) {
    // The loop below starts at 1 because element 0 is taken to be the edited setting, which is
    // stored on its own.
    ASERCION_TEXTO((*p_vec_ajs_)[0] == p_ajuste_, "(*p_vec_ajs) [0] == p_ajuste");
    const int n = static_cast<int>(p_vec_ajs_->size());
    // Asked before anything is stored: a refusal leaves the settings, their
    // marks and the device's count of differences exactly as they were.
    if (n >= 2 && PreguntaMultiedicion()) {
      platform::MessageBoxRequest caja;
      caja.owner = platform::kNoWindow;
      caja.text = TextoConfirmacion(n);
      caja.caption = NombreAplicacion();
      caja.style = MB_OKCANCEL;
      int respuesta = IDCANCEL;
      {
        SinGancho sin_gancho;
        respuesta = platform::CurrentUiHost().ShowMessageBox(caja);
      }
      if (respuesta != IDOK) {
        OnCancel();
        return;
      }
    }
    for (int i = 1; i < n; ++i) {
      NODO_AJUSTE* otro = (*p_vec_ajs_)[static_cast<std::size_t>(i)];
      if (otro == nullptr) continue;
      // A setting of another type would take bytes of another meaning.
      ASERCION_TEXTO(otro->tipo_aj == p_ajuste_->tipo_aj, TextoTipoAjuste(p_ajuste_->tipo_aj));
      // A setting of another type is left out even when the assertion lets execution go on, and a
      // repeat of the edited one is not stored twice: from A, B, null, A only B is kept.
      if (otro->tipo_aj == p_ajuste_->tipo_aj && otro != p_ajuste_) otros.push_back(otro);
    }
  }
  // The edited setting goes first, then the rest in selection order, each with its own difference
  // update and follow-up.
  Guarda(p_ajuste_, valor, true);
  for (NODO_AJUSTE* otro : otros) Guarda(otro, valor, true);
  TerminaAceptando();
}

// LlenaLista is called in the body because the combo it fills is created by the base constructor.
CDBOOLDialog::CDBOOLDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                           int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgOpcionAjuste(padre, DLG_DBOOL, IDD_DLG_LISTA_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla, p_status,
                     p_vec_ajs) {
  LlenaLista();
}

CDFLOATDialog::CDFLOATDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                             int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgTipoAjuste(padre, DLG_DFLOAT, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, p_vec_ajs) {}

CDBITSIMPLEDialog::CDBITSIMPLEDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                                     int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgOpcionAjuste(padre, DLG_DBITSIMPLE, IDD_DLG_LISTA_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, p_vec_ajs) {
  LlenaLista();
}

// Passes a null selection to the frame, so no mark is shown, no question is asked and OnOK stores
// a single setting.
CDFLOAT_CON_UNIDBITDialog::CDFLOAT_CON_UNIDBITDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda,
                                                     QPoint* p_punto, int32_t ind_tabla, int* p_status)
    : CDlgTipoAjuste(padre, DLG_DFLOAT_CON_UNIDBIT, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto,
                     ind_tabla, p_status, nullptr) {}

CDFLOAT_CON_UNID3FASESDialog::CDFLOAT_CON_UNID3FASESDialog(QWidget* padre, NODO_AJUSTE* p_ajuste,
                                                           QRect* p_rect_celda, QPoint* p_punto, int32_t ind_tabla,
                                                           int* p_status)
    : CDlgTipoAjuste(padre, DLG_DFLOAT_CON_UNID3FASES, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto,
                     ind_tabla, p_status, nullptr) {}

CDENUMDialog::CDENUMDialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                           int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgOpcionAjuste(padre, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla, p_status,
                     p_vec_ajs) {
  LlenaLista();
}

CDHHMM00Dialog::CDHHMM00Dialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                               int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgTipoAjuste(padre, DLG_DHHMM00, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, p_vec_ajs) {}

CDINT32Dialog::CDINT32Dialog(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda, QPoint* p_punto,
                             int32_t ind_tabla, int* p_status, std::vector<NODO_AJUSTE*>* p_vec_ajs)
    : CDlgTipoAjuste(padre, DLG_DINT32, IDD_DLG_EDICION_AJUSTE, p_ajuste, p_rect_celda, p_punto, ind_tabla,
                     p_status, p_vec_ajs) {}

// A list editor with no selection; its dialog type also makes CreaControl choose the combo that
// shows long options whole.
CDDWORDENUM_CON_UNIDBITDialog::CDDWORDENUM_CON_UNIDBITDialog(QWidget* padre, NODO_AJUSTE* p_ajuste,
                                                             QRect* p_rect_celda, QPoint* p_punto,
                                                             int32_t ind_tabla, int* p_status)
    : CDlgOpcionAjuste(padre, DLG_DENUM_CON_UNIDBIT, IDD_DLG_LISTA_AJUSTE, p_ajuste, p_rect_celda, p_punto,
                     ind_tabla, p_status, nullptr) {
  LlenaLista();
}

// The caller owns the editor through the returned pointer, although padre is its Qt parent too. A
// null setting or a type outside the cases gives null, which callers have to test.
std::unique_ptr<CDlgTipoAjuste> CreaDialogoTipoAjuste(QWidget* padre, NODO_AJUSTE* p_ajuste, QRect* p_rect_celda,
                                                      QPoint* p_punto, int32_t ind_tabla, int* p_status,
                                                      std::vector<NODO_AJUSTE*>* p_vec_ajs) {
  if (p_ajuste == nullptr) return nullptr;
  QRect* r = p_rect_celda;
  switch (p_ajuste->tipo_aj) {
    case DBOOL: return std::make_unique<CDBOOLDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    // These four float types share one editor, which gets the real type from the setting it holds.
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_FAC_RG_FIX:
      return std::make_unique<CDFLOATDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DBITSIMPLE:
      return std::make_unique<CDBITSIMPLEDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    // The editors built without p_vec_ajs change one setting even when the list has several
    // selected.
    case DFLOAT_CON_UNIDBIT:
      return std::make_unique<CDFLOAT_CON_UNIDBITDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status);
    case DFLOAT_CON_UNID3FASES:
      return std::make_unique<CDFLOAT_CON_UNID3FASESDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
      return std::make_unique<CDENUMDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DOS8XASCII: return std::make_unique<CDOS8XASCIIDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status);
    case DHHMM00:
      return std::make_unique<CDHHMM00Dialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DINT32:
      return std::make_unique<CDINT32Dialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return std::make_unique<CDDIR_IPDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DDIR_MAC:
      return std::make_unique<CDDIR_MACDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status, p_vec_ajs);
    case DDWORDENUM_CON_UNIDBIT:
      return std::make_unique<CDDWORDENUM_CON_UNIDBITDialog>(padre, p_ajuste, r, p_punto, ind_tabla, p_status);
    default: return nullptr;
  }
}

int EjecutaEditorAjuste(QWidget* lista, NODO_AJUSTE* p_ajuste, const QRect& rect_celda, QPoint* p_punto,
                        int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs) {
  // Starts as a cancel, so an editor that ends without setting a status reports no change.
  int status = CANCELAR;
  // The editor widens and shifts the rectangle it is given, so it works on a copy. The copy and
  // status are declared before the dialog, which keeps pointers to them and is destroyed first.
  QRect celda = rect_celda;
  std::unique_ptr<CDlgTipoAjuste> dialogo =
      CreaDialogoTipoAjuste(lista, p_ajuste, &celda, p_punto, ind_tabla, &status, p_vec_ajs);
  if (dialogo == nullptr) return CANCELAR;
  dialogo->Ejecuta();
  return status;
}
