// The tabulated-data list on a table of the five field types: texts, the
// sort by any column with its ties, the text mode, the spreadsheet listing
// and its printing, deleting, the widths kept with the table; its request
// against the test relay, which replaces every row. And the off-screen
// drawing context.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "core/orden_bytes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/comandos_ajustes.h"
#include "model/preguntas_gestor.h"
#include "model/textos_datos_tabulados.h"
#include "platform/key_state.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/lista_datos_tabulados.h"
#include "views/records/mem_dc.h"
#include "views/records/ayudas_listas.h"
#include "views/records/preguntas_registros.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

std::vector<std::string> g_impresos;
bool g_hoja = false;

VALOR_DT Fecha(int dia) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = static_cast<uint8_t>(dia);
  VALOR_DT v;
  EscribeFechaHoraReg(f, v.octetos);
  return v;
}

VALOR_DT N32(int32_t n) {
  VALOR_DT v;
  const uint32_t u = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) v.octetos[i] = static_cast<uint8_t>(u >> (8 * i));
  return v;
}

VALOR_DT N16(uint16_t n) {
  VALOR_DT v;
  v.octetos[0] = static_cast<uint8_t>(n);
  v.octetos[1] = static_cast<uint8_t>(n >> 8);
  return v;
}

std::vector<std::string> Lineas(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  std::vector<std::string> v;
  const std::string t = s.str();
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t fin = t.find("\r\n", i);
    v.push_back(t.substr(i, fin == std::string::npos ? std::string::npos : fin - i));
    if (fin == std::string::npos) break;
    i = fin + 2;
  }
  return v;
}

// A table of the five field types whose main sort element is the third
// (list column 3): date, magnitude, 16-bit number, 32-bit number, duration.
class ListaDatosTabulados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    cfg_.emplace();
    sesion_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    host().Clear();  // what building the sample model reported is not the list's
    const char* cortos[] = {"Fecha", "Magnitud", "Cuenta", "Valor", "Duración"};
    for (int k = 0; k < 5; ++k) {
      ELEM_DT& e = elems_[k];
      std::memset(&e, 0, sizeof e);
      std::snprintf(e.acro_elem_DT, sizeof e.acro_elem_DT, "DT_E%d", k);
      std::snprintf(e.texto_corto, sizeof e.texto_corto, "%s", cortos[k]);
      std::snprintf(e.texto_largo, sizeof e.texto_largo, "%s\nlargo", cortos[k]);
      e.tipo = k;
      e.ancho = 60;
    }
    std::memset(&tabla_, 0, sizeof tabla_);
    tabla_.p_LD = sesion_->ld();
    std::snprintf(tabla_.acro_DT, sizeof tabla_.acro_DT, "DT_CINCO");
    std::snprintf(tabla_.texto_DT, sizeof tabla_.texto_DT, "Cinco tipos");
    tabla_.num_elems = 5;
    tabla_.p_elems = elems_;
    tabla_.ancho_columna0 = 30;
    tabla_.campo_orden_principal = 3;
    tabla_.campo_orden = 3;
    tabla_.orden_ascendente = 1;
    // Rows 0, 1 and 2 by their 16-bit numbers 7, 3 and 9; rows 0 and 2
    // share the duration 3725.
    Fila(10, 1, 7, 5, 3725);
    Fila(11, 2, 3, -1, 3600000);
    Fila(12, 5, 9, 100, 3725, 1);
    g_impresos.clear();
    g_hoja = false;
    SALIDAS_AJUSTES s;
    s.ImprimeFicheroHtml = [](const char* path, const LOGICAL_DEVICE*) { g_impresos.push_back(path); };
    FijaSalidasAjustes(s);
    FijaHayHojaCalculo([] { return g_hoja; });
  }
  void TearDown() override {
    delete tabla_.p_filas;
    FijaSalidasAjustes({});
    FijaHayHojaCalculo(nullptr);
    FijaPreguntasRegistros({});
    platform::DefaultKeyState().ReleaseAll();
    ModoTextoDatosTabulados() = 1;
    sesion_.reset();
    cfg_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    PruebaConEntorno::TearDown();
  }
  void Fila(int dia, int32_t mag, uint16_t cuenta, int32_t valor, int32_t duracion, uint8_t guardado = 0) {
    reg_y_selec r;
    r.r_DT = {Fecha(dia), N32(mag), N16(cuenta), N32(valor), N32(duracion)};
    r.guardado = guardado;
    r.p_contenedor = &tabla_;
    FilasTablaDT(&tabla_).push_back(r);
  }
  // The rows in list order by their 16-bit numbers.
  static std::vector<int> Orden(const CDTsListCtrl& l) {
    std::vector<int> v;
    for (int i = 0; i < l.topLevelItemCount(); ++i) v.push_back(std::stoi(l.TextoCelda(i, 3)));
    return v;
  }

  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::optional<prueba::ConfiguracionPrueba> cfg_;
  std::unique_ptr<prueba::SesionEmulada> sesion_;
  ELEM_DT elems_[5];
  TABLA_DT tabla_;
  prueba::VistaPrueba vista_;
};

// The main element sorts at start, its column marked; durations in hours of
// three digits or more; a 32-bit -1 sorts after every positive value; equal
// values keep the main element's ascending order in both directions; the
// saved-mark column puts unsaved rows first both ways.
TEST_F(ListaDatosTabulados, SortsByEveryColumnWithTies) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  ASSERT_EQ(lista.columnCount(), 6);
  EXPECT_EQ(Orden(lista), (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(MarcaOrden(&lista, 3), 1);
  EXPECT_EQ(lista.TextoCelda(0, 5), "1000:00:00");
  EXPECT_EQ(lista.TextoCelda(1, 5), "001:02:05");
  EXPECT_EQ(lista.TextoCelda(2, 0), "#");
  EXPECT_EQ(lista.TextoCelda(1, 0), "");
  EXPECT_EQ(lista.TextoCelda(1, 1), "10/03/2024 00:00:00");
  EXPECT_EQ(lista.topLevelItem(1)->text(5).toStdString(), "001:02:05");

  struct Caso {
    int columna;
    std::vector<int> orden;
    uint8_t ascendente;
  };
  const std::vector<Caso> casos = {
      {4, {7, 9, 3}, 1},  // 5, 100, then -1
      {4, {3, 9, 7}, 0},
      {5, {7, 9, 3}, 1},  // 3725 twice: 7 before 9
      {5, {3, 7, 9}, 0},  // still 7 before 9
      {0, {3, 7, 9}, 1},  // unsaved first, then the main element
      {0, {3, 7, 9}, 0},
      {3, {3, 7, 9}, 1},
      {3, {9, 7, 3}, 0},
  };
  for (const Caso& c : casos) {
    const int anterior = tabla_.campo_orden;
    lista.OnColumnClick(c.columna);
    EXPECT_EQ(Orden(lista), c.orden) << c.columna;
    EXPECT_EQ(tabla_.orden_ascendente, c.ascendente);
    EXPECT_EQ(MarcaOrden(&lista, c.columna), c.ascendente != 0 ? 1 : 0);
    if (anterior != c.columna) {
      EXPECT_EQ(MarcaOrden(&lista, anterior), -1);
    }
  }
}

// Ctrl, Alt and Shift on a column toggle the text mode without sorting.
TEST_F(ListaDatosTabulados, TextModeTogglesWithTheThreeKeys) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  for (auto k : {platform::ModifierKey::kControl, platform::ModifierKey::kAlt, platform::ModifierKey::kShift}) {
    platform::DefaultKeyState().SetHeld(k, true);
  }
  lista.OnColumnClick(4);
  EXPECT_EQ(tabla_.campo_orden, 3);
  EXPECT_EQ(lista.TextoCelda(0, 4), "ffffffff");
  EXPECT_EQ(lista.TextoCelda(0, 3), "0300");
  lista.OnColumnClick(1);
  EXPECT_EQ(lista.TextoCelda(0, 4), "-1");
  EXPECT_EQ(TextoCampoDatoTabuladoFijo(sesion_->ld(), 3, N32(-1)), "ffffffff");
  EXPECT_EQ(ModoTextoDatosTabulados(), 1);
}

// The listing: time, title, blank line, short and long titles, one line a
// row; printing writes the print file and hands it on only when the desktop
// has a spreadsheet program.
TEST_F(ListaDatosTabulados, ListingAndPrinting) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  HEXPORT_REGS h;
  h.cuales = R_SELECCION;
  h.sobreescribir = 1;
  h.path = (dir() / "dt.xls").string();
  lista.topLevelItem(2)->setSelected(true);
  lista.GuardaSeleccion();
  EXPECT_EQ(lista.VuelcaTexto(h), 1);
  std::vector<std::string> l = Lineas(h.path);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_NE(l[1].find("Registros\\Datos tabulados\\Cinco tipos: 3 elementos"), std::string::npos) << l[1];
  EXPECT_TRUE(l[2].empty());
  EXPECT_EQ(l[3], "RegsSals\t Fecha\t Magnitud\t Cuenta\t Valor\t Duraci\xF3n");
  EXPECT_EQ(l[4], "RegsSals\t Fecha-largo\t Magnitud-largo\t Cuenta-largo\t Valor-largo\t Duraci\xF3n-largo");
  EXPECT_EQ(l[5].rfind("#\t 12/03/2024 00:00:00\t ", 0), 0u) << l[5];
  EXPECT_NE(l[5].find("\t 9\t 100\t 001:02:05"), std::string::npos) << l[5];

  h.cuales = R_TODOS;
  h.sobreescribir = 0;
  EXPECT_EQ(lista.VuelcaTexto(h), 3);
  EXPECT_EQ(Lineas(h.path).size(), 6u + 8u);

  h.path = (dir() / "no" / "dt.xls").string();
  EXPECT_EQ(lista.VuelcaTexto(h), -1);
  EXPECT_NE(Cajas().find("No se puede exportar a Excel"), std::string::npos);

  host().Clear();
  lista.OnImprimir();
  const fs::path impresion = cfg_->cfg().GetPrintDatosTabulados();
  EXPECT_EQ(impresion.filename(), "toprint_dt.xls");
  EXPECT_EQ(Lineas(impresion).size(), 8u);
  EXPECT_EQ(Cajas(), "Para imprimir Datos Tabulados debe instalar Microsoft Excel\n");
  EXPECT_TRUE(g_impresos.empty());
  g_hoja = true;
  lista.OnImprimir();
  EXPECT_EQ(g_impresos, std::vector<std::string>{impresion.string()});
}

// "Guardar" to a spreadsheet counts the rows written; with no rows it only
// says so.
TEST_F(ListaDatosTabulados, SaveToSpreadsheet) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  platform::RecordsExportAnswer r;
  r.path = (dir() / "dt.xls").string();
  r.choice = R_TODOS;
  r.overwrite = true;
  host().QueueExportRecordsAnswer(r);
  lista.OnGuardar();
  ASSERT_EQ(host().export_records_requests().size(), 1u);
  EXPECT_EQ(host().export_records_requests()[0].filter, "XML|*.xml|XLS|*.xls||");
  EXPECT_EQ(Cajas(), "Se han exportado 3 datos tabulados\n");
  FilasTablaDT(&tabla_).clear();
  lista.Rellena();
  host().Clear();
  lista.OnGuardar();
  lista.OnImprimir();
  EXPECT_EQ(Cajas(), "No hay datos tabulados\nNo hay datos tabulados\n");
  EXPECT_TRUE(host().export_records_requests().empty());
}

// "Guardar" to a spreadsheet over a file its owner may not write: the file
// stays as it was, nothing is counted, and the only box says it may be
// read only.
TEST_F(ListaDatosTabulados, SaveToASpreadsheetItsOwnerMayNotWriteSaysItIsReadOnly) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  platform::RecordsExportAnswer r;
  r.path = (dir() / "dt.xls").string();
  r.choice = R_TODOS;
  r.overwrite = true;
  prueba::EscribeFichero(r.path, "lo que el fichero tenía\r\n");
  ASSERT_EQ(::chmod(r.path.c_str(), 0444), 0);
  host().QueueExportRecordsAnswer(r);
  lista.OnGuardar();
  EXPECT_EQ(Cajas(), "No se puede escribir en el fichero " + r.path + "\n\t¿Es de solo lectura?\n");
  EXPECT_EQ(prueba::LeeFichero(r.path), "lo que el fichero tenía\r\n");
  EXPECT_EQ(prueba::LeeAtributos(r.path).modo, 0444u);
}

// An XML file written by "Guardar" and read back by "Abrir" gives every row
// again, replacing those the table had; a file that cannot be read changes
// nothing.
TEST_F(ListaDatosTabulados, XmlRoundTripReplacesTheRows) {
  ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
  fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", cfg_->cfg().GetPathWorkXml(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string dtd = PathDtdXml();
  const std::string xsl = PathXslXml();
  ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
  ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
  FijaDocumentosXML(DocumentosXMLFachada());
  {
    CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
    platform::RecordsExportAnswer r;
    r.path = (dir() / "dt.xml").string();
    r.choice = R_TODOS;
    r.overwrite = true;
    host().QueueExportRecordsAnswer(r);
    lista.OnGuardar();
    ASSERT_TRUE(fs::exists(r.path)) << Cajas();
    FilasTablaDT(&tabla_).resize(1);
    lista.Rellena();
    host().QueueOpenFilesAnswer({{dir().string(), "dt.xml"}});
    lista.OnAbrir();
    EXPECT_EQ(Orden(lista), (std::vector<int>{3, 7, 9})) << Cajas();
    EXPECT_EQ(lista.TextoCelda(0, 5), "1000:00:00");
    EXPECT_EQ(lista.TextoCelda(2, 4), "100");
    std::ofstream(dir() / "mal.xml") << "<no";
    host().QueueOpenFilesAnswer({{dir().string(), "mal.xml"}});
    lista.OnAbrir();
    EXPECT_EQ(lista.topLevelItemCount(), 3);
  }
  FijaDocumentosXML({});
  PathDtdXml() = dtd;
  PathXslXml() = xsl;
}

// Deleting asks; the selected rows (or all) go and the last row is selected.
TEST_F(ListaDatosTabulados, DeleteAsks) {
  CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
  lista.topLevelItem(0)->setSelected(true);
  lista.OnBorrar();  // nobody answers
  EXPECT_EQ(FilasTablaDT(&tabla_).size(), 3u);
  PREGUNTAS_REGISTROS p;
  p.SeleccionRegistros = [](QWidget*, const char* titulo, int32_t* e) {
    EXPECT_STREQ(titulo, "Borrar Datos tabulados");
    *e = REG_SELECCION;
    return IDOK;
  };
  FijaPreguntasRegistros(p);
  lista.OnBorrar();
  EXPECT_EQ(Orden(lista), (std::vector<int>{7, 9}));
  EXPECT_TRUE(lista.topLevelItem(1)->isSelected());
  EXPECT_FALSE(lista.topLevelItem(0)->isSelected());
}

// A divider double-click sizes every column to its contents or title; the
// widths, the order and the selection stay with the table for the next list.
TEST_F(ListaDatosTabulados, WidthsAndSelectionStayWithTheTable) {
  {
    CDTsListCtrl lista(&vista_, sesion_->ld(), &tabla_);
    lista.resize(700, 300);
    lista.show();
    for (int c = 0; c < 6; ++c) lista.setColumnWidth(c, 8);
    QHeaderView* h = lista.header();
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2));
    const QFontMetrics fm(lista.font());
    EXPECT_GE(lista.columnWidth(1), fm.horizontalAdvance("10/03/2024 00:00:00"));
    EXPECT_GE(lista.columnWidth(5), fm.horizontalAdvance("Duración"));
    lista.setColumnWidth(2, 77);
    lista.OnColumnClick(4);
    lista.topLevelItem(1)->setSelected(true);
  }
  EXPECT_EQ(elems_[1].ancho, 77);
  CDTsListCtrl otra(&vista_, sesion_->ld(), &tabla_);
  EXPECT_EQ(otra.columnWidth(2), 77);
  EXPECT_EQ(Orden(otra), (std::vector<int>{7, 9, 3}));
  EXPECT_TRUE(otra.topLevelItem(1)->isSelected());
  EXPECT_EQ(MarcaOrden(&otra, 4), 1);
}

// Against the relay: the table's answer replaces every row the list had,
// even when it brings fewer.
class DatosTabuladosEnVivo : public prueba::PanelesEnVivo {
 protected:
  // The live session's device with the sample records of its kind, those of
  // every form (registros_LPDF7200.txt) in place of its own.
  void ConRegistros() {
    const std::string datos = SETARA_DIR_DATOS;
    std::string sesion = prueba::LeeFichero(datos + "/rele/sesion_LPDF7200.txt");
    const std::string vivos = "registros_vivo_LPDF7200.txt";
    ASSERT_NE(sesion.find(vivos), std::string::npos);
    sesion.replace(sesion.find(vivos), vivos.size(), "registros_LPDF7200.txt");
    for (std::size_t p = sesion.find("../"); p != std::string::npos; p = sesion.find("../", p)) {
      sesion.replace(p, 3, datos + "/");
    }
    const fs::path d = dir() / "rele_con_registros.txt";
    prueba::EscribeFichero(d, sesion);
    Orden("equipo 1 " + d.string());
  }
};

TEST_F(DatosTabuladosEnVivo, RequestReplacesEveryRow) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  ASSERT_NO_FATAL_FAILURE(ConRegistros());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr);
  ASSERT_GT(ld->n_datos_tabulados, 0);
  TABLA_DT* t = &ld->p_datos_tabulados[0];
  for (int i = 0; i < 4; ++i) {
    reg_y_selec r;
    r.r_DT.resize(static_cast<std::size_t>(t->num_elems));
    r.p_contenedor = t;
    FilasTablaDT(t).push_back(r);
  }
  prueba::VistaPrueba vista;
  CDTsListCtrl lista(&vista, ld, t);
  ASSERT_EQ(lista.topLevelItemCount(), 4);
  lista.OnPedir();
  EXPECT_GT(Tramas(), 0u);
  ASSERT_EQ(lista.topLevelItemCount(), 2) << Cajas();
  EXPECT_EQ(FilasTablaDT(t).size(), 2u);
  EXPECT_EQ(lista.TextoCelda(0, 1), "01/03/2024 00:00:00");
}

// The drawing goes to a pixmap filled with the background and reaches the
// target, at the rectangle's place, when the context ends; a printer is
// drawn on directly.
TEST(MemDC, CopiesThePixmapAtTheEndAndDrawsStraightOnAPrinter) {
  QImage destino(100, 50, QImage::Format_ARGB32);
  destino.fill(Qt::red);
  {
    QPainter dc(&destino);
    dc.setBackground(Qt::white);
    {
      CMemDC m(&dc, QRect(10, 10, 20, 20));
      EXPECT_TRUE(m.EnMemoria());
      m->fillRect(QRect(15, 15, 5, 5), Qt::blue);
      EXPECT_EQ(destino.pixel(16, 16), QColor(Qt::red).rgb());
    }
    EXPECT_EQ(destino.pixel(16, 16), QColor(Qt::blue).rgb());
    EXPECT_EQ(destino.pixel(11, 11), QColor(Qt::white).rgb());
    EXPECT_EQ(destino.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(destino.pixel(31, 31), QColor(Qt::red).rgb());
  }
  QTemporaryDir d;
  QPrinter impresora;
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(d.filePath("x.pdf"));
  QPainter dc(&impresora);
  CMemDC m(&dc);
  EXPECT_FALSE(m.EnMemoria());
  EXPECT_EQ(m.Pintor(), &dc);
}

// A list added to the end of what stands at its name writes only into a
// regular file: a FIFO there is refused at once and untouched, never waited
// on (a call that waited would be killed).
TEST(ListadoRegistros, AListAddedToAFifoIsRefusedAtOnce) {
  prueba::DirectorioTemporal dir;
  const fs::path fifo = dir.path() / "lista.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::optional<int> estado = prueba::EnHijoConLimite([&] {
    int error = 0;
    return !EscribeListadoRegistros(fifo.string(), false, "fila\r\n", &error) && error == ENOTSUP ? 0 : 1;
  });
  ASSERT_TRUE(estado.has_value()) << "the list waited on the FIFO";
  EXPECT_EQ(*estado, 0);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
