// The profile listing of F2: only on simulated devices, told when written;
// the KVE and XUM sections byte for byte on the sample models; channel
// acronyms once per unit on a hand-made device.

#include "app/perfil_exportado.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>
#include <string>

#include "app/arbol_sesiones.h"
#include "widgets/nodos_arbol.h"
#include "comms/Proco30s.h"
#include "core/formato.h"
#include "protocol/Procome30.h"
#include "comms/sesiones.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/lista_elementos.h"
#include "platform/text_encoding.h"
#include "sessions/abre_sesion.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

// Reads the bytes as they are, so CR LF and Windows-1252 survive for the comparisons. A file that
// cannot be opened gives an empty string, the same as an empty file, so tests that care check
// existence apart.
std::string Lee(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Gives the tests a session tree that receives the function keys, with the sample models in place
// and no session open. Tests open sessions through Simula and press keys through Tecla, or call
// the export functions directly on a device.
class PerfilExportado : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    splitter_ = std::make_unique<QSplitter>();
    vista_ = new CSessView(splitter_.get());
    splitter_->addWidget(vista_);
    splitter_->resize(640, 480);
    splitter_->show();
    // Sessions opened later appear in the tree through this registration; Simula counts the
    // top-level items to see it happen.
    RegistraVentanaNotificaciones(vista_->handle());
  }
  void TearDown() override {
    // The sessions go while the tree still exists, since the loop finds them through its items and
    // ends when removing the last one empties it. The null check covers a SetUp that stopped
    // before making the tree.
    while (vista_ != nullptr && vista_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(vista_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    prueba::LimpiaGestorSesiones();
    PruebaQt::TearDown();
  }
  // Opens a session with the one model at address 3, which is why the listings are called 003.ids
  // and 003.xls. Returns its device, or null if the session did not open, did not add exactly one
  // top-level item, or has no device node.
  LOGICAL_DEVICE* Simula(const char* modelo, TIPO_SESION tipo = SES_SIMULACION) {
    int32_t indices[kNumDireccionesSimuladas];
    std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
    indices[3] = prueba::IndiceModelo(modelo);
    const int antes = vista_->Arbol()->topLevelItemCount();
    if (!AbreSesion(indices, tipo, false) || vista_->Arbol()->topLevelItemCount() != antes + 1) return nullptr;
    // New sessions are appended, so the count taken before opening is the index of the new one.
    QTreeWidgetItem* sesion = vista_->Arbol()->topLevelItem(antes);
    return sesion->childCount() > 0 ? CTreeCtrlEnum::DatoItem(sesion->child(0))->p_LD : nullptr;
  }
  // "Exportado" boxes since the last count was kept.
  int Exportados() const {
    // Counts by the start of the text, since the path after the line break differs between
    // listings. Boxes counted in earlier cases are subtracted, so a test can ask for the number in
    // the current case.
    int n = 0;
    for (const std::string& t : TextosCajas()) n += t.rfind("Exportado\n", 0) == 0 ? 1 : 0;
    return n - exportados_vistos_;
  }
  int exportados_vistos_ = 0;
  // Delivered straight to the tree and handled before the call returns, so the file and the boxes
  // can be checked at once. What the key does depends on the tree's current item.
  void Tecla(int tecla) {
    QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(vista_->Arbol(), &pulsa);
  }
  // For each listing, F2's of a KVE device and F3's of a PUQ one, on the
  // device of a session of its own, selected: `prueba` gets the key and the
  // file it writes.
  void CadaListado(const std::function<void(int tecla, const char* fichero)>& prueba) {
    const struct {
      const char* modelo;
      int tecla;
      const char* fichero;
    } casos[] = {{"AKVE3000", Qt::Key_F2, "003.ids"}, {"PUQ50000", Qt::Key_F3, "003.xls"}};
    for (const auto& c : casos) {
      SCOPED_TRACE(c.fichero);
      ASSERT_NE(Simula(c.modelo), nullptr);
      // The session just opened is the last top-level item, and its first child is the device
      // node, the one that exports.
      QTreeWidgetItem* sesion = vista_->Arbol()->topLevelItem(vista_->Arbol()->topLevelItemCount() - 1);
      vista_->Arbol()->setCurrentItem(sesion->child(0));
      prueba(c.tecla, c.fichero);
      // Both models sit at address 3, so the first session is closed before the second opens.
      EliminaSesion(CTreeCtrlEnum::DatoItem(sesion)->p_ses);
    }
  }
  std::unique_ptr<QSplitter> splitter_;
  CSessView* vista_ = nullptr;
};

// A Windows text line: Windows-1252, CR LF.
std::string W(const std::string& utf8) { return platform::Utf8ToCp1252(utf8) + "\r\n"; }

// The count is of the marks alone; the line end comes on top of it.
std::string Almohadillas(std::size_t n) { return std::string(n, '#') + "\r\n"; }

// The section of the listing that starts with its title line, up to the two
// empty lines that end it.
std::string Seccion(const std::string& fichero, const std::string& titulo) {
  // The title must fill the rest of its line, so the same words followed by other text do not
  // match. A missing section gives an empty string.
  const std::size_t i = fichero.find(titulo + "\r\n");
  if (i == std::string::npos) return {};
  // Three line ends in a row are the end of the last row and the two empty lines. The 6 bytes are
  // kept in the result, so a comparison also covers how the section closes. Without them the
  // section runs to the end of the file.
  const std::size_t f = fichero.find("\r\n\r\n\r\n", i);
  return fichero.substr(i, f == std::string::npos ? std::string::npos : f + 6 - i);
}

// Cuts at CR LF and drops any text after the last one. "a" followed by three line ends gives "a"
// and two empty lines, so a whole section counts its title, headings, rule and rows plus 2.
std::vector<std::string> Lineas(const std::string& seccion) {
  std::vector<std::string> l;
  std::size_t i = 0;
  for (std::size_t f = seccion.find("\r\n"); f != std::string::npos; f = seccion.find("\r\n", i)) {
    l.push_back(seccion.substr(i, f - i));
    i = f + 2;
  }
  return l;
}

TEST_F(PerfilExportado, F2WritesOnlyForSimulatedDevicesAndTellsThePath) {
  struct Caso {
    const char* modelo;
    TIPO_SESION tipo;
    bool escrito;
    bool vacio;
  };
  // Three outcomes: a listing with content, an empty file that is still told as exported, and
  // nothing at all for an emulated session.
  const Caso casos[] = {
      {"AKVE3000", SES_SIMULACION, true, false},
      {"PDVF1000", SES_SIMULACION, true, true},  // no listing for its kind: an empty file
      {"AKVE3000", SES_EMULACION, false, false},  // not built from its profile alone
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.modelo) + (c.tipo == SES_SIMULACION ? " simulated" : " emulated"));
    ASSERT_NE(Simula(c.modelo, c.tipo), nullptr);
    QTreeWidgetItem* sesion = vista_->Arbol()->topLevelItem(vista_->Arbol()->topLevelItemCount() - 1);

    // Only the device node exports.
    vista_->Arbol()->setCurrentItem(sesion);
    // The session node is current here, not its device, so the key must leave no file and no box
    // even for a model that can be listed.
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Exportados(), 0);
    EXPECT_FALSE(fs::exists(dir() / "003.ids"));

    vista_->Arbol()->setCurrentItem(sesion->child(0));
    Tecla(Qt::Key_F2);
    const fs::path ids = fs::path("003.ids");
    EXPECT_EQ(fs::exists(dir() / ids), c.escrito);
    EXPECT_EQ(Exportados(), c.escrito ? 1 : 0);
    if (c.escrito) {
      // The box names the file relative to the working directory of the test, while the file
      // itself is looked for in dir().
      EXPECT_EQ(TextosCajas().back(), "Exportado\n" + ids.string());
      EXPECT_EQ(Lee(dir() / ids).empty(), c.vacio);
    }
    EliminaSesion(CTreeCtrlEnum::DatoItem(sesion)->p_ses);
    // The next case writes the same name, so a file left here would make its check for no file
    // fail.
    fs::remove(dir() / ids);
    // Exportados already subtracts the boxes seen, so adding them back gives the full total. After
    // the first case the total is 1, and the second starts again from 0.
    exportados_vistos_ = Exportados() + exportados_vistos_;
  }
}

TEST_F(PerfilExportado, AFileThatCannotBeOpenedIsReportedAndNotToldAsExported) {
  LOGICAL_DEVICE* ld = Simula("AKVE3000");
  ASSERT_NE(ld, nullptr);
  // A directory with the listing's name makes the opening fail whatever permissions the test runs
  // with.
  fs::create_directory(dir() / "003.ids");  // not a file anyone can open for writing
  vista_->Arbol()->setCurrentItem(vista_->Arbol()->topLevelItem(0)->child(0));
  Tecla(Qt::Key_F2);
  EXPECT_EQ(Exportados(), 0);
  EXPECT_TRUE(fs::is_directory(dir() / "003.ids"));
}

// Either listing over a file its owner may not write: left as it was, not
// told as exported, and where a listing over a file it may write ends with
// "Exportado", the box says it may be read only, naming the file as
// "Exportado" would; nothing else changes.
TEST_F(PerfilExportado, AFileItsOwnerMayNotWriteIsSaidToBeReadOnly) {
  CadaListado([&](int tecla, const char* fichero) {
    // Clears the boxes first, so the two runs give lists that can be compared whole, including any
    // box that comes before the last one.
    auto exporta = [&] {
      host().Clear();
      Tecla(tecla);
      return TextosCajas();
    };
    std::vector<std::string> cajas = exporta();
    ASSERT_FALSE(cajas.empty());
    ASSERT_EQ(cajas.back(), std::string("Exportado\n") + fichero);
    // The successful run serves as the pattern for the failing one: the same boxes in the same
    // order, with only the last text replaced.
    cajas.back() = std::string("No se puede escribir en el fichero ") + fichero + "\n\t¿Es de solo lectura?";
    const std::string antes = Lee(dir() / fichero);
    ASSERT_EQ(::chmod((dir() / fichero).c_str(), 0444), 0);
    EXPECT_EQ(exporta(), cajas);
    EXPECT_EQ(Lee(dir() / fichero), antes);
    // The mode must still be 0444 after the attempt: a new file renamed over the old one could
    // keep the same bytes and yet lose it.
    EXPECT_EQ(prueba::LeeAtributos(dir() / fichero).modo, 0444u);
  });
}

// Either listing replaces the old file whole: a write failing part way
// leaves it whole; another hard link to the old file keeps the old bytes.
TEST_F(PerfilExportado, EitherListingReplacesTheOldFileWhole) {
  CadaListado([&](int tecla, const char* fichero) {
    prueba::CompruebaSustitucionEntera(dir() / fichero, [&] { Tecla(tecla); });
  });
}

TEST_F(PerfilExportado, KveListingSectionsByteForByte) {
  LOGICAL_DEVICE* ld = Simula("AKVE3000");
  ASSERT_NE(ld, nullptr);
  std::string ruta;
  ASSERT_TRUE(ExportaPerfilIds(ld, &ruta));
  const std::string f = Lee(dir() / ruta);
  // The first LF in the file must be the second byte of the first CR LF; a bare LF before it would
  // be found sooner. A file without line ends fails too.
  EXPECT_EQ(f.find("\n"), f.find("\r\n") + 1) << "CR LF line ends";

  const std::vector<std::string> ajustes = Lineas(Seccion(f, "[AJUSTES]"));
  ASSERT_GE(ajustes.size(), 5u);
  EXPECT_EQ(ajustes[1] + "\r\n",
            W("# Nombre                                        , Ident , Tipo                    , Unidades           "
              "     ,  Tam, NºTabs, Texto"));
  EXPECT_EQ(ajustes[2] + "\r\n", Almohadillas(162));
  EXPECT_EQ(ajustes[3] + "\r\n",
            W("SEL_UNID_I                                      , 0x0000, DDWORDENUM              ,                   "
              "      ,    4,      2, Ajustes\\Selectores de unidades\\Unidades de intensidad"));
  // A setting without tables counts one table; the texts are Windows-1252.
  EXPECT_NE(f.find(W("IAJSDIRSERIE                                    , 0x0010, DINT32                  ,              "
                     "           ,    4,      1, Ajustes\\Direcciones\\Puerto serie\\Dirección del equipo en el "
                     "puerto serie")),
            std::string::npos);
  EXPECT_EQ(ajustes.end()[-2], "");
  EXPECT_EQ(ajustes.end()[-1], "");

  const std::string medidas = Seccion(f, "[MEDIDAS]");
  // Compared as a whole, so an extra row or a changed order fails as well. Both measurements count
  // from 0x0000 again, independently of the settings' identifiers.
  EXPECT_EQ(medidas,
            W("[MEDIDAS]") +
                W("# Nombre                                        , Ident , Tipo                    , Unidades      "
                  "          ,  F.esc, Texto") +
                Almohadillas(162) +
                W("I_DIF_A                                         , 0x0000, TIPOFLOAT               , UNIDBIT       "
                  "          , 1.000000, Estado\\Medidas\\Intensidad diferencial A") +
                W("V_ALTA                                          , 0x0001, TIPOFLOAT               , UNIDGRUPO     "
                  "          , 1.000000, Estado\\Medidas\\Tensión del lado de alta") +
                "\r\n\r\n");
  // States have a sequence of identifiers of their own too, and neither type nor unit columns.
  EXPECT_EQ(Seccion(f, "[ESTADOS]"),
            W("[ESTADOS]") + W("# Nombre                                        , Ident , Texto") + Almohadillas(162) +
                W("DISP_87                                         , 0x0000, Estado\\Señales\\Disparo diferencial") +
                "\r\n\r\n");
}

TEST_F(PerfilExportado, XumListingKeepsItsModelWideHeaderAndProtocolColumns) {
  LOGICAL_DEVICE* ld = Simula("RQMA4000");
  ASSERT_NE(ld, nullptr);
  const std::size_t cajas = TextosCajas().size();
  std::string ruta;
  ASSERT_TRUE(ExportaPerfilIds(ld, &ruta));
  // Kinds outside the remote data table leave their columns empty, without a message.
  EXPECT_EQ(TextosCajas().size(), cajas);
  const std::string f = Lee(dir() / ruta);
  // Whatever stands before the settings section must be exactly the model section, with no empty
  // lines between the two.
  EXPECT_EQ(f.substr(0, f.find("[AJUSTES]")), W("[MODELO]") + W("RQMA4000 V:0.00.0,0xFFFF,0xFFFF,"));

  const std::vector<std::string> ajustes = Lineas(Seccion(f, "[AJUSTES]"));
  ASSERT_GE(ajustes.size(), 4u);
  EXPECT_EQ(ajustes[1] + "\r\n",
            W("# Nombre                                                    , Ident , TipoT           , Unidades      "
              "     ,   Tam,   NºTabs, AcronimoTxt                     ,TipoN   ,                                      "
              " Información Adicional,  Cto,Grp,Ord"));
  EXPECT_EQ(ajustes[2] + "\r\n", Almohadillas(245));
  // These rows are looked for anywhere in the file, with their line end included, so a row with
  // text added behind its last column does not match. Their places among the other rows are not
  // checked.
  const struct {
    const char* nombre;
    std::string fila;
  } filas[] = {
      {"unknown kind: empty type",
       W("RT_INTENSIDAD                                               , 0x0000,                 ,                    ,"
         "     0,        1, Relación de transformación de intensidad,       0,                                         "
         "    1, 10000, 1, 400, |001,001,000,| ")},
      {"boolean: its setting type, limits without accents",
       W("HAB_CONTROL                                                 , 0x0002, TIPOBOOL        ,                    ,"
         "     1,        1,               Control habilitado,       0,                                               "
         "     No, Si, 1, |001,001,002,| ")},
      {"logic inputs: bytes of their description",
       W("IAJSPOS02EDS                                                , 0x000d, TIPOUCHAR       ,                    ,"
         "    18,        1,   Entradas digitales posición 2,      55,                                               "
         "              , |255,255,255,| ")},
  };
  for (const auto& c : filas) {
    SCOPED_TRACE(c.nombre);
    EXPECT_NE(f.find(c.fila), std::string::npos);
  }
  EXPECT_EQ(f.find("IAJSMSUCESO"), std::string::npos) << "no event masks, no mask row";

  const std::vector<std::string> medidas = Lineas(Seccion(f, "[MEDIDAS]"));
  ASSERT_GE(medidas.size(), 4u);
  EXPECT_EQ(medidas[1] + "\r\n", W("# Nombre            , Ident ,TipoT            ,Unidades         ,   Factor,  "
                                   "AcroTexto              , byte  , bit   "));
  EXPECT_EQ(medidas[2] + "\r\n", Almohadillas(162));
  const std::vector<std::string> estados = Lineas(Seccion(f, "[ESTADOS]"));
  ASSERT_GE(estados.size(), 4u);
  EXPECT_EQ(estados[1] + "\r\n", W("# Nombre                                , Ident ,AcroTexto                        "
                                   "                           , byte  , bit   "));
  EXPECT_EQ(estados[2] + "\r\n", Almohadillas(162));
  // A state row ends with its place in the protocol data, here byte 72 and bit 0, under the
  // headings checked above.
  EXPECT_NE(f.find(W("EntradaDigitalFisica001Pos03            , 0x003e, Entrada 1                                     "
                     "              , |   72,   0, |")),
            std::string::npos);
}

// A hand-made KVE device: channel settings and measurements list once per
// unit, with consecutive identifiers; other kinds once.
TEST_F(PerfilExportado, ChannelAcronymsGiveOneRowPerUnit) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->tipo_equipo = TIPO_KVE;
  ld->n_tablas = 2;
  // The listing takes this name with its extension replaced, as the path checked below shows:
  // "sub/KVE.X" gives "sub/KVE.ids". The folder part is kept, so the test makes the folder before
  // exporting.
  prueba::Copia(ld->matricula_equipo, "sub/KVE.X");
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
  // The last argument says whether the setting has tables. With it the row counts the device's 2
  // tables, without it 1.
  prueba::AjusteFloat(ld, ld->p_grp_ajs, "UMBRALCH1", true);
  prueba::AjusteFloat(ld, ld->p_grp_ajs, "UMBRALKCH1", false);  // K before CH: not a channel
  // The group's list is prepared after its settings are added, so that it covers both of them; the
  // states below follow the same order.
  IniciaListaAgrAju(ld->p_grp_ajs);
  ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  prueba::Copia(ld->p_grp_est->texto_agr, "Estado");
  prueba::Copia(prueba::EstadoFloat(ld, ld->p_grp_est, "AngSecA")->texto, "Ángulo");
  prueba::EstadoFloat(ld, ld->p_grp_est, "MEDIDA");
  IniciaListaAgrEst(ld->p_grp_est);
  fs::create_directory(dir() / "sub");

  std::string ruta;
  ASSERT_TRUE(ExportaPerfilIds(ld, &ruta));
  EXPECT_EQ(ruta, "sub/KVE.ids");
  const std::vector<std::string> ajustes = Lineas(Seccion(Lee(dir() / ruta), "[AJUSTES]"));
  // Title, headings and rule, then three rows from two settings, then the two empty lines: 8.
  ASSERT_EQ(ajustes.size(), 8u);
  // 66 characters cover the name padded to 48, the identifier and the start of the type, with
  // their separators; 58 would stop right before the type.
  EXPECT_EQ(ajustes[3].substr(0, 66), "UMBRALCH1_A                                     , 0x0000, DFLOAT  ");
  EXPECT_NE(ajustes[3].find("UNID_AMPERIOS"), std::string::npos);
  EXPECT_EQ(ajustes[4].substr(0, 66), "UMBRALCH1_V                                     , 0x0001, DFLOAT  ");
  EXPECT_NE(ajustes[4].find("UNID_VOLTIOS"), std::string::npos);
  EXPECT_NE(ajustes[3].find(",      2, "), std::string::npos) << "its tables";
  // The channel setting used two identifiers, 0 and 1, so the next setting gets 2 although it is
  // only the second in the group.
  EXPECT_EQ(ajustes[5].substr(0, 58), "UMBRALKCH1                                      , 0x0002, ");
  EXPECT_NE(ajustes[5].find(",      1, "), std::string::npos);

  const std::vector<std::string> medidas = Lineas(Seccion(Lee(dir() / ruta), "[MEDIDAS]"));
  ASSERT_EQ(medidas.size(), 8u);
  // Both rows of the channel carry the same text and differ in the suffix of the name, the
  // identifier and the unit.
  EXPECT_EQ(medidas[3] + "\r\n", W("AngSecA_A                                       , 0x0000, TIPOFLOAT               , "
                                   "UNID_AMPERIOS           , 1.000000, Estado\\Ángulo"));
  EXPECT_EQ(medidas[4] + "\r\n", W("AngSecA_V                                       , 0x0001, TIPOFLOAT               , "
                                   "UNID_VOLTIOS            , 1.000000, Estado\\Ángulo"));
  EXPECT_EQ(medidas[5].substr(0, 58), "MEDIDA                                          , 0x0002, ");
  LiberaLD(ld);
}

// A hand-made XUM device on the protocol test profile: event-mask settings
// give no rows but one last mask row, the bit index follows a bits setting,
// and a state of option kind lists one row per option.
TEST_F(PerfilExportado, XumEventMasksBitsAndOptionStates) {
  // The test profile is changed in memory and written to the test's directory: the measurement's
  // conversion gives way to a list of three options, which the export must turn into three rows.
  std::string perfil = Lee(std::string(SETARA_DIR_DATOS) + "/pruebas/perfil_protocolo_p30.prp");
  const std::string medida = "\"EST_MEDIDA\",FLOAT,R32IEEESTD754,TPESNORMAL,2,1,0x0001,CONVERSIONMAGNITUD,\"\"";
  // The text to replace must be there: with a position of npos, replace would throw instead of
  // failing with a clear message.
  ASSERT_NE(perfil.find(medida), std::string::npos);
  perfil.replace(perfil.find(medida), medida.size(),
                 "\"EST_MEDIDA\",FLOAT,R32IEEESTD754,TPESNORMAL,2,1,0x0001,NULL,\"3,Abierto,Cerrado,Error\"");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the connection opens it.
  std::ofstream((dir() / "perfil.prp").string(), std::ios::binary) << perfil;

  SESION_INT ses_int;
  ses_int.tipo = SES_SIMULACION;
  PAR_EQ equipo;
  prueba::Copia(equipo.nombre, "001.XUM");
  LISTA_PAR_EQ equipos{&equipo};
  ses_int.p_equipos = &equipos;
  ASSERT_TRUE(AbreConexionP30(&ses_int, &equipo, (dir() / "perfil.prp").c_str(), 16385, 2, 2049, 4, 0, nullptr, 0,
                              nullptr));
  // The session and the equipment live on the stack and are only lent to the device, which decides
  // the order of the cleanup after the export.
  SESION_EXT ses{};
  ses.p_ses_int = &ses_int;

  LOGICAL_DEVICE* ld = CreaLD();
  ld->tipo_equipo = TIPO_XUM;
  ld->p_ses = &ses;
  prueba::Copia(ld->clave_LD, "001.XUM");
  prueba::Copia(ld->matricula_equipo, "XUM.1");
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  // Sixteen settings of the same acronym stand for sixteen event bits. They must not appear as
  // rows; together they become the final mask row of 2 bytes.
  for (int i = 0; i < 16; ++i) prueba::Ajuste(ld, ld->p_grp_ajs, "HAB_SUC_REGISTRO", DBOOL, false);
  prueba::Ajuste(ld, ld->p_grp_ajs, "AJ_BOL", DBOOL, false);
  prueba::Ajuste(ld, ld->p_grp_ajs, "AJ_BS16", DBITS, false);
  IniciaListaAgrAju(ld->p_grp_ajs);
  ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  NODO_ESTADO* opciones = prueba::EstadoFloat(ld, ld->p_grp_est, "EST_MEDIDA");
  // Made as a float and turned into an option state before the list is prepared, so the export
  // finds it with its final kind.
  opciones->tipo_est = EBIT_TEXTO;
  prueba::Copia(opciones->texto, "Posición");
  IniciaListaAgrEst(ld->p_grp_est);

  std::string ruta;
  const bool escrito = ExportaPerfilIds(ld, &ruta);
  // The connection is closed and the device detached from the local session before it is freed.
  // The result is checked only after that, so a failed export does not leave the connection open.
  CierraConexionP30(&ses_int, &equipo);
  ld->p_ses = nullptr;
  LiberaLD(ld);
  ASSERT_TRUE(escrito);
  const std::string f = Lee(dir() / ruta);

  const std::vector<std::string> ajustes = Lineas(Seccion(f, "[AJUSTES]"));
  // Two settings and the mask row, with three lines above and two below, make 8. Had the sixteen
  // event settings been listed, there would be many more.
  ASSERT_EQ(ajustes.size(), 8u) << f;
  EXPECT_EQ(ajustes[3].substr(0, 78), "AJ_BOL                                                      , 0x0000, TIPOBOOL");
  // A boolean takes its setting type as number.
  EXPECT_NE(ajustes[3].find(",       0,  "), std::string::npos) << ajustes[3];
  // The boolean's place has three numbers; the bits setting below has a fourth, its bit index,
  // here -01.
  EXPECT_NE(ajustes[3].find("|001,000,003,| "), std::string::npos) << ajustes[3];
  EXPECT_EQ(ajustes[4].substr(0, 81), "AJ_BS16                                                     , 0x0001, TIPOMASCARA");
  EXPECT_NE(ajustes[4].find(",    16, "), std::string::npos) << "two bytes of bits: " << ajustes[4];
  EXPECT_NE(ajustes[4].find("|001,000,010,-01,| "), std::string::npos) << ajustes[4];
  // The mask row comes last and takes the next free identifier, 2, after the two real settings.
  // The whole line is compared, as it matches no setting of the tree by itself.
  EXPECT_EQ(ajustes[5] + "\r\n",
            W("IAJSMSUCESO                                                 , 0x0002, TIPOMASCARA     , UNID_NULA   "
              "       ,     2,        1,                                X,      55,                                     "
              "                       X, |255,255,255,000,| "));

  const std::vector<std::string> estados = Lineas(Seccion(f, "[ESTADOS]"));
  // One state gives three rows, one for each option of the changed profile, so the section again
  // has 8 lines.
  ASSERT_EQ(estados.size(), 8u) << f;
  const char* nombres[] = {"EST_MEDIDA", "EST_MEDIDA2", "EST_MEDIDA3"};
  for (int i = 0; i < 3; ++i) {
    // The first option keeps the state's name and the others add 2 and 3. The identifiers run 0,
    // 1, 2, while the text, byte and bit are the same in the three rows.
    EXPECT_EQ(estados[static_cast<std::size_t>(3 + i)] + "\r\n",
              W(Formato("%-40s, 0x%04x, %-60s, |%5d, %3d, |", nombres[i], i, "Posición", 1, 1)));
  }
}

// F3: the annex of HAZ and PUQ models, only on simulated devices; every
// other kind, a live session or another node writes nothing and tells nothing.
TEST_F(PerfilExportado, F3WritesTheAnnexOnlyForSimulatedHazAndPuqDevices) {
  struct Caso {
    const char* modelo;
    TIPO_SESION tipo;
    bool escrito;
  };
  // Two kinds have an annex; the other two cases change one thing each, the model or the kind of
  // session, and must leave neither file nor box.
  const Caso casos[] = {
      {"WUD21000", SES_SIMULACION, true},
      {"PUQ50000", SES_SIMULACION, true},
      {"AKVE3000", SES_SIMULACION, false},
      {"PUQ50000", SES_EMULACION, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.modelo) + (c.tipo == SES_SIMULACION ? " simulated" : " emulated"));
    ASSERT_NE(Simula(c.modelo, c.tipo), nullptr);
    QTreeWidgetItem* sesion = vista_->Arbol()->topLevelItem(vista_->Arbol()->topLevelItemCount() - 1);
    const fs::path xls = fs::path("003.xls");

    vista_->Arbol()->setCurrentItem(sesion);
    // As with F2, the session node itself exports nothing, even when its device would.
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Exportados(), 0);
    EXPECT_FALSE(fs::exists(dir() / xls));

    vista_->Arbol()->setCurrentItem(sesion->child(0));
    Tecla(Qt::Key_F3);
    EXPECT_EQ(fs::exists(dir() / xls), c.escrito);
    EXPECT_EQ(Exportados(), c.escrito ? 1 : 0);
    if (c.escrito) {
      EXPECT_EQ(TextosCajas().back(), "Exportado\n" + xls.string());
      EXPECT_FALSE(fs::exists(dir() / "003.ids")) << "F3 writes the annex alone";
    }
    EliminaSesion(CTreeCtrlEnum::DatoItem(sesion)->p_ses);
    fs::remove(dir() / xls);
    // Raises the number of boxes seen to the current total, so the next case counts from 0.
    exportados_vistos_ = Exportados() + exportados_vistos_;
  }
}

TEST_F(PerfilExportado, AnAnnexThatCannotBeOpenedIsReportedAndNotToldAsExported) {
  ASSERT_NE(Simula("PUQ50000"), nullptr);
  fs::create_directory(dir() / "003.xls");
  vista_->Arbol()->setCurrentItem(vista_->Arbol()->topLevelItem(0)->child(0));
  // Taken after the session opens, so the box expected below can only come from the key.
  const std::size_t cajas = TextosCajas().size();
  Tecla(Qt::Key_F3);
  EXPECT_EQ(Exportados(), 0);
  ASSERT_GT(TextosCajas().size(), cajas);
  // The last box must name the condition that failed, which tells the failed opening apart from
  // other messages.
  EXPECT_NE(TextosCajas().back().find("fp != NULL"), std::string::npos) << TextosCajas().back();
  EXPECT_TRUE(fs::is_directory(dir() / "003.xls"));
}

// A UTF-8 text with LF line ends as the annex writes it: Windows-1252, CR LF.
std::string Windows(const std::string& utf8) {
  // The input must not hold CR already, or its line ends would get two. The result is converted to
  // Windows-1252 only once the line ends are in place.
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return platform::Utf8ToCp1252(crlf);
}

// The whole annex of the sample models, dated by the caller, against the
// texts kept beside the samples. PUQ50000 shows the device's own data between
// its states (alarm word, analog signal count and numbers), places of its
// settings group that no setting names, a state listed before the tree's
// order and the options of magnitude and signal settings; WUD21000 a state
// image without gaps and a free place in a group with tables.
TEST_F(PerfilExportado, AnnexOfTheSampleModelsByteForByte) {
  // A fixed moment passed to the export makes the date line predictable. The expected text is made
  // with local time, so the test does not depend on the machine's time zone as long as both sides
  // use the same one.
  const std::time_t ahora = 1797000000;
  std::tm local{};
  localtime_r(&ahora, &local);
  char fecha[32] = {};
  std::strftime(fecha, sizeof fecha, "%d/%m/%y %H:%M:%S", &local);
  for (const char* modelo : {"PUQ50000", "WUD21000"}) {
    SCOPED_TRACE(modelo);
    LOGICAL_DEVICE* ld = Simula(modelo);
    ASSERT_NE(ld, nullptr);
    // Counted after the session has opened, so that boxes from the opening itself are not blamed
    // on the export.
    const std::size_t cajas = TextosCajas().size();
    std::string ruta;
    ASSERT_TRUE(ExportaPerfilXls(ld, &ruta, ahora));
    EXPECT_EQ(ruta, "003.xls");
    EXPECT_EQ(TextosCajas().size(), cajas) << "no message but the caller's";
    const std::string f = Lee(dir() / ruta);
    const std::string esperado = Lee(fs::path(SETARA_DIR_DATOS) / "pruebas" / (std::string("anexo_") + modelo + ".txt"));
    // Lee gives an empty string for a missing file; this stops the test there instead of showing
    // the whole annex as a difference.
    ASSERT_FALSE(esperado.empty());
    // The kept text has no date, so the date line is put in front of it before the conversion. The
    // comparison is of the whole file, byte for byte.
    EXPECT_EQ(f, Windows(std::string(fecha) + "\n" + esperado));
    if (std::string(modelo) == "WUD21000") {
      EXPECT_EQ(f.find("ALARMAS"), std::string::npos);
      // The words are converted first because the annex is in Windows-1252: searched for in UTF-8,
      // the accented letter would never match and the check would pass whatever the file held.
      EXPECT_EQ(f.find(platform::Utf8ToCp1252("Número SAs")), std::string::npos);
    }
    // Both models use address 3 and the same file name, so the session is closed before the next
    // model opens.
    EliminaSesion(ld->p_ses);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
