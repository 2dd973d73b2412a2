/*
 * Plumbing shared by the panels. A polling panel owns a flag and a due time; starting and stopping
 * change both together with the main frame's registration, so the three stay in step. The device
 * check looks through the open sessions afresh on each call.
 */
#include "views/records/comun_paneles.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "core/mensajes_ventana.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "profiles/textos_error_p30.h"

void PreparaLista(QTreeWidget* lista, int id, const QStringList& columnas) {
  PonIdControl(lista, id);
  lista->setRootIsDecorated(false);
  lista->setUniformRowHeights(true);
  lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lista->setColumnCount(static_cast<int>(columnas.size()));
  lista->setHeaderLabels(columnas);
  lista->setGeometry(0, 0, 0, 0);
}

int64_t Ahora() {
  return static_cast<int64_t>(std::time(nullptr));
}

bool EquipoAbierto(const LOGICAL_DEVICE* p_LD) {
  // The pointer is only compared, not followed, so a device that has already been destroyed can be
  // asked about.
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
  return std::find(lds.begin(), lds.end(), p_LD) != lds.end();
}

void IniciaSondeo(QWidget* lista, platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion,
                  int64_t ahora) {
  if (*pedir_ciclico) {
    ASERCION_TEXTO(false, "pedir_ciclico == false");
    return;
  }
  // With ahora = 100 the first request is due at 101; 0 counts as a given time.
  platform::SendWindowMessage(platform::MainWindow(), WM_REGISTRA_SONDEO, handle, 0);
  *pedir_ciclico = true;
  *proxima_peticion = (ahora >= 0 ? ahora : Ahora()) + 1;
  lista->setFocus();
}

void ParaSondeo(platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion) {
  // Stopping a list that is not polling sends no message.
  if (!*pedir_ciclico) return;
  platform::SendWindowMessage(platform::MainWindow(), WM_QUITA_SONDEO, handle, 0);
  *pedir_ciclico = false;
  *proxima_peticion = 0;
}

void MuestraErrorPeticion(LOGICAL_DEVICE* p_LD) {
  std::string texto, detalle;
  TextoErrorProtocolo(p_LD, texto, detalle);
  MensajeBoxCadena(texto + detalle);
}
