// The record lists' file commands on an emulated LPDF7200: the export
// dialog's request and answer, the chosen records written through the
// session's dispatchers into real documents, and read back and merged.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/listados_ajustes.h"
#include "files/listados_sucesos.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/ui_host.h"
#include "sessions/abre_sesion.h"
#include "sessions/comandos_lote.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

// Drives the save and open commands of the record lists against a live session, with a recording
// UI host standing in for the user. The fixture opens the session and keeps its one device; a test
// then fills the device's lists, queues the dialog's answer and calls the command, in that order,
// because the command takes the answer while it runs. Results are judged by the file on disk, the
// boxes the host recorded and each record's saved mark. The last test needs no session: it calls
// the merge functions on a bare device whose lists are local vectors. The window class gathers the
// sessions announced to it so that teardown can remove them.
class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    // The message's first parameter carries the session pointer itself.
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// Counts the elements with this name at any depth, using an explicit stack instead of recursion. A
// file that libxml2 cannot parse gives -1, so a broken document is not mistaken for one with zero
// matches.
int CuentaElementos(const fs::path& path, const char* nombre) {
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return -1;
  int n = 0;
  std::vector<xmlNodePtr> pendientes{xmlDocGetRootElement(doc)};
  while (!pendientes.empty()) {
    xmlNodePtr nodo = pendientes.back();
    pendientes.pop_back();
    // Each stack entry is the head of a sibling chain, so pushing just the first child is enough
    // to reach all the children. For <a><b/><b/></a> the stack holds a, then the first b, and
    // counting "b" gives 2.
    for (xmlNodePtr h = nodo; h != nullptr; h = h->next) {
      // Text and comment nodes sit among the elements in the same chain and must be passed over,
      // not end the walk.
      if (h->type != XML_ELEMENT_NODE) continue;
      if (xmlStrEqual(h->name, BAD_CAST nombre)) ++n;
      if (h->children != nullptr) pendientes.push_back(h->children);
    }
  }
  xmlFreeDoc(doc);
  return n;
}

// Builds a stamp on one fixed day, so two stamps differ just by hour, minute and milliseconds. The
// other fields stay zero, flags included, so a stamp counts as well formatted until a test sets
// FHR_FORMATO_MALO.
FECHA_HORA_REG Fecha(int hora, int minuto, int ms = 0) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = 12;
  f.dia = 13;
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.milisegundos = ms;
  return f;
}

// Builds an event that the device's profile accepts and that carries one magnitude, 17, with a raw
// value that the read-back test compares. A test that wants an event the profile does not know
// changes convertido and posic_ac_des afterwards.
SUCESO_REG Suceso(int num, int hora, int minuto) {
  SUCESO_REG s{};
  s.fecha = Fecha(hora, minuto, 250);
  s.convertido = 1;
  s.posic_ac_des = -1;
  s.num_suc = num;
  s.n_mags = 1;
  s.mags[0] = {17, 0x41200000u};
  return s;
}

// Holds one open LPDF7200 session per test, with the process-wide hooks set in SetUp and put back
// in TearDown.
class ComandosRegistros : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it has to be
    // checked here before cfg_ is used.
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    const fs::path xml = cfg_->cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The two global paths are kept before the calls below change them; TearDown writes them back
    // so that later tests find what was there.
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
    CreaListaSesiones();
    InicializaGestorExterno();
    // The window has to be registered before the session is opened below, or its creation message
    // would be missed and TearDown would have no pointer to remove.
    RegistraVentanaNotificaciones(ventana_.Create());
    linea_.SetModoApp("cli");
    linea_.SetModelo("LPDF7200");
    // The program is given the address of a member, so TearDown sets it back to null before the
    // fixture goes away.
    FijaLineaComandosPrograma(&linea_);
    // On failure the result file written during the opening is printed, as it may hold the reason.
    ASSERT_TRUE(Inic_ses_cli((dir() / "Resultado.txt").c_str())) << prueba::LeeFichero(dir() / "Resultado.txt");
    std::vector<LOGICAL_DEVICE*> lds;
    // The predicate accepts every device, so the size check below proves there is one device and
    // that ld_ is not an arbitrary pick.
    RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
    ASSERT_EQ(lds.size(), 1u);
    ld_ = lds.front();
    // The tests dereference the three lists without checking them, so a missing one stops the test
    // here.
    ASSERT_NE(ld_->p_sucesos, nullptr);
    ASSERT_NE(ld_->p_faltas, nullptr);
    ASSERT_NE(ld_->p_historicos, nullptr);
    fs::create_directories(dir() / "datos");
    // Appending an empty component leaves a trailing separator on the folder, the same form the
    // tests expect as the dialog's initial folder.
    cfg_->cfg().SetPathData(((dir() / "datos") / "").c_str());
    // Installed last, so the boxes and requests recorded in host_ come from the test's own
    // commands and not from opening the session.
    platform::SetUiHost(&host_);
  }
  void TearDown() override {
    // The host is a member of the fixture and the platform holds its address, so it is withdrawn
    // first.
    platform::SetUiHost(nullptr);
    FijaSalidasRegistros({});
    FijaSalidasAjustes({});
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    // Sessions go while the window that was told of them still exists; the list is empty if the
    // opening failed, and the loop then does nothing.
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    PruebaGestorEnVivo::TearDown();
  }

  // The device's events list holds these.
  std::vector<SUCESO_REG*> PonSucesos(const std::vector<SUCESO_REG>& sucesos) {
    // The records listed so far are deleted, so pointers returned by an earlier call dangle after
    // this one; callers must take the new result.
    for (SUCESO_REG* s : *ld_->p_sucesos) delete s;
    ld_->p_sucesos->clear();
    for (const SUCESO_REG& s : sucesos) ld_->p_sucesos->push_back(new SUCESO_REG(s));
    // The vector returned is a copy, but its pointers are the listed records themselves, so a
    // saved mark set by a command is visible through either.
    return *ld_->p_sucesos;
  }

  // Queues one answer for the next export dialog, so each save needs its own call. The filter
  // index stays 1 for every path; the tests that answer with .xls or .sql show that the form
  // written follows the file's extension.
  void Responde(const fs::path& path, int cuales, bool sobreescribir) {
    platform::RecordsExportAnswer r;
    r.path = path.string();
    r.filter_index = 1;
    r.choice = cuales;
    r.overwrite = sobreescribir;
    host_.QueueExportRecordsAnswer(r);
  }

  void Abre(const fs::path& path) {
    // The open dialog answers with a list of folder and name pairs, so the path is split in two.
    host_.QueueOpenFilesAnswer({{path.parent_path().string(), path.filename().string()}});
  }

  // Compares the whole text, line breaks included, against every box recorded since the host was
  // last cleared.
  bool HayCaja(const std::string& texto) const {
    for (const auto& c : host_.boxes())
      if (c.text == texto) return true;
    return false;
  }

  platform::RecordingUiHost host_;
  CLineaComandos linea_;
  VentanaSesiones ventana_;
  // Belongs to the open session, so it is valid until TearDown removes that session.
  LOGICAL_DEVICE* ld_ = nullptr;
  std::string dtd_, xsl_;
};

// The dialog starts in the data folder on a name from the device and the
// time, with the list's filter and preselection; its folder is remembered.
TEST_F(ComandosRegistros, TheDialogIsAskedFromTheListAndItsFolderIsRemembered) {
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0)});
  host_.QueueExportRecordsCancel();
  EXPECT_FALSE(GuardaSucesos(ld_, filas, {true}, 1));
  ASSERT_EQ(host_.export_records_requests().size(), 1u);
  const platform::RecordsExportRequest p = host_.export_records_requests().front();
  EXPECT_EQ(p.filter, "XML|*.xml|XLS|*.xls|SQL|*.sql||");
  EXPECT_EQ(p.preselect, 1);
  EXPECT_EQ(p.initial_folder, ((dir() / "datos") / "").string());
  // "<device name>_YYYYmmdd_HHMMSS", made file-safe.
  const std::string prefijo = std::string(ld_->nombre) + "_";
  // The time stamp adds 15 characters: 8 for the date, 1 underscore and 6 for the time.
  ASSERT_EQ(p.default_name.size(), prefijo.size() + 15);
  // The search starts after the device's name, which may hold other characters; from there on just
  // digits and underscores are accepted.
  EXPECT_EQ(p.default_name.find_first_not_of("0123456789_", prefijo.size()), std::string::npos) << p.default_name;
  EXPECT_EQ(ld_->p_sucesos->front()->guardado, 0);

  // This fault is not in the device's list, so the test owns it and deletes it below.
  std::vector<FALTA_REG*> faltas{new FALTA_REG{}};
  host_.QueueExportRecordsCancel();
  EXPECT_FALSE(GuardaFaltas(ld_, faltas, {false}, 0));
  // Faults are offered without the SQL form that events have.
  EXPECT_EQ(host_.export_records_requests().back().filter, "XML|*.xml|XLS|*.xls||");
  EXPECT_EQ(host_.export_records_requests().back().preselect, 0);
  delete faltas.front();

  fs::create_directories(dir() / "otros");
  Responde(dir() / "otros" / "s.xml", R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {false}, 0));
  // The stored folder ends in a separator, so parent_path() strips just that and gives "otros";
  // without the separator it would give the folder above and the check would fail.
  EXPECT_EQ(fs::path(cfg_->cfg().GetPathData()).parent_path(), dir() / "otros");
}

// "Todos" writes every row, "Selección" only the selected ones, in row
// order; what was written to XML is marked saved, and nothing else.
TEST_F(ComandosRegistros, AllOrTheSelectedRowsAreWrittenAndMarkedSaved) {
  // Each case gives the answer, the rows' selection, the events expected in the file and the saved
  // mark expected on each row. With "Selección" and {true, false, true}, events 1201 and 1203 are
  // written: 2 elements, marks {1, 0, 1}.
  const struct Caso {
    const char* nombre;
    int cuales;
    std::vector<bool> seleccion;
    int escritos;
    std::vector<uint8_t> guardados;
  } casos[] = {
      {"Todos", R_TODOS, {false, true, false}, 3, {1, 1, 1}},
      {"Selección", R_SELECCION, {true, false, true}, 2, {1, 0, 1}},
      {"Selección of one", R_SELECCION, {false, true, false}, 1, {0, 1, 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // New records for each case, since the marks left by the one before would hide a row wrongly
    // marked or left out.
    std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), Suceso(1202, 9, 1), Suceso(1203, 9, 2)});
    const fs::path destino = dir() / "datos" / "sucesos.xml";
    // Overwriting keeps the count to this case's events, as all the cases share one file.
    Responde(destino, c.cuales, true);
    ASSERT_TRUE(GuardaSucesos(ld_, filas, c.seleccion, 0));
    EXPECT_EQ(CuentaElementos(destino, "event"), c.escritos);
    std::vector<uint8_t> guardados;
    for (const SUCESO_REG* s : filas) guardados.push_back(s->guardado);
    EXPECT_EQ(guardados, c.guardados);
  }
  // The commands show the wait cursor and take it away.
  EXPECT_NE(std::find(host_.cursors_pushed().begin(), host_.cursors_pushed().end(), platform::kCursorEspera),
            host_.cursors_pushed().end());
  // Zero depth means each wait cursor pushed was also popped.
  EXPECT_EQ(host_.cursor_depth(), 0);
}

// The document takes only the events the profile knows: an unknown one is
// not written, so it is not marked saved and still counts as unsaved.
TEST_F(ComandosRegistros, OnlyTheEventsWrittenAreMarkedSaved) {
  SUCESO_REG desconocido = Suceso(1202, 9, 1);
  // These two fields together make the event one that the profile does not know; its number and
  // stamp are as ordinary as its neighbours'.
  desconocido.convertido = 0;
  desconocido.posic_ac_des = 5;
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), desconocido, Suceso(1203, 9, 2)});
  const fs::path destino = dir() / "datos" / "conocidos.xml";
  Responde(destino, R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {false, false, false}, 0));
  EXPECT_EQ(CuentaElementos(destino, "event"), 2);
  std::vector<uint8_t> guardados;
  for (const SUCESO_REG* s : filas) guardados.push_back(s->guardado);
  EXPECT_EQ(guardados, (std::vector<uint8_t>{1, 0, 1}));
}

// Without "Sobreescribir" the records join the document the file holds;
// with it a new document replaces the file.
TEST_F(ComandosRegistros, OverwriteReplacesTheDocumentAndOtherwiseTheRecordsJoinIt) {
  const fs::path destino = dir() / "datos" / "sucesos.xml";
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), Suceso(1202, 9, 1)});
  Responde(destino, R_TODOS, true);
  // An empty selection is accepted when every row is asked for.
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
  ASSERT_EQ(CuentaElementos(destino, "event"), 2);

  filas = PonSucesos({Suceso(1203, 10, 0)});
  Responde(destino, R_TODOS, false);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
  // The two events already in the file plus the new one.
  EXPECT_EQ(CuentaElementos(destino, "event"), 3);

  Responde(destino, R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
  EXPECT_EQ(CuentaElementos(destino, "event"), 1);
}

// Events saved as XML over a file a user left, with "Sobreescribir" or
// joined to what it holds: the new file put in its place keeps its
// permission bits, group and owner, ACL and attributes.
TEST_F(ComandosRegistros, ASaveOverAFileKeepsItsPermissionsGroupAclAndAttributes) {
  prueba::CarpetaConAtributos carpeta(dir() / "datos");
  if (!carpeta.motivo().empty()) GTEST_SKIP() << carpeta.motivo();
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), Suceso(1202, 9, 1)});
  // This two-event document becomes the starting content of every destination below, so a joined
  // save must end with 2 + 1 = 3 events and an overwriting one with 1.
  const fs::path molde = dir() / "datos" / "molde.xml";
  Responde(molde, R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
  const std::string documento = prueba::LeeFichero(molde);
  filas = PonSucesos({Suceso(1203, 10, 0)});
  // Cases this system cannot set up are gathered and the rest still run.
  std::vector<std::string> omitidos;
  for (const prueba::CasoAtributos& c : prueba::CasosAtributos()) {
    for (const bool sobreescribir : {true, false}) {
      SCOPED_TRACE(std::string(c.nombre) + (sobreescribir ? " overwritten" : " joined"));
      const fs::path destino = dir() / "datos" / (std::string(c.nombre) + (sobreescribir ? "_nuevo.xml" : "_junto.xml"));
      const std::string motivo = prueba::CreaConAtributos(destino, documento, c);
      if (!motivo.empty()) {
        omitidos.push_back(std::string(c.nombre) + ": " + motivo);
        continue;
      }
      // Read back from the file instead of taken from the case, so the comparison is with what the
      // system really stored.
      const prueba::AtributosFichero antes = prueba::LeeAtributos(destino);
      Responde(destino, R_TODOS, sobreescribir);
      ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
      EXPECT_EQ(CuentaElementos(destino, "event"), sobreescribir ? 1 : 3);
      EXPECT_EQ(prueba::LeeAtributos(destino), antes);
    }
  }
  // Skipping at the end reports the cases left out; a failure recorded earlier still makes the
  // test fail, as GoogleTest counts it before the skip.
  if (!omitidos.empty()) GTEST_SKIP() << testing::PrintToString(omitidos);
}

// Each save a user makes from a records list or from the settings export,
// over a file its owner may not write, whatever its form: the file stays as
// it was, byte for byte and 0444, and the only box says it cannot be written
// and asks whether it is read only, in the user's language, whoever runs the
// program (the tests run as the superuser, whom the system would let write
// it). Each file is first written by the same save, while it may be.
TEST_F(ComandosRegistros, ASaveOverAFileItsOwnerMayNotWriteSaysItIsReadOnly) {
  // The fixture registers no listing outputs, and without them the spreadsheet and SQL cases could
  // not write their first file. TearDown empties both sets again.
  RegistraListadosSucesos();
  RegistraListadosAjustes();
  ASSERT_TRUE(PonValoresPorDefectoLD(ld_));
  std::vector<SUCESO_REG*> sucesos = PonSucesos({Suceso(1201, 9, 0)});
  FALTA_REG f{};
  f.fecha_inicio = Fecha(8, 0);
  f.fecha_disparo = Fecha(8, 0, 30);
  f.fecha_fin = Fecha(8, 0, 95);
  ld_->p_faltas->push_back(new FALTA_REG(f));
  HISTORICO_REG h{};
  h.fecha = Fecha(7, 0);
  h.n_meds = 1;
  h.meds[0] = {{17, -1, -1, -1}, 1.5f, 9.25f};
  ld_->p_historicos->push_back(new HISTORICO_REG(h));

  // The records' "Guardar" and the settings' export, answered with the
  // file; "joined" adds to what it holds (a file made anew the first time).
  enum Que { kSucesos, kFaltas, kHistoricos, kAjustes };
  // The overwrite flag applies to the second save, over the read-only file; the first save of each
  // case overwrites in all of them.
  const struct Caso {
    const char* nombre;
    Que que;
    const char* fichero;
    bool sobreescribir;
  } casos[] = {
      {"events as XML, overwritten", kSucesos, "sucesos.xml", true},
      {"events as XML, joined", kSucesos, "sucesos_junto.xml", false},
      {"events as XLS", kSucesos, "sucesos.xls", true},
      {"events as XLS, appended", kSucesos, "sucesos_junto.xls", false},
      {"events as SQL", kSucesos, "sucesos.sql", true},
      {"faults as XML", kFaltas, "faltas.xml", true},
      {"faults as XLS text", kFaltas, "faltas.xls", true},
      {"historicals as XML", kHistoricos, "historicos.xml", true},
      {"settings as XML", kAjustes, "ajustes.xml", true},
      {"settings as PR3", kAjustes, "ajustes.pr3", true},
      {"settings listed as XLS", kAjustes, "ajustes.xls", true},
      {"settings listed as text", kAjustes, "ajustes.txt", true},
      {"settings listed as SQL", kAjustes, "ajustes.sql", true},
  };
  // Runs one save of any kind and ignores what the command returns, since the callers judge it by
  // the file and the boxes.
  auto guarda = [&](const Caso& c, const fs::path& destino, bool sobreescribir) {
    // Leaves in the host just the boxes of this save, which the exact comparison below relies on.
    host_.Clear();
    if (c.que == kAjustes) {
      platform::SettingsExportAnswer r;
      r.path = destino.string();
      r.filter_index = 1;
      // Sets the lowest n_tablas + 1 bits: with 3 tables, (2 << 3) - 1 = 15, four bits. The cap at
      // 30 bounds the shift, so the mask never exceeds 31 bits.
      r.table_mask = (uint64_t{2} << std::min(ld_->n_tablas, 30)) - 1;
      r.choice = E_TODOS_TODOS;
      r.overwrite = sobreescribir;
      host_.QueueExportSettingsAnswer(r);
      host_.QueueTextListingAnswer({20, 10, true});
      ld_->hay_ajustes_nuevos = true;
      auto* entradas = new std::vector<ITEM_LISTA_ID*>();
      // One entry for each child of the settings group, with the child's type and node, so the
      // whole group is offered for export.
      for (int32_t i = 0; i < ld_->p_grp_ajs->num_elems_agr_aju; ++i) {
        entradas->push_back(new ITEM_LISTA_ID{});
        entradas->back()->tipo = ld_->p_grp_ajs->hijos[i].tipo;
        entradas->back()->p_nodo = ld_->p_grp_ajs->hijos[i].p;
      }
      ExportaAjustes(ld_->p_grp_ajs, entradas, nullptr, 0, 0);
      return;
    }
    Responde(destino, R_TODOS, sobreescribir);
    // The first, successful save as XML marks the event; clearing the mark lets the later check
    // show that a refused save does not set it.
    for (SUCESO_REG* s : sucesos) s->guardado = 0;
    if (c.que == kSucesos) GuardaSucesos(ld_, sucesos, {}, 0);
    if (c.que == kFaltas) GuardaFaltas(ld_, *ld_->p_faltas, {}, 0);
    if (c.que == kHistoricos) GuardaHistoricos(ld_, *ld_->p_historicos, {}, 0);
  };
  std::vector<std::string> antes;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path destino = dir() / "datos" / c.fichero;
    guarda(c, destino, true);
    std::vector<std::string> cajas;
    for (const auto& b : host_.boxes()) cajas.push_back(b.text);
    // If the file was not made, the boxes shown to the user are printed as the likely explanation.
    ASSERT_TRUE(fs::exists(destino)) << testing::PrintToString(cajas);
    antes.push_back(prueba::LeeFichero(destino));
    // The mode changes after the first save and after the content is kept; entries of antes follow
    // the order of casos, which the second pass uses as its index.
    ASSERT_EQ(::chmod(destino.c_str(), 0444), 0);
  }
  // A destructor resets the translator even when a fatal assertion leaves the test early, so the
  // English texts do not reach other tests.
  struct Restaura {
    ~Restaura() { ReiniciaTraductor(); }
  } restaura;
  // Spanish goes first because the switch to English stays in force until the test ends.
  for (const bool ingles : {false, true}) {
    if (ingles) {
      // The shipped English texts.
      const fs::path datos = SETARA_DIR_DATOS;
      fs::copy_file(datos / "programdata/Vantor/Setara/locappdat/idm/idiomas.txt", cfg_->cfg().GetPathIdiomas(),
                    fs::copy_options::overwrite_existing);
      fs::create_directories(cfg_->cfg().GetPathIdm());
      fs::copy(datos / "programdata/Vantor/Setara-DataBase/idiomas", cfg_->cfg().GetPathIdm(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      // The language files are in place and the language is chosen before the translator is
      // started again.
      cfg_->cfg().SetIdioma(9);
      ASSERT_TRUE(InicTraductor(cfg_->cfg().GetPathIdiomas(), true));
    }
    for (std::size_t i = 0; i < std::size(casos); ++i) {
      const Caso& c = casos[i];
      SCOPED_TRACE(std::string(c.nombre) + (ingles ? ", in English" : ", in Spanish"));
      const fs::path destino = dir() / "datos" / c.fichero;
      const std::string caja = ingles ? "Cannot write the file " + destino.string() + "\n\tIs it read-only?"
                                      : "No se puede escribir en el fichero " + destino.string() +
                                            "\n\t¿Es de solo lectura?";
      guarda(c, destino, c.sobreescribir);
      std::vector<std::string> cajas;
      for (const auto& b : host_.boxes()) cajas.push_back(b.text);
      // Comparing the full list also proves that no second box appeared.
      EXPECT_EQ(cajas, std::vector<std::string>{caja});
      EXPECT_EQ(prueba::LeeFichero(destino), antes[i]);
      EXPECT_EQ(prueba::LeeAtributos(destino).modo, 0444u);
      EXPECT_EQ(sucesos.front()->guardado, 0);
    }
  }
}

// The cases where nothing is written: each tells the user why, and no
// record is marked.
TEST_F(ComandosRegistros, NothingToSaveOrACancelWritesNoFile) {
  const fs::path destino = dir() / "datos" / "nada.xml";
  EXPECT_FALSE(GuardaSucesos(ld_, {}, {}, 0));
  EXPECT_TRUE(HayCaja("No hay sucesos"));
  // With no records the command stops before asking for a file.
  EXPECT_TRUE(host_.export_records_requests().empty());
  EXPECT_FALSE(GuardaHistoricos(ld_, {}, {}, 0));
  EXPECT_TRUE(HayCaja("No hay históricos de medidas"));

  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0)});
  // Here the dialog is answered, but no row is selected, so the refusal comes after it and has its
  // own text.
  Responde(destino, R_SELECCION, true);
  EXPECT_FALSE(GuardaSucesos(ld_, filas, {false}, 0));
  EXPECT_TRUE(HayCaja("No hay sucesos que cumplan\nlas condiciones de guardado"));

  host_.QueueExportRecordsCancel();
  EXPECT_FALSE(GuardaSucesos(ld_, filas, {true}, 0));
  EXPECT_FALSE(fs::exists(destino));
  EXPECT_EQ(filas.front()->guardado, 0);
}

// The spreadsheet and SQL forms go to the lists' own outputs, with the
// chosen records; while none is registered the user is told so.
TEST_F(ComandosRegistros, SpreadsheetAndSqlGoToTheListsOutputs) {
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), Suceso(1202, 9, 1)});
  Responde(dir() / "datos" / "s.xls", R_TODOS, true);
  EXPECT_FALSE(GuardaSucesos(ld_, filas, {}, 0));
  EXPECT_TRUE(HayCaja("XLS no disponible"));
  EXPECT_FALSE(fs::exists(dir() / "datos" / "s.xls"));

  // The lambda below captures nothing, so it hands its results over through static variables; they
  // are cleared because they outlive a repeated run of the test.
  static std::vector<int> recibidos;
  static std::string path_sql;
  recibidos.clear();
  SALIDAS_REGISTROS salidas;
  salidas.ExportaSucesosSQL = [](LOGICAL_DEVICE*, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) {
    for (const SUCESO_REG& s : r) recibidos.push_back(s.num_suc);
    path_sql = h.path;
    return true;
  };
  FijaSalidasRegistros(salidas);
  Responde(dir() / "datos" / "s.sql", R_SELECCION, false);
  EXPECT_TRUE(GuardaSucesos(ld_, filas, {false, true}, 0));
  // Selection {false, true} leaves just the second event for the output.
  EXPECT_EQ(recibidos, std::vector<int>{1202});
  EXPECT_EQ(path_sql, (dir() / "datos" / "s.sql").string());
  // Only an XML document marks its records saved.
  EXPECT_EQ(filas[1]->guardado, 0);
}

// "Abrir" brings the saved records back into the lists with the same
// fields, marked saved; a second open of the same file adds nothing.
TEST_F(ComandosRegistros, SavedRecordsOpenBackWithTheSameFieldsOnce) {
  std::vector<SUCESO_REG*> filas = PonSucesos({Suceso(1201, 9, 0), Suceso(1202, 9, 1)});
  FALTA_REG f{};
  f.fecha_inicio = Fecha(8, 0);
  f.fecha_disparo = Fecha(8, 0, 30);
  f.fecha_fin = Fecha(8, 0, 95);
  std::strcpy(f.texto_tipo_falta, "AN");
  f.mag_tipo_falta = -1;
  f.num_m_gen = 1;
  f.m_gen[0] = {17, 0x41200000};
  ld_->p_faltas->push_back(new FALTA_REG(f));
  HISTORICO_REG h{};
  h.fecha = Fecha(7, 0);
  h.n_meds = 1;
  h.meds[0] = {{17, -1, -1, -1}, 1.5f, 9.25f};
  ld_->p_historicos->push_back(new HISTORICO_REG(h));

  const fs::path destino = dir() / "datos" / "registros.xml";
  // The first save starts the file and the next two join it, so one document ends up with the
  // three kinds of record.
  Responde(destino, R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, filas, {}, 0));
  Responde(destino, R_TODOS, false);
  ASSERT_TRUE(GuardaFaltas(ld_, *ld_->p_faltas, {}, 0));
  Responde(destino, R_TODOS, false);
  ASSERT_TRUE(GuardaHistoricos(ld_, *ld_->p_historicos, {}, 0));
  // Copied by value, because the next call to PonSucesos deletes the records that filas points to.
  const SUCESO_REG s0 = *filas[0], s1 = *filas[1];

  // The three lists are emptied so that whatever they hold later can come from the file alone.
  PonSucesos({});
  for (FALTA_REG* p : *ld_->p_faltas) delete p;
  ld_->p_faltas->clear();
  for (HISTORICO_REG* p : *ld_->p_historicos) delete p;
  ld_->p_historicos->clear();

  // Each open command reads its own kind from the same file and uses up one queued answer.
  Abre(destino);
  ASSERT_TRUE(AbreSucesos(ld_)) << (host_.boxes().empty() ? "" : host_.boxes().back().text);
  Abre(destino);
  ASSERT_TRUE(AbreFaltas(ld_));
  Abre(destino);
  ASSERT_TRUE(AbreHistoricos(ld_));
  EXPECT_EQ(host_.open_files_requests().back().filter, "(*.xml)|*.xml||");
  EXPECT_EQ(host_.open_files_requests().back().initial_folder, ((dir() / "datos") / "").string());

  ASSERT_EQ(ld_->p_sucesos->size(), 2u);
  for (const auto& [leido, original] : {std::pair{(*ld_->p_sucesos)[0], &s0}, std::pair{(*ld_->p_sucesos)[1], &s1}}) {
    EXPECT_EQ(leido->num_suc, original->num_suc);
    EXPECT_EQ(ComparaFechasRegistro(leido->fecha, original->fecha, 1), 0);
    EXPECT_EQ(leido->n_mags, 1);
    EXPECT_EQ(leido->mags[0].num_mag, 17);
    EXPECT_EQ(leido->mags[0].valor, 0x41200000u);
    EXPECT_EQ(leido->guardado, 1);
  }
  ASSERT_EQ(ld_->p_faltas->size(), 1u);
  const FALTA_REG& fl = *ld_->p_faltas->front();
  EXPECT_EQ(ComparaFechasRegistro(fl.fecha_disparo, f.fecha_disparo, 1), 0);
  EXPECT_EQ(ComparaFechasRegistro(fl.fecha_fin, f.fecha_fin, 1), 0);
  EXPECT_STREQ(fl.texto_tipo_falta, "AN");
  EXPECT_EQ(fl.num_m_gen, 1);
  EXPECT_EQ(fl.m_gen[0].valor, 0x41200000);
  EXPECT_EQ(fl.guardado, 1);
  ASSERT_EQ(ld_->p_historicos->size(), 1u);
  const HISTORICO_REG& hl = *ld_->p_historicos->front();
  EXPECT_EQ(hl.n_meds, 1);
  EXPECT_EQ(hl.meds[0].num_mags[0], 17);
  EXPECT_EQ(hl.meds[0].num_mags[1], -1);
  EXPECT_FLOAT_EQ(hl.meds[0].minimo, 1.5f);
  EXPECT_FLOAT_EQ(hl.meds[0].maximo, 9.25f);
  EXPECT_EQ(hl.guardado, 1);

  // Both events are now listed with the same number and stamp, so nothing is added and the command
  // reports false.
  Abre(destino);
  EXPECT_FALSE(AbreSucesos(ld_));
  EXPECT_EQ(ld_->p_sucesos->size(), 2u);
}

// A file without records of the kind, one that is not a document, and a
// cancel each leave the list as it was.
TEST_F(ComandosRegistros, OpeningNothingLeavesTheListAsItWas) {
  PonSucesos({Suceso(1201, 9, 0)});
  const fs::path destino = dir() / "datos" / "solo_sucesos.xml";
  Responde(destino, R_TODOS, true);
  ASSERT_TRUE(GuardaSucesos(ld_, *ld_->p_sucesos, {}, 0));

  Abre(destino);
  EXPECT_FALSE(AbreFaltas(ld_));
  EXPECT_TRUE(ld_->p_faltas->empty());
  EXPECT_TRUE(HayCaja("No hay faltas en el fichero"));

  // The tags are left open, so the file is not well-formed XML.
  prueba::EscribeFichero(dir() / "datos" / "roto.xml", "<vantor_Settings><events><event>");
  host_.Clear();
  Abre(dir() / "datos" / "roto.xml");
  EXPECT_FALSE(AbreSucesos(ld_));
  EXPECT_EQ(ld_->p_sucesos->size(), 1u);

  EXPECT_FALSE(AbreHistoricos(ld_));  // no file chosen
  EXPECT_TRUE(ld_->p_historicos->empty());
}

}  // namespace

namespace {

// Which records join a list: events by number and stamp (a badly formatted
// stamp never matches), historicals by stamp (a bad stamp never matches either), faults
// by their three times. The listed records' selection marks are cleared.
TEST(AnadeRegistros, DuplicatesOfTheListedRecordsAreLeftOut) {
  // A bare device is enough: the merge works on these three lists, which here are local vectors.
  LOGICAL_DEVICE ld{};
  std::vector<SUCESO_REG*> sucesos;
  std::vector<HISTORICO_REG*> historicos;
  std::vector<FALTA_REG*> faltas;
  ld.p_sucesos = &sucesos;
  ld.p_historicos = &historicos;
  ld.p_faltas = &faltas;

  SUCESO_REG malo = Suceso(7, 9, 0);
  malo.fecha.flags |= FHR_FORMATO_MALO;
  // Starts selected, so the first case shows that the mark is cleared even when no event is added.
  SUCESO_REG listado = Suceso(5, 9, 0);
  listado.seleccionado = 1;
  sucesos = {new SUCESO_REG(listado), new SUCESO_REG(malo)};
  const struct {
    const char* nombre;
    SUCESO_REG suceso;
    int anadidos;
  } casos_sucesos[] = {
      {"same number and stamp", Suceso(5, 9, 0), 0},
      {"same stamp, other number", Suceso(6, 9, 0), 1},
      {"same number, a millisecond apart", [] { SUCESO_REG s = Suceso(5, 9, 0); s.fecha.milisegundos += 1; return s; }(), 1},
      {"both stamps badly formatted", malo, 1},
  };
  for (const auto& c : casos_sucesos) {
    SCOPED_TRACE(c.nombre);
    // The list keeps what earlier cases added, growing from 2 to 5 over the four, so each case is
    // measured against its own start.
    const std::size_t antes = sucesos.size();
    EXPECT_EQ(AnadeSucesos(&ld, {c.suceso}), c.anadidos);
    EXPECT_EQ(sucesos.size(), antes + static_cast<std::size_t>(c.anadidos));
    EXPECT_EQ(sucesos.front()->seleccionado, 0);
  }
  // The file's own repeats all come in; only the list decides.
  EXPECT_EQ(AnadeSucesos(&ld, {Suceso(9, 11, 0), Suceso(9, 11, 0)}), 2);

  HISTORICO_REG h{};
  h.fecha = Fecha(10, 0);
  HISTORICO_REG h_malo = h;
  // The two badly stamped records get hours 3 and 4, which lets the checks below tell which one
  // was added.
  h_malo.fecha.flags |= FHR_FORMATO_MALO;
  h_malo.fecha.hora = 3;
  historicos = {new HISTORICO_REG(h), new HISTORICO_REG(h_malo)};
  HISTORICO_REG otro_malo = h_malo;
  otro_malo.fecha.hora = 4;
  HISTORICO_REG otra_hora = h;
  otra_hora.fecha.hora = 11;
  // The first repeats a listed stamp and is left out; the other two are added at the end in the
  // order given, giving 4 records.
  EXPECT_EQ(AnadeHistoricos(&ld, {h, otro_malo, otra_hora}), 2);
  ASSERT_EQ(historicos.size(), 4u);
  EXPECT_EQ(historicos[2]->fecha.hora, 4);
  EXPECT_EQ(historicos.back()->fecha.hora, 11);

  FALTA_REG f{};
  f.fecha_inicio = Fecha(9, 0);
  f.fecha_disparo = Fecha(9, 0, 20);
  f.fecha_fin = Fecha(9, 0, 80);
  // Faults keep their selection mark in marcado, where events use seleccionado.
  f.marcado = 1;
  faltas = {new FALTA_REG(f)};
  // Differs from the listed fault just in its end, 90 ms against 80, which is enough to make it
  // another fault.
  FALTA_REG otro_fin = f;
  otro_fin.fecha_fin.milisegundos = 90;
  EXPECT_EQ(AnadeFaltas(&ld, {f, otro_fin}), 1);
  EXPECT_EQ(faltas.size(), 2u);
  EXPECT_EQ(faltas.front()->marcado, 0);

  // No session owns these lists, so the test deletes the records it made and those the merge
  // added.
  for (auto* p : sucesos) delete p;
  for (auto* p : historicos) delete p;
  for (auto* p : faltas) delete p;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
