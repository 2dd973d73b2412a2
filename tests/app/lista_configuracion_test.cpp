// The configuration panel on the offscreen platform: its rows and buttons,
// the cells it shows, the refusals by access level, the language manager
// run through the program's control against a stand-in script, and, against
// the test relay playing a PUQ50000, the first display, the curve read, the
// configuration send that closes the session and the curve send that keeps
// it open.

#include "views/records/lista_configuracion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "widgets/dialogo_tipo.h"
#include "app/herramientas_config.h"
#include "widgets/tipo_ops_dlg.h"
#include "widgets/titulo_tip.h"
#include "app/idiomas.h"
#include "core/TarsyCfg.h"
#include "core/comunes_ficheros.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "platform/key_state.h"
#include "profiles/gestor_procome.h"
#include "sessions/envios_equipo.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/views/paneles_prueba.h"

namespace fs = std::filesystem;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kFalsos = kDatos + "/../tests/support/herramientas/";
const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

struct BorraLD {
  void operator()(LOGICAL_DEVICE* p) const { LiberaLD(p); }
};
using LD = std::unique_ptr<LOGICAL_DEVICE, BorraLD>;

template <std::size_t N>
void Pon(char (&campo)[N], const std::string& texto) {
  std::snprintf(campo, N, "%s", texto.c_str());
}

void Ejecutable(const std::string& origen, const fs::path& destino) {
  fs::create_directories(destino.parent_path());
  fs::copy_file(origen, destino, fs::copy_options::overwrite_existing);
  fs::permissions(destino, fs::perms::owner_all);
}

// The sample language index (English 9, Spanish 10) with English current.
void CargaIndice(TarsyCfg& cfg) {
  prueba::EscribeWindows(cfg.GetPathIdiomas(),
                         "00.00\n2\n"
                         "9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n"
                         "10, 0, \"Español\", \"entorno_es.txt\", \"datos_es.txt\"\n");
  for (const char* f : {"entorno_en.txt", "entorno_es.txt"}) prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / f, "0\n");
  cfg.SetIdioma(9);
  ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), false));
}

class ListaConfiguracion : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    CargaIndice(cfg());
    if (HasFatalFailure()) return;
    ld_.reset(CreaLD());
    ld_->id_language_nuevo = -1;
    ld_->allow_config_upload = true;
    ld_->tipo_equipo = TIPO_PUQ;
    Pon(ld_->matricula_equipo, "VANTOR\\PUQ50000");
    Pon(ld_->path_language_nuevo_validado, (dir() / "miidioma.idb").string());
  }
  void TearDown() override {
    FijaHerramientas(nullptr);
    FijaLmCallCtrl(nullptr);
    lm_.reset();
    ld_.reset();
    PruebaQt::TearDown();
  }
  void Flags(bool cfg, bool crv, bool idm) {
    ld_->contempla_configuracion = cfg;
    ld_->contempla_curvadeusuario = crv;
    ld_->contempla_idiomas = idm;
  }
  std::unique_ptr<CConfigListCtrl> Lista() { return std::make_unique<CConfigListCtrl>(&vista_, ld_.get()); }
  void Selecciona(CConfigListCtrl* l, int32_t tipo) {
    for (int i = 0; i < static_cast<int>(l->Filas().size()); ++i) {
      if (l->Filas()[static_cast<std::size_t>(i)].tipo == tipo) l->setCurrentItem(l->topLevelItem(i));
    }
  }
  // The language manager is the stand-in script, started by the program's
  // control.
  fs::path GestorFalso() {
    const fs::path gestor = dir() / "lm" / "lingotool.sh";
    Ejecutable(kFalsos + "lingotool_falso.sh", gestor);
    lm_ = std::make_unique<lmCallCtrl>(gestor.c_str());
    FijaLmCallCtrl(lm_.get());
    FijaHerramientas(&herramientas_);
    return gestor.parent_path();
  }

  prueba::VistaPrueba vista_;
  LD ld_;
  HerramientasPrograma herramientas_;
  std::unique_ptr<lmCallCtrl> lm_;
};

// Rows, their last-row flags and the buttons each kind of row brings.
TEST_F(ListaConfiguracion, RowsAndButtons) {
  struct Caso {
    bool cfg, crv, idm;
    int filas;
  };
  for (const Caso& c : {Caso{true, true, true, 3}, Caso{false, false, true, 1}, Caso{true, false, false, 1},
                        Caso{true, true, false, 2}}) {
    SCOPED_TRACE(testing::Message() << c.cfg << c.crv << c.idm);
    Flags(c.cfg, c.crv, c.idm);
    auto l = Lista();
    ASSERT_EQ(l->topLevelItemCount(), c.filas);
    ASSERT_EQ(static_cast<int>(l->Filas().size()), c.filas);
    for (int i = 0; i < c.filas; ++i) EXPECT_EQ(l->Filas()[static_cast<std::size_t>(i)].ultima, i == c.filas - 1);
    EXPECT_EQ(l->BotonValidarConfiguracion() != nullptr, c.cfg);
    EXPECT_EQ(l->BotonEditarConfiguracion() != nullptr, c.cfg);
    EXPECT_EQ(l->BotonValidarIdiomas() != nullptr, c.idm);
    EXPECT_EQ(l->BotonEditarIdiomas() != nullptr, c.idm);
    if (c.cfg) {
      EXPECT_FALSE(l->BotonValidarConfiguracion()->isVisibleTo(l.get()));
      EXPECT_TRUE(l->BotonEditarConfiguracion()->isVisibleTo(l.get()));
      // Editar takes the last 60 pixels of the new-value cell.
      const QRect r = l->BotonEditarConfiguracion()->geometry();
      EXPECT_EQ(r.width(), 60);
      EXPECT_EQ(r.right() + 1, l->header()->sectionViewportPosition(2) + l->header()->sectionSize(2));
    }
    if (c.idm) {
      EXPECT_FALSE(l->BotonValidarIdiomas()->isVisibleTo(l.get()));
      EXPECT_TRUE(l->BotonEditarIdiomas()->geometry().isEmpty());
    }
    EXPECT_EQ(l->currentItem(), l->topLevelItem(0));
  }
}

// The log tool's buttons follow the new configuration: none chosen lets
// only Editar work; a compact file and a ".cfp" without the tool's block
// leave both off.
TEST_F(ListaConfiguracion, ConfigurationButtonsFollowTheNewFile) {
  Flags(true, false, false);
  struct Caso {
    const char* nombre;
    std::string path;
    bool editar, validar;
  };
  const std::string cpt = (dir() / "NUEVA.CPT").string();
  fs::copy_file(kDatos + "/../fuzz/corpus/compacto/PDVF1000_deflate.cpt", cpt);
  const Caso casos[] = {
      {"none", "", true, false},
      {"compact", cpt, false, false},
      {"with the block", kDatos + "/configs/CFG_PUQ50000.cfp", true, true},
      {"without the block", kDatos + "/configs/CFG_LPDF7200.cfp", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ld_->hay_cfp_cpt_nuevo = false;
    if (!c.path.empty()) PonConfiguracionNueva(ld_.get(), c.path);
    auto l = Lista();
    EXPECT_EQ(l->BotonEditarConfiguracion()->isEnabled(), c.editar);
    EXPECT_EQ(l->BotonValidarConfiguracion()->isEnabled(), c.validar);
  }
}

// A choice made in the cell: the installed choice gives the file, the
// buttons follow it and the view hears of it.
TEST_F(ListaConfiguracion, ChoosingAConfigurationInTheCell) {
  Flags(true, false, true);
  const std::string cfp = kDatos + "/configs/CFG_PUQ50000.cfp";
  FijaEleccionConfiguracion([&](const ELECCION_CONFIGURACION&, std::string* path) {
    *path = cfp;
    return true;
  });
  auto l = Lista();
  vista_.mensajes.clear();
  ld_->cfp_validado = true;
  l->OnClickCelda(0, 2);
  FijaEleccionConfiguracion(nullptr);
  EXPECT_TRUE(ld_->hay_cfp_cpt_nuevo);
  EXPECT_FALSE(ld_->cfp_validado);
  EXPECT_EQ(l->TextoCelda(0, 2), "CFG_PUQ50000, 1.10, 7");
  EXPECT_TRUE(l->BotonValidarConfiguracion()->isEnabled());
  EXPECT_EQ(vista_.Cuenta(WM_CONFIGURACION_ELEGIDA), 1);

  // Uploads not allowed: a beep and nothing chosen.
  ld_->allow_config_upload = false;
  ld_->hay_cfp_cpt_nuevo = false;
  l->OnClickCelda(0, 2);
  EXPECT_EQ(host().beeps(), 1);
  EXPECT_FALSE(ld_->hay_cfp_cpt_nuevo);

  // The language: the options over the cell, the current one first offered.
  std::vector<std::pair<int, std::string>> ofrecidos;
  int actual = 0;
  CConfigListCtrl::FijaEleccionIdioma([&](const std::vector<std::pair<int, std::string>>& v, int a, const QRect&) {
    ofrecidos = v;
    actual = a;
    return 10;
  });
  ld_->idioma_validado = true;
  l->OnClickCelda(1, 2);
  CConfigListCtrl::FijaEleccionIdioma(nullptr);
  EXPECT_EQ(ofrecidos, (std::vector<std::pair<int, std::string>>{{9, "English"}, {10, "Español"}}));
  EXPECT_EQ(actual, 9);
  EXPECT_EQ(ld_->id_language_nuevo, 10);
  EXPECT_FALSE(ld_->idioma_validado);
}

// The language through the options popup over the cell: the id chosen comes
// back whole; Esc keeps the device's language; a language not in the list
// opens the popup with nothing selected.
TEST_F(ListaConfiguracion, TheLanguageIsChosenInTheOptionsPopup) {
  prueba::EscribeWindows(cfg().GetPathIdiomas(),
                         "00.00\n3\n"
                         "9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n"
                         "10, 0, \"Español\", \"entorno_es.txt\", \"datos_es.txt\"\n"
                         "3082, 0, \"Español (internacional)\", \"entorno_es.txt\", \"datos_es.txt\"\n");
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
  Flags(false, false, true);
  auto l = Lista();
  auto elige = [&](int indice, Qt::Key tecla) {
    int seleccion = -2;
    QStringList textos;
    QTimer::singleShot(0, [&, indice, tecla] {
      auto* d = dynamic_cast<CTIPO_OPSDialog*>(VentanaDialogoAbierto());
      ASSERT_NE(d, nullptr);
      seleccion = d->Combo()->currentIndex();
      for (int i = 0; i < d->Combo()->count(); ++i) textos << d->Combo()->itemText(i);
      if (indice >= 0) d->Combo()->setCurrentIndex(indice);
      QTest::keyClick(d->Combo(), tecla);
    });
    l->OnClickCelda(0, 2);
    return std::make_pair(seleccion, textos);
  };
  // None set: the first offered.
  auto [seleccion, textos] = elige(2, Qt::Key_Return);
  EXPECT_EQ(seleccion, 0);
  EXPECT_EQ(textos, (QStringList{"English", "Español", "Español (internacional)"}));
  EXPECT_EQ(ld_->id_language_nuevo, 3082);
  std::tie(seleccion, textos) = elige(0, Qt::Key_Escape);
  EXPECT_EQ(seleccion, 2);
  EXPECT_EQ(ld_->id_language_nuevo, 3082);
  ld_->id_language_nuevo = 7;
  std::tie(seleccion, textos) = elige(-1, Qt::Key_Escape);
  EXPECT_EQ(seleccion, -1);
  EXPECT_EQ(ld_->id_language_nuevo, 7);
}

// What each cell shows, and the header click with the special keys that
// switches every list between identities and paths.
TEST_F(ListaConfiguracion, CellsAndTheDescriptiveSwitch) {
  Flags(true, false, true);
  PonConfiguracionNueva(ld_.get(), kDatos + "/configs/CFG_PUQ50000.cfp");
  ld_->id_language_nuevo = 10;
  auto l = Lista();
  auto otra = Lista();
  EXPECT_EQ(l->TextoCelda(0, 0), "Configuración");
  EXPECT_EQ(l->TextoCelda(1, 0), "Idiomas");
  EXPECT_EQ(l->TextoCelda(0, 1), "");
  EXPECT_EQ(l->TextoCelda(1, 1), "");
  EXPECT_EQ(l->TextoCelda(0, 2), "CFG_PUQ50000, 1.10, 7");
  EXPECT_EQ(l->TextoCelda(1, 2), "Español");
  l->OnColumnClick(1);  // no keys: nothing
  EXPECT_EQ(otra->TextoCelda(1, 2), "Español");
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kControl, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kAlt, true);
  l->OnColumnClick(1);
  platform::DefaultKeyState().ReleaseAll();
  EXPECT_EQ(otra->TextoCelda(0, 2), kDatos + "/configs/CFG_PUQ50000.cfp");
  EXPECT_EQ(otra->TextoCelda(1, 2), "id_language_nuevo=10");
  TextosDescriptivosConfig() = true;
}

// A curve file of the other form is refused; only the folder is kept.
TEST_F(ListaConfiguracion, CurveOfTheWrongFormIsRefused) {
  Flags(false, true, false);
  auto l = Lista();
  host().QueueOpenFilesAnswer({{kDatos + "/curves", "CURVA_SEF_USUARIO.crv"}});
  l->OnClickCelda(0, 2);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(),
            "Formato de fichero de curva " + kDatos + "/curves/CURVA_SEF_USUARIO.crv no válido");
  EXPECT_FALSE(ld_->hay_crv_nuevo);
  EXPECT_EQ(std::string(cfg().GetPathCrvs()), kDatos + "/curves/");
  // The point form fits the device.
  host().Clear();
  host().QueueOpenFilesAnswer({{kDatos + "/curves", "CURVA_HAZ_USUARIO.crv"}});
  l->OnClickCelda(0, 2);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_TRUE(ld_->hay_crv_nuevo);
  EXPECT_EQ(std::string(ld_->curva_nueva.path), kDatos + "/curves/CURVA_HAZ_USUARIO.crv");
}

// The tip of a value cell: the file of the configuration or the curve; the
// language row has none, and a device that takes no configuration shows an
// empty one.
TEST_F(ListaConfiguracion, TipsOfTheValueCells) {
  Flags(true, false, true);
  PonConfiguracionNueva(ld_.get(), kDatos + "/configs/CFG_PUQ50000.cfp");
  ld_->id_language_nuevo = 9;
  auto l = Lista();
  l->resize(700, 200);
  auto tip = [&](int fila, int columna) {
    const QRect r = l->visualRect(l->model()->index(fila, columna));
    QHelpEvent e(QEvent::ToolTip, r.center(), l->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(l->viewport(), &e);
    const char* t = l->TextoTooltip();
    return t != nullptr ? std::string(t) : std::string("<ninguno>");
  };
  EXPECT_EQ(tip(0, 2), kDatos + "/configs/CFG_PUQ50000.cfp");
  EXPECT_EQ(tip(0, 1), "<ninguno>");  // no current configuration
  EXPECT_EQ(tip(1, 2), "<ninguno>");
  ld_->allow_config_upload = false;
  EXPECT_EQ(tip(0, 2), "");
}

struct CasoTituloTip {
  const char* nombre;
  int columna;
  int ancho;     // of the column; 0: wide enough for the text past the buttons
  bool visible;
  int desp;      // where the tip starts, from the cell's left edge
};

// The whole text of a clipped cell over it; the buttons of the new
// configuration cell do not count as room for the text.
TEST_F(ListaConfiguracion, TitleTipsOfClippedCells) {
  Flags(true, false, true);
  PonConfiguracionNueva(ld_.get(), kDatos + "/configs/CFG_PUQ50000.cfp");
  auto l = Lista();
  l->resize(900, 200);
  l->show();
  QWidget* ventana = l->window();
  ventana->resize(1000, 300);
  ventana->show();
  ventana->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
  l->setFocus();
  const QFontMetrics medidas(l->viewport()->font());
  const int ancho_nuevo = medidas.horizontalAdvance(QString::fromStdString(l->TextoCelda(0, 2)));
  const int alto = l->visualRect(l->model()->index(0, 0)).height();
  const CasoTituloTip casos[] = {
      {"nuevo cortado", 2, 200, true, 1},
      {"nuevo cabe junto a los botones", 2, 0, false, 0},
      {"nuevo sin sitio tras los botones", 2, 100, false, 0},
      {"actual sin valor", 1, 40, false, 0},
      {"nombre cortado", 0, 2 * alto + 10, true, 2 * alto - 1},
      {"nombre sin sitio tras la imagen", 0, 2 * alto - 1, false, 0},
  };
  for (const CasoTituloTip& c : casos) {
    l->setColumnWidth(c.columna, c.ancho != 0 ? c.ancho : 120 + 2 + ancho_nuevo + 3 + 4);
    const QRect r = l->visualRect(l->model()->index(0, c.columna));
    const QPoint punto(r.left() + 3, r.center().y());
    QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), QPointF(l->viewport()->mapToGlobal(punto)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(l->viewport(), &mueve);
    CTitleTip* tip = l->TituloTip();
    EXPECT_EQ(tip->isVisible(), c.visible) << c.nombre;
    if (!tip->isVisible()) continue;
    EXPECT_EQ(tip->Texto().toStdString(), l->TextoCelda(0, c.columna)) << c.nombre;
    EXPECT_EQ(tip->x(), l->viewport()->mapToGlobal(r.topLeft()).x() + c.desp) << c.nombre;
    QTest::keyClick(l.get(), Qt::Key_Escape);
    EXPECT_FALSE(tip->isVisible()) << c.nombre;
  }
}

// Commands refused for the user's access level: the level's text and
// nothing else.
TEST_F(ListaConfiguracion, RefusalsByAccessLevel) {
  Flags(true, true, true);
  ld_->hay_crv_nuevo = true;
  ld_->hay_cfp_cpt_nuevo = true;
  ld_->id_language_nuevo = 9;
  struct Caso {
    const char* nombre;
    int32_t tipo;
    int32_t nivel;
    void (CConfigListCtrl::*orden)();
    const char* requerido;
  };
  const Caso casos[] = {
      {"curve read", T_CURVA_USUARIO, 0, &CConfigListCtrl::OnPedir, "Se requiere nivel de acceso de Lectura."},
      {"language read", T_IDIOMA, 0, &CConfigListCtrl::OnPedir, "Se requiere nivel de acceso de Lectura."},
      {"first display", T_IDIOMA, 0, &CConfigListCtrl::OnLeeConfiguracionEquipo,
       "Se requiere nivel de acceso de Lectura."},
      {"curve send", T_CURVA_USUARIO, NIVEL_CONSULTA, &CConfigListCtrl::OnEnviar,
       "Se requiere nivel de acceso de Consultas y Modificaciones."},
      {"configuration send", T_CONFIGURACION, NIVEL_MODIFICACION, &CConfigListCtrl::OnEnviar,
       "Se requiere nivel de acceso Total."},
      {"language send", T_IDIOMA, NIVEL_MODIFICACION, &CConfigListCtrl::OnEnviar,
       "Se requiere nivel de acceso Total."},
  };
  auto l = Lista();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    FijaUsuarioActual(USUARIO{"Usuario", {}, c.nivel});
    Selecciona(l.get(), c.tipo);
    (l.get()->*c.orden)();
    ASSERT_EQ(TextosCajas().size(), 1u);
    EXPECT_EQ(TextosCajas()[0], std::string("No tiene permiso para realizar esta operación.\n") + c.requerido);
  }
}

// Commands with nothing to act on.
TEST_F(ListaConfiguracion, NothingChosen) {
  Flags(true, true, true);
  FijaUsuarioActual(USUARIO{"Total", {}, NIVEL_TOTAL});
  auto l = Lista();
  struct Caso {
    int32_t tipo;
    void (CConfigListCtrl::*orden)();
    const char* caja;
  };
  const Caso casos[] = {
      {T_CONFIGURACION, &CConfigListCtrl::OnEnviar, "Seleccione configuración a enviar"},
      {T_CURVA_USUARIO, &CConfigListCtrl::OnEnviar, "Seleccione curva a enviar"},
      {T_IDIOMA, &CConfigListCtrl::OnEnviar, "Seleccione idioma a enviar"},
      {T_CONFIGURACION, &CConfigListCtrl::OnExportar, "Seleccione configuración a exportar"},
      {T_IDIOMA, &CConfigListCtrl::OnExportar, "Seleccione idioma a exportar"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caja);
    host().Clear();
    Selecciona(l.get(), c.tipo);
    (l.get()->*c.orden)();
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.caja});
  }
  // No row selected at all.
  l->clearSelection();
  host().Clear();
  l->OnEnviar();
  l->OnPedir();
  l->OnExportar();
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"Seleccione Configuración/Curva/Idioma",
                                                     "Seleccione Configuración o Curva",
                                                     "Seleccione Configuración/Curva/Idioma"}));
  EXPECT_EQ(l->TextoComandoEnviar(), "???");
  EXPECT_EQ(l->TextoComandoPedir(), "...");
  // A compact file is saved already; a ".cfp" without the tool's block cannot
  // be checked: both only beep.
  const std::string cpt = (dir() / "NUEVA.CPT").string();
  fs::copy_file(kDatos + "/../fuzz/corpus/compacto/PDVF1000_deflate.cpt", cpt);
  for (const std::string& path : {cpt, kDatos + "/configs/CFG_LPDF7200.cfp"}) {
    host().Clear();
    PonConfiguracionNueva(ld_.get(), path);
    Selecciona(l.get(), T_CONFIGURACION);
    l->OnExportar();
    EXPECT_EQ(host().beeps(), 1) << path;
    EXPECT_TRUE(TextosCajas().empty()) << path;
  }
}

// The send and request tips follow the selected row.
TEST_F(ListaConfiguracion, CommandTexts) {
  Flags(true, true, true);
  auto l = Lista();
  const std::pair<int32_t, std::pair<const char*, const char*>> casos[] = {
      {T_CONFIGURACION, {"Enviar Configuración", "..."}},
      {T_CURVA_USUARIO, {"Enviar Curva", "Pedir Curva"}},
      {T_IDIOMA, {"Enviar Idioma", "..."}},
  };
  for (const auto& [tipo, textos] : casos) {
    Selecciona(l.get(), tipo);
    EXPECT_EQ(l->TextoComandoEnviar(), textos.first);
    EXPECT_EQ(l->TextoComandoPedir(), textos.second);
  }
}

// The language manager through the program's control: pieces 1 to 7 as
// arguments, the validated file decides, the edit shows the developer's
// warning.
TEST_F(ListaConfiguracion, LanguageManagerRuns) {
  Flags(false, false, true);
  const fs::path lm = GestorFalso();
  prueba::EscribeFichero(cfg().GetPathFicheroIni(), "[LINGOTOOL]\r\ncodigo=4242\r\n");
  ld_->HmiCharSupport = 1;
  auto l = Lista();

  // No language chosen.
  l->OnCommand(l->BotonValidarIdiomas());
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Debe seleccionar un idioma en Nuevo valor"});

  ld_->id_language_nuevo = 10;
  const std::string indice = cfg().GetPathIdiomas();
  // The manager wrote nothing: not validated.
  host().Clear();
  EXPECT_TRUE(l->OnCommand(l->BotonValidarIdiomas()));
  EXPECT_FALSE(ld_->idioma_validado);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se ha validado el idioma"});
  EXPECT_EQ(prueba::LeeFichero(lm / "argumentos_lm.txt"), "-c\n4242\n-e\n" + indice +
                                                              "\n-p\n\\PUQ50000\n-f\nmiidioma.idb\n-i\nEnglish\n-ct\n1\n"
                                                              "Español\n");
  // It wrote the file: validated.
  host().Clear();
  prueba::EscribeFichero(lm / "salida_lm.txt", ld_->path_language_nuevo_validado);
  EXPECT_TRUE(l->OnCommand(l->BotonValidarIdiomas()));
  EXPECT_TRUE(ld_->idioma_validado);
  EXPECT_TRUE(TextosCajas().empty());

  // The edit run is not waited for.
  host().Clear();
  fs::remove(lm / "argumentos_lm.txt");
  EXPECT_TRUE(l->OnCommand(l->BotonEditarIdiomas()));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(TextosCajas()[0].rfind("So you are a developer!", 0), 0u);
  for (int i = 0; i < 100 && !fs::exists(lm / "argumentos_lm.txt"); ++i) prueba::ProcesaEventos(), usleep(20000);
  EXPECT_EQ(prueba::LeeFichero(lm / "argumentos_lm.txt"),
            "-c\n4242\n-e\n" + indice + "\n-p\n\\PUQ50000\n-i\nEnglish\n-gv\n0x5196\nEspañol\n");

  // A manager that does not start.
  host().Clear();
  FijaLmCallCtrl(nullptr);
  EXPECT_TRUE(l->OnCommand(l->BotonValidarIdiomas()));
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "No se ejecuta Lingotool");
  EXPECT_FALSE(ld_->idioma_validado);
}

// Editar with the special keys runs the check instead.
TEST_F(ListaConfiguracion, EditWithSpecialKeysChecks) {
  Flags(true, false, false);
  Ejecutable(kFalsos + "brimwell_falso.sh", cfg().GetExeBrimwell());
  const std::string cfp = (dir() / "CFG_PUQ50000.cfp").string();
  fs::copy_file(kDatos + "/configs/CFG_PUQ50000.cfp", cfp);
  PonConfiguracionNueva(ld_.get(), cfp);
  auto l = Lista();
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kControl, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, true);
  platform::DefaultKeyState().SetHeld(platform::ModifierKey::kAlt, true);
  EXPECT_TRUE(l->OnCommand(l->BotonEditarConfiguracion()));
  platform::DefaultKeyState().ReleaseAll();
  const fs::path carpeta = fs::path(cfg().GetExeBrimwell()).parent_path();
  EXPECT_EQ(prueba::LeeFichero(carpeta / "argumentos.txt"), "VANTORSOFT\nbrimwell3\nc\n");
  EXPECT_TRUE(ld_->cfp_validado);
  EXPECT_TRUE(fs::exists(ld_->path_cfp_compilado));
  EXPECT_EQ(host().cursors_pushed(), std::vector<int>{277});
  EXPECT_EQ(host().cursor_depth(), 0);
  EXPECT_FALSE(l->OnCommand(nullptr));
}

// ---- against the test relay -------------------------------------------------------

// Takes the session notices: the session made and its end.
class AvisosConCierre : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    if (id == WM_SESION_ELIMINADA && reinterpret_cast<SESION_EXT*>(w) == ses) ses = nullptr;
    return 0;
  }
  SESION_EXT* ses = nullptr;
};

// A PUQ50000 with all three rows on the relay, opened from the sample
// installation as the open dialog opens it.
class ListaConfiguracionEnVivo : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CargaIndice(cfg_->cfg());
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    TablaPerfiles().Anade("PUQ50000********", (kPerfiles + "PUQ50000.prp").c_str(), "PUQ50000", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_PUQ50000_1.10_7", (kDatos + "/configs/CFG_PUQ50000.cfp").c_str(),
                                 "CFG_PUQ50000_1.10_7", 0, 0, 0);
    RegistraVentanaNotificaciones(avisos_.Create());
    platform::SetMainWindow(marco_.Create());
    FijaUsuarioActual(USUARIO{"Total", {}, NIVEL_TOTAL});
    Ejecutable(kFalsos + "brimwell_falso.sh", cfg_->cfg().GetExeBrimwell());
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + kDatos + "/rele/configuracion_PUQ50000.txt"));
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    ASSERT_NE(ses, nullptr) << Cajas();
    CreaSesion(ses, path.string().c_str(), 0);
    ASSERT_NE(avisos_.ses, nullptr);
    ASSERT_EQ(avisos_.ses->p_lds->size(), 1u);
    ld_ = avisos_.ses->p_lds->front();
    ASSERT_EQ(ld_->tipo_equipo, TIPO_PUQ);
    ASSERT_TRUE(ld_->contempla_configuracion && ld_->contempla_curvadeusuario && ld_->contempla_idiomas);
    rele_->Registro();
    host().Clear();
    lista_ = std::make_unique<CConfigListCtrl>(&vista_, ld_);
  }
  void TearDown() override {
    lista_.reset();
    if (avisos_.ses != nullptr) EliminaSesion(avisos_.ses);
    avisos_.Destroy();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    ReiniciaUsuarios();
    ReiniciaTraductor();
    PruebaGestorEnVivo::TearDown();
  }
  std::vector<uint8_t> Estado(const std::string& consulta) {
    const std::string r = rele_->Pregunta("estado 1 " + consulta);
    EXPECT_EQ(r.rfind("ESTADO", 0), 0u) << consulta << ": " << r;
    if (r.size() <= 7 || r == "ESTADO -") return {};
    return prueba::Bytes(r.substr(7));
  }
  std::string Ordenes() { return rele_->Pregunta("estado 1 ordenes"); }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  void Selecciona(int32_t tipo) {
    for (int i = 0; i < static_cast<int>(lista_->Filas().size()); ++i) {
      if (lista_->Filas()[static_cast<std::size_t>(i)].tipo == tipo) lista_->setCurrentItem(lista_->topLevelItem(i));
    }
  }
  static std::string Texto(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

  std::unique_ptr<prueba::ReleProceso> rele_;
  AvisosConCierre avisos_;
  prueba::VentanaRegistro marco_;
  prueba::VistaPrueba vista_;
  LOGICAL_DEVICE* ld_ = nullptr;
  std::unique_ptr<CConfigListCtrl> lista_;
};

// The first display reads the device's language and presets it as the new
// one.
TEST_F(ListaConfiguracionEnVivo, FirstDisplayPresetsTheLanguage) {
  platform::PostWindowMessage(lista_->handle(), WM_LEE_CONFIGURACION_PANEL, 0, 0);
  prueba::DespachaCola();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_TRUE(ld_->idiomas_pedidos);
  EXPECT_TRUE(ld_->hay_idioma_actual);
  EXPECT_EQ(ld_->id_language_nuevo, 9);
  EXPECT_EQ(lista_->TextoCelda(2, 1), "English, 1.05");
  EXPECT_EQ(lista_->TextoCelda(2, 2), "English");
}

// "Pedir" on the curve row reads the curve's identity and, the curve being
// unknown here, its file into the place the user names.
TEST_F(ListaConfiguracionEnVivo, PedirReadsTheCurve) {
  const std::string destino = (dir() / "leida.crv").string();
  host().QueueSaveFileAnswer(destino);
  Selecciona(T_CURVA_USUARIO);
  lista_->OnPedir();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_TRUE(ld_->hay_crv_actual);
  EXPECT_STREQ(ld_->curva_actual.identificador, "CURVA_PUQ_01");
  EXPECT_EQ(lista_->TextoCelda(1, 1), "CURVA_PUQ_01, 3, 123456789ABCDE");
  EXPECT_EQ(prueba::LeeFichero(destino), prueba::LeeFichero(kDatos + "/curves/CURVA_HAZ_USUARIO.crv"));
}

// A ".cfp" whose check fails sends nothing; once checked, both blocks reach
// the device as written, the order to take them follows, and the session
// closes with the left pane shown.
TEST_F(ListaConfiguracionEnVivo, ValidatedConfigurationIsSentAndTheSessionCloses) {
  const std::string cfp = (dir() / "CFG_PUQ50000.cfp").string();
  fs::copy_file(kDatos + "/configs/CFG_PUQ50000.cfp", cfp);
  PonConfiguracionNueva(ld_, cfp);
  Selecciona(T_CONFIGURACION);
  const fs::path carpeta = fs::path(cfg_->cfg().GetExeBrimwell()).parent_path();

  prueba::EscribeFichero(carpeta / "modo.txt", "codigo");
  lista_->OnEnviar();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Error en la línea 7 del perfil"});
  EXPECT_TRUE(rele_->Registro().empty());
  ASSERT_NE(avisos_.ses, nullptr);

  host().Clear();
  prueba::EscribeFichero(carpeta / "modo.txt", "ok");
  lista_->OnEnviar();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(avisos_.ses, nullptr) << "the session is closed";
  const std::string compilado = prueba::LeeFichero(DirectorioTrabajo() + kFicheroCompilado);
  const std::string comprimido = prueba::LeeFichero(DirectorioTrabajo() + kFicheroComprimido);
  ASSERT_FALSE(compilado.empty());
  EXPECT_NE(compilado.find("compilado por la herramienta"), std::string::npos);
  EXPECT_EQ(Texto(Estado("recibido 11")), compilado);
  EXPECT_EQ(Texto(Estado("recibido 12")), comprimido);
  EXPECT_EQ(Ordenes(), "ESTADO 120/166/2");
  EXPECT_EQ(marco_.Cuenta(WM_PANELES_VISIBLES), 1);
  EXPECT_EQ(marco_.Cuenta(WM_ALTERNA_PANEL_IZQUIERDO), 1);
}

// A compact file made for another model, or damaged, sends nothing: its
// reason in a box, no frame of a transfer or an order at the relay, and the
// session stays. The device's own compact file, whole, is sent.
TEST_F(ListaConfiguracionEnVivo, CompactFileNotForTheDeviceOrDamagedIsNotSent) {
  const std::string propio = prueba::LeeFichero(kDatos + "/pruebas/sclmerge/CFG_PUQ50000.cpt");
  std::string danado = propio;
  danado[danado.size() - 200] = static_cast<char>(danado[danado.size() - 200] ^ 0xFF);  // inside the archive
  const std::string otro = prueba::LeeFichero(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt");
  struct Caso {
    const char* nombre;
    const std::string& bytes;
    const char* caja;
  };
  const Caso casos[] = {
      {"another model", otro, "no es para este equipo: Modelo no coincidente(LPDF72000F010203;"},
      {"damaged", danado, "dañado: "},
  };
  const std::string cpt = (dir() / "NUEVA.cpt").string();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero(cpt, c.bytes);
    PonConfiguracionNueva(ld_, cpt);
    Selecciona(T_CONFIGURACION);
    host().Clear();
    lista_->OnEnviar();
    ASSERT_EQ(TextosCajas().size(), 1u) << Cajas();
    EXPECT_NE(TextosCajas()[0].find("Fichero compacto " + cpt + " "), std::string::npos) << Cajas();
    EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos) << Cajas();
    EXPECT_TRUE(rele_->Registro().empty());
    EXPECT_TRUE(Estado("recibido 11").empty());
    EXPECT_TRUE(Estado("recibido 12").empty());
    EXPECT_EQ(Ordenes(), "ESTADO ");
    ASSERT_NE(avisos_.ses, nullptr) << "the session stays";
  }

  prueba::EscribeFichero(cpt, propio);
  PonConfiguracionNueva(ld_, cpt);
  host().Clear();
  lista_->OnEnviar();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(Texto(Estado("recibido 11")), prueba::LeeFichero(DirectorioTrabajo() + kFicheroCompilado));
  EXPECT_EQ(Texto(Estado("recibido 12")), prueba::LeeFichero(DirectorioTrabajo() + kFicheroComprimido));
  EXPECT_EQ(Ordenes(), "ESTADO 120/166/2");
}

// A new curve chosen in its cell is sent whole; the session stays.
TEST_F(ListaConfiguracionEnVivo, CurveSendKeepsTheSessionOpen) {
  const std::string crv = kDatos + "/curves/CURVA_HAZ_USUARIO.crv";
  host().QueueOpenFilesAnswer({{kDatos + "/curves", "CURVA_HAZ_USUARIO.crv"}});
  lista_->OnClickCelda(1, 2);
  ASSERT_TRUE(ld_->hay_crv_nuevo) << Cajas();
  EXPECT_EQ(lista_->TextoCelda(1, 2).rfind("Curva HAZ de usu", 0), 0u) << lista_->TextoCelda(1, 2);
  Selecciona(T_CURVA_USUARIO);
  lista_->OnEnviar();
  ASSERT_NE(avisos_.ses, nullptr);
  const std::string fichero = prueba::LeeFichero(crv);
  const uint32_t n = static_cast<uint32_t>(fichero.size());
  const std::string longitud = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                                static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
  EXPECT_EQ(Texto(Estado("recibido 14")), longitud + fichero);
  EXPECT_EQ(Ordenes(), "ESTADO ");
  EXPECT_EQ(ld_->status_comms, COMMS_BIEN);
}

// A language the manager has just validated reaches the device with the
// order to take it, and the session closes.
TEST_F(ListaConfiguracionEnVivo, CheckedLanguageIsSentAndTheSessionCloses) {
  const fs::path gestor = dir() / "lm" / "lingotool.sh";
  Ejecutable(kFalsos + "lingotool_falso.sh", gestor);
  lmCallCtrl lm(gestor.c_str());
  FijaLmCallCtrl(&lm);
  HerramientasPrograma herramientas;
  FijaHerramientas(&herramientas);
  const std::string validado = ld_->path_language_nuevo_validado;
  ASSERT_FALSE(validado.empty());
  prueba::EscribeFichero(gestor.parent_path() / "salida_lm.txt", validado);
  ld_->id_language_nuevo = 10;
  Selecciona(T_IDIOMA);
  lista_->OnEnviar();
  FijaHerramientas(nullptr);
  FijaLmCallCtrl(nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(avisos_.ses, nullptr) << "the session is closed";
  const std::string fichero = prueba::LeeFichero(validado);
  ASSERT_EQ(fichero, "idioma validado");
  EXPECT_EQ(Texto(Estado("recibido 15")), std::string("\x0F\0\0\0", 4) + fichero);
  EXPECT_EQ(Ordenes(), "ESTADO 120/167/2");
}

// A language whose check fails is not sent and the session stays.
TEST_F(ListaConfiguracionEnVivo, UncheckedLanguageIsNotSent) {
  ld_->id_language_nuevo = 9;
  Selecciona(T_IDIOMA);
  lista_->OnEnviar();  // no language manager: not checked
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().back(), "No se ejecuta Lingotool");
  EXPECT_TRUE(rele_->Registro().empty());
  EXPECT_NE(avisos_.ses, nullptr);
  EXPECT_EQ(ld_->status_comms, COMMS_BIEN);
}

}  // namespace
