// The settings export of a session through the XML layer as start-up
// installs it: the emulated session of a sample model writes its request
// list into a settings document, and a failing export shows the engine's
// code.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/LineaComandos.h"
#include "core/globales.h"
#include "files/documentos_xml_fachada.h"
#include "files/ajustes_xml.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "sessions/abre_sesion.h"
#include "sessions/comandos_lote.h"
#include "sessions/envio_ajustes.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// Elements so named below nodo, in document order.
void Busca(xmlNodePtr nodo, const char* nombre, std::vector<xmlNodePtr>& hallados) {
  for (xmlNodePtr n = nodo; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (xmlStrEqual(n->name, BAD_CAST nombre)) hallados.push_back(n);
    Busca(n->children, nombre, hallados);
  }
}

std::string Atributo(xmlNodePtr n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, BAD_CAST nombre);
  std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

class ExportaAjustesXml : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    // The shipped templates and presentation files, as a first run copies them.
    const fs::path xml = cfg_->cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
    CreaListaSesiones();
    InicializaGestorExterno();
    RegistraVentanaNotificaciones(ventana_.Create());
    linea_.SetModoApp("cli");
    linea_.SetModelo("LPDF7200");
    FijaLineaComandosPrograma(&linea_);
    ASSERT_TRUE(Inic_ses_cli((dir() / "Resultado.txt").c_str())) << prueba::LeeFichero(dir() / "Resultado.txt");
    std::vector<LOGICAL_DEVICE*> lds;
    RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
    ASSERT_EQ(lds.size(), 1u);
    ld_ = lds.front();
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    PruebaGestorEnVivo::TearDown();
  }

  // Every setting of the device that the settings document has a value
  // writer for (with sin_escritor, also one it has none for), every table,
  // with the PC copy at its defaults, in the request list as the export
  // leaves it.
  void PreparaLista(bool sin_escritor = false) {
    ASSERT_TRUE(PonValoresPorDefectoLD(ld_));
    ASSERT_TRUE(MarcaSeleccionAjustes(ld_, nullptr, true));
    CMeltrixXML sonda;
    sonda.p_LD = ld_;
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld_->p_grp_ajs, ajustes);
    bool uno_sin_escritor = false;
    for (NODO_AJUSTE* a : ajustes) {
      int32_t tipo = -1;
      const bool escribible = sonda.DameTipoAjusteLD(a->acro_aju, &tipo) && EscritorValorAjusteXML(tipo) != nullptr;
      a->seleccionado = escribible || (sin_escritor && !uno_sin_escritor);
      if (!escribible && a->seleccionado) uno_sin_escritor = true;
    }
    ASSERT_EQ(uno_sin_escritor, sin_escritor);
    ld_->rec_env.Inicializa();
    PreparaEnviarAjustes(ld_->p_grp_ajs, &ld_->rec_env, ~MascaraTablas{0}, false);
    ASSERT_GT(ld_->rec_env.ind_gen(), 0);
  }

  CLineaComandos linea_;
  VentanaSesiones ventana_;
  LOGICAL_DEVICE* ld_ = nullptr;
  std::string dtd_, xsl_;
};

TEST_F(ExportaAjustesXml, SessionWritesItsRequestListIntoTheTemplate) {
  PreparaLista();
  CRecEnv& rec = ld_->rec_env;
  // What the list names: the acronym and, for a setting with tables, each table.
  std::map<std::string, std::set<std::string>> esperado;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) {
    const std::string nombre = rec.p_acros()[i];
    const std::size_t barra = nombre.find('\\');
    if (barra == std::string::npos) {
      esperado[nombre];
    } else {
      esperado[nombre.substr(barra + 1)].insert(nombre.substr(2, barra - 2));
    }
  }

  const fs::path destino = dir() / "salida" / "ajustes.xml";
  fs::create_directories(destino.parent_path());
  ASSERT_TRUE(GetDeviceExportaAjustesXML(destino.c_str(), XML_PLANTILLA, false, 64, ld_, 1)) << EstadoXML().texto;
  for (int32_t i = 0; i < rec.ind_gen(); ++i) EXPECT_EQ(rec.recibidos()[i], 1) << rec.p_acros()[i];

  xmlDocPtr doc = xmlReadFile(destino.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  std::vector<xmlNodePtr> ajustes, modelos, limites;
  Busca(xmlDocGetRootElement(doc), "setting", ajustes);
  Busca(xmlDocGetRootElement(doc), "model", modelos);
  std::map<std::string, std::set<std::string>> escrito;
  for (xmlNodePtr a : ajustes) {
    auto& tablas = escrito[Atributo(a, "id")];
    for (xmlNodePtr c = a->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "stable")) tablas.insert(Atributo(c, "id"));
    }
  }
  EXPECT_EQ(escrito, esperado);
  EXPECT_EQ(ajustes.size(), esperado.size());  // one element a setting
  ASSERT_EQ(modelos.size(), 1u);
  xmlChar* modelo = xmlNodeGetContent(modelos[0]);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(modelo)).find("LPDF7200"), std::string::npos);
  xmlFree(modelo);
  // Limits were asked for: ranges or option lists.
  Busca(xmlDocGetRootElement(doc), "lims", limites);
  Busca(xmlDocGetRootElement(doc), "enum", limites);
  EXPECT_FALSE(limites.empty());
  xmlFreeDoc(doc);

  // The saved file names its DTD and stylesheet, which lie beside it.
  const std::string texto = prueba::LeeFichero(destino);
  EXPECT_NE(texto.find("<!DOCTYPE docvantor SYSTEM \"docvantor.dtd\">"), std::string::npos);
  EXPECT_NE(texto.find("href=\"docvantor.xslt\""), std::string::npos);
  for (const char* f : {"docvantor.dtd", "docvantor.xslt", "apagado.bmp", "encendido.bmp", "vantor.bmp"}) {
    EXPECT_TRUE(fs::exists(destino.parent_path() / f)) << f;
  }
  EXPECT_EQ(ld_->p_ses->p_ses_int->p_equipos->front()->p_xml, nullptr);  // closed after the export
}

// A failure shows the engine's last result in the document's own words (its
// codes read as protocol errors would name other failures), and the entry
// keeps no document.
TEST_F(ExportaAjustesXml, FailingExportShowsTheEnginesCode) {
  prueba::EscribeFichero(dir() / "fichero", "x");
  struct Caso {
    const char* nombre;
    std::string path;
    int32_t modo;
    bool sin_escritor;
    uint32_t codigo;
    bool escrito;  // the document was saved all the same
    const char* texto;  // how the box begins
  };
  const Caso casos[] = {
      // The given file is read, and it is not there.
      {"missing file", (dir() / "falta.xml").string(), XML_FICHERO, false, XML_ERROR_PARSER, false,
       "No se puede leer el documento XML\n"},
      // The template opens; the save cannot write below a file.
      {"folder is a file", (dir() / "fichero" / "ajustes.xml").string(), XML_PLANTILLA, false, XML_ERROR_SALVAR,
       false, "No se ha podido guardar el documento XML\n"},
      // One element cannot be written; the others are, and saved.
      {"setting without a writer", (dir() / "ajustes.xml").string(), XML_PLANTILLA, true, XML_SIN_ESCRITOR, true,
       "El documento XML no admite el tipo de un ajuste\nAjuste: D21_ESQUEMA"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    PreparaLista(c.sin_escritor);
    host().Clear();
    EXPECT_FALSE(GetDeviceExportaAjustesXML(c.path.c_str(), c.modo, false, 0, ld_, 0));
    EXPECT_EQ(DameEstadoXML(nullptr, nullptr), c.codigo);
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_FALSE(cajas.empty());
    EXPECT_EQ(cajas.back().rfind(c.texto, 0), 0u) << cajas.back();
    EXPECT_EQ(fs::exists(c.path), c.escrito);
    EXPECT_EQ(ld_->p_ses->p_ses_int->p_equipos->front()->p_xml, nullptr);
  }
}

}  // namespace

namespace {

// Fault and historical records go into one document through the session's
// dispatchers; none writes nothing.
TEST_F(ExportaAjustesXml, SessionExportsRecordsIntoOneDocument) {
  const fs::path destino = dir() / "registros.xml";
  EXPECT_FALSE(GetDeviceExportaFaltas(destino.c_str(), true, {}, ld_));
  EXPECT_FALSE(fs::exists(destino));

  std::vector<FALTA_REG> faltas(2);
  std::vector<HISTORICO_REG> historicos(2);
  for (int i = 0; i < 2; ++i) {
    FALTA_REG& f = faltas[static_cast<std::size_t>(i)];
    f.fecha_inicio.anio = 2026;
    f.fecha_inicio.mes = 12;
    f.fecha_inicio.dia = 13;
    f.fecha_inicio.hora = static_cast<uint8_t>(9 + i);
    historicos[static_cast<std::size_t>(i)].fecha = f.fecha_inicio;
  }
  ASSERT_TRUE(GetDeviceExportaFaltas(destino.c_str(), true, faltas, ld_)) << EstadoXML().codigo;
  // On the same file: the faults stay beside the historical records.
  ASSERT_TRUE(GetDeviceExportaHistoricos(destino.c_str(), false, historicos, ld_)) << EstadoXML().codigo;
  xmlDocPtr doc = xmlReadFile(destino.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  std::vector<xmlNodePtr> hallados_faltas, hallados_historicos;
  Busca(xmlDocGetRootElement(doc), "fault", hallados_faltas);
  Busca(xmlDocGetRootElement(doc), "historical", hallados_historicos);
  EXPECT_EQ(hallados_faltas.size(), 2u);
  EXPECT_EQ(hallados_historicos.size(), 2u);
  xmlFreeDoc(doc);
}

}  // namespace

namespace {

FECHA_HORA_REG Hora(int h) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = 12;
  f.dia = 13;
  f.hora = static_cast<uint8_t>(h);
  return f;
}

template <class R>
std::vector<int> Horas(const std::vector<R>& v, FECHA_HORA_REG R::*fecha) {
  std::vector<int> h;
  for (const R& r : v) h.push_back((r.*fecha).hora);
  return h;
}

// The three record kinds come back from a document through the session's
// dispatchers as the list's selection asks, into the caller's array; a file
// that cannot be read empties it and leaves the entry without a document.
TEST_F(ExportaAjustesXml, SessionImportsItsRecordsAsTheSelectionAsks) {
  // Document order 10:00, 09:00, 11:00; faults trip at their start.
  std::vector<FALTA_REG> f(3);
  std::vector<HISTORICO_REG> h(3);
  std::vector<SUCESO_REG> s(3);
  const int horas[] = {10, 9, 11};
  for (int i = 0; i < 3; ++i) {
    f[i].fecha_inicio = f[i].fecha_disparo = f[i].fecha_fin = Hora(horas[i]);
    h[i].fecha = Hora(horas[i]);
    s[i].fecha = Hora(horas[i]);
    s[i].convertido = 1;
    s[i].num_suc = i + 1;
  }
  const fs::path destino = dir() / "registros.xml";
  ASSERT_TRUE(GetDeviceExportaFaltas(destino.c_str(), true, f, ld_)) << EstadoXML().codigo;
  ASSERT_TRUE(GetDeviceExportaHistoricos(destino.c_str(), false, h, ld_)) << EstadoXML().codigo;
  ASSERT_TRUE(GetDeviceExportaSucesos(destino.c_str(), false, s, ld_)) << EstadoXML().codigo;

  struct Caso {
    PETICION_REGISTROS peticion;
    bool resultado;
    std::vector<int> faltas, historicos, sucesos;  // hours
  };
  const Caso casos[] = {
      {{PET_TODOS, {}, {}}, true, {9, 10, 11}, {10, 9, 11}, {10, 9, 11}},
      {{PET_PRIMERO, {}, {}}, true, {9}, {9}, {9}},
      {{PET_ULTIMO, {}, {}}, true, {11}, {11}, {11}},
      // Faults keep the to-date in; historical records and events leave it out.
      {{PET_ENTRE_FECHAS, Hora(10), Hora(11)}, true, {10, 11}, {10}, {10}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.peticion.tipo_peticion);
    std::vector<FALTA_REG> fl(2);
    std::vector<HISTORICO_REG> hl(2);
    std::vector<SUCESO_REG> sl(2);
    EXPECT_EQ(GetDeviceImportaFaltas(destino.c_str(), c.peticion, &fl, ld_), c.resultado);
    EXPECT_EQ(GetDeviceImportaHistoricos(destino.c_str(), c.peticion, &hl, ld_), c.resultado);
    EXPECT_EQ(GetDeviceImportaSucesos(destino.c_str(), c.peticion, &sl, ld_), c.resultado);
    EXPECT_EQ(Horas(fl, &FALTA_REG::fecha_disparo), c.faltas);
    EXPECT_EQ(Horas(hl, &HISTORICO_REG::fecha), c.historicos);
    EXPECT_EQ(Horas(sl, &SUCESO_REG::fecha), c.sucesos);
  }
  // Between dates with nothing in range: historical records and events
  // answer false, faults an empty true.
  const PETICION_REGISTROS nada{PET_ENTRE_FECHAS, Hora(12), Hora(13)};
  std::vector<FALTA_REG> fl(1);
  std::vector<HISTORICO_REG> hl(1);
  std::vector<SUCESO_REG> sl(1);
  EXPECT_TRUE(GetDeviceImportaFaltas(destino.c_str(), nada, &fl, ld_));
  EXPECT_FALSE(GetDeviceImportaHistoricos(destino.c_str(), nada, &hl, ld_));
  EXPECT_FALSE(GetDeviceImportaSucesos(destino.c_str(), nada, &sl, ld_));
  EXPECT_TRUE(fl.empty() && hl.empty() && sl.empty());

  host().Clear();
  fl.resize(1);
  EXPECT_FALSE(GetDeviceImportaFaltas((dir() / "falta.xml").c_str(), PETICION_REGISTROS{}, &fl, ld_));
  EXPECT_TRUE(fl.empty());
  EXPECT_EQ(DameEstadoXML(nullptr, nullptr), XML_ERROR_PARSER);
  EXPECT_FALSE(TextosCajas().empty());
  EXPECT_EQ(ld_->p_ses->p_ses_int->p_equipos->front()->p_xml, nullptr);
}

}  // namespace
