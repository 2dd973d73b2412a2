// Unsaved records of a session: which devices count, what the question to
// the user carries and what its answer gives.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "platform/ui_host.h"
#include "sessions/registros_sin_salvar.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Devices built in memory go through the functions that count unsaved records and ask the user
// about them. An Equipo owns a LOGICAL_DEVICE and its records and points the device's lists at its
// own vectors, so a record added through it is seen at once by the counting code. One test takes a
// single device; the other takes a session and swaps in a recording UI host that captures each
// question and plays back queued answers.
struct Equipo {
  std::unique_ptr<LOGICAL_DEVICE> ld = std::make_unique<LOGICAL_DEVICE>();
  std::vector<SUCESO_REG*> sucesos;
  std::vector<HISTORICO_REG*> historicos;
  std::vector<FALTA_REG*> faltas;
  std::vector<std::unique_ptr<SUCESO_REG>> s;
  std::vector<std::unique_ptr<HISTORICO_REG>> h;
  std::vector<std::unique_ptr<FALTA_REG>> f;

  explicit Equipo(const char* nombre) {
    std::strncpy(ld->nombre, nombre, sizeof(ld->nombre) - 1);
    // The device keeps the addresses of this object's vectors, so an Equipo must stay where it was
    // built while its device is in use.
    ld->p_sucesos = &sucesos;
    ld->p_historicos = &historicos;
    ld->p_faltas = &faltas;
  }
  void Suceso(uint8_t guardado) {
    s.push_back(std::make_unique<SUCESO_REG>());
    s.back()->guardado = guardado;
    // The raw pointer stays valid when s grows, because growth moves the unique_ptr and not the
    // record.
    sucesos.push_back(s.back().get());
  }
  void Historico(uint8_t guardado) {
    h.push_back(std::make_unique<HISTORICO_REG>());
    h.back()->guardado = guardado;
    historicos.push_back(h.back().get());
  }
  void Falta(uint8_t guardado) {
    f.push_back(std::make_unique<FALTA_REG>());
    f.back()->guardado = guardado;
    faltas.push_back(f.back().get());
  }
};

TEST(RegistrosSinSalvar, CountsOnlyUnsavedRecordsOfKindsTheDeviceKeeps) {
  Equipo e("001-A");
  EXPECT_FALSE(HayRegistrosSinSalvarLD(e.ld.get()));
  e.Suceso(1);
  e.Historico(1);
  e.Falta(1);
  e.ld->recoge_sucesos = e.ld->recoge_historicos = e.ld->recoge_faltas = true;
  EXPECT_FALSE(HayRegistrosSinSalvarLD(e.ld.get())) << "saved records lose nothing";

  // One unsaved fault now exists, but with recoge_faltas off it must not count.
  e.Falta(0);
  e.ld->recoge_faltas = false;
  EXPECT_FALSE(HayRegistrosSinSalvarLD(e.ld.get())) << "a kind the device does not keep";
  e.ld->recoge_faltas = true;
  e.Suceso(0);
  e.Suceso(0);
  // The saved record of each kind is left out: three events give 2, one historical gives 0 and two
  // faults give 1.
  const platform::UnsavedRecordsDevice d = RegistrosSinSalvarLD(e.ld.get());
  EXPECT_EQ(d.name, "001-A");
  EXPECT_EQ(d.events, 2);
  EXPECT_EQ(d.historicals, 0);
  EXPECT_EQ(d.faults, 1);
  EXPECT_TRUE(HayRegistrosSinSalvarLD(e.ld.get()));
  EXPECT_FALSE(HayRegistrosSinSalvarLD(nullptr));
}

TEST(RegistrosSinSalvar, QuestionListsTheDevicesWithUnsavedRecordsAndCancelsByDefault) {
  Equipo limpio("001-A");
  Equipo sucio("002-B");
  sucio.ld->recoge_historicos = true;
  sucio.Historico(0);
  std::vector<LOGICAL_DEVICE*> lds{limpio.ld.get(), sucio.ld.get()};
  SESION_EXT ses{};
  std::strcpy(ses.nombre_ses, "Subestacion");
  ses.p_lds = &lds;
  EXPECT_TRUE(HayRegistrosSinSalvar(&ses));

  platform::RecordingUiHost host;
  platform::UiHost* anterior = platform::SetUiHost(&host);
  // With no answer queued the question comes back as IDCANCEL.
  EXPECT_EQ(PreguntaRegistrosSinSalvar(&ses, "Mensaje"), IDCANCEL);
  host.QueueUnsavedRecordsAnswer(IDOK);
  EXPECT_EQ(PreguntaRegistrosSinSalvar(&ses, "Mensaje"), IDOK);
  // The host is a local object, so the former one is put back before it goes away.
  platform::SetUiHost(anterior);

  const auto peticiones = host.unsaved_records_requests();
  ASSERT_EQ(peticiones.size(), 2u);
  EXPECT_EQ(peticiones[0].session_name, "Subestacion");
  ASSERT_EQ(peticiones[0].devices.size(), 1u);
  EXPECT_EQ(peticiones[0].devices[0].name, "002-B");
  EXPECT_EQ(peticiones[0].devices[0].historicals, 1);

  // Only the device without records remains.
  lds.pop_back();
  EXPECT_FALSE(HayRegistrosSinSalvar(&ses));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
