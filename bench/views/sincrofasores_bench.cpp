// The synchrophasor list of a simulated LPDF7300 sending all twelve phasors
// (so that the four phasor diagrams open), with every magnitude holding n
// samples filled in memory: one tick's repaint of the list and its four
// diagrams. The goal: after 86,400 samples (a day at one a second) within
// 10% of the time after 300, since the charts show 300 samples at most.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/qt/aplicacion_bench.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "model/sincrofasores.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/diagrama_fasores.h"
#include "views/records/lista_sincrofasores.h"

namespace {

// Synchrophasors enabled on the device with its station name, and every
// phasor of the settings sent.
void EnviaTodosLosFasores(LOGICAL_DEVICE* p_LD) {
  NODO_AJUSTE* hab = BuscaAjusteSF(p_LD, "IAJSHABSINCROFASOR", DBOOL, "p_ajuste->tipo_aj == DBOOL");
  // A setting that isn't found, or has no data buffer, is passed over without an error here; the
  // count of open diagrams in the benchmark is the later check.
  if (hab != nullptr && hab->inf_adic.p_adic_bool != nullptr && hab->inf_adic.p_adic_bool->p_datos_Rele != nullptr) {
    // OR sets bit 0 alongside the value and leaves the other bits as they were.
    hab->bits_valor_rele |= 1u;
    hab->inf_adic.p_adic_bool->p_datos_Rele[0] = 1;
  }
  NODO_AJUSTE* sub = BuscaAjusteSF(p_LD, "IAJSNOMSUBSINCROFASOR", DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
  if (sub != nullptr && sub->inf_adic.p_adic_OS8XAscii != nullptr &&
      sub->inf_adic.p_adic_OS8XAscii->p_datos_Rele != nullptr) {
    sub->bits_valor_rele |= 1u;
    // Six bytes: the five letters and the closing zero, so the buffer must hold at least that
    // many.
    std::memcpy(sub->inf_adic.p_adic_OS8XAscii->p_datos_Rele, "BANCO", 6);
  }
  for (const GRUPO_FASORES_SF& g : kGruposFasoresSF) {
    for (const char* nombre : g.nombres) {
      char acro[64];
      // The name is appended to a 15-character prefix; with 64 bytes, a name over 48 characters
      // would be cut and the lookup would use the shortened text.
      std::snprintf(acro, sizeof acro, "IAJSENVIOFASOR_%s", nombre);
      NODO_AJUSTE* envio = BuscaAjusteSF(p_LD, acro, DBOOL, "p_ajuste->tipo_aj == DBOOL");
      if (envio == nullptr || envio->inf_adic.p_adic_bool == nullptr ||
          envio->inf_adic.p_adic_bool->p_datos_PC == nullptr) {
        continue;
      }
      // These go to the PC-side data and its bits, unlike the two settings above, which are
      // written on the Rele side.
      envio->bits_valor_PC |= 1u;
      envio->inf_adic.p_adic_bool->p_datos_PC[0] = 1;
    }
  }
}

// The bench's device stands for its session entry: no protocol object holds it.
LOGICAL_DEVICE* g_ld = nullptr;
// The argument is ignored, so g_ld must be set before anything asks for the device.
LOGICAL_DEVICE* LDdeEquipoBanco(const PAR_EQ*) { return g_ld; }

// n samples a magnitude, one a second, the newest last.
void LlenaMuestras(LOGICAL_DEVICE* p_LD, int n) {
  // p_sf must not be null; the caller checks it first.
  for (MAGNITUD_SF* m : *p_LD->sf.p_sf) {
    m->p_muestras->clear();
    m->p_muestras->reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      MUESTRA_SF s{};
      s.p_m_sf = m;
      s.SOC = 1700000000u + static_cast<uint32_t>(k);
      switch (m->c_m.t_m_SF) {
        // Seven values in turn, 50.00 to 50.06, which the limits set below must match.
        case M_FREQ: s.valor = 50.0f + 0.01f * static_cast<float>(k % 7); break;
        case M_DFREQ: s.valor = 0.001f * static_cast<float>(k % 5); break;
        case M_FASOR:
          s.valor = 63.5f + static_cast<float>(k % 10) * 0.1f;
          // About one degree a sample, wrapped after a full turn: k = 361 gives 6.2995, which
          // becomes 0.0163.
          s.angulo = std::fmod(0.01745f * static_cast<float>(k), 6.2832f);
          break;
        default: s.valor = 100.0f + static_cast<float>(k % 20); break;
      }
      m->p_muestras->push_back(s);
    }
    // The samples go straight into the vector, so the extremes are written by hand: 63.5 + 9 * 0.1
    // = 64.4.
    if (m->c_m.t_m_SF == M_FASOR) m->c_m.i_a_m_SF.i_a_f.modulo_max = 64.4f;
    if (m->c_m.t_m_SF == M_FREQ) {
      m->c_m.i_a_m_SF.i_a_fr.valor_max = 50.06f;
      m->c_m.i_a_m_SF.i_a_fr.valor_min = 50.0f;
    }
  }
}

void BM_RepintadoSincrofasores(benchmark::State& state) {
  Aplicacion();
  InicGestorInterno();
  auto s = std::make_unique<prueba::SesionEmulada>(
      std::vector<prueba::EquipoEmulado>{
          {1, SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7300.prp", ""}},
      SES_SIMULACION);
  if (!s->Construye() || s->ld() == nullptr || !s->ld()->recoge_sincrofasores) {
    state.SkipWithError("modelo no construido");
    return;
  }
  InstalaGestorSesiones();
  // A copy with one entry replaced is put back whole, so the manager's other entries stay as
  // installed.
  GESTOR_SESIONES gestor = GestorSesiones();
  gestor.LDdeEquipo = LDdeEquipoBanco;
  FijaGestorSesiones(gestor);
  CreaListaSesiones();
  g_ld = s->ld();
  // The list holds a bare pointer to a session owned by s, so it has to be emptied before s is
  // destroyed.
  ListaSesiones()->push_back(&s->sesion());
  // Done before the list is constructed, since its diagrams are counted straight afterwards.
  EnviaTodosLosFasores(s->ld());
  platform::DefaultRecordingUiHost().Clear();
  QWidget vista;
  vista.resize(1000, 700);
  {
    // The inner block destroys the list while the device and session still exist, and before its
    // parent widget goes.
    CSincroFasoresListCtrl lista(&vista);
    lista.setGeometry(0, 30, 1000, 670);
    int diagramas = 0;
    for (int g = 0; g < 4; ++g) diagramas += lista.Diagrama(g) != nullptr ? 1 : 0;
    // Painting dereferences all four diagrams, and filling walks p_sf, so both are required. There
    // is no return on failure: the cleanup below still has to run.
    if (diagramas != 4 || s->ld()->sf.p_sf == nullptr) {
      const std::string error = "faltan diagramas: " + std::to_string(diagramas) + " de 4, " +
                                std::to_string(lista.topLevelItemCount()) + " filas, " +
                                std::to_string(lista.columnCount()) + " columnas";
      state.SkipWithError(error.c_str());
    } else {
      LlenaMuestras(s->ld(), static_cast<int>(state.range(0)));
      // Allocated once, outside the timed loop.
      QImage imagen_lista(1000, 670, QImage::Format_RGB32);
      QImage imagen_diagrama(560, 330, QImage::Format_RGB32);
      for (auto _ : state) {
        lista.render(&imagen_lista);
        for (int g = 0; g < 4; ++g) {
          // Scoped to one diagram, because an image accepts only one active painter at a time.
          QPainter dc(&imagen_diagrama);
          lista.Diagrama(g)->Pinta(&dc);
        }
      }
      state.counters["filas"] = lista.topLevelItemCount();
    }
  }
  // Teardown order matters: the borrowed pointer is dropped, the magnitudes are released while
  // their device is alive, and then the session goes.
  ListaSesiones()->clear();
  LiberaMagnitudesSF(&s->ld()->sf);
  s.reset();
  LiberaListaSesiones();
  g_ld = nullptr;
}
BENCHMARK(BM_RepintadoSincrofasores)->Arg(300)->Arg(86400)->Unit(benchmark::kMillisecond);

}  // namespace
