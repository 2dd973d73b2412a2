/*
 * Lets the user choose an installation file, edit its communication settings or start
 * communicating with it. ComandoInstalaciones drives the rest: it shows CElec_SbsDlg, reads the
 * outcome the chooser left in an int, and either edits the file and shows the chooser again, or
 * hands the path to AbreInstalacion and ends. CEdit_SbsDlg loads a record into controls that are
 * later found by id, keeps enabled states and default times in step with protocol and type, and on
 * OK copies the result to the caller only after the checks and file writes succeed.
 */
#include "app/sbs_dlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "app/cfg_sesion_dlg.h"
#include "app/host_qt.h"
#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "comms/ajustes_tls.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "sessions/abre_sesion.h"

namespace {

// The chooser's lists: one click selects an installation, whatever the
// desktop says of opening an item with one click; a double click, or
// "Editar", opens it.
class UnClicElige : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Answering 0 makes the views activate an item on a double click. The file dialog accepts on
  // activation, so with a single click it would close before the preview could be read.
  int styleHint(StyleHint hint, const QStyleOption* opcion, const QWidget* w, QStyleHintReturn* r) const override {
    if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick) return 0;
    return QProxyStyle::styleHint(hint, opcion, w, r);
  }
};

QString Tr(const char* texto) {
  return QString::fromUtf8(Traduce(texto));
}

QComboBox* ComboOpciones(QWidget* padre, int id, const std::vector<OPCION_SBS>& opciones) {
  auto* c = new QComboBox(padre);
  PonIdControl(c, id);
  for (const OPCION_SBS& o : opciones) c->addItem(Tr(o.texto), o.valor);
  return c;
}

// findData gives -1 for a value the list lacks, and index -1 clears the selection. Dato then
// answers with its caller's fallback, so an unknown value in a record does not turn silently into
// the first entry.
void Selecciona(QComboBox* c, int32_t valor) {
  c->setCurrentIndex(c->findData(valor));
}

int32_t Dato(const QComboBox* c, int32_t si_no) {
  return c->currentIndex() < 0 ? si_no : c->currentData().toInt();
}

QLineEdit* EditNumero(QWidget* padre, int id) {
  auto* e = new QLineEdit(padre);
  PonIdControl(e, id);
  e->setMaxLength(12);
  return e;
}

// The address control: four octets, the first the most significant.
QString TextoIp(uint32_t ip) {
  return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

// Accepts unfinished text, which the field's validator lets through. Missing octets and those that
// are not numbers count as 0, values above 255 become 255, and parts past the fourth are ignored.
// "1.2" gives 0x01020000: two octets make 0x0102, and two zeros shift it to the top.
uint32_t IpDeTexto(const QString& texto) {
  const QStringList octetos = texto.split(QLatin1Char('.'));
  uint32_t ip = 0;
  for (int i = 0; i < 4; ++i) {
    const uint v = i < octetos.size() ? octetos[i].trimmed().toUInt() : 0;
    ip = (ip << 8) | (v > 255 ? 255 : v);
  }
  return ip;
}

}  // namespace

// The order of steps matters: normalise the record, build the widgets, translate, load the values,
// apply the enabling rules once, and connect the signals last. The dialog does not own sbs, which
// must outlive it because OnOK writes the result through it. nueva affects only the caption.
CEdit_SbsDlg::CEdit_SbsDlg(QWidget* padre, INSTALACION_SBS* sbs, const std::string& path, bool nueva,
                           std::vector<LineaModem> lineas, std::vector<std::string> puertos)
    : QDialog(padre), sbs_(sbs), path_(path) {
  NormalizaInstalacion(sbs_);
  const DatosCom& d = sbs_->datos_com;
  PonIdControl(this, IDD_EDIT_SBS);
  setWindowIcon(IconoRecurso(IDI_APLICACION));

  auto* principal = new QVBoxLayout(this);
  auto* cabecera = new QFormLayout();
  auto* texto = new QLineEdit(this);
  PonIdControl(texto, IDC_TEXTO_SBS);
  texto->setMaxLength(TAM_TEXTO_SUBESTACION - 1);
  texto->setText(QString::fromUtf8(sbs_->texto_subestacion));
  auto* ruta = new QLineEdit(this);
  PonIdControl(ruta, IDC_PATH_SBS);
  ruta->setReadOnly(true);
  ruta->setText(QString::fromStdString(path));
  ruta->setMinimumWidth(360);
  QComboBox* protocolo = ComboOpciones(this, IDC_PROTOCOLO_SBS, OpcionesProtocoloSbs());
  QComboBox* tipo = ComboOpciones(this, IDC_TIPO_SBS, OpcionesTipoSbs());
  // Without modem lines a modem installation cannot be made.
  if (lineas.empty()) tipo->removeItem(tipo->findData(static_cast<int>(COM_MODEM)));
  cabecera->addRow(Tr("Subestación"), texto);
  cabecera->addRow(Tr("Path"), ruta);
  cabecera->addRow(Tr("Protocolo"), protocolo);
  auto* fila_tipo = new QHBoxLayout();
  fila_tipo->addWidget(tipo);
  fila_tipo->addSpacing(24);  // room for the padlock
  fila_tipo->addStretch(1);
  cabecera->addRow(Tr("Tipo"), fila_tipo);
  principal->addLayout(cabecera);

  auto* serie = new QGroupBox(Tr("SERIE"), this);
  auto* f_serie = new QFormLayout(serie);
  auto* puerto = new QComboBox(this);
  PonIdControl(puerto, IDC_PUERTO_SBS);
  // A port the record names that this computer does not offer stays
  // choosable, so that OK does not change it behind the user's back.
  if (std::find(puertos.begin(), puertos.end(), std::string(d.nombre_puerto)) == puertos.end()) {
    puertos.emplace_back(d.nombre_puerto);
  }
  for (const std::string& p : puertos) puerto->addItem(QString::fromStdString(p));
  puerto->setCurrentIndex(puerto->findText(QString::fromUtf8(d.nombre_puerto)));
  f_serie->addRow(Tr("Puerto"), puerto);
  auto* columnas = new QHBoxLayout();
  auto* izquierda = new QVBoxLayout();
  auto* derecha = new QVBoxLayout();
  columnas->addLayout(izquierda);
  columnas->addLayout(derecha);
  principal->addLayout(columnas);
  izquierda->addWidget(serie);

  auto* velocidades = new QGroupBox(Tr("Velocidad y parámetros asociados"), this);
  auto* f_vel = new QFormLayout(velocidades);
  auto* velocidad = new QComboBox(this);
  PonIdControl(velocidad, IDC_VELOCIDAD_SBS);
  for (uint32_t v : VelocidadesSbs()) velocidad->addItem(QString::number(v), static_cast<int>(v));
  QComboBox* datos = ComboOpciones(this, IDC_BITS_DATOS_SBS, OpcionesBitsDatosSbs());
  QComboBox* stop = ComboOpciones(this, IDC_BITS_STOP_SBS, OpcionesBitsStopSbs());
  QComboBox* paridad = ComboOpciones(this, IDC_PARIDAD_SBS, OpcionesParidadSbs());
  QComboBox* defecto = ComboOpciones(this, IDC_DEFECTO_SBS, OpcionesDefectoSbs());
  f_vel->addRow(Tr("Velocidad"), velocidad);
  f_vel->addRow(Tr("Bits de datos"), datos);
  f_vel->addRow(Tr("Bits de stop"), stop);
  f_vel->addRow(Tr("Paridad"), paridad);
  f_vel->addRow(Tr("Valores por defecto"), defecto);
  const std::pair<int, const char*> tiempos[] = {
      {IDC_T_PRIMER_CARACTER_SBS, TEXTO_ENTORNO("T. primer carácter (ms)")},
      {IDC_T_MENSAJE_SBS, TEXTO_ENTORNO("T. mensaje (ms)")},
      {IDC_T_ENTRE_REINTENTOS_SBS, TEXTO_ENTORNO("T. entre reintentos (ms)")},
      {IDC_N_REINTENTOS_SBS, TEXTO_ENTORNO("Reintentos")}};
  for (const auto& [id, etiqueta] : tiempos) f_vel->addRow(Tr(etiqueta), EditNumero(this, id));
  izquierda->addWidget(velocidades);
  izquierda->addStretch(1);

  auto* rtc = new QGroupBox(Tr("RTC"), this);
  auto* f_rtc = new QFormLayout(rtc);
  auto* telefono = new QLineEdit(this);
  PonIdControl(telefono, IDC_TELEFONO_SBS);
  telefono->setMaxLength(static_cast<int>(sizeof d.telefono) - 1);
  telefono->setText(QString::fromUtf8(d.telefono));
  auto* linea = new QComboBox(this);
  PonIdControl(linea, IDC_LINEA_SBS);
  for (const LineaModem& l : lineas) linea->addItem(QString::fromStdString(l.nombre), static_cast<uint>(l.id));
  // Shows while no line is selected, which happens when findData does not find the record's line
  // id. LeeCampos then keeps the id and name already in the record, so OK does not lose them.
  linea->setPlaceholderText(QStringLiteral("@@@@"));
  linea->setCurrentIndex(linea->findData(static_cast<uint>(d.id_linea_tapi)));
  f_rtc->addRow(Tr("Teléfono"), telefono);
  f_rtc->addRow(Tr("Línea"), linea);
  derecha->addWidget(rtc);

  auto* red = new QGroupBox(Tr("RED"), this);
  auto* f_red = new QFormLayout(red);
  QComboBox* trama = ComboOpciones(this, IDC_RED_SBS, OpcionesRedSbs());
  auto* ip = new QLineEdit(this);
  PonIdControl(ip, IDC_IP_SBS);
  ip->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$")), ip));
  ip->setText(TextoIp(d.direccion_ip));
  f_red->addRow(Tr("Tipo de red"), trama);
  f_red->addRow(Tr("Dirección IP"), ip);
  f_red->addRow(Tr("Puerto TCP"), EditNumero(this, IDC_PUERTO_TCP_SBS));
  f_red->addRow(Tr("T. mensaje (ms)"), EditNumero(this, IDC_T_MENSAJE_RED_SBS));
  f_red->addRow(Tr("T. negociación (ms)"), EditNumero(this, IDC_T_NEGOCIACION_SBS));
  derecha->addWidget(red);

  // How a TLS line checks its server and which certificate it shows: the
  // installation's side file, in place of a system certificate store.
  auto* tls = new QGroupBox(QStringLiteral("TLS"), this);
  auto* f_tls = new QFormLayout(tls);
  const std::tuple<int, const char*, const char*, std::size_t> campos_tls[] = {
      {IDC_TLS_CA_SBS, TEXTO_ENTORNO("Fichero de autoridades"), d.tls_fichero_ca, sizeof d.tls_fichero_ca},
      {IDC_TLS_HUELLA_SBS, TEXTO_ENTORNO("Huella SHA-256"), d.tls_huella_sha256, sizeof d.tls_huella_sha256},
      {IDC_TLS_CERTIFICADO_SBS, TEXTO_ENTORNO("Certificado de cliente"), d.tls_certificado, sizeof d.tls_certificado},
      {IDC_TLS_CLAVE_SBS, TEXTO_ENTORNO("Clave privada"), d.tls_clave_privada, sizeof d.tls_clave_privada}};
  for (const auto& [id, etiqueta, valor, tam] : campos_tls) {
    auto* e = new QLineEdit(this);
    PonIdControl(e, id);
    // strnlen stops at the array's size, so a value that fills its array with no final zero is
    // read whole and no further.
    const std::string texto(valor, strnlen(valor, tam));
    // The fingerprint as the messages and openssl show it, whole: pairs of
    // upper-case digits joined by ':'.
    const bool huella = id == IDC_TLS_HUELLA_SBS;
    e->setText(QString::fromStdString(huella ? HuellaConDosPuntos(texto) : texto));
    QChar ancha = QLatin1Char('0');
    for (const QChar c : QStringLiteral("0123456789ABCDEF")) {
      if (e->fontMetrics().horizontalAdvance(c) > e->fontMetrics().horizontalAdvance(ancha)) ancha = c;
    }
    // Only the fingerprint gets a full-length sample: 64 digits make 32 pairs with 31 colons
    // between them, 95 characters, built from the font's widest digit. The other fields are sized
    // for 40 zeros and scroll if their text is longer.
    const QString muestra = huella ? QString::fromStdString(HuellaConDosPuntos(std::string(64, ancha.toLatin1())))
                                   : QString(40, QLatin1Char('0'));
    QStyleOptionFrame marco;
    marco.initFrom(e);
    marco.rect = e->rect();
    marco.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &marco, e) : 0;
    // The text margins and a few pixels round the sample are counted here. The style adds the
    // frame from marco.lineWidth, which is why the option has to be filled in first.
    const QSize contenido(e->fontMetrics().horizontalAdvance(muestra) + 2 * 2 + e->textMargins().left() +
                              e->textMargins().right() + 2,
                          e->sizeHint().height());
    e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_LineEdit, &marco, contenido, e).width());
    f_tls->addRow(Tr(etiqueta), e);
  }
  derecha->addWidget(tls);
  derecha->addStretch(1);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  principal->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &CEdit_SbsDlg::OnOK);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);

  setWindowTitle(QStringLiteral("%1").arg(nueva ? QStringLiteral(TEXTO_ENTORNO("Crear Subestación"))
                                                : QStringLiteral(TEXTO_ENTORNO("Modificar Subestación"))));
  TraduceVentana(this);

  Selecciona(defecto, d.timers_defecto != 0 ? 1 : 0);
  // If the modem entry was removed above, a modem record leaves this combo unselected and
  // AplicaTipo works with COM_RS232. ComandoInstalaciones runs CompruebaLineaModem before it opens
  // the editor.
  Selecciona(tipo, static_cast<int32_t>(d.tipo_de_Comunicacion));
  Selecciona(protocolo, sbs_->protocolo);
  Selecciona(velocidad, static_cast<int32_t>(d.velocidad));
  Selecciona(datos, static_cast<int32_t>(d.bits_datos));
  Selecciona(stop, static_cast<int32_t>(d.bits_stop));
  Selecciona(paridad, static_cast<int32_t>(d.paridad));
  Edit(IDC_T_PRIMER_CARACTER_SBS)->setText(QString::number(d.t_primer_caracter));
  Edit(IDC_T_MENSAJE_SBS)->setText(QString::number(d.t_mensaje));
  Edit(IDC_T_ENTRE_REINTENTOS_SBS)->setText(QString::number(d.t_entre_reintentos));
  Edit(IDC_N_REINTENTOS_SBS)->setText(QString::number(d.n_reintentos));
  Selecciona(trama, static_cast<int32_t>(d.tipo_red));
  Edit(IDC_PUERTO_TCP_SBS)->setText(QString::number(d.puerto_tcp));
  Edit(IDC_T_MENSAJE_RED_SBS)->setText(QString::number(d.t_mensaje_red));
  Edit(IDC_T_NEGOCIACION_SBS)->setText(QString::number(d.t_negociacion));
  // Called by hand, as no signal is connected yet. If default times are selected and the type
  // allows that option, the times just loaded are replaced by calculated ones; with the option off
  // the stored times stay.
  OnSelchangeProtocolo();
  for (QComboBox* c : findChildren<QComboBox*>()) c->setMaxVisibleItems(std::max(1, c->count()));

  // Connected after loading: otherwise the selections made above would run AplicaTipo while other
  // controls were still unset.
  connect(protocolo, &QComboBox::currentIndexChanged, this, &CEdit_SbsDlg::OnSelchangeProtocolo);
  connect(tipo, &QComboBox::currentIndexChanged, this, &CEdit_SbsDlg::OnSelchangeTipo);
  connect(defecto, &QComboBox::currentIndexChanged, this, &CEdit_SbsDlg::OnSelchangeDefecto);
  connect(velocidad, &QComboBox::currentIndexChanged, this, &CEdit_SbsDlg::OnSelchangeVelocidad);
}

// The result is null when the widget with this id is not a combo. Callers use it unchecked, so an
// id passed here must belong to a combo made in the constructor.
QComboBox* CEdit_SbsDlg::Combo(int id) const {
  return qobject_cast<QComboBox*>(ItemDialogo(const_cast<CEdit_SbsDlg*>(this), id));
}

QLineEdit* CEdit_SbsDlg::Edit(int id) const {
  return qobject_cast<QLineEdit*>(ItemDialogo(const_cast<CEdit_SbsDlg*>(this), id));
}

// Gives 0 for no padlock, 1 for the red one (COM_LAN) and 2 for the green one (COM_LAN_TLS). A
// protocol other than PROTOCOLO_PROCOME30 has none.
int CEdit_SbsDlg::Candado() const {
  if (Dato(Combo(IDC_PROTOCOLO_SBS), PROTOCOLO_NINGUNO) != PROTOCOLO_PROCOME30) return 0;
  const int32_t tipo = Dato(Combo(IDC_TIPO_SBS), -1);
  return tipo == COM_LAN_TLS ? 2 : tipo == COM_LAN ? 1 : 0;
}

// Brings the dialog in line with the chosen protocol and type. Forced values come first, then the
// enabled states, then the default times, which depend on the speed that may just have been
// forced. It runs once from the constructor and again on a change of either combo.
void CEdit_SbsDlg::AplicaTipo() {
  const int32_t protocolo = Dato(Combo(IDC_PROTOCOLO_SBS), PROTOCOLO_NINGUNO);
  const int32_t tipo = Dato(Combo(IDC_TIPO_SBS), COM_RS232);
  if (protocolo == PROTOCOLO_PROCOME30 && tipo == COM_MODEM) {
    // The record is set as well as the combo: if the list had no 1200 entry the combo would be
    // left unselected, and OnSelchangeDefecto would then take the speed from the record.
    sbs_->datos_com.velocidad = 1200;
    // Once the signals are connected, a change of index here calls OnSelchangeVelocidad at once.
    // Its assertion holds, since the type is already COM_MODEM.
    Selecciona(Combo(IDC_VELOCIDAD_SBS), 1200);
  }
  if (protocolo == PROTOCOLO_PROCOME30 && tipo == COM_LAN_TLS) Selecciona(Combo(IDC_RED_SBS), LAN_TRANSPARENTE);
  const bool defecto = Dato(Combo(IDC_DEFECTO_SBS), 1) != 0;
  // HabilitacionSbs decides what can be edited; the table below only pairs controls with its
  // flags. A control without a row there keeps its enabled state whatever the type.
  const HABILITACION_SBS h = HabilitacionSbs(protocolo, static_cast<uint32_t>(tipo), defecto);
  const std::pair<int, bool> estados[] = {
      {IDC_TIPO_SBS, h.tipo},
      {IDC_VELOCIDAD_SBS, h.velocidad},
      {IDC_BITS_DATOS_SBS, h.bits_datos},
      {IDC_BITS_STOP_SBS, h.bits_stop},
      {IDC_PARIDAD_SBS, h.paridad},
      {IDC_PUERTO_SBS, h.puerto},
      {IDC_DEFECTO_SBS, h.defecto},
      {IDC_T_PRIMER_CARACTER_SBS, h.tiempos},
      {IDC_T_MENSAJE_SBS, h.tiempos},
      {IDC_T_ENTRE_REINTENTOS_SBS, h.tiempos},
      {IDC_N_REINTENTOS_SBS, h.tiempos},
      {IDC_TELEFONO_SBS, h.telefono},
      {IDC_LINEA_SBS, h.linea},
      {IDC_IP_SBS, h.direccion},
      {IDC_PUERTO_TCP_SBS, h.puerto_tcp},
      {IDC_T_MENSAJE_RED_SBS, h.t_mensaje_red},
      {IDC_RED_SBS, h.red},
      {IDC_T_NEGOCIACION_SBS, h.t_negociacion},
      {IDC_TLS_CA_SBS, h.tls},
      {IDC_TLS_HUELLA_SBS, h.tls},
      {IDC_TLS_CERTIFICADO_SBS, h.tls},
      {IDC_TLS_CLAVE_SBS, h.tls},
  };
  for (const auto& [id, habilita] : estados) HabilitaItem(this, id, habilita);
  // Comes after the loop because OnSelchangeDefecto sets the state of the time fields itself,
  // filling them with calculated values and locking them.
  if (h.defecto && defecto) OnSelchangeDefecto();
  update();
}

void CEdit_SbsDlg::OnSelchangeProtocolo() {
  AplicaTipo();
}

void CEdit_SbsDlg::OnSelchangeTipo() {
  AplicaTipo();
}

// With defaults off, the fields are unlocked and keep the values they show, so calculated times
// serve as a starting point. With defaults on, they are overwritten and locked. No selection
// counts as on.
void CEdit_SbsDlg::OnSelchangeDefecto() {
  const bool defecto = Dato(Combo(IDC_DEFECTO_SBS), 1) != 0;
  const int ids[] = {IDC_T_PRIMER_CARACTER_SBS, IDC_T_MENSAJE_SBS, IDC_T_ENTRE_REINTENTOS_SBS, IDC_N_REINTENTOS_SBS};
  if (!defecto) {
    for (int id : ids) HabilitaItem(this, id, true);
    return;
  }
  const uint32_t velocidad =
      static_cast<uint32_t>(Dato(Combo(IDC_VELOCIDAD_SBS), static_cast<int32_t>(sbs_->datos_com.velocidad)));
  const uint32_t tipo =
      static_cast<uint32_t>(Dato(Combo(IDC_TIPO_SBS), static_cast<int32_t>(sbs_->datos_com.tipo_de_Comunicacion)));
  uint32_t t1 = 0, t2 = 0, t3 = 0;
  int32_t n = 0;
  CalculaTiemposDefecto(velocidad, tipo, &t1, &t2, &t3, &n);
  Edit(IDC_T_PRIMER_CARACTER_SBS)->setText(QString::number(t1));
  Edit(IDC_T_MENSAJE_SBS)->setText(QString::number(t2));
  Edit(IDC_T_ENTRE_REINTENTOS_SBS)->setText(QString::number(t3));
  Edit(IDC_N_REINTENTOS_SBS)->setText(QString::number(n));
  for (int id : ids) HabilitaItem(this, id, false);
}

void CEdit_SbsDlg::OnSelchangeVelocidad() {
  // Of the times, only the calculated ones depend on the speed; with the option off, what the user
  // typed is left alone.
  if (Dato(Combo(IDC_DEFECTO_SBS), 0) == 0) return;
  const int32_t tipo = Dato(Combo(IDC_TIPO_SBS), -1);
  ASERCION_TEXTO(tipo == COM_RS232 || tipo == COM_MODEM, "FALSE");
  OnSelchangeDefecto();
}

// Gathers the controls without checking them. Times, retries and the TCP port stay as text, so
// CompruebaEditSbs can reject a bad one and name its field. Disabled controls are read too, so the
// settings of a connection type not in use go along.
CAMPOS_EDIT_SBS CEdit_SbsDlg::LeeCampos() const {
  CAMPOS_EDIT_SBS c;
  c.texto_subestacion = Edit(IDC_TEXTO_SBS)->text().toStdString();
  c.protocolo = Dato(Combo(IDC_PROTOCOLO_SBS), PROTOCOLO_NINGUNO);
  c.tipo = static_cast<uint32_t>(Dato(Combo(IDC_TIPO_SBS), COM_RS232));
  c.telefono = Edit(IDC_TELEFONO_SBS)->text().toStdString();
  const QComboBox* linea = Combo(IDC_LINEA_SBS);
  c.id_linea = linea->currentIndex() < 0 ? sbs_->datos_com.id_linea_tapi : linea->currentData().toUInt();
  c.texto_linea = linea->currentIndex() < 0 ? std::string(sbs_->datos_com.texto_linea)
                                            : linea->currentText().toStdString();
  c.puerto = Combo(IDC_PUERTO_SBS)->currentText().toStdString();
  c.velocidad = static_cast<uint32_t>(Dato(Combo(IDC_VELOCIDAD_SBS), 38400));
  c.bits_datos = static_cast<uint32_t>(Dato(Combo(IDC_BITS_DATOS_SBS), 8));
  c.bits_stop = static_cast<uint32_t>(Dato(Combo(IDC_BITS_STOP_SBS), 0));
  c.paridad = static_cast<uint32_t>(Dato(Combo(IDC_PARIDAD_SBS), 2));
  c.defecto = Dato(Combo(IDC_DEFECTO_SBS), 1) != 0;
  c.t_primer_caracter = Edit(IDC_T_PRIMER_CARACTER_SBS)->text().toStdString();
  c.t_mensaje = Edit(IDC_T_MENSAJE_SBS)->text().toStdString();
  c.t_entre_reintentos = Edit(IDC_T_ENTRE_REINTENTOS_SBS)->text().toStdString();
  c.n_reintentos = Edit(IDC_N_REINTENTOS_SBS)->text().toStdString();
  c.tipo_red = static_cast<uint32_t>(Dato(Combo(IDC_RED_SBS), LAN_USC_VANTOR));
  c.direccion_ip = IpDeTexto(Edit(IDC_IP_SBS)->text());
  c.puerto_tcp = Edit(IDC_PUERTO_TCP_SBS)->text().toStdString();
  c.t_mensaje_red = Edit(IDC_T_MENSAJE_RED_SBS)->text().toStdString();
  c.t_negociacion = Edit(IDC_T_NEGOCIACION_SBS)->text().toStdString();
  c.tls_ca = Edit(IDC_TLS_CA_SBS)->text().toStdString();
  c.tls_huella = Edit(IDC_TLS_HUELLA_SBS)->text().toStdString();
  c.tls_certificado = Edit(IDC_TLS_CERTIFICADO_SBS)->text().toStdString();
  c.tls_clave = Edit(IDC_TLS_CLAVE_SBS)->text().toStdString();
  return c;
}

// Works on a copy, so a failed check or write leaves the caller's record as it was and the dialog
// open. The order is check, TLS side file if needed, installation file, copy back, close.
void CEdit_SbsDlg::OnOK() {
  INSTALACION_SBS nuevo = *sbs_;
  const RESULTADO_EDIT_SBS r = CompruebaEditSbs(LeeCampos(), &nuevo);
  if (r.campo != CAMPO_SBS_NINGUNO) {
    MensajeBox(Traduce(r.mensaje.c_str()), r.argumento.c_str());
    // Indexed by r.campo, so the entries must follow the order of the CAMPO_SBS_ values. A new
    // checked field needs its id at the matching place, or the focus goes to another field.
    const int ids[] = {0,
                       IDC_TEXTO_SBS,
                       IDC_TELEFONO_SBS,
                       IDC_T_PRIMER_CARACTER_SBS,
                       IDC_T_MENSAJE_SBS,
                       IDC_T_ENTRE_REINTENTOS_SBS,
                       IDC_N_REINTENTOS_SBS,
                       IDC_PUERTO_TCP_SBS,
                       IDC_T_MENSAJE_RED_SBS,
                       IDC_T_NEGOCIACION_SBS,
                       IDC_TLS_CA_SBS,
                       IDC_TLS_HUELLA_SBS,
                       IDC_TLS_CERTIFICADO_SBS,
                       IDC_TLS_CLAVE_SBS};
    if (QLineEdit* e = Edit(ids[r.campo])) {
      e->setFocus();
      e->selectAll();
    }
    return;
  }
  // A file that could not be written has been told; the dialog stays so
  // that nothing the user typed is lost.
  if (nuevo.protocolo == PROTOCOLO_PROCOME30 && nuevo.datos_com.tipo_de_Comunicacion == COM_LAN_TLS) {
    if (!EscribeAjustesTls(path_, &nuevo.datos_com)) {
      // Copied at once, because the calls that follow may change errno before the message is
      // chosen.
      const int error = errno;
      const std::string lateral = RutaAjustesTls(path_);
      if (!MensajeSiSoloLectura(lateral, error)) {
        MensajeFallo(TraduceFormato("No se puede escribir %s"), lateral.c_str());
      }
      return;
    }
    // The strict comparison leaves room for the final zero, which the copy includes: an array of
    // 100 bytes takes a path of up to 99. A longer path is not copied and the field keeps its
    // earlier content.
    if (path_.size() < sizeof nuevo.datos_com.tls_instalacion) {
      std::memcpy(nuevo.datos_com.tls_instalacion, path_.c_str(), path_.size() + 1);
    }
    nuevo.datos_com.tls_ajustes_fallo.clear();  // the side file is the editor's now
  }
  if (!EscribeFicheroSbs(&nuevo, path_)) return;
  *sbs_ = nuevo;
  accept();
}

void CEdit_SbsDlg::paintEvent(QPaintEvent* evento) {
  QDialog::paintEvent(evento);
  const int candado = Candado();
  if (candado == 0) return;
  const QComboBox* tipo = Combo(IDC_TIPO_SBS);
  // mapTo turns a point 3 pixels past the combo's right edge into dialog coordinates, so the
  // padlock follows the combo when the layout moves it. The body ends 3 + 1 + 14 = 18 pixels from
  // the combo, inside the 24 of spacing left for it in the constructor.
  const QPoint origen = tipo->mapTo(this, QPoint(tipo->width() + 3, 3));
  TrazaPrintf("offset_x=%d, offset_y=%d", origen.x(), origen.y());
  TrazaPrintf(candado == 2 ? "DibujaCandadoVerde" : "DibujaCandadoRojo");
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor color = candado == 2 ? QColor(0, 160, 0) : QColor(200, 0, 0);
  p.setPen(QPen(color, 2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 * 16
  // draws the upper half: the shackle.
  p.drawArc(QRect(origen.x() + 3, origen.y(), 10, 12), 0, 180 * 16);
  p.setBrush(color);
  p.drawRect(QRect(origen.x() + 1, origen.y() + 6, 14, 10));
}

// The outcome goes into *resultado, which must outlive the dialog. It starts as cancelled; accept,
// OnComunicar and reject set it later, and ComandoInstalaciones reads it once exec returns.
CElec_SbsDlg::CElec_SbsDlg(int* resultado, const std::string& carpeta, QWidget* padre)
    : QFileDialog(padre, Tr("Instalaciones"), QString::fromStdString(carpeta)), resultado_(resultado) {
  *resultado_ = ELEC_SBS_CANCELAR;
  TraduceDialogoFichero(this, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::AnyFile);  // a new name makes a new installation
  // The filter's name is read in the user's language; its pattern is not.
  std::string filtro = std::string(Traduce("Instalaciones")) + "(*.sbs)|*.sbs||";
  // The separators become zero characters, so the untranslated text reads as
  // "Instalaciones(*.sbs)", then "*.sbs", then an empty end mark. A std::string carries its
  // length, so the embedded zeros do not cut it short.
  std::replace(filtro.begin(), filtro.end(), '|', '\0');
  setNameFilters(FiltrosQt(filtro));
  setWindowIcon(IconoRecurso(IDI_APLICACION));
  setLabelText(QFileDialog::Accept, Tr("Editar"));

  comunicar_ = new QPushButton(Tr("Comunicar"), this);
  PonIdControl(comunicar_, IDC_COMUNICAR_SBS);
  comunicar_->setAutoDefault(false);

  auto* abajo = new QWidget(this);
  auto* g = new QGridLayout(abajo);
  g->setContentsMargins(0, 0, 0, 0);
  g->addWidget(new QLabel(Tr("Path"), abajo), 0, 0);
  // The installation's path, wrapped to the dialog's width however deep.
  valor_path_ = new EtiquetaRuta(QString(), abajo);
  PonIdControl(valor_path_, IDC_VALOR_PATH_SBS);
  valor_path_->setMinimumWidth(valor_path_->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('W'))));
  // A label does not fill its background by default, and the grey set below would not show without
  // this.
  valor_path_->setAutoFillBackground(true);
  QPalette paleta = valor_path_->palette();
  paleta.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
  paleta.setColor(QPalette::WindowText, QColor(0, 0, 255));
  valor_path_->setPalette(paleta);
  g->addWidget(valor_path_, 0, 1);
  g->addWidget(new QLabel(Tr("Vista previa"), abajo), 1, 0, 1, 2);
  vista_previa_ = new QPlainTextEdit(abajo);
  PonIdControl(vista_previa_, IDC_VISTA_PREVIA_SBS);
  vista_previa_->setReadOnly(true);
  vista_previa_->setLineWrapMode(QPlainTextEdit::NoWrap);
  vista_previa_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vista_previa_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // An installation's lines, its port line with them, show without
  // scrolling.
  vista_previa_->setMinimumHeight(vista_previa_->fontMetrics().lineSpacing() * 15 + 2 * vista_previa_->frameWidth() +
                                  static_cast<int>(2 * vista_previa_->document()->documentMargin()) +
                                  vista_previa_->horizontalScrollBar()->sizeHint().height());
  g->addWidget(vista_previa_, 2, 0, 1, 2);
  // "Comunicar" goes below Cancel, the path and preview below the list.
  if (auto* rejilla = qobject_cast<QGridLayout*>(layout())) {
    // rowCount is asked again for the second widget and is by then one higher. In a grid of 4 rows
    // and 3 columns, the button goes to row 4, column 2, and the panel to row 5 across all three
    // columns.
    const int columnas = rejilla->columnCount();
    rejilla->addWidget(comunicar_, rejilla->rowCount(), columnas - 1);
    rejilla->addWidget(abajo, rejilla->rowCount(), 0, 1, columnas);
  }
  resize(720, 620);

  // A click on an installation shows its path and its text: it neither
  // opens the editor nor leaves the chooser.
  auto* un_clic = new UnClicElige(QStyleFactory::create(QApplication::style()->name()));
  // setStyle does not take ownership, so the dialog is made the style's owner. The proxy wraps a
  // newly created style because QProxyStyle takes over its base, and that must not happen to the
  // application's own.
  un_clic->setParent(this);
  // The file dialog has one view for its list mode and one for its detail mode, and both need the
  // style. They are found by Qt's internal names; one not found is skipped.
  for (const char* nombre : {"listView", "treeView"}) {
    if (auto* vista = findChild<QAbstractItemView*>(QLatin1String(nombre))) vista->setStyle(un_clic);
  }

  connect(comunicar_, &QPushButton::clicked, this, &CElec_SbsDlg::OnComunicar);
  connect(this, &QFileDialog::currentChanged, this, &CElec_SbsDlg::OnCambioSeleccion);
  if (auto* nombre = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); nombre != nullptr && nombre->completer()) {
    lista_nombres_ = nombre->completer()->popup();
    lista_nombres_->installEventFilter(this);
  }
  connect(this, &QFileDialog::directoryEntered, this, [this] { OnCambioSeleccion(QString()); });
  connect(this, &QFileDialog::filterSelected, this, [this] { OnCambioSeleccion(QString()); });
}

// While the completion list of a name being typed is open it takes every
// press: one on a button of the chooser would only close the list, and the
// user's "Comunicar" after typing an installation's name did nothing. The
// list closes and the button is pressed.
bool CElec_SbsDlg::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto != lista_nombres_ || evento->type() != QEvent::MouseButtonPress) {
    return QFileDialog::eventFilter(objeto, evento);
  }
  const auto* raton = static_cast<QMouseEvent*>(evento);
  // The event's own position is relative to the popup, so the global one is taken and mapped into
  // the list and then into each button.
  const QPoint donde = raton->globalPosition().toPoint();
  if (raton->button() != Qt::LeftButton || lista_nombres_->rect().contains(lista_nombres_->mapFromGlobal(donde))) {
    return QFileDialog::eventFilter(objeto, evento);
  }
  for (QAbstractButton* boton : findChildren<QAbstractButton*>()) {
    if (!boton->isVisible() || !boton->isEnabled() || !boton->rect().contains(boton->mapFromGlobal(donde))) continue;
    lista_nombres_->hide();
    // The click waits for the event loop, because it may close the dialog while the popup is still
    // handling this press. With boton as the context, the call is dropped if the button is
    // destroyed first.
    QTimer::singleShot(0, boton, &QAbstractButton::click);
    return true;
  }
  return QFileDialog::eventFilter(objeto, evento);
}

QLabel* CElec_SbsDlg::ValorPath() const {
  return valor_path_;
}

void CElec_SbsDlg::OnCambioSeleccion(const QString& path) {
  valor_path_->PonRuta(path);
  const std::string texto = path.isEmpty() ? std::string() : VistaPreviaSbs(TextoVistaPrevia(path.toStdString()));
  vista_previa_->setPlainText(QString::fromStdString(texto));
  vista_previa_->verticalScrollBar()->setValue(0);
}

void CElec_SbsDlg::OnComunicar() {
  // With no installation chosen there is nothing to communicate with: the
  // user is told so and the chooser stays open.
  const QStringList elegidos = selectedFiles();
  std::error_code ec;
  // The list must be tested before front() is used. With an error_code, is_directory gives false
  // for a path that does not exist instead of throwing, so a typed new name passes here and
  // ComandoInstalaciones reports it when the read fails.
  if (elegidos.isEmpty() || elegidos.front().isEmpty() ||
      std::filesystem::is_directory(elegidos.front().toStdString(), ec)) {
    MensajeBox("%s", Traduce("Elija en la lista la instalación con la que comunicar."));
    return;
  }
  *resultado_ = ELEC_SBS_COMUNICAR;
  // Calls the base version directly: this class's own accept would overwrite the outcome with
  // ELEC_SBS_EDITAR.
  QFileDialog::accept();
}

void CElec_SbsDlg::accept() {
  *resultado_ = ELEC_SBS_EDITAR;
  // The base version may leave the dialog open, for example to enter a folder given as the name.
  // The outcome already says edit by then, so reject has to set its own value again.
  QFileDialog::accept();
}

void CElec_SbsDlg::reject() {
  *resultado_ = ELEC_SBS_CANCELAR;
  QFileDialog::reject();
}

std::string ObtenPathSbsDeDialogo(const QFileDialog& dialogo) {
  const QStringList elegidos = dialogo.selectedFiles();
  if (elegidos.isEmpty()) return {};
  return PathSbsDeNombre(elegidos.front().toStdString());
}

// Returns false only when DialogoComunicar does, and the recent list is then left alone. The file
// is read afterwards for the name kept in that list; a failed read skips the entry but still
// returns true.
bool AbreInstalacion(QWidget* padre, const std::string& path, LISTA_RECIENTES* ultimos, const RelojUltimos& reloj) {
  if (!DialogoComunicar(padre, path)) return false;
  INSTALACION_SBS sbs;
  const bool existe = LeeFicheroSbs(&sbs, path);
  ASERCION_TEXTO(existe, "existe == TRUE");
  if (existe && ultimos != nullptr) {
    const int64_t ahora = reloj ? reloj() : static_cast<int64_t>(std::time(nullptr));
    AnadeUltimo(*ultimos, {path, sbs.texto_subestacion, ahora});
  }
  return true;
}

// Shows the chooser again after each edit, accepted or not, and ends on cancel, on communicating
// or on a missing file. ultimos may be null, and then no recent list is updated.
void ComandoInstalaciones(QWidget* padre, LISTA_RECIENTES* ultimos, const RelojUltimos& reloj) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string carpeta = cfg != nullptr ? cfg->GetPathSbs() : std::string();
  for (;;) {
    int resultado = ELEC_SBS_CANCELAR;
    CElec_SbsDlg elec(&resultado, carpeta, padre);
    elec.exec();
    const std::string path = ObtenPathSbsDeDialogo(elec);
    if (resultado == ELEC_SBS_CANCELAR || path.empty()) return;
    if (resultado == ELEC_SBS_EDITAR) {
      INSTALACION_SBS sbs;
      // A failed read makes this a new installation: the record takes default values, and a recent
      // entry for the path is removed, since it leads to nothing that can be opened.
      const bool nueva = !LeeFicheroSbs(&sbs, path);
      if (nueva) {
        PonValoresPorDefectoSbs(&sbs);
        if (ultimos != nullptr) BorraUltimo(*ultimos, path);
      }
      // A TLS side file that cannot be used is said where it is mended: its
      // fields show empty.
      const std::string& fallo_tls = sbs.datos_com.tls_ajustes_fallo;
      if (!nueva && !fallo_tls.empty()) MensajeFallo("%s", fallo_tls.c_str());
      // A modem line this computer lacks became a local one: only then is
      // the file written before the editor opens.
      if (CompruebaLineaModem(&sbs) && !nueva) EscribeFicheroSbs(&sbs, path);
      // The editor works on the corrected record. CompruebaLineaModem stands first in the test
      // above, so it runs for new installations too, though their file waits for OK.
      CEdit_SbsDlg edit(padre, &sbs, path, nueva);
      if (edit.exec() == QDialog::Accepted && ultimos != nullptr) {
        RenombraUltimo(*ultimos, {path, sbs.texto_subestacion, 0});
      }
      continue;
    }
    if (resultado != ELEC_SBS_COMUNICAR) return;
    INSTALACION_SBS sbs;
    if (!LeeFicheroSbs(&sbs, path)) {
      MensajeBoxId(IDS_NO_EXISTE_SUBESTACION);
      if (ultimos != nullptr) BorraUltimo(*ultimos, path);
      return;
    }
    // Written before going on because AbreInstalacion receives only the path: a correction left in
    // memory would not reach it.
    if (CompruebaLineaModem(&sbs)) EscribeFicheroSbs(&sbs, path);
    AbreInstalacion(padre, path, ultimos, reloj);
    return;
  }
}
