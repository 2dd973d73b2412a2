/*
 * Two modal dialogs that ask which records to request and which to act on. Each writes its answer
 * through a pointer the caller keeps, and does so in accept(), so cancelling leaves the caller's
 * data as it was. The request dialog carries the request word inside each combo entry, and that
 * word decides whether the date fields are enabled, checked and returned. DoModal turns Qt's
 * result into the IDOK or IDCANCEL that callers expect.
 */
#include "views/records/dialogos_registros.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/ui_host.h"

namespace {

// The choices in the order they are offered: option flag, text, request word.
struct OPCION_PETICION {
  // Position in the caller's array of allowed options, which is not the order of this table.
  int flag;
  const char* texto;
  int32_t palabra;
};
// A pending choice is the plain one plus 8: 3 and 11 both ask between dates, 0 and 8 both ask for
// all. The dialog starts on the first allowed row, so changing the order changes the default.
constexpr OPCION_PETICION kOpciones[] = {
    {4, TEXTO_ENTORNO("Todos - pendientes"), 8},          {0, TEXTO_ENTORNO("Todos"), 0},
    {7, TEXTO_ENTORNO("Entre fechas - pendientes"), 11}, {3, TEXTO_ENTORNO("Entre fechas"), 3},
    {5, TEXTO_ENTORNO("Primero - pendiente"), 9},        {6, TEXTO_ENTORNO("Último - pendiente"), 10},
    {1, TEXTO_ENTORNO("Primero"), 1},                     {2, TEXTO_ENTORNO("Último"), 2},
};

bool EntreFechas(int32_t palabra) {
  // The mask drops the 8 of the pending choices, so 11 and 3 compare alike.
  return (palabra & 7) == PET_ENTRE_FECHAS;
}

QDialogButtonBox* Botones(QDialog* dialogo) {
  auto* botones = new QDialogButtonBox(dialogo);
  QPushButton* ok = botones->addButton(QString::fromUtf8(Traduce("Aceptar")), QDialogButtonBox::AcceptRole);
  QPushButton* cancelar = botones->addButton(QString::fromUtf8(Traduce("Cancelar")), QDialogButtonBox::RejectRole);
  PonIdControl(ok, IDOK);
  PonIdControl(cancelar, IDCANCEL);
  ok->setDefault(true);
  // accept() is virtual, so OK reaches the checks of the dialog's own override and not just the
  // base class.
  QObject::connect(botones, &QDialogButtonBox::accepted, dialogo, &QDialog::accept);
  QObject::connect(botones, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
  return botones;
}

void Mensaje(const char* texto) {
  // The text goes through "%s" so that a percent sign in a translation is not read as a format.
  MensajeBox("%s", Traduce(texto));
}

}  // namespace

void VariantAFechaHora(FECHA_HORA_REG* f, const QDateTime& valor) {
  if (!valor.isValid()) {
    // An invalid date is marked by the year -1 and 255 in the one-byte fields, values no real date
    // gives.
    f->anio = -1;
    f->mes = f->dia = f->hora = f->minuto = f->segundo = 255;
    f->milisegundos = 0;
    return;
  }
  const QDate d = valor.date();
  const QTime t = valor.time();
  f->anio = d.year();
  f->mes = static_cast<uint8_t>(d.month());
  f->dia = static_cast<uint8_t>(d.day());
  f->hora = static_cast<uint8_t>(t.hour());
  f->minuto = static_cast<uint8_t>(t.minute());
  f->segundo = static_cast<uint8_t>(t.second());
  f->milisegundos = 0;
}

// ---- request dialog -----------------------------------------------------------

CPedirRegsDialog::CPedirRegsDialog(QWidget* padre, const char* titulo, const bool opciones[kNumOpcionesPeticion],
                                   PETICION_REGISTROS* peticion)
    : QDialog(padre), peticion_(peticion) {
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  setWindowTitle(QString::fromUtf8(titulo != nullptr ? titulo : ""));

  combo_ = new QComboBox(this);
  PonIdControl(combo_, IDC_TIPO_PETICION);
  auto* etiqueta_inicial = new QLabel(QStringLiteral(TEXTO_ENTORNO("Fecha inicial")), this);
  auto* etiqueta_final = new QLabel(QStringLiteral(TEXTO_ENTORNO("Fecha final")), this);
  inicial_ = new QDateTimeEdit(this);
  final_ = new QDateTimeEdit(this);
  PonIdControl(inicial_, IDC_FECHA_INICIAL);
  PonIdControl(final_, IDC_FECHA_FINAL);
  auto* rejilla = new QGridLayout();
  rejilla->addWidget(combo_, 0, 0, 1, 2);
  rejilla->addWidget(etiqueta_inicial, 1, 0);
  rejilla->addWidget(inicial_, 1, 1);
  rejilla->addWidget(etiqueta_final, 2, 0);
  rejilla->addWidget(final_, 2, 1);
  auto* principal = new QVBoxLayout(this);
  principal->addLayout(rejilla);
  principal->addWidget(Botones(this));
  // Runs while the combo is still empty; its entries are translated one by one as they are added
  // below.
  TraduceVentana(this);

  int n = 0;
  for (const OPCION_PETICION& o : kOpciones) {
    // A null array offers nothing, the same as one with no option set.
    if (opciones == nullptr || !opciones[o.flag]) continue;
    // The word travels with the entry, so reading the choice back does not depend on its position,
    // which changes with the options offered.
    combo_->addItem(QString::fromUtf8(Traduce(o.texto)), o.palabra);
    ++n;
  }
  ASERCION_TEXTO(n > 0, "ind > 0");
  // The choices keep their fixed order, so that the first one, which the
  // dialog starts on, is the same in every language.
  combo_->setCurrentIndex(n > 0 ? 0 : -1);
  AjustaCombo(combo_, n);

  // Windows' "yyy" is the full year; Qt's is "yyyy".
  QString formato_qt = QString::fromUtf8(Traduce("dd-MM-yyy HH:mm"));
  // Without the check a format that already has four letters would end up with five. "dd-MM-yyy
  // HH:mm" becomes "dd-MM-yyyy HH:mm".
  if (!formato_qt.contains(QStringLiteral("yyyy"))) formato_qt.replace(QStringLiteral("yyy"), QStringLiteral("yyyy"));
  inicial_->setDisplayFormat(formato_qt);
  final_->setDisplayFormat(formato_qt);
  const QDate hoy = QDate::currentDate();
  // The range starts out as the whole of today, from 00:00 to 23:59.
  inicial_->setDateTime(QDateTime(hoy, QTime(0, 0, 0)));
  final_->setDateTime(QDateTime(hoy, QTime(23, 59, 0)));
  // Wide enough for the longest date of the language's format.
  for (QDateTimeEdit* fecha : {inicial_, final_}) {
    const QString muestra = QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)).toString(formato_qt);
    // The style is asked how much the frame and the arrow buttons add to the text, as that differs
    // between styles.
    QStyleOptionSpinBox opcion;
    opcion.initFrom(fecha);
    opcion.frame = true;
    opcion.buttonSymbols = fecha->buttonSymbols();
    opcion.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    const QSize texto(fecha->fontMetrics().horizontalAdvance(muestra + QLatin1Char(' ')), fecha->sizeHint().height());
    const int ancho = fecha->style()->sizeFromContents(QStyle::CT_SpinBox, &opcion, texto, fecha).width();
    fecha->setMinimumWidth(std::max(ancho, fecha->sizeHint().width()));
  }

  // Connected after the combo is filled, so filling it does not trigger the handler; the call at
  // the end sets the first state instead.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int) { HabilitaFechas(); });
  combo_->setFocus();
  HabilitaFechas();
}

void CPedirRegsDialog::HabilitaFechas() {
  // The index is checked first because an empty combo has no word to read.
  const bool fechas = combo_->currentIndex() >= 0 && EntreFechas(combo_->currentData().toInt());
  inicial_->setEnabled(fechas);
  final_->setEnabled(fechas);
}

int CPedirRegsDialog::DoModal() {
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// A failed check shows its message and returns without calling the base accept(), so the dialog
// stays open for the date to be corrected.
void CPedirRegsDialog::accept() {
  // Nothing offered, nothing to ask: OK stands for Cancel.
  if (combo_->currentIndex() < 0) {
    reject();
    return;
  }
  const int32_t palabra = combo_->currentData().toInt();
  FECHA_HORA_REG desde{};
  FECHA_HORA_REG hasta{};
  if (EntreFechas(palabra)) {
    const QDateTime a = inicial_->dateTime();
    const QDateTime b = final_->dateTime();
    if (!a.isValid()) {
      Mensaje(TEXTO_ENTORNO("Fecha inicial no válida"));
      return;
    }
    if (!b.isValid()) {
      Mensaje(TEXTO_ENTORNO("Fecha final no válida"));
      return;
    }
    // Equal dates pass; only a reversed range is refused.
    if (a > b) {
      Mensaje(TEXTO_ENTORNO("Fecha final es anterior a fecha inicial"));
      return;
    }
    if (peticion_ != nullptr) {
      // Starts from the caller's dates, so anything VariantAFechaHora does not set keeps its
      // earlier value.
      desde = peticion_->fecha_inicial;
      hasta = peticion_->fecha_final;
    }
    VariantAFechaHora(&desde, a);
    VariantAFechaHora(&hasta, b);
  }
  // The caller's request is written once every check has passed, and its dates stay untouched for
  // choices that do not use them.
  if (peticion_ != nullptr) {
    if (EntreFechas(palabra)) {
      peticion_->fecha_inicial = desde;
      peticion_->fecha_final = hasta;
    }
    peticion_->tipo_peticion = palabra;
  }
  QDialog::accept();
}

// ---- selection dialog ---------------------------------------------------------

CSelecRegsDialog::CSelecRegsDialog(QWidget* padre, const char* titulo, int32_t* estado)
    : QDialog(padre), estado_(estado) {
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  // The title is kept whole: a translation may be longer than the shipped
  // titles.
  setWindowTitle(QString::fromUtf8(titulo != nullptr ? titulo : ""));
  seleccion_ = new QRadioButton(QStringLiteral(TEXTO_ENTORNO("Selección")), this);
  todos_ = new QRadioButton(QStringLiteral(TEXTO_ENTORNO("Todos")), this);
  PonIdControl(seleccion_, IDC_SELECCION);
  PonIdControl(todos_, IDC_TODOS);
  auto* principal = new QVBoxLayout(this);
  principal->addWidget(seleccion_);
  principal->addWidget(todos_);
  principal->addWidget(Botones(this));
  TraduceVentana(this);
  // Room for the whole title in the caption.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);
  // The narrower choice is the default, so pressing OK straight away acts on the selection and not
  // on everything.
  seleccion_->setChecked(true);
}

int CSelecRegsDialog::DoModal() {
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSelecRegsDialog::accept() {
  // The two radio buttons share a parent and exclude each other, so testing one of them is enough.
  if (estado_ != nullptr) *estado_ = seleccion_->isChecked() ? REG_SELECCION : REG_TODOS;
  QDialog::accept();
}
