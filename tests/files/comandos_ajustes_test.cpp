// The settings export and import commands on the emulated session of the
// sample line protection, with the XML layer's stand-in of the session tests
// (a document is one line "<name> <hex octets>" per value) grown by a writer,
// and the dialogs answered by the recording UI host.

#include "files/comandos_ajustes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "files/listados_ajustes.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/sesiones_ui.h"
#include "model/texto_info_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/key_state.h"
#include "sessions/comandos_lote.h"
#include "sessions/documentos_xml.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/sessions/documentos_xml_prueba.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Splits at '\n', drops one trailing '\r' and skips empty lines, so "a\r\n\r\nb" gives {"a", "b"}.
// A last line without its newline counts too.
std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> v;
  std::size_t p = 0;
  while (p < texto.size()) {
    std::size_t f = texto.find('\n', p);
    // The end of the text stands in for the missing newline. With npos left in f, p would wrap
    // round to 0 and the loop would start again from the top.
    if (f == std::string::npos) f = texto.size();
    std::string l = texto.substr(p, f - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) v.push_back(l);
    p = f + 1;
  }
  return v;
}

// Takes what comes before the first space of each line, in file order and with repeats kept. A
// line without a space is taken whole, as find then gives npos.
std::vector<std::string> Nombres(const std::string& path) {
  std::vector<std::string> v;
  for (const std::string& l : Lineas(prueba::LeeFichero(path))) v.push_back(l.substr(0, l.find(' ')));
  return v;
}

// The space in front lets the result follow a name directly, so Nombre(x) + HexReal(v) is a whole
// document line but for its ending. The octets come from the program's own EscribeRealAjuste, so
// the tests state no octet order of their own.
std::string HexReal(float f) {
  uint8_t b[4];
  EscribeRealAjuste(b, f);
  return " " + prueba::Hex(b, 4);
}

// Reads the LOCAL copy of the value, the one an import stores into. The pointer goes straight to
// the reader, so the setting must have a value in the table asked for.
float RealPC(NODO_AJUSTE* a, int32_t tabla) {
  return LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, tabla, LOCAL)));
}

// Collects the sessions announced by WM_SESION_CREADA, whose first parameter carries the session
// pointer. The fixture has no other list of what it opened, and TearDown walks this one to remove
// them.
class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// How the last document was opened.
struct Apertura {
  int32_t modo = 0;
  bool fileset = false;
  // Filled in later than the other two: the opening sets it to 0 and the writer then puts in the
  // value it was called with.
  uint8_t con_limites = 0;
};
// The one record outlives a test and SetUp does not reset it, so a test must read it only after an
// export of its own.
Apertura& UltimaApertura() {
  static Apertura a;
  return a;
}

// The paths handed to the print job, in call order. SetUp empties the list, since a function
// static lasts from one test to the next.
std::vector<std::string>& Impresos() {
  static std::vector<std::string> v;
  return v;
}

// One call of a listing output: que says which of the two registered functions ran, and the rest
// are the arguments it received. The group is only compared by address.
struct Listado {
  std::string que;
  std::string path;
  int tipo;
  GRUPO_AJUSTES* grupo;
};
std::vector<Listado>& Listados() {
  static std::vector<Listado> v;
  return v;
}

// The session tests' stand-in, with a writer of the request list.
DOCUMENTOS_XML DocumentosConEscritura() {
  DOCUMENTOS_XML d = prueba::DocumentosXmlPrueba();
  // Opening writes nothing. It notes the path under the equipment, and the file appears when
  // EscribeAjustesXML runs, so an export that ends between the two leaves no file. The result is 1
  // for success and 0 for failure.
  d.CreaDocumentoXML = [](LOGICAL_DEVICE*, PAR_EQ* equipo, const char* path, int32_t modo, bool fileset) -> int32_t {
    // A destination named "inalcanzable" cannot be written.
    if (path == nullptr || std::strstr(path, "inalcanzable") != nullptr) return 0;
    // A working copy is the only mode that needs the file to be there already. The other modes
    // accept a path with no file yet.
    if (modo == XML_COPIA_TRABAJO && !std::ifstream(path).good()) return 0;
    // Openings of a working copy are not recorded, so the mode and the form the tests check stay
    // those of the last opening in another mode.
    if (modo != XML_COPIA_TRABAJO) UltimaApertura() = {modo, fileset, 0};
    prueba::DocumentosAbiertos()[equipo] = path;
    return 1;
  };
  d.EscribeAjustesXML = [](PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, uint8_t*, int32_t, bool fileset,
                           uint8_t con_limites, bool) {
    UltimaApertura().con_limites = con_limites;
    // Opening and writing are told the form separately. Refusing a mismatch makes the export fail
    // if the command does not pass the same fileset to both.
    if (fileset != UltimaApertura().fileset) return false;
    std::string texto;
    const CRecEnv& rec = p_LD->rec_env;
    // The request list is kept in parallel arrays: name, octets and size share the index. Each
    // entry gives one line, so the number of lines in the file is the number of values the command
    // asked for.
    for (int32_t i = 0; i < rec.ind_gen(); ++i) {
      texto += std::string(rec.p_acros()[i]) + " " + prueba::Hex(rec.p_datos()[i], static_cast<std::size_t>(rec.tam_datos()[i])) + "\r\n";
    }
    prueba::EscribeFichero(prueba::DocumentosAbiertos()[equipo], texto);
    return true;
  };
  return d;
}

// Keeps what the result file held when the editor showed it.
class HostConEditor : public platform::RecordingUiHost {
 public:
  // The file is read before the call is passed on because the import removes its result file
  // before it returns. By the time the test looks, only this copy is left.
  bool ShowTextFile(const platform::TextFileRequest& request) override {
    mostrado = Lineas(prueba::LeeFichero(request.path));
    return RecordingUiHost::ShowTextFile(request);
  }
  // The host's Clear() belongs to the base class and does not touch this, so the lines of an
  // earlier case remain. They mean something only when text_files() has an entry for the current
  // case.
  std::vector<std::string> mostrado;
};

// "*text*" stands for a line that holds the text.
bool Coincide(const std::string& patron, const std::string& linea) {
  if (patron.size() >= 2 && patron.front() == '*' && patron.back() == '*') {
    return linea.find(patron.substr(1, patron.size() - 2)) != std::string::npos;
  }
  if (!patron.empty() && patron.back() == '*') return linea.rfind(patron.substr(0, patron.size() - 1), 0) == 0;
  return patron == linea;
}

// Opens a command-line session on the emulated device and works on its first logical device. Each
// test queues the answers of the dialogs, runs ExportaAjustes or ImportaAjustes, and then reads
// the recorded requests and boxes, the files in dir() and the flags of ld_.
class ComandosAjustes : public prueba::PruebaGestorEnVivo {
 protected:
  // Virtual so that a derived fixture can run on another model. SetUp asks for it before the
  // session starts.
  virtual const char* Modelo() const { return "LPDF7200"; }
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it has to be looked for here
    // before its results are used.
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    // The window is registered before Inic_ses_cli so that the session's creation is announced to
    // it. Otherwise TearDown would not know what to remove.
    RegistraVentanaNotificaciones(ventana_.Create());
    FijaDocumentosXML(DocumentosConEscritura());
    linea_.SetModoApp("cli");
    linea_.SetModelo(Modelo());
    // The program keeps a pointer to this member, so TearDown sets it back to null before the
    // fixture goes.
    FijaLineaComandosPrograma(&linea_);
    ASSERT_TRUE(Inic_ses_cli((dir() / "Resultado.txt").string().c_str()));
    std::vector<LOGICAL_DEVICE*> lds;
    RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
    ASSERT_FALSE(lds.empty());
    ld_ = lds.front();
    // Every setting holds its default in its PC copy.
    ASSERT_TRUE(PonValoresPorDefectoLD(ld_));
    // An export ends with "No hay ajustes nuevos" and asks no dialog when this is false and the
    // key chord is not held. It starts true so that tests on other matters get past that check.
    ld_->hay_ajustes_nuevos = true;
    ld_->ajustes_pendientes_cid = false;
    Impresos().clear();
    Listados().clear();
    // With no outputs registered, the XLS, TXT, SQL and print requests are answered with a "no
    // disponible" box. Tests that need an output register it themselves.
    FijaSalidasAjustes({});
    // Comes last, so boxes shown while the session is being set up are not among those the tests
    // count. The former host is kept for TearDown to restore.
    anterior_ = platform::SetUiHost(&host_);
  }
  void TearDown() override {
    platform::SetUiHost(anterior_);
    // The key state is shared by the whole program, and a test that stops early may leave the
    // chord held. A later export would then skip the checks that the chord turns off.
    platform::DefaultKeyState().ReleaseAll();
    FijaSalidasAjustes({});
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    // The sessions go while the window that collected them still exists and before the session
    // manager is cleaned up.
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    PruebaGestorEnVivo::TearDown();
  }

  // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. The caller
  // still gets the null and must check it before using the setting.
  NODO_AJUSTE* Ajuste(const char* acro) {
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld_->p_grp_ajs);
    EXPECT_NE(a, nullptr) << acro;
    return a;
  }
  // The request list's name of a setting in table 0.
  std::string Nombre(const char* acro) {
    NODO_AJUSTE* a = Ajuste(acro);
    // A setting with tables is written under its table, as in "SG0\R79_T_TRI". One without tables
    // goes by its bare acronym. A name not found also gives the bare acronym, after the failure
    // Ajuste has noted.
    return a != nullptr && a->tiene_tablas ? std::string("SG0\\") + acro : std::string(acro);
  }
  // Sets one bit more than the device has tables: with 4 tables, (2 << 4) - 1 is 0b11111, bits 0
  // to 4. The table bits start at bit 1, which is the table written as SG0. The cap keeps the
  // shift inside 32 bits however large n_tablas is, and from 30 on the mask stays at 0x7FFFFFFF.
  uint32_t TodasLasTablas() const { return (uint32_t{2} << std::min(ld_->n_tablas, 30)) - 1; }

  platform::SettingsExportAnswer Exportacion(const std::string& nombre, int alcance, uint32_t mascara) {
    platform::SettingsExportAnswer r;
    r.path = (dir() / nombre).string();
    // Stays at the first filter for every name. The tests that ask for l.xls, l.txt or l.sql still
    // expect that type, so the extension of the path decides it and not this index.
    r.filter_index = 1;
    r.table_mask = mascara;
    r.choice = alcance;
    // True makes the command open the document as XML_PLANTILLA, false as XML_FICHERO. The test of
    // the scopes checks both.
    r.overwrite = true;
    return r;
  }
  // Takes a full path, where Exportacion takes a name inside dir(). The defaults ask for
  // everything, and a test changes only the field it is about.
  platform::SettingsImportAnswer Importacion(const std::string& path) {
    platform::SettingsImportAnswer r;
    r.path = path;
    r.filter_index = 1;
    r.table_mask = TodasLasTablas();
    r.choice = E_TODOS_TODOS;
    return r;
  }
  // The right-hand panel's entries of the root group, those named selected.
  std::vector<ITEM_LISTA_ID*>* Seleccion(const std::vector<NODO_AJUSTE*>& elegidos) {
    auto* v = new std::vector<ITEM_LISTA_ID*>();
    GRUPO_AJUSTES* g = elegidos.empty() ? ld_->p_grp_ajs : elegidos.front()->p_grp_aju;
    for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
      auto* e = new ITEM_LISTA_ID();
      e->tipo = g->hijos[i].tipo;
      e->p_nodo = g->hijos[i].p;
      e->seleccionado = std::find(elegidos.begin(), elegidos.end(), g->hijos[i].p) != elegidos.end();
      v->push_back(e);
    }
    return v;
  }
  void ExportaTodo(const std::string& nombre) {
    h().QueueExportSettingsAnswer(Exportacion(nombre, E_TODOS_TODOS, TodasLasTablas()));
    // The fourth argument is 0 for a file and 1 for printing. The fifth tells where the command
    // came from: 0 is the right-hand view, 1 the list's or form view's own command.
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
  }
  std::string Resultado() const { return std::string(ObtenTarsyCfg()->GetPathTmp()) + "ResultFile.txt"; }

  HostConEditor& h() { return host_; }
  std::vector<std::string> Cajas() const {
    std::vector<std::string> v;
    for (const auto& b : host_.boxes()) v.push_back(b.text);
    return v;
  }

  CLineaComandos linea_;
  VentanaSesiones ventana_;
  LOGICAL_DEVICE* ld_ = nullptr;
  HostConEditor host_;
  // The host in place before the test, not owned here and only held to be put back.
  platform::UiHost* anterior_ = nullptr;
};

// A model with logic settings, edited in form views of their own.
class ComandosAjustesLogica : public ComandosAjustes {
 protected:
  const char* Modelo() const override { return "RQMA4000"; }
};

// A logic setting, edited in a form view of its own.
NODO_AJUSTE* PrimerAjusteDialogable(GRUPO_AJUSTES* g) {
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(g, ajustes);
  for (NODO_AJUSTE* a : ajustes) {
    if (EsAjusteDialogable(a->tipo_aj)) return a;
  }
  return nullptr;
}

// ---- export -------------------------------------------------------------------

// Each way an export ends before writing: its box, and whether the dialog
// was asked at all.
TEST_F(ComandosAjustes, ExportsThatStopBeforeWriting) {
  const struct Caso {
    const char* nombre;
    bool ajustes_nuevos;
    bool teclas;
    int respuesta;  // 0 cancel, 1 nothing ticked, 2 an empty selection
    const char* caja;
    // How many times the dialog must have been asked. It is 0 only in the first case, where the
    // check for new settings ends the command before any question.
    std::size_t dialogos;
  } casos[] = {
      {"no new settings", false, false, 0, "No hay ajustes nuevos", 0},
      {"no new settings, the chord held, cancelled", false, true, 0, nullptr, 1},
      {"cancelled", true, false, 0, nullptr, 1},
      {"no table ticked", true, false, 1, "No hay tablas seleccionadas", 1},
      // With the chord the check is skipped and nothing meets the request.
      {"no table ticked, the chord held", true, true, 1, "Ningún ajuste cumple las condiciones de exportación", 1},
      {"nothing selected", true, false, 2, "Ningún ajuste cumple las condiciones de exportación", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    ld_->hay_ajustes_nuevos = c.ajustes_nuevos;
    for (auto k : {platform::ModifierKey::kShift, platform::ModifierKey::kControl, platform::ModifierKey::kAlt}) {
      // Sets the three keys in every case, held or not, so a case never inherits the chord from
      // the one before. The chord is the three together.
      platform::DefaultKeyState().SetHeld(k, c.teclas);
    }
    if (c.respuesta == 0) h().QueueExportSettingsCancel();
    if (c.respuesta == 1) h().QueueExportSettingsAnswer(Exportacion("x.xml", E_TODOS_TODOS, 0));
    if (c.respuesta == 2) h().QueueExportSettingsAnswer(Exportacion("x.xml", E_SELECCION, TodasLasTablas()));
    // Nothing is marked in this panel. That does not matter to the scope E_TODOS_TODOS, but it
    // leaves E_SELECCION with no setting to export.
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
    EXPECT_EQ(h().export_settings_requests().size(), c.dialogos);
    EXPECT_EQ(Cajas(), c.caja != nullptr ? std::vector<std::string>{c.caja} : std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir() / "x.xml"));
  }
}

TEST_F(ComandosAjustesLogica, TheExportDialogIsAskedForTheDeviceAndItsCurrentTable) {
  // Table 1 is used where the device has it, so a request that merely carried 0 would not pass for
  // the current table.
  ld_->cur_tab = ld_->n_tablas > 1 ? 1 : 0;
  NODO_AJUSTE* logica = PrimerAjusteDialogable(ld_->p_grp_ajs);
  ASSERT_NE(logica, nullptr);
  const struct {
    const char* nombre;
    bool ajuste;
    int origen;
    // The table the dialog must be told. Only a form view's own command gives -1, for no current
    // table. The same form view reached from the right-hand view gives the device's table.
    int tabla;
  } casos[] = {{"right-hand view", false, 0, ld_->cur_tab},
               {"list's own command", false, 1, ld_->cur_tab},
               {"form view's own command", true, 1, -1},
               {"form view from the right-hand view", true, 0, ld_->cur_tab}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    h().QueueExportSettingsCancel();
    if (c.ajuste) {
      ExportaAjustes(logica->p_grp_aju, nullptr, logica, 0, c.origen);
    } else {
      ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, c.origen);
    }
    const auto peticiones = h().export_settings_requests();
    ASSERT_EQ(peticiones.size(), 1u);
    const platform::SettingsExportRequest& p = peticiones[0];
    EXPECT_EQ(p.filter, "XML|*.xml|PR3|*.pr3|XLS|*.xls|TXT|*.txt|SQL|*.sql||");
    EXPECT_EQ(p.table_count, ld_->n_tablas);
    EXPECT_EQ(p.current_table, c.tabla);
    EXPECT_EQ(p.preselect, c.origen);
    EXPECT_EQ(p.fileset_allowed, ld_->con_fileset);
    EXPECT_FALSE(p.for_companion_tool);
    EXPECT_EQ(p.initial_folder, ObtenTarsyCfg()->GetPathSets());
    // The device's text and the time, made safe for a file name.
    EXPECT_EQ(p.default_name.find(Campo(ld_->ident_cabecera).substr(0, 3)), 0u) << p.default_name;
    EXPECT_EQ(p.default_name.find_first_not_of(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#()-._"),
              std::string::npos)
        << p.default_name;
  }
}

TEST_F(ComandosAjustes, DefaultNameAndTableMasks) {
  // The space and the slash each become a hyphen, and the time follows after an underscore. A null
  // extension adds nothing, while ".xml" in the next line is appended as it is.
  EXPECT_EQ(NombreExportaAjustes("001-LPDF 7200/a", "20260102_030405", nullptr), "001-LPDF-7200-a_20260102_030405");
  EXPECT_EQ(NombreExportaAjustes("perfil:x", "20260102_030405", ".xml"), "perfil-x_20260102_030405.xml");
  const struct {
    uint32_t mascara;
    int32_t n_tablas;
    bool hay;
  } casos[] = {{0, 4, false},           {1, 0, true},          {0b10000, 3, false}, {0b1000, 3, true},
               {0x80000000u, 31, true}, {0x80000000u, 30, false}};
  for (const auto& c : casos) {
    EXPECT_EQ(HayTablasEnMascara(c.mascara, c.n_tablas), c.hay) << std::hex << c.mascara << " " << c.n_tablas;
  }
  EXPECT_EQ(FiltroExportaAjustes(true), "CID/XML|*.xml|PR3|*.pr3|XLS|*.xls|TXT|*.txt|SQL|*.sql||");
}

// What each scope writes: the settings marked and the tables ticked.
TEST_F(ComandosAjustes, EachScopeExportsItsSettings) {
  NODO_AJUSTE* tri = Ajuste("R79_T_TRI");
  NODO_AJUSTE* mono = Ajuste("R79_T_MONO");
  ASSERT_NE(tri, nullptr);
  ASSERT_NE(mono, nullptr);
  // The panel export further down expects both settings in one file, which holds only if they
  // share a group.
  ASSERT_EQ(tri->p_grp_aju, mono->p_grp_aju);
  const int hermanos = tri->p_grp_aju->num_elems_agr_aju;

  // The selection of one setting, table 1 only.
  h().QueueExportSettingsAnswer(Exportacion("uno.xml", E_SELECCION, 0b10));
  ExportaAjustes(tri->p_grp_aju, Seleccion({tri}), nullptr, 0, 0);
  EXPECT_EQ(Nombres((dir() / "uno.xml").string()), std::vector<std::string>{Nombre("R79_T_TRI")});
  EXPECT_EQ(UltimaApertura().modo, XML_PLANTILLA);

  EXPECT_EQ(UltimaApertura().con_limites, 0);
  EXPECT_FALSE(UltimaApertura().fileset);

  // Every entry of the panel, into the existing file, with the limits and
  // in the fileSet form.
  auto panel = Exportacion("panel.xml", E_TODOS_PANEL, 0b10);
  panel.overwrite = false;
  panel.extra_info = true;
  panel.fileset = true;
  h().QueueExportSettingsAnswer(panel);
  ExportaAjustes(tri->p_grp_aju, Seleccion({tri}), nullptr, 0, 0);
  const std::vector<std::string> nombres = Nombres((dir() / "panel.xml").string());
  EXPECT_EQ(static_cast<int>(nombres.size()), hermanos);
  EXPECT_NE(std::find(nombres.begin(), nombres.end(), Nombre("R79_T_MONO")), nombres.end());
  EXPECT_EQ(UltimaApertura().modo, XML_FICHERO);
  EXPECT_EQ(UltimaApertura().con_limites, 1);
  EXPECT_TRUE(UltimaApertura().fileset);

  // The whole device, every table: more than the group.
  ExportaTodo("todo.xml");
  EXPECT_GT(Nombres((dir() / "todo.xml").string()).size(), nombres.size());
  EXPECT_TRUE(Cajas().empty());
  // An export leaves its folder, with a closing slash, as the settings folder, the one the next
  // export dialog starts from.
  EXPECT_EQ(ObtenTarsyCfg()->GetPathSets(), dir().string() + "/");
}

TEST_F(ComandosAjustes, PrintingWritesThePrintFileAndHandsItToThePrintJob) {
  // The outputs are given in a fixed order: the XLS and TXT listing, the SQL listing, and the
  // print job. Only the last is needed here.
  FijaSalidasAjustes({nullptr, nullptr, [](const char* path, const LOGICAL_DEVICE*) { Impresos().push_back(path); }});
  const std::string impresion = ObtenTarsyCfg()->GetPrintAjustes();

  // From the right-hand view: the table-choice dialog in its printing mode.
  h().QueueDefaultValuesAnswer({TodasLasTablas(), platform::kSettingsAll, false});
  ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 1, 0);
  ASSERT_EQ(h().default_values_requests().size(), 1u);
  EXPECT_EQ(h().default_values_requests()[0].mode, 1);
  EXPECT_TRUE(h().export_settings_requests().empty());
  EXPECT_EQ(Impresos(), std::vector<std::string>{impresion});
  EXPECT_EQ(UltimaApertura().modo, XML_PLANTILLA);
  EXPECT_GT(Nombres(impresion).size(), 1u);

  // A list's own print: its selection and the current table, no dialog.
  NODO_AJUSTE* tri = Ajuste("R79_T_TRI");
  ExportaAjustes(tri->p_grp_aju, Seleccion({tri}), nullptr, 1, 1);
  // The table is the device's current one and not the one of a mask, so the prefix is built from
  // cur_tab.
  EXPECT_EQ(Nombres(impresion), std::vector<std::string>{std::string("SG") + std::to_string(ld_->cur_tab) + "\\R79_T_TRI"});
  // Still the one request of the first print, which shows that this second one asked nothing.
  EXPECT_EQ(h().default_values_requests().size(), 1u);
  EXPECT_EQ(Impresos().size(), 2u);

  // A print cancelled in its dialog prints nothing.
  h().QueueDefaultValuesCancel();
  const std::size_t antes = Impresos().size();
  ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 1, 0);
  EXPECT_EQ(Impresos().size(), antes);
}

// A form view's own print of its logic setting: the settings without tables
// only, so a logic setting with tables prints nothing.
TEST_F(ComandosAjustesLogica, AFormViewPrintsItsSettingWithoutTables) {
  FijaSalidasAjustes({nullptr, nullptr, [](const char* path, const LOGICAL_DEVICE*) { Impresos().push_back(path); }});
  const std::string impresion = ObtenTarsyCfg()->GetPrintAjustes();
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld_->p_grp_ajs, ajustes);
  int probados = 0;
  for (NODO_AJUSTE* logica : ajustes) {
    if (!EsAjusteDialogable(logica->tipo_aj)) continue;
    SCOPED_TRACE(Campo(logica->acro_aju));
    h().Clear();
    // The print file has the same path for every setting. Removing it means a file found
    // afterwards was written in this round.
    fs::remove(impresion);
    ExportaAjustes(logica->p_grp_aju, nullptr, logica, 1, 1);
    EXPECT_TRUE(h().default_values_requests().empty());
    // The form view's own print covers only settings without tables, so one with tables leaves
    // nothing to print and gets the box.
    if (logica->tiene_tablas) {
      EXPECT_EQ(Cajas(), std::vector<std::string>{"Ningún ajuste cumple las condiciones de exportación"});
    } else {
      EXPECT_TRUE(Cajas().empty());
      EXPECT_EQ(Nombres(impresion), std::vector<std::string>{Campo(logica->acro_aju)});
    }
    ++probados;
  }
  // Without this the test would pass on a model with no logic setting at all, as the loop would
  // check nothing.
  EXPECT_GT(probados, 0);
}

TEST_F(ComandosAjustes, OutputsNobodyProvidesAreToldAndTheListingsGetTheRequest) {
  const struct {
    const char* nombre;
    int tipo;
    const char* caja;
  } casos[] = {{"l.xls", TIPO_XLS, "XLS no disponible"},
               {"l.txt", TIPO_TXT, "TXT no disponible"},
               {"l.sql", TIPO_SQL, "SQL no disponible"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    h().QueueExportSettingsAnswer(Exportacion(c.nombre, E_TODOS_TODOS, TodasLasTablas()));
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
    EXPECT_EQ(Cajas(), std::vector<std::string>{c.caja});
  }
  h().Clear();
  // The mask has only bit 0, and the request still gets as far as the print output, whose absence
  // is then told.
  h().QueueDefaultValuesAnswer({1, platform::kSettingsAll, false});
  ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 1, 0);
  EXPECT_EQ(Cajas(), std::vector<std::string>{"Impresión no disponible"});

  // The first function serves both XLS and TXT and learns which from tipo. That is why the first
  // two records below are both marked "xls". The parameter h is the request and hides the
  // fixture's h() inside the lambdas.
  FijaSalidasAjustes({[](GRUPO_AJUSTES* g, HEXPORT* h, int tipo) { Listados().push_back({"xls", h->path_export, tipo, g}); },
                      [](GRUPO_AJUSTES* g, HEXPORT* h, int tipo) { Listados().push_back({"sql", h->path_export, tipo, g}); },
                      nullptr});
  for (const auto& c : casos) {
    h().QueueExportSettingsAnswer(Exportacion(c.nombre, E_TODOS_TODOS, TodasLasTablas()));
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
  }
  ASSERT_EQ(Listados().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Listados()[i].que, i < 2 ? "xls" : "sql");
    EXPECT_EQ(Listados()[i].tipo, casos[i].tipo);
    EXPECT_EQ(Listados()[i].path, (dir() / casos[i].nombre).string());
    EXPECT_EQ(Listados()[i].grupo, ld_->p_grp_ajs);
  }
}

// The listings registered as the program registers them: an SQL export of
// the whole device loads into a fresh database, a row per setting that is
// not logic, each with the four bytes of its protocol description.
TEST_F(ComandosAjustes, TheSQLListingOfTheWholeDeviceLoadsWithTheProtocolDescriptions) {
  std::string version;
  if (prueba::EjecutaHerramienta({"sqlite3", "-version"}, &version) != 0) GTEST_SKIP() << "sqlite3 is not installed";
  // Puts the real listings where SetUp left none. TearDown takes them out again.
  RegistraListadosAjustes();
  h().QueueExportSettingsAnswer(Exportacion("equipo.sql", E_TODOS_TODOS, TodasLasTablas()));
  ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
  EXPECT_EQ(Cajas(), std::vector<std::string>{});
  const std::string base = (dir() / "equipo.db").string();
  std::string salida;
  // With -bail, sqlite3 stops at the first statement that fails and returns an error, so one bad
  // line in the listing fails the test instead of being passed over.
  ASSERT_EQ(prueba::EjecutaHerramienta({"sqlite3", "-bail", base, ".read " + (dir() / "equipo.sql").string()}, &salida),
            0)
      << salida;

  int32_t no_logicos = 0;
  NODO_AJUSTE* descrito = nullptr;
  DESC_AJUSTE_P30 d{};
  const LISTA_ELEM_AGR& lista = ld_->p_grp_ajs->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    if (lista.p_elems[i].tipo != D_AJUSTE) continue;
    auto* a = static_cast<NODO_AJUSTE*>(lista.p_elems[i].p);
    if (EsAjusteDialogable(a->tipo_aj)) continue;
    ++no_logicos;
    // Looks for the first setting whose description is not all zeros, since zeros could match
    // columns that were never filled. Once one is found, the test on descrito skips the call, so d
    // keeps the values of that setting for the comparison below.
    if (descrito == nullptr &&
        GetDeviceTipoDatoAjuste(&d, a->acro_aju, ld_->clave_LD, ld_->p_ses->p_ses_int) &&
        d.conjunto + d.grupo + d.unidad + d.orden > 0) {
      descrito = a;
    }
  }
  ASSERT_NE(descrito, nullptr);
  ASSERT_EQ(prueba::EjecutaHerramienta({"sqlite3", base, "SELECT count(*) FROM settings"}, &salida), 0) << salida;
  // One row per setting however many tables it has. The newline is the one sqlite3 prints after
  // the row.
  EXPECT_EQ(salida, std::to_string(no_logicos) + "\n");
  ASSERT_EQ(prueba::EjecutaHerramienta({"sqlite3", "-separator", ",", base,
                                        "SELECT Cnj, Grs, Unt, Ord FROM settings WHERE Id = '" +
                                            Campo(descrito->acro_aju) + "'"},
                                       &salida),
            0)
      << salida;
  EXPECT_EQ(salida, std::to_string(d.conjunto) + "," + std::to_string(d.grupo) + "," + std::to_string(d.unidad) +
                        "," + std::to_string(d.orden) + "\n");
}

// The companion tool that waits for the settings gets the exported file, or
// its CSV, and the device has nothing pending for it; a failed export hands
// nothing over.
TEST_F(ComandosAjustes, TheCompanionToolGetsTheExportedSettings) {
  TarsyFendral fendral;
  fendral.PonParametrosCompletos();
  fendral.SetPerfilCSV("LPDF7200_perfil");
  const std::string entrada = (dir() / "cid_a_setara.csv").string();
  fendral.SetCSVCID2Tarsy(entrada.c_str());
  const struct Caso {
    const char* nombre;
    const char* salida;
    const char* exportado;
    // Says both whether the tool's file must exist afterwards and whether the pending flag must
    // have been cleared. The two go together: the flag falls only when the file was handed over.
    bool entregado;
  } casos[] = {
      {"an XML file for the tool", "para_cid.XML", "a.xml", true},
      {"a CSV file for the tool", "para_cid.csv", "b.xml", true},
      {"an export that fails", "otro.xml", "inalcanzable.xml", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    const std::string salida = (dir() / c.salida).string();
    fendral.SetCSVTarsy2CID(salida.c_str());
    FijaTarsyFendralPrograma(&fendral);
    ld_->ajustes_pendientes_cid = true;
    h().QueueExportSettingsAnswer(Exportacion(c.exportado, E_TODOS_TODOS, TodasLasTablas()));
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
    // Taken out before the first ASSERT below can leave the test, because fendral is a local and
    // the program would keep a pointer to it.
    FijaTarsyFendralPrograma(nullptr);

    ASSERT_EQ(h().export_settings_requests().size(), 1u);
    const platform::SettingsExportRequest p = h().export_settings_requests()[0];
    EXPECT_EQ(p.filter, "CID/XML|*.xml|PR3|*.pr3|XLS|*.xls|TXT|*.txt|SQL|*.sql||");
    EXPECT_TRUE(p.for_companion_tool);
    EXPECT_TRUE(p.first_filter_chosen);
    // With the tool waiting, the name offered starts with the tool's profile and already has its
    // extension. Without it, the name comes from the device's text.
    EXPECT_EQ(p.default_name.rfind("LPDF7200_perfil_", 0), 0u) << p.default_name;
    EXPECT_EQ(p.default_name.substr(p.default_name.size() - 4), ".xml");
    EXPECT_EQ(fs::exists(salida), c.entregado);
    EXPECT_EQ(ld_->ajustes_pendientes_cid, !c.entregado);
  }
  // The XML goes over as it was written.
  EXPECT_EQ(prueba::LeeFichero(dir() / "para_cid.XML"), prueba::LeeFichero(dir() / "a.xml"));
  // The CSV is the tool's own form.
  EXPECT_EQ(prueba::LeeFichero(dir() / "para_cid.csv").rfind(std::string(108, '#'), 0), 0u);
}

// A file for the companion tool its owner may not write, in either form:
// it stays as it was, and the only box says it may be read only.
TEST_F(ComandosAjustes, AFileForTheCompanionToolItsOwnerMayNotWriteIsSaidToBeReadOnly) {
  TarsyFendral fendral;
  fendral.PonParametrosCompletos();
  fendral.SetPerfilCSV("LPDF7200_perfil");
  const std::string entrada = (dir() / "cid_a_setara.csv").string();
  fendral.SetCSVCID2Tarsy(entrada.c_str());
  for (const char* nombre : {"para_cid.xml", "para_cid.csv"}) {
    SCOPED_TRACE(nombre);
    h().Clear();
    const std::string salida = (dir() / nombre).string();
    prueba::EscribeFichero(salida, "lo que el fichero tenía\r\n");
    // Set after the text is written. The exported file itself can still be written, so only the
    // handing over to the tool fails.
    ASSERT_EQ(::chmod(salida.c_str(), 0444), 0);
    fendral.SetCSVTarsy2CID(salida.c_str());
    FijaTarsyFendralPrograma(&fendral);
    h().QueueExportSettingsAnswer(Exportacion("exportado.xml", E_TODOS_TODOS, TodasLasTablas()));
    ld_->ajustes_pendientes_cid = true;
    ExportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0, 0);
    FijaTarsyFendralPrograma(nullptr);
    EXPECT_EQ(Cajas(), std::vector<std::string>{"No se puede escribir en el fichero " + salida +
                                                "\n\t¿Es de solo lectura?"});
    EXPECT_EQ(prueba::LeeFichero(salida), "lo que el fichero tenía\r\n");
    // The command must not have changed the permissions to get its way.
    EXPECT_EQ(prueba::LeeAtributos(salida).modo, 0444u);
    // The tool did not get the settings: they are still its to take.
    EXPECT_TRUE(ld_->ajustes_pendientes_cid);
  }
}

// ---- import -------------------------------------------------------------------

TEST_F(ComandosAjustes, AnExportedFileImportsBackIntoThePCCopies) {
  for (const char* nombre : {"ida.xml", "ida.pr3"}) {
    SCOPED_TRACE(nombre);
    NODO_AJUSTE* longitud = Ajuste("GEN_LONGITUD");
    ASSERT_NE(longitud, nullptr);
    const float antes = RealPC(longitud, 0);
    ExportaTodo(nombre);
    ASSERT_TRUE(fs::exists(dir() / nombre));

    // Another value, then the file back.
    uint8_t otro[4];
    EscribeRealAjuste(otro, antes + 1.5f);
    // Changes the PC copy after the export, so the value can only be back at its old one if the
    // import stored it.
    AlmacenaValorAjuste(longitud, true, 4, 0, otro, LOCAL);
    // Both flags are lowered because the test must see the import raise them, and SetUp leaves the
    // first one true.
    ld_->hay_ajustes_nuevos = false;
    ld_->ajustes_pendientes_cid = false;
    h().QueueImportSettingsAnswer(Importacion((dir() / nombre).string()));
    EXPECT_TRUE(ImportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0));
    EXPECT_FLOAT_EQ(RealPC(longitud, 0), antes);
    EXPECT_TRUE(ld_->hay_ajustes_nuevos);
    EXPECT_TRUE(ld_->ajustes_pendientes_cid);
    // Every value and every check passed: no result to show.
    EXPECT_TRUE(h().text_files().empty());
    EXPECT_FALSE(fs::exists(Resultado()));
    EXPECT_TRUE(Cajas().empty());
  }
}

// The values refused and the checks that fail are shown in the editor under
// a heading that says the file's other values were taken and a title of
// its own, then the result file goes; a file that does not read stores
// nothing.
TEST_F(ComandosAjustes, ImportResultsAndRefusals) {
  const std::string editor = ObtenTarsyCfg()->GetEditorTexto();
  // The cases run in this order on one device, and what one stores the next one finds. The length
  // goes 12.5, 13.5, 14.5 and then stays, as the fourth case does not name it and the fifth must
  // not store its 99. A value is refused by giving one octet, " 01", where HexReal writes four.
  // The failing check comes from R79_T_TRI at 0.5 and R79_T_MONO at 1.
  const struct Caso {
    const char* nombre;
    std::string documento;
    bool editor_falla;
    bool leido;
    std::vector<std::string> resultado;  // the result file's lines, empty: none shown
    float longitud;                      // GEN_LONGITUD's PC value after
  } casos[] = {
      {"every value good", Nombre("GEN_LONGITUD") + HexReal(12.5f) + "\r\n", false, true, {}, 12.5f},
      {"a value refused",
       Nombre("GEN_LONGITUD") + HexReal(13.5f) + "\r\n" + Nombre("R79_T_TRI") + " 01\r\n",
       false,
       true,
       {"Valor rechazado " + Nombre("R79_T_TRI")},
       13.5f},
      {"a check fails",
       Nombre("GEN_LONGITUD") + HexReal(14.5f) + "\r\n" + Nombre("R79_T_TRI") + HexReal(0.5f) + "\r\n" +
           Nombre("R79_T_MONO") + HexReal(1) + "\r\n",
       false,
       true,
       {"*must be greater than*"},
       14.5f},
      // The checks look at the tree: the failing pair of the case before is
      // still there.
      {"the editor does not start",
       Nombre("R79_T_TRI") + " 01\r\n",
       true,
       true,
       {"Valor rechazado*", "*must be greater than*"},
       14.5f},
      // The stand-in reads the first line before it meets the broken one.
      {"not a settings document", Nombre("GEN_LONGITUD") + HexReal(99) + "\r\nroto\r\n", false, false, {}, 14.5f},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    // Lowered for every case, so that the flags seen after the import are its own doing.
    ld_->hay_ajustes_nuevos = false;
    ld_->ajustes_pendientes_cid = false;
    const std::string path = (dir() / "entrada.xml").string();
    prueba::EscribeFichero(path, c.documento);
    if (c.editor_falla) h().QueueTextFileFailure();
    h().QueueImportSettingsAnswer(Importacion(path));
    EXPECT_EQ(ImportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0), c.leido);
    const auto mostrados = h().text_files();
    if (c.resultado.empty()) {
      EXPECT_TRUE(mostrados.empty());
    } else {
      ASSERT_EQ(mostrados.size(), 1u);
      EXPECT_EQ(mostrados[0].path, Resultado());
      EXPECT_EQ(mostrados[0].editor, editor);
      EXPECT_EQ(mostrados[0].title, "Resultado de la importación de ajustes");
      // The file's own encoding, as its other lines.
      ASSERT_EQ(h().mostrado.size(), c.resultado.size() + 1) << ::testing::PrintToString(h().mostrado);
      // The octet E1 is the accented a in Latin-1. The escape ends before the s, which is not a
      // hexadecimal digit.
      EXPECT_EQ(h().mostrado[0], "Se han importado los dem\xe1s valores del fichero.");
      for (std::size_t i = 0; i < c.resultado.size(); ++i) {
        EXPECT_TRUE(Coincide(c.resultado[i], h().mostrado[i + 1])) << h().mostrado[i + 1];
      }
    }
    // Holds for every case, also when the editor did not start and nobody saw the results.
    EXPECT_FALSE(fs::exists(Resultado()));
    EXPECT_FLOAT_EQ(RealPC(Ajuste("GEN_LONGITUD"), 0), c.longitud);
    // Follows whether the document was read and not whether a value was stored: in the fourth case
    // the only value is refused and both flags still rise.
    EXPECT_EQ(ld_->hay_ajustes_nuevos, c.leido);
    EXPECT_EQ(ld_->ajustes_pendientes_cid, c.leido);
    EXPECT_EQ(Cajas(), c.editor_falla ? std::vector<std::string>{"No se ejecuta el notepad"}
                                            : std::vector<std::string>{});
  }
}

TEST_F(ComandosAjustes, ImportsThatStopBeforeReading) {
  const std::string xml = (dir() / "a.xml").string();
  // The file is valid and holds a length of 7, so an import that went on to read it would show in
  // the PC value.
  prueba::EscribeFichero(xml, Nombre("GEN_LONGITUD") + HexReal(7) + "\r\n");
  const float antes = RealPC(Ajuste("GEN_LONGITUD"), 0);
  const struct Caso {
    const char* nombre;
    int respuesta;  // 0 cancel, 1 nothing ticked, 2 an empty selection, 3 a text file
    const char* caja;
  } casos[] = {
      {"cancelled", 0, nullptr},
      {"no table ticked", 1, "No hay tablas seleccionadas"},
      {"nothing selected", 2, "Ningún ajuste cumple las condiciones de importación"},
      {"a text file", 3, "tipo_imp == TIPO_PR3 || tipo_imp == TIPO_XML"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    h().Clear();
    ld_->hay_ajustes_nuevos = false;
    platform::SettingsImportAnswer r = Importacion(xml);
    if (c.respuesta == 1) r.table_mask = 0;
    if (c.respuesta == 2) r.choice = E_SELECCION;
    // The type follows the extension here too. Neither import type covers .txt, so this case ends
    // in the program's own check, whose condition is the text looked for in the box.
    if (c.respuesta == 3) r.path = (dir() / "a.txt").string();
    if (c.respuesta == 0) {
      h().QueueImportSettingsCancel();
    } else {
      h().QueueImportSettingsAnswer(r);
    }
    EXPECT_FALSE(ImportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0));
    if (c.caja == nullptr) {
      EXPECT_TRUE(Cajas().empty());
    } else {
      // Only the first box is examined, and only for the text it contains, as the message of a
      // failed check may hold more than the condition.
      ASSERT_FALSE(Cajas().empty());
      EXPECT_NE(Cajas().front().find(c.caja), std::string::npos) << Cajas().front();
    }
    EXPECT_FLOAT_EQ(RealPC(Ajuste("GEN_LONGITUD"), 0), antes);
    EXPECT_FALSE(ld_->hay_ajustes_nuevos);
  }
}

TEST_F(ComandosAjustesLogica, TheImportDialogIsAskedForTheDevice) {
  NODO_AJUSTE* logica = PrimerAjusteDialogable(ld_->p_grp_ajs);
  ASSERT_NE(logica, nullptr);
  h().QueueImportSettingsCancel();
  // The form view's own command, which gives no current table (-1) and origin 1. The second call
  // comes from the right-hand view and gives the device's table and 0.
  ImportaAjustes(logica->p_grp_aju, nullptr, logica, 1);
  h().QueueImportSettingsCancel();
  ImportaAjustes(ld_->p_grp_ajs, Seleccion({}), nullptr, 0);
  const auto p = h().import_settings_requests();
  ASSERT_EQ(p.size(), 2u);
  // Only the two forms that can be read back are offered. The XLS, TXT and SQL of the export are
  // not.
  EXPECT_EQ(p[0].filter, "XML|*.xml|PR3|*.pr3||");
  EXPECT_EQ(p[0].current_table, -1);
  EXPECT_EQ(p[0].preselect, 1);
  EXPECT_EQ(p[1].current_table, ld_->cur_tab);
  EXPECT_EQ(p[1].preselect, 0);
  EXPECT_EQ(p[1].table_count, ld_->n_tablas);
}

}  // namespace
