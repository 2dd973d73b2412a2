// The measurement histories list: its group columns and two-line rows, the
// sort and interval modes, the merge of received records, the spreadsheet
// listing, printing and deleting, on an emulated sample device; its request
// against the test relay.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QHeaderView>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "model/preguntas_gestor.h"
#include "model/textos_registros.h"
#include "platform/key_state.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/records/impresion_registros_prueba.h"
#include "views/records/lista_historicos.h"
#include "views/records/ayudas_listas.h"
#include "views/records/preguntas_registros.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

struct Medida {
  CLAVE_HISTORICO clave;
  float maximo;
  float minimo;
};

HISTORICO_REG Historico(int dia, const std::vector<Medida>& medidas, uint8_t guardado = 0, bool malo = false) {
  HISTORICO_REG h{};
  h.fecha.anio = 2024;
  h.fecha.mes = 3;
  h.fecha.dia = static_cast<uint8_t>(dia);
  h.fecha.hora = 10;
  if (malo) h.fecha.flags = FHR_FORMATO_MALO;
  h.n_meds = static_cast<int32_t>(medidas.size());
  for (std::size_t i = 0; i < medidas.size(); ++i) {
    std::copy(medidas[i].clave.begin(), medidas[i].clave.end(), h.meds[i].num_mags);
    h.meds[i].maximo = medidas[i].maximo;
    h.meds[i].minimo = medidas[i].minimo;
  }
  h.guardado = guardado;
  return h;
}

const CLAVE_HISTORICO kVA{5, -1, -1, -1};
const CLAVE_HISTORICO kVAB{5, 6, -1, -1};

std::vector<std::string> Lineas(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  std::vector<std::string> v;
  const std::string t = s.str();
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t fin = t.find("\r\n", i);
    if (fin == std::string::npos) {
      v.push_back(t.substr(i));
      break;
    }
    v.push_back(t.substr(i, fin - i));
    i = fin + 2;
  }
  return v;
}

std::vector<std::string> g_impresos;
int32_t g_respuesta_seleccion = REG_TODOS;

class ListaHistoricos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    cfg_.emplace();
    sesion_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    host().Clear();  // what building the sample model reported is not the list's
    g_impresos.clear();
    SALIDAS_AJUSTES s;
    s.ImprimeFicheroHtml = [](const char* path, const LOGICAL_DEVICE*) { g_impresos.push_back(path); };
    FijaSalidasAjustes(s);
  }
  void TearDown() override {
    FijaSalidasAjustes({});
    FijaSalidasRegistros({});
    FijaPreguntasRegistros({});
    platform::DefaultKeyState().ReleaseAll();
    CHistoricosListCtrl::formato_normal = 1;
    sesion_.reset();
    cfg_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld() { return sesion_->ld(); }
  void Pon(const std::vector<HISTORICO_REG>& registros) {
    for (const HISTORICO_REG& r : registros) ld()->p_historicos->push_back(new HISTORICO_REG(r));
  }
  static std::vector<int> Dias(const CHistoricosListCtrl& l) {
    std::vector<int> v;
    for (const HISTORICO_REG* r : l.Mostrados()) v.push_back(FormatoMalo(r->fecha) ? 0 : r->fecha.dia);
    return v;
  }
  static void Teclas(bool pulsadas) {
    for (auto k : {platform::ModifierKey::kControl, platform::ModifierKey::kAlt, platform::ModifierKey::kShift}) {
      platform::DefaultKeyState().SetHeld(k, pulsadas);
    }
  }
  static void Responde(int32_t estado) {
    g_respuesta_seleccion = estado;
    PREGUNTAS_REGISTROS p;
    p.SeleccionRegistros = [](QWidget*, const char*, int32_t* e) {
      *e = g_respuesta_seleccion;
      return IDOK;
    };
    FijaPreguntasRegistros(p);
  }

  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  // The export dialog's answer: every record, into the file.
  static platform::RecordsExportAnswer Todos(const std::string& path, bool sobreescribir) {
    platform::RecordsExportAnswer r;
    r.path = path;
    r.choice = R_TODOS;
    r.overwrite = sobreescribir;
    return r;
  }

  std::optional<prueba::ConfiguracionPrueba> cfg_;
  std::unique_ptr<prueba::SesionEmulada> sesion_;
  prueba::VistaPrueba vista_;
};

// One column per distinct group, ordered by the signed numbers; a record
// without an entry of a group shows "****" on both lines; rows are two lines
// of the list's font high, plus the separator.
TEST_F(ListaHistoricos, GroupColumnsAndTwoLineRows) {
  Pon({Historico(10, {{kVAB, 230.5f, 120.25f}}), Historico(11, {{kVA, 99.0f, 1.0f}, {kVAB, 231.0f, 110.0f}})});
  CHistoricosListCtrl lista(&vista_, ld());
  ASSERT_EQ(lista.Claves(), (std::vector<CLAVE_HISTORICO>{kVA, kVAB}));
  ASSERT_EQ(lista.columnCount(), 5);
  EXPECT_EQ(lista.headerItem()->text(2).toStdString(), "M|m");
  EXPECT_EQ(lista.headerItem()->text(3).toStdString(), TextoListaMagnitudesHistorico(ld(), kVA.data()));
  EXPECT_EQ(lista.headerItem()->text(4).toStdString(), TextoListaMagnitudesHistorico(ld(), kVAB.data()));
  EXPECT_TRUE(lista.headerItem()->toolTip(3).contains("#0000ff"));
  EXPECT_EQ(lista.columnWidth(3), 120);

  std::string arriba, abajo;
  lista.TextosCelda(0, 3, &arriba, &abajo);
  EXPECT_EQ(arriba, "****");
  EXPECT_EQ(abajo, "****");
  lista.TextosCelda(1, 3, &arriba, &abajo);
  EXPECT_NE(arriba, "****");
  EXPECT_NE(arriba.find("99"), std::string::npos);
  lista.TextosCelda(0, 2, &arriba, &abajo);
  EXPECT_EQ(arriba, "MAX");
  EXPECT_EQ(abajo, "min");

  const QFontMetrics fm(lista.font());
  EXPECT_EQ(lista.AltoFila(), 2 * (fm.height() + fm.leading()) + 1);
  lista.resize(600, 300);
  EXPECT_EQ(lista.visualItemRect(lista.topLevelItem(0)).height(), lista.AltoFila());
}

// Time order puts badly formatted stamps first in both directions; the
// saved-mark column puts saved records first ascending, ties by time; the
// mark moves with the sort column and the selection stays with its record.
TEST_F(ListaHistoricos, SortingByTimeAndSavedMark) {
  Pon({Historico(12, {}), Historico(10, {}, 1), Historico(11, {}), Historico(9, {}, 0, true)});
  CHistoricosListCtrl lista(&vista_, ld());
  EXPECT_EQ(Dias(lista), (std::vector<int>{0, 10, 11, 12}));
  EXPECT_EQ(MarcaOrden(&lista, 1), 1);
  lista.topLevelItem(2)->setSelected(true);  // day 11

  struct Caso {
    int columna;
    std::vector<int> dias;
    int marca0, marca1;
  };
  const std::vector<Caso> casos = {
      {1, {0, 12, 11, 10}, -1, 0},
      {0, {10, 0, 11, 12}, 1, -1},
      {0, {0, 11, 12, 10}, 0, -1},
      {1, {0, 10, 11, 12}, -1, 1},
  };
  for (const Caso& c : casos) {
    lista.OnColumnClick(c.columna);
    EXPECT_EQ(Dias(lista), c.dias) << c.columna;
    EXPECT_EQ(MarcaOrden(&lista, 0), c.marca0);
    EXPECT_EQ(MarcaOrden(&lista, 1), c.marca1);
    std::vector<int> seleccionados;
    for (int i = 0; i < lista.topLevelItemCount(); ++i) {
      if (lista.topLevelItem(i)->isSelected()) seleccionados.push_back(Dias(lista)[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(seleccionados, std::vector<int>{11});
  }
  // The sort state lives with the device: a new list shows the same order.
  lista.OnColumnClick(1);
  CHistoricosListCtrl otra(&vista_, ld());
  EXPECT_EQ(Dias(otra), (std::vector<int>{0, 12, 11, 10}));
  EXPECT_EQ(MarcaOrden(&otra, 1), 0);
}

// Merging: a record with the stamp of a listed one is left out; a badly
// formatted stamp is never a duplicate, on either side.
TEST_F(ListaHistoricos, MergeLeavesOutEqualStampsButNeverBadOnes) {
  Pon({Historico(10, {}), Historico(11, {}, 0, true)});
  (*ld()->p_historicos)[0]->seleccionado = 1;
  EXPECT_EQ(AnadeHistoricos(ld(), {Historico(10, {}), Historico(11, {}, 0, true), Historico(13, {})}), 2);
  EXPECT_EQ(ld()->p_historicos->size(), 4u);
  EXPECT_EQ((*ld()->p_historicos)[0]->seleccionado, 0);
  EXPECT_EQ(AnadeHistoricos(ld(), {Historico(10, {}), Historico(13, {})}), 0);
  // The same instant given with different milliseconds is another record.
  HISTORICO_REG otro = Historico(10, {});
  otro.fecha.milisegundos = 5;
  EXPECT_EQ(AnadeHistoricos(ld(), {otro}), 1);
}

// The "M|m" column: a plain click does nothing; with Ctrl, Alt and Shift it
// toggles the entry counts and the values' octets.
TEST_F(ListaHistoricos, DiagnosticDisplayTogglesWithTheThreeKeys) {
  Pon({Historico(10, {{kVA, 99.0f, 1.0f}})});
  CHistoricosListCtrl lista(&vista_, ld());
  std::string normal, abajo, texto;
  lista.TextosCelda(0, 3, &normal, &abajo);
  lista.OnColumnClick(2);
  lista.TextosCelda(0, 2, &texto, &abajo);
  EXPECT_EQ(texto, "MAX");
  EXPECT_EQ(Dias(lista), std::vector<int>{10});
  Teclas(true);
  lista.OnColumnClick(2);
  lista.TextosCelda(0, 2, &texto, &abajo);
  EXPECT_EQ(texto, "n_meds=1");
  lista.TextosCelda(0, 3, &texto, &abajo);
  EXPECT_NE(texto, normal);
  EXPECT_NE(texto.find("(5)"), std::string::npos) << texto;
  lista.OnColumnClick(3);
  lista.TextosCelda(0, 3, &texto, &abajo);
  EXPECT_EQ(texto, normal);
}

// A double-click on a header divider leaves the width as it was.
TEST_F(ListaHistoricos, DividerDoubleClickKeepsTheWidth) {
  Pon({Historico(10, {{kVA, 99.0f, 1.0f}})});
  CHistoricosListCtrl lista(&vista_, ld());
  lista.resize(700, 300);
  lista.show();
  lista.setColumnWidth(1, 60);
  const int ancho = lista.columnWidth(1);
  QHeaderView* h = lista.header();
  const QPoint divisor(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2);
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, divisor);
  EXPECT_EQ(lista.columnWidth(1), ancho);
}

// A double-click on a row toggles interval mode from that row; a badly
// formatted stamp cannot be the origin; a double-click on no row beeps.
TEST_F(ListaHistoricos, IntervalModeFromARow) {
  Pon({Historico(10, {}), Historico(11, {}), Historico(12, {}, 0, true)});
  CHistoricosListCtrl lista(&vista_, ld());
  ASSERT_EQ(Dias(lista), (std::vector<int>{0, 10, 11}));
  std::string t, abajo;
  lista.OnDobleClicFila(0);
  EXPECT_FALSE(ld()->con_intervalo_historicos);
  lista.OnDobleClicFila(2);
  ASSERT_TRUE(ld()->con_intervalo_historicos);
  EXPECT_EQ(lista.headerItem()->text(1).toStdString(), "Intervalo");
  EXPECT_EQ(MarcaOrden(&lista, 1), 1);
  lista.TextosCelda(2, 1, &t, &abajo);
  EXPECT_NE(t.find("00:00:00"), std::string::npos) << t;
  lista.TextosCelda(1, 1, &t, &abajo);
  EXPECT_EQ(t[0], '-') << t;
  lista.OnDobleClicFila(1);
  EXPECT_FALSE(ld()->con_intervalo_historicos);
  EXPECT_EQ(lista.headerItem()->text(1).toStdString(), "Hora");
  lista.TextosCelda(1, 1, &t, &abajo);
  EXPECT_EQ(t, "10/03/2024 10:00:00");
  EXPECT_EQ(host().beeps(), 0);
  lista.OnDobleClicFila(-1);
  EXPECT_EQ(host().beeps(), 1);
}

// The spreadsheet listing: two lines a record, tabs between cells, "#" for
// saved records, "****" for a missing group, the count told; a file that
// cannot be written is told and counts nothing.
TEST_F(ListaHistoricos, SpreadsheetListing) {
  RegistraListadoHistoricos();
  Pon({Historico(10, {{kVA, 99.0f, 1.0f}}, 1), Historico(11, {{kVAB, 5.0f, 4.0f}})});
  CHistoricosListCtrl lista(&vista_, ld());
  platform::RecordsExportAnswer r = Todos((dir() / "h.xls").string(), true);
  host().QueueExportRecordsAnswer(r);
  lista.OnGuardar(0);
  const std::vector<std::string> l = Lineas(r.path);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_NE(l[1].find("Registros\\Historicos de Medidas: 2 elementos"), std::string::npos) << l[1];
  EXPECT_TRUE(l[2].empty());
  EXPECT_EQ(l[3].rfind("RegsSals\tHora\tM|m\t", 0), 0u) << l[3];
  EXPECT_EQ(l[4].rfind("#\t10/03/2024 10:00:00\tMAX\t", 0), 0u) << l[4];
  EXPECT_EQ(l[5].rfind("\t\tmin\t", 0), 0u) << l[5];
  EXPECT_EQ(l[6].rfind("\t11/03/2024 10:00:00\tMAX\t****\t", 0), 0u) << l[6];
  EXPECT_EQ(l[6].back(), ' ');
  EXPECT_EQ(l[7].rfind("\t\tmin\t****\t", 0), 0u) << l[7];
  EXPECT_NE(Cajas().find("Se han exportado 2 históricos de medidas"), std::string::npos) << Cajas();
  // The listing marks nothing saved.
  EXPECT_EQ((*ld()->p_historicos)[1]->guardado, 0);

  host().Clear();
  r.path = (dir() / "no" / "h.xls").string();
  host().QueueExportRecordsAnswer(r);
  lista.OnGuardar(0);
  EXPECT_NE(Cajas().find("No se puede exportar a Excel"), std::string::npos) << Cajas();
  EXPECT_EQ(Cajas().find("Se han exportado"), std::string::npos) << Cajas();
}

// The listing over a file its owner may not write, new or appended: the
// file stays as it was, and the only box says it may be read only.
TEST_F(ListaHistoricos, ASpreadsheetListingOverAFileItsOwnerMayNotWriteSaysItIsReadOnly) {
  RegistraListadoHistoricos();
  Pon({Historico(10, {{kVA, 99.0f, 1.0f}}, 1)});
  CHistoricosListCtrl lista(&vista_, ld());
  const std::string path = (dir() / "h.xls").string();
  host().QueueExportRecordsAnswer(Todos(path, true));
  lista.OnGuardar(0);
  const std::string antes = prueba::LeeFichero(path);
  ASSERT_FALSE(antes.empty()) << Cajas();
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  for (const bool sobreescribir : {true, false}) {
    SCOPED_TRACE(sobreescribir ? "new" : "appended");
    host().Clear();
    host().QueueExportRecordsAnswer(Todos(path, sobreescribir));
    lista.OnGuardar(0);
    EXPECT_EQ(Cajas(), "No se puede escribir en el fichero " + path + "\n\t¿Es de solo lectura?\n");
    EXPECT_EQ(prueba::LeeFichero(path), antes);
    EXPECT_EQ(prueba::LeeAtributos(path).modo, 0444u);
  }
}

// Printing writes the chosen records to the histories' print file and
// hands it to the print job; from the menu it takes the selection, from
// the view it asks.
TEST_F(ListaHistoricos, PrintWritesThePrintFile) {
  ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
  fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", cfg_->cfg().GetPathWorkXml(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string dtd = PathDtdXml();
  const std::string xsl = PathXslXml();
  ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
  ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
  FijaDocumentosXML(DocumentosXMLFachada());
  Pon({Historico(10, {{kVA, 99.0f, 1.0f}}), Historico(11, {{kVAB, 5.0f, 4.0f}})});
  {
    CHistoricosListCtrl lista(&vista_, ld());
    lista.OnImprimir(1);
    EXPECT_NE(Cajas().find("No hay históricos seleccionados"), std::string::npos) << Cajas();
    EXPECT_TRUE(g_impresos.empty());
    lista.OnImprimir(0);  // nobody answers: cancelled
    EXPECT_TRUE(g_impresos.empty());

    lista.topLevelItem(1)->setSelected(true);
    lista.OnImprimir(1);
    ASSERT_EQ(g_impresos.size(), 1u);
    EXPECT_EQ(g_impresos[0], cfg_->cfg().GetPrintHistoricos());
    EXPECT_EQ(fs::path(g_impresos[0]).filename(), "toprint_his.xml");
    std::ifstream f(g_impresos[0]);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_NE(s.str().find("2024"), std::string::npos);
    // Rendered with the program's stylesheet and printed: one line a record.
    if (prueba::HayHerramientasImpresion()) {
      EXPECT_TRUE(prueba::UnaLineaPorRegistro(g_impresos[0], "historical", 1));
    }
  }
  FijaDocumentosXML({});
  PathDtdXml() = dtd;
  PathXslXml() = xsl;
}

// Deleting takes the selection (menu, Delete key) or asks; the last row is
// then selected. An empty list answers with its message.
TEST_F(ListaHistoricos, DeleteAndSelectAll) {
  Pon({Historico(10, {{kVA, 1.0f, 0.0f}}), Historico(11, {{kVAB, 1.0f, 0.0f}}), Historico(12, {})});
  CHistoricosListCtrl lista(&vista_, ld());
  lista.topLevelItem(0)->setSelected(true);
  QTest::keyClick(&lista, Qt::Key_Delete);
  EXPECT_EQ(Dias(lista), (std::vector<int>{11, 12}));
  EXPECT_EQ(lista.Claves(), std::vector<CLAVE_HISTORICO>{kVAB}) << "the group of the deleted record goes";
  EXPECT_TRUE(lista.topLevelItem(1)->isSelected());
  EXPECT_FALSE(lista.topLevelItem(0)->isSelected());

  lista.OnBorrar(0);  // unanswered: nothing
  EXPECT_EQ(ld()->p_historicos->size(), 2u);
  Responde(REG_TODOS);
  lista.OnBorrar(0);
  EXPECT_TRUE(ld()->p_historicos->empty());
  EXPECT_EQ(lista.topLevelItemCount(), 0);
  EXPECT_EQ(lista.columnCount(), 3);
  host().Clear();
  lista.OnComandoMenu(600);
  lista.OnBorrar(1);
  lista.OnImprimir(1);
  EXPECT_EQ(Cajas(), "No hay históricos\nNo hay históricos\nNo hay históricos\n");
}

// Against the relay: the request asks the device and lists its records with
// the title; a second request adds nothing; a cancelled question or a user
// below the level sends nothing.
class HistoricosEnVivo : public prueba::PanelesEnVivo {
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
  void TearDown() override {
    FijaPreguntasRegistros({});
    PanelesEnVivo::TearDown();
  }
};

class VistaTitulos : public QWidget, public platform::Window {
 public:
  VistaTitulos() { Create(); }
  ~VistaTitulos() override { Destroy(); }
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_TITULO_VISTA) titulos.push_back(reinterpret_cast<const char*>(w));
    return 0;
  }
  std::vector<std::string> titulos;
};

TEST_F(HistoricosEnVivo, RequestListsTheDevicesRecordsOnce) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  ASSERT_NO_FATAL_FAILURE(ConRegistros());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr);
  VistaTitulos vista;
  CHistoricosListCtrl lista(&vista, ld);
  lista.OnPedir();  // nobody answers the question: cancelled
  EXPECT_EQ(Tramas(), 0u);
  PREGUNTAS_REGISTROS p;
  p.PideRegistros = [](QWidget*, const char* titulo, const LOGICAL_DEVICE*, int32_t, PETICION_REGISTROS* pet) {
    EXPECT_STREQ(titulo, "Pedir HISTÓRICOS");
    pet->tipo_peticion = PET_TODOS;
    return IDOK;
  };
  FijaPreguntasRegistros(p);
  lista.OnPedir();
  EXPECT_GT(Tramas(), 0u);
  ASSERT_EQ(lista.topLevelItemCount(), 2) << Cajas();
  ASSERT_FALSE(vista.titulos.empty());
  EXPECT_NE(vista.titulos.back().find("\\Registros\\Históricos de medidas: 2 elementos"), std::string::npos)
      << vista.titulos.back();
  EXPECT_GE(lista.columnCount(), 4);
  lista.OnPedir();
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_EQ(ld->p_historicos->size(), 2u);

  FijaUsuarioActual(USUARIO{"Nadie", {}, 0});
  Tramas();
  lista.OnPedir();
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_EQ(lista.topLevelItemCount(), 2);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
