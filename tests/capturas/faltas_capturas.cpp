// The faults list of the emulated LPDF7200 with three faults (a pickup
// without its trip, a trip before its pickup with a fault type of 2.9, one
// saved) and the report of the second beside nothing else.
#include "tests/capturas/faltas_capturas.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "model/logical_device.h"
#include "model/registros.h"
#include "model/registros_faltas.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/informe_falta.h"
#include "views/records/lista_faltas.h"

namespace {

// The seconds come from the day, so day 10 gives 9:22:00 and day 12 gives 9:22:02. Days below 10
// would wrap in the uint8_t.
FECHA_HORA_REG Fecha(int dia, int ms) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = static_cast<uint8_t>(dia);
  f.hora = 9;
  f.minuto = 22;
  f.segundo = static_cast<uint8_t>(dia - 10);
  f.milisegundos = ms;
  return f;
}

// Builds a raw record whose trip order comes 20 ms after the start (250 to 270) and whose end
// comes at 330. The lists are copied as they are, so they must fit the record's arrays.
std::unique_ptr<FALTA_COM> Com(int dia, const std::vector<std::pair<int32_t, int32_t>>& seniales,
                               const std::vector<std::pair<int32_t, int32_t>>& generales,
                               const std::vector<std::pair<float, float>>& corrientes) {
  auto c = std::make_unique<FALTA_COM>();
  std::memset(c.get(), 0, sizeof *c);
  c->inicio_falta = Fecha(dia, 250);
  c->orden_disparo = Fecha(dia, 270);
  c->fin_falta = Fecha(dia, 330);
  c->num_seniales = static_cast<int32_t>(seniales.size());
  for (std::size_t i = 0; i < seniales.size(); ++i) c->seniales[i] = {seniales[i].first, seniales[i].second};
  c->num_m_gen = static_cast<int32_t>(generales.size());
  for (std::size_t i = 0; i < generales.size(); ++i) c->m_gen[i] = {generales[i].first, generales[i].second};
  c->num_m_a_d = static_cast<int32_t>(corrientes.size());
  for (std::size_t i = 0; i < corrientes.size(); ++i) {
    // Channels are numbered from 1, and both floats travel as their bit patterns in integers:
    // 1.25F is stored as 0x3FA00000, not as 1.
    c->m_a_d[i] = {static_cast<int32_t>(i + 1), std::bit_cast<int32_t>(corrientes[i].first),
                   std::bit_cast<int32_t>(corrientes[i].second)};
  }
  return c;
}

}  // namespace

bool CapturasFaltas(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                    const std::function<bool(QWidget*, const std::string&)>& toma) {
  prueba::SesionEmulada sesion(
      {{1, dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp", ""}});
  LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
  if (ld == nullptr || ld->p_faltas == nullptr) return false;
  // Kept as bits (0x4039999A) because a plain conversion to int32_t would drop the fraction and
  // leave 2.
  const auto f29 = std::bit_cast<int32_t>(2.9F);
  std::vector<std::unique_ptr<FALTA_COM>> com;
  com.push_back(Com(10, {{0x101, 1}, {0x102, 0}, {0x103, 1}, {0x400, 1}}, {{100, std::bit_cast<int32_t>(1.0F)}},
                    {{1.25F, 12.5F}, {0.5F, 8.75F}}));
  // The order matters here: 0x401 stands before 0x400. Entry 100 holds the bits of a float while
  // entry 101 holds the plain integer 2, so the two must not be written the same way.
  com.push_back(Com(11, {{0x401, 1}, {0x400, 1}, {0x101, 0}, {0x106, 1}}, {{100, f29}, {101, 2}, {8, std::bit_cast<int32_t>(50.02F)}},
                    {{60.0F, 1250.0F}, {58.5F, 980.0F}, {61.0F, 62.0F}, {0.2F, 450.0F}}));
  com.push_back(Com(12, {{0x400, 0}, {0x401, 0}}, {{100, std::bit_cast<int32_t>(4.0F)}, {101, 1}}, {{1.0F, 3.5F}}));
  std::vector<FALTA_REG> faltas(com.size());
  // The vector already has its final size, so each raw record is converted into a slot of its own.
  for (std::size_t i = 0; i < com.size(); ++i) ConvierteFaltaCom(ld, &faltas[i], *com[i]);
  // Marked after the conversion, which fills the same record.
  faltas[2].guardado = 1;

  // Results are joined with &=, which does not short-circuit, so the report is still taken when
  // the list's picture fails.
  bool todo = true;
  {
  QWidget vista;
  vista.resize(560, 260);
  CFaltasListCtrl lista(&vista, ld);
  lista.AnadeFaltas(faltas);
  lista.Rellena();
  // Without a parent the list becomes a window of its own that toma can show; the size is set
  // afterwards.
  lista.setParent(nullptr);
  lista.resize(560, 200);
  lista.clearSelection();
  lista.topLevelItem(1)->setSelected(true);
  // NoUpdate moves the current item without touching the selection, so row 1 stays the only one
  // selected and is the fault the report below receives.
  lista.setCurrentItem(lista.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
  todo &= toma(&lista, salida + "/lista_faltas_" + sufijo + ".png");

  CFaltaScrollView informe(&vista, lista.font(), ld, false);
  informe.PonFalta(lista.DameFaltaSeleccionada());
  informe.setParent(nullptr);
  const QSize tam = informe.TamInforme();
  // Leaves room for the scroll bar beside the text and caps the height at 720: a report 500 high
  // gets 524, one 900 high gets 720 and scrolls.
  informe.resize(tam.width() + 16 + informe.verticalScrollBar()->sizeHint().width(),
                 std::min(tam.height() + 24, 720));
  todo &= toma(&informe, salida + "/informe_falta_" + sufijo + ".png");
  }
  // The records go after the list, which keeps its selection in them.
  for (FALTA_REG* f : *ld->p_faltas) delete f;
  // Only the records are freed; the emptied vector stays with the device, so the session holds no
  // dangling pointers when it is destroyed at return.
  ld->p_faltas->clear();
  return todo;
}
