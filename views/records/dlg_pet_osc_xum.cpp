/*
 * Shows checkable lists of bars and positions, keeps the caller's channel selection in step with
 * the ticks, and prices that selection in analog channels, bytes and seconds. The constructor
 * builds the controls, fills both lists from the device's settings tree, runs a first estimate and
 * then starts listening for ticks. From there a tick runs ActualizaEstimacion, which copies the
 * ticks into the selection, hands it to CalculaEstimacionOsc and rewrites the labels by control
 * id. The duration, size and text functions use no widget.
 */
#include "views/records/dlg_pet_osc_xum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "core/avisos.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"

namespace {

// Bytes of a transfer block and the line time of one, in bit times.
constexpr int64_t kBytesBloque = 242;
constexpr int64_t kBitsBloque = 3156;
// Kept apart from the bit times because this gap does not shrink as the line speed grows.
constexpr int64_t kMsEntreBloques = 40;

QString T(const char* texto) { return QString::fromUtf8(Traduce(texto)); }

// Lowest byte first whatever the host's byte order, so 0x0102 becomes 02 01; ValorDe is the exact
// inverse for the same n. n may not exceed 4, the width of the value.
void BytesDe(uint32_t v, uint8_t* b, int n) {
  for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t ValorDe(const uint8_t* b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
  return v;
}

// Starts from the widget's own palette so that the roles not set here keep their colours. A
// background also needs autoFillBackground, since a label does not paint its Window colour by
// default.
void PonColor(QWidget* w, const QColor& texto, const QColor* fondo = nullptr) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, texto);
  p.setColor(QPalette::Text, texto);
  if (fondo != nullptr) {
    p.setColor(QPalette::Window, *fondo);
    w->setAutoFillBackground(true);
  }
  w->setPalette(p);
}

}  // namespace

// Widened to 64 bits before multiplying, as the product passes 32 bits from about 2.1 million
// samples. With 4512 samples at code 0: 4512000 / 2400 = 1880 ms. The division drops any fraction
// of a millisecond.
int64_t DuracionOscMs(int32_t muestras, int32_t codigo_frecuencia) {
  ASERCION(codigo_frecuencia == 0 || codigo_frecuencia == 1);
  const int64_t f = codigo_frecuencia == 1 ? 60 : 50;
  return static_cast<int64_t>(muestras) * 1000 / (f * 48);
}

std::string TextoDuracionOsc(int64_t ms) {
  char buf[48];
  // The remainder of a negative number is negative in C++, so it is turned positive to print the
  // sign once: -1500 gives "-1.500 s".
  std::snprintf(buf, sizeof buf, "%lld.%03lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 < 0 ? -(ms % 1000) : ms % 1000));
  return buf;
}

std::string TextoTiempoEstimadoOsc(const ESTIMACION_OSC& e) {
  if (e.segundos < 0) return "***";
  char buf[64];
  // Hours are not wrapped at 24 and simply grow past two digits; minutes and seconds are
  // remainders of 60.
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(e.segundos / 3600),
                static_cast<long long>(e.segundos / 60 % 60), static_cast<long long>(e.segundos % 60));
  std::string texto = buf;
  if (e.modem) texto += " + modem";
  return texto;
}

ESTIMACION_OSC CalculaEstimacionOsc(const SEL_CANALES_OSC& sel, int32_t num_posiciones, int32_t num_barras,
                                    const MODELO_OSC& modelo, int32_t muestras, const DatosCom* com) {
  uint8_t posiciones[4];
  uint8_t barras[2];
  BytesDe(sel.posiciones, posiciones, 4);
  BytesDe(sel.barras, barras, 2);
  // The limits 32 and 16 are the bits held by the two local buffers; a larger count from the model
  // would read past them, and a negative one counts as none.
  const int p = CuentaBitsActivos(posiciones, num_posiciones < 0 ? 0 : (num_posiciones > 32 ? 32 : num_posiciones));
  const int b = CuentaBitsActivos(barras, num_barras < 0 ? 0 : (num_barras > 16 ? 16 : num_barras));

  ESTIMACION_OSC e;
  // A position brings three analog channels, or four when bit 0 of feat is set; a bar brings six.
  const int32_t a = p * (3 + (modelo.feat & 1));
  e.analogicos = a + 6 * b;
  e.digitales = InfoMsNumDigsReal(&modelo);
  const int64_t p4 = InfoMsParam4(&modelo);
  // Per sample: 2 bytes for a position channel, 24 for a bar and 2 for a unit of p4. Two positions
  // with feat bit 0 set, one bar and p4 = 3 give 16 + 24 + 6 = 46 bytes, so 1000 samples take
  // 46000.
  e.bytes = static_cast<int64_t>(muestras) * (2 * static_cast<int64_t>(a) + 24 * b + 2 * p4);
  if (com != nullptr && (com->tipo_de_Comunicacion == COM_RS232 || com->tipo_de_Comunicacion == COM_MODEM) &&
      com->velocidad > 0) {
    // Whole blocks only, and both terms are cut to whole seconds separately. For 46000 bytes at
    // speed 9600: q = 190, 599640 / 9600 = 62 and 7600 / 1000 = 7, so 69 s. The speed test above
    // also keeps this division from dividing by zero.
    const int64_t q = e.bytes / kBytesBloque;
    e.segundos = q * kBitsBloque / com->velocidad + q * kMsEntreBloques / 1000;
    e.modem = com->tipo_de_Comunicacion == COM_MODEM;
  }
  return e;
}

CDlgPetOscXUM::CDlgPetOscXUM(QWidget* padre, LOGICAL_DEVICE* p_LD, SEL_CANALES_OSC* sel, const INFO_OSC& osc,
                             const MODELO_OSC& modelo, int32_t muestras)
    : QDialog(padre), p_LD_(p_LD), sel_(sel), osc_(osc), modelo_(modelo), muestras_(muestras) {
  num_barras_ = InfoMsParam1(&modelo_);
  num_posiciones_ = InfoMsParam2(&modelo_);
  setWindowIcon(IconoAplicacion());
  setWindowTitle(T(TEXTO_ENTORNO("Canales a Recoger")));

  auto* columna = new QVBoxLayout(this);
  auto* listas = new QHBoxLayout();
  columna->addLayout(listas);
  auto lista_en_grupo = [&](const char* titulo, int id) {
    auto* grupo = new QGroupBox(T(titulo), this);
    auto* caja = new QVBoxLayout(grupo);
    auto* lista = new QListWidget(grupo);
    PonIdControl(lista, id);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    caja->addWidget(lista);
    listas->addWidget(grupo, 1);
    return lista;
  };
  barras_ = lista_en_grupo(TEXTO_ENTORNO("Barras"), ID_LISTA_BARRAS_OSC);
  posiciones_ = lista_en_grupo(TEXTO_ENTORNO("Posiciones"), ID_LISTA_POSICIONES_OSC);

  const QColor rojo_oscuro(128, 0, 0);
  const QColor azul(0, 0, 255);
  const QColor blanco(255, 255, 255);
  // Adds a caption and its value label on one new row. The row number is read once, before adding,
  // because adding the caption would change it. The text given is a placeholder that the first
  // estimate replaces, unless there is no selection to work on.
  auto dato = [&](QGroupBox* grupo, QGridLayout* rejilla, const char* etiqueta, int id, const char* texto) {
    const int fila = rejilla->rowCount();
    rejilla->addWidget(new QLabel(T(etiqueta), grupo), fila, 0);
    auto* valor = new QLabel(QString::fromUtf8(texto), grupo);
    PonIdControl(valor, id);
    valor->setMinimumWidth(170);
    rejilla->addWidget(valor, fila, 1);
    return valor;
  };
  auto* fijos = new QGroupBox(T(TEXTO_ENTORNO("Datos fijos")), this);
  auto* rejilla_fijos = new QGridLayout(fijos);
  for (auto [etiqueta, id, texto] : {std::tuple{TEXTO_ENTORNO("Inicio"), ID_INICIO_OSC, "10/10/2006 12:12:12:012"},
                                     std::tuple{TEXTO_ENTORNO("Activación"), ID_ACTIVACION_OSC, "10/10/2006 12:12:12:012"},
                                     std::tuple{TEXTO_ENTORNO("Duración"), ID_DURACION_OSC, "10/10/2006 12:12:12:012"},
                                     std::tuple{TEXTO_ENTORNO("Muestras"), ID_MUESTRAS_OSC, "***"},
                                     std::tuple{TEXTO_ENTORNO("Canales digitales"), ID_DIGITALES_OSC, "***"}}) {
    PonColor(dato(fijos, rejilla_fijos, etiqueta, id, texto), rojo_oscuro);
  }
  columna->addWidget(fijos);
  auto* peticion = new QGroupBox(T(TEXTO_ENTORNO("Petición")), this);
  auto* rejilla_peticion = new QGridLayout(peticion);
  PonColor(dato(peticion, rejilla_peticion, TEXTO_ENTORNO("Canales analógicos"), ID_ANALOGICOS_OSC, "***"), azul);
  PonColor(dato(peticion, rejilla_peticion, TEXTO_ENTORNO("Tamaño"), ID_TAMANO_OSC, "***"), azul);
  PonColor(dato(peticion, rejilla_peticion, TEXTO_ENTORNO("Tiempo estimado"), ID_TIEMPO_OSC, "***"), blanco, &azul);
  columna->addWidget(peticion);

  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones, T(TEXTO_ENTORNO("Pedir")), T(TEXTO_ENTORNO("Cancelar")));
  columna->addLayout(botones);
  connect(b.aceptar, &QPushButton::clicked, this, &CDlgPetOscXUM::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);

  // Order matters here: the labels must exist before the estimate writes to them, and the change
  // signal is connected last because setting a check state emits it, which would run the estimate
  // on half-filled lists whose row count does not yet match.
  LlenaLista(posiciones_, num_posiciones_, "AJS\\POSICS\\POSIC%02d", "IAJSOSCVIEWPOSIC%d");
  LlenaLista(barras_, num_barras_, "AJS\\OSC\\MASCARAS\\BARRA%d", "IAJSOSCVIEWBARRA%d");
  if (posiciones_->count() > 0) posiciones_->setCurrentRow(0);
  if (barras_->count() > 0) barras_->setCurrentRow(0);
  ActualizaEstimacion();
  // Every tick changes the choice.
  for (QListWidget* lista : {posiciones_, barras_}) {
    connect(lista, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { ActualizaEstimacion(); });
  }
}

// Adds rows for numbers 1 to n, so row r stands for number r + 1 and later for bit r of the
// selection. The rows are added even without a device, since Marcas expects exactly n of them.
void CDlgPetOscXUM::LlenaLista(QListWidget* lista, int32_t n, const char* formato_grupo, const char* formato_ajuste) {
  GRUPO_AJUSTES* raiz = p_LD_ != nullptr ? p_LD_->p_grp_ajs : nullptr;
  for (int32_t i = 1; i <= n; ++i) {
    char acro[96];
    std::snprintf(acro, sizeof acro, formato_grupo, i);
    int32_t tipo = -1;
    void* e = raiz != nullptr ? BuscaElemAgrAju(acro, raiz, &tipo) : nullptr;
    QString texto;
    // The search returns an untyped pointer, so the type it reports is checked before the cast.
    if (e != nullptr && tipo == D_GRUPO_AJUSTES) {
      const auto* g = static_cast<const GRUPO_AJUSTES*>(e);
      texto = QString::fromUtf8(g->texto_agr[0] != '\0' ? g->texto_agr : g->texto2_agr);
    } else {
      ASERCION_TEXTO(false, "tipo == D_GRUPO_AJUSTES");
      // A group the device lacks: the row still stands for its number.
      texto = QString::number(i);
    }
    auto* item = new QListWidgetItem(texto, lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    bool marcado = false;
    std::snprintf(acro, sizeof acro, formato_ajuste, i);
    NODO_AJUSTE* a = raiz != nullptr ? BuscaAjusteEnLista(acro, raiz) : nullptr;
    // The starting tick comes from the device's own value of the setting. It needs bit 0 of
    // bits_valor_rele and a value whose first byte is not zero; failing either, the row starts
    // unticked.
    if (a != nullptr && (a->bits_valor_rele & 1u) != 0) {
      const auto* v = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO));
      marcado = v != nullptr && v[0] != 0;
    }
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
  }
}

// Clears as well as sets, so unticking a row removes its bit. Bits beyond the rows or beyond
// n_bits keep what they held, and rows beyond n_bits are ignored.
void CDlgPetOscXUM::Marcas(QListWidget* lista, int32_t n, uint8_t* bits, int32_t n_bits) {
  ASERCION_TEXTO(lista->count() == n, "num_items == num");
  for (int i = 0; i < lista->count() && i < n_bits; ++i) {
    if (lista->item(i)->checkState() == Qt::Checked) {
      PonBit(bits, i);
    } else {
      QuitaBit(bits, i);
    }
  }
}

// Reads the selection into bytes, merges the ticks and writes it back before estimating, because
// the estimate works from the selection and not from the lists. Without a selection nothing is
// written, labels included.
void CDlgPetOscXUM::ActualizaEstimacion() {
  if (sel_ == nullptr) return;
  uint8_t posiciones[4];
  uint8_t barras[2];
  BytesDe(sel_->posiciones, posiciones, 4);
  BytesDe(sel_->barras, barras, 2);
  Marcas(posiciones_, num_posiciones_, posiciones, 32);
  // Bit 15 of the bars is the list's own.
  Marcas(barras_, num_barras_, barras, 15);
  sel_->posiciones = ValorDe(posiciones, 4);
  sel_->barras = static_cast<uint16_t>(ValorDe(barras, 2));

  // Stays null when the device has no session, and the estimated time then shows as "***".
  const DatosCom* com = nullptr;
  if (p_LD_ != nullptr && p_LD_->p_ses != nullptr && p_LD_->p_ses->p_ses_int != nullptr) {
    com = &p_LD_->p_ses->p_ses_int->datos_com;
  }
  const ESTIMACION_OSC e = CalculaEstimacionOsc(*sel_, num_posiciones_, num_barras_, modelo_, muestras_, com);
  PonTextoItem(this, ID_INICIO_OSC, "%s", FormateaFechaHora(osc_.fecha, "%d/%m/%Y %H:%M:%S.%s").c_str());
  PonTextoItem(this, ID_ACTIVACION_OSC, "%s", FormateaFechaHora(osc_.fecha_disparo, "%H:%M:%S.%s").c_str());
  PonTextoItem(this, ID_DURACION_OSC, "%s", TextoDuracionOsc(DuracionOscMs(muestras_, osc_.frecuencia)).c_str());
  PonTextoItem(this, ID_MUESTRAS_OSC, "%d", muestras_);
  PonTextoItem(this, ID_DIGITALES_OSC, "%d", e.digitales);
  PonTextoItem(this, ID_ANALOGICOS_OSC, "%d", e.analogicos);
  PonTextoItem(this, ID_TAMANO_OSC, "%lld bytes", static_cast<long long>(e.bytes));
  PonTextoItem(this, ID_TIEMPO_OSC, "%s", TextoTiempoEstimadoOsc(e).c_str());
}

// Refreshes the selection once more before closing. Cancelling does not restore it, as earlier
// updates have already written to it, so its content counts only after an accepted dialog.
void CDlgPetOscXUM::accept() {
  ActualizaEstimacion();
  QDialog::accept();
}
