/*
 * Takes three kinds of picture, each from its own main window and its own session, opened by
 * AbreModelo at address 1. The sample device is changed in memory first, then the tree node is
 * selected and the panel that appears in the right-hand view is captured; the channel dialog is
 * instead constructed directly. The helpers return null or false when something is absent, and
 * each capture carries that in ok down to a common end that reports the failure, closes the
 * sessions and removes the cancel dialog.
 */
#include "tests/capturas/oscilos_capturas.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/arbol_sesiones.h"
#include "widgets/dlg_cancelar_qt.h"
#include "widgets/nodos_arbol.h"
#include "app/vista_derecha.h"
#include "app/ventana_principal.h"
#include "comms/sesiones.h"
#include "core/globales.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/sincrofasores.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "profiles/carpetas_perfiles.h"
#include "sessions/abre_sesion.h"
#include "views/records/diagrama_fasores.h"
#include "views/records/dlg_pet_osc_xum.h"
#include "views/records/lista_seniales.h"
#include "views/records/lista_sincrofasores.h"

namespace {

// A session of one device of the model at address 1, of the kind given.
bool AbreModelo(const char* modelo, TIPO_SESION tipo) {
  // One slot per simulated address, all empty except slot 1. The search does not stop at a match,
  // so with repeated names the last profile wins; with no match no session is opened.
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
    if (std::string(TablaPerfiles().ObtenEntrada(i).nombre) == modelo) indices[1] = i;
  }
  return indices[1] != SIN_MODELO && AbreSesion(indices, tipo, false);
}

LOGICAL_DEVICE* PrimerEquipo(QTreeWidget* arbol) {
  if (arbol->topLevelItemCount() == 0) return nullptr;
  const SESION_EXT* ses = CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses;
  // Null covers a missing session, a missing device list and an empty one, so callers need a
  // single test.
  return ses != nullptr && ses->p_lds != nullptr && !ses->p_lds->empty() ? ses->p_lds->front() : nullptr;
}

// Selects the tree's first item of the kind; false when there is none.
bool EligeNodo(QTreeWidget* arbol, int32_t tipo) {
  // Changing the current item is what brings up the node's panel, so data the panel should show
  // has to be written before this call.
  arbol->expandAll();
  for (QTreeWidgetItemIterator it(arbol); *it != nullptr; ++it) {
    if (CTreeCtrlEnum::DatoItem(*it)->tipo == tipo) {
      arbol->setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

// Item 0 is read again on each pass, so the loop ends only because EliminaSesion takes the
// session's item out of the tree.
void CierraSesiones(QTreeWidget* arbol) {
  while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
}

// The device copy of a one-byte setting's first table.
void ValorEquipo(LOGICAL_DEVICE* ld, const char* acro, uint8_t valor) {
  // A setting the sample lacks is skipped silently. The value is written through a byte pointer,
  // so the acronym must name a one-byte setting; bit 0 then marks table 0 in the device mask.
  NODO_AJUSTE* a = BuscaAjusteEnLista(acro, ld->p_grp_ajs);
  if (a == nullptr) return;
  auto* v = static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO));
  if (v == nullptr) return;
  v[0] = valor;
  a->bits_valor_rele |= 1u;
}

// Synchrophasors enabled on a simulated device, with its station's name.
void HabilitaSincrofasores(LOGICAL_DEVICE* ld) {
  // The enable flag and the station name go into the device copy, while the phasor flags further
  // down go into the PC copy. Each is skipped when the setting or its data is absent.
  NODO_AJUSTE* hab = BuscaAjusteSF(ld, "IAJSHABSINCROFASOR", DBOOL, "p_ajuste->tipo_aj == DBOOL");
  if (hab != nullptr && hab->inf_adic.p_adic_bool != nullptr && hab->inf_adic.p_adic_bool->p_datos_Rele != nullptr) {
    hab->bits_valor_rele |= 1u;
    hab->inf_adic.p_adic_bool->p_datos_Rele[0] = 1;
  }
  NODO_AJUSTE* sub = BuscaAjusteSF(ld, "IAJSNOMSUBSINCROFASOR", DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
  if (sub != nullptr && sub->inf_adic.p_adic_OS8XAscii != nullptr &&
      sub->inf_adic.p_adic_OS8XAscii->p_datos_Rele != nullptr) {
    sub->bits_valor_rele |= 1u;
    // 15 bytes are the 14 characters of the name and its terminator.
    std::memcpy(sub->inf_adic.p_adic_OS8XAscii->p_datos_Rele, "LPDF7300 POS-1", 15);
  }
  // Every phasor sent, so that every group's diagram opens.
  for (const GRUPO_FASORES_SF& g : kGruposFasoresSF) {
    for (const char* nombre : g.nombres) {
      char acro[64];
      // The setting's acronym is the fixed prefix followed by the phasor's name from the group
      // table.
      std::snprintf(acro, sizeof acro, "IAJSENVIOFASOR_%s", nombre);
      NODO_AJUSTE* envio = BuscaAjusteSF(ld, acro, DBOOL, "p_ajuste->tipo_aj == DBOOL");
      if (envio == nullptr || envio->inf_adic.p_adic_bool == nullptr ||
          envio->inf_adic.p_adic_bool->p_datos_PC == nullptr) {
        continue;
      }
      envio->bits_valor_PC |= 1u;
      envio->inf_adic.p_adic_bool->p_datos_PC[0] = 1;
    }
  }
}

}  // namespace

bool CapturaDlgPetOscXUM(const std::string& fichero, const TomaCaptura& toma) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  bool ok = AbreModelo("RQMA4000", SES_EMULACION);
  LOGICAL_DEVICE* ld = ok ? PrimerEquipo(arbol) : nullptr;
  ok = ld != nullptr;
  if (ok) {
    ValorEquipo(ld, "IAJSOSCVIEWPOSIC1", 1);
    // Written as 0 rather than skipped, so that position 2 also has its bit set in the device
    // mask.
    ValorEquipo(ld, "IAJSOSCVIEWPOSIC2", 0);
    ValorEquipo(ld, "IAJSOSCVIEWPOSIC3", 1);
    ValorEquipo(ld, "IAJSOSCVIEWBARRA1", 1);
    INFO_OSC osc{};
    // The record starts at 10:20:29.005 and triggers at 10:20:30.123, 1.118 s later.
    osc.fecha = FECHA_HORA_REG{2024, 3, 15, 10, 20, 29, {}, 5, 0};
    osc.fecha_disparo = FECHA_HORA_REG{2024, 3, 15, 10, 20, 30, {}, 123, 0};
    osc.frecuencia = 0;
    SEL_CANALES_OSC sel{7, 0, 0};
    // The positions the sample lacks are reported while the dialog is made:
    // the picture is of the dialog alone.
    platform::RecordingUiHost respuestas;
    // The host is replaced only while the constructor runs. It must be put back before respuestas
    // goes out of scope, or the program would keep a pointer to a dead object.
    platform::UiHost* anterior = platform::SetUiHost(&respuestas);
    CDlgPetOscXUM dlg(&marco, ld, &sel, osc, MODELO_OSC{3, 'A', 0}, 4514);
    platform::SetUiHost(anterior);
    // Its size before it is shown, so that a slow window manager cannot
    // leave the picture empty.
    dlg.adjustSize();
    // Takes the larger of the hint and the current size in each direction, so a 400x300 dialog
    // with a 380x350 hint becomes 400x350.
    dlg.resize(dlg.sizeHint().expandedTo(dlg.size()));
    ok = toma(&dlg, fichero);
  }
  if (!ok) std::printf("FALLA %s\n", fichero.c_str());
  CierraSesiones(arbol);
  QuitaDlgCancelar();
  return ok;
}

bool CapturasSincrofasores(const std::string& base, const TomaCaptura& toma) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  bool ok = AbreModelo("LPDF7300", SES_SIMULACION);
  LOGICAL_DEVICE* ld = ok ? PrimerEquipo(arbol) : nullptr;
  ok = ld != nullptr && ld->recoge_sincrofasores;
  if (ok) {
    // Comes before the node is chosen, so the panel is created with the synchrophasors already
    // enabled.
    HabilitaSincrofasores(ld);
    ok = EligeNodo(arbol, ITEM_SINCROFASORES);
  }
  // The cast gives null when the view holds another kind of panel or none, and the capture then
  // fails instead of using the wrong widget.
  auto* lista = ok ? dynamic_cast<CSincroFasoresListCtrl*>(marco.VistaDerecha()->Panel()) : nullptr;
  ok = lista != nullptr && lista->topLevelItemCount() > 0;
  if (ok) {
    // The requests are made in a row by direct calls, and the groups and the list are redrawn once
    // after the last.
    for (int n = 0; n < 400; ++n) lista->PideFasores();
    lista->RepintaGrupos();
    lista->Redibuja();
    for (int g = 0; g < 4 && ok; ++g) {
      // A group without a diagram is passed over without failing; a picture that fails ends the
      // loop and also skips the one of the whole frame.
      if (CSincGrafico* d = lista->Diagrama(g)) ok = toma(d, base + "_grupo" + std::to_string(g) + ".png");
    }
    if (ok) ok = toma(&marco, base + ".png");
  }
  if (!ok) std::printf("FALLA %s\n", base.c_str());
  CierraSesiones(arbol);
  QuitaDlgCancelar();
  return ok;
}

bool CapturaListaSeniales(const std::string& fichero, const TomaCaptura& toma) {
  CVentanaPrincipal marco;
  InstalaDlgCancelar(&marco);
  marco.resize(1000, 620);
  QTreeWidget* arbol = marco.Arbol()->Arbol();
  LOGICAL_DEVICE* ld = nullptr;
  // A HAZ device, else a PUQ one: the first whose sample has signals.
  for (const char* modelo : {"WUD21000", "PUQ50000"}) {
    if (!AbreModelo(modelo, SES_SIMULACION)) continue;
    ld = PrimerEquipo(arbol);
    // Leaves the loop with the session open, since ld belongs to it and is used below.
    if (ld != nullptr && ld->muestra_seniales && ld->p_s_m != nullptr && ld->num_s_m > 2) break;
    std::printf("%s: %d filas de señales, %s\n", modelo, ld != nullptr ? ld->num_s_m : -1,
                ld != nullptr && ld->muestra_seniales ? "con nodo" : "sin nodo");
    // Cleared because closing the session takes the device with it; a null after the last model
    // also tells the code below that none served. Closing it also leaves the next model's session
    // as item 0.
    ld = nullptr;
    CierraSesiones(arbol);
  }
  bool ok = ld != nullptr;
  if (ok) {
    // Of the rows the sample names, two changed and waiting, two sent an
    // hour apart.
    int tocadas = 0;
    // tocadas counts only the rows changed, not those passed over, and stops at four.
    for (int i = 0; i < ld->num_s_m && tocadas < 4; ++i) {
      FILA_SENIAL& f = ld->p_s_m[i];
      if (std::strstr(f.texto, "(ausente)") != nullptr) continue;
      if (f.tipo == 0) {
        ConmutaSenialDigital(&f);
      } else {
        // The value follows the row's place among those changed: 120 for the first, 135 for the
        // fourth.
        f.valor_analogico = static_cast<uint16_t>(120 + 5 * tocadas);
        f.estado = 1;
      }
      if (tocadas >= 2) {
        f.estado = 2;
        // The third row gets 1710497400 and the fourth 1710501000, 3600 more.
        f.fecha_cambio = 1710497400 + 3600 * (tocadas - 2);
      }
      ++tocadas;
    }
    // The rows are changed before the node is chosen, so the panel opens with them.
    ok = EligeNodo(arbol, ITEM_SENIALES);
  }
  if (ok) {
    // The text column narrowed as a user would, so that every column shows.
    if (auto* lista = dynamic_cast<CSenialesListCtrl*>(marco.VistaDerecha()->Panel())) {
      lista->setColumnWidth(1, 220);
      lista->setColumnWidth(2, 120);
      lista->scrollToBottom();
    }
    // The cast above guards only the column widths; with another panel the frame is still captured
    // as it stands.
    ok = toma(&marco, fichero);
  }
  if (!ok) std::printf("FALLA %s\n", fichero.c_str());
  CierraSesiones(arbol);
  QuitaDlgCancelar();
  return ok;
}
