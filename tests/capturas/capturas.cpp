// Takes pictures of the login dialog, the users dialog, the dialog that
// saves a device's configuration, the choice of a configuration for a
// simulated device, the installation chooser and editor, the session-open
// dialogs, the lists of missing and invalid settings, the table choice, the
// unsaved-records question, the crash report dialog, the settings list read
// from the relay (both views, its tooltip and menu) and the main frame in the
// middle of a live transfer as the program shows them, for the documentation
// and for checking their look. Run under
// an X server (scripts/capturas.sh starts one); the folders of the program
// live under $SETARA_HOME.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/acerca_de_dlg.h"
#include "app/comando_oscilo_dlg.h"
#include "app/validar_dlg.h"
#include "app/ajustes_ausentes_dlg.h"
#include "app/ajustes_ficheros_dlg.h"
#include "app/ajustes_invalidos_dlg.h"
#include "app/arbol_sesiones.h"
#include "app/barra_estado.h"
#include "views/records/lista_estados.h"
#include "app/arranque.h"
#include "tests/capturas/barra_capturas.h"
#include "tests/capturas/bloques_capturas.h"
#include "tests/capturas/busqueda_capturas.h"
#include "tests/capturas/controles_capturas.h"
#include "tests/capturas/entradas_capturas.h"
#include "tests/capturas/oscilos_capturas.h"
#ifdef SETARA_CAPTURAS_RELE
#include "tests/capturas/caminos_capturas.h"
#include "tests/capturas/editores_capturas.h"
#include "tests/capturas/faltas_capturas.h"
#include "tests/capturas/lista_oscilos_capturas.h"
#include "tests/capturas/senial_capturas.h"
#include "tests/capturas/sinoptico_capturas.h"
#include "tests/capturas/sucesos_capturas.h"
#endif
#include "app/cfg_sesion_dlg.h"
#include "widgets/dibujo.h"
#include "app/eleccion_cfg_dlg.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/host_qt.h"
#include "app/impresion_ajustes.h"
#include "app/informe_fallo_dlg.h"
#include "app/parametros_exp_txt_dlg.h"
#include "widgets/recursos.h"
#include "app/registros_sin_salvar_dlg.h"
#include "app/sbs_dlg.h"
#include "app/usuarios_dlg.h"
#include "app/ventana_principal.h"
#include "app/ventana_traza.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "widgets/dlg_cancelar_qt.h"
#include "widgets/guarda_imagen.h"
#include "model/nodos.h"
#include "model/sesiones_ui.h"
#include "sessions/abre_sesion.h"
#include "sessions/lista_configuracion.h"
#include "core/InfoVersion.h"
#include "core/globales.h"
#include "core/TarsyCfg.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/carpetas_perfiles.h"
#include "sessions/peticiones_equipo.h"
#include "model/diferencias_ajuste.h"
#include "model/valores_ajuste.h"
#include "views/records/lista_datos_tabulados.h"
#include "views/records/lista_historicos.h"
#include "views/settings/paneles_ajustes.h"
#include "views/settings/lista_acciones.h"
#include "widgets/tipo_ops_dlg.h"
#include "model/tipos.h"
#ifdef SETARA_CAPTURAS_RELE
#include "comms/ajustes_tls.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/rele_cliente.h"
#endif

namespace {

void Espera(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window as shown, after `preparada`, when given, has run on it (a
// mouse move that opens a tip, say).
bool CapturaTras(QWidget* ventana, const std::string& fichero, const std::function<void()>& preparada) {
  ventana->move(24, 24);
  ventana->show();
  ventana->raise();
  ventana->activateWindow();
  Espera(600);
  if (preparada) {
    preparada();
    Espera(300);
  }
  const QRect marco = ventana->frameGeometry();
  QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0, marco.x(), marco.y(), marco.width(),
                                                                 marco.height());
  ventana->hide();
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

bool Captura(QWidget* ventana, const std::string& fichero) { return CapturaTras(ventana, fichero, {}); }

// Message boxes with long texts, as the program shows them: the print that
// no program opened (its page deep in the user's folders), an assertion with
// a long source and expression, and the crash report's box that says where
// the report is kept.
bool CapturasCajasLargas(const std::string& salida, const std::string& sufijo, const std::string& crash) {
  const std::string honda =
      std::string(crash) + "instalaciones/subestacion_norte_220kV/posicion_linea_L2_hacia_subestacion_sur/ajustes";
  // One translation at a time: the translator answers in one shared buffer.
  const std::string almacena = Traduce("El informe generado se almacena en el fichero");
  const std::string envio = Traduce("Si desea puede enviar este fichero más adelante a la siguiente dirección");
  // Settings a document has no value word for, as many as a large model
  // gives: a line of them far wider than the screen, and a list taller.
  std::string acronimos;
  for (int i = 0; i < 40; ++i) acronimos += (i > 0 ? ", " : "") + std::string("I51N_CURVA_") + std::to_string(i);
  std::string muchos;
  for (int i = 0; i < 900; ++i) muchos += (i > 0 ? ", " : "") + std::string("R79_CICLOS_") + std::to_string(i);
  const std::string no_admite = Traduce("El documento XML no admite el tipo de un ajuste");
  const std::string lista = Formato(TraduceFormato("Ajustes: %s"), acronimos.c_str());
  const std::string no_impresos =
      Formato(TraduceFormato("No se imprimen estos ajustes, porque el documento XML no admite su tipo: %s"),
              muchos.c_str());
  const std::pair<const char*, std::string> cajas[] = {
      {"ajustes_fuera_del_documento", no_admite + "\n" + lista},
      {"ajustes_no_impresos", no_impresos},
      {"imprimir_sin_programa",
       Formato(TraduceFormato("Ningún programa ha podido abrir el fichero para imprimir. El fichero está en %s"),
               (honda + "/LPDF7200_ajustes_impresos.html").c_str())},
      {"asercion_larga", Formato(TraduceFormato("tkMsgFILE%sLINE%d"), "files/registros_xml_exportacion.cpp", 1234) +
                             "\n" + Formato(TraduceFormato("\nAserción fallida: %s"),
                                            "encontrado_en_el_documento_la_seccion_de_registros_pedida == true")},
      {"informe_fallo_guardado",
       almacena + "\n" + honda + "/CRASHMELTRIX_261211_140312_214.ZIP\n\n" + envio + ": \n\tsoporte@vantor.example"},
  };
  bool ok = true;
  for (const auto& [nombre, texto] : cajas) {
    platform::MessageBoxRequest r;
    r.text = texto;
    r.caption = "Setara";
    r.style = MB_OK | MB_ICONWARNING;
    std::unique_ptr<QMessageBox> caja = CreaCajaMensaje(r);
    ok &= Captura(caja.get(), salida + "/caja_" + nombre + "_" + sufijo + ".png");
  }
  return ok;
}

// The save dialog is modal: it is taken while it waits, then cancelled.
bool CapturaGuardar(const std::string& carpeta, const std::string& fichero) {
  bool ok = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialogo = QApplication::activeModalWidget();
    if (dialogo == nullptr) return;
    ok = Captura(dialogo, fichero);
    QMetaObject::invokeMethod(dialogo, "reject", Qt::QueuedConnection);
  });
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.cfp)|*.cfp||";
  peticion.default_name = "CFG_LPDF7200_1.05_4660";
  peticion.initial_folder = carpeta;
  std::string elegido;
  UiHostQt host;
  host.AskSaveFile(peticion, &elegido);
  if (!ok) std::printf("FALLA %s\n", fichero.c_str());
  return ok;
}

// Two configurations of the device in the configurations folder, one made
// by each tool, registered as the start-up scan would.
void RegistraConfiguraciones(const std::string& carpeta) {
  TablaConfiguraciones().Vacia();
  for (const auto& [nombre, identidad, bloque_brimwell] :
       {std::tuple{"CFG_PDVF1000.cfp", "CFG_PDVF1000,1.05,4660", true},
        std::tuple{"CFG_PDVF1000_campo.cfp", "CFG_PDVF1000_CAMPO,1.00,17", false}}) {
    const std::string path = carpeta + nombre;
    if (FILE* f = platform::OpenRegularFileForWriting(path.c_str(), "wb")) {
      std::fprintf(f, "[{CFG_CABECERA]\r\nPDVF1000\r\nSetara\r\n%s\r\n[}CFG_CABECERA]\r\n", identidad);
      if (bloque_brimwell) std::fputs("[{CFG_BRIMWELL]\r\n[}CFG_BRIMWELL]\r\n", f);
      std::fclose(f);
    }
    std::string clave = identidad;
    for (char& c : clave) {
      if (c == ',') c = '_';
    }
    TablaConfiguraciones().Anade(clave.c_str(), path.c_str(), clave.c_str(), 0, 0, 0);
  }
}

USUARIO Usuario(const char* nombre, const char* codigo, int32_t nivel) {
  USUARIO u;
  u.nombre = nombre;
  u.codigo = CifraCodigo(codigo);
  u.nivel_acceso = nivel;
  return u;
}

// The session tree with an emulated LPDF7200, every node unfolded.
// An emulation session with the sample LPDF7200 at address 1.
bool AbreEmulacion(const char* modelo) {
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    if (std::string(TablaPerfiles().ObtenEntrada(i).nombre) == modelo) indices[1] = i;
  }
  return indices[1] != SIN_MODELO && AbreSesion(indices, SES_EMULACION, false);
}

bool AbreEmulacionLPDF7200() {
  return AbreEmulacion("LPDF7200");
}

// The session manager and the start-up scans, once.
void ArrancaGestor() {
  static bool gestor_iniciado = false;
  if (!gestor_iniciado) {
    ArrancaExploraciones();
    gestor_iniciado = true;
  }
}

bool CapturaArbol(const std::string& fichero) {
  ArrancaGestor();
  CSessView vista(nullptr);
  vista.setWindowTitle(QStringLiteral("Setara"));
  vista.resize(320, 700);
  RegistraVentanaNotificaciones(vista.handle());
  if (!AbreEmulacionLPDF7200()) {
    std::printf("FALLA %s\n", fichero.c_str());
    return false;
  }
  vista.Arbol()->expandAll();
  const bool ok = Captura(&vista, fichero);
  while (vista.Arbol()->topLevelItemCount() > 0) {
    EliminaSesion(CTreeCtrlEnum::DatoItem(vista.Arbol()->topLevelItem(0))->p_ses);
  }
  return ok;
}

// The settings files' dialogs of an emulated LPDF7200 as its commands ask
// them: the export on the XML filter, the import showing a settings file
// saved before, and the table choice of printing (dialog 268 in mode 1).
bool CapturasFicherosAjustes(const std::string& salida, const std::string& sufijo) {
  CSessView vista(nullptr);
  RegistraVentanaNotificaciones(vista.handle());
  if (!AbreEmulacionLPDF7200() || vista.Arbol()->topLevelItemCount() == 0) {
    std::printf("FALLA %s/exportar_ajustes_%s.png\n", salida.c_str(), sufijo.c_str());
    return false;
  }
  SESION_EXT* p_ses = CTreeCtrlEnum::DatoItem(vista.Arbol()->topLevelItem(0))->p_ses;
  LOGICAL_DEVICE* ld = p_ses->p_lds->front();
  ld->cur_tab = std::min(1, std::max(ld->n_tablas - 1, 0));
  const std::string carpeta = ObtenTarsyCfg()->GetPathSets();
  std::filesystem::create_directories(carpeta);
  const std::string nombre = NombreExportaAjustes(Campo(ld->ident_cabecera), "20261213_101500", nullptr);
  if (FILE* f = platform::OpenRegularFileForWriting((carpeta + nombre + ".xml").c_str(), "wb")) {
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vantor_Settings>\n  <model>LPDF7200</model>\n"
                    "  <setting id=\"GEN_LONGITUD\">\n    <stable index=\"0\">\n      <value>42.5</value>\n"
                    "    </stable>\n  </setting>\n</vantor_Settings>\n");
    std::fclose(f);
  }
  bool ok = true;
  platform::SettingsExportRequest exporta;
  exporta.filter = FiltroExportaAjustes(false);
  exporta.default_name = nombre;
  exporta.initial_folder = carpeta;
  exporta.table_count = ld->n_tablas;
  exporta.current_table = ld->cur_tab;
  exporta.fileset_allowed = ld->con_fileset;
  CElec_AJS_exp_Dlg exportar(nullptr, exporta);
  ok &= Captura(&exportar, salida + "/exportar_ajustes_" + sufijo + ".png");

  platform::SettingsImportRequest importa;
  importa.filter = kFiltroImportaAjustes;
  importa.initial_folder = carpeta;
  importa.table_count = ld->n_tablas;
  importa.current_table = ld->cur_tab;
  CElec_AJS_imp_Dlg importar(nullptr, importa);
  importar.selectFile(QString::fromStdString(nombre + ".xml"));
  importar.OnFileNameChange();
  ok &= Captura(&importar, salida + "/importar_ajustes_" + sufijo + ".png");

  platform::DefaultValuesRequest imprime;
  imprime.table_count = ld->n_tablas;
  imprime.current_table = ld->cur_tab;
  imprime.mode = kModoImprimirAjustes;
  CElecTablasDlg imprimir(nullptr, imprime);
  ok &= Captura(&imprimir, salida + "/imprimir_ajustes_" + sufijo + ".png");

  while (vista.Arbol()->topLevelItemCount() > 0) {
    EliminaSesion(CTreeCtrlEnum::DatoItem(vista.Arbol()->topLevelItem(0))->p_ses);
  }
  return ok;
}

// The record lists' export dialog as the events list asks it, in the data
// folder beside an events document saved before.
bool CapturaExportaRegistros(const std::string& salida, const std::string& sufijo) {
  const std::string carpeta = ObtenTarsyCfg()->GetPathData();
  std::filesystem::create_directories(carpeta);
  const std::string nombre = NombreExportaAjustes("001-LPDF7200", "20261213_101500", nullptr);
  if (FILE* f = platform::OpenRegularFileForWriting((std::filesystem::path(carpeta) / (nombre + ".xml")).string(), "wb")) {
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vantor_Settings>\n  <events>\n"
                    "    <event num=\"1201\">\n      <time>2026-12-13T10:14:59.120</time>\n    </event>\n"
                    "  </events>\n</vantor_Settings>\n");
    std::fclose(f);
  }
  platform::RecordsExportRequest peticion;
  peticion.filter = "XML|*.xml|XLS|*.xls|SQL|*.sql||";
  peticion.default_name = nombre;
  peticion.initial_folder = carpeta;
  CElec_regs_exp_Dlg dialogo(nullptr, peticion);
  dialogo.selectFile(QString::fromStdString(nombre + ".xml"));
  dialogo.OnFileNameChange();
  return Captura(&dialogo, salida + "/exportar_registros_" + sufijo + ".png");
}

#ifdef SETARA_CAPTURAS_RELE
// The test relay playing the live session's LPDF7200 at address 1 on TLS,
// and a copy of the sample installation aimed at it with its TLS settings;
// the installation's path, empty when the relay did not start.
std::string PreparaReleTls(prueba::ReleProceso* rele, const std::filesystem::path& carpeta,
                           const prueba::CertificadosPrueba& cert) {
  const std::string datos = SETARA_DIR_DATOS;
  if (!rele->Listo() || !rele->Orden("equipo 1 " + datos + "/rele/sesion_LPDF7200.txt")) return "";
  // The profile and configuration the device reports, as the start-up scan
  // registers them.
  TablaPerfiles().Anade("LPDF7200********",
                        (datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp").c_str(),
                        "LPDF7200", 200, 0, 0);
  TablaConfiguraciones().Anade("CFG_LPDF7200_4.02_51966", (datos + "/configs/CFG_LPDF7200.cfp").c_str(),
                               "CFG_LPDF7200_4.02_51966", 0, 0, 0);
  std::string texto;
  if (FILE* f = platform::OpenRegularFileForReading((datos + "/instalaciones/lan_tls_rele.sbs").c_str(), "rb")) {
    char bloque[4096];
    for (std::size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) texto.append(bloque, n);
    std::fclose(f);
  }
  const std::size_t pos = texto.find("24000\t");
  if (pos == std::string::npos) return "";
  texto.replace(pos, 5, std::to_string(rele->puerto()));
  const std::string sbs = (carpeta / "subestacion_tls.sbs").string();
  const std::string tls = "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" + cert.cliente_cert +
                          "\r\nClavePrivada=" + cert.cliente_clave + "\r\n";
  for (const auto& [path, contenido] : {std::pair{sbs, texto}, std::pair{RutaAjustesTls(sbs), tls}}) {
    FILE* f = platform::OpenRegularFileForWriting(path.c_str(), "wb");
    if (f == nullptr) return "";
    std::fwrite(contenido.data(), 1, contenido.size(), f);
    std::fclose(f);
  }
  return sbs;
}

// The test relay on TLS, started in a folder of the program's temporary one,
// and the live session opened to it; the relay runs while `rele` lives.
// False when the relay or the session did not start.
bool AbreSesionReleTls(const char* subcarpeta, std::unique_ptr<prueba::ReleProceso>* rele) {
  const std::filesystem::path carpeta = std::filesystem::path(ObtenTarsyCfg()->GetPathTmp()) / subcarpeta;
  std::filesystem::create_directories(carpeta);
  prueba::CertificadosPrueba cert;
  if (!prueba::CreaCertificadosPrueba(carpeta, &cert)) return false;
  *rele = std::make_unique<prueba::ReleProceso>(
      prueba::ReleProceso::Linea::TcpTransparente, "1",
      std::vector<std::string>{"--tls", "--cert", cert.rele_cert, "--key", cert.rele_clave});
  const std::string sbs = PreparaReleTls(rele->get(), carpeta, cert);
  if (sbs.empty()) return false;
  const CFG_SESION cfg_ses = LeeCfgSesion(sbs);
  uint8_t mascara[32] = {};
  return cfg_ses.listo && AceptaDireccionesCfgSesion(cfg_ses, {1}, mascara) &&
         AbreSesionComunicacion(cfg_ses.sbs, sbs.c_str(), 256, mascara, 0, 0, false, nullptr);
}
#endif

// The main frame with an emulated LPDF7200 at address 1 and a live session
// on TLS against the test relay, the tree expanded, taken in the middle of
// a settings read (the status bar's progress and lamps at work).
// The file menu open on three recent installations, the second one
// highlighted so that the status line tells its time and path.
bool CapturaMenuInstalaciones(const std::string& fichero, const std::string& carpeta_sbs) {
  CVentanaPrincipal marco;
  marco.resize(760, 420);
  marco.move(24, 24);
  marco.show();
  Espera(300);
  const std::filesystem::path carpeta(carpeta_sbs);
  AnadeUltimo(marco.Ultimos(), {(carpeta / "subestacion_sur.sbs").string(), "Subestación Sur", 1796990000});
  AnadeUltimo(marco.Ultimos(),
              {(carpeta / "subestacion_norte.sbs").string(), "Subestación Norte, posición 3", 1796997792});
  AnadeUltimo(marco.Ultimos(), {(carpeta / "pruebas/banco.sbs").string(), "Banco de pruebas", 1796900000});
  QAction* archivo = marco.menuBar()->actions().front();
  marco.menuBar()->setActiveAction(archivo);
  Espera(400);
  QMenu* menu = archivo->menu();
  const QList<QAction*> acciones = menu->actions();
  if (acciones.size() > 3) menu->setActiveAction(acciones[3]);
  Espera(400);
  const QRect area = marco.frameGeometry();
  QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  menu->hide();
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

bool CapturaMarco(const std::string& fichero) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(960, 700);
  if (!AbreEmulacionLPDF7200()) {
    std::printf("FALLA %s: no se abre la emulación\n", fichero.c_str());
    return false;
  }
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  bool ok = true;
#ifdef SETARA_CAPTURAS_RELE
  std::unique_ptr<prueba::ReleProceso> rele;
  if (!AbreSesionReleTls("rele_capturas", &rele) || arbol->topLevelItemCount() < 2) {
    std::printf("FALLA %s: no se abre la sesión TLS con el relé de prueba\n", fichero.c_str());
    ok = false;
  }
  // The emulation down to its device, the live session unfolded.
  if (arbol->topLevelItemCount() > 0) arbol->topLevelItem(0)->setExpanded(true);
  if (arbol->topLevelItemCount() > 1) {
    QTreeWidgetItem* vivo = arbol->topLevelItem(arbol->topLevelItemCount() - 1);
    vivo->setExpanded(true);
    for (int i = 0; i < vivo->childCount(); ++i) {
      QTreeWidgetItem* equipo = vivo->child(i);
      equipo->setExpanded(true);
      for (int j = 0; j < equipo->childCount(); ++j) {
        equipo->child(j)->setExpanded(true);
        for (int k = 0; k < equipo->child(j)->childCount(); ++k) equipo->child(j)->child(k)->setExpanded(true);
      }
    }
  }
  if (ok) {
    // The live device selected, and its read slowed to a serial line's pace
    // so that the picture finds it under way.
    QTreeWidgetItem* vivo = arbol->topLevelItem(arbol->topLevelItemCount() - 1);
    SESION_EXT* ses = CTreeCtrlEnum::DatoItem(vivo)->p_ses;
    LOGICAL_DEVICE* ld = ses->p_lds->front();
    arbol->setCurrentItem(vivo->child(0));
    marco.move(24, 24);
    marco.show();
    marco.raise();
    marco.activateWindow();
    Espera(800);
    rele->Orden("velocidad 9600");
    // Inside the transfer's own pump: the frame is taken once the read is
    // well under way, a cancel dialog (a long read's) set aside.
    bool tomada = false;
    QTimer atento;
    atento.setInterval(20);
    QObject::connect(&atento, &QTimer::timeout, [&] {
      const int permille = marco.Barra()->ProgresoDibujado().permille;
      if (tomada || marco.Barra()->Progreso().estado != 1 || permille < 400 || permille > 900) return;
      if (QDialog* d = DlgCancelar().Dialogo()) d->move(marco.frameGeometry().right() - d->width() - 40, 300);
      const QRect r = marco.frameGeometry();
      QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
      tomada = GuardaImagen(imagen.toImage(), fichero);
      std::printf("%s %s\n", tomada ? "escrita" : "FALLA", fichero.c_str());
      rele->Orden("velocidad 0");
    });
    atento.start();
    const bool leido = PedirAjustes(ld, ses, false, -1);
    atento.stop();
    if (!tomada) {
      std::printf("FALLA %s: lectura %s sin progreso a la vista\n", fichero.c_str(), leido ? "hecha" : "fallida");
    }
    ok = tomada;
    marco.hide();
  }
#else
  arbol->expandAll();
  ok = Captura(&marco, fichero);
#endif
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

// The frame with an emulated LPDF7200 and one node of its tree selected: the
// right-hand view shows that node's panel with its toolbar.
bool CapturaPanel(const std::string& fichero, int32_t tipo, bool detalles) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  if (!AbreEmulacionLPDF7200()) {
    std::printf("FALLA %s: no se abre la emulación\n", fichero.c_str());
    return false;
  }
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  arbol->expandAll();
  QTreeWidgetItem* elegido = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && elegido == nullptr; ++it) {
    if (CTreeCtrlEnum::DatoItem(*it)->tipo == tipo) elegido = *it;
  }
  bool ok = elegido != nullptr;
  if (ok) {
    arbol->setCurrentItem(elegido);
    if (detalles) marco.VistaDerecha()->EjecutaComando(ID_CMD_DETALLES);
    ok = Captura(&marco, fichero);
  } else {
    std::printf("FALLA %s: sin nodo %d\n", fichero.c_str(), tipo);
  }
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

// Sample records shown by the histories and tabulated-data lists: three
// histories of two magnitude groups, one of them saved, one without the
// second group; the first table with three rows, one saved and selected.
void PonRegistrosMuestra(CPanel* panel) {
  if (auto* h = dynamic_cast<CHistoricosListCtrl*>(panel)) {
    LOGICAL_DEVICE* ld = h->Equipo();
    for (int i = 0; i < 3; ++i) {
      auto* r = new HISTORICO_REG{};
      r->fecha = {2024, 3, static_cast<uint8_t>(10 + i), 9, 21, static_cast<uint8_t>(i), {}, 250, 0};
      r->n_meds = i == 2 ? 1 : 2;
      const int32_t claves[2][4] = {{5, -1, -1, -1}, {5, 6, -1, -1}};
      for (int k = 0; k < r->n_meds; ++k) {
        std::copy(claves[k], claves[k] + 4, r->meds[k].num_mags);
        r->meds[k].maximo = 231.5f + static_cast<float>(i + k);
        r->meds[k].minimo = 198.25f - static_cast<float>(i + k);
      }
      r->guardado = i == 0 ? 1 : 0;
      r->seleccionado = i == 1 ? 1 : 0;
      ld->p_historicos->push_back(r);
    }
    h->ConstruyeColumnas();
    h->Rellena();
  } else if (auto* d = dynamic_cast<CDTsListCtrl*>(panel); d != nullptr && d->Tabla() != nullptr) {
    TABLA_DT* t = d->Tabla();
    for (int i = 0; i < 3; ++i) {
      reg_y_selec fila;
      fila.r_DT.resize(static_cast<std::size_t>(std::max(t->num_elems, 0)));
      for (int32_t k = 0; k < t->num_elems; ++k) {
        uint8_t* o = fila.r_DT[static_cast<std::size_t>(k)].octetos;
        // By type: a date, a magnitude, a count, a number, a duration.
        const uint32_t valores[5][3] = {{0, 0, 0}, {1, 5, 6}, {12, 9, 7}, {452, 447, 430}, {3725, 3600000, 60}};
        const int32_t tipo = t->p_elems[k].tipo;
        if (tipo == 0) {
          const FECHA_HORA_REG f{2024, 3, static_cast<uint8_t>(1 + i), 0, 0, 0, {}, 0, 0};
          EscribeFechaHoraReg(f, o);
        } else if (tipo > 0 && tipo < 5) {
          for (int b = 0; b < 4; ++b) o[b] = static_cast<uint8_t>(valores[tipo][i] >> (8 * b));
        }
      }
      fila.guardado = i == 0 ? 1 : 0;
      fila.seleccionado = i == 1 ? 1 : 0;
      fila.p_contenedor = t;
      FilasTablaDT(t).push_back(fila);
    }
    d->Rellena();
  }
}

// The frame with an emulated LPDF7200, the node of that kind selected and
// its list showing sample records.
bool CapturaListaRegistros(const std::string& fichero, int32_t tipo) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  if (!AbreEmulacionLPDF7200()) {
    std::printf("FALLA %s: no se abre la emulación\n", fichero.c_str());
    return false;
  }
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  arbol->expandAll();
  QTreeWidgetItem* elegido = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && elegido == nullptr; ++it) {
    if (CTreeCtrlEnum::DatoItem(*it)->tipo == tipo) elegido = *it;
  }
  bool ok = elegido != nullptr;
  if (ok) {
    arbol->setCurrentItem(elegido);
    PonRegistrosMuestra(marco.VistaDerecha()->Panel());
    ok = Captura(&marco, fichero);
  } else {
    std::printf("FALLA %s: sin nodo %d\n", fichero.c_str(), tipo);
  }
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

// The frame with an emulated PUQ50000 and its configuration panel: the three
// rows, its sample configuration and Spanish chosen as the new values; an
// emulated device reports no language or curve of its own.
bool CapturaPanelConfiguracion(const std::string& fichero) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  if (!AbreEmulacion("PUQ50000")) {
    std::printf("FALLA %s: no se abre la emulación\n", fichero.c_str());
    QuitaDlgCancelar();
    return false;
  }
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  arbol->expandAll();
  QTreeWidgetItem* elegido = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && elegido == nullptr; ++it) {
    if (CTreeCtrlEnum::DatoItem(*it)->tipo == ITEM_CONFIGURACION) elegido = *it;
  }
  bool ok = elegido != nullptr;
  if (ok) {
    LOGICAL_DEVICE* ld = CTreeCtrlEnum::DatoItem(elegido)->p_LD;
#ifdef SETARA_DIR_DATOS
    PonConfiguracionNueva(ld, std::string(SETARA_DIR_DATOS) + "/configs/CFG_PUQ50000.cfp");
#endif
    ld->id_language_nuevo = 10;
    arbol->setCurrentItem(elegido);
    ok = Captura(&marco, fichero);
  } else {
    std::printf("FALLA %s: sin nodo de configuración\n", fichero.c_str());
  }
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

#ifdef SETARA_CAPTURAS_RELE
// The frame with the live TLS session against the test relay and the first
// group of states, or of settings with tables, that holds elements chosen:
// the settings panel
// read from the device, its second table in the combo and the active table
// beside it; or the state panel with its cyclic request running for a few
// ticks. A user of read level asks.
bool CapturaPanelVivo(const std::string& fichero, int32_t tipo) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  std::unique_ptr<prueba::ReleProceso> rele;
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  if (!AbreSesionReleTls("rele_capturas", &rele) || arbol->topLevelItemCount() < 1) {
    std::printf("FALLA %s: no se abre la sesión TLS con el relé de prueba\n", fichero.c_str());
    QuitaDlgCancelar();
    return false;
  }
  arbol->expandAll();
  QTreeWidgetItem* elegido = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && elegido == nullptr; ++it) {
    const ITEM_TREE* dato = CTreeCtrlEnum::DatoItem(*it);
    if (dato->tipo != tipo) continue;
    // States: the device's whole status tree, every group of it expanded.
    if (tipo == ITEM_GRP_ESTADO && dato->p_grp_est != nullptr && dato->p_grp_est->p_padre == nullptr) {
      elegido = *it;
      continue;
    }
    if ((*it)->childCount() > 0) continue;
    // Settings: a group whose values differ by table, so the combo shows.
    bool con_tablas = tipo != ITEM_GRP_AJUSTES;
    for (int32_t i = 0; !con_tablas && dato->p_grp_ajs != nullptr && i < dato->p_grp_ajs->num_elems_agr_aju; ++i) {
      const ELEM_AGR& h = dato->p_grp_ajs->hijos[i];
      con_tablas = h.tipo == D_AJUSTE && static_cast<const NODO_AJUSTE*>(h.p)->tiene_tablas;
    }
    if (con_tablas) elegido = *it;
  }
  bool ok = elegido != nullptr;
  const USUARIO antes = UsuarioActual();
  FijaUsuarioActual(Usuario("Consulta", "", NIVEL_CONSULTA));
  if (ok) {
    marco.move(24, 24);
    marco.show();
    arbol->setCurrentItem(elegido);
    arbol->scrollToItem(elegido);
    Espera(300);
    CRightView* vista = marco.VistaDerecha();
    if (tipo == ITEM_GRP_AJUSTES) {
      vista->EjecutaComando(ID_CMD_PEDIR);
      if (QComboBox* combo = vista->ComboTablas(); combo != nullptr && combo->count() > 1) {
        combo->setCurrentIndex(1);
        vista->OnCambioTabla(1);
      }
    } else if (QAction* ciclica = vista->AccionBarra(ID_CMD_PETICION_CICLICA)) {
      if (auto* estados = reinterpret_cast<CEstGrpListCtrl*>(
              platform::SendWindowMessage(vista->handle(), WM_LISTA_ESTADOS_PANEL, 0, 0))) {
        estados->OnComandoMenu(600);
        estados->OnComandoMenu(601);
        estados->clearSelection();
        estados->setColumnWidth(0, 260);
        estados->scrollToTop();
      }
      ciclica->trigger();
      Espera(2500);
    }
    ok = Captura(&marco, fichero);
    if (QAction* ciclica = vista->AccionBarra(ID_CMD_PETICION_CICLICA); ciclica != nullptr && ciclica->isChecked()) {
      ciclica->trigger();
    }
    marco.hide();
  } else {
    std::printf("FALLA %s: sin nodo %d\n", fichero.c_str(), tipo);
  }
  FijaUsuarioActual(antes);
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

// The screen area of a window as it stands, popups over it included.
bool GrabaArea(QWidget* ventana, const std::string& fichero) {
  const QRect area = ventana->frameGeometry();
  const QPixmap imagen =
      QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

// The settings list of LPDF7200 read from the relay, every group expanded
// and one PC value changed: the normal and the collective view, the tables
// tooltip over a device value, and the context menu over a selection.
bool CapturasListaAjustesRele(const std::string& salida, const std::string& sufijo) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 700);
  std::unique_ptr<prueba::ReleProceso> rele;
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  if (!AbreSesionReleTls("rele_lista_ajustes", &rele) || arbol->topLevelItemCount() < 1) {
    std::printf("FALLA lista_ajustes_rele_%s: no se abre la sesión con el relé de prueba\n", sufijo.c_str());
    QuitaDlgCancelar();
    return false;
  }
  arbol->expandAll();
  QTreeWidgetItem* raiz = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && raiz == nullptr; ++it) {
    const ITEM_TREE* dato = CTreeCtrlEnum::DatoItem(*it);
    if (dato->tipo == ITEM_GRP_AJUSTES && dato->p_LD != nullptr && dato->p_grp_ajs == dato->p_LD->p_grp_ajs) raiz = *it;
  }
  const USUARIO antes = UsuarioActual();
  FijaUsuarioActual(Usuario("Consulta", "", NIVEL_CONSULTA));
  bool ok = raiz != nullptr;
  if (ok) {
    marco.move(24, 24);
    marco.show();
    arbol->setCurrentItem(raiz);
    Espera(300);
    CRightView* vista = marco.VistaDerecha();
    vista->EjecutaComando(ID_CMD_PEDIR);
    auto* lista = dynamic_cast<CAjsGrpListCtrl*>(vista->Panel());
    LOGICAL_DEVICE* ld = CTreeCtrlEnum::DatoItem(raiz)->p_LD;
    NODO_AJUSTE* cambiado = nullptr;
    NODO_AJUSTE* con_tablas = nullptr;
    for (int32_t i = 0; ld != nullptr && i < ld->p_grp_ajs->lista.num_elems; ++i) {
      const ELEM_AGR& e = ld->p_grp_ajs->lista.p_elems[i];
      if (e.tipo != D_AJUSTE) continue;
      auto* a = static_cast<NODO_AJUSTE*>(e.p);
      if (std::string(a->acro_aju) == "GEN_LONGITUD") cambiado = a;
      if (std::string(a->acro_aju) == "Z1_R_FASES") con_tablas = a;
    }
    ok = lista != nullptr && cambiado != nullptr && con_tablas != nullptr;
    if (ok) {
      EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(cambiado, 0, LOCAL)), 77.5f);
      cambiado->bits_valor_PC |= 1u;
      ActualizaDiferenciaAjuste(cambiado, 0);
      for (int i = lista->NumFilas() - 1; i >= 0; --i) {
        if (GrupoItem(lista->Item(i)) != nullptr && !lista->Item(i)->desplegado) lista->DespliegaItem(i, true);
      }
      lista->scrollToTop();
      ok &= Captura(&marco, salida + "/lista_ajustes_rele_" + sufijo + ".png");
      lista->OnColumnClick(3);
      ok &= Captura(&marco, salida + "/lista_ajustes_colectiva_" + sufijo + ".png");
      lista->OnColumnClick(3);

      marco.show();
      Espera(300);
      int fila = -1;
      for (int i = 0; i < lista->NumFilas() && fila < 0; ++i) {
        if (NodoAjusteItem(lista->Item(i)) == con_tablas) fila = i;
      }
      lista->scrollToItem(lista->topLevelItem(fila), QAbstractItemView::PositionAtCenter);
      Espera(200);
      const QPoint punto = lista->RectCelda(fila, 2).center();
      const QPoint global = lista->viewport()->mapToGlobal(punto);
      QCursor::setPos(global);
      lista->OnMouseMove(punto, false);
      QHelpEvent ayuda(QEvent::ToolTip, punto, global);
      QApplication::sendEvent(lista->viewport(), &ayuda);
      Espera(500);
      ok &= GrabaArea(&marco, salida + "/lista_ajustes_tooltip_" + sufijo + ".png");
      QToolTip::hideText();

      lista->clearSelection();
      lista->topLevelItem(fila)->setSelected(true);
      lista->topLevelItem(fila - 1)->setSelected(true);
      CSideBarMenu* menu = lista->ConstruyeMenu();
      bool menu_ok = false;
      QTimer::singleShot(700, &marco, [&] {
        menu_ok = GrabaArea(&marco, salida + "/lista_ajustes_menu_" + sufijo + ".png");
        menu->close();
      });
      menu->exec(lista->viewport()->mapToGlobal(lista->RectCelda(fila, 0).center()));
      ok &= menu_ok;
    }
    marco.hide();
  }
  if (!ok) std::printf("FALLA lista_ajustes_rele_%s\n", sufijo.c_str());
  FijaUsuarioActual(antes);
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}

// The actions panel of LPDF7200 read from the relay, every group open: the
// options popup open over the active table's value to set, then the
// confirmation of that action (cancelled). A user of total access.
bool CapturasAccionesRele(const std::string& salida, const std::string& sufijo) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  std::unique_ptr<prueba::ReleProceso> rele;
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  if (!AbreSesionReleTls("rele_acciones", &rele) || arbol->topLevelItemCount() < 1) {
    std::printf("FALLA panel_acciones_%s: no se abre la sesión con el relé de prueba\n", sufijo.c_str());
    QuitaDlgCancelar();
    return false;
  }
  arbol->expandAll();
  QTreeWidgetItem* raiz = nullptr;
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr && raiz == nullptr; ++it) {
    const ITEM_TREE* dato = CTreeCtrlEnum::DatoItem(*it);
    if (dato->tipo == ITEM_GRP_ACCIONES && dato->p_LD != nullptr && dato->p_grp_acs == dato->p_LD->p_grp_acs) raiz = *it;
  }
  const USUARIO antes = UsuarioActual();
  FijaUsuarioActual(Usuario("Total", "", NIVEL_TOTAL));
  // The buttons are placed by posted messages, as in the program.
  InstalaBusMensajesQt();
  bool ok = raiz != nullptr;
  if (ok) {
    marco.move(24, 24);
    marco.show();
    arbol->setCurrentItem(raiz);
    Espera(300);
    auto* lista = dynamic_cast<CAcsGrpListCtrl*>(marco.VistaDerecha()->Panel());
    ok = lista != nullptr;
    int fila = -1;
    if (ok) {
      for (int i = lista->NumFilas() - 1; i >= 0; --i) lista->DespliegaGrupo(i);
      Espera(300);
      for (int i = 0; i < lista->NumFilas() && fila < 0; ++i) {
        const NODO_ACCION* a = AccionItem(lista->Item(i));
        if (a != nullptr && a->tipo_acc == A_TABLA_ACTIVA) fila = i;
      }
      ok = fila >= 0;
    }
    if (ok) {
      bool popup_ok = false;
      QTimer::singleShot(300, &marco, [] {
        if (auto* d = dynamic_cast<CTIPO_OPSDialog*>(VentanaDialogoAbierto())) d->Combo()->showPopup();
      });
      QTimer::singleShot(1000, &marco, [&] {
        popup_ok = GrabaArea(&marco, salida + "/panel_acciones_" + sufijo + ".png");
        if (auto* d = dynamic_cast<CTIPO_OPSDialog*>(VentanaDialogoAbierto())) {
          d->Combo()->hidePopup();
          d->Combo()->setCurrentIndex(1);
          d->OnOK();
        }
      });
      const QRect r = lista->RectCelda(fila, 2);
      lista->PulsaAccion(fila, QRect(lista->viewport()->mapToGlobal(r.topLeft()), r.size()));
      ok &= popup_ok;
      bool dialogo_ok = false;
      QTimer::singleShot(700, &marco, [&] {
        if (auto* d = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
          dialogo_ok = GrabaArea(d, salida + "/confirmar_accion_" + sufijo + ".png");
          d->reject();
        }
      });
      lista->OnEjecutar(lista->Boton(fila));
      ok &= dialogo_ok;
    }
    marco.hide();
  }
  if (!ok) std::printf("FALLA panel_acciones_%s\n", sufijo.c_str());
  QuitaBusMensajesQt();
  FijaUsuarioActual(antes);
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
  QuitaDlgCancelar();
  return ok;
}
#endif

}  // namespace

#ifdef SETARA_DIR_DATOS
// The settings printout of the XUM logic sample (its settings file read into
// an emulated device) as a PDF, and its first two pages as pictures.
bool CapturaImpresionAjustes(const std::string& salida, const std::string& sufijo) {
  const std::filesystem::path pruebas = std::filesystem::path(SETARA_DIR_DATOS) / "pruebas";
  std::error_code ec;
  platform::CopyToRegularFile((pruebas / "RQMA4200.prp").string(), (std::filesystem::path(ObtenTarsyCfg()->GetPathPrp()) / "RQMA4200.prp").string());
  TablaPerfiles().Vacia();
  InicPerfilesProcome();
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    if (std::string(TablaPerfiles().ObtenEntrada(i).nombre) == "RQMA4200") indices[1] = i;
  }
  CSessView vista(nullptr);
  RegistraVentanaNotificaciones(vista.handle());
  const std::string pdf = salida + "/impresion_ajustes_" + sufijo + ".pdf";
  bool ok = indices[1] != SIN_MODELO && AbreSesion(indices, SES_EMULACION, false) &&
            vista.Arbol()->topLevelItemCount() > 0;
  if (ok) {
    LOGICAL_DEVICE* ld = CTreeCtrlEnum::DatoItem(vista.Arbol()->topLevelItem(0))->p_ses->p_lds->front();
    platform::RecordingUiHost respuestas;
    platform::UiHost* anterior = platform::SetUiHost(&respuestas);
    platform::SettingsImportAnswer importa;
    // Imported from a copy in the settings folder: the import remembers its
    // folder, and the next pictures must not write into the sources.
    const std::filesystem::path copia = std::filesystem::path(ObtenTarsyCfg()->GetPathSets()) / "logica_RQMA4200.pr3";
    std::filesystem::create_directories(copia.parent_path(), ec);
    platform::CopyToRegularFile((pruebas / "logica_RQMA4200.pr3").string(), (copia).string());
    importa.path = copia.string();
    importa.filter_index = 2;
    importa.table_mask = 1;
    importa.choice = E_TODOS_TODOS;
    respuestas.QueueImportSettingsAnswer(importa);
    platform::PrinterSetupAnswer impresora;
    impresora.output_file = pdf;
    respuestas.QueuePrinterSetupAnswer(impresora);
    ok = ImportaAjustes(ld->p_grp_ajs, new std::vector<ITEM_LISTA_ID*>(), nullptr, 0) && ImprimeAjustes(ld);
    platform::SetUiHost(anterior);
  }
  if (ok) {
    // Pages as a person sees them: pdftoppm names them <base>-<page>.png.
    ok = QProcess::execute(QStringLiteral("pdftoppm"),
                           {"-r", "110", "-png", "-f", "1", "-l", "2", QString::fromStdString(pdf),
                            QString::fromStdString(salida + "/impresion_ajustes_" + sufijo)}) == 0;
  }
  while (vista.Arbol()->topLevelItemCount() > 0) {
    EliminaSesion(CTreeCtrlEnum::DatoItem(vista.Arbol()->topLevelItem(0))->p_ses);
  }
  if (!ok) std::printf("FALLA %s\n", pdf.c_str());
  return ok;
}
#endif

// The trace viewer on a short trace of a live session, coloured by line
// kind as the program shows it with Ctrl, Shift and Alt held.
bool CapturaVisorTrazas(const std::string& carpeta, const std::string& fichero) {
  const std::string path = carpeta + "_TraceLog.txt";
  std::string traza;
  for (int i = 0; i < 6; ++i) {
    const std::string s = std::to_string(10 + i);
    traza += "\r\n\tCOMMS: 13/12/26 10:42:" + s + "  S_C\r\n";
    traza += "t_inter_mens=" + std::to_string(40 + 7 * i) + "\r\n";
    traza += "TX=10 7a 01 7b 16 \r\n";
    traza += "RX=68 0e 0e 68 08 01 05 81 04 01 ff 03 00 " + s + " 00 00 00 00 9c 16 \r\n";
    traza += "procome_30s_request_data_class_1()\r\n";
    if (i == 3) traza += "Falla reint (no necesariamente fallo), f=Proco30s.cpp, l=312\r\n";
    traza += "PideAjustes grupo " + std::to_string(i) + " unidad 1\r\n";
  }
  traza += "Mensaje propio:105B015C16\r\n\r\n\tCOMMS: 13/12/26 10:42:20  TX=10 5b 01 5c 16 \r\n";
  std::FILE* f = platform::OpenRegularFileForWriting(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(traza.data(), 1, traza.size(), f);
  std::fclose(f);
  CVerLogsDialog visor(nullptr, true, path);
  return Captura(&visor, fichero);
}

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  // Each picture is told as it is written, also into a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string salida = argc > 1 ? argv[1] : ".";
#ifdef SETARA_CAPTURAS_RELE
  // "caminos": only the roads through the main frame.
  const bool solo_caminos = argc > 2 && std::string(argv[2]) == "caminos";
#endif
  QApplication::setWindowIcon(IconoAplicacion());

  char* argumentos[] = {argv[0], nullptr};
  ServiciosPrograma servicios;
  if (!ArrancaServicios(servicios, 1, argumentos)) return 1;
  CreaPlumasColores();
  bool todo = true;
  for (const auto& [idioma, sufijo] : {std::pair{10, "es"}, std::pair{9, "en"}}) {
    servicios.cfg->SetIdioma(idioma);
    LiberaTraductor();
    ReiniciaUsuarios();
    ArrancaTraductor(servicios);
    InicUsuarios();
#ifdef SETARA_CAPTURAS_RELE
    if (solo_caminos) {
      ArrancaGestor();
      todo &= CapturasCaminos(salida, sufijo, SETARA_DIR_DATOS);
      continue;
    }
#endif

    USUARIO actual;
    CDlgDatosUsuario login(nullptr, &actual, DU_IDENTIFICAR);
    login.Nombre()->setText(QStringLiteral("quandrel"));
    login.Codigo()->setText(QStringLiteral("qox"));
    login.Codigo()->setFocus();
    todo &= Captura(&login, salida + "/identificacion_" + sufijo + ".png");

    std::vector<USUARIO> lista = ObtenUsuarios().usuarios;
    if (lista.size() < 4) {
      lista.push_back(Usuario("ingeniero", "prot-2024", NIVEL_TOTAL));
      lista.push_back(Usuario("puesta", "pm", NIVEL_MODIFICACION));
      lista.push_back(Usuario("operador", "op", NIVEL_CONSULTA));
      GuardaListaUsuarios(lista);
    }
    CDlgGestionaUsuarios usuarios(nullptr, ObtenUsuarios());
    usuarios.LlenaLista(2);
    todo &= Captura(&usuarios, salida + "/usuarios_" + sufijo + ".png");

    USUARIO editado = ObtenUsuarios().usuarios[2];
    CDlgDatosUsuario modificar(nullptr, &editado, DU_MODIFICAR);
    todo &= Captura(&modificar, salida + "/modificar_usuario_" + sufijo + ".png");

    todo &= CapturaGuardar(servicios.cfg->GetPathCfgs(), salida + "/guardar_configuracion_" + sufijo + ".png");

    CDlgAcercaDe acerca(nullptr);
    todo &= Captura(&acerca, salida + "/acerca_de_" + sufijo + ".png");

    RegistraConfiguraciones(servicios.cfg->GetPathCfgs());
    ELECCION_CONFIGURACION eleccion;
    eleccion.nombre = "001.PDVF1000";
    eleccion.nombre_sin_asteriscos = "PDVF1000";
    eleccion.nombre_asteriscos_x = "PDVF1000";
    eleccion.identificador = "PDVF1000";
    std::string elegida;
    CElecCfpCptDlg elige(nullptr, eleccion, &elegida);
    todo &= Captura(&elige, salida + "/eleccion_configuracion_" + sufijo + ".png");
    // The mouse over the last row's path, narrowed so that the column cuts
    // it: the tip shows it whole over its cell.
    todo &= CapturaTras(&elige, salida + "/eleccion_configuracion_tip_" + sufijo + ".png", [&elige] {
      QTreeWidget* lista = elige.Lista();
      const int fila = lista->topLevelItemCount() - 1;
      if (fila < 0) return;
      // The tip shows in the window that has the focus, as the user's does;
      // the virtual display's window manager gives it none of its own.
      QApplication::setActiveWindow(&elige);
      lista->setFocus();
      lista->setColumnWidth(1, 260);
      const QRect celda = lista->visualRect(lista->model()->index(fila, 1));
      const QPoint punto(celda.left() + 20, celda.center().y());
      QCursor::setPos(lista->viewport()->mapToGlobal(punto));
      QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), QPointF(lista->viewport()->mapToGlobal(punto)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(lista->viewport(), &mueve);
    });

    // An installation in the installations folder, chosen, edited and opened.
    const std::string sbs_path = (std::filesystem::path(servicios.cfg->GetPathSbs()) / "subestacion_norte.sbs").string();
    INSTALACION_SBS sbs;
    PonValoresPorDefectoSbs(&sbs);
    std::snprintf(sbs.texto_subestacion, sizeof sbs.texto_subestacion, "%s", "Subestación Norte, posición 3");
    EscribeFicheroSbs(&sbs, sbs_path);
    int resultado = 0;
    CElec_SbsDlg elec(&resultado, servicios.cfg->GetPathSbs(), nullptr);
    elec.selectFile(QString::fromStdString(sbs_path));
    elec.OnCambioSeleccion(QString::fromStdString(sbs_path));
    todo &= Captura(&elec, salida + "/instalaciones_" + sufijo + ".png");
    const std::vector<LineaModem> lineas{{1234, "Modem USB (COM3)"}};
    INSTALACION_SBS editada;
    LeeFicheroSbs(&editada, sbs_path);
    CEdit_SbsDlg edita(nullptr, &editada, sbs_path, false, lineas);
    todo &= Captura(&edita, salida + "/editar_instalacion_" + sufijo + ".png");
    INSTALACION_SBS tls = editada;
    tls.datos_com.tipo_de_Comunicacion = COM_LAN_TLS;
    tls.datos_com.direccion_ip = 0xC0A8010A;
    tls.datos_com.puerto_tcp = 2404;
    tls.datos_com.t_mensaje_red = 5000;
    tls.datos_com.t_negociacion = 1000;
    std::snprintf(tls.datos_com.tls_fichero_ca, sizeof tls.datos_com.tls_fichero_ca, "%s",
                  "/home/ana/Documentos/subestaciones/autoridad.pem");
    std::snprintf(tls.datos_com.tls_huella_sha256, sizeof tls.datos_com.tls_huella_sha256, "%s",
                  "3a5f0c19d2e47b8861af09c3e5d27b4410f6a9c8d3e2b1a0f9e8d7c6b5a49382");
    std::snprintf(tls.datos_com.tls_certificado, sizeof tls.datos_com.tls_certificado, "%s",
                  "/home/ana/Documentos/subestaciones/cliente.pem");
    std::snprintf(tls.datos_com.tls_clave_privada, sizeof tls.datos_com.tls_clave_privada, "%s",
                  "/home/ana/Documentos/subestaciones/cliente.key");
    CEdit_SbsDlg edita_tls(nullptr, &tls, sbs_path, true, lineas);
    todo &= Captura(&edita_tls, salida + "/editar_instalacion_tls_" + sufijo + ".png");

    uint8_t mascara[32] = {};
    int direccion = -1;
    bool hilos = false, listo = false;
    CDlgCfgSes comunicar(nullptr, sbs_path, mascara, &direccion, &hilos, &listo);
    todo &= Captura(&comunicar, salida + "/comunicar_" + sufijo + ".png");

    int32_t indices[kNumDireccionesSimuladas];
    if (TablaPerfiles().Numero() == 0) InicPerfilesProcome();
    CDlgCfgEmu emular(nullptr, indices, &listo, ModelosEmulacion(nullptr), VersionPrograma());
    emular.Direcciones()->setCurrentRow(1);
    emular.OnAsigna();
    emular.Modelos()->setCurrentRow(std::min(2, emular.Modelos()->count() - 1));
    emular.Direcciones()->setCurrentRow(2);
    emular.OnAsigna();
    todo &= Captura(&emular, salida + "/emular_" + sufijo + ".png");

    std::string visor = "/usr/bin/visor-comtrade", argumentos_visor = "--cfg $(ComtradeCfg)";
    CDlgComandoOscilo oscilo(nullptr, &visor, &argumentos_visor);
    oscilo.Macros()->setCurrentIndex(1);
    oscilo.OnAnadeMacro();
    todo &= Captura(&oscilo, salida + "/visor_oscilos_" + sufijo + ".png");

    // The filter typed "L" completed to what the listed models share, one
    // chosen; the models as the start-up scan registers them, without what
    // the pictures before added.
    TablaPerfiles().Vacia();
    InicPerfilesProcome();
    EstadoFiltroModelos() = {};
    std::string validar_fichero = "/home/ingeniero/ajustes/LPDF7200.xml", validar_modelo, validar_config;
    CDlgValidar validar(nullptr, &validar_fichero, &validar_modelo, &validar_config);
    validar.Filtro()->setText(QStringLiteral("L"));
    validar.OnChangeFiltro();
    validar.Modelos()->setCurrentRow(validar.Modelos()->count() > 1 ? 1 : 0);
    validar.OnSeleccionModelo();
    todo &= Captura(&validar, salida + "/validar_ajustes_" + sufijo + ".png");

    platform::MissingSettingsRequest ausentes;
    ausentes.rows = {{"IAJSTIEMPODISPARO", "FLOAT R32 @ 0x0104", 3, "\\Norte\\001-LPDF7200\\Protección\\Distancia"},
                     {"IAJSZONA2", "FLOAT R32 @ 0x0108", 3, "\\Norte\\001-LPDF7200\\Protección\\Distancia"},
                     {"IAJSHABREENGANCHE", "UI8 @ 0x0200", 3, "\\Norte\\001-LPDF7200\\Reenganchador"}};
    CDlgAjustesAusentes faltan(nullptr, ausentes);
    todo &= Captura(&faltan, salida + "/ajustes_ausentes_" + sufijo + ".png");

    for (const auto& [modo, nombre] : {std::pair{kModoValoresPorDefecto, "valores_defecto_"},
                                        std::pair{kModoEnvioSelectivo, "envio_selectivo_"}}) {
      platform::DefaultValuesRequest tablas;
      tablas.table_count = 4;
      tablas.current_table = 1;
      tablas.mode = modo;
      CElecTablasDlg elige_tablas(nullptr, tablas);
      todo &= Captura(&elige_tablas, salida + "/" + nombre + sufijo + ".png");
    }

    // The text listing's widths as they stand at start, for three columns.
    platform::TextListingRequest listado;
    listado.text_width = 32;
    listado.table_width = 8;
    listado.enums_as_text = true;
    listado.columns = 3;
    CDlgParmetrosExpTXT anchos(nullptr, listado);
    todo &= Captura(&anchos, salida + "/exportar_txt_" + sufijo + ".png");

    platform::InvalidSettingsRequest invalidos;
    // The callers hand their texts over translated.
    const bool ingles = idioma == 9;
    invalidos.text = ingles ? "Some settings hold values that are not valid. They will be sent all the same."
                            : "Hay ajustes con valores no válidos. Se enviarán igualmente.";
    invalidos.rows = {{"\\Norte\\001-LPDF7200\\Protección\\Distancia", 2, "IAJSZONA2"},
                      {"\\Norte\\001-LPDF7200\\Protección\\Distancia", 3, "IAJSZONA2"},
                      {"\\Norte\\001-LPDF7200\\Reenganchador", 0, "IAJSHABREENGANCHE"}};
    CDlgAjustesInvalidos invalido(nullptr, invalidos);
    todo &= Captura(&invalido, salida + "/ajustes_invalidos_" + sufijo + ".png");

    platform::UnsavedRecordsRequest sin_salvar;
    sin_salvar.session_name = "Subestación Norte";
    sin_salvar.message = ingles ? "Delete the session?" : "¿Desea eliminar la sesión?";
    sin_salvar.devices = {{"001-LPDF7200", 12, 0, 2}, {"002-PDVF1000", 0, 48, 1}};
    CRegsSinSalvarDialog registros(nullptr, sin_salvar);
    todo &= Captura(&registros, salida + "/registros_sin_salvar_" + sufijo + ".png");

    todo &= CapturaArbol(salida + "/arbol_sesiones_" + sufijo + ".png");
    todo &= CapturasFicherosAjustes(salida, sufijo);
#ifdef SETARA_DIR_DATOS
    todo &= CapturaImpresionAjustes(salida, sufijo);
#endif
    todo &= CapturaExportaRegistros(salida, sufijo);
    todo &= CapturasBarraEstado(salida, sufijo);
    todo &= CapturaVisorTrazas(servicios.cfg->GetPathTmp(), salida + "/visor_trazas_" + sufijo + ".png");
    if (idioma == 10) todo &= CapturasControles(salida);

    CDlgInformeFallo fallo(std::string(servicios.cfg->GetPathCrash()) + "CRASHMELTRIX_261211_140312_214", argv[0]);
    todo &= Captura(&fallo, salida + "/informe_fallo_" + sufijo + ".png");
    todo &= CapturasCajasLargas(salida, sufijo, servicios.cfg->GetPathCrash());

    todo &= CapturaMarco(salida + "/ventana_principal_" + sufijo + ".png");
    todo &= CapturaMenuInstalaciones(salida + "/menu_instalaciones_" + sufijo + ".png", servicios.cfg->GetPathSbs());
    todo &= CapturaPanel(salida + "/panel_ajustes_" + sufijo + ".png", ITEM_GRP_AJUSTES, false);
    todo &= CapturaPanel(salida + "/panel_faltas_detalle_" + sufijo + ".png", ITEM_FALTAS, true);
    todo &= CapturaPanelConfiguracion(salida + "/panel_configuracion_" + sufijo + ".png");
    todo &= CapturaListaRegistros(salida + "/lista_historicos_" + sufijo + ".png", ITEM_HISTORICOS);
    todo &= CapturaListaRegistros(salida + "/lista_datos_tabulados_" + sufijo + ".png", ITEM_TABLA_DT);
    todo &= CapturaPanelEntradas(salida + "/panel_entradas_goose_" + sufijo + ".png", Captura);
    todo &= CapturasBloques(salida, sufijo, AbreEmulacion, Captura);
    todo &= CapturaDlgPetOscXUM(salida + "/canales_oscilo_xum_" + sufijo + ".png", Captura);
    todo &= CapturasSincrofasores(salida + "/lista_sincrofasores_" + sufijo, Captura);
    todo &= CapturaListaSeniales(salida + "/lista_seniales_" + sufijo + ".png", Captura);
#ifdef SETARA_CAPTURAS_RELE
    todo &= CapturaPanelVivo(salida + "/panel_ajustes_rele_" + sufijo + ".png", ITEM_GRP_AJUSTES);
    todo &= CapturaPanelVivo(salida + "/panel_estado_sondeo_" + sufijo + ".png", ITEM_GRP_ESTADO);
    todo &= CapturasListaAjustesRele(salida, sufijo);
    todo &= CapturasAccionesRele(salida, sufijo);
    todo &= CapturaBusquedaRele(salida + "/busqueda_rele_" + sufijo + ".png");
    todo &= CapturaDialogoSenial(salida + "/dialogo_senial_" + sufijo + ".png", SETARA_DIR_DATOS, Captura);
    todo &= CapturasSucesos(salida, sufijo, SETARA_DIR_DATOS, Captura);
    todo &= CapturaCopiaTablas(salida + "/copia_tablas_" + sufijo + ".png", Captura);
    if (idioma == 10) todo &= CapturasEditores(salida, SETARA_DIR_DATOS);
    todo &= CapturasFaltas(salida, sufijo, SETARA_DIR_DATOS, Captura);
    todo &= CapturasListaOscilos(salida, sufijo, SETARA_DIR_DATOS, Captura);
    todo &= CapturaSinoptico(salida + "/sinoptico_" + sufijo + ".png", SETARA_DIR_DATOS, Captura);
    todo &= CapturasCaminos(salida, sufijo, SETARA_DIR_DATOS);
#endif
  }
  ParaServicios(servicios);
  return todo ? 0 : 1;
}
