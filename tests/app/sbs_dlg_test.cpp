// The installation chooser and editor offscreen: a new installation's
// start, the layout of each kind, the OK that keeps the dialog open, what
// the file gets, and the chooser's "Comunicar" on a typed name.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/cfg_sesion_dlg.h"
#include "app/sbs_dlg.h"
#include "comms/ajustes_tls.h"
#include "core/traductor.h"
#include "tests/app/prueba_qt.h"

namespace {

const std::vector<LineaModem> kLineas{{1234, "Modem USB"}, {99, "Modem interno"}};

class SbsQt : public prueba::PruebaQt {
 protected:
  std::string Path(const char* nombre) const { return (dir() / nombre).string(); }
  // The record the installations command gives the editor for a file.
  static INSTALACION_SBS Leido(const std::string& path, bool* nueva) {
    INSTALACION_SBS sbs;
    *nueva = !LeeFicheroSbs(&sbs, path);
    if (*nueva) PonValoresPorDefectoSbs(&sbs);
    return sbs;
  }
};

TEST_F(SbsQt, ANewInstallationStartsAsALocalLineWithDefaultTiming) {
  bool nueva = false;
  INSTALACION_SBS sbs = Leido(Path("no_existe.sbs"), &nueva);
  ASSERT_TRUE(nueva);
  CEdit_SbsDlg dlg(nullptr, &sbs, Path("no_existe.sbs"), nueva, kLineas);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Crear Subestación"));
  EXPECT_EQ(dlg.Combo(IDC_PROTOCOLO_SBS)->currentText(), QStringLiteral("PROCOME30"));
  EXPECT_EQ(dlg.Combo(IDC_TIPO_SBS)->currentText(), QStringLiteral("DIRECTA"));
  EXPECT_EQ(dlg.Combo(IDC_PUERTO_SBS)->currentText(), QStringLiteral("COM1"));
  EXPECT_EQ(dlg.Combo(IDC_VELOCIDAD_SBS)->currentText(), QStringLiteral("38400"));
  EXPECT_EQ(dlg.Combo(IDC_PARIDAD_SBS)->currentText(), QStringLiteral("Par"));
  EXPECT_EQ(dlg.Combo(IDC_DEFECTO_SBS)->currentData().toInt(), 1);
  EXPECT_EQ(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->text(), QStringLiteral("1200"));
  EXPECT_FALSE(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->isEnabled());
  EXPECT_FALSE(dlg.Edit(IDC_TELEFONO_SBS)->isEnabled());
  EXPECT_FALSE(dlg.Edit(IDC_IP_SBS)->isEnabled());
  EXPECT_EQ(dlg.Candado(), 0);

  INSTALACION_SBS otra;
  PonValoresPorDefectoSbs(&otra);
  CEdit_SbsDlg modifica(nullptr, &otra, Path("x.sbs"), false, kLineas);
  EXPECT_EQ(modifica.windowTitle(), QStringLiteral("Modificar Subestación"));
}

TEST_F(SbsQt, KindSwitchesForceTheirSpeedAndFraming) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  CEdit_SbsDlg dlg(nullptr, &sbs, Path("k.sbs"), true, kLineas);
  QComboBox* tipo = dlg.Combo(IDC_TIPO_SBS);
  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_MODEM)));
  EXPECT_EQ(dlg.Combo(IDC_VELOCIDAD_SBS)->currentText(), QStringLiteral("1200"));
  EXPECT_FALSE(dlg.Combo(IDC_VELOCIDAD_SBS)->isEnabled());
  EXPECT_TRUE(dlg.Edit(IDC_TELEFONO_SBS)->isEnabled());
  EXPECT_TRUE(dlg.Combo(IDC_LINEA_SBS)->isEnabled());
  // The modem's default timing follows from 1200 baud on a modem.
  EXPECT_EQ(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->text(), QStringLiteral("10000"));
  EXPECT_EQ(dlg.Edit(IDC_T_MENSAJE_SBS)->text(), QStringLiteral("7680"));

  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_LAN_TLS)));
  EXPECT_EQ(dlg.Combo(IDC_RED_SBS)->currentText(), QStringLiteral("Transparente"));
  EXPECT_FALSE(dlg.Combo(IDC_RED_SBS)->isEnabled());
  EXPECT_TRUE(dlg.Edit(IDC_T_NEGOCIACION_SBS)->isEnabled());
  EXPECT_FALSE(dlg.Combo(IDC_PUERTO_SBS)->isEnabled());
  EXPECT_EQ(dlg.Candado(), 2);

  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_LAN)));
  EXPECT_TRUE(dlg.Combo(IDC_RED_SBS)->isEnabled());
  EXPECT_FALSE(dlg.Edit(IDC_T_NEGOCIACION_SBS)->isEnabled());
  EXPECT_EQ(dlg.Candado(), 1);
}

TEST_F(SbsQt, WithoutModemLinesThereIsNoModemKind) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  CEdit_SbsDlg dlg(nullptr, &sbs, Path("n.sbs"), true, {});
  QStringList tipos;
  for (int i = 0; i < dlg.Combo(IDC_TIPO_SBS)->count(); ++i) tipos << dlg.Combo(IDC_TIPO_SBS)->itemText(i);
  EXPECT_EQ(tipos, (QStringList{"DIRECTA", "LAN", "LAN-TLS"}));
}

TEST_F(SbsQt, BlankTelephoneKeepsTheDialogOpenAndWritesNothing) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  const std::string path = Path("rtc.sbs");
  CEdit_SbsDlg dlg(nullptr, &sbs, path, true, kLineas);
  dlg.show();
  QComboBox* tipo = dlg.Combo(IDC_TIPO_SBS);
  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_MODEM)));
  dlg.Edit(IDC_TELEFONO_SBS)->setText(QStringLiteral("   "));
  dlg.OnOK();
  EXPECT_TRUE(CajaContiene("El texto no puede quedar en blanco"));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(dlg.focusWidget(), dlg.Edit(IDC_TELEFONO_SBS));

  // A retry count out of range selects the field's text.
  dlg.Edit(IDC_TELEFONO_SBS)->setText(QStringLiteral("600 123"));
  dlg.Combo(IDC_DEFECTO_SBS)->setCurrentIndex(0);
  dlg.Edit(IDC_N_REINTENTOS_SBS)->setText(QStringLiteral("11"));
  dlg.OnOK();
  EXPECT_TRUE(CajaContiene("Fuera de rango"));
  EXPECT_EQ(dlg.Edit(IDC_N_REINTENTOS_SBS)->selectedText(), QStringLiteral("11"));
  EXPECT_FALSE(std::filesystem::exists(path));

  dlg.Edit(IDC_N_REINTENTOS_SBS)->setText(QStringLiteral("4"));
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  INSTALACION_SBS leida;
  ASSERT_TRUE(LeeFicheroSbs(&leida, path));
  EXPECT_EQ(leida.datos_com.tipo_de_Comunicacion, COM_MODEM);
  EXPECT_STREQ(leida.datos_com.telefono, "600 123");
  EXPECT_EQ(leida.datos_com.n_reintentos, 4);
}

TEST_F(SbsQt, DefaultValuesYesWritesNoTimingWhateverTheEditsShowed) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  sbs.datos_com.timers_defecto = 0;
  sbs.datos_com.t_primer_caracter = 4321;
  const std::string path = Path("defecto.sbs");
  CEdit_SbsDlg dlg(nullptr, &sbs, path, false, kLineas);
  EXPECT_EQ(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->text(), QStringLiteral("4321"));
  EXPECT_TRUE(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->isEnabled());
  dlg.Combo(IDC_DEFECTO_SBS)->setCurrentIndex(1);
  EXPECT_FALSE(dlg.Edit(IDC_T_PRIMER_CARACTER_SBS)->isEnabled());
  dlg.Combo(IDC_VELOCIDAD_SBS)->setCurrentText(QStringLiteral("9600"));
  EXPECT_EQ(dlg.Edit(IDC_T_MENSAJE_SBS)->text(), QStringLiteral("320"));
  dlg.OnOK();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  const std::string texto = prueba::LeeFichero(path);
  EXPECT_NE(texto.find("# Default speed parameters"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("4321"), std::string::npos) << texto;
  EXPECT_EQ(sbs.datos_com.velocidad, 9600u);
}

// OK with the installation's name taken by a FIFO: nothing waits on it or
// replaces it, the dialog stays open, and the error box names the file and
// the reason in the user's language, in the error reporter's form.
TEST_F(SbsQt, OkOverAFifoNamesTheFileAndTheReasonAndKeepsTheDialogOpen) {
  const std::string path = Path("tubo.sbs");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  struct {
    bool ingles;
    std::string caja;
  } casos[] = {{false, path + ": no es un fichero regular, GetLastError=" + std::to_string(ENOTSUP)},
               {true, path + ": not a regular file, GetLastError=" + std::to_string(ENOTSUP)}};
  struct Restaura {
    ~Restaura() { ReiniciaTraductor(); }
  } restaura;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ingles);
    if (c.ingles) {
      ASSERT_GT(cfg().InstalaDatosPrograma((std::filesystem::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
      ASSERT_TRUE(cfg().PreparaDirectorios());
      cfg().SetIdioma(9);
      ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
    }
    host().Clear();
    INSTALACION_SBS sbs;
    PonValoresPorDefectoSbs(&sbs);
    CEdit_SbsDlg dlg(nullptr, &sbs, path, true, kLineas);
    dlg.show();
    dlg.OnOK();
    const std::vector<std::string> cajas = TextosCajas();
    EXPECT_NE(std::find(cajas.begin(), cajas.end(), c.caja), cajas.end()) << testing::PrintToString(cajas);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
}

// OK over a file its owner may not write, the installation or the side file
// of its TLS checks: that file stays as it was, the only box says it may be
// read only, and the dialog stays open with what the user typed.
TEST_F(SbsQt, OkOverAFileItsOwnerMayNotWriteSaysItIsReadOnlyAndKeepsTheDialogOpen) {
  const std::string tls = Path("tls.sbs");
  prueba::EscribeFichero(tls, prueba::LeeFichero(std::string(SETARA_DIR_DATOS) + "/instalaciones/lan_tls_rele.sbs"));
  prueba::EscribeFichero(RutaAjustesTls(tls), "[TLS]\r\nHuellaSHA256=" + std::string(64, 'a') + "\r\n");
  INSTALACION_SBS local;
  PonValoresPorDefectoSbs(&local);
  ASSERT_TRUE(EscribeFicheroSbs(&local, Path("local.sbs")));
  const struct {
    const char* nombre;
    std::string sbs;
    std::string protegido;
  } casos[] = {{"the installation", Path("local.sbs"), Path("local.sbs")},
               {"the TLS side file", tls, RutaAjustesTls(tls)}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    bool nueva = true;
    INSTALACION_SBS sbs = Leido(c.sbs, &nueva);
    ASSERT_FALSE(nueva);
    const std::string texto = sbs.texto_subestacion;
    const std::string antes = prueba::LeeFichero(c.protegido);
    ASSERT_EQ(::chmod(c.protegido.c_str(), 0444), 0);
    host().Clear();
    CEdit_SbsDlg dlg(nullptr, &sbs, c.sbs, false, kLineas);
    dlg.show();
    dlg.Edit(IDC_TEXTO_SBS)->setText(QStringLiteral("Otro"));
    dlg.OnOK();
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede escribir en el fichero " + c.protegido +
                                                       "\n\t¿Es de solo lectura?"});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(dlg.Edit(IDC_TEXTO_SBS)->text(), QStringLiteral("Otro"));
    EXPECT_EQ(std::string(sbs.texto_subestacion), texto);
    EXPECT_EQ(prueba::LeeFichero(c.protegido), antes);
    EXPECT_EQ(prueba::LeeAtributos(c.protegido).modo, 0444u);
  }
}

TEST_F(SbsQt, CancelLeavesRecordAndFileAsTheyWere) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  const std::string path = Path("c.sbs");
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, path));
  const std::string antes = prueba::LeeFichero(path);
  CEdit_SbsDlg dlg(nullptr, &sbs, path, false, kLineas);
  dlg.Edit(IDC_TEXTO_SBS)->setText(QStringLiteral("Otro"));
  dlg.reject();
  EXPECT_STREQ(sbs.texto_subestacion, "-");
  EXPECT_EQ(prueba::LeeFichero(path), antes);
}

TEST_F(SbsQt, APortThisComputerLacksIsKept) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  std::strcpy(sbs.datos_com.nombre_puerto, "COM40");
  const std::string path = Path("p.sbs");
  CEdit_SbsDlg dlg(nullptr, &sbs, path, false, kLineas, {"COM1", "COM2"});
  EXPECT_EQ(dlg.Combo(IDC_PUERTO_SBS)->currentText(), QStringLiteral("COM40"));
  dlg.OnOK();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_STREQ(sbs.datos_com.nombre_puerto, "COM40");
}

TEST_F(SbsQt, ChooserPreviewsAndCommunicatesOnTheSbsOfATypedName) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  std::strcpy(sbs.texto_subestacion, "Sur, barra 2");
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, Path("sur.sbs")));

  int resultado = 0;
  CElec_SbsDlg elec(&resultado, dir().string(), nullptr);
  EXPECT_EQ(resultado, ELEC_SBS_CANCELAR);
  ASSERT_EQ(elec.nameFilters().size(), 1);
  EXPECT_EQ(elec.nameFilters()[0], QStringLiteral("Instalaciones(*.sbs)"));  // the pattern once
  EXPECT_TRUE(elec.testOption(QFileDialog::DontUseNativeDialog));
  elec.OnCambioSeleccion(QString::fromStdString(Path("sur.sbs")));
  EXPECT_EQ(elec.ValorPath()->text().toStdString(), Path("sur.sbs"));
  EXPECT_TRUE(elec.VistaPrevia()->toPlainText().contains(QStringLiteral("Sur, barra 2")));

  elec.show();
  elec.selectFile(QStringLiteral("sur.txt"));
  elec.OnComunicar();
  EXPECT_EQ(resultado, ELEC_SBS_COMUNICAR);
  EXPECT_EQ(ObtenPathSbsDeDialogo(elec), Path("sur.sbs"));

  CElec_SbsDlg edita(&resultado, dir().string(), nullptr);
  edita.show();
  edita.selectFile(QStringLiteral("nueva"));
  edita.accept();
  EXPECT_EQ(resultado, ELEC_SBS_EDITAR);
  EXPECT_EQ(ObtenPathSbsDeDialogo(edita), Path("nueva.sbs"));
  edita.reject();
  EXPECT_EQ(resultado, ELEC_SBS_CANCELAR);
}

// With a home deep in folders the installations chooser opens within the
// screen: its buttons within reach, the installation's path wrapped to the
// dialog's width.
TEST_F(SbsQt, WithADeepHomeTheChooserFitsTheScreen) {
  std::string hondo = dir().string();
  while (hondo.size() < 200) hondo += "/carpeta_de_la_instalacion";
  const std::filesystem::path subestaciones = std::filesystem::path(hondo) / "Documents/Vantor/Setara/substations";
  std::filesystem::create_directories(subestaciones);
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  const std::string path = (subestaciones / "sur.sbs").string();
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, path));
  int resultado = 0;
  CElec_SbsDlg elec(&resultado, subestaciones.string(), nullptr);
  elec.show();
  elec.OnCambioSeleccion(QString::fromStdString(path));
  prueba::ProcesaEventos();
  prueba::DentroDePantalla(&elec, elec.ValorPath(), path);
}

// An installation's name typed, then "Comunicar" pressed with the mouse
// while the name's completion list is open: the press is not lost to the
// closing list. A name of a file opens the session dialog on it; a name of
// none (the substation's text) is told as an installation that does not
// exist.
TEST_F(SbsQt, ANameTypedAndComunicarPressedOpensTheInstallationOrSaysWhyNot) {
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  std::strcpy(sbs.texto_subestacion, "Sur, barra 2");
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, Path("sur.sbs")));
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, Path("norte.sbs")));
  ASSERT_TRUE(cfg().SetPathSbs(dir().c_str()));
  const struct {
    const char* tecleado;
    bool abre;
  } casos[] = {{"sur", true}, {"sur.sbs", true}, {"Sur, barra 2", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tecleado);
    host().Clear();
    bool abierto = false, sigue = false;
    prueba::ConModales(
        [&](QWidget* w) {
          // The session dialog on the installation, closed as it opens.
          if (dynamic_cast<CDlgCfgSes*>(w) != nullptr) abierto = true;
          auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
          if (elec == nullptr) {
            w->close();
            return;
          }
          // The folder listed, as the user sees it before typing.
          auto* lista = elec->findChild<QListView*>(QStringLiteral("listView"));
          for (int i = 0; i < 200 && lista != nullptr && lista->model()->rowCount(lista->rootIndex()) < 2; ++i) {
            QTest::qWait(10);
          }
          auto* nombre = elec->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          nombre->setFocus();
          QTest::keyClicks(nombre, QString::fromUtf8(c.tecleado));
          // Through the window, as a mouse presses: the open list sees it first.
          QTest::mouseClick(elec->windowHandle(), Qt::LeftButton, {},
                            elec->Comunicar()->mapTo(elec, elec->Comunicar()->rect().center()));
          for (int i = 0; i < 10; ++i) QApplication::processEvents();
          sigue = elec->isVisible();
          if (sigue) elec->reject();
        },
        [] { ComandoInstalaciones(nullptr); });
    EXPECT_FALSE(sigue) << "the chooser stayed open";
    EXPECT_EQ(abierto, c.abre);
    if (c.abre) {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    } else {
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La subestación elegida no existe"});
    }
  }
}

TEST_F(SbsQt, InstallationsCommandEditsANewFileAndComesBackToTheChooser) {
  const std::string path = Path("creada.sbs");
  std::vector<std::string> vistos;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
    if (elec == nullptr) return;
    vistos.push_back("chooser");
    elec->selectFile(QString::fromStdString(Path("creada.txt")));
    prueba::AlAbrirModal([&](QWidget* w2) {
      auto* edit = dynamic_cast<CEdit_SbsDlg*>(w2);
      if (edit == nullptr) return;
      vistos.push_back(edit->windowTitle().toStdString());
      edit->Edit(IDC_TEXTO_SBS)->setText(QStringLiteral("Creada"));
      prueba::AlAbrirModal([&](QWidget* w3) {
        if (auto* otra = dynamic_cast<CElec_SbsDlg*>(w3)) {
          vistos.push_back("chooser");
          otra->reject();
        }
      });
      edit->OnOK();
    });
    elec->accept();
  });
  ComandoInstalaciones(nullptr);
  EXPECT_EQ(vistos, (std::vector<std::string>{"chooser", "Crear Subestación", "chooser"}));
  INSTALACION_SBS leida;
  ASSERT_TRUE(LeeFicheroSbs(&leida, path));
  EXPECT_STREQ(leida.texto_subestacion, "Creada");
  EXPECT_EQ(leida.datos_com.tipo_de_Comunicacion, COM_RS232);
}

TEST_F(SbsQt, InstallationsCommandKeepsTheRecentListInStep) {
  const std::string guardada = Path("guardada.sbs");
  INSTALACION_SBS sbs;
  PonValoresPorDefectoSbs(&sbs);
  std::strcpy(sbs.texto_subestacion, "Antes");
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, guardada));
  LISTA_RECIENTES ultimos = ListaUltimasSbs(Path("sbs.ult"));
  ultimos.entradas = {{guardada, "Antes", 30}, {Path("nueva.sbs"), "Nueva", 20}, {Path("ida.sbs"), "Ida", 10}};

  // Edited and saved: the entry takes the new name and keeps its place.
  // Edited as a new installation: it leaves the list.
  // "Comunicar" on a file that went: string 438, and it leaves the list.
  struct Paso {
    const char* fichero;
    bool comunicar;
  };
  for (const Paso& paso : {Paso{"guardada.sbs", false}, Paso{"nueva.sbs", false}, Paso{"ida.sbs", true}}) {
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* elec = dynamic_cast<CElec_SbsDlg*>(w);
      if (elec == nullptr) return;
      elec->selectFile(QString::fromStdString(Path(paso.fichero)));
      if (paso.comunicar) {
        elec->OnComunicar();
        return;
      }
      prueba::AlAbrirModal([&](QWidget* w2) {
        if (auto* edit = dynamic_cast<CEdit_SbsDlg*>(w2)) {
          edit->Edit(IDC_TEXTO_SBS)->setText(QStringLiteral("Después"));
          prueba::AlAbrirModal([](QWidget* w3) {
            if (auto* otra = dynamic_cast<CElec_SbsDlg*>(w3)) otra->reject();
          });
          edit->OnOK();
        }
      });
      elec->accept();
    });
    ComandoInstalaciones(nullptr, &ultimos, [] { return int64_t{99}; });
  }
  ASSERT_EQ(ultimos.entradas.size(), 1u);
  EXPECT_EQ(ultimos.entradas[0].path, guardada);
  EXPECT_EQ(ultimos.entradas[0].nombre, "Después");
  EXPECT_EQ(ultimos.entradas[0].hora_uso, 30);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La subestación elegida no existe"});
}

// A LAN-TLS line's checks live in the installation's side file: the editor
// shows them (authority file, fingerprint, client certificate and key) only
// for that kind, refuses a fingerprint that is none, and writes what it
// shows back to the side file, where the line reads it.
TEST_F(SbsQt, TheTlsFieldsRoundTripThroughTheSideFile) {
  const std::string path = Path("tls.sbs");
  const std::string huella(64, 'a');
  const std::string huella_puntos = [&] {
    std::string h;
    for (int i = 0; i < 32; ++i) h += std::string(i > 0 ? ":" : "") + "AB";
    return h;
  }();
  prueba::EscribeFichero(path, prueba::LeeFichero(std::string(SETARA_DIR_DATOS) + "/instalaciones/lan_tls_rele.sbs"));
  prueba::EscribeFichero(RutaAjustesTls(path), "[TLS]\r\nCA=certs/ca.pem\r\nHuellaSHA256=" + huella +
                                                  "\r\nCertificado=cliente.pem\r\nClavePrivada=cliente.key\r\n");
  bool nueva = true;
  INSTALACION_SBS sbs = Leido(path, &nueva);
  ASSERT_FALSE(nueva);
  CEdit_SbsDlg dlg(nullptr, &sbs, path, nueva, kLineas);
  dlg.show();
  const int ids[] = {IDC_TLS_CA_SBS, IDC_TLS_HUELLA_SBS, IDC_TLS_CERTIFICADO_SBS, IDC_TLS_CLAVE_SBS};
  EXPECT_EQ(dlg.Edit(IDC_TLS_CA_SBS)->text().toStdString(), Path("certs/ca.pem"));
  // The fingerprint as the messages and openssl show it, and whole in its field.
  QLineEdit* campo_huella = dlg.Edit(IDC_TLS_HUELLA_SBS);
  std::string aa;
  for (int i = 0; i < 32; ++i) aa += std::string(i > 0 ? ":" : "") + "AA";
  EXPECT_EQ(campo_huella->text().toStdString(), aa);
  // The edit keeps its frame and 2 pixels each side of its text, and one for
  // the cursor.
  EXPECT_GE(campo_huella->contentsRect().width() - 2 * campo_huella->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) -
                campo_huella->textMargins().left() - campo_huella->textMargins().right() - 5,
            campo_huella->fontMetrics().horizontalAdvance(QString::fromStdString(HuellaConDosPuntos(std::string(64, 'd')))));
  EXPECT_EQ(dlg.Edit(IDC_TLS_CERTIFICADO_SBS)->text().toStdString(), Path("cliente.pem"));
  EXPECT_EQ(dlg.Edit(IDC_TLS_CLAVE_SBS)->text().toStdString(), Path("cliente.key"));
  for (int id : ids) EXPECT_TRUE(dlg.Edit(id)->isEnabled()) << id;
  // Another kind has no side file to show.
  QComboBox* tipo = dlg.Combo(IDC_TIPO_SBS);
  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_LAN)));
  for (int id : ids) EXPECT_FALSE(dlg.Edit(id)->isEnabled()) << id;
  tipo->setCurrentIndex(tipo->findData(static_cast<int>(COM_LAN_TLS)));

  // A fingerprint that is none keeps the dialog open and writes nothing.
  const std::string antes = prueba::LeeFichero(RutaAjustesTls(path));
  QTest::keyClicks(dlg.Edit(IDC_TLS_HUELLA_SBS), "zz");
  dlg.OnOK();
  EXPECT_TRUE(CajaContiene("Huella SHA-256 no válida"));
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_EQ(dlg.focusWidget(), dlg.Edit(IDC_TLS_HUELLA_SBS));
  EXPECT_EQ(prueba::LeeFichero(RutaAjustesTls(path)), antes);

  // What the user types is what the line reads; an emptied field is left out.
  dlg.Edit(IDC_TLS_HUELLA_SBS)->clear();
  QTest::keyClicks(dlg.Edit(IDC_TLS_HUELLA_SBS), QString::fromStdString(huella_puntos));
  dlg.Edit(IDC_TLS_CA_SBS)->clear();
  dlg.Edit(IDC_TLS_CERTIFICADO_SBS)->setText(QString::fromStdString(Path("otro.pem")));
  dlg.Edit(IDC_TLS_CLAVE_SBS)->setText(QString::fromStdString(Path("otro.key")));
  dlg.OnOK();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  INSTALACION_SBS leida;
  ASSERT_TRUE(LeeFicheroSbs(&leida, path));
  EXPECT_EQ(leida.datos_com.tipo_de_Comunicacion, COM_LAN_TLS);
  EXPECT_STREQ(leida.datos_com.tls_fichero_ca, "");
  std::string ab;
  for (int i = 0; i < 32; ++i) ab += "ab";
  EXPECT_EQ(std::string(leida.datos_com.tls_huella_sha256), ab);
  EXPECT_EQ(std::string(leida.datos_com.tls_certificado), Path("otro.pem"));
  EXPECT_EQ(std::string(leida.datos_com.tls_clave_privada), Path("otro.key"));
  EXPECT_EQ(std::string(leida.datos_com.tls_instalacion), path);

  // Opened again, the editor shows what was saved.
  CEdit_SbsDlg otra(nullptr, &leida, path, false, kLineas);
  EXPECT_EQ(otra.Edit(IDC_TLS_CA_SBS)->text(), QString());
  EXPECT_EQ(otra.Edit(IDC_TLS_CERTIFICADO_SBS)->text().toStdString(), Path("otro.pem"));
}

}  // namespace

