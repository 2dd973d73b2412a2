#include "app/impresion_ajustes.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "widgets/recursos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/recientes.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/terminos_logica.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "platform/replace_destination.h"
#include "views/settings/filas_ajustes.h"

namespace {

constexpr int kMargen = 100;  // left margin, in printer dots
constexpr int kIdsFormatoFecha = 400;
constexpr int kBitmapBanda = 334;
constexpr int kBitmapEntradas = 176;
constexpr int kBitmapSalidas = 348;
constexpr int kBitmapLeds = 215;
// A PDF is laid out as a 600 dpi printer: the pictures then keep their
// proportion to the 100-dot margin.
constexpr int kResolucionPdf = 600;

int& Estado() {
  static int estado = DESOCUPADO;
  return estado;
}

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

std::string FormatoFecha() {
  const std::string f = CargaFormato(kIdsFormatoFecha);
  return f.empty() ? "%d/%m/%Y %H:%M:%S" : f;
}

// One print job: the printer (or the PDF writer), its painter and the
// drawing position.
class Trabajo {
 public:
  Trabajo(LOGICAL_DEVICE* p_LD, QPagedPaintDevice* impresora) : p_LD_(p_LD), impresora_(impresora) {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double ppp_pantalla = pantalla != nullptr ? pantalla->logicalDotsPerInchY() : 96.0;
    factor_ = impresora_->logicalDpiY() / (ppp_pantalla > 0 ? ppp_pantalla : 96.0);
    fuente_ = QGuiApplication::font();
    // The font sizes are physical already: the bold font is the same size on
    // paper as on the screen without scaling it by hand.
    negrita_ = fuente_;
    negrita_.setBold(true);
    ancho_ = impresora_->width();
    alto_ = impresora_->height();
    h_ = QFontMetrics(fuente_, impresora_).boundingRect(QStringLiteral("Hola")).height();
    if (h_ < 1) h_ = 1;
  }

  // False when the printer refused the document.
  bool Falla() const { return fallo_; }
  bool Abierto() const { return Estado() == DOCUMENTO_ABIERTO; }

  void Termina() {
    if (dc_.isActive()) dc_.end();
  }

  void ImprimeAjuste(NODO_AJUSTE* p_ajuste) {
    if (p_ajuste == nullptr || fallo_) return;
    switch (p_ajuste->tipo_aj) {
      case DEDS:
      case DSDSLEDS:
      case DEDS8KVE: {
        ASERCION_TEXTO(!p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == false");
        if (!TieneValorPC(p_ajuste)) return;
        const std::vector<BLOQUE_LOGICA> bloques = BloquesLogicaPC(p_LD_, p_ajuste);
        for (std::size_t i = 0; i < bloques.size() && !fallo_; ++i) ImprimeBloque(p_ajuste, bloques[i], i == 0);
        return;
      }
      default:
        // The other setting types print nothing; an unknown one is a fault.
        if (!EsTipoAjuste(p_ajuste->tipo_aj)) {
          AsercionFallida(__FILE__, __LINE__, Formato("tipo_aj=%d", static_cast<int>(p_ajuste->tipo_aj)).c_str());
        }
        return;
    }
  }

 private:
  static bool TieneValorPC(const NODO_AJUSTE* p_ajuste) {
    uint8_t bits[sizeof p_ajuste->bits_valor_PC];
    std::memcpy(bits, &p_ajuste->bits_valor_PC, sizeof bits);
    return LeeBit(bits, 0) != 0;
  }

  // ---- document and pages ----------------------------------------------------------

  bool AbreDocumento() {
    ASERCION_TEXTO(cur_y_ == 0, "cur_y == 0");
    if (!dc_.begin(impresora_)) {
      // The user is told why nothing was printed, in words.
      TrazaPrintf("StartDoc");
      MensajeFallo("%s", Traduce("No se ha impreso nada: la impresora no ha aceptado el documento."));
      fallo_ = true;
      return false;
    }
    paginas_ = 0;
    EmpiezaPagina();
    Estado() = DOCUMENTO_ABIERTO;
    return true;
  }

  void EmpiezaPagina() {
    cur_x_ = kMargen;
    cur_y_ = 4 * h_;
    ImprimeBitmap(0, 0, kBitmapBanda);
    std::string ruta;
    DamePathElemento(p_LD_, &ruta);
    dc_.setFont(negrita_);
    const QString texto = Q(ruta);
    const int ancho_texto = dc_.fontMetrics().horizontalAdvance(texto);
    Texto((ancho_ - ancho_texto) / 2 + kMargen, 4 * h_, texto);
    for (int i = 0; i < 3; ++i) dc_.drawLine(0, 6 * h_ + i, ancho_ - 1, 6 * h_ + i);
    cur_y_ = 8 * h_;
    ImprimePiePagina();
  }

  void ImprimePiePagina() {
    for (int i = 0; i < 3; ++i) {
      const int y = alto_ - 2 * h_ - 1 + i;
      dc_.drawLine(0, y, ancho_ - 1, y);
    }
    ++paginas_;
    const int y = alto_ - (h_ + h_ / 2);
    dc_.setFont(negrita_);
    const QFontMetrics fm = dc_.fontMetrics();
    const QString pagina = Q(Formato(TraduceFormato("Página %d"), paginas_));
    Texto(ancho_ - fm.horizontalAdvance(pagina), y, pagina);
    Texto(0, y, Q(std::string(Traduce("Usuario")) + ": " + CopiaNombreUsuario()));
    const QString fecha = Q(FechaHoraATexto(static_cast<int64_t>(std::time(nullptr)), FormatoFecha().c_str()));
    Texto((ancho_ - fm.horizontalAdvance(fecha)) / 2 + kMargen, y, fecha);
  }

  void SaltoPagina() {
    impresora_->newPage();
    EmpiezaPagina();
  }

  // Opens the document before the job's first block, and starts a new page
  // when the block (alto of it) would reach the page's end.
  bool PreparaBloque(int alto_bloque) {
    if (Estado() != DOCUMENTO_ABIERTO && !AbreDocumento()) return false;
    if (cur_y_ + alto_bloque >= alto_) SaltoPagina();
    return true;
  }

  // ---- primitives ---------------------------------------------------------------

  // Text with its top at y, as the rows are counted.
  void Texto(int x, int y, const QString& texto) { dc_.drawText(QPoint(x, y + dc_.fontMetrics().ascent()), texto); }

  int AnchoTexto(const QString& texto) { return dc_.fontMetrics().horizontalAdvance(texto); }

  void ImprimeBitmap(int x, int y, int id) {
    const QImage imagen = BitmapRecurso(id);
    if (imagen.isNull()) {
      AsercionFallida(__FILE__, __LINE__, Formato("bitmap %d", id).c_str());
      return;
    }
    const QRect destino(x, y, static_cast<int>(imagen.width() * factor_), static_cast<int>(imagen.height() * factor_));
    dc_.drawImage(destino, imagen);
  }

  void Cabecera(NODO_AJUSTE* p_ajuste, int id_bitmap) {
    dc_.setFont(negrita_);
    const QString texto = Q(DameRutaAjuste(p_ajuste, false));
    const int ancho_texto = AnchoTexto(texto);
    const int x = (ancho_ - ancho_texto) / 2;
    ImprimeBitmap(x, cur_y_, id_bitmap);
    Texto(x + kMargen, cur_y_, texto);
    for (int i = 0; i < 6; ++i) dc_.drawLine(x + kMargen, cur_y_ + h_ + i, x + kMargen + ancho_texto, cur_y_ + h_ + i);
    cur_y_ += 2 * h_;
  }

  void Etiqueta(const std::string& texto) {
    dc_.setFont(negrita_);
    Texto(cur_x_ + 10 * h_, cur_y_, Q(texto));
    cur_y_ += h_;
  }

  void ImprimeTermino(bool arriba, bool abajo, bool negado, const std::string& texto) {
    const int x = cur_x_;
    const int y = cur_y_;
    const int m = y + h_ / 2;
    if (arriba) dc_.drawLine(x, y, x, m);
    if (abajo) dc_.drawLine(x, y + h_, x, m);
    dc_.drawLine(x, m, x + h_ / 2, m);
    if (negado) {
      dc_.drawEllipse(QRect(QPoint(x + h_ / 2 + h_ / 10, y + h_ / 10), QPoint(x + 3 * h_ / 2 - h_ / 10, y + h_ - h_ / 10)));
    } else {
      dc_.drawLine(x + h_ / 2, m, x + 3 * h_ / 2, m);
    }
    dc_.drawLine(x + 3 * h_ / 2, m, x + 2 * h_, m);
    dc_.setFont(fuente_);
    Texto(x + 2 * h_, y, Q(texto));
  }

  void ImprimeOperador(const char* nombre, bool sigue) {
    const int x = cur_x_;
    const int y = cur_y_;
    const int m = y + h_ / 2;
    const bool es_or = std::strcmp(nombre, "OR") == 0;
    dc_.drawLine(x, es_or ? y : y + h_, x, m);
    dc_.drawLine(x, m, x + 3 * h_, m);
    dc_.drawLine(x + 3 * h_ - h_ / 2, y, x + 3 * h_, m);
    dc_.drawLine(x + 3 * h_ - h_ / 2, y + h_, x + 3 * h_, m);
    dc_.drawLine(x + 3 * h_, m, x + 5 * h_, m);
    dc_.setFont(fuente_);
    const QString texto = QString::fromLatin1(nombre);
    Texto(x + 5 * h_, y, texto);
    const int fin = x + 5 * h_ + AnchoTexto(texto);
    const int union_x = kMargen + 10 * h_;
    dc_.drawLine(fin, m, union_x, m);
    if (sigue) dc_.drawLine(union_x, m, union_x, es_or ? y + h_ : y);
    cur_x_ = kMargen;
  }

  // The line between the OR and the AND gates: the combining gate's name
  // between two strokes, and after it what the caller adds.
  void LineaCombinacion(bool es_and, const std::string& detras) {
    const int x = cur_x_ + 10 * h_;
    const int y = cur_y_;
    const int m = y + h_ / 2;
    dc_.drawLine(x, y, x, y + h_);
    dc_.drawLine(x, m, x + 2 * h_, m);
    dc_.setFont(fuente_);
    const QString texto = QString::fromLatin1(es_and ? "AND" : "OR");
    Texto(x + 2 * h_, y, texto);
    const int fin = x + 2 * h_ + AnchoTexto(texto);
    dc_.drawLine(fin, m, fin + 2 * h_, m);
    if (!detras.empty()) Texto(fin + 3 * h_, y, Q(detras));
    cur_y_ += h_;
  }

  // The OR terms, the OR gate, the combining line, the AND gate and the AND
  // terms of an output, LED or logic input.
  void Ecuacion(const BLOQUE_LOGICA& b) {
    bool primero = true;
    for (const TERMINO_LOGICA& t : b.terminos_or) {
      ImprimeTermino(!primero, true, t.negado, t.texto);
      cur_y_ += h_;
      primero = false;
    }
    ImprimeOperador("OR", true);
    cur_y_ += h_;
    LineaCombinacion(b.es_and, b.detras);
    ImprimeOperador("AND", true);
    cur_y_ += h_;
    for (std::size_t k = 0; k < b.terminos_and.size(); ++k) {
      ImprimeTermino(true, k + 1 != b.terminos_and.size(), b.terminos_and[k].negado, b.terminos_and[k].texto);
      cur_y_ += h_;
    }
  }

  int AltoEcuacion(std::size_t num_or, std::size_t num_and, bool primero) const {
    const int n_or = static_cast<int>(num_or);
    const int n_and = static_cast<int>(num_and);
    return h_ * (n_or + 4) + (primero ? 2 * h_ : 0) + (n_and > 0 ? h_ * (n_and + 1) : 0) + 2 * h_;
  }

  // ---- blocks -------------------------------------------------------------------

  // One block; the setting's heading goes above its first.
  void ImprimeBloque(NODO_AJUSTE* p_ajuste, const BLOQUE_LOGICA& b, bool primero) {
    if (!b.ecuacion) {
      // A physical input: the logical inputs it carries into one OR gate.
      if (!PreparaBloque(h_ * (static_cast<int>(b.terminos_or.size()) + 4) + (primero ? 2 * h_ : 0))) return;
      if (primero) Cabecera(p_ajuste, kBitmapEntradas);
      Etiqueta(b.etiqueta);
      for (std::size_t k = 0; k < b.terminos_or.size(); ++k) {
        ImprimeTermino(k != 0, true, b.terminos_or[k].negado, b.terminos_or[k].texto);
        cur_y_ += h_;
      }
      ImprimeOperador("OR", false);
      cur_y_ += h_;
      return;
    }
    if (!PreparaBloque(AltoEcuacion(b.terminos_or.size(), b.terminos_and.size(), primero))) return;
    if (primero) {
      Cabecera(p_ajuste, b.clase == BLOQUE_SALIDA ? kBitmapSalidas
                         : b.clase == BLOQUE_LED  ? kBitmapLeds
                                                  : kBitmapEntradas);
    }
    Etiqueta(b.etiqueta);
    Ecuacion(b);
  }

  LOGICAL_DEVICE* p_LD_;
  QPagedPaintDevice* impresora_;
  QPainter dc_;
  QFont fuente_;
  QFont negrita_;
  double factor_ = 1.0;
  int ancho_ = 0;
  int alto_ = 0;
  int h_ = 1;
  int cur_x_ = 0;
  int cur_y_ = 0;
  int paginas_ = 0;
  bool fallo_ = false;
};

// The working folder the printer dialog may move, put back at the end.
class CarpetaTrabajo {
 public:
  CarpetaTrabajo() : carpeta_(std::filesystem::current_path(ec_)) {}
  ~CarpetaTrabajo() {
    std::error_code ec;
    if (!ec_) std::filesystem::current_path(carpeta_, ec);
  }
  CarpetaTrabajo(const CarpetaTrabajo&) = delete;
  CarpetaTrabajo& operator=(const CarpetaTrabajo&) = delete;

 private:
  std::error_code ec_;
  std::filesystem::path carpeta_;
};

// A PDF the user names is written through the door: a new copy beside it,
// put in its place once the document is whole; Qt's PDF writer is handed the
// copy's descriptor, laid out as the printer the dialog set up, so that the
// pages are those the printer would make.
class PdfImpreso {
 public:
  // False, with the refusal named to the user, when the file cannot be
  // written (a device, a FIFO, a folder, a link another user planted; a
  // file its owner may not write is said to be read only).
  bool Abre(const std::string& path, const QPrinter& impresora) {
    path_ = path;
    int error = 0;
    const int fd = copia_.Open(path, &error);
    if (fd < 0) return Rechaza(error);
    if (!fichero_.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return Rechaza(EIO);
    escritor_ = std::make_unique<QPdfWriter>(&fichero_);
    escritor_->setPdfVersion(impresora.pdfVersion());
    escritor_->setResolution(impresora.resolution());
    escritor_->setPageLayout(impresora.pageLayout());
    escritor_->setTitle(impresora.docName());
    escritor_->setCreator(impresora.creator());
    return true;
  }
  QPagedPaintDevice* Dispositivo() const { return escritor_.get(); }
  // The document ended: the copy takes the file's place. False, named to the
  // user, when it could not be written whole; the file then stays as it was.
  bool Termina() {
    escritor_.reset();
    int error = 0;
    if (!fichero_.flush()) error = EIO;
    fichero_.close();
    if (error != 0 || !copia_.Commit(&error)) return Rechaza(error);
    return true;
  }

 private:
  bool Rechaza(int error) {
    if (MensajeSiSoloLectura(path_, error)) return false;
    MensajeFallo("%s", (Formato(TraduceFormato("No se puede escribir %s"), path_.c_str()) + ": " +
                        MotivoFalloEscritura(error))
                           .c_str());
    return false;
  }

  std::string path_;
  platform::ReplacingWrite copia_;
  QFile fichero_;
  std::unique_ptr<QPdfWriter> escritor_;
};

}  // namespace

int EstadoImpresionAjustes() {
  return Estado();
}

void ConfiguraImpresora(const platform::PrinterSetupAnswer& respuesta, QPrinter* impresora) {
  if (!respuesta.output_file.empty()) {
    // The layout of the PDF; the file itself is written by PdfImpreso.
    impresora->setOutputFormat(QPrinter::PdfFormat);
    impresora->setResolution(kResolucionPdf);
  } else {
    impresora->setOutputFormat(QPrinter::NativeFormat);
    impresora->setPrinterName(QString::fromStdString(respuesta.printer_name));
  }
  impresora->setCopyCount(respuesta.copies > 0 ? respuesta.copies : 1);
  if (respuesta.page_width_mm > 0 && respuesta.page_height_mm > 0) {
    impresora->setPageSize(
        QPageSize(QSizeF(respuesta.page_width_mm, respuesta.page_height_mm), QPageSize::Millimeter));
  }
  impresora->setPageOrientation(respuesta.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

platform::PrinterSetupAnswer RespuestaDeImpresora(const QPrinter& impresora) {
  platform::PrinterSetupAnswer r;
  if (impresora.outputFormat() == QPrinter::PdfFormat) {
    r.output_file = impresora.outputFileName().toStdString();
  } else {
    r.printer_name = impresora.printerName().toStdString();
  }
  r.copies = impresora.copyCount();
  const QPageLayout pagina = impresora.pageLayout();
  r.landscape = pagina.orientation() == QPageLayout::Landscape;
  const QSizeF mm = pagina.pageSize().size(QPageSize::Millimeter);
  r.page_width_mm = mm.width();
  r.page_height_mm = mm.height();
  return r;
}

bool ImprimeAjustes(LOGICAL_DEVICE* p_LD) {
  if (Estado() != DESOCUPADO) {
    // One job at a time: a second one would draw into the first's pages.
    AsercionFallida(__FILE__, __LINE__, "status_imp == DESOCUPADO");
    return false;
  }
  if (p_LD == nullptr) return false;
  CarpetaTrabajo carpeta;
  Estado() = IMPRESORA_ELEGIDA;
  platform::PrinterSetupRequest peticion;
  peticion.owner = platform::MainWindow();
  platform::PrinterSetupAnswer respuesta;
  if (platform::CurrentUiHost().AskPrinterSetup(peticion, &respuesta) != IDOK) {
    Estado() = DESOCUPADO;
    return false;
  }
  QPrinter impresora(QPrinter::HighResolution);
  ConfiguraImpresora(respuesta, &impresora);
  impresora.setDocName(QString::fromLatin1(kNombreDocumentoAjustes));
  // A printer no print program of the system serves (none installed, or
  // one that does not know it) takes nothing: the user is told so, rather
  // than a job that prints nowhere.
  if (respuesta.output_file.empty() &&
      (impresora.outputFormat() != QPrinter::NativeFormat || !impresora.isValid() ||
       !QPrinterInfo::availablePrinterNames().contains(impresora.printerName()))) {
    MensajeFallo(TraduceFormato("No se ha impreso nada: ningún programa de impresión del sistema atiende la "
                                "impresora «%s». Elija imprimir a un fichero PDF."),
                 respuesta.printer_name.c_str());
    Estado() = DESOCUPADO;
    return false;
  }
  PdfImpreso pdf;
  if (!respuesta.output_file.empty() && !pdf.Abre(respuesta.output_file, impresora)) {
    Estado() = DESOCUPADO;
    return false;
  }
  bool impreso = true;
  {
    Trabajo trabajo(p_LD, pdf.Dispositivo() != nullptr ? pdf.Dispositivo() : &impresora);
    GRUPO_AJUSTES* grupo = p_LD->p_grp_ajs;
    if (grupo != nullptr) {
      if (!grupo->grupo_inicializado) MensajeBox("%s", "!No Inicializado!!");
      const LISTA_ELEM_AGR& lista = grupo->lista;
      for (int32_t i = 0; lista.p_elems != nullptr && i < lista.num_elems && !trabajo.Falla(); ++i) {
        // Groups print nothing themselves; their settings come in the list.
        if (lista.p_elems[i].tipo != D_AJUSTE) continue;
        trabajo.ImprimeAjuste(static_cast<NODO_AJUSTE*>(lista.p_elems[i].p));
      }
    }
    const bool abierto = trabajo.Abierto();
    if (trabajo.Falla()) {
      impreso = false;
    } else if (!abierto) {
      MensajeBox("%s", Traduce("No hay ajustes que imprimir"));
    }
    trabajo.Termina();
    // With nothing printed no file is made, as a printer makes none.
    if (impreso && abierto && pdf.Dispositivo() != nullptr && !pdf.Termina()) impreso = false;
  }
  Estado() = DESOCUPADO;
  return impreso;
}
