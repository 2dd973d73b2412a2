/*
 * Opens setting editors on emulated devices and saves a picture of each over its list cell, and
 * also prepares a table copy dialog for a picture. CapturasEditores builds one session per
 * profile, loads default values and hands the device to CapturaEditor for each entry. That
 * function takes its picture from a timer running inside the editor's own loop, then cancels the
 * editor so that control comes back. CapturaCopiaTablas stands apart: it drives its dialog
 * directly and leaves the picture to the function it is given.
 */
#include "tests/capturas/editores_capturas.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "app/dlg_copia_tablas.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/settings/edicion_ajustes.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/paneles_ajustes.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "widgets/guarda_imagen.h"

namespace {

void EsperaEditores(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// fichero is a bare name: CapturasEditores adds the folder and the extension, so editor_ip becomes
// salida/editor_ip.png. acro and otro are looked up in the device's setting groups.
struct Editor {
  const char* fichero;
  const char* acro;
  const char* otro;  // the second setting of a multi-edit, or null
};

// The editor of a (with otro, both together) over its cell of a list of its
// group: the list's window is taken while the editor is open, then the
// editor is cancelled.
bool CapturaEditor(LOGICAL_DEVICE* ld, const Editor& e, const std::string& fichero) {
  NODO_AJUSTE* a = BuscaAjustePorAcronimo(e.acro, ld->p_grp_ajs);
  NODO_AJUSTE* b = e.otro != nullptr ? BuscaAjustePorAcronimo(e.otro, ld->p_grp_ajs) : nullptr;
  if (a == nullptr || (e.otro != nullptr && b == nullptr)) {
    std::printf("FALLA %s: sin ajuste %s\n", fichero.c_str(), e.acro);
    return false;
  }
  QWidget ventana;
  ventana.setWindowTitle(QStringLiteral("Setara"));
  ventana.resize(820, 260);
  ventana.move(24, 24);
  // The list is on the stack and has ventana as parent, so it must be declared after it: it is
  // then destroyed first and leaves its parent, which would otherwise delete it.
  CAjsGrpListCtrl lista(&ventana, a->p_grp_aju);
  lista.setGeometry(0, 0, 820, 260);
  ventana.show();
  EsperaEditores(300);
  int fila = -1;
  for (int i = 0; i < lista.NumFilas() && fila < 0; ++i) {
    if (NodoAjusteItem(lista.Item(i)) == a) fila = i;
  }
  if (fila < 0) {
    std::printf("FALLA %s: %s no está en la lista\n", fichero.c_str(), e.acro);
    return false;
  }
  // Making a row current can replace the selection, so the second setting's row is added to it
  // only afterwards.
  lista.setCurrentItem(lista.topLevelItem(fila));
  if (b != nullptr) {
    for (int i = 0; i < lista.NumFilas(); ++i) {
      if (NodoAjusteItem(lista.Item(i)) == b) lista.topLevelItem(i)->setSelected(true);
    }
  }
  const QRect r = lista.RectCelda(fila, kColumnaValorNuevo);
  // The cell's rectangle is relative to the viewport; the editor gets it in screen coordinates.
  QRect celda(lista.viewport()->mapToGlobal(r.topLeft()), r.size());
  std::vector<NODO_AJUSTE*> juntos{a};
  if (b != nullptr) juntos.push_back(b);
  QPoint punto;
  int status = -1;
  // Settings without tables use 0; the others use the current table, which CapturasEditores also
  // sets to 0.
  const int32_t tabla = a->tiene_tablas ? ld->cur_tab : 0;
  std::unique_ptr<CDlgTipoAjuste> d =
      CreaDialogoTipoAjuste(&lista, a, &celda, &punto, tabla, &status, b != nullptr ? &juntos : nullptr);
  if (d == nullptr) {
    std::printf("FALLA %s: %s sin editor\n", fichero.c_str(), e.acro);
    return false;
  }
  bool ok = false;
  CDlgTipoAjuste* editor = d.get();
  // The timer is set before Ejecuta because that call holds control until the editor closes; it
  // fires once the editor's loop runs. The locals captured by reference stay alive meanwhile. With
  // the editor as context, the timer cannot fire after the editor is destroyed, and ok stays false
  // if it never fires.
  QTimer::singleShot(0, editor, [&] {
    EsperaEditores(500);
    const QRect marco = ventana.frameGeometry();
    QPixmap imagen =
        QGuiApplication::primaryScreen()->grabWindow(0, marco.x(), marco.y(), marco.width(), marco.height());
    ok = GuardaImagen(imagen.toImage(), fichero);
    // This ends the editor's loop and lets Ejecuta return. The call goes through QDialog, where
    // reject() is public.
    static_cast<QDialog*>(editor)->reject();
  });
  d->Ejecuta();
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

}  // namespace

bool CapturasEditores(const std::string& salida, const std::string& dir_datos) {
  const std::string perfiles = dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
  // Editors are grouped by profile so that each profile is built once. A null otro asks for a
  // single edit; only editor_multiedicion opens two settings together.
  const struct {
    std::string perfil;
    std::vector<Editor> editores;
  } equipos[] = {
      {dir_datos + "/pruebas/PDVF1000_numericos.prp",
       {{"editor_real", "NUM_MEDIOS", nullptr},
        {"editor_entero", "NUM_CUATROS", nullptr},
        {"editor_real_factor", "NUM_CON_FAC", nullptr},
        {"editor_hora", "IAJSMINTR", nullptr}}},
      {dir_datos + "/pruebas/WUD21000_opciones.prp",
       {{"editor_opciones", "OPC_CURVA", nullptr}, {"editor_multiedicion", "OPC_ACTIVA_1", "OPC_ACTIVA_2"}}},
      {perfiles + "LPDF7200.prp", {{"editor_ip", "COM_IP", nullptr}, {"editor_mac", "COM_MAC", nullptr}}},
      {dir_datos + "/pruebas/PDVF1000_texto.prp", {{"editor_texto", "IAJSTEXTOCORTO", nullptr}}},
  };
  bool todo = true;
  for (const auto& q : equipos) {
    // The session lives for one turn of the loop, and ld is used only within it.
    prueba::SesionEmulada sesion({{1, q.perfil, ""}});
    LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
    // A profile that fails here loses its own pictures, but the remaining profiles are still
    // tried.
    if (ld == nullptr || !PonValoresPorDefectoLD(ld)) {
      std::printf("FALLA %s: perfil no construido\n", q.perfil.c_str());
      todo = false;
      continue;
    }
    ld->cur_tab = 0;
    for (const Editor& e : q.editores) todo &= CapturaEditor(ld, e, salida + "/" + e.fichero + ".png");
  }
  return todo;
}

// toma must not be empty, and must finish with the dialog before returning, since the dialog is
// destroyed on return.
bool CapturaCopiaTablas(const std::string& fichero, const std::function<bool(QWidget*, const std::string&)>& toma) {
  platform::CopyTablesRequest peticion;
  peticion.table_count = 4;
  peticion.current_table = 0;
  peticion.has_selection = true;
  // A stub that copies nothing: it answers false for destinations below 2 and true from 2 on.
  // Destinations 1, 2 and 3 would thus give one failure and two successes.
  peticion.copy_table = [](int, int, int destino) { return destino >= 2; };
  CDlgCopiaTablas dialogo(nullptr, peticion);
  dialogo.origen()->setCurrentRow(0);
  dialogo.destino()->clearSelection();
  // Row 0 is the source, so only rows 1 to 3 are marked as destinations.
  for (int i = 1; i < 4; ++i) dialogo.destino()->item(i)->setSelected(true);
  // Called directly, with no exec(), so the dialog is handed to toma in the state that accepting
  // leaves it in.
  dialogo.OnOK();
  return toma(&dialogo, fichero);
}
