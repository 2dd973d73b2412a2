// The request dialog with every choice of the options, the scope dialog,
// and the events list of the emulated LPDF7200 with events that carry
// magnitudes, one of them unknown to the profile and one saved.
#include "tests/capturas/sucesos_capturas.h"

#include <QWidget>

#include <cstring>
#include <utility>
#include <vector>

#include "model/logical_device.h"
#include "model/registros.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/lista_sucesos.h"

namespace {

// Builds an event already marked as converted, with the day reused as its seconds. The magnitudes
// are copied without a bound, so they must fit the record's array.
SUCESO_REG Suceso(int num, int dia, int ms, const std::vector<std::pair<int32_t, float>>& mags) {
  SUCESO_REG s{};
  s.fecha.anio = 2024;
  s.fecha.mes = 3;
  s.fecha.dia = static_cast<uint8_t>(dia);
  s.fecha.hora = 9;
  s.fecha.minuto = 20;
  s.fecha.segundo = static_cast<uint8_t>(dia);
  s.fecha.milisegundos = ms;
  s.convertido = 1;
  s.posic_ac_des = -1;
  s.num_suc = num;
  s.n_mags = static_cast<int32_t>(mags.size());
  for (std::size_t i = 0; i < mags.size(); ++i) {
    float v = mags[i].second;
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    // Copies the float's bits unchanged into the integer the record keeps: 412.5F becomes
    // 0x43CE4000.
    std::memcpy(&bits, &v, sizeof bits);
    s.mags[i] = {mags[i].first, bits};
  }
  return s;
}

}  // namespace

bool CapturasSucesos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                     const std::function<bool(QWidget*, const std::string&)>& toma) {
  bool todo = true;
  QWidget padre;
  const bool opciones[kNumOpcionesPeticion] = {true, false, false, true, true, true, true, false};
  PETICION_REGISTROS peticion{};
  // The dialogs need no device, so they are captured before the session is opened, and their
  // pictures exist even when it fails. The request and the choice are locals that outlive the
  // dialogs pointing to them.
  CPedirRegsDialog pedir(&padre, "Pedir SUCESOS", opciones, &peticion);
  // Detached from padre so that the dialog is captured as a window of its own.
  pedir.setParent(nullptr);
  todo &= toma(&pedir, salida + "/pedir_registros_" + sufijo + ".png");
  int32_t cuales = REG_SELECCION;
  CSelecRegsDialog seleccion(&padre, "Imprimir Sucesos", &cuales);
  seleccion.setParent(nullptr);
  todo &= toma(&seleccion, salida + "/seleccion_registros_" + sufijo + ".png");

  prueba::SesionEmulada sesion(
      {{1, dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
  // Returns false even if both dialog pictures succeeded.
  if (ld == nullptr || ld->p_sucesos == nullptr) return false;
  // The events carry different sets: the first has magnitudes 21 and 22, the second only 21, the
  // third none and the last only 22, so the list has to leave some cells without a value.
  std::vector<SUCESO_REG> sucesos = {Suceso(1, 10, 250, {{21, 412.5F}, {22, 63.2F}}),
                                     Suceso(2, 11, 500, {{21, 98.0F}}),
                                     Suceso(3, 12, 750, {}),
                                     Suceso(10, 13, 0, {{22, 64.0F}})};
  sucesos[2].guardado = 1;
  SUCESO_REG desconocido = Suceso(999, 14, 125, {});
  // Undoes what Suceso sets by default: the event is no longer marked as converted, and its
  // position is 5 instead of -1.
  desconocido.convertido = 0;
  desconocido.posic_ac_des = 5;
  sucesos.push_back(desconocido);
  {
    QWidget vista;
    vista.resize(760, 300);
    CSucesosListCtrl lista(&vista, ld);
    lista.AnadeSucesos(sucesos);
    // The magnitude columns are worked out from the events just added, so this stands between
    // adding them and filling the rows.
    lista.CalculaColumnasMagnitudes();
    lista.Rellena();
    lista.setParent(nullptr);
    lista.resize(760, 300);
    lista.topLevelItem(1)->setSelected(true);
    todo &= toma(&lista, salida + "/lista_sucesos_" + sufijo + ".png");
  }
  // The records go after the list that shows them.
  for (SUCESO_REG* s : *ld->p_sucesos) delete s;
  // The vector stays with the device, emptied so that no deleted record is left in it when the
  // session ends.
  ld->p_sucesos->clear();
  return todo;
}
