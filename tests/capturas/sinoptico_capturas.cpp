#include "tests/capturas/sinoptico_capturas.h"

#include <QWidget>

#include "core/mensajes_ventana.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "platform/message_bus.h"
#include "profiles/sinoptico_perfil.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/records/lista_estados.h"
#include "views/records/lista_sinoptico.h"

namespace {

// The right-hand view as the grid sees it: it answers with its status list.
class VistaSinoptico : public QWidget, public platform::Window {
 public:
  // Create and Destroy bracket the object's life as a message target, so it is withdrawn before
  // its members disappear.
  VistaSinoptico() { Create(); }
  ~VistaSinoptico() override { Destroy(); }
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    // Answers null until estados is set; other messages get 0.
    if (id == WM_LISTA_ESTADOS_PANEL) return reinterpret_cast<platform::LResult>(estados);
    return 0;
  }
  CEstGrpListCtrl* estados = nullptr;
};

NODO_ESTADO* Leido(LOGICAL_DEVICE* ld, const char* acro) {
  NODO_ESTADO* e = BuscaEstadoPorAcronimo(acro, ld->p_grp_est);
  // Marks the state as received even if the caller then finds its type unsuitable and leaves the
  // value alone.
  if (e != nullptr) e->recibido = true;
  return e;
}

}  // namespace

bool CapturaSinoptico(const std::string& archivo, const std::string& dir_datos,
                      const std::function<bool(QWidget*, const std::string&)>& toma) {
  const std::string perfil = dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  prueba::SesionEmulada sesion({{1, perfil, ""}});
  LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
  if (ld == nullptr) return false;
  // Loaded from the profile only when the session did not already bring one.
  if (ld->p_sinop == nullptr && !ObtenSinopticoEstado(ld, perfil)) return false;
  const float corrientes[] = {412.5F, 408.0F, 415.25F};
  const char* fases[] = {"IA", "IB", "IC"};
  for (int i = 0; i < 3; ++i) {
    NODO_ESTADO* e = Leido(ld, fases[i]);
    // The type is checked first because inf_adic offers several typed views of the same pointer,
    // and only the matching one may be written.
    if (e != nullptr && e->tipo_est == EFLOAT_FAC_RTS && e->inf_adic.p != nullptr) {
      e->inf_adic.p_adic_EFloatFac->valor = corrientes[i];
    }
  }
  if (NODO_ESTADO* d = Leido(ld, "DISP_21"); d != nullptr && d->tipo_est == EBIT_BMP && d->inf_adic.p != nullptr) {
    d->inf_adic.p_adic_EBitBmp->valor = 1;
  }
  // 0xF sets bits 0 to 3 of the device mask and replaces whatever it held.
  if (NODO_AJUSTE* z = BuscaAjustePorAcronimo("Z1_X", ld->p_grp_ajs)) z->bits_valor_rele = 0xFu;

  bool todo = true;
  {
    VistaSinoptico vista;
    vista.resize(420, 330);
    CEstGrpListCtrl estados(&vista, ld->p_grp_est);
    vista.estados = &estados;
    CEstSinopListCtrl grid(&vista, ld);
    grid.setGeometry(0, 0, 420, 80);
    estados.setGeometry(0, 80, 420, 250);
    todo &= toma(&vista, archivo);
  }
  // Released here whether it was loaded above or came with the session; the pointer is cleared so
  // that the device is not left with a freed one.
  LiberaSinoptico(ld->p_sinop);
  ld->p_sinop = nullptr;
  return todo;
}
