/*
 * Fills the device's own record vector with three heap copies, builds the list control over that
 * device and passes it to toma with the second row selected. The records must be in place before
 * the list is constructed, because nothing fills it afterwards, and they are deleted only once it
 * is gone.
 */
#include "tests/capturas/lista_oscilos_capturas.h"

#include <QWidget>

#include <cstdio>
#include <vector>

#include "model/logical_device.h"
#include "model/oscilos.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/lista_oscilos.h"

namespace {

// The trigger copies the start and changes only the milliseconds, from 250 to 350. Trigger and
// frequency are marked valid here, so a caller that wants them unknown clears the flags. The path
// is cut to fit its array.
INFO_OSC Oscilo(int dia, int32_t estado, int32_t frecuencia, const char* path) {
  INFO_OSC o{};
  o.fecha = FECHA_HORA_REG{2024, 3, static_cast<uint8_t>(dia), 10, 20, static_cast<uint8_t>(dia), {}, 250, 0};
  o.fecha_disparo = o.fecha;
  o.fecha_disparo.milisegundos = 350;
  o.disparo_valido = 1;
  o.frecuencia_valida = 1;
  o.frecuencia = frecuencia;
  o.estado = estado;
  o.numero = static_cast<int16_t>(dia);
  o.binario = 1;
  std::snprintf(o.path, sizeof o.path, "%s", path);
  return o;
}

}  // namespace

bool CapturasListaOscilos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                          const std::function<bool(QWidget*, const std::string&)>& toma) {
  prueba::SesionEmulada sesion(
      {{1, dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
  if (ld == nullptr) return false;
  // A vector created here stays with the device; only its contents are removed at the end.
  if (ld->p_oscilos == nullptr) ld->p_oscilos = new std::vector<INFO_OSC*>();
  // A record the device holds, one collected here, one opened from files
  // (its trigger and frequency unknown).
  INFO_OSC abierto = Oscilo(12, OSC_GUARDADO, 0, "/home/usuario/Registros/falla_linea_2");
  abierto.disparo_valido = 0;
  abierto.frecuencia_valida = 0;
  for (const INFO_OSC& o : {Oscilo(10, OSC_EN_EQUIPO, 0, kPathOsciloEnEquipo),
                            Oscilo(11, OSC_COMPLETO, 1, "/home/usuario/Oscilos/osc000000"), abierto}) {
    // The loop walks temporary copies, so each record is duplicated on the heap for the vector to
    // hold.
    ld->p_oscilos->push_back(new INFO_OSC(o));
  }
  bool todo = true;
  {
    QWidget vista;
    vista.resize(720, 200);
    COscilosListCtrl lista(&vista, ld);
    lista.setParent(nullptr);
    lista.resize(720, 160);
    lista.clearSelection();
    // Row 1 exists only because the constructor has already filled the list from the three
    // records.
    lista.topLevelItem(1)->setSelected(true);
    lista.setCurrentItem(lista.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    todo &= toma(&lista, salida + "/lista_oscilos_" + sufijo + ".png");
  }
  // The records go after the list, which keeps its selection in them.
  for (INFO_OSC* o : *ld->p_oscilos) delete o;
  ld->p_oscilos->clear();
  return todo;
}
